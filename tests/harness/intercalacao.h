#pragma once
// Two workstations' writers on one database in an order the test fixes.
// Writer A runs on the test's thread and stops before the first statement
// it sends that matches `antesDe`; writer B runs then as the second
// workstation, on a thread of its own, until it ends or waits for a lock
// (A's or anyone's); A goes on, and B ends after A. So a test shows what
// becomes of B's rows committed between A's read and A's write
// (PostgreSQL, READ COMMITTED), or that B waited for A's transaction and
// then read A's rows (SQLite's writer lock, a row A locked). Only one of
// the two runs the program's code at a time: the process-wide connections,
// host and operator are B's while B runs. B is off the widgets' thread:
// it opens no window (its boxes go to the test's caixa::Roteiro).
//
//     const auto r = rqtest::intercala(estacao2, "INSERT INTO Fila", [&] { grava(a); }, [&] { grava(b); });
//     EXPECT_TRUE(r.bEsperou);
//
// Every wait is bounded: a writer that neither ends nor waits for a lock
// within a minute ends the test program with a message.

#include "harness/duas_estacoes.h"

#include <QString>
#include <functional>

namespace rqtest {

struct Intercalado {
    bool parou = false;    // A reached the statement (the test fails otherwise)
    bool bEsperou = false; // B waited for a lock while A stood still
    QString falhaB;        // what B ended with when it threw ("" when it did not)
};

// `antesDe`: a regular expression, matched ignoring case against the text
// of each statement A sends. What A throws is thrown here once B ended.
Intercalado intercala(SegundaEstacao &b, const QString &antesDe, const std::function<void()> &a,
                      const std::function<void()> &fb);

} // namespace rqtest
