// Request steps of the blocks 6.0.25 to 6.0.29: request-type switches,
// budget execution times, additional requesters' operator, the collector
// tables' counters, the work-table switch CONTROLE 28 and the outside
// firm's report columns and trigger.
#include "common/estado/estado.h"
#include "common/regras.h"
#include "upgrade/catalogo.h"
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

using P = Preenchimento;

// The work-table switch of the request system (CONTROLE 28) written once
// into the accounts settings: "SIM" where the installation's city is in
// the list of the accounts settings row (Sistema_Contas, INSTALACAO, 214),
// names split by ";". An accounts database without a Controle row stops
// the step.
void controle28(Contexto &ctx)
{
    const rq::Estado &e = rq::estado();
    const QString contas = e.NomeBancodeDados_Contas.trimmed();
    const QString telas = ctx.c.tableName(contas, "ControleTelas");
    // Any existing row ends the step, even one with a blank value, so a choice already made by the
    // installation is never overwritten.
    if (ctx.c.scalar("SELECT 1 FROM " + telas + " WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 28", {e.Sistema_Requerimento})
            .isValid())
        return;
    const db::Rows cidade = ctx.c.query("SELECT Cidade FROM " + ctx.c.tableName(contas, "Controle") + " LIMIT 1");
    // Tested after the check for an existing row and before any write. A database that already has
    // the switch therefore does not need the Controle row, and one that fails here is left without
    // the switch.
    if (cidade.isEmpty())
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O banco de contas não tem a linha de Controle"));
    // A missing list is not an error: no city matches and "NÃO" is written.
    const db::Rows lista = ctx.c.query("SELECT valor FROM " + telas + " WHERE Sistema = ? AND tela = 'INSTALACAO' AND Indice = 214 LIMIT 1",
                                       {e.Sistema_Contas});
    const QString minha = cidade.front().text("Cidade").trimmed().toUpper();
    // Uses the same comparison as cidadeComCategorias, with settings row 214 in place of 213. Once
    // a name matches, the flag stays true for the rest of the list, and an empty city matches
    // nothing.
    bool lista_tem = false;
    if (!lista.isEmpty())
        for (const QString &n : lista.front().text("valor").split(';'))
            lista_tem = lista_tem || (!minha.isEmpty() && n.trimmed().toUpper() == minha);
    // A row is written for either answer, and that row is what stops the next run at the first
    // check.
    ctx.c.exec("INSERT INTO " + telas + " (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 28, ?)",
               {e.Sistema_Requerimento, lista_tem ? QString("SIM") : QString::fromUtf8("NÃO")});
}

// True for any of four kinds of object, not just a table, so a true answer alone does not tell
// which kind was found.
bool existeObjetoReq(db::Connection &c, const QString &nome)
{
    return c.tableExists(nome) || c.viewExists(nome) || c.functionExists(nome) || c.triggerExists(nome);
}

