/*
 * Takes a freshly built accounts database back to 6.0.29 and upgrades it again, comparing the
 * result with a dump made before the undoing. Tests run either the whole conversion, through
 * converte, or one named step in its own transaction, through roda. Both report through a flag
 * that stays 0 on success. The version row decides which blocks a conversion runs, so the fixture
 * writes it last. Tests also change the step registry, the injected inconsistency and the program
 * state, which live outside the fixture, so whatever a test changes there can matter to the next
 * one.
 */
#include "upgrade/etapas_contas_603.h"
#include "blocos_contas_apoio.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/comparador.h"
#include "upgrade/conversao.h"
#include "upgrade/validacao.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

using namespace upgrade;

namespace {

// A fresh pair brought back to 6.0.29 for everything blocks 6.0.30 and 6.0.31
// touch: their operations undone, newest first. Steps of other blocks that
// these blocks call again, not built here, pass as no-ops.
class Blocos603 : public rqtest::BancoTeste {
    // Being a member, it covers SetUp, the test body and TearDown alike.
    rqtest::CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    // The order matters: dump first, then fill the step registry, drop the views, undo the blocks,
    // make the remaining views again and write the version.
    void SetUp() override
    {
        BancoTeste::SetUp();
        // Taken before anything is undone, since this text is what an upgraded database must
        // equal.
        fresco = dump();
        // Lines from 6029 on are enough, as the tests start at 6.0.29. Names starting with '@' are
        // not looked up as steps, and a step already registered keeps its real code.
        for (const LinhaCadeia &l : cadeiaContas())
            if (numeroConversao(l.versao) >= 6029)
                for (const Item &i : l.passos)
                    if (!i.nome.startsWith('@') && !procuraEtapa(i.nome))
                        registraEtapa(i.nome, [](int &, int, const QString &) {});
        Contexto ctx{contas(), nullptr, "CONTAS", true};
        // PostgreSQL keeps a "SELECT *" view's columns as they were: such views
        // go first and those the blocks do not make come back over the tables
        // as the undoing leaves them.
        QStringList daqui;
        // Collects the names of the views these blocks make. In "cria visão VW_X" the parts split
        // at blanks are 0 "cria", 1 "visão" and 2 "VW_X", so section(' ', 2) gives the name.
        for (const Bloco &b : {blocoContas6030(), blocoContas6031()})
            for (const Op &op : b.ops)
                if (op->descricao().startsWith(QString::fromUtf8("cria visão ")))
                    daqui << op->descricao().section(' ', 2);
        // Views dropped here that no operation of the two blocks makes; the upgrade would not
        // bring them back, so SetUp must.
        QStringList refazer;
        for (const schema::Visao &v : schema::registro().visoes())
            if (v.banco == schema::Banco::Contas && v.sql.startsWith("SELECT * FROM") && contas().viewExists(v.nome)) {
                contas().exec("DROP VIEW " + v.nome);
                if (!daqui.contains(v.nome))
                    refazer << v.nome;
            }
        // Block 6.0.31 goes before 6.0.30 and each list runs from its end, so an operation is
        // undone while what it was built upon still stands. The int index lets an empty list start
        // at -1 and skip the loop.
        for (const Bloco &b : {blocoContas6031(), blocoContas6030()})
            for (int i = int(b.ops.size()) - 1; i >= 0; --i)
                rqtest::desfaz(ctx, b.ops[i]);
        // Must follow the undoing: made earlier, these views would hold columns that the undoing
        // takes from their tables.
        for (const QString &v : refazer)
            criaVisao(schema::Banco::Contas, v)->executa(ctx);
        // The conversion chooses its blocks from this row, which would otherwise still name the
        // fresh installation's version.
        versao("6.0.29");
    }
    // Registrations go through free functions and not through the fixture, so the no-ops and any
    // step a test replaced have to be taken back here.
    void TearDown() override
    {
        restauraEtapas();
        BancoTeste::TearDown();
    }
    // Index 22 of CONTROLE holds the database version, in the dotted form.
    void versao(const QString &v) { grava("CONTROLE", 22, v); }
    // The first argument of LeGrava_ControleTelas chooses between reading (false) and writing
    // (true).
    QString le(const QString &tela, int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice); }
    void grava(const QString &tela, int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    // The connection is opened again after the run, so that the caller's checks can query it
    // whether the conversion succeeded or stopped.
    bool converte(int &flag)
    {
        const bool r = ConverteBancoContas(flag, "CONTAS", 0);
        contas().open();
        return r;
    }
    // One step in a transaction of its own, committed when the flag stays 0.
    int roda(const QString &nome, int modo = 0)
    {
        // The name must be registered, because the result of the lookup is called directly.
        int flag = 0;
        db::Transaction t(contas());
        (*procuraEtapa(nome))(flag, modo, "CONTAS");
        // With any other flag the transaction leaves scope uncommitted, so a failed step's work is
        // not kept.
        if (flag == 0)
            t.commit();
        return flag;
    }
    QString dump() { return rqtest::dumpContas(contas()); }
    static std::string difere(const QString &a, const QString &b) { return rqtest::difereLinhas(a, b); }
    // Dump of the fresh installation, the expected text after a full upgrade.
    QString fresco;
    // Collects the message boxes shown during a test and supplies prepared answers; a run without
    // trouble leaves it empty.
    caixa::Roteiro roteiro;
};

} // namespace

