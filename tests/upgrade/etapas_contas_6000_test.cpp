/*
 * Runs the upgrade steps of block 6.0.00 against a test database taken back to the 5.0.06
 * structure, and checks the resulting tables, data, settings, triggers and server functions. The
 * fixture rewinds the database and closes month 202312; a test then seeds rows and settings, calls
 * one step or the whole block, and reads the outcome back through the small query helpers.
 * Settings in ControleTelas steer the steps and also record what is done, so a test writes them
 * before the run they should affect. The scripted message boxes show whether a step asked
 * anything.
 */
#include "upgrade/etapas_contas_60.h"
#include "blocos_contas_apoio.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/comparador.h"
#include "upgrade/catalogo.h"
#include "upgrade/validacao.h"
#include "upgrade/verificacao.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <QDate>

using namespace upgrade;

namespace {

// The steps of block 6.0.00 built so far, in the block's order.
const QStringList kBloco{"cc6000_CriaTabela_CedenteRegistros", "cc6000_CriaTabela_ArqGuiasComRegistro",
                         "cc6000_CriaTabelas_GuiasComRegistro", "cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc",
                         "cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento", "cc6000_CriaMenus",
                         "cc6000_CriaTabelas_sequencial_contas", "cc6000_CriaTabela_temp_GuiaCodBarras",
                         "cc6000_SubstituiTriggers_TGR_SEQCONTA", "cc6000_CriaTabelas_GradeMista",
                         "cc6000_AjustaChave_ContaArraste", "cc6000_CriaTabela_LEITURA_IMP",
                         "cc6000_VerificaCompatibilidadeBD", "cc6000_CriaTabela_histArrecadacao",
                         "cc6000_CriaCampo_VENCIMENTO_DiaUtil", "cc6000_CriaCampo_OCORRENCIAS_Situacao",
                         "cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA", "cc6000_CriaCampos_RECAD_DADOS",
                         "cc6000_CriaCampos_RECAD_DADOS_PROBL",
                         "cc6000_AjustaInscricaoMesAMes", "cc6000_CriaCampos_NomeMaePai",
                         "cc6000_RecriaTriggers_TGR_SEQCONTA_2", "cc6000_CriaFuncoes_CPF_CNPJ_VALIDO",
                         "cc6000_CriaCampos_dt_prev_corte", "cc6000_CriaCampo_CONTASPAGAS_dt_credito",
                         "cc6000_CriaCampo_DA_CONTROLE_CobrAmigavel_cabec",
                         "cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro", "cc6000_CriaTabela_RECAD_USUARIOS",
                         "cc6000_CriaCampo_RECAD_CONTROLE_ciclo", "cc6000_CriaTabela_RECAD_CICLOS",
                         "cc6000_CriaCampo_RECAD_FISCAL_situacao", "cc6000_AjustaParcelamento_guias",
                         "cc6000_CriaTabela_OrdemCorteMotivo"};
// The repeat pass calls these two only while their column is missing.
const QStringList kSoFaltando{"cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc",
                              "cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento"};

// A fresh pair brought back to the version before 6.0.00: the chain's
// operations from this block on undone, newest first, which is the fold of the chain at 5.0.06
// for every object the block touches (the earlier blocks are not folded yet).
class Bloco6000 : public rqtest::BancoTeste {
    // As a member of the fixture it is built before SetUp and lives until after TearDown, so the
    // permission covers the steps a test runs and not just one call.
    rqtest::CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    void SetUp() override
    {
        // The base setup comes first because the two lines after it already work on contas().
        BancoTeste::SetUp();
        // The rewind precedes fechado(), so the closed month is written into the Controle table as
        // 5.0.06 has it.
        rqtest::voltaContas(contas(), "5.0.06");
        fechado("202312");
    }
    void TearDown() override
    {
        // The limit is set through a free function and outlives the fixture. Without this reset
        // the 5 chosen by the two numbering-limit tests would still hold in the tests that run
        // after them.
        teste::defineLimiteNumeracao(0);
        BancoTeste::TearDown();
    }
    // Sets the last closed month, from which the steps derive the processing month: 202312 gives
    // 202401, and 202412 rolls over to 202501.
    void fechado(const QString &mes)
    {
        // An update that touches no row means Controle has no row 1 yet, so the row is inserted.
        // Calling this again only changes the month.
        if (contas().exec("UPDATE Controle SET data_ult_fech = ? WHERE cod_controle = 1", {mes}) == 0)
            contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, ?)", {mes});
    }
    // Reads one setting of the accounts system. The tests take an empty string to mean that the
    // setting has not been written.
    QString le(const QString &tela, int indice)
    {
        return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
    }
    void grava(const QString &tela, int indice, const QString &valor)
    {
        // Same function as in le(), with the first argument true to write. The change is made
        // outside the transaction that roda() opens, so it stays even when the step that follows
        // fails.
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    // One step in a block transaction, committed when it leaves the flag at 0.
    int roda(const QString &nome, int modo = 0)
    {
        const auto etapas = etapasContas60();
        EXPECT_TRUE(etapas.contains(nome)) << nome.toStdString();
        int flag = 0;
        // The transaction opens before the step and is committed only at flag 0. With another flag
        // it ends uncommitted, which is how a failed step leaves no half-made structure behind.
        db::Transaction bloco(contas());
        etapas.value(nome)(flag, modo, "CONTAS");
        if (flag == 0)
            bloco.commit();
        return flag;
    }
    // Runs the steps in list order and stops at the first one that leaves a flag other than 0,
    // returning that flag. Later steps rely on tables made by earlier ones, so the order of kBloco
    // matters.
    int rodaBloco(bool repete = false)
    {
        // On the repeat pass the two steps in kSoFaltando are skipped, since their columns exist
        // after the first pass. The remaining steps must cope with finding their work already
        // done.
        for (const QString &n : kBloco)
            if (repete && kSoFaltando.contains(n))
                continue;
            else if (const int f = roda(n))
                return f;
        return 0;
    }
    // Inserts a bill without a slip number. The default situation "0" is an open bill, and the
    // issue date is ten days before the due date: due 2024-01-20 gives issued 2024-01-10. A null
    // QTime beside a valid date counts as midnight.
    void conta(int ligacao, const QString &ref, double valor, const QDate &venc, const QString &situacao = "0")
    {
        contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, situacao, valor_conta, dt_venc, dt_emissao) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      {ligacao, ref, situacao, valor, QDateTime(venc, QTime()), QDateTime(venc.addDays(-10), QTime())});
    }
    // Gives the slip number of one bill, or an empty string when none has been assigned. The
    // number is six digits of sequence, then month and two-digit year: 0000010124 is sequence 1 of
    // 01/2024.
    QString numeroConta(int ligacao, const QString &ref = "202401")
    {
        return contas().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE cod_ligacao = ? AND data_ref = ?", {ligacao, ref})
            .toString();
    }
    // Tipo, Num_guia, NumArq, TipoEnvio, value and number of each registration, in insertion order.
    QStringList registros()
    {
        // In these lines file number 0 is a registration still waiting to be sent; send type 1
        // registers a slip and 2 cancels it. The value has two decimals, so "0 10 0 1 50.00
        // 0000010124" is bill 10 for 50 waiting under sequence 1.
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Tipo, Num_guia, NumArqGuiasComRegistro, TipoEnvio, ValorGuia, "
                                               "GuiaCodBarras FROM GuiasComRegistro ORDER BY CodGuiasComRegistro"))
            out << QString("%1 %2 %3 %4 %5 %6")
                       .arg(r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3))
                       .arg(r.at(4).toDouble(), 0, 'f', 2)
                       .arg(r.textAt(5));
        return out;
    }
    // Shows the counter as "sequence month". All rows are joined, so a second counter row would
    // appear in the text and fail the comparison instead of passing unseen.
    QString contador()
    {
        const db::Rows r = contas().query("SELECT sequencial, data_ref FROM sequencial_contas");
        QStringList out;
        for (const db::Row &l : r)
            out << l.textAt(0) + " " + l.textAt(1);
        return out.join("; ");
    }
    // Stands in for the message boxes: answers are queued with responde() and the boxes shown are
    // counted by quantas(). A count of 0 proves that the steps ran without asking.
    caixa::Roteiro roteiro;
};

