// Around the save of a registration change: the cancellation of the request
// on screen, the debt block of the customer, the warning on a new CPF that
// belongs to a debtor, and the hand-off of a saved request to the transfer.
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/consultas_altcad.h"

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

void FrmAlteracaoCadastral_Integ::cmdCancelar_Click()
{
    if (requests::CancelamentoLiberado(Txtnum_Requerimento->text(), objectName()))
        CancelarReq();
}

void FrmAlteracaoCadastral_Integ::CancelarReq()
{
    qint32 numero = 0;
    QString ref;
    // The cancellation reads the request again under a hold of its own.
    Fecha_Tab();
    if (ligacao::LeNumeroMostrado(Txtnum_Requerimento->text(), numero, ref))
        Cancela_Requerimento(numero, ref, false, {}, false);
    Limpar_Variaveis(0);
    CmdDiversos->setText("I&nserir");
    for (QLineEdit *c : {Txtnum_Requerimento, TxtTempoExecucao, TxtCod_Ligacao, TxtSituacao})
        c->clear();
}

bool FrmAlteracaoCadastral_Integ::Verifica_bloqueio(qint16 codigo)
{
    return diversos::Verifica_bloqueio(ConexaoRequerimento(), codigo);
}

bool FrmAlteracaoCadastral_Integ::VerificaBloqDebUsuario()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty() || vCodRequerimento == 0)
        return false;
    const qint32 cod = qint32(fixo::ValorNumerico(lig));
    bool bloqueia = false;
    Protecao p;
    if (!p([&] {
            bloqueia = Verifica_bloqueio(vCodRequerimento);
            if (bloqueia) {
                // A customer without CPF is never blocked.
                const QString cpf = Busca_DocCIC(cod);
                bloqueia = !cpf.trimmed().isEmpty() && Verifica_DebitosCPF(cod, cpf);
            }
        }))
        return false;
    if (!bloqueia)
        return false;
    caixa::MsgBox(u("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"), caixa::Critico,
                  kTituloCancAC);
    Limpar_Variaveis(1);
    vCodRequerimento = 0;
    return true;
}

void FrmAlteracaoCadastral_Integ::VerificaDebitosCPF()
{
    auditoriaCPF_.clear();
    const QString novo = MskDoc_CIC_Alt->text().trimmed();
    if (!ChkAlt_Doc_CIC->isChecked() || novo.isEmpty() || novo == "0")
        return;
    const QString digitos = Somente_Numeros(novo);
    if (digitos == Somente_Numeros(MskDoc_CIC->text()))
        return;
    std::optional<db::Row> r;
    Protecao p;
    if (!p([&] { r = altcadinteg::DevedorDoCpf(ConexaoContas(), novo, digitos, vDataCorteDebito); })) {
        vErroGravacao = true;
        return;
    }
    if (!r)
        return;
    const db::Row &u0 = *r;
    const QString dono = u("O CPF informado pertence ao usuário ") + u0.text("nome").trimmed() + " (" +
                         zeros(u0.integer("cod_ligacao"), 5) + "-" + u0.text("dv_ligacao").trimmed() +
                         u(") e possui débitos em atraso.");
    caixa::Beep();
    if (caixa::MsgBox("Atenção!!!\r" + dono + "\r\r" + u("Deseja prosseguir?"), caixa::SimNao,
                      kTituloCancAC) != caixa::Yes) {
        vErroGravacao = true;
        return;
    }
    auditoriaCPF_ = dono;
}

bool FrmAlteracaoCadastral_Integ::repassaTransferencia(qint32 numero, const QString &referencia)
{
    diversos::Repasse r;
    db::Connection &req = ConexaoRequerimento();
    r = diversos::AtualizaContaseConsumo(req, numero, referencia);
    if (!r.mensagem.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(r.mensagem, caixa::Critico, kTituloCancAC);
        return false;
    }
    if (!r.repassa || !ChkAlt_ServicoAux->isChecked() || vLeituraComImpConta == 0)
        return r.repassa;
    // A route being read with bill printing holds the auxiliary services back.
    return !altcadinteg::RotaEmLeitura(req, ConexaoContas(), numero, referencia, vTipoRotaLeit);
}

void FrmAlteracaoCadastral_Integ::AtualizaContaseConsumo(qint32 numero, const QString &referencia)
{
    bool repassa = false;
    Protecao p;
    if (!p([&] { repassa = repassaTransferencia(numero, referencia); }) || !repassa)
        return;
    // The transfer window takes it from here, without the save waiting.
    if (!executaAcaoValores("frmDadosParaContaseConsumoTransf",
                            {"1", QString::number(numero), referencia.trimmed()}, this))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "frmDadosParaContaseConsumoTransf");
}

} // namespace rq
