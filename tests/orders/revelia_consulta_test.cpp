/*
 * Drives the order window FrmOs_Revelia against the test databases: loading a request with its
 * order, holding both rows, then saving, cancelling, listing or letting them go. The fixture seeds
 * the rows and opens the window through its menu action; loading a request takes the hold that a
 * save, a cancellation or a time-out must give back. Answers to message boxes are queued in a
 * caixa::Roteiro before the step that asks for them, and the texts it recorded are checked
 * afterwards. Other workstations are played by a second reservation or a SegundaEstacao, mostly to
 * show what happens when a hold is taken or lapses. Results are read back from the tables as well
 * as from the window.
 */
#include "common/regras_test.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "orders/direct/consulta_revelia.h"
#include "orders/direct/frmos_revelia.h"
#include "orders/direct/gravacao_revelia.h"
#include "orders/registra.h"
#include "platform/db/erro.h"
#include "platform/db/reserva.h"
#include "requests/registra.h"
#include "search/frmlocalizar_requerente.h"
#include "search/combosimples.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

using namespace rq;
using namespace rqtest;

// Gives each test an MDI area, the registered windows and a small register: connection 77 in
// street 12 and type 7 of family 3, the family this window accepts. Tests add their own requests
// and orders.
class ReveliaConsulta : public RegrasTeste {
protected:
    static constexpr qint32 kNumRC = 41;
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().TimeOut_Telas = 0;
        estado().DadosOperador = "OPERADOR01XYZ";
        // The area has to exist and be handed over, and both modules have to register, before a
        // test can open the window through its menu action.
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        orders::Registra();
        controle("202311", "202311");
        contas().exec("UPDATE Controle SET nivel_integ_sist = 0, Tipo_Rota_Leit = '1'");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 12}, {"nome_logradouro", "DAS FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1},
                {"situacao", "A"}});
        // Check digit 4 is what the window later shows behind the connection, as 00077-4.
        usuario(77, {{"dv_ligacao", 4}});
        tipoRC(7, "CONSERTO", 3);
    }
    // Closing a window may only schedule its deletion, and no event loop runs here to carry it
    // out. The pending deletes are therefore sent by hand while the area and the databases still
    // exist. The global pointer is cleared before the area is destroyed, so it never points at a
    // dead one.
    void TearDown() override
    {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // familia goes to the column tipo and cod to Cod_requerimento, the number a request refers to.
    // The lookup refuses families 0, 1 and 2 by this column.
    void tipoRC(int cod, const QString &descricao, int familia, const QString &situacao = "A")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", familia}, {"situacao", situacao}, {"Descricao", descricao},
                {"emite_protocolo", "N"}, {"emite_Conta", "S"}, {"Informa_Contas_e_Consumo", "N"},
                {"emite_os", "N"}, {"corte_relig", "N"}, {"emite_vistoria", "00N00"}, {"UsoObrigCodLig", "N"},
                {"TipoCobrPadrao", 1}, {"Tipo_OS", "00"}, {"TempoExecucao", "D001"}});
    }
    // Month 202312 and check digit 5 must stay in step with the suffix mostra types. In the
    // default mapa the first character is the zone and the last four digits are the sequence,
    // shown as 0012. tipo isn't checked here, so a request can point to a type that doesn't exist.
    void requerimentoRC(qint32 num, int tipo, int situacao = 3, const QString &mapa = "A 03000000000012")
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202312"}, {"dv_requerimento", 5},
                {"situacao", situacao}, {"tipo_requerimento", tipo}, {"cod_ligacao", 77},
                {"nome_requerente", "MARIA"}, {"end_servico", 12}, {"end_num_servico", 15},
                {"Doc_CIC", "123.456.789-09"}, {"mapa_cadastral", mapa}, {"Observacao", "VAZAMENTO"},
                {"observacaoReq", " "}, {"Tipo_Cobranca", 1}, {"desconto", 0}, {"parcelas", 1},
                {"possui_ligacao", "S"}, {"end_requerente", 0}, {"end_num_requerente", 0},
                {"end_servico_lado_direito", 0}, {"end_servico_lado_esquerdo", 0}, {"Num_Protocolo", 0},
                {"data_requerimento", QDateTime(QDate(2023, 12, 5), QTime(8, 30, 15))}});
    }
    // The order is open and has no data_os_emissao. A test relies on that column staying null to
    // tell an order that was saved from one left alone.
    void osRC(qint32 num, qint32 numOS, int ano, const QString &natureza)
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", ano}, {"num_requerimento", num}, {"data_ref_requerimento", "202312"},
                {"natureza", natureza}, {"tipo", 0}, {"situacao", "0"}});
    }
    // Types the number as a clerk would, 12 becoming 000012.122023-5, and runs the lookup
    // directly. Boxes raised by the lookup are answered from the script, so a test that expects
    // one queues its answer before calling this.
    FrmOs_Revelia *mostra(qint32 num)
    {
        EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
        FrmOs_Revelia *j = FrmOs_Revelia::aberta();
        j->TxtNum_requerimento->setText(zeros(num, 6) + ".122023-5");
        j->Ve_se_existe();
        return j;
    }
    // Carries out the pending delete at once, so that a loop that opens the window for each case
    // doesn't pile up closed ones waiting for an event loop.
    void fecha(FrmOs_Revelia *j)
    {
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Tests that save more than once compare this count before and after a step, because rows from
    // earlier saves remain.
    int auditorias() { return conta("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '15'"); }
    std::unique_ptr<QMdiArea> area;
};

