// The closing window's frame: opening and closing settings, the reset, the
// tabs an order's type asks for, and the closing permission.

#include "baixa_teste.h"
#include "common/digitos.h"
#include "common/entradas_adicionais.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include "common/janelas.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace rq;
using namespace rqtest;

// Adds to BaixaTeste what these tests repeat: loading an order through the window's own search,
// reading the controls the closing permission governs and listing the visible tabs. Rows and
// settings are seeded before abre(), because the opening reads the settings, and the order must
// exist before carrega() looks it up.
class JanelaBaixa : public BaixaTeste {
public:
    // Builds the search key from the order padded to six digits, the year and the check digit: 12
    // and 3 give "00001220243". The year is fixed, so an order to be loaded this way must be
    // seeded in 2024.
    void carrega(int numOS = 12, int dv = 3)
    {
        buscaOS(zeros(numOS, 6) + "2024" + QString::number(dv));
    }
    // The position carries the meaning: expected vectors are compared element by element, so this
    // order must stay the same as in CasoPermissao::botoes.
    std::vector<bool> botoes() const
    {
        return {janela->CmdAtualizar->isEnabled(), janela->CmdAdicionar->isEnabled(), janela->CmdRemover->isEnabled(),
                janela->CmbDeferimento->isEnabled()};
    }
    // Returns tab positions, not names. A hidden tab keeps its index, so hiding one does not shift
    // the others, but inserting or moving a tab changes every expected list.
    QList<int> abasVisiveis() const
    {
        QList<int> v;
        for (int i = 0; i < janela->Tabela->count(); ++i)
            if (janela->Tabela->isTabVisible(i))
                v << i;
        return v;
    }
};

TEST(LimparVirgula, TheRightmostSeparatorIsTheDecimalPoint)
{
    // With both separators present the last one wins: "1.234,56" loses its dot and the comma
    // becomes the point. The same rule makes "1.234.567" into 1234.567 and leaves "1.000" as one
    // with three decimals, not a thousand.
    const std::vector<std::tuple<QString, QString, bool>> casos = {
        {"1.234,56", "1234.56", true}, {"1,5", "1.5", true},   {"1.234.567", "1234.567", true},
        {"12", "12", false},           {"", "", false},        {",5", ".5", true},
        {"1.000", "1.000", true}};
    for (const auto &[entrada, saida, tinha] : casos) {
        // Starts as the opposite of the expected answer, so the function has to write the flag in
        // both cases; leaving it untouched fails.
        bool t = !tinha;
        EXPECT_EQ(FrmOS_Baixa::limparVirgula(entrada, &t), saida) << entrada.toStdString();
        EXPECT_EQ(t, tinha) << entrada.toStdString();
    }
}

TEST(MesSeguinteBaixa, TheMonthAfterTheLastClosing)
{
    // December must carry into the year, and an empty date must stay empty instead of becoming a
    // made-up month.
    EXPECT_EQ(baixa::MesSeguinte("202412"), "202501");
    EXPECT_EQ(baixa::MesSeguinte("202501"), "202502");
    EXPECT_EQ(baixa::MesSeguinte(""), "");
    // The comparison is sensitive to case: "Não" still keeps the dates, and only the fully
    // upper-case "NÃO" or an empty value turns that off among these inputs.
    EXPECT_TRUE(baixa::MantemDatas(u8("Não")));
    EXPECT_TRUE(baixa::MantemDatas("SIM"));
    EXPECT_FALSE(baixa::MantemDatas(u8("NÃO")));
    EXPECT_FALSE(baixa::MantemDatas(""));
}

TEST_F(JanelaBaixa, WithoutAControlRowTheOpeningTakesTheDefaults)
{
    // Both settings hold the same lower-case "sim", so the two flags checked below differ only by
    // how each one is compared.
    r("CONTROLE", 33, "sim");
    r("CONTROLE", 16, "sim");
    insere(contas(), "Reservatorio", {{"reservatorio", 1}});
    abre();
    EXPECT_EQ(janela->vTipoRotaLeit, "1");
    EXPECT_EQ(janela->vNivelIntegSist, 0);
    EXPECT_EQ(janela->vSugereMapaCad, "N");
    EXPECT_EQ(janela->vOSDivideNatureza, "N");
    EXPECT_TRUE(janela->vData_RefProc.isEmpty());
    EXPECT_FALSE(janela->vEnterAvanca);      // exact comparison
    EXPECT_TRUE(janela->vReqControle016);    // upper-cased comparison
    EXPECT_FALSE(janela->vTemReservatorios); // one reservoir only
    EXPECT_FALSE(janela->chkManterData->isChecked());
}

