#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "platform/db/reserva.h"
#include "harness/duas_estacoes.h"
#include "harness/espera.h"
#include "harness/textos.h"
#include "common/janelas.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"
#include "transfer/registra.h"
#include "transfer/transferencia.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

const QString kRefT = "202403";

// Request types of the fixtures: (code, kind, bill, orders, cut).
struct TipoT {
    int cod, tipo;
    const char *conta, *os, *corte;
};

} // namespace

class Transferencia : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
    }
    void controleT(int leituraComImp = 0, const char *osDivide = "N")
    {
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"},
                {"LeituraComImpConta", leituraComImp}, {"OS_divide_natureza", osDivide}});
        contas().exec("UPDATE UltNum_ligacao SET num_ligacao = 100 WHERE indice = 1");
    }
    void tipos(std::initializer_list<TipoT> ts)
    {
        for (const TipoT &t : ts)
            insere(req(), "Tipo_Requerimento",
                   {{"Cod_requerimento", t.cod}, {"tipo", t.tipo}, {"emite_Conta", t.conta}, {"emite_os", t.os},
                    {"corte_relig", t.corte}, {"Informa_Contas_e_Consumo", "T"}, {"cod_servicoCC", 0}});
    }
    void pedido(qint32 num, int tipo, int situacao, qint32 cod, const char *arq = "N")
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefT}, {"tipo_requerimento", tipo},
                {"Situacao", situacao}, {"Cod_ligacao", cod}, {"ArqGeradoContasConsumo", arq},
                {"dv_requerimento", 7}, {"observacaoReq", ""}, {"Tipo_Cobranca", 0}});
    }
    void ordem(qint32 num, qint32 numOS, const char *situacao, const char *natureza = "LIGACAO DE AGUA")
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", 2024}, {"num_requerimento", num}, {"data_ref_requerimento", kRefT},
                {"situacao", situacao}, {"natureza", natureza}});
    }
    QList<int> posicoes(qint32 num)
    {
        QList<int> out;
        for (const db::Row &r :
             req().query("SELECT Posicao FROM LogTransfDados WHERE Num_requerimento = ? ORDER BY Indice", {num}))
            out << int(r.integer("Posicao"));
        return out;
    }
    QString marca(qint32 num)
    {
        const db::Rows r = req().query("SELECT Situacao, ArqGeradoContasConsumo, Cod_ligacao FROM Requerimento "
                                       "WHERE num_requerimento = ?",
                                       {num});
        return r.front().text("Situacao") + "|" + r.front().text("ArqGeradoContasConsumo") + "|" +
               r.front().text("Cod_ligacao");
    }
    QStringList auditorias(const char *operacao)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE operacao = ? ORDER BY Auditoria",
                                               {QString(operacao).toInt()}))
            out << r.text("Auditoria");
        return out;
    }
    static QString chave(qint32 num) { return QString("%1").arg(num, 6, 10, QChar('0')) + kRefT; }
    static InicioTransf lista(std::initializer_list<qint32> nums)
    {
        InicioTransf in;
        in.vOrigemForm = 2;
        for (qint32 n : nums)
            in.vArrayRequerimento << chave(n);
        in.vArrayIndice = qint16(in.vArrayRequerimento.size());
        return in;
    }
    // Writes a charge of the request into the accounts database, as the
    // work-order writer would; fails for the numbers asked.
    static Escritores escritoresTeste(QSet<qint64> falham = {})
    {
        Escritores e;
        e.Atualiza_CC_OS = [falham](MotorTransf &m) {
            m.conexao().exec("INSERT INTO " + m.tabContas("leitura_e_outros") +
                                 " (cod_ligacao, cod_servico, data_ref, valor) VALUES (?, 99, ?, 1)",
                             {m.rsRequerimento.integer("Cod_ligacao"), m.rsRequerimento.text("num_requerimento")});
            if (falham.contains(m.rsRequerimento.integer("Num_requerimento"))) {
                m.vErroTransf = true;
                return false;
            }
            return true;
        };
        e.Atualiza_CC_NovaLigacao = [](MotorTransf &m) {
            const qint32 cod = m.NovoCodigoLigacao();
            m.conexao().exec("INSERT INTO " + m.tabContas("usuario") + " (cod_ligacao) VALUES (?)", {cod});
            m.conexao().exec("UPDATE " + m.tabReq("Requerimento") + " SET Cod_ligacao = ? WHERE num_requerimento = ?",
                             {cod, m.rsRequerimento.integer("Num_requerimento")});
            m.vCod_LigacaoCriado = QString::number(cod);
            m.vLigacaoOSExecutada = true;
            return true;
        };
        e.AtualizaDadosUsuarioCC = [](MotorTransf &m, int item) {
            m.rsUsuario.define("nome", m.rsUsuario.valor("nome").toString() + QString::number(item));
            return item != 4;
        };
        return e;
    }
    int linhas(db::Connection &c, const QString &sql, const db::Binds &b = {})
    {
        return c.scalar(sql, b, 0).toInt();
    }
    static InicioTransf tela()
    {
        InicioTransf in;
        in.vArrayIndice = 1;
        in.SQLString = "SELECT * FROM Requerimento ORDER BY num_requerimento";
        return in;
    }
    // Requests 1 to 3 of a fee-only kind, in state 4.
    void tresPedidosDeTaxa()
    {
        controleT();
        tipos({{13, 2, "N", "N", ""}});
        for (qint32 n : {1, 2, 3})
            pedido(n, 13, 4, 77);
    }
    // The test writers, request 1 running long enough to close its group
    // (SQLite commits small groups; the program's events run between them).
    static Escritores primeiroLongo()
    {
        Escritores e = escritoresTeste();
        const auto grava = e.Atualiza_CC_OS;
        e.Atualiza_CC_OS = [grava](MotorTransf &m) {
            if (m.rsRequerimento.integer("Num_requerimento") == 1)
                QThread::msleep(MotorTransf::kGrupoMs + 20);
            return grava(m);
        };
        return e;
    }
    // Times of charge of a request by the test writers.
    int cobrancas(qint32 num)
    {
        return linhas(contas(), "SELECT COUNT(*) FROM leitura_e_outros WHERE cod_servico = 99 AND data_ref = ?",
                      {QString::number(num)});
    }
};

