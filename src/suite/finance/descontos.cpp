/*
 * Works out and records a connection's service discount for one month. Aplica_DescontoServico
 * opens the transaction and runs desconta, which locks the open discount, applies its rules one by
 * one to the month's billing lines and caps them by what is left. Grava_DescontoServicoConta
 * stores each consumption and closes a used-up discount. With `Gravar` -1 the total then becomes a
 * negative billing line, a lower bill and a settled pending entry, all in the same transaction, so
 * these records change together or not at all.
 */
#include "suite/finance/descontos.h"

#include "common/controletelas.h"
#include "common/erros.h"
#include "common/regras.h"
#include "suite/finance/arredonda.h"

namespace suite {

namespace {

using db::Dinheiro;

Dinheiro dinheiro(const db::Row &r, int i) { return Dinheiro::deVariant(r.at(i)); }

// The work of one call, inside `t`; 0 when the month was already
// discounted (the caller then drops `t`).
Dinheiro desconta(db::Connection &c, qint32 lig, const QString &ref, int Gravar, bool &jaDescontado)
{
    const int servicoDesconto = rq::LeControle("CONTROLE", 259).trimmed().toInt();
    const QString fat = rq::tabContas(c, "FATURAMENTO");
    // The discount row is locked: two workstations billing one connection
    // consume it one after the other.
    const db::Rows desc = c.query("SELECT cod_desconto, valor_desconto, valor_descontado FROM " +
                                      rq::tabContas(c, "DescontoServico") +
                                      " WHERE cod_ligacao = ? AND Situacao = 0 ORDER BY cod_desconto LIMIT 1" +
                                      c.dialect().forUpdate(),
                                  {lig});
    if (desc.isEmpty())
        return {};
    const qint64 codDesconto = desc[0].integerAt(0);
    // The balance is read once and then kept in memory through the loop, while
    // Grava_DescontoServicoConta updates the stored amount by itself. With `Gravar` 0 only this
    // variable moves.
    Dinheiro restante = dinheiro(desc[0], 1) - dinheiro(desc[0], 2);
    Dinheiro total;
    // Tipo 0 rows are the rules. Grava_DescontoServicoConta adds its consumptions to the same
    // table with Tipo 1, and without this filter they would be read as rules in the following
    // months.
    const db::Rows regras = c.query("SELECT Cod_Servico, porcento_desconto, TipoDesconto FROM " +
                                        rq::tabContas(c, "DescontoServico_conta") +
                                        " WHERE Tipo = 0 AND cod_desconto = ? ORDER BY cod_descontoConta",
                                    {codDesconto});
    for (const db::Row &regra : regras) {
        const int servico = int(regra.integerAt(0));
        const Dinheiro pct = dinheiro(regra, 1);
        // The sewer part is the auxiliary value of the water line.
        const db::Rows linha = c.query("SELECT vr_servico, vr_auxiliar FROM " + fat +
                                           " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ? "
                                           "ORDER BY tipo_conta, indice_conta LIMIT 1",
                                       {lig, ref, servico == 2 ? 1 : servico});
        // A service not billed this month uses up nothing of the discount.
        if (linha.isEmpty())
            continue;
        // Services 1 and 2 share one billing line: with vr_servico 40 and vr_auxiliar 32, service
        // 1 is discounted on 40 and service 2 on 32. Other services count both parts of their own
        // line.
        const Dinheiro base = servico == 1   ? dinheiro(linha[0], 0)
                              : servico == 2 ? dinheiro(linha[0], 1)
                                             : dinheiro(linha[0], 0) + dinheiro(linha[0], 1);
        Dinheiro valor;
        // TipoDesconto 0 reads the value as a percentage: 10 on 45.25 is exactly 4.525, which
        // lands on 4.53. Otherwise it is a fixed amount, limited to the base so that a line is not
        // discounted below zero.
        if (regra.integerAt(2) == 0)
            valor = DuasCasas(fracao(pct) * fracao(base) / fracao(100));
        else
            valor = base >= pct ? DuasCasas(pct) : base;
        // The last rule served may get only a part: with 5 left and a value of 8 it takes 5, and
        // the rules after it get 0.
        if (restante < valor) {
            valor = restante;
            restante = {};
        } else {
            restante -= valor;
        }
        // Zero consumptions are not recorded, which keeps empty rows out once the balance has run
        // out.
        if (valor > Dinheiro() && Gravar != 0)
            Grava_DescontoServicoConta(c, qint32(codDesconto), servico, ref, valor, pct);
        total += valor;
    }
    // Only -1 goes on to change the bill; for other values of `Gravar` the work ends with the
    // total.
    if (Gravar != -1 || !(total > Dinheiro()))
        return total;

    // A discount line already in the month means this call has nothing to add. The loop above may
    // have recorded consumptions by now, so the flag tells the caller to leave without committing.
    if (c.scalar("SELECT 1 FROM " + fat + " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ? LIMIT 1",
                 {lig, ref, servicoDesconto})
            .isValid()) {
        jaDescontado = true;
        return {};
    }
    // The new line copies its due dates and guide number from the first line of the month, so it
    // falls due with the rest of the bill.
    const db::Rows conta = c.query("SELECT dt_venc, dt_prorrog, dt_faturamento, Num_guia FROM " + fat +
                                       " WHERE cod_ligacao = ? AND data_ref = ? "
                                       "ORDER BY cod_servico, tipo_conta, indice_conta LIMIT 1",
                                   {lig, ref});
    const db::Rows local = c.query("SELECT quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, lote, "
                                   "sub_lote, sequencia FROM " +
                                       rq::tabContas(c, "USUARIO") + " WHERE cod_ligacao = ?",
                                   {lig});
    // The values must follow the order of the INSERT's placeholders: three keys, eight location
    // fields, reading date and amount, then four fields from the bill. The columns between them
    // are literals in the SQL and take no value here.
    db::Binds valores{lig, ref, servicoDesconto};
    for (int i = 0; i < 8; ++i)
        valores << (local.isEmpty() ? QVariant() : local[0].at(i));
    // The total is positive, so the line carries it negated and lowers the sum of the month.
    valores << rq::kDataZeroServidor << DuasCasas(-total).paraBanco();
    for (int i = 0; i < 4; ++i)
        valores << (conta.isEmpty() ? QVariant() : conta[0].at(i));
    c.exec("INSERT INTO " + fat +
               " (cod_ligacao, data_ref, cod_servico, quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, "
               "lote, sub_lote, sequencia, Vol_faturado, Vol_real, ocorrencia, leitura, dt_leitura, vr_servico, "
               "vr_auxiliar, dt_venc, dt_prorrog, dt_faturamento, Num_guia, complemento, DivAtiva_inscrito, situacao) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, 0, ?, ?, ?, ?, '', 'N', '0')",
           valores);

    const QString espelho = rq::tabContas(c, "ESPELHO_CONTA");
    // Only the first bill of the month is lowered; the update repeats its full key so that a
    // second bill of another type or index stays as it is.
    const db::Rows bill = c.query("SELECT tipo_conta, indice_conta FROM " + espelho +
                                      " WHERE cod_ligacao = ? AND data_ref = ? ORDER BY tipo_conta, indice_conta LIMIT 1",
                                  {lig, ref});
    if (!bill.isEmpty())
        c.exec("UPDATE " + espelho + " SET valor_conta = ROUND(valor_conta - ?, 4) WHERE cod_ligacao = ? AND data_ref = ? "
               "AND tipo_conta = ? AND indice_conta = ?",
               {total.paraBanco(), lig, ref, bill[0].integerAt(0), bill[0].integerAt(1)});

    // The billing run's pending entry of the discount service; a connection
    // without one has nothing to settle.
    const QString pendentes = rq::tabContas(c, "leitura_e_outros");
    const db::Rows pendente = c.query("SELECT data_ref, valor FROM " + pendentes +
                                          " WHERE cod_ligacao = ? AND cod_servico = ? ORDER BY data_ref LIMIT 1",
                                      {lig, servicoDesconto});
    if (!pendente.isEmpty()) {
        const QString mes = pendente[0].textAt(0);
        const Dinheiro valor = dinheiro(pendente[0], 1);
        // The pending value is negative. With -30 pending and 30 discounted the entry is used up
        // and deleted; with -50 pending, -20 stays and moves on to the month that rq::MesSeguinte
        // gives.
        if (valor == -total)
            c.exec("DELETE FROM " + pendentes + " WHERE cod_ligacao = ? AND cod_servico = ? AND data_ref = ?",
                   {lig, servicoDesconto, mes});
        else
            c.exec("UPDATE " + pendentes + " SET valor = ?, data_ref = ? WHERE cod_ligacao = ? AND cod_servico = ? "
                   "AND data_ref = ?",
                   {(valor + total).paraBanco(), rq::MesSeguinte(mes, 35), lig, servicoDesconto, mes});
    }
    return total;
}

} // namespace

Dinheiro Aplica_DescontoServico(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int Gravar,
                                const QString &Formulario)
{
    Q_UNUSED(Formulario);
    // The whole work as one unit, used both inside a caller's transaction and alone. Leaving it
    // without reaching the commit, by the early return or by an exception, undoes what it wrote.
    const auto unidade = [&] {
        db::Transaction t(contas);
        bool jaDescontado = false;
        const Dinheiro total = desconta(contas, cod_ligacao, data_ref, Gravar, jaDescontado);
        if (jaDescontado)
            return Dinheiro(); // t undoes this call's work only
        t.commit();
        return total;
    };
    // With a transaction already open the error handling belongs to its owner, so no rq::Protecao
    // is set up at this level.
    if (contas.transactionDepth() > 0)
        return unidade();
    Dinheiro total;
    rq::Protecao p;
    // `total` is assigned only after the commit, so it never holds an amount that was rolled back.
    if (!p([&] { total = unidade(); }))
        return {};
    return total;
}

// Adds the consumption row, then raises the consumed amount of the discount. It opens no
// transaction of its own: the caller needs one, or a failure between the two statements leaves the
// row without its sum.
bool Grava_DescontoServicoConta(db::Connection &contas, qint32 cod_desconto, int Cod_Servico, const QString &data_ref,
                                db::Dinheiro valor_descontado, db::Dinheiro porcento_desconto)
{
    contas.exec("INSERT INTO " + rq::tabContas(contas, "DescontoServico_conta") +
                    " (cod_desconto, Cod_Servico, porcento_desconto, TipoDesconto, Tipo, valor_descontado, data_ref) "
                    "VALUES (?, ?, ?, 0, 1, ?, ?)",
                {cod_desconto, Cod_Servico, porcento_desconto.paraBanco(), valor_descontado.paraBanco(), data_ref});
    // Added and compared here, not in SQL: an empty consumption is none yet,
    // and SQLite would add the amounts as binary fractions (10,10 + 20,20
    // never equals 30,30 there).
    const QString desc = rq::tabContas(contas, "DescontoServico");
    const db::Rows r = contas.query("SELECT valor_desconto, valor_descontado, Situacao FROM " + desc + " WHERE cod_desconto = ?" +
                                        contas.dialect().forUpdate(),
                                    {cod_desconto});
    // Without the discount's own row there is no balance to raise; the consumption row added above
    // stays.
    if (r.isEmpty())
        return true;
    // With 50 granted and 30 consumed, another 20 reaches 50 and sets Situacao 1, after which
    // desconta no longer picks this discount. Another 15 gives 45 and keeps the stored Situacao.
    const Dinheiro consumido = dinheiro(r[0], 1) + valor_descontado;
    const qint64 situacao = consumido >= dinheiro(r[0], 0) ? 1 : r[0].integerAt(2);
    contas.exec("UPDATE " + desc + " SET valor_descontado = ?, Situacao = ? WHERE cod_desconto = ?",
                {consumido.paraBanco(), situacao, cod_desconto});
    return true;
}

} // namespace suite
