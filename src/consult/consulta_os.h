#pragma once
// The work-order page of the request consultation: which work orders a
// request lists (its own, or its whole group's), each order's grid row,
// the supervision steps, the services used and their total, and which
// pictures of the picture folder belong to the listed orders.
//
// The rows are read in sets: one query each for the orders, their teams,
// classifications, vehicles, residual consumption, supervision steps and,
// on demand, the closing operators, whatever the number of orders.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace rq::consulta {

struct ChaveReqOS {
    qint32 num = 0;
    QString ref;
    bool operator==(const ChaveReqOS &o) const { return num == o.num && ref == o.ref; }
};
// The requests whose work orders a request lists: itself alone when it
// neither follows another nor has followers; otherwise the root of its
// group (at most 1000 steps up) and every request that follows, at any
// depth, each once (at most 999 gathered). A root that cannot be reached
// (a missing request, a cycle) lists the request alone. `isolado` tells
// which order the list takes.
QVector<ChaveReqOS> GrupoRequerimento(db::Connection &req, qint32 num, const QString &ref, bool *isolado);

constexpr int kColunasOS = 14;
struct OSConsulta {
    qint32 num = 0;
    int ano = 0;
    // The order's request: a number issued twice names an order of each.
    QVariant numRequerimento, dataRefRequerimento;
    std::array<QString, kColunasOS> celulas;
    QString situacao;
    QString observacao; // cleaned, for the bill-review box
    QString supervisao; // the order's supervision steps
    bool vistoria = false;
    qint64 chaveImagem = 0; // number, year and check digit as one value
};
struct PaginaOS {
    QVector<OSConsulta> ordens;
    QStringList orcamento;
    db::Dinheiro total;
    bool vistoria = false;
};
// The page for the request `num`/`ref` in state `situacaoReq`;
// `comOperador` looks the closing operator of each order up in the audit log.
PaginaOS LePaginaOS(db::Connection &req, db::Connection &contas, qint32 num, const QString &ref, int situacaoReq,
                    bool comOperador);
// "Vr. total : 1.234,50"
QString TextoTotalOS(db::Dinheiro total);

// A picture file belongs to the order whose key value its characters 14 to
// 24 hold, when its name ends in "JPG" in any case.
bool ImagemDaOS(const QString &arquivo, qint64 chave);
// The folder's picture files by the order key they carry, each key's files
// in the folder's order; so a fill reads each name once.
QHash<qint64, QStringList> ImagensPorChave(const QStringList &arquivos);

} // namespace rq::consulta
