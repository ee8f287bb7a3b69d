// What the program's sources may not hold: the lock-order record and its
// check belong to the tests (the program only gives notices, vigia.h), and
// in the database layer only the backends tell the engines apart.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The lock-order record: an include of it or of its check, its namespace, or
// one of their names.
const QRegularExpression &registro()
{
    static const QRegularExpression r(
        R"re(^\s*#\s*include\s*"[^"]*(registro_travas|ordem_travas)\.h"|\bnamespace\s+(\w+::)*travas\b|)re"
        R"re(\b(tabelasTocadas|TransacaoVista|confereOrdem|instalaConferenciaDeOrdem)\b)re",
        QRegularExpression::MultilineOption);
    return r;
}

// A branch on the engine by name.
const QRegularExpression &ramo()
{
    static const QRegularExpression r(R"re(\bBackend::(SQLite|PostgreSQL)\b)re");
    return r;
}

// The engine's flags read (EngineBackend::server, pipelines), and the
// SQLite session's own mechanisms by name.
const QRegularExpression &bandeira()
{
    static const QRegularExpression r(R"re(\b(engine_->|e\.|\)\.)(server|pipelines)\b)re");
    return r;
}
const QRegularExpression &mecanismoSqlite()
{
    static const QRegularExpression r(R"re(\b(semPrender|busyMs_|readAlone_?|beginReadAlone|checkKeptReads|sonda_|)re"
                                      R"re(criaSondaEsquema|abreLeituraSonda|setSqliteBusyHandler)\b)re");
    return r;
}

// Every line of `file` where `sinal` matches, trimmed.
QStringList linhas(const QString &file, const QRegularExpression &sinal)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {"(unreadable) " + file};
    QStringList out;
    for (const QString &l : QString::fromUtf8(f.readAll()).split('\n'))
        if (sinal.match(l).hasMatch())
            out << l.trimmed();
    return out;
}

// "file: what" for each source file under `dir` where `sinal` matches, but
// for the file names in `exceto`.
QStringList achados(const QString &dir, const QRegularExpression &sinal, const QStringList &exceto = {})
{
    QStringList out;
    QDirIterator it(dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        if (exceto.contains(QFileInfo(caminho).fileName()) || !f.open(QIODevice::ReadOnly))
            continue;
        if (const auto m = sinal.match(QString::fromUtf8(f.readAll())); m.hasMatch())
            out << QDir(dir).relativeFilePath(caminho) + ": " + m.captured(0).trimmed();
    }
    out.sort();
    return out;
}

// The backends' own files, and the parameters that name the engine.
const QStringList kBackends{"backend.h", "backend_sqlite.cpp", "backend_postgres.cpp", "banco.h"};

QString fontes() { return qEnvironmentVariable("RQ_SOURCE_DIR") + "/src"; }

} // namespace

TEST(FontesDb, NoFileOfTheProgramIncludesOrDefinesTheLockOrderRecord)
{
    ASSERT_TRUE(QFile::exists(fontes() + "/platform/db/vigia.h")) << fontes().toStdString();
    const QStringList a = achados(fontes(), registro());
    EXPECT_TRUE(a.isEmpty()) << a.join("\n").toStdString();
}

TEST(FontesDb, InTheDatabaseLayerOnlyTheBackendsBranchOnTheEngine)
{
    ASSERT_TRUE(QFile::exists(fontes() + "/platform/db/backend.h")) << fontes().toStdString();
    const QStringList a = achados(fontes() + "/platform/db", ramo(), kBackends);
    EXPECT_TRUE(a.isEmpty()) << a.join("\n").toStdString();

    // The connection's statement path leaves each engine's mechanisms to its
    // session (sessao_sqlite.cpp, sessao_postgres.cpp). What it still reads
    // of the engine, and why:
    const QStringList restam{
        // A nested level's savepoint goes with its next statement where
        // statements are pipelined: what it owes is the transaction's
        // levels' state, which the connection keeps.
        "if (engine_->pipelines) {",
        // A batch asks per row whether its writes may go unanswered: a
        // load, not a call.
        "return engine_->pipelines && depth_ > 0 && connected() && !observer();",
        // Facts of the engine, no mechanism: a server's sessions linger a
        // moment after their close; a server session outside any
        // connection.
        "while (e.server && !hosts.isEmpty() && t.elapsed() < which.waitMs) {",
        "if (!backendFor(p.backend).server)",
    };
    const QString banco = fontes() + "/platform/db/banco.cpp";
    QStringList lidas = linhas(banco, bandeira()), esperadas = restam;
    lidas.sort();
    esperadas.sort();
    EXPECT_EQ(lidas, esperadas) << lidas.join("\n").toStdString();
    const QStringList sqlite = linhas(banco, mecanismoSqlite());
    EXPECT_TRUE(sqlite.isEmpty()) << sqlite.join("\n").toStdString();
    EXPECT_TRUE(linhas(fontes() + "/platform/db/sessao_sqlite.cpp", mecanismoSqlite()).size() > 0);
}

TEST(FontesDb, PlantedFilesAreFound)
{
    QTemporaryDir d;
    ASSERT_TRUE(QDir(d.path()).mkpath("platform/db"));
    const struct {
        const char *arquivo, *texto;
        bool registro, ramo;
    } casos[] = {
        {"platform/db/a.cpp", "#include \"harness/registro_travas.h\"\n", true, false},
        {"platform/db/b.cpp", "  # include \"platform/db/ordem_travas.h\"\n", true, false},
        {"platform/db/c.h", "namespace db::travas {\n}\n", true, false},
        {"platform/d.cpp", "QStringList tabelasTocadas(const QString &sql);\n", true, false},
        {"platform/db/e.cpp", "if (c.backend() == Backend::PostgreSQL)\n", false, true},
        {"platform/db/backend_sqlite.cpp", "Backend::SQLite\n", false, false},
        {"platform/db/f.cpp", "#include \"platform/db/vigia.h\"\n#include \"platform/db/trava.h\"\n"
                              "std::vector<db::Read> travas; Backend b = p.backend;\n", false, false},
    };
    QStringList comRegistro, comRamo;
    for (const auto &c : casos) {
        QFile f(QDir(d.path()).filePath(c.arquivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.texto);
        if (c.registro)
            comRegistro << QString(c.arquivo);
        if (c.ramo)
            comRamo << QString(c.arquivo);
    }
    const auto nomes = [](const QStringList &l) {
        QStringList out;
        for (const QString &s : l)
            out << s.section(':', 0, 0);
        out.sort();
        return out;
    };
    comRegistro.sort();
    EXPECT_EQ(nomes(achados(d.path(), registro())), comRegistro);
    EXPECT_EQ(nomes(achados(d.path(), ramo(), kBackends)), comRamo);

    // Every line that reads a flag or names a mechanism, not the first only.
    QFile g(QDir(d.path()).filePath("platform/db/g.cpp"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("  if (!engine_->server && x)\nengine_->serverish();\nwhile (e.pipelines)\n"
            "const bool s = backendFor(b).server;\nsemPrender(true, f);\nbusyMs_ = 0; sondagem();\n");
    g.close();
    EXPECT_EQ(linhas(g.fileName(), bandeira()),
              (QStringList{"if (!engine_->server && x)", "while (e.pipelines)", "const bool s = backendFor(b).server;"}));
    EXPECT_EQ(linhas(g.fileName(), mecanismoSqlite()), (QStringList{"semPrender(true, f);", "busyMs_ = 0; sondagem();"}));
}
