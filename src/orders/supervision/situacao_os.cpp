#include "orders/supervision/situacao_os.h"

#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/dialeto.h"

#include <QDateTime>

namespace rq::supervisao {

namespace {

// The order's row (held when `trava`), and whether it is its request's
// latest work order.
ResultadoSituacaoOS ultimaSitOS(db::Connection &c, qint32 numOS, int anoOS, bool trava, db::Row *os)
{
    const db::Rows r = c.query("SELECT num_os, ano_os, dv_os, natureza, num_requerimento, data_ref_requerimento "
                               "FROM OS WHERE num_os = ? AND ano_os = ?" +
                                   (trava ? c.dialect().forUpdate() : QString()),
                               {numOS, anoOS});
    if (r.isEmpty())
        return ResultadoSituacaoOS::OSNaoEncontrada;
    const db::Rows u = c.query("SELECT num_os, ano_os FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                               "ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                               {r.front().value("num_requerimento"), r.front().value("data_ref_requerimento")});
    if (u.isEmpty() || u.front().integer("num_os") != numOS || u.front().integer("ano_os") != anoOS)
        return ResultadoSituacaoOS::NaoEUltima;
    if (os)
        *os = r.front();
    return ResultadoSituacaoOS::Alterada;
}

} // namespace

QString NumeroOSSupervisao(qint32 numOS, int anoOS, int dvOS)
{
    return zeros(numOS, 6) + "." + zeros(anoOS, 4) + "-" + QString::number(dvOS);
}

ResultadoSituacaoOS VerificaUltimaOS(db::Connection &c, qint32 numOS, int anoOS)
{
    return ultimaSitOS(c, numOS, anoOS, false, nullptr);
}

ResultadoSituacaoOS MudaSituacaoOS(db::Connection &c, qint32 numOS, int anoOS, OpcaoSituacaoOS opcao,
                                   const QString &janela)
{
    db::Transaction t(c);
    // The request before its order, as every writer of both holds them.
    const db::Rows dono =
        c.query("SELECT num_requerimento, data_ref_requerimento FROM OS WHERE num_os = ? AND ano_os = ?", {numOS, anoOS});
    if (!dono.isEmpty())
        c.query("SELECT situacao FROM REQUERIMENTO WHERE num_requerimento = ? AND data_ref_requerimento = ?" +
                    c.dialect().forUpdate(),
                {dono.front().value("num_requerimento"), dono.front().value("data_ref_requerimento")});
    db::Row os;
    const ResultadoSituacaoOS r = ultimaSitOS(c, numOS, anoOS, true, &os);
    if (r != ResultadoSituacaoOS::Alterada)
        return r;
    const bool vistoria = os.text("natureza").startsWith("VIST");
    const db::Binds chaveOS{numOS, anoOS};
    const db::Binds chaveReq{os.value("num_requerimento"), os.value("data_ref_requerimento")};
    QString rotulo;
    int situacaoReq = 0;
    switch (opcao) {
    case OpcaoSituacaoOS::Inicial:
        c.exec("UPDATE OS SET situacao = '0', supervisao = 'N' WHERE num_os = ? AND ano_os = ?", chaveOS);
        situacaoReq = vistoria ? 95 : 3;
        rotulo = "Inicial";
        break;
    case OpcaoSituacaoOS::Deferida:
        c.exec("UPDATE OS SET situacao = '3' WHERE num_os = ? AND ano_os = ?", chaveOS);
        situacaoReq = vistoria ? 96 : 4;
        rotulo = "Deferido";
        break;
    case OpcaoSituacaoOS::Indeferida:
        c.exec("UPDATE OS SET situacao = '4' WHERE num_os = ? AND ano_os = ?", chaveOS);
        situacaoReq = vistoria ? 97 : 4;
        rotulo = "Indeferido";
        break;
    case OpcaoSituacaoOS::Nenhuma: break;
    }
    if (opcao != OpcaoSituacaoOS::Nenhuma)
        c.exec("UPDATE REQUERIMENTO SET situacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               db::Binds{situacaoReq} + chaveReq);
    if (opcao == OpcaoSituacaoOS::Inicial)
        c.exec("DELETE FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ?", chaveOS);
    Grava_AuditoriaEm(c, "0", "477", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      NumeroOSSupervisao(numOS, anoOS, int(os.integer("dv_os"))) +
                          u("(Alteração de Situação de OS) - ") + rotulo,
                      "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
    t.commit();
    return r;
}

} // namespace rq::supervisao