// Both blocks from 6.0.29 leave the fresh installation's schema and rows,
// every check passing; block 6.0.31 again changes nothing.
TEST_F(Blocos603, FromTheVersionBeforeBothBlocksLeaveWhatAFreshInstallationHoldsAndARepeatChangesNothing)
{
    // Guards the test itself: if the undoing had changed nothing, the comparison after the upgrade
    // would pass without proving anything.
    ASSERT_NE(dump(), fresco);
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    // Compares the texts and not their number, so a failure prints what the boxes said.
    EXPECT_EQ(roteiro.textos().join("\n").toStdString(), "");
    EXPECT_EQ(le("CONTROLE", 22), "6.0.31");
    EXPECT_EQ(le("RELEASE_SYS", 1), rq::estado().BuildSistema);
    // The registry comparison covers the schema; the dump comparison after it also covers the
    // rows.
    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    EXPECT_EQ(difere(fresco, dump()), "");

    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(difere(fresco, dump()), "");
    // The script is not cleared between the runs, so this zero counts for both.
    EXPECT_EQ(roteiro.quantas(), 0);
}

// A failure at a step of 6.0.31 takes that block back: 6.0.30 stays with
// its work. Above 6.0.31 no version block runs, the view check and the
// release still do.
TEST_F(Blocos603, AFailureInBlock6031LeavesTheDatabaseAt6030)
{
    // Prepares the answer for the box that the failing step leads to.
    roteiro.responde(caixa::OK);
    // Takes the place of the real step. It creates its table before failing, so the table's
    // absence afterwards shows a rollback and not merely a step that did nothing.
    registraEtapa("cc6031_CriaTabela_Lixo12", [](int &flag, int, const QString &) {
        cc().exec("CREATE TABLE Lixo12 (Tipo INTEGER)");
        flag = 2;
    });
    int flag = 0;
    EXPECT_FALSE(converte(flag));
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(le("CONTROLE", 22), "6.0.30");
    // This table and the column checked next come from 6.0.30, which was committed before the
    // failure.
    EXPECT_TRUE(contas().tableExists("GradeLeit"));
    EXPECT_TRUE(contas().columnExists("MaquinaCartao", "banco"));
    EXPECT_FALSE(contas().tableExists("Lixo12"));
    EXPECT_FALSE(contas().columnExists("DA_CONTROLE", "LimiteDevedores"));
}

// A check that finds an inconsistency after 6.0.30 stops the chain there:
// 6.0.30 stays, 6.0.31 and the work after the chain do not run, the box
// names the kept log.
TEST_F(Blocos603, AValidationFailureAfter6030Skips6031)
{
    // The conversion log goes to this folder, so the search below finds the log of this run and no
    // older one.
    QTemporaryDir pasta;
    rq::estado().DirExe_Vandrel = pasta.path();
    // The fresh installation already holds this row; without the deletion, the empty value
    // expected below could not show that the release was not written.
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'RELEASE_SYS'");
    // Makes the check after block 6030 report a problem although the database is sound.
    teste::defineInconsistencia(0, 6030);
    int flag = 0;
    const bool chegou = converte(flag);
    // Cleared before the assertions, since a failing ASSERT leaves the test at once and would
    // carry the inconsistency into later tests.
    teste::defineInconsistencia(0, 0);
    EXPECT_FALSE(chegou);
    // A failed check gives flag 1, unlike the 2 that the failing step sets in the test above.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(le("CONTROLE", 22), "6.0.30");
    EXPECT_FALSE(blocosExecutados().isEmpty());
    EXPECT_TRUE(blocosExecutados().last().startsWith("6.0.30")) << blocosExecutados().join(", ").toStdString();
    EXPECT_TRUE(contas().tableExists("GradeLeit"));
    EXPECT_FALSE(contas().columnExists("DA_CONTROLE", "LimiteDevedores"));
    EXPECT_EQ(le("RELEASE_SYS", 1), "");
    const QStringList logs = QDir(pasta.path()).entryList({"LOG_CONVERSAO_*.log"}, QDir::Files);
    // An ASSERT, because the path check below takes the first entry of this list.
    ASSERT_EQ(logs.size(), 1);
    ASSERT_GE(roteiro.quantas(), 1);
    // The box shows the path with the platform's separators, while filePath joins with '/'.
    EXPECT_TRUE(roteiro.ultima().texto.contains(QDir::toNativeSeparators(QDir(pasta.path()).filePath(logs.front()))))
        << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
}

