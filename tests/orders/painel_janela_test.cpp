/*
 * Drives the real monitoring window against test databases and checks what the operator would see.
 * A test seeds requests, orders and settings, opens the window through abre(), then calls its
 * handlers or clicks its controls and reads back the grid, labels and message boxes. Settings must
 * be written before abre(), since the window reads them while opening, and a caixa::Roteiro must
 * exist before any step whose message boxes it is to record or answer. The last test needs no
 * window: it copies one grid model into another.
 */
#include "common/caixa.h"
#include "common/faltas.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "orders/painel_teste.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "harness/chave_os.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

const QString kTituloPainel = u8("Painel de monitoramento das ordens de serviço");

class JanelaPainel : public PainelTeste {
protected:
    // The two system names set here are the keys under which ajusteReq and ajusteContas store
    // settings, so they must be in place before a test calls either helper.
    void SetUp() override
    {
        PainelTeste::SetUp();
        estado().Sistema_Requerimento = "REQUERIMENTO";
        estado().Sistema_Contas = "CONTAS";
        estado().Identificador_Operador = "JOAO";
    }
    void TearDown() override
    {
        // The window may already be gone, because closing it schedules its own deletion. The
        // QPointer is null in that case, which skips close() and makes the delete a no-op.
        // Otherwise the direct delete ends the window before the base class tears down what it
        // works on.
        if (f)
            f->close();
        delete f.data();
        // The start check is installed through a static function and outlives the window. A test's
        // lambda captures a local by reference, so it must be removed before the next test opens a
        // window.
        FrmTelaMonitoramento::InstalaVerificacaoInicialColetor({});
        PainelTeste::TearDown();
    }
    void ajusteReq(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", indice, valor);
    }
    void ajusteContas(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", indice, valor);
    }
    // The fixed clock and the period are set after Abre() returns, so they govern later loads and
    // not the opening itself. A test that wants another period must set it after this call, or it
    // would be overwritten.
    FrmTelaMonitoramento *abre()
    {
        f = FrmTelaMonitoramento::Abre();
        f->relogio = agoraPainel;
        f->MskCalendarioDtinicial->setText("01/03/2024");
        f->MskCalendarioDtfinal->setText("20/03/2024");
        return f;
    }
    // Three requests: one with its order, one overdue, one scheduled for tomorrow.
    void tresRequerimentos()
    {
        // The request dates rank these as 2, 1, 3 while their numbers rank 1, 2, 3, so a test can
        // tell date order from number order. Tests that use grid positions rely on this.
        requerimento(1, 3, antes(1, 2));
        os(1, 100, "0", "TROCA DE RAMAL");
        requerimento(2, 0, antes(2, 1));
        requerimento(3, 0, antes(0, 5), {{"data_agendamentoOS", agoraPainel().addDays(1)}});
    }
    // The order of this list is the order of the expected lists in the tests. Texts are read even
    // from labels the current mode hides, such as lblOSarquivo.
    QStringList rotulos() const
    {
        return {f->lblAguardandoPagto->text(), f->lblAguardandoGeracaoOS->text(), f->lblOSliberadas->text(),
                f->lblOsforadoprazo->text(),   f->lblOsIndeferida->text(),        f->lblOSarquivo->text(),
                f->lblOSAgendada->text(),      f->lblOSProrrogada->text()};
    }
    // Starts at kPrimeiraLinha to leave out the heading rows. An empty grid still has one blank
    // row, so the result then holds one empty string and is not an empty list.
    QStringList colunaGrade(int col) const
    {
        QStringList l;
        for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
            l << f->modeloGrade->celula(r, col);
        return l;
    }
    // The click handler takes no coordinates and works on the current cell, so the cell must be
    // made current first.
    void clica(int linha, int coluna)
    {
        f->defineAtual(linha, coluna);
        f->GradeMonitOS_Click();
    }
    // A QPointer, because the window deletes itself after closing; the pointer then turns null
    // instead of dangling.
    QPointer<FrmTelaMonitoramento> f;
};

} // namespace

