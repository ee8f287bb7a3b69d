#pragma once
// Set-up rows for tables whose columns are NOT NULL without a default: the
// columns a bench leaves out take a blank of their kind.

#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QString>
#include <QStringList>

struct BrancosBench {
    QString colunas; // ", col, col" to append to the INSERT's column list
    QString valores; // ", v, v" to append to its SELECT or VALUES
};

// The NOT NULL columns without a default of `tabela` that `dadas` (a comma
// list) does not name.
inline BrancosBench brancosBench(const db::Connection &c, const QString &tabela, const QString &dadas,
                                 schema::Banco banco = schema::Banco::Contas)
{
    QStringList nomes;
    for (const QString &n : dadas.split(','))
        nomes << n.trimmed();
    BrancosBench b;
    for (const schema::Coluna &col : schema::registro().busca(banco, tabela)->colunas) {
        if (!col.notNull || !col.padrao.isEmpty() || col.tipo.kind == schema::Kind::Identity ||
            nomes.contains(col.nome, Qt::CaseInsensitive))
            continue;
        const schema::Kind k = col.tipo.kind;
        b.colunas += ", " + col.nome;
        b.valores += k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text ? QString(", ''")
                     : k != schema::Kind::DateTime                                                  ? QString(", 0")
                     : c.backend() == db::Backend::SQLite ? QString(", '2023-01-01 00:00:00'")
                                                          : QString(", TIMESTAMP '2023-01-01 00:00:00'");
    }
    return b;
}
