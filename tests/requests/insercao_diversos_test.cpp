/*
 * Drives the window for miscellaneous requests and the functions behind it, from the screen checks
 * through the numbered save to printing, notices and cancelling. The fixture seeds a street, two
 * request types and a priced service and sets the request counter to 40, so the first save takes
 * 41. Tests fill the screen with preencheIns(), press the button and read the tables back, while a
 * script answers the message boxes. For contention, a second connection saves, locks or deletes at
 * a chosen moment. The MDI area, the registered actions and the open windows are shared state that
 * TearDown() clears in a fixed order.
 */
#include "common/regras_test.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "requests/misc/frmaddrequerente.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/misc/impressao.h"
#include "requests/misc/insercao.h"
#include "requests/misc/requerentes.h"
#include "requests/registra.h"
#include "search/frmlocalizar_usuario.h"
#include "search/combosimples.h"
#include "platform/db/reserva.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/logradouro.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <thread>

using namespace rq;
using namespace rqtest;

// A small register for saving: one street, three types of the family and
// a priced service; the window open on it.
class InsercaoDiversos : public RegrasTeste {
protected:
    // The order matters: the base class comes first, the MDI area must be known before a window
    // opens in it, and Registra() adds the action through which abreIns() opens the window.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().TimeOut_Telas = 10000;
        // The whole text, not just its first ten characters, is expected later in id_operador of
        // the saved requests.
        estado().DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        // With these two months the saves are expected under 202401, the reference month that the
        // tests look for in data_ref_requerimento.
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET nivel_integ_sist = '0', Tipo_Rota_Leit = '1', dias_venc = 10, "
                      "tipo_autarquia = '2', ident_empresa = '0123'");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                        {"cod_bairro", 1}, {"situacao", "A"}});
        tipoIns(70, "S");
        tipoIns(71, "S");
        insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "VISITA"}, {"tipo", "S"}, {"converte_hora", "N"},
                                  {"vl_fixo", "100"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
        // Type 70 brings a default budget of 3 units of service 10, whose fixed price is 100. That
        // makes the 300,00 expected on the form and the slip.
        insere(req(), "Pre_Orcamento",
               {{"cod_Requerimento", 70}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 10}, {"qtde", "3"}});
        // The tests count on this value: the first request saved gets 41 and the next 42, and a
        // counter still at 40 shows that a save was undone.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 40");
    }
    // Windows go first, while the area and the actions they may use still exist. The area is
    // withdrawn with defineAreaMdi(nullptr) before it is destroyed, so no pointer to a dead widget
    // stays behind.
    void TearDown() override
    {
        area->closeAllSubWindows();
        // Objects given to deleteLater() are destroyed by an event loop, and none is running here.
        // Sending the deferred deletes by hand destroys the closed windows now and not in the
        // middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    void tipoIns(int cod, const char *emiteOS, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", QString("Servico %1").arg(cod)},
                 {"emite_Conta", "S"}, {"emite_os", emiteOS}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "00"},
                 {"TempoExecucao", "D001"}, {"TipoCobrPadrao", 1}, {"emite_protocolo", "N"},
                 {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"corte_relig", "N"},
                 {"avisa_reqVizinho", 0}, {"intervaloViz", 0}, {"emite_requerimento", "N"}};
        // An override replaces the value of a column already in the list above. A name that is not
        // there, or is spelt with other capitals, is dropped without notice.
        for (const auto &[k, v] : mais)
            for (auto &par : c)
                if (par.first == k)
                    par.second = v;
        insere(req(), "Tipo_Requerimento", c);
    }
    // Opens the window through its registered action, as the menu would. The result can be null if
    // nothing opened, which is why callers assert on it before going on.
    FrmRequerimentosDiversos *abreIns()
    {
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        return FrmRequerimentosDiversos::aberta();
    }
    // A clerk's screen for type 70 with its default budget (3 × 100,00).
    void preencheIns(FrmRequerimentosDiversos *j, const QString &cobranca = u8("Cobrança imediata/parcelada"))
    {
        // Setting the index from code moves no focus, so the handler for leaving the field is
        // called by hand on the next line. It comes before the other fields because the type
        // brings its budget along.
        j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("Servico 70"));
        j->CmbTipo_Requerimento_LostFocus();
        j->TxtNome_requerente->setText(u8("MARIA D'ÁVILA"));
        // The second argument picks the address to fill: 1 is followed by the requester's house
        // number, 2 by that of the service. Both get street 8.
        j->Busca_Logradouro(8, 1);
        j->MskEnd_num_requerente->setText("120");
        j->Busca_Logradouro(8, 2);
        j->Mskend_num_servico->setText("120");
        j->MskData_Requerimento->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(cobranca));
        j->CmbTipo_Cobranca_Click();
        // A request without charge must not keep the default budget line, so row 0 is selected and
        // removed. The charging kind has been set and its handler run before that.
        if (cobranca == u8("Sem cobrança")) {
            j->LstServicos_e_Materiais->setCurrentRow(0);
            j->CmdRemover_orcamento_Click();
        }
        j->MskDt_venc->setText(QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    }
    // Finds the service by the start of its text and adds it by the double-click handler, which
    // works on the current row. A missing service marks the test as failed but does not stop it,
    // as ADD_FAILURE() is not fatal.
    void adicionaServico(FrmRequerimentosDiversos *j, const QString &descricao)
    {
        for (int i = 0; i < j->lstServicos->count(); ++i)
            if (j->lstServicos->item(i)->text().startsWith(descricao)) {
                j->lstServicos->setCurrentRow(i);
                j->lstServicos_DblClick();
                return;
            }
        ADD_FAILURE() << descricao.toStdString();
    }
    // Another workstation's save, without a window: one request of type 71
    // charged in two slips.
    static QVector<diversos::ServicoInsercao> servicoOutraIns(const QString &nome)
    {
        diversos::ServicoInsercao s;
        s.tipo.codigo = 71;
        s.tipo.emiteConta = "B";
        s.tipo.emiteOS = "N";
        s.linhaServico = "*Servico 71";
        diversos::DadosRequerimento &d = s.dados;
        d.servicoPrincipal = true;
        d.nomeRequerente = nome;
        d.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
        d.tipoCobrancaTexto = diversos::TextoCobranca(1);
        // Two instalments of a 100,00 charge, with neither down payment nor discount. The
        // concurrency test therefore expects two slips and two billing rows per request.
        d.parcelasTexto = "002";
        d.valorEntradaTexto = d.descontoTexto = "0,00";
        d.valorAPagarTexto = "100,00";
        d.vencimentoTexto = QDate::currentDate().addDays(10).toString("dd/MM/yyyy");
        d.linhasOrcamento << diversos::MontaLinha(
            {"S", "VISITA", db::Dinheiro::deTexto("1"), false, db::Dinheiro::deTexto("100"), 71, 10});
        // The braces build a vector with this one service, the form in which InsereRequerimentos()
        // takes its input.
        return {s};
    }
    static diversos::ContextoInsercao contextoOutraIns()
    {
        diversos::ContextoInsercao ctx;
        ctx.dataProc = "202401";
        ctx.operador = "OUTRO";
        return ctx;
    }
    // The other workstation's connection, waiting longer than this one holds anything.
    std::unique_ptr<db::Connection> conexaoOutraIns()
    {
        // The parameters are copied, so the longer lock time-out of 20000 ms and the other tag
        // apply to the new connection alone. A waiting save can then outlast the 300 ms pauses of
        // the tests.
        db::Params p = req().params();
        p.lockTimeoutMs = 20000;
        p.applicationTag = "OUTRA";
        auto c = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        c->open();
        return c;
    }
    // A query without a row, or with a null, gives 0 here, since an empty QVariant converts to 0.
    // A count or key of 0 therefore does not prove that a row exists.
    int contaIns(db::Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }
    // Counts the audit rows of operation 8. The tests expect one for each request saved and none
    // after a save that failed.
    int auditorias() { return contaIns(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = '8'"); }
    std::unique_ptr<QMdiArea> area;
};

// Two services saved in one go become requests 41 and 42. The second points back to the first
// through num_requerimento_orig, and the charge for both sits on the first.
TEST_F(InsercaoDiversos, TwoServicesMakeConsecutiveRequestsAndTheFollowerCarriesTheMainKey)
{
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Confirma"))
            r.responde(caixa::Yes);
        if (c.titulo == u8("Controle de Impressão"))
            r.responde(caixa::No); // the preview
    });
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j);
    adicionaServico(j, "Servico 71");
    j->cmbExecutarOrdem->setCurrentIndex(j->cmbExecutarOrdem->findText("SIM"));
    // With SIM the charge is put on the main request. Together with the order option above it is
    // stored on both rows, as the S values checked below show.
    j->cmbCobranca_no_principal->setCurrentIndex(j->cmbCobranca_no_principal->findText("SIM"));
    ASSERT_EQ(j->lstServicosAdd->count(), 2);
    j->CmdDiversos->click();

    const db::Rows rows = req().query("SELECT num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                                      "data_ref_requerimento_orig, situacao, tipo_requerimento, osconfirmada, "
                                      "executar_ordenado, orcamento_agrupado, id_operador FROM Requerimento "
                                      "ORDER BY num_requerimento");
    ASSERT_EQ(rows.size(), 2) << r.ultima().texto.toStdString();
    EXPECT_EQ(rows[0].integer("num_requerimento"), 41);
    EXPECT_EQ(rows[1].integer("num_requerimento"), 42);
    EXPECT_EQ(rows[0].integer("num_requerimento_orig"), 0);
    EXPECT_EQ(rows[1].integer("num_requerimento_orig"), 41);
    EXPECT_EQ(rows[1].text("data_ref_requerimento_orig"), "202401");
    // The main request carries the slips and is in situation 1; the follower has nothing to pay
    // and is in situation 0.
    EXPECT_EQ(rows[0].integer("situacao"), 1);
    EXPECT_EQ(rows[1].integer("situacao"), 0);
    EXPECT_EQ(rows[0].integer("tipo_requerimento"), 70);
    EXPECT_EQ(rows[1].integer("tipo_requerimento"), 71);
    for (const db::Row &q : rows) {
        EXPECT_EQ(q.text("osconfirmada"), "N");
        EXPECT_EQ(q.text("executar_ordenado"), "S");
        EXPECT_EQ(q.text("orcamento_agrupado"), "S");
        EXPECT_EQ(q.text("id_operador"), "OPERADOR01XYZ");
    }
    // The follower has no budget line and no slip, because its budget was grouped into request 41.
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 42"), 0);
    EXPECT_GT(contaIns(req(), "SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 41"), 0);
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 42"), 0);
    const db::Rows ordem = req().query("SELECT num_requerimento, num_requerimento_orig, ordem_execucao FROM OS_ORDEMEXEC "
                                       "ORDER BY ordem_execucao");
    ASSERT_EQ(ordem.size(), 2);
    EXPECT_EQ(ordem[0].integer("num_requerimento"), 41);
    EXPECT_EQ(ordem[1].integer("num_requerimento"), 42);
    EXPECT_EQ(ordem[1].integer("num_requerimento_orig"), 41);
    EXPECT_EQ(ordem[1].integer("ordem_execucao"), 2);
    EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 42);
    EXPECT_EQ(auditorias(), 2);
    // The screen is clear again, the caption keeps the last number.
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // mid(1) leaves out the first character of the formatted number, so the check does not depend
    // on how the caption begins it.
    EXPECT_TRUE(j->windowTitle().contains(diversos::NumeroRequerimentoTexto(42, "202401", diversos::DVRequerimento(42, "202401")).mid(1)));
}

