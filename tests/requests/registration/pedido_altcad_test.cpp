// A registration change from the filled window: the check it passes before
// it is saved (refusals in order with page and focus, the window tidied)
// and the change rows the writer makes of it.
#include "common/autorizacao.h"
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "platform/db/reserva.h"
#include "platform/report/previa.h"
#include "requests/common/precos.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/impressao.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/frmcadusdadosadicionais03.h"
#include "registers/logradouro.h"
#include "registers/registra.h"
#include "requests/registra.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_impressao.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/orcamento_altcad.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/relogio_manual.h"
#include "harness/integracao_aberta.h"
#include "harness/textos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

using namespace rq;
using namespace rqtest;

namespace {

using JanelaVerif = FrmAlteracaoCadastral_Integ;

// Every item code a type may allow.
const char *kTodosOsItens = "010203040506070809101112131415161718192022232425262728293031323334353637383941";

} // namespace

// Base fixture for the integrated registration-change window. BancoTeste supplies the two
// databases, reached as contas() for the accounts and req() for the requests. SetUp builds the MDI
// area the window opens in, povoa inserts the register rows, and abreVerif opens and fills the
// window. The order matters: the area and the actions must exist before a window opens, and the
// rows before it is filled. The later fixtures derive from one another in a chain and each adds
// helpers for writing, reloading, budgets and the save button.
class PedidoAltCad : public BancoTeste {
protected:
    // The base SetUp runs first because everything below works on the state and databases it
    // prepares. requests::Registra comes last and registers the actions by name; abreVerif depends
    // on it, since it opens the window through executaAcao instead of constructing it.
    void SetUp() override
    {
        BancoTeste::SetUp();
        // The editing clock comes from a factory, so windows opened during the test get the manual
        // clock. The factory is global, which is why TearDown puts an empty one back.
        RelogioEdicao::defineFabrica([] { return std::make_unique<rqtest::RelogioManual>(); });
        Estado &e = estado();
        e.TimeOut_Telas = 10000;
        // Thirteen characters on purpose. The request row is expected to keep "OPERADOR01XYZ"
        // whole, while the reversal rows are expected to hold the first ten, "OPERADOR01", so the
        // two column widths can be told apart.
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        // Hands over a plain pointer; the fixture keeps ownership through its unique_ptr. TearDown
        // must therefore clear this registration before it destroys the area.
        defineAreaMdi(area.get());
        requests::Registra();
    }
    // Undoes SetUp from the windows outwards: subwindows and previews first, then the global
    // pointer to the area, then the area itself, then the clock factory and the actions. The base
    // TearDown comes last, so the databases are still there while the windows are closing.
    void TearDown() override
    {
        area->closeAllSubWindows();
        // A preview a test left open is not the next test's.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<rpt::Previa *>(w))
                w->deleteLater();
        // deleteLater merely posts an event, and no event loop runs between tests. Flushing the
        // deferred deletes here destroys the windows now, while the area they belong to still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        RelogioEdicao::defineFabrica({});
        // Some tests register actions whose lambdas refer to their own local lists. Clearing the
        // actions here keeps a later test from calling one after that list has gone.
        limpaAcoes();
        BancoTeste::TearDown();
    }

public:
    // Public access to the accounts database for the case lambdas. They receive the fixture as a
    // PedidoAltCad reference, through which a protected member would be out of reach.
    db::Connection &contasV() { return contas(); }
    // A register with customer 7 and one street; the window opened with
    // the type chosen, the customer loaded and the requester filled in.
    JanelaVerif *pronta(int tabelaLixo = 0, const QString &docs = "NNNN")
    {
        // The rows go in first because abreVerif picks the first type and the first street of the
        // lists and looks customer 7 up. A test that needs several windows calls povoa once and
        // abreVerif for each window, so that the same keys are not inserted twice.
        povoa(tabelaLixo, docs);
        return abreVerif();
    }
    // Inserts the smallest register the window can work with. `docs` goes into the type's document
    // requirements, one letter per position, and "NNNN" requires none. `tabelaLixo` sets the
    // waste-table mode on which the comparison of inscriptions depends.
    void povoa(int tabelaLixo, const QString &docs)
    {
        // The last closing is December 2023, which makes 202401 the current month. That is why the
        // tests use "202401" as the reference of their requests and expect it as the processing
        // month of reversals.
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202312"}, {"dias_venc", 10},
                {"nivel_integ_sist", "1"}, {"Tipo_Rota_Leit", "1"}, {"Tabela_lixo", tabelaLixo},
                {"LeituraComImpConta", 0}});
        // Direct debit in use, so its boxes show.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 124, "S");
        // Locality, district and street form a chain through their codes. The protocol test
        // follows it from the requester's street 42 back to this locality and expects "SEDE".
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        // The one street in the register. It serves as the customer's address, and as the first
        // entry of the requester's street list it is what index 0 selects.
        insere(contas(), "logradouro",
               {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}, {"cod_bairro", 1},
                {"situacao", "A"}});
        // The first and, at this point, sole request type, so index 0 of the type box selects it.
        // It allows every item, numbers no protocol and issues no service order; tests switch
        // single columns on when they need more.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 1}, {"tipo", 0}, {"situacao", "A"}, {"Descricao", "ALTERACAO"},
                {"emite_protocolo", "N"}, {"emite_Conta", "S"}, {"Informa_Contas_e_Consumo", "N"},
                {"AltCad_Permissao", kTodosOsItens}, {"UsoObrigDocRequerido", docs}, {"emite_os", "N"}});
        // The values every comparison starts from. For example, "05-" is the due day 5 with its
        // month mark, later expected as "05-MÊS ANTERIOR", and 70.5 is expected as "70,50". An
        // item counts as unchanged when the window still shows what this row holds.
        insere(contas(), "Usuario",
               {{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"Nome", "JOSE"}, {"situacao", "A"}, {"end_imo", 42},
                {"num_imo", "12"}, {"economia_dom", 1}, {"tipo_dom", 1}, {"vencimento", "05-"},
                {"telefone", "1133334444"}, {"telefone_prop", "1144445555"}, {"hidrometro", "A123"},
                {"servico", 2}, {"TipoEntregaConta", 0}, {"tipo_cobranca", 1}, {"cod_banco", 0},
                {"area_construida", 70.5}});
    }
    // Closes the window if open and opens it again on the same register.
    JanelaVerif *abreVerif()
    {
        // An open window is closed through its own button and its deferred delete is flushed at
        // once. Without the flush the old object could still be the one aberta() returns after the
        // new window is opened.
        if (JanelaVerif *antiga = JanelaVerif::aberta()) {
            antiga->CmdFinalizar_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The failed expectation is recorded here and null is returned, so the caller has to
        // assert the pointer before using it. EXPECT is used because a fatal assertion cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral_Integ"));
        JanelaVerif *j = JanelaVerif::aberta();
        if (!j)
            return nullptr;
        // Choosing the entry and then running the leave-field step mimics the clerk. Other tests
        // assert that tipoReq.codigo is no longer zero after this same pair of calls.
        j->CmbTipo_Alteracao->setCurrentIndex(0);
        j->SaiDoCampo(j->CmbTipo_Alteracao);
        j->TxtCod_Ligacao->setText("7");
        // The lookup runs after the type is chosen and before the requester is filled in. Name and
        // address of the requester are set last so that they hold whatever the lookup does to the
        // screen; the check refuses a request without them.
        j->Busca_DadosUsuario();
        j->TxtNome_requerente->setText("JOSE");
        j->CmbEnd_requerente->setCurrentIndex(0);
        return j;
    }
    std::unique_ptr<QMdiArea> area;
};

// Each case leads the window to one refusal: the message, the page shown
// and the box given the focus ("" when the refusal moves neither).
TEST_F(PedidoAltCad, RefusalsComeInOrderWithTheirPageAndFocus)
{
    // `prepara` spoils a correctly filled window in one way, or in several when the order of
    // refusals is the point. A page of -1 means the refusal must leave the page alone, and an
    // empty `foco` means the focus is not compared.
    struct Caso {
        const char *nome;
        std::function<void(PedidoAltCad &, JanelaVerif *)> prepara;
        const char *mensagem;
        int pagina;
        const char *foco;
    };
    // The table follows the order of the checks where it can. The cases that write to the register
    // stand at the end, because all cases share one register and nothing undoes their rows.
    const Caso casos[] = {
        {"account longer than the bank allows",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The box's own text carries the bank. It is the one place in this case where 237
             // appears before the message is expected to name it.
             j->cmbBanco_Agencia->addItem("237 - 0042    (BANCO-AG)");
             j->cmbBanco_Agencia->setCurrentIndex(j->cmbBanco_Agencia->count() - 1);
             j->ChkCad_DCO->setChecked(true);
             j->txtContaCorrente->setText("12345");
             j->txtDvContaCorrente->setText("6");
             // The account "12345" and its digit "6" make six characters against a limit of five,
             // so the check digit counts towards the length. The same account passes in another
             // test where the limit is six.
             j->vTamanhoContaCorrente = 5;
             j->tipoReq.codigo = 0; // the bank comes first
         },
         "A conta corrente informada não pode ser maior que 5 dígitos configurado para o banco 237 no cadastro de "
         "bancos!",
         3, "txtContaCorrente"},
        {"cancel without its reason",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The order of the two ticks matches the screen: first the direct-debit item, then
             // the choice to cancel. Index -1 leaves no reason selected, which is what the refusal
             // is about.
             j->ChkAlt_DCO->setChecked(true);
             j->ChkCancela_DCO->setChecked(true);
             j->cmbMotivoCancelamentoDCO->setCurrentIndex(-1);
         },
         "É necessário informar o motivo do cancelamento do DCO.", 3, "cmbMotivoCancelamentoDCO"},
        {"no type, before the connection",
         [](PedidoAltCad &, JanelaVerif *j) {
             // Type, connection and requester name are all emptied. Since a single message about
             // the type is expected, this shows that the type is checked before the other two.
             j->tipoReq.codigo = 0;
             j->TxtCod_Ligacao->clear();
             j->TxtNome_requerente->clear();
         },
         "Código do requerimento '0' (zero). Verifique...!", 0, "CmbTipo_Alteracao"},
        {"no connection", [](PedidoAltCad &, JanelaVerif *j) { j->TxtCod_Ligacao->setText("  "); },
         "É necessário informar o cód. da ligação. Verifique...!", -1, ""},
        {"no closing month: the window is cleared",
         [](PedidoAltCad &, JanelaVerif *j) { j->vMesReferencia.clear(); },
         "É necessário possuir a última data de fechamento. Verifique...!", 0, ""},
        {"no requester name", [](PedidoAltCad &, JanelaVerif *j) { j->TxtNome_requerente->clear(); },
         "É necessário informar o nome do requerente. Verifique...!", 0, "TxtNome_requerente"},
        {"no requester address", [](PedidoAltCad &, JanelaVerif *j) { j->CmbEnd_requerente->setCurrentIndex(-1); },
         "É necessário informar o endereço do requerente. Verifique...!", 0, "CmbEnd_requerente"},
        {"CPF required by position 2",
         [](PedidoAltCad &, JanelaVerif *j) { j->tipoReq.usoObrigDocRequerido = "NS"; },
         "É necessário o CPF. Verifique...!", 0, "MskDoc_CIC"},
        {"service address when the type issues an order",
         [](PedidoAltCad &, JanelaVerif *j) { j->tipoReq.emiteOS = "S"; },
         "É necessário informar o endereço do serviço. Verifique...!", 5, "Cmbend_servico"},
        {"requester street typed that is none of the list",
         [](PedidoAltCad &, JanelaVerif *j) { j->CmbEnd_requerente->setEditText("RUA INVENTADA - 0001"); },
         "O endereço do requerente informado não está cadastrado. Verifique...!", 0, "CmbEnd_requerente"},
        {"service street typed that is none of the list, whatever the type",
         [](PedidoAltCad &, JanelaVerif *j) { j->Cmbend_servico->setEditText("RUA INVENTADA"); },
         "O endereço do serviço informado não está cadastrado. Verifique...!", 5, "Cmbend_servico"},
        {"deferment without its date",
         [](PedidoAltCad &, JanelaVerif *j) {
             // Any decision requires a date, so the first entry of the list is enough. The
             // expected focus is empty because this refusal moves to page 5 without the test
             // demanding a particular box.
             j->CmbDeferimento->setCurrentIndex(0);
             j->Mskdeferimento_data->clear();
         },
         "É necessário informar a data do deferimento. Verifique...!", 5, ""},
        {"customer not in the register",
         [](PedidoAltCad &, JanelaVerif *j) { j->TxtCod_Ligacao->setText("99"); },
         "Usuário não encontrado. Verifique...!", 1, ""},
        {"name item without a name",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The tick is what makes the empty name an error: the item is being changed to
             // nothing. An unticked item with an empty box is not a change.
             j->ChkAlt_Nome->setChecked(true);
             j->TxtAlt_Nome->clear();
         },
         "Para alterar o nome do usuário é necessário informar o nome. Verifique...!", 1, ""},
        {"built area that is no number",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The item is ticked and the text cannot be read as a number, so the check has to
             // stop before comparing it with the 70,50 of the register.
             j->ChkAlt_AreaConstruida->setChecked(true);
             j->TxtAreaConstruida->setText("abc");
         },
         "Valor inválido...!", 2, "TxtAreaConstruida"},
        {"economies all blank",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The customer has domestic economies alone, so emptying these two boxes leaves every
             // economy blank. With one of the others filled the item would still be a valid
             // change.
             j->ChkAlt_Economias->setChecked(true);
             j->MskEconomia_dom->clear();
             j->msktipo_dom->clear();
         },
         "Para alterar as economias é necessário informar alguma economia. Verifique...!", 2, "MskEconomia_dom"},
        {"due day without its month",
         [](PedidoAltCad &, JanelaVerif *j) {
             // A due date is a day together with a month mark. The day stays filled from the
             // register here, and the refusal comes from the mark alone.
             j->ChkAlt_Vencimento->setChecked(true);
             j->CmbVencimento_Ref->setCurrentIndex(-1);
         },
         "Para alterar o vencimento é necessário informar a ref. do vencimento. Verifique...!", 2,
         "CmbVencimento_Ref"},
        {"home phone of five digits",
         [](PedidoAltCad &, JanelaVerif *j) {
             // Five digits are refused, while the ten digits of "1122223333" pass in another test.
             // The tick makes the phone an item of the request and so subject to the length check.
             j->ChkAlt_Telefone->setChecked(true);
             j->MskTelefone_Alt->setText("12345");
         },
         "Número de telefone residencial do usuário inválido. Verifique...!", 1, "MskTelefone_Alt"},
        {"owner's work phone of nine digits",
         [](PedidoAltCad &, JanelaVerif *j) {
             // Nine digits are one short of the ten-digit numbers used elsewhere. The case also
             // shows that the message names the right phone of the right person, since four
             // similar boxes go through the same kind of check.
             j->ChkAlt_Telefone_Comercial_prop->setChecked(true);
             j->MskTelefoneComercial_Alt_prop->setText("123456789");
         },
         "Número de telefone comercial do proprietário inválido. Verifique...!", 1, "MskTelefoneComercial_Alt_prop"},
        {"only unchanged items",
         [](PedidoAltCad &, JanelaVerif *j) {
             // Every item is ticked without touching its value. The comparison finds each equal to
             // the register and unticks it, and with no item left the request has nothing to
             // change.
             for (QCheckBox *c : {j->ChkAlt_Nome, j->ChkAlt_EndImo, j->ChkAlt_EndCorr, j->ChkAlt_Telefone,
                                  j->ChkAlt_Vencimento, j->ChkAlt_Economias, j->ChkAlt_Servico,
                                  j->ChkAlt_TipoEntregaConta, j->ChkAlt_AreaConstruida})
                 c->setChecked(true);
         },
         "Nenhum alteração cadastral informada. Verifique...!", 1, "CmdFinalizar"},
        {"due day fixed by the customer's bank",
         [](PedidoAltCad &t, JanelaVerif *j) {
             // The register is changed behind the loaded window: the customer now belongs to bank
             // 237, agency 42, whose due day is 10. The window asks for day 20, and the refusal
             // shows that the bank's data is read at the time of the check.
             t.contasV().exec("UPDATE usuario SET cod_banco = 237, cod_agencia = 42 WHERE cod_ligacao = 7");
             insere(t.contasV(), "banco", {{"Cod_banco", 237}, {"Cod_agencia", 42}, {"dia_venc1", "10"}});
             j->ChkAlt_Vencimento->setChecked(true);
             j->MskVencimento_Dia->setText("20");
         },
         "Este usuário não poderá possuir dia de vencimento diferenciado.\r\nSeu vencimento está relacionado ao "
         "vencimento do Banco. Verifique...!",
         -1, ""},
        {"the same auxiliary service twice",
         [](PedidoAltCad &, JanelaVerif *j) {
             // The thirty blanks push the code to the end of the line, where it is read. The codes
             // 00501 and 00502 differ in their last two digits and are still expected to count as
             // the same service, so those digits take no part in the comparison.
             j->lstservico_aux->clear();
             j->lstservico_aux->addItems({"LIXO A" + QString(30, ' ') + "00501", "LIXO B" + QString(30, ' ') + "00502"});
             j->lstservico_aux->item(0)->setSelected(true);
             j->lstservico_aux->item(1)->setSelected(true);
             j->ChkAlt_ServicoAux->setChecked(true);
         },
         "Atenção...! O serviço auxiliar está cadastrado em duplicidade. Verifique...!", -1, ""},
        {"direct debit already cancelled",
         [](PedidoAltCad &t, JanelaVerif *j) {
             // The row's situation 3 is what the expected message calls already cancelled. It is
             // inserted after the window opened, so the check has to read it afresh.
             insere(t.contasV(), "DadosAdicionaisUsuario08", {{"cod_ligacao", 7}, {"situacao", 3}});
             j->ChkAlt_DCO->setChecked(true);
             j->ChkCancela_DCO->setChecked(true);
             // setEditText has an effect only on an editable combo box. Making it editable lets
             // the test give a reason without filling a table of reasons.
             j->cmbMotivoCancelamentoDCO->setEditable(true);
             j->cmbMotivoCancelamentoDCO->setEditText("MUDOU DE BANCO");
         },
         "O cadastro de DCO desse usuário já se encontra cancelado. Verifique...!", -1, ""},
    };
    // One register for all: the cases that change it come last.
    povoa(0, "NNNN");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The script answers and records message boxes, so it must exist before the window opens.
        // Otherwise a box raised while opening would wait for a person.
        caixa::Roteiro r;
        JanelaVerif *j = abreVerif();
        ASSERT_TRUE(j);
        c.prepara(*this, j);
        // Page 8 is one that no refusal in the table moves to. Starting there makes a page change
        // visible, and it makes "did not move" testable as still being on page 8.
        j->tabela->setCurrentIndex(8);
        // Boxes raised while the window opened or was prepared are dropped here, so the count
        // below belongs to the check alone.
        r.limpa();
        EXPECT_FALSE(j->Verificacao_inicial());
        // Exactly one box: the first refusal ends the check, even where a case breaks several
        // rules at once.
        ASSERT_EQ(r.quantas(), 1) << r.textos().join(" | ").toStdString();
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(j->tabela->currentIndex(), c.pagina < 0 ? 8 : c.pagina);
        if (*c.foco) {
            // The window's own focusWidget is asked, not the application's. It tells which child
            // was last given the focus even when the test window is not the active one.
            EXPECT_EQ(j->focusWidget() ? j->focusWidget()->objectName() : QString(), c.foco);
        }
    }
}

// What a refusal or a pass leaves on the window.
TEST_F(PedidoAltCad, UnchangedItemsAreUntickedAndBlanksFilled)
{
    // The first pass has nothing but unchanged items and must fail; the second mixes changed and
    // unchanged ones and must pass. Both run on the same window, so the second also starts from
    // what the first pass left behind.
    caixa::Roteiro r;
    JanelaVerif *j = pronta();
    ASSERT_TRUE(j);
    // All unchanged: each unticked, the economies' blanks filled.
    QList<QCheckBox *> iguais = {j->ChkAlt_Nome, j->ChkAlt_EndCorr, j->ChkAlt_Telefone_prop, j->ChkAlt_Vencimento,
                                 j->ChkAlt_Economias};
    for (QCheckBox *c : iguais)
        c->setChecked(true);
    // The commercial economy is blank while the domestic one is filled. The check is expected to
    // write "000" into the blank before comparing, so that a blank and a zero are the same value.
    j->MskEconomia_Com->clear();
    EXPECT_FALSE(j->Verificacao_inicial());
    for (QCheckBox *c : iguais)
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(j->MskEconomia_Com->text(), "000");
    // Taken from the "05-" of the register: the box holds the day alone and the month mark lives
    // in its own box.
    EXPECT_EQ(j->MskVencimento_Dia->text(), "05");

    // A changed name keeps its item and ticks the correspondence again; an
    // unchanged owner's phone clears its own item only.
    r.limpa();
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    j->ChkAlt_EndCorr->setChecked(true);
    j->ChkAlt_Telefone->setChecked(true);
    // The register has 1133334444, so this is a real change and keeps its tick. The owner's phone,
    // ticked on the next step with its stored value, loses it.
    j->MskTelefone_Alt->setText("1122223333");
    j->ChkAlt_Telefone_prop->setChecked(true);
    EXPECT_TRUE(j->Verificacao_inicial()) << r.textos().join(" | ").toStdString();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(j->ChkAlt_Nome->isChecked());
    EXPECT_TRUE(j->ChkAlt_EndCorr->isChecked());
    EXPECT_TRUE(j->ChkAlt_Telefone->isChecked());
    EXPECT_FALSE(j->ChkAlt_Telefone_prop->isChecked());
    // The requester's house number was left blank and the check fills it with zero. The
    // duplicate-address test relies on this when it looks for earlier requests with number 0.
    EXPECT_EQ(j->MskEnd_num_requerente->text(), "0");

    // An e-mail added where the register holds none is a change.
    j->ChkAlt_Nome->setChecked(false);
    j->ChkAlt_Telefone->setChecked(false);
    // NULL is used instead of an empty text because in SQL a comparison with NULL is neither true
    // nor false. A comparison that does not provide for it would take the new e-mail for no
    // change.
    contas().exec("UPDATE usuario SET email = NULL WHERE cod_ligacao = 7");
    j->ChkAlt_Email->setChecked(true);
    j->txtEmail->setText("novo@exemplo.com");
    EXPECT_TRUE(j->Verificacao_inicial());
    EXPECT_TRUE(j->ChkAlt_Email->isChecked());
}

