#include "registers/listagens.h"

#include "search/padrao.h"

namespace rq::registers {

void seguraTemporario(db::Reserva &r)
{
    if (r.segura("ctrl_temporario", {}))
        return;
    r.conexao().exec("INSERT INTO ctrl_temporario (BloqReg) VALUES (1)");
    r.segura("ctrl_temporario", {});
}

db::Read escritaTemporarioLogradouros(const db::Dialect &d, const OpcoesLogradouros &o)
{
    db::Read r;
    QString filtro;
    if (o.restringe)
        filtro = " AND bairro.cod_localidade IN (SELECT cod_localidade FROM localidade WHERE cod_municipio" +
                 search::ListaIn(o.municipios, r.binds) + ")";
    // Names compare as the clerks read them; the code breaks ties, so both
    // backends number the lines alike. The alphabetical order is read from
    // its own index (logradouro_ordem_alfabetica).
    const QString ordem = o.alfabetica ? d.binaryOrder(d.fold("logradouro.nome_logradouro")) + ", logradouro.cod_logradouro"
                                       : "logradouro.cod_logradouro";
    const QString linha = d.castText("row_number() OVER (ORDER BY " + ordem + ")");
    const QString campo = o.subdivide ? "TRIM(bairro.nome_bairro)" : "'.'";
    r.sql = "INSERT INTO TEMPORARIO (Indice, valor11, Campo01) "
            "SELECT substr('0000000000' || n, length(n) + 1, 10), cod, campo FROM ("
            "SELECT " + linha + " AS n, logradouro.cod_logradouro AS cod, " + campo + " AS campo "
            "FROM logradouro INNER JOIN bairro ON logradouro.cod_bairro = bairro.cod_bairro "
            "WHERE logradouro.cod_logradouro > 0" + filtro + ") x";
    return r;
}

QString esvaziaTemporario(const db::Dialect &d)
{
    // The exclusive hold PostgreSQL takes for it lasts only the fill's short
    // transaction, and every window that fills the table holds
    // ctrl_temporario already.
    return d.emptyTable("TEMPORARIO");
}

void planoTemporarioLogradouros(db::Connection &c, const OpcoesLogradouros &o)
{
    // PostgreSQL prices folding a name like any operator and would sort the
    // register rather than walk the order index, though folding each street
    // costs more than the whole walk, which reads the folded names from the
    // index.
    const QString ordem = c.dialect().orderFromIndex();
    if (o.alfabetica && !ordem.isEmpty())
        c.exec(ordem);
}

int preencheTemporarioLogradouros(db::Connection &c, const OpcoesLogradouros &o)
{
    const db::Read escrita = escritaTemporarioLogradouros(c.dialect(), o);
    db::Transaction t(c);
    planoTemporarioLogradouros(c, o);
    c.exec(esvaziaTemporario(c.dialect()));
    const int n = c.exec(escrita.sql, escrita.binds);
    t.commit();
    return n;
}

} // namespace rq::registers