// Two rounds of the same failing save on one fixture: the first is given up with Cancel, the
// second repeated with Retry. Cancel must not use up a number, so the request finally saved is 41
// and not 42.
TEST_F(InsercaoDiversos, ASaveFailingOnTheDatabaseIsTheTranslatorsLeavesNothingAndRetrySavesItOnce)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    for (const int resposta : {int(caixa::Cancel), int(caixa::Retry)}) {
        preencheIns(j);
        // Boxes of the previous round are forgotten, since soTradutor() below looks at the boxes
        // recorded in the script.
        r.limpa();
        // The slips come after the request's row: their table is taken as the save begins.
        TravaAntes trava(params, "REQUERIM", "Espelho_conta", "FROM UltNum_requerimento WHERE indice = 1");
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.contains("Confirma"))
                r.responde(caixa::Yes);
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(caixa::No);
            // What follows runs while the translator's box is open. The counts taken there show
            // that the failed save was rolled back before the clerk was asked, so no transaction
            // is left waiting for an answer.
            if (!caixaDoTradutor(c))
                return;
            // While the clerk reads: nothing written. The other workstation lets go.
            for (const char *t : {"Requerimento", "Orcamento", "Espelho_conta", "Faturamento"})
                EXPECT_EQ(contaIns(req(), QString("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
            EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 40);
            EXPECT_EQ(auditorias(), 0);
            // The lock has to go before the answer is given: Retry runs the save again, and with
            // the table still taken it would fail the same way.
            trava.solta();
            r.responde(resposta);
        });
        j->CmdDiversos->click();
        EXPECT_TRUE(trava.travou());
        EXPECT_TRUE(soTradutor(r)) << resposta;
        // The handler refers to trava, which is destroyed at the end of this round, while the
        // script lives on. Clearing it here prevents a later box from reaching a dead object.
        r.aoMostrar({});
    }
    // Cancel wrote nothing; Retry saved the request once.
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 41"), 1)
        << r.textos().join("|").toStdString();
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 1);
    EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 41);
    EXPECT_EQ(auditorias(), 1);
}

// Without charge the request is saved in situation 0. The execution order is switched on, yet a
// single service has nothing to be ordered against, so no OS_ORDEMEXEC row may appear.
TEST_F(InsercaoDiversos, NoChargeSavesOneRequestWithoutSlipOrOrderRow)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j, u8("Sem cobrança"));
    j->cmbExecutarOrdem->setCurrentIndex(j->cmbExecutarOrdem->findText("SIM"));
    j->CmdDiversos->click();
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 41 AND situacao = 0"), 1)
        << r.ultima().texto.toStdString();
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Espelho_conta"), 0);
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM OS_ORDEMEXEC"), 0);
}

// The counter stands at 40 while request 41 of 202401 already exists, so the next number drawn
// collides. The save must stop with a message and leave the stored row and the counter as they
// were.
TEST_F(InsercaoDiversos, ACounterBehindTheDataStopsTheSaveAndLeavesNothing)
{
    req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, situacao) "
               "VALUES (41, '202401', 0, 0)");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j);
    j->CmdDiversos->click();
    EXPECT_EQ(r.ultima().texto, u8("Número de requerimento já cadastrado. Verifique...!"));
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 1);
    EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 40);
    EXPECT_EQ(auditorias(), 0);
    // The typed request is not kept after this refusal: the window is cleared as it would be after
    // a save.
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
}

