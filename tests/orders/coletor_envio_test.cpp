#include "coletor_teste.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/gerenciador_coletor.h"
#include "orders/collector/monitoramento_coletor.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "orders/registra.h"
#include "harness/registro_travas.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace rq::coletor;
using namespace rqtest;

class EnvioColetorTeste : public ColetorTeste {
protected:
    void SetUp() override
    {
        ColetorTeste::SetUp();
        tipo(10, "LIGACAO");
        impedimento(1, "CHUVA", 0);
        membro(1, "JOAO");
        equipe(5, 1, 1, "EQUIPE NORTE");
        insere(req(), "SERVICO", {{"cod_servico", 7}, {"nome_servico", "TAXA"}, {"tipo", "S"}, {"Situacao", "A"},
                                  {"vl_fixo", "12.5"}});
    }
    void TearDown() override
    {
        // The registry test puts every record writer in place: none may outlive a test.
        for (SlotColetor s : {SlotOrdemServico, SlotHistorico, SlotDebitos, SlotTecnicosA26, SlotTecnicosA45,
                              SlotPerguntasVistoria, SlotExamePredial, SlotDadosAdicionais})
            RegistraEscritorColetor(s, {});
        ColetorTeste::TearDown();
    }
    rq::EnvioColetor &envio() { return rq::estado().Coletor; }
    void porArquivo(const QString &equipe = "5")
    {
        envio().EnvioOnLine = false;
        envio().SituacaoEnvioOnLine = 0;
        envio().EquipeColetor = equipe;
        Gera_ArquivoOSColetor(envio());
    }
    void onLine(const QString &equipe = "5")
    {
        envio().EnvioOnLine = true;
        envio().SituacaoEnvioOnLine = 3;
        envio().EquipeColetor = equipe;
        Gera_ArquivoOSColetor(envio());
    }
    void esvaziaTrabalho() { req().exec("DELETE FROM " + tabela); }
    // Batch of an order: number, month; (0, "") when in none.
    QString loteDaOS(qint32 num)
    {
        const db::Row r = req().query("SELECT numarq, dataprocarq, observacao FROM OS WHERE num_os = ?", {num}).front();
        return r.text("numarq") + "/" + r.text("dataprocarq");
    }
    QString situacaoLote(int numarq, const QString &mes)
    {
        const db::Rows r = req().query("SELECT situacao, os_qtde, num_coletor FROM OS_COLETOR WHERE numarq = ? AND "
                                       "dataprocarq = ?",
                                       {numarq, mes});
        return r.isEmpty() ? "-" : r.front().text("situacao") + "|" + r.front().text("os_qtde") + "|" +
                                       r.front().text("num_coletor");
    }
    QStringList ordensDoLote(int numarq, const QString &mes)
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT num_os, situacao FROM OS_COLETOR_OS WHERE numarq = ? AND "
                                            "dataprocarq = ? ORDER BY num_os",
                                            {numarq, mes}))
            out << r.text("num_os") + ":" + r.text("situacao");
        return out;
    }
    QStringList auditorias()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Operacao, Auditoria FROM auditoria ORDER BY Auditoria"))
            out << r.text("Operacao") + " " + r.text("Auditoria");
        return out;
    }
    bool existe(const QString &p) { return QFile::exists(p); }
    // Team 5's open batch 7 with its one order (101) not yet visited, and
    // order 100 in the work table, ready to go on-line.
    void loteDeUmaOrdem()
    {
        lote(7, "202405", 5, 0, 1);
        ordem(101, 4, 10, false);
        req().exec("UPDATE OS SET numarq = 7, dataprocarq = '202405' WHERE num_os = 101");
        insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", "202405"}, {"num_os", 101}, {"ano_os", kAno},
                                        {"situacao", 0}, {"tipo", 0}, {"baixada", 0}});
        ordem(100);
    }
};

TEST_F(EnvioColetorTeste, ABatchByFileIsWrittenTaggedAuditedAndHandedOver)
{
    ordem(100);
    ordem(101, 4);
    // A work-order writer plugs into its slot and runs once per order.
    RegistraEscritorColetor(SlotOrdemServico, [](ContextoArquivo &ctx) {
        ctx.linhas << "A10" + QString::number(ctx.ordemAtual->numOS) + QString::fromUtf8(" JOSÉ");
    });
    caixa::Roteiro r;
    porArquivo();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(envio().NomeArquivoColetor, "24070001.EOS");
    const QString arquivo = pasta("arquivos/24070001.EOS");
    const QByteArray dados = bytes(arquivo);
    EXPECT_TRUE(dados.contains("A10100 JOS\xC9\r\n")) << "Windows-1252 and CR LF";
    QStringList tipos;
    for (const QString &l : linhas(arquivo))
        tipos << l.left(3);
    EXPECT_EQ(tipos, QStringList({"A05", "A06", "A07", "A08", "A09", "A10", "A10", "A12", "A40"}))
        << tipos.join(",").toStdString();
    EXPECT_EQ(bytes(interface() + "/24070001.EOS"), dados);
    EXPECT_EQ(loteDaOS(100), "1/202407");
    EXPECT_EQ(loteDaOS(101), "1/202407");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 100").toString(), " ");
    EXPECT_EQ(situacaoLote(1, "202407"), "0|2|5");
    EXPECT_EQ(ordensDoLote(1, "202407"), QStringList({"100:0", "101:0"}));
    EXPECT_EQ(auditorias(), QStringList({"445 ARQUIVO N:1 ** ARQUIVO DE OS ENVIADO **"}));
    EXPECT_EQ(chamadas(), QStringList({"E|24070001.EOS|5|O|"}));
    EXPECT_EQ(bytes(pasta("contas/OS_24070001_5.txt")), "ARQUIVO de OS ENVIADO\r\n");
}

