// The accounts blocks 5.0.00 to 5.0.06 as schema operations. A step run by
// several blocks counts in the first block a database going up the chain
// runs it in. Menu rows, settings and reference rows the registry does not
// declare stay out: a fresh database does not hold them either.
#include "upgrade/etapas_contas_50_dobra.h"
#include "upgrade/etapas_contas_6013_apoio.h"
#include "schema/formulas_rpt.h"
#include "upgrade/etapas_contas_603.h"

namespace upgrade {

using namespace b6013;
using schema::Coluna;
using schema::Tabela;

namespace {

// For a table that a later block still extends, use sem, which leaves those parts out.
Op tabela(const QString &nome) { return criaTabela(registradaAnterior(nome)); }

// The registry's table as a block made it: without the columns and
// indexes later blocks add (an index over such a column goes with it).
Tabela sem(const QString &nome, const QStringList &objetos)
{
    // A copy, so the erasing below leaves the registry's own definition whole.
    Tabela t = registradaAnterior(nome);
    // One list serves both kinds of object: each name is tested against the columns and against
    // the indexes, with mesmoNome deciding what counts as equal.
    const auto nomeado = [&](const QString &x) {
        return std::any_of(objetos.begin(), objetos.end(), [&](const QString &o) { return mesmoNome(o, x); });
    };
    t.colunas.erase(std::remove_if(t.colunas.begin(), t.colunas.end(), [&](const Coluna &c) { return nomeado(c.nome); }),
                    t.colunas.end());
    // An index over several columns goes whole when just one of them is listed.
    t.indices.erase(std::remove_if(t.indices.begin(), t.indices.end(),
                                   [&](const schema::Indice &i) {
                                       return nomeado(i.nome) || std::any_of(i.colunas.begin(), i.colunas.end(), nomeado);
                                   }),
                    t.indices.end());
    // The key is not filtered, so a column that belongs to it must not be listed unless semChave
    // clears the key as well.
    return t;
}

// Made without its key: our own last block gives it.
Tabela semChave(Tabela t)
{
    t.chave.clear();
    return t;
}

// Both ends are included and numbers are not padded: serie("campo", 13, 20) gives campo13 to
// campo20, eight names. When de is above ate the list is empty.
QStringList serie(const QString &prefixo, int de, int ate)
{
    QStringList out;
    for (int i = de; i <= ate; ++i)
        out << prefixo + QString::number(i);
    return out;
}

// One operation per name, in the order of the list; the definitions are left to coluna, so only
// names are passed.
QVector<Op> colunas(const QString &tabela, const QStringList &nomes)
{
    QVector<Op> o;
    for (const QString &n : nomes)
        o << coluna(tabela, n);
    return o;
}

// Throws when no index matches, so an index renamed in the registry stops the block from being
// built instead of silently dropping out of it.
const schema::Indice &indiceRegistrado(const QString &tabela, const QString &nome)
{
    for (const schema::Indice &i : registrada(tabela).indices)
        if (mesmoNome(i.nome, nome))
            return i;
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O índice %1 de %2 não está no esquema do programa.").arg(nome, tabela));
}

// The telemetry marks of 5.0.04, replaced in 5.0.05.
Coluna telemetriaRota() { return {"telemetria", schema::VarChar(1), true, "'N'"}; }
// The 5.0.04 block adds the column from this definition and the 5.0.05 block removes it with the
// same one, so both sides agree on what is there in between.
Coluna telemetriaUsuario() { return {"telemetria", schema::TinyInt(), false, "0"}; }

} // namespace

// Like the other block functions below, it runs nothing against a database: it returns operations
// in the order they are to be applied, and later blocks build on the state it leaves.
Bloco blocoContas5000()
{
    Bloco b{"5.0.00", {}};
    // The queue's look-up indexes come with our own last block.
    b.ops << criaTabela(sem("MENSAGEMLOG", {"idx_requerimento"})) << criaTabela(sem("MENSAGEMCONTEUDO", {"Idx_ConteudoMsg"}));
    for (const char *t : {"MENSAGEMLOGPROBL", "MENSAGEMLOG_CTRL_PROBL"})
        b.ops << tabela(t);
    // The type given to retipa is the former one, not the new one: both email columns were
    // VarChar(50) until this block.
    b.ops << colunas("RELATORIOS", {"TipoCorresp", "Assunto"}) << retipa("USUARIO", "email", schema::VarChar(50))
          << retipa("USUARIO", "email_prop", schema::VarChar(50)) << colunas("LEITURAS", {"Latitude", "Longitude"});
    return b;
}

Bloco blocoContas5001()
{
    Bloco b{"5.0.01", {}};
    // The presenter code was a number until 5.0.06.
    Tabela apresentante = registrada("DA_CadApresentante_Protesto");
    // Only the local copy is changed. The 5.0.06 block names Int as the type it starts from, so
    // this type and that operation have to be changed together.
    for (Coluna &c : apresentante.colunas)
        if (mesmoNome(c.nome, "Cod_apresentante"))
            c.tipo = schema::Int();
    b.ops << criaTabela(apresentante);
    b.ops << criaTabela(sem("DA_Certidao_Protesto", {"indRegistroProtesto", "loteArqDia", "NossoNumero"}));
    for (const char *t : {"DA_Certidao_Protesto_Obs", "DA_Protesto_OcorrenciaIrregularidades"})
        b.ops << tabela(t);
    b.ops << colunas("OCORRENCIAS", {"ImpComunicadoOcorr", "ImpContaWeb"})
          << colunas("CEDENTE", {"altera_validade", "qte_dias_validade"});
    return b;
}

Bloco blocoContas5002()
{
    Bloco b{"5.0.02", {}};
    const QStringList guia{"Num_guia", "Tipo_guia", "Indice_guia"};
    // The key columns without the guia ones, written out by hand because the registry's key is
    // passed beside them. DUPLICIDADEDEV has the same four followed by three more, seven in all.
    const QStringList dup{"indicereg", "cod_ligacao", "data_ref", "cod_servico"};
    const QStringList dev = dup + QStringList{"data_proc", "indice", "cod_parcelamento"};
    // The guia columns are added before the key is redefined, so that the key can refer to them.
    // DadosAdicionaisUsuario06b is made without Cobranca and receives it by the next operation,
    // which therefore has to stay after the creation.
    b.ops << colunas("DUPLICIDADE", guia) << defineChave("DUPLICIDADE", registrada("DUPLICIDADE").chave, dup)
          << colunas("DUPLICIDADEDEV", guia) << defineChave("DUPLICIDADEDEV", registrada("DUPLICIDADEDEV").chave, dev)
          << colunas("TempAdvanced", {"telefone01", "telefone02", "codigorua", "codigobairro", "docconsumidor", "subquadrante",
                                      "unidade"})
          << criaTabela(semChave(sem("DadosAdicionaisUsuario06b", {"Cobranca"}))) << coluna("DadosAdicionaisUsuario06b", "Cobranca");
    return b;
}

// The nested loops retype 24 columns, twelve for each suffix, with the number padded to two
// digits: Ultimos_consumos01_01 to Ultimos_consumos12_01, then Ultimos_consumos01_02 to
// Ultimos_consumos12_02.
Bloco blocoContas5003()
{
    Bloco b{"5.0.03", {}};
    b.ops << coluna("ContaArraste", "vr_inicial_guia");
    // The former widths are not known.
    for (const char *sufixo : {"_01", "_02"})
        for (int i = 1; i <= 12; ++i)
            b.ops << retipa("TEMPORARIO_CONTA", QString("Ultimos_consumos%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo),
                            schema::VarChar(20), false, true);
    // SmallInt is again the former type; the step that does this work on a database turns the
    // column into INT.
    b.ops << retipa("ESPELHO_CONTA", "Cons_medio", schema::SmallInt(), false, true) << coluna("DUPLICIDADE", "data_cancelamento");
    // The bill reports' formulas, every one written.
    QVector<schema::Linha> formulas;
    // Indexes start at 1 and kFormulasRPT itself is included. The rows are gathered first and
    // seeded by one operation, while the running step writes each index by an instruction of its
    // own.
    for (int i = 1; i <= schema::kFormulasRPT; ++i)
        formulas << linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("FORMULAS_RPT")}, {"Indice", i}});
    b.ops << semeiaDeclaradas(formulas);
    return b;
}

