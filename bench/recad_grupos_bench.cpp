// The meter-situation, contact-and-property and owner-document
// re-registration imports, each over 5,000 survey rows with its group's
// columns in use (every second row changed), against the statements each
// survey row needs issued directly in one transaction per row, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres). Each case runs once
// on a fresh pair of databases: a run changes the register.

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

// Sizes the register, the additional-data table and the survey alike, so codes 1 to kLinhas exist
// once in each and every survey row finds both of its target rows.
const int kLinhas = tamanhoBench(5000);
// These three select the survey rows in the yardstick's query and are handed to the imports. The
// constructor's INSERT into RECAD_DADOS spells the same values out as literals (1, 2024 and the
// last 1), so a change here needs the same change there, or the yardstick's query finds no rows.
constexpr int kArq = 1, kAno = 2024, kCiclo = 1;
const QDate kData(2024, 5, 10);

// Picks the columns in grupo() and the import call in importa(). Both treat Documentos as the
// remaining case, so a value added here would run as Documentos until each gets its own branch.
enum Grupo { Situacao, Contato, Documentos };

const rq::recad::GrupoRecad &grupo(Grupo g)
{
    return g == Situacao ? rq::recad::GrupoSituacaoHidrometro()
                         : g == Contato ? rq::recad::GrupoContatoImovel() : rq::recad::GrupoDocProprietario();
}

// The group's plain columns, those whose rules need no further rows, each
// to the register when it takes the field, else to the additional-data row.
struct Coluna {
    // levantamento is the column name in the survey, alvo the column that takes its value, and
    // tabela the table holding alvo. Everything below tells the two target tables apart by
    // comparing tabela with "USUARIO".
    QString levantamento, alvo, tabela;
};
// Both the fixture and the yardstick take their columns from here, so the yardstick's UPDATEs name
// the very columns the fixture filled with differing values. A field with colunaUsuario set goes
// to USUARIO even if colunaAdicional is set as well.
QVector<Coluna> colunas(Grupo g)
{
    // Fields named here get no layout row, start value or survey value from the loop over
    // colunas(). The constructor puts situacao and leitura_hidrom back by hand for the Situacao
    // group.
    static const QStringList proprias{"situacao", "num_hidrometro", "leitura_hidrom", "inscricao_estadual",
                                      "inscricao_cadastral", "gps_longitude", "gps_latitude", "rg", "cpf", "cnpj",
                                      "observacoes", "nome_proprietario", "tipo_registro"};
    QVector<Coluna> r;
    for (const rq::recad::CampoRecad &c : grupo(g).campos) {
        if (proprias.contains(c.coluna))
            continue;
        if (!c.colunaUsuario.isEmpty())
            r << Coluna{c.coluna, c.colunaUsuario, "USUARIO"};
        else
            r << Coluna{c.coluna, c.colunaAdicional, "DADOSADICIONAISUSUARIO"};
    }
    return r;
}

// The databases of a single run. The constructor opens and fills them, and the benchmarks then
// reach the connection through rq::estado(), not through this object, so it must outlive every use
// of that connection.
struct AmbienteGrupos {
    QTemporaryDir dir;
    db::Params p;

