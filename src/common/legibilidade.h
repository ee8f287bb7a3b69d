#pragma once
// What keeps a window readable as its data arrive: grid columns as wide as
// what their first screen of rows shows, and empty lists that say why they
// are empty and where they are filled.

#include <QString>

class QAbstractItemView;
class QWidget;

namespace rq {

// Widens each visible column of a table or tree to the header and the
// texts of the rows a screen shows, every time its rows are loaded again.
// A column is never narrowed (the widths a window sets stay a floor) nor
// made wider than half the view; a column the clerk resized by hand is left
// as the clerk left it. Idempotent; follows a model set later.
void ajustaColunasAoConteudo(QAbstractItemView *grade);
// Every table and tree inside `janela` (the shell does it for each window
// it shows).
void ajustaColunasDasGrades(QWidget *janela);

// Moves the window's layout and what it holds into a scroll area filling
// the window, so a window taller or wider than the screen scrolls instead
// of squeezing its rows; the rows of buttons at the foot of a vertical
// window stay in view below it, widgets placed by hand stay above it. False
// when the window has no layout or scrolls already.
bool poeEmRolagem(QWidget *janela);

// While the list, table or combo has no rows it shows `aviso` (a combo as
// its placeholder, a list as a grey line over its empty area), e.g. "Nenhum
// grupo cadastrado (Cadastros > Tipo de requerimento)". An empty text
// removes it.
void avisaQuandoVazia(QWidget *lista, const QString &aviso);

} // namespace rq
