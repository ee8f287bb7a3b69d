// The search dialogs driven through their controls, offscreen.

#include "cadastro.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_banco.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include "search/linhas.h"
#include "search/retorno_requerimento.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/estado/estado.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <tuple>

using namespace rq;
using namespace rq::search;

namespace {

// Unloads both dialogs and then delivers the pending DeferredDelete events by hand. A test body
// never returns to the event loop, so without this a dialog given to deleteLater would still exist
// when the next step opens a new one. A null receiver means the events of all objects are
// delivered.
void Descarrega()
{
    frmlocalizar_Usuario::descarrega();
    frmlocalizar_Requerente::descarrega();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes the window of w the active one and waits for it, because QApplication::focusWidget()
// answers for the active window and the focus checks would otherwise read null. The ASSERT here
// leaves just this helper: on a failure the calling test is marked failed but goes on running.
void Ativa(QWidget *w)
{
    QWidget *janela = w->window();
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
}

// Fixture for the dialog tests. Callbacks registered with the dialogs write into its fields, and
// roteiro records the message boxes and beeps, so a test can drive a control and then compare what
// was handed back, cancelled or shown. Each test gets a new fixture object, so the records start
// empty.
class Dialogos : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        // The base goes first because contas() and req() come from it, and the register must be
        // filled before a dialog loads from it. The closing Descarrega() makes the first opening
        // in a test a fresh load, whatever ran before.
        BancoTeste::SetUp();
        rqtest::CriaCadastro(contas(), req());
        Descarrega();
    }
    void TearDown() override
    {
        // The dialogs go first, then the registrations, and the databases last. The callbacks
        // capture this fixture, so they must not stay registered after it dies. A test that
        // registers a key other than these two has to remove it itself.
        Descarrega();
        for (const char *k : {"FrmRequerimentosDiversos", "FrmRequerimentoConsulta"}) {
            removeChamadorUsuario(k);
            removeChamadorRequerente(k);
        }
        BancoTeste::TearDown();
    }
    // Opens the customer search for the miscellaneous-request window and
    // records what it hands back.
    frmlocalizar_Usuario *AbreUsuario(const QString &chave = "FrmRequerimentosDiversos", bool inicializa = true)
    {
        // The registration is made under this fixed key, whatever chave is, and a later
        // registration under the same key takes its place. A test wanting another callback must
        // therefore register it after calling AbreUsuario().
        registraChamadorUsuario("FrmRequerimentosDiversos",
                                {[this](frmlocalizar_Usuario &d) {
                                     // A 0 in devolvidos means the hand-back ran without a valid
                                     // selection, which differs from no hand-back at all, where
                                     // nothing is appended. For example, finding customer 2 and
                                     // then searching a debt in vain leaves {2, 0}.
                                     devolvidos << (d.vSelecaoValida && d.rsUsuario ? int(d.rsUsuario->integer("cod_ligacao")) : 0);
                                     // Counts the boxes shown up to the moment of the hand-back,
                                     // so a test can tell whether a message came before or after
                                     // it.
                                     caixasNoRetorno = roteiro.quantas();
                                     d.Esconde();
                                 },
                                 [this] { ++cancelados; }});
        auto *d = frmlocalizar_Usuario::instancia();
        d->Abre(chave, inicializa);
        Ativa(d);
        return d;
    }
    static void Digita(QWidget *w, const QString &texto, bool enter = true)
    {
        // Sends the text key by key, so the key handling of the box runs for each character, which
        // a setText() would bypass.
        QTest::keyClicks(w, texto);
        if (enter)
            QTest::keyClick(w, Qt::Key_Return);
    }
    caixa::Roteiro roteiro;
    QList<int> devolvidos;
    // Stays -1 until a hand-back happens, so that 0 can mean "handed back before any box was
    // shown".
    int caixasNoRetorno = -1;
    int cancelados = 0;
};

} // namespace

// Follows a code search from the keyboard to the caller, then opens the same dialog under other
// keys. One match is enough for the dialog to choose the line and hand it back without a further
// key; the fixture's callback is what hides it.
TEST_F(Dialogos, CodigoDevolveOUsuarioAoChamador)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    EXPECT_EQ(d->windowTitle(), u8(" Localizar usuário"));
    EXPECT_EQ(d->Tabela->currentIndex(), AbaLigacao);
    EXPECT_FALSE(d->Tabela->isTabVisible(AbaCDA)); // InicializaForm
    EXPECT_EQ(QApplication::focusWidget(), d->cmbcod_ligacao->caixa());
    EXPECT_EQ(d->cmbcod_ligacao->caixa()->font().styleHint(), QFont::TypeWriter);

    Digita(d->cmbcod_ligacao->caixa(), "1");
    EXPECT_EQ(devolvidos, QList<int>{1});
    EXPECT_FALSE(d->isVisible());
    // The name is padded to 25 characters, then come " - ", the code in five digits, a dash and
    // the check digit. The 13 letters of the name get 12 blanks, so the line is 35 characters long
    // and the code stands at a fixed place.
    EXPECT_EQ(d->cmbcod_ligacao->text(), u8("JOSÉ DA SILVA").leftJustified(25) + " - 00001-7");
    ASSERT_EQ(d->vMatrizListagem().size(), 1);
    EXPECT_EQ(d->vMatrizListagem()[0][2], "00001");
    EXPECT_EQ(d->vCodLigacaoEscolhida, "1");

    // The next opening: the code box shows the chosen code, its list the customer's line.
    d->Abre("FrmRequerimentosDiversos");
    Ativa(d);
    d->Tabela->setCurrentIndex(AbaUsuario);
    d->cmbcod_ligacao->caixa()->setFocus();
    EXPECT_EQ(d->cmbcod_ligacao->text(), "1");
    EXPECT_EQ(d->cmbcod_ligacao->count(), 1);

    // Situation Z is found only for the miscellaneous-request window.
    d->Tabela->setCurrentIndex(AbaLigacao);
    d->cmbcod_ligacao->setText("3");
    // The handler is called directly, so this step needs neither the focus nor a key press.
    d->CmdAtualizar_Click();
    EXPECT_EQ(devolvidos.last(), 3);
    d->Abre("FrmPedidoLigacao"); // registered by nobody: nothing handed back, the dialog stays
    d->cmbcod_ligacao->setText("1");
    d->CmdAtualizar_Click();
    // The two entries are the 1 and the 3 handed back earlier; the search for 1 just made under
    // the unregistered key added none.
    EXPECT_EQ(devolvidos.size(), 2);
    EXPECT_TRUE(d->isVisible());
    // Code 3 was found a moment ago under the other key. The same code now ends in the "not found"
    // message, which shows that the result depends on the key given to Abre() and not on the code
    // alone.
    d->cmbcod_ligacao->setText("3");
    d->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhum registro encontrado com a especificação indicada...!"));
    EXPECT_EQ(roteiro.ultima().estilo, 32);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Localizar");
}

