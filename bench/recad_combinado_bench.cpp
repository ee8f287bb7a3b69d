// The combined additional-data and the dated connection-and-meter
// re-registration imports, each over 5,000 survey rows (every second row
// changing a few fields), against the statements each survey row needs
// issued directly in one transaction per row, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). Each case runs once on a fresh pair of
// databases: a run changes the register.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "registers/recad/importacao.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "brancos.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Runs two register imports and, for each, a direct version of its statements, all through two
// shared functions steered by an Importacao value. That value picks the survey columns
// AmbienteCombinado seeds, the import importa calls and the statements direto sends. Each round
// seeds a fresh environment with the clock stopped, works on the connection held in rq::estado(),
// and closes it before the clock resumes. mudancas and the seeded survey values describe the same
// changed fields and have to be kept in step.
const int kLinhas = tamanhoBench(5000);
// The seeding repeats these three as literals, so both places must change together. The combined
// import is called without the cycle.
constexpr int kArq = 1, kAno = 2024, kCiclo = 1;
// Handed to the dated import only; direto does not use it.
const QDate kData(2024, 5, 10);

enum Importacao { Combinada, Datada };

// Fields changed on even rows: the additional-data ones, then the register's.
struct Mudancas {
    QStringList adicional, usuario;
};
// Names the register columns that even rows change, four for either import. The survey may call
// them otherwise: obs_ligacao is filled there as observacoes. direto takes both its UPDATE lists
// and its number of audit rows from here.
Mudancas mudancas(Importacao i)
{
    if (i == Combinada)
        return {{"possui_fossa", "possui_piscina", "caixa_separadora"}, {"telefone"}};
    return {{"ocupacao_imovel", "tipo_diametro", "num_moradores"}, {"obs_ligacao"}};
}

struct AmbienteCombinado {
    QTemporaryDir dir;
    db::Params p;