TEST_F(JanelaBaixa, TheOpeningReadsTheControlRowOnce)
{
    // The last closing, 202412, is deliberately a December: the reference month expected below is
    // 202501, the month after it, across the turn of the year.
    insere(contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech", "202412"}, {"Tipo_Rota_Leit", "2"},
                                  {"nivel_integ_sist", "1"}, {"SugestaoMapaCad", "S"}, {"OS_divide_natureza", "X"}});
    // Mixed case on purpose: this is not the exact "NÃO", so the keep-dates box must come up
    // checked.
    r("CONTROLE", 26, u8("Não"));
    c("CONTROLE", 187, "12");
    // Two reservoirs are needed for the flag to turn true; the test before this one shows that a
    // single row leaves it false.
    insere(contas(), "Reservatorio", {{"reservatorio", 1}});
    insere(contas(), "Reservatorio", {{"reservatorio", 2}});
    abre();
    EXPECT_TRUE(janela->vTemReservatorios);
    EXPECT_EQ(janela->vData_RefProc, "202501");
    EXPECT_EQ(janela->vTipoRotaLeit, "2");
    EXPECT_EQ(janela->vNivelIntegSist, 1);
    EXPECT_EQ(janela->vOSDivideNatureza, "X");
    EXPECT_EQ(janela->vTipoReqOSTipo1, 12);
    EXPECT_TRUE(janela->chkManterData->isChecked());
}

TEST_F(JanelaBaixa, TheFirstOpeningEndsOnTheOldNumberSearchAndTheBoxFallsBackToTheOrderNumber)
{
    abre();
    EXPECT_TRUE(janela->OptPorOS_Antiga->isChecked());
    // isVisibleTo asks whether the option would show if the window were shown, so the answer does
    // not depend on the window really being on screen.
    EXPECT_FALSE(janela->OptPorOS_Antiga->isVisibleTo(janela)); // no renumbered orders
    // The handler is called directly, so the test needs no real keyboard focus. It must move the
    // choice away from an option the user cannot see.
    janela->MskNum_OS_GotFocus();
    EXPECT_TRUE(janela->OptPorOS->isChecked());
}

TEST_F(JanelaBaixa, ClosingRemembersTheChoicesAndDropsTheWorkTable)
{
    abre();
    // Opening makes no table: a run of returns makes it when it needs it.
    EXPECT_TRUE(janela->vTabelaTemporaria.isEmpty());
    janela->criaTabelaCritica();
    // The name is copied now because the window that holds it is gone after fecha(), and the check
    // that the table was dropped still needs it.
    const QString tabela = janela->vTabelaTemporaria;
    ASSERT_FALSE(tabela.isEmpty());
    EXPECT_TRUE(req().tableExists(tabela));
    janela->OptPorReq_Click();
    janela->OptPorEquipe->setChecked(true);
    janela->ChkManterEquipeSel->setChecked(true);
    janela->ChkHabilitarOSrelacionada->setChecked(false);
    fecha();
    EXPECT_FALSE(req().tableExists(tabela));
    EXPECT_EQ(lido("OSBAIXA", 1), "REQ");
    EXPECT_EQ(lido("OSBAIXA", 2), "S");
    EXPECT_EQ(lido("OSBAIXA", 3), "S");
    EXPECT_EQ(lido("OSBAIXA", 4), "N");
    // A new opening reads the rows just written, which proves that the saved values are also
    // understood when read back.
    abre();
    EXPECT_TRUE(janela->OptPorReq->isChecked());
    EXPECT_TRUE(janela->OptPorEquipe->isChecked());
    EXPECT_TRUE(janela->ChkManterEquipeSel->isChecked());
}

