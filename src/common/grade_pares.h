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
    void quebra()
    {
        if (coluna != 0) {
            coluna = 0;
            ++linha;
        }
    }
};

} // namespace rq
