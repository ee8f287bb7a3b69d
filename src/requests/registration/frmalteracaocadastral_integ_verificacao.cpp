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
    return {{Marca::Nome, ChkAlt_Nome}, {Marca::EndImo, ChkAlt_EndImo}, {Marca::EndCorr, ChkAlt_EndCorr},
            {Marca::ObsConta, ChkAlt_ObsConta}, {Marca::ObsLeitura, ChkAlt_ObsLeitura},
            {Marca::AreaConstruida, ChkAlt_AreaConstruida}, {Marca::CobrarResiduo, ChkCobrarResiduo},
            {Marca::Economias, ChkAlt_Economias}, {Marca::Vencimento, ChkAlt_Vencimento},
            {Marca::Telefone, ChkAlt_Telefone}, {Marca::TelefoneCelular, ChkAlt_Telefone_Celular},
            {Marca::TelefoneComercial, ChkAlt_Telefone_Comercial}, {Marca::Email, ChkAlt_Email},
            {Marca::NomeMae, chkNomeMae}, {Marca::NomePai, chkNomePai}, {Marca::NomeMaeProp, chkNomeMaeProp},
            {Marca::NomePaiProp, chkNomePaiProp}, {Marca::DocRG, ChkAlt_Doc_RG}, {Marca::DocCIC, ChkAlt_Doc_CIC},
            {Marca::DocCNPJ, ChkAlt_Doc_CNPJ}, {Marca::NomeProp, ChkAlt_Nome_Proprietario},
            {Marca::TelefoneProp, ChkAlt_Telefone_prop}, {Marca::TelefoneCelularProp, ChkAlt_Telefone_Celular_prop},
            {Marca::TelefoneComercialProp, ChkAlt_Telefone_Comercial_prop}, {Marca::EmailProp, ChkAlt_Email_prop},
            {Marca::DocRGProp, ChkAlt_Doc_RG_prop}, {Marca::DocCICProp, ChkAlt_Doc_CIC_prop},
            {Marca::DocCNPJProp, ChkAlt_Doc_CNPJ_prop}, {Marca::Hidrometro, ChkAlt_Hidrometro},
            {Marca::TipoEntregaConta, ChkAlt_TipoEntregaConta}, {Marca::Servico, ChkAlt_Servico},
            {Marca::TipoCobranca, ChkAlt_TipoCobranca}, {Marca::Ligacao, ChkAlt_Ligacao},
            {Marca::ServicoAux, ChkAlt_ServicoAux}, {Marca::Convenio, ChkAlt_Convenio},
            {Marca::PrazoCorte, ChkAlt_PrazoCorte}, {Marca::InscricaoCad, ChkAlt_InscricaoCad},
            {Marca::DCO, ChkAlt_DCO}, {Marca::CadDCO, ChkCad_DCO}, {Marca::CancelaDCO, ChkCancela_DCO},
            {Marca::ConsumoFixo, ChkConsumoFixo}, {Marca::Documento, chk_doc}, {Marca::Imagem, chkImg}};
}

