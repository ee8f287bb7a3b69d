// The closing window's meter: the number rule on tab 0, the meter data
// panel of tab 13, the two accuracy tests of tabs 3 and 7, the seal pop-up,
// and the meter writes of the commit. The rules live in baixa_hidrometro.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/closing/frmos_baixa_adicional.h"

#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

namespace {

// Title of the message boxes opened here by the release button and by the diameter check; the
// number rule uses titles of its own.
const char *kTituloHidrometro = "Controle de Dados";
// Index of the meter panel in Tabela. The number rule tests whether this tab is visible before it
// offers to go there.
const int kAbaHidrometro = 13;

// Nenhuma gives the box the application's own text colour, Normal gives dark blue, and any other
// value falls to dark red.
void hdCor(QLineEdit *caixa, baixa::CorAfericao cor)
{
    // Starting from the box's own palette changes the Text role alone and keeps whatever else was
    // set on it.
    QPalette p = caixa->palette();
    if (cor == baixa::CorAfericao::Nenhuma)
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
    else
        p.setColor(QPalette::Text, cor == baixa::CorAfericao::Normal ? QColor(0, 0, 128) : QColor(128, 0, 0));
    caixa->setPalette(p);
}

// The previous-reading box: open while another meter than the connection's is typed.
void hdLeituraAnterior(QLineEdit *caixa, bool aberta)
{
    caixa->setReadOnly(!aberta);
    caixa->setBackgroundRole(aberta ? QPalette::Base : QPalette::Button);
    // With NoFocus neither Tab nor a click enters the closed box. The Enter path in
    // hidrometroEvento makes the same decision from the read-only flag, so the two settings must
    // change together.
    caixa->setFocusPolicy(aberta ? Qt::StrongFocus : Qt::NoFocus);
}

// The code of the chosen item of a list, "0" when none is chosen.
QString hdCodigoEscolhido(const QComboBox *lista)
{
    // An index alone is not enough: a current item with blank text also counts as no choice.
    if (lista->currentIndex() < 0 || lista->currentText().trimmed().isEmpty())
        return "0";
    return QString::number(lista->currentData().toLongLong());
}

// A code that is not in the list makes findData return -1, which leaves the list with nothing
// chosen.
void hdSeleciona(QComboBox *lista, qint64 codigo)
{
    lista->setCurrentIndex(lista->findData(codigo));
}

// Items are appended, so the caller clears the list first, as Carrega_DadosHidrometro does.
void hdEnche(QComboBox *lista, const QVector<baixa::ItemLista> &itens)
{
    for (const baixa::ItemLista &i : itens)
        lista->addItem(i.descricao, i.codigo);
    // Qt selects the first item added to an empty combo box. Without this reset hdCodigoEscolhido
    // would return that item's code as if the clerk had chosen it.
    lista->setCurrentIndex(-1);
}

} // namespace

// Needs the controls already built by monta(), since it connects and filters them through their
// pointers.
void FrmOS_Baixa::ligaHidrometro()
{
    connect(CmdLiberaAlteracaoHD, &QPushButton::clicked, this, &FrmOS_Baixa::CmdLiberaAlteracaoHD_Click);
    connect(CmdAddHidrom_Mestre, &QPushButton::clicked, this, &FrmOS_Baixa::CmdAddHidrom_Mestre_Click);
    connect(CmdLacreHd, &QPushButton::clicked, this, &FrmOS_Baixa::txtLacreHD_Click);
    for (QWidget *w : std::initializer_list<QWidget *>{
             TxtNum_hidrometro, txtdiametro_hidr, MskLeitura_hidrometro, MskLeitura_hidrometroAnt, TxtVLc_LeituraInicial,
             TxtVLc_LeituraFinal, TxtVLp_LeituraInicial, TxtVLp_LeituraFinal, MskSegundoVazao, TxtQminimoInic,
             TxtQminimoFinal, TxtQminimoPerc, TxtQtransicaoInic, TxtQtransicaoFinal, TxtQtransicaoPerc, TxtQnominalInic,
             TxtQnominalFinal, TxtQnominalPerc})
        w->installEventFilter(this);
    TxtLacreHD->installEventFilter(this);

    // Both hooks capture this window, so they may be called only while it exists.
    ganchos.CarregaHidrometro = [this](const QString &n) { Carrega_DadosHidrometro(n.trimmed()); };
    ganchos.Testar_AfericaoHidr2 = [this] { Testar_AfericaoHidr2(); };
}

