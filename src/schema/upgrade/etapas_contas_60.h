#pragma once
// The steps of the accounts blocks from 6.0.00 on, by name, and what their
// schema work is as operations (the fold of the chain).

#include "schema/upgrade/linhabase.h"
#include "schema/upgrade/passo.h"

#include <QHash>
#include <QString>
#include <optional>

namespace upgrade {

// Every step of these blocks, by its name; the driver's registry starts
// with them.
QHash<QString, Etapa> etapasContas60();

// The schema work of block 6.0.00 (tables, columns, keys, functions, view).
Bloco blocoContas6000();
// The schema work of the blocks after it, each on its own.
Bloco blocoContas6013();
Bloco blocoContas6014();
Bloco blocoContas6015();
Bloco blocoContas6016();

// A negotiation service's settings text in the 20-place layout (an older
// one of up to 17 places converted; 18 or more: as it is). Throws when the
// old text's counts are not numbers.
QString servicoNegociacao20(QString t);

// The server's check-digit answers of the accounts database's functions:
// 'S', 'N', or nothing (NULL) for a NULL CNPJ. The same rules run as
// registered SQLite functions and as their PL/pgSQL twins.
QString cpfValidoServidor(const std::optional<QString> &cpf);
std::optional<QString> cnpjValidoServidor(const std::optional<QString> &cnpj);

// Whether the engine, by the version it reports (SQLite "3.40.1", PostgreSQL
// server_version_num), holds what these blocks make: SQLite 3.35 or later,
// PostgreSQL 12 or later.
bool motorAceito(db::Backend b, const QString &versao);

// Registers the accounts database's SQLite functions on a connection opened
// before this module was loaded (later ones get them by themselves).
void preparaFuncoesContas60(db::Connection &c);

namespace teste {
// The number of open slips above which the first registration numbers them
// in monthly runs (800000 unless a test sets it; 0 puts it back).
void defineLimiteNumeracao(int limite);
} // namespace teste

} // namespace upgrade
