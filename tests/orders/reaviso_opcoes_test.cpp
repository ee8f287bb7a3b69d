// Debt-notice options of the panel, notice due dates and notice bar codes.

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/utf8.h"
#include "common/controletelas.h"
#include "orders/collector/codbarras_reaviso.h"
#include "orders/collector/vencimento_reaviso.h"
#include "orders/painel_janela_teste.h"

#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rqtest {
namespace {

using rq::coletor::NotaReaviso;
using rq::coletor::UsuarioReaviso;
using rq::coletor::VencimentoReaviso;

// The panel opened with debt notices on (CONTROLE 207), on a Thursday.
class OpcoesReavisoPainel : public LiberacaoJanelaPainel {
protected:
    // The settings and both services are written before the panel opens, so the panel finds them
    // as it loads. The clock can only be replaced through f once the panel exists, and it is
    // replaced before the notice box is clicked. Every expected day count and due date in the
    // panel tests is measured from 21/03/2024.
    void SetUp() override
    {
        LiberacaoJanelaPainel::SetUp();
        rq::LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 207, "SIM");
        contas().exec("UPDATE Controle SET tipo_reaviso = '3', cod_reaviso = 40, Cod_ContaArraste = 41");
        // Three decimals on purpose: the fee is expected as 3.46, so this row also covers rounding
        // to cents.
        insere(contas(), "Servico", {{"cod_servico", 40}, {"nome_servico", "REAVISO"}, {"vl_fixo", "3.456"}});
        insere(contas(), "Servico", {{"cod_servico", 41}, {"nome_servico", "CONTA ARRASTE"}, {"vl_fixo", "2.10"}});
        abreCarregado();
        f->relogio = [] { return QDateTime(QDate(2024, 3, 21), QTime(9, 0)); }; // a Thursday
        f->chkReavisoDebitos->click();
    }
    // The validity shown; an emptied masked box holds its separators alone.
    QString validade() const
    {
        const QString t = f->mskValidadeReaviso->text();
        return t == "//" ? QString() : t;
    }
    QString dias() const { return f->txtDiasReaviso->text(); }
};

