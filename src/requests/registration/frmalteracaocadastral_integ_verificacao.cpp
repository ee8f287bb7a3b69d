// The window's side of the check before a save: it gathers the boxes into
// the check's value, asks the questions the check gives, writes the tidied
// value back (unchanged items unticked, blank numbers filled with zeros,
// unchanged additional-data rows unmarked) and shows the refusal.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/utf8.h"
#include "requests/registration/verificacao_altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

using altcadinteg::Marca;

const char *kTituloVerif = "Controle de Dados";

altcadinteg::Campo campoDe(const QLineEdit *t) { return {t->text(), !t->inputMask().isEmpty()}; }

// A street box's text that is none of its lines: the save would store the
// street as code 0.
altcadinteg::Lista listaDe(const QComboBox *c)
{
    const QString t = c->currentText().trimmed();
    return {c->currentText(), c->currentIndex(), t.isEmpty() || c->findText(t, Qt::MatchFixedString) >= 0};
}

QString celula(const QTableWidget *g, int l, int c) { return g->item(l, c) ? g->item(l, c)->text() : QString(); }

// A box the check filled gets its new text; the others are left as typed.
void devolveTexto(QLineEdit *caixa, const altcadinteg::Campo &antes, const altcadinteg::Campo &depois)
{
    if (depois.texto != antes.texto)
        caixa->setText(depois.texto);
}

} // namespace

QVector<std::pair<Marca, QAbstractButton *>> FrmAlteracaoCadastral_Integ::marcasVerif() const
{
    return {{Marca::Nome, ChkAlt_Nome},
            {Marca::EndImo, ChkAlt_EndImo},
            {Marca::EndCorr, ChkAlt_EndCorr},
            {Marca::ObsConta, ChkAlt_ObsConta},
            {Marca::ObsLeitura, ChkAlt_ObsLeitura},
            {Marca::AreaConstruida, ChkAlt_AreaConstruida},
            {Marca::CobrarResiduo, ChkCobrarResiduo},
            {Marca::Economias, ChkAlt_Economias},
            {Marca::Vencimento, ChkAlt_Vencimento},
            {Marca::Telefone, ChkAlt_Telefone},
            {Marca::TelefoneCelular, ChkAlt_Telefone_Celular},
            {Marca::TelefoneComercial, ChkAlt_Telefone_Comercial},
            {Marca::Email, ChkAlt_Email},
            {Marca::NomeMae, chkNomeMae},
            {Marca::NomePai, chkNomePai},
            {Marca::NomeMaeProp, chkNomeMaeProp},
            {Marca::NomePaiProp, chkNomePaiProp},
            {Marca::DocRG, ChkAlt_Doc_RG},
            {Marca::DocCIC, ChkAlt_Doc_CIC},
            {Marca::DocCNPJ, ChkAlt_Doc_CNPJ},
            {Marca::NomeProp, ChkAlt_Nome_Proprietario},
            {Marca::TelefoneProp, ChkAlt_Telefone_prop},
            {Marca::TelefoneCelularProp, ChkAlt_Telefone_Celular_prop},
            {Marca::TelefoneComercialProp, ChkAlt_Telefone_Comercial_prop},
            {Marca::EmailProp, ChkAlt_Email_prop},
            {Marca::DocRGProp, ChkAlt_Doc_RG_prop},
            {Marca::DocCICProp, ChkAlt_Doc_CIC_prop},
            {Marca::DocCNPJProp, ChkAlt_Doc_CNPJ_prop},
            {Marca::Hidrometro, ChkAlt_Hidrometro},
            {Marca::TipoEntregaConta, ChkAlt_TipoEntregaConta},
            {Marca::Servico, ChkAlt_Servico},
            {Marca::TipoCobranca, ChkAlt_TipoCobranca},
            {Marca::Ligacao, ChkAlt_Ligacao},
            {Marca::ServicoAux, ChkAlt_ServicoAux},
            {Marca::Convenio, ChkAlt_Convenio},
            {Marca::PrazoCorte, ChkAlt_PrazoCorte},
            {Marca::InscricaoCad, ChkAlt_InscricaoCad},
            {Marca::DCO, ChkAlt_DCO},
            {Marca::CadDCO, ChkCad_DCO},
            {Marca::CancelaDCO, ChkCancela_DCO},
            {Marca::ConsumoFixo, ChkConsumoFixo},
            {Marca::Documento, chk_doc},
            {Marca::Imagem, chkImg}};
}

