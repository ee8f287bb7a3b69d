// The address and category re-registration import over 5,000 survey rows
// (all 19 columns of the group in use, every second row changed), against
// the statements it issues per survey row sent directly in one transaction
// per row, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). Each
// case runs once on a fresh pair of databases: a run changes the register.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "registers/recad/importacao.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "brancos.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures the register import against hand-written statements that do comparable work for each
// survey row. Each round builds an AmbienteRecad, which seeds the register, its look-up tables and
// the survey so that even connections differ and odd ones do not. The case then runs with the
// clock on, confere counts the audit rows, and the environment is torn down with the clock off
// again. The connection is shared through rq::estado(), so one environment has to be gone before
// the next is built.
const int kLinhas = tamanhoBench(5000);
// Key of the survey file. The seeding writes the same 1, 2024 and 1 as literals, so a change here
// without one there would leave both cases with no rows to read.
constexpr int kArq = 1, kAno = 2024, kCiclo = 1;

// Survey column names, not always those of the register: num_imovel, for instance, is kept as
// num_imo in USUARIO. The list a name stands in decides the related table its layout row gets.
const QStringList kUsuario{"end_imo", "num_imovel", "complemento", "tipo_servico", "sub_categ_dom", "sub_categ_com",
                           "sub_categ_ind", "sub_categ_pub", "sub_categ_out", "quadrante_zona",
                           "sub_quadrante_rota", "setor", "quadra", "sequencia"};
const QStringList kAdicional{"num_econo_res", "num_econo_com", "num_econo_ind", "num_econo_pub", "num_econo_out"};

struct AmbienteRecad {
    QTemporaryDir dir;
    db::Params p;

    AmbienteRecad()
    {
        static int seq = 0;
        // The counter gives every environment of the process a database name of its own:
        // benchrecad1, benchrecad2 and so on.
        p = parametrosBench(dir.path(), "benchrecad" + QString::number(++seq));
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.ModoDesenvolvimento = true;
        // SqlDireto passes the first ten characters of this name, OPERADOR D, to its audit rows.
        e.DadosOperador = "OPERADOR DE BENCH";
        db::Connection &k = *e.Conexao_Contas;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        const QString par = "i % 2 = 0";
        db::Transaction t(k);
        // Street 10 is the one in the register and 20 the one the changed rows ask for; both must
        // exist for the look-up to find them.
        for (int rua : {10, 20})
            k.exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro) VALUES (?, 'RUA')", {rua});
        k.exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra) VALUES ('A', 1, 1, 1)");
        // Sub-category 1 is the current one and 7 the changed one. Two types, five categories and
        // two sub-categories make 20 rows.
        for (const char *tipo : {"H", "E"})
            for (const char *categ : {"A", "B", "C", "D", "O"})
                for (int sub : {1, 7})
                    k.exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES (?, ?, ?)", {tipo, categ, sub});
        for (const QString &col : kUsuario)
            k.exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                   "TabelaRelacionada) VALUES (?, ?, '', 'S', 'USUARIO')",
                   {col, col});
        for (const QString &col : kAdicional)
            k.exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                   "TabelaRelacionada) VALUES (?, ?, '', 'S', 'DADOSADICIONAISUSUARIO')",
                   {col, col});
        // Every connection on one route at its own sequence; a changed row
        // asks for its neighbour's, so the free number is searched. The
        // register's economies match the additional data's, so only the
        // changed rows audit them.
        k.exec(serie.arg(kLinhas) +
               "INSERT INTO USUARIO (cod_ligacao, hidrometro, end_imo, num_imo, compl_imo, servico, tipo_dom, "
               "tipo_com, tipo_ind, tipo_pub, tipo_out, quadrante_zona, sub_quadrante_rota, setor, quadra, "
               "sequencia, economia_dom, economia_com, economia_ind, economia_pub, economia_out) SELECT i, 'H' || " +
                   k.dialect().castText("i") + ", 10, '10', 'A', 1, 1, 1, 1, 1, 1, 'A', 1, 1, 1, i, 1, 1, 1, 1, 1 FROM n");
        k.exec(serie.arg(kLinhas) +
               "INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento, "
               "num_econo_res, num_econo_com, num_econo_ind, num_econo_pub, num_econo_out) "
               "SELECT i, 0, '0', 1, 1, 1, 1, 1 FROM n");
        const QString levantadas = "num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, end_imo, num_imovel, "
                                   "complemento, tipo_servico, num_econo_res, num_econo_com, num_econo_ind, "
                                   "num_econo_pub, num_econo_out, sub_categ_dom, sub_categ_com, sub_categ_ind, "
                                   "sub_categ_pub, sub_categ_out, quadrante_zona, sub_quadrante_rota, setor, quadra, "
                                   "sequencia";
        // colunas and valores are appended straight after the last column and the last value, so
        // each has to bring its own leading comma and the two must list their entries in the same
        // order.
        const BrancosBench brancos = brancosBench(k, "RECAD_DADOS", levantadas);
        // The values follow the order of levantadas. Connection 2 gets street 20, number 12,
        // complement B, service 02, counts of 2, sub-categories 7 and sequence 3; connection 3
        // repeats its register values. An even row thus differs in 15 fields: four of address and
        // service, five counts, five sub-categories and the sequence. The zone, sub-route, sector
        // and block stay the same.
        k.exec(serie.arg(kLinhas) + "INSERT INTO RECAD_DADOS (" + levantadas + brancos.colunas + ") "
               "SELECT 1, 2024, 2, i, 1, CASE WHEN " + par + " THEN 20 ELSE 10 END, "
               "CASE WHEN " + par + " THEN '12' ELSE '10' END, CASE WHEN " + par + " THEN 'B' ELSE 'A' END, "
               "CASE WHEN " + par + " THEN '02' ELSE '01' END, "
               "CASE WHEN " + par + " THEN 2 ELSE 1 END, CASE WHEN " + par + " THEN 2 ELSE 1 END, "
               "CASE WHEN " + par + " THEN 2 ELSE 1 END, CASE WHEN " + par + " THEN 2 ELSE 1 END, "
               "CASE WHEN " + par + " THEN 2 ELSE 1 END, "
               "CASE WHEN " + par + " THEN 7 ELSE 1 END, CASE WHEN " + par + " THEN 7 ELSE 1 END, "
               "CASE WHEN " + par + " THEN 7 ELSE 1 END, CASE WHEN " + par + " THEN 7 ELSE 1 END, "
               "CASE WHEN " + par + " THEN 7 ELSE 1 END, 'A', 1, 1, 1, CASE WHEN " + par +
               " THEN i + 1 ELSE i END" + brancos.valores + " FROM n");
        t.commit();
        analisaBench(k);
    }
    ~AmbienteRecad() { fechaBancosBench(p); }
};