TEST_F(OpcoesReavisoPainel, DaysOfValidityGiveTheDateMovedToABusinessDay)
{
    // Holidays are keyed as day then month without a year: 0104 is 1 April and 0204 is 2 April.
    // They are the Monday and Tuesday after the weekend that the nine-day case lands on.
    insere(contas(), "feriado", {{"data", "0104"}});
    insere(contas(), "feriado", {{"data", "0204"}});
    // Days are counted from Thursday 21/03/2024. Nine days give Saturday 30/03. With business days
    // on, the date passes Sunday, then the holidays of 1 and 2 April, and stops on Wednesday
    // 03/04; the days box is then rewritten to 13, the real distance. Without business days, the
    // Saturday and the 9 both stay. A refused count empties the days box, while answering No to
    // the 101-day question leaves it as typed and only withholds the date.
    const struct {
        const char *caso, *texto;
        bool diasUteis;
        int resposta; // to the "more than 100 days" question
        const char *validade, *dias, *caixa;
    } casos[] = {
        {"101 Yes", "101", false, caixa::Yes, "30/06/2024", "101", "Está configurado mais de 100 dias"},
        {"101 No keeps the box", "101", false, caixa::No, "", "101", "Está configurado mais de 100 dias"},
        {"0 days", "0", false, 0, "", "", "Quantidade de dias inválida"},
        {"not a number", "7x", false, 0, "", "", "Quantidade de dias inválida"},
        {"Thursday + 7", "7", true, 0, "28/03/2024", "7", nullptr},
        {"Saturday to Monday, over two holidays", "9", true, 0, "03/04/2024", "13", nullptr},
        {"Saturday kept without D. uteis", "9", false, 0, "30/03/2024", "9", nullptr},
        {"blank", " ", false, 0, "", " ", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        f->OptReavisoDias->click();
        f->ChkDiasUteis->setChecked(c.diasUteis);
        // Removes the date left by the previous row, so an empty validity expected here cannot be
        // confused with one that was never touched.
        f->mskValidadeReaviso->clear();
        // setText does not consult a validator, so "7x" reaches the handler even though typing
        // would drop the letter. It does not move the focus either, which is why the handler is
        // called directly below.
        f->txtDiasReaviso->setText(c.texto);
        caixa::Roteiro r;
        // Zero marks a row with no answer to queue. Such a row may still show a box, as the
        // invalid counts do, but that box asks nothing.
        if (c.resposta)
            r.responde(c.resposta);
        f->txtDiasReaviso_LostFocus();
        EXPECT_EQ(validade(), u8(c.validade));
        EXPECT_EQ(dias(), u8(c.dias));
        if (c.caixa) {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_TRUE(r.ultima().texto.contains(u8(c.caixa))) << r.ultima().texto.toStdString();
            EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
            EXPECT_EQ(r.beeps(), 1);
        } else {
            EXPECT_EQ(r.quantas(), 0);
        }
    }
}

TEST_F(OpcoesReavisoPainel, ADateOfValidityIsCheckedAndGivesItsDays)
{
    // The current day is the earliest date accepted and counts as 0 days. A date typed without
    // separators gets them from the box, so 30032024 reads as 30/03/2024, nine days ahead. An
    // empty date is no error: it empties the days without a message.
    const struct {
        const char *texto, *validade, *dias, *caixa;
    } casos[] = {
        {"20/03/2024", "", "", "Data menor que a atual...!"},
        {"31/02/2024", "", "", "Data inválida...!"},
        {"21/03/2024", "21/03/2024", "0", nullptr},
        {"30032024", "30/03/2024", "9", nullptr},
        {"", "", "", nullptr},
    };
    f->OptReavisoData->click();
    EXPECT_TRUE(f->mskValidadeReaviso->isEnabled());
    EXPECT_FALSE(f->txtDiasReaviso->isEnabled());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // A marker value: a refused date must leave this 5 alone, while an accepted or empty date
        // must replace it.
        f->txtDiasReaviso->setText("5");
        f->mskValidadeReaviso->setText(c.texto);
        caixa::Roteiro r;
        f->mskValidadeReaviso_LostFocus();
        EXPECT_EQ(validade(), u8(c.validade));
        if (c.caixa) {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_EQ(r.ultima().texto, u8(c.caixa));
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
            EXPECT_EQ(dias(), "5");
        } else {
            EXPECT_EQ(r.quantas(), 0);
            EXPECT_EQ(dias(), u8(c.dias));
        }
    }
    // D. uteis ticked with "Data:" chosen: the Saturday moves on, an empty box empties the days.
    f->mskValidadeReaviso->setText("30/03/2024");
    // A click on the box recalculates at once, with no focus change. This test adds no holidays,
    // so Saturday 30/03 moves only to Monday 01/04, which is 11 days from 21/03.
    f->ChkDiasUteis->click();
    EXPECT_EQ(validade(), "01/04/2024");
    EXPECT_EQ(dias(), "11");
    f->mskValidadeReaviso->clear();
    caixa::Roteiro r;
    // The box is ticked at this point, so the two clicks untick it and tick it again. Both states
    // are tried with an empty date, and neither may show a message.
    f->ChkDiasUteis->click();
    f->ChkDiasUteis->click();
    EXPECT_EQ(dias(), "");
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(OpcoesReavisoPainel, TheTypeListGivesTypeServiceAndFee)
{
    // Types 1 and 2 offer a single entry, so the list is disabled and the service comes from
    // Cod_ContaArraste, 41. Type 3 offers both entries; choosing the second gives notice type 6
    // and the service from cod_reaviso, 40. The last row must stay last: the check after the loop
    // relies on its fee and on index 1 being selected.
    const struct {
        const char *tipo;
        QStringList itens;
        bool habilitada;
        int escolhe;
        qint16 tipoReaviso, servico;
        const char *taxa;
    } casos[] = {
        {"1", {"SEM PAGTO"}, false, 0, 0, 41, "2.1"},
        {"2", {"COM PAGTO"}, false, 0, 0, 41, "2.1"},
        {"3", {"COM PAGTO", "SEM PAGTO"}, true, 1, 6, 40, "3.46"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        f->tipo_reaviso = c.tipo;
        f->CarregaTiposReaviso();
        QStringList itens;
        for (int i = 0; i < f->CmbTipo_Reaviso->count(); ++i)
            itens << f->CmbTipo_Reaviso->itemText(i);
        EXPECT_EQ(itens, c.itens);
        EXPECT_EQ(f->CmbTipo_Reaviso->isEnabled(), c.habilitada);
        // In the type 3 row this moves the selection to the second entry, and the type, service
        // and fee checked below must follow that choice.
        f->CmbTipo_Reaviso->setCurrentIndex(c.escolhe);
        EXPECT_EQ(f->vTipoReaviso, c.tipoReaviso);
        EXPECT_EQ(f->vCodServicoReaviso, c.servico);
        EXPECT_EQ(f->vValorTaxaReaviso, db::Dinheiro::deTexto(c.taxa));
        const rq::OpcoesReaviso o = f->opcoesReaviso();
        EXPECT_EQ(o.ComPagto, f->CmbTipo_Reaviso->currentText() == "COM PAGTO");
        EXPECT_EQ(o.vTipoReaviso, c.tipoReaviso);
    }
    // A notice service of 0 leaves the fee as it was.
    contas().exec("UPDATE Controle SET Cod_ContaArraste = 0");
    // The loop ended on index 1, so this is a real change of selection and the handler runs. The
    // list was not reloaded after the update, so the 0 shows that the service code is read from
    // Controle when an entry is chosen. The fee is still the 3.46 of the last row.
    f->CmbTipo_Reaviso->setCurrentIndex(0);
    EXPECT_EQ(f->vCodServicoReaviso, 0);
    EXPECT_EQ(f->vValorTaxaReaviso, db::Dinheiro::deTexto("3.46"));
}

TEST_F(OpcoesReavisoPainel, UntickingClearsTheSelectionAndTheValidity)
{
    // setChecked emits toggled but not clicked. The box for DA atraso is left out of this loop and
    // clicked below, because its click brings up a question that needs a queued answer.
    for (QCheckBox *c : {f->ChkPorDataRef, f->ChkPorDiasAtraso, f->ChkPorPeriodo, f->ChkImpDAindicada})
        c->setChecked(true);
    {
        caixa::Roteiro r;
        // The answer selects the origin letter: No gives J, Yes gives A. The letter appears in the
        // box's label and reaches the options as OrigemDividaAtiva.
        r.responde(caixa::No);
        f->ChkPorDividaAtivaAtraso->click();
        EXPECT_EQ(f->ChkPorDividaAtivaAtraso->text(), "Por DA atraso (J):");
        EXPECT_TRUE(f->MskData_RefinicDA->isEnabled());
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().estilo, 35);
    }
    f->MskData_ref2->setText("05/2024");
    f->MskNumContas01->setText("3");
    const rq::OpcoesReaviso o = f->opcoesReaviso();
    EXPECT_TRUE(o.ReavisoDebitos && o.PorDataRef && o.PorDividaAtiva && o.ImpDAIndicada);
    EXPECT_EQ(o.OrigemDividaAtiva, QChar('J'));
    EXPECT_EQ(o.DataRef2, "05/2024");
    EXPECT_EQ(o.NumContas01, 3);
    EXPECT_EQ(o.MesReferencia, f->mskdata_ref->text());
    // Without this, the comparison above would also pass if both the box and the option were
    // empty.
    EXPECT_FALSE(o.MesReferencia.isEmpty());

    // Fills both the days and the date, so that unticking the notices has something to clear.
    f->OptReavisoDias->click();
    f->txtDiasReaviso->setText("7");
    f->txtDiasReaviso_LostFocus();
    f->chkReavisoDebitos->click();
    for (QCheckBox *c : {f->ChkPorDataRef, f->ChkPorDiasAtraso, f->ChkPorPeriodo, f->ChkPorDividaAtivaAtraso,
                         f->ChkImpDAindicada}) {
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isEnabled());
    }
    EXPECT_FALSE(f->MskData_ref2->isEnabled());
    EXPECT_EQ(validade(), "");
    EXPECT_EQ(dias(), "");
    // Ticking again enables the selection boxes but does not bring the earlier ticks back.
    f->chkReavisoDebitos->click();
    EXPECT_TRUE(f->ChkPorPeriodo->isEnabled());
    EXPECT_FALSE(f->ChkPorPeriodo->isChecked());
    EXPECT_FALSE(f->opcoesReaviso().PorPeriodo);

    caixa::Roteiro r;
    // Two answers serve three clicks. The first click takes Yes and shows (A), the second unticks
    // without asking, and the third takes Cancel and leaves the label without a letter. The count
    // of two boxes confirms that the middle click was silent.
    r.responde(caixa::Yes).responde(caixa::Cancel);
    f->ChkPorDividaAtivaAtraso->click();
    EXPECT_EQ(f->ChkPorDividaAtivaAtraso->text(), "Por DA atraso (A):");
    f->ChkPorDividaAtivaAtraso->click(); // unticked: no question
    EXPECT_EQ(f->ChkPorDividaAtivaAtraso->text(), "Por DA atraso:");
    f->ChkPorDividaAtivaAtraso->click();
    EXPECT_EQ(f->ChkPorDividaAtivaAtraso->text(), "Por DA atraso:");
    EXPECT_EQ(r.quantas(), 2);
    // Clicked after the count of boxes has been checked, because the help text is itself one more
    // box in the same script.
    f->cmdHelp[1]->click();
    EXPECT_EQ(r.ultima().texto, u8("A quantidade de dias informada será somada a 'data atual' para obter a validade do reaviso."));
}

