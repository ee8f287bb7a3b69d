/*
 * Lets the clerk pick the seal of the order being closed and passes the choice back to the closing
 * window. Opening builds the controls and then fills the type list, with the seals found when a
 * number was handed in and with the plain seal types otherwise. Leaving the number box looks the
 * number up again and replaces the list. Saving runs the check first, because an accepted check
 * leaves the two dates in members that the save then reads.
 */
#include "orders/closing/frmos_baixa_adicional.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_lacre.h"
#include "orders/closing/baixa_recusas.h"
#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace rq {

namespace {

// One name serves the lookup in aberta(), the kept window in Abre() and the object name, so the
// three cannot drift apart.
const char *kNomeLacre = "FrmOS_Baixa_Adicional";

// A seal entry keeps its three fields as item data; a type entry keeps none.
enum { kPapelLacre = Qt::UserRole };

// Dereferences the shared connection, so the application state must hold one before any lookup
// here.
db::Connection &contasLacre() { return *estado().Conexao_Contas; }

// The item data is positional: 0 is the upper-cased description, 1 the id, 2 the number.
// CmdGravarLacreOS_Click reads it by these positions, so a new order has to be made in both
// places.
void lcAdicionaLacre(QComboBox *lista, const baixa::Lacre &l)
{
    lista->addItem(baixa::TextoLacre(l));
    lista->setItemData(lista->count() - 1, QVariantList{l.descricao.toUpper(), l.id, l.numero}, kPapelLacre);
}

} // namespace

FrmOS_Baixa_Adicional *FrmOS_Baixa_Adicional::aberta()
{
    return qobject_cast<FrmOS_Baixa_Adicional *>(janelaAberta(kNomeLacre));
}

FrmOS_Baixa_Adicional *FrmOS_Baixa_Adicional::Abre(FrmOS_Baixa *baixa, const InfoLacre &lacre, const QString &numOS)
{
    if (FrmOS_Baixa_Adicional *velha = aberta()) {
        // Forgotten before it is closed: WA_DeleteOnClose only schedules the deletion, so the old
        // object outlives close() for a while.
        esqueceJanela(velha);
        velha->close();
    }
    auto *j = janelaMantida<FrmOS_Baixa_Adicional>(kNomeLacre, [&] { return new FrmOS_Baixa_Adicional(baixa, lacre); });
    // The order number arrives after construction, so nothing in Form_Load() may depend on it.
    j->AbasteceVariaveis(numOS, "");
    mostraJanela(j);
    return j;
}

FrmOS_Baixa_Adicional::FrmOS_Baixa_Adicional(FrmOS_Baixa *baixa, const InfoLacre &lacre)
    : vAuxNumLacreOS(lacre), baixa_(baixa)
{
    setObjectName(kNomeLacre);
    setWindowTitle(u("Dados Ordem de Servico Adicional"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Gives the control pointers their values, so it has to come before the connections, the event
    // filter and Form_Load(), which use them.
    monta(this);
    connect(BtnAdicionarLacre, &QPushButton::clicked, this, &FrmOS_Baixa_Adicional::BtnAdicionarLacre_Click);
    connect(CmdGravarLacreOS, &QPushButton::clicked, this, &FrmOS_Baixa_Adicional::CmdGravarLacreOS_Click);
    connect(CmdSairLacreOS, &QPushButton::clicked, this, &FrmOS_Baixa_Adicional::CmdSairLacreOS_Click);
    TxtNumLacreOS->installEventFilter(this);
    Form_Load();
}

// Leaving the number box counts as having finished it, except when another window becomes active
// or a popup opens. Without these exceptions a mere switch to another program would rebuild the
// list and replace the clerk's choice. The event is still passed on, so the box handles its own
// loss of focus.
bool FrmOS_Baixa_Adicional::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == TxtNumLacreOS && ev->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(ev)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent *>(ev)->reason() != Qt::PopupFocusReason)
        Busca_Lacre();
    return QWidget::eventFilter(obj, ev);
}

void FrmOS_Baixa_Adicional::Form_Load()
{
    // Only the seal comes back; the note and dates are typed again.
    if (!vAuxNumLacreOS.vazio()) {
        TxtNumLacreOS->setText(vAuxNumLacreOS.numLacre);
        // setText() causes no loss of focus, so the lookup the event filter would do is called by
        // hand.
        Busca_Lacre();
    } else {
        ver_se_existe();
    }
}

