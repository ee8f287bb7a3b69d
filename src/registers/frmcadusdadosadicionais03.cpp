/*
 * Edits, from a small pop-up, the agreement entries held in a combo box of the calling window.
 * Leaving the agreement list brings up the deadline already stored there; leaving the deadline
 * field checks the date and lets Ve_se_existe enable either Inserir or the pair Alterar and
 * Excluir. Those buttons change the caller's list directly and return the focus to CmbConvenio,
 * which clears the form for the next agreement. The caller is held by a QPointer and its list is
 * looked up at each use, so the buttons change nothing once the caller is gone.
 */
#include "registers/frmcadusdadosadicionais03.h"

#include "common/caixa.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "registers/janela_suspensa.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

namespace rq::registers {

namespace {

const QString kTituloConvenio = "Controle de Dados";

// Buttons start disabled because editing depends on what Ve_se_existe finds; the constructor
// enables CmdSair separately.
QPushButton *botaoConvenio(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(true);
    b->setEnabled(false);
    return b;
}

// Gives an invalid QDate for a half-filled field or an impossible day such as 31 February, which
// MskPrazo_LostFocus tests for.
QDate prazoDigitado(const QLineEdit *caixa) { return QDate::fromString(caixa->text().trimmed(), "dd/MM/yyyy"); }

} // namespace

FrmcadusDadosAdicionais03 *FrmcadusDadosAdicionais03::Abre(int telaReq, QWidget *chamador)
{
    auto *j = new FrmcadusDadosAdicionais03(telaReq, chamador);
    // The window deletes itself on closing, so the pointer returned by Abre holds good only while
    // the window is open.
    mostraJanelaSuspensa(j, [j] { j->Form_Deactivate(); });
    return j;
}

FrmcadusDadosAdicionais03::FrmcadusDadosAdicionais03(int telaReq, QWidget *chamador)
    : vTelaReq(telaReq), chamador_(chamador)
{
    setObjectName("FrmcadusDadosAdicionais03");
    setWindowTitle(QString::fromUtf8("Convênio"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grade = new QGridLayout(this);
    CmbConvenio = new QComboBox(this);
    CmbConvenio->setObjectName("CmbConvenio");
    QFont fixa("Courier New");
    // The hint makes Qt choose another typewriter font where Courier New is not installed.
    fixa.setStyleHint(QFont::TypeWriter);
    CmbConvenio->setFont(fixa);
    auto *r1 = new QLabel(QString::fromUtf8("Convênio:"), this);
    r1->setBuddy(CmbConvenio);
    grade->addWidget(r1, 0, 0);
    grade->addWidget(CmbConvenio, 0, 1, 1, 3);
    MskPrazo = new QLineEdit(this);
    MskPrazo->setObjectName("MskPrazo");
    // In a Qt mask 0 is an optional digit, so the field may stay blank or half filled. Its text
    // still contains the two slashes then, which is why prazoEmBranco looks for digits instead of
    // an empty text.
    MskPrazo->setInputMask("00/00/0000");
    auto *r2 = new QLabel("Prazo final:", this);
    r2->setBuddy(MskPrazo);
    grade->addWidget(r2, 1, 0);
    grade->addWidget(MskPrazo, 1, 1);
    CmdInserir = botaoConvenio(this, "CmdInserir", "&Inserir");
    CmdAlterar = botaoConvenio(this, "CmdAlterar", "&Alterar");
    CmdExcluir = botaoConvenio(this, "CmdExcluir", "&Excluir");
    CmdSair = botaoConvenio(this, "CmdSair", "&Sair");
    CmdSair->setEnabled(true);
    int col = 0;
    for (QPushButton *b : {CmdInserir, CmdAlterar, CmdExcluir, CmdSair})
        grade->addWidget(b, 2, col++);
    connect(CmdInserir, &QPushButton::clicked, this, &FrmcadusDadosAdicionais03::CmdInserir_Click);
    connect(CmdAlterar, &QPushButton::clicked, this, &FrmcadusDadosAdicionais03::CmdAlterar_Click);
    connect(CmdExcluir, &QPushButton::clicked, this, &FrmcadusDadosAdicionais03::CmdExcluir_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmcadusDadosAdicionais03::CmdSair_Click);
    CmbConvenio->installEventFilter(this);
    ConfereAoSair(MskPrazo, [this] { MskPrazo_LostFocus(); });

    Protecao p;
    p([&] {
        auto &c = estado().Conexao_Contas;
        if (!c)
            return;
        // Rows with tipo '1' are left out, and so are rows with a null tipo, because SQL does not
        // count a comparison with null as true.
        for (const db::Row &r : c->query("SELECT codconvenio, descricao FROM convenio"
                                         " WHERE tipo <> '1' ORDER BY codconvenio"))
            CmbConvenio->addItem(ItemConvenio(r.text("descricao"), r.integer("codconvenio")),
                                 r.integer("codconvenio"));
    });
    // Qt selects the first item added to an empty list; this puts the choice back to none.
    Limpar_Variaveis();
}

bool FrmcadusDadosAdicionais03::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        // Coming back from a list or a message box is neither entering nor leaving.
        const auto razao = static_cast<QFocusEvent *>(evento)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason) {
            if (objeto == CmbConvenio)
                evento->type() == QEvent::FocusIn ? CmbConvenio_GotFocus() : CmbConvenio_LostFocus();
        }
    }
    // The event is passed on after the handlers have run, so the list still does its own focus
    // handling.
    return QWidget::eventFilter(objeto, evento);
}

