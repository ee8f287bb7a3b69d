// Block 6.0.18 of the accounts database: the card-payment tables and menu,
// four columns, report formula 73 when blank and the customer view taking
// both e-mail addresses from the reading-print table.
#include "upgrade/etapas_contas_6018_apoio.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/formulas_rpt.h"

namespace upgrade {

using namespace b6018;

namespace {

// The trailing space belongs to the value; the steps below that pass a plain "6.0.18" go without
// it.
const QString kV = "6.0.18 ";

// Two sub-steps share one step row, and each has its own probe, so a database that already has one
// of the tables still gets the other.
void cielo(int &flag, int modo, const QString &banco)
{
    const Passo p = passo("cc6018_CriaTabelas_cielo", {}, "", "Erro ao criar tabelas CIELO (Versão 6.0.18). ");
    passoTabela(p, "cielo", flag, modo, banco);
    // A nonzero flag after the first table ends the step here, so maquinaCartao is not attempted
    // on top of a failure.
    if (flag != 0)
        return;
    // The machine's bank and branch come with 6.0.31.
    passoOps(p, [] { return rq::Existe_ObjetoBD_NoLock("maquinaCartao", "U"); },
             {criaTabela(tabelaInicial("maquinaCartao", {"banco", "agencia"}))}, flag, modo, banco);
}

// The view as this block leaves it: the readings and both e-mail addresses
// from LEITURA_IMP, blanks where the customer has no print row.
QString sqlVisaoUsuario()
{
    // The list is built in the order the view exposes its columns, which is why the USUARIO
    // columns come in several runs with the LEITURA_IMP ones between them. Moving an entry changes
    // the column order seen by a SELECT * on the view.
    QStringList c;
    for (const char *n : {"cod_ligacao", "dv_ligacao", "quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sub_quadra",
                          "lote", "sub_lote", "sequencia", "nome", "nome_proprietario", "end_imo", "num_imo", "compl_imo",
                          "end_corr", "num_corr", "compl_corr", "telefone", "Doc_RG", "Doc_CIC", "Doc_CNPJ", "vencimento",
                          "economia_dom", "economia_com", "economia_ind", "economia_pub", "economia_out", "tipo_dom",
                          "tipo_com", "tipo_ind", "tipo_pub", "tipo_out", "dt_ligacao", "dt_ligacao_h", "hidrometro",
                          "diametro_ligacao", "diametro_hidr", "reservatorio", "area_construida", "cod_banco", "cod_agencia",
                          "obs_leitura", "obs_conta", "dt_corte", "dt_relig", "sai_ordem_corte", "sujeita_multa",
                          "sujeita_DivAtiva", "sujeita_ICMS"})
        c << QString("u.") + n;
    // Each pass replaces both %1 marks with the same number, so i = 7 reads l.leitura7 and names
    // the result leitura7. COALESCE acts on a missing print row and also on a NULL reading in an
    // existing one.
    for (int i = 1; i <= 14; ++i)
        c << QString("COALESCE(l.leitura%1, '0000000000000000000') AS leitura%1").arg(i);
    for (const char *n : {"cons_medio", "cod_servico_aux", "num_de_violacoes", "tipo_cobranca", "servico", "situacao",
                          "TipoEntregaConta", "obs_ligacao", "End_prop", "Num_prop", "Compl_prop", "CodLigAnterior", "CadSetor",
                          "CadQuadra", "CadSubQuadra", "CadLote", "CadSubLote", "telefone_comercial", "telefone_celular"})
        c << QString("u.") + n;
    c << "COALESCE(l.email, '') AS email";
    for (const char *n : {"telefone_prop", "telefone_comercial_prop", "telefone_celular_prop"})
        c << QString("u.") + n;
    // Rows that were in LEITURA_IMP before this step hold NULL here, so the COALESCE matters even
    // for customers who do have a print row.
    c << "COALESCE(l.email_prop, '') AS email_prop";
    for (const char *n : {"Doc_RG_prop", "Doc_CIC_prop", "Doc_CNPJ_prop", "telemetria"})
        c << QString("u.") + n;
    return "CREATE VIEW VW_USUARIO AS SELECT " + c.join(", ") +
           " FROM USUARIO u LEFT OUTER JOIN LEITURA_IMP l ON l.cod_ligacao = u.cod_ligacao";
}

// The order of the three instructions matters: the view selects l.email_prop, so the column must
// exist first, and CREATE VIEW fails while a view of that name is still there, so the drop comes
// before it.
void emailProprietario(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The probe looks at the column only. Where email_prop already exists the view is not rebuilt
    // either, so a later change to sqlVisaoUsuario does not reach such a database through this
    // step.
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("Leitura_Imp", "email_prop", "U"); };
    // Old print rows keep no owner address (NULL) until the next print.
    corpo.instrucoes << instrucao(coluna("LEITURA_IMP", "email_prop", Preenchimento::atualiza("NULL")), ctx)
                     << Instrucao{[] { cc().exec("DROP VIEW IF EXISTS VW_USUARIO"); }, {}}
                     << Instrucao{[] { cc().exec(sqlVisaoUsuario()); }, {}};
    executaPasso(passo("cc6018_CriaCampo_Leitura_imp_email_prop", {}, "",
                       "Erro na criação de campo na tabela LEITURA_IMP (Versão 6.0.18). "),
                 corpo, flag, modo, banco, cc());
}

void formula73(int &flag, int modo, const QString &banco)
{
    Corpo corpo;
    // Text made only of spaces counts as blank because of the trim. Any other stored text makes
    // the probe true, so a formula that is already filled in is kept and not overwritten.
    corpo.sondaAntes = [] { return !le("FORMULAS_RPT", 73).trimmed().isEmpty(); };
    corpo.instrucoes << Instrucao{[] { grava("FORMULAS_RPT", 73, RetornaFormulaRPT(73)); }, {}};
    executaPasso(passo("cc6018_AjustaFormula73_RPT", kV, " - Ajusta fórmulas 73 de RPTs",
                       "Erro no ajuste de fórmlas de RPT (Versão 6.0.18). "),
                 corpo, flag, modo, banco, cc());
}

// Each column is a separate step run with its own probe, so a table that has loteArqDia but not
// NossoNumero gets just the second one.
void certidaoProtesto(int &flag, int modo, const QString &banco)
{
    const Passo p = passo("cc6018_CriaCampos_DA_CERTIDAO_PROTESTO", kV, " - ajusta tabela DA_Certidao_protesto",
                          "Erro na criação de campos na tabela DA_Certidao_Protesto (Versão 6.0.18). ");
    for (const char *c : {"loteArqDia", "NossoNumero"}) {
        const QString n = c;
        passoOps(p, [n] { return rq::Existe_CampoCC("DA_Certidao_Protesto", n, "U"); }, {coluna("DA_CERTIDAO_PROTESTO", c)}, flag,
                 modo, banco);
        // Stops before the next column, so that a later run of the step cannot hide the flag left
        // by the failed one.
        if (flag != 0)
            return;
    }
}

} // namespace

