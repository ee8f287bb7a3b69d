// Supervision and refusal rules of the closing commit: an order whose type
// asks for supervision goes under supervision instead of closing, and a
// refused order refuses its request when it is the request's only one.

#include "orders/closing/frmos_baixa.h"

#include "common/estado/estado.h"
#include "common/estados.h"

#include <QComboBox>
#include <QDate>

namespace rq {

void FrmOS_Baixa::ligaSupervisao()
{
    ganchosCommit.VerificaSupervisaoOS = [this](db::Connection &c, const db::Row &ajustes) {
        return VerificaSupervisaoOS(c, ajustes);
    };
    ganchosCommit.VerificaIndefereReqOS = [this](int tipo, qint32 num, const QString &ref) {
        return VerificaIndefereReqOS(tipo, num, ref);
    };
}

// `ajustes`: the request type's settings, read with the request (no row:
// no such type).
bool FrmOS_Baixa::VerificaSupervisaoOS(db::Connection &c, const db::Row &ajustes)
{
    if (ajustes.names().isEmpty())
        return false;
    const qint64 supervisor = ajustes.integer("cod_supervisor_os");
    if (supervisor <= 0 || ajustes.text("supervisionar").trimmed() != "S")
        return false;
    // The loaded order's key: the number box holds a request number after a lookup by request.
    const db::Binds chave{numOS(), anoOS()};
    if (c.scalar("SELECT 1 FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ? LIMIT 1", chave).isValid())
        return false;
    c.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, "
           "cod_supervisor_encaminhado, situacao) VALUES (0, ?, ?, ?, '', ?, 0, 0)",
           chave + db::Binds{QString::number(supervisor), QDate::currentDate().startOfDay()});
    const bool feita = CmbDeferimento->currentText().trimmed() == "SIM";
    // Both rows were taken under their holds by the closing (the request
    // first); their states move through the tables of states.
    const estados::ChaveReq pedido{qint32(rsRequerimento.integer("num_requerimento")),
                                   rsRequerimento.text("data_ref_requerimento")};
    estados::moveOSPara(c, {numOS(), anoOS(), estados::ChaveReq{vNumRequerimentoOS, vDataRefRequerimentoOS}},
                        estados::AcaoOS::Baixar, feita ? "3" : "4", {{"supervisao", "S"}});
    if (feita)
        estados::moveRequerimento(c, pedido, estados::AcaoReq::BaixaDaOS,
                                  rsRequerimento.integer("Situacao") == 95 ? 96 : 3,
                                  {{"ArqGeradoContasConsumo", "N"}});
    else
        estados::marcaEntrega(c, pedido, "N");
    return true;
}

bool FrmOS_Baixa::VerificaIndefereReqOS(qint64 tipo, qint32 num, const QString &ref)
{
    db::Connection &c = *estado().Conexao_Requerimento;
    const QVariant indefere =
        c.scalar("SELECT IndefereReq_AoIndeferirOS FROM tipo_requerimento WHERE cod_requerimento = ?", {tipo});
    if (indefere.toString().trimmed() != "S")
        return false;
    return c.scalar("SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND data_ref_requerimento = ?", {num, ref})
               .toLongLong() == 1;
}

} // namespace rq