TEST_F(JanelaPainel, OpeningShowsAnEmptyGridInThePlainMode)
{
    // Created before the window so that a message box raised during opening would be counted.
    caixa::Roteiro r;
    abre();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(f->windowTitle(), kTituloPainel);
    // Two heading rows plus one blank data row: the grid is never reduced to its headings alone.
    EXPECT_EQ(f->modeloGrade->rowCount(), 3);
    EXPECT_EQ(f->modeloGrade->celula(2, 6), "");
    EXPECT_EQ(f->modeloGrade->columnCount(), 24);
    EXPECT_EQ(f->modeloGrade->celula(0, 6), u8("Endereço"));
    // Column 4 is the map column; the others listed belong to the collector mode. Both the hidden
    // flag and the zero width are checked.
    for (int c : {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 4}) {
        EXPECT_TRUE(f->GradeMonitOS->isColumnHidden(c)) << c;
        EXPECT_EQ(f->GradeMonitOS->columnWidth(c), 0) << c;
    }
    EXPECT_EQ(f->modeloGrade->celula(0, 17), "");
    EXPECT_TRUE(f->SSPanel5->isHidden());
    EXPECT_TRUE(f->lblOSarquivo->isHidden());
    EXPECT_TRUE(f->cmdColetor->isHidden());
    EXPECT_FALSE(f->ChkAtualizacaoAutomatica->isChecked());
    EXPECT_FALSE(f->CarregaGrid->isActive());
    EXPECT_TRUE(f->OptSomenteOSmonitoradas->isChecked());
    EXPECT_TRUE(f->OptOrdenaPorData->isChecked());
    EXPECT_EQ(f->Paneltotal->text(), "Total: -");
    EXPECT_EQ(f->mskdata_ref->text(), "03/2024");
    EXPECT_EQ(f->cfg.vDataRefAtual, "202403");
    // The three work tables live while the window does.
    const QString tabela = f->vTabelaTemporaria, tabelaCC = f->vTabelaTemporariaCC2;
    EXPECT_TRUE(req().tableExists(tabela));
    EXPECT_TRUE(contas().tableExists(tabelaCC));
    EXPECT_TRUE(contas().tableExists(f->vTabelaTemporariaCC4));
    f->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out. Delivering the
    // deferred deletes by hand destroys the window, after which its work tables must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_FALSE(req().tableExists(tabela));
    EXPECT_FALSE(contas().tableExists(tabelaCC));
    // Opened again, a new window.
    abre();
    // Abre() must not hand back the closed window: aberta() has to report the new one.
    EXPECT_EQ(FrmTelaMonitoramento::aberta(), f.data());
}

