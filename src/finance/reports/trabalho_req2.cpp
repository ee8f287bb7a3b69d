/*
 * Replaces the whole content of TemporarioReq2 with the given rows, inserted one by one in list
 * order.
 */
#include "finance/reports/trabalho_req2.h"

#include "common/estado/estado.h"

namespace rq::financeiro {

namespace {
// Only a null string becomes NULL; an empty one stays an empty text.
QVariant texto(const QString &t) { return t.isNull() ? QVariant() : QVariant(t.left(50)); }
} // namespace

void GravaTemporarioReq2(db::Connection &req, const QVector<LinhaTrabalho> &linhas)
{
    db::Transaction t(req);
    // The qualifying database comes from the shared state's connection, not from `req`, so that
    // connection must be set beforehand.
    const QString tabela = req.tableName(estado().Conexao_Requerimento->ownDb(), "TemporarioReq2");
    req.exec("DELETE FROM " + tabela);
    // An empty list still commits, leaving the table empty.
    for (const LinhaTrabalho &l : linhas)
        req.exec("INSERT INTO " + tabela +
                     " (Indice, Campo01, Campo02, valor01, campo03, campo04, campo05, valor06, valor11) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {l.indice.left(10), texto(l.campo01), texto(l.campo02), l.valor01.paraBanco(), texto(l.campo03),
                  texto(l.campo04), texto(l.campo05), l.valor06, l.valor11});
    t.commit();
}

} // namespace rq::financeiro
