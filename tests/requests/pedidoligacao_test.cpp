/*
 * Checks the connection-request window in three layers: routines that need no window, routines
 * that query the databases behind contas() and req(), and the window itself. A window test first
 * stores one or more request types with tipo(), then calls abre(), which yields the window for a
 * single type and a null pointer when a chooser comes up instead. A caixa::Roteiro records the
 * message boxes and hands out queued answers, so answers must be queued before the step that asks.
 * The tests call handlers such as SaiDoCampo directly, and flush deferred deletes by hand before
 * checking that something has closed.
 */
#include "common/regras_test.h"
#include "common/faltas.h"
#include "requests/janela_pedido.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/chavestipo.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/trabalho.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/frmpedidoligacao_tipo.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/registra.h"
#include "harness/plano.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace rq;
using namespace rqtest;

namespace {

// Decodes the accented literals as UTF-8 explicitly, so an expected text matches the window's text
// character by character.
QString textoU(const char *t) { return QString::fromUtf8(t); }

} // namespace

// Routines without a window.

TEST(PedidoLigacaoLinhas, TheChooserLineCarriesEverySwitchAtItsPlaceAndCutsALongDescription)
{
    // Neighbouring one-letter switches get different values (S, P, B, N, S, C), so two adjacent
    // columns written in the wrong order would change the line and fail the test.
    ChavesTipo t;
    t.Descricao = "LIGACAO DE AGUA COM HIDROMETRO E CAIXA PADRAO"; // 46 characters
    t.Cod_Requerimento = 7;
    t.Emite_Protocolo = "S";
    t.Emite_Requerimento = "P";
    t.Emite_Conta = "B";
    t.Informa_Contas_e_Consumo = "N";
    t.Emite_Orcamento = "S";
    t.Emite_OS = "C";
    t.Emite_Vistoria = "01NNN";
    t.Tempo = tiporeq::leTempo("D005");
    t.UsoObrigDocRequerido = "SNSNSN";
    t.UsoObrigCodLig = "S";
    t.TipoCobrPadrao = 2;
    t.VerificaReqLograd = true;
    const QString l = FrmPedidoLigacao_Tipo::Linha(t);
    // The width is the sum of the columns checked below: 60 characters before the code, 3 for the
    // code, 6 switches, 5 for the inspection, 4 for the time and 9 at the end, which makes 87.
    ASSERT_EQ(l.size(), 87);
    EXPECT_EQ(l.left(30), t.Descricao.left(30));
    EXPECT_EQ(l.mid(60, 3), "007");
    EXPECT_EQ(l.mid(63, 6), "SPBNSC");
    EXPECT_EQ(l.mid(69, 5), "01NNN");
    EXPECT_EQ(l.mid(74, 4), "D005");
    // Three fields run together here: the six document flags SNSNSN, then S for the connection
    // code, 2 for the default charging type, and S because VerificaReqLograd is true.
    EXPECT_EQ(l.mid(78, 9), "SNSNSNS2S");
    // LeLinha has to undo Linha by position alone, so 007 comes back as the number 7 and the last
    // S as true. A column moved in one of the two routines must move in the other.
    const ChavesTipo v = FrmPedidoLigacao_Tipo::LeLinha(l);
    EXPECT_EQ(v.Cod_Requerimento, 7);
    EXPECT_EQ(v.Emite_OS, "C");
    EXPECT_EQ(v.TipoCobrPadrao, 2);
    EXPECT_TRUE(v.VerificaReqLograd);
    EXPECT_EQ(TextoTempoExecucao(v.Tempo), "5 dias");
}

TEST(PedidoLigacaoLinhas, TheExecutionTimeReadsInDaysOrHours)
{
    // The letter gives the unit and the three digits the amount. Zero reads as a dash in both
    // units, and one takes the singular, so D001 is "1 dia" while D005 is "5 dias".
    const std::pair<const char *, const char *> casos[] = {
        {"D000", "-"}, {"H000", "-"}, {"D001", "1 dia"}, {"D005", "5 dias"}, {"H001", "1 hora"}, {"H024", "24 horas"}};
    for (const auto &[tempo, texto] : casos)
        EXPECT_EQ(TextoTempoExecucao(tiporeq::leTempo(tempo)), texto) << tempo;
}

TEST(PedidoLigacaoLinhas, AStreetItemKeepsItsFieldWidthsAndEndsInTheCode)
{
    const QString l = ligacao::LinhaLogradouro("RUA DOS TRABALHADORES RURAIS", "RUA", "CENTRO", " SEDE ", 42);
    // Fields of 20, 8, 26 and 25 characters and a 4-digit code, with four separators of 3
    // characters, add up to 20 + 8 + 26 + 25 + 4 + 12 = 95.
    ASSERT_EQ(l.size(), 95);
    EXPECT_EQ(l.left(20), "RUA DOS TRABALHADORE");
    EXPECT_EQ(l.mid(20, 3), " - ");
    EXPECT_EQ(l.mid(23, 8), "RUA     ");
    EXPECT_EQ(l.mid(34, 26), QString("CENTRO").leftJustified(26));
    // The name was passed as " SEDE ": the outer blanks go before the padding, otherwise the field
    // would start with a blank.
    EXPECT_EQ(l.mid(63, 25), QString("SEDE").leftJustified(25));
    EXPECT_EQ(l.right(4), "0042");
    // With each field filled to its exact width, nothing may be cut and no separator may be
    // swallowed. This is the boundary between the padded case and the cut one above.
    const QString cheio =
        ligacao::LinhaLogradouro(QString(20, 'N'), QString(8, 'T'), QString(26, 'B'), QString(25, 'L'), 9999);
    EXPECT_EQ(cheio, QString(20, 'N') + " - " + QString(8, 'T') + " - " + QString(26, 'B') + " - " +
                         QString(25, 'L') + " - 9999");
}

TEST(PedidoLigacaoLinhas, ChargingAndApportionmentItemsFollowTheSwitches)
{
    // The two switches decide how many charging items are offered: N and N leave the single
    // no-charge item, S and S give four, and B in place of the first S drops one of them.
    EXPECT_EQ(ligacao::ItensTipoCobranca("N", "N"), QStringList{textoU("Sem cobrança")});
    EXPECT_EQ(ligacao::ItensTipoCobranca("S", "S").size(), 4);
    EXPECT_EQ(ligacao::ItensTipoCobranca("B", "S").size(), 3);
    EXPECT_TRUE(ligacao::ItensRateio("").isEmpty());
    EXPECT_TRUE(ligacao::ItensRateio("02").isEmpty());
    // The width of an item depends on the apportionment code: 44 characters for 05, against 53 for
    // the items of 01, 03 and 04. Anything that cuts these lines by column has to respect that.
    const QStringList cinco = ligacao::ItensRateio("05");
    ASSERT_EQ(cinco.size(), 1);
    EXPECT_EQ(cinco[0].size(), 44);
    for (const char *c : {"01", "03", "04"})
        for (const QString &i : ligacao::ItensRateio(c))
            EXPECT_EQ(i.size(), 53) << c;
    for (const QString &i : ligacao::kItensCondominio)
        EXPECT_EQ(i.size(), 29);
}

