/*
 * Follows a dispatch guide from its creation through its movements to archiving, reopening and
 * printing, partly by direct calls and partly through the window. GravaGuiaRemessa writes a
 * header, one line for each chosen request and a first movement; Tramita then adds movements that
 * alternate between E (sent) and R (received). ArquivaGuia and ReabreGuia record B and D in the
 * same history, while the header's Movimento goes from A to B and then to C. The window acts on
 * the guide it last showed, so a test shows one or starts a new one before it clicks, with the
 * answers to message boxes queued beforehand.
 */
#include "remessa_teste.h"

#include "documents/registra.h"
#include "documents/routing/frmtramitacao_guiaderemessa.h"
#include "search/combosimples.h"

#include "common/caixa.h"
#include "harness/duas_estacoes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <thread>

using namespace rq::documentos;

namespace rqtest {
namespace {

class Remessa : public RemessaTeste {
protected:
    void SetUp() override
    {
        RemessaTeste::SetUp();
        // Binds the menu actions; abre() opens the window through one of them and would find none
        // without this.
        Registra();
    }
    // The window is reached as a user reaches it, by the menu action, and then fetched through
    // aberta(), since the action itself returns no window.
    frmTramitacao_GuiadeRemessa *abre()
    {
        rq::executaAcao("mnuTramitacao");
        return frmTramitacao_GuiadeRemessa::aberta();
    }
    QStringList itens(QListWidget *l)
    {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    }
    // A new guide in the window with requests 1, 2 and 3 listed, `escolhidos` selected.
    void novaGuia(frmTramitacao_GuiadeRemessa *w, QVector<int> escolhidos, const char *status = "ENVIADO")
    {
        w->CmdNovaGuia_Click();
        // Set before the searches, because the search box does nothing until an option is chosen.
        w->OptNum_requerimento->setChecked(true);
        // Twelve digits are six for the number, two for the month and four for the year: 000001,
        // 01, 2025.
        for (const char *k : {"000001012025", "000002012025", "000003012025"})
            w->Busca_requerimento(k);
        // Clears whatever selection the added requests came with, so that just those in
        // `escolhidos` go into the guide.
        w->List_Requerimentos->clearSelection();
        for (int i : escolhidos)
            w->List_Requerimentos->item(i)->setSelected(true);
        w->cmbDepOrigem->setCurrentText("PROTOCOLO");
        w->cmbDepDestino->setCurrentText("FINANCEIRO");
        w->CmbStatus->setCurrentText(status);
    }
};

TEST_F(Remessa, TwoOfThreeSelectedRequestsMakeAGuideOnTheNumberItsHeaderReturned)
{
    // A gap in the numbering: the next number is not the highest plus one.
    const qint32 velha = GravaGuiaRemessa(req(), guia({3}));
    // With the three tables emptied, highest plus one would give 1, while the real numbering goes
    // on past `velha`. That tells the two ways of finding the number apart.
    req().exec("DELETE FROM Tramitacao_HistoricoRemessa");
    req().exec("DELETE FROM Tramitacao_GuiaRemessa");
    req().exec("DELETE FROM Tramitacao_Remessa");
    caixa::Roteiro r;
    r.responde(caixa::Cancel); // the printer question
    auto *w = abre();
    // Rows 0 and 2 are requests 1 and 3; request 2 stays listed but unselected and must not reach
    // the guide.
    novaGuia(w, {0, 2});
    w->CmdTramitar_Click();
    const qint32 n = w->txtNum_remessa->text().toInt();
    EXPECT_GT(n, velha);
    // The window shows the number padded to six digits, while the tables are searched by the plain
    // integer n.
    EXPECT_EQ(w->txtNum_remessa->text(), QString("%1").arg(n, 6, 10, QChar('0')));
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Remessa WHERE cod_remessa = ? AND Movimento = 'A' "
                     "AND depart_origem = 'PROTOCOLO' AND operador = 'OPERADOR T'",
                     {n}),
              1);
    const db::Rows linhas = req().query("SELECT Num_requerimento, nome_requerente, assunto, dv_requerimento FROM "
                                        "Tramitacao_GuiaRemessa WHERE cod_remessa = ? ORDER BY Num_requerimento",
                                        {n});
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].integer("Num_requerimento"), 1);
    EXPECT_EQ(linhas[1].integer("Num_requerimento"), 3);
    // Name and subject are copied into the guide's line, so a line can be read without going back
    // to the request.
    EXPECT_EQ(linhas[1].text("nome_requerente"), "MARIANA COSTA");
    EXPECT_EQ(linhas[1].text("assunto"), "LIGACAO DE AGUA");
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? AND status = 'E' "
                     "AND depart_destino = 'FINANCEIRO'",
                     {n}),
              1);
    // Counts over the whole table, so lines written under some other guide number would show as
    // well.
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_GuiaRemessa"), 2);
    EXPECT_EQ(w->lstTramites->count(), 1);
    EXPECT_TRUE(w->lstTramites->item(0)->text().startsWith("* ENVIADO   - ")) << w->lstTramites->item(0)->text().toStdString();
}

