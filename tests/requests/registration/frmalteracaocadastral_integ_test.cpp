/*
 * Drives the registration-change window through its own widgets and handlers and checks what then
 * stands on screen, in the tables and on disk. A case first writes the rows and settings it needs,
 * then opens the window by its action name, because the lists and the configuration are filled at
 * opening; from there it types, clicks or calls the handlers directly. Message boxes, input boxes
 * and the file dialog go through a caixa::Roteiro, where answers are queued before the step that
 * asks and the boxes shown are read back afterwards. The fixture supplies the MDI area, a
 * hand-driven edit timer and the shared state, and undoes them after each case. Helpers in unnamed
 * namespaces build field layouts, budget services and customer picks for the cases below them.
 */
#include "common/caixa.h"
#include "common/faltas.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "requests/registra.h"
#include "requests/registration/altcad_saidas.h"
#include "requests/registration/altcad_limpeza.h"
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include <QApplication>
#include "harness/relogio_manual.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QStandardItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QPlainTextEdit>
#include <QDesktopServices>
#include <QUrl>

#include <functional>
#include <memory>

using namespace rq;
using namespace rqtest;

namespace {

using JanelaAC = FrmAlteracaoCadastral_Integ;

} // namespace

// Google Test builds a new fixture object for each case, so the area never passes from one case to
// the next. What lives outside the object, namely the shared state, the registered actions, the
// timer factory and the current MDI area, has to be set in SetUp and released in TearDown.
class AlteracaoCadastral : public BancoTeste {
protected:
    // The base fixture runs first, and the timer factory, the shared state and the area are ready
    // before a case can open a window. Registra() comes last and makes the action names known,
    // without which executaAcao() in abre() would find nothing to run.
    void SetUp() override
    {
        BancoTeste::SetUp();
        // The factory has to be in place before a window is built, because the window gets its
        // timer from it. With the manual clock no real time passes: a case calls dispara() to
        // stand for an idle interval.
        RelogioEdicao::defineFabrica([] { return std::make_unique<rqtest::RelogioManual>(); });
        Estado &e = estado();
        // The value reaches the window's timer as its interval, which the idle case reads back as
        // 10000. Zero means no edit time-out: the consultation button is then hidden and the timer
        // stays off.
        e.TimeOut_Telas = 10000;
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
    }
    // Takes things down from the inside out: the windows, then the pointer to the area, then the
    // area itself, and the base fixture last. The order keeps a closing window from meeting an
    // area that is already gone.
    void TearDown() override
    {
        area->closeAllSubWindows();
        // A window closed with deleteLater() dies only when its deferred-delete event is
        // delivered, and no event loop runs here to do that. Sending the events by hand destroys
        // the windows while the area and the databases still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared pointer is cleared before the area is destroyed, so that it never points at a
        // dead widget.
        defineAreaMdi(nullptr);
        area.reset();
        RelogioEdicao::defineFabrica({});
        limpaAcoes();
        BancoTeste::TearDown();
    }

public:
    // Used by the setting cases' lambdas too.
    void controle(const Campos &mais = {})
    {
        // The default row closes December 2023 and gives 10 days to the due date. Cases further
        // down depend on both: the reference month becomes 202401 and a new request falls due ten
        // days from today.
        Campos c{{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202312"}, {"dias_venc", 10},
                 {"nivel_integ_sist", "1"}, {"Tipo_Rota_Leit", "1"}, {"Tabela_lixo", 0}, {"LeituraComImpConta", 0}};
        // An override replaces the value of a default column with the same name, so
        // {"Tabela_lixo", 7} turns the 0 into 7. A column that the defaults do not list is not
        // added to the row.
        for (const auto &[k, v] : mais)
            for (auto &par : c)
                if (par.first == k)
                    par.second = v;
        insere(contas(), "Controle", c);
    }
    // Writes one screen setting, found by screen name and index, for the accounts system. Writing
    // the same index again replaces the value: the fixed-consumption case writes 129 as "S" and
    // later as "N" and expects the second to count.
    void configura(const QString &tela, int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, tela, indice, valor);
    }
    // Adds an active request type. The window lists only types of family 0, and permissao is the
    // run of two-digit item codes the type allows, such as "0107" for items 01 and 07; the blank
    // default allows none.
    void tipo(int cod, const QString &descricao, int familia = 0, const QString &permissao = " ")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", familia}, {"situacao", "A"}, {"Descricao", descricao},
                {"emite_protocolo", "N"}, {"emite_Conta", "S"}, {"Informa_Contas_e_Consumo", "N"},
                {"AltCad_Permissao", permissao}});
    }
    // Opens the window as the menu does, or brings back the one already open. An ASSERT cannot
    // stand in a function that returns a value, so the failure is only recorded here and the
    // callers stop on a null result with ASSERT_TRUE(j).
    JanelaAC *abre()
    {
        EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral_Integ"));
        return JanelaAC::aberta();
    }
    // The cast is unchecked and holds only because SetUp installed a factory that returns
    // RelogioManual. A window built with another factory must not be passed here.
    static rqtest::RelogioManual *relogio(JanelaAC *j) { return static_cast<rqtest::RelogioManual *>(j->TimeOut); }
    // The item tick boxes a clerk may use now.
    static QStringList disponiveis(JanelaAC *j)
    {
        QStringList out;
        // The names come out in the order of caixasDosItens(), and QStringList compares position
        // by position, so an expected list has to name its boxes in that same order.
        for (QCheckBox *c : j->caixasDosItens())
            if (c->isEnabled())
                out << c->objectName();
        return out;
    }
    std::unique_ptr<QMdiArea> area;
};

// The menu's entry opens the window, which fills its lists: the family-0
// types, the 95-character street line (name cut to 20, code at the end) in
// one model for the four street lists, the banks without agency 0 left out.
TEST_F(AlteracaoCadastral, OpensWithItsListsFilled)
{
    controle();
    tipo(1, "MUDANCA DE NOME");
    // The family-1 type is here to be left out: the list must hold one entry, not two.
    tipo(2, "PEDIDO DE LIGACAO", 1);
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    // The name is longer than the 20 characters the line keeps, so the entry starts with "AVENIDA
    // DOS TRABALHA". The kind "RUA" is padded to 8 characters before the next dash, and code 42
    // closes the line as "0042".
    insere(contas(), "logradouro",
           {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", u8("AVENIDA DOS TRABALHADORES UNIDOS")},
            {"cod_bairro", 1}, {"situacao", "A"}});
    // Agency 0 is the bank's own row, not a branch. The list must show only agency 42, printed
    // with the bank in three digits and the agency in four.
    insere(contas(), "banco", {{"Cod_banco", 1}, {"Cod_agencia", 0}, {"nome_banco", "BANCO UM"}, {"nome_agencia", "-"}});
    insere(contas(), "banco",
           {{"Cod_banco", 1}, {"Cod_agencia", 42}, {"nome_banco", "BANCO UM"}, {"nome_agencia", "CENTRO"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), u8("Alteração cadastral"));
    EXPECT_EQ(estado().TelaAbertaAlteracaoCadastral.data(), j);
    EXPECT_EQ(j->tabela->count(), 9);
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    ASSERT_EQ(j->CmbTipo_Alteracao->count(), 1);
    EXPECT_EQ(j->CmbTipo_Alteracao->itemText(0), "MUDANCA DE NOME");
    const QString linha = j->CmbEnd_imo->itemText(0);
    EXPECT_EQ(linha.size(), 95);
    EXPECT_TRUE(linha.startsWith(u8("AVENIDA DOS TRABALHA - RUA      - CENTRO")));
    EXPECT_TRUE(linha.endsWith(" - 0042"));
    for (QComboBox *c : {j->CmbEnd_requerente, j->CmbEnd_corr, j->Cmbend_servico}) {
        // Comparing the model pointers proves that the lists share one model and not equal copies,
        // which is why a street added for one box can later be found in the others. Index -1 means
        // that no street is chosen although the list has an entry.
        EXPECT_EQ(c->model(), static_cast<QAbstractItemModel *>(j->modeloLogradouros()));
        EXPECT_EQ(c->currentIndex(), -1);
    }
    ASSERT_EQ(j->cmbBanco_Agencia->count(), 1);
    EXPECT_EQ(j->cmbBanco_Agencia->itemText(0), "001 - 0042    (BANCO UM-CENTRO)");
    // The reference month is the one after the last closing month, so 202312 gives 202401 and the
    // year turns with it.
    EXPECT_EQ(j->vMesReferencia, "202401");
    EXPECT_EQ(r.quantas(), 0);
    // The second entry shows the same window.
    EXPECT_EQ(abre(), j);
    // Finishing does not destroy the window at once. The deferred delete has to be delivered
    // first, and only then do aberta() and the pointer in the shared state read as empty.
    j->CmdFinalizar_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(JanelaAC::aberta(), nullptr);
    EXPECT_TRUE(estado().TelaAbertaAlteracaoCadastral.isNull());
}

// A street is picked in the shared list by its code, or by typing its
// start in an editable box (the completer runs over the same list); a
// stored request's street the list leaves out (cancelled) joins the list
// once and is then found there by its code too.
TEST_F(AlteracaoCadastral, AStreetIsPickedByItsCodeOrByTypingAndOneOutsideTheListJoinsIt)
{
    controle();
    tipo(1, "MUDANCA DE NOME");
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    // Streets 41 and 42 are active and 43 is cancelled, so the list opens with two rows. The first
    // entry spells out std::tuple because the element type of the braced list is deduced from it.
    for (const auto &[cod, nome, sit] : {std::tuple{41, "BECO DAS FLORES", "A"}, {42, "AVENIDA BRASIL", "A"},
                                         {43, "TRAVESSA VELHA", "C"}})
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"tipo", "RUA"}, {"nome_logradouro", nome}, {"cod_bairro", 1},
                {"situacao", sit}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    ASSERT_EQ(j->modeloLogradouros()->rowCount(), 2);
    // The second argument selects the box that receives the street: here 2 is the property's, 4
    // the service's and 1 the requester's. The requester's box must stay without a choice when
    // only the property's is set.
    j->Busca_Logradouro(42, 2);
    EXPECT_EQ(j->CmbEnd_imo->currentData().toLongLong(), 42);
    EXPECT_TRUE(j->CmbEnd_imo->currentText().startsWith("AVENIDA BRASIL"));
    EXPECT_EQ(j->CmbEnd_requerente->currentIndex(), -1);
    // Street 43 is not in the list, so the search has to bring it from the register and append it,
    // which takes the model from two rows to three.
    j->Busca_Logradouro(43, 4);
    EXPECT_EQ(j->Cmbend_servico->currentData().toLongLong(), 43);
    EXPECT_TRUE(j->Cmbend_servico->currentText().endsWith(" - 0043"));
    EXPECT_EQ(j->modeloLogradouros()->rowCount(), 3);
    // The second request for 43, from another box, has to find the row added above: the count
    // stays at three. The property's box must also keep street 42 although the shared model grew
    // under it.
    j->Busca_Logradouro(43, 1);
    EXPECT_EQ(j->CmbEnd_requerente->currentData().toLongLong(), 43);
    EXPECT_EQ(j->modeloLogradouros()->rowCount(), 3);
    EXPECT_EQ(j->CmbEnd_imo->currentData().toLongLong(), 42);
    // What the box's completer offers for a typed start, whatever its case,
    // is the entry the box then finds by its text.
    QComboBox *c = j->Cmbend_servico;
    ASSERT_TRUE(c->completer());
    // The completer is driven directly with the typed start, and its answer is then looked up with
    // findText(), which by default compares exactly and minds the case. The text offered must
    // therefore be the entry's own upper-case text and not an echo of what was typed.
    for (const auto &[digitado, cod] : {std::pair{"AVEN", 42}, {"beco", 41}}) {
        c->completer()->setCompletionPrefix(digitado);
        const QString oferecido = c->completer()->currentCompletion();
        EXPECT_TRUE(oferecido.startsWith(QString(digitado).toUpper())) << digitado;
        c->setCurrentIndex(c->findText(oferecido));
        EXPECT_EQ(c->currentData().toLongLong(), cod) << digitado;
    }
    EXPECT_EQ(r.quantas(), 0);
}

