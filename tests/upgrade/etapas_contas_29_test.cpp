// The accounts steps of 2.9.10 to 3.5.17 (banks, guides, tariffs,
// instalments, print tables, billing columns, menu rows) on an accounts
// database as it stood before them.
#include "etapas_contas_29_apoio.h"

using namespace upgrade;
using rqtest29::EtapasContas29;
using rqtest29::v;

// The steps carried from the schema before them to 3.5.17 leave exactly the
// schema their operations say, and each block's check passes.
TEST_F(EtapasContas29, StepsFromTheSchemaBeforeThemLeaveTheirFoldAt3517AndPassEachCheck)
{
    // The starting database must equal base first, because the fold below is worked out from base;
    // a difference here would make the last comparison meaningless.
    EXPECT_EQ(diferencas(contas(), base).join("\n").toStdString(), "");
    rodaAte("3.5.17", true);
    // The steps report failures in message boxes, which roteiro collects; a clean run leaves none,
    // and any texts are printed to show which step complained.
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    // The expected schema is computed from the model and the chain alone, without reading the
    // migrated database, so the two sides of the comparison are independent.
    const Modelo fold = dobra(base, cadeiaContas29(), "3.5.17");
    EXPECT_EQ(diferencas(contas(), fold).join("\n").toStdString(), "");
}

// From the chain's baseline the driver carries the database block by block,
// each block's check after it; a failure set at the first step of 4.0.00
// stops it at 3.5.17, where the database is the chain's fold.
TEST_F(EtapasContas29, TheDriverFromTheBaselineReaches3517EqualToTheFoldThere)
{
    const Modelo ate3517 = dobra(linhaBase(schema::Banco::Contas), cadeia(schema::Banco::Contas), "3.5.17");
    // The database has to differ from the target before the run, otherwise the equality at the end
    // would hold even if the driver did nothing.
    ASSERT_NE(diferencas(contas(), ate3517).join("\n").toStdString(), "");
    insere("servico", {{"cod_servico", 1}, {"tributado", "S"}}); // else 3.1.00 asks for a fiscal nature
    // Block 2.9.10 runs below "2.9.8" (its version read as the digits 298).
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 22, "2.9.7");
    // Gathers the names of chain steps before 4.0.00 that have no registered function, so a gap
    // shows up by name here rather than as a failed driver run. Names starting with '@' are not
    // looked up.
    QStringList naoFeitas;
    for (const LinhaCadeia &l : cadeiaContas()) {
        // Versions compare as their digits, so 3.5.17 gives 3517 and stays in while 4.0.00 gives
        // 4000 and ends the loop. This relies on the chain being listed in ascending order.
        if (numeroConversao(l.versao) >= 4000)
            break;
        for (const Item &i : l.antes + l.passos + l.aposCommit)
            if (!i.nome.startsWith('@') && !procuraEtapa(i.nome))
                naoFeitas << i.nome;
    }
    EXPECT_EQ(naoFeitas.join(", ").toStdString(), "");
    // The replacement step sets flag to 2, the value a failing step yields elsewhere in these
    // tests, and shows no box, so the box count below must stay at zero. The steps are restored
    // right after the driver returns, before anything is checked.
    registraEtapa("cc4000_CriaMenus", [](int &flag, int, const QString &) { flag = 2; });
    int flag = 0;
    const bool fim = ConverteBancoContas(flag, "CONTAS", 0);
    restauraEtapas();
    contas().open();
    // The driver must report that it did not finish and pass the step's flag through unchanged.
    // Setting 22 holds the version reached, so 3.5.17 there means that block was recorded and the
    // failing one was not.
    EXPECT_FALSE(fim);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "CONTROLE", 22), "3.5.17");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(contas(), ate3517).join("\n").toStdString(), "");
}

