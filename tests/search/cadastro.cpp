/*
 * Fills the accounts and requests connections with a small fixed register that the search tests
 * query by exact value. CriaCadastro writes the accounts rows first, from places down to customers
 * and their certificates and routes, then the requests, whose connection and street numbers refer
 * to those rows. Every row but the one in controle goes through Insere; customers pass through
 * InsereUsuario first, which supplies default columns. Tests also call InsereUsuario to add
 * customers of their own. The expected lists in the tests depend on these exact rows, so a changed
 * or added value can alter the result of several searches.
 */
#include "cadastro.h"

namespace rqtest {

namespace {

// QVariantMap iterates in key order, the same order keys() returns, so each placeholder and bound
// value lines up with its column. Values are bound, which lets names such as D'ÁVILA go in
// unescaped, but the table and column names are joined into the SQL as they stand. An empty map
// would produce an empty column list.
void Insere(db::Connection &c, const QString &tabela, const QVariantMap &v)
{
    QStringList marcas;
    db::Binds b;
    for (auto it = v.begin(); it != v.end(); ++it) {
        marcas << "?";
        b << it.value();
    }
    c.exec("INSERT INTO " + tabela + " (" + v.keys().join(", ") + ") VALUES (" + marcas.join(", ") + ")", b);
}

} // namespace

// The defaults describe an active customer at street 1, number 1, on route A - 01. There is none
// for cod_ligacao or nome, so the caller gives them.
void InsereUsuario(db::Connection &contas, const QVariantMap &valores)
{
    QVariantMap v{{"quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 0}, {"quadra", 0},
                  {"sub_quadra", "0"}, {"lote", 0}, {"sub_lote", "0"}, {"sequencia", 1}, {"situacao", "A"},
                  {"servico", 1}, {"num_imo", 1}, {"compl_imo", ""}, {"end_imo", 1}, {"dv_ligacao", 0}};
    // A given value replaces the default or adds a column. An invalid QVariant also replaces it,
    // which is how a test stores a customer with a null situacao.
    for (auto it = valores.begin(); it != valores.end(); ++it)
        v[it.key()] = it.value();
    Insere(contas, "usuario", v);
}

void CriaCadastro(db::Connection &contas, db::Connection &req)
{
    contas.exec("INSERT INTO controle (cod_controle, tipo_rota_leit, tabela_lixo) VALUES (1, '1', 0)");
    for (int m : {1, 2})
        Insere(contas, "municipio", {{"cod_municipio", m}});
    // The municipality of a customer is reached through the street: street 2 is in district 200,
    // locality 20, municipality 2, while streets 1 and 3 lead to municipality 1.
    Insere(contas, "localidade", {{"cod_localidade", 10}, {"cod_municipio", 1}});
    Insere(contas, "localidade", {{"cod_localidade", 20}, {"cod_municipio", 2}});
    Insere(contas, "bairro", {{"cod_bairro", 100}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 10}});
    Insere(contas, "bairro", {{"cod_bairro", 200}, {"nome_bairro", "JARDIM DAS FLORES DO NORTE"}, {"cod_localidade", 20}});
    Insere(contas, "logradouro", {{"cod_logradouro", 1}, {"tipo", "RUA"}, {"nome_logradouro", u8("SÃO JOÃO")},
                                  {"cod_bairro", 100}, {"cep", "13500000"}, {"situacao", "A"}});
    Insere(contas, "logradouro", {{"cod_logradouro", 2}, {"tipo", "AVENIDA"}, {"nome_logradouro", "BRASIL"},
                                  {"cod_bairro", 200}, {"cep", "13600100"}, {"situacao", "A"}});
    Insere(contas, "logradouro", {{"cod_logradouro", 3}, {"tipo", "RUA"}, {"nome_logradouro", "VELHA"},
                                  {"cod_bairro", 100}, {"cep", "13500999"}, {"situacao", "I"}});

    InsereUsuario(contas, {{"cod_ligacao", 1}, {"dv_ligacao", 7}, {"nome", u8("JOSÉ DA SILVA")},
                           {"nome_proprietario", u8("MARIA PROPRIETÁRIA")}, {"servico", 2},
                           {"hidrometro", "A12N000001"}, {"doc_cic", "12345678901"}, {"doc_cic_prop", "99988877766"},
                           {"doc_rg", "MG123"}, {"doc_rg_prop", "SP999"}, {"end_imo", 1}, {"num_imo", 10},
                           {"compl_imo", "APTO 1"}, {"sequencia", 10}, {"codliganterior", "0012345"},
                           {"cadsetor", 1}, {"cadquadra", 2}, {"cadsubquadra", "A"}, {"cadlote", 3}});
    // Shares the document prefixes 123 and MG12 with customer 1, so those searches return both.
    // Its old code is not a number, which exercises the numeric comparison.
    InsereUsuario(contas, {{"cod_ligacao", 2}, {"dv_ligacao", 3}, {"nome", u8("JOÃO D'ÁVILA")}, {"situacao", "C"},
                           {"hidrometro", "B34X000002"}, {"doc_cic", "12399999999"}, {"doc_rg", "MG124"},
                           {"end_imo", 2}, {"num_imo", 0}, {"sequencia", 20}, {"codliganterior", "ABC-77"}});
    // The % in the name must match literally. The meter fits A%%N000001 just as customer 1's does,
    // so situation Z alone decides whether this customer is listed.
    InsereUsuario(contas, {{"cod_ligacao", 3}, {"dv_ligacao", 1}, {"nome", "JOSEFINA 100% PURA"}, {"situacao", "Z"},
                           {"servico", 3}, {"hidrometro", "A99N000001"}, {"doc_cic", "55500000000"}, {"end_imo", 1},
                           {"quadrante_zona", "B"}, {"sub_quadrante_rota", 2}, {"sequencia", 5}});
    // The underscore in the name tests literal matching. This customer lives on inactive street 3,
    // so the street search does not list it, yet the CEP search for 135 does.
    InsereUsuario(contas, {{"cod_ligacao", 4}, {"nome", "jose_carlos"}, {"hidrometro", "XA1"}, {"end_imo", 3},
                           {"quadrante_zona", "B"}, {"sub_quadrante_rota", 2}, {"sequencia", 6}});
    InsereUsuario(contas, {{"cod_ligacao", 5}, {"dv_ligacao", 5}, {"nome", u8("ÁLVARO SOUZA")}, {"servico", 9},
                           {"hidrometro", "C77"}, {"end_imo", 2}, {"num_imo", 1234},
                           {"compl_imo", "BLOCO B APTO 1201"}, {"quadrante_zona", "C"}, {"sub_quadrante_rota", 3},
                           {"sequencia", 1}});
    // The code 12345 equals customer 1's old code 0012345 read as a number; a search by old code
    // must return customer 1, not this one.
    InsereUsuario(contas, {{"cod_ligacao", 12345}, {"dv_ligacao", 9}, {"nome", u8("ZÉ DAS COUVES")},
                           {"hidrometro", "Z1"}, {"end_imo", 1}, {"quadrante_zona", "C"}, {"sub_quadrante_rota", 3},
                           {"sequencia", 2}});

    // Two inscriptions for one customer: a search for 01.02 lists customer 1 twice.
    Insere(contas, "DadosAdicionaisUsuario06", {{"cod_ligacao", 1}, {"inscricaocad", "01.02.003.0004"}});
    Insere(contas, "DadosAdicionaisUsuario06", {{"cod_ligacao", 1}, {"inscricaocad", "01.02.003.0005"}});
    Insere(contas, "DadosAdicionaisUsuario06", {{"cod_ligacao", 2}, {"inscricaocad", "99.88"}});
    // Certificate 500 covers two customers, with customer 2 on the lower debt number; the search
    // is expected to list customer 1 alone.
    Insere(contas, "da_dividaativa", {{"num_divativa", 1}, {"cod_ligacao", 2}, {"num_cda", 500}});
    Insere(contas, "da_dividaativa", {{"num_divativa", 2}, {"cod_ligacao", 1}, {"num_cda", 500}});
    Insere(contas, "da_dividaativa", {{"num_divativa", 3}, {"cod_ligacao", 5}, {"num_cda", 600}});
    // The leading blank is part of the stored number: searching 20231 without it finds nothing.
    Insere(contas, "da_certidao", {{"num_cda", 500}, {"num_distribuicao", " 20231"}, {"cod_ligacao", 2},
                                   {"Dt_entrada", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}, {"observacao", ""}, {"situacao", "A"}});
    Insere(contas, "da_certidao", {{"num_cda", 600}, {"num_distribuicao", "777"}, {"cod_ligacao", 5},
                                   {"Dt_entrada", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}, {"observacao", ""}, {"situacao", "A"}});
    int m = 1;
    // m is 1, 2, 3 in turn, so routes A and B get municipality 1 and C gets 2. Customer 12345 is
    // on route C but on a street of municipality 1, which separates filtering by route from
    // filtering by customer.
    for (auto [zona, rota] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}})
        Insere(contas, "rota_leitura", {{"quadrante_zona", zona}, {"sub_quadrante_rota", rota}, {"setor", 0},
                                        {"quadra", 0}, {"cod_municipio", m++ < 3 ? 1 : 2}});

    Insere(req, "tipo_requerimento", {{"cod_requerimento", 10}, {"tipo", 1}, {"descricao", u8("LIGAÇÃO DE ÁGUA")}});
    Insere(req, "tipo_requerimento", {{"cod_requerimento", 20}, {"tipo", 2}, {"descricao", "CORTE A PEDIDO"}});
    Insere(req, "tipo_requerimento", {{"cod_requerimento", 40}, {"tipo", 2}, {"descricao", "RESERVADO CONTAS"}});
    // The service number is the requester's plus one, so request 123 has 10 and 11 and a line
    // shows which address was read.
    auto requerimento = [&](int num, const char *ref, int dv, const QString &nome, int sit, int lig, int tipo,
                            int rua, int numero, const char *complemento, int ruaServ, const char *mapa) {
        Insere(req, "requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"dv_requerimento", dv},
                {"nome_requerente", nome}, {"situacao", sit}, {"cod_ligacao", lig}, {"tipo_requerimento", tipo},
                {"end_requerente", rua}, {"end_num_requerente", numero}, {"end_compl_requerente", complemento},
                {"end_servico", ruaServ}, {"end_num_servico", numero + 1}, {"end_compl_servico", ""},
                {"mapa_cadastral", mapa}});
    };
    // The map key must equal, blanks and zeros included, what ChaveMapa builds from zone A,
    // sub-quadrant 1 and sequence 10.
    requerimento(123, "202401", 7, u8("JOSÉ REQUERENTE"), 1, 1, 10, 1, 10, "CASA", 1, "A 01000000000010");
    requerimento(124, "202401", 2, u8("MARIA D'ÁVILA"), 6, 2, 20, 2, 5, "", 2, "B 02000000000006");
    // Requester and service streets differ, so "sao" finds this request by the first only. The
    // 29-character complement overruns the 23 shown in an address line.
    requerimento(125, "202402", 3, u8("JOSUÉ"), 7, 0, 20, 1, 20, "FUNDOS DA CASA AMARELA GRANDE", 2, "");
    requerimento(126, "202402", 4, "RESERVADO", 1, 5, 40, 2, 1, "", 2, "");
    Insere(req, "pedido_ligacao", {{"num_pedido", 77}, {"ano_pedido", 2024}, {"dv_pedido", 5},
                                   {"num_requerimento", 123}, {"data_ref_requerimento", "202401"},
                                   {"hidrometro", "A12N000001"}});
    Insere(req, "os", {{"num_os", 45}, {"ano_os", 2024}, {"num_requerimento", 124},
                       {"data_ref_requerimento", "202401"}, {"num_hidrometro", "B34X000002"}});
    // The lower-case meter must still match A%%N00000, together with request 123's meter from its
    // connection order.
    Insere(req, "os", {{"num_os", 46}, {"ano_os", 2024}, {"num_requerimento", 125},
                       {"data_ref_requerimento", "202402"}, {"num_hidrometro", "a12n000009"}});
}

} // namespace rqtest
