#pragma once
// Choice lists of the priced items (table Servico of the request database)
// and of what an item points to: billing services, active-debt services and
// accounting codes. Shared by the service register, the pre-budgets and the
// request-type register; each line carries its code as item data.

#include "registers/listas.h"

#include <QStringList>

namespace rq::registers {

// One priced item as the lists show it.
struct ItemServico {
    qint64 codigo = 0;
    QString nome;  // trimmed
    QString tipo;  // "S", "T" or "M"
    QString situacao;
};

// Items of one kind ("S", "T", "M"; empty: every kind), only the active
// ones when asked, in code order or by name.
QVector<ItemServico> itensServico(db::Connection &c, const QString &tipo = {}, bool soAtivos = false,
                                  bool porNome = false);
// The same as list lines: the code with `digitos` digits, "-", the name.
QVector<Linha> linhasServicos(db::Connection &c, const QString &tipo = {}, bool soAtivos = false, int digitos = 4);

// Billing services of the accounts database a service or a request type may
// stand for: those of linhasServicoCC, also leaving out the one of setting
// CONTROLE 10. "001-NAME".
QVector<Linha> linhasServicoCCItem(db::Connection &c);
// Active-debt services below 90: "01 - NAME".
QVector<Linha> linhasServicoDA(db::Connection &c);

// Accounting codes offered to a service (trimmed, code order): every code
// but those starting with the last two characters of setting 176 of the
// accounts system's "CONTROLE"; a missing or blank setting leaves none out.
QStringList codigosContabeisOferecidos(db::Connection &c);

} // namespace rq::registers