TEST_F(JanelaPainel, LegendColoursComeFromTheSettingsOrTheirDefaults)
{
    ajusteReq(17, "255");
    ajusteReq(19, "&H00FF0000");
    abre();
    EXPECT_EQ(f->cfg.legenda[int(EstadoLinha::AguardandoPagto)], 255);
    // Colour numbers keep red in the lowest byte and blue in the highest. So 255 shows as pure
    // red, and FF0000 on the next line shows as pure blue, the reverse of the usual RGB reading.
    EXPECT_EQ(f->Text[3]->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(f->Text[2]->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(f->Text[6]->palette().color(QPalette::Window), QColor(0, 0xC0, 0));
    EXPECT_EQ(f->Text[8]->palette().color(QPalette::Window), QColor(0x80, 0, 0x80));
}

TEST_F(JanelaPainel, CollectorModeShowsItsColumnsListsAndRunsItsStartCheck)
{
    // This value in setting 138 switches the window to the collector mode, so it has to be stored
    // before abre().
    ajusteContas(138, "SIM-OS");
    // Both types are closed, but only 21 gets a request below. That difference alone decides which
    // of them the list offers.
    tipo(20, "LIGACAO ANTIGA", "T", "D001", {{"situacao", "C"}});
    tipo(21, "RELIGACAO", "T", "D001", {{"situacao", "C"}});
    requerimento(1, 1, antes(1), {{"tipo_requerimento", 21}});
    insere(req(), "EQUIPE",
           {{"cod_equipe", 7}, {"cod_membro", 1}, {"cod_membro_exec", 1}, {"descricao", "TURMA A"}, {"situacao", "A"}});
    int verificacoes = 0;
    // Installed before opening, since the window runs the check while it opens; the count must be
    // exactly one.
    FrmTelaMonitoramento::InstalaVerificacaoInicialColetor([&](FrmTelaMonitoramento &) { ++verificacoes; });
    abre();
    EXPECT_EQ(verificacoes, 1);
    EXPECT_FALSE(f->SSPanel5->isHidden());
    EXPECT_FALSE(f->lblOSarquivo->isHidden());
    EXPECT_FALSE(f->GradeMonitOS->isColumnHidden(17));
    EXPECT_EQ(f->modeloGrade->celula(0, 19), u8("Equipe de execução"));
    // The team code is padded to three digits, so code 7 reads "007".
    EXPECT_EQ(f->CmbEquipeFiltro->itemText(0), "007 - TURMA A");
    QStringList tipos;
    for (int i = 0; i < f->CmbTipoReq->count(); ++i)
        tipos << f->CmbTipoReq->itemText(i).right(3);
    // The closed type without open requests is not offered.
    EXPECT_EQ(tipos, QStringList({"007", "021"}));
    // Delete in the list clears its choice.
    f->CmbTipoReq->setCurrentIndex(1);
    QTest::keyClick(f->CmbTipoReq, Qt::Key_Delete);
    EXPECT_EQ(f->CmbTipoReq->currentIndex(), -1);
}

TEST_F(JanelaPainel, ThePeriodMustBeGivenAndInOrder)
{
    tresRequerimentos();
    caixa::Roteiro r;
    abre();
    // One day after the end date that abre() set. Requests exist in the database, so the grid
    // staying blank shows that the refresh stopped before loading.
    f->MskCalendarioDtinicial->setText("21/03/2024");
    f->CmdAtualizar_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Informe inicial MAIOR que a final. Verifique...!");
    EXPECT_EQ(f->modeloGrade->celula(2, 6), "");
    f->MskCalendarioDtinicial->clear();
    f->CmdAtualizar_Click();
    EXPECT_EQ(r.ultima().texto, "Informe a data inicial e final. Verifique...!");
    f->MskCalendarioDtinicial->setText("31/02/2025");
    // 31 February does not exist. The handler returns false, tells the operator and empties the
    // field, while a valid date returns true.
    EXPECT_FALSE(f->MskCalendario_LostFocus(f->MskCalendarioDtinicial));
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));
    EXPECT_EQ(f->MskCalendarioDtinicial->text(), "//"); // emptied: the mask's separators alone
    // Only digits are given; the field's input mask supplies the separators.
    f->MskCalendarioDtinicial->setText("01032024");
    EXPECT_TRUE(f->MskCalendario_LostFocus(f->MskCalendarioDtinicial));
}

TEST_F(JanelaPainel, AMissingLastClosingIsToldButThePanelOpens)
{
    contas().exec("UPDATE controle SET data_ult_fech = NULL");
    caixa::Roteiro r;
    abre();
    ASSERT_EQ(r.quantas(), 1);
    // The expected text goes through ComOndeFechamento, as the window's own does, so the
    // comparison covers the whole message and not just its first part.
    EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!")));
    EXPECT_EQ(f->mskdata_ref->text(), "/"); // emptied: the mask's separator alone
}