// A text typed into an editable street box and confirmed picks the line it
// matches (whatever its case); any other text joins no list (the model is
// the four boxes' own) and leaves the box with no street behind it.
TEST_F(AlteracaoCadastral, ATypedStreetPicksItsLineAndAnUnknownOneJoinsNoList)
{
    controle();
    tipo(1, "MUDANCA DE NOME");
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    for (const auto &[cod, nome] : {std::pair{41, "BECO DAS FLORES"}, {42, "AVENIDA BRASIL"}})
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"tipo", "RUA"}, {"nome_logradouro", nome}, {"cod_bairro", 1},
                {"situacao", "A"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    ASSERT_EQ(j->modeloLogradouros()->rowCount(), 2);
    // The expected text is read from the model's own row for code 42, so the case does not depend
    // on how the 95-character line is laid out.
    const QString avenida = j->modeloLogradouros()->index(j->modeloLogradouros()->linhaDoCodigo(42)).data().toString();
    struct Caso {
        const char *nome;
        QString digitado;
        qint64 codigo; // -1: no street chosen
    };
    // The whole line in lower case must still find street 42. The code "0041" alone matches
    // nothing, since a line begins with the street's name and ends with the code.
    const Caso casos[] = {{"a whole line in lower case", avenida.toLower(), 42},
                          {"no street of the register", "RUA QUE NAO EXISTE", -1},
                          {"a street's code alone", "0041", -1}};
    // The rows run on two of the editable boxes, so the rule is shown to belong to the boxes and
    // not to one field.
    for (QComboBox *c : {j->CmbEnd_requerente, j->Cmbend_servico})
        for (const Caso &k : casos) {
            SCOPED_TRACE(c->objectName().toStdString() + ": " + k.nome);
            // Street 41 is chosen first so that a refused text has something to clear. Without it,
            // index -1 afterwards could just be the starting state.
            j->Busca_Logradouro(41, c == j->CmbEnd_requerente ? 1 : 4); // an earlier pick
            c->clearEditText();
            QTest::keyClicks(c->lineEdit(), k.digitado);
            // Return confirms the text. An editable QComboBox normally adds a confirmed unknown
            // text to its model, which here would put a street that is not in the register into
            // the shared list; the counts below must therefore stay at two in each box.
            QTest::keyClick(c->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(j->modeloLogradouros()->rowCount(), 2);
            for (QComboBox *outra : {j->CmbEnd_requerente, j->CmbEnd_imo, j->CmbEnd_corr, j->Cmbend_servico})
                EXPECT_EQ(outra->count(), 2) << outra->objectName().toStdString();
            if (k.codigo < 0) {
                EXPECT_EQ(c->currentIndex(), -1);
                EXPECT_EQ(c->currentText(), k.digitado); // left for the clerk to mend
            } else {
                EXPECT_EQ(c->currentData().toLongLong(), k.codigo);
                EXPECT_EQ(c->currentText(), avenida);
            }
        }
    EXPECT_EQ(r.quantas(), 0);
}

// What each setting changes at opening, one case a row.
TEST_F(AlteracaoCadastral, OpeningFollowsTheSettings)
{
    // prepara writes rows and shared state before the window opens, and confere looks at the
    // opened window and at the boxes shown while it opened. What prepara leaves alone keeps the
    // values the loop below sets for each row.
    struct Caso {
        const char *nome;
        std::function<void(AlteracaoCadastral &)> prepara;
        std::function<void(JanelaAC *, caixa::Roteiro &)> confere;
    };
    const Caso casos[] = {
        {"no parameter row",
         [](AlteracaoCadastral &) {},
         [](JanelaAC *j, caixa::Roteiro &r) {
             // With no parameter row the window opens without a message, takes route type "1" and
             // has no reference month. A row whose closing month is blank is another case: it
             // shows a message, as the next entry checks.
             EXPECT_EQ(r.quantas(), 0);
             EXPECT_EQ(j->config.tipoRotaLeit, "1");
             EXPECT_TRUE(j->vMesReferencia.isEmpty());
         }},
        {"no closing month",
         [](AlteracaoCadastral &t) { t.controle({{"Data_ult_fech_Requerimento", " "}}); },
         [](JanelaAC *j, caixa::Roteiro &r) {
             ASSERT_EQ(r.quantas(), 1);
             EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!")));
             EXPECT_TRUE(j->vMesReferencia.isEmpty());
         }},
        {"route type 2",
         [](AlteracaoCadastral &t) { t.controle({{"Tipo_Rota_Leit", "2"}}); },
         [](JanelaAC *j, caixa::Roteiro &) {
             // isHidden() tells whether the box itself was hidden. isVisible() would also be false
             // for a box on a page that is not in front, so it could not tell the two route types
             // apart.
             EXPECT_FALSE(j->Msksetor->isHidden());
             EXPECT_FALSE(j->MskUnidade->isHidden());
             EXPECT_TRUE(j->MskSequencia->isHidden());
             EXPECT_EQ(j->Txtquadrante_zona->toolTip(), "Quadrante");
         }},
        {"route type 1",
         [](AlteracaoCadastral &t) { t.controle(); },
         [](JanelaAC *j, caixa::Roteiro &) {
             // Type 1 is the reverse of type 2: the sequence box is offered and the sector box is
             // hidden.
             EXPECT_TRUE(j->Msksetor->isHidden());
             EXPECT_FALSE(j->MskSequencia->isHidden());
         }},
        {"waste table 2",
         [](AlteracaoCadastral &t) { t.controle({{"Tabela_lixo", 2}}); },
         [](JanelaAC *j, caixa::Roteiro &) {
             // Waste table 2 brings the charge tick box and its two-entry list into use; with
             // table 7, in the next entry, the tick box is hidden.
             EXPECT_FALSE(j->ChkCobrarResiduo->isHidden());
             EXPECT_EQ(j->CmbCobrarResiduo->count(), 2);
             EXPECT_EQ(j->CmbCobrarResiduo->itemText(1), u8("NÃO"));
         }},
        {"waste table 7",
         [](AlteracaoCadastral &t) { t.controle({{"Tabela_lixo", 7}}); },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_TRUE(j->ChkCobrarResiduo->isHidden()); }},
        {"no edit time-out",
         [](AlteracaoCadastral &t) {
             t.controle();
             // Set after the loop has put 10000 back, so only this row opens without a time-out.
             estado().TimeOut_Telas = 0;
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->CmdConsulta->isHidden());
             EXPECT_FALSE(relogio(j)->ligado());
         }},
        {"agreement off, inscription on (6 and 7)",
         [](AlteracaoCadastral &t) {
             t.controle();
             estado().ParamControle006 = true;
             estado().ParamControle007 = false;
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->ChkAlt_Convenio->isHidden());
             EXPECT_FALSE(j->ChkAlt_InscricaoCad->isHidden());
             // When the agreement item is hidden, the inscription item moves up into its place so
             // that no gap is left. The grid is asked for both positions and only the rows are
             // compared.
             auto *g = static_cast<QGridLayout *>(j->ChkAlt_Convenio->parentWidget()->layout());
             int lc, cc, li, ci, rs, cs;
             g->getItemPosition(g->indexOf(j->ChkAlt_Convenio), &lc, &cc, &rs, &cs);
             g->getItemPosition(g->indexOf(j->ChkAlt_InscricaoCad), &li, &ci, &rs, &cs);
             EXPECT_EQ(li, lc);
         }},
        {"both off",
         [](AlteracaoCadastral &t) { t.controle(); },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->ChkAlt_Convenio->isHidden());
             EXPECT_TRUE(j->CmdAlt_InscricaoCadADD->isHidden());
         }},
        {"obs length 75",
         [](AlteracaoCadastral &t) {
             // The bill's observation box takes its length from setting 75 when one is stored,
             // here 40. The next entry opens with the same parameter row but no setting, and the
             // length falls back to 25.
             t.controle({{"LeituraComImpConta", 1}});
             t.configura("CONTROLE", 75, "40");
         },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_EQ(j->TxtObs_Conta->maxLength(), 40); }},
        {"obs length without 75",
         [](AlteracaoCadastral &t) { t.controle({{"LeituraComImpConta", 1}}); },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_EQ(j->TxtObs_Conta->maxLength(), 25); }},
        {"direct debit off (124)",
         [](AlteracaoCadastral &t) { t.controle(); },
         [](JanelaAC *j, caixa::Roteiro &) {
             // No value is stored for 124 in this row, so a missing setting counts as off: the
             // direct-debit item and the cancellation reason are both hidden.
             EXPECT_FALSE(j->config.usaDCO);
             EXPECT_TRUE(j->ChkAlt_DCO->isHidden());
             EXPECT_TRUE(j->cmbMotivoCancelamentoDCO->isHidden());
         }},
        {"direct debit on (124)",
         [](AlteracaoCadastral &t) {
             t.controle();
             t.configura("CONTROLE", 124, "S");
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->config.usaDCO);
             EXPECT_FALSE(j->ChkAlt_DCO->isHidden());
         }},
        {"terms by bill (148)",
         [](AlteracaoCadastral &t) {
             t.controle();
             estado().ParamControle148 = true;
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             // With 148 on, terms belong to bills, so the single date box gives way to a button
             // that opens the terms and a text box that lists them.
             EXPECT_TRUE(j->MskAlt_PrazoCorte->isHidden());
             EXPECT_FALSE(j->CmdAltPrazoCorte->isHidden());
             EXPECT_FALSE(j->TxtPrazoCorte->isHidden());
             EXPECT_EQ(j->CmdAltPrazoCorte->toolTip(), "Adicionar prazos de corte por guias");
         }},
        {"additional data (168)",
         [](AlteracaoCadastral &t) {
             t.controle();
             // The blanks and the lower case are deliberate: the setting must be read as "SIM"
             // after trimming and without regard to case.
             t.configura("CONTROLE", 168, " sim ");
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->config.usaDadosAdicionais);
             EXPECT_TRUE(j->tabelaAltCad->isTabVisible(1));
         }},
        {"no additional data",
         [](AlteracaoCadastral &t) { t.controle(); },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_FALSE(j->tabelaAltCad->isTabVisible(1)); }},
        {"working-day due date (206)",
         [](AlteracaoCadastral &t) {
             t.controle();
             t.configura("Controle", 206, "SIM");
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->config.vencDiaUtil);
             EXPECT_EQ(j->ChkAlt_Vencimento->text(), u8("Vencto (dia útil):"));
         }},
        {"re-registration (226)",
         [](AlteracaoCadastral &t) {
             t.controle();
             // Setting 226 only makes the page visible. It stays disabled until a permission list
             // with item 40 opens it, and the cycle number comes from another setting,
             // "Recadastramento" 1.
             t.configura("CONTROLE", 226, "2");
             t.configura("Recadastramento", 1, "7");
         },
         [](JanelaAC *j, caixa::Roteiro &) {
             EXPECT_TRUE(j->tabela->isTabVisible(4));
             EXPECT_FALSE(j->tabela->isTabEnabled(4));
             EXPECT_EQ(j->config.cicloRecad, 7);
         }},
        {"no re-registration",
         [](AlteracaoCadastral &t) { t.controle(); },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_FALSE(j->tabela->isTabVisible(4)); }},
        {"meter economies (271)",
         [](AlteracaoCadastral &t) {
             t.controle();
             t.configura("CONTROLE", 271, "SIM");
         },
         [](JanelaAC *j, caixa::Roteiro &) { EXPECT_TRUE(j->config.hidrEconomias); }},
    };
    // Each row starts from empty settings and a known shared state, so a value left by one row
    // cannot explain the result of the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        contas().exec("DELETE FROM Controle");
        contas().exec("DELETE FROM ControleTelas");
        Estado &e = estado();
        e.TimeOut_Telas = 10000;
        e.ParamControle006 = e.ParamControle007 = e.ParamControle148 = false;
        c.prepara(*this);
        // The script is created before the window opens, because some rows check the messages
        // shown during the opening itself.
        caixa::Roteiro r;
        JanelaAC *j = abre();
        ASSERT_TRUE(j);
        c.confere(j, r);
        // The window must be gone before the next row. abre() returns a window that is already
        // open, and that one would still carry the former row's settings.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The permitted items, list by list; the others stay unavailable.
TEST_F(AlteracaoCadastral, PermissionListsMakeOnlyTheirItemsAvailable)
{
    // Waste table 7 keeps item 39 out of use even when a list permits it; with table 2, in the
    // next case, the same code makes the charge box available.
    controle({{"Tabela_lixo", 7}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The list is read in pairs of digits. "0102" gives items 01 and 02, while in "010" the last
    // digit has no partner and is ignored, so only 01 remains. Blank lists permit nothing.
    const struct {
        const char *lista;
        QStringList caixas;
    } casos[] = {
        {"0102", {"ChkAlt_Nome", "ChkAlt_EndImo"}},
        {"010", {"ChkAlt_Nome"}},
        {"21", {}},
        {"", {}},
        {"   ", {}},
        {"39", {}},
        {"90", {}},
        {"0424", {"ChkAlt_ObsConta", "ChkAlt_Email"}},
    };
    // The lists are applied to one window in turn, so each call must also withdraw what the former
    // one gave: after "0102", the list "010" has to take the address item away again.
    for (const auto &c : casos) {
        j->Habilita_Permissoes(1, c.lista);
        EXPECT_EQ(disponiveis(j), c.caixas) << c.lista;
        EXPECT_FALSE(j->tabela->isTabEnabled(4)) << c.lista;
        EXPECT_FALSE(j->gradeDadosAdicionais->isEnabled() && j->config.usaDadosAdicionais) << c.lista;
    }
    // The address item's controls come with it.
    j->Habilita_Permissoes(1, "02");
    EXPECT_TRUE(j->CmbEnd_imo->isEnabled());
    EXPECT_TRUE(j->MskNum_imo->isEnabled());
    EXPECT_FALSE(j->CmbEnd_corr->isEnabled());
    // Re-registration without a connection: the page, not the grid.
    j->Habilita_Permissoes(1, "40");
    // Item 40 has no tick box in the list, so its effect is read from the page and its grid.
    EXPECT_TRUE(j->tabela->isTabEnabled(4));
    EXPECT_TRUE(j->gridRecad->isEnabled());
}

// For some items the permission is not enough: a setting or a register row also has a say. Item 39
// depends on the waste table, the diameter of item 09 on the meter register, and item 33 on
// setting 129, which is read at each call and not kept from the opening.
TEST_F(AlteracaoCadastral, SettingDependentPermissions)
{
    controle({{"Tabela_lixo", 2}});
    insereHidrometro(contas(), "H123");
    configura("CONTROLE", 129, "S");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->Habilita_Permissoes(1, "39");
    EXPECT_EQ(disponiveis(j), QStringList{"ChkCobrarResiduo"});
    // Meter in the register: its diameter is the register's.
    j->TxtHidrometro->setText("H123");
    j->Habilita_Permissoes(1, "09");
    EXPECT_TRUE(j->TxtHidrometro->isEnabled());
    EXPECT_FALSE(j->TxtDiametro_Hidr->isEnabled());
    // The text holds apostrophes and has to reach the query as one plain value. No meter has this
    // number, so the diameter is left free; read as part of the condition, its OR would match the
    // registered meter and lock the box.
    j->TxtHidrometro->setText("H999' OR '1'='1");
    j->Habilita_Permissoes(1, "09");
    EXPECT_TRUE(j->TxtDiametro_Hidr->isEnabled());
    // Fixed consumption follows 129 at each call.
    j->Habilita_Permissoes(1, "33");
    EXPECT_TRUE(j->ChkConsumoFixo->isEnabled());
    // The setting changes while the window is open. The same permission list must now leave both
    // the tick box and its button unavailable.
    configura("CONTROLE", 129, "N");
    j->Habilita_Permissoes(1, "33");
    EXPECT_FALSE(j->ChkConsumoFixo->isEnabled());
    EXPECT_FALSE(j->CmdConsumoFixo->isEnabled());
}

// A new type drops the former type's ticks; a load keeps them.
TEST_F(AlteracaoCadastral, ANewTypeDropsTicksALoadKeepsThem)
{
    controle();
    configura("CONTROLE", 124, "S");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The list allows the name item and, with direct debit on through setting 124, the
    // direct-debit registration. Both are ticked so that the two calls below have something to
    // keep or to drop.
    j->Habilita_Permissoes(1, "0132");
    j->ChkAlt_Nome->setChecked(true);
    j->ChkCad_DCO->setChecked(true);
    // A first argument of 0 stands for loading a stored request. The ticks stay, also the
    // direct-debit one whose item is no longer in the list, because they are part of what was
    // saved.
    j->Habilita_Permissoes(0, "01");
    EXPECT_TRUE(j->ChkAlt_Nome->isChecked());
    EXPECT_TRUE(j->ChkCad_DCO->isChecked());
    // The same list with 1 stands for a newly chosen type: the ticks go, even that of item 01
    // which is still permitted, and the bank list is disabled with them.
    j->Habilita_Permissoes(1, "01");
    EXPECT_FALSE(j->ChkAlt_Nome->isChecked());
    EXPECT_FALSE(j->ChkCad_DCO->isChecked());
    EXPECT_FALSE(j->ChkCancela_DCO->isChecked());
    EXPECT_FALSE(j->cmbBanco_Agencia->isEnabled());
}

// The reset: a level above 0 returns to an empty new request with every
// item unavailable; it ends only this window's transaction.
TEST_F(AlteracaoCadastral, ResetEmptiesTheWindowAndEndsOnlyItsOwnTransaction)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->Habilita_Permissoes(1, "0102");
    j->ChkAlt_Nome->setChecked(true);
    j->TxtAlt_Nome->setText("NOVO NOME");
    j->TxtCod_Ligacao->setText("00077");
    j->MskNum_Protocolo->setText("000042");
    j->CmdDiversos->setText("A&tualizar");
    // Level 0 clears ticks and texts but keeps what the type allows and the button's caption, so
    // the same request can be filled in again.
    j->Limpar_Variaveis(0);
    EXPECT_TRUE(j->ChkAlt_Nome->isEnabled()) << "level 0 keeps the availability";
    EXPECT_FALSE(j->ChkAlt_Nome->isChecked());
    EXPECT_TRUE(j->TxtAlt_Nome->text().isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");

    // Another window's transaction on the request connection.
    db::Transaction outra(req());
    // The row is written inside the other window's transaction and is not yet committed. It is the
    // witness: a reset that rolled back the whole connection would take it along.
    insere(req(), "Requerimento_AltCad",
           {{"Tipo_AltCad", 1}, {"num_requerimento", 5}, {"data_ref_requerimento", "202401"}, {"alteracao", "X"}});
    // The window now holds a transaction of its own on the same connection, opened inside the
    // other one. Resetting at level 1 must drop this one and leave the outer one able to commit.
    j->transacao = std::make_unique<db::Transaction>(req());
    j->Limpar_Variaveis(1);
    EXPECT_FALSE(j->transacao);
    outra.commit();
    // The single row proves that the outer commit still had its work.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento_AltCad").toInt(), 1);
    EXPECT_TRUE(disponiveis(j).isEmpty());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
    EXPECT_EQ(j->CmbTipo_Alteracao->currentIndex(), -1);
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_TRUE(j->MskNum_Protocolo->text().isEmpty());
    EXPECT_EQ(j->MskData_Requerimento->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // Ten days is the term in the parameter row. The reset also sets one instalment, a granted
    // decision and immediate charging, so an emptied window is a complete new request and not a
    // set of blank fields.
    EXPECT_EQ(j->MskDt_venc->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_EQ(j->CmbDeferimento->currentText(), "SIM");
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    EXPECT_EQ(j->CmbTipo_Cobranca->count(), 4) << "no type chosen yet: every charge type";
    EXPECT_TRUE(j->Txtnum_Requerimento->text().isEmpty());
}

// In the call centre each reset draws and commits the next number, until
// the request on screen is saved.
TEST_F(AlteracaoCadastral, CallCentreResetDrawsACommittedNumber)
{
    controle();
    // The counter starts at 41, so the first reset must draw 42. The number is shown in six
    // digits, followed by the month and year of the reference month 202401, which gives
    // "000042.012024-".
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 41 WHERE indice = 1");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->vCallCenter = "S";
    j->Limpar_Variaveis(1);
    EXPECT_TRUE(j->Txtnum_Requerimento->text().startsWith("000042.012024-"));
    j->Limpar_Variaveis(1);
    EXPECT_TRUE(j->Txtnum_Requerimento->text().startsWith("000043.012024-"));
    // The table must already hold the last number shown. Since a drawn number is stored at once, a
    // second reset goes on to 43 instead of giving 42 again.
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toInt(), 43);
    // Once the request is marked as concluded, a reset draws nothing: the number box is empty and
    // the counter stays at 43.
    j->vCallcenter_Concluido = true;
    j->Limpar_Variaveis(1);
    EXPECT_TRUE(j->Txtnum_Requerimento->text().isEmpty());
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento WHERE indice = 1").toInt(), 43);
}

// A fresh window never times out; an armed one falls into consultation
// after one idle interval, also after a reset; a clear makes it usable.
TEST_F(AlteracaoCadastral, IdleTimeOutPutsASavedRequestIntoConsultation)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    rqtest::RelogioManual *t = relogio(j);
    EXPECT_FALSE(t->ligado());
    EXPECT_EQ(t->intervalo(), 10000);
    // A saved request open: armed and running.
    j->vRelogioArmado = true;
    // The window is armed by hand here, as with a saved request on screen. The flag is set before
    // the timer is started because an unarmed window must not start it, which the end of this case
    // checks with a key press.
    j->Liga_Desliga_Relogio(true, true);
    // partidas counts the starts of the manual clock. Comparing it before and after a key shows
    // the restart without waiting for any time to pass.
    const int partidas = t->partidas;
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_A);
    EXPECT_EQ(t->partidas, partidas + 1) << "a key restarts the interval";
    j->Limpar_Variaveis(1);
    EXPECT_TRUE(t->ligado()) << "a reset leaves the timer running";
    // Firing stands for one idle interval. The window beeps once, stops the timer, disarms itself
    // and disables saving, the customer search and the addition to the budget.
    t->dispara();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(t->ligado());
    EXPECT_FALSE(j->vRelogioArmado);
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->CmdLocalizarUsuario->isEnabled());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    // Clearing the screen is the way out of consultation. It does not arm the timer again, so the
    // key press below must leave the number of starts as it was.
    j->CmdLimparTela->click();
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
    EXPECT_TRUE(j->CmdLocalizarUsuario->isEnabled());
    // Not armed: key presses start nothing.
    const int depois = t->partidas;
    QTest::keyClick(j->TxtNome_requerente, Qt::Key_B);
    EXPECT_EQ(t->partidas, depois);
}