altcadinteg::TelaVerif FrmAlteracaoCadastral_Integ::telaVerif() const
{
    altcadinteg::TelaVerif t;
    t.codRequerimento = vCodRequerimento;
    t.mesReferencia = vMesReferencia;
    t.usoObrigDocRequerido = vUsoObrigDocRequerido;
    t.emiteOS = vEmiteOS;
    t.tamanhoContaCorrente = vTamanhoContaCorrente;
    t.tabelaLixo = vTabelaLixo;
    t.situacaoAberta = vSituacaoAberta;
    t.atualizacao = CmdDiversos->text() == "A&tualizar";
    t.hidrEconomias = vHidrEconomias;
    t.usaDadosAdicionais = vUsaDadosAdicionais;
    t.recadAlterado = vRecadAlterado;
    for (const auto &[m, b] : marcasVerif())
        if (b->isChecked())
            t.marcas.insert(m);
    t.tipoCobrancaHabilitado = ChkAlt_TipoCobranca->isEnabled();

    t.codLigacao = campoDe(TxtCod_Ligacao);
    t.nomeRequerente = campoDe(TxtNome_requerente);
    t.arrayEndRequerente = campoDe(txtArray_EndRequerente);
    t.numRequerente = campoDe(MskEnd_num_requerente);
    t.tipoAlteracao = listaDe(CmbTipo_Alteracao);
    t.endRequerente = listaDe(CmbEnd_requerente);
    t.endServico = listaDe(Cmbend_servico);
    t.tipoCobranca = listaDe(CmbTipo_Cobranca);
    t.documentos = {campoDe(Txtdocumentos_apresentados), campoDe(MskDoc_CIC), campoDe(TxtDoc_RG),
                    campoDe(MskDoc_CNPJ),  campoDe(txtEmailRequerente), campoDe(mskTelefone)};
    t.numServico = campoDe(Mskend_num_servico);
    t.deferimentoData = campoDe(Mskdeferimento_data);
    t.deferimentoEscolhido = CmbDeferimento->currentIndex() >= 0;

    t.bancoAgencia = listaDe(cmbBanco_Agencia);
    t.motivoCancelamento = listaDe(cmbMotivoCancelamentoDCO);
    t.contaCorrente = campoDe(txtContaCorrente);
    t.dvContaCorrente = campoDe(txtDvContaCorrente);

    t.nome = campoDe(TxtAlt_Nome);
    t.nomeProp = campoDe(TxtAlt_Nome_Proprietario);
    t.numImo = campoDe(MskNum_imo);
    t.numCorr = campoDe(MskNum_Corr);
    t.vencimentoDia = campoDe(MskVencimento_Dia);
    t.endImo = listaDe(CmbEnd_imo);
    t.endCorr = listaDe(CmbEnd_corr);
    t.vencimentoRef = listaDe(CmbVencimento_Ref);
    t.tipoEntregaConta = listaDe(CmbTipoEntregaConta);
    t.servico = listaDe(CmbServico);
    t.complImo = TxtCompl_imo->text();
    t.complCorr = TxtCompl_Corr->text();
    t.arrayEndCorresp = txtArray_EndCorresp->text();
    t.obsConta = TxtObs_Conta->text();
    t.obsLeitura = TxtObs_Leitura->text();
    t.areaConstruida = TxtAreaConstruida->text();
    t.cobrarResiduo = CmbCobrarResiduo->currentText();
    int i = 0;
    for (QLineEdit *e : {MskEconomia_dom, msktipo_dom, MskEconomia_Com, msktipo_com, MskEconomia_Ind, msktipo_ind,
                         MskEconomia_Pub, msktipo_pub, MskEconomia_Out, msktipo_out})
        t.economias[i++] = campoDe(e);
    t.telefone = MskTelefone_Alt->text();
    t.telefoneCelular = MskTelefoneCelular_Alt->text();
    t.telefoneComercial = MskTelefoneComercial_Alt->text();
    t.email = txtEmail->text();
    t.nomeMae = txtNomeMae->text();
    t.nomePai = txtNomePai->text();
    t.nomeMaeProp = txtNomeMaeProp->text();
    t.nomePaiProp = txtNomePaiProp->text();
    t.docRG = TxtDoc_RG_Alt->text();
    t.docCIC = MskDoc_CIC_Alt->text();
    t.docCNPJ = MskDoc_CNPJ_alt->text();
    t.telefoneProp = MskTelefone_Alt_prop->text();
    t.telefoneCelularProp = MskTelefoneCelular_Alt_prop->text();
    t.telefoneComercialProp = MskTelefoneComercial_Alt_prop->text();
    t.emailProp = txtEmail_prop->text();
    t.docRGProp = TxtDoc_RG_Alt_prop->text();
    t.docCICProp = MskDoc_CIC_Alt_prop->text();
    t.docCNPJProp = MskDoc_CNPJ_alt_prop->text();
    t.altTipoCobranca = Cmb_AltTipo_Cobranca->currentText();
    t.ligacao = CmbLigacao->currentText();
    t.dataExpiracao = MskDataExpiracao->text();
    t.prazoCorte = MskAlt_PrazoCorte->text();
    t.hidrometro = TxtHidrometro->text();
    for (int l = 0; l < lstservico_aux->count(); ++l)
        if (lstservico_aux->item(l)->isSelected())
            t.servicosAuxEscolhidos << lstservico_aux->item(l)->text();
    for (int l = 0; l < CmbAlt_Convenio->count(); ++l)
        t.convenios << CmbAlt_Convenio->itemText(l);
    t.inscricoesNaLista = CmbAlt_InscricaoCad->count();
    const QTableWidget *g = gradeDadosAdicionais;
    for (int l = 0; l < g->rowCount(); ++l)
        t.dadosAdicionais.append(
            {celula(g, l, 0), celula(g, l, 1), celula(g, l, 2), celula(g, l, 3), celula(g, l, 5), celula(g, l, 6)});
    const Estado &e = estado();
    t.prazoCorteParametro = e.ParamControle148;
    t.prazoCorteNaLista = !e.vArrayPrazoCorte.isEmpty() && !e.vArrayPrazoCorte.front().codLigacao.isEmpty();
    t.consumoFixoNaLista = !e.vArrayConsumoFixo.vazio();
    t.inscricoes = e.vArrayInscricaoAltCad;
    t.recusaArea = recusaDaCaixa(TxtAreaConstruida);
    return t;
}

