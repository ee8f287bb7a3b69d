/*
 * Drives the window FrmRelatorioTecnicoReq against real test databases and checks what a clerk
 * would see: boxes, messages, printed text and stored settings. The tests fill tables and the
 * shared estado() first, because the window reads them while it opens, then click its widgets and
 * read its public members. A caixa::Roteiro records each message box and supplies the answers
 * queued with responde, so an answer has to be queued before the click that asks for it. The
 * settings and estado() outlive a window, which is how one window's values reach the next.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/estado/estado.h"
#include "finance/registra.h"
#include "finance/reports/frmrelatoriotecnicoreq.h"
#include "schema/esquema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace rqtest;

namespace rq::avaliacao {
namespace {

// Fixture holding one window at a time plus helpers that insert rows. The tests share estado()
// through the process, so whatever a test changes there has to be put back, either in TearDown or
// at the end of the test.
class Avaliacao : public RegrasTeste {
protected:
    // The window goes first, while the databases and estado() still hold what it was opened with;
    // only then are the globals reset and the base class allowed to tear down.
    void TearDown() override
    {
        janela.reset();
        // Qt runs a deleteLater only when its DeferredDelete event is delivered, and no event loop
        // is running here. Without this call a closed window could outlive its test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
        estado().OperadorCAB = 0;
        estado().RestringeMunicipio = false;
        RegrasTeste::TearDown();
    }
    // Returns a pointer that the fixture still owns, so it dangles after the next abre() or
    // janela.reset().
    FrmRelatorioTecnicoReq *abre()
    {
        // Assigning the new window directly would build it while the old one was still alive. The
        // reset makes the old one finish before the new one reads settings and databases.
        janela.reset();
        janela = std::make_unique<FrmRelatorioTecnicoReq>();
        return janela.get();
    }
    // A masked box's text, empty while no digit is in it.
    static QString mostrado(const QLineEdit *t)
    {
        // An input mask leaves its separators in text(), so an empty month box gives "/" and not
        // an empty string. Looking for a digit tells the two apart.
        return t->text().contains(QRegularExpression("[0-9]")) ? t->text() : QString();
    }
    // Reads one stored setting of this window; the same function called with true and a value
    // writes it.
    QString ajuste(int indice) { return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "RelatorioTec", indice); }
    // Finds the first entry by the start of its text, so a test need not know the order of the
    // list. The result is -1 if nothing matches, which as a current index means no selection.
    static int indice(const QComboBox *c, const QString &inicio)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(inicio))
                return i;
        return -1;
    }
    // A type, a request of it and its work order with a team.
    void tipo(db::Connection &c, int cod, const char *descr, int kind, int origem = 1, const char *tempo = "D005")
    {
        // The value in origem is what ties a type to a print group: the operator test stores 90
        // there to make a type visible to a CAB operator.
        insere(c, "TIPO_REQUERIMENTO",
               {{"Cod_requerimento", cod}, {"Descricao", descr}, {"tipo", kind}, {"situacao", "A"}, {"emite_os", "S"},
                {"Informa_Contas_e_Consumo", "N"}, {"emite_Conta", "N"}, {"TempoExecucao", tempo},
                {"origem_os", origem}, {"origem_os_sub", 0}});
    }
    void pedido(db::Connection &c, int num, const char *ref, int situacao, int cod, int rua = 0, int equipe = 0)
    {
        // The request date is fixed at 3 June 2024 whatever ref says, so the reference month alone
        // decides to which month a request belongs.
        insere(c, "REQUERIMENTO",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"situacao", situacao},
                {"tipo_requerimento", cod}, {"end_requerente", rua}, {"end_servico", rua},
                {"data_requerimento", QDateTime(QDate(2024, 6, 3), QTime(10, 0))}});
        // With equipe 0 the request gets no work order at all. Otherwise the order takes the
        // request's own number and ends on 5 June at 9:00, 47 hours after the request, which the
        // report counts as within the deadline.
        if (equipe) {
            insere(c, "OS",
                   {{"num_os", num}, {"ano_os", 2024}, {"num_requerimento", num}, {"data_ref_requerimento", ref},
                    {"situacao", "5"}, {"natureza", "SERVICO"},
                    {"data_os_termino", QDateTime(QDate(2024, 6, 5), QTime(9, 0))}});
            insere(c, "OS_EQUIPE", {{"num_os", num}, {"ano_os", 2024}, {"cod_equipe", equipe}, {"cod_membro", 1},
                                    {"cod_membro_exec", 1}});
        }
    }
    void enderecos()
    {
        // The rows form a chain from street to district to locality to municipality. Street 7 lies
        // in district 12345 and street 8 in 2345, so a request's street also settles its district.
        // Code 2345 is the tail of 12345, so a comparison on part of the code would mix the two.
        // The apostrophe in RUA D'AVILA tests the quoting of names.
        insere(contas(), "Municipio", {{"cod_municipio", 1}, {"nome_municipio", "Serra Alta"}, {"uf", "SP"}});
        insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 1}});
        insere(contas(), "Bairro", {{"cod_bairro", 12345}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "Bairro", {{"cod_bairro", 2345}, {"nome_bairro", "VILA"}, {"cod_localidade", 1}});
        insere(contas(), "Logradouro", {{"cod_logradouro", 7}, {"nome_logradouro", "RUA D'AVILA"}, {"cod_bairro", 12345}});
        insere(contas(), "Logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "RUA B"}, {"cod_bairro", 2345}});
    }
    QStringList auditoria()
    {
        // Gives one entry for each audit row of operation 321, so the size of the list is the
        // number of runs recorded.
        QStringList out;
        for (const db::Row &r : contas().query("SELECT operacao FROM auditoria WHERE operacao = 321"))
            out << r.text("operacao");
        return out;
    }
    // Owns the open window. A test that closes the window through its own button has to release()
    // this pointer, since the window then deletes itself and a second delete would follow.
    std::unique_ptr<FrmRelatorioTecnicoReq> janela;
};

TEST_F(Avaliacao, TheWindowOpensOnTheMonthOfTheDatabaseOpenAndKeepsItsOptionsAndHours)
{
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        // Expected results: mes for both month boxes, refAtual for vRefAtual, and caixa for the
        // message shown while opening, empty if there is none.
        QString mes, refAtual, caixa;
    } casos[] = {
        {"no parameter row", [] {}, "", "", ""},
        {"live database, closed 202405", [&] { controle("202401", "202405"); }, "06/2024", "062024", ""},
        {"live database, no closing month", [&] { controle("202401", ""); }, "", "",
         QString::fromUtf8("Data do último fechamento não cadastrado. Verifique..!")},
        {"closing copy REQ052024 open",
         [&] {
             // The month open is the one after the last closed month, so 202405 gives 062024. That
             // value stays in vRefAtual even here, where the boxes show 05/2024 after the name of
             // the copy.
             controle("202401", "202405");
             estado().NomeBancodeDados_Requerimento = "REQ052024";
         },
         "05/2024", "062024", ""},
        {"another request database: its latest month",
         [&] {
             controle("202401", "202405");
             // This name carries no month, so the boxes take the newest data_ref_requerimento
             // found in the table, here 202403 shown as 03/2024.
             estado().NomeBancodeDados_Requerimento = "OUTRO";
             insere(req(), "REQUERIMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}});
         },
         "03/2024", "062024", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Wipes what the case before left behind; the first case depends on Controle being empty.
        contas().exec("DELETE FROM Controle");
        req().exec("DELETE FROM REQUERIMENTO");
        estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
        c.prepara();
        // Has to exist before the window opens, because the message about the missing closing
        // month appears during opening.
        caixa::Roteiro r;
        auto *j = abre();
        EXPECT_EQ(mostrado(j->mskData_Ref), c.mes);
        EXPECT_EQ(mostrado(j->mskData_Ref2), c.mes);
        EXPECT_EQ(j->vRefAtual, c.refAtual);
        EXPECT_EQ(r.quantas() ? r.ultima().texto : QString(), c.caixa);
        EXPECT_TRUE(j->OptRelatorioTecnico->isChecked());
        EXPECT_EQ(j->CmbexibirPor->currentText(), QString::fromUtf8("POR SERVIÇO"));
        // Closes the window before the next case deletes rows and changes the database name under
        // it.
        janela.reset();
    }

    // Options and hours come from the settings and go back at unload; the
    // work table lives as long as the window.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "RelatorioTec", 2, "S");
    // Setting 4 holds both hours joined without a separator: the first eight characters are the
    // start, 07:30:00, and the other eight the end, 18:00:00.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "RelatorioTec", 4, "07:30:0018:00:00");
    auto *j = abre();
    // Setting 1 belongs to ChkDesmembrarAltCad and setting 2 to ChkDesmembrarPedLig. Only setting
    // 2 was stored as "S", so a swap of the two would show here.
    EXPECT_FALSE(j->ChkDesmembrarAltCad->isChecked());
    EXPECT_TRUE(j->ChkDesmembrarPedLig->isChecked());
    EXPECT_EQ(j->mskHoraInicial->text(), "07:30:00");
    EXPECT_EQ(j->mskHoraFinal->text(), "18:00:00");
    // Copied now, because the name is still needed after the window is gone, to see that its work
    // table was dropped.
    const QString tabela = j->vTabelaTemp;
    ASSERT_FALSE(tabela.isEmpty());
    EXPECT_TRUE(req().tableExists(tabela));
    // Both ticks are reversed and the hours emptied, so the values read back below can only come
    // from the unload and not from what was stored before opening.
    j->ChkDesmembrarAltCad->setChecked(true);
    j->ChkDesmembrarPedLig->setChecked(false);
    j->mskHoraInicial->clear();
    j->mskHoraFinal->clear();
    j->cmdfinalizar->click();
    janela.release(); // deleted on close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ajuste(1), "S");
    EXPECT_EQ(ajuste(2), "N");
    EXPECT_EQ(ajuste(3), "N");
    EXPECT_EQ(ajuste(4), "08:00:0017:00:00");
    EXPECT_FALSE(req().tableExists(tabela));
    EXPECT_EQ(abre()->mskHoraInicial->text(), "08:00:00");
}

TEST_F(Avaliacao, MonthAndHourBoxesTakeDigitsOnlyAndKeepWhatWasTyped)
{
    caixa::Roteiro r;
    auto *j = abre();
    // A clerk types the digits; the box places them.
    auto digita = [](QLineEdit *t, const char *digitos) {
        // Emptying the box and moving the cursor to the start lets the keys fill the mask from the
        // left, which skips the separator by itself: 062024 becomes 06/2024.
        t->clear();
        t->setCursorPosition(0);
        QTest::keyClicks(t, digitos);
    };
    digita(j->mskData_Ref, "062024");
    EXPECT_EQ(j->mskData_Ref->text(), "06/2024");
    // The window is not shown, so no focus really moves and the handler is called by hand.
    j->mskData_LostFocus(j->mskData_Ref);
    digita(j->mskData_Ref2, "052024");
    j->mskData_LostFocus(j->mskData_Ref2);
    EXPECT_EQ(j->mskData_Ref2->text(), "05/2024");
    EXPECT_EQ(r.textos(), QStringList());
    j->OptRelDiarioAtend->click();
    // Index 1 is the mode in which Validatela checks the hours; in the mode set at opening, a
    // wrong hour would pass unnoticed.
    j->CmbexibirPor->setCurrentIndex(1);
    digita(j->mskHoraInicial, "073000");
    digita(j->mskHoraFinal, "181500");
    EXPECT_EQ(j->mskHoraInicial->text(), "07:30:00");
    EXPECT_TRUE(j->Validatela()) << r.textos().join("|").toStdString();
    j->cmdfinalizar->click();
    janela.release(); // deleted on close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ajuste(4), "07:30:0018:15:00");

    // Boxes left untouched keep the default hours, not the mask's separators.
    j = abre();
    j->mskHoraInicial->clear();
    j->mskHoraFinal->clear();
    j->cmdfinalizar->click();
    janela.release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ajuste(4), "08:00:0017:00:00");
}

TEST_F(Avaliacao, ACabOperatorSeesOnlyGroupNinetyAndCannotLeaveIt)
{
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 1}, {"Descricao", "GERAL"}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 90}, {"Descricao", "CAB"}});
    tipo(req(), 1, "CORTE", 2, 1);
    tipo(req(), 2, "VAZAMENTO", 2, 90);
    // Set before abre(), since the window fills its lists and locks the group box according to the
    // operator while it opens.
    estado().OperadorCAB = 1;
    auto *j = abre();
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8("Relatório de avaliação dos atendimentos (CAB)"));
    EXPECT_TRUE(j->ChkPorGrupoOS->isChecked());
    EXPECT_FALSE(j->ChkPorGrupoOS->isEnabled());
    EXPECT_FALSE(j->CmbGrupoOS->isEnabled());
    EXPECT_EQ(j->CmbGrupoOS->currentText(), "90 - CAB");
    EXPECT_EQ(j->CmbGrupoOS->count(), 1);
    ASSERT_EQ(j->LstTipoRequerimento->count(), 1);
    EXPECT_EQ(j->LstTipoRequerimento->item(0)->text(), "VAZAMENTO");
    // For an ordinary operator a click on chkporAtendente clears the group box, as the end of this
    // test shows. For a CAB operator these clicks must leave it ticked, or the restriction to
    // group 90 would be lost.
    for (QCheckBox *c : {j->chkporAtendente, j->ChkPorRequerimento, j->ChkPorOrigemReq, j->ChkPorgrupo}) {
        c->click();
        EXPECT_TRUE(j->ChkPorGrupoOS->isChecked()) << c->objectName().toStdString();
    }

    estado().OperadorCAB = 0;
    j = abre();
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8(" Relatório de avaliação dos atendimentos"));
    EXPECT_EQ(j->CmbGrupoOS->count(), 2);
    EXPECT_EQ(j->LstTipoRequerimento->count(), 2);
    j->ChkPorGrupoOS->click();
    j->chkporAtendente->click();
    EXPECT_FALSE(j->ChkPorGrupoOS->isChecked());
}

TEST_F(Avaliacao, FilterBoxesExcludeOneAnotherWithinTheirFrameOnly)
{
    enderecos();
    auto *j = abre();
    // Street, district and municipality of one frame.
    j->chkPorLogradouro->click();
    j->cmbLogradouro->setCurrentIndex(0);
    // This box belongs to the other frame. It stays ticked while the municipality and then the
    // district replace one another in the first frame.
    j->ChkPorLogradouro2->click();
    j->ChkPorMunicipio->click();
    EXPECT_FALSE(j->chkPorLogradouro->isChecked());
    j->ChkPorBairro->click();
    EXPECT_TRUE(j->ChkPorBairro->isChecked());
    EXPECT_FALSE(j->ChkPorMunicipio->isChecked());
    EXPECT_TRUE(j->ChkPorLogradouro2->isChecked());
    EXPECT_TRUE(j->CmbBairro->isEnabled());
    // Unticking also drops the selection to -1, so a district chosen earlier cannot come back
    // unseen when the box is ticked again.
    j->ChkPorBairro->click();
    EXPECT_FALSE(j->CmbBairro->isEnabled());
    EXPECT_EQ(j->CmbBairro->currentIndex(), -1);
    // Team and member lists follow their boxes.
    EXPECT_FALSE(j->CmbEquipe->isEnabled());
    j->ChkEquipe->click();
    EXPECT_TRUE(j->CmbEquipe->isEnabled());

    // Every click on splitting connections clears the report group; the
    // other two options only when they end ticked.
    const auto grupo = [&](QCheckBox *c, bool esperado) {
        // Ticks the group again before each click, so the result shows the effect of that one
        // click.
        j->ChkPorgrupo->setChecked(true);
        c->click();
        EXPECT_EQ(j->ChkPorgrupo->isChecked(), esperado) << c->objectName().toStdString();
    };
    grupo(j->ChkDesmembrarPedLig, false);
    grupo(j->ChkDesmembrarPedLig, false);
    // The first click ticks the option and clears the group; the second unticks it and leaves the
    // group alone. The box for splitting connections, just above, clears it both times.
    grupo(j->ChkDesmembrarAltCad, false);
    grupo(j->ChkDesmembrarAltCad, true);
    grupo(j->ChkExibirTotalReqfinalizados, false);

    // Display modes.
    struct {
        // Mode 0 comes last because the window opens in it; returning from mode 3 shows that the
        // origin box and the business hours tick are restored. The origin box is enabled in mode 0
        // alone, the hours tick is set in modes 0 and 1.
        int modo;
        bool origemAtiva, comercial;
    } modos[] = {{1, false, true}, {2, false, false}, {3, false, false}, {0, true, true}};
    for (const auto &m : modos) {
        j->CmbexibirPor->setCurrentIndex(m.modo);
        // Qt emits activated only when a user picks an entry, so the click handler is called
        // directly after setting the index.
        j->CmbexibirPor_Click();
        EXPECT_EQ(j->Chkagrupaorigem->isEnabled(), m.origemAtiva) << m.modo;
        EXPECT_EQ(j->ChkHorarioComercial->isChecked(), m.comercial) << m.modo;
    }

    // The two options exclude one another; the copies never go below 1.
    j->OptRelDiarioAtend->click();
    EXPECT_FALSE(j->OptRelatorioTecnico->isChecked());
    j->OptRelatorioTecnico->click();
    EXPECT_FALSE(j->OptRelDiarioAtend->isChecked());
    j->SpbCopias_Menos->click();
    EXPECT_EQ(j->TxtCopias->text(), "1");
    // A text that is no number must not break the counter: one step up from it lands on 1.
    j->TxtCopias->setText("x");
    j->SpbCopias_Mais->click();
    EXPECT_EQ(j->TxtCopias->text(), "1");
}

TEST_F(Avaliacao, TheEntriesAreCheckedInTheirOrderBeforeAnyPrint)
{
    enderecos();
    insere(req(), "EQUIPE", {{"cod_equipe", 3}, {"cod_membro", 0}, {"cod_membro_exec", 0}, {"descricao", "REDE"}, {"situacao", "A"}});
    caixa::Roteiro r;
    FrmRelatorioTecnicoReq *j = nullptr;
    using Passo = std::function<void(FrmRelatorioTecnicoReq *)>;
    const Passo tec = [](FrmRelatorioTecnicoReq *w) { w->OptRelatorioTecnico->click(); };
    // This option takes its month from the second box, so it is filled here. The first box is
    // filled for every case in the loop.
    const Passo atend = [](FrmRelatorioTecnicoReq *w) {
        w->OptRelDiarioAtend->click();
        w->mskData_Ref2->setText("05/2024");
    };
    struct Caso {
        Passo prepara;
        const char *mensagem;
        const char *foco; // the box that takes the focus, or none
    };
    // Each case makes one entry wrong and leaves the others acceptable, so exactly one message can
    // be expected. A new check in Validatela needs a case here, and the earlier cases must still
    // pass it.
    const std::vector<Caso> casos{
        {[&](auto *w) { tec(w); w->mskData_Ref->clear(); }, "Informe a data de referência.", ""},
        {[&](auto *w) { tec(w); w->mskData_Ref->setText("05/2024"); w->ChkEquipe->click(); }, "Equipe não informada...!", "CmbEquipe"},
        {[&](auto *w) { tec(w); w->ChkMembro->click(); }, "Membro da equipe não informado...!", "CmbMembro"},
        {[&](auto *w) { tec(w); w->chkPorLogradouro->click(); }, "Logradouro não informado. Verifique...!", "cmbLogradouro"},
        {[&](auto *w) { tec(w); w->ChkPorBairro->click(); }, "Bairro não informado. Verifique...!", "CmbBairro"},
        {[&](auto *w) { tec(w); w->ChkPorMunicipio->click(); }, "Município não informado. Verifique...!", "cmbMunicipio"},
        {[&](auto *w) { atend(w); w->mskData_Ref2->clear(); }, "Informe a data de referência.", ""},
        {[&](auto *w) { atend(w); w->ChkPorgrupo->click(); }, "Selecione uma opção para Grupo de Requerimento..", "Cmbgruporeq"},
        {[&](auto *w) { atend(w); w->ChkPorGrupoOS->click(); }, "Selecione uma opção para grupo de OS..", "CmbGrupoOS"},
        {[&](auto *w) { atend(w); w->ChkPorSubGrupoOS->click(); }, "Selecione uma opção para subgrupo de OS..", "CmbSubGrupoOS"},
        {[&](auto *w) { atend(w); w->ChkPorOrigemReq->click(); }, "Selecione a origem.", "CmbOrigemReq"},
        {[&](auto *w) { atend(w); w->ChkPorLogradouro2->click(); }, "Logradouro não informado. Verifique...!", "CmbLogradouro2"},
        {[&](auto *w) { atend(w); w->ChkPorBairro2->click(); }, "Bairro não informado. Verifique...!", "CmbBairro2"},
        {[&](auto *w) { atend(w); w->chkPorMunicipio2->click(); }, "Município não informado. Verifique...!", "CmbMunicipio2"},
        {[&](auto *w) { atend(w); w->ChkPorRequerimento->click(); }, "Selecione uma opção..", "LstTipoRequerimento"},
        {[&](auto *w) { atend(w); w->CmbexibirPor->setCurrentIndex(1); w->mskHoraInicial->setText("08:00"); },
         "Horário comercial inválido. Verifique...!", "mskHoraInicial"},
        {[&](auto *w) { atend(w); w->CmbexibirPor->setCurrentIndex(1); w->mskHoraFinal->setText("25:00:00"); },
         "Horário comercial inválido. Verifique...!", ""},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].mensagem);
        // Each case starts from a fresh window of its own.
        j = abre();
        j->show();
        // An empty name gives a null pointer, and the focus is then not compared.
        QWidget *foco = *casos[i].foco ? j->findChild<QWidget *>(casos[i].foco) : nullptr;
        j->mskData_Ref->setText("05/2024");
        casos[i].prepara(j);
        // Drops whatever the preparing clicks may have shown, so the count below covers Validatela
        // alone.
        r.limpa();
        EXPECT_FALSE(j->Validatela());
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8(casos[i].mensagem));
        if (foco) {
            // focusWidget() names the child that would hold the focus inside this window, so the
            // check does not need the window to be the active one.
            EXPECT_EQ(j->focusWidget(), foco);
        }
    }
    // The hours count only in mode "POR ATENDENTE".
    j = abre();
    atend(j);
    // The same 25:00:00 was refused in the last case of the table. Here the window is still in its
    // opening mode, so it is accepted.
    j->mskHoraFinal->setText("25:00:00");
    EXPECT_TRUE(j->Validatela());

    // Month check: blank accepted, month 13 refused and emptied.
    r.limpa();
    j->mskData_Ref->clear();
    j->mskData_LostFocus(j->mskData_Ref);
    EXPECT_EQ(r.quantas(), 0);
    j->mskData_Ref->setText("13/2024");
    j->mskData_LostFocus(j->mskData_Ref);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inválida...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(mostrado(j->mskData_Ref), "");
    j->mskData_Ref2->setText("13/2024");
    j->mskData_LostFocus(j->mskData_Ref2);
    // The two boxes differ in the title of their message, "Dados" against "dados", and the
    // comparison is exact.
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_EQ(mostrado(j->mskData_Ref2), "");
}

TEST_F(Avaliacao, TheCurrentMonthPrintsFromTheLiveDatabaseAndASecondRunForgetsTheFilters)
{
    controle("202401", "202405"); // June 2024 is the current month
    enderecos();
    tipo(req(), 1, "CORTE", 2);
    tipo(req(), 2, "TROCA NOME", 0);
    // Only request 1 has a work order, for team 3, and only it lies on street 7. Requests 2 and 3
    // share street 8, so every filter used below leaves request 1 alone.
    pedido(req(), 1, "202406", 4, 1, 7, 3);
    pedido(req(), 2, "202406", 4, 1, 8);
    pedido(req(), 3, "202406", 4, 2, 8);
    caixa::Roteiro r;
    auto *j = abre();
    ASSERT_EQ(j->mskData_Ref->text(), "06/2024");
    j->chkPorLogradouro->click();
    j->cmbLogradouro->setCurrentIndex(indice(j->cmbLogradouro, "RUA D'AVILA"));
    // The answer to the printer question chooses the target: No shows the report in a window, Yes
    // sends it to the printer and Cancel stops the run.
    r.responde(caixa::No);
    j->cmdimprimir->click();
    // One message is the printer question, the other the notice at the end.
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final da impressão."));
    ASSERT_EQ(j->impressos().size(), 2);
    // The first text is the table with its heading, the second holds the charts.
    const QString tabela = j->impressos()[0], grafico = j->impressos()[1];
    EXPECT_TRUE(tabela.contains(QString::fromUtf8("Data ref.: 06/2024 - Logradouro (req.): RUA D'AVILA")))
        << tabela.toStdString();
    // Request 1 is the only one on the street, so it gives 1 as requested and 1 as carried out.
    // The charts below must show the same figures.
    EXPECT_TRUE(tabela.contains("CORTE | 1 | 0 | 0 | 1 | 0 | 0 | 0 | 1 | 0")) << tabela.toStdString();
    EXPECT_FALSE(tabela.contains("TROCA NOME")) << tabela.toStdString();
    EXPECT_TRUE(grafico.contains("[grafico Solicitado=1; Executado=1]")) << grafico.toStdString();
    EXPECT_TRUE(grafico.contains("[grafico Executado no prazo=1; Executado fora do prazo=0]")) << grafico.toStdString();
    EXPECT_EQ(j->RptPrint.Destination(), rpt::Relatorio::Janela);
    EXPECT_EQ(auditoria(), QStringList{"321"});

    // The second run has no street condition.
    j->chkPorLogradouro->click();
    r.limpa();
    r.responde(caixa::No);
    j->cmdimprimir->click();
    // Still two and not four, because each run starts the list afresh.
    ASSERT_EQ(j->impressos().size(), 2);
    EXPECT_TRUE(j->impressos()[0].contains("CORTE | 2 | 0 | 0 | 2")) << j->impressos()[0].toStdString();
    EXPECT_TRUE(j->impressos()[0].contains("TROCA NOME | 1")) << j->impressos()[0].toStdString();
    EXPECT_FALSE(j->impressos()[0].contains("Logradouro (req.)"));

    // A team keeps only requests with a work order of that team; a district
    // of five digits is found by its whole code.
    j->ChkEquipe->click();
    insere(req(), "EQUIPE", {{"cod_equipe", 3}, {"cod_membro", 0}, {"cod_membro_exec", 0}, {"descricao", "REDE"}, {"situacao", "A"}});
    // The team was inserted after the window had filled its list, so the entry is added by hand,
    // with the team code 3 as its data.
    j->CmbEquipe->addItem("REDE", 3);
    j->CmbEquipe->setCurrentIndex(j->CmbEquipe->count() - 1);
    r.limpa();
    r.responde(caixa::No);
    j->cmdimprimir->click();
    EXPECT_TRUE(j->impressos()[0].contains("Equipe: REDE")) << j->impressos()[0].toStdString();
    EXPECT_TRUE(j->impressos()[0].contains("CORTE | 1 |")) << j->impressos()[0].toStdString();
    j->ChkEquipe->click();
    j->ChkPorBairro->click();
    j->CmbBairro->setCurrentIndex(indice(j->CmbBairro, "CENTRO"));
    r.limpa();
    r.responde(caixa::No);
    j->cmdimprimir->click();
    EXPECT_TRUE(j->impressos()[0].contains("Bairro (req.): CENTRO")) << j->impressos()[0].toStdString();
    // Request 1 is on street 7 in district 12345; the other two are on street 8 in district 2345
    // and drop out.
    EXPECT_TRUE(j->impressos()[0].contains("CORTE | 1 |")) << j->impressos()[0].toStdString();
    EXPECT_FALSE(j->impressos()[0].contains("TROCA NOME")) << j->impressos()[0].toStdString();

    // Cancel at the printer question prints nothing and says so.
    r.limpa();
    r.responde(caixa::Cancel);
    j->cmdimprimir->click();
    EXPECT_TRUE(j->impressos().isEmpty());
    EXPECT_EQ(r.ultima().texto, "Processo interrompido!");
    // Four runs were completed: by street, without a filter, by team and by district. The
    // cancelled one leaves no audit row.
    EXPECT_EQ(auditoria().size(), 4);

    // Nothing to count: said, nothing printed, the table holds the chart rows.
    req().exec("DELETE FROM REQUERIMENTO");
    r.limpa();
    // No answer is queued, since the run ends before the printer question and its only message is
    // the notice below.
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nenhum registro à ser impresso...!"));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + req().tableName({}, j->vTabelaTemp)).toInt(), 16);
}

// The team and street boxes as a clerk picks them, the first entry as well as
// a later one, are named in the heading and keep only their requests.
TEST_F(Avaliacao, TheTeamAndStreetPickedFirstOrLaterInTheirBoxesReachTheHeadingAndTheCounts)
{
    controle("202401", "202405"); // June 2024 is the current month
    enderecos();
    tipo(req(), 1, "CORTE", 2);
    tipo(req(), 2, "TROCA NOME", 0);
    // Inserted before the windows open, so each window fills the team list itself, unlike the
    // entry added by hand in the test above.
    for (int e : {3, 4})
        insere(req(), "EQUIPE", {{"cod_equipe", e}, {"cod_membro", 0}, {"cod_membro_exec", 0},
                                 {"descricao", e == 3 ? "REDE" : "VALA"}, {"situacao", "A"}});
    pedido(req(), 1, "202406", 4, 1, 7, 3); // CORTE on RUA D'AVILA by REDE
    pedido(req(), 2, "202406", 4, 2, 8, 4); // TROCA NOME on RUA B by VALA
    struct Caso {
        const char *nome;
        // Pointers to members let one loop drive both the team pair and the street pair of box and
        // list.
        QCheckBox *FrmRelatorioTecnicoReq::*marca;
        QComboBox *FrmRelatorioTecnicoReq::*lista;
        int linha;
        const char *cabecalho, *contado, *fora;
    };
    using J = FrmRelatorioTecnicoReq;
    // The two requests differ in type, team and street at once, so each filter must keep one type
    // and lose the other. Row 0 is tested because it is a real choice, while no choice is -1.
    // Streets are listed by name, so RUA B comes before RUA D'AVILA although it was inserted
    // later.
    const Caso casos[] = {
        {"first team", &J::ChkEquipe, &J::CmbEquipe, 0, "Equipe: REDE", "CORTE | 1 |", "TROCA NOME"},
        {"later team", &J::ChkEquipe, &J::CmbEquipe, 1, "Equipe: VALA", "TROCA NOME | 1 |", "CORTE"},
        {"first street", &J::chkPorLogradouro, &J::cmbLogradouro, 0, "Logradouro (req.): RUA B", "TROCA NOME | 1 |",
         "CORTE"},
        {"later street", &J::chkPorLogradouro, &J::cmbLogradouro, 1, "Logradouro (req.): RUA D'AVILA", "CORTE | 1 |",
         "TROCA NOME"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto *j = abre();
        ASSERT_EQ((j->*c.lista)->count(), 2);
        (j->*c.marca)->click();
        (j->*c.lista)->setCurrentIndex(c.linha);
        caixa::Roteiro r;
        r.responde(caixa::No);
        j->cmdimprimir->click();
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final da impressão.")) << r.textos().join("|").toStdString();
        ASSERT_EQ(j->impressos().size(), 2);
        const QString &tabela = j->impressos()[0];
        EXPECT_TRUE(tabela.contains(c.cabecalho)) << tabela.toStdString();
        EXPECT_TRUE(tabela.contains(c.contado)) << tabela.toStdString();
        EXPECT_FALSE(tabela.contains(c.fora)) << tabela.toStdString();
    }
}

TEST_F(Avaliacao, APastMonthIsCountedFromItsClosingCopiesAndAMissingCopyIsNamed)
{
    controle("202401", "202405");
    tipo(req(), 1, "CORTE", 2);
    pedido(req(), 1, "202406", 4, 1); // live: not read for May
    caixa::Roteiro r;
    auto *j = abre();
    // May is already closed, so the run looks for the closing copies cc052024 and req052024 and
    // not for the live databases.
    j->mskData_Ref->setText("05/2024");
    j->cmdimprimir->click();
    // Neither copy exists yet, but the run stops at the first one missing, before any printer
    // question.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("Atenção...! Banco de Dados cc052024.mdf não encontrado.\r\nEntre em contato"));
    EXPECT_TRUE(j->impressos().isEmpty());

    schema::criaBancos(params, "cc052024", "req052024");
    {
        // The block ends this connection before the window reads the copy and long before the copy
        // is dropped.
        db::Connection copia(params, "req052024", {});
        copia.open();
        tipo(copia, 1, "CORTE", 2);
        // Only request 5 carries the month asked for. Request 6 is of 202404 and must not raise
        // the requested count, which stays at 1 in the row checked below.
        pedido(copia, 5, "202405", 3, 1);
        pedido(copia, 6, "202404", 4, 1);
    }
    QTemporaryDir d;
    // Printer output goes to a file in a temporary directory, which disappears with d at the end
    // of the test.
    estado().ImpressoraArquivo = d.filePath("t.pdf");
    r.limpa();
    r.responde(caixa::Yes);
    j->TxtCopias->setText("2");
    j->cmdimprimir->click();
    ASSERT_EQ(j->impressos().size(), 2) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(j->impressos()[0].contains("CORTE | 1 | 1 | 0 | 0 | 1")) << j->impressos()[0].toStdString();
    EXPECT_EQ(j->RptPrint.Destination(), rpt::Relatorio::Impressora);
    EXPECT_EQ(j->RptPrint.CopiesToPrinter(), 2);
    // The window has to be gone before the databases it has read are dropped. The printer file is
    // cleared here because TearDown does not reset it.
    janela.reset();
    estado().ImpressoraArquivo.clear();
    schema::apagaBanco(params, "cc052024");
    schema::apagaBanco(params, "req052024");
}

TEST_F(Avaliacao, TheMenuEntryOpensTheWindow)
{
    caixa::Roteiro r;
    // Registers the menu actions; executaAcao can find the entry only after this.
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnuRelatorioTecnico"));
    // The window is looked up by a key made of "janela:" and the action name in lower case.
    QWidget *w = janelaAberta("janela:mnurelatoriotecnico");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmRelatorioTecnicoReq");
    // The menu opened this window, so the fixture does not own it; it is closed here and the
    // pending delete carried out before TearDown.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace rq::avaliacao
