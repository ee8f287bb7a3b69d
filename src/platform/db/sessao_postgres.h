#pragma once
// PostgreSQL's part of a connection: statements prepared on the session
// through libpq, writes and reads pipelined inside a transaction, and a
// session the server dropped. Internal to the database layer.

#include "platform/db/backend.h"

#include <QByteArray>
#include <vector>

namespace db {

class PgSession final : public EngineSession {
public:
    explicit PgSession(Connection &c);
    ~PgSession() override;

    int run(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    int runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    int runPlannedForValues(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    std::vector<Rows> reads(const std::vector<Read> &statements) override;
    void sendWrite(const QString &sql, const Binds &binds) override;
    void collect() override;
    bool send(QSqlQuery &q, const QStringList &statements) override;
    void drop(const QByteArray &name) override;
    void commit() override;
    bool lost(const QSqlError &err) override;
    void closing() override;
    // The server waits out lock_timeout itself.
    void setBusyTimeout(int) override {}

private:
    Connection::Prepared *prepared(const QString &sql, int binds, bool &reused, QSqlError &err, bool piped = false);
    void pipe(void *h, const QString &sql, const Binds &values, Rows *rows);
    void pipeOwed(void *h);
    void pipeBegin(void *h);
    void sync();
    bool commitPiped();

    Connection &c_;
    // Statements sent in pipeline mode and not yet answered (what each was,
    // to name a failure), and the syncs sent after them.
    struct Piped {
        QString sql;
        QByteArray prepares; // the statement's name when it prepares one
        Rows *rows = nullptr; // where a read's rows go
        int owedLevel = 0;    // a level's owed savepoint: that level's depth
    };
    std::vector<Piped> piped_;
    int pipeSyncs_ = 0;
    // Names of the statements prepared on the session.
    quint64 statementNames_ = 0;
};

} // namespace db