TEST_F(Remessa, GuidesCreatedAtOnceKeepTheirOwnLines)
{
    qint32 numeros[2] = {0, 0};
    QString erros[2];
    // One connection to a thread, as two workstations would have. A caught exception becomes text,
    // because letting it leave the thread would end the program.
    auto grava = [&](int i) {
        try {
            db::Connection c(params, "REQUERIM", "CONTAS");
            c.open();
            // One guide gets two lines and the other one, with no request in common. Lines filed
            // under the wrong guide would then change both counts below.
            numeros[i] = GravaGuiaRemessa(c, guia(i == 0 ? QVector<int>{1, 2} : QVector<int>{3}));
        } catch (const std::exception &e) {
            erros[i] = e.what();
        }
    };
    std::thread a(grava, 0), b(grava, 1);
    a.join();
    b.join();
    ASSERT_EQ(erros[0] + erros[1], "");
    // A shared number would make the counts below meaningless, so the test stops here.
    ASSERT_NE(numeros[0], numeros[1]);
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_GuiaRemessa WHERE cod_remessa = ?", {numeros[0]}), 2);
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_GuiaRemessa WHERE cod_remessa = ? AND Num_requerimento = 3",
                     {numeros[1]}),
              1);
    for (qint32 n : numeros)
        EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ?", {n}), 1);
}

TEST_F(Remessa, AFailureAfterTheLinesLeavesNoRow)
{
    // The first movement cannot be written.
    req().exec("DROP TABLE Tramitacao_HistoricoRemessa");
    // Header, lines and first movement stand or fall together. The missing table makes the last of
    // them fail, and the two counts below show that the earlier ones were undone.
    EXPECT_ANY_THROW(GravaGuiaRemessa(req(), guia({1, 2})));
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Remessa"), 0);
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_GuiaRemessa"), 0);
    // Nor does a guide without a chosen request.
    EXPECT_THROW(GravaGuiaRemessa(req(), guia({})), RecusaRemessa);
}

