// Customer additional-data tables 09 to 14, the billing and tariff tables,
// and the instalment rules and agreement clauses of the blocks 2.9.10 to
// 3.5.11.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"

namespace upgrade::c29 {

namespace {

using namespace schema;

// Meter types: the constants of each type letter (any other letter takes A's).
struct TipoHD {
    // Compared exactly, case included, with the first character of the meter number.
    QChar tipo;
    // Stored as DigitosVirada.
    int digitos;
    // Both are stored as text: the diameter gets its inch mark only when the row is inserted, and
    // the flow keeps its decimal comma.
    const char *diametro, *vazao;
};
// A must stay first, because preencheTiposHidrometro starts from element 0 and keeps it when no
// letter matches.
const TipoHD kTiposHD[] = {
    {'A', 4, "1/2", "3,00"},   {'B', 4, "3/4", "5,00"},   {'C', 4, "3/4", "7,00"}, {'D', 4, "1", "10,00"},
    {'E', 4, "1 1/2", "20,00"}, {'F', 5, "2", "30,00"}, {'Y', 4, "3/4", "1,50"},
};

// One row per type and make of the meters in use: the first and fourth
// characters of the number (a number of fewer than four gives the separator
// as its make). Values are bound, so any make character goes in.
void preencheTiposHidrometro(Contexto &ctx)
{
    // A number such as A05S123456 comes back as "A-S", and one as short as A05 as "A-". DISTINCT
    // brings the many meters of one type and make down to a single row, as TipoHidrometro is keyed
    // by that pair.
    const QVector<db::Row> linhas =
        ctx.c.query("SELECT DISTINCT SUBSTR(hidrometro, 1, 1) || '-' || SUBSTR(hidrometro, 4, 1) AS vTipo FROM usuario");
    for (const db::Row &r : linhas) {
        // A NULL meter number makes the whole concatenation NULL, so connections without a meter
        // number end here.
        if (r.at(0).isNull())
            continue;
        const QString v = r.textAt(0);
        // A number that starts with a blank has no type letter and gets no row. The test also
        // ensures that there is a first character for at(0) below.
        if (v.left(1).trimmed().isEmpty())
            continue;
        const QChar tipo = v.at(0);
        // The last character is the make: "A-S" has three characters and gives S, while "A-" has
        // two and gives the separator itself.
        const QChar marca = v.at(v.size() - 1);
        // Starts from A's constants and replaces them on a match: Y gives 4 digits, 3/4 and 1,50,
        // while a letter outside the table, such as G, keeps 4 digits, 1/2 and 3,00.
        TipoHD k = kTiposHD[0];
        for (const TipoHD &t : kTiposHD)
            if (t.tipo == tipo)
                k = t;
        // The two backquotes stand after the diameter as its inch mark. The longest value, "1
        // 1/2``", takes 7 of the column's 10 characters, so a longer diameter in the table above
        // has to leave room for them. There is no check for an existing row, so this counts on the
        // table having just been created by the action before it.
        ctx.c.exec("INSERT INTO TipoHidrometro (Tipo, Marca, DigitosVirada, Diametro, Vazao) VALUES (?, ?, ?, ?, ?)",
                   {QString(tipo), QString(marca), k.digitos, QString::fromLatin1(k.diametro) + "``", QString::fromLatin1(k.vazao)});
    }
}

// Each agreement's old clause becomes a stored text of its own, numbered in
// two digits, which the agreement then holds. The reader takes the numbers
// two characters at a time, so more than 99 agreements stop before anything moves.
void moveClausulas(Contexto &ctx)
{
    // Reads the column under its new name, so the step that renames ClausulaSQL to
    // ClausulaSQL_Cancelamento must have run. The order by codconvenio, with NULLs placed
    // explicitly, fixes which agreement gets which number: agreements 3, 7 and 12 get 01, 02 and
    // 03.
    const QVector<db::Row> convenios =
        ctx.c.query("SELECT codconvenio, ClausulaSQL_Cancelamento FROM convenio ORDER BY codconvenio NULLS FIRST");
    // Checked before the first insert, so a refusal leaves both tables as they were. Exactly 99
    // agreements still pass, the last one taking number 99.
    if (convenios.size() > 99)
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("%1 convênios: o número da instrução SQL tem só dois dígitos (máximo 99)")
                            .arg(convenios.size()));
    // Counted here and not read back from Cod_InstrucaoSQL. The two agree only while the inserts
    // go, in this order, into an empty table whose identity starts at 1, so nothing should be
    // inserted into INSTRUCAO_SQL ahead of this loop.
    int n = 1;
    for (const db::Row &r : convenios) {
        // Pads with a zero to exactly two characters, so 7 becomes "07"; the reader's fixed width
        // depends on it.
        const QString codigo = QString("%1").arg(n, 2, 10, QChar('0'));
        // Stores the clause as it was read before the loop began. InstrucaoSQL is declared without
        // the flag that Tipo and Descricao carry, so an agreement with no clause still gets its
        // own row and number.
        ctx.c.exec("INSERT INTO INSTRUCAO_SQL (Tipo, Descricao, InstrucaoSQL) VALUES (0, ?, ?)",
                   {QString::fromUtf8("INSTRUÇÃO SQL ") + codigo, r.at(1)});
        // The number overwrites the clause, whose text from here on is found only in
        // INSTRUCAO_SQL. That is why the insert comes first, and why this must run just once on a
        // database: a second pass would read "01" as the clause and store that.
        ctx.c.exec("UPDATE convenio SET ClausulaSQL_Cancelamento = ? WHERE codconvenio = ?", {codigo, r.at(0)});
        ++n;
    }
}

// Hands the table straight to cria; a step using either of them gets the same action.
Acao criaSimples(const Tabela &t) { return cria(t); }

} // namespace

