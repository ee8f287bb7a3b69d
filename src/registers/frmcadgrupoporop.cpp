/*
 * Sets which request types, print groups, subgroups, districts and teams belong to an operator,
 * with one list per tab. Operators are read from the local file, while the list lines and the
 * stored codes come from the request database. Choosing an operator marks the stored codes and
 * keeps them in carregados_; CmdAtualizar_Click passes them on together with the codes marked now.
 * One item number, from 0 to ItItens - 1, ties together tab, list, query and the entry in both
 * code vectors, so their order must agree everywhere.
 */
#include "registers/frmcadgrupoporop.h"

#include "registers/focos.h"

#include "common/arquivolocal.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::registers {

namespace {
const QString kDadosGrupoOp = u("Controle de Dados");
} // namespace

FrmCadGrupoPorOp *FrmCadGrupoPorOp::Abre()
{
    // The cast holds because the function passed for this name creates a FrmCadGrupoPorOp; the
    // name must not be used for another class.
    auto *j = static_cast<FrmCadGrupoPorOp *>(
        janelaMantida("FrmCadGrupoPorOp", [] { return static_cast<QWidget *>(new FrmCadGrupoPorOp); }));
    mostraJanela(j);
    return j;
}

FrmCadGrupoPorOp::FrmCadGrupoPorOp()
{
    setObjectName("FrmCadGrupoPorOp");
    setWindowTitle(u("Cadastro de Grupos de impressão por Operador"));
    setAttribute(Qt::WA_DeleteOnClose);

    cmbOperador = new QComboBox(this);
    cmbOperador->setObjectName("cmbOperador");
    cmbOperador->setMinimumContentsLength(40);
    cmbOperador->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    // These three arrays and the one in lista() must keep the same order, or a tab would show and
    // save the codes of another item.
    const char *nomes[ItItens] = {"LstTipo", "LstOrigem_OS", "LstSubOrigem_OS", "LstOrigemBairro_OS", "LstEquipe_OS"};
    const QString abas[ItItens] = {u("Tipos de requerimento"), u("Grupos de impressão"), u("Subgrupos de impressão"),
                                   u("Bairros"), u("Equipes")};
    QListWidget **listas[ItItens] = {&LstTipo, &LstOrigem_OS, &LstSubOrigem_OS, &LstOrigemBairro_OS, &LstEquipe_OS};
    for (int i = 0; i < ItItens; ++i) {
        auto *pagina = new QWidget;
        auto *v = new QVBoxLayout(pagina);
        auto *l = new QListWidget(pagina);
        l->setObjectName(nomes[i]);
        l->setToolTip(abas[i] + u(" do operador escolhido"));
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->installEventFilter(this);
        v->addWidget(l);
        if (i == ItFiltro)
            v->addWidget(new QLabel(u("* Bairro por Grupo de Impressão OS"), pagina));
        *listas[i] = l;
        SSTab1->addTab(pagina, abas[i]);
    }
    CmdAtualizar = new QPushButton("&Atualizar", this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    cmdSair = new QPushButton("&Sair", this);
    cmdSair->setObjectName("cmdSair");
    // Outside a QDialog a push button ignores Enter unless autoDefault is set.
    for (QPushButton *b : {CmdAtualizar, cmdSair})
        b->setAutoDefault(true);

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel("Operador:", this));
    topo->addWidget(cmbOperador, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAtualizar);
    botoes->addWidget(cmdSair);
    auto *v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(SSTab1, 1);
    v->addLayout(botoes);
    resize(640, 480);

    cmbOperador->installEventFilter(this);
    // The stored groups are loaded as soon as the choice changes, without waiting for the focus to
    // leave the box.
    connect(cmbOperador, &QComboBox::currentIndexChanged, this, [this] {
        cmbOperador_Change();
        cmbOperador_LostFocus();
    });
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmCadGrupoPorOp::CmdAtualizar_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCadGrupoPorOp::cmdSair_Click);

    Carrega_Listas();
    SSTab1->setCurrentIndex(0);
}

QListWidget *FrmCadGrupoPorOp::lista(int item) const
{
    QListWidget *const l[ItItens] = {LstTipo, LstOrigem_OS, LstSubOrigem_OS, LstOrigemBairro_OS, LstEquipe_OS};
    return item >= 0 && item < ItItens ? l[item] : nullptr;
}

void FrmCadGrupoPorOp::Carrega_Listas()
{
    const bool cab = estado().OperadorCAB != 0;
    Protecao p;
    p([&] {
        auto local = AbreArquivoLocal();
        operadores_ = operadoresLocais(*local);
    });
    {
        // The signal is already connected, and the first line added would select itself and start
        // loading groups before the lists are filled.
        const QSignalBlocker b(cmbOperador);
        cmbOperador->clear();
        // The item data is the index into operadores_, not the operator's code, so box and vector
        // must be refilled together.
        for (int i = 0; i < operadores_.size(); ++i)
            cmbOperador->addItem(linhaOperador(operadores_[i]), i);
        cmbOperador->setCurrentIndex(-1);
    }
    for (int item = 0; item < ItItens; ++item) {
        QListWidget *l = lista(item);
        l->clear();
        QVector<Linha> linhas;
        // A list that cannot be read stays empty, and the loop goes on with the others.
        if (!p([&] { linhas = itensGrupoOperador(*estado().Conexao_Requerimento, item, cab); }))
            continue;
        for (const Linha &li : linhas) {
            auto *it = new QListWidgetItem(li.texto, l);
            it->setData(Qt::UserRole, li.codigo);
        }
    }
    if (cab) {
        Marca_Item(LstOrigem_OS, 90);
        // The disabled state is also the sign by which Limpa_Selecoes knows to leave this list
        // alone, so enabling it would let the mark be cleared.
        LstOrigem_OS->setEnabled(false);
    }
}

