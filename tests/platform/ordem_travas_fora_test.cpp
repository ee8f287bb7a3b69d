// The lock-order record and its check belong to the tests: the program only
// gives notices (vigia.h). No file of the program includes them or brings
// back a statement-text reader of its own.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "file: what" for each file under `src` that includes the record or the
// check, or defines their names.
QStringList registroNoPrograma(const QString &src)
{
    // The names count only as whole words and with their case. MultilineOption lets ^ match at
    // each line start; without it only an include on the first line would be found. "namespace
    // db::travas" matches through the optional qualifiers, while a variable called travas does
    // not, as the word namespace is missing.
    static const QRegularExpression sinal(
        R"re(^\s*#\s*include\s*"[^"]*(registro_travas|ordem_travas)\.h"|\bnamespace\s+(\w+::)*travas\b|)re"
        R"re(\b(tabelasTocadas|TransacaoVista|confereOrdem|instalaConferenciaDeOrdem)\b)re",
        QRegularExpression::MultilineOption);
    QStringList achados;
    QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        // One match is enough to report a file, so each gets at most one entry. The match is
        // trimmed because ^\s* can take in blank lines before the include.
        if (const auto m = sinal.match(texto); m.hasMatch())
            achados << QDir(src).relativeFilePath(caminho) + ": " + m.captured(0).trimmed();
    }
    return achados;
}

} // namespace

TEST(OrdemTravasFora, NoFileOfTheProgramIncludesOrDefinesTheRecord)
{
    const QString src = qEnvironmentVariable("RQ_SOURCE_DIR") + "/src";
    // A known file must exist first: with RQ_SOURCE_DIR unset or wrong the walk would meet no
    // files and the test would pass having read nothing.
    ASSERT_TRUE(QFile::exists(src + "/platform/db/vigia.h")) << src.toStdString();
    const QStringList achados = registroNoPrograma(src);
    EXPECT_TRUE(achados.isEmpty()) << achados.join("\n").toStdString();
}

TEST(OrdemTravasFora, APlantedRecordIsFound)
{
    QTemporaryDir d;
    // Opening a QFile for writing does not create its directories.
    ASSERT_TRUE(QDir(d.path()).mkpath("platform/db"));
    const struct {
        const char *arquivo, *texto;
        bool achado;
    } casos[] = {
        {"platform/db/a.cpp", "#include \"support/registro_travas.h\"\n", true},
        {"platform/db/b.cpp", "  # include \"platform/db/ordem_travas.h\"\n", true},
        {"platform/db/c.h", "namespace db::travas {\n}\n", true},
        {"platform/d.cpp", "QStringList tabelasTocadas(const QString &sql);\n", true},
        {"platform/db/e.cpp", "#include \"platform/db/vigia.h\"\n#include \"platform/db/trava.h\"\n"
                              "void f() { std::vector<db::Read> travas; }\n", false},
    };
    QStringList esperados;
    for (const auto &c : casos) {
        // Leaving each pass closes the file, so its text is on disk before the search reads it.
        QFile f(QDir(d.path()).filePath(c.arquivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.texto);
        if (c.achado)
            esperados << QString(c.arquivo);
    }
    QStringList achados;
    for (const QString &l : registroNoPrograma(d.path()))
        achados << l.section(':', 0, 0);
    // QDirIterator promises no order, so both lists are sorted before they are compared.
    achados.sort();
    esperados.sort();
    EXPECT_EQ(achados, esperados);
}
