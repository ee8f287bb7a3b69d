/*
 * Changes the verdict of a work order and the state of its request together. donoDaOS settles
 * which request the order number belongs to, and ultimaSitOS checks that the request is not
 * cancelled and that the order is its latest. VerificaUltimaOS runs that check without holding the
 * rows; MudaSituacaoOS runs it again with them held, then moves both states, clears the steps on a
 * return to the initial situation, writes the audit row and commits.
 */
#include "orders/supervision/situacao_os.h"

#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <optional>

namespace rq::supervisao {

namespace {

constexpr int kRequerimentoCancelado = 7;

// The order's request key (kDonoDaOS).
std::optional<db::Binds> donoDaOS(db::Connection &c, qint32 numOS, int anoOS)
{
    // The alias o is required, as kDonoDaOS names its columns through it.
    const db::Rows r = c.query("SELECT num_requerimento, data_ref_requerimento FROM OS o WHERE num_os = ? AND "
                               "ano_os = ? " + kDonoDaOS,
                               {numOS, anoOS});
    if (r.isEmpty())
        return std::nullopt;
    // An order without request gives a key of nulls, which no SQL equality matches, so ultimaSitOS
    // then answers OSNaoEncontrada.
    return db::Binds{r.front().value("num_requerimento"), r.front().value("data_ref_requerimento")};
}

// The request's state (held when `trava`), and then the order of that
// request (held too) and whether it is the request's latest work order.
// Held as every writer of them holds them: a clerk's hold (its lease on
// SQLite) makes the change wait or refuses it.
ResultadoSituacaoOS ultimaSitOS(db::Connection &c, qint32 numOS, int anoOS, const db::Binds &chaveReq, bool trava,
                                db::Row *os)
{
    // One reader for both uses: with trava the rows are re-read for writing, and colunas serves
    // only the plain read.
    const auto le = [&](const QString &colunas, const QString &tabela, const QString &onde, const db::Binds &b) {
        return trava ? db::Reserva::releParaGravar(c, tabela, onde, b)
                     : c.query("SELECT " + colunas + " FROM " + tabela + " WHERE " + onde, b);
    };
    // A cancelled request is refused before its order is looked at. A request row not found is not
    // refused here; the order's read decides.
    const db::Rows pedido = le("situacao", "REQUERIMENTO", "num_requerimento = ? AND data_ref_requerimento = ?", chaveReq);
    if (!pedido.isEmpty() && pedido.front().integer("situacao") == kRequerimentoCancelado)
        return ResultadoSituacaoOS::RequerimentoCancelado;
    const db::Rows r = le("num_os, ano_os, dv_os, natureza", "OS",
                          "num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?",
                          db::Binds{numOS, anoOS} + chaveReq);
    if (r.isEmpty())
        return ResultadoSituacaoOS::OSNaoEncontrada;
    const db::Rows u = c.query("SELECT num_os, ano_os FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                               "ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                               chaveReq);
    // Number and year must both match: if the request has orders 120 and 135 of 2024 and 135 sorts
    // first, asking for 120 gives NaoEUltima.
    if (u.isEmpty() || u.front().integer("num_os") != numOS || u.front().integer("ano_os") != anoOS)
        return ResultadoSituacaoOS::NaoEUltima;
    if (os)
        *os = r.front();
    // Here Alterada means only that the change is allowed; MudaSituacaoOS does the writing
    // afterwards and returns the same value.
    return ResultadoSituacaoOS::Alterada;
}

} // namespace

QString NumeroOSSupervisao(qint32 numOS, int anoOS, int dvOS)
{
    return zeros(numOS, 6) + "." + zeros(anoOS, 4) + "-" + QString::number(dvOS);
}

ResultadoSituacaoOS VerificaUltimaOS(db::Connection &c, qint32 numOS, int anoOS)
{
    const std::optional<db::Binds> dono = donoDaOS(c, numOS, anoOS);
    return dono ? ultimaSitOS(c, numOS, anoOS, *dono, false, nullptr) : ResultadoSituacaoOS::OSNaoEncontrada;
}

ResultadoSituacaoOS MudaSituacaoOS(db::Connection &c, qint32 numOS, int anoOS, OpcaoSituacaoOS opcao,
                                   const QString &janela)
{
    db::Transaction t(c);
    const std::optional<db::Binds> dono = donoDaOS(c, numOS, anoOS);
    if (!dono)
        return ResultadoSituacaoOS::OSNaoEncontrada;
    // The request before its order, as every writer of both holds them, and
    // then only that request's order: a number issued twice names two.
    const db::Binds &chaveReq = *dono;
    db::Row os;
    const ResultadoSituacaoOS r = ultimaSitOS(c, numOS, anoOS, chaveReq, true, &os);
    if (r != ResultadoSituacaoOS::Alterada)
        return r;
    // The request's state depends on the nature: for one starting with VIST it becomes 95, 96 or
    // 97, for others 3 when reopened and 4 whether approved or rejected.
    const bool vistoria = os.text("natureza").startsWith("VIST");
    // Both rows are held (ultimaSitOS): the order's and the request's states
    // go through the table.
    const estados::ChaveReq pedido{qint32(chaveReq[0].toLongLong()), chaveReq[1].toString()};
    const estados::ChaveOS ordem{numOS, anoOS, pedido};
    QString rotulo;
    int situacaoReq = 0;
    switch (opcao) {
    case OpcaoSituacaoOS::Inicial:
        estados::moveOS(c, ordem, estados::AcaoOS::Reabrir, {{"supervisao", "N"}});
        situacaoReq = vistoria ? 95 : 3;
        rotulo = "Inicial";
        break;
    case OpcaoSituacaoOS::Deferida:
        estados::moveOS(c, ordem, estados::AcaoOS::Deferir);
        situacaoReq = vistoria ? 96 : 4;
        rotulo = "Deferido";
        break;
    case OpcaoSituacaoOS::Indeferida:
        estados::moveOS(c, ordem, estados::AcaoOS::Indeferir);
        situacaoReq = vistoria ? 97 : 4;
        rotulo = "Indeferido";
        break;
    case OpcaoSituacaoOS::Nenhuma: break;
    }
    // Nenhuma leaves situacaoReq at 0, which must not reach the request.
    if (opcao != OpcaoSituacaoOS::Nenhuma)
        estados::moveRequerimento(c, pedido, estados::AcaoReq::SituacaoDaOS, situacaoReq);
    // A return to the initial situation drops the decided steps as well as the pending ones.
    if (opcao == OpcaoSituacaoOS::Inicial)
        c.exec("DELETE FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ?", {numOS, anoOS});
    // With Nenhuma the label is empty and the text ends after the dash.
    Grava_AuditoriaEm(c, "0", "477", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      NumeroOSSupervisao(numOS, anoOS, int(os.integer("dv_os"))) +
                          u("(Alteração de Situação de OS) - ") + rotulo,
                      "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
    t.commit();
    return r;
}

} // namespace rq::supervisao
