/*
 * Builds the pick lists for priced items and the codes they refer to, reading through the
 * connection it is given. itensServico holds the one query on Servico, and linhasServicos turns
 * its rows into list lines; the other lists either filter lines built elsewhere or run their own
 * query. Table names are built from the database name of the request or accounts connection kept
 * in the shared state, so that state must be filled in before a call.
 */
#include "registers/servicos.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/dialeto.h"

namespace rq::registers {

QVector<ItemServico> itensServico(db::Connection &c, const QString &tipo, bool soAtivos, bool porNome)
{
    // An always-true condition lets the optional filters below be appended as " AND ..." in any
    // combination.
    QString onde = " WHERE 1 = 1";
    db::Binds b;
    if (!tipo.isEmpty()) {
        onde += " AND tipo = ?";
        b << tipo;
    }
    if (soAtivos)
        onde += " AND Situacao = 'A'";
    // The code breaks ties between equal names, so the order stays the same from one call to the
    // next.
    const QString ordem = porNome ? " ORDER BY nome_servico, cod_servico" : " ORDER BY cod_servico";
    QVector<ItemServico> out;
    for (const db::Row &r : c.query("SELECT cod_servico, nome_servico, tipo, Situacao FROM " +
                                        c.tableName(estado().Conexao_Requerimento->ownDb(), "Servico") + onde + ordem,
                                    b))
        out.push_back({r.integer("cod_servico"), r.text("nome_servico").trimmed(), r.text("tipo").trimmed(),
                       r.text("Situacao").trimmed()});
    return out;
}

// Padding sets a minimum width and never cuts: with digitos 4, code 7 gives "0007-NAME" and code
// 12345 gives "12345-NAME". The lines come in code order, since porNome is left at its default.
QVector<Linha> linhasServicos(db::Connection &c, const QString &tipo, bool soAtivos, int digitos)
{
    QVector<Linha> out;
    for (const ItemServico &i : itensServico(c, tipo, soAtivos))
        out.push_back({QString::number(i.codigo).rightJustified(digitos, '0') + "-" + i.nome, i.codigo});
    return out;
}

QVector<Linha> linhasServicoCCItem(db::Connection &c)
{
    QVector<Linha> out;
    const int controle10 = estado().ParamControle010;
    for (const Linha &l : linhasServicoCC(c))
        if (l.codigo != controle10)
            out.push_back(l);
    return out;
}

QVector<Linha> linhasServicoDA(db::Connection &c)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT cod_servicoDA, nome_servicoDA FROM " +
                                    c.tableName(estado().Conexao_Contas->ownDb(), "DA_Servico") +
                                    " WHERE cod_servicoDA < 90 ORDER BY cod_servicoDA"))
        out.push_back({QString::number(r.integer("cod_servicoDA")).rightJustified(2, '0') + " - " +
                           r.text("nome_servicoDA").trimmed(),
                       r.integer("cod_servicoDA")});
    return out;
}

QStringList codigosContabeisOferecidos(db::Connection &c)
{
    const QString valor = LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 176).trimmed();
    QString sql = "SELECT cod_contabil FROM " + c.tableName(estado().Conexao_Requerimento->ownDb(), "Cod_Contabil");
    db::Binds b;
    if (!valor.isEmpty()) {
        // The setting's last two characters become a prefix pattern: "0199" gives "99%", which
        // drops the codes starting with 99. A one-character setting is used whole. Escaping makes
        // a % or _ in the setting match itself instead of acting as a wildcard.
        sql += " WHERE cod_contabil NOT LIKE ? ESCAPE '\\'";
        b << db::escapeLike(valor.right(2)) + "%";
    }
    QStringList out;
    for (const db::Row &r : c.query(sql + " ORDER BY cod_contabil", b))
        out << r.text("cod_contabil").trimmed();
    return out;
}

} // namespace rq::registers
