// Request steps of the blocks 6.0.18 to 6.0.21: new-inspection switches,
// the end date of a work order, the web portal's solicitations, the wider
// protocol sender, the regulatory service categories and the connection
// types' switches.
#include "common/estado/estado.h"
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

using P = Preenchimento;

// The returned test copies the two pointers, not the text behind them. The arguments must live as
// long as the step does, which holds for the string literals passed here.
std::function<bool(Contexto &)> temColunaR(const char *tabela, const char *nome)
{
    return [=](Contexto &ctx) { return ctx.c.columnExists(tabela, nome); };
}

// One column added where missing, then every row set to `valor`.
EtapaReq campo(const char *nome, const char *versao, const char *rotulo, const char *erro, const char *tabela, const char *coluna,
               const Preenchimento &p)
{
    // Operation and probe take the same table and column, so they cannot drift apart. The fill is
    // an SQL fragment and brings its own quotes: P::atualiza("'N'") for text, P::atualiza("1") for
    // a number.
    return {passo(nome, versao, rotulo, erro), {adicionaReq(tabela, coluna, p)}, temColunaR(tabela, coluna), true};
}

// Whether the installation's city (Cidade of the accounts Controle's first
// row) is among the cities given the request types' categories: the
// accounts settings row (Sistema_Contas, INSTALACAO, 213), names split by
// ";", compared trimmed and in any case.
bool cidadeComCategorias(db::Connection &c)
{
    const rq::Estado &e = rq::estado();
    const QString contas = e.NomeBancodeDados_Contas.trimmed();
    const db::Rows cidade = c.query("SELECT Cidade FROM " + c.tableName(contas, "Controle") + " LIMIT 1");
    // Without a Controle row the answer is simply no, and the step goes on. controle28 treats the
    // same situation as an error.
    if (cidade.isEmpty())
        return false;
    const db::Rows lista = c.query("SELECT valor FROM " + c.tableName(contas, "ControleTelas") +
                                       " WHERE Sistema = ? AND tela = 'INSTALACAO' AND Indice = 213 LIMIT 1",
                                   {e.Sistema_Contas});
    // An installation without this settings row gets the categories but no pairs.
    if (lista.isEmpty())
        return false;
    // An empty city must match nothing, because splitting a list such as "Alfa;;Beta" yields an
    // empty name that would otherwise equal it. With the city "beta" and the list "Alfa; Beta ",
    // the second piece is trimmed and raised to BETA and matches.
    const QString minha = cidade.front().text("Cidade").trimmed().toUpper();
    for (const QString &n : lista.front().text("valor").split(';'))
        if (!minha.isEmpty() && n.trimmed().toUpper() == minha)
            return true;
    return false;
}

// The regulatory agency's twelve service categories, written when the
// table is made (data, as a fresh installation's register starts empty).
void categorias(Contexto &ctx)
{
    // The position in this list is the category's code, and the pairs below refer to these codes.
    // Inserting or reordering names would silently attach request types to other categories, so
    // new ones belong at the end.
    static const char *const nomes[] = {"Ligação para abastecimento de água",
                                        "Vistoria para abastecimento de água",
                                        "Correção de vazamento de água",
                                        "Inspeção de reservatórios de abastecimento de água",
                                        "Desinfecção de reservatórios de abastecimento de água",
                                        "Manutenção em rede de abastecimento de água",
                                        "Ações de combate a perdas no abastecimento de água",
                                        "Ligação para esgotamento sanitário",
                                        "Vistoria para esgotamento sanitário",
                                        "Correção de extravasamento de esgoto",
                                        "Desobstrução de rede de esgoto",
                                        "Manutenção em rede de esgotamento sanitário"};
    // The bound is written by hand and must follow the length of the list. Index 0 is stored as
    // code 1 and index 11 as code 12. The inserts do not look for existing rows; the step's probe
    // on the table is what prevents a second filling.
    for (int i = 0; i < 12; ++i)
        ctx.c.exec("INSERT INTO CategoriaServico_Agencia (Cod_categoria, Descricao) VALUES (?, ?)", {i + 1, QString::fromUtf8(nomes[i])});
}