void FrmcadusDadosAdicionais03::Limpar_Variaveis()
{
    CmdInserir->setEnabled(false);
    CmdAlterar->setEnabled(false);
    CmdExcluir->setEnabled(false);
    CmbConvenio->setCurrentIndex(-1);
    MskPrazo->clear();
}

// The position in kListas is the value of vTelaReq. The names for 1 and 2 differ only in the case
// of the first letter, and findChild compares case, so neither can replace the other.
QComboBox *FrmcadusDadosAdicionais03::listaChamador() const
{
    static const char *const kListas[] = {"CmbAlt_Convenio", "CmbConvenio", "cmbConvenio"};
    if (!chamador_ || vTelaReq < 0 || vTelaReq > 2)
        return nullptr;
    return chamador_->findChild<QComboBox *>(kListas[vTelaReq]);
}

// Codes are compared, not texts, because the caller's entries also contain the deadline and would
// differ from the item shown here.
int FrmcadusDadosAdicionais03::indiceNoChamador() const
{
    const QComboBox *l = listaChamador();
    const auto codigo = CodigoItemConvenio(CmbConvenio->currentText());
    if (!l || !codigo)
        return -1;
    for (int i = 0; i < l->count(); ++i)
        if (CodigoEntradaConvenio(l->itemText(i)) == codigo)
            return i;
    return -1;
}

void FrmcadusDadosAdicionais03::CmbConvenio_GotFocus() { Limpar_Variaveis(); }

void FrmcadusDadosAdicionais03::CmbConvenio_LostFocus()
{
    if (CmbConvenio->currentText().trimmed().isEmpty())
        return;
    const int i = indiceNoChamador();
    if (i < 0)
        return;
    // No null test is needed: an index of 0 or more means that listaChamador found the list.
    const QDate prazo = PrazoEntradaConvenio(listaChamador()->itemText(i));
    if (prazo.isValid())
        MskPrazo->setText(prazo.toString("dd/MM/yyyy"));
}

bool FrmcadusDadosAdicionais03::prazoEmBranco() const
{
    for (const QChar ch : MskPrazo->text())
        if (ch.isDigit())
            return false;
    return true;
}

