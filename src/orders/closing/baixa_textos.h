#pragma once
// The texts the closing window's lists and boxes carry, read and written
// without widgets: a follow-up request's line, the parts of a stored map
// position, a registration-change item's stored text and the old key codes
// the additional-data grid's editors compare.

#include "platform/db/dinheiro.h"

#include <QString>
#include <QVector>

namespace rq::baixa {

// ---- follow-up lines: "<type>#<requester>$<notes>@<type code>" ----

struct LinhaSeguinte {
    QString requerimento, solicitante, observacao;
    qint64 tipo = 0; // the digits after "@"
};
LinhaSeguinte LeLinhaSeguinte(const QString &linha);
// `item` is the type list's text, which ends in the three-digit code the
// line carries after "@" instead; empty notes are stored as "-".
QString EscreveLinhaSeguinte(const QString &item, qint64 tipo, const QString &solicitante, const QString &observacao);
// The requester as the details box names it: without the member code the
// list's text ends in.
QString SolicitanteSemCodigo(const QString &solicitante);
// The details box of a follow-up line the clerk double-clicks.
QString TextoSeguinte(const LinhaSeguinte &l);

// The situation panel: the request's discount and its instalments.
QString TextoSituacao(const db::Dinheiro &desconto, int parcelas);

// ---- the request's 16-character map position ----

// TextoMapaCadastral's reverse: the boxes' texts; a blank sub-block or
// sub-lot is left empty (the box keeps its own).
struct PartesMapa {
    QString zona, rota, setor, quadra, subQuadra, lote, subLote, sequencia;
};
PartesMapa LeMapaCadastral(const QString &mapa);
// A stored position that says nothing: blank zone and route 0.
bool MapaEmBranco(const QString &mapa);

// ---- registration-change items as stored (Requerimento_AltCad.alteracao) ----

// Item 5: five economy and type pairs of three digits; a pair whose economy
// is 0 is not shown.
struct EconomiaAltCad {
    QString economia, tipo;
    bool mostra = false;
};
QVector<EconomiaAltCad> LeEconomiasAltCad(const QString &alteracao);
// Item 10: "1" water, "2" water and sewer, anything else sewer.
QString TextoServicoAltCad(const QString &codigo);
QString CodigoServicoAltCad(const QString &texto);

// ---- the grid editors' keys ----

// The old key code of a Qt key (Enter 13, Escape 27, arrows 37 to 40...);
// 0 for a key the editors do not compare.
int CodigoTecla(int teclaQt);
// False for the codes that move or edit (no character typed).
bool TeclaDigitavel(int codigo);

} // namespace rq::baixa
