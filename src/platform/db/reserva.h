#pragma once
// Holding a row while a clerk edits it: a lease row (holder, operator,
// workstation, window, expiry) in the row's database, taken, renewed and
// given up in short transactions of the workstation's own connection, the
// same on both engines. No connection and no transaction stays open while a
// window holds a row; a lease its workstation stopped renewing expires, so a
// dead one never holds a row for ever. Other holds and every writer of the
// row honour it (releParaGravar, seguraParaGravar). A refused hold is a lock
// error ("registro bloqueado") naming the holder; the same program's other
// window is told it is its own hold.

#include "platform/db/banco.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace db {

class Reserva {
public:
    // Holds through `base` (the workstation's connection), which must
    // outlive it.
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
    // Gives the rows up. Writes made through conexao() are the
    // connection's own: a transaction the caller opened on it keeps or
    // undoes them, the hold does not.
    void libera();
    // The same (the writes through conexao() are kept already).
    void confirma();
    // Gives the rows up within the transaction open on `c` (the holder's
    // connection or another writing the lease's database), so the lease
    // ends when that transaction commits, without a commit of its own;
    // after a rollback the lease is still there, and libera() gives it up.
    // Call libera() after the transaction all the same.
    void liberaNa(Connection &c);
    // Held now: false once given up, and once the hold is lost (its lease
    // gone, another's, or not renewed within its life).
    bool ativa() const { return ativa_; }
    // Why the hold was lost (empty while held or given up).
    const QString &perdida() const { return perdida_; }
    // Told once, from the event loop, when the hold is found lost, with
    // the message for the clerk.
    void aoPerder(std::function<void(const QString &)> avisa) { aoPerder_ = std::move(avisa); }
    // What a lost hold without aoPerder tells (the program's box).
    static void defineAvisoPerda(std::function<void(const QString &)> avisa);

    // The rows as read when taken (a save through a hold whose lease is
    // gone writes only while its rows still hold these values).
    const Rows &linhas() const { return linhas_; }
    // The holder's connection (the one given), to write the held rows
    // through: the transaction open on it, or else the next one begun on it
    // before the event loop turns, writes as this hold (gravaPor); a
    // writer's re-read with this hold as `propria` passes it too. A
    // statement outside a transaction is no hold's but through grava.
    Connection &conexao();

    // The writes of the transaction open on `c` are this hold's: its lease
    // refuses none of them (a plain statement of the transaction, past its
    // table's guard; releParaGravar with this hold as `propria` does the same).
    void gravaPor(Connection &c) const;
    // One write of the hold's own, outside any transaction of the caller:
    // SQLite, a statement of its own (no lock taken before it runs); a
    // server, a transaction of its own. The rows changed.
    int grava(const QString &sql, const Binds &binds = {});

    // What a refusal of another hold names as the holder's window (by
    // default the window active when the hold is taken, see
    // defineQualJanela).
    void defineJanela(const QString &janela) { janela_ = janela; }
    // Names the program's active window, for holds without a window of
    // their own (the holds follow the clerk's action in that window).
    static void defineQualJanela(std::function<QString()> qual);
    // The operator every hold of the program names (set at login).
    static void defineOperador(const QString &operador);

    // A save's re-read of the held rows (as segura selected them) inside
    // its transaction open on `c`, through this hold (releParaGravar with it
    // as `propria`): a hold lost since writes only over the rows as taken,
    // else refuses (Desatualizado naming the column). Empty when gone.
    Rows releTomadas(Connection &c) const;

    // Renews the lease through `c`, inside the transaction open on it (a
    // long run's), so the lease is still fresh when that transaction
    // commits; the lease's own renewal waits while a transaction is open
    // on the holder's connection.
    void renovaPor(Connection &c);

    // A writer's re-read of the rows it is about to change, inside its own
    // open transaction on `c`, so it decides from what is stored now. A
    // lease another holder keeps on one of the rows refuses as Error(Lock)
    // naming the holder, as a refused hold would. PostgreSQL: the rows are
    // locked first (FOR UPDATE, waiting up to the lock time-out; a hold is
    // taken under the same row lock, so its lease is seen). SQLite: the
    // transaction's write lock already keeps other writers and holds out. `propria`: the writer's own hold, whose lease is no refusal.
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
    // Re-reads of rows of several tables of database `banco`, each as
    // releParaGravar's (all columns), with `junto` after them: PostgreSQL,
    // all in one round trip, each table's rows locked in the order given
    // (take them in the order every writer of them does); a refusal is the
    // first table's first. SQLite: one after the other, `junto` with the
    // first. The rows of each table, in that order.
    struct Releitura {
        QString tabela, onde;
        Binds binds;
    };
    static std::vector<Rows> releParaGravar(Connection &c, const std::vector<Releitura> &tabelas,
                                            const QString &banco, const std::vector<Read> &junto,
                                            std::vector<Rows> &lidos);

    // The same hold for a writer that reads nothing of the rows (it writes
    // them set-wise later in the transaction). PostgreSQL: as
    // releParaGravar, the rows locked and their leases read. SQLite: only
    // the leases on rows of the table are looked at, in one statement over the leased rows
    // alone; a lease another holder keeps on a row `onde` selects refuses,
    // the first in `ordem` (an ORDER BY of the table's columns, or empty)
    // named. `colunas`: as releParaGravar would read them, for the tests'
    // lock-order record.
    static void seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                                 const Binds &binds = {}, const QString &banco = {},
                                 const QString &colunas = QStringLiteral("*"));

    // How long a lease lives without renewal (renewed while the program's
    // event loop runs).
    static void defineDuracao(int segundos);
    static int duracao();

    // What differs by engine (reserva_motor.h).
    class Motor;

private:
    bool seguraArrendamento(const QString &nome, const QString &tabela, const QString &filtro, const Binds &binds,
                            const QString &banco);
    void renova();
    // The renewal inside the transaction open on `c`.
    void renovaDentro(Connection &c);
    // The hold is lost: the window is told when no transaction is open
    // (`emSave`: found inside a save's transaction, maybe on another
    // connection than the holder's: told once that save is over).
    void perde(const QString &motivo, bool emSave = false);
    // Tells a loss found inside a save once that save is over.
    void avisaDepois();
    int vidaMs() const;
    static int intervaloMs();
    void soltaArrendamentos();
    // The lease table as `c` names it.
    QString arrendamentosEm(const Connection &c) const;
    static QString chave(const QString &banco, const QString &tabela, const QVariant &rowid);
    static Rows semRowid(const Rows &rows, int fim = 0);
    bool vivo() const { return !conexaoViva_.expired(); }

    Connection *c_;
    // The engine's, chosen by the holder's connection.
    const Motor *motor_;
    std::weak_ptr<Connection *> conexaoViva_;
    std::unique_ptr<QTimer> relogio_;
    Rows linhas_;
    QStringList chaves_;
    // The database holding the rows, as the suite names it.
    QString banco_;
    // What segura was given.
    QString tabela_, onde_, bancoDado_;
    Binds binds_;
    QString dono_;
    QString janela_;
    bool ativa_ = false;
    QString perdida_;
    std::function<void(const QString &)> aoPerder_;
    // Since the last renewal written (its statement's start).
    QElapsedTimer renovada_;
    // The rows as taken, by key.
    QHash<QString, Row> tomadas_;
    // The lease's DELETE went in another connection's transaction.
    bool soltaNa_ = false;
};

} // namespace db
