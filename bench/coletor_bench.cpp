// Writing the records of a collector file for a batch of 1,000 work orders on
// connections (every record writer of the send, positions from the stored
// ones) against the raw SQL that reads the same data set-based plus writing
// the same bytes, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/registros_coletor.h"
#include "orders/collector/registros_os.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Fills a temporary pair of databases, then times two ways of getting the same file written from
// them. AmbienteColetor builds the data, ordensBench names the orders it inserted, and
// arquivoCompleto hands them to the record writers through one shared context. ArquivoColetor
// times that path with its file write. SqlDireto calls the same path once before its timing to
// obtain the bytes, then times joined queries plus writing those bytes. Both reach the databases
// through rq::estado(), so the environment must exist before the benchmarks run.
const int kOrdens = tamanhoBench(1000);
// Orders share streets through 1 + i % kRuas. With 1,000 orders and 400 streets, street 2 serves
// orders 1, 401 and 801, while street 302 serves only 301 and 701.
const int kRuas = tamanhoBench(400);

// Owns the benchmark databases for its lifetime. The rows are numbered so that order i, request i
// and connection i belong together, which ordensBench and the joins in SqlDireto rely on.
struct AmbienteColetor {
    QTemporaryDir dir;
    db::Params p;

    AmbienteColetor()
    {
        p = parametrosBench(dir.path(), "benchcoletor");
        abreBancosBench(p);
        // The connections can be taken from rq::estado() only after abreBancosBench has opened
        // them.
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // Counts i from 1 to the number put in for %1, so one statement fills a whole table on the
        // server. The starting row is unconditional: a limit below 1 still yields the row i = 1.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        // The counter is an integer, so it is cast to text in the backend's own dialect before
        // being joined to strings with ||.
        const QString txt = k.dialect().castText("i");
        const QString n = QString::number(kOrdens);
        {
            // The block limits this transaction to the first connection's rows; it is over before
            // the second connection starts its own.
            db::Transaction t(k);
            k.exec("INSERT INTO Controle (cod_controle, Tipo_Rota_Leit, Cidade) VALUES (1, '2', 'CIDADE')");
            k.exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'MUNICIPIO', 'SP')");
            k.exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (1, 1, 'CENTRO')");
            k.exec(serie.arg(20) + "INSERT INTO Bairro (cod_bairro, nome_bairro, cod_localidade) "
                                   "SELECT i, 'BAIRRO ' || " + txt + ", 1 FROM n");
            // The remainder keeps the district within the 20 inserted above: street 19 gets
            // district 20 and street 20 gets district 1. A street without a district would drop
            // its orders from the inner joins in SqlDireto.
            k.exec(serie.arg(kRuas) + "INSERT INTO Logradouro (cod_logradouro, nome_logradouro, tipo, cep, cod_bairro) "
                                      "SELECT i, 'RUA ' || " + txt + ", 'RUA', '13000000', 1 + i % 20 FROM n");
            k.exec(serie.arg(10) + "INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, grade) "
                                   "SELECT 'A1', i, 3 FROM n");
            // Street and route are remainders plus one, so they hit existing rows: connection 10
            // gets sub-route 1, connection 9 gets sub-route 10. The only bound value is the
            // connection date.
            k.exec(serie.arg(kOrdens) +
                   "INSERT INTO Usuario (cod_ligacao, hidrometro, situacao, nome, end_imo, num_imo, compl_imo, telefone, "
                   "leitura8, leitura9, leitura10, leitura11, leitura12, leitura13, leitura14, quadrante_zona, "
                   "sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia, economia_dom, "
                   "economia_com, economia_ind, economia_pub, economia_out, dt_ligacao_h, area_construida, servico) "
                   "SELECT i, 'X' || " + txt + ", 'A', 'CLIENTE ' || " + txt + ", 1 + i % " + QString::number(kRuas) +
                   ", " + txt + ", 'CASA', '1633334444', '0000010000101012024', '0000011000101022024', "
                   "'0000012000101032024', '0000013000101042024', '0000014000101052024', '0000015000101062024', "
                   "'0000016000101072024', 'A1', 1 + i % 10, 1, 2, 'A', 3, 'B', i, 1, 0, 0, 0, 0, ?, 100, 2 FROM n",
                   {QDate(2010, 1, 1).startOfDay()});
            // Six monthly readings per connection, for example m = 3 gives reference 202403,
            // reading 3000 and date 1 March 2024. The reference is built with a fixed zero, so m
            // must stay a single digit.
            for (int m = 1; m <= 6; ++m)
                k.exec(serie.arg(kOrdens) +
                           "INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, leitura, data_leitura, "
                           "situacao) SELECT i, 1, ?, ?, ?, '1' FROM n",
                       {QString("20240%1").arg(m), 1000 * m, QDate(2024, m, 1).startOfDay()});
            k.exec(serie.arg(kOrdens) + "INSERT INTO DADOSADICIONAISUSUARIO16 (Cod_ligacao, gps_latitude, gps_longitude) "
                                        "SELECT i, '-23.5505199', '-46.6333094' FROM n");
            k.exec(serie.arg(kOrdens) +
                   "INSERT INTO DADOSADICIONAISUSUARIO02 (cod_ligacao, lado_rede_agua, LOC_REDE_AGUA, extensao_rede_agua, "
                   "lado_ramal_agua, ref_ramal_agua, Diametro_ramal_agua, lado_rede_esgoto, ref_ramal_esgoto) "
                   "SELECT i, 'P', 11, 12.5, 'E', 'E', 20, 'I', 'D' FROM n");
            k.exec("INSERT INTO Ocorrencias (cod_ocorrencia, Descricao, ViradaHidr) VALUES (1, 'NORMAL', 'N'), "
                   "(5, 'VIRADA', 'S')");
            // Only the first half of the meters get a record here, X1 to X500 of 1,000. The other
            // connections have none, which is why SqlDireto reaches this table with a LEFT JOIN.
            k.exec(serie.arg(kOrdens / 2) +
                   "INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                   "SELECT 'X' || " + txt + ", 0, 0, '', '', 5 FROM n");
            k.exec("INSERT INTO MATERIALREDERAMAL (codigo, tipo, descricao) VALUES (2, 6, 'ESQUERDO'), (3, 6, 'DIREITO'), "
                   "(4, 6, 'DESCONHECIDO'), (11, 4, 'CALCADA'), (12, 5, 'LEITO')");
            k.exec(serie.arg(5) + "INSERT INTO DadosAdicionaisUsuarioLayout (Indice, TituloCampo, TipoDados, "
                                  "ItensCaixaOpcao, Tamanho, OrdemVisualizacao) SELECT i, 'CAMPO ' || " + txt +
                   ", 'Texto', '', 20, i FROM n");
            t.commit();
        }
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, Descricao, emite_os, tipo, situacao, tipo_os, "
               "servico_triagem) VALUES (1, 'VISTORIA', 'S', 1, 'A', '0413', 'S')");
        // One request per connection, all under reference 202403. Number and reference together
        // are what the orders below are joined on, so both must agree with them.
        r.exec(serie.arg(kOrdens) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, tipo_requerimento, situacao, "
                   "cod_ligacao, end_servico, end_num_servico, end_requerente, end_num_requerente, nome_requerente, "
                   "data_requerimento) SELECT i, '202403', 1, 3, i, 1 + i % " + QString::number(kRuas) +
                   ", i, 1 + i % " + QString::number(kRuas) + ", i, 'REQUERENTE', ? FROM n",
               {QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
        // Number, year and check digit i % 10 must match what ordensBench produces, or the writers
        // would be asked for orders that are not stored.
        r.exec(serie.arg(kOrdens) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, observacao, data_os_emissao, cod_ligacao) SELECT i, 2024, i % 10, i, '202403', '0', 0, "
                   "'VISTORIA', 'OBSERVACAO', ?, i FROM n",
               {QDate(2024, 3, 6).startOfDay()});
        // Earlier orders for the even connections only: i = 1 gives order 5001 of connection 2.
        // Their year 2023 keeps them out of the main query even when a large run has 2024 orders
        // with the same numbers, and tipo 1 is what the grouped query in SqlDireto selects.
        r.exec(serie.arg(kOrdens / 2) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, situacao, tipo, leitura_hidrometro, data_os_emissao, "
                   "cod_ligacao) SELECT 5000 + i, 2023, 1, '4', 1, 900, ?, i * 2 FROM n",
               {QDate(2023, 6, 1).startOfDay()});
        r.exec("INSERT INTO OS_CadVistoria (cod_CadVistoria, Pergunta, OrdemExibicao) VALUES (1, 'PERGUNTA UM', 1), "
               "(2, 'PERGUNTA DOIS', 2)");
        // Two answered questions per order, so 1,000 orders give 2,000 answers; q serves as both
        // the question's code and its display position.
        for (int q = 1; q <= 2; ++q)
            r.exec(serie.arg(kOrdens) + "INSERT INTO OS_Adicional08 (num_os, ano_os, cod_CadVistoria, OrdemExibicao, "
                                        "resp01, resp02) SELECT i, 2024, ?, ?, 'SIM', 'NAO' FROM n",
                   {q, q});
        r.exec(serie.arg(kOrdens) + "INSERT INTO OS_Adicional01 (num_os, ano_os) SELECT i, 2024 FROM n");
        t.commit();
        // Both calls come after the commits, so they work on the filled tables.
        analisaBench(k);
        analisaBench(r);
    }
    // The destructor body runs before the members are destroyed, so the databases are closed while
    // their temporary directory still exists.
    ~AmbienteColetor() { fechaBancosBench(p); }
};