// The refusal comes late, when slips are made, so the rows written before it have to be undone on
// both databases. The counter is part of that: it goes back from 100000 to 99999.
TEST_F(InsercaoDiversos, ASlipThatCannotBeNumberedLeavesNothingOnEitherDatabase)
{
    // Request 100000 does not fit the 14-digit guide number: the slips are refused.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 99999");
    // A row of another request gives the accounts table a count of 1 beforehand. The same count
    // afterwards shows that neither the new address was left nor the old row touched.
    insere(contas(), "dadosadicionaisusuario11", {{"Cod_ligacao", 1}, {"Num_Requerimento", 5}, {"Data_ref_requerimento", "202312"},
                                                  {"Tipo_reg", 1}, {"Logradouro", "X"}});
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j);
    // A typed free address makes the save write to the accounts database as well. The text is laid
    // out by position, with 16 blanks in front, so its spacing is part of the data.
    j->txtArray_EndRequerente->setText(QString(16, ' ') + "RUA  DAS PALMEIRAS" + QString(200, ' '));
    j->CmdDiversos->click();
    EXPECT_EQ(r.ultima().estilo, int(caixa::Critico));
    // Either the refused number or the word for it is enough: the test settles that the message is
    // about numbering, not its exact wording.
    EXPECT_TRUE(r.ultima().texto.contains("100000") || r.ultima().texto.contains(u8("número"))) << r.ultima().texto.toStdString();
    for (const char *t : {"Requerimento", "Orcamento", "Espelho_conta", "Faturamento", "OS_ORDEMEXEC"})
        EXPECT_EQ(contaIns(req(), QString("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
    EXPECT_EQ(contaIns(contas(), "SELECT COUNT(*) FROM dadosadicionaisusuario11"), 1);
    EXPECT_EQ(auditorias(), 0);
    EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 99999);
}

// In call centre mode the number is drawn when the window is prepared, not when it is saved. The
// first service must use that number, and only the second draws a new one.
TEST_F(InsercaoDiversos, TheCallCentreUsesItsNumberForTheFirstServiceAndDrawsTheOthers)
{
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Confirma"))
            r.responde(caixa::Yes);
        if (c.titulo == u8("Controle de Impressão"))
            r.responde(caixa::No); // the preview
    });
    FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::instancia();
    // The flag is set before Form_Load() so that loading the window already sees it. For this
    // reason the window is taken from instancia() here instead of being opened by abreIns().
    j->vCallCenter = "S";
    j->Form_Load();
    mostraJanela(j);
    j->Limpar_Variaveis(1);
    // The counter has moved from 40 to 41 before anything was saved. Drawing again for the first
    // service would give 42 and 43 below instead of 41 and 42.
    EXPECT_EQ(contaIns(req(), "SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 41);
    preencheIns(j);
    adicionaServico(j, "Servico 71");
    j->CmdDiversos->click();
    const db::Rows rows = req().query("SELECT num_requerimento FROM Requerimento ORDER BY num_requerimento");
    ASSERT_EQ(rows.size(), 2) << r.ultima().texto.toStdString();
    EXPECT_EQ(rows[0].integer("num_requerimento"), 41);
    EXPECT_EQ(rows[1].integer("num_requerimento"), 42);
    // The message names the last request saved, 42, and not the number that was reserved at the
    // start.
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Número do requerimento: 000042.")));
    EXPECT_EQ(r.ultima().titulo, "CallCenter - Controle de dados");
}

// With Informa_Contas_e_Consumo set to A, the saved request is passed on to another window. The
// type is also stripped of work order and slip, so the hand-over is all that follows the save.
TEST_F(InsercaoDiversos, ATypeReportedAtOnceIsHandedOverAfterTheSave)
{
    req().exec("UPDATE Tipo_Requerimento SET Informa_Contas_e_Consumo = 'A', emite_os = 'N', emite_Conta = 'N' "
               "WHERE cod_requerimento = 70");
    usuario(7, {{"dv_ligacao", 4}, {"nome", "JOSE"}, {"situacao", "A"}, {"end_imo", 8}});
    QStringList repassados;
    // A recording action replaces the real window, so the test sees the values passed on without
    // opening anything. Each call adds one joined string, and a second hand-over would show up as
    // an extra entry.
    registraAcaoValores("frmDadosParaContaseConsumoTransf",
                        [&](const QStringList &v, QWidget *) { repassados << v.join('|'); });
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j, u8("Sem cobrança"));
    j->TxtCod_Ligacao->setText("00007");
    j->CmdDiversos->click();
    // The last two values are the number and month just given to the request, known only once the
    // save has drawn them.
    EXPECT_EQ(repassados, (QStringList{"1|41|202401"}));
}

TEST_F(InsercaoDiversos, TheScreenCheckRefusesWhatIsMissing)
{
    // muda spoils one thing on a screen that is otherwise complete, so the message can come from
    // that one fault. aba is the tab on which the window must place the clerk.
    struct Caso {
        std::function<void(FrmRequerimentosDiversos *)> muda;
        QString mensagem;
        int aba;
    };
    const Caso casos[] = {
        {[](auto *j) { j->TxtNome_requerente->clear(); }, u8("É necessário informar o nome do requerente. Verifique...!"), 0},
        {[](auto *j) { j->CmbEnd_requerente->setCurrentIndex(-1); },
         u8("É necessário informar o endereço do requerente. Verifique...!"), 0},
        {[](auto *j) { j->vUsoObrigDocRequerido = "NSNNNN"; }, u8("É necessário o CPF. Verifique...!"), 0},
        {[](auto *j) { j->Cmbend_servico->setCurrentIndex(-1); },
         u8("É necessário informar o endereço do serviço. Verifique...!"), 2},
        {[](auto *j) {
             j->CmbDeferimento->setCurrentIndex(0);
             j->Mskdeferimento_data->clear();
         },
         u8("É necessário informar a data do deferimento. Verifique...!"), 3},
        {[](auto *j) { j->Txtquadrante_zona->setText("5"); }, u8("Mapa cadastral incompleto. Verifique...!"), 2},
        {[](auto *j) {
             // Connection 7 is given together with operation L and situation C. A connection that
             // is already cancelled cannot be cancelled again, which is the refusal expected here.
             j->TxtCod_Ligacao->setText("00007");
             j->vCorteRelig = "L";
             j->vSituacaoUsuario = "C";
         },
         u8("Atenção...! Esta ligação não está disponível para o Cancelamento (situação atual: Cancelado). Verifique...!"),
         0},
    };
    usuario(7, {{"dv_ligacao", 4}, {"nome", "JOSE"}, {"situacao", "C"}});
    for (const Caso &k : casos) {
        caixa::Roteiro r;
        FrmRequerimentosDiversos *j = abreIns();
        ASSERT_NE(j, nullptr);
        preencheIns(j);
        k.muda(j);
        // Tab 6 is none of the tabs expected in the cases, so a window that failed to move to the
        // faulty field would be noticed each time.
        j->tabela->setCurrentIndex(6);
        j->CmdDiversos->click();
        EXPECT_EQ(r.ultima().texto, k.mensagem);
        EXPECT_EQ(j->tabela->currentIndex(), k.aba) << k.mensagem.toStdString();
        EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 0);
        // Clears what this case spoiled before the next one fills the screen again.
        j->Limpar_Variaveis(1);
    }
    // A house number left empty becomes 0 and the save goes on.
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreIns();
    preencheIns(j, u8("Sem cobrança"));
    // This gap is not refused like those above: the empty house number is stored as 0, which the
    // query below looks for.
    j->MskEnd_num_requerente->clear();
    j->CmdDiversos->click();
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento WHERE end_num_requerente = 0"), 1);
}

