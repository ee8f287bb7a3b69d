#pragma once
// The bank slip (boleto, FEBRABAN layout of bank collection documents): its
// 44-digit bar code, typed line and the bank's nosso número, for the banks
// 001, 033, 104, 237 and 756. The cedente is the first Cedente row.
// Routines that may pair a registered number with a short sequence (banks
// 237 and 756) take the connection to write through (the accounts
// connection when null).

#include "common/cedente.h"

namespace rq {

// The bar code without its general check digit: 43 digits, or 44 with "X"
// in position 5 for bank 756. Empty for any other bank, and when the
// cedente or the guide give a field that does not fit the layout.
QString Gera_CodigoBarrasFichaComp(const DadosFichaComp &guia, db::Connection *conexao = nullptr);
// The same from a cedente already read and the guide's nosso número as
// Gera_NossoNumero gives it for that cedente; reads nothing.
QString Gera_CodigoBarrasFichaComp(const DadosFichaComp &guia, const DadosCedente &cedente, const QString &nossoNumero);

// Typed-line fields 1 to 3 ("99999.99999" style, ending in their modulo-10
// digit), read from the code as returned above; empty for an empty code.
QString Monta_LinhaDigitavelCampo1(const QString &codigoBarras);
QString Monta_LinhaDigitavelCampo2(const QString &codigoBarras, const QString &nossoNumero = {});
QString Monta_LinhaDigitavelCampo3(const QString &codigoBarras, const QString &nossoNumero = {});
// Field 4, the general check digit; removes every "X" from the caller's text.
QString Monta_LinhaDigitavelCampo4(QString &codigoBarras);
// Field 5: due-date factor and value in centavos (14 digits); empty when
// the value does not fit ten digits.
QString Monta_FatorVencimentoValor(const DadosFichaComp &guia);

// Modulo 11 general digit (1 for remainders 0, 1 and 10); removes every "X".
int Calcula_DVCodigoBarrasFichaComp(QString &codigoBarras);
// Check digit of the Caixa beneficiary code.
int Calcula_DVCedente104(const DadosCedente &cedente);

// Due-date factor: days since 07/10/1997, restarting at 1000 after 9999
// (22/02/2025 is 1000). "0000" for no date or a date before the base.
QString Calcula_FatorVencimento(const QDate &vencimento);

// Check digit of a bank's nosso número over its digits, by the bank's
// published rule: 033 and 104 modulo 11 with weights 2 to 9 from the right,
// 0 for remainders 0 and 1, 1 for remainder 10 (104 over all 17 digits);
// 237 over carteira and number (13 digits), weights 2 to 7, "0" for
// remainder 0 and "P" for 1; 756 over agency, client code and sequence
// (4 + 10 + 7 digits), weights 3, 1, 9, 7 from the left, 0 for remainders
// 0 and 1. Empty for other banks (001's seventeen digits carry none), for
// a text that is not all digits or not of the bank's length.
QString Calcula_DVNossoNumero(int banco, const QString &digitos);

// A number already issued keeps its digits: the stored number when it is
// the computed one with another check digit (written under an earlier
// rule), else the computed one.
QString NossoNumeroEmitido(const QString &calculado, const QString &gravado);

QString Gera_NossoNumero(const DadosFichaComp &guia, db::Connection *conexao = nullptr);
QString Gera_NossoNumero(const DadosFichaComp &guia, const DadosCedente &cedente, db::Connection *conexao = nullptr);
QString Gera_NossoNumero001(const DadosFichaComp &guia, const DadosCedente &cedente);
QString Gera_NossoNumero033(const DadosFichaComp &guia);
QString Gera_NossoNumero104(const DadosFichaComp &guia);
QString Gera_NossoNumero237(const DadosFichaComp &guia, const DadosCedente &cedente, db::Connection *conexao = nullptr);
QString Gera_NossoNumero756(const DadosFichaComp &guia, const DadosCedente &cedente, db::Connection *conexao = nullptr);
// Sicoob's check digit of a sequence (1 to 7 digits) under the account's
// agency and client code; empty without a numeric client code.
QString DigitoNossoNumero756(qint64 sequencia, const DadosCedente &cedente);

QString Repete_Texto(const QString &texto, int vezes);

} // namespace rq
