#pragma once
// GotFocus and LostFocus of the register windows' boxes. Focus coming back
// from a message box or a drop-down list is no arrival: the old windows
// did not run their handlers for it either.

#include <QObject>
#include <functional>

class QWidget;

namespace rq::cadastros {

class Focos : public QObject {
    Q_OBJECT
public:
    // Watches `w` and the boxes inside it: moving between them is no
    // arrival or departure.
    static Focos *observa(QWidget *w, std::function<void()> entra, std::function<void()> sai = {});
    // While true, arrivals are ignored (the window already ran the handler).
    bool silencio = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Focos(QWidget *w, std::function<void()> entra, std::function<void()> sai);
    QWidget *alvo_;
    std::function<void()> entra_, sai_;
    bool dentro_ = false;
};

// Moves the focus to `w` and runs its arrival once, whether or not the
// window is active (an inactive window gets no focus events).
void focaCom(QWidget *w, Focos *f, const std::function<void()> &entra);

// Closes a window and the MDI frame around it.
void fechaJanela(QWidget *janela);

// Enter on a focused button of the window presses it.
void enterNosBotoes(QWidget *janela);

// Resizes a window and the MDI frame around it to a height in twips.
void alturaTwips(QWidget *janela, int twips);

} // namespace rq::cadastros