// Each request of one list run ends as the decision says; a request that
// fails is undone whole while the requests after it are still marked.
TEST_F(Transferencia, AListRunDecidesEachRequestAndUndoesOnlyTheFailedOnes)
{
    controleT();
    tipos({{10, 2, "S", "N", ""}, {11, 2, "N", "S", ""}, {12, 1, "N", "S", ""}, {13, 2, "N", "N", ""},
           {14, 3, "N", "N", ""}, {15, 0, "N", "N", ""}, {16, 9, "N", "N", ""}});
    usuario(77, {{"nome", "ANA"}});
    usuario(78, {{"nome", "BIA"}});
    pedido(1, 10, 1, 77); // unpaid slip
    insere(req(), "Espelho_conta",
           {{"Num_requerimento", 1}, {"Data_ref_requerimento", kRefT}, {"Tipo", 5}, {"Indice", 1}, {"valor", "10"},
            {"situacao", "0"}});
    pedido(2, 10, 1, 77); // slip paid: applied and marked
    insere(req(), "Espelho_conta",
           {{"Num_requerimento", 2}, {"Data_ref_requerimento", kRefT}, {"Tipo", 5}, {"Indice", 1}, {"valor", "10"},
            {"situacao", "1"}});
    pedido(3, 11, 3, 77);  // orders not done
    pedido(4, 12, 3, 0);   // connection request, orders not done, mode "N"
    pedido(5, 13, 4, 0);   // no connection: accepted, not marked
    pedido(6, 12, 4, 0);   // connection made, remaining order in state 2
    ordem(6, 1, "2");
    pedido(7, 13, 4, 77);  // writer fails after writing
    pedido(8, 13, 4, 77);  // after a failure, still marked
    pedido(9, 14, 4, 77);  // P: taken again, marked
    req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = 'P' WHERE num_requerimento = 9");
    pedido(10, 15, 4, 78); // registration change, items 3 and 1
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 3}, {"num_requerimento", 10}, {"data_ref_requerimento", kRefT}});
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 1}, {"num_requerimento", 10}, {"data_ref_requerimento", kRefT}});
    pedido(11, 15, 4, 78); // registration change whose item 4 fails
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 4}, {"num_requerimento", 11}, {"data_ref_requerimento", kRefT}});
    pedido(12, 15, 4, 555); // registration change of an unknown connection
    pedido(13, 16, 4, 77);  // kind without writer: marked, nothing written
    pedido(14, 13, 4, 77, "S"); // already sent: passed over

    caixa::Roteiro r;
    MotorTransf m(lista({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    m.defineEscritores(escritoresTeste({7}));
    m.InicioAtualizacao();

    const QList<int> ini{1, 3, 4, 5, 7, 100};
    const QList<int> critica{111, 113, 115, 122, 125, 200};
    const QList<int> marcado{128, 129, 134, 135, 136, 9, 11};
    struct Caso {
        qint32 num;
        QList<int> pos;
        QString marca;
    };
    const Caso casos[] = {
        {1, ini + QList<int>{101, 102, 9, 11}, "1|N|77"},
        {2, ini + QList<int>{101, 102, 103} + critica + marcado, "5|S|77"},
        {3, ini + QList<int>{104, 105, 110, 9, 11}, "3|N|77"},
        {4, ini + QList<int>{104, 105, 106, 109, 9, 11}, "3|N|0"},
        {5, ini + QList<int>{111, 113, 115, 122, 125, 126, 9, 11}, "4|N|0"},
        {6, ini + QList<int>{104, 111, 113, 115, 116, 122, 125, 200, 128, 129, 130, 132, 9, 11}, "4|N|0"},
        {7, ini + critica + QList<int>{9, 11}, "4|N|77"},
        {8, ini + critica + marcado, "5|S|77"},
        {9, QList<int>{1, 3, 4, 10, 5, 7, 100} + critica + marcado, "5|S|77"},
        {10, ini + QList<int>{111, 113, 114, 115, 122, 125, 200, 300, 301, 302, 302, 303, 305, 306} + marcado,
         "5|S|78"},
        {11, ini + QList<int>{111, 113, 114, 115, 122, 125, 200, 300, 301, 302, 9, 11}, "4|N|78"},
        {12, ini + QList<int>{111, 113, 114, 115, 122, 125, 200, 300, 306} + marcado, "5|S|555"},
        {13, ini + critica + marcado, "5|S|77"},
        {14, QList<int>{1, 3, 4, 11}, "4|S|77"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(posicoes(c.num), c.pos);
        EXPECT_EQ(marca(c.num), c.marca);
    }
    // Only the requests that went through wrote to the accounts database.
    EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM leitura_e_outros WHERE cod_servico = 99"), 3);
    EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM leitura_e_outros WHERE data_ref = '7'"), 0);
    EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM usuario"), 2); // request 6's connection undone
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao WHERE indice = 1"), 100);
    EXPECT_EQ(req().scalar("SELECT possui_ligacao FROM Requerimento WHERE num_requerimento = 6").toString(), "");
    // Items in code order, saved once; a failed item leaves the row as it was.
    EXPECT_EQ(contas().scalar("SELECT nome FROM usuario WHERE cod_ligacao = 78").toString(), "BIA13");
    EXPECT_EQ(auditorias("178"),
              (QStringList{u8("REQ.: 00002.032024-7, ORIGEM DA ATUALIZAÇÃO: 2"),
                           u8("REQ.: 00008.032024-7, ORIGEM DA ATUALIZAÇÃO: 2"),
                           u8("REQ.: 00009.032024-7, ORIGEM DA ATUALIZAÇÃO: 2"),
                           u8("REQ.: 00010.032024-7, ORIGEM DA ATUALIZAÇÃO: 2"),
                           u8("REQ.: 00012.032024-7, ORIGEM DA ATUALIZAÇÃO: 2"),
                           u8("REQ.: 00013.032024-7, ORIGEM DA ATUALIZAÇÃO: 2")}));
    EXPECT_TRUE(m.vImprimeCadastramento);
    EXPECT_TRUE(m.vHouveErro);
    // The one box of the decision, shown after the run's transaction ended.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u8("Atenção...! Situação da OS não identificada.\r\nNum_OS: 1 Ano OS: 2024\r\n Verifique...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
}

// A kind without its writer yet fails plainly: the request is undone whole
// and not marked; only its trace says where it stopped.
TEST_F(Transferencia, AWriterNotYetBuiltFailsThePlainWayAndWritesNothing)
{
    controleT();
    tipos({{14, 3, "N", "N", ""}});
    pedido(1, 14, 4, 77);
    caixa::Roteiro r;
    MotorTransf m(UmRequerimento(1, kRefT));
    m.defineEscritores({});
    m.InicioAtualizacao();
    EXPECT_EQ(marca(1), "4|N|77");
    EXPECT_EQ(posicoes(1).mid(posicoes(1).indexOf(125)), (QList<int>{125, 200, 8}));
    EXPECT_EQ(auditorias("178"), QStringList{});
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith("Req. 00001.032024-7: "));
    EXPECT_TRUE(r.ultima().texto.contains("(Atualiza_CC_OS)"));
}

// A screen run: holds and problems go to the work table with one audit row
// each; a request held at "P" becomes "Y" when its route's grade was
// processed after its transfer.
TEST_F(Transferencia, AScreenRunListsHoldsAndDivergencesInTheWorkTable)
{
    controleT(1);
    tipos({{20, 2, "N", "N", "C"}, {21, 1, "N", "S", ""}});
    usuario(77, {{"quadrante_zona", "Z1"}, {"sub_quadrante_rota", 1}, {"setor", 1}, {"quadra", 1}});
    insere(contas(), "rota_leitura",
           {{"quadrante_zona", "Z1"}, {"sub_quadrante_rota", 1}, {"setor", 1}, {"quadra", 1}, {"grade", 5},
            {"situacao", "3"}});
    insere(contas(), "auditoria",
           {{"operacao", 187}, {"Auditoria", "GRADE: 005 PROCESSADA"}, {"Data_operacao", hojeMais(0)}});
    pedido(20, 20, 4, 77);      // cut, reading pending: held "X"
    pedido(21, 20, 4, 77, "P"); // held again at "P": "Y"
    req().exec("UPDATE Requerimento SET Data_CadContasConsumo = ? WHERE num_requerimento = 21", {hojeMais(-1)});
    pedido(22, 99, 4, 77);      // missing type
    pedido(23, 21, 5, 0, "S");  // connection request sent without a connection
    tipos({{22, 0, "N", "N", ""}});
    pedido(24, 22, 4, 77);      // registration change of the economy: held
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 5}, {"num_requerimento", 24}, {"data_ref_requerimento", kRefT}});
    pedido(25, 20, 4, 77);      // cut with a meter exchange: held at the meter
    insere(req(), "OS",
           {{"num_os", 9}, {"ano_os", 2024}, {"num_requerimento", 25}, {"data_ref_requerimento", kRefT},
            {"situacao", "1"}, {"num_hidrometro", "H2"}});
    contas().exec("UPDATE usuario SET hidrometro = 'H1' WHERE cod_ligacao = 77");
    insere(req(), "TemporarioReq", {{"Indice", "1"}, {"Campo06", "LISTA ANTERIOR"}});

    caixa::Roteiro r;
    InicioTransf in;
    in.vOrigemForm = 0;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento ORDER BY num_requerimento";
    bool imprimiu = false;
    in.imprimeProblemas = [&] { imprimiu = true; };
    MotorTransf m(in);
    m.InicioAtualizacao();
    m.Fecha_Tab();

    const QString previsto =
        u8(" não poderá ser atualizado pois já existe um lç de leitura previsto. Será atualizado assim que receber o "
           "arquivo de leitura.");
    const QStringList esperado{
        u8("Req. 00020.032024-7") + previsto, u8("Req. 00021.032024-7") + previsto,
        u8("Tipo de requerimento (099) não encontrado."),
        u8("Req. 00024.032024-7 (Alteração da economia) não poderá ser atualizado pois já existe um lç de leitura "
           "previsto. Será atualizado assim que receber o arq. de leitura."),
        u8("Req. 00025.032024-7 (Corte)") + previsto,
        u8("O Pedido de ligação do req. 00023.032024-7 gerou divergências na transferência de dados para o Ruvado v "
           "Eroriza (ERR. 221).")};
    EXPECT_EQ(m.vArrayTemp.mid(1), esperado);
    QStringList tabela;
    for (const db::Row &l : req().query("SELECT Indice, Campo06 FROM TemporarioReq ORDER BY Indice"))
        tabela << l.text("Indice") + ":" + l.text("Campo06");
    QStringList numerados;
    for (int i = 0; i < esperado.size(); ++i)
        numerados << QString::number(i + 1) + ":" + esperado[i].left(150);
    EXPECT_EQ(tabela, numerados);
    // The audit keeps the cut text, as the audit log writes it.
    QStringList ordenado;
    for (const QString &t : esperado)
        ordenado << t.left(150).trimmed().toUpper();
    ordenado.sort();
    EXPECT_EQ(auditorias("501"), ordenado);
    EXPECT_TRUE(imprimiu);
    EXPECT_EQ(marca(20), "4|X|77");
    EXPECT_EQ(marca(21), "4|Y|77");
    EXPECT_EQ(marca(24), "4|X|77");
    EXPECT_EQ(marca(25), "4|X|77");
    EXPECT_EQ(posicoes(20).mid(5), (QList<int>{100, 111, 113, 115, 122, 123, 124, 9, 11}));
    EXPECT_EQ(posicoes(24).mid(5), (QList<int>{100, 111, 113, 114, 9, 11}));
    EXPECT_EQ(posicoes(25).mid(5), (QList<int>{100, 111, 113, 115, 116, 117, 118, 119, 120, 9, 11}));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Nenhum registro transferido...!");
    EXPECT_TRUE(auditorias("308").isEmpty());
}