// A stored request of the same type on the same street counts as a neighbour's when the house
// numbers are close enough. The clerk is then offered to join it, and on Yes no new request is
// written.
TEST_F(InsercaoDiversos, ANeighboursRequestIsOfferedToTheExtraRequesterDialogInsteadOfSaving)
{
    req().exec("UPDATE Tipo_Requerimento SET avisa_reqVizinho = 1, intervaloViz = 50 WHERE cod_requerimento = 70");
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"end_servico", 8}, {"end_num_requerente", 100}, {"situacao", 0}, {"cod_ligacao", 3},
                                   {"nome_requerente", "VIZINHO"},
                                   {"data_requerimento", QDateTime::currentDateTime().addDays(-1)}});
    QStringList dialogo;
    registraAcaoValores("frmAddRequerente", [&](const QStringList &v, QWidget *) { dialogo = v; });
    struct Caso {
        const char *numero;
        bool pergunta;
    };
    // The stored house is 100 and the interval 50. Number 50 lies exactly 50 away and is not asked
    // about; 51 lies 49 away and is. The limit itself is thus outside the interval.
    for (const Caso &k : {Caso{"50", false}, Caso{"51", true}}) {
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.contains(u8("DESEJA ADICIONAR")))
                r.responde(caixa::Yes);
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(caixa::No);
        });
        FrmRequerimentosDiversos *j = abreIns();
        ASSERT_NE(j, nullptr);
        preencheIns(j);
        j->Mskend_num_servico->setText(k.numero);
        j->CmdDiversos->click();
        // The seeded request 5 is left out of the count. The round with number 50 saves one
        // request, and the round with 51 must leave that count at 1.
        const int novos = contaIns(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento <> 5");
        if (k.pergunta) {
            EXPECT_TRUE(r.textos().contains(u8("ATENÇÃO!\n\nEXISTE O MESMO REQUERIMENTO JA SOLICITADO NESSE LOGRADOURO (residencia nº 100) "
                                   "REQUERIDO POR OUTRO USUÁRIO.\n\nDESEJA ADICIONAR ESSA SOLICITAÇÃO AO REQUERIMENTO JÁ "
                                   "EXISTENTE?")));
            EXPECT_EQ(novos, 1); // the first round saved one
            // The first value joins number and month as 000005.012024, the second is the month
            // alone; both name the stored request. The fifth, at index 4, is the requester typed
            // on the screen.
            EXPECT_EQ(dialogo.mid(0, 2), (QStringList{"000005.012024", "012024"}));
            EXPECT_EQ(dialogo.value(4), u8("MARIA D'ÁVILA"));
            EXPECT_EQ(FrmRequerimentosDiversos::aberta(), nullptr);
        } else {
            EXPECT_EQ(novos, 1);
            EXPECT_TRUE(dialogo.isEmpty());
        }
    }
}

// The window hands the requester over and closes only once the dialog is
// open with it; a dialog that cannot open leaves the typed request.
TEST_F(InsercaoDiversos, TheNeighbourWarningClosesTheWindowOnlyAfterTheDialogOpens)
{
    // The warning is enabled with an interval of 50. House 60, typed below, is 40 away from the
    // stored house 100, so both rounds reach the question.
    req().exec("UPDATE Tipo_Requerimento SET avisa_reqVizinho = 1, intervaloViz = 50 WHERE cod_requerimento = 70");
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"end_servico", 8}, {"end_num_requerente", 100}, {"situacao", 0}, {"cod_ligacao", 3},
                                   {"nome_requerente", "VIZINHO"},
                                   {"data_requerimento", QDateTime::currentDateTime().addDays(-1)}});
    // The round that opens the dialog comes first, because the other one removes the registered
    // actions and abreIns() needs them.
    for (const bool abre : {true, false}) {
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.contains(u8("DESEJA ADICIONAR")))
                r.responde(caixa::Yes);
        });
        // QPointer turns null when the window is destroyed, so the test can ask whether it still
        // exists. A plain pointer would dangle after the close.
        QPointer<FrmRequerimentosDiversos> j = abreIns();
        ASSERT_FALSE(j.isNull());
        preencheIns(j);
        j->Mskend_num_servico->setText("60");
        if (!abre)
            limpaAcoes(); // the dialog cannot be opened
        j->CmdDiversos->click();
        // A window closed by deleteLater() would still exist at this point. The pending deletes
        // are carried out so that the null checks below tell closed from kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 1) << abre;
        if (abre) {
            frmAddRequerente *d = frmAddRequerente::aberta();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->TxtRquerinte->text(), u8("MARIA D'ÁVILA"));
            EXPECT_EQ(d->TxtNum_requerimento->text(), "000005.012024");
            EXPECT_TRUE(j.isNull());
            d->close();
        } else {
            ASSERT_FALSE(j.isNull());
            EXPECT_EQ(j->TxtNome_requerente->text(), u8("MARIA D'ÁVILA"));
            EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        }
    }
    // Puts back the actions that the second round cleared; TearDown() clears them again for the
    // next test.
    requests::Registra();
}

TEST_F(InsercaoDiversos, TheExtraRequesterDialogAddsEachConnectionOnceAndKeepsTheWholeObservation)
{
    // 300 characters make an observation long enough to show a cut. The added requester's line
    // must follow it with nothing lost.
    const QString longa(300, 'o');
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"situacao", 0}, {"cod_ligacao", 3}, {"nome_requerente", "VIZINHO"},
                                   {"observacao", longa}});
    insere(req(), "Requerimento", {{"num_requerimento", 6}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"situacao", 7}, {"cod_ligacao", 3}, {"nome_requerente", "CANCELADO"}});
    caixa::Roteiro r;
    ASSERT_TRUE(executaAcaoValores("frmAddRequerente", {"000005.012024", "012024", "Servico 70", "7", u8("joão d'ávila"),
                                                        "-", "3", "VIZINHO"}));
    frmAddRequerente *d = frmAddRequerente::aberta();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->List_Requerintes->count(), 1);
    // The main requester is listed first with his connection as five digits and the mark (P).
    // Added ones have no mark, as the entry for 00007 below shows.
    EXPECT_EQ(d->List_Requerintes->item(0)->text(), "00003 (P)" + QString(16, ' ') + "VIZINHO");
    EXPECT_EQ(d->LbnRequerentes->text(), "(1)");

    d->TxtobservacaoReq->setText(" vazou ");
    d->CmdAdd->click();
    // The name typed in small letters comes back in capitals, accents included. The protocol
    // number ends in /1, the index of this extra requester within the request.
    EXPECT_EQ(r.ultima().texto, u8("Adicionado com sucesso!\nNome do requerente:JOÃO D'ÁVILA\nNúmero de protocolo do "
                                   "requerimento: 000005.012024/1"));
    EXPECT_EQ(d->LbnRequerentes->text(), "(2)");
    EXPECT_EQ(d->List_Requerintes->item(1)->text(), "00007" + QString(21, ' ') + u8("JOÃO D'ÁVILA"));
    // The remark is added on a new line after the old text, as name, index and the typed words
    // without their outer blanks: 300 times o, then JOÃO D'ÁVILA (1) :vazou.
    EXPECT_EQ(req().scalar("SELECT observacao FROM Requerimento WHERE num_requerimento = 5").toString(),
              longa + u8("\r\nJOÃO D'ÁVILA (1) :vazou"));
    // The same connection again, and a second requester without one.
    const struct {
        const char *codigo, *nome, *mensagem;
    } casos[] = {{"7", "OUTRO", "Atenção!!!\nRequerente já adicionado a este Requerimento.\n\nOperação cancelada."},
                 {"", "SEM LIGACAO", "Adicionado com sucesso!\nNome do requerente:SEM LIGACAO\nNúmero de protocolo do "
                                     "requerimento: 000005.012024/2"},
                 {"", "OUTRO SEM", "Atenção!!!\nRequerente já adicionado a este Requerimento.\n\nOperação cancelada."},
                 {"8", "", "Nome do requerente em branco. Verifique!!!"}};
    // A requester is known by connection, not by name: 7 is refused under another name. An empty
    // code behaves like a connection of its own, so one requester without a connection gets in and
    // the second does not. A blank name is refused before anything is added.
    for (const auto &k : casos) {
        d->TxtCodLig->setText(k.codigo);
        d->TxtRquerinte->setText(k.nome);
        d->CmdAdd->click();
        EXPECT_EQ(r.ultima().texto, u8(k.mensagem));
    }
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM REQUERIMENTO_RequerenteAdicional WHERE num_requerimento = 5"), 2);
    EXPECT_EQ(contaIns(req(), "SELECT MAX(indice) FROM REQUERIMENTO_RequerenteAdicional"), 2);

    // The main requester stays; an extra one leaves.
    r.limpa();
    d->List_Requerintes->item(0)->setSelected(true);
    d->cmdCancelar->click();
    EXPECT_EQ(r.textos().last(), u8("O Requerente principal não pode ser retirado!"));
    // The list holds the main requester and the two added ones, connection 7 and the one without a
    // connection. Only after item 1 is removed does the count drop to two.
    EXPECT_EQ(d->List_Requerintes->count(), 3);
    d->List_Requerintes->item(1)->setSelected(true);
    d->cmdCancelar->click();
    EXPECT_EQ(d->List_Requerintes->count(), 2);
    EXPECT_EQ(d->LbnRequerentes->text(), "(2)");
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM REQUERIMENTO_RequerenteAdicional WHERE cod_ligacao = 7"), 0);

    // A cancelled request takes nobody, without a word.
    d->TxtNum_requerimento->setText("000006.012024");
    d->TxtCodLig->setText("9");
    d->TxtRquerinte->setText("NOVO");
    // The box list is emptied first, so the 0 counted after the click means that this attempt was
    // refused silently. Request 6 has situation 7, that of a cancelled request.
    r.limpa();
    d->CmdAdd->click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM REQUERIMENTO_RequerenteAdicional WHERE num_requerimento = 6"), 0);
}