TEST(PedidoLigacaoLinhas, TheReferenceMonthIsTheMonthAfterTheLastClosing)
{
    // The month is held as year and month in six digits, so December cannot simply be increased by
    // one: 202312 must give 202401, not 202313. A blank closing gives an empty month, which the
    // window tests below treat as a closing that is not registered.
    EXPECT_EQ(ligacao::DataProc("202312"), "202401");
    EXPECT_EQ(ligacao::DataProc("202402"), "202403");
    EXPECT_EQ(ligacao::DataProc("  "), "");
}

TEST(PedidoLigacaoLinhas, TheMeterFormatFollowsTheSetting)
{
    using F = ligacao::FormatoHidrometro;
    // One meter number under one setting, with the verdict expected for its format and whether the
    // meter register should be consulted for it.
    struct Caso {
        const char *texto, *config;
        F formato;
        bool cadastro;
    };
    // With the empty setting a number has ten characters, and each refused case breaks one rule:
    // A1XB345678 has a letter among the year digits, A12B34567 has nine characters, A12B34567X
    // ends in a letter. Setting 2 takes ten or twelve characters, so eleven fails. Setting S
    // checks no format, yet the ten-character text still consults the register and the
    // eight-character one does not.
    const Caso casos[] = {
        {"a12b345678", "", F::Valido, true},     {"A1XB345678", "", F::Ano, false},
        {"H12B345678", "", F::P1, false},        {"A12B34567", "", F::L10, false},
        {"A12B34567X", "", F::Serie, false},     {"A12BC3456789", "2", F::Valido, true},
        {"A12B345678", "2", F::Valido, true},    {"A12BC345678", "2", F::L12, false},
        {"qualquer", "S", F::SemConferencia, false}, {"Z-zzzzzzzz", "S", F::SemConferencia, true},
    };
    for (const Caso &c : casos) {
        const auto r = ligacao::ConfereHidrometro(c.texto, c.config);
        EXPECT_EQ(r.formato, c.formato) << c.texto << " " << c.config;
        EXPECT_EQ(r.consultaCadastro, c.cadastro) << c.texto << " " << c.config;
        // The number comes back in capitals even when its format is refused, so a12b345678 is
        // judged and returned as A12B345678.
        EXPECT_EQ(r.numero, QString(c.texto).toUpper());
    }
    EXPECT_TRUE(ligacao::MensagemHidrometro(F::L10).startsWith(textoU("A marca/série deverá conter 10 dígitos")));
    EXPECT_TRUE(ligacao::MensagemHidrometro(F::L12).contains(textoU("4o. e 5o. dígitos caso hidr. com 12 dígitos")));
    EXPECT_EQ(ligacao::MensagemHidrometro(F::P1).split('\n').size(), 9);
}

TEST(PedidoLigacaoLinhas, AShownRequestNumberReadsBack)
{
    // The number is padded to six digits and the reference month is turned round for display: 4512
    // in 202403 shows as 004512.032024- followed by its ending. Reading must turn the month back
    // to year first.
    const QString t = ligacao::NumeroMostrado(4512, "202403");
    EXPECT_TRUE(t.startsWith("004512.032024-"));
    qint32 n = 0;
    QString ref;
    ASSERT_TRUE(ligacao::LeNumeroMostrado(t, n, ref));
    EXPECT_EQ(n, 4512);
    EXPECT_EQ(ref, "202403");
    // An empty box holds no request number, and the routine says so through its result, which a
    // caller must test before using the two output values.
    EXPECT_FALSE(ligacao::LeNumeroMostrado("", n, ref));
}

TEST(PedidoLigacaoLinhas, PhonesAndMeasures)
{
    // An empty phone is accepted because the field is optional; once something is typed the length
    // counts, so ten digits pass and nine fail.
    EXPECT_TRUE(ligacao::TelefoneValido(""));
    EXPECT_TRUE(ligacao::TelefoneValido("1133334444"));
    EXPECT_FALSE(ligacao::TelefoneValido("113333444"));
    EXPECT_TRUE(ligacao::CelularValido("11999998888"));
    EXPECT_FALSE(ligacao::CelularValido("119999988"));
    // The default locale belongs to the whole process and decides that the comma is the decimal
    // mark here, so 1234,5 becomes 1.234,50. It is set back at the end so that later tests do not
    // read numbers the Brazilian way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(ligacao::Medida("1234,5").value_or("?"), "1.234,50");
    EXPECT_FALSE(ligacao::Medida("abc").has_value());
    QLocale::setDefault(QLocale::c());
}

// Routines on the databases.

class PedidoLigacaoBanco : public BancoTeste {};

TEST_F(PedidoLigacaoBanco, OnlyActiveStreetsOfTheOperatorsMunicipalitiesAreListed)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
    insere(contas(), "localidade", {{"cod_localidade", 2}, {"Nome_Localidade", "DISTRITO"}, {"cod_municipio", 20}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 2}, {"nome_bairro", "VILA"}, {"cod_localidade", 2}});
    auto rua = [&](int cod, const char *nome, int bairro, const char *sit) {
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"nome_logradouro", nome}, {"Tipo", "RUA"}, {"cod_bairro", bairro},
                {"situacao", sit}});
    };
    // Each street but the first misses the restricted list for one reason: B lies in municipality
    // 20, C is not active, and ZERO has code 0. Without the restriction B joins the list, which is
    // why two are expected there and one for municipality 10.
    rua(1, "A", 1, "A");
    rua(2, "B", 2, "A");
    rua(3, "C", 1, "C");
    rua(0, "ZERO", 1, "A");
    EXPECT_EQ(ligacao::Logradouros(contas(), false, "").size(), 2);
    const auto so10 = ligacao::Logradouros(contas(), true, "10");
    ASSERT_EQ(so10.size(), 1);
    EXPECT_EQ(so10[0].codigo, 1);
    // The code closes the text padded to four digits, as in the line format checked above.
    EXPECT_TRUE(so10[0].texto.endsWith("0001"));
    // The operator's list is bound as numbers: text in it matches nothing.
    EXPECT_TRUE(ligacao::Logradouros(contas(), true, "0) OR (1=1").isEmpty());
}

