/*
 * Warns of a like request and creates the follow-up requests a supervisor authorises. Both the
 * search and the creation start from the order's own request, found by origemSeguinte, which gives
 * the address or the key. The creation marks the relation row, fills the new request's data from
 * the supervisor's choice and the session state, and hands over to
 * baixa::CriaRequerimentoSeguinte. No transaction is opened here: a refusal is thrown, and the
 * caller's transaction must undo what was already written.
 */
#include "orders/supervision/seguintes_supervisao.h"

#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/requerimento_seguinte.h"
#include "orders/supervision/dados_os_supervisao.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/banco.h"

#include <QDateTime>

namespace rq::supervisao {

namespace {

db::Row origemSeguinte(db::Connection &c, qint32 numOS, int anoOS)
{
    // The inner join passes over an order without request, so such an order ends in the refusal
    // below.
    const db::Rows r = c.query("SELECT r.* FROM Requerimento r JOIN OS o ON o.num_requerimento = r.num_requerimento "
                               "AND o.data_ref_requerimento = r.data_ref_requerimento "
                               "WHERE o.num_os = ? AND o.ano_os = ? " + kDonoDaOS,
                               {numOS, anoOS});
    if (r.isEmpty())
        throw baixa::RecusaSeguinte(u("Requerimento de origem não encontrado!"));
    return r.front();
}

// The origin's relation row is marked before the new request's numbers are
// drawn (counters go last). A row asked for by the field team is taken by
// its update: a second supervisor authorising it at once waits for the
// first and is then refused with the first one's name.
void marcaRelacao(db::Connection &c, const db::Row &o, const SeguinteSupervisao &s)
{
    const db::Binds origem{o.value("num_requerimento"), o.value("data_ref_requerimento"), s.tipo};
    // A request the supervisor adds gets a new row with situacao 2; one the field team asked for
    // has its row moved from 0 to 1.
    if (!s.pedidoCampo) {
        c.exec("INSERT INTO OS_RELACIONAMENTO (num_requerimento, data_ref_requerimento, tipo_requerimento, situacao, "
               "cod_supervisor_autorizacao) VALUES (?, ?, ?, 2, ?)",
               origem + db::Binds{s.codSupervisor});
        return;
    }
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_requerimento = ?";
    // The conditions let one update win: if supervisors 7 and 9 authorise the same row, 7's update
    // changes it, and 9's then changes none and goes on to look up who took it.
    if (c.exec("UPDATE OS_RELACIONAMENTO SET cod_supervisor_autorizacao = ?, situacao = 1" + onde +
                   " AND situacao = 0 AND cod_supervisor_autorizacao = 0",
               db::Binds{s.codSupervisor} + origem) > 0)
        return;
    // MAX answers null when no row has situacao 1, and then nothing is refused.
    const QVariant outro =
        c.scalar("SELECT MAX(cod_supervisor_autorizacao) FROM OS_RELACIONAMENTO" + onde + " AND situacao = 1", origem);
    if (!outro.isNull() && outro.isValid())
        throw baixa::RecusaSeguinte(u("Ordem de Serviço já liberada pelo supervisor ") +
                                    RetornaNome_Supervisor(c, outro.toInt()) + "!");
}

} // namespace

std::optional<RequerimentoSemelhante> BuscaRequerimentoSemelhante(db::Connection &c, qint32 numOS, int anoOS, int tipo)
{
    const db::Row o = origemSeguinte(c, numOS, anoOS);
    // Street and type are bound first, then each query's own values. Requests with house number 0
    // are left out, so an origin with number 0 can match only in the street search.
    const QString campos = "SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                           "WHERE end_servico = ? AND Tipo_Requerimento = ? AND situacao < 6 AND end_num_servico <> 0 ";
    const QString ordem = " ORDER BY data_requerimento DESC NULLS LAST LIMIT 1";
    db::Rows r = c.query(campos + "AND end_num_servico = ? AND TRIM(COALESCE(end_compl_servico, '')) = ?" + ordem,
                         {o.value("end_servico"), tipo, o.value("end_num_servico"),
                          o.text("end_compl_servico").trimmed()});
    // Reached only when the exact address gave nothing. Any other house number on the street
    // counts, from midnight two days ago: on the 10th, requests since the 8th at 00:00.
    if (r.isEmpty())
        r = c.query(campos + "AND data_requerimento >= ?" + ordem,
                    {o.value("end_servico"), tipo, QDate::currentDate().addDays(-2).startOfDay()});
    if (r.isEmpty())
        return std::nullopt;
    return RequerimentoSemelhante{r.front().text("nome_requerente").trimmed(),
                                  ParaDataHora(r.front().value("data_requerimento")).date(),
                                  int(r.front().integer("situacao"))};
}

QString PerguntaRequerimentoSemelhante(const RequerimentoSemelhante &r)
{
    // Indexed by situacao, so the order of the six texts matters; the range check below keeps -1
    // or 6 from reading outside the array.
    static const char *inicios[] = {
        "Atenção...! Existe um mesmo requerimento efetuado por ",
        "Atenção...! Existe um mesmo requerimento efetuado (à pagar) por ",
        "Atenção...! Existe um mesmo requerimento efetuado (pago) por ",
        "Atenção...! Existe um mesmo requerimento efetuado (com OS emitida) por ",
        "Atenção...! Existe um mesmo requerimento efetuado (com OS baixada) por ",
        "Atenção...! Existe um mesmo requerimento efetuado (enviado ao Ruvado v Eroriza) por "};
    if (r.situacao < 0 || r.situacao > 5)
        return {};
    return u(inicios[r.situacao]) + r.nome + " no dia " + r.data.toString("dd/MM/yyyy") + ". Deseja prosseguir?";
}

qint32 CriaRequerimentoSupervisao(db::Connection &c, const SeguinteSupervisao &s)
{
    const db::Row o = origemSeguinte(c, s.numOS, s.anoOS);
    // The relation is claimed first, so a refused supervisor throws before the request is created.
    marcaRelacao(c, o, s);
    const Estado &e = estado();
    baixa::NovoSeguinte n;
    n.tipo = s.tipo;
    n.referencia = s.referencia;
    n.textoAuditoria = s.descricao.left(30).trimmed();
    n.especie = s.descricao.left(30).toUpper().trimmed();
    n.dataRequerimento = QDateTime::currentDateTime();
    n.idOperador = e.DadosOperador.left(10).toUpper();
    n.observacao = "SOLICITADO PELO SUPERVISOR " + s.supervisor + ".";
    n.observacaoReq = "REQUERIMENTO AUTORIZADO/SOLICITADO PELO SUPERVISOR " + s.supervisor +
                      u(", REQUERIMENTO(ORIGEM) DE NÚMERO: ") + baixa::NumeroOrigemSeguinte(o);
    n.operador = operadorAuditoria();
    n.programa = e.NomeExecutavel;
    n.janela = s.janela;
    return baixa::CriaRequerimentoSeguinte(c, o, n).num;
}

} // namespace rq::supervisao
