#pragma once
// A workstation ready to start: data folder, workstation settings and local
// settings file pointing at the test's database pair.

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/arquivolocal.h"
#include "shell/estacao.h"
#include "common/estado/estado.h"
#include "shell/inicio.h"
#include "shell/mdirequerimento.h"
#include "harness/fixture.h"
#include "harness/janelas_registradas.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

namespace rqtest {

inline QString entregaAdmin() { return rq::MontaEntregaOperador("Administrador do Sistema", "ADMIN"); }

// The built program, started as a process.
inline QString programa() { return QDir(QCoreApplication::applicationDirPath()).filePath("../src/requerimento"); }

// The program's environment on a workstation with no display and no
// platform chosen, its data in `dados`.
inline QProcessEnvironment ambienteSemTela(const QString &dados)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    env.insert("RQ_DADOS", dados);
    return env;
}

class EstacaoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        qputenv("RQ_DADOS", dir.path().toUtf8());
        rq::defineArquivoEstacao({});
        rq::defineEntregaOperador(entregaAdmin());
        rq::estado().DirExe_Vandrel = dir.path();
        ASSERT_TRUE(rq::CriaArquivoLocal());
        local = rq::AbreArquivoLocal();
        if (usaPostgres())
            local->exec("UPDATE orgao SET BDutilizado = '1', NomeServidor = ?, Trusted_conn = 'Yes'",
                        {QString("%1:%2/%3").arg(params.pgHost).arg(params.pgPort).arg(params.pgDatabase)});
        w = std::make_unique<rq::MdiRequerimento>();
    }
    void TearDown() override
    {
        w.reset();
        local.reset();
        rq::limpaEntregaOperador();
        rq::limpaAcoes();
        qunsetenv("RQ_DADOS");
        BancoTeste::TearDown();
    }
    void operador(int cod, const QString &nome, const QString &id, const QString &admin = "N")
    {
        local->exec("INSERT INTO Operador (codoperador, nomeoperador, identificador, administrador, Senha, datacadastral) "
                    "VALUES (?, ?, ?, ?, '', ?)",
                    {cod, nome, id, admin, QDate(2020, 1, 10)});
    }
    caixa::Roteiro roteiro;
    std::unique_ptr<db::Connection> local;
    std::unique_ptr<rq::MdiRequerimento> w;
};

// The main window started and shown large, for the checks that open every
// window of the registry and name the source line of what they find.
class EstacaoMostrada : public EstacaoTeste {
protected:
    void abre()
    {
        ASSERT_FALSE(dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        w->resize(1440, 900);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
};

} // namespace rqtest
