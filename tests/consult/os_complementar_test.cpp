/*
 * Covers the extra detail of a service order, first through the functions that turn its
 * OS_Adicional rows into box texts and list lines, then through the viewer window itself. Rows are
 * inserted before each call, because the functions read the database when they are called. The
 * viewer is opened from the consultation's grid or by its action name with a list of text values,
 * and is then found through aberta(). Message boxes are counted by a caixa::Roteiro, so a test can
 * also show that none appeared. The additional data tab reads from the accounts database, the
 * others from the requests one.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/frmrequerimentoconsulta_osaux.h"
#include "consult/os_complementar.h"
#include "consult/registra.h"
#include "harness/textos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <optional>
#include <tuple>
#include <vector>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class OSComplementar : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        Registra();
    }
    // A window that deletes itself on closing does so through a DeferredDelete event, and no event
    // loop runs here to deliver it. It is sent by hand before the base class tears down, so that
    // no window outlives what it was reading.
    void TearDown() override
    {
        for (const char *n : {"FrmRequerimentoConsulta_OSaux", "FrmRequerimentoConsulta"})
            if (QWidget *j = janelaAberta(n))
                j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    // Builds the amount from text, so that a limit case such as 10.004 is not first bent by a
    // binary double.
    static db::Dinheiro d(const char *t) { return db::Dinheiro::deTexto(t); }
};

TEST_F(OSComplementar, TheCalibrationVerdictComparesTwoDecimalValues)
{
    // The limits themselves pass: 10.00 and -10.00 for m, 5.00 for t, -5.00 for n. One hundredth
    // more fails, whichever value has it and whatever the others are. The third decimal is dropped
    // before comparing, so 10.004 counts as 10.00. One missing value gives "-" even with the other
    // two in range.
    const struct {
        std::optional<db::Dinheiro> m, t, n;
        const char *veredito;
    } casos[] = {{d("10.00"), d("5.00"), d("-5.00"), "NORMAL"},
                 {d("-10.00"), d("-2.00"), d("3.00"), "NORMAL"},
                 {d("10.01"), d("0.50"), d("0.50"), "REPROVADO"},
                 {d("1"), d("-5.01"), d("0"), "REPROVADO"},
                 {d("10.004"), d("5.004"), d("-5.004"), "NORMAL"},
                 {std::nullopt, d("1"), d("1"), "-"}};
    for (const auto &c : casos)
        EXPECT_EQ(Testar_AfericaoHidr2(c.m, c.t, c.n), c.veredito) << c.veredito;
}

// The viewer's tabs from the order's rows: units, readings, the volumetric
// test without its inputs, zero percentages, the paving totals.
TEST_F(OSComplementar, EachTabReadsItsRows)
{
    // The text is five counts of three digits, and a count of zero is left out. 001 000 002 000
    // 000 gives DOM from the first group and IND from the third; all zeros give an empty text.
    EXPECT_EQ(TextoEconomiasExame("000000000000000"), "");
    EXPECT_EQ(TextoEconomiasExame("000003000000000"), "COM: 003");
    EXPECT_EQ(TextoEconomiasExame("001000002000000"), "DOM: 001, IND: 002");
    // One decimal, rounded, and seven whole digits in groups: 1234.56 becomes 1234,6 and is filled
    // up with zeros.
    EXPECT_EQ(FormataLeituraTeste(d("1234.56")), "0.001.234,6");

    // LeituraUltima packs nine digits of reading, two further digits and a date as ddmmyyyy. Here
    // the reading is 100 and the date is all zeros.
    insere(req(), "OS_Adicional01", {{"num_os", 1}, {"ano_os", 2024}, {"LeituraUltima", "0000001000000000000"},
                                     {"HidrLacrado", "N"}, {"HidrFunc", ""}, {"TesteUtilizado", 1},
                                     {"ConseguiuContatarVaz", "V"}, {"economias", "000003000000000"}, {"NumPessoas", 4}});
    const AbaComplementar e = ExamePredial(req(), 1, 2024, 1250, QDate(2024, 3, 8));
    EXPECT_TRUE(e.existe);
    QStringList v;
    for (const char *n : {"TxtHidrLacrado", "TxtHidrFunc", "TxtTesteUtilizado", "TxtConseguiuContatarVaz",
                          "TxtEconomias", "TxtNumPessoas", "TxtUltimaLeitura", "TxtConsumo", "TxtDt_UltimaLeitura",
                          "TxtNdias"})
        v << e.caixas.value(n);
    // The consumption is the reading passed in less the stored one, 1250 - 100 = 1150. A zero date
    // leaves both the date and the day count at "-". An empty HidrFunc reads as SIM, while "N"
    // gives NÃO.
    EXPECT_EQ(v, (QStringList{u8("NÃO"), "SIM", u8("SUCÇÃO"), u8("VISÍVEL"), "COM: 003", "004", "000000100",
                              "000001150", "-", "-"}));
    insere(req(), "OS_Adicional01", {{"num_os", 2}, {"ano_os", 2024}, {"LeituraUltima", "0000001000101032024"}});
    const AbaComplementar e2 = ExamePredial(req(), 2, 2024, 100, QDate(2024, 3, 8));
    // The same packed text with 01032024 at its end: from 1 March to the 8 March passed in are 7
    // days.
    EXPECT_EQ(e2.caixas.value("TxtDt_UltimaLeitura"), "01/03/2024");
    EXPECT_EQ(e2.caixas.value("TxtNdias"), "7");

    insere(req(), "OS_Adicional02", {{"num_os", 1}, {"ano_os", 2024}, {"VLc_LeituraInicial", "10"},
                                     {"VLc_LeituraFinal", "20"}, {"VLp_LeituraInicial", "0"}, {"VLp_LeituraFinal", "10"},
                                     {"SegundoVazao", "30"}});
    const AbaComplementar vol = AfericaoVolumetrica(req(), 1, 2024);
    // A result that cannot be worked out shows "-", but its litres box is missing from the map
    // altogether, not present and empty. The difference needs just two readings, 20 - 10 = 10, so
    // it is still filled.
    EXPECT_EQ(vol.caixas.value("TxtResultado"), "-");
    EXPECT_FALSE(vol.caixas.contains("TxtLitroHora"));
    EXPECT_EQ(vol.caixas.value("TxtVLc_Diferenca"), "0.000.010,0");

    insere(req(), "OS_Adicional06", {{"num_os", 1}, {"ano_os", 2024}, {"QminimoPerc", "0"}, {"QtransicaoPerc", "1"},
                                     {"QnominalPerc", "1"}, {"QminimoInic", "0"}});
    const AbaComplementar zero = AfericaoCalibracao(req(), 1, 2024);
    // Zero counts as not measured: the box is left out, and the verdict is "-" although the other
    // two percentages are well within their limits.
    EXPECT_FALSE(zero.caixas.contains("TxtQminimoPerc"));
    EXPECT_FALSE(zero.caixas.contains("TxtQminimoInic"));
    EXPECT_EQ(zero.caixas.value("TxtResultado2"), "-");
    insere(req(), "OS_Adicional06", {{"num_os", 2}, {"ano_os", 2024}, {"QminimoPerc", "10.01"},
                                     {"QtransicaoPerc", "5"}, {"QnominalPerc", "-5"}});
    const AbaComplementar rep = AfericaoCalibracao(req(), 2, 2024);
    EXPECT_EQ(rep.caixas.value("TxtQminimoPerc"), "10,01");
    // 10.01 is past the limit of 10 and fails the whole test, while 5 and -5 lie exactly on
    // theirs. The dentro map keeps the answer for each box, so one can be out while its neighbour
    // is in.
    EXPECT_EQ(rep.caixas.value("TxtResultado2"), "REPROVADO");
    EXPECT_FALSE(rep.dentro.value("TxtQminimoPerc"));
    EXPECT_TRUE(rep.dentro.value("TxtQnominalPerc"));

    // Local 1 is the street and 2 the pavement. The row with Indice 0 is not counted: its 9 x 9
    // would add 81 to the street total, which is 2 x 3 + 1 x 1 = 7, and it gives no list line
    // either. The pavement has 0.5 x 2 = 1.
    for (const auto &[indice, local, a, b] : std::vector<std::tuple<int, int, const char *, const char *>>{
             {0, 1, "9", "9"}, {1, 1, "2", "3"}, {2, 1, "1", "1"}, {3, 2, "0.5", "2"}})
        insere(req(), "OS_Adicional03", {{"num_os", 1}, {"ano_os", 2024}, {"Indice", indice}, {"Local", local},
                                         {"TipoPiso", "ASFALTO"}, {"Dimensao01", a}, {"Dimensao02", b}});
    const AbaComplementar pav = ReposicaoPavimento(req(), 1, 2024);
    EXPECT_EQ(pav.caixas.value("TxtTotalRua"), "7,00");
    EXPECT_EQ(pav.caixas.value("TxtTotalCalcada"), "1,00");
    ASSERT_EQ(pav.linhas.size(), 3);
    EXPECT_EQ(pav.linhas[0], "RUA     - " + QString("ASFALTO").leftJustified(25) + " - " +
                                 QString("2,00").rightJustified(10) + " x " + QString("3,00").rightJustified(10));
}

// Through the consultation: a double click on an executed order's short
// cell opens the viewer on that order; an order without detail says so and
// the viewer closes.
TEST_F(OSComplementar, TheGridOpensTheViewerAndAnOrderWithoutDetailCloses)
{
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 2}, {"Descricao", "X"}, {"TempoExecucao", "D001"}});
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", 1},
                                   {"Situacao", 4}, {"dv_requerimento", 1}});
    // Two executed orders of one request; only 52 gets a detail row, so 51 is the one without
    // detail.
    for (int n : {51, 52})
        insere(req(), "OS", {{"num_os", n}, {"ano_os", 2024}, {"dv_os", 1}, {"num_requerimento", 5},
                             {"data_ref_requerimento", "202403"}, {"natureza", "CORTE"}, {"situacao", "3"},
                             {"data_os_termino", QDateTime(QDate(2024, 3, 8), QTime(0, 0))}});
    insere(req(), "OS_Adicional04", {{"num_os", 52}, {"ano_os", 2024}, {"hidrometro", "H1"}, {"Cons_medio", 12},
                                     {"Leitura14", "0000012340101032024"}, {"Leitura13", QString(19, '0')}});
    caixa::Roteiro r;
    // The text is the request's key as the user sees it: number 5 in six digits, the month 202403
    // turned round to 032024, and the check digit 1.
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-1");
    // The higher order number comes first, so row 0 is order 52 and row 1 is order 51.
    ASSERT_EQ(j->Grade->item(0, 0)->text(), "000052/2024-1");
    j->Grade_DblClick(0, 2);
    auto *v = FrmRequerimentoConsulta_OSaux::aberta();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->vNum_Os, 52);
    // The reading date handed to the viewer is the day the order was finished.
    EXPECT_EQ(v->vDt_Leitura, QDate(2024, 3, 8));
    // A tab shows only when its own table has a row for the order: OS_Adicional04 has one,
    // OS_Adicional01 has none.
    EXPECT_TRUE(v->Tabela->isTabVisible(3));
    EXPECT_FALSE(v->Tabela->isTabVisible(0));
    EXPECT_EQ(v->caixa("TxtCons_Medio")->text(), "000012");
    EXPECT_EQ(v->LstLeituras->count(), 5);
    // Leitura14 taken apart: 000001234 is the reading, 01 the two further digits, 01032024 the
    // date.
    EXPECT_EQ(v->LstLeituras->item(3)->text(),
              "  |     000001234    |        01        |    01/03/2024    |");
    EXPECT_EQ(r.quantas(), 0);

    // A QPointer turns null when its window is destroyed, which a plain pointer could not show.
    // The second double click must replace the first viewer, not leave it open behind.
    QPointer<QWidget> primeira = v;
    j->Grade_DblClick(1, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Esta ordem de serviço não possui detalhamento...!"));
    EXPECT_EQ(FrmRequerimentoConsulta_OSaux::aberta(), nullptr);
}

// Tab 6: the layout's fields in display order with the customer's values,
// read by the connection or, without one, by the request; yes/no fields as
// check-box marks; a memo typed over its cell changes only the cell.
TEST_F(OSComplementar, TheAdditionalDataTabShowsTheLayoutFieldsWithTheCustomerValues)
{
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    int indice = 0;
    // Indice follows the order of these calls, while ordem sets the place on screen. The memo goes
    // in first but is shown third.
    const auto campo = [&](const QVariant &nome, const QVariant &titulo, const char *tipo, int ordem) {
        insere(contas(), "DadosAdicionaisUsuarioLayout",
               {{"Indice", ++indice}, {"Campo", nome}, {"TituloCampo", titulo}, {"TipoDados", u8(tipo)},
                {"Tamanho", 20}, {"OrdemVisualizacao", ordem}});
    };
    campo("tipo_morador_outros", "Morador", "Memorando", 3);
    campo("ligacao_clandestina", "Clandestina", "Sim/Não", 2);
    // The title is null, and its line comes out first with a single blank as title.
    campo("inscricao_estadual", QVariant(), "Texto", 1);
    campo("area_terreno", u8("Área"), "Número", 4);
    campo("possui_fossa", "Fossa", "Sim/Não", 5);
    // No column has this name. The field still keeps its sixth line, with a blank value, and the
    // other five are read as usual.
    campo("campo_inexistente; DROP TABLE Usuario", "Falso", "Texto", 6);
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 0}, {"num_requerimento", 7}, {"data_ref_requerimento", "202403"},
            {"tipo_morador_outros", "memo antigo"}, {"ligacao_clandestina", 1}, {"inscricao_estadual", ""},
            {"area_terreno", "12.5"}, {"possui_fossa", "N"}});
    // This row carries no request number and is found by connection 900 alone. Its values differ
    // from those of request 7, so a read by the wrong key shows.
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 900}, {"tipo_morador_outros", "outro"}, {"ligacao_clandestina", 0},
            {"inscricao_estadual", "ISENTO"}, {"possui_fossa", "S"}});

    // Connection 900 wins over request 7 when both are given. A yes/no field takes 1 or S as
    // ticked and 0 or N as unticked. The number missing from the row of 900 reads "0", but with no
    // row at all, as for request 8, it is blank and the yes/no fields are unticked.
    const struct {
        qint32 cod, num;
        std::vector<const char *> valores; // in display order
    } casos[] = {{0, 7, {" ", "\u2611", "memo antigo", "12.5", "\u2610", " "}},
                 {900, 7, {"ISENTO", "\u2610", "outro", "0", "\u2611", " "}},
                 {0, 8, {" ", "\u2610", " ", " ", "\u2610", " "}}};
    for (const auto &c : casos) {
        const QVector<DadoAdicionalOS> d = DadosAdicionaisOS(contas(), c.cod, c.num, "202403");
        ASSERT_EQ(d.size(), 6) << c.cod;
        EXPECT_EQ(d[0].titulo, " ");
        EXPECT_EQ(d[1].titulo, "Clandestina");
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d[i].valor, u8(c.valores[size_t(i)]))
                << c.cod << "/" << c.num << " line " << i;
    }

    // Through the viewer: an order without other detail still closes, so
    // give it a consumption analysis.
    insere(req(), "OS_Adicional04", {{"num_os", 61}, {"ano_os", 2024}, {"hidrometro", "H1"}, {"Cons_medio", 1}});
    // The third to seventh values are the request, its month, the order, its year and the reading
    // date.
    const QStringList comuns{"1", "0", "7", "202403", "61", "2024", "08/03/2024", "0"};
    caixa::Roteiro r;
    ASSERT_TRUE(executaAcaoValores("FrmRequerimentoConsulta_OSaux", comuns, nullptr));
    auto *v = FrmRequerimentoConsulta_OSaux::aberta();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->Tabela->isTabVisible(6));
    ASSERT_EQ(v->MSFlexGrade->rowCount(), 6);
    EXPECT_EQ(v->MSFlexGrade->item(2, 0)->text(), "Morador");
    EXPECT_TRUE(v->MSFlexGrade->item(2, 0)->font().bold());
    EXPECT_EQ(v->MSFlexGrade->item(1, 1)->text(), u8("\u2611"));
    // isVisible() is true only when the window is shown and the tab holding the box is the current
    // one, so both come before the click.
    v->show();
    v->Tabela->setCurrentIndex(6);
    v->MSFlexGrade_Click(2, 1);
    ASSERT_TRUE(v->txtMemorando->isVisible());
    EXPECT_EQ(v->txtMemorando->toPlainText(), "memo antigo");
    v->txtMemorando->setPlainText("memo novo");
    // Clicking another cell ends the edit: the memo box hides and its text goes back into the cell
    // it was opened on. The query below shows that the stored memo has not changed.
    v->MSFlexGrade_Click(0, 1);
    EXPECT_FALSE(v->txtMemorando->isVisible());
    EXPECT_EQ(v->MSFlexGrade->item(2, 1)->text(), "memo novo");
    EXPECT_EQ(contas().scalar("SELECT tipo_morador_outros FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 0").toString(),
              "memo antigo");
    // A number is shown whole in a box that cannot change it.
    v->MSFlexGrade_Click(3, 1);
    EXPECT_TRUE(v->Text1->isVisible());
    EXPECT_FALSE(v->Text1->isEnabled());
    EXPECT_EQ(v->Text1->text(), "12.5");
    EXPECT_EQ(r.quantas(), 0);
    // The first viewer has to be gone before the next opening, or aberta() could still return it.
    v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A request number below 1 leaves the tab shown but empty.
    ASSERT_TRUE(executaAcaoValores("FrmRequerimentoConsulta_OSaux",
                                   {"1", "0", "0", "202403", "61", "2024", "08/03/2024", "0"}, nullptr));
    v = FrmRequerimentoConsulta_OSaux::aberta();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->Tabela->isTabVisible(6));
    EXPECT_EQ(v->MSFlexGrade->rowCount(), 0);
}
