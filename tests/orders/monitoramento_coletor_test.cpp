// Cancelling an order sent to a team's collector, and the refreshes of the
// visits reported from the field, with the fake service manager and the
// fake support program.

#include "coletor_teste.h"
#include "common/externos.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/monitoramento_coletor.h"
#include "orders/returns/encerramento_lote.h"
#include "platform/db/reserva.h"
#include "suporte_teste.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace rqtest {
namespace {

using namespace rq::coletor;

class MonitoramentoColetorTeste : public ColetorTeste {
protected:
    // Order `num` of batch (numarq, month 202407) in state `situacao`, its
    // request with team 5.
    void ordemNoLote(qint32 num, int numarq, int situacao)
    {
        ordem(num, 3, 10, false);
        req().exec("UPDATE OS SET numarq = ?, dataprocarq = '202407' WHERE num_os = ?", {numarq, num});
        req().exec("UPDATE Requerimento SET cod_equipe = 5 WHERE Num_requerimento = ?", {num});
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"num_os", num},
                                        {"ano_os", kAno}, {"situacao", situacao}});
    }
    static QString os(qint32 num) { return QString::number(num).rightJustified(6, '0') + ".2024-3"; }
    QString situacaoOS(qint32 num)
    {
        return req().scalar("SELECT situacao FROM OS_COLETOR_OS WHERE num_os = ?", {num}).toString();
    }
    QString loteOS(qint32 num)
    {
        const db::Row r = req().query("SELECT o.numarq, o.dataprocarq, r.cod_equipe FROM OS o JOIN Requerimento r ON "
                                      "r.Num_requerimento = o.num_requerimento WHERE o.num_os = ?",
                                      {num})
                              .front();
        return r.text("numarq") + "/" + r.text("dataprocarq").trimmed() + "/" + r.text("cod_equipe");
    }
    QStringList auditorias()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Operacao, Auditoria FROM auditoria ORDER BY Operacao, Auditoria"))
            out << r.text("Operacao") + " " + r.text("Auditoria").trimmed();
        return out;
    }
    static void cria(const QString &arquivo)
    {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(MonitoramentoColetorTeste, CancellingOrdersOfABatchSentByFile)
{
    lote(2, "202407", 5, 0, 2);
    ordemNoLote(100, 2, 0);
    ordemNoLote(101, 2, 0);
    ordemNoLote(102, 2, 1); // closed from the return
    cria(pasta("arquivos/24070002.EOS"));
    cria(interface() + "/24070002.EOS");
    caixa::Roteiro r;
    ASSERT_TRUE(Cancela_OSColetor(os(100), false));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(100), "2");
    EXPECT_EQ(loteOS(100), "0//0");
    EXPECT_EQ(loteOS(101), "2/202407/5");
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 0);
    EXPECT_EQ(auditorias(), QStringList({"463 O.S: 000100.2024-3 ARQUIVO: 24070002.EOS"}));
    EXPECT_TRUE(QFile::exists(interface() + "/24070002.EOS"));

    // An order closed from the return is not found and stops.
    EXPECT_FALSE(Cancela_OSColetor(os(102), false));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.textos().front(), u8("Não foi encontrado nenhum registro de envio para o coletor para a O.S "
                                     "000102.2024-3.\r\n\r\nEntre em contato com o suporte técnico!"));

    // The last open order closes the batch and renames its files.
    ASSERT_TRUE(Cancela_OSColetor(os(101), false));
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 2);
    EXPECT_EQ(auditorias(), QStringList({"463 O.S: 000100.2024-3 ARQUIVO: 24070002.EOS",
                                         "463 O.S: 000101.2024-3 ARQUIVO: 24070002.EOS",
                                         "464 ARQUIVO: 24070002.EOS"}));
    EXPECT_TRUE(QFile::exists(interface() + "/24070002_CANCELADO.EOS"));
    EXPECT_FALSE(QFile::exists(pasta("arquivos/24070002.EOS")));
    EXPECT_EQ(QDir(pasta("arquivos")).entryList({"24070002_*_CANCELADO.EOS"}).size(), 1);
    EXPECT_EQ(situacaoOS(102), "1");
}