TEST_F(EnvioColetorTeste, BatchesAreNumberedPerMonthAcrossTeamsAndNeverReused)
{
    caixa::Roteiro r;
    ordem(100);
    porArquivo("5");
    EXPECT_EQ(envio().NumArqColetor, 1);
    esvaziaTrabalho();
    ordem(101);
    porArquivo("6");
    EXPECT_EQ(envio().NumArqColetor, 2) << "another team, same month";
    esvaziaTrabalho();
    ordem(102);
    respostas({"999"});
    r.responde(caixa::No); // gives the transmission up: batch 3 is cancelled
    porArquivo("7");
    EXPECT_EQ(situacaoLote(3, "202407"), "2|1|7");
    esvaziaTrabalho();
    ordem(103);
    porArquivo("7");
    EXPECT_EQ(envio().NumArqColetor, 4) << "a cancelled batch keeps its number";
    lote(1, "202408", 9, 1); // another month counts on its own
    EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETOR WHERE dataprocarq = '202407'"), 4);
}

TEST_F(EnvioColetorTeste, TwoWorkstationsDrawingAtOnceGetDifferentNumbers)
{
    const QDateTime agora = dia(2, 7, 2024);
    std::atomic<int> outro{0};
    std::atomic<bool> comecou{false};
    qint16 meu = 0;
    {
        db::Transaction t(contas());
        meu = InsereLoteColetor(contas(), "202407", "5", agora);
        std::thread ws([&] {
            auto c = outraConexao("CONTAS", "REQUERIM");
            comecou = true;
            db::Transaction t2(*c);
            outro = InsereLoteColetor(*c, "202407", "6", agora);
            t2.commit();
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(300); // the other one is waiting on this transaction now
        t.commit();
        ws.join();
    }
    EXPECT_EQ(meu, 1);
    EXPECT_EQ(outro, 2);
    EXPECT_EQ(situacaoLote(2, "202407"), "0|0|6");
}

TEST_F(EnvioColetorTeste, TwoOnLineSendsAtOnceCountBothOrders)
{
    lote(7, "202405", 5, 0, 3);
    const QDateTime agora = dia(2, 7, 2024);
    std::atomic<int> outro{0};
    std::atomic<bool> comecou{false};
    int meu = 0;
    {
        db::Transaction t(contas());
        meu = SomaOrdemLoteAberto(contas(), "5", 100, kAno, agora)->qtde;
        std::thread ws([&] {
            auto c = outraConexao("CONTAS", "REQUERIM");
            comecou = true;
            db::Transaction t2(*c);
            outro = SomaOrdemLoteAberto(*c, "5", 101, kAno, agora)->qtde;
            t2.commit();
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(300);
        t.commit();
        ws.join();
    }
    EXPECT_EQ(meu, 4);
    EXPECT_EQ(outro, 5);
    EXPECT_EQ(situacaoLote(7, "202405"), "0|5|5");
}

TEST_F(EnvioColetorTeste, OnLineJoinsTheTeamsOpenBatchOfAnEarlierMonth)
{
    lote(7, "202405", 5, 0, 3);
    lote(8, "202405", 6, 0, 1);
    ordem(100, 3);
    ordem(101, 4); // only the first row goes on-line
    caixa::Roteiro r;
    onLine("5");
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(envio().NomeArquivoColetor, "AV00010020243.EOS");
    EXPECT_EQ(loteDaOS(100), "7/202405");
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(situacaoLote(7, "202405"), "0|4|5");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"100:3"}));
    QStringList tipos;
    for (const QString &l : linhas(pasta("online/AV00010020243.EOS")))
        tipos << l.left(3);
    EXPECT_EQ(tipos, QStringList({"A12"})) << "no reference tables on-line";
    EXPECT_TRUE(existe(interface(true) + "/AV00010020243.EOS"));
    EXPECT_EQ(chamadas(), QStringList({"A|AV00010020243.EOS|5|05|2024|7|"}));
    EXPECT_EQ(auditorias(), QStringList({"445 ARQUIVO N:7 ** ARQUIVO DE OS ON-LINE ENVIADO **"}));
}

TEST_F(EnvioColetorTeste, OnLineWithoutAnOpenBatchChangesNothing)
{
    lote(7, "202405", 5, 3);
    ordem(100);
    caixa::Roteiro r;
    onLine("5");
    EXPECT_EQ(r.textos(), QStringList({"Erro ao pesquisar os dados do arquivo."}));
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(situacaoLote(7, "202405"), "3|1|5");
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_FALSE(envio().EnvioColetorOK);
}

TEST_F(EnvioColetorTeste, TheEndMarkerDecidesAndTheSupervisorMayRetryOrGiveUp)
{
    const struct Caso {
        QStringList fins;
        QVector<int> respostas;
        bool ok;
        int chamadas;
    } casos[] = {
        {{"000"}, {}, true, 1},
        {{"001"}, {caixa::No}, false, 1},
        {{"-"}, {caixa::No}, false, 1},
        {{"001", "000"}, {caixa::Yes}, true, 2},
    };
    for (const Caso &c : casos) {
        recomeca();
        ordem(100);
        respostas(c.fins);
        caixa::Roteiro r;
        for (int x : c.respostas)
            r.responde(x);
        porArquivo();
        EXPECT_EQ(envio().EnvioColetorOK, c.ok) << c.fins.join(",").toStdString();
        EXPECT_EQ(chamadas().size(), c.chamadas);
        EXPECT_EQ(r.quantas(), c.respostas.size());
        if (!c.respostas.isEmpty()) {
            EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Ocorreu alguma falha no momento da transmissão dos dados.\n"
                                                          "Deseja tentar novamente?"));
        }
        EXPECT_EQ(loteDaOS(100), c.ok ? "1/202407" : "0/");
        EXPECT_EQ(situacaoLote(1, "202407"), c.ok ? "0|1|5" : "2|1|5");
        EXPECT_EQ(ordensDoLote(1, "202407"), QStringList({c.ok ? "100:0" : "100:2"}));
        EXPECT_EQ(existe(pasta("arquivos/24070001_ERRO.EOS")), !c.ok);
        EXPECT_EQ(existe(interface() + "/24070001_ERRO.EOS"), !c.ok);
        EXPECT_EQ(existe(pasta("arquivos/24070001.EOS")), c.ok);
    }
}