// The street list reads the register in its own order and finds each
// street's district by its key, on a register whose statistics would lead
// the engine to read it district by district (every street then a random
// look-up in its table), with and without the operator's municipalities.
TEST_F(PedidoLigacaoBanco, TheStreetListReadsTheStreetsInTheirOwnOrderNotDistrictByDistrict)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
    {
        // One transaction around the 2020 inserts spares the engine a commit for each row.
        db::Transaction t(contas());
        for (int b = 1; b <= 20; ++b)
            contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (?, ?, 1)",
                          {b, QString("B%1").arg(b)});
        // The remainder puts consecutive codes in different districts, 100 streets in each of the
        // 20. Reading district by district would therefore jump through the street table, which is
        // the plan this test must be able to tell apart.
        for (int i = 1; i <= 2000; ++i)
            contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, Tipo, cod_bairro, situacao) "
                          "VALUES (?, ?, 'RUA', ?, 'A')",
                          {i, QString("R%1").arg(i), 1 + i % 20});
        t.commit();
    }
    // The planner chooses from stored statistics, so they are collected after the rows are in;
    // without them the plan might not be the one a filled register gets.
    contas().exec("ANALYZE");
    const bool lite = contas().backend() == db::Backend::SQLite;
    for (const bool restringe : {false, true}) {
        const db::Read l = ligacao::LeituraLogradouros(restringe, "10");
        const QString plano = rqtest::planoDe(contas(), l.sql, l.binds, rqtest::LeituraInteira::Livre);
        const std::string texto = plano.toStdString();
        // An index on the district in the plan would mean that the streets are being reached
        // through their districts.
        EXPECT_FALSE(plano.contains("idx_bairro", Qt::CaseInsensitive)) << texto;
        // The wording of a plan belongs to the engine, so the exact opening is compared on SQLite
        // alone. There it says that streets are the outer table, read by primary key.
        if (lite)
            EXPECT_TRUE(plano.startsWith("SEARCH Logradouro USING INTEGER PRIMARY KEY")) << texto;
        // All districts belong to municipality 10, so the restriction must not lose a street: 2000
        // come back either way.
        EXPECT_EQ(ligacao::Logradouros(contas(), restringe, "10").size(), 2000);
    }
}

// The window's opening lists the meter diameters in use: each once, in the
// order the plain DISTINCT gives on this server (the blank of customers
// without one included), read from the diameters' index, not from every
// customer of the register.
TEST_F(PedidoLigacaoBanco, TheDiametersInUseAreListedOnceEachFromTheirIndex)
{
    // Ten customers hold seven distinct values: 3/4, 1/2, 1, 1 1/2, 2, the empty text and null.
    // Null and empty text are separate values to DISTINCT, though they may look alike in a list.
    const char *diametros[] = {"3/4", "1/2", nullptr, "1", "3/4", "", "1 1/2", nullptr, "1/2", "2"};
    int cod = 0;
    for (const char *d : diametros)
        insere(contas(), "usuario", {{"cod_ligacao", ++cod}, {"diametro_hidr", d ? QVariant(QString(d)) : QVariant()}});
    // The expected list is asked of the server itself, because the place of nulls and the order of
    // text differ between engines and a fixed list would suit only some of them.
    const auto distintos = [&] {
        QStringList d;
        for (const db::Row &r : contas().query("SELECT DISTINCT diametro_hidr FROM usuario ORDER BY diametro_hidr"))
            d << r.text("diametro_hidr");
        return d;
    };
    // With customers without one, with the stored blank alone, with none.
    for (const auto &[apaga, quantos] : {std::pair{"", 7}, {"DELETE FROM usuario WHERE diametro_hidr IS NULL", 6},
                                        {"DELETE FROM usuario", 0}}) {
        // The deletions add up from round to round: first nothing goes and seven values remain,
        // then the null ones go and leave six, then the whole table is emptied and the list must
        // be empty too.
        if (*apaga)
            contas().exec(apaga);
        const QStringList esperados = distintos();
        EXPECT_EQ(esperados.size(), quantos);
        EXPECT_EQ(ligacao::Diametros(contas()), esperados) << apaga;
    }
    const QString plano = rqtest::planoDe(contas(), ligacao::LeituraDiametros());
    EXPECT_TRUE(plano.contains("usuario_diametro_hidr", Qt::CaseInsensitive)) << plano.toStdString();
    // The blank or line end after the name keeps longer names that begin with usuario from
    // matching. The multiline option lets the dollar sign match at the end of each plan line, not
    // just the last.
    const QRegularExpression inteira("SCAN usuario( |$)|Seq Scan on usuario", QRegularExpression::MultilineOption);
    EXPECT_FALSE(plano.contains(inteira)) << plano.toStdString();
}

TEST_F(PedidoLigacaoBanco, AMeterOfACustomerOrOfAnotherRequestIsInUse)
{
    // One meter belongs to a customer and the other to a request, where it is stored with trailing
    // blanks. The look-up must find both, so the padding cannot count in the comparison.
    insere(contas(), "usuario", {{"cod_ligacao", 1}, {"hidrometro", "A12B345678"}});
    insere(req(), "pedido_ligacao",
           {{"Num_requerimento", 5}, {"Data_ref_requerimento", "202401"}, {"hidrometro", "B12B345678     "}});
    EXPECT_TRUE(ligacao::Verifica_ult_Hidrometro("A12B345678"));
    EXPECT_TRUE(ligacao::Verifica_ult_Hidrometro("B12B345678"));
    // The comparison respects case, so a caller must pass the number in capitals, as
    // ConfereHidrometro returns it.
    EXPECT_FALSE(ligacao::Verifica_ult_Hidrometro("a12b345678"));
    EXPECT_FALSE(ligacao::Verifica_ult_Hidrometro("' OR '1'='1"));
    // An empty meter number is nobody's meter; a request without a meter must not be reported as
    // using one.
    EXPECT_FALSE(ligacao::Verifica_ult_Hidrometro(""));
}

