/*
 * Lists the work orders of type 0 still to be carried out, for chosen request types and,
 * optionally, municipalities. One query picks the orders with their requests; each row then gets
 * its address by a further lookup, from the street tables or from the request's own address row.
 * Rows whose street cannot be found leave the list and become messages in `ruasAusentes`, so a
 * caller needs both parts of the result to account for every order found.
 */
#include "orders/supervision/os_arealizar.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "search/padrao.h"

namespace rq::supervisao {

namespace {

QString numeroCasaOSR(qint64 n) { return QString::number(n); }

} // namespace

ListaOSaRealizar OSaRealizar(db::Connection &req, const QList<int> &tipos, const QList<qint64> &municipios)
{
    ListaOSaRealizar out;
    // No types means an empty result, not every type; without this the condition below would
    // become an empty pair of parentheses.
    if (tipos.isEmpty())
        return out;
    db::Binds b;
    QStringList kinds;
    // The types are bound before the municipalities because their placeholders come first in the
    // statement.
    for (int t : tipos) {
        kinds << "t.tipo = ?";
        b << t;
    }
    QString sql = "SELECT r.end_servico, r.end_num_servico, r.end_compl_servico, r.dv_requerimento, "
                  "r.nome_requerente, r.data_ref_requerimento, r.num_requerimento, o.data_os_emissao, o.natureza, "
                  "o.situacao AS situacao_os, t.descricao, t.tipo FROM OS o JOIN Requerimento r ON "
                  "o.num_requerimento = r.num_requerimento AND o.data_ref_requerimento = r.data_ref_requerimento "
                  "JOIN Tipo_requerimento t ON r.tipo_requerimento = t.cod_requerimento WHERE o.Tipo = 0 AND "
                  "o.situacao IN ('0', '4') AND r.situacao IN (3, 91, 95) AND (" +
                  kinds.join(" OR ") + ")";
    if (!municipios.isEmpty())
        sql += " AND r.end_servico IN (SELECT l.cod_logradouro FROM " + tabContas(req, "Logradouro") + " l JOIN " +
               tabContas(req, "Bairro") + " ba ON l.cod_bairro = ba.cod_bairro JOIN " + tabContas(req, "Localidade") +
               " lc ON ba.cod_localidade = lc.cod_localidade WHERE lc.cod_municipio" + search::ListaIn(municipios, b) +
               ")";
    sql += " ORDER BY " + OrdemUltimaOS("o");
    for (const db::Row &r : req.query(sql, b)) {
        const qint64 rua = r.integer("end_servico");
        const qint32 num = qint32(r.integer("num_requerimento"));
        const QString ref = r.text("data_ref_requerimento").trimmed();
        LinhaOSaRealizar l;
        // A request typed with a free address has street 0: its address row says where.
        if (rua != 0) {
            // The join also requires the street's district to exist; a street without one counts
            // as not found.
            const db::Rows ruas = req.query("SELECT l.Tipo, l.nome_logradouro FROM " + tabContas(req, "Logradouro") +
                                                " l JOIN " + tabContas(req, "Bairro") +
                                                " ba ON l.cod_bairro = ba.cod_bairro WHERE l.cod_logradouro = ?",
                                            {rua});
            if (ruas.isEmpty()) {
                // Street 45 of request 12 in "202403" reads "(00045 - req. 000012-032024)".
                out.ruasAusentes << u("Erro ao localizar logradouro (") + zeros(rua, 5) + " - req. " + zeros(num, 6) +
                                        "-" + ref.right(2) + ref.left(4) + ")...!";
                continue;
            }
            l.endereco = ruas.front().text("Tipo").trimmed() + " " + ruas.front().text("nome_logradouro").trimmed() +
                         ", " + numeroCasaOSR(r.integer("end_num_servico")) + " " +
                         r.text("end_compl_servico").trimmed();
        } else {
            const db::Rows e = req.query("SELECT * FROM " + tabContas(req, "dadosadicionaisusuario11") +
                                             " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                             "tipo_reg = 1 LIMIT 1",
                                         {num, ref});
            // Without an address row the line is still listed, with an empty address, unlike a
            // missing street above.
            if (!e.isEmpty()) {
                const db::Row &a = e.front();
                const QString cep = a.text("Cep").trimmed();
                l.endereco = a.text("Tipo").trimmed() + " " + a.text("Logradouro").trimmed() + ", " +
                             numeroCasaOSR(a.integer("Numero")) + " " + a.text("complemento").trimmed() + " - " +
                             a.text("Bairro").trimmed() + " - " + a.text("Municipio").trimmed() + " - " +
                             a.text("UF") + " - CEP:" + (cep.isEmpty() ? QString("-") : cep);
            }
        }
        l.emissao = ParaDataHora(r.value("data_os_emissao")).date();
        // Type 3 shows the nature recorded on the order itself; the other types show the
        // description of the request type.
        l.requerimento = (r.integer("tipo") == 3 ? r.text("natureza") : r.text("descricao")).trimmed();
        // The number is padded to six digits here: 12, "202403" and 5 give "000012.032024-5".
        l.numero = zeros(num, 6) + "." + ref.right(2) + ref.left(4) + "-" + QString::number(r.integer("dv_requerimento"));
        l.requerente = r.text("nome_requerente").trimmed();
        // The query admits only situations '0' and '4', so "Indeferido" stands for '4'.
        l.situacao = r.text("situacao_os").trimmed() == "0" ? QString("-") : QString("Indeferido");
        out.linhas << l;
    }
    return out;
}

} // namespace rq::supervisao