// Falls in the processing month 202401 that follows the closed month set in SetUp.
const QDate kVenc(2024, 1, 20);

} // namespace

TEST_F(Bloco6000, TheBlockTakesTheDatabaseFromTheFoldBeforeItToTheFoldAtItAndItsRepeatChangesNothing)
{
    const Modelo base = linhaBase(schema::Banco::Contas);
    // Checks the starting point first. If the rewind were wrong, a later difference from the
    // 6.0.00 fold could not be blamed on the block.
    EXPECT_EQ(diferencas(contas(), dobra(base, cadeia(schema::Banco::Contas), "5.0.06")).join("\n").toStdString(), "");
    EXPECT_FALSE(contas().tableExists("GuiasComRegistro"));

    // Setting 152 switches re-registration on. With it off some of the structure is not made, such
    // as the observacao column of RECAD_DADOS_PROBL, and the database would not reach the full
    // fold.
    grava("CONTROLE", 152, "S");
    ASSERT_EQ(rodaBloco(), 0);
    EXPECT_EQ(diferencas(contas(), dobra(base, cadeia(schema::Banco::Contas), "6.0.00")).join("\n").toStdString(), "");
    // No slips are open, so the counter stays at 0, in the month after the closed 202312.
    EXPECT_EQ(contador(), "0 202401");
    EXPECT_EQ(le("CONTROLE_INDEX", 1), "S");
    EXPECT_EQ(le("CONTROLE_INDEX", 13), "3");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();

    // The repeat runs on a finished database: same structure, same counter, no registrations and
    // no boxes.
    ASSERT_EQ(rodaBloco(true), 0);
    EXPECT_EQ(diferencas(contas(), dobra(base, cadeia(schema::Banco::Contas), "6.0.00")).join("\n").toStdString(), "");
    EXPECT_EQ(contador(), "0 202401");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Bloco6000, WithoutAControleRowNeitherCounterTableIsMade)
{
    // The closed month is read from Controle, so without a row there is no month to start a
    // counter from. The step still ends with flag 0 and does not stop the upgrade.
    contas().exec("DELETE FROM Controle");
    EXPECT_EQ(roda("cc6000_CriaTabelas_sequencial_contas"), 0);
    EXPECT_FALSE(contas().tableExists("sequencial_contas"));
    EXPECT_FALSE(contas().tableExists("sequencial_contas_grade"));
}

