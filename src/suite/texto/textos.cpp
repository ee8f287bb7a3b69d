/*
 * Turns dates, numbers and text into the forms that SQL, fixed-width fields and the screen need,
 * and breaks text into lines. The functions work on their arguments alone, except
 * Acrescenta_MemoriaCalculo, which adds to the shared state, and TextoRegional, which follows the
 * default locale. Line breaking goes word by word and falls back on porCaracteres for a word wider
 * than the line.
 */
#include "suite/texto/textos.h"

#include "common/estado/estado.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace suite {

QString Formata_DataISO(const QDate &data, const QString &delimitador)
{
    // An invalid date formats as empty text, leaving just the two delimiters.
    return delimitador + data.toString("yyyy-MM-dd") + delimitador;
}

QString Formata_NumeroSQL(double valor)
{
    // The C locale omits grouping and writes the point.
    return QLocale::c().toString(valor, 'g', 15);
}

QString Completa_Texto(const QString &texto, int modo, int tamanho, const QString &caractere)
{
    const QString t = texto.trimmed();
    const QChar c = caractere.isEmpty() ? QChar(' ') : caractere.at(0);
    // A negative width counts as 0, which gives empty text in the three padding modes.
    const int n = std::max(0, tamanho);
    switch (modo) {
    case kDireita:
        // Fills on the left and keeps the rightmost characters: "42" in 5 with "0" gives "00042",
        // while "12345" in 3 keeps "345".
        return (QString(n, c) + t).right(n);
    case kEsquerda:
        return (t + QString(n, c)).left(n);
    case kCentro: {
        if (t.size() >= n)
            return t.left(n);
        const double d = n / 2.0 - t.size() / 2.0;
        if (!(d > 0))
            return t;
        const int lado = int(std::nearbyint(d)); // halves to the even neighbour
        // "ab" in 5 gives d = 1.5, rounded to 2 on each side; that makes 6 characters, and the cut
        // takes one off the right.
        return (QString(lado, c) + t + QString(lado, c)).left(n);
    }
    default:
        return t;
    }
}

QString Retira_Acentos(const QString &texto)
{
    static const struct {
        const char *de;
        char para;
    } tabela[] = {{"ÄÅÁÂÀÃ", 'A'}, {"äáâàã", 'a'}, {"ÉÊËÈ", 'E'}, {"éêëè", 'e'}, {"ÍÎÏÌ", 'I'},
                  {"íîïì", 'i'},   {"ÖÓÔÒÕ", 'O'}, {"öóôòõ", 'o'}, {"ÜÚÛÙ", 'U'}, {"üúûù", 'u'},
                  {"Ç", 'C'},      {"ç", 'c'}};
    const QString t = texto.trimmed();
    QString out;
    out.reserve(t.size());
    for (const QChar ch : t) {
        QChar novo = ch;
        // One character replaces one character, and those outside the table pass unchanged: " São
        // João " becomes "Sao Joao".
        for (const auto &linha : tabela)
            if (QString::fromUtf8(linha.de).contains(ch)) {
                novo = QChar(linha.para);
                break;
            }
        out += novo;
    }
    return out.size() == t.size() ? out : texto;
}

namespace {

void porCaracteres(const QString &texto, int largura, QStringList &linhas)
{
    // Needs a width of at least 1, which the caller ensures. "ABCDEFG" in 3 gives "ABC", "DEF" and
    // "G"; a last piece of blanks only is dropped.
    QString linha;
    for (const QChar ch : texto) {
        if (linha.size() >= largura) {
            linhas << linha;
            linha.clear();
        }
        linha += ch;
    }
    if (!linha.trimmed().isEmpty())
        linhas << linha;
}

} // namespace

QStringList Quebra_TextoEmLinhas(const QString &texto, int largura, bool porCaractere)
{
    QStringList linhas;
    if (largura < 1) {
        // No width to cut to: the text as one line.
        if (!texto.trimmed().isEmpty())
            linhas << texto;
        return linhas;
    }
    if (porCaractere) {
        porCaracteres(texto, largura, linhas);
        return linhas;
    }
    QString linha;
    for (const QString &palavra : texto.split(' ')) {
        // The pending line goes out first to keep the order, and the word's tail stays a line of
        // its own. In width 5, "um abcdefg dois" gives "um", "abcde", "fg", "dois".
        if (palavra.size() > largura) {
            if (!linha.trimmed().isEmpty())
                linhas << linha;
            porCaracteres(palavra, largura, linhas);
            linha.clear();
            continue;
        }
        // Trimming removes the joining space when the line is still empty, and makes repeated
        // spaces collapse, since they arrive as empty words.
        const QString junta = (linha + " " + palavra).trimmed();
        if (junta.size() <= largura) {
            linha = junta;
        } else {
            if (!linha.trimmed().isEmpty())
                linhas << linha;
            linha = palavra;
        }
    }
    if (!linha.trimmed().isEmpty())
        linhas << linha;
    return linhas;
}

void Acrescenta_MemoriaCalculo(const QString &texto)
{
    QString &m = rq::estado().vMemoriaCalculo;
    // Blank content is replaced rather than extended, so the text never starts with an empty line.
    m = m.trimmed().isEmpty() ? texto : m + "\r\n" + texto;
}

bool Valida_URL(const QString &url)
{
    const QStringList partes = url.toUpper().split(':');
    if (partes.at(0) != "HTTP" && partes.at(0) != "HTTPS")
        return false;
    if (partes.size() < 2 || !partes.at(1).startsWith("//") || !partes.at(1).contains('.'))
        return false;
    if (partes.size() == 2)
        return true;
    const QString porta = partes.at(2);
    bool numerica = false;
    porta.toLongLong(&numerica);
    // What follows the second colon passes as a number or when it ends in a slash: "8080" and
    // "8080/" both do.
    return porta == "/" || numerica || porta.endsWith('/');
}

QString TextoRegional(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    const QLocale loc;
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return valor.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime d = valor.toDateTime();
        // Midnight is taken as a date without a time, so the hour is left out.
        return d.time() == QTime(0, 0) ? d.toString("dd/MM/yyyy") : d.toString("dd/MM/yyyy HH:mm:ss");
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The decimal sign stays the locale's but grouping goes: under Brazilian settings 1234.5
        // gives "1234,5".
        return loc.toString(valor.toDouble(), 'g', 15).remove(loc.groupSeparator());
    default:
        return valor.toString();
    }
}

} // namespace suite
