/*
 * Checks the monthly count of service requests by type and state, its deadline figures and work
 * table, and the choice of databases behind the reports. Tecnico seeds requests, types, work
 * orders and their classifications, and conta() turns them into a Matriz, which linhas() flattens
 * to text so that whole results compare at once. A matrix bound for the work table passes
 * LinhaExcedente, which checks that its counters fit, and then GravaTrabalho, which fills a table
 * obtained from Trata_TabelaTemp. BasesRelatorioTeste makes closing copies of databases and checks
 * which ones Abre_BasesRelatorio opens for a month.
 */
#include "common/regras_test.h"
#include "common/caixa.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "finance/reports/bases_relatorio.h"
#include "schema/esquema.h"
#include "finance/reports/tecnico.h"

#include <QFile>
#include <QStringList>
#include <functional>

using namespace rqtest;

namespace rq::tecnico {
namespace {

const QString kMes = "202405";

class Tecnico : public RegrasTeste {
protected:
    // Switches: emite_os, Informa_Contas_e_Consumo, emite_Conta.
    void tipo(int cod, const char *descr, int kind, const char *os = "S", const char *inf = "N",
              const char *conta = "N", const char *tempo = "D005")
    {
        insere(req(), "TIPO_REQUERIMENTO",
               {{"Cod_requerimento", cod}, {"Descricao", descr}, {"tipo", kind}, {"situacao", "A"},
                {"emite_os", os}, {"Informa_Contas_e_Consumo", inf}, {"emite_Conta", conta},
                {"TempoExecucao", tempo}});
    }
    void pedido(int num, const char *ref, int situacao, int cod)
    {
        insere(req(), "REQUERIMENTO",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"situacao", situacao},
                {"tipo_requerimento", cod}});
    }
    // Numbers run on through the cases of a table test, whose loop empties OS but not this
    // counter; a new test starts again at 1, since gtest builds a fresh fixture.
    int nOs = 0;
    int os(int num, const char *ref, const char *situacao, const QString &natureza = "SERVICO")
    {
        insere(req(), "OS",
               {{"num_os", ++nOs}, {"ano_os", 2024}, {"num_requerimento", num}, {"data_ref_requerimento", ref},
                {"situacao", situacao}, {"natureza", natureza}});
        return nOs;
    }
    void classif(int numOs, int cod, const char *descr)
    {
        if (req().scalar("SELECT COUNT(*) FROM OS_CadClassif WHERE cod_classif = ?", {cod}).toInt() == 0)
            insere(req(), "OS_CadClassif", {{"cod_classif", cod}, {"descricao", descr}});
        insere(req(), "OS_Classif", {{"cod_classif", cod}, {"num_os", numOs}, {"ano_os", 2024}});
    }
    void altcad(int num, const char *ref, int item)
    {
        insere(req(), "Requerimento_AltCad",
               {{"Tipo_AltCad", item}, {"num_requerimento", num}, {"data_ref_requerimento", ref}});
    }
    void ligacao(int cod, const char *descr, const char *agua)
    {
        insere(req(), "TIPO_LIGACAO", {{"cod_tipo_ligacao", cod}, {"descricao", descr}, {"Tipo", agua},
                                       {"Situacao", "A"}});
    }
    void pedidoLigacao(int num, const char *ref, int cod)
    {
        insere(req(), "PEDIDO_LIGACAO_tipo",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"cod_tipo_ligacao", cod}});
    }
    Matriz conta(bool altCad = true, bool pedLig = false, bool finalizados = true)
    {
        Opcoes o;
        o.mesChave = kMes;
        o.desmembrarAltCad = altCad;
        o.desmembrarPedLig = pedLig;
        o.exibirFinalizados = finalizados;
        return Conta(req(), o);
    }
    // "key|label|nine counters" per row, in creation order.
    static QStringList linhas(const Matriz &m)
    {
        // As the cases below show, the counters run: concluded, cancelled, registered in the
        // month, attended from before the month, then sixth attended within the month, seventh
        // open, eighth closed without execution, ninth waiting for payment. The fifth stays 0 in
        // these tests. A main row has a single space as its label.
        QStringList out;
        for (const Linha &l : m.linhas()) {
            QStringList v;
            for (qint64 x : l.v)
                v << QString::number(x);
            out << l.chave + "|" + l.rotulo + "|" + v.join(' ');
        }
        return out;
    }
};

