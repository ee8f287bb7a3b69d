#include "consult/registra.h"
#include "consult/frmrequerimentoconsulta.h"

#include "common/janelas.h"

namespace rq::consulta {

void Registra()
{
    registraAcao("mnuConsulta", [] { FrmRequerimentoConsulta::Abre(); });
    registraAcaoValor("FrmRequerimentoConsulta", [](const QString &numero) { FrmRequerimentoConsulta::Consulta(numero); });
}

} // namespace rq::consulta
