/*
 * Joins a line edit and a list into one control whose box text is what callers read back. A line
 * selected by click, keyboard or setCurrentIndex() is copied whole into the box, while editing the
 * box by hand drops the selection, so currentIndex() tells a picked line from typed text.
 * setText() changes only the box and clear() empties only the list.
 */
#include "search/combosimples.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace rq::search {

QFont FonteLinhas()
{
    QFont f("Courier New");
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

int LarguraLinhas(int colunas)
{
    // Never shown: it lends its metrics, frame and style to the sum. As a widget it needs the
    // QApplication to exist.
    QListWidget medida;
    medida.setFont(FonteLinhas());
    return medida.fontMetrics().horizontalAdvance(QString(colunas, QChar('0'))) + 2 * medida.frameWidth() +
           medida.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
}

ComboSimples::ComboSimples(const QString &nome, QWidget *parent)
    : QWidget(parent), caixa_(new QLineEdit(this)), lista_(new QListWidget(this))
{
    setObjectName(nome);
    caixa_->setObjectName(nome + "_caixa");
    lista_->setObjectName(nome + "_lista");
    caixa_->setFont(FonteLinhas());
    lista_->setFont(FonteLinhas());
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(caixa_);
    l->addWidget(lista_);
    setFocusProxy(caixa_);
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { caixa_->setText(i->text()); });
    connect(lista_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) {
        caixa_->setText(i->text());
        emit duploClique();
    });
    // A line chosen with the keyboard goes into the box as well, where
    // Exibir reads it.
    connect(lista_, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when a selection is dropped; the check then keeps the typed text
        // in the box.
        if (QListWidgetItem *i = lista_->currentItem(); i && i->isSelected())
            caixa_->setText(i->text());
    });
    // Typing over a chosen line leaves no line chosen.
    connect(caixa_, &QLineEdit::textEdited, this, [this] { lista_->setCurrentRow(-1); });
    caixa_->installEventFilter(this);
}

QString ComboSimples::text() const { return caixa_->text(); }
void ComboSimples::setText(const QString &t) { caixa_->setText(t); }
void ComboSimples::clear() { lista_->clear(); }
void ComboSimples::addItem(const QString &linha) { lista_->addItem(linha); }
int ComboSimples::count() const { return lista_->count(); }
QString ComboSimples::itemText(int i) const { return i >= 0 && i < count() ? lista_->item(i)->text() : QString(); }
int ComboSimples::currentIndex() const
{
    // A list that gains the focus can have a current row that is not selected, so the current row
    // alone does not count as a choice.
    return lista_->currentItem() && lista_->currentItem()->isSelected() ? lista_->currentRow() : -1;
}

void ComboSimples::setCurrentIndex(int i)
{
    lista_->setCurrentRow(i);
    if (i >= 0 && i < count())
        caixa_->setText(lista_->item(i)->text());
}

bool ComboSimples::eventFilter(QObject *o, QEvent *e)
{
    // Up and Down in the box walk the list, as in a combo.
    if (o == caixa_ && e->type() == QEvent::KeyPress && count() > 0) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Down || k == Qt::Key_Up) {
            // With nothing selected the index is -1: Down gives 0, and Up gives -2, raised to 0.
            // On the last of 5 lines Down gives 5, cut to 4.
            const int i = qBound(0, currentIndex() + (k == Qt::Key_Down ? 1 : -1), count() - 1);
            setCurrentIndex(i);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::search