// Runs after the categories are written. Outside the listed cities it returns at once and the
// linking table stays empty.
void pares(Contexto &ctx)
{
    if (!cidadeComCategorias(ctx.c))
        return;
    // Each pair is a request type followed by a category code from 1 to 12. Type 1, for example,
    // appears with 1 and 8, the water and the sewer connection, and so gets two rows.
    static const int p[][2] = {{1, 1},  {1, 8},  {2, 6},  {2, 12}, {6, 6},  {6, 12}, {12, 6}, {12, 12}, {13, 6}, {13, 12},
                               {16, 6}, {16, 12}, {17, 12}, {18, 6}, {18, 12}, {19, 7}, {24, 6}, {25, 6}, {26, 6}, {29, 4},
                               {30, 4}, {31, 6}, {32, 6}, {33, 6}, {34, 8}, {40, 1}, {40, 8}, {48, 6}, {49, 12}, {51, 6},
                               {56, 6}, {56, 12}, {57, 6}, {57, 12}, {58, 1}, {58, 8}, {61, 6}};
    for (const auto &par : p)
        ctx.c.exec("INSERT INTO CategoriaServico_TipoRequerimento (Cod_requerimento, Cod_categoria) VALUES (?, ?)", {par[0], par[1]});
}

} // namespace

