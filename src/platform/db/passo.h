#pragma once
// The savepoint of a retryable step (see Connection); kept apart so the
// error protocol reaches it without the whole database layer.

#include <QtGlobal>
#include <memory>
#include <vector>

namespace db {

class Connection;

// A step of the error protocol, which a clerk may run again (Retry). A
// connection whose transaction was open before the step began takes a
// savepoint with the step's first statement on it, so a failure undoes the
// step alone and leaves the transaction usable. No statement takes a
// savepoint of its own: anywhere else a failed statement fails its
// transaction on PostgreSQL, and its guard rolls it back whole, as the
// caller's Retry then redoes it.
class RetryableStep {
public:
    RetryableStep();
    ~RetryableStep();
    RetryableStep(const RetryableStep &) = delete;
    RetryableStep &operator=(const RetryableStep &) = delete;
    // Back to where the step began on every connection it wrote through;
    // the savepoints stay for the next run of the step.
    void undo() noexcept;
    // Reads the answers of the writes the step sent without waiting (see
    // Connection::write): a failure among them is the step's, raised here,
    // before the step's code has left.
    void finish();

private:
    friend class Connection;
    quint64 serial_;
    std::vector<std::weak_ptr<Connection *>> touched_;
};

} // namespace db
