#pragma once
// Printing the customers the last search of frmlocalizar_Usuario found:
// the listing matrix is copied into the shared work table TEMPORARIO2 and
// the template listagemtelaatend prints it. TEMPORARIO2 is one table for
// every workstation, so the print holds the lock row of ctrl_temporario2
// from before the table is emptied until the report has been produced.

#include "platform/db/banco.h"
#include "platform/report/relatorio.h"
#include "search/busca_usuario.h"

#include <QString>
#include <QVector>

namespace rq::search {

// Empties TEMPORARIO2 and writes the listing into it (rows 1 to 99,999, up
// to the first without a row number). Returns the rows written; `ordem`
// gets the report's sort field, by route item for a search by reading route,
// else by connection code. The caller holds the lock row.
int GravaTemporario2(db::Connection &contas, const QVector<LinhaMatriz> &matriz, QString &ordem);

// Sets the report up over TEMPORARIO2, sorted by `ordem`.
void ConfiguraListagem(rpt::Relatorio &r, const QString &ordem);

// The click of "Imprimir": hold, write, ask the destination, print and give
// the lock up on every way out. A lock the clerk gives up waiting for stops
// the print before the work table is touched.
void ImprimeListagemUsuarios(const QVector<LinhaMatriz> &matriz, rpt::Relatorio &r);

} // namespace rq::search