// The list is grouped by subject, not by version, so the versions start again from 2.9 in each
// group and rise within it. Where one step needs another, the order inside the group carries it:
// the 3.5.04 step that renames the agreement clause stands before the one that moves its text, and
// CONTROLEPARC is created at 2.9.14 before 3.1.00 alters it.
Defs etapasTabelas()
{
    Defs d;
    // Additional-data tables.
    d << DefEtapa{passo("cc2910_CriaTabela_DadosAdicionaisUsuario09", "2.9.10", " - Atualizando dados adicionais",
                        u("Erro na criação da tab. DADOSADICIONAISUSUARIO09 (Versão 2.9.10). "),
                        u("Criação da tab. DADOSADICIONAISUSUARIO09 (Versão 2.9.10). ")),
                  {criaSimples(tabela("DADOSADICIONAISUSUARIO09",
                                      {col("Cod_ligacao", Int(), true), col("Num_pedido", Int(), true),
                                       col("Ano_pedido", SmallInt(), true), col("Cod_ligacaoDep", Int(), true),
                                       col("Tipo", TinyInt(), true)},
                                      {"Cod_ligacao", "Num_pedido", "Ano_pedido", "Cod_ligacaoDep"}))}};
    // Tipo is part of the key and stands before Data_Ref in it, so a connection can have one row
    // of each Tipo in the same month, each with its four free texts.
    d << DefEtapa{passo("cc2915_CriaTabela_DadosAdicionaisUsuario10", "2.9.15", " - Atualizando dados adicionais",
                        u("Erro na criação da tabela Dados Adicionais 10. BD Contas (Versão 2.9.15). ")),
                  {cria(tabela("DadosAdicionaisUsuario10",
                               {col("Cod_ligacao", Int(), true), col("Data_Ref", VarChar(6), true), col("Tipo", SmallInt(), true),
                                col("Memo01", Text()), col("Memo02", Text()), col("Memo03", Text()), col("Memo04", Text())},
                               {"Cod_ligacao", "Tipo", "Data_Ref"}))}};
    // The address belongs to a request, not just to the connection: the key takes the request's
    // number and month, and Tipo_reg lets one request hold several addresses.
    d << DefEtapa{passo("cc2925_CriaTabela_DadosAdicionaisUsuario11", "2.9.25", " - Criando tabela DadosAdicionaisUsuario11",
                        u("Erro na criação da tabela DadosAdicionaisUsuario11. BD Contas (Versão 2.9.25). ")),
                  {cria(tabela("DadosAdicionaisUsuario11",
                               {col("Cod_Ligacao", Int(), true), col("Num_Requerimento", Int(), true),
                                col("Data_ref_requerimento", VarChar(6), true), col("Tipo_reg", SmallInt(), true),
                                col("Tipo", VarChar(5)), col("Logradouro", VarChar(34)), col("Numero", Int()),
                                col("Complemento", VarChar(10)), col("Bairro", VarChar(20)), col("Municipio", VarChar(20)),
                                col("Uf", VarChar(2)), col("Cep", VarChar(8))},
                               {"Cod_Ligacao", "Num_Requerimento", "Data_ref_requerimento", "Tipo_reg"}))}};
    // Both columns form the key and there is no other, so the presence of a row is all the
    // information it carries: a connection is either listed for a month or not.
    d << DefEtapa{passo("cc3100_CriaTabela_DadosAdicionaisUsuario12", "3.1.00", " - Criando tabela DadosAdicionaisUsuario12",
                        u("Erro na criação da tabela DadosAdicionaisUsuario12. BD Contas (Versão 3.1.00). ")),
                  {cria(tabela("DadosAdicionaisUsuario12", {col("Cod_Ligacao", Int(), true), col("Data_ref", VarChar(6), true)},
                               {"Cod_Ligacao", "Data_ref"}))}};
    // The order number is keyed together with its year, so the same Num_OS can come back in
    // another year. One order keeps a single meter change for each connection, with the number and
    // reading of both the old and the new meter.
    d << DefEtapa{passo("cc3500_CriaTabela_DadosAdicionaisUsuario13", "3.5.00", " - Criando tab. DadosAdicionaisUsuario13",
                        u("Erro na criação da tab. DadosAdicionaisUsuario13. BD Contas (Versão 3.5.00). ")),
                  {cria(tabela("DadosAdicionaisUsuario13",
                               {col("Cod_Ligacao", Int(), true), col("Num_OS", Int(), true), col("Ano_OS", SmallInt(), true),
                                col("HidrometroAnt", VarChar(10), true), col("LeituraAnt", Int(), true),
                                col("HidrometroTroca", VarChar(10), true), col("LeituraTroca", Int(), true),
                                col("Data_Proc", VarChar(6), true), col("Data_troca", DateTime()), col("Situacao", VarChar(1))},
                               {"Cod_Ligacao", "Num_OS", "Ano_OS"}))}};
    // The key is the pair, so a connection can be linked to several original ones, but to each of
    // them only once.
    d << DefEtapa{passo("cc3501_CriaTabela_DadosAdicionaisUsuario14", "3.5.01", " - Criando tab. DadosAdicionaisUsuario14",
                        u("Erro na criação da tab. DadosAdicionaisUsuario14. BD Contas (Versão 3.5.01). ")),
                  {cria(tabela("DadosAdicionaisUsuario14",
                               {col("Cod_Ligacao", Int(), true), col("Cod_Ligacao_Orig", Int(), true),
                                col("Data_Cadastro", DateTime())},
                               {"Cod_Ligacao", "Cod_Ligacao_Orig"}))}};

    // Billing and tariff tables.
    d << DefEtapa{passo("cc2910_CriaTabela_TipoHidrometro", "2.9.10", u(" - Atualizando hidrômetros"),
                        u("Erro na criação da tab. TipoHidrometro (Versão 2.9.10). "),
                        u("Criação da tab. TipoHidrometro (Versão 2.9.10). ")),
                  {cria(tabela("TipoHidrometro",
                               {col("Tipo", VarChar(1), true), col("Marca", VarChar(1), true),
                                col("DigitosVirada", TinyInt(), true), col("Diametro", VarChar(10), true),
                                col("Vazao", VarChar(10), true)},
                               {"Tipo", "Marca"})),
                   dados("tipos de hidrômetro em uso", preencheTiposHidrometro)}};
    // Indice alone is the key although each row also has a Tipo, so numbers cannot be reused from
    // one Tipo to another.
    d << DefEtapa{passo("cc2916_CriaTabela_LayoutColetorPersonalizado", "2.9.16", u(" - Criação da tab. layout coletor"),
                        u("Erro na criação da tabela de layout de coletor personalizado. BD Contas (Versão 2.9.16). ")),
                  {cria(tabela("LayoutColetorPersonalizado",
                               {col("Indice", Int(), true), col("Descricao", VarChar(30)), col("Tipo", SmallInt(), true),
                                col("Posicao", SmallInt(), true), col("Tamanho", SmallInt(), true), col("vDefault", VarChar(30)),
                                col("TipoOperacao", SmallInt(), true), col("Relacionamento", VarChar(30)),
                                col("ConfirmaLeitura", SmallInt(), true), col("Comparacao", VarChar(30))},
                               {"Indice"}))}};
    // The key allows one amount per connection and month; a further amount for the same month has
    // to be added to the existing row, as a second row is refused.
    d << DefEtapa{passo("cc2916_CriaTabela_Restituicao", "2.9.16", u(" - Criação da tab. restituição"),
                        u("Erro na criação da tabela restituicao. BD Contas (Versão 2.9.16). ")),
                  {cria(tabela("Restituicao", {col("Cod_ligacao", Int(), true), col("Data_ref", VarChar(6), true), col("Valor", Money())},
                               {"Cod_ligacao", "Data_ref"}))}};
    // Cod_contabil is outside the key, so each combination of category, subcategory, type and
    // service leads to one accounting code. It is text, which keeps leading zeros and separators.
    d << DefEtapa{passo("cc2917_CriaTabela_SERVICO_CONTAB", "2.9.17", " - Criando tabela Servico_Contab",
                        u("Erro na criação da tabela Servico_Contab. BD Contas (Versão 2.9.17). ")),
                  {cria(tabela("SERVICO_CONTAB",
                               {col("Categ", VarChar(1), true), col("Sub_categ", Int(), true), col("Tipo", Int(), true),
                                col("Cod_servico", Int(), true), col("Cod_contabil", VarChar(30), true)},
                               {"Categ", "Sub_categ", "Tipo", "Cod_servico"}))}};
    // No box of its own: the first failure ends it quietly (an existing table keeps the setting untouched).
    d << DefEtapa{passo("cc2917_CriaTabela_ESPELHO_CONTATQ", "2.9.17", " - Criando tabela Espelho_contaTQ", {}, {},
                        Tratador::EncerraSemCaixa),
                  {cria(tabela("ESPELHO_CONTATQ",
                               {col("Cod_ligacao", Int(), true), col("AnoTermo", SmallInt(), true), col("Data_ref", VarChar(6), true)},
                               {"Cod_ligacao", "AnoTermo"})),
                   dados("texto do termo de quitação", [](Contexto &) {
                       // The context is not used: the setting is reached through
                       // LeGrava_ControleTelas under the system name held in the global state, so
                       // that state must be filled in before this step runs.
                       const QString sistema = rq::estado().Sistema_Contas;
                       // The first argument chooses between reading (false) and writing (true).
                       // The text is written only when the read comes back empty, so wording
                       // already stored is kept. Both calls must name the same system, section and
                       // number 52, or the test would look at a different setting from the one
                       // written.
                       if (rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 52).isEmpty())
                           rq::LeGrava_ControleTelas(
                               true, sistema, "CONTROLE", 52,
                               QString::fromUtf8("Senhor(a) consumidor(a). Conforme Lei Federal no. 12.007/2009, declaramos a "
                                                 "quitação de débitos deste código de ligação, do(s) ano(s) anterior(es)"));
                   })}};
    // The reason's text is its own key, so the same description cannot be entered twice. The
    // motivo columns of Estorno and Inclusao go from 30 to 40 characters to match it; otherwise a
    // longer reason from this table would not fit in them.
    d << DefEtapa{passo("cc2925_CriaTabela_Motivo", "2.9.25", " - Atualizando tabela Motivo",
                        u("Erro na criação da tabela Motivo. BD Contas (Versão 2.9.25). ")),
                  {cria(tabela("MOTIVO", {col("descricao", VarChar(40), true)}, {"descricao"})),
                   altera("Estorno", col("motivo", VarChar(40)), col("motivo", VarChar(30)), true),
                   altera("Inclusao", col("motivo", VarChar(40)), col("motivo", VarChar(30)), true)}};
    // The first six columns together identify a consumption band, down to its origin; only the
    // three amounts lie outside the key. Loading the same band again therefore means updating its
    // row.
    d << DefEtapa{passo("cc3200_CriaTabela_AnexoFaixa", "3.2.00", " - Criando tab. AnexoFaixa",
                        u("Erro na criação da tab. AnexoFaixa. BD Contas (Versão 3.2.00). ")),
                  {cria(tabela("ANEXOFAIXA",
                               {col("Cod_tarifa", Int(), true), col("Tipo", VarChar(1), true), col("Categ", VarChar(1), true),
                                col("Sub_categ", Int(), true), col("Origem", VarChar(1), true), col("Faixa_cons", Int(), true),
                                col("Vl_implant", Money()), col("Vl_atual", Money()), col("Vl_inclusao", Money())},
                               {"Cod_tarifa", "Tipo", "Categ", "Sub_categ", "Origem", "Faixa_cons"}))}};

    // Instalment rules and agreement clauses.
    d << DefEtapa{passo("cc2914_CriaTabela_ControleParc", "2.9.14", " - Atualizando parcelamentos",
                        u("Erro na criação da tabela ControleParc. BD Contas (Versão 2.9.14). ")),
                  {cria(tabela("CONTROLEPARC",
                               {col("Indice", SmallInt(), true), col("Tipo", TinyInt()), col("QtdeParcela", SmallInt()),
                                col("Descricao", VarChar(20)), col("ValorMinPrimeiraParc", Money()), col("ValorMinPar", Money()),
                                col("DescontoMulta", Money()), col("DescontoJuros", Money()), col("DescontoCorrecao", Money()),
                                col("Validade", DateTime()), col("VencimentoLimite", DateTime()),
                                col("PrimeiraParcNoAto", VarChar(1))},
                               {"Indice"}))}};
    // The old single number of instalments becomes a range. The update reads ParcelaInicial, so it
    // has to follow both the new column and the rename. A rule for 12 instalments ends up as 12 to
    // 12, which still covers just what it covered before.
    d << DefEtapa{passo("cc3100_CriaCampo_CONTROLEPARC_ParcelaFinal", "3.1.00", " - Criando campos na tab. CONTROLEPARC",
                        u("Erro na alteração da tabela CONTROLEPARC. BD Contas (Versão 3.1.00). ")),
                  {adiciona("CONTROLEPARC", col("ParcelaFinal", Int())), renomeia("CONTROLEPARC", "QtdeParcela", "ParcelaInicial"),
                   sql("UPDATE controleparc set ParcelaFinal = ParcelaInicial")}};
    // The existing clause becomes the cancellation one by renaming, so its text stays in place for
    // the next step to move. The three new columns are set to an empty text in the rows already
    // there, so those do not hold NULL; each update has to come after its column is added.
    d << DefEtapa{passo("cc3504_CriaCampos_Convenio_ClausulaSQL", "3.5.04", " - Criando campos na tabela Convenio",
                        u("Convênio. BD Contas (Versão 3.5.04). ")),
                  {adiciona("convenio", col("ClausulaSQL_VerifCadastro", Text())),
                   adiciona("convenio", col("ClausulaSQL_Cadastro", Text())),
                   adiciona("convenio", col("ClausulaSQL_VerifCancelamento", Text())),
                   renomeia("convenio", "ClausulaSQL", "ClausulaSQL_Cancelamento"),
                   sql("UPDATE convenio SET ClausulaSQL_VerifCadastro = ''"), sql("UPDATE convenio SET ClausulaSQL_Cadastro = ''"),
                   sql("UPDATE convenio SET ClausulaSQL_VerifCancelamento = ''")}};
    // The table must exist before the clauses are moved, so the order of the two actions matters.
    // Descricao has ample room for the generated names: "INSTRUÇÃO SQL 01" takes 16 of its 50
    // characters.
    d << DefEtapa{passo("cc3504_CriaTabela_INSTRUCAO_SQL", "3.5.04", " - Criando tab. INSTRUCAO_SQL",
                        u("Erro na criação da tab. INSTRUCAO_SQL. BD Contas (Versão 3.5.04). ")),
                  {cria(tabela("INSTRUCAO_SQL",
                               {col("Cod_InstrucaoSQL", Identity(), true), col("Tipo", Int(), true),
                                col("Descricao", VarChar(50), true), col("InstrucaoSQL", Text())},
                               {"Cod_InstrucaoSQL"})),
                   dados("cláusulas dos convênios", moveClausulas)}};
    // The update has no WHERE and so touches every existing instalment row, once the three columns
    // are there. They get a single blank and the zero date instead of NULL, in line with the debt
    // books, where a closing date up to dataZero() counts as not closed.
    d << DefEtapa{passo("cc3511_CriaCampos_PARCELAMENTO_ContaInc", "3.5.11", " - Criando campos na tabela PARCELAMENTO",
                        u("Erro na criação dos campos na tab. Parcelamento (Versão 3.5.11). ")),
                  {adiciona("PARCELAMENTO", col("Data_ref_ContaInc", VarChar(6))),
                   adiciona("PARCELAMENTO", col("Dt_venc_ContaInc", DateTime())),
                   adiciona("PARCELAMENTO", col("Dt_prorrog_ContaInc", DateTime())),
                   sql("update PARCELAMENTO set Data_ref_ContaInc = ' ', Dt_venc_ContaInc = ?, Dt_prorrog_ContaInc = ?",
                       {dataZero(), dataZero()})}};
    return d;
}

} // namespace upgrade::c29
