#pragma once
// No box may wait on the clerk while a transaction of the program's
// connections is open (its locks would be kept for as long as the clerk
// reads): every test program fails a test that shows one. A test of the
// error protocol itself, which opens the transaction on purpose to see how
// a routine behaves inside a caller's transaction, says so while this lives,
// with its reason.

#include <atomic>

namespace rqtest {

class CaixaEmTransacaoPermitida {
public:
    explicit CaixaEmTransacaoPermitida(const char *motivo) : motivo_(motivo) { ++ativas(); }
    ~CaixaEmTransacaoPermitida() { --ativas(); }
    CaixaEmTransacaoPermitida(const CaixaEmTransacaoPermitida &) = delete;
    CaixaEmTransacaoPermitida &operator=(const CaixaEmTransacaoPermitida &) = delete;
    static bool ativa() { return ativas() > 0; }
    const char *motivo() const { return motivo_; }

private:
    static std::atomic<int> &ativas()
    {
        static std::atomic<int> n{0};
        return n;
    }
    const char *motivo_;
};

} // namespace rqtest