// A new movement is compared with the latest entry of the history, and the same status twice
// running is refused. Reopening breaks the run: R, B, D and then R is accepted, although R was
// also the last real movement.
TEST_F(Remessa, AMovementMustAlternateWithTheLatest)
{
    struct Caso {
        const char *nome;
        QChar primeiro;     // the new guide's movement
        const char *depois; // "", "B" (archived) or "BD" (archived and reopened)
        QChar novo;
        bool aceito;
        // Left null, the expected refusal is the alternation's own; the archived case sets it
        // because that check answers with another text.
        const char *recusa = nullptr; // when not the alternation's
    } casos[] = {
        {"E after E", 'E', "", 'E', false}, {"R after E", 'E', "", 'R', true}, {"R after R", 'R', "", 'R', false},
        {"E after R", 'R', "", 'E', true},  {"R after D", 'R', "BD", 'R', true},
        // An archived guide moves no more until it is reopened.
        {"E on an archived guide", 'E', "B", 'E', false, "Remessa com situação Baixada!!!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a guide of its own, so no history carries over from the one before.
        const qint32 n = GravaGuiaRemessa(req(), guia({1}, c.primeiro));
        if (QString(c.depois).contains('B'))
            ArquivaGuia(req(), n, "", "", "OP");
        if (QString(c.depois).contains('D'))
            ReabreGuia(req(), n, "", "", "OP");
        // Counted after archiving and reopening, which add movements themselves; a refusal must
        // leave just this number.
        const int antes = conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ?", {n});
        try {
            const Movimento m = Tramita(req(), n, "FINANCEIRO", "PROTOCOLO", c.novo, "OP");
            EXPECT_TRUE(c.aceito);
            // Never a tie with the latest.
            const QVector<Movimento> todos = Movimentos(req(), n);
            ASSERT_GE(todos.size(), 2);
            // Strictly later, even when both were written within the same instant. With equal
            // times, which movement is the latest would be left to chance, and the alternation
            // depends on it.
            EXPECT_GT(todos.last().momento, todos[todos.size() - 2].momento);
            EXPECT_EQ(todos.last().status, c.novo);
            // The returned movement must carry the moment as stored, not one taken before it was
            // adjusted.
            EXPECT_EQ(m.momento, todos.last().momento);
        } catch (const RecusaRemessa &r) {
            EXPECT_FALSE(c.aceito) << r.texto.toStdString();
            // Without a text of its own, the refusal depends on the status tried: a refused E
            // means the guide is already sent, a refused R that it is already received.
            EXPECT_EQ(r.texto, c.recusa ? u8(c.recusa) : c.novo == 'E' ? u8("Remessa com status de ENVIADO!!!, é preciso receber primeiro para "
                                                  "poder tramitar novamente.")
                                             : u8("Remessa com status de RECEBIDO!!! "));
            EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ?", {n}), antes);
        }
    }
}

TEST_F(Remessa, ArchivingAndReopeningAShownGuide)
{
    caixa::Roteiro r;
    const qint32 n = GravaGuiaRemessa(req(), guia({1, 2}));
    auto *w = abre();
    // Puts the guide in the window; archiving then works on the guide shown.
    w->Verifica_Num_Remessa(QString::number(n));
    EXPECT_EQ(w->lbl_situacao->text(), "ABERTO");
    r.responde(caixa::Yes);
    w->CmdArquivar_Click();
    EXPECT_EQ(r.ultima().texto, u8(" Remessa Baixada com sucesso!"));
    // The state is kept twice, as the header's Movimento and as a movement in the history, so both
    // are checked.
    EXPECT_EQ(req().scalar("SELECT Movimento FROM Tramitacao_Remessa WHERE cod_remessa = ?", {n}).toString(), "B");
    // The department boxes are empty here: the movement holds empty texts.
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? AND status = 'B' AND "
                     "depart_origem = '' AND depart_destino = ''",
                     {n}),
              1);
    EXPECT_EQ(w->lbl_situacao->text(), "BAIXADA");
    // Shown again: No keeps it archived.
    r.responde(caixa::No);
    w->Exibe_remessa(QString::number(n));
    EXPECT_EQ(r.ultima().texto, u8("Remessa com situação Baixada!!!\nDeseja reabrir a remessa ?"));
    EXPECT_EQ(w->lbl_situacao->text(), "BAIXADA");
    EXPECT_EQ(req().scalar("SELECT Movimento FROM Tramitacao_Remessa WHERE cod_remessa = ?", {n}).toString(), "B");
    // Yes reopens it.
    r.responde(caixa::Yes);
    w->Exibe_remessa(QString::number(n));
    EXPECT_EQ(w->lbl_situacao->text(), "REABERTO");
    // The letters differ on purpose of the check: a reopened guide has C in the header and D in
    // the history.
    EXPECT_EQ(req().scalar("SELECT Movimento FROM Tramitacao_Remessa WHERE cod_remessa = ?", {n}).toString(), "C");
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? AND status = 'D'", {n}), 1);
    // The last line of the list is the latest movement.
    EXPECT_TRUE(w->lstTramites->item(w->lstTramites->count() - 1)->text().startsWith("* REABERTA  - "));
}

