/*
 * Lets support pick one day of past transfers and start the transfer again for it. The constructor
 * builds the widgets and fills the list from the request database; each entry carries its date as
 * data beside the text shown. The update button passes that date through InicioReenvio to
 * AbreMotorTransf and then records the choice in the audit.
 */
#include "support/resend/frmsuportetecnico01.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "support/convencoes.h"
#include "support/resend/reenvio.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

FrmSuporteTecnico01::FrmSuporteTecnico01()
{
    const Estado &e = estado();
    setObjectName("FrmSuporteTecnico01");
    // Qt deletes the window once it closes, so the pointer returned by Abre must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Backup restaurado do " + e.NomeSistemaContas);
    Panel = new QLabel(u("Obs.: Quando o backup do ") + e.NomeSistemaContas + u(" é restaurado, as atualizações "
                                                                              "referentes ao ") +
                           e.NomeSistemaRequerimento + u(" são perdidas, devendo assim, atualizá-las novamente."),
                       this);
    Panel->setObjectName("Panel");
    Panel->setWordWrap(true);
    Frame = new QGroupBox(u(" Data de atualização no ") + e.NomeSistemaContas, this);
    Frame->setObjectName("Frame");
    LstDataEnvioCC = new QListWidget(Frame);
    LstDataEnvioCC->setObjectName("LstDataEnvioCC");
    CmdAtualizar = new QPushButton(u("A&tualizar"), this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdFinalizar = new QPushButton(u("Sai&r"), this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    auto *f = new QVBoxLayout(Frame);
    f->addWidget(LstDataEnvioCC);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(CmdFinalizar);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Panel);
    v->addWidget(Frame, 1);
    v->addLayout(botoes);
    resize(420, 360);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmSuporteTecnico01::CmdAtualizar_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmSuporteTecnico01::CmdFinalizar_Click);
    // Must come after LstDataEnvioCC is created, since it clears and fills that list.
    Enche_List();
}

FrmSuporteTecnico01 *FrmSuporteTecnico01::Abre()
{
    auto *f = new FrmSuporteTecnico01;
    mostraJanela(f);
    return f;
}

void FrmSuporteTecnico01::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    PosicionaFerramenta(this);
}

void FrmSuporteTecnico01::Enche_List()
{
    LstDataEnvioCC->clear();
    QVector<QDate> dias;
    Protecao p;
    // The list was cleared beforehand, so when the guarded read does not succeed it stays empty
    // instead of showing old days.
    if (!p([&] { dias = DatasEnvio(*estado().Conexao_Requerimento); }))
        return;
    for (const QDate &d : dias) {
        auto *item = new QListWidgetItem(d.toString("dd/MM/yyyy"));
        // Keeps the QDate itself, so CmdAtualizar_Click need not parse the displayed text.
        item->setData(Qt::UserRole, d);
        LstDataEnvioCC->addItem(item);
    }
}

void FrmSuporteTecnico01::CmdAtualizar_Click()
{
    const QListWidgetItem *item = LstDataEnvioCC->currentItem();
    // In Qt an item can be current without being selected, so both are tested before a day counts
    // as chosen.
    if (!item || !item->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("É necessário informar a data de atualização no Ruvado v Eroriza. Verifique...!"),
                      caixa::Critico, "Controle de Dados");
        return;
    }
    AbreMotorTransf(InicioReenvio(item->data(Qt::UserRole).toDate()));
    // Written after AbreMotorTransf returns. `item` is still read here, so the list must not be
    // refilled in between: clear() deletes its items.
    Grava_Auditoria("0", "323", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                    u("DATA DA ATUALIZAÇÃO: ") + item->text(), "0", "N", operadorAuditoria(), estado().NomeExecutavel,
                    objectName());
}

void FrmSuporteTecnico01::CmdFinalizar_Click()
{
    FechaFerramenta(this);
}

// The beep is heard on any close, whether by the button or by the window frame.
void FrmSuporteTecnico01::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::suporte
