// The results record of a return file and the request-state rules applied
// with it.

#include "orders/returns/retorno_d10.h"
#include "linha_d10_teste.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

namespace {

using rqtest::CamposD10;
using rqtest::linhaD10;

// Builds D10 lines from CamposD10 values, loads them with CarregaD10 and compares the resulting
// rows field by field, here and in the next test. The tests after that feed single texts to the
// duration, date and time readers. The last one runs a table of EntradaRegras values through
// RegrasSituacaoRequerimento and checks the new request state, the order state and two flags. The
// tests share no state, so they can run in any order.
TEST(CargaD10, LoadingStopsAtTheFirstOtherRecordAndReadsEachField)
{
    CamposD10 a;
    // Blanks around the text are trimmed, and the straight apostrophe comes back as an acute
    // accent, as the expected Obsexecucao below shows.
    a.obs = u8("  cano d'água  ");
    a.corte1 = "00012";
    a.corte2 = "00034";
    CamposD10 b;
    b.chave = "00001320241";
    b.posto = "B99C000001";
    b.leituraNova = "00000042";
    // The D15 line ends the loading, so the valid D10 line after it must not appear: two rows are
    // expected, not three.
    const QStringList linhas{linhaD10(a), linhaD10(b), "D15" + QString("00001220243").leftJustified(15) + "000010000100001",
                             linhaD10(a)};
    const rq::retorno::CargaD10 c = rq::retorno::CarregaD10(linhas, "24070012.SOS");
    EXPECT_FALSE(c.ordemDeCorte);
    // ASSERT rather than EXPECT, because the rows are indexed right after it.
    ASSERT_EQ(c.linhas.size(), 2);
    const rq::retorno::LinhaD10 &x = c.linhas[0];
    EXPECT_EQ(x.num_os, "00001220243");
    EXPECT_EQ(x.situacaoexec, 2);
    EXPECT_EQ(x.NumArquivo, "0012");
    EXPECT_EQ(x.Obsexecucao, u8("cano d´água"));
    // Each cut code keeps its five digits and is closed by a # mark. CodigosCorte then splits the
    // text into the numbers 12 and 34, and the last mark adds no extra entry.
    EXPECT_EQ(x.tipo_corte, "00012#00034#");
    EXPECT_EQ(rq::retorno::CodigosCorte(x.tipo_corte), (QVector<qint64>{12, 34}));
    EXPECT_EQ(x.lacrehidrometro, "LACRE-123456789");
    EXPECT_EQ(x.kmveiculo, 123456);
    EXPECT_EQ(x.codigoveiculo, 3);
    EXPECT_EQ(x.numhidrometro, "A12B345678");
    EXPECT_EQ(x.troca_hd, "N");
    EXPECT_EQ(x.dataostermino, "05/07/2024");
    EXPECT_EQ(x.horainicio, "08:15:00");
    // The second order put a new meter in: its own new reading.
    const rq::retorno::LinhaD10 &y = c.linhas[1];
    EXPECT_EQ(y.troca_hd, "S");
    EXPECT_EQ(y.numhidrometro.trimmed(), "B99C000001");
    // The new reading loses its leading zeros, 00000042 giving 42, while the previous reading
    // below keeps all eight digits.
    EXPECT_EQ(y.leituraatualhidrnovo, "42");
    EXPECT_EQ(y.leiturahidrometroanterior, "00001234");
    EXPECT_TRUE(y.tipo_corte.isEmpty());
}

TEST(CargaD10, AServiceCode999RefusesTheFileAndABadNumberFails)
{
    CamposD10 a, corte;
    corte.servico = "00999";
    // One line with service 999 is enough to drop the whole file: the good line before it is not
    // returned either.
    const rq::retorno::CargaD10 c = rq::retorno::CarregaD10({linhaD10(a), linhaD10(corte)}, "24070012.SOS");
    EXPECT_TRUE(c.ordemDeCorte);
    EXPECT_TRUE(c.linhas.isEmpty());
    CamposD10 ruim;
    // A letter inside a numeric field must throw; reading it as zero or as a shorter number would
    // let a wrong vehicle through.
    ruim.veiculo = "00A03";
    EXPECT_THROW(rq::retorno::CarregaD10({linhaD10(ruim)}, "24070012.SOS"), std::exception);
    // The kept meter: no change recorded even with another meter put in.
    CamposD10 mantem;
    mantem.mantem = "S";
    mantem.posto = "B99C000001";
    // value(0) gives a default row if nothing was loaded, so an empty result does not index out of
    // range.
    EXPECT_EQ(rq::retorno::CarregaD10({linhaD10(mantem)}, "24070012.SOS").linhas.value(0).troca_hd, "N");
}

TEST(CargaD10, TheDurationRunsFromStartToEnd)
{
    // The span is 2 h 15 min and the result is 2, so the minutes are dropped. A blank end time
    // gives 0 instead of failing.
    EXPECT_EQ(rq::retorno::DuracaoHoras("08:15:00", "10:30:00"), 2);
    EXPECT_EQ(rq::retorno::DuracaoHoras("08:15:00", "  :  :  "), 0);
}

TEST(CargaD10, AReturnedDateOrTimeReadsAsQtsParserReadsIt)
{
    // The expected value is Qt's own reading of the trimmed text, so the table does not say which
    // entries are valid. 31/02/2024 gives a null date on both sides, which compares equal, while
    // 29/02/2024 is a real leap day.
    for (const char *t : {"05/07/2024", " 05/07/2024 ", "31/02/2024", "29/02/2024", "00/07/2024", "05/13/2024",
                          "05/07/0000", "5/07/2024", "05/ 7/2024", "05/07/20a4", "05-07-2024", "", "  /  /    "})
        EXPECT_EQ(rq::retorno::DataRetorno(t), QDate::fromString(QString(t).trimmed(), "dd/MM/yyyy")) << t;
    for (const char *t : {"08:15:00", " 23:59:59 ", "24:00:00", "12:60:00", "12:00:60", "8:15:00", "08: 5:00",
                          "08:1a:00", "08.15.00", "", "  :  :  "})
        EXPECT_EQ(rq::retorno::HoraRetorno(t), QTime::fromString(QString(t).trimmed(), "hh:mm:ss")) << t;
}

TEST(RegrasSituacao, TheRequestStateFollowsTheRulesOfTheAppliedOrder)
{
    using rq::retorno::EntradaRegras;
    // One row of the table: the input, then the request state, order state and two flags expected
    // after the rules. nome is printed when a check fails.
    struct Caso {
        const char *nome;
        EntradaRegras e;
        int req;
        const char *os;
        bool transfere, verificar;
    };
    // Fills the fields that the cases vary; the others keep the defaults of EntradaRegras and are
    // set afterwards where a case needs them.
    auto en = [](int S, const char *F, const char *os, const QString &nat, const char *sup = "N") {
        EntradaRegras e;
        e.situacaoReq = S;
        e.arqGerado = F;
        e.situacaoOS = os;
        e.natureza = nat;
        e.supervisaoOS = sup;
        return e;
    };
    // Same input as the plain service case at state 4, plus the two flags below. The states come
    // out the same and only the transfer of accounts is withheld.
    EntradaRegras dividida = en(4, "N", "3", "SERVICO");
    dividida.divideNatureza = dividida.temPedidoLigacao = true;
    EntradaRegras vistoria4 = en(95, "N", "3", "VISTORIA DE LIGACAO");
    // With this choice an executed inspection ends at 97; the executed case without a choice ends
    // at 96.
    vistoria4.deferimento = 0;
    EntradaRegras conta = en(92, "N", "3", "VISTORIA TECNICA");
    conta.emiteVistoria = "02S00";
    // With the same emiteVistoria, a last inspection number of 2 keeps the request at 92 and asks
    // for the cancellation check, while 1 moves it to 93 without the check.
    conta.numUltimaVistoria = 2;
    EntradaRegras poucas = conta;
    poucas.numUltimaVistoria = 1;
    // The order state is rewritten according to the request: an order at 0 becomes 4 when the
    // request is at 3 or 6, becomes 3 when it is at 91 or 94, and stays 0 for the transferred
    // request at 5.
    const Caso casos[] = {
        {"executed service, S 3", en(3, "N", "3", "SERVICO"), 4, "3", true, false},
        {"not executed service, S 3", en(3, "N", "0", "SERVICO"), 3, "4", false, false},
        {"under supervision, S 3", en(3, "N", "3", "SERVICO", "S"), 3, "3", false, false},
        {"service S 4 goes back to 3", en(4, "N", "3", "SERVICO"), 3, "3", true, false},
        {"split request S 4 is not transferred", dividida, 3, "3", false, false},
        {"transferred (5 S) stays", en(5, "S", "0", "SERVICO"), 5, "0", false, false},
        {"cancelled (6) stays", en(6, "N", "0", "SERVICO"), 6, "4", false, false},
        {"inspection S 3", en(3, "N", "3", "VISTORIA"), 4, "3", true, false},
        {"budget order S 3", en(3, "N", "3", u8("ORÇAMENTO: LIGACAO")), 4, "3", true, false},
        {"inspection 95 without choice, executed", en(95, "N", "3", "VISTORIA"), 96, "3", false, false},
        {"inspection 95 without choice, refused", en(95, "N", "4", "VISTORIA"), 97, "4", false, false},
        {"inspection 95 chosen NAO", vistoria4, 97, "3", false, false},
        {"budget 94, order refused", en(94, "N", "4", "SERVICO"), 92, "4", false, false},
        {"budget 94, order executed", en(94, "N", "0", "SERVICO"), 94, "3", false, false},
        {"budget 92, inspections done", conta, 92, "3", false, true},
        {"budget 92, inspections missing", poucas, 93, "3", false, false},
        {"budget 91 service", en(91, "N", "0", "SERVICO"), 93, "3", false, false},
    };
    for (const Caso &k : casos) {
        const rq::retorno::SaidaRegras s = rq::retorno::RegrasSituacaoRequerimento(k.e);
        EXPECT_EQ(s.situacaoReq, k.req) << k.nome;
        EXPECT_EQ(s.situacaoOS, k.os) << k.nome;
        EXPECT_EQ(s.transfereContas, k.transfere) << k.nome;
        EXPECT_EQ(s.verificarCancelamento, k.verificar) << k.nome;
    }
}

} // namespace
