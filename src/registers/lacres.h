#pragma once
// Meter seals and their types (cad_lacre, cad_tipolacre, accounts
// database); both tables number their rows themselves. The window
// (frmcad_lacrehd.h) calls these.

#include "platform/db/banco.h"
#include "platform/db/retrato.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace rq::cadastros {

struct Lacre {
    qint64 id = 0;
    QString numero;
    qint64 tipo = 0;
    QString descricaoTipo;
};

const int kLarguraLacre = 15, kLarguraTipoLacre = 50;

// Type descriptions, upper-cased, in the order of their codes.
QStringList TiposLacre(db::Connection &c);
// The type of this description (blanks around it and case aside).
std::optional<qint64> TipoPorDescricao(db::Connection &c, const QString &descricao);
// A type as stored (id_tipo, descricao): the one of this description as
// above, or of this code.
std::optional<db::Row> TipoLacre(db::Connection &c, const QString &descricao);
std::optional<db::Row> TipoLacre(db::Connection &c, qint64 tipo);
// A seal of this number with a registered type.
std::optional<Lacre> LacrePorNumero(db::Connection &c, const QString &numero);

enum class TipoGravado { Adicionado, JaExiste, Alterado, SemAlteracao };
// `mostrado` not loaded: adds the description unless it exists. Otherwise
// renames the type the window found (`mostrado`: its row, "descricao"
// remembered, as found), and only when the clerk changed its description
// (SemAlteracao: nothing written); one renamed elsewhere since to another
// text, or removed, is refused (db::Desatualizado), nothing written.
TipoGravado GravaTipoLacre(db::Connection &c, const db::Retrato &mostrado, const QString &descricao);

enum class LacreGravado { Adicionado, Alterado, TipoInexistente };
// Adds the seal, or gives a registered one this type; a type that does not
// exist is never stored.
LacreGravado GravaLacre(db::Connection &c, const QString &numero, qint64 tipo);
// False when no seal has this number.
bool ExcluiLacre(db::Connection &c, const QString &numero);

} // namespace rq::cadastros
