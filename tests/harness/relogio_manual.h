#pragma once
// The windows' idle timer as a test drives it: it never fires by itself,
// counts its starts, and fires when the test says so. Like the real one, it
// does not run while its interval is 0.

#include "common/relogioedicao.h"

namespace rqtest {

class RelogioManual : public rq::RelogioEdicao {
public:
    void defineIntervalo(int ms) override { ms_ = ms; }
    int intervalo() const override { return ms_; }
    void liga() override
    {
        ligado_ = ms_ > 0;
        ++partidas;
    }
    void desliga() override { ligado_ = false; }
    bool ligado() const override { return ligado_; }
    void dispara() { emit esgotou(); }
    int partidas = 0;

private:
    int ms_ = 0;
    bool ligado_ = false;
};

} // namespace rqtest
