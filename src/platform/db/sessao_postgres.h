#pragma once
// PostgreSQL's part of a connection: statements prepared on the session
// through libpq, writes and reads pipelined inside a transaction, and a
// session the server dropped. Internal to the database layer.

#include "platform/db/backend.h"

namespace db {

class PgSession final : public EngineSession {
public:
    explicit PgSession(Connection &c) : c_(c) {}

    int run(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    int runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost) override;
    void commit() override;
    bool lost(const QSqlError &err) override;
    void closing() override {}
    // The server waits out lock_timeout itself.
    void setBusyTimeout(int) override {}

private:
    Connection &c_;
};

} // namespace db