// An empty screen run still says so and audits it.
TEST_F(Transferencia, AnEmptyScreenRunSaysNothingWasFoundAndAuditsIt)
{
    controleT();
    caixa::Roteiro r;
    InicioTransf in;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento";
    in.textoAuditoriaTela = [] { return QString("GERAL"); };
    MotorTransf m(in);
    m.InicioAtualizacao();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado.");
    EXPECT_EQ(auditorias("308"), QStringList{"GERAL"});
}

// The problem lines and the run's own row tell who ran the transfer.
TEST_F(Transferencia, TheRunsAuditRowsNameTheOperatorAndProgram)
{
    controleT();
    pedido(1, 99, 4, 77); // missing type: a problem line
    caixa::Roteiro r;
    InicioTransf in;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento";
    in.textoAuditoriaTela = [] { return QString("GERAL"); };
    in.imprimeProblemas = [] {};
    MotorTransf m(in);
    m.InicioAtualizacao();
    QStringList quem;
    for (const db::Row &a : contas().query("SELECT Operacao, Id_operador, Sistema FROM auditoria ORDER BY Operacao"))
        quem << a.text("Operacao") + " " + a.text("Id_operador").trimmed() + " " + a.text("Sistema").trimmed();
    EXPECT_EQ(quem, QStringList{"501 OPERADOR T requerimento"});
}

