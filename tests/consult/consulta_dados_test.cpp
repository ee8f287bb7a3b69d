/*
 * Checks the texts that LeDadosGerais, LeDadosPedido and TextoMapaCadastral produce for a request.
 * Rows go into two databases, reached through contas() and req(); the request's row is then read
 * back and handed to the reader, whose result holds a map from box name to text plus flags for
 * tabs and appearance. A box missing from that map and a box mapped to an empty text are different
 * outcomes, and the expectations keep them apart. Inserts must come before the read they are meant
 * to affect, and the twins test also relies on the order of the inserts themselves.
 */
#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "consult/consulta_dados.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

#include <QDateTime>
#include <QStringList>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

// Shared ground for the tests: a small chain of address rows, plus builders that supply the key
// and basic columns so a test names just the columns it is about.
class DadosConsulta : public RegrasTeste {
protected:
    // The base SetUp runs first, before contas() is used. The rows link street to bairro 3, to
    // localidade 2, to municipio 1, which is how an address gets its neighbourhood and town. The
    // stray blanks in "VILA  ", " CENTRO " and "RUA " are deliberate: the expected "RUA DAS
    // FLORES, 12 FUNDOS - CENTRO - VILA-MG" holds only if they are trimmed.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "municipio", {{"cod_municipio", 1}, {"nome_municipio", "VILA  "}, {"uf", "MG"}});
        insere(contas(), "localidade", {{"cod_localidade", 2}, {"cod_municipio", 1}});
        insere(contas(), "bairro", {{"cod_bairro", 3}, {"nome_bairro", " CENTRO "}, {"cod_localidade", 2}});
        rua(44, "RUA ", "DAS FLORES");
        rua(45, "AV", "SUL");
    }
    // The street is tied to bairro 3, so that row must exist for its address to resolve to a
    // neighbourhood and town.
    void rua(int cod, const char *tipo, const char *nome)
    {
        insere(contas(), "logradouro", {{"cod_logradouro", cod}, {"tipo", tipo}, {"nome_logradouro", nome}, {"cod_bairro", 3}});
    }
    // Searches by number alone, ignoring the reference month, and takes the first row. A test must
    // therefore have stored the request with pedidoR beforehand, since front() needs a row, and
    // should store each number once.
    db::Row requerimento(qint32 num)
    {
        return req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {num}).front();
    }
    // The extra columns are appended to the defaults, not merged with them, so mais must not name
    // a default column again or the insert would list it twice.
    void pedidoR(qint32 num, const Campos &mais = {})
    {
        Campos c{{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", 1},
                 {"Situacao", 0}, {"dv_requerimento", 1}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "Requerimento", c);
    }
    // The default num_pedido 55 of 2024 is what later appears as "0000055/2024", and it is also
    // the pair by which a network row with cod_ligacao 0 is tied to the request. As in pedidoR,
    // mais is appended and must not repeat a default.
    void pedidoLigacao(qint32 num, const Campos &mais = {})
    {
        Campos c{{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"num_pedido", 55}, {"ano_pedido", 2024}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "Pedido_Ligacao", c);
    }
    // Returns "<kept>" when the reader set no entry for the box, so a box left alone cannot be
    // mistaken for one set to an empty text.
    static QString texto(const TextosCaixas &c, const char *nome) { return c.value(nome, "<kept>"); }
};

