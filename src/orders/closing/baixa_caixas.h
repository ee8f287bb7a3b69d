#pragma once
// The closing window's box helpers, shared by its tab files: the reset's
// emptying, which skips a box or a list already as it would leave it
// (emptying an empty box still lays its text out again and signals), the
// watch that tells the reset a grid was touched, and the filling of the
// lists whose items show a description and keep their code as data.

#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_reinicio.h"

#include <QHash>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QTabWidget;
class QWidget;

namespace rq::baixa {

void esvazia(QLineEdit *w);
void desmarca(QComboBox *c);
// The reset's empty list and unselected team list: the selection model is
// kept quiet (told, the view would lay out every item only to repaint the
// old current row; nothing of ours listens to it), the list repainted once.
void esvazia(QListWidget *w);
void desseleciona(QListWidget *w);
void escondeAba(QTabWidget *t, int aba);
// Sets `mexida` on any change to the model (a cell, its look, a row or a
// column), so a reset knows a grid untouched since it blanked it without
// reading it cell by cell.
void vigia(QAbstractItemModel *m, QObject *contexto, bool &mexida);

// Each item shows its description (trimmed when `aparar`), `brancos`
// blanks and its code in three digits, and keeps the code whole as data.
void enche(QComboBox *lista, const Lista &itens, int brancos, bool aparar = false);
void enche(QListWidget *lista, const Lista &itens, int brancos);

// A window's boxes by their objectName, each looked up once (none found:
// nullptr, looked up again next time).
class CaixasPorNome {
public:
    explicit CaixasPorNome(QWidget *janela) : janela_(janela) {}
    QWidget *operator()(const QString &nome);
    // The reset's boxes left as it names them.
    void mostra(const Reinicio &r);

private:
    QWidget *janela_;
    QHash<QString, QWidget *> vistas_;
};

} // namespace rq::baixa
