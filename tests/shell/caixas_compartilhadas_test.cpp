// A list that several boxes of a window show (the streets) belongs to the
// window: a box a clerk types into must not add the typed text to it, or the
// text shows, as an entry without a code, in every box that shares it.

#include "inicio_support.h"
#include "harness/janelas_registradas.h"

#include <QComboBox>
#include <QHash>
#include <QSet>

namespace {

// "window box" of each editable box that would add what is typed to a model
// another box of the window shows.
QStringList caixasQueAcrescentam(QWidget *janela)
{
    const QList<QComboBox *> caixas = janela->findChildren<QComboBox *>();
    QHash<const QAbstractItemModel *, int> usos;
    for (const QComboBox *c : caixas)
        ++usos[c->model()];
    QStringList out;
    for (const QComboBox *c : caixas)
        if (c->isEditable() && c->insertPolicy() != QComboBox::NoInsert && usos.value(c->model()) > 1)
            out << QString("%1 %2").arg(janela->metaObject()->className(), c->objectName());
    return out;
}

class CaixasCompartilhadas : public rqtest::EstacaoMostrada {};

} // namespace

TEST_F(CaixasCompartilhadas, NoTypedTextJoinsAListOtherBoxesShow)
{
    abre();
    QSet<QString> faltas;
    int janelas = 0;
    const auto confere = [&](const QString &, QWidget *j) {
        ++janelas;
        const QStringList achadas = caixasQueAcrescentam(j);
        faltas.unite(QSet<QString>(achadas.begin(), achadas.end()));
    };
    rqtest::percorreJanelasRegistradas(w->area(), confere);
    rqtest::percorreJanelasAvulsas(w->area(), confere);
    EXPECT_GT(janelas, 10);
    QStringList lista = faltas.values();
    lista.sort();
    EXPECT_TRUE(lista.isEmpty()) << lista.join("\n").toStdString();
}
