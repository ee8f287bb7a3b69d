// Request steps of the blocks 6.0.14 to 6.0.16: routing tables, accounting
// and bar-code columns, wider complements and work-order lists, the
// macro-meter table, and the budget lines' connection type.
#include "common/estado/estado.h"
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

using P = Preenchimento;

// Builds a step with one operation, creating the table from its model, and a probe that looks for
// that table by the model's name. A database that already has the table therefore counts as done.
// The four Tramitacao tables and Pedido_LigacaoMacro are registered this way.
EtapaReq criaSeFaltaAntes(Passo p, const char *tabela)
{
    // The name is copied and captured by value because the probe is kept in the returned step and
    // runs after this function has ended.
    const QString nome = tabelaReq(tabela).nome;
    return {std::move(p), {criaTabela(tabelaReq(tabela))}, [nome](Contexto &ctx) { return ctx.c.tableExists(nome); }, true};
}

// Only the old type is passed in. The new column comes from the model, and the old one is the same
// model column with its type replaced by `antes`, so the two descriptions differ in nothing but
// the type. To change the target width, change the model and not the callers.
Op alargaTexto(const char *tabela, const char *coluna, const schema::Tipo &antes)
{
    return alteraColuna(tabelaReq(tabela).nome, colunaReq(tabela, coluna), colunaReq(tabela, coluna, antes), true);
}

// The accounts database's settings row through the request connection, in
// the block's transaction.
struct ControleContas {
    // The qualified table name is put together once, with the database name trimmed, and is then
    // pasted into every statement of this class. Values go in as bound parameters.
    explicit ControleContas(db::Connection &c) : c(c), t(c.tableName(rq::estado().NomeBancodeDados_Contas.trimmed(), "ControleTelas")) {}
    // A missing row gives an empty string, just as a row with an empty value does. Callers here
    // trim the result and compare it, so both cases mean "not set" to them.
    QString le(const QString &sistema, const QString &tela, int indice)
    {
        const db::Rows r = c.query("SELECT valor FROM " + t + " WHERE Sistema = ? AND tela = ? AND Indice = ? LIMIT 1", {sistema, tela, indice});
        return r.isEmpty() ? QString() : r.front().text("valor");
    }
    // Tries the UPDATE first and inserts only when it touched no row. The first write of index 15
    // adds the row, and a second one changes that row instead of adding another.
    void grava(const QString &sistema, const QString &tela, int indice, const QString &valor)
    {
        if (c.exec("UPDATE " + t + " SET valor = ? WHERE Sistema = ? AND tela = ? AND Indice = ?", {valor, sistema, tela, indice}) == 0)
            c.exec("INSERT INTO " + t + " (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)", {sistema, tela, indice, valor});
    }
    // Held by reference, so the object must not outlive the connection. ajustaOrcamento keeps it
    // on the stack for one call.
    db::Connection &c;
    QString t;
};

