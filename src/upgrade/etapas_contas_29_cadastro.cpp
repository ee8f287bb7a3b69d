// Customer-register conversions of 2.9.25 to 3.5.01: correspondence
// addresses outside the main locality move into table 11, the previous
// connection code and the cadastral columns, and ownership transfers
// recorded in table 14.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/regras.h"
#include "upgrade/catalogo.h"

namespace upgrade::c29 {

namespace {

using namespace schema;

// Moves customer-register data into the places the newer schema reads. etapasCadastro returns the
// step definitions, and each pairs its texts with the actions that do the work. The two data
// conversions query the old rows first, then write from that result, so their own updates do not
// disturb what they loop over. Both return early on databases other than the accounts one they are
// meant for. The address conversion validates through largura and reports through falha before it
// writes, while the added customer columns carry an undo that also takes a view out of the model.
db::Error falha(const QString &texto) { return db::Error(db::ErrorKind::Other, texto); }

// The texts of table 11 the address values go into, by their place in the query below.
const QVector<QPair<int, QString>> kTextos11{{1, "Tipo"},   {2, "Logradouro"}, {4, "Complemento"}, {5, "Bairro"},
                                             {6, "Municipio"}, {7, "Uf"},       {8, "Cep"}};

// A text column's declared width as the database holds it (0: none).
int largura(const std::optional<TabelaLida> &t, const QString &coluna)
{
    // A table that was not read, a column that is not found and a column without a model type all
    // end in 0, which the address check takes as no limit. Names are compared through mesmoNome,
    // not by plain equality.
    for (const ColunaLida &c : t ? t->colunas : QVector<ColunaLida>{})
        if (mesmoNome(c.nome, coluna))
            return c.tipoModelo ? c.tipoModelo->tamanho : 0;
    return 0;
}

void enderecosCorrespondencia(Contexto &ctx)
{
    if (!contasPrincipal(ctx.banco))
        return;
    db::Connection &c = ctx.c;
    progresso("2.9.25 " + ctx.banco + u(" - Atualizando end. correspondência (usuário) "));
    // The column order matters: kTextos11 and the INSERT below address the results by position, 0
    // for the connection up to 8 for the postal code. The joins are inner joins, so a customer
    // whose end_corr leads to no street, district, locality or municipality is left as it is.
    const db::Rows r = c.query("SELECT u.cod_ligacao, TRIM(l.tipo), TRIM(l.nome_logradouro), TRIM(u.num_corr), TRIM(u.compl_corr), "
                               "TRIM(b.nome_bairro), TRIM(m.nome_municipio), TRIM(m.uf), l.cep FROM usuario u "
                               "JOIN logradouro l ON l.cod_logradouro = u.end_corr JOIN bairro b ON l.cod_bairro = b.cod_bairro "
                               "JOIN localidade lo ON b.cod_localidade = lo.cod_localidade "
                               "JOIN municipio m ON lo.cod_municipio = m.cod_municipio "
                               "WHERE b.cod_localidade <> 1 ORDER BY u.cod_ligacao");
    // Everything is checked before the first row is written: SQLite would keep a longer text.
    const auto t11 = leTabela(c, "dadosadicionaisusuario11");
    for (const db::Row &x : r) {
        bool numero = false;
        // Numero is written as an integer, so text such as "12A" or an empty string stops the
        // conversion here, with the connection named in the message.
        x.textAt(3).toInt(&numero);
        if (!numero)
            throw falha(u("ligação %1: número de correspondência \"%2\" não é um número").arg(x.textAt(0), x.textAt(3)));
        // Position 3, the number, is missing from kTextos11 because it was checked above as an
        // integer. With a declared width of 2, a three-character Uf is refused; a width of 0 skips
        // the comparison.
        for (const auto &[i, coluna] : kTextos11)
            if (const int n = largura(t11, coluna); n > 0 && x.textAt(i).size() > n)
                throw falha(u("ligação %1: \"%2\" passa de %3 caracteres (%4)").arg(x.textAt(0), x.textAt(i)).arg(n).arg(coluna));
    }
    for (const db::Row &x : r) {
        c.exec("INSERT INTO dadosadicionaisusuario11 (Cod_ligacao, Num_Requerimento, Data_ref_requerimento, Tipo_reg, Tipo, Logradouro, "
               "Numero, Complemento, Bairro, Municipio, Uf, Cep) VALUES (?, 0, '000000', 0, ?, ?, ?, ?, ?, ?, ?, ?)",
               {x.at(0), x.at(1), x.at(2), x.textAt(3).toInt(), x.at(4), x.at(5), x.at(6), x.at(7), x.at(8)});
        // The old fields are cleared after the address has been copied, since this UPDATE
        // overwrites the number and complement. num_corr and compl_corr receive one space, not an
        // empty string or null.
        c.exec("UPDATE usuario SET end_corr = 0, num_corr = ' ', compl_corr = ' ' WHERE cod_ligacao = ?", {x.at(0)});
    }
}

// The cadastral columns came before the customers' view of 6.0.00, which
// reads them: before them the view is not there.
Acao colunaUsuario(const Coluna &c)
{
    Acao a = adiciona("usuario", c);
    // The capture copies the undo made by adiciona before the assignment replaces it. Calling
    // a.desfaz from inside the lambda instead would not reach that first undo.
    a.desfaz = [tira = a.desfaz](Modelo &m) {
        tira(m);
        // After a removal the next view slides into the same index, so i steps back to have it
        // examined too.
        for (int i = 0; i < m.visoes.size(); ++i)
            if (mesmoNome(m.visoes[i].nome, "VW_USUARIO"))
                m.visoes.removeAt(i--);
    };
    return a;
}

// Cancelled customers whose remark marks a transfer: the connection the
// debts came from is the one of the request that names this one as receiver.
void transferencias(Contexto &ctx)
{
    // Case is ignored, but the name must otherwise be exactly CONTAS; this is narrower than
    // contasPrincipal, which also trims and accepts CONTAS.MDB.
    if (ctx.banco.toUpper() != "CONTAS")
        return;
    db::Connection &c = ctx.c;
    const db::Dialect &d = c.dialect();
    const db::Rows clientes = c.query("SELECT cod_ligacao, dv_ligacao FROM usuario WHERE situacao = 'C' AND " +
                                          d.ciLike("obs_leitura", "?") + " ORDER BY cod_ligacao",
                                      {u("%*TRANSFERÊNCIA TITULARIDADE%")});
    const QString requerimento = rq::tabReq(c, "requerimento");
    for (const db::Row &cl : clientes) {
        // Builds the connection as the request text spells it: number 123 with digit 4 becomes
        // "00123-4". A number longer than five digits is kept whole, because rightJustified does
        // not cut unless told to.
        const QString receptor = QString::number(cl.at(0).toLongLong()).rightJustified(5, '0') + "-" + cl.textAt(1);
        // The closing parenthesis is part of the pattern, so the check digit must end there. When
        // several requests name the receiver, the one with the earliest date is taken, and one
        // without a date comes before them.
        const db::Rows req = c.query("SELECT cod_ligacao, data_requerimento FROM " + requerimento + " WHERE " +
                                         d.ciLike("observacaoreq", "?") + " ORDER BY data_requerimento NULLS FIRST LIMIT 1",
                                     {u("%Débito(s) transferido(s) para o usuário (") + receptor + ")%"});
        // A customer with no matching request still gets a row, with origin 0 and dataZero() as
        // its date.
        c.exec("INSERT INTO DadosAdicionaisUsuario14 (Cod_Ligacao, Cod_Ligacao_Orig, Data_Cadastro) VALUES (?, ?, ?)",
               {cl.at(0), req.isEmpty() ? QVariant(0) : req.front().at(0), req.isEmpty() ? dataZero() : req.front().at(1)});
    }
}

} // namespace

// Supplies the definitions of 2.9.25, 3.4.00 and 3.5.01 in that order; building them touches no
// database, as the conversions are handed over as functions to be run later.
Defs etapasCadastro()
{
    Defs d;
    d << DefEtapa{passo("cc2925_AjustaEnderecoCorrespondencia", "2.9.25", u(" - Atualizando end. correspondência"),
                        u("Erro na conversão do endereço personalizado. BD Contas (Versão 2.9.25). ")),
                  {dados("endereços de correspondência", enderecosCorrespondencia)}};
    // The UPDATE comes after the column definitions because it fills CodLigAnterior. The marker
    // has 13 characters and the code is taken from position 15, at most 20 characters to fit the
    // column: "CÓD ANTERIOR: 1234" gives "1234". Both assignments see the row as it was before the
    // statement, as standard SQL has it, so emptying obs_leitura does not lose the code.
    d << DefEtapa{passo("cc3400_CriaCampos_Usuario", "3.4.00", " - Criando campos tab. Usuario",
                        u("Erro na criação de campos na tab. Usuario (Versão 3.4.00). ")),
                  {colunaUsuario(col("CodLigAnterior", VarChar(20), true, "''")), colunaUsuario(col("CadSetor", SmallInt(), true, "0")),
                   colunaUsuario(col("CadQuadra", SmallInt(), true, "0")), colunaUsuario(col("CadSubQuadra", VarChar(5), true, "''")),
                   colunaUsuario(col("CadLote", SmallInt(), true, "0")), colunaUsuario(col("CadSubLote", VarChar(5), true, "''")),
                   sql("UPDATE usuario SET obs_leitura = '', CodLigAnterior = TRIM(SUBSTR(obs_leitura, 15, 20)) "
                       "WHERE SUBSTR(obs_leitura, 1, 13) = ?",
                       {u("CÓD ANTERIOR:")})}};
    d << DefEtapa{passo("cc3501_ConverteTransferenciasTitularidade", "3.5.01", u(" - Convertendo transferências de titularidade"),
                        u("Erro na conversão de usuários com transferência de titularidade. BD Contas (Versão 3.5.01). ")),
                  {dados("transferências de titularidade", transferencias),
                   menu("Contas", 30, 90, 86, "MnuTitulacaoDebito", "FrmContaTitulacaoDebitos", u("Titulação de débitos")),
                   menu("AtendimentoPub", 20, 37, 0, "MnuTitulacaoDebito", "FrmContaTitulacaoDebitos", u("Titulação de débitos"))}};
    return d;
}

} // namespace upgrade::c29
