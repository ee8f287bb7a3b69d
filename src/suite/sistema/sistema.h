#pragma once
// The suite's questions to the database catalogue and its maintenance
// routines: probes, month-closing copies, the support program's SQL queue,
// the slip-number switch, the work-table clean-up, and the databases beyond
// the suite's two (the collection system's, VELTOR's).

#include "platform/db/banco.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace suite {

// The server's database check for `nome` trimmed; `avisa` non-zero asks for
// its box when the database is missing.
bool Confere_BancoDados(const QString &nome, int &avisa);
// A column of a table (not of a view), names in any case.
bool Existe_Campo(const QString &tabela, const QString &campo, db::Connection &conexao);
// An index of an accounts table, by its name or as the schema names it
// (table "_" name).
bool Existe_Indice(const QString &tabela, const QString &indice);
// A folder or file `nome` inside `pasta`: on the embedded installation a
// folder of this workstation; on PostgreSQL a folder of the server
// (pg_ls_dir, which needs the right to read server files).
bool Existe_PastaServidor(const QString &pasta, const QString &nome);
// The month-closing copies ("CC"/"REQ" + mmyyyy; the open month, after
// `refUltFech`, the current databases) of every month from `dataInicio` to
// `dataFim`. Stops at the first missing one with a box; `meses` the months
// examined.
bool Verifica_BDFechamentoAnexado(const QDate &dataInicio, const QDate &dataFim, const QString &refUltFech,
                                  bool verificaReq, int &meses);

// Queues an SQL command for the support program and starts it on it
// (operation "17" and the queue id), without waiting. The id, 0 when none.
qint64 Enfileira_ComandoSQL(const QString &comando, const QString &modulo, const QString &rotina);
// Compacts the embedded database files ("TODOS" or empty: every suite
// database); PostgreSQL manages its own log and nothing is done there.
void subBDTruncarLOG(const QString &NomeBanco);

// Switches the slip-number triggers of the four guide tables off
// (`desligar` non-zero) or on where they exist, for the caller's open
// transaction only; `forcaDesligar` ends with them off. Only with
// TriggerSeqConta "S"; refused outside a transaction.
void Liga_Desliga_TriggersSeqConta(int desligar, bool &forcaDesligar);
// Drops the workstations' work tables of both databases and empties the
// shared ones; only when no other workstation is connected (else a box names
// the connected ones and nothing is touched; one connecting meanwhile undoes
// the drops of the database not yet done). False when it did not run whole.
bool Limpa_TabelasTemporarias();

// The collection system's local database: opened once, when its folder
// holds Recebime.mdb as an embedded (SQLite) file and its program is there.
void Abre_BDRecebimento();
bool BDRecebimento_Aberto();
QSqlDatabase Conexao_Recebimento();
void Fecha_BDRecebimento(); // tests, and the end of the run

// Where the VELTOR database is: tested once (opened and closed), then
// handed back closed. None after a failure, which a box reports.
struct ConexaoVeltor {
    db::Params params;
    QString banco;
};
std::optional<ConexaoVeltor> Conecta_BDVeltor();

// At the month closing: every personalised agreement it would apply is
// recorded (audit 186) and its stored statement is not run.
void Aplica_ConvenioPersonalizado();
// The date of the last write-off day: the last updated batch or the
// finished collection day, less Controle's subtracted days.
QDate Busca_DataUltBaixa(const QString &nomeForm);

// Which connections Verifica_LeituraComImpressao looks at.
struct FiltroLeitura {
    std::optional<qint32> cod_ligacao;
    std::optional<QString> quadrante_zona;
};
// True, with a box, when connections of the filter are being read and
// billed on the spot right now: the operation must not go on.
bool Verifica_LeituraComImpressao(const FiltroLeitura &filtro);

} // namespace suite
