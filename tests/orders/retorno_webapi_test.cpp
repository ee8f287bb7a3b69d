// The steps in which a batch returned through the web API differs from a
// return file: the fetch applied, the lines skipped, the fields the web fills
// its own way, orders cancelled on line, an order leaving the batch, the
// batch's counters and the transfers after the commit.

#include "baixa_teste.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/trabalho.h"
#include "orders/returns/retorno_webapi.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <stdexcept>

using namespace rqtest;
using namespace rq::retorno;

namespace {

// A D10 line with the given fields at their positions (1-based).
QString linhaD10Web(const QString &chave, const QString &codigo, const std::vector<std::pair<int, QString>> &campos)
{
    // The prefix, the key padded to 15 and the code fill columns 1-3, 4-18 and 19-20, so the
    // positions passed in campos must start after column 20. Padding to 1099 first lets replace
    // overwrite in place: a value that ends within the line never shifts the fields behind it.
    QString l = ("D10" + chave.leftJustified(15, ' ') + codigo).leftJustified(1099, ' ');
    for (const auto &[pos, valor] : campos)
        l.replace(pos - 1, valor.size(), valor);
    return l;
}

// Adds to the closing fixture the rows a web return needs: fetched lines on the accounts side,
// batch orders on the requests side. The tests call the batch steps one by one and compare whole
// tables, so an order or line changed by mistake shows up too.
class RetornoWeb : public BaixaTeste {
public:
    // The key columns are cut out of the line itself, so a row can't disagree with its text. For
    // "D1000001220241" they come out as numOS "000012", anoOS "2024" and D 10; a "D15" line gets D
    // 15.
    void fetch(int codBusca, int lote, const QString &linha, int situacao = 0)
    {
        insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", codBusca}, {"numOS", linha.mid(3, 6)},
                                                {"anoOS", linha.mid(9, 4)}, {"D", linha.mid(1, 2).toInt()},
                                                {"linha", linha}, {"Lote", lote}, {"situacao", situacao}});
    }
    // The processing month is fixed at 202407, so a test that looks the batch up by number and
    // month has to pass that same month.
    void ordemLote(int numarq, int num, int ano, int situacao, int baixada)
    {
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"num_os", num}, {"ano_os", ano},
                                        {"situacao", situacao}, {"baixada", baixada}, {"tipo", 0}});
    }
    // One string per row, its columns joined by "|", lets a test compare a whole result at once.
    // The order of the strings is the query's, so a query that can return several rows needs an
    // ORDER BY.
    QStringList linhas(db::Connection &c, const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : c.query(sql)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.textAt(i);
            out << campos.join("|");
        }
        return out;
    }
};

TEST_F(RetornoWeb, TheBatchsLatestFetchAndAllItsResultLinesAreTaken)
{
    const QString a = linhaD10Web("00001220241", "02", {}), b = linhaD10Web("00001320241", "00", {});
    fetch(3, 12, a);
    // The same order in a newer fetch of the same batch, already carrying situacao 2. It is still
    // expected among the lines below, so reading the lines doesn't filter on that mark.
    fetch(5, 12, a, 2);
    fetch(5, 12, b);
    fetch(5, 12, "D15" + QString("00001220241").leftJustified(15, ' ') + "000010000100001");
    fetch(7, 13, b); // a later fetch of another batch
    EXPECT_EQ(BuscaDoLote(req(), 12), 5);
    // A batch without any fetch answers 0 rather than failing.
    EXPECT_EQ(BuscaDoLote(req(), 99), 0);
    const QVector<LinhaWeb> l = LinhasD10Web(req(), 5, 12);
    // Fetch 5 stored three lines for the batch, but the D15 one is not a result line. Fetch 3 adds
    // nothing, although its line has the same text as the first one expected.
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.at(0).linha, a);
    EXPECT_EQ(l.at(0).anoOS, "2024");
    EXPECT_EQ(l.at(1).linha, b);
}

