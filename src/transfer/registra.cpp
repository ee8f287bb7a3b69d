#include "transfer/registra.h"
#include "transfer/frmdadosparacontaseconsumo.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"

#include "common/janelas.h"

#include <QStringList>

namespace rq::transf {

void Registra()
{
    registraAcao("mnuDadosParaContaseConsumo", [] { FrmDadosParaContaseConsumo::Abre(); });

    // A request window hands one request over (origin, number, reference)
    // and goes on: the engine's window runs and closes by itself.
    registraAcaoValores("frmDadosParaContaseConsumoTransf", [](const QStringList &v, QWidget *) {
        if (v.size() < 3)
            return;
        bool origemOk = false, numOk = false;
        const qint16 origem = v[0].toShort(&origemOk);
        const qint32 num = v[1].toInt(&numOk);
        if (!origemOk || !numOk || v[2].trimmed().size() != 6)
            return;
        mostraJanela(new FrmDadosParaContaseConsumoTransf(UmRequerimento(num, v[2].trimmed(), origem)));
    });
}

} // namespace rq::transf
