// The data conversions of block 2.9.25: addresses of requests outside the
// first municipality become free-text address rows of the accounts
// database, and paid request guides of a connection go to its paid bills.
// Both write the accounts database through the request connection, so they
// commit or roll back with the block; on any request database but the
// default-name one they do nothing.
#include "common/estado/estado.h"
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

struct ContasPelaReq {
    explicit ContasPelaReq(db::Connection &c) : c(c), nome(rq::estado().NomeBancodeDados_Contas.trimmed()) {}
    QString t(const char *tabela) const { return c.tableName(nome, tabela); }
    db::Connection &c;
    QString nome;
};

// Streets outside the first municipality whose district lies outside the
// first locality, with what an address row takes of them.
QString ruasDeFora(const ContasPelaReq &a)
{
    return "SELECT L.cod_logradouro, TRIM(L.tipo) AS tipo, TRIM(L.nome_logradouro) AS nome, L.cep, "
           "TRIM(B.nome_bairro) AS bairro, TRIM(M.nome_municipio) AS municipio, TRIM(M.uf) AS uf FROM " +
           a.t("logradouro") + " L JOIN " + a.t("bairro") + " B ON B.cod_bairro = L.cod_bairro JOIN " + a.t("localidade") +
           " LO ON LO.cod_localidade = B.cod_localidade JOIN " + a.t("municipio") +
           " M ON M.cod_municipio = LO.cod_municipio WHERE B.cod_localidade <> 1 AND M.cod_municipio <> 1";
}

// One address kind of a table moved: its rows, then its reference cleared.
void moveEnderecos(const ContasPelaReq &a, const QString &tabela, int tipoReg, const QString &rua, const QString &numero,
          const QString &complemento, const QString &filtro)
{
    const QString destino = a.t("dadosadicionaisusuario11");
    a.c.exec("INSERT INTO " + destino +
             " (Cod_ligacao, Num_Requerimento, Data_ref_requerimento, Tipo_reg, Tipo, Logradouro, Numero, Complemento, "
             "Bairro, Municipio, Uf, Cep) SELECT 0, X.Num_requerimento, X.Data_ref_requerimento, ?, R.tipo, R.nome, X." +
             numero + ", TRIM(X." + complemento + "), R.bairro, R.municipio, R.uf, R.cep FROM " + tabela + " X JOIN (" +
             ruasDeFora(a) + ") R ON R.cod_logradouro = X." + rua + " WHERE " + filtro,
             {tipoReg});
}

void limpa(const ContasPelaReq &a, const QString &tabela, const QString &rua, const QString &numero, const QString &complemento,
           const QString &filtro)
{
    a.c.exec("UPDATE " + tabela + " SET " + rua + " = 0, " + numero + " = 0, " + complemento + " = ' ' WHERE " + filtro);
}

void enderecos(Contexto &ctx)
{
    if (!ctx.principal)
        return;
    const ContasPelaReq a(ctx.c);
    const QString fora = "IN (SELECT cod_logradouro FROM (" + ruasDeFora(a) + ") F)";
    // A request is taken when its requester's street is outside; its service
    // address moves with it when that street is outside too.
    const QString req = "X.end_requerente " + fora;
    moveEnderecos(a, "requerimento", 2, "end_requerente", "end_num_requerente", "end_compl_requerente", req);
    moveEnderecos(a, "requerimento", 1, "end_servico", "end_num_servico", "end_compl_servico", req);
    limpa(a, "requerimento", "end_servico", "end_num_servico", "end_compl_servico",
          "end_requerente " + fora + " AND end_servico " + fora);
    limpa(a, "requerimento", "end_requerente", "end_num_requerente", "end_compl_requerente", "end_requerente " + fora);
    moveEnderecos(a, "pedido_ligacao", 0, "end_corr", "end_num_corr", "end_compl_corr", "X.end_corr <> 0");
    limpa(a, "pedido_ligacao", "end_corr", "end_num_corr", "end_compl_corr", "end_corr <> 0 AND end_corr " + fora);

    // Streets outside the first municipality no customer lives on or gets
    // mail at, then the districts, localities and municipalities left unused.
    a.c.exec("DELETE FROM " + a.t("logradouro") + " WHERE cod_bairro IN (SELECT B.cod_bairro FROM " + a.t("bairro") +
             " B JOIN " + a.t("localidade") + " LO ON LO.cod_localidade = B.cod_localidade WHERE LO.cod_municipio <> 1)"
             " AND cod_logradouro NOT IN (SELECT end_imo FROM " + a.t("usuario") + " WHERE end_imo IS NOT NULL)"
             " AND cod_logradouro NOT IN (SELECT end_corr FROM " + a.t("usuario") + " WHERE end_corr IS NOT NULL)");
    a.c.exec("DELETE FROM " + a.t("bairro") + " WHERE cod_bairro NOT IN (SELECT cod_bairro FROM " + a.t("logradouro") +
             " WHERE cod_bairro IS NOT NULL)");
    a.c.exec("DELETE FROM " + a.t("localidade") + " WHERE cod_localidade NOT IN (SELECT cod_localidade FROM " +
             a.t("bairro") + " WHERE cod_localidade IS NOT NULL)");
    a.c.exec("DELETE FROM " + a.t("municipio") + " WHERE cod_municipio NOT IN (SELECT cod_municipio FROM " +
             a.t("localidade") + " WHERE cod_municipio IS NOT NULL)");
}

void contasPagas(Contexto &ctx)
{
    if (!ctx.principal)
        return;
    const ContasPelaReq a(ctx.c);
    a.c.exec("INSERT INTO " + a.t("contaspagas") +
             " (cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, dt_pagto, cod_banco, cod_agencia, valor, "
             "data_ref_pagto, guia_origem_pagto, tipo_reg) SELECT R.cod_ligacao, E.Num_requerimento, E.Data_ref_requerimento, "
             "E.Tipo, E.Indice, E.dv_guia, E.dt_venc, E.Dt_pagto, E.Cod_banco, E.Cod_agencia, ROUND(E.valor, 2), '', '', 0 "
             "FROM espelho_conta E JOIN requerimento R ON R.Num_requerimento = E.Num_requerimento AND "
             "R.Data_ref_requerimento = E.Data_ref_requerimento WHERE E.situacao = 'B' AND R.cod_ligacao <> 0");
}

} // namespace

void etapasReq2925(EtapasReq &e)
{
    e["req2925_ConverteEnderecosCorrespondencia"] = {
        passo("req2925_ConverteEnderecosCorrespondencia", "2.9.25 ", " - Atualizando end. correspondência",
              "Erro na atualização do end. correspondência. BD Requerim (Versão 2.9.25). "),
        {gancho("endereços fora do município para o banco de contas", enderecos)}};
    e["req2925_ConverteContasPagas"] = {
        passo("req2925_ConverteContasPagas", "2.9.25 ", " - Convertendo contas pagas (REQ)",
              "Erro na atualização das contas pagas (Req). BD Requerim (Versão 2.9.25). "),
        {gancho("guias pagas dos requerimentos para as contas pagas", contasPagas)}};
}

} // namespace upgrade::detalhe
