/*
 * Takes a list of request keys handed over by another window, drops entries that are not 12
 * characters starting with a number, and opens a transfer window for each run of keys.
 */
#include "transfer/lista_chaves.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"

#include "common/janelas.h"

#include <QStringList>
#include <limits>

namespace rq::transf {

void RegistraListaChaves()
{
    registraAcaoValores("TransfereListaRequerimentos", [](const QStringList &valores, QWidget *) {
        QStringList chaves;
        for (const QString &v : valores) {
            bool ok = false;
            if (v.size() == 12 && (v.left(6).toInt(&ok), ok))
                chaves << v;
        }
        // The engine counts its keys in a short: a longer list goes in runs.
        const int porVez = std::numeric_limits<qint16>::max();
        // mid clips the last run: 40000 keys give runs of 32767 and 7233, an empty list none.
        for (int i = 0; i < chaves.size(); i += porVez) {
            InicioTransf in;
            in.vOrigemForm = 2;
            in.vArrayRequerimento = chaves.mid(i, porVez);
            in.vArrayIndice = qint16(in.vArrayRequerimento.size());
            in.vDesconsiderarCritica = false;
            mostraJanela(new FrmDadosParaContaseConsumoTransf(in));
        }
    });
}

} // namespace rq::transf