// The general data: connection and its report code, release state and its
// colour, decision and its date, protocol, typed service address and
// parallel streets.
TEST_F(DadosConsulta, GeneralDataFollowTheirRules)
{
    // Supplies the check digit: connection 42 with digit 7 gives the report code "00042-7".
    // Request 3 names connection 99, which has no such row, so its number still shows but its
    // report code is empty.
    usuario(42, {{"dv_ligacao", 7}});
    // The typed address of request 2, whose end_servico is 0, so there is no registered street to
    // use. Its empty Cep becomes "CEP: -", and the lack of a complement leaves the two blanks
    // after the 5 in the expected text.
    insere(contas(), "dadosadicionaisusuario11",
           {{"cod_ligacao", 0}, {"Num_Requerimento", 2}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 1},
            {"Tipo", "AV"}, {"Logradouro", "BRASIL"}, {"Numero", 5}, {"Bairro", "SUL"}, {"Municipio", "VILA"},
            {"Uf", "MG"}, {"Cep", ""}});
    // The decision date of 1 January 1900 counts as no date, so its box is kept. Request 2 is
    // dated one day later and does show "02/01/1900", which pins the limit to that single day.
    pedidoR(1, {{"Cod_ligacao", 42}, {"OSconfirmada", "Y"}, {"deferimento", "S"},
                {"deferimento_data", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}, {"Num_Protocolo", 12},
                {"possui_ligacao", "S"}, {"end_servico", 44}, {"end_num_servico", "12 "}, {"end_compl_servico", "FUNDOS"},
                {"end_servico_lado_direito", 45}, {"end_servico_lado_esquerdo", 44}, {"mapa_cadastral", "0102030405067890"}});
    pedidoR(2, {{"Cod_ligacao", 0}, {"OSconfirmada", "N"}, {"deferimento", "N"},
                {"deferimento_data", QDateTime(QDate(1900, 1, 2), QTime(0, 0))}, {"end_servico", 0},
                {"end_servico_lado_esquerdo", 45}});
    pedidoR(3, {{"Cod_ligacao", 99}, {"deferimento", "X"}, {"end_servico", 77}, {"end_servico_lado_direito", 88}});
    // Rows built by hand in place of a query result. Request 1 is confirmed with "Y" both times,
    // yet reads "SIM - VISTORIA" with emite_os "S" and "-" with "N".
    const db::Row emite({"emite_os"}, {"S"}), naoEmite({"emite_os"}, {"N"});

    const DadosGerais a = LeDadosGerais(contas(), requerimento(1), emite, "1");
    EXPECT_EQ(texto(a.caixas, "TxtCod_Ligacao"), "00042");
    EXPECT_EQ(a.vCodLigRpt, "00042-7");
    EXPECT_EQ(texto(a.caixas, "TxtOSconfirmada"), "SIM - VISTORIA");
    EXPECT_FALSE(a.osConfirmadaVermelha);
    EXPECT_EQ(texto(a.caixas, "TxtDeferimento"), "SIM");
    EXPECT_EQ(texto(a.caixas, "TxtDeferimento_data"), "<kept>");
    EXPECT_EQ(texto(a.caixas, "TxtNum_Protocolo"), "0000012/2024");
    EXPECT_EQ(texto(a.caixas, "TxtPossui_Ligacao"), "SIM");
    EXPECT_EQ(texto(a.caixas, "TxtEnd_servico"), "RUA DAS FLORES, 12 FUNDOS - CENTRO - VILA-MG");
    EXPECT_EQ(texto(a.caixas, "txtCodLogradouroServico"), "44");
    EXPECT_EQ(texto(a.caixas, "txtNumLogradouroServico"), "12");
    // The right-hand street, 45, comes before the left-hand one, 44. Request 2 has a left-hand
    // street alone and must show "AV SUL" with no separator.
    EXPECT_EQ(texto(a.caixas, "TxtEnd_paralelos"), "AV SUL - RUA DAS FLORES");
    EXPECT_EQ(texto(a.caixas, "TxtMapa_Cadastral"), "01-02-7890");
    EXPECT_EQ(texto(LeDadosGerais(contas(), requerimento(1), naoEmite, "2").caixas, "TxtOSconfirmada"), "-");

    const DadosGerais b = LeDadosGerais(contas(), requerimento(2), emite, "1");
    // Connection 0 means there is none: the box is left alone rather than showing "00000".
    EXPECT_EQ(texto(b.caixas, "TxtCod_Ligacao"), "<kept>");
    EXPECT_EQ(b.vCodLigRpt, "");
    EXPECT_EQ(texto(b.caixas, "TxtOSconfirmada"), u8("NÃO"));
    EXPECT_TRUE(b.osConfirmadaVermelha);
    EXPECT_EQ(texto(b.caixas, "TxtDeferimento"), u8("NÃO"));
    EXPECT_EQ(texto(b.caixas, "TxtDeferimento_data"), "02/01/1900");
    EXPECT_EQ(texto(b.caixas, "TxtPossui_Ligacao"), u8("NÃO"));
    EXPECT_EQ(texto(b.caixas, "TxtEnd_servico"), "AV BRASIL, 5  - SUL - VILA - MG - CEP: -");
    EXPECT_EQ(texto(b.caixas, "TxtEnd_paralelos"), "AV SUL");
    EXPECT_EQ(texto(b.caixas, "TxtMapa_Cadastral"), "<kept>");

    // No usuario row, an unknown decision, unregistered streets.
    const DadosGerais c = LeDadosGerais(contas(), requerimento(3), emite, "1");
    EXPECT_EQ(texto(c.caixas, "TxtCod_Ligacao"), "00099");
    EXPECT_EQ(c.vCodLigRpt, "");
    EXPECT_EQ(texto(c.caixas, "TxtDeferimento"), "<kept>");
    // Street 77 is given but not registered, so the address boxes are set to empty texts. That
    // differs from the kept boxes of request 2, where the column had no value at all.
    EXPECT_EQ(texto(c.caixas, "TxtEnd_servico"), "");
    EXPECT_EQ(texto(c.caixas, "txtCodLogradouroServico"), "");
    EXPECT_EQ(texto(c.caixas, "TxtEnd_paralelos"), "");
}