TEST_F(EnvioColetorTeste, AMarkerLeftOnTheCollectorIsOverwrittenOnlyWhenTheSupervisorSaysSoTwice)
{
    const struct Caso {
        QVector<int> respostas; // marker questions, then the failure question
        int chamadas;
        bool ok;
        int auditorias;
    } casos[] = {
        {{caixa::Yes, caixa::Yes}, 1, true, 2},
        {{caixa::No, caixa::Yes}, 1, true, 1}, // refused: no command, then Yes sends anyway
        {{caixa::Yes, caixa::No, caixa::No}, 0, false, 1},
    };
    for (const Caso &c : casos) {
        recomeca();
        ordem(100);
        {
            QFile m(pasta("contas/OS_24070001_5.txt"));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
            m.write("ARQUIVO de OS ENVIADO\r\n");
        }
        caixa::Roteiro r;
        for (int x : c.respostas)
            r.responde(x);
        porArquivo();
        EXPECT_EQ(chamadas().size(), c.chamadas);
        EXPECT_EQ(envio().EnvioColetorOK, c.ok);
        EXPECT_EQ(r.quantas(), c.respostas.size());
        EXPECT_EQ(r.beeps(), 1);
        EXPECT_EQ(auditorias().size(), c.auditorias);
        if (c.auditorias == 2) {
            EXPECT_TRUE(auditorias().contains(
                QString::fromUtf8("445 ORDEM DE SERVIÇO - VIA ARQUIVO Nº 1 ** OBS: ESTE ARQUIVO FOI ENVIADO PARA "
                                  "COLETOR CONTENDO UM ARQUIVO QUE NÃO HAVIA SIDO RECEBIDO **")))
                << auditorias().join("|").toStdString();
        }
        EXPECT_EQ(existe(pasta("arquivos/24070001_ERRO.EOS")), !c.ok);
    }
}