TEST_F(PedidoLigacaoBanco, ADrawOutsideTheSaveWritesTheCounterAtOnce)
{
    req().exec("DELETE FROM UltNum_requerimento");
    caixa::Roteiro r;
    // With no counter row there is nothing to draw from: the routine reports it in a box and
    // returns 0, which a caller must not take for a number.
    EXPECT_EQ(ligacao::Busca_Ultimo_Codigo(req(), 2), 0);
    EXPECT_EQ(r.ultima().texto, textoU("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    insere(req(), "UltNum_requerimento", {{"indice", 1}, {"Num_requerimento", 41}});
    EXPECT_EQ(ligacao::Busca_Ultimo_Codigo(req(), 2), 42);
    // A second connection sees committed data only, so finding 42 there shows that the draw with
    // argument 2 did not wait for a transaction of the caller.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    EXPECT_EQ(outra->scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 42);
    {
        db::Transaction t(req());
        // With argument 1 the draw becomes part of the open transaction. It gives 43, but the
        // counter returns to 42 when the transaction ends uncommitted, so a failed save leaves no
        // gap in the numbers.
        EXPECT_EQ(ligacao::Busca_Ultimo_Codigo(req(), 1), 43);
    } // not committed: the number goes back
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 42);
}

TEST_F(PedidoLigacaoBanco, TheAnnexAndTheReservoirAreLookedUpWithBoundValues)
{
    insere(contas(), "anexo", {{"cod_tarifa", 1}, {"categ", "A"}, {"sub_categ", 7}});
    caixa::Roteiro r;
    // The subcategory is passed by reference and may be rewritten, so it needs a variable. The
    // text 007 has to match the stored number 7.
    QString sub = "007";
    EXPECT_TRUE(ligacao::ChecaAnexo("A", sub));
    // The whole text is compared as one value, so the condition written inside it does not widen
    // the search and the annex is not found.
    sub = "7 OR 1=1";
    EXPECT_FALSE(ligacao::ChecaAnexo("A", sub));
    sub = "";
    EXPECT_FALSE(ligacao::ChecaAnexo("A", sub));
    // An empty subcategory is turned into 0 in the caller's variable before it is refused. Both
    // refusals show a box, hence the two counted next.
    EXPECT_EQ(sub, "0");
    EXPECT_EQ(r.quantas(), 2);
    insere(contas(), "Reservatorio", {{"reservatorio", 12}});
    EXPECT_TRUE(ligacao::ExisteReservatorio(contas(), 12));
    EXPECT_FALSE(ligacao::ExisteReservatorio(contas(), 13));
}

// The window, opened from the menu's entries.

TEST_F(PedidoLigacaoJanela, OneActiveTypeOpensTheWindowWithItsOwnSwitches)
{
    tipo(3, "LIGACAO DE AGUA");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->windowTitle(), textoU("Pedido de ligação"));
    // A single active type leaves nothing to choose, so its code and switches must reach the
    // window without the chooser.
    EXPECT_EQ(j->vCod_Requerimento, 3);
    EXPECT_EQ(j->TxtTempoExecucao->text(), "5 dias");
    // Its own same-address check, not one left by a type chosen earlier.
    EXPECT_TRUE(j->vVerificaReqLograd);
    // This is the month after the last closing held by the test data, computed as in DataProc, and
    // request numbers are shown with it.
    EXPECT_EQ(j->vDataProc, "202401");
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), textoU("Cobrança imediata/parcelada"));
    // The due date starts ten days after today. It is worked out here from the current date, so
    // the expectation moves with the calendar.
    EXPECT_EQ(j->MskDt_venc->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    EXPECT_EQ(j->tabela->count(), 9);
    // Tabs count from zero, so this is the fifth of nine: it stays in the widget but hidden, which
    // keeps the indexes of the tabs after it unchanged.
    EXPECT_FALSE(j->tabela->isTabVisible(4));
    EXPECT_EQ(j->TxtNome_requerente->maxLength(), 100);
    EXPECT_EQ(j->txtHidrometro->maxLength(), 15);
    EXPECT_EQ(j->txtEmail->maxLength(), 50);
    // Controls that form a numbered group are found by object name with their index as suffix, so
    // renaming one breaks whatever looks it up that way.
    EXPECT_NE(j->findChild<QLabel *>("Label_7"), nullptr);
    EXPECT_NE(j->findChild<QPushButton *>("cmdAddRemoveMacros_1"), nullptr);
    EXPECT_TRUE(estado().TelaPedidoLigacaoAberta);
    EXPECT_EQ(estado().TelaAbertaPedidoLigacao, j);
    area->closeAllSubWindows();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. The flush
    // destroys the window, after which the shared flag must be down and aberta() null, or the next
    // opening would meet a window that is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(estado().TelaPedidoLigacaoAberta);
    EXPECT_EQ(FrmPedidoLigacao::aberta(), nullptr);
    EXPECT_NE(abre(), nullptr); // opens again after its frame was closed
}

TEST_F(PedidoLigacaoJanela, SeveralTypesShowTheChooserWhichOpensTheChosenOne)
{
    tipo(3, "LIGACAO DE AGUA");
    // The second type differs in the two values checked after it is chosen: a budget type, taking
    // 24 hours instead of the default 5 days.
    tipo(4, "LIGACAO DE ESGOTO", {{"emite_orcamento", "S"}, {"TempoExecucao", "H024"}});
    caixa::Roteiro r;
    EXPECT_EQ(abre(), nullptr);
    auto *s = area->findChild<FrmPedidoLigacao_Tipo *>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->LstTipo_PedidoLigacao->count(), 2);
    // Without a selected row the command must report it and leave the chooser open, because the
    // same chooser is used again just below.
    s->CmdAbrir_Click(); // nothing chosen
    EXPECT_EQ(r.ultima().texto, textoU("Nenhum tipo de pedido ligação selecionado. Verifique...!"));
    s->LstTipo_PedidoLigacao->setCurrentRow(1);
    s->CmdAbrir_Click();
    // The chooser goes away by a deferred delete, so it can still be found in the area until this
    // flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area->findChild<FrmPedidoLigacao_Tipo *>(), nullptr);
    FrmPedidoLigacao *j = FrmPedidoLigacao::aberta();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->vCod_Requerimento, 4);
    EXPECT_TRUE(j->vVerificaReqLograd);
    EXPECT_EQ(j->TxtTempoExecucao->text(), "24 horas");
    // A budget type: the button reads so and the charging type is fixed.
    EXPECT_EQ(j->CmdDiversos->text(), textoU("&Orçamento"));
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), textoU("Sem cobrança"));
    EXPECT_FALSE(j->CmbTipo_cobranca->isEnabled());
}

TEST_F(PedidoLigacaoJanela, ATypeWithoutSlipsOffersNoChargeAloneAndWithoutOrdersPreselectsNo)
{
    // These switches are off together: without slips and without bills to inform, the charging
    // list shrinks to its no-charge item, and without service orders the confirmation starts at
    // no.
    tipo(3, "LIGACAO", {{"emite_Conta", "N"}, {"Informa_Contas_e_Consumo", "N"}, {"emite_os", "N"}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->CmbTipo_cobranca->count(), 1);
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), textoU("Sem cobrança"));
    EXPECT_EQ(j->CmbOSConfirmada->count(), 2); // no type issues inspections
    EXPECT_EQ(j->CmbOSConfirmada->currentText(), textoU("NÃO"));
    // Visibility is asked relative to the window, so the answer does not depend on the window
    // itself being on the screen. With no order to confirm, its scheduling date is hidden.
    EXPECT_FALSE(j->MskDataAgendamentoOS->isVisibleTo(j));
}

TEST_F(PedidoLigacaoJanela, TheAdditionalDataButtonsOpenTheirDialogsOnThisWindowsLists)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    QStringList aberturas;
    // Recorders take the place of the three dialogs. Each notes the values received and whether
    // the caller was this window, since the dialogs work on the lists of the window that opened
    // them.
    for (const char *nome : {"FrmcadusDadosAdicionais06", "FrmcadusDadosAdicionais03", "Frmcadusuario_AdicMat"})
        registraAcaoValores(nome, [&aberturas, j, nome](const QStringList &v, QWidget *chamador) {
            aberturas << QString(nome) + ":" + v.join(",") + (chamador == j ? "" : " (another caller)");
        });
    for (QPushButton *b : {j->CmdAdicionaInscricaoCad, j->CmdConvenioAdd, j->CmdAdicionarMatRamalAgua,
                           j->CmdAdicionarMatRedeAgua, j->CmdAdicionarMatRamalEsgo, j->CmdAdicionarMatRedeEsgo,
                           j->CmdAdicionarRefRedeAgua, j->CmdAdicionarRefRedeEsgoto})
        emit b->clicked();
    // The six material buttons share one dialog, and the first value tells it which list to fill,
    // from 0 for the water branch to 5 for the sewer network references. Swapping two of these
    // numbers would put materials in the wrong list.
    EXPECT_EQ(aberturas, (QStringList{"FrmcadusDadosAdicionais06:0", "FrmcadusDadosAdicionais03:1",
                                      "Frmcadusuario_AdicMat:0,1", "Frmcadusuario_AdicMat:1,1",
                                      "Frmcadusuario_AdicMat:2,1", "Frmcadusuario_AdicMat:3,1",
                                      "Frmcadusuario_AdicMat:4,1", "Frmcadusuario_AdicMat:5,1"}));
}