// A clerk of another workstation holding the request keeps extra
// requesters from being added or removed, with nothing written; once the
// hold is gone both go through.
TEST_F(InsercaoDiversos, ExtraRequestersWaitForAnotherWorkstationsHoldOnTheRequest)
{
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"situacao", 0}, {"cod_ligacao", 3}, {"observacao", "ANTES"}});
    insere(req(), "REQUERIMENTO_RequerenteAdicional", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"},
                                                       {"cod_ligacao", 8}, {"nome_requerente", "OITO"}, {"indice", 1},
                                                       {"data_solicitacao", QDateTime(QDate(2024, 1, 3), QTime(0, 0))}});
    rqtest::SegundaEstacao outra(params);
    auto dela = std::make_unique<db::Reserva>(outra.req());
    // The second station now holds request 5. The two calls below must meet this hold before they
    // write anything.
    ASSERT_TRUE(dela->segura("Requerimento", "num_requerimento = 5"));
    // Runs a call and tells whether it was stopped by the other station's hold: the error must be
    // of kind Lock and its text must name ESTACAO2. An exception that is not a db::Error is passed
    // on and fails the test.
    auto bloqueado = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const db::Error &e) {
            return e.kind() == db::ErrorKind::Lock && e.description().contains("ESTACAO2");
        }
        return false;
    };
    EXPECT_TRUE(bloqueado([&] { diversos::AdicionaRequerente(req(), 5, "202401", 7, "JOAO", "OPER", "obs"); }));
    EXPECT_TRUE(bloqueado([&] { diversos::RemoveRequerente(req(), 5, "202401", 8); }));
    // A call that fails halfway must close the transaction it opened. A depth of 0 shows that
    // later work on this connection starts afresh and does not join an abandoned one.
    EXPECT_EQ(req().transactionDepth(), 0);
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM REQUERIMENTO_RequerenteAdicional"), 1);
    EXPECT_EQ(req().scalar("SELECT observacao FROM Requerimento WHERE num_requerimento = 5").toString(), "ANTES");

    dela->libera();
    EXPECT_EQ(diversos::AdicionaRequerente(req(), 5, "202401", 7, "JOAO", "OPER", "obs").resultado,
              diversos::Adicao::Adicionado);
    diversos::RemoveRequerente(req(), 5, "202401", 8);
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM REQUERIMENTO_RequerenteAdicional"), 1);
    // Requester 7 was added and 8 removed, so the count of 1 above could also mean that nothing
    // happened. The code 7 settles it.
    EXPECT_EQ(contaIns(req(), "SELECT cod_ligacao FROM REQUERIMENTO_RequerenteAdicional"), 7);
}

TEST_F(InsercaoDiversos, TheFormAndTheSlipPrintThisRequestOnly)
{
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'C' WHERE cod_requerimento = 70");
    // The five cadastral parts are expected on the form as one padded text: 1, 2, A, 3 and B
    // become Lote: 01.002.A.003.B.
    usuario(7, {{"dv_ligacao", 4}, {"nome", "JOSE"}, {"situacao", "A"}, {"end_imo", 8}, {"CadSetor", 1}, {"CadQuadra", 2},
                {"CadSubQuadra", "A"}, {"CadLote", 3}, {"CadSubLote", "B"}});
    // Another request of the month with a free address of its own.
    insere(contas(), "dadosadicionaisusuario11", {{"Cod_ligacao", 0}, {"Num_Requerimento", 9}, {"Data_ref_requerimento", "202401"},
                                                  {"Tipo_reg", 2}, {"Tipo", "RUA"}, {"Logradouro", "OUTRA PESSOA"}, {"Numero", 1}});
    QStringList perguntas;
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.titulo == u8("Controle de Impressão")) {
            perguntas << c.texto;
            r.responde(caixa::No); // the preview
        }
    });
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j);
    j->TxtCod_Ligacao->setText("00007");
    // The free address is stored with the save and must appear on the form, as the counterpart of
    // the foreign address above.
    j->txtArray_EndRequerente->setText(QString(16, ' ') + "RUA  DAS PALMEIRAS" + QString(200, ' '));
    j->CmdDiversos->click();
    ASSERT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 1) << r.ultima().texto.toStdString();
    // One question for the save; the slip goes where the form went.
    EXPECT_EQ(perguntas, (QStringList{u8("Deseja enviar o REQUERIMENTO direto para a impressora?")}));
    // The form takes this line from the work table TemporarioReq5, where valor06 holds the request
    // number. The row is still there after the print, and the second rendering below relies on it.
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM TemporarioReq5 WHERE valor06 = 41 AND campo05 = 'Lote: 01.002.A.003.B' "
                              "AND campo02 = '-'"),
              1);

    // The form as the save printed it, rendered again, and as a PDF.
    rpt::Relatorio form;
    // The report is built from number, month, form letter and amount; names and addresses come
    // from the saved rows. This is why the form can be rendered again once the window is done.
    diversos::FormularioReq f;
    f.numero = 41;
    f.dataRef = "202401";
    f.emiteRequerimento = "C";
    f.valorAPagar = db::Dinheiro::deTexto("300");
    diversos::ConfiguraFormulario(form, f);
    const QString texto = form.gera().texto();
    EXPECT_TRUE(texto.contains(u8("MARIA D'ÁVILA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("DAS PALMEIRAS")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("OUTRA PESSOA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Lote: 01.002.A.003.B")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("300,00")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Canhoto do requerente")) << texto.toStdString();
    QTemporaryDir dir;
    form.setDestination(rpt::Relatorio::Arquivo);
    form.setPrintFileName(dir.filePath("form.pdf"));
    form.PrintReport();
    QFile pdf(dir.filePath("form.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");

    rpt::Relatorio conta;
    diversos::ContaReq c;
    c.numero = 41;
    c.dataRef = "202401";
    c.natureza = u8("LIGAÇÃO D'ÁGUA");
    c.inscricao = "-";
    diversos::ConfiguraConta(conta, c);
    const QString slip = conta.gera().texto();
    // The slip is configured by the same number and month. It must list the budget service VISITA
    // and its total of 3 times 100,00.
    EXPECT_TRUE(slip.contains(u8("CONTA - LIGAÇÃO D'ÁGUA"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains("VISITA")) << slip.toStdString();
    EXPECT_TRUE(slip.contains("300,00")) << slip.toStdString();
    EXPECT_TRUE(conta.avisos().isEmpty()) << conta.avisos().join('\n').toStdString();
    EXPECT_TRUE(form.avisos().isEmpty()) << form.avisos().join('\n').toStdString();
}

// The first round cancels the print of a charged request, the second previews one without charge.
// The slip question is missing from both: after Cancel nothing more is asked, and without charge
// there is no slip.
TEST_F(InsercaoDiversos, CancellingThePrintOfANewRequestPrintsNothingAndNoChargeAsksNoSlip)
{
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'S' WHERE cod_requerimento = 70");
    for (const bool cancela : {true, false}) {
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(cancela ? caixa::Cancel : caixa::No);
        });
        FrmRequerimentosDiversos *j = abreIns();
        ASSERT_NE(j, nullptr);
        preencheIns(j, cancela ? u8("Cobrança imediata/parcelada") : u8("Sem cobrança"));
        j->CmdDiversos->click();
        const QStringList t = r.textos();
        EXPECT_EQ(t.count(u8("Deseja enviar o REQUERIMENTO direto para a impressora?")), 1);
        EXPECT_EQ(t.count(u8("Deseja enviar a CONTA direto para a impressora?")), 0);
        // Pages must exist exactly when the print was not cancelled, so one comparison covers both
        // rounds.
        EXPECT_EQ(j->RptPrint.ultimoDocumento().paginas.isEmpty(), cancela);
    }
    // Cancel concerns the printing alone. Both requests are in the table, including the one whose
    // form was not printed.
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 2);
}