TEST_F(EnvioColetorTeste, AnEmptyWorkTableWritesNothing)
{
    caixa::Roteiro r;
    porArquivo();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETOR"), 0);
    EXPECT_EQ(QDir(pasta("arquivos")).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_FALSE(envio().EnvioColetorOK);
}

TEST_F(EnvioColetorTeste, AWriterThatFailsStopsTheSendUnlessRetried)
{
    ordem(100);
    int falhas = 1;
    RegistraEscritorColetor(SlotDebitos, [&](ContextoArquivo &ctx) {
        ctx.linhas << "A17PARCIAL";
        if (falhas-- > 0)
            throw std::runtime_error("falha do escritor");
    });
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        porArquivo();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.contains("falha do escritor"));
        EXPECT_FALSE(envio().EnvioColetorOK);
        EXPECT_TRUE(envio().ErroArquivoColetor);
        EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETOR"), 0);
        EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETOR_OS"), 0);
        EXPECT_EQ(loteDaOS(100), "0/");
        EXPECT_TRUE(auditorias().isEmpty());
        EXPECT_TRUE(chamadas().isEmpty());
        EXPECT_FALSE(existe(pasta("arquivos/24070001.EOS")));
        EXPECT_TRUE(linhas(pasta("arquivos/24070001_ERRO.EOS")).contains("A17PARCIAL"));
    }
    falhas = 1;
    envio().ErroArquivoColetor = false;
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    porArquivo();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(linhas(pasta("arquivos/24070001.EOS")).count("A17PARCIAL"), 1) << "a retry writes the batch afresh";
    EXPECT_EQ(situacaoLote(1, "202407"), "0|1|5");
}

TEST_F(EnvioColetorTeste, AFailedOnLineSendLeavesTheTeamsBatchOpenAndRenamesTheCopies)
{
    lote(7, "202405", 5, 0, 3);
    ordem(100, 3);
    respostas({"001"});
    caixa::Roteiro r;
    r.responde(caixa::No);
    onLine("5");
    EXPECT_FALSE(envio().EnvioColetorOK);
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(situacaoLote(7, "202405"), "0|4|5");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"100:2"}));
    EXPECT_TRUE(existe(pasta("online/AV00010020243_ERRO.EOS")));
    EXPECT_TRUE(existe(interface(true) + "/AV00010020243_ERRO.EOS"));
}

// An order whose on-line send failed, or that was cancelled from the
// collector, goes on-line again to its team's open batch: its batch row is
// reopened, and each failed send keeps both copies under a free name.
TEST_F(EnvioColetorTeste, AnOrderSentOnLineAgainReopensItsRowAndEveryFailureKeepsItsCopies)
{
    lote(7, "202405", 5, 0, 3);
    // Another order keeps the batch open when this one is cancelled.
    insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", "202405"}, {"num_os", 99}, {"ano_os", 2024},
                                    {"situacao", 0}, {"tipo", 0}, {"baixada", 0}});
    ordem(100, 3);
    const QString programa = pasta("online/AV00010020243"), copia = interface(true) + "/AV00010020243";
    respostas({"001", "001", "000", "000"});
    for (int vez = 1; vez <= 2; ++vez) {
        caixa::Roteiro r;
        r.responde(caixa::No);
        onLine("5");
        EXPECT_FALSE(envio().EnvioColetorOK) << vez;
        EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"99:0", "100:2"})) << vez;
        EXPECT_EQ(loteDaOS(100), "0/");
    }
    for (const QString &base : {programa, copia}) {
        EXPECT_TRUE(existe(base + "_ERRO.EOS")) << base.toStdString();
        EXPECT_TRUE(existe(base + "_ERRO2.EOS")) << base.toStdString();
        EXPECT_FALSE(existe(base + ".EOS")) << base.toStdString();
    }
    {
        caixa::Roteiro r;
        onLine("5");
        EXPECT_TRUE(envio().EnvioColetorOK) << r.textos().join("|").toStdString();
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"99:0", "100:3"}));
        EXPECT_EQ(loteDaOS(100), "7/202405");
        ASSERT_TRUE(Cancela_OSColetor("000100.2024-3", false));
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"99:0", "100:2"}));
        onLine("5");
        EXPECT_TRUE(envio().EnvioColetorOK) << r.textos().join("|").toStdString();
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"99:0", "100:3"}));
        EXPECT_EQ(loteDaOS(100), "7/202405");
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    }
}

// A failed send tells the supervisor what to do, never the driver's text, a
// file device's text or a folder, and leaves the batch as it was.
TEST_F(EnvioColetorTeste, ASendFailureNamesWhatToDoAndNoDriverText)
{
    struct Caso {
        const char *nome;
        std::function<void()> estraga, conserta;
        const char *texto;
    };
    const Caso casos[] = {
        {"a table out of reach", [&] { req().exec("ALTER TABLE OS_COLETOR_OS RENAME TO fora_teste"); },
         [&] { req().exec("ALTER TABLE fora_teste RENAME TO OS_COLETOR_OS"); },
         "Não foi possível gravar o envio no banco de dados. Tente novamente; se o erro persistir, entre em contato "
         "com o suporte."},
        // A folder where the file goes: the file cannot replace it.
        {"a file that cannot be written", [&] { QDir().mkpath(pasta("online/AV00010020243.EOS")); },
         [&] { QDir(pasta("online/AV00010020243.EOS")).removeRecursively(); },
         "Não foi possível gravar o arquivo AV00010020243.EOS. Verifique se há espaço em disco e se a pasta pode ser "
         "gravada."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        lote(7, "202405", 5, 0, 3);
        ordem(100, 3);
        c.estraga();
        caixa::Roteiro r;
        onLine("5");
        c.conserta();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto,
                  QString::fromUtf8("Erro ao gerar o arquivo de O.S para o coletor.\n") + QString::fromUtf8(c.texto));
        EXPECT_FALSE(envio().EnvioColetorOK);
        EXPECT_EQ(situacaoLote(7, "202405"), "0|3|5");
        EXPECT_EQ(loteDaOS(100), "0/");
        EXPECT_FALSE(existe(pasta("online/AV00010020243.EOS")));
    }
}

