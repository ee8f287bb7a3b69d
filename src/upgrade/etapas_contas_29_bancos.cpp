// Banks and collection accounts, credit dates, guide-number conversion and
// bar-code columns of the blocks 2.9.10 to 3.5.06.
#include "upgrade/etapas_contas_29_interna.h"

namespace upgrade::c29 {

namespace {

using namespace schema;

// A width the server would refuse: SQLite keeps longer texts, so the step looks itself.
Acao cabeEm(const QString &tabela, const QString &coluna, int largura)
{
    // Captured by value, because the check runs long after this function has returned. Placed
    // before the altera it protects, its exception stops the step while that column still has its
    // old definition.
    return dados("largura de " + tabela + "." + coluna, [=](Contexto &ctx) {
        // Table and column are joined into the text since names cannot be bound; the width can.
        // With width 6, "202401" passes and a seven-character value is counted. A null has no
        // length and so is never counted.
        const QVariant n = ctx.c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE LENGTH(" + coluna + ") > ?", {largura});
        if (n.toLongLong() > 0)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("%1 linha(s) de %2 com %3 acima de %4 caracteres")
                                                      .arg(n.toLongLong()).arg(tabela, coluna).arg(largura));
    });
}

// Puts the credit date into five tables and then, right after the payment date, into two indexes
// and the key of capa_lote. The order matters: columns first, then their values, then the indexes
// and the key that use them.
DefEtapa dtCredito()
{
    const QStringList antes{"dt_pagto", "cod_banco", "cod_agencia", "lote"};
    const QStringList depois{"dt_pagto", "dt_credito", "cod_banco", "cod_agencia", "lote"};
    const Coluna data = col("dt_credito", DateTime());
    DefEtapa d{passo("cc2910_CriaCampos_dt_credito", "2.9.10", u(" - Atualizando data de crédito"),
                     u("Erro na criação de campos para trabalhar com a data de crédito. BD Contas (Versão 2.9.10). "),
                     u("Criação de campos para trabalhar com a data de crédito. BD Contas (Versão 2.9.10). ")),
               {}};
    // capa_lote is the one table of the five whose new column refuses null, as it enters that
    // table's key below; the default gives existing rows a value at once.
    d.acoes << adiciona("Espelho_conta", data)
            // A cover without a payment date keeps the zero date (the column is NOT NULL).
            << adiciona("capa_lote", col("dt_credito", DateTime(), true, padraoDataZero()))
            << adiciona("ContaArraste", data) << adiciona("BaixaConta_Probl", data) << adiciona("DA_ESPELHO_CONTA", data);
    // The credit date starts as a copy of the payment date, and a null payment date leaves it null
    // in these four tables. capa_lote stands apart because there the same copy would write null
    // into a NOT NULL column; its rows without a payment date stay at 1900-01-01.
    for (const char *t : {"Espelho_conta", "ContaArraste", "BaixaConta_Probl", "DA_ESPELHO_CONTA"}) {
        d.acoes << sql(QString("UPDATE %1 SET dt_credito = dt_pagto").arg(t));
        if (QString(t) == "Espelho_conta")
            d.acoes << sql("UPDATE capa_lote SET dt_credito = dt_pagto WHERE dt_pagto IS NOT NULL");
    }
    // The old indexes go first because the new ones reuse their names. The longer key cannot bring
    // duplicates into capa_lote, since it keeps all four former columns. For BaixaConta_Probl the
    // index becomes TipoReg, dt_pagto, dt_credito, cod_banco, cod_agencia, lote.
    d.acoes << apagaIndice("Espelho_conta", {"Idx_Index02", antes})
            << apagaIndice("BaixaConta_Probl", {"Idx_Index01", QStringList{"TipoReg"} + antes})
            << indice("Espelho_conta", {"Idx_Index02", depois}) << chave("capa_lote", depois, antes)
            << indice("BaixaConta_Probl", {"Idx_Index01", QStringList{"TipoReg"} + depois});
    return d;
}

} // namespace

