/*
 * Gives every test built on BancoTeste a new CONTAS and REQUERIM database and a global state with
 * an open connection to each. The environment picks the backend, the databases are created from
 * those parameters, and the connections open last. TearDown resets the state before dropping
 * anything.
 */
#include "support/fixture.h"
#include "schema/esquema.h"
#include "shell/parametros.h"

#include <QAtomicInt>
#include <unistd.h>

namespace rqtest {

namespace {
QAtomicInt gSerie;
}

bool usaPostgres()
{
    return qEnvironmentVariable("RQ_TEST_BACKEND") == "postgres";
}

db::Params novosParametros(QTemporaryDir &dir)
{
    db::Params p;
    p.applicationTag = "ESTACAO1";
    p.lockTimeoutMs = 2000;
    if (usaPostgres()) {
        p.backend = db::Backend::PostgreSQL;
        p.pgHost = qEnvironmentVariable("PGHOST", "localhost");
        // A PGPORT that is not a number gives port 0, since toInt returns 0 on failure.
        p.pgPort = qEnvironmentVariable("PGPORT", "5432").toInt();
        p.pgUser = qEnvironmentVariable("PGUSER");
        p.pgPassword = qEnvironmentVariable("PGPASSWORD");
        p.pgDatabase = qEnvironmentVariable("PGDATABASE", "postgres");
        // The process id separates test programs running side by side, the counter the tests
        // within one: _t4711_0, then _t4711_1.
        p.schemaSuffix = QString("_t%1_%2").arg(::getpid()).arg(gSerie.fetchAndAddRelaxed(1));
    } else {
        p.backend = db::Backend::SQLite;
        p.sqliteDir = dir.path();
    }
    return p;
}

void BancoTeste::SetUp()
{
    rq::resetEstado();
    rq::Define_NomesSistema("requerimento");
    params = novosParametros(dir);
    schema::criaBancos(params);
    rq::Estado &e = rq::estado();
    e.parametrosBanco = params;
    e.NomeMaquina = params.applicationTag;
    // The name is padded to 34 characters, so the operator's ten digits start at offset 34.
    e.DadosOperador = QString("OPERADOR TESTE").leftJustified(34, ' ') + "0000000001";
    e.Identificador_Operador = "0000000001";
    e.Conexao_Contas = std::make_unique<db::Connection>(params, "CONTAS", "REQUERIM");
    e.Conexao_Contas->open();
    e.Conexao_Requerimento = std::make_unique<db::Connection>(params, "REQUERIM", "CONTAS");
    e.Conexao_Requerimento->open();
}

void BancoTeste::TearDown()
{
    rq::resetEstado();
    // SQLite files need no drop: they lie in the temporary directory, which QTemporaryDir deletes.
    if (params.backend == db::Backend::PostgreSQL) {
        schema::apagaBanco(params, "CONTAS");
        schema::apagaBanco(params, "REQUERIM");
    }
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