// A fresh installation may have no parameter row at all: the panel still
// opens, says what is missing and numbers nothing.
TEST_F(JanelaPainel, AFreshInstallationWithoutTheParameterRowOpensThePanel)
{
    contas().exec("DELETE FROM controle");
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    EXPECT_TRUE(f->isVisible());
    // The whole list is compared: the missing row must give this one message and no other.
    EXPECT_EQ(r.textos(), QStringList{rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!"))});
    EXPECT_EQ(f->cfg.vDataRefAtual, "");
    EXPECT_EQ(f->cfg.vOS_divide_natureza, "N");
}

TEST_F(JanelaPainel, RefreshLoadsCountsAndSnapshotsAndAReloadCountsFromZero)
{
    tresRequerimentos();
    abre();
    // The second pass repeats the load over the same data. Counters that were not reset would show
    // 2 where 1 is expected, and a total of 6.
    for (int vez = 0; vez < 2; ++vez) {
        f->CmdAtualizar_Click();
        // Request 1 has a standing order and counts as released, 2 is past its deadline and 3 is
        // scheduled. A count of zero is written as a dash.
        EXPECT_EQ(rotulos(), QStringList({u8("Aguardando pagto/liberação: -"), u8("Aguardando geração da OS: -"),
                                          "OS liberadas: 1", "OS fora prazo: 1", "OS indeferidas: -", "Arq.OS: -",
                                          "Agendada: 1", "Prorrogada: -"}));
        EXPECT_EQ(f->Paneltotal->text(), "Total: 3");
    }
    // Ordered by request date; the snapshot holds the rows as loaded.
    EXPECT_EQ(colunaGrade(11), QStringList({"000002.032024-2", "000001.032024-1", "000003.032024-3"}));
    QStringList copia;
    for (int r = kPrimeiraLinha; r < f->GradeMonitOS_Clone->rowCount(); ++r)
        copia << f->GradeMonitOS_Clone->celula(r, 11);
    // The snapshot is in number order although the grid is in date order, so it is taken from the
    // rows before they are sorted.
    EXPECT_EQ(copia, QStringList({"000001.032024-1", "000002.032024-2", "000003.032024-3"}));
    EXPECT_TRUE(f->CmdParar->isHidden());
    EXPECT_TRUE(f->CmdAtualizar->isEnabled());
    // Choosing another order rearranges the loaded rows at once, without a refresh. Rows that have
    // no order number come first.
    f->OptOrdenaNumOS->click();
    EXPECT_EQ(colunaGrade(5), QStringList({"", "", "000100.2024-0"}));
}

TEST_F(JanelaPainel, RefreshTicksAddEveryNewRequestWithoutClearingTheGrid)
{
    tresRequerimentos();
    abre();
    f->CmdAtualizar_Click();
    f->ChkAtualizacaoAutomatica->click();
    EXPECT_TRUE(f->CarregaGrid->isActive());
    EXPECT_EQ(f->CarregaGrid->interval(), 15000);
    // Two requests share the same instant, so one tick has to bring in both and not just the first
    // it finds.
    requerimento(4, 0, antes(0, 1));
    requerimento(5, 0, antes(0, 1));
    // Called directly instead of waiting the 15 seconds of the timer.
    f->CarregaGrid_Timer();
    EXPECT_EQ(colunaGrade(11).size(), 5);
    EXPECT_TRUE(colunaGrade(11).contains("000005.032024-5"));
    // None of the three first requests awaits generation, so the 2 comes from the new ones alone,
    // while the total adds them to the 3 already there.
    EXPECT_EQ(f->lblAguardandoGeracaoOS->text(), u8("Aguardando geração da OS: 2"));
    EXPECT_EQ(f->Paneltotal->text(), "Total: 5");
    EXPECT_TRUE(f->CarregaGrid->isActive());
    // A tick with nothing new must not add the same requests again: five rows stay five.
    f->CarregaGrid_Timer();
    EXPECT_EQ(colunaGrade(11).size(), 5);
    f->ChkAtualizacaoAutomatica->click();
    EXPECT_FALSE(f->CarregaGrid->isActive());
}

TEST_F(JanelaPainel, TheOnlyBoxesExcludeEachOtherAndInspectionsClearsThem)
{
    abre();
    f->chkOSAgendadas->click();
    f->chkOSProrrogadas->click();
    EXPECT_FALSE(f->chkOSAgendadas->isChecked());
    EXPECT_TRUE(f->chkOSProrrogadas->isChecked());
    f->chkSomenteEmExecucao->click();
    EXPECT_FALSE(f->chkOSProrrogadas->isChecked());
    f->chkSomenteVistorias->click();
    EXPECT_FALSE(f->chkSomenteEmExecucao->isChecked());
    // The exclusion runs one way. Ticking inspections clears the other boxes, but ticking
    // scheduled afterwards leaves inspections ticked, so these two can be on together.
    f->chkOSAgendadas->click();
    EXPECT_TRUE(f->chkSomenteVistorias->isChecked());
    EXPECT_TRUE(f->chkOSAgendadas->isChecked());
}

TEST_F(JanelaPainel, TheDistrictGroupBoxReloadsWithOrWithoutTheGroup)
{
    tresRequerimentos();
    insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", 2}, {"Descricao", "NORTE"}});
    // The group's only entry is code 99, which matches none of the three requests. Filtering by
    // the group therefore empties the panel.
    insere(req(), "GrupoImpressaoFiltro_OStipo", {{"Cod_grupoOSFiltro", 2}, {"Tipo", 0}, {"Codigo", 99}});
    abre();
    f->CmbGrupoOSBairro->setCurrentIndex(0);
    f->ChkPorGrupoBairro->click();
    EXPECT_EQ(f->Paneltotal->text(), "Total: -");
    // The box reloads the grid on its own in both directions, so neither step needs the refresh
    // button.
    f->ChkPorGrupoBairro->click();
    EXPECT_EQ(f->Paneltotal->text(), "Total: 3");
}

TEST_F(JanelaPainel, MarkingSkipsScheduledRowsAndCountsInTheCaption)
{
    tresRequerimentos();
    abre();
    f->CmdAtualizar_Click();
    const int agendada = kPrimeiraLinha + 2; // request 3, the latest
    ASSERT_EQ(f->modeloGrade->celula(agendada, 11), "000003.032024-3");
    // A click in column 0 marks a row, but a scheduled row refuses it: the cell stays blank and
    // the caption unchanged.
    clica(agendada, 0);
    EXPECT_EQ(f->modeloGrade->celula(agendada, 0), "");
    EXPECT_EQ(f->windowTitle(), kTituloPainel);
    clica(kPrimeiraLinha, 0);
    EXPECT_EQ(f->windowTitle(), kTituloPainel + " - OS selecionadas: 1");
    // The space key marks the current row from any column; here the current cell is in the address
    // column, not the mark column.
    f->defineAtual(kPrimeiraLinha + 1, 6);
    QTest::keyClick(f->GradeMonitOS, Qt::Key_Space);
    EXPECT_EQ(f->contaMarcadas(), 2);
    f->ChkSelecionaTodoGrid->click();
    // The select-all box writes "Selecionadas" with a capital, unlike the caption after a single
    // click. It reaches 2 of the 3 rows because the scheduled one is skipped.
    EXPECT_EQ(f->windowTitle(), kTituloPainel + " - OS Selecionadas: 2");
    EXPECT_EQ(f->modeloGrade->celula(agendada, 0), "");
    f->ChkSelecionaTodoGrid->click();
    EXPECT_EQ(f->contaMarcadas(), 0);
    EXPECT_EQ(f->windowTitle(), kTituloPainel);
    // F2 in the grid opens the scheduling frame.
    QTest::keyClick(f->GradeMonitOS, Qt::Key_F2);
    EXPECT_FALSE(f->FrameEquipe->isHidden());
    // A full reload drops the marks.
    clica(kPrimeiraLinha, 0);
    f->CmdAtualizar_Click();
    EXPECT_EQ(f->contaMarcadas(), 0);
}

TEST_F(JanelaPainel, IconsHandTheRowToTheirWindows)
{
    tresRequerimentos();
    QStringList consultas, baixas, mapas;
    // These stand in for the windows the icons open. They record the values handed over, so the
    // test can check them without creating those windows.
    registraAcaoValor("FrmRequerimentoConsulta", [&](const QString &v) { consultas << v; });
    registraAcaoValor("FrmOS_Baixa", [&](const QString &v) { baixas << v; });
    registraAcaoValores("FrmMapaPelvora", [&](const QStringList &v, QWidget *) { mapas << v.mid(1).join("|"); });
    caixa::Roteiro r;
    abre();
    // Set after opening, which would fill the configuration, and before the refresh, so that the
    // map icons work on the loaded rows.
    f->cfg.vUsaMapa = true;
    f->CmdAtualizar_Click();
    // Date order puts request 2, which has no order, on the first row and request 1 with order 100
    // on the second.
    const int semOS = kPrimeiraLinha, comOS = kPrimeiraLinha + 1;
    ASSERT_EQ(f->modeloGrade->celula(comOS, 5), "000100.2024-0");
    clica(semOS, 2);
    clica(semOS, 3);
    // Printing and closing need an order. Without one, both icons give the same notice and ask no
    // question.
    EXPECT_EQ(r.textos(), QStringList(2, u8("Esse serviço ainda não possui ORDEM DE SERVIÇO gerada!")));
    clica(semOS, 1);
    EXPECT_EQ(consultas, QStringList({"000002.032024-2"}));
    clica(semOS, 4);
    clica(comOS, 4);
    // A request without an order goes to the map with 0 as both order number and year, and with
    // the description of its own service.
    EXPECT_EQ(mapas, QStringList({"FrmTelaMonitoramento|2|202403|0|0|CONSERTO DE RAMAL",
                                  "FrmTelaMonitoramento|1|202403|100|2024|TROCA DE RAMAL"}));
    EXPECT_TRUE(f->vvTelaMapaAberto);
    r.limpa();
    // Answers are used up one per question: No must leave the list empty, then Yes lets the same
    // click through.
    r.responde(caixa::No);
    clica(comOS, 3);
    EXPECT_TRUE(baixas.isEmpty());
    r.responde(caixa::Yes);
    clica(comOS, 3);
    // The order goes over as bare digits: "000100.2024-0" becomes "00010020240".
    EXPECT_EQ(baixas, QStringList({"00010020240"}));
    EXPECT_EQ(r.caixas()[0].texto, "Deseja baixar a O.S 000100.2024-0?");
    // The recorders capture this test's local lists by reference, so they are dropped before those
    // lists go out of scope.
    limpaAcoes();
}

TEST_F(JanelaPainel, ThePrintIconAsksAndLooksTheOrderUp)
{
    tresRequerimentos();
    caixa::Roteiro r;
    abre();
    f->CmdAtualizar_Click();
    const int comOS = kPrimeiraLinha + 1;
    estado().DirExe_Requerimento = dir.path();
    // Sends the report to a file, so the test needs no printer and can check that output was
    // produced.
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("icone.pdf"));
    r.responde(caixa::Yes);
    clica(comOS, 2);
    EXPECT_EQ(r.textos(), QStringList({"Deseja imprimir a O.S 000100.2024-0?", u8("Término da impressão")}));
    EXPECT_TRUE(QFile::exists(dir.filePath("icone.pdf")));
    // The grid still shows the order, since nothing was reloaded. The icon has to look the order
    // up again after the Yes and report that it is gone.
    req().exec("DELETE FROM OS");
    r.limpa();
    r.responde(caixa::Yes);
    clica(comOS, 2);
    EXPECT_EQ(r.ultima().texto, u8("O.S não encontrada, entre em contato com o suporte técnico!"));
}

// Number 100 issued to requests 1 and 2, both waiting to be printed: the
// print icon of each request's row prints that row's order alone.
TEST_F(JanelaPainel, ThePrintIconOfAnOrderNumberIssuedTwicePrintsItsRowsOrder)
{
    // Takes the key off the order table; with it in place, the second order numbered 100 could not
    // be inserted.
    tiraChaveOS(req());
    // Inserted with request 2 first, so that neither insertion order nor number order alone leads
    // to the right row in both passes below.
    for (qint32 n : {2, 1}) {
        requerimento(n, 3, antes(1, n));
        os(n, 100, "0", "TROCA DE RAMAL");
    }
    estado().DirExe_Requerimento = dir.path();
    abre();
    f->CmdAtualizar_Click();
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("icone.pdf"));
    // Lists each order as request number and remaining note, for example "2|IMPRIMIR". Trimming
    // makes a cleared note read as empty even if the column pads with blanks.
    const auto marcas = [&] {
        QStringList l;
        for (const db::Row &r : req().query("SELECT num_requerimento, observacao FROM OS ORDER BY 1"))
            l << r.text("num_requerimento") + "|" + r.text("observacao").trimmed();
        return l;
    };
    for (qint32 n : {2, 1}) {
        SCOPED_TRACE(n);
        // Puts both orders back to waiting, so the second pass does not inherit the mark cleared
        // by the first.
        req().exec("UPDATE OS SET observacao = 'IMPRIMIR'");
        int linha = -1;
        // Finds the row by its request number, the first six characters of column 11
        // ("000002.032024-2" gives 2), because the order number is the same on both rows.
        for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
            if (f->modeloGrade->celula(r, 11).left(6).toInt() == n)
                linha = r;
        ASSERT_GE(linha, kPrimeiraLinha);
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        clica(linha, 2);
        EXPECT_EQ(r.textos(), QStringList({"Deseja imprimir a O.S 000100.2024-0?", u8("Término da impressão")}));
        // Just the clicked row's order loses its print mark. Printing by order number alone would
        // clear both, or the wrong one.
        EXPECT_EQ(marcas(), (n == 1 ? QStringList{"1|", "2|IMPRIMIR"} : QStringList{"1|IMPRIMIR", "2|"}));
    }
}

