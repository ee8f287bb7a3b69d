/*
 * Derives input limits from the column types in the schema and applies them to edit boxes, then
 * checks the boxes again before a save. The limit functions set a validator and a maximum length
 * and leave the field's name, number range and number style on the box as dynamic properties.
 * recusaDaCaixa reads those properties back, so a box has to be limited first for its number to be
 * checked. caixasGravaveis runs that check over several boxes and leads the clerk to the first one
 * refused.
 */
#include "common/limites.h"
#include "common/estado/estado.h"
#include "common/caixa.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace rq {

namespace {

constexpr char kCampo[] = "rqCampo";
constexpr char kLimite[] = "rqLimiteNumero"; // the box's number limit, as minimo;maximo;decimais
constexpr char kValorBr[] = "rqValorBr";     // the number is typed with thousands dots and a decimal comma
constexpr char kCorte[] = "rqLimiteTexto";   // the width the window cuts the text to

// Three digits give 999, none gives 0. Stops at 18 digits, the longest run of nines a signed
// 64-bit number holds.
qint64 maximoDeDigitos(int digitos)
{
    qint64 m = 0;
    for (int i = 0; i < digitos && i < 18; ++i)
        m = m * 10 + 9;
    return m;
}

// A minus sign would count as a character, so callers pass the maximum, not the minimum.
int digitosDe(qint64 n) { return int(QString::number(n).size()); }

} // namespace

