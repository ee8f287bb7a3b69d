// Transfer-screen runs over 1,000 finished connection requests, each making
// a new connection (water and sewer; half with a meter and its first
// reading), in a clerk's clicks and in one click, against the statements
// such a run issues per request sent directly, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). Each case runs on a fresh pair of
// databases each time: a run marks its requests. On SQLite the counters
// give the pages written and read, steps and commits per request.
// The town has 20,000 connections over 20 reading routes of 50 blocks, two
// at each lot; the requests are spread over the blocks, each at a lot
// already built. A tenth of the requests bring a direct debit and a fifth a
// correspondence address, which the run moves to the new connection; the
// town's connections have theirs (every fifth and fourth) and its macro
// meters their links (every hundredth, five each). The charge marks of the
// year's and the years before's requests lie beside every third request's
// own (MarcasDosPedidos reads each request's as the charge decision does).
// CliqueGeral is the screen's own "Geral" click over the years' requests,
// which the transfer left at state 5 with their mark, as a utility's are.
// With RQ_BENCH_PLANO=analyze on PostgreSQL the transfer runs print every
// statement's plan, rows and pages (plano.h); their times then mean nothing.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "schema/esquema.h"
#include "transfer/frmdadosparacontaseconsumo.h"
#include "transfer/transf_cadastro.h"
#include "transfer/transferencia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "paginas_sqlite.h"
#include "plano.h"
#include "por_item.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

const int kLigacoes = tamanhoBench(1000);
const int kClientes = dadosBench(20000);
// The year's charge marks of earlier requests: a utility ten times larger
// charges ten times the lines in a year.
const int kMarcasAnteriores = dadosBench(1000);
constexpr int kQuadrasPorSetor = 50;

// Request i's block (route, quadra; setor 1) and lot: block i, lot 1..10.
int rotaDe(int i) { return (i - 1) / kQuadrasPorSetor + 1; }
int quadraDe(int i) { return (i - 1) % kQuadrasPorSetor + 1; }
int loteDe(int i) { return (i - 1) % 10 + 1; }
QString mapaDe(int i, int sequencia)
{
    auto dois = [](int v) { return QString("%1").arg(v, 2, 10, QChar('0')); };
    return "A " + dois(rotaDe(i)) + "01" + dois(quadraDe(i)) + "1" + dois(loteDe(i)) + " " +
           QString("%1").arg(sequencia, 4, 10, QChar('0'));
}