Bloco blocoContas5004()
{
    Bloco b{"5.0.04", {}};
    // The audit index is taken from the constant because at this point it covers operacao alone,
    // unlike its final form.
    b.ops << adicionaColuna("ROTA_LEITURA", telemetriaRota()) << criaIndice("Auditoria", kIndiceAuditoria5004)
          << tabela("LEITURA_TEMP");
    // TEMPORARIO7 and TEMPORARIO8 start without campo13 to campo20; their CTRL_Temporario tables
    // are taken whole.
    for (const char *n : {"7", "8"}) {
        const QString t = QString("TEMPORARIO") + n;
        b.ops << criaTabela(sem(t, serie("campo", 13, 20))) << tabela(QString("CTRL_Temporario") + n);
    }
    b.ops << coluna("Hidrometro_movimentacao", "motivo") << coluna("Leitura_probl", "DescricaoProblOrderTemp")
          << colunas("RECAD_DADOS", {"RG", "CPF", "CNPJ", "Flag_prop"}) << adicionaColuna("USUARIO", telemetriaUsuario())
          << tabela("Faturamento_lixo07");
    return b;
}

Bloco blocoContas5005()
{
    Bloco b{"5.0.05", {}};
    b.ops << coluna("OCORRENCIAS", "OcorrenciaAux");
    for (const char *t : {"Leitura_e_outros", "FATURAMENTO", "LEITURAS", "Leitura_probl"})
        b.ops << coluna(t, "ocorrencia_aux");
    // On USUARIO the old telemetria must be removed before the registry's column is added, since
    // both have the same name. ROTA_LEITURA loses its mark here and gets none back in this block.
    b.ops << retipa("FATURAMENTO_ACUMULADO", "complemento", schema::VarChar(14), true)
          << colunas("ESPELHO_CONTA", {"dt_emissaoOrig", "dt_proxLeitura"}) << coluna("ROTA_LEITURA", "dt_proxLeitura")
          << removeColuna("USUARIO", telemetriaUsuario()) << coluna("USUARIO", "telemetria")
          << removeColuna("ROTA_LEITURA", telemetriaRota()) << tabela("Faturamento_antecipado");
    for (const char *t : {"DA_Certidao_TJ", "DA_Certidao_TJ_ObservacaoCDA", "DA_Certidao_TJ_DocCliente",
                          "DA_Certidao_TJ_transmissaoArquivo"})
        b.ops << tabela(t);
    b.ops << criaTabela(sem("DA_Certidao_TJ_Envio", {"ForoTxt", "CompetenciaTxt", "ClasseTxt", "AssuntoPrincipalTxt", "VaraTxt",
                                                     "Origem", "idxDA_Certidao_TJ_Envio"}));
    return b;
}

