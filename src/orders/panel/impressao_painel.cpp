/*
 * Prints work orders from a print work table, either one the caller has filled or one filled here
 * for a single order or request. Both ways choose a template, set up the report control, put the
 * caller's destination back and then print. Imprime_UmaOS guards imprimeUmaOS, which selects
 * orders, empties the work table, writes a row for each order that passes the group filters and
 * reports on those rows. Runs share the window's impressao and work table, so requests queued in
 * impressoesPendentes_ wait until the outermost run ends.
 */
#include "orders/panel/impressao_painel.h"

#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/issue/impressao_os.h"
#include "orders/issue/tabela_impressao_os.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"

#include <QListWidget>

namespace rq::painel {

namespace {

const char *const kTituloImpPainel = "Controle de Dados";

// The codes at the start of the selected items of a print-group list.
QList<int> selecionadosImpPainel(const QListWidget *lista)
{
    // With nothing selected the result is empty, which imprimeUmaOS takes as "no filter" rather
    // than "no group". An item whose text starts with "07" gives 7.
    QList<int> l;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->isSelected())
            l << lista->item(i)->text().trimmed().left(2).toInt();
    return l;
}

// The report control keeps the caller's destination across the set-up,
// which empties it.
struct DestinoImpPainel {
    int destino, copias;
    QString arquivo;
    // Has to be built before ConfiguraRelatorioOS runs and applied after it, otherwise it would
    // save the emptied values.
    explicit DestinoImpPainel(const rpt::Relatorio &r)
        : destino(r.Destination()), copias(r.CopiesToPrinter()), arquivo(r.PrintFileName())
    {
    }
    void aplica(rpt::Relatorio &r) const
    {
        r.setDestination(destino);
        r.setCopiesToPrinter(copias);
        r.setPrintFileName(arquivo);
    }
};

} // namespace

QString EscolheModeloPainel(const QString &os_form_grande, bool imagemMapa, bool vistoria,
                            const std::function<bool()> &controle32, bool secao23)
{
    const QString f = os_form_grande.trimmed();
    // The first test that holds wins. An inspection printed with a map image therefore gets the
    // map form, and controle32 is not called for it. An empty controle32 counts as a no.
    if (f == "S" || f == "3") {
        if (imagemMapa)
            return "\\osfolhagrande_geo.rpt";
        if (vistoria && controle32 && controle32())
            return "\\osfolhagrande_3_CanhotoUsu.rpt";
        if (secao23)
            return "\\osfolhagrande_2.rpt";
        return f == "3" ? "\\osfolhagrande_3.rpt" : "\\osfolhagrande.rpt";
    }
    // Small forms have no inspection variant, so vistoria and controle32 play no part here: "N"
    // without a map but with section 23 gives osfolhapequena_2.
    if (imagemMapa)
        return "\\osfolhapequena_geo.rpt";
    return secao23 ? "\\osfolhapequena_2.rpt" : "\\osfolhapequena.rpt";
}

coletor::OrdemDoNumero OrdemDoPedido(db::Connection &c, const QString &pedido, qint32 numOS, int anoOS)
{
    const ChaveRequerimento k = ChaveRequerimento::deColuna(pedido);
    // Without a usable request number the order is looked up by number and year alone. Otherwise
    // both request columns narrow the search.
    if (k.num <= 0)
        return coletor::ordemDoNumero(c, numOS, anoOS);
    return coletor::ordemDoNumero(c, numOS, anoOS, "num_requerimento = ? AND data_ref_requerimento = ?",
                                  {k.num, k.ref});
}