// Due dates of a notice, without a window.
class VencimentoReavisoTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The calendar holds only the dates the cases should accept, each with an extended date
        // five days later. Dates such as 10/06/2024, 05/06/2024 and 20/05/2024 are absent on
        // purpose: the first two must be refused, and the third is reached through a bank's debit
        // day.
        for (const QDate &d : {QDate(2024, 5, 10), QDate(2024, 10, 10), QDate(2024, 4, 30),
                               QDate(2024, 2, 29), QDate(2023, 2, 28), QDate(2025, 1, 15), QDate(2024, 12, 15),
                               QDate(2024, 12, 10), QDate(2025, 1, 10)})
            insere(contas(), "Vencimento", {{"data_venc", d.startOfDay()}, {"data_prorrog", d.addDays(5).startOfDay()}});
        // Bank 1 has a debit day after the 10th, while both days of bank 2 fall before it. The
        // third day is left unused in two ways, as "00" and as an empty text.
        insere(contas(), "Banco", {{"cod_banco", 1}, {"cod_agencia", 0}, {"cod_convenio", "123"}, {"dia_venc1", "05"},
                                   {"dia_venc2", "20"}, {"dia_venc3", "00"}});
        insere(contas(), "Banco", {{"cod_banco", 2}, {"cod_agencia", 0}, {"cod_convenio", "9"}, {"dia_venc1", "01"},
                                   {"dia_venc2", "05"}, {"dia_venc3", ""}});
    }
    // Replaces the whole table, so one route row exists at a time. Its zone, route, sector and
    // block must match those set in cliente, or the lookup would not find it.
    void rota(const QString &vencimento)
    {
        contas().exec("DELETE FROM rota_leitura");
        insere(contas(), "rota_leitura", {{"quadrante_zona", "01"}, {"sub_quadrante_rota", 2}, {"setor", 3},
                                          {"quadra", 4}, {"vencimento", vencimento}});
    }
    // Writes the customer row and returns a structure with the same values. The two have to stay
    // in step, since a test that changes one by hand must change the other as well.
    UsuarioReaviso cliente(const QString &vencimento = {}, int banco = 0)
    {
        contas().exec("DELETE FROM usuario");
        usuario(123, {{"Dv_ligacao", 7}, {"quadrante_zona", "01"}, {"sub_quadrante_rota", 2}, {"setor", 3},
                      {"quadra", 4}, {"vencimento", vencimento}, {"cod_banco", banco}});
        UsuarioReaviso u;
        u.cod_ligacao = 123;
        u.dv_ligacao = 7;
        u.quadrante_zona = "01";
        u.sub_quadrante_rota = 2;
        u.setor = 3;
        u.quadra = 4;
        u.vencimento = vencimento;
        u.cod_banco = banco;
        return u;
    }
};

