// A transfer-screen run over 2,000 finished miscellaneous requests (half with
// a meter exchange, a third with a charge on the bill), against the
// statements such a run issues per request sent directly, on the backend
// named by RQ_BENCH_BACKEND (sqlite|postgres). Each case runs on a fresh pair
// of databases each time: a run marks its requests.
// The accounts side holds what an installation holds before the run: 50,000
// connections over many map places, two months of readings and lines each,
// a meter movement each, and the year's earlier charge marks. Empty tables
// would be planned as such on the server and scanned as they fill. Every
// order is classified; every fourth request's order brings building data
// and every tenth a meter exchange record, which the run carries to the
// connection; the years before add their orders with the same (see
// historico.h), and their sends, charge marks and closed months' lines.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "schema/esquema.h"
#include "transfer/transf_cadastro.h"
#include "transfer/transferencia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include "historico.h"
#include "paginas_sqlite.h"
#include "parametros.h"
#include "por_item.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Times the transfer engine over a set of pending requests and, as a yardstick, the same kind of
// work sent as plain statements. Each pass builds a new AmbienteTransf with counting paused, runs
// one of the two with counting on, then pauses again to tear down. The fixture puts its
// connections in rq::estado(), where engine and yardstick find them, so they must stay open until
// both the work and the page counters are finished. What a request needs follows from its number i
// by modulo, and the yardstick's branches and literal values rely on those same rules.
const int kPedidos = tamanhoBench(2000);
// Must reach kPedidos * 25 - 7, the connection of the last request: request 1 uses connection 18
// and request 2,000 uses 49,993. With fewer connections, the last requests would point at none.
const int kLigacoes = tamanhoBench(50000);
// The year's charge marks left by earlier runs, of other requests: a
// utility ten times larger charges ten times the lines in a year.
const int kMarcasAnteriores = dadosBench(600);

// The request's connection: spread over the whole table.
QString ligacaoDoPedido(const QString &i) { return "(" + i + ") * 25 - 7"; }

// One pair of databases for one pass. Constructing it replaces the connections in rq::estado(),
// and destroying it resets that state, so two of these must not be alive at once. dir is removed
// after the destructor's body has run.
struct AmbienteTransf {
    QTemporaryDir dir;
    db::Params p;