// A code with letters in it is refused before any search. The line "antiga" is put in the list
// beforehand so that the count of 0 proves the refusal empties the list, and not merely that
// nothing was added.
TEST_F(Dialogos, RecusaMostraAMensagemENaoBusca)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->cmbcod_ligacao->addItem("antiga");
    Digita(d->cmbcod_ligacao->caixa(), "ab1");
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("O código da ligação está incorreto. Verifique...!"));
    EXPECT_EQ(roteiro.ultima().estilo, 16);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(roteiro.beeps(), 1);
    EXPECT_EQ(d->cmbcod_ligacao->count(), 0);
    EXPECT_TRUE(d->vMatrizListagem().isEmpty());
    EXPECT_TRUE(devolvidos.isEmpty());
}

// Walks through the name tab, where the box and the list below it work as a pair: typing moves the
// current line, moving in the list rewrites the box, and a letter typed on the list returns to the
// box.
TEST_F(Dialogos, ListaDeNomesPeloTecladoEPeloMouse)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaUsuario);
    EXPECT_TRUE(d->ChkExibirCancelados->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), d->txtNome);
    Digita(d->txtNome, "jos");
    ASSERT_EQ(d->lswNome->count(), 3); // situation Z too, for this caller
    EXPECT_EQ(d->txtNome->text(), "jos");

    // Typing finds the first line that begins with the text, in any case.
    d->txtNome->setText("JOSE_");
    ASSERT_TRUE(d->lswNome->currentItem());
    EXPECT_TRUE(d->lswNome->currentItem()->text().startsWith("jose_carlos"));
    EXPECT_EQ(d->txtNome->text(), "JOSE_");
    d->txtNome->setText("xyz");
    EXPECT_EQ(d->lswNome->currentItem(), nullptr);

    // Down arrow moves into the list, copying the chosen line into the box.
    d->txtNome->setText("jose_");
    QTest::keyClick(d->txtNome, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), d->lswNome);
    EXPECT_EQ(d->txtNome->text(), d->lswNome->currentItem()->text());
    // A letter on the list goes on in the box, alone.
    QTest::keyClick(d->lswNome, Qt::Key_M);
    EXPECT_EQ(QApplication::focusWidget(), d->txtNome);
    EXPECT_EQ(d->txtNome->text(), "m");
    EXPECT_EQ(d->txtNome->cursorPosition(), 1);
    // After a picked line (over 30 characters) the next letter starts a new text.
    d->txtNome->setText(d->lswNome->item(0)->text());
    QTest::keyClick(d->txtNome, Qt::Key_A);
    EXPECT_EQ(d->txtNome->text(), "a");
    // This is the edge of the rule: a text of exactly 30 characters still counts as typed, so the
    // letter is appended and gives 31 characters. The picked line above was longer than 30 and was
    // replaced by the single letter.
    d->txtNome->setText(QString(30, 'b'));
    QTest::keyClick(d->txtNome, Qt::Key_A);
    EXPECT_EQ(d->txtNome->text(), QString(30, 'b') + "a");

    // Double click on a line hands it back.
    QListWidgetItem *jose = d->lswNome->findItems("jose_carlos", Qt::MatchStartsWith).value(0);
    ASSERT_TRUE(jose);
    d->lswNome->setCurrentItem(jose);
    // The list's signals are emitted directly, without moving a mouse. The click copies the line
    // into the box, and the double click hands back customer 4.
    emit d->lswNome->itemClicked(jose);
    EXPECT_EQ(d->txtNome->text(), jose->text());
    emit d->lswNome->itemDoubleClicked(jose);
    EXPECT_EQ(devolvidos, QList<int>{4});
}

// Esc has several outcomes, depending on the tab, the control with the focus and the text. It can
// move from the list to the box, empty the box, cancel and hide the dialog, or unload it. The
// steps run from the mildest to the last, since nothing can be pressed on an unloaded dialog.
TEST_F(Dialogos, EscPorAba)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaUsuario);
    d->txtNome->setText("   ");
    d->lswNome->setFocus();
    // With just blanks in the name box, Esc on the list moves the focus to the box and leaves the
    // dialog open. With a real text, as in the loop below, the text is emptied and the focus
    // remains on the list.
    QTest::keyClick(d->lswNome, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), d->txtNome); // blanks count on the name tab
    EXPECT_TRUE(d->isVisible());
    // On the list, a search text is emptied first and the focus stays there.
    using Par = std::tuple<int, QLineEdit *, QListWidget *>;
    for (auto [aba, caixa, lista] :
         {Par{AbaUsuario, d->txtNome, d->lswNome}, Par{AbaEndereco, d->txtEndereco, d->lswEndereco}}) {
        d->Tabela->setCurrentIndex(aba);
        caixa->setText("jos");
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Escape);
        EXPECT_EQ(caixa->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), lista);
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(roteiro.beeps(), 0);

    d->Tabela->setCurrentIndex(AbaProprietario);
    d->txtNomeProp->setText("   ");
    QTest::keyClick(d->txtNomeProp, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible()); // cancelled: hidden, the opener told
    EXPECT_EQ(cancelados, 1);
    EXPECT_EQ(roteiro.beeps(), 1);
    // Cancelling hides the dialog but keeps it loaded, which is why the same pointer d can be
    // opened again on the next step.
    EXPECT_TRUE(frmlocalizar_Usuario::carregado());

    d->Abre("FrmRequerimentosDiversos");
    d->Tabela->setCurrentIndex(AbaCPF);
    QTest::keyClick(d->CmbCPF->caixa(), Qt::Key_Escape);
    // From here on d must not be used, because the dialog behind it was unloaded. The static
    // carregado() can still be asked, as it needs no object.
    EXPECT_FALSE(frmlocalizar_Usuario::carregado()); // unloaded, without the beep
    EXPECT_EQ(roteiro.beeps(), 1);
}

// The typed text holds nine digits among a dot, a dash, a letter and a comma. The signs and the
// letter are dropped, the digits 1 to 8 go in, and the 9 finds the box full, which leaves
// "12345678".
TEST_F(Dialogos, CaixaDeCEPSoAceitaOitoDigitos)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaCEP);
    QLineEdit *cep = d->cmbCEP->caixa();
    QTest::keyClicks(cep, "12.3-45678a9,");
    EXPECT_EQ(cep->text(), "12345678");
    // The character filter must let editing keys through. The seven digits left are still
    // searched: the answer is "not found", not a refusal.
    QTest::keyClick(cep, Qt::Key_Backspace);
    EXPECT_EQ(cep->text(), "1234567");
    QTest::keyClick(cep, Qt::Key_Return);
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhum registro encontrado com a especificação indicada...!"));
    // A postal code need not be complete: the four digits "1350" bring four lines.
    cep->setText("1350");
    QTest::keyClick(cep, Qt::Key_Return);
    EXPECT_EQ(d->cmbCEP->count(), 4);
}

