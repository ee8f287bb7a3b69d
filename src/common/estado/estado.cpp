/*
 * Holds the run's single state object, built on first use and replaced whole by a reset, so a
 * reference taken before a reset must not be used after it.
 */
#include "common/estado/estado.h"
#include "schema/esquema.h"

namespace rq {

namespace {
std::unique_ptr<Estado> gEstado;

// The registry's texts read the accounts system's key from the settings.
const bool kFonteSistema = [] {
    schema::defineFonteSistemaContas([] { return estado().Sistema_Contas; });
    return true;
}();
} // namespace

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
    // By reference: copies would leave the table's own texts standing.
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
