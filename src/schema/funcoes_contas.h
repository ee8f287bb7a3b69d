#pragma once
// The accounts database's diagnostics view and the two server functions it
// calls (the processing month, the auxiliary ICMS service). Their texts hold
// the system key's mark (kMarcaSistema).

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_context;

namespace schema {

// The view as the registry declares it, and the older text of two rows
// fewer (no reading problems, no version row) an upgrade made first.
QString sqlDiagnostico();
QString sqlDiagnosticoAnterior();

// The text an SQLite function answers; nothing: NULL.
void resultadoSqlite(sqlite3_context *ctx, const std::optional<QString> &s);

// The federal departments whose connections count as "PUB FEDERAL", as a
// list for IN (...).
QString secretariasFederais();

// Registers the two functions on an SQLite connection (every connection
// opened after the registry is read gets them by itself).
void registraFuncoesContas(sqlite3 *db);

} // namespace schema