// The first save is kept in an open transaction while a second one starts on another connection.
// The second must wait for the counter and then get 42, not draw 41 again or fail.
TEST_F(InsercaoDiversos, TwoWorkstationsSavingAtOnceDrawConsecutiveNumbersAndLoseNothing)
{
    caixa::Roteiro r;
    // These two are shared between the threads while both run, so they are atomic. erroOutro is a
    // plain string because it is read only after join().
    std::atomic<bool> comecou{false};
    std::atomic<qint32> outro{0};
    std::string erroOutro;
    qint32 meu = 0;
    {
        db::Transaction t(req());
        meu = diversos::InsereRequerimentos(req(), servicoOutraIns("MARIA"), contextoOutraIns()).requerimentos.front().numero;
        // The thread opens a connection of its own, as another workstation would, and shares no
        // database object with this one.
        std::thread ws([&] {
            try {
                auto c = conexaoOutraIns();
                comecou = true;
                outro = diversos::InsereRequerimentos(*c, servicoOutraIns("JOAO"), contextoOutraIns())
                            .requerimentos.front()
                            .numero;
            } catch (const std::exception &e) {
                // The flag is raised on failure too. Otherwise an error while connecting would
                // leave the loop below waiting forever.
                comecou = true;
                erroOutro = e.what();
            }
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(300); // the other save waits on this transaction now
        // The commit must come before join(): the thread is waiting for this transaction, so
        // joining first would block both until its lock time-out.
        t.commit();
        ws.join();
    }
    EXPECT_EQ(erroOutro, "");
    EXPECT_EQ(meu, 41);
    EXPECT_EQ(outro, 42);
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toInt(), 42);
    QStringList linhas;
    for (const db::Row &l : req().query("SELECT q.num_requerimento, q.nome_requerente, COUNT(e.indice) AS guias FROM "
                                        "Requerimento q LEFT JOIN Espelho_conta e ON e.num_requerimento = "
                                        "q.num_requerimento AND e.data_ref_requerimento = q.data_ref_requerimento "
                                        "GROUP BY q.num_requerimento, q.nome_requerente ORDER BY q.num_requerimento"))
        linhas << QString("%1 %2 %3").arg(l.integer("num_requerimento")).arg(l.text("nome_requerente").trimmed()).arg(
                      l.integer("guias"));
    // Each request has its two slips, so neither save has overwritten or lost rows of the other.
    // The billing count below is 4 for the same reason, 2 requests with 2 instalments.
    EXPECT_EQ(linhas, QStringList({"41 MARIA 2", "42 JOAO 2"})) << linhas.join("|").toStdString();
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Faturamento"), 4);
    EXPECT_EQ(auditorias(), 2);
}

// The request type or the street of a request deleted on another
// workstation while the request is saved: the delete waits for the save
// and then finds them in use (PostgreSQL deleted them under the request).
TEST_F(InsercaoDiversos, ATypeOrStreetDeletedWhileARequestIsSavedWithItIsInUse)
{
    struct Caso {
        const char *tabela, *onde; // held by the other workstation's register window
        bool contas;
        const registers::Definicao &definicao;
        int recusa; // the reference that refuses the delete
    };
    const Caso casos[] = {
        {"Tipo_Requerimento", "Cod_requerimento = 71", false,
         registers::FrmCadTipoRequerimento::definicaoTipoRequerimento(), 0},
        {"logradouro", "cod_logradouro = 8", true, registers::logradouro::definicao(), 4},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.tabela);
        caixa::Roteiro r;
        SegundaEstacao b(params);
        db::Reserva janelaB(k.contas ? b.contas() : b.req());
        ASSERT_TRUE(janelaB.segura(k.tabela, k.onde));
        QVector<diversos::ServicoInsercao> servico = servicoOutraIns("MARIA");
        // The request must refer to street 8, or the second case would find the street unused and
        // delete it. Type 71 is already set by servicoOutraIns().
        servico.front().dados.endServico = 8;
        // It starts at -1, which is not a reference index, so a delete that never ran is not
        // mistaken for a refusal by reference 0.
        int recusa = -1;
        // The save is interrupted at the first statement that matches the pattern, and the delete
        // is started from the other station. parou confirms that this point was reached, and
        // bEsperou that the delete had to wait for the save.
        const Intercalado x = intercala(
            b, "^UPDATE Requerimento SET", [&] { diversos::InsereRequerimentos(req(), servico, contextoOutraIns()); },
            [&] { recusa = registers::exclui(janelaB, k.definicao, {"t", "t"}); });
        EXPECT_TRUE(x.parou);
        EXPECT_TRUE(x.bEsperou);
        EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
        // The refusal is reported as the position of the reference that stopped the delete: 0 for
        // the type and 4 for the street.
        EXPECT_EQ(recusa, k.recusa);
        EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento WHERE tipo_requerimento = 71 AND end_servico = 8"), 1);
        EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Tipo_Requerimento WHERE Cod_requerimento = 71"), 1);
        EXPECT_EQ(contaIns(contas(), "SELECT COUNT(*) FROM logradouro WHERE cod_logradouro = 8"), 1);
        // Removes the request so that the next case again finds exactly one, saved by itself.
        req().exec("DELETE FROM Requerimento");
    }
}

