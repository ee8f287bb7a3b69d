#include "orders/closing/baixa_caixas.h"
#include "orders/closing/baixa_carga.h"

#include "common/digitos.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>

namespace rq::baixa {

namespace {

// What text() answers for a box of `mascara` with nothing typed.
const QString &cxEmBranco(const QString &mascara)
{
    static QHash<QString, QString> vistos;
    auto i = vistos.find(mascara);
    if (i == vistos.end()) {
        QLineEdit l;
        l.setInputMask(mascara);
        i = vistos.insert(mascara, l.text());
    }
    return *i;
}

} // namespace

void esvazia(QLineEdit *w)
{
    // An empty text is blank under any mask too: a mask's blank keeps only
    // its separators.
    const QString texto = w->text();
    if (texto.isEmpty())
        return;
    const QString mascara = w->inputMask();
    if (mascara.isEmpty() || texto != cxEmBranco(mascara))
        w->clear();
}

void desmarca(QComboBox *c)
{
    if (c->currentIndex() != -1 || (c->isEditable() && !c->currentText().isEmpty()))
        c->setCurrentIndex(-1);
}

// The model's reset that empties the list drops its current row and
// selection without a word; dropping them first, as clear() does, with the
// view told, lays out every item of a list filled since it was last
// painted only to repaint the old current row. The reset repaints the
// whole list anyway.
void esvazia(QListWidget *w)
{
    if (w->count() == 0)
        return;
    const QSignalBlocker calado(w->selectionModel());
    w->clear();
}

void desseleciona(QListWidget *w)
{
    if (!w->selectionModel()->hasSelection())
        return;
    {
        const QSignalBlocker calado(w->selectionModel());
        w->clearSelection();
    }
    w->viewport()->update();
}

void escondeAba(QTabWidget *t, int aba)
{
    if (t->isTabVisible(aba))
        t->setTabVisible(aba, false);
}

void vigia(QAbstractItemModel *m, QObject *contexto, bool &mexida)
{
    const auto marca = [&mexida] { mexida = true; };
    QObject::connect(m, &QAbstractItemModel::dataChanged, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::modelReset, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsMoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsRemoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsMoved, contexto, marca);
}

void enche(QComboBox *lista, const Lista &itens, int brancos, bool aparar)
{
    lista->clear();
    for (const ItemLista &i : itens)
        lista->addItem(TextoComCodigo(aparar ? i.descricao.trimmed() : i.descricao, brancos, zeros(i.codigo, 3)), i.codigo);
}

void enche(QListWidget *lista, const Lista &itens, int brancos)
{
    for (const ItemLista &i : itens) {
        auto *it = new QListWidgetItem(TextoComCodigo(i.descricao, brancos, zeros(i.codigo, 3)));
        it->setData(Qt::UserRole, i.codigo);
        lista->addItem(it);
    }
}

QWidget *CaixasPorNome::operator()(const QString &nome)
{
    if (QWidget *w = vistas_.value(nome))
        return w;
    QWidget *w = janela_->findChild<QWidget *>(nome);
    if (w)
        vistas_.insert(nome, w);
    return w;
}

void CaixasPorNome::mostra(const Reinicio &r)
{
    for (const QString &n : r.vazias) {
        QWidget *w = (*this)(n);
        if (auto *l = qobject_cast<QListWidget *>(w))
            esvazia(l);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            esvazia(e);
    }
    for (const QString &n : r.desmarcadas) {
        QWidget *w = (*this)(n);
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
        else if (auto *l = qobject_cast<QComboBox *>(w))
            desmarca(l);
    }
    for (const auto &[n, texto] : r.textos)
        if (auto *l = qobject_cast<QLabel *>((*this)(n)))
            l->setText(texto);
    for (const QString &n : r.escondidas)
        if (QWidget *w = (*this)(n))
            w->hide();
    for (const auto *l : {&r.desabilitadas, &r.habilitadas})
        for (const QString &n : *l)
            if (QWidget *w = (*this)(n))
                w->setEnabled(l == &r.habilitadas);
}

} // namespace rq::baixa