// Direct-debit choices drop item 32 alone; the changes found before stay.
TEST_F(PedidoAltCad, DirectDebitChoicesKeepEarlierChanges)
{
    // `marcado` tells whether item 32 itself is ticked next to the choice to cancel. An empty
    // message means that the choice is dropped without a word.
    struct Caso {
        const char *nome;
        bool marcado;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"cancel chosen without the item's tick", false, ""},
        {"cancel for a connection without a row", true,
         "O usuário informado (7) não possui solicitação ou cadastro de DCO, por isso não será possível realizar o "
         "cancelamento de DCO."},
    };
    // No direct-debit row is inserted for customer 7. That absence is what the second case's
    // message reports.
    povoa(0, "NNNN");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        caixa::Roteiro r;
        JanelaVerif *j = abreVerif();
        ASSERT_TRUE(j);
        // This name change is the earlier change that has to survive. If dropping item 32 also
        // dropped the changes found so far, the check would return false with "nothing informed".
        j->ChkAlt_Nome->setChecked(true);
        j->TxtAlt_Nome->setText("MARIA");
        j->ChkAlt_DCO->setChecked(c.marcado);
        j->ChkCancela_DCO->setChecked(true);
        j->cmbMotivoCancelamentoDCO->setEditable(true);
        j->cmbMotivoCancelamentoDCO->setEditText("MUDOU DE BANCO");
        r.limpa();
        EXPECT_TRUE(j->Verificacao_inicial()) << r.textos().join(" | ").toStdString();
        // Joining the texts lets one comparison cover both cases: no box at all gives an empty
        // string, and an extra box would add a separator and fail.
        EXPECT_EQ(r.textos().join(" | "), u8(c.mensagem));
        EXPECT_TRUE(j->ChkAlt_Nome->isChecked());
        EXPECT_FALSE(j->ChkAlt_DCO->isChecked());
    }
    // Without another change the cancellation alone is no change.
    caixa::Roteiro r;
    JanelaVerif *j = JanelaVerif::aberta();
    ASSERT_TRUE(j);
    // The name no longer counts, so the cancellation stands alone. Two boxes are due: first the
    // notice that the connection has no direct debit, then the refusal because no change is left.
    j->ChkAlt_Nome->setChecked(false);
    j->ChkAlt_DCO->setChecked(true);
    EXPECT_FALSE(j->Verificacao_inicial());
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, u8("Nenhum alteração cadastral informada. Verifique...!"));
    // An account of 5 and a digit fits a bank of 6: a new registering.
    r.limpa();
    // The failed pass above unticked the item, so it has to be ticked again before a new
    // registering can be checked.
    j->ChkAlt_DCO->setChecked(true);
    j->ChkCad_DCO->setChecked(true);
    j->cmbBanco_Agencia->addItem("237 - 0042    (BANCO-AG)");
    j->cmbBanco_Agencia->setCurrentIndex(j->cmbBanco_Agencia->count() - 1);
    j->txtContaCorrente->setText("12345");
    j->txtDvContaCorrente->setText("6");
    // Five digits and one check digit make exactly six, the limit itself, which must be accepted.
    j->vTamanhoContaCorrente = 6;
    EXPECT_TRUE(j->Verificacao_inicial()) << r.textos().join(" | ").toStdString();
    // The cancel box was ticked earlier and was never unticked by the test. It is off now because
    // registering and cancelling exclude each other.
    EXPECT_FALSE(j->ChkCancela_DCO->isChecked());
    EXPECT_TRUE(j->ChkAlt_DCO->isChecked());
}

// Questions: new economies without a new charge type; a new meter with the
// same domestic economies, whose Yes leaves the 530 audit row.
TEST_F(PedidoAltCad, QuestionsOnEconomiesAndMeter)
{
    caixa::Roteiro r;
    JanelaVerif *j = pronta();
    ASSERT_TRUE(j);
    j->ChkAlt_Economias->setChecked(true);
    j->MskEconomia_dom->setText("002");
    // The question asks whether the charge type should change along with the economies. Yes sends
    // the clerk to do that: the check fails, ticks the charge-type item and shows page 2.
    r.responde(caixa::Yes);
    EXPECT_FALSE(j->Verificacao_inicial());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("ATENÇÃO...! A 'Economia' da ligação")));
    EXPECT_TRUE(j->ChkAlt_TipoCobranca->isChecked());
    EXPECT_EQ(j->tabela->currentIndex(), 2);
    r.limpa();
    // The tick that the Yes set is taken back, since with the charge type marked for change there
    // would be no reason to ask. No then lets the new economies through on their own.
    j->ChkAlt_TipoCobranca->setChecked(false);
    r.responde(caixa::No);
    EXPECT_TRUE(j->Verificacao_inicial());
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(j->ChkAlt_Economias->isChecked());

    // Meter with the economies the register has.
    j->ChkAlt_Economias->setChecked(false);
    // The economies go back to the register's own values, so the change left to ask about is the
    // meter number, B999 against the stored A123.
    j->MskEconomia_dom->setText("001");
    j->msktipo_dom->setText("001");
    // The question on meter and economies depends on this setting. The test sets it on the window
    // and does not need a row in the register for it.
    j->config.hidrEconomias = true;
    j->TxtHidrometro->setText("B999");
    r.limpa();
    r.responde(caixa::No);
    EXPECT_FALSE(j->Verificacao_inicial());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(u8("Número do hidrômetro modificado.")));
    // No refuses the change and must write nothing. The count is taken before the Yes, so the
    // single row found later can come from the Yes alone.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
    r.limpa();
    r.responde(caixa::Yes);
    EXPECT_TRUE(j->Verificacao_inicial());
    const db::Rows a = contas().query("SELECT Operacao, Auditoria, Cod_ligacao FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].integer("Operacao"), 530);
    // The text is compared in capitals, which leaves the letter case of the stored audit open but
    // fixes its wording and both values.
    EXPECT_EQ(a[0].text("Auditoria").toUpper(), "ECONOMIA DOM: 001 E TIPO DOM: 001");
}

// A saved request past the clerk's stage is not compared again; the
// inscriptions follow the waste-table mode.
TEST_F(PedidoAltCad, SavedRequestsAndInscriptions)
{
    {
        caixa::Roteiro r;
        JanelaVerif *j = pronta();
        ASSERT_TRUE(j);
        // The button's text is how the window tells an update from an insert. Together with
        // situation 5 it makes the check treat the request as already beyond the comparison.
        j->CmdDiversos->setText("A&tualizar");
        j->vSituacaoAberta = 5;
        // Connection 99 is not in the register, and for a new request the check refuses it. That
        // it passes here shows the register was not consulted.
        j->TxtCod_Ligacao->setText("99");
        r.limpa();
        EXPECT_TRUE(j->Verificacao_inicial());
        EXPECT_EQ(r.quantas(), 0);
    }
    // Customer 7 gets one inscription, A1, with category R. The second insert gives the same
    // inscription its characteristics, and the two waste-table modes look at different parts of
    // this pair.
    insere(contas(), "DadosAdicionaisUsuario06",
           {{"Cod_ligacao", 7}, {"InscricaoCad", "A1"}, {"Categoria", "R"}, {"Area_construida", 50}});
    insere(contas(), "DadosAdicionaisUsuario06b",
           {{"Cod_ligacao", 7}, {"InscricaoCad", "A1"}, {"Ocupacao", 1}, {"Tipo_Pavimentacao", 2}, {"Lixo", "S"},
            {"Residuo_Saude", "N"}, {"Iluminacao_publ", "S"}, {"Pavimentacao", "S"}, {"Cobranca", 1}});
    for (const int lixo : {7, 0}) {
        SCOPED_TRACE(lixo);
        // The mode is changed in the table before the window is opened again, so the fresh window
        // works with the new value.
        contas().exec("UPDATE Controle SET Tabela_lixo = ?", {lixo});
        caixa::Roteiro r;
        JanelaVerif *j = abreVerif();
        ASSERT_TRUE(j);
        // A reference into the shared state, not a copy. Changing the category through it is what
        // the inscription dialog would leave behind, and the check reads the same list.
        QStringList &linha = estado().vArrayInscricaoAltCad[0];
        // Position 1 holds the inscription and position 2 the category. The assertion makes sure
        // that the line changed next is really A1's.
        ASSERT_EQ(linha.value(1), "A1");
        linha[2] = "C";
        j->ChkAlt_InscricaoCad->setChecked(true);
        r.limpa();
        // Waste table 7 compares the characteristics, equal here; any other
        // mode counts the new category.
        EXPECT_EQ(j->Verificacao_inicial(), lixo != 7) << r.textos().join(" | ").toStdString();
        // In mode 7 the tick goes, since the characteristics are equal, and the request has no
        // change left. In mode 0 the category C against the stored R is a change and the tick
        // stays.
        EXPECT_EQ(j->ChkAlt_InscricaoCad->isChecked(), lixo != 7);
        if (lixo == 7) {
            EXPECT_EQ(r.ultima().texto, u8("Nenhum alteração cadastral informada. Verifique...!"));
        }
    }
}

// The change rows of a request: one per ticked item, each new value in its
// layout beside the previous one; written again whole at each save, inside
// the save's transaction.
TEST_F(PedidoAltCad, ChangeRowsFollowTheTickedItems)
{
    // The test goes through the life of the change rows step by step: first write, a write given
    // up, a rewrite, a request already sent, and two ways an agreement can stop the writer. Each
    // step builds on the rows the previous one left.
    caixa::Roteiro r;
    // Inserted before the window opens, so it is part of what the window loads as the previous
    // state. Bank 1 and agency 42 are what the entry "001 - 0042" later stands for.
    insere(contas(), "dadosadicionaisusuario08", {{"cod_ligacao", 7}, {"situacao", 2}, {"cod_banco", 1},
                                                  {"cod_agencia", 42}, {"ContaCorrente", "9990"}});
    JanelaVerif *j = pronta();
    ASSERT_TRUE(j);
    // Number and reference are set by hand because the save button, which would draw them, is not
    // used here. The writer puts them on every row, and the query below looks for them.
    j->vNumRequerimento = 15;
    j->vRefRequerimento = "202401";
    j->ChkAlt_Nome->setChecked(true);
    // The blanks around the name must not reach the row; the expected text is "JOSE DA SILVA"
    // without them.
    j->TxtAlt_Nome->setText(" JOSE DA SILVA ");
    j->ChkAlt_EndCorr->setChecked(true);
    // The free address is one text with fixed places: the code padded to sixteen characters, the
    // street type in five, then the street. Because it is filled, the correspondence address is
    // written as item 21.
    j->txtArray_EndCorresp->setText(QString("00007").leftJustified(16) + "RUA  " + "DAS PEDRAS");
    j->ChkAlt_Economias->setChecked(true);
    j->MskEconomia_dom->setText("002");
    j->ChkAlt_Vencimento->setChecked(true);
    j->MskVencimento_Dia->setText("10");
    // The third entry of the month list is stored as a plus sign, so day 10 becomes "10+" beside
    // the previous "05-".
    j->CmbVencimento_Ref->setCurrentIndex(2);
    j->ChkAlt_Hidrometro->setChecked(true);
    j->TxtHidrometro->setText("B999");
    // Meter number and diameter share one value. The number takes fifteen places, so "B999" is
    // followed by eleven blanks before "3/4", and the previous value is built the same way from
    // "A123".
    j->TxtDiametro_Hidr->setText("3/4");
    j->ChkAlt_AreaConstruida->setChecked(true);
    j->TxtAreaConstruida->setText("80,00");
    j->ChkAlt_DCO->setChecked(true);
    j->ChkCancela_DCO->setChecked(true);
    j->cmbMotivoCancelamentoDCO->setEditable(true);
    j->cmbMotivoCancelamentoDCO->setEditText("MUDOU DE BANCO");
    // The entry is added because the test register has no bank to list. Its text, once selected,
    // is what the row shows as the previous direct debit.
    j->cmbBanco_Agencia->addItem("001 - 0042    (BANCO-AG)");
    j->cmbBanco_Agencia->setCurrentIndex(j->cmbBanco_Agencia->count() - 1);
    j->ChkAlt_Ligacao->setChecked(true);
    j->CmbLigacao->setCurrentIndex(1);
    j->MskDataExpiracao->setText("31/12/2025");
    // The check tidies the window the writer reads (No: same charge type).
    r.responde(caixa::No);
    // An assertion, not an expectation: the writer takes the window as the check leaves it, with
    // blanks filled, so nothing below would mean anything after a refusal.
    ASSERT_TRUE(j->Verificacao_inicial()) << r.textos().join(" | ").toStdString();
    r.limpa();
    // Reads the rows back as "item|new|previous", ordered by item. One list comparison then covers
    // which rows exist, their texts and the absence of extras.
    auto linhas = [this] {
        QStringList out;
        for (const db::Row &l : req().query("SELECT tipo_altCad, alteracao, inf_anterior FROM Requerimento_AltCad "
                                            "WHERE num_requerimento = 15 AND data_ref_requerimento = '202401' "
                                            "ORDER BY tipo_altCad"))
            out << QString("%1|%2|%3").arg(l.integer("tipo_altCad")).arg(l.text("alteracao"), l.text("inf_anterior"));
        return out;
    };
    {
        // The braces bound the transaction. Its destructor gives up whatever was not committed,
        // which the blocks without a commit further down make use of.
        db::Transaction t(req());
        // Mode 5 writes the change rows. Number 0 and an empty reference mean a first save, and
        // the rows still land under request 15 because the writer takes the window's own number.
        j->Atualiza_campos(req(), 5, 0, QString());
        t.commit();
    }
    EXPECT_FALSE(j->vErroGravacao);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
    // Previous values come partly from the customer's row, such as JOSE and 70,50, and partly from
    // the list the window filled when it loaded the customer. Using that list keeps the test
    // independent of the full layout of an address.
    const QStringList esperadas = {
        "1|JOSE DA SILVA|JOSE",
        "5|002001000000000000000000000000|" + j->vDadosAnteriores.at(2),
        u8("6|10+|05-MÊS ANTERIOR"),
        "9|B999           3/4|A123" + QString(11, ' ') + j->vDadosAnteriores.at(5).trimmed(),
        // The personalised address is stored as typed, not trimmed.
        "21|" + j->txtArray_EndCorresp->text().trimmed() + "|" + j->vDadosAnteriores.at(1),
        "32|CANCELAMENTO DCO - MUDOU DE BANCO|001 - 0042    (BANCO-AG)",
        "34|80,00|70,50",
        // No current connection-type row: kind "N" and no date before.
        u8("41|PROVISÓRIA 31/12/2025|N "),
    };
    EXPECT_EQ(linhas(), esperadas);

    // A second save replaces the rows; one given up leaves the first ones.
    j->ChkAlt_Nome->setChecked(false);
    {
        db::Transaction t(req());
        j->Atualiza_campos(req(), 5, 15, "202401");
    }
    // The writer deletes and inserts the rows inside the caller's transaction. Without a commit
    // both steps vanish, so the name row is still there.
    EXPECT_EQ(linhas(), esperadas);
    {
        db::Transaction t(req());
        j->Atualiza_campos(req(), 5, 15, "202401");
        t.commit();
    }
    // Now committed, the rows are replaced as a whole and the name row is gone. Had the writer
    // merely added or updated rows, the old one would have remained.
    EXPECT_EQ(linhas().size(), esperadas.size() - 1);

    // A request the transfer sent keeps its rows.
    insere(req(), "Requerimento", {{"Num_requerimento", 15}, {"Data_ref_requerimento", "202401"}, {"Situacao", 5}});
    // The name is ticked again, so a rewrite would bring its row back. The unchanged count shows
    // that situation 5 keeps the writer from touching the rows at all.
    j->ChkAlt_Nome->setChecked(true);
    {
        db::Transaction t(req());
        j->Atualiza_campos(req(), 5, 15, "202401");
        t.commit();
    }
    EXPECT_EQ(linhas().size(), esperadas.size() - 1);

    // An agreement the register does not know stops the walk.
    req().exec("UPDATE Requerimento SET Situacao = 0");
    j->ChkAlt_Convenio->setChecked(true);
    // The agreement 77 has no row in the register. The entry is put straight into the list, as a
    // stale screen could hold it.
    j->CmbAlt_Convenio->addItem(EntradaConvenio(QDate(2030, 12, 31), ItemConvenio("CONVENIO", 77)));
    r.limpa();
    {
        db::Transaction t(req());
        j->Atualiza_campos(req(), 5, 15, "202401");
        // Failures are collected while the transaction runs and shown afterwards. A box opened
        // earlier would keep the locks for as long as the clerk leaves it unanswered.
        EXPECT_EQ(r.quantas(), 0) << "no box while the transaction is open";
        t.commit();
    }
    // Tells what was collected. It has to come after the block, when the transaction has ended.
    j->falhas_.relata();
    EXPECT_TRUE(j->vErroGravacao);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Processo interrompido!");
    // Items 01, 03/21, 05, 06 and 09 come before it in the walk.
    EXPECT_EQ(linhas(), esperadas.mid(0, 5))
        << "the rows before the agreement stay for the save to undo";

    // An agreement whose criteria the connection fails: its refusal and the
    // stop are both told, once the transaction is gone.
    insere(contas(), "Instrucao_SQL",
           {{"Cod_InstrucaoSQL", 1}, {"Tipo", 0}, {"Descricao", "X"},
            {"InstrucaoSQL", "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $#"}});
    // The clause "01" refers to the instruction inserted just before. With this criterion the
    // connection is expected to fail the agreement, in contrast to an empty clause, which another
    // test uses for an agreement that admits everyone.
    insere(contas(), "convenio", {{"CodConvenio", 78}, {"Descricao", "IDOSO"}, {"ClausulaSQL_VerifCadastro", "01"}});
    j->CmbAlt_Convenio->clear();
    j->CmbAlt_Convenio->addItem(EntradaConvenio(QDate(2030, 12, 31), ItemConvenio("IDOSO", 78)));
    // The flag stays set from the failure before. It is cleared by hand so that the expectation
    // below can come only from this write.
    j->vErroGravacao = false;
    r.limpa();
    {
        db::Transaction t(req());
        j->Atualiza_campos(req(), 5, 15, "202401");
        EXPECT_EQ(r.quantas(), 0) << "no box while the transaction is open";
    }
    j->falhas_.relata();
    EXPECT_TRUE(j->vErroGravacao);
    // Both texts are due and in this order: the reason first, then the stop. The order is that in
    // which the writer collected them.
    EXPECT_EQ(r.textos(), QStringList({u8("O convênio informado não atende aos critérios para o seu cadastramento. "
                                          "Verifique...!"),
                                       "Processo interrompido!"}));
}

// The writer's other groups from the filled window: the request row with
// its map location and free address, the protocol, the budget and slips,
// and the re-registration marks.
class GravaPedidoAltCad : public PedidoAltCad {
protected:
    // Gives a window ready for the writer: number 15, reference 202401 and protocol 77 set by
    // hand, as the save button would set them. The request date of 10/01/2024 also decides the
    // protocol's year.
    JanelaVerif *preenchida()
    {
        JanelaVerif *j = pronta();
        if (!j)
            return nullptr;
        contas().exec("UPDATE Controle SET tipo_autarquia = '2', ident_empresa = '0123'");
        j->vNumRequerimento = 15;
        j->vRefRequerimento = "202401";
        j->MskData_Requerimento->setText("10/01/2024");
        j->MskNum_Protocolo->setText("77");
        j->vNumProtocolo = 77;
        return j;
    }
    // A budget of (code, value, "hh:mm" or "") lines charged as `tipo`.
    void cobra(JanelaVerif *j, const QString &tipo, const QVector<std::tuple<int, const char *, const char *>> &l,
               const char *aPagar, const char *entrada, const char *parcelas, const char *vencimento)
    {
        // The services the lines name, registered as the lines show them.
        for (const auto &[codigo, valor, horas] : l)
            if (!req().scalar("SELECT 1 FROM Servico WHERE cod_servico = ?", {codigo}).isValid())
                req().exec("INSERT INTO Servico (cod_servico, nome_servico, tipo) VALUES (?, 'VISITA', 'S')", {codigo});
        // With "B" the slips are issued one for each instalment. The setting is changed on the
        // loaded type, so it holds for this window and is gone when the type is loaded again.
        j->tipoReq.emiteConta = "B";
        // The charge type is chosen by its text and added to the list if it is not there, so that
        // a test does not depend on which entries the window offers.
        if (j->CmbTipo_Cobranca->findText(tipo) < 0)
            j->CmbTipo_Cobranca->addItem(tipo);
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(tipo));
        j->LstServicos_e_Materiais->clear();
        for (const auto &[codigo, valor, horas] : l) {
            // The dereference requires a value that can be read as money, such as "90,00".
            // Quantity 1 is the default for a service without hours.
            altcad::LinhaOrc o{"S", "VISITA", db::Dinheiro::deInteiro(1), false, *requests::LeValor(valor), codigo};
            if (*horas) {
                o.hora = true;
                // "01:45" is split into 1 hour and 45 minutes. The resulting quantity is written
                // as 1,45, hours before the comma and minutes after it, not as the decimal 1,75.
                o.qtde = requests::quantidadeHoras(QString(horas).left(2).toInt(), QString(horas).right(2).toInt());
            }
            j->LstServicos_e_Materiais->addItem(*altcad::MontaLinhaOrc(o));
        }
        // The totals are set directly, not computed from the lines. The caller has to pass amounts
        // that agree with each other, since the slips are divided by what these boxes say.
        j->TxtValor_a_pagar->setText(aPagar);
        j->TxtValorEntrada->setText(entrada);
        j->Txtdesconto->setText("0,00");
        j->TxtParcelas->setText(parcelas);
        j->MskDt_venc->setText(vencimento);
    }
    // The groups in one transaction; what failed is shown once it has ended.
    void escreve(JanelaVerif *j, std::initializer_list<int> modos, bool confirma = true)
    {
        {
            // All the modes of one call share this transaction. Mode 1 writes the request row, 2
            // and 4 the budget and slips, 3 the protocol, 5 the change rows and 6 the
            // re-registration marks; modes from 5 on are given number and reference.
            db::Transaction t(req());
            for (int m : modos)
                j->Atualiza_campos(req(), m, m >= 5 ? j->vNumRequerimento : 0,
                                   m >= 5 ? j->vRefRequerimento : QString());
            if (confirma)
                t.commit();
        }
        // Outside the block, so the transaction has ended in both cases. With `confirma` false
        // nothing was committed, and the messages are still shown.
        j->falhas_.relata();
    }
    // Lists the slips of a request as "index value date" in index order. Type 5 marks the slips of
    // requests, and the value is printed with two decimals so that the stored scale does not
    // matter.
    QStringList guiasDe(qint32 num)
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT indice, valor, dt_venc FROM Espelho_conta WHERE "
                                            "num_requerimento = ? AND tipo = 5 ORDER BY indice",
                                            {num}))
            out << QString("%1 %2 %3")
                       .arg(r.integer("indice"))
                       .arg(QString::number(db::Dinheiro::deVariant(r.value("valor")).paraBanco().toDouble(), 'f', 2),
                            r.dateTime("dt_venc").date().toString("dd/MM/yyyy"));
        return out;
    }
};

