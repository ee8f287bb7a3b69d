// What differs by engine is asked of the connection (a capability) or of its
// dialect (a statement form). Outside the database layer only the schema's
// DDL and the upgrade steps written per engine branch on the engine itself;
// each other file that still does is named below with why.
#include "schema/arvore_plantada.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folders and files that may branch on the engine, with why.
struct Permitido {
    const char *caminho; // relative to src/; a folder ends with '/'
    const char *porque;
};
const Permitido kPermitidos[] = {
    {"platform/db/", "the database layer: the engines' own code"},
    {"schema/", "the tables', functions' and triggers' DDL, written per engine"},
    {"upgrade/etapas_", "upgrade steps whose DDL is given per engine"},
    {"upgrade/modelo.h", "a step's script picked by engine: the steps write one per engine"},
    {"upgrade/operacoes.cpp", "table rebuilds: SQLite rebuilds a table to change a column, PostgreSQL alters it"},
    {"upgrade/catalogo.cpp",
     "the catalogue read per engine, not yet behind the backend: a table's read is not a pure probe (SQLite "
     "finds identity in the table's DDL and its _ident trigger and orders the key by PRAGMA pk, PostgreSQL "
     "reads pg_attribute and pg_index), and the views reading a table are found by their text on SQLite and "
     "by pg_depend on PostgreSQL; moving them wants one row form for both engines and a probe test on each"},
    {"upgrade/verificacao.cpp", "the checks read the catalogue per engine"},
};

bool permitido(const QString &relativo)
{
    for (const Permitido &p : kPermitidos)
        if (relativo.startsWith(QString::fromUtf8(p.caminho)))
            return true;
    return false;
}

// A line that asks which engine it runs on: a comparison with an engine,
// the dialect's isSQLite(), a switch over the engine. Choosing the engine
// of a connection to open (an assignment) and handing it to the schema's
// DDL are not branches.
bool ramifica(const QString &linha)
{
    static const QRegularExpression re(
        R"re(isSQLite\s*\(\s*\)|[!=]=\s*(db::)?Backend::|(db::)?Backend::\w+\s*[!=]=|\bbackend\s*(\(\s*\))?\s*[!=]=|case\s+(db::)?Backend::|switch\s*\([^)]*backend)re");
    return re.match(linha).hasMatch();
}

// How a statement is planned is the database layer's to choose: elsewhere
// the server's plan mode or a planner switch is asked through the layer
// (db::planForOwnValues, db::planWithoutLookUpCache), so every such place is
// one the layer knows.
bool escolhePlano(const QString &linha)
{
    static const QRegularExpression re(R"re(plan_cache_mode|force_custom_plan|force_generic_plan|\benable_[a-z]+\b)re");
    return re.match(linha).hasMatch();
}

// For each file of src/ with a line `achou` finds (by default, a branch on
// the engine): those lines.
QMap<QString, QStringList> ramos(const QString &src, bool (*achou)(const QString &) = ramifica)
{
    QMap<QString, QStringList> out;
    QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList linhas = QString::fromUtf8(f.readAll()).split('\n');
        for (int i = 0; i < linhas.size(); ++i) {
            const QString codigo = linhas[i].section("//", 0, 0);
            if (achou(codigo))
                out[QDir(src).relativeFilePath(caminho)] << QString::number(i + 1) + ": " + linhas[i].trimmed();
        }
    }
    return out;
}

// "file:line: text" of each branch outside the permitted places.
QStringList ramosFora(const QMap<QString, QStringList> &r)
{
    QStringList out;
    for (auto i = r.cbegin(); i != r.cend(); ++i)
        if (!permitido(i.key()))
            for (const QString &l : i.value())
                out << i.key() + ":" + l;
    return out;
}

// The files named on the list that no longer branch.
QStringList listadosSemRamo(const QMap<QString, QStringList> &r)
{
    QStringList out;
    for (const Permitido &p : kPermitidos) {
        const QString c = QString::fromUtf8(p.caminho);
        if (!c.endsWith('/') && !c.endsWith('_') && !r.contains(c))
            out << c;
    }
    return out;
}

} // namespace

