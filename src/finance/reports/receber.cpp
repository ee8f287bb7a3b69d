/*
 * Totals the request lines still to be received per accounting code over a range of months, and
 * words that range for the audit and the report. Reune lets the database sum by service, then
 * folds services that share an accounting code into one row. MesFinalProposto offers the closing
 * month of the range. Dates turn into yyyyMM texts at the queries, because references are stored
 * that way.
 */
#include "finance/reports/receber.h"

#include "common/camposfixos.h"
#include "common/estado/estado.h"

#include <QHash>

namespace rq::receber {

namespace {
QString tabReq(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }

QString yyyymm(const QDate &d) { return d.toString("yyyyMM"); }
} // namespace

QString MesAno(const QDate &d) { return d.toString("MM/yyyy"); }

QString TextoAuditoria(const Meses &m)
{
    return m.inicio ? MesAno(*m.inicio) + " A " + MesAno(m.fim) : QString::fromUtf8("ATÉ ") + MesAno(m.fim);
}

QString FormulaDataLimite(const Meses &m)
{
    const QString t = m.inicio ? "Data limite : de " + MesAno(*m.inicio) + QString::fromUtf8(" à ") + MesAno(m.fim)
                               : "Data limite : " + MesAno(m.fim);
    return "Data_Limite = '" + t + "'";
}

QVector<financeiro::LinhaTrabalho> Reune(db::Connection &req, const Meses &m)
{
    // References are six-character texts (year, month): compared as texts.
    QString sql = "SELECT cod_servico, ROUND(SUM(valor), 4) AS valor FROM " + tabReq(req, "Faturamento") +
                  " WHERE situacao NOT IN ('E', 'B', 'X', 'b', 'e', '0') AND data_ref_requerimento <= ?";
    // The final month's mark comes first in the text, so it is bound first; a starting month is
    // appended after it. January to March 2024 selects "202401" through "202403", both ends
    // included.
    db::Binds b{yyyymm(m.fim)};
    if (m.inicio) {
        sql += " AND data_ref_requerimento >= ?";
        b << yyyymm(*m.inicio);
    }
    sql += " GROUP BY cod_servico ORDER BY cod_servico";
    QVector<financeiro::LinhaTrabalho> out;
    QHash<QString, int> porCodigo;
    for (const db::Row &r : req.query(sql, b)) {
        const db::Rows s = req.query("SELECT cod_contabil FROM " + tabReq(req, "Servico") + " WHERE cod_servico = ?",
                                     {r.integer("cod_servico")});
        // Services that are unregistered or have a blank code share the empty code, and so one
        // row.
        const QString codigo = s.isEmpty() ? QString() : s.front().text("cod_contabil").trimmed();
        auto it = porCodigo.find(codigo);
        if (it == porCodigo.end()) {
            const db::Rows d = req.query(
                "SELECT Descricao FROM " + tabReq(req, "Cod_Contabil") + " WHERE TRIM(cod_contabil) = ?", {codigo});
            out.push_back({fixo::Zeros(out.size() + 1, 5), d.isEmpty() ? QString(" ") : d.front().text("Descricao").trimmed(),
                           codigo, {}});
            it = porCodigo.insert(codigo, int(out.size()) - 1);
        }
        // The hash gives the row's position: services 1 and 3 under the same code, with 10.00 and
        // 5.50, end as one row of 15.50.
        out[*it].valor01 += db::Dinheiro::deVariant(r.value("valor"));
    }
    return out;
}

QDate MesFinalProposto(db::Connection &contas, db::Connection &req, bool copiaFechamento)
{
    if (copiaFechamento) {
        const QString ref = req.scalar("SELECT MAX(data_ref_requerimento) FROM " + tabReq(req, "Requerimento")).toString().trimmed();
        // Without requests the text is only "01", which gives an invalid date.
        return QDate::fromString(ref + "01", "yyyyMMdd");
    }
    const db::Rows c = contas.query("SELECT Data_ult_fech_Requerimento FROM " +
                                    contas.tableName(estado().Conexao_Contas->ownDb(), "Controle") +
                                    " WHERE cod_controle = 1");
    if (c.isEmpty())
        return {};
    const QDate ultimo = QDate::fromString(c.front().text("Data_ult_fech_Requerimento").trimmed() + "01", "yyyyMMdd");
    // An empty or unreadable closing month stops here; "202312" goes on to 01/01/2024.
    if (!ultimo.isValid())
        return {};
    return ultimo.addMonths(1);
}

} // namespace rq::receber
