#pragma once
// The result print the supervisor screen asks for (its button
// `cmdResultadoOS`, handed over as "FrmSupervisao_OS.ResultadoOS" with the
// order's number, year, check digit and the screen's work table): the
// consultation's result template for one order, its plot row, its
// photographs and audit 240.
//
// The photographs go into TempAdvanced, which every workstation shares: a
// print replaces only the rows of the order it prints, in one transaction,
// so two prints of different orders at once keep each their own.

#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rq::consulta {

// The order's photographs among the files of `pasta` (listing order).
QStringList FotosResultadoSupervisao(const QString &pasta, qint32 numOS, int anoOS, int dvOS);
// A photograph shrunk to 0.15 of its size, as JPEG of quality 50, in memory;
// empty with `erro` ("ERROR: ...") when the file cannot be read.
QByteArray FotoReduzidaSupervisao(const QString &arquivo, QString *erro = nullptr);
// Replaces the order's TempAdvanced rows with its photographs (folder and
// name upper-cased in Observacao). An unreadable file keeps its row and
// place without the image, and is reported in `erros`.
void GravaFotosSupervisao(db::Connection &contas, qint32 numOS, int anoOS, const QString &pasta,
                          const QStringList &arquivos, QStringList *erros = nullptr);

// The whole print. False when nothing was printed (no order, Cancel, a
// failure the error translator told).
bool ImprimeResultadoSupervisao(rpt::Relatorio &RptPrint, qint32 numOS, int anoOS, int dvOS,
                                const QString &tabelaTemp);
// The report object the hand-off prints with (its last document for tests).
rpt::Relatorio &RelatorioResultadoSupervisao();

} // namespace rq::consulta