TEST_F(ReveliaConsulta, TheLookupRefusesOtherFamiliesAndMissingPiecesAndShowsTheNewestOrder)
{
    tipoRC(1, "LIGACAO", 1);
    tipoRC(2, "DIVERSOS", 2);
    tipoRC(3, "CADASTRO", 0);
    tipoRC(4, "ANTIGO", 3, "I");
    struct Caso {
        qint32 num;
        int tipo, situacao;
        bool comOS;
        const char *mensagem; // "" none
        bool mostrado;
        const char *textoSituacao;
    };
    // Each row breaks one condition: a type of family 1, 2 or 0, a request without an order, type
    // 9 that was never inserted, and request 99 that is never stored. Types 7 and 4 are shown, the
    // latter although it is inactive: a type that has gone out of use must not hide its old
    // orders.
    const Caso casos[] = {
        {1, 1, 3, true, "Este número de OS não faz parte das 'OS à Revelia', pois é referente a um 'Pedido de Ligação'.",
         false, ""},
        {2, 2, 3, true,
         "Este número de OS não faz parte das 'OS à Revelia', pois é referente a 'Requerimentos Diversos'.", false, ""},
        {3, 3, 3, true,
         "Este número de OS não faz parte das 'OS à Revelia', pois é referente a uma 'Alteração Cadastral'.", false,
         ""},
        {4, 7, 3, false, "Ordem de serviço não encontrada. Verifique...!", false, ""},
        {5, 9, 3, true, "Tipo de OS 009 não encontrada. Processo interrompido...!", false, ""},
        {6, 7, 96, true, "", true, "O.S. VISTORIA - DEFERID0"},
        {7, 4, 3, true, "", true, "O.S. EM EXECUÇÃO"},
        {99, 7, 3, true, "Requerimento não encontrado. Verifique...!", false, ""},
    };
    for (const Caso &c : casos) {
        if (c.num != 99) {
            requerimentoRC(c.num, c.tipo, c.situacao);
            if (c.comOS) {
                // The newest order is stored between the other two, so neither the first nor the
                // last row is the right one by accident. For request 6 the orders are 106/2022,
                // 206/2023 and 56/2023, and the window must show 206.
                osRC(c.num, 100 + c.num, 2022, "VELHA");
                osRC(c.num, 200 + c.num, 2023, "NOVA");
                osRC(c.num, 50 + c.num, 2023, "MEIO");
            }
        }
        caixa::Roteiro r;
        FrmOs_Revelia *j = mostra(c.num);
        // The full list of texts is compared, so a refusal shows exactly one message and a request
        // that is shown raises none.
        EXPECT_EQ(r.textos(), *c.mensagem ? QStringList{u8(c.mensagem)} : QStringList{}) << c.num;
        EXPECT_EQ(j->CmdDiversos->text(), c.mostrado ? "A&tualizar" : "I&nserir") << c.num;
        // A refused request must leave no hold behind, and its name must not stay on the screen
        // either.
        EXPECT_EQ(j->seguraOS(), c.mostrado) << c.num;
        EXPECT_EQ(j->TxtNome_requerente->text(), c.mostrado ? "MARIA" : "") << c.num;
        if (c.mostrado) {
            EXPECT_EQ(j->TxtNatureza->text(), "NOVA");
            EXPECT_EQ(j->vNumOS, 200 + c.num);
            EXPECT_EQ(j->TxtSituacao->text(), u8(c.textoSituacao));
            EXPECT_EQ(j->TxtCod_Ligacao->text(), "00077");
            EXPECT_EQ(j->vCodLigRpt, "00077-4");
            EXPECT_EQ(j->MskData_Requerimento->text(), "05/12/2023");
            EXPECT_TRUE(j->ChkMapaCadastral->isChecked());
            EXPECT_EQ(j->Txtquadrante_zona->text(), "A");
            // The last four digits of "A 03000000000012"; the zone is its first character.
            EXPECT_EQ(j->MskSequencia->text(), "0012");
            EXPECT_FALSE(j->CmbTipo_OS->isEnabled());
            EXPECT_TRUE(j->cmdCancelar->isEnabled());
            EXPECT_EQ(j->CmbTipo_OS->currentText().trimmed(), c.tipo == 4 ? "ANTIGO" : "CONSERTO");
        }
        fecha(j);
    }
}

TEST_F(ReveliaConsulta, ACancelledRequestIsReadOnlyAndABlankZoneShowsNoMapPosition)
{
    // Situation 7 is a cancelled request. The position has the same digits as the default and only
    // the zone is blank, which is enough to leave the map box unchecked and the sequence empty.
    requerimentoRC(8, 7, 7, "  03000000000012");
    // Differs from the charging type 1 that the request type carries as its default, so the combo
    // has to bring in an entry of its own for it.
    req().exec("UPDATE Requerimento SET Tipo_Cobranca = 3");
    osRC(8, 300, 2023, "VISTORIA 01/02: CONSERTO");
    caixa::Roteiro r;
    FrmOs_Revelia *j = mostra(8);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Requerimento cancelado. Não será permitido alterações!"));
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->cmdCancelar->isEnabled());
    EXPECT_FALSE(j->ChkMapaCadastral->isChecked());
    EXPECT_TRUE(j->MskSequencia->text().isEmpty());
    EXPECT_FALSE(j->TxtNatureza->isEnabled());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled()) << "a closed request keeps its budget";
    // A charging type the type no longer offers is added and chosen.
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança efetuada no Ruvado v Eroriza"));
    fecha(j);
}

