#pragma once
// "Liberação": an administrator of the suite releases, with identifier and
// password, an operation that the asking window then carries out.

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace rq {

// Password markers the suite writes into `Senha` (scrambled like a password).
inline const char *kSenhaBloqueada = "#BLQ#";
inline const char *kSenhaExpirada = "#EXP#";

class frmAutorizacaoAdministrador : public QWidget {
    Q_OBJECT
public:
    explicit frmAutorizacaoAdministrador(QWidget *parent = nullptr);

    // Shows the release window for `formulario`. One release per request:
    // while a window is open a second request reuses it (and its asking
    // window becomes the latest one) instead of opening another.
    static frmAutorizacaoAdministrador *Pede(const QString &formulario);

    QString Formulario; // the asking window

    QLineEdit *TxtIdentificador;
    QLineEdit *TxtSenha;
    QPushButton *cmdok;
    QPushButton *cmdCancelar;

    // True when the operation was released (the window then closes).
    bool cmdok_Click();
    void posiciona();

    // Scrambles (flag true) or unscrambles a password by shifting each
    // character's Windows-1252 code; see the comparison rules in the source.
    static bool ConverteSenha(const QString &senhaComparar, const QString &senhaArmazenada, QString &convertida,
                              int deslocamento, bool embaralha, int tipoJanela);

protected:
    bool eventFilter(QObject *o, QEvent *ev) override;

private:
    void fecha();
    bool liberado_ = false;
};

} // namespace rq
