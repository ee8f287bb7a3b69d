/*
 * Drives the FrmOs_Revelia window through its widgets and handlers and checks the results in the
 * widgets, in the recorded message boxes and in the two databases reached by contas() and req().
 * The Revelia fixture prepares the MDI area, the registered actions and a clock the test controls.
 * Tests first write parameters and settings, then open the window with abre(), because much of its
 * state is taken from them on opening. A caixa::Roteiro created before the window answers its
 * message boxes and records them. A closed window is destroyed only when deferred deletions are
 * flushed, so that step comes before checks on what closing leaves behind.
 */
#include "common/regras_test.h"
#include "common/faltas.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/trabalho.h"
#include "orders/direct/frmos_revelia.h"
#include "orders/direct/revelia.h"
#include "orders/registra.h"
#include "requests/registra.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_usuario.h"
#include "harness/relogio_manual.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

using namespace rq;
using namespace rqtest;

namespace {

} // namespace

// Fixture holding the MDI area that windows open in, with helpers that insert the smallest rows
// the window needs. A test calls the row helpers before abre(), since the type and street lists
// are filled on opening.
class Revelia : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base runs first because the rest of the setup uses the state it provides.
        RegrasTeste::SetUp();
        // The clock factory has to be in place before a window opens: relogio() casts the window's
        // TimeOut to RelogioManual without a check, and that holds only if this factory made it.
        RelogioEdicao::defineFabrica([] { return std::make_unique<rqtest::RelogioManual>(); });
        Estado &e = estado();
        // A non-zero time-out is the default for every test. The placement test changes it to 0
        // for some cases, and this line restores it for the next test.
        e.TimeOut_Telas = 10000;
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        // The area is registered before a menu action can open a window, and it is unregistered in
        // TearDown before being destroyed.
        defineAreaMdi(area.get());
        requests::Registra();
        orders::Registra();
    }
    // Undoes SetUp from the windows outwards: the locator and the subwindows go first, while the
    // area and the clock factory still exist, then the area, the factory and the actions, and the
    // base last.
    void TearDown() override
    {
        frmlocalizar_Usuario::descarrega();
        area->closeAllSubWindows();
        // Qt carries out deleteLater() when control returns to an event loop, and a test body has
        // none running. Sending the DeferredDelete events here destroys the closed windows before
        // their area goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        RelogioEdicao::defineFabrica({});
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // Only the second month given to controle() varies; it is the closing month that the window's
    // reference month follows. The UPDATE has no WHERE clause, so it sets the level and the route
    // type on every row of Controle.
    void parametros(const QString &ultFechReq = "202311", const QString &nivel = "1")
    {
        controle("202311", ultFechReq);
        contas().exec("UPDATE Controle SET nivel_integ_sist = ?, Tipo_Rota_Leit = '1'", {nivel});
    }
    // The defaults, kind 3 and situation "A", are what makes a type appear in the window's list.
    // Pass another kind or situation to get a type that must stay out of it.
    void tipo(int cod, const QString &descricao, int kind = 3, const QString &situacao = "A")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", kind}, {"situacao", situacao}, {"Descricao", descricao},
                {"emite_protocolo", "N"}, {"emite_Conta", "S"}, {"Informa_Contas_e_Consumo", "N"},
                {"TipoCobrPadrao", 0}, {"Tipo_OS", "00"}});
    }
    // The default district 1 is the one cidade() inserts, so tests that list streets call cidade()
    // first. Situation "A" is what gets a street listed.
    void rua(int cod, const QString &nome, int bairro = 1)
    {
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"nome_logradouro", nome}, {"Tipo", "RUA"}, {"cod_bairro", bairro},
                {"situacao", "A"}});
    }
    void cidade()
    {
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    }
    // Opens the window by its menu action, as the operator would. A fatal assertion cannot be used
    // in a function that returns a value, so this may return null and callers check it with
    // ASSERT_NE before using it.
    FrmOs_Revelia *abre()
    {
        EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
        return FrmOs_Revelia::aberta();
    }
    static rqtest::RelogioManual *relogio(FrmOs_Revelia *j) { return static_cast<rqtest::RelogioManual *>(j->TimeOut); }
    // With true as first argument LeGrava_ControleTelas writes the value; with false it reads it
    // back. This helper writes under the requests system only, so the map option, kept under the
    // accounts system, is written by a direct call.
    void configuraReq(const QString &tela, int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, tela, indice, valor);
    }
    std::unique_ptr<QMdiArea> area;
};