Bloco blocoContas5006()
{
    Bloco b{"5.0.06", {}};
    // Two-digit codes in groups of four before; the width is not known.
    b.ops << retipa("USUARIO", "COD_SERVICO_AUX", schema::VarChar(48), false, true) << tabela("ESPELHO_CONTA_RESTRICAO")
          << tabela("ESPELHO_CONTA_RESTRICAOGUIAS") << tabela("CadSecretarias") << tabela("Usuario_secretarias")
          << colunas("LEITURAS", {"Consumo_faturado", "Consumo_medido"})
          << criaIndice("CONTASPAGAS", indiceRegistrado("CONTASPAGAS", "Pk_contasPagas01"));
    // The running step creates these nine tables from column lists of its own, while here they
    // come from the registry, so a change to one of them has to be made in both places.
    for (const char *t : {"VAND_CARGO", "VAND_CARGOACESSO", "VAND_CONTROLE", "VAND_CUSTODIA_ACESSO", "VAND_GRUPO",
                          "VAND_MENSAGEM", "VAND_OPERADOR", "VAND_OPERADORCARGO", "VAND_ORGAO"})
        b.ops << tabela(t);
    // removeColuna needs a full definition, so the former type of the three columns is spelled out
    // here.
    for (const char *c : {"Pavimentacao", "ConservacaoRede", "ConservacaoRamal"})
        b.ops << removeColuna("DADOSADICIONAISUSUARIO02", schema::Coluna{c, schema::VarChar(50)});
    // The presenter code leaves the Int given to it in the 5.0.01 block. Only the type change
    // belongs here: padding the stored codes, 7 to 007, is data work done by the running step.
    b.ops << colunas("DADOSADICIONAISUSUARIO02",
                     {"Pavimentacao_rede_agua", "Pavimentacao_rede_esgoto", "Pavimentacao_ramal_agua", "Pavimentacao_ramal_esgoto",
                      "Conservacao_rede_agua", "Conservacao_rede_esgoto", "Conservacao_ramal_agua", "Conservacao_ramal_esgoto"})
          << tabela("DadosAdicionaisUsuario06c")
          << retipa("DA_CadApresentante_Protesto", "Cod_apresentante", schema::Int(), true)
          << coluna("CONTROLEPARC", "cod_requerimento");
    return b;
}

} // namespace upgrade
