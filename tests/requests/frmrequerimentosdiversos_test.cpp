#include "common/regras_test.h"
#include "common/faltas.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/janelas.h"
#include "common/trabalho.h"
#include "requests/common/valores.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/registra.h"
#include "search/busca_requerimento.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include "search/retorno_requerimento.h"
#include "harness/relogio_manual.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QPointer>
#include <QTest>

using namespace rq;
using namespace rqtest;

namespace {

db::Dinheiro dinRD(const char *t) { return db::Dinheiro::deTexto(t); }

} // namespace

class Diversos : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The factory must be set before a window is created, because relogio() casts the window's
        // clock to RelogioManual without a check.
        RelogioEdicao::defineFabrica([] { return std::make_unique<rqtest::RelogioManual>(); });
        Estado &e = estado();
        e.TimeOut_Telas = 10000;
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        // These closings make 202401 the working month. The ten days set below are what the tests
        // add to today for the first due date.
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET dias_venc = 10, nivel_integ_sist = '1', Tipo_Rota_Leit = '1'");
    }
    void TearDown() override
    {
        // The windows go first, while the area and the databases they may use still exist. Closing
        // only posts the deletion, so the events are delivered before the area is unset and
        // destroyed.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        RelogioEdicao::defineFabrica({});
        limpaAcoes(); // stand-ins registered by a test die with it
        RegrasTeste::TearDown();
    }
    void tipo(int cod, const QString &descricao, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod},      {"tipo", 2},
                 {"situacao", "A"},              {"Descricao", descricao},
                 {"emite_protocolo", "N"},       {"emite_requerimento", "S"},
                 {"emite_Conta", "S"},           {"emite_os", "S"},
                 {"emite_vistoria", "00NNN"},    {"Informa_Contas_e_Consumo", "N"},
                 {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"},
                 {"TipoCobrPadrao", 1},          {"TempoExecucao", "D005"},
                 {"Tipo_OS", "00"},              {"corte_relig", "N"},
                 {"RequeridoPeloUsuario", "N"}};
        // A pair given by the test replaces the default of the same name, and other columns are
        // added at the end. A column named twice would make the INSERT fail. Names are compared
        // exactly, so emite_Conta must be written with its capital.
        for (const auto &[k, v] : mais) {
            bool achou = false;
            for (auto &par : c)
                if (par.first == k) {
                    par.second = v;
                    achou = true;
                }
            if (!achou)
                c.emplace_back(k, v);
        }
        insere(req(), "Tipo_Requerimento", c);
    }
    void servico(int cod, const char *nome, const char *tipoServ, const char *valor, const char *hora = "N")
    {
        insere(req(), "Servico",
               {{"cod_servico", cod}, {"nome_servico", nome}, {"tipo", tipoServ}, {"converte_hora", hora},
                {"vl_fixo", valor}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    }
    void preOrc(int tipoReq, int serv, const char *qtde)
    {
        // A default budget belongs to a request type and a connection type; the tests use
        // connection type 0 throughout.
        insere(req(), "Pre_Orcamento",
               {{"cod_Requerimento", tipoReq}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", serv}, {"qtde", qtde}});
    }
    void configuraReq(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", indice, valor);
    }
    FrmRequerimentosDiversos *abre()
    {
        // Opening through the menu action also checks its registration. The result is null when
        // nothing opened, so the tests assert it before use.
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        return FrmRequerimentosDiversos::aberta();
    }
    // The clerk picks a type and leaves the combo.
    static void escolhe(FrmRequerimentosDiversos *j, const QString &descricao)
    {
        j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText(descricao));
        // The handler is called directly, so the test does not depend on the focus moving. A
        // description missing from the combo leaves it without a choice.
        j->CmbTipo_Requerimento_LostFocus();
    }
    // The cast holds only because SetUp installed the factory of manual clocks.
    static rqtest::RelogioManual *relogio(FrmRequerimentosDiversos *j) { return static_cast<rqtest::RelogioManual *>(j->TimeOut); }
    static QStringList itens(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    std::unique_ptr<QMdiArea> area;
};

TEST_F(Diversos, TheMenuOpensTheWindowForTheMonthAfterADecemberClosingAndClosesCleanly)
{
    tipo(3, "CORTE");
    tipo(4, "AFERICAO");
    // An inactive type: the combo must offer two of the three, sorted by description and not by
    // code.
    tipo(5, "RELIGACAO", {{"situacao", "C"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The month after 202312 is January of the next year, not a thirteenth month.
    EXPECT_EQ(j->vDataProc, "202401");
    EXPECT_EQ(j->windowTitle(), "Requerimentos diversos");
    EXPECT_EQ(j->vCallCenter, "N");
    ASSERT_EQ(j->tabela->count(), 8);
    EXPECT_EQ(j->tabela->tabText(4), u8(" Revisão de conta"));
    // The bill-review tab exists from the start and is only hidden, so tab indexes stay the same
    // whether it shows or not.
    EXPECT_FALSE(j->tabela->isTabVisible(4));
    EXPECT_EQ(j->CmbTipo_Requerimento->count(), 2);
    EXPECT_EQ(j->CmbTipo_Requerimento->itemText(0), "AFERICAO");
    EXPECT_EQ(j->CmbTipo_Requerimento->currentIndex(), -1);
    // The budget lines are columns of characters: every character they use
    // advances alike (whatever fixed-pitch flag the installed font carries).
    {
        const QFontMetrics m(j->LstServicos_e_Materiais->font());
        const int largura = m.horizontalAdvance(u' ');
        for (const QChar c : u8("ABCDEFGHIJKLMNOPQRSTUVWXYZÇÃÉÍÓÚ0123456789 -.,/*()%"))
            EXPECT_EQ(m.horizontalAdvance(c), largura) << QString(c).toStdString();
    }
    EXPECT_TRUE(j->PnlCod_Ligacao->isVisibleTo(j));
    EXPECT_TRUE(j->cmdconsulta->isVisibleTo(j));
    // The interval is the TimeOut_Telas set in SetUp, in the same unit.
    EXPECT_EQ(relogio(j)->intervalo(), 10000);
    EXPECT_EQ(j->CmbOSConfirmada->count(), 2);
    // No type taken yet: no slip is offered.
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Sem cobrança"));
    EXPECT_EQ(j->MskDt_venc->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_TRUE(j->vPastaTemporaria.startsWith("temp_"));
    // Station and process number end the folder name, so two windows opened in the same second on
    // different stations do not share a folder.
    EXPECT_TRUE(j->vPastaTemporaria.endsWith("_" + NumeroEstacao() + "_" +
                                             QString::number(QCoreApplication::applicationPid())));
    EXPECT_EQ(estado().TelaAbertaReqDiversos, j);
    EXPECT_EQ(j->TxtNome_requerente->maxLength(), 100); // the column's width
    EXPECT_EQ(j->txtObs_conta_usuario->maxLength(), 50);
    // The widgets are looked up by object name; a renamed one is reported by that name.
    for (const char *n : {"CmdDiversos", "CmdLocalizarUsuario", "CmdLocalizar", "CmdLimparTela", "cmdconsulta",
                          "CmdListagem", "cmdCancelar", "CmdFinalizar", "cmdFuncoesPelvora_0", "lstServicosAdd",
                          "cmbExecutarOrdem", "SpbParcelas", "Frame_1", "ChkManterVencto", "LstRevisaoConta"})
        EXPECT_NE(j->findChild<QWidget *>(n), nullptr) << n;
    j->CmdFinalizar->click();
    // The closed window exists until its deferred deletion is delivered; the null checks below
    // depend on this flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_EQ(FrmRequerimentosDiversos::aberta(), nullptr);
    EXPECT_EQ(estado().TelaAbertaReqDiversos, nullptr);
    // With no window open there is nobody to take a budget line, and the hand-over answers false.
    EXPECT_FALSE(requests::entregaValores(5, u8("Inclusão"), 1, dinRD("1")));
    ASSERT_NE(abre(), nullptr); // opens again after it was closed
}

TEST_F(Diversos, ACallCentreOpeningShowsItsCaptionAndDrawsTheNumberAtOnce)
{
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 41");
    caixa::Roteiro r;
    // Opened by hand instead of through the menu, because vCallCenter has to be set before
    // Form_Load reads it.
    FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::instancia();
    j->vCallCenter = "S";
    j->Form_Load();
    mostraJanela(j);
    EXPECT_EQ(j->windowTitle(), "CALL CENTER - Requerimentos diversos");
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty()); // the opening clears with 0
    j->Limpar_Variaveis(1);
    // The last number used was 41, so 42 is drawn, followed by month and year. The check digit is
    // left out of the comparison.
    EXPECT_TRUE(j->TxtNum_requerimento->text().startsWith("000042.012024-"));
}

TEST_F(Diversos, WithoutAClosingMonthOrATimeOutTheWindowSaysSoAndHidesConsultation)
{
    // Three settings change at once: a blank closing month, an integration level without
    // consultation and another kind of reading route. The checks below take their effects one by
    // one.
    contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = '  ', nivel_integ_sist = '0', "
                  "Tipo_Rota_Leit = '2'");
    estado().TimeOut_Telas = 0;
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // The list is compared whole, so a second message at opening would fail the test as well.
    EXPECT_EQ(r.textos(), QStringList{rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!"))});
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_TRUE(j->vDataProc.isEmpty());
    EXPECT_FALSE(j->cmdconsulta->isVisibleTo(j));
    EXPECT_FALSE(j->PnlCod_Ligacao->isVisibleTo(j));
    EXPECT_FALSE(j->CmdLocalizarUsuario->isVisibleTo(j));
    // The other kind of route swaps the boxes of the map code: the sector shows, the sequence
    // hides and the tool tip changes its word.
    EXPECT_FALSE(j->Msksetor->isHidden());
    EXPECT_TRUE(j->MskSequencia->isHidden());
    EXPECT_EQ(j->Txtquadrante_zona->toolTip(), "Quadrante");
    // A time-out of 0 never runs, whatever starts it.
    j->vEdicaoAtiva = true;
    j->Liga_Desliga_Relogio(true, true);
    EXPECT_FALSE(relogio(j)->ligado());
    // The time-out handler itself must do nothing here. Had it run its course, consultation would
    // have disabled the save button.
    j->TimeOut_Timer();
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
}

TEST_F(Diversos, StreetBoxesShareOneModelAndACodeAboveFourDigitsReadsWhole)
{
    // A street reaches its municipality through district and locality: 12345 goes to district 1,
    // locality 1 and municipality 10, while street 7 ends at municipality 20.
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
    insere(contas(), "localidade", {{"cod_localidade", 2}, {"Nome_Localidade", "OUTRA"}, {"cod_municipio", 20}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 2}, {"nome_bairro", "VILA"}, {"cod_localidade", 2}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 12345}, {"nome_logradouro", "AVENIDA DOS TRABALHADORES RURAIS"}, {"Tipo", "AV"},
            {"cod_bairro", 1}, {"situacao", "A"}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 7}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 2},
            {"situacao", "A"}});
    // The restriction is in force before the window opens, so its street list starts out with only
    // municipality 10.
    estado().RestringeMunicipio = true;
    estado().MunicipiosOperador = "10";
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // The four boxes share the rows but not the choice: choosing in the service box leaves the
    // requester's box without a street, and its code reads 0.
    for (QComboBox *c :
         {j->CmbEnd_requerente, j->Cmbend_servico, j->Cmbend_servico_lado_direito, j->Cmbend_servico_lado_esquerdo})
        EXPECT_EQ(c->model(), j->modeloLogradouros());
    ASSERT_EQ(j->modeloLogradouros()->rowCount(), 1); // the operator's municipality only
    const QString linha = j->Cmbend_servico->itemText(0);
    EXPECT_EQ(linha.left(20), "AVENIDA DOS TRABALHA");
    // The code is the part after the last dash. Taking the last four characters would turn 12345
    // into 2345.
    EXPECT_TRUE(linha.endsWith(" - 12345"));
    j->Cmbend_servico->setCurrentIndex(0);
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->Cmbend_servico), 12345);
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->CmbEnd_requerente), 0);
}

