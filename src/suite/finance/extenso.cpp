/*
 * Turns an amount typed in the regional form into Portuguese words. Valor_PorExtenso parses it
 * into exact money, lays the centavos out as fourteen digits and cuts them into groups;
 * Extenso_Grupo words each group, and the pieces are joined with "e". An empty text for a zero
 * group is what lets the joining skip it.
 */
#include "suite/finance/extenso.h"

#include "platform/db/dinheiro.h"

namespace suite {

namespace {

// Indexed by the number itself, 0 to 19. The strings are UTF-8 and must go through u8().
const char *const kUnidades[] = {"",         "um",       "dois",      "três",      "quatro",
                                 "cinco",    "seis",     "sete",      "oito",      "nove",
                                 "dez",      "onze",     "doze",      "treze",     "quatorze",
                                 "quinze",   "dezesseis", "dezessete", "dezoito",  "dezenove"};
const char *const kDezenas[] = {"", "dez", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
// "cento" serves 101 to 199 only; an exact 100 is "cem" and is handled apart.
const char *const kCentenas[] = {"",           "cento",      "duzentos",  "trezentos",  "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

QString u8(const char *t) { return QString::fromUtf8(t); }

} // namespace

QString Extenso_Grupo(int numero, const QString &singular, const QString &plural)
{
    if (numero <= 0 || numero > 999)
        return {};
    // Trimming matters where the unit word is empty, as for the last group of reais, or a blank
    // would be left at the end.
    if (numero <= 19)
        return (u8(kUnidades[numero]) + " " + (numero == 1 ? singular : plural)).trimmed();
    if (numero == 100)
        return ("cem " + plural).trimmed();
    const int h = numero / 100, r = numero % 100, u = r % 10;
    QString t;
    if (h >= 1)
        t = u8(kCentenas[h]);
    // Up to 19 the rest has a word of its own: 118 gives "cento e dezoito". A rest of 0, as in
    // 300, enters neither branch and gets no "e".
    if (r >= 1 && r <= 19) {
        if (!t.isEmpty())
            t += " e ";
        t += u8(kUnidades[r]);
    } else if (r >= 20) {
        if (!t.isEmpty())
            t += " e ";
        t += u8(kDezenas[r / 10]);
        if (u != 0)
            t += " e " + u8(kUnidades[u]);
    }
    if (!t.isEmpty())
        t += " " + plural;
    return t.trimmed();
}

QString Valor_PorExtenso(const QString &valor)
{
    // The regional form: points group thousands, the comma marks decimals.
    QString t = valor.trimmed();
    // Points must go before the comma becomes one: "1.234,56" turns into "1234,56" and then
    // "1234.56".
    t.remove('.');
    t.replace(',', '.');
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(t, &ok);
    if (!ok || t.isEmpty() || v < db::Dinheiro())
        return {};
    const qint64 centavos = v.arredondado(2).decimos4() / 100;
    // This limit keeps the number within the fourteen digits that the groups below are cut from.
    if (centavos >= 100000000000000LL)
        return {};
    // 1234.56 becomes "00000000123456": groups 000, 000, 001 and 234, then 56 centavos.
    const QString s = QString("%1").arg(centavos, 14, 10, QChar('0')); // 12 integer digits, 2 decimals
    const auto grupo = [&](int de) { return s.mid(de, 3).toInt(); };
    const QString bilhoes = Extenso_Grupo(grupo(0), u8("bilhão"), u8("bilhões"));
    const QString milhoes = Extenso_Grupo(grupo(3), u8("milhão"), u8("milhões"));
    const QString milhares = Extenso_Grupo(grupo(6), "mil", "mil");
    const QString unidades = Extenso_Grupo(grupo(9), "", "");
    const QString cents = Extenso_Grupo(s.mid(12, 2).toInt(), "centavo", "centavos");

    const auto e = [](bool sim) { return sim ? QString(" e ") : QString(); };
    // Each "e" needs words on both sides, so 2000000 gives "dois milhões" with nothing hanging
    // after it.
    QString out = bilhoes + e(!bilhoes.isEmpty() && !(milhoes + milhares + unidades).isEmpty()) + milhoes +
                  e(!milhoes.isEmpty() && !(milhares + unidades).isEmpty()) + milhares +
                  e(!milhares.isEmpty() && !unidades.isEmpty()) + unidades;
    if (!out.isEmpty())
        out += (grupo(9) == 1 ? " real" : " reais") + e(!cents.isEmpty());
    out += cents;
    // Zero leaves `out` empty, and it has no first letter to raise.
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

} // namespace suite