TEST(RamosMotor, OnlyTheListedPlacesBranchOnTheEngine)
{
    const QMap<QString, QStringList> r = ramos(qEnvironmentVariable("RQ_SOURCE_DIR") + "/src");
    const QStringList fora = ramosFora(r);
    EXPECT_TRUE(fora.isEmpty()) << "Ask the connection or its dialect instead:\n" << fora.join("\n").toStdString();
    const QStringList antigos = listadosSemRamo(r);
    EXPECT_TRUE(antigos.isEmpty()) << "No longer branch on the engine, take them off the list:\n"
                                   << antigos.join("\n").toStdString();
}

// "file:line: text" of each plan mode set outside the database layer.
QStringList planosFora(const QString &src)
{
    QStringList fora;
    const QMap<QString, QStringList> r = ramos(src, escolhePlano);
    for (auto i = r.cbegin(); i != r.cend(); ++i)
        if (!i.key().startsWith("platform/db/"))
            for (const QString &l : i.value())
                fora << i.key() + ":" + l;
    return fora;
}

TEST(RamosMotor, OnlyTheDatabaseLayerSetsHowAStatementIsPlanned)
{
    const QStringList fora = planosFora(qEnvironmentVariable("RQ_SOURCE_DIR") + "/src");
    EXPECT_TRUE(fora.isEmpty()) << "Use db::planForOwnValues, db::queryPlannedForOwnValues or db::planWithoutLookUpCache:\n"
                                << fora.join("\n").toStdString();
    const rqtest::ArvorePlantada arvore({
        {"orders/a.cpp", "c.write(\"SELECT set_config(?, ?, true)\", {\"plan_cache_mode\", \"force_custom_plan\"});\n", true},
        {"common/b.cpp", "c.exec(\"SET LOCAL plan_cache_mode = force_custom_plan\");\n", true},
        {"orders/e.cpp", "c.write(\"SELECT set_config(?, ?, true)\", {\"enable_memoize\", \"off\"});\n", true},
        {"orders/f.cpp", "db::planWithoutLookUpCache(c);\n", false},
        {"orders/c.cpp", "db::Rows r = db::queryPlannedForOwnValues(c, sql, binds);\n", false},
        {"platform/db/d.cpp", "c.write(\"SELECT set_config(?, ?, true)\", {\"plan_cache_mode\", \"force_custom_plan\"});\n", false},
    });
    QStringList achadas;
    for (const QString &l : planosFora(arvore.raiz()))
        achadas << l.section(':', 0, 0);
    EXPECT_EQ(achadas, arvore.esperadas());
}

TEST(RamosMotor, APlantedBranchIsFound)
{
    const rqtest::ArvorePlantada arvore({
        {"orders/a.cpp", "if (c.backend() == db::Backend::SQLite)\n", true},
        {"common/b.cpp", "const bool lite = c.dialect().isSQLite();\n", true},
        {"orders/c.h", "return db::Backend::PostgreSQL != p.backend ? 1 : 2;\n", true},
        {"common/d.cpp", "if (p.backend != db::Backend::SQLite)\n", true},
        {"orders/e.cpp", "switch (c.backend()) {\ncase db::Backend::SQLite:\n", true},
        {"orders/f.cpp", "p.backend = db::Backend::SQLite;\nc.execScript(schema::ddlTabela(t, c.backend(), n));\n", false},
        {"orders/g.cpp", "// on SQLite (c.backend() == db::Backend::SQLite) the write lock does\n", false},
        {"schema/h.cpp", "if (c.backend() == db::Backend::PostgreSQL)\n", false},
        {"platform/db/i.cpp", "if (isSQLite())\n", false},
        {"upgrade/etapas_req_9.cpp", "if (c.dialect().isSQLite())\n", false},
        {"upgrade/j.cpp", "if (c.dialect().isSQLite())\n", true},
        {"upgrade/modelo.h", "return b == db::Backend::SQLite ? x : y;\n", false},
    });
    QStringList achadas;
    for (const QString &l : ramosFora(ramos(arvore.raiz())))
        if (!achadas.contains(l.section(':', 0, 0)))
            achadas << l.section(':', 0, 0);
    achadas.sort();
    EXPECT_EQ(achadas, arvore.esperadas());
    // Of the named files only the one that still branches stays off this.
    const QStringList antigos = listadosSemRamo(ramos(arvore.raiz()));
    EXPECT_FALSE(antigos.contains("upgrade/modelo.h"));
    EXPECT_TRUE(antigos.contains("upgrade/operacoes.cpp"));
}
