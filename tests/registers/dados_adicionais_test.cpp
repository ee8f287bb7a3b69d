/*
 * Tests three dialogs that request windows open: property inscriptions, cut-off terms of open
 * bills and fixed consumption. A test seeds rows, opens a dialog through executaAcaoValores with a
 * fake caller window, sets its fields and calls its handlers, then checks the recorded message
 * boxes, the caller's controls and the arrays in estado(). Those arrays outlive a dialog, and a
 * reopened dialog shows what they hold, so the fixtures reset them around each test. Handlers for
 * lost focus are called by hand, because setting a text moves no focus. A closed dialog is gone
 * only after its deferred delete has been sent.
 */
#include "cadastro_teste.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "registers/frmcadprazocorte.h"
#include "registers/frmcadusdadosadicionais06.h"
#include "registers/frmcadusuario_fatfixo.h"
#include "registers/registra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// The controls of the request windows that the dialogs read and fill.
class ChamadorDados : public QWidget {
    Q_OBJECT
public:
    // The object names matter here: the helpers below find the controls by name and use the result
    // without a null check, so a name changed in one place makes a test crash. The window is the
    // parent of the controls and deletes them.
    ChamadorDados()
    {
        for (const char *n : {"TxtCod_Ligacao", "TxtNum_requerimento", "TxtPrazoCorte"}) {
            auto *t = new QLineEdit(this);
            t->setObjectName(n);
        }
        for (const char *n : {"CmbInscricaoCad", "CmbAlt_InscricaoCad", "cmbCobrarResiduo"}) {
            auto *c = new QComboBox(this);
            c->setObjectName(n);
        }
        // Filling an empty combo selects its first item, so the current text is SIM from the
        // start.
        findChild<QComboBox *>("cmbCobrarResiduo")->addItems({"SIM", QString::fromUtf8("NÃO")});
        auto *l = new QLabel(QString::fromUtf8("Cobrar taxa de resíduo:"), this);
        l->setObjectName("lblCobrarResiduo");
    }
    QLineEdit *caixa(const char *n) const { return findChild<QLineEdit *>(n); }
    QComboBox *lista(const char *n) const { return findChild<QComboBox *>(n); }
    QStringList itens(const char *n) const
    {
        QStringList out;
        for (int i = 0; i < lista(n)->count(); ++i)
            out << lista(n)->itemText(i);
        return out;
    }
    // Count the calls of the two slots below, so that a test can tell whether a dialog reported
    // back to its caller and how often.
    int prazosBuscados = 0, consumosMostrados = 0;
public slots:
    // Slots of a Q_OBJECT class can be invoked by name through the meta-object. This is also why
    // the .moc file is included at the end.
    void busca_dadosPrazoCorte() { ++prazosBuscados; }
    void dadosConsumoFixo() { ++consumosMostrados; }
};

class DadosAdicionais : public CadastroTeste {
protected:
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // Areas are shown the way a Brazilian workstation shows them.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // modelo() only updates, so this row has to exist first. A test that does not call
        // modelo() runs with model 7.
        contas().exec("INSERT INTO controle (cod_controle, tabela_lixo) VALUES (1, 7)");
        Registra();
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process. Left as it was, later tests would read
        // and print numbers the Brazilian way.
        QLocale::setDefault(QLocale::c());
        // Gives each row its columns back as empty strings; an empty column 0 marks a free row.
        // vArrayInscricaoAltCad is not touched here, so a test that fills it has to blank its own
        // row.
        for (QStringList &l : estado().vArrayInscricao)
            l = QStringList(Estado::kColunasInscricao);
        CadastroTeste::TearDown();
    }
    void modelo(int tabelaLixo) { contas().exec("UPDATE controle SET tabela_lixo = ?", {tabelaLixo}); }
    // telaReq picks the table the dialog works on: 0 for vArrayInscricao, 1 for
    // vArrayInscricaoAltCad. Close one dialog with fecha() before opening the next, because
    // findChild returns just one match.
    FrmcadusDadosAdicionais06 *inscricoes(int telaReq = 0)
    {
        EXPECT_TRUE(executaAcaoValores("FrmcadusDadosAdicionais06", {QString::number(telaReq)}, &chamador));
        return area->findChild<FrmcadusDadosAdicionais06 *>();
    }
    // Runs the look-up that follows typing an inscription: it raises the messages and decides
    // which of the three buttons are enabled.
    static void digita(FrmcadusDadosAdicionais06 *j, const QString &x)
    {
        j->MskInscricaoCad->setText(x);
        j->MskInscricaoCad_LostFocus();
    }
    // The area handler rewrites the text in the current locale, so "1234,5" becomes "1.234,50".
    // Inserir then stores the rewritten text.
    static void preenche(FrmcadusDadosAdicionais06 *j, int categoria, const QString &area)
    {
        j->CmbCategoria->setCurrentIndex(categoria);
        j->TxtArea_Construida->setText(area);
        j->TxtArea_Construida_LostFocus();
    }
    // Returns the enabled buttons in a fixed order, so comparing the whole list also proves that
    // the remaining ones are disabled.
    static QStringList botoes(FrmcadusDadosAdicionais06 *j)
    {
        QStringList out;
        for (QPushButton *b : {j->CmdInserir, j->CmdAlterar, j->CmdExcluir})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    }
    // Closes the parent widget that holds the dialog, not the dialog itself. The deferred delete
    // is sent at once, since otherwise the next findChild could still return the closed dialog.
    static void fecha(QWidget *j)
    {
        j->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ChamadorDados chamador;
};

