#pragma once
// Typed definitions of every table of the suite databases, rendered per
// backend. A table may be declared by several area files: the registry
// keeps one definition holding the union of their columns, and records a
// conflict when two declarations give one column different types.

#include "platform/db/banco.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace schema {

inline const QString kVersaoAtual = "6.0.31";

// Which database a table belongs to: the two suite databases, the local
// settings file, the integration database, the remote work-order database,
// the file of request types built for the web side, the GIS database.
enum class Banco { Contas, Requerim, Local, Integracao, Remoto, Web, Geo };
QString nomeBanco(Banco b); // "CONTAS", "REQUERIM", "LOCAL", "INTEGRACAO", "REMOTO", "REQNET", "GEO"

enum class Kind { Int, SmallInt, TinyInt, BigInt, Bit, Char, VarChar, Text, Numeric, Float, DateTime, Binary, Identity };

struct Tipo {
    Kind kind = Kind::Int;
    int tamanho = 0; // characters, or precision
    int escala = 0;  // decimals
    // Both identity widths are stored alike on either engine (64-bit): a
    // database read back cannot tell them apart, so they compare equal.
    bool operator==(const Tipo &o) const
    {
        return kind == o.kind && (kind == Kind::Identity || (tamanho == o.tamanho && escala == o.escala));
    }
    QString texto() const; // the SQL Server wording, for the inventory
};

inline Tipo Int() { return {Kind::Int}; }
inline Tipo SmallInt() { return {Kind::SmallInt}; }
inline Tipo TinyInt() { return {Kind::TinyInt}; }
inline Tipo BigInt() { return {Kind::BigInt}; }
inline Tipo Bit() { return {Kind::Bit}; }
inline Tipo Char(int n) { return {Kind::Char, n}; }
inline Tipo VarChar(int n) { return {Kind::VarChar, n}; } // n <= 0: max
inline Tipo Text() { return {Kind::Text}; }
inline Tipo Numeric(int p, int s) { return {Kind::Numeric, p, s}; }
inline Tipo Money() { return {Kind::Numeric, 19, 4}; }
inline Tipo Float() { return {Kind::Float}; }
inline Tipo DateTime() { return {Kind::DateTime}; }
inline Tipo Binary() { return {Kind::Binary}; }
inline Tipo Identity() { return {Kind::Identity}; }
// An identity numbered past the 32-bit range (its range checks take 64 bits).
inline Tipo BigIdentity() { return {Kind::Identity, 64}; }

struct Coluna {
    QString nome;
    Tipo tipo;
    bool notNull = false;
    QString padrao; // SQL literal from fixed code
};

struct Indice {
    QString nome;
    QStringList colunas;
    bool unico = false;
    int prefixo = 0; // > 0: the index keeps only the first characters of its one text column
};

// The indexed expression of an index's column, as a query must spell it
// for the index to serve it: the column, or its first characters.
QString expressaoIndice(const Indice &i, const QString &coluna);

// Characters of MENSAGEMCONTEUDO.ConteudoMsg its look-up index keeps: a
// whole text (a letter, an e-mail) may pass what an index entry holds.
inline constexpr int kPrefixoConteudoMsg = 200;

struct Tabela {
    Banco banco = Banco::Contas;
    QString nome;
    QVector<Coluna> colunas;
    QStringList chave;
    QVector<Indice> indices;
    bool modelo = false; // a template of per-workstation tables: not created with the database

    const Coluna *coluna(const QString &nome) const;
};

struct Visao {
    Banco banco;
    QString nome;
    QString sql; // portable SELECT over tables of the same database
};

// A server function: PostgreSQL holds it as written here; SQLite calls the
// same rule in the program (registered on every connection).
struct FuncaoServidor {
    Banco banco;
    QString nome;
    QString postgres;
    bool noPrograma = true; // false: SQLite has none (its callers do the work another way)
};

// A trigger, written for each backend.
struct GatilhoServidor {
    Banco banco;
    QString nome;
    QString tabela;
    QString sqlite, postgres;
};

// An index over an expression (folded or trimmed text) or over part of
// the rows, which a plain column list cannot say: what follows
// "ON <table> " is written for each backend. `preparo`, run before it is
// made, settles the rows a unique one would refuse on an older database.
struct IndiceBusca {
    Banco banco;
    QString nome; // the database's own, lower case
    QString tabela;
    bool unico = false;
    QString sqlite, postgres;
    QString preparo;
    const QString &corpo(db::Backend b) const { return b == db::Backend::SQLite ? sqlite : postgres; }
};
// CREATE [UNIQUE] INDEX IF NOT EXISTS <nome> ON <tabela> <corpo>.
QString sqlIndiceBusca(const IndiceBusca &i, db::Backend backend);

