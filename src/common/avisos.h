#pragma once
// Warnings about a connection before a request is registered on it: its
// situation, overdue guides (its own and those of the same customer
// document), active debt, debt titling, notes and carried-over bills.

#include <QDateTime>
#include <QString>

namespace rq {

// Asks the operator to go on when the connection is cut ("D"), disconnected
// ("P"), cancelled ("C") or owes; then shows its notes. False: answered No.
bool Verifica_SituacaoLigacao(qint32 codLigacao, const QString &situacao);

// Shows, in one box, the notes of the connection for this screen that are
// valid today.
void Exibe_NotasUsuario(qint32 codLigacao, const QString &tela);

// True when the connection is a debt-titling record. Mode 0 says so when it
// is one, mode 1 when it is not, any other mode says nothing.
bool Verifica_TitulacaoDebitos(qint32 codLigacao, int modo);

// True when a connection with this CPF has an open guide due before today.
bool Verifica_DebitosCPF(qint32 codLigacao, const QString &cpf);

// "* Possui débito a partir de dd/mm/yyyy" for a request type whose work
// orders carry the debts section ("14"), or an empty text.
QString Verifica_DebitosAnteriores(int tipoRequerimento, qint32 codLigacao);

// True when the slip (side 1: request number and month; side 0: accounts
// guide number and month) was inscribed in active debt, in the live database
// or in a month-closing copy.
bool Verifica_InscricaoDividaAtiva(int lado, bool pula, qint32 numero, const QString &referencia);

// 0 and the identification of the connection's current carried-over bill
// with open guides; -1 (identification untouched) otherwise.
int Verifica_ContaArraste(qint32 codLigacao, QString &identificacao);

// The connection's bill note followed by ". " when requests carry it.
QString Busca_ObsConta(qint32 codLigacao);

// The date up to which a guide counts as overdue (the last updated payment
// batch less the safety margin; today without one; none without a
// parameter row). Exposed for the tests.
QDateTime LimiteAtraso();

} // namespace rq