TEST_F(Tecnico, EachRequestIsCountedInTheColumnsOfItsStateAndSwitches)
{
    const QString orc = QString::fromUtf8("ORÇAMENTO: TROCA");
    const std::vector<std::pair<const char *, std::function<QStringList()>>> casos{
        {"concluded in the month: concluded and registered only",
         [&] {
             tipo(1, "CORTE", 2);
             pedido(1, "202405", 6, 1);
             return QStringList{"001CORTE| |1 0 1 0 0 0 0 0 0"};
         }},
        {"cancelled in the month with a budget order in state 3",
         [&] {
             // The order's nature, ORÇAMENTO: TROCA, yields a sub-row of its own. The cancelled
             // request is in the second counter of both rows, but the order in state 3 adds
             // registered and attended to the sub-row alone.
             tipo(1, "CORTE", 2);
             pedido(1, "202405", 7, 1);
             os(1, "202405", "3", orc);
             return QStringList{"001CORTE| |0 1 0 0 0 0 0 0 0",
                                QString::fromUtf8("001CORTE  .ORÇAMENTO|ORÇAMENTO|0 1 1 0 0 1 0 0 0")};
         }},
        {"state 0 of a type with work orders before the month is nowhere, its rows passed over",
         [&] {
             // Request 1 leaves no row although it has a classified order. Its classification must
             // still be stepped over, or request 2 would not find its own; hence EXECUTADO shows 1
             // and not 2.
             tipo(1, "CORTE", 2);
             pedido(1, "202404", 0, 1);
             classif(os(1, "202404", "1"), 5, "EXECUTADO");
             pedido(2, "202405", 4, 1);
             classif(os(2, "202405", "1"), 5, "EXECUTADO");
             return QStringList{"001CORTE| |0 0 1 0 0 1 0 0 0", "001CORTE05|EXECUTADO|0 0 1 0 0 1 0 0 0"};
         }},
        {"no switches, state 0 before the month: attended",
         [&] {
             tipo(1, "AVISO", 2, "N");
             pedido(1, "202403", 0, 1);
             return QStringList{"001AVISO| |0 0 0 1 0 0 0 0 0"};
         }},
        {"state 3 with a work order closed not executed",
         [&] {
             tipo(1, "CORTE", 2);
             pedido(1, "202403", 3, 1);
             os(1, "202403", "4");
             return QStringList{"001CORTE| |0 0 0 0 0 0 0 1 0"};
         }},
        {"state 3 in the month, open order",
         [&] {
             // No order is inserted: state 3 by itself puts the request in the open counter, and
             // its month adds registered.
             tipo(1, "CORTE", 2);
             pedido(1, "202405", 3, 1);
             return QStringList{"001CORTE| |0 0 1 0 0 0 1 0 0"};
         }},
        {"state 91 before the month: attended on the main row only",
         [&] {
             tipo(1, "CORTE", 2);
             pedido(1, "202403", 91, 1);
             classif(os(1, "202403", "1"), 7, "FEITO");
             return QStringList{"001CORTE| |0 0 0 1 0 0 0 0 0", "001CORTE07|FEITO|0 0 0 0 0 0 0 0 0"};
         }},
        {"waiting for payment; registration items with unknown item 35",
         [&] {
             // Each registration item repeats the request's counters under a key ending in AltCad
             // and two digits. Item 35 keeps its row with an empty label.
             tipo(1, "TROCA NOME", 0);
             pedido(1, "202405", 1, 1);
             altcad(1, "202405", 1);
             altcad(1, "202405", 35);
             return QStringList{"001TROCA NOME| |0 0 1 0 0 0 0 0 1",
                                "001TROCA NOMEAltCad01|ALT. NOME|0 0 1 0 0 0 0 0 1",
                                "001TROCA NOMEAltCad35||0 0 1 0 0 0 0 0 1"};
         }},
        {"informs accounts: only state 5 is attended; bill: only state 2",
         [&] {
             // Request 2 is in state 2, which does not count for the accounts type, so that row
             // shows request 1 alone. For the bill type, requests 3 and 4 are both registered (2)
             // but just request 3 is attended (1).
             tipo(1, "CONSUMO", 2, "N", "S");
             tipo(2, "SEGUNDA VIA", 2, "N", "N", "S");
             pedido(1, "202403", 5, 1);
             pedido(2, "202403", 2, 1);
             pedido(3, "202405", 2, 2);
             pedido(4, "202405", 5, 2);
             return QStringList{"001CONSUMO| |0 0 0 1 0 0 0 0 0", "002SEGUNDA VIA| |0 0 2 0 0 1 0 0 0"};
         }},
        {"two budget orders raise one row twice; an inspection has its own",
         [&] {
             // The main row counts the request once, while the sub-rows count orders: two budget
             // orders in state 0 give 2 registered and 2 open, and the inspection in state 5 gives
             // 1 attended.
             tipo(1, "LIGACAO", 2);
             pedido(1, "202405", 4, 1);
             os(1, "202405", "0", orc);
             os(1, "202405", "0", orc);
             os(1, "202405", "5", "VISTORIA PREVIA");
             return QStringList{"001LIGACAO| |0 0 1 0 0 1 0 0 0",
                                QString::fromUtf8("001LIGACAO  .ORÇAMENTO|ORÇAMENTO|0 0 2 0 0 0 2 0 0"),
                                "001LIGACAO  .VISTORIA|VISTORIA|0 0 1 0 0 1 0 0 0"};
         }},
        {"a smaller number with a later month stops the walk",
         [&] {
             // Order 2 belongs to request 5, yet no 001CORTE04 row is expected: the classification
             // of request 1 of 202405 comes first and ends the walk.
             tipo(1, "CORTE", 2);
             pedido(5, "202404", 4, 1);
             classif(os(1, "202405", "1"), 3, "OUTRO"); // request 1 of 202405, not counted
             classif(os(5, "202404", "1"), 4, "EXECUTADO");
             return QStringList{"001CORTE| |0 0 0 1 0 0 0 0 0"};
         }},
    };
    for (const auto &[nome, prepara] : casos) {
        SCOPED_TRACE(nome);
        // The cases reuse type 1 and request 1, so the tables they write are emptied before each
        // one, which also holds when the case before it failed.
        for (const char *t : {"REQUERIMENTO", "TIPO_REQUERIMENTO", "OS", "OS_Classif", "OS_CadClassif",
                              "Requerimento_AltCad"})
            req().exec(QString("DELETE FROM ") + t);
        const QStringList esperado = prepara();
        EXPECT_EQ(linhas(conta()), esperado);
    }
}

