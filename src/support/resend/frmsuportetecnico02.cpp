/*
 * Explains what to do after the request system's backup is restored and puts the running program
 * into its redo-work mode. Starting goes through a fixed order: audit row, shared flag in
 * estado(), the main window's action, closing this window, then a final warning. If the audit row
 * cannot be written, the method stops and the mode stays unchanged.
 */
#include "support/resend/frmsuportetecnico02.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "support/convencoes.h"
#include "support/menu/frmsuporte.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

// The texts take the system names from estado() once, here, so a window already open does not
// follow a later change of them.
FrmSuporteTecnico02::FrmSuporteTecnico02()
{
    const Estado &e = estado();
    setObjectName("FrmSuporteTecnico02");
    // Closing also deletes the window, which matters to CmdIniciar_Click, where code still runs
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Backup restaurado do " + e.NomeSistemaRequerimento);
    Panel_2 = new QLabel(u("OBS.: Quando o backup do ") + e.NomeSistemaRequerimento +
                             u(" é restaurado, as atualizações referente ao ") + e.NomeSistemaContas +
                             u(" estão corretas. É necessário refazer o trabalho apenas no ") + e.NomeSistemaRequerimento,
                         this);
    Panel_2->setObjectName("Panel_2");
    Panel_2->setWordWrap(true);
    Panel_1 = new QLabel(u("Ao clicar em 'Iniciar Trab.' será dado início ao processo de atualização dos dados no ") +
                             e.NomeSistemaRequerimento + ".",
                         this);
    Panel_1->setObjectName("Panel_1");
    Panel_1->setWordWrap(true);
    CmdIniciar = new QPushButton(u("&Iniciar trab."), this);
    CmdIniciar->setObjectName("CmdIniciar");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdIniciar);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Panel_2);
    v->addWidget(Panel_1);
    v->addLayout(botoes);
    resize(420, 220);
    connect(CmdIniciar, &QPushButton::clicked, this, &FrmSuporteTecnico02::CmdIniciar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico02::CmdFinalizar_Click);
}

FrmSuporteTecnico02 *FrmSuporteTecnico02::Abre()
{
    auto *f = new FrmSuporteTecnico02;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico02::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

void FrmSuporteTecnico02::CmdIniciar_Click()
{
    // Written before the mode starts: the run's last audit row.
    if (!Grava_Auditoria("0", "324", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), " ",
                         "0", "N", operadorAuditoria(), estado().NomeExecutavel, objectName()))
        return;
    caixa::Beep();
    caixa::Beep();
    // Set before executaAcao, so whatever that action runs can already see the mode. The flag
    // lives in the shared state and outlasts this window.
    estado().RefazTrabalho = true;
    // Status line, background and the hidden menus, on the main window.
    executaAcao(kMarcaRefazTrabalho);
    // Closes this window before the message box appears. What follows should not touch its
    // members, because closing has the window deleted and the box may process events meanwhile.
    CmdFinalizar_Click();
    caixa::MsgBox(u("Atenção...! Utilizar o sistema APENAS para refazer o trabalho perdido."), caixa::Informacao,
                  u("Suporte Técnico"));
}

void FrmSuporteTecnico02::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

// Beeps on each close event, then leaves the decision to close to the base class.
void FrmSuporteTecnico02::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::suporte