bool Imprime_OS(rpt::Relatorio &RptPrint, const ImpressaoTabelaOS &a)
{
    Estado &e = estado();
    db::Connection &cr = *e.Conexao_Requerimento;
    Protecao p;
    TabelaImpressaoOS t;
    t.nome = a.tabela;
    t.os_form_grande = a.os_form_grande;
    // The rows are already in the table, so t gets its vIndice from their count before
    // Verifica_DadosAdicionaisOS works with it: three rows give 3. Callers that have stored the
    // additional data, or hold no request, skip this step. Clearing campo04 removes any mark left
    // there, such as the REIMPRESSAO that imprimeUmaOS writes.
    if (!p([&] {
            if (!a.dadosAdicionaisGravados && a.numRequerimento > 0) {
                t.vIndice = qint32(cr.scalar("SELECT COUNT(*) FROM " + tabReq(cr, a.tabela)).toInt());
                Verifica_DadosAdicionaisOS(cr, t, a.numRequerimento, a.dataRef);
            }
            cr.exec("UPDATE " + tabReq(cr, a.tabela) + " SET campo04 = ''");
        }))
        return false;
    // Yes sends the report to the printer and Cancel prints nothing. No shows it in a window,
    // unless the caller had chosen a file.
    const int resposta = caixa::MsgBox(u("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       caixa::Pergunta + 3, u("Controle de Impressão"));
    if (resposta == caixa::Cancel)
        return false;
    ParametrosRelatorioOS par;
    par.pasta = e.DirExe_Requerimento;
    par.tabela = a.tabela;
    par.modelo = ModeloOS{a.os_form_grande, a.vUsaMapa, a.chkMapa, false};
    par.Tipo_Rota_Leit = a.Tipo_Rota_Leit;
    par.vOcorrenciaInvertido = a.vOcorrenciaInvertido;
    par.vOcorrenciaVirada = a.vOcorrenciaVirada;
    par.dadosHD = false;
    // Saved now, because the set-up below overwrites the control.
    const DestinoImpPainel destino(RptPrint);
    return p([&] {
        ConfiguraRelatorioOS(RptPrint, par, TrabalhoOS{EscolheModeloOS(par.modelo, a.vSecao23, false), {}});
        // This print has no map formula.
        RptPrint.setFormula(6, QString());
        // The caller's destination goes back first, so that the answer to the question can
        // override it afterwards.
        destino.aplica(RptPrint);
        if (resposta == caixa::Yes) {
            RptPrint.setDestination(rpt::Relatorio::Impressora);
            // An empty, non-numeric or negative copies box still prints once: "" reads as 0 and
            // becomes 1, while "3" stays 3.
            RptPrint.setCopiesToPrinter(qMax(1, a.copias.trimmed().toInt()));
        } else if (destino.destino != rpt::Relatorio::Arquivo) {
            RptPrint.setDestination(rpt::Relatorio::Janela);
        }
        // The work table is locked inside the same transaction as the print, and the commit comes
        // only after PrintReport has returned. An exception in between skips the commit and makes
        // the function return false.
        db::Transaction tr(cr);
        Bloqueia_TabelaTemp(14, a.tabela);
        RptPrint.PrintReport();
        tr.commit();
    });
}

// ---- the one-order print of the window ----

bool FrmTelaMonitoramento::Imprime_UmaOS(const QString &numRequerimento, bool reimpressao, qint32 numOS,
                                         qint16 anoOS)
{
    // The depth tells a nested call from the outermost one. A nested call returns without touching
    // the queue, because each run empties the work table and resets impressao.
    ++profundidadeImpressao_;
    bool impressa = imprimeUmaOS(numRequerimento, reimpressao, numOS, anoOS);
    --profundidadeImpressao_;
    // Orders a liberation created meanwhile print now, from their own rows.
    while (profundidadeImpressao_ == 0 && !impressoesPendentes_.isEmpty()) {
        // Taken off the queue before printing, since the call below reaches this same loop at
        // depth 0 and would otherwise print the request again.
        const QString pedido = impressoesPendentes_.takeFirst();
        // The zero number and year make the run select by request. The call stands left of || so
        // that it happens even when an earlier print succeeded.
        impressa = Imprime_UmaOS(pedido, false, 0, 0) || impressa;
    }
    return impressa;
}

bool FrmTelaMonitoramento::imprimeUmaOS(const QString &pedido, bool reimpressao, qint32 numOS, qint16 anoOS)
{
    Estado &e = estado();
    db::Connection &cr = *e.Conexao_Requerimento;
    db::Connection &cc = *e.Conexao_Contas;
    Protecao p;
    // Separates a failure from a print that had nothing to do: both return false, but only a
    // failure sets vFalhaProcesso.
    auto falhou = [this] {
        vFalhaProcesso = true;
        return false;
    };
    int virada = -1, invertido = -1;
    db::Rows ordens;
    const QString os = tabReq(cr, "OS");
    if (!p([&] {
            virada = OcorrenciaMarcada(cc, "ViradaHidr");
            invertido = OcorrenciaMarcada(cc, "hidrInvertido");
            // A given number selects orders of tipo 0 or 1 through OrdemDoPedido. Without one, the
            // request's tipo 0 orders all come, oldest number first. The request text is cut by
            // position: "000123.052024" gives 123 and "202405".
            if (numOS != 0 || anoOS != 0) {
                const coletor::OrdemDoNumero ordem = OrdemDoPedido(cr, pedido, numOS, anoOS);
                ordens = cr.query("SELECT * FROM " + os + " WHERE situacao IN ('0', '4') AND tipo IN (0, 1) AND " +
                                      ordem.onde,
                                  ordem.chave);
            } else
                ordens = cr.query("SELECT * FROM " + os +
                                      " WHERE situacao IN ('0', '4') AND tipo = 0 AND num_requerimento = ? AND "
                                      "data_ref_requerimento = ? ORDER BY ano_os, num_os",
                                  {pedido.left(6).toInt(), pedido.mid(9, 4) + pedido.mid(7, 2)});
        }))
        return falhou();
    if (ordens.isEmpty())
        return false;
    // The first order alone decides whether the whole print counts as an inspection for the
    // template.
    const bool vistoria = ordens.front().text("natureza").startsWith("VIST");

    // impressao outlives the run, so whatever a previous print left in it is reset before the
    // first row is written, including the section stub, the batches and the map errors.
    impressao.nome = vTabelaTemporaria;
    impressao.os_form_grande = os_form_grande;
    impressao.vImprimeGeo = cfg.vUsaMapa;
    impressao.chkImprimirGeo = vImprimeLocalizacao;
    impressao.vImprimeCanhoto = false;
    impressao.layoutAdicionais.reset();
    impressao.lotesConhecidos = true;
    impressao.lotesGravados.clear();
    impressao.errosMapa.clear();
    // Rows of an earlier run would otherwise be printed with this one, as the report covers the
    // whole table.
    if (!p([&] { cr.exec("DELETE FROM " + tabReq(cr, vTabelaTemporaria)); }))
        return falhou();

    const QList<int> grupos = selecionadosImpPainel(LstOrigem_OS), subgrupos = selecionadosImpPainel(LstSubOrigem_OS);
    int gravadas = 0;
    for (const db::Row &o : ordens) {
        if (o.text("situacao").trimmed() == "4") {
            // The question about rejected orders is asked once and the answer is kept in the
            // window, so later orders and later runs reuse it until vPerguntouOSIndeferida is
            // cleared. A No ends this print.
            if (!vPerguntouOSIndeferida) {
                vPerguntouOSIndeferida = true;
                vImprimeOSIndeferida = caixa::MsgBox("Deseja imprimir a OS indeferida?", caixa::SimNao,
                                                     kTituloImpPainel) == caixa::Yes;
            }
            if (!vImprimeOSIndeferida)
                return false;
        }
        const qint32 numReqOS = qint32(o.integer("num_requerimento"));
        const QString refOS = o.text("data_ref_requerimento").trimmed();
        db::Rows lido;
        if (!p([&] {
                lido = cr.query("SELECT t.cod_requerimento, t.origem_os, t.origem_os_vist, t.origem_os_sub, "
                                "t.corte_relig, r.situacao, r.data_requerimento, r.cod_ligacao, r.tipo_requerimento "
                                "FROM " +
                                    tabReq(cr, "Requerimento") + " r JOIN " + tabReq(cr, "Tipo_requerimento") +
                                    " t ON t.cod_requerimento = r.tipo_requerimento WHERE r.num_requerimento = ? AND "
                                    "r.data_ref_requerimento = ? LIMIT 1",
                                {numReqOS, refOS});
            }))
            return falhou();
        DadosLinhaOS d;
        d.numRequerimento = numReqOS;
        d.dataRef = refOS;
        d.numOS = qint32(o.integer("num_os"));
        d.anoOS = qint16(o.integer("ano_os"));
        d.debitos = false;
        // An order whose request or type row is missing skips the filters and still gets a row,
        // with just its number and request key filled in.
        if (!lido.isEmpty()) {
            const db::Row &r = lido.front();
            const int situacao = int(r.integer("situacao"));
            if (!grupos.isEmpty()) {
                // With inspection grouping on, a request in situations 95 to 97 passes by either
                // of its two groups. In other situations only origem_os counts.
                const bool porVistoria = cfg.vVistoriaPorGrupo && situacao >= 95 && situacao <= 97;
                if (!grupos.contains(int(r.integer("origem_os"))) &&
                    !(porVistoria && grupos.contains(int(r.integer("origem_os_vist")))))
                    continue;
            }
            if (!subgrupos.isEmpty() && !subgrupos.contains(int(r.integer("origem_os_sub"))))
                continue;
            if (situacao == 96 || situacao == 97) {
                if (caixa::MsgBox(u("Será impresso uma nova OS.\r\nDeseja prosseguir?"), caixa::SimNao,
                                  kTituloImpPainel) != caixa::Yes)
                    return false;
                CriarNova_OS();
            }
            d.tipoRequerimento = int(r.integer("tipo_requerimento"));
            d.codLigacao = qint32(r.integer("cod_ligacao"));
            d.dataRequerimento = r.value("data_requerimento");
            d.religacao = r.text("corte_relig").trimmed() == "R";
            d.corteAntes = true;
        }
        const bool ok = p([&] {
            // Has to come first: the update of campo08, campo19 and campo20 below finds the new
            // row through impressao.vIndice, so an index of 7 addresses the row "0000000007".
            Grava_LinhaReimpressaoOS(cr, impressao, d, true);
            const db::Rows usuario =
                d.codLigacao > 0 ? cc.query("SELECT CodLigAnterior, Hidrometro FROM " + tabContas(cc, "usuario") +
                                                " WHERE cod_ligacao = ?",
                                            {d.codLigacao})
                                 : db::Rows();
            QString anterior, hidrometro;
            if (!usuario.isEmpty() &&
                LeGrava_ControleTelas(false, e.Sistema_Requerimento, "ExibLigAnt", 1).trimmed() == "Sim") {
                anterior = usuario.front().text("CodLigAnterior").trimmed();
                // The last character of the previous connection code is dropped, so "12345" prints
                // as "1234". An empty code stays empty.
                anterior.chop(1);
                hidrometro = usuario.front().text("Hidrometro").trimmed();
            }
            cr.exec("UPDATE " + tabReq(cr, vTabelaTemporaria) + " SET campo08 = ?, campo19 = ?, campo20 = ? WHERE indice = ?",
                    {Busca_EquipeOS(d.numOS, d.anoOS), anterior, hidrometro, zeros(impressao.vIndice, 10)});
            // Of a number issued twice, the other request's order keeps its mark.
            const coletor::OrdemDoNumero esta = coletor::ordemDaLinha(o);
            // Only a note that is exactly IMPRIMIR is cleared, and any other text in observacao is
            // kept.
            cr.exec("UPDATE " + os + " SET observacao = '' WHERE " + esta.onde + " AND observacao = 'IMPRIMIR'",
                    esta.chave);
            PreencheCadLote(cr, impressao, d.tipoRequerimento, d.numRequerimento, d.codLigacao, d.dataRef, d.numOS,
                            d.anoOS);
            if (d.numRequerimento > 0)
                Verifica_DadosAdicionaisOS(cr, impressao, d.numRequerimento, d.dataRef);
        });
        if (!ok)
            return falhou();
        // Counts rows written, not orders found. When the filters pass over every order, the run
        // ends below without opening the report.
        ++gravadas;
    }
    // A map image that did not come leaves the rest of the run without one.
    vImprimeLocalizacao = impressao.chkImprimirGeo;
    for (const QString &erro : impressao.errosMapa)
        caixa::MsgBox(erro);
    if (gravadas == 0)
        return false;

    // Read after the loop, because vImprimeLocalizacao may have been switched off by then.
    const bool mapa = cfg.vUsaMapa && vImprimeLocalizacao;
    ParametrosRelatorioOS par;
    par.pasta = e.DirExe_Requerimento;
    par.tabela = vTabelaTemporaria;
    par.modelo = ModeloOS{os_form_grande, cfg.vUsaMapa, vImprimeLocalizacao, false};
    par.Tipo_Rota_Leit = Tipo_Rota_Leit;
    par.vOcorrenciaInvertido = invertido;
    par.vOcorrenciaVirada = virada;
    par.dadosHD = false;
    // The template is chosen once the rows exist: vImprimeCanhoto began this run as false and is
    // passed here as the section 23 choice.
    const QString modelo = EscolheModeloPainel(
        os_form_grande, mapa, vistoria,
        [&] { return LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 32).trimmed() == "SIM"; },
        impressao.vImprimeCanhoto);
    const DestinoImpPainel destino(RptPrint);
    return p([&] {
        // Every row of the table carries the reprint mark or none, and it has to be in place
        // before the report reads the rows.
        cr.exec("UPDATE " + tabReq(cr, vTabelaTemporaria) + " SET campo04 = ?",
                {reimpressao ? QString("REIMPRESSAO") : QString()});
        ConfiguraRelatorioOS(RptPrint, par, TrabalhoOS{modelo, {}});
        destino.aplica(RptPrint);
        RptPrint.PrintReport();
    }) || falhou();
}

} // namespace rq::painel
