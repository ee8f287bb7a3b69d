// Request steps of the blocks 4.0.00 and 4.0.01: field teams, vehicles,
// impediments, the materials of a request type's work orders, print groups.
#include "upgrade/etapas_req.h"
#include "upgrade/catalogo.h"

namespace upgrade::detalhe {

namespace {

// For tables whose codes were once narrower than their keys. Tables that lack columns at this
// version go through tabelaReq with a list of those columns instead.
Op tabela(const char *nome) { return criaTabela(tabelaReqAnterior(nome)); }

// A request type lists the services that are materials converted by hours
// when one of its two-character work-order codes is "01".
void materiais(Contexto &ctx)
{
    // Databases other than the default-name one get the table from the same step but no rows from
    // here.
    if (!ctx.principal)
        return;
    // In SQL a NULL emite_os does not satisfy <> 'N', so a request type without that flag is
    // passed over just like one set to 'N'.
    const db::Rows tipos = ctx.c.query("SELECT Cod_requerimento, tipo_os FROM tipo_requerimento WHERE emite_os <> 'N'");
    for (const db::Row &t : tipos) {
        const QString codigos = t.text("tipo_os");
        bool emite = false;
        // Steps through 15 codes at positions 0, 2, ... 28 and stops at the first match. The steps
        // of two matter: "1001" holds the codes "10" and "01" and matches, while "1010" holds "10"
        // twice and does not, although "01" appears in its middle. mid() past the end of a shorter
        // text gives an empty string, which never matches.
        for (int i = 0; i < 29 && !emite; i += 2)
            emite = codigos.mid(i, 2) == "01";
        if (emite)
            ctx.c.exec("INSERT INTO TIPO_REQUERIMENTO_MATERIAL_OS (cod_requerimento, cod_servico_e_outros) "
                       "SELECT ?, cod_servico FROM servico WHERE tipo = 'M' AND converte_hora = 'S'",
                       {t.value("Cod_requerimento")});
    }
}

// A work table with its one-row lock table; the lock table and its row are
// made only where the lock table is missing.
QVector<Op> tabelaDeTrabalho(const char *tabela, const char *trava, bool recria)
{
    // With `recria` the work table is dropped with its rows and made again; without it, the plain
    // creation is used. In both cases the columns that later blocks add are left out, so that
    // those blocks find the shape they expect.
    const schema::Tabela t = tabelaReq(tabela, colunasTardiasTrabalho());
    // The order is fixed: the lock table has to be there before its row. The seed takes the table
    // name from the registry's definition, so it uses the same spelling as the creation, whatever
    // case the caller wrote.
    return {recria ? recriaTabela(t) : criaTabela(t), guardada(criaTabela(tabelaReq(trava))),
            semeia({Semente{tabelaReq(trava).nome, {{"BloqReg", 1}}, {}}})};
}

// The order carries meaning: the first four names are the former key, which chaveOrcamento cuts
// off with mid(0, 4). A new column must therefore not be put among them.
const QStringList kChaveOrcamento{"num_requerimento", "data_ref_requerimento", "cod_servico_e_outros", "origem", "num_os", "ano_os"};

// The budget key takes the work order: num_os and ano_os become INT NOT
// NULL. On SQLite the table is rebuilt (copied, counted, then replaced);
// a budget row without a work order stops the step. Done once: a key
// already rebuilt is left alone in the later blocks.
Op chaveOrcamento()
{
    // The target state comes from the registry and the former one is derived from it: both columns
    // nullable, and ano_os a SMALLINT. The coluna() results are dereferenced without a test, so
    // num_os and ano_os must stay in the registry's Orcamento.
    const schema::Tabela t = tabelaReq("Orcamento");
    schema::Coluna numAntes = *t.coluna("num_os"), anoAntes = *t.coluna("ano_os");
    numAntes.notNull = anoAntes.notNull = false;
    anoAntes.tipo = schema::SmallInt();
    QStringList chaveAntes = kChaveOrcamento.mid(0, 4);
    // The columns are altered before the key is defined, because a key cannot take columns that
    // still allow NULL. The pairs give the new definition first, then the old.
    const QVector<Op> ops{alteraColunas(t.nome, {{*t.coluna("num_os"), numAntes, true}, {*t.coluna("ano_os"), anoAntes, true}}),
                          defineChave(t.nome, kChaveOrcamento, chaveAntes)};
    // Binds the two operations into one, so that a single look at the table's key decides for
    // both. As separate entries in the step, each would need its own test, and the column change
    // could run again on a table whose key is already rebuilt.
    struct Orcamento final : Operacao {
        QVector<Op> ops;
        QString descricao() const override { return ops[0]->descricao() + "; " + ops[1]->descricao(); }
        void executa(Contexto &ctx) const override
        {
            // The key is the last thing the operations change, so finding it in its new form means
            // the columns were done as well. When no table could be read, the test does not hold
            // and the operations run.
            const auto lida = leTabela(ctx.c, "Orcamento");
            if (lida && mesmosNomes(lida->chave, kChaveOrcamento))
                return;
            for (const Op &op : ops)
                op->executa(ctx);
        }
        void noModelo(Modelo &m) const override
        {
            // The model is changed without the test made in executa: it describes the state after
            // the step, whether or not a given database already had the key.
            for (const Op &op : ops)
                op->noModelo(m);
        }
        Op inversa() const override
        {
            auto inv = std::make_shared<Orcamento>();
            inv->ops = {ops[1]->inversa(), ops[0]->inversa()};
            return inv;
        }
    };
    auto op = std::make_shared<Orcamento>();
    op->ops = ops;
    return op;
}

} // namespace

// Each entry lists the step's texts, then its operations and, where there is one, the probe that
// tells whether the work is already done. Operations run in the order written, so a table comes
// before the rows put into it and a column before the index over it.
void etapasReq40(EtapasReq &e)
{
    // The table has to be created first, as the hook inserts into it. The hook reads the request
    // types and services as they stand when the step runs; types added later get no rows from it.
    e["req4000_CriaTabela_TIPO_REQUERIMENTO_MATERIAL_OS"] = {
        passo("req4000_CriaTabela_TIPO_REQUERIMENTO_MATERIAL_OS", "4.0.00 ", " - Criando tab. TIPO_REQUERIMENTO_MATERIAL_OS",
              "Erro na criação da tab. TIPO_REQUERIMENTO_MATERIAL_OS - BD Requerim (Versão 4.0.00). "),
        {tabela("TIPO_REQUERIMENTO_MATERIAL_OS"), gancho("materiais dos tipos de requerimento", materiais)}};
    e["req4000_CriaTabela_REQUERIMENTO_OS"] = {
        passo("req4000_CriaTabela_REQUERIMENTO_OS", "4.0.00 ", " - Criando tabela REQUERIMENTO_OS",
              "Erro na criação da tab. Requerimento_OS - BD Requerim (Versão 4.0.00). "),
        {tabela("REQUERIMENTO_OS")}};
    // The index is appended after the columns because it covers columns this same step adds. On a
    // database other than the default-name one the columns come in nullable and stay NULL, but the
    // index is asked for there too.
    e["req4000_CriaCampos_REQUERIMENTO"] = {
        passo("req4000_CriaCampos_REQUERIMENTO", "4.0.00 ", " - Criando campos na tab. Requerimento",
              "Erro na criação de campos na tab. REQUERIMENTO - BD Requerim (Versão 4.0.00). "),
        colunasSoPrincipal("REQUERIMENTO", {"num_requerimento_orig", "data_ref_requerimento_orig", "ObservacaoConta",
                                     "telefone_celular", "telefone_comercial", "Doc_RG_prop", "Doc_CIC_prop",
                                     "Doc_CNPJ_prop", "telefone_prop", "telefone_celular_prop",
                                     "telefone_comercial_prop", "email", "email_prop"})
            // the installation's search index over the original request
            << indiceReq("REQUERIMENTO", "idx_requerimento_orig")};
    // The registry's type is the target and VarChar(50) the former width. Only the former width is
    // written here, so a new type in the registry changes what this step makes.
    e["req4000_AlteraCampo_TIPO_REQUERIMENTO_AltCad_Permissao"] = {
        passo("req4000_AlteraCampo_TIPO_REQUERIMENTO_AltCad_Permissao", "4.0.00 ", " - Alterando campo na tab. Tipo_Requerimento",
              "Erro na alteração de campo na tab. Tipo_Requerimento - BD Requerim (Versão 4.0.00). "),
        {alteraColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "AltCad_Permissao"),
                      colunaReq("TIPO_REQUERIMENTO", "AltCad_Permissao", schema::VarChar(50)), true)}};
    // The four names left out belong to later blocks; supervisor_os, for one, is added by the
    // 4.2.00 step further down. A column added to this table in the registry by a new block must
    // join this list, or this step would already create it.
    e["req4000_CriaTabela_EQUIPE_MEMBRO"] = {
        passo("req4000_CriaTabela_EQUIPE_MEMBRO", "4.0.00 ", " - Criando tab. EQUIPE_MEMBRO",
              "Erro na criação da tab. EQUIPE_MEMBRO - BD Requerim (Versão 4.0.00). "),
        {criaTabela(tabelaReq("equipe_membro", {"supervisor_os", "moduloCriLei", "supervisor_espelhar", "cod_supervisor_espelhar"}))}};
    e["req4000_CriaTabela_EQUIPE"] = {
        passo("req4000_CriaTabela_EQUIPE", "4.0.00 ", " - Criando tab. equipe",
              "Erro na criação da tab. Equipe - BD Requerim (Versão 4.0.00). "),
        {tabela("EQUIPE")}};
    e["req4000_CriaCampos_OS"] = {
        passo("req4000_CriaCampos_OS", "4.0.00 ", " - Criando campos Tab. OS",
              "Erro na criação de campos na tab. OS - BD Requerim (Versão 4.0.00). "),
        colunasSoPrincipal("OS", {"Cod_veiculo", "VeiculoKm", "LacreHD", "SeqArqPalm", "PorEquipeMembro"})};
    e["req4000_CriaTabela_OS_EQUIPE"] = {
        passo("req4000_CriaTabela_OS_EQUIPE", "4.0.00 ", " - Criando Tab. OS_EQUIPE",
              "Erro na criação da tab. OS_EQUIPE - BD Requerim (Versão 4.0.00). "),
        {tabela("OS_EQUIPE")}};
    e["req4000_CriaTabela_VEICULO"] = {
        passo("req4000_CriaTabela_VEICULO", "4.0.00 ", " - Criando campos Tab. Veiculo",
              "Erro na criação da tab. veiculo - BD Requerim (Versão 4.0.00). "),
        {tabela("VEICULO")}};
    // Tipo is held back here because the 4.2.01 step adds it, filled with its default.
    e["req4000_CriaTabela_IMPEDIMENTO"] = {
        passo("req4000_CriaTabela_IMPEDIMENTO", "4.0.00 ", " - Criando Tab. Impedimento",
              "Erro na criação da tab. Impedimento - BD Requerim (Versão 4.0.00). "),
        {criaTabela(tabelaReq("IMPEDIMENTO", {"Tipo"}))}};

    e["req4001_CriaCampos_OS"] = {
        passo("req4001_CriaCampos_OS", "4.0.01 ", " - Criando campos na tab. OS",
              "Erro na criação de campos na tab. OS - BD Requerim (Versão 4.0.01). "),
        colunasSoPrincipal("OS", {"hora_inicio", "hora_termino", "tipo_requerimento", "tipo_corte"})};
    // One print group for each work-order origin in use; a request type
    // without origin stops the step (the key takes no NULL).
    e["req4001_CriaTabela_GrupoImpressao_OS"] = {
        passo("req4001_CriaTabela_GrupoImpressao_OS", "4.0.01 ", " - Criando tabela Grupo de impressão da OS",
              "Erro na criação da tabela GrupoImpressao_OS. BD Requerim (Versão 4.0.01). "),
        {criaTabela(tabelaReq("GrupoImpressao_OS", {"Tipo"})), gancho("grupos de impressão das origens", [](Contexto &ctx) {
             // DISTINCT is what keeps the key unique: request types with origins 1, 1 and 2 give
             // the two groups 1 and 2, each with an empty description.
             ctx.c.exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao) SELECT DISTINCT origem_OS, '' FROM Tipo_Requerimento");
         })}};
    {
        // The default-name database gets the column with its default, and existing budgets take
        // valor_parcelado as their first instalment: a budget with 50.00 there gets 50.00 here.
        // Elsewhere `solta` is used, the same column stripped of its default and added without a
        // fill. The model follows the first form.
        const schema::Coluna c = colunaReq("Orcamento", "Valor_PrimeiraParc");
        schema::Coluna solta = c;
        solta.padrao.clear();
        e["req4001_CriaCampo_ORCAMENTO_Valor_PrimeiraParc"] = {
            passo("req4001_CriaCampo_ORCAMENTO_Valor_PrimeiraParc", "4.0.01 ", " - Criando campo na tab. ORCAMENTO",
                  "Erro na criação de campos na tab. ORCAMENTO - BD Requerim (Versão 4.0.01). "),
            {porBanco(adicionaColuna("Orcamento", c, Preenchimento::atualiza("valor_parcelado")), adicionaColuna("Orcamento", solta))}};
    }
    e["req4001_CriaCampo_OS_cadvistoria_grupo"] = {
        passo("req4001_CriaCampo_OS_cadvistoria_grupo", "4.0.01 ", " - Criando campo na tabela OS_cadvistoria",
              "Erro na criação do campo grupo na tabela OS_cadvistoria. BD Requerim (Versão 4.0.01). "),
        {adicionaColuna("OS_CadVistoria", colunaReq("OS_CadVistoria", "grupo"), Preenchimento::padrao())}};
    e["req4001_CriaTabela_NUMOS_CONVERSAO"] = {
        passo("req4001_CriaTabela_NUMOS_CONVERSAO", "4.0.01 ", " - Criando tab. NUMOS_CONVERSAO",
              "Erro na criação da tab. NUMOS_CONVERSAO - BD Requerim (Versão 4.0.01). "),
        {tabela("NUMOS_CONVERSAO")}};

    // The three collector tables of this block are made in their former shape, not the registry's,
    // because the last block mends them from exactly that state. Using tabelaReq here would make
    // the model disagree with databases that ran the step earlier.
    e["req4007_CriaTabela_Os_coletor"] = {
        passo("req4007_CriaTabela_Os_coletor", "4.0.07 ", " - Criando tab. OS COLETOR",
              "Erro na criação da tabela OS_COLETOR - BD Requerim (Versão 4.0.07). "),
        {criaTabela(tabelaColetorAnterior("Os_coletor", {"os_emexec"}))}};
    e["req4007_CriaTabela_OS_COLETOR_OS"] = {
        passo("req4007_CriaTabela_OS_COLETOR_OS", "4.0.07 ", " - Criando tab. OS_COLETOR_OS",
              "Erro na criação da tabela OS_COLETOR_OS - BD Requerim (Versão 4.0.07). "),
        {criaTabela(tabelaColetorAnterior("OS_COLETOR_OS", {"baixada"}))}};
    e["req4007_CriaCampos_OS"] = {
        passo("req4007_CriaCampos_OS", "4.0.07 ", " - Criando campo tab.OS", "Erro na criação dos campos tab.OS- BD Requerim (Versão 4.0.07). ",
              "Erro na criação dos campos tab.OS - BD Requerim (Versão 4.0.07). "),
        colunasSoPrincipal("OS", {"numarq", "dataprocarq"})};
    e["req4007_CriaTabela_OS_COLETORBAIXA_PROBL"] = {
        passo("req4007_CriaTabela_OS_COLETORBAIXA_PROBL", "4.0.07 ", " - Criando Tab. OS_ColetorBaixa_probl",
              "Erro na criação tab. OS_ColetorBaixa_probl- BD Requerim (Versão 4.0.07). ",
              "Erro na criação tab. OS_ColetorBaixa_probl - BD Requerim (Versão 4.0.07). "),
        {criaTabela(tabelaColetorAnterior("OS_COLETORBAIXA_PROBL", {"TipoCritica", "TipoRequerimento"}))}};
    e["req4009_CriaCampo_tipo_requerimento_validacampos_coletor"] = {
        passo("req4009_CriaCampo_tipo_requerimento_validacampos_coletor", "4.0.09 ", " - Criando campo Tab. Tipo Requerimento",
              "Erro na criação do campo Tipo Requerimento- BD Requerim (Versão 4.0.09). ",
              "Erro na criação do campo Tipo Requerimento - BD Requerim (Versão 4.0.09). "),
        {adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "validacampos_coletor"), Preenchimento::padrao())}};
    // The work tables have no handler: a failure ends the step quietly.
    {
        // The same Passo variable serves both steps. Each entry stores its own copy, so
        // reassigning p does not touch the first one, but the handler has to be set again after
        // each passo() call.
        Passo p = passo("req4010_CriaTabelas_TEMPORARIOREQ4", "4.0.10 ", " - Criando tab. TemporarioReq4", "");
        p.tratador = Tratador::EncerraSemCaixa;
        // This table is always made afresh, and rows left in it are lost; that suits a work table
        // only.
        e["req4010_CriaTabelas_TEMPORARIOREQ4"] = {p, tabelaDeTrabalho("TEMPORARIOREQ4", "CTRL_TemporarioReq4", true)};
        p = passo("req4010_CriaTabelas_TEMPORARIOREQ5", "4.0.10 ", " - Criando tab. TemporarioReq5", "");
        p.tratador = Tratador::EncerraSemCaixa;
        // Here an existing table is kept. The probe runs after the status text and ends the step
        // when TemporarioReq5 is there, so in that case the lock table and its row are not looked
        // at either.
        e["req4010_CriaTabelas_TEMPORARIOREQ5"] = {p, tabelaDeTrabalho("TemporarioReq5", "CTRL_TemporarioReq5", false),
                                                   [](Contexto &ctx) { return ctx.c.tableExists("TemporarioReq5"); }};
    }
    e["req4011_AjustaTabela_Orcamento"] = {
        passo("req4011_AjustaTabela_Orcamento", "4.0.11 ", " - Ajuste na tabela Orçamento",
              "Erro no ajuste da tabela Orçamento - BD Requerim (Versão 4.0.11). "),
        {chaveOrcamento()}};
    {
        QVector<Op> ops{criaTabela(tabelaReq("OS_SUPERVISAO")), criaTabela(tabelaReqAnterior("OS_RELACIONAMENTO")),
                        adicionaColuna("equipe_membro", colunaReq("equipe_membro", "supervisor_os"), Preenchimento::padrao()),
                        adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "cod_supervisor_os"), Preenchimento::padrao()),
                        adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "supervisionar"), Preenchimento::padrao())};
        // The OS columns follow the database: declared with default and fill on the default-name
        // one, nullable and NULL elsewhere. The columns added just above are the same on every
        // database.
        ops += colunasSoPrincipal("OS", {"supervisao", "leitura_hidrometro_antigo", "aguardando_atualizacao"});
        // The orders of the collector files, as 4.0.07 makes them, where a
        // database lacks them.
        const schema::Tabela coletor = tabelaColetorAnterior("OS_COLETOR_OS", {"baixada"});
        // The definition is captured by value because the hook is stored in the step and runs long
        // after this function has returned.
        ops << gancho("OS_COLETOR_OS onde falta", [coletor](Contexto &ctx) {
            // The 4.0.07 step already lists this table among its operations, so here it is created
            // directly and only where the database does not have it. An existing table keeps its
            // shape and rows.
            if (!ctx.c.tableExists(coletor.nome))
                criaTabela(coletor)->executa(ctx);
        });
        e["req4200_CriaTabelas_SupervisaoOS"] = {
            passo("req4200_CriaTabelas_SupervisaoOS", "4.2.00 ", " - Criando campos - SUPERVISÃO DE O.S",
                  "Erro na criação de campos - SUPERVISÃO DE O.S (Versão 4.2.00). "),
            ops};
    }
    // Completes the table that 4.0.00 made without this column; existing impediments receive the
    // registry's default.
    e["req4201_CriaCampo_IMPEDIMENTO_Tipo"] = {
        passo("req4201_CriaCampo_IMPEDIMENTO_Tipo", "4.2.01 ", " - Criando campo Tab. IMPEDIMENTO",
              "Erro na criação do campo tipo na tabela IMPEDIMENTO - BD Requerim (Versão 4.2.01). "),
        {adicionaColuna("IMPEDIMENTO", colunaReq("IMPEDIMENTO", "Tipo"), Preenchimento::padrao())}};
    e["req4201_CriaTabela_OS_IMPEDIMENTO"] = {
        passo("req4201_CriaTabela_OS_IMPEDIMENTO", "4.2.01 ", " - Criando tabela OS_IMPEDIMENTO",
              "Erro na criação da tabela OS_IMPEDIMENTO - BD Requerim (Versão 4.2.01). "),
        {criaTabela(tabelaReq("OS_IMPEDIMENTO"))}};
}

} // namespace upgrade::detalhe
