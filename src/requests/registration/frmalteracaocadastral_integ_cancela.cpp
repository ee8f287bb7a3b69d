// Around the save of a registration change: the cancellation of the request
// on screen, the debt block of the customer, the warning on a new CPF that
// belongs to a debtor, and the hand-off of a saved request to the transfer.
#include "requests/registration/frmalteracaocadastral_integ.h"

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
    db::Rows r;
    Protecao p;
    if (!p([&] {
            db::Connection &c = ConexaoContas();
            r = c.query("SELECT cod_ligacao, dv_ligacao, nome, doc_cic FROM " + tabContas(c, "Usuario") +
                            " WHERE cod_ligacao IN (SELECT cod_ligacao FROM " + tabContas(c, "ESPELHO_CONTA") +
                            " WHERE situacao = '0' AND dt_prorrog < ?) AND (TRIM(doc_cic) = ? OR TRIM(doc_cic) = ?) "
                            "LIMIT 1",
                        {QDateTime(vDataCorteDebito, QTime(23, 59, 59)), novo, digitos});
        })) {
        vErroGravacao = true;
        return;
    }
    if (r.isEmpty())
        return;
    const db::Row &u0 = r.front();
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
    db::Connection &c = ConexaoContas();
    const qint64 cod = req.scalar("SELECT cod_ligacao FROM Requerimento WHERE num_requerimento = ? AND "
                                  "data_ref_requerimento = ?",
                                  {numero, referencia.trimmed()})
                           .toLongLong();
    const QString usuario = tabContas(c, "USUARIO"), rota = tabContas(c, "ROTA_LEITURA");
    const bool lendo =
        vTipoRotaLeit.trimmed() != "1"
            ? c.scalar("SELECT RT.quadrante_zona FROM " + rota + " RT INNER JOIN " + usuario +
                           " US ON US.quadrante_zona = RT.quadrante_zona AND US.sub_quadrante_rota = "
                           "RT.sub_quadrante_rota AND US.setor = RT.setor WHERE US.cod_ligacao = ? AND RT.situacao = "
                           "'3' LIMIT 1",
                       {cod})
                  .isValid()
            : c.scalar("SELECT quadrante_zona FROM " + rota + " WHERE situacao = '3' AND quadrante_zona IN (SELECT "
                                                               "quadrante_zona FROM " +
                           usuario + " WHERE cod_ligacao = ?) LIMIT 1",
                       {cod})
                  .isValid();
    return !lendo;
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