// The request search is prepared on its first opening; later openings keep
// its criteria and only take the focus back.
TEST_F(AlteracaoCadastral, RequestSearchIsPreparedOnce)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The flag is set beforehand to show that opening the request search drops it.
    j->vLocEndCorr = true;
    j->CmdLocalizar_Click();
    EXPECT_FALSE(j->vLocEndCorr);
    EXPECT_TRUE(j->vBuscaPreparada);
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmAlteracaoCadastral_Integ");
    EXPECT_EQ(d->Tipo_Loc, 0);
    EXPECT_FALSE(d->ChkReqConcluidos->isVisible());
    // A criterion and a page are changed between the two openings. The dialog is one shared
    // instance, so preparing it a second time would wipe them.
    d->cmbnome->setText("SILVA");
    d->Tabela->setCurrentIndex(3);
    j->CmdLocalizar_Click();
    EXPECT_EQ(d->cmbnome->text(), "SILVA");
    EXPECT_EQ(d->Tabela->currentIndex(), 3);
}

// The four header boxes' rules when the clerk leaves them.
TEST_F(AlteracaoCadastral, HeaderFieldsKeepTheirRules)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // A typed number is filled up to six digits when the box is left. An empty box stays empty and
    // does not become "000000", so a missing protocol can still be told from a number.
    j->MskNum_Protocolo->setText("42");
    j->MskNum_Protocolo_LostFocus();
    EXPECT_EQ(j->MskNum_Protocolo->text(), "000042");
    j->MskNum_Protocolo->clear();
    j->MskNum_Protocolo_LostFocus();
    EXPECT_TRUE(j->MskNum_Protocolo->text().isEmpty());

    // A null message means that the date is accepted. 31/02 exists in no year, while 29/02/2024 is
    // valid because 2024 is a leap year.
    const struct {
        const char *data, *mensagem;
    } datas[] = {{"", "Atenção...! A data do requerimento não pode estar vazia...!"},
                 {"31/02/2024", "Atenção...! Data inválida...!"},
                 {"29/02/2024", nullptr}};
    for (const auto &c : datas) {
        r.limpa();
        j->MskData_Requerimento->setText(c.data);
        j->MskData_Requerimento_LostFocus();
        if (c.mensagem) {
            ASSERT_EQ(r.quantas(), 1) << c.data;
            EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        } else {
            EXPECT_EQ(r.quantas(), 0) << c.data;
        }
    }

    // Decision and its date.
    r.limpa();
    // A date without a decision has no meaning, so the box is emptied with a message. "//" is the
    // text of an empty masked date, which the checks compare instead of an empty string.
    j->CmbDeferimento->setCurrentIndex(-1);
    j->Mskdeferimento_data->setText("01/03/2024");
    j->Mskdeferimento_data_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!"));
    EXPECT_EQ(j->Mskdeferimento_data->text(), "//");
    // Choosing a decision fills in today's date only when the date is empty. The next step puts
    // another date in the box and leaves the list again: that date must survive.
    j->CmbDeferimento->setCurrentIndex(1);
    j->CmbDeferimento_LostFocus();
    EXPECT_EQ(j->Mskdeferimento_data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    j->Mskdeferimento_data->setText("01/03/2024");
    j->CmbDeferimento_LostFocus();
    EXPECT_EQ(j->Mskdeferimento_data->text(), "01/03/2024");
    r.limpa();
    j->Mskdeferimento_data->setText("32/03/2024");
    j->Mskdeferimento_data_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));
    EXPECT_EQ(j->Mskdeferimento_data->text(), "//");
    // Delete in the decision list, then leaving it, empties the date.
    j->Mskdeferimento_data->setText("01/03/2024");
    // Delete is the way to take a decision back. The date goes when the list is left, which keeps
    // the rule that a date never stands without a decision.
    QTest::keyClick(j->CmbDeferimento, Qt::Key_Delete);
    EXPECT_EQ(j->CmbDeferimento->currentIndex(), -1);
    j->CmbDeferimento_LostFocus();
    EXPECT_EQ(j->Mskdeferimento_data->text(), "//");
}

// Leaving the request date empty by a real focus change shows the box and
// puts the cursor back.
TEST_F(AlteracaoCadastral, AnEmptyRequestDateTakesTheFocusBack)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The page with the date box has to be in front and the window active, otherwise the box could
    // not take the focus and leaving it would run no rule.
    j->tabela->setCurrentIndex(5);
    j->activateWindow();
    j->MskData_Requerimento->setFocus();
    QCoreApplication::processEvents();
    j->MskData_Requerimento->clear();
    j->Mskdeferimento_data->setFocus(Qt::TabFocusReason);
    // Work posted while the first round runs may be left for the next, so the events are processed
    // twice before the result is read. Exactly one box may appear: giving the focus back must not
    // start the check again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(j->MskData_Requerimento->hasFocus());
}

// The attachments page without a folder says so; with one it lists the
// connection's files.
TEST_F(AlteracaoCadastral, AttachmentsPageListsTheConnectionsFolders)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(r.quantas(), 0) << "no connection: nothing";
    // The page is left and entered again because a tab widget reports a change only when the index
    // really changes. Selecting page 8 a second time in a row would do nothing.
    j->tabela->setCurrentIndex(0);
    j->TxtCod_Ligacao->setText("00077");
    j->tabela->setCurrentIndex(8);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Pasta para salvar Arquivos não esta configurada. Verifique...!"));
    // The files of a connection lie under the base folder, in a folder named by the text of the
    // connection box, with images in IMG. The USU_ prefix is part of the stored name.
    QDir(dir.path()).mkpath("anexos/00077/IMG");
    QFile f(dir.path() + "/anexos/00077/IMG/USU_foto.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The folder is part of the configuration read at opening, so it is set on the open window.
    // Only the image list gains an entry; the document list stays empty.
    j->config.pastaArquivos = dir.path() + "/anexos";
    j->tabela->setCurrentIndex(0);
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(j->ListImg_0->count(), 1);
    EXPECT_EQ(j->ListImg_1->count(), 0);
}

// The re-registration page asks before editing a customer whose latest
// re-registration file is still being collected.
TEST_F(AlteracaoCadastral, ReRegistrationPageAsksWhileACollectorHasTheCustomer)
{
    controle();
    configura("CONTROLE", 226, "2");
    // Writes a file's control row and one customer row for connection 77 in it. The question
    // depends on both: which files hold the customer, and the situation of the latest of them.
    auto arquivo = [&](int num, const QDateTime &importado, const char *situacao, int tipoReg) {
        insereComBrancos(contas(), "RECAD_CONTROLE",
               {{"num_arq", num}, {"ano_arq", 2024}, {"ciclo", 1}, {"data_import", importado}, {"situacao", situacao}});
        insereComBrancos(contas(), "RECAD_DADOS",
               {{"num_arq", num}, {"ano_arq", 2024}, {"ciclo", 1}, {"tipo_reg", tipoReg}, {"cod_ligacao", 77}});
    };
    arquivo(1, dia(1, 1, 2024), "1", 1);
    // File 2 is dated later than file 1 and its situation is "0", so it is the one that counts and
    // the customer is still with a collector. The finished file 1 must not hide it.
    arquivo(2, dia(1, 2, 2024), "0", 1);
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->TxtCod_Ligacao->setText("00077");
    j->tabela->setTabEnabled(4, true);
    // No leaves the page open with the grid disabled, so the data can be looked at but not
    // changed. Yes, further down, enables the grid.
    r.responde(caixa::No);
    j->tabela->setCurrentIndex(4);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Este usuário está em processo de recadastramento via coletor!")));
    EXPECT_FALSE(j->gridRecad->isEnabled());
    j->tabela->setCurrentIndex(0);
    r.responde(caixa::Yes);
    j->tabela->setCurrentIndex(4);
    EXPECT_TRUE(j->gridRecad->isEnabled());
    // The latest file imported: nothing to ask.
    contas().exec("UPDATE RECAD_CONTROLE SET data_import = ? WHERE num_arq = 1", {dia(1, 3, 2024)});
    // The new date makes file 1 the latest, and its situation is "1", so entering the page again
    // must ask nothing, although file 2 is still at "0".
    j->tabela->setCurrentIndex(0);
    r.limpa();
    j->tabela->setCurrentIndex(4);
    EXPECT_EQ(r.quantas(), 0);
}

// ---- re-registration grid, additional data, attachments ----

namespace {

// Defines the three grid fields the cases use: a text of 6, an option list and a decimal of 5.
// Texts and codes of the options are paired by position, "CORTADA" with "02", and the blank after
// each semicolon must not become part of either.
void layoutRecadAC(db::Connection &c)
{
    c.exec("DELETE FROM RECAD_DADOS_LAYOUT"); // the fresh database's layout gives way to the test's
    insere(c, "RECAD_DADOS_LAYOUT",
           {{"Campo", "num_imovel"}, {"TituloCampo", u8("Número")}, {"TipoDados", "TEXTO"}, {"Tamanho", 6},
            {"OrdemVisualizacao", 1}, {"TabelaRelacionada", "RECAD_DADOS"}, {"Utilizacao", "S"}});
    insere(c, "RECAD_DADOS_LAYOUT",
           {{"Campo", "situacao"}, {"TituloCampo", u8("Situação")}, {"TipoDados", u8("CAIXA DE OPÇÕES")},
            {"Tamanho", 2}, {"OrdemVisualizacao", 2}, {"TabelaRelacionada", "RECAD_DADOS"}, {"Utilizacao", "S"},
            {"ItensCaixaOpcao", "ATIVA; CORTADA"}, {"ValoresCaixaOpcao", "01; 02"}});
    insere(c, "RECAD_DADOS_LAYOUT",
           {{"Campo", "area_construida"}, {"TituloCampo", u8("Área")}, {"TipoDados", "DECIMAL"}, {"Tamanho", 5},
            {"OrdemVisualizacao", 3}, {"TabelaRelacionada", "RECAD_DADOS"}, {"Utilizacao", "S"}});
}

// Row 0 is the heading, so the search starts at 1. A title that is not there gives -1, and since
// item(-1, 1) is null, a caller that reads the cell directly needs the title to exist.
int linhaRecadAC(JanelaAC *j, const QString &titulo)
{
    for (int r = 1; r < j->gridRecad->rowCount(); ++r)
        if (j->gridRecad->item(r, 0) && j->gridRecad->item(r, 0)->text() == titulo)
            return r;
    return -1;
}

} // namespace

