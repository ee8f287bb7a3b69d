#pragma once
// Finding a registered slip from the number a bank knows it by (the nosso
// número the remittance files sent, or a guide number of the earlier
// numbering), and what the accounts database keeps about it: its stored
// check digit and the note of a payment that could not be posted.
//
// A guide number is 14 characters: kind (1), index (2), number (5), month
// (2), year (4). Every value from the bank is bound; a number that is not
// numeric where a number is compared finds nothing, with no message.
// Database failures go to the error translator (Retry repeats the step);
// giving up gives each routine's empty answer. All run on the accounts
// connection unless given another; the request slips are read through it.

#include "common/cedente.h"
#include "platform/db/dinheiro.h"

namespace rq::cobranca {

// The slip a bank's number stands for, by the first Cedente row's bank: the
// conversion table of old numbers first, then the guide number's positions.
// An empty or unknown number gives the empty record (Limpa_DadosFichaComp);
// a found one has issue and due dates today, value 0 and no registered
// number.
DadosFichaComp Busca_GuiaNossoNumero(const QString &Numero, db::Connection *conexao = nullptr);
// The same with the bank row already read (a return file's many numbers).
DadosFichaComp Busca_GuiaNossoNumero(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao = nullptr);

// Banco do Brasil: the agreement code and the slip's document number; a
// number without that prefix, or not found, comes back converted as an old
// guide number (its two-digit year made four).
QString Busca_GuiaNossoNumero001(const QString &Numero, db::Connection *conexao = nullptr);
QString Busca_GuiaNossoNumero001(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao = nullptr);
// Bradesco: the 11-digit sequence (characters 3 to 13 of carteira, number
// and digit run together, or the first 11). Empty when not found.
QString Busca_GuiaNossoNumero237(const QString &Numero, db::Connection *conexao = nullptr);
// Sicoob: the sequence and its check digit, "0001501-7" or "00015017" (the
// last digit is the check digit unless a "-" sets it apart). Empty when not
// found or when the digit is not the one the account gives the sequence.
QString Busca_GuiaNossoNumero756(const QString &Numero, db::Connection *conexao = nullptr);
QString Busca_GuiaNossoNumero756(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao = nullptr);

// The check digit stored with the slip of a guide number, from its kind's
// table; 0 when not found and for kinds no table holds (nothing is read).
// Database failures reach the caller.
int Busca_DvGuia(const QString &NumeroGuia, db::Connection *conexao = nullptr);

// The note of BaixaConta_Probl for a guide number and record kind, in
// capitals and trimmed; empty when none, "-" when a failure was given up.
QString Busca_ObsBaixaProbl(const QString &NumeroGuia, int TipoReg, db::Connection *conexao = nullptr);

// A record of zeros no routine fills; kept for the callers that clear one.
struct RegistroValores {
    qint16 Inteiro1 = 0, Inteiro2 = 0, Inteiro3 = 0;
    QString Texto = "0";
    db::Dinheiro Valor1, Valor2, Valor3, Valor4, Valor5, Valor6;
    qint16 Inteiro4 = 0;
    db::Dinheiro Valor7;
};
RegistroValores Limpa_RegistroValores();

} // namespace rq::cobranca
