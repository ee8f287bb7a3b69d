/*
 * Tests the municipality register through its window and also through the functions insere, altera
 * and exclui that work on a Definicao. Picking a stored name holds its row for this workstation
 * and starts a timer; saving, deleting, timing out or closing ends that hold. Results are read
 * from the tables, the audit rows and the recorded boxes. The concurrent tests use second
 * connections to check code numbering, unique names and deletes of rows in use.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmimpbairro.h"
#include "registers/logradouro.h"
#include "registers/registra.h"
#include "harness/intercalacao.h"

#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <future>
#include <thread>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class Municipio : public CadastroTeste {
protected:
    // Registra() runs before the action so that the menu name is known, and the window is then
    // looked up inside the area that holds it.
    frmcadmunicipio *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnucadmunicipio"));
        auto *j = area->findChild<frmcadmunicipio *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    void municipio(int cod, const QString &nome, const QString &uf = "SP")
    {
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (?, ?, ?)", {cod, nome, uf});
    }
    // Joins name and state so that one comparison checks both. A missing row gives an empty
    // string, which the delete test relies on.
    QString linha(int cod)
    {
        return texto("SELECT nome_municipio || '/' || uf FROM municipio WHERE cod_municipio = ?", {cod});
    }
};

// Follows the buttons and the timer through three states: an unknown name typed, the form just
// after an insert, and a stored name found.
TEST_F(Municipio, ANewUserInsertsTheFirstMunicipalityWithCodeOneAndItsAuditRow)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8(" Cadastro dos municípios"));
    // The panel belongs to ParamControle257, which this test leaves off.
    EXPECT_FALSE(j->Painel_ContabilPersonalizado->isVisible());
    digita(j, "sao jose d'oeste");
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    // An unknown name holds no row, so there is nothing to time out.
    EXPECT_FALSE(relogio(j)->ligado());
    j->cmdinserir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Para inserir o município digite primeiro a sigla do estado...!")});
    j->txtMunicipio->setText("sao jose d'oeste");
    j->txtuf->setText("sp");
    j->cmdinserir->click();
    // Stored in capitals, with the apostrophe intact.
    EXPECT_EQ(linha(1), "SAO JOSE D'OESTE/SP");
    // The parts are column, old value, new value and the four-digit code. An insert leaves the
    // first three blank.
    EXPECT_EQ(auditoria(76), QStringList{" | | |0001"});
    EXPECT_EQ(j->cmbMunicipio->findText("SAO JOSE D'OESTE"), 0);
    EXPECT_TRUE(j->lblcod->text().isEmpty());
    EXPECT_FALSE(j->cmdinserir->isEnabled());

    // A name is found whatever its case and blanks.
    digita(j, "  Sao Jose D'Oeste ");
    EXPECT_EQ(j->lblcod->text(), "0001");
    EXPECT_EQ(j->txtuf->text(), "SP");
    EXPECT_TRUE(j->cmdalterar->isEnabled());
    // The name was found, so its row is now held and the timer runs.
    EXPECT_TRUE(relogio(j)->ligado());
}

TEST_F(Municipio, AChangeWritesOneAuditRowPerChangedColumn)
{
    municipio(1, "CENTRO", "SP");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    EXPECT_EQ(j->lblcod->text(), "0001");
    j->txtMunicipio->setText("Novo Centro");
    j->txtuf->setText("rj");
    j->cmdalterar->click();
    EXPECT_EQ(linha(1), "NOVO CENTRO/RJ");
    // One row for the name and one for the state, in the same layout: column, old, new, code.
    EXPECT_EQ(auditoria(77), (QStringList{"nome_municipio|CENTRO|NOVO CENTRO|0001", "uf|SP|RJ|0001"}));
    EXPECT_EQ(j->cmbMunicipio->findText("CENTRO"), -1);
    EXPECT_GE(j->cmbMunicipio->findText("NOVO CENTRO"), 0);
    EXPECT_EQ(r.quantas(), 0);
}

// Names are compared without case or outer blanks. " centro " therefore clashes with row 1, while
// "norte" is simply row 2's own name again.
TEST_F(Municipio, ARenameToANameInUseIsRefusedAndACaseOnlyRenameIsNoRename)
{
    municipio(1, "CENTRO");
    municipio(2, "NORTE");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "NORTE");
    j->txtMunicipio->setText(" centro ");
    j->cmdalterar->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Municipio já cadastrado."));
    EXPECT_EQ(r.ultima().estilo, caixa::Exclamacao);
    EXPECT_EQ(linha(2), "NORTE/SP");
    EXPECT_TRUE(auditoria(77).isEmpty());

    // Picks the row again after the refusal, so that the second change starts from its stored
    // values.
    escolhe(j, "NORTE");
    j->txtMunicipio->setText("norte");
    j->txtuf->setText("MG");
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(linha(2), "NORTE/MG");
    // Only the state is audited: the typed "norte" becomes NORTE, equal to the stored name.
    EXPECT_EQ(auditoria(77), QStringList{"uf|SP|MG|0002"});
}

TEST_F(Municipio, ADeleteIsRefusedWithLocalitiesAndAFreedTopCodeIsGivenAgain)
{
    municipio(1, "CENTRO");
    municipio(2, "NORTE");
    // This locality is what makes municipality 1 undeletable; municipality 2 has none.
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'VILA', 1)");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    j->cmdexcluir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("Impossível excluir. Existem localidades que fazem parte deste municipio...!"));
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Exclusão"));
    EXPECT_EQ(linha(1), "CENTRO/SP");
    EXPECT_TRUE(auditoria(78).isEmpty());

    escolhe(j, "NORTE");
    j->cmdexcluir->click();
    EXPECT_EQ(linha(2), "");
    EXPECT_EQ(auditoria(78), QStringList{" | | |0002"});
    EXPECT_EQ(j->cmbMunicipio->findText("NORTE"), -1);

    digita(j, "LESTE");
    j->txtuf->setText("SP");
    j->cmdinserir->click();
    // With row 2 gone the highest code is 1, so the next insert gets 2 again.
    EXPECT_EQ(linha(2), "LESTE/SP");
}

TEST_F(Municipio, ATypedNameIsCutToTwentyBeforeTheLookUp)
{
    // Exactly twenty letters, A to T. The 25 letters typed below find this row only if they are
    // cut to twenty before the search.
    municipio(7, "ABCDEFGHIJKLMNOPQRST");
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(j->cmbMunicipio->currentText(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(j->lblcod->text(), "0007");
}

// A second connection probes the row lock: it is refused while the window edits and accepted after
// the time-out.
TEST_F(Municipio, TheTimeOutGivesTheRowUpUnchangedAndFreesItForAnotherWorkstation)
{
    municipio(1, "CENTRO");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    // Typed but not saved; the time-out must drop it, and the row still reads SP at the end.
    j->txtuf->setText("RJ");
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    db::Reserva segunda(*outra);
    // A row held elsewhere makes segura throw instead of waiting.
    EXPECT_THROW(segunda.segura("municipio", "cod_municipio = 1"), db::Error);

    // Keys and mouse moves over the window restart the count only while a row is held.
    const int antes = relogio(j)->partidas;
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(j->txtuf, &tecla);
    QMouseEvent mouse(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(j, &mouse);
    // Two events, two restarts. One went to a child box and the other to the window itself, so
    // activity in both places counts.
    EXPECT_EQ(relogio(j)->partidas, antes + 2);

    relogio(j)->dispara();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(j->editando());
    EXPECT_FALSE(relogio(j)->ligado());
    EXPECT_TRUE(j->txtuf->text().isEmpty());
    EXPECT_TRUE(j->lblcod->text().isEmpty());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    EXPECT_TRUE(segunda.segura("municipio", "cod_municipio = 1"));
    // Given up before the stored row is checked, so that the test leaves no lock behind.
    segunda.libera();
    EXPECT_EQ(linha(1), "CENTRO/SP");

    const int parado = relogio(j)->partidas;
    QCoreApplication::sendEvent(j, &mouse);
    // The same mouse move no longer restarts the timer, because no row is held.
    EXPECT_EQ(relogio(j)->partidas, parado);
}

TEST_F(Municipio, ARowHeldByAnotherWorkstationIsRefusedAsLocked)
{
    municipio(1, "CENTRO");
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    db::Reserva segunda(*outra);
    ASSERT_TRUE(segunda.segura("municipio", "cod_municipio = 1"));
    caixa::Roteiro r;
    // Queued before the window opens, as the box for the locked row appears while the name is
    // being picked.
    r.responde(caixa::Cancel);
    auto *j = abre();
    escolhe(j, "CENTRO");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_FALSE(j->editando());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    EXPECT_TRUE(j->lblcod->text().isEmpty());
}

// Both windows stay open so that their button positions can be compared.
TEST_F(Municipio, WithoutTimeOutConsultationIsHiddenAndTheEditButtonsSitLower)
{
    caixa::Roteiro r;
    auto *com = new frmcadmunicipio;
    mostraJanela(com);
    // Set between the two constructions, so the first window is built with the time-out and the
    // second without it.
    estado().TimeOut_Telas = 0;
    auto *sem = new frmcadmunicipio;
    mostraJanela(sem);
    // Lets the layouts place their widgets before any position is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(com->cmdconsulta->isVisible());
    EXPECT_FALSE(sem->cmdconsulta->isVisible());
    // The difference is 32 pixels plus one layout spacing, taken from the layout so that the style
    // may vary it.
    EXPECT_EQ(sem->cmdinserir->y() - com->cmdinserir->y(), 32 + sem->layout()->spacing());
    EXPECT_FALSE(relogio(sem)->ligado());
}

TEST_F(Municipio, AccountingPrefixesAreAskedForAndKeptWhenSwitchedOn)
{
    // Switched on before the window opens, since the panel is expected to be visible from the
    // start.
    estado().ParamControle257 = true;
    municipio(1, "CENTRO");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_TRUE(j->Painel_ContabilPersonalizado->isVisible());
    escolhe(j, "CENTRO");
    j->cmdalterar->click();
    // With the switch on, even an otherwise unchanged municipality cannot be saved without a
    // prefix.
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("O Prefixo Contábil do município é obrigatório, favor inseri-lo!")});
    escolhe(j, "CENTRO");
    j->txt_prefixoCont->setText(" 1.2.3 ");
    j->cmdalterar->click();
    EXPECT_EQ(texto("SELECT PrefixoContabil FROM municipio_contabil WHERE cod_municipio = 1"), "1.2.3");
    // The prefix was stored trimmed in its own table, and changing it alone writes no audit row
    // under 77.
    EXPECT_TRUE(auditoria(77).isEmpty());
    escolhe(j, "CENTRO");
    EXPECT_EQ(j->txt_prefixoCont->text(), "1.2.3");
    j->cmdexcluir->click();
    // Deleting the municipality takes its prefix row along.
    EXPECT_EQ(texto("SELECT COUNT(*) FROM municipio_contabil"), "0");
}

// A single letter is refused and emptied with one box. Two letters pass, are put in capitals and
// leave the count at 1.
TEST_F(Municipio, AStateCodeIsCheckedWhenItsBoxIsLeft)
{
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    auto *j = abre();
    j->txtuf->setText("x");
    j->txtuf_LostFocus();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(j->txtuf->text().isEmpty());
    j->txtuf->setText("mg");
    j->txtuf_LostFocus();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(j->txtuf->text(), "MG");
}

TEST_F(Municipio, PrintingListsEveryRowAndWritesItsAuditRow)
{
    // Inserted in reverse order, so the printed list shows that rows are sorted by code.
    municipio(2, "NORTE", "MG");
    municipio(1, "CENTRO", "SP");
    QTemporaryDir d;
    rq::estado().ImpressoraArquivo = d.filePath("m.pdf"); // the workstation prints to a file
    caixa::Roteiro r;
    // The answers are used in order: the first click is cancelled and leaves no audit row, the
    // second is accepted and prints.
    r.responde(caixa::Cancel).responde(caixa::Yes);
    auto *j = abre();
    j->Cmdimprimir->click();
    EXPECT_TRUE(auditoria(79).isEmpty());
    j->Cmdimprimir->click();
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Impressão"));
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("0001 | CENTRO | SP\n0002 | NORTE | MG\n")) << t.toStdString();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Total de municípios: 2")));
    EXPECT_EQ(auditoria(79), QStringList{" | | | "});
    EXPECT_TRUE(QFile::exists(d.filePath("m.pdf")));
}

TEST_F(Municipio, TwoWorkstationsInsertingAtOnceGetTwoCodes)
{
    // Another workstation inserts code 1 and commits a moment later; our
    // insert, drawn meanwhile, must end with code 2 and no error.
    const db::Params p = params;
    const QString own = contas().ownDb(), other = contas().otherDb();
    std::promise<void> inserido;
    std::thread outra([&] {
        db::Connection c(p, own, other);
        c.open();
        db::Transaction t(c);
        c.exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'OUTRA', 'SP')");
        // Signals after the insert but before the commit, so our insert starts while code 1 is
        // taken yet not visible to it.
        inserido.set_value();
        // Keeps the transaction open long enough for our insert to run into it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        t.commit();
    });
    inserido.get_future().wait();
    qint64 codigo = 0;
    EXPECT_NO_THROW(codigo = insere(contas(), frmcadmunicipio::definicaoMunicipio(), "NOSSA", {{"uf", "SP"}}, {},
                                    "frmcadmunicipio"));
    outra.join();
    EXPECT_EQ(codigo, 2);
    EXPECT_EQ(linha(2), "NOSSA/SP");
}

// Two workstations saving one new name at once, or renaming two rows to one
// name: the second waits for the first's transaction, then finds the name
// taken and is refused.
TEST_F(Municipio, TwoWorkstationsSavingOneNameAtOnceKeepOneRowOfIt)
{
    municipio(1, "VELHA");
    const Definicao d = frmcadmunicipio::definicaoMunicipio();
    SegundaEstacao b(params);
    qint64 codA = -1, codB = -1;
    // Takes the connection from estado() when it runs, so the same lambda serves both
    // workstations.
    auto novo = [&](qint64 &cod, const QString &nome) {
        cod = insere(*estado().Conexao_Contas, d, nome, {{"uf", "SP"}}, {}, "frmcadmunicipio");
    };
    Intercalado r = intercala(b, "INSERT INTO \\S*municipio", [&] { novo(codA, "MESMA"); }, [&] { novo(codB, "MESMA"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(codA, 2);
    // A refused insert gives back 0 in place of a code.
    EXPECT_EQ(codB, 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM municipio WHERE nome_municipio = 'MESMA'").toInt(), 1);

    // The first renames VELHA to NOVA while the second saves NOVA.
    bool renomeou = false;
    r = intercala(b, "UPDATE \\S*municipio",
                  [&] {
                      db::Reserva res(*estado().Conexao_Contas);
                      // altera works through a reservation that holds the row, so the rename takes
                      // the hold first, as the window does.
                      ASSERT_TRUE(res.segura("municipio", "cod_municipio = ?", {1}));
                      renomeou = altera(res, d, {{"nome_municipio", "NOVA"}}, {}, {});
                  },
                  [&] { novo(codB, "NOVA"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(renomeou);
    EXPECT_EQ(codB, 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM municipio WHERE nome_municipio = 'NOVA'").toInt(), 1);
}

// A municipality, locality or district deleted on another workstation
// while a row naming it is saved in the register below: the delete waits
// for the save and then finds it in use (PostgreSQL deleted it under the
// new row).
TEST_F(Municipio, AParentDeletedWhileARowNamingItIsSavedIsInUse)
{
    // One parent and child pair: which insert to halt at, which row to delete, and the definitions
    // and values for both sides.
    struct Caso {
        const char *antesDe;
        const char *tabela, *onde; // the parent, held by the other workstation's window
        const Definicao &pai, &filho;
        Valores valores;
    };
    // The parent is code 2 in every case. The rows set up below all hang from code 1, so the row
    // being saved is the one thing that can put the parent in use.
    const Caso casos[] = {
        {"^INSERT INTO \\S*localidade \\(", "municipio", "cod_municipio = 2", frmcadmunicipio::definicaoMunicipio(),
         frmcadlocalidade::definicaoLocalidade(), {{"cod_municipio", 2}}},
        {"^INSERT INTO \\S*bairro \\(", "localidade", "cod_localidade = 2", frmcadlocalidade::definicaoLocalidade(),
         frmcadbairro::definicaoBairro(), {{"cod_localidade", 2}, {"situacao", "A"}}},
        {"^INSERT INTO \\S*logradouro \\(", "bairro", "cod_bairro = 2", frmcadbairro::definicaoBairro(),
         logradouro::definicao(), {{"tipo", "RUA"}, {"cod_bairro", 2}, {"situacao", "A"}}},
    };
    municipio(1, "UM");
    municipio(2, "DOIS");
    for (int c : {1, 2})
        contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (?, ?, 1)",
                      {c, QString("LOCAL %1").arg(c)});
    for (int c : {1, 2})
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (?, ?, 1, 'A')",
                      {c, QString("BAIRRO %1").arg(c)});
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.tabela);
        SegundaEstacao b(params);
        // Holds the parent on the second workstation before the overlap starts, like a window with
        // that row open; the delete then goes through this hold.
        db::Reserva janelaB(b.contas());
        ASSERT_TRUE(janelaB.segura(k.tabela, k.onde));
        // Starts at -1, so the 0 expected below can only have come from exclui.
        int recusa = -1;
        const Intercalado r = intercala(
            b, k.antesDe, [&] { insere(*estado().Conexao_Contas, k.filho, "NOVO", k.valores, {}, "t"); },
            [&] { recusa = exclui(janelaB, k.pai, {"t", "t"}); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(recusa, 0);
        // The parent must survive, or the new row would name a code that no longer exists.
        EXPECT_EQ(contas().scalar(QString("SELECT COUNT(*) FROM ") + k.tabela + " WHERE " + k.onde).toInt(), 1);
    }
}

TEST_F(Municipio, TheMenuEntryOpensOneWindowThatClosesAndOpensAgain)
{
    municipio(1, "CENTRO");
    caixa::Roteiro r;
    auto *j = abre();
    // Asking for the action again must bring up the existing window, not a second one.
    executaAcao("mnucadmunicipio");
    EXPECT_EQ(area->subWindowList().size(), 1);
    escolhe(j, "CENTRO");
    QPointer<frmcadmunicipio> p(j);
    j->cmdfinalizar->click();
    // Delivers the posted deletion; until then the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(r.beeps(), 1);
    // Closing gave the held row up.
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    db::Reserva segunda(*outra);
    EXPECT_TRUE(segunda.segura("municipio", "cod_municipio = 1"));
    auto *k = abre();
    EXPECT_NE(k, nullptr);
}

// Each level needs the one above it: the locality picks the municipality just inserted, and the
// district picks that locality. All three tables start empty, so each first code is 0001.
TEST_F(Municipio, ANewUserFillsTheAddressTreeFromTheMenusAndPrintsEach)
{
    QTemporaryDir d;
    rq::estado().ImpressoraArquivo = d.filePath("p.pdf"); // the workstation prints to a file
    caixa::Roteiro r;
    Registra();
    ASSERT_TRUE(executaAcao("mnucadmunicipio"));
    auto *m = area->findChild<frmcadmunicipio *>();
    digita(m, "cidade");
    m->txtuf->setText("SP");
    m->cmdinserir->click();
    // An answer is queued just before each print question; one left unused would answer the next
    // box instead.
    r.responde(caixa::Yes);
    m->Cmdimprimir->click();
    EXPECT_TRUE(m->RptPrint.ultimoDocumento().texto().contains("0001 | CIDADE | SP"));

    ASSERT_TRUE(executaAcao("mnucadlocalidade"));
    auto *l = area->findChild<frmcadlocalidade *>();
    digita(l, "sede");
    l->Lstmunicipio->setCurrentRow(0);
    l->cmdinserir->click();
    r.responde(caixa::Yes);
    l->Cmdimprimir->click();
    EXPECT_TRUE(l->RptPrint.ultimoDocumento().texto().contains("0001 | SEDE | 0001 - CIDADE"));

    ASSERT_TRUE(executaAcao("mnucadbairro"));
    auto *b = area->findChild<frmcadbairro *>();
    digita(b, "centro");
    b->Lstlocalidade->setCurrentRow(0);
    b->cmb_situacao->setCurrentIndex(0);
    b->cmdinserir->click();
    // For districts this button opens a second window, and the question comes only after its own
    // OK button.
    b->Cmdimprimir->click();
    r.responde(caixa::Yes);
    FrmImpBairro::aberta()->cmdok->click();
    EXPECT_TRUE(FrmImpBairro::aberta()->RptPrint.ultimoDocumento().texto().contains("0001 | CENTRO | SEDE | ATIVO"));
    EXPECT_EQ(r.quantas(), 3); // the three printing questions, nothing else
    // Three inserts and three printed lists, with one audit row each.
    EXPECT_EQ(texto("SELECT COUNT(*) FROM auditoria WHERE operacao IN (76, 79, 64, 67, 36, 39)"), "6");
}
