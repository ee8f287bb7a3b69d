/*
 * Runs the common cycle of a register window keyed by name. Leaving the name box, or choosing from
 * its list, makes Ve_se_existe look the key up through reserva_; modoNovo then opens Inserir for a
 * missing key, or modoLinha holds the found row for Alterar, Excluir and renaming. Most button
 * paths end in focaNome, which gives the row up and blanks the window for the next name. Form_Load
 * has to run after construction and before any of this, because it calls the subclass hooks and
 * creates the clock that Consulta stops.
 */
#include "registers/janelacadastro.h"
#include "registers/controles.h"

#include "common/limites.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rq::registers {

namespace {

const QString kTituloCadastro = QString::fromUtf8("Controle de Cadastro");
const QString kTituloExclusao = QString::fromUtf8("Controle de Exclusão");
const QString kTituloDados = QString::fromUtf8("Controle de Dados");
// 480 twips at 15 twips a pixel.
constexpr int kRecuo = 32;

// The parent list pads its names with blanks to line the codes up, which works only when every
// character is equally wide. The style hint asks for a similar font where Courier New is absent.
QFont fonteFixa()
{
    QFont f("Courier New");
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

// Runs a save; the message of its refusal, when its extras refused it.
template <class F>
std::optional<QString> recusaDe(F &&grava)
{
    // A refusal becomes a plain value before the surrounding Protecao could see it as a failure,
    // so the caller finds ok true and shows the message itself. Other exceptions go on to
    // Protecao.
    try {
        grava();
        return std::nullopt;
    } catch (const GravacaoRecusada &r) {
        return r.mensagem;
    }
}

} // namespace


// Form_Load must have run already: focaNome reaches Consulta, which uses the buttons' clock
// TimeOut without testing it.
void mostraCadastro(JanelaCadastro *janela)
{
    mostraJanela(janela);
    janela->focaNome();
}

// An empty nomeOverlay turns overlay_ off. txtNome exists all the same and keeps the name looked
// up, since saving reads it; Ve_se_existe just does not lay it over the combo.
JanelaCadastro::JanelaCadastro(const QString &nome, const QString &titulo, const Definicao &def, const Textos &textos,
                               const QString &nomeCombo, const QString &nomeOverlay, const QString &rotuloNome)
    : def_(def), textos_(textos), overlay_(!nomeOverlay.isEmpty())
{
    setObjectName(nome);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, mouseMoveEvent would come only while a button is pressed, and moving the
    // mouse would not restart the idle time-out.
    setMouseTracking(true);

    cmbNome = new QComboBox(this);
    cmbNome->setObjectName(nomeCombo);
    cmbNome->setEditable(true);
    // Enter on a typed name must not put it in the list: names get there from the table or after a
    // successful save.
    cmbNome->setInsertPolicy(QComboBox::NoInsert);
    cmbNome->setFont(fonteFixa());
    cmbNome->setMinimumContentsLength(def_.largura + 2);
    // A new name is typed here and stored as typed (upper-cased).
    limitaPelaColuna(cmbNome, def_.requerim ? schema::Banco::Requerim : schema::Banco::Contas, def_.tabela, def_.colNome,
                     QString(rotuloNome).remove(':').trimmed());
    // As a child of the combo it shares the coordinates of the combo's own line edit, so
    // posicionaOverlay can copy that geometry unchanged.
    txtNome = new QLineEdit(cmbNome);
    txtNome->setObjectName(nomeOverlay);
    // A definition without a width falls back to 32767, the usual limit of a QLineEdit.
    txtNome->setMaxLength(def_.largura > 0 ? def_.largura : 32767);
    txtNome->setFont(fonteFixa());
    txtNome->hide();
    lblcod = new QLabel(this);
    lblcod->setObjectName("lblcod");
    lblcod->setMinimumWidth(48);

    grade_ = new QGridLayout;
    auto *rotulo = new QLabel(rotuloNome, this);
    rotulo->setBuddy(cmbNome);
    grade_->addWidget(rotulo, 0, 0);
    grade_->addWidget(cmbNome, 0, 1);
    auto *cod = new QHBoxLayout;
    rotuloCod_ = new QLabel(QString::fromUtf8("Cód.:"), this);
    cod->addWidget(rotuloCod_);
    cod->addWidget(lblcod);
    grade_->addLayout(cod, 0, 2);

    cmdinserir = botao(this, "cmdinserir", "I&nserir");
    cmdalterar = botao(this, "cmdalterar", "&Alterar");
    cmdexcluir = botao(this, "cmdexcluir", "&Excluir");
    // A register without a rename question gets no rename button, so every use of cmdAlt_descricao
    // tests the pointer first.
    if (!textos_.renomeiaPergunta.isEmpty())
        cmdAlt_descricao = botao(this, "cmdAlt_descricao", "Alt. &descr.");
    cmdconsulta = botao(this, "cmdconsulta", "&Consulta");
    Cmdimprimir = botao(this, "Cmdimprimir", "I&mprimir");
    cmdfinalizar = botao(this, "cmdfinalizar", "Sai&r");
    // A blank strip above the buttons, hidden until Form_Load finds that there is no idle time-out
    // and shows it to push the buttons down.
    recuo_ = new QWidget(this);
    recuo_->setObjectName("recuo");
    recuo_->setFixedHeight(kRecuo);
    recuo_->hide();
    botoes_ = new QVBoxLayout;
    botoes_->addWidget(recuo_);
    for (QPushButton *b : {cmdinserir, cmdalterar, cmdexcluir, cmdAlt_descricao, cmdconsulta, Cmdimprimir, cmdfinalizar})
        if (b)
            botoes_->addWidget(b);
    botoes_->addStretch();

    auto *corpo = new QHBoxLayout(this);
    auto *esquerda = new QVBoxLayout;
    esquerda->addLayout(grade_);
    esquerda->addStretch();
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(botoes_);

    connect(cmdinserir, &QPushButton::clicked, this, &JanelaCadastro::cmdinserir_Click);
    connect(cmdalterar, &QPushButton::clicked, this, &JanelaCadastro::cmdalterar_Click);
    connect(cmdexcluir, &QPushButton::clicked, this, &JanelaCadastro::cmdexcluir_Click);
    connect(cmdconsulta, &QPushButton::clicked, this, &JanelaCadastro::cmdconsulta_Click);
    connect(Cmdimprimir, &QPushButton::clicked, this, &JanelaCadastro::Cmdimprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &JanelaCadastro::cmdfinalizar_Click);
    if (cmdAlt_descricao)
        connect(cmdAlt_descricao, &QPushButton::clicked, this, &JanelaCadastro::cmdAlt_descricao_Click);
    // activated comes from the clerk's choice, not from setCurrentIndex. The name is looked up at
    // once, and escolhido_ keeps cmbNome_LostFocus from looking it up a second time.
    connect(cmbNome, &QComboBox::activated, this, [this] {
        escolhido_ = true;
        cmbNome_Click();
    });
    connect(cmbNome, &QComboBox::editTextChanged, this, &JanelaCadastro::cmbNome_Change);
    // textEdited ignores text set by the code, so only real typing cancels the earlier choice and
    // makes leaving the box look the name up again.
    connect(cmbNome->lineEdit(), &QLineEdit::textEdited, this, [this] { escolhido_ = false; });
}

JanelaCadastro::~JanelaCadastro() = default;

// Second half of the construction, kept apart because montaAtributos and encheListas are virtual
// and would not reach the subclass from the base constructor. `pai` is null for a register without
// a parent list; otherwise it is copied into pai_.
void JanelaCadastro::Form_Load(const ListaPai *pai)
{
    relogio_ = RelogioEdicao::novo();
    TimeOut = relogio_.get();
    connect(TimeOut, &RelogioEdicao::esgotou, this, &JanelaCadastro::TimeOut_Timer);
    const int intervalo = estado().TimeOut_Telas;
    TimeOut->defineIntervalo(intervalo);
    int linha = 1;
    if (pai) {
        pai_ = *pai;
        temPai_ = true;
        lstPai = new QListWidget(this);
        lstPai->setObjectName(pai_.objeto);
        lstPai->setFont(fonteFixa());
        auto *rotulo = new QLabel(pai_.rotulo, this);
        rotulo->setBuddy(lstPai);
        grade_->addWidget(rotulo, linha, 0, Qt::AlignTop);
        grade_->addWidget(lstPai, linha, 1, 1, 2);
        ++linha;
    }
    // The first free grid row is 1, or 2 when the parent list took row 1. The subclass's boxes
    // must exist before the loop below, or their keys would not pass through eventFilter and
    // restart the clock.
    montaAtributos(grade_, linha);
    // Key preview: every key pressed in the window passes here first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    cmdinserir->setEnabled(false);
    cmdalterar->setEnabled(false);
    cmdexcluir->setEnabled(false);
    if (cmdAlt_descricao)
        cmdAlt_descricao->setEnabled(false);
    // A failure here leaves the lists short; the translator tells why.
    Protecao p;
    p([&] { Enche_combo(); });
    // An interval of zero stands for no idle time-out: the clock is stopped and Consulta is
    // hidden.
    if (intervalo == 0) {
        TimeOut->desliga();
        // With a rename button each edit button drops into the place of the
        // one below it, the rename button into Consulta's.
        if (cmdAlt_descricao)
            recuo_->setFixedHeight(cmdconsulta->sizeHint().height());
        recuo_->show();
        cmdconsulta->hide();
    } else {
        TimeOut->liga();
    }
    QFontMetrics fm(fonteFixa());
    resize(qMax(560, fm.horizontalAdvance(QString(def_.largura + pai_.largura + 12, 'W')) + 220),
           temPai_ ? 380 : 240);
}

// ---- lists ----

void JanelaCadastro::Enche_combo()
{
    // clear and setEditText change the edit text, and a short text makes cmbNome_Change call
    // Consulta. Blocking the signals keeps a refill from running that reset.
    cmbNome->blockSignals(true);
    cmbNome->clear();
    cmbNome->addItems(chaves(conexao(def_), def_, filtroChaves()));
    // Qt makes the first item current when an empty combo is filled, so the choice and the text
    // are taken away again.
    cmbNome->setCurrentIndex(-1);
    cmbNome->setEditText({});
    cmbNome->blockSignals(false);
    if (temPai_)
        preenchePai();
    encheListas();
}

// Rereads the names alone and puts back the text that stood in the box, whereas Enche_combo blanks
// it and refills the parent and subclass lists too.
void JanelaCadastro::recarregaNomes()
{
    Protecao p;
    p([&] {
        const QString texto = cmbNome->currentText();
        cmbNome->blockSignals(true);
        cmbNome->clear();
        cmbNome->addItems(chaves(conexao(def_), def_, filtroChaves()));
        cmbNome->setCurrentIndex(-1);
        cmbNome->setEditText(texto);
        cmbNome->blockSignals(false);
    });
}

// With a width of 10, "CENTRO" and code 7 give "CENTRO      - 0007". A name wider than
// pai_.largura is not cut and pushes its code to the right; a code above 9999 is shown whole.
QString JanelaCadastro::linhaPai(const QString &nome, qint64 codigo) const
{
    return nome.leftJustified(pai_.largura, ' ') + "  - " + QString::number(codigo).rightJustified(4, '0');
}

void JanelaCadastro::preenchePai()
{
    lstPai->clear();
    db::Connection &c = conexao(def_);
    for (const db::Row &r : c.query("SELECT " + pai_.colCodigo + ", " + pai_.colNome + " FROM " + pai_.tabela +
                                    " ORDER BY " + pai_.colCodigo)) {
        auto *item = new QListWidgetItem(linhaPai(r.at(1).toString().trimmed(), r.at(0).toLongLong()), lstPai);
        // The code travels with the item, so codigoPai and escolhePai never have to read it back
        // from the padded text.
        item->setData(Qt::UserRole, r.at(0).toLongLong());
    }
}

// Returns -1 when nothing is chosen. The selection is tested as well because a list can keep a
// current item that is no longer selected.
qint64 JanelaCadastro::codigoPai() const
{
    if (!lstPai || !lstPai->currentItem() || !lstPai->currentItem()->isSelected())
        return -1;
    return lstPai->currentItem()->data(Qt::UserRole).toLongLong();
}

// Clears the choice first and then selects the first item with this code. A code that is not in
// the list therefore leaves nothing selected, which is how callers passing -1 empty it.
void JanelaCadastro::escolhePai(qint64 codigo)
{
    if (!lstPai)
        return;
    lstPai->setCurrentRow(-1);
    lstPai->clearSelection();
    for (int i = 0; i < lstPai->count(); ++i)
        if (lstPai->item(i)->data(Qt::UserRole).toLongLong() == codigo) {
            lstPai->setCurrentRow(i);
            return;
        }
}

// The name goes to the end of the list and stays there until the names are next reread.
void JanelaCadastro::adicionaNaLista(const QString &nome)
{
    cmbNome->blockSignals(true);
    cmbNome->addItem(nome);
    cmbNome->blockSignals(false);
}

void JanelaCadastro::removeDaLista(const QString &nome)
{
    // The match covers the whole text but ignores case, so a name typed in lower case still finds
    // its entry.
    const int i = cmbNome->findText(nome.trimmed(), Qt::MatchFixedString);
    if (i >= 0) {
        cmbNome->blockSignals(true);
        cmbNome->removeItem(i);
        cmbNome->blockSignals(false);
    }
}

// ---- the held row ----

bool JanelaCadastro::temLinha() const { return reserva_ && reserva_->ativa() && !reserva_->linhas().isEmpty(); }

// Valid only while temLinha() is true: reserva_ may be null before the first lookup, and front()
// needs at least one row. Callers take the code out before they save or delete.
const db::Row &JanelaCadastro::linhaLida() const { return reserva_->linhas().front(); }

// A blank label gives 0.
qint64 JanelaCadastro::codigoMostrado() const { return lblcod->text().trimmed().toLongLong(); }

// The name to be stored passes true to chave, while lookups and the rename test pass
// def_.cortaChave, so the stored text and the key compared need not be equal.
QString JanelaCadastro::nomeGravado() const { return def_.chave(txtNome->text(), true); }

// Back to the neutral state: no row held, editing buttons off, clock stopped. The boxes keep what
// they show; cmbNome_GotFocus and cmbNome_Change blank them after calling this.
void JanelaCadastro::Consulta()
{
    // Giving the row up leaves it as it was read.
    if (reserva_)
        reserva_->libera();
    cmdinserir->setEnabled(false);
    cmdalterar->setEnabled(false);
    cmdexcluir->setEnabled(false);
    if (cmdAlt_descricao)
        cmdAlt_descricao->setEnabled(false);
    Desliga_Relogio();
    editando_ = false;
}

void JanelaCadastro::Fecha_Tab()
{
    try {
        reserva_.reset();
    } catch (...) {
        // Each step ignores its own failure; a lease left behind expires.
    }
}

// The code, the attributes and the parent choice are cleared before the lookup, so a failed or
// empty one cannot leave the previous row's data beside the new name.
void JanelaCadastro::Ve_se_existe()
{
    txtNome->setText(cmbNome->currentText().trimmed());
    if (overlay_) {
        posicionaOverlay();
        txtNome->show();
        txtNome->raise();
    }
    lblcod->clear();
    limpaAtributos(false);
    if (temPai_)
        escolhePai(-1);
    resposta_ = 0;
    const QString chave = def_.chave(txtNome->text(), def_.cortaChave);
    bool achou = false;
    Protecao p;
    const bool ok = p([&] {
        // The reservation is created at the first lookup and used again by later ones until the
        // window closes. When a hold is lost, the warning gets a callback that looks the same name
        // up again.
        if (!reserva_) {
            reserva_ = std::make_unique<db::Reserva>(conexao(def_));
            reserva_->aoPerder([this](const QString &motivo) {
                AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kTituloCadastro);
            });
        }
        achou = segura(*reserva_, def_, chave);
    });
    resposta_ = p.resposta;
    // A failed lookup says nothing about whether the key exists, so neither Inserir nor Alterar
    // may open; the window starts over at the name box.
    if (!ok) {
        Consulta();
        focaNome();
        return;
    }
    if (!achou) {
        modoNovo();
        return;
    }
    modoLinha();
}