TEST_F(RetornoWeb, OrdersAppliedOrAlreadyReportedInExecutionAreSkipped)
{
    ordemLote(11, 12, 2024, 1, 1); // applied by an earlier fetch, in another batch
    ordemLote(12, 13, 2024, 2, 1); // cancelled
    ordemLote(12, 14, 2024, 6, 0); // reported in execution
    // The year must match as well as the number: 12/2023 is not skipped although 12/2024 was
    // applied. Order 13 has baixada 1 but is cancelled, so its line still goes through. Order 14,
    // already in execution, is skipped only when the line reports code 04 again; code 02 brings a
    // new result and is taken.
    const struct {
        const char *chave, *codigo, *ano;
        bool pula;
    } casos[] = {
        {"00001220241", "02", "2024", true},  {"00001220231", "02", "2023", false},
        {"00001320241", "02", "2024", false}, {"00001420241", "04", "2024", true},
        {"00001420241", "02", "2024", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(LinhaJaAplicadaWeb(req(), {linhaD10Web(c.chave, c.codigo, {}), c.ano}), c.pula)
            << c.chave << " " << c.codigo;
}

TEST_F(RetornoWeb, TheWebFillsMeterVehicleAndCutFieldsItsOwnWay)
{
    // Both values are 12 wide, the exact width between positions 142 and 154, so the current meter
    // ends where the new one begins.
    const QString atual = "A12B345678  ", novo = "B99C000001  ";
    // With "S" at 232 the current meter's number and the reading found keep their blanks; without
    // it both are trimmed and a blank reading becomes "0". The new reading loses blanks and
    // leading zeros either way, "00000456" giving "456". An exchange is reported only when a new
    // number is given that differs, once trimmed, from the current one, which is why "
    // A12B345678" still yields "N".
    const struct {
        const char *nome;
        QString mantem, novoHd, achada, novaLeitura;
        const char *num, *anterior, *leituraNova, *troca;
    } casos[] = {
        {"kept, another put in", "S", novo, "  0123  ", "00000456", "B99C000001", "  0123  ", "456", "S"},
        {"kept, the same", "S", "", "        ", "", "A12B345678  ", "        ", "", "N"},
        {"exchanged, nothing read", " ", novo, "        ", "  789   ", "B99C000001", "0", "789", "S"},
        {"the same meter given", " ", "  A12B345678", "  0123  ", "", "A12B345678", "0123", "", "N"},
        {"no meter given", " ", "", "        ", "", "A12B345678", "0", "", "N"},
    };
    for (const auto &c : casos) {
        // Position 194 is filled in all these cases and semServico is expected false. The line
        // built after the loop leaves it blank and expects true.
        const CamposD10Web w = LeCamposD10Web(linhaD10Web(
            "00001220241", "02",
            {{142, atual}, {154, c.novoHd}, {224, c.achada}, {232, c.mantem}, {112, c.novaLeitura}, {194, "00003"}}));
        EXPECT_EQ(w.numhidrometro, c.num) << c.nome;
        EXPECT_EQ(w.leiturahidrometroanterior, c.anterior) << c.nome;
        EXPECT_EQ(w.leituraatualhidrnovo, c.leituraNova) << c.nome;
        EXPECT_EQ(w.troca_hd, c.troca) << c.nome;
        EXPECT_FALSE(w.semServico);
    }
    // These fields lie side by side: 199, 204 and 209 are five wide and 214 is ten, up to column
    // 223. In "   12a3-45" the last six characters are "2a3-45", whose digits give 2345; the
    // leading 1 falls outside.
    const CamposD10Web w = LeCamposD10Web(
        linhaD10Web("00001220241", "02", {{199, "     "}, {204, " 12  "}, {209, "    7"}, {214, "   12a3-45"}, {543, "00034"}}));
    EXPECT_TRUE(w.semServico);
    EXPECT_EQ(w.codimpedimento, 0);
    EXPECT_EQ(w.codigoveiculo, 7);
    EXPECT_EQ(w.kmveiculo, 2345); // the last six characters' digits
    EXPECT_EQ(w.lacrehidrometro, "0");
    EXPECT_EQ(w.tipo_corte, QString("12#00034#")); // blanks dropped, zeros kept
}

TEST_F(RetornoWeb, OrdersCancelledOnLineAreReopenedWhenTheyCameBackElseCountedOnce)
{
    basico();
    ordemLote(12, 12, 2024, 2, 0); // came back in the fetch
    ordemLote(12, 13, 2024, 2, 0); // did not
    ordemLote(12, 14, 2024, 2, 1); // counted by an earlier run
    ordemLote(12, 15, 2024, 1, 0);
    rq::EstadoBaixa e;
    e.vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {});
    e.vRetorno.vNumArq = 12;
    e.vRetorno.vDataProcArq = "202407";
    // Key 00001220243 is order 12 of 2024, so that order goes back to situacao 0 and isn't
    // counted. Of the other three only 13 is both cancelled and not yet marked: 14 has baixada 1
    // and 15 isn't cancelled. Hence the result 1 and a single report line.
    EXPECT_EQ(TrataCanceladasOnLine(e, req(), {"00001220243"}), 1);
    EXPECT_EQ(linhas(req(), "SELECT num_os, situacao, baixada FROM OS_COLETOR_OS ORDER BY num_os"),
              (QStringList{"12|0|0", "13|2|1", "14|2|1", "15|1|0"}));
    EXPECT_EQ(linhas(req(), "SELECT campo01, campo02, campo10 FROM " + e.vTabelaTemporaria),
              (QStringList{u8("000013.2024- |CANCELADAS ON-LINE|O.S CANCELADA (ON-LINE)")}));
    // A second run finds nothing left to count, even with an empty list of returned keys: 12 is no
    // longer cancelled and 13 was marked baixada 1 by the first run.
    EXPECT_EQ(TrataCanceladasOnLine(e, req(), {}), 0);
    rq::Trata_TabelaTemp(false, false, e.vTabelaTemporaria);
}

TEST_F(RetornoWeb, AnAppliedOrderLeavesTheBatchItsLinesAreMarkedAndTheCountersAdd)
{
    tipo(1);
    requerimento(100, 1);
    // The same number in two years, both in batch 12, shows that leaving the batch goes by number
    // and year together.
    for (int ano : {2023, 2024})
        os(12, 100, {{"ano_os", ano}, {"numarq", 12}, {"dataprocarq", "202407"}});
    ordemLote(12, 12, 2023, 0, 0);
    ordemLote(12, 12, 2024, 1, 0);
    RetiraOSDoLote(req(), 12, 2024, 12, "202407");
    EXPECT_EQ(linhas(req(), "SELECT ano_os, numarq, dataprocarq FROM OS ORDER BY ano_os"),
              (QStringList{"2023|12|202407", "2024|0|"}));
    EXPECT_EQ(linhas(req(), "SELECT ano_os, baixada FROM OS_COLETOR_OS ORDER BY ano_os"),
              (QStringList{"2023|0", "2024|1"}));

    const QString a = linhaD10Web("00001220241", "02", {}), b = linhaD10Web("00001220231", "02", {});
    fetch(5, 12, a);
    fetch(5, 12, "D15" + QString("00001220241").leftJustified(15, ' ') + "000010000100001");
    fetch(5, 12, b);
    fetch(3, 12, a);
    // Only rows of fetch 5 with this number and year change. The D15 line is marked along with the
    // D10 one, while the 2023 order and the same order in fetch 3 keep situacao 0.
    MarcaLinhasAplicadasWeb(req(), 5, "00001220241", 12);
    EXPECT_EQ(linhas(contas(), "SELECT CodBusca, D, anoOS, situacao FROM GET_WEBAPI_SERQUIA ORDER BY reg"),
              (QStringList{"5|10|2024|2", "5|15|2024|2", "5|10|2023|0", "3|10|2024|0"}));

    insere(req(), "Os_coletor", {{"numarq", 12}, {"dataprocarq", "202407"}, {"os_exec", 1}, {"os_nexec", 0},
                                 {"os_indeferida", 0}, {"situacao", 0}, {"os_qtde", 9}, {"num_coletor", 5}});
    // Applied twice to show that the counters add to what is stored: os_exec goes 1, 3, 5 and
    // os_nexec 0, 1, 2. os_indeferida gains 4 each time, more than any one value here, so it takes
    // in two of them.
    const ContadoresWeb n{2, 1, 1, 3, 1};
    EXPECT_TRUE(AtualizaContadoresLoteWeb(req(), 12, "202407", n));
    EXPECT_TRUE(AtualizaContadoresLoteWeb(req(), 12, "202407", n));
    EXPECT_EQ(linhas(req(), "SELECT os_exec, os_nexec, os_indeferida, os_emexec, situacao FROM Os_coletor"),
              (QStringList{"5|2|8|2|0"}));
    EXPECT_FALSE(req().query("SELECT dataretorno FROM Os_coletor").first().isNull("dataretorno"));
    // The batch is found by number and month together. No row has month 202406, so nothing is
    // updated and the answer is false.
    EXPECT_FALSE(AtualizaContadoresLoteWeb(req(), 12, "202406", n));
}

TEST_F(RetornoWeb, TheCustomerIsToldWhetherTheOrderWasExecuted)
{
    basico({}, {{"telefone_celular_requerente", "11999998888"}, {"Cod_ligacao", 77}});
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, rq::kTelaSMSEmail, 7, "300");
    for (auto [evento, texto] : {std::pair{rq::EventoOSBaixada, "OS EXECUTADA"}, {rq::EventoOSIndeferida, "OS NAO EXECUTADA"}})
        insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
               {{"Cod_requerimento", 1}, {"Tipo", rq::CanalSMS}, {"Aplicacao", evento}, {"Mensagem", texto}});
    rq::EstadoBaixa e;
    e.vNumOS = "00001220243";
    e.rsRequerimento = req().query("SELECT * FROM Requerimento").first();
    // Situations 3 and 1 both count as executed and 4 as not executed. Situation 0 queues nothing
    // even with notices on, and with notices off nothing is queued whatever the situation.
    const struct {
        const char *situacao;
        bool avisa;
        const char *inicio; // of the queued text; "" none
    } casos[] = {{"4", true, "OS NAO EXECUTADA"}, {"3", true, "OS EXECUTADA"}, {"1", true, "OS EXECUTADA"},
                 {"0", true, ""}, {"4", false, ""}};
    for (const auto &c : casos) {
        contas().exec("DELETE FROM MensagemLog");
        // The request row in e was read once, before the loop. Only the order changes between
        // cases, so the text has to follow the situation stored in OS at the time of the call.
        req().exec("UPDATE OS SET situacao = ?", {c.situacao});
        e.vAvisaSMSEmail = c.avisa;
        AvisaClienteOSWeb(e, req());
        const QStringList fila = linhas(contas(), "SELECT C.ConteudoMsg, L.Cod_ligacao FROM MensagemLog L INNER JOIN "
                                                  "MENSAGEMCONTEUDO C ON C.MensagemConteudoId = L.MensagemConteudoId");
        if (QString(c.inicio).isEmpty()) {
            EXPECT_TRUE(fila.isEmpty()) << c.situacao << " " << c.avisa;
        } else {
            ASSERT_EQ(fila.size(), 1) << c.situacao;
            EXPECT_TRUE(fila.first().startsWith(QString(c.inicio))) << fila.first().toStdString();
            EXPECT_TRUE(fila.first().endsWith("|77")) << fila.first().toStdString();
        }
    }
}