TEST_F(Tecnico, AConnectionRequestIsCountedOncePerActiveConnectionTypeWithItsSubRowsUnderTheFirst)
{
    // Kind 1 makes a request count by connection type instead of by its own description, so PEDIDO
    // appears in no key.
    tipo(1, "PEDIDO", 1);
    ligacao(1, "AGUA 3/4", "A");
    ligacao(2, "ESGOTO 100", "E");
    ligacao(3, "INATIVA", "A");
    req().exec("UPDATE TIPO_LIGACAO SET Situacao = 'I' WHERE cod_tipo_ligacao = 3");
    pedido(1, "202405", 4, 1);
    pedidoLigacao(1, "202405", 1);
    pedidoLigacao(1, "202405", 2);
    pedidoLigacao(1, "202405", 3);
    classif(os(1, "202405", "1"), 5, "EXECUTADO");
    pedido(2, "202405", 4, 1); // no active connection type: not counted
    pedidoLigacao(2, "202405", 3);

    // Request 1 has two active types and gives one water and one sewer row, named from the Tipo
    // letters A and E; its classification goes under the first alone.
    EXPECT_EQ(linhas(conta()), (QStringList{QString::fromUtf8("001LIGAÇÃO DE ÁGUA| |0 0 1 0 0 1 0 0 0"),
                                            QString::fromUtf8("001LIGAÇÃO DE ÁGUA05|EXECUTADO|0 0 1 0 0 1 0 0 0"),
                                            QString::fromUtf8("001LIGAÇÃO DE ESGOTO| |0 0 1 0 0 1 0 0 0")}));
    EXPECT_EQ(linhas(conta(true, true)),
              (QStringList{"001AGUA 3/4| |0 0 1 0 0 1 0 0 0", "001AGUA 3/405|EXECUTADO|0 0 1 0 0 1 0 0 0",
                           "001ESGOTO 100| |0 0 1 0 0 1 0 0 0"}));
}