// Another workstation in the middle of a save (its transaction holds the
// settings rows, and on SQLite both files) keeps neither the opening nor a
// closing that changed no choice waiting: neither writes anything.
TEST_F(JanelaBaixa, OpeningAndClosingWithTheChoicesUnchangedWaitOnNoOtherWorkstation)
{
    // The stored choices are the ones the window will open with, so at closing there is no
    // difference to write.
    r("OSBAIXA", 1, "REQ");
    r("OSBAIXA", 2, "S");
    r("OSBAIXA", 3, "N");
    r("OSBAIXA", 4, "N");
    SegundaEstacao outra(params);
    // Setting valor to itself takes the write lock without changing any data, so the values read
    // at the end are still the seeded ones.
    outra.segura("CONTAS", [](db::Connection &c) {
        c.exec("UPDATE ControleTelas SET valor = valor WHERE upper(tela) = 'OSBAIXA'");
    });
    caixa::Roteiro roteiro;
    QElapsedTimer relogio;
    relogio.start();
    abre();
    // Checked while the other workstation still holds its lock: the stored "REQ" was really read,
    // not skipped or replaced by a default.
    EXPECT_TRUE(janela->OptPorReq->isChecked());
    EXPECT_NO_THROW(fecha());
    // The time is taken before the lock is released, so it covers the opening and the closing but
    // not the other workstation's own ending.
    const qint64 ms = relogio.elapsed();
    outra.solta();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    // A wait would have lasted the lock time-out.
    EXPECT_LT(ms, params.lockTimeoutMs);
    EXPECT_EQ(lido("OSBAIXA", 1), "REQ");
}

// A changed choice refused by another workstation's save is the error
// translator's box, never the driver's text; Retry writes it once the other
// workstation is done, and the window closes either way.
TEST_F(JanelaBaixa, AChangedChoiceMetByAnotherWorkstationsSaveIsOfferedAgainThroughTheTranslator)
{
    r("OSBAIXA", 1, "OS");
    abre();
    // Moves the choice from the stored "OS" to "REQ". Without a difference the closing would write
    // nothing and never meet the lock.
    janela->OptPorReq_Click();
    SegundaEstacao outra(params);
    outra.segura("CONTAS", [](db::Connection &c) {
        c.exec("UPDATE ControleTelas SET valor = valor WHERE upper(tela) = 'OSBAIXA'");
    });
    caixa::Roteiro roteiro;
    // The lock is released while the box is showing, so the first write fails and the one made
    // after Retry finds the row free.
    roteiro.responde(caixa::Retry).aoMostrar([&](const caixa::Registro &) { outra.solta(); });
    // A QPointer becomes null when its object is destroyed, so this shows that the window really
    // went away after the refused write.
    QPointer<FrmOS_Baixa> aberta = janela.data();
    EXPECT_NO_THROW(fecha());
    EXPECT_FALSE(aberta);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("registro bloqueado")) << roteiro.ultima().texto.toStdString();
    EXPECT_FALSE(roteiro.ultima().texto.contains("Could not")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(lido("OSBAIXA", 1), "REQ");
}

// A work table that cannot be dropped at closing (another workstation
// holding it) is the error translator's box, never silence nor the driver's
// text: Retry drops it once the other workstation is done; Cancel leaves it.
// The window closes either way.
TEST_F(JanelaBaixa, AWorkTableThatCannotBeDroppedAtClosingIsToldThroughTheTranslator)
{
    // Both answers run the same steps; only the fate of the work table may differ.
    for (const int resposta : {caixa::Retry, caixa::Cancel}) {
        abre();
        janela->criaTabelaCritica();
        const QString tabela = janela->vTabelaTemporaria;
        ASSERT_TRUE(req().tableExists(tabela));
        SegundaEstacao outra(params);
        // The uncommitted DELETE keeps the table in use by the other connection, even with no rows
        // in it, so the drop at closing is refused.
        outra.segura("REQUERIM", [tabela](db::Connection &c) { c.exec("DELETE FROM " + c.tableName({}, tabela)); });
        caixa::Roteiro roteiro;
        // The lock goes away under either answer. After Cancel the table therefore survives
        // because the drop is not tried again, not because it is still held.
        roteiro.responde(resposta).aoMostrar([&](const caixa::Registro &) { outra.solta(); });
        QPointer<FrmOS_Baixa> aberta = janela.data();
        EXPECT_NO_THROW(fecha());
        // Repeated in case no box appeared: the lock must be gone before the table is looked up
        // and dropped below.
        outra.solta();
        EXPECT_FALSE(aberta) << resposta;
        ASSERT_EQ(roteiro.quantas(), 1) << resposta;
        EXPECT_TRUE(roteiro.ultima().texto.contains("registro bloqueado")) << roteiro.ultima().texto.toStdString();
        EXPECT_FALSE(roteiro.ultima().texto.contains("Could not")) << roteiro.ultima().texto.toStdString();
        EXPECT_EQ(req().tableExists(tabela), resposta == caixa::Cancel) << resposta;
        // After Cancel the table is still there, so the test drops it itself to leave nothing
        // behind.
        if (req().tableExists(tabela))
            req().exec("DROP TABLE " + req().tableName({}, tabela));
    }
}

