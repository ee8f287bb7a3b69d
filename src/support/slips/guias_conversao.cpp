/*
 * Reads the converted slips from the view in two ways: as finished texts for the grid, and as one
 * INSERT from a SELECT that fills TEMPORARIO for the print. Both use the same filter and the same
 * order. The formatting exists twice, in C++ and in SQL, so a change to a column has to be made in
 * both.
 */
#include "support/slips/guias_conversao.h"

#include "common/regras.h"
#include "common/sqlformatos.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"

namespace rq::suporte {

namespace {

// The search's order, which the print's row numbers follow.
const QString kOrdemGuiasG = "num_guia NULLS FIRST, num_requerimento NULLS FIRST, data_ref_requerimento NULLS FIRST";

QString diaG(const db::Row &r, int i)
{
    const QDateTime d = r.wallClockAt(i);
    // A null or unreadable date becomes an empty text.
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

} // namespace

bool ExisteViewConversao(db::Connection &contas) { return contas.viewExists(kViewGuiasConversao); }

QVector<LinhaGuia> BuscaGuiasConversao(db::Connection &contas, qint64 inicio, qint64 fim, int ano)
{
    QVector<LinhaGuia> out;
    const db::Rows rows = contas.query(
        "SELECT num_guia, ano, num_requerimento, data_ref_requerimento, data_requerimento, cod_ligacao, "
        "nome_requerente, ObservacaoReq, valor, dt_venc, dt_pagto, cod_banco, cod_agencia, situacao FROM " +
            kViewGuiasConversao + " WHERE num_guia BETWEEN ? AND ? AND ano = ? ORDER BY " + kOrdemGuiasG,
        {inicio, fim, ano});
    for (const db::Row &r : rows) {
        const QString ref = r.textAt(3).trimmed();
        // The second text joins request number and reference: number 123 with reference "202403"
        // gives "00123.032024". A null value in column 8 leaves its cell empty, while the raw
        // value is kept beside the texts.
        out.push_back({{r.textAt(0).trimmed() + "/" + r.textAt(1).trimmed(),
                       QString("%1").arg(r.integerAt(2), 5, 10, QChar('0')) + "." + ref.right(2) + ref.left(4),
                       diaG(r, 4), r.textAt(5).trimmed(), r.textAt(6).trimmed(), r.textAt(7).trimmed(),
                       r.at(8).isNull() ? QString() : FormataNumero(db::Dinheiro::deVariant(r.at(8)), 2, true),
                       diaG(r, 9), diaG(r, 10), r.textAt(11).trimmed(), r.textAt(12).trimmed(),
                       r.textAt(13).trimmed()},
                       r.at(8)});
    }
    return out;
}

void GravaTemporarioGuias(db::Connection &contas, qint64 inicio, qint64 fim, int ano)
{
    // Another workstation's report in TEMPORARIO is not emptied under it.
    std::unique_ptr<db::Reserva> trava = SeguraTabelaTrabalho(contas, "ctrl_temporario");
    const db::Dialect &d = contas.dialect();
    // In SQL a null operand makes a whole || expression null, so each text falls back to '' before
    // it is joined.
    auto texto = [&](const QString &coluna) { return "COALESCE(TRIM(" + d.castText(coluna) + "), '')"; };
    auto dia = [&](const QString &coluna) { return "COALESCE(" + Formata_DataSQL(6, coluna, &d) + ", '')"; };
    // The grid's texts, made by the database from the view in one statement.
    const QString ref = texto("data_ref_requerimento");
    // The last two characters of the reference are taken by length: for "202403" SUBSTR starts at
    // 6 - 1 = 5 and gives "03", then the first four follow. ROW_NUMBER is computed in the inner
    // query, and ZerosSQL turns it into the ten-digit Indice.
    const QString sql =
        "INSERT INTO TEMPORARIO (Indice, Campo01, Campo02, campo03, campo04, campo05, memo01, valor01, Campo06, "
        "campo07, campo08, campo09, campo10) SELECT " +
        ZerosSQL(d, "posicao", 10) + ", " + texto("num_guia") + " || '/' || " + texto("ano") + ", " +
        ZerosSQL(d, "COALESCE(num_requerimento, 0)", 5) + " || '.' || SUBSTR(" + ref + ", LENGTH(" + ref +
        ") - 1, 2) || SUBSTR(" + ref + ", 1, 4), " + dia("data_requerimento") + ", " + texto("cod_ligacao") + ", " +
        texto("nome_requerente") + ", " + texto("ObservacaoReq") + ", valor, " + dia("dt_venc") + ", " +
        dia("dt_pagto") + ", " + texto("cod_banco") + ", " + texto("cod_agencia") + ", " + texto("situacao") +
        " FROM (SELECT v.*, ROW_NUMBER() OVER (ORDER BY " + kOrdemGuiasG + ") posicao FROM " + kViewGuiasConversao +
        " v WHERE num_guia BETWEEN ? AND ? AND ano = ?) g";
    // Declared after the lock holder, so it is destroyed first: if something throws, the
    // transaction ends before the hold does.
    db::Transaction t(contas);
    contas.exec("DELETE FROM TEMPORARIO");
    contas.exec(sql, {inicio, fim, ano});
    // Done before the commit, so if this throws the commit is not reached.
    trava->renovaPor(contas);
    t.commit();
}

} // namespace rq::suporte