TEST_F(ReveliaConsulta, OnlyAChangedColumnIsAuditedAndTheChangeIsOneTransaction)
{
    requerimentoRC(10, 7);
    osRC(10, 400, 2023, "CONSERTO: VAZAMENTO");
    // A queued message for this request with an address in it. The window's e-mail field stays
    // empty in the two saves that follow, so the save must blank this column, and the failed save
    // later must not fill it again.
    insereComBrancos(contas(), "MensagemLog",
                     {{"Cod_ligacao", 77}, {"num_requerimento", 10}, {"Data_ref_requerimento", "202312"}, {"Celular", "1"},
            {"Email", "a@b.c"}, {"TipoMensagem", 1}, {"MensagemConteudoId", 1}, {"Situacao", 0}});
    struct Caso {
        const char *cpf;
        int linhas;
    };
    // The first pass saves without touching anything and must audit nothing, which shows that
    // loading and saving a value doesn't alter it. The second pass changes only the CPF and must
    // leave exactly one row.
    for (const Caso &c : {Caso{"", 0}, Caso{"987.654.321-00", 1}}) {
        caixa::Roteiro r;
        r.responde(caixa::Cancel); // no reprint
        FrmOs_Revelia *j = mostra(10);
        if (*c.cpf)
            j->MskDoc_CIC->setText(c.cpf);
        const int antes = auditorias();
        j->CmdDiversos->click();
        ASSERT_GE(r.quantas(), 1);
        // The reprint question comes after the save, so seeing it last means the save went
        // through; a refusal or an error would have left another text here.
        EXPECT_EQ(r.ultima().texto, u8("Deseja enviar o arquivo de impressão da OS direto para a impressora?"))
            << r.textos().join("|").toStdString();
        EXPECT_EQ(auditorias() - antes, c.linhas) << c.cpf;
        EXPECT_FALSE(j->seguraOS());
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        fecha(j);
    }
    const db::Rows a = contas().query("SELECT * FROM Auditoria WHERE Operacao = '15'");
    // Two saves left one row in all, and it names the column with its old and new value.
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].text("AltCad_CampoModif"), "doc_CPF");
    EXPECT_EQ(a[0].text("AltCad_Antigo"), "123.456.789-09");
    EXPECT_EQ(a[0].text("AltCad_Novo"), "987.654.321-00");
    EXPECT_EQ(a[0].text("Cod_Ligacao").trimmed(), "0");
    EXPECT_TRUE(a[0].text("Auditoria").startsWith("000010.122023-5: ")) << a[0].text("Auditoria").toStdString();
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "");

    // A failure in the budget group leaves both databases as they were.
    const QVariant nome = req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 10");
    const int antes = auditorias();
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    FrmOs_Revelia *j = mostra(10);
    // The three edits reach both databases: the name and the CPF go to the request and its audit
    // rows, the e-mail to the message log. Undoing only one side would therefore show in one of
    // the checks below.
    j->TxtNome_requerente->setText("OUTRA");
    j->MskDoc_CIC->setText("111.444.777-35");
    j->txtEmailRequerente->setText("novo@exemplo.com");
    // With the budget table out of the way, the save fails when it gets there. The table is put
    // back right after the click, before any check, so that nothing later runs into the missing
    // name.
    req().exec("ALTER TABLE Orcamento RENAME TO fora_rc");
    j->CmdDiversos->click();
    req().exec("ALTER TABLE fora_rc RENAME TO Orcamento");
    // The failure is told in a single box, which the queued Cancel answers; the reprint question
    // isn't reached.
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 10"), nome);
    EXPECT_EQ(auditorias(), antes);
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "");
    // A failed save gives up the hold as well, so the rows don't stay blocked for other
    // workstations.
    EXPECT_FALSE(j->seguraOS());
    fecha(j);
}

// The bill note leads the observation once, compared as a value: the window
// shows the stored text trimmed, and saving it again untouched neither adds
// the note a second time nor audits the observation.
TEST_F(ReveliaConsulta, TheBillNoteLeadsTheObservationOnceAndAnUntouchedSaveAuditsNothing)
{
    // The note counts as already there only when it is the whole text or is followed by its blank.
    // "CLIENTE ANTIGO.S VAZAMENTO" merely begins with the same letters, so the note is put in
    // front. The outer blanks of the observation and the trailing blank of a note standing alone
    // are dropped, and when both are empty a single blank is stored instead of an empty text.
    const struct {
        const char *observacao, *nota, *gravada;
    } regras[] = {
        {"", "CLIENTE ANTIGO. ", "CLIENTE ANTIGO."},
        {"  VAZAMENTO ", "CLIENTE ANTIGO. ", "CLIENTE ANTIGO. VAZAMENTO"},
        {"CLIENTE ANTIGO.", "CLIENTE ANTIGO. ", "CLIENTE ANTIGO."},
        {"CLIENTE ANTIGO. VAZAMENTO", "CLIENTE ANTIGO. ", "CLIENTE ANTIGO. VAZAMENTO"},
        {"CLIENTE ANTIGO.S VAZAMENTO", "CLIENTE ANTIGO. ", "CLIENTE ANTIGO. CLIENTE ANTIGO.S VAZAMENTO"},
        {"VAZAMENTO", "", "VAZAMENTO"},
        {"", "", " "},
    };
    for (const auto &c : regras)
        EXPECT_EQ(revelia::ObservacaoComNota(c.observacao, c.nota), c.gravada) << c.observacao << "|" << c.nota;

    // The window makes its note from this text: the outer blanks go and a full stop is added,
    // giving "CLIENTE ANTIGO.".
    contas().exec("UPDATE usuario SET obs_conta = ' CLIENTE ANTIGO ' WHERE cod_ligacao = 77");
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 13, "S");
    requerimentoRC(10, 7);
    osRC(10, 400, 2023, "CONSERTO: VAZAMENTO");
    for (const char *inicial : {" ", "VAZAMENTO"}) {
        req().exec("UPDATE Requerimento SET Observacao = ? WHERE num_requerimento = 10", {inicial});
        const QString esperada = QString(inicial).trimmed().isEmpty() ? "CLIENTE ANTIGO." : "CLIENTE ANTIGO. VAZAMENTO";
        int depoisDaPrimeira = 0;
        // The first save adds the note and may audit that change. The second and third load what
        // was stored and save it untouched, so the text must stay equal and the audit count must
        // stay where the first save left it.
        for (int vez = 1; vez <= 3; ++vez) {
            caixa::Roteiro r;
            r.responde(caixa::Cancel); // no reprint
            FrmOs_Revelia *j = mostra(10);
            j->CmdDiversos->click();
            fecha(j);
            EXPECT_EQ(req().scalar("SELECT Observacao FROM Requerimento WHERE num_requerimento = 10").toString(),
                      esperada)
                << inicial << " " << vez;
            if (vez == 1)
                depoisDaPrimeira = auditorias();
        }
        EXPECT_EQ(auditorias(), depoisDaPrimeira) << inicial;
    }
}