TEST_F(EtapasContas29, MenuRowsFollowTheBlocksAndRepeatedInsertsStopOnlyTheStepsWithABox)
{
    // The seven parameters are Sistema, Item, SubItem1, SubItem2, NomeMenu, NomeForm and
    // DescricaoMenu; SubItem3 to SubItem6 are fixed at 0.
    const QString ins = "INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
                        "NomeForm, DescricaoMenu) VALUES (?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?)";
    // These old rows give the steps something to change: mnuParam must move from 10/20 to 90/25,
    // the Requerimento row must get new descriptions, and both DividaAtiva rows under 40/60 must
    // be gone at the end.
    contas().exec(ins, {"Contas", 70, 60, 0, "mnuVelho", "FrmVelho", "Velho"});
    contas().exec(ins, {"Contas", 10, 20, 0, "mnuParam", "FrmParam", "Param"});
    contas().exec(ins, {"Requerimento", 50, 20, 0, "mnuRelReq", "FrmRelReq", "x"});
    contas().exec(ins, {"DividaAtiva", 40, 60, 0, "mnuTermo", "FrmTermo", "Termo"});
    contas().exec(ins, {"DividaAtiva", 40, 60, 5, "mnuTermo2", "FrmTermo2", "Termo 2"});

    for (const char *n : {"@MenusVersao2913", "cc2940_AjustaMenus_DividaAtiva"})
        ASSERT_EQ(roda(n), 0);
    EXPECT_EQ(coluna("SELECT NomeMenu FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 = 35"),
              QStringList{"mnucontasrevisadas"});
    // This description is only an intermediate one; the 3.1.00 step replaces it, which is checked
    // again further down.
    EXPECT_EQ(coluna("SELECT DescricaoMenu FROM menus WHERE Sistema = 'Requerimento' AND Item = 50 AND SubItem1 = 20"),
              QStringList{QString::fromUtf8("Relatórios gerenciais")});
    ASSERT_EQ(roda("cc3000_AjustaMenus"), 0);
    EXPECT_EQ(coluna("SELECT Item, SubItem1, DescricaoMenu FROM menus WHERE NomeMenu = 'mnuParam'"),
              QStringList{"90|25|Parametrizar sistema"});
    ASSERT_EQ(roda("cc3100_AjustaMenus"), 0);

    // Menu 70 holds exactly the eighteen rows; 35 is the histogram now.
    const QStringList menu70 = coluna("SELECT SubItem1, NomeMenu, NomeForm, DescricaoMenu FROM menus WHERE Sistema = 'Contas' "
                                      "AND Item = 70 ORDER BY SubItem1 NULLS FIRST");
    // This has to be an ASSERT, since the positions read below exist only if the list is complete.
    // With eighteen rows, index 4 is SubItem1 20, index 7 is 35 and the last, index 17, is 85.
    ASSERT_EQ(menu70.size(), 18) << menu70.join("\n").toStdString();
    // The form name of this heading row is a single space, not empty or NULL, hence the blank
    // between the two bars.
    EXPECT_EQ(menu70.first(), QString::fromUtf8("0|mnuRelatoriosGerenciais| |Relatórios gerenciais"));
    EXPECT_EQ(menu70[4], "20|mnuContasAreceber|FrmContasAreceber|Contas e receber");
    EXPECT_EQ(menu70[7], "35|mnuhistograma|FrmHistograma|Histograma de consumo");
    EXPECT_EQ(menu70.last(), QString::fromUtf8("85|Mnurelatorio_DA_recebida|FrmDA_DividaRecebida|Dívida Ativa - recebida"));
    EXPECT_EQ(coluna("SELECT DescricaoMenu FROM menus WHERE Sistema = 'Requerimento' AND Item = 50 AND SubItem1 = 20"),
              QStringList{QString::fromUtf8("Relatório de avaliação dos atendimentos")});

    // Run again, the steps without a box pass over the rows the key refuses.
    ASSERT_EQ(roda("cc3500_CriaMenu_MnuRecolhimento"), 0);
    ASSERT_EQ(roda("cc3500_CriaMenu_MnuRecolhimento"), 0);
    ASSERT_EQ(roda("cc3000_AjustaMenus"), 2); // its insert is refused: the step's box
    ASSERT_EQ(roteiro.quantas(), 1);
    // Only the start of the text is compared, up to the carriage return, so whatever follows it
    // does not matter to the test.
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na atualização dos menus. BD Contas (Versão 3.0.00). \r")));
    ASSERT_EQ(roda("cc3502_CriaMenu_mnuTermoVerificacao"), 0);
    EXPECT_EQ(coluna("SELECT NomeMenu FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 = 43"),
              QStringList{"mnuTermoVerificacao"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM menus WHERE Sistema = 'DividaAtiva' AND Item = 40 AND SubItem1 = 60"),
              QStringList{"0"});
    // Two does not mean one row per run: the second run's inserts are refused by the key, so these
    // are two rows with different keys.
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'MnuRecolhimento'"), QStringList{"2"});
    // Still the one box from the repeated 3.0.00 step; the 3.5.02 step run after that failure
    // added none.
    EXPECT_EQ(roteiro.quantas(), 1);
}

TEST_F(EtapasContas29, BankRowsAndAgencyRowsGetTheirOwnMasksAndLaterRowsNull)
{
    // Agency 0 and agency 123 of the same bank are there before the steps run, so the steps must
    // fill both and tell them apart: the first gets mask 10 and 'S', the second 0 and 0.
    insere("banco", v({{"cod_banco", 1}, {"cod_agencia", 0}}));
    insere("banco", v({{"cod_banco", 1}, {"cod_agencia", 123}}));
    for (const char *n : {"cc2910_CriaCampos_Banco_Mascaras", "cc2925_CriaCampo_Banco_Dia_RepasseDCO",
                          "cc2931_CriaCampos_Banco_CodReduzido_VrTarifa"})
        ASSERT_EQ(roda(n), 0) << n;
    // This row arrives after the steps and names none of the new columns. They come out NULL,
    // which shows that the steps filled existing rows and left no column default behind.
    insere("banco", v({{"cod_banco", 2}, {"cod_agencia", 0}}));
    EXPECT_EQ(coluna("SELECT cod_agencia, MascaraCodLigDCO, PreencheZerosContaCorrente, Dia_RepasseDCO, CodReduzido, "
                     "VrTarifa FROM banco ORDER BY cod_banco NULLS FIRST, cod_agencia NULLS FIRST"),
              (QStringList{"0|10|S|0|0|0", "123|0|0|0|0|0", "0|NULL|NULL|NULL|NULL|NULL"}));
}

TEST_F(EtapasContas29, CreditDateCopiesThePaymentDateAndJoinsTheKeys)
{
    // The rows must exist before the step, because it copies dt_pagto into dt_credito on the rows
    // it finds. The one without a payment date must keep a NULL credit date, and needs IS NULL
    // since an equality with NULL matches nothing.
    const QDateTime pagto(QDate(2009, 3, 10), QTime(0, 0));
    insere("Espelho_conta", v({{"dt_pagto", pagto}}));
    insere("capa_lote", v({{"dt_pagto", pagto}, {"cod_banco", 1}, {"cod_agencia", 2}, {"lote", 3}}));
    insere("ContaArraste", v({{"dt_pagto", pagto}}));
    insere("DA_ESPELHO_CONTA", v({{"dt_pagto", QVariant()}}));
    ASSERT_EQ(roda("cc2910_CriaCampos_dt_credito"), 0);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM Espelho_conta WHERE dt_credito = dt_pagto"), QStringList{"1"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM ContaArraste WHERE dt_credito = dt_pagto"), QStringList{"1"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM DA_ESPELHO_CONTA WHERE dt_credito IS NULL"), QStringList{"1"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM capa_lote WHERE dt_credito = dt_pagto"), QStringList{"1"});
    // Two covers differing only in the credit date stand side by side.
    insere("capa_lote", v({{"dt_pagto", pagto}, {"dt_credito", pagto.addDays(2)}, {"cod_banco", 1}, {"cod_agencia", 2}, {"lote", 3}}));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM capa_lote"), QStringList{"2"});
    // The stored key is read back as well, to show that dt_credito joined the four other columns
    // and did not replace one of them.
    const auto t = leTabela(contas(), "capa_lote");
    EXPECT_TRUE(mesmosNomes(t->chave, {"dt_pagto", "dt_credito", "cod_banco", "cod_agencia", "lote"}));
}

