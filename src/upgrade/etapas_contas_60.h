#pragma once
// The steps of the accounts blocks from 6.0.00 on, by name, and what their
// schema work is as operations (the fold of the chain).

#include "upgrade/linhabase.h"
#include "upgrade/passo.h"

#include "platform/db/dinheiro.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>

namespace upgrade {

// Every step of these blocks, by its name; the driver's registry starts
// with them.
QHash<QString, Etapa> etapasContas60();

// The steps of blocks 6.0.18 to 6.0.29, each file's own.
void etapasContas6018(QHash<QString, Etapa> &r);
void etapasContas6018Refis(QHash<QString, Etapa> &r);
void etapasContas6019(QHash<QString, Etapa> &r);
void etapasContas6021(QHash<QString, Etapa> &r);
void etapasContas6025(QHash<QString, Etapa> &r);
void etapasContas6027(QHash<QString, Etapa> &r);
void etapasContas6028(QHash<QString, Etapa> &r);
void etapasContas6029(QHash<QString, Etapa> &r);

// The card-payment menu rows; a marker not blank (blocks 6.0.30 and 6.0.31)
// adds the two entries under the group.
void criaMenusCielo(int &flag, int modo, const QString &banco, const QString &marcador);
// The debt-data trigger as settings CONTROLE 111 and da_controle row 1 say:
// "SIM" makes it (owner's or customer's data by inscreve_proprietario),
// anything else removes it.
void ajustaGatilhoDadosDA(db::Connection &c);
// The settlement-programme tables, programme 1 from the old settings.
void criaTabelasRefis(int &flag, int modo, const QString &banco);

// The shares of a settlement discount V by the debt's fine, interest and
// correction values (absent: no line of that kind): each in proportion,
// rounded to cents, the rounding difference in the fine share.
struct Cotas6018 {
    db::Dinheiro multa, juros, correcao;
};
Cotas6018 reparteDesconto(db::Dinheiro V, const std::array<std::optional<db::Dinheiro>, 3> &a);

// The schema work of block 6.0.00 (tables, columns, keys, functions, view).
Bloco blocoContas6000();
// The schema work of the blocks after it, each on its own.
Bloco blocoContas6013();
Bloco blocoContas6014();
Bloco blocoContas6015();
Bloco blocoContas6016();
Bloco blocoContas6018();
Bloco blocoContas6019();
Bloco blocoContas6021();
Bloco blocoContas6025();
Bloco blocoContas6027();
Bloco blocoContas6028();
Bloco blocoContas6029();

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
