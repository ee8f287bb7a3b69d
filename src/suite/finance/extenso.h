#pragma once
// An amount written in Portuguese words, in "reais" and "centavos".

#include <QString>

namespace suite {

// One group of three digits followed by its unit word ("um milhão",
// "duzentos e quarenta e cinco mil"); empty for 0.
QString Extenso_Grupo(int numero, const QString &singular, const QString &plural);
// The amount given as text with the decimal comma ("1.234,56"), in words.
// Zero, a negative amount, a trillion or more, or a text that is not a
// number give an empty text.
QString Valor_PorExtenso(const QString &valor);

} // namespace suite