// Order number 12 issued to request 50 (still open, stored first) and to
// request 100 (executed): request 100's customer is told from its own order.
TEST_F(RetornoWeb, AnOrderNumberIssuedTwiceTellsTheCustomerFromTheRequestsOwnOrder)
{
    rqtest::tiraChaveOS(req());
    tipo(1);
    // This request differs in phone and connection, and its order is still open. Picking its order
    // would queue nothing, and picking its customer would end the row in 78 instead of 77.
    requerimento(50, 1, {{"telefone_celular_requerente", "11999997777"}, {"Cod_ligacao", 78}});
    os(12, 50, {{"situacao", "0"}});
    requerimento(100, 1, {{"telefone_celular_requerente", "11999998888"}, {"Cod_ligacao", 77}});
    os(12, 100, {{"situacao", "3"}});
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, rq::kTelaSMSEmail, 7, "300");
    insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
           {{"Cod_requerimento", 1}, {"Tipo", rq::CanalSMS}, {"Aplicacao", rq::EventoOSBaixada}, {"Mensagem", "OS EXECUTADA"}});
    rq::EstadoBaixa e;
    e.vNumOS = "00001220243";
    e.rsRequerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 100").first();
    e.vAvisaSMSEmail = true;
    AvisaClienteOSWeb(e, req());
    const QStringList fila = linhas(contas(), "SELECT C.ConteudoMsg, L.Cod_ligacao FROM MensagemLog L INNER JOIN "
                                              "MENSAGEMCONTEUDO C ON C.MensagemConteudoId = L.MensagemConteudoId");
    ASSERT_EQ(fila.size(), 1);
    EXPECT_TRUE(fila.first().startsWith("OS EXECUTADA OS:000012/2024-3REQ.: 000100")) << fila.first().toStdString();
    EXPECT_TRUE(fila.first().endsWith("|77")) << fila.first().toStdString();
}