TEST_F(Bloco6000, AHistoryTableMissingBesideTheSlipsIsMadeAlone)
{
    ASSERT_EQ(roda("cc6000_CriaTabelas_GuiasComRegistro"), 0);
    contas().exec(contas().backend() == db::Backend::PostgreSQL ? "DROP TABLE GUIASCOMREGISTRO_HIST" : "DROP TABLE GUIASCOMREGISTRO_HIST");
    // This row shows whether the next run leaves the existing table alone. Had the step made
    // GuiasComRegistro again, the count below would be 0 instead of 1.
    contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro) VALUES (0, 0, 1, '202401', 0)");
    ASSERT_EQ(roda("cc6000_CriaTabelas_GuiasComRegistro"), 0);
    EXPECT_TRUE(contas().tableExists("GUIASCOMREGISTRO_HIST"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 1);
    // The identity key numbers the rows already there; then one slip may be registered twice.
    ASSERT_EQ(roda("cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro"), 0);
    contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro) VALUES (0, 0, 1, '202401', 0)");
    // COUNT(DISTINCT) passes over NULL, so 2 means that the old row did receive a number and that
    // the new one got a different one.
    EXPECT_EQ(contas().scalar("SELECT COUNT(DISTINCT CodGuiasComRegistro) FROM GuiasComRegistro").toInt(), 2);
}

// Open slips of each kind numbered in gathering order from the processing month.
TEST_F(Bloco6000, TheFirstRegistrationNumbersTheOpenSlipsAndSetsTheCounterAfterThem)
{
    conta(10, "202401", 50, kVenc);
    conta(11, "202401", 70, kVenc, "1"); // paid: not open
    // Situation '1' is open in this table, while in espelho_conta it means paid. The row belongs
    // to 202312, yet its number will end in the processing month.
    contas().exec("INSERT INTO DA_ESPELHO_CONTA (Cod_ligacao, data_proc, TipoCta, Indice, Situacao, Valor, Dt_Venc, Dt_Emissao) "
                  "VALUES (10, '202312', 3, 1, '1', 30, ?, ?)",
                  {QDateTime(kVenc, QTime()), QDateTime(kVenc.addDays(-5), QTime())});
    contas().exec("INSERT INTO CONTAARRASTE (Cod_Ligacao, data_proc, tipo, Indice, situacao, vr_contaarraste, dt_venc, Dt_Emissao) "
                  "VALUES (12, '202311', 6, 0, '0', 20, ?, ?)",
                  {QDateTime(kVenc, QTime()), QDateTime(kVenc.addDays(-5), QTime())});
    ASSERT_EQ(rodaBloco(), 0);
    // Numbers are given to the bills first, then DA_ESPELHO_CONTA, then CONTAARRASTE, hence 1, 2
    // and 3. All three end in 0124 although two of the slips are from 202312 and 202311.
    EXPECT_EQ(numeroConta(10), "0000010124");
    EXPECT_EQ(numeroConta(11), "");
    EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM DA_ESPELHO_CONTA WHERE Cod_ligacao = 10").toString(), "0000020124");
    EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM CONTAARRASTE WHERE Cod_Ligacao = 12").toString(), "0000030124");
    // Only the registration treats kind 6 as kind 0; the slip itself keeps its kind.
    EXPECT_EQ(contas().scalar("SELECT tipo FROM CONTAARRASTE WHERE Cod_Ligacao = 12").toInt(), 6);
    // The carried-over bill of kind 6 is registered as a bill.
    EXPECT_EQ(registros(), (QStringList{"0 10 0 1 50.00 0000010124", "3 10 0 1 30.00 0000020124", "0 12 0 1 20.00 0000030124"}));
    // Three slips were numbered, so the next number drawn will be 4.
    EXPECT_EQ(contador(), "3 202401");
    EXPECT_EQ(le("CONTROLE_INDEX", 1), "S");
    EXPECT_FALSE(contas().tableExists("temp_GuiaCodBarras"));

    // Done once: a later run leaves the slips as they are.
    conta(13, "202401", 40, kVenc);
    grava("CONTROLE", 27, "N");
    ASSERT_EQ(roda("cc6000_CriaTabela_temp_GuiaCodBarras"), 0);
    EXPECT_EQ(numeroConta(13), "");
}