// The cover's credit date is NOT NULL with the zero date as default (SQL
// Server's DEFAULT 0), so a cover written without one keeps the zero date.
TEST_F(EtapasContas29, ACoverWrittenWithoutCreditDateKeepsTheZeroDate)
{
    ASSERT_EQ(roda("cc2910_CriaCampos_dt_credito"), 0);
    const auto c = leTabela(contas(), "capa_lote")->coluna("dt_credito");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->notNull);
    // The statement leaves dt_credito out, so the value can come only from the column's default.
    // 1900-01-01 is the date SQL Server gives for a datetime of 0.
    contas().exec("INSERT INTO capa_lote (dt_pagto, cod_banco, cod_agencia, lote) VALUES (?, 1, 2, 4)",
                  {QDateTime(QDate(2009, 3, 11), QTime(0, 0))});
    EXPECT_EQ(coluna("SELECT lote FROM capa_lote WHERE dt_credito = ?", {QDateTime(QDate(1900, 1, 1), QTime(0, 0))}),
              QStringList{"4"});
}

TEST_F(EtapasContas29, OldGuideNumberOfThirtyCharactersJoinsTheKey)
{
    // This row predates both steps and must survive them: it comes out with Tipo and Indice at 0
    // and its one-character old number intact.
    insere("NumGuia_Conversao", v({{"Num_guia", 1}, {"data_ref", "200901"}, {"Num_GuiaAntigo", "A"}}));
    ASSERT_EQ(roda("cc2911_CriaCampos_NumGuia_Conversao"), 0);
    ASSERT_EQ(roda("cc2914_AlteraChave_NumGuia_Conversao"), 0);
    // One new guide, several old numbers.
    insere("NumGuia_Conversao", v({{"Num_guia", 1}, {"data_ref", "200901"}, {"Num_GuiaAntigo", QString(30, 'x')}}));
    EXPECT_EQ(coluna("SELECT Tipo, Indice, LENGTH(Num_GuiaAntigo) FROM NumGuia_Conversao ORDER BY Num_GuiaAntigo NULLS FIRST"),
              (QStringList{"0|0|1", "0|0|30"}));
    // The width limit is tested only on PostgreSQL, which refuses a text longer than its declared
    // length; other back ends need not enforce it.
    if (contas().backend() == db::Backend::PostgreSQL) {
        EXPECT_THROW(insere("NumGuia_Conversao", v({{"Num_guia", 2}, {"data_ref", "200901"}, {"Num_GuiaAntigo", QString(31, 'x')}})),
                     db::Error);
    }
    EXPECT_TRUE(indiceExiste(contas(), schema::nomeIndiceSql("NumGuia_Conversao", {"Idx_Index01", {"Num_GuiaAntigo"}})));
}

