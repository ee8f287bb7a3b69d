#pragma once
// Hand-off points through which the work-order printing reaches windows of
// other areas without including them: the map window that draws a request's
// location, and the remote work-order queue. The area that owns each one
// installs it; until then the printing makes no map image and the remote
// system counts as not in use.

#include "platform/db/banco.h"

#include <QString>
#include <functional>

namespace rq {

// Path of a JPEG image of the request's location (number, "yyyymm"), or an
// empty text when none could be made. The caller deletes the file.
using FonteImagemMapa = std::function<QString(qint32 numRequerimento, const QString &dataRef)>;
// Queues a request for the remote work-order system through the connection
// that holds the caller's transaction; false when it was not queued.
using FilaReqRemoto = std::function<bool(db::Connection &c, qint32 numRequerimento, const QString &dataRef)>;

// An empty function removes what was installed.
void InstalaImagemMapa(FonteImagemMapa fonte);
void InstalaFilaReqRemoto(FilaReqRemoto fila);

bool ImagemMapaInstalada();
bool FilaReqRemotoInstalada();

// Empty text / false while nothing is installed.
QString retornaImagemImpressaoReq(qint32 numRequerimento, const QString &dataRef);
bool InsereFilaReqRemoto(db::Connection &c, qint32 numRequerimento, const QString &dataRef);

} // namespace rq
