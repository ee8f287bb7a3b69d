#pragma once
// What a screen loaded of a stored row, so its save or action decides from
// the row as stored now and never undoes, repeats or invents another
// workstation's work. A window keeps a Retrato of each row it shows (the
// columns on screen, or only a version stamp); inside its save's own
// transaction the row is re-read under the backend's row lock, honouring
// another clerk's hold as every writer does (Reserva::releParaGravar), and
// compared with what was loaded:
//   - a save writes only the columns the clerk changed; one changed here
//     and elsewhere refuses the whole save (nothing written);
//   - an action goes on only while the row still holds what the screen
//     showed (its state columns);
//   - a row gone meanwhile is refused as not found, never taken as done.
// A refusal is a Desatualizado thrown out of the caller's transaction
// (rolled back as it unwinds); the window tells the clerk and reloads
// (rq::ProtegeCarga in common/carga_tela.h does both).
//
// A save:
//     // at load
//     retrato_ = db::Retrato("Manobra", "cod_manobra = ?", {codigo});
//     retrato_.lembra(linha, {"situacao", "observacao", "hora_inicio"});
//     retrato_.rotulo("observacao", "Observação");
//     // at save: only what differs from what the screen showed
//     QVector<db::Alteracao> mudou;
//     if (TxtObs->text() != obsMostrada_)
//         mudou.push_back({"observacao", TxtObs->text()});
//     db::Transaction t(c);
//     const db::Gravacao g = retrato_.grava(c, mudou); // throws Desatualizado
//     // audit from g.antes (the row as stored just before the write)
//     t.commit();
//
// An action (one row; a run over many commits per row and counts the
// refused ones):
//     db::Transaction t(c);
//     const db::Row agora = retrato_.confere(c, {"status"}); // throws Desatualizado
//     c.exec("UPDATE FilaSMS SET status = 'E' WHERE id = ?", {id});
//     t.commit();
//     retrato_.lembra(db::comValores(agora, {{"status", "E"}}), {"status"});

#include "platform/db/banco.h"

#include <QMap>
#include <stdexcept>

namespace db {

class Reserva;

// The row changed elsewhere, or is gone, since the screen loaded it.
class Desatualizado : public std::runtime_error {
public:
    enum class Motivo { Removido, Alterado };
    Desatualizado(Motivo m, QString campo = {});
    // With the caller's own text for the clerk: why the row as stored now
    // refuses what the screen asked (the default texts say only what changed).
    Desatualizado(Motivo m, QString campo, QString texto);
    Motivo motivo() const { return motivo_; }
    // The field a clerk knows (empty: the row's state as a whole).
    const QString &campo() const { return campo_; }
    // The message for the clerk: which field, that another workstation
    // changed it (or removed the row), that the screen was reloaded.
    QString texto() const;
private:
    Motivo motivo_;
    QString campo_;
    QString texto_;
};

// A column a clerk changed and the value the save writes into it.
// `carimbo`: the change's own stamp (its date, its operator), written with
// it and never compared; every other column a save writes must have been
// remembered at load (Retrato::grava refuses one that was not).
struct Alteracao {
    QString coluna;
    QVariant valor;
    bool carimbo = false;
};

struct Gravacao {
    Row antes;               // the row as stored just before the write
    QStringList gravadas;    // the columns written
    QStringList mudadasFora; // remembered columns another workstation changed (kept as it left them)
};

// `linha` with the columns of `alteradas` holding their new values: what a
// screen remembers once the write that made them commits.
Row comValores(const Row &linha, const QVector<Alteracao> &alteradas);

// Two stored values compared as a clerk sees them: NULL as an empty text,
// trailing blanks aside (the accounts server compares so).
bool mesmoValor(const QVariant &a, const QVariant &b);

class Retrato {
public:
    Retrato() = default;
    // The row `onde` selects (with `chave`) in `tabela` of database `banco`
    // (the connection's own when empty). `onde` must select one row.
    Retrato(QString tabela, QString onde, Binds chave, QString banco = {});

    // Remembers the row as the screen loaded it: the columns named (the
    // whole row when none are).
    void lembra(const Row &carregada, const QStringList &colunas = {});
    // The name the screen gives a column, for the messages (the column's
    // own name otherwise).
    Retrato &rotulo(const QString &coluna, const QString &rotulo);
    bool carregado() const { return !colunas_.isEmpty(); }
    // A remembered column's value as loaded (invalid when not remembered).
    QVariant carregada(const QString &coluna) const;
    // Forgets the row (the screen was cleared).
    void esquece()
    {
        colunas_.clear();
        valores_.clear();
    }

    // Inside the caller's open transaction on `c`: the row as stored now,
    // locked until that transaction ends. `propria`: the screen's own hold,
    // whose lease is no refusal. Throws Desatualizado(Removido) when gone,
    // Error(Lock) when another workstation holds it.
    Row rele(Connection &c, const Reserva *propria = nullptr) const;
    // The remembered columns whose value in `atual` differs from the loaded one.
    QStringList mudadas(const Row &atual) const;

    // A save of the columns the clerk changed. Re-reads the row (rele);
    // refuses with Desatualizado(Alterado, the field) when one of them was
    // changed elsewhere to another value than the clerk's, writing nothing;
    // else writes them alone (nothing when `alteradas` is empty or all
    // equal what is stored). Once the transaction commits, the screen
    // reloads or remembers the row anew (a rollback leaves this one right).
    // A column written that was not remembered (and is no stamp) could
    // never be found changed elsewhere: that is the caller's fault, thrown
    // as std::logic_error before anything is read or written.
    Gravacao grava(Connection &c, const QVector<Alteracao> &alteradas, const Reserva *propria = nullptr) const;

    // An action's check: re-reads the row (rele) and refuses with
    // Desatualizado(Alterado) unless the columns `estado` (every
    // remembered one when empty) still hold what was loaded. The row now.
    // A column of `estado` not remembered is the caller's fault
    // (std::logic_error, nothing read).
    Row confere(Connection &c, const QStringList &estado = {}, const Reserva *propria = nullptr) const;

private:
    QString rotuloDe(const QString &coluna) const;
    void exigeLembrada(const QString &coluna, const char *uso) const;

    QString tabela_, onde_, banco_;
    Binds chave_;
    QStringList colunas_;             // as first named, in their order
    QMap<QString, QVariant> valores_; // by lower-case column name
    QMap<QString, QString> rotulos_;  // lower-case -> clerk's name
};

} // namespace db