// A guide another workstation moved while this screen shows it: reopened
// and sent while the reopening question waits, archived before this
// archive or this movement. Each is refused naming what the guide is now,
// and no second reopening, archive or movement is recorded.
TEST_F(Remessa, AGuideMovedElsewhereSinceItWasShownIsNotMovedAgain)
{
    caixa::Roteiro r;
    // A separate connection plays the other workstation, so its changes reach the window only
    // through the database.
    SegundaEstacao outra(params);
    // Builds the expected notice from the padded guide number and the state the guide is in now.
    auto mudou = [](qint32 n, const char *agora) {
        return u8("A remessa %1 foi alterada em outra estação: agora está %2. Nada foi feito.")
            .arg(n, 6, 10, QChar('0'))
            .arg(u8(agora));
    };
    auto movimentos = [&](qint32 n, const char *status) {
        return conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? AND status = ?",
                      {n, QString(status)});
    };
    auto *w = abre();

    const qint32 reaberta = GravaGuiaRemessa(req(), guia({1}));
    ArquivaGuia(req(), reaberta, "", "", "OP");
    // The callback runs while the box is up, which places the other station's changes between the
    // question and the answer. It looks at the text first because other boxes pass through it too.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (!c.texto.startsWith(u8("Remessa com situação Baixada")))
            return;
        ReabreGuia(outra.req(), reaberta, "", "", "OUTRO");
        // R is a valid movement after a reopening, so by the time Yes is answered the guide is
        // both reopened and moved on.
        Tramita(outra.req(), reaberta, "PROTOCOLO", "FINANCEIRO", 'R', "OUTRO");
    });
    r.responde(caixa::Yes);
    w->Exibe_remessa(QString::number(reaberta));
    // Removes the callback, so the later boxes of this test no longer run it.
    r.aoMostrar({});
    // The one reopening is the other station's; the Yes given here must not add a second.
    EXPECT_EQ(movimentos(reaberta, "D"), 1);
    EXPECT_EQ(r.ultima().texto, mudou(reaberta, "reaberta"));
    EXPECT_EQ(w->lbl_situacao->text(), "REABERTO");

    for (bool arquiva : {true, false}) {
        const qint32 n = GravaGuiaRemessa(req(), guia({1}));
        w->Verifica_Num_Remessa(QString::number(n));
        ASSERT_EQ(w->lbl_situacao->text(), "ABERTO");
        // The window still says ABERTO after this, so both the archive and the movement below
        // start from an outdated screen.
        ArquivaGuia(outra.req(), n, "", "", "OUTRO");
        r.limpa();
        if (arquiva) {
            r.responde(caixa::Yes);
            w->CmdArquivar_Click();
        } else {
            // The boxes hold a movement that would be accepted on an open guide, R after E. Only
            // the archiving done elsewhere can be the reason for the refusal.
            w->cmbDepOrigem->setCurrentText("FINANCEIRO");
            w->cmbDepDestino->setCurrentText("PROTOCOLO");
            w->CmbStatus->setCurrentText("RECEBIDO");
            r.responde(caixa::No);
            w->CmdTramitar_Click();
        }
        EXPECT_EQ(r.ultima().texto, mudou(n, "baixada")) << arquiva;
        EXPECT_FALSE(r.textos().contains(u8(" Remessa Baixada com sucesso!")));
        // The single B is the one written by the other station.
        EXPECT_EQ(movimentos(n, "B"), 1);
        EXPECT_EQ(movimentos(n, "R"), 0);
        EXPECT_EQ(req().scalar("SELECT Movimento FROM Tramitacao_Remessa WHERE cod_remessa = ?", {n}).toString(), "B");
    }
}