// The outside firm's report trigger as the 6.0.28 block leaves it: each
// report row closes its work order as its type and result say, copies the
// field data where the order is a field one, moves the request on and
// names the reporting member's team. Row by row: a statement with several
// reports closes every order it names.
QStringList corpoBaixaFirma(db::Connection &c)
{
    const bool pg = c.backend() == db::Backend::PostgreSQL;
    // SQLite does not accept schema-qualified targets for UPDATE, INSERT and DELETE inside a
    // trigger, so the bare name is used there. On PostgreSQL the names are qualified, which keeps
    // the function independent of the search path.
    auto t = [&](const char *nome) { return pg ? c.tableName({}, nome) : QString(nome); };
    // Trigger text cannot take bound parameters, so the zero date is written into it as a quoted
    // literal.
    const QString zero = "'" + rq::kDataZeroServidor.toString("yyyy-MM-dd HH:mm:ss") + "'";
    // A null report type is read as 0 and takes the first branch below. Null order numbers also
    // become 0 instead of making the comparisons null.
    const QString tipo = "COALESCE(NEW.tipo, 0)", os = "COALESCE(NEW.num_os, 0)", ano = "COALESCE(NEW.ano_os, 0)";
    const QString resultado = "NEW.situacao IN (0, 1)";
    // Result 1 closes the order as '3' and anything else as '4'. It is used only next to the test
    // that the result is 0 or 1, so '4' always means 0.
    const QString fechada = "CASE WHEN NEW.situacao = 1 THEN '3' ELSE '4' END";
    // These assignments are shared by all three order updates. A report without an execution date
    // stores the zero date in both date columns, and one without a member stores an empty name.
    const QString comum = "observacao = NEW.observacao, Executado_Por = COALESCE(NEW.membro_equipe, ''), data_os_executado = "
                          "COALESCE(NEW.data_execucao, " + zero + "), data_os_termino = COALESCE(NEW.data_execucao, " + zero +
                          "), PorEquipeMembro = 'E', hora_inicio = NEW.hora_inicio, hora_termino = NEW.hora_termino";
    // Added only for the field types 1 to 5. The reading arrives as text: " 123 " is trimmed and
    // becomes 123, while a blank one turns into null, then '0', and is stored as 0.
    const QString campo = ", tipo_corte = COALESCE(NEW.tipo_corte, 0), num_hidrometro = NEW.num_hidrometro, LacreHD = NEW.num_lacre, "
                          "leitura_hidrometro = CAST(COALESCE(NULLIF(TRIM(NEW.leitura_hidrometro), ''), '0') AS INTEGER)";
    const QString daOs = " WHERE num_os = " + os + " AND ano_os = " + ano;
    // Names are compared in upper case without trailing blanks, and the lowest code wins among
    // namesakes. An unknown name gives null, which equals no cod_membro, so the two team
    // statements below then do nothing.
    const QString membro = "(SELECT m.cod_membro FROM " + t("equipe_membro") + " m WHERE UPPER(RTRIM(m.nome)) = "
                           "UPPER(RTRIM(COALESCE(NEW.membro_equipe, ''))) ORDER BY m.cod_membro LIMIT 1)";
    // Types 0, 1 to 2 and 3 to 5 exclude one another, so at most one of the first three updates
    // applies. A report of type 4 with result 1 turns a request's order from '1' to '3', then its
    // request from 3 to 4, then replaces its team. Types 1 and 2 touch only orders without a
    // request. The DELETE must precede the INSERT, or it would remove the new team, and its EXISTS
    // keeps the old team when the member belongs to none.
    return {
        "UPDATE " + t("OS") + " SET situacao = CAST(NEW.situacao AS VARCHAR(1)), " + comum + daOs + " AND " + tipo +
            " = 0 AND situacao = '0' AND tipo = 0",
        "UPDATE " + t("OS") + " SET situacao = " + fechada + ", " + comum + campo + daOs + " AND " + tipo + " IN (1, 2) AND " +
            resultado + " AND situacao = '0' AND tipo = " + tipo + " AND num_requerimento = 0",
        "UPDATE " + t("OS") + " SET situacao = " + fechada + ", " + comum + campo + daOs + " AND " + tipo + " IN (3, 4, 5) AND " +
            resultado + " AND situacao = '1' AND tipo = 0 AND num_requerimento <> 0",
        "UPDATE " + t("REQUERIMENTO") + " SET situacao = 4 WHERE situacao = 3 AND (" + tipo + " = 0 OR (" + tipo + " IN (3, 4, 5) AND " +
            resultado + ")) AND EXISTS (SELECT 1 FROM " + t("OS") + " o WHERE o.num_os = " + os + " AND o.ano_os = " + ano +
            " AND o.num_requerimento = " + t("REQUERIMENTO") + ".num_requerimento AND o.data_ref_requerimento = " +
            t("REQUERIMENTO") + ".data_ref_requerimento)",
        "DELETE FROM " + t("OS_EQUIPE") + daOs + " AND EXISTS (SELECT 1 FROM " + t("EQUIPE") + " e WHERE e.cod_membro = " + membro + ")",
        "INSERT INTO " + t("OS_EQUIPE") + " (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) SELECT " + os + ", " + ano +
            ", e.cod_equipe, e.cod_membro, e.cod_membro_exec FROM " + t("EQUIPE") + " e WHERE e.cod_membro = " + membro +
            " ORDER BY e.cod_equipe, e.cod_membro_exec LIMIT 1",
    };
}