// The key has no row, so nothing is held and no clock runs: the clerk may take any time to fill
// the boxes. Only Inserir opens among the editing buttons.
void JanelaCadastro::modoNovo()
{
    if (reserva_)
        reserva_->libera();
    editando_ = false;
    Desliga_Relogio();
    cmdinserir->setEnabled(true);
    cmdalterar->setEnabled(false);
    cmdexcluir->setEnabled(false);
    if (cmdAlt_descricao)
        cmdAlt_descricao->setEnabled(false);
    mostraNovo();
}

// Needs the row just secured by Ve_se_existe. editando_ lets keys and mouse moves restart the
// clock, which limits how long an idle clerk keeps the row.
void JanelaCadastro::modoLinha()
{
    editando_ = true;
    Liga_relogio();
    const db::Row &r = linhaLida();
    lblcod->setText(def_.codigoTexto(r.integer(def_.colCodigo)));
    if (temPai_)
        escolhePai(r.integer(pai_.colFilho));
    mostraLinha(r);
    cmdinserir->setEnabled(false);
    cmdalterar->setEnabled(true);
    cmdexcluir->setEnabled(true);
    if (cmdAlt_descricao)
        cmdAlt_descricao->setEnabled(true);
}

// ---- the name box ----

void JanelaCadastro::focaNome()
{
    cmbNome->setFocus(Qt::OtherFocusReason);
    // Called directly because setFocus sends no event when the box already has the focus, and
    // eventFilter skips the reset while nomeComFoco_ is set. Should both run, the second finds the
    // window already blank.
    cmbNome_GotFocus();
}