TEST_F(Diversos, ClearingWithZeroKeepsNumberConnectionAndModeWhereOneResetsThem)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // Fills fields of both kinds, those a clearing with 0 keeps and those it empties, and is run
    // again before the second clearing because the first has emptied some.
    auto preenche = [j] {
        j->TxtNum_requerimento->setText("000001.012024-5");
        j->TxtCod_Ligacao->setText("77");
        j->CmdDiversos->setText("A&tualizar");
        j->TxtNome_requerente->setText("JOSE");
        j->Frame_1->setTitle(" (Valor pago até a data: 10,00) ");
        j->Txtdesconto->setText("5,00");
        j->tabela->setCurrentIndex(5);
    };
    preenche();
    // With 0 the identity of the request stays: number, connection, button caption and the title
    // with the amount paid. The clerk's entries go, and the discount returns to its default "0,00"
    // instead of an empty text.
    j->Limpar_Variaveis(0);
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000001.012024-5");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "77");
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    EXPECT_FALSE(j->Frame_1->title().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_EQ(j->Txtdesconto->text(), "0,00");
    preenche();
    // The button resets everything the previous clearing kept, and returns from tab 5 to the first
    // tab.
    j->CmdLimparTela->click();
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->Frame_1->title().isEmpty());
    EXPECT_EQ(j->tabela->currentIndex(), 0);
}

TEST_F(Diversos, TheTwoChoicesTakeTheirDefaultsFromTheSettings)
{
    struct Caso {
        const char *c10, *c9;
        const char *ordem, *cobranca;
        bool cobrancaLivre;
    };
    // Setting 10 decides first: with "S" the order is SIM, charging is forced to SIM and its box
    // is locked. Setting 9 counts only when setting 10 is "N", and the box is then free.
    const Caso casos[] = {
        {"S", "N", "SIM", "SIM", false},
        {"S", "S", "SIM", "SIM", false},
        {"N", "S", "NÃO", "SIM", true},
        {"N", "N", "NÃO", "NÃO", true},
    };
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    for (const Caso &c : casos) {
        configuraReq(10, c.c10);
        configuraReq(9, c.c9);
        // The settings are read again at each clearing, so the window need not be reopened between
        // cases.
        j->Limpar_Variaveis(1);
        EXPECT_EQ(j->cmbExecutarOrdem->currentText(), u8(c.ordem)) << c.c10 << c.c9;
        EXPECT_EQ(j->cmbCobranca_no_principal->currentText(), u8(c.cobranca)) << c.c10 << c.c9;
        EXPECT_EQ(j->cmbCobranca_no_principal->isEnabled(), c.cobrancaLivre) << c.c10 << c.c9;
        // Both choices concern several requested services, so the order box stays hidden while
        // none was added.
        EXPECT_TRUE(j->cmbExecutarOrdem->isHidden());
    }
    // The clerk's choice of order moves the charging choice with it.
    j->cmbExecutarOrdem->setCurrentIndex(0);
    // Index 0 is SIM. It locks the charging choice just as setting 10 does, and NÃO below frees it
    // again.
    EXPECT_EQ(j->cmbCobranca_no_principal->currentText(), "SIM");
    EXPECT_FALSE(j->cmbCobranca_no_principal->isEnabled());
    j->cmbExecutarOrdem->setCurrentIndex(1);
    EXPECT_EQ(j->cmbCobranca_no_principal->currentText(), u8("NÃO"));
    EXPECT_TRUE(j->cmbCobranca_no_principal->isEnabled());
    j->cmdAjudaCobranca_Click();
    j->cmdAjudaSequencia_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].titulo, u8("Controle de Cobrança"));
    // Two double breaks divide the help text into three paragraphs.
    EXPECT_EQ(r.caixas()[0].texto.split("\r\r").size(), 3);
    EXPECT_TRUE(r.caixas()[1].texto.startsWith(u8("Configuração de execução das ordens de serviço.")));
}

TEST_F(Diversos, TheTimeOutAndConsultationEndTheEditThroughTheInjectedTimer)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    j->TxtNum_requerimento->setText("000001.012024-5");
    j->CmdDiversos->setText("A&tualizar");
    j->vEdicaoAtiva = true;
    // The clock starts only with an edit in progress, hence the flag set just before.
    j->Liga_Desliga_Relogio(true, false);
    rqtest::RelogioManual *t = relogio(j);
    EXPECT_TRUE(t->ligado());
    // The manual clock does not advance by itself; partidas counts its starts, and a restart shows
    // as a higher count.
    const int antes = t->partidas;
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_A); // a key press restarts the count
    EXPECT_GT(t->partidas, antes);
    // Firing ends the edit in two steps: consultation first, which stops the clock, then a full
    // clearing, which brings back the insert caption and an enabled button.
    t->dispara();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(t->ligado());
    EXPECT_FALSE(j->vEdicaoAtiva);
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty()); // cleared with 1 after the consultation
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->CmdDiversos->isEnabled());

    // Consultation alone keeps the screen and stops editing.
    j->TxtNum_requerimento->setText("000002.012024-3");
    j->vEdicaoAtiva = true;
    j->Liga_Desliga_Relogio(true, false);
    j->cmdconsulta->click();
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    EXPECT_FALSE(j->CmdLocalizarUsuario->isEnabled());
    EXPECT_FALSE(t->ligado());
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000002.012024-3");
    // The count is taken after consultation and has to stay equal, because a key must not start
    // the clock of an edit that has ended.
    const int depois = t->partidas;
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_B);
    EXPECT_EQ(t->partidas, depois); // no edit, no restart
}

TEST_F(Diversos, ChoosingATypeTakesItsSwitchesServicesBudgetAndCharging)
{
    servico(10, "VISITA", "S", "15");
    servico(11, "LACRE", "M", "3");
    struct Caso {
        const char *nome;
        Campos campos;
        bool revisao;
        const char *tempo, *docs, *cobranca;
        bool manterVencto, agenda, osEnabled;
        const char *os;
        int itensCobranca;
    };
    // Each row gives the columns that differ from the defaults of tipo(), then what the window
    // must show. A time of D001 reads "1 dia", H012 "12 horas" and D000 just "-". Four document
    // flags become six. emite_Conta sets the length of the charging list: three for "S", two for
    // "B" and one for "N", where the type's default charging has nothing to select and "Sem
    // cobrança" remains.
    const Caso casos[] = {
        {"T1", {{"Tipo_OS", "0209"}, {"TempoExecucao", "D001"}, {"UsoObrigDocRequerido", "NNNS"}}, true, "1 dia",
         "NNNNNS", "Cobrança imediata/parcelada", false, true, true, "SIM", 3},
        {"T2", {{"Tipo_OS", "0090"}, {"TempoExecucao", "H012"}, {"emite_Conta", "B"}, {"TipoCobrPadrao", 2},
                {"emite_os", "C"}},
         false, "12 horas", "NNNNNN", "Cobrança imediata/parcelada", true, true, true, "NÃO", 2},
        {"T3", {{"Tipo_OS", "0903"}, {"TempoExecucao", "D000"}, {"emite_Conta", "X"}, {"TipoCobrPadrao", 3},
                {"Informa_Contas_e_Consumo", "S"}, {"emite_os", "N"}},
         true, "-", "NNNNNN", "Cobrança efetuada no Ruvado v Eroriza", true, false, false, "SIM", 3},
        {"T4", {{"Tipo_OS", "00"}, {"TempoExecucao", "H001"}, {"TipoCobrPadrao", 2}}, false, "1 hora", "NNNNNN",
         "Cobrança imediata e OS parcelada", false, true, true, "SIM", 3},
        {"T5", {{"emite_Conta", "N"}, {"TipoCobrPadrao", 1}}, false, "5 dias", "NNNNNN", "Sem cobrança", false, true,
         true, "SIM", 1},
    };
    // The cases get the codes 20 to 24 in order. The default budget below is for 21, which is T2,
    // and the checking loop counts from 20 again.
    int cod = 20;
    for (const Caso &c : casos)
        tipo(cod++, c.nome, c.campos);
    preOrc(21, 11, "2");
    preOrc(21, 10, "1");
    // A type of family 3: it is offered among the services, which makes six with the five cases,
    // and has no case of its own above.
    insere(req(), "Tipo_Requerimento",
           {{"Cod_requerimento", 90}, {"tipo", 3}, {"situacao", "A"}, {"Descricao", "ORDEM INTERNA"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    cod = 20;
    for (const Caso &c : casos) {
        escolhe(j, c.nome);
        EXPECT_EQ(r.quantas(), 0) << c.nome << " " << r.textos().join("|").toStdString();
        EXPECT_EQ(j->vCod_Requerimento, cod) << c.nome;
        EXPECT_EQ(j->vRevisaoConta, c.revisao) << c.nome;
        EXPECT_EQ(j->TxtTempoExecucao->text(), c.tempo) << c.nome;
        EXPECT_EQ(j->vUsoObrigDocRequerido, c.docs) << c.nome;
        EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8(c.cobranca)) << c.nome;
        EXPECT_EQ(j->CmbTipo_Cobranca->count(), c.itensCobranca) << c.nome;
        EXPECT_NE(j->ChkManterVencto->isHidden(), c.manterVencto) << c.nome;
        EXPECT_NE(j->MskDataAgendamentoOS->isHidden(), c.agenda) << c.nome;
        EXPECT_EQ(j->CmbOSConfirmada->isEnabled(), c.osEnabled) << c.nome;
        // The text is compared only while the box is enabled; the "SIM" given for T3 is a filler.
        if (c.osEnabled) {
            EXPECT_EQ(j->CmbOSConfirmada->currentText(), u8(c.os)) << c.nome;
        }
        // Every active type of families 2 and 3 is offered; the chosen one leads the requested list.
        EXPECT_EQ(j->lstServicos->count(), 6) << c.nome;
        ASSERT_EQ(j->lstServicosAdd->count(), 1) << c.nome;
        // The star marks the main service. The blanks push the code out of sight to the right,
        // where the window can still read it from the line.
        EXPECT_EQ(j->lstServicosAdd->item(0)->text(), "*" + QString(c.nome) + QString(100, ' ') + zeros(cod, 3));
        ++cod;
    }
    // T2's default budget, materials before services, under T2's code.
    escolhe(j, "T2");
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 2);
    EXPECT_TRUE(j->LstServicos_e_Materiais->item(0)->text().startsWith("M - LACRE"));
    EXPECT_EQ(j->LstServicos_e_Materiais->item(0)->text().mid(65, 3), "021");
    // Two seals at 3 and one visit at 15 make 6 + 15 = 21.
    EXPECT_EQ(j->TxtValor->text(), "21,00");
    EXPECT_EQ(j->vTotalServicos, dinRD("15"));
    EXPECT_EQ(j->vTotalMateriais, dinRD("6"));
    EXPECT_EQ(j->lstServicos->item(0)->text().right(3), "090"); // "ORDEM INTERNA", family 3

    // A description no longer registered.
    j->CmbTipo_Requerimento->addItem("SUMIU");
    escolhe(j, "SUMIU");
    // The combo still offers the description, but the table has no such type. The window reports
    // it and falls back to no type and no charging, instead of keeping the switches of T2.
    EXPECT_EQ(r.textos(), QStringList{u8("Erro na procura...!")});
    EXPECT_EQ(j->vCod_Requerimento, 0);
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Sem cobrança"));
    EXPECT_EQ(j->vEmiteConta, "N");

    // With a request shown, leaving the combo only refills the service lists.
    escolhe(j, "T1");
    // A number in this box is what marks a request as shown: T2 is chosen next, but the type taken
    // stays 20 and its budget is not loaded.
    j->TxtNum_requerimento->setText("000001.012024-5");
    j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("T2"));
    j->CmbTipo_Requerimento_LostFocus();
    EXPECT_EQ(j->vCod_Requerimento, 20);
    EXPECT_EQ(j->lstServicosAdd->count(), 0);
    EXPECT_EQ(j->lstServicos->count(), 6);
}