// Covers the request row, the free address and the protocol, writing the same request again and
// again. What must be replaced and what must survive a rewrite is checked for each of the three.
TEST_F(GravaPedidoAltCad, RequestRowMapLocationAndFreeAddress)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // Eleven bare digits go in and the row is expected to hold "123.456.789-09". The CNPJ beside
    // it stays a single blank.
    j->MskDoc_CIC->setText("12345678909");
    j->CmbDeferimento->setCurrentIndex(j->CmbDeferimento->findText(u8("NÃO")));
    // A decision without a date is written as the server's zero date, not as NULL. The check would
    // refuse this combination, but the writer is called directly here.
    j->Mskdeferimento_data->clear();
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = "BEIRA MAR";
    e.numero = "120";
    e.bairro = "PRAIA";
    e.municipio = "OUTRA";
    e.uf = "SP";
    e.complemento = "FUNDOS";
    e.cep = "12345678";
    e.tipoEndereco = "2";
    // The structure is packed into the one text the window keeps. The writer unpacks it again,
    // which is why the test can look for "BEIRA MAR" in a column of its own.
    j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(e));

    struct Caso {
        bool marcado;
        const char *rotaLeit, *zona, *rota, *setor, *quadra, *subQuadra, *lote, *subLote, *unidade, *esperado;
    };
    // The position has sixteen places. Layout 1 with zone 5 and route 3 gives "5 ", "03" and
    // zeros. Layout 2 gives AB, 07, 01, 02, a blank for the empty sub-block, 03, B and 0012.
    // Without the tick the zone is two blanks and the rest zeros, whatever the boxes hold.
    const Caso casos[] = {
        {false, "1", "5", "3", "", "", "", "", "", "", "  00000000000000"},
        {true, "1", "5", "3", "", "", "", "", "", "", "5 03000000000000"},
        {true, "2", "AB", "7", "1", "2", "", "3", "B", "12", "AB070102 03B0012"},
    };
    for (const Caso &c : casos) {
        j->ChkMapaCadastral->setChecked(c.marcado);
        j->config.tipoRotaLeit = c.rotaLeit;
        j->Txtquadrante_zona->setText(c.zona);
        j->Msksub_quadrante_rota->setText(c.rota);
        j->Msksetor->setText(c.setor);
        j->Mskquadra->setText(c.quadra);
        j->Txtsub_quadra->setText(c.subQuadra);
        j->Msklote->setText(c.lote);
        j->Txtsub_lote->setText(c.subLote);
        j->MskUnidade->setText(c.unidade);
        j->MskSequencia->clear();
        // Each case writes request 15 again, so the row is inserted once and updated afterwards.
        // The count of one further down confirms it.
        escreve(j, {1});
        EXPECT_FALSE(j->vErroGravacao);
        EXPECT_EQ(req().scalar("SELECT mapa_cadastral FROM Requerimento WHERE num_requerimento = 15").toString(),
                  c.esperado);
    }
    const db::Row q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 15").front();
    EXPECT_EQ(q.integer("cod_ligacao"), 7);
    EXPECT_EQ(q.integer("tipo_requerimento"), j->tipoReq.codigo);
    EXPECT_EQ(q.text("Doc_CIC"), "123.456.789-09");
    EXPECT_EQ(q.text("Doc_CNPJ"), " ");
    EXPECT_EQ(q.text("deferimento"), "N");
    EXPECT_EQ(q.dateTime("deferimento_data"), kDataZeroServidor);
    EXPECT_EQ(q.integer("Num_Protocolo"), 77);
    EXPECT_EQ(q.dateTime("data_requerimento").date(), QDate(2024, 1, 10));
    // Written again with the same date: the first time stays.
    req().exec("UPDATE Requerimento SET data_requerimento = ?", {QDateTime(QDate(2024, 1, 10), QTime(8, 1, 2))});
    // The date on the screen has no time of day. When the day is the same as the stored one, the
    // stored 08:01:02 must survive; a different day would replace it.
    escreve(j, {1});
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1);
    EXPECT_EQ(req().query("SELECT data_requerimento FROM Requerimento").front().dateTime("data_requerimento"),
              QDateTime(QDate(2024, 1, 10), QTime(8, 1, 2)));

    // The free address is kept in the accounts database under the number and reference of the
    // request. Record type 2 is the one this test expects for the requester's address.
    const db::Rows a = contas().query("SELECT * FROM dadosadicionaisusuario11 WHERE num_requerimento = 15 AND "
                                      "data_ref_requerimento = '202401' AND tipo_reg = 2");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.front().integer("cod_ligacao"), 7);
    EXPECT_EQ(a.front().text("Logradouro").trimmed(), "BEIRA MAR");
    EXPECT_EQ(a.front().text("Bairro").trimmed(), "PRAIA");
    EXPECT_EQ(a.front().text("Cep").trimmed(), "12345678");
    // An empty free address removes the request's row.
    j->txtArray_EndRequerente->clear();
    escreve(j, {1});
    // The count covers the whole table, so the row must really be deleted and not just emptied.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM dadosadicionaisusuario11").toInt(), 0);

    // The protocol: the locality of the requester's street; a row already
    // there is left alone.
    j->TxtNome_requerente->setText(QString("jose ") + QString(40, 'x'));
    // The name has 5 characters and 40 more, 45 in all. The protocol holds 34 of them in capitals:
    // "JOSE " and 29 times X. The prefix joins the request number with the year, 00015-2024.
    escreve(j, {3});
    const db::Rows p = req().query("SELECT * FROM Protocolo WHERE num_protocolo = 77 AND ano_protocolo = 2024");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p.front().text("Localidade"), "SEDE");
    EXPECT_EQ(p.front().text("Remetente"), "JOSE " + QString(29, 'X'));
    EXPECT_EQ(p.front().text("Prefixo_num"), "00015-2024");
    EXPECT_EQ(p.front().text("Especie"), j->CmbTipo_Alteracao->currentText().toUpper().trimmed());
    j->TxtNome_requerente->setText("OUTRO");
    escreve(j, {3});
    // The second write brought a different name. A protocol, once written, is not altered by a
    // later save of the same request.
    EXPECT_EQ(req().scalar("SELECT remetente FROM Protocolo").toString(), "JOSE " + QString(29, 'X'));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// The map position, the protocol and the header dates take digits only,
// each into its places: what is typed is what the save writes, and an
// emptied date is no date.
TEST_F(GravaPedidoAltCad, DigitsTypedIntoTheMaskedBoxesAreWhatTheSaveWrites)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // Types through key events, so the input mask takes part as it does for the clerk. The cursor
    // is put at the start because typed digits fill a masked box from the cursor on.
    auto digita = [](QLineEdit *e, const char *digitos) {
        e->clear();
        e->setCursorPosition(0);
        QTest::keyClicks(e, digitos);
    };
    struct Caso {
        const char *rotaLeit;
        std::vector<std::pair<QLineEdit *, const char *>> digitados;
        const char *mapa;
    };
    // In layout 1 the route "3" becomes 03 and the sequence "12" fills the last four places as
    // 0012. In layout 2 the places are "5 ", 03, 07, 12, a blank, 04, a blank and 0009, again
    // sixteen in all.
    const Caso casos[] = {
        {"1", {{j->Msksub_quadrante_rota, "3"}, {j->MskSequencia, "12"}}, "5 03000000000012"},
        {"2",
         {{j->Msksub_quadrante_rota, "03"}, {j->Msksetor, "7"}, {j->Mskquadra, "12"}, {j->Msklote, "4"},
          {j->MskUnidade, "9"}},
         "5 030712 04 0009"},
    };
    j->ChkMapaCadastral->setChecked(true);
    j->Txtquadrante_zona->setText("5");
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string("layout ") + c.rotaLeit);
        j->config.tipoRotaLeit = c.rotaLeit;
        // Both layouts share the boxes. All six are emptied first, so that digits of the previous
        // layout cannot slip into the next position.
        for (QLineEdit *e : {j->Msksub_quadrante_rota, j->Msksetor, j->Mskquadra, j->Msklote, j->MskUnidade,
                             j->MskSequencia})
            e->clear();
        for (const auto &[caixa, digitos] : c.digitados)
            digita(caixa, digitos);
        escreve(j, {1});
        EXPECT_FALSE(j->vErroGravacao);
        EXPECT_EQ(req().scalar("SELECT mapa_cadastral FROM Requerimento WHERE num_requerimento = 15").toString(),
                  c.mapa);
    }

    digita(j->MskNum_Protocolo, "78");
    // Eight digits are typed without separators and the mask supplies the slashes. The read-back
    // of the decision date below shows the result, 16/01/2024.
    digita(j->MskData_Requerimento, "15012024");
    j->CmbDeferimento->setCurrentIndex(j->CmbDeferimento->findText("SIM"));
    digita(j->Mskdeferimento_data, "16012024");
    EXPECT_EQ(j->Mskdeferimento_data->text(), "16/01/2024");
    escreve(j, {1});
    db::Row q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 15").front();
    EXPECT_EQ(q.integer("Num_Protocolo"), 78);
    EXPECT_EQ(q.dateTime("data_requerimento").date(), QDate(2024, 1, 15));
    EXPECT_EQ(q.dateTime("deferimento_data").date(), QDate(2024, 1, 16));

    // Leaving the decision with its date emptied puts today's; an emptied
    // date without a decision is stored as no date.
    j->Mskdeferimento_data->clear();
    // The leave-field step is called by hand, as clearing the box from code does not leave it.
    // With a decision chosen it fills in today's date.
    j->CmbDeferimento_LostFocus();
    EXPECT_EQ(j->Mskdeferimento_data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // Index -1 withdraws the decision. Then the empty date stays empty and is stored as the zero
    // date, not as today.
    j->CmbDeferimento->setCurrentIndex(-1);
    j->Mskdeferimento_data->clear();
    escreve(j, {1});
    q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 15").front();
    EXPECT_EQ(q.dateTime("deferimento_data"), kDataZeroServidor);
    // An emptied request date is refused when left.
    j->MskData_Requerimento->clear();
    j->MskData_Requerimento_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! A data do requerimento não pode estar vazia...!")});
}

// Covers the division of a budget into slips: equal thirds, a single slip for the service order in
// instalments, an amount that does not divide evenly, and no instalments at all. Each part uses a
// request number of its own.
TEST_F(GravaPedidoAltCad, SlipsSplitTheBudgetByInstalment)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    const QString imediata = u8("Cobrança imediata/parcelada");
    // Two services in three: the entry is a third, 30/03/2024 is a Saturday.
    cobra(j, imediata, {{100, "90,00", ""}, {200, "30,00", "01:45"}}, "120,00", "40,00", "3", "30/03/2024");
    escreve(j, {2, 4});
    EXPECT_FALSE(j->vErroGravacao);
    // The first slip moves from Saturday the 30th to Monday 01/04. The later ones count from the
    // date typed, 30/04 and 30/05; counted from the moved date they would fall on the first of the
    // month.
    EXPECT_EQ(guiasDe(15), (QStringList{"1 40.00 01/04/2024", "2 40.00 30/04/2024", "3 40.00 30/05/2024"}));
    QStringList fat;
    for (const db::Row &l : req().query("SELECT indice, cod_servico, valor, complemento, situacao FROM Faturamento "
                                        "WHERE num_requerimento = 15 ORDER BY indice, cod_servico"))
        fat << QString("%1 %2 %3 %4 %5")
                   .arg(l.integer("indice"))
                   .arg(l.integer("cod_servico"))
                   .arg(QString::number(db::Dinheiro::deVariant(l.value("valor")).paraBanco().toDouble(), 'f', 2),
                        l.text("complemento"),
                        l.text("situacao"));
    // Each service is divided on its own: 90,00 gives 30,00 and 30,00 gives 10,00 in each slip,
    // together the slip's 40,00. The complement is the instalment and the count, 01/003.
    EXPECT_EQ(fat, (QStringList{"1 100 30.00 01/003 1", "1 200 10.00 01/003 1", "2 100 30.00 02/003 1",
                                "2 200 10.00 02/003 1", "3 100 30.00 03/003 1", "3 200 10.00 03/003 1"}));
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT qtde FROM Orcamento WHERE cod_servico_e_outros = 200")),
              *requests::LeValor("1,45"));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE situacao = 1").toInt(), 2);
    // The collection route: a code holding the guide number, and a
    // registered number drawn as well.
    for (const db::Row &s : req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = 15 ORDER BY indice")) {
        // The check digit is recalculated from the guide number, which is built from request,
        // reference and slip index. A slip written under the wrong index would fail here.
        EXPECT_EQ(s.integer("dv_guia"),
                  Calcula_DVGuia(requests::NumeroGuiaRequerimento(15, "202401", int(s.integer("indice")))));
        const QString guia = requests::NumeroGuiaRequerimento(15, "202401", int(s.integer("indice")));
        EXPECT_EQ(s.text("numCodBarras").size(), 43) << s.text("numCodBarras").toStdString();
        EXPECT_TRUE(s.text("numCodBarras").contains(guia)) << s.text("numCodBarras").toStdString();
        EXPECT_FALSE(s.text("GuiaCodBarras").trimmed().isEmpty());
        // The printed form of the code has its four blocks separated by single blanks.
        EXPECT_EQ(s.text("numCodBarrasImpressao").split(' ').size(), 4);
    }
    // The save sends the last slip to the integration after its commit.
    ASSERT_EQ(j->vGuiasGravadas.size(), 3);
    // The index and the list of written slips outlive the writer's call. Whoever runs it for
    // another request has to reset both, as the next steps do, or the numbering would go on from
    // 3.
    EXPECT_EQ(j->vIndiceGuia, 3);
    EXPECT_EQ(j->vGuiasGravadas.back().indice, 3);

    // The same budget with the service order in instalments: one slip of
    // the first-instalment values; a budget row already there stays.
    j->vNumRequerimento = 16;
    j->vIndiceGuia = 0;
    j->vGuiasGravadas.clear();
    // This row has a value of 5 for service 200, while the window says 30,00. Its survival is
    // visible in the slip's total.
    insere(req(), "Orcamento", {{"num_requerimento", 16}, {"data_ref_requerimento", "202401"},
                                {"cod_servico_e_outros", 200}, {"origem", 1}, {"valor", 5}, {"Valor_PrimeiraParc", 5},
                                {"valor_parcelado", 5}, {"qtde", 1}, {"Situacao", 0}, {"num_os", 0},
                                {"ano_os", 0}, {"cod_tipo_ligacao", 0}});
    cobra(j, u8("Cobrança imediata e OS parcelada"), {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "0,00", "3",
          "15/01/2024");
    escreve(j, {2, 4});
    // 90,00 of service 100 and the 5,00 of the row already there make 95,00. With the window's
    // 30,00 it would have been 120,00.
    EXPECT_EQ(guiasDe(16), QStringList{"1 95.00 15/01/2024"});
    // The complement still names the first of three instalments, although this request has a
    // single slip so far.
    EXPECT_EQ(req().scalar("SELECT complemento FROM Faturamento WHERE num_requerimento = 16 AND cod_servico = 100")
                  .toString(),
              "01/003");

    // 100,00 in six: the last carries the remainder.
    j->vNumRequerimento = 17;
    j->vIndiceGuia = 0;
    // 100,00 divided by six is rounded to 16,67. Five of them make 83,35, so the sixth has to be
    // 16,65 for the sum to come out at 100,00.
    cobra(j, imediata, {{100, "100,00", ""}}, "100,00", "16,67", "6", "15/01/2024");
    escreve(j, {2, 4});
    const QStringList seis = guiasDe(17);
    ASSERT_EQ(seis.size(), 6);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(seis[k].section(' ', 1, 1), "16.67") << seis[k].toStdString();
    EXPECT_EQ(seis[5].section(' ', 1, 1), "16.65");
    // The sum is taken by the database and compared as money, which catches a cent lost or gained
    // in the division.
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Espelho_conta WHERE num_requerimento = 17")),
              *requests::LeValor("100,00"));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();

    // No instalments: nothing.
    j->vNumRequerimento = 18;
    j->vIndiceGuia = 0;
    // Zero instalments is a valid state, not an error. The writer issues no slip, and the division
    // by the count must not take place.
    cobra(j, imediata, {{100, "100,00", ""}}, "100,00", "0,00", "0", "15/01/2024");
    escreve(j, {2, 4});
    EXPECT_TRUE(guiasDe(18).isEmpty());
}

// Two ways in which the slips cannot be written. In both the writer sets the window's error flag,
// which is how the caller learns that it must not keep the save.
TEST_F(GravaPedidoAltCad, SlipWritesThatCannotBeDoneFail)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}}, "90,00", "30,00", "3", "15/01/2024");
    // A bill line already there.
    insere(req(), "Faturamento", {{"num_requerimento", 15}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                  {"indice", 2}, {"cod_servico", 100}, {"valor", 1}});
    // The existing bill line belongs to slip 2, so the first slip can be written before the writer
    // meets it. The list of written slips is expected to be empty all the same, so nothing is
    // handed on after a failure.
    escreve(j, {2, 4});
    EXPECT_TRUE(j->vErroGravacao);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_TRUE(j->vGuiasGravadas.isEmpty());
    // A request number the guide number cannot hold.
    j->vErroGravacao = false;
    j->vNumRequerimento = 100000;
    r.limpa();
    // A failure may ask whether to try again. Cancel ends it; another answer could repeat the same
    // write.
    r.responde(caixa::Cancel);
    escreve(j, {2, 4});
    EXPECT_TRUE(j->vErroGravacao);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 100000").toInt(), 0);
}

TEST_F(GravaPedidoAltCad, BankSlipRouteWritesItsCodes)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // The slips take their serial number from the sequence table in this mode, which is why the
    // next step sets its counter and month.
    estado().TriggerSeqConta = "S";
    contas().exec("UPDATE sequencial_contas SET sequencial = 122, data_ref = '202401'");
    // The assignor row for bank 237 is what leads the writer to bank slips in place of the
    // collection codes. The expected printed code starts with this bank number.
    contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
                  "conta) VALUES (237, 1172, '', 'QUALQUER BANCO', '06', 0, '0403005')");
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}}, "90,00", "30,00", "2", "15/01/2024");
    escreve(j, {2, 4});
    EXPECT_FALSE(j->vErroGravacao) << r.textos().join(" | ").toStdString();
    const db::Rows s = req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = 15 ORDER BY indice");
    ASSERT_EQ(s.size(), 2);
    for (const db::Row &l : s) {
        // The stored code has 43 characters on this route as well, one less than the bars, because
        // the general check digit is left out.
        EXPECT_EQ(l.text("numCodBarras").size(), 43);
        EXPECT_EQ(l.text("numCodBarrasImpressao").left(3), "237");
        EXPECT_FALSE(l.text("nossoNumero").trimmed().isEmpty());
        EXPECT_FALSE(l.text("linhaDigitavelBloco05").trimmed().isEmpty());
    }
    // One registered guide for each of the two slips. It lives in the accounts database, although
    // the transaction was opened on the requests side.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 2);
}

