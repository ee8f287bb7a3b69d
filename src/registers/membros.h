#pragma once
// The members of the field teams (equipe_membro, request database): who
// works in the teams and who supervises work orders. The window
// (frmcadmembros.h) gathers its boxes and calls these.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::cadastros {

struct Membro {
    qint32 codigo = 0;
    QString nome;
    QDate contratacao;
    QString situacao;        // 'A', 'I' or 'S'
    QString motivo;
    bool supervisor = false;
    bool espelhar = false;
    qint32 codEspelhar = 0;  // the supervisor the supervisions go to
    db::Row linha;           // the row as read (empty for a new member)
};

// Every member's trimmed name, in code order.
QStringList NomesMembros(db::Connection &c);
// The first member (by code) whose trimmed name is this one, case and
// accents aside.
std::optional<Membro> MembroPorNome(db::Connection &c, const QString &nome);
std::optional<Membro> MembroPorCodigo(db::Connection &c, qint32 codigo);
// Trimmed descriptions of the teams in which the member executes.
QStringList EquipesDoMembro(db::Connection &c, qint32 codigo);

struct Supervisor {
    QString nome;
    qint32 codigo = 0;
};
// Active supervisors by name, leaving out the one of this name.
QVector<Supervisor> Supervisores(db::Connection &c, const QString &excetoNome);

// The name is borne by an operator of the local settings file (trimmed,
// case aside); "SUPORTE" and "ADMVANDREL" never count. Throws db::Error
// when the file cannot be read.
bool NomeDeOperador(const QString &nome);

// The three operations, each one transaction with its audit row (415).
// The name is stored upper-cased; texts wider than their columns are
// refused (TextoLongo) before anything is written. The insert gives the
// new code; a name another member bears is taken.
qint32 InsereMembro(db::Connection &c, const Membro &m, const QString &janela);

// Writes the fields of `m` that differ from `carregado` (the member as the
// window read him) and no other. Throws db::Desatualizado when one of them
// was changed on another workstation since, or the member is gone.
enum class Alteracao { Feita, NomeEmUso };
Alteracao AlteraMembro(db::Connection &c, const Membro &carregado, const Membro &m, const QString &janela);

enum class Exclusao { Feita, NaoEncontrado, EmUso };
// Deletes `carregado` (the member as the window read him) while his row is
// still that one, whole: else db::Desatualizado (changed elsewhere, or his
// freed code names another member now). Refused while a team names him
// (responsible or executing) or a work order records him (responsible or
// executing).
Exclusao ExcluiMembro(db::Connection &c, const Membro &carregado, const QString &nome, const QString &janela);

} // namespace rq::cadastros