    explicit AmbienteCombinado(Importacao imp)
    {
        // Shared by both imports, so their environments in one process never get the same database
        // name.
        static int seq = 0;
        p = parametrosBench(dir.path(), "benchrecadc" + QString::number(++seq));
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.ModoDesenvolvimento = true;
        // The audit rows of direto carry the first ten characters of this name.
        e.DadosOperador = "OPERADOR DE BENCH";
        db::Connection &k = *e.Conexao_Contas;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        // Text and number forms of one rule: 2 for even connections, 1 for odd. num_moradores
        // takes the number, since PostgreSQL does not convert the text result of a CASE to a
        // numeric column on insert.
        const QString muda = "CASE WHEN i % 2 = 0 THEN '2' ELSE '1' END";
        const QString mudaNumero = "CASE WHEN i % 2 = 0 THEN 2 ELSE 1 END";
        db::Transaction t(k);
        k.exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro) VALUES (10, 'RUA')");
        // Holds the values the survey repeats for odd connections, so that only the fields named
        // by mudancas differ: obs_ligacao and telefone start at 1 and go to 2 on even ones.
        k.exec(serie.arg(kLinhas) +
               "INSERT INTO USUARIO (cod_ligacao, situacao, hidrometro, dt_ligacao_h, leitura14, end_imo, num_imo, "
               "compl_imo, quadrante_zona, sub_quadrante_rota, setor, quadra, sequencia, servico, nome, "
               "nome_proprietario, obs_ligacao, telefone, economia_dom) "
               "SELECT i, 'A', 'A1', NULL, '0000001500001012024', 10, '1', 'CASA', 'A', 1, 2, 3, i, 1, 'ANA', 'ANA', "
               "'1', '1', 1 FROM n");
        k.exec(serie.arg(kLinhas) +
               "INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento, "
               "possui_fossa, possui_piscina, caixa_separadora, ocupacao_imovel, tipo_diametro, sit_hidrom, "
               "tipo_cavalete, tipo_abrigo, tipo_pav_leito, tipo_pav_passeio, fonte_propria, num_moradores, "
               "tipo_registro) SELECT i, 0, '0', '1', '1', '1', '1', '1', 1, '1', '1', 1, 1, '1', 1, '1' FROM n");
        const QString gps = "Cod_ligacao, gps_longitude, gps_latitude";
        // Gives further columns with their values for the GPS table; both texts are appended
        // without a separator, so they must bring their own comma.
        const BrancosBench brancosGps = brancosBench(k, "DADOSADICIONAISUSUARIO16", gps);
        // The same -47 and -22 as in the dated survey, so the position never counts as a change.
        k.exec(serie.arg(kLinhas) + "INSERT INTO DADOSADICIONAISUSUARIO16 (" + gps + brancosGps.colunas +
               ") SELECT i, '-47', '-22'" + brancosGps.valores + " FROM n");
        // Column list of the survey rows, matched by position with valores below; a column added
        // to one branch needs its value in the same place of the other list.
        const QString levantadas =
            imp == Combinada
                ? "num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, possui_fossa, possui_piscina, caixa_separadora, "
                  "telefone"
                : "num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, tipo_operacao, situacao, end_imo, num_imovel, "
                  "complemento, quadrante_zona, sub_quadrante_rota, setor, quadra, sequencia, tipo_servico, "
                  "num_hidrometro, tipo_hidrometro, leitura_hidrom, nome_usuario, nome_proprietario, gps_longitude, "
                  "gps_latitude, tipo_situacao_hid, tipo_cavalete, tipo_abrigo, tipo_paviment_leito, "
                  "tipo_paviment_passeio, fonte_propria, tipo_registro, num_econo_res, ocupacao_imovel, "
                  "tipo_diametro, num_moradores, observacoes";
        const BrancosBench brancos = brancosBench(k, "RECAD_DADOS", levantadas);
        // The combined survey changes its last four columns, all text. The dated one changes
        // ocupacao_imovel, tipo_diametro, num_moradores and observacoes, the last four of its
        // list, and repeats the register in the address, route and GPS columns. For connection 2
        // these four are '2', '2', 2 and '2'; for connection 3 they are ones.
        const QString valores =
            imp == Combinada
                ? "1, 2024, 2, i, 1, " + QStringList(4, muda).join(", ")
                : "1, 2024, 2, i, 1, '1', '01', 10, '1', 'CASA', 'A', 1, 2, 3, i, '01', 'A1', '01', 150, 'ANA', "
                  "'ANA', '-47', '-22', '1', '1', '1', '1', '1', '1', '1', 1, " +
                      muda + ", " + muda + ", " + mudaNumero + ", " + muda;
        k.exec(serie.arg(kLinhas) + "INSERT INTO RECAD_DADOS (" + levantadas + brancos.colunas + ") SELECT " +
               valores + brancos.valores + " FROM n");
        t.commit();
        analisaBench(k);
    }
    ~AmbienteCombinado() { fechaBancosBench(p); }
};

// Times nothing but the chosen import; seeding, counting and closing happen between pausa and
// retoma.
void importa(benchmark::State &state, Importacao imp)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteCombinado>(imp);
        db::Connection &k = *rq::estado().Conexao_Contas;
        conta.retoma();
        if (imp == Combinada)
            rq::recad::ImportaRecad_DadosAdicionais(k, kArq, kAno, nullptr);
        else
            rq::recad::ImportaRecad_LigacaoHidrometro(k, kArq, kAno, kCiclo, kData, nullptr);
        conta.pausa();
        // Read before the reset, which closes the connection behind k. The count is reported, not
        // checked; direto writes four audit rows per even connection, 10,000 at full size, which
        // gives a figure to hold it against.
        state.counters["auditorias"] = k.scalar("SELECT COUNT(*) FROM auditoria").toDouble();
        a.reset();
        conta.retoma();
    }
}