// Codes drawn at the same time on two workstations never collide, and a
// counter behind the highest code is raised first.
TEST_F(Transferencia, TwoWorkstationsDrawingCodesAtOnceGetDifferentCodes)
{
    controleT();
    usuario(150);
    std::atomic<int> falhas{0};
    QVector<qint32> codigos[2];
    auto estacao = [&](int i) {
        try {
            auto c = outraConexao("REQUERIM", "CONTAS", QString("EST%1").arg(i));
            for (int k = 0; k < 15; ++k) {
                db::Transaction t(*c);
                const qint32 cod = SorteiaCodigoLigacao(*c);
                c->exec("INSERT INTO " + TabelaContas(*c, "usuario") + " (cod_ligacao) VALUES (?)", {cod});
                t.commit();
                codigos[i] << cod;
            }
        } catch (const std::exception &) {
            ++falhas;
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    QSet<qint32> todos;
    for (const auto &v : codigos)
        for (qint32 c : v)
            todos.insert(c);
    EXPECT_EQ(todos.size(), 30);
    EXPECT_EQ(*std::min_element(todos.begin(), todos.end()), 151);
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao"), 180);
}

// A run that made no connection brings a lagging counter up and never down.
TEST_F(Transferencia, ALaggingCounterIsRaisedAtTheEndOfARun)
{
    controleT();
    usuario(130);
    MotorTransf m(lista({}));
    m.InicioAtualizacao();
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao"), 130);
    contas().exec("UPDATE UltNum_ligacao SET num_ligacao = 200");
    MotorTransf m2(lista({}));
    m2.InicioAtualizacao();
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao"), 200);
}

// The same after a run that kept requests (on SQLite in its last group's
// commit); a failure there keeps them, and is told once nothing is held.
TEST_F(Transferencia, ALaggingCounterIsRaisedAfterTheRequestsAndItsFailureKeepsThem)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    usuario(130);
    pedido(1, 13, 4, 77);
    {
        caixa::Roteiro r;
        MotorTransf m(lista({1}));
        m.defineEscritores(escritoresTeste());
        m.InicioAtualizacao();
        EXPECT_FALSE(m.vErroTransf);
    }
    EXPECT_EQ(marca(1), "5|S|77");
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao"), 130);

    contas().exec("UPDATE UltNum_ligacao SET num_ligacao = 100");
    if (contas().backend() == db::Backend::SQLite) {
        contas().exec("CREATE TRIGGER falha_contador BEFORE UPDATE ON UltNum_ligacao BEGIN "
                      "SELECT RAISE(ABORT, 'falha de teste'); END");
    } else {
        contas().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; "
                      "END $$ LANGUAGE plpgsql");
        contas().exec("CREATE TRIGGER falha_contador BEFORE UPDATE ON UltNum_ligacao FOR EACH ROW EXECUTE FUNCTION "
                      "falha_teste()");
    }
    pedido(2, 13, 4, 77);
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    MotorTransf m(lista({2}));
    m.defineEscritores(escritoresTeste());
    m.InicioAtualizacao();
    EXPECT_TRUE(m.vErroTransf);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("falha de teste")) << r.ultima().texto.toStdString();
    EXPECT_EQ(marca(2), "5|S|77");
    EXPECT_EQ(linhas(contas(), "SELECT num_ligacao FROM UltNum_ligacao"), 100);
    EXPECT_EQ(req().transactionDepth() + contas().transactionDepth(), 0);
}