// Entering the name box starts a new search, so the held row is given up and whatever was typed
// but not saved is dropped.
void JanelaCadastro::cmbNome_GotFocus()
{
    Consulta();
    txtNome->hide();
    cmbNome->blockSignals(true);
    cmbNome->setCurrentIndex(-1);
    cmbNome->setEditText({});
    cmbNome->blockSignals(false);
    escolhido_ = false;
    txtNome->clear();
    lblcod->clear();
    if (temPai_)
        escolhePai(-1);
    limpaAtributos(false);
}

void JanelaCadastro::cmbNome_Change(const QString &texto)
{
    // Only an empty or one-character text resets the window: typing "C" gives the old row up, and
    // going on to "CE" returns here at once without repeating it.
    if (texto.trimmed().size() > 1)
        return;
    Consulta();
    lblcod->clear();
    if (temPai_)
        escolhePai(-1);
    limpaAtributos(true);
}

void JanelaCadastro::cmbNome_Click()
{
    if (!cmbNome->currentText().trimmed().isEmpty())
        Ve_se_existe();
}

void JanelaCadastro::cmbNome_LostFocus()
{
    const QString t = cmbNome->currentText().trimmed();
    // A name picked from the list was looked up on the choice, so a second lookup would only reset
    // the boxes already shown.
    if (t.isEmpty() || escolhido_)
        return;
    cmbNome->blockSignals(true);
    // The typed name is brought to its key form before the lookup. Signals are off because a
    // one-character key would otherwise run the reset in cmbNome_Change.
    cmbNome->setEditText(def_.chave(cmbNome->currentText(), true));
    cmbNome->blockSignals(false);
    Ve_se_existe();
}