TEST_F(EnvioColetorTeste, OnLineInterfaceCopiesTakeTheFirstFreeNumberedName)
{
    ordem(100, 3, 10, false);
    QDir().mkpath(interface(true));
    const QString base = interface(true) + "/AV00010020243";
    auto cria = [](const QString &p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    cria(base + ".EOS");
    for (const char *s : {"_ERRO", "_ERRO2"})
        cria(base + s + ".EOS");
    caixa::Roteiro r;
    EXPECT_TRUE(RenomeiaArquivoCancelado(1, 0, 7, "202405", 100, 2024));
    EXPECT_TRUE(existe(base + "_ERRO3.EOS"));
    cria(base + ".EOS");
    for (const char *s : {"_ERRO4", "_ERRO5"})
        cria(base + s + ".EOS");
    EXPECT_TRUE(RenomeiaArquivoCancelado(1, 0, 7, "202405", 100, 2024));
    EXPECT_TRUE(existe(base + "_ERRO6.EOS"));
    EXPECT_FALSE(existe(base + ".EOS"));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_FALSE(RenomeiaArquivoCancelado(1, 0, 7, "202405", 999, 2024));
    EXPECT_EQ(r.textos(), QStringList({QString::fromUtf8("Ordem de serviço não encontrada no banco de dados.\n"
                                                         "Entre em contato com o suporte!")}));
}

TEST_F(EnvioColetorTeste, CancellingRenamesTheProgramCopyWithItsMomentAndTheInterfaceCopyWithout)
{
    QDir().mkpath(interface());
    for (const QString &p : {pasta("arquivos/24070003.EOS"), interface() + "/24070003.EOS"}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(RenomeiaArquivoCancelado(0, 1, 3, "202407", 0, 0));
    const QStringList programa = QDir(pasta("arquivos")).entryList(QDir::Files);
    ASSERT_EQ(programa.size(), 1);
    EXPECT_TRUE(QRegularExpression("^24070003_\\d{6}_\\d{6}_CANCELADO\\.EOS$").match(programa.front()).hasMatch())
        << programa.front().toStdString();
    EXPECT_TRUE(existe(interface() + "/24070003_CANCELADO.EOS"));
}

TEST_F(EnvioColetorTeste, TheServiceManagerGetsEachArgumentWhole)
{
    const ComandoGerenciador c =
        MontaComandoGerenciador("  \"/opt/nurvex manager/nm\" -q ", "E", ArgumentosEnvioArquivo("a;rm -rf x.EOS", " 5 ", true));
    EXPECT_EQ(c.programa, "/opt/nurvex manager/nm");
    EXPECT_EQ(c.argumentos, QStringList({"-q", "E", "a;rm -rf x.EOS", "5", "L"}));
    EXPECT_EQ(ArgumentosEnvioOnLine("AV.EOS", "5", "202405", 12), QStringList({"AV.EOS", "5", "05", "2024", "12"}));
    EXPECT_TRUE(MontaComandoGerenciador("   ", "E", {}).vazio());
}

TEST_F(EnvioColetorTeste, ThePanelReachesTheSendThroughTheRegistryWithItsSendingPanel)
{
    rq::orders::Registra();
    ordem(100);
    QWidget painel;
    auto *quadro = new QWidget(&painel);
    quadro->setObjectName("SSEnviaArquivo");
    auto *rotulo = new QLabel(quadro);
    rotulo->setObjectName("Lblstatusarquivo");
    auto *prg = new QProgressBar(quadro);
    prg->setObjectName("Prg");
    auto *cabo = new QCheckBox(&painel);
    cabo->setObjectName("chkEnvioCabo");
    cabo->setChecked(true);
    QStringList vistos;
    RegistraEscritorColetor(SlotOrdemServico, [&](ContextoArquivo &) {
        vistos << rotulo->text() + (quadro->isVisibleTo(&painel) ? "+" : "-") + QString::number(prg->value());
    });
    envio().EquipeColetor = "5";
    envio().EnvioOnLine = false;
    caixa::Roteiro r;
    ASSERT_TRUE(rq::executaAcaoValores("Gera_ArquivoOSColetor", {}, &painel));
    EXPECT_EQ(vistos, QStringList({"Gravando Membros por Equipe...+1"}));
    EXPECT_FALSE(quadro->isVisibleTo(&painel));
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(chamadas(), QStringList({"E|24070001.EOS|5|L|"}));
    rq::limpaAcoes();
}

// The file's bytes are Windows-1252 with CR LF, whether a line is plain ASCII, Latin-1 letters, other
// characters of the code page or characters it lacks (one "?" each, an emoji as much as a Greek letter).
TEST(ConteudoColetor, LinesAreEncodedLikeTheCodePageLineByLine)
{
    const QStringList casos{"A10 PLAIN", QString::fromUtf8("SÃO JOSÉ ÇÜ ÿ"), QString::fromUtf8("PREÇO € 10 – “X”"),
                            QString()};
    QStringEncoder enc("windows-1252");
    QByteArray esperado;
    for (const QString &l : casos)
        esperado += QByteArray(enc.encode(l + "\r\n"));
    EXPECT_EQ(rq::coletor::ConteudoArquivoColetor(casos), esperado);
    EXPECT_EQ(rq::coletor::ConteudoArquivoColetor({QString::fromUtf8("Ω 漢 😀 É"), QString::fromUtf8("\u0085\u009f")}),
              QByteArray("? ? ? \xC9\r\n??\r\n"));
    EXPECT_EQ(rq::coletor::ConteudoArquivoColetor({QString::fromUtf8("SÃO")}), QByteArray("S\xC3O\r\n"));
    EXPECT_TRUE(rq::coletor::ConteudoArquivoColetor({}).isEmpty());
}

// Written piece by piece, the file has the same bytes as encoded whole, across the pieces' edges and with a
// line longer than a piece.
TEST(ConteudoColetor, LinesWrittenInPiecesGiveTheSameBytes)
{
    QStringList linhas;
    for (int i = 0; i < 3000; ++i)
        linhas << QString::fromUtf8("A60 ÇÃO € ") + QString(i % 400, QChar(u'0' + i % 10));
    linhas << QString(300000, u'X') << QString::fromUtf8("FIM É");
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rq::coletor::GravaLinhasColetor(destino, linhas));
    EXPECT_EQ(destino.data(), rq::coletor::ConteudoArquivoColetor(linhas));
    QBuffer fechado; // not open: every write fails
    EXPECT_FALSE(rq::coletor::GravaLinhasColetor(fechado, linhas));
}

// A batch's send cancelled while an order is sent on-line to it from
// another workstation: the send waits for the cancelling and finds no open
// batch, so the order is not left tagged with a batch that lists it as
// cancelled (PostgreSQL: it would join between the cancelling's statements).
TEST_F(EnvioColetorTeste, AnOrderSentOnLineWhileItsBatchIsCancelledDoesNotJoinIt)
{
    loteDeUmaOrdem();
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "UPDATE \\S*os_coletor_os SET situacao = 2",
        [] { CancelaEnvioGradeErroTransmissao(0, 7, "202405", NomeArquivoLote("202405", 7)); }, [&] { onLine("5"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(situacaoLote(7, "202405").left(2), "2|");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"101:2"}));
    EXPECT_EQ(roteiro.textos(), QStringList({"Erro ao pesquisar os dados do arquivo."}));
}

