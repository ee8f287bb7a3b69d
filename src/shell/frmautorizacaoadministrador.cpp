/*
 * Asks for an administrator's identifier and password and, when they hold, releases one operation
 * for the window named in Formulario. Pede shows the kept window, and cmdok_Click then drives the
 * check: it reads the operator from the local file, has ConverteSenha unscramble the stored
 * password, compares it with the typed one and calls liberaOperacao. Both directions of the
 * password conversion go through desloca, with the sign of the shift deciding which. liberado_
 * marks a release under way or done, and fecha ends the window.
 */
#include "shell/frmautorizacaoadministrador.h"
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/arquivolocal.h"
#include "common/utf8.h"
#include "common/janelas.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QStringEncoder>

namespace rq {

namespace {

// Shifts every character's Windows-1252 code; false when one leaves the code page.
bool desloca(const QString &texto, int deslocamento, QString &saida, bool apara)
{
    QStringEncoder enc("windows-1252");
    QStringDecoder dec("windows-1252");
    // On a false return the output holds only the characters converted so far, so the caller must
    // not use it as a password.
    saida.clear();
    for (QChar ch : texto) {
        const QByteArray b = enc.encode(QString(ch));
        if (b.size() != 1)
            return false;
        // The quint8 cast keeps codes above 127 positive where char is signed: "é" is 233, not
        // -23. With a shift of 3, "A" (65) becomes 68, "D"; a shift of -3 brings it back.
        const int codigo = quint8(b[0]) + deslocamento;
        if (codigo < 0 || codigo > 255)
            return false;
        // Trimming before each append drops a blank once another character follows it: "A", blank,
        // "B" ends as "AB". A blank decoded last is still there on return.
        if (apara)
            saida = saida.trimmed();
        saida += dec.decode(QByteArray(1, char(codigo)));
    }
    return true;
}

} // namespace

frmAutorizacaoAdministrador::frmAutorizacaoAdministrador(QWidget *parent) : QWidget(parent)
{
    setObjectName("frmAutorizacaoAdministrador");
    setWindowTitle(u("Liberação"));
    TxtIdentificador = new QLineEdit(this);
    TxtIdentificador->setObjectName("TxtIdentificador");
    TxtIdentificador->setMaxLength(10);
    TxtSenha = new QLineEdit(this);
    TxtSenha->setObjectName("TxtSenha");
    TxtSenha->setEchoMode(QLineEdit::Password);
    cmdok = new QPushButton("&OK", this);
    cmdok->setObjectName("cmdok");
    cmdCancelar = new QPushButton("&Cancelar", this);
    cmdCancelar->setObjectName("cmdCancelar");

    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel("Identificador:", this), 0, 0);
    g->addWidget(TxtIdentificador, 0, 1);
    g->addWidget(new QLabel("Senha:", this), 1, 0);
    g->addWidget(TxtSenha, 1, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(cmdok);
    b->addWidget(cmdCancelar);
    g->addLayout(b, 2, 0, 1, 2);

    // The filter sees the identifier box lose focus, which is when eventFilter puts its text in
    // capitals.
    TxtIdentificador->installEventFilter(this);
    connect(TxtSenha, &QLineEdit::returnPressed, this, [this] { cmdok_Click(); });
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { fecha(); });
}

frmAutorizacaoAdministrador *frmAutorizacaoAdministrador::Pede(const QString &formulario)
{
    auto *f = janelaMantida<frmAutorizacaoAdministrador>("frmAutorizacaoAdministrador", [] {
        auto *n = new frmAutorizacaoAdministrador;
        n->setAttribute(Qt::WA_DeleteOnClose);
        return n;
    });
    // Must be read before mostraJanela, which makes the window visible. A window already on screen
    // keeps the place the operator gave it.
    const bool nova = !f->isVisible();
    f->Formulario = formulario;
    mostraJanela(f);
    if (nova)
        f->posiciona();
    f->TxtIdentificador->setFocus();
    return f;
}