// The save and its prints share one work table, so a second station may not touch it in between.
// The other station asks for it while the print question is open and must get it only after this
// station has finished.
TEST_F(InsercaoDiversos, AnotherWorkstationsSaveWaitsForTheWorkTableUntilThesePrintsEnd)
{
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'S' WHERE cod_requerimento = 70");
    std::atomic<int> fase{0}; // 1: the other asks for the work table, 2: it holds it
    std::string erroOutro;
    std::unique_ptr<QThread> outro;
    QStringList durante; // the work table while this workstation prints
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.titulo != u8("Controle de Impressão"))
            return;
        // The handler can run for more than one box. The other station is started at the first
        // print question only, and outro serves as the mark that this has been done.
        if (!outro) {
            outro.reset(QThread::create([&] {
                try {
                    auto conexao = conexaoOutraIns();
                    fase = 1;
                    auto vez = diversos::SeguraTemporarioReq5(*conexao);
                    fase = 2;
                    const auto res = diversos::InsereRequerimentos(*conexao, servicoOutraIns("JOAO"), contextoOutraIns());
                    conexao->exec("DELETE FROM TemporarioReq5");
                    // The row for request 42 is written after the table was emptied. Without the
                    // wait, that DELETE would have removed the row of request 41 before its form
                    // was printed.
                    diversos::PreencheCadLote(*conexao, res.requerimentos.front().numero, 0, "202401", 1);
                    vez->libera();
                } catch (const std::exception &e) {
                    erroOutro = e.what();
                }
            }));
            outro->start();
            // Waits until the other station has connected and is about to ask for the table. The
            // pause after it gives time to get the table, so a phase that is still 1 means it is
            // waiting.
            while (fase == 0)
                QThread::msleep(5);
            QThread::msleep(300);
            EXPECT_EQ(fase, 1) << "the other workstation waits while this one prints";
            for (const db::Row &l : req().query("SELECT valor06 FROM TemporarioReq5"))
                durante << l.text("valor06");
        }
        // The answer is given after the checks, since the box keeps this station in the middle of
        // printing. Once it returns, the preview runs and the table is released.
        r.responde(caixa::No); // the preview
    });
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    preencheIns(j);
    j->CmdDiversos->click();
    // If no print question came up, the thread was never created and the pointer is null. The
    // assertion stops the test before it is used.
    ASSERT_TRUE(outro) << r.ultima().texto.toStdString();
    // The limit of 30 seconds is longer than the 20 second lock time-out of that connection. A
    // station that never gets the table thus ends with an error text first.
    ASSERT_TRUE(outro->wait(30000));
    EXPECT_EQ(erroOutro, "");
    EXPECT_EQ(fase, 2);
    EXPECT_EQ(durante, QStringList({"41"}));
    EXPECT_FALSE(j->RptPrint.ultimoDocumento().paginas.isEmpty());
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 2);
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 42").toString().trimmed(),
              "JOAO");
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM TemporarioReq5 WHERE valor06 = 42"), 1);
    // The single row left belongs to request 42, so the two stations used the table one after the
    // other.
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM TemporarioReq5"), 1);
}

TEST_F(InsercaoDiversos, TheNoticeQuestionsGuardAMissingPhoneOrEmailAndTheSaveQueuesWhatIsDue)
{
    usuario(7, {{"dv_ligacao", 4}, {"nome", "JOSE"}, {"situacao", "A"}, {"end_imo", 8}});
    req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES "
               "(70, 0, 3, 'SEU PEDIDO FOI REGISTRADO'), (70, 1, 3, 'Pedido registrado')");
    const QString sms = u8("Atenção!\rO sistema está configurado para enviar SMS ao solicitar esse requerimento e o "
                           "campo celular do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se "
                           "continuar, não será gerado registro de SMS para este usuário.");
    const QString email = u8("Atenção!\rO sistema está configurado para enviar EMAIL ao solicitar esse requerimento e "
                             "o campo email do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se "
                             "continuar, não será gerado registro de envio de email para este usuário.");
    // perguntas lists the warnings expected and resposta the answer they get. fila gives the
    // expected notices as message kind and recipient, 1 for a phone number and 2 for an e-mail
    // address.
    struct Caso {
        const char *nome;
        bool smsLigado, emailLigado;
        const char *celular, *email;
        int resposta;
        QStringList perguntas;
        bool grava;
        QStringList fila; // "kind recipient" of the queued notices
    };
    const Caso casos[] = {
        {"no phone, the clerk stops", true, false, "", "", caixa::No, {sms}, false, {}},
        {"no phone, the clerk goes on", true, false, "", "", caixa::Yes, {sms}, true, {}},
        {"phone given", true, false, "11999998888", "", caixa::Yes, {}, true, {"1 11999998888"}},
        {"no e-mail, the clerk goes on", false, true, "11999998888", "", caixa::Yes, {email}, true, {}},
        {"both given", true, true, "11999998888", "maria@exemplo.com.br", caixa::Yes, {}, true,
         {"1 11999998888", "2 maria@exemplo.com.br"}},
        {"notices off", false, false, "", "", caixa::Yes, {}, true, {}},
    };
    for (const Caso &k : casos) {
        // Index 1 switches the phone notice and index 9 the e-mail notice. Both are written in
        // each round, so no setting is carried over from the case before.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 1, k.smsLigado ? "S" : "N");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 9, k.emailLigado ? "S" : "N");
        // Requests add up over the cases, so each case is judged by the difference: one more if it
        // saves, the same number if the clerk stops.
        const int antes = contaIns(req(), "SELECT COUNT(*) FROM Requerimento");
        QStringList perguntas;
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.startsWith(u8("Atenção!\rO sistema"))) {
                perguntas << c.texto;
                r.responde(k.resposta);
            }
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(caixa::Cancel);
        });
        FrmRequerimentosDiversos *j = abreIns();
        ASSERT_NE(j, nullptr);
        preencheIns(j);
        j->TxtCod_Ligacao->setText("00007");
        j->mskCelRequerente->setText(k.celular);
        j->txtEmailRequerente->setText(k.email);
        // Starting from tab 2 makes the move visible: when the clerk stops, the window must go to
        // tab 0 and put the cursor in the phone field.
        j->tabela->setCurrentIndex(2);
        j->CmdDiversos->click();
        EXPECT_EQ(perguntas, k.perguntas) << k.nome;
        const int depois = contaIns(req(), "SELECT COUNT(*) FROM Requerimento");
        EXPECT_EQ(depois, antes + (k.grava ? 1 : 0)) << k.nome << ": " << r.ultima().texto.toStdString();
        if (!k.grava) {
            EXPECT_EQ(j->tabela->currentIndex(), 0) << k.nome;
            EXPECT_EQ(j->focusWidget(), j->mskCelRequerente) << k.nome;
        } else {
            QStringList fila;
            // With the counter starting at 40 and no number used by a declined save, the latest
            // request is 40 plus the row count. After the second case, the first to save, depois
            // is 1 and the number 41.
            for (const db::Row &l : contas().query("SELECT TipoMensagem, Celular, Email FROM MensagemLog WHERE "
                                                   "Num_requerimento = ? AND Cod_ligacao = 7 ORDER BY TipoMensagem",
                                                   {40 + depois}))
                fila << l.text("TipoMensagem") + " " + (l.text("Celular") + l.text("Email")).trimmed();
            EXPECT_EQ(fila, k.fila) << k.nome;
        }
        // Each case gets a new window. The deferred deletes are sent at once, or abreIns() could
        // find the old one still alive.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(InsercaoDiversos, EverySavedRequestsMapPositionIsStoredOnceTheSaveHasCommitted)
{
    // This setting makes the map available to the window. It has to be written before the window
    // opens, where vOpcaoPelvora is asserted.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, "SIM");
    QStringList chamadas;
    QPointer<QWidget> mapa;
    // A separate connection sees committed rows only. It can therefore tell whether the position
    // is sent before or after the end of the save.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    // Stands in for the map window: it creates one widget, reuses it on later calls and notes in
    // vvFormChamada which window asked for it last. The QPointer guards against a widget destroyed
    // in the meantime.
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        chamadas << "abre " + v.value(0);
        if (!mapa) {
            mapa = new QWidget;
            mapa->setObjectName("FrmExibePelvora");
        }
        mapa->setProperty("vvFormChamada", v.value(0));
    });
    registraAcaoValores("FrmExibePelvora.atualizarPosicaoReq", [&](const QStringList &v, QWidget *) {
        // The map stores the position on a connection of its own.
        const bool visivel = outra->scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND "
                                           "data_ref_requerimento = ?",
                                           {v.value(0).toInt(), v.value(1)})
                                 .isValid();
        // The request's number and month are recorded together with gravado if the other
        // connection finds the row, or pendente if it does not yet. The cases accept gravado
        // alone.
        chamadas << "posicao " + v.join('|') + (visivel ? " gravado" : " pendente");
    });
    // The window may call these actions as well. They do nothing here and leave no trace in
    // chamadas, so the expected lists show openings and positions only.
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req", [](const QStringList &, QWidget *) {});
    registraAcao("FrmExibePelvora.recompose", [] {});
    registraAcao("FrmExibePelvora.fecharJanela", [] {});
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Confirma"))
            r.responde(caixa::Yes);
        if (c.titulo == u8("Controle de Impressão"))
            r.responde(caixa::Cancel);
    });
    struct Caso {
        const char *nome;
        std::function<void(FrmRequerimentosDiversos *)> antes;
        QStringList esperado;
    };
    // The cases run in sequence on one window and save two requests each. The first two give 41 to
    // 44. In the second, the map carries another window's name and must be opened again first. The
    // third saves two more without a position, which makes six in the end.
    const Caso casos[] = {
        {"map shown for this window", [](FrmRequerimentosDiversos *) {},
         {"posicao 41|202401 gravado", "posicao 42|202401 gravado"}},
        {"map taken over by another window", [&](FrmRequerimentosDiversos *) { mapa->setProperty("vvFormChamada", "FrmPedidoLigacao"); },
         {"abre FrmRequerimentosDiversos", "posicao 43|202401 gravado", "posicao 44|202401 gravado"}},
        {"map not shown", [](FrmRequerimentosDiversos *j) { j->vvExibirPelvora = false; }, {}},
    };
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->vOpcaoPelvora);
    // Shows the map before the loop, so the first case starts with it open and tagged with this
    // window's name.
    j->cmdFuncoesPelvora_0->click();
    ASSERT_TRUE(j->vvExibirPelvora);
    for (const Caso &k : casos) {
        preencheIns(j);
        adicionaServico(j, "Servico 71");
        k.antes(j);
        // Cleared just before the save, so that the opening above and the calls of earlier cases
        // are not counted.
        chamadas.clear();
        j->CmdDiversos->click();
        EXPECT_EQ(chamadas, k.esperado) << k.nome << ": " << r.ultima().texto.toStdString();
    }
    EXPECT_EQ(contaIns(req(), "SELECT COUNT(*) FROM Requerimento"), 6);
    // The flag goes off before the widget is deleted, so the window no longer counts the map as
    // shown when it is closed. The widget has no parent, which leaves its deletion to this test.
    j->vvExibirPelvora = false;
    delete mapa.data();
}