// While one workstation runs the transfer screen, another is refused before
// it touches the shared work table, and its window closes without a run.
TEST_F(Transferencia, ASecondWorkstationsScreenRunIsRefused)
{
    controleT();
    insere(req(), "TemporarioReq", {{"Indice", "1"}, {"Campo06", "LISTA DA OUTRA"}});
    pedido(1, 13, 4, 0);
    auto outra = outraConexao("REQUERIM", "CONTAS");
    db::Reserva dela(*outra);
    ASSERT_TRUE(dela.segura("ctrl_temporarioreq", "BloqReg = 1"));

    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    InicioTransf in;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento";
    QPointer<FrmDadosParaContaseConsumoTransf> w = new FrmDadosParaContaseConsumoTransf(in);
    w->show();
    EXPECT_TRUE(esperaAte([&] { return w.isNull(); }));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM TemporarioReq"), 1);
    EXPECT_TRUE(posicoes(1).isEmpty());
}

// The timer and a direct call start one run between them; a second start
// or a close asked for while it runs does nothing; the window goes at the
// next tick after the run.
TEST_F(Transferencia, TheWindowRunsOnceAndCannotBeClosedWhileItRuns)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    pedido(1, 13, 4, 77);
    caixa::Roteiro r;
    QPointer<FrmDadosParaContaseConsumoTransf> w = new FrmDadosParaContaseConsumoTransf(UmRequerimento(1, kRefT));
    bool vivaDurante = false;
    Escritores e = escritoresTeste();
    e.Atualiza_CC_OS = [&](MotorTransf &) {
        QCoreApplication::postEvent(w, new QCloseEvent);
        w->InicioAtualizacao();
        QCoreApplication::processEvents();
        vivaDurante = !w.isNull() && w->isVisible();
        return true;
    };
    w->motor().defineEscritores(e);
    w->show();
    w->InicioAtualizacao();
    EXPECT_TRUE(esperaAte([&] { return w.isNull(); }));
    EXPECT_TRUE(vivaDurante);
    EXPECT_EQ(posicoes(1).count(1), 1);
    EXPECT_EQ(marca(1), "5|S|77");
    EXPECT_EQ(r.quantas(), 0);
}

// A request window hands one request over through the registry and goes
// on; the engine's window transfers it with the program's writers and
// closes. A number that is not one starts nothing.
TEST_F(Transferencia, ARequestHandedOverByARequestWindowIsTransferredByItself)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    pedido(1, 13, 4, 77);
    caixa::Roteiro r;
    const Escritores antes = escritoresTransf();
    escritoresTransf() = escritoresTeste();
    rq::transf::Registra();
    EXPECT_TRUE(executaAcaoValores("frmDadosParaContaseConsumoTransf", {"1", "x", kRefT}));
    QCoreApplication::processEvents();
    EXPECT_EQ(marca(1), "4|N|77");
    ASSERT_TRUE(executaAcaoValores("frmDadosParaContaseConsumoTransf", {"1", "1", kRefT}));
    const bool transferiu = esperaAte([&] { return marca(1) == "5|S|77"; });
    const bool fechou = esperaAte([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmDadosParaContaseConsumoTransf *>(w) && w->isVisible())
                return false;
        return true;
    });
    escritoresTransf() = antes;
    EXPECT_TRUE(transferiu);
    EXPECT_TRUE(fechou);
    EXPECT_EQ(posicoes(1).count(1), 1);
}

