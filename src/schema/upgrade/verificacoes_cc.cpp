// The checks of the accounts database's upgrade blocks.
#include "schema/upgrade/verificacao.h"

namespace upgrade {

using namespace monta;

const QVector<Verificacao> &verificacoesContas()
{
    static const QVector<Verificacao> v{};
    return v;
}

} // namespace upgrade