// The last live order of a batch cancelled while another is sent on-line to
// the batch: the send waits for the cancelling and finds the batch closed,
// so no live order is left in a closed batch (PostgreSQL: it would join
// between the cancelling's check for live orders and the batch's closing).
TEST_F(EnvioColetorTeste, AnOrderSentOnLineWhileItsBatchsLastOrderIsCancelledDoesNotJoinIt)
{
    loteDeUmaOrdem();
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    bool cancelou = false;
    const Intercalado r = intercala(
        b, "UPDATE \\S*OS_COLETOR SET situacao = 2", [&] { cancelou = Cancela_OSColetor("000101.2024-4", false); },
        [&] { onLine("5"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(cancelou);
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(situacaoLote(7, "202405").left(2), "2|");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"101:2"}));
    EXPECT_EQ(roteiro.textos(), QStringList({"Erro ao pesquisar os dados do arquivo."}));
}

// The same, with the other workstation's batch count pinned between the
// cancelling's look for live orders and its closing of the batch: the
// count waits for the batch the cancelling holds and finds it closed, so
// the closed batch counts no order it does not have (PostgreSQL: counted
// in, the batch was then closed with it).
TEST_F(EnvioColetorTeste, ABatchCountedInWhileItsLastOrderIsCancelledIsClosedWithoutIt)
{
    loteDeUmaOrdem();
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    bool cancelou = false;
    std::optional<LoteAberto> contado;
    const Intercalado r = intercala(
        b, "UPDATE \\S*OS_COLETOR SET situacao = 2", [&] { cancelou = Cancela_OSColetor("000101.2024-4", false); },
        [&] {
            db::Connection &c = rq::ConexaoRequerimento();
            db::Transaction t(c);
            contado = SomaOrdemLoteAberto(c, "5", 100, kAno, QDateTime::currentDateTime());
            t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(cancelou);
    EXPECT_FALSE(contado.has_value());
    EXPECT_EQ(situacaoLote(7, "202405"), "2|1|5");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"101:2"}));
    EXPECT_TRUE(roteiro.textos().isEmpty()) << roteiro.textos().join("|").toStdString();
}

