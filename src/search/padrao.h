#pragma once
// LIKE patterns from what a clerk types, and the SQL conditions that use
// them. The typed text is always a bound value with its wild cards escaped;
// only the meter searches turn "%" into a wild card on purpose.

#include "platform/db/banco.h"

#include <QList>
#include <QString>

namespace rq::search {

struct Padrao {
    QString like;    // the pattern, with backslash escapes
    QString prefixo; // the literal text before the first wild card
};

// The refusal of typed text that no database compares as typed (a NUL, or
// half of a surrogate pair); empty when the text is fine.
QString TextoInvalido(const QString &texto);

Padrao PadraoPrefixo(const QString &texto); // begins with
Padrao PadraoExato(const QString &texto);   // equals
Padrao PadraoSufixo(const QString &texto);  // ends with
// Meter number as typed: with `qualquerPosicao` each "%" matches any run of
// characters; otherwise the text is read up to its first blank (at most 15
// characters) and each "%" stands for exactly one character. Either way the
// pattern is a prefix.
Padrao PadraoHidrometro(const QString &texto, bool qualquerPosicao);

// " AND <expr> LIKE <pattern>", both folded (case and accents ignored). On
// SQLite it adds a range on the folded expression, which its index serves
// (SQLite uses no index for LIKE on an expression); on PostgreSQL a plain
// prefix is that range alone, in the folded index's own operators.
QString CondicaoLike(const db::Dialect &d, const QString &expr, const Padrao &p, db::Binds &binds);

// Municipality codes out of the operator's list ("1, 2, 3").
QList<qint64> CodigosMunicipio(const QString &lista);
// " IN (?, ?, ...)" with the codes bound; an empty list matches nothing.
QString ListaIn(const QList<qint64> &codigos, db::Binds &binds);

// The situation filters every customer query ends with.
struct Filtro {
    bool ocultaZ = false;          // situation 'Z' hidden
    bool ocultaCancelados = false; // situation 'C' hidden (tabs with the cancelled filter)
    bool restringe = false;        // only streets of the operator's municipalities
    QList<qint64> municipios;

    // The situation part (the 'Z' and municipality conditions).
    QString situacao(db::Binds &binds) const;
    // The cancelled-connections part.
    QString cancelados() const;
};

} // namespace rq::search