void FrmOS_Baixa_Adicional::AbasteceVariaveis(const QString &numOS, const QString &)
{
    MskNum_OS_lacre->setText(baixa::Digitos(numOS));
}

void FrmOS_Baixa_Adicional::ver_se_existe()
{
    CmbTipoLacreOS->clear();
    for (const baixa::ItemLista &t : baixa::TiposLacre(contasLacre()))
        CmbTipoLacreOS->addItem(baixa::TextoTipoLacre(t));
    // A combo box selects its first item as soon as one is added; -1 takes that back, so the clerk
    // has to choose.
    CmbTipoLacreOS->setCurrentIndex(-1);
}

// Rebuilds the list from the seals Lacres returns for the typed number. EscolhaDoLacre then
// decides, from the number and how many were found, which entry is selected and whether
// registering the seal is offered.
void FrmOS_Baixa_Adicional::Busca_Lacre()
{
    const QString numero = TxtNumLacreOS->text();
    CmbTipoLacreOS->clear();
    const QVector<baixa::Lacre> lacres = baixa::Lacres(contasLacre(), numero);
    for (const baixa::Lacre &l : lacres)
        lcAdicionaLacre(CmbTipoLacreOS, l);
    const baixa::EscolhaLacre e = baixa::EscolhaDoLacre(numero, lacres.size());
    CmbTipoLacreOS->setCurrentIndex(e.indice);
    if (e.ofereceCadastro && caixa::MsgBox(u("Atenção...! Numero de Lacre não cadastrado...!\r\nDeseja Cadastrar?"),
                                           caixa::SimNao, "Controle de Dados") == caixa::Yes)
        executaAcaoValor("FrmCad_LacreHd", numero.trimmed());
}

void FrmOS_Baixa_Adicional::BtnAdicionarLacre_Click()
{
    // An open registration window is closed first, so the button starts a new one; no number is
    // passed, unlike in Busca_Lacre.
    if (QWidget *cadastro = janelaAberta("FrmCad_LacreHd")) {
        esqueceJanela(cadastro);
        cadastro->close();
    }
    executaAcao("FrmCad_LacreHd");
}

bool FrmOS_Baixa_Adicional::Valida_Lacre()
{
    // A type entry is no seal: only a seal found in the register can be saved.
    const bool escolhido = !TxtNumLacreOS->text().trimmed().isEmpty() &&
                           !CmbTipoLacreOS->currentText().trimmed().isEmpty() &&
                           CmbTipoLacreOS->currentData(kPapelLacre).isValid();
    const baixa::LacreConferido r = baixa::ConfereLacre(escolhido, MskDataInstalacaoLacre->text(),
                                                        MskDataViolacaoLacre->text(), QDate::currentDate());
    if (!r.recusa.vazio()) {
        caixa::MsgBox(r.recusa.texto, r.recusa.estilo, r.recusa.titulo);
        // 0 blames no box, 1 the installation date, and another value the violation date.
        if (r.foco)
            (r.foco == 1 ? MskDataInstalacaoLacre : MskDataViolacaoLacre)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Written only on acceptance, so a refused attempt leaves the earlier dates in place.
    vDataInstalacao = r.instalacao;
    vDataViolacao = r.violacao;
    return false;
}

void FrmOS_Baixa_Adicional::CmdGravarLacreOS_Click()
{
    if (Valida_Lacre())
        return;
    // The stored list begins with the description but the seal is built as id, number,
    // description, hence the indexes 1, 2, 0.
    const QVariantList campos = CmbTipoLacreOS->currentData(kPapelLacre).toList();
    const InfoLacre l =
        baixa::InfoDoLacre({campos.value(1).toLongLong(), campos.value(2).toString(), campos.value(0).toString()},
                           txtObsViolacaoLacre->text(), vDataInstalacao, vDataViolacao);
    // The QPointer turns null once the closing window is destroyed; the pop-up then just closes.
    if (baixa_) {
        baixa_->vInfoLacre = l;
        baixa_->TxtLacreHD->setText(TxtNumLacreOS->text().trimmed());
    }
    close();
}

void FrmOS_Baixa_Adicional::CmdSairLacreOS_Click() { close(); }

} // namespace rq
