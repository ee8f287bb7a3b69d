// Request steps of the base block 2.9.10 and of the blocks 2.9.13 to 3.5.03.
#include "upgrade/etapas_req.h"

namespace upgrade::detalhe {

namespace {

using schema::VarChar;

// Five groups of five characters become five of six: a "0" after each
// group's third character. A short group gives its first three and last two
// characters as they are, so an empty value becomes five zeros.
QString economias30(const QString &coluna)
{
    // The whole conversion is one SQL expression, so the database can rewrite a table in a single
    // UPDATE. The five starts cover characters 1 to 25; anything after position 25 is not carried
    // over.
    QStringList partes;
    for (int inicio : {1, 6, 11, 16, 21}) {
        // COALESCE matters here because in SQL a NULL operand makes the whole || chain NULL. With
        // it, a NULL column is treated like an empty text.
        const QString g = QString("SUBSTR(COALESCE(%1, ''), %2, 5)").arg(coluna).arg(inicio);
        // The group "01203" becomes "012" + "0" + "03", that is "012003". A group of two
        // characters comes out twice around the zero: "12" gives "12012". The CASE is there for
        // the very short groups, where LENGTH - 1 would start the cut before the first character.
        // The single arg() call replaces every %1, so the expression in g is repeated whole at
        // each place.
        partes << QString("SUBSTR(%1, 1, 3) || '0' || (CASE WHEN LENGTH(%1) > 2 THEN SUBSTR(%1, LENGTH(%1) - 1, 2) ELSE %1 END)")
                      .arg(g);
    }
    // Each part yields at most 3 + 1 + 2 = 6 characters, so the joined value has at most 30 and
    // fits the widened column.
    return partes.join(" || ");
}

// The widening to 30 and the re-encoding go together: a column already at
// 30 has its values re-encoded, and a second run converts nothing.
Op economias(const QString &tabela)
{
    // Only the length differs between the two definitions: the registry's column is the target,
    // and the same column at 25 is the state the alteration starts from.
    const schema::Coluna nova = colunaReq(tabela, "Economias");
    const schema::Coluna antiga = colunaReq(tabela, "Economias", VarChar(25));
    // The alteration must run before the UPDATE, since a full value of 25 characters grows to 30
    // and would not fit the old width. The UPDATE has no WHERE: every row is rewritten, and a NULL
    // becomes "00000".
    Op altera = comDados(alteraColuna(tabela, nova, antiga),
                         [tabela](Contexto &ctx) { ctx.c.exec("UPDATE " + tabela + " SET Economias = " + economias30("Economias")); });
    // The column's width is what marks the values as converted, so the guard has to cover the
    // alteration and the UPDATE together. Converting twice would cut "012003" after its fifth
    // character and put zeros in the wrong places. A missing column reports -1, which also differs
    // from 30, so the alteration is attempted then too.
    return seNecessario(altera, [tabela](Contexto &ctx) { return larguraColuna(ctx.c, tabela, "Economias") != 30; });
}

// Takes the widths in the order old, new, while alteraColuna wants the new definition first.
// Everything but the width comes from the registry, so a change to the column there reaches both
// definitions.
Op alteraLargura(const QString &tabela, const QString &coluna, int de, int para)
{
    return alteraColuna(tabela, colunaReq(tabela, coluna, VarChar(para)), colunaReq(tabela, coluna, VarChar(de)), true);
}

} // namespace

// Each key repeats the name given to passo(), and the two must stay equal because steps are looked
// up by name. QHash keeps no order, so the sequence of the assignments below does not decide when
// a step runs, and assigning a name again replaces the earlier step.
void etapasReq29(EtapasReq &e)
{
    using P = Preenchimento;
    // The fill passed to P::atualiza is SQL text, not a value: a string literal needs its own
    // quotes, as in 'N', while 0 or a column name stands bare.
    e["req2910_CriaCampos_Pedido_Ligacao"] = {
        passo("req2910_CriaCampos_Pedido_Ligacao", "2.9.10 ", " - Atualizando pedido de ligação",
              "Erro na alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). ", "Alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). "),
        {adicionaColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", "Desmembramento"), P::atualiza("'N'")),
         adicionaColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", "Condominio"), P::atualiza("0"))}};

    // dt_credito is filled from dt_pagto before it joins the key of capa_lote, because a key
    // column cannot hold NULL. The rows stay unique under the new key, as it only adds a column to
    // the old one. defineChave takes the new key first, then the former one.
    e["req2910_CriaCampos_dt_credito"] = {
        passo("req2910_CriaCampos_dt_credito", "2.9.10 ", " - Atualizando data de crédito",
              "Erro na criação de campos para trabalhar com a data de crédito. BD Requerim (Versão 2.9.10).  ",
              "Criação de campos para trabalhar com a data de crédito. BD Requerim (Versão 2.9.10). "),
        {adicionaColuna("espelho_conta", colunaReq("espelho_conta", "dt_credito"), P::atualiza("dt_pagto")),
         adicionaColuna("capa_lote", colunaReq("capa_lote", "dt_credito"), P::atualiza("dt_pagto")),
         defineChave("capa_lote", {"dt_pagto", "dt_credito", "cod_banco", "cod_agencia", "lote"},
                     {"dt_pagto", "cod_banco", "cod_agencia", "lote"})}};

    {
        QVector<Op> ops{alteraLargura("OS_Adicional01", "LeituraUltima", 15, 17)};
        // Covers Leitura9 to Leitura14, each going from 17 to 19, whereas LeituraUltima in the
        // other table goes from 15 to 17.
        for (int i = 9; i <= 14; ++i)
            ops << alteraLargura("OS_Adicional04", QString("Leitura%1").arg(i), 17, 19);
        e["req2910_AlteraCamposLeitura_OS_Adicional"] = {
            passo("req2910_AlteraCamposLeitura_OS_Adicional", "2.9.10 ", " - Atualizando dados de leitura",
                  "Erro ao alterar os campos de leitura. BD Requerim (Versão 2.9.10).  ",
                  "Altera os campos de leitura. BD Requerim (Versão 2.9.10). "),
            ops};
    }

    e["req2913_AlteraCampo_Pedido_ligacao_Economias"] = {
        passo("req2913_AlteraCampo_Pedido_ligacao_Economias", "2.9.13 ", " - Atualizando pedido de ligação",
              "Erro na alteração da tab. PEDIDO_LIGACAO. BD Requerim (Versão 2.9.13).  ",
              "Alteração da tab. PEDIDO_LIGACAO. BD Requerim (Versão 2.9.13). "),
        {economias("PEDIDO_LIGACAO")}};
    e["req2913_ConverteAltCadTipo5"] = {
        passo("req2913_ConverteAltCadTipo5", "2.9.13 ", " - Atualizando alt. cadastral",
              "Erro na alteração da tab. REQUERIMENTO_ALTCAD. BD Requerim (Versão 2.9.13).  ",
              "Alteração da tab. REQUERIMENTO_ALTCAD. BD Requerim (Versão 2.9.13). "),
        {gancho("economias das alterações cadastrais de tipo 5", [](Contexto &ctx) {
            // alteracao serves several kinds of change, so only rows of type 5 are re-encoded. No
            // width changes here that could mark the values as converted, so the step relies on
            // being run once per database.
            ctx.c.exec("UPDATE Requerimento_AltCad SET alteracao = " + economias30("alteracao") + " WHERE Tipo_AltCad = 5");
        })}};
    e["req2913_AlteraCampo_OS_Adicional07_Economias"] = {
        passo("req2913_AlteraCampo_OS_Adicional07_Economias", "2.9.13 ", " - Atualizando OS adicional",
              "Erro na alteração da tab. OS_ADICIONAL07. BD Requerim (Versão 2.9.13).  ",
              "Alteração da tab. OS_ADICIONAL07. BD Requerim (Versão 2.9.13). "),
        {economias("OS_Adicional07")}};

    e["req2915_CriaTabela_TempReqRemoto"] = {
        passo("req2915_CriaTabela_TempReqRemoto", "2.9.15 ", " - Atualizando temp. remoto",
              "Erro na criação da tabela TempReqRemoto. BD Requerim (Versão 2.9.15). "),
        {criaTabela(tabelaReq("TempReqRemoto"))}};
    e["req2915_CriaTabela_ctrl_tempreqremoto"] = {
        passo("req2915_CriaTabela_ctrl_tempreqremoto", "2.9.15 ", " - Atualizando temp. remoto",
              "Erro na criação da tabela ctrl_tempreqremoto. BD Requerim (Versão 2.9.15). "),
        {criaTabela(tabelaReq("ctrl_tempreqremoto"))}};

    e["req2925_CriaCampo_ESPELHO_CONTA_GuiaCodBarras"] = {
        passo("req2925_CriaCampo_ESPELHO_CONTA_GuiaCodBarras", "2.9.25 ", " - Criando campo GuiaCodBarras (REQ)",
              "Erro na criação do campo GuiaCodBarras. BD Requerim (Versão 2.9.25). ",
              "Erro na criação do campo GuiaCodBarra. BD Requerim (Versão 2.9.25). "),
        {adicionaColuna("espelho_conta", colunaReq("espelho_conta", "GuiaCodBarras"))}};
    e["req2931_CriaCampo_COD_CONTABIL_CodCateg"] = {
        passo("req2931_CriaCampo_COD_CONTABIL_CodCateg", "2.9.31 ", " - Criando campo tab Cod_Contabil - CodCateg",
              "Erro na criação do campo CodCateg na tab. Cod_Contabil. BD Requerim (Versão 2.9.31). "),
        {adicionaColuna("COD_CONTABIL", colunaReq("COD_CONTABIL", "CodCateg"), P::atualiza("''"))}};
    e["req2935_CriaCampo_Requerimento_AltCad_Inf_anterior"] = {
        passo("req2935_CriaCampo_Requerimento_AltCad_Inf_anterior", "2.9.35 ",
              " - Criando campo Inf_anterior - Requerimento_AltCad",
              "Erro na criação do campo Inf_anterior na tab. Requerimento_AltCad. BD Requerim (Versão 2.9.35). "),
        {adicionaColuna("Requerimento_AltCad", colunaReq("Requerimento_AltCad", "Inf_anterior"), P::atualiza("' '"))}};
    {
        QVector<Op> ops;
        // Each table gets memo01 to memo05, zero-padded to two digits by arg(), and valor16 to
        // valor25: 15 columns per table, 30 operations in all. The names must match the
        // registry's, where colunaReq looks them up.
        for (const char *t : {"TEMPORARIOREQ", "TEMPORARIOREQ2"}) {
            for (int i = 1; i <= 5; ++i)
                ops << adicionaColuna(t, colunaReq(t, QString("memo%1").arg(i, 2, 10, QChar('0'))));
            for (int i = 16; i <= 25; ++i)
                ops << adicionaColuna(t, colunaReq(t, QString("valor%1").arg(i)));
        }
        e["req2935_CriaCampos_TEMPORARIOREQ"] = {
            passo("req2935_CriaCampos_TEMPORARIOREQ", "2.9.35 ", " - Criando campo na tab. TEMPORARIOREQ",
                  "Erro na criação do campo MEMO na tab. TEMPORARIOREQ. BD Requerim (Versão 2.9.35). "),
            ops};
    }
    e["req2940_CriaCampo_TIPO_REQUERIMENTO_GrupoReq"] = {
        passo("req2940_CriaCampo_TIPO_REQUERIMENTO_GrupoReq", "2.9.40 ", " - Criando campo Tipo_Requerimento",
              "Erro na criação do campo GrupoReq na tab. Tipo_Requerimento. BD Requerim (Versão 2.9.40). "),
        {adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "GrupoReq"), P::atualiza("0"))}};
    {
        QVector<Op> ops;
        for (const char *c : {"CadSetor", "CadQuadra", "CadSubQuadra", "CadLote", "CadSubLote"})
            ops << adicionaColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", c), P::padrao());
        e["req3400_CriaCampos_Pedido_ligacao"] = {
            passo("req3400_CriaCampos_Pedido_ligacao", "3.4.00 ", " - Criando campos Pedido_Ligacao",
                  "Erro na criação de campos na tab. Pedido_Ligacao. BD Requerim (Versão 3.4.00). "),
            ops};
    }
    // Built with the former, narrower code columns, so that the table matches what this version
    // made; the later widening starts from that shape.
    e["req3500_CriaTabela_DetalhamentoReq_Guias"] = {
        passo("req3500_CriaTabela_DetalhamentoReq_Guias", "3.5.00 ", " - Criando tab. DetalhamentoReq_Guias",
              "Erro na criação da tab. DetalhamentoReq_Guias - BD Requerim (Versão 3.5.00). "),
        {criaTabela(tabelaReqAnterior("DetalhamentoReq_Guias"))}};
    // The columns that later blocks add are left out here, so the table has the shape of its
    // version. The lock table must exist before its single row, BloqReg = 1, is seeded.
    e["req3502_CriaTabelas_TEMPORARIOREQ3"] = {
        passo("req3502_CriaTabelas_TEMPORARIOREQ3", "3.5.02 ", " - Criando tab. TemporarioReq",
              "Erro na criação da tab. TemporarioReq3 - BD Requerim (Versão 3.5.03). ",
              "Erro na criação da tab. TemporarioReq3 - BD Requerim (Versão 3.5.02). "),
        {criaTabela(tabelaReq("TEMPORARIOREQ3", colunasTardiasTrabalho())), criaTabela(tabelaReq("CTRL_TEMPORARIOREQ3")),
         semeia({Semente{"CTRL_TEMPORARIOREQ3", {{"BloqReg", 1}}, {}}})}};
}

} // namespace upgrade::detalhe