TEST_F(Tecnico, WithoutTheFinishedTotalsConcludedAndCancelledRequestsAreNotRead)
{
    tipo(1, "CORTE", 2);
    pedido(1, "202405", 6, 1);
    pedido(2, "202405", 7, 1);
    pedido(3, "202405", 4, 1);
    EXPECT_EQ(linhas(conta(true, false, false)), QStringList{"001CORTE| |0 0 1 0 0 1 0 0 0"});
    // Registered is 2, from requests 1 and 3: a cancelled request adds to its own counter and not
    // to that one.
    EXPECT_EQ(linhas(conta(true, false, true)), QStringList{"001CORTE| |1 1 2 0 0 1 0 0 0"});
}

TEST_F(Tecnico, RowsKeepCreationNumbersAndTheirKeysWhole)
{
    Matriz m;
    const QString longa = QString("001") + QString(60, 'X');
    m.acha(longa, "g", " ").v[0] = 1;
    m.acha("002B", "g", " ");
    // acha returns the existing row for a key already present, so the 1 set above becomes 2 and no
    // third row appears.
    ++m.acha(longa, "g", " ").v[0];
    ASSERT_EQ(m.linhas().size(), 2);
    EXPECT_EQ(m.linhas()[0].indice, "0000000001");
    EXPECT_EQ(m.linhas()[0].chave, longa);
    EXPECT_EQ(m.linhas()[0].v[0], 2);
    EXPECT_EQ(m.linhas()[1].indice, "0000000002");
}

TEST_F(Tecnico, AWorkOrderFinishedExactlyAtTheDeadlineIsLate)
{
    const QDateTime pedidoEm(QDate(2024, 5, 1), QTime(10, 0));
    // From 1 May 10:00, D005 ends on 6 May 10:00 and H024 on 2 May 10:00; reaching that minute is
    // already late. The last case is weeks past D001 but on time, because its type issues no work
    // orders.
    struct {
        QDateTime termino;
        const char *tempo, *emiteOs;
        bool noPrazo;
    } casos[] = {
        {QDateTime(QDate(2024, 5, 6), QTime(9, 59)), "D005", "S", true},
        {QDateTime(QDate(2024, 5, 6), QTime(10, 0)), "D005", "S", false},
        {QDateTime(QDate(2024, 5, 6), QTime(10, 1)), "D005", "S", false},
        {QDateTime(QDate(2024, 5, 2), QTime(9, 0)), "H024", "S", true},
        {QDateTime(QDate(2024, 5, 2), QTime(11, 0)), "H024", "S", false},
        {QDateTime(QDate(2024, 6, 30), QTime(11, 0)), "D001", "N", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.termino.toString() + c.tempo).toStdString());
        EXPECT_EQ(NoPrazo(pedidoEm, c.termino, c.tempo, c.emiteOs), c.noPrazo);
    }
}

