// Accounts blocks 4.0.04 to 4.2.02: re-registration and GPS tables,
// accumulated billing, second signatories, the additional-data switch and
// columns, note types, the reading log and the duplicate-payment tables.
#include "upgrade/etapas_contas_40_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/etapas_contas_603.h"

namespace upgrade {

using namespace contas40;
using namespace schema;

namespace {

// nvarchar columns of the re-registration tables.
Coluna nv(const char *nome, int n) { return col(nome, VarChar(n), true); }
// Passes the same third argument as nv and i2, so key columns and plain columns of these tables
// are declared alike; the key itself comes from the name list given to opsCriaComChave.
Coluna i4(const char *nome) { return col(nome, Int(), true); }
Coluna i2(const char *nome) { return col(nome, SmallInt(), true); }

// Describes the table only; esquemaRecadDados turns it into operations. Columns are appended in
// table order, with runs of small integers added by the loops between the wider ones, so moving a
// line changes the column order of a newly created table.
Tabela recadDados()
{
    QVector<Coluna> c{i4("num_arq"), i4("ano_arq"), i4("tipo_reg"), i4("cod_ligacao"), i2("dv_ligacao"), i4("end_imo"),
                      nv("num_imovel", 6), nv("complemento", 15), nv("quadrante_zona", 3)};
    for (const char *n : {"sub_quadrante_rota", "setor", "quadra"})
        c << i2(n);
    c << i4("sequencia");
    for (const char *n : {"tipo_servico", "situacao", "ocupacao_imovel", "tipo_diametro", "num_econo_res", "num_econo_com",
                          "num_econo_ind", "num_econo_pub", "num_econo_out", "tipo_situacao_hid", "tipo_hidrometro"})
        c << i2(n);
    c << nv("num_hidrometro", 12) << i4("leitura_hidrom");
    for (const char *n : {"tipo_cavalete", "tipo_abrigo", "tipo_paviment_leito", "tipo_paviment_passeio"})
        c << i2(n);
    c << nv("fonte_propria", 1) << i4("num_moradores") << nv("observacoes", 150) << nv("gps_longitude", 19)
      << nv("gps_latitude", 19) << i4("identif") << nv("tipo_operacao", 2);
    return tabela("RECAD_DADOS", c);
}

// A row of the additional-data layout, its key the next free index.
QVector<Op> esquemaRecadDados() { return opsCriaComChave(recadDados(), {"num_arq", "ano_arq", "tipo_reg", "cod_ligacao"}); }

// Like the other schema functions here, it is read twice: by the step of its block in
// etapasContas404 and by cadeiaContas40. An edit therefore changes both what the step creates and
// what the chain describes.
QVector<Op> recadFiscal()
{
    return opsCriaComChave(tabela("RECAD_FISCAL", {col("cod_fiscal", Identity(), true), nv("nome_fiscal", 40)}), {"cod_fiscal"});
}

// One row per file number and year. The same two numbers open the keys of RECAD_ROTA and
// RECAD_DADOS, so their rows can be matched to this one.
QVector<Op> recadControle()
{
    return opsCriaComChave(tabela("RECAD_CONTROLE", {i4("num_arq"), i4("ano_arq"), nv("data_ref", 6),
                                                     col("data_export", DateTime(), true), col("data_import", DateTime(), true),
                                                     i4("cod_fiscal"), nv("situacao", 1)}),
                           {"num_arq", "ano_arq"});
}

// The key takes in all six columns, so a file cannot hold the same route twice and a row has
// nothing outside its key to update.
QVector<Op> recadRota()
{
    return opsCriaComChave(tabela("RECAD_ROTA", {i4("num_arq"), i4("ano_arq"), nv("quadrante_zona", 2),
                                                 i4("sub_quadrante_rota"), i4("setor"), i4("quadra")}),
                           {"num_arq", "ano_arq", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra"});
}

QVector<Op> recadProbl()
{
    // The key is a generated number because one connection can have several problems in the same
    // file, even on the same field; no natural combination of these columns is held unique.
    return opsCriaComChave(tabela("RECAD_DADOS_PROBL", {col("Indice", Identity(), true), i4("num_arq"), i4("ano_arq"),
                                                        i4("cod_ligacao"), i2("cod_campo"), col("descricao", Text())}),
                           {"Indice"});
}

// Keyed by the connection alone, so each connection has at most one pair of coordinates. They are
// stored as text of up to 30 characters, against 19 in RECAD_DADOS.
QVector<Op> dados16()
{
    return opsCriaComChave(tabela("DADOSADICIONAISUSUARIO16", {i4("cod_ligacao"), nv("gps_longitude", 30), nv("gps_latitude", 30)}),
                           {"cod_ligacao"});
}

// Kept as a function of its own because both the 4.0.07 step and the chain need the same
// operation. The default is the same kDataZero that the step writes into the existing rows.
Op opValidadeNota() { return adicionaColuna("notas_usuario", col("DtValidade_Nota", DateTime(), false, kDataZero)); }
Op opLeituristaSituacao() { return adicionaColuna("leituristas", col("situacao", VarChar(1))); }
Op opColetorOS() { return adicionaColuna("coletor", col("coletorOS", VarChar(200))); }
QVector<Op> campo12() { return temporarios({"campo12"}, VarChar(500), "''"); }

// The key holds both data_proc and data_ref, so the same service and reference can be accumulated
// again under another data_proc, but only once within one.
QVector<Op> faturamentoAcumulado()
{
    return opsCriaComChave(tabela("FATURAMENTO_ACUMULADO", {i4("cod_ligacao"), nv("data_proc", 6), nv("data_ref", 6),
                                                            i4("cod_servico"), col("valor", Money(), true),
                                                            nv("complemento", 14), nv("situacao", 1)}),
                           {"cod_ligacao", "data_proc", "data_ref", "cod_servico"});
}

// Drives both the added columns and the UPDATE that blanks them in the 4.0.09 step. A name added
// here reaches both places, and the chain's block too.
const QStringList kResp2{"Notif_resp2", "Certidao_Resp2", "CertidaoTribut_Resp2", "CobrJudicial_Resp2", "ExecFiscal_Resp2"};

QVector<Op> daControle4009()
{
    QVector<Coluna> cs;
    for (const QString &c : kResp2)
        cs << col(c, VarChar(100), false, "''");
    return adicoes("DA_Controle", cs);
}

Op opEditavel() { return adicionaColuna("DadosAdicionaisUsuarioLayout", col("Editavel", VarChar(1), true, "'S'")); }
// The default is 'S', yet the 4.0.10 step sets the rows already present to 'N'. Old layout rows
// thus stay out until changed, while a row inserted later without a value gets 'S'.
Op opEnviaColetor() { return adicionaColuna("DadosAdicionaisUsuarioLayout", col("EnviaColetor", VarChar(1), true, "'S'")); }

// The tipo_registro added here is a separate column from the tipo_reg of the original table, which
// is part of its key. The 4.0.10 step may also add a column of this name to
// DADOSADICIONAISUSUARIO.
QVector<Op> recad4010()
{
    return adicoes("RECAD_DADOS", {col("nome_proprietario", VarChar(100), true, "''"), col("tipo_registro", Int(), true, "0")});
}

// Bairro defaults to the text '0', not to an empty text as Nome_usuario does, so code looking for
// an unfilled value has to treat the two differently.
QVector<Op> recad4011()
{
    return adicoes("RECAD_DADOS", {col("Nome_usuario", VarChar(100), true, "''"), col("Bairro", VarChar(50), true, "'0'"),
                                   col("Tipo_fonte_propria", Int(), true, "0")});
}

QVector<Op> notasTipo()
{
    return {adicionaColuna("Notas_Usuario", col("tipo", Int(), true, "0")),
            adicionaColuna("Notas_Assunto", col("tipo", Int(), true, "0"))};
}

// The key allows one row per connection and reference, so further entries for the same pair have
// to go into the existing Log text; a second insert would break the key.
QVector<Op> leiturasLog()
{
    return opsCriaComChave(tabela("LeiturasLog", {i4("Cod_ligacao"), col("Data_Ref", VarChar(6), true), col("Log", Text(), true)}),
                           {"Cod_ligacao", "Data_Ref"});
}

// The key of DUPLICIDADEDEV starts with the four key columns of DUPLICIDADE and adds data_proc,
// indice and cod_parcelamento. One duplicate can therefore have several rows in the second table,
// each traced back by those four columns.
QVector<Op> duplicidade()
{
    return opsCriaComChave(tabela("DUPLICIDADE", {i4("indicereg"), i4("cod_ligacao"), nv("data_ref", 6), i4("cod_servico"),
                                                  col("valor", Money(), true), nv("situacao", 1)}),
                           {"indicereg", "cod_ligacao", "data_ref", "cod_servico"}) +
           opsCriaComChave(tabela("DUPLICIDADEDEV",
                                  {i4("indicereg"), i4("cod_ligacao"), nv("data_ref", 6), i4("cod_servico"), nv("data_proc", 6),
                                   i4("indice"), col("cod_parcelamento", Int(), true, "0"),
                                   col("Data_procEstorno", VarChar(6), true, "''"), col("Grupo_estorno", Int(), true, "0"),
                                   col("Data_procInclusao", VarChar(6), true, "''"), col("Grupo_inclusao", Int(), true, "0"),
                                   col("valor", Money(), true), nv("situacao", 1)}),
                           {"indicereg", "cod_ligacao", "data_ref", "cod_servico", "data_proc", "indice", "cod_parcelamento"});
}

void linhaLayout(db::Connection &c, const QString &campo, const QString &titulo, const QString &enviaColetor)
{
    // The new index is worked out inside the INSERT: with a highest Indice of 7 the row gets 8. On
    // an empty table MAX is null and COALESCE makes it 0, so the aggregate still yields one row,
    // with index 1. The bound values fill Campo, TituloCampo, TipoDados and EnviaColetor, in that
    // order.
    c.exec("INSERT INTO DADOSADICIONAISUSUARIOLAYOUT (Indice, Campo, TituloCampo, TipoDados, Tamanho, ItensCaixaOpcao, "
           "OrdemVisualizacao, Editavel, EnviaColetor) SELECT COALESCE(MAX(Indice), 0) + 1, ?, ?, ?, 0, '', 12, 'S', ? "
           "FROM DADOSADICIONAISUSUARIOLAYOUT",
           {campo, titulo, QString::fromUtf8("Número"), enviaColetor});
}

// The additional-data column, its layout row and its zeros: only where
// setting 152 is "S", and only by the call that adds the column (a second
// call would put every value back to 0).
void colunaAdicional(db::Connection &c, const QString &coluna, const QString &titulo, const QString &enviaColetor)
{
    // Both tests come before any write, because the layout row has no check of its own: without
    // the column test a repeated call would also insert a second layout row for the same field.
    if (leControle(152) != "S" || c.columnExists("DADOSADICIONAISUSUARIO", coluna))
        return;
    linhaLayout(c, coluna, titulo, enviaColetor);
    // The column operation runs on a Contexto, while this helper is handed only the connection, so
    // one is built here for this single call.
    Contexto x{c, nullptr, {}, true};
    adicionaColuna("DADOSADICIONAISUSUARIO", col(coluna, SmallInt()))->executa(x);
    // The column is declared above without a default, so the existing rows get their zero here.
    // Its name is joined into the text because an identifier cannot be a bound value; callers pass
    // fixed names.
    c.exec("UPDATE DADOSADICIONAISUSUARIO SET " + coluna + " = 0");
}

// Setting 168 takes the old switch of Controle (99: the additional-data
// tables are in use), which goes back to 0. Only the first row counts.
void configDadosAdicionais(db::Connection &c)
{
    const db::Rows r = c.query("SELECT cod_controle, UtilizaTabAdicional FROM Controle ORDER BY cod_controle LIMIT 1");
    // An empty table, a null switch or a value other than 99 leaves everything as it is. That also
    // makes a repeat harmless: once the switch is 0, setting 168 is not written again.
    if (r.isEmpty() || r[0].isNull("UtilizaTabAdicional") || r[0].integer("UtilizaTabAdicional") != 99)
        return;
    // The setting is written before the switch is cleared. If this call throws, the switch still
    // reads 99 and a later run can carry it over; the reverse order would lose the only sign that
    // the tables were in use.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 168, "SIM");
    c.exec("UPDATE Controle SET UtilizaTabAdicional = 0 WHERE cod_controle = ?", {r[0].integer("cod_controle")});
}

} // namespace

// Builds the list in block order and runs nothing: each entry pairs a step's name with its texts
// and a function that produces the instructions once given a Contexto. Where a step adds a column
// and then fills it, the operation comes first in its list, since the UPDATE names the new column.
ListaEtapas etapasContas404()
{
    ListaEtapas l;
    // The name in the list is taken from the Passo itself, so the two cannot drift apart. The step
    // is built at once from p, which means fields such as tratador must be set before this is
    // called.
    auto junta = [&](const Passo &p, Montador m) { l.append({p.nome, etapa(p, std::move(m))}); };
    // Adapts a schema function without arguments to the form junta expects, for steps that only
    // change the schema. The pointer is captured by value, so the result outlives this call, and
    // the schema is built when the step asks for its instructions.
    auto tab = [](QVector<Op> (*esquema)()) { return [esquema](Contexto &x) { return ops(x, esquema()); }; };

    junta(passo("cc4004_CriaCampo_DadosAdicionaisUsuarioLayout_Editavel", "4.0.04 ",
                " - Cria campo na tabela DadosAdicionaisLayout",
                "Erro na criação do campo Editavel na tabela DadosAdicionaisUsuarioLayout. BD Contas (Versão 4.0.04). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opEditavel()),
                                        sql(x, "UPDATE DadosAdicionaisUsuarioLayout SET Editavel = 'S'")};
          });

    // Shared version text for the steps that follow, reassigned further down. Steps alone in their
    // block, such as 4.0.08 and 4.0.09, pass their own text, so a step added near them must not
    // rely on v.
    const char *v = "4.0.07 ";
    junta(passo("cc4007_CriaTabela_RECAD_FISCAL", v, " - Criação da tab. Recad_Fiscal",
                "Erro na criação da tabela Recad_fiscal. BD Contas (Versão 4.0.07). "),
          tab(recadFiscal));
    junta(passo("cc4007_CriaTabela_RECAD_CONTROLE", v, " - Criação da tab. Recad_Controle",
                "Erro na criação da tabela Recad_Controle. BD Contas (Versão 4.0.07). "),
          tab(recadControle));
    junta(passo("cc4007_CriaTabela_RECAD_ROTA", v, " - Criação da tab. Recad_Rota",
                "Erro na criação da tabela Recad_Rota. BD Contas (Versão 4.0.07). "),
          tab(recadRota));
    junta(passo("cc4007_CriaTabela_RECAD_DADOS", v, " - Criação da tab. Recad_Dados",
                "Erro na criação da tabela Recad_Dados. BD Contas (Versão 4.0.07). "),
          tab(esquemaRecadDados));
    junta(passo("cc4007_CriaTabela_RECAD_DADOS_PROBL", v, " - Criação da tab. RECAD_DADOS_PROBL",
                "Erro na criação da tabela Recad_dados_Probl. BD Contas (Versão 4.0.07). "),
          tab(recadProbl));
    junta(passo("cc4007_CriaTabela_DADOSADICIONAISUSUARIO16", v, " - Criação da tab. DADOSADICIONAISUSUARIO16",
                "Erro na criação da tabela DADOSADICIONAISUSUARIO16. BD Contas (Versão 4.0.07). "),
          tab(dados16));
    // The menu's group and name are repeated in the semeiaMenus call for 4.0.07 in cadeiaContas40;
    // renaming the menu means changing both.
    junta(passo("cc4007_CriaMenu_mnuGeraArq_Recad", v, " - ajusta menus - Gerar arquivo p/ recadastramento",
                "Erro no ajustar menus (Versão 4.0.07). "),
          [](Contexto &x) {
              return QVector<Instrucao>{menu(x, "Contas", {30, 160}, "mnuGeraArq_Recad", "FrmExpImp_Recadastramento",
                                             "Exportar/Importar arquivo de recadastramento")};
          });
    junta(passo("cc4007_CriaCampo_notas_usuario_DtValidade_Nota", v, " - Criando campo DtValidade_nota Notas_Usuario",
                "Erro na criação do campo notas de usuário (Versão 4.0.07). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opValidadeNota()),
                                        sql(x, "UPDATE notas_usuario SET DtValidade_Nota = " + kDataZero)};
          });
    // The condition looks at Indice alone, so every row at 151 moves to 153. A second run finds
    // nothing left at 151 unless such rows were added in between.
    junta(passo("cc4007_AjustaIndiceControleTelasLixo", v, " - Ajustando índice das configurações do LIXO em ControleTelas",
                "Erro no Ajuste de índice controle telas (Versão 4.0.07). "),
          [](Contexto &x) { return QVector<Instrucao>{sql(x, "UPDATE ControleTelas SET Indice = 153 WHERE Indice = 151")}; });
    // The chain describes the same change with alteraColuna, which also needs the former type; a
    // change of the new type has to be made in both places.
    junta(passo("cc4007_AlteraCampo_LEITURA_PROBL_DescricaoProbl", v, " - Atualizar campo tab. Leitura_Probl",
                "Erro na atualização da tab. Leitura_probl. BD Contas (Versão 4.0.07). "),
          [](Contexto &x) { return QVector<Instrucao>{mudaTipo(x, "LEITURA_PROBL", "DescricaoProbl", Text())}; });
    junta(passo("cc4007_CriaCampo_leituristas_situacao", v, " - Criando campo tab. leituristas",
                "Erro na criação de campos na tab. leituristas (Versão 4.0.07). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opLeituristaSituacao()),
                                        sql(x, "UPDATE leituristas SET situacao = 'A'")};
          });
    junta(passo("cc4007_CriaCampo_coletor_coletorOS", v, " - Criando campo tabela Coletor",
                "Erro na criação campo tabela Coletor - BD Contas (Versão 4.0.07). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opColetorOS()),
                                        sql(x, "UPDATE coletor SET coletorOS = ''")};
          });
    junta(passo("cc4007_CriaCampo_Temporarios_campo12", v, " - Criando campo em tabela Temporario",
                "Erro ao criar campo em tabela temporario (Versão 4.0.07). "),
          tab(campo12));

    junta(passo("cc4008_CriaTabela_FATURAMENTO_ACUMULADO", "4.0.08 ", " - Criação da tab. FATURAMENTO_ACUMULADO",
                "Erro na criação da tabela FATURAMENTO_ACUMULADO. BD Contas (Versão 4.0.08). "),
          tab(faturamentoAcumulado));
    junta(passo("cc4009_CriaCampos_DA_Controle", "4.0.09 ", " - Criando campo em tabela DA_Controle",
                "Erro ao criar campo em tabela DA_Controle (Versão 4.0.09). "),
          [](Contexto &x) {
              QVector<Instrucao> out = ops(x, daControle4009());
              // The join puts the assignment between the names and the last piece closes the final
              // one: "Notif_resp2 = '', Certidao_Resp2 = '', ... ExecFiscal_Resp2 = ''". All five
              // columns are blanked in one statement.
              out << sql(x, "UPDATE DA_Controle SET " + kResp2.join(" = '', ") + " = ''");
              return out;
          });

    v = "4.0.10 ";
    junta(passo("cc4010_CriaCampo_DadosAdicionaisUsuarioLayout_EnviaColetor", v, " - Cria campo na tabela DadosAdicionaisLayout",
                "Erro na criação do campo EnviaColetor na tabela DadosAdicionaisUsuarioLayout. BD Contas (Versão 4.0.10). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opEnviaColetor()),
                                        sql(x, "UPDATE DadosAdicionaisUsuarioLayout SET EnviaColetor = 'N'")};
          });
    // The work is wrapped in obra because it depends on what the database holds and cannot be a
    // fixed statement. The lambda keeps a reference to x, so the context must still exist when the
    // instruction runs.
    junta(passo("cc4010_AjustaConfigDadosAdicionais", v, " - Ajustando configuração de Dados Adicionais",
                "Erro na atualização de campos na tabela ControleTelas. BD Contas (Versão 4.0.10). "),
          [](Contexto &x) { return QVector<Instrucao>{obra([&x] { configDadosAdicionais(x.c); })}; });
    junta(passo("cc4010_CriaCampos_RECAD_DADOS", v, " - Criando campos tab. RECAD_DADOS",
                "Erro na criação dos campos na tab. RECAD_DADOS (Versão 4.0.10). "),
          [](Contexto &x) {
              // The RECAD_DADOS columns are added in every case; the matching column in
              // DADOSADICIONAISUSUARIO depends on setting 152. The last argument fills
              // EnviaColetor of the new layout row: "S" here, an empty text in the 4.0.11 step.
              return ops(x, recad4010()) + QVector<Instrucao>{obra([&x] {
                                            colunaAdicional(x.c, "tipo_registro", "Tipo de registro", "S");
                                        })};
          });
    {
        // No handler: every failure passes over quietly, the flag untouched.
        Passo p = passo("cc4011_CriaCampos_RECAD_DADOS", "4.0.11 ", " - Criando campos tab. RECAD_DADOS", "");
        p.tratador = Tratador::SegueSemCaixa;
        junta(p, [](Contexto &x) {
            return ops(x, recad4011()) + QVector<Instrucao>{obra([&x] {
                                          colunaAdicional(x.c, "tipo_fonte_propria",
                                                          QString::fromUtf8("Tipo de fonte própria"), "");
                                      })};
        });
    }

    {
        Passo p = passo("cc4200_CriaMenu_mnuSupervisaoOS", "4.2.00 ", " - Criando Menus SUPERVISÃO DE O.S",
                        "Erro na criação menu Supervisão de O.S. BD Contas (Versão 4.2.00). ",
                        "Erro na criação do menu Supervisão de O.S. BD Contas (Versão 4.2.00). ");
        junta(p, [](Contexto &x) {
            return QVector<Instrucao>{
                menu(x, "Requerimento", {30, 40, 40}, "mnuSupervisaoOS", "frmSupervisao_OS", QString::fromUtf8("Supervisão de O.S"))};
        });
    }
    v = "4.2.01 ";
    junta(passo("cc4201_CriaCampos_Notas_Usuario_Notas_Assunto", v, " - Criando campos nas tabelas Notas_Usuario e Notas_Assunto",
                "Erro na criação dos campos na tab. Notas_Usuario e na tabela Notas_Assunto (Versão 4.2.01). "),
          [](Contexto &x) {
              return ops(x, notasTipo()) + QVector<Instrucao>{
                                        sql(x, "UPDATE Notas_Usuario SET tipo = 0"), sql(x, "UPDATE Notas_Assunto SET tipo = 0")};
          });
    junta(passo("cc4201_CriaMenu_mnuNotasGerais", v, " - ajusta menus - Criar notas gerais no sistema",
                "Erro no ajustar menus (Versão 4.2.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{
                  menu(x, "Contas", {30, 170}, "mnuNotasGerais", "FrmCadUsuario_Notas", "Criar notas gerais no sistema")};
          });
    junta(passo("cc4201_CriaTabela_LeiturasLog", v, " - Criando tabela LeiturasLog",
                "Erro na criação da tabela LeiturasLog (Versão 4.2.01). "),
          tab(leiturasLog));
    junta(passo("cc4201_CriaMenu_mnuCadImpedimentos", v, " - Criando menus", "Erro na criação de menus (Versão 4.2.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{
                  menu(x, "Contas", {20, 170}, "mnuCadImpedimentos", "FrmCadImpedimentosLeituraOS", "Cadastro de impedimentos")};
          });
    junta(passo("cc4202_CriaTabelas_DUPLICIDADE", "4.2.02 ", " - Criação da tab. DUPLICIDADE",
                "Erro na criação da tabela DUPLICIDADE. BD Contas (Versão 4.2.02). "),
          tab(duplicidade));
    return l;
}

