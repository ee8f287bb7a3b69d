#pragma once
// Holding a row while a clerk edits it, on a connection of its own.
// PostgreSQL: SELECT ... FOR NO KEY UPDATE in an open transaction, so other
// sessions' writes and holds on the row wait or fail. SQLite: a lease row
// (holder, workstation, expiry) that other holds respect; a lease of a
// workstation that stopped renewing it expires, so a dead one never holds a
// row for ever. A refused hold is a lock error ("registro bloqueado").

#include "platform/db/banco.h"

#include <QObject>
#include <memory>

class QTimer;

namespace db {

class Reserva {
public:
    // Opens its own connection to the databases of `base`.
    explicit Reserva(const Connection &base);
    ~Reserva();
    Reserva(const Reserva &) = delete;
    Reserva &operator=(const Reserva &) = delete;

    // Holds the rows of `tabela` (of database `banco`, the own one when
    // empty) that `onde` selects. False when none matches. Throws
    // Error(Lock) when another holder has one of them; with `espera`, waits
    // up to the lock time-out first.
    bool segura(const QString &tabela, const QString &onde, const Binds &binds = {}, const QString &banco = {},
                bool espera = false);
    // Gives the rows up; writes made through conexao() are undone on
    // PostgreSQL.
    void libera();
    // Keeps the writes made through conexao() and gives the rows up.
    void confirma();
    // SQLite: gives the rows up within the transaction open on `c` (another
    // connection writing the lease's file), so the lease ends when that
    // transaction commits, without a commit of its own; after a rollback
    // the lease is still there, and libera() gives it up. Call libera()
    // after the transaction all the same. Nothing on PostgreSQL, whose hold
    // ends with libera().
    void liberaNa(Connection &c);
    bool ativa() const { return ativa_; }

    // The rows as read when taken.
    const Rows &linhas() const { return linhas_; }
    // The holder's connection: write the held rows through it (on
    // PostgreSQL another connection would wait on the hold).
    Connection &conexao() { return *c_; }

    // SQLite: renews the lease through `c`, which holds the write lock of
    // the file now (a long run's transaction), so the lease is still fresh
    // when that transaction commits; the lease's own renewal cannot write
    // meanwhile. Nothing on PostgreSQL, whose hold needs no renewal.
    void renovaPor(Connection &c);

    // A writer's re-read of the rows it is about to change, inside its own
    // open transaction on `c`, so it decides from what is stored now.
    // PostgreSQL: the rows are locked (FOR UPDATE, waiting up to the lock
    // time-out). SQLite: the transaction's write lock already keeps other
    // writers out, and a lease another holder keeps on one of the rows
    // refuses as Error(Lock) naming its workstation, as a refused hold
    // would. `propria`: the writer's own hold, whose lease is no refusal.
    // `colunas`: what is read of each row (a writer of many rows that needs
    // only their keys reads only those).
    static Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds = {},
                               const QString &banco = {}, const Reserva *propria = nullptr,
                               const QString &colunas = QStringLiteral("*"));
    // The same, with reads of the transaction that do not depend on the
    // rows, answered in `lidos` (PostgreSQL: in the same round trip; they
    // are not read when the rows are refused).
    static Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                               const QString &banco, const std::vector<Read> &junto, std::vector<Rows> &lidos,
                               const QString &colunas = QStringLiteral("*"));

    // The same hold for a writer that reads nothing of the rows (it writes
    // them set-wise later in the transaction). PostgreSQL: the rows are
    // locked as releParaGravar locks them. SQLite: only the leases on rows
    // of the table are looked at, in one statement over the leased rows
    // alone; a lease another holder keeps on a row `onde` selects refuses,
    // the first in `ordem` (an ORDER BY of the table's columns, or empty)
    // named. `colunas`: as releParaGravar would read them, for the tests'
    // lock-order record.
    static void seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                                 const Binds &binds = {}, const QString &banco = {},
                                 const QString &colunas = QStringLiteral("*"));

    // How long a SQLite lease lives without renewal (renewed while the
    // program's event loop runs).
    static void defineDuracao(int segundos);
    static int duracao();

private:
    bool seguraArrendamento(const QString &nome, const QString &tabela, const QString &filtro, const Binds &binds,
                            const QString &banco);
    void renova();
    void soltaArrendamentos();
    // The lease table as `c` names it.
    QString arrendamentosEm(const Connection &c) const;
    // Throws Error(Lock) when the lease of `chave` in `arrend` belongs to a
    // live holder other than `dono`.
    static void confereArrendamento(Connection &c, const QString &arrend, const QString &chave, const QString &dono);
    // SQLite: whether the file of `esquema` has the lease table (once seen,
    // it stays: the table is never dropped).
    static bool temArrendamentos(Connection &c, const QString &esquema);
    static QString chave(const QString &banco, const QString &tabela, const QVariant &rowid);
    static Rows semRowid(const Rows &rows, int fim = 0);

    std::unique_ptr<Connection> c_;
    std::unique_ptr<Transaction> t_;
    std::unique_ptr<QTimer> relogio_;
    Rows linhas_;
    QStringList chaves_;
    QString esquema_;
    QString dono_;
    bool ativa_ = false;
    // The lease's DELETE went in another connection's transaction.
    bool soltaNa_ = false;
};

} // namespace db