// Upgrades fully, then moves the version past the chain and removes the view and the release row,
// so that their return can come only from the second run.
TEST_F(Blocos603, AboveTheLastVersionOnlyTheViewCheckAndTheReleaseRun)
{
    int flag = 0;
    ASSERT_TRUE(converte(flag));
    versao("6.0.32");
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'RELEASE_SYS'");
    contas().exec("DROP VIEW VW_ESPELHO_CONTA_IMP");
    EXPECT_TRUE(converte(flag));
    // The version counts as 6032, which lies within this block's range of 0 to 32767, so it still
    // runs; the blocks of the chain proper do not.
    EXPECT_EQ(blocosExecutados(), QStringList{"6.0.31 0-32767"}) << "our own block alone";
    EXPECT_TRUE(contas().viewExists("VW_ESPELHO_CONTA_IMP"));
    EXPECT_EQ(le("RELEASE_SYS", 1), rq::estado().BuildSistema);
    // The higher version is kept and not set back to 6.0.31.
    EXPECT_EQ(le("CONTROLE", 22), "6.0.32");
}

// A column the bill table gained reaches the print view (PostgreSQL fixes a
// view's columns when it is made).
TEST_F(Blocos603, TheBillViewIsMadeAgainWhenTheTableGainedAColumn)
{
    int flag = 0;
    ASSERT_TRUE(converte(flag));
    // Added after the view was made, so the view does not yet carry it on PostgreSQL.
    contas().exec("ALTER TABLE Espelho_conta ADD COLUMN ColunaNovaTeste INTEGER");
    EXPECT_EQ(roda("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(contas().columnExists("VW_ESPELHO_CONTA_IMP", "ColunaNovaTeste"));
    // A second run finds the view up to date and must leave the new column in it.
    EXPECT_EQ(roda("cc6031_VerificaView_VW_ESPELHO_CONTA_IMP"), 0);
    EXPECT_TRUE(contas().columnExists("VW_ESPELHO_CONTA_IMP", "ColunaNovaTeste"));
}

// Codes 1, 2, 30 of a small-integer column become "01", "02", "30" under the
// key, the four codes join; a leftover work table goes first.
TEST_F(Blocos603, ReturnCodesBecomeTextOfTwoDigitsAndTheFourCodesJoin)
{
    for (int c : {1, 2, 30})
        contas().exec("INSERT INTO Msg_Febraban (cod_msg_febraban, mensagem) VALUES (?, ?)", {c, QString("m%1").arg(c)});
    // Has the name of the step's own work table but another shape, so the step cannot build on it
    // and must remove it.
    contas().exec("CREATE TABLE _tmp_Msg_Febraban_new (x INTEGER)");
    EXPECT_EQ(roda("cc6031_VerificaCampo_Msg_Febraban"), 0) << roteiro.textos().join("\n").toStdString();
    QStringList codigos;
    for (const db::Row &r : contas().query("SELECT cod_msg_febraban FROM Msg_Febraban ORDER BY cod_msg_febraban"))
        codigos << r.textAt(0);
    // The three converted codes and the added 78, AA, AB and BD, in text order with digits before
    // letters.
    EXPECT_EQ(codigos.join(" ").toStdString(), "01 02 30 78 AA AB BD");
    EXPECT_EQ(leTabela(contas(), "Msg_Febraban")->chave, QStringList{"cod_msg_febraban"});
    EXPECT_FALSE(contas().tableExists("_tmp_Msg_Febraban_new"));
    EXPECT_EQ(roda("cc6031_VerificaCampo_Msg_Febraban"), 0);
    // Still 3 + 4 = 7: the repeated run adds none of the four codes twice.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Msg_Febraban").toInt(), 7);
}

// One kind of economy names the category, while a mix or none gives OUTROS. A federal department
// overrides this, but only in the city named by the setting.
TEST_F(Blocos603, TheConnectionCategoryFollowsTheEconomiesAndTheFederalDepartments)
{
    contas().exec("DELETE FROM Controle");
    // The blanks and the mixed case are deliberate: the city must still match "VILA NOVA" in the
    // setting.
    contas().exec("INSERT INTO Controle (cod_controle, Cidade) VALUES (1, ' Vila Nova ')");
    rq::LeGrava_ControleTelas(true, "SysKVTContas", "INSTALACAO", kIndiceCidadePubFederal, "VILA NOVA");
    struct Caso {
        // dom and com are numbers of economies; secretaria is a department code, where 0 means
        // that no department row is inserted.
        int cod, dom, com, secretaria;
        const char *esperada;
    };
    // Cases 5 and 6 have the same economies and differ only in the department: 18 counts as
    // federal, 14 does not.
    const Caso casos[] = {{1, 2, 0, 0, "DOMICILIAR"}, {2, 1, 1, 0, "OUTROS"}, {3, 0, 0, 0, "OUTROS"},
                          {4, 0, 3, 0, "COMERCIAL"},  {5, 1, 0, 18, "PUB FEDERAL"}, {6, 1, 0, 14, "DOMICILIAR"}};
    for (const Caso &c : casos) {
        contas().exec("INSERT INTO Usuario (cod_ligacao, economia_dom, economia_com, economia_ind, economia_pub, economia_out) "
                      "VALUES (?, ?, ?, 0, 0, 0)",
                      {c.cod, c.dom, c.com});
        if (c.secretaria)
            contas().exec("INSERT INTO Usuario_secretarias (Cod_ligacao, Cod_secretaria) VALUES (?, ?)", {c.cod, c.secretaria});
    }
    EXPECT_EQ(roda("cc6030_CriaFuncao_func_CategoriaLigacao"), 0);
    for (const Caso &c : casos)
        EXPECT_EQ(categoriaLigacao(contas(), c.cod).toStdString(), c.esperada) << c.cod;
    // A connection that does not exist gives a dash, not OUTROS.
    EXPECT_EQ(categoriaLigacao(contas(), 99).toStdString(), "-");
    // With another city the department no longer counts, so connection 5 falls back to its single
    // domestic economy.
    contas().exec("UPDATE Controle SET Cidade = 'OUTRA'");
    EXPECT_EQ(categoriaLigacao(contas(), 5).toStdString(), "DOMICILIAR");
}

// The receiver settings take the company's name and city without accents,
// cut; the txID pattern follows the PIX bank when the static switch is on.
TEST_F(Blocos603, PixSettingsAreFilledWhenBlankOnly)
{
    contas().exec("DELETE FROM Controle");
    contas().exec("INSERT INTO Controle (cod_controle, nome_empresa, Cidade) VALUES (1, ?, ?)",
                  {QString::fromUtf8("Companhia de Água e Saneamento de São José"), QString::fromUtf8("São José dos Açores do Sul")});
    struct Caso {
        // sw is the static switch and banco the PIX bank; antes7 and antes5 are the values before
        // the steps, esp7 and esp5 those expected after them.
        const char *sw, *banco, *antes7, *antes5, *esp7, *esp5;
    };
    // In turn: the two patterns, 2 and 1, chosen by bank; values already set, which stay; and a
    // lower-case "sim", which does not count as on, so index 7 stays blank while the name is still
    // filled in.
    const Caso casos[] = {
        {"SIM", "341001", "", "", "2", "Companhia de Agua e Sanea"},
        {"SIM", "001002", "", "", "1", "Companhia de Agua e Sanea"},
        {"SIM", "341001", "1", "Outro", "1", "Outro"},
        {"sim", "341001", "", "", "", "Companhia de Agua e Sanea"},
    };
    for (const Caso &c : casos) {
        // Clears what the previous case left. Index 6 gets no row at all, so its check also shows
        // that a missing row is filled like a blank one.
        for (int i : {1, 5, 6, 7})
            contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_PIX' AND Indice = ?", {i});
        grava("CONTROLE", 304, c.sw);
        grava("CONTROLE_PIX", 1, c.banco);
        grava("CONTROLE_PIX", 7, c.antes7);
        grava("CONTROLE_PIX", 5, c.antes5);
        for (const char *e : {"cc7001_Cria_imgQRCode_ESPELHO_CONTA", "cc7001_Cria_InfoAdicPIX_ESPELHO_CONTA"})
            EXPECT_EQ(roda(e), 0);
        EXPECT_EQ(le("CONTROLE_PIX", 7).toStdString(), c.esp7) << c.sw << c.banco;
        // The name is cut at 25 characters after its accents are removed, and the city, at index
        // 6, at 15.
        EXPECT_EQ(le("CONTROLE_PIX", 5).toStdString(), c.esp5) << c.sw << c.banco;
        EXPECT_EQ(le("CONTROLE_PIX", 6).toStdString(), "Sao Jose dos Ac");
    }
}

// The bills' QR-code text comes as the registry declares it (nullable,
// nothing filled in); a second run finds it and does nothing.
TEST_F(Blocos603, TheBillQrCodeColumnIsAddedOnce)
{
    // Shows that the undoing removed the column, so the first run really has something to add.
    ASSERT_FALSE(contas().columnExists("ESPELHO_CONTA", "qrCode"));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(roda("cc6031_CriaCampo_Espelho_Conta_qrCode"), 0);
        const auto c = colunaAtual(contas(), "ESPELHO_CONTA", "qrCode");
        ASSERT_TRUE(c.has_value());
        // Compared with the registry and not with a type written here, so the test follows the
        // declaration.
        EXPECT_EQ(c->coluna.tipo, colunaRegistrada("ESPELHO_CONTA", "qrCode").tipo);
        EXPECT_FALSE(c->coluna.notNull);
    }
    EXPECT_EQ(roteiro.quantas(), 0);
}

// 3 of 4 visited gives 75, 2 of 3 gives 66, 's' counts as visited, a grid
// without returns shows its sent rows as the difference.
TEST_F(Blocos603, TheGridMonitorCountsVisitsOfEachGrid)
{
    int flag = 0;
    ASSERT_TRUE(converte(flag)) << roteiro.textos().join("\n").toStdString();
    // Sends n rows to a grid, with codes from 0 to n - 1.
    const auto envia = [&](int grade, int n) {
        for (int i = 0; i < n; ++i)
            rqtest::insereLinha(contas(), "GradeLeit_A11", {{"Grade", grade}, {"Data_ref", "202401"}, {"Cod_gradeMista", 0}, {"Indice", 1},
                                             {"Codigo", QString::number(i)}});
    };
    // Returns one row for each visit mark, numbered from 0 like the sent rows, so that each return
    // belongs to a row sent.
    const auto volta = [&](int grade, const QStringList &visitas) {
        int i = 0;
        for (const QString &v : visitas)
            rqtest::insereLinha(contas(), "GradeLeit_D01", {{"Grade", grade}, {"Data_ref", "202401"}, {"Cod_gradeMista", 0}, {"Indice", 1},
                                             {"codigo", QString::number(i++)}, {"efetuouVisita", v}});
    };
    envia(1, 4);
    volta(1, {"S", "S", "s", "N"});
    envia(2, 3);
    volta(2, {"S", "S", "N"});
    envia(3, 5);
    QStringList linhas;
    // The percentage is read as a number and added in its own arg call, so it prints as 75 however
    // many decimals the database gives.
    for (const db::Row &r : contas().query("SELECT grade, registros_enviados, diferenca_envio_recebimento, total_retornado, visitados, "
                                           "nao_visitados, percentual_visita FROM VW_Grade_Monitor_01 ORDER BY grade"))
        linhas << QString("%1 %2 %3 %4 %5 %6 %7")
                      .arg(r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3), r.textAt(4), r.textAt(5))
                      .arg(r.at(6).toDouble());
    // Grid 2 has 2 of 3 visited, 66.67 cut to 66 and not rounded to 67. Grid 3 has 5 sent and none
    // returned, so its difference is 5 and its percentage 0, without a division by zero.
    EXPECT_EQ(linhas.join("; ").toStdString(), "1 4 0 4 3 1 75; 2 3 0 3 2 1 66; 3 5 5 0 0 0 0");
    EXPECT_EQ(le("GradeFaturamento", 1), "95");
}