// The settings are read while the dialog loads. Each half of the test therefore writes them first
// and opens the dialog afterwards, with an unload between the halves so that the second opening
// reads them anew.
TEST_F(Dialogos, CargaLeAsConfiguracoes)
{
    auto marca = [](const QString &sistema, const QString &tela, int i, const QString &v) {
        // The first argument chooses between writing, as here, and reading, as in the check of
        // "LOCALIZAR_US" further down, where the stored value is the result.
        LeGrava_ControleTelas(true, sistema, tela, i, v, QString());
    };
    const Estado &e = estado();
    // Blanks around the value do not matter: " S " shows the lot tab. The case does, since the
    // second half writes "s" and the tab stays hidden.
    marca(e.Sistema_Contas, "CONTROLE", 101, " S ");
    frmlocalizar_Usuario *d = AbreUsuario();
    EXPECT_TRUE(d->Tabela->isTabVisible(AbaLote));
    EXPECT_TRUE(d->vExibeLote);
    EXPECT_EQ(d->lstRotaLeitura->count(), 3);
    EXPECT_EQ(d->lstRotaLeitura->property("colunas").toInt(), 8);
    EXPECT_FALSE(d->ChkExibirCancelados->isChecked());
    d->Tabela->setCurrentIndex(AbaLote);
    EXPECT_TRUE(d->ChkExibirCancelados->isVisible());
    // The click saves the choice at once, without closing the dialog. The stored "S" is read back
    // on the next line, and it is also what makes the box come up checked after the reload.
    d->ChkExibirCancelados->click();
    EXPECT_EQ(LeGrava_ControleTelas(false, e.Sistema_Requerimento, "LOCALIZAR_US", 1), "S");
    d->MskCadLote->setText("01.002");
    // Enter in the lot mask searches and then moves the focus to the result box, so the user can
    // go on to the line found.
    QTest::keyClick(d->MskCadLote, Qt::Key_Return);
    ASSERT_EQ(d->CmbCadLote->count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), d->CmbCadLote->caixa());
    d->Tabela->setCurrentIndex(AbaCPF);
    EXPECT_FALSE(d->ChkExibirCancelados->isVisible());

    // Without this unload the dialog would keep what it read on the first load, and the changes
    // made below would not show.
    Descarrega();
    marca(e.Sistema_Contas, "CONTROLE", 101, "s");
    contas().exec("UPDATE controle SET tipo_rota_leit = '2'");
    // With no additional customer data left, the inscription tab has nothing to search and is
    // hidden on the next load.
    contas().exec("DELETE FROM DadosAdicionaisUsuario06");
    d = AbreUsuario();
    EXPECT_FALSE(d->Tabela->isTabVisible(AbaLote));
    EXPECT_FALSE(d->Tabela->isTabVisible(AbaInscricao));
    EXPECT_TRUE(d->Tabela->isTabVisible(AbaCodAntigo));
    EXPECT_TRUE(d->ChkExibirCancelados->isChecked());
    // The route setting '2' written above gives lines of four parts: the zone and three numbers of
    // two digits each.
    EXPECT_EQ(d->lstRotaLeitura->item(0)->text(), " A - 01 - 00 - 00");
}

// Covers the route tab, where the search takes the lines selected in a list and not a typed text,
// and the debt tabs, where the order of hand-back and message matters.
TEST_F(Dialogos, RotasSelecionadasEDividaAtiva)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaRoteiro);
    d->lstRotaLeitura->item(0)->setSelected(true);
    d->lstRotaLeitura->item(1)->setSelected(true);
    d->CmdAtualizar_Click();
    EXPECT_EQ(d->cmbRotaLeitura->count(), 4); // 1, 2, 3 (Z: shown to this window) and 4
    d->cmbRotaLeitura->setCurrentIndex(1);
    // Emits the box's own double-click signal. Index 1 was made current first, so the second line,
    // customer 2, is the one handed back.
    emit d->cmbRotaLeitura->duploClique();
    EXPECT_EQ(devolvidos, QList<int>{2});

    // A debt search that finds nothing still runs the hand-back, then says so.
    // Without InicializaForm the debt tabs show only on a fresh load.
    Descarrega();
    d = AbreUsuario("FrmRequerimentosDiversos", false);
    d->Tabela->setCurrentIndex(AbaCDA);
    EXPECT_TRUE(d->Tabela->isTabVisible(AbaCDA));
    Digita(d->cmbNumCDA->caixa(), "999");
    EXPECT_EQ(devolvidos, (QList<int>{2, 0}));
    // No box had been shown when the hand-back ran, and there is one now, so the message came
    // after the hand-back. Swapping the two steps in the dialog would turn this 0 into 1.
    EXPECT_EQ(caixasNoRetorno, 0);
    EXPECT_EQ(roteiro.quantas(), 1);
    d->cmbNumCDA->setText("600");
    // The callback hid the dialog during the failed search, but the handler still works on the
    // hidden dialog: certificate 600 leads to customer 5.
    d->CmdAtualizar_Click();
    EXPECT_EQ(devolvidos.last(), 5);
}