// A seal typed at closing goes in as given, bound; a request without a
// connection gets none.
TEST_F(Transferencia, TheSealOfTheClosingIsRecordedForTheRequestsConnection)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    pedido(1, 13, 4, 77);
    pedido(2, 13, 4, 0);
    for (qint32 n : {1, 2}) {
        InicioTransf in = UmRequerimento(n, kRefT);
        in.vInfoLacreOS = "LACRE O'BRIEN   *12* A-99 *violado*2024-03-05*";
        in.vOrigemFrmBaixaOS = true;
        MotorTransf m(in);
        m.defineEscritores(escritoresTeste());
        m.InicioAtualizacao();
    }
    const db::Rows l = contas().query("SELECT * FROM LACRE");
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.front().integer("cod_ligacao"), 77);
    EXPECT_EQ(l.front().text("descricao"), "LACRE O'BRIEN");
    EXPECT_EQ(l.front().integer("id_lacre"), 12);
    EXPECT_EQ(l.front().text("num_lacre"), "A-99");
    EXPECT_EQ(l.front().dateTime("data_instalacao").date(), QDate(2024, 3, 5));
    EXPECT_TRUE(l.front().isNull("data_violacao"));
}

// A screen run longer than the lease of its lock still holds the lock when
// its transaction commits, and renewing the lease never waits on the run.
TEST_F(Transferencia, AScreenRunLongerThanItsLeaseKeepsTheLock)
{
    db::Reserva::defineDuracao(1);
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    pedido(1, 13, 4, 77);
    Escritores e = escritoresTeste();
    e.Atualiza_CC_OS = [](MotorTransf &) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return true;
    };
    caixa::Roteiro r;
    InicioTransf in;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento";
    MotorTransf m(in);
    m.defineEscritores(e);
    m.InicioAtualizacao();
    auto outra = outraConexao("REQUERIM", "CONTAS");
    db::Reserva dela(*outra);
    bool recusada = false;
    try {
        dela.segura("ctrl_temporarioreq", "BloqReg = 1");
    } catch (const db::Error &err) {
        recusada = err.kind() == db::ErrorKind::Lock;
    }
    m.Fecha_Tab();
    db::Reserva::defineDuracao(300);
    EXPECT_TRUE(recusada);
    EXPECT_EQ(marca(1), "5|S|77");
}

// Connection requests under orders divided by nature ("X"), the meter
// report with reading-with-bill off, and a support-tool resend.
TEST_F(Transferencia, ConnectionRequestsUnderDividedOrdersAndTheMeterReport)
{
    controleT(0, "X");
    tipos({{12, 1, "N", "S", ""}, {13, 2, "N", "N", ""}});
    usuario(77, {{"hidrometro", "H1"}});
    pedido(40, 12, 3, 0); // no granted order: reported, not held
    ordem(40, 1, "0");
    pedido(41, 13, 4, 77); // meter exchanged after this month's reading
    insere(req(), "OS",
           {{"num_os", 5}, {"ano_os", 2024}, {"num_requerimento", 41}, {"data_ref_requerimento", kRefT},
            {"situacao", "1"}, {"num_hidrometro", "H2"}, {"data_os_termino", dia(20, 3, 2024)}});
    insere(contas(), "Leitura_e_Outros",
           {{"cod_ligacao", 77}, {"data_ref", "202403"}, {"cod_servico", 1}, {"data_leitura", dia(10, 3, 2024)}});
    pedido(42, 12, 4, 0); // an open order of the same nature does not keep it open
    ordem(42, 2, "1");
    ordem(42, 3, "0");
    pedido(43, 12, 4, 0); // no connection type with a done order: kept open
    pedido(44, 13, 5, 77, "S");

    caixa::Roteiro r;
    InicioTransf in;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento WHERE num_requerimento < 44 ORDER BY num_requerimento";
    MotorTransf m(in);
    m.defineEscritores(escritoresTeste());
    m.InicioAtualizacao();
    m.Fecha_Tab();

    EXPECT_EQ(m.vArrayTemp.mid(1),
              (QStringList{u8("Req. 00040.032024-7 - pedido de ligação com OS não deferida."),
                           u8("Req. 00041.032024-7 possui troca de hidr. (exceto no fech. mensal). Já existe um lç de "
                              "leitura prevista com hidr antigo.")}));
    EXPECT_EQ(marca(40), "3|N|0");
    EXPECT_EQ(posicoes(40).mid(posicoes(40).indexOf(100)), (QList<int>{100, 104, 105, 106, 107, 108, 9, 11}));
    EXPECT_EQ(marca(41), "4|N|77");
    EXPECT_EQ(posicoes(41).mid(posicoes(41).indexOf(116)), (QList<int>{116, 117, 118, 119, 121, 9, 11}));
    const QString cod42 = req().scalar("SELECT Cod_ligacao FROM Requerimento WHERE num_requerimento = 42").toString();
    EXPECT_EQ(marca(42), "5|P|" + cod42);
    EXPECT_EQ(posicoes(42).mid(posicoes(42).indexOf(129)), (QList<int>{129, 130, 132, 134, 135, 136, 9, 11}));
    const QString cod43 = req().scalar("SELECT Cod_ligacao FROM Requerimento WHERE num_requerimento = 43").toString();
    EXPECT_EQ(marca(43), "4|N|" + cod43);
    EXPECT_EQ(posicoes(43).mid(posicoes(43).indexOf(129)), (QList<int>{129, 130, 131, 133, 136, 9, 11}));
    EXPECT_EQ(req().scalar("SELECT possui_ligacao FROM Requerimento WHERE num_requerimento = 43").toString(), "S");
    EXPECT_EQ(cod42.toInt() + 1, cod43.toInt());

    r.limpa();
    InicioTransf suporte = UmRequerimento(44, kRefT, 3);
    MotorTransf s(suporte);
    s.defineEscritores(escritoresTeste());
    s.InicioAtualizacao();
    EXPECT_EQ(marca(44), "5|S|77");
    EXPECT_EQ(posicoes(44).mid(posicoes(44).indexOf(125)), (QList<int>{125, 200, 128, 136, 9, 11}));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Término da Transferência."));
}

