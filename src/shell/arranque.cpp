#include "shell/arranque.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "schema/esquema.h"
#include "shell/estado/estado.h"
#include "shell/parametros.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QStandardPaths>

namespace rq {

namespace {

db::Params parametrosPadrao()
{
    db::Params p;
    p.backend = db::Backend::SQLite;
    QString dir = qEnvironmentVariable("RQ_DADOS");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/dados";
    p.sqliteDir = dir;
    p.applicationTag = QHostInfo::localHostName();
    return p;
}

} // namespace

int Arranca(QApplication &app)
{
    Define_NomesSistema();
    Estado &e = estado();
    e.parametrosBanco = parametrosPadrao();
    e.NomeMaquina = QHostInfo::localHostName();
    try {
        const db::Params &p = e.parametrosBanco;
        if (!QFile::exists(p.sqliteFile(e.NomePadrao_Contas)))
            schema::criaBancos(p, e.NomePadrao_Contas, e.NomePadrao_Requerimento);
        e.Conexao_Contas = std::make_unique<db::Connection>(p, e.NomePadrao_Contas, e.NomePadrao_Requerimento);
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, e.NomePadrao_Requerimento, e.NomePadrao_Contas);
        e.Conexao_Requerimento->open();
        Carrega_Parametros();
    } catch (const std::exception &ex) {
        int resposta = 0, contador = 0;
        Trata_Erro(resposta, contador, DescricaoFalha(ex));
        return 1;
    }
    QMainWindow janela;
    janela.setObjectName("MdiRequerimento");
    janela.setWindowTitle(e.CaptionRequerimento);
    janela.setCentralWidget(new QMdiArea(&janela));
    janela.resize(1024, 700);
    janela.show();
    return app.exec();
}

} // namespace rq
