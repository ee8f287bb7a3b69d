/*
 * Checks the CPF, CNPJ, state code and date a clerk types, and reduces texts to digits, unaccented
 * letters or search patterns. The two document checks judge a copy of the box's text without its
 * punctuation and pass a bad number to one shared refusal, whose course depends on
 * ParamControle211. The state and date checks work on strings and answer through a reference or a
 * return value. The text helpers show no messages, but some also change the caller's string, so
 * keep a copy where the original is still needed.
 */
#include "common/validacao.h"
#include "common/caixa.h"
#include "common/mascaras.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <algorithm>

namespace rq {

// Both the accepted codes and the order in which Carrega_UF lists them.
const QStringList kSiglasUF = {"SP", "RJ", "MG", "GO", "PA", "PR", "PI", "PE", "RO", "RN", "RS", "TO", "DF", "BA",
                               "SC", "SE", "MS", "CE", "ES", "MT", "PB", "AM", "AL", "MA", "RR", "AC", "AP"};

namespace {

// Refused number: cleared when the utility refuses invalid numbers,
// otherwise the clerk may go on with it.
void recusaDocumento(QLineEdit *controle, const QString &mensagem, const QString &pergunta)
{
    if (estado().ParamControle211) {
        caixa::MsgBox(mensagem, caixa::Critico, "Controle de Dados");
        controle->clear();
        return;
    }
    // Either answer leaves the number in the box; "No" only brings the focus back. The caller gets
    // no result, so it can't tell from here that the number was refused.
    if (caixa::MsgBox(pergunta, caixa::SimNao, "Controle de dados") == caixa::No)
        controle->setFocus();
}

// The number of a document as a free box holds it: the points, dash, slash
// and blanks of its printed form ("529.982.247-25", "11.222.333/0001-81")
// are no part of it; any other character stays and is judged.
QString semPontuacao(const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            s += c;
    return s;
}

} // namespace


// An empty box passes, so a required CPF must be enforced elsewhere. Eleven equal digits are
// stopped before the check digits because they satisfy the sums: for 111.111.111-11 the first sum
// is 54, and 540 mod 11 gives 1 again.
void Valida_CPF(QLineEdit *controle)
{
    const QString t = TextoDigitado(controle);
    if (t.isEmpty())
        return;
    const QString s = semPontuacao(t);
    QString msg;
    // Only the ten numbers of one repeated digit are refused outright.
    if (s.size() == 11 && !(s[0].isDigit() && s[0].unicode() < 128 && s == QString(11, s[0]))) {
        if (Confere_DigitosCPF(s))
            return;
        msg = QString::fromUtf8("CPF inválido! Verifique o número digitado");
    } else {
        msg = QString::fromUtf8("CPF inválido! Verifique o número digitado.");
    }
    recusaDocumento(controle, msg, QString::fromUtf8("CPF inválido. Deseja prosseguir?"));
}

void Valida_CNPJ(QLineEdit *controle)
{
    const QString t = TextoDigitado(controle);
    if (t.isEmpty())
        return;
    // Checked in upper case, kept as typed.
    const QString s = semPontuacao(t).toUpper();
    if (s.size() == 14 && Confere_DigitosCNPJ(s))
        return;
    recusaDocumento(controle, QString::fromUtf8("CNPJ inválido! Verifique o número digitado"),
                    QString::fromUtf8("CNPJ inválido. Deseja prosseguir?"));
}

// Writes `resposta` only on a refusal, so the caller must set it beforehand to recognise an
// accepted code. The comparison is exact: "sp" or "SP " is refused.
void Valida_UF(const QString &sigla, int &resposta)
{
    const int estilo = caixa::RepetirCancelar - caixa::Informacao + caixa::Critico; // Retry/Cancel, error icon
    if (sigla.size() < 2) {
        caixa::Beep();
        resposta = caixa::MsgBox("Sigla do Estado Incorreta!", estilo, "controle de UF");
        return;
    }
    if (kSiglasUF.contains(sigla))
        return;
    resposta = caixa::MsgBox("Sigla do estado incorreta!", estilo, "Controle de UF");
}

// Appends to what the combo already holds; a second call on the same combo lists the states twice.
void Carrega_UF(QComboBox *combo)
{
    combo->addItems(kSiglasUF);
}

namespace {
// Stands in for today's date in Valida_Data; an empty function brings back the system date.
std::function<QDate()> gHojeValidacao;
QDate hojeValidacao() { return gHojeValidacao ? gHojeValidacao() : QDate::currentDate(); }
} // namespace

void teste::defineHojeValidacao(std::function<QDate()> hoje) { gHojeValidacao = std::move(hoje); }

// Empty text counts as valid. Typed digits are expanded in the caller's string before they are
// judged, so a refused date also stays rewritten: "31022024" becomes "31/02/2024" and then fails.
// Without `dataCompleta`, "022024" becomes "01/02/2024".
bool Valida_Data(QString &texto, bool dataCompleta, bool naoFutura, bool mensagem)
{
    if (texto.trimmed().isEmpty())
        return true;
    QString s = texto.trimmed();
    if (dataCompleta && s.size() == 8)
        texto = s.left(2) + "/" + s.mid(2, 2) + "/" + s.mid(4);
    else if (!dataCompleta && s.size() == 6)
        texto = "01/" + s.left(2) + "/" + s.mid(2);
    s = texto.trimmed();
    QString erro;
    if (s.size() != 10) {
        erro = QString::fromUtf8("Data inválida...!");
    } else {
        bool ok = false;
        int mes = s.mid(3, 2).toInt(&ok);
        int ano = s.right(4).toInt();
        QDate d = QDate::fromString(s, "dd/MM/yyyy");
        // The order picks the most specific message: month, year, then a day the calendar lacks. A
        // year that isn't a number reads as 0 and falls under the year message.
        if (!ok || mes > 12 || mes < 1)
            erro = QString::fromUtf8("Mês Inválido...!");
        else if (ano == 0)
            erro = QString::fromUtf8("Ano Inválido...!");
        else if (!d.isValid())
            erro = QString::fromUtf8("Data inválida...!");
        else if (naoFutura && d > hojeValidacao())
            erro = QString::fromUtf8("Data maior que data atual...!");
    }
    if (erro.isEmpty())
        return true;
    caixa::Beep();
    // `mensagem` silences only the box; the beep sounds either way.
    if (mensagem)
        caixa::MsgBox(erro, caixa::Critico, "Controle de Data");
    return false;
}

// Gives an empty text when there are no digits, where Somente_Digitos gives "0".
QString Somente_Numeros(const QString &texto)
{
    QString out;
    for (QChar c : texto)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

QString Somente_LetrasDigitos(const QString &texto)
{
    QString out;
    for (const QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            out += c;
        else if (c >= u'a' && c <= u'z')
            out += c.toUpper();
    return out;
}

QString Caracteres_CNPJ(const QString &texto)
{
    QString t = texto;
    for (const char *s : {".", ",", "-", "/", " "})
        t.remove(s);
    t = t.toUpper();
    const bool alfanumerico = std::any_of(t.begin(), t.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    // Letters survive only in a 14-character number whose check digits agree; any other text is
    // reduced to its digits.
    if (alfanumerico && t.size() == 14 && Confere_DigitosCNPJ(t))
        return t;
    // Somente_Digitos strips its argument in place, hence the copy.
    QString numerico = texto;
    return Somente_Digitos(numerico);
}

// Also removes the separators from the caller's string. "0" stands for no digits at all.
QString Somente_Digitos(QString &texto)
{
    for (const char *s : {".", ",", "-", "/"})
        texto.remove(s);
    const int n = texto.trimmed().size();
    QString out;
    for (int i = 0; i < n && i < texto.size(); ++i)
        if (texto[i] >= '0' && texto[i] <= '9')
            out += texto[i];
    return out.isEmpty() ? QString("0") : out;
}

QString Remove_Acentos(const QString &texto, bool apostrofo, bool aspas)
{
    // The two strings pair up by position, so a letter added to one needs its counterpart at the
    // same index in the other.
    static const QString com = QString::fromUtf8("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜàáâãäåçèéêëìíîïòóôõöùúûü");
    static const QString sem = QString::fromUtf8("AAAAAACEEEEIIIIOOOOOUUUUaaaaaaceeeeiiiiooooouuuu");
    // Every accented letter above is from U+00C0 up. A plain text (most
    // names and streets of a remittance file) is given back as it is.
    const auto muda = [&](QChar c) { return c.unicode() >= 0xC0 || (aspas && c == u'"') || (apostrofo && c == u'\''); };
    if (std::none_of(texto.begin(), texto.end(), muda))
        return texto;
    QString out = texto;
    for (QChar &c : out) {
        if (c.unicode() < 0xC0)
            continue;
        int i = com.indexOf(c);
        // Letters outside the table, such as "ñ", stay as they are. Every replacement is one
        // character for one, so the length never changes.
        if (i >= 0)
            c = sem[i];
    }
    if (aspas)
        out.replace('"', ' ');
    if (apostrofo)
        out.replace('\'', ' ');
    return out;
}

// Replaces each listed letter, accented or not, by its whole group: "Pé" gives "p[e!è!é!ê!ë]". The
// caller's string is left in lower case.
QString Monta_PadraoSemAcento(QString &texto)
{
    static const QStringList grupos = {
        QString::fromUtf8("[a!à!á!â!ã!ä!å]"), QString::fromUtf8("[e!è!é!ê!ë]"), QString::fromUtf8("[i!ì!í!î!ï]"),
        QString::fromUtf8("[o!ò!ó!ô!õ!ö]"), QString::fromUtf8("[u!ù!ú!û!ü]"), QString::fromUtf8("[c!ç]"),
        QString::fromUtf8("[n!ñ]"), QString::fromUtf8("[y!ý!þ!ÿ]")};
    texto = texto.toLower();
    QString out;
    for (QChar c : texto) {
        QString achado;
        for (const QString &g : grupos) {
            // Letters sit between the brackets and the "!" separators.
            const QStringList letras = g.mid(1, g.size() - 2).split('!');
            if (letras.contains(QString(c))) {
                achado = g;
                break;
            }
        }
        out += achado.isEmpty() ? QString(c) : achado;
    }
    return out;
}

// Answers at the first accented letter found; no number is kept.
bool Conta_Acentos(const QString &texto)
{
    static const QString acentos = QString::fromUtf8("áàÁÀãâçéèêÉÈÊíìÍÌóòÓÒõôúùÚÙ");
    for (QChar c : texto)
        if (acentos.contains(c))
            return true;
    return false;
}

// `inicio` counts from 1, and the text before it is kept in the result. `modo` 1 ignores case;
// `maximo` -1 sets no limit.
QString Substitui_Texto(const QString &texto, const QString &procura, const QString &troca, int inicio,
                        int maximo, int modo)
{
    if (procura.isEmpty())
        return texto;
    const Qt::CaseSensitivity cs = modo == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString out = texto;
    int pos = out.indexOf(procura, qMax(0, inicio - 1), cs);
    int feitas = 0;
    while (pos >= 0) {
        out.replace(pos, procura.size(), troca);
        ++feitas;
        if (maximo != -1 && feitas >= maximo)
            break;
        // Resuming after the inserted text keeps a replacement that contains the search text from
        // matching itself forever: "a" to "aa" turns "aba" into "aabaa" and ends.
        pos = out.indexOf(procura, pos + troca.size(), cs);
    }
    return out;
}

} // namespace rq