// The team's batch cancelled on another workstation after an on-line send
// found it open and before the send counts the order in: the send reads the
// batch again under its lock and stops, so the order joins no cancelled
// batch (SQLite: the cancelling waits for the send, then takes the order out
// with the batch).
TEST_F(EnvioColetorTeste, ABatchCancelledBetweenAnOnLineSendsLookAndItsWriteTakesNoOrder)
{
    loteDeUmaOrdem();
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "^SELECT situacao FROM \\S*os_coletor_os", [&] { onLine("5"); },
        [] { CancelaEnvioGradeErroTransmissao(0, 7, "202405", NomeArquivoLote("202405", 7)); });
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(loteDaOS(101), "0/");
    if (usaPostgres()) {
        EXPECT_FALSE(envio().EnvioColetorOK);
        EXPECT_EQ(situacaoLote(7, "202405"), "2|1|5");
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"101:2"}));
        EXPECT_EQ(roteiro.textos(), QStringList({"Erro ao pesquisar os dados do arquivo."}));
    } else {
        EXPECT_EQ(situacaoLote(7, "202405"), "2|2|5");
        EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"100:2", "101:2"}));
    }
}

// A batch's send cancelled while another workstation cancels one of its
// orders: both take the order's rows before the batch's, so the order's
// cancelling waits for the batch's and then finds its order cancelled
// already (PostgreSQL: each held what the other wanted, a deadlock).
TEST_F(EnvioColetorTeste, CancellingABatchAndOneOfItsOrdersAtOnceNeverDeadlocks)
{
    loteDeUmaOrdem();
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    bool cancelou = true;
    const Intercalado r = intercala(
        b, "UPDATE \\S*os SET numarq = 0",
        [] { CancelaEnvioGradeErroTransmissao(0, 7, "202405", NomeArquivoLote("202405", 7)); },
        [&] { cancelou = Cancela_OSColetor("000101.2024-4", false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_FALSE(cancelou);
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(situacaoLote(7, "202405").left(2), "2|");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"101:2"}));
    ASSERT_EQ(roteiro.textos().size(), 1);
    EXPECT_TRUE(roteiro.textos().front().startsWith(
        QString::fromUtf8("Não foi encontrado nenhum registro de envio para o coletor para a O.S 000101.2024-4.")));
}

// An order cancelled from its batch before, sent on-line to it again while
// the batch's send is cancelled: the send takes the order, its row in the
// batch, then the batch, as the cancelling does, so the cancelling waits
// for it and then takes the order out with the batch (PostgreSQL: the send
// held the batch and waited for the order's batch row the cancelling held,
// a deadlock).
TEST_F(EnvioColetorTeste, AnOrderSentOnLineAgainWhileItsBatchIsCancelledNeverDeadlocks)
{
    loteDeUmaOrdem();
    insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", "202405"}, {"num_os", 100}, {"ano_os", kAno},
                                    {"situacao", 2}, {"tipo", 0}, {"baixada", 0}});
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "UPDATE \\S*os SET numarq = \\?", [&] { onLine("5"); },
        [] { CancelaEnvioGradeErroTransmissao(0, 7, "202405", NomeArquivoLote("202405", 7)); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(roteiro.textos().isEmpty()) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(loteDaOS(100), "0/");
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(situacaoLote(7, "202405"), "2|2|5");
    EXPECT_EQ(ordensDoLote(7, "202405"), QStringList({"100:2", "101:2"}));
}

// Number 100 issued to request 100 and, later, to request 50: the panel's
// line names the number only, and the send tags the lowest request's order
// alone, both by file and on-line.
TEST_F(EnvioColetorTeste, AnOrderNumberIssuedTwiceTagsOnlyTheLowestRequestsOrder)
{
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "on-line" : "by file");
        recomeca();
        tiraChaveOS(req());
        lote(7, "202405", 5, 0, 1);
        ordem(100);
        insere(req(), "Requerimento", {{"Num_requerimento", 50}, {"Data_ref_requerimento", kRef},
                                       {"Tipo_requerimento", 10}, {"Situacao", 3}});
        insere(req(), "OS", {{"num_os", 100}, {"ano_os", kAno}, {"dv_os", 3}, {"num_requerimento", 50},
                             {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"observacao", "ANTES"},
                             {"numarq", 0}, {"dataprocarq", ""}});
        req().exec("UPDATE OS SET numarq = 0, dataprocarq = '' WHERE num_requerimento = 100");
        caixa::Roteiro r;
        online ? onLine("5") : porArquivo("5");
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        const auto ordemDe = [&](int numReq) {
            const db::Row o =
                req().query("SELECT numarq, dataprocarq, observacao FROM OS WHERE num_requerimento = ?", {numReq})
                    .front();
            return o.text("numarq") + "/" + o.text("dataprocarq") + "|" + o.text("observacao");
        };
        EXPECT_EQ(ordemDe(50), online ? "7/202405| " : "1/202407| ");
        EXPECT_EQ(ordemDe(100), "0/|ANTES");
    }
}

