#pragma once
// A fresh pair of suite databases per test, on the backend the test run
// names (RQ_TEST_BACKEND=sqlite|postgres), set as the process-wide
// connections.

#include "platform/db/banco.h"
#include "common/estado/estado.h"
#include "common/janelas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace rqtest {

bool usaPostgres();
// Parameters of a new, empty place for suite databases (a temporary folder,
// or a unique schema suffix on PostgreSQL).
db::Params novosParametros(QTemporaryDir &dir);
// A file of the source tree, found through RQ_SOURCE_DIR (ctest sets it).
// A test program run directly without it stops here at once, naming the
// variable, rather than wait for a stand-in program that was never copied.
QString arquivoDaFonte(const QString &relativo);

class BancoTeste : public ::testing::Test {
protected:
    BancoTeste();
    ~BancoTeste() override;
    void SetUp() override;
    void TearDown() override;
    db::Connection &contas() { return *rq::estado().Conexao_Contas; }
    db::Connection &req() { return *rq::estado().Conexao_Requerimento; }
    // A further connection to one suite database (another workstation).
    std::unique_ptr<db::Connection> outraConexao(const QString &own, const QString &other,
                                                 const QString &host = "OUTRA");
    db::Params params;
    QTemporaryDir dir;

private:
    // Windows a test registers (an area's Registra, a scripted opener) are
    // forgotten when it ends, as when it runs alone; a test that starts its
    // databases over (TearDown and SetUp again) keeps them.
    rq::RegistroAcoes acoesAntes;
};

} // namespace rqtest
