/*
 * Fixes the text format of registration change rows and the way they are stored. One function per
 * item lays out what the window shows as compact text, and a matching Le function turns that text
 * back into the shown values, so a change to one side must be made on the other. The database
 * tests write rows into Requerimento_AltCad inside the caller's transaction, one at a time or as a
 * set, and compare what is left after a rollback or a commit. The remaining tests cover permission
 * lists, instalment due dates and the charge types offered, which need no database.
 */
#include "common/caixa.h"
#include "common/entradas_adicionais.h"
#include "common/regras_test.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/orcamento_altcad.h"
#include "harness/textos.h"

#include <QLocale>

using namespace rq;
using namespace rqtest;

namespace {

// Both texts are computed while the table of cases is being built, so whatever the layout depends
// on, such as the default locale, has to be set before the table.
struct CasoAltCad {
    const char *nome;
    QString obtido, esperado;
};

// Builds an inscription row of 11 columns. Columns 4 to 10 hold their index plus one, "5" to "11",
// so a laid out text shows which columns were used: "5678910" means columns 4 to 9, with column 10
// left out.
QStringList linhaInscricao(const QString &seq, const QString &insc, const QString &cat, const QString &area)
{
    QStringList l(11);
    l[0] = seq;
    l[1] = insc;
    l[2] = cat;
    l[3] = area;
    for (int c = 4; c <= 10; ++c)
        l[c] = QString::number(c + 1);
    return l;
}

// Agreement entries as the window and its dialog build them.
QStringList tresConvenios()
{
    // The codes 1, 17 and 123 have one, two and three digits, so the padding to three digits shows
    // in each entry.
    return {EntradaConvenio(QDate(2024, 12, 31), ItemConvenio("CONVENIO A", 1)),
            EntradaConvenio(QDate(2025, 1, 1), ItemConvenio("B", 17)),
            EntradaConvenio(QDate(2026, 6, 15), ItemConvenio("C", 123))};
}

} // namespace

