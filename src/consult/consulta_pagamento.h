#pragma once
// The money section of the request consultation: the bills the request
// reviews, its budget lines, the charging text and amounts, and its slips
// with their payments. Amounts are computed from the stored values, never
// read back from the boxes that show them.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace rq::consulta {

struct GuiaConsulta {
    std::array<QString, 7> celulas;
    // The slip's key, kept with its row for the reprint.
    int tipo = 0, indice = 0, dv = 0;
    qint32 num = 0;
    QString ref;
};
struct PagamentoConsulta {
    bool revisao = false; // tab 6 has lines
    QStringList linhasRevisao;
    QStringList servicos;
    QHash<QString, QString> caixas; // txtTotal and the five payment boxes
    QVector<GuiaConsulta> guias;
    QString tituloFrame;            // empty: " Dados do pagamento "
};
PagamentoConsulta LePagamento(db::Connection &req, db::Connection &contas, const db::Row &requerimento,
                              const db::Row &tipo);
// The payment place's description; empty when there is none.
QString Busca_LocalPagto(db::Connection &contas, qint64 codigo);

} // namespace rq::consulta