// The order sent in another batch on another workstation after the
// cancellation found it in this one: the cancellation says where it is now
// and writes nothing (before, it untagged the order from the other batch
// and closed this batch's row of it).
TEST_F(MonitoramentoColetorTeste, AnOrderSentInAnotherBatchMeanwhileIsNotTakenOutOfIt)
{
    lote(2, "202407", 5, 0, 2);
    ordemNoLote(100, 2, 0);
    ordemNoLote(101, 2, 0);
    SegundaEstacao b(params);
    caixa::Roteiro r;
    bool cancelou = true;
    const Intercalado x = intercala(
        b, "^SELECT num_requerimento, data_ref_requerimento FROM \\S*os WHERE num_os = \\? AND ano_os = \\? AND numarq",
        [&] { cancelou = Cancela_OSColetor(os(100), false); },
        [&] { b.req().exec("UPDATE OS SET numarq = 3, dataprocarq = '202407' WHERE num_os = 100"); });
    EXPECT_TRUE(x.parou);
    EXPECT_FALSE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_FALSE(cancelou);
    EXPECT_EQ(r.textos(), QStringList{u8("A O.S 000100.2024 foi alterada em outra estação: agora está no lote 0003 de "
                                         "07/2024 do coletor. Nada foi feito.")});
    EXPECT_EQ(loteOS(100), "3/202407/5");
    EXPECT_EQ(situacaoOS(100), "0");
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 0);
    EXPECT_TRUE(auditorias().isEmpty());
}

// A clerk of another workstation holding the order's request (or the order)
// keeps the cancellation out, with nothing written and no box while its
// transaction was open; once the hold is gone it goes through.
TEST_F(MonitoramentoColetorTeste, ACancellationHonoursAnotherWorkstationsHoldOnTheRequestOrTheOrder)
{
    lote(2, "202407", 5, 0, 2);
    ordemNoLote(100, 2, 0);
    ordemNoLote(101, 2, 0);
    cria(pasta("arquivos/24070002.EOS"));
    cria(interface() + "/24070002.EOS");
    SegundaEstacao outra(params);
    struct Caso {
        const char *tabela, *onde;
    };
    for (const Caso &k : {Caso{"Requerimento", "num_requerimento = 100"}, Caso{"OS", "num_os = 100"}}) {
        SCOPED_TRACE(k.tabela);
        auto dela = std::make_unique<db::Reserva>(outra.req());
        ASSERT_TRUE(dela->segura(k.tabela, k.onde));
        caixa::Roteiro r;
        try {
            Cancela_OSColetor(os(100), false);
            ADD_FAILURE() << "the hold was not honoured";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            EXPECT_TRUE(e.description().contains("ESTACAO2")) << e.what();
        }
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        EXPECT_EQ(contas().transactionDepth(), 0);
        EXPECT_EQ(situacaoOS(100), "0");
        EXPECT_EQ(loteOS(100), "2/202407/5");
        EXPECT_TRUE(auditorias().isEmpty());
        dela->libera();
    }
    caixa::Roteiro r;
    ASSERT_TRUE(Cancela_OSColetor(os(100), false));
    EXPECT_EQ(situacaoOS(100), "2");
    EXPECT_EQ(loteOS(100), "0//0");
}

// Number 100 issued to requests 50 and 100, one of the two orders in the
// batch: the cancelling takes that order out and frees its request alone,
// whichever request is the lower, and another clerk's hold on the other
// request does not stop it.
TEST_F(MonitoramentoColetorTeste, AnOrderNumberIssuedTwiceCancelsOnlyTheOrderInTheBatch)
{
    struct Caso {
        int noLote, outra;
        bool outraSegura;
    };
    for (const Caso &k : {Caso{100, 50, false}, Caso{50, 100, false}, Caso{100, 50, true}}) {
        SCOPED_TRACE(QString("in the batch %1, held %2").arg(k.noLote).arg(k.outraSegura).toStdString());
        recomeca();
        tiraChaveOS(req());
        lote(2, "202407", 5, 0, 2);
        ordemNoLote(101, 2, 0);
        for (const int numReq : {k.noLote, k.outra}) {
            insere(req(), "Requerimento", {{"Num_requerimento", numReq}, {"Data_ref_requerimento", kRef},
                                           {"Tipo_requerimento", 10}, {"Situacao", 3}, {"cod_equipe", 5}});
            const bool noLote = numReq == k.noLote;
            insere(req(), "OS", {{"num_os", 100}, {"ano_os", kAno}, {"dv_os", 3}, {"num_requerimento", numReq},
                                 {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"observacao", "ANTES"},
                                 {"numarq", noLote ? 2 : 0}, {"dataprocarq", noLote ? "202407" : ""}});
        }
        insere(req(), "OS_COLETOR_OS", {{"numarq", 2}, {"dataprocarq", "202407"}, {"num_os", 100},
                                        {"ano_os", kAno}, {"situacao", 0}});
        cria(pasta("arquivos/24070002.EOS"));
        cria(interface() + "/24070002.EOS");
        SegundaEstacao outra(params);
        db::Reserva dela(outra.req());
        if (k.outraSegura) {
            ASSERT_TRUE(dela.segura("Requerimento", "num_requerimento = ?", {k.outra}));
        }
        caixa::Roteiro r;
        ASSERT_TRUE(Cancela_OSColetor(os(100), false));
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        const auto doRequerimento = [&](int numReq) {
            const db::Row o = req().query("SELECT o.numarq, o.dataprocarq, r.cod_equipe FROM OS o JOIN Requerimento "
                                          "r ON r.Num_requerimento = o.num_requerimento WHERE o.num_requerimento = ?",
                                          {numReq})
                                  .front();
            return o.text("numarq") + "/" + o.text("dataprocarq").trimmed() + "/" + o.text("cod_equipe");
        };
        EXPECT_EQ(doRequerimento(k.noLote), "0//0");
        EXPECT_EQ(doRequerimento(k.outra), "0//5");
        EXPECT_EQ(situacaoOS(100), "2");
        EXPECT_EQ(loteOS(101), "2/202407/5");
        dela.libera();
    }
}