// Reopens the window for four states of Controle and checks the month it works out, the number of
// messages and the defaults.
TEST_F(Revelia, TheReferenceMonthFollowsTheLastClosingAndAMissingRowKeepsTheDefaults)
{
    struct Caso {
        const char *ultFech; // nullptr: no Controle row
        const char *mes;
        int caixas;
    };
    // The month is the one after the last closing and rolls over the year: "202412" gives
    // "202501", "202403" gives "202404". An empty closing leaves the month empty and shows one
    // message, while a missing row leaves it empty without a message.
    const Caso casos[] = {{nullptr, "", 0}, {"", "", 1}, {"202412", "202501", 0}, {"202403", "202404", 0}};
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM Controle");
        if (c.ultFech)
            parametros(c.ultFech);
        caixa::Roteiro r;
        FrmOs_Revelia *j = abre();
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->vRefMesAtual, c.mes) << (c.ultFech ? c.ultFech : "none");
        EXPECT_EQ(r.quantas(), c.caixas) << r.textos().join("|").toStdString();
        if (c.caixas) {
            EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!")));
        }
        if (!c.ultFech) {
            EXPECT_EQ(j->os_form_grande, "N");
            EXPECT_EQ(j->Tipo_Rota_Leit, "1");
            EXPECT_EQ(j->nivel_integ_sist, 0);
        }
        j->fecharTela();
        // The old window has to be gone before the next round, otherwise aberta() could still
        // return it and the next case would not test a fresh opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FrmOs_Revelia::aberta(), nullptr);
    }
}

// Follows the work table and the number of copies through opening, closing and opening again.
TEST_F(Revelia, OpeningBuildsTheWorkTableListsTypesOfKindThreeAndClosingKeepsTheCopies)
{
    parametros();
    // Four types, two of them listed: the spaces around this name are trimmed, type 2 is left out
    // for its situation "C" and type 3 for its kind 2.
    tipo(1, "  VISTORIA DE REDE ");
    tipo(2, "INATIVO", 3, "C");
    tipo(3, "DIVERSO", 2);
    tipo(4, "TROCA DE HIDROMETRO");
    configuraReq("CONTROLE", 28, "SIM");
    configuraReq("FRMOS_REVELIA", 1, "3");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(estado().TelaAbertaOsRevelia, j);
    EXPECT_EQ(j->windowTitle(), u8("OS à revelia"));
    EXPECT_EQ(j->tabela->count(), 4);
    EXPECT_EQ(j->TxtCopias->text(), "3");
    QStringList tipos;
    for (int i = 0; i < j->CmbTipo_OS->count(); ++i)
        tipos << j->CmbTipo_OS->itemText(i);
    // Sorting both sides makes this a check of which types are listed, not of their order.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{"TROCA DE HIDROMETRO", "VISTORIA DE REDE"}));
    // The name is copied now because the window that holds it no longer exists when the table's
    // removal is checked.
    const QString tabela = j->vNomeTabelaTemp;
    ASSERT_FALSE(tabela.isEmpty());
    EXPECT_TRUE(req().tableExists(tabela));
    // Closing writes this value to setting 1 of FRMOS_REVELIA, over the "3" stored above. It is
    // read back below, and the second opening shows it again.
    j->TxtCopias->setText("5");
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(req().tableExists(tabela));
    EXPECT_TRUE(estado().TelaAbertaOsRevelia.isNull());
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "FRMOS_REVELIA", 1), "5");

    // Any other value of setting 28 copies the shared template.
    configuraReq("CONTROLE", 28, "");
    j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->TxtCopias->text(), "5");
    EXPECT_TRUE(req().tableExists(j->vNomeTabelaTemp));
    // valor15 is one of the columns that the additional-data rows are read from, so a work table
    // copied from the template needs it too.
    EXPECT_TRUE(req().columnExists(j->vNomeTabelaTemp, "valor15"));
}