// Cancelling is tried without a number, with a clerk who declines, and with the release setting
// on. The window is cleared after a refusal as well as after a cancellation, but not while a
// release is pending.
TEST_F(InsercaoDiversos, CancellingNeedsANumberAndAnAdministratorWhenSetAndAlwaysClearsTheWindow)
{
    insere(req(), "Requerimento", {{"Num_requerimento", 123}, {"Data_ref_requerimento", "202405"}, {"Situacao", 1},
                                   {"Observacao", "OBS"}, {"Cod_ligacao", 0}});
    FrmRequerimentosDiversos *j = abreIns();
    ASSERT_NE(j, nullptr);
    caixa::Roteiro r;
    j->cmdCancelar->click();
    EXPECT_EQ(r.ultima().texto, u8("Requerimento não informado...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    auto situacaoCanc = [&] {
        return req().scalar("SELECT Situacao FROM Requerimento WHERE Num_requerimento = 123").toInt();
    };
    auto mostra = [&] {
        // These texts imitate a request loaded for update. The number is read as 123 and its month
        // 052024 as 202405, the key of the seeded row.
        j->TxtNum_requerimento->setText("000123.052024-9"); // the check digit is not examined
        j->TxtSituacao->setText("A PAGAR");
        j->TxtCod_Ligacao->setText("00007");
        j->CmdDiversos->setText("A&tualizar");
    };
    // Checks for the state of an empty window: no number, situation or connection, and the button
    // back to inserting.
    auto limpa = [&](const char *caso) {
        for (QLineEdit *c : {j->TxtNum_requerimento, j->TxtSituacao, j->TxtCod_Ligacao})
            EXPECT_TRUE(c->text().isEmpty()) << caso << " " << c->objectName().toStdString();
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir") << caso;
    };

    // The clerk declines: nothing is cancelled, the window is cleared all the same.
    mostra();
    r.responde(caixa::No);
    j->cmdCancelar->click();
    EXPECT_EQ(situacaoCanc(), 1);
    limpa("declined");

    // With the release setting the administrator's window is asked for;
    // its release cancels request 123 of May 2024.
    QStringList pedidos;
    // Replaces the administrator's window by a recorder. It keeps the name of the form that asked,
    // which is also the key used for the release below.
    defineJanelaAutorizacao([&](const QString &f) { pedidos << f; });
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 11, "S");
    mostra();
    j->cmdCancelar->click();
    EXPECT_EQ(pedidos, QStringList{"FrmRequerimentosDiversos"});
    // The click has only asked for permission. The request is unchanged and its number still on
    // the screen, as the release needs it.
    EXPECT_EQ(situacaoCanc(), 1);
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000123.052024-9");
    // The script now answers Yes and supplies a reason. It must be set before liberaOperacao(),
    // which carries out the cancellation and its questions within the call.
    r.responde(caixa::Yes).respondeTexto("DESISTENCIA");
    EXPECT_TRUE(liberaOperacao("FrmRequerimentosDiversos", "ADM"));
    EXPECT_EQ(situacaoCanc(), 7) << r.textos().join("|").toStdString();
    limpa("released");
    // The recorder refers to the local list pedidos, so it is removed before that list goes out of
    // scope.
    defineJanelaAutorizacao({});
}

// The extra requester's "..." shows the customer search with its key and
// without the debt tabs, as the last search left it: lists and tab kept.
TEST_F(InsercaoDiversos, TheExtraRequesterOpensTheCustomerSearchAsTheLastSearchLeftIt)
{
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"tipo_requerimento", 70},
                                   {"situacao", 0}, {"cod_ligacao", 3}, {"nome_requerente", "VIZINHO"}});
    caixa::Roteiro r;
    // The search window is a single shared instance. The test gives it a tab, a name and a
    // connection, as an earlier search would, and then hides it.
    frmlocalizar_Usuario *busca = frmlocalizar_Usuario::instancia();
    busca->Abre("FrmRequerimentosDiversos");
    busca->Tabela->setCurrentIndex(search::AbaUsuario);
    busca->lswNome->addItem("ANA MARIA");
    busca->cmbcod_ligacao->addItem("00003-2");
    // The window is hidden, not destroyed, which is what lets its lists and its tab be found again
    // when it is shown.
    busca->Esconde();
    ASSERT_TRUE(executaAcaoValores("frmAddRequerente", {"000005.012024", "012024", "Servico 70", "7", "ANA", "-", "3",
                                                        "VIZINHO"}));
    frmAddRequerente *d = frmAddRequerente::aberta();
    ASSERT_NE(d, nullptr);
    d->CmdLocalizar->click();
    EXPECT_TRUE(busca->isVisible());
    // The key has changed to that of the extra requester, so a chosen customer goes to this dialog
    // and not to the window that searched before.
    EXPECT_EQ(busca->Tipo_Localizar, "FrmAddRequerente");
    EXPECT_EQ(busca->Tabela->currentIndex(), int(search::AbaUsuario));
    EXPECT_EQ(busca->lswNome->count(), 1);
    EXPECT_EQ(busca->cmbcod_ligacao->count(), 1);
    // Tabs 8 and 9 are the debt tabs, which have no use when a requester is being picked.
    EXPECT_FALSE(busca->Tabela->isTabVisible(8));
    EXPECT_FALSE(busca->Tabela->isTabVisible(9));
    // Unloads the shared instance, or its list entries and hidden tabs would still be there for
    // the next test that opens the search.
    frmlocalizar_Usuario::descarrega();
}