TEST_F(PedidoLigacaoJanela, WithoutATimeOutThereIsNoConsultationAndAMissingClosingIsReportedOnce)
{
    tipo(3, "LIGACAO");
    // The closing date is made of blanks rather than null, and must still count as missing.
    contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = '  '");
    estado().TimeOut_Telas = 0;
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // Comparing the whole list of boxes, not just the last one, is what proves that the warning
    // came up a single time.
    EXPECT_EQ(r.textos(), QStringList{rq::ComOndeFechamento(textoU("Data do último fechamento não cadastrado. Verifique...!"))});
    EXPECT_TRUE(j->vDataProc.isEmpty());
    EXPECT_FALSE(j->CmdConsulta->isVisibleTo(j));
}

TEST_F(PedidoLigacaoJanela, TheFiveStreetListsShareOneModelAndTheRegisterAddsANewStreetOnce)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1}, {"situacao", "A"}});
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    for (QComboBox *c : {j->CmbEnd_requerente, j->Cmbend_servico, j->Cmbend_servico_lado_direito,
                         j->Cmbend_servico_lado_esquerdo, j->CmbEnd_Corr}) {
        // A shared model means one reading of the streets serves all five lists, while each list
        // keeps its own selection.
        EXPECT_EQ(c->model(), j->modeloLogradouros());
        EXPECT_EQ(c->currentIndex(), -1);
    }
    ASSERT_EQ(j->modeloLogradouros()->rowCount(), 1);
    // The item carries the street's code as data, so the code need not be cut out of the displayed
    // line.
    EXPECT_EQ(j->Cmbend_servico->itemData(0).toLongLong(), 8);
    // Choosing a street for the service must leave the requester's address alone, although both
    // show the same rows.
    j->Cmbend_servico->setCurrentIndex(0);
    EXPECT_EQ(j->CmbEnd_requerente->currentIndex(), -1);
}

// A street saved after the opening is in the lists: they are read on first
// use, not by the opening.
TEST_F(PedidoLigacaoJanela, TheStreetListsAreReadOnTheirFirstUse)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // The street is stored after the window has opened, so a list filled during the opening would
    // lack it.
    insere(contas(), "logradouro",
           {{"cod_logradouro", 9}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1}, {"situacao", "A"}});
    // The focus event is sent straight to one list, so the test needs no real focus. Since the
    // model is shared, this first use must fill the other lists too.
    QFocusEvent foco(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(j->CmbEnd_Corr, &foco);
    for (QComboBox *c : {j->CmbEnd_requerente, j->Cmbend_servico, j->CmbEnd_Corr}) {
        ASSERT_EQ(c->count(), 1);
        EXPECT_EQ(c->itemData(0).toLongLong(), 9);
        // A combo box may select its first row by itself when an empty model receives rows, which
        // would put a street on the request that nobody chose.
        EXPECT_EQ(c->currentIndex(), -1);
    }
}

TEST_F(PedidoLigacaoJanela, ClearingKeepsWhatTheKeepChoiceSaysAndRollsAnOpenSaveBack)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // Clearing empties what the next check needs, so the same data are typed again before each
    // keep choice is tried.
    auto preenche = [j] {
        j->TxtNome_requerente->setText("JOSE");
        j->TxtNome_Usuario->setText("MARIA");
        j->TxtNum_Requerimento->setText("000001.012024-5");
        estado().vArrayInscricao[0][0] = "123";
        j->CmbInscricaoCad->addItem("123");
    };
    preenche();
    // The second argument is the keep choice: 1 leaves both the request and the customer data, 2
    // leaves the request data alone.
    j->Limpar_Variaveis(1, 1); // keep request and customer data
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE");
    EXPECT_EQ(j->TxtNome_Usuario->text(), "MARIA");
    EXPECT_EQ(j->TxtNum_Requerimento->text(), "000001.012024-5");
    // The property registrations are emptied even when everything else is kept. Half of them live
    // in the shared state, not in the window, and would otherwise show up in the next request.
    EXPECT_EQ(j->CmbInscricaoCad->count(), 0);
    EXPECT_TRUE(estado().vArrayInscricao[0][0].isEmpty());
    preenche();
    j->Limpar_Variaveis(1, 2); // keep the request data only
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE");
    EXPECT_TRUE(j->TxtNome_Usuario->text().isEmpty());
    // A save that failed half way: the clearing rolls its transaction back.
    req().exec("DELETE FROM UltNum_requerimento");
    // The counter table was emptied before this transaction began, so a count of 0 afterwards can
    // come only from the row with 99 being rolled back. The pointer must be empty as well, or a
    // later save would find an old transaction still open.
    j->vTransacao = std::make_unique<db::Transaction>(req());
    req().exec("INSERT INTO UltNum_requerimento (indice, Num_requerimento) VALUES (1, 99)");
    j->CmdLimparTela_Click();
    EXPECT_FALSE(j->vTransacao);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM UltNum_requerimento").toInt(), 0);
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_TRUE(j->TxtNum_Requerimento->text().isEmpty());
    // A cleared window does not go blank: the request date returns to today, the instalments to
    // 001 and the first tab to the front, while the birth date shows its empty mask.
    EXPECT_EQ(j->MskData_Requerimento->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(j->mskDataNascimento->displayText(), "__/__/____");
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_EQ(j->tabela->currentIndex(), 0);
}

