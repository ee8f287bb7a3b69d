#pragma once
// A second workstation on the test's suite databases: its own host name,
// operator and pair of connections. `como` runs the program's own routines
// as that workstation (the process-wide connections, host and operator are
// its own for the call), so a test plays two clerks on one request, work
// order or batch without a copy of any writer. `segura` keeps one of its
// transactions open on a thread until `solta`, for a writer of the first
// workstation that must wait for it or be refused.

#include "common/estado/estado.h"
#include "platform/db/banco.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace rqtest {

class SegundaEstacao {
public:
    explicit SegundaEstacao(const db::Params &base, const QString &host = "ESTACAO2");
    ~SegundaEstacao();
    SegundaEstacao(const SegundaEstacao &) = delete;
    SegundaEstacao &operator=(const SegundaEstacao &) = delete;

    db::Connection &contas() { return *contas_; }
    db::Connection &req() { return *req_; }
    const QString &host() const { return host_; }

    // Runs fn as this workstation and gives back its result.
    template <class F>
    auto como(F &&fn)
    {
        Troca t(*this);
        return fn();
    }

    // Opens a transaction on a connection of its own to `own`, runs fn in
    // it (lock rows there) and keeps it open until solta(), which commits.
    void segura(const QString &own, std::function<void(db::Connection &)> fn);
    void solta();

private:
    friend class Intercalacao; // swaps them while the other writer waits
    // Swaps the process-wide connections, host and operator with this
    // workstation's while it lives.
    class Troca {
    public:
        explicit Troca(SegundaEstacao &e);
        ~Troca();
    private:
        SegundaEstacao &e_;
    };
    void troca();

    db::Params params_;
    QString host_;
    std::unique_ptr<db::Connection> contas_, req_;
    QString operador_ = QString("OPERADOR DOIS").leftJustified(34, ' ') + "0000000002";
    QString identificador_ = "0000000002";
    std::thread fio_;
    std::atomic<bool> pronto_{false}, solta_{false};
};

} // namespace rqtest