TEST_F(Bloco6000, AMonthClosingCopyIsNotRegistered)
{
    conta(10, "202401", 50, kVenc);
    // The database name is what marks a month-closing copy. It must be set before the numbering
    // step runs.
    rq::estado().NomeBancodeDados_Contas = "CC122023";
    // These four steps make the tables that numbering needs. With them in place, the missing
    // number below comes from the copy rule and not from a missing table.
    for (const QString &n : {"cc6000_CriaTabela_CedenteRegistros", "cc6000_CriaTabela_ArqGuiasComRegistro",
                             "cc6000_CriaTabelas_GuiasComRegistro", "cc6000_CriaTabelas_sequencial_contas"})
        ASSERT_EQ(roda(n), 0);
    ASSERT_EQ(roda("cc6000_CriaTabela_temp_GuiaCodBarras"), 0);
    // estado() is shared by the whole program, so the usual name is put back.
    rq::estado().NomeBancodeDados_Contas = "CONTAS";
    EXPECT_EQ(numeroConta(10), "");
    // The mark that the first registration is done stays empty as well, and the counter has not
    // moved.
    EXPECT_EQ(le("CONTROLE_INDEX", 1), "");
    EXPECT_EQ(contador(), "0 202401");
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Above the limit the numbers come in runs of limit-1, each a month further back.
TEST_F(Bloco6000, AboveTheLimitTheNumbersRunBackMonthByMonth)
{
    // Set before the block because the limit is consulted while the open slips are being numbered.
    teste::defineLimiteNumeracao(5);
    for (int l = 1; l <= 6; ++l)
        conta(l, "202401", 10 * l, kVenc);
    ASSERT_EQ(rodaBloco(), 0);
    QStringList numeros;
    for (int l = 1; l <= 6; ++l)
        numeros << numeroConta(l);
    // Six slips exceed the limit of 5, so the runs hold 4. Slips 1 to 4 take sequences 1 to 4 of
    // 12/2023, and slips 5 and 6 start again at 1 in 11/2023. The sequence repeats, but sequence
    // and month together stay unique.
    EXPECT_EQ(numeros, (QStringList{"0000011223", "0000021223", "0000031223", "0000041223", "0000011123", "0000021123"}));
    // The counter records how many slips were numbered, 6, and not the last sequence used, 2. It
    // keeps the processing month, so later numbers do not meet those just given out.
    EXPECT_EQ(contador(), "6 202401");

}

TEST_F(Bloco6000, AtTheLimitItselfTheNumbersAreTheRunningOnes)
{
    // Five slips against a limit of 5 do not exceed it, so there are no runs: the last slip is
    // simply sequence 5 of 01/2024.
    teste::defineLimiteNumeracao(5);
    for (int l = 1; l <= 5; ++l)
        conta(l, "202401", 10 * l, kVenc);
    ASSERT_EQ(rodaBloco(), 0);
    EXPECT_EQ(numeroConta(5), "0000050124");
    EXPECT_EQ(contador(), "5 202401");
}

// The slip-number triggers as the block leaves them with registered slips in use.
TEST_F(Bloco6000, TheSlipTriggersRenumberWhatChangedAndEveryRowOfTheStatement)
{
    // The switch for registered slips must be on before the block, since its steps decide by it
    // whether the slip triggers exist afterwards.
    grava("CONTROLE", 27, "S");
    ASSERT_EQ(rodaBloco(), 0);
    ASSERT_TRUE(contas().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_2"));
    // Counter month 202401 at 0: the first number drawn.
    conta(10, "202401", 50, kVenc);
    // The insert alone draws no number; the change from 50 to 51 does. That is why bill 10 holds
    // sequence 1 and not 2.
    contas().exec("UPDATE espelho_conta SET valor_conta = 51 WHERE cod_ligacao = 10");
    EXPECT_EQ(numeroConta(10), "0000010124");

    // Same amount and due date as the waiting registration: nothing.
    contas().exec("UPDATE espelho_conta SET situacao = '1' WHERE cod_ligacao = 10");
    EXPECT_EQ(registros(), QStringList{"0 10 0 1 51.00 0000010124"});

    // Sent in file 3 and nothing waiting: a new number, the old one to be cancelled.
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 3, TipoEnvio = 0");
    contas().exec("UPDATE espelho_conta SET situacao = '0' WHERE cod_ligacao = 10");
    // The sent row keeps its number and turns to send type 2, while the bill moves on to sequence
    // 2 in a new waiting row.
    EXPECT_EQ(registros(), (QStringList{"0 10 3 2 51.00 0000010124", "0 10 0 1 51.00 0000020124"}));

    // A waiting 51,00 changed to 55,00: a second waiting registration.
    contas().exec("UPDATE espelho_conta SET valor_conta = 55 WHERE cod_ligacao = 10");
    // mid(1) leaves out the sent row already checked. The waiting row for 51.00 is not
    // overwritten; the new amount gets its own row and sequence 3.
    EXPECT_EQ(registros().mid(1), (QStringList{"0 10 0 1 51.00 0000020124", "0 10 0 1 55.00 0000030124"}));

    // The counter's month, not the slip's, ends the number.
    contas().exec("UPDATE sequencial_contas SET sequencial = 41, data_ref = '202401'");
    conta(20, "202312", 10, kVenc);
    contas().exec("UPDATE espelho_conta SET valor_conta = 11 WHERE cod_ligacao = 20");
    EXPECT_EQ(numeroConta(20, "202312"), "0000420124");

    // Two bills in one statement: both renumbered.
    conta(30, "202401", 10, kVenc);
    conta(31, "202401", 10, kVenc);
    contas().exec("UPDATE espelho_conta SET valor_conta = 12 WHERE cod_ligacao IN (30, 31)");
    QStringList dois{numeroConta(30), numeroConta(31)};
    // The order in which one statement reaches its rows is not fixed, so either bill may get 43.
    // Sorting makes the check depend on the pair only.
    dois.sort();
    EXPECT_EQ(dois, (QStringList{"0000430124", "0000440124"}));
}

TEST_F(Bloco6000, TheTriggerStepsFollowTheRegisteredSlipSwitch)
{
    grava("CONTROLE", 27, "S");
    ASSERT_EQ(rodaBloco(), 0);
    for (const char *g : {"TGR_SEQCONTA_ESPELHO_CONTA_2", "TGR_SEQCONTA_DA_ESPELHO_CONTA_2", "TGR_SEQCONTA_CONTAARRASTE_2"})
        EXPECT_TRUE(contas().triggerExists(g)) << g;
    // Run again with the switch on, the step must leave the triggers in place.
    ASSERT_EQ(roda("cc6000_RecriaTriggers_TGR_SEQCONTA_2"), 0);
    EXPECT_TRUE(contas().triggerExists("TGR_SEQCONTA_CONTAARRASTE_2"));

    // An empty switch counts as off, just like "N".
    for (const char *chave : {"N", ""}) {
        SCOPED_TRACE(chave);
        grava("CONTROLE", 27, chave);
        ASSERT_EQ(roda("cc6000_RecriaTriggers_TGR_SEQCONTA_2"), 0);
        ASSERT_EQ(roda("cc6000_SubstituiTriggers_TGR_SEQCONTA"), 0);
        for (const char *g : {"TGR_SEQCONTA_ESPELHO_CONTA_2", "TGR_SEQCONTA_DA_ESPELHO_CONTA_2", "TGR_SEQCONTA_CONTAARRASTE_2"})
            EXPECT_FALSE(contas().triggerExists(g)) << g;
        // After the triggers are gone, the recreating step must not bring them back while the
        // switch is off.
        ASSERT_EQ(roda("cc6000_RecriaTriggers_TGR_SEQCONTA_2"), 0);
        EXPECT_FALSE(contas().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_2"));
    }
}

TEST(MotorConversao, SQLiteFrom335AndPostgreSQLFrom12)
{
    struct Caso {
        db::Backend b;
        const char *versao;
        bool aceito;
    };
    // Version parts are compared in order: 4.0.0 passes although its minor 0 is below 35.
    // PostgreSQL gives its version as major times 10000 plus minor, so 110022 is 11.22 and is
    // refused, while 120000 is 12.0 and is the first accepted. An unknown version, given as empty
    // text, is refused.
    for (const Caso &c : {Caso{db::Backend::SQLite, "3.34.1", false}, {db::Backend::SQLite, "3.35.0", true},
                          {db::Backend::SQLite, "3.40.1", true}, {db::Backend::SQLite, "4.0.0", true},
                          {db::Backend::SQLite, "", false}, {db::Backend::PostgreSQL, "110022", false},
                          {db::Backend::PostgreSQL, "120000", true}, {db::Backend::PostgreSQL, "150018", true}})
        EXPECT_EQ(motorAceito(c.b, c.versao), c.aceito) << c.versao;
}

TEST_F(Bloco6000, TheEngineOfTheTestServerPassesTheCheckQuietly)
{
    EXPECT_EQ(roda("cc6000_VerificaCompatibilidadeBD"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// One table of documents, answered alike by the program and by the database.
TEST_F(Bloco6000, CpfAndCnpjCheckDigitsAreAnsweredAlikeByTheProgramAndTheDatabase)
{
    ASSERT_EQ(roda("cc6000_CriaFuncoes_CPF_CNPJ_VALIDO"), 0);
    // For 52998224725 the weighted sum of the first nine digits is 295, remainder 9 by 11, giving
    // check digit 2; the second sum is 347, remainder 6, giving 5. Ending in 24 it fails.
    struct Caso {
        const char *doc;
        const char *cpf, *cnpj; // nullptr: NULL
    };
    // The cases also fix rules beyond the arithmetic. 11111111111 has matching digits but is
    // refused as a CPF. A CNPJ that lost its leading zero still passes, as 6990590000123 does like
    // 06990590000123. Punctuation is not removed, so a formatted document answers N.
    const Caso casos[] = {
        {"11111111111", "N", "N"},      {"00000000000", "N", "S"},    {"52998224725", "S", "N"},
        {"52998224724", "N", "N"},      {"12345678909", "S", "N"},    {"11144477735", "S", "N"},
        {"", "N", "S"},                 {"00000000000000", "N", "S"}, {"11222333000181", "N", "S"},
        {"11222333000182", "N", "N"},   {"1222333000120", "N", "N"},  {"0191000000", "S", "S"},
        {"11.222.333/0001-81", "N", "N"}, {"529.982.247-25", "N", "N"}, {"112223330001811", "N", "N"},
        {"10000000000191", "N", "N"},   {"34028316000103", "N", "S"}, {"4028316000103", "N", "N"},
        {"191", "N", "S"},   {"6990590000123", "N", "S"}, {"06990590000123", "N", "S"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(cpfValidoServidor(QString(c.doc)), QString(c.cpf));
        // value_or turns a missing answer into the text "NULL", so it can be told apart from "N"
        // in the comparison.
        EXPECT_EQ(cnpjValidoServidor(QString(c.doc)).value_or("NULL"), QString(c.cnpj));
        EXPECT_EQ(contas().scalar("SELECT func_CPF_VALIDO(?)", {QString(c.doc)}).toString(), QString(c.cpf));
        EXPECT_EQ(contas().scalar("SELECT func_CNPJ_VALIDO(?)", {QString(c.doc)}).toString(), QString(c.cnpj));
    }
    // With no document at all the two differ: the CPF check answers N, while the CNPJ check gives
    // no answer, as the database function does for NULL.
    EXPECT_EQ(cpfValidoServidor(std::nullopt), "N");
    EXPECT_FALSE(cnpjValidoServidor(std::nullopt).has_value());
    EXPECT_FALSE(contas().scalar("SELECT func_CNPJ_VALIDO(NULL)").isValid() &&
                 !contas().scalar("SELECT func_CNPJ_VALIDO(NULL)").isNull());
}

TEST_F(Bloco6000, TheDiagnosticsViewCountsOnASmallDatabaseAndFollowsItsState)
{
    fechado("202312");
    contas().exec("INSERT INTO parcelamento_guias (cod_ligacao, data_proc, situacao, valor, data_procInclusao) "
                  "VALUES (1, '202401', 'Y', 5, '')");
    // The same screen and index under another system. If the function did not filter by system, it
    // would return this 9 instead of 0.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('OUTRO', 'CONTROLE_ICMS', 2, '9')");
    ASSERT_EQ(roda("cc6000_AjustaParcelamento_guias"), 0);
    EXPECT_EQ(le("CONTROLE_INDEX", 12), "S");
    EXPECT_EQ(le("CONTROLE_INDEX", 13), "3");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM VW_DIAGNOSTICOSYS").toInt(), 25);
    // The view takes the processing month, 202401, from the closed month 202312.
    EXPECT_EQ(contas().scalar("SELECT MAX(vDataRef) FROM VW_DIAGNOSTICOSYS").toString(), "202401");
    EXPECT_EQ(contas().scalar("SELECT Valor FROM VW_DIAGNOSTICOSYS WHERE Diagnostico = 'Parcelamento_guias com situação Y'").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT Comando FROM VW_DIAGNOSTICOSYS WHERE Diagnostico = 'Parcelamento_guias com situação Y'").toString(),
              "SELECT * FROM parcelamento_guias WHERE situacao = 'Y'");
    // The auxiliary ICMS service of the accounts system alone.
    EXPECT_EQ(contas().scalar("SELECT func_RETORNO_ICMS_AUX()").toString(), "0");
    grava("CONTROLE_ICMS", 2, "14");
    EXPECT_EQ(contas().scalar("SELECT func_RETORNO_ICMS_AUX()").toString(), "14");
    fechado("202412");
    // No step ran after the closed month changed, so the function reads Controle when it is
    // called; December rolls over into January of the next year.
    EXPECT_EQ(contas().scalar("SELECT func_RetornaDataProc()").toString(), "202501");

    for (const char *estado : {"1", "2", "3"}) {
        SCOPED_TRACE(estado);
        // Puts the view's state back to each of the three values. From any of them the step must
        // end at 3 with the same 25 lines.
        grava("CONTROLE_INDEX", 13, estado);
        ASSERT_EQ(roda("cc6000_AjustaParcelamento_guias"), 0);
        EXPECT_EQ(le("CONTROLE_INDEX", 13), "3");
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM VW_DIAGNOSTICOSYS").toInt(), 25);
    }
    EXPECT_EQ(roteiro.quantas(), 0);
}

// What existed of re-registration becomes cycle 1, with its counts.
TEST_F(Bloco6000, ReRegistrationBecomesCycleOneWithItsExportedAndImportedCounts)
{
    grava("CONTROLE", 152, "S");
    rqtest::insereLinha(contas(), "RECAD_CONTROLE", {{"num_arq", 1}, {"ano_arq", 2023}, {"situacao", "0"}});
    rqtest::insereLinha(contas(), "RECAD_CONTROLE", {{"num_arq", 2}, {"ano_arq", 2023}, {"situacao", "2"}});
    // Connections 1 to 30 go into file 1, in situation 0, and 31 to 50 into file 2, in situation
    // 2. This split gives the 30 exported and 20 imported expected below.
    for (int l = 1; l <= 50; ++l)
        rqtest::insereLinha(contas(), "RECAD_DADOS", {{"num_arq", l <= 30 ? 1 : 2}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", l}});
    // A record of another type for connection 1. It must not add a customer or an export, so the
    // totals stay at 50 and 30.
    rqtest::insereLinha(contas(), "RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2023}, {"tipo_reg", 2}, {"cod_ligacao", 1}});
    ASSERT_EQ(rodaBloco(), 0);
    EXPECT_FALSE(contas().tableExists("RECAD_ROTA"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_USUARIOS WHERE Ciclo = 1").toInt(), 50);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_CONTROLE WHERE ciclo = 1").toInt(), 2);
    const db::Rows r = contas().query("SELECT ciclo, exportados, importados, situacao, data_ref_origem FROM RECAD_CICLOS");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(QStringList({r[0].textAt(0), r[0].textAt(1), r[0].textAt(2), r[0].textAt(3), r[0].textAt(4)}),
              (QStringList{"1", "30", "20", "A", "202401"}));
    EXPECT_EQ(le("Recadastramento", 1), "1");

    // Again: no second cycle row, the setting as it was.
    grava("Recadastramento", 1, "4");
    ASSERT_EQ(roda("cc6000_CriaTabela_RECAD_CICLOS"), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_CICLOS").toInt(), 1);
    EXPECT_EQ(le("Recadastramento", 1), "4");
}

TEST_F(Bloco6000, WithReRegistrationOffTheFilesStayInCycleZeroAndNothingIsCounted)
{
    fechado("202305");
    rqtest::insereLinha(contas(), "RECAD_CONTROLE", {{"num_arq", 1}, {"ano_arq", 2023}, {"situacao", "0"}});
    rqtest::insereLinha(contas(), "RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", 7}});
    ASSERT_EQ(rodaBloco(), 0);
    EXPECT_EQ(contas().scalar("SELECT ciclo FROM RECAD_CONTROLE").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_USUARIOS").toInt(), 0);
    // The table exists but is empty, because switched off the step creates no cycle.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_CICLOS").toInt(), 0);
    EXPECT_FALSE(contas().columnExists("RECAD_DADOS_PROBL", "observacao"));
    EXPECT_EQ(le("Recadastramento", 1), "");
    // The first cycle's month would follow the last closed one.
    grava("CONTROLE", 152, "S");
    // The same step, run later with the switch on, fills the table it had left empty. The month
    // comes from the closed 202305.
    ASSERT_EQ(roda("cc6000_CriaTabela_RECAD_CICLOS"), 0);
    EXPECT_EQ(contas().scalar("SELECT data_ref_origem FROM RECAD_CICLOS").toString(), "202306");
}

TEST_F(Bloco6000, TheCustomerViewShowsZeroReadingsWithoutAPrintRow)
{
    ASSERT_EQ(rodaBloco(), 0);
    contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (5)");
    contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (6)");
    // Connection 6 has a print row whose leitura7 is NULL, while connection 5 has no print row.
    // Both gaps must read as zeros in the view.
    contas().exec("INSERT INTO LEITURA_IMP (cod_ligacao, leitura1, leitura7) VALUES (6, '0000001230120012024', NULL)");
    const db::Rows sem = contas().query("SELECT leitura1, leitura14, email FROM VW_USUARIO WHERE cod_ligacao = 5");
    ASSERT_EQ(sem.size(), 1);
    EXPECT_EQ(sem[0].textAt(0), "0000000000000000000");
    EXPECT_EQ(sem[0].textAt(1), "0000000000000000000");
    // The zero filling is for the readings only; a missing email stays NULL.
    EXPECT_TRUE(sem[0].at(2).isNull());
    const db::Rows com = contas().query("SELECT leitura1, leitura7 FROM VW_USUARIO WHERE cod_ligacao = 6");
    EXPECT_EQ(com[0].textAt(0), "0000001230120012024");
    EXPECT_EQ(com[0].textAt(1), "0000000000000000000");
}

// An older grid table is made again with its rows; its situation takes the default.
TEST_F(Bloco6000, AnOlderGridTableIsMadeAgainKeepingItsRows)
{
    ASSERT_EQ(roda("cc6000_CriaTabelas_GradeMista"), 0);
    contas().exec("DROP TABLE GradeMista_Grade");
    // The older form lacks the Situacao column. The step has to notice this and rebuild the table
    // with its two rows, which then take 'E'.
    contas().exec("CREATE TABLE GradeMista_Grade (Cod_gradeMista INTEGER NOT NULL, Grade INTEGER NOT NULL, "
                  "PRIMARY KEY (Cod_gradeMista, Grade))");
    contas().exec("INSERT INTO GradeMista_Grade (Cod_gradeMista, Grade) VALUES (1, 10), (1, 11)");
    contas().exec("DROP TABLE GradeMista_Usuario");
    // A leftover table with this name must be gone after the step, whatever its columns are.
    contas().exec("CREATE TABLE GradeMista_Operacao (x INTEGER)");
    ASSERT_EQ(roda("cc6000_CriaTabelas_GradeMista"), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GradeMista_Grade WHERE Situacao = 'E'").toInt(), 2);
    EXPECT_TRUE(contas().tableExists("GradeMista_Usuario"));
    EXPECT_FALSE(contas().tableExists("GradeMista_Operacao"));
    const Modelo base = linhaBase(schema::Banco::Contas);
    // The model holds this one table, so the comparison is about the rebuilt GradeMista_Grade
    // alone.
    Modelo so;
    so.tabelas = {*dobra(base, cadeia(schema::Banco::Contas), "6.0.00").tabela("GradeMista_Grade")};
    EXPECT_EQ(diferencas(contas(), so).join("\n").toStdString(), "");
}

TEST_F(Bloco6000, MenusGoInByGroupsAndSettingsAreConverted)
{
    // This menu is in place before the step runs. Afterwards mnuEnvioFichaComRegistro is absent,
    // while the menus of the other groups have gone in.
    contas().exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
                  "NomeForm, DescricaoMenu) VALUES ('Contas', 30, 90, 120, 0, 0, 0, 0, 'mnuOutro', 'FrmOutro', 'Outro')");
    grava("CONTROLE", 80, "N");
    ASSERT_EQ(roda("cc6000_CriaMenus"), 0);
    ASSERT_EQ(roda("cc6000_AjustaInscricaoMesAMes"), 0);
    // Returns a count and not a yes or no, so the 1 expected after the second run also proves that
    // no menu was duplicated.
    auto existe = [&](const char *nome) {
        return contas().scalar("SELECT COUNT(*) FROM menus WHERE NomeMenu = ?", {QString(nome)}).toInt();
    };
    EXPECT_EQ(existe("mnuEnvioFichaComRegistro"), 0);
    EXPECT_EQ(existe("mnuCadManobra"), 1);
    EXPECT_EQ(existe("mnuManobraListagem"), 1);
    EXPECT_EQ(existe("mnuOrdemdeReligacao_enviaospalm"), 1);
    EXPECT_EQ(le("CONTROLE", 80), "S");
    ASSERT_EQ(roda("cc6000_CriaMenus"), 0);
    EXPECT_EQ(existe("mnuCadManobra"), 1);
    // An empty setting is not converted; only the N above became S.
    grava("CONTROLE", 80, "");
    ASSERT_EQ(roda("cc6000_AjustaInscricaoMesAMes"), 0);
    EXPECT_EQ(le("CONTROLE", 80), "");
}

// The request code of the instalments comes from setting 18 when it is a number.
TEST_F(Bloco6000, AnInstalmentRequestCodeThatIsNotANumberStopsItsStep)
{
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    // The column is taken away first, since the step has nothing to create while it exists. Its
    // definition comes from the schema registry.
    removeColuna("CONTROLEPARC", *schema::registro().busca(schema::Banco::Contas, "CONTROLEPARC")->coluna("cod_requerimento"))
        ->executa(ctx);
    grava("CONTROLE", 18, "7; DELETE FROM USUARIO");
    // The answer is queued before the step runs, because the step shows its error box while it is
    // still executing.
    roteiro.responde(caixa::OK);
    // The step bears a 5.0.06 name but is found in etapasContas60(). Flag 2 keeps roda() from
    // committing, and the column is still missing afterwards.
    EXPECT_EQ(roda("cc5006_CriaCampo_CONTROLEPARC_cod_requerimento"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(
        QString::fromUtf8("Erro na criação do campo cod_requerimento na tabela ControleParc (Versão 5.0.06). ")));
    EXPECT_FALSE(contas().columnExists("CONTROLEPARC", "cod_requerimento"));
    grava("CONTROLE", 18, "7");
    EXPECT_EQ(roda("cc5006_CriaCampo_CONTROLEPARC_cod_requerimento"), 0);
    EXPECT_TRUE(contas().columnExists("CONTROLEPARC", "cod_requerimento"));
}

// An older survey with letters for its yes/no answers: 'S' 1, 'N' 0 (any
// case, trailing blanks aside), anything else 2; the rows, key and cycle
// stay. Run again, nothing changes.
TEST_F(Bloco6000, SurveyAnswersInLettersBecomeCodesAndTheRepeatChangesNothing)
{
    grava("CONTROLE", 152, "S");
    for (const char *c : {"inscricao_estadual VARCHAR(20)", "possui_fossa VARCHAR(1)", "possui_piscina VARCHAR(2) DEFAULT ''"})
        contas().exec(QString("ALTER TABLE RECAD_DADOS ADD COLUMN ") + c);
    for (const char *c : {"inscricao_estadual VARCHAR(20)", "possui_fossa VARCHAR(1)"})
        contas().exec(QString("ALTER TABLE DADOSADICIONAISUSUARIO ADD COLUMN ") + c);
    // The survey's own answer is NOT NULL since 4.0.07: its blank stands for the unanswered.
    const QVariant nulo;
    // Columns are possui_fossa, possui_piscina and fonte_propria; row l is connection l + 1.
    // Connection 2 has N, x, N and becomes 0, 2, 0; connection 4 has NULL, "s ", blank and becomes
    // 2, 1, 2.
    const QVariant respostas[][3] = {{"S", "n", "S"}, {"N", "x", "N"}, {"", nulo, " "}, {nulo, "s ", ""}};
    for (int l = 0; l < 4; ++l)
        rqtest::insereLinha(contas(), "RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", l + 1}, {"possui_fossa", respostas[l][0]},
                               {"possui_piscina", respostas[l][1]}, {"fonte_propria", respostas[l][2]}});
    contas().exec("DELETE FROM DADOSADICIONAISUSUARIO");
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, possui_fossa, fonte_propria) VALUES (1, 'S', 'N'), (2, NULL, 's')");
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    // The layout still calls the field a text of size 1. The step must change this along with the
    // column, to a number of size 0.
    contas().exec("INSERT INTO DadosAdicionaisUsuarioLayout (Indice, Campo, TipoDados, Tamanho) VALUES (1, 'fonte_propria', 'Texto', 1)");

    const QString dados = "SELECT cod_ligacao, possui_fossa, possui_piscina, fonte_propria, ciclo FROM RECAD_DADOS ORDER BY cod_ligacao";
    const QString adicionais = "SELECT possui_fossa, fonte_propria FROM DADOSADICIONAISUSUARIO ORDER BY cod_ligacao";
    // The second pass meets codes where the first met letters. Had it applied the letter rule
    // again, every 1 and 0 would fall under "anything else" and become 2.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(roda("cc6000_CriaCampos_RECAD_DADOS"), 0) << vez;
        QStringList linhas;
        for (const db::Row &r : contas().query(dados))
            linhas << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3), r.textAt(4)}.join("|");
        EXPECT_EQ(linhas.join("; "), "1|1|0|1|1; 2|0|2|0|1; 3|2|2|2|1; 4|2|1|2|1") << vez;
        linhas.clear();
        for (const db::Row &r : contas().query(adicionais))
            linhas << r.textAt(0) + "|" + r.textAt(1);
        EXPECT_EQ(linhas.join("; "), "1|0; 2|1") << vez;
        EXPECT_EQ(contas().scalar("SELECT TipoDados || '|' || Tamanho FROM DadosAdicionaisUsuarioLayout").toString(),
                  QString::fromUtf8("Número|0"));
        for (const char *t : {"RECAD_DADOS", "DADOSADICIONAISUSUARIO"}) {
            // Reads the columns from the database itself. Both end up not nullable and
            // possui_fossa has default 2, while fonte_propria has none, so inserts must supply it.
            const auto fossa = colunaAtual(contas(), t, "possui_fossa")->coluna;
            const auto fonte = colunaAtual(contas(), t, "fonte_propria")->coluna;
            EXPECT_NE(fossa.tipo.kind, schema::Kind::VarChar) << t;
            EXPECT_TRUE(fossa.notNull && fonte.notNull) << t;
            EXPECT_EQ(padraoNormalizado(fossa.padrao), "2") << t;
            EXPECT_EQ(fonte.padrao, "") << t << " without a default";
        }
        EXPECT_EQ(leTabela(contas(), "RECAD_DADOS")->chave, (QStringList{"num_arq", "ano_arq", "tipo_reg", "cod_ligacao", "ciclo"}));
    }
    // No copy of the rows under this name may remain after the conversion.
    EXPECT_FALSE(contas().tableExists("RECAD_DADOS_BAK_RECAD"));
    EXPECT_EQ(roteiro.quantas(), 0);
}

// After the block on the database of the version before it, the block's
// check (it asks nothing of this version) passes with no log line.
TEST_F(Bloco6000, TheChecksPassAfterTheBlock)
{
    grava("CONTROLE", 152, "S");
    ASSERT_EQ(rodaBloco(), 0);
    // Set before the check, so the program folder is the test's own directory when the log path is
    // worked out.
    rq::estado().DirExe_Vandrel = dir.path();
    EXPECT_TRUE(Valida_Conversao(0, 6000));
    EXPECT_FALSE(QFile::exists(caminhoLogConversao()));
    // All three fields must be in the layout, with display positions running from 13 to 39; one
    // query brings count, lowest and highest together.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) || '|' || MIN(OrdemVisualizacao) || '|' || MAX(OrdemVisualizacao) FROM "
                              "DadosAdicionaisUsuarioLayout WHERE Campo IN ('inscricao_estadual', 'tipo_morador', 'lanc_esg_outrasFontes')")
                  .toString(),
              "3|13|39");
    EXPECT_EQ(roteiro.quantas(), 0);
}
