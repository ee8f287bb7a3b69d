// The writers' guard of held rows: a trigger per held table on both engines.
// SQLite: the trigger hands the row's lease, where there is one, to
// rq_guarda, a function of the program (registered on every connection the
// process opens) that decides by the holds' own rule (this workstation's
// processes and clock) and fails the statement. PostgreSQL: the trigger's
// function decides by the server's clock and the transaction's setting
// rq.donos (the leases its writer acts under). Either way the refusal comes
// back encoded and is named here as a refused hold is.
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"
#include "platform/db/sqlitefold.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QTimer>
#include <sqlite3.h>

namespace db::guarda {

namespace {

// What a refusing trigger's message begins with; its fields follow, each
// ended by this separator.
const QString kMarca = QStringLiteral("rq_guarda");
const QChar kSep(0x1f);

const QString kDonos = QStringLiteral("rq.donos");

struct EstadoSqlite {
    QString estacao;
    QStringList donos;
    const Connection *conexao = nullptr;
};

QMutex gMutex;
QHash<sqlite3 *, EstadoSqlite> gEstados;
// Holds whose next transaction on the connection is theirs (pendente), till
// the program's event loop turns.
QHash<const Connection *, QStringList> gPendentes;
// PostgreSQL: processes of this workstation found dead behind a refusal of
// the guard, whose leases the program's next transaction gives up (the
// server's trigger cannot see this machine's processes).
QList<qint64> gMortos;

sqlite3 *handle(Connection &c)
{
    QVariant h = c.qt().driver()->handle();
    auto *p = *static_cast<sqlite3 *const *>(h.data());
    if (!p)
        throw Error(ErrorKind::Connection, "SQLite handle unavailable");
    return p;
}

QString texto(sqlite3_value *v)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t) : QString();
}

// rq_guarda(dono, estacao, pid, expira, operador, janela, conta, vida,
// chave) of the row's lease.
void funcaoGuarda(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 9)
        return sqlite3_result_error(ctx, "rq_guarda: argumentos", -1);
    const QStringList nomes{"dono", "estacao", "pid", "expira", "operador", "janela", "conta", "vida", "chave"};
    QVector<QVariant> valores;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            valores << QVariant();
        else if (i == 2 || i == 6 || i == 7)
            valores << QVariant(qint64(sqlite3_value_int64(argv[i])));
        else
            valores << QVariant(texto(argv[i]));
    }
    const Row lease(nomes, valores);
    const QString dono = lease.textAt(0);
    const Connection *conexao = nullptr;
    {
        QMutexLocker l(&gMutex);
        const auto i = gEstados.constFind(sqlite3_context_db_handle(ctx));
        if (i != gEstados.constEnd()) {
            if (i->donos.contains(dono))
                return sqlite3_result_null(ctx);
            // A statement of its own (no transaction open): the holds its
            // connection was taken for just now.
            if (sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)) &&
                gPendentes.value(i->conexao).contains(dono))
                return sqlite3_result_null(ctx);
            conexao = i->conexao;
        }
    }
    int resta = -1;
    // A connection the program does not know cannot tell a dead lease: it
    // is refused as by a live one.
    if (conexao && !vivoNoSqlite(*conexao, lease, &resta))
        return sqlite3_result_null(ctx);
    QString m = kMarca + kSep;
    for (const QString &f : {lease.textAt(1), QString::number(lease.integerAt(2)), lease.textAt(4), lease.textAt(5),
                             QString::number(resta)})
        m += QString(f).remove(kSep) + kSep;
    const QByteArray u = m.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

void registra(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "rq_guarda", 9, SQLITE_UTF8, nullptr, funcaoGuarda, nullptr, nullptr, nullptr);
}

int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registra(db);
    return SQLITE_OK;
}

// Every SQLite connection of the process, ours or not, has the function the
// triggers call.
const bool kAutoRegistro = [] {
    configureSqliteLibrary();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

QString literal(QString s) { return "'" + s.replace('\'', "''") + "'"; }

QString prefixo(const QString &banco, const QString &tabela) { return banco + "." + tabela.toLower() + "#"; }

// The table's trigger as this session has seen it.
QString vista(const QString &esquema, const QString &tabela)
{
    return "guarda:" + esquema.toLower() + "." + tabela.toLower();
}

QString esquemaSqlite(const Connection &c, const QString &banco) { return banco == c.ownDb() ? QString("main") : banco; }

bool temGatilhoSqlite(Connection &c, const QString &esquema, const QString &tabela)
{
    return c.scalar("SELECT 1 FROM " + esquema + ".sqlite_master WHERE type = 'trigger' AND name = ?",
                    {nome(tabela) + "_u"})
        .isValid();
}

bool temGatilhoPg(Connection &c, const QString &banco, const QString &tabela)
{
    return c
        .scalar("SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass(?) AND tgname = ?",
                {c.params().pgSchema(banco).toLower() + "." + tabela.toLower(), nome(tabela)})
        .isValid();
}

} // namespace

