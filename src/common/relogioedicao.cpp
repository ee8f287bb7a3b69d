/*
 * Supplies edit timers through an abstract interface: a QTimer whose time-outs are passed on as
 * the interface's signal, or whatever an installed factory makes. The factory is shared by the
 * whole process and asked at each creation, so setting it does not change timers that already
 * exist.
 */
#include "common/relogioedicao.h"

#include <QTimer>

namespace rq {

namespace {

class RelogioQt final : public RelogioEdicao {
public:
    RelogioQt()
    {
        // The signal repeats at each interval until `desliga` is called.
        t_.setSingleShot(false);
        connect(&t_, &QTimer::timeout, this, &RelogioEdicao::esgotou);
    }
    void defineIntervalo(int ms) override { t_.setInterval(ms); }
    int intervalo() const override { return t_.interval(); }
    // A QTimer of interval 0 would fire on every turn of the event loop.
    void liga() override
    {
        if (t_.interval() > 0)
            t_.start();
    }
    void desliga() override { t_.stop(); }
    bool ligado() const override { return t_.isActive(); }

private:
    QTimer t_;
};

std::function<std::unique_ptr<RelogioEdicao>()> &fabrica()
{
    // Built at first use; while it is empty, `novo` makes the Qt timer.
    static std::function<std::unique_ptr<RelogioEdicao>()> f;
    return f;
}

} // namespace

std::unique_ptr<RelogioEdicao> RelogioEdicao::novo()
{
    return fabrica() ? fabrica()() : std::make_unique<RelogioQt>();
}

void RelogioEdicao::defineFabrica(std::function<std::unique_ptr<RelogioEdicao>()> f) { fabrica() = std::move(f); }

} // namespace rq