struct AmbienteLigacao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteLigacao()
    {
        static int seq = 0;
        p = parametrosBench(dir.path(), "benchligacao" + QString::number(++seq));
        schema::criaBancos(p);
        rq::Estado &e = rq::estado();
        e.ModoDesenvolvimento = true;
        e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        e.Conexao_Requerimento->open();
        db::Connection &k = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        const QVariant termino = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        {
            db::Transaction t(k);
            k.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, nivel_integ_sist, LeituraComImpConta, "
                   "OS_divide_natureza, Tipo_Rota_Leit) VALUES (1, '202402', '1', 0, 'N', '1')");
            k.exec("UPDATE UltNum_ligacao SET num_ligacao = ? WHERE indice = 1", {kClientes});
            const QString b = "((i - 1) / 20)";
            k.exec(serie.arg(kClientes / 20 / kQuadrasPorSetor) +
                   "INSERT INTO rota_leitura (quadrante_zona, sub_quadrante_rota, setor, quadra, Tot_reg_hidro, "
                   "Tot_reg_estim) SELECT 'A', i, 1, 1, 10, 10 FROM n");
            // Block b (0-based) of connection i, its ten lots with two sequences each.
            k.exec(serie.arg(kClientes) +
                   "INSERT INTO Usuario (cod_ligacao, dv_ligacao, nome, hidrometro, situacao, servico, quadrante_zona, "
                   "sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia, leitura14) "
                   "SELECT i, '1', 'CLIENTE ' || " + k.dialect().castText("i") + ", 'E' || " + k.dialect().castText("i") +
                   ", 'A', 2, 'A', " + b + " / " + QString::number(kQuadrasPorSetor) + " + 1, 1, " + b + " % " +
                   QString::number(kQuadrasPorSetor) + " + 1, '1', ((i - 1) % 20) / 2 + 1, ' ', (i - 1) % 2 + 1, '" +
                   QString(19, '0') + "' FROM n");
            k.exec(serie.arg(kClientes) +
                   "INSERT INTO Usuario_macro (Cod_ligacao_macro, Cod_ligacao) SELECT CASE WHEN i % 100 = 0 THEN i "
                   "ELSE i - i % 100 END, CASE WHEN i % 100 = 0 THEN 0 ELSE i END FROM n WHERE i % 100 BETWEEN 0 AND 5 "
                   "AND i >= 100");
            const QString debito = "INSERT INTO DadosAdicionaisUsuario08 (cod_ligacao, num_requerimento, "
                                   "data_ref_requerimento, cod_banco, cod_agencia, TipoOperacao, ContaCorrente) ";
            k.exec(serie.arg(kClientes) + debito + "SELECT i, i, '202301', 104, 1, 0, '12345' FROM n WHERE i % 5 = 0");
            k.exec(serie.arg(kLigacoes) + debito + "SELECT 0, i, '202403', 104, 1, 0, '54321' FROM n WHERE i % 10 = 0");
            const QString endereco = "INSERT INTO dadosadicionaisusuario11 (Cod_ligacao, Num_Requerimento, "
                                     "Data_ref_requerimento, Tipo_reg, Tipo, Logradouro, Numero, Bairro, Municipio, Uf, "
                                     "Cep) ";
            k.exec(serie.arg(kClientes) + endereco +
                   "SELECT i, i, '202301', 0, 'RUA', 'DAS FLORES', i % 900, 'CENTRO', 'SEDE', 'MG', '37418000' FROM n "
                   "WHERE i % 4 = 0");
            k.exec(serie.arg(kLigacoes) + endereco +
                   "SELECT 0, i, '202403', 0, 'RUA', 'DOS IPES', i % 900, 'CENTRO', 'SEDE', 'MG', '37418000' FROM n "
                   "WHERE i % 5 = 0");
            t.commit();
        }
        {
            db::Transaction t(r);
            r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, emite_Conta, emite_os, corte_relig, "
                   "Informa_Contas_e_Consumo, cod_servicoCC) VALUES (1, 1, 'N', 'N', 'N', 'T', 0)");
            r.exec("INSERT INTO Tipo_Ligacao (cod_tipo_ligacao, Tipo, descricao, desmembramento, Situacao, "
                   "cod_servicoCC) VALUES (3, '2', 'LIGACAO DE AGUA E ESGOTO', 'N', 'A', 33)");
            // Request i at block i, a lot with sequences 1 and 2 taken: it gets 3.
            auto dois = [&](const QString &e) {
                return "CASE WHEN " + e + " < 10 THEN '0' ELSE '' END || " + r.dialect().castText(e);
            };
            const QString q = QString::number(kQuadrasPorSetor);
            r.exec(serie.arg(kLigacoes) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, Situacao, Cod_ligacao, ArqGeradoContasConsumo, observacaoReq, Tipo_Cobranca, "
                   "parcelas, data_requerimento, possui_ligacao, mapa_cadastral, end_servico, end_num_servico) "
                   "SELECT i, '202403', 5, 1, 4, 0, 'N', '', 0, 1, ?, 'N', 'A ' || " + dois("((i - 1) / " + q + " + 1)") +
                   " || '01' || " + dois("((i - 1) % " + q + " + 1)") + " || '1' || " + dois("((i - 1) % 10 + 1)") +
                   " || ' 0001', 12, i FROM n",
                   {termino});
            r.exec(serie.arg(kLigacoes) +
                   "INSERT INTO Pedido_Ligacao (Num_requerimento, Data_ref_requerimento, Economias, nome_usuario, "
                   "Tipo_Cobranca, Condominio, num_pedido, ano_pedido) "
                   "SELECT i, '202403', '001001', 'CLIENTE ' || " + r.dialect().castText("i") + ", 1, 0, i, 2024 FROM n");
            r.exec(serie.arg(kLigacoes) +
                   "INSERT INTO Pedido_Ligacao_Tipo (num_requerimento, data_ref_requerimento, cod_tipo_ligacao) "
                   "SELECT i, '202403', 3 FROM n");
            r.exec("INSERT INTO OS_CadClassif (cod_classif, cod_requerimento, Situacao, descricao, cod_servicoCC) "
                   "VALUES (1, 1, 'A', 'LIGACAO', 33)");
            r.exec(serie.arg(kLigacoes) +
                   "INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao, natureza, "
                   "data_os_termino, num_hidrometro, leitura_hidrometro) "
                   "SELECT i, 2024, i, '202403', '3', 'LIGACAO DE AGUA E ESGOTO', ?, "
                   "CASE WHEN i % 2 = 0 THEN 'A' || " + r.dialect().castText("i") + " ELSE '' END, 7 FROM n",
                   {termino});
            t.commit();
        }
        historicoBench(k, r, 20000, 1000);
        historicoOrdensBench(k, r, 20000, 1000, 1);
        // The years' requests went through the transfer screen: it left them
        // at state 5 with their mark, as it leaves this year's.
        r.exec("UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S' WHERE data_ref_requerimento < '202403'");
        // The charge marks: the year's of earlier requests, every third
        // request's own order already charged, and each year before its own.
        const QString txt = k.dialect().castText("i");
        const QString insereMarcas = "INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Novo, Data_operacao, "
                                     "Auditoria) SELECT 0, 440, 'NUM_REQUERIMENTO = ' || " + txt +
                                     " || ' AND DATA_REF_REQUERIMENTO = *%1* AND NUM_OS = ' || " + txt +
                                     " || ' AND ANO_OS = %2', ?, '' FROM n";
        k.exec(serie.arg(kMarcasAnteriores) + insereMarcas.arg("202402", "2024"),
               {QDateTime(QDate(2024, 2, 20), QTime(10, 0))});
        k.exec(serie.arg(kLigacoes) + insereMarcas.arg("202403", "2024") + " WHERE i % 3 = 0",
               {QDateTime(QDate(2024, 3, 1), QTime(10, 0))});
        cadaAnoHistoricoBench(20000, 1000, [&](const AnoHistoricoBench &a) {
            k.exec(a.serie.arg(a.ordens) + insereMarcas.arg(QString::number(a.ano) + "12", QString::number(a.ano)) +
                       " WHERE i % 3 = 0",
                   {QDateTime(QDate(a.ano, 12, 20), QTime(10, 0))});
        });
        analisaBench(k);
        analisaBench(r);
    }

    ~AmbienteLigacao()
    {
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get(), rq::estado().Conexao_Requerimento.get()});
        rq::resetEstado();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

