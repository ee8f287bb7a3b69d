#pragma once
// Where windows meet without knowing each other: menu entries open windows
// registered by their areas, and windows open inside the main window's MDI
// area.
//
// A window kept for reuse (a search dialog, the release window) lives in the
// registry under a name. Qt destroys it behind our back whenever its frame is
// closed (the ×, Ctrl+F4, closing every inner window): the registry forgets
// it as soon as the close is accepted, so the next call makes a new one.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QWidget;

namespace rq {

// Registers what a menu entry (by its action's object name) opens.
void registraAcao(const QString &nomeMenu, std::function<void()> abre);
// Registers an entry that opens a window kept for reuse under the entry's
// name: the one alive is shown again, else `cria` makes a new one.
void registraJanela(const QString &nomeMenu, std::function<QWidget *()> cria);
// Runs it; false when no window is registered for that entry yet.
bool executaAcao(const QString &nomeMenu);
bool acaoRegistrada(const QString &nomeMenu);
// The entries registered so far (lower case).
QStringList acoesRegistradas();
void limpaAcoes();

// Windows an opener hands one value (a proposed number ...), registered
// under the window's name.
void registraAcaoValor(const QString &nome, std::function<void(const QString &)> abre);
// False when no window takes a value under that name.
bool executaAcaoValor(const QString &nome, const QString &valor);
// The same for windows handed several values (a caller's name and an
// address kind ...), in the order the window's opener takes them, and the
// calling window when the opened one writes into it.
using AbreComValores = std::function<void(const QStringList &valores, QWidget *chamador)>;
void registraAcaoValores(const QString &nome, AbreComValores abre);
bool executaAcaoValores(const QString &nome, const QStringList &valores, QWidget *chamador = nullptr);

// Both registries as they stand, to be put back later: whatever was
// registered in between is forgotten (a test's own entries end with it).
struct RegistroAcoes {
    QHash<QString, std::function<void()>> acoes;
    QHash<QString, AbreComValores> valores;
};
RegistroAcoes registroAcoes();
void restauraAcoes(const RegistroAcoes &r);

// The window kept under `nome`, or a new one from `cria` when there is none
// (or it was closed).
QWidget *janelaMantida(const QString &nome, const std::function<QWidget *()> &cria);
template <class T, class F> T *janelaMantida(const QString &nome, F cria)
{
    return static_cast<T *>(janelaMantida(nome, std::function<QWidget *()>([&]() -> QWidget * { return cria(); })));
}
// The window kept under `nome`; nullptr when there is none.
QWidget *janelaAberta(const QString &nome);
// Forgets a kept window (it is being unloaded).
void esqueceJanela(QWidget *janela);

void defineAreaMdi(QMdiArea *area);
QMdiArea *areaMdi();
// Shows a window inside the MDI area (or on its own when there is none),
// its frame large enough for the size the window asked for.
QWidget *mostraJanela(QWidget *janela);

// A line in the main window's status bar (nothing while there is none).
void mostraStatus(const QString &texto);

// Enter on a focused button presses it, in every window of the program, as
// Space does. Installed by the first window shown; idempotent.
void instalaTeclaEnter();
// What the main window re-applies when the system parameters change (the
// operator's menu rights and the menus that follow the parameter row). Set
// by the main window; nothing while there is none.
void defineAtualizaMenus(std::function<void()> atualiza);
void atualizaMenus();

} // namespace rq