// A blank marker adds only the MnuCieloBloco row. With a marker, that row is checked first and the
// two rows of 6.0.30 follow, so a database that lacks the block entry gets it before the entries
// added later.
void criaMenusCielo(int &flag, int modo, const QString &banco, const QString &marcador)
{
    // Only whether the marker is blank counts; its text is not compared with anything, so "6030"
    // serves for 6.0.31 as well.
    const bool depois = !marcador.trimmed().isEmpty();
    const char *L = depois ? "Erro no ajustar menus (Versão 6.0.30). " : "Erro no ajustar menus (Versão 6.0.18). ";
    const char *rotulo = " - ajusta menu Relatorio Gerenciais - Cartão de Credito Cielo ";
    passoMenu(passo("cc6018_CriaMenus_Cielo", kV, rotulo, L), "Contas", "MnuCieloBloco", flag, modo, banco);
    if (flag != 0 || !depois)
        return;
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // Both rows hang on the place of mnuCieloConsult alone: if it is taken, mnuCieloEnviarGuia is
    // not inserted either.
    corpo.sondaAntes = [] { return temMenu("Contas", posicoesMenu("Contas", "mnuCieloConsult")); };
    corpo.instrucoes << menu(ctx, "Contas", "mnuCieloConsult") << menu(ctx, "Contas", "mnuCieloEnviarGuia");
    // The step name is the same as in the first run, and only the version text differs.
    executaPasso(passo("cc6018_CriaMenus_Cielo", "6.0.30 ", rotulo, L), corpo, flag, modo, banco, cc());
}