// The text goes on with the connection number padded to five digits, as in "00042. Verifique...!".
const QString kUsada = QString::fromUtf8("Esta inscrição já esta sendo utilizada pela ligação ");

// The same inscription is typed twice and only the caller's connection changes. The caller's
// "00042" has to match the stored number 42 despite its zeros. Inserir is then the enabled button,
// because the inscription is in the database but not yet in vArrayInscricao.
TEST_F(DadosAdicionais, AnInscriptionOfAnotherConnectionIsRefusedAndTheOwnConnectionsPasses)
{
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad, Categoria, Area_construida) "
                  "VALUES (42, '123.456', 'B', 80)");
    caixa::Roteiro r;
    auto *j = inscricoes();
    chamador.caixa("TxtCod_Ligacao")->setText("00007");
    digita(j, "123.456");
    EXPECT_EQ(r.textos(), QStringList{kUsada + "00042. Verifique...!"});
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_TRUE(botoes(j).isEmpty());
    r.limpa();
    chamador.caixa("TxtCod_Ligacao")->setText("00042");
    digita(j, "123.456");
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(botoes(j), QStringList{"CmdInserir"});
}

TEST_F(DadosAdicionais, AnInscriptionOfAnotherRequestIsNamedAndTheEditedRequestsOwnPassesOn)
{
    // 111 belongs to request 100 alone, 222 to request 101 alone, and 333 to both. With 101 as the
    // edited request, these are the three outcomes: refused, free to insert, and reported but
    // removable.
    req().exec("INSERT INTO PEDIDO_LIGACAODADOSADIC06 (Num_requerimento, Data_ref_requerimento, InscricaoCad) "
               "VALUES (100, '202306', '111'), (101, '202306', '222'), (101, '202306', '333'), (100, '202306', '333')");
    caixa::Roteiro r;
    auto *j = inscricoes();
    // The caller shows request 101 of month 202306 as 000101.062023 followed by a suffix. The
    // look-up has to get both the number and the month out of this text to recognise its own rows.
    chamador.caixa("TxtNum_requerimento")->setText("000101.062023-5");
    digita(j, "111");
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Esta inscrição já esta sendo utilizada pelo requerimento "
                                                        "000100-062023. Verifique...!")});
    EXPECT_TRUE(botoes(j).isEmpty());
    r.limpa();
    digita(j, "222");
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(botoes(j), QStringList{"CmdInserir"});
    // Held by another request and by this one: it can be taken off.
    digita(j, "333");
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(botoes(j), QStringList{"CmdExcluir"});
    // A request not yet saved: every request counts.
    r.limpa();
    // With the number empty there is no own request to leave out, so 222, accepted a moment ago,
    // is now reported as held by request 101.
    chamador.caixa("TxtNum_requerimento")->clear();
    digita(j, "222");
    EXPECT_EQ(r.quantas(), 1);
}