// A free reading moment is looked for until one is free; the end of a
// request's work order is taken from its first order by year and number.
TEST_F(Transferencia, LookUpsFindAFreeReadingMomentAndTheFirstOrdersEnd)
{
    for (int s : {0, 1})
        insere(contas(), "Leituras",
               {{"Cod_ligacao", 77}, {"Data_Ref", "202403"}, {"Tipo", 1},
                {"Data_Leitura", QDateTime(QDate(2024, 3, 5), QTime(10, 30, s))}, {"Leitura", 0}, {"Ocorrencia", 0},
                {"Cod_leiturista", 0}, {"Leitura_orig", 0}, {"Ocorrencia_orig", 0}, {"Hidrometro", ""}, {"Cons_medio", 0}});
    insere(req(), "OS",
           {{"num_os", 8}, {"ano_os", 2024}, {"num_requerimento", 1}, {"data_ref_requerimento", kRefT},
            {"data_os_termino", dia(9, 3, 2024)}, {"hora_termino", QDateTime(QDate(1900, 1, 1), QTime(15, 0))}});
    insere(req(), "OS",
           {{"num_os", 90}, {"ano_os", 2023}, {"num_requerimento", 1}, {"data_ref_requerimento", kRefT},
            {"data_os_termino", dia(2, 3, 2024)}, {"hora_termino", QDateTime(QDate(1900, 1, 1), QTime(8, 15))}});
    MotorTransf m(InicioTransf{});
    EXPECT_EQ(m.VerificaRegistro(77, "202403", 1, QDate(2024, 3, 5), QTime(10, 30)),
              QDateTime(QDate(2024, 3, 5), QTime(10, 30, 2)));
    EXPECT_EQ(m.VerificaRegistro(77, "202403", 2, QDate(2024, 3, 5), QTime(10, 30)),
              QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_EQ(m.DefineDataFimOS(1, kRefT), QDateTime(QDate(2024, 3, 2), QTime(8, 15)));
    EXPECT_FALSE(m.DefineDataFimOS(2, kRefT).isValid());
}

// Another workstation sends a request of the selection while a screen run
// is under way: the run reaches it, reads it again under lock and passes it
// over, so its fee is charged once.
TEST_F(Transferencia, ARequestSentByAnotherWorkstationDuringARunIsChargedOnce)
{
    tresPedidosDeTaxa();
    SegundaEstacao outra(params);
    caixa::Roteiro r;
    InicioTransf in = tela();
    int vez = 0;
    QString marcaNoMeio;
    in.eventos = [&] {
        if (++vez != 2)
            return;
        // Between requests 1 and 2 of this run.
        outra.como([&] {
            MotorTransf dela(UmRequerimento(2, kRefT));
            dela.defineEscritores(escritoresTeste());
            dela.InicioAtualizacao();
        });
        marcaNoMeio = marca(2);
    };
    MotorTransf m(in);
    m.defineEscritores(primeiroLongo());
    m.InicioAtualizacao();
    m.Fecha_Tab();
    EXPECT_EQ(marcaNoMeio, "5|S|77");
    for (qint32 n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(marca(n), "5|S|77");
        EXPECT_EQ(cobrancas(n), 1);
    }
    EXPECT_EQ(auditorias("178").size(), 3);
    EXPECT_EQ(m.transferidos(), 2);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Transferência realizada com sucesso."));
}

// A request another workstation holds open for change is not transferred:
// the screen run lists it as locked, goes on with the others, and its end
// says how many went and which did not, never that all went well.
TEST_F(Transferencia, ARequestHeldByAnotherWorkstationIsListedAndTheRunGoesOn)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    for (qint32 n : {1, 2, 3})
        pedido(n, 13, 4, 77);
    SegundaEstacao outra(params);
    db::Reserva dela(outra.req());
    ASSERT_TRUE(dela.segura("Requerimento", "num_requerimento = 2"));
    caixa::Roteiro r;
    MotorTransf m(tela());
    m.defineEscritores(escritoresTeste());
    m.InicioAtualizacao();
    m.Fecha_Tab();
    dela.libera();

    EXPECT_EQ(marca(1), "5|S|77");
    EXPECT_EQ(marca(2), "4|N|77");
    EXPECT_EQ(marca(3), "5|S|77");
    EXPECT_EQ(cobrancas(2), 0);
    // Both backends name the workstation that holds the row.
    const QString motivo = u8("registro bloqueado na máquina 'ESTACAO2'.");
    EXPECT_EQ(m.falhas(), QStringList{"Req. 00002.032024-7: " + motivo});
    EXPECT_EQ(m.vArrayTemp.mid(1), QStringList{u8("Req. 00002.032024-7 não transferido: ") + motivo});
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Requerimentos transferidos: 2.\r\nNão transferidos (1):\r\nReq. 00002.032024-7: ") +
                                    motivo);
    EXPECT_EQ(auditorias("308"), QStringList{"GERAL"});
}