// Drives the request search as two callers see it. The callback used here records the chosen line
// and does not hide the dialog, so one opening serves several searches; escolhidas grows by one
// with each hand-back, and its size shows whether one took place.
TEST_F(Dialogos, BuscaDeRequerimento)
{
    QStringList escolhidas;
    registraChamadorRequerente("FrmRequerimentoConsulta",
                               {[&](frmlocalizar_Requerente &d) { escolhidas << d.LinhaEscolhida(); },
                                [&] { escolhidas << "cancelado"; }});
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
    Ativa(d);
    EXPECT_EQ(d->Tipo_Loc, 9);
    EXPECT_TRUE(d->ChkReqConcluidos->isChecked());
    EXPECT_TRUE(d->Tabela->isTabVisible(AbaReqMapa));
    EXPECT_FALSE(d->Msksetor->isVisibleTo(d));
    EXPECT_EQ(d->Txtquadrante_zona->toolTip(), "Zona");
    EXPECT_EQ(QApplication::focusWidget(), d->cmbnum_requerimento->caixa());

    // The number is typed without separators: request 123, month 01, year 2024. The line shows the
    // request number filled to six digits, then month and year, a dash and the check digit.
    Digita(d->cmbnum_requerimento->caixa(), "123012024");
    ASSERT_EQ(escolhidas.size(), 1);
    EXPECT_EQ(escolhidas[0], u8("JOSÉ REQUERENTE").leftJustified(25) + " - 000123012024-7");

    // Name tab: Enter searches while no line is chosen, then hands the chosen line back.
    d->Tabela->setCurrentIndex(AbaReqNome);
    Digita(d->cmbnome->caixa(), "j");
    EXPECT_EQ(d->cmbnome->count(), 2);
    // The first Enter on the name tab filled the list with two lines but handed nothing back; the
    // size is still that of the number search.
    EXPECT_EQ(escolhidas.size(), 1);
    d->cmbnome->setCurrentIndex(1);
    QTest::keyClick(d->cmbnome->caixa(), Qt::Key_Return);
    EXPECT_EQ(escolhidas.size(), 2);
    EXPECT_EQ(escolhidas[1], d->cmbnome->itemText(1));
    // A line reached with the arrows in the list is the one handed back.
    d->cmbnome->lista()->setFocus();
    d->cmbnome->setCurrentIndex(0);
    QTest::keyClick(d->cmbnome->lista(), Qt::Key_Down);
    EXPECT_EQ(d->cmbnome->text(), d->cmbnome->itemText(1));
    QTest::keyClick(d->cmbnome->lista(), Qt::Key_Return);
    EXPECT_EQ(escolhidas.size(), 3);
    EXPECT_EQ(escolhidas.last(), d->cmbnome->itemText(1));

    d->Tabela->setCurrentIndex(AbaReqMapa);
    // With the map fields empty the search is refused, and the focus goes to the field to be
    // filled first. Filled in, the same button finds one request.
    d->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("É necessário indicar o mapa cadastral. Verifique...!"));
    EXPECT_EQ(QApplication::focusWidget(), d->Txtquadrante_zona);
    d->Txtquadrante_zona->setText("A");
    d->Msksub_quadrante_rota->setText("01");
    d->MskSequencia->setText("0010");
    d->CmdAtualizar_Click();
    ASSERT_EQ(d->LstMapa_Cadastral->count(), 1);

    d->cmdcancelar->click();
    EXPECT_EQ(escolhidas.last(), "cancelado");
    EXPECT_FALSE(d->isVisible());

    // Another caller: its family only, and the key's row of the caller table.
    d = frmlocalizar_Requerente::Abre("frmPedidoLigacao", "1");
    // The same second argument gave type 9 for the previous caller and gives 1 here, so the type
    // depends on both arguments of Abre().
    EXPECT_EQ(d->Tipo_Loc, 1);
    EXPECT_FALSE(d->ChkReqConcluidos->isVisibleTo(d));
    EXPECT_FALSE(d->Tabela->isTabVisible(AbaReqMapa));
    EXPECT_EQ(d->Tabela->currentIndex(), AbaReqNumero);
    d->Tabela->setCurrentIndex(AbaReqNome);
    d->cmbnome->setText("j");
    d->CmdAtualizar_Click();
    // The letter "j" brought two lines for the first caller. Here it brings one, because the
    // search is narrowed to this caller's kind of request.
    EXPECT_EQ(d->cmbnome->count(), 1);
    QTest::keyClick(d->cmbnome->caixa(), Qt::Key_Escape);
    EXPECT_FALSE(frmlocalizar_Requerente::carregado());
}

// Tests the kind of registration in which the dialog fills the caller's window itself. It finds
// the fields by object name, writes the number and then calls the loading function; when there is
// no number it moves the focus in the caller instead. The names set below must match those given
// to registraRetornoPorNumero().
TEST_F(Dialogos, UmChamadorPorNumeroRecebeONumeroECarregaOuRecebeOFoco)
{
    // A caller window as the registration windows build it.
    QWidget janela;
    auto *numero = new QLineEdit(&janela);
    numero->setObjectName("Txtnum_Requerimento");
    auto *finalizar = new QPushButton(&janela);
    finalizar->setObjectName("CmdFinalizar");
    auto *nome = new QLineEdit(&janela);
    nome->setObjectName("TxtNome_requerente");
    janela.show();
    QStringList carregados;
    // The arguments are the key, a function that gives the caller's window, the field that
    // receives the number, the field that gets the focus on cancelling, and the loading function.
    // That function reads the number from the field, so the field must be written before it runs.
    registraRetornoPorNumero("FrmAlteracaoCadastral",
                             {[&] { return &janela; }, "Txtnum_Requerimento", "TxtNome_requerente",
                              [&](QWidget *w) { carregados << w->findChild<QLineEdit *>("Txtnum_Requerimento")->text(); }});

    // A hand-typed text names no request: nothing written, the caller's CmdFinalizar focused.
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::Abre("FrmAlteracaoCadastral", "1");
    d->cmbnum_requerimento->setText("12345");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(numero->text().isEmpty());
    EXPECT_TRUE(carregados.isEmpty());
    // The window is asked for its own focus child, which is known even while another window is
    // active; QApplication::focusWidget() would not do here.
    EXPECT_EQ(janela.focusWidget(), finalizar);

    d = frmlocalizar_Requerente::Abre("FrmAlteracaoCadastral", "1");
    d->cmbnum_requerimento->setText(u8("JOSÉ REQUERENTE").leftJustified(25) + " - 000123012024-7");
    d->cmdexibir_Click();
    // The line carries "000123012024-7", while the field receives "000123.012024-7", with a dot
    // between the request number and its month and year.
    EXPECT_EQ(carregados, QStringList{"000123.012024-7"});
    EXPECT_FALSE(d->isVisible());

    // A work-order line whose number is no number is refused and the dialog stays.
    d = frmlocalizar_Requerente::Abre("FrmAlteracaoCadastral", "1");
    d->Tabela->setCurrentIndex(AbaReqOS);
    // The number begins after 28 characters: six for the order and four for the year, as in
    // "00A001" and "2024". The letter A inside it is what makes the order invalid.
    d->CmbOS->setText(QString("X").leftJustified(28) + "00A0012024" + QString(5, ' ') + "Z");
    d->cmdexibir_Click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Núm. OS inválida....!"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(carregados.size(), 1);
    d->cmdcancelar->click();
    // Cancelling focuses the name field given in the registration, not the button that got the
    // focus when no request was named.
    EXPECT_EQ(janela.focusWidget(), nome);
    // TearDown does not remove this key, and the callbacks refer to janela and carregados, which
    // end with this test.
    removeChamadorRequerente("FrmAlteracaoCadastral");
}

namespace {

// Inside an MDI area the parent of a dialog is its subwindow frame. The result is null for a null
// widget or one whose parent is something else.
QMdiSubWindow *Moldura(QWidget *w) { return qobject_cast<QMdiSubWindow *>(w ? w->parentWidget() : nullptr); }

// The dialogs inside an MDI area, as in the program.
class DialogosNaArea : public Dialogos {
protected:
    // The area must be shown and exposed before it is made the program's MDI area, so that the
    // dialogs opened later land in a visible one.
    void SetUp() override
    {
        Dialogos::SetUp();
        area.resize(1400, 900);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        defineAreaMdi(&area);
    }
    void TearDown() override
    {
        // Goes back in the opposite order: the inner windows are closed and deleted while the area
        // still exists, then the program lets go of the area, which dies with this fixture, and
        // last the base cleans up.
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        Dialogos::TearDown();
    }
    QMdiArea area;
};

} // namespace