// TxtCod_Ligacao stays empty, so the dialog cannot tell whether connection 42 is its own. It shows
// the notice and then asks about removal instead of just refusing.
TEST_F(DadosAdicionais, WithoutAConnectionAnotherConnectionsInscriptionIsAskedAndYesShowsItsData)
{
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad, Categoria, Area_construida) "
                  "VALUES (42, '555', 'C', 1234.5)");
    // This row completes the one above: both tables are matched by Cod_ligacao and InscricaoCad,
    // and the second holds the remaining property fields.
    contas().exec("INSERT INTO DadosAdicionaisUsuario06b (Cod_ligacao, InscricaoCad, Ocupacao, Tipo_Pavimentacao, "
                  "Lixo, Residuo_Saude, Iluminacao_publ, Pavimentacao, Cobranca) VALUES (42, '555', 1, 5, 'S', 'N', "
                  "'S', 'N', 3)");
    caixa::Roteiro r;
    // Each look-up raises two boxes, so two answers are queued in that order: OK for the notice,
    // then No for the question.
    r.responde(caixa::OK).responde(caixa::No);
    auto *j = inscricoes();
    // Filled in first so that the No answer has something to clear: the category goes back to -1,
    // the inscription is emptied and txtCobranca returns to 1.
    preenche(j, 1, "10");
    digita(j, "555");
    EXPECT_EQ(r.textos(), (QStringList{kUsada + "00042. Verifique...!", QString::fromUtf8("Deseja excluir esta inscrição?")}));
    EXPECT_TRUE(j->MskInscricaoCad->text().isEmpty());
    EXPECT_EQ(j->CmbCategoria->currentIndex(), -1);
    EXPECT_EQ(j->txtCobranca->text(), "1");

    r.limpa();
    r.responde(caixa::OK).responde(caixa::Yes);
    digita(j, "555");
    // The stored values are translated for display: category C selects INDUSTRIAL and 1234.5
    // becomes 1.234,50 in the locale set by SetUp.
    EXPECT_EQ(j->CmbCategoria->currentText(), "INDUSTRIAL");
    EXPECT_EQ(j->TxtArea_Construida->text(), "1.234,50");
    EXPECT_TRUE(j->CmbOcupacao->currentText().startsWith("LOTE VAGO "));
    EXPECT_EQ(j->CmbTipoPavimentacao->currentIndex(), -1); // stored 5 is no item
    EXPECT_EQ(j->CmbLixo->currentText(), "SIM");
    EXPECT_EQ(j->txtCobranca->text(), "3");
    EXPECT_EQ(botoes(j), QStringList{"CmdExcluir"});
}