TEST_F(JanelaBaixa, TheElectronicModeShowsOnlyItsTab)
{
    c("CONTROLE", 138, "SIM-OS");
    abre(true);
    // The whole list is compared, so any other tab left visible fails the test as well.
    EXPECT_EQ(abasVisiveis(), QList<int>{12});
    EXPECT_FALSE(janela->CmdAtualizar->isVisibleTo(janela));
    EXPECT_EQ(janela->cmdManual_1->text(), u8("Reimprime Crítica"));
}

TEST_F(JanelaBaixa, TabsFollowTheOrdersTypeAndTheResetHidesThemAgain)
{
    // A miscellaneous request on an existing connection whose type carries technical data.
    tipo(1, {{"Tipo_OS", "0102"}, {"TrataHD_Dif", "S"}});
    tipo(2, {{"Tipo_OS", "01"}});
    ligacao(77, {{"Situacao", "A"}, {"Hidrometro", "A123"}});
    // Both requests use connection 77 and differ in their type, so the connection cannot explain
    // why their orders show different tabs.
    requerimento(100, 1, {{"Cod_ligacao", 77}});
    requerimento(101, 2, {{"Cod_ligacao", 77}});
    os(12, 100);
    os(13, 101);
    insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", 2024}, {"HidrLacrado", "N"}, {"HidrFunc", "S"},
                                     {"TesteUtilizado", 3}, {"ConseguiuContatarVaz", "V"},
                                     {"economias", "002000001000000"}, {"NumPessoas", 4}});
    insere(req(), "OS_Adicional02", {{"num_os", 12}, {"ano_os", 2024}, {"VLc_LeituraInicial", "1234.5"},
                                     {"VLc_LeituraFinal", "1244.5"}, {"VLp_LeituraInicial", "10"},
                                     {"VLp_LeituraFinal", "20"}, {"SegundoVazao", 0}});
    abre();
    caixa::Roteiro roteiro;
    carrega(12);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(abasVisiveis(), (QList<int>{0, 1, 2, 3, 5, 13}));
    EXPECT_EQ(janela->Tabela->currentIndex(), 0);
    EXPECT_EQ(janela->CmbHidrLacrado->currentText(), u8("NÃO"));
    EXPECT_EQ(janela->CmbHidrFunc->currentText(), "SIM");
    EXPECT_EQ(janela->CmbTesteUtilizado->currentText(), "MOV. PONTEIRO");
    EXPECT_EQ(janela->CmbConseguiuContatarVaz->currentText(), u8("VISÍVEL"));
    // The stored economias text is read in groups of three digits: 002, 000, 001 and so on. A
    // group of zeros shows as an empty box, not as "000".
    EXPECT_EQ(janela->MskEconomia_dom->text(), "002");
    EXPECT_TRUE(janela->MskEconomia_Com->text().isEmpty());
    EXPECT_EQ(janela->MskEconomia_Ind->text(), "001");
    EXPECT_EQ(janela->MskNumPessoas->text(), "004");
    // The reading is shown with seven whole digits, grouped by dots, and a decimal comma: 1234.5
    // becomes 0.001.234,5.
    EXPECT_EQ(janela->TxtVLc_LeituraInicial->text(), "0.001.234,5");
    EXPECT_EQ(janela->TxtResultado->text(), "-"); // the seconds are missing
    EXPECT_EQ(janela->TxtNum_hidrometro->text(), "A123"); // an open order shows the connection's meter

    // Loaded over order 12 without closing the window. Order 13 has no additional rows, so
    // whatever the first order filled in must be emptied, not left on screen.
    carrega(13);
    EXPECT_EQ(abasVisiveis(), (QList<int>{0, 1}));
    EXPECT_TRUE(janela->CmbHidrLacrado->currentText().isEmpty());
    EXPECT_TRUE(janela->TxtVLc_LeituraInicial->text().isEmpty());
}

