#pragma once
// The heap's limits, fixed once when a program starts.
//
// glibc moves its trim and mmap thresholds as blocks are freed: the rows of a
// large query, freed when the next one is read, go back to the system and are
// faulted in again, page by page, by the next read of the same size. Fixed
// thresholds keep them in the heap for the next query.

namespace db {

// Called first thing in main (the program and each benchmark); without
// glibc it does nothing.
void fixaLimitesMemoria();

} // namespace db
