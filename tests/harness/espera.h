#pragma once
// Waiting in a test for what the event loop brings (a timer, a deferred
// delete). QTRY_* of QTest report nothing to GoogleTest: a test using them
// ends early and passes when the wait runs out.

#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Lets events run until `feito` holds, for at most `ms`; whether it holds.
inline bool esperaAte(const std::function<bool()> &feito, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!feito() && t.elapsed() < ms)
        QTest::qWait(10);
    return feito();
}
