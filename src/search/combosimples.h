#pragma once
// A combo whose list stays open under its text box: the search dialogs type
// a criterion into the box, list the lines found below it, and a click on a
// line puts the whole line into the box (where the search reads it back).

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace rq::search {

// The fixed-pitch font the result lines are laid out for.
QFont FonteLinhas();
// The width a list needs to show lines of `colunas` characters in that font
// whole (frame and vertical scroll bar included).
int LarguraLinhas(int colunas);

class ComboSimples : public QWidget {
    Q_OBJECT
public:
    explicit ComboSimples(const QString &nome, QWidget *parent = nullptr);

    QLineEdit *caixa() const { return caixa_; }
    QListWidget *lista() const { return lista_; }

    QString text() const;
    void setText(const QString &t);
    // Removes the entries; the box keeps its text.
    void clear();
    void addItem(const QString &linha);
    int count() const;
    QString itemText(int i) const;
    // The selected entry, -1 for none; selecting one puts it into the box.
    int currentIndex() const;
    void setCurrentIndex(int i);

signals:
    void duploClique();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *caixa_;
    QListWidget *lista_;
};

} // namespace rq::search
