// The folders are layers: platform/ under schema/ under common/ under the
// areas (the upgrade chain among them). A file may include its own layer or
// below, never above, so no two folders lean on each other.
#include "schema/arvore_plantada.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folders outside the three named share rank 3, so an area that includes another area counts as
// staying in its own layer.
int camada(const QString &pasta)
{
    if (pasta == "platform")
        return 0;
    if (pasta == "schema")
        return 1;
    if (pasta == "common")
        return 2;
    return 3;
}

// "file: header" for each include of src/ that reaches a higher layer.
QStringList inclusoesAcima(const QString &src)
{
    // Only blanks may stand before the #, so a commented-out include does not match. The first
    // capture ends at the first slash: "platform/db/banco.h" counts as platform.
    static const QRegularExpression inclusao(R"re(^\s*#\s*include\s*"([A-Za-z_]+)/([^"]+)")re",
                                             QRegularExpression::MultilineOption);
    QStringList faltas;
    // The areas are not scanned, since no rank is above their 3.
    for (const char *baixa : {"platform", "schema", "common"}) {
        QDirIterator it(src + "/" + baixa, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            QFile f(caminho);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = inclusao.globalMatch(texto); m.hasNext();) {
                const auto i = m.next();
                // The folder must exist under src, or a quoted header from elsewhere would rank 3
                // and be reported. For schema/a.h including upgrade/conversao.h, 3 > 1 adds it.
                if (QDir(src).exists(i.captured(1)) && camada(i.captured(1)) > camada(baixa))
                    faltas << QDir(src).relativeFilePath(caminho) + ": " + i.captured(1) + "/" + i.captured(2);
            }
        }
    }
    return faltas;
}

} // namespace

TEST(Camadas, NoFileOfALowerFolderIncludesAHigherOne)
{
    const QStringList faltas = inclusoesAcima(qEnvironmentVariable("RQ_SOURCE_DIR") + "/src");
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join("\n").toStdString();
}

TEST(Camadas, APlantedIncludeUpwardsIsFound)
{
    const rqtest::ArvorePlantada arvore({
        {"schema/a.h", "#include \"upgrade/conversao.h\"\n", true},
        {"schema/b.cpp", "#include \"common/caixa.h\"\n", true},
        {"platform/db/c.cpp", "  #  include \"schema/esquema.h\"\n", true},
        {"common/d.cpp", "#include \"orders/os.h\"\n", true},
        {"common/e.cpp", "#include \"schema/esquema.h\"\n#include \"platform/db/banco.h\"\n#include <QString>\n", false},
        {"upgrade/f.cpp", "#include \"common/caixa.h\"\n", false},
        {"schema/g.cpp", "// #include \"common/caixa.h\" in a comment of its own line\n", false},
    });
    QStringList achadas;
    // Keeps the file name before the colon. No planted file has more than one upward include, so
    // each appears once, as in esperadas().
    for (const QString &l : inclusoesAcima(arvore.raiz()))
        achadas << l.section(':', 0, 0);
    // Directory iteration promises no order, while esperadas() comes sorted.
    achadas.sort();
    EXPECT_EQ(achadas, arvore.esperadas());
}