TEST_F(ReveliaConsulta, AShownOrderIsHeldUntilTheTimeOutAndAHeldOneIsNotShown)
{
    requerimentoRC(11, 7);
    osRC(11, 500, 2023, "CONSERTO");
    caixa::Roteiro r;
    FrmOs_Revelia *j = mostra(11);
    ASSERT_TRUE(j->seguraOS());
    // Another workstation cannot take the request or its order meanwhile.
    db::Reserva outra(req());
    // Showing a request holds its row and that of its order. Each is tried separately, since a
    // hold on only one of them would let the other be changed.
    for (const auto &[tabela, onde] : {std::pair{"Requerimento", "num_requerimento = 11"},
                                       std::pair{"OS", "num_os = 500"}}) {
        try {
            outra.segura(tabela, onde);
            ADD_FAILURE() << tabela << " was taken";
        } catch (const db::Error &e) {
            // The refusal has to be a lock error; a wrong table or condition would also throw, but
            // with another kind.
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock) << tabela;
        }
    }
    // The edit time-out ends the change and lets it go.
    j->TimeOut->defineIntervalo(1000);
    // Called directly instead of waiting for the timer to fire.
    j->TimeOut_Timer();
    EXPECT_FALSE(j->seguraOS());
    // Only the request is taken here, not the order. That one row is enough for the lookup below
    // to refuse.
    EXPECT_TRUE(outra.segura("Requerimento", "num_requerimento = 11"));
    // Now this window cannot show it: the lock message, and Cancel clears.
    r.limpa();
    r.responde(caixa::Cancel);
    j->TxtNum_requerimento->setText("000011.122023-5");
    j->Ve_se_existe();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_FALSE(j->seguraOS());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    outra.libera();
    fecha(j);
}

TEST_F(ReveliaConsulta, CancellingHandsTheRequestToTheCancellationWithOrWithoutTheRelease)
{
    for (const char *liberacao : {"N", "S"}) {
        // Both passes use request 12 and order 600, and the first pass cancels them, so the rows
        // are made afresh.
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM OS");
        requerimentoRC(12, 7);
        osRC(12, 600, 2023, "CONSERTO");
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 11, liberacao);
        QStringList pedidos;
        // Replaces the authorization window with one that only records who asked, so the release
        // can be given later, by hand.
        defineJanelaAutorizacao([&](const QString &f) { pedidos << f; });
        caixa::Roteiro r;
        // Answers in the order they are asked: first the confirmation, then the reason for
        // cancelling.
        r.responde(caixa::Yes).respondeTexto("ERRO DE DIGITACAO");
        FrmOs_Revelia *j = mostra(12);
        j->cmdCancelar->click();
        const bool pede = QString(liberacao) == "S";
        EXPECT_EQ(pedidos, pede ? QStringList{"FrmOs_Revelia"} : QStringList{});
        // With the release required, the click only files the request for it and situation 3
        // stays. Without it, the cancellation is done at once and gives 7.
        EXPECT_EQ(conta_req("SELECT situacao FROM Requerimento WHERE num_requerimento = 12"), pede ? 3 : 7);
        EXPECT_EQ(j->TxtNum_requerimento->text().isEmpty(), !pede) << "the number waits for the release";
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        // The hold is gone in both cases, even while the release is still pending.
        EXPECT_FALSE(j->seguraOS());
        if (pede) {
            // Granting the release under the window's name carries out the pending cancellation:
            // the situation becomes 7 and only now is the number cleared.
            ASSERT_TRUE(liberaOperacao("FrmOs_Revelia", "ADMIN"));
            EXPECT_EQ(conta_req("SELECT situacao FROM Requerimento WHERE num_requerimento = 12"), 7);
            EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
        }
        // The recorder refers to a list that lives only in this pass of the loop, so it has to be
        // removed before the pass ends.
        defineJanelaAutorizacao({});
        fecha(j);
    }
}

