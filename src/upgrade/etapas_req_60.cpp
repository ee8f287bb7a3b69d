// Request steps of the 6.0.00 blocks to 6.0.13: the guide-numbering
// triggers, the network manoeuvres, print groups, routing, request-type
// switches, additional requesters and the meter-number widths.
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "upgrade/catalogo.h"
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

using P = Preenchimento;

// The lambda copies the two pointers and not the text behind them, so the arguments must outlive
// the step, as the string literals passed in this file do.
std::function<bool(Contexto &)> temColuna(const char *tabela, const char *nome)
{
    return [=](Contexto &ctx) { return ctx.c.columnExists(tabela, nome); };
}

// The guide-numbering switch of the accounts database (CONTROLE 27), read
// through the request connection: only "S" turns the numbering on.
bool numeracaoGuias(db::Connection &c)
{
    const rq::Estado &e = rq::estado();
    // The table lives in another database than the connection's own, so its name is qualified with
    // the accounts database name held in the shared state.
    const QString t = c.tableName(e.NomeBancodeDados_Contas.trimmed(), "ControleTelas");
    const db::Rows r = c.query("SELECT valor FROM " + t + " WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 27 LIMIT 1",
                               {e.Sistema_Contas});
    // A missing row counts as off, and so does a lower-case "s"; only blanks around the letter are
    // forgiven.
    return !r.isEmpty() && r.front().text("valor").trimmed() == "S";
}

// Brings the triggers in line with the switch, in the main database only. Running it again changes
// nothing as long as the switch stays the same.
void gatilhosGuias(Contexto &ctx)
{
    if (!ctx.principal)
        return;
    if (!numeracaoGuias(ctx.c)) {
        // With the switch off the triggers are taken away, so turning it off and running this step
        // stops the numbering.
        rq::RemoveTriggersSeqContaReq(ctx.c);
        return;
    }
    // Triggers already present are kept as they are; replacing them with a fresh definition is the
    // work of the 6.0.13 step.
    if (!rq::ExistemTriggersSeqContaReq(ctx.c))
        rq::CriaTriggersSeqContaReq(ctx.c, rq::estado().NomeBancodeDados_Contas.trimmed());
}

// What one run of the print-group step learns on its way: whether it made
// the table, whether it stops before pointing the request types, the code
// of the general group.
struct GruposImpressao {
    bool criada = false;
    bool fim = false;
    // Stays 0 when no general group was inserted.
    int codigo = 0;
};

// A database without print groups gets the table of 4.0.01, one group per
// request-type origin.
void gruposOndeFaltam(Contexto &ctx, GruposImpressao &g)
{
    // The object outlives a single run, as the hooks share it through a pointer, so what an
    // earlier run left in it must be cleared first.
    g = {};
    if (ctx.c.tableExists("GrupoImpressao_OS"))
        return;
    // The table is made without Tipo because the next part tests for that column: with Tipo
    // already there it would not add the general group.
    criaTabela(tabelaReq("GrupoImpressao_OS", {"Tipo"}))->executa(ctx);
    // DISTINCT gives each origin a single group, however many request types share it; the
    // description starts empty.
    ctx.c.exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao) SELECT DISTINCT origem_OS, '' FROM Tipo_Requerimento");
    g.criada = true;
}

// The general print group: the next code after the highest (91 instead of
// 90), none in an empty table.
void grupoGeral(Contexto &ctx, GruposImpressao &g)
{
    // MAX over an empty table is NULL, which toInt() turns into 0, the same result as a highest
    // code of 0. The count below tells the two apart.
    int codigo = ctx.c.scalar("SELECT MAX(Cod_Grupo) FROM GrupoImpressao_OS").toInt();
    // A highest code of 12 gives 13, and one of 0 with rows present gives 1. An empty table keeps
    // 0, which is the sign not to insert.
    if (codigo > 0 || ctx.c.scalar("SELECT COUNT(*) FROM GrupoImpressao_OS").toInt() > 0)
        ++codigo;
    if (codigo == 90)
        codigo = 91;
    // The insert names Tipo, so that column must exist before this runs. The general group is
    // marked 'S', while the groups already there got 'G' when the column was added.
    if (codigo > 0)
        ctx.c.exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao, Tipo) VALUES (?, 'GERAL', 'S')", {codigo});
    g.codigo = codigo;
}