TEST_F(Tecnico, TheWorkTableGetsTheRowsTheDeadlineFiguresPerTypeAndTheChartRows)
{
    tipo(1, "CORTE", 2, "S", "N", "N", "D005");
    tipo(2, "TROCA NOME", 0, "N");
    const auto pedidoEm = [&](int num, int tipoReq, int situacao, const QDateTime &em) {
        pedido(num, "202405", situacao, tipoReq);
        req().exec("UPDATE REQUERIMENTO SET data_requerimento = ? WHERE num_requerimento = ?", {em, num});
    };
    const QDateTime dia1(QDate(2024, 5, 1), QTime(10, 0));
    pedidoEm(1, 1, 4, dia1);
    pedidoEm(2, 1, 4, dia1);
    pedidoEm(3, 1, 3, dia1);
    const auto termina = [&](int numOs, const QDateTime &fim) {
        req().exec("UPDATE OS SET data_os_termino = ? WHERE num_os = ?", {fim, numOs});
    };
    termina(os(1, "202405", "5"), QDateTime(QDate(2024, 5, 6), QTime(9, 59)));
    termina(os(2, "202405", "5"), QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    os(3, "202405", "0"); // open: not measured
    for (int n = 10; n < 13; ++n)
        pedidoEm(n, 2, 4, dia1); // no work order: attended count becomes on time
    pedido(20, "202404", 0, 1);   // before the month: no figures from it

    const Matriz m = conta();
    // Checked before writing because the work table's counters are limited in size; an empty
    // answer means that they fit.
    ASSERT_TRUE(LinhaExcedente(m).isEmpty());
    // The call with true yields the name of a new work table; the call with false at the end of
    // the test takes that name to remove it.
    const QString tabela = Trata_TabelaTemp(false, true, "");
    ASSERT_FALSE(tabela.isEmpty());
    GravaTrabalho(req(), tabela, req(), m, kMes);

    QStringList detalhe;
    for (const db::Row &r : req().query("SELECT * FROM " + req().tableName({}, tabela) +
                                        " WHERE valor01 = 0 ORDER BY Indice"))
        detalhe << r.text("campo01") + "|" + r.text("campo02") + "|" + QString::number(r.integer("valor04")) + " " +
                       QString::number(r.integer("valor05")) + "|" + QString::number(r.integer("valor08")) + " " +
                       QString::number(r.integer("valor11"));
    // For CORTE, 1 on time and 1 late come from orders 1 and 2, beside 3 registered and 2
    // attended, as request 3 is open. TROCA NOME has no orders, so its 3 attended requests are
    // taken as on time.
    EXPECT_EQ(detalhe, (QStringList{"001CORTE|Requerimentos Diversos|1 1|3 2",
                                    QString::fromUtf8("002TROCA NOME|Alteração Cadastral|3 0|3 3")}));

    QStringList grafico;
    // Label and value are gathered from three columns each, so the check does not depend on which
    // of them a chart row fills.
    for (const db::Row &r : req().query("SELECT * FROM " + req().tableName({}, tabela) + " WHERE valor01 = 1"))
        grafico << r.text("Indice") + "|" + r.text("campo04") + r.text("campo07") + r.text("campo10") + "|" +
                       QString::number(r.integer("valor16") + r.integer("valor19") + r.integer("valor23"));
    // Solicitado and Executado are 3 and 3 for the registration changes, and 3 and 2 for the other
    // requests, whose two finished orders split into 1 on time and 1 late.
    const QStringList esperado{"100000|Solicitado|3", "100001|Executado|3", "100008||0", "100009||0",
                               "100002||0", "100003||0", "100010||0", "100011||0", "100004||0", "100005||0",
                               "100012| Executado no prazo|0", "100013| Executado fora do prazo|0",
                               "100006|Solicitado|3", "100007|Executado|2", "100014|  Executado no prazo|1",
                               "100015|  Executado fora do prazo|1"};
    QStringList ordem;
    for (const QString &g : grafico)
        ordem << g.section('|', 0, 0);
    QStringList esperadaOrdem;
    for (const LinhaGrafico &g : LinhasGrafico())
        esperadaOrdem << g.indice;
    EXPECT_EQ(esperadaOrdem, (QStringList{"100000", "100001", "100008", "100009", "100002", "100003", "100010",
                                          "100011", "100004", "100005", "100012", "100013", "100006", "100007",
                                          "100014", "100015"}));
    // The query has no ORDER BY, so both lists are sorted here and the order is checked on
    // LinhasGrafico() instead.
    grafico.sort();
    QStringList esperadoOrdenado = esperado;
    esperadoOrdenado.sort();
    EXPECT_EQ(grafico, esperadoOrdenado);
    EXPECT_EQ(SomaValor_Temporario(req(), tabela, "valor08", "OS à Revelia"), 0);
    Trata_TabelaTemp(false, false, tabela);
}

TEST_F(Tecnico, AKeyLongerThanTheColumnIsCutAndACountAboveASmallIntegerNamesItsRow)
{
    Matriz m;
    const QString longa = QString("001") + QString(60, 'X');
    // 40000 in the first counter passes, while 32768 in the sixth, one above the largest 16-bit
    // integer, is reported by its row's key: the limit does not hold for the first counter.
    m.acha(longa, Grupo(2), " ").v[0] = 40000;
    EXPECT_TRUE(LinhaExcedente(m).isEmpty());
    m.acha("002B", Grupo(2), " ").v[5] = 32768;
    EXPECT_EQ(LinhaExcedente(m), "002B");

    Matriz cabe;
    cabe.acha(longa, Grupo(2), " ");
    const QString tabela = Trata_TabelaTemp(false, true, "");
    GravaTrabalho(req(), tabela, req(), cabe, kMes);
    EXPECT_EQ(req().scalar("SELECT campo01 FROM " + req().tableName({}, tabela) + " WHERE Indice = '0000000001'")
                  .toString(),
              longa.left(50));
    Trata_TabelaTemp(false, false, tabela);
}

} // namespace
} // namespace rq::tecnico

