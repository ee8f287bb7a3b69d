#pragma once
// Columns the registry declares NOT NULL that a database made by an older
// installation may still hold nullable: our own last block of each chain
// makes them NOT NULL where no row holds NULL there.

#include "upgrade/operacoes.h"

#include <QStringList>
#include <QVector>
#include <cstdint>

namespace upgrade {

struct ColunaNaoNula {
    const char *tabela, *coluna;
};

// Whether the database holds the column and lets it be NULL.
bool aindaAnulavel(db::Connection &c, const QString &tabela, const QString &coluna);

// The column made NOT NULL, its type kept, its default the registry's when
// the registry gives one (else the database's). Rows holding NULL
// there leave it as it is (no value is made up for them) and one line of
// the upgrade log of database `tipo` says so.
void tornaNaoNula(Contexto &ctx, std::uint8_t tipo, const QString &tabela, const QString &coluna);

// "table.column" of each, the names as the registry spells them: what the
// model check leaves to that block.
QStringList nomesNaoNulas(schema::Banco banco, const QVector<ColunaNaoNula> &colunas);

} // namespace upgrade