TEST_F(JanelaPainel, TwoLegendColoursAlikeStillCountApart)
{
    tresRequerimentos();
    ajusteReq(19, "&H008080FF"); // released painted like past the deadline
    abre();
    f->CmdAtualizar_Click();
    // Request 1 is released and request 2 is overdue. Counting by the painted colour would merge
    // them into one label, so the counts must follow the state.
    EXPECT_EQ(f->lblOSliberadas->text(), "OS liberadas: 1");
    EXPECT_EQ(f->lblOsforadoprazo->text(), "OS fora prazo: 1");
}

TEST_F(JanelaPainel, TheStopButtonShowsOnlyDuringAFullReload)
{
    abre();
    bool paradoVisivel = false;
    // Plays the opening phase, in which AtivarObjetos must leave the controls as they are.
    f->vCarregandoTela = true;
    f->AtivarObjetos(false);
    EXPECT_TRUE(f->CmdAtualizar->isEnabled()); // while opening nothing changes
    f->vCarregandoTela = false;
    f->AtivarObjetos(false);
    paradoVisivel = !f->CmdParar->isHidden();
    EXPECT_TRUE(paradoVisivel);
    EXPECT_FALSE(f->CmdAtualizar->isEnabled());
    f->AtivarObjetos(true);
    EXPECT_TRUE(f->CmdParar->isHidden());
    // Ticks run often and add to the grid in place, so they must not make the stop button appear;
    // only vCargaCompleta tells them apart from a full reload.
    f->vCargaCompleta = false; // a refresh tick
    f->AtivarObjetos(false);
    EXPECT_TRUE(f->CmdParar->isHidden());
    f->AtivarObjetos(true);
}

