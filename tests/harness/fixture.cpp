/*
 * Sets up the databases and the process-wide state that a test runs on. Whichever caller needs the
 * template first builds it under a lock, and later ones copy it, into files of a temporary
 * directory for SQLite or into a database of its own for PostgreSQL. SetUp resets the state, makes
 * the copy and only then opens the two connections on it. TearDown resets the state again before
 * it drops the PostgreSQL database.
 */
#include "harness/fixture.h"
#include "platform/db/reserva.h"
#include "schema/esquema.h"
#include "shell/parametros.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace rqtest {

namespace {

QAtomicInt gSerie;

// Creating hundreds of tables for every test is slow, so each test program
// builds one template pair per schema and copies it for each test.
QString chaveModelo(db::Backend b)
{
    // The key changes with the table definitions and with the program's path and modification
    // time, so a rebuilt program does not pick up a template made by the previous build. Sixteen
    // hex digits also keep the longest PostgreSQL name, rq_modelo_ plus the key plus _tmp, at 30
    // characters, under the limit of 63.
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const schema::Tabela &t : schema::registro().tabelas())
        for (const QString &s : schema::ddlTabela(t, b, t.nome))
            h.addData(s.toUtf8());
    const QString exe = QCoreApplication::applicationFilePath();
    h.addData(exe.toUtf8());
    h.addData(QFileInfo(exe).lastModified().toString(Qt::ISODateWithMs).toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

db::Params basePostgres()
{
    db::Params p;
    p.backend = db::Backend::PostgreSQL;
    p.pgHost = qEnvironmentVariable("PGHOST", "localhost");
    p.pgPort = qEnvironmentVariable("PGPORT", "5432").toInt();
    p.pgUser = qEnvironmentVariable("PGUSER");
    p.pgPassword = qEnvironmentVariable("PGPASSWORD");
    p.pgDatabase = qEnvironmentVariable("PGDATABASE", "postgres");
    return p;
}

// Statements on the maintenance database (creating and dropping the
// per-test databases).
void manutencao(const std::function<void(QSqlDatabase &)> &fn)
{
    db::serverSession(basePostgres(), fn);
}

void executa(QSqlDatabase &d, const QString &sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql))
        throw db::Error(db::ErrorKind::Other, q.lastError().text() + " [" + sql + "]");
}

QString modeloPostgres()
{
    const QString nome = "rq_modelo_" + chaveModelo(db::Backend::PostgreSQL);
    manutencao([&](QSqlDatabase &d) {
        // The advisory lock makes other test processes wait here, so those that come after the
        // builder find the template and skip the building.
        executa(d, "SELECT pg_advisory_lock(424242)");
        QSqlQuery q(d);
        q.exec("SELECT 1 FROM pg_database WHERE datname = '" + nome + "'");
        if (!q.next()) {
            // Built under another name and renamed at the end, so the lookup by the final name
            // cannot find a half-filled database.
            executa(d, "CREATE DATABASE " + nome + "_tmp");
            db::Params p = basePostgres();
            p.pgDatabase = nome + "_tmp";
            schema::criaBancos(p);
            executa(d, "ALTER DATABASE " + nome + "_tmp RENAME TO " + nome);
        }
        executa(d, "SELECT pg_advisory_unlock(424242)");
    });
    return nome;
}

QString modeloSqlite()
{
    const QString dir = QDir::tempPath() + "/rq-modelo-" + chaveModelo(db::Backend::SQLite);
    QLockFile trava(dir + ".lock");
    // Held while the template is built, however long that takes on a busy
    // machine: a lock broken by age let a second process build over the
    // first (rows seeded twice, a file replaced under an open connection).
    // A holder that died is still found out by its process id.
    trava.setStaleLockTime(0);
    trava.lock();
    if (!QFile::exists(dir + "/pronto")) {
        // What a process that died half-way left is not built upon.
        QDir(dir).removeRecursively();
        db::Params p;
        p.backend = db::Backend::SQLite;
        p.sqliteDir = dir;
        schema::criaBancos(p);
        // Written last, because its presence is what tells later callers that the template is
        // complete.
        QFile f(dir + "/pronto");
        f.open(QIODevice::WriteOnly);
    }
    return dir;
}

} // namespace