// Without the channel column the old places get their code as text and the
// other eleven join; with it nothing is added.
TEST_F(Blocos603, PaymentPlacesComeWithTheTableAndWithTheChannelColumnOnly)
{
    EXPECT_EQ(roda("cc6031_CriaCampos_CodLocal_arrecadPagto"), 0);
    // The 7 old places and the 11 new ones.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Local_ArrecadPagto").toInt(), 18);
    EXPECT_EQ(contas().scalar("SELECT FormaArrecadacaoFebraban FROM Local_ArrecadPagto WHERE CodLocal_arrecadPagto = 7").toString(), "7");
    EXPECT_EQ(contas().scalar("SELECT FormaArrecadacaoFebraban FROM Local_ArrecadPagto WHERE CodLocal_arrecadPagto = 18").toString(), "i");
    // Leaves places 1 and 2. The channel column now exists, so the next run must not bring back
    // the other sixteen.
    contas().exec("DELETE FROM Local_ArrecadPagto WHERE CodLocal_arrecadPagto > 2");
    EXPECT_EQ(roda("cc6031_CriaCampos_CodLocal_arrecadPagto"), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Local_ArrecadPagto").toInt(), 2);
}

TEST_F(Blocos603, TheReconnectionBillingDaysTakeTwoDigitsAtLeast)
{
    // 5 is padded to "05", while 120 keeps its three digits: two is a minimum width, not a cut.
    for (const auto &c : QVector<QPair<int, QString>>{{5, "05"}, {120, "120"}}) {
        contas().exec("DELETE FROM Controle");
        contas().exec("INSERT INTO Controle (cod_controle, QtdeMinFatLigNova) VALUES (1, ?)", {c.first});
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'QtdeMinFatReligacao'");
        EXPECT_EQ(roda("cc7007_config_QtdeMinFatReligacao"), 0);
        EXPECT_EQ(le("QtdeMinFatReligacao", 1), c.second);
        // Were the step to write again, the setting would become "07".
        contas().exec("UPDATE Controle SET QtdeMinFatLigNova = 7");
        EXPECT_EQ(roda("cc7007_config_QtdeMinFatReligacao"), 0);
        EXPECT_EQ(le("QtdeMinFatReligacao", 1), c.second) << "a value set stays";
    }
}

// The court-filing table made by the step has its competence NOT NULL; an
// older one without it gets it nullable (its rows hold NULL there) and the
// competence text '' in every row.
TEST_F(Blocos603, TheCompetenceOfTheCourtFilingsIsNotNullOnlyWhereTheStepMakesTheTable)
{
    ASSERT_FALSE(contas().tableExists("DA_Certidao_protocolar"));
    EXPECT_EQ(roda("cc6031_CriaTabelas_CNJ"), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(colunaAtual(contas(), "DA_Certidao_protocolar", "Competencia")->coluna.notNull);

    Contexto x{contas(), nullptr, "CONTAS", true};
    // Replaces the new table with an older form that lacks both columns whose names start with
    // Competencia, then gives it a row for the step to keep.
    apagaTabela(registrada("DA_Certidao_protocolar"))->executa(x);
    schema::Tabela antiga = registrada("DA_Certidao_protocolar");
    antiga.colunas.removeIf([](const schema::Coluna &c) { return c.nome.startsWith("Competencia"); });
    criaTabela(antiga)->executa(x);
    contas().exec("INSERT INTO DA_Certidao_protocolar (Cod_Protocolar, Dt_envio, Dt_ajuizamento, Operador, Cod_ligacao, "
                  "idConsultante, senhaConsultante, Jurisdicao, Classe, Assunto, valorcausa, Num_cda, sufixoArquivos) "
                  "VALUES (1, ?, '20240105', 'op', 7, 'u', 's', 1, 2, 3, 10, 5, 'x')",
                  {QDateTime(QDate(2024, 1, 5), QTime(0, 0))});
    EXPECT_EQ(roda("cc6031_CriaTabelas_CNJ"), 0) << roteiro.textos().join("\n").toStdString();
    const auto competencia = colunaAtual(contas(), "DA_Certidao_protocolar", "Competencia");
    ASSERT_TRUE(competencia);
    EXPECT_FALSE(competencia->coluna.notNull);
    // The expected "NULL|" reads as a NULL competence followed by an empty text. Had
    // CompetenciaTxt been NULL, the whole concatenation would be NULL and the check would fail.
    EXPECT_EQ(contas().scalar("SELECT COALESCE(CAST(Competencia AS VARCHAR(10)), 'NULL') || '|' || CompetenciaTxt "
                              "FROM DA_Certidao_protocolar").toString(),
              "NULL|");
}
