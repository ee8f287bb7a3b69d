// Accounts block 5.0.05: the auxiliary occurrence code, the longer
// complement of the accumulated billing, the reservoir month and its key,
// report formula 7, the first issue and next reading dates, the telemetry
// code of a connection, two menu corrections, the advance-billing table and
// the court-certificate dispatch tables.
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "upgrade/catalogo.h"
#include "upgrade/formulas_rpt.h"
#include "upgrade/sondas.h"

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// A table whose identity column is part of a wider key: the key goes with
// the table, in one statement. The identity is declared without NOT NULL:
// SQLite numbers such a column after the insert.
Instrucao criaComChaveJunta(Contexto &x, Tabela t, const QStringList &chave)
{
    // The table arrives by value, so setting its key leaves the caller's definition as it was. The
    // key must be in place before criaTabela builds the statement.
    t.chave = chave;
    // One instruction comes back, not a list as from criaComChave; that is why callers append it
    // with << instead of +=.
    return op(x, criaTabela(t));
}

QVector<Instrucao> ocorrenciaAux(Contexto &x)
{
    // Drives both loops below: a table added here gets its column and its starting value together.
    const QVector<QPair<const char *, const char *>> tabelas{
        {"Leitura_e_outros", "ocorrencia_aux"}, {"Faturamento", "ocorrencia_aux"}, {"Leituras", "ocorrencia_aux"},
        {"Leitura_probl", "ocorrencia_aux"}};
    // In Ocorrencias the column is a one-letter mark starting at 'N'; in the four tables of the
    // list it is a whole number starting at 0.
    QVector<Instrucao> out{adiciona(x, "Ocorrencias", col("OcorrenciaAux", VarChar(1), false, "'N'"))};
    for (const auto &[t, c] : tabelas)
        out << adiciona(x, t, col(c, Int(), false, "0"));
    // All five columns are added before the first UPDATE, as each UPDATE names a column that must
    // already exist. None has a WHERE, so every existing row gets the starting value.
    out << sql(x, "UPDATE Ocorrencias SET OcorrenciaAux = 'N'");
    for (const auto &[t, c] : tabelas)
        out << sql(x, QString("UPDATE %1 SET %2 = 0").arg(t, c));
    return out;
}

// Only a complement of 14 characters is widened: missing or already wider,
// nothing is sent.
bool complementoFeito(Contexto &x)
{
    const auto a = colunaAtual(x.c, "FATURAMENTO_ACUMULADO", "complemento");
    // The missing column is tested first, because the width can be read only when there is one. A
    // width of 14 gives false and lets the step run; after it the width is 50, so a repeat finds
    // the work done. A width below 14 also counts as done.
    return !a || a->coluna.tipo.tamanho != 14;
}

QVector<Instrucao> certidoesTJ(Contexto &x)
{
    auto nn = [](const char *nome, Tipo t) { return col(nome, t, true); };
    QVector<Instrucao> out;
    // The key takes the connection as well as the certificate number, so one Num_CDA may appear
    // under several connections. Codigo_envio starts at 0 and shares its name with the identity of
    // DA_Certidao_TJ_Envio, but no foreign key is declared between them.
    out += criaComChave(x,
                        tabela("DA_Certidao_TJ",
                               {nn("Num_CDA", Int()), nn("DV_CDA", Int()), nn("Cod_ligacao", Int()),
                                nn("Nome_devedor", VarChar(120)), nn("Logradouro", VarChar(100)), nn("Numero", VarChar(12)),
                                nn("Complemento", VarChar(50)), nn("Bairro", VarChar(60)), nn("Municipio", VarChar(40)),
                                nn("Uf", VarChar(2)), nn("CEP", VarChar(9)), nn("Data_emissao_cda", DateTime()),
                                nn("Valor_inicial_cda", Money()), nn("Data_atualizacao_cda", DateTime()),
                                nn("Valor_atualizado_Cda", Money()), nn("Situacao", Int()), col("Codigo_envio", Int(), false, "0")}),
                        {"Num_CDA", "Cod_ligacao"});
    // Here the identity is the whole key, so it can be declared required and go through
    // criaComChave, unlike the two tables at the end.
    out += criaComChave(x,
                        tabela("DA_Certidao_TJ_ObservacaoCDA",
                               {col("Codigo_observacao", Identity(), true), nn("Num_CDA", Int()), nn("Data_obs", DateTime()),
                                nn("Operador", VarChar(50)), col("Observacao", Text())}),
                        {"Codigo_observacao"});
    // With the document type in the key, a connection may have several documents under one
    // certificate, but only one number of each type.
    out += criaComChave(x,
                        tabela("DA_Certidao_TJ_DocCliente", {nn("Num_CDA", Int()), nn("Cod_ligacao", Int()),
                                                             nn("Tipo_documento", Int()), nn("Num_documento", VarChar(30))}),
                        {"Num_CDA", "Cod_ligacao", "Tipo_documento"});
    // The identity is only the first part of the key, so it is declared without the required flag
    // and the key is created with the table.
    out << criaComChaveJunta(x,
                             tabela("DA_Certidao_TJ_transmissaoArquivo",
                                    {col("Codigo_transmissao", Identity()), nn("Sequencial_transmissao", Int()),
                                     nn("Data_envio", DateTime()), nn("Operador_envio", VarChar(50)), nn("Tipo_envio", Int()),
                                     nn("Arquivo_transmissao", VarChar(500)), nn("Situacao_Resposta_TJ", Int())}),
                             {"Codigo_transmissao", "Sequencial_transmissao"});
    // The protocol and process columns are required but have defaults, '' for text and kDataZero
    // for dates. A row can thus be inserted before those values are known, and code that reads
    // them must test for these defaults and not for NULL.
    out << criaComChaveJunta(
        x,
        tabela("DA_Certidao_TJ_Envio",
               {col("Codigo_envio", Identity()), nn("Codigo_transmissao", Int()), nn("Tipo_peticao", VarChar(20)),
                nn("Foro", Int()), nn("ValorCausa", Money()), nn("Area", VarChar(100)), nn("Competencia", Int()),
                nn("ArquivoPeticaoInicial", VarChar(250)), nn("Classe", Int()), nn("AssuntoPrincipal", Int()),
                nn("ArquivoEnvio", VarChar(250)), col("Numero_protocolo", VarChar(50), true, "''"),
                col("Data_protocolo", DateTime(), true, kDataZero), col("Numero_processo", VarChar(250), true, "''"),
                col("Data_processo", DateTime(), true, kDataZero), nn("Situacao", Int())}),
        {"Codigo_envio", "Codigo_transmissao"});
    return out;
}

} // namespace

