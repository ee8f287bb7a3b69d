/*
 * Answers separate questions for the registration change, each with its own queries and no state
 * kept between calls. Request types and saved requests are read through one connection, while
 * customers, bills, batches and routes come through the other; the route check needs both, finding
 * the customer first and then the route. The overdue check takes its cut-off day as an argument,
 * which the date look-up can supply. One routine writes: it empties and refills the print work
 * table.
 */
#include "requests/registration/consultas_altcad.h"

#include "common/regras.h"
#include "requests/misc/impressao.h"

namespace rq::altcadinteg {

QStringList TiposAlteracao(db::Connection &rc)
{
    QStringList out;
    // Trimmed here because TipoPorDescricao compares against the trimmed column, so a description
    // picked from this list finds its type again.
    for (const db::Row &r :
         rc.query("SELECT Descricao FROM Tipo_Requerimento WHERE tipo = 0 AND situacao = 'A' ORDER BY cod_requerimento"))
        out << r.text("Descricao").trimmed();
    return out;
}

std::optional<db::Row> TipoPorCodigo(db::Connection &rc, qint64 codigo)
{
    const db::Rows r = rc.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

std::optional<db::Row> TipoPorDescricao(db::Connection &rc, const QString &descricao)
{
    // Only the column is trimmed; the text searched for is bound as given and must come without
    // outer blanks.
    const db::Rows r =
        rc.query("SELECT * FROM Tipo_Requerimento WHERE " + rc.dialect().ciEquals("TRIM(descricao)", "?"), {descricao});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

QDate DataCorteDebito(db::Connection &k, const QDate &hoje)
{
    const QVariant ult = k.scalar("SELECT MAX(dt_pagto) FROM capa_lote WHERE situacao = 1");
    const QDateTime d = ParaDataHora(ult);
    // MAX over no rows still returns one row holding NULL, so the test is on the value and not on
    // the row count.
    if (ult.isNull() || !d.isValid())
        return hoje;
    // With a last paid batch of 10/05/2024 and 3 days in the parameter, the result is 07/05/2024;
    // 0 is the fallback passed for the parameter.
    const qint64 sub = k.scalar("SELECT SubDiasUltLoteAtualiz FROM Controle WHERE cod_controle = 1", {}, 0).toLongLong();
    return d.date().addDays(-sub);
}

bool FaltaMascaraConta(db::Connection &k, int banco)
{
    const db::Rows r = k.query("SELECT Mascara_ContaCorrente FROM banco WHERE cod_banco = ? AND cod_agencia = 0", {banco});
    if (r.isEmpty())
        return false;
    // A null mask and one of zero or less both count as not set.
    return r.front().isNull("Mascara_ContaCorrente") || r.front().integer("Mascara_ContaCorrente") <= 0;
}

bool RecadastroPendenteColetor(db::Connection &k, qint64 codLigacao)
{
    // Sorts the latest import first and keeps one row. NULLS LAST matters because a descending
    // sort may otherwise put undated imports on top. The checks come after the limit, so an older
    // open re-registration does not count.
    const db::Rows r = k.query(
        "SELECT rd.tipo_reg, rc.situacao FROM recad_dados rd INNER JOIN RECAD_CONTROLE rc ON rd.ciclo = "
        "rc.ciclo AND rd.num_arq = rc.num_arq AND rd.ano_arq = rc.ano_arq WHERE rd.cod_ligacao = ? ORDER BY "
        "rc.data_import DESC NULLS LAST, rd.tipo_reg DESC, rd.ciclo DESC, rd.ano_arq DESC, rd.num_arq DESC "
        "LIMIT 1",
        {codLigacao});
    return !r.isEmpty() && r.front().text("situacao").trimmed() == "0" && r.front().integer("tipo_reg") == 1;
}

std::optional<db::Row> DevedorDoCpf(db::Connection &k, const QString &cpf, const QString &digitos, const QDate &corte)
{
    // The document is compared in both forms because it may be stored with or without punctuation.
    // The end-of-day time makes a bill due on the cut-off day at midnight count: for 07/05/2024
    // that day is included and 08/05/2024 is not.
    const db::Rows r =
        k.query("SELECT cod_ligacao, dv_ligacao, nome, doc_cic FROM " + tabContas(k, "Usuario") +
                    " WHERE cod_ligacao IN (SELECT cod_ligacao FROM " + tabContas(k, "ESPELHO_CONTA") +
                    " WHERE situacao = '0' AND dt_prorrog < ?) AND (TRIM(doc_cic) = ? OR TRIM(doc_cic) = ?) LIMIT 1",
                {QDateTime(corte, QTime(23, 59, 59)), cpf, digitos});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

bool RotaEmLeitura(db::Connection &rc, db::Connection &k, qint32 numero, const QString &referencia,
                   const QString &tipoRota)
{
    // A request that is not found becomes connection 0, and the route queries then search for that
    // code.
    const qint64 cod = rc.scalar("SELECT cod_ligacao FROM Requerimento WHERE num_requerimento = ? AND "
                                 "data_ref_requerimento = ?",
                                 {numero, referencia.trimmed()})
                           .toLongLong();
    const QString usuario = tabContas(k, "USUARIO"), rota = tabContas(k, "ROTA_LEITURA");
    // Zone, sub-zone and sector must match one and the same route row, hence the join; type "1"
    // below needs only the zone.
    if (tipoRota.trimmed() != "1")
        return k.scalar("SELECT RT.quadrante_zona FROM " + rota + " RT INNER JOIN " + usuario +
                            " US ON US.quadrante_zona = RT.quadrante_zona AND US.sub_quadrante_rota = "
                            "RT.sub_quadrante_rota AND US.setor = RT.setor WHERE US.cod_ligacao = ? AND RT.situacao = "
                            "'3' LIMIT 1",
                        {cod})
            .isValid();
    return k.scalar("SELECT quadrante_zona FROM " + rota + " WHERE situacao = '3' AND quadrante_zona IN (SELECT "
                                                            "quadrante_zona FROM " +
                        usuario + " WHERE cod_ligacao = ?) LIMIT 1",
                    {cod})
        .isValid();
}

void PreparaFormulario(db::Connection &rc, qint32 numero, const QString &referencia)
{
    // Clears the whole table before looking for the request, so an unknown request leaves it empty
    // instead of showing the previous form's rows.
    rc.exec("DELETE FROM TemporarioReq5");
    const db::Rows r = rc.query("SELECT cod_ligacao FROM Requerimento WHERE num_requerimento = ? AND "
                                "data_ref_requerimento = ?",
                                {numero, referencia});
    if (!r.isEmpty())
        diversos::PreencheCadLote(rc, numero, qint32(r.front().integer("cod_ligacao")), referencia, 1);
}

} // namespace rq::altcadinteg