// The shown order's request given a second order on another workstation
// (a follow-up of a closing) between the window letting its hold go and the
// cancellation reading the request: the clerk decided from the order shown,
// so nothing is cancelled (before, the request went with both orders).
TEST_F(ReveliaConsulta, ARequestGivenAnotherOrderSinceItWasShownIsNotCancelled)
{
    requerimentoRC(12, 7);
    osRC(12, 600, 2023, "CONSERTO");
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 11, "N");
    caixa::Roteiro r;
    r.responde(caixa::Yes).respondeTexto("ERRO DE DIGITACAO");
    FrmOs_Revelia *j = mostra(12);
    SegundaEstacao b(params);
    // The click runs until the cancellation issues the statement that matches this pattern, and
    // there the second workstation stores its order. The pattern has to match the text of that
    // query, so a change to its columns means a change here.
    const Intercalado i = intercala(
        b, "^SELECT Situacao, Observacao, Cod_ligacao FROM \\S*Requerimento", [&] { j->cmdCancelar->click(); },
        [&] {
            insere(b.req(), "OS",
                   {{"num_os", 601}, {"ano_os", 2023}, {"num_requerimento", 12}, {"data_ref_requerimento", "202312"},
                    {"natureza", "CONSERTO"}, {"tipo", 0}, {"situacao", "0"}});
        });
    // Without this check the test could pass although the statement was never met and nothing was
    // interleaved.
    EXPECT_TRUE(i.parou);
    // The other workstation stored its order without waiting, so no lock of this window stood in
    // its way at that point.
    EXPECT_FALSE(i.bEsperou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_EQ(conta_req("SELECT situacao FROM Requerimento WHERE num_requerimento = 12"), 3);
    // Both orders are still open: neither the one shown nor the one added was cancelled along with
    // the request.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS WHERE situacao = '0'"), 2);
    EXPECT_TRUE(r.ultima().texto.contains(u8("alterado em outra estação"))) << r.ultima().texto.toStdString();
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    fecha(j);
}

// One order number issued to two requests: the window shows, holds and
// saves the order of the request shown alone, while another workstation
// may hold the other one.
TEST_F(ReveliaConsulta, AnOrderNumberIssuedTwiceIsHeldAndSavedOnlyForTheRequestShown)
{
    // Comes before the inserts because each case stores two orders with the same number and year.
    tiraChaveOS(req());
    struct Caso {
        qint32 numOS, mostrado, outro;
        bool outraSegura;
    };
    // The request shown has the lower number in the first case and the higher one in the second.
    // Its order is always stored after the other, so picking by number alone and taking the first
    // row would hit the wrong one.
    for (const Caso &k : {Caso{400, 10, 13, false}, Caso{401, 15, 14, true}}) {
        SCOPED_TRACE(QString("order %1, held elsewhere %2").arg(k.numOS).arg(k.outraSegura).toStdString());
        requerimentoRC(k.mostrado, 7);
        requerimentoRC(k.outro, 7);
        osRC(k.outro, k.numOS, 2023, "OUTRA");
        osRC(k.mostrado, k.numOS, 2023, "CONSERTO: VAZAMENTO");
        SegundaEstacao b(params);
        db::Reserva dela(b.req());
        if (k.outraSegura) {
            // Held by request, since the order number would match both rows.
            ASSERT_TRUE(dela.segura("OS", "num_requerimento = ?", {k.outro}));
        }
        caixa::Roteiro r;
        r.responde(caixa::Cancel); // no reprint
        FrmOs_Revelia *j = mostra(k.mostrado);
        EXPECT_TRUE(j->seguraOS()) << r.textos().join("|").toStdString();
        j->CmdDiversos->click();
        // The only box is the reprint question. A clash with the order held elsewhere would have
        // added a lock message.
        EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
        dela.libera();
        const auto ordem = [&](qint32 numReq) {
            return req().query("SELECT natureza, data_os_emissao FROM OS WHERE num_requerimento = ?", {numReq}).front();
        };
        EXPECT_EQ(ordem(k.outro).text("natureza"), "OUTRA");
        // The save stamps the issue date, and osRC leaves it null, so a null here proves that the
        // other request's order wasn't written.
        EXPECT_TRUE(ordem(k.outro).isNull("data_os_emissao"));
        EXPECT_FALSE(ordem(k.mostrado).isNull("data_os_emissao"));
        fecha(j);
    }
}

TEST_F(ReveliaConsulta, TheRemoteQueueLockIsOneHolderAtATimeAndDiesWithItsHolder)
{
    auto bloq = [&] { return req().scalar("SELECT BloqReg FROM ctrl_tempreqremoto").toInt(); };
    auto primeira = revelia::TravaFilaRemota(req());
    ASSERT_TRUE(primeira);
    // Taking the lock leaves one row in the control table, the one all workstations compete for.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM ctrl_tempreqremoto"), 1);
    // A lock that is taken gives back an empty pointer instead of throwing, so callers have to
    // test the result.
    EXPECT_FALSE(revelia::TravaFilaRemota(req()));
    revelia::LiberaFilaRemota(primeira);
    EXPECT_EQ(bloq(), 0);
    auto segunda = revelia::TravaFilaRemota(req());
    ASSERT_TRUE(segunda);
    revelia::LiberaFilaRemota(segunda);
    // Releasing nothing changes nothing.
    revelia::LiberaFilaRemota(segunda);
    EXPECT_EQ(bloq(), 0);

    // A holder that dies: its lease lapses.
    db::Reserva::defineDuracao(1);
    auto morta = revelia::TravaFilaRemota(req());
    ASSERT_TRUE(morta);
    EXPECT_FALSE(revelia::TravaFilaRemota(req()));
    QThread::msleep(1200); // no event loop: the lease is never renewed
    // The dead holder never released anything, so this lock can be had only because its lease of
    // one second ran out during the 1200 ms.
    auto nova = revelia::TravaFilaRemota(req());
    EXPECT_TRUE(nova);
    revelia::LiberaFilaRemota(nova);
    db::Reserva::defineDuracao(300);
}