ListaEtapas etapasContas505()
{
    const char *v = "5.0.05 ";
    ListaEtapas l;
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };
    auto simples = [&](const Passo &p, Montador m) { junta(p, etapa(p, std::move(m))); };

    // The same builder covers five tables in one step, so the step stands or falls for all of
    // them.
    simples(passo("cc5005_CriaCampos_ocorrencia_aux", v, " - Criando campo tab. OCORRÊNCIA/FATURAMENTO/LEITURAS/LEITURA_E_OUTROS",
                  "Erro na criação de campos na tab. OCORRÊNCIA/FATURAMENTO/LEITURAS/LEITURA_E_OUTROS (Versão 5.0.05). "),
            ocorrenciaAux);
    const Passo complemento = passo("cc5005_AlteraCampo_FATURAMENTO_ACUMULADO_complemento", v,
                                    " - Altera campo tab. Faturamento_Acumulado",
                                    "Erro na alteração de campo na tab. Faturamento_Acumulado (Versão 5.0.05). ");
    junta(complemento, etapaSondada(
                           complemento,
                           [](Contexto &x) {
                               // Needs complementoFeito to agree with it: if the new width here
                               // were 14, the probe would never report the work as done.
                               return QVector<Instrucao>{mudaTipo(x, "FATURAMENTO_ACUMULADO", "complemento", VarChar(50))};
                           },
                           complementoFeito));
    simples(passo("cc5005_AlteraCampo_ReservatorioLcMensal_data_ref", v, " - Altera campo tab. ReservatorioLcMensal",
                  "Erro na alteração de campo na tab. ReservatorioLcMensal (Versão 5.0.05). "),
            [](Contexto &x) {
                // The month is part of the key, so the key is taken off first, the column changed,
                // and the key put back with its four columns. The spellings data_ref and Data_ref
                // name the same column, as SQL ignores case here.
                return QVector<Instrucao>{
                    rechaveia(x, "ReservatorioLcMensal", {}), mudaTipo(x, "ReservatorioLcMensal", "data_ref", VarChar(6), true),
                    rechaveia(x, "ReservatorioLcMensal", {"Reservatorio", "ReservatorioSub", "Data_ref", "Cod_parametro"})};
            });
    simples(passo("cc5005_AjustaFormula7_RPT", v, " - Ajusta fórmulas 7 de RPTs", "Erro no ajuste de fórmlas de RPT (Versão 5.0.05). "),
            [](Contexto &) {
                // The first argument true means write; false would read the setting. The value
                // stored under FORMULAS_RPT 7 is replaced by what RetornaFormulaRPT(7) gives, so
                // the two numbers must stay equal.
                return QVector<Instrucao>{obra(
                    [] { rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "FORMULAS_RPT", 7, RetornaFormulaRPT(7)); })};
            });
    const Passo datas = passo("cc5005_CriaCampos_Espelho_conta", v, " - Atualizando ESPELHO_CONTA",
                              "Erro na criação de campos na tabela Espelho_conta. BD Contas (Versão 5.0.05). ",
                              "Criação de campos na tabela Espelho_conta. BD Contas (Versão 5.0.05). ");
    // dt_emissaoOrig alone answers for the three new columns. The probe also protects its content:
    // running the copy again would overwrite the first issue date with whatever dt_emissao holds
    // by then.
    junta(datas, etapaSondada(
                     datas,
                     [](Contexto &x) {
                         // The columns come before the updates that fill them. They have no
                         // default, so the zero date reaches only the rows present now; a later
                         // insert that leaves dt_proxLeitura out stores NULL.
                         return QVector<Instrucao>{adiciona(x, "Espelho_conta", col("dt_emissaoOrig", DateTime())),
                                                   adiciona(x, "Espelho_conta", col("dt_proxLeitura", DateTime())),
                                                   adiciona(x, "Rota_Leitura", col("dt_proxLeitura", DateTime())),
                                                   sql(x, "UPDATE Espelho_conta SET dt_emissaoOrig = dt_emissao"),
                                                   sql(x, "UPDATE Espelho_conta SET dt_proxLeitura = " + kDataZero),
                                                   sql(x, "UPDATE Rota_Leitura SET dt_proxLeitura = " + kDataZero)};
                     },
                     [](Contexto &) { return rq::Existe_CampoCC("Espelho_conta", "dt_emissaoOrig", "U"); }));
    // Our backends name no default constraints: the column goes with its default.
    simples(passo("cc5005_RecriaCampo_telemetria", v, " - Atualizando USUARIO",
                  "Erro na criação de campos na tabela USUARIO. BD Contas (Versão 5.0.05). ",
                  "Criação de campos na tabela USUARIO. BD Contas (Versão 5.0.05). "),
            [](Contexto &x) {
                // The old column must go first, since the new one has the same name. The 0 and 1
                // style marks are not carried over: every connection starts with an empty code of
                // up to 15 characters. The mark that block 5.0.04 added to the reading routes is
                // removed too.
                return QVector<Instrucao>{tiraColuna(x, "USUARIO", "telemetria"),
                                          adiciona(x, "USUARIO", col("telemetria", VarChar(15))),
                                          sql(x, "UPDATE USUARIO SET telemetria = ''"), tiraColuna(x, "ROTA_LEITURA", "telemetria")};
            });
    simples(passo("cc5005_AjustaMenus", v, " - Ajustando Menus", "Erro no ajuste dos menus. BD Requerim (Versão 5.0.05). "),
            [](Contexto &x) {
                // Rows are found by menu name alone, whatever their system. Where no row has the
                // name, the statement changes nothing and does not fail. The second one alters the
                // text shown and leaves the position as it is.
                return QVector<Instrucao>{
                    sql(x, "DELETE FROM menus WHERE NomeMenu = 'mnuOrdemdeCorte_recebeospalm'"),
                    sql(x, "UPDATE menus SET DescricaoMenu = 'Gera O.S' WHERE NomeMenu = 'mnuOrdemdeCorte_enviaospalm'")};
            });
    // Run again by later blocks: where the table is, nothing is shown.
    const Passo antecipado = passo("cc5005_CriaTabela_Faturamento_antecipado", v, " - Criando tabela Faturamento_antecipado",
                                   "Erro na criação de tabela Faturamento_antecipado (Versão 5.0.05). ");
    junta(antecipado, etapa(
                          antecipado,
                          [](Contexto &x) {
                              // Origem is required but outside the key: two rows with the same
                              // connection, reference month and processing month collide even when
                              // their origins differ.
                              return criaComChave(x,
                                                  tabela("Faturamento_antecipado",
                                                         {col("Cod_ligacao", Int(), true), col("Data_ref", VarChar(6), true),
                                                          col("Data_proc", VarChar(6), true), col("Origem", Int(), true)}),
                                                  {"Cod_ligacao", "Data_ref", "Data_proc"});
                          },
                          [](Contexto &) { return existeTabela("Faturamento_antecipado"); }));
    // The first table answers for the five.
    const Passo tj = passo("cc5005_CriaTabelas_DA_Certidao_TJ", v, " - Criando tabela DA_Certidao_TJ",
                           "Erro na criação de tabela DA_Certidao_TJ (Versão 5.0.05). ");
    // A table added later to certidoesTJ would not reach a database that already has
    // DA_Certidao_TJ, because the probe stops the whole step; it needs a step of its own.
    junta(tj, etapa(tj, certidoesTJ, [](Contexto &) { return existeTabela("DA_Certidao_TJ"); }));
    return l;
}

} // namespace upgrade