TEST_F(VencimentoReavisoTeste, RouteCustomerCalendarAndDebitDaysFixTheDueDate)
{
    // A route code is two digits of day and one of months to add to the reference month: 105 in
    // 05/2024 gives 10/10/2024. The day is cut to the month's length, so 311 in 03/2024 gives
    // 30/04. Offset 6 and day 40 are refused as if the route were missing. A customer's own day
    // replaces the route's, with + for the next month and - for the previous one, across the year
    // end too: 15+ in 12/2024 gives 15/01/2025.
    const struct {
        const char *rota, *mes, *cliente;
        int banco;
        // Left invalid in the refused rows, where it is never compared.
        QDate venc;
        const char *mensagem;
    } casos[] = {
        {"100", "05/2024", "", 0, {2024, 5, 10}, nullptr},
        {"101", "05/2024", "", 0, {}, "O Vencimento 10/06/2024 não esta cadastrado. Verifique...!"},
        {"105", "05/2024", "", 0, {2024, 10, 10}, nullptr},
        {"311", "03/2024", "", 0, {2024, 4, 30}, nullptr},
        {"301", "01/2024", "", 0, {2024, 2, 29}, nullptr},
        {"301", "01/2023", "", 0, {2023, 2, 28}, nullptr},
        {"100", "12/2024", "15+", 0, {2025, 1, 15}, nullptr},
        {"100", "01/2025", "15-", 0, {2024, 12, 15}, nullptr},
        {"100", "05/2024", "05+", 0, {},
         "A data de vencimento 05/06/2024 indicada no cadastro de usuário (cód. ligação: 00123-7) não se encontra na "
         "tabela de vencimento. Verifique...!"},
        {"100", "05/2024", "15x", 0, {},
         "A data de vencimento 15x indicada no cadastro de usuário (cód. ligação: 00123-7) não se encontra na tabela "
         "de vencimento. Verifique...!"},
        {"100", "05/2024", "", 1, {2024, 5, 20}, nullptr}, // debit days 05 and 20: the 20th
        {"100", "05/2024", "", 2, {},
         "A ligação 123-7 está configurada como débito automático do banco 002-0000. Seu vencimento é MENOR que a "
         "data de vencimento indicada, verifique.\r\nProcesso interrompido...!"},
        {"106", "05/2024", "", 0, {}, "Não foi possível encontrar a rota de leitura da ligação 123. Verifique...!"},
        {"400", "05/2024", "", 0, {}, "Não foi possível encontrar a rota de leitura da ligação 123. Verifique...!"},
        {"", "05/2024", "", 0, {}, "Não foi possível encontrar a rota de leitura da ligação 123. Verifique...!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.rota) + " " + c.mes + " " + c.cliente);
        rota(c.rota);
        const UsuarioReaviso u = cliente(c.cliente, c.banco);
        VencimentoReaviso v;
        bool erro = false;
        QString mensagem;
        const bool ok = rq::coletor::DefineVencimentoReaviso(contas(), u, c.mes, v, erro, mensagem);
        EXPECT_EQ(ok, c.mensagem == nullptr);
        EXPECT_EQ(erro, c.mensagem != nullptr);
        EXPECT_EQ(mensagem, c.mensagem ? u8(c.mensagem) : QString());
        // After a refusal the dates carry no meaning, so only the flag and the message are
        // checked.
        if (!ok)
            continue;
        EXPECT_EQ(v.vDataVencimento, c.venc);
        // The calendar's extended date is 5 days on; a debit day missing from it stands for both.
        EXPECT_EQ(v.vDataProrrogacao, c.banco == 1 ? c.venc : c.venc.addDays(5));
    }
}

TEST_F(VencimentoReavisoTeste, TheRouteAndCalendarRowsAreReadAgainOnlyWhenTheyChange)
{
    rota("100");
    UsuarioReaviso u = cliente();
    VencimentoReaviso v;
    bool erro = false;
    QString m;
    ASSERT_TRUE(rq::coletor::DefineVencimentoReaviso(contas(), u, "05/2024", v, erro, m));
    // Rows changed behind the run: the same customer keeps what was read.
    contas().exec("UPDATE rota_leitura SET vencimento = '105'");
    contas().exec("UPDATE Vencimento SET data_prorrog = ? WHERE data_venc = ?",
                  {QDate(2024, 5, 30).startOfDay(), QDate(2024, 5, 10).startOfDay()});
    // Reading again would give 10/10/2024 from route code 105. The old 10/05, with its extended
    // date of 15/05 and not 30/05, shows that neither row was fetched a second time.
    ASSERT_TRUE(rq::coletor::DefineVencimentoReaviso(contas(), u, "05/2024", v, erro, m));
    EXPECT_EQ(v.vDataVencimento, QDate(2024, 5, 10));
    EXPECT_EQ(v.vDataProrrogacao, QDate(2024, 5, 15));
    // Another block reads the route again.
    u.quadra = 5;
    contas().exec("UPDATE rota_leitura SET quadra = 5");
    contas().exec("UPDATE usuario SET quadra = 5");
    ASSERT_TRUE(rq::coletor::DefineVencimentoReaviso(contas(), u, "05/2024", v, erro, m));
    EXPECT_EQ(v.vDataVencimento, QDate(2024, 10, 10));
}

TEST(VencimentoReavisoRotinas, MonthDaysAndLeapYears)
{
    using rq::coletor::VerificaDiasDoMes;
    // The day is lowered to the last one of the month and returned as text; a day that already
    // fits comes back unchanged.
    EXPECT_EQ(VerificaDiasDoMes(31, "04/2024"), "30");
    EXPECT_EQ(VerificaDiasDoMes(29, "02/2023"), "28");
    EXPECT_EQ(VerificaDiasDoMes(29, "02/2024"), "29");
    EXPECT_EQ(VerificaDiasDoMes(15, "02/2023"), "15");
    EXPECT_EQ(VerificaDiasDoMes(31, "01/2023"), "31");
    // 1900 and 2000 cover the century rule: a year divisible by 100 is a leap year only when 400
    // divides it too.
    for (const auto &[ano, bissexto] : {std::pair{1900, false}, {2000, true}, {2024, true}, {2023, false}})
        EXPECT_EQ(rq::coletor::Bissexto(ano), bissexto) << ano;
}

// GuiaCodBarras is left unset. The collection code is built without it, but a test that expects a
// bank slip has to fill it in first.
NotaReaviso notaExemplo()
{
    NotaReaviso n;
    n.vr_contaarraste = db::Dinheiro::deTexto("1234.56");
    n.Dt_venc = QDate(2024, 5, 10);
    n.Tipo = 6;
    n.Indice = 3;
    n.Cod_ligacao = 12345;
    n.data_proc = "202405";
    return n;
}

// Values computed apart from the program (modulo 10 and 11 by hand).
TEST(CodBarrasReaviso, CollectionCodeAndBankSlipsOfANotice)
{
    NotaReaviso n = notaExemplo();
    n.GuiaCodBarras = "0000012345";
    QString motivo;
    // The code has 44 digits: 816, the check digit, eleven digits of cents, the company 0123, the
    // due date, then type, index, customer and month. The check digit is modulo 10 over the other
    // 43, doubling every second digit from the right. Here the sum is 106, so the digit is 4.
    EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(n, "1", "0123", 1, motivo), "81640000012345601232024051000603123450520240");
    // The fourth argument changes the final digit, 0 for 1 and 1 for 2. That raises the sum from
    // 106 to 108, so the check digit becomes 2.
    EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(n, "1", "0123", 2, motivo), "81620000012345601232024051000603123450520241");
    EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(n, "1", "0123", 0, motivo), "");
    EXPECT_FALSE(motivo.isEmpty());
    NotaReaviso zero = n;
    // The customer's last digit adds 2 more to the sum, making 110. The remainder is 0, and the
    // check digit must be 0 and not 10.
    zero.Cod_ligacao = 12347; // general digit at remainder 0
    EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(zero, "1", "0123", 2, motivo), "81600000012345601232024051000603123470520241");

    rq::DadosCedente b001, b033, b104;
    b001.Cod_banco = 1;
    b001.Codigo_cedente = "1234567";
    b033.Cod_banco = 33;
    b033.Codigo_cedente = "7654321";
    b033.Tipo_carteira = 101;
    b104.Cod_banco = 104;
    b104.Codigo_cedente = "123456";
    const struct {
        const rq::DadosCedente *ced;
        // Digits six to nine carry the due date as a day factor. It reaches 9999 on 21/02/2025 and
        // starts again at 1000 the next day, so the three dates stand on both sides of that turn.
        QDate venc;
        // Changes the bank's own number, and with it both check digits, in the rows of bank 33.
        // Customer 12345 gives 603123450524, whose modulo 11 sum with weights 2 to 9 is 175,
        // remainder 10, digit 1. Customers 12347 and 12349 give sums 187 and 199, remainders 0 and
        // 1, and both get digit 0.
        qint32 ligacao;
        // Each code is the bank, currency 9, the general check digit, the day factor, ten digits
        // of cents and 25 digits laid out by bank. Bank 1 puts the guide number there. Banks 33
        // and 104 use type, index, customer and month instead, and 104 splits them into 603 and
        // 123450524. The general digit is 1 whenever the subtraction gives 1, 10 or 11.
        const char *codigo;
    } fichas[] = {
        {&b001, {2025, 2, 21}, 12345, "00195999900001234560000001234567000001234517"},
        {&b001, {2025, 2, 22}, 12345, "00191100000001234560000001234567000001234517"},
        {&b001, {2025, 2, 23}, 12345, "00196100100001234560000001234567000001234517"},
        {&b033, {2025, 2, 21}, 12345, "03393999900001234569765432160312345052410101"}, // nosso número remainder 10
        {&b033, {2025, 2, 22}, 12345, "03399100000001234569765432160312345052410101"},
        {&b033, {2025, 2, 23}, 12345, "03394100100001234569765432160312345052410101"},
        {&b033, {2025, 2, 21}, 12347, "03393999900001234569765432160312347052400101"}, // remainder 0
        {&b033, {2025, 2, 21}, 12349, "03398999900001234569765432160312349052400101"}, // remainder 1
        {&b033, {2025, 2, 21}, 12370, "03391999900001234569765432160312370052400101"}, // general d = 1
        {&b033, {2025, 2, 21}, 12395, "03391999900001234569765432160312395052400101"}, // d = 11
        {&b033, {2025, 2, 21}, 12490, "03391999900001234569765432160312490052400101"}, // d = 10
        {&b104, {2025, 2, 21}, 12345, "10499999900001234561234560000260341234505241"},
        {&b104, {2025, 2, 22}, 12345, "10494100000001234561234560000260341234505241"},
        {&b104, {2025, 2, 23}, 12345, "10491100100001234561234560000260341234505241"},
    };
    for (const auto &c : fichas) {
        SCOPED_TRACE(c.codigo);
        NotaReaviso nf = n;
        nf.Cod_ligacao = c.ligacao;
        EXPECT_EQ(rq::coletor::Gera_CodBarrasFichaReaviso(nf, c.venc, *c.ced, motivo), c.codigo);
        // The same motivo was filled by the refusal above, so an empty text here also shows that a
        // successful call leaves no old reason behind.
        EXPECT_TRUE(motivo.isEmpty());
    }
    // No code can be built: the reason, an empty code.
    NotaReaviso semGuia = n;
    semGuia.GuiaCodBarras.clear();
    NotaReaviso grande = n;
    // In cents this is 10000000000, eleven digits, one more than the slip's amount field holds.
    grande.vr_contaarraste = db::Dinheiro::deTexto("100000000.00");
    rq::DadosCedente b237 = b001;
    b237.Cod_banco = 237;
    // Each pair fails for a different cause: no guide number for bank 1, an amount too wide, and a
    // bank for which no slip code is built.
    for (const auto &[nota, ced] : {std::pair{&semGuia, &b001}, {&grande, &b033}, {&n, &b237}}) {
        EXPECT_EQ(rq::coletor::Gera_CodBarrasFichaReaviso(*nota, QDate(2025, 2, 21), *ced, motivo), "");
        EXPECT_FALSE(motivo.isEmpty());
    }
}