altcadinteg::TelaVerif FrmAlteracaoCadastral_Integ::telaVerif() const
{
    using T = altcadinteg::TelaVerif;
    T t;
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

    // Boxes whose blankness the check reads (a mask's separators alone are blank).
    const std::pair<altcadinteg::Campo T::*, const QLineEdit *> campos[] = {
        {&T::codLigacao, TxtCod_Ligacao}, {&T::nomeRequerente, TxtNome_requerente},
        {&T::arrayEndRequerente, txtArray_EndRequerente}, {&T::numRequerente, MskEnd_num_requerente},
        {&T::numServico, Mskend_num_servico}, {&T::deferimentoData, Mskdeferimento_data},
        {&T::contaCorrente, txtContaCorrente}, {&T::dvContaCorrente, txtDvContaCorrente}, {&T::nome, TxtAlt_Nome},
        {&T::nomeProp, TxtAlt_Nome_Proprietario}, {&T::numImo, MskNum_imo}, {&T::numCorr, MskNum_Corr},
        {&T::vencimentoDia, MskVencimento_Dia}};
    for (const auto &[membro, caixa] : campos)
        t.*membro = campoDe(caixa);
    const std::pair<altcadinteg::Lista T::*, const QComboBox *> listas[] = {
        {&T::tipoAlteracao, CmbTipo_Alteracao}, {&T::endRequerente, CmbEnd_requerente},
        {&T::endServico, Cmbend_servico}, {&T::tipoCobranca, CmbTipo_Cobranca}, {&T::bancoAgencia, cmbBanco_Agencia},
        {&T::motivoCancelamento, cmbMotivoCancelamentoDCO}, {&T::endImo, CmbEnd_imo}, {&T::endCorr, CmbEnd_corr},
        {&T::vencimentoRef, CmbVencimento_Ref}, {&T::tipoEntregaConta, CmbTipoEntregaConta},
        {&T::servico, CmbServico}};
    for (const auto &[membro, lista] : listas)
        t.*membro = listaDe(lista);
    const std::pair<QString T::*, const QLineEdit *> textos[] = {
        {&T::complImo, TxtCompl_imo}, {&T::complCorr, TxtCompl_Corr}, {&T::arrayEndCorresp, txtArray_EndCorresp},
        {&T::obsConta, TxtObs_Conta}, {&T::obsLeitura, TxtObs_Leitura}, {&T::areaConstruida, TxtAreaConstruida},
        {&T::telefone, MskTelefone_Alt}, {&T::telefoneCelular, MskTelefoneCelular_Alt},
        {&T::telefoneComercial, MskTelefoneComercial_Alt}, {&T::email, txtEmail}, {&T::nomeMae, txtNomeMae},
        {&T::nomePai, txtNomePai}, {&T::nomeMaeProp, txtNomeMaeProp}, {&T::nomePaiProp, txtNomePaiProp},
        {&T::docRG, TxtDoc_RG_Alt}, {&T::docCIC, MskDoc_CIC_Alt}, {&T::docCNPJ, MskDoc_CNPJ_alt},
        {&T::telefoneProp, MskTelefone_Alt_prop}, {&T::telefoneCelularProp, MskTelefoneCelular_Alt_prop},
        {&T::telefoneComercialProp, MskTelefoneComercial_Alt_prop}, {&T::emailProp, txtEmail_prop},
        {&T::docRGProp, TxtDoc_RG_Alt_prop}, {&T::docCICProp, MskDoc_CIC_Alt_prop},
        {&T::docCNPJProp, MskDoc_CNPJ_alt_prop}, {&T::dataExpiracao, MskDataExpiracao},
        {&T::prazoCorte, MskAlt_PrazoCorte}, {&T::hidrometro, TxtHidrometro}};
    for (const auto &[membro, caixa] : textos)
        t.*membro = caixa->text();
    t.cobrarResiduo = CmbCobrarResiduo->currentText();
    t.altTipoCobranca = Cmb_AltTipo_Cobranca->currentText();
    t.ligacao = CmbLigacao->currentText();
    t.documentos = {campoDe(Txtdocumentos_apresentados), campoDe(MskDoc_CIC), campoDe(TxtDoc_RG),
                    campoDe(MskDoc_CNPJ),  campoDe(txtEmailRequerente), campoDe(mskTelefone)};
    t.deferimentoEscolhido = CmbDeferimento->currentIndex() >= 0;
    int i = 0;
    for (const QLineEdit *e : economiasVerif())
        t.economias[i++] = campoDe(e);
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

QVector<QLineEdit *> FrmAlteracaoCadastral_Integ::economiasVerif() const
{
    return {MskEconomia_dom, msktipo_dom, MskEconomia_Com, msktipo_com, MskEconomia_Ind,
            msktipo_ind,     MskEconomia_Pub, msktipo_pub, MskEconomia_Out, msktipo_out};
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
    for (QLineEdit *e : economiasVerif()) {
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
