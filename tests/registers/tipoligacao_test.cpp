/*
 * Drives the connection type register through its window and checks the stored row, the audit rows
 * and the message boxes after each step. The fixture opens the window through its menu action and
 * seeds or reads rows with plain SQL, while caixa::Roteiro answers the boxes and records them.
 * Replies have to be queued before the click that opens the box, because the box runs inside that
 * click. Later tests bring in a second connection or thread to check row holds and code
 * allocation, and two of them call the list and code helpers.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/listas.h"
#include "registers/registra.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <future>
#include <thread>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class TipoLigacao : public CadastroTeste {
protected:
    // Registra() comes first so that the menu action exists when it is run. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failure the caller
    // gets null.
    FrmCadTipoLigacao *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnutipodeligacao"));
        auto *j = area->findChild<FrmCadTipoLigacao *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Writes the row with plain SQL, so no audit row arises and tests can compare the whole audit
    // list of what the window did.
    void tipo(int cod, const QString &descricao, const QString &situacao = "A", const QString &ligacao = "N",
              int prazo = 0)
    {
        req().exec("INSERT INTO Tipo_ligacao (cod_tipo_ligacao, descricao, Tipo, desmembramento, cod_servicoCC, "
                   "Situacao, ligacao, prazo_expiracao) VALUES (?, ?, 'A', 'N', 0, ?, ?, ?)",
                   {cod, descricao, situacao, ligacao, prazo});
    }
    // Joins the row's columns with slashes so one comparison covers the whole row, as in "RAMAL
    // D'AGUA/A/N/10/A/T/30". A row that does not exist gives an empty string, which is how the
    // delete is checked.
    QString linha(int cod)
    {
        return req()
            .scalar("SELECT descricao || '/' || Tipo || '/' || desmembramento || '/' || cod_servicoCC || '/' || "
                    "Situacao || '/' || ligacao || '/' || prazo_expiracao FROM Tipo_ligacao WHERE cod_tipo_ligacao = ?",
                    {cod}, QString())
            .toString();
    }
    // Services go in through contas(), whereas the types above go through req().
    void servico(int cod, const QString &nome)
    {
        contas().exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (?, ?)", {cod, nome});
    }
};

// The stages build on one another: the type inserted first as code 1 is changed, renamed, printed
// and deleted, so their order matters.
TEST_F(TipoLigacao, ANewUserInsertsChangesRenamesDeletesAndPrintsAType)
{
    servico(10, "LIGACAO DE AGUA");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8(" Cadastro dos tipos de ligação"));
    EXPECT_EQ(j->CmbCod_ServicoCC->itemText(0), "010-LIGACAO DE AGUA");
    EXPECT_FALSE(j->MskPrazoExpiracao->isEnabled());

    // The blanks and lower case show that the name is trimmed and upper-cased before it is stored,
    // and the apostrophe that it reaches the SQL intact. A name not yet registered enables insert
    // and leaves rename disabled.
    digita(j, "  ramal d'agua ");
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    EXPECT_FALSE(j->cmdAlt_descricao->isEnabled());
    j->CmbTipo->setCurrentIndex(0);
    j->CmbCod_ServicoCC->setCurrentIndex(0);
    j->CmbSituacao->setCurrentIndex(0);
    j->CmbLigacao->setCurrentText(QString::fromUtf8("TEMPORÁRIA"));
    // Setting the text from code moves no focus, so the handler that fills in the days is called
    // by hand; the temporary kind gives 30.
    j->CmbLigacao_LostFocus();
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0030");
    j->cmdinserir->click();
    EXPECT_EQ(linha(1), "RAMAL D'AGUA/A/N/10/A/T/30");
    // An audit line reads field, old value, new value, key. An insert leaves the first three
    // blank.
    EXPECT_EQ(auditoria(293), QStringList{" | | |001 - RAMAL D'AGUA"});
    EXPECT_GE(j->Cmbdescricao->findText("RAMAL D'AGUA"), 0);

    escolhe(j, "RAMAL D'AGUA");
    EXPECT_EQ(j->lblCod_tipo_ligacao->text(), "001");
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0030");
    EXPECT_TRUE(j->cmdAlt_descricao->isEnabled());
    j->CmbTipo->setCurrentText("ESGOTO");
    j->cmbDesmembramento->setCurrentText("SIM");
    // No service chosen is stored as 0, which the audit shows as the change from 10 to 0.
    j->CmbCod_ServicoCC->setCurrentIndex(-1);
    j->cmdalterar->click();
    EXPECT_EQ(linha(1), "RAMAL D'AGUA/E/S/0/A/T/30");
    // The split flag changes without an audit row.
    EXPECT_EQ(auditoria(294), (QStringList{"Tipo|A|E|001 - RAMAL D'AGUA", "cod_servicoCC|10|0|001 - RAMAL D'AGUA"}));

    escolhe(j, "RAMAL D'AGUA");
    r.respondeTexto("  ramal provisorio ");
    j->cmdAlt_descricao->click();
    EXPECT_EQ(r.ultima().tipo, "InputBox");
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Digite a nova descrição do Tipo de Ligação :"));
    // The recorded reply is the raw text; trimming and upper-casing happen on the way to the row.
    EXPECT_EQ(r.ultima().resposta, "  ramal provisorio ");
    EXPECT_EQ(linha(1), "RAMAL PROVISORIO/E/S/0/A/T/30");
    // The key part of the rename's audit line still carries the old name.
    EXPECT_TRUE(auditoria(294).contains("descricao|RAMAL D'AGUA|RAMAL PROVISORIO|001 - RAMAL D'AGUA"));
    EXPECT_EQ(j->Cmbdescricao->findText("RAMAL D'AGUA"), -1);
    EXPECT_GE(j->Cmbdescricao->findText("RAMAL PROVISORIO"), 0);
    EXPECT_FALSE(j->editando());

    QTemporaryDir d;
    rq::estado().ImpressoraArquivo = d.filePath("t.pdf"); // the workstation prints to a file
    // Printing asks twice and takes the replies in this order. The No goes to the last question,
    // whether to print just the active types.
    r.responde(caixa::Yes).responde(caixa::No);
    j->Cmdimprimir->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Deseja imprimir somente os ativos?"));
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains(QString::fromUtf8("001 | RAMAL PROVISORIO | ESGOTO | SIM | TEMPORÁRIA | 30 | ATIVO")))
        << t.toStdString();
    EXPECT_TRUE(QFile::exists(d.filePath("t.pdf")));
    EXPECT_EQ(auditoria(296), QStringList{" | | | "});

    escolhe(j, "RAMAL PROVISORIO");
    j->cmdexcluir->click();
    EXPECT_EQ(linha(1), "");
    EXPECT_EQ(auditoria(295), QStringList{" | | |001 - RAMAL PROVISORIO"});
    EXPECT_EQ(j->Cmbdescricao->findText("RAMAL PROVISORIO"), -1);

    // With the table empty, printing ends at a message and asks neither question, so no reply is
    // queued here.
    r.limpa();
    j->Cmdimprimir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Nenhum registro para impressão...!")});
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Dados"));
}

TEST_F(TipoLigacao, TheKindOfConnectionSetsItsDaysOnlyWhenItChanges)
{
    // The stored 45 days differ from the 30 that the temporary kind fills in, so an unwanted
    // overwrite would show.
    tipo(1, "TEMPORARIA 45", "A", "T", 45);
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TEMPORARIA 45");
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0045");
    EXPECT_TRUE(j->MskPrazoExpiracao->isEnabled());
    // Passing through the kind box keeps the stored days.
    j->CmbLigacao_LostFocus();
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0045");
    j->CmbLigacao->setCurrentText(QString::fromUtf8("PROVISÓRIA"));
    j->CmbLigacao_LostFocus();
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0090");
    // An emptied day box is filled again although the kind has not changed since the last call.
    j->MskPrazoExpiracao->clear();
    j->CmbLigacao_LostFocus();
    EXPECT_EQ(j->MskPrazoExpiracao->text(), "0090");
    j->CmbLigacao->setCurrentText("NORMAL");
    // The normal kind has no expiry: its days are emptied and disabled, and the save stores 0.
    j->CmbLigacao_LostFocus();
    EXPECT_TRUE(j->MskPrazoExpiracao->text().isEmpty());
    EXPECT_FALSE(j->MskPrazoExpiracao->isEnabled());
    j->cmdalterar->click();
    EXPECT_EQ(linha(1), "TEMPORARIA 45/A/N/0/A/N/0");
    EXPECT_EQ(auditoria(294), (QStringList{"Ligacao|T|N|001 - TEMPORARIA 45", "Prazao_Expiracao|45|0|001 - TEMPORARIA 45"}));
}

TEST_F(TipoLigacao, CancelledTypesAreListedOnlyWhenAskedForButAlwaysFound)
{
    tipo(1, "ATIVO");
    tipo(2, "VELHO", "C");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->Cmbdescricao->findText("VELHO"), -1);
    // The typed name finds the cancelled type even though the list does not offer it.
    digita(j, "velho");
    EXPECT_EQ(j->lblCod_tipo_ligacao->text(), "002");
    EXPECT_EQ(j->CmbSituacao->currentText(), "CANCELADO");
    // Ticking the box reloads the list and gives up the type being edited, so its fields empty.
    j->ChkExibirCanceladas->click();
    EXPECT_GE(j->Cmbdescricao->findText("VELHO"), 0);
    EXPECT_FALSE(j->editando());
    EXPECT_TRUE(j->CmbSituacao->currentText().isEmpty());
}

TEST_F(TipoLigacao, TypingInTheKeyBoxStopsAtTwentyNineCharacters)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->focaNome();
    // Starting from 28 characters, B makes 29 and fits, while C and D are dropped. The inserted
    // character comes from the event's text, so the same key code serves for the three.
    j->Cmbdescricao->setEditText(QString(28, 'A'));
    for (const char *c : {"B", "C", "D"}) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, c);
        QCoreApplication::sendEvent(j->Cmbdescricao, &k);
    }
    EXPECT_EQ(j->Cmbdescricao->currentText(), QString(28, 'A') + "B");
}

TEST_F(TipoLigacao, WithoutTimeOutEachEditButtonTakesThePlaceOfTheOneBelow)
{
    caixa::Roteiro r;
    // This window is built while the time-out is still set and serves as the reference for the
    // button positions.
    auto *com = new FrmCadTipoLigacao;
    mostraJanela(com);
    // Set before the second window is built, since the button layout depends on it; the first
    // window keeps its own.
    estado().TimeOut_Telas = 0;
    auto *sem = new FrmCadTipoLigacao;
    mostraJanela(sem);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sem->cmdconsulta->isVisible());
    EXPECT_EQ(sem->cmdinserir->y(), com->cmdalterar->y());
    EXPECT_EQ(sem->cmdexcluir->y(), com->cmdAlt_descricao->y());
    EXPECT_EQ(sem->cmdAlt_descricao->y(), com->cmdconsulta->y());
    EXPECT_EQ(sem->Cmdimprimir->y(), com->Cmdimprimir->y());
}

TEST_F(TipoLigacao, TheTimeOutDiscardsTheEditAndFreesTheRowThatAnotherWorkstationFoundLocked)
{
    tipo(1, "RAMAL");
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "RAMAL");
    j->CmbSituacao->setCurrentText("CANCELADO");
    // A second connection trying to hold the same row shows whether the window has it: the attempt
    // throws while the type is being edited.
    db::Reserva segunda(*outra);
    EXPECT_THROW(segunda.segura("Tipo_ligacao", "cod_tipo_ligacao = 1"), db::Error);
    // Fires the window's timer at once instead of waiting for the time-out.
    relogio(j)->dispara();
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_FALSE(j->editando());
    EXPECT_TRUE(j->CmbSituacao->currentText().isEmpty());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    // This succeeds because the time-out released the row, and it leaves the row held by the
    // second connection for the next half.
    EXPECT_TRUE(segunda.segura("Tipo_ligacao", "cod_tipo_ligacao = 1"));

    // Now the other workstation holds it.
    r.responde(caixa::Cancel);
    // Cancel is already queued, so the window gives up on the held row after one box and does not
    // enter editing.
    escolhe(j, "RAMAL");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_FALSE(j->editando());
    segunda.libera();
    // Neither the discarded edit to CANCELADO nor the refused one reached the row.
    EXPECT_EQ(linha(1), "RAMAL/A/N/0/A/N/0");
}

TEST_F(TipoLigacao, TwoWorkstationsInsertingAtOnceGetTwoCodes)
{
    // Copied before the thread starts, so the thread opens its own connection without touching the
    // fixture's.
    const db::Params p = params;
    const QString own = req().ownDb(), other = req().otherDb();
    std::promise<void> inserido;
    std::thread outra([&] {
        db::Connection c(p, own, other);
        c.open();
        db::Transaction t(c);
        c.exec("INSERT INTO Tipo_ligacao (cod_tipo_ligacao, descricao) VALUES (1, 'OUTRA')");
        // Signals while the insert is still uncommitted; the 400 ms pause then keeps the
        // transaction open as the main thread begins its own insert.
        inserido.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        t.commit();
    });
    inserido.get_future().wait();
    qint64 codigo = 0;
    // Code 2 shows that the insert took the other workstation's code 1 into account instead of
    // choosing 1 as well.
    EXPECT_NO_THROW(codigo = insere(req(), FrmCadTipoLigacao::definicaoTipoLigacao(), "NOSSA", {{"Situacao", "A"}}, {},
                                    "FrmCadTipoLigacao"));
    outra.join();
    EXPECT_EQ(codigo, 2);
    // The same description again is refused inside the insert.
    EXPECT_EQ(insere(req(), FrmCadTipoLigacao::definicaoTipoLigacao(), "nossa", {}, {}, "FrmCadTipoLigacao"), 0);
    // One audit row: the other workstation wrote with plain SQL, and the refused duplicate leaves
    // none.
    EXPECT_EQ(auditoria(293), QStringList{" | | |002"});
}

TEST(ListasCadastro, RequestTypeLinesKeepTheirCodeAtTheEnd)
{
    // The name is trimmed and padded to 30, then 20 blanks follow, so the three-digit code starts
    // at position 50.
    EXPECT_EQ(linhaTipoRequerimento(" LIGACAO ", 7), QString("LIGACAO").leftJustified(30) + QString(20, ' ') + "007");
    EXPECT_EQ(situacaoCodigo("CANCELADO"), "C");
    EXPECT_EQ(situacaoCodigo(""), "A");
    EXPECT_EQ(situacaoTexto("X"), "CANCELADO");
}

TEST_F(TipoLigacao, TheBillingServiceListLeavesOutFixedSettingAndFineServices)
{
    // Of these ten services 5, 7 and 95 remain. Service 8 drops out through ParamControle003 and 9
    // through CadMultaJuros, while 3, 92, 93, 94 and 96 are left out with no setting here naming
    // them.
    for (int cod : {3, 5, 7, 8, 9, 92, 93, 94, 95, 96})
        servico(cod, QString("S%1 ").arg(cod));
    estado().ParamControle003 = 8;
    contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo) VALUES (9, 0)");
    QStringList textos;
    for (const Linha &l : linhasServicoCC(req()))
        textos << l.texto + "=" + QString::number(l.codigo);
    EXPECT_EQ(textos, (QStringList{"005-S5=5", "007-S7=7", "095-S95=95"}));

    caixa::Roteiro r;
    auto *j = abre();
    j->CmbCod_ServicoCC->setCurrentIndex(1);
    EXPECT_EQ(codigoEscolhido(j->CmbCod_ServicoCC), 7);
    // The Delete key empties the choice in the service box, after which its code reads 0.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(j->CmbCod_ServicoCC, &del);
    EXPECT_EQ(codigoEscolhido(j->CmbCod_ServicoCC), 0);
}
