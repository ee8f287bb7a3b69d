#include "transfer/registra.h"
#include "transfer/frmdadosparacontaseconsumo.h"

#include "common/janelas.h"

namespace rq::transf {

void Registra()
{
    registraAcao("mnuDadosParaContaseConsumo", [] { FrmDadosParaContaseConsumo::Abre(); });
}

} // namespace rq::transf
