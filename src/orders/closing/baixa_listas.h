#pragma once
// The registers the closing window's lists offer, read without widgets:
// each item's code whole and its description; the window lays them out
// (the code kept as the item's data, never cut back from its text).

#include "platform/db/banco.h"

#include <QStringList>
#include <QVector>
#include <utility>

namespace rq::baixa {

struct ItemLista {
    qint64 codigo = 0;
    QString descricao;
};
using Lista = QVector<ItemLista>;

// Active teams by code; with `comLoteAberto`, only those with an open collector batch.
Lista Equipes(db::Connection &req, bool comLoteAberto = false);
// Active members who execute for a team, by name.
Lista MembrosExecutores(db::Connection &req);
Lista Veiculos(db::Connection &req);    // active, by plate
Lista Impedimentos(db::Connection &req); // of closings (types 0 and 2), by code
// Request types a closing may raise as a follow-up (they issue an order), by description.
Lista TiposSeguintes(db::Connection &req);
// Descriptions of the active request types (a request's nature change).
QStringList NaturezasAtivas(db::Connection &req);
// From the accounts database: the meter diameters in use, the charge types.
QStringList DiametrosHidrometro(db::Connection &contas);
QVector<qint64> TiposCobranca(db::Connection &contas);
// The seal types by code; the seals registered (their type's description),
// all by id or, with `numero`, the first whose number is it (any case, the
// typed blanks kept).
Lista TiposLacre(db::Connection &contas);
struct Lacre {
    qint64 id = 0;
    QString numero, descricao;
};
QVector<Lacre> Lacres(db::Connection &contas, const QString &numero = {});
// The network materials and places (MaterialRedeRamal) by kind (0 to 5) and code.
QVector<std::pair<qint64, ItemLista>> MateriaisRedeRamal(db::Connection &contas);

} // namespace rq::baixa