// Lists the stored 2024 orders in ascending number without reading the database. Order 17 becomes
// "17", 17, "2024", "7", the last part repeating the i % 10 of the insert.
QVector<rq::coletor::LinhaTrabalho> ordensBench()
{
    QVector<rq::coletor::LinhaTrabalho> v;
    for (int i = 1; i <= kOrdens; ++i)
        v.push_back({QString::number(i), i, "2024", QString::number(i % 10)});
    return v;
}

// The bytes as the driver writes them.
QByteArray bytesDe(const QStringList &linhas) { return rq::coletor::ConteudoArquivoColetor(linhas); }

// Writes ready-made bytes to a new temporary file, which is removed when f goes out of scope. The
// flush hands Qt's buffer to the system inside the measured time; it does not force the data to
// disk.
void gravaBytes(const QByteArray &b)
{
    QTemporaryFile f;
    f.open();
    f.write(b);
    f.flush();
}

// Every writer of a send by file, in the file's order.
QStringList arquivoCompleto(db::Connection &c)
{
    using namespace rq::coletor;
    rq::EnvioColetor envio;
    envio.NomeArquivoColetor = "24070001.EOS";
    ContextoArquivo ctx{c, envio, ordensBench(), nullptr, {}, {}, {}};
    QStringList saida;
    // Being static, the switch is read from the environment once, not on each pass of the
    // benchmark.
    static const bool detalha = qEnvironmentVariableIsSet("RQ_BENCH_DETALHE");
    // Nanoseconds per writer, keyed by the function's address; a writer not seen before starts
    // from zero.
    QHash<void *, qint64> tempos;
    const QHash<void *, QString> nomes{
        {reinterpret_cast<void *>(DadosOS_A10), "A10"}, {reinterpret_cast<void *>(HistoricoLeituras_A15), "A15"},
        {reinterpret_cast<void *>(DadosTecnicos_A45), "A45"}, {reinterpret_cast<void *>(PerguntasVistoria_A60), "A60v"},
        {reinterpret_cast<void *>(ExamePredial_A60), "A60e"}, {reinterpret_cast<void *>(DadosAdicionais_A60), "A60a"},
        {reinterpret_cast<void *>(Grava_MateriaisPorOSColetor), "A50"},
        {reinterpret_cast<void *>(Grava_ClassificacaoOSColetor), "A80"},
        {reinterpret_cast<void *>(Grava_RelacionamentoOSColetor), "A90"}};
    // Runs one writer and moves its lines to the result. The context's list is emptied first,
    // since lines left by the previous writer would be appended twice: 3 lines then 2 must give 5,
    // not 8. Times add up, so the A10 figure covers all its calls.
    auto roda = [&](void (*w)(ContextoArquivo &)) {
        QElapsedTimer tm;
        tm.start();
        ctx.linhas.clear();
        w(ctx);
        saida += ctx.linhas;
        tempos[reinterpret_cast<void *>(w)] += tm.nsecsElapsed();
    };
    for (auto w : {Grava_TiposRequerimentoColetor, Grava_ImpedimentosColetor, DadosMembrosEquipe, DadosEquipe,
                   DadosMembroPorEquipe})
        roda(w);
    // A10 is called once per order and finds its order through ordemAtual. That pointer refers to
    // an element of ctx.ordens, so the list must not be changed during the loop.
    for (const LinhaTrabalho &o : ctx.ordens) {
        ctx.ordemAtual = &o;
        QElapsedTimer t1;
        t1.start();
        roda(DadosOS_A10);
        // The first two calls are shown singly, so that a dearer first call stands out. With a
        // single order the first comparison is already true and element 1 is not touched.
        if (detalha && (&o == &ctx.ordens.front() || &o == &ctx.ordens[1]))
            fprintf(stderr, "A10 call %.1f ms\n", t1.nsecsElapsed() / 1e6);
    }
    // The remaining writers run once for the whole batch, so no order may be left marked as
    // current.
    ctx.ordemAtual = nullptr;
    for (auto w : {Grava_ServicosColetor, HistoricoLeituras_A15, Grava_TiposCorteColetor,
                   Grava_MateriaisRedeRamalColetor, DadosTecnicos_A26, Grava_MateriaisServicosColetor,
                   DadosTecnicos_A45, Grava_MateriaisPorOSColetor, PerguntasVistoria_A60, ExamePredial_A60,
                   DadosAdicionais_A60, Grava_VeiculosColetor, Grava_ClassificacaoOSColetor,
                   Grava_RelacionamentoOSColetor})
        roda(w);
    // Only writers above 5,000,000 ns, that is 5 ms, are printed. The hash has no fixed order, so
    // the lines do not follow the file's sequence.
    if (detalha)
        for (auto i = tempos.begin(); i != tempos.end(); ++i)
            if (i.value() > 5000000)
                fprintf(stderr, "%s %.1f ms\n", qPrintable(nomes.value(i.key())), i.value() / 1e6);
    return saida;
}