// ALTER TRIGGER: the firm's trigger must be there; its body is replaced.
void gatilhoFirma(db::Connection &c)
{
    const QString tabela = "OS_INTEGRA_COLETOR_EXECUCAO";
    // Stops before the trigger is touched, as this function replaces a trigger and does not
    // introduce one.
    if (!c.triggerExists(kGatilhoFirma))
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O gatilho %1 não existe na tabela %2").arg(kGatilhoFirma, tabela));
    // The last statement needs its semicolon too, because both forms place the text directly
    // before what closes the block.
    const QString corpo = corpoBaixaFirma(c).join("; ") + ";";
    // SQLite has no stored functions, so the statements go straight into the trigger. It also
    // cannot replace a trigger in place, hence the DROP before the CREATE.
    if (c.backend() == db::Backend::SQLite) {
        c.exec("DROP TRIGGER " + kGatilhoFirma);
        c.exec("CREATE TRIGGER " + kGatilhoFirma + " AFTER INSERT ON " + tabela + " FOR EACH ROW BEGIN " + corpo + " END");
        return;
    }
    const QString f = c.tableName({}, kGatilhoFirma), alvo = c.tableName({}, tabela);
    // PostgreSQL keeps the body in a function that bears the trigger's name. The $f$ quoting lets
    // the statements hold single quotes as they are. The value returned by an AFTER row trigger is
    // ignored, so NULL is enough.
    c.exec("CREATE OR REPLACE FUNCTION " + f + "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN " + corpo + " RETURN NULL; END $f$");
    // PostgreSQL trigger names belong to their table and take no schema, so only the table and the
    // function are qualified.
    c.exec("DROP TRIGGER " + kGatilhoFirma + " ON " + alvo);
    // The body reads NEW, which exists only for row triggers; FOR EACH ROW cannot be dropped.
    c.exec("CREATE TRIGGER " + kGatilhoFirma + " AFTER INSERT ON " + alvo + " FOR EACH ROW EXECUTE FUNCTION " + f + "()");
}

// The outside firm's report table is not ours: where it exists without them,
// its five columns are added (NOT NULL with their defaults) and its trigger
// rewritten.
void relatorioFirma(Contexto &ctx)
{
    const QString t = "OS_INTEGRA_COLETOR_EXECUCAO";
    // The Tipo column marks the whole job as done. Where it exists, neither the other four columns
    // nor the trigger are looked at.
    if (!existeObjetoReq(ctx.c, t) || ctx.c.columnExists(t, "Tipo"))
        return;
    const bool lite = ctx.c.backend() == db::Backend::SQLite;
    // The defaults are SQL fragments, so an empty text is written as two quotes inside the string.
    // A report inserted without a tipo gets 0 and takes the trigger's first branch.
    const QVector<schema::Coluna> cols{{"tipo", schema::Int(), true, "0"},
                                       {"tipo_corte", schema::SmallInt(), true, "0"},
                                       {"num_hidrometro", schema::VarChar(15), true, "''"},
                                       {"num_lacre", schema::VarChar(15), true, "''"},
                                       {"leitura_hidrometro", schema::VarChar(15), true, "''"}};
    // The table may already hold reports, and a NOT NULL column can be added to filled rows only
    // together with a default.
    for (const schema::Coluna &c : cols)
        ctx.c.exec("ALTER TABLE " + t + " ADD " + (lite ? "COLUMN " : "") + c.nome + " " + schema::tipoSql(c.tipo, ctx.c.backend()) +
                   " NOT NULL DEFAULT " + c.padrao);
    // Comes after the columns because the new body reads NEW.tipo, NEW.num_lacre and the others;
    // firing it without them would fail.
    gatilhoFirma(ctx.c);
}

} // namespace

