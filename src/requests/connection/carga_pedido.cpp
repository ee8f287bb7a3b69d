/*
 * Reads a saved connection request into plain structures and then works out, from its state and
 * slips, what may still be changed. The order row comes first, because it supplies the request
 * number and reference that key most of the later queries. LePedidoSalvo gathers rows without
 * judging them, while RegrasEstadoPedido reads slips, work orders and settlement guides and
 * reduces them to flags. Both work through the connection passed in, keep nothing between calls
 * and write nothing, so a query that throws gives the caller no half-filled result. Tables of the
 * accounts side are named through TabelaContas on that same connection.
 */
#include "requests/connection/carga_pedido.h"

#include "common/convenio.h"
#include "common/regras.h"

namespace rq::ligacao {

std::optional<std::pair<qint64, QString>> RequerimentoDoPedido(db::Connection &req, qint64 numPedido,
                                                               qint64 anoPedido)
{
    const db::Rows r = req.query("SELECT num_requerimento, data_ref_requerimento FROM Pedido_Ligacao WHERE "
                                 "num_pedido = ? AND ano_pedido = ?",
                                 {numPedido, anoPedido});
    if (r.isEmpty())
        return std::nullopt;
    // The reference is trimmed here and in the two readers below, so a padded column value and the
    // key bound to later queries have the same form.
    return std::make_pair(r.front().integer("num_requerimento"), r.front().text("data_ref_requerimento").trimmed());
}

std::optional<PedidoLido> LePedidoSalvo(db::Connection &req, qint64 numPedido, qint64 anoPedido, int tabelaLixo,
                                        bool servicosLote, bool &semRequerimento)
{
    // Lowered before the first query, so a missing order is not taken for a missing request when
    // the caller reuses the variable.
    semRequerimento = false;
    const db::Rows pedido =
        req.query("SELECT * FROM Pedido_Ligacao WHERE num_pedido = ? AND ano_pedido = ?", {numPedido, anoPedido});
    if (pedido.isEmpty())
        return std::nullopt;
    PedidoLido p;
    p.pedido = pedido.front();
    const qint64 num = p.pedido.integer("num_requerimento");
    const QString ref = p.pedido.text("data_ref_requerimento").trimmed();
    // The pair bound to most queries below. Where a third value is needed it is appended, so the
    // question marks must stay in the order number, reference, extra value.
    const db::Binds chave{num, ref};
    const db::Rows requerimento =
        req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave);
    if (requerimento.isEmpty()) {
        semRequerimento = true;
        return std::nullopt;
    }
    p.requerimento = requerimento.front();

    const QString enderecos = TabelaContas(req, "dadosadicionaisusuario11");
    // Both addresses sit in one table, told apart by tipo_reg. Either may be absent, and its
    // member then stays empty.
    for (int tipoReg : {2, 0}) {
        const db::Rows e = req.query("SELECT * FROM " + enderecos +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ? LIMIT 1",
                                     chave + db::Binds{tipoReg});
        if (!e.isEmpty())
            (tipoReg == 2 ? p.endRequerente : p.endCorresp) = e.front();
    }

    for (const db::Row &m :
         req.query("SELECT * FROM Pedido_ligacaoMacro WHERE Num_requerimento = ? AND Data_ref_requerimento = ?", chave)) {
        MacroLido l;
        // The own-macro row closes the list: entries read before it stay, rows after it are not
        // looked at. A linked row, an own row and another linked row give two entries.
        if (m.integer("macro") == 1) {
            l.propria = true;
            p.macros << l;
            break;
        }
        l.codLigacao = m.integer("Cod_ligacao");
        const db::Rows u = req.query("SELECT Nome, dv_ligacao FROM " + TabelaContas(req, "Usuario") +
                                         " WHERE Cod_ligacao = ?",
                                     {l.codLigacao});
        if (u.isEmpty())
            continue;
        l.nome = u.front().text("Nome").trimmed().toUpper();
        l.dv = u.front().text("dv_ligacao").trimmed();
        p.macros << l;
    }

