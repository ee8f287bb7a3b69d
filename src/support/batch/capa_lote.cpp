/*
 * Moves a bank batch to another key and takes slips off a batch cover, each inside one
 * transaction. Both read the covers again for writing before they decide, and update a cover by
 * its full stored key, credit date included. A refusal comes back as an enum value before the
 * commit; database errors other than a duplicate key on the move go up to the caller.
 */
#include "support/batch/capa_lote.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <QHash>

namespace rq::suporte {

namespace {

// A batch by its payment day (a stored time of day is kept), bank, agency and number.
const QString kDoLoteL = "dt_pagto >= ? AND dt_pagto < ? AND cod_banco = ? AND cod_agencia = ? AND lote = ?";

// The values follow the placeholders of kDoLoteL. For 05/03/2024 the range runs from 05/03 00:00
// up to, but not including, 06/03 00:00, so a cover stored at 14:30 is found.
db::Binds chaveL(const LoteBanco &l)
{
    const QDateTime dia(l.dtPagto, QTime(0, 0));
    return {dia, dia.addDays(1), l.banco, l.agencia, l.lote};
}

} // namespace

QString LoteBanco::texto() const
{
    // Bank 1, agency 23, number 4 on 5 March 2024 gives "05/03/2024-001-0023-04". The widths are
    // minimums: longer numbers are not cut.
    return dtPagto.toString("dd/MM/yyyy") + "-" + QString("%1").arg(banco, 3, 10, QChar('0')) + "-" +
           QString("%1").arg(agencia, 4, 10, QChar('0')) + "-" + QString("%1").arg(lote, 2, 10, QChar('0'));
}

bool BancoCadastrado(db::Connection &c, int banco, int agencia)
{
    return c.scalar("SELECT 1 FROM " + tabContas(c, "banco") +
                        " WHERE cod_banco = ? AND cod_agencia = ?",
                    {banco, agencia})
        .isValid();
}

Movimento AlteraCapaLote(db::Connection &c, const LoteBanco &atual, const LoteBanco &novo, const QString &copiaReq,
                         const QString &mesMostrado, const QString &janela)
{
    QStringList bancos;
    if (!copiaReq.isEmpty())
        bancos << copiaReq;
    bancos << c.ownDb();
    db::Transaction t(c);
    // The covers locked here are the ones moved, each by its whole key
    // (credit date included): a cover another workstation makes meanwhile
    // on the same day stays where it was made.
    QHash<QString, db::Rows> capas;
    // This loop finishes for every database before the first update, so a missing batch or a taken
    // key in the second one is found while the first is still unchanged.
    for (const QString &b : bancos) {
        capas[b] = db::Reserva::releParaGravar(c, "capa_lote", kDoLoteL, chaveL(atual), b);
        if (capas[b].isEmpty())
            return Movimento::AtualNaoAchado;
        if (c.scalar("SELECT 1 FROM " + c.tableName(b, "capa_lote") + " WHERE " + kDoLoteL, chaveL(novo)).isValid())
            return Movimento::NovoEmUso;
    }
    const QDateTime dia(novo.dtPagto, QTime(0, 0));
    // Five values for the five SET placeholders: payment and credit date both become the new day
    // at midnight, whatever the old credit date or time of day was.
    const db::Binds para{dia, dia, novo.banco, novo.agencia, novo.lote};
    const QString sets = " SET dt_pagto = ?, dt_credito = ?, cod_banco = ?, cod_agencia = ?, lote = ? WHERE ";
    try {
        for (const QString &b : bancos) {
            // Slips are moved by payment day and batch key, with no regard to which cover they
            // belong to, when the day has several.
            c.exec("UPDATE " + c.tableName(b, "espelho_conta") + sets + kDoLoteL, para + chaveL(atual));
            for (const db::Row &capa : capas[b])
                c.exec("UPDATE " + c.tableName(b, "capa_lote") + sets +
                           "dt_pagto = ? AND dt_credito = ? AND cod_banco = ? AND cod_agencia = ? AND lote = ?",
                       para + db::Binds{capa.value("dt_pagto"), capa.value("dt_credito"), atual.banco, atual.agencia,
                                        atual.lote});
        }
    } catch (const db::Error &e) {
        // The new batch's cover made by another workstation after the check.
        if (e.kind() != db::ErrorKind::Duplicate)
            throw;
        // Left without a commit, so updates already made in an earlier database of the loop are
        // not kept either.
        return Movimento::NovoEmUso;
    }
    // Written before the commit on the same connection, so the audit row and the move stand or
    // fall together.
    Grava_AuditoriaEm(c, "0", "366", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      "DATA REF.: " + mesMostrado + ", LOTE ATUAL: " + atual.texto() + " NOVO: " + novo.texto(), "0",
                      "N", operadorAuditoria(), estado().NomeExecutavel, janela);
    t.commit();
    return Movimento::Feito;
}

Ajuste AtualizaCapaLote(db::Connection &contas, const LoteBanco &l, int qtde, db::Dinheiro valor)
{
    db::Transaction t(contas);
    const db::Rows r = db::Reserva::releParaGravar(contas, "capa_lote", kDoLoteL, chaveL(l), contas.ownDb());
    if (r.isEmpty())
        return Ajuste::NaoAchado;
    const db::Row &capa = r.front();
    // Taking 3 slips and 120,00 off a cover of 10 slips and 500,00 leaves 7 and 380,00. Reaching
    // exactly zero is accepted, and the cover row then remains with zeros.
    const qint64 resta = capa.integer("Qtde_guia") - qtde;
    const db::Dinheiro sobra = db::Dinheiro::deVariant(capa.value("Valor_lote")) - valor;
    if (resta < 0 || sobra < db::Dinheiro())
        return Ajuste::Negativo;
    // The first cover found, by its whole key, as the clerk's one batch.
    contas.exec("UPDATE capa_lote SET Qtde_guia = ?, Valor_lote = ? WHERE dt_pagto = ? AND dt_credito = ? AND "
                "cod_banco = ? AND cod_agencia = ? AND lote = ?",
                {resta, sobra.paraBanco(), capa.value("dt_pagto"), capa.value("dt_credito"), l.banco, l.agencia, l.lote});
    t.commit();
    return Ajuste::Feito;
}

} // namespace rq::suporte