TEST_F(Diversos, AStoredRequestsTypeIsTakenWithoutItsDefaultsAndAMissingOneIsReported)
{
    tipo(30, "REVISAO", {{"Tipo_OS", "09"}, {"emite_Conta", "B"}, {"TipoCobrPadrao", 0}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    j->TxtCod_Ligacao->setText("77");
    j->vTipoCarregado = 30;
    // In mode 2 the type comes from vTipoCarregado, the code read with the stored request, and not
    // from the combo.
    j->Define_TipoCobranca(2);
    EXPECT_EQ(j->vCod_Requerimento, 30);
    // A new request with "B" has two charging texts to choose from; a loaded one has three, so
    // that a stored choice can still be shown.
    EXPECT_EQ(j->CmbTipo_Cobranca->count(), 3);
    EXPECT_TRUE(j->tabela->isTabVisible(4)); // bill review, integrated, with a connection
    EXPECT_FALSE(j->ChkManterVencto->isHidden());
    j->vTipoCarregado = 31;
    j->Define_TipoCobranca(2);
    EXPECT_EQ(r.ultima().texto, u8("Tipo de requerimento 031 não encontrado. Verifique...! Processo interrompido."));
    // The failed lookup for 31 is reported before anything is taken, so type 30 remains complete
    // and not half replaced.
    EXPECT_EQ(j->vCod_Requerimento, 30); // the switches stay
    EXPECT_EQ(j->vEmiteConta, "B");
}

TEST_F(Diversos, ACustomerWithDebtsIsRefusedOnlyByABlockingTypeAndNeverWithoutCPF)
{
    tipo(40, "BLOQUEIA", {{"bloqueia_com_debito", "S"}});
    tipo(41, "LIVRE");
    // Both customers owe the same overdue bill and differ only in the document, which is blank for
    // 78.
    usuario(77, {{"Doc_CIC", "12345678909"}});
    usuario(78, {{"Doc_CIC", "  "}});
    conta(77, "202310", "50", dia(10, 10, 2023));
    conta(78, "202310", "50", dia(10, 10, 2023));
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "LIVRE");
    j->TxtCod_Ligacao->setText("77");
    EXPECT_FALSE(j->VerificaBloqDebUsuario());
    escolhe(j, "BLOQUEIA");
    j->TxtCod_Ligacao->setText("78");
    // Without a document the debts are not looked for, although the type blocks and a bill is
    // open.
    EXPECT_FALSE(j->VerificaBloqDebUsuario());
    j->TxtCod_Ligacao->clear();
    // No connection means no customer to check.
    EXPECT_FALSE(j->VerificaBloqDebUsuario());
    EXPECT_EQ(r.quantas(), 0);
    j->TxtCod_Ligacao->setText("00000"); // the code the search writes before a customer: no check
    EXPECT_EQ(r.quantas(), 0);
    j->TxtCod_Ligacao->setText("00077"); // a change of the code runs the block
    // Writing the code is enough to start the check; no handler is called here. The refusal clears
    // type, connection and combo, so the order cannot go on for this customer.
    EXPECT_EQ(r.textos(), QStringList{u8("Não é possível realizar esta operação. Usuário com débitos. Verifique...!")});
    EXPECT_EQ(j->vCod_Requerimento, 0);
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty()); // fully cleared
    EXPECT_EQ(j->CmbTipo_Requerimento->currentIndex(), -1);
}

TEST_F(Diversos, OpenRequestsBlockCutOrdersThroughTheWindow)
{
    tipo(50, "CORTE", {{"corte_relig", "C"}});
    tipo(51, "VISTORIA", {{"impedeCorteRelig", "S"}});
    // Status 1 is still open, so this inspection stands in the way of a cut on connection 77.
    insere(req(), "Requerimento",
           {{"num_requerimento", 1}, {"data_ref_requerimento", "202401"}, {"cod_ligacao", 77},
            {"tipo_requerimento", 51}, {"situacao", 1}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "CORTE");
    // The window passes its chosen type and the connection as text; 76 has no request and is let
    // through.
    EXPECT_FALSE(j->verificacoes("77"));
    EXPECT_TRUE(j->verificacoes("76"));
}

TEST_F(Diversos, TheChargingBoxComputesTheInstalmentExamples)
{
    // One line of 1000 is the total for all the examples below.
    servico(10, "OBRA", "S", "1000");
    tipo(60, "OBRA");
    preOrc(60, 10, "1");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "OBRA");
    EXPECT_EQ(j->TxtValor->text(), "1.000,00");
    j->TxtParcelas->setText("4");
    j->TxtParcelas_LostFocus();
    EXPECT_EQ(j->TxtParcelas->text(), "004");
    // 1000 / 4 = 250, and with no typed entry the entry is one instalment too.
    EXPECT_EQ(j->TxtValorEntrada->text(), "250,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "250,00");
    j->TxtValorEntrada->setText("400,00");
    j->TxtValorEntrada_LostFocus();
    // The typed 400 comes off first, and the other three instalments share 600.
    EXPECT_EQ(j->TxtVr_parcelas->text(), "200,00");
    EXPECT_EQ(j->TxtValorEntrada->text(), "400,00");
    // The entry as a percentage of the amount to pay.
    r.respondeTexto("30");
    j->cmdPercentualEntrada_Click();
    // 30 % of 1000 is 300, which then counts as a typed entry: 700 / 3 = 233,33.
    EXPECT_EQ(j->TxtValorEntrada->text(), "300,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "233,33");
    // Refused entries.
    const std::pair<const char *, const char *> recusas[] = {
        {"abc", "Valor inválido. Verifique!"},
        {"0", "Valor da entrada não pode ser menor/igual a zero. Verifique...!"},
        {"1.000,01", "Valor da entrada maior que o valor total. Verifique...!"},
        {"1.000,00", "Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao "
                     "valor total. Verifique...!"}};
    for (const auto &[texto, msg] : recusas) {
        // Each refusal empties the box, so the next case starts without a trace of the one before.
        // The total is 1000 with four instalments: one cent above it is refused, and so is the
        // exact total, which would leave nothing to divide.
        j->TxtValorEntrada->setText(u8(texto));
        j->TxtValorEntrada_LostFocus();
        EXPECT_EQ(r.ultima().texto, u8(msg)) << texto;
        EXPECT_TRUE(j->TxtValorEntrada->text().isEmpty()) << texto;
    }
    // Paid before: what is left over the instalments.
    j->vValorPago = dinRD("100");
    // The amount paid is held in the field and shown in the title, so the test sets both, and
    // takes both back afterwards.
    j->Frame_1->setTitle(" (Valor pago até a data: 100,00) ");
    j->TxtValorEntrada->setText("0,00");
    j->Txtdesconto->setText("0");
    // Leaving the discount box works the instalments out again: (1000 - 100) / 4 = 225.
    j->Txtdesconto_LostFocus();
    EXPECT_EQ(j->TxtVr_parcelas->text(), "225,00");
    j->vValorPago = {};
    j->Frame_1->setTitle({});
    // A discount.
    j->Txtdesconto->setText("10");
    j->Txtdesconto_LostFocus();
    EXPECT_EQ(j->Txtdesconto->text(), "10,00");
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "900,00");
    r.limpa();
    j->Txtdesconto->setText("96");
    // A refused percentage returns to "0,00", so the amount to pay does not keep a discount that
    // was not accepted.
    j->Txtdesconto_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{u8("Percentual inválido!")});
    EXPECT_EQ(j->Txtdesconto->text(), "0,00");
    // Zero instalments ask; No gives one, Yes keeps none.
    r.limpa();
    j->TxtParcelas->setText("0");
    // The answer is queued before the handler that asks, because the question is asked inside the
    // call.
    r.responde(caixa::No);
    j->TxtParcelas_LostFocus();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_EQ(r.quantas(), 1);
    j->TxtParcelas->setText("0");
    r.responde(caixa::Yes);
    j->TxtParcelas_LostFocus();
    EXPECT_EQ(j->TxtParcelas->text(), "000");
    // With no instalments there is nothing to divide by, and the instalment is zero.
    EXPECT_EQ(j->TxtVr_parcelas->text(), "0,00");
    // A negative count reads as one.
    j->TxtParcelas->setText("-3");
    j->TxtParcelas_LostFocus();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "1.000,00");
    // The apostrophe never stays in the box.
    j->TxtParcelas->clear();
    // Real key presses are sent, because the apostrophe is dropped as it is typed; setText would
    // go round that.
    QTest::keyClicks(j->TxtParcelas, "1'2");
    EXPECT_EQ(j->TxtParcelas->text(), "12");
}