// A notice whose code cannot be made says what stops it: the segment by
// its number, the amount as money; nothing of the code is written.
TEST(CodBarrasReaviso, ANoticeCodeRefusalNamesTheSegmentOrTheAmount)
{
    const NotaReaviso n = notaExemplo();
    const struct {
        const char *segmento, *empresa, *valor;
        // The full text is compared, so a change of wording in the routine must be repeated here.
        // Segment 6 takes its text from MotivoSegmentoFebraban, and only the start of that text is
        // fixed below.
        QString motivo;
    } casos[] = {
        {"0", "0123", "1234.56", rq::u("O segmento Febraban 0 não existe: os segmentos são de 1 a 7 e 9.")},
        {"8", "0123", "1234.56", rq::u("O segmento Febraban 8 não existe: os segmentos são de 1 a 7 e 9.")},
        {"6", "0123", "1234.56", rq::MotivoSegmentoFebraban("6")},
        {"", "0123", "1234.56", rq::u("Segmento Febraban não informado: o código de barras do reaviso não foi gerado.")},
        {"1", "123", "1234.56",
         rq::u("O cód. Febraban \"123\" não tem 4 dígitos: o código de barras do reaviso não foi gerado.")},
        {"1", "0123", "-150.00",
         rq::u("O valor -150,00 do reaviso é negativo e não pode ir no código de barras, de 11 dígitos.")},
        {"1", "0123", "1000000000.00",
         rq::u("O valor 1000000000,00 do reaviso não cabe no código de barras, de 11 dígitos.")},
    };
    EXPECT_TRUE(rq::MotivoSegmentoFebraban("6").startsWith(rq::u("O segmento Febraban 6 ")));
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.segmento) + " " + c.empresa + " " + c.valor);
        NotaReaviso x = n;
        x.vr_contaarraste = db::Dinheiro::deTexto(c.valor);
        // Declared inside the loop so that a reason from one row cannot satisfy the next.
        QString motivo;
        EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(x, c.segmento, c.empresa, 2, motivo), "");
        EXPECT_EQ(motivo, c.motivo);
    }
    // The largest amount the eleven digits hold still gives its code.
    NotaReaviso limite = n;
    limite.vr_contaarraste = db::Dinheiro::deTexto("999999999.99");
    QString motivo;
    // The amount starts after the first four digits and fills eleven. One cent more would be
    // 100000000000, twelve digits, which is the amount refused in the table.
    EXPECT_EQ(rq::coletor::Gera_CodBarrasReaviso(limite, "1", "0123", 2, motivo).mid(4, 11), "99999999999");
    EXPECT_TRUE(motivo.isEmpty());
    // A negative amount on a bank slip is named as negative, not as too large.
    rq::DadosCedente b001;
    b001.Cod_banco = 1;
    NotaReaviso negativo = n;
    // This notice has no guide number either, so the expected message also shows that the sign of
    // the amount is reported ahead of the missing guide.
    negativo.vr_contaarraste = db::Dinheiro::deTexto("-0.50");
    EXPECT_EQ(rq::coletor::Gera_CodBarrasFichaReaviso(negativo, QDate(2025, 2, 21), b001, motivo), "");
    EXPECT_EQ(motivo, rq::u("O valor -0,50 do reaviso é negativo e não pode ir na ficha de compensação."));
}

} // namespace
} // namespace rqtest

using namespace rqtest;

TEST_F(OpcoesReavisoPainel, TheDaysAndMonthBoxesTakeOnlyWhatTheyMean)
{
    const struct {
        QLineEdit *caixa;
        const char *digitado, *esperado;
    } casos[] = {
        {f->txtDiasReaviso, "1a2345", "1234"},
        {f->mskdata_ref, "05/20245", "05/2024"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caixa->objectName().toStdString());
        // A disabled widget receives no key events, and the days box is disabled while a date is
        // the chosen form of validity.
        c.caixa->setEnabled(true);
        c.caixa->clear();
        // Keys are sent one by one, so the limits on typing apply, which setText would bypass in
        // part. The days box drops the letter and stops at four digits; the month box ignores
        // whatever comes after the year.
        QTest::keyClicks(c.caixa, c.digitado);
        EXPECT_EQ(c.caixa->text(), c.esperado);
    }
}