// First runs all six groups without a commit and expects no trace on either database, then runs
// the re-registration group alone and looks at exactly which rows it marks.
TEST_F(GravaPedidoAltCad, ReRegistrationMarksAndRollback)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    j->config.cicloRecad = 3;
    // Cycle 4 is there to stay untouched. Both cycles hold a pending row of customer 7, so a mark
    // that ignored the cycle would show up.
    for (int ciclo : {3, 4}) {
        insereComBrancos(contas(), "RECAD_CONTROLE", {{"num_arq", 0}, {"ano_arq", 0}, {"ciclo", ciclo}, {"situacao", "0"}});
        insere(contas(), "RECAD_USUARIOS", {{"num_arq", 0}, {"ano_arq", 0}, {"ciclo", ciclo}, {"cod_ligacao", 7}});
    }
    // Connection 8 belongs to the same cycle and must not be marked with the request of connection
    // 7.
    for (int cod : {7, 8})
        insereComBrancos(contas(), "RECAD_DADOS", {{"num_arq", 0}, {"ano_arq", 0}, {"tipo_reg", 3}, {"ciclo", 3}, {"cod_ligacao", cod}});
    // Writes each row of the three tables as "table cycle number year". The control table has no
    // connection column, so the ordering by connection is added for the other two alone.
    auto marcas = [this] {
        QStringList out;
        for (const char *t : {"RECAD_CONTROLE", "RECAD_USUARIOS", "RECAD_DADOS"})
            for (const db::Row &l :
                 contas().query(QString("SELECT * FROM %1 ORDER BY ciclo").arg(t) +
                                (QString(t) == "RECAD_CONTROLE" ? "" : ", cod_ligacao")))
                out << QString("%1 %2 %3").arg(t).arg(l.integer("ciclo")).arg(l.integer("num_arq")) +
                           QString(" %1").arg(l.integer("ano_arq"));
        return out;
    };
    // Taken before the writes, so the comparison after the rollback covers every row and not just
    // those expected to change.
    const QStringList antes = marcas();
    // Every group inside a transaction given up: nothing on either database.
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}}, "90,00", "30,00", "3", "15/01/2024");
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = "BEIRA MAR";
    e.tipoEndereco = "2";
    j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(e));
    // All groups are run in one transaction that is given up. A group writing through a connection
    // of its own would leave rows behind and fail the counts below.
    escreve(j, {1, 2, 3, 4, 5, 6}, false);
    EXPECT_FALSE(j->vErroGravacao) << r.textos().join(" | ").toStdString();
    for (const char *t : {"Requerimento", "Orcamento", "Espelho_conta", "Faturamento", "Protocolo", "Requerimento_AltCad"})
        EXPECT_EQ(req().scalar(QString("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
    // These tables belong to the accounts database. Their being empty shows that the one
    // transaction covers both databases.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM dadosadicionaisusuario11").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
    EXPECT_EQ(marcas(), antes);

    // Mode 6 alone: the cycle's control row by its key, the first pending
    // row of the connection, its data row.
    j->vIndiceGuia = 0;
    j->vGuiasGravadas.clear();
    escreve(j, {6});
    // The mark is the request's number and reference, 15 and 202401, in the file number and year
    // columns. Cycle 4 and connection 8 keep their zeros, which means still pending.
    EXPECT_EQ(marcas(), (QStringList{"RECAD_CONTROLE 3 15 202401", "RECAD_CONTROLE 4 0 0", "RECAD_USUARIOS 3 15 202401",
                                     "RECAD_USUARIOS 4 0 0", "RECAD_DADOS 3 15 202401", "RECAD_DADOS 3 0 0"}));
}

// Items whose row hangs on more than their tick box: each case ticks one
// and names the rows the walk must write (none when its data is missing).
TEST_F(GravaPedidoAltCad, ChangeRowsOfListsDebitAndGrids)
{
    // One window serves every case. That is why the loop first puts ticks, lists, grids and shared
    // state back to nothing, and why mode 5 replacing all rows of request 15 is essential.
    caixa::Roteiro r;
    // The empty clause sets no criteria, so the agreement admits the connection. Without this row
    // the writer would stop, as for an agreement it does not know.
    insere(contas(), "convenio", {{"codconvenio", 77}, {"ClausulaSQL_VerifCadastro", ""}});
    insere(contas(), "dadosadicionaisusuario08", {{"cod_ligacao", 7}, {"situacao", 2}, {"cod_banco", 1},
                                                  {"cod_agencia", 42}, {"ContaCorrente", "9990"}});
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // A copy of the previous values as loaded. The cases alter the window, and the expectations
    // must refer to what the customer had before.
    const QVector<QString> ant = j->vDadosAnteriores;
    const QString convenio = EntradaConvenio(QDate(2030, 12, 31), ItemConvenio("CONVENIO", 77));
    const QStringList prazo{"00007", "202401", "4", "10,00", "10/02/2024"};
    const QStringList fixo{"00007", "01/01/2024", "31/12/2024", "15", "A", "01"};
    // `esperadas` is a function, not a list, because one case takes its text from the window and
    // can do so only after `prepara` has filled it.
    struct Caso {
        const char *nome;
        std::function<void(JanelaVerif *)> prepara;
        std::function<QStringList(JanelaVerif *)> esperadas;
    };
    const Caso casos[] = {
        {"agreement that admits the connection",
         [&](JanelaVerif *w) {
             w->ChkAlt_Convenio->setChecked(true);
             w->CmbAlt_Convenio->addItem(convenio);
         },
         [&](JanelaVerif *) { return QStringList{"17|" + altcad::Convenios({convenio}) + "|" + ant[9]}; }},
        {"single cut-off term",
         [](JanelaVerif *w) {
             // This flag decides between one cut-off date for the connection and a list of terms
             // by bill. Both are stored as item 18, in different formats.
             estado().ParamControle148 = false;
             w->ChkAlt_PrazoCorte->setChecked(true);
             w->MskAlt_PrazoCorte->setText("10/02/2024");
         },
         [&](JanelaVerif *) { return QStringList{"18|" + altcad::PrazoCorte("10/02/2024") + "|" + ant[8]}; }},
        {"cut-off terms by bill",
         [&](JanelaVerif *w) {
             estado().ParamControle148 = true;
             // In the mode by bill the terms come from the shared state, where the dialog would
             // leave them. The date box of the window plays no part.
             estado().vArrayPrazoCorte = {{prazo[0], prazo[1], prazo[2], prazo[3], prazo[4]}};
             w->ChkAlt_PrazoCorte->setChecked(true);
         },
         [&](JanelaVerif *) { return QStringList{"18|" + altcad::PrazosCorte({prazo}) + "|" + ant[8]}; }},
        {"direct debit registered",
         [](JanelaVerif *w) {
             // Registering needs the item, the choice, the bank entry and the account with its
             // digit. The previous value is built from the stored row, bank 1, agency 42 and
             // account 9990.
             w->ChkAlt_DCO->setChecked(true);
             w->ChkCad_DCO->setChecked(true);
             w->cmbBanco_Agencia->addItem("001 - 0042    (BANCO-AG)");
             w->cmbBanco_Agencia->setCurrentIndex(w->cmbBanco_Agencia->count() - 1);
             w->txtContaCorrente->setText("12345");
             w->txtDvContaCorrente->setText("6");
         },
         [](JanelaVerif *) {
             return QStringList{"32|" + altcad::DcoCadastro("001 - 0042    (BANCO-AG)", "12345", "6") + "|" +
                                altcad::DcoAnterior(1, 42, "9990")};
         }},
        {"fixed consumption with its data",
         [&](JanelaVerif *w) {
             // The details live in the shared state and the box shows just a summary. The row is
             // built from the details; the box decides whether there is one.
             estado().vArrayConsumoFixo = {fixo[0], fixo[1], fixo[2], fixo[3], fixo[4], fixo[5]};
             w->ChkConsumoFixo->setChecked(true);
             w->txtConsumoFixo->setText("15");
         },
         [&](JanelaVerif *) { return QStringList{"33|" + altcad::ConsumoFixo(fixo) + "|"}; }},
        {"fixed consumption without its text",
         [&](JanelaVerif *w) {
             // The same details as before but no text in the box. The tick alone writes nothing,
             // so item 33 must not appear.
             estado().vArrayConsumoFixo = {fixo[0], fixo[1], fixo[2], fixo[3], fixo[4], fixo[5]};
             w->ChkConsumoFixo->setChecked(true);
             w->txtConsumoFixo->clear();
         },
         [](JanelaVerif *) { return QStringList{}; }},
        {"re-registration fields changed",
         [](JanelaVerif *w) {
             // The item has no tick box of its own: the visible page and the changed flag decide.
             // The four lists run in parallel, one entry for each grid row, and the blank second
             // entry must add nothing to the text.
             w->tabela->setTabVisible(4, true);
             w->gridRecad->setRowCount(2);
             w->vRecadAlterado = true;
             w->vRecadCampos = {"nome", ""};
             w->vRecadTitulos = {"NOME", ""};
             w->vRecadValores = {"MARIA", ""};
             w->vRecadTextos = {"MARIA", ""};
         },
         // The row writer drops the text's trailing blank.
         [](JanelaVerif *w) {
             EXPECT_FALSE(w->TextoRecadastro().isEmpty());
             return QStringList{"40|" + w->TextoRecadastro().trimmed() + "|"};
         }},
        {"re-registration fields unchanged",
         [](JanelaVerif *w) {
             w->tabela->setTabVisible(4, true);
             w->gridRecad->setRowCount(2);
             w->vRecadAlterado = false;
         },
         [](JanelaVerif *) { return QStringList{}; }},
        {"additional data marked",
         [](JanelaVerif *w) {
             // Column 0 names the field, column 2 carries the mark and column 3 the new value. The
             // stored form is {field#new$previous}, so a field without a previous value ends right
             // after the dollar sign.
             w->config.usaDadosAdicionais = true;
             w->gradeDadosAdicionais->setColumnCount(7);
             w->gradeDadosAdicionais->setRowCount(1);
             w->gradeDadosAdicionais->setItem(0, 0, new QTableWidgetItem("OBS"));
             w->gradeDadosAdicionais->setItem(0, 2, new QTableWidgetItem("x"));
             w->gradeDadosAdicionais->setItem(0, 3, new QTableWidgetItem("NOVO"));
         },
         [](JanelaVerif *) { return QStringList{"90|{OBS#NOVO$}|"}; }},
        {"additional data unmarked",
         [](JanelaVerif *w) {
             // The grid is there but the mark is empty. A row of the grid is written because it is
             // marked, not because it exists.
             w->config.usaDadosAdicionais = true;
             w->gradeDadosAdicionais->setColumnCount(7);
             w->gradeDadosAdicionais->setRowCount(1);
             w->gradeDadosAdicionais->setItem(0, 2, new QTableWidgetItem(""));
         },
         [](JanelaVerif *) { return QStringList{}; }},
    };
    for (const Caso &c : casos) {
        // Every tick is removed through the window's own list of item boxes, so a box added to the
        // window later is covered too.
        for (QCheckBox *b : j->caixasDosItens())
            b->setChecked(false);
        j->CmbAlt_Convenio->clear();
        j->vRecadAlterado = false;
        j->config.usaDadosAdicionais = false;
        j->gridRecad->setRowCount(0);
        j->gradeDadosAdicionais->setRowCount(0);
        estado().vArrayConsumoFixo = {};
        c.prepara(j);
        j->vErroGravacao = false;
        // The writer deletes all rows of the request before it writes. Cases that expect no row
        // rely on it, since the rows of the case before would still be there otherwise.
        escreve(j, {5});
        EXPECT_FALSE(j->vErroGravacao) << c.nome;
        QStringList linhas;
        for (const db::Row &l : req().query("SELECT tipo_altCad, alteracao, inf_anterior FROM Requerimento_AltCad "
                                            "WHERE num_requerimento = 15 ORDER BY tipo_altCad"))
            linhas << QString("%1|%2|%3").arg(l.integer("tipo_altCad")).arg(l.text("alteracao"), l.text("inf_anterior"));
        EXPECT_EQ(linhas, c.esperadas(j)) << c.nome;
    }
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// Reopening what the writer saved.
class CargaAltCad : public GravaPedidoAltCad {
protected:
    // Enters the number as the screen shows it and runs the lookup that leaving the box would run.
    // The reference is fixed at 202401, so requests of other months cannot be opened with it.
    void abre(JanelaVerif *j, qint32 numero)
    {
        j->Txtnum_Requerimento->setText(ligacao::NumeroMostrado(numero, "202401"));
        j->Ve_se_existe();
    }
    // The least a request needs to be loaded: customer 7, a type, a situation and a date. It has
    // no change rows, no budget and no slips unless the test adds them.
    void requerimento(qint32 numero, int tipo, int situacao)
    {
        insere(req(), "Requerimento", {{"num_requerimento", numero}, {"data_ref_requerimento", "202401"},
                                       {"cod_ligacao", 7}, {"tipo_requerimento", tipo}, {"situacao", situacao},
                                       {"data_requerimento", QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
                                       {"Tipo_Cobranca", 1}, {"parcelas", 1}});
    }
    // One slip of 10,00 due on the day of February 2024 that equals its index. The index therefore
    // also has to be a valid day of that month.
    void guia(qint32 numero, int indice, const char *situacao)
    {
        insere(req(), "Espelho_conta", {{"num_requerimento", numero}, {"data_ref_requerimento", "202401"},
                                        {"tipo", 5}, {"indice", indice}, {"valor", 10}, {"situacao", situacao},
                                        {"dt_venc", QDateTime(QDate(2024, 2, indice), QTime(0, 0))}});
    }
};

// Writes a request with many kinds of items, clears the screen, loads it and compares every box.
// At the end it writes the change rows again, which shows that loading and writing are inverse to
// each other.
TEST_F(CargaAltCad, ASavedRequestComesBackAsItWasSaved)
{
    caixa::Roteiro r;
    insere(contas(), "dadosadicionaisusuario08", {{"cod_ligacao", 7}, {"situacao", 2}, {"cod_banco", 1},
                                                  {"cod_agencia", 42}, {"ContaCorrente", "9990"}});
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    j->ChkAlt_Economias->setChecked(true);
    j->MskEconomia_dom->setText("002");
    j->msktipo_dom->setText("001");
    j->ChkAlt_Vencimento->setChecked(true);
    j->MskVencimento_Dia->setText("10");
    j->CmbVencimento_Ref->setCurrentIndex(j->CmbVencimento_Ref->findText(u8("MÊS POSTERIOR")));
    j->ChkAlt_Hidrometro->setChecked(true);
    j->TxtHidrometro->setText("B999");
    j->TxtDiametro_Hidr->setText("3/4");
    j->ChkAlt_AreaConstruida->setChecked(true);
    j->TxtAreaConstruida->setText("80,00");
    j->ChkAlt_Ligacao->setChecked(true);
    j->CmbLigacao->setCurrentIndex(j->CmbLigacao->findText(u8("PROVISÓRIA")));
    j->MskDataExpiracao->setText("31/12/2025");
    j->ChkMapaCadastral->setChecked(true);
    j->Txtquadrante_zona->setText("5");
    j->Msksub_quadrante_rota->setText("03");
    j->MskSequencia->setText("0012");
    j->TxtObservacaoReq->setText("URGENTE");
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00", "3",
          "15/01/2024");
    // No protocol and no re-registration group: the type numbers no protocol, and the number 77
    // comes back from the request row itself.
    escreve(j, {1, 2, 4, 5});
    ASSERT_FALSE(j->vErroGravacao) << r.textos().join(" | ").toStdString();
    req().exec("UPDATE Requerimento SET situacao = 1");
    // The services registered anew with their settings.
    req().exec("DELETE FROM Servico WHERE cod_servico IN (100, 200)");
    // The writing helper inserted these services with a name and a type alone. The load also reads
    // how a service is charged, so complete rows take their place.
    for (int cod : {100, 200})
        insere(req(), "Servico",
               {{"cod_servico", cod}, {"nome_servico", QString("S%1").arg(cod)}, {"tipo", "S"}, {"converte_hora", "N"},
                {"vl_fixo", "1"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});

    // Clears the screen before loading. Without it the boxes would still hold the typed values and
    // the comparison would prove nothing.
    j->CmdLimparTela_Click();
    abre(j, 15);
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    // A saved request cannot change its type, since its items, budget and slips were written under
    // that type's rules.
    EXPECT_FALSE(j->CmbTipo_Alteracao->isEnabled());
    // Loading also holds the request for this workstation. The hold is what permits the later
    // update and what keeps others from changing it meanwhile.
    EXPECT_TRUE(j->seguraRequerimento());
    EXPECT_EQ(j->TxtSituacao->text(), u8("À PAGAR (POSSUI PARCELAS)"));
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_TRUE(j->ChkAlt_Nome->isChecked());
    EXPECT_EQ(j->TxtAlt_Nome->text(), "JOSE DA SILVA");
    EXPECT_EQ((QStringList{j->MskEconomia_dom->text(), j->msktipo_dom->text()}), (QStringList{"002", "001"}));
    EXPECT_EQ((QStringList{j->MskVencimento_Dia->text(), j->CmbVencimento_Ref->currentText()}),
              (QStringList{"10", u8("MÊS POSTERIOR")}));
    EXPECT_EQ((QStringList{j->TxtHidrometro->text(), j->TxtDiametro_Hidr->text()}), (QStringList{"B999", "3/4"}));
    EXPECT_EQ(j->TxtAreaConstruida->text(), "80,00");
    EXPECT_TRUE(j->ChkAlt_Ligacao->isChecked());
    EXPECT_EQ(j->CmbLigacao->currentText(), u8("PROVISÓRIA"));
    EXPECT_EQ(j->MskDataExpiracao->text(), "31/12/2025");
    EXPECT_FALSE(j->ChkAlt_Doc_RG->isChecked());
    EXPECT_TRUE(j->ChkMapaCadastral->isChecked());
    EXPECT_EQ((QStringList{j->Txtquadrante_zona->text(), j->Msksub_quadrante_rota->text(), j->MskSequencia->text()}),
              (QStringList{"5", "03", "0012"}));
    EXPECT_EQ(j->MskData_Requerimento->text(), "10/01/2024");
    EXPECT_EQ(j->MskNum_Protocolo->text(), "000077");
    EXPECT_EQ(j->TxtObservacaoReq->text(), "URGENTE");
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    EXPECT_EQ(j->MskDt_venc->text(), "15/01/2024");
    EXPECT_EQ(j->TxtParcelas->text(), "003");
    // None of the three slips has been paid, so both the budget and the number of instalments may
    // still change. Another test shows how payments close the first of them.
    EXPECT_TRUE(j->vAlteraOrcamento);
    EXPECT_TRUE(j->vAlteraParcelas);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();

    // Written again from what was loaded, the change rows are the same.
    QStringList antes, depois;
    // Takes the connection as an argument because the two readings use different ones: the first
    // the test's own, the second the one that belongs to the hold.
    auto linhas = [](db::Connection &c, QStringList &out) {
        for (const db::Row &l : c.query("SELECT tipo_altCad, alteracao FROM Requerimento_AltCad ORDER BY tipo_altCad"))
            out << QString("%1|%2").arg(l.integer("tipo_altCad")).arg(l.text("alteracao"));
    };
    linhas(req(), antes);
    // The update writes through the hold's connection.
    {
        db::Transaction t(j->conexaoDaCarga());
        j->Atualiza_campos(j->conexaoDaCarga(), 5, 15, "202401");
        t.commit();
    }
    EXPECT_FALSE(j->vErroGravacao);
    // Read through the same connection that wrote, after the commit. The texts must be equal to
    // the character, so a value that is loaded into a different format would be found here.
    linhas(j->conexaoDaCarga(), depois);
    EXPECT_EQ(depois, antes);
}

// The agreements the window lists, from the customer's register and from a
// stored change item 17, are found by the agreement dialog whatever the
// length of their description: it shows their deadline and offers Alterar,
// so none is added twice and item 17 holds each agreement once.
TEST_F(CargaAltCad, TheAgreementDialogFindsEveryAgreementTheWindowListed)
{
    caixa::Roteiro r;
    // The agreement dialog is one of the register windows, and those are registered separately
    // from the request windows that SetUp provides.
    registers::Registra();
    const struct {
        // The description lengths go from 5 to 60. The entry in the list is a text with the code
        // in it, so a long description must neither hide nor displace the code.
        qint64 codigo;
        int tamanho; // of the description
    } casos[] = {{5, 5}, {10, 10}, {40, 40}, {60, 60}};
    // Gives each agreement a date of its own: the remainder of the code by 28, plus one, is the
    // day. For example 40 leaves 12 and gives 13/01/2030, and 60 leaves 4 and gives 05/01/2030.
    auto prazoDe = [](qint64 codigo) { return QDate(2030, 1, int(codigo % 28) + 1); };
    for (const auto &c : casos) {
        insere(contas(), "convenio",
               {{"codconvenio", c.codigo}, {"descricao", QString(c.tamanho, QChar('A' + int(c.codigo % 26)))},
                {"Tipo", "0"}});
        insere(contas(), "DadosAdicionaisUsuario03",
               {{"Cod_ligacao", 7}, {"Tipo", 1}, {"CodConvenio", c.codigo},
                {"Data_final", prazoDe(c.codigo).startOfDay()}, {"Data_Ref", ""}, {"Situacao", "A"}});
    }
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // Runs the same dialogue twice, first with the list filled from the register, then with the
    // list filled from the stored item 17. `origem` tells the two apart in a failure.
    auto confere = [&](const char *origem) {
        ASSERT_EQ(j->CmbAlt_Convenio->count(), 4) << origem;
        j->CmdAlt_convenioADD_Click();
        auto *d = area->findChild<registers::FrmcadusDadosAdicionais03 *>();
        ASSERT_TRUE(d) << origem;
        for (const auto &c : casos) {
            // The focus steps are called in the order a clerk causes them: enter, choose, leave.
            // Leaving is when the dialog looks for the agreement in the window's list and shows
            // its deadline.
            d->CmbConvenio_GotFocus();
            d->CmbConvenio->setCurrentIndex(d->CmbConvenio->findData(c.codigo));
            d->CmbConvenio_LostFocus();
            EXPECT_EQ(d->MskPrazo->text(), prazoDe(c.codigo).toString("dd/MM/yyyy")) << origem << " " << c.tamanho;
            d->MskPrazo_LostFocus();
            // A found agreement may be altered and not inserted. An enabled insert button would
            // mean that the dialog had missed it and would add it twice.
            EXPECT_FALSE(d->CmdInserir->isEnabled()) << origem << " " << c.tamanho;
            EXPECT_TRUE(d->CmdAlterar->isEnabled()) << origem << " " << c.tamanho;
            d->CmdAlterar_Click();
        }
        d->CmdSair_Click();
        // The dialog is deleted for good here. The second run finds its dialog by type under the
        // area and could otherwise get this closed one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(j->CmbAlt_Convenio->count(), 4) << origem;
        QSet<qint64> codigos;
        for (int i = 0; i < j->CmbAlt_Convenio->count(); ++i)
            codigos.insert(CodigoEntradaConvenio(j->CmbAlt_Convenio->itemText(i)).value_or(-1));
        // The set drops duplicates. Four entries in the list and four different codes in the set
        // together mean that each agreement is there exactly once. An unreadable entry would show
        // as -1.
        EXPECT_EQ(codigos, (QSet<qint64>{5, 10, 40, 60})) << origem;
    };
    auto item17 = [&] {
        return req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 15 AND "
                            "tipo_altCad = 17").toString();
    };
    confere("register");
    j->ChkAlt_Convenio->setChecked(true);
    escreve(j, {1, 2, 4, 5});
    ASSERT_FALSE(j->vErroGravacao) << r.textos().join(" | ").toStdString();
    // The stored text is read back with the reader that the load uses, so four groups mean four
    // separate agreements.
    EXPECT_EQ(altcad::LeConvenios(item17()).size(), 4) << item17().toStdString();

    j->CmdLimparTela_Click();
    abre(j, 15);
    ASSERT_TRUE(j->ChkAlt_Convenio->isChecked());
    // After the load the list comes from the stored text, which has no descriptions of its own.
    // The dialog has to recognise these entries just as well.
    confere("item 17");
    {
        db::Transaction t(j->conexaoDaCarga());
        // Written through the hold's connection, as an update of a loaded request is. Altering
        // each agreement in the dialog must not have added or lost one.
        j->Atualiza_campos(j->conexaoDaCarga(), 5, 15, "202401");
        t.commit();
    }
    EXPECT_FALSE(j->vErroGravacao);
    QStringList grupos;
    for (const QStringList &g : altcad::LeConvenios(
             j->conexaoDaCarga().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 15 AND "
                                        "tipo_altCad = 17").toString()))
        grupos << g.join(" ");
    grupos.sort();
    // Each group is the date with a two-digit year and the code in three digits. The list is
    // sorted as text, which is why 060 with its early date comes first.
    EXPECT_EQ(grupos, (QStringList{"05/01/30 060", "06/01/30 005", "11/01/30 010", "13/01/30 040"}));
}

TEST_F(CargaAltCad, StatesFamiliesAndHolds)
{
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // Type 2 belongs to family 1, the connection requests. The window handles family 0 and has to
    // turn away a request of this type.
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 2}, {"tipo", 1}, {"situacao", "A"}, {"Descricao", "LIGACAO"}});
    struct Caso {
        int situacao;
        QVector<const char *> guias;
        QString texto;
    };
    // Slip situation "0" is open and "B" paid. The note on instalments depends on an open slip:
    // situation 5 has it with "0" and lacks it with "B". Situation 8 is unknown to the window,
    // giving an empty text and a disabled customer search.
    const Caso casos[] = {
        {0, {}, "APENAS REQUERIDO"},
        {1, {"0", "0"}, u8("À PAGAR (POSSUI PARCELAS)")},
        {2, {"0"}, "PAGO"},
        {4, {"0", "B"}, "O.S. REALIZADA (POSSUI PARCELA)"},
        {5, {"0"}, "ENV. AO CC (POSSUI PARCELA)"},
        {5, {"B"}, "ENV. AO RUVADO V ERORIZA"},
        {8, {}, ""},
    };
    qint32 numero = 30;
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        // Numbers run from 31, one for each case in order. The steps below rely on it: 34 is the
        // request with one open and one paid slip, and 31 the plain one without slips.
        requerimento(++numero, 1, c.situacao);
        int indice = 0;
        for (const char *s : c.guias)
            guia(numero, ++indice, s);
        abre(j, numero);
        EXPECT_EQ(j->TxtSituacao->text(), c.texto) << numero;
        EXPECT_EQ(j->CmdLocalizarUsuario->isEnabled(), c.situacao != 8) << numero;
        EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
    }
    // Paid and open slips: the budget is locked, the terms stay open.
    EXPECT_FALSE(j->vAlteraOrcamento);
    {
        caixa::Roteiro r;
        abre(j, 34);
        EXPECT_FALSE(j->vAlteraOrcamento);
        EXPECT_TRUE(j->vAlteraParcelas);
        // The frame's title adds up what is paid. One of the two slips of 10,00 is, so 10,00 is
        // shown.
        EXPECT_EQ(j->Frame_1->title(), u8(" (Valor pago até a data: 10,00) "));
    }
    // A cancelled request: loaded, told, nothing to save.
    {
        caixa::Roteiro r;
        requerimento(40, 1, 7);
        // Situation 7 is cancelled. The request is still loaded so that it can be read, but both
        // buttons that would change it are off.
        abre(j, 40);
        EXPECT_EQ(j->TxtSituacao->text(), "REQ. CANCELADO");
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Requerimento cancelado. Não será permitido alterações!"));
        EXPECT_FALSE(j->CmdDiversos->isEnabled());
        EXPECT_FALSE(j->cmdCancelar->isEnabled());
    }
    // Another family: told, and an empty new request.
    {
        caixa::Roteiro r;
        requerimento(41, 2, 0);
        abre(j, 41);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Este número de requerimento não faz parte da Alteração Cadastral, pois é "
                                       "referente a Pedido de Ligação."));
        // The button is back to inserting and no hold remains, so the number of the other family
        // cannot be saved over by accident.
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_FALSE(j->seguraRequerimento());
    }
    // A second workstation meets the hold until this one lets it go.
    db::Params p = req().params();
    // The second connection uses the same parameters under another tag, which makes it count as a
    // different workstation for the holds.
    p.applicationTag = "OUTRA";
    db::Connection outra(p, "REQUERIM", "CONTAS");
    outra.open();
    db::Reserva deles(outra);
    // Tries to hold request 31 for the second workstation. The result differs by state: an error
    // while this window holds it, true once it is free.
    auto seguraDeles = [&] {
        return deles.segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {31, "202401"});
    };
    {
        caixa::Roteiro r;
        abre(j, 31);
        ASSERT_TRUE(j->seguraRequerimento());
        EXPECT_THROW(seguraDeles(), db::Error);
        // The inactivity timer is fired by hand. It must let the hold go, or a clerk who walked
        // away would block the request for everyone.
        j->TimeOut_Timer();
        EXPECT_TRUE(seguraDeles());
    }
    {
        caixa::Roteiro r;
        // The roles are reversed: the hold taken in the block before is still theirs. Cancel stops
        // the retry, and the window is left as an empty new request without a hold.
        r.responde(caixa::Cancel);
        abre(j, 31);
        ASSERT_GE(r.quantas(), 1);
        EXPECT_TRUE(r.caixas().front().texto.contains("registro bloqueado")) << r.textos().join("|").toStdString();
        EXPECT_FALSE(j->seguraRequerimento());
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    }
    deles.libera();
}