// Holds schema operations and menu rows only. The UPDATE statements of the steps and the columns
// added by colunaAdicional are absent; the latter depend on a setting, so the chain cannot state
// that they exist.
Cadeia cadeiaContas40()
{
    Cadeia c{blocoContas4000(), blocoContas4001(), blocoContas4002()};
    c << Bloco{"4.0.04", {opEditavel()}};
    // This block must be the last one in the chain when the next statement runs, because c.last()
    // appends the rest of 4.0.07 to it. A block inserted between the two would receive those
    // operations instead.
    c << Bloco{"4.0.07", recadFiscal() + recadControle() + recadRota() + esquemaRecadDados() + recadProbl() + dados16()};
    // The reading-problem text was a short text before; its width is not known.
    c.last().ops << semeiaMenus({{"Contas", "mnuGeraArq_Recad"}}) << opValidadeNota()
                 << alteraColuna("LEITURA_PROBL", col("DescricaoProbl", Text()), col("DescricaoProbl", VarChar(50)), true)
                 << opLeituristaSituacao() << opColetorOS() << campo12();
    // The order of blocks matters to the statement below, which finds 4.2.01 as the second from
    // the end. With 4.2.02 last, size() - 2 points at it; a block appended after 4.2.02 would
    // shift the menu rows to the wrong version.
    c << Bloco{"4.0.08", faturamentoAcumulado()} << Bloco{"4.0.09", daControle4009()}
      << Bloco{"4.0.10", QVector<Op>{opEnviaColetor()} + recad4010()} << Bloco{"4.0.11", recad4011()}
      << Bloco{"4.2.01", notasTipo() + leiturasLog()} << Bloco{"4.2.02", duplicidade()};
    // The menu rows of 4.2.00 (a block with no schema work) and 4.2.01.
    c[c.size() - 2].ops << semeiaMenus({{"Requerimento", "mnuSupervisaoOS"}, {"Contas", "mnuNotasGerais"}, {"Contas", "mnuCadImpedimentos"}});
    return c;
}

} // namespace upgrade
