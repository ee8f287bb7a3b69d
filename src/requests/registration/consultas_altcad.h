#pragma once
// The integrated registration change's other look-ups, without its window:
// the types it offers, the date that makes a bill overdue, the bank mask,
// a collector's pending re-registration, the debtor who owns a CPF, a route
// being read, and the print work table's rows of the request form.

#include "platform/db/banco.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace rq::altcadinteg {

// The descriptions of the active registration-change types, by code.
QStringList TiposAlteracao(db::Connection &rc);
// A type by its code, or by its description (any case, trimmed).
std::optional<db::Row> TipoPorCodigo(db::Connection &rc, qint64 codigo);
std::optional<db::Row> TipoPorDescricao(db::Connection &rc, const QString &descricao);
// A bill is overdue past this day: the last batch paid less the parameter's
// days (`hoje` without a batch).
QDate DataCorteDebito(db::Connection &k, const QDate &hoje);
// The bank's own row has no account mask set (none when the bank is not
// registered without agency).
bool FaltaMascaraConta(db::Connection &k, int banco);
// The customer's latest re-registration came from a collector still open.
bool RecadastroPendenteColetor(db::Connection &k, qint64 codLigacao);
// A customer with bills overdue before `corte` whose CPF is `cpf` (as typed
// or its digits): cod_ligacao, dv_ligacao, nome, doc_cic.
std::optional<db::Row> DevedorDoCpf(db::Connection &k, const QString &cpf, const QString &digitos, const QDate &corte);
// The saved request's connection is on a route being read now (`tipoRota`
// "1": by zone; else by zone, sub-zone and sector).
bool RotaEmLeitura(db::Connection &rc, db::Connection &k, qint32 numero, const QString &referencia,
                   const QString &tipoRota);
// The print work table filled with the request's form rows (the caller
// holds the table's turn).
void PreparaFormulario(db::Connection &rc, qint32 numero, const QString &referencia);

} // namespace rq::altcadinteg
