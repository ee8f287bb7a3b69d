#include "transfer/registra.h"
#include "transfer/frmdadosparacontaseconsumo.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"

#include "common/janelas.h"

#include <QStringList>
#include <QVariant>
#include <memory>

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

    // The closing window's automatic transfer of one request (number,
    // reference, order key, seal record, "1" when the caller holds the
    // transaction): run at once, and the caller's property
    // "vvVerificaTransfDadosCC" says whether the request went.
    registraAcaoValores("TransfereRequerimentoBaixa", [](const QStringList &v, QWidget *chamador) {
        bool numOk = false;
        const qint32 num = v.value(0).toInt(&numOk);
        if (v.size() < 5 || !numOk || v[1].trimmed().size() != 6)
            return;
        InicioTransf in = UmRequerimento(num, v[1].trimmed(), 1);
        in.vNumOSBaixa = v[2];
        in.vInfoLacreOS = v[3];
        in.vDesconsideraTransaction = v[4] == "1";
        in.vOrigemFrmBaixaOS = true;
        in.vDesconsiderarCritica = false;
        auto naoFoi = std::make_shared<bool>(false);
        in.naoTransferido = [naoFoi] { *naoFoi = true; };
        auto *w = new FrmDadosParaContaseConsumoTransf(in);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->InicioAtualizacao();
        const MotorTransf &m = w->motor();
        // Without integration nothing was to go: the caller's answer stays.
        if (m.semIntegracao()) {
            w->close();
            return;
        }
        const bool foi = m.iniciada() && m.vHouveTransf && !m.vErroTransf && !m.vHouveErro && !*naoFoi;
        if (chamador)
            chamador->setProperty("vvVerificaTransfDadosCC", foi);
        w->close();
    });
}

} // namespace rq::transf
