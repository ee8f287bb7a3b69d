/*
 * Gathers the money side of one request from two connections and hands it back as texts ready to
 * show. LePagamento works in one pass: it adds up the reviewed bills, then the budget lines, takes
 * the discount off the total, picks the charging text and last walks the slips, whose payments
 * settle the amount due. The slips have to come last because they need the discounted total and
 * the amount due already worked out. The small helpers turn columns into amounts and dates, and
 * Busca_LocalPagto names the place where a slip was paid.
 */
#include "consult/consulta_pagamento.h"

#include "common/digitos.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QDateTime>

namespace rq::consulta {

namespace {

db::Dinheiro dinPG(const db::Row &r, const char *col) { return db::Dinheiro::deVariant(r.value(col)); }

// A value that gives no valid date becomes an empty text, so its cell shows blank.
QString dataPG(const db::Row &r, const char *col)
{
    const QDateTime d = ParaDataHora(r.value(col));
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

} // namespace

QString Busca_LocalPagto(db::Connection &contas, qint64 codigo)
{
    const db::Rows r = contas.query("SELECT DescLocal_arrecadPagto FROM " + TabelaContas(contas, "Local_ArrecadPagto") +
                                        " WHERE CodLocal_arrecadPagto = ?",
                                    {codigo});
    return r.isEmpty() ? QString() : r.front().text("DescLocal_arrecadPagto");
}

// `q` must carry the request's key, discount, charging type and number of instalments; `tipo` is
// read for emite_Conta alone. A box that gets no value has no entry in `caixas`, which a caller
// can tell from an empty text.
PagamentoConsulta LePagamento(db::Connection &req, db::Connection &contas, const db::Row &q, const db::Row &tipo)
{
    PagamentoConsulta p;
    const qint64 num = q.integer("num_requerimento");
    const QString ref = q.text("data_ref_requerimento").trimmed();
    auto &c = p.caixas;

    db::Dinheiro revisao;
    for (const db::Row &r : req.query("SELECT * FROM " + TabelaRequerimento(req, "OS_Adicional05") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                      {num, ref})) {
        p.revisao = true;
        const db::Dinheiro s = dinPG(r, "vr_agua") + dinPG(r, "vr_esgoto") + dinPG(r, "Vr_Multa") + dinPG(r, "Vr_Outros");
        revisao += s;
        // The number is cut into 5 characters, 6 characters and the last one: "123456789012" shows
        // as "12345.678901-2".
        const QString g = r.text("Num_guia");
        p.linhasRevisao << g.left(5) + "." + g.mid(5, 6) + "-" + g.right(1) + "   -> " +
                               FormataNumero(s, 2, true).rightJustified(13, ' ');
    }
    // Without reviewed bills the box gets no entry, rather than a zero.
    if (p.revisao)
        c["txtTotal"] = FormataNumero(revisao, 2, true);

    db::Dinheiro total, parcelado;
    for (const db::Row &r : req.query("SELECT b.qtde, b.valor, b.valor_parcelado, s.cod_servico, s.Tipo, s.nome_servico, "
                                      "s.converte_hora FROM " + TabelaRequerimento(req, "Orcamento") + " b LEFT JOIN " +
                                          TabelaRequerimento(req, "Servico") +
                                          " s ON s.cod_servico = b.cod_servico_e_outros WHERE b.num_requerimento = ? "
                                          "AND b.data_ref_requerimento = ? AND b.origem = 1 ORDER BY b.cod_servico_e_outros",
                                      {num, ref})) {
        const db::Dinheiro valor = dinPG(r, "valor");
        total += valor;
        parcelado += dinPG(r, "valor_parcelado");
        // The LEFT JOIN keeps budget lines whose service is not registered. Their value is already
        // in both sums, but without a name they get no line; testing this before the sums would
        // lower the total.
        if (r.isNull("cod_servico"))
            continue;
        const QString nome = r.text("Tipo") + " - " + r.text("nome_servico").trimmed().leftJustified(30, ' ');
        const QString vl = FormataNumero(valor, 2, true).rightJustified(12, ' ');
        if (r.text("Tipo") == "S" && r.text("converte_hora") == "S") {
            // The two decimals go behind the colon as they stand: 2.30 is formatted "2,30", padded
            // to "02,30" and shown as "02:30". Seven blanks and these five characters fill the
            // same 12 columns as a plain quantity.
            const QString h = FormataNumero(dinPG(r, "qtde"), 2, false).rightJustified(5, '0');
            p.servicos << nome + QString(7, ' ') + h.left(2) + ":" + h.right(2) + vl;
        } else {
            p.servicos << nome + FormataNumero(dinPG(r, "qtde"), 2, true).rightJustified(12, ' ') + vl;
        }
    }
    const db::Dinheiro desconto = dinPG(q, "desconto");
    // The discount is a percentage and both factors are in ten-thousandths, so dividing by 1000000
    // removes one scale of 10000 and the 100 of the percentage. 200.00 at 10% is 2000000 * 100000
    // / 1000000 = 200000, that is 20.00, leaving 180.00. `parcelado` is not discounted here.
    if (!desconto.zero())
        total = total - db::Dinheiro::deDecimos4(total.decimos4() * desconto.decimos4() / 1000000).arredondado(2);

    const QString espelho = TabelaRequerimento(req, "Espelho_Conta");
    const int cobranca = int(q.integer("Tipo_Cobranca"));
    const qint64 parcelas = q.integer("parcelas");
    switch (cobranca) {
    case 0:
        c["TxtTipo_cobranca"] = rq::u("SEM COBRANÇA");
        break;
    case 1:
        // No instalments reads the same as a single one.
        if (parcelas <= 1) {
            c["TxtTipo_cobranca"] = rq::u("COBRANÇA IMEDIATA");
        } else {
            const qint64 n = req.scalar("SELECT COUNT(*) FROM " + espelho +
                                            " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0",
                                        {num, ref}, 0)
                                 .toLongLong();
            // One slip: the other instalments go on the water bill; none or several are slips.
            c["TxtTipo_cobranca"] = n == 1 ? rq::u("COBRANÇA PARCELADA - PARCELA NA CONTA ÁGUA")
                                           : rq::u("COBRANÇA PARCELADA - PARCELA VIA BOLETO");
        }
        break;
    case 2:
        c["TxtTipo_cobranca"] = rq::u("COBRANÇA IMEDIATA E OS PARCELADA");
        break;
    case 3:
        c["TxtTipo_cobranca"] = rq::u("COBRANÇA EFETUADA NO RUVADO V ERORIZA");
        break;
    default:
        break;
    }
    // Tested after the discount, so a total discounted to zero counts as no amounts when nothing
    // is in instalments. The dashes then replace the charging text chosen above.
    const bool semValores = total.zero() && parcelado.zero();
    // What the amount due box holds, as an amount ("-" counts as 0).
    db::Dinheiro aPagar;
    // While true, the box keeps its dash to the end; a paid slip of a request with instalments
    // turns it off.
    bool aPagarTraco = false;
    if (semValores) {
        for (const char *n : {"TxtValor", "TxtValor_a_pagar", "Txtdesconto", "TxtParcelas", "TxtTipo_cobranca"})
            c[n] = "-";
        aPagarTraco = true;
    } else {
        c["TxtValor"] = FormataNumero(total, 2, true);
        if (cobranca == 0)
            aPagar = db::Dinheiro();
        else if (cobranca == 1) {
            // For this charging type emite_Conta decides: "B" or "X" makes the whole total due,
            // anything else the instalment value.
            const QString emite = tipo.text("emite_Conta").trimmed();
            aPagar = emite == "B" || emite == "X" ? total : parcelado;
        } else if (cobranca == 2 || cobranca == 3)
            aPagar = parcelado;
        if (cobranca >= 0 && cobranca <= 3)
            c["TxtValor_a_pagar"] = FormataNumero(aPagar, 2, true);
        c["Txtdesconto"] = desconto.zero() ? QString("-") : FormataNumero(desconto, 2, false);
        if (parcelas == 0) {
            c["TxtParcelas"] = "-";
            aPagar = db::Dinheiro();
            c["TxtValor_a_pagar"] = "0,00";
        } else {
            c["TxtParcelas"] = zeros(parcelas, 2);
        }
    }

    db::Dinheiro pago;
    // What remains after the first instalment, fixed before the loop because the loop changes
    // aPagar. Three instalments of 30.00 give 60.00; one or none gives zero.
    const db::Dinheiro inicio = aPagar * qMax<qint64>(parcelas - 1, 0);
    for (const db::Row &r : req.query("SELECT * FROM " + espelho +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0 "
                                          "ORDER BY indice",
                                      {num, ref})) {
        GuiaConsulta g;
        g.tipo = int(r.integer("Tipo"));
        g.indice = int(r.integer("Indice"));
        g.num = qint32(r.integer("Num_requerimento"));
        g.ref = r.text("Data_ref_requerimento").trimmed();
        g.dv = int(r.integer("dv_guia"));
        const db::Dinheiro valor = dinPG(r, "valor");
        auto &k = g.celulas;
        // Type 1, index 2, number 123, reference "202403" and check digit 7 give
        // "10200123.032024-7".
        k[0] = QString::number(g.tipo) + zeros(g.indice, 2) + zeros(g.num, 5) + "." + g.ref.right(2) + g.ref.left(4) +
               "-" + QString::number(g.dv);
        k[1] = FormataNumero(valor, 2, true);
        k[2] = dataPG(r, "Dt_venc");
        const QString sit = r.text("situacao").trimmed();
        if (sit == "B") {
            k[3] = dataPG(r, "Dt_pagto");
            k[4] = zeros(r.integer("Cod_banco"), 3) + "-" + zeros(r.integer("Cod_agencia"), 4);
            pago += valor;
            // Starts again from `inicio` for each paid slip, so the last paid one decides aPagar.
            // A single instalment of 50.00 gives 0 - 50.00, and that negative sign makes the final
            // step show zero.
            if (parcelas > 0) {
                c["TxtValor_a_pagar"] = FormataNumero(inicio - valor, 2, true);
                aPagar = inicio - valor;
                aPagarTraco = false;
            }
        } else if (sit == "Z") {
            k[3] = "-----------";
            k[4] = "DIVIDA ATIVA";
        }
        // A place that cannot be read leaves only this slip's place empty.
        Protecao local;
        local([&] { k[6] = Busca_LocalPagto(contas, r.integer("CodLocal_arrecadPagto")); });
        // Matched by type and index as well as by request, so each slip gets its own complement;
        // without a row the cell stays empty.
        const db::Rows f = req.query("SELECT complemento FROM " + TabelaRequerimento(req, "faturamento") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND "
                                         "indice = ? LIMIT 1",
                                     {g.num, g.ref, g.tipo, g.indice});
        if (!f.isEmpty())
            k[5] = f.front().text("complemento");
        p.guias << g;
    }
    // Settles the box: the total less the payments, or zero when aPagar fell below zero. A total
    // of 90.00 in three instalments of 30.00 with one paid leaves aPagar at 30.00, so the box
    // shows 60,00.
    if (!aPagarTraco)
        c["TxtValor_a_pagar"] = FormataNumero(aPagar < db::Dinheiro() ? db::Dinheiro() : total - pago, 2, true);
    // With amounts but no instalments, the unpaid rest is titled as cancelled: 100.00 with 40.00
    // paid gives "VALOR CANCELADO: 60,00".
    if (parcelas == 0 && !semValores && pago < total)
        p.tituloFrame = "VALOR CANCELADO: " + FormataNumero(total - pago, 2, true);
    return p;
}

} // namespace rq::consulta
