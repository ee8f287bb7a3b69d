#pragma once
// The edit time-out's timer of the windows that hold a row while a clerk
// edits it. An interval of 0 switches the time-out off: the timer then never
// starts. Tests install a factory whose timers they fire by hand.

#include <QObject>
#include <functional>
#include <memory>

namespace rq {

class RelogioEdicao : public QObject {
    Q_OBJECT
public:
    virtual void defineIntervalo(int ms) = 0;
    virtual int intervalo() const = 0;
    // Starts (or restarts) the count; nothing while the interval is 0.
    virtual void liga() = 0;
    virtual void desliga() = 0;
    virtual bool ligado() const = 0;
    static std::unique_ptr<RelogioEdicao> novo();
    static void defineFabrica(std::function<std::unique_ptr<RelogioEdicao>()> fabrica);
signals:
    void esgotou();
};

} // namespace rq