TEST_F(Diversos, TheArrowsStepTheInstalmentsNeverBelowOneAndWithoutALimitAbove)
{
    tipo(60, "OBRA");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "OBRA");
    j->TxtParcelas->setText("001");
    // One is the floor of the arrows; zero can only be typed, and then it is asked about.
    j->SpbParcelas->stepDown();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    // With a single instalment the entry would be the whole amount, so its box opens only from two
    // upwards.
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    j->SpbParcelas->stepUp();
    EXPECT_EQ(j->TxtParcelas->text(), "002");
    EXPECT_TRUE(j->TxtValorEntrada->isEnabled());
    j->TxtParcelas->setText("999");
    // Three digits are only the padding. The arrows go on, and the save is where a count too large
    // for its column is refused.
    j->SpbParcelas->stepUp();
    EXPECT_EQ(j->TxtParcelas->text(), "1000");
}

TEST_F(Diversos, NoChargeIsRefusedWhileTheBudgetHasLinesAndZeroesAnEmptyOne)
{
    servico(10, "OBRA", "S", "100");
    tipo(60, "OBRA");
    preOrc(60, 10, "1");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "OBRA");
    // Changing the choice runs the check at once. The refusal puts the combo back on the first
    // charging text and leaves the amounts alone.
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Sem cobrança")));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção! Existem serviços com cobrança lançados")));
    EXPECT_EQ(j->CmbTipo_Cobranca->currentIndex(), 0);
    EXPECT_EQ(j->TxtValor->text(), "100,00");
    // Without lines it zeroes every box.
    j->LstServicos_e_Materiais->setCurrentRow(0);
    // Removal works on the current line, so a row is made current first.
    j->CmdRemover_orcamento_Click();
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);
    // Five instalments are set so that the return to one can be seen.
    j->TxtParcelas->setText("005");
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Sem cobrança")));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    // Removing with nothing selected.
    j->CmdRemover_orcamento_Click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum serviço ou material selecionado. Verifique...!"));
}

TEST_F(Diversos, RequestedServicesBringAndTakeTheirDefaultBudgetAndKeepTheirOrder)
{
    servico(10, "VISITA", "S", "15");
    servico(11, "LACRE", "M", "3");
    tipo(70, "PRINCIPAL");
    tipo(71, "EXTRA");
    tipo(72, "OUTRO");
    // Both types budget the visit, once under 70 and twice under 71, while the seal comes only
    // with 71. Adding and removing the extra service therefore has one line to merge and one to
    // create.
    preOrc(70, 10, "1");
    preOrc(71, 10, "2");
    preOrc(71, 11, "1");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "PRINCIPAL");
    ASSERT_EQ(j->lstServicos->count(), 3);
    // Nothing selected: nothing happens.
    j->lstServicos_DblClick();
    // The single line is the main service, put there when the type was chosen.
    EXPECT_EQ(j->lstServicosAdd->count(), 1);
    EXPECT_TRUE(j->cmbExecutarOrdem->isHidden());
    j->lstServicos->setCurrentRow(0); // EXTRA
    j->cmdAddServico->click();
    // The choice of order appears as soon as there are two services to put in order.
    EXPECT_FALSE(j->cmbExecutarOrdem->isHidden());
    EXPECT_FALSE(j->cmdAjudaCobranca->isHidden());
    ASSERT_EQ(itens(j->lstServicosAdd).size(), 2);
    EXPECT_EQ(itens(j->lstServicosAdd)[1].right(3), "071");
    // An added service leaves the list on offer, so it cannot be requested twice.
    EXPECT_EQ(j->lstServicos->count(), 2);
    // The shared service merged, now under the added service's type.
    const QStringList orc = itens(j->LstServicos_e_Materiais);
    ASSERT_EQ(orc.size(), 2);
    EXPECT_EQ(orc[1].mid(34, 12).trimmed(), "3,00");
    EXPECT_EQ(orc[1].mid(65, 3), "071");
    EXPECT_EQ(orc[0].mid(65, 3), "071");
    // One visit plus two makes three, 3 × 15 = 45, and one seal adds 3. The material sorts before
    // the service, which is why the merged visit is the second line.
    EXPECT_EQ(j->TxtValor->text(), "48,00");
    // The main line cannot leave; the other one gives its quantities back.
    j->lstServicosAdd->setCurrentRow(0);
    j->lstServicosAdd_DblClick();
    // The first row is the starred main service, and the double click leaves it alone.
    EXPECT_EQ(j->lstServicosAdd->count(), 2);
    j->lstServicosAdd->setCurrentRow(1);
    j->cmdRemoveServico->click();
    EXPECT_EQ(j->lstServicosAdd->count(), 1);
    EXPECT_EQ(j->lstServicos->count(), 3);
    const QStringList depois = itens(j->LstServicos_e_Materiais);
    ASSERT_EQ(depois.size(), 2);
    EXPECT_EQ(depois[0].mid(34, 24), "        0,00        0,00"); // the material stays at nothing
    // Taking the extra service away subtracts its default quantities, 3 - 2 = 1 visit and 1 - 1 =
    // 0 seals, and the visit goes back to the main type's code.
    EXPECT_EQ(depois[1].mid(34, 12).trimmed(), "1,00");
    EXPECT_EQ(depois[1].mid(65, 3), "070");
    EXPECT_EQ(j->TxtValor->text(), "15,00");
    // Order: any line moves, the selection follows it.
    for (int i : {0, 0})
        (j->lstServicos->setCurrentRow(i), j->lstServicos_DblClick());
    // Row 0 was added twice, because the first addition moved the next service up. The order is
    // now main, extra, other.
    QStringList ordem = itens(j->lstServicosAdd);
    ASSERT_EQ(ordem.size(), 3);
    j->lstServicosAdd->setCurrentRow(2);
    j->cmdUp_Click();
    EXPECT_EQ(j->lstServicosAdd->currentRow(), 1);
    j->cmdUp_Click();
    EXPECT_EQ(j->lstServicosAdd->currentRow(), 0);
    j->cmdUp_Click(); // already first
    // The third line moved up two places and the third call changed nothing: a, b, c became c, a,
    // b.
    EXPECT_EQ(itens(j->lstServicosAdd), (QStringList{ordem[2], ordem[0], ordem[1]}));
    j->lstServicosAdd->setCurrentRow(1);
    j->cmdDown_Click();
    j->cmdDown_Click(); // already last
    // From c, a, b the main line goes down once to c, b, a, and the second call finds it already
    // last. The main service has no fixed place.
    EXPECT_EQ(itens(j->lstServicosAdd), (QStringList{ordem[2], ordem[1], ordem[0]}));
    EXPECT_EQ(j->lstServicosAdd->currentRow(), 2);
}

TEST_F(Diversos, TheValuesPopUpHandsLinesForTheSelectedRequestedService)
{
    servico(10, "VISITA", "S", "15");
    tipo(70, "PRINCIPAL");
    tipo(71, "EXTRA");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // Not registered yet: the status bar says so, nothing breaks.
    j->CmdAdicionar_Orcamento_Click();
    escolhe(j, "PRINCIPAL");
    j->lstServicos->setCurrentRow(0);
    j->lstServicos_DblClick();
    j->lstServicosAdd->setCurrentRow(1);
    // The values pop-up has no pointer to this window; entregaValores finds the open one and
    // answers false when there is none. The selected row decides the type code written on the
    // line.
    ASSERT_TRUE(requests::entregaValores(5, u8("Inclusão"), 10, dinRD("2")));
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1);
    EXPECT_EQ(j->LstServicos_e_Materiais->item(0)->text().mid(65, 3), "071");
    // The code of the service chosen for this line is put back to zero, so the next line does not
    // inherit it.
    EXPECT_EQ(j->vCod_Requerimento_Orcamento, 0);
    j->lstServicosAdd->clearSelection();
    ASSERT_TRUE(requests::entregaValores(5, u8("Inclusão"), 10, dinRD("1")));
    // With nothing selected the main type is used. The same service merges into its line, 2 + 1 =
    // 3, and the whole line goes over to 070.
    EXPECT_EQ(j->LstServicos_e_Materiais->item(0)->text().mid(65, 3), "070");
    EXPECT_EQ(j->LstServicos_e_Materiais->item(0)->text().mid(34, 12).trimmed(), "3,00");
}