TEST_F(PedidoLigacaoJanela, CallCentreClearingDrawsTheNumberAtOnce)
{
    tipo(3, "LIGACAO");
    req().exec("DELETE FROM UltNum_requerimento");
    insere(req(), "UltNum_requerimento", {{"indice", 1}, {"Num_requerimento", 9}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // For the call centre the number is drawn by the clearing itself, not by the save. The counter
    // therefore moves from 9 to 10 in the database before anything else of the request is stored.
    j->vCallCenter = "S";
    j->Limpar_Variaveis(1, 0);
    EXPECT_EQ(j->TxtNum_Requerimento->text(), ligacao::NumeroMostrado(10, "202401"));
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 10);
}

TEST_F(PedidoLigacaoJanela, AFieldsRuleOrTheCallCentreNumberFailingOnTheDatabaseIsTheTranslatorsAndDrawsNothing)
{
    tipo(3, "LIGACAO");
    req().exec("DELETE FROM UltNum_requerimento");
    insere(req(), "UltNum_requerimento", {{"indice", 1}, {"Num_requerimento", 9}});
    // One step that fails on a locked table. soEscrita blocks writing alone, so that the counter
    // can still be read and the failure comes from the attempt to raise it.
    struct Caso {
        const char *nome, *banco, *tabela;
        bool soEscrita;
        std::function<void(FrmPedidoLigacao *)> passo;
    };
    const Caso casos[] = {
        {"the reservoir's rule", "CONTAS", "Reservatorio", false,
         [](FrmPedidoLigacao *j) {
             // The reservoir is looked up only with this switch on; without it the rule would not
             // reach the locked table.
             j->vUsaReservatorio = true;
             j->Mskreservatorio->setText("7");
             j->SaiDoCampo(j->Mskreservatorio);
         }},
        {"the call-centre number", "REQUERIM", "UltNum_requerimento", true,
         [](FrmPedidoLigacao *j) {
             j->vCallCenter = "S";
             j->Limpar_Variaveis(1, 0);
             // When the draw fails the box must stay empty, since a number shown here would be one
             // the counter never gave out.
             EXPECT_TRUE(j->TxtNum_Requerimento->text().isEmpty());
         }},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        FrmPedidoLigacao *j = abre();
        ASSERT_NE(j, nullptr);
        {
            // The lock lasts for this inner block. It starts after the window has opened, so the
            // opening's own reads succeed, and it ends before the counter is checked below.
            TabelaTravada travada(params, c.banco, c.tabela, c.soEscrita);
            // Boxes from the opening are dropped first, so the single box counted below belongs to
            // the failing step. Cancel is queued as the answer to it.
            r.limpa();
            r.responde(caixa::Cancel);
            c.passo(j);
        }
        ASSERT_EQ(r.quantas(), 1) << c.nome << ": " << r.textos().join("|").toStdString();
        EXPECT_TRUE(caixaDoTradutor(r.ultima())) << c.nome;
        EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 9) << c.nome;
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PedidoLigacaoJanela, AClearingWhoseLookUpFailsOnTheDatabaseIsTheTranslatorsAndStillClears)
{
    tipo(3, "LIGACAO", {{"emite_vistoria", "01"}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // The inspection option exists because the type was stored with an inspection. It is checked
    // before the failure so that its presence afterwards means something.
    ASSERT_GE(j->CmbOSConfirmada->findText("SIM - VISTORIA"), 0);
    j->TxtNome_requerente->setText("JOSE");
    {
        TabelaTravada travada(params, "REQUERIM", "TIPO_REQUERIMENTO");
        r.limpa();
        r.responde(caixa::Cancel);
        j->CmdLimparTela_Click();
    }
    ASSERT_GE(r.quantas(), 1) << r.textos().join("|").toStdString();
    for (const caixa::Registro &c : r.caixas())
        EXPECT_TRUE(caixaDoTradutor(c)) << r.textos().join("|").toStdString();
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // The clearing consults the type table again for this list. When that fails the option already
    // there has to survive, or the clerk could no longer choose an inspection for this type.
    EXPECT_GE(j->CmbOSConfirmada->findText("SIM - VISTORIA"), 0);
}

TEST_F(PedidoLigacaoJanela, TheSaveCommandRefusesChargedLinesWithoutChargeAndAsksForTheMissingMobile)
{
    tipo(3, "LIGACAO", {{"TipoCobrPadrao", 0}});
    // The question about the mobile needs both this setting and a message registered for the
    // moment a connection is requested; with both present, an empty mobile field matters.
    configura(kTelaSMSEmail, 1, "S");
    insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
           {{"Cod_requerimento", 3}, {"Tipo", CanalSMS}, {"Aplicacao", EventoRequerimentoSolicitado}, {"Mensagem", "X"}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    int salvos = 0;
    // The save is replaced by a counter, so the test sees whether the command got past its checks
    // without storing a request.
    j->Botao_Inserir = [&](FrmPedidoLigacao &) { ++salvos; };
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), textoU("Sem cobrança"));
    j->LstServicos_e_Materiais->addItem("LINHA");
    j->CmdDiversos_Click();
    EXPECT_TRUE(r.ultima().texto.contains("'SEM COBRANÇA'"));
    // A refused command takes the clerk to the tab that holds the charged lines.
    EXPECT_EQ(j->tabela->currentIndex(), 6);
    // The line is removed because its refusal comes first and would hide the question about the
    // mobile. Tab 3 is chosen so that the later move to tab 0 can be seen.
    j->LstServicos_e_Materiais->clear();
    j->tabela->setCurrentIndex(3);
    r.limpa();
    r.responde(caixa::No);
    j->CmdDiversos_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(textoU("enviar SMS ao solicitar um pedido de ligação e o campo celular")));
    // Answering no means the clerk wants to fill in the mobile: the window goes to its tab and
    // nothing is saved. Answering yes records the decision in vDecisaoSMS and lets the save run
    // once.
    EXPECT_EQ(j->tabela->currentIndex(), 0);
    EXPECT_EQ(salvos, 0);
    r.responde(caixa::Yes);
    j->CmdDiversos_Click();
    EXPECT_EQ(j->vDecisaoSMS, 1);
    EXPECT_EQ(salvos, 1);
}

TEST_F(PedidoLigacaoJanela, TheTimeOutEndsTheEditAndConsultationStopsTheClock)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->vRelogioAtivo = true;
    j->Liga_Desliga_Relogio(true, false);
    EXPECT_TRUE(j->TimeOut->isActive());
    // The handler is called directly instead of waiting for the interval to pass.
    j->TimeOut_Timer();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(j->TimeOut->isActive());
    EXPECT_FALSE(j->vRelogioAtivo);
    // Once the time is up the saving commands stay disabled until the window is cleared, so data
    // left open too long cannot be stored as they stand.
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    j->CmdLimparTela_Click();
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
}

TEST_F(PedidoLigacaoJanela, CancellingNeedsANumberAndAnAdministratorWhenTheSettingSaysSo)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->cmdCancelar_Click();
    EXPECT_EQ(r.ultima().texto, textoU("Requerimento não informado...!"));
    QStringList pedidos;
    // The authorisation window is replaced by a list of the names it was asked for. With the
    // setting on, the cancel command must only ask and leave the number in place, because the
    // release still needs it.
    defineJanelaAutorizacao([&](const QString &f) { pedidos << f; });
    configura("CONTROLE", 11, "S", true);
    j->TxtNum_Requerimento->setText(ligacao::NumeroMostrado(77, "202401"));
    j->cmdCancelar_Click();
    EXPECT_EQ(pedidos, QStringList{"FrmPedidoLigacao"});
    EXPECT_FALSE(j->TxtNum_Requerimento->text().isEmpty());
    // The administrator's release calls the cancellation back; the window is
    // cleared whatever it decided.
    r.responde(caixa::No);
    EXPECT_TRUE(liberaOperacao("FrmPedidoLigacao", "ADM"));
    EXPECT_TRUE(j->TxtNum_Requerimento->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    // The replacement refers to a list local to this test but is registered outside it, so it has
    // to be removed before the list goes out of scope.
    defineJanelaAutorizacao({});
}

