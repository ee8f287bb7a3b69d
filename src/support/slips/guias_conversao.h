#pragma once
// The slips the utility's previous system issued, as the accounts database
// keeps them after the conversion (the view VW_BUSCA_GUIA_CONVERSAO, made
// outside this program), found by number range and year and written to the
// shared print table TEMPORARIO.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db { class Connection; }

namespace rq::suporte {

inline const QString kViewGuiasConversao = "VW_BUSCA_GUIA_CONVERSAO";

// Whether the accounts database has the view.
bool ExisteViewConversao(db::Connection &contas);

// One slip: the twelve grid columns as shown, and its value as stored.
struct LinhaGuia {
    QStringList colunas;
    QVariant valor;
};

// The slips numbered `inicio` to `fim` of `ano`, in number order (values bound).
QVector<LinhaGuia> BuscaGuiasConversao(db::Connection &contas, qint64 inicio, qint64 fim, int ano);

// Empties TEMPORARIO and writes the slips the search of `inicio` to `fim`
// of `ano` finds, as the grid shows them (Indice the row number, Campo01 to
// campo05 the first five columns, memo01 the remark, valor01 the value as
// stored, Campo06 to campo10 the last five), in one transaction while
// holding the table's lock row ctrl_temporario; a refused hold throws the
// lock error.
void GravaTemporarioGuias(db::Connection &contas, qint64 inicio, qint64 fim, int ano);

} // namespace rq::suporte