// Budget lines of connection requests saved without a connection type take
// the request's: from its open work order's nature while the request is in
// situation 3, from its own type in 0, 95, 96, 97; letter 'A' types first.
// Done once per installation (CONTROLE_INDEX 15 of the accounts system),
// and only where orders are divided by nature and no pre-budget is sent.
void ajustaOrcamento(Contexto &ctx)
{
    const rq::Estado &e = rq::estado();
    ControleContas contas(ctx.c);
    // Any text that is not blank counts as done, not only the "S" written at the end.
    if (!contas.le(e.Sistema_Contas, "CONTROLE_INDEX", 15).trimmed().isEmpty())
        return;
    db::Connection &c = ctx.c;
    const QString controle = c.tableName(e.NomeBancodeDados_Contas.trimmed(), "Controle");
    const db::Rows div = c.query("SELECT OS_divide_natureza FROM " + controle + " WHERE cod_controle = 1 LIMIT 1");
    // Stays "N" when the Controle row is missing or its value is blank. The updates below need
    // "X", so an installation without the setting is left alone.
    QString modo = "N";
    if (!div.isEmpty() && !div.front().text("OS_divide_natureza").trimmed().isEmpty())
        modo = div.front().text("OS_divide_natureza");
    // Compared trimmed and in upper case, so "sim " counts as "SIM". A missing row gives an empty
    // string and therefore false.
    const bool preOrcamento = contas.le(e.Sistema_Requerimento, "CONTROLE", 16).trimmed().toUpper() == "SIM";
    // A quick look for at least one line worth treating; no row gives an invalid value. It is
    // looser than the updates, since it does not test the kind of request or the order's nature,
    // so it can be true while the updates still change nothing. COALESCE lets a connection type
    // whose Tipo is null pass the test against '2'.
    const bool candidatos =
        c.scalar("SELECT 1 FROM Orcamento o JOIN Requerimento r ON r.num_requerimento = o.num_requerimento AND "
                 "r.data_ref_requerimento = o.data_ref_requerimento JOIN PEDIDO_LIGACAO_tipo p ON p.num_requerimento = "
                 "o.num_requerimento AND p.data_ref_requerimento = o.data_ref_requerimento JOIN TIPO_LIGACAO tl ON "
                 "tl.cod_tipo_ligacao = p.cod_tipo_ligacao WHERE r.situacao IN (0, 3, 95, 96, 97) AND "
                 "r.ArqGeradoContasConsumo = 'N' AND o.origem = 1 AND o.cod_tipo_ligacao = 0 AND "
                 "COALESCE(tl.Tipo, '') <> '2' LIMIT 1")
            .isValid();
    if (candidatos && modo == "X" && !preOrcamento) {
        const QString base = "FROM REQUERIMENTO R JOIN PEDIDO_LIGACAO_TIPO p ON p.num_requerimento = R.num_requerimento AND "
                             "p.data_ref_requerimento = R.data_ref_requerimento ";
        // This condition ties the inner query to the line being updated through the bare name
        // Orcamento. The UPDATE must therefore name its target Orcamento, without an alias, or the
        // subqueries no longer refer to it.
        const QString pedido = "R.num_requerimento = Orcamento.num_requerimento AND R.data_ref_requerimento = "
                               "Orcamento.data_ref_requerimento AND R.ArqGeradoContasConsumo = 'N' AND R.tipo_requerimento IN "
                               "(SELECT cod_requerimento FROM TIPO_REQUERIMENTO WHERE tipo = 1)";
        // The order carries its nature as text, so the type is found by comparing trimmed
        // descriptions, and several types may match. Orders whose nature starts with VIST are left
        // out, as are requests whose own type has Tipo '2'. The one placeholder is the letter.
        const QString porOrdem =
            base + "JOIN OS ON OS.num_requerimento = R.num_requerimento AND OS.data_ref_requerimento = R.data_ref_requerimento "
                   "JOIN TIPO_LIGACAO TL ON TRIM(TL.descricao) = TRIM(OS.natureza) WHERE " + pedido +
            " AND R.situacao = 3 AND OS.situacao = 0 AND OS.natureza NOT LIKE 'VIST%' AND p.cod_tipo_ligacao NOT IN "
            "(SELECT cod_tipo_ligacao FROM TIPO_LIGACAO WHERE Tipo = '2') AND TRIM(TL.Tipo) = ?";
        // Here the request's own type code is used, with no work order involved. Like the query
        // above, it has exactly one placeholder, which the loop below counts on.
        const QString proprio = base + "JOIN TIPO_LIGACAO TL ON TL.cod_tipo_ligacao = p.cod_tipo_ligacao WHERE " + pedido +
                                " AND R.situacao IN (0, 95, 96, 97) AND TRIM(TL.Tipo) = ?";
        // Runs four updates: by order with A, then E, then by own type with A, then E. Each
        // touches only lines still at 0, so a line filled by A is not reached by E; swapping the
        // letters would change the result. The source text appears twice in each statement, once
        // for the value and once in EXISTS, hence the letter bound twice. MIN settles several
        // matches: types 7 and 12, both of letter A, give 7. EXISTS keeps lines without a match
        // from being set to null.
        for (const auto &[fonte, coluna] : {std::pair{porOrdem, QString("TL.cod_tipo_ligacao")}, std::pair{proprio, QString("p.cod_tipo_ligacao")}})
            for (const char *letra : {"A", "E"})
                c.exec("UPDATE Orcamento SET cod_tipo_ligacao = (SELECT MIN(" + coluna + ") " + fonte + ") WHERE cod_tipo_ligacao = 0 "
                       "AND origem = 1 AND EXISTS (SELECT 1 " + fonte + ")",
                       {QString(letra), QString(letra)});
    }
    // Written even when the condition above was false, so a later change of the division mode does
    // not bring the updates back.
    contas.grava(e.Sistema_Contas, "CONTROLE_INDEX", 15, "S");
}


} // namespace