// Opens the window for both integration levels, with and without a time-out, and compares button
// positions in twips.
TEST_F(Revelia, ButtonsArePlacedByIntegrationLevelAndTimeOut)
{
    struct Caso {
        const char *nivel;
        int timeout, diversos, usuario, localizar, limpar;
        bool usuarioVisivel, consultaVisivel;
    };
    // Without a time-out CmdConsulta is hidden and the others move up: CmdLocalizar goes from 2865
    // to 2385 and CmdLimparTela from 2385 to 1905, 480 twips each, while CmdLocalizarUsuario takes
    // 2865. Level "0" hides CmdLocalizarUsuario, and CmdDiversos then sits lower, at 945 instead
    // of 465 with the time-out on.
    const Caso casos[] = {
        {"1", 10000, 465, 30, 2865, 2385, true, true},
        {"0", 10000, 945, 30, 2865, 2385, false, true},
        {"1", 0, 1380, 2865, 2385, 1905, true, false},
        {"0", 0, 1425, 2865, 2385, 1905, false, false},
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM Controle");
        parametros("202311", c.nivel);
        // Set before abre(), because the buttons are placed for the time-out in force when the
        // window opens.
        estado().TimeOut_Telas = c.timeout;
        caixa::Roteiro r;
        FrmOs_Revelia *j = abre();
        ASSERT_NE(j, nullptr);
        const std::string caso = std::string(c.nivel) + "/" + std::to_string(c.timeout);
        EXPECT_EQ(FrmOs_Revelia::topoTwips(j->CmdDiversos), c.diversos) << caso;
        EXPECT_EQ(FrmOs_Revelia::topoTwips(j->CmdLocalizarUsuario), c.usuario) << caso;
        EXPECT_EQ(FrmOs_Revelia::topoTwips(j->CmdLocalizar), c.localizar) << caso;
        EXPECT_EQ(FrmOs_Revelia::topoTwips(j->CmdLimparTela), c.limpar) << caso;
        // isHidden() reports the button's own flag. isVisible() would also be false whenever a
        // parent is not shown, and would then say nothing about the integration level.
        EXPECT_EQ(!j->CmdLocalizarUsuario->isHidden(), c.usuarioVisivel) << caso;
        EXPECT_EQ(!j->CmdConsulta->isHidden(), c.consultaVisivel) << caso;
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Replaces the map with a plain widget and four actions that log their calls, then checks which
// calls the window makes and in what order.
TEST_F(Revelia, TheGisOptionWidensTheWindowAndClosingClosesOnlyAMapItServes)
{
    parametros();
    // The spaces around the value matter to the test: the option must still count as on.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, " SIM ");
    QStringList chamadas;
    auto mapa = std::make_unique<QWidget>();
    // The map's vvFormChamada property names the window it serves. The test changes it to act as
    // if another window had taken the map over.
    mapa->setObjectName("FrmExibePelvora");
    // The handlers refer to locals of this test, so nothing may call them once the body returns.
    // This one also marks the caller as the window served, as opening the map does.
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        chamadas << "abre:" + v.mid(0, 3).join(",");
        mapa->setProperty("vvFormChamada", v.value(0));
    });
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                        [&](const QStringList &v, QWidget *) { chamadas << "req:" + v.join(","); });
    registraAcao("FrmExibePelvora.recompose", [&] { chamadas << "recompose"; });
    registraAcao("FrmExibePelvora.fecharJanela", [&] { chamadas << "fecha"; });
    cidade();
    rua(12, "DAS FLORES");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->larguraTwips(), 9465);
    EXPECT_FALSE(j->cmdFuncoesPelvora_0->isHidden());
    EXPECT_TRUE(j->vUsaMapa);

    // No service street: the map opens and nothing is centred.
    j->cmdFuncoesPelvora_0->click();
    EXPECT_EQ(chamadas, (QStringList{u8("abre:FrmOs_Revelia,OS à revelia,0")}));
    EXPECT_TRUE(j->vvExibirPelvora);
    chamadas.clear();
    // Three exits give three calls: street 12 with number 45 sends "12,45,2", the same street with
    // the number cleared sends "12,0,0", and no street sends nothing to centre on but asks for
    // "recompose".
    j->Cmbend_servico->setCurrentIndex(0);
    j->Mskend_num_servico->setText("45");
    j->Cmbend_servico_LostFocus();
    j->Mskend_num_servico->clear();
    j->Mskend_num_servico_LostFocus();
    j->Cmbend_servico->setCurrentIndex(-1);
    j->Mskend_num_servico_LostFocus();
    EXPECT_EQ(chamadas, (QStringList{"req:,12,45,2", "req:,12,0,0", "recompose"}));

    // Another window took the map: leaving the street takes it back first.
    mapa->setProperty("vvFormChamada", "FrmRequerimentosDiversos");
    chamadas.clear();
    j->Cmbend_servico->setCurrentIndex(0);
    j->Cmbend_servico_LostFocus();
    ASSERT_FALSE(chamadas.isEmpty());
    EXPECT_TRUE(chamadas.front().startsWith("abre:FrmOs_Revelia"));

    // Closing closes a map that serves this window, not another's.
    chamadas.clear();
    mapa->setProperty("vvFormChamada", "FrmRequerimentosDiversos");
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chamadas.contains("fecha"));
    j = abre();
    // The click runs the open action, which puts this window's name in vvFormChamada again.
    // Closing therefore closes the map this time, exactly once.
    j->cmdFuncoesPelvora_0->click();
    chamadas.clear();
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(chamadas, QStringList{"fecha"});
}