TEST_F(Diversos, ClosingRemovesOnlyItsOwnTemporaryFolder)
{
    QTemporaryDir arquivos;
    // The root of the temporary folders is a setting. It points to a directory that is deleted
    // when the test ends.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, arquivos.path());
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    const QString minha = j->vPastaTemporaria;
    QDir raiz(arquivos.path());
    // Another window opened in the same second, on another workstation.
    const QString outra = minha.section('_', 0, 1) + "_999_1";
    for (const QString &p : {minha, outra}) {
        ASSERT_TRUE(raiz.mkpath(p + "/DOC"));
        ASSERT_TRUE(raiz.mkpath(p + "/IMG"));
        // The files lie one level down in DOC; that is not the same as a file directly in the
        // window's folder.
        QFile f(raiz.filePath(p + "/DOC/PLG_a.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No file directly in it: nothing is removed.
    EXPECT_TRUE(raiz.exists(minha + "/DOC/PLG_a.pdf"));

    j = abre();
    ASSERT_NE(j, nullptr);
    // The new window has a folder name of its own. Pointing it at the first folder lets this
    // second closing find a file directly inside.
    j->vPastaTemporaria = minha;
    QFile direto(raiz.filePath(minha + "/lista.txt"));
    ASSERT_TRUE(direto.open(QIODevice::WriteOnly));
    // The file is closed before the window, since an open file can keep its folder from being
    // removed on some systems.
    direto.close();
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_FALSE(raiz.exists(minha));
    // The folder with the other station's name keeps its file through both closings.
    EXPECT_TRUE(raiz.exists(outra + "/DOC/PLG_a.pdf"));
}

TEST_F(Diversos, ChangingTheTypeOfAShownRequestAsksBeforeTheBudgetStartsAfresh)
{
    servico(10, "VISITA", "S", "15");
    tipo(80, "A");
    tipo(81, "B");
    preOrc(80, 10, "1");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "A");
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1);
    // The update caption marks a stored request, for which the existing budget is worth a
    // question.
    j->CmdDiversos->setText("A&tualizar");
    j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("B"));
    r.responde(caixa::Yes);
    // Mode 3 takes the type now in the combo. Both answers take the new type 81; the answer
    // decides only about the budget.
    j->Define_TipoCobranca(3);
    EXPECT_EQ(r.ultima().texto, u8("A alteração do tipo de requerimento, poderá interferir no orçamento já "
                                   "cadastrado.\n\nDeseja permanecer com o orçamento já cadastrado?"));
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 1); // kept
    EXPECT_EQ(j->vCod_Requerimento, 81);
    r.responde(caixa::No);
    j->Define_TipoCobranca(3);
    // After No the budget starts again from the defaults of the new type, and type B has none.
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0); // B has no default budget
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    // A disabled type combo keeps the budget without asking.
    const int antes = r.quantas();
    j->CmbTipo_Requerimento->setEnabled(false);
    j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("A"));
    j->Define_TipoCobranca(3);
    EXPECT_EQ(r.quantas(), antes);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);
}

TEST_F(Diversos, ChargingControlsFollowTheChargingTypeAndWhatMayBeChanged)
{
    // A type that issues a protocol: the number is drawn at the save, so its box can be neither
    // typed in nor reached with the Tab key.
    tipo(60, "OBRA", {{"emite_protocolo", "S"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "OBRA");
    EXPECT_EQ(j->MskNum_Protocolo->focusPolicy(), Qt::NoFocus); // the save draws it
    EXPECT_TRUE(j->MskNum_Protocolo->isReadOnly());
    EXPECT_TRUE(j->TxtObsConta->isEnabled());
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Cobrança imediata e OS parcelada")));
    // This charging type has no instalment amount and the entry is the full amount to pay, so the
    // entry and its percentage are locked.
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    EXPECT_FALSE(j->cmdPercentualEntrada->isEnabled());
    EXPECT_TRUE(j->TxtObsConta->isEnabled());
    j->TxtObsConta->setText("NOTA");
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Sem cobrança")));
    EXPECT_TRUE(j->TxtValorEntrada->isEnabled());
    // Leaving the charging combo applies the rule for the slip's note: without a charge there is
    // no slip to carry it, so the text goes and the box is locked.
    j->CmbTipo_Cobranca_LostFocus();
    EXPECT_TRUE(j->TxtObsConta->text().isEmpty());
    EXPECT_FALSE(j->TxtObsConta->isEnabled());
    // A shown request: budget and charging as the load allows.
    j->vPodeAlterarOrcamento = false;
    // These fields are normally set by the load. Budget and charging are locked separately: here
    // the discount is closed with the budget, while the instalments stay open with the charging.
    j->vPodeAlterarCobranca = true;
    j->vSituacaoCarregada = 2;
    j->Habilita_Opcoes(0);
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    EXPECT_FALSE(j->Txtdesconto->isEnabled());
    EXPECT_TRUE(j->TxtParcelas->isEnabled());
    // Status 2 closes the charging type even though charging may be changed; with status 1 below
    // it opens again.
    EXPECT_FALSE(j->CmbTipo_Cobranca->isEnabled()); // paid already
    j->vSituacaoCarregada = 1;
    j->Habilita_Opcoes(0);
    EXPECT_TRUE(j->CmbTipo_Cobranca->isEnabled());
    j->vPodeAlterarCobranca = false;
    j->Habilita_Opcoes(0);
    EXPECT_FALSE(j->CmbTipo_Cobranca->isEnabled());
    EXPECT_FALSE(j->SpbParcelas->isEnabled());
    // Percentage of the entry only for several instalments.
    j->cmdPercentualEntrada_Click();
    EXPECT_EQ(r.ultima().texto, u8("Operação permitida somente para parcelamentos."));
}

// Customer, requester and address fields.

TEST_F(Diversos, BuscaLogradouroShowsOrReturnsTheStreetLineAndIgnoresUnknownCodes)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1},
            {"situacao", "A"}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 9}, {"nome_logradouro", "VELHA"}, {"Tipo", "RUA"}, {"cod_bairro", 1},
            {"situacao", "C"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // Zero, a negative code and an unregistered one are all taken as no street: an empty result,
    // no choice changed and no message.
    for (qint64 cod : {0LL, -3LL, 99LL})
        for (int modo : {1, 5}) {
            EXPECT_TRUE(j->Busca_Logradouro(cod, modo).isEmpty()) << cod;
            EXPECT_EQ(j->CmbEnd_requerente->currentIndex(), -1) << cod;
        }
    // Mode 5 only returns the line and leaves the boxes alone; the other modes used here choose
    // the street in a box and return an empty text.
    const QString linha = j->Busca_Logradouro(8, 5);
    // The line has fixed columns, with the code padded to at least four digits at its end.
    EXPECT_EQ(linha.size(), 95);
    EXPECT_TRUE(linha.endsWith(" - 0008"));
    EXPECT_EQ(j->CmbEnd_requerente->currentIndex(), -1);
    EXPECT_TRUE(j->Busca_Logradouro(8, 1).isEmpty());
    EXPECT_EQ(j->CmbEnd_requerente->currentText(), linha);
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->CmbEnd_requerente), 8);
    // An inactive street of a stored request is still shown.
    j->Busca_Logradouro(9, 4);
    // Mode 4 is the box of the left side. Street 9 is not active, yet a stored request has to show
    // the address it was saved with, and its code can be read back from the box.
    EXPECT_TRUE(j->Cmbend_servico_lado_esquerdo->currentText().endsWith(" - 0009"));
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->Cmbend_servico_lado_esquerdo), 9);
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), -1);
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Diversos, LeavingAFieldAppliesItsRule)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    struct Caso {
        QLineEdit *caixa;
        const char *digitado, *fica;
    };
    // The rules differ by field. An apostrophe turns into a blank, most visible in "d'avila";
    // short numbers get zeros in front up to the width of their column, but an empty protocol
    // stays empty. Eleven digits make a mobile mask and ten a land line. The observation of the
    // request keeps its small letters, and the service complement keeps its leading blank.
    const Caso casos[] = {
        {j->TxtNome_requerente, "  jose d'avila ", "JOSE D AVILA"},
        {j->TxtDoc_RG, "12'3", "12 3"},
        {j->Txtdocumentos_apresentados, "rg e cpf", "RG E CPF"},
        {j->Txtend_compl_servico, " casa 2", " CASA 2"},
        {j->Txtquadrante_zona, " a ", "A"},
        {j->Msksub_quadrante_rota, "7", "07"},
        {j->MskSequencia, "12", "0012"},
        {j->MskNum_Protocolo, "345", "000345"},
        {j->MskNum_Protocolo, "", ""},
        {j->txtObservacao, " fundos ", "FUNDOS"},
        {j->TxtObsConta, "nota", "NOTA"},
        {j->TxtobservacaoReq, "it's", "it s"},
        {j->mskCelRequerente, "11987654321", "(11)98765-4321"},
        {j->mskCelRequerente, "1133334444", "(11)3333-4444"},
        {j->MskData_Requerimento, "01022024", "01/02/2024"},
    };
    for (const Caso &c : casos) {
        c.caixa->setText(u8(c.digitado));
        // SaiDoCampo is the common way into the rules of leaving a field, so no real focus is
        // needed.
        j->SaiDoCampo(c.caixa);
        EXPECT_EQ(c.caixa->text(), u8(c.fica)) << c.caixa->objectName().toStdString() << " " << c.digitado;
    }
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The requester's complement always goes to the service's.
    j->Txtend_compl_requerente->setText("apto 1");
    j->SaiDoCampo(j->Txtend_compl_requerente);
    EXPECT_EQ(j->Txtend_compl_servico->text(), "APTO 1");

    struct Recusa {
        QLineEdit *caixa;
        const char *digitado, *mensagem, *fica;
    };
    // The last column tells what happens to a refused text: a telephone and the request date stay
    // for correction, while a bad due date and a deferment date without a decision are emptied.
    const Recusa recusas[] = {
        {j->mskTelefone, "12345", "Número de telefone do requerente inválido. Verifique...!", "12345"},
        {j->mskCelRequerente, "119876543", "Número de telefone celular do usuário inválido. Verifique...!",
         "119876543"},
        {j->mskCelRequerente, "119876543210", "Número de telefone celular do usuário inválido. Verifique...!",
         "119876543210"},
        {j->MskData_Requerimento, "", "Atenção...! A data do requerimento não pode estar vazia...!", ""},
        {j->MskData_Requerimento, "31022024", "Data inválida...!", "31022024"},
        {j->MskDt_venc, "31022024", "Data inválida...!", ""},
        {j->Mskdeferimento_data, "01022024",
         "Não pode haver data sem informar se está deferido ou indeferido. Verifique...!", ""},
    };
    for (const Recusa &c : recusas) {
        // The record is emptied for each case, so the comparison also shows that only one message
        // came.
        r.limpa();
        c.caixa->setText(u8(c.digitado));
        j->SaiDoCampo(c.caixa);
        EXPECT_EQ(r.textos(), QStringList{u8(c.mensagem)}) << c.caixa->objectName().toStdString();
        EXPECT_EQ(c.caixa->text(), u8(c.fica)) << c.caixa->objectName().toStdString();
    }
    // A deferment chosen later fills today's date; none clears it.
    j->CmbDeferimento->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbDeferimento);
    // The first entry of the combo is a decision, and a decision needs a date. Without a decision
    // the date has to go, the same rule the last refusal above enforces from the other side.
    EXPECT_EQ(j->Mskdeferimento_data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    j->CmbDeferimento->setCurrentIndex(-1);
    j->SaiDoCampo(j->CmbDeferimento);
    EXPECT_TRUE(j->Mskdeferimento_data->text().isEmpty());
    // An empty first due date is today plus the days of the parameters.
    j->MskDt_venc->clear();
    j->SaiDoCampo(j->MskDt_venc);
    // The ten days come from dias_venc in SetUp.
    EXPECT_EQ(j->MskDt_venc->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    // The apostrophe key leaves nothing in a text field.
    j->TxtNome_requerente->clear();
    QTest::keyClicks(j->TxtNome_requerente, "d'a");
    // A typed apostrophe is dropped, giving "da"; one that arrives with a set text becomes a blank
    // when the field is left.
    EXPECT_EQ(j->TxtNome_requerente->text(), "da");
}

TEST_F(Diversos, ARuleFailingOnTheDatabaseIsTheTranslatorsAndTakesNothing)
{
    tipo(20, "T1");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // The type is chosen before the table is locked, because opening the window and filling the
    // combo read that same table.
    j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("T1"));
    {
        // The lock lasts only for this block, so the leaving of the field is what meets it and the
        // clean-up does not.
        TabelaTravada travada(params, "REQUERIM", "Tipo_Requerimento");
        cancelaNoTradutor(r);
        j->SaiDoCampo(j->CmbTipo_Requerimento);
    }
    EXPECT_TRUE(soTradutor(r));
    // The read failed, so no part of the type was taken.
    EXPECT_EQ(j->vCod_Requerimento, 0);
}

