/*
 * Holds two replaceable functions, one giving a map image and one queuing a request remotely, and
 * forwards calls to whichever is installed at that moment. Installing replaces the earlier
 * function.
 */
#include "common/pontes_os.h"

namespace rq {

namespace {
// A local static is built on first use, so installing works even during another unit's static
// initialisation.
FonteImagemMapa &fonteMapaOS()
{
    static FonteImagemMapa f;
    return f;
}
FilaReqRemoto &filaRemotaOS()
{
    static FilaReqRemoto f;
    return f;
}
} // namespace

void InstalaImagemMapa(FonteImagemMapa fonte) { fonteMapaOS() = std::move(fonte); }
void InstalaFilaReqRemoto(FilaReqRemoto fila) { filaRemotaOS() = std::move(fila); }
bool ImagemMapaInstalada() { return bool(fonteMapaOS()); }
bool FilaReqRemotoInstalada() { return bool(filaRemotaOS()); }

QString retornaImagemImpressaoReq(qint32 numRequerimento, const QString &dataRef)
{
    return fonteMapaOS() ? fonteMapaOS()(numRequerimento, dataRef) : QString();
}

bool InsereFilaReqRemoto(db::Connection &c, qint32 numRequerimento, const QString &dataRef)
{
    return filaRemotaOS() ? filaRemotaOS()(c, numRequerimento, dataRef) : false;
}

} // namespace rq