void ArquivoColetor(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    for (auto _ : state) {
        // Opened anew in every pass and never committed, so each pass starts from the same stored
        // data; opening and undoing it count in the time.
        db::Transaction t(c); // the audit rows of the additional data are undone
        const QStringList linhas = arquivoCompleto(c);
        QTemporaryFile f; // as the driver writes the file
        f.open();
        rq::coletor::GravaLinhasColetor(f, linhas);
        f.flush();
        // Set again in each pass, so the report shows the line count of the last one.
        state.counters["linhas"] = double(linhas.size());
    }
}

// The yardstick: the same data read set-based, and the same bytes written.
void SqlDireto(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    // Prepared before the timed loop, so the yardstick pays for writing the bytes but not for
    // producing them. This transaction is left uncommitted too, as in ArquivoColetor.
    QByteArray bytes;
    {
        db::Transaction t(c);
        bytes = bytesDe(arquivoCompleto(c));
    }
    // These two qualify a table with its database, so that the single connection c can join tables
    // of both.
    auto tc = [&](const QString &t) { return c.tableName("CONTAS", t); };
    auto tr = [&](const QString &t) { return c.tableName("REQUERIM", t); };
    // One row per order. The address is followed twice: l, b and lo start from the connection's
    // street, while ls, bs, los and m start from the request's service street. The latter are LEFT
    // JOINs, so a missing service address would not lose the order.
    const QString ordens =
        "SELECT o.*, r.*, t.descricao, t.tipo_os, t.servico_triagem, u.*, l.nome_logradouro, b.nome_bairro, "
        "lo.nome_localidade, rl.grade, g.gps_latitude, g.gps_longitude, ls.cep, m.nome_municipio, m.uf, d.*, h.QtdeDigitos "
        "FROM " + tr("os") + " o JOIN " + tr("requerimento") + " r ON r.num_requerimento = o.num_requerimento AND "
        "r.data_ref_requerimento = o.data_ref_requerimento JOIN " + tr("tipo_requerimento") +
        " t ON t.cod_requerimento = r.tipo_requerimento JOIN " + tc("usuario") + " u ON u.cod_ligacao = r.cod_ligacao "
        "JOIN " + tc("logradouro") + " l ON l.cod_logradouro = u.end_imo JOIN " + tc("bairro") +
        " b ON b.cod_bairro = l.cod_bairro JOIN " + tc("localidade") + " lo ON lo.cod_localidade = b.cod_localidade "
        "JOIN " + tc("rota_leitura") + " rl ON rl.quadrante_zona = u.quadrante_zona AND rl.sub_quadrante_rota = "
        "u.sub_quadrante_rota LEFT JOIN " + tc("DADOSADICIONAISUSUARIO16") + " g ON g.cod_ligacao = u.cod_ligacao "
        "LEFT JOIN " + tc("logradouro") + " ls ON ls.cod_logradouro = r.end_servico LEFT JOIN " + tc("bairro") +
        " bs ON bs.cod_bairro = ls.cod_bairro LEFT JOIN " + tc("localidade") + " los ON los.cod_localidade = "
        "bs.cod_localidade LEFT JOIN " + tc("municipio") + " m ON m.cod_municipio = los.cod_municipio LEFT JOIN " +
        tc("DADOSADICIONAISUSUARIO02") + " d ON d.cod_ligacao = u.cod_ligacao LEFT JOIN " + tc("Hidrometro") +
        " h ON h.Hidrometro = u.hidrometro WHERE o.ano_os = 2024 AND o.num_os BETWEEN 1 AND " + QString::number(kOrdens);
    // What would multiply the rows of the main query is read apart: latest reading and latest tipo
    // 1 order per connection, the answers, and the small tables in full. With the seeded data the
    // latest reading is 1 June 2024 for every connection.
    const QStringList resto{
        "SELECT cod_ligacao, MAX(data_leitura) FROM " + tc("leitura_e_outros") +
            " WHERE cod_servico = 1 AND situacao <> '0' GROUP BY cod_ligacao",
        "SELECT cod_ligacao, MAX(data_os_emissao) FROM " + tr("os") + " WHERE tipo = 1 GROUP BY cod_ligacao",
        "SELECT a.*, q.Pergunta FROM " + tr("OS_Adicional08") + " a JOIN " + tr("OS_CadVistoria") +
            " q ON q.cod_CadVistoria = a.cod_CadVistoria ORDER BY a.num_os, a.OrdemExibicao",
        "SELECT num_os, ano_os FROM " + tr("OS_Adicional01"),
        "SELECT * FROM " + tc("DadosAdicionaisUsuarioLayout") + " ORDER BY OrdemVisualizacao",
        "SELECT * FROM " + tc("Ocorrencias"),
        "SELECT * FROM " + tc("MATERIALREDERAMAL"),
    };
    for (auto _ : state) {
        qint64 n = c.query(ordens).size();
        for (const QString &q : resto)
            n += c.query(q).size();
        gravaBytes(bytes);
        // Keeps the row total in use, so the compiler cannot discard the counting as dead work.
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

// Benchmarks run in the order of registration, so the yardstick comes first in the report.
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond);
BENCHMARK(ArquivoColetor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed. A
    // platform already set by the caller is respected; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistake. Checking here ends
    // the run before the databases are filled.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built before the runs because both benchmarks use its open connections, and declared after
    // app so that it is destroyed first.
    AmbienteColetor a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