// The yardstick: per survey row, in one transaction, the rows re-read for
// writing (the GPS row too for the dated import), the setting the combined
// import reads per row, an audit row per changed field and both saves,
// decided beforehand.
void direto(benchmark::State &state, Importacao imp)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteCombinado>(imp);
        db::Connection &k = *rq::estado().Conexao_Contas;
        const Mudancas m = mudancas(imp);
        // The changed value is written into the SQL text. A bare quoted '2' takes the type of its
        // column, so it serves the numeric num_moradores as well.
        QStringList setA, setU;
        for (const QString &c : m.adicional)
            setA << c + " = '2'";
        for (const QString &c : m.usuario)
            setU << c + " = '2'";
        const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
        // Joined straight to the placeholder in the reads below, so it has to be empty or begin
        // with a space.
        const QString forUpdate = k.dialect().forUpdate();
        const QString sistema = rq::estado().Sistema_Contas;
        conta.retoma();
        // The combined read takes every cycle of the file and sorts by it, while the dated one is
        // limited to kCiclo. The seeding knows only cycle 1, so both return kLinhas rows.
        const db::Rows linhas =
            imp == Combinada
                ? k.query("SELECT * FROM RECAD_DADOS WHERE num_arq = ? AND ano_arq = ? AND tipo_reg = 2 "
                          "ORDER BY ciclo, cod_ligacao",
                          {kArq, kAno})
                : k.query("SELECT * FROM RECAD_DADOS WHERE num_arq = ? AND ano_arq = ? AND ciclo = ? "
                          "AND tipo_reg = 2 ORDER BY cod_ligacao",
                          {kArq, kAno, kCiclo});
        for (const db::Row &l : linhas) {
            const qint64 cod = l.integer("cod_ligacao");
            // One transaction per survey row, as the cost of the commits is part of what is
            // compared.
            db::Transaction t(k);
            k.query("SELECT * FROM USUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
            k.query("SELECT * FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
            if (imp == Combinada)
                k.query("SELECT Valor FROM ControleTelas WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 6",
                        {sistema});
            else
                k.query("SELECT * FROM DADOSADICIONAISUSUARIO16 WHERE cod_ligacao = ?" + forUpdate, {cod});
            // Odd rows end after the reads. The parity test replaces the comparison of fields and
            // must match the CASE expressions of the seeding.
            if (cod % 2 == 0) {
                // Three additional fields and one of the register give four audit rows per changed
                // connection.
                for (int i = 0; i < m.adicional.size() + m.usuario.size(); ++i)
                    rq::Grava_AuditoriaEm(k, QString::number(cod), "428", "CAMPO", "1", "2", agora,
                                          "RECADASTRAMENTO", "0", "N", "OPERADOR D", "contas", "");
                k.exec("UPDATE USUARIO SET " + setU.join(", ") + " WHERE cod_ligacao = ?", {cod});
                k.exec("UPDATE DADOSADICIONAISUSUARIO SET " + setA.join(", ") + " WHERE cod_ligacao = ?", {cod});
            }
            t.commit();
        }
        conta.pausa();
        a.reset();
        conta.retoma();
    }
}

// BENCHMARK registers functions that take only the state, so each pairing of import and method
// gets a small function of its own.
void ImportaCombinada(benchmark::State &s) { importa(s, Combinada); }
void DiretoCombinada(benchmark::State &s) { direto(s, Combinada); }
void ImportaDatada(benchmark::State &s) { importa(s, Datada); }
void DiretoDatada(benchmark::State &s) { direto(s, Datada); }

} // namespace

// Each import is followed by its direct version, which puts the two times to be compared next to
// each other in the report. A fixed count keeps the library from adding rounds, each with a new
// seeding.
BENCHMARK(ImportaCombinada)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(DiretoCombinada)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(ImportaDatada)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(DiretoDatada)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));

// Leaves opening and closing the databases to the cases; reaching the end returns 0.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