// Compares the two ways of clearing, then checks the charging list and the controls that
// Habilita_Opcoes turns on and off.
TEST_F(Revelia, ClearingZeroKeepsTheNumberAndOneReadiesANewOrder)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    // Fills both the fields that a clear with 0 keeps and those it empties, so each call starts
    // from the same dirty window. The last two lines put the custom address list in place of the
    // street box, which clearing has to swap back.
    auto enche = [&] {
        j->TxtNum_requerimento->setText("000123.122023-4");
        j->TxtNome_requerente->setText("ANA");
        j->TxtCod_Ligacao->setText("00007");
        j->vCodLigRpt = "00007-4";
        j->LstServicos_e_Materiais->addItem("X");
        j->TxtValor->setText("10,00");
        j->TxtCopias->setText("2");
        j->TxtValorEntrada->setText("5,00");
        j->CmdDiversos->setText("A&tualizar");
        j->MskData_Requerimento->clear();
        j->lstEndServico_Personalizado->show();
        j->Cmbend_servico->hide();
    };
    enche();
    j->Limpar_Variaveis(0);
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000123.122023-4");
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_TRUE(j->vCodLigRpt.isEmpty());
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);
    // Some boxes are reset to a starting value instead of being emptied: the value to "0,00" and
    // the instalments to "001". The copies and the down payment keep what was typed.
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_EQ(j->TxtCopias->text(), "2");
    EXPECT_EQ(j->TxtValorEntrada->text(), "5,00");
    EXPECT_EQ(j->MskData_Requerimento->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(j->lstEndServico_Personalizado->isHidden());
    EXPECT_FALSE(j->Cmbend_servico->isHidden());
    enche();
    j->Limpar_Variaveis(1);
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
    EXPECT_EQ(j->tabela->currentIndex(), 0);

    // The charging list follows the last type's switches.
    j->emite_Conta = "N";
    j->Informa_Contas_e_Consumo = "N";
    j->Limpar_Variaveis(1);
    ASSERT_EQ(j->CmbTipo_Cobranca->count(), 1);
    EXPECT_EQ(j->CmbTipo_Cobranca->itemText(0), u8("Sem cobrança"));
    j->emite_Conta = "S";
    j->Informa_Contas_e_Consumo = "S";
    j->Limpar_Variaveis(1);
    EXPECT_EQ(j->CmbTipo_Cobranca->count(), 4);
    EXPECT_EQ(j->CmbTipo_Cobranca->itemText(3), u8("Sem cobrança"));

    // A stored order that may not change keeps the nine budget controls off.
    j->vPodeAlterarOrcamento = false;
    j->Habilita_Opcoes(0);
    // The controls are of different classes, so the list is typed as QWidget pointers to let one
    // loop check them all.
    for (QWidget *w : std::initializer_list<QWidget *>{j->cmdPercentualEntrada, j->TxtValorEntrada,
                                                       j->CmdAdicionar_Orcamento, j->CmdRemover_orcamento,
                                                       j->LstServicos_e_Materiais, j->CmbTipo_Cobranca,
                                                       j->Txtdesconto, j->TxtParcelas, j->SpbParcelas})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A drawn protocol is not typed.
    j->emite_protocolo = "S";
    j->Habilita_Opcoes(1);
    EXPECT_TRUE(j->MskNum_Protocolo->isReadOnly());
    EXPECT_EQ(j->MskNum_Protocolo->focusPolicy(), Qt::NoFocus);
    // Switching back shows that the box is not locked for good: Habilita_Opcoes has to undo the
    // read-only state it set.
    j->emite_protocolo = "N";
    j->Habilita_Opcoes(1);
    EXPECT_FALSE(j->MskNum_Protocolo->isReadOnly());
}

// Counts the starts of the manual clock, so no real time passes and the time-out handler is called
// directly.
TEST_F(Revelia, TheTimeOutRunsOnlyForAShownOrderAndEveryKeyOrMoveRestartsIt)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    rqtest::RelogioManual *t = relogio(j);
    // The interval is the TimeOut_Telas value that SetUp stored before the window opened.
    EXPECT_EQ(t->intervalo(), 10000);
    // Entry mode: keys do not start it.
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_A);
    EXPECT_EQ(t->partidas, 0);
    // A stored order shown.
    j->TxtNum_requerimento->setText("000123.122023-4");
    j->CmdDiversos->setText("A&tualizar");
    j->vRelogioAtivo = true;
    j->Liga_Desliga_Relogio(true, false);
    EXPECT_EQ(t->partidas, 1);
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_B);
    QMouseEvent mov(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(j->TxtNatureza, &mov);
    // One start comes from the direct call, at least one from the key and at least one from the
    // mouse move. A key click is a press and a release, so the count is a lower bound and not an
    // exact number.
    EXPECT_GE(t->partidas, 3);
    // When the time is up the window beeps, stops the clock and goes back to entry mode with an
    // empty number and the insert caption.
    j->TimeOut_Timer();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(t->ligado());
    EXPECT_FALSE(j->vRelogioAtivo);
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    // Interval 0: the slot does nothing.
    t->defineIntervalo(0);
    j->TxtNum_requerimento->setText("1");
    j->TimeOut_Timer();
    EXPECT_EQ(j->TxtNum_requerimento->text(), "1");
}

