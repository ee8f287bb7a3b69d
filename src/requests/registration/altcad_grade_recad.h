#pragma once
// The re-registration page's grid of the integrated registration change:
// a title row, then one row per field of the connection's latest
// re-registration record (title, value). A value is typed straight into its
// cell under the field's rules (recad.h); a field of options opens a list
// over the cell. The grid is read-only to Qt: the window hands it the
// clicks, the typed keys and the cell changes, and reads the changes back.

#include "platform/db/banco.h"
#include "requests/registration/altcad.h"
#include "requests/registration/recad.h"

#include <QString>
#include <optional>

class QChar;
class QComboBox;
class QEvent;
class QObject;
class QPushButton;
class QTableWidget;

namespace rq::altcad {

class GradeRecad {
public:
    // The window's controls, once its form has built them.
    void Liga(QTableWidget *grade, QComboBox *lista, QPushButton *gerar);

    // The title row alone.
    void Monta();
    // The rows of the connection's latest record; with no record the
    // generation button shows and `atual` is emptied.
    void Preenche(qint64 codLigacao);
    // A value cell clicked: its field's rules, and the list of a field of
    // options over the cell.
    void Clique(int linha, int coluna);
    // A typed character ('\b' is Backspace) into the current value cell.
    void Tecla(QChar tecla);
    // The current cell moved: the one left is checked, the one entered kept.
    void MudaCelula(int linha, int coluna, int antes, int colunaAntes);
    // A value cell left: a delimiter of the change text restores its value.
    void SaiCelula(int linha, int coluna);
    // The option list left: its line written to the cell.
    void SaiLista();
    // The changed fields of a saved request over their rows (by title).
    void MostraSalvos(const QVector<CampoRecad> &campos);
    // The grid's typed keys (true: used up).
    bool Filtra(QObject *obj, QEvent *ev);
    // The changed fields against the record loaded (the current cell checked
    // first); nothing changed without a record.
    recad::Alteracoes Alteracoes(db::Connection &c);

    // The record loaded, and the field of the cell being typed.
    std::optional<db::Row> atual;
    bool numerico = false;
    qint16 tamanho = 0, linhaLista = 0;

private:
    QTableWidget *grade_ = nullptr;
    QComboBox *lista_ = nullptr;
    QPushButton *gerar_ = nullptr;
    // The value the cell held when the clerk entered it.
    QString valorEntrada_;
};

} // namespace rq::altcad
