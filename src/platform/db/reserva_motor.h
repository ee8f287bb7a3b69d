#pragma once
// What a hold does differently on each engine, one class per engine
// (reserva_sqlite.cpp, reserva_postgres.cpp), chosen once by the holder's
// connection: where the lease table lives and how it is made, how the held
// rows are locked and named, whose clock a lease's expiry follows, how the
// writers see the leases. reserva.cpp keeps what both share: the renewal's
// timer, the holder's naming, the refusals. Internal to the database layer.

#include "platform/db/backend.h"
#include "platform/db/reserva.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace db {

class Reserva::Motor {
public:
    virtual ~Motor() = default;
    static const Motor &de(const Connection &c);
    // The database of the rows as the suite names it.
    static QString bancoDe(const Connection &c, const QString &banco)
    {
        return banco.isEmpty() ? c.ownDb() : banco.toUpper();
    }

    // The lease table of database `banco` (the suite's upper-case name) as
    // `c` names it.
    virtual QString tabela(const Connection &c, const QString &banco) const = 0;
    // A lease's expiry as a value of the statement that writes it (bound in
    // `b` where the program's clock gives it).
    virtual QString expira(Binds &b) const = 0;

    // A hold, before its transaction: the lease table made where that takes
    // a transaction of its own.
    virtual void antesDaTomada(Connection &c, const QString &banco, const QString &arrend) const = 0;
    // Inside the hold's transaction: the rows `filtro` selects of `nome`
    // (table `tabela` of `banco`), each with its key first (rq_rowid),
    // locked as a writer's re-read locks them; the leases of the table
    // (keys beginning `prefixo`) in `leases` where they are read with them.
    // Empty when none matches.
    virtual Rows tomaLinhas(Connection &c, const QString &banco, const QString &tabela, const QString &nome,
                            const QString &filtro, const Binds &binds, const QString &arrend, const QString &prefixo,
                            QHash<QString, Row> &leases) const = 0;
    // Refuses when the lease of `chave` belongs to a live holder other than
    // `dono`.
    virtual void confere(Connection &c, const QString &arrend, const QString &chave, const QString &dono,
                         const QHash<QString, Row> &leases) const = 0;
    // Writes the lease: `b` its key and colunas()' values, `fim` in place
    // of its expiry.
    virtual void grava(Connection &c, const QString &arrend, const QString &fim, const Binds &b) const = 0;
    // After the hold's commit.
    virtual void tomada(Connection &c, const QString &arrend) const = 0;

    // The lease's own renewal of `dono`'s rows, outside a transaction,
    // waiting up to `esperaMs` for the lock. How many leases of `dono` are
    // there (fewer than it holds: gone or taken).
    virtual int renova(Connection &c, const QString &arrend, const QString &dono, int esperaMs) const = 0;
    // The same inside the transaction open on `c`, never waiting for a
    // lease row another transaction keeps (those are left out of the count).
    virtual int renovaNa(Connection &c, const QString &arrend, const QString &dono) const = 0;

    // Whether the lease read (colunas(), from column `de` on, then the
    // engine's own) belongs to a live holder other than `dono` (empty: any
    // holder), as this program sees it now (`agora` in the leases' text
    // form, from the engine's clock). `resta`, when given: how many seconds
    // it lives on if its holder is gone (-1: none, it ends with its process).
    virtual bool outroVivo(const Connection &c, const Row &o, int de, const QString &dono, const QString &agora,
                           int *resta = nullptr) const = 0;

    // What a writer's re-read through its own hold learns of it: the held
    // rows' keys, in the order read, and which of them still have the
    // holder's lease.
    struct Propria {
        QStringList chaves;
        QVector<bool> comLease;
    };
    // Reserva::releParaGravar; `junto` null when no other reads go with it.
    virtual Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                                const QString &banco, const QString &dono, const std::vector<Read> *junto,
                                std::vector<Rows> *lidos, const QString &colunas, Propria *propria = nullptr) const = 0;
    // Reserva::releParaGravar of several tables: by default one after the
    // other, `junto` with the first.
    virtual std::vector<Rows> releVarias(Connection &c, const std::vector<Releitura> &tabelas, const QString &banco,
                                         const std::vector<Read> &junto, std::vector<Rows> &lidos) const;
    // Reserva::seguraParaGravar.
    virtual void seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                                  const Binds &binds, const QString &banco, const QString &colunas) const = 0;

protected:
    // The lease tables `c` has seen (never dropped once made).
    static QSet<QString> &vistas(Connection &c) { return c.session_->leaseTables; }
    // The lease's columns after its key.
    static QString colunas() { return QStringLiteral("dono, estacao, pid, expira, operador, janela"); }
    // Throws Error(Lock) when outroVivo, naming the holder.
    void recusaOutroDono(const Connection &c, const Row &o, int de, const QString &dono, const QString &agora) const;
    // Whether the lease read is another holder's (not empty, not `dono`'s)
    // whose process could still run: false for one of this workstation
    // whose process is gone. `daqui`: the lease is this workstation's.
    static bool deOutroQuePodeViver(const Connection &c, const Row &o, int de, const QString &dono, bool &daqui);
public:
    // A lease as read (colunas()).
    struct Arrendamento {
        QString dono, estacao;
        qint64 pid = 0;
        QString expira, operador, janela;
        static Arrendamento de(const Row &o, int de);
    };
    // The refusal of a row that lease holds, as the reader on `estacao` is
    // told; `resta`: the seconds another machine's lease lives on if its
    // workstation is gone (-1: not said).
    static Error recusa(const QString &estacao, const Arrendamento &a, int resta = -1);
    static QSet<QString> &vistasDe(Connection &c) { return vistas(c); }

protected:
    static QString chave(const QString &banco, const QString &tabela, const QVariant &rowid)
    {
        return Reserva::chave(banco, tabela, rowid);
    }
    static Rows semRowid(const Rows &rows, int fim = 0) { return Reserva::semRowid(rows, fim); }
};

const Reserva::Motor &motorSqlite();
const Reserva::Motor &motorPostgres();

// SQLite's liveness for the writers' guard, the holds' own rule: `o` the
// lease's colunas(), then conta, vida and chave, as `c`'s program sees it;
// `resta` as outroVivo gives it.
bool vivoNoSqlite(const Connection &c, const Row &o, int *resta);
// PostgreSQL: the lease key of a row of `tabela` as the hold writes it, in
// SQL over the row's columns prefixed by `linha` ("OLD." in a trigger).
QString chaveNoPostgres(Connection &c, const QString &banco, const QString &tabela, const QString &linha);

} // namespace db
