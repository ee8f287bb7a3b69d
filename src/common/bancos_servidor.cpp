/*
 * Answers whether a suite database exists and which ones a server holds, treating a database as
 * either a SQLite file in a folder or a PostgreSQL schema. The listing and the existence test
 * share the name rule and the schema query, and let a failed query travel up as an exception. The
 * check by name goes one step further: it opens the database, looks for a table of the suite, and
 * turns exceptions into a box.
 */
#include "common/bancos_servidor.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace rq {

namespace {

// Qt registers connections by name, and adding a name already in use replaces that connection, so
// each query takes a new number.
QAtomicInt gSerie;

bool nomeValido(const QString &nome)
{
    // The pattern is tested on the trimmed text, so callers must trim the name again before using
    // it. An empty name, "2024" or "a.b" fails.
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(nome.trimmed()).hasMatch();
}

// Schema names of the PostgreSQL database, over a connection of their own.
QStringList esquemasPostgres(const db::Params &p)
{
    const QString nome = QString("rq_servidor_%1").arg(gSerie.fetchAndAddRelaxed(1));
    QStringList out;
    QString falha;
    {
        // The database handle and the query live in this inner block so that both are gone before
        // removeDatabase, which must not run while either still refers to the connection.
        QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", nome);
        d.setHostName(p.pgHost);
        d.setPort(p.pgPort);
        d.setUserName(p.pgUser);
        d.setPassword(p.pgPassword);
        d.setDatabaseName(p.pgDatabase);
        d.setConnectOptions("connect_timeout=10");
        if (!d.open()) {
            falha = d.lastError().text();
        } else {
            QSqlQuery q(d);
            if (!q.exec("SELECT nspname FROM pg_namespace"))
                falha = q.lastError().text();
            // After a failed exec, next() returns false, so the loop adds nothing and the failure
            // is reported below.
            while (q.next())
                out << q.value(0).toString();
            q.finish();
            d.close();
        }
    }
    // Runs on failure too: errors are held in falha and thrown only after the connection name is
    // released.
    QSqlDatabase::removeDatabase(nome);
    if (!falha.isEmpty()) {
        // The driver's own text is for the log; the clerk gets what to check.
        qWarning("bancos do servidor: %s", qPrintable(falha));
        throw db::Error(db::ErrorKind::Connection,
                        QString::fromUtf8("Não foi possível consultar os bancos do servidor %1 (porta %2, banco %3). "
                                          "Verifique o nome do servidor, a porta, o usuário e a senha.")
                            .arg(p.pgHost)
                            .arg(p.pgPort)
                            .arg(p.pgDatabase));
    }
    return out;
}

} // namespace

QStringList ListaBancosServidor(const db::Params &p)
{
    QStringList nomes;
    if (p.databasesAreFiles()) {
        for (const QFileInfo &f : QDir(p.sqliteDir).entryInfoList({"*.sqlite"}, QDir::Files))
            if (nomeValido(f.completeBaseName()))
                nomes << f.completeBaseName().toUpper();
        return nomes;
    }
    const QString sufixo = p.schemaSuffix.toLower();
    for (const QString &e : esquemasPostgres(p)) {
        if (e.startsWith("pg_") || e == "information_schema" || e == "public")
            continue;
        // With a suffix "_x", schema "agua_x" is listed as "AGUA" and a schema without the suffix
        // is skipped.
        if (!sufixo.isEmpty()) {
            if (!e.endsWith(sufixo))
                continue;
            nomes << e.left(e.size() - sufixo.size()).toUpper();
        } else {
            nomes << e.toUpper();
        }
    }
    return nomes;
}

bool ExisteBancoServidor(const db::Params &p, const QString &nome)
{
    // Rejects the name before it becomes part of a file path or schema name.
    if (!nomeValido(nome))
        return false;
    if (p.databasesAreFiles())
        return QFileInfo::exists(p.sqliteFile(nome.trimmed()));
    return esquemasPostgres(p).contains(p.pgSchema(nome.trimmed()));
}

bool Verifica_BancoDados(const QString &nome, bool mostraMensagem)
{
    bool existe = false;
    try {
        const db::Params &p = estado().parametrosBanco;
        if (ExisteBancoServidor(p, nome)) {
            db::Connection c(p, nome.trimmed(), {});
            c.open();
            // A database of the suite: the accounts side keeps the settings, the request side its lock rows.
            existe = c.tableExists("ControleTelas") || c.tableExists("ctrl_temporarioreq");
        }
    } catch (const std::exception &e) {
        // This box appears whatever mostraMensagem says; that flag governs only the not-found
        // message.
        caixa::MsgBox(QString::fromUtf8("ATENÇÃO...! Erro ao conectar ao banco de dados.") + "\r\n" + DescricaoFalha(e),
                      caixa::Critico, "Controle de Dados");
        return false;
    }
    if (!existe && mostraMensagem)
        caixa::MsgBox(QString::fromUtf8("Atenção!") + "\n\n" + "O banco de dados " + nome +
                          QString::fromUtf8(" não foi localizado. Verifique se o banco de dados está anexado!"),
                      caixa::Critico, "Controle de dados");
    return existe;
}

} // namespace rq
