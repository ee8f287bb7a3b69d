#pragma once
// Checks that must hold in every window of the program: each menu entry of
// the window registry is run inside the main window's MDI area, and every
// inner window it opened is handed to a visitor before all are closed again.
// Also: where in src/ a control is named, so a check can point at the line.

#include "common/janelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>

namespace rqtest {

// `visita(entry, window)` for each inner window an entry of the registry
// opens (an entry that opens none is skipped).
inline void percorreJanelasRegistradas(QMdiArea *area,
                                       const std::function<void(const QString &entrada, QWidget *janela)> &visita)
{
    const auto fechaTodas = [area] {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const QString &entrada : rq::acoesRegistradas()) {
        fechaTodas();
        rq::executaAcao(entrada);
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> janelas;
        for (QMdiSubWindow *s : area->subWindowList())
            if (s->widget())
                janelas << s->widget();
        for (const QPointer<QWidget> &j : janelas)
            if (j)
                visita(entrada, j);
    }
    fechaTodas();
}

// The source tree the tests were built from (set by CTest; set it by hand
// when running a test program directly).
inline QString dirFontes() { return qEnvironmentVariable("RQ_SOURCE_DIR"); }

// "file:line" of the first place under src/ that names a control by its
// object name in quotes; the window's class when no file does.
inline QString ondeNomeado(const QString &nomeObjeto, const QString &classe = {})
{
    static QHash<QString, QString> visto;
    const auto it = visto.constFind(nomeObjeto + '/' + classe);
    if (it != visto.constEnd())
        return *it;
    QString achado;
    const QString raiz = dirFontes() + "/src";
    const QString citado = '"' + nomeObjeto + '"';
    QDirIterator arquivos(raiz, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList candidatos;
    while (arquivos.hasNext())
        candidatos << arquivos.next();
    candidatos.sort();
    // The window's own files first (frmos_baixa.cpp, then frmos_baixa_*.cpp):
    // a name such as "txtObservacao" is common.
    const QString raizDaClasse = classe.section("::", -1).toLower();
    const auto ordem = [&](const QString &caminho) {
        const QString base = QFileInfo(caminho).completeBaseName();
        return base == raizDaClasse ? 0 : base.startsWith(raizDaClasse + '_') ? 1 : 2;
    };
    std::stable_sort(candidatos.begin(), candidatos.end(),
                     [&](const QString &a, const QString &b) { return ordem(a) < ordem(b); });
    for (const QString &caminho : candidatos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        int linha = 0;
        while (!in.atEnd()) {
            ++linha;
            if (in.readLine().contains(citado)) {
                achado = QDir(dirFontes()).relativeFilePath(caminho) + ':' + QString::number(linha);
                break;
            }
        }
        if (!achado.isEmpty())
            break;
    }
    if (achado.isEmpty())
        achado = "(" + classe + ")";
    visto.insert(nomeObjeto + '/' + classe, achado);
    return achado;
}

} // namespace rqtest