// As with the earlier blocks, this only fills the map. Steps without a probe rely on a hook that
// examines the database itself, so such a hook must stay harmless when run again.
void etapasReq625(EtapasReq &e)
{
    e["req6025_CriaCampo_TIPO_REQUERIMENTO_IndefereReq_AoIndeferirOS"] =
        etapaColuna("req6025_CriaCampo_TIPO_REQUERIMENTO_IndefereReq_AoIndeferirOS", "6.0.25 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                  "Erro ao criar campo 'IndefereReq_AoIndeferirOS' na tabela TIPO_REQUERIMENTO (Versão 6.0.25). ", "TIPO_REQUERIMENTO",
                  "IndefereReq_AoIndeferirOS", P::atualiza("'N'"));
    // One label serves all four columns, which are added with no fill. The operador and indice
    // step further down passes a label for each column instead.
    e["req6025_CriaCampos_ORCAMENTO"] =
        etapaColunas("req6025_CriaCampos_ORCAMENTO", "6.0.25 ", {" - Criando campo tabela 'ORCAMENTO'"},
                "Erro ao criar campos na tabela ORCAMENTO (Versão 6.0.25). ", "Orcamento",
                {{"data_execucao", P::nenhum()}, {"inicio_serv", P::nenhum()}, {"fim_serv", P::nenhum()}, {"tempo_serv", P::nenhum()}});
    // The table is made with a datetime here; an older date column is widened.
    e["req6026_AlteraCampo_REQUERIMENTO_RequerenteAdicional_data_solicitacao"] = {
        passo("req6026_AlteraCampo_REQUERIMENTO_RequerenteAdicional_data_solicitacao", "6.0.26 ",
              " - Alterando campos na tab. REQUERIMENTO_RequerenteAdicional",
              "Erro na alteração na tab.REQUERIMENTO_RequerenteAdicional (Versão 6.0.26). "),
        {gancho("data da solicitação como data e hora", [](Contexto &ctx) {
            // The column is read from the live database, since its present type is not known
            // beforehand. `c` points into `t`, so `t` must stay alive until the change has run.
            const auto t = leTabela(ctx.c, "REQUERIMENTO_RequerenteAdicional");
            const ColunaLida *c = t ? t->coluna("data_solicitacao") : nullptr;
            // Nothing to do when the table or column is missing, or when the column already holds
            // date and time. The latter makes a repeated run harmless.
            if (!c || (c->tipoModelo && c->tipoModelo->kind == schema::Kind::DateTime))
                return;
            const schema::Coluna nova = colunaReq("REQUERIMENTO_RequerenteAdicional", "data_solicitacao");
            // The old description starts as a copy of the new one and then takes the type and
            // nullability actually found. A type without a model equivalent is described as a text
            // of 10.
            schema::Coluna antes = nova;
            antes.tipo = c->tipoModelo ? *c->tipoModelo : schema::VarChar(10);
            antes.notNull = c->notNull;
            // Built and executed inside the hook, because the old type is known only at this
            // moment.
            alteraColuna("REQUERIMENTO_RequerenteAdicional", nova, antes)->executa(ctx);
        })}};
    e["req6027_CriaCampo_TIPO_REQUERIMENTO_TrataHD_Dif"] =
        etapaColuna("req6027_CriaCampo_TIPO_REQUERIMENTO_TrataHD_Dif", "6.0.27 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                  "Erro ao criar campo 'TrataHD_Dif' na tabela TIPO_REQUERIMENTO (Versão 6.0.27). ", "TIPO_REQUERIMENTO", "TrataHD_Dif",
                  P::atualiza("'N'"));
    // No probe is given, as controle28 returns by itself when the row exists.
    e["req6027_AjustaControleTelas_CONTROLE28"] = {
        passo("req6027_AjustaControleTelas_CONTROLE28", "6.0.27 ", " - Acertando parametrização do Tirabol - Utilização de tab. temporária",
              "Acertando parametrização do Tirabol - Utilização de tab. temporária (Versão 6.0.27). "),
        {gancho("chave CONTROLE 28 do sistema de requerimentos", controle28)}};
    e["req6027_CriaCampos_REQUERIMENTO_RequerenteAdicional"] =
        etapaColunas("req6027_CriaCampos_REQUERIMENTO_RequerenteAdicional", "6.0.27 ",
                {" - Adicionando campo operador. Tab.Requerimento_RequerenteAdicional",
                 " - Adicionando campo indice. Tab.Requerimento_RequerenteAdicional"},
                "Erro na alteração na tab.REQUERIMENTO_RequerenteAdicional (Versão 6.0.27). ", "REQUERIMENTO_RequerenteAdicional",
                {{"operador", P::atualiza("'-'")}, {"indice", P::atualiza("0")}});
    e["req6027_CriaTabela_OS_ADICIONAL09"] = {
        passo("req6027_CriaTabela_OS_ADICIONAL09", "6.0.27 ", " - Criando tabela OS_Adiciona09", "Erro ao criar tabela OS_Adicional09 (Versão 6.0.27). "),
        {criaTabela(tabelaReq("OS_ADICIONAL09"))},
        [](Contexto &ctx) { return ctx.c.tableExists("OS_ADICIONAL09"); },
        true};
    // The probe asks for TipoCritica only; TipoRequerimento is taken to have come with it.
    e["req6027_CriaCampos_OS_COLETORBAIXA_PROBL"] = {
        passo("req6027_CriaCampos_OS_COLETORBAIXA_PROBL", "6.0.27 ", " - Criando campos na tabela 'OS_COLETORBAIXA_PROBL'",
              "Erro ao criar campo 'TipoCritica/TipoRequerimento' na tabela OS_COLETORBAIXA_PROBL (Versão 6.0.27). "),
        {adicionaReq("OS_COLETORBAIXA_PROBL", "TipoCritica", P::padrao()), adicionaReq("OS_COLETORBAIXA_PROBL", "TipoRequerimento", P::padrao())},
        [](Contexto &ctx) { return ctx.c.columnExists("OS_COLETORBAIXA_PROBL", "TipoCritica"); },
        true};
    // The fill is an expression over another column, not a constant: each service starts with its
    // own name, trimmed, so "Corte " becomes "Corte".
    e["req6028_CriaCampo_Servico_descricao_especificada"] =
        etapaColuna("req6028_CriaCampo_Servico_descricao_especificada", "6.0.28 ", " - Adicionando campo descricao_especificada. Tab.Servico",
                  "Erro na alteração na tab.Servico (Versão 6.0.28). ", "SERVICO", "descricao_especificada", P::atualiza("TRIM(nome_servico)"));
    // relatorioFirma decides for itself whether there is anything to do, so an installation
    // without the firm's table passes through unchanged.
    e["req6028_AjustaTabela_OS_INTEGRA_COLETOR_EXECUCAO"] = {
        passo("req6028_AjustaTabela_OS_INTEGRA_COLETOR_EXECUCAO", "6.0.28 ",
              " - Criando campo [Tipo] na tab. OS_INTEGRA_COLETOR_EXECUCAO - (Morvane)",
              "Erro na criação de campo [Tipo] da tab. OS_INTEGRA_COLETOR_EXECUCAO (Versão 6.0.28). ",
              "Erro na criação de campo da tab. OS_INTEGRA_COLETOR_EXECUCAO (Versão 6.0.28). "),
        {gancho("colunas do relatório da firma executora", relatorioFirma)}};
    e["req6029_CriaCampo_tipo_requerimento_impedeCorteRelig"] =
        etapaColuna("req6029_CriaCampo_tipo_requerimento_impedeCorteRelig", "6.0.29 ", " - Criando campos na tabela 'tipo_requerimento'",
                  "Erro ao criar campo 'impedeCorteRelig' na tabela tipo_requerimento (Versão 6.0.29). ", "TIPO_REQUERIMENTO",
                  "impedeCorteRelig", P::padrao());
    {
        // Starts as an ordinary column step and is then reshaped so that it also copes with a
        // missing table.
        EtapaReq emexec = etapaColuna("req6029_CriaCampo_os_coletor_os_emexec", "6.0.29 ", " - Criando campos na tabela 'OS_COLETOR'",
                                    "Erro ao criar campo 'os_emexec' na tabela OS_COLETOR (Versão 6.0.29). ", "Os_coletor", "os_emexec",
                                    P::padrao());
        const schema::Tabela coletor = tabelaColetorAnterior("Os_coletor", {"os_emexec"});
        // Prepending puts the table's creation at index 0 and moves the column's operation to
        // index 1. The column can then be checked on a table that surely exists.
        emexec.ops.prepend(gancho("Os_coletor onde falta", [coletor](Contexto &ctx) {
            if (!ctx.c.tableExists(coletor.nome))
                criaTabela(coletor)->executa(ctx);
        }));
        // The probe of the column step is switched off and emptied, so the decision is left to the
        // two operations, each of which tests for itself.
        emexec.sondaAntes = false;
        emexec.feita = {};
        // Index 1 is right only after the prepend above. The guard is needed because the column
        // may already be there once the probe is gone.
        emexec.ops[1] = seNecessario(emexec.ops[1], [](Contexto &ctx) { return !ctx.c.columnExists("Os_coletor", "os_emexec"); });
        // The map receives a copy, so all the reshaping has to be finished by this line.
        e["req6029_CriaCampo_os_coletor_os_emexec"] = emexec;
    }
    e["req6029_CriaCampos_TIPO_REQUERIMENTO"] =
        etapaColunas("req6029_CriaCampos_TIPO_REQUERIMENTO", "6.0.29 ", {" - Criando campo tabela 'TIPO_REQUERIMENTO'"},
                "Erro ao criar campo 'Resposta_Vistoria' na tabela TIPO_REQUERIMENTO (Versão 6.0.29). ", "TIPO_REQUERIMENTO",
                {{"Resposta_Vistoria", P::atualiza("'N'")}, {"Resposta_Vistoria_ObsReq", P::atualiza("'N'")}});
    e["req6029_CriaCampo_Tipo_requerimento_Libera_NovaVistoria"] =
        etapaColuna("req6029_CriaCampo_Tipo_requerimento_Libera_NovaVistoria", "6.0.29 ", " - Criando campo tabela 'Tipo_Requerimento'",
                  "Erro ao criar campo 'Libera_NovaVistoria' na tabela Tipo_Requerimento (Versão 6.0.29). ", "TIPO_REQUERIMENTO",
                  "Libera_NovaVistoria", P::atualiza("'N'"));
    // The request types already registered start with an interval of 50.
    e["req6029_CriaCampo_TIPO_REQUERIMENTO_intervaloViz"] =
        etapaColuna("req6029_CriaCampo_TIPO_REQUERIMENTO_intervaloViz", "6.0.29 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                  "Erro ao criar campo 'intervaloViz' na tabela TIPO_REQUERIMENTO (Versão 6.0.29). ", "TIPO_REQUERIMENTO", "intervaloViz",
                  P::atualiza("50"));
}

} // namespace upgrade::detalhe
