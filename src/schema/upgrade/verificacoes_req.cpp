// The checks of the request database's upgrade blocks.
#include "schema/upgrade/verificacao.h"

namespace upgrade {

using namespace monta;

const QVector<Verificacao> &verificacoesRequerim()
{
    static const QVector<Verificacao> v{};
    return v;
}

} // namespace upgrade