TEST_F(EtapasContas29, OldGuideNumberMissingStopsTheStepWithItsBox)
{
    // A key column cannot hold NULL, so this row makes the key change fail. The row count at the
    // end shows that the failed step did not lose the table's data.
    insere("NumGuia_Conversao", v({{"Num_guia", 1}, {"data_ref", "200901"}, {"Num_GuiaAntigo", QVariant()}}));
    ASSERT_EQ(roda("cc2911_CriaCampos_NumGuia_Conversao"), 0);
    EXPECT_EQ(roda("cc2914_AlteraChave_NumGuia_Conversao"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro no ajuste da tabela NumGuia_Conversao. BD Contas (Versão 2.9.14). \r")));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM NumGuia_Conversao"), QStringList{"1"});
}

// The type is the first character of the meter number and the brand is the fourth, or '-' when
// there is none. A12B345 and A99B000 both give A and B, so they share one row; ABC gives A and
// '-'. A number starting with a blank and a NULL give no row, so eight meters end as five types.
// The apostrophe in F12'9 would break a statement built by pasting text together.
TEST_F(EtapasContas29, MeterTypesComeFromTheMetersInUseWithValuesBound)
{
    int cod = 1;
    for (const QVariant &h : {QVariant("A12B345"), QVariant("A99B000"), QVariant("Z11Q"), QVariant("ABC"), QVariant("F12'9"),
                              QVariant("Y000Y"), QVariant(" 12X"), QVariant()})
        insere("usuario", v({{"cod_ligacao", cod++}, {"hidrometro", h}}));
    ASSERT_EQ(roda("cc2910_CriaTabela_TipoHidrometro"), 0) << roteiro.textos().join("\n").toStdString();
    QStringList tipos = coluna("SELECT Tipo, Marca, DigitosVirada, Diametro, Vazao FROM TipoHidrometro");
    // The query has no ORDER BY, so the rows are sorted here to compare them in a fixed order.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{"A|-|4|1/2``|3,00", "A|B|4|1/2``|3,00", "F|'|5|2``|30,00", "Y|0|4|3/4``|1,50", "Z|Q|4|1/2``|3,00"}));
}