TEST_F(MonitoramentoColetorTeste, CancellingOnLineTellsTheServiceManager)
{
    lote(3, "202407", 5, 0, 3);
    ordemNoLote(200, 3, 3);
    ordemNoLote(201, 3, 4);
    const QString av201 = interface(true) + "/AV00020120243";
    cria(av201 + ".EOS");
    for (const char *s : {"_CANCELADO", "_CANCELADO2", "_CANCELADO3", "_CANCELADO4"})
        cria(av201 + s + ".EOS");
    caixa::Roteiro r;

    // A visited order declined: nothing changes.
    r.responde(caixa::No);
    EXPECT_TRUE(Cancela_OSColetor(os(201), true));
    EXPECT_EQ(r.textos().back(), "Processo interrompido!");
    EXPECT_EQ(situacaoOS(201), "4");
    EXPECT_TRUE(chamadas().isEmpty());

    // A command C that fails rolls everything back.
    r.limpa();
    respostas({"999"});
    EXPECT_FALSE(Cancela_OSColetor(os(200), true));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.textos().front().startsWith(u8("ATENÇÃO!\r\nOcorreu um erro inesperado na solicitação de "
                                                 "cancelamento ON-LINE.")));
    EXPECT_EQ(situacaoOS(200), "3");
    EXPECT_EQ(loteOS(200), "3/202407/5");
    EXPECT_TRUE(auditorias().isEmpty());
    EXPECT_EQ(chamadas(), QStringList({"C|00020020243|5|07|2024|3|"}));

    // Accepted: the visited order goes, its interface copy taking the fifth name.
    r.limpa();
    r.responde(caixa::Yes);
    ASSERT_TRUE(Cancela_OSColetor(os(201), true));
    EXPECT_EQ(situacaoOS(201), "2");
    EXPECT_TRUE(QFile::exists(av201 + "_CANCELADO5.EOS"));
    EXPECT_FALSE(QFile::exists(av201 + ".EOS"));
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 0);

    // The last one closes the batch.
    ASSERT_TRUE(Cancela_OSColetor(os(200), true));
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 2);
    EXPECT_EQ(auditorias().size(), 3);
    EXPECT_EQ(chamadas().size(), 3);

    // A batch row that is gone stops an on-line cancellation.
    lote(4, "202407", 5, 2, 1);
    ordemNoLote(202, 4, 3);
    r.limpa();
    EXPECT_FALSE(Cancela_OSColetor(os(202), true));
    EXPECT_EQ(r.textos().back(), u8("As informações do arquivo de número 0004 com data de processamento 07/2024 não "
                                    "foram encontradas na base de dados.\r\n\r\nEntre em contato com o suporte!"));
    EXPECT_EQ(situacaoOS(202), "3");
}

