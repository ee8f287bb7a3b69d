#pragma once
// Every message box, input box and file dialog of the program goes through
// here, so tests can answer them with a script and read what was shown.

#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>

namespace caixa {

// Answers as the windows of the original system number them.
enum Resposta { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Styles the Parts use: 16 critical, 32 question, 36 Yes/No, 64 information,
// 69 Retry/Cancel information, 292 Yes/No with No the default.
enum Estilo { Critico = 16, Pergunta = 32, SimNao = 36, Informacao = 64, RepetirCancelar = 69, SimNaoPadraoNao = 292,
              OkCancelar = 1, Exclamacao = 48 };

struct Registro {
    QString tipo;   // "MsgBox", "InputBox", "Abrir", "Salvar"
    QString texto;
    QString titulo;
    int estilo = 0;
    QString resposta;
};

// The default button of a style (what Enter would choose).
int respostaPadrao(int estilo);
// The buttons a style shows, in order.
QVector<int> botoes(int estilo);

int MsgBox(const QString &texto, int estilo = 0, const QString &titulo = {});
// Empty text when cancelled.
QString InputBox(const QString &prompt, const QString &titulo = {}, const QString &padrao = {});
QString ArquivoAbrir(const QString &titulo, const QString &filtro = {}, const QString &pasta = {});
QString ArquivoSalvar(const QString &titulo, const QString &filtro = {}, const QString &pasta = {});
void Beep();

// Scripted responder: while one lives, no box is shown; each box takes the
// next queued answer (or its style's default when the queue is empty) and
// is recorded.
class Roteiro {
public:
    Roteiro();
    ~Roteiro();
    Roteiro(const Roteiro &) = delete;
    Roteiro &operator=(const Roteiro &) = delete;

    Roteiro &responde(int resposta);
    Roteiro &respondeTexto(const QString &texto);
    // Runs before each box is answered: a test can play another workstation
    // while the clerk reads a question.
    Roteiro &aoMostrar(std::function<void(const Registro &)> acao);
    const QVector<Registro> &caixas() const { return caixas_; }
    int quantas() const { return int(caixas_.size()); }
    // No box shown: an empty record, so the test's comparison fails rather
    // than the whole program.
    const Registro &ultima() const
    {
        static const Registro nenhuma;
        return caixas_.empty() ? nenhuma : caixas_.back();
    }
    QStringList textos() const;
    void limpa() { caixas_.clear(); }
    int beeps() const { return beeps_; }

    // Used by the facade.
    static Roteiro *ativo();
    int proxima(Registro r);
    QString proximoTexto(Registro r);
    void beep() { ++beeps_; }

private:
    std::deque<int> respostas_;
    std::deque<QString> textos_;
    QVector<Registro> caixas_;
    int beeps_ = 0;
    std::function<void(const Registro &)> acao_;
    Roteiro *anterior_;
};

} // namespace caixa
