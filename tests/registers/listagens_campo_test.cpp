/*
 * Checks the field register windows for members, teams and impediments by pressing their print
 * buttons and comparing the text of the resulting document, the message boxes and the audit
 * entries. It also opens and closes the windows through their menu actions inside an MDI area, and
 * checks that Enter works a focused button. The printer file is set in the global state before
 * each test and cleared after it, and so are the MDI area and the actions in the test that needs
 * them.
 */
#include "campo.h"

#include "registers/frmcadequipeos.h"
#include "registers/frmcadimpedimentosleituraos.h"
#include "registers/frmcadmembros.h"
#include "registers/janelas_campo.h"

#include "common/estado/estado.h"
#include "common/janelas.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace rqtest;

// The listings through their windows: the printer writes a PDF, the text
// dump of what was printed is compared.
class ListagensCampo : public CampoTeste {
protected:
    void SetUp() override
    {
        CampoTeste::SetUp();
        rq::estado().ImpressoraArquivo = pdf.filePath("impressora.pdf");
    }
    void TearDown() override
    {
        // The state is global and outlives the fixture, while the directory the path points into
        // is deleted with it.
        rq::estado().ImpressoraArquivo.clear();
        CampoTeste::TearDown();
    }
    // Prints through the window's button, answering Yes (the printer).
    template <class J>
    QString imprime(J *w, int operacao, const QString &auditoria)
    {
        // Works for any window with a CmdImprimir button and a RptPrint report.
        QPushButton *botao = w->CmdImprimir;
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        botao->click();
        EXPECT_EQ(r.textos(), (QStringList{u("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                           u("Término da impressão")}));
        EXPECT_EQ(r.beeps(), 1);
        // The parameter hides the fixture's method of the same name, hence this->. Exactly one
        // audit entry is expected for the operation, so a test can print a given register only
        // once.
        EXPECT_EQ(this->auditoria(operacao), QStringList{auditoria});
        EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join('\n').toStdString();
        return w->RptPrint.ultimoDocumento().texto();
    }
    // Removes itself and the PDF when the fixture is destroyed, which is after TearDown.
    QTemporaryDir pdf;
};

TEST_F(ListagensCampo, AnEmptyRegisterHasNothingToPrint)
{
    caixa::Roteiro r;
    rq::FrmCadMembros::Abre()->CmdImprimir->click();
    rq::FrmCadEquipeOS::Abre()->CmdImprimir->click();
    rq::FrmCadImpedimentosLeituraOS::Abre()->CmdImprimir->click();
    // Three copies of the text, one for each window, which also shows that none of them went on to
    // ask about the printer.
    EXPECT_EQ(r.textos(), QStringList(3, "Nenhum registro a ser impresso."));
    EXPECT_EQ(r.ultima().titulo, u("Controle de Impressão"));
    // An attempt with nothing to print leaves no audit entry.
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria"), 0);
}

TEST_F(ListagensCampo, MembersTeamsAndImpediments)
{
    membro(1, "ANA", "A", "S");
    membro(2, "BETO", "S");
    // Only BETO has a reason, so only his line has a sixth column; an empty last column is dropped
    // together with its separator.
    req().exec("UPDATE equipe_membro SET motivo_suspenso = 'LICENCA' WHERE cod_membro = 2");
    membro(3, "CAIO", "I");
    // The third argument is the person responsible, the list holds the members. The responsible
    // person isn't counted: team 1 has ANA in charge and prints "Membros: 2" for BETO and CAIO.
    equipe(1, "TURMA NORTE", 1, {2, 3});
    equipe(2, "TURMA SUL", 3, {1}, "C");
    // One impediment for each kind, 0, 1 and 2, printed as ORDEM DE SERVIÇO, ORDEM DE CORTE and
    // AMBAS.
    req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (1, 'CAO BRAVO', 0), "
               "(2, 'PORTAO FECHADO', 1), (3, 'AUSENTE', 2)");

    EXPECT_EQ(imprime(rq::FrmCadMembros::Abre(), 415,
                      u("IMPRESSÃO DO CADASTRO DOS MEBROS DA EQUIPE")),
              u("=== Página 1/1 ===\n"
                "Cadastro de membros de equipe\n"
                "Código | Nome | Contratação | Situação | Supervisor | Motivo da suspensão\n"
                "00001 | ANA | 01/03/2020 | ATIVO | SIM\n"
                "00002 | BETO | 01/03/2020 | SUSPENSO | NÃO | LICENCA\n"
                "00003 | CAIO | 01/03/2020 | INATIVO | NÃO\n"
                "Total de membros: 3\n"
                "Página 1 de 1\n"));
    EXPECT_EQ(imprime(rq::FrmCadEquipeOS::Abre(), 414,
                      u("IMPRESSÃO DO CADASTRO DE EQUIPE")),
              u("=== Página 1/1 ===\n"
                "Cadastro de equipes\n"
                "Equipe 00001 - TURMA NORTE | Situação: ATIVO\n"
                "Responsável técnico: 00001 - ANA\n"
                "00002 | BETO\n"
                "00003 | CAIO\n"
                "Membros: 2\n"
                "Equipe 00002 - TURMA SUL | Situação: CANCELADO\n"
                "Responsável técnico: 00003 - CAIO\n"
                "00001 | ANA\n"
                "Membros: 1\n"
                "Página 1 de 1\n"));
    EXPECT_EQ(imprime(rq::FrmCadImpedimentosLeituraOS::Abre(),
                      416, u("IMPRESSÃO DO CADASTRO DE IMPEDIMENTOS")),
              u("=== Página 1/1 ===\n"
                "Cadastro de impedimentos de leitura de OS\n"
                "Código | Descrição | Aplicação\n"
                "001 | CAO BRAVO | ORDEM DE SERVIÇO\n"
                "002 | PORTAO FECHADO | ORDEM DE CORTE\n"
                "003 | AUSENTE | AMBAS\n"
                "Total de impedimentos: 3\n"
                "Página 1 de 1\n"));
}

TEST_F(ListagensCampo, MenuEntriesOpenOneWindowEachAndOpenAgainAfterClosing)
{
    QMdiArea area;
    rq::defineAreaMdi(&area);
    rq::registraJanelasCampo();
    for (const char *entrada : {"mnuMembros", "mnuEquipe", "mnuimpedimento", "mnuCadVeiculo", "FrmCad_LacreHd"}) {
        ASSERT_TRUE(rq::executaAcao(entrada)) << entrada;
        // Run again with the window open, the entry must leave one window, not two. A replaced
        // window goes only with its deferred deletion, so that is delivered before counting.
        ASSERT_TRUE(rq::executaAcao(entrada)) << entrada;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(area.subWindowList().size(), 1) << entrada;
        QPointer<QWidget> janela = area.subWindowList().front()->widget();
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing must destroy the window, not hide it, and the entry must then be able to open a
        // fresh one.
        EXPECT_FALSE(janela) << entrada;
        ASSERT_TRUE(rq::executaAcao(entrada)) << entrada;
        ASSERT_EQ(area.subWindowList().size(), 1) << entrada;
        // Its exit button closes the frame too.
        QPushButton *sair = nullptr;
        // The exit button has a different name from window to window, so it is searched for among
        // the known ones.
        for (QPushButton *b : area.subWindowList().front()->widget()->findChildren<QPushButton *>())
            if (b->objectName().compare("cmdSair", Qt::CaseInsensitive) == 0 || b->objectName() == "BtnSair" ||
                b->objectName() == "cmdfinalizar")
                sair = b;
        ASSERT_TRUE(sair) << entrada;
        sair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(area.subWindowList().isEmpty()) << entrada;
    }
    // The area is local to this test, so the global pointer to it is cleared before it goes out of
    // scope.
    rq::defineAreaMdi(nullptr);
    rq::limpaAcoes();
}

TEST_F(ListagensCampo, EnterOnAFocusedButtonPressesIt)
{
    caixa::Roteiro r;
    auto *w = rq::FrmCadImpedimentosLeituraOS::Abre();
    QTest::keyClick(w->CmdImprimir, Qt::Key_Return);
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro a ser impresso."});
    auto *m = rq::FrmCadMembros::Abre();
    // Key_Enter is the key on the numeric pad and Key_Return the main one; the buttons are tried
    // with both.
    QTest::keyClick(m->cmdExcluir, Qt::Key_Enter);
    QTest::keyClick(m->CmdImprimir, Qt::Key_Return);
    EXPECT_EQ(r.quantas(), 2); // the disabled delete does nothing
}
