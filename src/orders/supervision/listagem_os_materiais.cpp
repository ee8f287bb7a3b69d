// The materials, services and fees of the listed work orders: in total, or
// order by order. Both replace the work table's standard rows.

#include "orders/supervision/listagem_os.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"

namespace rq::supervisao {

namespace {

// The type is compared trimmed and in upper case. The flag decides what an unknown type shows: the
// summary asks for a label, the detail for an empty text.
QString grupoServicoLM(const QString &tipo, bool outros)
{
    const QString t = tipo.trimmed().toUpper();
    if (t == "S")
        return u("SERVIÇOS");
    if (t == "M")
        return "MATERIAIS";
    if (t == "T")
        return "TAXAS";
    return outros ? u("NÃO IDENTIF.") : QString();
}

// Turns a null amount into 0, so the work table's numeric columns are always given a number.
QVariant dinheiroLM(const QVariant &v) { return v.isNull() ? QVariant(0) : v; }

} // namespace

// Joins the budget lines to the standard rows through valor06 (order number) and valor11 (year),
// so PreencheListagemOS must have written those rows first. Grouping includes the fixed price and
// the unit: one service name with two prices gives two rows. When nothing is found the table ends
// up empty and the answer is 0.
int ResumoMateriaisOS(db::Connection &req, const QString &tabela, const QString &descricao)
{
    const QString t = tabReq(req, tabela);
    const db::Rows r = req.query(
        "SELECT s.nome_servico, s.vl_fixo, s.unidade, s.tipo AS tipo_servico, ROUND(SUM(o.qtde), 4) AS qtde, ROUND(SUM(o.valor), 4) AS valor "
        "FROM " + t + " temp JOIN " + tabReq(req, "Orcamento") +
        " o ON temp.valor06 = o.num_os AND temp.valor11 = o.ano_os AND o.origem = 0 JOIN " + tabReq(req, "SERVICO") +
        " s ON o.cod_servico_e_outros = s.cod_servico "
        "GROUP BY s.nome_servico, s.vl_fixo, s.unidade, s.tipo ORDER BY s.nome_servico NULLS FIRST");
    // The query has to run before this point, as the delete removes the very rows it joins. Delete
    // and inserts share one transaction, so a failure does not leave a half-replaced table.
    db::Transaction tr(req);
    req.exec("DELETE FROM " + t);
    int n = 0;
    // The index is padded to ten digits so that sorting it as text follows the numbers:
    // "0000000002" comes before "0000000010".
    for (const db::Row &l : r)
        req.exec("INSERT INTO " + t +
                     " (indice, campo01, valor03, valor01, valor02, campo02, campo05, valor12, memo01) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
                 {zeros(++n, 10), l.text("nome_servico"), dinheiroLM(l.value("qtde")), dinheiroLM(l.value("valor")),
                  dinheiroLM(l.value("vl_fixo")), l.text("unidade").trimmed(), grupoServicoLM(l.text("tipo_servico"), true),
                  descricao});
    tr.commit();
    return n;
}

// Gives one row per budget line, in the listing's order and then by service name. The joins are
// all inner, so a line is left out when its request, street, district, locality or municipality is
// not found.
int DetalheMateriaisOS(db::Connection &req, const QString &tabela, const QString &descricao)
{
    const QString t = tabReq(req, tabela);
    const db::Rows r = req.query(
        "SELECT temp.valor06 AS num_os, temp.valor11 AS ano_os, temp.valor13 AS dv_os, u.cod_ligacao, "
        "os.data_os_emissao, l.Tipo AS tipo_logr, l.nome_logradouro, u.end_num_servico, b.nome_bairro, "
        "d.nome_localidade, m.nome_municipio, m.uf, s.tipo AS tipo_servico, s.nome_servico, o.qtde, o.valor FROM " +
        t + " temp JOIN " + tabReq(req, "Orcamento") +
        " o ON temp.valor06 = o.num_os AND temp.valor11 = o.ano_os AND o.origem = 0 JOIN " + tabReq(req, "SERVICO") +
        " s ON o.cod_servico_e_outros = s.cod_servico JOIN " + tabReq(req, "Requerimento") +
        " u ON temp.valor08 = u.num_requerimento AND temp.campo11 = u.data_ref_requerimento JOIN " +
        tabReq(req, "OS") + " os ON os.num_os = temp.valor06 AND os.ano_os = temp.valor11 JOIN " +
        tabContas(req, "logradouro") + " l ON u.end_servico = l.cod_logradouro JOIN " + tabContas(req, "bairro") +
        " b ON l.cod_bairro = b.cod_bairro JOIN " + tabContas(req, "localidade") +
        " d ON b.cod_localidade = d.cod_localidade JOIN " + tabContas(req, "municipio") +
        " m ON d.cod_municipio = m.cod_municipio WHERE TRIM(l.nome_logradouro) <> '' "
        "ORDER BY temp.indice, s.nome_servico NULLS FIRST");
    // Leaving before the delete is what keeps the standard rows in place when there is no detail;
    // the summary has no such exit.
    if (r.isEmpty())
        return 0;
    db::Transaction tr(req);
    req.exec("DELETE FROM " + t);
    int n = 0;
    // The order is written as number, year and check digit: 123, 2024 and 7 give "00123.2024-7".
    // Here valor02 is the quantity and valor03 the amount, whereas the summary stores the quantity
    // in valor03 and the amount in valor01, so the two layouts can't be swapped between templates.
    for (const db::Row &l : r)
        req.exec("INSERT INTO " + t +
                     " (indice, campo01, campo02, memo02, campo03, campo05, campo04, valor02, valor03, valor12, memo01) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)",
                 {zeros(++n, 10),
                  zeros(l.integer("num_os"), 5) + "." + zeros(l.integer("ano_os"), 4) + "-" +
                      QString::number(l.integer("dv_os")),
                  zeros(l.integer("cod_ligacao"), 5),
                  l.text("tipo_logr").trimmed() + " " + l.text("nome_logradouro").trimmed() + ", " +
                      l.text("end_num_servico").trimmed() + " - Bairro: " + l.text("nome_bairro").trimmed() +
                      " - Localidade: " + l.text("nome_localidade").trimmed() +
                      " - Municipio: " + l.text("nome_municipio").trimmed() + " - UF: " + l.text("uf").trimmed(),
                  l.isNull("data_os_emissao") ? QString() : l.dateTime("data_os_emissao").toString("dd/MM/yyyy"),
                  grupoServicoLM(l.text("tipo_servico"), false), l.text("nome_servico").left(50).trimmed(),
                  dinheiroLM(l.value("qtde")), dinheiroLM(l.value("valor")), descricao});
    tr.commit();
    return n;
}

} // namespace rq::supervisao