// A queue lock that lapsed and was taken by another workstation is let go
// without a word and without writing the row, which is that workstation's now.
TEST_F(ReveliaConsulta, ALapsedRemoteQueueLockTakenElsewhereIsLetGoWithoutTouchingTheOthers)
{
    auto bloq = [&] { return req().scalar("SELECT BloqReg FROM ctrl_tempreqremoto").toInt(); };
    ReservasCurtas curtas;
    auto minha = revelia::TravaFilaRemota(req());
    ASSERT_TRUE(minha);
    SegundaEstacao b(params);
    std::unique_ptr<db::Reserva> dela;
    // Runs the steps as the second workstation. The first attempt finds the lease still alive and
    // is refused; after the pause the same call succeeds.
    b.como([&] {
        EXPECT_FALSE(revelia::TravaFilaRemota(b.req()));
        QThread::msleep(1300); // no event loop: this workstation's lease lapses
        dela = revelia::TravaFilaRemota(b.req());
    });
    ASSERT_TRUE(dela);
    // The pointer is emptied as in a normal release, but BloqReg stays 1 because the row now
    // belongs to the other holder. Writing 0 here would announce a free queue while the other one
    // is still sending.
    EXPECT_NO_THROW(revelia::LiberaFilaRemota(minha));
    EXPECT_FALSE(minha);
    EXPECT_EQ(bloq(), 1);
    EXPECT_FALSE(revelia::TravaFilaRemota(req())) << "the other workstation's lock was undone";
    // Released as the workstation that took it, and only then does the column go back to 0.
    b.como([&] { revelia::LiberaFilaRemota(dela); });
    EXPECT_EQ(bloq(), 0);
}

TEST_F(ReveliaConsulta, AWebSolicitationIsSavedEndToEndAndARefusedOneIsNotReportedSaved)
{
    tipoRC(8, "TROCA", 3);
    req().exec("UPDATE Tipo_Requerimento SET emite_os = 'S' WHERE cod_requerimento = 8");
    // The last number used is 100, so the saved solicitations must get 101, 102 and 103.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 100 WHERE indice = 1");
    req().exec("UPDATE UltNum_OrdemServico SET Num_os = 10 WHERE indice = 1");
    // Supplies what the link takes from the customer instead of from a clerk: the address, the
    // document and the map position, expected as "A 03000000000012". The note on the connection
    // comes back as the only box, without its asterisk and with a full stop added.
    contas().exec("UPDATE Usuario SET Nome = 'JOSE DA SILVA', end_imo = 12, num_imo = 15, Situacao = 'A', "
                  "Quadrante_zona = 'A', sub_quadrante_rota = 3, sequencia = 12, Doc_CIC = '123.456.789-09', "
                  "obs_ligacao = '*CUIDADO COM O CAO' WHERE cod_ligacao = 77");
    usuario(78);
    // Connection 78 points to 77 as its origin, and that row makes the window refuse it as a
    // debt-titling record.
    insere(contas(), "DadosAdicionaisUsuario14", {{"cod_ligacao", 78}, {"Cod_Ligacao_Orig", 77}});
    auto cliente = [&](qint32 cod) { return contas().query("SELECT * FROM Usuario WHERE cod_ligacao = ?", {cod}).front(); };
    QTemporaryDir pasta;
    struct Caso {
        const char *tipo, *observacao;
        qint16 destino;
        bool arquivo;
        const char *obsReq;
    };
    // Destination 1 ends at the printer and 0 at the preview window, while a file destination set
    // on the report beforehand is kept even though 0 is passed. An observation is trimmed and
    // joined to the fixed text with " | "; an empty one leaves no separator behind.
    const Caso casos[] = {
        {"CONSERTO", "", 1, false, "REQUERIDO VIA LINK DE AUTOATENDIMENTO"},
        {"CONSERTO", " PORTAO AZUL ", 0, false, "REQUERIDO VIA LINK DE AUTOATENDIMENTO | PORTAO AZUL"},
        {"TROCA", "", 0, true, "REQUERIDO VIA LINK DE AUTOATENDIMENTO"},
    };
    qint32 numero = 101;
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
        FrmOs_Revelia *j = FrmOs_Revelia::aberta();
        // The customer's stored name is JOSE DA SILVA, so MARIA in the saved request shows that
        // the link fills only what was left empty.
        j->TxtNome_requerente->setText("MARIA"); // typed before: kept
        if (c.arquivo) {
            j->RptPrint.setDestination(rpt::Relatorio::Arquivo);
            j->RptPrint.setPrintFileName(pasta.filePath("link.pdf"));
        }
        const auto salvo = j->dispararRequerimentoLink(cliente(77), c.tipo, 0, 1, c.observacao, c.destino, false, 70000);
        ASSERT_TRUE(salvo) << c.tipo << r.textos().join("|").toStdString();
        EXPECT_EQ(salvo->numero, numero);
        EXPECT_EQ(salvo->dataRef, "202312");
        EXPECT_EQ(r.textos(), QStringList{u8("Atenção...!\r\n\r\nCUIDADO COM O CAO.")}) << "no question, no confirmation";
        const db::Row q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {numero}).front();
        EXPECT_EQ(q.text("nome_requerente"), "MARIA");
        EXPECT_EQ(q.integer("end_servico"), 12);
        EXPECT_EQ(q.integer("cod_ligacao"), 77);
        EXPECT_EQ(q.text("mapa_cadastral"), "A 03000000000012");
        EXPECT_EQ(q.text("observacaoReq").trimmed(), c.obsReq);
        if (c.arquivo) {
            EXPECT_TRUE(QFile::exists(pasta.filePath("link.pdf")));
        } else {
            EXPECT_EQ(j->RptPrint.Destination(), c.destino == 1 ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
        }
        // Link mode suppresses the questions, so it has to end with the call; otherwise a clerk
        // using the same window next would save without being asked.
        EXPECT_FALSE(j->vModoLink);
        // 70000 doesn't fit in 16 bits, so a narrower field would show a different number.
        EXPECT_EQ(j->vvNumSolicitacao, 70000) << "32-bit solicitation numbers";
        fecha(j);
        ++numero;
    }
    // A debt-titling customer: refused, nothing saved, normal mode again.
    caixa::Roteiro r;
    EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
    FrmOs_Revelia *j = FrmOs_Revelia::aberta();
    EXPECT_FALSE(j->dispararRequerimentoLink(cliente(78), "CONSERTO", 0, 1, "", 0, false, 1));
    EXPECT_EQ(r.textos(), QStringList{u8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!\rNão será possível "
                                         "realizar essa operação.")});
    // Still the three saved above: the refused call used no number and left no request behind.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento >= 101"), 3);
    EXPECT_FALSE(j->vModoLink);
    fecha(j);
}