QString nome(const QString &tabela) { return "rq_guarda_" + tabela.toLower(); }

void instalaNaTomada(Connection &c, const QString &banco, const QString &tabela)
{
    if (c.storedFunctions())
        return;
    const QString esquema = esquemaSqlite(c, banco);
    const QString k = vista(esquema, tabela);
    QSet<QString> &v = Reserva::Motor::vistasDe(c);
    if (v.contains(k))
        return;
    if (!temGatilhoSqlite(c, esquema, tabela)) {
        const QString lease = "FROM rq_reserva WHERE chave = " + literal(prefixo(banco, tabela)) + " || OLD.rowid";
        for (const auto &[sufixo, evento] : {std::pair{"_u", "UPDATE"}, std::pair{"_d", "DELETE"}})
            c.exec("CREATE TRIGGER IF NOT EXISTS " + esquema + "." + nome(tabela) + sufixo + " BEFORE " + evento +
                   " ON " + tabela.toLower() + " FOR EACH ROW BEGIN SELECT rq_guarda(dono, estacao, pid, expira, "
                   "operador, janela, conta, vida, chave) " + lease + "; END");
    }
    v.insert(k);
}

void instalaAntes(Connection &c, const QString &banco, const QString &tabela)
{
    if (!c.storedFunctions())
        return;
    const QString k = vista(banco, tabela);
    QSet<QString> &v = Reserva::Motor::vistasDe(c);
    if (v.contains(k))
        return;
    if (!temGatilhoPg(c, banco, tabela)) {
        const QString funcao = c.tableName(banco, nome(tabela));
        const QString corpo =
            "CREATE OR REPLACE FUNCTION " + funcao + "() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
            "DECLARE l record;\n"
            "BEGIN\n"
            "  SELECT dono, estacao, pid, expira, operador, janela INTO l FROM " + c.tableName(banco, "rq_reserva") +
            " WHERE chave = " + literal(prefixo(banco, tabela)) + " || " + chaveNoPostgres(c, banco, tabela, "OLD.") + ";\n"
            "  IF FOUND AND l.expira >= to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS') "
            "AND l.dono <> ALL (string_to_array(coalesce(current_setting('" + kDonos + "', true), ''), ',')) THEN\n"
            "    RAISE EXCEPTION USING ERRCODE = 'RQ001', MESSAGE = " + literal(kMarca) + " || chr(31) || "
            "coalesce(l.estacao, '') || chr(31) || coalesce(l.pid, 0) || chr(31) || coalesce(l.operador, '') || "
            "chr(31) || coalesce(l.janela, '') || chr(31) || "
            "ceil(extract(epoch FROM (l.expira::timestamp - (clock_timestamp() AT TIME ZONE 'UTC'))))::int || "
            "chr(31);\n"
            "  END IF;\n"
            "  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;\n"
            "  RETURN NEW;\n"
            "END $f$";
        const auto cria = [&] {
            c.exec(corpo);
            c.exec("CREATE OR REPLACE TRIGGER " + nome(tabela) + " BEFORE UPDATE OR DELETE ON " +
                   c.tableName(banco, tabela) + " FOR EACH ROW EXECUTE FUNCTION " + funcao + "()");
        };
        if (c.transactionDepth() > 0) {
            cria();
        } else {
            // Two workstations making it at once: one fails and finds the
            // other's.
            try {
                Transaction t(c);
                cria();
                t.commit();
            } catch (const Error &) {
                if (!temGatilhoPg(c, banco, tabela))
                    throw;
            }
        }
    }
    v.insert(k);
}

bool instalada(Connection &c, const QString &banco, const QString &tabela)
{
    const QString db = banco.isEmpty() ? c.ownDb() : banco.toUpper();
    return c.storedFunctions() ? temGatilhoPg(c, db, tabela) : temGatilhoSqlite(c, esquemaSqlite(c, db), tabela);
}

Read leituraDeclara(const QString &dono)
{
    return {"SELECT set_config('" + kDonos + "', coalesce(current_setting('" + kDonos + "', true), '') || ',' || ?, true)",
            {dono}};
}