TEST_F(EtapasContas29, DischargeStatementTextIsWrittenOnlyWhenEmptyAndASecondRunEndsQuietly)
{
    const QString sistema = rq::estado().Sistema_Contas;
    ASSERT_EQ(roda("cc2917_CriaTabela_ESPELHO_CONTATQ"), 0);
    EXPECT_TRUE(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 52).startsWith("Senhor(a) consumidor(a). Conforme Lei"));
    rq::LeGrava_ControleTelas(true, sistema, "CONTROLE", 52, "Texto nosso");
    // Without the table the step runs in full again, which is the way to see that it keeps a text
    // already in setting 52.
    contas().exec("DROP TABLE ESPELHO_CONTATQ");
    ASSERT_EQ(roda("cc2917_CriaTabela_ESPELHO_CONTATQ"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 52), "Texto nosso");
    // Emptying the setting while the table exists separates the two conditions: had the step gone
    // on past the existing table, it would have written the standard text again.
    rq::LeGrava_ControleTelas(true, sistema, "CONTROLE", 52, "");
    // The table is there: the step ends at once, no box, the setting left empty.
    EXPECT_EQ(roda("cc2917_CriaTabela_ESPELHO_CONTATQ"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 52), "");
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(EtapasContas29, InstalmentRulesAndAgreementClausesMove)
{
    ASSERT_EQ(roda("cc2914_CriaTabela_ControleParc"), 0);
    // The row is written between the two steps so that the later one has something to carry over:
    // its 12 instalments become both the first and the last of the range.
    insere("ControleParc", v({{"Indice", 1}, {"QtdeParcela", 12}}));
    ASSERT_EQ(roda("cc3100_CriaCampo_CONTROLEPARC_ParcelaFinal"), 0);
    EXPECT_EQ(coluna("SELECT ParcelaInicial, ParcelaFinal FROM ControleParc"), QStringList{"12|12"});

    // Each clause moves to INSTRUCAO_SQL under a running number, and the agreement keeps that
    // number as two digits: agreement 7 gets 01, 8 gets 02. A NULL clause still takes number 3.
    // The doubled quotes must arrive exactly as stored, and the three other clause columns are
    // empty text, not NULL.
    insere("convenio", v({{"codconvenio", 7}, {"ClausulaSQL", "SELECT 1"}}));
    insere("convenio", v({{"codconvenio", 8}, {"ClausulaSQL", "WHERE x = 'O''Neil'"}}));
    insere("convenio", v({{"codconvenio", 9}, {"ClausulaSQL", QVariant()}}));
    // This step must come first: it leaves the old clause text in ClausulaSQL_Cancelamento, from
    // where the next step takes it and puts the number in its place.
    ASSERT_EQ(roda("cc3504_CriaCampos_Convenio_ClausulaSQL"), 0);
    ASSERT_EQ(roda("cc3504_CriaTabela_INSTRUCAO_SQL"), 0);
    EXPECT_EQ(coluna("SELECT codconvenio, ClausulaSQL_Cancelamento, ClausulaSQL_VerifCadastro, ClausulaSQL_Cadastro, "
                     "ClausulaSQL_VerifCancelamento FROM convenio ORDER BY codconvenio NULLS FIRST"),
              (QStringList{"7|01|||", "8|02|||", "9|03|||"}));
    EXPECT_EQ(coluna("SELECT Cod_InstrucaoSQL, Tipo, Descricao, InstrucaoSQL FROM INSTRUCAO_SQL ORDER BY Cod_InstrucaoSQL NULLS FIRST"),
              (QStringList{QString::fromUtf8("1|0|INSTRUÇÃO SQL 01|SELECT 1"), QString::fromUtf8("2|0|INSTRUÇÃO SQL 02|WHERE x = 'O''Neil'"),
                           QString::fromUtf8("3|0|INSTRUÇÃO SQL 03|NULL")}));
}