// Without a record the page offers the generation; after it the grid shows
// the generated values and the button goes; a second pending generation of
// the cycle names the connection that holds it and leaves the button.
TEST_F(AlteracaoCadastral, ReRegistrationGridIsGeneratedOncePerCycle)
{
    controle();
    configura("CONTROLE", 226, "2");
    configura("Recadastramento", 1, "3");
    layoutRecadAC(contas());
    // The customer's values differ in form from the grid's: situation "D" of the register has to
    // appear as the option CORTADA, and the property number 120 goes into the text field.
    insere(contas(), "Usuario", {{"Cod_ligacao", 77}, {"num_imo", "120"}, {"situacao", "D"}, {"area_construida", 80}});
    insere(contas(), "Usuario", {{"Cod_ligacao", 78}, {"situacao", "A"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->gridRecad->rowCount(), 1);
    EXPECT_EQ(j->gridRecad->item(0, 0)->text(), "Campos do Recadastramento");
    j->TxtCod_Ligacao->setText("77");
    // MontaGrid_Recad is called before PreencheGrid_Recad, as in the later uses. With no
    // re-registration record for the connection only the heading row remains, and the button for
    // generating one is offered.
    j->MontaGrid_Recad();
    j->PreencheGrid_Recad();
    EXPECT_EQ(j->gridRecad->rowCount(), 1);
    EXPECT_FALSE(j->cmdGerarDadosRecad->isHidden());
    j->cmdGerarDadosRecad_Click();
    EXPECT_TRUE(j->cmdGerarDadosRecad->isHidden());
    // Four rows are the heading and the three layout fields. An option cell holds its text, then
    // blanks, then the code, so only its beginning is compared here.
    ASSERT_EQ(j->gridRecad->rowCount(), 4);
    EXPECT_EQ(j->gridRecad->item(linhaRecadAC(j, u8("Número")), 1)->text(), "120");
    EXPECT_TRUE(j->gridRecad->item(linhaRecadAC(j, u8("Situação")), 1)->text().startsWith("CORTADA     "));
    EXPECT_FALSE(j->vDataHoraRecad.isEmpty());
    // A generated record is kept under file number 0 with the cycle of the setting, here 3. That
    // row is what blocks a second generation while the first is pending.
    EXPECT_EQ(contas().scalar("SELECT ciclo FROM RECAD_CONTROLE WHERE num_arq = 0").toInt(), 3);
    // Freshly generated data must count as unchanged, or a save would report a change that nobody
    // made.
    EXPECT_FALSE(j->Checa_AlteracaoRecad());

    j->TxtCod_Ligacao->setText("78");
    j->MontaGrid_Recad();
    j->PreencheGrid_Recad();
    EXPECT_FALSE(j->cmdGerarDadosRecad->isHidden());
    r.limpa();
    // Connection 78 has no record of its own, but the pending generation of cycle 3 belongs to 77.
    // The message has to name 77, and the button stays so that the clerk can try again later.
    j->cmdGerarDadosRecad_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(u8("para a ligação 77"))) << r.ultima().texto.toStdString();
    EXPECT_FALSE(j->cmdGerarDadosRecad->isHidden());
    EXPECT_TRUE(j->cmdGerarDadosRecad->isEnabled() || !j->gridRecad->isEnabled());
    EXPECT_EQ(JanelaAC::aberta(), j);
}

// Typing into the grid: the number rules, the length message, the option
// list over the cell (Delete empties it), a delimiter refused on leaving,
// and the changed fields the save reads.
TEST_F(AlteracaoCadastral, ReRegistrationCellsAreTypedAndCompared)
{
    controle();
    configura("CONTROLE", 226, "2");
    layoutRecadAC(contas());
    insereComBrancos(contas(), "RECAD_CONTROLE",
           {{"num_arq", 1}, {"ano_arq", 2024}, {"ciclo", 1}, {"data_import", dia(1, 1, 2024)}, {"situacao", "1"}});
    // The record gives situation 01 and area 80 and no property number, so the case can change a
    // filled option, change a filled number and fill an empty text.
    insereComBrancos(contas(), "RECAD_DADOS",
           {{"num_arq", 1}, {"ano_arq", 2024}, {"ciclo", 1}, {"tipo_reg", 1}, {"cod_ligacao", 77},
            {"situacao", "01"}, {"area_construida", 80}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->tabela->setTabEnabled(4, true);
    j->gridRecad->setEnabled(true);
    j->tabela->setCurrentIndex(4);
    j->TxtCod_Ligacao->setText("77");
    j->MontaGrid_Recad();
    j->PreencheGrid_Recad();
    const int area = linhaRecadAC(j, u8("Área")), numero = linhaRecadAC(j, u8("Número")),
              situacao = linhaRecadAC(j, u8("Situação"));
    ASSERT_GT(area, 0);
    EXPECT_EQ(j->gridRecad->item(area, 1)->text(), "80.00");
    j->gridRecad->setCurrentCell(area, 1);
    // The click tells the window which field is being edited. It has to come before the typing,
    // because the number rules depend on vRecadNumerico.
    j->gridRecad_Click(area, 1);
    EXPECT_TRUE(j->vRecadNumerico);
    j->gridRecad->setFocus();
    // Five backspaces remove the five characters of "80.00".
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(j->gridRecad, Qt::Key_Backspace);
    // The comma is accepted once. The point after it would be a second separator and the letter is
    // not part of a number, so "9,5" is left.
    QTest::keyClicks(j->gridRecad, "9,5.x");
    EXPECT_EQ(j->gridRecad->item(area, 1)->text(), "9,5");
    // The field takes 5 characters. "1" and "2" bring "9,5" to "9,512", and the "3" is refused
    // with the one message counted below.
    QTest::keyClicks(j->gridRecad, "123");
    EXPECT_EQ(j->gridRecad->item(area, 1)->text(), "9,512");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("A quantidade máxima de caracteres permitidos\nneste campo é 5"));

    // A text cell: a delimiter typed is refused when the cell is left.
    j->gridRecad->setCurrentCell(numero, 1);
    j->gridRecad_Click(numero, 1);
    // Two rules at two moments: "!" is dropped while typing, whereas "|" is let in and refused
    // when the cell is left. "|" separates the parts of the change text, so it must not remain in
    // a value.
    QTest::keyClicks(j->gridRecad, "1!2|");
    EXPECT_EQ(j->gridRecad->item(numero, 1)->text(), "12|");
    r.limpa();
    // Moving to another cell is what leaves this one. The whole value is discarded and not just
    // the delimiter, so "12" has to be typed again.
    j->gridRecad->setCurrentCell(area, 1);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->gridRecad->item(numero, 1)->text(), "");
    j->gridRecad->setCurrentCell(numero, 1);
    QTest::keyClicks(j->gridRecad, "12");

    // The option list opens on the cell's option and writes text and code.
    j->gridRecad->setCurrentCell(situacao, 1);
    j->gridRecad_Click(situacao, 1);
    ASSERT_TRUE(j->cmbRecad->isVisible());
    EXPECT_EQ(j->cmbRecad->count(), 2);
    EXPECT_EQ(j->cmbRecad->currentText(), "01 - ATIVA");
    // Choosing changes only the list. The cell is written when the list loses the focus, and the
    // text and the code are stored in it with 100 blanks between them.
    j->cmbRecad->setCurrentIndex(1);
    j->cmbRecad_LostFocus();
    EXPECT_FALSE(j->cmbRecad->isVisible());
    EXPECT_EQ(j->gridRecad->item(situacao, 1)->text(), "CORTADA" + QString(100, ' ') + "02");

    EXPECT_TRUE(j->Checa_AlteracaoRecad());
    EXPECT_TRUE(j->vRecadAlterado);
    ASSERT_EQ(j->vRecadCampos.size(), 4);
    // An option field gives its code in vRecadValores and its text at the same position of
    // vRecadTextos. The change text then joins title, code and text with "|".
    EXPECT_EQ(j->vRecadValores.mid(0, 3), QStringList({"12", "9,512", "02"}));
    EXPECT_EQ(j->vRecadTextos.at(2), "CORTADA");
    EXPECT_TRUE(j->TextoRecadastro().contains(u8("|Situação|02|CORTADA| - ")));

    // Delete in the list leaves no option: the cell empties.
    j->gridRecad_Click(situacao, 1);
    QTest::keyClick(j->cmbRecad, Qt::Key_Delete);
    EXPECT_EQ(j->cmbRecad->currentIndex(), -1);
    j->cmbRecad_LostFocus();
    EXPECT_EQ(j->gridRecad->item(situacao, 1)->text(), "");
}

namespace {

// Writes one field of the additional-data layout, shown in the order of its index. Left out, itens
// is stored as a null option list, which one field of the grid case needs, and editavel "S" lets
// the field be changed.
void campoDA(db::Connection &c, int indice, const char *campo, const char *titulo, const char *tipo,
             const QVariant &itens = {}, const char *editavel = "S")
{
    insere(c, "DadosAdicionaisUsuarioLayout",
           {{"Indice", indice}, {"Campo", campo}, {"TituloCampo", u8(titulo)}, {"TipoDados", u8(tipo)},
            {"ItensCaixaOpcao", itens}, {"Editavel", editavel}, {"AceitaVlrDupl", "N"},
            {"OrdemVisualizacao", indice}, {"Tamanho", 10}});
}

} // namespace

// The additional-data grid: rows from the layout, marks in column 2, an
// editor only on marked rows, the read-only beep, each editor's commit,
// the yes/no toggle and the change text.
TEST_F(AlteracaoCadastral, AdditionalDataGridMarksAndEdits)
{
    controle();
    configura("CONTROLE", 168, "SIM");
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    // The seven fields cover the editors and the refusals: text, options, memo, yes/no, a
    // read-only number, a field with a blank title and an option field without options.
    campoDA(contas(), 1, "inscricao_estadual", "Inscrição", "Texto");
    campoDA(contas(), 2, "tipo_morador", "Morador", "Caixa Opção", "PROPRIO; ALUGADO;CEDIDO");
    campoDA(contas(), 3, "observacao_estendida", "Obs", "Memorando");
    campoDA(contas(), 4, "ligacao_clandestina", "Clandestina", "Sim/Não");
    campoDA(contas(), 5, "area_terreno", "Terreno", "Número", {}, "N");
    campoDA(contas(), 6, "finalidade_imo", " ", "Texto");
    campoDA(contas(), 7, "tipo_registro", "Registro", "Caixa Opção");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    QTableWidget *g = j->gradeDadosAdicionais;
    ASSERT_EQ(g->rowCount(), 7);
    EXPECT_EQ(g->item(0, 0)->text(), "inscricao_estadual");
    EXPECT_EQ(g->item(3, 6)->text(), u8("SIM/NÃO"));
    // A yes/no cell shows "q" while it is off and "þ" once it is on. Column 6, which is hidden,
    // holds the field's type in capitals.
    EXPECT_EQ(g->item(3, 3)->text(), "q");
    for (int c : {0, 4, 5, 6})
        EXPECT_TRUE(g->isColumnHidden(c));
    j->tabela->setCurrentIndex(3);
    j->tabelaAltCad->setCurrentIndex(1);
    g->setEnabled(true);
    // The click handler works on the grid's current cell, so the cell is selected first.
    auto clica = [&](int linha, int coluna) {
        g->setCurrentCell(linha, coluna);
        j->gradeDadosAdicionais_Click();
    };
    clica(0, 3);
    EXPECT_FALSE(j->Text1->isVisible()) << "an unmarked row opens no editor";
    clica(5, 2);
    EXPECT_EQ(g->item(5, 2)->text(), "") << "a blank title is not marked";
    // Row 5 is left out because its blank title cannot be marked. The marks matter twice: they
    // open the editors and they decide which fields enter the change text at the end.
    for (int linha : {0, 1, 2, 3, 4, 6})
        clica(linha, 2);
    EXPECT_EQ(g->item(0, 2)->text(), "x");

    clica(0, 3);
    ASSERT_TRUE(j->Text1->isVisible());
    j->Text1->setText(u8("ISENTA"));
    QTest::keyClick(j->Text1, Qt::Key_Return);
    EXPECT_FALSE(j->Text1->isVisible());
    EXPECT_EQ(g->item(0, 3)->text(), "ISENTA");
    // A delimiter of the change text is refused, the cell kept.
    clica(0, 3);
    // "$" separates the new value from the former one in the change text. The entry is refused and
    // the cell keeps "ISENTA", which is unlike the re-registration grid, where a refused value
    // empties the cell.
    j->Text1->setText("R$ 10");
    r.limpa();
    j->Text1_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(g->item(0, 3)->text(), "ISENTA");

    clica(1, 3);
    ASSERT_TRUE(j->Combo2->isVisible());
    // "PROPRIO; ALUGADO;CEDIDO" is split at the semicolons and trimmed, so entry 1 is "ALUGADO"
    // without the blank in front.
    EXPECT_EQ(j->Combo2->count(), 3);
    EXPECT_EQ(j->Combo2->itemText(1), "ALUGADO");
    j->Combo2->setCurrentIndex(2);
    j->Combo2_Click();
    EXPECT_EQ(g->item(1, 3)->text(), "CEDIDO");

    clica(2, 3);
    ASSERT_TRUE(j->txtMemorando->isVisible());
    // An emptied memo leaves one blank in the cell; in the change text it appears as an empty
    // value.
    j->txtMemorando->setPlainText("");
    j->txtMemorando_LostFocus();
    EXPECT_EQ(g->item(2, 3)->text(), " ");

    // A yes/no field has no editor: the click itself turns the mark over and sets the check state
    // with it.
    clica(3, 3);
    EXPECT_EQ(g->item(3, 3)->text(), u8("þ"));
    EXPECT_EQ(g->item(3, 3)->checkState(), Qt::Checked);

    const int beeps = r.beeps();
    clica(4, 3);
    EXPECT_EQ(r.beeps(), beeps + 1) << "read-only field";
    EXPECT_FALSE(j->Text1->isVisible());

    r.limpa();
    // Row 6 has the null option list. The click must end in a message instead of opening an empty
    // list.
    clica(6, 3);
    ASSERT_EQ(r.quantas(), 1) << "a null option list";
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Erro ao exibir a célula.")));

    // Each marked field gives {field#new value$former value}, so the toggled field reads SIM now
    // and NÃO before. The unmarked row 5 does not appear.
    EXPECT_EQ(j->TextoDadosAdicionais(), u8("{inscricao_estadual#ISENTA$}{tipo_morador#CEDIDO$}{observacao_estendida#$}"
                                            "{ligacao_clandestina#SIM$NÃO}{area_terreno#$}{tipo_registro#$}"));
}

// ValidaDadoAdicional from the window: the picked connection's own row is
// not counted, the messages name the field.
TEST_F(AlteracaoCadastral, AdditionalDataDuplicateStopsWithItsMessage)
{
    controle();
    configura("CONTROLE", 168, "SIM");
    campoDA(contas(), 1, "inscricao_estadual", "Inscrição", "Texto");
    campoDA(contas(), 2, "area_terreno", "Terreno", "Número");
    insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", 77}, {"inscricao_estadual", u8("D'ÁVILA")}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    QTableWidget *g = j->gradeDadosAdicionais;
    // The stored value is "D'ÁVILA". Typing it in lower case must still find it, with the
    // apostrophe and the accent taken as ordinary text.
    g->item(0, 3)->setText(u8("d'ávila"));
    j->TxtCod_Ligacao->setText("77");
    EXPECT_TRUE(j->ValidaDadoAdicional(0));
    EXPECT_EQ(r.quantas(), 0);
    // The row belongs to 77. With 78 on screen it is another customer's value and stops the save,
    // whereas with 77 above it was the customer's own and passed.
    j->TxtCod_Ligacao->setText("78");
    EXPECT_FALSE(j->ValidaDadoAdicional(0));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u8("Valor inserido no campo Inscrição já existe no cadastro de usuários!\nOperação cancelada."));
    // An empty number is accepted and written into the cell as "0", so the save never meets a
    // number field without a number. "1a" below is refused.
    EXPECT_TRUE(j->ValidaDadoAdicional(1));
    EXPECT_EQ(g->item(1, 3)->text(), "0");
    g->item(1, 3)->setText("1a");
    r.limpa();
    EXPECT_FALSE(j->ValidaDadoAdicional(1));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Não é possível inserir caracter em campo númerio"));
}