TEST_F(ReveliaConsulta, AChangedRemoteRequestIsQueuedAndSentUnderTheLockOrLoggedWhenItIsTaken)
{
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 90 WHERE cod_requerimento = 7");
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 1, "S");
    requerimentoRC(14, 7);
    osRC(14, 700, 2023, "CONSERTO");
    const QString ocupada = u8("Tabela em uso. Tente enviar pela tela de impressão mais tarde.");
    const QString reimpressao = u8("Deseja enviar o arquivo de impressão da OS direto para a impressora?");
    // The order of the passes matters for the log checked at the end. The first, with the lock
    // taken elsewhere, puts the request in the queue and logs the busy message; the second finds
    // it already queued and sends it.
    for (const bool travada : {true, false}) {
        QStringList envios;
        // Stands in for the export. It tries to take the lock itself, and being refused proves
        // that the window holds it during the call.
        reqremoto::InstalaEnvioReqRemoto([&](int modo) {
            // The export runs while this window holds the lock.
            envios << QString::number(modo) + (revelia::TravaFilaRemota(req()) ? " livre" : " travada");
            return true;
        });
        std::unique_ptr<db::Reserva> outra;
        if (travada)
            outra = revelia::TravaFilaRemota(req());
        caixa::Roteiro r;
        // The busy message comes before the reprint question, so its answer is queued first.
        if (travada)
            r.responde(caixa::OK);
        r.responde(caixa::Cancel);
        FrmOs_Revelia *j = mostra(14);
        j->CmdDiversos->click();
        // In the second pass this pointer is empty, and the release does nothing.
        revelia::LiberaFilaRemota(outra);
        reqremoto::InstalaEnvioReqRemoto({});
        const QStringList esperados = travada ? QStringList{ocupada, reimpressao} : QStringList{reimpressao};
        EXPECT_EQ(r.textos(), esperados);
        const QStringList enviosEsperados = travada ? QStringList{} : QStringList{"0 travada"};
        EXPECT_EQ(envios, enviosEsperados);
        EXPECT_EQ(req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = 14 AND data_ref = '202312'")
                      .toString(),
                  "0");
        auto livre = revelia::TravaFilaRemota(req());
        EXPECT_TRUE(livre) << "released after the save";
        revelia::LiberaFilaRemota(livre);
        fecha(j);
    }
    QStringList log;
    // Log lines share the table with the queue entries and are told apart by situacao 'L'. The
    // first 22 characters of each are cut off before comparing. The successful send adds no line
    // of its own.
    for (const db::Row &l : req().query("SELECT Memo01 FROM TempReqRemoto WHERE Num_requerimento = 14 AND situacao = 'L' "
                                        "ORDER BY data_ref"))
        log << l.text("Memo01").mid(22);
    EXPECT_EQ(log, (QStringList{u8("Requerimento inserido na fila: 000014202312"), ocupada,
                                u8("Requerimento já consta na fila: 000014202312")}));
}

TEST_F(ReveliaConsulta, TheRequestSearchHandsItsChoiceBackAndTheListingButtonClearsFirst)
{
    requerimentoRC(13, 7);
    osRC(13, 800, 2023, "CONSERTO");
    caixa::Roteiro r;
    EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
    FrmOs_Revelia *j = FrmOs_Revelia::aberta();
    j->CmdLocalizar->click();
    // The search window is a single shared instance, so the window has to tell it on each opening
    // who is asking and for which family of requests.
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmOS_Revelia");
    EXPECT_EQ(d->Tipo_Loc, 3);
    // A hand-typed number is no line: nothing is shown.
    d->cmbnum_requerimento->setText("13");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    j->CmdLocalizar->click();
    // A line as the list builds it: the name padded to 25, a separator and the number without the
    // dot. The number is read from this layout, which is why the bare 13 above found nothing.
    d->cmbnum_requerimento->setText(QString("MARIA").leftJustified(25) + " - 000013122023-5");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar") << r.textos().join("|").toStdString();
    EXPECT_EQ(j->TxtNome_requerente->text(), "MARIA");
    EXPECT_TRUE(j->seguraOS());

    // The listing clears the window (letting the order go) before it opens.
    QStringList abertas;
    // Replaces the listing's action with one that records, at the moment it opens, whether the
    // order is still held. Checking after the click alone couldn't tell which came first.
    registraAcao("FrmImpRequerimentos", [&] { abertas << (j->seguraOS() ? "segura" : "livre"); });
    j->CmdListagem->click();
    EXPECT_EQ(abertas, QStringList{"livre"});
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    fecha(j);
    // The shared search window isn't a child closed by fecha, so it is unloaded here and doesn't
    // carry its choice into another test.
    frmlocalizar_Requerente::descarrega();
}

