// Around the save of a registration change: the cancellation of the request
// on screen, the debt block of the customer, the warning on a new CPF that
// belongs to a debtor, and the hand-off of a saved request to the transfer.
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/altcad_cancela.h"

#include "common/autorizacao.h"
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/cancelamento.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/botoes_requerimento.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/insercao.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace rq {

namespace {

const char *kTituloCancAC = "Controle de Dados";

} // namespace

// Nothing happens unless CancelamentoLiberado accepts the number on screen together with this
// window's object name.
void FrmAlteracaoCadastral_Integ::cmdCancelar_Click()
{
    if (requests::CancelamentoLiberado(Txtnum_Requerimento->text(), objectName()))
        CancelarReq();
}

// Cancels the request whose number is on screen, then returns the window to its insert state. The
// reset runs even when no number could be read, so the window ends up the same either way.
void FrmAlteracaoCadastral_Integ::CancelarReq()
{
    qint32 numero = 0;
    QString ref;
    // The cancellation reads the request again under a hold of its own.
    Fecha_Tab();
    if (ligacao::LeNumeroMostrado(Txtnum_Requerimento->text(), numero, ref))
        Cancela_Requerimento(numero, ref, false, {}, false);
    Limpar_Variaveis(0);
    // The load of a saved request turns this caption into the update one, so it is put back here.
    CmdDiversos->setText("I&nserir");
    for (QLineEdit *c : {Txtnum_Requerimento, TxtTempoExecucao, TxtCod_Ligacao, TxtSituacao})
        c->clear();
}

bool FrmAlteracaoCadastral_Integ::Verifica_bloqueio(qint16 codigo)
{
    return diversos::Verifica_bloqueio(ConexaoRequerimento(), codigo);
}

// Returns true when the customer is blocked by debts, after telling the user and resetting the
// window. Without a connection code or a request type there is nothing to check, and it returns
// false.
bool FrmAlteracaoCadastral_Integ::VerificaBloqDebUsuario()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty() || tipoReq.codigo == 0)
        return false;
    bool bloqueia = false;
    Protecao p;
    if (!p([&] {
            bloqueia = altcadinteg::BloqueadoPorDebitos(ConexaoRequerimento(), tipoReq.codigo,
                                                        qint32(fixo::ValorNumerico(lig)));
        }))
        return false;
    if (!bloqueia)
        return false;
    caixa::MsgBox(u("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"), caixa::Critico,
                  kTituloCancAC);
    Limpar_Variaveis(1);
    // With the type back at zero, another call leaves at the first test instead of showing the
    // message again.
    tipoReq.codigo = 0;
    return true;
}

// Reports through members, not a return value: vErroGravacao is set when the lookup fails or the
// user declines, and auditoriaCPF_ holds the debtor text when the user goes on.
void FrmAlteracaoCadastral_Integ::VerificaDebitosCPF()
{
    // Cleared first, so a text accepted in an earlier check cannot stay behind when this one finds
    // no debtor.
    auditoriaCPF_.clear();
    std::optional<QString> dono;
    Protecao p;
    if (!p([&] {
            dono = altcadinteg::DonoDevedorDoCpf(ConexaoContas(), ChkAlt_Doc_CIC->isChecked(), MskDoc_CIC->text(),
                                                 MskDoc_CIC_Alt->text(), vDataCorteDebito);
        })) {
        vErroGravacao = true;
        return;
    }
    if (!dono)
        return;
    caixa::Beep();
    if (caixa::MsgBox("Atenção!!!\r" + *dono + "\r\r" + u("Deseja prosseguir?"), caixa::SimNao,
                      kTituloCancAC) != caixa::Yes) {
        vErroGravacao = true;
        return;
    }
    auditoriaCPF_ = *dono;
}

// A message from RepasseTransferencia outranks its repassa flag: it is shown and the answer is
// false. Without a message the flag decides.
bool FrmAlteracaoCadastral_Integ::repassaTransferencia(qint32 numero, const QString &referencia)
{
    const diversos::Repasse r =
        altcadinteg::RepasseTransferencia(ConexaoRequerimento(), ConexaoContas(), numero, referencia,
                                          ChkAlt_ServicoAux->isChecked(), config.leituraComImpConta,
                                          config.tipoRotaLeit);
    if (!r.mensagem.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(r.mensagem, caixa::Critico, kTituloCancAC);
        return false;
    }
    return r.repassa;
}

void FrmAlteracaoCadastral_Integ::AtualizaContaseConsumo(qint32 numero, const QString &referencia)
{
    bool repassa = false;
    Protecao p;
    // A failed check and a plain "no" both end here, before the transfer window is asked for.
    if (!p([&] { repassa = repassaTransferencia(numero, referencia); }) || !repassa)
        return;
    // The transfer window takes it from here, without the save waiting.
    if (!executaAcaoValores("frmDadosParaContaseConsumoTransf",
                            {"1", QString::number(numero), referencia.trimmed()}, this))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "frmDadosParaContaseConsumoTransf");
}

} // namespace rq