TEST_F(DadosConsulta, TheCadastralMapFollowsTheReadingRouteLayout)
{
    // Type "1" takes the first two pairs and the last four characters. Type "2" cuts all sixteen
    // into widths 2, 2, 2, 2, 1, 2, 1 and 4. A blank inside the first pair is trimmed, so " 1"
    // gives "1", while a wholly blank first pair empties the whole text.
    const struct {
        const char *mapa, *tipo, *esperado;
    } casos[] = {{"0102030405067890", "1", "01-02-7890"},
                 {"0102030405067890", "2", "01-02-03-04-0-50-6-7890"},
                 {" 102030405067890", "1", "1-02-7890"},
                 {"  02030405067890", "1", ""}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoMapaCadastral(c.mapa, c.tipo), c.esperado) << c.mapa << " " << c.tipo;
}

// The connection request fills tabs 2 to 4: lot, condominium, types,
// meter, units, agreements, inscriptions, lot services, bill delivery, due
// day, correspondence address, both macro kinds, auxiliary services and
// the network with its materials.
TEST_F(DadosConsulta, AConnectionRequestFillsItsThreeTabs)
{
    insere(contas(), "convenio", {{"CodConvenio", 3}, {"Descricao", "PREFEITURA "}});
    insere(contas(), "Servico", {{"cod_servico", 7}, {"nome_servico", "CAIXA"}, {"vl_fixo", "10"}});
    insere(contas(), "Servico_aux", {{"cod_servico", 7}, {"indice_servico", 1}});
    insere(contas(), "Servico_aux", {{"cod_servico", 7}, {"indice_servico", 2}});
    // Must follow the inserts above, since the list is built from those rows. LeDadosPedido
    // answers with positions in this list: the code "0070299901" splits into 007-02 and 999-01,
    // and 007-02 is the second entry, position 1.
    const QVector<ServicoAux> servicos = Enche_List(contas(), 1);
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA "}});
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "ESGOTO"}});
    insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", 1}});
    insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", 2}});
    insere(req(), "Pedido_LigacaoDadosAdic03", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                                {"codConvenio", 3}, {"Data_final", QDateTime(QDate(2025, 6, 30), QTime(0, 0))}});
    for (const char *i : {"111", "222"})
        insere(req(), "Pedido_LigacaoDadosAdic06", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"InscricaoCad", i}});
    // An empty answer reads as "Não", just like "N", which TerrenoBaldio and ColetaLixo show side
    // by side.
    insere(req(), "Pedido_LigacaoDadosAdic07", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                                {"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "S"},
                                                {"TerrenoBaldio", ""}, {"testada", "1234.5"}});
    // Both kinds are stored for the same request. The row with Macro 1 prevails: the text is
    // "LIGAÇÃO MACRO" and connection 10 of the other row is not listed.
    for (int macro : {1, 0})
        insere(req(), "Pedido_LigacaoMacro", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                              {"Cod_ligacao", 10 + macro}, {"Dv_ligacao", 3}, {"Macro", macro}});
    insere(contas(), "MaterialRedeRamal", {{"codigo", 5}, {"descricao", "PVC"}});
    // Mixes good values with ones that have no text. Depth "0", the unregistered material 6 and
    // the null location leave their boxes kept; the side reference "X" becomes "DESCONHECIDO";
    // pavement code 9 becomes "-" after "RAMAL:". With cod_ligacao 0, the row is found through
    // num_pedido 55 of 2024.
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 0}, {"num_pedido", 55}, {"ano_pedido", 2024}, {"macro", 2}, {"lado_rede_agua", "I"},
            {"extensao_rede_agua", "12.5"}, {"Diametro_rede_agua", "50"}, {"profundidade_rede_agua", "0"},
            {"lado_ramal_esgoto", "M"}, {"ref_ramal_esgoto", "X"}, {"Pavimentacao_rede_agua", 2},
            {"Pavimentacao_ramal_agua", 9}, {"Conservacao_rede_esgoto", 1}, {"Cod_RedeMat_Agua", 5},
            {"Cod_RamalMat_Agua", 6}, {"LOC_REDE_AGUA", QVariant()}});
    pedidoR(1, {{"cod_ligacao", 0}});
    // The economias text is read in groups of five: the first, 00000, is skipped, and the second,
    // 00103, gives "B: 001-03". In the lot, short or empty parts are padded to their width, hence
    // "A  " and three blanks at the end. Delivery type 7 has no text, so its box is kept.
    pedidoLigacao(1, {{"nome_usuario", " JOSE "}, {"CadSetor", 1}, {"CadQuadra", 2}, {"CadSubQuadra", "A"},
                      {"CadLote", 3}, {"CadSubLote", ""}, {"condominio", 5}, {"hidrometro", ""},
                      {"economias", "0000000103000000000000000"}, {"Tipo_Cobranca", 3}, {"TipoEntregaConta", 7},
                      {"vencimento", "10+"}, {"end_corr", 44}, {"end_num_corr", 9}, {"end_compl_corr", "AP 1"},
                      {"cod_servico_aux", "0070299901"}, {"extensao_terreno", "12.5"}, {"Area_construida", "1234.5"},
                      {"Reservatorio", "0"}});

    const DadosPedido d = LeDadosPedido(req(), contas(), requerimento(1), servicos);
    EXPECT_TRUE(d.aba2 && d.aba3 && d.aba4);
    const TextosCaixas &c = d.caixas;
    const QStringList nomes{"TxtNum_pedido", "TxtNome_Usuario", "TxtCadLote", "txtCondominio", "TxtTipo_Ligacao",
                            "txtNumHidrometro", "TxtEconomias", "TxtTipo_CobrancaPed", "TxtTipoEntregaConta",
                            "txtVencimento", "TxtEnd_Corr", "txtCadMacro", "TxtPasseio", "TxtColetaLixo",
                            "TxtTerrenoBaldio", "TxtTestada", "TxtExtensao_terreno", "Txtarea_construida",
                            "TxtReservatorio", "TxtMacro", "TxtLado_Rede_agua", "TxtExtensao_Rede_Agua",
                            "TxtProfundidade_Rede_Agua", "TxtDiametro_Rede_Agua", "TxtLado_ramal_esgoto",
                            "TxtRef_ramal_esgoto", "TxtPavimentacaoAgua", "TxtConservacaoEsgoto",
                            "TxtCod_RedeMat_Agua", "txtCod_RamalMat_Agua", "TxtLoc_rede_agua"};
    // Each box is joined with its name so that one list comparison covers them all and a failure
    // shows which box differs.
    QStringList vistos;
    for (const QString &n : nomes)
        vistos << n + "=" + c.value(n, "<kept>");
    EXPECT_EQ(vistos, (QStringList{"TxtNum_pedido=0000055/2024",
                                   "TxtNome_Usuario=JOSE",
                                   "TxtCadLote=01.002.A  .003.   ",
                                   u8("txtCondominio=MESTRE (CONFIGURAÇÃO 3)"),
                                   "TxtTipo_Ligacao=AGUA, ESGOTO",
                                   "txtNumHidrometro=-",
                                   "TxtEconomias=B: 001-03",
                                   "TxtTipo_CobrancaPed=03",
                                   "TxtTipoEntregaConta=<kept>",
                                   u8("txtVencimento=10 - Mês Posterior"),
                                   "TxtEnd_Corr=RUA DAS FLORES, 9 AP 1",
                                   u8("txtCadMacro=LIGAÇÃO MACRO"),
                                   "TxtPasseio=Sim",
                                   u8("TxtColetaLixo=Não"),
                                   u8("TxtTerrenoBaldio=Não"),
                                   "TxtTestada=1.234,50",
                                   "TxtExtensao_terreno=12,5 m",
                                   "Txtarea_construida=1.234,50 m2",
                                   "TxtReservatorio=<kept>",
                                   "TxtMacro=002",
                                   "TxtLado_Rede_agua=LADO IMPAR",
                                   "TxtExtensao_Rede_Agua=12,50 m",
                                   "TxtProfundidade_Rede_Agua=<kept>",
                                   "TxtDiametro_Rede_Agua=50,00 mm",
                                   "TxtLado_ramal_esgoto=MEIO",
                                   "TxtRef_ramal_esgoto=DESCONHECIDO",
                                   "TxtPavimentacaoAgua=REDE: BLOQUETE, RAMAL: -",
                                   "TxtConservacaoEsgoto=REDE: BOM, RAMAL: -",
                                   "TxtCod_RedeMat_Agua=PVC",
                                   "txtCod_RamalMat_Agua=<kept>",
                                   "TxtLoc_rede_agua=<kept>"}));
    EXPECT_TRUE(d.endCorrEstreito && d.macroDesabilitado);
    EXPECT_EQ(d.convenios, QStringList{"30/06/25 PREFEITURA"});
    EXPECT_EQ(d.inscricoes, (QStringList{"111", "222"}));
    EXPECT_EQ(d.servicosAux, QVector<int>{1}); // 999-01 matches no service
}