TEST_F(JanelaBaixa, AClosedOrderShowsItsTeamsVehicleAndAgreementsAsRecorded)
{
    basico({}, {}, {{"situacao", "3"}, {"PorEquipeMembro", "E"}, {"Cod_veiculo", 9}, {"num_hidrometro", "B555"},
                    {"leitura_hidrometro", 42}, {"hora_inicio", QDateTime(QDate(2024, 3, 6), QTime(8, 30))}});
    // The team is inactive, yet the closed order was executed by it, so it must still be listed
    // and selected.
    insere(req(), "equipe", {{"cod_equipe", 4}, {"cod_membro", 0}, {"cod_membro_exec", 0}, {"descricao", "EQUIPE VELHA"},
                             {"situacao", "I"}});
    insere(req(), "os_equipe", {{"num_os", 12}, {"ano_os", 2024}, {"cod_equipe", 4}, {"cod_membro", 0},
                                {"cod_membro_exec", 0}});
    insere(req(), "veiculo", {{"cod_veiculo", 9}, {"Placa", "ABC1234"}, {"situacao", "I"}});
    // Each agreement is a ten-character date followed directly by its code and ended by #:
    // 01/02/2024 with 5, then 01/03/2024 with 7.
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 17}, {"num_requerimento", 100},
                                          {"data_ref_requerimento", kRef}, {"alteracao", "01/02/24005#01/03/24007#"}});
    // Only agreement 5 has a row here. Code 7 has no description to show, but its entry must still
    // appear and keep its code.
    insere(contas(), "Convenio", {{"CodConvenio", 5}, {"Descricao", "CONVENIO CINCO"}});
    estado().ParamControle007 = true;
    abre();
    caixa::Roteiro roteiro;
    carrega();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(janela->OptPorEquipe->isChecked());
    ASSERT_EQ(janela->LstEquipeExec->selectedItems().size(), 1);
    EXPECT_TRUE(janela->LstEquipeExec->selectedItems().front()->text().startsWith("EQUIPE VELHA"));
    EXPECT_EQ(FrmOS_Baixa::codigoItem(janela->LstEquipeExec->selectedItems().front()), 4);
    // The inactive vehicle is offered, not chosen.
    ASSERT_GE(janela->CmbVeiculo->count(), 1);
    EXPECT_EQ(FrmOS_Baixa::codigoItem(janela->CmbVeiculo, janela->CmbVeiculo->count() - 1), 9);
    EXPECT_EQ(janela->CmbVeiculo->currentIndex(), -1);
    EXPECT_EQ(janela->CmbDeferimento->currentText(), "SIM");
    EXPECT_EQ(janela->TxtNum_hidrometro->text(), "B555");
    EXPECT_EQ(janela->MskLeitura_hidrometro->text(), "000042");
    EXPECT_EQ(janela->mskHoraInicio->text(), "08:30");
    ASSERT_EQ(janela->CmbConvenio->count(), 2);
    EXPECT_EQ(janela->CmbConvenio->currentIndex(), 0);
    // The agreement dialog's own entry shape, so it finds them; saved back as stored.
    EXPECT_EQ(janela->CmbConvenio->itemText(0), EntradaConvenio(QDate(2024, 2, 1), ItemConvenio("CONVENIO CINCO", 5)));
    EXPECT_EQ(CodigoEntradaConvenio(janela->CmbConvenio->itemText(1)), 7);
    // Turning the displayed entries back into text must give exactly the stored value; otherwise
    // saving an untouched order would alter its agreements.
    EXPECT_EQ(GuardaConvenios({janela->CmbConvenio->itemText(0), janela->CmbConvenio->itemText(1)}),
              "01/02/24005#01/03/24007#");
    EXPECT_TRUE(janela->Tabela->isTabVisible(6));
}

namespace {

// One row of the permission table: what to seed, which order to load and which controls must then
// be enabled.
struct CasoPermissao {
    const char *nome;
    // Runs after the data is started afresh and before the window opens. It receives the fixture
    // as an argument, so the rows can be built without capturing it.
    std::function<void(JanelaBaixa *)> prepara;
    // Loaded with carrega's default check digit, 3, so an order seeded with another digit cannot
    // be named here.
    int numOS;
    std::vector<bool> botoes; // CmdAtualizar, CmdAdicionar, CmdRemover, CmbDeferimento
};

} // namespace

