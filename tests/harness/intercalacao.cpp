#include "harness/intercalacao.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace rqtest {

namespace {

constexpr auto kLimite = std::chrono::seconds(60);

thread_local bool tSouB = false;

[[noreturn]] void desiste(const char *o_que)
{
    std::fprintf(stderr, "intercala: %s em %lld s; o programa de teste termina aqui.\n", o_que,
                 static_cast<long long>(kLimite.count()));
    std::fflush(stderr);
    std::abort();
}

QString textoDe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const db::Error &x) {
        return x.description();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return "exceção desconhecida";
    }
}

} // namespace

class Intercalacao final : public db::Observer {
public:
    Intercalacao(SegundaEstacao &b, const QString &antesDe, std::function<void()> fb)
        : b_(b), padrao_(antesDe, QRegularExpression::CaseInsensitiveOption), fb_(std::move(fb)),
          fioA_(std::this_thread::get_id())
    {
        db::setObserver(this);
    }
    ~Intercalacao() override
    {
        terminaB();
        db::setObserver(nullptr);
    }

    void before(db::Connection &c, const QString &sql) override
    {
        if (tSouB) {
            std::lock_guard l(m_);
            ++dentro_;
            esperando_ = false;
            pid_ = c.backendPid();
            ++serie_;
            return;
        }
        if (std::this_thread::get_id() != fioA_ || r_.parou || !padrao_.match(sql).hasMatch())
            return;
        r_.parou = true;
        deixaBRodar(c.params());
    }

    void after(db::Connection &) override
    {
        if (!tSouB)
            return;
        std::unique_lock l(m_);
        --dentro_;
        esperando_ = false;
        if (!cv_.wait_for(l, kLimite, [&] { return vezDeB_; }))
            desiste("A não terminou");
    }

    void waiting(db::Connection &) override
    {
        if (!tSouB)
            return;
        std::unique_lock l(m_);
        esperando_ = dentro_ > 0;
        // SQLite: a wait A is told of holds B until A is done, so A may write
        // again after its transaction (a run of several). B stops at once:
        // free between two tries of its busy wait, it could take the lock
        // that A's commit gives up, then stand after its statement holding it
        // while A's next write waits for it.
        const bool visto = esperando_;
        if (!cv_.wait_for(l, kLimite, [&] { return visto ? aTerminou_ : vezDeB_; }))
            desiste("A não terminou");
    }

    // A is done: B, if it waits, goes on as the second workstation and ends.
    void terminaB()
    {
        if (!fio_.joinable())
            return;
        b_.troca();
        std::unique_lock l(m_);
        aTerminou_ = true;
        vezDeB_ = true;
        cv_.notify_all();
        if (!cv_.wait_for(l, kLimite, [&] { return fim_; }))
            desiste("B não terminou");
        l.unlock();
        fio_.join();
        b_.troca();
    }

    Intercalado resultado()
    {
        std::lock_guard l(m_);
        if (falha_)
            r_.falhaB = textoDe(falha_);
        return r_;
    }

private:
    // A stands before its statement: B runs until it ends or waits for a
    // lock; then the program's state is A's again.
    void deixaBRodar(const db::Params &p)
    {
        b_.troca();
        fio_ = std::thread([this] {
            tSouB = true;
            std::exception_ptr e;
            try {
                fb_();
            } catch (...) {
                e = std::current_exception();
            }
            std::lock_guard l(m_);
            falha_ = e;
            fim_ = true;
            cv_.notify_all();
        });
        const auto observa = [&](QSqlDatabase *lado) {
            const auto ate = std::chrono::steady_clock::now() + kLimite;
            std::unique_lock l(m_);
            while (!fim_) {
                bool espera = dentro_ > 0 && esperando_;
                // PostgreSQL: B's session waits for a lock another holds.
                if (lado && dentro_ > 0 && pid_ > 0) {
                    const qint64 pid = pid_;
                    const quint64 serie = serie_;
                    l.unlock();
                    QSqlQuery q(*lado);
                    q.prepare("SELECT cardinality(pg_blocking_pids(?))");
                    q.addBindValue(pid);
                    const bool bloqueada = q.exec() && q.next() && q.value(0).toInt() > 0;
                    l.lock();
                    espera = bloqueada && dentro_ > 0 && serie_ == serie;
                }
                if (espera) {
                    // B goes no further than its statement's answer until A is done.
                    vezDeB_ = false;
                    r_.bEsperou = true;
                    break;
                }
                if (cv_.wait_for(l, std::chrono::milliseconds(2), [&] { return fim_; }))
                    break;
                if (std::chrono::steady_clock::now() > ate)
                    desiste("B não terminou nem esperou por um bloqueio");
            }
            if (fim_) {
                l.unlock();
                fio_.join();
            }
        };
        if (p.backend == db::Backend::PostgreSQL)
            db::serverSession(p, [&](QSqlDatabase &lado) { observa(&lado); });
        else
            observa(nullptr);
        b_.troca();
    }

    SegundaEstacao &b_;
    QRegularExpression padrao_;
    std::function<void()> fb_;
    std::thread::id fioA_;
    std::thread fio_;
    std::mutex m_;
    std::condition_variable cv_;
    // Guarded by m_.
    bool vezDeB_ = true; // B may go past a statement's answer
    bool aTerminou_ = false;
    // B is in a statement: a count, as one may send another first (a
    // transaction's BEGIN before a statement that goes without values).
    int dentro_ = 0;
    bool esperando_ = false; // SQLite: that statement waits for a lock
    qint64 pid_ = 0;
    quint64 serie_ = 0;
    bool fim_ = false;
    std::exception_ptr falha_;
    Intercalado r_;
};

Intercalado intercala(SegundaEstacao &b, const QString &antesDe, const std::function<void()> &a,
                      const std::function<void()> &fb)
{
    Intercalacao i(b, antesDe, fb);
    try {
        a();
    } catch (...) {
        i.terminaB();
        throw;
    }
    i.terminaB();
    Intercalado r = i.resultado();
    if (!r.parou)
        ADD_FAILURE() << "A não enviou comando que case com " << antesDe.toStdString();
    return r;
}

} // namespace rqtest