// A saved request goes to the transfer only when nothing is pending.
TEST_F(CargaAltCad, HandOffWaitsForWhatIsPending)
{
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    QStringList repassados;
    // Stands in for the transfer window and records the values it would be given. Nothing is
    // transferred, so the test sees just the decision to hand over.
    registraAcaoValores("frmDadosParaContaseConsumoTransf",
                        [&](const QStringList &v, QWidget *) { repassados << v.join('|'); });
    // The zone ties the customer to the reading route that one of the cases inserts.
    contas().exec("UPDATE Usuario SET quadrante_zona = '5' WHERE cod_ligacao = 7");
    struct Caso {
        const char *nome, *informa, *conta, *os;
        int situacao;
        bool guia, auxLendo, repassa;
    };
    // "A" in the first setting means that the type reports by itself and "N" that it is done by
    // hand. A slip holds the request back until situation 2 and an order until situation 4, each
    // only if the type issues that kind of document.
    const Caso casos[] = {
        {"reported by hand", "N", "N", "N", 0, false, false, false},
        {"nothing pending", "A", "N", "N", 0, false, false, true},
        {"slip not paid", "A", "S", "N", 1, true, false, false},
        {"slip paid", "A", "S", "N", 2, true, false, true},
        {"order not executed", "A", "N", "S", 3, false, false, false},
        {"order executed", "A", "N", "S", 4, false, false, true},
        {"route being read", "A", "N", "N", 0, false, true, false},
    };
    qint32 numero = 60;
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        repassados.clear();
        req().exec("UPDATE Tipo_Requerimento SET Informa_Contas_e_Consumo = ?, emite_Conta = ?, emite_os = ? WHERE "
                   "cod_requerimento = 1",
                   {c.informa, c.conta, c.os});
        requerimento(++numero, 1, c.situacao);
        if (c.guia)
            guia(numero, 1, "0");
        contas().exec("DELETE FROM ROTA_LEITURA");
        // The item and the setting are needed together with the route row for this case: a change
        // of auxiliary services must not reach the accounts while the route is being read.
        j->ChkAlt_ServicoAux->setChecked(c.auxLendo);
        j->config.leituraComImpConta = c.auxLendo ? 1 : 0;
        if (c.auxLendo)
            insere(contas(), "ROTA_LEITURA", {{"quadrante_zona", "5"}, {"sub_quadrante_rota", 1}, {"situacao", "3"}});
        j->AtualizaContaseConsumo(numero, "202401");
        // One hand-over at most, with type, number and reference joined by bars, such as
        // "1|62|202401". Waiting is silent, so no box is expected in either outcome.
        EXPECT_EQ(repassados, c.repassa ? QStringList{QString("1|%1|202401").arg(numero)} : QStringList{}) << c.nome;
        EXPECT_EQ(r.quantas(), 0) << c.nome << r.textos().join(" | ").toStdString();
    }
    caixa::Roteiro r;
    // Request 99 was never inserted. Unlike a request that has to wait, an unknown one is told to
    // the clerk.
    j->AtualizaContaseConsumo(99, "202401");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Erro...! Requerimento não encontrado."));
}

// Three subjects share one window: cancelling a request with and without an administrator, the
// block of debtors when a new request starts, and the warning when the new CPF belongs to a
// debtor.
TEST_F(CargaAltCad, CancelDebtBlockAndCpfWarning)
{
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    // Cancel at once: the request is cancelled and the window reset.
    requerimento(50, 1, 0);
    {
        caixa::Roteiro r;
        abre(j, 50);
        ASSERT_TRUE(j->seguraRequerimento());
        // Two answers are needed: Yes to the question and a text for the reason. Both are set
        // before the click because the boxes open inside it.
        r.responde(caixa::Yes).respondeTexto("DESISTENCIA");
        j->cmdCancelar->click();
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = 50").toInt(), 7)
            << r.textos().join("|").toStdString();
        EXPECT_TRUE(j->Txtnum_Requerimento->text().isEmpty());
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_FALSE(j->seguraRequerimento());
    }
    // With an administrator required, nothing changes until one signs in.
    requerimento(51, 1, 0);
    // Switches on the rule that an administrator has to confirm a cancellation. It is set after
    // the first cancellation, which ran without one.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 11, "S");
    {
        caixa::Roteiro r;
        abre(j, 51);
        r.responde(caixa::Yes).respondeTexto("DESISTENCIA");
        j->cmdCancelar->click();
        // The clerk has already confirmed and given a reason, but the request is unchanged and
        // still on the screen. The cancellation is waiting for the sign-in.
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = 51").toInt(), 0);
        EXPECT_FALSE(j->Txtnum_Requerimento->text().isEmpty());
        // The sign-in releases the waiting operation by the window's name, and the cancellation
        // then runs without being asked for again.
        EXPECT_TRUE(liberaOperacao("FrmAlteracaoCadastral_Integ", "ADMIN"));
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = 51").toInt(), 7)
            << r.textos().join("|").toStdString();
    }
    {
        caixa::Roteiro r;
        j->cmdCancelar->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Requerimento não informado...!"));
    }

    // The debt block needs a type that refuses debtors and a CPF with
    // overdue bills.
    const QDateTime vencida(QDate::currentDate().addDays(-40), QTime(0, 0));
    // The overdue bill belongs to connection 8, not to the customer on the screen. A due date
    // forty days back stays overdue whenever the test is run.
    insere(contas(), "ESPELHO_CONTA", {{"cod_ligacao", 8}, {"data_ref", "202312"}, {"situacao", "0"},
                                       {"dt_prorrog", vencida}});
    insere(contas(), "Usuario", {{"Cod_ligacao", 8}, {"dv_ligacao", 2}, {"Nome", "MARIA DEVEDORA"}, {"situacao", "A"},
                                 {"doc_cic", "12345678909"}});
    req().exec("UPDATE Tipo_Requerimento SET bloqueia_com_debito = 'S' WHERE cod_requerimento = 1");
    struct Bloqueio {
        const char *cpf;
        bool bloqueia;
    };
    // Customer 7 has no debt of its own. With an empty CPF nothing links it to the debtor; with
    // the CPF of connection 8 the debt of that connection blocks it.
    for (const Bloqueio &b : {Bloqueio{"", false}, Bloqueio{"12345678909", true}}) {
        caixa::Roteiro r;
        j->CmdLimparTela_Click();
        contas().exec("UPDATE Usuario SET doc_cic = ? WHERE cod_ligacao = 7", {b.cpf});
        j->CmbTipo_Alteracao->setCurrentIndex(0);
        j->SaiDoCampo(j->CmbTipo_Alteracao);
        // An assertion, because the block is expected to set the type back to zero. If it were
        // zero already, the last expectation would prove nothing.
        ASSERT_NE(j->tipoReq.codigo, 0);
        j->TxtCod_Ligacao->setText("7");
        // The box is expected straight after the connection is typed; no lookup is called. The
        // block comes before the customer's data is of any use.
        EXPECT_EQ(r.quantas(), b.bloqueia ? 1 : 0) << b.cpf << r.textos().join("|").toStdString();
        if (b.bloqueia) {
            EXPECT_EQ(r.ultima().texto, u8("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"));
            EXPECT_EQ(j->tipoReq.codigo, 0);
        }
    }
    req().exec("UPDATE Tipo_Requerimento SET bloqueia_com_debito = 'N'");
    contas().exec("UPDATE Usuario SET doc_cic = '' WHERE cod_ligacao = 7");

    // The CPF warning: not for the requester's own CPF; No stops the save,
    // Yes is audited inside the save's transaction.
    j = abreVerif();
    ASSERT_TRUE(j);
    j->vDataCorteDebito = QDate::currentDate();
    j->ChkAlt_Doc_CIC->setChecked(true);
    // The new CPF has punctuation and the requester's has none. They must still be recognised as
    // the same, so the comparison goes by the digits.
    j->MskDoc_CIC_Alt->setText("123.456.789-09");
    j->MskDoc_CIC->setText("12345678909");
    {
        caixa::Roteiro r;
        j->VerificaDebitosCPF();
        EXPECT_EQ(r.quantas(), 0);
    }
    // With the requester's own CPF gone, the number counts as somebody else's, and the debtor's
    // name and connection 00008-2 appear in the question.
    j->MskDoc_CIC->clear();
    const QString pergunta = u8("Atenção!!!\rO CPF informado pertence ao usuário MARIA DEVEDORA (00008-2) e possui "
                                "débitos em atraso.\r\rDeseja prosseguir?");
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        // The refusal is passed on through this flag, so it starts out clear. A save reads it to
        // know that it has to stop.
        j->vErroGravacao = false;
        j->VerificaDebitosCPF();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, pergunta);
        EXPECT_TRUE(j->vErroGravacao);
    }
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        j->vErroGravacao = false;
        j->VerificaDebitosCPF();
        EXPECT_FALSE(j->vErroGravacao);
        {
            db::Transaction t(req());
            // The Yes is not written when it is given but here, in the save's transaction. Without
            // a commit the audit goes with everything else.
            altcadinteg::AuditaCPF(req(), j->TxtCod_Ligacao->text(), j->contextoInsercao());
        }
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '122'").toInt(), 0)
            << "a save given up leaves no audit";
        // The question is answered again before the second attempt, as it would be in a new save.
        // The one row found afterwards then belongs to the committed transaction.
        j->VerificaDebitosCPF();
        {
            db::Transaction t(req());
            altcadinteg::AuditaCPF(req(), j->TxtCod_Ligacao->text(), j->contextoInsercao());
            t.commit();
        }
        const db::Rows a = contas().query("SELECT * FROM auditoria WHERE operacao = '122'");
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a.front().text("AltCad_CampoModif").trimmed().toLower(), "doc_cpf");
        EXPECT_EQ(a.front().text("AltCad_Novo").trimmed(), "123.456.789-09");
        EXPECT_EQ(a.front().integer("Cod_Ligacao"), 7);
    }

    // Only an unpaid bill past its due date warns: a paid old bill and an
    // unpaid one not yet due must stay out, for the warning and the block.
    struct Conta {
        const char *situacao;
        int dias; // due date from today
        bool avisa;
    };
    insere(contas(), "Usuario", {{"Cod_ligacao", 9}, {"dv_ligacao", 3}, {"Nome", "JOSE EM DIA"}, {"situacao", "A"},
                                 {"doc_cic", "98765432100"}});
    j->MskDoc_CIC_Alt->setText("987.654.321-00");
    // Each bill misses or meets the two conditions: paid and old, open and not yet due, open and
    // overdue. Only the last of them warns.
    for (const Conta &k : {Conta{"1", -40, false}, Conta{"0", 5, false}, Conta{"0", -40, true}}) {
        contas().exec("DELETE FROM ESPELHO_CONTA WHERE cod_ligacao = 9");
        insere(contas(), "ESPELHO_CONTA", {{"cod_ligacao", 9}, {"data_ref", "202312"}, {"situacao", k.situacao},
                                           {"dt_prorrog", QDateTime(QDate::currentDate().addDays(k.dias), {})}});
        caixa::Roteiro r;
        r.responde(caixa::No);
        j->vErroGravacao = false;
        j->VerificaDebitosCPF();
        EXPECT_EQ(r.quantas(), k.avisa ? 1 : 0) << k.situacao << " " << k.dias;
        EXPECT_EQ(j->vErroGravacao, k.avisa) << k.situacao << " " << k.dias;
        // The function behind the block is asked about the same bill, so that the warning and the
        // block cannot come to disagree on what overdue means.
        EXPECT_EQ(Verifica_DebitosCPF(9, "98765432100"), k.avisa) << k.situacao << " " << k.dias;
    }
}