namespace {

// Records what the desktop would have opened.
class AbridorAC : public QObject {
    Q_OBJECT
public:
    // The addresses are kept in the order of the calls; the case checks only how many arrived.
    QList<QUrl> abertos;
public slots:
    // QDesktopServices finds this slot by the name "abre", so renaming it would break the
    // hand-over without a compile error. The class also needs Q_OBJECT and the .moc include at the
    // end of the file, because it is declared in a source file.
    void abre(const QUrl &u) { abertos << u; }
};

} // namespace

// Attachments: the file dialog's choice copied under the typed name and
// audited, a bad name refused, a deletion confirmed and audited, an
// executable never opened.
TEST_F(AlteracaoCadastral, AttachmentsAreAddedDeletedAndAudited)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->config.pastaArquivos = dir.path() + "/anexos";
    j->vNumRequerimento = 15;
    j->vRefRequerimento = "202403";
    // Creates a one-byte source file in the case's folder and returns its path. The file is closed
    // when f goes out of scope, before the window copies it.
    auto origem = [&](const QString &nome) {
        QFile f(dir.path() + "/" + nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    };
    j->cmd_add_Click(0);
    EXPECT_EQ(r.quantas(), 0) << "no connection: nothing";
    j->TxtCod_Ligacao->setText("77");
    // The queued text answers the file dialog as the chosen path. The dialog counts as one box,
    // which is why the missing-name message below makes two.
    r.respondeTexto(origem("planta.v2.jpg"));
    j->CmdbuscarImg_Click();
    EXPECT_EQ(j->TxtCamImg->text(), dir.path() + "/planta.v2.jpg");
    j->cmd_add_Click(0);
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, "Favor, preencha o nome da imagem");
    // A name that leads out of the customer's folder is refused: no file appears above it and no
    // audit row is written.
    j->Txt_nomeImg->setText("../fora");
    j->cmd_add_Click(0);
    EXPECT_FALSE(QFile::exists(dir.path() + "/anexos/fora.jpg"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
    j->Txt_nomeImg->setText("frente");
    j->cmd_add_Click(0);
    // The copy goes to IMG in the connection's folder, with the USU_ prefix, the typed name and
    // the source's last extension, so "planta.v2.jpg" gives ".jpg". The list shows the name
    // without the prefix.
    EXPECT_TRUE(QFile::exists(dir.path() + "/anexos/77/IMG/USU_frente.jpg"));
    ASSERT_EQ(j->ListImg_0->count(), 1);
    EXPECT_EQ(j->ListImg_0->item(0)->text(), "frente.jpg");
    EXPECT_TRUE(j->TxtCamImg->text().isEmpty());
    db::Rows a = contas().query("SELECT Operacao, Auditoria FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    // Operation 508 records an added attachment. The text has the name in capitals and the request
    // as number, month and year, so 15 and 202403 give 15.032024.
    EXPECT_EQ(a[0].integer("Operacao"), 508);
    EXPECT_EQ(a[0].text("Auditoria"), "IMAGEM FRENTE ADICIONADA AO USUARIO 77, REQUERIMENTO: 15.032024");

    j->TxtCamDoc->setText(origem("rodar.sh"));
    j->TxtNomeDoc->setText("script");
    j->cmd_add_Click(1);
    ASSERT_EQ(j->ListImg_1->count(), 1);
    AbridorAC abridor;
    // The handler receives the addresses of local files, so the test can see what would have been
    // opened without starting any program. It is removed again before abridor goes out of scope.
    QDesktopServices::setUrlHandler("file", &abridor, "abre");
    j->ListImg_1->setCurrentRow(0);
    r.limpa();
    // The stored file ends in ".sh". A double click must give a message and open nothing, while
    // the image below goes through.
    j->ListImg_DblClick(1);
    EXPECT_TRUE(abridor.abertos.isEmpty());
    EXPECT_EQ(r.quantas(), 1);
    j->ListImg_0->setCurrentRow(0);
    j->ListImg_DblClick(0);
    EXPECT_EQ(abridor.abertos.size(), 1);
    QDesktopServices::unsetUrlHandler("file");

    // No leaves the file where it is. The row is selected again before the second try, and Yes
    // then removes both the file and its entry.
    r.responde(caixa::No);
    j->cmdAddRemoveIMG_Click();
    EXPECT_TRUE(QFile::exists(dir.path() + "/anexos/77/IMG/USU_frente.jpg"));
    j->ListImg_0->setCurrentRow(0);
    r.responde(caixa::Yes);
    j->cmdAddRemoveIMG_Click();
    EXPECT_FALSE(QFile::exists(dir.path() + "/anexos/77/IMG/USU_frente.jpg"));
    EXPECT_EQ(j->ListImg_0->count(), 0);
    // A removal is logged under 509, and here the name carries its extension, unlike the text of
    // an addition.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 509 AND Auditoria LIKE "
                              "'IMAGEM FRENTE.JPG DELETADA DO USUARIO 77%'")
                  .toInt(),
              1);
}

// The audit row is written while the new copy waits beside the old file and
// while a deleted file waits aside: when it cannot be written the earlier
// file is still there, whole, and no hidden copy is left.
TEST_F(AlteracaoCadastral, AFailedAuditLosesNoAttachment)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->config.pastaArquivos = dir.path() + "/anexos";
    j->TxtCod_Ligacao->setText("77");
    // The source file is closed before the copy is asked for, so that its content is really on
    // disk. The same target name is used each time, which makes the second call a replacement.
    auto adiciona = [&](const QByteArray &conteudo) {
        QFile f(dir.path() + "/origem.pdf");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        j->TxtNomeDoc->setText("contrato");
        j->TxtCamDoc->setText(f.fileName());
        j->cmd_add_Click(1);
    };
    const QString gravado = dir.path() + "/anexos/77/DOC/USU_contrato.pdf";
    // A missing file gives "-", which none of the contents written here equals, so a lost
    // attachment cannot pass for an empty one.
    auto conteudo = [&] {
        QFile f(gravado);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-");
    };
    adiciona("primeiro");
    ASSERT_EQ(conteudo(), "primeiro");

    // Renaming the table makes the audit insert fail while the rest of the database goes on
    // working. The replacement must then be given up with "primeiro" still in place.
    contas().exec("ALTER TABLE auditoria RENAME TO auditoria_fora");
    r.limpa();
    r.responde(caixa::Cancel);
    adiciona("segundo");
    EXPECT_EQ(conteudo(), "primeiro");
    EXPECT_EQ(r.ultima().texto, "Erro ao subir Arquivo. Tente novamente!");

    // The list is read again so that there is a row to select for the removal.
    j->Lista_Documentos();
    j->ListImg_1->setCurrentRow(0);
    r.limpa();
    // Two answers are queued in the order of the boxes: Yes to the removal, then Cancel to the box
    // about the failed write.
    r.responde(caixa::Yes).responde(caixa::Cancel);
    j->cmdAddRemoveDOC_Click();
    EXPECT_EQ(conteudo(), "primeiro");
    EXPECT_EQ(j->ListImg_1->count(), 1);
    // Hidden files are listed too, because a copy that was set aside and left behind would
    // otherwise go unseen. Only the original may be there.
    EXPECT_EQ(QDir(dir.path() + "/anexos/77/DOC").entryList(QDir::Files | QDir::Hidden), QStringList({"USU_contrato.pdf"}));
    contas().exec("ALTER TABLE auditoria_fora RENAME TO auditoria");
    // The table has its name back before this query. No removal may have been logged, since none
    // took place.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 509").toInt(), 0);

    // With the log back both go through.
    adiciona("segundo");
    EXPECT_EQ(conteudo(), "segundo");
    j->ListImg_1->setCurrentRow(0);
    r.responde(caixa::Yes);
    j->cmdAddRemoveDOC_Click();
    EXPECT_FALSE(QFile::exists(gravado));
    EXPECT_EQ(QDir(dir.path() + "/anexos/77/DOC").entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 509").toInt(), 1);
}

// ---- customer pick ----

namespace {

// Types a connection code into the customer search, as a clerk does.
void escolheUsuarioAC(const QString &codigo)
{
    // The search is one instance shared between openings, so its code box may still hold an
    // earlier text and is emptied before the new code is typed. Return then runs the search and
    // hands the customer to the window.
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    QWidget *janela = d->window();
    janela->activateWindow();
    // The box can only take the focus in the active window, so the search is made active first.
    QApplication::setActiveWindow(janela);
    d->cmbcod_ligacao->caixa()->setFocus();
    d->cmbcod_ligacao->setText({});
    QTest::keyClicks(d->cmbcod_ligacao->caixa(), codigo);
    QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
}

} // namespace

// The search hands the connection back and the load fills the items and
// keeps the previous values: the empty ones say so, public economies only,
// a due day of the next month, a diameter in inches, a free address
// without CEP, the auxiliary services, the additional data.
TEST_F(AlteracaoCadastral, PickingACustomerLoadsItsCurrentValues)
{
    controle();
    configura("CONTROLE", 168, "SIM");
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "inscricao_estadual"}, {"TituloCampo", "IE"}, {"TipoDados", "Texto"},
            {"OrdemVisualizacao", 1}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "ligacao_clandestina"}, {"TituloCampo", "Clandestina"},
            {"TipoDados", u8("Sim/Não")}, {"OrdemVisualizacao", 2}});
    // The stored text has blanks around it, and the yes/no field is stored as 1. The grid must
    // show "123" and the mark "þ".
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 7}, {"inscricao_estadual", " 123 "}, {"ligacao_clandestina", 1}});
    // Several values are stored in another form than the one shown: due day "05+" means the 5th of
    // the following month, "3/4'" loses its inch mark, and the delivery and service codes become
    // texts of their lists.
    insere(contas(), "Usuario",
           {{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"Nome", u8("José d'Ávila")}, {"situacao", "A"},
            {"economia_pub", 2}, {"tipo_pub", 1}, {"vencimento", "05+"}, {"diametro_hidr", "3/4'"},
            {"hidrometro", "A123"}, {"TipoEntregaConta", 2}, {"servico", 2}, {"email", "a@b.com"},
            {"telefone", "1133334444"}, {"nome_mae", "maria"}, {"area_construida", 70.5}});
    // Request number 0 with the reference "000000" marks the customer's own address row and not
    // one that belongs to a request.
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 7}, {"Num_Requerimento", 0}, {"Data_ref_requerimento", "000000"}, {"Tipo_reg", 0},
            {"Tipo", "RUA"}, {"Logradouro", "DAS FLORES"}, {"Numero", 12}, {"Bairro", "CENTRO"},
            {"Municipio", "SAO PAULO"}, {"Uf", "SP"}, {"Cep", ""}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->CmdLocalizarUsuario->click();
    EXPECT_EQ(frmlocalizar_Usuario::instancia()->Tipo_Localizar, "FrmAlteracaoCadastral_Integ");
    escolheUsuarioAC("7");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->TxtAlt_Nome->text(), u8("José d'Ávila"));
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("José d'Ávila"));
    EXPECT_EQ(j->MskEconomia_Pub->text(), "002");
    EXPECT_EQ(j->MskVencimento_Dia->text(), "05");
    EXPECT_EQ(j->CmbVencimento_Ref->currentText(), u8("MÊS POSTERIOR"));
    EXPECT_EQ(j->TxtDiametro_Hidr->text(), "3/4");
    EXPECT_EQ(j->CmbTipoEntregaConta->currentText(), "via Correio");
    EXPECT_EQ(j->CmbServico->currentText(), u8("ÁGUA E ESGOTO"));
    EXPECT_EQ(j->txtNomeMae->text(), "MARIA");
    EXPECT_EQ(j->TxtAreaConstruida->text(), "70,50");
    // The customer has a free correspondence address, so the street list is hidden and the address
    // appears as lines of text. An empty CEP is still shown, as "CEP: -".
    EXPECT_TRUE(j->CmbEnd_corr->isHidden());
    ASSERT_EQ(j->lstEndCorresp_Personalizado->count(), 3);
    EXPECT_EQ(j->lstEndCorresp_Personalizado->item(2)->text(), "CEP: -");
    EXPECT_EQ(j->txtArray_EndCorresp->text().size(), 161);
    EXPECT_TRUE(j->txtArray_EndCorresp->text().startsWith("00007"));
    // The former values are kept by item number for the later comparison and the change text. Only
    // the public category has economies, so slot 2 reads "PÚB: 002-001" and names no other; items
    // without a value say so in words and do not stay empty.
    const std::pair<int, QString> esperadosAC[] = {
        {1, "RUA DAS FLORES, 00012  - CENTRO - SAO PAULO SP - CEP: -"},
        {2, u8("PÚB: 002-001")},
        {3, u8("05-MÊS POSTERIOR")},
        {5, "3/4"},
        {7, "SEM SERV. AUX."},
        {8, "SEM PRAZO"},
        {9, u8("SEM CONVÊNIO")},
        {10, u8("SEM INSCRIÇÃO")},
    };
    for (const auto &[slot, texto] : esperadosAC)
        EXPECT_EQ(j->vDadosAnteriores.at(slot), texto) << slot;
    EXPECT_EQ(j->vCodLigacaoDv, "00007-4");
    EXPECT_EQ(j->vEmailAnterior, "a@b.com");
    EXPECT_EQ(j->vHidrometroAnterior.trimmed(), "A123");
    QTableWidget *g = j->gradeDadosAdicionais;
    EXPECT_EQ(g->item(0, 3)->text(), "123");
    // Column 5 keeps the value as loaded beside the editable column 3. Both start equal, so a
    // difference later shows what the clerk changed.
    EXPECT_EQ(g->item(0, 5)->text(), "123");
    EXPECT_EQ(g->item(1, 3)->text(), u8("þ"));

    // The held values survive the reset; a code without a register row
    // loads nothing and asks nothing.
    j->Limpar_Variaveis(1);
    // The reset empties the screen but not the held values.
    EXPECT_EQ(j->vDadosAnteriores.at(3), u8("05-MÊS POSTERIOR"));
    r.limpa();
    j->TxtCod_Ligacao->setText("99");
    j->Busca_DadosUsuario();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(j->TxtAlt_Nome->text().isEmpty());
    // Discards the shared search dialog, so the next case does not find this one's criteria in it.
    frmlocalizar_Usuario::descarrega();
}