TEST_F(RetornoWeb, AFailedTransferIsReportedWithItsRequestAndTheOthersGoOn)
{
    QStringList feitas;
    // Counts the attempts for request 101 alone, because the left side of && stops the others from
    // reaching the increment. Attempts 1 and 2 throw and the third succeeds.
    int tentativas = 0;
    auto transfere = [&](qint32 num, const QString &ref) {
        if (num == 101 && ++tentativas < 3)
            throw std::runtime_error("sem contas");
        feitas << QString("%1/%2").arg(num).arg(ref);
    };
    const QVector<RequerimentoEnvio> pedidos{{100, "202407"}, {101, "202407"}, {102, "202406"}};
    caixa::Roteiro r;
    r.responde(caixa::OK);
    // OK gives up on 101 after its first attempt. The request is returned to the caller, and 102
    // is still transferred after it.
    EXPECT_EQ(TransfereAposCommit(pedidos, transfere), (QVector<RequerimentoEnvio>{{101, "202407"}}));
    EXPECT_EQ(feitas, (QStringList{"100/202407", "102/202406"}));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("101/202407")) << r.ultima().texto.toStdString();

    // Retried, it goes.
    feitas.clear();
    r.limpa();
    r.responde(caixa::Retry);
    // The counter goes on from the first call: attempt 2 fails, the queued Retry leads to attempt
    // 3, and that one succeeds, so nothing is returned as failed.
    EXPECT_TRUE(TransfereAposCommit({{101, "202407"}}, transfere).isEmpty());
    EXPECT_EQ(feitas, QStringList{"101/202407"});
}

} // namespace