// Each path returns false, so the control still receives the event after the rules have run.
bool FrmOS_Baixa::hidrometroEvento(QObject *obj, QEvent *ev)
{
    const QEvent::Type t = ev->type();
    // A line edit has no clicked signal; the mouse release on the seal box stands in for one and
    // does the same as CmdLacreHd.
    if (t == QEvent::MouseButtonRelease && obj == TxtLacreHD) {
        txtLacreHD_Click();
        return false;
    }
    if (t == QEvent::FocusOut) {
        // Switching windows or opening a popup also sends FocusOut, though the clerk has not left
        // the field. Without this exit a message box shown by one of the rules would itself set
        // off the rules again.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(ev)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return false;
        if (obj == TxtNum_hidrometro)
            TxtNum_hidrometro_LostFocus();
        else if (obj == txtdiametro_hidr)
            TxtDiametro_Hidr_LostFocus();
        else if (obj == MskLeitura_hidrometro || obj == MskLeitura_hidrometroAnt)
            MskLeitura_LostFocus(static_cast<QLineEdit *>(obj));
        else if (auto *caixa = qobject_cast<QLineEdit *>(obj);
                 caixa && (caixa->parentWidget() == TxtResultado->parentWidget() ||
                           caixa->parentWidget() == TxtResultado2->parentWidget()))
            Afericao_LostFocus(caixa);
        return false;
    }
    if (t != QEvent::KeyRelease)
        return false;
    const int tecla = static_cast<QKeyEvent *>(ev)->key();
    if (obj == TxtNum_hidrometro) {
        TxtNum_hidrometro_KeyUp(tecla);
    } else if (obj == txtdiametro_hidr) {
        TxtDiametro_Hidr_KeyUp(tecla);
    }
    if (!vEnterAvanca || (tecla != Qt::Key_Return && tecla != Qt::Key_Enter))
        return false;
    // Enter goes from diameter to reading, then to the previous reading if that box is shown, open
    // and enabled, otherwise to the seal. The number box is absent because its own KeyUp has
    // already moved the focus.
    QWidget *para = nullptr;
    if (obj == txtdiametro_hidr)
        para = MskLeitura_hidrometro;
    else if (obj == MskLeitura_hidrometro)
        para = !oculto(MskLeitura_hidrometroAnt) && !MskLeitura_hidrometroAnt->isReadOnly() &&
                       MskLeitura_hidrometroAnt->isEnabled()
                   ? static_cast<QWidget *>(MskLeitura_hidrometroAnt)
                   : TxtLacreHD;
    else if (obj == MskLeitura_hidrometroAnt)
        para = TxtLacreHD;
    // Moving the focus sends FocusOut to the box being left, so its LostFocus rule runs from here
    // too.
    if (para)
        para->setFocus(Qt::TabFocusReason);
    return false;
}

// ---- the number rule ----

void FrmOS_Baixa::TxtNum_hidrometro_KeyUp(int tecla)
{
    if (!vEnterAvanca || (tecla != Qt::Key_Return && tecla != Qt::Key_Enter))
        return;
    // Tells the number rule that focus has already moved on by Enter, so a warning or refusal does
    // not pull it back to the number box.
    vEnterNoHidrometro = true;
    (txtdiametro_hidr->isEnabled() ? static_cast<QWidget *>(txtdiametro_hidr) : MskLeitura_hidrometro)
        ->setFocus(Qt::TabFocusReason);
    // The order matters. The setFocus above sends FocusOut while vEnterAvanca is still true, and
    // the rule returns at once; with the flag lowered, the direct call below runs it exactly once.
    // The flag is raised again afterwards.
    vEnterAvanca = false;
    TxtNum_hidrometro_LostFocus();
    vEnterAvanca = true;
    vEnterNoHidrometro = false;
}