// After "Loc." of the correspondence address the search only copies that
// connection's property address; the connection on screen stays.
TEST_F(AlteracaoCadastral, CorrespondenceAddressIsCopiedFromAnotherConnection)
{
    controle();
    insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "logradouro",
           {{"cod_logradouro", 42}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}, {"cod_bairro", 1},
            {"situacao", "A"}});
    insere(contas(), "Usuario", {{"Cod_ligacao", 7}, {"Nome", "SETE"}, {"situacao", "A"}});
    insere(contas(), "Usuario",
           {{"Cod_ligacao", 8}, {"Nome", "OITO"}, {"situacao", "A"}, {"end_imo", 42}, {"num_imo", "15"},
            {"compl_imo", " FUNDOS "}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->CmdLocalizarUsuario->click();
    escolheUsuarioAC("7");
    ASSERT_EQ(j->TxtCod_Ligacao->text(), "00007");
    // The boxes are enabled by hand because no request type was chosen and so no permission list
    // has opened them.
    j->ChkAlt_EndCorr->setEnabled(true);
    j->ChkAlt_EndCorr->setChecked(true);
    j->ChkAlt_TipoEntregaConta->setEnabled(true);
    j->cmdLocEndCorr->setEnabled(true);
    // This button only marks the next pick as an address copy. The pick of connection 8 must then
    // leave number 7 and its name on screen.
    j->cmdLocEndCorr->click();
    r.limpa();
    r.responde(caixa::Yes);
    escolheUsuarioAC("8");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->TxtAlt_Nome->text(), "SETE");
    EXPECT_TRUE(j->CmbEnd_corr->currentText().endsWith("0042"));
    // The number 15 is filled up to five digits and the complement loses its outer blanks on the
    // way.
    EXPECT_EQ(j->MskNum_Corr->text(), "00015");
    EXPECT_EQ(j->TxtCompl_Corr->text(), "FUNDOS");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("Retida (em outra rota)"));
    // Yes to the question both ticks the delivery item and selects the entry for a bill kept on
    // another route.
    EXPECT_TRUE(j->ChkAlt_TipoEntregaConta->isChecked());
    EXPECT_EQ(j->CmbTipoEntregaConta->currentText(), "Retida (em outra rota)");
    // Answered Yes while item 19 is not allowed: nothing changes.
    j->ChkAlt_TipoEntregaConta->setChecked(false);
    j->ChkAlt_TipoEntregaConta->setEnabled(false);
    j->CmbTipoEntregaConta->setCurrentIndex(0);
    r.responde(caixa::Yes);
    j->AlteraTipoEntregaConta();
    EXPECT_FALSE(j->ChkAlt_TipoEntregaConta->isChecked());
    EXPECT_EQ(j->CmbTipoEntregaConta->currentIndex(), 0);
    frmlocalizar_Usuario::descarrega();
}

// The three customer-data dialogs open with what they need: the
// inscriptions with this window's table, the cut-off terms only for a
// connection with debts, the fixed consumption only when ticked; their
// hand-backs reach the window's slots.
TEST_F(AlteracaoCadastral, CustomerDataDialogsOpenWithTheirValues)
{
    controle();
    QStringList abertos;
    // The three actions are registered again with recorders, so no dialog opens. Each call is
    // noted as name|values|caller, which lets one string check what the dialog would have received
    // and from whom.
    for (const char *nome : {"FrmcadusDadosAdicionais06", "FrmCadPrazoCorte", "FrmCadUsuario_FatFixo"})
        registraAcaoValores(nome, [&abertos, nome](const QStringList &v, QWidget *chamador) {
            abertos << QString(nome) + "|" + v.join(",") + "|" + (chamador ? chamador->objectName() : QString());
        });
    insere(contas(), "Usuario", {{"Cod_ligacao", 123}, {"dv_ligacao", 6}, {"Nome", "CENTO"}, {"situacao", "A"}});
    insere(contas(), "Ocorrencias", {{"cod_ocorrencia", 4}, {"Descricao", "CASA FECHADA"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->TxtCod_Ligacao->setText("00123");
    j->Busca_DadosUsuario();
    j->CmdAlt_InscricaoCadADD_Click();
    j->CmdConsumoFixo_Click();
    EXPECT_EQ(abertos, QStringList({"FrmcadusDadosAdicionais06|1|FrmAlteracaoCadastral_Integ"}))
        << "fixed consumption unticked opens nothing";
    j->ChkConsumoFixo->setChecked(true);
    j->CmdConsumoFixo_Click();
    // This dialog gets the code, the check digit and the name, while the cut-off dialog below gets
    // the plain number 123.
    EXPECT_EQ(abertos.last(), "FrmCadUsuario_FatFixo|00123,6,CENTO|FrmAlteracaoCadastral_Integ");

    abertos.clear();
    j->ChkAlt_PrazoCorte->setChecked(true);
    j->CmdAltPrazoCorte_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("O usuário não possui nenhum débito. Solicitação cancelada...!"));
    EXPECT_TRUE(abertos.isEmpty());
    // Two open bills and their billing rows make the connection one with debts. Before them the
    // same button gave only the message and opened nothing.
    contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, dv_guia, valor_conta, "
                  "situacao) VALUES (123, '202301', 0, 0, 5, 10, '0'), (123, '202302', 0, 0, 5, 10, '0')");
    contas().exec("INSERT INTO faturamento (cod_ligacao, data_ref, cod_servico, situacao) VALUES (123, '202301', 1, "
                  "'1'), (123, '202302', 1, '1')");
    j->CmdAltPrazoCorte_Click();
    EXPECT_EQ(abertos, QStringList({"FrmCadPrazoCorte|123|FrmAlteracaoCadastral_Integ"}));
    // The free correspondence address: only with its item ticked.
    registraAcaoValores("frmCadEnderecoCorresp", [&abertos](const QStringList &v, QWidget *) {
        abertos << "frmCadEnderecoCorresp|" + v.join(",");
    });
    r.limpa();
    j->cmdCadastraLogradouro_corr_Click();
    EXPECT_EQ(r.ultima().texto, u8("Selecione a opção de alterção de endereço de correspondência."));
    j->ChkAlt_EndCorr->setChecked(true);
    // No means that the address lies outside the municipality, which leads to the free-address
    // register. The "0" in its values stands for the correspondence address.
    r.responde(caixa::No);
    j->cmdCadastraLogradouro_corr_Click();
    EXPECT_EQ(abertos.last(), "frmCadEnderecoCorresp|frmAlteracaoCadastral_Integ,0");
    j->TxtCod_Ligacao->clear();
    r.limpa();
    j->CmdAltPrazoCorte_Click();
    EXPECT_EQ(r.ultima().texto, u8("Usuário não localizado. Verifique...!"));

    // The dialogs call back by name.
    estado().vArrayConsumoFixo = {"00123", "01/02/2024", "31/12/2024", "15", "A", "04"};
    // invokeMethod finds the method by its name at run time and returns false if it is not a slot
    // or otherwise invokable. A renamed slot would still compile, but the hand-back would no
    // longer arrive.
    ASSERT_TRUE(QMetaObject::invokeMethod(j, "dadosConsumoFixo"));
    // The array holds code, start, end, consumption, state and occurrence. "A" is shown as ATIVO,
    // and occurrence 04 gets its description from the row inserted at the start.
    EXPECT_EQ(j->txtConsumoFixo->text(),
              u8("ATIVO - CAD:01/02/2024 ATÉ 31/12/2024 CONSUMO: 15m3 OCORR: 04 CASA FECHADA"));
    ASSERT_TRUE(j->findChild<QComboBox *>("CmbAlt_InscricaoCad"));
    ASSERT_TRUE(j->findChild<QLineEdit *>("TxtPrazoCorte"));

    // Terms per bill: month/year and term shown, 14 characters held per bill.
    estado().ParamControle148 = true;
    contas().exec("INSERT INTO DadosAdicionaisUsuario03 (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Ref, "
                  "Situacao) VALUES (123, 2, 0, ?, '202301', 'A'), (123, 2, 0, ?, '202302', 'A')",
                  {QDateTime(QDate(2023, 2, 10), QTime()), QDateTime(QDate(1900, 1, 1), QTime())});
    j->TxtCod_Ligacao->setText("00123");
    ASSERT_TRUE(QMetaObject::invokeMethod(j, "busca_dadosPrazoCorte"));
    EXPECT_EQ(j->TxtPrazoCorte->text(), "01/2023: 10/02/2023, 02/2023: 01/01/1900");
    // Each bill takes 14 characters: six for year and month and eight for the date, so January
    // with 10/02/2023 gives 20230110022023. The date 01/01/1900 is held as eight zeros although
    // the text box shows it.
    EXPECT_EQ(j->vDadosAnteriores.at(8), "20230110022023" "20230200000000");
    // One term per connection.
    estado().ParamControle148 = false;
    j->busca_dadosPrazoCorte();
    EXPECT_EQ(j->MskAlt_PrazoCorte->text(), "01/01/1900");
    // The array belongs to the shared state, so it is emptied here and does not reach the cases
    // that follow.
    estado().vArrayConsumoFixo = {};
}

// ---- identity and contact editors ----

// The leave-field table names boxes by their names: each must be one line
// box of the window, or its rule would never run.
TEST_F(AlteracaoCadastral, EveryBoxOfTheLeaveFieldTableIsALineBoxOfTheWindow)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // Exactly one match is asked for: none means a misspelt name, and two would leave open which
    // box the rule works on.
    for (const altcad::RegraCampo &c : altcad::RegrasDeSaida())
        EXPECT_EQ(j->findChildren<QLineEdit *>(c.campo).size(), 1) << c.campo;
}

// The check's value is gathered by box names: each names one box of its kind.
TEST_F(AlteracaoCadastral, EveryBoxTheCheckReadsIsOneBoxOfItsKind)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The marks are looked up as QAbstractButton, the common base of tick boxes and option
    // buttons. The other tables hold one kind of box each and are searched by that kind.
    for (const auto &[m, nome] : altcadinteg::CaixasDasMarcas())
        EXPECT_EQ(j->findChildren<QAbstractButton *>(nome).size(), 1) << nome;
    for (const auto &[m, nome] : altcadinteg::CaixasDosCampos())
        EXPECT_EQ(j->findChildren<QLineEdit *>(nome).size(), 1) << nome;
    for (const auto &[m, nome] : altcadinteg::CaixasDasListas())
        EXPECT_EQ(j->findChildren<QComboBox *>(nome).size(), 1) << nome;
    for (const auto &[m, nome] : altcadinteg::CaixasDosTextos())
        EXPECT_EQ(j->findChildren<QLineEdit *>(nome).size(), 1) << nome;
}

// The reset empties, unselects and frees boxes by name: each names one box
// of its kind, or the reset would leave it as it was.
TEST_F(AlteracaoCadastral, EveryBoxTheResetNamesIsOneBoxOfItsKind)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    for (const auto *lista : {&altcadinteg::CaixasDoRequerente(), &altcadinteg::CaixasDosItens(),
                              &altcadinteg::CaixasDoCabecalho()})
        for (const char *nome : *lista)
            EXPECT_EQ(j->findChildren<QLineEdit *>(nome).size(), 1) << nome;
    for (const char *nome : altcadinteg::ListasDosItens())
        EXPECT_EQ(j->findChildren<QComboBox *>(nome).size(), 1) << nome;
    // The boxes to be freed may be of different kinds, so they are looked up as plain widgets.
    for (const char *nome : altcadinteg::LiberadasNaLimpeza())
        EXPECT_EQ(j->findChildren<QWidget *>(nome).size(), 1) << nome;
}

// Phones and mobiles when left: ten digits pass (shown "(##)####-####"),
// eleven only in a mobile, an empty box passes, anything else is refused
// with its message and the focus back.
TEST_F(AlteracaoCadastral, PhonesAreCheckedAndLaidOutWhenLeft)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    struct Caso {
        QLineEdit *caixa;
        const char *digitos, *mostrado, *mensagem;
    };
    // A null message means that the number is accepted and laid out. A refused number stays as
    // typed for the clerk to mend. The eleven digits pass in a mobile box and fail in the
    // commercial one, which takes ten.
    const Caso casos[] = {
        {j->MskTelefone_Alt, "1133334444", "(11)3333-4444", nullptr},
        {j->MskTelefone_Alt, "113333444", "113333444",
         "Número de telefone residencial do usuário inválido. Verifique...!"},
        {j->MskTelefone_Alt, "", "", nullptr},
        {j->MskTelefoneComercial_Alt_prop, "11999998888", "11999998888",
         "Número de telefone comercial do proprietário inválido. Verifique...!"},
        {j->MskTelefoneCelular_Alt, "1133334444", "(11)3333-4444", nullptr},
        {j->MskTelefoneCelular_Alt, "11999998888", "(11)99999-8888", nullptr},
        {j->MskTelefoneCelular_Alt_prop, "119999988", "119999988",
         "Número de telefone celular do proprietário inválido. Verifique...!"},
        {j->mskTelefone, "123", "123", "Número de telefone do requerente inválido. Verifique...!"},
    };
    for (const Caso &c : casos) {
        r.limpa();
        c.caixa->setText(c.digitos);
        // SaiDoCampo runs the box's leave rule directly, so the rows need neither the focus nor
        // the right page in front.
        j->SaiDoCampo(c.caixa);
        EXPECT_EQ(c.caixa->text(), c.mostrado) << c.digitos;
        if (c.mensagem) {
            ASSERT_EQ(r.quantas(), 1) << c.digitos;
            EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        } else {
            EXPECT_EQ(r.quantas(), 0) << c.digitos;
        }
    }
    EXPECT_EQ(j->tabela->currentIndex(), 0) << "the requester's phone shows its page";
    // Entering a mobile shows it again in the entry layout.
    j->MskTelefoneCelular_Alt->setText("(11)99999-8888");
    j->tabela->setCurrentIndex(1);
    // The box takes the focus only when it is enabled, on the page in front and in the active
    // window. Entering it drops the hyphen but keeps the area code in brackets, which is the
    // layout for typing.
    j->MskTelefoneCelular_Alt->setEnabled(true);
    QApplication::setActiveWindow(j->window());
    j->MskTelefoneCelular_Alt->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(j->MskTelefoneCelular_Alt->text(), "(11)999998888");
}

// Names, complement and e-mails when left; the apostrophe key typed is
// dropped; the e-mail confirmation loop (an unchanged customer address
// asks nothing, the requester's always asks, case counts).
TEST_F(AlteracaoCadastral, TextsAndEmailsAreNormalisedAndConfirmed)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->TxtNome_requerente->setText(u8("  josé d'ávila "));
    j->SaiDoCampo(j->TxtNome_requerente);
    // The requester's name is trimmed, put in capitals and has its apostrophe turned into a blank.
    // The customer's name below goes through the same steps but keeps its outer blanks.
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("JOSÉ D ÁVILA"));
    j->TxtAlt_Nome->setText(u8(" ana d'arc "));
    j->SaiDoCampo(j->TxtAlt_Nome);
    EXPECT_EQ(j->TxtAlt_Nome->text(), " ANA D ARC ");
    j->config.copiaEndServico = false;
    // Each apostrophe becomes one blank, so "casa 'b'" turns into "CASA  B ". The complement
    // arrives in the service address although the copy setting is off.
    j->Txtend_compl_requerente->setText("casa 'b'");
    j->SaiDoCampo(j->Txtend_compl_requerente);
    EXPECT_EQ(j->Txtend_compl_servico->text(), "CASA  B ");
    j->TxtAlt_Nome->clear();
    j->TxtAlt_Nome->setEnabled(true);
    // A typed apostrophe is dropped at the key and leaves no blank, so "d'a" gives "da". Text set
    // from the program does not pass the key filter and is handled on leaving instead.
    QTest::keyClicks(j->TxtAlt_Nome, "d'a");
    EXPECT_EQ(j->TxtAlt_Nome->text(), "da");

    j->vEmailAnterior = "a@b.com";
    j->txtEmail->setText("a@b.com");
    j->SaiDoCampo(j->txtEmail);
    EXPECT_EQ(r.quantas(), 0);
    // The address equals the customer's stored one, yet the requester's box still asks for a
    // confirmation: that exemption belongs to the customer's box alone.
    j->txtEmailRequerente->setText("a@b.com");
    r.respondeTexto("a@b.com");
    j->SaiDoCampo(j->txtEmailRequerente);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().tipo, "InputBox");
    r.limpa();
    j->txtEmail->setText("novo@b.com");
    // The first answer differs in case and is refused, the second matches. That makes three boxes:
    // question, refusal, question.
    r.respondeTexto("NOVO@b.com").respondeTexto("novo@b.com");
    j->SaiDoCampo(j->txtEmail);
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.caixas().at(1).texto, u8("Atenção!\rConfirmação de email não confere. Verifique!"));
    r.limpa();
    j->tabela->setCurrentIndex(0);
    // The empty answer is queued ahead. Leaving the empty e-mail box does not use it, so it serves
    // the next call as a cancelled confirmation.
    r.respondeTexto("");
    j->SaiDoCampo(j->txtEmail_prop);
    EXPECT_EQ(r.quantas(), 0) << "empty e-mail";
    j->txtEmail_prop->setText("x@y.com");
    j->SaiDoCampo(j->txtEmail_prop);
    EXPECT_EQ(j->tabela->currentIndex(), 1) << "a cancelled confirmation goes back to the box";
    EXPECT_EQ(j->TabUsuarioProp->currentIndex(), 1);
    j->txtEmail->setText("sem arroba");
    r.limpa();
    j->SaiDoCampo(j->txtEmail);
    ASSERT_GE(r.quantas(), 1);
    EXPECT_EQ(r.caixas().at(0).texto, u8("Email inválido!"));
}