// A request saved without name, check digit or type description is carried
// with empty texts and 0, not left out of the guide.
TEST_F(Remessa, ARequestWithoutNameOrSubjectIsCarriedWithEmptyTexts)
{
    // The type is stored without a description and the request below without name or check digit,
    // so what the guide copies from them is missing at the source.
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 11}, {"tipo", 2}});
    insere(req(), "Requerimento", {{"num_requerimento", 4}, {"data_ref_requerimento", "202501"}, {"situacao", 0},
                                   {"tipo_requerimento", 11}, {"cod_ligacao", 77}});
    const qint32 n = GravaGuiaRemessa(req(), guia({4}));
    const db::Rows r = req().query("SELECT Num_requerimento, dv_requerimento, nome_requerente, assunto FROM "
                                   "Tramitacao_GuiaRemessa WHERE cod_remessa = ?",
                                   {n});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("Num_requerimento"), 4);
    EXPECT_EQ(r[0].integer("dv_requerimento"), 0);
    EXPECT_FALSE(r[0].isNull("nome_requerente") || r[0].isNull("assunto"));
    EXPECT_EQ(r[0].text("nome_requerente") + r[0].text("assunto"), "");
}

TEST_F(Remessa, TheOpenListAndTheNameSearchOfferOnlyOpenStates)
{
    req().exec("DELETE FROM Requerimento");
    // Sixteen states, one request for each, with the state written into the name so that the
    // result shows which ones passed.
    const int estados[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 90, 91, 92, 93, 95, 96, 97};
    int n = 0;
    for (int s : estados) {
        ++n;
        requerimento(n, s, QString("NOME %1").arg(s), 1 + n);
    }
    QStringList abertos;
    for (const RequerimentoGuia &r : RequerimentosEmAberto(req()))
        abertos << r.nome;
    // Eight are open: 0 to 3, 90, 95, 96 and 97. They come back in the reverse of the order in
    // which they were stored.
    EXPECT_EQ(abertos, QStringList({"NOME 97", "NOME 96", "NOME 95", "NOME 90", "NOME 3", "NOME 2", "NOME 1", "NOME 0"}));
    EXPECT_EQ(BuscaNomeRequerimento(req(), "nome").size(), 8);
    // Of the names beginning with "NOME 9", 90, 95, 96 and 97 are open; 91, 92 and 93 are left
    // out, hence 4.
    EXPECT_EQ(BuscaNomeRequerimento(req(), "NOME 9").size(), 4);
    // The percent sign is searched as typed, and no name has one.
    EXPECT_EQ(BuscaNomeRequerimento(req(), "NOME%").size(), 0);
    // Any state by its twelve digits.
    EXPECT_EQ(BuscaRequerimento(req(), *ChaveDeDigitos("000005012025")).size(), 1);
    // Leading zeros may be left out: the last six digits are month and year, the rest the number,
    // so 5012025 is request 5 of 01/2025. That request has state 4, which the name search does not
    // offer.
    const RequerimentoGuia r = BuscaRequerimento(req(), *ChaveDeDigitos("5012025")).first();
    EXPECT_EQ(LinhaRequerimento(r), "000005012025-5 - NOME 4                    - ASSUNTO: LIGACAO DE AGUA");
    EXPECT_EQ(LinhaNome(r), "000005012025-5 - NOME 4");
}