// Checks the format, then the meter itself, then settles the diameter, and last opens or closes
// the previous reading. A refusal at either check returns early and leaves the previous-reading
// box and the tab 13 panel as they were.
void FrmOS_Baixa::TxtNum_hidrometro_LostFocus()
{
    if (vEnterAvanca)
        return;
    // Tab 0 is brought forward first because the number box is on it.
    auto volta = [this] {
        Tabela->setCurrentIndex(0);
        if (!vEnterNoHidrometro)
            TxtNum_hidrometro->setFocus(Qt::OtherFocusReason);
    };
    if (TxtNum_hidrometro->text().trimmed().isEmpty()) {
        // A diameter means nothing without a number, and TxtDiametro_Hidr_LostFocus would object
        // to one left behind.
        if (!txtdiametro_hidr->currentText().trimmed().isEmpty())
            txtdiametro_hidr->setEditText({});
    } else {
        const QString c163 = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 163, "");
        const baixa::FormatoHidrometro f =
            baixa::ChecaFormatoHidrometro(TxtNum_hidrometro->text(), c163, estado().ParamControle163);
        // The number as the format check returned it replaces the typed text before any message,
        // so the clerk sees it even when it is refused.
        TxtNum_hidrometro->setText(f.numero);
        // A notice does not stop the rule: after the message the checks go on. Only a refusal
        // returns.
        if (!f.aviso.isEmpty()) {
            caixa::MsgBox(f.aviso, caixa::Informacao, "Controle de Cadastro");
            volta();
        }
        if (!f.recusa.isEmpty()) {
            caixa::MsgBox(f.recusa, caixa::Exclamacao, "Controle de Cadastro");
            volta();
            return;
        }
        if (vExisteHidrometro) {
            // Emptied so that the diameter of a number checked earlier cannot be taken for this
            // one's.
            vDiametroHidr.clear();
            if (!Verifica_Hidrometro(f.numero, vDiametroHidr, qint32(rsRequerimento.integer("Cod_ligacao")))) {
                volta();
                return;
            }
            const bool registrado = baixa::HidrometroRegistrado(*estado().Conexao_Contas, f.numero);
            if (!registrado && Tabela->isTabVisible(kAbaHidrometro) &&
                caixa::MsgBox(u("Deseja cadastrar os dados desse novo hidrômetro?"), caixa::SimNao, "Controle de dados") ==
                    caixa::Yes)
                Tabela->setCurrentIndex(kAbaHidrometro);
            // A diameter that comes back from the check is shown and locked; without one the clerk
            // may type it.
            if (!vDiametroHidr.trimmed().isEmpty()) {
                txtdiametro_hidr->setEditText(vDiametroHidr);
                txtdiametro_hidr->setEnabled(false);
            } else {
                txtdiametro_hidr->setEnabled(true);
            }
        }
        // Only a blank diameter gets the proposal, so one found by the check or typed by the clerk
        // stays.
        if (txtdiametro_hidr->currentText().trimmed().isEmpty())
            txtdiametro_hidr->setEditText(baixa::DiametroProposto(f.numero));
    }
    // Read again from the box because the format check may have rewritten it. A number other than
    // vHidrometroUsuario opens the previous reading and loads the panel; the same number closes
    // that box and loads nothing.
    const QString numero = TxtNum_hidrometro->text().trimmed();
    if (numero != vHidrometroUsuario.trimmed()) {
        hdLeituraAnterior(MskLeitura_hidrometroAnt, true);
        Carrega_DadosHidrometro(numero);
    } else {
        hdLeituraAnterior(MskLeitura_hidrometroAnt, false);
    }
}

void FrmOS_Baixa::CmdLiberaAlteracaoHD_Click()
{
    // An enabled box has nothing to release, so the question is skipped.
    if (TxtNum_hidrometro->isEnabled())
        return;
    if (caixa::MsgBox(u("Deseja realmente alterar o número do hidrometro desta Ordem de Serviço?"), caixa::SimNao,
                      kTituloHidrometro) != caixa::Yes)
        return;
    TxtNum_hidrometro->setEnabled(true);
    TxtNum_hidrometro->setBackgroundRole(QPalette::Base);
    TxtNum_hidrometro->setFocus(Qt::OtherFocusReason);
}

void FrmOS_Baixa::CmdAddHidrom_Mestre_Click()
{
    // Emptied before the other window opens, so an earlier code is not left showing.
    mskCodLigacao_HidromMestre->clear();
    executaAcaoValores("FrmcadusDadosAdicionais09", {QString::number(rsRequerimento.integer("end_servico"))}, this);
}

