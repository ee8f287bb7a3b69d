/*
 * Prints the list of neighbourhoods in alphabetical or code order. Abre obtains the window from
 * janelaMantida and shows it; Ok asks for a destination, sets up the report object RptPrint and
 * prints, leaving the window open for another run. RptPrint is also used by other windows, so the
 * whole setup is made anew for each print.
 */
#include "registers/frmimpbairro.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rq::registers {

// The cast is unchecked, so the name must match the object name set in the constructor and belong
// to this class alone.
FrmImpBairro *FrmImpBairro::aberta() { return static_cast<FrmImpBairro *>(janelaAberta("FrmImpBairro")); }

FrmImpBairro *FrmImpBairro::Abre()
{
    auto *j = static_cast<FrmImpBairro *>(
        janelaMantida("FrmImpBairro", [] { return static_cast<QWidget *>(new FrmImpBairro); }));
    mostraJanela(j);
    return j;
}

FrmImpBairro::FrmImpBairro()
{
    setObjectName("FrmImpBairro");
    setWindowTitle(QString::fromUtf8(" Listagem dos bairros"));
    setAttribute(Qt::WA_DeleteOnClose);
    Frame = new QGroupBox(" Ordem da listagem ", this);
    Frame->setObjectName("Frame");
    OptAlfabetica = new QRadioButton(QString::fromUtf8("&Alfabética"), Frame);
    OptAlfabetica->setObjectName("OptAlfabetica");
    OptNumerica = new QRadioButton(QString::fromUtf8("&Numérica"), Frame);
    OptNumerica->setObjectName("OptNumerica");
    // One option is checked from the start, so cmdok_Click can take "not alphabetical" to mean
    // numerical.
    OptAlfabetica->setChecked(true);
    auto *f = new QVBoxLayout(Frame);
    f->addWidget(OptAlfabetica);
    f->addWidget(OptNumerica);
    cmdok = new QPushButton("&Ok", this);
    cmdok->setObjectName("cmdok");
    cmdok->setAutoDefault(true);
    cmdsair = new QPushButton("Sai&r", this);
    cmdsair->setObjectName("cmdsair");
    cmdsair->setAutoDefault(true);
    auto *b = new QVBoxLayout;
    b->addWidget(cmdok);
    b->addWidget(cmdsair);
    b->addStretch();
    auto *l = new QHBoxLayout(this);
    l->addWidget(Frame, 1);
    l->addLayout(b);
    resize(360, 150);
    connect(cmdok, &QPushButton::clicked, this, &FrmImpBairro::cmdok_Click);
    connect(cmdsair, &QPushButton::clicked, this, &FrmImpBairro::cmdsair_Click);
}

void FrmImpBairro::cmdok_Click()
{
    const int destino = Pergunta_DestinoImpressao();
    // A negative value means no destination was chosen; RptPrint has not been touched yet.
    if (destino < 0)
        return;
    const bool alfabetica = OptAlfabetica->isChecked();
    Protecao p;
    p([&] {
        const Estado &e = estado();
        // Comes before the other settings, to drop what an earlier report left in the shared
        // object.
        RptPrint.Reset();
        RptPrint.setDestination(destino);
        // This formula only carries the wording of the order; the sort field below does the
        // sorting. Both depend on alfabetica and must agree.
        RptPrint.setFormula(0, alfabetica ? QString::fromUtf8("Ordem_Listagem = 'Por ordem alfabética'")
                                          : QString::fromUtf8("Ordem_Listagem = 'Por ordem numérica'"));
        RptPrint.setSortField(0, alfabetica ? "+{bairro.nome_bairro}" : "+{bairro.cod_bairro}");
        // Leaves out a neighbourhood with code 0.
        RptPrint.setSelectionFormula("{BAIRRO.cod_bairro} > 0");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BAIRRO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "LOCALIDADE"));
        RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
        RptPrint.setReportFileName(e.DirExe_Contas + "/Cadbairro.rpt");
        Conecta_Relatorio(RptPrint);
        RptPrint.PrintReport();
    });
}

void FrmImpBairro::cmdsair_Click()
{
    // In an MDI area the enclosing subwindow is closed, so that no empty frame stays behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmImpBairro::closeEvent(QCloseEvent *e)
{
    // Sounds on closing by the title bar as well as by Sair, since both pass through here.
    caixa::Beep();
    QWidget::closeEvent(e);
}

} // namespace rq::registers