    for (const db::Row &i :
         req.query("SELECT * FROM Pedido_LigacaoDadosAdic06 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   chave)) {
        InscricaoLida l{i, std::nullopt};
        // The detail row of an inscription is read for the layouts 7 and 2. For other values
        // imovel stays empty, which a caller has to accept.
        if (tabelaLixo == 7 || tabelaLixo == 2) {
            const db::Rows b = req.query("SELECT * FROM Pedido_LigacaoDadosAdic06b WHERE Num_requerimento = ? AND "
                                         "Data_ref_requerimento = ? AND InscricaoCad = ?",
                                         chave + db::Binds{i.text("InscricaoCad")});
            if (!b.isEmpty())
                l.imovel = b.front();
        }
        p.inscricoes << l;
    }
    // A request without a connection code has no additional-data row to look for, so lixoLigacao
    // stays unset.
    if (tabelaLixo == 2 && p.requerimento.integer("cod_ligacao") != 0) {
        const db::Rows l = req.query("SELECT Lixo FROM " + TabelaContas(req, "DADOSADICIONAISUSUARIO06b") +
                                         " WHERE cod_ligacao = ?",
                                     {p.requerimento.integer("cod_ligacao")});
        if (!l.isEmpty())
            p.lixoLigacao = l.front().text("Lixo").trimmed();
    }

    for (const db::Row &c :
         req.query("SELECT * FROM Pedido_LigacaoDadosAdic03 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   chave))
        p.convenios.push_back({c, Busca_NomeConvenio(QString::number(c.integer("codConvenio"))).trimmed()});
    if (servicosLote) {
        const db::Rows l = req.query(
            "SELECT * FROM Pedido_LigacaoDadosAdic07 WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
            chave);
        if (!l.isEmpty())
            p.servicosLote = l.front();
    }
    // This row is found by order number and year, not by the request key used above.
    const db::Rows rede = req.query("SELECT * FROM " + TabelaContas(req, "DadosAdicionaisUsuario02") +
                                        " WHERE num_pedido = ? AND ano_pedido = ?",
                                    {p.pedido.integer("num_pedido"), p.pedido.integer("ano_pedido")});
    if (!rede.isEmpty())
        p.rede = rede.front();
    p.orcamento = req.query("SELECT * FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                            "AND origem = 1 ORDER BY cod_servico_e_outros",
                            chave);
    // The inner join takes the descriptions from the register as it is now, and a stored type
    // whose register row is gone drops out of the list.
    p.tipos = req.query("SELECT t.descricao, t.cod_tipo_ligacao, t.Tipo, t.Desmembramento, t.Ligacao FROM "
                        "Pedido_Ligacao_Tipo p INNER JOIN Tipo_Ligacao t ON t.cod_tipo_ligacao = p.cod_tipo_ligacao "
                        "WHERE p.num_requerimento = ? AND p.data_ref_requerimento = ? ORDER BY t.cod_tipo_ligacao",
                        chave);
    return p;
}

// The three permission flags start true and are taken away by the state, the slips, the work
// orders and finally the settlement guide.
EstadoPedido RegrasEstadoPedido(db::Connection &req, qint32 numero, const QString &dataRef, int situacao)
{
    EstadoPedido e;
    const QString ref = dataRef.trimmed();
    const db::Binds chave{numero, ref};
    // The due date the re-dating of an update compares with: the first slip
    // by index that has a value.
    const db::Rows guias = req.query("SELECT indice, valor, situacao, tipo, dt_venc FROM Espelho_conta WHERE "
                                     "num_requerimento = ? AND data_ref_requerimento = ? ORDER BY indice",
                                     chave);
    for (const db::Row &g : guias)
        if (db::Dinheiro::deVariant(g.value("valor")) > db::Dinheiro()) {
            e.vencimento = ParaDataHora(g.value("dt_venc")).date();
            break;
        }
    // Reached when no slip has a value above zero, or when that slip's date is not valid. With
    // slips 1 (0,00) and 2 (50,00) the date comes from slip 2; with both at 0,00 it comes from
    // slip 1.
    if (!e.vencimento.isValid() && !guias.isEmpty())
        e.vencimento = ParaDataHora(guias.front().value("dt_venc")).date();

    if (situacao == 8) {
        e.estado8 = true;
        e.orcamento = e.parcelamento = e.tipoLigacao = false;
    } else {
        bool comValor = false, pago = false, aberto = false;
        for (const db::Row &g : guias) {
            // Slips at zero or below say nothing about payment and must not lock the budget.
            if (db::Dinheiro::deVariant(g.value("valor")) <= db::Dinheiro())
                continue;
            const QString s = g.text("situacao").trimmed();
            comValor = comValor || s == "0" || s == "B" || s == "D";
            pago = pago || s == "B" || s == "D";
            aberto = aberto || s == "0";
        }
        // Without a slip of value the budget and instalments stay open, and the connection type
        // depends on the state alone.
        if (!comValor) {
            e.tipoLigacao = situacao <= 2;
        } else {
            e.orcamento = !pago;
            // One paid and one open slip lock the budget but leave the instalments changeable,
            // since there is still something to re-date. With paid slips alone both are locked.
            e.parcelamento = !pago || aberto;
            for (const db::Row &g : guias) {
                const QString s = g.text("situacao").trimmed();
                // With two slips of tipo 5 at 30,00, one in situation B and one in 0, the sum is
                // 30,00.
                if (g.integer("tipo") == 5 && (s == "B" || s == "D"))
                    e.valorPago += db::Dinheiro::deVariant(g.value("valor"));
            }
            // The work orders are counted just when the budget is still open and the state is not
            // 91. One work order in situation 0 or 1 is enough to lock the type.
            if (!e.orcamento || situacao == 91)
                e.tipoLigacao = false;
            else
                e.tipoLigacao = req.scalar("SELECT COUNT(*) FROM OS WHERE num_requerimento = ? AND "
                                           "data_ref_requerimento = ? AND situacao IN ('0', '1')",
                                           chave)
                                    .toInt() == 0;
            if (situacao == 92)
                e.orcamentoOrigem0 = req.query("SELECT * FROM Orcamento WHERE num_requerimento = ? AND "
                                               "data_ref_requerimento = ? AND origem = 0 ORDER BY cod_servico_e_outros",
                                               chave);
        }
    }
    // Guide and parent row must both be in situation 0. The query selects a constant, so a valid
    // result means that a row matched. The reference is bound before the number here, the reverse
    // of chave.
    e.quitacao = req.scalar("SELECT 1 FROM " + TabelaContas(req, "contaarraste_guias") +
                                " g WHERE g.tipo = 1 AND g.data_ref = ? AND g.origem = 1 AND g.num_guia = ? AND "
                                "g.situacao = '0' AND EXISTS (SELECT 1 FROM " +
                                TabelaContas(req, "contaarraste") +
                                " a WHERE a.cod_ligacao = g.cod_ligacao AND a.data_proc = g.data_proc AND a.indice = "
                                "g.indice AND a.tipo = g.tipo AND a.situacao = '0') LIMIT 1",
                            {ref, numero})
                     .isValid();
    // Applied last, so an open settlement overrides whatever the branches above allowed. The due
    // date and the paid value stay as computed.
    if (e.quitacao)
        e.orcamento = e.parcelamento = e.tipoLigacao = false;
    return e;
}

} // namespace rq::ligacao
