/*
 * A small window with two buttons, one to generate the catalogue and one to close. The generate
 * handler runs the whole job synchronously, turns a failure into a message box, and writes the
 * audit record only when at least one row came out.
 */
#include "web/catalogue/frmsuportegerabdreqnet.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/erro.h"
#include "web/catalogue/catalogo_web.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>

namespace rq::web {

FrmSuporteGeraBDreqNet::FrmSuporteGeraBDreqNet(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmSuporteGeraBDreqNet");
    // Closing destroys the window, so a plain pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Gera BD dos req. disponíveis na internet"));
    CmdGerarBD = new QPushButton(u("&Gerar BD"), this);
    CmdGerarBD->setObjectName("CmdGerarBD");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *l = new QHBoxLayout(this);
    l->addWidget(CmdGerarBD);
    l->addWidget(CmdFinalizar);
    connect(CmdGerarBD, &QPushButton::clicked, this, &FrmSuporteGeraBDreqNet::CmdGerarBD_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteGeraBDreqNet::CmdFinalizar_Click);
}

void FrmSuporteGeraBDreqNet::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Centred across the main window, a quarter of the free height down.
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Inside an MDI area the frame around the form is what moves, otherwise the form itself;
    // without a parent it stays put. In an area of 1000 by 700, a frame of 400 by 100 goes to x
    // 300, y 150.
    if (QWidget *area = quadro->parentWidget())
        quadro->move((area->width() - quadro->width()) / 2, (area->height() - quadro->height()) / 4);
}

void FrmSuporteGeraBDreqNet::CmdGerarBD_Click()
{
    int linhas = 0;
    try {
        // Lives only inside the try block, so it is gone before any message box opens, on success
        // or failure.
        Ampulheta espera;
        linhas = GeraCatalogoWeb(ConexaoRequerimento(), ArquivoCatalogoWeb());
    } catch (const std::exception &e) {
        // Null for any exception that is not a db::Error; the message then shows 0 as its number,
        // as it does for an empty native code.
        const auto *erro = dynamic_cast<const db::Error *>(&e);
        const QString numero = erro && !erro->nativeCode().isEmpty() ? erro->nativeCode() : QString("0");
        caixa::MsgBox("Erro: " + numero + " - " + DescricaoFalha(e), 16, "Controle de Bloqueio");
        return;
    }
    caixa::Beep();
    // Not a failure: the file was generated without rows. The return skips the audit record and
    // the success message.
    if (linhas == 0) {
        caixa::MsgBox(u("Nenhum registro configurado para internet...!"), 64, "Controle de Dados");
        return;
    }
    // Reached only once the new file is in place, so the audit never records a failed run.
    Grava_Auditoria("0", "322", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                    u("GERADO BD DOS REQUERIMENTOS DISPONÍVEIS NA INTERNET"), "0", "N");
    caixa::MsgBox(u("Arquivo gerado com sucesso."), 64, "Controle de Dados");
}

void FrmSuporteGeraBDreqNet::CmdFinalizar_Click() { close(); }

} // namespace rq::web
