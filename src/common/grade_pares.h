#pragma once
// Label/control pairs laid out on a window's page, two pairs a line: the
// request windows build their tabs this way.

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace rq {

struct GradePares {
    QGridLayout *g;
    int linha = 0, coluna = 0;
    explicit GradePares(QWidget *pagina) : g(new QGridLayout(pagina)) {}
    // The rows keep their height and the free space goes below the last
    // one, unless a list or text area of the page takes it.
    ~GradePares()
    {
        if (!cresce(g))
            g->setRowStretch(g->rowCount(), 1);
    }
    GradePares(const GradePares &) = delete;
    GradePares &operator=(const GradePares &) = delete;
    // No label for an empty caption; the label's buddy is the control, so
    // its mnemonic focuses it.
    QLabel *par(const QString &rotulo, QWidget *w, int largura = 1)
    {
        QLabel *l = nullptr;
        if (!rotulo.isEmpty()) {
            l = new QLabel(rotulo, w->parentWidget());
            l->setBuddy(w);
            g->addWidget(l, linha, coluna);
        }
        g->addWidget(w, linha, coluna + 1, 1, largura);
        coluna += 1 + largura;
        if (coluna >= 4)
            quebra();
        return l;
    }
    static bool cresce(QLayout *l)
    {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem *it = l->itemAt(i);
            if (it->layout() && cresce(it->layout()))
                return true;
            QWidget *w = it->widget();
            if (!w || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                continue;
            const QSizePolicy::Policy v = w->sizePolicy().verticalPolicy();
            if ((v & QSizePolicy::ExpandFlag) || ((v & QSizePolicy::GrowFlag) && w->layout() && cresce(w->layout())))
                return true;
        }
        return false;
    }
    void quebra()
    {
        if (coluna != 0) {
            coluna = 0;
            ++linha;
        }
    }
};

} // namespace rq