TEST_F(DadosAdicionais, InserirAlterarAndExcluirKeepTheCallersTableAndNeverReuseARemovedRow)
{
    caixa::Roteiro r;
    auto *j = inscricoes();
    digita(j, "777");
    // A category without an area is still incomplete, so the first Inserir is refused and the
    // table stays as it was. Row 0 is therefore free for the second try.
    j->CmbCategoria->setCurrentIndex(0);
    j->CmdInserir_Click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("É necessário informar todos os dados. Verifique...!")});
    r.limpa();
    preenche(j, 0, "1234,5");
    EXPECT_EQ(j->TxtArea_Construida->text(), "1.234,50");
    j->CmbOcupacao->setCurrentIndex(1);
    j->txtCobranca->setText("2");
    j->CmdInserir_Click();
    // A reference, not a copy, so the later checks on t see what the buttons have written since.
    const QVector<QStringList> &t = estado().vArrayInscricao;
    // Column 0 is the row's number, followed by the inscription, the category letter (index 0
    // gives A), the area as displayed and the occupation. The combos left alone are stored as
    // empty strings, and the last column is txtCobranca.
    EXPECT_EQ(t[0], (QStringList{"1", "777", "A", "1.234,50", "1", "", "", "", "", "", "2"}));
    EXPECT_EQ(j->CmbInscricaoCad->count(), 1);
    // Every property field locks after the button.
    for (QWidget *w : std::initializer_list<QWidget *>{j->CmbOcupacao, j->CmbLixo, j->txtCobranca})
        EXPECT_FALSE(w->isEnabled());

    digita(j, "777");
    EXPECT_EQ(botoes(j), (QStringList{"CmdAlterar", "CmdExcluir"}));
    EXPECT_EQ(j->TxtArea_Construida->text(), "1.234,50");
    // Index 4 gives the letter O. The cleared area and the "x" are there to see what Alterar puts
    // in place of unusable input.
    j->CmbCategoria->setCurrentIndex(4);
    j->TxtArea_Construida->clear();
    j->txtCobranca->setText("x");
    j->CmdAlterar_Click();
    // Alterar writes defaults where Inserir left blanks: the empty area becomes 0, the unselected
    // paving type 0, the four yes/no fields N, and the charge "x" becomes 1. The row keeps its
    // number and its place.
    EXPECT_EQ(t[0], (QStringList{"1", "777", "O", "0", "1", "0", "N", "N", "N", "N", "1"}));

    digita(j, "777");
    j->CmdExcluir_Click();
    // Excluir does not shift the table. The row stays where it is, marked 999999 with a single
    // space in the other columns, so the numbers of later rows remain valid. Only the dialog's
    // list loses the entry.
    EXPECT_EQ(t[0], (QStringList{"999999", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(j->CmbInscricaoCad->count(), 0);
    digita(j, "777");
    preenche(j, 1, "5");
    j->CmdInserir_Click();
    // The same inscription goes to row 1 with number 2, although row 0 has been removed. A row
    // marked 999999 counts as used and must not be overwritten.
    EXPECT_EQ(t[1].mid(0, 4), (QStringList{"2", "777", "B", "5,00"}));
    EXPECT_EQ(t[0][0], "999999");
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(DadosAdicionais, AFullTableRefusesTheInscriptionAndListsNothing)
{
    // Fills rows 0 to 50: the even ones get the numbers 1, 3, up to 51, the odd ones the removal
    // mark. The table is full although 25 of these rows are removed.
    for (int i = 0; i < 51; ++i)
        estado().vArrayInscricao[i][0] = i % 2 ? "999999" : QString::number(i + 1);
    caixa::Roteiro r;
    auto *j = inscricoes();
    // The count on opening is the baseline, so the check does not depend on how the seeded rows,
    // which have no inscription text, are listed.
    const int listadas = j->CmbInscricaoCad->count();
    digita(j, "NOVA");
    preenche(j, 0, "1");
    j->CmdInserir_Click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->CmbInscricaoCad->count(), listadas);
    // Row 51 exists in the array but must not be filled: row 50 is the last one an inscription may
    // take.
    EXPECT_TRUE(estado().vArrayInscricao[51][0].isEmpty());
}

TEST_F(DadosAdicionais, TheWasteFeeModelDecidesFieldsColumnsAndTheReductionTab)
{
    // c9 and c10 are the settings stored under 9 and 10 of CONTROLESERVICOLIXO7. colunas is what
    // row 0 holds from column 4 on after an insert.
    struct Caso {
        int modelo;
        const char *c9, *c10;
        bool ocupacao, lixo, abaVisivel, reducao;
        QStringList colunas;
    };
    // The first two cases differ only in c9: "0" shows the reduction tab and "1" hides it.
    // Untouched fields are stored differently by model: empty under 7, as defaults such as 0 and N
    // under 2, and as single spaces under 0, where the whole tab widget is hidden.
    const Caso casos[] = {
        {7, "0", "5", true, false, true, true, {"", "", "", "", "", "", ""}},
        {7, "1", "5", true, false, true, false, {"", "", "", "", "", "", ""}},
        {2, "0", "0", false, true, true, false, {"0", "0", "S", "N", "N", "N", "1"}},
        {0, "0", "5", true, false, false, false, {" ", " ", " ", " ", " ", " ", " "}},
    };
    for (const Caso &c : casos) {
        // The model and both settings are stored before the dialog opens, because the checks look
        // at its fields right after opening.
        modelo(c.modelo);
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLESERVICOLIXO7", 9, c.c9);
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLESERVICOLIXO7", 10, c.c10);
        caixa::Roteiro r;
        auto *j = inscricoes();
        EXPECT_EQ(j->CmbOcupacao->isEnabled(), c.ocupacao) << c.modelo;
        EXPECT_EQ(j->CmbLixo->isEnabled(), c.lixo) << c.modelo;
        EXPECT_FALSE(j->CmbPavimentacao->isEnabled());
        // isHidden() reports whether the widget itself was hidden. isVisible() would also be false
        // if just a parent window were not shown.
        EXPECT_EQ(!j->TabConfig->isHidden(), c.abaVisivel) << c.modelo;
        if (c.abaVisivel) {
            EXPECT_EQ(j->TabConfig->isTabVisible(1), c.reducao) << c.modelo << c.c9;
        }
        // Index 0 is the choice that puts the S in column 6, the third entry of colunas. Without
        // it the field would have no selection.
        if (c.modelo == 2)
            j->CmbLixo->setCurrentIndex(0);
        digita(j, "900");
        preenche(j, 0, "1");
        j->CmdInserir_Click();
        EXPECT_EQ(estado().vArrayInscricao[0].mid(4), c.colunas) << c.modelo;
        // The dialog is closed and row 0 blanked, so that the next case opens a new dialog with
        // its own settings and inserts into row 0 again.
        fecha(j);
        estado().vArrayInscricao[0] = QStringList(Estado::kColunasInscricao);
    }
}

TEST_F(DadosAdicionais, AnAdministratorsReleaseOpensEveryPropertyFieldWhileTheDialogStaysOpen)
{
    QStringList pedidos;
    // Replaces the opening of the authorisation window with a hook that just records which form
    // asked for it. The release is then given by hand through liberaOperacao.
    defineJanelaAutorizacao([&](const QString &f) { pedidos << f; });
    caixa::Roteiro r;
    auto *j = inscricoes();
    digita(j, "1");
    preenche(j, 0, "1");
    j->CmdInserir_Click();
    EXPECT_FALSE(j->CmbOcupacao->isEnabled());
    j->cmdLiberaEdicao->click();
    EXPECT_EQ(pedidos, QStringList{"FrmcadusDadosAdicionais06"});
    // Imitates the loss of activation that an authorisation window would cause. The dialog has to
    // survive it, because the release is addressed to it by name afterwards.
    j->Form_Deactivate();
    ASSERT_TRUE(area->findChild<FrmcadusDadosAdicionais06 *>());
    EXPECT_TRUE(liberaOperacao("FrmcadusDadosAdicionais06", "ADM"));
    // The release goes beyond undoing the lock set by Inserir: CmbPavimentacao is in this list
    // too, although the waste fee test finds it disabled under each model it tries.
    for (QWidget *w : std::initializer_list<QWidget *>{j->CmbOcupacao, j->CmbTipoPavimentacao, j->CmbLixo,
                                                        j->CmbResiduoSolido, j->CmbIluminacaoPubl, j->CmbPavimentacao,
                                                        j->txtCobranca})
        EXPECT_TRUE(w->isEnabled());
    // The hook refers to the local variable pedidos, so it has to be removed before that variable
    // goes out of scope.
    defineJanelaAutorizacao({});
}

TEST_F(DadosAdicionais, AMaskIsEnforcedUntilAListedInscriptionOfAnotherLengthDropsIt)
{
    // Setting 73 of CONTROLE holds the mask. The listed inscription AB'12 fits it neither in
    // length nor in characters, and its apostrophe would break an SQL text put together by hand.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 73, "###.###");
    estado().vArrayInscricao[0] = QStringList{"1", "AB'12", "A", "1", "", "", "", "", "", "", ""};
    caixa::Roteiro r;
    auto *j = inscricoes();
    // "12" fills only part of ###.### and is refused, while "123456" fills it and reads back with
    // the dot as 123.456.
    digita(j, "12");
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Valor inválido...!")});
    r.limpa();
    digita(j, "123456");
    EXPECT_EQ(j->MskInscricaoCad->text(), "123.456");
    EXPECT_EQ(r.quantas(), 0);
    // Picking entry 0 loads the five characters of AB'12, which the seven-character mask would cut
    // or reject. The mask is therefore removed before the text is shown.
    j->CmbInscricaoCad_Click(0);
    EXPECT_TRUE(j->MskInscricaoCad->inputMask().isEmpty());
    EXPECT_EQ(j->MskInscricaoCad->text(), "AB'12");
    // An apostrophe reaches the look-ups as a value.
    j->Ve_se_existe();
    EXPECT_EQ(botoes(j), (QStringList{"CmdAlterar", "CmdExcluir"}));
    // The mask stays off for this dialog, so the same "12" that was refused above now passes
    // without a message.
    digita(j, "12");
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(DadosAdicionais, ClosingHandsTheListBackAndAsksForTheWasteFeeOnlyWithoutInscriptions)
{
    modelo(2);
    caixa::Roteiro r;
    auto *j = inscricoes();
    // Nothing was inserted, so under model 2 closing makes the caller show the waste fee question.
    // Once two inscriptions exist, the same step hides it again.
    fecha(j);
    EXPECT_FALSE(chamador.findChild<QLabel *>("lblCobrarResiduo")->isHidden());
    EXPECT_EQ(chamador.lista("cmbCobrarResiduo")->currentText(), "SIM");

    j = inscricoes();
    for (const char *x : {"10", "20"}) {
        digita(j, x);
        preenche(j, 0, "1");
        j->CmdInserir_Click();
    }
    fecha(j);
    // The caller's combo is refilled in table order and the last inscription is selected.
    EXPECT_EQ(chamador.itens("CmbInscricaoCad"), (QStringList{"10", "20"}));
    EXPECT_EQ(chamador.lista("CmbInscricaoCad")->currentText(), "20");
    EXPECT_TRUE(chamador.findChild<QLabel *>("lblCobrarResiduo")->isHidden());

    // The registration change keeps a table of its own.
    j = inscricoes(1);
    EXPECT_EQ(j->CmbInscricaoCad->count(), 0);
    digita(j, "30");
    preenche(j, 0, "1");
    j->CmdInserir_Click();
    fecha(j);
    EXPECT_EQ(chamador.itens("CmbAlt_InscricaoCad"), QStringList{"30"});
    EXPECT_EQ(estado().vArrayInscricaoAltCad[0][1], "30");
    // 10 and 20 took rows 0 and 1 of the first table. Its row 2 is still free, which proves that
    // 30 went into the other table alone.
    EXPECT_EQ(estado().vArrayInscricao[2][0], "");
    // TearDown blanks only vArrayInscricao, so this row would otherwise carry over into later
    // tests.
    estado().vArrayInscricaoAltCad[0] = QStringList(Estado::kColunasInscricao);
}

// ---- cut-off terms ----

class PrazosCorte : public DadosAdicionais {
protected:
    void SetUp() override
    {
        DadosAdicionais::SetUp();
        // Emptied before the test as well as after it, because the dialog prefers terms already
        // handed back to those in the database.
        estado().vArrayPrazoCorte.clear();
        // Four bills of connection 123, of which two are to be listed. 202308 drops out through
        // its situation P, and 202309 is open but its month has situation 0 in faturamento below.
        contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, dv_guia, "
                      "valor_conta, situacao) VALUES (123, '202306', 0, 0, 5, 1234.56, '0'), (123, '202307', 0, 0, "
                      "7, 10, 'D'), (123, '202308', 0, 0, 1, 10, 'P'), (123, '202309', 0, 0, 2, 10, '0')");
        contas().exec("INSERT INTO faturamento (cod_ligacao, data_ref, cod_servico, situacao) VALUES (123, '202306', 1, "
                      "'1'), (123, '202307', 1, 'I'), (123, '202308', 1, '1'), (123, '202309', 1, '0')");
        // Two terms for the same bill: the one with situation A is shown, the later one with C is
        // not. A QDateTime built from a valid date and an empty QTime starts at midnight.
        contas().exec("INSERT INTO DadosAdicionaisUsuario03 (Cod_ligacao, Tipo, CodConvenio, Data_final, Data_Ref, "
                      "Situacao) VALUES (123, 2, 0, ?, '202306', 'A'), (123, 2, 0, ?, '202306', 'C')",
                      {QDateTime(QDate(2030, 12, 25), QTime()), QDateTime(QDate(2031, 1, 1), QTime())});
    }
    void TearDown() override
    {
        estado().vArrayPrazoCorte.clear();
        DadosAdicionais::TearDown();
    }
    FrmCadPrazoCorte *prazos()
    {
        EXPECT_TRUE(executaAcaoValores("FrmCadPrazoCorte", {"123"}, &chamador));
        return area->findChild<FrmCadPrazoCorte *>();
    }
    // Returns the three cells of a grid row: bill, value and term.
    static QStringList linha(FrmCadPrazoCorte *j, int l)
    {
        QStringList out;
        for (int c = 0; c < 3; ++c)
            out << j->MSFGrdGuiasPrazos->item(l, c)->text();
        return out;
    }
    // Edits one cell as a user would: open the editor on the row, type, leave. The result is that
    // of saiEditor(), false when the date is refused.
    static bool digitaPrazo(FrmCadPrazoCorte *j, int l, const QString &data)
    {
        j->abreEditor(l);
        j->mskData_Prazo->setText(data);
        return j->saiEditor();
    }
};

TEST_F(PrazosCorte, OpenBillsOfBilledMonthsAreListedWithTheirActiveTerm)
{
    EXPECT_TRUE(VerificaDebitos(123));
    EXPECT_FALSE(VerificaDebitos(124));
    caixa::Roteiro r;
    auto *j = prazos();
    ASSERT_EQ(j->MSFGrdGuiasPrazos->rowCount(), 2);
    // The first cell joins the connection padded to five digits, the month 202306 turned round to
    // 062023 and dv_guia 5.
    EXPECT_EQ(linha(j, 0), (QStringList{"00123.062023-5", "1.234,56", "25/12/2030"}));
    EXPECT_EQ(linha(j, 1), (QStringList{"00123.072023-7", "10,00", ""}));
    ASSERT_EQ(estado().vArrayPrazoCorte.size(), 2);
    EXPECT_EQ(estado().vArrayPrazoCorte[0].mes, "202306");
}

TEST_F(PrazosCorte, TodayIsATermYesterdayIsRefusedAndAtualizarHandsTheTermsBack)
{
    // Taken from the clock because the lower limit moves with the day: today is the earliest date
    // accepted.
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    caixa::Roteiro r;
    auto *j = prazos();
    EXPECT_FALSE(digitaPrazo(j, 1, QDate::currentDate().addDays(-1).toString("dd/MM/yyyy")));
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("A data informada não pode ser menor que a data atual")});
    // A refused date is removed from the editor. What is left of the empty date mask is its two
    // separators.
    EXPECT_EQ(j->mskData_Prazo->text(), "//");
    EXPECT_TRUE(digitaPrazo(j, 1, hoje));
    // An empty date is valid input and takes away the stored term 25/12/2030. It counts as a
    // change, and the caller's text shows it as a hyphen.
    EXPECT_TRUE(digitaPrazo(j, 0, ""));
    EXPECT_EQ(linha(j, 0)[2], "");
    r.limpa();
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{"Data(s) informada(s)/atualizada(s) corretamente!"});
    EXPECT_EQ(chamador.caixa("TxtPrazoCorte")->text(), "06/2023: -, 07/2023: " + hoje);
    const QVector<PrazoCorte> &p = estado().vArrayPrazoCorte;
    ASSERT_EQ(p.size(), 2);
    // The bill whose term was taken away is still handed back, with an empty date. Without this
    // entry the removal could not be told from a bill nobody touched.
    EXPECT_EQ((QStringList{p[0].codLigacao, p[0].mes, p[0].dv, p[0].valor, p[0].data}),
              (QStringList{"00123", "202306", "5", "1.234,56", ""}));
    EXPECT_EQ(p[1].data, hoje);
    // Atualizar closes the dialog, but the object disappears only when its deferred delete is
    // sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(area->findChild<FrmCadPrazoCorte *>());

    // Opened again it shows what was handed back; Sair drops it.
    j = prazos();
    EXPECT_EQ(linha(j, 0), (QStringList{"00123.062023-5", "1.234,56", ""}));
    j->CmdFinalizar_Click();
    EXPECT_TRUE(estado().vArrayPrazoCorte.isEmpty());
    EXPECT_TRUE(chamador.caixa("TxtPrazoCorte")->text().isEmpty());
    // One call in total after both rounds: leaving with Sair makes the caller fetch its terms
    // again, while Atualizar had written the text itself.
    EXPECT_EQ(chamador.prazosBuscados, 1);
}

