// A self-service link solicitation turned into a miscellaneous request by
// the hidden window: the window is filled as a clerk would fill it and
// saved through its own save, with its checks and questions.

#include "requests/misc/frmrequerimentosdiversos.h"

#include "common/avisos.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace rq {

// Returns its result through fields rather than a return value of the save: the window's controls
// are filled, CmdDiversos_Click runs, and the number and reference date it leaves behind are
// copied into ResultadoLink.
FrmRequerimentosDiversos::ResultadoLink FrmRequerimentosDiversos::dispararRequerimentoLink(
    const db::Row &hhUsuario, const QString &vvTipo_Requerimento, qint16 vvTipo_Ligacao, qint16 vvParcelas,
    const QString &vvObservacao, int vDestination, bool vvUploadLink, qint32 vvNumSolicitacao)
{
    Q_UNUSED(vvTipo_Ligacao) // a miscellaneous request has no connection type
    ResultadoLink resultado;
    vModoLink = true;
    vDestinoImpressaoDefinido = false;
    vNumSolicitacaoLink = vvNumSolicitacao;
    vUploadLink = vvUploadLink;
    const qint32 cod = qint32(hhUsuario.integer("Cod_ligacao"));
    // A true answer ends the call before any control is filled, and the caller gets ResultadoLink
    // as it was constructed.
    if (Verifica_TitulacaoDebitos(cod, 0))
        return resultado;
    const db::Row &usu = hhUsuario;
    vSituacaoUsuario = usu.text("Situacao");
    TxtCod_Ligacao->setText(zeros(cod, 5));

    // Fills a control only while it is blank, so a value already in the window wins over the one
    // in the user's row.
    auto seVazio = [](QLineEdit *c, const QString &valor) {
        if (c->text().trimmed().isEmpty())
            c->setText(valor.trimmed());
    };
    seVazio(TxtNome_requerente, usu.text("Nome"));
    // Street, number and complement go in as one block, decided by the street alone, so parts of
    // two addresses are not mixed. A stored number of 0 or less leaves the number control as it
    // is.
    if (CmbEnd_requerente->currentText().trimmed().isEmpty()) {
        Busca_Logradouro(usu.integer("end_imo"), 1);
        if (usu.integer("num_imo") > 0)
            MskEnd_num_requerente->setText(QString::number(usu.integer("num_imo")));
        Txtend_compl_requerente->setText(usu.text("compl_imo").trimmed());
    }
    seVazio(mskTelefone, usu.text("telefone"));
    seVazio(TxtDoc_RG, usu.text("doc_Rg"));
    seVazio(MskDoc_CIC, usu.text("Doc_CIC"));
    seVazio(MskDoc_CNPJ, usu.text("Doc_CNPJ"));
    if (Cmbend_servico->currentText().trimmed().isEmpty()) {
        Busca_Logradouro(usu.integer("end_imo"), 2);
        if (usu.integer("num_imo") > 0)
            Mskend_num_servico->setText(QString::number(usu.integer("num_imo")));
        Txtend_compl_servico->setText(usu.text("compl_imo").trimmed());
    }
    ChkMapaCadastral->setChecked(true);
    Txtquadrante_zona->setText(usu.text("Quadrante_zona").trimmed());
    Msksub_quadrante_rota->setText(zeros(usu.integer("sub_quadrante_rota"), 2));
    // The column sequencia feeds MskSequencia under route type "1" and MskUnidade under the
    // others, where sector, block and lot are filled too.
    if (vTipoRotaLeit == "1") {
        MskSequencia->setText(zeros(usu.integer("sequencia"), 4));
    } else {
        Msksetor->setText(zeros(usu.integer("setor"), 2));
        Mskquadra->setText(zeros(usu.integer("quadra"), 2));
        Txtsub_quadra->setText(usu.text("sub_quadra").trimmed());
        MskLote->setText(zeros(usu.integer("lote"), 2));
        Txtsub_lote->setText(usu.text("sub_lote").trimmed());
        MskUnidade->setText(zeros(usu.integer("sequencia"), 4));
    }
    seVazio(txtEmailRequerente, usu.text("Email"));
    seVazio(mskCelRequerente, usu.text("telefone_celular"));

    // Declined: the save below meets an empty window and refuses it.
    if (!Verifica_SituacaoLigacao(cod, vSituacaoUsuario))
        Limpar_Variaveis(1);
    const QString obs = usu.text("obs_ligacao");
    if (obs.startsWith('*'))
        caixa::MsgBox(u("Atenção...!\r\n\r\n") + obs.mid(1) + ".", caixa::Informacao, "Controle de Dados");

    // The link names the type in any case, as the old server compared.
    const int i = CmbTipo_Requerimento->findText(vvTipo_Requerimento.trimmed(), Qt::MatchFixedString);
    // An unknown type gives index -1, which leaves the combo with nothing selected.
    CmbTipo_Requerimento->setCurrentIndex(i);
    // Setting a combo from code raises no focus event, so the handler that normally follows the
    // clerk's choice is called by hand; Valida_Parcelas below is called directly as well.
    CmbTipo_Requerimento_LostFocus();
    TxtParcelas->setText(QString::number(vvParcelas));
    Valida_Parcelas();
    QString observacao = "REQUERIDO VIA LINK DE AUTOATENDIMENTO";
    if (!vvObservacao.trimmed().isEmpty())
        observacao += " | " + vvObservacao.trimmed();
    TxtobservacaoReq->setText(observacao);
    const QString cnpj = usu.text("Doc_CNPJ").trimmed(), cpf = usu.text("Doc_CIC").trimmed();
    // The company number comes before the personal one; the fixed text stands in only when both
    // are blank.
    Txtdocumentos_apresentados->setText(!cnpj.isEmpty() ? cnpj : !cpf.isEmpty() ? cpf : QString("SOLICITADO VIA LINK"));
    vModoLink = true;
    vDestinoImpressaoDefinido = true;
    vDestinoImpressao = vDestination;

    // Cleared just before the click, so that a number above 0 afterwards can only come from this
    // save and not from an earlier one.
    vNum_RequerimentoOrig = 0;
    vData_Ref_RequerimentoOrig.clear();
    CmdDiversos_Click();
    vModoLink = false;
    resultado.salvo = vNum_RequerimentoOrig > 0;
    resultado.numero = vNum_RequerimentoOrig;
    resultado.dataRef = vData_Ref_RequerimentoOrig;
    return resultado;
}

} // namespace rq
