// The window's side of the check before a save: it gathers the boxes into
// the check's value, asks the questions the check gives, writes the tidied
// value back (unchanged items unticked, blank numbers filled with zeros,
// unchanged additional-data rows unmarked) and shows the refusal.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/regras.h"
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

namespace rq {

namespace {

using altcadinteg::Marca;

const char *kTituloVerif = "Controle de Dados";

// The second member tells the check that the box has an input mask, whose fixed characters stay in
// text() even when nothing was typed.
altcadinteg::Campo campoDe(const QLineEdit *t) { return {t->text(), !t->inputMask().isEmpty()}; }

// A street box's text that is none of its lines: the save would store the
// street as code 0.
altcadinteg::Lista listaDe(const QComboBox *c)
{
    // The lookup uses the trimmed text and ignores case, so " rua a " finds "Rua A"; the raw text
    // still goes to the check, and a blank box counts as known.
    const QString t = c->currentText().trimmed();
    return {c->currentText(), c->currentIndex(), t.isEmpty() || c->findText(t, Qt::MatchFixedString) >= 0};
}

// A box the check filled gets its new text; the others are left as typed.
void devolveTexto(QLineEdit *caixa, const altcadinteg::Campo &antes, const altcadinteg::Campo &depois)
{
    if (depois.texto != antes.texto)
        caixa->setText(depois.texto);
}

} // namespace

// Pairs each mark with its button by object name. telaVerif reads through this list and
// devolveVerif writes through it, both using the pointer directly, so a name in the table must
// match a button of the window.
QVector<std::pair<Marca, QAbstractButton *>> FrmAlteracaoCadastral_Integ::marcasVerif() const
{
    QVector<std::pair<Marca, QAbstractButton *>> marcas;
    for (const auto &[m, nome] : altcadinteg::CaixasDasMarcas())
        marcas.append({m, findChild<QAbstractButton *>(nome)});
    return marcas;
}

// Takes a fresh picture of the window without changing it, so the check can run again after an
// answer with what the boxes hold by then.
altcadinteg::TelaVerif FrmAlteracaoCadastral_Integ::telaVerif() const
{
    using T = altcadinteg::TelaVerif;
    T t;
    t.codRequerimento = tipoReq.codigo;
    t.mesReferencia = vMesReferencia;
    t.usoObrigDocRequerido = tipoReq.usoObrigDocRequerido;
    t.emiteOS = tipoReq.emiteOS;
    t.tamanhoContaCorrente = vTamanhoContaCorrente;
    t.tabelaLixo = config.tabelaLixo;
    t.situacaoAberta = vSituacaoAberta;
    // The mode comes from the button's caption, ampersand included; rewording the caption would
    // change what the check is told.
    t.atualizacao = CmdDiversos->text() == "A&tualizar";
    t.hidrEconomias = config.hidrEconomias;
    t.usaDadosAdicionais = config.usaDadosAdicionais;
    t.recadAlterado = vRecadAlterado;
    for (const auto &[m, b] : marcasVerif())
        if (b->isChecked())
            t.marcas.insert(m);
    t.tipoCobrancaHabilitado = ChkAlt_TipoCobranca->isEnabled();

    for (const auto &[membro, nome] : altcadinteg::CaixasDosCampos())
        t.*membro = campoDe(findChild<QLineEdit *>(nome));
    for (const auto &[membro, nome] : altcadinteg::CaixasDasListas())
        t.*membro = listaDe(findChild<QComboBox *>(nome));
    for (const auto &[membro, nome] : altcadinteg::CaixasDosTextos())
        t.*membro = findChild<QLineEdit *>(nome)->text();
    t.cobrarResiduo = CmbCobrarResiduo->currentText();
    t.altTipoCobranca = Cmb_AltTipo_Cobranca->currentText();
    t.ligacao = CmbLigacao->currentText();
    t.documentos = {campoDe(Txtdocumentos_apresentados), campoDe(MskDoc_CIC), campoDe(TxtDoc_RG),
                    campoDe(MskDoc_CNPJ),  campoDe(txtEmailRequerente), campoDe(mskTelefone)};
    t.deferimentoEscolhido = CmbDeferimento->currentIndex() >= 0;
    // The position in economiasVerif is the index in t.economias, and devolveVerif counts the same
    // way.
    int i = 0;
    for (const QLineEdit *e : economiasVerif())
        t.economias[i++] = campoDe(e);
    for (int l = 0; l < lstservico_aux->count(); ++l)
        if (lstservico_aux->item(l)->isSelected())
            t.servicosAuxEscolhidos << lstservico_aux->item(l)->text();
    for (int l = 0; l < CmbAlt_Convenio->count(); ++l)
        t.convenios << CmbAlt_Convenio->itemText(l);
    t.inscricoesNaLista = CmbAlt_InscricaoCad->count();
    t.dadosAdicionais = gradeDados.LinhasVerif();
    const Estado &e = estado();
    t.prazoCorteParametro = e.ParamControle148;
    // The emptiness test must come first, since front() on an empty list is undefined.
    t.prazoCorteNaLista = !e.vArrayPrazoCorte.isEmpty() && !e.vArrayPrazoCorte.front().codLigacao.isEmpty();
    t.consumoFixoNaLista = !e.vArrayConsumoFixo.vazio();
    t.inscricoes = e.vArrayInscricaoAltCad;
    t.recusaArea = recusaDaCaixa(TxtAreaConstruida);
    return t;
}

QVector<QLineEdit *> FrmAlteracaoCadastral_Integ::economiasVerif() const
{
    // Positions matter to both callers: dom takes 0 and 1, Com 2 and 3, and so on to Out at 8 and
    // 9.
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
        // Qt ignores unticking the checked button of an auto-exclusive group, so the property is
        // lifted for the call and put back after it.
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
    // Compares with the earlier snapshot, so a list the check left alone keeps its selection and
    // emits no index change.
    if (t.vencimentoRef.indice != antes.vencimentoRef.indice)
        CmbVencimento_Ref->setCurrentIndex(t.vencimentoRef.indice);
    if (t.bancoAgencia.indice != antes.bancoAgencia.indice)
        cmbBanco_Agencia->setCurrentIndex(t.bancoAgencia.indice);
    gradeDados.Devolve(antes.dadosAdicionais, t.dadosAdicionais);
}

// Messages come first and focus last, so that neither the clearing nor the tab change can move the
// focus away afterwards.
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
    // Counts the notices shown across runs: if the first run gave two and the next gives three,
    // just the third is shown.
    qsizetype avisados = 0;
    for (;;) {
        // Kept untouched while the check works on the copy t; devolveVerif finds the changes by
        // comparing the two.
        const altcadinteg::TelaVerif antes = telaVerif();
        altcadinteg::TelaVerif t = antes;
        const altcadinteg::Verificacao v = altcadinteg::Verifica(ConexaoContas(), t, respostas);
        // The run after an answer repeats the boxes shown before it.
        for (; avisados < v.avisos.size(); ++avisados) {
            const altcadinteg::Mensagem &m = v.avisos[avisados];
            caixa::MsgBox(m.texto, m.estilo, m.titulo);
        }
        // A question ends the run early: the answer is stored under its key, the tidied copy is
        // dropped, and the check starts again from the boxes until it has nothing left to ask.
        if (v.pergunta) {
            respostas[*v.pergunta] = caixa::MsgBox(v.textoPergunta, caixa::SimNao, kTituloVerif) == caixa::Yes;
            continue;
        }
        // Runs before the refusal is looked at, so the tidied values stay in the window even when
        // the save is refused.
        devolveVerif(antes, t);
        // The audit row is likewise written before the refusal; if writing it fails, the save
        // stops here and the refusal is not shown.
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
