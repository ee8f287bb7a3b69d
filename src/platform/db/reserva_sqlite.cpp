// Holds on SQLite: a transaction takes the file's write lock, which keeps
// every other writer and hold out until it ends, so the rows need no lock
// of their own (the watcher of lock notices is told what a server would
// lock); a lease's expiry is the workstation's clock; the lease table of a
// file is made within the first hold's transaction, and a table an earlier
// version made is completed.
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"
#include "platform/db/sqlitefold.h"
#include "platform/db/vigia.h"

#include <QDateTime>

namespace db {

namespace {

// Milliseconds: a lease of a second must not live on for most of another.
QString momentoArrendamento(const QDateTime &d) { return d.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"); }

QString agoraArrendamento() { return momentoArrendamento(QDateTime::currentDateTime()); }

// The file's schema as statements name it.
QString esquemaDe(const Connection &c, const QString &banco) { return banco == c.ownDb() ? QString("main") : banco; }

// A lease table an earlier version made has no holder's operator and
// window; they are added the first time this connection sees it.
void completaArrendamentos(Connection &c, const QString &esquema)
{
    for (const QString &col : {QStringLiteral("operador"), QStringLiteral("janela")}) {
        const auto tem = [&] {
            return c.scalar("SELECT 1 FROM pragma_table_info('rq_reserva', ?) WHERE name = ?", {esquema, col}).isValid();
        };
        if (tem())
            continue;
        try {
            c.exec("ALTER TABLE " + esquema + ".rq_reserva ADD COLUMN " + col + " TEXT");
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
                   "operador TEXT, janela TEXT)");
            completaArrendamentos(c, arrend.section('.', 0, 0));
        }
        if (LockNotices *n = lockNotices())
            n->held(c, "SELECT * FROM " + nome + filtro + " FOR NO KEY UPDATE", binds);
        return c.query("SELECT rowid AS rq_rowid, * FROM " + nome + filtro, binds);
    }

    void confere(Connection &c, const QString &arrend, const QString &chave, const QString &dono,
                 const QHash<QString, Row> &) const override
    {
        const Rows l = c.query("SELECT " + colunas() + " FROM " + arrend + " WHERE chave = ?", {chave});
        if (!l.isEmpty())
            recusaOutroDono(c, l.front(), 0, dono, agoraArrendamento());
    }

    void grava(Connection &c, const QString &arrend, const QString &fim, const Binds &b) const override
    {
        c.exec("INSERT OR REPLACE INTO " + arrend + " (chave, " + colunas() + ") VALUES (?, ?, ?, ?, " + fim + ", ?, ?)",
               b);
    }

    void tomada(Connection &c, const QString &arrend) const override { vistas(c).insert(arrend.section('.', 0, 0)); }

    // Asked while another connection of this program writes: give up at
    // once rather than freeze the program for the busy time-out.
    void renova(Connection &c, const QString &arrend, const QString &dono) const override
    {
        Binds b;
        const QString fim = expira(b);
        b << dono;
        const QString sql = "UPDATE " + arrend + " SET expira = " + fim + " WHERE dono = ?";
        c.setBusyTimeout(0);
        try {
            c.exec(sql, b);
        } catch (...) {
            c.setBusyTimeout(c.params().lockTimeoutMs);
            throw;
        }
        c.setBusyTimeout(c.params().lockTimeoutMs);
    }

    // The transaction's write lock already keeps other writers and holds
    // out: the rows are read with their leases.
    Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                        const QString &banco, const QString &dono, const std::vector<Read> *junto,
                        std::vector<Rows> *lidos, const QString &colunasLidas) const override
    {
        Rows rows = releLinhas(c, tabela, onde, binds, banco, dono, colunasLidas);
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
            c.query("SELECT l.rq_dono, l.rq_estacao, l.rq_pid, l.rq_expira, l.rq_operador, l.rq_janela FROM (SELECT "
                    "chave AS rq_chave, dono AS rq_dono, estacao AS rq_estacao, pid AS rq_pid, expira AS rq_expira, "
                    "operador AS rq_operador, janela AS rq_janela FROM " +
                        esquema + ".rq_reserva WHERE chave > ? AND chave < ?) l JOIN " + nome + " ON " + nome +
                        ".rowid = CAST(substr(l.rq_chave, ?) AS INTEGER) WHERE (" + onde + ")" + ordem,
                    Binds{de, ate, qint64(de.size()) + 1} + binds);
        const QString agora = agoraArrendamento();
        for (const Row &r : leases)
            recusaOutroDono(c, r, 0, QString(), agora);
    }

private:
    Rows releLinhas(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                    const QString &banco, const QString &dono, const QString &colunasLidas) const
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
            const int n = 6;
            const Rows rows =
                c.query("SELECT q.*, l.dono AS rq_dono, l.estacao AS rq_estacao, l.pid AS rq_pid, "
                        "l.expira AS rq_expira, l.operador AS rq_operador, l.janela AS rq_janela FROM (" +
                            lerLinhas + ") q LEFT JOIN " + esquema + ".rq_reserva l ON l.chave = ? || q.rq_rowid",
                        binds + Binds{chave(db, tabela, QString())});
            const QString agora = agoraArrendamento();
            for (const Row &r : rows)
                recusaOutroDono(c, r, r.size() - n, dono, agora);
            return semRowid(rows, n);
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

bool vivoNoSqlite(const QString &estacao, const Reserva::Motor::Arrendamento &a)
{
    return Reserva::Motor::vivo(estacao, a, agoraArrendamento());
}

const Reserva::Motor &motorSqlite()
{
    static const MotorSqlite m;
    return m;
}

} // namespace db
