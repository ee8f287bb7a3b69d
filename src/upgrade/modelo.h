#pragma once
// The schema of one database as the upgrade sees it: the registry's tables
// and views, plus what the registry does not hold (functions and triggers,
// written per backend, and the seed rows the steps add). Operations change
// it alongside the database; the comparer holds a database against it.

#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace upgrade {

// Statements of one object for each backend. A function with no SQLite
// statements lives in the program (registered with each connection).
struct PorBanco {
    QStringList sqlite, postgres;
    const QStringList &para(db::Backend b) const { return b == db::Backend::SQLite ? sqlite : postgres; }
};

struct Funcao {
    QString nome;
    PorBanco criacao;
    bool noPrograma = true; // with no SQLite statements: false, SQLite has none at all
};

struct Gatilho {
    QString nome;
    QString tabela;
    PorBanco criacao;
};

// A row a step adds when missing, found by its key; the other values are
// compared when given.
struct Semente {
    QString tabela;
    QVector<QPair<QString, QVariant>> chave;
    QVector<QPair<QString, QVariant>> valores;
    QString texto() const; // "tabela (col=valor, ...)"
};

struct Modelo {
    schema::Banco banco = schema::Banco::Contas;
    QVector<schema::Tabela> tabelas;
    QVector<schema::Visao> visoes;
    QVector<Funcao> funcoes;
    QVector<Gatilho> gatilhos;
    QVector<schema::IndiceBusca> indicesBusca; // expression and partial indexes
    QVector<Semente> sementes;

    // The registry's tables (templates left out), views, functions,
    // triggers, search indexes and rows of one database.
    static Modelo doRegistro(schema::Banco banco);

    schema::Tabela *tabela(const QString &nome);
    const schema::Tabela *tabela(const QString &nome) const;
    const schema::Visao *visao(const QString &nome) const;
    const Funcao *funcao(const QString &nome) const;
    const Gatilho *gatilho(const QString &nome) const;
    const schema::IndiceBusca *indiceBusca(const QString &nome) const;
    int semente(const Semente &s) const; // position, -1 when absent
};

// A function or trigger of the registry, by name; throws db::Error when
// the registry has none.
Funcao funcaoRegistrada(const QString &nome);
Gatilho gatilhoRegistrado(const QString &nome);
// The registry's search indexes of one database.
QVector<schema::IndiceBusca> indicesBuscaRegistrados(schema::Banco banco);

bool mesmoNome(const QString &a, const QString &b);
// Two lists of names, in order, letter case aside.
bool mesmosNomes(const QStringList &a, const QStringList &b);

// The statements with the accounts system's key in place of its mark.
QStringList comSistema(QStringList sql);

// Adds the seed row (key and values) to its table.
void insereSemente(db::Connection &c, const Semente &s);

// The model as text, one object a line in a fixed order (tables and their
// columns, keys and indexes; views; functions; triggers; search indexes;
// seed rows), with
// the SQL Server wording of the types. Columns go in their order, or by
// name (a column dropped and added back ends last in a table).
QString descreve(const Modelo &m, bool colunasPorNome = false);

} // namespace upgrade
