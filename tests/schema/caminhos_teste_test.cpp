// Tests run from the build folder of any clone, so a file a test reads from
// the source tree is found through RQ_SOURCE_DIR, never through the path the
// compiler saw (a cached object keeps another clone's path).
#include "harness/janelas_registradas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Files that take a path from __FILE__ without ever reading RQ_SOURCE_DIR.
QStringList caminhosDoCompilador(const QString &raiz)
{
    static const QRegularExpression arquivo(R"(\b__FILE__\b)");
    QStringList faltas;
    QDirIterator it(raiz + "/tests", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        if (texto.contains(arquivo) && !texto.contains("RQ_SOURCE_DIR") && !texto.contains("dirFontes()"))
            faltas << QDir(raiz).relativeFilePath(caminho);
    }
    return faltas;
}

} // namespace

TEST(CaminhosTeste, NoTestReadsASourceFileThroughTheCompilersPath)
{
    const QString raiz = rqtest::dirFontes();
    ASSERT_FALSE(raiz.isEmpty()) << "RQ_SOURCE_DIR names the source tree";
    const QStringList faltas = caminhosDoCompilador(raiz);
    EXPECT_TRUE(faltas.isEmpty()) << "paths from __FILE__ without RQ_SOURCE_DIR:\n" << faltas.join("\n").toStdString();
}
