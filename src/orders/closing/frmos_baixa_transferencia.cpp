// After a closing: the automatic transfer of a ready request into the
// accounts database, the undo of the closing's charge marks when it did not
// go, and the check of today's reconnections (baixa_transferencia). The
// transfer engine is not linked here: it is reached through the window
// registry entry "TransfereRequerimentoBaixa", which answers in this
// window's property "vvVerificaTransfDadosCC".

#include "orders/closing/baixa_transferencia.h"
#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"

namespace rq {

void FrmOS_Baixa::ligaTransferencia()
{
    ganchos.VerificaDesmembramentoNatureza = [this] { return Verifica_OSAbertasVistoria(rsRequerimento); };
    ganchosCommit.AtualizaContaseConsumo = [this](qint32 num, const QString &ref) { AtualizaContaseConsumo(num, ref); };
}

bool FrmOS_Baixa::Verifica_OSAbertasVistoria(const db::Row &req)
{
    return baixa::OSAbertasVistoria(*estado().Conexao_Requerimento, req);
}

void FrmOS_Baixa::AtualizaContaseConsumo(qint32 num, const QString &ref)
{
    vTransfereContas = false;
    db::Connection &c = *estado().Conexao_Requerimento;
    const baixa::PedidoTransferencia p = baixa::PedidoDaBaixa(*this, num, ref);
    // The closing that just committed read its request's type: a type that
    // does not transfer at closing needs nothing read again.
    if (p.propria && vInformaContasCommit && vInformaContasCommit->trimmed() != "A") {
        subVerificaReligacao();
        return;
    }
    baixa::ProntidaoTransferencia r;
    Protecao prot;
    const bool pronto = prot([&] { r = baixa::ProntoParaTransferir(c, p); });
    if (r.aviso)
        mostraRecusa(*r.aviso);
    if (!r.tipo.names().isEmpty())
        rsTipoRequerimento = r.tipo;
    // Not ready: the request waits, and no reconnection check runs.
    if (r.espera)
        return;
    vTransfereContas = r.transfere;
    bool tentou = false;
    // Without integration (level 0) the accounts side takes the request
    // from the printed transfer list: nothing is transferred here.
    if (pronto && vTransfereContas && vNivelIntegSist > 0) {
        vvVerificaTransfDadosCC = true;
        setProperty("vvVerificaTransfDadosCC", true);
        tentou = executaAcaoValores("TransfereRequerimentoBaixa", baixa::ArgumentosTransferencia(*this, p), this);
        if (tentou)
            vvVerificaTransfDadosCC = property("vvVerificaTransfDadosCC").toBool();
    }
    if (tentou && p.propria && !vvVerificaTransfDadosCC) {
        Protecao desfaz;
        desfaz([&] { baixa::DesfazMarcasDaBaixa(c, p.chaveOS); });
    }
    // The refusal named the problem; the clerk must also learn that the
    // closing stands while the transfer is still to be done. No box waits
    // inside a caller's transaction.
    if (tentou && !vvVerificaTransfDadosCC && !vEmTransacao)
        caixa::MsgBox(baixa::MensagemNaoTransferido(num, ref), caixa::Exclamacao, "Controle de Dados");
    subVerificaReligacao();
}

void FrmOS_Baixa::subVerificaReligacao()
{
    Protecao prot;
    prot([&] {
        const QStringList codigos = baixa::ReligacoesPendentes(*estado().Conexao_Contas, QDate::currentDate());
        if (!baixa::RegistraReligacoes(estado().DirExe_Contas, codigos, QDateTime::currentDateTime()))
            return;
        // Inside a closing's transaction the warning waits for its end.
        vAvisoReligacao = true;
        if (estado().Conexao_Requerimento->transactionDepth() == 0)
            avisaReligacao();
    });
}

void FrmOS_Baixa::avisaReligacao()
{
    if (!vAvisoReligacao)
        return;
    vAvisoReligacao = false;
    caixa::MsgBox(u("ATENÇÃO!") + "\r" +
                      u("Alguns usuários que foram religados continuam com a situação desligado! Verifique!"),
                  caixa::Exclamacao, "Controle de dados");
}

} // namespace rq