    AmbienteTransf()
    {
        // The counter gives each fixture in the process its own name, benchtransf1, benchtransf2
        // and so on, so that a new pass does not meet the databases of the one before.
        static int seq = 0;
        p = parametrosBench(dir.path(), "benchtransf" + QString::number(++seq));
        schema::criaBancos(p);
        rq::Estado &e = rq::estado();
        e.ModoDesenvolvimento = true;
        // The two connections name the same pair of databases in opposite order, own one first.
        // The yardstick relies on this: it reaches the accounts tables through the request
        // connection.
        e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        e.Conexao_Requerimento->open();
        db::Connection &k = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        // Finish time shared by the requests, their orders and the exchange records. The
        // yardstick's momento repeats this value.
        const QVariant termino = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        {
            db::Transaction t(k);
            k.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, nivel_integ_sist, LeituraComImpConta, "
                   "OS_divide_natureza) VALUES (1, '202402', '1', 0, 'N')");
            // Connection i carries meter 'A' followed by its number, so connection 43 has A43. The
            // yardstick rebuilds this name from the connection number instead of reading it.
            const QString txt = k.dialect().castText("i");
            // Blocks of 16 connections: zone, route, sector, block.
            const QString lugar = k.dialect().castText("1 + i / 16 % 8") + ", 1 + i / 128 % 4, 1 + i / 512 % 12, "
                                  "1 + i / 6144";
            // Connection 18 lands in zone 2, route 1, sector 1, block 1, with lot 3 and sequence
            // 20. Each divisor is the previous one times the size of the previous range (16 * 8 =
            // 128, 128 * 4 = 512, 512 * 12 = 6144), so two connections do not share a place. The
            // divisions must stay integer divisions.
            k.exec(serie.arg(kLigacoes) +
                   "INSERT INTO usuario (cod_ligacao, situacao, hidrometro, quadrante_zona, sub_quadrante_rota, setor, "
                   "quadra, sub_quadra, lote, sub_lote, sequencia) "
                   "SELECT i, 'A', 'A' || " + txt + ", " + lugar + ", '', i % 16 + 1, '', i % 16 * 10 FROM n");
            // One reading and one service 1 line per connection in both months, 100,000 rows in
            // each table at full size. The literal in dia carries its own quotes because it is
            // spliced into the SQL and not bound.
            for (const char *mes : {"202401", "202402"}) {
                const QString dia = QString(mes) == "202401" ? "'2024-01-10 08:00:00'" : "'2024-02-10 08:00:00'";
                k.exec(serie.arg(kLigacoes) +
                       "INSERT INTO leituras (cod_ligacao, data_ref, tipo, data_leitura, leitura, ocorrencia, "
                       "cod_leiturista, leitura_orig, ocorrencia_orig, hidrometro, cons_medio) "
                       "SELECT i, '" + QString(mes) + "', 0, " + dia + ", 100, 0, 1, 100, 0, 'A' || " + txt +
                       ", 12 FROM n");
                k.exec(serie.arg(kLigacoes) +
                       "INSERT INTO leitura_e_outros (cod_ligacao, data_ref, cod_servico, leitura, data_leitura, "
                       "ocorrencia, situacao, valor, quadrante_zona, sub_quadrante_rota, setor, quadra, lote, "
                       "sequencia, sub_quadra, sub_lote) "
                       "SELECT i, '" + QString(mes) + "', 1, 100, " + dia + ", 0, 'C', 0, " + lugar +
                       ", i % 16 + 1, i % 16 * 10, '', '' FROM n");
            }
            k.exec(serie.arg(kLigacoes) +
                   "INSERT INTO hidrometro_movimentacao (hidrometro, cod_ligacao, data, cod_movimento, motivo) "
                   "SELECT 'A' || " + txt + ", i, '2020-06-01 00:00:00', 0, '' FROM n");
            // Starts with Passeio 'N' and testada 8, while the orders with building data bring 'S'
            // and 10, so carrying them over really changes the row.
            k.exec(serie.arg(kLigacoes) +
                   "INSERT INTO DadosAdicionaisUsuario07 (cod_ligacao, Passeio, ColetaLixo, LimpezaPub, TerrenoBaldio, "
                   "testada) SELECT i, 'N', 'S', 'S', 'N', 8 FROM n");
            // The exchange records of the requests' orders, as the field left them.
            k.exec(serie.arg(kPedidos) +
                   "INSERT INTO DadosAdicionaisUsuario13 (Cod_Ligacao, Num_OS, Ano_OS, HidrometroAnt, LeituraAnt, "
                   "HidrometroTroca, LeituraTroca, Data_Proc, Data_troca, Situacao) "
                   "SELECT " + ligacaoDoPedido("i") + ", i, 2024, 'A' || " + txt + ", 90, 'D' || " + txt +
                   ", 95, '202403', ?, 'A' FROM n WHERE i % 10 = 0",
                   {termino});
            // These marks reuse the run's request numbers but name month 202402, so only the month
            // in the text tells them from the marks of this run. Their date, 20 February 2024,
            // falls inside the period the yardstick searches, which starts on 1 January.
            k.exec(serie.arg(kMarcasAnteriores) +
                   "INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Novo, Data_operacao, Auditoria) "
                   "SELECT 0, 440, 'NUM_REQUERIMENTO = ' || " + txt + " || ' AND DATA_REF_REQUERIMENTO = *202402* "
                   "AND NUM_OS = ' || " + txt + " || ' AND ANO_OS = 2024', '2024-02-20 10:00:00', '' FROM n");
            t.commit();
        }
        {
            db::Transaction t(r);
            r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, emite_Conta, emite_os, corte_relig, "
                   "Informa_Contas_e_Consumo, cod_servicoCC) VALUES (1, 2, 'N', 'S', 'N', 'T', 0)");
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, cod_servicoCC) VALUES (5, 'LIGACAO', 70)");
            // The requests start in state 4 with the flag 'N', which is what both selections look
            // for. Those divisible by 3 carry a charge in two instalments, 666 of 2,000. Request
            // 60 is divisible by 3, 4 and 10 and so has a charge, a new meter, building data and
            // an exchange record; request 1 has none of them.
            r.exec(serie.arg(kPedidos) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, Situacao, Cod_ligacao, ArqGeradoContasConsumo, observacaoReq, "
                   "Tipo_Cobranca, parcelas, data_requerimento) "
                   "SELECT i, '202403', 5, 1, 4, " + ligacaoDoPedido("i") + ", 'N', '', "
                   "CASE WHEN i % 3 = 0 THEN 3 ELSE 0 END, 2, ? FROM n",
                   {termino});
            // Each request has one order with its own number. Even ones bring a new meter, D2 for
            // request 2, and the odd ones an empty text, which the yardstick reads as no exchange.
            r.exec(serie.arg(kPedidos) +
                   "INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao, natureza, "
                   "data_os_termino, num_hidrometro, leitura_hidrometro) "
                   "SELECT i, 2024, i, '202403', '3', 'SERVICO', ?, "
                   "CASE WHEN i % 2 = 0 THEN 'D' || " + r.dialect().castText("i") + " ELSE '' END, 7 FROM n",
                   {termino});
            // num_os is 0, so the yardstick's CASE takes its ELSE branch and keeps the line
            // without looking up an order. The value of 20 is the two instalments of 10.
            r.exec(serie.arg(kPedidos) +
                   "INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, valor_parcelado, Valor_PrimeiraParc, valor) "
                   "SELECT i, '202403', 5, 1, 0, 0, 10, 10, 20 FROM n WHERE i % 3 = 0");
            r.exec("INSERT INTO OS_CadClassif (cod_classif, cod_requerimento, Situacao, descricao, cod_servicoCC) "
                   "VALUES (1, 1, 'A', 'LIGACAO', 70)");
            r.exec(serie.arg(kPedidos) + "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 1, i, 2024 FROM n");
            // Multiples of 4 are even, so an order with building data also has a new meter.
            r.exec(serie.arg(kPedidos) +
                   "INSERT INTO OS_Adicional07 (num_os, ano_os, Economias, Area_construida, testada, Passeio) "
                   "SELECT i, 2024, '001001', 80, 10, 'S' FROM n WHERE i % 4 = 0");
            t.commit();
        }
        historicoBench(k, r, 50000, 2000);
        historicoOrdensBench(k, r, 50000, 2000, 1);
        // Those years' sends and charge marks, which the year's own must leave
        // out, and each connection's reading line of the closed month.
        cadaAnoHistoricoBench(50000, 2000, [&](const AnoHistoricoBench &a) {
            const QString txt = k.dialect().castText("i");
            // Dated 20 December of the year in hand. For a year before 2024 that lies before the
            // yardstick's lower bound of 1 January 2024, so the date alone rules these marks out.
            const QVariant dia = QDateTime(QDate(a.ano, 12, 20), QTime(10, 0));
            db::Transaction t(k);
            k.exec(a.serie.arg(a.ligacoes) +
                       "INSERT INTO leitura_e_outros (cod_ligacao, data_ref, cod_servico, leitura, data_leitura, "
                       "ocorrencia, situacao, valor, quadrante_zona, sub_quadrante_rota, setor, quadra, lote, sequencia, "
                       "sub_quadra, sub_lote) SELECT i, ?, 1, 10 * ?, ?, 0, 'C', 0, '1', 1, 1, 1, 1, 1, '', '' FROM n",
                   {QString::number(a.ano) + "12", a.passo, dia});
            // One order in three gets a mark, the same share as the charged requests of the run,
            // in the same text layout.
            k.exec(a.serie.arg(a.ordens) +
                       "INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Novo, Data_operacao, Auditoria) "
                       "SELECT 0, 440, 'NUM_REQUERIMENTO = ' || " + txt + " || ' AND DATA_REF_REQUERIMENTO = *" +
                       QString::number(a.ano) + "12* AND NUM_OS = ' || " + txt + " || ' AND ANO_OS = " +
                       QString::number(a.ano) + "', ?, '' FROM n WHERE i % 3 = 0",
                   {dia});
            // 178 is also the operation the yardstick records when it finishes a request.
            k.exec(a.serie.arg(a.ordens) +
                       "INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Novo, Data_operacao, Auditoria) "
                       "SELECT 0, 178, ' ', ?, 'REQ.: ' || " + txt + " FROM n",
                   {dia});
            t.commit();
        });
        // Done last, when the seed and the history are both committed, so it works on the tables
        // as the run will find them.
        analisaBench(k);
        analisaBench(r);
    }

    // The order matters: the plan listing needs the connections, so it comes before resetEstado,
    // and the databases are dropped only after that. On SQLite nothing is dropped here.
    ~AmbienteTransf()
    {
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get(), rq::estado().Conexao_Requerimento.get()});
        rq::resetEstado();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

