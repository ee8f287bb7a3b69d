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

int preencheTemporarioLogradouros(db::Connection &c, const OpcoesLogradouros &o)
{
    const db::Dialect &d = c.dialect();
    db::Binds b;
    QString filtro;
    if (o.restringe)
        filtro = " AND bairro.cod_localidade IN (SELECT cod_localidade FROM localidade WHERE cod_municipio" +
                 search::ListaIn(o.municipios, b) + ")";
    // Names compare as the clerks read them; the code breaks ties, so both
    // backends number the lines alike.
    const QString ordem = o.alfabetica ? d.binaryOrder(d.fold("logradouro.nome_logradouro")) + ", logradouro.cod_logradouro"
                                       : "logradouro.cod_logradouro";
    const QString linha = d.castText("row_number() OVER (ORDER BY " + ordem + ")");
    const QString campo = o.subdivide ? "TRIM(bairro.nome_bairro)" : "'.'";
    const QString sql =
        "INSERT INTO TEMPORARIO (Indice, valor11, Campo01) "
        "SELECT substr('0000000000' || n, length(n) + 1, 10), cod, campo FROM ("
        "SELECT " + linha + " AS n, logradouro.cod_logradouro AS cod, " + campo + " AS campo "
        "FROM logradouro INNER JOIN bairro ON logradouro.cod_bairro = bairro.cod_bairro "
        "WHERE logradouro.cod_logradouro > 0" + filtro + ") x";
    db::Transaction t(c);
    c.exec("DELETE FROM TEMPORARIO");
    const int n = c.exec(sql, b);
    t.commit();
    return n;
}

} // namespace rq::registers
