// The customer searches by name and by street over a register of 200,000
// customers: one whole search (query, lines and listing rows) and the query
// it runs alone, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).
// RQ_BENCH_TAMANHO grows the register with customers of other surnames on
// other streets: a keystroke's prefix ("maria sil", "santos du") finds the
// same customers at every size, a broad one ("m") ever more. Each query's
// counters say what it touched: its rows, the distinct streets they look up,
// and on SQLite the engine's steps and pages (on PostgreSQL its buffers come
// with RQ_BENCH_PLANO=analyze).

#include "schema/esquema.h"
#include "search/busca_usuario.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QTemporaryDir>
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

using namespace rq::search;

namespace {

const int kUsuarios = dadosBench(200000);
const int kRuas = dadosBench(2000);
// The register at the default size; the rest is the larger utility's.
const int kUsuariosBase = tamanhoBench(200000);
const int kRuasBase = tamanhoBench(2000);

const char *const kPrenomes[] = {"JOSÉ", "JOÃO", "MARIA", "ANTÔNIO", "ANA", "FRANCISCO", "CARLOS", "PAULO", "PEDRO",
                                 "LUCAS", "LUIZ", "MARCOS", "LUÍS", "GABRIEL", "RAFAEL", "FRANCISCA", "ANTÔNIA",
                                 "ADRIANA", "JULIANA", "MÁRCIA", "FERNANDA", "PATRÍCIA", "ALINE", "SANDRA", "CAMILA",
                                 "AMANDA", "BRUNO", "EDUARDO", "FELIPE", "RODRIGO", "SEBASTIÃO", "CONCEIÇÃO",
                                 "RAIMUNDO", "TEREZINHA", "JÚLIO", "VÂNIA", "CÉLIA", "IRENE", "OTÁVIO", "HÉLIO"};
const char *const kSobrenomes[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES",
                                   "PEREIRA", "LIMA", "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO", "ALMEIDA",
                                   "LOPES", "SOARES", "FERNANDES", "VIEIRA", "BARBOSA", "ROCHA", "DIAS", "NASCIMENTO",
                                   "ANDRADE", "MOREIRA", "NUNES", "MARQUES", "MACHADO", "MENDES", "FREITAS",
                                   "CARDOSO", "RAMOS", "GONÇALVES", "SANTANA", "TEIXEIRA", "D'ÁVILA", "CONCEIÇÃO"};
const char *const kPatronos[] = {"SÃO JOÃO", "SANTOS DUMONT", "SETE DE SETEMBRO", "TIRADENTES", "JOSÉ BONIFÁCIO",
                                 "DOM PEDRO II", "QUINZE DE NOVEMBRO", "MARECHAL DEODORO", "RUI BARBOSA",
                                 "BARÃO DO RIO BRANCO", "GETÚLIO VARGAS", "VISCONDE DE MAUÁ", "PRUDENTE DE MORAIS",
                                 "CASTRO ALVES", "OLAVO BILAC", "MONTEIRO LOBATO", "CECÍLIA MEIRELES", "ANITA GARIBALDI",
                                 "DUQUE DE CAXIAS", "FLORIANO PEIXOTO"};
const char *const kTipos[] = {"RUA", "AVENIDA", "TRAVESSA", "ALAMEDA"};
// The larger utility's: no surname begins with "SIL", no patron with "SANTOS DU".
const char *const kOutrosSobrenomes[] = {"AZEVEDO", "BATISTA", "BEZERRA", "BRAGA", "BRANDÃO", "CAMPOS", "CASTRO",
                                         "CAVALCANTI", "CORREIA", "CUNHA", "DANTAS", "DUARTE", "FARIAS", "FONSECA",
                                         "FRANCO", "GUIMARÃES", "JESUS", "LEITE", "MACEDO", "MAGALHÃES", "MEDEIROS",
                                         "MELO", "MIRANDA", "MONTEIRO", "MOTA", "MOURA", "NEVES", "PACHECO", "PINTO",
                                         "PIRES", "QUEIROZ", "REIS", "SALES", "SAMPAIO", "SIQUEIRA", "TAVARES",
                                         "TORRES", "VASCONCELOS", "XAVIER"};
const char *const kOutrosPatronos[] = {"AMAZONAS", "BAHIA", "PARANÁ", "GOIÁS", "SERGIPE", "ALAGOAS", "IPIRANGA",
                                       "PAULISTA", "BRASIL", "INDEPENDÊNCIA", "CARLOS GOMES", "MACHADO DE ASSIS",
                                       "JOAQUIM NABUCO", "SANTA CATARINA", "SANTA LUZIA", "SÃO PAULO", "OSVALDO CRUZ",
                                       "VITAL BRASIL", "PEDRO ÁLVARES CABRAL", "AFONSO PENA"};

template <class T, size_t N>
const T &Sorteia(std::mt19937 &g, const T (&lista)[N])
{
    return lista[g() % N];
}

// Inserts rows many at a time: one statement per block, every value bound.
void InsereEmBlocos(db::Connection &c, const QString &tabela, const QStringList &colunas,
                    const QVector<db::Binds> &linhas)
{
    const int porBloco = 50;
    const QString marcas = "(" + QStringList(colunas.size(), "?").join(", ") + ")";
    for (int i = 0; i < linhas.size(); i += porBloco) {
        const int n = qMin(porBloco, int(linhas.size()) - i);
        db::Binds b;
        for (int k = 0; k < n; ++k)
            b += linhas[i + k];
        c.exec("INSERT INTO " + tabela + " (" + colunas.join(", ") + ") VALUES " +
                   QStringList(n, marcas).join(", "),
               b);
    }
}

// Streets 1..base of the default size's register (drawn as before, from
// `g`), the larger utility's from `h` and the other patrons.
QString NomeRua(int i, std::mt19937 &g, std::mt19937 &h)
{
    const char *patrono = i <= kRuasBase ? Sorteia(g, kPatronos) : Sorteia(h, kOutrosPatronos);
    return QString::fromUtf8(patrono) + QString(" %1").arg(i);
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> contas;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "bench");
        QElapsedTimer t;
        t.start();
        schema::criaBancos(p);
        const qint64 criacao = t.restart();
        contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        contas->open();
        Carrega();
        fprintf(stderr, "bancos criados em %lld ms; %d usuários carregados em %lld ms\n", criacao, kUsuarios,
                t.elapsed());
    }

    ~Ambiente()
    {
        listaPlanosGenericosBench({contas.get()});
        contas.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }

    void Carrega()
    {
        // The default size's register comes from `g` alone, the same rows
        // at every size; the rest from `h`.
        std::mt19937 g(42), h(4242);
        db::Transaction t(*contas);
        contas->exec("INSERT INTO localidade (cod_localidade, cod_municipio) VALUES (1, 1)");
        QVector<db::Binds> bairros, ruas, usuarios;
        for (int i = 1; i <= 100; ++i)
            bairros << db::Binds{i, QString("BAIRRO %1").arg(i), 1};
        for (int i = 1; i <= kRuas; ++i) {
            const QString tipo = QString::fromUtf8(Sorteia(i <= kRuasBase ? g : h, kTipos));
            ruas << db::Binds{i, tipo, NomeRua(i, g, h), 1 + i % 100, QString("%1").arg(13000000 + i), "A"};
        }
        InsereEmBlocos(*contas, "bairro", {"cod_bairro", "nome_bairro", "cod_localidade"}, bairros);
        InsereEmBlocos(*contas, "logradouro", {"cod_logradouro", "tipo", "nome_logradouro", "cod_bairro", "cep", "situacao"},
                       ruas);
        const QStringList colunas{"cod_ligacao", "dv_ligacao", "nome", "nome_proprietario", "situacao", "servico",
                                  "hidrometro", "end_imo", "num_imo", "compl_imo", "quadrante_zona",
                                  "sub_quadrante_rota", "setor", "quadra", "sequencia"};
        // Written as drawn, a block at a time: the larger register's rows
        // would not all fit in memory at once.
        usuarios.reserve(10000);
        for (int i = 1; i <= kUsuarios; ++i) {
            const bool base = i <= kUsuariosBase;
            std::mt19937 &s = base ? g : h;
            const char *prenome = Sorteia(s, kPrenomes);
            const char *sobrenome = base ? Sorteia(s, kSobrenomes) : Sorteia(s, kOutrosSobrenomes);
            const QString nome = QString::fromUtf8(prenome) + " " + QString::fromUtf8(sobrenome) + " " +
                                 QString::fromUtf8(Sorteia(s, kSobrenomes));
            const bool cancelado = s() % 50 == 0;
            const int rua = base ? 1 + int(g() % kRuasBase) : kRuasBase + 1 + int(h() % (kRuas - kRuasBase));
            usuarios << db::Binds{i, i % 10, nome, nome, cancelado ? "C" : "A", 1 + i % 3,
                                  QString("A%1").arg(i, 9, 10, QChar('0')), rua,
                                  QString::number(s() % 2000), "", "A", i % 90, 0, 0, i};
            if (usuarios.size() == 10000 || i == kUsuarios) {
                InsereEmBlocos(*contas, "usuario", colunas, usuarios);
                usuarios.clear();
            }
        }
        t.commit();
        // A register in use is vacuumed as it goes (the server's own
        // vacuum): its pages marked all visible, as a list read from an
        // index alone needs them. Left to the server, it comes at some
        // moment of the run or none.
        analisaBench(*contas);
    }
};

