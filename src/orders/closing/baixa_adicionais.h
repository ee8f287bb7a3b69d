#pragma once
// The utility's own extra fields of a connection, as the closing edits
// them: their layout (DadosAdicionaisUsuarioLayout: names, titles, kinds),
// the values row (DADOSADICIONAISUSUARIO, one per request or connection),
// the check of a closing's values and their save in its transaction.
//
// A field name is used in SQL only when it is a plain identifier the values
// table has as a column; values are always bound.

#include "orders/closing/baixa_satelites.h"
#include "orders/closing/editor_celulas.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>

namespace rq::baixa {

// What a cell shows for no value, and a yes/no cell ticked or not.
extern const QString kAdicVazio, kAdicMarcado, kAdicDesmarcado;

struct LayoutAdicional {
    QString chave; // the field as stored, untrimmed
    QString campo, titulo, tipo, itens;
    int tamanho = 0;
    bool aceitaDupl = true;
    bool achou = false;
    bool semTitulo = false; // no title stored: no cell's title names it
};

// The whole layout in its display order.
QVector<LayoutAdicional> LayoutAdicionais(db::Connection &contas);
// The first field of the display order titled `titulo`.
LayoutAdicional LayoutAdicionalPorTitulo(db::Connection &contas, const QString &titulo);
LayoutAdicional LayoutAdicionalPorTitulo(const QVector<LayoutAdicional> &ls, const QString &titulo);
LayoutAdicional LayoutAdicionalDoCampo(const QVector<LayoutAdicional> &ls, const QString &campo);
// The layout's field names that are plain identifiers of the values table.
QStringList CamposAdicionais(db::Connection &contas, const QVector<LayoutAdicional> &ls);
// What the cell's editor takes: the layout's size, never more than the
// column holds (a number: the column's digits, or 100 where the model does
// not know the column).
int LarguraAdicional(const LayoutAdicional &l, bool numerica);
// The editor a field's kind opens (no field: none).
EditorCelulas::Campo CampoAdicional(const LayoutAdicional &l);
// A yes/no field: its cell is centred, blank is unticked.
bool AdicionalSimNao(const QString &tipo);
QString AdicionalEmBranco(const QString &tipo);
// A cell as its column stores it.
QVariant ValorAdicionalGravado(const LayoutAdicional &l, const QString &celula);
// A stored date that means none.
bool DataAdicionalZero(const QString &t);

// Whose rows a unique value may repeat on: the request's own and, with a
// connection, the connection's.
struct DonoAdicionais {
    qint32 numReq = 0;
    QString refReq;
    qint64 ligacao = 0;
};

// The values row of the request, else of its connection: its key as found
// (the request's when neither has one) and the row (empty: none).
struct LidoAdicionais {
    QString onde;
    db::Binds chave;
    db::Rows linha;
};
LidoAdicionais LeAdicionais(db::Connection &contas, const QStringList &campos, const DonoAdicionais &dono);

// The grid as the tab lays it out: a row per field that is a column, in the
// layout's order (each row's field, not found: empty), its cell, and the
// row as the grid shows it for the save.
struct GradeAdicionais {
    QStringList campos;
    QVector<LayoutAdicional> layouts;
    QStringList valores;
    bool semLinha = true; // no values row: the save adds one
    LinhaCarregada carga;
};
// Blank cells (a yes/no cell unticked).
GradeAdicionais GradeAdicionaisVazia(db::Connection &contas);
// The cells as stored for the request (or its connection); a cell typed
// already (`digitados`, by column in lower case) survives a return to the tab.
GradeAdicionais CarregaAdicionais(db::Connection &contas, const DonoAdicionais &dono,
                                  const QMap<QString, QString> &digitados, const QString &banco);
// A choice field's items ("A; B;C": "A", "B", "C").
QStringList ItensAdicionais(const QString &itens);

// The grid as the clerk left it, row by row, and what its check made of it.
struct LinhaAdicional {
    QString titulo, valor;
};
struct DadosAdicionais {
    QVector<LinhaAdicional> linhas;
    // Set by the check: each row that is a column, with its checked value;
    // `grava` when it found no problem (only then the save writes them).
    QVector<std::pair<LayoutAdicional, QString>> campos;
    bool grava = false;
    // The row as the load showed it (none: no load).
    std::optional<LinhaCarregada> carga;
};

// The check before the closing's transaction: 0 none, 1 a malformed value,
// 2 a repeated value (the last kind found decides). Each row's value is
// left as it would be stored (an empty text " ", an empty number "0", a
// number without its blanks and thousands' points); `problemas` lists them.
int ValidaAdicionais(db::Connection &contas, const DonoAdicionais &dono, DadosAdicionais &d, QString &problemas);
// The box that lists the check's problems.
QString TextoProblemasAdicionais(const QString &problemas);

// The checked values through `c`, the closing's transaction: the table held
// while a unique value is checked again; only the cells changed since the
// load. Returns the refusal's text when a unique value was stored meanwhile.
std::optional<QString> GravaAdicionais(db::Connection &c, const DonoAdicionais &dono, const DadosAdicionais &d);

} // namespace rq::baixa
