/*
 * Shows the open batches as a list with at most one ticked line and hands that choice to the
 * closing window. Abre builds the window and fills its list before showing it, so a failed read or
 * an empty result leaves nothing on screen. The tick handler and the fill share marcando_, which
 * keeps the code's own changes to the list from being taken for clicks. Updating needs a ticked
 * line and an open FrmOS_Baixa, whose RecebeArqOS does the reception.
 */
#include "orders/returns/frmos_recebearqmanual.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/returns/recepcao_retorno.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *const kTituloManual = "Controle de dados";

// Returned by reference so Abre can read and replace it. The QPointer turns null by itself once
// the window is destroyed.
QPointer<FrmOS_RecebeArqManual> &janelaAtual()
{
    static QPointer<FrmOS_RecebeArqManual> j;
    return j;
}

} // namespace

FrmOS_RecebeArqManual::FrmOS_RecebeArqManual()
{
    setObjectName("FrmOS_RecebeArqManual");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Recebe arquivo de OS manual");
    auto *v = new QVBoxLayout(this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    auto *g = new QGridLayout(Frame1);
    Label1 = new QLabel("Arquivo", Frame1);
    Label2 = new QLabel("Data Proc", Frame1);
    Label3 = new QLabel("Quantidade", Frame1);
    Label4 = new QLabel("Equipe", Frame1);
    int coluna = 0;
    for (QLabel *l : {Label1, Label2, Label3, Label4})
        g->addWidget(l, 0, coluna++);
    LstArquivoOS = new QListWidget(Frame1);
    LstArquivoOS->setObjectName("LstArquivoOS");
    // The lines are columns by position.
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New comes first, with the system's fixed font as fallback, since a proportional font
    // would break the column alignment.
    fixa.setFamilies({"Courier New", fixa.family()});
    LstArquivoOS->setFont(fixa);
    LstArquivoOS->setMinimumWidth(560);
    g->addWidget(LstArquivoOS, 1, 0, 1, 4);
    v->addWidget(Frame1);
    auto *botoes = new QHBoxLayout;
    CmdAtualizar = new QPushButton("A&tualizar", this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    cmdfinalizar = new QPushButton("Sai&r", this);
    cmdfinalizar->setObjectName("cmdfinalizar");
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(cmdfinalizar);
    v->addLayout(botoes);
    connect(LstArquivoOS, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { LstArquivoOS_ItemCheck(LstArquivoOS->row(item)); });
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmOS_RecebeArqManual::CmdAtualizar_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmOS_RecebeArqManual::cmdfinalizar_Click);
}

FrmOS_RecebeArqManual *FrmOS_RecebeArqManual::Abre()
{
    // One at a time: a window left open is replaced by a fresh list.
    if (janelaAtual())
        janelaAtual()->close();
    auto *j = new FrmOS_RecebeArqManual;
    j->Form_Load();
    // The window was never shown or closed, so WA_DeleteOnClose has not acted and it must be
    // deleted here.
    if (!j->VerificaList()) {
        delete j;
        return nullptr;
    }
    janelaAtual() = j;
    mostraJanela(j);
    // Centred across the main window, a quarter of the way down.
    if (QMdiArea *area = areaMdi(); area && j->parentWidget()) {
        // The parent is the frame around the window, so that is what moves: a 600x400 frame in a
        // 1000x800 area goes to (200, 100).
        QWidget *quadro = j->parentWidget();
        quadro->move((area->width() - quadro->width()) / 2, (area->height() - quadro->height()) / 4);
    }
    return j;
}

void FrmOS_RecebeArqManual::Form_Load()
{
    if (!Verifica_ConfigOSEletronica())
        CmdAtualizar->setEnabled(false);
}

bool FrmOS_RecebeArqManual::VerificaList()
{
    QVector<retorno::LoteAberto> lotes;
    qint32 semEquipe = 0;
    Protecao p;
    if (!p([&] { lotes = retorno::LotesAbertos(ConexaoRequerimento(), &semEquipe, true); }))
        return false;
    // A nonzero semEquipe still opens the window, even with an empty list, and its code is
    // reported below.
    if (lotes.isEmpty() && !semEquipe) {
        caixa::MsgBox(u("Não existem arquivos a serem baixados. Verifique!"), caixa::Informacao, kTituloManual);
        return false;
    }
    // Setting flags and check states emits itemChanged; without this guard the handler would tick
    // each line as it is added.
    marcando_ = true;
    LstArquivoOS->clear();
    for (const retorno::LoteAberto &l : lotes) {
        auto *item = new QListWidgetItem(retorno::LinhaLoteManual(l), LstArquivoOS);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The checkbox is drawn only once a check state has been set.
        item->setCheckState(Qt::Unchecked);
    }
    marcando_ = false;
    if (semEquipe)
        caixa::MsgBox(u("Código da equipe ") + QString::number(semEquipe) +
                          u(" não encontrado! Entre em contato com o suporte técnico."),
                      caixa::Critico, kTituloManual);
    return true;
}

bool FrmOS_RecebeArqManual::VerificaGrid() const { return !LinhaMarcada().isEmpty(); }

void FrmOS_RecebeArqManual::LstArquivoOS_ItemCheck(int item)
{
    // Changes made while marcando_ is set are the code's own and stop here, which also prevents
    // recursion from the loop below.
    if (marcando_ || item < 0 || LstArquivoOS->count() == 0)
        return;
    marcando_ = true;
    for (int i = 0; i < LstArquivoOS->count(); ++i)
        LstArquivoOS->item(i)->setCheckState(i == item ? Qt::Checked : Qt::Unchecked);
    marcando_ = false;
}

QString FrmOS_RecebeArqManual::LinhaMarcada() const
{
    for (int i = 0; i < LstArquivoOS->count(); ++i)
        if (LstArquivoOS->item(i)->checkState() == Qt::Checked)
            return LstArquivoOS->item(i)->text();
    return {};
}

void FrmOS_RecebeArqManual::CmdAtualizar_Click()
{
    if (!VerificaGrid()) {
        caixa::MsgBox("Selecione um arquivo para baixa!", caixa::Informacao, kTituloManual);
        return;
    }
    FrmOS_Baixa *baixa = FrmOS_Baixa::aberta();
    if (!baixa)
        return;
    // Both fields are set before RecebeArqOS runs, so the reception finds this window and the
    // manual mode in place.
    baixa->vRecebeManual = this;
    baixa->vBaixaArqManual = true;
    baixa->RecebeArqOS();
}

void FrmOS_RecebeArqManual::cmdfinalizar_Click() { close(); }

} // namespace rq