TEST_F(Diversos, TheRequestersEmailIsConfirmedByTypingItAgain)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // Tab 3 is the place the clerk was going to; staying there or being sent back to tab 0 tells
    // the two outcomes apart.
    j->tabela->setCurrentIndex(3);
    j->txtEmailRequerente->setText("ana@exemplo.com.br");
    // The first answer is wrong and the second is right apart from its blanks, which are ignored.
    // That makes three boxes: question, mismatch, question again.
    r.respondeTexto("ana@exemplo.com").respondeTexto(" ana@exemplo.com.br ");
    j->SaiDoCampo(j->txtEmailRequerente);
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.caixas()[0].titulo, u8("Confirmação de email"));
    EXPECT_EQ(r.caixas()[1].texto, u8("Atenção!\rConfirmação de email não confere. Verifique!"));
    EXPECT_EQ(j->tabela->currentIndex(), 3); // confirmed: the clerk goes on
    // A cancelled confirmation sends the clerk back to the field, unchanged.
    r.limpa();
    j->SaiDoCampo(j->txtEmailRequerente);
    // With no answer queued the question counts as cancelled.
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->tabela->currentIndex(), 0);
    EXPECT_EQ(j->txtEmailRequerente->text(), "ana@exemplo.com.br");
    r.limpa();
    j->txtEmailRequerente->setText("sem arroba");
    j->SaiDoCampo(j->txtEmailRequerente);
    // The form of the address is checked first, and a malformed one is not asked for again.
    EXPECT_EQ(r.textos(), QStringList{u8("Email inválido! Verifique...")});
}

TEST_F(Diversos, TheRequesterAddressGoesToTheServiceAddressOnlyWhenTheSettingSaysSo)
{
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    // Two streets are needed, so that the second choice can differ from an address already copied.
    for (int cod : {1, 2})
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"nome_logradouro", QString("RUA %1").arg(cod)}, {"Tipo", "RUA"},
                {"cod_bairro", 1}, {"situacao", "A"}});
    // A fresh installation holds the switch on, as the upgrade leaves it.
    configuraReq(15, u8("NÃO"));
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->vCopiaNumeroEndereco);
    j->CmbEnd_requerente->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbEnd_requerente);
    j->MskEnd_num_requerente->setText("10");
    j->SaiDoCampo(j->MskEnd_num_requerente);
    // With the setting off, neither street nor number crosses over to the service address.
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), -1);
    EXPECT_TRUE(j->Mskend_num_servico->text().isEmpty());

    // The window is closed and opened again, because the setting is held in vCopiaNumeroEndereco
    // from the opening on.
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    configuraReq(15, "SIM");
    j = abre();
    ASSERT_TRUE(j->vCopiaNumeroEndereco);
    j->CmbEnd_requerente->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbEnd_requerente);
    // An empty service address is filled without a question; only one that is already filled is
    // asked about.
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), 0);
    j->CmbEnd_requerente->setCurrentIndex(1);
    r.responde(caixa::No);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(r.ultima().texto, u8("Endereço de serviço já preenchido.\nDeseja alterá-lo para a nova seleção?"));
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), 0);
    r.responde(caixa::Yes);
    j->SaiDoCampo(j->CmbEnd_requerente);
    // The same handler runs again with the street still different, so the question comes back and
    // Yes takes the new street.
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), 1);
    j->MskEnd_num_requerente->setText("10");
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "10");
    j->MskEnd_num_requerente->setText("12");
    r.responde(caixa::No);
    j->SaiDoCampo(j->MskEnd_num_requerente);
    // The number follows the street's rule: first copied into an empty box, then kept at 10
    // because the answer was No.
    EXPECT_EQ(j->Mskend_num_servico->text(), "10");
    // Delete empties a street choice.
    QTest::keyClick(j->Cmbend_servico, Qt::Key_Delete);
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), -1);
}

TEST_F(Diversos, StreetButtonsNameTheBoxWaitingForANewStreetOrAskForAFreeAddress)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    bool aberto = false;
    registraAcao("mnucadlogradouro", [&] { aberto = true; });
    j->cmdCadastraLogradouro_Direito->click();
    EXPECT_TRUE(aberto);
    // The box is remembered in the shared state, so that a street registered later can be put
    // where the clerk wanted it. The side boxes ask nothing first.
    EXPECT_EQ(estado().ComboLogradouroDestino, j->Cmbend_servico_lado_direito);
    QStringList valores;
    registraAcaoValores("frmCadEnderecoCorresp", [&](const QStringList &v, QWidget *) { valores = v; });
    r.responde(caixa::No);
    j->cmdCadastraLogradouro_Serv->click();
    EXPECT_EQ(r.ultima().texto, u8("O endereço do serviço pertence ao município?"));
    // A service outside the municipality cannot have a registered street, so the free-address
    // dialog opens instead. It gets the window's name and which address is meant: "1" for the
    // service and, further down, "2" for the requester.
    EXPECT_EQ(valores, (QStringList{"FrmRequerimentosDiversos", "1"}));
    r.responde(caixa::Yes);
    j->cmdCadastraLogradouro_Req->click();
    EXPECT_EQ(estado().ComboLogradouroDestino, j->CmbEnd_requerente);
    // A free address already shown opens the dialog without asking.
    const int antes = r.quantas();
    // The visible list is the sign that the requester already has a free address.
    j->lstEndRequerente_Personalizado->show();
    j->cmdCadastraLogradouro_Req->click();
    EXPECT_EQ(r.quantas(), antes);
    EXPECT_EQ(valores, (QStringList{"FrmRequerimentosDiversos", "2"}));
}

// Bill review.

TEST_F(Diversos, TheBillReviewListsEveryOpenBillWithItsOwnMonth)
{
    tipo(90, "REVISAO", {{"Tipo_OS", "0409"}});
    tipo(91, "OUTRO");
    // Service 50 becomes the fine, so the 10 billed under it must land in the third amount of the
    // review line.
    insere(contas(), "CadmultaJuros", {{"Tipo", 0}, {"CodMultaJuros", 50}});
    auto fat = [&](const char *ref, int serv, const char *vr, const char *aux, const Campos &mais = {},
                   const char *situacao = "1") {
        Campos c{{"cod_ligacao", 77}, {"data_ref", ref}, {"cod_servico", serv}, {"vr_servico", vr},
                 {"vr_auxiliar", aux}, {"situacao", situacao}};
        // The further columns are only appended here; unlike tipo(), nothing replaces a default.
        c.insert(c.end(), mais.begin(), mais.end());
        insere(contas(), "faturamento", c);
    };
    fat("202310", 1, "40", "20",
        {{"leitura", 1234}, {"ocorrencia", 3}, {"vol_faturado", 15}, {"dt_leitura", dia(5, 10, 2023)}});
    fat("202310", 50, "10", "0");
    fat("202310", 3, "99", "99"); // service 3 is never listed
    fat("202310", 7, "-5", "2");
    fat("202311", 1, "30", "0", {{"leitura", 1250}, {"dt_leitura", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}});
    fat("202312", 1, "35", "0", {}, "0"); // not billed
    // The slips decide which months are listed: "0" and "D" are open and "1" is paid.
    auto guia = [&](const char *ref, int num, const char *valor, const char *sit) {
        insere(contas(), "Espelho_conta",
               {{"Cod_ligacao", 77}, {"data_ref", ref}, {"dv_guia", 4}, {"valor_conta", valor}, {"Num_guia", num},
                {"situacao", sit}});
    };
    guia("202309", 11, "1234.56", "0"); // a bill of a month without billed lines
    guia("202310", 12, "67", "D");
    guia("202311", 13, "30", "0");
    guia("202312", 14, "35", "1"); // paid
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    escolhe(j, "REVISAO");
    // The type alone is not enough; the tab also needs a connection.
    EXPECT_FALSE(j->tabela->isTabVisible(4)); // no connection yet
    j->TxtCod_Ligacao->setText("00077");
    j->Preenche_RevisaoConta();
    EXPECT_TRUE(j->tabela->isTabVisible(4));
    // September, October and November remain. December is left out, its slip paid and its line not
    // billed.
    ASSERT_EQ(j->LstRevisaoConta->count(), 3);
    const QString set = j->LstRevisaoConta->item(0)->text(), out = j->LstRevisaoConta->item(1)->text(),
                  nov = j->LstRevisaoConta->item(2)->text();
    // 20 for the number, 13 for the value, 30 blanks, then 9 + 2 + 9 + 10 for reading, occurrence,
    // volume and date, and four amounts of 11: 137 in all.
    EXPECT_EQ(set.size(), 137);
    EXPECT_EQ(set.left(20), "00011.092023-4   -> ");
    EXPECT_EQ(set.mid(20, 13), "     1.234,56");
    EXPECT_EQ(set.mid(33, 30), QString(30, ' '));
    // September has a slip but no billed lines, so each later column is written as zeros and the
    // positions still hold.
    EXPECT_EQ(set.mid(63), "000000000" "00" "000000000" "0000000000" "00000000,00" "00000000,00" "00000000,00"
                           "00000000,00");
    EXPECT_EQ(out.mid(63, 9), "000001234");
    EXPECT_EQ(out.mid(72, 2), "03");
    EXPECT_EQ(out.mid(74, 9), "000000015");
    EXPECT_EQ(out.mid(83, 10), "05/10/2023");
    // The first two amounts are the two values of service 1, the third is the fine and the fourth
    // gathers the other services, here -5 + 2 = -3. The 99 of service 3 appear nowhere, and 40 +
    // 20 + 10 - 3 gives the 67 of the slip.
    EXPECT_EQ(out.mid(93, 11), "00000040,00");
    EXPECT_EQ(out.mid(104, 11), "00000020,00");
    EXPECT_EQ(out.mid(115, 11), "00000010,00");
    EXPECT_EQ(out.mid(126, 11), "-0000003,00");
    EXPECT_EQ(nov.mid(63, 9), "000001250");
    // A reading date of 01/01/1900 counts as no date and gives the same zeros as a missing one.
    EXPECT_EQ(nov.mid(83, 10), "0000000000");
    // 1.234,56 + 67 + 30 = 1.331,56, the sum of the slips.
    EXPECT_EQ(j->txtTotal->text(), "1.331,56");
    // Another type, a code of zeros or another integration level hide it.
    escolhe(j, "OUTRO");
    EXPECT_FALSE(j->tabela->isTabVisible(4));
    escolhe(j, "REVISAO");
    j->TxtCod_Ligacao->setText("00000");
    // The code is judged by its number, so five zeros are no customer, and the old list is emptied
    // with the tab hidden.
    j->Preenche_RevisaoConta();
    EXPECT_FALSE(j->tabela->isTabVisible(4));
    EXPECT_EQ(j->LstRevisaoConta->count(), 0);
    // A customer without billed lines: the tab with an empty list.
    usuario(78);
    j->TxtCod_Ligacao->setText("00078");
    j->Preenche_RevisaoConta();
    EXPECT_TRUE(j->tabela->isTabVisible(4));
    EXPECT_EQ(j->LstRevisaoConta->count(), 0);
    EXPECT_EQ(j->txtTotal->text(), "0,00");
}

