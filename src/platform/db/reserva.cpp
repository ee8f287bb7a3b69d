#include "platform/db/reserva.h"
#include "platform/db/ordem_travas.h"
#include "platform/db/sqlitefold.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <unistd.h>

namespace db {

namespace {

int gDuracao = 300;

// Milliseconds: a lease of a second must not live on for most of another.
QString momento(const QDateTime &d) { return d.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"); }

bool processoVivo(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

} // namespace

void Reserva::defineDuracao(int segundos) { gDuracao = qMax(1, segundos); }
int Reserva::duracao() { return gDuracao; }

Reserva::Reserva(const Connection &base)
    : c_(std::make_unique<Connection>(base.params(), base.ownDb(), base.otherDb())),
      dono_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Reserva::~Reserva()
{
    try {
        libera();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

bool Reserva::segura(const QString &tabela, const QString &onde, const Binds &binds, const QString &banco, bool espera)
{
    libera();
    if (!c_->isOpen())
        c_->open();
    const QString nome = c_->tableName(banco, tabela);
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    if (c_->backend() == Backend::PostgreSQL) {
        // A transaction left by a refused hold would turn this one into a
        // savepoint, and confirma() would then commit nothing.
        t_.reset();
        t_ = std::make_unique<Transaction>(*c_);
        try {
            // Not the key: a writer of rows that name the held one
            // (holdParent) is not kept waiting by a clerk's edit.
            linhas_ = c_->query("SELECT * FROM " + nome + filtro +
                                    (espera ? " FOR NO KEY UPDATE" : " FOR NO KEY UPDATE NOWAIT"),
                                binds);
        } catch (...) {
            t_.reset();
            throw;
        }
        if (linhas_.isEmpty()) {
            t_.reset();
            return false;
        }
        ativa_ = true;
        return true;
    }

    // SQLite: a lease refused now may be given up within the time-out.
    if (espera) {
        QDeadlineTimer limite(c_->params().lockTimeoutMs);
        for (;;) {
            try {
                return seguraArrendamento(nome, tabela, filtro, binds, banco);
            } catch (const Error &e) {
                if (e.kind() != ErrorKind::Lock || limite.hasExpired())
                    throw;
                QThread::msleep(100);
            }
        }
    }
    return seguraArrendamento(nome, tabela, filtro, binds, banco);
}

bool Reserva::seguraArrendamento(const QString &nome, const QString &tabela, const QString &filtro, const Binds &binds,
                                 const QString &banco)
{
    // The lease table lives in the file that holds the row.
    const QString db = banco.isEmpty() ? c_->ownDb() : banco.toUpper();
    esquema_ = db == c_->ownDb() ? QString("main") : db;
    const QString arrend = esquema_ + ".rq_reserva";
    const QDateTime agora = QDateTime::currentDateTime();
    {
        Transaction t(*c_);
        // The table is never dropped: once seen here after a commit, its DDL
        // (which also makes the connection prepare its statements again)
        // is not run again.
        if (!c_->leaseTables_.contains(esquema_))
            c_->exec("CREATE TABLE IF NOT EXISTS " + arrend +
                     " (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, estacao TEXT, pid INTEGER, expira TEXT NOT NULL)");
        if (travas::ligado())
            travas::comando(*c_, "SELECT * FROM " + nome + filtro + " FOR NO KEY UPDATE", binds);
        Rows rows = c_->query("SELECT rowid AS rq_rowid, * FROM " + nome + filtro, binds);
        if (rows.isEmpty())
            return false;
        QStringList chaves;
        for (const Row &r : rows) {
            const QString k = chave(db, tabela, r.at(0));
            confereArrendamento(*c_, arrend, k, dono_);
            c_->exec("INSERT OR REPLACE INTO " + arrend + " (chave, dono, estacao, pid, expira) VALUES (?, ?, ?, ?, ?)",
                     {k, dono_, c_->params().applicationTag, qint64(::getpid()), momento(agora.addSecs(gDuracao))});
            chaves << k;
        }
        t.commit();
        c_->leaseTables_.insert(esquema_);
        chaves_ = chaves;
        linhas_ = semRowid(rows);
    }
    ativa_ = true;
    relogio_ = std::make_unique<QTimer>();
    relogio_->setInterval(qMax(1000, gDuracao * 1000 / 3));
    QObject::connect(relogio_.get(), &QTimer::timeout, [this] {
        try {
            renova();
        } catch (...) {
            // Busy now; the next tick tries again before the lease ends.
        }
    });
    relogio_->start();
    return true;
}

QString Reserva::chave(const QString &banco, const QString &tabela, const QVariant &rowid)
{
    return banco + "." + tabela.toLower() + "#" + rowid.toString();
}

namespace {
// Throws Error(Lock) when the lease read (holder, workstation, process,
// expiry) belongs to a live holder other than `dono`.
void recusaOutroDono(const Connection &c, const Row &o, int de, const QString &dono)
{
    if (o.at(de).isNull())
        return;
    const QString estacao = o.textAt(de + 1);
    const bool expirou = o.textAt(de + 3) < momento(QDateTime::currentDateTime());
    const bool morto = estacao == c.params().applicationTag && !processoVivo(o.integerAt(de + 2));
    if (!expirou && !morto && o.textAt(de) != dono)
        throw Error::lock(estacao);
}
} // namespace

void Reserva::confereArrendamento(Connection &c, const QString &arrend, const QString &chave, const QString &dono)
{
    const Rows l = c.query("SELECT dono, estacao, pid, expira FROM " + arrend + " WHERE chave = ?", {chave});
    if (!l.isEmpty())
        recusaOutroDono(c, l.front(), 0, dono);
}

// Drops the helper column (the first) and the `fim` last ones from what the
// caller sees.
Rows Reserva::semRowid(const Rows &rows, int fim)
{
    Rows out;
    out.reserve(rows.size());
    for (const Row &r : rows) {
        const QStringList n = r.names().mid(1, r.size() - 1 - fim);
        QVector<QVariant> v;
        v.reserve(n.size());
        for (int i = 1; i < r.size() - fim; ++i)
            v << r.at(i);
        out << Row(n, v);
    }
    return out;
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const Reserva *propria, const QString &colunas)
{
    if (c.backend() == Backend::PostgreSQL) {
        std::vector<Rows> nada;
        return releParaGravar(c, tabela, onde, binds, banco, {}, nada, colunas);
    }
    const QString nome = c.tableName(banco, tabela);
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    const QString db = banco.isEmpty() ? c.ownDb() : banco.toUpper();
    const QString esquema = db == c.ownDb() ? QString("main") : db;
    const QString dono = propria && propria->ativa_ ? propria->dono_ : QString();
    const QString lerLinhas = "SELECT rowid AS rq_rowid, " + colunas + " FROM " + nome + filtro;
    // What PostgreSQL locks here, for the tests' lock-order record.
    if (travas::ligado())
        travas::comando(c, lerLinhas + " FOR UPDATE", binds);
    if (c.leaseTables_.contains(esquema)) {
        // The rows and their leases in one statement.
        const int n = 4;
        const Rows rows = c.query("SELECT q.*, l.dono AS rq_dono, l.estacao AS rq_estacao, l.pid AS rq_pid, "
                                  "l.expira AS rq_expira FROM (" + lerLinhas + ") q LEFT JOIN " + esquema +
                                      ".rq_reserva l ON l.chave = ? || q.rq_rowid",
                                  binds + Binds{chave(db, tabela, QString())});
        for (const Row &r : rows)
            recusaOutroDono(c, r, r.size() - n, dono);
        return semRowid(rows, n);
    }
    const Rows rows = c.query(lerLinhas, binds);
    // No lease table in the file: nobody ever held a row there. The read
    // just run brought the connection's copy of the file's schema up to date.
    if (!rows.isEmpty() && sqliteHasTable(c.qt(), esquema, "rq_reserva")) {
        c.leaseTables_.insert(esquema);
        for (const Row &r : rows)
            confereArrendamento(c, esquema + ".rq_reserva", chave(db, tabela, r.at(0)), dono);
    }
    return semRowid(rows);
}

bool Reserva::temArrendamentos(Connection &c, const QString &esquema)
{
    if (c.leaseTables_.contains(esquema))
        return true;
    if (!c.scalar("SELECT 1 FROM " + esquema + ".sqlite_master WHERE type = 'table' AND name = 'rq_reserva'").isValid())
        return false;
    c.leaseTables_.insert(esquema);
    return true;
}

void Reserva::seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                               const Binds &binds, const QString &banco, const QString &colunas)
{
    if (c.backend() == Backend::PostgreSQL) {
        releParaGravar(c, tabela, onde + ordem, binds, banco, nullptr, colunas);
        return;
    }
    const QString nome = c.tableName(banco, tabela);
    const QString db = banco.isEmpty() ? c.ownDb() : banco.toUpper();
    const QString esquema = db == c.ownDb() ? QString("main") : db;
    if (travas::ligado())
        travas::comando(c, "SELECT rowid AS rq_rowid, " + colunas + " FROM " + nome + " WHERE " + onde + ordem + " FOR UPDATE",
                        binds);
    if (!temArrendamentos(c, esquema))
        return;
    // The table's leases by their keys' range, each joined to its row by
    // the rowid its key ends with; their columns renamed, so that `onde`
    // reads the table's own.
    const QString de = chave(db, tabela, QString());
    QString ate = de;
    ate.back() = QChar(ate.back().unicode() + 1);
    const Rows leases = c.query("SELECT l.rq_dono, l.rq_estacao, l.rq_pid, l.rq_expira FROM (SELECT chave AS rq_chave, "
                                "dono AS rq_dono, estacao AS rq_estacao, pid AS rq_pid, expira AS rq_expira FROM " +
                                    esquema + ".rq_reserva WHERE chave > ? AND chave < ?) l JOIN " + nome + " ON " +
                                    nome + ".rowid = CAST(substr(l.rq_chave, ?) AS INTEGER) WHERE (" + onde + ")" + ordem,
                                Binds{de, ate, qint64(de.size()) + 1} + binds);
    for (const Row &r : leases)
        recusaOutroDono(c, r, 0, QString());
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const std::vector<Read> &junto, std::vector<Rows> &lidos,
                             const QString &colunas)
{
    if (c.backend() != Backend::PostgreSQL) {
        Rows rows = releParaGravar(c, tabela, onde, binds, banco, nullptr, colunas);
        lidos = c.reads(junto);
        return rows;
    }
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    std::vector<Read> todas{{"SELECT " + colunas + " FROM " + c.tableName(banco, tabela) + filtro + " FOR UPDATE", binds}};
    todas.insert(todas.end(), junto.begin(), junto.end());
    std::vector<Rows> r = c.reads(todas);
    Rows rows = std::move(r.front());
    lidos.assign(std::make_move_iterator(r.begin() + 1), std::make_move_iterator(r.end()));
    return rows;
}

void Reserva::renova()
{
    if (!ativa_ || c_->backend() != Backend::SQLite)
        return;
    // Asked while another connection of this program writes: give up at
    // once rather than freeze the program for the busy time-out.
    c_->setBusyTimeout(0);
    try {
        c_->exec("UPDATE " + esquema_ + ".rq_reserva SET expira = ? WHERE dono = ?",
                 {momento(QDateTime::currentDateTime().addSecs(gDuracao)), dono_});
    } catch (...) {
        c_->setBusyTimeout(c_->params().lockTimeoutMs);
        throw;
    }
    c_->setBusyTimeout(c_->params().lockTimeoutMs);
}

QString Reserva::arrendamentosEm(const Connection &c) const
{
    const QString banco = esquema_ == "main" ? c_->ownDb() : esquema_;
    return banco == c.ownDb() ? QString("main.rq_reserva") : banco + ".rq_reserva";
}

void Reserva::renovaPor(Connection &c)
{
    if (!ativa_ || c_->backend() != Backend::SQLite)
        return;
    c.exec("UPDATE " + arrendamentosEm(c) + " SET expira = ? WHERE dono = ?",
           {momento(QDateTime::currentDateTime().addSecs(gDuracao)), dono_});
}

void Reserva::liberaNa(Connection &c)
{
    if (!ativa_ || c_->backend() != Backend::SQLite || chaves_.isEmpty())
        return;
    // The renewal goes on: it updates rows only while a rollback kept them
    // (a failed save's box may stay open longer than the lease lives).
    c.exec("DELETE FROM " + arrendamentosEm(c) + " WHERE dono = ?", {dono_});
    soltaNa_ = true;
}

void Reserva::soltaArrendamentos()
{
    relogio_.reset();
    // Given up in another connection's transaction: only its rollback left
    // the lease behind, and a read tells without a commit.
    if (!chaves_.isEmpty() && c_->isOpen() &&
        (!soltaNa_ ||
         c_->scalar("SELECT 1 FROM " + esquema_ + ".rq_reserva WHERE dono = ? LIMIT 1", {dono_}).isValid()))
        c_->exec("DELETE FROM " + esquema_ + ".rq_reserva WHERE dono = ?", {dono_});
    chaves_.clear();
    soltaNa_ = false;
}

void Reserva::libera()
{
    linhas_.clear();
    if (!ativa_)
        return;
    ativa_ = false;
    if (c_->backend() == Backend::PostgreSQL) {
        t_.reset();
        return;
    }
    soltaArrendamentos();
}

void Reserva::confirma()
{
    if (!ativa_)
        return;
    if (t_)
        t_->commit();
    libera();
}

} // namespace db