// The update's audit: one row per request column that changed, one time
// stamp for the update, nothing when nothing changed.
TEST_F(CargaAltCad, UpdateAuditNamesTheChangedColumns)
{
    caixa::Roteiro r;
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    j->MskDoc_CIC->setText("12345678909");
    escreve(j, {1});
    ASSERT_FALSE(j->vErroGravacao);
    // One complete update: load, change, write, compare, commit. It returns the audit rows as
    // "column|old|new|time" and deletes them, so each call reports its own changes.
    auto atualiza = [&](const std::function<void()> &muda) {
        j->CmdLimparTela_Click();
        abre(j, 15);
        EXPECT_TRUE(j->seguraRequerimento());
        muda();
        {
            // Ended before the hold lets its connection go.
            db::Connection &c = j->conexaoDaCarga();
            db::Transaction t(c);
            j->Atualiza_campos(c, 1, 0, QString());
            // The comparison runs after the row is written and in the same transaction, so the
            // audit is kept or lost together with the change it describes.
            j->Checa_Modificacoes(c);
            t.commit();
        }
        // Ends the hold. The transaction lives on the hold's connection, which is why the inner
        // block closes it first.
        j->confirmaCarga();
        QStringList out;
        for (const db::Row &a : contas().query("SELECT * FROM auditoria WHERE operacao = 6 ORDER BY AltCad_CampoModif"))
            out << a.text("AltCad_CampoModif") + "|" + a.text("AltCad_Antigo").trimmed() + "|" +
                       a.text("AltCad_Novo").trimmed() + "|" + a.dateTime("Data_operacao").toString("hh:mm:ss");
        contas().exec("DELETE FROM auditoria");
        return out;
    };
    // A save without a change still writes the row. The audit must compare values, not writes, and
    // stay empty.
    EXPECT_EQ(atualiza([] {}), QStringList{});
    const QStringList cpf = atualiza([&] { j->MskDoc_CIC->setText("98765432100"); });
    ASSERT_EQ(cpf.size(), 1);
    EXPECT_TRUE(cpf[0].startsWith("doc_CPF|123.456.789-09|987.654.321-00|")) << cpf[0].toStdString();
    const QStringList dois = atualiza([&] {
        j->TxtNome_requerente->setText("MARIA");
        j->mskTelefone->setText("1133335555");
    });
    ASSERT_EQ(dois.size(), 2);
    EXPECT_TRUE(dois[0].startsWith("nome_requerente|JOSE|MARIA|")) << dois[0].toStdString();
    EXPECT_TRUE(dois[1].startsWith("telefone||1133335555|") || dois[1].startsWith("telefone| |1133335555|"))
        << dois[1].toStdString();
    // The fourth field is the time. Equal times mark the two rows as parts of one update, even if
    // the clock moved on between writing them.
    EXPECT_EQ(dois[0].section('|', 3), dois[1].section('|', 3)) << "one time stamp";
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// The budget of a reopened request saved over: a request of 90,00 and
// 30,00 in three slips from 15/01/2024, loaded and changed as each case
// says, then Atualiza_Orcamento inside the hold's transaction.
class OrcamentoAltCad : public CargaAltCad {
protected:
    // Services 100 and 200 are registered here with their full settings. The budget helper inserts
    // a service only if it is not there yet, so these rows stay and the load finds what it needs.
    void SetUp() override
    {
        CargaAltCad::SetUp();
        ASSERT_TRUE(preenchida());
        // One slip per instalment.
        req().exec("UPDATE Tipo_Requerimento SET emite_Conta = 'B' WHERE cod_requerimento = 1");
        for (int cod : {100, 200})
            insere(req(), "Servico",
                   {{"cod_servico", cod}, {"nome_servico", QString("S%1").arg(cod)}, {"tipo", "S"},
                    {"converte_hora", "N"}, {"vl_fixo", "1"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    }
    // Saves request `numero` with the lines given, then loads it again.
    JanelaVerif *salva(qint32 numero, const QVector<std::tuple<int, const char *, const char *>> &linhas,
                       const char *aPagar, const char *entrada, const std::function<void()> &antesDaCarga = {})
    {
        // The register is already filled by SetUp, so just the window is opened again. Number,
        // reference and date are then set as for a first save.
        JanelaVerif *j = abreVerif();
        j->vNumRequerimento = numero;
        j->vRefRequerimento = "202401";
        j->MskData_Requerimento->setText("10/01/2024");
        // The slip index and the list are reset so that the slips of every saved request start at
        // 1.
        j->vIndiceGuia = 0;
        j->vGuiasGravadas.clear();
        cobra(j, u8("Cobrança imediata/parcelada"), linhas, aPagar, entrada, "3", "15/01/2024");
        escreve(j, {1, 2, 4, 5});
        EXPECT_FALSE(j->vErroGravacao);
        req().exec("UPDATE Requerimento SET situacao = 1 WHERE num_requerimento = ?", {numero});
        // Runs after the save and before the load. Payments or foreign rows put in here are
        // therefore part of what the window finds, as if they had happened between two working
        // days.
        if (antesDaCarga)
            antesDaCarga();
        j->CmdLimparTela_Click();
        abre(j, numero);
        EXPECT_TRUE(j->seguraRequerimento());
        return j;
    }
    // Atualiza_Orcamento in the update's transaction; kept when `confirma`.
    bool atualizaOrc(JanelaVerif *j, bool confirma = true)
    {
        // The update must go through the connection that holds the request. The reference is taken
        // before the hold is confirmed, and it is not used after that.
        db::Connection &c = j->conexaoDaCarga();
        {
            db::Transaction t(c);
            j->vErroGravacao = false;
            j->Atualiza_Orcamento(c);
            // The error flag decides along with `confirma`. A failed write is never committed,
            // even when the test asked to keep it.
            if (confirma && !j->vErroGravacao)
                t.commit();
        }
        j->falhas_.relata();
        // The hold is confirmed when the update was kept. In the other case clearing the screen is
        // what ends it.
        if (confirma && !j->vErroGravacao)
            j->confirmaCarga();
        j->CmdLimparTela_Click();
        return !j->vErroGravacao;
    }
    // takeItem removes the line from the list and hands its ownership to the caller, hence the
    // delete. The code is read from the line's text by the same parser the window uses.
    static void removeLinha(JanelaVerif *j, qint64 codigo)
    {
        for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
            if (altcad::LeLinhaOrc(j->LstServicos_e_Materiais->item(i)->text()).codigo == codigo)
                delete j->LstServicos_e_Materiais->takeItem(i);
    }
    static QString v2(const QVariant &v)
    {
        return QString::number(db::Dinheiro::deVariant(v).paraBanco().toDouble(), 'f', 2);
    }
    // Each budget row as "service total first later": the full value, the share of the first
    // instalment and the share of each later one.
    QStringList orcamentoDe(qint32 num)
    {
        QStringList out;
        for (const db::Row &o : req().query("SELECT * FROM Orcamento WHERE num_requerimento = ? ORDER BY "
                                            "cod_servico_e_outros",
                                            {num}))
            out << QString("%1 %2 %3 %4")
                       .arg(o.integer("cod_servico_e_outros"))
                       .arg(v2(o.value("valor")), v2(o.value("Valor_PrimeiraParc")), v2(o.value("valor_parcelado")));
        return out;
    }
    // Situations of the bill lines by slip, e.g. "1:EE 4:22".
    QString linhasDe(qint32 num)
    {
        // The map keeps the slips in index order and gathers one letter for each bill line. "1:EE"
        // is slip 1 with two lines, both reversed.
        QMap<qint64, QString> porGuia;
        for (const db::Row &f : req().query("SELECT indice, situacao FROM Faturamento WHERE num_requerimento = ? "
                                            "ORDER BY indice, cod_servico",
                                            {num}))
            porGuia[f.integer("indice")] += f.text("situacao");
        QStringList out;
        for (auto it = porGuia.cbegin(); it != porGuia.cend(); ++it)
            out << QString("%1:%2").arg(it.key()).arg(it.value());
        return out.join(' ');
    }
    int conta(const QString &tabela, qint32 num)
    {
        return req().scalar("SELECT COUNT(*) FROM " + tabela + " WHERE num_requerimento = ?", {num}).toInt();
    }
};

TEST_F(OrcamentoAltCad, BudgetChangesReverseAndReissueTheSlips)
{
    const QString imediata = u8("Cobrança imediata/parcelada");
    // The starting budget: 90,00 and 30,00 with an entry of 40,00. A third of each falls on every
    // instalment, 30,00 and 10,00, so each slip comes to 40,00.
    const QStringList base{"100 90.00 30.00 30.00", "200 30.00 10.00 10.00"};
    const QStringList guiasBase{"1 40.00 15/01/2024", "2 40.00 15/02/2024", "3 40.00 15/03/2024"};
    struct Caso {
        const char *nome;
        std::function<void(JanelaVerif *)> muda;
        QStringList orcamento, guias;
        QString linhas;
        int estornos, inclusoes;
    };
    // A budget change never edits an issued slip: the old slips go to zero and new ones follow
    // from index 4. With two instalments the entry stays 40,00 and the rest, 80,00, falls on the
    // second. Reversals count lines, three slips with two services making 6; inclusions count the
    // new lines, 2 slips with 2 services making 4.
    const Caso casos[] = {
        {"nothing changed", [](JanelaVerif *) {}, base, guiasBase, "1:11 2:11 3:11", 0, 0},
        {"a service removed",
         [](JanelaVerif *j) {
             removeLinha(j, 200);
             j->TxtValor_a_pagar->setText("90,00");
             j->TxtValorEntrada->setText("30,00");
         },
         {"100 90.00 30.00 30.00"},
         {"1 0.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024", "4 30.00 15/01/2024", "5 30.00 15/02/2024",
          "6 30.00 15/03/2024"},
         "1:EE 2:EE 3:EE 4:2 5:2 6:2",
         6,
         3},
        {"the instalments only",
         [](JanelaVerif *j) { j->TxtParcelas->setText("002"); },
         {"100 90.00 30.00 60.00", "200 30.00 10.00 20.00"},
         {"1 0.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024", "4 40.00 15/01/2024", "5 80.00 15/02/2024"},
         "1:EE 2:EE 3:EE 4:22 5:22",
         6,
         4},
        {"no instalments",
         [](JanelaVerif *j) { j->TxtParcelas->setText("000"); },
         {"100 90.00 0.00 0.00", "200 30.00 0.00 0.00"},
         {"1 0.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024"},
         "1:EE 2:EE 3:EE",
         6,
         0},
        {"charged at the accounts",
         [](JanelaVerif *j) {
             const QString fora = u8("Cobrança efetuada no Ruvado v Eroriza");
             if (j->CmbTipo_Cobranca->findText(fora) < 0)
                 j->CmbTipo_Cobranca->addItem(fora);
             j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(fora));
         },
         {},
         {"1 0.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024"},
         "1:EE 2:EE 3:EE",
         6,
         0},
    };
    qint32 numero = 100;
    // Every case saves and loads a request of its own, numbered from 101, so the rows of one case
    // cannot affect the counts of another.
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        JanelaVerif *j = salva(++numero, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00");
        ASSERT_EQ(j->CmbTipo_Cobranca->currentText(), imediata) << c.nome;
        c.muda(j);
        ASSERT_TRUE(atualizaOrc(j)) << c.nome << r.textos().join(" | ").toStdString();
        // An empty list means that the budget is not compared, not that it has to be empty. The
        // charge at the accounts uses this.
        if (!c.orcamento.isEmpty()) {
            EXPECT_EQ(orcamentoDe(numero), c.orcamento) << c.nome;
        }
        EXPECT_EQ(guiasDe(numero), c.guias) << c.nome;
        EXPECT_EQ(linhasDe(numero), c.linhas) << c.nome;
        EXPECT_EQ(conta("Estorno", numero), c.estornos) << c.nome;
        EXPECT_EQ(conta("Inclusao", numero), c.inclusoes) << c.nome;
        EXPECT_EQ(r.quantas(), 0) << c.nome << r.textos().join(" | ").toStdString();
    }
    // The groups: one number for the lines of one call, the request's next.
    const db::Rows e = req().query("SELECT DISTINCT grupo, motivo, id_operador, data_proc FROM Estorno WHERE "
                                   "num_requerimento = 102");
    // Request 102 is the case with the removed service. Its six reversal lines agree in group,
    // reason, operator and month, so DISTINCT leaves one row.
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e.front().integer("grupo"), 1);
    EXPECT_EQ(e.front().text("motivo").trimmed(), u8("MODIF. DO ORÇAM."));
    // The column takes ten characters, so the operator OPERADOR01XYZ is cut to OPERADOR01.
    EXPECT_EQ(e.front().text("id_operador").trimmed(), "OPERADOR01");
    EXPECT_EQ(e.front().text("data_proc").trimmed(), "202401"); // the month after the last closing
    // Changing only the charge type also reverses and reissues: one slip
    // of the first-instalment shares.
    caixa::Roteiro r;
    JanelaVerif *j = salva(110, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00");
    // Lines, total and instalments stay as they were; the charge type is the one difference. It
    // must be enough to count as a change of the budget.
    j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Cobrança imediata e OS parcelada")));
    ASSERT_TRUE(atualizaOrc(j));
    const QStringList g = guiasDe(110);
    ASSERT_EQ(g.size(), 4);
    EXPECT_TRUE(g[3].startsWith("4 ")) << g[3].toStdString();
    EXPECT_EQ(g[3].section(' ', 1, 1),
              v2(req().scalar("SELECT SUM(Valor_PrimeiraParc) FROM Orcamento WHERE num_requerimento = 110")));
    // The three old slips with two lines each are reversed, and the fourth slip takes their place.
    EXPECT_EQ(conta("Estorno", 110), 6);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// A service partly paid: its instalment share is cut by the paid amount
// over the instalments, and the last new slip does not charge it again.
TEST_F(OrcamentoAltCad, APaidShareComesOffTheLaterInstalments)
{
    caixa::Roteiro r;
    // The first of three slips of 60,00 is marked as paid before the load, on the slip and on its
    // bill line. The load adds this up to the paid 60,00.
    JanelaVerif *j = salva(120, {{100, "180,00", ""}}, "180,00", "60,00", [this] {
        req().exec("UPDATE Espelho_conta SET situacao = 'B' WHERE num_requerimento = 120 AND indice = 1");
        req().exec("UPDATE Faturamento SET situacao = 'B' WHERE num_requerimento = 120 AND indice = 1");
    });
    EXPECT_EQ(j->vValorPago, *requests::LeValor("60,00"));
    EXPECT_EQ(orcamentoDe(120), QStringList{"100 180.00 60.00 60.00"});
    ASSERT_TRUE(atualizaOrc(j)) << r.textos().join(" | ").toStdString();
    // The paid 60,00 divided by the three instalments is 20,00, so the later share falls from
    // 60,00 to 40,00. Nothing was changed on the screen: the payment alone sets the new division
    // off.
    EXPECT_EQ(orcamentoDe(120), QStringList{"100 180.00 60.00 40.00"});
    EXPECT_EQ(guiasDe(120), (QStringList{"1 60.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024",
                                         "4 60.00 15/01/2024", "5 40.00 15/02/2024", "6 40.00 15/03/2024"}));
    // The paid slip keeps its mark and its value. Only the two open ones are reversed, which gives
    // two reversal rows.
    EXPECT_EQ(linhasDe(120), "1:B 2:E 3:E 4:2 5:2 6:2");
    EXPECT_EQ(conta("Estorno", 120), 2);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// A new first due date: the slips with a value follow it month by month,
// a weekend moved to Monday; a paid slip keeps its date and codes.
TEST_F(OrcamentoAltCad, ANewFirstDueDateReDatesTheOpenSlips)
{
    caixa::Roteiro r;
    JanelaVerif *j = salva(130, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00", [this] {
        // Situation D is treated as paid here. The slip lies between two open ones, so the dates
        // have to skip it without losing count.
        req().exec("UPDATE Espelho_conta SET situacao = 'D' WHERE num_requerimento = 130 AND indice = 2");
    });
    auto codigos = [this](int indice) {
        const db::Row g = req().query("SELECT numCodBarras, numCodBarrasImpressao FROM Espelho_conta WHERE "
                                      "num_requerimento = 130 AND indice = ?",
                                      {indice})
                              .front();
        return g.text("numCodBarras") + "|" + g.text("numCodBarrasImpressao");
    };
    const QString pagoAntes = codigos(2);
    j->MskDt_venc->setText("10/03/2024"); // a Sunday
    ASSERT_TRUE(atualizaOrc(j)) << r.textos().join(" | ").toStdString();
    // The first slip moves from Sunday to Monday 11/03. The third is two months after the date
    // typed, 10/05, although the second kept 15/02: the position of a slip decides its month, not
    // the date of the one before.
    EXPECT_EQ(guiasDe(130), (QStringList{"1 40.00 11/03/2024", "2 40.00 15/02/2024", "3 40.00 10/05/2024"}));
    EXPECT_EQ(codigos(2), pagoAntes);
    // The codes contain the due date, so an open slip with a new date has to get new codes. This
    // makes sure that they were not left empty.
    EXPECT_FALSE(codigos(3).startsWith('|'));
    EXPECT_EQ(conta("Estorno", 130), 0) << "the budget did not change";
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
}

// The slip writer refusing ends the update with the flag; rolled back,
// the request keeps its budget and slips.
TEST_F(OrcamentoAltCad, AFailedSlipWriteLeavesTheRequestAsItWas)
{
    caixa::Roteiro r;
    JanelaVerif *j = salva(140, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00", [this] {
        // The bill line takes slip index 4, the first index the replacements would use. The
        // reversal of the old slips succeeds and the writer then stops at the new ones.
        insere(req(), "Faturamento", {{"num_requerimento", 140}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                      {"indice", 4}, {"cod_servico", 100}, {"valor", 1}, {"situacao", "X"}});
    });
    removeLinha(j, 200);
    j->TxtValor_a_pagar->setText("90,00");
    j->TxtValorEntrada->setText("30,00");
    // Nothing is committed in this call. The failure is still reported, once, after the
    // transaction has ended.
    EXPECT_FALSE(atualizaOrc(j, false));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
    EXPECT_EQ(orcamentoDe(140), (QStringList{"100 90.00 30.00 30.00", "200 30.00 10.00 10.00"}));
    EXPECT_EQ(guiasDe(140), (QStringList{"1 40.00 15/01/2024", "2 40.00 15/02/2024", "3 40.00 15/03/2024"}));
    EXPECT_EQ(conta("Estorno", 140), 0);
}

// Loads of what the writer's requests may hold besides the plain items: a
// request whose slips went to active debt, an inactive type, item 41 with
// only a date, item 90 into the additional-data grid, and a customer the
// chosen type would block for debts.
TEST_F(CargaAltCad, DebtInactiveTypeAndLaterItems)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 168, "SIM");
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    // The layout gives inscricao_estadual the first place and ligacao_clandestina the second. The
    // stored text further down names them the other way round, which separates the order of the
    // grid from the order of the text.
    for (const auto &[indice, campo, tipo] :
         {std::tuple{1, "inscricao_estadual", "Texto"}, std::tuple{2, "ligacao_clandestina", "Sim/Não"}})
        insere(contas(), "DadosAdicionaisUsuarioLayout",
               {{"Indice", indice}, {"Campo", campo}, {"TituloCampo", campo}, {"TipoDados", u8(tipo)},
                {"Editavel", "S"}, {"AceitaVlrDupl", "N"}, {"OrdemVisualizacao", indice}, {"Tamanho", 10}});
    JanelaVerif *j = preenchida();
    ASSERT_TRUE(j);
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 3}, {"tipo", 0}, {"situacao", "I"},
                                        {"Descricao", "ANTIGO"}, {"emite_Conta", "N"}, {"emite_os", "N"}});
    // The inactive type is not among the choices for a new request. The load has to add it to show
    // the request that uses it.
    ASSERT_EQ(j->CmbTipo_Alteracao->findText("ANTIGO"), -1);
    // Puts a change row straight into the table. This allows texts that the window itself would
    // not write for the present customer.
    auto item = [this](qint32 numero, int codigo, const QString &valor) {
        insere(req(), "Requerimento_AltCad", {{"num_requerimento", numero}, {"data_ref_requerimento", "202401"},
                                              {"Tipo_AltCad", codigo}, {"alteracao", valor}});
    };

    caixa::Roteiro r;
    requerimento(71, 1, 0);
    // Loaded first to learn what kind of connection the customer's own data shows. The later
    // request must leave that kind as it is.
    abre(j, 71);
    const QString ligacaoDoCliente = j->CmbLigacao->currentText();
    EXPECT_FALSE(j->ChkAlt_Ligacao->isChecked());

    // Finished, its only slip in active debt; a type no longer offered.
    requerimento(70, 3, 6);
    req().exec("UPDATE Requerimento SET Tipo_Cobranca = 2 WHERE num_requerimento = 70");
    // The slip's situation Z together with the entry in the debt table makes the request appear as
    // inscribed in active debt.
    insere(req(), "Espelho_conta", {{"num_requerimento", 70}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                    {"indice", 1}, {"valor", 10}, {"situacao", "Z"},
                                    {"dt_venc", QDateTime(QDate(2024, 2, 1), QTime(0, 0))}});
    insere(contas(), "DA_DividaAtiva",
           {{"Num_DivAtiva", 1}, {"Cod_ligacao", 7}, {"situacao", "020"}, {"Inscr_data_proc", "202402"}});
    item(70, 41, "31/12/2025");
    item(70, 90, u8("{ligacao_clandestina#SIM$NÃO}{inscricao_estadual#ISENTA$ABC}"));
    abre(j, 70);
    EXPECT_EQ(j->TxtSituacao->text(), u8("REQ. FINALIZADO (INSCRITO DÍV. ATIVA)"));
    EXPECT_EQ(j->CmbTipo_Alteracao->currentText(), "ANTIGO");
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança imediata e OS parcelada"));
    EXPECT_TRUE(j->ChkAlt_Ligacao->isChecked());
    EXPECT_EQ(j->MskDataExpiracao->text(), "31/12/2025");
    EXPECT_EQ(j->CmbLigacao->currentText(), ligacaoDoCliente) << "a date alone keeps the kind";
    QTableWidget *g = j->gradeDadosAdicionais;
    ASSERT_EQ(g->rowCount(), 2);
    // Column 2 is the mark, 3 the new value and 5 the previous one.
    auto celulas = [g](int linha) {
        return QStringList{g->item(linha, 2)->text(), g->item(linha, 3)->text(), g->item(linha, 5)->text()};
    };
    EXPECT_EQ(celulas(0), (QStringList{"x", "ISENTA", "ABC"}));
    // A yes/no field is shown as a ticked or empty box drawn with a symbol font: SIM becomes "þ"
    // and NÃO becomes "q".
    EXPECT_EQ(celulas(1), (QStringList{"x", u8("þ"), "q"}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();

    // The type chosen for a new request blocks debtors; a saved request of
    // that customer still loads whole, held for its update.
    req().exec("UPDATE Tipo_Requerimento SET bloqueia_com_debito = 'S'");
    contas().exec("UPDATE Usuario SET doc_cic = '12345678909' WHERE cod_ligacao = 7");
    insere(contas(), "ESPELHO_CONTA", {{"cod_ligacao", 7}, {"data_ref", "202312"}, {"situacao", "0"},
                                       {"dt_prorrog", QDateTime(QDate::currentDate().addDays(-40), QTime(0, 0))}});
    // The window is opened after the customer came into debt, and filling in a new request meets
    // the block. The helper carries on regardless, so the box count is checked afterwards.
    j = abreVerif();
    ASSERT_TRUE(j);
    ASSERT_GE(r.quantas(), 1);
    EXPECT_EQ(r.caixas().front().texto,
              u8("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"))
        << "a new request is blocked as before";
    // The block set the type to zero, so it is chosen again. The load below then starts with a
    // type that would refuse this customer.
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbTipo_Alteracao);
    ASSERT_NE(j->tipoReq.codigo, 0);
    r.limpa();
    requerimento(72, 1, 0);
    abre(j, 72);
    // A saved request was accepted earlier, and its customer's debts must not keep it from being
    // opened. Not even a notice is expected.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
    EXPECT_TRUE(j->seguraRequerimento());
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->CmbTipo_Alteracao->currentText(), "ALTERACAO");
}

// The save button of the integrated window: inserts and updates as the
// clerk runs them, every box answered by the script.
class SalvaAltCad : public OrcamentoAltCad {
protected:
    // Sets the request counter to 20, so the first save of every test draws 21. The tests of this
    // group count on that number.
    void SetUp() override
    {
        OrcamentoAltCad::SetUp();
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 20 WHERE indice = 1");
        // An UPDATE that matches no row succeeds without doing anything. Reading the counter back
        // makes sure that the row is there.
        ASSERT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toInt(), 20);
    }
    // A new request on the window: the customer's name changed.
    JanelaVerif *novo()
    {
        JanelaVerif *j = abreVerif();
        if (j) {
            j->ChkAlt_Nome->setChecked(true);
            j->TxtAlt_Nome->setText("JOSE DA SILVA");
        }
        return j;
    }
    // Print questions take `impressao`; any other question Yes.
    static void respostas(caixa::Roteiro &r, int impressao = caixa::Cancel)
    {
        // The handler answers boxes by their title while they are being shown. It keeps a
        // reference to the script, so the script must live as long as boxes can appear; the answer
        // itself is copied.
        r.aoMostrar([&r, impressao](const caixa::Registro &b) {
            if (b.titulo == u8("Controle de Impressão"))
                r.responde(impressao);
        });
    }
    // Runs a count or reads a single number from the requests database. No row reads as zero, so
    // tests that need the row itself query it in full.
    int contaReq(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b).toInt(); }
    int auditorias(const char *operacao)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = ?", {operacao}).toInt();
    }
};

TEST_F(SalvaAltCad, InsertsOfEachChargeType)
{
    const QString imediata = u8("Cobrança imediata/parcelada");
    struct Caso {
        const char *nome;
        QString cobranca;
        bool linha;
        const char *aPagar;
        int situacao, guias;
        QStringList perguntas;
    };
    const QString conta = u8("Deseja enviar a CONTA direto para a impressora?");
    // The situation becomes 1 when slips were issued and stays 0 otherwise. The question about
    // printing follows the same rule: without slips there is nothing to print.
    const Caso casos[] = {
        {"immediate in three", imediata, true, "90,00", 1, 3, {conta}},
        {"without charge", u8("Sem cobrança"), false, "", 0, 0, {}},
        {"immediate with nothing to pay", imediata, false, "0,00", 0, 0, {}},
        {"charged at the accounts", u8("Cobrança efetuada no Ruvado v Eroriza"), true, "90,00", 0, 0, {}},
    };
    qint32 numero = 20;
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        cobra(j, c.cobranca, c.linha ? QVector<std::tuple<int, const char *, const char *>>{{100, "90,00", ""}}
                                     : QVector<std::tuple<int, const char *, const char *>>{},
              c.aPagar, "30,00", "3", "15/01/2024");
        j->CmdDiversos->click();
        // The number rises by one for each save, also for requests without a charge. It is
        // compared with the counter after the last case.
        ++numero;
        EXPECT_EQ(r.textos(), c.perguntas) << c.nome;
        const db::Rows q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND "
                                       "data_ref_requerimento = '202401'",
                                       {numero});
        ASSERT_EQ(q.size(), 1) << c.nome;
        EXPECT_EQ(q.front().integer("Situacao"), c.situacao) << c.nome;
        EXPECT_EQ(q.front().text("possui_ligacao"), "S");
        EXPECT_EQ(q.front().text("id_operador").trimmed(), "OPERADOR01XYZ");
        // The check digit is computed over five digits of the number and the month before the
        // year: for 21 that is "00021012024", although the reference is stored as 202401.
        EXPECT_EQ(q.front().integer("dv_requerimento"),
                  Calcula_DVGuia(QString("%1").arg(numero, 5, 10, QChar('0')) + "012024"));
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = ?", {numero}), c.guias)
            << c.nome;
        EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = ? AND "
                               "tipo_altcad = 1",
                               {numero})
                      .toString(),
                  "JOSE DA SILVA");
        // The audit text starts with the request number as shown on the screen, which ties the row
        // to this very save.
        const db::Rows a = contas().query("SELECT * FROM auditoria WHERE operacao = '5' AND Auditoria LIKE ?",
                                          {ligacao::NumeroMostrado(numero, "202401") + "%"});
        EXPECT_EQ(a.size(), 1) << c.nome;
        // The window ends as an empty new request.
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
        // The title keeps the last number after the screen is cleared. It is the one place where
        // the clerk can still read it, with its check digit.
        EXPECT_EQ(j->windowTitle(), u8("Alteração cadastral    (último gerado: ") +
                                        QString("%1.012024-").arg(numero, 5, 10, QChar('0')) +
                                        QString::number(q.front().integer("dv_requerimento")) + ")");
    }
    EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), numero);
}

// What stops a save: each leaves nothing on either database; the early
// ones keep the screen, the later ones reset it.
TEST_F(SalvaAltCad, RefusalsAndFailuresLeaveNothing)
{
    // Looks at everything a save of number 21 could leave behind, including the audit and the
    // counter. The counter back at 20 means that the drawn number can be used again.
    auto nadaGravado = [this](const char *caso) {
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 21"), 0) << caso;
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 21"), 0) << caso;
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 21"), 0) << caso;
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento_AltCad WHERE num_requerimento = 21"), 0) << caso;
        EXPECT_EQ(auditorias("5"), 0) << caso;
        EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 20) << caso;
    };
    const QVector<std::tuple<int, const char *, const char *>> linha{{100, "90,00", ""}};
    {
        caixa::Roteiro r;
        JanelaVerif *j = novo();
        // A budget line contradicts the choice of no charge. The refusal shows the budget page and
        // comes before any number is drawn.
        cobra(j, u8("SEM COBRANÇA"), linha, "90,00", "30,00", "3", "15/01/2024");
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção! Existem serviços com cobrança lançados")));
        EXPECT_EQ(j->tabela->currentIndex(), 6);
        nadaGravado("no charge with services");
    }
    {
        // The same street and number asked for before: No keeps the screen.
        req().exec("UPDATE Tipo_Requerimento SET verificaReqLograd = 'S'");
        requerimento(5, 1, 0);
        // An undated one at the same address is not "the latest" on either backend.
        requerimento(6, 1, 0);
        req().exec("UPDATE Requerimento SET data_requerimento = NULL WHERE num_requerimento = 6");
        // Both requests get the address of the new one: street 42 and number 0, the value the
        // check gives to a blank house number.
        req().exec("UPDATE Requerimento SET end_requerente = 42, end_num_requerente = 0 WHERE num_requerimento IN (5, 6)");
        caixa::Roteiro r;
        r.aoMostrar([&r](const caixa::Registro &b) {
            if (b.texto.contains("mesmo requerimento"))
                r.responde(caixa::No);
        });
        JanelaVerif *j = novo();
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1) << r.textos().join(" | ").toStdString();
        // The day in the question is that of request 5. The undated request 6 has the higher
        // number but must not be taken for the latest.
        EXPECT_EQ(r.ultima().texto,
                  u8("Atenção...! Existe um mesmo requerimento efetuado no dia 10/01/2024. Deseja prosseguir ?"));
        EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE");
        nadaGravado("same address");
        // Setting and row are put back by hand, because the blocks of this test share one
        // register.
        req().exec("UPDATE Tipo_Requerimento SET verificaReqLograd = 'N'");
        req().exec("DELETE FROM Requerimento WHERE num_requerimento = 6");
    }
    {
        // A number the table already holds.
        requerimento(21, 1, 0);
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        j->CmdDiversos->click();
        // The counter gives 21, which is taken. No second box and no second attempt: the save ends
        // and the screen is reset.
        ASSERT_EQ(r.quantas(), 1) << r.textos().join(" | ").toStdString();
        EXPECT_EQ(r.ultima().texto, u8("Número de requerimento já cadastrado. Verifique...!"));
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
        EXPECT_EQ(auditorias("5"), 0);
        // The draw is part of the save's transaction, so the counter goes back to 20 together with
        // the rest.
        EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 20);
        req().exec("DELETE FROM Requerimento WHERE num_requerimento = 21");
    }
    {
        // The slip writer refusing half-way: request, budget, change rows,
        // audit and counter all go back.
        insere(req(), "Faturamento", {{"num_requerimento", 21}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                      {"indice", 1}, {"cod_servico", 100}, {"valor", 1}, {"situacao", "X"}});
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        // Slip 1 of service 100 already has a bill line under number 21, so the slip writer fails
        // after the request row and the budget have been written.
        cobra(j, u8("Cobrança imediata/parcelada"), linha, "90,00", "30,00", "3", "15/01/2024");
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto,
                  u8("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
        nadaGravado("slip writer");
        req().exec("DELETE FROM Faturamento");
    }
    {
        // The change rows stopping half-way (an agreement the register
        // does not know), after the request row and its budget.
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        cobra(j, u8("Cobrança imediata/parcelada"), linha, "90,00", "30,00", "3", "15/01/2024");
        // An agreement that the register does not know stops the change rows in the middle. It
        // passes the check before the save and comes to light only when the rows are written.
        j->ChkAlt_Convenio->setChecked(true);
        j->CmbAlt_Convenio->addItem(EntradaConvenio(QDate(2030, 12, 31), ItemConvenio("CONVENIO", 77)));
        j->CmdDiversos->click();
        ASSERT_GE(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, "Processo interrompido!") << r.textos().join(" | ").toStdString();
        nadaGravado("change rows");
    }
    {
        caixa::Roteiro r;
        // Deleting the counter's row cannot be undone by the other blocks' clean-up, so this case
        // comes last.
        req().exec("DELETE FROM UltNum_requerimento");
        JanelaVerif *j = novo();
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
        // The one request left is number 5 from the second block, inserted by the test itself.
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento"), 1);
        EXPECT_EQ(auditorias("5"), 0);
    }
}