    explicit AmbienteGrupos(Grupo g)
    {
        // Counts across all groups and iterations, so each instance gets a name of its own in this
        // process: benchrecadg1, benchrecadg2 and so on.
        static int seq = 0;
        p = parametrosBench(dir.path(), "benchrecadg" + QString::number(++seq));
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.ModoDesenvolvimento = true;
        e.DadosOperador = "OPERADOR DE BENCH";
        db::Connection &k = *e.Conexao_Contas;
        // Yields the numbers 1 to %1, one per row. The recursion stops once i reaches the limit:
        // with 3 it gives 1, 2, 3. The first row comes without a test, so a limit of 0 would still
        // give one row.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction t(k);
        QStringList usuario, adicional, levantamento, valores;
        for (const Coluna &c : colunas(g)) {
            k.exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                   "TabelaRelacionada) VALUES (?, ?, '', 'S', ?)",
                   {c.levantamento, c.levantamento, c.tabela});
            (c.tabela == "USUARIO" ? usuario : adicional) << c.alvo;
            // levantamento and valores are later joined by position into the column list and the
            // SELECT list, so each name added here needs its value added in the same step.
            levantamento << c.levantamento;
            // The target columns start at 1 in every row. Code 4 is surveyed with 2 and so differs
            // in each of these columns, while code 3 is surveyed with 1 and matches.
            valores << "CASE WHEN i % 2 = 0 THEN 2 ELSE 1 END";
        }
        if (g == Situacao) {
            // The situation and the reading take their rules on the register.
            k.exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                   "TabelaRelacionada) VALUES ('situacao', 'situacao', '', 'S', 'USUARIO'), "
                   "('leitura_hidrom', 'leitura_hidrom', '', 'S', 'USUARIO')");
            levantamento << "situacao" << "leitura_hidrom";
            valores << "CASE WHEN i % 2 = 0 THEN '02' ELSE '01' END" << "150";
        }
        // One "1" per column: a list of three names gives "1, 1, 1".
        const auto uns = [](const QStringList &l) { return QStringList(l.size(), "1").join(", "); };
        // A group may have no plain column in USUARIO. The comma is then left out together with
        // the names, since a trailing comma would make the statement invalid; the additional-data
        // insert below does the same.
        k.exec(serie.arg(kLinhas) + "INSERT INTO USUARIO (cod_ligacao, situacao, leitura14" +
               (usuario.isEmpty() ? QString() : ", " + usuario.join(", ")) + ") SELECT i, 'A', '000000150000101202'" +
               (usuario.isEmpty() ? QString() : ", " + uns(usuario)) + " FROM n");
        k.exec(serie.arg(kLinhas) + "INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, "
               "data_ref_requerimento" + (adicional.isEmpty() ? QString() : ", " + adicional.join(", ")) +
               ") SELECT i, 0, '0'" + (adicional.isEmpty() ? QString() : ", " + uns(adicional)) + " FROM n");
        // The five fixed names must keep the order of the SELECT below: 1, 2024, 2, i, 1. The 2 is
        // the tipo_reg the yardstick filters on.
        const QString levantadas = "num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, " + levantamento.join(", ");
        // Given the columns already written, this supplies further ones with their values. Both
        // strings are appended below without a separator, so they have to bring their own leading
        // comma.
        const BrancosBench brancos = brancosBench(k, "RECAD_DADOS", levantadas);
        k.exec(serie.arg(kLinhas) + "INSERT INTO RECAD_DADOS (" + levantadas + brancos.colunas +
               ") SELECT 1, 2024, 2, i, 1, " + valores.join(", ") + brancos.valores + " FROM n");
        t.commit();
        analisaBench(k);
    }
    // The body runs before the members are destroyed, so the databases are closed before dir
    // removes its directory.
    ~AmbienteGrupos() { fechaBancosBench(p); }
};

// Filling and dropping the databases happens between pausa() and retoma(), which leaves the import
// call alone in the measured stretch.
void importa(benchmark::State &state, Grupo g)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteGrupos>(g);
        db::Connection &k = *rq::estado().Conexao_Contas;
        conta.retoma();
        if (g == Situacao)
            rq::recad::ImportaRecad_SituacaoHidrometro(k, kArq, kAno, kCiclo, kData, nullptr);
        else if (g == Contato)
            rq::recad::ImportaRecad_ContatoImovel(k, kArq, kAno, kCiclo, nullptr);
        else
            rq::recad::ImportaRecad_DocProprietario(k, kArq, kAno, kCiclo, nullptr);
        conta.pausa();
        // Read before a.reset(), because k refers to a connection of that environment. The counter
        // is assigned, not added to, so with several iterations it keeps the last run's count.
        state.counters["auditorias"] = k.scalar("SELECT COUNT(*) FROM auditoria").toDouble();
        a.reset();
        conta.retoma();
    }
}

