// Menu rows of the blocks 2.9.13 to 3.5.02. None of them asks whether a row
// is there before inserting it: the table's key refuses a repeated entry,
// which stops the steps with a box and is passed over by those without one.
#include "upgrade/etapas_contas_29_interna.h"

namespace upgrade::c29 {

// Builds one insert for the menus table; the statement goes into a step's action list. SubItem3 to
// SubItem6 are fixed at 0, so an entry has at most three levels here: item, s1 and s2. An s2 of 0
// marks the entry at the s1 level itself, and an s1 of 0 as well marks the heading of the whole
// item.
Acao menu(const QString &sistema, int item, int s1, int s2, const QString &nome, const QString &form, const QString &descricao)
{
    return sql("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
               "NomeForm, DescricaoMenu) VALUES (?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?)",
               {sistema, item, s1, s2, nome, form, descricao});
}

// The steps are listed in version order, and the order counts: 3.1.00 clears the whole of Contas
// item 70, including the entry 2.9.13 puts at 70/35, and 3.5.02 then adds to the menu 3.1.00 has
// rebuilt.
Defs etapasMenus()
{
    Defs d;

    DefEtapa m2913{passo("@MenusVersao2913", {}, {}, {}), {}, true};
    // The version is emptied after passo has built the step, so nothing passo may have put there
    // stays.
    m2913.passo.versao.clear();
    // The delete frees position 70/35/0 first; without it the table's key would refuse the insert
    // wherever that entry already exists.
    m2913.acoes = {sql("delete from menus where sistema='Contas' and item=70 and subitem1=35 and subitem2=0"),
                   menu("Contas", 70, 35, 0, "mnucontasrevisadas", "FrmMapaContasRevisadas", "Mapa de contas revisadas")};
    d << m2913;

    // The two deletes go by NomeMenu alone, so they take the entry out of whichever Sistema holds
    // it. The insert at 40/40/0 is not preceded by a delete of that position, so a row already
    // there makes the step fail with its box.
    d << DefEtapa{passo("cc2940_AjustaMenus_DividaAtiva", "2.9.40", " - Atualizando menus DA",
                        u("Erro na criação dos menus da Dív. Ativa. BD Contas (Versão 2.9.40). ")),
                  {sql("delete from menus where NomeMenu = 'mnuDivAtivaDividaIncluida'"),
                   sql("delete from menus where NomeMenu = 'mnuDivAtivaDividaEstornada'"),
                   menu("DividaAtiva", 40, 40, 0, "mnuDivAtivaDivRecebida", "FrmDA_DividaRecebida", u("Dívida recebida")),
                   sql(u("update MENUS set DescricaoMenu = 'Relatórios gerenciais' where sistema ='Requerimento' and Item = 50 "
                         "and SubItem1=20"))}};

    // The updates move rows instead of making them again, so NomeMenu and NomeForm are kept:
    // Contas 10/20/0 becomes 90/25/0. A row missing at the old position changes nothing and is no
    // error, but one already at the new position is refused by the key.
    d << DefEtapa{passo("cc3000_AjustaMenus", "3.0.00", " - Ajuste nos menus",
                        u("Erro na atualização dos menus. BD Contas (Versão 3.0.00). ")),
                  {sql("update menus set item=90,subItem1=25, descricaoMenu='Parametrizar sistema' where sistema='Contas' "
                       "and item = 10 and subitem1=20 and subitem2=0"),
                   sql("update menus set item=50,subItem1=30, descricaoMenu='Parametrizar sistema' where "
                       "sistema='DividaAtiva' and item = 10 and subitem1=10 and subitem2=0"),
                   sql("update menus set item=70,subItem1=25, descricaoMenu='Parametrizar sistema' where "
                       "sistema='Requerimento' and item = 20 and subitem1=10 and subitem2=0"),
                   menu("DividaAtiva", 10, 30, 0, "mnuindex_diario", "frmcadindex_diario", u("Índice de correção monetária")),
                   sql("delete from menus where sistema='DividaAtiva' and item = 20 and subitem1=40 and subitem2=20"),
                   sql("delete from menus where sistema='DividaAtiva' and item = 20 and subitem1=40 and subitem2=10")}};

    // The management-reports menu made again whole ("Contas e receber" is the suite's own text).
    struct Linha {
        // Goes into SubItem1 under Contas item 70; 0 is the heading row of the menu.
        int sub;
        const char *nome, *form, *descricao;
    };
    // The numbers rise by fives, which leaves room between entries: 3.5.02 puts its own at 43,
    // between 40 and 45. They must stay distinct, since SubItem1 is all that tells these rows
    // apart in the key.
    static const Linha relatorios[] = {
        {0, "mnuRelatoriosGerenciais", " ", "Relatórios gerenciais"},
        {5, "mnuMapaDeFaturamento", "FrmMapaFaturamento", "Mapa de faturamento"},
        {10, "mnumapadeestornos", "FrmMapaEstorno", "Mapa de estorno"},
        {15, "mnumapadeinclusoes", "FrmMapaInclusao", "Mapa de inclusão"},
        {20, "mnuContasAreceber", "FrmContasAreceber", "Contas e receber"},
        {25, "mnuContasRecebidas", "FrmContasRecebidas", "Contas recebidas"},
        {30, "mnuRelatorioTecnico", "FrmRelatorioTecnico", "Relatório técnico"},
        {35, "mnuhistograma", "FrmHistograma", "Histograma de consumo"},
        {40, "mnuBalanco", "FrmBalanco", "Balanço"},
        {45, "mnuRelatorio_OrdemCorteAnual", "FrmRelatGerencial_CorteAnual", "Relatório anual de corte"},
        {50, "mnuRelatorio_Contasrevisadas", "FrmMapaContasRevisadas", "Relatório de contas revisadas"},
        {55, "mnuRelatorio_Faturamento", "frmRelatGerencial_FatMensal", "Relatório comparativo do faturamento mensal"},
        {60, "mnuRelatorio_Erros_Leitura", "FrmRelatGerencial_ErroLeitura", "Relatório de avaliação dos erros de leitura"},
        {65, "mnuRelatorio_Req", "FrmRelatorioTecnicoReq", "Relatório de avaliação dos atendimentos"},
        {70, "Mnurelatorio_DA_avaliacao", "FrmDA_Avaliacao", "Dívida Ativa - avaliação"},
        {75, "Mnurelatorio_DA_inscrita", "FrmDA_DividaInscrita", "Dívida Ativa - inscrita"},
        {80, "Mnurelatorio_DA_aReceber", "FrmDA_DividaAreceber", "Dívida Ativa - a receber"},
        {85, "Mnurelatorio_DA_recebida", "FrmDA_DividaRecebida", "Dívida Ativa - recebida"},
    };
    DefEtapa m3100{passo("cc3100_AjustaMenus", "3.1.00", " - Ajuste nos menus", {}, {}, Tratador::SegueSemCaixa), {}};
    // Contas item 70 has to be emptied before the loop below fills it, or old rows would hold the
    // positions. The filter on sistema matters: 3.0.00 moved a Requerimento entry to item 70 too,
    // and that one must stay.
    m3100.acoes = {menu("DividaAtiva", 20, 30, 45, "mnuDesmembrar", "frmDA_DesmembrarInscricao", "Desmembrar"),
                   sql(u("update menus set descricaoMenu = 'Relatório de avaliação dos atendimentos' where sistema = "
                         "'Requerimento' and item = 50 and subitem1 = 20")),
                   sql("DELETE from menus where sistema = 'Contas' and item = 70")};
    // Only the description passes through u(), as it alone has accented letters in the table
    // above.
    for (const Linha &l : relatorios)
        m3100.acoes << menu("Contas", 70, l.sub, 0, l.nome, l.form, u(l.descricao));
    d << m3100;

    // The second action spells out the same insert that menu() would build for Contas 30/90/75, so
    // a change to the columns in menu() has to be made here as well.
    d << DefEtapa{passo("cc3500_CriaMenu_MnuRecolhimento", "3.5.00", " - Atualizando menus", {}, {}, Tratador::SegueSemCaixa),
                  {menu("AtendimentoPub", 20, 25, 0, "MnuRecolhimento", "FrmContaRevisao", "Recolhimento"),
                   sql("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, "
                       "NomeMenu, NomeForm, DescricaoMenu) VALUES (?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?)",
                       {"Contas", 30, 90, 75, "MnuRecolhimento", "FrmContaRevisao", "Recolhimento"})}};

    // The delete names no SubItem2, so it removes entry 40/60 of DividaAtiva together with
    // everything below it.
    d << DefEtapa{passo("cc3502_CriaMenu_mnuTermoVerificacao", "3.5.02", " - Atualizando menus", {}, {},
                        Tratador::SegueSemCaixa),
                  {menu("Contas", 70, 43, 0, "mnuTermoVerificacao", "FrmRelatGerencial_TermoVerif", u("Termo de Verificação")),
                   sql("delete from menus where sistema = 'DividaAtiva' and item = 40 and subitem1=60")}};
    return d;
}

} // namespace upgrade::c29