Ambiente *gAmbiente = nullptr;
bool gSemIndices = false; // the folded-text indexes dropped (SemIndices)

ContextoBusca Contexto()
{
    ContextoBusca c;
    c.contas = gAmbiente->contas.get();
    c.filtro.ocultaZ = true;
    c.filtro.ocultaCancelados = true;
    return c;
}

void Busca(benchmark::State &state, bool endereco, const QString &criterio)
{
    const ContextoBusca c = Contexto();
    qsizetype linhas = 0;
    ContagemBench contagem(state);
    for (auto _ : state) {
        const Resultado r = endereco ? BuscaEndereco(c, criterio) : BuscaNome(c, criterio, false);
        linhas = r.linhas.size();
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
}

// A query and its values: what a count made once per query is kept by.
QString ChaveDaConsulta(const Consulta &q)
{
    return q.sql + QChar(0) + QVariant(q.binds).toStringList().join(QChar(0));
}

// The distinct streets of a list, each a look-up the list's rows cannot
// share: a capped broad list spreads over more of them as the register
// grows, and its server's part follows them rather than its rows. Counted
// once per query (outside the timing; a read without its index is long).
int RuasDaLista(const ContextoBusca &c, const Consulta &q)
{
    static QHash<QString, int> contadas;
    const QString chave = ChaveDaConsulta(q);
    if (const auto i = contadas.constFind(chave); i != contadas.cend())
        return *i;
    QSet<QString> ruas;
    for (const db::Row &u : LeConsulta(*c.contas, q))
        ruas.insert(u.text("nome_logradouro"));
    return contadas[chave] = int(ruas.size());
}

// On SQLite, the engine's work for one run of the query: its virtual
// machine's steps and the pages it asked of the cache (hits and misses), the
// cache warm from the street count's run just before, as in the timed loop.
// Whether the engine's work per listed row stays the same at every size is
// read from these, not from a time on a shared machine. Counted once per
// query and state of the indexes (the same query runs again once its index
// is gone), outside the timing.
struct ObraMotor {
    qint64 passos = 0, paginas = 0;
};

ObraMotor ObraDaConsulta(db::Connection &c, const Consulta &q)
{
    static QHash<QString, ObraMotor> contadas;
    const QString chave = QString::number(gSemIndices) + ChaveDaConsulta(q);
    if (const auto i = contadas.constFind(chave); i != contadas.cend())
        return *i;
    sqlite3 *h = *static_cast<sqlite3 *const *>(c.qt().driver()->handle().constData());
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    for (int i = 0; i < q.binds.size(); ++i) {
        const QVariant &v = q.binds.at(i);
        if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    int atual = 0, pico = 0, acertos = 0, faltas = 0;
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_HIT, &atual, &pico, 1);
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &atual, &pico, 1);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_HIT, &acertos, &pico, 1);
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &faltas, &pico, 1);
    const ObraMotor o{sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0), qint64(acertos) + faltas};
    sqlite3_finalize(st);
    return contadas[chave] = o;
}

