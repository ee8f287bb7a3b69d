/*
 * Holds the process-wide watcher pointer.
 */
#include "platform/db/vigia.h"

namespace db {

namespace detail {
std::atomic<LockNotices *> gLockNotices{nullptr};
}

// Release pairs with lockNotices()'s acquire, so readers see a built watcher.
void setLockNotices(LockNotices *n) { detail::gLockNotices.store(n, std::memory_order_release); }

} // namespace db
