/*
 * Lays text out in fixed-width records and reads it back by position, with helpers that parse and
 * measure numbers. The functions that write a field pass its text through NaPaginaDoArquivo before
 * cutting or padding, because that step can shorten the text. escreve and le walk the same Layout,
 * whose positions count from 1, so each subtracts 1 to reach Qt's indexes. Nothing is kept between
 * calls.
 */
#include "common/camposfixos.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace rq::fixo {

QString Pedaco(const QString &texto, int inicio, int tamanho)
{
    if (inicio < 1 || tamanho <= 0 || inicio > texto.size())
        return {};
    return texto.mid(inicio - 1, tamanho);
}

qint64 ValorNumerico(const QString &texto)
{
    qint64 v = 0;
    for (QChar c : texto) {
        if (c == ' ' || c == '\t')
            continue;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value, hence the ASCII bound. Reading ends at the first other character: "12a3"
        // gives 12 and "-5" gives 0.
        if (!c.isDigit() || c.unicode() > 127)
            break;
        // Stops while v * 10 + 9 still fits in 64 bits; a longer run of digits returns the value
        // read so far instead of overflowing.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

bool Numerico(const QString &texto)
{
    return soDigitos(texto.trimmed());
}

namespace {

// Windows-1252 beyond Latin-1: the letters it puts in 0x80 to 0x9F.
bool naPagina(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    static const char32_t extras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                      0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    return std::find(std::begin(extras), std::end(extras), c) != std::end(extras);
}

} // namespace

QString NaPaginaDoArquivo(const QString &texto)
{
    // Most texts are plain: no copy.
    const auto simples = [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF); };
    if (std::all_of(texto.begin(), texto.end(), simples))
        return texto;
    QString out;
    out.reserve(texto.size());
    // Going through UCS-4 joins surrogate pairs, so an emoji, two QChars in the source, comes out
    // as a single "?".
    for (const char32_t c : texto.toUcs4())
        out += naPagina(c) ? QString::fromUcs4(&c, 1) : QString("?");
    return out;
}

QString Ajusta(const QString &texto, int largura)
{
    return NaPaginaDoArquivo(texto).leftJustified(largura, ' ', true);
}

QString AlinhaDireita(const QString &texto, int largura)
{
    return NaPaginaDoArquivo(texto).rightJustified(largura, ' ', true);
}

QString Formata_Campo(const QString &textoDado, QChar preenche, int largura, bool direita)
{
    if (largura <= 0)
        return {};
    const QString texto = NaPaginaDoArquivo(textoDado);
    const QString t = texto.trimmed();
    if (t.size() >= largura)
        return texto.left(largura);
    return direita ? t.rightJustified(largura, preenche) : t.leftJustified(largura, preenche);
}

Excesso NaoCabe(QStringView numero, int largura)
{
    const QStringView t = numero.trimmed();
    // The sign is tested before the width, so "-5" is Negativo even in a field of ten.
    if (t.startsWith(u'-'))
        return Excesso::Negativo;
    return t.size() > largura ? Excesso::Largo : Excesso::Nenhum;
}

Excesso NaoCabe(qint64 numero, int largura)
{
    if (numero < 0)
        return Excesso::Negativo;
    int digitos = 1;
    // Counts by division: 1234 goes to 123, 12 and 1, which makes 4 digits. Zero counts as 1.
    for (qint64 n = numero; n >= 10; n /= 10)
        ++digitos;
    return digitos > largura ? Excesso::Largo : Excesso::Nenhum;
}

int comprimento(const Layout &layout)
{
    int fim = 0;
    // The furthest end is taken, so fields may be listed in any order: position 11 with width 5
    // ends at 15.
    for (const Campo &c : layout)
        fim = std::max(fim, c.posicao - 1 + c.largura);
    return fim;
}

QString escreve(const Layout &layout, const QStringList &valores)
{
    QString out(comprimento(layout), ' ');
    for (int i = 0; i < layout.size(); ++i) {
        const Campo &c = layout[i];
        // A missing value counts as empty, which gives blanks in a text field and zeros in a
        // number. With width 3, "12345" becomes "345" and "7" becomes "007".
        const QString v = NaPaginaDoArquivo(i < valores.size() ? valores[i] : QString());
        // A number wider than its field keeps its lowest digits, as a
        // counter wraps; a text keeps its start.
        const QString campo = c.tipo == Tipo::Numero ? v.trimmed().rightJustified(c.largura, '0').right(c.largura)
                                                     : v.leftJustified(c.largura, ' ', true);
        // campo has exactly c.largura characters here, so the replacement never shifts the fields
        // after it.
        out.replace(c.posicao - 1, c.largura, campo);
    }
    return out;
}

QStringList le(const Layout &layout, const QString &registro)
{
    QStringList out;
    for (const Campo &c : layout)
        out << registro.mid(c.posicao - 1, c.largura).leftJustified(c.largura, ' ');
    return out;
}

} // namespace rq::fixo