void porLigacao(benchmark::State &state)
{
    state.counters["s_por_ligacao"] = benchmark::Counter(
        double(kLigacoes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `umaTransacao`: the whole run inside one transaction of the caller's,
// each request a savepoint of it (how a screen run was written before each
// request committed on its own), the yardstick of the per-request commits.
// The requests go in clicks of `range(0)`: a clerk's click moves a few days'
// pending ones, a handful (the town closes about a thousand requests a year,
// see historico.h), while a click of the year's thousand new names at the
// default size shares the name index's few hundred leaves in each commit
// group, which a larger town no longer does: that row is no per-record cost.
void transfere(benchmark::State &state, bool umaTransacao)
{
    const int clique = int(state.range(0));
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteLigacao>();
        std::optional<PlanosDaSessaoBench> planos;
        planos.emplace(std::initializer_list<db::Connection *>{rq::estado().Conexao_Requerimento.get(),
                                                               rq::estado().Conexao_Contas.get()});
        std::optional<PaginasSqliteBench> paginas;
        paginas.emplace(std::initializer_list<db::Connection *>{rq::estado().Conexao_Requerimento.get(),
                                                                rq::estado().Conexao_Contas.get()});
        conta.retoma();
        for (int de = 1; de <= kLigacoes; de += clique) {
            rq::transf::InicioTransf in;
            in.vOrigemForm = 0;
            in.vArrayIndice = 1;
            in.SQLString = QString("SELECT * FROM Requerimento WHERE ArqGeradoContasConsumo = 'N' AND "
                                   "num_requerimento BETWEEN %1 AND %2 ORDER BY num_requerimento")
                               .arg(de)
                               .arg(de + clique - 1);
            in.vDesconsideraTransaction = umaTransacao;
            rq::transf::MotorTransf m(in);
            m.Carrega();
            {
                std::optional<db::Transaction> t;
                if (umaTransacao)
                    t.emplace(*rq::estado().Conexao_Requerimento);
                m.InicioAtualizacao();
                if (t)
                    t->commit();
            }
            m.Fecha_Tab();
        }
        conta.pausa();
        paginas.reset();
        planos.reset();
        // Each at its lot's first free sequence.
        const int feitos = rq::estado().Conexao_Contas->scalar("SELECT COUNT(*) FROM usuario WHERE sequencia = 3").toInt();
        a.reset();
        if (feitos != kLigacoes) {
            state.SkipWithError(qPrintable(QString("%1 connections made of %2").arg(feitos).arg(kLigacoes)));
            break;
        }
        conta.retoma();
    }
    porLigacao(state);
    PaginasSqliteBench::contadores(state, kLigacoes);
}

// Each request committed on its own.
void TransferenciaDeLigacoes(benchmark::State &state) { transfere(state, false); }
// The same run as one transaction.
void TransferenciaDeLigacoesUmaTransacao(benchmark::State &state) { transfere(state, true); }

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
        auto a = std::make_unique<AmbienteLigacao>();
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        auto k_ = [&](const char *t) { return rq::TabelaContas(c, t); };
        auto juntas = [&](const std::vector<db::Read> &l) { return c.reads(l); };
        leasesAsInARun(c);
        std::optional<PaginasSqliteBench> paginas;
        paginas.emplace(std::initializer_list<db::Connection *>{&c, rq::estado().Conexao_Contas.get()});
        conta.retoma();
        rq::estado().Conexao_Contas->query("SELECT * FROM Controle WHERE cod_controle = 1");
        TransacoesPorItem t(c, rq::transf::MotorTransf::kGrupoMs, umaTransacao);
        const db::Rows pedidos =
            c.query("SELECT * FROM Requerimento WHERE ArqGeradoContasConsumo = 'N' ORDER BY num_requerimento");
        c.query("SELECT * FROM Tipo_Requerimento WHERE Cod_requerimento = 1");
        bool arquivos = false;
        for (const db::Row &p : pedidos) t.item([&] {
            const qint32 num = qint32(p.integer("num_requerimento"));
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
            // The trace rows in sets, as the run writes them with the request's commit.
            QVector<db::Binds> traco;
            for (int i = 0; i < 50; ++i)
                traco.append({num, "202403", i, QDateTime::currentDateTime(), QString("")});
            db::insertRows(c, "LogTransfDados", "Cod_ligacao, Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, "
                                                "Posicao, Data_transf, Operador", "(0, ?, ?, 0, 0, ?, ?, ?)", traco);
            const db::Rows &os = ordens.front();
            const QString hidr = os.front().text("num_hidrometro");
            std::vector<db::Read> juntos{{"SELECT * FROM Pedido_Ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ?", k},
                    {"SELECT x.num_os, x.ano_os, k.cod_servicoCC FROM OS_Classif x INNER JOIN OS_CadClassif k ON "
                     "x.Cod_Classif = k.cod_Classif WHERE (x.num_os, x.ano_os) IN (SELECT o.num_os, o.ano_os FROM OS o "
                     "WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ?)",
                     k},
                    {"SELECT t.cod_servicoCC, t.descricao, t.Tipo, t.desmembramento FROM Pedido_Ligacao_Tipo p "
                     "INNER JOIN Tipo_Ligacao t ON p.cod_tipo_ligacao = t.cod_tipo_ligacao WHERE p.num_requerimento = ? "
                     "AND p.data_ref_requerimento = ? ORDER BY p.cod_tipo_ligacao",
                     k},
                    {"SELECT Cod_ligacao, Macro FROM Pedido_LigacaoMacro WHERE num_requerimento = ? AND "
                     "data_ref_requerimento = ? ORDER BY Cod_ligacao",
                     k},
                    {"SELECT (SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = ? AND "
                     "data_ref_requerimento = ?), (SELECT COUNT(*) FROM Pedido_LigacaoDadosAdic06 WHERE "
                     "num_requerimento = ? AND data_ref_requerimento = ?), (SELECT COUNT(*) FROM "
                     "Pedido_LigacaoDadosAdic07 WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
                     k + k + k},
                    {"SELECT sequencia FROM " + k_("usuario") + " WHERE TRIM(quadrante_zona) = ? AND "
                     "sub_quadrante_rota = ? AND setor = ? AND quadra = ? AND TRIM(sub_quadra) = ? AND lote = ? AND "
                     "TRIM(sub_lote) = ? AND sequencia BETWEEN ? AND ?",
                     {"A", rotaDe(num), 1, quadraDe(num), "1", loteDe(num), "", 1, 1001}}};
            if (!hidr.isEmpty())
                juntos.push_back({"SELECT cod_ligacao, dv_ligacao FROM " + k_("usuario") + " WHERE TRIM(hidrometro) = ? "
                                  "ORDER BY cod_ligacao LIMIT 2",
                                  {hidr}});
            const std::vector<db::Rows> lidas = juntas(juntos);
            QSet<int> tomadas;
            for (const db::Row &r : lidas[5])
                tomadas.insert(int(r.integer("sequencia")));
            int sequencia = 1;
            while (tomadas.contains(sequencia))
                ++sequencia;
            // Whether the code is taken, the request's messages waiting for
            // it, the first reading's moment, with the code's draw.
            const QDateTime momento(QDate(2024, 3, 5), QTime(0, 0));
            const QString semLigacao = " WHERE num_requerimento = ? AND TRIM(Data_ref_requerimento) = ? AND "
                                       "Cod_ligacao = 0";
            const QString sorteado = rq::transf::CodigoSorteado(c);
            std::vector<db::Read> livres{{"SELECT 1 FROM " + k_("usuario") + " WHERE cod_ligacao = " + sorteado, {}},
                                         {"SELECT COUNT(*) FROM " + k_("MensagemLog") + semLigacao, k}};
            if (!hidr.isEmpty())
                livres.push_back({"SELECT 1 FROM " + k_("Leituras") + " WHERE cod_ligacao = " + sorteado +
                                      " AND data_ref = ? AND tipo = ? AND data_leitura = ? LIMIT 1",
                                  {QString(""), 1, momento}});
            std::vector<db::Rows> lidasCod;
            const qint32 cod = rq::transf::SorteiaCodigoLigacao(c, livres, lidasCod);
            c.write("UPDATE " + k_("MensagemLog") + " SET Cod_ligacao = ?" + semLigacao, db::Binds{cod} + k);
            c.write("UPDATE Requerimento SET Cod_ligacao = ?, mapa_cadastral = ? WHERE num_requerimento = ? AND "
                    "data_ref_requerimento = ?",
                    {cod, mapaDe(num, sequencia), num, "202403"});
            c.write("UPDATE " + k_("dadosadicionaisusuario11") + " SET Cod_ligacao = ? WHERE Num_Requerimento = ? AND "
                    "Data_ref_requerimento = ? AND Tipo_reg = 0 AND Cod_ligacao <> ? AND Cod_ligacao = (SELECT "
                    "MIN(Cod_ligacao) FROM " + k_("dadosadicionaisusuario11") + " WHERE Num_Requerimento = ? AND "
                    "Data_ref_requerimento = ? AND Tipo_reg = 0)",
                    {cod, num, "202403", cod, num, "202403"});
            if (!hidr.isEmpty())
                c.write("INSERT INTO " + k_("leituras") + " (cod_ligacao, data_ref, tipo, data_leitura, leitura, "
                        "ocorrencia, cod_leiturista, leitura_orig, ocorrencia_orig, hidrometro, cons_medio) "
                        "VALUES (?, '', 1, ?, 7, 0, 0, 7, 0, ?, 0)",
                        {cod, momento, hidr});
            c.write("DELETE FROM " + k_("Usuario_macro") + " WHERE (Cod_ligacao_macro = ? AND Cod_ligacao = 0) OR "
                    "Cod_ligacao = ?", {cod, cod});
            c.write("UPDATE " + k_("dadosadicionaisusuario08") + " SET cod_ligacao = ? WHERE num_requerimento = ? AND "
                    "data_ref_requerimento = ?", {cod, num, "202403"});
            // The name the order gives the connection, as the run writes it: it
            // goes into the name search's index at its place among the town's.
            c.write("INSERT INTO " + k_("usuario") + " (cod_ligacao, nome, quadrante_zona, sub_quadrante_rota, setor, "
                    "quadra, sub_quadra, lote, sub_lote, sequencia, hidrometro, servico, situacao, leitura14) VALUES "
                    "(?, ?, 'A', ?, 1, ?, '1', ?, ' ', ?, ?, 2, 'A', ?)",
                    {cod, lidas[0].front().text("nome_usuario"), rotaDe(num), quadraDe(num), loteDe(num), sequencia,
                     hidr.isEmpty() ? QString(" ") : hidr, QString(19, '0')});
            const QString rota = hidr.isEmpty() ? "Tot_reg_estim" : "Tot_reg_hidro";
            c.write("UPDATE " + k_("rota_leitura") + " SET " + rota + " = COALESCE(" + rota + ", 0) + 1 WHERE "
                    "TRIM(quadrante_zona) = ? AND sub_quadrante_rota = ? AND setor = ? AND quadra = ?",
                    {"A", rotaDe(num), 1, quadraDe(num)});
            for (int tipo : {7, 5})
                c.write("INSERT INTO " + k_("Movimento") + " (data_ref, Cod_ligacao, tipo_mov, situacao_ant, "
                        "situacao_atual) VALUES ('202403', ?, ?, ' ', '2') ON CONFLICT (data_ref, Cod_ligacao, "
                        "tipo_mov) DO NOTHING", {cod, tipo});
            if (!hidr.isEmpty())
                c.write("INSERT INTO " + k_("hidrometro_movimentacao") + " (hidrometro, cod_ligacao, data, "
                        "cod_movimento) VALUES (?, ?, ?, 0)", {hidr, cod, QDateTime::currentDateTime()});
            c.write("UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S', possui_ligacao = 'S' WHERE "
                    "num_requerimento = ? AND data_ref_requerimento = ?",
                    k);
            c.write("INSERT INTO " + k_("auditoria") + " (Cod_Ligacao, Operacao, Auditoria) VALUES (0, 178, ?)",
                   {QString::number(num)});
        });
        t.fim();
        // The attachments' root, read once the first request is kept.
        if (!std::exchange(arquivos, true))
            rq::estado().Conexao_Contas->query("SELECT valor FROM ControleTelas WHERE Indice = 1");
        conta.pausa();
        paginas.reset();
        a.reset();
        conta.retoma();
    }
    porLigacao(state);
    PaginasSqliteBench::contadores(state, kLigacoes);
}