// A registry text holds this literal where the accounts system's key
// (ControleTelas.Sistema) goes, the key coming from the program's settings;
// a text quoting that SQL holds it with its quotes doubled.
inline const QString kMarcaSistema = "'{SISTEMA_CONTAS}'";
// The key: the one the settings give once they are read, "SysKVTContas"
// before (a program that reads none).
QString sistemaContas();
void defineFonteSistemaContas(std::function<QString()> fonte);
// The text with the key in place of the mark.
QString comSistema(QString sql);

// A row a fresh database holds from the start and the upgrade writes when
// missing: reference rows, settings and one-time marks. Found by its key;
// `valores` are written and held by the model checks, `iniciais` only
// written (an operator may change them later).
using Pares = QVector<QPair<QString, QVariant>>;
struct Linha {
    Banco banco = Banco::Contas;
    QString tabela;
    Pares chave;
    Pares valores;
    Pares iniciais;
};

class Registro;

// Fluent declaration of one table.
class Def {
public:
    Def(Registro &r, Tabela &t) : r_(r), t_(t) {}
    Def &col(const QString &nome, Tipo tipo, bool notNull = false, const QString &padrao = {});
    Def &chave(const QStringList &cols);
    Def &indice(const QString &nome, const QStringList &cols, bool unico = false);
    // An index over the first `caracteres` characters of a long text column.
    Def &indicePrefixo(const QString &nome, const QString &coluna, int caracteres);
    Def &modelo();
private:
    Registro &r_;
    Tabela &t_;
};

class Registro {
public:
    Def tabela(Banco banco, const QString &nome);
    void visao(Banco banco, const QString &nome, const QString &sql);
    void funcao(Banco banco, const QString &nome, const QString &postgres, bool noPrograma = true);
    void gatilho(Banco banco, const QString &nome, const QString &tabela, const QString &sqlite, const QString &postgres);
    void linha(Banco banco, const QString &tabela, const Pares &chave, const Pares &valores, const Pares &iniciais = {});
    void indiceBusca(const IndiceBusca &i);
    const QVector<Tabela> &tabelas() const { return tabelas_; }
    const QVector<Visao> &visoes() const { return visoes_; }
    const QVector<FuncaoServidor> &funcoes() const { return funcoes_; }
    const QVector<GatilhoServidor> &gatilhos() const { return gatilhos_; }
    const QVector<IndiceBusca> &indicesBusca() const { return indicesBusca_; }
    const FuncaoServidor *buscaFuncao(const QString &nome) const;
    const QVector<Linha> &linhas() const { return linhas_; }
    // A declared row by its table and key (values compared as declared).
    const Linha &buscaLinha(Banco banco, const QString &tabela, const Pares &chave) const;
    // A table by name; two databases may hold tables of one name
    // (Espelho_conta, faturamento, ...): name the database then.
    const Tabela *busca(const QString &nome) const;
    const Tabela *busca(Banco banco, const QString &nome) const;
    QStringList conflitos() const { return conflitos_; }
private:
    friend class Def;
    QVector<Tabela> tabelas_;
    QVector<Visao> visoes_;
    QVector<FuncaoServidor> funcoes_;
    QVector<GatilhoServidor> gatilhos_;
    QVector<IndiceBusca> indicesBusca_;
    QVector<Linha> linhas_;
    QStringList conflitos_;
};

// Every table and view of the system, declared once per run.
const Registro &registro();

// DDL for one table under the given (possibly qualified) name.
QStringList ddlTabela(const Tabela &t, db::Backend backend, const QString &nomeQualificado);
QString tipoSql(const Tipo &t, db::Backend backend);
// The name an index of `tabela` takes in the database: the table's name
// first, so two tables' indexes never clash (and at most 63 characters).
QString nomeIndiceSql(const QString &tabela, const Indice &i);

// Creates the two suite databases named contas/requerim, fresh, at the
// current version, with their reference rows. Existing ones are replaced.
void criaBancos(const db::Params &p, const QString &contas = "CONTAS", const QString &requerim = "REQUERIM");
// Creates the tables of one role in a database open on the connection.
void criaTabelas(db::Connection &c, Banco banco, const QString &dbName = {});
// Creates, fresh, one database of another role (integration, remote
// work orders, web file, GIS) under the given name, with its tables.
void criaBancoAvulso(const db::Params &p, Banco banco, const QString &dbName);
// An empty suite database of that name (an existing one is replaced).
void criaBancoVazio(const db::Params &p, const QString &dbName);
// Drops one suite database (file or schema).
void apagaBanco(const db::Params &p, const QString &dbName);

} // namespace schema