TEST_F(MonitoramentoColetorTeste, TheServiceManagerRefresh)
{
    lote(2, "202407", 5, 0, 3);
    ordemNoLote(300, 2, 0);
    ordemNoLote(301, 2, 3);
    ordemNoLote(302, 2, 0);
    const QString online = pasta("online");
    for (const char *n : {"RETORNO010003002024X.SOS", "retorno010003012024y.sos", "RETORNO01ABCDEF2024X.SOS", "X.SOS",
                          "RETORNO010003022024X.TXT"})
        cria(online + "/" + n);
    auto marcador = [&] { return QFile::exists(QDir(gerenciador).filePath("MonitoramentoOnlineFim.txt")); };
    caixa::Roteiro r;

    // An error marker: each line is shown, no file is taken.
    QFile m(QDir(gerenciador).filePath("monitoramento.txt"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("FALHA 1\r\nFALHA 2\r\n");
    m.close();
    EXPECT_TRUE(AtualizaMonitoramentoGerenciador());
    EXPECT_EQ(r.textos(), QStringList({"FALHA 1", "FALHA 2"}));
    EXPECT_EQ(situacaoOS(300), "0");
    EXPECT_FALSE(marcador());

    // No marker at all.
    r.limpa();
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("-");
    m.close();
    EXPECT_FALSE(AtualizaMonitoramentoGerenciador());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.textos().front().startsWith("O arquivo "));
    EXPECT_TRUE(r.textos().front().endsWith(u8("MonitoramentoOnlineFim.txt não foi encontrado para verificação de "
                                               "comunicação. Entre em contato com o suporte técnico!")));

    // An empty marker: the orders of the returned files are visited.
    r.limpa();
    QFile::remove(m.fileName());
    EXPECT_TRUE(AtualizaMonitoramentoGerenciador());
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(situacaoOS(300), "4");
    EXPECT_EQ(situacaoOS(301), "4");
    EXPECT_EQ(situacaoOS(302), "0");
    QStringList restantes = QDir(online).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(restantes.filter(QRegularExpression("^RETORNO010003002024X_\\d{6}_\\d{4}\\.AOS$")).size(), 1);
    EXPECT_EQ(restantes.filter(QRegularExpression("^retorno010003012024y_\\d{6}_\\d{4}\\.AOS$")).size(), 1);
    EXPECT_TRUE(restantes.contains("RETORNO01ABCDEF2024X.SOS"));
    EXPECT_TRUE(restantes.contains("X.SOS"));
    EXPECT_TRUE(restantes.contains("RETORNO010003022024X.TXT"));
    EXPECT_FALSE(marcador());
    EXPECT_TRUE(chamadas().back().startsWith("M|"));
}

TEST_F(MonitoramentoColetorTeste, TheWebApiRefresh)
{
    SuporteFalso suporte;
    suporte.instala(params);
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "WEBAPISERQUIA", 1, "https://api.exemplo/");
    caixa::Roteiro r;
    EXPECT_FALSE(AtualizaMonitoramentoWebApi());
    EXPECT_EQ(r.textos(), QStringList({u8("Não existe Os a serem consultadas. Verifique.")}));
    EXPECT_TRUE(suporte.chamadas().isEmpty());

    r.limpa();
    lote(2, "202407", 5, 0, 2);
    lote(3, "202407", 6, 0, 1);
    lote(1, "202407", 6, 2, 1);
    ordemNoLote(400, 2, 0);
    ordemNoLote(401, 2, 3);
    ordemNoLote(402, 3, 3);
    suporte.busca({{2, "D10000400202400001" "01"}, {2, "D12000400202400001"}, {2, "D10000401202400001" "00"},
                   {3, "D10000402202400001" "02"}});
    EXPECT_TRUE(AtualizaMonitoramentoWebApi());
    EXPECT_EQ(r.quantas(), 0);
    ASSERT_EQ(suporte.chamadas().size(), 1);
    // The user is the fresh installation's setting.
    EXPECT_TRUE(suporte.chamadas().front().contains("|3|Tm9ydGhlcm5MaWdodHM=__https://api.exemplo/_07/2024/2*07/2024/3*_-1|"));
    EXPECT_EQ(situacaoOS(400), "4");
    EXPECT_EQ(situacaoOS(401), "3");
    EXPECT_EQ(situacaoOS(402), "4");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GET_WEBAPI_SERQUIA WHERE situacao = 1").toInt(), 3);
}


