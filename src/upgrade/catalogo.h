#pragma once
// What a database holds, read from its catalogue: a table's columns (type
// as declared), key and indexes, the views and triggers with the text that
// re-creates them. The rebuild re-makes a table from what is there, and the
// comparer holds it against the model.

#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace upgrade {

struct ColunaLida {
    QString nome;
    QString tipo;       // as tipoSql renders it (the declared text when unknown)
    std::optional<schema::Tipo> tipoModelo;
    bool notNull = false;
    QString padrao;     // the default's literal, casts left out, a quoted number unquoted (to compare)
    QString padraoDeclarado; // casts left out, quotes kept (to declare it again)
    bool identidade = false;
};

struct IndiceLido {
    QString nome;
    QStringList colunas; // empty for an expression
    bool unico = false;
    QString sql;         // statement that re-creates it
};

struct TabelaLida {
    QString nome;
    QVector<ColunaLida> colunas;
    QStringList chave;
    QVector<IndiceLido> indices;
    const ColunaLida *coluna(const QString &nome) const;
    // The definition as the registry would declare it; throws db::Error
    // naming a column whose type the model cannot say.
    schema::Tabela comoModelo() const;
};

// An object re-made from its text: a view or a trigger.
struct ObjetoLido {
    QString nome;
    QString tabela; // triggers: the table it fires on
    QString sql;
};

// The connection's own database: "main" (SQLite) or its schema.
QString esquemaDe(db::Connection &c);

std::optional<TabelaLida> leTabela(db::Connection &c, const QString &tabela);
QStringList tabelasDe(db::Connection &c);
QVector<ObjetoLido> visoesDe(db::Connection &c);
QVector<ObjetoLido> gatilhosDe(db::Connection &c);
QStringList funcoesDe(db::Connection &c); // PostgreSQL only: SQLite's live in the program
bool indiceExiste(db::Connection &c, const QString &nome);
// Views that read the table, directly or through other views, in the order
// they can be dropped (readers of readers first).
QVector<ObjetoLido> visoesDependentes(db::Connection &c, const QString &tabela);

// A column of a table as the catalogue shows it, with the indexes that go
// with it (what a drop or a change of the column needs); none when the table
// or the column is missing.
struct ColunaAtual {
    schema::Coluna coluna;
    QVector<schema::Indice> indices;
    bool texto = false; // a VARCHAR column
};
std::optional<ColunaAtual> colunaAtual(db::Connection &c, const QString &tabela, const QString &nome);

// A default's literal without the casts PostgreSQL adds ('N'::character varying).
QString padraoSemConversao(const QString &padrao);
// The same with a quoted number unquoted ('0' and 0 compare equal).
QString padraoNormalizado(const QString &padrao);

} // namespace upgrade
