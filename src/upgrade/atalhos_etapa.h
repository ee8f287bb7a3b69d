#pragma once
// The shorthands the files of upgrade steps write their rows and tables
// with. Each family of steps takes them into its own namespace by name
// (using-declarations), so a block's file can still keep a short helper of
// its own under another signature.

#include "upgrade/passo.h"

namespace upgrade::atalhos {

// A step's row of texts, the version as the status text starts with it.
inline Passo passo(const QString &nome, const QString &versao, const QString &rotulo, const QString &L, const QString &L2 = {},
                   Tratador t = Tratador::Quadro)
{
    return {nome, versao, rotulo, L, L2, t};
}

inline schema::Coluna col(const QString &nome, schema::Tipo tipo, bool notNull = false, const QString &padrao = {})
{
    return {nome, tipo, notNull, padrao};
}

// A table as a step creates it (no key: the key is named apart or added later).
inline schema::Tabela tabela(const QString &nome, QVector<schema::Coluna> colunas, QStringList chave = {},
                             QVector<schema::Indice> indices = {}, schema::Banco banco = schema::Banco::Contas)
{
    schema::Tabela t;
    t.banco = banco;
    t.nome = nome;
    t.colunas = std::move(colunas);
    t.chave = std::move(chave);
    t.indices = std::move(indices);
    return t;
}

} // namespace upgrade::atalhos
