#pragma once
// The budget boxes of the integrated registration change as values, without
// its window: what the instalments, discount and due-date boxes show once
// left, the arrows' step, the entry from a percentage, and what a chosen
// charge type does to the entry. The window asks, shows and recomputes.

#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rq::altcadinteg {

// The instalments box once left: "001" for nothing or a non-number, a count
// in three digits; none for 0, which the clerk confirms ("000") or not
// ("001") since it cancels the bills.
std::optional<QString> ParcelasDigitadas(const QString &texto);

// The instalments after an arrow: up adds one, down takes one but stops at
// 1; none down from 0 or below (the instalment value is zeroed then).
std::optional<int> ParcelasDaSeta(const QString &texto, bool sobe);

// A box once left: the text it shows, or refused (an empty message: the
// box alone is reset).
struct Digitado {
    bool aceito = false;
    QString texto, mensagem;
};
// The discount: a percentage from 0 to 95.
Digitado DescontoDigitado(const QString &texto);
// The first due date: empty takes `hoje` plus `dias`; a date as
// "dd/MM/yyyy", or "Data inválida...!".
Digitado VencimentoDigitado(const QString &texto, const QDate &hoje, int dias);

// The entry as a percentage of the amount to pay (as shown); none for 95
// or more ("Percentual inválido!").
std::optional<QString> EntradaDoPercentual(const QString &aPagar, db::Dinheiro percentual);

// What choosing a charge type does to the entry: type 1 (at once or in
// instalments) frees it, type 2 (the order in instalments) zeroes it and
// the instalment value; other types leave them.
enum class EntradaDaCobranca { Mantem, Livre, Zerada };
EntradaDaCobranca EntradaPelaCobranca(const QString &tipoCobranca);
// "SEM COBRANÇA" with services on the budget: refused.
bool SemCobrancaComServicos(const QString &tipoCobranca, int linhasOrcamento);

} // namespace rq::altcadinteg