// Only registers the steps; the hooks and probes run later, when a step is carried out. Each step
// is stored under the same name that is given to passo, and the two must be kept equal when one is
// added or renamed.
void etapasReq614(EtapasReq &e)
{
    // Key and texts are derived from the table name. For Tramitacao_Remessa the key becomes
    // req6014_CriaTabela_Tramitacao_Remessa.
    for (const char *t : {"Tramitacao_Departamento", "Tramitacao_Remessa", "Tramitacao_GuiaRemessa", "Tramitacao_HistoricoRemessa"}) {
        const QByteArray nome = QByteArray("req6014_CriaTabela_") + t;
        const QByteArray rotulo = QByteArray(" - Criando tabela ") + t;
        const QByteArray erro = QByteArray("Erro ao criar tabela ") + t + ". BD Requerim (Versão 6.0.14). ";
        e[nome] = criaSeFaltaAntes(passo(nome.constData(), "6.0.14", rotulo.constData(), erro.constData()), t);
    }
    // The key says 6000 although the step belongs to version 6.0.14, so it has to be looked up
    // under 6000.
    e["req6000_CriaCampo_COD_CONTABIL_cod_reduzido"] = {
        passo("req6000_CriaCampo_COD_CONTABIL_cod_reduzido", "6.0.14 ", " - Criando campo na tab. COD_CONTABIL",
              "Erro na criação de campos na tab. COD_CONTABIL - BD Requerim (Versão 6.0.14). "),
        {adicionaReq("COD_CONTABIL", "cod_reduzido", P::padraoSoPrincipal())},
        [](Contexto &ctx) { return ctx.c.columnExists("COD_CONTABIL", "cod_reduzido"); },
        true};
    // Widened only on the default-name database, from 16 only.
    e["req6014_AlteraCampo_Requerimento_mapa_cadastral"] = {
        passo("req6014_AlteraCampo_Requerimento_mapa_cadastral", "6.0.14 ", " - Alterando campo na tab. REQUERIMENTO",
              "Erro na modificação do campo MAPA_CADASTRAL tab. REQUERIMENTO - BD Requerim (Versão 6.0.14). "),
        {seNecessario(alargaTexto("REQUERIMENTO", "mapa_cadastral", schema::VarChar(16)),
                      [](Contexto &ctx) { return ctx.principal && larguraColuna(ctx.c, "REQUERIMENTO", "mapa_cadastral") == 16; })},
        [](Contexto &ctx) { return larguraColuna(ctx.c, "REQUERIMENTO", "mapa_cadastral") != 16; },
        true};
    // Has no probe of its own. ajustaOrcamento reads and writes the mark that keeps it from
    // running twice.
    e["req6014_AjustaOrcamento_cod_tipo_ligacao"] = {
        passo("req6014_AjustaOrcamento_cod_tipo_ligacao", "6.0.14", " - Ajuste na tab. ORÇAMENTO",
              "Erro no ajuste na tab. ORÇAMENTO - BD Requerim (Versão 6.0.14). "),
        {gancho("tipo de ligação das linhas de orçamento", ajustaOrcamento)}};

    e["req6015_AlteraCampos_Complemento"] = {
        passo("req6015_AlteraCampos_Complemento", "6.0.15 ", " - Aumentando tamanho campo 'Complemento' dos endereços.",
              "Erro na auteração dos campos de complemento - BD Requerim (Versão 6.0.15). "),
        {alargaTexto("REQUERIMENTO", "end_compl_servico", schema::VarChar(40)),
         alargaTexto("REQUERIMENTO", "end_compl_requerente", schema::VarChar(40)),
         alargaTexto("PEDIDO_LIGACAO", "end_compl_corr", schema::VarChar(40))},
        [](Contexto &ctx) {
            // One column stands for all three. A width of 40 lets the step run, while 50 or a
            // negative width counts as done.
            const int l = larguraColuna(ctx.c, "REQUERIMENTO", "end_compl_servico");
            return l < 0 || l == 50;
        },
        true};
    // The last code moves to the end of the wider list with the widening only:
    // a second run re-lays nothing.
    e["req6015_AlteraCampo_Tipo_requerimento_Tipo_OS"] = {
        passo("req6015_AlteraCampo_Tipo_requerimento_Tipo_OS", "", "", "Erro ao ajustar campo Tipo_OS. BD Requerim (Versão 6.0.15). "),
        {seNecessario(comDados(alargaTexto("TIPO_REQUERIMENTO", "Tipo_OS", schema::VarChar(43)), [](Contexto &ctx) {
                          ctx.c.exec("UPDATE TIPO_REQUERIMENTO SET Tipo_OS = SUBSTR(Tipo_OS, 1, 46) || '     ' || SUBSTR(Tipo_OS, 47, 2)");
                      }),
                      [](Contexto &ctx) { return larguraColuna(ctx.c, "TIPO_REQUERIMENTO", "Tipo_OS") != 48; })}};
    {
        // The eight columns get the same fill, and the probe below asks only for the first,
        // numCodBarras. A column added to this list later would go unnoticed where that one
        // already exists.
        QVector<Op> ops;
        for (const char *c : {"numCodBarras", "numCodBarrasImpressao", "nossoNumero", "linhaDigitavelBloco01", "linhaDigitavelBloco02",
                              "linhaDigitavelBloco03", "linhaDigitavelBloco04", "linhaDigitavelBloco05"})
            ops << adicionaReq("espelho_conta", c, P::padraoSoPrincipal());
        e["req6015_CriaCamposCodBarras_Espelho_conta"] = {
            passo("req6015_CriaCamposCodBarras_Espelho_conta", "6.0.15 ", " - Criar campos de código de barras na Tabela 'Espelho_conta'",
                  "Erro na criação de campos do código de barras na Tabela 'Espelho_Conta' (Versão 6.0.15). "),
            ops, [](Contexto &ctx) { return ctx.c.columnExists("espelho_conta", "numCodBarras"); }, true};
    }
    {
        // Each work table that exists gets the eight columns; the model has them all.
        QVector<Op> ops;
        for (const char *t : {"TEMPORARIOREQ", "TEMPORARIOREQ2", "TEMPORARIOREQ3", "TEMPORARIOREQ4", "TemporarioReq5",
                              "TEMPORARIOREQ6", "TEMPORARIOREQ7"}) {
            // Each operation keeps its own copy of the table name, as the guard runs long after
            // the loop. Seven tables with campo13 to campo20 make 56 operations, each skipped by
            // itself where its table is absent.
            const QString nome = tabelaReq(t).nome;
            for (int i = 13; i <= 20; ++i)
                ops << seNecessario(adicionaReq(t, QString("campo%1").arg(i).toUtf8().constData(), P::nenhum()),
                                    [nome](Contexto &ctx) { return ctx.c.tableExists(nome); });
        }
        // The probe looks at Campo13 of TemporarioReq alone and speaks for the whole set, so
        // extending the loop also means rethinking this test.
        e["req6015_CriaCampos_TemporariosReq"] = {
            passo("req6015_CriaCampos_TemporariosReq", "6.0.15 ", " - Criando campo em tabelas Temporárias(REQ)",
                  "Erro ao criar campo tabela temporária. BD Requerim (Versão 6.0.15). "),
            ops, [](Contexto &ctx) { return ctx.c.columnExists("TemporarioReq", "Campo13"); }, true};
    }
    e["req6015_CriaTabela_Pedido_LigacaoMacro"] =
        criaSeFaltaAntes(passo("req6015_CriaTabela_Pedido_LigacaoMacro", "6.0.15 ", " - Criar tabela 'Pedido_ligacaoMacro'",
                               "Erro ao criar tabela 'PEDIDO_LIGACAOMACRO' (Versão 6.0.15). "),
                         "Pedido_LigacaoMacro");
    {
        const schema::Tabela coletor = tabelaColetorAnterior("OS_COLETOR_OS", {"baixada"});
        // The order matters: the table must be there before the column is looked for. With no
        // table, it is created and the column then checked; with a table lacking baixada, only the
        // column is added; with both present, nothing happens. Since each operation tests for
        // itself, the step needs no probe.
        e["req6015_CriaCampo_OS_COLETOR_OS_baixada"] = {
            passo("req6015_CriaCampo_OS_COLETOR_OS_baixada", "6.0.15 ", " - Criando campo tabela 'OS_COLETOR_OS'",
                  "Erro ao criar campo 'baixada' na tabela OS_coletor_OS (Versão 6.0.15). "),
            {gancho("OS_COLETOR_OS onde falta", [coletor](Contexto &ctx) {
                 if (!ctx.c.tableExists(coletor.nome))
                     criaTabela(coletor)->executa(ctx);
             }),
             seNecessario(adicionaReq("OS_COLETOR_OS", "baixada", P::atualiza("0")),
                          [](Contexto &ctx) { return !ctx.c.columnExists("OS_COLETOR_OS", "baixada"); })}};
    }
    e["req6016_CriaCampo_requerimento_Obs_conta_usuario"] = {
        passo("req6016_CriaCampo_requerimento_Obs_conta_usuario", "6.0.16 ", " - Criando campo tabela 'Requerimento'",
              "Erro ao criar campo 'Obs_conta_usuario' na tabela Requerimento (Versão 6.0.16). "),
        {adicionaReq("REQUERIMENTO", "Obs_conta_usuario", P::padraoSoPrincipal())},
        [](Contexto &ctx) { return ctx.c.columnExists("REQUERIMENTO", "Obs_conta_usuario"); },
        true};
}

} // namespace upgrade::detalhe
