#pragma once
// The panel's listing of the tab shown (cmdImprimirListagem), free of
// widgets: the lines the window copies from its grid into its work table,
// the header that repeats the active filters, and the report set-up.

#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::painel {

// One line of the work table: the grid row number and its columns
// (campo01..campo10, memo01..memo03) by name.
struct LinhaListagem {
    int linha = 0;
    QMap<QString, QString> campos;
};

// Empties the work table and writes the lines (Indice the row number in
// six digits, valor12 1), in one transaction. Texts are cut to the columns'
// widths.
void GravaListagem(db::Connection &c, const QString &tabela, const QVector<LinhaListagem> &linhas);

// The filters the header repeats.
struct FiltrosListagem {
    QString dataInicial, dataFinal;    // as typed in the period boxes
    bool somenteMonitoradas = false;
    QStringList grupos, subgrupos;     // entries selected in the lists
    QString grupoBairro;               // empty unless ticked and chosen
    bool emExecucao = false, agendadas = false, prorrogadas = false, vistorias = false;
};
// The header of the monitoring grid (`completo`) or of the team grid
// (without the four "SOMENTE" parts).
QString CabecalhoListagem(const FiltrosListagem &f, bool completo);

// The report over CONTROLEIMPRESSAO and the work table: the team grid's
// template (`equipe`) has only the header formula; the other also says
// whether the collector mode is on.
void ConfiguraListagemPainel(rpt::Relatorio &r, const QString &tabela, bool equipe, bool coletor,
                             const QString &cabecalho);

} // namespace rq::painel
