#pragma once
// Sees what each connection's transactions lock and write, for a watcher
// outside the program (the tests' lock-order check): where a transaction
// begins and ends, every statement sent in one with its values, and the
// locks the holds take without a statement of their own (SQLite, whose write
// transaction holds the file already). Unset, each notice costs the load of
// one pointer.

#include <QString>
#include <QVariantList>
#include <atomic>

namespace db {

class Connection;

class LockNotices {
public:
    virtual ~LockNotices() = default;
    // The first level of a transaction began on `c`.
    virtual void began(const Connection &c) = 0;
    // A statement goes to the server (also outside a transaction).
    virtual void sent(const Connection &c, const QString &sql, const QVariantList &binds) = 0;
    // A lock taken without sending one, as the statement that would take it
    // on a server that locks rows.
    virtual void held(const Connection &c, const QString &sql, const QVariantList &binds) = 0;
    // The transaction on `c` ended (committed or rolled back).
    virtual void ended(const Connection &c) = 0;
};

namespace detail {
extern std::atomic<LockNotices *> gLockNotices;
}
// One at a time; nullptr removes it.
void setLockNotices(LockNotices *n);
inline LockNotices *lockNotices() { return detail::gLockNotices.load(std::memory_order_acquire); }

} // namespace db
