#pragma once
// The field teams (equipe, request database): one row per responsible and
// executing member, all rows of a team under one code. The window
// (frmcadequipeos.h) gathers its boxes and calls these.

#include "platform/db/banco.h"

#include <QString>
#include <QVector>
#include <optional>

namespace rq::cadastros {

struct Item {
    QString texto;
    qint32 codigo = 0;
};

// Active members by code (the responsible and member lists at opening).
QVector<Item> MembrosAtivos(db::Connection &c);
// Active supervisors (the responsible list when one must be replaced).
QVector<Item> SupervisoresAtivos(db::Connection &c);
// Each team once, by code, with its description as stored.
QVector<Item> Equipes(db::Connection &c);

struct Equipe {
    qint32 codigo = 0;
    QString descricao;
    QString situacao;            // 'A' or 'C'
    qint32 responsavel = 0;
    QString nomeResponsavel;
    QString situacaoResponsavel; // 'A', 'I', 'S'
    QVector<qint32> membros;     // the executing members
};
// Nothing when the team has no row, or its responsible is no member.
std::optional<Equipe> LeEquipe(db::Connection &c, qint32 codigo);

// Writes the team as a whole: a new one (codigo 0) under a code drawn in
// the same transaction, or an existing one deleted and written again; the
// audit row (414) goes with it. The description is cut to 35 and
// upper-cased; the code is returned. With `lida` (the team as the window
// read it) an existing team is rewritten only while its rows still are
// those; else nothing is written and -1 comes back.
qint32 GravaEquipe(db::Connection &c, qint32 codigo, const QString &descricao, qint32 responsavel,
                   const QString &situacao, const QVector<qint32> &membros, const QString &janela,
                   const Equipe *lida = nullptr);
bool operator==(const Equipe &a, const Equipe &b);
enum class TrocaEquipe { Feita, NaoCadastrada, Alterada };
// Gives every row of the team a new responsible, while the team still has
// the one `responsavelLido` the window showed (else Alterada, nothing
// written); a team gone is NaoCadastrada, with no audit row.
TrocaEquipe TrocaResponsavel(db::Connection &c, qint32 codigo, qint32 responsavelLido, qint32 responsavel,
                             const QString &descricao, const QString &janela);

enum class ExclusaoEquipe { Feita, NaoCadastrada, EmUso, Alterada };
// Deletes the team `lida` (as the window read it) while its rows still are
// those: a team changed since, or another one under its freed code, is
// Alterada and stays. Refused while a work order records the team. `texto`
// goes into the audit row.
ExclusaoEquipe ExcluiEquipe(db::Connection &c, const Equipe &lida, const QString &texto, const QString &janela);

} // namespace rq::cadastros
