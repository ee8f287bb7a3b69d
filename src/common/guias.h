#pragma once
// Where each kind of guide lives, and the writing of a guide's payment codes
// into its row, the one way every slip writer stores them.

#include "common/boleto.h"
#include "platform/db/banco.h"

#include <optional>

namespace rq {

// The table of a guide and the columns that identify it.
struct TabelaGuia {
    bool contas = false;         // accounts database; else the request database
    QString tabela;              // empty: no table holds this kind
    QString colTipo, colIndice;  // empty where the table has no such column
    QString colNumero, colReferencia, colValor, colDV;
    bool valida() const { return !tabela.isEmpty(); }
};

// 0/0 a bill, 0/other and 1 a carried-over bill, 3 and 4 an active-debt
// guide, 5 a request's slip.
TabelaGuia Busca_TabelaGuia(int tipo, int indice);
// "col = ? AND ..." locating the guide in its table; appends the values.
QString Monta_FiltroGuia(const TabelaGuia &tabela, const DadosFichaComp &guia, db::Binds &binds);

// Computes the payment codes of a guide and writes them, with its check
// digit, into its row: the collection code, or, when the registered bank
// slip is on (TriggerSeqConta "S"), its registration, nosso número,
// bank-slip bar code and typed line, for `cedente` (read here when null; a
// caller writing many guides reads it once). Writes on `conexao`, by
// default the connection of the guide's database. Inside a transaction
// open on it, that transaction covers the writes: a false answer or a
// database failure (thrown, no box) leaves the caller to roll back, then to
// report. Outside, it runs in a transaction of its own. False when a code
// cannot be built or the row is missing. `controle`: the Controle row of
// the collection code, likewise (LeControleArrecadacao).
bool Grava_CodigosGuia(DadosFichaComp &guia, db::Connection *conexao = nullptr, const DadosCedente *cedente = nullptr,
                       const db::Rows *controle = nullptr);

// The codes Grava_CodigosGuia writes, for a row about to be inserted with
// them: its columns (the check digit's first) and values. The bank slip is
// registered inside the transaction open on `c`. `nossoImpresso`: the nosso
// número the row will hold before the codes ("" for a new row), which a
// slip issued under the banks' former digit rule keeps. None when a code
// cannot be built.
struct CodigosGuia {
    QStringList colunas;
    db::Binds valores;
};
std::optional<CodigosGuia> Calcula_CodigosGuia(DadosFichaComp &guia, db::Connection &c, const QString &nossoImpresso,
                                               const DadosCedente *cedente = nullptr, const db::Rows *controle = nullptr);

} // namespace rq