TEST_F(JanelaBaixa, TheClosingPermissionFollowsTheRequestAndTheInspections)
{
    // Three outcomes are possible in the table: everything allowed, nothing allowed, or only
    // updating and the deferral, with adding and removing turned off.
    const std::vector<bool> todos{true, true, true, true}, nenhum{false, false, false, false},
        resultado{true, false, false, true};
    // Seeds two inspections of one subject on the same request: order 12 is number 01 and order 13
    // is number 02. Only the request's situation changes between callers.
    auto vistorias = [](JanelaBaixa *t, int situacao) {
        t->tipo(1, {{"emite_vistoria", "01N00"}});
        t->requerimento(100, 1, {{"Situacao", situacao}});
        t->os(12, 100, {{"natureza", "VISTORIA 01 -   LIGACAO NOVA"}});
        // The latest inspection on the subject, however its nature was typed.
        t->os(13, 100, {{"natureza", "vistoria 02 -   ligacao nova"}, {"dv_os", 4}});
    };
    const std::vector<CasoPermissao> casos = {
        {"sem vistoria nem orçamento", [](JanelaBaixa *t) { t->basico(); }, 12, todos},
        {"cobrança em lançamentos futuros",
         [](JanelaBaixa *t) {
             // The future-charges note inside the request's remarks is what this case is about, so
             // its wording and accents have to stay as they are.
             t->basico({{"emite_orcamento", "S"}},
                       {{"Observacao", u8("X (# COBRANÇA ENVIADA PARA LANÇAMENTOS FUTUROS DIA 01/02/2024)")}});
         },
         12, resultado},
        {"vistoria antiga de requerimento aprovado", [vistorias](JanelaBaixa *t) { vistorias(t, 96); }, 12, nenhum},
        {"vistoria de requerimento em vistoria sem tipos de ligação", [vistorias](JanelaBaixa *t) { vistorias(t, 3); },
         12, nenhum},
        {"vistoria aberta do tipo de ligação",
         [vistorias](JanelaBaixa *t) {
             // Same start as the case before, which allows nothing. The added connection type
             // matches the inspection's subject despite its trailing blanks, and that opens the
             // recording of the result.
             vistorias(t, 3);
             insere(*estado().Conexao_Requerimento, "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "LIGACAO NOVA   "}});
             insere(*estado().Conexao_Requerimento, "Pedido_Ligacao_Tipo",
                    {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"cod_tipo_ligacao", 2}});
         },
         12, resultado},
        {"tipo de ligação com curinga na descrição não casa tudo",
         [vistorias](JanelaBaixa *t) {
             // Used as a LIKE pattern, LIGA_AO% would match LIGACAO NOVA, with _ standing for C
             // and % for the rest. Getting nothing allowed proves that the description is compared
             // literally.
             vistorias(t, 3);
             insere(*estado().Conexao_Requerimento, "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "LIGA_AO%"}});
             insere(*estado().Conexao_Requerimento, "Pedido_Ligacao_Tipo",
                    {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"cod_tipo_ligacao", 2}});
         },
         12, nenhum},
    };
    for (const CasoPermissao &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases reuse request 100 and order 12, so the rows and the window of the previous
        // case must go before new ones are seeded.
        recomeca();
        caso.prepara(this);
        abre();
        caixa::Roteiro roteiro;
        carrega(caso.numOS);
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(botoes(), caso.botoes);
    }
    // The latest inspection on its subject can still record its result.
    recomeca();
    // The same data that refused order 12 in the approved case; now the later order is loaded,
    // with its own check digit, 4.
    vistorias(this, 96);
    abre();
    carrega(13, 4);
    EXPECT_EQ(botoes(), resultado);
    // The number comes from the nature "vistoria 02", so it is read even when typed in lower case.
    EXPECT_EQ(janela->vNumUltimaVistoria, 2);
}

