// After a closing: the request of an automatic-transfer type goes to the
// accounts database when ready, the closing's charge marks are undone when
// it did not go, and today's reconnections are checked.

#include "baixa_commit_teste.h"
#include "harness/espera.h"
#include "harness/textos.h"

#include "common/janelas.h"
#include "orders/closing/baixa_transferencia.h"
#include "transfer/registra.h"
#include "transfer/transferencia.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace rq;
using namespace rqtest;

class TransferenciaBaixa : public CommitBaixa {
public:
    void SetUp() override
    {
        CommitBaixa::SetUp();
        estado().ModoDesenvolvimento = true;
        antes_ = transf::escritoresTransf();
    }
    void TearDown() override
    {
        transf::escritoresTransf() = antes_;
        CommitBaixa::TearDown();
    }
    // An automatic type that bills nothing; request 100 of connection 77.
    void automatico(const Campos &maisTipo = {}, const Campos &maisReq = {})
    {
        Campos t{{"Informa_Contas_e_Consumo", "A"}, {"emite_Conta", "N"}, {"tipo", 2}, {"cod_servicoCC", 0}};
        t.insert(t.end(), maisTipo.begin(), maisTipo.end());
        Campos r{{"Cod_ligacao", 77}, {"ArqGeradoContasConsumo", "N"}, {"observacaoReq", ""}, {"Tipo_Cobranca", 0}};
        r.insert(r.end(), maisReq.begin(), maisReq.end());
        basico(t, r);
        insere(contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"},
                                      {"OS_divide_natureza", "N"}});
        ligacao(77);
        cadastros();
    }
    // The order's writer of the engine; `falha` makes it refuse.
    void escritor(bool falha)
    {
        transf::Escritores e;
        e.Atualiza_CC_OS = [falha](transf::MotorTransf &m) {
            m.vErroTransf = falha;
            return !falha;
        };
        transf::escritoresTransf() = e;
    }
    QString marca(int num = 100)
    {
        const db::Row r = req().query("SELECT Situacao, ArqGeradoContasConsumo FROM Requerimento WHERE "
                                      "num_requerimento = ?",
                                      {num})
                              .front();
        return r.text("Situacao").trimmed() + "|" + r.text("ArqGeradoContasConsumo").trimmed();
    }
    // A moment of today, whenever the test runs.
    static QDateTime hojeCedo() { return QDate::currentDate().startOfDay().addSecs(60); }
    transf::Escritores antes_;
};

// End to end: the closing commits, the engine runs for its request, and a
// request that did not go loses the closing's charge marks.
TEST_F(TransferenciaBaixa, AClosingTransfersItsRequestOrUndoesItsChargeMarks)
{
    transf::Registra();
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        recomeca();
        automatico();
        insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                    {"cod_servico_e_outros", 10}, {"origem", 0}, {"num_os", 12}, {"ano_os", kAno},
                                    {"Situacao", 2}});
        escritor(falha);
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        janela->TxtObservacao->setText("COBRAR NA CONTA [&]");
        janela->cmdAtualizar_Click();
        ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(janela->vvVerificaTransfDadosCC, !falha);
        EXPECT_EQ(marca(), falha ? "4|N" : "5|S");
        EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString().trimmed(),
                  falha ? "COBRAR NA CONTA" : "COBRAR NA CONTA [&]");
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Orcamento").toInt(), falha ? 0 : 2);
        // The clerk learns the order is closed while its request still waits.
        EXPECT_EQ(roteiro.textos().filter(u8("ainda não foi transferido para o banco de contas")).size(), falha ? 1 : 0)
            << roteiro.textos().join("|").toStdString();
        fecha();
    }
}