void declara(Connection &c, const QString &dono)
{
    if (dono.isEmpty())
        return;
    if (c.transactionDepth() == 0)
        return;
    if (c.storedFunctions()) {
        // Inside the transaction it goes without waiting for its answer.
        const Read r = leituraDeclara(dono);
        c.write(r.sql, r.binds);
        return;
    }
    QMutexLocker l(&gMutex);
    EstadoSqlite &e = gEstados[handle(c)];
    if (e.estacao.isEmpty())
        e.estacao = c.params().applicationTag;
    if (!e.donos.contains(dono))
        e.donos << dono;
}

void pendente(Connection &c, const QString &dono)
{
    if (c.transactionDepth() > 0) {
        declara(c, dono);
        return;
    }
    QMutexLocker l(&gMutex);
    QStringList &p = gPendentes[&c];
    if (p.contains(dono))
        return;
    p << dono;
    if (p.size() == 1 && QCoreApplication::instance()) {
        const Connection *chave = &c;
        QTimer::singleShot(0, QCoreApplication::instance(), [chave] {
            QMutexLocker l(&gMutex);
            gPendentes.remove(chave);
        });
    }
}

// The leases of dead processes of this workstation, in both suite
// databases, given up inside the transaction begun on `c`; a lease row another
// transaction keeps (a hold taking it over) is left to it, never waited for.
void soltaMortos(Connection &c, const QList<qint64> &mortos)
{
    QVariantList pids;
    for (qint64 p : mortos)
        pids << p;
    for (const QString &banco : {c.ownDb(), c.otherDb()}) {
        if (banco.isEmpty() ||
            c.scalar("SELECT CAST(to_regclass(?) AS text)", {c.params().pgSchema(banco).toLower() + ".rq_reserva"})
                .isNull())
            continue;
        const QString arrend = c.tableName(banco, "rq_reserva");
        for (const QVariant &pid : pids)
            c.exec("DELETE FROM " + arrend + " WHERE chave IN (SELECT chave FROM " + arrend +
                       " WHERE estacao = ? AND pid = ? FOR UPDATE SKIP LOCKED)",
                   {c.params().applicationTag, pid});
    }
}

void inicioDaTransacao(Connection &c)
{
    QStringList donos;
    QList<qint64> mortos;
    {
        QMutexLocker l(&gMutex);
        if (gPendentes.isEmpty() && gMortos.isEmpty())
            return;
        donos = gPendentes.take(&c);
        if (c.storedFunctions())
            mortos.swap(gMortos);
    }
    for (const QString &d : donos)
        declara(c, d);
    if (!mortos.isEmpty()) {
        try {
            soltaMortos(c, mortos);
        } catch (const Error &) {
            // Their leases lapse by themselves. The statements neither wait
            // nor conflict, so a failure is the connection's own, and the
            // transaction's next statement reports it.
        }
    }
}

void conecta(Connection &c)
{
    sqlite3 *h = handle(c);
    registra(h);
    QMutexLocker l(&gMutex);
    gEstados[h] = {c.params().applicationTag, {}, &c};
}

void fimDaTransacao(Connection &c)
{
    if (c.storedFunctions() || !c.qt().isOpen())
        return;
    QVariant hv = c.qt().driver()->handle();
    auto *h = *static_cast<sqlite3 *const *>(hv.data());
    QMutexLocker l(&gMutex);
    if (const auto i = gEstados.find(h); i != gEstados.end())
        i->donos.clear();
}

Error traduz(const Connection &c, const Error &e)
{
    const QString d = e.description();
    const int i = d.indexOf(kMarca + kSep);
    if (i < 0)
        return e;
    const QStringList f = d.mid(i + kMarca.size() + 1).split(kSep);
    if (f.size() < 4)
        return e;
    Reserva::Motor::Arrendamento a;
    a.estacao = f.at(0);
    a.pid = f.at(1).toLongLong();
    a.operador = f.at(2);
    a.janela = f.at(3);
    // A process of this machine that is gone holds nothing: given up by the
    // next transaction, so the clerk's retry passes long before the lease's
    // life (SQLite's guard passes it at once).
    if (c.storedFunctions() && a.pid > 0 && a.estacao == c.params().applicationTag && !detail::pidAlive(a.pid)) {
        QMutexLocker l(&gMutex);
        if (!gMortos.contains(a.pid))
            gMortos << a.pid;
    }
    return Reserva::Motor::recusa(c.params().applicationTag, a, f.size() > 4 && !f.at(4).isEmpty() ? f.at(4).toInt() : -1);
}

} // namespace db::guarda
