/*
 * Fills the shared table TEMPORARIOREQ with report lines, prints the critique of a return and
 * searches back for a month without critiques. Both fills work alike: they empty the table, read
 * their source rows and insert numbered lines. A fill therefore wipes the lines of the one before
 * it, which must be printed first. The print at the end of a return takes its table from
 * EstadoBaixa instead, and uses up the file name held there.
 */
#include "orders/returns/relatorio_critica.h"

#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/returns/critica.h"
#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QDateTime>

namespace rq::retorno {

namespace {

// "yyyymm" as "mm/yyyy".
QString rcMesAno(const QString &anoMes) { return anoMes.mid(4, 2) + "/" + anoMes.left(4); }

} // namespace

// Inner quotes are doubled so that the text cannot end the literal early: copo d'água becomes
// 'copo d''água'.
QString LiteralFormula(const QString &texto) { return "'" + QString(texto).replace("'", "''") + "'"; }

int MontaCriticaPeriodo(db::Connection &c, const QDate &inicial, const QDate &final, bool agrupado, QString *lotes)
{
    const QString temp = tabReq(c, "TEMPORARIOREQ");
    c.exec("DELETE FROM " + temp);
    // A row carries the batch's or the processing month, not the request's:
    // of an order number issued twice it is the order its batch tagged.
    const QString de = " FROM " + tabReq(c, "OS_COLETORBAIXA_PROBL") + " p INNER JOIN " + tabReq(c, "OS") +
                       " o ON p.num_os = o.num_os AND p.ano_os = o.ano_os AND " +
                       coletor::OrdemDoLoteDoNumero(tabReq(c, "OS"), "o", "p.numarq", "p.dataprocarq") +
                       " WHERE o.data_os_executado BETWEEN ? AND ?";
    const db::Binds periodo{QDateTime(inicial, QTime(0, 0)), QDateTime(final, QTime(0, 0))};
    const db::Rows linhas = c.query("SELECT p.numarq, p.num_os, p.ano_os, o.dv_os, p.obs, p.dataprocarq, p.TipoCritica, "
                                    "p.TipoRequerimento" +
                                        de + " ORDER BY p.ano_os, p.num_os",
                                    periodo);
    int n = 0;
    for (const db::Row &r : linhas) {
        // Zero padding makes the index sort as text in the order of insertion: "00000009" comes
        // before "00000010".
        const QString indice = zeros(++n, 8);
        if (agrupado) {
            const QString grupo = TextoGrupoCritica(int(r.integer("TipoCritica")));
            // Grouped lines show the order as one text, so order 123 of 2024 with digit 5 becomes
            // "000123.2024-5", while valor06 keeps the bare number. Campo02 stays null for
            // EmExecucao and for a kind without a group text.
            c.exec("INSERT INTO " + temp +
                       " (Indice, Campo01, Campo02, campo03, campo10, valor06) VALUES (?, ?, ?, ?, ?, ?)",
                   {indice,
                    zeros(r.integer("num_os"), 6) + "." + zeros(r.integer("ano_os"), 4) + "-" +
                        QString::number(r.integer("dv_os")),
                    grupo.isEmpty() || r.integer("TipoCritica") == EmExecucao ? QVariant() : QVariant(grupo),
                    r.text("TipoRequerimento").toUpper().trimmed().left(50), r.text("obs").toUpper().trimmed().left(255),
                    r.value("num_os")});
        } else {
            // Batch lines carry the month and batch instead, "202407" and 12 as "07/2024" and
            // "012", and the order as three separate values.
            c.exec("INSERT INTO " + temp +
                       " (Indice, Campo01, Campo02, Campo06, valor06, valor07, valor08) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {indice, rcMesAno(r.text("dataprocarq")), zeros(r.integer("numarq"), 3),
                    r.text("obs").toUpper().left(255), r.value("num_os"), r.value("ano_os"), r.value("dv_os")});
        }
    }
    // The same FROM text and dates as above keep this list in step with the lines; a change to the
    // filter reaches both. DISTINCT names a batch once however many critiques it has.
    if (lotes) {
        QStringList l;
        for (const db::Row &r : c.query("SELECT DISTINCT p.numarq" + de + " ORDER BY p.numarq", periodo))
            l << r.text("numarq");
        *lotes = l.join(", ");
    }
    return n;
}