// With the service-address copy on, the requester's street and number go
// to the service address, asking before replacing another one.
TEST_F(AlteracaoCadastral, RequesterAddressIsOfferedAsServiceAddress)
{
    controle();
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->config.copiaEndServico = true;
    // The service number is still empty, so 12 is copied without a question. With 12 there, 13 has
    // to ask: No keeps 12 and Yes replaces it. When both are already equal nothing is asked.
    j->MskEnd_num_requerente->setText("12");
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    j->MskEnd_num_requerente->setText("13");
    r.responde(caixa::No);
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "12");
    ASSERT_EQ(r.quantas(), 1);
    r.responde(caixa::Yes);
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(j->Mskend_num_servico->text(), "13");
    j->MskEnd_num_requerente->setText("13");
    r.limpa();
    j->SaiDoCampo(j->MskEnd_num_requerente);
    EXPECT_EQ(r.quantas(), 0);
}

// ---- property, meter, billing and bank editors ----

// Boxes left with what they format or refuse, one case a row.
TEST_F(AlteracaoCadastral, PropertyAndBillingBoxesFormatOrRefuse)
{
    controle();
    // Only subcategory 7 of category A exists, so "7" is accepted as "007" and "8" is refused and
    // emptied.
    insere(contas(), "anexo", {{"cod_tarifa", 1}, {"categ", "A"}, {"sub_categ", 7}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    struct Caso {
        QLineEdit *caixa;
        const char *digitado, *fica, *mensagem;
        bool diaUtil = false;
    };
    // The rows show where boxes differ on empty input: a property number becomes "00000", an
    // economy count stays empty, and the built area is refused. Under the working-day rule the due
    // day ends at 20 instead of 31, so 20 passes and 21 does not.
    const Caso casos[] = {
        {j->MskNum_imo, "", "00000", nullptr},
        {j->MskNum_Corr, "12", "00012", nullptr},
        {j->MskEconomia_Pub, "2", "002", nullptr},
        {j->MskEconomia_Pub, "", "", nullptr},
        {j->msktipo_dom, "7", "007", nullptr},
        {j->msktipo_dom, "   ", "   ", nullptr},
        {j->msktipo_dom, "8", "", "A sub categoria informada não está cadastrada no anexo tarifário. Verifique...!"},
        {j->MskVencimento_Dia, "5", "05", nullptr},
        {j->MskVencimento_Dia, "00", "", "Dia inválido (intervalo 1-31). Verifique...!"},
        {j->MskVencimento_Dia, "32", "", "Dia inválido (intervalo 1-31). Verifique...!"},
        {j->MskVencimento_Dia, "ab", "", "Dia inválido (intervalo 1-31). Verifique...!"},
        {j->MskVencimento_Dia, "21", "", "Dia útil inválido (intervalo 1-20). Verifique...!", true},
        {j->MskVencimento_Dia, "20", "20", nullptr, true},
        {j->TxtAreaConstruida, "", "", "Valor inválido...!"},
        {j->TxtAreaConstruida, "70,5", "70,50", nullptr},
        {j->TxtCompl_imo, "casa 'b'", "CASA  B ", nullptr},
        {j->Txtquadrante_zona, " a", "A", nullptr}, // the zone is two letters
        {j->TxtObservacaoReq, "d'agua", "d agua", nullptr},
    };
    for (const Caso &c : casos) {
        j->config.vencDiaUtil = c.diaUtil;
        r.limpa();
        c.caixa->setText(u8(c.digitado));
        j->SaiDoCampo(c.caixa);
        EXPECT_EQ(c.caixa->text(), u8(c.fica)) << c.caixa->objectName().toStdString() << " " << c.digitado;
        if (c.mensagem) {
            ASSERT_GE(r.quantas(), 1) << c.digitado;
            EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        } else {
            EXPECT_EQ(r.quantas(), 0) << c.caixa->objectName().toStdString() << " " << c.digitado;
        }
    }
}

// The meter number under each setting, the register filling the diameter,
// a diameter without a number.
TEST_F(AlteracaoCadastral, MeterNumbersFollowTheirFormat)
{
    controle();
    insereHidrometro(contas(), "A12B345678", {{"Diametro", "3/4"}});
    // The connection's present meter is missing from the meter register. It must still be accepted
    // without a message, since the customer already has it, but it has no registered diameter to
    // fill in.
    insere(contas(), "Usuario", {{"Cod_ligacao", 7}, {"hidrometro", "A12C345678"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->config.existeHidrometro = true;
    j->TxtCod_Ligacao->setText("7");
    struct Caso {
        const char *config, *digitado, *fica, *inicio;
        bool diametroLivre;
    };
    // Without a value in 163 a number has ten characters: a letter, two digits for the year, a
    // letter and the sequence. "2" asks for twelve in its length message, and "S" lets any form
    // through. Only the registered A12B345678 locks the diameter.
    const Caso casos[] = {
        {"", "a12&345678", "A12&345678", "Hidrômetro não cadastrado!", true},
        {"", "Z12B345678", "Z12B345678", "O 1o. dígito está incorreto", true},
        {"", "AX2B345678", "AX2B345678", "Ano de fabricação inválido...!", true},
        {"", "A12B34567", "A12B34567", "A Marca/Série deverá conter 10 dígitos", true},
        {"", "A12B345678", "A12B345678", nullptr, false},
        {"", "A12C345678", "A12C345678", nullptr, true},
        {"2", "A12B34567X", "A12B34567X", "Número sequencial inválido...!", true},
        {"2", "A12B3456789", "A12B3456789", "A Marca/Série deverá conter 12 dígitos", true},
        {"S", "QQQ45678901", "QQQ45678901", nullptr, true},
    };
    for (const Caso &c : casos) {
        // The setting is written with the window already open, so the rule must read it each time
        // the box is left.
        configura("CONTROLE", 163, c.config);
        // An earlier row may have locked and filled the diameter, so it is freed and emptied
        // before each number.
        j->TxtDiametro_Hidr->setEnabled(true);
        j->TxtDiametro_Hidr->clear();
        r.limpa();
        r.responde(caixa::Yes);
        j->TxtHidrometro->setText(c.digitado);
        j->SaiDoCampo(j->TxtHidrometro);
        EXPECT_EQ(j->TxtHidrometro->text(), c.fica) << c.digitado;
        if (c.inicio) {
            ASSERT_GE(r.quantas(), 1) << c.digitado;
            EXPECT_TRUE(r.ultima().texto.startsWith(u8(c.inicio))) << r.ultima().texto.toStdString();
        } else {
            EXPECT_EQ(r.quantas(), 0) << c.digitado;
        }
        EXPECT_EQ(j->TxtDiametro_Hidr->isEnabled(), c.diametroLivre) << c.digitado;
    }
    EXPECT_EQ(j->TxtDiametro_Hidr->text(), "");
    j->TxtHidrometro->setText("A12B345678");
    // The loop ended with "S", which checks nothing. The standard format is put back so that the
    // registered meter supplies its diameter again.
    configura("CONTROLE", 163, "");
    j->SaiDoCampo(j->TxtHidrometro);
    EXPECT_EQ(j->TxtDiametro_Hidr->text(), "3/4");
    j->TxtHidrometro->clear();
    j->TxtDiametro_Hidr->setText("1/2");
    r.limpa();
    // A diameter cannot stand without a meter number: it is replaced by one blank, and the message
    // asks for the number.
    j->SaiDoCampo(j->TxtDiametro_Hidr);
    EXPECT_EQ(r.ultima().texto, u8("É necessário informar o número do hidrômetro...!"));
    EXPECT_EQ(j->TxtDiametro_Hidr->text(), " ");
}

// The cut-off term asks beyond 60 days and before today; the account is
// padded to the bank's length; the bank without a mask length is refused.
TEST_F(AlteracaoCadastral, TermsAccountsAndConnectionTypes)
{
    controle();
    // The length of the account number is kept in the bank's agency-0 row. Bank 1 has 8 there and
    // bank 2 has none, which leads to the refusal further down.
    insere(contas(), "banco", {{"Cod_banco", 1}, {"Cod_agencia", 0}, {"nome_banco", "UM"}, {"Mascara_ContaCorrente", 8}});
    insere(contas(), "banco", {{"Cod_banco", 1}, {"Cod_agencia", 42}, {"nome_banco", "UM"}, {"nome_agencia", "C"}});
    insere(contas(), "banco", {{"Cod_banco", 2}, {"Cod_agencia", 0}, {"nome_banco", "DOIS"}});
    insere(contas(), "banco", {{"Cod_banco", 2}, {"Cod_agencia", 7}, {"nome_banco", "DOIS"}, {"nome_agencia", "D"}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    const QDate hoje = QDate::currentDate();
    struct Caso {
        int dias;
        int perguntas;
        int resposta;
        bool fica;
    };
    // The limits lie just outside the accepted range: today and 60 days pass without a question,
    // 61 days and yesterday ask. No empties the box, Yes keeps the date.
    const Caso casos[] = {{60, 0, caixa::Yes, true}, {61, 1, caixa::Yes, true}, {61, 1, caixa::No, false},
                          {-1, 1, caixa::No, false}, {0, 0, caixa::Yes, true}};
    for (const Caso &c : casos) {
        // An answer is queued only for the rows that ask.
        r.limpa();
        if (c.perguntas > 0)
            r.responde(c.resposta);
        const QString data = hoje.addDays(c.dias).toString("dd/MM/yyyy");
        j->MskAlt_PrazoCorte->setText(data);
        j->SaiDoCampo(j->MskAlt_PrazoCorte);
        EXPECT_EQ(r.quantas(), c.perguntas) << c.dias;
        EXPECT_EQ(j->MskAlt_PrazoCorte->text(), c.fica ? data : QString()) << c.dias;
    }
    r.limpa();
    j->MskAlt_PrazoCorte->setText("31/02/2024");
    j->SaiDoCampo(j->MskAlt_PrazoCorte);
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));

    j->config.usaDCO = true;
    ASSERT_EQ(j->cmbBanco_Agencia->count(), 2);
    j->cmbBanco_Agencia->setCurrentIndex(0);
    j->SaiDoCampo(j->cmbBanco_Agencia);
    EXPECT_EQ(j->vTamanhoContaCorrente, 8);
    j->txtContaCorrente->setText("123");
    j->SaiDoCampo(j->txtContaCorrente);
    // The bank's length of 8 leaves 7 places for the account itself, so "123" becomes "0000123"
    // and the box takes no more than 7 characters.
    EXPECT_EQ(j->txtContaCorrente->text(), "0000123");
    EXPECT_EQ(j->txtContaCorrente->maxLength(), 7);
    r.limpa();
    // Entry 1 is bank 2. Without a stored length the account could not be filled up, so the choice
    // is undone and the account emptied.
    j->cmbBanco_Agencia->setCurrentIndex(1);
    j->cmbBanco_Agencia_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.endsWith("CADASTRO -> BANCO"));
    EXPECT_EQ(j->cmbBanco_Agencia->currentIndex(), -1);
    EXPECT_TRUE(j->txtContaCorrente->text().isEmpty());
    // 2 stands for cancelling a direct debit, where only the reason is asked, and 1 for
    // registering one, where the account is open and the reason is not.
    j->HabilitaCamposDCO(2);
    EXPECT_FALSE(j->cmbBanco_Agencia->isEnabled());
    EXPECT_TRUE(j->cmbMotivoCancelamentoDCO->isEnabled());
    j->HabilitaCamposDCO(1);
    EXPECT_TRUE(j->txtContaCorrente->isEnabled());
    EXPECT_FALSE(j->cmbMotivoCancelamentoDCO->isEnabled());

    j->CmbLigacao->setCurrentIndex(1);
    j->SaiDoCampo(j->CmbLigacao);
    EXPECT_TRUE(j->MskDataExpiracao->isEnabled());
    r.limpa();
    // The expiry date must lie after today, so today itself is refused. Returning to the first
    // connection type disables the box and empties it, so no date is left behind for a type that
    // has none.
    j->MskDataExpiracao->setText(hoje.toString("dd/MM/yyyy"));
    j->SaiDoCampo(j->MskDataExpiracao);
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!\rA data de expiração deve ser maior que a data atual...!"));
    j->CmbLigacao->setCurrentIndex(0);
    j->SaiDoCampo(j->CmbLigacao);
    EXPECT_FALSE(j->MskDataExpiracao->isEnabled());
    EXPECT_TRUE(j->MskDataExpiracao->text().isEmpty());
}

// ---- charge type, budget and instalments ----

namespace {

// Adds one budget service: tipo is S for a service, M for material and T for a fee. hora "S" makes
// its quantity hours and minutes, and the two percentages are what a fee takes from the subtotals
// of services and materials.
void servicoAC(db::Connection &req, int cod, const char *nome, const char *tipo, const char *valor,
               const char *hora = "N", const char *percAgua = "0", const char *percEsgo = "0")
{
    insere(req, "Servico",
           {{"cod_servico", cod}, {"nome_servico", nome}, {"tipo", tipo}, {"converte_hora", hora},
            {"vl_fixo", QString(valor)}, {"perc_agua", QString(percAgua)}, {"perc_esgo", QString(percEsgo)}});
}

} // namespace

// Hour lines merge in minutes, fees follow the subtotals, a typed value is
// kept, a removal takes the whole line, "Sem cobrança" is refused while
// lines are listed.
TEST_F(AlteracaoCadastral, BudgetLinesMergeAndFeesFollowTheSubtotals)
{
    controle();
    servicoAC(req(), 1, "MAO DE OBRA", "S", "60", "S");
    servicoAC(req(), 2, "SERVICO", "S", "200");
    servicoAC(req(), 3, "TUBO", "M", "50");
    servicoAC(req(), 4, "TAXA", "T", "0", "N", "10", "20");
    tipo(1, "MUDANCA", 0);
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The blocker lasts to the end of the case, so filling or changing the list runs no handler.
    // The click handler is therefore called by hand further down.
    const QSignalBlocker b(j->CmbTipo_Cobranca);
    j->CmbTipo_Cobranca->clear();
    j->CmbTipo_Cobranca->addItems({u8("Cobrança imediata/parcelada"), u8("Sem cobrança")});
    j->CmbTipo_Cobranca->setCurrentIndex(0);
    // The quantity is passed as a variable because AjustaExibe_Orcamento writes the merged
    // quantity back into it, and the helper returns that result.
    auto inclui = [&](int cod, const char *qtde, const char *valor = "0") {
        db::Dinheiro q = db::Dinheiro::deTexto(qtde);
        j->AjustaExibe_Orcamento(u8("Inclusão"), qint16(cod), q, {}, true, db::Dinheiro::deTexto(valor));
        return q;
    };
    inclui(1, "1.30");
    // Hours are added in minutes: 1:30 and 0:45 make 2:15, while a decimal sum would have given
    // 1.75.
    EXPECT_EQ(inclui(1, "0.45").texto(2), "2.15");
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1);
    const QString hora = j->LstServicos_e_Materiais->item(0)->text();
    // The line has fixed columns: the quantity at 38, the value in the ten places from 43 and the
    // service code in the last four. Code that takes the line apart again depends on these places.
    EXPECT_EQ(hora.size(), 67);
    EXPECT_EQ(hora.mid(38, 5), "02:15");
    EXPECT_EQ(hora.mid(43, 10).trimmed(), "135,00") << "60 x 2 + 60 / 60 x 15";
    EXPECT_TRUE(hora.endsWith("0001"));
    // The quantity given is 1 although the line holds 2:15. A removal does not subtract but takes
    // the whole line.
    db::Dinheiro fora = db::Dinheiro::deTexto("1");
    j->AjustaExibe_Orcamento(u8("Exclusão"), 1, fora, {}, true, {});
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);

    inclui(2, "1");
    inclui(3, "1");
    inclui(4, "1");
    QStringList linhas;
    for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
        linhas << j->LstServicos_e_Materiais->item(i)->text();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith("M - TUBO")) << "kept in text order";
    EXPECT_TRUE(linhas[2].startsWith("T - TAXA"));
    EXPECT_EQ(linhas[2].mid(43, 10).trimmed(), "30,00") << "10 % of 200 + 20 % of 50";
    // 280 is 200 for the service, 50 for the material and 30 for the fee, which is worked out from
    // the other two and not from itself.
    EXPECT_EQ(j->TxtValor->text(), "280,00");
    // A value typed in the pop-up stays the merged line's value.
    inclui(3, "2", "75");
    // Two more are added to the one pipe, so the line shows 3,00. Its value is the typed 75 and
    // not 3 times 50.
    EXPECT_EQ(j->subtotais().materiais.texto(2), "75.00");
    EXPECT_TRUE(j->LstServicos_e_Materiais->item(0)->text().contains("3,00"));

    r.limpa();
    j->CmbTipo_Cobranca->setCurrentIndex(1);
    j->CmbTipo_Cobranca_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção! Existem serviços com cobrança")));
    // Free of charge cannot stand beside priced lines, so the list goes back to immediate
    // charging.
    EXPECT_EQ(j->CmbTipo_Cobranca->currentIndex(), 0);
    r.limpa();
    j->LstServicos_e_Materiais->clearSelection();
    j->LstServicos_e_Materiais->setCurrentRow(-1);
    j->CmdRemover_orcamento_Click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum serviço ou material selecionado. Verifique...!"));
}

// The instalment figures, the discount and entry rules and the arrows.
TEST_F(AlteracaoCadastral, InstalmentsFollowDiscountEntryAndArrows)
{
    controle();
    servicoAC(req(), 2, "SERVICO", "S", "100");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    {
        // The blocker ends with this inner block, so the list is prepared silently and the
        // window's handlers work again for the rest of the case.
        const QSignalBlocker b(j->CmbTipo_Cobranca);
        j->CmbTipo_Cobranca->clear();
        j->CmbTipo_Cobranca->addItems({u8("Cobrança imediata/parcelada"), u8("Sem cobrança")});
        j->CmbTipo_Cobranca->setCurrentIndex(0);
    }
    db::Dinheiro q = db::Dinheiro::deTexto("1");
    j->AjustaExibe_Orcamento(u8("Inclusão"), 2, q, {}, true, {});
    j->Txtdesconto->setText("10");
    j->TxtParcelas->setText("3");
    j->SaiDoCampo(j->Txtdesconto);
    // 10 % off 100 leaves 90, and three instalments make 30 each with the entry as the first of
    // them. An entry of 50 leaves 40 for the other two, which gives 20.
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "90,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "30,00");
    EXPECT_EQ(j->TxtValorEntrada->text(), "30,00");
    j->TxtValorEntrada->setText("50,00");
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_EQ(j->TxtVr_parcelas->text(), "20,00");

    j->Txtdesconto->setText("0");
    j->TxtParcelas->setText("6");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "006");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "16,67");
    EXPECT_EQ(j->TxtValorEntrada->text(), "16,67");
    db::Dinheiro parcelado, primeira;
    // With a first payment of 16.67 the remaining 83.33 is spread over the five other instalments:
    // 16.666, rounded to 16.67.
    j->Define_Valor(db::Dinheiro::deInteiro(100), parcelado, primeira, db::Dinheiro::deTexto("16.67"));
    EXPECT_EQ(primeira.texto(2), "16.67");
    EXPECT_EQ(parcelado.texto(2), "16.67");

    struct Desconto {
        const char *texto, *fica;
        bool mensagem;
    };
    // 95 % is the highest discount and is itself accepted. 95,01 and a negative value go back to
    // zero with a message, while a text that is no number becomes zero without one.
    for (const Desconto &d : {Desconto{"95", "95,00", false}, Desconto{"95,01", "0,00", true},
                              Desconto{"-1", "0,00", true}, Desconto{"abc", "0,00", false}}) {
        r.limpa();
        j->Txtdesconto->setText(d.texto);
        j->SaiDoCampo(j->Txtdesconto);
        EXPECT_EQ(j->Txtdesconto->text(), d.fica) << d.texto;
        EXPECT_EQ(r.quantas(), d.mensagem ? 1 : 0) << d.texto;
    }
    j->Txtdesconto->setText("0");
    j->TxtParcelas->setText("001");
    // The arrow does not go below one instalment, and with one there is no entry to set, so that
    // box is disabled.
    j->SpbParcelas_DownClick();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    j->TxtParcelas->setText("999");
    j->SpbParcelas_UpClick();
    // The filling up to three digits is a minimum width and not a limit: after 999 comes 1000.
    EXPECT_EQ(j->TxtParcelas->text(), "1000");
    r.limpa();
    r.responde(caixa::No);
    // Zero instalments cannot be charged, so the box returns to "001".
    j->TxtParcelas->setText("0");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    r.limpa();
    r.respondeTexto("95");
    j->cmdPercentualEntrada_Click();
    EXPECT_EQ(r.ultima().texto, u8("Percentual inválido!"));
    j->MskDt_venc->setText("");
    // A due date left empty is filled again with the ten days of the parameter row.
    j->SaiDoCampo(j->MskDt_venc);
    EXPECT_EQ(j->MskDt_venc->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
}

