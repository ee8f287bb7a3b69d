/*
 * Lists the request types a clerk can choose from and cancels the requests of a period in a single
 * transaction. The selection is read under lock first; then each request goes through reversal,
 * status change, notices, slips, budget and work orders, in that order. Audit rows are collected
 * on the way and written together just before the commit. An exception at any step skips the
 * commit, so callers can simply run the whole thing again.
 */
#include "support/tools/cancela_periodo.h"

#include "common/cancelamento.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <stdexcept>

namespace rq::suporte {

namespace {

// A request is identified by number and reference together. The two binds come last in every
// statement that uses this, so other values go in front of them.
const QString kDoRequerimentoC = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";

QString prefixoTipo(qint64 tipo)
{
    switch (tipo) {
    case 0:
        return "ALT CAD: ";
    case 1:
        return "PED LIG: ";
    case 2:
        return "REQ DIV: ";
    case 3:
        return "OS REVE: ";
    // An empty prefix marks a kind that is not offered; TiposParaCancelar skips it.
    default:
        return {};
    }
}

// The requests of the selection, re-read under lock in the run's transaction.
db::Rows selecionados(db::Connection &c, const SelecaoCancelamento &s)
{
    // The end day is whole: up to the start of the next one.
    QString onde = "data_requerimento >= ? AND data_requerimento < ?";
    // With both dates on 5 May the range runs from 5 May 00:00 to 6 May 00:00. Further binds must
    // be appended in the order in which their conditions are added to the text.
    db::Binds binds{s.inicio.startOfDay(), s.fim.addDays(1).startOfDay()};
    if (s.origem) {
        onde += " AND tipo_requerimento IN (SELECT cod_requerimento FROM " + tabReq(c, "Tipo_Requerimento") +
                " WHERE tipo = ?)";
        binds << *s.origem;
    }
    // An empty list adds no condition, since it means any type and "IN ()" would not be valid SQL
    // everywhere.
    if (!s.tipos.isEmpty()) {
        QStringList marcas;
        for (int t : s.tipos) {
            marcas << "?";
            binds << t;
        }
        onde += " AND tipo_requerimento IN (" + marcas.join(", ") + ")";
    }
    if (s.desconsiderarIndeferidas)
        onde += " AND NOT EXISTS (SELECT 1 FROM " + tabReq(c, "OS") +
                " o WHERE o.num_requerimento = requerimento.num_requerimento AND "
                "o.data_ref_requerimento = requerimento.data_ref_requerimento AND o.situacao = '4')";
    // Requests past the point where a cancellation is allowed (4 to 8) stay.
    onde += " AND situacao NOT IN (4, 5, 6, 7, 8) ORDER BY data_ref_requerimento, num_requerimento";
    const db::Rows seguros =
        db::Reserva::releParaGravar(c, "requerimento", onde, binds, c.ownDb() == "REQUERIM" ? QString() : "REQUERIM");
    if (!s.desconsiderarIndeferidas)
        return seguros;
    // The orders as stored once their request is held: one left not
    // executed while the selection waited for the request keeps it.
    db::Rows out;
    for (const db::Row &r : seguros)
        if (!c.scalar("SELECT 1 FROM " + tabReq(c, "OS") +
                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = '4' LIMIT 1",
                      {r.value("num_requerimento"), r.value("data_ref_requerimento")})
                 .isValid())
            out << r;
    return out;
}

} // namespace

QVector<TipoListado> TiposParaCancelar(db::Connection &c)
{
    QVector<TipoListado> out;
    const db::Rows r = c.query("SELECT tipo, Descricao, Cod_requerimento FROM " + tabReq(c, "Tipo_Requerimento") +
                               " ORDER BY tipo NULLS FIRST, Cod_requerimento");
    for (const db::Row &l : r) {
        // A null kind is checked before the number is read, so it is left out and cannot pass for
        // one of the kinds.
        const QString prefixo = l.value("tipo").isNull() ? QString() : prefixoTipo(l.integer("tipo"));
        if (prefixo.isEmpty())
            continue;
        const int codigo = int(l.integer("Cod_requerimento"));
        // Code 27 ends the line as "0027", pushed away from the description by the 50 blanks.
        out << TipoListado{prefixo + l.text("Descricao").trimmed().leftJustified(30, ' ') + QString(50, ' ') +
                               QString("%1").arg(codigo, 4, 10, QChar('0')),
                           codigo};
    }
    return out;
}

int CancelaRequerimentosPeriodo(db::Connection &c, const SelecaoCancelamento &s, const QString &motivo,
                                const QString &janela, const std::function<void(int, int)> &progresso)
{
    db::Transaction t(c);
    const db::Rows pedidos = selecionados(c, s);
    // Nothing has been written at this point, so leaving without a commit loses nothing.
    if (pedidos.isEmpty())
        return 0;
    const QString requerimento = tabReq(c, "requerimento"), espelho = tabReq(c, "Espelho_Conta"),
                  orcamento = tabReq(c, "Orcamento"), os = tabReq(c, "OS");
    // Built once, so every request of the run carries the same day even if it passes midnight.
    const QString nota = "(REQ. CANCELADO DIA: " + QDate::currentDate().toString("dd/MM/yyyy") +
                         " - OPERADOR: " + operadorAuditoria() + " - MOTIVO: " + motivo.trimmed() + ") ";
    QVector<AuditoriaPropria> auditorias;
    auditorias.reserve(pedidos.size());
    int feitos = 0;
    for (const db::Row &p : pedidos) {
        const qint32 num = qint32(p.integer("num_requerimento"));
        const QString ref = p.text("data_ref_requerimento");
        const db::Binds chave{num, ref};
        // Runs before the updates below, so it still finds the request and its slips as they were
        // before the cancellation.
        Grava_Estorno(c, num, ref, motivo, RegraEstorno::Periodo);
        // The note goes in front of the existing remark, which is kept. Situation 7 is among those
        // selecionados leaves out, so a second run over the same period passes over this request.
        c.exec("UPDATE " + requerimento + " SET situacao = 7, Observacao = ?" + kDoRequerimentoC,
               db::Binds{nota + p.text("Observacao").trimmed()} + chave);
        // A notice that could not be stored is turned into an exception, so the whole run is given
        // up and no request is cancelled without its notice.
        if (!TrocaAvisosPorCancelamento(c, num, ref, motivo))
            throw std::runtime_error("Aviso de cancelamento não gravado.");
        // A paid slip keeps its value: its batch must still add up.
        c.exec("UPDATE " + espelho + " SET valor = 0" + kDoRequerimentoC + " AND COALESCE(situacao, '0') NOT IN ('B', 'D')",
               chave);
        c.exec("DELETE FROM " + orcamento + kDoRequerimentoC, chave);
        c.exec("UPDATE " + os + " SET situacao = '2'" + kDoRequerimentoC, chave);
        // The last field joins number and reference: request 123 of "202403" gives "000123032024".
        auditorias << AuditoriaPropria{QString::number(p.integer("cod_ligacao")), "301",
                                       QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                                       QString("%1").arg(num, 6, 10, QChar('0')) + ref.right(2) + ref.left(4)};
        ++feitos;
        // Called while the transaction is still open: the count is of requests handled, not yet
        // committed, and an exception from the callback would abandon the run.
        if (progresso)
            progresso(feitos, int(pedidos.size()));
    }
    // Written inside the transaction, so the audit rows and the cancellations are committed
    // together.
    Grava_AuditoriasEm(c, auditorias, " ", " ", " ", "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
    t.commit();
    return feitos;
}

} // namespace rq::suporte
