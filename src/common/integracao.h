#pragma once
// Guides handed to an outside collection system: its database (named by
// setting CONTROLE 19) holds IntegracaoQvnST, one row per guide, and
// IntegracaoQvnCP. Registering a guide also touches the guide's own row so
// that its slip-number triggers run.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>

namespace rq {

// The integration database's name: the first 30 characters of
// ParamControle019, trimmed; empty when the integration is not set.
QString NomeBancoIntegracao();

// The open integration connection, or nullptr.
db::Connection *Conexao_Integracao();

// Opens the integration database and creates its two tables when they are
// missing. Failures are ignored (the connection stays closed and the first
// registration reports it). True when open.
bool Abre_ConexaoIntegracao();
void Fecha_ConexaoIntegracao();

// True when the table cannot be read on the integration connection.
bool Falta_TabelaIntegracaoST();
bool Falta_TabelaIntegracaoCP();

// The number a guide is recorded under: the fourth- and third-last
// characters (the century of a 14-character key) are dropped when the
// registered slip is on ("S"), or for guides of kind 4 ("J"), 3 ("A") or
// both ("D").
QString NumeroGuiaIntegracao(const QString &numGuia, const QString &triggerSeqConta);

// Touches the guide's row (14-character key: kind, index, number, month and
// year; 11 characters get "000") and, when the integration is set and the
// official databases are open, records the guide in IntegracaoQvnST or
// updates its due date and value. `dataVencimento` is "dd/mm/yyyy" or
// "yyyy-mm-dd". Failures go to the error translator.
void Registra_GuiaIntegracao(qint32 codLigacao, const QString &nome, const QString &numGuia,
                             const QString &dataVencimento, const db::Dinheiro &valor);

} // namespace rq