// Audit rows written, which both cases must match.
void confere(benchmark::State &state)
{
    // kLinhas / 2 is the number of even connections, also for an odd total, and each changes 15
    // fields: 2,500 * 15 = 37,500 rows at full size. Any other count marks the case as failed,
    // since its time would stand for different work.
    const int n = rq::estado().Conexao_Contas->scalar("SELECT COUNT(*) FROM auditoria").toInt();
    if (n != kLinhas / 2 * 15)
        state.SkipWithError(qPrintable(QString("%1 audit rows").arg(n)));
}

// Only the import call is timed. The environment is held by a unique_ptr so that it can be
// released while the clock is stopped; a plain local would be torn down at the end of the loop
// body, after retoma.
void Importa(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteRecad>();
        db::Connection &k = *rq::estado().Conexao_Contas;
        conta.retoma();
        rq::recad::ImportaRecad_EnderecoCategoria(k, kArq, kAno, kCiclo, nullptr);
        conta.pausa();
        // Needs the open connection, so it comes before the reset, after which k must not be used.
        confere(state);
        a.reset();
        conta.retoma();
    }
}

// The yardstick: per survey row, in one transaction, the rows re-read for
// writing, the street, annex and route look-ups, the position search, the
// change row, the audit rows and both saves, decided beforehand.
void SqlDireto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteRecad>();
        db::Connection &k = *rq::estado().Conexao_Contas;
        // Texts that are the same for every row are put together before the clock starts.
        const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
        // Appended directly to the last placeholder below, so the text must be empty or start with
        // a space.
        const QString forUpdate = k.dialect().forUpdate();
        const QString rota = "SELECT 1 FROM ROTA_LEITURA WHERE " + k.dialect().ciEquals("TRIM(quadrante_zona)", "?") +
                             " AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? LIMIT 1";
        // Asks whether another connection holds the position; the connection's own row is left
        // out. The zone is the last bind here but the first one in rota.
        const QString ocupada = "SELECT 1 FROM USUARIO WHERE sequencia = ? AND sub_quadrante_rota = ? AND setor = ? "
                                "AND quadra = ? AND cod_ligacao <> ? AND " +
                                k.dialect().ciEquals("TRIM(quadrante_zona)", "?") + " LIMIT 1";
        conta.retoma();
        {
            k.query("SELECT * FROM RECAD_DADOS_LAYOUT ORDER BY Indice");
            // The survey is read whole before the loop, so no result is left open across the
            // transactions of the single rows.
            const db::Rows linhas = k.query("SELECT * FROM RECAD_DADOS WHERE num_arq = ? AND ano_arq = ? AND "
                                            "ciclo = ? AND tipo_reg = 2 ORDER BY cod_ligacao",
                                            {kArq, kAno, kCiclo});
            for (const db::Row &l : linhas) {
                const qint64 cod = l.integer("cod_ligacao");
                // Parity stands in for comparing the fields, and must agree with the CASE
                // expressions of the seeding.
                const bool muda = cod % 2 == 0;
                const qint64 seq = l.integer("sequencia");
                db::Transaction t(k);
                k.query("SELECT * FROM USUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
                k.query("SELECT * FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
                // Looked up for unchanged rows too.
                k.scalar("SELECT 1 FROM logradouro WHERE cod_logradouro = ? LIMIT 1", {l.value("end_imo")});
                if (muda) {
                    for (const char *categ : {"A", "B", "C", "D", "O"})
                        k.scalar("SELECT 1 FROM anexo WHERE tipo = ? AND categ = ? AND sub_categ = ? LIMIT 1",
                                 {"H", categ, 7});
                    k.scalar(rota, {"A", 1, 1, 1});
                    k.scalar(ocupada, {seq, 1, 1, 1, cod, "A"});
                    // Looks in a window of 40 numbers for one whose successor is free. With 5,000
                    // connections and seq = 3, every number from 3 to 43 has a successor, so the
                    // answer is NULL; only windows that reach 5,000 give 5,001. The result is not
                    // used.
                    k.scalar("SELECT MIN(a.sequencia + 1) FROM USUARIO a LEFT JOIN USUARIO b ON b.sequencia = "
                             "a.sequencia + 1 WHERE a.sequencia BETWEEN ? AND ? AND b.sequencia IS NULL",
                             {seq, seq + 40});
                    // One audit row per changed field, the 15 that confere counts on.
                    for (int i = 0; i < 15; ++i)
                        rq::Grava_AuditoriaEm(k, QString::number(cod), "428", "CAMPO", "1", "2", agora,
                                              "RECADASTRAMENTO", "0", "N", "OPERADOR D", "contas", "");
                    k.exec("INSERT INTO Alt_Mapa_Cadastral (Cod_ligacao, Quadrante_zona, sub_quadrante_rota, setor, "
                           "quadra, sub_quadra, lote, sub_lote, sequencia, modo) VALUES (?, 'A', '1', '1', '1', '', "
                           "0, '', ?, 'R') ON CONFLICT (Cod_ligacao) DO UPDATE SET sequencia = excluded.sequencia",
                           {cod, seq + 1});
                    // Writes the values the survey holds for even rows, with service 02 as the
                    // number 2. The sequence is not among them, so the occupied positions stay as
                    // seeded during the whole run.
                    k.exec("UPDATE USUARIO SET end_imo = ?, num_imo = ?, compl_imo = ?, Servico = ?, tipo_dom = ?, "
                           "tipo_com = ?, tipo_ind = ?, tipo_pub = ?, tipo_out = ? WHERE cod_ligacao = ?",
                           {20, "12", "B", 2, 7, 7, 7, 7, 7, cod});
                    k.exec("UPDATE DADOSADICIONAISUSUARIO SET num_econo_res = ?, num_econo_com = ?, "
                           "num_econo_ind = ?, num_econo_pub = ?, num_econo_out = ? WHERE cod_ligacao = ?",
                           {2, 2, 2, 2, 2, cod});
                } else {
                    // An unchanged position is taken up again by each map column.
                    for (int i = 0; i < 5; ++i) {
                        // Five rounds for the zone, sub-route, sector, block and sequence. On an
                        // odd connection seq is its own number, so the second query finds no other
                        // holder.
                        k.scalar(rota, {"A", 1, 1, 1});
                        k.scalar(ocupada, {seq, 1, 1, 1, cod, "A"});
                    }
                }
                // Unchanged rows commit as well, which ends the transaction their locking reads
                // were made in.
                t.commit();
            }
        }
        conta.pausa();
        confere(state);
        a.reset();
        conta.retoma();
    }
}

} // namespace

// The iteration count is fixed through iteracoesBench; otherwise the library would choose one
// itself, and each further round costs a full seeding.
BENCHMARK(Importa)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));

// No environment is built here, because each case makes its own inside its loop.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
