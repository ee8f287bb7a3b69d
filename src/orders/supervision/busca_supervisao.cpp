/*
 * Finds one supervisor's supervision steps and turns them into rows with a state for the screen.
 * BuscaSupervisao grows a single SQL text and its bind list side by side, adding a clause for each
 * filter in use, then converts each record and lets EstadoLinhaSupervisao classify it. A valid
 * periodoFim switches the search from the current steps to those recorded within a period. The
 * filter on part of the order number is applied after the query, on the formatted number.
 */
#include "orders/supervision/busca_supervisao.h"

#include "common/consultas_os.h"
#include "common/regras.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/banco.h"
#include "platform/db/dialeto.h"

#include <QStringList>

namespace rq::supervisao {

// Step 0 is decided first, by its index alone, even if the order has left supervision. Only later
// steps look at the order's flag: (0, 2, "N") gives Encaminhado, while (2, 2, "N") gives Baixada.
EstadoSupervisao EstadoLinhaSupervisao(int situacao, int indice, const QString &supervisaoOS)
{
    if (situacao == 0)
        return indice == 0 ? EstadoSupervisao::ASupervisionar : EstadoSupervisao::Encaminhado;
    if (supervisaoOS.trimmed() != "S")
        return EstadoSupervisao::Baixada;
    // Any step situation other than 0 and 1 counts as concluded.
    return situacao == 1 ? EstadoSupervisao::SupervisionadoEncaminhado : EstadoSupervisao::AguardandoBaixa;
}

namespace {

// Only the day is shown: read it without a time-zone conversion per row,
// which costs more than the rest of a row.
QDate dataExecucaoSV(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate();
    // For text values the first ten characters suffice: "2024-03-15 08:30:00" gives 15 March 2024.
    // Other formats take the slower general conversion.
    const QDate d = QDate::fromString(v.toString().trimmed().left(10), "yyyy-MM-dd");
    return d.isValid() ? d : ParaDataHora(v).date();
}

} // namespace

QList<LinhaSupervisao> BuscaSupervisao(db::Connection &c, const FiltroSupervisao &f)
{
    const db::Dialect &d = c.dialect();
    db::Binds b;
    const EnderecoServicoSQL e = EnderecoServico(c);
    QString sql = "SELECT o.num_os, o.ano_os, o.dv_os, o.natureza, o.data_os_executado, o.supervisao, "
                  "r.end_num_servico, r.end_compl_servico, " + e.rua + " AS nome_logradouro, " + e.bairro +
                  " AS nome_bairro, s.situacao, s.cod_supervisor, s.cod_supervisor_encaminhado, s.indice "
                  "FROM OS_SUPERVISAO s "
                  "JOIN OS o ON o.num_os = s.num_os AND o.ano_os = s.ano_os AND " + coletor::OrdemDonaDoNumero("OS", "o") + " "
                  "JOIN REQUERIMENTO r ON r.num_requerimento = o.num_requerimento "
                  "AND r.data_ref_requerimento = o.data_ref_requerimento" + e.juncoes +
                  " WHERE TRIM(s.cod_supervisor) = ? ";
    // Binds are positional. Each value is appended along with the clause holding its "?", so a new
    // filter must add both at the same point or the later values shift.
    b << f.supervisor.trimmed();
    // The end date alone selects period mode; a start date without it is ignored.
    const bool periodo = f.periodoFim.isValid();
    if (!periodo) {
        sql += "AND s.situacao IN (0, 2) AND o.supervisao = 'S' ";
        // Without divideNaturezaX the current steps are further limited to requests outside
        // situations 5, 6 and 7 and still marked 'N'.
        if (!f.divideNaturezaX)
            sql += "AND r.situacao NOT IN (5, 6, 7) AND r.ArqGeradoContasConsumo = 'N' ";
    }
    sql += "AND o.data_os_termino < ? ";
    // "Before the next day's start" takes in the whole last day: with execFim on 10 March, a
    // finish at 23:59 that day still matches.
    b << f.execFim.addDays(1).startOfDay();
    if (f.execInicio.isValid()) {
        sql += "AND o.data_os_termino >= ? ";
        b << f.execInicio.startOfDay();
    }
    // One placeholder per type. An empty list must skip the clause, as "IN ()" is not valid
    // standard SQL.
    if (!f.tipos.isEmpty()) {
        QStringList m;
        for (int t : f.tipos) {
            m << "?";
            b << t;
        }
        sql += "AND r.tipo_requerimento IN (" + m.join(", ") + ") ";
    }
    if (f.numOS > 0) {
        // Number, year and check digit are compared together, so the same number in another year
        // is not returned.
        sql += "AND o.num_os = ? AND o.ano_os = ? AND o.dv_os = ? ";
        b << f.numOS << f.anoOS << f.dvOS;
    }
    if (periodo) {
        sql += "AND s.situacao IN (1, 2) AND s.data < ? ";
        b << f.periodoFim.addDays(1).startOfDay();
        if (f.periodoInicio.isValid()) {
            sql += "AND s.data >= ? ";
            b << f.periodoInicio.startOfDay();
        }
    }
    if (f.ocultaIndeferidas)
        sql += "AND o.situacao <> '4' ";
    // The percent signs let the typed text match anywhere in the column.
    auto contem = [](const QString &t) { return "%" + db::escapeLike(t.trimmed()) + "%"; };
    if (!f.buscaEndereco.trimmed().isEmpty()) {
        sql += "AND r.end_servico IN (SELECT cod_logradouro FROM " + tabContas(c, "LOGRADOURO") + " WHERE " +
               d.ciLike("nome_logradouro", "?") + ") ";
        b << contem(f.buscaEndereco);
    }
    if (!f.buscaServico.trimmed().isEmpty()) {
        sql += "AND " + d.ciLike("o.natureza", "?") + " ";
        b << contem(f.buscaServico);
    }
    if (!f.buscaSetor.trimmed().isEmpty()) {
        // EXISTS keeps one row per step even if several customer rows share the connection code; a
        // join would repeat the step.
        sql += "AND EXISTS (SELECT 1 FROM " + tabContas(c, "usuario") +
               " u WHERE u.cod_ligacao = r.cod_ligacao AND TRIM(u.quadrante_zona) = ?) ";
        b << f.buscaSetor.trimmed();
    }
    // In period mode divideNaturezaX adds the limit on the request's situation, whereas in the
    // default mode it lifts one.
    if (periodo && f.divideNaturezaX)
        sql += "AND r.situacao NOT IN (5, 6, 7) ";
    // Orders without an execution date come first, and the index keeps the steps of one order in
    // sequence.
    sql += "ORDER BY o.data_os_executado NULLS FIRST, o.ano_os, o.num_os, s.indice";

    QList<LinhaSupervisao> l;
    const QString buscaOS = f.buscaOS.trimmed();
    for (const db::Row &r : c.query(sql, b)) {
        LinhaSupervisao x;
        x.numOS = qint32(r.integer("num_os"));
        x.anoOS = int(r.integer("ano_os"));
        x.dvOS = int(r.integer("dv_os"));
        x.numero = NumeroOSSupervisao(x.numOS, x.anoOS, x.dvOS);
        // The typed part of the number is matched on the number as shown.
        if (!buscaOS.isEmpty() && !x.numero.contains(buscaOS))
            continue;
        x.endereco = r.text("nome_logradouro").trimmed() + ", " + r.text("end_num_servico").trimmed() + " " +
                     r.text("end_compl_servico").trimmed() + " - " + r.text("nome_bairro").trimmed();
        x.servico = r.text("natureza");
        x.execucao = dataExecucaoSV(r.value("data_os_executado"));
        x.situacao = int(r.integer("situacao"));
        x.codSupervisor = r.text("cod_supervisor").trimmed();
        x.codEncaminhado = int(r.integer("cod_supervisor_encaminhado"));
        x.supervisaoOS = r.text("supervisao").trimmed();
        x.indice = int(r.integer("indice"));
        // Must follow the assignments of situacao, supervisaoOS and indice above; earlier it would
        // classify their default values.
        x.estado = EstadoLinhaSupervisao(x.situacao, x.indice, x.supervisaoOS);
        x.deOutroSupervisor = x.codSupervisor != f.supervisor.trimmed();
        l.append(x);
    }
    return l;
}

} // namespace rq::supervisao
