#pragma once
// The formula language of the report templates and of the printing windows:
// {Table.column} fields, {@name} formulas, {?name} parameters (sub-report
// links), text, number and date literals, comparisons, and/or/not, in, and
// a few functions. A selection formula becomes bound SQL; field texts,
// conditions and totals are evaluated in memory.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/report/erro.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace rpt {

// One value: numbers are fixed-point with four decimals, as money is.
struct Valor {
    enum Tipo { Nulo, Texto, Numero, Data, Logico, Binario };
    Tipo tipo = Nulo;
    QString texto;
    db::Dinheiro numero;
    QDateTime data;
    bool logico = false;
    QByteArray bytes;

    static Valor deTexto(const QString &t) { Valor v; v.tipo = Texto; v.texto = t; return v; }
    static Valor deNumero(db::Dinheiro n) { Valor v; v.tipo = Numero; v.numero = n; return v; }
    static Valor deInteiro(qint64 n) { return deNumero(db::Dinheiro::deInteiro(n)); }
    static Valor deData(const QDateTime &d) { Valor v; v.tipo = d.isValid() ? Data : Nulo; v.data = d; return v; }
    static Valor deLogico(bool b) { Valor v; v.tipo = Logico; v.logico = b; return v; }
    static Valor deBytes(const QByteArray &b) { Valor v; v.tipo = Binario; v.bytes = b; return v; }
    // A database value; texts in the stored date form become dates.
    static Valor deBanco(const QVariant &v);

    bool nulo() const { return tipo == Nulo; }
    QString exibe() const { return formata(*this, {}); }
    // As a bound SQL value.
    QVariant paraBanco() const;

    static QString formata(const Valor &v, const QString &formato);
};

struct No;
using NoPtr = std::shared_ptr<const No>;

struct No {
    enum Tipo { Literal, Campo, Formula, Parametro, Unario, Binario, Funcao, Lista, Intervalo };
    Tipo tipo = Literal;
    QString nome;              // operator, function, formula or parameter name
    QString tabela, coluna;    // fields
    Valor valor;               // literals
    QVector<NoPtr> filhos;
    int pos = 0;               // position in the text, for messages
    int prof = 1;              // depth of the tree below, this node included
};

// Deeper formulas are refused: evaluation and SQL generation recurse.
inline constexpr int kProfundidadeMaxima = 200;

// Parses a formula; throws Erro with the position of the fault.
NoPtr analisa(const QString &texto);

// A text literal of the formula language that reads back as exactly `texto`,
// for windows that put a typed value into a formula.
QString textoFormula(const QString &texto);

// What a formula refers to.
struct Referencias {
    QList<QPair<QString, QString>> campos; // table, column as written
    QSet<QString> formulas;                // lower case
    QSet<QString> parametros;              // lower case, without '?'
    QSet<QString> especiais;               // lower case: pagenumber, totalpagecount, ...
};
void referencias(const No &no, Referencias &out);

// What an evaluation sees.
class Ambiente {
public:
    virtual ~Ambiente() = default;
    virtual Valor campo(const QString &tabela, const QString &coluna) const = 0;
    virtual Valor formula(const QString &nome) const = 0;
    virtual Valor parametro(const QString &nome) const = 0;
    // Sum, Count, Maximum, Minimum, Average over the rows in scope.
    virtual Valor agrega(const QString &funcao, const No &argumento) const;
    // PageNumber, TotalPageCount, RecordNumber, PrintDate, ...
    virtual Valor especial(const QString &nome) const;
};

Valor avalia(const No &no, const Ambiente &amb);
// A condition: true only for a true logical value.
bool verdadeiro(const No &no, const Ambiente &amb);

// A formula turned into SQL with bound values. Fields are resolved to SQL
// column expressions by `coluna`; parts without fields are evaluated here.
struct Sql {
    QString texto;
    db::Binds binds;
};
using ResolveCampo = std::function<QString(const QString &tabela, const QString &coluna)>;
Sql paraSql(const No &no, bool sqlite, const ResolveCampo &coluna, const Ambiente &constantes);
Sql paraSql(const No &no, const db::Dialect &dialeto, const ResolveCampo &coluna, const Ambiente &constantes);

} // namespace rpt