LimiteColuna limiteDoTipo(const schema::Tipo &tipo)
{
    using schema::Kind;
    LimiteColuna l;
    // The width is that of the largest value: 255 gives 3, 32767 gives 5 and a 32-bit maximum
    // gives 10. The minimum's sign gets no room.
    const auto inteiro = [&l](qint64 minimo, qint64 maximo) {
        l.numero = true;
        l.minimo = minimo;
        l.maximo = maximo;
        l.largura = digitosDe(maximo);
    };
    switch (tipo.kind) {
    case Kind::TinyInt: inteiro(0, 255); break;
    case Kind::SmallInt: inteiro(-32768, 32767); break;
    case Kind::Int: inteiro(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()); break;
    case Kind::Identity:
        if (tipo.tamanho == 64)
            inteiro(-maximoDeDigitos(18), maximoDeDigitos(18));
        else
            inteiro(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        break;
    // Held to 18 digits, below the full 64-bit range, so every number of the permitted length is
    // in range.
    case Kind::BigInt: inteiro(-maximoDeDigitos(18), maximoDeDigitos(18)); break;
    case Kind::Bit: inteiro(0, 1); break;
    case Kind::Numeric: {
        // The limits concern the whole part, with decimals counted separately. Numeric (10,2) has
        // 8 whole digits: maximum 99999999, 2 decimals, width 8 + 1 + 2 = 11.
        const int inteiros = qMax(1, tipo.tamanho - tipo.escala);
        inteiro(-maximoDeDigitos(inteiros), maximoDeDigitos(inteiros));
        // Money (19,4) is held as ten-thousandths in 64 bits: 922 trillion.
        if (tipo == schema::Money()) {
            // Dividing by 10000 gives the largest whole part; one less leaves room for any four
            // decimals. The result, 922337203685476, still has 15 digits, so the width set below
            // fits it.
            l.maximo = std::numeric_limits<qint64>::max() / 10000 - 1;
            l.minimo = -l.maximo;
        }
        l.decimais = tipo.escala;
        l.largura = inteiros + (tipo.escala > 0 ? 1 + tipo.escala : 0);
        break;
    }
    case Kind::Char:
    case Kind::VarChar: l.largura = tipo.tamanho > 0 ? tipo.tamanho : 0; break;
    default: break; // text, float, dates, binary: no length of their own
    }
    return l;
}

LimiteColuna limiteDaColuna(schema::Banco banco, const QString &tabela, const QString &coluna)
{
    const schema::Tabela *t = schema::registro().busca(banco, tabela);
    const schema::Coluna *c = t ? t->coluna(coluna) : nullptr;
    // A misspelt table or column raises an exception here instead of leaving a box without a
    // limit.
    if (!c)
        throw std::logic_error(QString("no column %1.%2 in the schema").arg(tabela, coluna).toStdString());
    return limiteDoTipo(c->tipo);
}

QString cabeNaColuna(schema::Banco banco, const QString &tabela, const QString &coluna, const QString &texto)
{
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    // Cuts text columns only; number columns and columns without a length return the text as it
    // came.
    return !l.numero && l.largura > 0 ? texto.left(l.largura) : texto;
}

QString OperadorRequerimento(const QString &dadosOperador)
{
    return cabeNaColuna(schema::Banco::Requerim, "Requerimento", "id_operador", nomeOperador(dadosOperador));
}

int larguraDaCaixa(schema::Banco banco, const QString &tabela, const QString &coluna)
{
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    // A column without a length (text) still gets one: the widest a
    // clerk's box hands over.
    if (!l.numero)
        return l.largura > 0 ? l.largura : 32000;
    const int inteiros = digitosDe(l.maximo);
    // Room for the thousands dots as well: (10,2) has width 11 plus (8 - 1) / 3 = 2 dots, which is
    // the 13 characters of "99.999.999,99".
    return l.decimais > 0 ? l.largura + (inteiros - 1) / 3 : l.largura;
}

void limitaPelaColuna(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    caixa->setMaxLength(larguraDaCaixa(banco, tabela, coluna));
    if (!l.numero)
        return;
    // For (10,2) the first form takes "1234.5" or "1234,5" and the second "1.234,56". Neither form
    // has a sign, so a negative number cannot be typed even where the column permits one.
    const int inteiros = digitosDe(l.maximo);
    // A number with decimals is shown as the window formats money: grouped
    // by dots, a comma before the decimals; typed plainly it takes either mark.
    const QString padrao =
        l.decimais > 0 ? QString("\\d{0,%1}([.,]\\d{0,%2})?|[\\d.]{0,%3}(,\\d{0,%2})?")
                             .arg(inteiros)
                             .arg(l.decimais)
                             .arg(inteiros + (inteiros - 1) / 3)
                       : QString("\\d{0,%1}").arg(inteiros);
    caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), caixa));
    // Holds the maximum and then the decimals, as recusaDaCaixa splits it: "255;0" for a TinyInt.
    // Text columns get no such property, so their contents are not checked as numbers.
    caixa->setProperty(kLimite, QString("%1;%2").arg(l.maximo).arg(l.decimais));
}

void limitaPelaColuna(QComboBox *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    // Only an editable combo has a line edit; for the others nothing is done.
    if (QLineEdit *e = caixa->lineEdit())
        limitaPelaColuna(e, banco, tabela, coluna, campo);
}

void limitaTextoLivre(QLineEdit *caixa, int largura, const QString &campo)
{
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    caixa->setMaxLength(largura);
}

void limitaValorBr(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                   const QString &campo)
{
    // Called first for the field's name and the range property; the validator and length it sets
    // are replaced below.
    limitaPelaColuna(caixa, banco, tabela, coluna, campo);
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    if (!l.numero)
        throw std::logic_error(QString("%1.%2 is not a number column").arg(tabela, coluna).toStdString());
    const int inteiros = digitosDe(l.maximo);
    // For (10,2) there are 8 whole digits and 2 dots. The grouped form then also lets
    // "999.999.999" through, nine digits; recusaDaCaixa refuses it against the maximum 99999999.
    const int pontos = (inteiros - 1) / 3;
    const QString decimais = l.decimais > 0 ? QString("(,\\d{0,%1})?").arg(l.decimais) : QString();
    // Either plain digits or digits grouped by thousands, as typed.
    const QString padrao = QString("(\\d{0,%1}|\\d{1,3}(\\.\\d{3}){0,%2})%3").arg(inteiros).arg(pontos).arg(decimais);
    caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), caixa));
    caixa->setMaxLength(inteiros + pontos + (l.decimais > 0 ? 1 + l.decimais : 0));
    // Tells recusaDaCaixa to read a dot as a thousands mark, never as the decimal one.
    caixa->setProperty(kValorBr, true);
}