// The exact texts the change rows carry, value by value.
TEST(AltCadLayout, EachItemIsLaidOutExactly)
{
    // The default locale belongs to the whole process, so the last line of this test sets it back
    // to C. The checks in between are EXPECT and not ASSERT, which would return early and leave
    // the Brazilian locale to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Only the code after the last hyphen reaches the row. The first address becomes "0042", the
    // number "00123" and the complement trimmed and cut to ten characters, "APTO 101 B". A
    // five-digit code such as 12345 is written whole.
    const QString rua = u8("RUA DAS FLORES       - RUA      - CENTRO                     - SEDE                      - 0042");
    const QString ruaLonga = u8("RUA NOVA             - RUA      - CENTRO                     - SEDE                      - 12345");
    // Each term is the bill's yyyymm followed by the date as ddmmyyyy: 202401 with 05/02/2024
    // gives "20240105022024". A blank date becomes eight zeros, and the row whose first column is
    // empty is skipped.
    const QVector<QStringList> prazos = {{"77", "202401", "", "", "05/02/2024"},
                                         {"77", "202312", "", "", " "},
                                         {"77", "202311", "", "", "01/01/1900"},
                                         {"", "202310", "", "", "09/09/2024"}};
    // Rows with a blank sequence or with 999999 are left out. The inscription is trimmed and
    // padded to 20 characters, so "01.02.003" takes 11 spaces; a blank category becomes one space
    // and a blank area "0,00".
    const QVector<QStringList> inscricoes = {linhaInscricao("1", " 01.02.003 ", "R", "12,50"),
                                             linhaInscricao("", "IGNORADA", "C", "1"),
                                             linhaInscricao("999999", "TAMBEM", "C", "1"),
                                             linhaInscricao("2", "X", "", "")};
    // Most items have fixed widths, which the reader relies on. A meter number is padded to 15
    // characters before its second part: "A123" takes 11 spaces, then "20". An auxiliary service
    // gives only its last five characters. In the re-registration text a row without a field name
    // is skipped and an empty value becomes one space. Additional data skips entries whose flag is
    // false, and a SIM/NÃO entry becomes "SIM" only for kMarcado, so "q" gives "NÃO".
    const CasoAltCad casos[] = {
        {"address", altcad::Endereco(rua, " 00123 ", u8(" APTO 101 BLOCO C ")), "004200123APTO 101 B"},
        {"address of a code above 9999", altcad::Endereco(ruaLonga, "00001", ""), "1234500001"},
        {"economies", altcad::Economias({"001", "002", "000", "000", "003", "001", "000", "000", "000", "000"}),
         "001002000000003001000000000000"},
        {"due day previous", altcad::Vencimento("05", u8("MÊS ANTERIOR")), "05-"},
        {"due day current", altcad::Vencimento("05", u8("MÊS CORRENTE")), "050"},
        {"due day next", altcad::Vencimento("05", u8("MÊS POSTERIOR")), "05+"},
        {"meter", altcad::ValorGravado(altcad::Hidrometro(" A123 ", "20")), "A123" + QString(11, ' ') + "20"},
        {"no meter", altcad::ValorGravado(altcad::Hidrometro("  ", "20")), " "},
        {"previous meter", altcad::HidrometroAnterior("B9", " 3/4 "), "B9" + QString(13, ' ') + "3/4"},
        {"service water", altcad::Servico(u8("ÁGUA")), "1"},
        {"service both", altcad::Servico(u8("ÁGUA E ESGOTO")), "2"},
        {"service sewer", altcad::Servico("ESGOTO"), "3"},
        {"charge type", altcad::TipoCobranca("07 PARTICULAR"), "07"},
        {"auxiliary services", altcad::ServicosAux({"TAXA A" + QString(30, ' ') + "01502", "TAXA B  02001"}),
         "0150202001"},
        {"cpf", altcad::Cpf("12345678901"), "123.456.789-01"},
        {"three agreements", altcad::Convenios(tresConvenios()),
         "31/12/24001#01/01/25017#15/06/26123#"},
        {"one term", altcad::PrazoCorte("05022024"), "05/02/2024"},
        {"terms by bill", altcad::PrazosCorte(prazos), "2024010502202420231200000000202311" + QString("01011900")},
        {"bill delivery", altcad::TipoEntregaConta("via Internet"), "3"},
        {"bill delivery other", altcad::TipoEntregaConta(u8("Normal (na própria rota)")), "0"},
        {"inscriptions", altcad::Inscricoes(inscricoes, 0),
         "01.02.003" + QString(11, ' ') + "R12,50#X" + QString(19, ' ') + " 0,00#"},
        {"inscriptions with waste table 7", altcad::Inscricoes({inscricoes[0]}, 7),
         "01.02.003" + QString(11, ' ') + "R12,50" + "5678910#"},
        {"direct debit", altcad::DcoCadastro("001 - 0042    (BANCO-AG)", " 12345 ", "6"), "001004212345" "6"},
        {"direct debit cancelled", altcad::DcoCancelamento("MUDOU DE BANCO"), "CANCELAMENTO DCO - MUDOU DE BANCO"},
        {"direct debit previous", altcad::DcoAnterior(1, 42, " 999 "), "0010042999"},
        {"fixed consumption", altcad::ConsumoFixo({"77", "01/02/2024", "31/12/2024", "15", "A", "3"}),
         "0007701/02/202431/12/202400015A03S"},
        {"built area previous", altcad::AreaConstruidaAnterior(db::Dinheiro::deTexto("120.5")), "120,50"},
        {"connection kind and date",
         altcad::Ligacao(u8("PROVISÓRIA"), "N", "31/12/2025", ""), u8("PROVISÓRIA 31/12/2025")},
        {"connection date only", altcad::Ligacao("NORMAL", "N", "31/12/2025", "01/01/2025"), "31/12/2025"},
        {"connection unchanged", altcad::ValorGravado(altcad::Ligacao("NORMAL", "N", "", "")), " "},
        {"connection previous", altcad::LigacaoAnterior(" T ", QDate(2025, 1, 1).startOfDay()), "T 01/01/2025"},
        {"re-registration",
         altcad::Recadastro({{"nome", " Nome ", "JOSE", ""}, {"", "x", "y", "z"}, {"fone", "Fone", "", "t"},
                             {"cat", "Categoria", "R", "RESIDENCIAL"}}),
         "nome|Nome|JOSE| | - cat|Categoria|R|RESIDENCIAL| - "},
        {"additional data",
         altcad::DadosAdicionais({{"PISCINA", true, QString(altcad::kMarcado), "q", u8("SIM/NÃO")},
                                  {"OBS", false, "A", "B", "TEXTO"},
                                  {"COR", true, " AZUL ", "VERDE", "TEXTO"}}),
         u8("{PISCINA#SIM$NÃO}{COR#AZUL$VERDE}")},
        {"empty value", altcad::ValorGravado("   "), " "},
    };
    for (const CasoAltCad &c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
    // Three agreements of 12 characters each: 8 for the date with a two-digit year, 3 for the code
    // and 1 for the "#".
    EXPECT_EQ(altcad::Convenios(tresConvenios()).size(), 36);
    // The widths add up to 34: 5 + 10 + 10 + 5 + 1 + 2, and the final "S".
    EXPECT_EQ(altcad::ConsumoFixo({"77", "01/02/2024", "31/12/2024", "15", "A", "3"}).size(), 34);
    QLocale::setDefault(QLocale::c());
}

TEST(AltCadLayout, PermissionListsAreReadTwoDigitsAtATime)
{
    // An odd last digit is dropped, so "010" gives only 1. The pairs 99 and XX yield no code, yet
    // reading goes on to the 02 after them. Repeated codes are kept, and outer blanks do not shift
    // the pairs.
    const struct {
        const char *lista;
        QVector<int> codigos;
    } casos[] = {
        {"0102", {1, 2}}, {"010", {1}},        {"21", {21}},        {"", {}},         {"    ", {}},
        {"0199XX02", {1, 2}}, {"0101", {1, 1}}, {" 4090 ", {40, 90}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(altcad::CodigosPermissao(c.lista), c.codigos) << c.lista;
}

class AltCadLinha : public RegrasTeste {
protected:
    QStringList linhas()
    {
        // Joins each row as item|new|previous, ordered by item, so an expected list does not
        // depend on the order of insertion. The rows are read through req() whichever connection
        // wrote them; the filter also requires the reference to be stored without outer blanks.
        QStringList out;
        for (const db::Row &r : req().query("SELECT Tipo_AltCad, alteracao, Inf_anterior FROM Requerimento_AltCad "
                                            "WHERE num_requerimento = 12 AND data_ref_requerimento = '202403' "
                                            "ORDER BY Tipo_AltCad"))
            out << r.text("Tipo_AltCad") + "|" + r.text("alteracao") + "|" + r.text("Inf_anterior");
        return out;
    }
};

// The row is written through the connection that holds the caller's
// transaction, on either connection, and goes with its rollback.
TEST_F(AltCadLinha, WritesThroughTheCallersTransactionOnEitherConnection)
{
    for (db::Connection *c : {&req(), &contas()}) {
        {
            // This transaction leaves its scope without a commit, which rolls both rows back
            // before linhas() reads the table.
            db::Transaction t(*c);
            ASSERT_TRUE(altcad::Atualiza_Requerimento_AltCad(*c, 12, " 202403 ", 1, "  JOSE  ", " ANTIGO "));
            ASSERT_TRUE(altcad::Atualiza_Requerimento_AltCad(*c, 12, "202403", 9, QString(21, ' '), ""));
        }
        EXPECT_TRUE(linhas().isEmpty()) << "rolled back with the caller";
        db::Transaction t(*c);
        ASSERT_TRUE(altcad::Atualiza_Requerimento_AltCad(*c, 12, "202403", 1, "  JOSE  ", " ANTIGO "));
        ASSERT_TRUE(altcad::Atualiza_Requerimento_AltCad(*c, 12, "202403", 9, QString(21, ' '), ""));
        t.commit();
        // The new value is trimmed but the previous one keeps its blanks. A new value of 21 spaces
        // is stored as a single space, so item 9 reads "9| |".
        EXPECT_EQ(linhas(), QStringList({"1|JOSE| ANTIGO ", "9| |"}));
        // The rows were committed, so they must go before the loop repeats the same items on the
        // other connection.
        req().exec("DELETE FROM Requerimento_AltCad");
    }
}

// A second row of one item is a fault of the save: refused, the first row

// The save's rows in one set are the rows the one-row writer writes, on
// either connection, and go with the caller's rollback.
TEST_F(AltCadLinha, RowsInOneSetAreWhatTheRowWriterWrites)
{
    // The items are given as 1, 9, 4 and expected back as 1, 4, 9. This local name hides the
    // fixture's linhas(), hence the this-> in the calls below.
    const QVector<altcad::LinhaAltCad> linhas{{1, "  JOSE  ", " ANTIGO "}, {9, QString(21, ' '), ""}, {4, "X", "Y"}};
    for (db::Connection *c : {&req(), &contas()}) {
        {
            db::Transaction t(*c);
            altcad::InsereLinhasAltCad(*c, 12, " 202403 ", linhas);
        }
        EXPECT_TRUE(this->linhas().isEmpty()) << "rolled back with the caller";
        db::Transaction t(*c);
        altcad::InsereLinhasAltCad(*c, 12, " 202403 ", linhas);
        t.commit();
        EXPECT_EQ(this->linhas(), QStringList({"1|JOSE| ANTIGO ", "4|X|Y", "9| |"}));
        req().exec("DELETE FROM Requerimento_AltCad");
    }
}
// kept, and the caller told so it does not commit; no box inside the
// caller's transaction (the window shows it after the rollback).
TEST_F(AltCadLinha, ASecondRowOfOneItemIsRefused)
{
    caixa::Roteiro r;
    db::Transaction t(req());
    ASSERT_TRUE(altcad::Atualiza_Requerimento_AltCad(req(), 12, "202403", 5, "PRIMEIRO", "A"));
    EXPECT_FALSE(altcad::Atualiza_Requerimento_AltCad(req(), 12, "202403", 5, "SEGUNDO", "B"));
    // Committing after the refusal shows that the failed call wrote nothing and left the
    // transaction usable: only PRIMEIRO is found afterwards.
    t.commit();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linhas(), QStringList({"5|PRIMEIRO|A"}));
}

// Each instalment keeps the day of the one before in the month after it;
// a day the month lacks becomes its last day and is carried on.
TEST(AltCadVencimentos, DueDaysAreClippedAndCarried)
{
    struct Caso {
        QDate primeira;
        QVector<QDate> esperadas;
    };
    // Each date is counted from the one before and not from the first. 30 January gives 28
    // February and then 28 March, without going back to 30; 31 March gives 30 April and then 30
    // May.
    const Caso casos[] = {
        {QDate(2025, 1, 30), {QDate(2025, 1, 30), QDate(2025, 2, 28), QDate(2025, 3, 28)}},
        // February stops at 28 in a leap year as well.
        {QDate(2024, 1, 29), {QDate(2024, 1, 29), QDate(2024, 2, 28), QDate(2024, 3, 28)}},
        {QDate(2025, 3, 31), {QDate(2025, 3, 31), QDate(2025, 4, 30), QDate(2025, 5, 30)}},
        {QDate(2024, 11, 15), {QDate(2024, 11, 15), QDate(2024, 12, 15), QDate(2025, 1, 15)}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(altcad::VencimentosAltCad(c.primeira, 3), c.esperadas) << c.primeira.toString().toStdString();
    // An invalid first date gives an empty list, not a list of invalid dates.
    EXPECT_TRUE(altcad::VencimentosAltCad(QDate(), 3).isEmpty());
}

// What a change row stores reads back as what the window showed.
TEST(AltCadLeitura, EveryLaidOutItemReadsBack)
{
    using namespace rq::altcad;
    // The row keeps the street's code but not its name, so reading returns the number 42 and not
    // the text "0042".
    const EnderecoLido e = LeEndereco(Endereco("DAS FLORES - RUA - CENTRO - SEDE - 0042", "00012", "CASA 2"));
    EXPECT_EQ(e.rua, 42);
    EXPECT_EQ(e.numero, "00012");
    EXPECT_EQ(e.complemento, "CASA 2");

    // The ten numbers come back as five pairs, and a pair of two "000" becomes an empty list.
    const QVector<QStringList> eco =
        LeEconomias(Economias({"002", "001", "000", "000", "001", "003", "000", "000", "000", "000"}));
    EXPECT_EQ(eco, (QVector<QStringList>{{"002", "001"}, {}, {"001", "003"}, {}, {}}));

    for (const QString &ref : {u8("MÊS ANTERIOR"), u8("MÊS POSTERIOR"), u8("MÊS CORRENTE")})
        EXPECT_EQ(LeVencimento(Vencimento("10", ref)), (QStringList{"10", ref}));
    EXPECT_EQ(LeHidrometro(Hidrometro("B999", "3/4")), (QStringList{"B999", "3/4"}));
    for (const QString &s : {u8("ÁGUA"), u8("ÁGUA E ESGOTO"), QString("ESGOTO")})
        EXPECT_EQ(LeServico(Servico(s)), s);
    EXPECT_EQ(LeServicosAux(ServicosAux({"LIMPEZA 00101", "VISTORIA 00202"})), (QStringList{"00101", "00202"}));

    // The agreement's name is not stored, and the year keeps two digits: 31/12/2030 returns as
    // "31/12/30" with the code "077".
    const QString conv = EntradaConvenio(QDate(2030, 12, 31), ItemConvenio("CONVENIO", 77));
    EXPECT_EQ(LeConvenios(Convenios({conv, EntradaConvenio(QDate(2025, 1, 1), ItemConvenio("OUTRO", 5))})),
              (QVector<QStringList>{{"31/12/30", "077"}, {"01/01/25", "005"}}));
    // Only the bill's reference and the date survive the round trip; the eight zeros of a missing
    // date read back as an empty string.
    EXPECT_EQ(LePrazosCorte(PrazosCorte({{"00007", "202401", "4", "10,00", "10/02/2024"}, {"00007", "202402", "", "", ""}})),
              (QVector<QStringList>{{"202401", "10/02/2024"}, {"202402", ""}}));
    for (const QString &t : {u8("Normal (na própria rota)"), u8("Retida (em outra rota)"), QString("via Correio"),
                             QString("via Internet")})
        EXPECT_EQ(LeTipoEntregaConta(TipoEntregaConta(t)), t);
    EXPECT_EQ(LeTipoEntregaConta("7"), "");

    // The sequence is not part of the text, so the rows read are numbered from "0"; the input uses
    // 0 and 1 so that it can be compared whole.
    const QVector<QStringList> insc{{"0", "0123456789", "R", "120,50", "1", "2", "3", "4", "5", "6", " "},
                                    {"1", "ABC", "C", "80,00", "A", "B", "C", "D", "E", "F", " "}};
    EXPECT_EQ(LeInscricoes(Inscricoes(insc, 7), 7), insc);
    // With 0 as the second argument columns 4 to 9 are not written, and the reader fills each with
    // one space. Both directions must be given the same value, since the text does not say which
    // form it has.
    QVector<QStringList> semCaracteristicas = insc;
    for (QStringList &l : semCaracteristicas)
        for (int c = 4; c <= 9; ++c)
            l[c] = " ";
    EXPECT_EQ(LeInscricoes(Inscricoes(insc, 0), 0), semCaracteristicas);
    // A text shorter than the 20 characters of the inscription is still read, with "A" as category
    // and "0" as area.
    EXPECT_EQ(LeInscricoes("0123", 0).front().mid(0, 4), (QStringList{"0", "0123", "A", "0"}));

    const DcoLido cad = LeDco(DcoCadastro("001 - 0042    (BANCO-AG)", "12345", "6"), 6);
    EXPECT_FALSE(cad.cancelamento);
    EXPECT_EQ((QStringList{cad.banco, cad.agencia, cad.conta, cad.dv}), (QStringList{"001", "0042", "12345", "6"}));
    // A cancellation is told apart by the text it starts with, which the reader removes to return
    // only the reason.
    const DcoLido can = LeDco(DcoCancelamento("MUDOU DE BANCO"), 6);
    EXPECT_TRUE(can.cancelamento);
    EXPECT_EQ(can.motivo, "MUDOU DE BANCO");

    // The values already have their full width because the writer pads them: "15" would return as
    // "00015" and "3" as "03", and the lists would differ.
    const QStringList fixo{"00007", "01/01/2024", "31/12/2024", "00015", "A", "01"};
    EXPECT_EQ(LeConsumoFixo(altcad::ConsumoFixo(fixo)), fixo);
    EXPECT_TRUE(LeConsumoFixo(kSemConsumoFixo).isEmpty());
    EXPECT_EQ(TextoConsumoFixo(altcad::ConsumoFixo(fixo), "LEITURA"),
              u8("ATIVO - CAD:01/01/2024 ATÉ 31/12/2024 CONSUMO: 00015m3 OCORR: 01 LEITURA"));

    EXPECT_EQ(LeLigacao(Ligacao(u8("PROVISÓRIA"), "N", "31/12/2025", "")), (QStringList{u8("PROVISÓRIA"), "31/12/2025"}));
    // The kind NORMAL is not written when only the date is, so it reads back as an empty string.
    EXPECT_EQ(LeLigacao(Ligacao("NORMAL", "N", "31/12/2025", "")), (QStringList{"", "31/12/2025"}));

    const QVector<CampoRecad> recad{{"nome", "NOME", "MARIA", "MARIA"}, {"area", "AREA", "80", " "}};
    // The layout ends in " - ", so trimming takes off its last space; the reader must still find
    // both fields, including the final value that is a single space.
    const QVector<CampoRecad> lido = LeRecadastro(Recadastro(recad).trimmed());
    ASSERT_EQ(lido.size(), 2);
    EXPECT_EQ((QStringList{lido[1].campo, lido[1].titulo, lido[1].valor, lido[1].texto}),
              (QStringList{"area", "AREA", "80", " "}));

    const QVector<DadoAdicional> da = LeDadosAdicionais(
        DadosAdicionais({{"PISCINA", true, QString(kMarcado), "q", u8("SIM/NÃO")}, {"OBS", true, "NOVO", "VELHO", "TEXTO"}}));
    // The size is asserted first because the next lines index both elements.
    ASSERT_EQ(da.size(), 2);
    EXPECT_EQ((QStringList{da[0].campo, da[0].novo, da[0].anterior}), (QStringList{"PISCINA", "SIM", u8("NÃO")}));
    EXPECT_EQ((QStringList{da[1].campo, da[1].novo, da[1].anterior}), (QStringList{"OBS", "NOVO", "VELHO"}));
}

// The charge types a request type offers: the integrated window's list on a
// new request offers instalments whenever bills are issued, the type chosen
// on screen only under "S".
TEST(AltCadCobrancas, TheChargeTypesOfferedFollowTheTypesSwitches)
{
    // No charge, 0, is offered in every case and comes last. Type 3 depends on informa alone and
    // is dropped by "N", while a blank keeps it. "N" in emiteConta drops 1 and 2. Other values
    // than "S" keep 1, and keep 2 only while soComS is false: "P" gives 1, 2, 0 without it and 1,
    // 0 with it.
    const struct {
        const char *emiteConta, *informa;
        bool soComS;
        QVector<int> esperadas;
    } casos[] = {{"S", "S", false, {1, 2, 3, 0}}, {"S", "N", true, {1, 2, 0}}, {"N", "N", false, {0}},
                 {"N", "S", true, {3, 0}},        {"P", "N", false, {1, 2, 0}}, {"P", "N", true, {1, 0}},
                 {"", "", true, {1, 3, 0}}};
    for (const auto &c : casos)
        EXPECT_EQ(altcad::CobrancasOferecidas(c.emiteConta, c.informa, c.soComS), c.esperadas)
            << c.emiteConta << "/" << c.informa << "/" << c.soComS;
}
