/*
 * Builds the rows of the billing, reversal and inclusion maps for one reference month, plus the
 * texts printed and logged with them. Billing lines come through linhasFaturamento and have their
 * amount settled by valorContado; reversals and inclusions come through linhasGrupos with the
 * amount as stored. Detalhe then folds them per request type or per request group, while Resumo
 * hands them to Resumidor, which folds them per accounting code. MesReferencia yields the month
 * the other queries filter on. The database is only read here; writing the rows is left to the
 * caller.
 */
#include "finance/reports/mapas.h"

#include "common/camposfixos.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

namespace rq::mapas {

namespace {

// The owner comes from the request connection in the global state, while `c` only builds the name,
// so that connection must be set before a query here runs.
QString tabReq(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }

QString dma(const QDate &d) { return d.toString("dd/MM/yyyy"); }

// The period on a date column, as a half-open range of whole days.
void periodo(const Periodo &p, const QString &coluna, QString &sql, db::Binds &b)
{
    if (p.geral)
        return;
    // Binds are appended in the order their marks enter the text; a clause added here must keep
    // the two in step.
    if (p.inicio) {
        sql += " AND " + coluna + " >= ?";
        b << p.inicio->startOfDay();
    }
    // The upper bound is the start of the next day, so times within the last day still count: with
    // fim 31/01 the test is < 01/02 00:00 and a row stamped 31/01 18:30 is taken.
    sql += " AND " + coluna + " < ?";
    b << p.fim.addDays(1).startOfDay();
}

// One billing line with the value of its first-group reversal, if any.
struct LinhaFaturamento {
    qint64 tipo, num, servico;
    QString contabil, situacao;
    db::Dinheiro valor, estorno;
    // Tells a line without a reversal from one whose reversal amounts to zero; valorContado drops
    // the first and counts the second.
    bool temEstorno = false;
};

QVector<LinhaFaturamento> linhasFaturamento(db::Connection &req, const QDate &mes, const Periodo &p,
                                            const QString &ordem)
{
    // The LEFT JOIN keeps billing lines that have no matching reversal, and its conditions sit in
    // ON rather than WHERE, since in WHERE they would discard those lines.
    QString sql =
        "SELECT r.tipo_requerimento, s.cod_contabil, f.valor, f.num_requerimento, f.situacao, f.cod_servico, "
        "e.valor AS valor_estorno, e.num_requerimento AS num_estorno FROM " +
        tabReq(req, "faturamento") + " f JOIN " + tabReq(req, "Requerimento") +
        " r ON r.num_requerimento = f.num_requerimento AND r.data_ref_requerimento = f.data_ref_requerimento JOIN " +
        tabReq(req, "Servico") + " s ON s.cod_servico = f.cod_servico LEFT JOIN " + tabReq(req, "Estorno") +
        " e ON e.num_requerimento = f.num_requerimento AND e.data_ref_requerimento = f.data_ref_requerimento AND "
        "e.tipo = 5 AND e.indice = f.indice AND e.cod_servico = f.cod_servico AND e.grupo = 1 "
        "WHERE r.data_ref_requerimento = ?";
    // The month is bound first because its mark precedes those periodo adds; July 2024 is bound as
    // "202407".
    db::Binds b{mes.toString("yyyyMM")};
    periodo(p, "r.data_requerimento", sql, b);
    sql += " ORDER BY " + ordem;
    QVector<LinhaFaturamento> out;
    // The braces fill LinhaFaturamento by position, so its field order and this list must change
    // together. num_estorno comes from the joined side and must equal the line's number there, so
    // it is null just when no reversal matched.
    for (const db::Row &r : req.query(sql, b))
        out.push_back({r.integer("tipo_requerimento"), r.integer("num_requerimento"), r.integer("cod_servico"),
                       r.text("cod_contabil").trimmed(), r.text("situacao").trimmed(),
                       db::Dinheiro::deVariant(r.value("valor")), db::Dinheiro::deVariant(r.value("valor_estorno")),
                       !r.isNull("num_estorno")});
    return out;
}

// The value a billing line counts with, or none. In the summary a line
// in situation '2' takes its reversal's value as E, I and X do.
std::optional<db::Dinheiro> valorContado(const LinhaFaturamento &l, bool resumo)
{
    const QString &s = l.situacao;
    if (s == "E" || s == "I" || s == "X" || (resumo && s == "2"))
        return l.temEstorno ? std::optional(l.estorno) : std::nullopt;
    if (s == "B" || s == "1")
        return l.valor;
    return std::nullopt;
}

// The summary rows: one per accounting code, in order of first appearance.
class Resumidor {
public:
    Resumidor(db::Connection &req, const QString &mesAno) : req_(req), mesAno_(mesAno) {}
    void soma(const QString &codigo, const db::Dinheiro &v)
    {
        // The description is looked up once per code, on its first amount. The hash keeps
        // positions instead of pointers because push_back may move the rows.
        auto it = porCodigo_.find(codigo);
        if (it == porCodigo_.end()) {
            const db::Rows d = req_.query(
                "SELECT Descricao FROM " + tabReq(req_, "Cod_Contabil") + " WHERE TRIM(cod_contabil) = ?", {codigo});
            financeiro::LinhaTrabalho l;
            l.indice = fixo::Zeros(linhas_.size() + 1, 10);
            l.campo01 = mesAno_;
            // A code with no registered description still gets its row, with a blank in the
            // description column.
            l.campo02 = d.isEmpty() ? QString(" ") : d.front().text("Descricao").trimmed();
            l.campo03 = codigo;
            linhas_.push_back(l);
            it = porCodigo_.insert(codigo, int(linhas_.size()) - 1);
        }
        linhas_[*it].valor01 += v;
    }
    QVector<financeiro::LinhaTrabalho> linhas() const { return linhas_; }

private:
    db::Connection &req_;
    QString mesAno_;
    QVector<financeiro::LinhaTrabalho> linhas_;
    QHash<QString, int> porCodigo_;
};

struct Grupo {
    QString tabela, coluna;
};

// Whatever is not Estorno reads Inclusao, so callers must branch off Faturamento beforehand, as
// Detalhe and Resumo do.
Grupo grupoDe(Mapa m) { return m == Mapa::Estorno ? Grupo{"Estorno", "dt_estorno"} : Grupo{"Inclusao", "dt_inclusao"}; }

db::Rows linhasGrupos(db::Connection &req, Mapa m, const QDate &mes, const Periodo &p, const QString &ordem)
{
    const Grupo g = grupoDe(m);
    // The month is matched on data_proc, not on the request's own reference as billing does, so
    // rows of requests from other months can come in.
    QString sql = "SELECT x.num_requerimento, x.data_ref_requerimento, x.grupo, x.valor, x.motivo, x.id_operador, "
                  "s.cod_contabil FROM " +
                  tabReq(req, g.tabela) + " x JOIN " + tabReq(req, "Servico") +
                  " s ON s.cod_servico = x.cod_servico WHERE x.data_proc = ?";
    db::Binds b{mes.toString("yyyyMM")};
    periodo(p, "x." + g.coluna, sql, b);
    return req.query(sql + " ORDER BY " + ordem, b);
}

} // namespace

QString TextoPeriodo(const Periodo &p)
{
    if (p.geral)
        return "GERAL";
    return p.inicio ? QString::fromUtf8("PERÍODO: ") + dma(*p.inicio) + " A " + dma(p.fim)
                    : QString::fromUtf8("PERÍODO: ATÉ ") + dma(p.fim);
}

QString TextoPorData(const Periodo &p)
{
    if (p.geral)
        return {};
    if (!p.inicio)
        return QString::fromUtf8(" realizado até o dia ") + dma(p.fim) + "'";
    // A period of one day is worded as a single date rather than as a range from a day to itself.
    if (*p.inicio == p.fim)
        return " realizado no dia " + dma(p.fim) + "'";
    return QString::fromUtf8(" realizado no período de ") + dma(*p.inicio) + QString::fromUtf8(" à ") + dma(p.fim) +
           "'";
}

QString FormulaPorData(Mapa m, const Periodo &p)
{
    const QString t = TextoPorData(p);
    if (t.isEmpty())
        return "PorData = ''";
    const QString nome = m == Mapa::Faturamento ? "Faturamento" : m == Mapa::Estorno ? "Estorno" : "Inclusao";
    // The opening quote is written here and the closing one arrives with the phrase. A reversal
    // map for 01/03/2024 alone gives PorData = 'Estorno realizado no dia 01/03/2024'.
    return "PorData = '" + nome + t;
}

QString FormulaCabecalho(Mapa m)
{
    return m == Mapa::Faturamento ? QString("Cabecalho = 'Mapa de faturamento'")
           : m == Mapa::Estorno   ? QString("Cabecalho = 'Mapa de estornos'")
                                  : QString::fromUtf8("Cabecalho = 'Mapa de inclusões'");
}

int OperacaoAuditoria(Mapa m) { return m == Mapa::Faturamento ? 318 : m == Mapa::Estorno ? 319 : 320; }

QDate MesReferencia(db::Connection &contas, db::Connection &req, bool copiaFechamento, bool &semFechamento)
{
    semFechamento = false;
    // The parameter row is required even on a month-closing copy. When it is missing the month is
    // invalid and semFechamento stays false, so a caller can tell this from a row without a
    // closing month.
    const db::Rows c = contas.query("SELECT Data_ult_fech_Requerimento FROM " +
                                    contas.tableName(estado().Conexao_Contas->ownDb(), "Controle") +
                                    " WHERE cod_controle = 1");
    if (c.isEmpty())
        return {};
    if (copiaFechamento) {
        const QString ref =
            req.scalar("SELECT MAX(data_ref_requerimento) FROM " + tabReq(req, "Requerimento")).toString().trimmed();
        // The six-digit texts sort as months, so MAX gives the latest. With no requests the text
        // is just "01", which does not parse, and the date comes back invalid.
        return QDate::fromString(ref + "01", "yyyyMMdd");
    }
    const QString ultimo = c.front().text("Data_ult_fech_Requerimento").trimmed();
    if (ultimo.isEmpty()) {
        semFechamento = true;
        return {};
    }
    const QDate d = QDate::fromString(ultimo + "01", "yyyyMMdd");
    // The first day is added so that the month can be stepped as a date: "202412" becomes
    // 01/12/2024 and then 01/01/2025.
    return d.isValid() ? d.addMonths(1) : QDate();
}

Detalhes Detalhe(db::Connection &req, Mapa m, const QDate &mes, const Periodo &p)
{
    const QString mesAno = mes.toString("MM/yyyy");
    Detalhes d;
    QVector<financeiro::LinhaTrabalho> &out = d.linhas;
    if (m == Mapa::Faturamento) {
        // The sorted map returns the rows in order of type code, whatever order the lines arrive
        // in.
        QMap<qint64, financeiro::LinhaTrabalho> porTipo;
        QHash<qint64, QSet<qint64>> contados;
        const QVector<LinhaFaturamento> linhas = linhasFaturamento(req, mes, p, "f.num_requerimento, f.cod_servico");
        // Set before valorContado filters, so a map whose lines all count nothing still reports
        // that lines were found.
        d.temLinhas = !linhas.isEmpty();
        for (const LinhaFaturamento &l : linhas) {
            const std::optional<db::Dinheiro> v = valorContado(l, false);
            if (!v)
                continue;
            auto it = porTipo.find(l.tipo);
            if (it == porTipo.end()) {
                financeiro::LinhaTrabalho t;
                t.indice = fixo::Zeros(l.tipo, 10);
                t.campo01 = mesAno;
                t.valor11 = l.tipo;
                it = porTipo.insert(l.tipo, t);
            }
            it->valor01 += *v;
            // The set makes valor06 a count of distinct requests, not of lines: lines of requests
            // 10, 10 and 11 give 2. The number alone identifies a request because the query fixes
            // one reference month.
            contados[l.tipo].insert(l.num);
            it->valor06 = qint64(contados[l.tipo].size());
        }
        out = porTipo.values().toVector();
        return d;
    }
    // Reversal and inclusion: one row per request, reference and group.
    QMap<std::tuple<qint64, QString, qint64>, int> porGrupo;
    for (const db::Row &r : linhasGrupos(req, m, mes, p, "x.num_requerimento, x.data_ref_requerimento, x.grupo")) {
        const qint64 num = r.integer("num_requerimento");
        const QString ref = r.text("data_ref_requerimento").trimmed();
        // The reference belongs in the key because data_proc selects the month, so equal numbers
        // from different references can meet in one map.
        const auto chave = std::make_tuple(num, ref, r.integer("grupo"));
        auto it = porGrupo.find(chave);
        if (it == porGrupo.end()) {
            financeiro::LinhaTrabalho t;
            t.indice = fixo::Zeros(out.size() + 1, 10);
            t.campo01 = mesAno;
            // Reason and operator are taken from the first row of the group; later rows add only
            // their value.
            t.campo02 = r.text("motivo");
            t.campo03 = r.text("id_operador");
            // Number, a dot, then month and year: request 12 of "202407" prints 00012.072024.
            t.campo04 = fixo::Zeros(num, 5) + "." + ref.mid(4, 2) + ref.left(4);
            t.campo05 = ref;
            t.valor06 = num;
            out.push_back(t);
            it = porGrupo.insert(chave, int(out.size()) - 1);
        }
        out[*it].valor01 += db::Dinheiro::deVariant(r.value("valor"));
    }
    d.temLinhas = !out.isEmpty();
    return d;
}

QVector<financeiro::LinhaTrabalho> Resumo(db::Connection &req, Mapa m, const QDate &mes, const Periodo &p)
{
    Resumidor r(req, mes.toString("MM/yyyy"));
    if (m == Mapa::Faturamento) {
        // Ordering by service decides the row order, since Resumidor numbers codes as they first
        // appear.
        for (const LinhaFaturamento &l : linhasFaturamento(req, mes, p, "f.cod_servico, f.num_requerimento")) {
            const std::optional<db::Dinheiro> v = valorContado(l, true);
            // Zero amounts are dropped before soma, so a code whose lines are all zero gets no
            // summary row, whereas the detail still opens a row for them.
            if (v && !v->zero())
                r.soma(l.contabil, *v);
        }
    } else {
        for (const db::Row &x : linhasGrupos(req, m, mes, p, "x.cod_servico, x.num_requerimento, x.grupo")) {
            const db::Dinheiro v = db::Dinheiro::deVariant(x.value("valor"));
            if (!v.zero())
                r.soma(x.text("cod_contabil").trimmed(), v);
        }
    }
    return r.linhas();
}

} // namespace rq::mapas