TEST_F(PrazosCorte, WithoutAChangedCellAtualizarSaysSoYetRebuildsTheHandBack)
{
    caixa::Roteiro r;
    auto *j = prazos();
    // Typing back the term a bill had is no change.
    EXPECT_TRUE(digitaPrazo(j, 0, "26/12/2030"));
    EXPECT_TRUE(digitaPrazo(j, 0, "25/12/2030"));
    EXPECT_TRUE(digitaPrazo(j, 1, ""));
    // The message depends on whether a cell differs from its value on opening, not on whether it
    // was edited. The dialog stays open, yet the array and the caller's text are still filled from
    // the grid.
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Não foi informada nenhuma data. Verifique...!")});
    ASSERT_TRUE(area->findChild<FrmCadPrazoCorte *>());
    // The bill without a term or a date is left out.
    ASSERT_EQ(estado().vArrayPrazoCorte.size(), 1);
    EXPECT_EQ(chamador.caixa("TxtPrazoCorte")->text(), "06/2023: 25/12/2030");
}

// ---- fixed consumption ----

class ConsumosFixos : public DadosAdicionais {
protected:
    void SetUp() override
    {
        DadosAdicionais::SetUp();
        // Emptied on both sides of a test, because abre() shows values handed back earlier in
        // preference to the stored row.
        estado().vArrayConsumoFixo = {};
        // Only the active occurrence 3 is offered. Its text is trimmed and its code padded to two
        // digits, giving "03  HIDROMETRO PARADO".
        contas().exec("INSERT INTO ocorrencias (cod_ocorrencia, descricao, situacao) VALUES (3, ' HIDROMETRO PARADO ', "
                      "'A'), (4, 'INATIVA', 'I')");
    }
    void TearDown() override
    {
        estado().vArrayConsumoFixo = {};
        DadosAdicionais::TearDown();
    }
    // The three values are the connection, its digit and the name, which the dialog's heading
    // joins as 00123-4 (MARIA).
    FrmCadUsuario_FatFixo *abre()
    {
        EXPECT_TRUE(executaAcaoValores("FrmCadUsuario_FatFixo", {"123", "4", "MARIA"}, &chamador));
        return area->findChild<FrmCadUsuario_FatFixo *>();
    }
    // Picks the first occurrence as well, so a missing occurrence cannot be the reason for a
    // refusal.
    static void preenche(FrmCadUsuario_FatFixo *j, const QString &cadastro, const QString &termino,
                         const QString &consumo)
    {
        j->mskDtCadastro->setText(cadastro);
        j->mskDtTermino->setText(termino);
        j->txtConsumo->setText(consumo);
        j->CmbCod_ocorrencia->setCurrentIndex(0);
    }
};