// A hold that lapsed while the workstation stood still, the row taken by
// another workstation meanwhile: the save writes only over the rows as the
// screen loaded them, else refuses naming the field with nothing written
// and shows the request as stored now; once the window's tick runs it tells
// the clerk at once and reloads.
TEST_F(ReveliaConsulta, ASaveThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    requerimentoRC(12, 7);
    osRC(12, 600, 2023, "CONSERTO");
    // onde and outra describe what the second workstation does: it takes the row and, unless outra
    // is empty, saves over it. campo is the field the refusal must name; it is empty when the save
    // should go through or, with tique set, is never tried.
    const struct {
        const char *nome, *tabela, *onde, *outra;
        const char *campo; // "" the save writes
        bool tique;        // the tick runs before the save
    } casos[] = {
        {"the other saved the request", "Requerimento", "num_requerimento = 12",
         "UPDATE Requerimento SET nome_requerente = 'OUTRO' WHERE num_requerimento = 12", "nome_requerente", false},
        {"the other saved the order", "OS", "num_os = 600", "UPDATE OS SET natureza = 'OUTRA' WHERE num_os = 600",
         "natureza", false},
        {"the other only held it", "Requerimento", "num_requerimento = 12", "", "", false},
        {"the tick ran first", "Requerimento", "num_requerimento = 12",
         "UPDATE Requerimento SET nome_requerente = 'OUTRO' WHERE num_requerimento = 12", "", true},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        // Both rows go back to known values before the window loads them, since the save compares
        // against what was loaded. The CPF isn't reset, so the case whose save succeeds has to
        // come after the two that expect the old CPF.
        req().exec("UPDATE Requerimento SET nome_requerente = 'MARIA' WHERE num_requerimento = 12");
        req().exec("UPDATE OS SET natureza = 'CONSERTO' WHERE num_os = 600");
        ReservasCurtas curtas;
        caixa::Roteiro r;
        r.responde(caixa::Cancel); // no reprint
        FrmOs_Revelia *j = mostra(12);
        ASSERT_TRUE(j->seguraOS());
        // The clerk's own change is to a column the other workstation never touches, so the
        // refusal comes from the other's field and not from a clash on this one.
        j->MskDoc_CIC->setText("987.654.321-00");
        {
            SegundaEstacao b(params);
            // Lets this window's hold run out, then takes the row as the second workstation. That
            // workstation is gone by the end of the block, so the save below isn't stopped by its
            // hold but by the changed values.
            lapsaEOutraGrava(b, b.req(), k.tabela, k.onde, k.outra);
        }
        const QString outroNome = *k.outra && QString(k.tabela) == "Requerimento" ? "OUTRO" : "MARIA";
        if (k.tique) {
            // The clerk is told and the request is loaded again before any save. Nothing is left
            // to save in this case, so it ends here.
            EXPECT_TRUE(avisouPerdaERecarregou(r));
            EXPECT_EQ(j->TxtNome_requerente->text(), outroNome);
            EXPECT_TRUE(j->seguraOS()); // held again, as stored now
            fecha(j);
            continue;
        }
        const int antes = auditorias();
        r.limpa();
        r.responde(caixa::Cancel);
        j->CmdDiversos->click();
        const QString cpf = req().scalar("SELECT Doc_CIC FROM Requerimento WHERE num_requerimento = 12").toString();
        // When only the order was changed elsewhere, the request's new CPF is refused too: the two
        // rows are saved together or not at all.
        if (*k.campo) {
            ASSERT_GE(r.quantas(), 1);
            EXPECT_EQ(r.caixas().front().texto,
                      u8("O campo \"") + k.campo +
                          u8("\" foi alterado em outra estação depois de carregado nesta tela. Nada foi gravado e a "
                             "tela foi recarregada com o que está gravado agora: confira e refaça a alteração."));
            EXPECT_EQ(cpf.trimmed(), "123.456.789-09");
            EXPECT_EQ(auditorias(), antes);
            EXPECT_EQ(j->TxtNome_requerente->text(), outroNome);
        } else {
            // A lapsed hold alone doesn't lose the clerk's work. The rows still match what was
            // loaded, so the save goes through.
            EXPECT_EQ(cpf.trimmed(), "987.654.321-00") << r.textos().join("|").toStdString();
        }
        // Whatever the outcome, the other workstation's value survives in both tables.
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 12").toString().trimmed(),
                  outroNome);
        EXPECT_EQ(req().scalar("SELECT natureza FROM OS WHERE num_os = 600").toString().trimmed(),
                  QString(k.tabela) == "OS" ? "OUTRA" : "CONSERTO");
        fecha(j);
    }
}