void FrmAlteracaoCadastral_Integ::devolveVerif(const altcadinteg::TelaVerif &antes, const altcadinteg::TelaVerif &t)
{
    for (const auto &[m, b] : marcasVerif()) {
        const bool marcado = t.marcas.contains(m);
        if (b->isChecked() == marcado)
            continue;
        // An option of a group is let go alone.
        const bool exclusivo = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(marcado);
        b->setAutoExclusive(exclusivo);
    }
    devolveTexto(MskEnd_num_requerente, antes.numRequerente, t.numRequerente);
    devolveTexto(Mskend_num_servico, antes.numServico, t.numServico);
    devolveTexto(MskNum_imo, antes.numImo, t.numImo);
    devolveTexto(MskNum_Corr, antes.numCorr, t.numCorr);
    int i = 0;
    for (QLineEdit *e : {MskEconomia_dom, msktipo_dom, MskEconomia_Com, msktipo_com, MskEconomia_Ind, msktipo_ind,
                         MskEconomia_Pub, msktipo_pub, MskEconomia_Out, msktipo_out}) {
        devolveTexto(e, antes.economias[i], t.economias[i]);
        ++i;
    }
    if (t.vencimentoRef.indice != antes.vencimentoRef.indice)
        CmbVencimento_Ref->setCurrentIndex(t.vencimentoRef.indice);
    if (t.bancoAgencia.indice != antes.bancoAgencia.indice)
        cmbBanco_Agencia->setCurrentIndex(t.bancoAgencia.indice);
    QTableWidget *g = gradeDadosAdicionais;
    for (int l = 0; l < t.dadosAdicionais.size() && l < g->rowCount(); ++l) {
        const altcadinteg::LinhaDadoAdicional &a = antes.dadosAdicionais[l], &d = t.dadosAdicionais[l];
        if (d.marca != a.marca && g->item(l, 2))
            g->item(l, 2)->setText(d.marca);
        if (d.valor != a.valor) {
            if (!g->item(l, 3))
                g->setItem(l, 3, new QTableWidgetItem);
            g->item(l, 3)->setText(d.valor);
        }
    }
}

void FrmAlteracaoCadastral_Integ::mostraRecusa(const altcadinteg::Recusa &r)
{
    for (const altcadinteg::Mensagem &m : r.mensagens) {
        if (m.beep)
            caixa::Beep();
        caixa::MsgBox(m.texto, m.estilo, m.titulo);
    }
    if (r.limpa)
        Limpar_Variaveis(1);
    if (r.aba >= 0)
        tabela->setCurrentIndex(r.aba);
    // A box is focused on its own page, so the clerk sees it.
    if (!r.foco.isEmpty())
        if (QWidget *w = findChild<QWidget *>(r.foco))
            mostraCampo(w);
}

bool FrmAlteracaoCadastral_Integ::Verificacao_inicial()
{
    // A number loaded or pasted past its column is refused before anything.
    if (!caixasGravaveis({TxtCod_Ligacao, TxtParcelas, Txtdesconto, TxtValorEntrada}, kTituloVerif))
        return false;
    altcadinteg::Respostas respostas;
    qsizetype avisados = 0;
    for (;;) {
        const altcadinteg::TelaVerif antes = telaVerif();
        altcadinteg::TelaVerif t = antes;
        const altcadinteg::Verificacao v = altcadinteg::Verifica(ConexaoContas(), t, respostas);
        // The run after an answer repeats the boxes shown before it.
        for (; avisados < v.avisos.size(); ++avisados) {
            const altcadinteg::Mensagem &m = v.avisos[avisados];
            caixa::MsgBox(m.texto, m.estilo, m.titulo);
        }
        if (v.pergunta) {
            respostas[*v.pergunta] = caixa::MsgBox(v.textoPergunta, caixa::SimNao, kTituloVerif) == caixa::Yes;
            continue;
        }
        devolveVerif(antes, t);
        if (!v.auditoriaEconomia.isEmpty() &&
            !Grava_Auditoria(TxtCod_Ligacao->text(), "530", {}, {}, {},
                             QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), v.auditoriaEconomia, "0",
                             "N"))
            return false;
        if (v.recusa) {
            mostraRecusa(*v.recusa);
            return false;
        }
        return true;
    }
}

} // namespace rq
