#include "platform/db/memoria.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace db {

void fixaLimitesMemoria()
{
#if defined(__GLIBC__)
    // Large enough for the biggest lists a window loads (tens of thousands of
    // rows); a fixed value also stops glibc's own moving of both thresholds.
    constexpr int kLimite = 256 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kLimite);
    mallopt(M_MMAP_THRESHOLD, kLimite);
#endif
}

} // namespace db