// ---- the searches' hand-backs and the GIS window ----

class DiversosRetornos : public Diversos {
protected:
    void SetUp() override
    {
        // The base fixture runs first; the street and the customer are then stored before any
        // window opens, so the shared street list already contains street 8.
        Diversos::SetUp();
        db::Connection &c = contas();
        insere(c, "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(c, "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(c, "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                 {"cod_bairro", 1}, {"situacao", "A"}});
        // The record is untidy on purpose: blanks around complement and quadrant, an apostrophe in
        // the name and a note that begins with a star, which the search is expected to show in a
        // message.
        usuario(7, {{"dv_ligacao", 4}, {"nome", u8("José d'Ávila")}, {"situacao", "A"}, {"end_imo", 8},
                    {"num_imo", "12"}, {"compl_imo", " CASA 2 "}, {"telefone", "1133334444"},
                    {"quadrante_zona", " 3"}, {"sub_quadrante_rota", 4}, {"sequencia", 15}, {"obs_ligacao", "*CAO"}});
    }
    void TearDown() override
    {
        delete mapa.data();
        frmlocalizar_Usuario::descarrega();
        frmlocalizar_Requerente::descarrega();
        Diversos::TearDown();
    }
    // A stand-in GIS window: records what the window asks of it and takes
    // the opener it is given, as the real one does.
    void mapaSubstituto()
    {
        registraAcaoValores("FrmExibePelvora", [this](const QStringList &v, QWidget *) {
            chamadas << "abre " + v.mid(0, 3).join('|');
            // The map is made once. A later call only names the new opener, which is how the
            // window learns whether the map still serves it.
            if (!mapa) {
                mapa = new QWidget;
                mapa->setObjectName("FrmExibePelvora");
            }
            mapa->setProperty("vvFormChamada", v.value(0));
        });
        registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                            [this](const QStringList &v, QWidget *) { chamadas << "centra " + v.join('|'); });
        registraAcao("FrmExibePelvora.recompose", [this] { chamadas << "recompose"; });
        registraAcao("FrmExibePelvora.fecharJanela", [this] { chamadas << "fecha"; });
    }
    // The pointer becomes null by itself if the map is deleted elsewhere, so TearDown cannot
    // delete it twice.
    QPointer<QWidget> mapa;
    QStringList chamadas;
};

TEST_F(DiversosRetornos, TheCustomerSearchFillsThisWindowAndCentresItsMap)
{
    // Written before the opening, as this setting makes the map button available.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, "SIM");
    mapaSubstituto();
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->vOpcaoPelvora);
    j->cmdFuncoesPelvora_0->click();
    EXPECT_TRUE(j->vvExibirPelvora);
    // The window passes its name and caption, which the map keeps to know its opener.
    EXPECT_EQ(chamadas, (QStringList{"abre FrmRequerimentosDiversos|Requerimentos diversos|0"}));
    chamadas.clear();

    j->CmdLocalizarUsuario->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmRequerimentosDiversos");
    d->cmbcod_ligacao->caixa()->setFocus();
    // The code is typed and confirmed in the dialog's box. Return then does the whole hand-back:
    // the dialog hides and the window's fields are filled.
    QTest::keyClicks(d->cmbcod_ligacao->caixa(), "7");
    QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->CmbPossuiLigacao->currentText(), "SIM");
    // The name keeps its apostrophe and small letters: the hand-back writes the stored text
    // without the rule for leaving the field.
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("José d'Ávila"));
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->CmbEnd_requerente), 8);
    // The customer's street serves as requester and as service address, and number and complement
    // come with it.
    EXPECT_EQ(FrmRequerimentosDiversos::CodigoLogradouro(j->Cmbend_servico), 8);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    EXPECT_EQ(j->Txtend_compl_servico->text(), "CASA 2");
    EXPECT_EQ(j->MskSequencia->text(), "0015");
    EXPECT_EQ(j->vSituacaoUsuario, "A");
    // The star of the note is gone and a full stop follows the text.
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!") + "\r\n\r\nCAO.");
    // The map is centred once, on street 8 and number 12 of the customer just loaded.
    EXPECT_EQ(chamadas, (QStringList{"centra |8|12|2"}));

    // Leaving the number empty centres by the street alone; a number with
    // no street only redraws.
    chamadas.clear();
    j->Mskend_num_servico->clear();
    j->SaiDoCampo(j->Mskend_num_servico);
    j->Cmbend_servico->setCurrentIndex(-1);
    j->SaiDoCampo(j->Mskend_num_servico);
    // An empty number is passed as 0. Without a street there is nothing to centre on, so the map
    // is only asked to redraw.
    EXPECT_EQ(chamadas, (QStringList{"centra |8|0|0", "recompose"}));

    // Another window took the map over: it is placed beside this one again
    // before centring.
    chamadas.clear();
    // This is what another window leaves behind when it opens the same map for itself.
    mapa->setProperty("vvFormChamada", "FrmPedidoLigacao");
    j->Busca_Logradouro(8, 2);
    j->SaiDoCampo(j->Cmbend_servico);
    EXPECT_EQ(chamadas, (QStringList{"abre FrmRequerimentosDiversos|Requerimentos diversos|0", "centra |8|0|2"}));

    // The map's own closing clears the flag; closing this window closes a
    // map that still serves it.
    EXPECT_TRUE(executaAcao("vvExibirPelvora.FRMREQUERIMENTOSDIVERSOS"));
    // The map reports its closing through an action named after its opener in capitals, and the
    // window then stops sending calls.
    EXPECT_FALSE(j->vvExibirPelvora);
    j->cmdFuncoesPelvora_0->click();
    chamadas.clear();
    j->close();
    // The map was opened again by this window and still names it, so closing the window takes the
    // map along.
    EXPECT_EQ(chamadas, (QStringList{"fecha"}));
}

TEST_F(DiversosRetornos, BothSearchesShareOneFirstOpeningPerWindowAndReopeningClearsAgain)
{
    caixa::Roteiro r;
    // The dialogs exist before the window does and hold a leftover entry each, so a clearing can
    // be told from a list that was empty anyway.
    frmlocalizar_Usuario *u = frmlocalizar_Usuario::instancia();
    frmlocalizar_Requerente *q = frmlocalizar_Requerente::instancia("1");
    u->lswNome->addItem("DE OUTRA JANELA");
    q->cmbnome->addItem("DE OUTRA JANELA");
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // The request search opened first clears its lists ...
    j->CmdLocalizar->click();
    // The first search a window opens has its lists cleared, whichever of the two it is.
    EXPECT_EQ(q->cmbnome->count(), 0);
    q->cmbnome->addItem("JOSE");
    // ... and the customer search then keeps its own.
    j->CmdLocalizarUsuario->click();
    // The one clearing has been used up, so even the entry from before this window is still there.
    EXPECT_EQ(u->lswNome->count(), 1);
    j->CmdLocalizar->click();
    EXPECT_EQ(q->cmbnome->count(), 1);

    // A new window starts afresh, whichever search it opens first.
    j->close();
    // The old window has to be gone before abre(), so that a new one with its first opening unused
    // is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    j = abre();
    ASSERT_NE(j, nullptr);
    j->CmdLocalizarUsuario->click();
    EXPECT_EQ(u->lswNome->count(), 0);
    j->CmdLocalizar->click();
    EXPECT_EQ(q->cmbnome->count(), 1);
}

TEST_F(Diversos, ThePhoneAndScheduleBoxesSelectTheirWholeTextWhenClickedInto)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    // Focus is only given inside an active window, and the check of hasFocus below would fail
    // without it.
    QApplication::setActiveWindow(j->window());
    for (QLineEdit *c : {j->mskTelefone, j->MskDataAgendamentoOS}) {
        // The box may lie on another tab; its page must be the current one for the click to reach
        // it.
        for (int i = 0; i < j->tabela->count(); ++i)
            if (j->tabela->widget(i)->isAncestorOf(c))
                j->tabela->setCurrentIndex(i);
        c->setVisible(true);
        c->setText("1133334444");
        // The focus starts elsewhere, so the click is what brings it in.
        j->TxtDoc_RG->setFocus();
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
        // A click also places the cursor, which drops a selection made before it; the waiting
        // events are handled first, so a selection made after the click is seen.
        QCoreApplication::processEvents();
        ASSERT_TRUE(c->hasFocus()) << c->objectName().toStdString();
        EXPECT_EQ(c->selectedText(), c->text()) << c->objectName().toStdString();
    }
}

TEST_F(DiversosRetornos, WithoutTheGisSettingNoMapCallIsMade)
{
    mapaSubstituto();
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->cmdFuncoesPelvora_0->isVisibleTo(j));
    // The flag is forced on to show that the setting alone is enough to stop the calls. The four
    // calls below are places from which the map could be reached.
    j->vvExibirPelvora = true; // even so
    j->Busca_Logradouro(8, 2);
    j->verificarPosicionamentoGEO();
    j->SaiDoCampo(j->Cmbend_servico);
    j->SaiDoCampo(j->Mskend_num_servico);
    EXPECT_TRUE(chamadas.isEmpty());
}