// Runs SaiDoCampo on one box after another and compares the text left in it and the message shown,
// if there is one.
TEST_F(Revelia, FieldRulesOnLeavingABox)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    struct Caso {
        QLineEdit *caixa;
        QString digitado, esperado, mensagem;
    };
    const QString telefone = u8("Número de telefone do requerente inválido. Verifique...!");
    const QString celular = u8("Número de telefone celular do usuário inválido. Verifique...!");
    // Codes are padded with zeros to the width of their box: "7" becomes "07", "12" becomes
    // "0012", "42" becomes "000042". In TxtNatureza the text is trimmed, double spaces are joined
    // and VISTORIA is shortened to "VIST. ", whose own space stays even at the end. Apostrophes
    // become spaces, except in the name. An invalid phone stays in its box with a message, but an
    // invalid date is erased.
    const Caso casos[] = {
        {j->Msksetor, "7", "07", {}},
        {j->MskUnidade, "12", "0012", {}},
        {j->MskNum_Protocolo, "42", "000042", {}},
        {j->TxtNatureza, " vistoria  de ramal ", "VIST. DE RAMAL", {}},
        {j->TxtNatureza, "VISTORIA", "VIST. ", {}},
        {j->TxtNatureza, "troca d'agua", "TROCA D AGUA", {}},
        {j->TxtNome_requerente, " d'avila ", "D'AVILA", {}},
        {j->TxtDoc_RG, "12'3", "12 3", {}},
        {j->txtObservacao, " nota'x ", "NOTA X", {}},
        {j->Txtend_compl_servico, " fundos'", " FUNDOS ", {}},
        {j->mskTelefone, "(11)3333-444", "113333444", telefone},
        {j->mskTelefone, "", "", {}},
        {j->mskTelefone, "1133334444", "1133334444", {}},
        {j->MskDoc_CIC, "52998224725", "52998224725", {}},
        {j->MskDoc_CIC, "", "", {}},
        {j->MskDoc_CNPJ, "", "", {}},
        {j->mskCelRequerente, "1133334444", "(11)3333-4444", {}},
        {j->mskCelRequerente, "11999998888", "(11)99999-8888", {}},
        {j->mskCelRequerente, "119999", "119999", celular},
        {j->MskData_Requerimento, "31/02/2024", "", u8("Data inválida. Verifique...!")},
        {j->MskData_Requerimento, "", "", u8("A data da OS à revelia não pode estar vazia. Verifique...!")},
        {j->MskData_Requerimento, "29/02/2024", "29022024", {}},
    };
    // Masked boxes are compared by what they hold without their separators.
    for (const Caso &c : casos) {
        // Without this a message from an earlier row would be taken for this row's, since a row
        // that expects none is compared with an empty string.
        r.limpa();
        c.caixa->setText(c.digitado);
        j->SaiDoCampo(c.caixa);
        EXPECT_EQ(TextoDigitado(c.caixa), c.esperado) << c.caixa->objectName().toStdString() << " " << c.digitado.toStdString();
        EXPECT_EQ(r.quantas() ? r.ultima().texto : QString(), c.mensagem) << c.caixa->objectName().toStdString();
    }
    // The requester's complement goes to the service address too.
    j->Txtend_compl_requerente->setText("casa 2");
    j->SaiDoCampo(j->Txtend_compl_requerente);
    EXPECT_EQ(j->Txtend_compl_servico->text(), "CASA 2");
}

// Makes the query behind the type box fail and checks that the window reports it and keeps its
// previous state.
TEST_F(Revelia, ARuleFailingOnTheDatabaseIsTheTranslatorsAndTakesNothing)
{
    parametros();
    tipo(30, "CONSERTO");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    // The type is chosen before the table is locked, so the failure falls on the exit rule and not
    // on the selection.
    j->CmbTipo_OS->setCurrentIndex(j->CmbTipo_OS->findText("CONSERTO"));
    ASSERT_GE(j->CmbTipo_OS->currentIndex(), 0);
    {
        // The lock lasts only for this block and is released before the checks. The answer to the
        // error box is prepared first, because the box appears while SaiDoCampo is running.
        TabelaTravada travada(params, "REQUERIM", "Tipo_Requerimento");
        cancelaNoTradutor(r);
        j->SaiDoCampo(j->CmbTipo_OS);
    }
    EXPECT_TRUE(soTradutor(r));
    // Still 0 and not 30: a type whose data could not be read must not be half taken.
    EXPECT_EQ(j->Cod_requerimento, 0);
}

TEST_F(Revelia, AValidEmailIsAlwaysConfirmedAndABadOneRefused)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    // Wrong confirmation, then the right one.
    j->txtEmailRequerente->setText("ana@exemplo.com");
    // The answers are used in order. The first differs and brings a warning, the second matches
    // once its spaces are trimmed, which makes three boxes: question, warning, question.
    r.respondeTexto("outra@exemplo.com").respondeTexto(" ana@exemplo.com ");
    j->SaiDoCampo(j->txtEmailRequerente);
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.textos().at(1), u8("Atenção!") + "\n" + u8("Confirmação de email não confere. Verifique!"));
    // Unchanged, it is asked again; cancelling gives the focus back.
    r.limpa();
    r.respondeTexto("");
    // Another tab is chosen first, so that finding tab 0 afterwards proves the window went back to
    // the email box.
    j->tabela->setCurrentIndex(2);
    j->SaiDoCampo(j->txtEmailRequerente);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->tabela->currentIndex(), 0);
    // A malformed address.
    r.limpa();
    j->txtEmailRequerente->setText("ana@@x");
    j->SaiDoCampo(j->txtEmailRequerente);
    // A single box means the format is checked first: a malformed address is refused without
    // asking for its confirmation.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Email inválido! Verifique..."));
}

TEST_F(Revelia, ATypedApostropheIsTakenBackAndAPastedOneFollowsTheExitRule)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    // Typed characters pass through the window's key handling, which drops both the single and the
    // double quote: ab'c"d leaves "abcd".
    QTest::keyClicks(j->txtObservacao, "ab'c\"d");
    EXPECT_EQ(j->txtObservacao->text(), "abcd");
    // setText() sends no key events, so it stands for a paste. The apostrophe stays until the exit
    // rule turns it into a space.
    j->txtObservacao->setText("x'y");
    EXPECT_EQ(j->txtObservacao->text(), "x'y");
    j->SaiDoCampo(j->txtObservacao);
    EXPECT_EQ(j->txtObservacao->text(), "X Y");
    // The name box keeps a pasted one.
    j->TxtNome_requerente->setText("d'avila");
    j->SaiDoCampo(j->TxtNome_requerente);
    EXPECT_EQ(j->TxtNome_requerente->text(), "D'AVILA");
}

