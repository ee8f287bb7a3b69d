// The accounts data steps of 2.9.25 to 3.5.13: the paid-guide register and
// its repeated slips, and the billing data repairs.
#include "common/codigobarras.h"
#include "etapas_contas_29_apoio.h"

using namespace upgrade;
using rqtest29::EtapasContas29;
using rqtest29::v;

namespace {

// Midnight, because the queries below match dates with "=": a time of day left in a stored date
// would drop its row from the result.
QDateTime dia(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

} // namespace

// A slot's guide code has 13 digits: five of guide number, two of month, four of year and a last
// pair of which only the final digit is kept. So 0045612200919 gives guide 456, month 200912 and
// digit 9. Codes of another length (12 digits in slot 2, 14 in slot 3) and a NULL one (slot 4) are
// passed over without an error.
TEST_F(EtapasContas29, PaidGuideSlotsAndPaidDebtBillsFillTheRegisterInOrder)
{
    // Guide 123 of 03/2008 (digit 7), guide 456 of 12/2009 (digit 9), guide 789 of 01/2010 (digit 1).
    insere("ult_12_cont_pag",
           v({{"Cod_ligacao", 10}, {"Num_guia01", "0012303200807"}, {"Dt_venc01", dia(2008, 3, 10)}, {"Dt_pagto01", dia(2008, 3, 9)},
              {"cod_banco01", 1}, {"cod_agencia01", 2}, {"Vr_conta01", 1.234},
              {"Num_guia02", "001230320080"}, {"Num_guia03", "00123032008071"}, {"Num_guia04", QVariant()},
              {"Num_guia05", "0045612200919"}, {"Vr_conta05", 1.236},
              {"Num_guia12", "0078901201001"}, {"Dt_pagto12", dia(2010, 2, 1)}, {"Vr_conta12", 10}}));
    // A debt bill has no guide code to split: its connection, 20, serves as the guide number too,
    // and the month, type, index and digit come from its own columns.
    insere("DA_ESPELHO_CONTA", v({{"Cod_ligacao", 20}, {"data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1}, {"dv_guia", 4},
                                  {"situacao", "B"}, {"valor", 5.125}, {"dt_pagto", dia(2008, 2, 1)}}));
    // Situation A, not B, so this bill must leave no row in the register.
    insere("DA_ESPELHO_CONTA", v({{"Cod_ligacao", 21}, {"data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1}, {"situacao", "A"}}));
    ASSERT_EQ(roda("cc2925_CriaTabela_ContasPagas"), 0);
    ASSERT_EQ(roda("cc2925_ConverteUltimas12ContasPagas"), 0) << roteiro.textos().join("\n").toStdString();
    // Reading by indicetab checks the order of insertion as well: slots 1, 5 and 12, then the debt
    // bill. The payment month comes from the payment date (2010-02-01 gives 201002) and is NULL
    // for slot 5, which has none; the debt bill gets an empty text although it has a payment date.
    EXPECT_EQ(coluna("SELECT cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, ROUND(valor, 2), data_ref_pagto, "
                     "guia_origem_pagto, tipo_reg FROM CONTASPAGAS ORDER BY indicetab NULLS FIRST"),
              (QStringList{"10|123|200803|0|0|7|1.23|200803||0", "10|456|200912|0|0|9|1.24|NULL||0",
                           "10|789|201001|0|0|1|10|201002||0", "20|20|200801|3|1|4|5.13|||0"}));
    // The old table goes once its rows are in the register; the next test shows it staying when
    // the conversion stops.
    EXPECT_FALSE(leTabela(contas(), "ult_12_cont_pag").has_value());
}

TEST_F(EtapasContas29, AGuideCodeThatIsNoNumberStopsTheConversionWithItsBox)
{
    // The code has the full 13 characters, so it is not skipped as slots of a wrong length are; it
    // fails because 00A23 is no number.
    insere("ult_12_cont_pag", v({{"Cod_ligacao", 10}, {"Num_guia01", "00A2303200807"}}));
    ASSERT_EQ(roda("cc2925_CriaTabela_ContasPagas"), 0);
    // With flag 2 roda does not commit, so nothing the step did is kept and the slots are still
    // there below.
    EXPECT_EQ(roda("cc2925_ConverteUltimas12ContasPagas"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na conversão da tabela Ult_12_Cont_Pag. BD Contas (Versão 2.9.25). \r")));
    EXPECT_TRUE(leTabela(contas(), "ult_12_cont_pag").has_value());
}

// Rows 0 to 2 are one repeated slip of type 5, rows 3 and 4 another whose guide and index are
// NULL, and rows 5 and 6 an equal pair of type 0. Rows 0, 3, 5 and 6 must remain: the lowest of
// each slip stays, and type 0 is not thinned out.
TEST_F(EtapasContas29, RepeatedRequestSlipsLeaveTheLowestRowOnTheMainDatabaseOnly)
{
    ASSERT_EQ(roda("cc2925_CriaTabela_ContasPagas"), 0);
    const QString ins = "INSERT INTO CONTASPAGAS (cod_ligacao, num_guia, data_ref, tipo, indice) VALUES (?, ?, ?, ?, ?)";
    for (int i = 0; i < 3; ++i)
        contas().exec(ins, {1, 5, "200901", 5, 1});
    // In SQL NULL is not equal to NULL, so a plain comparison of the columns would miss this pair;
    // the step has to treat the two rows as the same slip.
    for (int i = 0; i < 2; ++i)
        contas().exec(ins, {1, QVariant(), "200901", 5, QVariant()});
    for (int i = 0; i < 2; ++i)
        contas().exec(ins, {1, 5, "200901", 0, 1});
    // The database hands out indicetab, so the values are read back, not assumed. The test relies
    // on their rising in the order of insertion.
    const QStringList antes = coluna("SELECT indicetab FROM CONTASPAGAS ORDER BY indicetab NULLS FIRST");
    ASSERT_EQ(antes.size(), 7);
    // On a month-closing copy the step succeeds but removes nothing: all seven rows stay.
    ASSERT_EQ(roda("cc3512_AjustaDuplicados_ContasPagas", 0, "CC122009"), 0);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM CONTASPAGAS"), QStringList{"7"});
    // The blanks and small letters check that the database name is recognised whatever its case
    // and padding.
    ASSERT_EQ(roda("cc3512_AjustaDuplicados_ContasPagas", 0, " contas "), 0);
    EXPECT_EQ(coluna("SELECT indicetab FROM CONTASPAGAS ORDER BY indicetab NULLS FIRST"),
              (QStringList{antes[0], antes[3], antes[5], antes[6]}));
}

TEST_F(EtapasContas29, BillTotalsFollowTheirLinesRouteByRoute)
{
    // The route holds "01 " with a trailing blank and the lines hold "01"; the two must still
    // meet, or the route's bills would keep their old totals.
    insere("rota_leitura", v({{"quadrante_zona", "01 "}, {"sub_quadrante_rota", 2}}));
    // The auxiliary value stays 0, so the expected sums rest on vr_servico alone.
    auto linha = [&](int lig, const char *sit, double valor, int serv) {
        insere("faturamento", v({{"cod_ligacao", lig}, {"data_ref", "200901"}, {"cod_servico", serv}, {"situacao", sit},
                                 {"vr_servico", valor}, {"vr_auxiliar", 0}, {"quadrante_zona", "01"}, {"sub_quadrante_rota", 2}}));
    };
    insere("ESPELHO_CONTA", v({{"cod_ligacao", 1}, {"data_ref", "200901"}, {"situacao", "B"}, {"valor_conta", 100}}));
    linha(1, "B", 50, 1);
    linha(1, "X", 40, 2);
    linha(1, "I", 30, 4);
    insere("ESPELHO_CONTA", v({{"cod_ligacao", 2}, {"data_ref", "200901"}, {"situacao", "B"}, {"valor_conta", 70}}));
    insere("ESPELHO_CONTA", v({{"cod_ligacao", 3}, {"data_ref", "200901"}, {"situacao", "0"}, {"valor_conta", 10}}));
    linha(3, "1", 5, 1);
    linha(3, "I", 1, 2);
    ASSERT_EQ(roda("cc3502_AjustaValores"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT cod_ligacao, ROUND(valor_conta, 2) FROM ESPELHO_CONTA ORDER BY cod_ligacao NULLS FIRST"),
              (QStringList{"1|90", "2|70", "3|6"}));
}

TEST_F(EtapasContas29, ReasonsProcessingMonthBillingDatesAndReaderZero)
{
    // The time 14:05 is there to be dropped: the empty billing date must become 2026-02-03 at
    // midnight, or the query for that day finds nothing.
    teste::defineRelogioEtapas([] { return QDateTime(QDate(2026, 2, 3), QTime(14, 5)); });
    insere("inclusao", v({{"motivo", QString::fromUtf8("revisão de conta")}}));
    insere("estorno", v({{"motivo", QString::fromUtf8("ligação cortada")}}));
    // Only one control row may give the closed month. December 2009 closed makes 201001 the
    // processing month, which also covers the turn of the year.
    contas().exec("DELETE FROM controle");
    insere("controle", v({{"cod_controle", 1}, {"Data_ult_fech", "200912"}}));
    insere("faturamento", v({{"cod_ligacao", 1}, {"data_ref", "200901"}, {"cod_servico", 1}, {"dt_faturamento", QVariant()}}));
    insere("faturamento", v({{"cod_ligacao", 2}, {"data_ref", "200901"}, {"cod_servico", 1}, {"dt_faturamento", dia(2009, 1, 5)}}));
    contas().exec("DELETE FROM leituristas");
    // The reader step is listed twice: its second run must find reader 0 in place and still return
    // 0 without adding another.
    for (const char *n : {"cc2925_CriaTabela_Motivo", "cc3503_AjustaMotivosRevisao", "cc3508_AjustaDataProc", "cc3513_AjustaNulos_faturamento",
                          "cc3513_CriaRegistroZero_leituristas", "cc3513_CriaRegistroZero_leituristas"})
        ASSERT_EQ(roda(n), 0) << n << roteiro.textos().join("\n").toStdString();
    // The accented letters must become capitals too; a conversion limited to ASCII would leave "ã"
    // and "ç" small.
    EXPECT_EQ(coluna("SELECT motivo, data_proc FROM inclusao"), QStringList{QString::fromUtf8("REVISÃO DE CONTA|201001")});
    EXPECT_EQ(coluna("SELECT motivo, data_proc FROM estorno"), QStringList{QString::fromUtf8("LIGAÇÃO CORTADA|201001")});
    EXPECT_EQ(coluna("SELECT cod_ligacao FROM faturamento WHERE dt_faturamento = ?", {dia(2026, 2, 3)}), QStringList{"1"});
    EXPECT_EQ(coluna("SELECT cod_ligacao FROM faturamento WHERE dt_faturamento = ?", {dia(2009, 1, 5)}), QStringList{"2"});
    EXPECT_EQ(coluna("SELECT cod_leiturista FROM leituristas"), QStringList{"0"});
}

TEST_F(EtapasContas29, BooksTakeTheYearOfTheirEarliestInscriptionAndAreKeyedByYear)
{
    // Book 3 has inscriptions of 2008 and 2007. The earliest sets the year, so both debts get
    // 2007, even the one inscribed in 2008.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"Inscricao_Livro", 3}, {"Dt_inscricao", dia(2008, 3, 1)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 2}, {"Inscricao_Livro", 3}, {"Dt_inscricao", dia(2007, 11, 5)}}));
    // Book 0 here and the NULL book in the next row both mean no book: these debts get year 0 in
    // spite of their dates.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 3}, {"Inscricao_Livro", 0}, {"Dt_inscricao", dia(2005, 1, 1)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 4}, {"Dt_inscricao", dia(2006, 1, 1)}}));
    insere("DA_Livro", v({{"num_livro", 3}}));
    // No debt points to book 9, so it has no date to take a year from and gets 0, without stopping
    // the step.
    insere("DA_Livro", v({{"num_livro", 9}}));
    ASSERT_EQ(roda("cc2914_CriaCampos_DA_Livro_LivroAno"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Inscricao_LivroAno FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva NULLS FIRST"),
              (QStringList{"1|2007", "2|2007", "3|0", "4|0"}));
    EXPECT_EQ(coluna("SELECT num_livro, LivroAno FROM DA_Livro ORDER BY num_livro NULLS FIRST"), (QStringList{"3|2007", "9|0"}));
    // The same book number in another year is a book of its own now.
    insere("DA_Livro", v({{"num_livro", 3}, {"LivroAno", 2008}}));
    // Books 3 of 2007 and 3 of 2008 stand side by side, but a second 3 of 2008 breaks the key, and
    // insere passes the database's exception on.
    EXPECT_ANY_THROW(insere("DA_Livro", v({{"num_livro", 3}, {"LivroAno", 2008}})));
}

// A book whose inscriptions carry no date has no year: the step stops with its box.
TEST_F(EtapasContas29, ABookWithoutInscriptionDatesStopsTheBookYearsWithTheirBox)
{
    // Unlike book 9 above, which no debt uses, book 4 is in use, but the earliest of its dates is
    // NULL.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"Inscricao_Livro", 4}}));
    EXPECT_EQ(roda("cc2914_CriaCampos_DA_Livro_LivroAno"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(
        QString::fromUtf8("Erro na criação de campos nas tabelas de Dívida Ativa. BD Contas (Versão 2.9.14). \r")));
    // The new column must not outlive the failed step, so the table keeps the layout it had
    // before.
    EXPECT_FALSE(leTabela(contas(), "DA_Livro")->coluna("LivroAno"));
}

TEST_F(EtapasContas29, CertificatesNumberEachConnectionAndStartDateAndTheCounterFollows)
{
    // Debts 1 and 2 share connection 7 and the start date, so they share one certificate. Debt 3
    // has another date and needs its own; debt 4, in situation 010, gets none.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"Cod_ligacao", 7}, {"situacao", "060"}, {"Dt_InicioProcExec", dia(2008, 5, 2)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 2}, {"Cod_ligacao", 7}, {"situacao", "060"}, {"Dt_InicioProcExec", dia(2008, 5, 2)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 3}, {"Cod_ligacao", 7}, {"situacao", "060"}, {"Dt_InicioProcExec", dia(2009, 1, 9)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 4}, {"Cod_ligacao", 8}, {"situacao", "010"}, {"Dt_InicioProcExec", dia(2009, 1, 9)}}));
    for (const char *n : {"cc2935_CriaTabela_DA_CERTIDAO", "cc2935_CriaCampos_DA_DIVIDAATIVA_num_cda"})
        ASSERT_EQ(roda(n), 0) << n;
    // With 14 as the last number used, the next is 15. A certificate is the sequence times 10000
    // plus the year of the start date: 15 and 2008 give 152008, then 16 and 2009 give 162009.
    contas().exec("UPDATE ULTNUM_CDA SET num_cda = 14");
    contas().exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, NomeForm, "
                  "DescricaoMenu) VALUES ('DividaAtiva', 40, 60, 0, 0, 0, 0, 0, 'mnuCertidao', 'FrmDA_Certidao', 'x')");
    ASSERT_EQ(roda("cc2935_NumeraCDA"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, num_cda FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva NULLS FIRST"),
              (QStringList{"1|152008", "2|152008", "3|162009", "4|0"}));
    // The check digit is worked out from the sequence 15 alone, not from 152008. DISTINCT giving a
    // single row shows that both debts carry the same digit.
    EXPECT_EQ(coluna("SELECT DISTINCT dv_cda FROM DA_DIVIDAATIVA WHERE num_cda = 152008"),
              QStringList{QString::number(rq::Calcula_DVGuia(qint64(15)))});
    // Three debts used up two numbers, so the counter ends at 16.
    EXPECT_EQ(coluna("SELECT num_cda FROM ULTNUM_CDA"), QStringList{"16"});
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM menus WHERE NomeForm = 'FrmDA_Certidao'"), QStringList{"0"});
}

// A sequence number past 214748 would not fit the certificate column: nothing is numbered.
TEST_F(EtapasContas29, CertificateSequenceBeyondTheColumnStopsBeforeWriting)
{
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"Cod_ligacao", 7}, {"situacao", "060"}, {"Dt_InicioProcExec", dia(2008, 5, 2)}}));
    for (const char *n : {"cc2935_CriaTabela_DA_CERTIDAO", "cc2935_CriaCampos_DA_DIVIDAATIVA_num_cda"})
        ASSERT_EQ(roda(n), 0) << n;
    // The next certificate would be 214749 * 10000 + 2008 = 2147492008, above 2147483647, the
    // largest signed 32-bit integer.
    contas().exec("UPDATE ULTNUM_CDA SET num_cda = 214748");
    EXPECT_EQ(roda("cc2935_NumeraCDA"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na criação da tabela ULTNUM_CDA. BD Contas (Versão 2.9.35). \r")));
    // Neither the debt nor the counter may have moved, or a later run would start from a
    // half-numbered state.
    EXPECT_EQ(coluna("SELECT num_cda FROM DA_DIVIDAATIVA"), QStringList{"0"});
    EXPECT_EQ(coluna("SELECT num_cda FROM ULTNUM_CDA"), QStringList{"214748"});
}

TEST_F(EtapasContas29, ReversalsTakeTheLatestCancellationOnTheMainDatabaseAndSettingsFollow)
{
    // The cancellations as the negotiation table holds them since 2.9.16.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"cod_ligacao", 5}}));
    // Both cancellations go in while the table has its old layout. The 2.9.16 step turns them into
    // numbered negotiations, which the 3.4.01 step then reads, so the two steps must run in this
    // order.
    insere("DA_NEGOCIACAO", v({{"Num_DivAtiva", 1}, {"Observacao", "CANCELAMENTO antes"}, {"Operador", "ana"}, {"Dt_negociacao", dia(2008, 1, 1)}}));
    insere("DA_NEGOCIACAO", v({{"Num_DivAtiva", 1}, {"Observacao", "CANCELAMENTO depois"}, {"Operador", "bia"}, {"Dt_negociacao", dia(2009, 1, 1)}}));
    ASSERT_EQ(roda("cc2916_CriaTabela_DA_Negociacao"), 0) << roteiro.textos().join("\n").toStdString();
    // Debt 1 has cancellations to draw on: the later one, of 2009, gives the reason and the
    // operator, both put in capitals. Debt 2 has none and falls back to the fixed reason with
    // operator "-".
    insere("DA_ESTORNO", v({{"Num_DivAtiva", 1}}));
    insere("DA_ESTORNO", v({{"Num_DivAtiva", 2}}));
    insere("DA_INCLUSAO", v({{"Num_DivAtiva", 3}}));
    ASSERT_EQ(roda("cc3401_CriaCampos_DA_Estorno_DA_Inclusao"), 0) << roteiro.textos().join("\n").toStdString();
    const QString padrao = QString::fromUtf8("REVISÃO DO DÉBITO NA NEGOCIAÇÃO DE DÍVIDA ATIVA");
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Motivo, Id_operador FROM DA_ESTORNO ORDER BY Num_DivAtiva NULLS FIRST"),
              (QStringList{"1|CANCELAMENTO DEPOIS|BIA", "2|" + padrao + "|-"}));
    EXPECT_EQ(coluna("SELECT Motivo, Id_operador FROM DA_INCLUSAO"), QStringList{padrao + "|-"});

    const QString sistema = rq::estado().Sistema_Contas;
    // On a closing copy the step returns 0 and leaves setting 82 empty; only the run on the main
    // database writes "S".
    ASSERT_EQ(roda("cc3407_AtualizaConfiguracaoDA", 0, "CC122009"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 82), "");
    ASSERT_EQ(roda("cc3407_AtualizaConfiguracaoDA"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 82), "S");
    // Setting 79 is not "N" yet, so this run must leave 77 empty; once 79 is "N" the same step
    // sets 77 to "1".
    ASSERT_EQ(roda("cc3517_AjustaConfiguracaoDA"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 77), "");
    rq::LeGrava_ControleTelas(true, sistema, "CONTROLE", 79, "N");
    ASSERT_EQ(roda("cc3517_AjustaConfiguracaoDA"), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 77), "1");
}

TEST_F(EtapasContas29, CustomerReadingsHouseNumberComplementsAndAverages)
{
    // House number "0" with the complement " S/N " says twice that there is no number, so the
    // complement is emptied. Customer 2 has house number 10, and there the S/N stays.
    insere("usuario", v({{"cod_ligacao", 1}, {"num_imo", "0"},
                         {"compl_imo", " S/N "}, {"cons_medio", QVariant()}, {"leitura1", QString(17, '1')}}));
    insere("usuario", v({{"cod_ligacao", 2}, {"num_imo", "10"}, {"compl_imo", "S/N"}, {"cons_medio", 7}}));
    for (const char *n : {"cc2910_AlteraCampos_USUARIO_leituras", "cc3514_AjustaNulos_usuario_cons_medio"})
        ASSERT_EQ(roda(n), 0) << n << roteiro.textos().join("\n").toStdString();
    // The closing copy keeps the complement as it was, down to its blanks.
    ASSERT_EQ(roda("cc3501_AjustaNumeroImovel", 0, "CC122009"), 0);
    EXPECT_EQ(coluna("SELECT compl_imo FROM usuario WHERE cod_ligacao = 1"), QStringList{" S/N "});
    ASSERT_EQ(roda("cc3501_AjustaNumeroImovel"), 0);
    // The NULL average becomes 0 while the 7 stays, and the 17-digit reading comes through the
    // change of column uncut.
    EXPECT_EQ(coluna("SELECT cod_ligacao, compl_imo, cons_medio, leitura1 FROM usuario ORDER BY cod_ligacao NULLS FIRST"),
              (QStringList{"1||0|" + QString(17, '1'), "2|S/N|7|NULL"}));
    // The new size has to reach the later reading columns as well as leitura1, so it is read from
    // the type of leitura14.
    const auto leitura = leTabela(contas(), "usuario")->coluna("leitura14");
    ASSERT_TRUE(leitura && leitura->tipoModelo);
    EXPECT_EQ(leitura->tipoModelo->tamanho, 19);
}
