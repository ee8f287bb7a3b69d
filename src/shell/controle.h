#pragma once
// The parameter row (`Controle`), the print-settings row
// (`CONTROLEIMPRESSAO`) and the lock rows of the shared work tables, which
// must exist before any window runs.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QVector>

namespace rq {

// The server's "zero date" that a new parameter row holds in its unset dates.
inline QDateTime DataZeroServidor() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

// Creates a missing parameter row and print-settings row. False only when
// the two systems' last closed months differ while they are integrated (the
// start must stop); a failure reported by the error translator still gives true.
bool TabControle_Verifica();

// The FEBRABAN segment of a sanitation utility, the bar codes' second digit.
inline const QString kSegmentoSaneamento = "2";

// A customer charging kind of a new installation.
struct TipoCobrancaPadrao {
    int codigo;
    const char *descricao;
    bool padrao; // preselected on a new connection
};
const QVector<TipoCobrancaPadrao> &TiposCobrancaPadrao();

// The accounts-side rows a new embedded installation needs and no window of
// ours writes (the accounts program keeps them on a server installation): the
// parameter row with both databases' last closed month set to the month
// before `hoje` and the sanitation segment, and the charging kinds.
// Rows already there are kept.
void Cria_DadosInstalacao(db::Connection &contas, const QDate &hoje);

// Creates the missing lock rows of the shared work tables. Always true.
bool TabCtrlTemp_Verifica();

// False, after telling the clerk, when one of the two open databases exists
// but lacks the tables every window needs (an empty file or schema, or one
// cut short): no window runs on it.
bool BancosComTabelas();

} // namespace rq