TEST_F(ConsumosFixos, AConnectionWithoutFixedConsumptionOpensWithTodayAndEqualDatesAreHandedBack)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->pnlNomeUsuario->text(), "00123-4 (MARIA)");
    EXPECT_EQ(j->mskDtCadastro->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(j->mskDtTermino->text(), "//");
    EXPECT_EQ(j->CmbCod_ocorrencia->count(), 1);
    EXPECT_EQ(j->CmbCod_ocorrencia->itemText(0), "03  HIDROMETRO PARADO");
    // Equal dates are the edge case of the date check: the end may fall on the registration day,
    // but not before it, as the next test shows.
    preenche(j, "01/02/2024", "01/02/2024", "15");
    j->cmdGravar_Click();
    EXPECT_EQ(r.quantas(), 0);
    const ConsumoFixo &f = estado().vArrayConsumoFixo;
    // The occurrence is handed back as its code 03, without the description from the list.
    EXPECT_EQ((QStringList{f.codLigacao, f.dtCadastro, f.dtTermino, f.consumo, f.situacao, f.ocorrencia}),
              (QStringList{"00123", "01/02/2024", "01/02/2024", "15", "A", "03"}));
    EXPECT_EQ(chamador.consumosMostrados, 1);

    // Opened again it shows the values handed back, not the stored row.
    j = abre();
    EXPECT_EQ(j->txtConsumo->text(), "15");
    EXPECT_EQ(j->CmbCod_ocorrencia->currentText(), "03  HIDROMETRO PARADO");
}