// The readiness rule, through the entry the transfer area registers
// (recorded here): who is handed over and who waits.
TEST_F(TransferenciaBaixa, OnlyAReadyRequestIsHandedOver)
{
    struct Caso {
        const char *nome;
        Campos tipo, pedido;
        bool dividida; // a split-nature connection request, loaded order in state 3
        qint32 seguinte; // judge this other request of the same type instead
        bool entrega;
    };
    const Caso casos[] = {
        {"ready", {}, {{"Situacao", 4}}, false, 0, true},
        {"unpaid bill", {{"emite_Conta", "S"}}, {{"Situacao", 1}}, false, 0, false},
        {"paid with bill", {{"emite_Conta", "S"}}, {{"Situacao", 4}}, false, 0, true},
        {"misc without connection", {}, {{"Situacao", 4}, {"Cod_ligacao", 0}}, false, 0, false},
        {"connection type without connection", {{"tipo", 1}}, {{"Situacao", 4}, {"Cod_ligacao", 0}}, false, 0, true},
        {"work not finished", {}, {{"Situacao", 3}}, false, 0, false},
        {"split nature, order done", {}, {{"Situacao", 3}}, true, 0, true},
        {"follow-up of a split order", {}, {{"Situacao", 3}}, true, 101, false},
        {"not automatic", {{"Informa_Contas_e_Consumo", "T"}}, {{"Situacao", 4}}, false, 0, false},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        automatico(k.tipo, k.pedido);
        requerimento(101, 1, k.pedido);
        insere(req(), "espelho_conta", {{"Num_requerimento", 100}, {"Data_ref_requerimento", kRef}, {"Tipo", 1},
                                        {"Indice", 1}});
        insere(req(), "espelho_conta", {{"Num_requerimento", 101}, {"Data_ref_requerimento", kRef}, {"Tipo", 1},
                                        {"Indice", 1}});
        QStringList entregues;
        registraAcaoValores("TransfereRequerimentoBaixa", [&](const QStringList &v, QWidget *chamador) {
            entregues << v.mid(0, 3).join("/") + "/" + v.value(4);
            chamador->setProperty("vvVerificaTransfDadosCC", true);
        });
        caixa::Roteiro roteiro;
        abre();
        buscaOS("00001220243");
        req().exec("UPDATE OS SET situacao = '3' WHERE num_os = 12");
        janela->vPedidoLigacao = k.dividida;
        janela->vOSDivideNatureza = k.dividida ? "X" : "N";
        const qint32 num = k.seguinte ? k.seguinte : 100;
        janela->AtualizaContaseConsumo(num, kRef);
        EXPECT_EQ(entregues, k.entrega ? QStringList{QString::number(num) + "/" + kRef + "/" +
                                                     (k.seguinte ? QString() : janela->vNumOS) + "/0"}
                                       : QStringList{});
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        fecha();
    }
}

// Today's reconnections still inactive in the register are logged, one
// line each, and the clerk is warned; the whole day counts.
TEST_F(TransferenciaBaixa, ReconnectionsStillInactiveAreLoggedAndWarned)
{
    automatico();
    QTemporaryDir pasta;
    estado().DirExe_Contas = pasta.path();
    ligacao(5, {{"Situacao", "D"}});
    ligacao(6, {{"Situacao", "A"}});
    const QDateTime hoje = QDate::currentDate().startOfDay();
    for (const auto &[cod, quando] : std::vector<std::pair<int, QDateTime>>{
             {5, hoje.addSecs(23 * 3600 + 59 * 60 + 30)}, {6, hoje.addSecs(3600)}, {5, hoje.addSecs(-60)}, {9, hoje}})
        insere(contas(), "Auditoria", {{"operacao", 506}, {"Cod_Ligacao", cod}, {"Data_operacao", quando}});
    caixa::Roteiro roteiro;
    abre();
    janela->subVerificaReligacao();
    const QStringList logs = QDir(pasta.path()).entryList({"LogReligacao_*.txt"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.front().size(), QString("LogReligacao_ddmmyyyyhhmmss.txt").size());
    QFile f(QDir(pasta.path()).filePath(logs.front()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), u8("Código de Ligação com problema: 5\r\n"));
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto,
              u8("ATENÇÃO!\rAlguns usuários que foram religados continuam com a situação desligado! Verifique!"));
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de dados");
}