void FrmOS_Baixa::TxtDiametro_Hidr_KeyUp(int tecla)
{
    // The quote keys would end up in the diameter text: the key is taken back.
    if (tecla == Qt::Key_Apostrophe || tecla == Qt::Key_QuoteDbl || tecla == Qt::Key_QuoteLeft) {
        // lineEdit() is null when the combo box is not editable. backspace() removes what stands
        // before the cursor, which just after typing is the quote.
        if (QLineEdit *e = txtdiametro_hidr->lineEdit())
            e->backspace();
    }
}

void FrmOS_Baixa::TxtDiametro_Hidr_LostFocus()
{
    if (txtdiametro_hidr->currentText().trimmed().isEmpty() || !TxtNum_hidrometro->text().trimmed().isEmpty())
        return;
    caixa::MsgBox(u("É necessário informar o número do hidrômetro...!"), caixa::Critico, kTituloHidrometro);
    // Cleared before the focus moves, so this check finds a blank diameter next time and does not
    // repeat its message.
    txtdiametro_hidr->setEditText({});
    TxtNum_hidrometro->setFocus(Qt::OtherFocusReason);
}

void FrmOS_Baixa::MskLeitura_LostFocus(QLineEdit *caixa)
{
    // Pads a reading of digits to six places: "123" becomes "000123". Longer readings are not cut,
    // and blank or non-digit text is left alone.
    const QString t = caixa->text().trimmed();
    if (!t.isEmpty() && soDigitos(t))
        caixa->setText(t.rightJustified(6, '0'));
}

// ---- tab 13 ----

void FrmOS_Baixa::Carrega_DadosHidrometro(const QString &numero)
{
    // The caption also stores the meter's number: colheDadosHidrometro takes whatever follows the
    // first colon. Set bare here, it yields an empty number when the load stops below.
    Label17_4->setText(u("Dados do Hidrômetro:"));
    for (QComboBox *l : {cmbNF, cmbModeloHD, cmbTipoInstalacao, cmbSituacaoHD})
        l->clear();
    if (numero.trimmed().isEmpty())
        return;
    const baixa::PainelHidrometro p = baixa::CarregaPainelHidrometro(*estado().Conexao_Contas, numero);
    hdEnche(cmbNF, p.notas);
    hdEnche(cmbModeloHD, p.modelos);
    hdEnche(cmbTipoInstalacao, p.instalacoes);
    hdEnche(cmbSituacaoHD, p.situacoes);
    Label17_4->setText(u("Dados do Hidrômetro:") + numero);
    // A registered meter's data is only shown; for an unregistered one these boxes and the invoice
    // list are open for typing.
    for (QLineEdit *w : {txtFabricante, txtVazao, txtDiametro, mskDigitos})
        w->setReadOnly(p.registrado);
    cmbNF->setEnabled(!p.registrado);
    if (!p.registrado) {
        // A maker shown for the meter before is not this one's.
        for (QLineEdit *w : {txtFabricante, txtVazao, txtDiametro, mskDigitos})
            w->clear();
        // An invalid QVariant removes the property, so colheDadosHidrometro cannot pick up the
        // previous meter's maker code.
        txtFabricante->setProperty("codigo", QVariant());
        return;
    }
    // Selection works by code, so it has to come after the lists have been filled.
    hdSeleciona(cmbNF, p.notaFiscal);
    hdSeleciona(cmbModeloHD, p.modelo);
    hdSeleciona(cmbTipoInstalacao, p.tipoInstalacao);
    hdSeleciona(cmbSituacaoHD, p.situacao);
    txtVazao->setText(p.vazao);
    txtDiametro->setText(p.diametro);
    // A missing digit count shows as blank, which colheDadosHidrometro reads back as 0.
    mskDigitos->setText(p.digitos ? QString::number(*p.digitos) : QString());
    if (!p.fabricante) {
        txtFabricante->setText(u("Sem fabricante informado"));
        // With no property the maker is read from the last two characters of the text, here "do",
        // which convert to 0.
        txtFabricante->setProperty("codigo", QVariant());
    } else {
        // The spaces push the code out of sight at the end of the text. A text ending in "07" is
        // read back as 7 when the property is missing; the property holds the whole code, so it is
        // not bound to two characters.
        txtFabricante->setText(p.fabricante->descricao + QString(200, ' ') + zeros(p.fabricante->codigo, 2));
        txtFabricante->setProperty("codigo", p.fabricante->codigo);
    }
}