TEST_F(DiversosRetornos, TheRequestSearchLineNamesTheRequestByItsTab)
{
    db::Connection &c = req();
    insere(c, "Requerimento", {{"num_requerimento", 123}, {"data_ref_requerimento", "202401"}, {"dv_requerimento", 7},
                               {"tipo_requerimento", 1}, {"situacao", 0}});
    // The connection order and the work order both point to request 123, so a line that names only
    // one of them can still be traced to it.
    insere(c, "Pedido_Ligacao", {{"num_pedido", 55}, {"ano_pedido", 2024}, {"dv_pedido", 1},
                                 {"num_requerimento", 123}, {"data_ref_requerimento", "202401"}});
    insere(c, "OS", {{"num_os", 9}, {"ano_os", 2024}, {"num_requerimento", 123}, {"data_ref_requerimento", "202401"}});
    // Name column and separator take 28 characters, and the 14 of the number, as in
    // "000123012024-7", make the 42 of a whole line.
    const QString nome = QString("NOME").leftJustified(25) + " - ";
    struct Caso {
        int aba;
        QString linha;
        bool reconhecida, achada, osInvalida;
    };
    // The tab decides where the number begins: after 28 characters for most, after 71 for the
    // address and 51 for the meter. A shift by one character is not recognised. Request 124 is
    // well formed but not stored, so it is recognised and not found. Order tabs carry number and
    // year of their own document, and a work order that is no number has its own flag, since the
    // window reports it.
    const Caso casos[] = {
        {search::AbaReqNumero, nome + "000123012024-7", true, true, false},
        {search::AbaReqNumero, nome + "000123012024-7 ", false, false, false}, // exactly 42 untrimmed
        {search::AbaReqNome, nome + "000123012024-7   ", true, true, false},
        {search::AbaReqMapa, nome + "000124012024-7", true, false, false},
        {search::AbaReqEndereco, QString(71, 'X') + "000123012024-7", true, true, false},
        {search::AbaReqEndereco, QString(72, 'X') + "000123012024-7", false, false, false},
        {search::AbaReqHidrometro, QString(51, 'X') + "000123012024-7", true, true, false},
        {search::AbaReqPedido, nome + "0000552024-1 ", true, true, false},
        {search::AbaReqOS, nome + "0000092024-1", true, true, false},
        {search::AbaReqOS, nome + "ABCDEF2024-1", false, false, true},
        {search::AbaReqNumero, "123", false, false, false},
    };
    for (const Caso &k : casos) {
        const search::EscolhaRequerimento e = search::RequerimentoDaLinha(c, k.aba, k.linha);
        EXPECT_EQ(e.reconhecida, k.reconhecida) << k.aba << " " << k.linha.toStdString();
        EXPECT_EQ(e.requerimento.has_value(), k.achada) << k.aba << " " << k.linha.toStdString();
        EXPECT_EQ(e.osInvalida, k.osInvalida) << k.aba;
        if (e.requerimento) {
            // The line has no point, but the window's box does: six digits, a point, month and
            // year, the check digit.
            EXPECT_EQ(search::NumeroRequerimentoMascara(*e.requerimento), "000123.012024-7");
        }
    }
}

TEST_F(DiversosRetornos, TheRequestSearchWritesTheNumberAndLoadsTheRequest)
{
    // The request and its type are both stored, because loading the request also looks up the
    // type.
    insere(req(), "Requerimento", {{"num_requerimento", 123}, {"data_ref_requerimento", "202401"},
                                   {"dv_requerimento", 7}, {"tipo_requerimento", 1}, {"situacao", 0},
                                   {"nome_requerente", "NOME"}, {"cod_ligacao", 0}});
    insere(req(), "Tipo_Requerimento",
           {{"Cod_requerimento", 1}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", "AVULSO"}, {"emite_Conta", "N"},
            {"emite_os", "N"}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "00"}, {"TempoExecucao", "D001"},
            {"TipoCobrPadrao", 0}, {"emite_protocolo", "N"}, {"UsoObrigDocRequerido", "NNNNNN"},
            {"UsoObrigCodLig", "N"}, {"corte_relig", "N"}, {"emite_requerimento", "N"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    j->CmdLocalizar->click();
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "frmRequerimentosDiversos");
    // A hand-typed number is no line: nothing is written, the dialog closes.
    d->cmbnum_requerimento->setText("123");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    // Nothing was loaded, so the window still stands ready to insert.
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");

    j->CmdLocalizar->click();
    d->cmbnum_requerimento->setText(QString("NOME").leftJustified(25) + " - 000123012024-7");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000123.012024-7");
    // The changed caption shows that the request was loaded and not merely its number written.
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar") << r.textos().join("|").toStdString();
    EXPECT_EQ(j->TxtNome_requerente->text(), "NOME");

    // An invalid work-order line is refused and the dialog stays open.
    j->CmdLocalizar->click();
    d->Tabela->setCurrentIndex(search::AbaReqOS);
    d->CmbOS->setText(QString("NOME").leftJustified(25) + " - ABCDEF2024-1");
    d->cmdexibir_Click();
    // Only this refusal keeps the dialog open; an unrecognised line on the number tab closed it
    // without a word.
    EXPECT_EQ(r.ultima().texto, u8("Núm. OS inválida....!"));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Diversos, NumberBoxesTakeOnlyTheDigitsTheirColumnsHold)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    const std::pair<QLineEdit *, const char *> casos[] = {
        {j->MskEnd_num_requerente, "12345"}, {j->Mskend_num_servico, "12345"}, {j->MskNum_Protocolo, "123456"},
        {j->Msksub_quadrante_rota, "12"},    {j->Msksetor, "12"},              {j->Mskquadra, "12"},
        {j->MskLote, "12"},                  {j->MskUnidade, "1234"},          {j->MskSequencia, "1234"}};
    for (const auto &[caixa, esperado] : casos) {
        // Some of these boxes start locked, and a locked box would ignore the keys and hide what
        // its filter does.
        caixa->setReadOnly(false);
        caixa->setEnabled(true);
        caixa->clear();
        // The letter and the dash are dropped and the digits 123456789012 are cut to the column:
        // five for a house number, six for the protocol and two or four for the pieces of the map
        // code.
        QTest::keyClicks(caixa, "1a2-3456789012");
        EXPECT_EQ(caixa->text(), QString(esperado)) << caixa->objectName().toStdString();
    }
}

// The document boxes are filled from the customer's stored, punctuated
// documents: with setting 211 a valid one was refused and emptied. The
// characters decide; a wrong number is still refused and emptied.
TEST_F(Diversos, APunctuatedStoredDocumentStaysInItsBoxAndAWrongOneIsRefused)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    estado().ParamControle211 = true;
    // The wrong numbers differ from the right ones in a check digit only. One company number
    // contains letters and has to be accepted too.
    const struct {
        QLineEdit *caixa;
        const char *texto;
        bool aceito;
    } casos[] = {
        {j->MskDoc_CIC, "529.982.247-25", true},      {j->MskDoc_CIC, "529.982.247-15", false},
        {j->MskDoc_CNPJ, "11.222.333/0001-81", true}, {j->MskDoc_CNPJ, "12.ABC.345/01DE-35", true},
        {j->MskDoc_CNPJ, "11.222.333/0001-80", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        r.limpa();
        c.caixa->setText(u8(c.texto));
        ASSERT_EQ(c.caixa->text(), u8(c.texto)); // the box holds the printed form whole
        j->SaiDoCampo(c.caixa);
        // A valid document keeps its punctuation and a refused one leaves the box empty.
        EXPECT_EQ(c.caixa->text(), c.aceito ? u8(c.texto) : QString());
        EXPECT_EQ(r.quantas(), c.aceito ? 0 : 1) << r.textos().join("|").toStdString();
    }
}

TEST_F(Diversos, WhatIsTypedFitsItsColumnAndANumberBeyondItIsRefusedBeforeTheSave)
{
    tipo(60, "OBRA");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abre();
    ASSERT_NE(j, nullptr);
    struct Caso {
        const char *caixa, *digitado, *fica;
    };
    // Keys that do not belong are skipped and typing goes on after them; keys beyond the column
    // are ignored. "10,5x5" thus becomes "10,55", and the fifth decimal of "1.234,56789" is lost.
    // Letters are stopped by the numeric boxes, while the zone accepts them and is only limited in
    // length.
    const Caso casos[] = {
        {"TxtCod_Ligacao", "12a345678901", "1234567890"}, // an integer's ten digits
        {"TxtParcelas", "9x99999", "99999"},              // a small integer's five
        {"Txtdesconto", "10,5x5", "10,55"},
        {"Txtdesconto", "1.234,56789", "1.234,5678"},    // money's four decimals
        {"TxtValorEntrada", "abc120,5", "120,5"},
        {"Txtquadrante_zona", "ABC", "AB"},              // pieces of the map code
        {"Txtsub_lote", "XY", "X"},
        {"MskDoc_CIC", "123.456.789-0123", "123.456.789-01"},
        {"MskData_Requerimento", "01/02/20245", "01/02/2024"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.digitado);
        auto *e = j->findChild<QLineEdit *>(c.caixa);
        ASSERT_NE(e, nullptr);
        // A disabled box would take no keys, and the entry box is disabled while there is a single
        // instalment.
        e->setEnabled(true);
        e->clear();
        QTest::keyClicks(e, c.digitado);
        EXPECT_EQ(e->text(), c.fica);
    }
    // Pasted text stops at the column too.
    j->TxtNome_requerente->clear();
    // insert() puts the text in at the cursor as a paste does, and respects the maximum length of
    // the box.
    j->TxtNome_requerente->insert(QString(150, 'N'));
    EXPECT_EQ(j->TxtNome_requerente->text().size(), 100);

    // The arrows take the instalments past a small integer: the save says so
    // and writes nothing.
    j->Limpar_Variaveis(1);
    // A type is chosen first, so that the save has a request to check when it reaches the
    // instalments.
    escolhe(j, "OBRA");
    j->TxtParcelas->setText("32767");
    j->SpbParcelas->stepUp();
    // The box itself holds five digits, and 32768 fits there although it is one too many for the
    // column.
    EXPECT_EQ(j->TxtParcelas->text(), "32768");
    r.limpa();
    j->Botao_Inserir();
    ASSERT_GE(r.quantas(), 1);
    // Only the first message is compared; others may follow it. The count below proves that the
    // refusal came before any row was written.
    EXPECT_EQ(r.textos().first(), u8("O campo Parcelas aceita somente números de 0 a 32767. Verifique...!"));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
}
