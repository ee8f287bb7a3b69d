// The follow-up requests a closing raises: the frame's list of request
// types and the lines the clerk adds; each request is created by the save
// (baixa::CriaSeguinte) inside the closing's transaction.

#include "orders/closing/frmos_baixa.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_recusas.h"
#include "orders/closing/baixa_seguintes.h"
#include "orders/closing/baixa_textos.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace rq {

// Connects the frame's controls without reading the type list, which waits until it is needed. The
// refill goes through a hook, so other code can ask for it, and the event filter on the list lets
// its first use be noticed.
void FrmOS_Baixa::ligaSeguintes()
{
    ganchos.EncheList_TipoRequerimento = [this] { EncheList_TipoRequerimento(); };
    connect(cmdAdicionarRequerimento, &QPushButton::clicked, this, &FrmOS_Baixa::cmdAdicionarRequerimento_Click);
    connect(cmdExcluirRequerimento, &QPushButton::clicked, this, &FrmOS_Baixa::cmdExcluirRequerimento_Click);
    connect(lstTipo_RequerimentoOS, &QListWidget::itemDoubleClicked, this,
            &FrmOS_Baixa::lstTipo_RequerimentoOS_DblClick);
    connect(ChkHabilitarOSrelacionada, &QCheckBox::clicked, this, &FrmOS_Baixa::ChkHabilitarOSrelacionada_Click);
    cmbRequerimento->installEventFilter(this);
}

void FrmOS_Baixa::EncheList_TipoRequerimento()
{
    baixa::enche(cmbRequerimento, baixa::TiposSeguintes(*estado().Conexao_Requerimento), 200);
    // Filling an empty combo box makes Qt choose its first entry. Without this line a type nobody
    // picked would pass as chosen in cmdAdicionarRequerimento_Click.
    cmbRequerimento->setCurrentIndex(-1);
    vTiposSeguintesLidos = true;
}

// Reads the types only if they have not been read since the flag was last cleared. The flag is set
// by EncheList_TipoRequerimento itself, so while the hook is empty it stays false and the next
// call tries again.
void FrmOS_Baixa::tiposSeguintesEmDia()
{
    if (!vTiposSeguintesLidos && ganchos.EncheList_TipoRequerimento)
        ganchos.EncheList_TipoRequerimento();
}

// Every way the clerk reaches the type list (focus, a click that opens it,
// the wheel over it) finds it read again after a reset.
void FrmOS_Baixa::seguintesEvento(QObject *obj, QEvent *ev)
{
    // Once the list is read the flag makes later events pass at no cost. The event is only
    // observed here, so the list still opens, scrolls or takes the key as usual.
    if (obj == cmbRequerimento && !vTiposSeguintesLidos &&
        (ev->type() == QEvent::FocusIn || ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::Wheel ||
         ev->type() == QEvent::KeyPress))
        tiposSeguintesEmDia();
}

// Qt emits `clicked` for the clerk's action and not for setChecked, so the choice is saved only
// when the clerk makes it. Code that restores the box can call aplicaOSrelacionada alone and write
// nothing.
void FrmOS_Baixa::ChkHabilitarOSrelacionada_Click()
{
    aplicaOSrelacionada();
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "OSBAIXA", 4,
                          ChkHabilitarOSrelacionada->isChecked() ? "S" : "N");
}

void FrmOS_Baixa::aplicaOSrelacionada()
{
    const bool ligado = ChkHabilitarOSrelacionada->isChecked();
    // The types are read before the frame is shown, so it does not appear with an unread list.
    if (ligado)
        tiposSeguintesEmDia();
    FrameOS->setVisible(ligado);
    for (QWidget *w : {static_cast<QWidget *>(lstTipo_RequerimentoOS), static_cast<QWidget *>(CmbSolicitante),
                       static_cast<QWidget *>(txtObservacao_OS), static_cast<QWidget *>(cmdMaximizar),
                       static_cast<QWidget *>(cmdMinimizar)})
        w->setEnabled(ligado);
    // Only switching off touches these two buttons; switching on leaves them in the state they
    // had.
    if (!ligado) {
        cmdAdicionarRequerimento->setEnabled(false);
        cmdExcluirRequerimento->setEnabled(false);
    }
    // Integer division gives a height limit of 68 with the frame showing and 166 without it.
    LstOS_Classif->setMaximumHeight((ligado ? 1020 : 2500) / 15);
}

void FrmOS_Baixa::cmdAdicionarRequerimento_Click()
{
    // The type whole, from the list's item data; its text only shows it.
    const qint64 tipo = codigoItem(cmbRequerimento, cmbRequerimento->currentIndex());
    // The types already on the list go to the check together with the new one.
    QVector<qint64> naLista;
    for (int i = 0; i < lstTipo_RequerimentoOS->count(); ++i)
        naLista << tipoSeguinte(lstTipo_RequerimentoOS->item(i));
    const baixa::ConferenciaSeguinte r =
        baixa::ConfereSeguinte(cmbRequerimento->currentIndex() >= 0, CmbSolicitante->currentIndex() >= 0, tipo, naLista);
    // A refusal leaves the list and the boxes as they were and puts the focus on the box that
    // needs an answer.
    if (!r.aviso.vazio()) {
        mostra(r.aviso);
        (r.focoSolicitante ? CmbSolicitante : cmbRequerimento)->setFocus();
        return;
    }
    auto *linha = new QListWidgetItem(baixa::EscreveLinhaSeguinte(cmbRequerimento->currentText(), tipo,
                                                                  CmbSolicitante->currentText(), txtObservacao_OS->text()));
    // tipoSeguinte reads the type from here, so the number does not depend on how the line's text
    // is written. addItem then gives the list ownership of the line.
    linha->setData(Qt::UserRole, tipo);
    lstTipo_RequerimentoOS->addItem(linha);
    // Only the type is cleared; the requester and the note stay for the next line.
    cmbRequerimento->setCurrentIndex(-1);
    cmbRequerimento->setFocus();
}

// Prefers the type kept with the line and falls back to reading it from the text for a line that
// carries no such data.
qint64 FrmOS_Baixa::tipoSeguinte(const QListWidgetItem *item)
{
    const QVariant tipo = item->data(Qt::UserRole);
    if (tipo.isValid())
        return tipo.toLongLong();
    return baixa::LeLinhaSeguinte(item->text()).tipo;
}

void FrmOS_Baixa::cmdExcluirRequerimento_Click()
{
    if (lstTipo_RequerimentoOS->count() == 0)
        return mostra(baixa::AvisoSemEscolha(baixa::SemEscolha::Seguinte));
    if (caixa::MsgBox(u("Deseja realmente remover o requerimento selecionado?"), caixa::SimNao, "Controle de Dados") !=
        caixa::Yes)
        return;
    // Qt can keep a current line that is not selected, so both are required before removing.
    // Deleting the item also takes it out of the list.
    if (QListWidgetItem *it = lstTipo_RequerimentoOS->currentItem(); it && it->isSelected())
        delete it;
}

void FrmOS_Baixa::lstTipo_RequerimentoOS_DblClick()
{
    const QListWidgetItem *it = lstTipo_RequerimentoOS->currentItem();
    // Qt may have no current line. Past this point the message is built from the line's text
    // alone, not from its item data.
    if (!it)
        return;
    caixa::MsgBox(baixa::TextoSeguinte(baixa::LeLinhaSeguinte(it->text())), caixa::Informacao, "Controle de Dados");
}

} // namespace rq