void frmAutorizacaoAdministrador::fecha()
{
    // The kept-window entry goes first, because WA_DeleteOnClose destroys the widget after closing
    // and Pede must not get it back.
    esqueceJanela(this);
    // Inside an MDI area the wrapping subwindow is what has to close; closing only the inner
    // widget would not address the frame.
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

bool frmAutorizacaoAdministrador::eventFilter(QObject *o, QEvent *ev)
{
    if (o == TxtIdentificador && ev->type() == QEvent::FocusOut)
        TxtIdentificador->setText(TxtIdentificador->text().toUpper());
    return QWidget::eventFilter(o, ev);
}

void frmAutorizacaoAdministrador::posiciona()
{
    // Moves the frame when there is one. The window is centred across and has a fifth of the free
    // height above it: 400 x 300 in a 1000 x 800 area lands at 300, 100.
    QWidget *w = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect tela = w->parentWidget() ? w->parentWidget()->rect() : s->availableGeometry();
    w->move(tela.left() + (tela.width() - w->width()) / 2, tela.top() + (tela.height() - w->height()) / 5);
}

bool frmAutorizacaoAdministrador::ConverteSenha(const QString &senhaComparar, const QString &senhaArmazenada,
                                                QString &convertida, int deslocamento, bool embaralha, int tipoJanela)
{
    // Scrambling uses only senhaComparar and returns at once. Unscrambling works on
    // senhaArmazenada and leaves the plain text in convertida, also when the comparison fails.
    convertida.clear();
    if (embaralha)
        return desloca(senhaComparar.trimmed(), deslocamento, convertida, false);
    // Blanks inside or around the stored password do not survive.
    if (!desloca(senhaArmazenada.trimmed(), -deslocamento, convertida, true))
        convertida = QString(); // not a password of this code page: matches nothing typed
    // The two markers are looked for before any comparison, so an expired or blocked operator is
    // turned away even when senhaComparar is empty.
    if (tipoJanela == 0) {
        if (convertida == u(kSenhaExpirada)) {
            caixa::Beep();
            caixa::Beep();
            caixa::MsgBox(u("Este operador não possui permissão para acessar o sistema, senha expirada. Em caso de dúvidas "
                            "entre em contato com o ADMINISTRADOR do sistema."),
                          caixa::Critico, "Controle de dados");
            return false;
        }
        if (convertida == u(kSenhaBloqueada)) {
            caixa::Beep();
            caixa::Beep();
            caixa::MsgBox(u("Este operador não tem permissão para acessar o sistema. Sua senha foi bloqueada por tentativas "
                            "de acessos inválidos. Em caso de dúvidas entre em contato com o ADMINISTRADOR do sistema."),
                          caixa::Critico, "Controle de dados");
            return false;
        }
    }
    // With nothing to compare, the caller only wants convertida and does its own check, as
    // cmdok_Click does.
    if (senhaComparar.isEmpty())
        return true;
    if (senhaComparar.trimmed() == convertida.trimmed())
        return true;
    caixa::Beep();
    caixa::Beep();
    caixa::MsgBox(u("Senha inválida. Verifique...!"), caixa::Critico, "Controle de Acesso");
    return false;
}

bool frmAutorizacaoAdministrador::cmdok_Click()
{
    // Released already: the window is on its way out.
    if (liberado_)
        return false;
    const QString identificador = TxtIdentificador->text();
    const QString senha = TxtSenha->text();
    if (identificador.trimmed().isEmpty() || senha.trimmed().isEmpty())
        return false;
    db::Rows r;
    Protecao p;
    if (!p([&] {
            auto local = AbreArquivoLocal();
            // Both sides are trimmed and in capitals, so case and outer blanks don't matter.
            // Should several rows match, only the first is used below.
            r = local->query(
                "SELECT administrador, Senha, datacadastral FROM Operador WHERE UPPER(TRIM(identificador)) = ?",
                {identificador.trimmed().toUpper()});
        }))
        return false;
    if (r.isEmpty()) {
        caixa::Beep();
        caixa::Beep();
        caixa::MsgBox(u("Identificador não encontrado. Verifique...!"), caixa::Critico, "Controle de Acesso");
        return false;
    }
    const db::Row &op = r.front();
    if (identificador != "SUPORTE" && identificador != "ADMVANDREL" && op.text("administrador") == "N") {
        caixa::MsgBox(u("Esse operador não é administrador! Consulte o administrador do sistema para fazer a liberação."),
                      caixa::Critico, "Controle de dados");
        return false;
    }
    // The shift is the day of the month of the registration date, 1 to 31, or 0 without a valid
    // date. For an operator registered on the 15th, a stored "P" (80) reads as "A" (65). The empty
    // first argument skips the comparison, so false here means one of the two markers, whose box
    // has already been shown.
    const QDateTime cadastro = op.dateTime("datacadastral");
    QString convertida;
    if (!ConverteSenha({}, op.text("Senha"), convertida, cadastro.isValid() ? cadastro.date().day() : 0, false, 0))
        return false;
    // Exact comparison, case and blanks included. A stored password that could not be converted is
    // empty here and never matches, since a blank entry was refused above.
    if (senha != convertida) {
        caixa::MsgBox(u("Senha inválida!"), caixa::Critico, "Controle de dados");
        return false;
    }
    // Set before the call so that a click arriving while liberaOperacao runs returns at the top
    // instead of releasing twice. A refusal clears it again, leaving the window open for another
    // try.
    liberado_ = true;
    if (!liberaOperacao(Formulario, identificador.trimmed())) {
        liberado_ = false;
        return false;
    }
    fecha();
    return true;
}

} // namespace rq
