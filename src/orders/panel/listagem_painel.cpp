/*
 * Stores the panel's listing in a work table, words the header that tells which filters were in
 * force, and sets up the report that prints them. Rows arrive as maps keyed by column name, and
 * GravaListagem replaces the table's whole content with them. ConfiguraListagemPainel must be
 * given the same table name, as the report takes its lines from there, along with the finished
 * header text.
 */
#include "orders/panel/listagem_painel.h"

#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "platform/report/formula.h"

namespace rq::painel {

namespace {

// The work table's text columns and their widths.
const QList<QPair<QString, int>> &colunasListagem()
{
    // A width of -1 means the text is stored uncut. GravaListagem walks this list for both the
    // column names and the values, which keeps them in step.
    static const QList<QPair<QString, int>> c{
        {"campo01", 50},  {"campo02", 50},  {"campo03", 50},  {"campo04", 50},  {"campo05", 50},
        {"campo06", 150}, {"campo07", 150}, {"campo08", 150}, {"campo09", 150}, {"campo10", 150},
        {"memo01", -1},   {"memo02", -1},   {"memo03", -1}};
    return c;
}

// "ddmmyyyy" in any punctuation as dd/mm/yyyy; separators alone (an empty
// masked box) as nothing; anything else as typed.
QString dataCabecalhoListagem(const QString &texto)
{
    // "01/02/2024" becomes "01022024", eight digits, and is put together again as "01/02/2024".
    // "1/2/2024" leaves only six and comes back as typed.
    QString d = texto;
    d.remove('/');
    d = d.trimmed();
    if (d.isEmpty())
        return {};
    return d.size() == 8 && soDigitos(d) ? d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4) : texto.trimmed();
}

} // namespace

void GravaListagem(db::Connection &c, const QString &tabela, const QVector<LinhaListagem> &linhas)
{
    const QString t = tabReq(c, tabela);
    QStringList nomes{"indice", "valor12"};
    QStringList marcas{"?", "1"};
    for (const auto &col : colunasListagem()) {
        nomes << col.first;
        marcas << "?";
    }
    const QString sql = "INSERT INTO " + t + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")";
    // The deletion and the inserts form one transaction, committed only after the last row, so an
    // insert that throws never reaches the commit.
    db::Transaction tr(c);
    c.exec("DELETE FROM " + t);
    for (const LinhaListagem &l : linhas) {
        db::Binds b{zeros(l.linha, 6)};
        for (const auto &col : colunasListagem()) {
            // A key the caller left out gives empty text. Longer text is cut to the column's
            // width: 60 characters for `campo01` keep the first 50.
            const QString v = l.campos.value(col.first);
            b << (col.second > 0 ? v.left(col.second) : v);
        }
        c.exec(sql, b);
    }
    tr.commit();
}

QString CabecalhoListagem(const FiltrosListagem &f, bool completo)
{
    QString s = u("Período: ") + dataCabecalhoListagem(f.dataInicial) + " a " + dataCabecalhoListagem(f.dataFinal);
    s += f.somenteMonitoradas ? "; SOMENTE MONITORADAS" : "; TODAS REQ/OS";
    s += "; Grupo impr (" + f.grupos.join(", ") + ")";
    s += "; Subgrupo impr (" + f.subgrupos.join(", ") + ")";
    if (!f.grupoBairro.isEmpty())
        s += "; Grupo bairro (" + f.grupoBairro + ")";
    if (!completo)
        return s;
    if (f.emExecucao)
        s += u("; SOMENTE EM EXECUÇÃO");
    if (f.agendadas)
        s += "; SOMENTE AGENDADAS";
    if (f.prorrogadas)
        s += "; SOMENTE PRORROGADAS";
    if (f.vistorias)
        s += "; SOMENTE VISTORIAS";
    return s;
}

void ConfiguraListagemPainel(rpt::Relatorio &r, const QString &tabela, bool equipe, bool coletor,
                             const QString &cabecalho)
{
    const Estado &e = estado();
    r.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    r.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, tabela));
    // Clears the remaining slots, so that nothing set for an earlier report stays in use.
    for (int i = 2; i <= 10; ++i)
        r.setDataFile(i, QString());
    // The header is the clerk's choice of groups: quoted, it prints as typed.
    int i = 0;
    // `i` counts the formulas used. For the team listing the header takes index 0 and blanking
    // starts at 1; otherwise vusararq takes 0, the header 1, and blanking starts at 2.
    if (!equipe)
        r.setFormula(i++, QString("vusararq = '") + (coletor ? "S" : "N") + "'");
    r.setFormula(i++, "Cabecalho_Filtro = " + rpt::textoFormula(cabecalho));
    for (; i < rpt::kIndices; ++i)
        r.setFormula(i, QString());
    r.setReportFileName(e.DirExe_Requerimento +
                        (equipe ? "\\oslistagemMonitoramentoEquipe.rpt" : "\\oslistagemMonitoramento.rpt"));
    Conecta_Relatorio(r);
}

} // namespace rq::painel