TEST_F(PedidoLigacaoJanela, PhoneRulesRefuseAShortNumberAndRewriteACellByItsLength)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->MskTelefone_prop->setText("113333444");
    // Another tab is brought forward first, so the checks below show that the refusal leads back
    // to the owner's phone, on tab 0 and inner tab 1.
    j->tabela->setCurrentIndex(2);
    j->SaiDoCampo(j->MskTelefone_prop);
    EXPECT_EQ(r.ultima().texto, textoU("Número de telefone residencial do proprietário inválido. Verifique...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_EQ(j->tabela->currentIndex(), 0);
    EXPECT_EQ(j->TabUsuarioProp->currentIndex(), 1);
    r.limpa();
    j->MskTelefone->setText("1133334444");
    j->SaiDoCampo(j->MskTelefone);
    EXPECT_EQ(r.quantas(), 0);
    struct Caso {
        const char *digitos, *mostra;
    };
    // A mobile may have ten or eleven digits, and the hyphen stands before the last four in both:
    // 1199998888 shows as (11)9999-8888 and 11999998888 as (11)99999-8888.
    for (const Caso &c : {Caso{"1199998888", "(11)9999-8888"}, Caso{"11999998888", "(11)99999-8888"}}) {
        // The mask is given along with the digits because the rule rewrites it by length; the wide
        // mask has room for either number while it is being typed.
        FrmPedidoLigacao::PoeDigitado(j->MskTelefoneCelular, "(##)#########", c.digitos);
        j->SaiDoCampo(j->MskTelefoneCelular);
        EXPECT_EQ(j->MskTelefoneCelular->displayText(), c.mostra);
        // Digitado returns the digits without the mask's signs, so what is read does not change
        // with the layout shown.
        EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskTelefoneCelular), c.digitos);
    }
    EXPECT_EQ(r.quantas(), 0);
    FrmPedidoLigacao::PoeDigitado(j->mskCelRequerente, "(##)#########", "119999988");
    j->SaiDoCampo(j->mskCelRequerente);
    EXPECT_EQ(r.ultima().texto, textoU("Número de telefone celular do usuário inválido. Verifique...!"));
}

TEST_F(PedidoLigacaoJanela, YesNoFlagsReservoirAndMeasuresAreNormalisedOnLeaving)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->txtsujeita_multa->setText("s");
    j->SaiDoCampo(j->txtsujeita_multa);
    EXPECT_EQ(j->txtsujeita_multa->text(), "S");
    j->txtsujeita_multa->setText("X");
    // The answer decides what remains of a wrong letter: Cancel puts S back, while Retry, used
    // below for the ICMS flag, leaves the box empty for another try.
    r.responde(caixa::Cancel);
    j->SaiDoCampo(j->txtsujeita_multa);
    EXPECT_EQ(r.ultima().texto, "Deve-se digitar S ou N para este campo!");
    EXPECT_EQ(j->txtsujeita_multa->text(), "S");
    j->TxtSujeita_ICMS->setText("X");
    r.responde(caixa::Retry);
    j->SaiDoCampo(j->TxtSujeita_ICMS);
    EXPECT_TRUE(j->TxtSujeita_ICMS->text().isEmpty());

    // Fewer than two reservoirs: any number up to 32000, zero-padded.
    const std::pair<const char *, const char *> reservatorios[] = {{"32000", "32000"}, {"7", "00007"}, {"32001", ""}};
    for (const auto &[digitado, fica] : reservatorios) {
        j->Mskreservatorio->setText(digitado);
        j->SaiDoCampo(j->Mskreservatorio);
        EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskreservatorio), fica) << digitado;
    }
    EXPECT_EQ(r.ultima().texto, textoU("O valor máximo permitido é 32000."));

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    r.limpa();
    j->TxtExtensao_terreno->setText("1234,5");
    j->SaiDoCampo(j->TxtExtensao_terreno);
    EXPECT_EQ(j->TxtExtensao_terreno->text(), "1.234,50");
    // The two measures treat a text that is no number differently: the plot's length is emptied
    // without a word, while the frontage below keeps what was typed and shows a box.
    j->TxtExtensao_terreno->setText("abc");
    j->SaiDoCampo(j->TxtExtensao_terreno);
    EXPECT_TRUE(j->TxtExtensao_terreno->text().isEmpty());
    EXPECT_EQ(r.quantas(), 0);
    j->TxtTestada->setText("abc");
    j->SaiDoCampo(j->TxtTestada);
    EXPECT_EQ(j->TxtTestada->text(), "abc");
    EXPECT_EQ(r.ultima().texto, textoU("Valor inválido...!"));
    QLocale::setDefault(QLocale::c());

    j->Msksetor->setText("7");
    j->SaiDoCampo(j->Msksetor);
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Msksetor), "07");
    j->TxtNome_requerente->setText("  jose da silva ");
    j->SaiDoCampo(j->TxtNome_requerente);
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE DA SILVA");
    // The apportionment list follows the condominium choice through its change signal: index 1
    // enables it and index 2 disables it again.
    j->cmbCondominio->setCurrentIndex(1);
    EXPECT_TRUE(j->cmbTipoRateio->isEnabled());
    j->cmbCondominio->setCurrentIndex(2);
    EXPECT_FALSE(j->cmbTipoRateio->isEnabled());
}

TEST_F(PedidoLigacaoJanela, TheRequestersEmailIsConfirmedAndDatesAreChecked)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->txtEmailRequerente->setText("cliente@exemplo.com.br");
    // The first repetition differs from the address and the second matches, so one call of the
    // rule asks, complains and asks again. That order gives the three boxes expected below.
    r.respondeTexto("outro@exemplo.com.br").respondeTexto("cliente@exemplo.com.br");
    j->SaiDoCampo(j->txtEmailRequerente);
    QStringList tipos;
    for (const auto &c : r.caixas())
        tipos << c.tipo;
    EXPECT_EQ(tipos, (QStringList{"InputBox", "MsgBox", "InputBox"}));
    EXPECT_EQ(r.caixas()[1].texto, textoU("Atenção!\nConfirmação de email não confere. Verifique!"));
    EXPECT_EQ(j->txtEmailRequerente->text(), "cliente@exemplo.com.br");

    r.limpa();
    // The mask supplies the separators, so digits alone are typed. 31 February fits the mask and
    // has to be refused as a date.
    j->MskData_Requerimento->setText("31022024");
    j->SaiDoCampo(j->MskData_Requerimento);
    EXPECT_EQ(r.ultima().texto, textoU("Data inválida...!"));
    j->MskData_Requerimento->clear();
    j->SaiDoCampo(j->MskData_Requerimento);
    EXPECT_EQ(r.ultima().texto, textoU("A data do pedido não pode estar vazia...!"));
    // A decision date makes sense only with a decision, so the rule refuses it and empties the
    // box. Choosing a decision afterwards fills in today's date by itself.
    j->Mskdeferimento_data->setText("01012024");
    j->SaiDoCampo(j->Mskdeferimento_data);
    EXPECT_EQ(r.ultima().texto, textoU("Não pode haver data antes de deferir ou não. Verifique...!"));
    EXPECT_TRUE(FrmPedidoLigacao::Digitado(j->Mskdeferimento_data).isEmpty());
    j->CmbDeferimento->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbDeferimento);
    EXPECT_EQ(j->Mskdeferimento_data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
}

