/*
 * Prints the service orders of one request by filling a temporary table and running a report over
 * it. The preparation selects the orders, asks through the caller's callbacks where needed, and
 * writes one line per order with its crew and additional data. The report template is chosen
 * afterwards, because the choice depends on a flag in the state that the preparation has filled. A
 * false result means that nothing was printed, either because no order matched or because a
 * question was declined.
 */
#include "orders/supervision/impressao_supervisao.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/issue/impressao_os.h"

namespace rq::supervisao {

bool PreparaImpressaoSupervisao(db::Connection &cr, TabelaImpressaoOS &t, const ImpressaoSupervisao &a,
                                bool reimpressao, qint32 numOS, qint16 anoOS, qint32 numRequerimento,
                                const QString &dataRef)
{
    // A number issued twice: the request's own order alone.
    const db::Rows ordens = cr.query("SELECT * FROM OS WHERE tipo IN (0, 1) AND num_os = ? AND ano_os = ? "
                                     "AND num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('0', '4')",
                                     {numOS, anoOS, numRequerimento, dataRef.trimmed()});
    // Tested before the table is emptied, so a call that finds nothing leaves the earlier contents
    // alone.
    if (ordens.isEmpty())
        return false;
    t.nome = a.tabela;
    t.os_form_grande = a.os_form_grande;
    t.reiniciaRun();
    // The table holds one run at a time. This also removes lines left by a run that stopped
    // halfway at a declined question.
    cr.exec("DELETE FROM " + TabelaRequerimento(cr, a.tabela));
    bool perguntouIndeferida = false;
    for (const db::Row &o : ordens) {
        // Asked once per run, however many such orders there are. A callback that was not supplied
        // counts as a "no" and ends the preparation.
        if (o.text("situacao").trimmed() == "4" && !perguntouIndeferida) {
            perguntouIndeferida = true;
            if (!a.perguntaIndeferida || !a.perguntaIndeferida())
                return false;
        }
        DadosLinhaOS d;
        d.numRequerimento = qint32(o.integer("num_requerimento"));
        d.dataRef = o.text("data_ref_requerimento").trimmed();
        d.numOS = qint32(o.integer("num_os"));
        d.anoOS = qint16(o.integer("ano_os"));
        d.debitos = false;
        const db::Rows r = cr.query("SELECT r.situacao, r.data_requerimento, r.cod_ligacao, r.tipo_requerimento, "
                                    "t.corte_relig FROM Requerimento r JOIN Tipo_requerimento t "
                                    "ON t.cod_requerimento = r.tipo_requerimento "
                                    "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ?",
                                    {d.numRequerimento, d.dataRef});
        if (!r.isEmpty()) {
            const db::Row &q = r.front();
            const int situacao = int(q.integer("situacao"));
            // This question is asked for each order whose request is in one of these two
            // situations; here too a missing callback means "no".
            if ((situacao == 96 || situacao == 97) && (!a.perguntaNova || !a.perguntaNova()))
                return false;
            d.tipoRequerimento = int(q.integer("tipo_requerimento"));
            d.codLigacao = qint32(q.integer("cod_ligacao"));
            d.dataRequerimento = q.value("data_requerimento");
            d.religacao = q.text("corte_relig").trimmed() == "R";
            d.corteAntes = true;
        }
        Grava_LinhaReimpressaoOS(cr, t, d, t.os_form_grande.trimmed() == "3");
        // Must follow the line's insertion, since it finds that line by t.vIndice padded to ten
        // digits: 42 is looked up as 0000000042.
        cr.exec("UPDATE " + TabelaRequerimento(cr, a.tabela) + " SET campo08 = ? WHERE indice = ?",
                {Busca_EquipeOS(d.numOS, d.anoOS), zeros(t.vIndice, 10)});
        // Clears the print mark only where the note is exactly IMPRIMIR, so any other note on the
        // order is kept.
        cr.exec("UPDATE OS SET observacao = '' WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                "data_ref_requerimento = ? AND observacao = 'IMPRIMIR'",
                {d.numOS, d.anoOS, o.value("num_requerimento"), o.value("data_ref_requerimento")});
        PreencheCadLote(cr, t, d.tipoRequerimento, d.numRequerimento, d.codLigacao, d.dataRef, d.numOS, d.anoOS);
        if (d.numRequerimento > 0)
            Verifica_DadosAdicionaisOS(cr, t, d.numRequerimento, d.dataRef);
    }
    // Has no condition on purpose of the whole run: every line gets the reprint label, or has it
    // emptied, so it must come after the loop has written them all.
    cr.exec("UPDATE " + TabelaRequerimento(cr, a.tabela) + " SET campo04 = ?",
            {reimpressao ? QString("REIMPRESSAO") : QString()});
    return true;
}

QString ModeloImpressaoSupervisao(const ImpressaoSupervisao &a, const TabelaImpressaoOS &t)
{
    // Needs the same t that PreparaImpressaoSupervisao has filled, as vImprimeCanhoto takes part
    // in the choice of template.
    return EscolheModeloOS(ModeloOS{a.os_form_grande, false, false, false}, t.vImprimeCanhoto, false);
}

bool Imprime_OSSupervisao(rpt::Relatorio &RptPrint, const ImpressaoSupervisao &a, bool reimpressao, qint32 numOS,
                          qint16 anoOS, qint32 numRequerimento, const QString &dataRef)
{
    db::Connection &cr = ConexaoRequerimento();
    db::Connection &cc = ConexaoContas();
    TabelaImpressaoOS t;
    // Comes first because the report reads the table filled here, and the template depends on t.
    // On false the report object has not been touched.
    if (!PreparaImpressaoSupervisao(cr, t, a, reimpressao, numOS, anoOS, numRequerimento, dataRef))
        return false;
    ParametrosRelatorioOS par;
    par.pasta = estado().DirExe_Requerimento;
    par.tabela = a.tabela;
    par.modelo = ModeloOS{a.os_form_grande, false, false, false};
    par.Tipo_Rota_Leit = a.Tipo_Rota_Leit;
    // These two marks are read through the accounts connection, while the orders and the temporary
    // table use the requests one.
    par.vOcorrenciaInvertido = OcorrenciaMarcada(cc, "hidrInvertido");
    par.vOcorrenciaVirada = OcorrenciaMarcada(cc, "ViradaHidr");
    ConfiguraRelatorioOS(RptPrint, par, TrabalhoOS{ModeloImpressaoSupervisao(a, t), {}});
    RptPrint.PrintReport();
    return true;
}

} // namespace rq::supervisao