namespace rq::relatorio {
namespace {

class BasesRelatorioTeste : public RegrasTeste {
protected:
    // A closing copy: a suite database of its own holding one request.
    void copia(const QString &nome, bool requerimentos)
    {
        // Clears a copy left by an interrupted run, since the name is recorded for TearDown just
        // when the copy is complete.
        schema::apagaBanco(params, nome);
        // PostgreSQL needs a schema for the copy; for SQLite an empty file is already a valid
        // database, so opening it for writing is enough.
        if (params.backend == db::Backend::PostgreSQL)
            db::serverExec(params, {"CREATE SCHEMA " + params.pgSchema(nome)});
        else
            QFile(params.sqliteFile(nome)).open(QIODevice::WriteOnly);
        db::Connection c(params, nome, {});
        c.open();
        c.exec("CREATE TABLE " + c.tableName({}, requerimentos ? "ctrl_temporarioreq" : "ControleTelas") +
               " (BloqReg INT)");
        // Request 77 is not in the live database, so reading it back proves that the copy was
        // opened.
        if (requerimentos) {
            c.exec("CREATE TABLE " + c.tableName({}, "REQUERIMENTO") + " (num_requerimento INT)");
            c.exec("INSERT INTO " + c.tableName({}, "REQUERIMENTO") + " VALUES (77)");
        }
        criadas << nome;
    }
    void TearDown() override
    {
        for (const QString &n : criadas)
            schema::apagaBanco(params, n);
        RegrasTeste::TearDown();
    }
    QStringList criadas;
    caixa::Roteiro roteiro;
};

TEST_F(BasesRelatorioTeste, ThePastMonthIsReadFromItsReadOnlyClosingCopiesAndTheCurrentOneLive)
{
    insere(req(), "REQUERIMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202406"}});
    copia("cc052024", false);
    copia("req052024", true);
    Bases b;
    ASSERT_TRUE(Abre_BasesRelatorio(true, "05/2024", "062024", b));
    EXPECT_EQ(b.req->scalar("SELECT num_requerimento FROM " + b.req->tableName({}, "REQUERIMENTO")).toInt(), 77);
    EXPECT_ANY_THROW(b.req->exec("INSERT INTO " + b.req->tableName({}, "REQUERIMENTO") + " VALUES (78)"));
    EXPECT_FALSE(b.contas2);

    // The same b is opened again, and the month asked for equals the current one, 062024, so
    // request 1 comes from the live database.
    ASSERT_TRUE(Abre_BasesRelatorio(true, "06/2024", "062024", b));
    EXPECT_EQ(b.req->scalar("SELECT num_requerimento FROM " + b.req->tableName({}, "REQUERIMENTO")).toInt(), 1);
    EXPECT_EQ(roteiro.quantas(), 0);

    // The attendance report reads the live databases and the month's
    // accounts copy when there is one, else the live accounts.
    ASSERT_TRUE(Abre_BasesRelatorio(false, "05/2024", "062024", b));
    EXPECT_EQ(b.contas2->ownDb(), "CC052024");
    EXPECT_EQ(b.req->scalar("SELECT num_requerimento FROM " + b.req->tableName({}, "REQUERIMENTO")).toInt(), 1);
    // April has no accounts copy, so the live accounts are used, and no message is shown.
    ASSERT_TRUE(Abre_BasesRelatorio(false, "04/2024", "062024", b));
    EXPECT_EQ(b.contas2->ownDb(), estado().NomeBancodeDados_Contas.toUpper());
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(BasesRelatorioTeste, AMissingCopyIsNamedAndNothingIsOpened)
{
    Bases b;
    // The accounts copy is looked for first: with both absent, cc042024 is the one named.
    EXPECT_FALSE(Abre_BasesRelatorio(true, "04/2024", "062024", b));
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Atenção...! Banco de Dados cc042024.mdf não encontrado.\r\n"
                                                        "Entre em contato"));
    EXPECT_FALSE(b.contas);

    // Once the accounts copy exists, the requests copy is the next one found absent; the message
    // count goes on from 1 to 2.
    copia("cc042024", false);
    EXPECT_FALSE(Abre_BasesRelatorio(true, "04/2024", "062024", b));
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_TRUE(roteiro.ultima().texto.contains(QString::fromUtf8("O banco de dados req042024 não foi localizado")));
    EXPECT_FALSE(b.req);
}

} // namespace
} // namespace rq::relatorio