// The charge decision's read of a request's marks (a connection's orders
// closed apart), as the run issues it, once per request: the marks of every
// year are there to be left out.
void MarcasDosPedidos(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteLigacao>();
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        const QString tabela = rq::TabelaContas(c, "auditoria");
        conta.retoma();
        int achadas = 0;
        for (qint32 num = 1; num <= kLigacoes; ++num) {
            const db::Read l = rq::transf::LeituraMarcasCobradas(c.dialect(), tabela, num, "202403");
            achadas += int(c.query(l.sql, l.binds).size());
        }
        conta.pausa();
        a.reset();
        if (achadas != kLigacoes / 3) {
            state.SkipWithError(qPrintable(QString("%1 marks found of %2").arg(achadas).arg(kLigacoes / 3)));
            break;
        }
        conta.retoma();
    }
    porLigacao(state);
}

void Direto(benchmark::State &state) { direto(state, false); }
void DiretoUmaTransacao(benchmark::State &state) { direto(state, true); }

// One run's time moves by up to twice itself with the machine's load and
// the disk's commit waits: the table takes the median of these runs.
const int kRepeticoes = iteracoesBench(5);
// A clerk's click; RQ_BENCH_CLIQUE measures another size.
const int kClique = qMax(1, qEnvironmentVariableIntValue("RQ_BENCH_CLIQUE") > 0
                                ? qEnvironmentVariableIntValue("RQ_BENCH_CLIQUE")
                                : qMin(10, kLigacoes));

