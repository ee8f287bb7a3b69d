#pragma once
// SQLite's part of a connection: its waits for another connection's lock,
// and the statements returning columns it keeps across transactions.
// Internal to the database layer.

#include "platform/db/backend.h"

namespace db {

struct SondaEsquema;

class SqliteSession final : public EngineSession {
public:
    explicit SqliteSession(Connection &c) : c_(c) {}
    ~SqliteSession() override;
    // The session SQLiteBackend made for `c`.
    static SqliteSession &of(Connection &c) { return static_cast<SqliteSession &>(*c.session_); }

    int run(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    int runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    // Nothing goes together, nor waits for its answer.
    std::vector<Rows> reads(const std::vector<Read> &statements) override { return c_.readsOneByOne(statements); }
    void sendWrite(const QString &sql, const Binds &binds) override { c_.exec(sql, binds); }
    void collect() override {}
    bool send(QSqlQuery &q, const QStringList &statements) override;
    // Its statements have no name on the session.
    void drop(const QByteArray &) override {}
    void commit() override;
    bool lost(const QSqlError &) override { return false; }
    void closing() override;
    void setBusyTimeout(int ms) override { busyMs_ = ms; }
    void countFrom() override;
    void aboutToRun(const QSqlQuery &q) override;
    void ran(const QSqlQuery &q) override;

    // The first level of a transaction, by a statement that takes the lock
    // (tried again while the lock is busy).
    void beginLocked(const QString &sql);
    // SQLite's own pacing of a wait for a lock, bounded by busyMs_.
    static int busy(void *self, int count);

private:
    Connection::Prepared *prepared(const QString &sql, int binds, bool &reused, bool &ok);
    template <class F>
    auto semPrender(bool leitura, F &&fn) -> decltype(fn());
    void checkKeptReads();
    bool beginReadAlone(bool &waited);
    void endReadAlone();

    Connection &c_;
    // How long a statement waits for another connection's lock.
    int busyMs_ = 0;
    // What tells whether another connection changed a schema, and the
    // transaction it last looked in.
    SondaEsquema *sonda_ = nullptr;
    quint64 schemaChecked_ = 0;
    // A read outside a transaction runs in a read transaction of its own
    // (see beginReadAlone).
    bool readAlone_ = false;
};

} // namespace db