// A file sending two orders listed against their key order while another
// workstation takes both by key and writes them: the send holds them by key
// before it tags them, so the other waits for the send and then writes
// over its tags (PostgreSQL: with the orders taken in the panel's order,
// the send held the second order and wanted the first the other held, a
// deadlock).
TEST_F(EnvioColetorTeste, AFileSentWhileAnotherWorkstationWritesItsOrdersByKeyLeavesBothDone)
{
    ordem(101, 4);
    ordem(100);
    caixa::Roteiro r;
    SegundaEstacao b(params);
    const Intercalado x = intercala(
        b, "^UPDATE \\S*os_coletor_os SET situacao = \\?, tipo = 0", [&] { porArquivo(); },
        [&] {
            db::Transaction t(req());
            for (int num : {100, 101})
                req().query("SELECT num_os FROM OS WHERE num_os = ? AND ano_os = ?" + req().dialect().forUpdate(),
                            {num, kAno});
            req().exec("UPDATE OS SET observacao = 'OUTRA' WHERE num_os IN (100, 101)");
            t.commit();
        });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_TRUE(envio().EnvioColetorOK);
    EXPECT_EQ(loteDaOS(100), "1/202407");
    EXPECT_EQ(loteDaOS(101), "1/202407");
    EXPECT_EQ(ordensDoLote(1, "202407"), QStringList({"100:0", "101:0"}));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS WHERE observacao = 'OUTRA'").toInt(), 2);
    // The send writes the orders it already holds by key in the panel's
    // order; the lock-order check, which compares holds by their condition
    // columns, cannot tell that from an order taken out of key order.
    rqtest::travas::recolhe();
}

// Orders the panel marked and another workstation then closed, cancelled or
// sent to another team's collector: the send holds each one, leaves those
// out of the file and the batch (sent again it would leave the other
// collector's batch), and says so once its transaction has ended; an
// on-line send of such an order sends nothing and opens no batch row.
TEST_F(EnvioColetorTeste, OrdersClosedOrCancelledAfterThePanelMarkedThemAreLeftOut)
{
    ordem(100);
    ordem(101, 4);
    ordem(102, 5);
    ordem(103, 6);
    RegistraEscritorColetor(SlotOrdemServico, [](ContextoArquivo &ctx) {
        ctx.linhas << "A10" + QString::number(ctx.ordemAtual->numOS);
    });
    SegundaEstacao b(params);
    b.req().exec("UPDATE OS SET situacao = '3' WHERE num_os = 101");
    b.req().exec("UPDATE OS SET situacao = '2' WHERE num_os = 102");
    lote(4, "202406", 9, 0);
    b.req().exec("UPDATE OS SET numarq = 4, dataprocarq = '202406' WHERE num_os = 103");
    caixa::Roteiro r;
    porArquivo();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.ultima().texto,
              u8("O.S's alteradas em outra estação depois de marcadas no painel, deixadas fora do arquivo: 3.\n"
                 "A O.S 000101.2024 foi alterada em outra estação: agora está executada. Nada foi feito.\n"
                 "A O.S 000102.2024 foi alterada em outra estação: agora está cancelada. Nada foi feito.\n"
                 "A O.S 000103.2024 foi alterada em outra estação: agora está no lote 0004 de 06/2024 do coletor. "
                 "Nada foi feito."));
    EXPECT_TRUE(envio().EnvioColetorOK);
    QStringList a10;
    for (const QString &l : linhas(pasta("arquivos/24070001.EOS")))
        if (l.startsWith("A10"))
            a10 << l;
    EXPECT_EQ(a10, QStringList{"A10100"});
    EXPECT_EQ(loteDaOS(100), "1/202407");
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(loteDaOS(102), "0/");
    EXPECT_EQ(loteDaOS(103), "4/202406");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 103").toString(), "ANTES");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 101").toString(), "ANTES");
    EXPECT_EQ(situacaoLote(1, "202407"), "0|1|5");
    EXPECT_EQ(ordensDoLote(1, "202407"), QStringList({"100:0"}));

    // On-line, the order executed elsewhere: nothing sent, no batch touched.
    lote(7, "202405", 5, 0, 3);
    req().exec("DELETE FROM " + tabela);
    linhaTrabalho(101, 4);
    caixa::Roteiro r2;
    onLine("5");
    ASSERT_EQ(r2.quantas(), 1) << r2.textos().join("|").toStdString();
    EXPECT_TRUE(r2.ultima().texto.endsWith(u8("A O.S 000101.2024 foi alterada em outra estação: agora está executada. "
                                              "Nada foi feito.")));
    EXPECT_EQ(loteDaOS(101), "0/");
    EXPECT_EQ(situacaoLote(7, "202405"), "0|3|5");
    EXPECT_TRUE(ordensDoLote(7, "202405").isEmpty());
}