// However a dialog is closed, it must count as unloaded at once, and the next opening must build a
// new one instead of bringing back the closed one. Each way is tried on both dialogs, which are
// then opened and used twice.
TEST_F(DialogosNaArea, FechadosDeQualquerModoAbremDeNovo)
{
    using Fecha = std::function<void(QWidget *)>;
    const std::pair<const char *, Fecha> modos[] = {
        {"x", [](QWidget *d) { Moldura(d)->close(); }},
        {"Ctrl+F4",
         [](QWidget *d) {
             d->setFocus();
             QTest::keyClick(d, Qt::Key_F4, Qt::ControlModifier);
         }},
        {"todas as janelas internas", [this](QWidget *) { area.closeAllSubWindows(); }},
        {"todas, estando escondido",
         [this](QWidget *d) {
             Moldura(d)->hide();
             for (QMdiSubWindow *s : area.subWindowList())
                 s->close();
         }},
    };
    for (const auto &[modo, fecha] : modos) {
        // QPointer turns null by itself when Qt deletes the dialog. That lets the test compare
        // against the closed object and later prove that it is gone, without a dangling pointer.
        QPointer<frmlocalizar_Usuario> u = AbreUsuario();
        fecha(u);
        EXPECT_FALSE(frmlocalizar_Usuario::carregado()) << modo;
        QPointer<frmlocalizar_Requerente> r = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
        fecha(r);
        EXPECT_FALSE(frmlocalizar_Requerente::carregado()) << modo;

        // Opened again at once, and again after Qt deleted the closed ones.
        for (int vez = 0; vez < 2; ++vez) {
            frmlocalizar_Usuario *d = AbreUsuario();
            EXPECT_NE(d, u.data()) << modo;
            EXPECT_TRUE(d->isVisible()) << modo;
            // Hand-backs from the earlier rounds would otherwise remain in the list and spoil the
            // exact comparison below.
            devolvidos.clear();
            d->Tabela->setCurrentIndex(AbaLigacao);
            d->cmbcod_ligacao->setText("1");
            QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
            EXPECT_EQ(devolvidos, QList<int>{1}) << modo;
            frmlocalizar_Requerente *q = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
            EXPECT_NE(q, r.data()) << modo;
            q->cmbnum_requerimento->setText("123012024");
            q->CmdAtualizar_Click();
            // No caller is registered for the request search in this test, so the line found stays
            // in the list and can be counted.
            EXPECT_EQ(q->cmbnum_requerimento->count(), 1) << modo;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(u.isNull()) << modo;
            EXPECT_TRUE(r.isNull()) << modo;
        }
        // The dialogs opened in the rounds are still loaded; they are removed so that the next way
        // of closing starts from a fresh one.
        Descarrega();
    }
}

// Both long lists are filled first, and then the text width of each line, in the list's own font,
// is compared with the visible width of the list. The last check makes sure that the room was not
// gained by letting the frame reach outside the area.
TEST_F(DialogosNaArea, BuscaDeUsuarioAbreLargaParaSuasLinhas)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaEndereco);
    Digita(d->txtEndereco, "sao");
    ASSERT_GT(d->lswEndereco->count(), 0);
    d->Tabela->setCurrentIndex(AbaUsuario);
    Digita(d->txtNome, "jos");
    ASSERT_GT(d->lswNome->count(), 0);
    for (QListWidget *l : {d->lswNome, d->lswEndereco})
        for (int i = 0; i < l->count(); ++i)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->item(i)->text()), l->viewport()->width())
                << l->item(i)->text().toStdString();
    // Every tab shows, none behind scroll arrows.
    EXPECT_LE(d->Tabela->tabBar()->sizeHint().width(), d->Tabela->width());
    EXPECT_TRUE(area.viewport()->rect().contains(Moldura(d)->geometry()));
}

// Whatever key or click moves the current line, the box must show that same line, and the
// hand-back must give that line's customer. A box lagging one step behind the list would hand back
// the neighbour, so each move is followed by a hand-back.
TEST_F(DialogosNaArea, TeclasDasListasMantemADevolucaoEmPasso)
{
    // Adds customers 91 to 94, whose names, owners, street and old codes match the search texts
    // below, so that each list has at least the four lines the key sequence needs.
    for (int i = 1; i <= 4; ++i)
        rqtest::InsereUsuario(contas(), {{"cod_ligacao", 90 + i}, {"dv_ligacao", i}, {"nome", QString("JOSUE %1").arg(i)},
                                         {"nome_proprietario", QString("MARIA %1").arg(i)}, {"end_imo", 2},
                                         {"num_imo", i}, {"codliganterior", QString("%1-K").arg(i)}});
    QList<int> codigos;
    registraChamadorUsuario("FrmRequerimentosDiversos",
                            {[&](frmlocalizar_Usuario &d) {
                                 // This callback does not hide the dialog, so a single opening
                                 // serves all the lists and keys.
                                 codigos << (d.rsUsuario ? int(d.rsUsuario->integer("cod_ligacao")) : 0);
                             },
                             {}});
    auto *d = frmlocalizar_Usuario::instancia();
    d->Abre("FrmRequerimentosDiversos");
    Ativa(d);
    // The tab is shown by hand, so the loop does not depend on whether the load decided to show
    // it.
    d->Tabela->setTabVisible(AbaCodAntigo, true);
    ContextoBusca c;
    c.contas = &contas();
    // What the line itself says, read back by its text.
    auto codigoDaLinha = [&](int aba, const QString &linha) {
        const Escolha e = LocalizaFiltro(c, aba, linha);
        return e.usuario ? int(e.usuario->integer("cod_ligacao")) : -1;
    };

    struct Lista {
        int aba;
        QLineEdit *caixa;
        QListWidget *lista;
        const char *texto;
    };
    const Lista listas[] = {
        {AbaUsuario, d->txtNome, d->lswNome, "jos"},
        {AbaProprietario, d->txtNomeProp, d->lswProprietario, "maria"},
        {AbaEndereco, d->txtEndereco, d->lswEndereco, "brasil"},
        {AbaCodAntigo, d->txtCodAntigo, d->lswCodAntigo, "-K"},
    };
    for (const Lista &l : listas) {
        d->Tabela->setCurrentIndex(l.aba);
        Digita(l.caixa, l.texto);
        ASSERT_GE(l.lista->count(), 4) << l.texto;
        const int ultima = l.lista->count() - 1;
        QTest::keyClick(l.caixa, Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), l.lista) << l.texto;
        // Each key starts from the row the previous one left, so the order matters. With four
        // lines the rows are 3, 0, 3, 0, 1, 3 and 2. The page keys reach the ends because the
        // lists are short enough for one page.
        const std::pair<Qt::Key, int> teclas[] = {
            {Qt::Key_End, ultima}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, ultima}, {Qt::Key_PageUp, 0},
            {Qt::Key_Down, 1},     {Qt::Key_End, ultima}, {Qt::Key_Up, ultima - 1},
        };
        for (const auto &[tecla, linha] : teclas) {
            QTest::keyClick(l.lista, tecla);
            ASSERT_EQ(l.lista->currentRow(), linha) << l.texto << " " << tecla;
            EXPECT_EQ(l.caixa->text(), l.lista->item(linha)->text()) << l.texto << " " << tecla;
            QTest::keyClick(l.lista, Qt::Key_Return);
            EXPECT_EQ(codigos.last(), codigoDaLinha(l.aba, l.lista->item(linha)->text())) << l.texto << " " << tecla;
            l.lista->setFocus();
        }
        // The mouse as well.
        const QRect r = l.lista->visualItemRect(l.lista->item(1));
        QTest::mouseClick(l.lista->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(l.caixa->text(), l.lista->item(1)->text()) << l.texto;
        d->cmdexibir->click();
        EXPECT_EQ(codigos.last(), codigoDaLinha(l.aba, l.lista->item(1)->text())) << l.texto;
    }
}