// Local time as day-first text on a 24-hour clock, the form handed to the audit calls.
QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

// The count is scaled by the iterations, divided by the measured time and then inverted, giving
// seconds per request: 2,000 requests in 10 seconds show as 0.005.
void porPedido(benchmark::State &state)
{
    state.counters["s_por_pedido"] =
        benchmark::Counter(double(kPedidos), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

// Times only Carrega and InicioAtualizacao; building the data, constructing the engine, checking
// the result and closing are left out.
void TelaDeTransferencia(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteTransf>();
        rq::transf::InicioTransf in;
        in.vOrigemForm = 0;
        in.vArrayIndice = 1;
        // The same selection and order as the yardstick's list, so both handle the same requests
        // in the same sequence.
        in.SQLString = "SELECT * FROM Requerimento WHERE ArqGeradoContasConsumo = 'N' ORDER BY num_requerimento";
        rq::transf::MotorTransf m(in);
        // Held in an optional so that it can end at a chosen point: before the check below, whose
        // reads are not part of the run, and before the connections it points to are destroyed.
        std::optional<PaginasSqliteBench> paginas;
        paginas.emplace(std::initializer_list<db::Connection *>{rq::estado().Conexao_Requerimento.get(),
                                                                rq::estado().Conexao_Contas.get()});
        conta.retoma();
        m.Carrega();
        m.InicioAtualizacao();
        conta.pausa();
        paginas.reset();
        // The run turns the flag from 'N' to 'S' for each request it sends, so this counts the
        // requests it completed.
        const int feitos = rq::estado().Conexao_Requerimento->scalar(
            "SELECT COUNT(*) FROM Requerimento WHERE ArqGeradoContasConsumo = 'S'").toInt();
        // Called while the fixture still exists, since a.reset() takes the connections away.
        m.Fecha_Tab();
        a.reset();
        // A run that stopped early would look fast, so a wrong count ends the benchmark with an
        // error and gives no time.
        if (feitos != kPedidos) {
            state.SkipWithError(qPrintable(QString("%1 requests sent of %2").arg(feitos).arg(kPedidos)));
            break;
        }
        conta.retoma();
    }
    porPedido(state);
    PaginasSqliteBench::contadores(state, kPedidos);
}

// The yardstick: per request, the reads and writes of its transfer issued
// one after the other (the reads a run sends together, together; its writes
// whose count nothing reads, without waiting), the trace rows included, each
// request kept on its own as the run keeps it (see por_item.h); the run's
// parameters read once; `umaTransacao` for all in one.
void direto(benchmark::State &state, bool umaTransacao)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteTransf>();
        // Statements of both databases go through this one connection, with k_ naming the accounts
        // tables, so a request's changes on both sides fall in the same transaction.
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        auto k_ = [&](const char *t) { return rq::TabelaContas(c, t); };
        auto juntas = [&](const std::vector<db::Read> &l) { return c.reads(l); };
        leasesAsInARun(c);
        std::optional<PaginasSqliteBench> paginas;
        paginas.emplace(std::initializer_list<db::Connection *>{&c, rq::estado().Conexao_Contas.get()});
        conta.retoma();
        rq::estado().Conexao_Contas->query("SELECT * FROM Controle WHERE cod_controle = 1");
        // Created with counting on, so the cost of its transactions is part of the measured time.
        TransacoesPorItem t(c, rq::transf::MotorTransf::kGrupoMs, umaTransacao);
        // The list is read completely before the first request is handled, so setting the flag to
        // 'S' further down does not disturb the walk.
        const db::Rows pedidos = c.query(
            "SELECT * FROM Requerimento WHERE ArqGeradoContasConsumo = 'N' ORDER BY num_requerimento");
        c.query("SELECT * FROM Tipo_Requerimento WHERE Cod_requerimento = 1");
        bool servico = false;
        for (const db::Row &p : pedidos) t.item([&] {
            const qint32 num = qint32(p.integer("num_requerimento"));
            const qint32 cod = qint32(p.integer("cod_ligacao"));
            const db::Binds k{num, "202403"};
            // The request read again as stored now, locked against other
            // workstations (the run decides from it), its orders with it.
            std::vector<db::Rows> ordens;
            db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", k,
                                        c.ownDb(),
                                        {{"SELECT * FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY ano_os, num_os",
                                          k}},
                                        ordens);
            // The trace rows in one set, as the run writes them with the request's commit.
            QVector<db::Binds> traco;
            // Thirty rows per request, 60,000 for 2,000 requests. Each needs six binds, as the
            // order number and year are written as literal zeros in the value list.
            for (int i = 0; i < 30; ++i)
                traco.append({cod, num, "202403", i, QDateTime::currentDateTime(), QString("")});
            db::insertRows(c, "LogTransfDados", "Cod_ligacao, Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, "
                                                "Posicao, Data_transf, Operador", "(?, ?, ?, 0, 0, ?, ?, ?)", traco);
            // From the request's orders, as the run drives these reads.
            const QString doPedido = " WHERE (x.num_os, x.ano_os) IN (SELECT o.num_os, o.ano_os FROM OS o WHERE "
                                     "o.num_requerimento = ? AND o.data_ref_requerimento = ?)";
            // Earliest reading date of the month's service 1 line. It is kept as a value because
            // it is sent at one of two points, depending on the backend.
            const db::Read prevista{"SELECT data_leitura FROM " + k_("Leitura_e_Outros") + " WHERE cod_ligacao = ? AND "
                                    "data_ref = '202403' AND cod_servico = 1 ORDER BY data_leitura NULLS LAST LIMIT 1",
                                    {cod}};
            // The month's reading line rides with the orders where reads go in one round trip.
            const bool comPrevista = c.backend() == db::Backend::PostgreSQL;
            // The connection and exchange record reads take the dialect's lock clause because both
            // rows may be rewritten below. The classification and building data are only read.
            std::vector<db::Read> doPedidoLidas{
                {"SELECT * FROM " + k_("usuario") + " WHERE cod_ligacao = ? LIMIT 1" + c.dialect().forUpdate(), {cod}},
                {"SELECT x.num_os, x.ano_os, k.cod_servicoCC FROM OS_Classif x INNER JOIN OS_CadClassif k ON "
                 "x.Cod_Classif = k.cod_Classif" + doPedido, k},
                {"SELECT x.* FROM " + k_("DadosAdicionaisUsuario13") + " x" + doPedido + c.dialect().forUpdate(), k},
                {"SELECT x.* FROM OS_Adicional07 x" + doPedido, k}};
            // On PostgreSQL this read is sent for every request; otherwise it waits until a new
            // meter is found, which is half of them.
            if (comPrevista)
                doPedidoLidas.push_back(prevista);
            juntas(doPedidoLidas);
            // The order's building data to the connection's, its exchange record closed
            // against the month's reading line.
            if (num % 4 == 0)
                c.write("UPDATE " + k_("DadosAdicionaisUsuario07") + " SET Passeio = ?, testada = ? WHERE cod_ligacao = ?",
                        {"S", 10, cod});
            // Only the state really changes in this write: the 90 equals the previous reading the
            // record was seeded with.
            if (num % 10 == 0) {
                c.query("SELECT leitura, data_leitura FROM " + k_("leitura_e_outros") + " WHERE cod_ligacao = ? AND "
                        "data_ref = ? AND cod_servico = 1 LIMIT 1",
                        {cod, "202403"});
                c.write("UPDATE " + k_("DadosAdicionaisUsuario13") + " SET LeituraAnt = ?, Situacao = 'C' WHERE "
                        "cod_ligacao = ? AND num_os = ? AND ano_os = ?",
                        {90, cod, num, 2024});
            }
            // ordens holds one result per extra read passed above, here just the orders. Both
            // front() calls need a non-empty list, which holds because the fixture gives each
            // request an order. The value decides the reads here and the writes near the end.
            const QString novo = ordens.front().front().text("num_hidrometro");
            const QDateTime momento(QDate(2024, 3, 5), QTime(0, 0));
            // For request 2 the connection is 43, the new meter D2 and the old one A43. The last
            // read of the group stops at two rows, enough to tell a meter on one connection from a
            // meter on several.
            if (!novo.isEmpty()) {
                if (!comPrevista)
                    c.query(prevista.sql, prevista.binds);
                // The exchange's reads with the meter check, before the request's writes.
                juntas({{"SELECT 1 FROM " + k_("leituras") + " WHERE cod_ligacao = ? AND data_ref = '202402' AND "
                         "TRIM(hidrometro) = ? LIMIT 1",
                         {cod, novo}},
                        {"SELECT nf.Data_Emissao, fh.Garantia FROM " + k_("hidrometro") + " h INNER JOIN " +
                             k_("NotaFiscalHD") + " nf ON h.Cod_NotaFiscalHD = nf.Cod_NotaFiscalHD INNER JOIN " +
                             k_("FabricanteHD") + " fh ON h.Cod_FabricanteHD = fh.Cod_FabricanteHD WHERE "
                             "TRIM(h.hidrometro) = ? ORDER BY nf.Data_Emissao DESC NULLS LAST LIMIT 1",
                         {"A" + QString::number(cod)}},
                        {"SELECT 1 FROM " + k_("Leituras") + " WHERE cod_ligacao = ? AND data_ref = ? AND tipo = ? AND "
                         "data_leitura = ? LIMIT 1",
                         {cod, QString(""), 1, momento}},
                        {"SELECT cod_ligacao, dv_ligacao FROM " + k_("usuario") + " WHERE TRIM(hidrometro) = ? "
                         "ORDER BY cod_ligacao LIMIT 2",
                         {novo}}});
            }
            if (p.integer("Tipo_Cobranca") != 0) {
                // Request 3 gives NUM_REQUERIMENTO = 3 AND DATA_REF_REQUERIMENTO = *202403*. The
                // order part is added when the mark is written, which completes the layout of the
                // seeded marks.
                const QString marca = "NUM_REQUERIMENTO = " + QString::number(num) +
                                      " AND DATA_REF_REQUERIMENTO = *202403*";
                // The charge marks with the request's lines, which they leave out.
                juntas({rq::transf::LeituraMarcasCobradas(c.dialect(), k_("auditoria"), num, "202403",
                                                          QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
                        {"SELECT o.* FROM Orcamento o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? AND "
                         "(CASE WHEN o.num_os > 0 THEN (SELECT CASE WHEN os.situacao = '4' THEN 'I' ELSE 'D' END FROM "
                         "OS os WHERE o.num_os = os.num_os AND o.ano_os = os.ano_os LIMIT 1) ELSE 'D' END) = 'D' "
                         "ORDER BY o.ano_os, o.num_os, o.origem, o.cod_servico_e_outros",
                         k}});
                // Looks for billing of 202403 in the connection's zone, before the month's lines
                // are written.
                c.query("SELECT cod_ligacao FROM " + k_("faturamento") + " WHERE data_ref = '202403' AND quadrante_zona "
                        "IN (SELECT u.quadrante_zona FROM " + k_("usuario") + " u WHERE u.cod_ligacao = ? LIMIT 1) LIMIT 1",
                        {cod});
                rq::Grava_AuditoriaEm(c, "0", "440", "", "", marca + " AND NUM_OS = " + QString::number(num) +
                                      " AND ANO_OS = 2024", agora(), "", "0", "N", "", "BENCH", "Tela");
                // std::exchange returns the old value, so the first charged request, number 3,
                // reads the service and later ones skip it. The flag lives outside the request
                // loop and starts again with each pass.
                if (!std::exchange(servico, true))
                    c.query("SELECT cod_servico, nome_servico, cod_servicoCC FROM Servico WHERE cod_servico = 5");
                // Both instalment months are looked up before either is written; after the inserts
                // these reads would find the request's own lines.
                std::vector<db::Read> linhas;
                for (const char *mes : {"202403", "202404"})
                    linhas.push_back({"SELECT valor FROM " + k_("Leitura_e_Outros") + " WHERE cod_ligacao = ? AND "
                                      "data_ref = ? AND cod_servico = ?",
                                      {cod, mes, 70}});
                juntas(linhas);
                // Two lines of 10 under service 70, the code that service 5 and the classification
                // both lead to. Together they make the 20 of the budget line.
                for (const char *mes : {"202403", "202404"})
                    c.write("INSERT INTO " + k_("leitura_e_outros") + " (cod_ligacao, data_ref, cod_servico, valor) "
                            "VALUES (?, ?, 70, 10)",
                            {cod, mes});
            }
            if (!novo.isEmpty()) {
                // The 7 is the meter reading seeded on the order, and the row is of type 1 with an
                // empty month, unlike the monthly readings of type 0.
                c.write("INSERT INTO " + k_("leituras") + " (cod_ligacao, data_ref, tipo, data_leitura, leitura, "
                        "ocorrencia, cod_leiturista, leitura_orig, ocorrencia_orig, hidrometro, cons_medio) "
                        "VALUES (?, '', 1, ?, 7, 0, 0, 7, 0, ?, 0)",
                        {cod, momento, novo});
                // The old meter gets movement 1 and the new one movement 0, the code the fixture
                // gave each meter on its connection. The connection row itself takes the new meter
                // in the last write of this block.
                c.write("INSERT INTO " + k_("hidrometro_movimentacao") + " (hidrometro, cod_ligacao, data, "
                        "cod_movimento) VALUES (?, ?, ?, 1)",
                        {"A" + QString::number(cod), cod, QDateTime::currentDateTime()});
                c.write("INSERT INTO " + k_("hidrometro_movimentacao") + " (hidrometro, cod_ligacao, data, "
                        "cod_movimento) VALUES (?, ?, ?, 0)",
                        {novo, cod, QDateTime::currentDateTime()});
                c.write("UPDATE " + k_("usuario") + " SET hidrometro = ?, leitura14 = '0' WHERE cod_ligacao = ?",
                        {novo, cod});
            }
            // Takes the request out of the pending selection, from state 4 to 5. A second pass
            // over the same databases would find nothing to do.
            c.write("UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S' WHERE num_requerimento = ? "
                    "AND data_ref_requerimento = ?",
                    k);
            rq::Grava_AuditoriaEm(c, "0", "178", "", "", "", agora(), QString::number(num), "0", "N", "", "BENCH",
                                  "Tela");
        });
        // Ended before counting is paused, so that work still open in the last transaction is
        // measured too.
        t.fim();
        conta.pausa();
        // The page counters point to the connections, so they must go before the fixture does.
        paginas.reset();
        a.reset();
        conta.retoma();
    }
    porPedido(state);
    PaginasSqliteBench::contadores(state, kPedidos);
}

// Differs from the next one only in the transactions: here requests are kept one by one, there a
// single transaction spans the run.
void Direto(benchmark::State &state) { direto(state, false); }
void DiretoUmaTransacao(benchmark::State &state) { direto(state, true); }

// One run's time moves by up to twice itself with the machine's load and
// the disk's commit waits: the table takes the median of these runs.
const int kRepeticoes = iteracoesBench(5);

} // namespace

// One iteration per repetition makes each pass a separate measurement, and the library then
// reports the median over the repetitions.
BENCHMARK(Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes);
BENCHMARK(DiretoUmaTransacao)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes);
BENCHMARK(TelaDeTransferencia)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A mistyped option stops the program here, before the long setup, instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must outlive the benchmarks, because the boxes raised during the runs are collected in it
    // and read back below.
    caixa::Roteiro semCaixas; // the run's closing message is answered here
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Boxes that appeared are listed as a warning so their text is not lost; the exit code stays
    // 0.
    if (semCaixas.quantas() > 0)
        qWarning("boxes shown: %s", qPrintable(semCaixas.textos().join(" | ")));
    return 0;
}