QString arquivoDaFonte(const QString &relativo)
{
    const QString raiz = qEnvironmentVariable("RQ_SOURCE_DIR");
    const QString arquivo = raiz + "/" + relativo;
    if (raiz.isEmpty() || !QFileInfo(arquivo).isFile()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(raiz.isEmpty()
                                    ? "RQ_SOURCE_DIR is not set: it names the source tree, where " + relativo +
                                          " is (ctest sets it; set it when running a test program directly)"
                                    : "RQ_SOURCE_DIR=" + raiz + " holds no " + relativo));
        // _Exit does not flush the streams, so the message is flushed by hand.
        std::fflush(stderr);
        std::_Exit(2);
    }
    return arquivo;
}

bool usaPostgres()
{
    return qEnvironmentVariable("RQ_TEST_BACKEND") == "postgres";
}

db::Params novosParametros(QTemporaryDir &dir)
{
    db::Params p;
    if (usaPostgres()) {
        p = basePostgres();
        p.schemaSuffix = QString("_t%1_%2").arg(::getpid()).arg(gSerie.fetchAndAddRelaxed(1));
    } else {
        p.backend = db::Backend::SQLite;
        p.sqliteDir = dir.path();
    }
    p.applicationTag = "ESTACAO1";
    p.lockTimeoutMs = 2000;
    return p;
}

BancoTeste::BancoTeste() : acoesAntes(rq::registroAcoes()) {}

// Puts back the actions register as read in the constructor, so that a test which changes it does
// not affect the next one.
BancoTeste::~BancoTeste() { rq::restauraAcoes(acoesAntes); }

void BancoTeste::SetUp()
{
    rq::resetEstado();
    rq::Define_NomesSistema("requerimento");
    params = novosParametros(dir);
    if (usaPostgres()) {
        // A database of its own per test, copied from the template.
        const QString modelo = modeloPostgres();
        // The whole database belongs to the test, so no suffix is needed. novosParametros has
        // already taken a serial number for one, so in process 1234, with no other caller, the
        // first test gets rq_t1234_1 and the second rq_t1234_3.
        params.schemaSuffix.clear();
        params.pgDatabase = QString("rq_t%1_%2").arg(::getpid()).arg(gSerie.fetchAndAddRelaxed(1));
        manutencao([&](QSqlDatabase &d) { executa(d, "CREATE DATABASE " + params.pgDatabase + " TEMPLATE " + modelo); });
    } else {
        const QString modelo = modeloSqlite();
        // QFile::copy does not overwrite, so this relies on the directory holding no such files
        // yet, and it must run before the connections open them.
        for (const char *n : {"CONTAS", "REQUERIM"})
            QFile::copy(modelo + "/" + n + ".sqlite", params.sqliteFile(n));
    }
    rq::Estado &e = rq::estado();
    e.parametrosBanco = params;
    e.NomeMaquina = params.applicationTag;
    // A name padded to 34 characters, then ten digits: left(34) and trimmed() below give back
    // OPERADOR TESTE.
    e.DadosOperador = QString("OPERADOR TESTE").leftJustified(34, ' ') + "0000000001";
    e.Identificador_Operador = "0000000001";
    db::Reserva::defineOperador(e.DadosOperador.left(34).trimmed());
    e.Conexao_Contas = std::make_unique<db::Connection>(params, "CONTAS", "REQUERIM");
    e.Conexao_Contas->open();
    e.Conexao_Requerimento = std::make_unique<db::Connection>(params, "REQUERIM", "CONTAS");
    e.Conexao_Requerimento->open();
}

void BancoTeste::TearDown()
{
    rq::resetEstado();
    // FORCE ends sessions that are still connected, which would otherwise make PostgreSQL refuse
    // the drop.
    if (params.backend == db::Backend::PostgreSQL && !params.pgDatabase.isEmpty())
        manutencao([&](QSqlDatabase &d) { executa(d, "DROP DATABASE IF EXISTS " + params.pgDatabase + " WITH (FORCE)"); });
}

std::unique_ptr<db::Connection> BancoTeste::outraConexao(const QString &own, const QString &other, const QString &host)
{
    db::Params p = params;
    p.applicationTag = host;
    auto c = std::make_unique<db::Connection>(p, own, other);
    c->open();
    return c;
}

} // namespace rqtest
