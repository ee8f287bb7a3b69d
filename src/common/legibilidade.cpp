/*
 * Attaches helper objects to item views and rearranges window layouts so that their contents stay
 * legible. Each helper is a child of the view or of its viewport, is found again by object name
 * and listens to the model's signals: one widens columns after a burst of changes, the other shows
 * a label while there are no rows. After a view gets another model, the public function has to be
 * called again to move the helper's connections. The scrolling part is separate: it moves a
 * window's rows into a scroll area once and leaves button rows at the foot outside.
 */
#include "common/legibilidade.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace rq {

namespace {

QHeaderView *cabecalhoDe(QAbstractItemView *v)
{
    if (auto *t = qobject_cast<QTableView *>(v))
        return t->horizontalHeader();
    if (auto *t = qobject_cast<QTreeView *>(v))
        return t->header();
    return nullptr;
}

// Keeps one view's columns as wide as their first screen of rows.
class AjusteColunas : public QObject {
public:
    // The view must have a header, which ajustaColunasAoConteudo checks first. As a child of the
    // view this object dies with it, so v_ needs no guard.
    explicit AjusteColunas(QAbstractItemView *v) : QObject(v), v_(v), cab_(cabecalhoDe(v))
    {
        setObjectName("rqAjusteColunas");
        adiado_.setSingleShot(true);
        // Each start() during a load only re-arms the timer, so a thousand inserted rows lead to
        // one ajusta() when the event loop runs again.
        adiado_.setInterval(0);
        connect(&adiado_, &QTimer::timeout, this, &AjusteColunas::ajusta);
        cab_->viewport()->installEventFilter(this);
        // The signal also comes for resizes made by code; one counts as the clerk's only while a
        // mouse button is held down on the header.
        connect(cab_, &QHeaderView::sectionResized, this, [this](int coluna, int, int) {
            if (arrastando_)
                doClerk_.insert(coluna);
        });
        segueModelo();
    }

    void segueModelo()
    {
        QAbstractItemModel *m = v_->model();
        // Calling again with the same model stops here, so no signal is connected twice.
        if (m == modelo_)
            return;
        if (modelo_)
            disconnect(modelo_, nullptr, this, nullptr);
        modelo_ = m;
        if (!m)
            return;
        const auto pede = [this] { adiado_.start(); };
        connect(m, &QAbstractItemModel::modelReset, this, pede);
        connect(m, &QAbstractItemModel::rowsInserted, this, pede);
        connect(m, &QAbstractItemModel::layoutChanged, this, pede);
        connect(m, &QAbstractItemModel::dataChanged, this, pede);
        connect(m, &QAbstractItemModel::headerDataChanged, this, pede);
        adiado_.start();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            arrastando_ = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            arrastando_ = false;
        // Only watches: the header still handles the mouse itself.
        return false;
    }

private:
    void ajusta()
    {
        QAbstractItemModel *m = v_->model();
        if (!m || !cab_)
            return;
        const QFontMetrics fmCelula(v_->font()), fmCab(cab_->font());
        // sizeHintForRow() gives -1 when there is no first row, hence the font height. Rows 20
        // pixels high in a viewport of 400 mean at most 21 measured rows, the extra one for a row
        // cut by the edge.
        const int linhaAlta = qMax(1, v_->sizeHintForRow(0) > 0 ? v_->sizeHintForRow(0) : fmCelula.height());
        const int linhas = qMin(m->rowCount(), qMax(1, v_->viewport()->height() / linhaAlta) + 1);
        // Half the view, but at least 120 pixels: a view 600 wide gives 300, one 200 wide gives
        // 120.
        const int teto = qMax(120, v_->viewport()->width() / 2);
        const int folga = 2 * v_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v_) + 8;
        for (int c = 0; c < m->columnCount(); ++c) {
            // Sections that stretch, are fixed or fit their contents are sized by the header; only
            // interactive ones are set here.
            if (cab_->isSectionHidden(c) || doClerk_.contains(c) || cab_->sectionResizeMode(c) != QHeaderView::Interactive)
                continue;
            int largura = fmCab.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + folga;
            int comTexto = 0;
            for (int r = 0; r < linhas; ++r) {
                // The index has no parent, so in a tree just the top-level rows are measured.
                const QString t = m->index(r, c).data(Qt::DisplayRole).toString();
                if (t.isEmpty())
                    continue;
                ++comTexto;
                const QVariant f = m->index(r, c).data(Qt::FontRole);
                // A cell with its own font, bold for instance, is measured in that font.
                const QFontMetrics fm = f.isValid() ? QFontMetrics(f.value<QFont>()) : fmCelula;
                largura = qMax(largura, fm.horizontalAdvance(t) + folga);
            }
            // Icon and blank columns keep what the window gave them.
            if (comTexto == 0 && m->headerData(c, Qt::Horizontal).toString().isEmpty())
                continue;
            largura = qMin(largura, teto);
            // With a ceiling of 300, a text needing 380 brings a column of 100 to 300, while a
            // column the window made 350 wide stays at 350.
            if (largura > cab_->sectionSize(c))
                cab_->resizeSection(c, largura);
        }
    }

