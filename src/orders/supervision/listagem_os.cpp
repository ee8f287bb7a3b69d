/*
 * Turns the ticked filters into a one-line heading and a parameterised SELECT over orders,
 * requests and request types, and computes the deadline, delay, duration and meter-test values
 * that a listing row shows. It only builds text and values: PreencheListagemOS runs the query,
 * tests the rows further and writes them. For each row CalculaPrazoOS comes first, since AtrasoOS
 * and PrazoOS::texto read the deadline it returns. Moments are compared as wall-clock values
 * labelled UTC, so both sides of a comparison must carry that label. The functions share no state
 * between calls.
 */
#include "orders/supervision/listagem_os.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "platform/report/relatorio.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace rq::supervisao {

namespace {

// Builds the placeholders of an IN list, so 3 gives "?, ?, ?". The count must equal the values
// codigosLO then binds from the same list.
QString marcasLO(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

QString rotulosLO(const QList<EscolhaOS> &l)
{
    QStringList r;
    for (const EscolhaOS &e : l)
        r << e.rotulo;
    return r.join(", ");
}

// Appends the codes in list order. Call it right after the condition that holds their
// placeholders, because values are matched to question marks by position.
void codigosLO(const QList<EscolhaOS> &l, db::Binds &b)
{
    for (const EscolhaOS &e : l)
        b << e.codigo;
}

// Without a start date the text is "até 31/01/2024"; with one it is "01/01/2024 a 31/01/2024".
QString periodoLO(const QDate &inicial, const QDate &final_)
{
    return (inicial.isNull() ? u("até ") : inicial.toString("dd/MM/yyyy") + " a ") + final_.toString("dd/MM/yyyy");
}

// Wall-clock arithmetic, as the dates are stored: no time-zone lookups
// (each costs a read of the zone file) and no daylight-saving shifts.
QDateTime relogioLO(const QDateTime &d) { return d.isValid() ? QDateTime(d.date(), d.time(), Qt::UTC) : d; }

// Request situations that carry no delay: AtrasoOS answers "-" for them whatever the deadline.
bool inspecaoLO(qint64 situacao) { return situacao == 95 || situacao == 96 || situacao == 97; }

} // namespace

// Appends one labelled part per ticked filter, in a fixed order that the street filter depends on:
// its assignment discards what was gathered before it, while filters tested after it are still
// added.
QString DescricaoFiltroOS(const FiltrosListagemOS &f)
{
    QString s;
    // The comma goes in only when something is already there, so the heading never starts with
    // one.
    auto junta = [&](const QString &parte) { s += (s.trimmed().isEmpty() ? QString() : QString(", ")) + parte; };
    if (f.porMacro)
        junta(" Macro: " + f.macro);
    if (f.porArquivo)
        junta(" Arquivo: " + f.arquivo);
    if (f.porDataEmissao)
        junta(u(" Emissão: ") + periodoLO(f.emissaoInicial, f.emissaoFinal));
    if (f.porDataExecucao)
        junta(u(" Execução: ") + periodoLO(f.execucaoInicial, f.execucaoFinal));
    if (f.porSituacao)
        junta(u(" Situação: ") + f.situacao);
    if (f.porTipo)
        junta(" Requerimento: " + rotulosLO(f.tipos));
    if (f.porClassif)
        junta(" Classif. OS: " + rotulosLO(f.classifs));
    if (f.porOrigem)
        junta(" Origem: " + f.origem.rotulo);
    if (f.porBairro)
        s += " Bairro (serv.): " + rotulosLO(f.bairros);
    // The street filter names itself alone.
    if (f.porLogradouro)
        s = " Logradouro (serv.): " + rotulosLO(f.logradouros);
    if (f.porMunicipio)
        junta(u(" Município (serv.): ") + f.municipio.rotulo);
    // Team and member form one part: with both ticked the member follows the team after a dash,
    // otherwise the one ticked stands alone.
    if (f.porEquipe || f.porMembro) {
        if (!s.trimmed().isEmpty())
            s += " ";
        if (f.porEquipe) {
            s += " Equipe: " + f.equipe.rotulo;
            if (f.porMembro)
                s += " - Membro-equipe: " + f.membro.rotulo;
        } else {
            s += " Membro-equipe: " + f.membro.rotulo;
        }
    }
    if (f.porGrupo)
        junta(" Grupo: " + f.grupo.rotulo);
    if (f.porSubGrupo)
        junta(" Subgrupo: " + f.subGrupo.rotulo);
    if (f.porGrupoBairro)
        junta(" Grupo (bairro): " + f.grupoBairro.rotulo);
    return s;
}

// Builds one of four shapes: by classification, by connection nature, the quantitative count, or
// the plain list. All share the first columns and the base WHERE; each later filter adds its own "
// AND ..." and its values together.
ConsultaListagemOS SelecaoListagemOS(db::Connection &req, const FiltrosListagemOS &f)
{
    const QString logr = tabContas(req, "logradouro"), bairro = tabContas(req, "bairro"),
                  local = tabContas(req, "localidade");
    // The three flags exclude each other in this order, so at most one set of extra columns or
    // joins is added. A quantitative request with a classification or nature filter therefore
    // comes back without the street columns, which PreencheListagemOS checks for.
    const bool classif = f.porClassif;
    const bool natureza = !classif && f.porOrigem && f.porNatureza && f.origem.codigo == 1;
    const bool quant = !classif && !natureza && f.quantitativo;
    ConsultaListagemOS q;
    q.sql = "SELECT os.data_os_termino, os.data_os_executado, os.dv_os, os.hora_inicio AS HoraInicial, "
            "os.hora_termino AS HoraFinal, os.num_os, os.ano_os, os.data_os_emissao, os.natureza AS Natureza, "
            "r.num_requerimento, r.data_ref_requerimento, r.tipo_requerimento AS Tipo_requerimento, "
            "r.data_requerimento, r.situacao, r.cod_ligacao, t.TempoExecucao, t.emite_vistoria, t.descricao";
    if (classif)
        q.sql += ", c.cod_classif";
    const EnderecoServicoSQL en = EnderecoServico(req, "r", "L", "B");
    if (quant)
        q.sql += ", " + en.bairro + " AS nome_bairro, L.cod_bairro, r.end_servico AS cod_logradouro, " + en.rua +
                 " AS nome_logradouro";
    const bool periodo = f.porDataEmissao || f.porDataExecucao;
    // The emission period takes precedence when both periods are ticked; the same choice is made
    // for the end date and the tested column below.
    const QDate inicio = f.porDataEmissao ? f.emissaoInicial : f.execucaoInicial;
    const QString porChave =
        " os.num_requerimento = r.num_requerimento AND os.data_ref_requerimento = r.data_ref_requerimento";
    // A period's orders look their requests up by key: PostgreSQL would
    // rather hash every request of every year against them. Read apart,
    // laterally, each can only go by the key (all its columns: the filters
    // and the street read name them).
    if (periodo && !inicio.isNull() && req.dialect().lateralJoins())
        q.sql += " FROM " + tabReq(req, "OS") + " os CROSS JOIN LATERAL (SELECT * FROM " + tabReq(req, "Requerimento") +
                 " r WHERE" + porChave + req.dialect().separateSubquery() + ") r";
    else
        q.sql += " FROM " + tabReq(req, "OS") + " os JOIN " + tabReq(req, "Requerimento") + " r ON" + porChave;
    q.sql += " JOIN " + tabReq(req, "Tipo_Requerimento") + " t ON r.tipo_requerimento = t.cod_requerimento";
    if (classif)
        q.sql += " JOIN " + tabReq(req, "OS_Classif") + " c ON c.num_os = os.num_os AND c.ano_os = os.ano_os";
    if (natureza)
        q.sql += " JOIN " + tabReq(req, "PEDIDO_LIGACAO_tipo") +
                 " p ON p.num_requerimento = r.num_requerimento AND p.data_ref_requerimento = r.data_ref_requerimento"
                 " JOIN " + tabReq(req, "TIPO_LIGACAO") + " tl ON p.cod_tipo_ligacao = tl.cod_tipo_ligacao";
    if (quant)
        q.sql += en.juncoes;
    q.sql += " WHERE r.situacao <> 7 AND os.tipo = 0";
    // Values are bound by position. No placeholder may be added to the text above this point, and
    // below it each condition must push its values in the order its question marks appear.
    db::Binds &b = q.binds;
    if (periodo) {
        const bool em = f.porDataEmissao;
        const QDate fim = em ? f.emissaoFinal : f.execucaoFinal;
        q.sql += QString(" AND (os.") + (em ? "data_os_emissao" : "data_os_termino") + " BETWEEN ? AND ?)";
        // The end is pushed to 23:59:59 so that orders stamped during the last day are included. A
        // blank start becomes 01/01/1900.
        b << (inicio.isNull() ? QDate(1900, 1, 1) : inicio).startOfDay() << QDateTime(fim, QTime(23, 59, 59));
    }
    // A situation text that matches none of the three adds no condition. For "EM EXECUÇÃO" passaLP
    // later also drops requests in situation 6.
    if (f.porSituacao) {
        if (f.situacao == "DEFERIDO/EXECUTADO")
            q.sql += " AND os.situacao IN ('1', '3', '5', '6')";
        else if (f.situacao == u("EM EXECUÇÃO"))
            q.sql += " AND os.situacao = '0'";
        else if (f.situacao == "INDEFERIDO")
            q.sql += " AND os.situacao = '4'";
    }
    if (f.porOrigem) {
        q.sql += " AND t.tipo = ?";
        b << f.origem.codigo;
    }
    // An empty list adds no condition, as IN () is not valid in PostgreSQL. The quantitative query
    // already joins the district as B and can test it directly; the others look for the request's
    // street among the district's streets.
    if (f.porBairro && !f.bairros.isEmpty()) {
        q.sql += quant ? " AND B.cod_bairro IN (" + marcasLO(int(f.bairros.size())) + ")"
                       : " AND r.end_servico IN (SELECT lb.cod_logradouro FROM " + logr + " lb WHERE lb.cod_bairro IN (" +
                             marcasLO(int(f.bairros.size())) + "))";
        codigosLO(f.bairros, b);
    }
    if (f.porLogradouro && !f.logradouros.isEmpty()) {
        q.sql += QString(quant ? " AND L.cod_logradouro IN (" : " AND r.end_servico IN (") +
                 marcasLO(int(f.logradouros.size())) + ")";
        codigosLO(f.logradouros, b);
    }
    // The fragment stops just before the comparison, so each user must supply the operator and
    // also close the subquery's parenthesis.
    const QString porMunicipio = " AND r.end_servico IN (SELECT lm.cod_logradouro FROM " + logr + " lm JOIN " + bairro +
                                 " bm ON lm.cod_bairro = bm.cod_bairro JOIN " + local +
                                 " loc ON bm.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio ";
    if (f.porMunicipio) {
        q.sql += porMunicipio + "= ?)";
        b << f.municipio.codigo;
    }
    // Both tests share one subquery, so the team and the member must be found on the same
    // OS_EQUIPE row. The year is tied to the outer order because an order is identified by number
    // and year together.
    if (f.porEquipe || f.porMembro) {
        q.sql += " AND os.num_os IN (SELECT oe.num_os FROM " + tabReq(req, "OS_EQUIPE") + " oe WHERE oe.ano_os = os.ano_os";
        if (f.porEquipe) {
            q.sql += " AND oe.cod_equipe = ?";
            b << f.equipe.codigo;
        }
        if (f.porMembro) {
            q.sql += " AND oe.cod_membro_exec = ?";
            b << f.membro.codigo;
        }
        q.sql += ")";
    }
    if (f.porGrupo) {
        q.sql += " AND t.origem_os = ?";
        b << f.grupo.codigo;
    }
    if (f.porSubGrupo) {
        q.sql += " AND t.origem_os_sub = ?";
        b << f.subGrupo.codigo;
    }
    if (f.porGrupoBairro) {
        q.sql += " AND r.end_servico IN (SELECT lg.cod_logradouro FROM " + logr +
                 " lg WHERE lg.cod_bairro IN (SELECT g.codigo FROM " + tabReq(req, "GrupoImpressaoFiltro_OStipo") +
                 " g WHERE g.tipo = 0 AND g.cod_grupoOSFiltro = ?))";
        b << f.grupoBairro.codigo;
    }
    // The text is compared as a number, so "007" binds 7.
    if (f.porArquivo) {
        q.sql += " AND os.numarq = ?";
        b << f.arquivo.toInt();
    }
    // The operator's own municipalities limit the listing when no place filter is ticked. An empty
    // list becomes IN (NULL), which is true for no row, so the listing comes out empty instead of
    // unrestricted.
    if (f.restringeMunicipio && !f.porBairro && !f.porLogradouro && !f.porMunicipio) {
        q.sql += porMunicipio + "IN (" + (f.municipiosOperador.isEmpty() ? QString("NULL")
                                                                         : marcasLO(int(f.municipiosOperador.size()))) +
                 "))";
        for (qint64 m : f.municipiosOperador)
            b << m;
    }
    if (f.apenasSupervisionadas)
        q.sql += " AND os.num_os IN (SELECT s.num_os FROM " + tabReq(req, "OS_SUPERVISAO") +
                 " s WHERE s.num_os = os.num_os AND s.ano_os = os.ano_os AND s.situacao IN (1, 2))";
    // Values 0 to 2 index the type codes and leave inspections out; any other value selects only
    // the orders whose nature starts with VISTORIA.
    if (natureza) {
        static const char *const tipos[] = {"A", "E", "2"};
        if (f.natureza >= 0 && f.natureza <= 2) {
            q.sql += " AND tl.tipo = ? AND tl.descricao = os.natureza AND SUBSTR(os.natureza, 1, 8) <> 'VISTORIA'";
            b << QString(tipos[f.natureza]);
        } else {
            q.sql += " AND SUBSTR(os.natureza, 1, 8) = 'VISTORIA'";
        }
    }
    // The count is sorted by district, street and type so that its groups are numbered in that
    // order when the work table is filled.
    q.sql += quant ? " ORDER BY " + en.bairro + " NULLS LAST, r.end_servico, t.descricao"
                   : QString(" ORDER BY os.ano_os, os.num_os");
    return q;
}

// Hour deadlines show the time as well, since lateness is then measured to the second.
QString PrazoOS::texto() const
{
    if (!tem)
        return "-";
    return limite.toString(horas ? "dd/MM/yyyy hh:mm:ss" : "dd/MM/yyyy");
}

// Reads the amount from the last three characters and the unit from the first: "H024" is 24 hours,
// and "D010" is 10 days because anything not starting with H counts as days. If those three
// characters are not a whole number the amount is 0 and there is no deadline, which also happens
// with a short value such as "H5".
PrazoOS CalculaPrazoOS(const QString &tempoExecucao, const QDateTime &referencia)
{
    PrazoOS p;
    // Kept even when no deadline follows, so check tem before relying on limite.
    p.referencia = relogioLO(referencia);
    const int n = tempoExecucao.trimmed().right(3).toInt();
    if (n <= 0 || !referencia.isValid())
        return p;
    p.tem = true;
    p.horas = tempoExecucao.trimmed().startsWith('H', Qt::CaseInsensitive);
    p.limite = p.horas ? p.referencia.addSecs(qint64(n) * 3600) : p.referencia.addDays(n);
    return p;
}

// Hour deadlines are late from the first second after the limit, day deadlines only from the next
// calendar day. With an hour limit of 10/03 08:00:00 and a current time of 11/03 13:30:00, the
// 106200 seconds give 1 day and 19800 left over, shown as "1d e 05:30:00h". The rule for being
// late is repeated in passaLP and the two must agree.
QString AtrasoOS(const PrazoOS &p, int situacaoRequerimento, const QDateTime &agora_)
{
    if (!p.tem || inspecaoLO(situacaoRequerimento))
        return "-";
    // Given the same UTC label as the limit; otherwise the local offset would shift the
    // comparison.
    const QDateTime agora = relogioLO(agora_);
    if (p.horas) {
        if (agora <= p.limite)
            return "-";
        const qint64 s = p.limite.secsTo(agora);
        const qint64 resto = s % 86400;
        return QString::number(s / 86400) + "d e " + zeros(resto / 3600, 2) + ":" + zeros(resto % 3600 / 60, 2) + ":" +
               zeros(resto % 60, 2) + "h";
    }
    // The time of day is ignored: a limit on the 10th is still met at 23:00 that day, and on the
    // 13th the answer is "3d".
    if (agora.date() <= p.limite.date())
        return "-";
    return QString::number(p.limite.date().daysTo(agora.date())) + "d";
}

// Seconds are dropped from both ends before subtracting, so 08:30:59 to 09:45:10 on one day counts
// 75 minutes, as the printed hh:mm values suggest.
int DuracaoOS(const QDateTime &dataInicio, const QDateTime &horaInicio, const QDateTime &dataFim,
              const QDateTime &horaFim)
{
    if (!dataInicio.isValid() || !horaInicio.isValid() || !dataFim.isValid() || !horaFim.isValid())
        return 0;
    const QTime hi = horaInicio.time(), hf = horaFim.time();
    const QDateTime inicio(dataInicio.date(), QTime(hi.hour(), hi.minute()), Qt::UTC);
    const QDateTime fim(dataFim.date(), QTime(hf.hour(), hf.minute()), Qt::UTC);
    return int(std::max<qint64>(0, inicio.secsTo(fim) / 60));
}

// Hours do not wrap into days: 1505 minutes give "25:05:00".
QString HorasMinutosOS(qint64 minutos)
{
    return zeros(minutos / 60, 2) + ":" + zeros(minutos % 60, 2) + ":00";
}

// The limits are inclusive and apply to both signs: 10 for the minimum flow, 5 for the other two.
// Errors of -9, 4 and 5 are "NORMAL"; with 6 in the last place the result is "REPROVADO".
QString Testar_AfericaoHidr2(const db::Dinheiro &minimo, const db::Dinheiro &transicao, const db::Dinheiro &nominal)
{
    // A slow meter has negative errors: only a missing (zero) one leaves no
    // verdict.
    const db::Dinheiro zero;
    if (minimo == zero || transicao == zero || nominal == zero)
        return {};
    const auto dentro = [](const db::Dinheiro &v, int limite) {
        return v >= db::Dinheiro::deInteiro(-limite) && v <= db::Dinheiro::deInteiro(limite);
    };
    return dentro(minimo, 10) && dentro(transicao, 5) && dentro(nominal, 5) ? "NORMAL" : "REPROVADO";
}

} // namespace rq::supervisao
