#include "orders/returns/importacao.h"

namespace rq::retorno {

bool Importadados(EstadoBaixa &, const QString &, const QString &, const JanelaImportacao &)
{
    return false;
}

bool ImportadadosWEBAPI(EstadoBaixa &, const QString &, const QString &, const JanelaImportacao &)
{
    return false;
}

} // namespace rq::retorno