// The yardstick: per survey row, in one transaction, both rows re-read for
// writing, an audit row per changed field and both saves, decided
// beforehand; the situation's problem row (a cut code on an active register)
// besides.
void direto(benchmark::State &state, Grupo g)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        auto a = std::make_unique<AmbienteGrupos>(g);
        db::Connection &k = *rq::estado().Conexao_Contas;
        const QVector<Coluna> cols = colunas(g);
        QStringList setU, setA;
        // '2' is the value the fixture gave the even survey rows, so the yardstick leaves these
        // columns as surveyed.
        for (const Coluna &c : cols)
            (c.tabela == "USUARIO" ? setU : setA) << c.alvo + " = '2'";
        const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
        // Appended straight after the last placeholder, so a dialect that has such a clause must
        // return it with a leading space.
        const QString forUpdate = k.dialect().forUpdate();
        conta.retoma();
        k.query("SELECT * FROM RECAD_DADOS_LAYOUT ORDER BY Indice");
        const db::Rows linhas = k.query("SELECT * FROM RECAD_DADOS WHERE num_arq = ? AND ano_arq = ? AND ciclo = ? "
                                        "AND tipo_reg = 2 ORDER BY cod_ligacao",
                                        {kArq, kAno, kCiclo});
        for (const db::Row &l : linhas) {
            const qint64 cod = l.integer("cod_ligacao");
            // Odd codes open and commit a transaction too, though they only read. With 5,000 rows
            // that makes 5,000 commits, 2,500 of them with writes.
            db::Transaction t(k);
            k.query("SELECT * FROM USUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
            k.query("SELECT * FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = ?" + forUpdate, {cod});
            // Repeats the fixture's i % 2 = 0 rule, which spares the yardstick from comparing any
            // field.
            if (cod % 2 == 0) {
                if (g == Situacao)
                    rq::recad::Grava_RecadProblema(k, kArq, kAno, kCiclo, cod, 1, "SITUACAO");
                for (int i = 0; i < cols.size(); ++i)
                    rq::Grava_AuditoriaEm(k, QString::number(cod), "428", "CAMPO", "1", "2", agora,
                                          "RECADASTRAMENTO", "0", "N", "OPERADOR D", "contas", "");
                // All changed columns of a table go in one UPDATE. With no column for that table
                // the SET list would be empty and the statement invalid, hence the test here and
                // below.
                if (!setU.isEmpty())
                    k.exec("UPDATE USUARIO SET " + setU.join(", ") + " WHERE cod_ligacao = ?", {cod});
                if (!setA.isEmpty())
                    k.exec("UPDATE DADOSADICIONAISUSUARIO SET " + setA.join(", ") + " WHERE cod_ligacao = ?", {cod});
            }
            t.commit();
        }
        conta.pausa();
        a.reset();
        conta.retoma();
    }
}

// The macro registers functions that take just the state, so each wrapper fixes the group.
void ImportaSituacao(benchmark::State &s) { importa(s, Situacao); }
void DiretoSituacao(benchmark::State &s) { direto(s, Situacao); }
void ImportaContato(benchmark::State &s) { importa(s, Contato); }
void DiretoContato(benchmark::State &s) { direto(s, Contato); }
void ImportaDocumentos(benchmark::State &s) { importa(s, Documentos); }
void DiretoDocumentos(benchmark::State &s) { direto(s, Documentos); }

} // namespace

// The iteration count is set explicitly, since every iteration builds and fills a whole pair of
// databases outside the measured stretch.
BENCHMARK(ImportaSituacao)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(DiretoSituacao)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(ImportaContato)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(DiretoContato)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(ImportaDocumentos)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));
BENCHMARK(DiretoDocumentos)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(1));

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