// A save that fails inside its transaction shows its box only once the
// transaction is rolled back: another workstation saves at once while the
// box waits. Retry does the whole save again (a new number drawn from the
// rolled-back counter); giving up leaves nothing.
TEST_F(SalvaAltCad, AnotherWorkstationSavesWhileAFailedSavesBoxWaits)
{
    SegundaEstacao outra(params);
    const QVector<std::tuple<int, const char *, const char *>> linha{{100, "90,00", ""}};
    // `falha` sets up the fault before the save and `conserta` removes it while the box is open.
    // `gravado` tells whether the save ends up kept.
    struct Caso {
        const char *nome;
        std::function<void()> falha, conserta;
        QString inicio; // the box's text begins so
        int resposta;
        bool gravado;
    };
    // Renaming the table makes every statement on it fail, which stands for a database error in
    // mid-save. The refusal of the slip writer, by contrast, is one the program finds itself and
    // offers no retry for.
    const QVector<Caso> casos{
        {"slip already billed",
         [this] {
             insere(req(), "Faturamento", {{"num_requerimento", 21}, {"data_ref_requerimento", "202401"},
                                           {"tipo", 5}, {"indice", 1}, {"cod_servico", 100}, {"valor", 1},
                                           {"situacao", "X"}});
         },
         [this] { req().exec("DELETE FROM Faturamento"); }, u8("Erro ao gravar faturamento"), caixa::OK, false},
        {"change rows failing, Retry after the fault is mended",
         [this] { req().exec("ALTER TABLE Requerimento_AltCad RENAME TO Requerimento_AltCad_x"); },
         [this] { req().exec("ALTER TABLE Requerimento_AltCad_x RENAME TO Requerimento_AltCad"); }, u8("ATENÇÃO...!"),
         caixa::Retry, true},
        {"change rows failing, Cancel",
         [this] { req().exec("ALTER TABLE Requerimento_AltCad RENAME TO Requerimento_AltCad_x"); },
         [this] { req().exec("ALTER TABLE Requerimento_AltCad_x RENAME TO Requerimento_AltCad"); }, u8("ATENÇÃO...!"),
         caixa::Cancel, false},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        k.falha();
        caixa::Roteiro r;
        QList<qint64> esperas;
        r.aoMostrar([&](const caixa::Registro &b) {
            if (b.titulo == u8("Controle de Impressão")) {
                r.responde(caixa::Cancel);
                return;
            }
            // Other boxes are left to the default answer. The work of the second workstation is
            // tied to the failure box alone.
            if (!b.texto.startsWith(k.inicio))
                return;
            // The other workstation draws a request number and writes its row.
            QElapsedTimer t;
            t.start();
            // Runs while the box is on the screen and unanswered. If the failed save still held
            // the counter, this draw would have to wait for the lock and the measured time would
            // show it.
            outra.como([&] {
                db::Transaction tr(outra.req());
                const qint32 n = ligacao::Busca_Ultimo_Codigo(outra.req(), 1);
                outra.req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, "
                                 "tipo_requerimento, nome_requerente, situacao) VALUES (?, '202402', 7, 1, 'OUTRA', 0)",
                                 {n});
                tr.commit();
            });
            esperas << t.elapsed();
            // The fault is removed before the answer is given, so a Retry finds the table in
            // place. With Cancel the order makes no difference to the result.
            k.conserta();
            r.responde(k.resposta);
        });
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        cobra(j, u8("Cobrança imediata/parcelada"), linha, "90,00", "30,00", "3", "15/01/2024");
        j->CmdDiversos->click();
        ASSERT_EQ(esperas.size(), 1) << r.textos().join(" | ").toStdString();
        // Half the lock timeout is a generous limit. A draw that had met a lock would wait up to
        // the full timeout and then fail.
        EXPECT_LT(esperas.front(), params.lockTimeoutMs / 2);
        // The other workstation drew 21; this save, when kept, the next one.
        const int ultimo = contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1");
        // The failed save had drawn 21 and gave it back, the other workstation took it, and the
        // repeated save got 22. Without a kept save the counter stays at 21.
        EXPECT_EQ(ultimo, k.gravado ? 22 : 21);
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE nome_requerente = 'OUTRA'"), 1);
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 22 AND "
                           "data_ref_requerimento = '202401'"),
                  k.gravado ? 1 : 0);
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento_AltCad WHERE num_requerimento = 22"), k.gravado ? 1 : 0);
        // One audit row for the kept save, although the save ran twice. The first attempt's audit
        // was rolled back with it.
        EXPECT_EQ(auditorias("5"), k.gravado ? 1 : 0);
        // The next case starts from the same counter.
        req().exec("DELETE FROM Requerimento WHERE num_requerimento IN (21, 22)");
        req().exec("DELETE FROM Requerimento_AltCad");
        req().exec("DELETE FROM Orcamento");
        req().exec("DELETE FROM Espelho_conta");
        req().exec("DELETE FROM Faturamento");
        contas().exec("DELETE FROM auditoria");
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 20 WHERE indice = 1");
    }
}

// An update of a loaded request: its row, the audit of what changed, the
// budget brought in line, the hold let go and the window reset.
TEST_F(SalvaAltCad, UpdatesOfALoadedRequest)
{
    caixa::Roteiro r;
    respostas(r);
    // The request is saved with two services and loaded again, so the click below is an update.
    // One service, one change item and the requester's name are altered together.
    JanelaVerif *j = salva(130, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00");
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    j->TxtNome_requerente->setText("MARIA");
    removeLinha(j, 200);
    j->TxtValor_a_pagar->setText("90,00");
    j->TxtValorEntrada->setText("30,00");
    j->CmdDiversos->click();
    // One question, for the slip. The situation stays 1, since the new slips are open.
    EXPECT_EQ(r.textos(), QStringList{u8("Deseja enviar a CONTA direto para a impressora?")});
    EXPECT_FALSE(j->seguraRequerimento());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    const db::Row q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 130").front();
    EXPECT_EQ(q.text("nome_requerente"), "MARIA");
    EXPECT_EQ(q.integer("Situacao"), 1);
    EXPECT_EQ(orcamentoDe(130), QStringList{"100 90.00 30.00 30.00"});
    // Three slips with two lines each are reversed. The count depends on the budget as it was
    // saved, not on what is left of it.
    EXPECT_EQ(conta("Estorno", 130), 6);
    EXPECT_EQ(req().scalar("SELECT alteracao FROM Requerimento_AltCad WHERE num_requerimento = 130 AND tipo_altcad = 1")
                  .toString(),
              "JOSE DA SILVA");
    // Item changes have their own rows, while this audit covers the columns of the request. The
    // requester's name is the one that differs.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '6' AND AltCad_CampoModif = "
                              "'nome_requerente'")
                  .toInt(),
              1);

    // Without a budget change: no reversal, the slips stay.
    caixa::Roteiro r2;
    respostas(r2);
    JanelaVerif *k = salva(131, {{100, "90,00", ""}}, "90,00", "30,00");
    k->ChkAlt_Nome->setChecked(true);
    k->TxtAlt_Nome->setText("JOSE DA SILVA");
    k->CmdDiversos->click();
    EXPECT_EQ(conta("Estorno", 131), 0);
    EXPECT_EQ(guiasDe(131), (QStringList{"1 30.00 15/01/2024", "2 30.00 15/02/2024", "3 30.00 15/03/2024"}));
    // The one row is still that of request 130. A new change item alone does not count as a change
    // of the request's columns.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '6'").toInt(), 1) << "nothing new";
}

// A hold that lapsed unseen while the clerk edited (the program stopped past
// the lease's life) and was taken by another workstation: once the loss is
// noticed the clerk is told and the screen shows the request as stored now;
// a save before that writes only over the request as loaded, else is
// refused naming the field, with nothing written.
TEST_F(SalvaAltCad, ALapsedHoldIsToldOrItsSaveWritesOnlyOverTheRequestAsLoaded)
{
    const int duracao = db::Reserva::duracao();
    // The lease's life is a global setting. The guard restores it on every way out of the test,
    // including a failed assertion in the middle.
    const auto volta = qScopeGuard([duracao] { db::Reserva::defineDuracao(duracao); });
    SegundaEstacao outra(params);
    struct Caso {
        const char *nome;
        bool outraGravou, avisado;
    };
    // Two questions are crossed: whether the other workstation changed the request or just held
    // it, and whether this window noticed the loss before the save. Only the first case ends with
    // the save refused.
    const Caso casos[] = {{"changed elsewhere, saved before the loss is seen", true, false},
                          {"only held elsewhere, saved before the loss is seen", false, false},
                          {"changed elsewhere, the loss seen", true, true},
                          {"only held elsewhere, the loss seen", false, true}};
    qint32 numero = 140;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // A lease of one second lets the test outlast it quickly. It has to be set before the load
        // takes the hold.
        db::Reserva::defineDuracao(1);
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = salva(numero, {{100, "90,00", ""}}, "90,00", "30,00");
        ASSERT_TRUE(j);
        // The name as stored after the first save. It is what the screen must show again when the
        // other workstation changed nothing.
        const QString guardado = req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = ?",
                                              {numero}).toString();
        auto altera = [j] {
            j->ChkAlt_Nome->setChecked(true);
            j->TxtAlt_Nome->setText("JOSE DA SILVA");
            j->TxtNome_requerente->setText("MARIA");
        };
        altera();
        const db::Binds chave{numero, QString("202401")};
        const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
        // The other workstation watches the lease, which lapses unrenewed.
        outra.como([&] {
            db::Reserva dela(outra.req());
            // The first attempt has to fail, since the hold is still alive. It also starts the
            // watch: the other side needs to have seen the lease to know later that it was not
            // renewed.
            EXPECT_THROW(dela.segura("Requerimento", onde, chave), db::Error);
        });
        // Sleeping keeps the timers from firing, so this side neither renews the lease nor notices
        // anything. 1300 ms is longer than the one second the lease lives.
        QThread::msleep(1300); // no event loop: no renewal
        outra.como([&] {
            db::Reserva dela(outra.req());
            ASSERT_TRUE(dela.segura("Requerimento", onde, chave));
            if (k.outraGravou)
                dela.grava("UPDATE Requerimento SET nome_requerente = 'OUTRA' WHERE num_requerimento = ? AND "
                           "data_ref_requerimento = ?",
                           chave);
            // Confirms the other side's write and ends its hold, so the request is free again when
            // this window comes back to it.
            dela.confirma();
        });
        const QString agora = k.outraGravou ? QString("OUTRA") : guardado;
        auto nome = [&] {
            return req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = ?", {numero})
                .toString();
        };
        r.limpa();
        if (k.avisado) {
            // Waiting with the event loop running lets the renewal timer fire. It finds that the
            // lease is no longer its own.
            QTest::qWait(900); // the renewal finds the lease gone
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_TRUE(r.ultima().texto.contains(u8("A tela foi recarregada"))) << r.ultima().texto.toStdString();
            EXPECT_EQ(j->TxtNome_requerente->text(), agora);
            // After the reload the window holds the request again, this time on the state now
            // stored. The same change can therefore be made and saved.
            EXPECT_TRUE(j->seguraRequerimento());
            // The clerk does the change again over what is stored now.
            altera();
            r.limpa();
            j->CmdDiversos->click();
            EXPECT_EQ(nome(), "MARIA") << r.textos().join(" | ").toStdString();
        } else if (k.outraGravou) {
            j->CmdDiversos->click();
            // The other workstation's name survives. The save compares the row with what it loaded
            // and stops, naming the column that differs.
            EXPECT_EQ(nome(), "OUTRA");
            ASSERT_GE(r.quantas(), 1);
            EXPECT_TRUE(r.caixas().front().texto.contains("nome_requerente", Qt::CaseInsensitive))
                << r.textos().join(" | ").toStdString();
            EXPECT_EQ(r.quantas(), 1) << r.textos().join(" | ").toStdString();
            EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRA") << "the screen shows the request as stored now";
        } else {
            j->CmdDiversos->click();
            // The hold was lost but the row is as it was loaded. Writing over it loses nobody's
            // work, so the save goes through.
            EXPECT_EQ(nome(), "MARIA") << r.textos().join(" | ").toStdString();
        }
        db::Reserva::defineDuracao(duracao);
        j->CmdLimparTela_Click();
        ++numero;
    }

    // Lost while a box of the save waits: the save goes on undisturbed, and
    // once it leaves the request on screen the loss is told and the screen
    // reloaded.
    db::Reserva::defineDuracao(1);
    // The last part has its own script with a handler, because the lease is to be lost while a box
    // of the check is open.
    caixa::Roteiro r;
    JanelaVerif *j = salva(numero, {{100, "90,00", ""}}, "90,00", "30,00");
    ASSERT_TRUE(j);
    const db::Binds chave{numero, QString("202401")};
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    outra.como([&] {
        db::Reserva dela(outra.req());
        EXPECT_THROW(dela.segura("Requerimento", onde, chave), db::Error);
    });
    r.limpa();
    r.aoMostrar([&](const caixa::Registro &b) {
        if (!b.texto.startsWith(u8("Nenhum alteração")))
            return;
        QThread::msleep(1300);
        outra.como([&] {
            db::Reserva dela(outra.req());
            ASSERT_TRUE(dela.segura("Requerimento", onde, chave));
            dela.grava("UPDATE Requerimento SET nome_requerente = 'OUTRA' WHERE num_requerimento = ? AND "
                       "data_ref_requerimento = ?",
                       chave);
            dela.confirma();
        });
        // The timer fires while the box is still waiting. The loss may be noticed now but not
        // told, since a second box and a reload would pull the request away from under the running
        // check.
        QTest::qWait(900);
    });
    j->CmdDiversos->click(); // nothing ticked: the check refuses
    // The refusal comes first, then the notice about the reload, once the check is finished.
    // Afterwards the screen shows OUTRA and is held again.
    ASSERT_EQ(r.quantas(), 2) << r.textos().join(" | ").toStdString();
    EXPECT_TRUE(r.caixas()[1].texto.contains(u8("A tela foi recarregada"))) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRA");
    EXPECT_TRUE(j->seguraRequerimento());
    db::Reserva::defineDuracao(duracao);
    j->CmdLimparTela_Click();
}

TEST_F(SalvaAltCad, ABudgetChangeHandsItsLastReplacementSlipToTheIntegration)
{
    caixa::Roteiro r;
    respostas(r);
    JanelaVerif *j = salva(130, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00");
    // Opened after the first save, so the slips of that save are not among those recorded.
    // Whatever arrives comes from the update.
    IntegracaoAberta integracao(params);
    ASSERT_TRUE(integracao.aberta());
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    removeLinha(j, 200);
    j->TxtValor_a_pagar->setText("90,00");
    j->TxtValorEntrada->setText("30,00");
    j->CmdDiversos->click();
    const db::Rows ultima = req().query("SELECT indice, valor, dt_venc FROM Espelho_conta WHERE num_requerimento = 130 "
                                        "ORDER BY indice DESC LIMIT 1");
    ASSERT_EQ(ultima.size(), 1);
    // Indexes 1 to 3 belong to the slips that were reversed. A higher index shows that the budget
    // change issued replacements.
    ASSERT_GT(ultima.front().integer("indice"), 3) << r.textos().join("|").toStdString();
    // A single slip is handed over, the last one written. Its number, value and due date are
    // compared with the stored row, so a reversed slip with value zero would be noticed.
    EXPECT_EQ(IntegracaoAberta::guias(),
              QStringList{IntegracaoAberta::linha(
                  requests::NumeroGuiaRequerimento(130, "202401", int(ultima.front().integer("indice"))),
                  db::Dinheiro::deVariant(ultima.front().value("valor")),
                  ParaDataHora(ultima.front().value("dt_venc")).date())});
}

// The change text of the form: first and later entries and the entries
// that always carry their separator.
TEST_F(SalvaAltCad, ChangeDescriptionAsTheFormPrintsIt)
{
    JanelaVerif *j = novo();
    ASSERT_TRUE(j);
    // The helper ticks the name for a save. Here each case ticks its own items, and the typed name
    // stays in the box for those that use it.
    j->ChkAlt_Nome->setChecked(false);
    struct Caso {
        const char *nome;
        std::function<void()> marca;
        QString esperado;
        QStringList partes; // the form's two slots, when checked
    };
    // The label "E-MAIL: " takes eight characters, so 242 characters of address make a description
    // of exactly 250, the size of the form's first slot.
    const QString email242 = QString(241, 'A') + "B";
    // The texts are kept as the form prints them, including their differences: the owner is
    // written with an accent when first and without it when later, and the fixed consumption
    // brings its separator along even at the start.
    const Caso casos[] = {
        {"customer alone", [&] { j->ChkAlt_Nome->setChecked(true); }, u8("USUÁRIO: JOSE DA SILVA")},
        {"owner first",
         [&] {
             j->ChkAlt_Nome_Proprietario->setChecked(true);
             j->TxtAlt_Nome_Proprietario->setText(u8("PEDRO D'ÁVILA"));
         },
         u8("PROPRIETÁRIO: PEDRO D'ÁVILA")},
        {"owner later",
         [&] {
             j->ChkAlt_Nome->setChecked(true);
             j->ChkAlt_Nome_Proprietario->setChecked(true);
             j->TxtAlt_Nome_Proprietario->setText("PEDRO");
         },
         u8("USUÁRIO: JOSE DA SILVA - PROPRIETARIO: PEDRO")},
        {"fixed consumption first",
         [&] {
             j->ChkConsumoFixo->setChecked(true);
             j->txtConsumoFixo->setText("ATIVO");
         },
         " - CONSUMO FIXO: ATIVO"},
        {"no correspondence address",
         [&] {
             j->ChkAlt_EndCorr->setChecked(true);
             j->CmbEnd_corr->setCurrentIndex(-1);
         },
         "END. DA CORRESP.: -"},
        {"phone and CPF",
         [&] {
             j->ChkAlt_Telefone->setChecked(true);
             j->MskTelefone_Alt->setText("1122223333");
             j->ChkAlt_Doc_CIC->setChecked(true);
             j->MskDoc_CIC_Alt->setText("12345678909");
         },
         u8("TELEFONE RESIDÊNCIAL: 1122223333 - CPF: 123.456.789-09")},
        // An e-mail is the widest one-box item (256).
        {"250 characters: one slot",
         [&] {
             j->ChkAlt_Email->setChecked(true);
             j->txtEmail->setText(email242);
         },
         u8("E-MAIL: ") + email242,
         {u8("E-MAIL: ") + email242, QString()}},
        {"251 characters: the last one in the second slot",
         [&] {
             j->ChkAlt_Email->setChecked(true);
             j->txtEmail->setText(email242 + "C");
         },
         u8("E-MAIL: ") + email242 + "C",
         {u8("E-MAIL: ") + email242, "C"}},
    };
    for (const Caso &c : casos) {
        for (QCheckBox *b : j->caixasDosItens())
            b->setChecked(false);
        c.marca();
        const QString d = j->DescricaoAlteracao();
        EXPECT_EQ(d, c.esperado) << c.nome;
        if (!c.partes.isEmpty())
            EXPECT_EQ(altcad::PartesDescricao(d), c.partes) << c.nome;
    }
    const QString de250 = QString(249, 'A') + "B", de251 = de250 + "C";
    EXPECT_EQ(altcad::PartesDescricao(de250), (QStringList{de250, QString()}));
    // The blanks at both ends go before the text is divided. Counted in, they would make 252
    // characters and push two into the second slot.
    EXPECT_EQ(altcad::PartesDescricao(" " + de250 + " "), (QStringList{de250, QString()}));
    EXPECT_EQ(altcad::PartesDescricao(de251), (QStringList{de250, "C"}));
}

// The form and the slip as printed after an insert, and the form as a PDF.
TEST_F(SalvaAltCad, FormAndSlipAsPrinted)
{
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'S'");
    caixa::Roteiro r;
    // No to the printer question sends the output to the preview, and the document can then be
    // read from the report object.
    respostas(r, caixa::No);
    JanelaVerif *j = novo();
    ASSERT_TRUE(j);
    j->ChkAlt_Nome_Proprietario->setChecked(true);
    j->TxtAlt_Nome_Proprietario->setText(u8("PEDRO D'ÁVILA"));
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}}, "90,00", "30,00", "3", "15/01/2024");
    j->CmdDiversos->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Deseja enviar o REQUERIMENTO direto para a impressora?")})
        << "an insert sends the slip where the form went";
    // The slip is printed after the form, so it is the last document the report object has
    // produced.
    const QString conta = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(j->RptPrint.ReportFileName().endsWith("Conta.rpt")) << j->RptPrint.ReportFileName().toStdString();
    EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << j->RptPrint.avisos().join('\n').toStdString();
    // The slip as a text dump: one page per instalment with the codes its
    // slip row keeps.
    QStringList esperado;
    const db::Rows guias = req().query("SELECT indice, numCodBarras, numCodBarrasImpressao, linhaDigitavelBloco01, "
                                       "linhaDigitavelBloco02, linhaDigitavelBloco03, linhaDigitavelBloco04 FROM "
                                       "Espelho_conta WHERE num_requerimento = 21 ORDER BY indice");
    ASSERT_EQ(guias.size(), 3);
    // The first due date is in January and each slip is one month later, so the instalment's
    // number is also the month in its due date, such as 15/02/2024 for slip 02.
    for (const db::Row &g : guias) {
        const QString parcela = QString("%1").arg(g.integer("indice"), 2, 10, QChar('0'));
        // The bars take eleven digits from each of the four blocks, 44 in all, leaving out the
        // check digit of each block. That is one more than the 43 stored.
        esperado << QString(u8("=== Página %1/3 ===")).arg(g.integer("indice")) << "CONTA - ALTERACAO"
                 << "Requerimento: 000021.012024 | Parcela: " + parcela << "Nome: JOSE"
                 << u8("Endereço: RUA DAS FLORES, 0") << u8("Inscrição: -") << "100 | S100 | " + parcela + "/003 | 30,00"
                 << "Vencimento: 15/" + parcela + "/2024 | Total: R$ 30,00" << g.text("numCodBarrasImpressao")
                 << "[barras " + g.text("linhaDigitavelBloco01").left(11) + g.text("linhaDigitavelBloco02").left(11) +
                        g.text("linhaDigitavelBloco03").left(11) + g.text("linhaDigitavelBloco04").left(11) + "]";
        // The stored code lacks the general check digit the bars carry.
        EXPECT_EQ(g.text("numCodBarras").size(), 43);
    }
    EXPECT_EQ(conta.split('\n', Qt::SkipEmptyParts), esperado) << conta.toStdString();

    // The form of that request, rendered again from its configuration.
    rpt::Relatorio form;
    altcad::FormularioInteg f;
    f.numero = 21;
    f.referencia = "202401";
    f.valorAPagar = "90,00";
    f.emiteRequerimento = "S";
    f.pasta = estado().DirExe_Requerimento;
    f.descricao = u8("USUÁRIO: JOSE DA SILVA - PROPRIETARIO: PEDRO D'ÁVILA");
    f.codLigacaoDv = "00007-4";
    f.nomeAnterior = "JOSE";
    altcad::ConfiguraFormularioInteg(form, f);
    QStringList avisos;
    const QString texto = form.gera(&avisos).texto();
    // The report engine collects what it could not resolve. An empty list means that every field
    // and table of the form was found.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    for (const QString &esperado : {u8("USUÁRIO: JOSE DA SILVA - PROPRIETARIO: PEDRO D'ÁVILA"),
                                    u8("Ligação: 00007-4 (USUÁRIO: JOSE)"), QString("000021.012024-"),
                                    QString("Valor a pagar: R$ 90,00")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("Canhoto do requerente")) << "a type that prints the form prints no stub";
    // The process number in the file name keeps parallel runs of the tests from writing to the
    // same file.
    const QString pdf = QDir(QDir::tempPath()).filePath(QString("altcad_%1.pdf").arg(QCoreApplication::applicationPid()));
    // Destination 2 writes to a file, so the name set next is needed before PrintReport is called.
    form.setDestination(2);
    form.setPrintFileName(pdf);
    form.PrintReport();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    QFile::remove(pdf);
}