void limitaDigitos(QLineEdit *caixa, int digitos, const QString &campo)
{
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    // No range property is set, so a later check of this box looks at its length only.
    caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(digitos)), caixa));
    caixa->setMaxLength(digitos);
}

// Only records the width: typing is not restricted and the box's maximum length stays as it was.
void limitaPeloCorte(QLineEdit *caixa, int largura) { caixa->setProperty(kCorte, largura); }
namespace {

// QPlainTextEdit and QTextEdit alike.
template <class Nota> void cortaNota(Nota *caixa, int largura, const QString &campo)
{
    if (!campo.isEmpty())
        caixa->setProperty(kCampo, campo);
    caixa->setProperty(kCorte, largura);
    // The removal below changes the text and fires this signal again; that inner call finds no
    // excess and returns.
    QObject::connect(caixa, &Nota::textChanged, caixa, [caixa, largura] {
        const int sobra = int(caixa->toPlainText().size()) - largura;
        if (sobra <= 0)
            return;
        // The excess is what just went in, before the cursor; a text set by
        // code leaves the cursor at the start and loses its tail.
        QTextCursor c = caixa->textCursor();
        // With a width of 10, pasting 5 characters at position 3 of an 8-character text gives 13
        // with the cursor at 8: the excess is 3, so positions 5 to 8 go. A cursor nearer the start
        // than the excess has too little before it, and the end is cut instead.
        const int fim = c.position() >= sobra ? c.position() : int(caixa->toPlainText().size());
        c.setPosition(fim - sobra);
        c.setPosition(fim, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

template <class Nota>
void notaPelaColuna(Nota *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                    const QString &campo)
{
    const LimiteColuna l = limiteDaColuna(banco, tabela, coluna);
    // A note box has no number check, so binding one to a number column is a programming error and
    // throws.
    if (l.numero)
        throw std::logic_error(QString("%1.%2 is no text column").arg(tabela, coluna).toStdString());
    cortaNota(caixa, l.largura > 0 ? l.largura : 32000, campo);
}

} // namespace

void limitaTextoLivre(QPlainTextEdit *caixa, int largura, const QString &campo) { cortaNota(caixa, largura, campo); }
void limitaTextoLivre(QTextEdit *caixa, int largura, const QString &campo) { cortaNota(caixa, largura, campo); }

void limitaPelaColuna(QPlainTextEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    notaPelaColuna(caixa, banco, tabela, coluna, campo);
}

void limitaPelaColuna(QTextEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo)
{
    notaPelaColuna(caixa, banco, tabela, coluna, campo);
}

void nomeiaCampo(QLineEdit *caixa, const QString &campo) { caixa->setProperty(kCampo, campo); }

QString campoDaCaixa(const QLineEdit *caixa)
{
    QString nome = caixa->property(kCampo).toString();
    if (nome.isEmpty()) {
        const QWidget *janela = caixa->window();
        // Without a name of its own the box takes that of the label that has it as buddy: "&Nome:"
        // becomes "Nome". The object name is the last resort.
        for (const QLabel *l : janela->findChildren<QLabel *>())
            if (l->buddy() == caixa) {
                nome = l->text();
                break;
            }
    }
    nome.remove('&');
    nome = nome.trimmed();
    if (nome.endsWith(':'))
        nome.chop(1);
    // Trimmed again because removing the colon can leave a space, as in "Nome :".
    return nome.isEmpty() ? caixa->objectName() : nome.trimmed();
}

QString recusaDaCaixa(const QLineEdit *caixa)
{
    // An empty box is refused by nothing below (a save looks at dozens).
    if (caixa->text().isEmpty())
        return {};
    QString texto = caixa->text().trimmed();
    if (caixa->property(kValorBr).toBool()) {
        // "1.234,56": the thousands dots go, the comma is the separator.
        static const QRegularExpression milhares("^\\d{1,3}(\\.\\d{3})+(,\\d*)?$");
        // Dots that do not group by threes, as in "1.23,4", must not simply vanish and turn into
        // another number. The text becomes "x", which the number pattern below refuses.
        if (texto.contains('.') && !milhares.match(texto).hasMatch())
            texto = "x";
        texto.remove('.');
        // A comma with nothing after it is dropped, so "12," is read as 12.
        if (texto.endsWith(','))
            texto.chop(1);
    }
    // setText() passes by the validator and the length: a value loaded or
    // pasted by code is checked here as well. The field's name is looked up
    // (among every label of the window) only for a message.
    if (caixa->text().size() > caixa->maxLength())
        return QString::fromUtf8("O campo %1 aceita até %2 caracteres. Verifique...!")
            .arg(campoDaCaixa(caixa))
            .arg(caixa->maxLength());
    const QString limite = caixa->property(kLimite).toString();
    if (limite.isEmpty() || texto.isEmpty())
        return {};
    const QStringList partes = limite.split(';');
    const qint64 maximo = partes.value(0).toLongLong();
    const int decimais = partes.value(1).toInt();
    QString simples = texto;
    // In a box that takes either mark, a comma makes the dots thousands marks: "1.234,56" becomes
    // "1234.56". Without a comma a dot stays the decimal mark, so with 2 decimals "1.234" is
    // refused.
    if (decimais > 0 && simples.contains(',')) { // "1.234,56"
        simples.remove('.');
        simples.replace(',', '.');
    }
    // A save checks several boxes: each pattern is compiled once.
    static QHash<int, QRegularExpression> numeros;
    auto padrao = numeros.find(decimais);
    if (padrao == numeros.end())
        padrao = numeros.insert(decimais, QRegularExpression(decimais > 0
                                                                 ? QString("^(\\d*)(\\.(\\d{0,%1}))?$").arg(decimais)
                                                                 : QString("^(\\d+)$")));
    const QRegularExpressionMatch m = padrao->match(simples);
    // With decimals the pattern also matches a lone ".", so at least one digit is required.
    bool ok = m.hasMatch() && std::any_of(simples.cbegin(), simples.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    qint64 inteiro = 0;
    // toLongLong() clears ok when the digits overflow 64 bits, so an overlong number is refused
    // rather than read as 0.
    if (ok && !m.captured(1).isEmpty()) // ",5" is a half
        inteiro = m.captured(1).toLongLong(&ok);
    // Only the whole part is compared: with a maximum of 99999999, "99999999,99" passes.
    if (!ok || inteiro > maximo)
        return QString::fromUtf8("O campo %1 aceita somente números de 0 a %2. Verifique...!")
            .arg(campoDaCaixa(caixa))
            .arg(maximo);
    return {};
}

bool caixasGravaveis(std::initializer_list<QLineEdit *> caixas, const QString &titulo)
{
    // Stops at the first refusal, so the order of the list decides which box the clerk is sent to.
    for (QLineEdit *c : caixas) {
        if (const QString recusa = recusaDaCaixa(c); !recusa.isEmpty()) {
            // The climb after the message runs from the box outwards. A tab page's parent is the
            // stack inside the QTabWidget, hence the two steps up; with nested tabs each level is
            // switched.
            caixa::MsgBox(recusa, caixa::Critico, titulo);
            // The box's page comes forward first.
            for (QWidget *w = c; w && w->parentWidget(); w = w->parentWidget())
                if (auto *abas = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
                    abas && abas->indexOf(w) >= 0)
                    abas->setCurrentWidget(w);
            // After the pages are switched, so the box is no longer on a hidden page when it takes
            // the focus.
            c->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

} // namespace rq