Defs etapasBancos()
{
    // The order of the rows here sets nothing: a step takes its place where cadeiaContas lists its
    // name, so the two names must agree or naOrdem leaves the step out.
    Defs d;
    // One row for each bank and agency pair. Local_pagto and Tipo_carteira refuse null and have no
    // default, so an insert must supply them even though they are outside the key.
    d << DefEtapa{passo("cc2910_CriaTabela_CEDENTE", "2.9.10", " - Atualizando tab. cedente",
                        u("Erro na criação da tab. Cedente (Versão 2.9.10). "), u("Criação da tab. Cedente (Versão 2.9.10). ")),
                  {cria(tabela("CEDENTE",
                               {col("Cod_Banco", Int(), true), col("Cod_Agencia", Int(), true), col("Nome_cedente", VarChar(50)),
                                col("Codigo_cedente", VarChar(34)), col("Local_pagto", VarChar(200), true),
                                col("Especie", VarChar(10)), col("Aceite", VarChar(10)), col("Carteira", VarChar(34)),
                                col("Tipo_carteira", Int(), true), col("Instrucoes_pagto", Text()), col("Logotipo", Binary()),
                                col("DvBanco", TinyInt()), col("DvAgencia", TinyInt())},
                               {"Cod_Banco", "Cod_Agencia"}))}};
    // The two updates split the rows by agency: agency 0 gets 10 and 'S', agency 12 gets 0 and
    // '0'. They come after both columns exist, as each statement writes the pair.
    d << DefEtapa{passo("cc2910_CriaCampos_Banco_Mascaras", "2.9.10", " - Atualizando mascaras",
                        u("Erro na atualização da tabela banco. BD Contas (Versão 2.9.10). "),
                        u("Atualização da tabela banco. BD Contas (Versão 2.9.10). ")),
                  {adiciona("banco", col("MascaraCodLigDCO", SmallInt())),
                   adiciona("banco", col("PreencheZerosContaCorrente", VarChar(1))),
                   sql("UPDATE banco SET MascaraCodLigDCO = 10, PreencheZerosContaCorrente = 'S' where cod_agencia = 0"),
                   sql("UPDATE banco SET MascaraCodLigDCO = 0, PreencheZerosContaCorrente = '0' where cod_agencia <> 0")}};
    d << dtCredito();
    // Both columns need a value in the old rows before they join the key, hence NOT NULL with
    // default 0. With 0 in both, rows that differed by guide and date still differ under the
    // four-column key.
    d << DefEtapa{passo("cc2911_CriaCampos_NumGuia_Conversao", "2.9.11", u(" - Atualizando guias convertidas"),
                        u("Erro na criação de campos na tabela NumGuia_Conversao. BD Contas (Versão 2.9.11). "),
                        u("Criação de campos na tabela NumGuia_Conversao. BD Contas (Versão 2.9.11). ")),
                  {adiciona("NumGuia_Conversao", col("Tipo", SmallInt(), true, "0")),
                   adiciona("NumGuia_Conversao", col("Indice", SmallInt(), true, "0")),
                   sql("UPDATE NumGuia_Conversao SET Tipo=0, Indice=0"),
                   chave("NumGuia_Conversao", {"Num_guia", "data_ref", "Tipo", "Indice"}, {"Num_guia", "data_ref"})}};
    // The index over Num_GuiaAntigo is dropped before the column changes and made again at the
    // end. The column becomes NOT NULL because it joins the key, which then lets one guide, date,
    // Tipo and Indice stand with several old numbers. The four-column former key given here has to
    // equal the one 2.9.11 leaves.
    d << DefEtapa{passo("cc2914_AlteraChave_NumGuia_Conversao", "2.9.14", u(" - Atualizando guias de conversão"),
                        u("Erro no ajuste da tabela NumGuia_Conversao. BD Contas (Versão 2.9.14). ")),
                  {apagaIndice("NumGuia_Conversao", {"Idx_Index01", {"Num_GuiaAntigo"}}),
                   altera("NumGuia_Conversao", col("Num_GuiaAntigo", VarChar(30), true), col("Num_GuiaAntigo", VarChar(20)), true),
                   chave("NumGuia_Conversao", {"Num_guia", "data_ref", "Tipo", "Indice", "Num_GuiaAntigo"},
                         {"Num_guia", "data_ref", "Tipo", "Indice"}),
                   indice("NumGuia_Conversao", {"Idx_Index01", {"Num_GuiaAntigo"}})}};
    // Registro is part of the key, so one Cod_ligacao and Data_Ref may have several rows as long
    // as their record texts differ; the same text again under the same Tipo is refused.
    d << DefEtapa{passo("cc2916_CriaTabela_Contas_BancoProblDCO", "2.9.16", u(" - Atualizando baixa problemática"),
                        u("Erro na criação da tabela Contas_BancoProblDCO. BD Contas (Versão 2.9.16). ")),
                  {cria(tabela("Contas_BancoProblDCO",
                               {col("Tipo", TinyInt(), true), col("Cod_ligacao", Int(), true), col("Data_Ref", VarChar(6), true),
                                col("Registro", VarChar(150), true), col("Cod_banco", Int()), col("Cod_Agencia", Int()),
                                col("Situacao", TinyInt())},
                               {"Tipo", "Cod_ligacao", "Data_Ref", "Registro"}))}};
    // The key covers the first pair alone: a bank and agency has a single repasse pair, while
    // several of them may share the same one.
    d << DefEtapa{passo("cc2917_CriaTabela_BANCO_REPASSE", "2.9.17", " - Criando tabela Banco_Repasse",
                        u("Erro na criação da tabela Banco_Repasse. BD Contas (Versão 2.9.17). ")),
                  {cria(tabela("BANCO_REPASSE",
                               {col("Cod_banco", Int(), true), col("Cod_agencia", Int(), true),
                                col("Cod_banco_repasse", Int(), true), col("Cod_agencia_repasse", Int(), true)},
                               {"Cod_banco", "Cod_agencia"}))}};
    // Existing rows keep null here, as no update follows. The three columns have the same width,
    // so a value taken from one table fits the others.
    d << DefEtapa{passo("cc2925_CriaCampos_GuiaCodBarras", "2.9.25", " - Criando campo GuiaCodBarras",
                        u("Erro na criação do campo GuiaCodBarras. BD Contas (Versão 2.9.25). ")),
                  {adiciona("ESPELHO_CONTA", col("GuiaCodBarras", VarChar(29))),
                   adiciona("ContaArraste", col("GuiaCodBarras", VarChar(29))),
                   adiciona("DA_ESPELHO_CONTA", col("GuiaCodBarras", VarChar(29)))}};
    // The column has no default: the update gives 0 to the rows present now, while a row inserted
    // later without a value holds null.
    d << DefEtapa{passo("cc2925_CriaCampo_Banco_Dia_RepasseDCO", "2.9.25", " - Criando campo tab Banco",
                        u("Erro na criação do campo na tab. Banco. BD Contas (Versão 2.9.25). ")),
                  {adiciona("BANCO", col("Dia_RepasseDCO", SmallInt())), sql("update banco set dia_repasseDCO = 0")}};
    // SeqArq separates entries with the same bank, agency, payment date and credit date, for
    // instance 1 and 2 for two files. Arquivo is outside the key, so the name alone does not make
    // a row distinct, yet like the other columns it must be given.
    d << DefEtapa{passo("cc2931_CriaTabela_ContasBanco_VrPago", "2.9.31", " - Criando tabela ContasBanco_VrPago",
                        u("Erro na criação da tabela ContasBanco_VrPago. BD Contas (Versão 2.9.31). ")),
                  {cria(tabela("CONTASBANCO_VRPAGO",
                               {col("Cod_banco", SmallInt(), true), col("Cod_agencia", SmallInt(), true),
                                col("Dt_pagto", DateTime(), true), col("Dt_credito", DateTime(), true),
                                col("SeqArq", Int(), true), col("Valor", Money(), true), col("Arquivo", VarChar(50), true)},
                               {"Cod_banco", "Cod_agencia", "Dt_pagto", "Dt_credito", "SeqArq"}))}};
    // One update after both additions sets them to 0, so sums over VrTarifa do not meet a null in
    // the rows that exist now.
    d << DefEtapa{passo("cc2931_CriaCampos_Banco_CodReduzido_VrTarifa", "2.9.31", " - Criando campos tab Banco",
                        u("Erro na criação do campo CodReduzido na tab. Banco. BD Contas (Versão 2.9.31). ")),
                  {adiciona("banco", col("CodReduzido", SmallInt())), adiciona("banco", col("VrTarifa", Money())),
                   sql("update banco set CodReduzido = 0, VrTarifa=0")}};
    // Works on the table made in 2.9.10 and so must come later in the chain. Old rows get empty
    // texts, but the columns accept null and have no default, so code that reads them has to
    // expect both.
    d << DefEtapa{passo("cc2940_CriaCampos_CEDENTE", "2.9.40", " - Criando campos na tab. CEDENTE",
                        u("Erro na criação da tabela CEDENTE. BD Contas (Versão 2.9.40). ")),
                  {adiciona("CEDENTE", col("conta", VarChar(10))), adiciona("CEDENTE", col("dv_conta", VarChar(1))),
                   adiciona("CEDENTE", col("especie_doc", VarChar(2))),
                   sql("update CEDENTE set conta = '', dv_conta = '', especie_doc = ''")}};
    // The keys stay as they were: the server needed them dropped only to change the column.
    d << DefEtapa{passo("cc3506_AjustaTabela_Contas_BancoDCO", "3.5.06", " - Ajusta tab. Contas_BancoDCO",
                        u("Erro na atualização da tab. contas_bancoDCO. BD Contas (Versão 3.5.06). ")),
                  {cabeEm("contas_banco", "data_ref", 6),
                   altera("contas_banco", col("data_ref", VarChar(6), true), col("data_ref", Char(6), true), true),
                   cabeEm("Contas_bancoDCO", "Data_ref", 6),
                   altera("Contas_bancoDCO", col("Data_ref", VarChar(6), true), col("Data_ref", Char(6), true), true)}};
    return d;
}

} // namespace upgrade::c29