void JanelaCadastro::posicionaOverlay()
{
    txtNome->setGeometry(cmbNome->lineEdit()->geometry());
}

bool JanelaCadastro::eventFilter(QObject *o, QEvent *e)
{
    const bool nome = o == cmbNome || o == cmbNome->lineEdit();
    switch (e->type()) {
    case QEvent::KeyPress:
        // The key sent again below comes back through this filter; the flag lets it go straight to
        // the box instead of being sent without end.
        if (teclando_)
            break;
        if (editando_)
            Reseta_Relogio();
        if (nome)
            txtNome->hide(); // typing goes to the name box
        if (nome && def_.limiteTecla > 0) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Arrows, Backspace and similar keys carry no printable text, so they still work when
            // the box is full. With a limit of 20, a letter is held back once the trimmed text has
            // 20 characters.
            const bool caractere = !k->text().isEmpty() && k->text().at(0).isPrint();
            if (caractere && cmbNome->currentText().trimmed().size() == def_.limiteTecla) {
                // The key is typed, then taken back: the box keeps its limit.
                teclando_ = true;
                QCoreApplication::sendEvent(o, e);
                teclando_ = false;
                Envia_Tecla(8, true, cmbNome);
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (nome) {
            const auto r = static_cast<QFocusEvent *>(e)->reason();
            // Closing the drop-down or returning from another window is not a fresh entry and must
            // not blank the held row. nomeComFoco_ makes the combo and its line edit count as one
            // box.
            if (!nomeComFoco_ && r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
                cmbNome_GotFocus();
            nomeComFoco_ = true;
        }
        break;
    case QEvent::FocusOut:
        if (nome) {
            const auto r = static_cast<QFocusEvent *>(e)->reason();
            QWidget *agora = QApplication::focusWidget();
            // By now focusWidget is the widget receiving the focus. A move between the combo and
            // its line edit is no exit, but a move to the overlay txtNome is, and it triggers the
            // lookup.
            const bool dentro = agora == cmbNome || agora == cmbNome->lineEdit() || agora == txtNome;
            if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason || (dentro && agora != txtNome))
                break;
            nomeComFoco_ = false;
            cmbNome_LostFocus();
        }
        break;
    case QEvent::Resize:
        if (o == cmbNome)
            posicionaOverlay();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

void JanelaCadastro::mouseMoveEvent(QMouseEvent *e)
{
    if (editando_)
        Reseta_Relogio();
    QWidget::mouseMoveEvent(e);
}

void JanelaCadastro::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    posicionaOverlay();
}

// ---- the idle time-out ----

void JanelaCadastro::Liga_relogio() { TimeOut->liga(); }
void JanelaCadastro::Desliga_Relogio() { TimeOut->desliga(); }
// Stopping first makes the count begin again from the full interval.
void JanelaCadastro::Reseta_Relogio()
{
    TimeOut->desliga();
    TimeOut->liga();
}

// An idle clerk loses the hold, so the row does not stay taken; focaNome then blanks the boxes,
// and unsaved changes go with them.
void JanelaCadastro::TimeOut_Timer()
{
    caixa::Beep();
    Consulta();
    focaNome();
}

// ---- the buttons ----

void JanelaCadastro::cmdinserir_Click()
{
    Desliga_Relogio();
    resposta_ = 0;
    if (txtNome->text().trimmed().isEmpty()) {
        caixa::MsgBox(textos_.nomeInvalido, textos_.iconeNomeInvalido, kTituloCadastro);
        focaNome();
        return;
    }
    // Returning here leaves the boxes as typed, so the clerk can correct the choice without
    // entering everything again.
    if (!confereEscolhas(true))
        return;
    const QString nome = nomeGravado();
    // Nothing is held in the new-key state; a hold left over is given up.
    if (reserva_)
        reserva_->libera();
    // insere's result tells three cases apart: negative for no code left, 0 for a name already
    // there, otherwise the new row's code. A refusal leaves the -1 in place, which is why recusa
    // is tested first.
    qint64 codigo = -1;
    Protecao p;
    std::optional<QString> recusa;
    const bool ok = p([&] {
        recusa = recusaDe([&] {
            codigo = insere(conexao(def_), def_, nome, atributos(), [this](qint64 c) { return textoAuditoria(c); },
                            objectName(), extrasInsere());
        });
    });
    resposta_ = p.resposta;
    if (ok && recusa) {
        caixa::MsgBox(*recusa, caixa::Critico, kTituloCadastro);
    } else if (ok && codigo < 0) {
        // Another workstation took the last code after the window's check.
        caixa::MsgBox(textos_.semCodigo, caixa::Critico, kTituloCadastro);
    } else if (ok && codigo == 0) {
        // Without an insert text of its own a register refuses with its rename one.
        if (textos_.jaCadastradoInsere.isEmpty())
            caixa::MsgBox(textos_.jaCadastrado, textos_.iconeJaCadastrado, kTituloCadastro);
        else
            caixa::MsgBox(textos_.jaCadastradoInsere, caixa::Exclamacao, kTituloCadastro);
        recarregaNomes(); // the clerk now sees the other workstation's row
    } else if (ok)
        adicionaNaLista(nome);
    // This also runs after a refused or failed save, so an override cannot take the call as proof
    // that a row was written.
    aposGravar();
    focaNome();
}

void JanelaCadastro::cmdalterar_Click()
{
    Desliga_Relogio();
    resposta_ = 0;
    if (txtNome->text().trimmed().isEmpty() || cmbNome->currentText().trimmed().isEmpty()) {
        if (!textos_.nomeVazioAlterar.isEmpty())
            caixa::MsgBox(textos_.nomeVazioAlterar, caixa::Informacao, kTituloCadastro);
        focaNome();
        return;
    }
    if (!confereEscolhas(false))
        return;
    if (!temLinha()) {
        if (!textos_.naoEncontrado.isEmpty())
            caixa::MsgBox(textos_.naoEncontrado, caixa::Critico, kTituloCadastro);
        focaNome();
        return;
    }
    // The combo keeps the name that was looked up while txtNome holds the edited one: "CENTRO"
    // against "CENTRO SUL" is a rename. Both go through the same key form, so differences it
    // removes do not count.
    const QString antigo = def_.chave(cmbNome->currentText(), def_.cortaChave);
    const bool renomeia = antigo != def_.chave(txtNome->text(), def_.cortaChave);
    const qint64 codigo = linhaLida().integer(def_.colCodigo);
    const QString nome = nomeGravado();
    if (renomeia) {
        bool emUso = false;
        Protecao p;
        // This test refuses a taken name before podeAlterar and the write. It does not replace the
        // result of altera, since the name can still be taken in between.
        if (!p([&] { emUso = chaveEmUso(conexao(def_), def_, txtNome->text().trimmed(), codigo); })) {
            focaNome();
            return;
        }
        if (emUso) {
            caixa::MsgBox(textos_.jaCadastrado, textos_.iconeJaCadastrado, kTituloCadastro);
            focaNome();
            return;
        }
    }
    if (!podeAlterar(codigo)) {
        aposGravar();
        focaNome();
        return;
    }
    // The name is written even when unchanged, followed by the subclass's columns.
    Valores novos{{def_.colNome, nome}};
    novos += atributos();
    Protecao p;
    bool feito = false;
    std::optional<QString> recusa;
    const bool ok = ProtegeCarga(
        p,
        [&] {
            recusa = recusaDe(
                [&] { feito = altera(*reserva_, def_, novos, {textoAuditoria(codigo), objectName()}, extrasAltera()); });
        },
        [this] { recarregaNomes(); }, kTituloCadastro);
    resposta_ = p.resposta;
    if (ok && recusa) {
        caixa::MsgBox(*recusa, caixa::Critico, kTituloCadastro);
        focaNome();
        return;
    }
    if (ok && !feito) {
        // Another workstation took the name since the test above.
        caixa::MsgBox(textos_.jaCadastrado, textos_.iconeJaCadastrado, kTituloCadastro);
        recarregaNomes();
        focaNome();
        return;
    }
    // The list needs changing only when the key did; the combo still shows the old name, which is
    // the entry to remove.
    if (ok && renomeia) {
        removeDaLista(cmbNome->currentText());
        adicionaNaLista(nome);
    }
    aposGravar();
    focaNome();
}

void JanelaCadastro::cmdexcluir_Click()
{
    Desliga_Relogio();
    resposta_ = 0;
    if (cmbNome->currentText().trimmed().isEmpty()) {
        caixa::MsgBox(textos_.selecioneExcluir, textos_.iconeSelecioneExcluir, kTituloCadastro);
        focaNome();
        return;
    }
    if (!temLinha()) {
        if (!textos_.naoCadastrado.isEmpty())
            caixa::MsgBox(textos_.naoCadastrado, caixa::Critico, kTituloCadastro);
        focaNome();
        return;
    }
    // Code and name are read while the row is still held: the audit text needs the code, and the
    // list entry is removed by name after the delete.
    const qint64 codigo = linhaLida().integer(def_.colCodigo);
    const QString nome = cmbNome->currentText();
    // Stays -1 when the row is deleted; otherwise it is the index in def_.referencias of the
    // reference that forbids it, so 1 shows the second entry's message.
    int ref = -1;
    Protecao p;
    const bool ok = ProtegeCarga(
        p, [&] { ref = exclui(*reserva_, def_, {textoAuditoria(codigo), objectName()}, extrasExclui()); },
        [this] { recarregaNomes(); }, kTituloCadastro);
    resposta_ = p.resposta;
    if (ok && ref >= 0) {
        const Referencia &r = def_.referencias[ref];
        if (r.bipa)
            caixa::Beep();
        caixa::MsgBox(r.mensagem, caixa::Critico, r.titulo.isEmpty() ? kTituloExclusao : r.titulo);
        if (mantemRecusada() && temLinha()) {
            Liga_relogio(); // the refused row stays shown and held
            return;
        }
    }
    else if (ok)
        removeDaLista(nome);
    focaNome();
}

void JanelaCadastro::Cmdimprimir_Click()
{
    // The row is given up first, so it is not held while the clerk answers the print questions and
    // the report runs.
    Consulta();
    imprime();
}

QString JanelaCadastro::pastaRelatorio() const { return estado().DirExe_Contas; }

void JanelaCadastro::imprime()
{
    // A register without this text skips the empty-table test and prints regardless.
    if (!textos_.tabelaVazia.isEmpty()) {
        bool semLinhas = false;
        Protecao p;
        if (!p([&] { semLinhas = vazia(conexao(def_), def_); }))
            return;
        if (semLinhas) {
            caixa::MsgBox(textos_.tabelaVazia, caixa::Informacao, kTituloDados);
            return;
        }
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination means that none was chosen, and nothing is printed or audited.
    if (destino < 0) {
        focaNome();
        return;
    }
    QString selecao;
    // The question appears only for registers that supply a formula; otherwise, or when the answer
    // is no, the empty selection prints every row.
    if (!formulaSomenteAtivos().isEmpty() &&
        caixa::MsgBox(QString::fromUtf8("Deseja imprimir somente os ativos?"), caixa::SimNao,
                      QString::fromUtf8("Controle de Impressão")) == caixa::Yes)
        selecao = formulaSomenteAtivos();
    focaNome();
    Protecao p;
    const bool ok = p([&] {
        const Estado &e = estado();
        // RptPrint is a member used again by each print, so it is reset before the template, files
        // and selection are set.
        RptPrint.Reset();
        RptPrint.setReportFileName(pastaRelatorio() + "/" + modeloRelatorio());
        const QStringList arquivos = arquivosRelatorio();
        // The position in arquivosRelatorio is the report's file number, and arquivoRequerim picks
        // the database for each. In the filter-group window, file 0 comes from the Contas database
        // and file 1 from the request database.
        for (int i = 0; i < arquivos.size(); ++i)
            RptPrint.setDataFile(i, Monta_NomeTabela(arquivoRequerim(i) ? e.NomeBancodeDados_Requerimento
                                                                         : e.NomeBancodeDados_Contas,
                                                     arquivos[i]));
        subRelatorios();
        RptPrint.setSelectionFormula(selecao);
        Conecta_Relatorio(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    // The audit entry is written only when the report ran without an error.
    if (ok)
        auditaImpressao(def_, objectName());
}

void JanelaCadastro::cmdfinalizar_Click() { descarrega(); }

void JanelaCadastro::cmdAlt_descricao_Click()
{
    Desliga_Relogio();
    resposta_ = 0;
    const QString atual = cmbNome->currentText().trimmed();
    if (atual.isEmpty() || !temLinha()) {
        if (!textos_.renomeiaNaoCadastrado.isEmpty() && !atual.isEmpty()) {
            caixa::MsgBox(textos_.renomeiaNaoCadastrado, caixa::Critico, kTituloDados);
            return;
        }
        focaNome();
        return;
    }
    const QString resposta = caixa::InputBox(textos_.renomeiaPergunta, textos_.renomeiaTitulo, atual);
    if (resposta.trimmed().isEmpty()) {
        Liga_relogio(); // nothing changes; the row stays shown
        return;
    }
    // No value means that the subclass turned the answer down; the row stays held and the clock
    // starts again.
    const std::optional<QString> renomeado = nomeRenomeado(resposta);
    if (!renomeado) {
        Liga_relogio();
        return;
    }
    const QString novo = *renomeado;
    const qint64 codigo = linhaLida().integer(def_.colCodigo);
    bool emUso = false;
    Protecao p;
    bool ok = p([&] { emUso = chaveEmUso(reserva_->conexao(), def_, novo, codigo); });
    if (ok && emUso) {
        caixa::Beep();
        caixa::MsgBox(textos_.renomeiaJaCadastrado, caixa::Critico, kTituloDados);
    } else if (ok) {
        bool feito = false;
        // Only the name column is passed, so changes typed in the attribute boxes are not saved,
        // and focaNome blanks them at the end.
        ok = ProtegeCarga(
            p, [&] { feito = altera(*reserva_, def_, {{def_.colNome, novo}}, {textoAuditoria(codigo), objectName()}); },
            [this] { recarregaNomes(); }, kTituloDados);
        if (ok && !feito) {
            caixa::Beep();
            caixa::MsgBox(textos_.renomeiaJaCadastrado, caixa::Critico, kTituloDados);
            Enche_combo();
        } else if (ok) {
            removeDaLista(atual);
            adicionaNaLista(novo);
        }
    }
    resposta_ = p.resposta;
    focaNome();
}

// Inside the main window's area the enclosing sub-window is closed, so the frame goes together
// with its content.
void JanelaCadastro::descarrega()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// The sub-window is known only once the window has been placed in it, hence the connection here
// and not in the constructor. A window can be shown repeatedly; UniqueConnection keeps aoAtivar
// from being connected twice.
void JanelaCadastro::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Back in this window, the names other workstations added show up;
    // nothing is reread while a row is held.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(sub, &QMdiSubWindow::aboutToActivate, this, &JanelaCadastro::aoAtivar, Qt::UniqueConnection);
}

void JanelaCadastro::aoAtivar()
{
    if (!temLinha())
        recarregaNomes();
}

void JanelaCadastro::closeEvent(QCloseEvent *e)
{
    // A close event can arrive more than once; the flag makes the beep and the release happen
    // once. Consulta comes first because it still uses reserva_, which Fecha_Tab then destroys.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        Consulta();
        Fecha_Tab();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::registers
