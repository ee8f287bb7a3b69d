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

// Every NULL clause of a registry table brought to the registry's in one
// ALTER: NOT NULL where no row holds NULL (a column with such rows stays, and
// one line of the upgrade log says so), NULL where the registry allows it.
void alinhaNulidade(Contexto &ctx, std::uint8_t tipo, const QString &tabela);
// Whether a column of the table still has another NULL clause than the
// registry's (rows holding NULL or not).
bool nulidadeDifere(db::Connection &c, std::uint8_t tipo, const QString &tabela);

// "table.column" of each, the names as the registry spells them: what the
// model check leaves to that block.
QStringList nomesNaoNulas(schema::Banco banco, const QVector<ColunaNaoNula> &colunas);

} // namespace upgrade
