#include "common/estado/estado.h"

namespace rq {

namespace {
std::unique_ptr<Estado> gEstado;
}

Estado &estado()
{
    if (!gEstado)
        gEstado = std::make_unique<Estado>();
    return *gEstado;
}

void resetEstado()
{
    gEstado = std::make_unique<Estado>();
}

void ApagaArrayInscricao()
{
    for (QStringList &linha : estado().vArrayInscricao)
        for (QString &t : linha)
            t.clear();
}

QString operadorAuditoria()
{
    return estado().DadosOperador.left(10);
}

QString nomeOperador(const QString &dadosOperador) { return dadosOperador.left(kNomeEntregaOperador).trimmed(); }

} // namespace rq