void FrmCadGrupoPorOp::Limpa_Selecoes()
{
    for (int item = 0; item < ItItens; ++item) {
        // The CAB operator's group 90 stays chosen and locked.
        if (item == ItGrupo && !LstOrigem_OS->isEnabled())
            continue;
        lista(item)->clearSelection();
    }
}

// Adds the first line with this code to the selection and keeps the marks already there. A code
// without a line is passed over.
void FrmCadGrupoPorOp::Marca_Item(QListWidget *l, qint64 codigo)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->data(Qt::UserRole).toLongLong() == codigo) {
            l->item(i)->setSelected(true);
            return;
        }
}

const OperadorLocal *FrmCadGrupoPorOp::operadorEscolhido() const
{
    if (cmbOperador->currentText().trimmed().isEmpty())
        return nullptr;
    const int i = cmbOperador->currentData().toInt();
    // With nothing chosen currentData() is invalid and toInt() gives 0, which would be the first
    // operator; hence the test of currentIndex(). The pointer returned lasts only until
    // operadores_ is filled again.
    return i >= 0 && i < operadores_.size() && cmbOperador->currentIndex() >= 0 ? &operadores_[i] : nullptr;
}

void FrmCadGrupoPorOp::cmbOperador_Change()
{
    Limpa_Selecoes();
    carregados_.clear();
}

// Also runs when the focus leaves the box, and then replaces marks not yet saved with the stored
// ones.
void FrmCadGrupoPorOp::cmbOperador_LostFocus()
{
    Limpa_Selecoes();
    // Gives every item an entry, if only an empty one, so that indexing by item holds even with no
    // operator chosen.
    carregados_ = QVector<QVector<qint64>>(ItItens);
    if (const OperadorLocal *o = operadorEscolhido()) {
        Protecao p;
        for (int item = 0; item < ItItens; ++item) {
            QVector<qint64> codigos;
            if (!p([&] { codigos = codigosGrupoOperador(*estado().Conexao_Requerimento, o->codigo, item); }))
                break;
            carregados_[item] = codigos;
            for (qint64 c : codigos)
                Marca_Item(lista(item), c);
        }
    }
    SSTab1->setCurrentIndex(0);
}

void FrmCadGrupoPorOp::CmdAtualizar_Click()
{
    const OperadorLocal *o = operadorEscolhido();
    if (!o) {
        caixa::MsgBox(u("Nenhum operador selecionado. Verifique...!"), caixa::Critico, kDadosGrupoOp);
        cmbOperador->setFocus();
        return;
    }
    QVector<QVector<qint64>> escolhidos(ItItens);
    // One mark on any of the tabs is enough for the update to go ahead.
    bool algum = false;
    for (int item = 0; item < ItItens; ++item) {
        QListWidget *l = lista(item);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) {
                escolhidos[item] << l->item(i)->data(Qt::UserRole).toLongLong();
                algum = true;
            }
    }
    // Nothing chosen: the stored rows stay (an empty update would leave the
    // operator unable to print anything, with a refusal on screen).
    if (!algum) {
        caixa::MsgBox(u("Nenhum grupo de impressão selecionado!"), caixa::Critico, kDadosGrupoOp);
        SSTab1->setCurrentIndex(0);
        return;
    }
    const QString texto = cmbOperador->currentText();
    // Drops the last five characters of the line from the audit text. The lower bound matters
    // because left() with a negative count returns the whole string: a line of 3 characters gives
    // 0 and thus no name.
    const QString auditoria = u("Cadastro/Atualização de dados do Cadastro de GrupoImp_Operador (") +
                              texto.left(qMax(0, int(texto.size()) - 5)).trimmed() + ")";
    Protecao p;
    if (!p([&] { alteraGruposOperador(*estado().Conexao_Requerimento, *o, carregados_, escolhidos, auditoria); }))
        return;
    // What is stored now is what the next update starts from.
    cmbOperador_LostFocus();
    caixa::MsgBox(u("Dados atualizados com sucesso!"), caixa::Informacao, kDadosGrupoOp);
    SSTab1->setCurrentIndex(0);
}

void FrmCadGrupoPorOp::cmdSair_Click()
{
    cadastros::fechaJanela(this);
}

// Any mark at all means clear: with 3 of 12 lines marked, the first call clears them and the
// second marks all 12.
void FrmCadGrupoPorOp::selecionaTudoOuNada(QListWidget *l)
{
    if (l->selectedItems().isEmpty())
        l->selectAll();
    else
        l->clearSelection();
    // Takes the current line away too; NoUpdate keeps the selection just made.
    l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool FrmCadGrupoPorOp::eventFilter(QObject *o, QEvent *e)
{
    if (o == cmbOperador && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening the box's own list or switching to another window also takes the focus away.
        // Reloading then would discard the clerk's unsaved marks, so both reasons are left out.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            cmbOperador_LostFocus();
    } else if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        auto *l = qobject_cast<QListWidget *>(o);
        if (l && k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            if (l->isEnabled())
                selecionaTudoOuNada(l);
            // Consumed on a locked list as well, so that the list's own Ctrl+A does not follow and
            // select everything.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::registers