// The table is keyed by step name and QHash keeps no order, so the order of these lines does not
// decide the order in which steps run. Inserting a name again replaces the earlier entry.
void etapasContas6018(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6018_CriaTabelas_cielo", cielo);
    // Blocks 6.0.30 and 6.0.31 call the step again with their marker.
    etapa(r, "cc6018_CriaMenus_Cielo", [](int &f, int m, const QString &b) {
        // The block is read when the step runs, not when it is registered, which lets one entry
        // serve all the blocks that call it. In 6.0.18 the marker is empty; in 6.0.30 and 6.0.31
        // it is "6030".
        const QString &bloco = blocoEmCurso();
        const bool tardio = bloco.startsWith("6.0.30") || bloco.startsWith("6.0.31");
        criaMenusCielo(f, m, b, tardio ? "6030" : "");
    });
    etapa(r, "cc6018_CriaCampo_DA_CONTROLE_AnoPrescreve_Tributario", [](int &f, int m, const QString &b) {
        // The tax debts' prescription year starts as the general one.
        passoOps(passo("cc6018_CriaCampo_DA_CONTROLE_AnoPrescreve_Tributario", "6.0.18", " - Criando campo na tabela DA_CONTROLE",
                       "Erro ao criar campo na tabela DA_CONTROLE. BD Contas (Versão 6.0.18). "),
                 [] { return rq::Existe_CampoCC("DA_CONTROLE", "AnoPrescreve_Tributario", "U"); },
                 {coluna("DA_CONTROLE", "AnoPrescreve_Tributario", Preenchimento::atualiza("AnoPrescreve"))}, f, m, b);
    });
    etapa(r, "cc6018_CriaCampo_Tipo_cobranca_ObsConta_Esgoto", [](int &f, int m, const QString &b) {
        passoOps(passo("cc6018_CriaCampo_Tipo_cobranca_ObsConta_Esgoto", "6.0.18", " - Criando campo na tabela Tipo_Cobranca",
                       "Erro ao criar campo na tabela Tipo_Cobranca. BD Contas (Versão 6.0.18). "),
                 [] { return rq::Existe_CampoCC("Tipo_cobranca", "ObsConta_Esgoto", "U"); },
                 {coluna("Tipo_cobranca", "ObsConta_Esgoto", Preenchimento::atualiza("?", {QString("")}))}, f, m, b);
    });
    etapa(r, "cc6018_AjustaFormula73_RPT", formula73);
    etapa(r, "cc6018_CriaCampo_Leitura_imp_email_prop", emailProprietario);
    etapa(r, "cc6018_CriaCampo_Faturamento_compl_conta_esgoto", [](int &f, int m, const QString &b) {
        // Month-closing copies keep NULL in their old bill rows.
        passoOps(passo("cc6018_CriaCampo_Faturamento_compl_conta_esgoto", "6.0.18", " - Criando campo na tabela Faturamento",
                       "Erro ao criar campo na tabela Faturamento. BD Contas (Versão 6.0.18). "),
                 [] { return rq::Existe_CampoCC("Faturamento", "compl_conta_esgoto", "U"); },
                 {coluna("Faturamento", "compl_conta_esgoto", Preenchimento::padraoSoPrincipal())}, f, m, b);
    });
    etapa(r, "cc6018_CriaCampos_DA_CERTIDAO_PROTESTO", certidaoProtesto);
}

} // namespace upgrade
