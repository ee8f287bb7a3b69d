#pragma once
// The budget of a registration-change request without its window: the
// 67-character budget line (kind, name, quantity or hh:mm, value, code
// "0000" at the end, which is the line's key) and the adding, merging,
// showing and removing of a service's line, with the fees repriced from
// the sorted subtotals. Money is db::Dinheiro throughout.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <QStringList>
#include <optional>

namespace rq::altcad {

struct LinhaOrc {
    QString tipo, nome; // "M", "S" or "T"
    db::Dinheiro qtde;  // hours.minutes for an hour line
    bool hora = false;
    db::Dinheiro valor;
    qint64 codigo = 0;
};
// None when the name, quantity, value or hours do not fit their fields.
std::optional<QString> MontaLinhaOrc(const LinhaOrc &l);
LinhaOrc LeLinhaOrc(const QString &linha);

enum class OpOrc { Inclusao, Exibicao, Exclusao };
OpOrc OpOrcDe(const QString &vTipo); // "Inclusão", "Exibição", any other

struct Subtotais {
    db::Dinheiro servicos, materiais;
};
enum class Ajuste { Feito, NaoCabe };
// Which fee lines a change reprices: the integrated window only those with
// a percentage (the others keep their value); the simple window every fee
// found in Servico, at vl_fixo x quantity plus its percentages.
enum class TaxasOrc { ComPercentual, Todas };
// AjustaExibe_Orcamento: the list stays sorted by its text; `vQtde` takes
// the merged quantity. A line that would not fit its fields changes
// nothing (NaoCabe). A code unknown to Servico leaves the lines as they
// are; the subtotals are recomputed either way.
Ajuste AjustaOrcamento(db::Connection &req, QStringList &linhas, OpOrc op, qint64 codigo, db::Dinheiro &vQtde,
                       db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado,
                       Subtotais &subtotais, TaxasOrc taxas);
// The charge types a request type offers, in the list's order: at once and
// in instalments when it issues bills (`emiteConta` not "N"; instalments only
// with "S" when `parcelasSoComS`), on the bills when it reports consumption
// (`informaContasConsumo` not "N"), and without charge.
QVector<int> CobrancasOferecidas(const QString &emiteConta, const QString &informaContasConsumo, bool parcelasSoComS);
// The budget total: the sum of the lines' values.
db::Dinheiro TotalOrcamento(const QStringList &linhas);

// The due dates of `n` instalments, the first as typed: each later one on
// the day of the one before, in the month 35 days after the start of its
// month. February takes at most day 28 and a month without the day its
// last day; the shorter day is carried on. Weekends are not moved here.
QVector<QDate> VencimentosAltCad(const QDate &primeira, int n);

} // namespace rq::altcad
