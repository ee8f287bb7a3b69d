// The request database's data conversions of block 2.9.25
// (req2925_ConverteEnderecosCorrespondencia, req2925_ConverteContasPagas)
// over 5,000 requests whose addresses lie outside the first municipality and
// 5,000 paid request guides, on the backend named by RQ_BENCH_BACKEND,
// against the same INSERT ... SELECT, UPDATE and DELETE statements sent raw
// on the request connection. Each round starts from the same rows.
// Conversoes2925/Razao reports the ratio, which must stay within 2.

#include "upgrade/conversao.h"
#include "etapa_bench.h"

#include <QTemporaryDir>

#include <tuple>

namespace {

// Sizes the requests and their paid guides alike, one guide for each request.
const int kRequerimentos = tamanhoBench(5000);
const int kRuas = tamanhoBench(200);

// INSERT ... SELECT over 1..n: the values named, every other NOT NULL column
// without default a blank of its kind.
void serie(db::Connection &c, schema::Banco banco, const char *tabela, int n, const QVector<QPair<QString, QString>> &valores)
{
    QStringList cols, vals;
    for (const auto &[col, val] : valores) {
        cols << col;
        vals << val;
    }
    // The model fills in what the caller did not name, so a caller lists only the columns that
    // matter to the test.
    for (const schema::Coluna &col : schema::registro().busca(banco, tabela)->colunas) {
        // Names are compared without regard to case because callers and model may spell a column
        // differently, and a missed match would put it in the INSERT twice.
        if (!col.notNull || !col.padrao.isEmpty() || col.tipo.kind == schema::Kind::Identity || cols.contains(col.nome, Qt::CaseInsensitive))
            continue;
        const schema::Kind k = col.tipo.kind;
        cols << col.nome;
        vals << (k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text ? "''"
                 : k == schema::Kind::DateTime                                                ? "'2011-01-01 00:00:00'"
                                                                                              : "0");
    }
    // The values are SQL expressions evaluated for each i, which is why text needs its own quotes
    // inside them. The count goes in first; the other three are then replaced in one pass, so a
    // percent sign inside a value is not taken for a marker.
    c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO %2 (%3) SELECT %4 FROM n")
               .arg(n)
               .arg(tabela, cols.join(", "), vals.join(", ")));
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchconv2925");
        abreBancosBench(p);
        rq::estado().NomeBancodeDados_Contas = "CONTAS";
    }
    // The databases are closed in the destructor's body, before the member dir is destroyed and
    // removes their directory.
    ~Ambiente() { fechaBancosBench(p); }

    // Municipality 1 with locality 1 and its district; municipality 2 with
    // the streets the requests live on; every request with both addresses
    // there and a paid guide.
    db::Connection &prepara()
    {
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        {
            // The accounts rows are written and committed on their own connection before the
            // request rows are begun on the other one.
            db::Transaction t(k);
            // A round's conversion fills the first two tables and deletes from the others, so all
            // are emptied here. The order goes from the tables that refer to others to those
            // referred to: street, district, locality, municipality.
            for (const char *tab : {"dadosadicionaisusuario11", "contaspagas", "logradouro", "bairro", "localidade", "municipio"})
                k.exec(QString("DELETE FROM ") + tab);
            serie(k, schema::Banco::Contas, "municipio", 2, {{"cod_municipio", "i"}, {"nome_municipio", "'CIDADE ' || i"}, {"uf", "'SP'"}});
            serie(k, schema::Banco::Contas, "localidade", 2, {{"cod_localidade", "i"}, {"cod_municipio", "i"}});
            serie(k, schema::Banco::Contas, "bairro", 2, {{"cod_bairro", "i"}, {"nome_bairro", "'BAIRRO ' || i"}, {"cod_localidade", "i"}});
            // Every street hangs on district 2, hence on locality 2 and municipality 2, so each
            // one passes the "outside" filter of the raw statements.
            serie(k, schema::Banco::Contas, "logradouro", kRuas,
                  {{"cod_logradouro", "i"}, {"nome_logradouro", "'RUA ' || i"}, {"tipo", "'R'"}, {"cep", "'13000000'"}, {"cod_bairro", "2"}});
            t.commit();
        }
        db::Transaction t(r);
        r.exec("DELETE FROM espelho_conta");
        r.exec("DELETE FROM requerimento");
        // Spreads the requests over the existing streets: with 200 streets, request 1 gets street
        // 2, request 199 gets street 200 and request 200 gets street 1. The result stays within 1
        // to kRuas, so the street join always finds its row.
        const QString rua = QString("1 + i % %1").arg(kRuas);
        // Both addresses point to the same street. The blanks around FUNDOS give the TRIM of the
        // copy some work.
        serie(r, schema::Banco::Requerim, "requerimento", kRequerimentos,
              {{"num_requerimento", "i"}, {"data_ref_requerimento", "'201101'"}, {"cod_ligacao", "i"}, {"end_requerente", rua},
               {"end_num_requerente", "i"}, {"end_compl_requerente", "' FUNDOS '"}, {"end_servico", rua}, {"end_num_servico", "i"},
               {"end_compl_servico", "'CASA'"}});
        // Number and reference month repeat those of request i, so the join in bruto finds exactly
        // one request for each guide.
        serie(r, schema::Banco::Requerim, "espelho_conta", kRequerimentos,
              {{"Num_requerimento", "i"}, {"Data_ref_requerimento", "'201101'"}, {"Tipo", "1"}, {"Indice", "1"}, {"situacao", "'B'"},
               {"valor", "10.125"}, {"dt_venc", "'2011-03-01 00:00:00'"}, {"Dt_pagto", "'2011-03-04 00:00:00'"}});
        t.commit();
        analisaBench(r);
        return r;
    }
};

