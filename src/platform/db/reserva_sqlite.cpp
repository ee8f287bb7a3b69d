// Holds on SQLite: a transaction takes the file's write lock, which keeps
// every other writer and hold out until it ends, so the rows need no lock
// of their own (the watcher of lock notices is told what a server would
// lock). The workstations sharing the folder have no common clock: a lease
// of another machine lives while its renewal count moves, and is taken only
// once this program has watched it unchanged for the lease's life on its
// own clock; one of this machine lives while its process does. The lease
// table of a file is made within the first hold's transaction, and a table
// an earlier version made is completed.
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"
#include "platform/db/sqlitefold.h"
#include "platform/db/vigia.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>

namespace db {

namespace {

// Milliseconds: a lease of a second must not live on for most of another.
QString momentoArrendamento(const QDateTime &d) { return d.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"); }

QString agoraArrendamento() { return momentoArrendamento(QDateTime::currentDateTime()); }

// The file's schema as statements name it.
QString esquemaDe(const Connection &c, const QString &banco) { return banco == c.ownDb() ? QString("main") : banco; }

// What the readers read of a lease: the columns both engines share, then
// its renewal count, its life and its key.
const QString kColunasLidas = QStringLiteral(", conta, vida, chave");
const int kLidas = 9;

// Another machine's leases as this program last saw them: holder, renewal
// count and since when (this program's monotonic clock) they were so.
struct Visto {
    QString dono;
    qint64 conta = 0;
    QElapsedTimer desde;
};
QMutex gMutexVistos;
QHash<QString, Visto> gVistos;

// Milliseconds a lease of another machine still lives if nobody renews it.
qint64 vidaRestante(const Connection &c, const Row &o, int de)
{
    const QString chave = c.params().sqliteDir + "|" + o.textAt(de + 8);
    const QString dono = o.textAt(de);
    const qint64 conta = o.integerAt(de + 6);
    const qint64 vida = o.at(de + 7).isNull() ? Reserva::duracao() : o.integerAt(de + 7);
    QMutexLocker l(&gMutexVistos);
    Visto &v = gVistos[chave];
    if (!v.desde.isValid() || v.dono != dono || v.conta != conta) {
        v.dono = dono;
        v.conta = conta;
        v.desde.start();
    }
    return qMax<qint64>(0, vida * 1000 - v.desde.elapsed());
}

// A lease table an earlier version made has no holder's operator, window,
// renewal count and life; they are added the first time this connection
// sees it.
void completaArrendamentos(Connection &c, const QString &esquema)
{
    for (const QString &col : {QStringLiteral("operador TEXT"), QStringLiteral("janela TEXT"),
                               QStringLiteral("conta INTEGER NOT NULL DEFAULT 0"), QStringLiteral("vida INTEGER")}) {
        const auto tem = [&] {
            return c.scalar("SELECT 1 FROM pragma_table_info('rq_reserva', ?) WHERE name = ?",
                            {esquema, col.section(' ', 0, 0)})
                .isValid();
        };
        if (tem())
            continue;
        try {
            c.exec("ALTER TABLE " + esquema + ".rq_reserva ADD COLUMN " + col);
        } catch (const Error &) {
            // Another workstation added it meanwhile.
            if (!tem())
                throw;
        }
    }
}

class MotorSqlite final : public Reserva::Motor {
public:
    QString tabela(const Connection &c, const QString &banco) const override
    {
        return esquemaDe(c, banco) + QStringLiteral(".rq_reserva");
    }

    QString expira(Binds &b) const override
    {
        b << momentoArrendamento(QDateTime::currentDateTime().addSecs(Reserva::duracao()));
        return QStringLiteral("?");
    }

    void antesDaTomada(Connection &, const QString &, const QString &) const override {}

    Rows tomaLinhas(Connection &c, const QString &, const QString &, const QString &nome, const QString &filtro,
                    const Binds &binds, const QString &arrend, const QString &, QHash<QString, Row> &) const override
    {
        // The table is never dropped: once seen here after a commit, its DDL
        // (which also makes the connection prepare its statements again) is
        // not run again.
        if (!vistas(c).contains(arrend.section('.', 0, 0))) {
            c.exec("CREATE TABLE IF NOT EXISTS " + arrend +
                   " (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, estacao TEXT, pid INTEGER, expira TEXT NOT NULL, "
                   "operador TEXT, janela TEXT, conta INTEGER NOT NULL DEFAULT 0, vida INTEGER)");
            completaArrendamentos(c, arrend.section('.', 0, 0));
        }
        if (LockNotices *n = lockNotices())
            n->held(c, "SELECT * FROM " + nome + filtro + " FOR NO KEY UPDATE", binds);
        return c.query("SELECT rowid AS rq_rowid, * FROM " + nome + filtro, binds);
    }

    void confere(Connection &c, const QString &arrend, const QString &chave, const QString &dono,
                 const QHash<QString, Row> &) const override
    {
        const Rows l = c.query("SELECT " + colunas() + kColunasLidas + " FROM " + arrend + " WHERE chave = ?", {chave});
        if (!l.isEmpty())
            recusaOutroDono(c, l.front(), 0, dono, agoraArrendamento());
    }

    void grava(Connection &c, const QString &arrend, const QString &fim, const Binds &b) const override
    {
        c.exec("INSERT OR REPLACE INTO " + arrend + " (chave, " + colunas() + ", conta, vida) VALUES (?, ?, ?, ?, " +
                   fim + ", ?, ?, 0, ?)",
               b + Binds{Reserva::duracao()});
    }

    void tomada(Connection &c, const QString &arrend) const override { vistas(c).insert(arrend.section('.', 0, 0)); }

    // Waits for the lock as the writers do, within the lease's life.
    int renova(Connection &c, const QString &arrend, const QString &dono, int esperaMs) const override
    {
        c.setBusyTimeout(qMax(1, qMin(esperaMs, c.params().lockTimeoutMs)));
        try {
            // Taking the file's lock as a writer's transaction takes it.
            Transaction t(c);
            const int n = renovaNa(c, arrend, dono);
            t.commit();
            c.setBusyTimeout(c.params().lockTimeoutMs);
            return n;
        } catch (...) {
            c.setBusyTimeout(c.params().lockTimeoutMs);
            throw;
        }
    }

    int renovaNa(Connection &c, const QString &arrend, const QString &dono) const override
    {
        Binds b;
        const QString fim = expira(b);
        b << dono;
        return c.exec("UPDATE " + arrend + " SET expira = " + fim + ", conta = conta + 1 WHERE dono = ?", b);
    }

    // Columns from `de`: colunas(), then kColunasLidas.
    bool outroVivo(const Connection &c, const Row &o, int de, const QString &dono, const QString &agora,
                   int *resta) const override
    {
        bool daqui = false;
        if (!deOutroQuePodeViver(c, o, de, dono, daqui))
            return false;
        if (daqui) {
            // This machine's clock wrote it.
            if (resta)
                *resta = -1;
            return o.textAt(de + 3) >= agora;
        }
        const qint64 r = vidaRestante(c, o, de);
        if (resta)
            *resta = int((r + 999) / 1000);
        return r > 0;
    }

    // The transaction's write lock already keeps other writers and holds
    // out: the rows are read with their leases.
    Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                        const QString &banco, const QString &dono, const std::vector<Read> *junto,
                        std::vector<Rows> *lidos, const QString &colunasLidas, Propria *propria) const override
    {
        Rows rows = releLinhas(c, tabela, onde, binds, banco, dono, colunasLidas, propria);
        guarda::declara(c, dono);
        if (junto)
            *lidos = c.reads(*junto);
        return rows;
    }

    // Only the leases on rows of the table are looked at, in one statement
    // over the leased rows alone.
    void seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                          const Binds &binds, const QString &banco, const QString &colunasLidas) const override
    {
        const QString nome = c.tableName(banco, tabela);
        const QString db = bancoDe(c, banco);
        const QString esquema = esquemaDe(c, db);
        if (LockNotices *n = lockNotices())
            n->held(c, "SELECT rowid AS rq_rowid, " + colunasLidas + " FROM " + nome + " WHERE " + onde + ordem +
                           " FOR UPDATE",
                    binds);
        if (!temArrendamentos(c, esquema))
            return;
        // The table's leases by their keys' range, each joined to its row by
        // the rowid its key ends with; their columns renamed, so that `onde`
        // reads the table's own.
        const QString de = chave(db, tabela, QString());
        QString ate = de;
        ate.back() = QChar(ate.back().unicode() + 1);
        const Rows leases =
            c.query("SELECT l.rq_dono, l.rq_estacao, l.rq_pid, l.rq_expira, l.rq_operador, l.rq_janela, l.rq_conta, "
                    "l.rq_vida, l.rq_chave FROM (SELECT chave AS rq_chave, dono AS rq_dono, estacao AS rq_estacao, "
                    "pid AS rq_pid, expira AS rq_expira, operador AS rq_operador, janela AS rq_janela, conta AS "
                    "rq_conta, vida AS rq_vida FROM " +
                        esquema + ".rq_reserva WHERE chave > ? AND chave < ?) l JOIN " + nome + " ON " + nome +
                        ".rowid = CAST(substr(l.rq_chave, ?) AS INTEGER) WHERE (" + onde + ")" + ordem,
                    Binds{de, ate, qint64(de.size()) + 1} + binds);
        const QString agora = agoraArrendamento();
        for (const Row &r : leases)
            recusaOutroDono(c, r, 0, QString(), agora);
    }

private:
    Rows releLinhas(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                    const QString &banco, const QString &dono, const QString &colunasLidas, Propria *propria) const
    {
        const QString nome = c.tableName(banco, tabela);
        const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
        const QString db = bancoDe(c, banco);
        const QString esquema = esquemaDe(c, db);
        const QString lerLinhas = "SELECT rowid AS rq_rowid, " + colunasLidas + " FROM " + nome + filtro;
        // What PostgreSQL locks here.
        if (LockNotices *n = lockNotices())
            n->held(c, lerLinhas + " FOR UPDATE", binds);
        if (vistas(c).contains(esquema)) {
            // The rows and their leases in one statement.
            const int n = kLidas;
            const Rows rows =
                c.query("SELECT q.*, l.dono AS rq_dono, l.estacao AS rq_estacao, l.pid AS rq_pid, "
                        "l.expira AS rq_expira, l.operador AS rq_operador, l.janela AS rq_janela, l.conta AS "
                        "rq_conta, l.vida AS rq_vida, l.chave AS rq_chave FROM (" +
                            lerLinhas + ") q LEFT JOIN " + esquema + ".rq_reserva l ON l.chave = ? || q.rq_rowid",
                        binds + Binds{chave(db, tabela, QString())});
            const QString agora = agoraArrendamento();
            for (const Row &r : rows) {
                recusaOutroDono(c, r, r.size() - n, dono, agora);
                if (propria) {
                    propria->chaves << r.textAt(0);
                    propria->comLease << (!dono.isEmpty() && r.textAt(r.size() - n) == dono);
                }
            }
            return semRowid(rows, n);
        }
        if (propria) {
            // No lease table: no lease of the holder either.
            const Rows rows = c.query(lerLinhas, binds);
            for (const Row &r : rows) {
                propria->chaves << r.textAt(0);
                propria->comLease << false;
            }
            if (!rows.isEmpty() && sqliteHasTable(c.qt(), esquema, "rq_reserva")) {
                completaArrendamentos(c, esquema);
                vistas(c).insert(esquema);
                propria->chaves.clear();
                propria->comLease.clear();
                return releLinhas(c, tabela, onde, binds, banco, dono, colunasLidas, propria);
            }
            return semRowid(rows);
        }
        const Rows rows = c.query(lerLinhas, binds);
        // No lease table in the file: nobody ever held a row there. The read
        // just run brought the connection's copy of the file's schema up to
        // date.
        if (!rows.isEmpty() && sqliteHasTable(c.qt(), esquema, "rq_reserva")) {
            completaArrendamentos(c, esquema);
            vistas(c).insert(esquema);
            for (const Row &r : rows)
                confere(c, esquema + ".rq_reserva", chave(db, tabela, r.at(0)), dono, {});
        }
        return semRowid(rows);
    }

    // Whether the file of `esquema` has the lease table (once seen, it
    // stays: the table is never dropped).
    static bool temArrendamentos(Connection &c, const QString &esquema)
    {
        if (vistas(c).contains(esquema))
            return true;
        if (!c.scalar("SELECT 1 FROM " + esquema + ".sqlite_master WHERE type = 'table' AND name = 'rq_reserva'")
                 .isValid())
            return false;
        completaArrendamentos(c, esquema);
        vistas(c).insert(esquema);
        return true;
    }
};

} // namespace

bool vivoNoSqlite(const Connection &c, const Row &o, int *resta)
{
    return motorSqlite().outroVivo(c, o, 0, QString(), agoraArrendamento(), resta);
}

const Reserva::Motor &motorSqlite()
{
    static const MotorSqlite m;
    return m;
}

} // namespace db