// A long run commits request by request: another workstation saves between
// two of them at once, and a run stopped half-way keeps what it committed
// and says how far it got.
TEST_F(Transferencia, ALongRunCommitsEachRequestAndAStopSaysHowFarItGot)
{
    controleT();
    tipos({{13, 2, "N", "N", ""}});
    for (qint32 n = 1; n <= 20; ++n)
        pedido(n, 13, 4, 77);
    SegundaEstacao outra(params);
    InicioTransf in = tela();
    int vez = 0;
    qint64 espera = -1;
    bool gravou = false;
    // The program's events run between requests (on SQLite between small
    // groups of them); the second time, some request is already committed.
    in.eventos = [&] {
        if (++vez != 2)
            return;
        QElapsedTimer t;
        t.start();
        try {
            db::Transaction tr(outra.contas());
            outra.contas().exec("UPDATE usuario SET nome = 'OUTRA' WHERE cod_ligacao = 77");
            outra.contas().exec("UPDATE " + TabelaRequerimento(outra.contas(), "Requerimento") +
                                " SET observacaoReq = 'OUTRA' WHERE num_requerimento = 15");
            tr.commit();
            gravou = true;
        } catch (const db::Error &) {
        }
        espera = t.elapsed();
    };
    Escritores e = escritoresTeste();
    const auto grava = e.Atualiza_CC_OS;
    e.Atualiza_CC_OS = [grava](MotorTransf &m) {
        if (m.rsRequerimento.integer("Num_requerimento") == 12)
            throw db::Error(db::ErrorKind::Other, "disco cheio");
        // A slow request: a group open that long is committed after it.
        if (m.rsRequerimento.integer("Num_requerimento") == 5)
            QThread::msleep(MotorTransf::kGrupoMs + 20);
        return grava(m);
    };
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    // The failure's box comes with the request rolled back: the other
    // workstation writes while the clerk reads it.
    bool gravouNaCaixa = false;
    r.aoMostrar([&](const caixa::Registro &) {
        if (gravouNaCaixa)
            return;
        db::Transaction tr(outra.req());
        outra.req().exec("UPDATE Requerimento SET observacaoReq = 'CAIXA' WHERE num_requerimento = 16");
        tr.commit();
        gravouNaCaixa = true;
    });
    usuario(77);
    MotorTransf m(in);
    m.defineEscritores(e);
    m.InicioAtualizacao();
    m.Fecha_Tab();

    EXPECT_TRUE(gravou);
    EXPECT_LT(espera, params.lockTimeoutMs / 2);
    EXPECT_TRUE(gravouNaCaixa);
    for (qint32 n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(marca(n), n < 12 ? "5|S|77" : "4|N|77");
        EXPECT_EQ(cobrancas(n), n < 12 ? 1 : 0);
    }
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 15").toString(), "OUTRA");
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, u8("ATENÇÃO...! \r\n\r\ndisco cheio"));
    EXPECT_EQ(r.caixas()[1].texto, u8("Transferência interrompida no requerimento 12 de 20.\r\n"
                                      "Requerimentos transferidos: 11.\r\n"
                                      "Não transferidos (1):\r\nReq. 00012.032024-7: disco cheio"));
}

// Requests the screen's selection took ("Situacao <= 5") and another
// workstation cancelled or concluded while the run went on: left out under
// their hold (not charged, not marked, their state kept), and counted in
// the closing message.
TEST_F(Transferencia, ARequestCancelledOrConcludedDuringARunIsLeftOutAndCounted)
{
    tresPedidosDeTaxa();
    SegundaEstacao outra(params);
    caixa::Roteiro r;
    InicioTransf in = tela();
    in.SQLString = "SELECT * FROM Requerimento WHERE Situacao <= 5 ORDER BY num_requerimento";
    in.situacaoMaxima = 5;
    int vez = 0;
    in.eventos = [&] {
        if (++vez != 2)
            return;
        // Between requests 1 and 2 of this run.
        outra.como([&] { Cancela_Requerimento(2, kRefT, false, "DESISTIU", true); });
        outra.req().exec("UPDATE Requerimento SET Situacao = 6 WHERE num_requerimento = 3");
    };
    MotorTransf m(in);
    m.defineEscritores(primeiroLongo());
    m.InicioAtualizacao();
    m.Fecha_Tab();
    ASSERT_EQ(marca(2).left(1), "7") << "the cancellation made elsewhere stays";
    EXPECT_EQ(marca(1), "5|S|77");
    EXPECT_EQ(marca(2), "7|N|77");
    EXPECT_EQ(marca(3), "6|N|77");
    EXPECT_EQ(cobrancas(1), 1);
    EXPECT_EQ(cobrancas(2) + cobrancas(3), 0);
    EXPECT_EQ(auditorias("178").size(), 1);
    const QStringList fora{
        u8("Req. 00002.032024-7: O requerimento 000002.03/2024 foi alterado em outra estação: agora está cancelado. "
           "Nada foi feito."),
        u8("Req. 00003.032024-7: O requerimento 000003.03/2024 foi alterado em outra estação: agora está concluído. "
           "Nada foi feito.")};
    EXPECT_EQ(m.falhas(), fora);
    ASSERT_GE(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u8("Requerimentos transferidos: 1.\r\nNão transferidos (2):\r\n") + fora.join("\r\n"));
}
