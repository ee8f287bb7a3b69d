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

#include <utility>

#include <functional>

namespace rqtest {

inline void fechaJanelas(QMdiArea *area)
{
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hands every inner window open now to the visitor (one it closes is skipped).
inline void visitaAbertas(QMdiArea *area, const QString &origem,
                          const std::function<void(const QString &, QWidget *)> &visita)
{
    QCoreApplication::processEvents();
    QList<QPointer<QWidget>> janelas;
    for (QMdiSubWindow *s : area->subWindowList())
        if (s->widget())
            janelas << s->widget();
    for (const QPointer<QWidget> &j : janelas)
        if (j)
            visita(origem, j);
}

// `visita(entry, window)` for each inner window an entry of the registry
// opens (an entry that opens none is skipped).
inline void percorreJanelasRegistradas(QMdiArea *area,
                                       const std::function<void(const QString &entrada, QWidget *janela)> &visita)
{
    for (const QString &entrada : rq::acoesRegistradas()) {
        fechaJanelas(area);
        rq::executaAcao(entrada);
        visitaAbertas(area, entrada, visita);
    }
    fechaJanelas(area);
}

// Windows no menu entry opens: pop-ups a window opens on a click (the seal
// window of a closing ...). Each area's tests name theirs with an opener
// (`RegistraAvulsa` at namespace scope); the opener may open the window it
// hangs from first, and returns nothing when the pop-up cannot open there.
using AbreAvulsa = std::function<QWidget *()>;
inline QList<QPair<QString, AbreAvulsa>> &janelasAvulsas()
{
    static QList<QPair<QString, AbreAvulsa>> lista;
    return lista;
}
struct RegistraAvulsa {
    RegistraAvulsa(const QString &nome, AbreAvulsa abre) { janelasAvulsas().append({nome, std::move(abre)}); }
};

// `visita(name, window)` for every inner window open once each pop-up's
// opener ran (the pop-up and what it hangs from); an opener that opens
// nothing is skipped.
inline void percorreJanelasAvulsas(QMdiArea *area,
                                   const std::function<void(const QString &nome, QWidget *janela)> &visita)
{
    for (const auto &[nome, abre] : std::as_const(janelasAvulsas())) {
        fechaJanelas(area);
        if (abre())
            visitaAbertas(area, nome, visita);
    }
    fechaJanelas(area);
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