// Three-digit numbers cannot be read back two characters at a time: nothing moves.
TEST_F(EtapasContas29, MoreThan99AgreementsStopTheClauseMoveBeforeWriting)
{
    // One hundred is the smallest count that needs a three-digit number. The step must stop before
    // creating the table, and agreement 100 must still hold its own text C100 instead of a number.
    for (int i = 1; i <= 100; ++i)
        insere("convenio", v({{"codconvenio", i}, {"ClausulaSQL", QString("C%1").arg(i)}}));
    ASSERT_EQ(roda("cc3504_CriaCampos_Convenio_ClausulaSQL"), 0);
    EXPECT_EQ(roda("cc3504_CriaTabela_INSTRUCAO_SQL"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na criação da tab. INSTRUCAO_SQL. BD Contas (Versão 3.5.04). \r")));
    EXPECT_FALSE(leTabela(contas(), "INSTRUCAO_SQL").has_value());
    EXPECT_EQ(coluna("SELECT ClausulaSQL_Cancelamento FROM convenio WHERE codconvenio = 100"), QStringList{"C100"});
}

TEST_F(EtapasContas29, WorkTablesLockRowsAndBillPrintingDefaults)
{
    insere("temporario_reaviso", v({{"indice", "1"}, {"Linha01_01", QString(20, 'L')}}));
    rodaAte("3.5.17");
    // For each of the work tables 3 to 6, the control table must hold exactly one row with BloqReg
    // at 1, while the work table itself starts empty.
    for (int n = 3; n <= 6; ++n) {
        EXPECT_EQ(coluna(QString("SELECT BloqReg FROM CTRL_TEMPORARIO%1").arg(n)), QStringList{"1"}) << n;
        EXPECT_EQ(coluna(QString("SELECT COUNT(*) FROM TEMPORARIO%1").arg(n)), QStringList{"0"}) << n;
    }
    EXPECT_EQ(coluna("SELECT Linha01_01 FROM temporario_reaviso"), QStringList{QString(20, 'L')});
    // Only indice is given, so the other columns show their defaults: "|0" is an empty text
    // followed by zero, since a NULL would be printed as NULL. The due date defaults to the zero
    // date.
    insere("temporario_conta", v({{"indice", 1}}));
    EXPECT_EQ(coluna("SELECT num_guia_01, vr_conta_02 FROM temporario_conta"), QStringList{"|0"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM temporario_conta WHERE dt_vencimento_01 = ?", {QDateTime(QDate(1900, 1, 1), QTime(0, 0))}),
              QStringList{"1"});
    // A guide of a carried-over bill holds one line per service.
    const auto guia = v({{"Cod_ligacao", 1}, {"Data_Proc", "200901"}, {"Tipo", 0}, {"Indice", 0}, {"Data_Ref", "200901"},
                         {"Origem", 0}, {"IndiceReq", 0}, {"Num_Guia", 5}});
    // The two rows differ in Cod_servico alone, so the second is accepted only if that column is
    // part of the key.
    insere("contaarraste_guias", guia + v({{"Cod_servico", 1}}));
    insere("contaarraste_guias", guia + v({{"Cod_servico", 2}}));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM contaarraste_guias"), QStringList{"2"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'mnuBaixaNotificacaoReaviso'"), QStringList{"1"});
}

// Unguarded creates fail on a second run; the two steps without a box end quietly.
TEST_F(EtapasContas29, SecondRunsFailWhereTheyShouldAndPassQuietlyWhereTheyHaveNoBox)
{
    ASSERT_EQ(roda("cc2910_CriaTabela_CEDENTE"), 0);
    EXPECT_EQ(roda("cc2910_CriaTabela_CEDENTE"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na criação da tab. Cedente (Versão 2.9.10). \r")));
    // The expected failure's box is cleared here so that the final count of zero covers just the
    // quiet steps.
    roteiro.limpa();
    insere("RESERVATORIOLCMENSAL", {});
    ASSERT_EQ(roda("cc2935_CriaCampo_RESERVATORIOLCMENSAL_amostras"), 0);
    // The value 3 marks the row: a second run that added the column again or filled it anew would
    // wipe it out.
    contas().exec("UPDATE RESERVATORIOLCMENSAL SET amostras = 3");
    EXPECT_EQ(roda("cc2935_CriaCampo_RESERVATORIOLCMENSAL_amostras"), 0);
    EXPECT_EQ(coluna("SELECT amostras FROM RESERVATORIOLCMENSAL"), QStringList{"3"});
    ASSERT_EQ(roda("cc2917_CriaCampo_ESPELHO_CONTA_TermoQuitacao"), 0);
    EXPECT_EQ(roda("cc2917_CriaCampo_ESPELHO_CONTA_TermoQuitacao"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}