// A type that numbers protocols draws the next one in the save; a missing
// protocol counter stops it. A type that reports by itself goes to the
// transfer after the commit. The call centre's number was drawn by the
// reset; its save ends with the box and closes the window.
TEST_F(SalvaAltCad, ProtocolHandOffAndCallCentre)
{
    QStringList repassados;
    // Replaces the transfer window by a recorder, so the test sees the hand-over without the
    // transfer running.
    registraAcaoValores("frmDadosParaContaseConsumoTransf",
                        [&](const QStringList &v, QWidget *) { repassados << v.join('|'); });
    req().exec("UPDATE Tipo_Requerimento SET emite_protocolo = 'S', Informa_Contas_e_Consumo = 'A', emite_Conta = 'N'");
    if (req().scalar("SELECT COUNT(*) FROM UltNum_Protocolo WHERE indice = 1").toInt() == 0)
        insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 70}});
    req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 70 WHERE indice = 1");
    {
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        j->CmdDiversos->click();
        EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
        // The counter stood at 70 and the save draws 71. The same number has to appear in the
        // request and as the key of the protocol row.
        EXPECT_EQ(req().scalar("SELECT Num_Protocolo FROM Requerimento WHERE num_requerimento = 21").toInt(), 71);
        EXPECT_EQ(req().scalar("SELECT Prefixo_num FROM Protocolo WHERE num_protocolo = 71 AND ano_protocolo = 2024")
                      .toString(),
                  "00021-2024");
        // With no slip and no order to wait for, the request is handed over as soon as it is
        // saved.
        EXPECT_EQ(repassados, QStringList{"1|21|202401"});
    }
    req().exec("DELETE FROM UltNum_Protocolo");
    {
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento"), 1);
        // The request number had already been drawn when the protocol counter failed. It is given
        // back, so the next block again starts from 21.
        EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 21);
    }
    req().exec("UPDATE Tipo_Requerimento SET emite_protocolo = 'N'");
    {
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        j->vCallCenter = "S";
        // The reset is run again after the call-centre mark is set, because in that mode it draws
        // the number and shows it before the request is filled in.
        j->Limpar_Variaveis(1);
        const QString numero = j->Txtnum_Requerimento->text();
        ASSERT_TRUE(numero.startsWith("000022.012024-")) << numero.toStdString();
        // The reset emptied the window, so type, customer, requester and item are entered once
        // more in the usual order.
        j->CmbTipo_Alteracao->setCurrentIndex(0);
        j->SaiDoCampo(j->CmbTipo_Alteracao);
        j->TxtCod_Ligacao->setText("7");
        j->Busca_DadosUsuario();
        j->TxtNome_requerente->setText("JOSE");
        j->CmbEnd_requerente->setCurrentIndex(0);
        j->ChkAlt_Nome->setChecked(true);
        j->TxtAlt_Nome->setText("JOSE DA SILVA");
        j->CmdDiversos->click();
        ASSERT_EQ(r.quantas(), 1) << r.textos().join(" | ").toStdString();
        // The box repeats the number shown before the save. The caller may already have been told
        // it, so it must not change.
        EXPECT_EQ(r.ultima().texto, u8("Número do requerimento: ") + numero);
        EXPECT_EQ(r.ultima().titulo, "CallCenter - Controle de dados");
        EXPECT_FALSE(j->isVisible());
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 22"), 1);
        // The counter is at 22, not 23: the save uses the number drawn by the reset and does not
        // draw a second one.
        EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 22);
    }
}

// The SMS and e-mail questions guard a missing phone or address; the save
// queues what is due; an update gives the requester's new contact only to
// the messages still queued.
TEST_F(SalvaAltCad, NoticeQuestionsAndQueuedNotices)
{
    // Both kinds of notice get a text for type 1. Whether they are sent is decided by the two
    // screen settings that the loop switches.
    req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES "
               "(1, 0, 3, 'SEU PEDIDO FOI REGISTRADO'), (1, 1, 3, 'Pedido registrado')");
    const QString sms = u8("Atenção!\rO sistema está configurado para enviar SMS ao solicitar uma alteração cadastral "
                           "e o campo celular do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se "
                           "continuar, não será gerado registro de SMS para este usuário.");
    const QString email = u8("Atenção!\rO sistema está configurado para enviar EMAIL ao solicitar uma alteração "
                             "cadastral e o campo email do requerente não está preenchido.\rContinuar mesmo assim "
                             "?\r\rObs: Se continuar, não será gerado registro de envio de email para este usuário.");
    struct Caso {
        const char *nome;
        bool smsLigado, emailLigado;
        const char *celular, *email;
        int resposta;
        QStringList perguntas;
        bool grava;
        QStringList fila; // "kind recipient" of the queued notices
    };
    // A notice needs its switch and its contact. Without the contact the clerk is asked, and Yes
    // saves the request without queueing that notice. With the switch off nothing is asked, even
    // if the contact is empty.
    const Caso casos[] = {
        {"no phone, the clerk stops", true, false, "", "", caixa::No, {sms}, false, {}},
        {"no phone, the clerk goes on", true, false, "", "", caixa::Yes, {sms}, true, {}},
        {"phone given", true, false, "11999998888", "", caixa::Yes, {}, true, {"1 11999998888"}},
        {"no e-mail, the clerk stops", false, true, "11999998888", "", caixa::No, {email}, false, {}},
        {"no e-mail, the clerk goes on", false, true, "11999998888", "", caixa::Yes, {email}, true, {}},
        {"both given", true, true, "11999998888", "jose@exemplo.com.br", caixa::Yes, {}, true,
         {"1 11999998888", "2 jose@exemplo.com.br"}},
        {"notices off", false, false, "", "", caixa::Yes, {}, true, {}},
    };
    // Each queued message as its kind and its contact. Phone and e-mail are joined, so a message
    // carrying both would show up as a longer text.
    auto fila = [this](qint32 numero) {
        QStringList l;
        for (const db::Row &m : contas().query("SELECT TipoMensagem, Celular, Email FROM MensagemLog WHERE "
                                               "Num_requerimento = ? AND Cod_ligacao = 7 ORDER BY TipoMensagem",
                                               {numero}))
            l << m.text("TipoMensagem") + " " + (m.text("Celular") + m.text("Email")).trimmed();
        return l;
    };
    qint32 ultimo = 0;
    for (const Caso &k : casos) {
        // Settings 1 and 9 switch the SMS and the e-mail. They are written before the window is
        // opened, so each case starts with its own combination.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 1, k.smsLigado ? "S" : "N");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 9, k.emailLigado ? "S" : "N");
        const int antes = contaReq("SELECT COUNT(*) FROM Requerimento");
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
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        j->mskCelRequerente->setText(k.celular);
        j->txtEmailRequerente->setText(k.email);
        // The page is moved away from the first one on purpose, so that the return to page 0 after
        // a No can be seen.
        j->tabela->setCurrentIndex(3);
        j->CmdDiversos->click();
        EXPECT_EQ(perguntas, k.perguntas) << k.nome;
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento"), antes + (k.grava ? 1 : 0))
            << k.nome << ": " << r.textos().join(" | ").toStdString();
        if (!k.grava) {
            EXPECT_EQ(j->tabela->currentIndex(), 0) << k.nome;
            EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE") << k.nome << ": the screen stays";
            // A refused save has drawn no number. Reading the counter would give the number of the
            // case before.
            continue;
        }
        ultimo = contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1");
        EXPECT_EQ(fila(ultimo), k.fila) << k.nome;
    }

    // "Both given" again, then the SMS goes out; the update moves only the
    // e-mail still queued to the new address.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 1, "S");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 9, "S");
    caixa::Roteiro r;
    respostas(r);
    JanelaVerif *j = novo();
    j->mskCelRequerente->setText("11999998888");
    j->txtEmailRequerente->setText("jose@exemplo.com.br");
    j->CmdDiversos->click();
    ultimo = contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1");
    // Situation 1 marks the SMS as sent. It can no longer be redirected, and its row should keep
    // the number it was sent to.
    contas().exec("UPDATE MensagemLog SET Situacao = 1 WHERE Num_requerimento = ? AND TipoMensagem = 1", {ultimo});
    abre(j, ultimo);
    ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar") << r.textos().join(" | ").toStdString();
    j->mskCelRequerente->setText("11988887777");
    j->txtEmailRequerente->setText("jose@novo.com.br");
    j->CmdDiversos->click();
    QStringList depois;
    for (const db::Row &m : contas().query("SELECT TipoMensagem, Celular, Email FROM MensagemLog WHERE "
                                           "Num_requerimento = ? ORDER BY TipoMensagem",
                                           {ultimo}))
        depois << m.text("TipoMensagem") + "|" + m.text("Celular").trimmed() + "|" + m.text("Email").trimmed();
    // Both contacts go on every queued message, as the window always did.
    EXPECT_EQ(depois, (QStringList{"1|11999998888|", "2|11988887777|jose@novo.com.br"}))
        << r.textos().join(" | ").toStdString();
}

// A save that changed the re-registration data audits it once, naming the
// request it saved; one that changed nothing writes no such row.
TEST_F(SalvaAltCad, ReRegistrationAuditNamesTheSavedRequest)
{
    contas().exec("DELETE FROM RECAD_DADOS_LAYOUT"); // the fresh database's layout gives way to the test's
    // The layout lists a single field, so the grid has the header and one line. The value comes
    // from the imported record, 80 for the constructed area.
    insere(contas(), "RECAD_DADOS_LAYOUT",
           {{"Campo", "area_construida"}, {"TituloCampo", u8("Área")}, {"TipoDados", "DECIMAL"}, {"Tamanho", 5},
            {"OrdemVisualizacao", 1}, {"TabelaRelacionada", "RECAD_DADOS"}, {"Utilizacao", "S"}});
    insereComBrancos(contas(), "RECAD_CONTROLE", {{"num_arq", 1}, {"ano_arq", 2024}, {"ciclo", 1},
                                        {"data_import", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}, {"situacao", "1"}});
    insereComBrancos(contas(), "RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2024}, {"ciclo", 1}, {"tipo_reg", 1},
                                     {"cod_ligacao", 7}, {"area_construida", 80}});
    // Operation 500 is the audit of a re-registration. Connection and text are read together so
    // that a row for the wrong customer would be noticed.
    auto auditorias500 = [this] {
        QStringList l;
        for (const db::Row &a : contas().query("SELECT Cod_Ligacao, Auditoria FROM auditoria WHERE operacao = '500' "
                                               "ORDER BY Auditoria"))
            l << a.text("Cod_Ligacao").trimmed() + "|" + a.text("Auditoria");
        return l;
    };
    for (const bool muda : {false, true}) {
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        // The page is shown by hand and the grid is built and filled by hand, as the test's
        // configuration does not open it.
        j->tabela->setTabVisible(4, true);
        j->tabela->setTabEnabled(4, true);
        j->MontaGrid_Recad();
        j->PreencheGrid_Recad();
        ASSERT_EQ(j->gridRecad->rowCount(), 2);
        if (muda)
            j->gridRecad->item(1, 1)->setText("95.00");
        j->CmdDiversos->click();
        EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
    }
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento"), 2);
    // The first save drew 21 and changed nothing, the second drew 22. One row naming 22 shows that
    // the unchanged save wrote none and that the number is that of the save itself.
    EXPECT_EQ(auditorias500(),
              QStringList{u8("7|RECADASTRAMENTO REALIZADO PELA TELA DE ALTERAÇÃO CADASTRAL. COD_LIGACAO: 7, "
                             "REQUERIMENTO: 22.012024")});
}

// Two workstations: one saving while the other holds the counter waits and
// takes the next number; one whose save is printing keeps the other's save
// waiting for the work table until it is done.
// The request type or the requester's street deleted on another
// workstation while a new request naming them is saved: the delete waits
// for the save and then finds them in use (PostgreSQL deleted them under
// the request).
TEST_F(SalvaAltCad, ATypeOrStreetDeletedWhileTheSaveRunsIsInUse)
{
    insere(contas(), "logradouro", {{"cod_logradouro", 43}, {"tipo", "RUA"}, {"nome_logradouro", "DAS ROSAS"},
                                    {"cod_bairro", 1}, {"situacao", "A"}});
    // `contas` tells on which database the register lives, and `recusa` which reference of the
    // definition is expected to refuse the delete. The definition is held by reference and has to
    // outlive the table.
    struct Caso {
        const char *tabela, *onde; // held by the other workstation's register window
        bool contas;
        const registers::Definicao &definicao;
        int recusa; // the reference that refuses the delete
    };
    const Caso casos[] = {
        {"Tipo_Requerimento", "Cod_requerimento = 1", false,
         registers::FrmCadTipoRequerimento::definicaoTipoRequerimento(), 0},
        {"logradouro", "cod_logradouro = 43", true, registers::logradouro::definicao(), 3},
    };
    qint32 numero = 20;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.tabela);
        caixa::Roteiro r;
        respostas(r);
        JanelaVerif *j = novo();
        ASSERT_TRUE(j);
        // The street is found by the code at the end of its entry. Street 43 is used because the
        // customer's own address already refers to 42.
        j->CmbEnd_requerente->setCurrentIndex(j->CmbEnd_requerente->findText(" - 0043", Qt::MatchEndsWith));
        ASSERT_GE(j->CmbEnd_requerente->currentIndex(), 0);
        SegundaEstacao b(params);
        db::Reserva janelaB(k.contas ? b.contas() : b.req());
        // The second workstation holds the row as its register window would. This does not stop
        // the request from naming the row, which is the situation being tested.
        ASSERT_TRUE(janelaB.segura(k.tabela, k.onde));
        int recusa = -1;
        // The save is halted at its update of the request row, and the deletion is started while
        // the save's transaction is open. `parou` confirms the halt and `bEsperou` that the
        // deletion really had to wait.
        const Intercalado x = intercala(
            b, "^UPDATE Requerimento SET Cod_ligacao", [&] { j->CmdDiversos->click(); },
            [&] { recusa = registers::exclui(janelaB, k.definicao, {"t", "t"}); });
        EXPECT_TRUE(x.parou);
        EXPECT_TRUE(x.bEsperou);
        EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
        // The value starts at -1, so the reference found tells two things: the delete ran to its
        // end, and it was refused by the use in requests.
        EXPECT_EQ(recusa, k.recusa);
        ++numero;
        // The request names both the type and the street, and the two counts after it show that
        // neither was deleted.
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = ? AND tipo_requerimento = 1 "
                           "AND end_requerente = 43",
                           {numero}),
                  1);
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento WHERE Cod_requerimento = 1"), 1);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM logradouro WHERE cod_logradouro = 43").toInt(), 1);
        req().exec("DELETE FROM Requerimento"); // so only the next save names them
    }
}

// The request cancelled on another workstation while the window's update
// writes its budget: the cancellation waits for the update, then reverses
// the slips the update wrote.
TEST_F(SalvaAltCad, ACancellationWhileTheUpdateRunsWaitsAndReversesIt)
{
    caixa::Roteiro r;
    respostas(r);
    JanelaVerif *j = salva(130, {{100, "90,00", ""}, {200, "30,00", ""}}, "120,00", "40,00");
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("JOSE DA SILVA");
    j->TxtNome_requerente->setText("MARIA");
    removeLinha(j, 200);
    j->TxtValor_a_pagar->setText("90,00");
    j->TxtValorEntrada->setText("30,00");
    SegundaEstacao b(params);
    // The cancellation starts while the update has written the request row but not yet its slips.
    // It has to wait, or it would reverse the old slips and leave the new ones open.
    const Intercalado x =
        intercala(b, "^UPDATE Requerimento SET Cod_ligacao", [&] { j->CmdDiversos->click(); },
                  [] { Cancela_Requerimento(130, "202401", false, "DESISTIU", true); });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    const db::Row q = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 130").front();
    EXPECT_EQ(q.text("nome_requerente"), "MARIA");
    // Both changes are there: the name from the update and the cancellation after it. Neither
    // overwrote the other.
    EXPECT_EQ(q.integer("Situacao"), 7);
    EXPECT_EQ(orcamentoDe(130), QStringList{"100 90.00 30.00 30.00"});
    // The slips the update wrote (4 to 6) are the ones reversed.
    EXPECT_EQ(linhasDe(130), "1:EE 2:EE 3:EE 4:e 5:e 6:e");
    // All six slips are at zero, the first three through the budget change and the last three
    // through the cancellation. The dates stay as they were issued.
    EXPECT_EQ(guiasDe(130), (QStringList{"1 0.00 15/01/2024", "2 0.00 15/02/2024", "3 0.00 15/03/2024",
                                         "4 0.00 15/01/2024", "5 0.00 15/02/2024", "6 0.00 15/03/2024"}));
}

TEST_F(SalvaAltCad, TwoWorkstationsGetConsecutiveNumbersAndPrintInTurn)
{
    // With the form switched on, a save fills the shared work table and keeps its turn on it while
    // printing. The second half of the test depends on that.
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'S'");
    // Each call opens a connection of its own, because it is made inside the second thread. The
    // lock timeout is raised to 20 seconds so that waiting for the window does not end in an
    // error.
    auto outra = [this] {
        db::Params p = req().params();
        p.lockTimeoutMs = 20000;
        p.applicationTag = "OUTRA";
        auto c = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        c->open();
        return c;
    };
    // The other workstation's save: its number, its row, its form's rows.
    auto salvaOutra = [](db::Connection &c) {
        db::Transaction t(c);
        const qint32 n = ligacao::Busca_Ultimo_Codigo(c, 1);
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, tipo_requerimento, "
               "nome_requerente, situacao) VALUES (?, '202401', 7, 1, 'OUTRA', 0)",
               {n});
        t.commit();
        return n;
    };
    JanelaVerif *j = nullptr;
    {
        // The other draws first and keeps its transaction open a while.
        std::atomic<bool> segurando{false};
        // The number and the flag are shared between two threads and are atomic for that reason.
        // The error text is read only after the thread has ended.
        std::atomic<qint32> dela{0};
        std::string erro;
        std::thread ws([&] {
            try {
                auto c = outra();
                db::Transaction t(*c);
                dela = ligacao::Busca_Ultimo_Codigo(*c, 1);
                // Set after the draw, when the counter's row is locked. The main thread waits for
                // it, so the other workstation is certain to be first.
                segurando = true;
                QThread::msleep(300);
                t.commit();
            } catch (const std::exception &e) {
                // The flag is set on an error too. Otherwise the main thread would wait for ever
                // for a draw that did not happen.
                segurando = true;
                erro = e.what();
            }
        });
        while (!segurando)
            QThread::msleep(5);
        caixa::Roteiro r;
        respostas(r);
        j = novo();
        // The click runs into the locked counter and has to wait until the other side commits. It
        // then draws 22, since 21 is taken.
        j->CmdDiversos->click();
        ws.join();
        EXPECT_EQ(erro, "");
        EXPECT_EQ(dela, 21);
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 22"), 1)
            << r.textos().join(" | ").toStdString();
    }
    {
        // This one prints (the form question is open) while the other saves.
        std::atomic<int> fase{0}; // 1: the other asks for the work table, 2: it holds it
        std::atomic<qint32> dela{0};
        std::string erro;
        std::unique_ptr<QThread> ws;
        QStringList durante;
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &b) {
            if (b.titulo != u8("Controle de Impressão"))
                return;
            // The form and the slip both raise a question. The second workstation is started at
            // the first of them only.
            if (!ws) {
                ws.reset(QThread::create([&] {
                    try {
                        auto c = outra();
                        fase = 1;
                        // Asks for the turn on the work table. The call is expected to block here
                        // for as long as the window is printing.
                        auto vez = diversos::SeguraTemporarioReq5(*c);
                        fase = 2;
                        dela = salvaOutra(*c);
                        c->exec("DELETE FROM TemporarioReq5");
                        diversos::PreencheCadLote(*c, dela, 7, "202401", 1);
                        vez->libera();
                    } catch (const std::exception &e) {
                        erro = e.what();
                    }
                }));
                ws->start();
                // First waits until the other side is about to ask, then gives it 300 ms to get
                // through. Still being in phase 1 after that means that it was kept out.
                while (fase == 0)
                    QThread::msleep(5);
                QThread::msleep(300);
                EXPECT_EQ(fase, 1) << "the other workstation waits while this one prints";
                // The work table holds the rows of this window's request, 23. Had the other side
                // got in, its own number would be there.
                for (const db::Row &l : req().query("SELECT valor06 FROM TemporarioReq5"))
                    durante << l.text("valor06");
            }
            r.responde(caixa::Cancel);
        });
        // The same window again: its hold of the work table is taken anew.
        j->CmbTipo_Alteracao->setCurrentIndex(0);
        j->SaiDoCampo(j->CmbTipo_Alteracao);
        j->TxtCod_Ligacao->setText("7");
        j->Busca_DadosUsuario();
        j->TxtNome_requerente->setText("JOSE");
        j->CmbEnd_requerente->setCurrentIndex(0);
        j->ChkAlt_Nome->setChecked(true);
        j->TxtAlt_Nome->setText("JOSE DA SILVA");
        j->CmdDiversos->click();
        ASSERT_TRUE(ws) << r.textos().join(" | ").toStdString();
        // The wait is longer than the other side's lock timeout, so a blocked thread would end
        // with its own error before this limit is reached.
        ASSERT_TRUE(ws->wait(30000));
        EXPECT_EQ(erro, "");
        EXPECT_EQ(durante, QStringList{"23"});
        EXPECT_EQ(dela, 24);
        // After its turn the other workstation replaced the rows by its own. The number 24 follows
        // the window's 23, so drawing the number was not affected by the wait for the table.
        EXPECT_EQ(contaReq("SELECT COUNT(*) FROM TemporarioReq5 WHERE valor06 = 24"), 1);
        EXPECT_EQ(contaReq("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1"), 24);
    }
}

// Without the request form nothing after the save fills the work table:
// its turn ends with the save's commit, so another workstation takes it
// while the slip question is still open, and nothing holds it after.
TEST_F(SalvaAltCad, WithoutTheFormTheWorkTablesTurnEndsWithTheSave)
{
    // Without the form the save has no further use for the work table once it is committed,
    // although the slip is still to be printed.
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'N'");
    caixa::Roteiro r;
    // Empty until the question appears. This tells a table that was still held, false, from a
    // question that was never asked.
    std::optional<bool> duranteAPergunta;
    r.aoMostrar([&](const caixa::Registro &b) {
        if (b.titulo != u8("Controle de Impressão"))
            return;
        if (!duranteAPergunta) {
            db::Reserva outra(req());
            try {
                // Asks for the turn on another connection while the window waits for an answer. A
                // table still held raises an error, which is taken as false so that it does not
                // escape through the box.
                duranteAPergunta = outra.segura("ctrl_TemporarioReq5", "BloqReg = 1");
            } catch (const db::Error &) {
                duranteAPergunta = false;
            }
        }
        r.responde(caixa::Cancel);
    });
    JanelaVerif *j = novo();
    ASSERT_TRUE(j);
    cobra(j, u8("Cobrança imediata/parcelada"), {{100, "90,00", ""}}, "90,00", "30,00", "3", "15/01/2024");
    j->CmdDiversos->click();
    ASSERT_TRUE(duranteAPergunta.has_value()) << r.textos().join(" | ").toStdString();
    EXPECT_TRUE(*duranteAPergunta);
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 21"), 3);
    // A second attempt after the save is over. The hold of the handler ended with its scope, so a
    // refusal here could come only from the window.
    db::Reserva depois(req());
    EXPECT_TRUE(depois.segura("ctrl_TemporarioReq5", "BloqReg = 1")) << "taken at once after the save";
}

// The work table is let go once the form is on the screen: a preview left
// open holds nothing.
TEST_F(SalvaAltCad, APreviewLeftOpenHoldsNothing)
{
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'S'");
    caixa::Roteiro r;
    respostas(r, caixa::No);
    JanelaVerif *j = novo();
    ASSERT_TRUE(j);
    // Only this save's preview counts: earlier tests of the program may leave theirs.
    auto previas = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<rpt::Previa *>(w) && w->isVisible())
                ++n;
        return n;
    };
    const int antes = previas();
    j->CmdDiversos->click();
    EXPECT_EQ(previas() - antes, 1) << r.textos().join(" | ").toStdString();
    // The preview is still open when the hold is tried. The document has already been produced, so
    // the preview no longer needs the table's rows.
    db::Reserva outra(req());
    EXPECT_TRUE(outra.segura("ctrl_TemporarioReq5", "BloqReg = 1")) << "taken at once, no wait";
    outra.libera();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<rpt::Previa *>(w))
            w->close();
}