// The yardstick: the statements of both conversions, raw, in one transaction.
void bruto(db::Connection &c)
{
    // Both conversions run on the request connection; t gives the name by which an accounts table
    // is reached from there. The transaction below is therefore called tr.
    auto t = [&](const char *n) { return c.tableName("CONTAS", n); };
    // Streets outside locality 1 and municipality 1, with their district and municipality names.
    // The inner joins leave out a street whose district, locality or municipality is missing.
    const QString ruas = "SELECT L.cod_logradouro, TRIM(L.tipo) AS tipo, TRIM(L.nome_logradouro) AS nome, L.cep, TRIM(B.nome_bairro) AS "
                         "bairro, TRIM(M.nome_municipio) AS municipio, TRIM(M.uf) AS uf FROM " + t("logradouro") + " L JOIN " +
                         t("bairro") + " B ON B.cod_bairro = L.cod_bairro JOIN " + t("localidade") + " LO ON LO.cod_localidade = "
                         "B.cod_localidade JOIN " + t("municipio") + " M ON M.cod_municipio = LO.cod_municipio WHERE "
                         "B.cod_localidade <> 1 AND M.cod_municipio <> 1";
    // A predicate to be put after a column name: true when that column holds one of those streets.
    const QString fora = " IN (SELECT cod_logradouro FROM (" + ruas + ") F)";
    db::Transaction tr(c);
    // One pass for each address, stored as type 2 for the requester and type 1 for the service.
    // Both passes filter on end_requerente, so a service address is copied only when the
    // requester's address lies outside too; 5,000 such requests give 10,000 rows.
    for (const auto &[tipo, pre] : {std::pair{2, "requerente"}, std::pair{1, "servico"}})
        c.exec("INSERT INTO " + t("dadosadicionaisusuario11") + " (Cod_ligacao, Num_Requerimento, Data_ref_requerimento, Tipo_reg, "
               "Tipo, Logradouro, Numero, Complemento, Bairro, Municipio, Uf, Cep) SELECT 0, X.Num_requerimento, "
               "X.Data_ref_requerimento, ?, R.tipo, R.nome, X.end_num_" + QString(pre) + ", TRIM(X.end_compl_" + pre + "), R.bairro, "
               "R.municipio, R.uf, R.cep FROM requerimento X JOIN (" + ruas + ") R ON R.cod_logradouro = X.end_" + pre +
               " WHERE X.end_requerente" + fora, {tipo});
    // This must come before the next UPDATE: its condition reads end_requerente, which that one
    // sets to 0, and in the other order no service address would be cleared. Both must follow the
    // copies above, which read the addresses.
    c.exec("UPDATE requerimento SET end_servico = 0, end_num_servico = 0, end_compl_servico = ' ' WHERE end_requerente" + fora +
           " AND end_servico" + fora);
    c.exec("UPDATE requerimento SET end_requerente = 0, end_num_requerente = 0, end_compl_requerente = ' ' WHERE end_requerente" + fora);
    // Streets still used by a connection are kept. The IS NOT NULL tests matter: a single NULL in
    // a NOT IN list makes the condition unknown, and nothing would be deleted. The street table
    // has to be intact until here because the earlier statements look addresses up in it.
    c.exec("DELETE FROM " + t("logradouro") + " WHERE cod_bairro IN (SELECT B.cod_bairro FROM " + t("bairro") + " B JOIN " +
           t("localidade") + " LO ON LO.cod_localidade = B.cod_localidade WHERE LO.cod_municipio <> 1) AND cod_logradouro NOT IN "
           "(SELECT end_imo FROM " + t("usuario") + " WHERE end_imo IS NOT NULL) AND cod_logradouro NOT IN (SELECT end_corr FROM " +
           t("usuario") + " WHERE end_corr IS NOT NULL)");
    // Works upwards, since each table is judged by what is left in the one below it. NOT IN over
    // an empty list is true, so once no street remains, the districts, localities and
    // municipalities all go, number 1 included.
    for (const auto &[tab, col, dona] : {std::tuple{"bairro", "cod_bairro", "logradouro"}, std::tuple{"localidade", "cod_localidade", "bairro"},
                                         std::tuple{"municipio", "cod_municipio", "localidade"}})
        c.exec("DELETE FROM " + t(tab) + " WHERE " + col + " NOT IN (SELECT " + col + " FROM " + t(dona) + " WHERE " + col +
               " IS NOT NULL)");
    // The request's number becomes the guide number, and the connection comes from the request, as
    // the join shows. Requests without a connection (cod_ligacao 0) are left out.
    c.exec("INSERT INTO " + t("contaspagas") + " (cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, dt_pagto, cod_banco, "
           "cod_agencia, valor, data_ref_pagto, guia_origem_pagto, tipo_reg) SELECT R.cod_ligacao, E.Num_requerimento, "
           "E.Data_ref_requerimento, E.Tipo, E.Indice, E.dv_guia, E.dt_venc, E.Dt_pagto, E.Cod_banco, E.Cod_agencia, "
           "ROUND(E.valor, 2), '', '', 0 FROM espelho_conta E JOIN requerimento R ON R.Num_requerimento = E.Num_requerimento "
           "AND R.Data_ref_requerimento = E.Data_ref_requerimento WHERE E.situacao = 'B' AND R.cod_ligacao <> 0");
    tr.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    // The two steps are listed in the order in which bruto does their work: addresses first, then
    // paid guides.
    return rodaBenchEtapa(argc, argv, "Conversoes2925", QStringList{"req2925_ConverteEnderecosCorrespondencia", "req2925_ConverteContasPagas"},
                          2.0, [&a]() -> db::Connection & { return a.prepara(); }, [](db::Connection &c) { bruto(c); }, "REQUERIM");
}