void etapasReq618(EtapasReq &e)
{
    e["req6018_CriaCampo_Tipo_requerimento_Bloqueia_NovaVistoria"] =
        campo("req6018_CriaCampo_Tipo_requerimento_Bloqueia_NovaVistoria", "6.0.18 ", " - Criando campo tabela 'Tipo_Requerimento'",
              "Erro ao criar campo 'Bloqueia_NovaVistoria' na tabela Tipo_Requerimento (Versão 6.0.18). ", "TIPO_REQUERIMENTO",
              "Bloqueia_NovaVistoria", P::atualiza("'N'"));
    // The same column name as on TIPO_REQUERIMENTO above, but on the requests themselves and with
    // a different fill.
    e["req6018_CriaCampo_requerimento_Bloqueia_NovaVistoria"] =
        campo("req6018_CriaCampo_requerimento_Bloqueia_NovaVistoria", "6.0.18 ", " - Criando campo tabela 'Requerimento'",
              "Erro ao criar campo 'Bloqueia_NovaVistoria' na tabela Requerimento (Versão 6.0.18). ", "REQUERIMENTO",
              "Bloqueia_NovaVistoria", P::padraoSoPrincipal());
    // The trigger text built by corpoBaixaFirma sets this column, so this step has to come before
    // the 6.0.28 one that installs it.
    e["req6019_CriaCampo_OS_data_os_termino"] =
        campo("req6019_CriaCampo_OS_data_os_termino", "6.0.19 ", " - Criando campo na tabela OS",
              "Erro ao criar campo na tabela OS. BD Requerim (Versão 6.0.19). ", "OS", "data_os_termino", P::nenhum());
    // The probe asks only for ReqLink_requerimentos; ReqLink_Arquivos is taken to have been made
    // along with it.
    e["req6019_CriaTabelas_ReqLink"] = {
        passo("req6019_CriaTabelas_ReqLink", "6.0.19 ", " - Criar tabela 'ReqLik_requerimentos'",
              "Erro ao criar tabela 'ReqLink_Requerimentos' (Versão 6.0.19). "),
        {criaTabela(tabelaReq("ReqLink_requerimentos", {"modelo", "email", "cod_solicitacao", "upload"})), criaTabela(tabelaReq("ReqLink_Arquivos"))},
        [](Contexto &ctx) { return ctx.c.tableExists("ReqLink_requerimentos"); },
        true};
    // Only a width of exactly 34 lets the change run; every other result counts as done. The new
    // width is the model's, so it is not written here.
    e["req6019_AlteraCampo_protocolo_remetente"] = {
        passo("req6019_AlteraCampo_protocolo_remetente", "6.0.19 ", " - Ajuste campo tabela 'Protocolo'",
              "Erro ao criar tabela 'Protocolo' (Versão 6.0.19). "),
        {alteraColuna(tabelaReq("protocolo").nome, colunaReq("protocolo", "remetente"), colunaReq("protocolo", "remetente", schema::VarChar(34)))},
        [](Contexto &ctx) { return larguraColuna(ctx.c, "protocolo", "remetente") != 34; },
        true};
    // The order is fixed: both tables first, then the categories, then the pairs that use their
    // codes. Neither hook checks for rows already present, so the probe must stay, or a second run
    // would insert everything again.
    e["req6019_CriaTabelas_CategoriaServico"] = {
        passo("req6019_CriaTabelas_CategoriaServico", "6.0.19 ", " - Criar tabela 'CategoriaServico_Agencia'",
              "Erro ao criar tabela 'CategoriaServico_Agencia' (Versão 6.0.19). "),
        {criaTabela(tabelaReq("CategoriaServico_Agencia")), criaTabela(tabelaReq("CategoriaServico_TipoRequerimento")),
         gancho("categorias da agência reguladora", categorias), gancho("categorias dos tipos de requerimento da instalação", pares)},
        [](Contexto &ctx) { return ctx.c.tableExists("CategoriaServico_Agencia"); },
        true};
    {
        // Two column additions share one step name. Each has its own label and its own probe, so
        // the presence of one column says nothing about the other.
        EtapaReq prazo{passo("req6021_CriaCampos_TIPO_LIGACAO", "6.0.21 ", " - Cria campos na tab. PRAZO_EXPIRACAO",
                             "Erro na criação de campos na tabela Tipo_Ligacao (Versão 6.0.21). "),
                       {adicionaReq("TIPO_LIGACAO", "prazo_expiracao", P::atualiza("0"))}, temColunaR("TIPO_LIGACAO", "prazo_expiracao"), true};
        EtapaReq ligacao{passo("req6021_CriaCampos_TIPO_LIGACAO", "6.0.21 ", " - Cria campos na tab. TIPO_LIGACAO",
                               "Erro na criação de campos na tabela Tipo_Ligacao (Versão 6.0.21). "),
                         {adicionaReq("TIPO_LIGACAO", "ligacao", P::atualiza("'N'"))}, temColunaR("TIPO_LIGACAO", "ligacao"), true};
        // The part is copied in, and the whole is copied into the map on the next line. Changes to
        // either step must be made before these two lines to have an effect.
        ligacao.partes.push_back(prazo);
        e["req6021_CriaCampos_TIPO_LIGACAO"] = ligacao;
    }
    e["req6021_CriaCampo_TIPO_REQUERIMENTO_avisa_reqVizinho"] =
        campo("req6021_CriaCampo_TIPO_REQUERIMENTO_avisa_reqVizinho", "6.0.21 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
              "Erro ao criar campo 'avisa_reqVizinho' na tabela TIPO_REQUERIMENTO (Versão 6.0.21). ", "TIPO_REQUERIMENTO",
              "avisa_reqVizinho", P::atualiza("1"));
    // Existing request types are given 'S' here, unlike the switches above that start at 'N'.
    e["req6021_CriaCampo_TIPO_REQUERIMENTO_PermiteTrocaHD"] =
        campo("req6021_CriaCampo_TIPO_REQUERIMENTO_PermiteTrocaHD", "6.0.21 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
              "Erro ao criar campo 'PermiteTrocaHD' na tabela TIPO_REQUERIMENTO (Versão 6.0.21). ", "TIPO_REQUERIMENTO",
              "PermiteTrocaHD", P::atualiza("'S'"));
}

} // namespace upgrade::detalhe