TEST_F(ConsumosFixos, ARefusedGravarKeepsTheEarlierHandBack)
{
    // The consumption 20 differs from whatever the cases type, so a refused Gravar that wrote its
    // values anyway would show.
    estado().vArrayConsumoFixo = {"00123", "01/01/2024", "31/12/2024", "20", "A", "03"};
    struct Caso {
        const char *cadastro, *termino, *consumo;
        const char *mensagem;
    };
    // Each case breaks one rule and keeps the other fields valid, which is why exactly one message
    // is expected.
    const Caso casos[] = {
        {"02/02/2024", "01/02/2024", "15", "Data de cadastro é maior que a data de término! Verifique."},
        {"", "01/02/2024", "15", "Data de cadastro inválida! Verifique."},
        {"01/02/2024", "", "15", "Digite a data de término."},
        {"01/02/2024", "01/03/2024", "", "Digite o consumo a ser faturado."},
        {"01/02/2024", "01/03/2024", "1x", "Somente valores numéricos para o consumo."},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        auto *j = abre();
        preenche(j, c.cadastro, c.termino, c.consumo);
        j->cmdGravar_Click();
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(estado().vArrayConsumoFixo.consumo, "20") << c.mensagem;
        // The refused dialog is still open, so it is closed and deleted here. Otherwise abre()
        // could find it again in the next case.
        j->cmdFechar_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Neither a refused Gravar nor Fechar may make the caller show its consumption data again.
    EXPECT_EQ(chamador.consumosMostrados, 0);
}

TEST_F(ConsumosFixos, TheActiveStoredRowIsShownWithAnOccurrenceNoLongerOffered)
{
    // The row refers to occurrence 4, which is inactive and so missing from the normal choice. The
    // dialog has to show it all the same, or the stored value would be lost from view.
    contas().exec("INSERT INTO DadosAdicionaisUsuario15 (Cod_Ligacao, dt_cadastro, dt_termino, consumo, ocorrencia, "
                  "situacao) VALUES (123, ?, ?, 12, 4, 'A')",
                  {QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 6, 30), QTime())});
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->mskDtTermino->text(), "30/06/2024");
    EXPECT_EQ(j->txtConsumo->text(), "12");
    EXPECT_EQ(j->cmbSituacao->currentText(), "ATIVO");
    EXPECT_EQ(j->CmbCod_ocorrencia->currentText(), "04  INATIVA");
    // Leaving the field already checks the number and empties it, before Gravar is pressed. The
    // text of this message differs slightly from the one Gravar uses.
    j->txtConsumo->setText("abc");
    j->txtConsumo_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Somente valores numéricos para o consumo! Verifique.")});
    EXPECT_TRUE(j->txtConsumo->text().isEmpty());
}

} // namespace

#include "dados_adicionais_test.moc"
