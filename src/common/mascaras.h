#pragma once
// Boxes of a fixed layout (dates, months, numbers of so many digits,
// documents, phones). A layout is written with "#" for a digit, "A" for a
// letter or a digit (shown in upper case), "&" for any character and the
// separators as they stand ("##/##/####"); the clerk types
// the characters only and the box places them. A masked box's text keeps its
// separators ("//" for an empty date), so a window reads what was typed
// through here and writes a value the way the layout shows it.

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace rq {

// The CNPJ box: letters in the first twelve places since the alphanumeric
// CNPJ, the two check digits digits.
inline constexpr const char *kMascaraCNPJ = "AA.AAA.AAA/AAAA-##";

// Gives the box its layout; a place not typed shows "_" (a blank where the
// layout has free places, which may take a typed "_").
void PoeMascara(QLineEdit *caixa, const QString &layout);
// The characters typed, without the separators and the places left blank;
// a box without a mask gives its text.
QString TextoDigitado(const QLineEdit *caixa);
// Writes a stored value so the layout shows it: a layout of digits only
// takes the value's digits in order ("(11)3333-4444", "1133334444" and
// "11 3333 4444" all show alike), one of letters and digits its letters and
// digits; other layouts take the text as it is.
// Digits of other scripts (Arabic-Indic, full-width) go in, and are read
// back, as the ASCII digits 0 to 9.
void PoeDigitado(QLineEdit *caixa, const QString &valor);

// Runs `confere` each time the box (or list) loses the focus to another
// control of the program, typed in full, in part or not at all. Qt's
// editingFinished and returnPressed stay silent while a mask's required
// places are blank, so a check hung on them lets a half-typed box through.
// The focus taken by a message box, a list's pop-up or another program is
// no leaving.
void ConfereAoSair(QWidget *caixa, std::function<void()> confere);

} // namespace rq