// Without a connection request the connection's network still shows (tab 3
// alone); the other macro kind lists its connections; a missing network
// row leaves tab 3 hidden.
TEST_F(DadosConsulta, WithoutAConnectionRequestOnlyTheNetworkShows)
{
    // No connection request exists here, so the network row can be reached only by connection 42.
    // Request 2 has connection 43, without a network row, and must come back with no tab and no
    // box.
    insere(contas(), "DadosAdicionaisUsuario02", {{"cod_ligacao", 42}, {"lado_rede_agua", "P"}});
    pedidoR(1, {{"cod_ligacao", 42}});
    pedidoR(2, {{"cod_ligacao", 43}});
    const DadosPedido d = LeDadosPedido(req(), contas(), requerimento(1), {});
    EXPECT_TRUE(!d.aba2 && d.aba3 && !d.aba4);
    EXPECT_EQ(d.caixas.value("TxtLado_Rede_agua"), "LADO PAR");
    const DadosPedido sem = LeDadosPedido(req(), contas(), requerimento(2), {});
    EXPECT_TRUE(!sem.aba2 && !sem.aba3 && !sem.aba4 && sem.caixas.isEmpty());

    // The check digit is the last digit of the code, so the two rows must read "00020-0, 00021-1".
    // With no Macro 1 row, the list is shown and macroDesabilitado stays false.
    for (int cod : {20, 21})
        insere(req(), "Pedido_LigacaoMacro", {{"num_requerimento", 3}, {"data_ref_requerimento", "202403"},
                                              {"Cod_ligacao", cod}, {"Dv_ligacao", cod % 10}, {"Macro", 0}});
    pedidoR(3);
    pedidoLigacao(3, {{"hidrometro", " A123 "}, {"vencimento", "15"}, {"TipoEntregaConta", 2}});
    const DadosPedido m = LeDadosPedido(req(), contas(), requerimento(3), {});
    EXPECT_EQ(m.caixas.value("txtCadMacro"), "MACRO(S): 00020-0, 00021-1");
    EXPECT_TRUE(m.endCorrEstreito && !m.macroDesabilitado);
    EXPECT_EQ(m.caixas.value("txtNumHidrometro"), "A123");
    EXPECT_EQ(m.caixas.value("txtVencimento"), "15");
    EXPECT_EQ(m.caixas.value("TxtTipoEntregaConta"), "via Correio");
    // A connection request alone does not open tab 4.
    EXPECT_FALSE(m.aba4);
}

