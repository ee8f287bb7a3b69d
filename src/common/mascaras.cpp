#include "common/mascaras.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace rq {

namespace {

// Characters a Qt input mask reads as places or case switches.
const QString kMetaMascara = QStringLiteral("AaNnXx90DdHhBb#><!{}[]\\;");
const QString kLugarMascara = QStringLiteral("AaNnXx90DdHhBb#");

// The places of a Qt mask: digits only, letters and digits, or free ones too.
enum class Lugares { Digitos, Alfanumericos, Livres };

Lugares lugares(const QString &mascara)
{
    Lugares l = Lugares::Digitos;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == '\\')
            ++i;
        else if (QStringLiteral("Nn").contains(c))
            l = Lugares::Alfanumericos;
        else if (kLugarMascara.contains(c) && !QStringLiteral("90Dd#").contains(c))
            return Lugares::Livres;
    }
    return l;
}

// A decimal digit of another script (Arabic-Indic, full-width...) as its
// ASCII digit: a digit place takes any of them, the columns and checks
// behind the boxes know 0 to 9 only.
QChar digitoAscii(QChar c)
{
    const int v = c.digitValue();
    return c.isDigit() && v >= 0 && v <= 9 ? QChar(u'0' + v) : c;
}

class Saida : public QObject {
public:
    Saida(QWidget *caixa, std::function<void()> confere)
        : QObject(caixa), dentro_(caixa->hasFocus()), confere_(std::move(confere))
    {
        caixa->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn) {
            dentro_ = true;
        } else if (e->type() == QEvent::FocusOut && dentro_) {
            // (A box that never got the focus is not left: another box's
            // check may take the focus back while it is on its way here.)
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) {
                dentro_ = false;
                confere_();
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool dentro_;
    std::function<void()> confere_;
};

} // namespace

void ConfereAoSair(QWidget *caixa, std::function<void()> confere)
{
    new Saida(caixa, std::move(confere));
}

void PoeMascara(QLineEdit *caixa, const QString &layout)
{
    // Digits permitted, not required: a box typed in part is still read.
    QString qt;
    for (QChar c : layout) {
        if (c == '#')
            qt += '0';
        else if (c == 'A')
            qt += ">n!"; // upper case for this place only
        else if (c == '&')
            qt += 'x';
        else
            qt += kMetaMascara.contains(c) ? QString('\\') + c : QString(c);
    }
    // Qt keeps a typed blank character as a place left blank: a layout with
    // free places ("&") takes a space for its blank, so a typed "_" stays.
    const QString branco = layout.contains('&') ? QStringLiteral(" ") : QStringLiteral("_");
    caixa->setInputMask(layout.isEmpty() ? QString() : qt + ';' + branco);
}

QString TextoDigitado(const QLineEdit *caixa)
{
    const QString mascara = caixa->inputMask().section(';', 0, 0);
    if (mascara.isEmpty())
        return caixa->text();
    const QString mostrado = caixa->displayText();
    const QString brancos = caixa->inputMask().section(';', 1).left(1) + ' ';
    QString out;
    for (int i = 0, j = 0; i < mascara.size() && j < mostrado.size(); ++i) {
        const QChar m = mascara[i];
        if (m == '\\') {
            ++i;
            ++j;
            continue;
        }
        if (QStringLiteral("<>!").contains(m))
            continue;
        if (kLugarMascara.contains(m) && !brancos.contains(mostrado[j]))
            out += QStringLiteral("90Dd").contains(m) ? digitoAscii(mostrado[j]) : mostrado[j];
        ++j;
    }
    return out;
}

void PoeDigitado(QLineEdit *caixa, const QString &valor)
{
    const QString mascara = caixa->inputMask().section(';', 0, 0);
    if (mascara.isEmpty()) {
        caixa->setText(valor);
        return;
    }
    QString ascii;
    for (QChar c : valor)
        ascii += digitoAscii(c);
    const Lugares l = lugares(mascara);
    if (l == Lugares::Livres) {
        caixa->setText(ascii);
        return;
    }
    QString lugar;
    for (QChar c : ascii)
        if ((c >= u'0' && c <= u'9') ||
            (l == Lugares::Alfanumericos && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))))
            lugar += c;
    caixa->setText(lugar);
}

} // namespace rq