baixa::DadosHidrometro FrmOS_Baixa::colheDadosHidrometro() const
{
    baixa::DadosHidrometro d;
    // "Dados do Hidrômetro:A123" gives "A123"; the bare caption gives an empty number.
    d.numero = Label17_4->text().section(':', 1).trimmed();
    const QVariant fabricante = txtFabricante->property("codigo");
    if (fabricante.isValid())
        d.fabricante = fabricante.toLongLong();
    else if (!txtFabricante->text().trimmed().isEmpty())
        d.fabricante = txtFabricante->text().right(2).trimmed().toLongLong();
    // No choice in a list becomes 0, here and for the three lists below.
    d.notaFiscal = hdCodigoEscolhido(cmbNF).toLongLong();
    d.vazao = txtVazao->text();
    d.diametro = txtDiametro->text();
    d.digitos = mskDigitos->text().trimmed().toLongLong();
    d.modelo = hdCodigoEscolhido(cmbModeloHD).toLongLong();
    d.tipoInstalacao = hdCodigoEscolhido(cmbTipoInstalacao).toLongLong();
    d.situacao = hdCodigoEscolhido(cmbSituacaoHD).toLongLong();
    return d;
}


// ---- tabs 3 and 7 ----

void FrmOS_Baixa::Afericao_LostFocus(QLineEdit *caixa)
{
    // The result boxes share their parents with the typed ones; this keeps a verdict from being
    // reformatted as a reading.
    if (caixa == TxtResultado || caixa == TxtResultado2)
        return;
    if (caixa == MskSegundoVazao) {
        caixa->setText(baixa::FormataSegundosAfericao(caixa->text()));
        Testar_AfericaoHidr1();
    } else if (caixa == TxtQminimoPerc || caixa == TxtQtransicaoPerc || caixa == TxtQnominalPerc) {
        caixa->setText(baixa::FormataPercentualAfericao(caixa->text()));
        Testar_AfericaoHidr2();
    } else {
        // Readings of tab 7 are only formatted, because its verdict is worked out from the three
        // percentages alone.
        caixa->setText(baixa::FormataLeituraAfericao(caixa->text()));
        if (caixa->parentWidget() == TxtResultado->parentWidget())
            Testar_AfericaoHidr1();
    }
}

void FrmOS_Baixa::Testar_AfericaoHidr1()
{
    // The order is that of Monta_TextoConsumo's arguments: four readings, then the seconds.
    // Changing it here changes what is calculated.
    QLineEdit *caixas[] = {TxtVLc_LeituraInicial, TxtVLc_LeituraFinal, TxtVLp_LeituraInicial, TxtVLp_LeituraFinal,
                           MskSegundoVazao};
    // One blank box is enough to show "-" and skip the calculation.
    for (QLineEdit *c : caixas)
        if (c->text().trimmed().isEmpty()) {
            TxtResultado->setText("-");
            return;
        }
    db::Dinheiro v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = baixa::LeNumeroBr(caixas[i]->text());
    // Needed only for the call; the flow itself is not used afterwards.
    db::Dinheiro vazao;
    vResultadoAfericao.clear();
    const bool ok = Monta_TextoConsumo(v[0], v[1], v[2], v[3], v[4], vazao, vResultadoAfericao);
    TxtResultado->setText(vResultadoAfericao);
    hdCor(TxtResultado, ok ? baixa::CorAfericao::Normal : baixa::CorAfericao::Falha);
}

void FrmOS_Baixa::Testar_AfericaoHidr2()
{
    const baixa::VeredictoAfericao2 r =
        baixa::VeredictoAfericao2Calc(TxtQminimoPerc->text(), TxtQtransicaoPerc->text(), TxtQnominalPerc->text());
    TxtResultado2->setText(r.texto);
    if (r.cor != baixa::CorAfericao::Nenhuma)
        hdCor(TxtResultado2, r.cor);
    // Same order as r.caixas, since both are read with one index.
    QLineEdit *caixas[] = {TxtQminimoPerc, TxtQtransicaoPerc, TxtQnominalPerc};
    for (int i = 0; i < 3; ++i)
        if (r.caixas[i] != baixa::CorAfericao::Nenhuma)
            hdCor(caixas[i], r.caixas[i]);
}

// ---- the seal ----

void FrmOS_Baixa::txtLacreHD_Click() { FrmOS_Baixa_Adicional::Abre(this, vInfoLacre, vNumOS); }

} // namespace rq