TEST_F(Revelia, AddressCopyRulesAskBeforeReplacingAServiceAddress)
{
    parametros();
    cidade();
    rua(1, "DAS FLORES");
    rua(2, "DOS IPES");
    // The leading space is deliberate input: the setting must still be read as on, which the check
    // of vCopiaEndServico confirms.
    configuraReq("CONTROLE", 15, " SIM");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->vCopiaEndServico);
    // An empty service number is filled without a question. After that "14" meets the "12" already
    // there: No keeps "12", Yes replaces it, and the two recorded boxes show that the first copy
    // asked nothing.
    j->MskEnd_num_requerente->setText("12");
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    j->MskEnd_num_requerente->setText("14");
    r.responde(caixa::No);
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    r.responde(caixa::Yes);
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "14");
    EXPECT_EQ(r.quantas(), 2);

    r.limpa();
    j->CmbEnd_requerente->setCurrentIndex(1);
    j->SaiDoCampo(j->CmbEnd_requerente);
    // Indexes can be compared between the two boxes because they share one street model.
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), 1);
    EXPECT_EQ(r.quantas(), 0);
    j->CmbEnd_requerente->setCurrentIndex(0);
    r.responde(caixa::No);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Endereço de serviço já preenchido.") + "\n" + u8("Deseja alterá-lo para a nova seleção?"));
    // A street shown by a lookup selects no entry: leaving with an empty
    // service street leaves it empty.
    j->Cmbend_servico->setCurrentIndex(-1);
    j->CmbEnd_requerente->setCurrentIndex(-1);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_TRUE(j->Cmbend_servico->currentText().isEmpty());
}

TEST_F(Revelia, StreetsAreOneSharedModelAndBuscaLogradouroShowsOrReturnsALine)
{
    parametros();
    cidade();
    rua(12345, "AVENIDA DOS TRABALHADORES RURAIS");
    rua(7, "FLORES");
    // Cancelled before the window opens, so the street is missing from the list when
    // Busca_Logradouro is asked for it at the end.
    contas().exec("UPDATE logradouro SET situacao = 'C' WHERE cod_logradouro = 7");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    for (QComboBox *c :
         {j->CmbEnd_requerente, j->Cmbend_servico, j->Cmbend_servico_lado_direito, j->Cmbend_servico_lado_esquerdo})
        EXPECT_EQ(c->model(), j->modeloLogradouros());
    ASSERT_EQ(j->modeloLogradouros()->rowCount(), 1); // the cancelled street is not listed
    EXPECT_TRUE(j->CmbEnd_requerente->itemText(0).endsWith(" - 12345"));
    // The second argument chooses the target: 5 returns the line and leaves the boxes alone, while
    // 2 and 4 select it in a service street box and return an empty string.
    const QString linha = j->Busca_Logradouro(12345, 5);
    EXPECT_EQ(linha, j->CmbEnd_requerente->itemText(0));
    // Zero, negative and unknown codes give an empty string and select nothing, so the service
    // street still has index -1 afterwards.
    for (int cod : {0, -1, 99})
        EXPECT_TRUE(j->Busca_Logradouro(cod, 2).isEmpty());
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), -1);
    EXPECT_TRUE(j->Busca_Logradouro(12345, 2).isEmpty());
    EXPECT_EQ(FrmOs_Revelia::CodigoLogradouro(j->Cmbend_servico), 12345);
    // A street outside the list (cancelled) is added so it can be shown.
    j->Busca_Logradouro(7, 4);
    EXPECT_EQ(FrmOs_Revelia::CodigoLogradouro(j->Cmbend_servico_lado_esquerdo), 7);
}