void FrmcadusDadosAdicionais03::MskPrazo_LostFocus()
{
    if (prazoEmBranco())
        return;
    const QDate prazo = prazoDigitado(MskPrazo);
    if (!prazo.isValid()) {
        caixa::MsgBox(QString::fromUtf8("Data inválida. Verifique...!"), caixa::Critico, kTituloConvenio);
        MskPrazo->clear();
        MskPrazo->setFocus();
        return;
    }
    // A deadline of today raises no question. For an earlier one, an answer other than yes empties
    // the field and keeps the user there.
    if (prazo < QDate::currentDate() &&
        caixa::MsgBox(QString::fromUtf8("Data menor que a atual. Deseja prosseguir?"), caixa::SimNao,
                      kTituloConvenio) != caixa::Yes) {
        MskPrazo->clear();
        MskPrazo->setFocus();
        return;
    }
    // Runs after the date checks, so the buttons are not enabled for a date that was refused; the
    // focus then goes to the button that fits.
    Ve_se_existe();
    (CmdInserir->isEnabled() ? CmdInserir : CmdAlterar)->setFocus();
}

void FrmcadusDadosAdicionais03::Ve_se_existe()
{
    if (CmbConvenio->currentText().trimmed().isEmpty() || prazoEmBranco()) {
        caixa::MsgBox(QString::fromUtf8("É necessário informar o convênio e seu prazo. Verifique...!"), caixa::Critico,
                      kTituloConvenio);
        return;
    }
    const bool existe = indiceNoChamador() >= 0;
    // Inserir is the opposite of the other two, which keeps an agreement from being entered twice
    // in the caller's list.
    CmdInserir->setEnabled(!existe);
    CmdAlterar->setEnabled(existe);
    CmdExcluir->setEnabled(existe);
}

QString FrmcadusDadosAdicionais03::novaEntrada() const
{
    return EntradaConvenio(prazoDigitado(MskPrazo), CmbConvenio->currentText());
}

void FrmcadusDadosAdicionais03::CmdInserir_Click()
{
    if (prazoEmBranco()) {
        caixa::MsgBox(QString::fromUtf8("Prazo não informado. Verifique...!"), caixa::Critico, kTituloConvenio);
        MskPrazo->setFocus();
        return;
    }
    if (QComboBox *l = listaChamador())
        l->addItem(novaEntrada(), CmbConvenio->currentData());
    // Must come last: gaining the focus runs CmbConvenio_GotFocus, which empties the fields
    // novaEntrada reads and disables the buttons, so a second click cannot repeat the insert.
    CmbConvenio->setFocus();
}

void FrmcadusDadosAdicionais03::CmdAlterar_Click()
{
    if (prazoEmBranco()) {
        caixa::MsgBox(QString::fromUtf8("Prazo não informado. Verifique...!"), caixa::Critico, kTituloConvenio);
        MskPrazo->setFocus();
        return;
    }
    if (QComboBox *l = listaChamador()) {
        // The old entry is removed and the new one appended, so an altered agreement moves to the
        // end of the caller's list.
        if (const int i = indiceNoChamador(); i >= 0)
            l->removeItem(i);
        l->addItem(novaEntrada(), CmbConvenio->currentData());
    }
    CmbConvenio->setFocus();
}

void FrmcadusDadosAdicionais03::CmdExcluir_Click()
{
    if (QComboBox *l = listaChamador())
        if (const int i = indiceNoChamador(); i >= 0)
            l->removeItem(i);
    CmbConvenio->setFocus();
}

void FrmcadusDadosAdicionais03::CmdSair_Click()
{
    // Inside an MDI area the frame is closed, and it passes the close on to this widget, so
    // closeEvent runs on either path.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmcadusDadosAdicionais03::Form_Deactivate()
{
    // Closing also deactivates the window; the flag keeps that from starting a second close.
    if (!fechando_)
        CmdSair_Click();
}

void FrmcadusDadosAdicionais03::changeEvent(QEvent *e)
{
    // Applies to a top-level window. With a parent, the callback handed over in Abre is the route
    // to Form_Deactivate.
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible() && !isActiveWindow())
        Form_Deactivate();
    QWidget::changeEvent(e);
}

void FrmcadusDadosAdicionais03::closeEvent(QCloseEvent *e)
{
    if (!fechando_) {
        // Set before the focus moves to the caller, since that move can itself lead to
        // Form_Deactivate.
        fechando_ = true;
        if (QComboBox *l = listaChamador()) {
            l->setFocus();
            l->setCurrentIndex(l->count() > 0 ? 0 : -1);
        }
    }
    QWidget::closeEvent(e);
}

} // namespace rq::registers