// A connection without a situation is no active one.
TEST_F(TransferenciaBaixa, AReconnectionWithoutASituationIsLogged)
{
    automatico();
    QTemporaryDir pasta;
    estado().DirExe_Contas = pasta.path();
    ligacao(7);
    ligacao(8, {{"Situacao", "A"}});
    for (int cod : {7, 8})
        insere(contas(), "Auditoria", {{"operacao", 506}, {"Cod_Ligacao", cod}, {"Data_operacao", hojeCedo()}});
    caixa::Roteiro roteiro;
    abre();
    janela->subVerificaReligacao();
    const QStringList logs = QDir(pasta.path()).entryList({"LogReligacao_*.txt"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile f(QDir(pasta.path()).filePath(logs.front()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), u8("Código de Ligação com problema: 7\r\n"));
}

// After a closing the request goes across as its type stood in the
// closing's transaction, not as the window loaded it; a type that does not
// go across still has today's reconnections checked.
TEST_F(TransferenciaBaixa, TheTransferFollowsTheTypeAsTheClosingReadIt)
{
    for (const QString depois : {"A", "T"}) {
        SCOPED_TRACE(depois.toStdString());
        recomeca();
        automatico({{"Informa_Contas_e_Consumo", depois == "A" ? "T" : "A"}});
        QTemporaryDir pasta;
        estado().DirExe_Contas = pasta.path();
        ligacao(5, {{"Situacao", "D"}});
        insere(contas(), "Auditoria", {{"operacao", 506}, {"Cod_Ligacao", 5}, {"Data_operacao", hojeCedo()}});
        // Outlives the test: the entry stays registered.
        auto entregues = std::make_shared<QStringList>();
        registraAcaoValores("TransfereRequerimentoBaixa", [entregues](const QStringList &v, QWidget *chamador) {
            *entregues << v.value(0);
            chamador->setProperty("vvVerificaTransfDadosCC", true);
        });
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        req().exec("UPDATE Tipo_Requerimento SET Informa_Contas_e_Consumo = ?", {depois});
        janela->cmdAtualizar_Click();
        ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(*entregues, depois == "A" ? QStringList{"100"} : QStringList{});
        EXPECT_EQ(QDir(pasta.path()).entryList({"LogReligacao_*.txt"}, QDir::Files).size(), 1);
        EXPECT_EQ(roteiro.textos().filter(u8("continuam com a situação desligado")).size(), 1)
            << roteiro.textos().join("|").toStdString();
        fecha();
    }
}

// A split-nature request waits while it has both an open inspection and an
// open work order, unless the transfer already took its first part.
TEST_F(TransferenciaBaixa, OpenInspectionAndWorkOrdersAreFoundTogether)
{
    struct Caso {
        const char *segunda; // situation of the inspection order
        const char *obs;
        bool esperado;
    };
    basico();
    os(13, 100, {{"natureza", "VISTORIA 01 AGUA"}});
    caixa::Roteiro roteiro;
    abre();
    for (const Caso &k : {Caso{"0", "", true}, Caso{"3", "", false}, Caso{"0", "PARCIAL %TRANSF", false}}) {
        req().exec("UPDATE OS SET situacao = ? WHERE num_os = 13", {k.segunda});
        req().exec("UPDATE Requerimento SET observacaoReq = ?", {k.obs});
        const db::Row r = req().query("SELECT * FROM Requerimento").front();
        EXPECT_EQ(janela->Verifica_OSAbertasVistoria(r), k.esperado) << k.segunda << k.obs;
    }
    // An inspection written in any case is one, on both backends.
    req().exec("UPDATE OS SET situacao = '0', natureza = ? WHERE num_os = 13", {u8("Vistoria 01 água")});
    req().exec("UPDATE Requerimento SET observacaoReq = ''");
    EXPECT_TRUE(janela->Verifica_OSAbertasVistoria(req().query("SELECT * FROM Requerimento").front()));
}

// The readiness rule as a routine, without a window: a request or a type
// not found is told as data, and who waits and who goes is decided from the
// rows alone (a split-nature order by its own state).
TEST_F(TransferenciaBaixa, TheReadinessOfARequestIsDecidedWithoutAWindow)
{
    struct Caso {
        const char *nome;
        Campos tipo, pedido;
        qint32 num;
        const char *situacaoOS; // "": not a split-nature order
        QString aviso;
        bool espera, transfere;
    };
    const Caso casos[] = {
        {"no such request", {}, {}, 999, "", u8("Atenção...! Requerimento não encontrado...!"), false, false},
        {"its type gone", {}, {{"tipo_requerimento", 55}}, 100, "",
         u8("Tipo de requerimento (055) não encontrado. Verifique...!"), false, false},
        {"not automatic", {{"Informa_Contas_e_Consumo", "T"}}, {{"Situacao", 4}}, 100, "", "", false, false},
        {"unpaid bill", {{"emite_Conta", "S"}}, {{"Situacao", 1}}, 100, "", "", true, false},
        {"work not finished", {}, {{"Situacao", 3}}, 100, "", "", true, false},
        {"split nature, order done", {}, {{"Situacao", 3}}, 100, "3", "", false, true},
        {"split nature, order open", {}, {{"Situacao", 3}}, 100, "0", "", true, false},
        {"misc without connection", {}, {{"Situacao", 4}, {"Cod_ligacao", 0}}, 100, "", "", false, false},
        {"ready", {}, {{"Situacao", 4}}, 100, "", "", false, true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        automatico(k.tipo, k.pedido);
        insere(req(), "espelho_conta", {{"Num_requerimento", 100}, {"Data_ref_requerimento", kRef}, {"Tipo", 1},
                                        {"Indice", 1}});
        req().exec("UPDATE OS SET situacao = ? WHERE num_os = 12", {QString(k.situacaoOS).isEmpty() ? "0" : k.situacaoOS});
        baixa::PedidoTransferencia p{k.num, kRef, true, QString(k.situacaoOS) != "", {12, kAno, 100, kRef}};
        const baixa::ProntidaoTransferencia r = baixa::ProntoParaTransferir(req(), p);
        EXPECT_EQ(r.aviso ? r.aviso->texto : QString(), k.aviso);
        EXPECT_EQ(r.tipo.names().isEmpty(), !k.aviso.isEmpty());
        EXPECT_EQ(r.espera, k.espera);
        EXPECT_EQ(r.transfere, k.transfere);
    }
}

// The loaded order's own request is judged with its order; any other is a
// follow-up judged on itself, whatever number it shares.
TEST(PedidoTransferenciaBaixa, OnlyTheLoadedOrdersRequestIsItsOwn)
{
    EstadoBaixa e;
    e.vNumOS = "00001220241";
    e.rsOS = db::Row({"num_requerimento", "data_ref_requerimento"}, {100, "032024 "});
    e.vPedidoLigacao = true;
    e.vOSDivideNatureza = "X";
    e.vInfoLacre.numLacre = "L-9";
    e.vInfoLacre.idLacre = 3;
    const struct {
        qint32 num;
        const char *ref;
        const char *numOS;
        bool propria;
    } casos[] = {
        {100, "032024", "00001220241", true},
        {100, " 032024", "00001220241", true},
        {100, "042024", "00001220241", false}, // the same number in another month
        {101, "032024", "00001220241", false},
        {100, "032024", " ", false},            // no order loaded
    };
    for (const auto &c : casos) {
        e.vNumOS = c.numOS;
        const baixa::PedidoTransferencia p = baixa::PedidoDaBaixa(e, c.num, c.ref);
        EXPECT_EQ(p.propria, c.propria) << c.num << " " << c.ref << " [" << c.numOS << "]";
        EXPECT_EQ(p.divideNatureza, c.propria) << c.num << " " << c.ref;
        const QStringList args = baixa::ArgumentosTransferencia(e, p);
        ASSERT_EQ(args.size(), 5);
        EXPECT_EQ(args[0], QString::number(c.num));
        EXPECT_EQ(args[1], QString(c.ref).trimmed());
        EXPECT_EQ(args[2], c.propria ? QString(c.numOS) : QString());
        EXPECT_EQ(args[3], e.vInfoLacre.texto());
        EXPECT_EQ(args[4], "0");
    }
    e.vNumOS = "00001220241";
    const baixa::PedidoTransferencia p = baixa::PedidoDaBaixa(e, 100, "032024");
    ASSERT_EQ(p.chaveOS.size(), 4);
    EXPECT_EQ(p.chaveOS[0].toInt(), 12);
    EXPECT_EQ(p.chaveOS[1].toInt(), 2024);
    EXPECT_EQ(p.chaveOS[2].toInt(), 100);
    e.vOSDivideNatureza = "N";
    EXPECT_FALSE(baixa::PedidoDaBaixa(e, 100, "032024").divideNatureza);
    e.vEmTransacao = true;
    EXPECT_EQ(baixa::ArgumentosTransferencia(e, p).last(), "1");
}