// Chooses three customers in the locator: one refused, one accepted and one that the operator
// turns down.
TEST_F(Revelia, TheCustomerHandBackFillsOnlyEmptyBoxesAndRefusesDebtTitling)
{
    parametros();
    cidade();
    rua(1, "DAS FLORES");
    usuario(7, {{"dv_ligacao", 4}, {"nome", u8("José d'Ávila")}, {"situacao", "A"}, {"end_imo", 1},
                {"num_imo", "12"}, {"compl_imo", " CASA 2 "}, {"telefone", "1133334444"},
                {"email", "jose@exemplo.com"}, {"quadrante_zona", " 3"}, {"sub_quadrante_rota", 4},
                {"sequencia", 15}});
    usuario(8, {{"dv_ligacao", 1}, {"nome", "TITULADO"}, {"situacao", "A"}, {"end_imo", 1}});
    // This row is what marks connection 8 as a debt titling; its row in the customer table looks
    // ordinary.
    insere(contas(), "DadosAdicionaisUsuario14", {{"Cod_Ligacao", 8}, {"Cod_Ligacao_Orig", 1}});
    usuario(9, {{"dv_ligacao", 2}, {"nome", "CORTADO"}, {"situacao", "D"}, {"end_imo", 1}});
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    j->mskTelefone->setText("1122223333");
    j->CmdLocalizarUsuario->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    // This tag is compared exactly and is spelled with "OS" in capitals, unlike the window's class
    // name.
    EXPECT_EQ(d->Tipo_Localizar, "FrmOS_Revelia");
    // Chooses a customer by keyboard, so the locator's own handling runs. The window is activated
    // because focus needs an active window, and the box is cleared so that the new code is not
    // added to the previous one.
    auto escolhe = [&](const QString &codigo) {
        d->window()->activateWindow();
        d->cmbcod_ligacao->caixa()->setFocus();
        d->cmbcod_ligacao->setText({});
        QTest::keyClicks(d->cmbcod_ligacao->caixa(), codigo);
        QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
    };
    escolhe("8");
    ASSERT_GE(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!")));
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());

    r.limpa();
    escolhe("7");
    // The connection is padded to five digits, and the printed form adds the check digit from
    // dv_ligacao: 7 with 4 gives "00007-4".
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->vCodLigRpt, "00007-4");
    EXPECT_EQ(j->vSituacaoUsuario, "A");
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("José d'Ávila"));
    EXPECT_EQ(j->mskTelefone->text(), "(11)2222-3333"); // typed first: kept
    EXPECT_EQ(j->txtEmailRequerente->text(), "jose@exemplo.com");
    EXPECT_EQ(FrmOs_Revelia::CodigoLogradouro(j->CmbEnd_requerente), 1);
    // The customer's address goes to the service boxes as well as to the requester's.
    EXPECT_EQ(FrmOs_Revelia::CodigoLogradouro(j->Cmbend_servico), 1);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    EXPECT_TRUE(j->ChkMapaCadastral->isChecked());
    EXPECT_EQ(j->MskSequencia->text(), "0015");

    // A cut connection the operator declines clears the window.
    j->CmdLocalizarUsuario->click();
    // The answer is given when the question appears instead of being queued, so another box shown
    // before it cannot use it up.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Deseja Prosseguir"))
            r.responde(caixa::No);
    });
    escolhe("9");
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // The phone was typed by hand and kept earlier, but declining clears it with the rest.
    EXPECT_TRUE(TextoDigitado(j->mskTelefone).isEmpty());
}

// Stores one request at a time and asks for a neighbour of house 20 on street 30, for type 5.
TEST_F(Revelia, ANeighbourIsAnOpenRequestOfTheTypeWithinTheIntervalFromTheLastFourDays)
{
    parametros("202311");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    // The requests below are stored under month 202312, so the cases mean something only if the
    // window works in that month.
    ASSERT_EQ(j->vRefMesAtual, "202312");
    int numero = 0;
    // The number keeps growing although the table is emptied between cases, so a match also proves
    // that the row just inserted was found.
    auto pedido = [&](int casa, int diasAtras, int situacao, int tipoReq = 5) {
        insere(req(), "Requerimento",
               {{"num_requerimento", ++numero}, {"data_ref_requerimento", "202312"}, {"tipo_requerimento", tipoReq},
                {"end_servico", 30}, {"end_num_requerente", casa}, {"situacao", situacao},
                {"data_requerimento", hojeMais(-diasAtras)}});
    };
    struct Caso {
        int casa, diasAtras, situacao, tipoReq, intervalo;
        bool acha;
    };
    // The distance must be smaller than the interval: with 5, houses 16 and 24 are found but 15
    // and 25 are not, and with 0 not even house 20 itself. A request four days old counts and one
    // five days old does not. Situations 5, 6 and 7 and a different type are left out.
    const Caso casos[] = {
        {16, 0, 1, 5, 5, true},  {24, 1, 1, 5, 5, true},  {15, 0, 1, 5, 5, false}, {25, 0, 1, 5, 5, false},
        {20, 0, 1, 5, 0, false}, {20, 4, 1, 5, 5, true},  {20, 5, 1, 5, 5, false}, {20, 0, 5, 5, 5, false},
        {20, 0, 6, 5, 5, false}, {20, 0, 7, 5, 5, false}, {20, 0, 1, 6, 5, false},
    };
    for (const Caso &c : casos) {
        req().exec("DELETE FROM Requerimento");
        pedido(c.casa, c.diasAtras, c.situacao, c.tipoReq);
        const QString achado = j->Busca_ReqVizinho(5, 30, "20", c.intervalo);
        EXPECT_EQ(!achado.isEmpty(), c.acha) << c.casa << "/" << c.diasAtras << "/" << c.situacao;
        if (c.acha) {
            EXPECT_EQ(achado, "202312 " + QString::number(numero));
        }
    }
    EXPECT_TRUE(j->Busca_ReqVizinho(5, 30, "", 5).isEmpty());
}