// A manoeuvre link table as 6.0.00 made it.
schema::Tabela ligacaoManobra(const char *nome)
{
    // Works on a copy of the current model and sets back just the columns listed in
    // ligacoesManobraAnteriores(). The table name must match exactly, the column name in any case.
    schema::Tabela t = tabelaReq(nome);
    for (const ColunaAnterior &a : ligacoesManobraAnteriores())
        if (QString(a.tabela) == nome)
            for (schema::Coluna &c : t.colunas)
                if (c.nome.compare(a.coluna, Qt::CaseInsensitive) == 0)
                    c.tipo = a.tipo;
    return t;
}

} // namespace

// Fills the map with the steps of these versions; the hooks run later against the database being
// upgraded. Where a step carries a test, it usually looks at a single column or table that stands
// for everything the step creates.
void etapasReq60(EtapasReq &e)
{
    // The index goes with the column the triggers read whatever the switch
    // says (the installation has it too); the triggers follow the switch.
    e["req6000_CriaTriggers_GuiaCodBarras"] = {
        passo("req6000_CriaTriggers_GuiaCodBarras", "6.0.00 ", " - Criando Trigger Trigger_GuiaCodBarras",
              "Erro na criação da Trigger Trigger_GuiaCodBarras (Versão 6.0.00). "),
        {gancho("gatilhos de numeração das guias", gatilhosGuias), indiceReq("espelho_conta", "Idx_GuiaCodBarras")}};
    // Unlike the 6.0.00 step, this one rebuilds the triggers even where they exist, so that they
    // take the current definition. With the switch off it does nothing, not even a removal.
    e["req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2"] = {
        passo("req6013_RecriaTrigger_TGR_SEQCONTA_ESPELHO_CONTA_REQ_2", "", "", "Erro ao ajustar triggers do sistema. BD Requerim (Versão 6.0.00). "),
        {gancho("gatilhos de numeração das guias refeitos", [](Contexto &ctx) {
            if (!ctx.principal || !numeracaoGuias(ctx.c))
                return;
            // The old triggers go first, so that the new ones do not meet others of the same name.
            rq::RemoveTriggersSeqContaReq(ctx.c);
            rq::CriaTriggersSeqContaReq(ctx.c, rq::estado().NomeBancodeDados_Contas.trimmed());
        })}};

    // The order matters: a trigger can be created only once its table and its function exist, so
    // both come before TGR_CALC_DV_MANOBRA. The three link tables take their column types of
    // 6.0.00 from ligacaoManobra.
    e["req6000_CriaTabelas_Manobra"] = {
        passo("req6000_CriaTabelas_Manobra", "6.0.00 ", " - Criando tabela manobra", "Erro ao criar tabelas de manobras. BD Requerim (Versão 6.0.00). "),
        {criaTabela(tabelaReq("Manobra")), criaFuncao(funcaoRegistrada("func_modulo10")), criaFuncao(funcaoRegistrada("tgr_calc_dv_manobra")),
         criaGatilho(gatilhoRegistrado("TGR_CALC_DV_MANOBRA")), criaTabela(ligacaoManobra("Manobra_bairro")),
         criaTabela(ligacaoManobra("Manobra_logradouro")), criaTabela(ligacaoManobra("Manobra_roteiro"))},
        [](Contexto &ctx) { return ctx.c.tableExists("Manobra"); },
        true};
    {
        // A table this step made may meet a request type that already has
        // its sub-origin: the step then leaves the types as they are. Over
        // a table that was there the column is added unasked.
        const auto g = std::make_shared<GruposImpressao>();
        const char *erro = "Erro ao criar campo na tabela GrupoImpressao_OS no BD Requerim (Versão 6.0.00). ";
        // This first part has no test of its own, because gruposOndeFaltam looks for the table
        // itself and must reset the shared notes before the second part reads them.
        EtapaReq grupos{passo("req6000_AjustaTabela_GrupoImpressao_OS", "", "", erro),
                        {gancho("grupos de impressão onde faltam", [g](Contexto &ctx) { gruposOndeFaltam(ctx, *g); })}};
        // Tipo is added first because the general group is written with it. The group is inserted
        // even when the request types are then left alone; the test on Tipo keeps a second run
        // from adding another one.
        grupos.partes.push_back(
            {passo("req6000_AjustaTabela_GrupoImpressao_OS", "6.0.00 ", " - Criando campo em tabela GrupoImpressao_OS", erro),
             {adicionaReq("GrupoImpressao_OS", "Tipo", P::atualiza("'G'")), gancho("grupo de impressão GERAL", [g](Contexto &ctx) {
                  grupoGeral(ctx, *g);
                  // This is decided before the next operation adds origem_os_sub; asked
                  // afterwards, the column would be found every time and a newly made table would
                  // never have its request types pointed.
                  g->fim = g->criada && ctx.c.columnExists("TIPO_REQUERIMENTO", "origem_os_sub");
              }),
              seNecessario(adicionaReq("TIPO_REQUERIMENTO", "origem_os_sub", P::nenhum()), [g](Contexto &) { return !g->fim; }),
              gancho("tipos no grupo GERAL", [g](Contexto &ctx) {
                  // There is no WHERE, so every request type is moved to the general group. When
                  // grupoGeral inserted none, the code written is 0.
                  if (!g->fim)
                      ctx.c.exec("UPDATE Tipo_requerimento SET origem_os_sub = ?", {g->codigo});
              })},
             temColuna("GrupoImpressao_OS", "Tipo")});
        e["req6000_AjustaTabela_GrupoImpressao_OS"] = grupos;
    }
    e["req6000_CriaTabela_REQUERIMENTO_TRAMITACAO"] = {
        passo("req6000_CriaTabela_REQUERIMENTO_TRAMITACAO", "6.0.00 ", " - Criando tabela REQUERIMENTO_TRAMITACAO",
              "Erro na criação da tabela REQUERIMENTO_TRAMITACAO. BD Requerim (Versão 6.0.00). "),
        {criaTabela(tabelaReq("REQUERIMENTO_TRAMITACAO"))},
        [](Contexto &ctx) { return ctx.c.tableExists("REQUERIMENTO_TRAMITACAO"); },
        true};
    e["req6000_CriaCampo_Tipo_requerimento_conta_dados_ligacao"] = {
        passo("req6000_CriaCampo_Tipo_requerimento_conta_dados_ligacao", "6.0.00 ", " - Ajustando tabela TIPO_REQUERIMENTO",
              "Erro ao criar campo na tabela TIPO_REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
        {adicionaReq("TIPO_REQUERIMENTO", "conta_dados_ligacao", P::atualiza("'N'"))},
        temColuna("TIPO_REQUERIMENTO", "conta_dados_ligacao"),
        true};
    // The four name columns are added together, and nome_mae alone answers for them in the test.
    e["req6000_CriaCampos_PEDIDO_LIGACAO"] = {
        passo("req6000_CriaCampos_PEDIDO_LIGACAO", "6.0.00 ", " - Ajustando tabela PEDIDO_LIGACAO",
              "Erro ao criar campo na tabela PEDIDO_LIGACAO. BD Requerim (Versão 6.0.00). "),
        {adicionaReq("PEDIDO_LIGACAO", "nome_mae", P::padrao()), adicionaReq("PEDIDO_LIGACAO", "nome_pai", P::padrao()), adicionaReq("PEDIDO_LIGACAO", "nome_mae_prop", P::padrao()),
         adicionaReq("PEDIDO_LIGACAO", "nome_pai_prop", P::padrao())},
        temColuna("PEDIDO_LIGACAO", "nome_mae"),
        true};
    e["req6000_CriaCampo_Tipo_requerimento_bloqueia_com_debito"] = {
        passo("req6000_CriaCampo_Tipo_requerimento_bloqueia_com_debito", "6.0.00 ", " - Criando campo na tabela TIPO_REQUERIMENTO",
              "Erro ao criar campo na tabela TIPO_REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
        {adicionaReq("TIPO_REQUERIMENTO", "bloqueia_com_debito", P::atualiza("'N'"))},
        temColuna("TIPO_REQUERIMENTO", "bloqueia_com_debito"),
        true};
    {
        // The former width of 5 is stated because the model already has the column at 6.
        const Op altera = alteraColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "UsoObrigDocRequerido"),
                                       colunaReq("TIPO_REQUERIMENTO", "UsoObrigDocRequerido", schema::VarChar(5)), true);
        // Only the widening depends on the width. The letters are completed in any case, so a
        // column already at 6 with shorter values in it is still put right.
        e["req6000_AlteraCampo_TIPO_REQUERIMENTO_UsoObrigDocRequerido"] = {
            passo("req6000_AlteraCampo_TIPO_REQUERIMENTO_UsoObrigDocRequerido", "", "",
                  "Erro ao alterar campo UsoObrigDocRequerido na tabela TIPO_REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
            {seNecessario(altera, [](Contexto &ctx) { return larguraColuna(ctx.c, "TIPO_REQUERIMENTO", "UsoObrigDocRequerido") != 6; }),
             gancho("letras de uso dos documentos", [](Contexto &ctx) {
                 // Each pass adds one 'N' to the values of one length, and 4 must come before 5:
                 // "SNSN" becomes "SNSNN" in the first pass and "SNSNNN" in the second. The other
                 // way round it would stop at five letters. Values of six match neither pass, so
                 // repeating the step changes nothing.
                 for (int n : {4, 5})
                     ctx.c.exec("UPDATE TIPO_REQUERIMENTO SET UsoObrigDocRequerido = SUBSTR(UsoObrigDocRequerido || 'N', 1, "
                                "LENGTH(UsoObrigDocRequerido) + 1) WHERE LENGTH(UsoObrigDocRequerido) = ?",
                                {n});
             })}};
    }
    {
        // Kept as a part with its own test, so a database that already has the notice columns but
        // not this one still receives it.
        EtapaReq supervisor{passo("req6000_CriaCampos_TIPO_REQUERIMENTO", "6.0.00 ", " - Ajustando tabela TIPO_REQUERIMENTO",
                                  "Erro ao criar campo na tabela TIPO_REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
                            {adicionaReq("TIPO_REQUERIMENTO", "emite_os_autorizacao_supervisor", P::atualiza("'N'"))},
                            temColuna("TIPO_REQUERIMENTO", "emite_os_autorizacao_supervisor"),
                            true};
        // ExibeComunicado stands for the three notice columns in the test.
        EtapaReq aviso{passo("req6000_CriaCampos_TIPO_REQUERIMENTO", "6.0.00 ", " - Ajustando tabela TIPO_REQUERIMENTO",
                             "Erro ao criar campo na tabela TIPO_REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
                       {adicionaReq("TIPO_REQUERIMENTO", "ExibeComunicado", P::padrao()), adicionaReq("TIPO_REQUERIMENTO", "TituloComunicado", P::padrao()),
                        adicionaReq("TIPO_REQUERIMENTO", "TextoComunicado", P::atualiza("''"))},
                       temColuna("TIPO_REQUERIMENTO", "ExibeComunicado"),
                       true};
        aviso.partes.push_back(supervisor);
        e["req6000_CriaCampos_TIPO_REQUERIMENTO"] = aviso;
    }
    e["req6000_CriaCampo_REQUERIMENTO_tipo_requerimentoAnt"] = {
        passo("req6000_CriaCampo_REQUERIMENTO_tipo_requerimentoAnt", "", "",
              "Erro ao criar campo tipo_requerimentoAnt na tabela REQUERIMENTO. BD Requerim (Versão 6.0.00). "),
        {adicionaReq("REQUERIMENTO", "tipo_requerimentoAnt", P::nenhum())},
        temColuna("REQUERIMENTO", "tipo_requerimentoAnt")};
    e["req6000_CriaCampo_ORCAMENTO_cod_tipo_ligacao"] = {
        passo("req6000_CriaCampo_ORCAMENTO_cod_tipo_ligacao", "6.0.00 ", " - Criando campo na tab. ORCAMENTO",
              "Erro na criação de campos na tab. ORCAMENTO - BD Requerim (Versão 6.0.00). "),
        {adicionaReq("Orcamento", "cod_tipo_ligacao", P::padraoSoPrincipal())},
        temColuna("Orcamento", "cod_tipo_ligacao"),
        true};
    e["req6000_CriaTabela_REQUERIMENTO_RequerenteAdicional"] = {
        passo("req6000_CriaTabela_REQUERIMENTO_RequerenteAdicional", "6.0.00 ", " - Criando tabela REQUERIMENTO_RequerenteAdicional",
              "Erro ao criar tabela REQUERIMENTO_RequerenteAdicional. BD Requerim (Versão 6.0.00). "),
        {criaTabela(tabelaReq("REQUERIMENTO_RequerenteAdicional", {"operador", "indice"}))},
        [](Contexto &ctx) { return ctx.c.tableExists("REQUERIMENTO_RequerenteAdicional"); },
        true};
    {
        // Describes a widening by its former type and nullability; the new form comes whole from
        // the model. The former nullability is passed separately because the model can only tell
        // the present one.
        auto largura = [](const char *t, const char *c, const schema::Tipo &antes, bool notNull) {
            schema::Coluna a = colunaReq(t, c, antes);
            a.notNull = notNull;
            return alteraColuna(tabelaReq(t).nome, colunaReq(t, c), a, true);
        };
        // Starts from the Char(10) that the 5.0.03 step gives the column. It is kept apart from
        // the other two widenings because data must be moved along with it.
        const Op hidrometro = largura("PEDIDO_LIGACAO", "hidrometro", schema::Char(10), true);
        e["req6013_AlteraCampos_hidrometro"] = {
            passo("req6013_AlteraCampos_hidrometro", "", "", "Erro ao ajustar campo hidrometro. BD Requerim (Versão 6.0.13). "),
            {largura("OS", "num_hidrometro", schema::VarChar(10), false),
             largura("OS_Adicional04", "hidrometro", schema::VarChar(10), false),
             // The meter number of a type-9 change moves to its 15 places
             // with the widening only: a second run moves nothing.
             seNecessario(comDados(hidrometro, [](Contexto &ctx) {
                              // Five blanks go in after the tenth character, so what stood at 11
                              // to 15 now starts at 16: "A123456789XYZWV" becomes "A123456789",
                              // five blanks and "XYZWV". A second pass would take those blanks for
                              // characters 11 to 15 and lose "XYZWV", which is why the move
                              // depends on the column not yet being at 15.
                              for (const char *c : {"alteracao", "inf_anterior"})
                                  ctx.c.exec(QString("UPDATE Requerimento_altcad SET %1 = SUBSTR(%1, 1, 10) || '     ' || SUBSTR(%1, 11, 5) "
                                                     "WHERE tipo_altcad = 9").arg(c));
                          }),
                          [](Contexto &ctx) { return larguraColuna(ctx.c, "PEDIDO_LIGACAO", "hidrometro") != 15; })}};
    }
}

} // namespace upgrade::detalhe