TEST_F(PedidoLigacaoJanela, TheMeterCheckShowsItsLayoutAndReportsAMeterInUse)
{
    tipo(3, "LIGACAO");
    // The customer's meter is stored with nine characters, so the same number both breaks the
    // ten-character format and is found in use.
    insere(contas(), "usuario", {{"cod_ligacao", 1}, {"hidrometro", "A12B34567"}});
    insereHidrometro(contas(), "A12B345678", {{"Diametro", "3/4"}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->vExisteHidrometro);
    j->tabela->setCurrentIndex(0);
    j->txtHidrometro->setText("a12b34567"); // nine characters, and a customer's meter
    j->SaiDoCampo(j->txtHidrometro);
    // A wrong format does not end the check: the number is still looked up, so both boxes appear,
    // the format first.
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.caixas()[0].texto.startsWith(textoU("A marca/série deverá conter 10 dígitos")));
    EXPECT_EQ(r.caixas()[0].titulo, "Controle de Cadastro");
    EXPECT_EQ(r.caixas()[1].texto, textoU("Num. Hidrômetro: A12B34567,  ja está sendo ultilizado. Verifique.! "));
    EXPECT_EQ(j->tabela->currentIndex(), 5);
    r.limpa();
    j->txtHidrometro->setText("a12b345678");
    j->SaiDoCampo(j->txtHidrometro);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(j->txtHidrometro->text(), "A12B345678");
    // The diameter comes from the meter's own record and is then locked, so the request cannot
    // contradict the register.
    EXPECT_EQ(j->txtdiametro_hidr->currentText(), "3/4");
    EXPECT_FALSE(j->txtdiametro_hidr->isEnabled());
    j->txtHidrometro->setText("H12B345678");
    j->SaiDoCampo(j->txtHidrometro);
    EXPECT_TRUE(r.ultima().texto.startsWith(textoU("O 1o. dígito está incorreto")));
}

TEST_F(PedidoLigacaoJanela, ARuleThatGivesTheFocusBackRunsAfterTheFocusChangeAndDoesNotLoop)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    area->activateWindow();
    QApplication::setActiveWindow(area.get());
    j->MskTelefone->setFocus();
    QCoreApplication::processEvents();
    // Some platforms give a test window no keyboard focus. The rule under test depends on real
    // focus changes, so the test is skipped there instead of failing.
    if (!j->MskTelefone->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    j->MskTelefone->setText("113");
    // The clerk goes to a box that is itself wrong.
    j->MskTelefoneComercial->setText("114");
    j->MskTelefoneComercial->setFocus();
    // The rule runs from the event queue once the focus has moved, and giving the focus back
    // queues more events. Several passes leave room for a second box, which is how two wrong
    // fields refusing each other in turn would show.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.ultima().texto, textoU("Número de telefone residencial do usuário inválido. Verifique...!"));
    EXPECT_TRUE(j->MskTelefone->hasFocus());
}

TEST_F(PedidoLigacaoJanela, AMouseMoveOverAnyControlRestartsTheEditClock)
{
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // The window has to be on the screen before simulated mouse moves can reach its controls.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j->window()));
    j->vRelogioAtivo = true;
    // The timer is stopped while the clock stays switched on, so a running timer at the end can
    // only come from the mouse.
    j->TimeOut->stop();
    // Two different points make sure that at least one is a real change of position, wherever the
    // pointer was before.
    QTest::mouseMove(j->CmdLimparTela, QPoint(5, 5));
    QTest::mouseMove(j->CmdLimparTela, QPoint(12, 6));
    EXPECT_TRUE(j->TimeOut->isActive());
}

TEST_F(PedidoLigacaoJanela, ABankWithoutAPositiveAccountMaskIsRefusedForAutomaticDebit)
{
    // Mask 0 and a negative mask are both "not configured"; 8 is.
    const std::pair<int, int> bancos[] = {{1, 0}, {2, -1}, {3, 8}};
    for (const auto &[banco, mascara] : bancos) {
        insere(contas(), "banco", {{"cod_banco", banco}, {"cod_agencia", 0}, {"Mascara_ContaCorrente", mascara}});
        // Each bank also gets an agency row with mask 0. Bank 3 must still be accepted, so the
        // mask that counts is the one in the row of agency 0, and the list must show three banks,
        // not six rows.
        insere(contas(), "banco", {{"cod_banco", banco}, {"cod_agencia", 10}, {"Mascara_ContaCorrente", 0}});
    }
    tipo(3, "LIGACAO");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->cmbbanco_agencia->count(), 3);
    for (int i = 0; i < 3; ++i) {
        r.limpa();
        j->txtContaCorrente->setText("123");
        j->cmbbanco_agencia->setCurrentIndex(i);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test
        // emits it to run the rule.
        emit j->cmbbanco_agencia->activated(i);
        const bool recusado = i < 2;
        EXPECT_EQ(r.quantas(), recusado ? 1 : 0) << i;
        // A refused bank is deselected and the account typed for it is emptied, so that an account
        // number is not left without a bank. An accepted bank leaves both untouched.
        EXPECT_EQ(j->cmbbanco_agencia->currentIndex(), recusado ? -1 : i) << i;
        EXPECT_EQ(j->txtContaCorrente->text().isEmpty(), recusado) << i;
    }
}

TEST_F(PedidoLigacaoJanela, TheStagingFolderIsTheWindowsOwnAndClosingRemovesOnlyIt)
{
    QTemporaryDir arquivos;
    // The folder for files is pointed at a temporary directory before the window opens, so the
    // staging folders made here stay out of any real one.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, arquivos.path());
    tipo(40, "LIGACAO DE AGUA");
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    const QString minha = j->vPastaTemporaria;
    EXPECT_TRUE(minha.startsWith("temp_"));
    EXPECT_TRUE(minha.endsWith("_" + NumeroEstacao() + "_" + QString::number(QCoreApplication::applicationPid())))
        << minha.toStdString();
    // Another workstation's window opened in the same second.
    QDir raiz(arquivos.path());
    // The first two parts of the name, temp and the time stamp, are kept, and just the station and
    // process differ. Removing folders by that common beginning would delete this one as well.
    const QString outra = minha.section('_', 0, 1) + "_999_1";
    for (const QString &p : {minha, outra}) {
        ASSERT_TRUE(raiz.mkpath(p + "/IMG"));
        QFile f(raiz.filePath(p + "/IMG/PLG_a.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing must take away the window's folder together with the image inside it, and leave the
    // neighbour's image where it was.
    EXPECT_FALSE(raiz.exists(minha));
    EXPECT_TRUE(raiz.exists(outra + "/IMG/PLG_a.jpg"));
}