// Enter on a focused button must press that button, and not start whatever Enter means in the
// search boxes. The search, show and cancel buttons are tried in the customer dialog, and the
// search button in the request dialog.
TEST_F(DialogosNaArea, EnterNoBotaoFocadoOPressiona)
{
    frmlocalizar_Usuario *d = AbreUsuario();
    d->Tabela->setCurrentIndex(AbaUsuario);
    d->txtNome->setText("jos");
    d->CmdAtualizar->setFocus();
    QTest::keyClick(d->CmdAtualizar, Qt::Key_Return);
    ASSERT_EQ(d->lswNome->count(), 3);
    d->lswNome->setCurrentRow(0);
    d->cmdexibir->setFocus();
    QTest::keyClick(d->cmdexibir, Qt::Key_Return);
    EXPECT_EQ(devolvidos.size(), 1);
    d = AbreUsuario();
    d->cmdCancelar->setFocus();
    // The Enter of the numeric keypad is a different key code from Return and carries the keypad
    // modifier, so it is tried separately.
    QTest::keyClick(d->cmdCancelar, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cancelados, 1);
    EXPECT_FALSE(d->isVisible());

    frmlocalizar_Requerente *q = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
    q->cmbnum_requerimento->setText("123012024");
    q->cmdatualizar->setFocus();
    QTest::keyClick(q->cmdatualizar, Qt::Key_Return);
    EXPECT_EQ(q->cmbnum_requerimento->count(), 1);
}

namespace {

// An opener for the agency picker, reduced to what the picker touches: three fields found by
// object name and two methods. Q_INVOKABLE lets these be called by name through the meta-object,
// without the picker knowing the class. The calls are kept in order in chamadas.
class CadastroBanco : public QWidget {
    Q_OBJECT
public:
    CadastroBanco()
    {
        for (const char *n : {"txtcod_banco", "txtcod_agencia", "txtnome_banco"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(n);
        }
    }
    QStringList chamadas;
    Q_INVOKABLE void Ve_se_existe()
    {
        // Records the fields as they are at the moment of the call, which proves that the picker
        // fills them before it calls.
        chamadas << "Ve_se_existe " + findChild<QLineEdit *>("txtcod_banco")->text() + "/" +
                        findChild<QLineEdit *>("txtcod_agencia")->text();
    }
    Q_INVOKABLE void Limpar_Variaveis() { chamadas << "Limpar_Variaveis"; }
};

} // namespace

// Opens the agency picker three times: a line is chosen, a text that names no agency is shown, and
// the picker is left for another window. The first two end in a call to the opener, while the
// third makes none.
TEST_F(Dialogos, SeletorDeAgencias)
{
    contas().exec("INSERT INTO banco (cod_banco, cod_agencia, nome_banco, nome_agencia) VALUES "
                  "(1, 0, 'BANCO UM ', ''), (1, 1234, 'BANCO UM', 'CENTRO')");
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    defineAreaMdi(&area);
    auto *cadastro = new CadastroBanco;
    mostraJanela(cadastro);

    QPointer<frmlocalizar_Banco> p = frmlocalizar_Banco::Abre(cadastro);
    ASSERT_EQ(p->cmbBancoAgencia->count(), 2);
    // The bank is filled to three digits and the agency to four, so 1 and 0 give "001-0000". The
    // empty agency name leaves the line ending after the slash.
    EXPECT_EQ(p->cmbBancoAgencia->itemText(0), "001-0000  BANCO UM / ");
    p->cmbBancoAgencia->setCurrentIndex(1);
    emit p->cmbBancoAgencia->duploClique();
    EXPECT_EQ(cadastro->chamadas, QStringList{"Ve_se_existe 001/1234"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull()); // unloaded

    p = frmlocalizar_Banco::Abre(cadastro);
    // "12-34" does not have the form of a line, so the opener is told to clear itself instead of
    // looking the agency up.
    p->cmbBancoAgencia->setText("12-34");
    p->cmdexibir->click();
    EXPECT_EQ(cadastro->chamadas.last(), "Limpar_Variaveis");

    // Leaving the picker for another window cancels it.
    p = frmlocalizar_Banco::Abre(cadastro);
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(cadastro->parentWidget()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    // The size is still 2, one call from each of the earlier openings, so leaving the picker told
    // the opener nothing.
    EXPECT_EQ(cadastro->chamadas.size(), 2);
    // The area is a local of this test, so the program must let go of it before it is destroyed.
    defineAreaMdi(nullptr);
}


// ---- Limits of the search boxes: each holds the widest line its list can
// show (a chosen line goes back whole, where the hand-back reads it) and no
// character past it; a term pasted past it is cut at the box and searched.
namespace {

// Gives a text of one repeated letter, exactly as long as the limit known for that column. A
// different letter for each column lets a search term such as "NNN" hit just the field meant.
QString Cheio(schema::Banco b, const char *tabela, const char *coluna, QChar letra)
{
    return QString(limiteDaColuna(b, tabela, coluna).largura, letra);
}

// Street 900, whose names are as long as their columns hold.
void RuaLarga(db::Connection &contas)
{
    using schema::Banco;
    contas.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (900, ?, 10)",
                {Cheio(Banco::Contas, "bairro", "nome_bairro", 'B')});
    contas.exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, cep, situacao) "
                "VALUES (900, ?, ?, 900, '9999999999', 'A')",
                {Cheio(Banco::Contas, "logradouro", "tipo", 'T'),
                 Cheio(Banco::Contas, "logradouro", "nome_logradouro", 'L')});
}

// A database failure is recognised by the word its message begins with. Other boxes, such as "not
// found" or a refusal, do not count, because a cut search term may rightly bring those.
bool AlgumErro(const caixa::Roteiro &r)
{
    for (const QString &t : r.textos())
        if (t.startsWith(u8("ATENÇÃO")))
            return true;
    return false;
}

} // namespace

