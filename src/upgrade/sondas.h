#pragma once
// Catalogue probes of the upgrade steps and the request database's own
// settings routine. The probes ask through the process-wide connections:
// the accounts database (…CC) or the request database (…Req). A probe that
// cannot answer throws: the calling step stops at its box, rather than
// taking the object for present or absent and going on.

#include <QString>

namespace rq {

// Whether the table (tipoObjeto "U") or view ("V") has the column; names in any case.
bool Existe_CampoCC(const QString &tabela, const QString &coluna, const QString &tipoObjeto = "U");
// Functions only: a procedure or a view of the name gives false.
bool Existe_FuncaoCC(const QString &nome);
bool Existe_TriggerCC(const QString &nome);
bool Existe_BancoDados(const QString &nome);
// User tables of the request database only: a view with the column gives false.
bool Existe_CampoReq(const QString &tabela, const QString &coluna);
bool Existe_FuncaoReq(const QString &nome);
// Mode 0 asks through the accounts connection, naming the request database;
// any other mode asks the request connection.
bool Existe_TriggerReq(const QString &nome, int modo);

// The request database's ControleTelas (not the accounts one), never
// audited: grava writes `valor` under the key (adding the row once) and
// gives ""; a read gives the value, "" for a missing row or a NULL value.
// Runs on the request connection, inside its open transaction if any.
QString LeGrava_ControleTelasReq(bool grava, const QString &sistema, const QString &tela, int indice,
                                 const QString &valor = {});

} // namespace rq