// The type chosen on a new request rebuilds its pre-budget each time; on
// a saved one the clerk chooses whether to keep the budget.
TEST_F(AlteracaoCadastral, ChoosingATypeAppliesItsSwitchesAndPreBudget)
{
    controle();
    servicoAC(req(), 2, "SERVICO", "S", "100");
    servicoAC(req(), 3, "TUBO", "M", "10");
    tipo(1, "MUDANCA DE NOME", 0, "0107");
    tipo(2, "TROCA DE HIDROMETRO", 0, "09");
    // 'D002' is the type's execution time and is shown as "2 dias". The type also issues work
    // orders.
    req().exec("UPDATE Tipo_Requerimento SET TipoCobrPadrao = 0, TempoExecucao = 'D002', emite_os = 'S' WHERE "
               "cod_requerimento = 2");
    // One service at 100 and two pieces of material at 10 make up the pre-budget, hence the 120,00
    // expected below.
    insere(req(), "Pre_Orcamento", {{"cod_requerimento", 2}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 2}, {"qtde", 1}});
    insere(req(), "Pre_Orcamento", {{"cod_requerimento", 2}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 3}, {"qtde", 2}});
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    j->CmbTipo_Alteracao->setCurrentIndex(j->CmbTipo_Alteracao->findText("TROCA DE HIDROMETRO"));
    j->SaiDoCampo(j->CmbTipo_Alteracao);
    EXPECT_EQ(j->tipoReq.codigo, 2);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    // Its default charge is none, refused while the pre-budget has lines.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção! Existem serviços com cobrança")));
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    EXPECT_EQ(j->TxtValor->text(), "120,00");
    EXPECT_EQ(j->TxtTempoExecucao->text(), "2 dias");
    EXPECT_TRUE(j->ChkAlt_Hidrometro->isEnabled());
    EXPECT_FALSE(j->ChkAlt_Nome->isEnabled());
    // Leaving the list again with the same type must first empty the budget. Without that the two
    // lines would merge with themselves or appear twice.
    j->SaiDoCampo(j->CmbTipo_Alteracao);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2) << "rebuilt, not doubled";
    r.limpa();

    // The caption "A&tualizar" is how the window knows a saved request. Its budget may have been
    // changed by the clerk, so a new type has to ask before replacing it: Yes keeps the two lines
    // and No rebuilds them from the new type.
    j->CmdDiversos->setText("A&tualizar");
    j->CmbTipo_Alteracao->setCurrentIndex(j->CmbTipo_Alteracao->findText("MUDANCA DE NOME"));
    r.responde(caixa::Yes);
    j->Define_TipoCobranca(3);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2) << "kept";
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    r.responde(caixa::No);
    j->Define_TipoCobranca(3);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0) << "type 1 has no pre-budget";

    // Code 77 exists in no type row. With 2 as its argument Define_TipoCobranca looks for the type
    // of the opened request, reports it in three digits and stops.
    j->vTipoRequerimentoAberto = 77;
    r.limpa();
    j->Define_TipoCobranca(2);
    EXPECT_EQ(r.ultima().texto, u8("Tipo de requerimento 077 não encontrado. Verifique...! Processo interrompido."));
}

// The street buttons of the requester, property, correspondence and service
// addresses: the street register with its target list, or the free-address
// register of the requester ("2") or correspondence ("0") after a No.
TEST_F(AlteracaoCadastral, StreetButtonsOpenTheRegisterForTheirList)
{
    controle();
    QStringList abertos;
    registraAcao("mnucadlogradouro", [&abertos] {
        // The street register learns which list to fill from this shared pointer, so it has to be
        // set before the action runs. The recorder reads it at that moment.
        QWidget *alvo = estado().ComboLogradouroDestino.data();
        abertos << "logradouro|" + (alvo ? alvo->objectName() : QString());
    });
    registraAcaoValores("frmCadEnderecoCorresp",
                        [&abertos](const QStringList &v, QWidget *) { abertos << "livre|" + v.join(","); });
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // click() does nothing on a disabled button. Items 02 and 03 make the property and
    // correspondence buttons available, and the tick completes the correspondence item.
    j->Habilita_Permissoes(1, "0203");
    j->ChkAlt_EndCorr->setChecked(true);
    struct Caso {
        QPushButton *botao;
        int resposta;
        QString aberto;
        const char *titulo; // of the question, "" for none
    };
    // The requester and the correspondence address may lie outside the municipality, so their
    // buttons ask first. The property and the service address go straight to the street register.
    const Caso casos[] = {
        {j->cmdCadastraLogradouro, caixa::Yes, "logradouro|CmbEnd_requerente", "Controle de dados"},
        {j->cmdCadastraLogradouro, caixa::No, "livre|frmAlteracaoCadastral_Integ,2", "Controle de dados"},
        {j->cmdCadastraLogradouro_imo_0, caixa::Yes, "logradouro|CmbEnd_imo", ""},
        {j->cmdCadastraLogradouro_corr_1, caixa::Yes, "logradouro|CmbEnd_corr", "Controle de Impressão"},
        {j->cmdCadastraLogradouro_servico, caixa::Yes, "logradouro|Cmbend_servico", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.aberto.toStdString());
        abertos.clear();
        r.limpa();
        r.responde(c.resposta);
        c.botao->click();
        EXPECT_EQ(abertos, QStringList{c.aberto});
        ASSERT_EQ(r.quantas(), *c.titulo ? 1 : 0);
        if (*c.titulo) {
            EXPECT_EQ(r.ultima().titulo, u8(c.titulo));
            EXPECT_EQ(r.ultima().texto, u8("O endereço de correspondência pertence ao município?"));
        }
    }
    // A requester address already free goes straight to its register.
    j->lstEndRequerente_Personalizado->show();
    abertos.clear();
    r.limpa();
    j->cmdCadastraLogradouro->click();
    EXPECT_EQ(abertos, QStringList{"livre|frmAlteracaoCadastral_Integ,2"});
    EXPECT_EQ(r.quantas(), 0);
}

// A type without work orders takes the scheduling date off the screen, its
// label with it; a click on an auxiliary service shows its name as the
// list's tool tip.
TEST_F(AlteracaoCadastral, ATypeWithoutOrdersHidesTheSchedulingDateAndItsLabel)
{
    controle();
    tipo(1, "MUDANCA DE NOME");
    tipo(2, "TROCA DE HIDROMETRO");
    // The two types differ in emite_os, which is what shows or hides the scheduling date.
    req().exec("UPDATE Tipo_Requerimento SET emite_os = 'N' WHERE cod_requerimento = 1");
    req().exec("UPDATE Tipo_Requerimento SET emite_os = 'S' WHERE cod_requerimento = 2");
    caixa::Roteiro r;
    JanelaAC *j = abre();
    ASSERT_TRUE(j);
    // The label is searched by its text, since the check needs the very label the clerk reads
    // beside the date.
    QLabel *rotulo = nullptr;
    for (QLabel *l : j->findChildren<QLabel *>())
        if (l->text() == "Agendamento OS:")
            rotulo = l;
    ASSERT_TRUE(rotulo);
    // The type without orders comes first, so the second step also shows that a hidden date comes
    // back.
    for (const auto &[tipo, visivel] : {std::pair{"MUDANCA DE NOME", false}, std::pair{"TROCA DE HIDROMETRO", true}}) {
        j->CmbTipo_Alteracao->setCurrentIndex(j->CmbTipo_Alteracao->findText(tipo));
        j->Define_TipoCobranca(3);
        EXPECT_EQ(j->MskDataAgendamentoOS->isHidden(), !visivel) << tipo;
        EXPECT_EQ(rotulo->isHidden(), !visivel) << tipo;
    }

    j->lstservico_aux->clear();
    // An entry is the name filled with blanks and a code in the last five characters. The tool tip
    // is the entry without those five, so the blanks stay at its end.
    j->lstservico_aux->addItems({"LIXO A" + QString(30, ' ') + "00501", "LIXO B" + QString(30, ' ') + "00502"});
    j->lstservico_aux->setCurrentRow(1);
    EXPECT_EQ(j->lstservico_aux->toolTip(), "LIXO B" + QString(30, ' '));
}

#include "frmalteracaocadastral_integ_test.moc"
