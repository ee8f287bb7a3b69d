/*
 * Tests how a connection request's budget is built, priced and split into instalments. The first
 * group calls the ligacao routines directly and checks fixed-width lines and cent rounding. The
 * second drives the real request screen through a fixture that seeds the database, opens the
 * screen in an MDI area and feeds scripted answers to its message boxes. Lines travel from the
 * pre-budget or the values pop-up into the screen's list, and the tests read them back by column
 * position, so the column layout is shared by both groups. Expected texts need the Brazilian
 * locale, which is set before each group of checks and put back to C afterwards.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/frmpedidoligacao_ligacao.h"
#include "requests/connection/orcamento.h"
#include "requests/registra.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace rq;
using namespace rqtest;

namespace {

// Amounts for the tests are written with a decimal point whatever the default locale is, so
// din("1234.5") can be compared with a screen text of "1.234,50".
db::Dinheiro din(const char *t) { return db::Dinheiro::deTexto(t); }

} // namespace

// Routines without a window.

TEST(OrcamentoLinhas, ABudgetLineKeepsEveryFieldAtItsPlaceAndReadsBack)
{
    // The default locale is process-wide. The expected texts below use a comma for decimals and a
    // point for thousands, so it is set before any line is built and goes back to C at the end for
    // the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ligacao::LinhaOrcamento h{"S", "HORA TECNICA", requests::quantidadeHoras(1, 30), true, din("90"), 7, 2};
    const QString l = ligacao::MontaLinhaOrcamento(h);
    // The width is asserted first because the checks below read by position: quantity in 9 columns
    // from 34, value in 10 from 43, service code in 4 from 63, connection type in the last 3. A
    // shift in one field would misread those after it.
    ASSERT_EQ(l.size(), 71);
    EXPECT_EQ(l.left(4), "S - ");
    // An hour quantity is shown as hh:mm in the same 9 columns a plain quantity uses, so reading
    // the line back depends on the hour mark as well as on the text.
    EXPECT_EQ(l.mid(34, 9), "    01:30");
    EXPECT_EQ(l.mid(43, 10), "     90,00");
    EXPECT_EQ(l.mid(63, 4), "0007");
    EXPECT_EQ(l.right(3), "002");
    const ligacao::LinhaOrcamento v = ligacao::LeLinhaOrcamento(l);
    EXPECT_TRUE(v.hora);
    EXPECT_EQ(v.qtde, requests::quantidadeHoras(1, 30));
    EXPECT_EQ(v.valor, din("90"));
    // The value 123.456,78 fills its 10 columns exactly, leaving no padding before it, and the
    // quantity carries a thousands point. Reading back must drop that point: 1.234,50 is 1234.5.
    // Connection type 0 is written as "000", not as blanks.
    ligacao::LinhaOrcamento m{"M", "TUBO", din("1234.5"), false, din("123456.78"), 12, 0};
    const QString t = ligacao::MontaLinhaOrcamento(m);
    EXPECT_EQ(t.mid(34, 9), " 1.234,50");
    EXPECT_EQ(t.mid(43, 10), "123.456,78");
    EXPECT_EQ(ligacao::LeLinhaOrcamento(t).qtde, din("1234.5"));
    EXPECT_EQ(t.right(3), "000");

    ligacao::LinhaTipoLigacao tl{"AGUA PROVISORIA", "P", true, 4, QDate(2030, 1, 31)};
    const QString s = ligacao::MontaLinhaTipoLigacao(tl);
    ASSERT_EQ(s.size(), 75);
    // The type code sits in columns 62 to 64 and the expiry date takes the last 10 of the 75. The
    // dialog helpers further down find a type by that same column 62.
    EXPECT_EQ(s.mid(60, 5), "PD004");
    EXPECT_TRUE(ligacao::Expira(s));
    EXPECT_EQ(ligacao::LeLinhaTipoLigacao(s).expiracao, QDate(2030, 1, 31));
    QLocale::setDefault(QLocale::c());
}

TEST(OrcamentoParcelas, TotalsFollowTheChargingTypeAndRoundHalfAwayFromZero)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString parcelada = u8("Cobrança imediata/parcelada"), imediataOS = u8("Cobrança imediata e OS parcelada");
    // The first group of fields is the input, the second (from pago's successor aPagar on) the
    // expected result; mantem tells whether the entry typed by the clerk is kept or worked out
    // again.
    struct Caso {
        QString tipo;
        const char *total, *desconto, *parcelas, *entrada;
        bool mantem;
        const char *pago, *aPagar, *entradaR, *parcela, *texto;
    };
    // With 100 less 10 % over 3, the 90 gives an entry of 30 and instalments of 30. Keeping an
    // entry of 40 leaves 50 for the other two, 25 each. With 40 already paid, the amount to pay
    // stays 100 but only 60 is split, 30 and 30. Zero instalments put everything in the entry.
    // With no charging type at all the discount is not applied either, so 200 stays 200.
    const Caso casos[] = {
        {parcelada, "100", "10", "3", "0", false, "0", "90", "30", "30", "003"},
        {parcelada, "100", "10", "3", "40,00", true, "0", "90", "40", "25", "003"},
        {parcelada, "100", "0", "1", "100,00", true, "0", "100", "100", "100", "001"},
        {parcelada, "100", "0", "3", "0", false, "0", "100", "33.33", "33.33", "003"},
        {parcelada, "0.05", "50", "1", "0", false, "0", "0.03", "0.03", "0.03", "001"}, // 0,025 rounds up
        {parcelada, "100", "0", "0", "0", false, "0", "100", "100", "0", "000"},
        {parcelada, "100", "0", "2", "0", false, "40", "100", "30", "30", "002"},
        {imediataOS, "200", "10", "4", "0", false, "0", "180", "180", "0", "004"},
        {u8("Sem cobrança"), "200", "10", "4", "0", false, "0", "0", "0", "0", "001"},
        {"", "200", "10", "4", "0", false, "0", "200", "0", "0", "000"},
    };
    for (const Caso &c : casos) {
        ligacao::EntradaParcelas e{c.tipo, din(c.total), c.desconto, c.parcelas, c.entrada, c.mantem, din(c.pago)};
        const ligacao::Parcelas r = ligacao::CalculaParcelas(e);
        // The case is named in each failure message, since one loop runs them all and the line
        // number alone would not tell which failed.
        const std::string nome = (c.tipo + " " + c.total + " " + c.parcelas).toStdString();
        EXPECT_EQ(r.aPagar, din(c.aPagar)) << nome;
        EXPECT_EQ(r.entrada, din(c.entradaR)) << nome;
        EXPECT_EQ(r.parcela, din(c.parcela)) << nome;
        EXPECT_EQ(r.textoParcelas, c.texto) << nome;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(OrcamentoParcelas, DefineValorSplitsALineWithoutEverDividingByZero)
{
    const QString parcelada = u8("Cobrança imediata/parcelada");
    struct Caso {
        QString tipo;
        const char *valor, *pct, *desconto;
        int n;
        const char *parcelado, *primeira;
    };
    // The entry is one of the n instalments, so the rest is divided by n - 1: 100 less 10 % is 90,
    // 40 % of it is 36, and the remaining 54 over 2 gives 27. One instalment would make that
    // divisor 0, and there the instalment is the whole 100, even with an entry of 100 %. Without
    // charge the value passes through undiscounted.
    const Caso casos[] = {
        {parcelada, "100", "40", "0", 3, "30", "40"},
        {parcelada, "100", "40", "10", 3, "27", "36"},
        {parcelada, "100", "0", "0", 1, "100", "0"},
        {parcelada, "100", "0", "0", 0, "100", "0"}, // no instalment: divided by 1
        {parcelada, "100", "100", "0", 1, "100", "100"},
        {u8("Cobrança imediata e OS parcelada"), "100", "0", "10", 3, "90", "90"},
        {u8("Sem cobrança"), "100", "0", "10", 3, "100", "0"},
    };
    for (const Caso &c : casos) {
        const auto r = ligacao::DefineValor(c.tipo, din(c.valor), din(c.pct), din(c.desconto), c.n);
        EXPECT_EQ(r.parcelado, din(c.parcelado)) << c.tipo.toStdString() << " " << c.n;
        EXPECT_EQ(r.primeira, din(c.primeira)) << c.tipo.toStdString() << " " << c.n;
    }
    // An empty total yields zero instead of a division. The percentage keeps four decimals, as 1
    // of 3 is 33.3333, which is the kind of value DefineValor gets as its entry percentage.
    EXPECT_EQ(ligacao::PercentualEntrada(din("40"), {}), db::Dinheiro());
    EXPECT_EQ(ligacao::PercentualEntrada(din("1"), din("3")), din("33.3333"));
}

TEST(OrcamentoParcelas, DefineValorRoundsEveryStepToTheCent)
{
    // Half cents at each step: rounding only at the end gives a cent less.
    const QString parcelada = u8("Cobrança imediata/parcelada");
    struct Caso {
        const char *valor, *pct, *desconto;
        int n;
        const char *parcelado, *primeira;
    };
    // The remainder is rounded from its own percentage, not taken as net minus the rounded entry:
    // for 10,01 at 50 % both halves are 5,005 and become 5,01, and 5,01 over 2 is 2,505, so 2,51.
    // Subtracting the rounded entry would leave 5,00 and give 2,50.
    const Caso casos[] = {
        {"10.01", "50", "0", 3, "2.51", "5.01"},   // 5,005 to 5,01, then 2,505 to 2,51
        {"10.01", "50", "10", 3, "2.26", "4.51"},  // net 9,009 to 9,01; 4,505 to 4,51; 2,255 to 2,26
        {"10.01", "0", "10", 3, "4.51", "0"},      // no entry: the net 9,01 over 2
        {"10.00", "33.3333", "0", 3, "3.34", "3.33"}, // 6,666667 to 6,67, then 3,335 to 3,34
        {"0.05", "50", "10", 3, "0.02", "0.03"},   // net 0,045 to 0,05; 0,025 to 0,03; 0,015 to 0,02
    };
    for (const Caso &c : casos) {
        const auto r = ligacao::DefineValor(parcelada, din(c.valor), din(c.pct), din(c.desconto), c.n);
        EXPECT_EQ(r.parcelado, din(c.parcelado)) << c.valor << " " << c.pct << " " << c.desconto;
        EXPECT_EQ(r.primeira, din(c.primeira)) << c.valor << " " << c.pct << " " << c.desconto;
    }
    // One slip for everything: the discounted value, to the cent.
    const auto r = ligacao::DefineValor(u8("Cobrança imediata e OS parcelada"), din("10.01"), {}, din("50"), 3);
    // Half of 10,01 is 5,005, which goes up to 5,01. The 3 instalments do not divide it here, and
    // both results carry the same amount.
    EXPECT_EQ(r.parcelado, din("5.01"));
    EXPECT_EQ(r.primeira, din("5.01"));
}

// The window, its pop-ups and the registers.

namespace {

// Fixture for the screen tests. It seeds one request type, five services and six connection types
// whose prices and kinds are chosen so that each pricing rule gives a recognisable amount. Tests
// read the screen's lists as text, through linhaDe and fixed columns, rather than through the
// database.
class OrcamentoJanela : public BancoTeste {
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so everything this fixture adds lives
        // inside what the base provides.
        BancoTeste::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Estado &e = estado();
        e.TimeOut_Telas = 0;
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
        // The area is handed over before any screen is opened, because the screens under test
        // become subwindows of it; one test relies on that by taking the screen's parent as its
        // QMdiSubWindow.
        defineAreaMdi(area.get());
        requests::Registra();
        // Request type 3 is the code preOrcamento writes in its rows. The two must stay equal, or
        // the pre-budget lines would belong to another request type.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 3}, {"tipo", 1}, {"situacao", "A"}, {"Descricao", "LIGACAO"},
                {"emite_protocolo", "N"}, {"emite_orcamento", "N"}, {"emite_requerimento", "N"}, {"emite_Conta", "S"},
                {"emite_os", "S"}, {"emite_vistoria", "00NNN"}, {"Informa_Contas_e_Consumo", "S"},
                {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"TipoCobrPadrao", 1},
                {"TempoExecucao", "D005"}, {"verificaReqLograd", "N"}});
        // Service 1 costs 60 an hour, so 1:30 is 90. Service 2 is 2,50 a unit and also multiplied
        // by the branch length. Service 3 is a fee of 10 % on the other charges. Service 4 is a
        // flat 100, and service 5 costs 1500 so that its text needs a thousands point. Changing a
        // price here changes expected amounts in many tests.
        const struct {
            int cod;
            const char *nome, *tipo, *hora, *fixo, *metro, *perc;
        } servicos[] = {
            {1, "HORA TECNICA", "S", "S", "60", "", "0"},  {2, "TUBO PVC", "M", "N", "2.5", "1", "0"},
            {3, "TAXA ADM", "T", "N", "0", "", "10"},     {4, "LIGACAO", "S", "N", "100", "", "0"},
            {5, "HIDROMETRO", "M", "N", "1500", "", "0"},
        };
        for (const auto &s : servicos)
            insere(req(), "Servico",
                   {{"cod_servico", s.cod}, {"nome_servico", s.nome}, {"tipo", s.tipo}, {"converte_hora", s.hora},
                    {"vl_fixo", s.fixo}, {"multiplica_por_metragem", s.metro}, {"perc_agua", s.perc},
                    {"perc_esgo", "0"}, {"Situacao", "A"}});
        // Tipo tells water (A), sewer (E), both (2) and other (O) apart, which decides the pairs
        // that may be listed together. The types with ligacao P carry an expiry term in days: 30
        // for type 4 and 10 for type 7, kept different so that a copied date can be told from a
        // default one.
        const struct {
            int cod;
            const char *descricao, *tipo, *ligacao;
            int prazo;
        } tipos[] = {{1, "AGUA", "A", "N", 0},          {2, "ESGOTO", "E", "N", 0}, {3, "AGUA E ESGOTO", "2", "N", 0},
                     {4, "AGUA PROVISORIA", "A", "P", 30}, {6, "OUTRO", "O", "N", 0}, {7, "ESGOTO PROVISORIO", "E", "P", 10}};
        for (const auto &t : tipos)
            insere(req(), "Tipo_ligacao",
                   {{"cod_tipo_ligacao", t.cod}, {"descricao", t.descricao}, {"Tipo", t.tipo}, {"ligacao", t.ligacao},
                    {"prazo_expiracao", t.prazo}, {"Situacao", "A"}, {"desmembramento", "N"}});
    }
    void TearDown() override
    {
        // Closing may only schedule a window's deletion, and without a running event loop that
        // deletion would stay queued. It is delivered here while the area still exists; then the
        // shared area pointer is cleared before the area is destroyed, so nothing keeps a dangling
        // one.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        QLocale::setDefault(QLocale::c());
        BancoTeste::TearDown();
    }
    // Opens the request screen. The control row goes in first so that the OS_divide_natureza
    // setting is in place when the screen loads: with "N" the budget lines end in "000", with "X"
    // they carry their connection type. Each test calls it once, since every call inserts the same
    // control row.
    FrmPedidoLigacao *abre(const QString &divide = "N")
    {
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202312"}, {"dias_venc", 10},
                {"nivel_integ_sist", "0"}, {"Tipo_Rota_Leit", "1"}, {"OS_divide_natureza", divide}});
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // only recorded here and callers check the returned pointer themselves.
        EXPECT_TRUE(executaAcao("mnupedidodeligacao"));
        return FrmPedidoLigacao::aberta();
    }
    // Stores a quantity of a service that comes along with a connection type. The tests call it
    // before the type is added on screen, because adding the type is what brings these lines into
    // the budget.
    void preOrcamento(int tipo, int servico, const char *qtde)
    {
        insere(req(), "Pre_Orcamento",
               {{"cod_Requerimento", 3}, {"cod_tipo_ligacao", tipo}, {"cod_servico_e_outros", servico}, {"qtde", qtde}});
    }
    // Pending events are handled first, since they may close a window. processEvents does not
    // deliver deferred deletions by itself, so they are sent explicitly; only then does asking for
    // an open dialog tell whether it is really gone.
    static void processa()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Adds a connection type through its dialog, as the clerk does.
    void adicionaTipo(FrmPedidoLigacao *j, int codigo)
    {
        j->CmdAdicionar_Ligacao->click();
        auto *d = FrmPedidoLigacao_AdicionarLigacao::aberta();
        // This assertion leaves only the helper, not the test that called it, so the tests go on
        // to check the list of types themselves.
        ASSERT_NE(d, nullptr);
        // The type is found by the code in columns 62 to 64. A code that is not offered selects
        // nothing.
        for (int i = 0; i < d->LstTipo_ligacao->count(); ++i)
            if (d->LstTipo_ligacao->item(i)->text().mid(62, 3).toInt() == codigo)
                d->LstTipo_ligacao->setCurrentRow(i);
        // The dialog is looked up again instead of using d straight away, because selecting a row
        // runs the dialog's own handlers. When the type is refused the dialog stays open, and the
        // caller has to close it before adding another.
        if (FrmPedidoLigacao_AdicionarLigacao::aberta())
            d->CmdAdicionar->click();
        processa();
    }
    // Picks a service or material in the values pop-up.
    static void escolhe(FrmAdicionar_Valores *v, int codigo)
    {
        // The pop-up keeps materials and services in separate lists, so both are searched, by the
        // code in columns 50 to 53. The tab is switched before the row is set, so that the list
        // holding the pick is the one in front.
        for (QListWidget *l : {v->LstMaterial, v->LstServico})
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->text().mid(50, 4).toInt() == codigo) {
                    v->Tabela->setCurrentIndex(l == v->LstMaterial ? 0 : 1);
                    l->setCurrentRow(i);
                }
    }
    static QStringList linhas(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Returns the first budget line with this service code, read from columns 63 to 66. A missing
    // line comes back as an empty string, so the tests can check for absence, and a column taken
    // from it is simply empty and fails its comparison.
    static QString linhaDe(const FrmPedidoLigacao *j, int codigo)
    {
        for (const QString &l : linhas(j->LstServicos_e_Materiais))
            if (l.mid(63, 4).toInt() == codigo)
                return l;
        return {};
    }
    // Owns the area, and through it the subwindows. It is released in TearDown rather than by the
    // destructor, so that it is gone before the base tear-down runs.
    std::unique_ptr<QMdiArea> area;
};

} // namespace

TEST_F(OrcamentoJanela, AnHourServiceIsPricedInMinutesAndAddedHoursSumInMinutes)
{
    // Stands in for the message boxes: it records the texts shown and returns the answers queued
    // with responde or respondeTexto. An answer must be queued before the action that asks for it.
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->CmdAdicionar_Orcamento->click();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr) << "no type listed, no pop-up";
    adicionaTipo(j, 1);
    ASSERT_EQ(j->LstTipo_de_ligacao->count(), 1);
    j->CmdAdicionar_Orcamento->click();
    FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->divisaoVisivel());
    escolhe(v, 1);
    EXPECT_TRUE(v->MskQtde_Hora->isVisibleTo(v));
    v->MskQtde_Hora->setText("0175");
    // setText does not move the focus, so the handler that validates and prices the quantity is
    // called by hand. Minutes of 75 are refused and only the minutes are cleared, leaving 01:00.
    v->MskQtde_Hora_LostFocus();
    EXPECT_EQ(r.ultima().texto, u8("Hora inválida. Verifique...!"));
    EXPECT_EQ(v->MskQtde_Hora->text(), "01:00");
    v->MskQtde_Hora->setText("0130");
    v->MskQtde_Hora_LostFocus();
    // 60 an hour for 90 minutes is 90. The pop-up shows four decimals, while the budget line below
    // shows the same amount with two.
    EXPECT_EQ(v->TxtValor->text(), "90,0000");
    v->CmdAdicionar->click();
    const QString l = linhaDe(j, 1);
    EXPECT_EQ(l.mid(34, 9), "    01:30");
    EXPECT_EQ(l.mid(43, 10), "     90,00");
    // 1:30 and 0:45 more are 2:15, worth what each part was worth.
    v->MskQtde_Hora->setText("0045");
    v->MskQtde_Hora_LostFocus();
    v->CmdAdicionar->click();
    // The quantities are summed as time, 90 + 45 = 135 minutes, which is 02:15. Summed as
    // decimals, 1,30 and 0,45 would give 1,75. The value is 90,00 + 45,00.
    EXPECT_EQ(linhaDe(j, 1).mid(34, 9), "    02:15");
    EXPECT_EQ(linhaDe(j, 1).mid(43, 10), "    135,00");
    EXPECT_EQ(j->TxtValor->text(), "135,00");
    // A material of 2,50 times 3: the box shows four decimals, the line two.
    escolhe(v, 2);
    v->TxtQtde->setText("3");
    v->TxtQtde_LostFocus();
    // This material is priced by branch length, but no length has been typed, so only the quantity
    // multiplies: 2,50 x 3.
    EXPECT_EQ(v->TxtValor->text(), "7,5000");
    v->CmdAdicionar->click();
    EXPECT_EQ(linhaDe(j, 2).mid(43, 10), "      7,50");
    v->CmdSair->click();
    processa();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr);
}

TEST_F(OrcamentoJanela, DiscountInstalmentsAndAKeptEntryGiveTheTabsTotals)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // Adds a line straight to the screen without the pop-up. No value is passed, so the screen
    // prices service 4 itself at 100. The steps below build on each other: each starts from the
    // discount, entry and instalments the previous one left.
    j->AjustaExibe_Orcamento(u8("Inclusão"), 4, din("1"), {}, true, false, {}, 0);
    EXPECT_EQ(j->TxtValor->text(), "100,00");
    j->Txtdesconto->setText("10");
    j->SaiDoCampo(j->Txtdesconto);
    j->TxtParcelas->setText("3");
    j->SaiDoCampo(j->TxtParcelas);
    // 100 less 10 % is 90, and with no entry typed the three instalments, entry included, are 30
    // each.
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "90,00");
    EXPECT_EQ(j->TxtValorEntrada->text(), "30,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "30,00");
    EXPECT_EQ(j->TxtParcelas->text(), "003");
    // A typed entry is kept and the rest is shared by the two instalments left: (90 - 40) / 2 =
    // 25.
    j->TxtValorEntrada->setText("40,00");
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_EQ(j->TxtVr_parcelas->text(), "25,00");
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The entry as a percentage of the amount to pay.
    r.respondeTexto("50");
    // The percentage applies to the discounted amount: 50 % of 90 is 45, and the other 45 over 2
    // is 22,50.
    j->cmdPercentualEntrada->click();
    EXPECT_EQ(r.ultima().texto, u8("Informe o PERCENTUAL de entrada:"));
    EXPECT_EQ(j->TxtValorEntrada->text(), "45,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "22,50");
    r.respondeTexto("101");
    j->cmdPercentualEntrada->click();
    EXPECT_EQ(r.ultima().texto, u8("Percentual inválido!"));
    // The entry may not be the whole amount, nor above it.
    j->TxtValorEntrada->setText("90,00");
    // With three instalments an entry of 90 would leave nothing for the other two, so it is
    // refused and the field is emptied.
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Não é possível dividir")));
    EXPECT_TRUE(j->TxtValorEntrada->text().isEmpty());
    j->TxtValorEntrada->setText("");
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_TRUE(r.ultima().texto.endsWith(u8("O valor de entrada não pode ser vazio. Verifique...!")));
    // Instalments as typed.
    j->TxtParcelas->setText("abc");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    // Zero instalments are allowed only after a confirmation. Answering No puts the field back to
    // 001, answering Yes keeps 000, so the same input is typed twice with different answers.
    r.responde(caixa::No);
    j->TxtParcelas->setText("0");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_TRUE(r.ultima().texto.contains("A parcela 0 (zero)"));
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    r.responde(caixa::Yes);
    j->TxtParcelas->setText("0");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "000");
    // A discount above 95 is refused.
    j->Txtdesconto->setText("96");
    j->SaiDoCampo(j->Txtdesconto);
    EXPECT_EQ(r.ultima().texto, u8("Percentual inválido!"));
    EXPECT_EQ(j->Txtdesconto->text(), "0,00");
    // The spin button counts up and down; "Sem cobrança" with lines goes back.
    j->TxtParcelas->setText("001");
    j->SpbParcelas->stepUp();
    EXPECT_EQ(j->TxtParcelas->text(), "002");
    // The refused discount went back to 0,00, so the whole 100 is split again: 100 over 2 is 50.
    EXPECT_EQ(j->TxtVr_parcelas->text(), "50,00");
    j->SpbParcelas->stepDown();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    // With a single instalment there is nothing to split, so the entry cannot be typed.
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    j->CmbTipo_cobranca->setCurrentIndex(j->CmbTipo_cobranca->findText(u8("Sem cobrança")));
    // The click handler is called explicitly after the index is set, as the warning and the return
    // to the first charging type come from it.
    j->CmbTipo_cobranca_Click();
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção! Existem serviços com cobrança")));
    EXPECT_EQ(j->CmbTipo_cobranca->currentIndex(), 0);
}

TEST_F(OrcamentoJanela, AMaterialPricedPerMetreFollowsTheWaterBranchLength)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->TxtExtensao_Ramal_Agua->setText("12,50");
    j->SaiDoCampo(j->TxtExtensao_Ramal_Agua);
    // The length is typed before the line is added, so this first price already includes it. The
    // later steps change the length with the line in place and check that leaving the field prices
    // it again.
    j->AjustaExibe_Orcamento(u8("Inclusão"), 2, din("2"), {}, true, false, {}, 0);
    EXPECT_EQ(linhaDe(j, 2).mid(43, 10), "     62,50"); // 2,50 x 2 x 12,5
    j->TxtExtensao_Ramal_Agua->setText("10");
    j->SaiDoCampo(j->TxtExtensao_Ramal_Agua);
    EXPECT_EQ(j->TxtExtensao_Ramal_Agua->text(), "10,00");
    EXPECT_EQ(linhaDe(j, 2).mid(43, 10), "     50,00");
    // The length goes into the value only. The quantity stays 2,00, so a later change of length
    // starts again from 2,50 x 2 and does not pile up on the previous length.
    EXPECT_EQ(linhaDe(j, 2).mid(34, 9), "     2,00");
    j->TxtExtensao_Ramal_Agua->setText("abc");
    j->SaiDoCampo(j->TxtExtensao_Ramal_Agua);
    // A length that is not a number is cleared, and an empty length drops out of the product
    // instead of counting as zero: 2,50 x 2 = 5,00.
    EXPECT_EQ(j->TxtExtensao_Ramal_Agua->text(), "");
    EXPECT_EQ(linhaDe(j, 2).mid(43, 10), "      5,00");
}

TEST_F(OrcamentoJanela, WaterThenWaterIsRefusedAndWaterThenSewerAccepted)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    adicionaTipo(j, 1);
    EXPECT_EQ(r.ultima().texto, u8("Tipo de ligação já adicionado. Verifique...!"));
    // A refused type leaves the dialog open, so it is closed by hand before the next attempt.
    FrmPedidoLigacao_AdicionarLigacao::fecha();
    processa();
    // Type 3 covers water and sewer at once, so it collides with the water type already listed,
    // although its code is a different one.
    adicionaTipo(j, 3);
    EXPECT_EQ(r.ultima().texto, u8("Operação não permitida!\rJa existe um tipo de ligação 'AGUA E(OU) ESGOTO' Adicionado."));
    FrmPedidoLigacao_AdicionarLigacao::fecha();
    processa();
    adicionaTipo(j, 2);
    EXPECT_EQ(linhas(j->LstTipo_de_ligacao).size(), 2);
    EXPECT_TRUE(j->OrcTipoLigAgua);
    EXPECT_TRUE(j->OrcTipoLigEsgoto);
    EXPECT_EQ(FrmPedidoLigacao_AdicionarLigacao::aberta(), nullptr) << "closes once the type is added";
    // A type that expires shows its default date; today is refused; a
    // second dated type offers the date already listed.
    j->CmdAdicionar_Ligacao->click();
    auto *d = FrmPedidoLigacao_AdicionarLigacao::aberta();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->LstTipo_ligacao->count(); ++i)
        if (d->LstTipo_ligacao->item(i)->text().mid(62, 3) == "006")
            d->LstTipo_ligacao->setCurrentRow(i);
    EXPECT_FALSE(d->MskDataExpiracao->isVisibleTo(d));
    for (int i = 0; i < d->LstTipo_ligacao->count(); ++i)
        if (d->LstTipo_ligacao->item(i)->text().mid(62, 3) == "004")
            d->LstTipo_ligacao->setCurrentRow(i);
    EXPECT_TRUE(d->MskDataExpiracao->isVisibleTo(d));
    // The default date is today plus the type's own term, 30 days for type 4.
    EXPECT_EQ(d->MskDataExpiracao->text(), QDate::currentDate().addDays(30).toString("dd/MM/yyyy"));
    // Only the digits are set; the field's mask supplies the slashes. The date must be later than
    // today, so today itself is refused. That message comes first even though water is already
    // listed, so the date is checked before the kind.
    d->MskDataExpiracao->setText(QDate::currentDate().toString("ddMMyyyy"));
    d->CmdAdicionar->click();
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!\rA data de expiração deve ser maior que a data atual...!"));
    // Water is listed: the dated water type is refused by its kind.
    d->MskDataExpiracao->setText(QDate::currentDate().addDays(5).toString("ddMMyyyy"));
    d->CmdAdicionar->click();
    EXPECT_EQ(r.ultima().texto, u8("Operação não permitida!\rJa existe um tipo de ligação 'ÁGUA' Adicionado."));
}

TEST_F(OrcamentoJanela, ASecondDatedTypeTakesTheListedDateWhenTheClerkSaysYes)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 4);
    ASSERT_EQ(j->LstTipo_de_ligacao->count(), 1);
    const QString listada = j->LstTipo_de_ligacao->item(0)->text();
    EXPECT_EQ(listada.right(10), QDate::currentDate().addDays(30).toString("dd/MM/yyyy"));
    // The answer is queued before the type is added, since the question comes up inside the
    // dialog. Type 7 would expire in 10 days by its own term, so finding the 30-day date of type 4
    // on its line proves that the listed date was taken.
    r.responde(caixa::Yes);
    adicionaTipo(j, 7);
    EXPECT_TRUE(r.textos().join("|").contains(u8("Já existe uma data de expiração adicionada!")));
    ASSERT_EQ(j->LstTipo_de_ligacao->count(), 2);
    EXPECT_EQ(j->LstTipo_de_ligacao->item(1)->text().right(10), listada.right(10));
}

TEST_F(OrcamentoJanela, RemovingATypeTakesAwayItsPreBudgetAndItsOwnLines)
{
    caixa::Roteiro r;
    preOrcamento(1, 2, "3");
    preOrcamento(2, 2, "2");
    preOrcamento(2, 4, "1");
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    adicionaTipo(j, 2);
    // Both types bring service 2, and the quantities join in one line: 3 + 2 = 5.
    EXPECT_EQ(linhaDe(j, 2).mid(34, 9), "     5,00");
    EXPECT_EQ(linhaDe(j, 2).right(3), "000") << "work orders are not divided by nature";
    // Types are listed in the order they were added, so row 1 is the sewer type. Its pre-budget is
    // subtracted from the shared line, and service 4, which only this type brought, goes away.
    j->LstTipo_de_ligacao->setCurrentRow(1);
    j->CmdRemover_ligacao->click();
    EXPECT_EQ(linhaDe(j, 2).mid(34, 9), "     3,00") << "pre-budget 2 taken from 5 leaves 3";
    EXPECT_TRUE(linhaDe(j, 4).isEmpty());
    EXPECT_TRUE(j->OrcTipoLigAgua);
    EXPECT_FALSE(j->OrcTipoLigEsgoto);
    // The last type takes every line with it, hour lines included.
    j->AjustaExibe_Orcamento(u8("Inclusão"), 1, requests::quantidadeHoras(0, 30), {}, true, false, {}, 0);
    j->LstTipo_de_ligacao->setCurrentRow(0);
    // The hour line was added by hand and belongs to no pre-budget, so subtracting pre-budgets
    // could not remove it. Removing the last type empties the whole list instead.
    j->CmdRemover_ligacao->click();
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    j->CmdRemover_ligacao->click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum tipo de ligação selecionado. Verifique...!"));
}

TEST_F(OrcamentoJanela, ATypeDeletedSinceItWasListedLeavesTheFlagsOfTheTypesStillListed)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    adicionaTipo(j, 2);
    // The type disappears from the table while it is still listed. Its kind can no longer be
    // looked up at removal, so the flags have to follow from the types that remain: sewer only.
    req().exec("DELETE FROM Tipo_ligacao WHERE cod_tipo_ligacao = 1");
    j->LstTipo_de_ligacao->setCurrentRow(0);
    j->CmdRemover_ligacao->click();
    EXPECT_FALSE(j->OrcTipoLigAgua);
    EXPECT_TRUE(j->OrcTipoLigEsgoto);
}

TEST_F(OrcamentoJanela, FeeLinesKeepTheirOwnConnectionTypeWhenRepriced)
{
    caixa::Roteiro r;
    preOrcamento(1, 4, "1");
    preOrcamento(1, 3, "1");
    preOrcamento(2, 4, "2");
    FrmPedidoLigacao *j = abre("X");
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    EXPECT_EQ(linhaDe(j, 3).right(3), "001");
    // The fee is 10 % of the other charges, at this point the single service of 100.
    EXPECT_EQ(linhaDe(j, 3).mid(43, 10), "     10,00");
    adicionaTipo(j, 2);
    // The service line of the sewer type joins the water one's (one line a
    // service); the fee is 10 % of 300 and stays the water type's.
    EXPECT_EQ(linhaDe(j, 3).mid(43, 10), "     30,00");
    EXPECT_EQ(linhaDe(j, 3).right(3), "001");
    j->LstTipo_de_ligacao->setCurrentRow(1);
    j->CmdRemover_ligacao->click();
    // Removing a type prices the fee again, and that pass must keep the type already written on
    // the line rather than blank it.
    EXPECT_EQ(linhaDe(j, 3).right(3), "001") << "a removal passes no type";
}

TEST_F(OrcamentoJanela, AChargedLineOfASavedRequestIsNeitherRemovedNorChanged)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->AjustaExibe_Orcamento(u8("Exibição"), 4, din("1"), din("100"), true, false, {}, 0);
    // The number shown on screen is what ties it to the row inserted next: request 123 with
    // reference 202401. Both have to match for the line to be found as charged.
    j->TxtNum_Requerimento->setText(ligacao::NumeroMostrado(123, "202401"));
    insere(req(), "Orcamento",
           {{"num_requerimento", 123}, {"data_ref_requerimento", "202401"}, {"cod_servico_e_outros", 4},
            {"origem", 0}, {"num_os", 0}, {"ano_os", 0}, {"qtde", "1"}, {"valor", "100"}, {"Situacao", 2}});
    j->LstServicos_e_Materiais->setCurrentRow(0);
    j->CmdRemover_orcamento->click();
    EXPECT_EQ(r.ultima().texto,
              u8("Este serviço já foi calculado para cobrança e não poderá ser excluído ou ter seu valor alterado!"));
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 1);
    // Without a selection the refusal is a different one, so the charged-service message above
    // really comes from the selected line.
    j->LstServicos_e_Materiais->clearSelection();
    j->CmdRemover_orcamento->click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum serviço ou material selecionado. Verifique...!"));
}

TEST_F(OrcamentoJanela, TheSplitLayoutHandsBackValuesAboveAThousandWhole)
{
    caixa::Roteiro r;
    preOrcamento(1, 5, "1");
    preOrcamento(2, 4, "12");
    FrmPedidoLigacao *j = abre("X");
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    adicionaTipo(j, 2);
    // The two amounts are written with a thousands point and go through the pop-up and back as
    // text. Reading 1.500,00 with the point as a decimal mark would turn it into 1,50, which is
    // what this test guards against.
    EXPECT_EQ(linhaDe(j, 5).mid(43, 10), "  1.500,00");
    EXPECT_EQ(linhaDe(j, 4).mid(43, 10), "  1.200,00");
    j->CmdAdicionar_Orcamento->click();
    FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->divisaoVisivel());
    // In the split layout each list has its own add button, so the common one is hidden. Both
    // lists open already filled with the budget lines of their own type.
    EXPECT_FALSE(v->CmdAdicionar->isVisibleTo(v));
    EXPECT_EQ(v->tipoLigAgua(), "001");
    EXPECT_EQ(v->tipoLigEsgoto(), "002");
    ASSERT_EQ(v->List_agua->count(), 1);
    ASSERT_EQ(v->List_esgoto->count(), 1);
    // The same material twice on the sewer list: one line, 1 + 2.
    escolhe(v, 2);
    v->TxtQtde->setText("1");
    v->TxtQtde_LostFocus();
    v->Cmd_addEsg->click();
    v->TxtQtde->setText("2");
    v->TxtQtde_LostFocus();
    v->Cmd_addEsg->click();
    ASSERT_EQ(v->List_esgoto->count(), 2);
    v->CmdFinalizar->click();
    processa();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr);
    // Each list has a type of its own here, so finishing must hand the lines back without any
    // message.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(linhaDe(j, 5).mid(43, 10), "  1.500,00");
    EXPECT_EQ(linhaDe(j, 5).right(3), "001");
    EXPECT_EQ(linhaDe(j, 4).mid(43, 10), "  1.200,00");
    EXPECT_EQ(linhaDe(j, 4).mid(34, 9), "    12,00");
    EXPECT_EQ(linhaDe(j, 4).right(3), "002");
    EXPECT_EQ(linhaDe(j, 2).mid(34, 9), "     3,00");
    EXPECT_EQ(linhaDe(j, 2).mid(43, 10), "      7,50");
    EXPECT_EQ(linhaDe(j, 2).right(3), "002");
    // 1.500,00 + 1.200,00 + 7,50, where the last is 2,50 x 3 from the two additions joined in one
    // line.
    EXPECT_EQ(j->TxtValor->text(), "2.707,50");
}

TEST_F(OrcamentoJanela, AListWithoutATypeOfItsOwnTakesTheOtherListsTypeNeverNone)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre("X");
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 3);
    adicionaTipo(j, 6);
    ASSERT_EQ(j->LstTipo_de_ligacao->count(), 2);
    j->CmdAdicionar_Orcamento->click();
    FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->divisaoVisivel());
    // Neither listed type is sewer only, so the sewer side has no type to give to its lines.
    EXPECT_EQ(v->tipoLigEsgoto(), "");
    escolhe(v, 4);
    v->Cmd_addEsg->click();
    v->CmdFinalizar->click();
    processa();
    // The message is shown but does not stop the hand-over: the line from the sewer list arrives
    // with type 003, since a line without a type could not be tied to any connection.
    EXPECT_EQ(r.ultima().texto, "vIDtipoLig_E ou vIDtipoLig_A vazio!");
    EXPECT_EQ(linhaDe(j, 4).right(3), "003");
}

TEST_F(OrcamentoJanela, AnHourServiceAsksForItsTypeAmongTheUnchargedSingleKindTypes)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre("X");
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    adicionaTipo(j, 6);
    j->TxtNum_Requerimento->setText(ligacao::NumeroMostrado(77, "202401"));
    // The saved row marks type 6 of request 77 as charged. It is inserted before the pop-up opens,
    // and the screen's number is set to match it, so that type 6 is left out of the choice.
    insere(req(), "Orcamento",
           {{"num_requerimento", 77}, {"data_ref_requerimento", "202401"}, {"cod_servico_e_outros", 5},
            {"origem", 0}, {"num_os", 0}, {"ano_os", 0}, {"cod_tipo_ligacao", 6}, {"Situacao", 2}});
    j->CmdAdicionar_Orcamento->click();
    FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->divisaoVisivel());
    escolhe(v, 1);
    v->MskQtde_Hora->setText("0200");
    v->MskQtde_Hora_LostFocus();
    // Adding does not return the line at once: a second dialog asks which connection type the
    // hours belong to, and the line reaches the budget only after that choice.
    v->CmdAdicionar->click();
    EXPECT_TRUE(linhaDe(j, 1).isEmpty()) << "not handed back before the type is chosen";
    auto *d = FrmPedidoLigacao_RelacionaServicoLigacao::aberta();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtServicoLancado->text(), "HORA TECNICA");
    ASSERT_EQ(d->CmbTipoLigacao->count(), 1) << "type 6 is charged already";
    // Even with a single type on offer nothing is preselected, so confirming without a choice is
    // refused and the dialog stays open.
    d->cmdAtualizar->click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum tipo de ligação foi selecionado. Verifique..!"));
    d->CmbTipoLigacao->setCurrentIndex(0);
    d->cmdAtualizar->click();
    processa();
    // Two hours at 60 are 120, and the line carries the chosen type. Both the dialog and the
    // pop-up close after the hand-over.
    EXPECT_EQ(linhaDe(j, 1).mid(43, 10), "    120,00");
    EXPECT_EQ(linhaDe(j, 1).right(3), "001");
    EXPECT_EQ(FrmPedidoLigacao_RelacionaServicoLigacao::aberta(), nullptr);
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr);
}

TEST_F(OrcamentoJanela, BothTypeDialogsCloseWhenTheClerkGoesToAnotherWindow)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre("X");
    ASSERT_NE(j, nullptr);
    // The screen's frame in the MDI area is what gets activated below; doing so takes the focus
    // away from the dialog, which is what closes it.
    auto *moldura = qobject_cast<QMdiSubWindow *>(j->parentWidget());
    ASSERT_NE(moldura, nullptr);
    j->CmdAdicionar_Ligacao->click();
    ASSERT_NE(FrmPedidoLigacao_AdicionarLigacao::aberta(), nullptr);
    area->setActiveSubWindow(moldura);
    processa();
    EXPECT_EQ(FrmPedidoLigacao_AdicionarLigacao::aberta(), nullptr);
    adicionaTipo(j, 3);
    // The dialog is opened directly with an hour service already priced, to check that leaving it
    // drops the pending line instead of adding it.
    FrmPedidoLigacao_RelacionaServicoLigacao::Abre(j, "HORA TECNICA", 1, requests::quantidadeHoras(1, 0), din("60"));
    auto *d = FrmPedidoLigacao_RelacionaServicoLigacao::aberta();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CmbTipoLigacao->count(), 0) << "a water-and-sewer type is not offered";
    area->setActiveSubWindow(moldura);
    processa();
    EXPECT_EQ(FrmPedidoLigacao_RelacionaServicoLigacao::aberta(), nullptr);
    EXPECT_TRUE(linhaDe(j, 1).isEmpty());
}

TEST_F(OrcamentoJanela, ThePopUpIsOneInstanceThatClosesWithItsCallerAndServesOtherCallers)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    adicionaTipo(j, 1);
    j->CmdAdicionar_Orcamento->click();
    FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    escolhe(v, 4);
    j->CmdAdicionar_Orcamento->click();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), v);
    // One subwindow is the request screen and the other the pop-up; a second click must not add a
    // third.
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(v->LstServico->selectedItems().size(), 1) << "shown again, it keeps the pick";
    QTest::keyClick(v->LstServico, Qt::Key_Escape);
    processa();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr);
    j->CmdAdicionar_Orcamento->click();
    v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    // A fee priced from percentages cannot have its value typed.
    escolhe(v, 3);
    v->CmdAlterarValor->click();
    EXPECT_FALSE(v->TxtValor->isEnabled());
    escolhe(v, 4);
    v->CmdAlterarValor->click();
    EXPECT_TRUE(v->TxtValor->isEnabled());
    // The pop-up hands its lines to the screen that opened it, so it must not outlive that screen.
    j->fecharTela();
    processa();
    EXPECT_EQ(FrmAdicionar_Valores::aberta(), nullptr);
    // Another caller (the work-order closing's vTipo 4) gets the value it typed.
    QVector<requests::ItemValores> recebidos;
    // Callers are registered by number, and the pop-up opened with "4" delivers its items to this
    // one. The callback holds a reference to the local vector, so the registration is replaced by
    // an empty one at the end, before the vector goes out of scope.
    requests::ChamadorValores c;
    c.recebe = [&](const requests::ItemValores &i) { recebidos << i; };
    requests::registraChamadorValores(4, c);
    ASSERT_TRUE(executaAcaoValor("FrmAdicionar_Valores", "4"));
    v = FrmAdicionar_Valores::aberta();
    ASSERT_NE(v, nullptr);
    v->CmdAdicionar->click();
    EXPECT_EQ(r.ultima().texto, u8("É necessário indicar o material. Verifique...!"));
    escolhe(v, 5);
    v->CmdAlterarValor->click();
    v->TxtValor->setText("1234,567");
    v->TxtValor_LostFocus();
    EXPECT_EQ(v->TxtValor->text(), "1.234,5670");
    v->CmdAdicionar->click();
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0].codigo, 5);
    // The box keeps four decimals, 1.234,5670, but the value handed over is rounded to the cent:
    // 1234.57.
    EXPECT_EQ(recebidos[0].valor, din("1234.57"));
    requests::registraChamadorValores(4, {});
}

TEST_F(OrcamentoJanela, DueDayAndAuxiliaryServicesAreCheckedOnLeaving)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->MskVencimento->setText("32");
    j->SaiDoCampo(j->MskVencimento);
    EXPECT_EQ(r.ultima().texto, u8("Dia inválido (intervalo 1-31). Verifique...!"));
    j->MskVencimento->setText("5");
    j->SaiDoCampo(j->MskVencimento);
    EXPECT_EQ(j->MskVencimento->text(), "05");
    j->MskVencimento->clear();
    // A due reference means nothing without a due day. The day was just cleared, so the choice is
    // refused and the combo goes back to no selection.
    j->CmbVencimento_Ref->setCurrentIndex(1);
    j->SaiDoCampo(j->CmbVencimento_Ref);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("A referência do vencimento")));
    EXPECT_EQ(j->CmbVencimento_Ref->currentIndex(), -1);
    j->CmbVencimento_Ref->setCurrentIndex(2);
    // The Delete key is the way to empty the combo, which otherwise offers only its items.
    QTest::keyClick(j->CmbVencimento_Ref, Qt::Key_Delete);
    EXPECT_EQ(j->CmbVencimento_Ref->currentIndex(), -1);
    // 31 February fits the mask but is no real date, so it is the calendar check that refuses it.
    j->MskDt_venc->setText("31022024");
    j->SaiDoCampo(j->MskDt_venc);
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));
    j->lstservico_aux->clear();
    // The first and third rows differ in name and in the last two digits but share the leading 001
    // of their trailing number, and that is what counts as a duplicate.
    for (const char *l : {"LIMPEZA                        00101", "VISTORIA                       00202",
                          "LIMPEZA 2                      00103"})
        j->lstservico_aux->addItem(l);
    j->lstservico_aux->item(0)->setSelected(true);
    j->lstservico_aux->item(1)->setSelected(true);
    // Only selected rows are compared: the third one is already in the list, yet the check passes
    // until it is selected too.
    EXPECT_TRUE(j->Verifica_ServicoAux());
    j->lstservico_aux->item(2)->setSelected(true);
    EXPECT_FALSE(j->Verifica_ServicoAux());
    EXPECT_EQ(r.ultima().texto, u8("Atenção...! O serviço auxiliar está cadastrado em duplicidade. Verifique...!"));
}