TEST(ModeloPainelCopia, TheSnapshotGrowsTakesFilledRowsAndDropsTheReturnedMark)
{
    ModeloPainel origem, destino;
    // The middle row is left blank on purpose, to show that the copy passes over rows without
    // content.
    QVector<LinhaPainel> linhas(3);
    linhas[0].celulas[6] = "RUA A, 1 - CENTRO";
    linhas[0].celulas[0] = "x";
    linhas[0].retornoColetor = true;
    linhas[2].celulas[6] = "RUA C, 3 - CENTRO";
    origem.acrescenta(linhas);
    // The destination starts one row shorter than the source and has old text where the source is
    // blank, so growth and preservation are both exercised.
    QVector<LinhaPainel> antigas(2);
    antigas[1].celulas[6] = "ANTIGA";
    destino.acrescenta(antigas);
    QVector<QIcon> imagens(11);
    // The two icons differ in size so that availableSizes() can tell which one the model returned.
    imagens[2] = QIcon(QPixmap(4, 4));
    imagens[6] = QIcon(QPixmap(8, 8));
    destino.imagens = &imagens;
    destino.copiaDe(origem);
    // Two heading rows plus three data rows; before the copy there were four.
    EXPECT_EQ(destino.rowCount(), 5);
    EXPECT_EQ(destino.celula(2, 6), "RUA A, 1 - CENTRO");
    EXPECT_EQ(destino.celula(2, 0), ""); // the mark is not copied
    // The blank source row does not erase what the destination held at that position.
    EXPECT_EQ(destino.celula(3, 6), "ANTIGA");
    EXPECT_EQ(destino.celula(4, 6), "RUA C, 3 - CENTRO");
    EXPECT_FALSE(destino.linhaDados(2).retornoColetor);
    // With the returned mark dropped, column 1 shows the icon at index 6, although the source row
    // was flagged.
    EXPECT_EQ(destino.data(destino.index(2, 1), Qt::DecorationRole).value<QIcon>().availableSizes(),
              imagens[6].availableSizes());
    EXPECT_FALSE(destino.data(destino.index(2, 4), Qt::DecorationRole).isValid()); // no map column
}
