#include "finance/reports/trabalho_req2.h"

#include "common/estado/estado.h"

namespace rq::financeiro {

void GravaTemporarioReq2(db::Connection &req, const QVector<LinhaTrabalho> &linhas)
{
    db::Transaction t(req);
    const QString tabela = req.tableName(estado().Conexao_Requerimento->ownDb(), "TemporarioReq2");
    req.exec("DELETE FROM " + tabela);
    for (const LinhaTrabalho &l : linhas)
        req.exec("INSERT INTO " + tabela + " (Indice, Campo01, Campo02, valor01) VALUES (?, ?, ?, ?)",
                 {l.indice.left(10), l.campo01.left(50), l.campo02.left(50), l.valor01.paraBanco()});
    t.commit();
}

} // namespace rq::financeiro