    QAbstractItemView *v_;
    QPointer<QHeaderView> cab_;
    QPointer<QAbstractItemModel> modelo_;
    QTimer adiado_;
    // Logical column numbers, which stay the same when columns are dragged to another place.
    QSet<int> doClerk_;
    bool arrastando_ = false;
};

// The grey line over an empty list.
class AvisoVazio : public QLabel {
public:
    explicit AvisoVazio(QAbstractItemView *v) : QLabel(v->viewport()), v_(v)
    {
        setObjectName("rqAvisoVazio");
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setEnabled(false); // drawn grey
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No layout manages the label, so it has to follow the viewport's size through these
        // events.
        v->viewport()->installEventFilter(this);
    }
    void segue()
    {
        QAbstractItemModel *m = v_->model();
        if (m != modelo_) {
            if (modelo_)
                disconnect(modelo_, nullptr, this, nullptr);
            modelo_ = m;
            if (m) {
                const auto mostra = [this] { atualiza(); };
                connect(m, &QAbstractItemModel::modelReset, this, mostra);
                connect(m, &QAbstractItemModel::rowsInserted, this, mostra);
                connect(m, &QAbstractItemModel::rowsRemoved, this, mostra);
                connect(m, &QAbstractItemModel::layoutChanged, this, mostra);
            }
        }
        atualiza();
    }
    void atualiza()
    {
        setGeometry(v_->viewport()->rect().adjusted(4, 4, -4, -4));
        // A view without a model counts as empty; an empty text keeps the label hidden even then.
        setVisible(!text().isEmpty() && (!v_->model() || v_->model()->rowCount() == 0));
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            atualiza();
        return false;
    }

private:
    QAbstractItemView *v_;
    QPointer<QAbstractItemModel> modelo_;
};

} // namespace

void ajustaColunasAoConteudo(QAbstractItemView *grade)
{
    if (!grade || !cabecalhoDe(grade))
        return;
    // The class has no Q_OBJECT, so Qt cannot tell its type in this search: the object name is
    // what identifies it and must not be given to another child of the view.
    auto *a = grade->findChild<AjusteColunas *>("rqAjusteColunas", Qt::FindDirectChildrenOnly);
    if (!a)
        a = new AjusteColunas(grade);
    a->segueModelo();
}

void ajustaColunasDasGrades(QWidget *janela)
{
    if (!janela)
        return;
    for (QAbstractItemView *v : janela->findChildren<QAbstractItemView *>())
        if (qobject_cast<QTableView *>(v) || qobject_cast<QTreeView *>(v))
            ajustaColunasAoConteudo(v);
}