// For each tab, the widest customer is searched and its line chosen. The line must fill the box
// exactly and lead back to the customer; then one more character is tried, and last a term one
// longer than the limit. The limits are thus checked from both sides: a smaller one would cut the
// line, and a larger one would leave room.
TEST_F(Dialogos, EveryCustomerSearchBoxHoldsItsWidestLineWholeAndNothingPastIt)
{
    using schema::Banco;
    // A customer whose every text is as long as its column holds, on a
    // street whose names are too; the lot part shown, the four-part routes.
    RuaLarga(contas());
    rqtest::InsereUsuario(
        contas(), {{"cod_ligacao", 99999}, {"dv_ligacao", 9}, {"nome", Cheio(Banco::Contas, "USUARIO", "nome", 'N')},
                   {"nome_proprietario", Cheio(Banco::Contas, "USUARIO", "nome_proprietario", 'P')},
                   {"hidrometro", Cheio(Banco::Contas, "USUARIO", "hidrometro", 'H')},
                   {"doc_cic", Cheio(Banco::Contas, "USUARIO", "Doc_CIC", '9')},
                   {"doc_rg", Cheio(Banco::Contas, "USUARIO", "Doc_RG", 'G')}, {"end_imo", 900},
                   {"num_imo", Cheio(Banco::Contas, "USUARIO", "num_imo", '8')},
                   {"compl_imo", Cheio(Banco::Contas, "USUARIO", "compl_imo", 'C')},
                   {"codliganterior", Cheio(Banco::Contas, "USUARIO", "CodLigAnterior", 'A')},
                   {"quadrante_zona", "ZZ"}, {"sub_quadrante_rota", 99}, {"setor", 99}, {"quadra", 99},
                   {"sub_quadra", "W"}, {"lote", 99}, {"sub_lote", "W"}, {"sequencia", 9999}, {"cadsetor", 99},
                   {"cadquadra", 999}, {"cadsubquadra", Cheio(Banco::Contas, "USUARIO", "CadSubQuadra", 'S')},
                   {"cadlote", 999}, {"cadsublote", Cheio(Banco::Contas, "USUARIO", "CadSubLote", 'S')}});
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (cod_ligacao, inscricaocad) VALUES (99999, ?)",
                  {Cheio(Banco::Contas, "DadosAdicionaisUsuario06", "InscricaoCad", 'I')});
    contas().exec("INSERT INTO da_dividaativa (num_divativa, cod_ligacao, num_cda) VALUES (9, 99999, 999999999)");
    contas().exec("INSERT INTO da_certidao (num_cda, num_distribuicao, cod_ligacao, Dt_entrada, observacao, situacao) "
                  "VALUES (999999999, ?, 99999, '2000-01-01 00:00:00', '', 'A')",
                  {Cheio(Banco::Contas, "DA_CERTIDAO", "num_distribuicao", '7')});
    contas().exec("INSERT INTO rota_leitura (quadrante_zona, sub_quadrante_rota, setor, quadra, cod_municipio) "
                  "VALUES ('ZZ', 99, 99, 99, 1)");
    // These two settings make the route and lot texts as wide as they can get. They are written
    // before the dialog is opened because they are read while it loads.
    contas().exec("UPDATE controle SET tipo_rota_leit = '2'");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 101, "S", QString());

    // Opened without InicializaForm, since that would hide the debt tabs used below.
    frmlocalizar_Usuario *d = AbreUsuario("FrmRequerimentosDiversos", false);
    // The hand-back leaves the dialog open here.
    registraChamadorUsuario("FrmRequerimentosDiversos", {[this](frmlocalizar_Usuario &u) {
                                                             devolvidos << (u.vSelecaoValida && u.rsUsuario
                                                                                ? int(u.rsUsuario->integer("cod_ligacao"))
                                                                                : 0);
                                                         },
                                                         {}});
    struct Caso {
        int aba;
        QLineEdit *caixa;
        QString termo;
    };
    // The two empty terms belong to tabs that do not search by their box: the route tab uses the
    // list of routes and the lot tab its mask.
    const Caso casos[] = {
        {AbaLigacao, d->cmbcod_ligacao->caixa(), "99999"},
        {AbaUsuario, d->txtNome, "NNN"},
        {AbaProprietario, d->txtNomeProp, "PPP"},
        {AbaCPF, d->CmbCPF->caixa(), "999"},
        {AbaEndereco, d->txtEndereco, "LLL"},
        {AbaHidrometro, d->cmbHidrometro->caixa(), "HHH"},
        {AbaRoteiro, d->cmbRotaLeitura->caixa(), {}},
        {AbaInscricao, d->CmbInscricao->caixa(), "III"},
        {AbaCDA, d->cmbNumCDA->caixa(), "999999999"},
        {AbaNumOrdem, d->CmbNumOrdem->caixa(), Cheio(Banco::Contas, "DA_CERTIDAO", "num_distribuicao", '7')},
        {AbaCodAntigo, d->txtCodAntigo, "AAA"},
        {AbaLote, d->CmbCadLote->caixa(), {}},
        {AbaRG, d->cmbRG->caixa(), "GGG"},
        {AbaCEP, d->cmbCEP->caixa(), "99999999"},
    };
    // Its lines end in its code, its meter (routes) or its old code.
    const auto largo = [&](const QString &linha) {
        return linha.contains("99999-9") || linha.endsWith(Cheio(Banco::Contas, "USUARIO", "hidrometro", 'H'));
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caixa->objectName().toStdString());
        d->Tabela->setCurrentIndex(c.aba);
        c.caixa->clear();
        if (c.aba == AbaRoteiro)
            d->lstRotaLeitura->findItems("ZZ", Qt::MatchStartsWith).value(0)->setSelected(true);
        else if (c.aba == AbaLote)
            d->MskCadLote->setText("99.999");
        else
            c.caixa->insert(c.termo);
        // The code and debt tabs may already hand the customer back during the search, so the list
        // is cleared here and again before the explicit hand-back.
        devolvidos.clear();
        d->CmdAtualizar_Click();
        QString escolhida;
        // The wide customer's line is chosen (the code and debt tabs choose their one line themselves).
        if (auto *l = qobject_cast<QListWidget *>(d->findChild<QListWidget *>(
                c.caixa->objectName() == "txtNome"       ? "lswNome"
                : c.caixa->objectName() == "txtNomeProp" ? "lswProprietario"
                : c.caixa->objectName() == "txtEndereco" ? "lswEndereco"
                : c.caixa->objectName() == "txtCodAntigo" ? "lswCodAntigo"
                                                          : "-"))) {
            for (int i = 0; i < l->count(); ++i)
                if (largo(l->item(i)->text())) {
                    l->setCurrentRow(i);
                    escolhida = l->item(i)->text();
                }
        } else if (auto *combo = qobject_cast<ComboSimples *>(c.caixa->parentWidget())) {
            for (int i = 0; i < combo->count(); ++i)
                if (largo(combo->itemText(i))) {
                    combo->setCurrentIndex(i);
                    escolhida = combo->itemText(i);
                }
        }
        // At the limit: the widest line fills the box whole and hands the customer back.
        EXPECT_EQ(c.caixa->text(), escolhida);
        EXPECT_EQ(c.caixa->text().size(), c.caixa->maxLength()) << c.caixa->text().toStdString();
        devolvidos.clear();
        d->cmdexibir_Click();
        EXPECT_EQ(devolvidos, QList<int>{99999});
        // Past it nothing goes in, typed or pasted.
        const QString linha = c.caixa->text();
        // Moves the cursor to the end without selecting anything. With a selection, insert() would
        // replace text instead of trying to add to it.
        c.caixa->end(false);
        c.caixa->insert("X");
        EXPECT_EQ(c.caixa->text(), linha);
        // A term pasted past the limit is cut there and searched without a database failure.
        if (c.aba != AbaRoteiro && c.aba != AbaLote) {
            c.caixa->clear();
            // Nines are used because boxes that take just digits accept them too. With a limit of
            // 35, for example, 36 are inserted and 35 remain.
            c.caixa->insert(QString(c.caixa->maxLength() + 1, '9'));
            EXPECT_EQ(c.caixa->text(), QString(c.caixa->maxLength(), '9'));
            // Drops the boxes of the earlier steps, so that just the messages of this search are
            // judged.
            roteiro.limpa();
            d->CmdAtualizar_Click();
            EXPECT_FALSE(AlgumErro(roteiro)) << roteiro.textos().join("\n").toStdString();
        }
    }
}

