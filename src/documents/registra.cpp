#include "documents/registra.h"
#include "documents/protocol/frmprotocolo.h"

#include "common/janelas.h"

namespace rq::documentos {

void Registra()
{
    registraJanela("mnuProtocolo", [] { return new FrmProtocolo; });
}

} // namespace rq::documentos
