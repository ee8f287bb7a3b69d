#pragma once
// Where windows meet without knowing each other: menu entries open windows
// registered by their areas, and windows open inside the main window's MDI
// area.

#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

namespace rq {

// Registers what a menu entry (by its action's object name) opens.
void registraAcao(const QString &nomeMenu, std::function<void()> abre);
// Runs it; false when no window is registered for that entry yet.
bool executaAcao(const QString &nomeMenu);
bool acaoRegistrada(const QString &nomeMenu);
void limpaAcoes();

// Windows an opener hands one value (a proposed number ...), registered
// under the window's name.
void registraAcaoValor(const QString &nome, std::function<void(const QString &)> abre);
// False when no window takes a value under that name.
bool executaAcaoValor(const QString &nome, const QString &valor);

void defineAreaMdi(QMdiArea *area);
QMdiArea *areaMdi();
// Shows a window inside the MDI area (or on its own when there is none).
QWidget *mostraJanela(QWidget *janela);

// What the main window re-applies when the system parameters change (the
// operator's menu rights and the menus that follow the parameter row). Set
// by the main window; nothing while there is none.
void defineAtualizaMenus(std::function<void()> atualiza);
void atualizaMenus();

} // namespace rq