namespace {

// Looks into nested layouts and container widgets; a spacer is neither and gives false. Check
// boxes and radio buttons are QAbstractButtons too, so they count.
bool temBotao(QLayoutItem *it)
{
    if (QWidget *w = it->widget())
        return qobject_cast<QAbstractButton *>(w) || w->findChild<QAbstractButton *>();
    if (QLayout *l = it->layout())
        for (int i = 0; i < l->count(); ++i)
            if (temBotao(l->itemAt(i)))
                return true;
    return false;
}

// The rows of buttons at the foot of a vertical window that stay in view
// below the scrolled part: at most two, none that grows.
int rodape(QBoxLayout *raiz)
{
    int n = 0;
    // The first row is never counted, so something is left to scroll. A table followed by two
    // button rows gives 2; a spacer at the very end gives 0.
    for (int i = raiz->count() - 1; i > 0 && n < 2; --i, ++n) {
        QLayoutItem *it = raiz->itemAt(i);
        if ((it->expandingDirections() & Qt::Vertical) || !temBotao(it))
            break;
    }
    return n;
}

} // namespace

bool poeEmRolagem(QWidget *janela)
{
    QLayout *l = janela ? janela->layout() : nullptr;
    if (!l || janela->findChild<QScrollArea *>("rqRolagem", Qt::FindDirectChildrenOnly))
        return false;
    auto *conteudo = new QWidget;
    conteudo->setObjectName("rqConteudo");
    auto *rolagem = new QScrollArea(janela);
    rolagem->setObjectName("rqRolagem");
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *raiz = qobject_cast<QBoxLayout *>(l);
    if (raiz && raiz->direction() == QBoxLayout::TopToBottom) {
        // The rows above the buttons scroll; the buttons stay in view.
        auto *corpo = new QVBoxLayout(conteudo);
        corpo->setContentsMargins(0, 0, 0, 0);
        const int fica = rodape(raiz);
        while (raiz->count() > fica) {
            // Read before takeAt(), which removes the stretch together with the item.
            const int estica = raiz->stretch(0);
            QLayoutItem *it = raiz->takeAt(0);
            if (QWidget *w = it->widget()) {
                // Deletes only the layout's item; the widget lives on and addWidget() makes it a
                // child of conteudo.
                delete it;
                corpo->addWidget(w, estica);
            } else if (QLayout *sub = it->layout()) {
                corpo->addLayout(sub, estica);
            } else {
                corpo->addItem(it);
            }
        }
        rolagem->setWidget(conteudo);
        raiz->insertWidget(0, rolagem, 1);
    } else {
        conteudo->setLayout(l); // takes the layout, and the widgets it holds, off the window
        rolagem->setWidget(conteudo);
        // Created only after the old layout has left, since Qt refuses a second layout on the same
        // widget.
        auto *nova = new QVBoxLayout(janela);
        nova->setContentsMargins(0, 0, 0, 0);
        nova->addWidget(rolagem);
    }
    // As the newest child, the scroll area would otherwise cover widgets placed by hand.
    rolagem->lower();
    return true;
}

void avisaQuandoVazia(QWidget *lista, const QString &aviso)
{
    if (auto *c = qobject_cast<QComboBox *>(lista)) {
        // Only while empty: a filled combo with nothing chosen says nothing.
        const bool nova = !c->property("rqAvisoVazio").isValid();
        // The property holds the text and also marks the signals as connected. The lambda reads it
        // afresh, so a later call changes the text without connecting again; an empty string is
        // still a valid property.
        c->setProperty("rqAvisoVazio", aviso);
        const auto atualiza = [c] {
            c->setPlaceholderText(c->count() == 0 ? c->property("rqAvisoVazio").toString() : QString());
        };
        if (nova) {
            QAbstractItemModel *m = c->model();
            QObject::connect(m, &QAbstractItemModel::rowsInserted, c, atualiza);
            QObject::connect(m, &QAbstractItemModel::rowsRemoved, c, atualiza);
            QObject::connect(m, &QAbstractItemModel::modelReset, c, atualiza);
        }
        atualiza();
        return;
    }
    auto *v = qobject_cast<QAbstractItemView *>(lista);
    if (!v)
        return;
    // Found by object name, as with the column helper, so a second call changes the text of the
    // same label.
    auto *a = v->viewport()->findChild<AvisoVazio *>("rqAvisoVazio", Qt::FindDirectChildrenOnly);
    if (!a)
        a = new AvisoVazio(v);
    a->setText(aviso);
    a->segue();
}

} // namespace rq
