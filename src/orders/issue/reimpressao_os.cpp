/*
 * Puts existing work orders into the print table again. A reprint run selects orders by mode,
 * settles the question on not-executed ones, then opens one transaction in which it clears the
 * table and passes the orders one by one through a step that says whether to go on, hand the
 * request to the first issue, or stop. Leaving that transaction without its commit drops the rows
 * written. A second path appends the waiting orders to a table a first issue has filled, claiming
 * each one by an update before its line is written. A separate function lists the requests sent to
 * the remote system.
 */
#include "orders/issue/reimpressao_os.h"
#include "common/faltas.h"

#include "common/consultas_os.h"
#include "common/erros.h"
#include "common/pontes_os.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/issue/tabela_impressao_os.h"

#include <QDateTime>
#include <optional>

namespace rq {

namespace {

// The request and type columns a reprinted order needs.
std::optional<db::Row> requerimentoReimp(db::Connection &req, qint32 num, const QString &ref)
{
    // Both joins are inner, so a request whose type row is missing counts as not found, just like
    // a missing request.
    const db::Rows r = req.query(
        "SELECT t.cod_requerimento, t.origem_os, t.origem_os_sub, t.corte_relig, r.data_requerimento, "
        "r.num_requerimento, r.data_ref_requerimento, r.cod_ligacao, r.tipo_requerimento, r.situacao FROM " +
            tabReq(req, "Requerimento") + " r INNER JOIN " + tabReq(req, "Tipo_requerimento") +
            " t ON r.tipo_requerimento = t.cod_requerimento WHERE r.num_requerimento = ? AND "
            "r.data_ref_requerimento = ?",
        {num, ref});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

// Fields left out here, such as the pre-read visits and type codes that Monta_ObservacaoOS and the
// row writer can use, stay at their defaults.
DadosLinhaOS dadosLinhaReimp(const db::Row &os, const db::Row &r)
{
    DadosLinhaOS d;
    d.numRequerimento = qint32(r.integer("num_requerimento"));
    d.dataRef = r.text("data_ref_requerimento");
    d.tipoRequerimento = int(r.integer("tipo_requerimento"));
    d.codLigacao = qint32(r.integer("cod_ligacao"));
    d.dataRequerimento = r.value("data_requerimento");
    // This flag makes Monta_ObservacaoOS add the last cut to the order's note.
    d.religacao = r.text("corte_relig").trimmed() == "R";
    d.numOS = qint32(os.integer("num_os"));
    d.anoOS = qint16(os.integer("ano_os"));
    return d;
}

// Shared by the reprint and the waiting orders, so both runs apply the same tests of origin, type
// and request.
bool passaListasReimp(db::Connection &req, const ExecucaoOS &e, const db::Row &r)
{
    return PassaListasOS(req, e.ctx.filtro, int(r.integer("origem_os")), int(r.integer("origem_os_sub")),
                         int(r.integer("cod_requerimento")), qint32(r.integer("num_requerimento")),
                         r.text("data_ref_requerimento"));
}

// These are the modes whose selection in SelecionaReimpressaoOS lets situacao '4' through. Keep
// both places in step: a mode that selects such orders but is missing here would print them
// without asking.
bool comIndeferidaReimp(ModoReimpressaoOS m)
{
    return m == ModoReimpressaoOS::Requerimento || m == ModoReimpressaoOS::Intervalo;
}

// Segue moves on, also after an order that was skipped. Entrega gives up the reprint in favour of
// a first issue. Para ends the run uncommitted.
enum class PassoReimp { Segue, Entrega, Para };

// One selected order of a reprint (see OS_Reimpressao).
PassoReimp reimprimeUmaReimp(db::Connection &req, ExecucaoOS &e, const ReimpressaoOS &r, const db::Row &os)
{
    ContextoEmissao &ctx = e.ctx;
    const QString natureza = os.text("natureza");
    ctx.vNaturezaVistoria = natureza.left(4).toUpper() == "VIST";
    // Tested before the request is read, so a declined not-executed order is skipped even when its
    // request is gone, instead of stopping the run.
    if (os.text("situacao").trimmed() == "4" && comIndeferidaReimp(r.modo) && !e.vImprimeIndeferida)
        return PassoReimp::Segue;
    const qint32 num = qint32(os.integer("num_requerimento"));
    const std::optional<db::Row> lido = requerimentoReimp(req, num, os.text("data_ref_requerimento"));
    if (!lido) {
        // An order whose request is gone cannot be printed: the run stops.
        ctx.vInterrompido = true;
        return PassoReimp::Para;
    }
    const db::Row &rq = *lido;
    if (!passaListasReimp(req, e, rq))
        return PassoReimp::Segue;
    const int situacao = int(rq.integer("situacao"));
    // A handover drops the whole reprint, which suits a run for one request. In the other modes,
    // orders whose request is in these states are printed like the rest.
    if (r.modo == ModoReimpressaoOS::Requerimento && (situacao == 96 || situacao == 97))
        return PassoReimp::Entrega;
    const DadosLinhaOS d = dadosLinhaReimp(os, rq);
    bool imprime = true;
    // Origins from 90 up go to the remote queue when the remote system is in use;
    // vImprimirOS_reqRemoto then decides whether they are printed here as well.
    if (ctx.vUsaReqRemoto && rq.integer("origem_os") >= 90) {
        ctx.vReqRemotoNaFila = InsereFilaReqRemoto(req, d.numRequerimento, d.dataRef);
        imprime = ctx.vImprimirOS_reqRemoto;
    }
    if (imprime) {
        ctx.vHaImpressao = true;
        Busca_DadosHidrometro(d.codLigacao);
        Grava_LinhaReimpressaoOS(req, ctx.impressao, d, true);
        // Has to follow the order's row directly: it writes the unit counts to the row at the
        // current index, so a row added in between would receive them.
        PreencheCadLote(req, ctx.impressao, d.tipoRequerimento, d.numRequerimento, d.codLigacao, d.dataRef, d.numOS,
                        d.anoOS);
    }
    if (num > 0)
        Verifica_DadosAdicionaisOS(req, ctx.impressao, num, os.text("data_ref_requerimento"));
    return PassoReimp::Segue;
}

} // namespace

db::Rows SelecionaReimpressaoOS(db::Connection &req, const ExecucaoOS &e, const ReimpressaoOS &r)
{
    // Text and binds grow together. The mode's values come first and the ones CondicaoMunicipioOS
    // appends come last, because its condition ends the WHERE clause.
    QString sql = "SELECT * FROM " + tabReq(req, "OS") + " os WHERE tipo = 0";
    db::Binds b;
    QString ordem = " ORDER BY os.ano_os, os.num_os";
    switch (r.modo) {
    case ModoReimpressaoOS::Requerimento:
        sql += " AND num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('0', '4')";
        b << r.numRequerimento << r.dataRef;
        ordem = " ORDER BY " + OrdemUltimaOS("os");
        break;
    case ModoReimpressaoOS::Intervalo:
        sql += " AND num_os >= ? AND num_os <= ? AND ano_os = ? AND situacao IN ('0', '4')";
        // The year comes from the current reference: "202405" limits the range to orders of 2024.
        // OS_Reimpressao turns the mode away when that reference has fewer than six characters.
        b << r.osInicial << r.osFinal << e.ctx.vRefAtual.left(4).toInt();
        break;
    case ModoReimpressaoOS::Referencia:
        sql += " AND data_ref_requerimento = ? AND situacao = '0'";
        b << r.dataRef;
        break;
    case ModoReimpressaoOS::Data:
        // The whole day: a stored time of day never hides an order.
        if (!r.data.isValid())
            return {};
        // The range is half-open: for 5 March it runs from 5 March 00:00 inclusive to 6 March
        // 00:00 exclusive.
        sql += " AND data_os_emissao >= ? AND data_os_emissao < ? AND situacao = '0'";
        b << r.data.startOfDay() << r.data.addDays(1).startOfDay();
        break;
    }
    // The town is tested on end_servico of the order's request, found by number and reference, so
    // an order without a matching request drops out under this restriction.
    if (e.restringeMunicipio)
        sql += " AND EXISTS (SELECT 1 FROM " + tabReq(req, "Requerimento") +
               " r WHERE r.num_requerimento = os.num_requerimento AND r.data_ref_requerimento = "
               "os.data_ref_requerimento AND r.end_servico" +
               CondicaoMunicipioOS(req, e.municipiosOperador, b) + ")";
    return req.query(sql + ordem, b);
}

ResultadoReimpressaoOS OS_Reimpressao(db::Connection &req, ExecucaoOS &e, const ReimpressaoOS &r)
{
    ContextoEmissao &ctx = e.ctx;
    e.vCampo04 = u("REIMPRESSÃO");
    ctx.impressao.vIndice = 0;
    // The range mode takes its year from this reference, so without it the run ends with a warning
    // before anything is read.
    if (r.modo == ModoReimpressaoOS::Intervalo && ctx.vRefAtual.size() < 6) {
        ctx.avisos << AvisoEmissao{ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique..!")), 16};
        return ResultadoReimpressaoOS::Feito;
    }
    try {
        const db::Rows sel = SelecionaReimpressaoOS(req, e, r);
        if (sel.isEmpty())
            return r.modo == ModoReimpressaoOS::Requerimento ? ResultadoReimpressaoOS::PrimeiraVia
                                                              : ResultadoReimpressaoOS::Feito;
        // The first not-executed order found settles the answer for the run, and the flag kept in
        // the context prevents a second question. Without a callback the answer is no.
        if (comIndeferidaReimp(r.modo) && !e.vPerguntouIndeferida) {
            for (const db::Row &os : sel)
                if (os.text("situacao").trimmed() == "4") {
                    e.vPerguntouIndeferida = true;
                    e.vImprimeIndeferida = r.perguntaIndeferida && r.perguntaIndeferida();
                    break;
                }
        }
        db::Transaction tr(req);
        // The lock is tested once more with the transaction open but before the table is cleared,
        // so a run that has lost it leaves the earlier rows alone.
        if (e.travaMantida && !e.travaMantida(req)) {
            ctx.vInterrompido = true;
            return ResultadoReimpressaoOS::Feito;
        }
        // Clearing within the transaction means that a run which stops or fails later brings the
        // previous rows back.
        Limpar_TemporarioReq4(req, ctx.impressao.nome);
        ctx.impressao.reiniciaRun();
        for (int i = 0; i < sel.size(); ++i) {
            if (e.progresso)
                e.progresso(i + 1, int(sel.size()));
            const PassoReimp passo = reimprimeUmaReimp(req, e, r, sel[i]);
            // The step has already set vInterrompido; returning here skips the commit.
            if (passo == PassoReimp::Para)
                return ResultadoReimpressaoOS::Feito;
            if (passo == PassoReimp::Entrega) {
                // Nothing of the reprint remains: the first issue takes the request.
                ctx.vHaImpressao = false;
                // The rollback undoes the tables but not these flags in memory, so they are reset
                // by hand.
                ctx.vReqRemotoNaFila = false;
                return ResultadoReimpressaoOS::PrimeiraVia;
            }
        }
        tr.commit();
    } catch (const std::exception &ex) {
        // Unwinding has destroyed the transaction before this handler runs, so the uncommitted
        // rows are already gone.
        ctx.vInterrompido = true;
        ctx.falha = DescricaoFalha(ex);
    }
    return ResultadoReimpressaoOS::Feito;
}

db::Rows SelecionaEsperaReimpressaoOS(db::Connection &req, const ExecucaoOS &e, bool trava)
{
    db::Binds b;
    QString sql = "SELECT * FROM " + tabReq(req, "OS") +
                  " os WHERE tipo = 0 AND situacao = '0' AND observacao = 'IMPRIMIR' AND EXISTS (SELECT 1 FROM " +
                  tabReq(req, "Requerimento") +
                  " r WHERE r.num_requerimento = os.num_requerimento AND r.data_ref_requerimento = "
                  "os.data_ref_requerimento AND r.tipo_requerimento IN (SELECT cod_requerimento FROM " +
                  tabReq(req, "Tipo_requerimento") + " WHERE emite_os = 'O')";
    // The EXISTS subquery is still open here, which lets the town condition use the alias r; its
    // closing bracket is added in the return below.
    if (e.restringeMunicipio)
        sql += " AND r.end_servico" + CondicaoMunicipioOS(req, e.municipiosOperador, b);
    return req.query(sql + ") ORDER BY os.ano_os, os.num_os" + (trava ? req.dialect().forUpdate() : QString()), b);
}

void OS_ARevelia_Reimpressao(db::Connection &req, ExecucaoOS &e)
{
    ContextoEmissao &ctx = e.ctx;
    try {
        // Read without row locks, so an order may change before its turn. The UPDATE in the loop
        // repeats the waiting conditions and its row count decides.
        const db::Rows sel = SelecionaEsperaReimpressaoOS(req, e, false);
        if (sel.isEmpty())
            return;
        db::Transaction tr(req);
        // Neither the table nor vIndice is reset here, so the new rows are numbered on from those
        // of the first issue.
        for (int i = 0; i < sel.size(); ++i) {
            if (e.progresso)
                e.progresso(i + 1, int(sel.size()));
            const db::Row &os = sel[i];
            const qint32 num = qint32(os.integer("num_requerimento"));
            const QString ref = os.text("data_ref_requerimento");
            const std::optional<db::Row> lido = requerimentoReimp(req, num, ref);
            // An order that fails a list test keeps its mark for a later run.
            if (!lido || !passaListasReimp(req, e, *lido))
                continue;
            // The order leaves the waiting list before its print line: one
            // printed or cancelled elsewhere since the list was read is not
            // printed again. Of a number issued twice, this request's order.
            if (req.exec("UPDATE " + tabReq(req, "OS") +
                             " SET observacao = '' WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                             "data_ref_requerimento = ? AND tipo = 0 AND situacao = '0' AND observacao = 'IMPRIMIR'",
                         {os.value("num_os"), os.value("ano_os"), os.value("num_requerimento"),
                          os.value("data_ref_requerimento")}) == 0)
                continue;
            const DadosLinhaOS d = dadosLinhaReimp(os, *lido);
            ctx.vHaImpressao = true;
            Grava_LinhaReimpressaoOS(req, ctx.impressao, d, false);
            if (num > 0)
                Verifica_DadosAdicionaisOS(req, ctx.impressao, num, ref);
            PreencheCadLote(req, ctx.impressao, d.tipoRequerimento, num, d.codLigacao, ref, d.numOS, d.anoOS);
        }
        tr.commit();
    } catch (const std::exception &ex) {
        ctx.vInterrompido = true;
        ctx.falha = DescricaoFalha(ex);
    }
}

// Opens no transaction itself; a caller that needs the emptying and the refill to stand or fall
// together has to hold one.
int MontaListaReqRemotoOS(db::Connection &req, const QString &tabela)
{
    req.exec("DELETE FROM " + tabReq(req, tabela));
    const QString fila = tabReq(req, "TempReqRemoto");
    int n = 0;
    for (const db::Row &f : req.query("SELECT Num_requerimento, data_ref FROM " + fila +
                                      " WHERE situacao = 'E' ORDER BY data_ref, Num_requerimento")) {
        const db::Rows os = req.query("SELECT num_os, ano_os, dv_os FROM " + tabReq(req, "OS") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY ano_os, num_os LIMIT 1",
                                      {f.value("Num_requerimento"), f.text("data_ref")});
        // A request without an order takes no number either, since n grows only in the insert.
        if (os.isEmpty())
            continue;
        const db::Rows log = req.query("SELECT Memo01 FROM " + fila + " WHERE Num_requerimento = ? AND situacao = 'L' AND " +
                                           req.dialect().ciLike("Memo01", "'%enviado%'") + " ORDER BY data_ref",
                                       {f.value("Num_requerimento")});
        // Characters 0 to 9 of the log text are printed as the date and 11 to 18 as the time:
        // "05/03/2024 14:30:00" gives "05/03/2024 as 14:30:00".
        const QString quando = log.isEmpty() ? QString() : log.front().text("Memo01").left(19);
        const db::Row &o = os.front();
        // The index is padded to ten digits so that it sorts as text in numeric order. Number and
        // year are joined without a separator: order 123 of 2024 with check digit 5 gives
        // "1232024-5".
        req.exec("INSERT INTO " + tabReq(req, tabela) + " (indice, campo01, campo10) VALUES (?, ?, ?)",
                 {QString::number(++n).rightJustified(10, '0'),
                  o.text("num_os") + o.text("ano_os") + "-" + o.text("dv_os"),
                  "OS enviada para requerimento remoto em " + quando.left(10) + " as " + quando.mid(11, 8)});
    }
    return n;
}

} // namespace rq