TEST_F(JanelaBaixa, AConcludedRequestWarnsAndKeepsThePreviousButtons)
{
    basico();
    requerimento(200, 1, {{"Situacao", 6}});
    os(20, 200);
    abre();
    caixa::Roteiro roteiro;
    carrega(12);
    EXPECT_EQ(botoes(), (std::vector<bool>{true, true, true, true}));
    // Puts the buttons in a mix that a normal load would not leave, so the check below can tell
    // kept states from freshly set ones.
    janela->CmdRemover->setEnabled(false);
    carrega(20);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Informacao);
    EXPECT_TRUE(janela->vRequerimentoConcluido);
    // Updating and adding stay on from order 12 and removing stays off as set by hand. The
    // deferral was on after order 12, so it is the second load that turned it off.
    EXPECT_EQ(botoes(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(JanelaBaixa, TheResetEndsOnlyTheWindowsOwnTransactionAndLeavesNoOrder)
{
    basico();
    insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", 2024}, {"HidrLacrado", "S"}});
    // An empty value means the dates are not kept, so the execution date typed below must be gone
    // after the reset.
    r("CONTROLE", 26, "");
    abre();
    janela->ChkManterEquipeSel->setChecked(false);
    carrega();
    janela->MskData_OS_Executado->setText("01/02/2024");
    // A transaction of the window's own is rolled back.
    auto propria = std::make_unique<db::Connection>(params, "REQUERIM", "CONTAS");
    propria->open();
    // Ownership through vTransacao is what marks a transaction as the window's own; the reset ends
    // this one and clears the pointer.
    janela->vTransacao = std::make_unique<db::Transaction>(*propria);
    propria->exec("UPDATE Requerimento SET Observacao = 'DA JANELA' WHERE num_requerimento = 100");
    janela->Limpar_Variaveis();
    EXPECT_FALSE(janela->vTransacao);
    EXPECT_EQ(propria->transactionDepth(), 0);
    EXPECT_TRUE(req().scalar("SELECT Observacao FROM Requerimento WHERE num_requerimento = 100").isNull());
    // Another window's transaction on the shared connection is its own to end.
    carrega();
    // Held by the test, not by the window, as another form would hold it while the reset runs.
    auto doChamador = std::make_unique<db::Transaction>(req());
    req().exec("UPDATE Requerimento SET Observacao = 'DO CHAMADOR' WHERE num_requerimento = 100");
    janela->Limpar_Variaveis();
    // The depth must still be 1. Had the reset rolled back here, the caller's update would be lost
    // and the commit below would have nothing to save.
    EXPECT_EQ(req().transactionDepth(), 1);
    doChamador->commit();
    EXPECT_EQ(req().scalar("SELECT Observacao FROM Requerimento WHERE num_requerimento = 100").toString(),
              "DO CHAMADOR");

    EXPECT_FALSE(temLinha(janela->rsOS));
    EXPECT_FALSE(temLinha(janela->rsRequerimento));
    EXPECT_EQ(janela->vNum_Requerimento, 0);
    EXPECT_EQ(janela->vCod_Ligacao, 0);
    EXPECT_TRUE(janela->TxtNome->text().isEmpty());
    EXPECT_TRUE(janela->MskData_OS_Executado->text().isEmpty());
    EXPECT_EQ(janela->CmbHidrLacrado->currentIndex(), -1);
    EXPECT_EQ(abasVisiveis(), (QList<int>{0, 1}));
    EXPECT_EQ(janela->PnlSituacao->text(), "Desconto: 0,00%   -   Parcelas: 01");
    EXPECT_FALSE(janela->CmbDeferimento->isEnabled());
}

// The reset empties its lists whatever row was current or selected, and
// leaves them telling of the next current row; the team list loses its
// selection unless the box keeps it, and tells of the next one.
TEST_F(JanelaBaixa, TheResetEmptiesItsListsWhateverWasCurrentOrSelected)
{
    caixa::Roteiro roteiro;
    abre();
    for (QListWidget *l : {janela->LstServicos_e_Materiais, janela->LstOS_Classif, janela->LstDimensoes,
                           janela->lstTipo_RequerimentoOS})
        for (bool marcada : {false, true}) {
            SCOPED_TRACE(l->objectName().toStdString() + (marcada ? " marked" : ""));
            l->addItems({"A", "B", "C"});
            if (marcada) {
                // The current row and the row selected next are different, so the reset meets both
                // kinds of state at once.
                l->setCurrentRow(1);
                l->item(2)->setSelected(true);
            }
            janela->Limpar_Variaveis();
            EXPECT_EQ(l->count(), 0);
            EXPECT_EQ(l->currentRow(), -1);
            EXPECT_FALSE(l->selectionModel()->hasSelection());
            QList<int> contadas;
            // Listens only after the reset. If the reset left the list's signals blocked, nothing
            // would be counted here; exactly one notice, for row 1, is expected.
            const auto c = QObject::connect(l, &QListWidget::currentRowChanged, [&](int r) { contadas << r; });
            l->addItems({"D", "E"});
            l->setCurrentRow(1);
            // Disconnected before the next reset, whose own change of current row would otherwise
            // be counted too.
            QObject::disconnect(c);
            EXPECT_EQ(contadas, QList<int>{1});
            // Empties the list again so that the next pass finds rows 1 and 2 where it expects
            // them.
            janela->Limpar_Variaveis();
        }
    QListWidget *equipes = janela->LstEquipeExec;
    equipes->addItems({"EQUIPE UM", "EQUIPE DOIS"});
    for (bool mantem : {false, true}) {
        SCOPED_TRACE(mantem);
        janela->ChkManterEquipeSel->setChecked(mantem);
        equipes->item(0)->setSelected(true);
        janela->Limpar_Variaveis();
        // The selection must survive exactly when the box is checked, so one comparison covers
        // both passes.
        EXPECT_EQ(equipes->item(0)->isSelected(), mantem);
        int avisos = 0;
        const auto c = QObject::connect(equipes, &QListWidget::itemSelectionChanged, [&] { ++avisos; });
        equipes->item(1)->setSelected(true);
        QObject::disconnect(c);
        EXPECT_EQ(avisos, 1);
        // Clears what this pass selected, since with the box checked no reset would do it.
        equipes->clearSelection();
    }
}

TEST_F(JanelaBaixa, TheNoChargeWarningShowsOnTheServicesTab)
{
    basico({}, {{"Cod_ligacao", 77}, {"Tipo_Cobranca", 0}});
    ligacao(77, {{"Situacao", "A"}});
    abre();
    carrega();
    EXPECT_TRUE(janela->vSemCobranca);
    // The warning depends on the current tab as well as on the order, so it is checked on the
    // services tab and again after leaving it.
    janela->Tabela->setCurrentIndex(1);
    EXPECT_TRUE(janela->pnlAviso->isVisibleTo(janela));
    janela->Tabela->setCurrentIndex(0);
    EXPECT_FALSE(janela->pnlAviso->isVisibleTo(janela));
}

TEST_F(JanelaBaixa, AClosedOrderSelectsItsActiveExecutingTeam)
{
    basico({}, {}, {{"situacao", "3"}, {"PorEquipeMembro", "E"}});
    // Two active teams are offered and the order belongs to the second, so selecting the first one
    // by default would fail.
    for (int cod : {2, 3})
        insere(req(), "equipe", {{"cod_equipe", cod}, {"cod_membro", 0}, {"cod_membro_exec", 0},
                                 {"descricao", QString("EQUIPE %1").arg(cod)}, {"situacao", "A"}});
    insere(req(), "os_equipe", {{"num_os", 12}, {"ano_os", 2024}, {"cod_equipe", 3}, {"cod_membro", 0},
                                {"cod_membro_exec", 0}});
    // With the stored choice at N, the team option can only come up checked because the closed
    // order itself says E.
    r("OSBAIXA", 2, "N");
    caixa::Roteiro roteiro;
    abre();
    carrega();
    EXPECT_TRUE(janela->OptPorEquipe->isChecked());
    ASSERT_EQ(janela->LstEquipeExec->count(), 2);
    ASSERT_EQ(janela->LstEquipeExec->selectedItems().size(), 1);
    EXPECT_EQ(FrmOS_Baixa::codigoItem(janela->LstEquipeExec->selectedItems().front()), 3);
}

TEST_F(JanelaBaixa, ClosingTheInnerWindowAndOpeningItAgainGivesAFreshWindow)
{
    QMdiArea area;
    defineAreaMdi(&area);
    basico();
    caixa::Roteiro roteiro;
    // The second round is the real test: a pointer left over from the first window would hand back
    // a destroyed object instead of a new one.
    for (int vez = 0; vez < 2; ++vez) {
        abre();
        ASSERT_TRUE(janela);
        EXPECT_EQ(FrmOS_Baixa::Abre(false), janela.data()); // shown again, not opened twice
        carrega();
        EXPECT_EQ(janela->vNum_Requerimento, 100);
        area.closeAllSubWindows();
        // The window is deleted through a deferred event, and no event loop runs here. Without
        // sending those events by hand, janela would still point to the closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(janela);
        EXPECT_EQ(FrmOS_Baixa::aberta(), nullptr);
    }
    // The area is a local object, so it is withdrawn before it goes out of scope; later windows
    // must not be placed in a destroyed area.
    defineAreaMdi(nullptr);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}
