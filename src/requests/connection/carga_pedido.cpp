#include "requests/connection/carga_pedido.h"

#include "common/convenio.h"
#include "common/regras.h"

namespace rq::ligacao {

std::optional<PedidoLido> LePedidoSalvo(db::Connection &req, qint64 numPedido, qint64 anoPedido, int tabelaLixo,
                                        bool servicosLote, bool &semRequerimento)
{
    semRequerimento = false;
    const db::Rows pedido =
        req.query("SELECT * FROM Pedido_Ligacao WHERE num_pedido = ? AND ano_pedido = ?", {numPedido, anoPedido});
    if (pedido.isEmpty())
        return std::nullopt;
    PedidoLido p;
    p.pedido = pedido.front();
    const qint64 num = p.pedido.integer("num_requerimento");
    const QString ref = p.pedido.text("data_ref_requerimento").trimmed();
    const db::Binds chave{num, ref};
    const db::Rows requerimento =
        req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave);
    if (requerimento.isEmpty()) {
        semRequerimento = true;
        return std::nullopt;
    }
    p.requerimento = requerimento.front();

    const QString enderecos = TabelaContas(req, "dadosadicionaisusuario11");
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
        if (tabelaLixo == 7 || tabelaLixo == 2) {
            const db::Rows b = req.query("SELECT * FROM Pedido_LigacaoDadosAdic06b WHERE Num_requerimento = ? AND "
                                         "Data_ref_requerimento = ? AND InscricaoCad = ?",
                                         chave + db::Binds{i.text("InscricaoCad")});
            if (!b.isEmpty())
                l.imovel = b.front();
        }
        p.inscricoes << l;
    }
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
    const db::Rows rede = req.query("SELECT * FROM " + TabelaContas(req, "DadosAdicionaisUsuario02") +
                                        " WHERE num_pedido = ? AND ano_pedido = ?",
                                    {p.pedido.integer("num_pedido"), p.pedido.integer("ano_pedido")});
    if (!rede.isEmpty())
        p.rede = rede.front();
    p.orcamento = req.query("SELECT * FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                            "AND origem = 1 ORDER BY cod_servico_e_outros",
                            chave);
    p.tipos = req.query("SELECT t.descricao, t.cod_tipo_ligacao, t.Tipo, t.Desmembramento, t.Ligacao FROM "
                        "Pedido_Ligacao_Tipo p INNER JOIN Tipo_Ligacao t ON t.cod_tipo_ligacao = p.cod_tipo_ligacao "
                        "WHERE p.num_requerimento = ? AND p.data_ref_requerimento = ? ORDER BY t.cod_tipo_ligacao",
                        chave);
    return p;
}

} // namespace rq::ligacao
