/*
 * Shows message, input and file boxes, or lets an active Roteiro answer them without opening a
 * window. Each box function first looks for that script; if there is one, the box becomes a
 * Registro that passes through the observers, receives an answer and is logged. The active script,
 * the observer and the fallback answer are plain globals shared by all callers.
 */
#include "common/caixa.h"
#include "common/caixa_vigia.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace caixa {

namespace {
Roteiro *gRoteiro = nullptr;
std::function<void(const Registro &)> gVigia;
std::function<int(const Registro &)> gSemRoteiro;
} // namespace

void defineVigia(std::function<void(const Registro &)> vigia) { gVigia = std::move(vigia); }
void defineSemRoteiro(std::function<int(const Registro &)> semRoteiro) { gSemRoteiro = std::move(semRoteiro); }

QVector<int> botoes(int estilo)
{
    // The low three bits choose the button set, and their order matters: respostaPadrao indexes
    // into it.
    switch (estilo & 7) {
    case 1: return {OK, Cancel};
    case 2: return {Abort, Retry, Ignore};
    case 3: return {Yes, No, Cancel};
    case 4: return {Yes, No};
    case 5: return {Retry, Cancel};
    default: return {OK};
    }
}

int respostaPadrao(int estilo)
{
    QVector<int> b = botoes(estilo);
    // Bits 0x300 hold the index of the default button. Style 4 + 256 gives index 1, which is No;
    // an index past the end falls back to the first button.
    int i = (estilo & 0x300) >> 8;
    return b.value(i, b.front());
}

// Scripts nest as a stack: each remembers the one before it and restores it when destroyed, so
// they must be destroyed in reverse order of creation.
Roteiro::Roteiro() : anterior_(gRoteiro) { gRoteiro = this; }
Roteiro::~Roteiro() { gRoteiro = anterior_; }
Roteiro *Roteiro::ativo() { return gRoteiro; }

Roteiro &Roteiro::responde(int r)
{
    respostas_.push_back(r);
    return *this;
}

Roteiro &Roteiro::respondeTexto(const QString &t)
{
    textos_.push_back(t);
    return *this;
}

Roteiro &Roteiro::aoMostrar(std::function<void(const Registro &)> acao)
{
    acao_ = std::move(acao);
    return *this;
}

QStringList Roteiro::textos() const
{
    QStringList out;
    for (const Registro &r : caixas_)
        out << r.texto;
    return out;
}

int Roteiro::proxima(Registro r)
{
    if (gVigia)
        gVigia(r);
    // Runs before the queue is read, so the action can still queue the answer to this very box.
    if (acao_)
        acao_(r);
    int a = respostaPadrao(r.estilo);
    if (!respostas_.empty()) {
        a = respostas_.front();
        respostas_.pop_front();
    } else if (gSemRoteiro) {
        // Consulted only when no answer is queued; a result of 0 keeps the style's default button.
        if (const int outra = gSemRoteiro(r))
            a = outra;
    }
    // The answer is recorded last, so the observers above see the record without it.
    r.resposta = QString::number(a);
    caixas_.push_back(r);
    return a;
}

QString Roteiro::proximoTexto(Registro r)
{
    if (gVigia)
        gVigia(r);
    if (acao_)
        acao_(r);
    // For the file dialogs this default is empty, so an unscripted one behaves as if cancelled.
    QString a = r.resposta; // the default offered
    if (!textos_.empty()) {
        a = textos_.front();
        textos_.pop_front();
    }
    r.resposta = a;
    caixas_.push_back(r);
    return a;
}

static QMessageBox::StandardButton qtBotao(int r)
{
    switch (r) {
    case OK: return QMessageBox::Ok;
    case Cancel: return QMessageBox::Cancel;
    case Abort: return QMessageBox::Abort;
    case Retry: return QMessageBox::Retry;
    case Ignore: return QMessageBox::Ignore;
    case Yes: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

int MsgBox(const QString &texto, int estilo, const QString &titulo)
{
    if (Roteiro *r = Roteiro::ativo())
        return r->proxima({"MsgBox", texto, titulo, estilo, {}});
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titulo);
    box.setText(texto);
    switch (estilo & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QVector<int> b = botoes(estilo);
    for (int id : b)
        box.addButton(qtBotao(id));
    box.setDefaultButton(qtBotao(respostaPadrao(estilo)));
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int id : b)
        if (clicked == box.button(qtBotao(id)))
            return id;
    // Reached when the box closed without one of its buttons being matched: the answer is Cancel
    // where offered, otherwise the last button, such as No for a Yes/No box.
    return b.contains(Cancel) ? Cancel : b.back();
}

QString InputBox(const QString &prompt, const QString &titulo, const QString &padrao)
{
    if (Roteiro *r = Roteiro::ativo())
        return r->proximoTexto({"InputBox", prompt, titulo, 0, padrao});
    bool ok = false;
    QString t = QInputDialog::getText(QApplication::activeWindow(), titulo, prompt, QLineEdit::Normal, padrao, &ok);
    // Cancelling returns a null text, which isEmpty() does not tell apart from an empty entry.
    return ok ? t : QString();
}

QString ArquivoAbrir(const QString &titulo, const QString &filtro, const QString &pasta)
{
    if (Roteiro *r = Roteiro::ativo())
        return r->proximoTexto({"Abrir", pasta, titulo, 0, {}});
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, pasta, filtro);
}

QString ArquivoSalvar(const QString &titulo, const QString &filtro, const QString &pasta)
{
    if (Roteiro *r = Roteiro::ativo())
        return r->proximoTexto({"Salvar", pasta, titulo, 0, {}});
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, pasta, filtro);
}

void Beep()
{
    if (Roteiro *r = Roteiro::ativo()) {
        r->beep();
        return;
    }
    QApplication::beep();
}

} // namespace caixa