// Does for the request dialog what the test above does for customers, with one request that has
// the largest number, names and addresses. The chosen line is also resolved again by
// RequerimentoDaLinha(), which shows that a line of full width still names its request.
TEST_F(Dialogos, EveryRequestSearchBoxHoldsItsWidestLineWholeAndATermAsLongAsItsColumn)
{
    using schema::Banco;
    RuaLarga(contas());
    const QString nome = Cheio(Banco::Requerim, "REQUERIMENTO", "nome_requerente", 'R');
    req().exec("INSERT INTO tipo_requerimento (cod_requerimento, tipo, descricao) VALUES (90, 2, ?)",
               {Cheio(Banco::Requerim, "TIPO_REQUERIMENTO", "descricao", 'D')});
    // The reference '209912' is year and month, while the number is typed with the month first:
    // request 999999, month 12, year 2099 become "999999122099". The house number 2147483647 is
    // the largest signed 32-bit value and has ten digits.
    req().exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, nome_requerente, "
               "situacao, cod_ligacao, tipo_requerimento, end_requerente, end_num_requerente, end_compl_requerente, "
               "end_servico, end_num_servico, end_compl_servico) "
               "VALUES (999999, '209912', 9, ?, 1, 0, 90, 900, 2147483647, ?, 900, 2147483647, ?)",
               {nome, Cheio(Banco::Requerim, "REQUERIMENTO", "end_compl_requerente", 'C'),
                Cheio(Banco::Requerim, "REQUERIMENTO", "end_compl_servico", 'C')});
    const QString hidrometro = Cheio(Banco::Requerim, "OS", "num_hidrometro", 'H');
    req().exec("INSERT INTO pedido_ligacao (num_pedido, ano_pedido, dv_pedido, num_requerimento, data_ref_requerimento, "
               "hidrometro) VALUES (999999, 2099, 9, 999999, '209912', '')");
    req().exec("INSERT INTO os (num_os, ano_os, num_requerimento, data_ref_requerimento, num_hidrometro) "
               "VALUES (999999, 2099, 999999, '209912', ?)",
               {hidrometro});

    QStringList escolhidas;
    registraChamadorRequerente("FrmRequerimentoConsulta",
                               {[&](frmlocalizar_Requerente &r) { escolhidas << r.LinhaEscolhida(); }, {}});
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
    struct Caso {
        int aba;
        ComboSimples *combo;
        QString termo; // as long as what the tab's column holds, or the number as typed
    };
    // The connection order is typed as ten digits and the year, "0000999999" and "2099"; the work
    // order as six digits and the year, "999999" and "2099".
    const Caso casos[] = {
        {AbaReqNumero, d->cmbnum_requerimento, "999999122099"},
        {AbaReqPedido, d->cmbpedido_ligacao, "00009999992099"},
        {AbaReqOS, d->CmbOS, "9999992099"},
        {AbaReqNome, d->cmbnome, nome},
        {AbaReqEndereco, d->cmbendereco, Cheio(Banco::Contas, "logradouro", "nome_logradouro", 'L')},
        {AbaReqEnderecoServico, d->Cmbendereco_Servico, Cheio(Banco::Contas, "logradouro", "nome_logradouro", 'L')},
        {AbaReqHidrometro, d->cmbHidrometro, hidrometro},
    };
    // Chooses the first line that contains 999999 and tells whether there was one. The caller can
    // then stop at a failed search instead of checking the wrong line.
    auto escolheOLargo = [](ComboSimples *combo) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).contains("999999")) {
                combo->setCurrentIndex(i);
                return true;
            }
        return false;
    };
    for (const Caso &c : casos) {
        QLineEdit *caixa = c.combo->caixa();
        SCOPED_TRACE(caixa->objectName().toStdString());
        d->Tabela->setCurrentIndex(c.aba);
        caixa->clear();
        caixa->insert(c.termo);
        d->CmdAtualizar_Click();
        ASSERT_TRUE(escolheOLargo(c.combo)) << c.combo->itemText(0).toStdString();
        // The widest line goes into the box whole and names the request.
        const QString linha = caixa->text();
        // On the name tab the box is limited by the length of the name column, as checked at the
        // end, so the line is measured against the widest request line instead of the box's limit.
        EXPECT_EQ(linha.size(), c.aba == AbaReqNome ? LargurasMaximas().requerimento : caixa->maxLength());
        escolhidas.clear();
        d->cmdexibir_Click();
        ASSERT_EQ(escolhidas, QStringList{linha});
        const EscolhaRequerimento e = RequerimentoDaLinha(req(), c.aba, linha);
        ASSERT_TRUE(e.requerimento.has_value()) << linha.toStdString();
        EXPECT_EQ(e.requerimento->integer("num_requerimento"), 999999);
        // A term pasted past the limit is cut there and searched without a database failure.
        caixa->clear();
        // Lengthens the term with its own last character to one past the limit, so it keeps the
        // kind of characters the tab expects: "9999992099" goes on with nines, a name with its
        // letter.
        caixa->insert(c.termo.leftJustified(caixa->maxLength() + 1, c.termo.back()));
        EXPECT_EQ(caixa->text().size(), caixa->maxLength());
        roteiro.limpa();
        d->CmdAtualizar_Click();
        EXPECT_FALSE(AlgumErro(roteiro)) << roteiro.textos().join("\n").toStdString();
    }
    // The name box takes a name as long as its column, the whole name finds
    // it, and a letter more is not taken.
    EXPECT_EQ(d->cmbnome->caixa()->maxLength(), nome.size());
    d->Tabela->setCurrentIndex(AbaReqNome);
    d->cmbnome->caixa()->clear();
    d->cmbnome->caixa()->insert(nome + "R");
    EXPECT_EQ(d->cmbnome->text(), nome);
    d->CmdAtualizar_Click();
    EXPECT_TRUE(escolheOLargo(d->cmbnome));
    // A connection-order number past what its column holds is simply not found.
    d->Tabela->setCurrentIndex(AbaReqPedido);
    // Read as ten digits and a year, this is order 9999999999 of 2099. Comparing the whole list of
    // messages shows that "not found" was the one box shown and that no database failure came with
    // it.
    d->cmbpedido_ligacao->setText("99999999992099");
    roteiro.limpa();
    d->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Nenhum registro encontrado com a especificação indicada...!")});
    // The callback refers to the local escolhidas, so it is removed before that list goes out of
    // scope.
    removeChamadorRequerente("FrmRequerimentoConsulta");
}

#include "dialogos_test.moc"