// Request 2 of March has its connection request and nothing else; the same
// number in February and the next number of March have every other row,
// stored first, as has the network of the same request number of another
// year: each read that left a column of its key out would show one.
TEST_F(DadosConsulta, TheConnectionRequestsDataAreItsOwnNotItsTwins)
{
    insere(contas(), "convenio", {{"CodConvenio", 3}, {"Descricao", "PREFEITURA"}});
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA"}});
    // Changes to apply to a row of request 2 to make its twins: the same number in February, and
    // number 3 in March. Each differs from the key in one column, so a read that dropped either
    // column would pick one up.
    const std::initializer_list<Campos> gemeas{{{"data_ref_requerimento", "202402"}}, {{"num_requerimento", 3}}};
    const Campos chave{{"num_requerimento", 2}, {"data_ref_requerimento", "202403"}};
    // Works on a copy, so chave stays as it is for the next row.
    auto com = [&](const Campos &mais) {
        Campos c = chave;
        substituiCampos(c, mais);
        return c;
    };
    // These twins also get their own num_pedido, 57 and 58, and the name "GEMEA", so a wrong row
    // would be visible in both the number and the name box.
    gemeasAntes(req(), "Pedido_Ligacao", com({{"num_pedido", 56}, {"ano_pedido", 2024}, {"nome_usuario", "PROPRIO"}}),
                {{{"data_ref_requerimento", "202402"}, {"num_pedido", 57}, {"nome_usuario", "GEMEA"}},
                 {{"num_requerimento", 3}, {"num_pedido", 58}, {"nome_usuario", "GEMEA"}}});
    gemeasAntes(req(), "Pedido_Ligacao_Tipo", com({{"cod_tipo_ligacao", 1}}), gemeas);
    gemeasAntes(req(), "Pedido_LigacaoDadosAdic03",
                com({{"codConvenio", 3}, {"Data_final", QDateTime(QDate(2025, 6, 30), QTime(0, 0))}}), gemeas);
    gemeasAntes(req(), "Pedido_LigacaoDadosAdic06", com({{"InscricaoCad", "111"}}), gemeas);
    gemeasAntes(req(), "Pedido_LigacaoDadosAdic07", com({{"Passeio", "S"}}), gemeas);
    gemeasAntes(req(), "Pedido_LigacaoMacro", com({{"Cod_ligacao", 11}, {"Dv_ligacao", 3}, {"Macro", 1}}), gemeas);
    // A typed address that would fill TxtEnd_Corr if it were taken for request 2's; the test
    // expects that box to be kept.
    const Campos digitado{{"cod_ligacao", 0}, {"num_requerimento", 2}, {"data_ref_requerimento", "202403"},
                          {"tipo_reg", 0}, {"Tipo", "RUA"}, {"Logradouro", "GEMEA"}};
    gemeasAntes(contas(), "dadosadicionaisusuario11", digitado, gemeas);
    // The request's own typed address is of the other kind.
    gemeasAntes(contas(), "dadosadicionaisusuario11", digitado, {{{"tipo_reg", 1}}});
    // Same num_pedido as the request's, 56, but of 2023. A lookup that ignored the year would show
    // "LADO IMPAR" instead of keeping the box.
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 5}, {"num_pedido", 56}, {"ano_pedido", 2023}, {"lado_rede_agua", "I"}});
    pedidoR(2, {{"cod_ligacao", 0}});
    // Stored after its twins on purpose: a read with an incomplete key that takes the first match
    // would tend to meet a twin before this row.
    insere(req(), "Pedido_Ligacao", com({{"num_pedido", 56}, {"ano_pedido", 2024}, {"nome_usuario", "PROPRIO"}}));

    const DadosPedido d = LeDadosPedido(req(), contas(), requerimento(2), {});
    // Tab 3 opens because the connection request exists, even though no network row matches;
    // without a connection request the missing network row would hide it.
    EXPECT_TRUE(d.aba2 && d.aba3);
    EXPECT_FALSE(d.aba4);
    QStringList vistos;
    for (const char *n : {"TxtNum_pedido", "TxtNome_Usuario", "TxtTipo_Ligacao", "TxtEnd_Corr", "txtCadMacro",
                          "TxtLado_Rede_agua"})
        vistos << QString(n) + "=" + texto(d.caixas, n);
    // TxtTipo_Ligacao is set to an empty text when the request has no types, while the address,
    // macro and network boxes are not set at all.
    EXPECT_EQ(vistos, (QStringList{"TxtNum_pedido=0000056/2024", "TxtNome_Usuario=PROPRIO", "TxtTipo_Ligacao=",
                                   "TxtEnd_Corr=<kept>", "txtCadMacro=<kept>", "TxtLado_Rede_agua=<kept>"}));
    // These lists are not boxes, so a twin's agreement or inscription would show up only here.
    EXPECT_TRUE(d.convenios.isEmpty());
    EXPECT_TRUE(d.inscricoes.isEmpty());
}