void Consulta_(benchmark::State &state, bool endereco, const QString &criterio)
{
    const ContextoBusca c = Contexto();
    const Consulta q = endereco ? ConsultaEndereco(c, criterio) : ConsultaNome(c, criterio, false);
    imprimePlanoBench(*c.contas, qPrintable(criterio), q.sql, q.binds);
    state.counters["ruas"] = double(RuasDaLista(c, q));
    if (c.contas->dialect().isSQLite()) {
        const ObraMotor o = ObraDaConsulta(*c.contas, q);
        state.counters["passos"] = double(o.passos);
        state.counters["paginas"] = double(o.paginas);
    }
    qsizetype linhas = 0;
    ContagemBench contagem(state);
    for (auto _ : state) {
        linhas = LeConsulta(*c.contas, q).size();
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
}

void SemIndices(benchmark::State &state)
{
    for (const char *i : {"usuario_nome_ordem", "logradouro_nome_logradouro_dobrado"})
        gAmbiente->contas->exec(QString("DROP INDEX IF EXISTS %1").arg(i));
    gSemIndices = true;
    for (auto _ : state) {
    }
}

const QString kNome = "maria sil";  // one customer of the default size's in 300
const QString kRua = "santos du";   // one street of the default size's in 20
const QString kAmplo = "m";         // one customer in 13: past the list's limit from 3x

} // namespace

BENCHMARK_CAPTURE(Busca, Nome, false, kNome)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Consulta_, Nome, false, kNome)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Busca, Logradouro, true, kRua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Consulta_, Logradouro, true, kRua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Busca, NomeAmplo, false, kAmplo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Consulta_, NomeAmplo, false, kAmplo)->Unit(benchmark::kMillisecond);
// The same, once the folded-text indexes are gone.
BENCHMARK(SemIndices)->Iterations(iteracoesBench(1));
BENCHMARK_CAPTURE(Consulta_, NomeSemIndice, false, kNome)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Consulta_, LogradouroSemIndice, true, kRua)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        gAmbiente = new Ambiente;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
