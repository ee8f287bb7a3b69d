#include "requests/common/releitura.h"

#include "common/regras.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"

namespace rq::requests {

db::Rows ReleRequerimentoParaAlterar(db::Connection &c, qint32 numero, const QString &dataRef,
                                     const db::Reserva *propria, int situacaoCarregada)
{
    const db::Rows r = db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                                   {numero, dataRef.trimmed()}, ConexaoRequerimento().ownDb(), propria);
    if (r.isEmpty())
        return r;
    const int situacao = int(r.front().integer("Situacao"));
    if (situacao == 7)
        throw RequerimentoRecusado(QString::fromUtf8("Requerimento cancelado. Não será permitido alterações!"));
    // Sent or concluded by another workstation while this one had it open.
    if ((situacao == 5 || situacao == 6) && situacaoCarregada >= 0 && situacao != situacaoCarregada)
        throw RequerimentoRecusado(
            QString::fromUtf8("O requerimento foi alterado em outra estação. Verifique...!"));
    return r;
}

void SeguraNomeados(db::Connection &c, qint64 tipo, std::initializer_list<qint64> ruas)
{
    if (tipo > 0)
        db::holdParent(c, tabReq(c, "Tipo_Requerimento"), "cod_requerimento = ?", {tipo});
    for (qint64 rua : ruas)
        if (rua > 0)
            db::holdParent(c, tabContas(c, "logradouro"), "cod_logradouro = ?", {rua});
}

} // namespace rq::requests