int MontaReqConcluidos(db::Connection &c, const QString &anoMes)
{
    const QString temp = tabReq(c, "TEMPORARIOREQ");
    c.exec("DELETE FROM " + temp);
    int n = 0;
    for (const db::Row &q : c.query("SELECT Num_requerimento FROM " + tabReq(c, "TempReqRemoto") +
                                        " WHERE Situacao = 'F' AND Data_ref = ? ORDER BY Num_requerimento",
                                    {anoMes})) {
        const db::Rows os = c.query("SELECT num_os, ano_os, dv_os FROM " + tabReq(c, "OS") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                        "ORDER BY ano_os, num_os LIMIT 1",
                                    {q.value("Num_requerimento"), anoMes});
        // A request without an order writes no line and takes no index, so the numbering has no
        // gaps and the result counts written lines, not requests.
        if (os.isEmpty())
            continue;
        const db::Row &o = os.first();
        c.exec("INSERT INTO " + temp + " (Indice, Campo01, campo10) VALUES (?, ?, ?)",
               {zeros(++n, 10), o.text("num_os") + o.text("ano_os") + "-" + o.text("dv_os"),
                "OS baixada. Data ref.: " + rcMesAno(anoMes)});
    }
    return n;
}

// With "15/07/2024" and "202407" the current database is probed first; if July has critiques, June
// is looked up in REQ062024. Without that database the answer is "01/07/2024", although July does
// have critiques. An unreadable date gives an empty text.
QString Busca_MesSemCritica(const QString &data, const QString &mesAberto)
{
    db::Connection &c = ConexaoRequerimento();
    QDate mes = QDate::fromString(data, "dd/MM/yyyy");
    if (!mes.isValid())
        return {};
    // Starting from day 1 keeps each step back on the first of a month, which is also the day
    // returned.
    mes = QDate(mes.year(), mes.month(), 1);
    for (;;) {
        const QString anoMes = mes.toString("yyyyMM");
        QString banco;
        if (anoMes != mesAberto) {
            banco = "REQ" + mes.toString("MMyyyy");
            // Checked before the copy is opened; this is also what ends the walk when each month
            // so far had critiques.
            if (!c.databaseExists(banco))
                return mes.addMonths(1).toString("dd/MM/yyyy");
        }
        QVariant achou;
        // The table name goes without tabReq here because this text runs on a connection opened on
        // the month's own database.
        const QString sql = "SELECT 1 FROM OS_COLETORBAIXA_PROBL WHERE dataprocarq = ? LIMIT 1";
        if (banco.isEmpty()) {
            achou = c.scalar("SELECT 1 FROM " + tabReq(c, "OS_COLETORBAIXA_PROBL") + " WHERE dataprocarq = ? LIMIT 1",
                             {anoMes});
        } else {
            // A month-closing copy is a database of its own.
            db::Connection copia(c.params(), banco, {});
            copia.open();
            achou = copia.scalar(sql, {anoMes});
        }
        if (!achou.isValid())
            return mes.toString("dd/MM/yyyy");
        mes = mes.addMonths(-1);
    }
}

bool Imprime_RelatorioCritica(EstadoBaixa &e, rpt::Relatorio &RptPrint)
{
    // Asked before anything is touched, so a cancelled print leaves both the report and the
    // remembered file name as they were.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return false;
    const Estado &es = estado();
    RptPrint.Reset();
    // Read before the name is cleared below; without a name the title shows the batch number, 12
    // as "0012".
    const QString arquivo =
        e.vRetorno.vArquivoRetorno.isEmpty() ? zeros(e.vRetorno.vNumArq, 4) : e.vRetorno.vArquivoRetorno;
    RptPrint.setFormula(1, "vcabecrelcritica = " + LiteralFormula(u("Baixa de OS via coletor - Arquivo nº:") + arquivo));
    RptPrint.setFormula(2, "vcabecrelremoto = 'O.S On-line'");
    RptPrint.setReportFileName(es.DirExe_Requerimento + "\\requerimentoRemotoCritica.rpt");
    RptPrint.setDataFile(0, Monta_NomeTabela(es.NomeBancodeDados_Requerimento, e.vTabelaTemporaria));
    // Only data file 0 is used; the other positions are blanked so that no table name stays in
    // them.
    for (int i = 1; i <= 7; ++i)
        RptPrint.setDataFile(i, QString());
    Conecta_Relatorio(RptPrint);
    Define_SubRelatorioImpressao(RptPrint, "Cabec");
    RptPrint.setDestination(destino);
    // Forgotten once the title holds it, so a later print shows the batch number unless a new name
    // has been set.
    e.vRetorno.vArquivoRetorno.clear();
    RptPrint.PrintReport();
    return true;
}

} // namespace rq::retorno