TEST_F(Remessa, TheSearchBoxAddsRequestsOnceAndOnlyOnceAnOptionIsChosen)
{
    auto *w = abre();
    w->CmdNovaGuia_Click();
    caixa::Roteiro r;
    w->CmbBusca->setText("000001012025");
    // With no option chosen, Enter and the double click both do nothing, and no message appears
    // either.
    w->CmbBusca_Enter();
    w->CmbBusca_DblClick();
    EXPECT_EQ(w->List_Requerimentos->count(), 0);
    EXPECT_EQ(r.quantas(), 0);
    w->OptLista_em_aberto->setChecked(true);
    // setChecked does not run the click handler, so it is called directly; it is what fills the
    // box with the open requests.
    w->OptLista_em_aberto_Click();
    ASSERT_EQ(w->CmbBusca->count(), 3);
    w->CmbBusca->setCurrentIndex(1); // JOSE SANTOS: the list is latest first
    w->CmbBusca_DblClick();
    ASSERT_EQ(w->List_Requerimentos->count(), 1);
    // The request number travels in the item's UserRole, apart from the text shown.
    EXPECT_EQ(w->List_Requerimentos->item(0)->data(Qt::UserRole).toInt(), 2);
    w->OptNum_requerimento->setChecked(true);
    // The short form of request 2, already in the guide's list. The repeat is recognised although
    // it arrives by another option and in another form.
    w->CmbBusca->setText("2012025");
    w->CmbBusca_Enter();
    EXPECT_EQ(r.ultima().texto, u8("Este requerimento já foi adicionado!!! "));
    EXPECT_EQ(w->List_Requerimentos->count(), 1);
    w->OptNome->setChecked(true);
    w->OptNome_Click();
    w->CmbBusca->setText("maria");
    w->CmbBusca_Enter();
    // Both MARIA DA SILVA and MARIANA COSTA begin with "maria", whatever the case.
    EXPECT_EQ(w->CmbBusca->count(), 2);
    // A future movement date is refused on leaving the box.
    w->mskDataTramite->setText(QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
    w->mskDataTramite_LostFocus();
    EXPECT_EQ(r.ultima().texto, u8("Data maior que atual...!"));
    EXPECT_EQ(w->mskDataTramite->text(), "//");
}

TEST_F(Remessa, TheConsultationsCallShowsTheGuideAndAnUnknownNumberChangesNothing)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    const qint32 n = GravaGuiaRemessa(req(), guia({1, 2}));
    // The caller may pass the plain number or the padded one; both must lead to the same guide.
    for (const QString &t : {QString::number(n), QString("%1").arg(n, 6, 10, QChar('0'))}) {
        ASSERT_TRUE(rq::executaAcaoValor("frmTramitacao_GuiadeRemessa", t));
        auto *w = frmTramitacao_GuiadeRemessa::aberta();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->guiaAtual(), n);
        EXPECT_EQ(w->txtNum_remessa->text(), QString("%1").arg(n, 6, 10, QChar('0')));
        EXPECT_EQ(w->List_Requerimentos->count(), 2);
        // A shown guide has its own requests listed and selected.
        EXPECT_EQ(w->List_Requerimentos->selectedItems().size(), 2);
    }
    auto *w = frmTramitacao_GuiadeRemessa::aberta();
    const QString antes = w->txtNum_remessa->text();
    w->Exibe_remessa("999");
    // The number box keeps the earlier text, but the window no longer stands on that guide: list
    // and situation are empty and guiaAtual() is 0.
    EXPECT_EQ(w->txtNum_remessa->text(), antes);
    EXPECT_EQ(w->List_Requerimentos->count(), 0);
    EXPECT_EQ(w->lbl_situacao->text(), "");
    EXPECT_EQ(w->guiaAtual(), 0);
    // Localizar's box: not a number is a notice.
    r.respondeTexto("abc");
    w->CmdLocalizar_Click();
    EXPECT_EQ(r.ultima().texto, u8("Número de remessa inválido. Verifique...!"));
    // Still the one guide stored at the start, so neither the unknown number nor the invalid text
    // created another.
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Remessa"), 1);
}