// A clerk's "Geral" click on the screen, with or without its box
// (`range(0)` 1: connection requests left out, the click's own kind here,
// so it moves nothing), the screen's own selection through the screen's
// engine entry: the year's requests but the click's few already sent, and
// the years before. Counters: the rows the selection returns and the
// requests moved.
void CliqueGeral(benchmark::State &state)
{
    const bool semLigacao = state.range(0) != 0;
    const int clique = qMin(kClique, kLigacoes);
    ContagemBench conta(state);
    qint64 selecionadas = 0, movidas = 0;
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteLigacao>();
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // Sent with the connections they made, as the run leaves them.
        r.exec("UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S', Cod_ligacao = num_requerimento + ? "
               "WHERE data_ref_requerimento = '202403' AND num_requerimento > ?",
               {kClientes, clique});
        analisaBench(r);
        rq::transf::InicioTransf in;
        in.SQLString = rq::transf::SelecaoGeralTransf(semLigacao);
        in.vOrigemForm = 0;
        in.situacaoMaxima = 5;
        in.vArrayIndice = 1;
        selecionadas += r.query(in.SQLString).size();
        std::optional<PlanosDaSessaoBench> planos;
        planos.emplace(std::initializer_list<db::Connection *>{&r, rq::estado().Conexao_Contas.get()});
        conta.retoma();
        rq::transf::MotorTransf m(in);
        m.Carrega();
        m.InicioAtualizacao();
        m.Fecha_Tab();
        conta.pausa();
        planos.reset();
        movidas += rq::estado().Conexao_Contas->scalar("SELECT COUNT(*) FROM usuario WHERE sequencia = 3").toInt();
        a.reset();
        conta.retoma();
    }
    state.counters["selecionadas"] = benchmark::Counter(double(selecionadas), benchmark::Counter::kAvgIterations);
    state.counters["movidas"] = benchmark::Counter(double(movidas), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes);
BENCHMARK(DiretoUmaTransacao)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes);
BENCHMARK(TransferenciaDeLigacoes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepeticoes)
    ->Arg(kClique)
    ->Arg(kLigacoes);
BENCHMARK(TransferenciaDeLigacoesUmaTransacao)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepeticoes)
    ->Arg(kLigacoes);
BENCHMARK(CliqueGeral)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticoes)->Arg(0)->Arg(1);
BENCHMARK(MarcasDosPedidos)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    caixa::Roteiro semCaixas; // the run's closing message is answered here
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A run of clicks shows each click's closing message: the kinds, counted.
    if (semCaixas.quantas() > 0) {
        QStringList textos = semCaixas.textos();
        textos.removeDuplicates();
        qWarning("boxes shown: %d: %s", semCaixas.quantas(), qPrintable(textos.join(" | ")));
    }
    return 0;
}
