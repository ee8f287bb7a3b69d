/*
 * Lists master water meters in a small window and writes the code of the chosen one into a field
 * of the window that opened it. Construction loads the suggestion for the given vCod_logradouro
 * and falls back to the full list when that comes out empty; the check box switches between the
 * two later. Both lists go through carrega, which fills the widget with the text entries built by
 * mestres. No code is stored beside an entry, so entrega has to recover it from the text with
 * codigoEntradaMestre, then closes the window.
 */
#include "registers/frmcadusdadosadicionais09.h"
#include "registers/mestres.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rq::registers {

namespace {
const QString kTituloMestres = "Controle de dados";
}

// The window deletes itself on closing, so the returned pointer is valid only until then. Loading
// happens in the constructor, so its message boxes can appear before mostraJanela is reached.
FrmcadusDadosAdicionais09 *FrmcadusDadosAdicionais09::Abre(std::optional<qint64> codLogradouro, QWidget *chamador)
{
    auto *j = new FrmcadusDadosAdicionais09(codLogradouro, chamador);
    mostraJanela(j);
    return j;
}

FrmcadusDadosAdicionais09::FrmcadusDadosAdicionais09(std::optional<qint64> codLogradouro, QWidget *chamador)
    : vCod_logradouro(codLogradouro), chamador_(chamador)
{
    setObjectName("FrmcadusDadosAdicionais09");
    setWindowTitle(QString::fromUtf8("Condomínio - Hidrômetros Mestre"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    Frame = new QGroupBox(this);
    Frame->setObjectName("Frame");
    auto *vf = new QVBoxLayout(Frame);
    lstHidrometrosMestre = new QListWidget(Frame);
    lstHidrometrosMestre->setObjectName("lstHidrometrosMestre");
    QFont fixa("Courier New");
    fixa.setStyleHint(QFont::TypeWriter);
    lstHidrometrosMestre->setFont(fixa);
    vf->addWidget(lstHidrometrosMestre);
    v->addWidget(Frame);
    chkExibeTodos = new QCheckBox(QString::fromUtf8("Exibir todos os hidrômetros mestre"), this);
    chkExibeTodos->setObjectName("chkExibeTodos");
    v->addWidget(chkExibeTodos);
    auto *botoes = new QHBoxLayout;
    cmdInserir = new QPushButton("&Inserir", this);
    cmdInserir->setObjectName("cmdInserir");
    CmdSair = new QPushButton("&Sair", this);
    CmdSair->setObjectName("CmdSair");
    for (QPushButton *b : {cmdInserir, CmdSair}) {
        b->setAutoDefault(true);
        botoes->addWidget(b);
    }
    v->addLayout(botoes);
    // Being tied to clicked, the slot answers the user's clicks and not a setChecked from code.
    connect(chkExibeTodos, &QCheckBox::clicked, this, &FrmcadusDadosAdicionais09::chkExibeTodos_Click);
    connect(cmdInserir, &QPushButton::clicked, this, &FrmcadusDadosAdicionais09::cmdInserir_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmcadusDadosAdicionais09::CmdSair_Click);
    connect(lstHidrometrosMestre, &QListWidget::itemDoubleClicked, this,
            &FrmcadusDadosAdicionais09::lstHidrometrosMestre_DblClick);
    // Has to come last, because carrega writes to Frame and lstHidrometrosMestre.
    Carrega_list_sugestao();
}

// Returns false only after telling the user that no master meter was found. Carrega_list_sugestao
// then stops, instead of announcing the full list and running into the same message again.
bool FrmcadusDadosAdicionais09::carrega(bool todos)
{
    // Emptied before the query, so an early return leaves no entries of the previous mode under
    // the new title.
    lstHidrometrosMestre->clear();
    Frame->setTitle(todos ? QString::fromUtf8("Relação de todos os hidrômetros mestre")
                          : QString::fromUtf8("Hidrômetro mestre sugerido"));
    mestres::Lista l;
    Protecao p;
    if (!p([&] {
            auto &c = estado().Conexao_Contas;
            if (!c || !c->isOpen())
                throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
            // An empty vCod_logradouro makes this the same call as for the full list, though the
            // title still says suggested.
            l = mestres::hidrometrosMestre(*c, todos ? std::nullopt : vCod_logradouro);
        }))
        return true;
    if (!l.haVinculos) {
        caixa::MsgBox(QString::fromUtf8("Nenhum hidrômetro mestre encontrado! Verifique..."), caixa::Critico,
                      kTituloMestres);
        return false;
    }
    lstHidrometrosMestre->addItems(l.entradas);
    return true;
}

void FrmcadusDadosAdicionais09::Carrega_list_sugestao()
{
    // After the fallback the check box stays unticked; the frame title is what shows that the full
    // list is displayed.
    if (!carrega(false) || lstHidrometrosMestre->count() > 0)
        return;
    caixa::MsgBox(QString::fromUtf8("Não há sugestão de hidrômetro mestre para esta ligação, será listado todos os "
                                    "hidrômetros mestre!"),
                  caixa::Informacao, kTituloMestres);
    Carrega_list_todos();
}

void FrmcadusDadosAdicionais09::Carrega_list_todos() { carrega(true); }

void FrmcadusDadosAdicionais09::chkExibeTodos_Click()
{
    if (chkExibeTodos->isChecked())
        Carrega_list_todos();
    else
        Carrega_list_sugestao();
}

void FrmcadusDadosAdicionais09::entrega(const QString &entrada)
{
    // The target is found by its object name, so renaming that field in the caller breaks the
    // hand-over without an error: the choice is dropped and this window still closes.
    if (chamador_)
        if (auto *caixaMestre = chamador_->findChild<QLineEdit *>("mskCodLigacao_HidromMestre"))
            caixaMestre->setText(mestres::codigoEntradaMestre(entrada));
    CmdSair_Click();
}

void FrmcadusDadosAdicionais09::cmdInserir_Click()
{
    const QList<QListWidgetItem *> escolhidos = lstHidrometrosMestre->selectedItems();
    if (escolhidos.isEmpty())
        return;
    // The first selected in the list's order.
    int primeiro = lstHidrometrosMestre->count();
    // The start value is one past the last row, so the first item examined always lowers it. With
    // 6 entries and rows 4 and 1 selected it goes 6, 4, 1. As the selection is not empty here,
    // item(primeiro) exists.
    for (QListWidgetItem *i : escolhidos)
        primeiro = std::min(primeiro, lstHidrometrosMestre->row(i));
    entrega(lstHidrometrosMestre->item(primeiro)->text());
}

void FrmcadusDadosAdicionais09::lstHidrometrosMestre_DblClick(QListWidgetItem *item)
{
    if (item)
        entrega(item->text());
}

void FrmcadusDadosAdicionais09::CmdSair_Click()
{
    // Inside an MDI area the parent is the subwindow frame, and closing that closes this widget
    // with it; otherwise the widget is its own window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace rq::registers