// Calls Busca_DadosAdicionais without a window, on a work table of its own, and compares the rows
// written with the layout and the customer's data.
TEST_F(Revelia, AdditionalDataRowsStampTheCustomerAndListYesNoAndOptionFields)
{
    parametros();
    const QString tabela = Cria_TabelaTempCopia(true, true, 3, {});
    ASSERT_FALSE(tabela.isEmpty());
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "possui_fossa"}, {"TipoDados", u8("Sim/Não")}});
    // The list is split at semicolons and each item is trimmed. The empty item between two
    // semicolons still gets a row, so this field yields four: P, I, an empty one and L.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 3}, {"Campo", "tipo_morador"}, {"TipoDados", u8("Caixa Opção")}, {"ItensCaixaOpcao", "P; I;;L"}});
    // The field name is not a column of the table. It must come out as plain text with a blank
    // value and must not reach the database as a command.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 4}, {"Campo", "nao_existe; DROP TABLE x"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuario",
           {{"cod_ligacao", 7}, {"finalidade_imo", "COMERCIO"}, {"possui_fossa", "S"}, {"tipo_morador", "I"}});
    // A running counter that the function advances through the reference, so rows of later calls
    // are numbered after those already there.
    qint32 indice = 0;
    // A type without code 13 writes nothing.
    revelia::Busca_DadosAdicionais(req(), tabela, indice, "0410", 40000, "202312", 7);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM " + tabela), 0);
    revelia::Busca_DadosAdicionais(req(), tabela, indice, "0413", 40000, "202312", 7);
    EXPECT_EQ(contas().scalar("SELECT num_requerimento FROM DadosAdicionaisUsuario WHERE cod_ligacao = 7").toInt(),
              40000);
    QStringList linhas;
    // The index is text padded to ten digits, so ordering by it as text also gives the numeric
    // order.
    for (const db::Row &l : req().query("SELECT indice, campo01, campo02, campo03, valor06, valor07, valor15 FROM " +
                                        tabela + " ORDER BY indice"))
        linhas << QStringList{l.text("indice"), l.text("campo01"), l.text("campo02"), l.text("campo03"),
                              QString::number(l.integer("valor06")), QString::number(l.integer("valor07")),
                              QString::number(l.integer("valor15"))}
                      .join("|");
    // Each row holds the index, the field, two texts, the layout position, the request and a fixed
    // 2. A yes/no field takes two rows with an X on the customer's answer. The index then jumps
    // from 3 to 5, so four fields end at 9 with eight rows.
    const QStringList esperadas{
        "0000000001|finalidade_imo|COMERCIO||1|40000|2",
        "0000000002|possui_fossa|X|SIM|2|40000|2",
        u8("0000000003|possui_fossa| |NÃO|2|40000|2"),
        "0000000005|tipo_morador||P|3|40000|2",
        "0000000006|tipo_morador|X|I|3|40000|2",
        "0000000007|tipo_morador|||3|40000|2",
        "0000000008|tipo_morador||L|3|40000|2",
        "0000000009|nao_existe; DROP TABLE x| ||4|40000|2",
    };
    EXPECT_EQ(linhas, esperadas);
    EXPECT_EQ(indice, 9);
    // A customer without a row gets one stamped with the request.
    revelia::Busca_DadosAdicionais(req(), tabela, indice, "13", 40001, "202312", 8);
    EXPECT_EQ(contas().scalar("SELECT data_ref_requerimento FROM DadosAdicionaisUsuario WHERE cod_ligacao = 8").toString(),
              "202312");
    // No window owns this table, so the test hands its name back itself, with false where the
    // creating call had true.
    Cria_TabelaTempCopia(true, false, 3, tabela);
}

TEST_F(Revelia, TypedBoxesStopAtWhatTheirColumnsHoldAndNumberBoxesTakeOnlyANumber)
{
    parametros();
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    ASSERT_NE(j, nullptr);
    struct Caso {
        QLineEdit *caixa;
        QString digitado, esperado;
    };
    // Extra characters are dropped while typing: twelve digits leave eleven in the CIC box, eleven
    // leave ten in the phone box and 51 letters leave 50 in the note. Number boxes skip letters,
    // so "1a2b34" stops at "123", and the discount stops at four decimals.
    const Caso casos[] = {
        {j->MskDoc_CIC, QString(12, '1'), "111.111.111-11"},
        {j->mskTelefone, QString(11, '3'), "(33)3333-3333"},
        {j->mskCelRequerente, "119999988887777", "11999998888777"},
        {j->txtObs_conta_usuario, QString(51, 'x'), QString(50, 'x')},
        {j->TxtCod_Ligacao, "12ab34", "1234"},
        {j->TxtCopias, "1a2b34", "123"},
        {j->Txtdesconto, "abc12,345678", "12,3456"},
        {j->TxtValorEntrada, "1.234,5x", "1.234,5"},
        {j->MskData_Requerimento, "01/02/20245", "01/02/2024"},
        {j->TxtNum_requerimento, "000123.122023-45", "000123.122023-4"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caixa->objectName().toStdString());
        // A disabled or read-only box takes no keys, and some boxes may be in that state after
        // opening. Clearing then removes what the window filled in, which would use up part of the
        // length.
        c.caixa->setEnabled(true);
        c.caixa->setReadOnly(false);
        c.caixa->clear();
        // Keys are needed here because setText() does not consult a line edit's validator, so the
        // limits on typing would not be tested.
        QTest::keyClicks(c.caixa, c.digitado);
        EXPECT_EQ(c.caixa->text(), c.esperado);
    }
    // The custom addresses are the window's to fill, never typed.
    EXPECT_TRUE(j->txtArray_EndRequerente->isReadOnly());
    EXPECT_TRUE(j->txtArray_EndServico->isReadOnly());
}