TEST_F(Remessa, AShownGuideMovesOnceItsStatusAlternates)
{
    caixa::Roteiro r;
    const qint32 n = GravaGuiaRemessa(req(), guia({1}));
    auto *w = abre();
    w->Verifica_Num_Remessa(QString::number(n));
    w->cmbDepOrigem->setCurrentText("FINANCEIRO");
    w->cmbDepDestino->setCurrentText("PROTOCOLO");
    // The guide was created as sent, so a second ENVIADO must be refused before RECEBIDO is tried
    // with the same departments.
    w->CmbStatus->setCurrentText("ENVIADO");
    w->CmdTramitar_Click();
    EXPECT_EQ(r.ultima().texto, u8("Remessa com status de ENVIADO!!!, é preciso receber primeiro para poder tramitar novamente."));
    w->CmbStatus->setCurrentText("RECEBIDO");
    r.responde(caixa::No); // no print
    w->CmdTramitar_Click();
    EXPECT_EQ(r.ultima().texto, u8("Deseja imprimir a tramitação ?\n"));
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ?", {n}), 2);
    // Zero means that no guide is current: after a movement it has to be shown again before the
    // next one.
    EXPECT_EQ(w->guiaAtual(), 0); // back at rest
    // A click on a movement copies it into the boxes.
    ASSERT_EQ(w->lstTramites->count(), 2);
    // Origin and status are emptied, so the values found afterwards can only have come from the
    // click.
    w->cmbDepOrigem->setCurrentIndex(-1);
    w->CmbStatus->setCurrentIndex(-1);
    w->lstTramites_Click(w->lstTramites->item(0));
    EXPECT_EQ(w->cmbDepOrigem->currentText(), "PROTOCOLO");
    EXPECT_EQ(w->cmbDepDestino->currentText(), "FINANCEIRO");
    EXPECT_EQ(w->CmbStatus->currentText(), "ENVIADO");
}

TEST_F(Remessa, TheGuideAndItsHistoryPrint)
{
    caixa::Roteiro r;
    const qint32 n = GravaGuiaRemessa(req(), guia({1, 3}));
    // A second movement by another operator, so the history has two entries and a name that only
    // the second can supply.
    Tramita(req(), n, "FINANCEIRO", "PROTOCOLO", 'R', "OPERADOR02");
    auto *w = abre();
    w->Verifica_Num_Remessa(QString::number(n));
    // Two answers, queued in the order in which the double click asks for them.
    r.responde(caixa::Yes).responde(caixa::Yes);
    w->lstTramites_DblClick(w->lstTramites->item(0));
    const QString guia = w->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(guia.contains(QString("Guia de remessa nº %1").arg(n, 6, 10, QChar('0')))) << guia.toStdString();
    // Requests 1 and 3 appear with their check digits and names, and the total is 2, the number of
    // lines in this guide.
    for (const char *t : {"000001012025-1", "MARIA DA SILVA", "000003012025-3", "MARIANA COSTA", "LIGACAO DE AGUA",
                          "Total de requerimentos: 2"})
        EXPECT_TRUE(guia.contains(t)) << t << "\n" << guia.toStdString();
    EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join("; ").toStdString();
    // The guide is shown again before its history is printed, so the print has a current guide to
    // work on.
    w->Verifica_Num_Remessa(QString::number(n));
    r.responde(caixa::Yes);
    w->cmdImprime_Historico_Click();
    const QString hist = w->RptPrint.ultimoDocumento().texto();
    for (const char *t : {"ENVIADO", "RECEBIDO", "PROTOCOLO", "FINANCEIRO", "OPERADOR02", "Total de trâmites: 2"})
        EXPECT_TRUE(hist.contains(u8(t))) << t << "\n" << hist.toStdString();
    EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join("; ").toStdString();
}

} // namespace
} // namespace rqtest
