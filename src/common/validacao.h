#pragma once
// Checks of what an operator types: CPF, CNPJ, state codes, dates, and the
// text helpers that go with them.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QComboBox;

namespace rq {

extern const QStringList kSiglasUF;

// A masked box is checked by the characters typed in it, not its separators.
void Valida_CPF(QLineEdit *controle);
void Valida_CNPJ(QLineEdit *controle);
void Valida_UF(const QString &sigla, int &resposta);
void Carrega_UF(QComboBox *combo);
// naoFutura refuses a date after today; today itself is accepted.
bool Valida_Data(QString &texto, bool dataCompleta, bool naoFutura, bool mensagem);
QString Somente_Numeros(const QString &texto);
QString Somente_Digitos(QString &texto);
// The ASCII digits and letters of a text, letters in upper case: what a
// CNPJ keeps of its typed text since the alphanumeric CNPJ (Somente_Numeros
// cut "LKOMHVKBBTYX83" to "83").
QString Somente_LetrasDigitos(const QString &texto);
// A CNPJ as a file or a header carries it: an alphanumeric one with valid
// check digits keeps its letters (separators out, upper case); any other
// text gives Somente_Digitos, as before the alphanumeric CNPJ.
QString Caracteres_CNPJ(const QString &texto);
QString Remove_Acentos(const QString &texto, bool apostrofo, bool aspas);
QString Monta_PadraoSemAcento(QString &texto);
bool Conta_Acentos(const QString &texto);
// inicio is 1-based; maximo -1 replaces all; modo 0 exact, 1 ignoring case.
QString Substitui_Texto(const QString &texto, const QString &procura, const QString &troca,
                        int inicio = 1, int maximo = -1, int modo = 0);

namespace teste {
// Tests: the day the date checks take as today (empty: the real one).
void defineHojeValidacao(std::function<QDate()> hoje);
} // namespace teste

} // namespace rq
