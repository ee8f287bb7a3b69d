/*
 * Plays a second workstation inside the test process by exchanging its connections and identity
 * with the process-wide ones, and by holding a transaction open on a separate thread.
 */
#include "harness/duas_estacoes.h"

#include <QThread>
#include <utility>

namespace rqtest {

SegundaEstacao::SegundaEstacao(const db::Params &base, const QString &host) : params_(base), host_(host)
{
    params_.applicationTag = host;
    contas_ = std::make_unique<db::Connection>(params_, "CONTAS", "REQUERIM");
    contas_->open();
    req_ = std::make_unique<db::Connection>(params_, "REQUERIM", "CONTAS");
    req_->open();
}

SegundaEstacao::~SegundaEstacao() { solta(); }

// A second call undoes the first, which is how Troca works: it swaps on entry and again on
// leaving.
void SegundaEstacao::troca()
{
    rq::Estado &e = rq::estado();
    std::swap(e.Conexao_Contas, contas_);
    std::swap(e.Conexao_Requerimento, req_);
    std::swap(e.parametrosBanco, params_);
    std::swap(e.NomeMaquina, host_);
    std::swap(e.DadosOperador, operador_);
    std::swap(e.Identificador_Operador, identificador_);
}

SegundaEstacao::Troca::Troca(SegundaEstacao &e) : e_(e) { e_.troca(); }
SegundaEstacao::Troca::~Troca() { e_.troca(); }

void SegundaEstacao::segura(const QString &own, std::function<void(db::Connection &)> fn)
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier one is
    // joined first.
    solta();
    solta_ = false;
    pronto_ = false;
    const QString other = own == "CONTAS" ? "REQUERIM" : "CONTAS";
    fio_ = std::thread([this, own, other, fn = std::move(fn)] {
        db::Connection c(params_, own, other);
        try {
            c.open();
            db::Transaction t(c);
            fn(c);
            pronto_ = true;
            while (!solta_)
                QThread::msleep(5);
            t.commit();
        } catch (...) {
            // Set on failure too, or the wait below would never end.
            pronto_ = true;
        }
    });
    while (!pronto_)
        QThread::msleep(5);
}

void SegundaEstacao::solta()
{
    solta_ = true;
    if (fio_.joinable())
        fio_.join();
}

} // namespace rqtest