// An order cancelled from its batch by another workstation while a refresh
// marks the orders reported visited. The refresh takes the orders, by
// number, before it writes: a cancelling that comes after waits for it and
// then cancels the visited order; one that came first leaves its order
// out, and the clerk is told. Before, the refresh wrote the orders' rows in
// the files' or lines' order, and on PostgreSQL said nothing of an order
// it could no longer mark.
TEST_F(MonitoramentoColetorTeste, AnOrderCancelledElsewhereDuringARefreshIsTakenFirstOrLeftOutAndTold)
{
    SuporteFalso suporte;
    suporte.instala(params);
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "WEBAPISERQUIA", 1, "https://api.exemplo/");
    const QString online = pasta("online");
    const struct {
        const char *nome, *antesDe;
        bool web, depoisDaTrava; // B comes once the refresh holds the orders
    } casos[] = {
        {"files, cancelled before the refresh takes the orders", "FROM \\S*OS WHERE num_os = .*FOR UPDATE", false, false},
        {"files, cancelled between the refresh's read and its write", "UPDATE \\S*OS_COLETOR_OS SET situacao = 4", false,
         true},
        {"files, cancelled once the refresh holds the orders and before it takes their rows",
         "FROM \\S*OS_COLETOR_OS WHERE num_os = .*FOR UPDATE", false, true},
        {"web, cancelled before the refresh takes the orders", "FROM \\S*OS WHERE num_os = .*FOR UPDATE", true, false},
    };
    int numarq = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++numarq;
        // The cancelled order's file or line comes first.
        const qint32 fica = 300 + 10 * numarq, sai = fica + 1;
        lote(numarq, "202407", 5, 0, 2);
        ordemNoLote(fica, numarq, 0);
        ordemNoLote(sai, numarq, 3);
        const auto numero = [](qint32 n) { return QString::number(n).rightJustified(6, '0') + "2024"; };
        if (caso.web) {
            suporte.busca({{numarq, "D10" + numero(sai) + "00001" "01"}, {numarq, "D10" + numero(fica) + "00001" "01"}});
        } else {
            cria(online + "/RETORNO01" + numero(sai) + "X.SOS");
            cria(online + "/RETORNO02" + numero(fica) + "X.SOS");
        }
        SegundaEstacao b(params);
        caixa::Roteiro roteiro;
        bool atualizou = false;
        const Intercalado r = intercala(
            b, caso.antesDe,
            [&] { atualizou = caso.web ? AtualizaMonitoramentoWebApi() : AtualizaMonitoramentoGerenciador(); },
            [&] { Cancela_OSColetor(os(sai), false); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_TRUE(atualizou);
        // SQLite: the refresh's transaction holds the file from its start.
        const bool esperou = caso.depoisDaTrava || !usaPostgres();
        EXPECT_EQ(r.bEsperou, esperou);
        EXPECT_EQ(situacaoOS(fica), "4");
        EXPECT_EQ(situacaoOS(sai), "2");
        const QString aviso = "A O.S " + QString::number(sai).rightJustified(6, '0') + u8(".2024 não foi marcada como "
                              "visitada: foi baixada ou cancelada em outra estação.");
        EXPECT_EQ(roteiro.textos(), esperou ? QStringList() : QStringList{aviso});
    }
}

// An order reported visited whose one open row is in an earlier batch (the
// order itself no longer names that batch), while that batch is closed on
// another workstation: the closing takes the batch's open rows without the
// order, so the refresh holds the rows it decides from. The closing waits,
// then finds the row visited; the order is marked and nothing is written off
// (PostgreSQL: the closing committed between the refresh's read and its
// write, the order written off as not visited and the clerk told nothing).
TEST_F(MonitoramentoColetorTeste, AnEarlierBatchClosedDuringARefreshFindsItsOrderVisited)
{
    lote(11, "202407", 5, 0, 1);
    ordemNoLote(330, 11, 0);
    req().exec("UPDATE OS SET numarq = 0, dataprocarq = '' WHERE num_os = 330");
    cria(pasta("online") + "/RETORNO01000330" "2024X.SOS");
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    bool atualizou = false;
    int fechadas = -2;
    const Intercalado r = intercala(
        b, "UPDATE \\S*OS_COLETOR_OS SET situacao = 4", [&] { atualizou = AtualizaMonitoramentoGerenciador(); },
        [&] {
            rq::retorno::LoteEncerramento l;
            l.numarq = 11;
            l.dataprocarq = "202407";
            fechadas = rq::retorno::EncerraLote(*rq::estado().Conexao_Requerimento, l, "01/08/2024 10:00:00");
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(atualizou);
    EXPECT_EQ(fechadas, 0);
    EXPECT_EQ(situacaoOS(330), "4");
    EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL"), 0);
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR WHERE numarq = 11"), 1);
    EXPECT_TRUE(roteiro.textos().isEmpty()) << roteiro.textos().join("|").toStdString();
}

} // namespace
} // namespace rqtest
