/*
 * Exercises the protocol register from the form down to the stored rows: numbering, audit,
 * required boxes, idle time-out and the hold on a row being edited. The usual path is mostra,
 * which looks up a number or, with an empty one, starts a new protocol; then preenche or a change
 * to one box; then CmdAtualizar_Click, which saves and asks whether to print the card. Answers to
 * message boxes are queued in a caixa::Roteiro before the click that raises them. The counter
 * starts at 10, so the first protocol saved is number 11, and audit rows are counted by operation,
 * 315 for a new protocol and 316 for a changed column.
 */
#include "protocolo_teste.h"

#include "documents/protocol/frmprotocolo.h"
#include "documents/registra.h"

#include "common/caixa.h"
#include "platform/db/reserva.h"
#include "harness/duas_estacoes.h"
#include "harness/reserva_lapsa.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <thread>

using namespace rq::documentos;

namespace rqtest {
namespace {

class Protocolo : public ProtocoloTeste {
protected:
    FrmProtocolo *abre()
    {
        auto *w = new FrmProtocolo;
        rq::mostraJanela(w);
        return w;
    }
    // The cast is unchecked and holds because the fixture's factory hands out RelogioManual
    // timers; the form must therefore be opened after SetUp has installed that factory.
    static RelogioManual *relogio(FrmProtocolo *w) { return static_cast<RelogioManual *>(w->TimeOut); }
    // Types a number and leaves the box.
    static void mostra(FrmProtocolo *w, const QString &digitos)
    {
        w->MskNum_Protocolo->setText(digitos);
        // setText moves no focus, so the handler that looks the number up is called directly.
        w->MskNum_Protocolo_LostFocus();
    }
    // Fills all eight boxes with valid values, so a test can spoil one of them and know that
    // nothing else stops the save. It comes after mostra(w, ""), which puts the form on a new
    // protocol.
    static void preenche(FrmProtocolo *w)
    {
        w->mskData_recebimento->setText("10/01/2025");
        w->txtLocalidade->setText("CENTRO");
        w->TxtRemetente->setText("CAMARA MUNICIPAL");
        w->TxtEspecie->setText("OFICIO");
        w->TxtRoteiro->setText("R1");
        w->Txtprefixo_num->setText("OF-1");
        w->mskData_correspondencia->setText("08/01/2025");
        w->TxtAssunto->setText("PEDIDO");
    }
};

TEST_F(Protocolo, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers)
{
    qint32 numeros[2] = {0, 0};
    QString erros[2];
    // Each thread opens its own connection, as two workstations would. Exceptions are kept as text
    // because one that left a std::thread would end the whole test program.
    auto grava = [&](int i) {
        try {
            db::Connection c(params, "REQUERIM", "CONTAS");
            c.open();
            numeros[i] = GravaProtocolo(c, 2025, dados(QString("REMETENTE %1").arg(i)), autor());
        } catch (const std::exception &e) {
            erros[i] = e.what();
        }
    };
    std::thread a(grava, 0), b(grava, 1);
    a.join();
    b.join();
    EXPECT_EQ(erros[0] + erros[1], "");
    // Either thread may win, so only the pair is fixed: from a counter at 10 the lower number is
    // 11 and the higher 12. A number read outside the save's protection would show up as 11 twice
    // or as an error.
    EXPECT_EQ(qMin(numeros[0], numeros[1]), 11);
    EXPECT_EQ(qMax(numeros[0], numeros[1]), 12);
    EXPECT_EQ(contador(), 12);
    EXPECT_EQ(auditorias(315), 2);
    // The audit names the protocol by six padded digits and the year, so number 11 is looked for
    // as 000011/2025.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE operacao = 315 AND Auditoria = '000011/2025'").toInt(), 1);
}

TEST_F(Protocolo, AClosingOfDecemberNumbersInTheNextYearAndTheCounterRunsOnAcrossYears)
{
    // The reference month is the one after the last closing: 202412 rolls over to 202501, not to
    // 202413. A blank closing gives an empty month.
    EXPECT_EQ(MesReferenciaProtocolo("202412"), "202501");
    EXPECT_EQ(MesReferenciaProtocolo(" "), "");
    caixa::Roteiro r;
    r.responde(caixa::No); // no card
    FrmProtocolo *w = abre();
    // The year of a new protocol comes from this month, which is why the row saved below is found
    // under 2025.
    EXPECT_EQ(w->mesReferencia(), "202501");
    mostra(w, "");
    preenche(w);
    w->CmdAtualizar_Click();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo WHERE num_protocolo = 11 AND ano_protocolo = 2025").toInt(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Número do protocolo: 000011/2025\n\nDeseja imprimir o cartão de protocolo?"));
    // The first protocol of 2026 continues the sequence.
    EXPECT_EQ(GravaProtocolo(req(), 2026, dados(), autor()), 12);
    EXPECT_EQ(contador(), 12);
}

TEST_F(Protocolo, ARefusedSaveLeavesTheCounterAndTheAuditUntouched)
{
    // Each case breaks the stored data in its own way before the save. With the counter at 10 the
    // next number is 11, so a stored 11/2025 collides; 999999 plus one is 1000000, a seventh digit
    // that the number's layout has no room for.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        const char *mensagem;
    } casos[] = {
        {"duplicate", [&] { protocolo(11, 2025, "OUTRO", dia(3, 1, 2025)); }, "Protocolo já cadastrado...!"},
        {"no counter", [&] { req().exec("DELETE FROM UltNum_Protocolo"); },
         "Atenção...! Erro na busca do último número do protocolo. Verifique...!"},
        {"past six digits", [&] { req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 999999"); },
         "O último número do protocolo (1000000) passou de seis dígitos e não cabe no número do protocolo. Verifique...!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        // Both counts are taken after prepara, which may itself change the counter or add a row;
        // only what the save does is measured.
        const int antes = contador();
        const int linhas = req().scalar("SELECT COUNT(*) FROM Protocolo").toInt();
        try {
            GravaProtocolo(req(), 2025, dados(), autor());
            // Reached only if the save went through, which would otherwise pass unnoticed because
            // nothing was thrown.
            ADD_FAILURE() << "saved";
        } catch (const RecusaProtocolo &r) {
            EXPECT_EQ(r.texto, u8(c.mensagem));
        }
        EXPECT_EQ(contador(), antes);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo").toInt(), linhas);
        EXPECT_EQ(auditorias(315), 0);
        // Puts the rows and the counter back to 10, since the next case expects 11 to be the
        // number tried.
        req().exec("DELETE FROM Protocolo");
        req().exec("DELETE FROM UltNum_Protocolo");
        insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 10}});
    }
}

TEST_F(Protocolo, EachChangedColumnWritesOneAuditRowAndAnUnchangedSaveNone)
{
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    // The box is picked through a function of the form because this table is built before the form
    // is opened. The old values are the ones the fixture's row was stored with, dates written as
    // the screen shows them.
    struct Caso {
        const char *campo;
        std::function<QLineEdit *(FrmProtocolo *)> caixa;
        const char *novo;
        const char *antigo;
    } casos[] = {
        {"data_recebimento", [](FrmProtocolo *w) { return w->mskData_recebimento; }, "04/01/2025", "03/01/2025"},
        {"Localidade", [](FrmProtocolo *w) { return w->txtLocalidade; }, "NORTE", "CENTRO"},
        {"remetente", [](FrmProtocolo *w) { return w->TxtRemetente; }, "PREFEITURA", "CAMARA MUNICIPAL"},
        {"especie", [](FrmProtocolo *w) { return w->TxtEspecie; }, "CARTA", "OFICIO"},
        {"roteiro", [](FrmProtocolo *w) { return w->TxtRoteiro; }, "R2", "R1"},
        {"Prefixo_num", [](FrmProtocolo *w) { return w->Txtprefixo_num; }, "P2", "P1"},
        {"data_correspondencia", [](FrmProtocolo *w) { return w->mskData_correspondencia; }, "05/01/2025", "02/01/2025"},
        {"assunto", [](FrmProtocolo *w) { return w->TxtAssunto; }, "OUTRO ASSUNTO", "PEDIDO DE INFORMACAO"},
    };
    FrmProtocolo *w = abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        // Besides the row checked here, the save that restores the old value at the end of a pass
        // also writes an audit row; without this delete the next case would count it too.
        contas().exec("DELETE FROM Auditoria");
        caixa::Roteiro r;
        r.responde(caixa::No);
        // Ten digits are the padded number and the year: 000015 and 2025.
        mostra(w, "0000152025");
        // The caption tells an update from a new protocol. If the lookup had failed, the save
        // below would not be testing a change at all.
        ASSERT_EQ(w->CmdAtualizar->text(), u8("A&tualizar"));
        QLineEdit *b = c.caixa(w);
        const QString antes = b->text();
        b->setText(c.novo);
        w->CmdAtualizar_Click();
        const db::Rows a = contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria FROM Auditoria "
                                          "WHERE operacao = 316");
        // Exactly one row: the seven boxes left alone must not be audited, although the save
        // covers all eight.
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a[0].text("AltCad_CampoModif"), c.campo);
        EXPECT_EQ(a[0].text("AltCad_Antigo"), u8(c.antigo));
        EXPECT_EQ(a[0].text("AltCad_Novo"), u8(c.novo));
        EXPECT_EQ(a[0].text("Auditoria"), "000015/2025");
        EXPECT_EQ(r.quantas(), 1); // the card question
        // Back as it was, for the next case.
        mostra(w, "0000152025");
        // The protocol is shown again first, because the save just made ended the edit.
        c.caixa(w)->setText(antes);
        r.responde(caixa::No);
        w->CmdAtualizar_Click();
    }
    contas().exec("DELETE FROM Auditoria");
    caixa::Roteiro r;
    r.responde(caixa::No);
    mostra(w, "0000152025");
    // Nothing was changed after showing, so the save goes through without a 316 row and still asks
    // about the card.
    w->CmdAtualizar_Click();
    EXPECT_EQ(auditorias(316), 0);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().titulo, u8("Controle de Impressão"));
}

TEST_F(Protocolo, ASaveWithAnEmptyRequiredBoxIsRefusedNamingIt)
{
    // The order of this table matters beyond the loop: the date checks further down take their
    // messages from entries 0 and 4.
    struct Caso {
        std::function<QLineEdit *(FrmProtocolo *)> caixa;
        const char *mensagem;
    } casos[] = {
        {[](FrmProtocolo *w) { return w->mskData_recebimento; }, "É necessário informar a data de recebimento. Verifique...!"},
        {[](FrmProtocolo *w) { return w->txtLocalidade; }, "É necessário informar a localidade da correspondência. Verifique...!"},
        {[](FrmProtocolo *w) { return w->TxtRemetente; }, "É necessário informar o remetente. Verifique...!"},
        {[](FrmProtocolo *w) { return w->TxtEspecie; }, "É necessário informar a espécie do protocolo. Verifique...!"},
        {[](FrmProtocolo *w) { return w->mskData_correspondencia; }, "É necessário informar a data da correspondência. Verifique...!"},
        {[](FrmProtocolo *w) { return w->TxtAssunto; }, "É necessário informar o assunto. Verifique...!"},
    };
    FrmProtocolo *w = abre();
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        mostra(w, "");
        preenche(w);
        // Spaces alone count as empty. The other boxes are valid, so the message must name this
        // one.
        c.caixa(w)->setText("   ");
        w->CmdAtualizar_Click();
        // One box only: the refusal ends the save, and the card question does not follow.
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    }
    // A date typed in part, or one no calendar has, saved without leaving
    // its box (Alt+N) is no date either.
    for (const char *data : {"12/01/20", "31/02/2025", "1/01/2025"})
        for (auto *caixaData : {w->mskData_recebimento, w->mskData_correspondencia}) {
            caixa::Roteiro r;
            mostra(w, "");
            preenche(w);
            // Data_LostFocus is not called here, so the save itself has to judge the text. The
            // three samples are a year cut short, a 31st of February and a day of one digit.
            caixaData->setText(data);
            w->CmdAtualizar_Click();
            ASSERT_EQ(r.quantas(), 1) << data;
            EXPECT_EQ(r.ultima().texto, u8(caixaData == w->mskData_recebimento ? casos[0].mensagem : casos[4].mensagem))
                << data;
            // Still 10 after every refusal, so a refused save uses up no number and the successful
            // one below gets 11.
            EXPECT_EQ(contador(), 10) << data;
        }
    // Route and prefix may stay empty.
    caixa::Roteiro r;
    r.responde(caixa::No);
    mostra(w, "");
    preenche(w);
    w->TxtRoteiro->clear();
    w->Txtprefixo_num->clear();
    w->CmdAtualizar_Click();
    EXPECT_EQ(contador(), 11);
    // A date box that holds no date is emptied when left.
    caixa::Roteiro r2;
    w->mskData_recebimento->setText("31/02/2025");
    w->Data_LostFocus(w->mskData_recebimento);
    EXPECT_EQ(r2.ultima().texto, u8("Data inválida...!"));
    // "//" is what the date box holds when it is empty.
    EXPECT_EQ(w->mskData_recebimento->text(), "//");
    w->TxtRemetente->setText(u8("câmara"));
    w->Texto_LostFocus(w->TxtRemetente);
    // Leaving a text box turns its content to capitals and keeps the accent: câmara becomes
    // CÂMARA, not CAMARA.
    EXPECT_EQ(w->TxtRemetente->text(), u8("CÂMARA"));
}

TEST_F(Protocolo, SixDigitsTypedShowTheNumberOfThatYear)
{
    protocolo(12, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    FrmProtocolo *w = abre();
    // With six digits the last four are the year and the rest the number: 122025 is 12 of 2025,
    // then padded to 000012/2025.
    mostra(w, "122025");
    EXPECT_EQ(w->MskNum_Protocolo->text(), "000012/2025");
    EXPECT_EQ(w->TxtRemetente->text(), "CAMARA MUNICIPAL");
    EXPECT_EQ(w->mskData_recebimento->text(), "03/01/2025");
    EXPECT_TRUE(w->editando());
    caixa::Roteiro r;
    mostra(w, "132025");
    EXPECT_EQ(r.ultima().texto, u8("Núm. protocolo não cadastrado. Verifique...!"));
    // 13/2025 is not stored. The edit of number 12 must end as well, or a save would write to a
    // protocol the number box no longer names.
    EXPECT_FALSE(w->editando());
}

TEST_F(Protocolo, TheTimeOutEndsTheEditAndFreesTheRowForAnotherWorkstation)
{
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    FrmProtocolo *w = abre();
    mostra(w, "0000152025");
    ASSERT_TRUE(relogio(w)->ligado());
    // Typing, not showing, is what takes the hold on the row. Real key events are sent so that the
    // form meets the edit as it would from a clerk.
    QTest::keyClicks(w->TxtAssunto, "X");
    auto outra = outraConexao("REQUERIM", "CONTAS");
    db::Reserva alheia(*outra);
    // The other connection is refused while the form holds the row; the same request succeeding
    // later is the proof that the hold was given up.
    EXPECT_THROW(alheia.segura("Protocolo", "num_protocolo = 15"), db::Error);
    caixa::Roteiro r;
    // Fires the idle timer by hand, in place of waiting for the time set by the fixture.
    relogio(w)->dispara();
    EXPECT_FALSE(w->CmdAtualizar->isEnabled());
    EXPECT_FALSE(relogio(w)->ligado());
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_EQ(w->TxtRemetente->text(), "CAMARA MUNICIPAL"); // the boxes keep their contents
    EXPECT_TRUE(alheia.segura("Protocolo", "num_protocolo = 15"));
    // Given back so that the form can take the row again in the next part.
    alheia.libera();
    // Consulta ends an edit the same way.
    mostra(w, "0000152025");
    QTest::keyClicks(w->TxtAssunto, "X");
    w->cmdconsulta_Click();
    // This hold is kept to the end of the test, which makes the form the one that finds the row
    // taken.
    EXPECT_TRUE(alheia.segura("Protocolo", "num_protocolo = 15"));
    // Held by another, the protocol is shown, and the edit is refused as
    // locked with the box left as shown.
    caixa::Roteiro r2;
    r2.responde(caixa::Cancel);
    mostra(w, "0000152025");
    EXPECT_TRUE(w->editando());
    // Showing a protocol asks for no hold, so a row held elsewhere raises no box yet. The first
    // key does.
    EXPECT_EQ(r2.quantas(), 0);
    QTest::keyClicks(w->TxtAssunto, "X");
    ASSERT_GE(r2.quantas(), 1);
    EXPECT_TRUE(r2.caixas().first().texto.contains("bloqueado", Qt::CaseInsensitive)) << r2.caixas().first().texto.toStdString();
    // The typed X is taken back, so the screen does not suggest a change that cannot be saved.
    EXPECT_EQ(w->TxtAssunto->text(), "PEDIDO DE INFORMACAO");
}

// A protocol only shown holds nothing: another workstation saves it at
// once; the edit then starts from what is stored, keeping what the clerk
// changed, and holds the row until it ends.
TEST_F(Protocolo, AShownProtocolHoldsNothingUntilTheClerkEdits)
{
    // Zero turns the idle time-out off, so the edit here ends by the save and not by a timer.
    rq::estado().TimeOut_Telas = 0;
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    FrmProtocolo *w = abre();
    mostra(w, "0000152025");
    ASSERT_TRUE(w->editando());
    auto outra = outraConexao("REQUERIM", "CONTAS");
    rq::documentos::DadosProtocolo d = dados("PREFEITURA");
    // The values from here to the subject repeat what the stored row holds, because dados() has
    // others for them. The sender is then the only column that this save changes.
    d.recebimento = QDate(2025, 1, 3);
    d.localidade = "CENTRO";
    d.prefixo = "P1";
    d.correspondencia = QDate(2025, 1, 2);
    d.assunto = "PEDIDO DE INFORMACAO";
    EXPECT_EQ(rq::documentos::AtualizaProtocolo(*outra, 15, 2025, d, autor()), 1);
    // The screen still has the old sender: a shown protocol is not refreshed until the clerk edits
    // it.
    EXPECT_EQ(w->TxtRemetente->text(), "CAMARA MUNICIPAL");

    QTest::keyClicks(w->TxtAssunto, " URGENTE");
    // The first key takes the hold and reads the row again, which brings in the other station's
    // sender; the text typed into the subject survives that reading.
    EXPECT_EQ(w->TxtRemetente->text(), "PREFEITURA");
    EXPECT_EQ(w->TxtAssunto->text(), "PEDIDO DE INFORMACAO URGENTE");
    db::Reserva alheia(*outra);
    EXPECT_THROW(alheia.segura("Protocolo", "num_protocolo = 15"), db::Error);
    caixa::Roteiro r;
    r.responde(caixa::No);
    w->CmdAtualizar_Click();
    const db::Row p = req().query("SELECT Remetente, Assunto FROM Protocolo WHERE num_protocolo = 15").front();
    EXPECT_EQ(p.text("Remetente"), "PREFEITURA");
    EXPECT_EQ(p.text("Assunto"), "PEDIDO DE INFORMACAO URGENTE");
    // Saving ends the edit and releases the row, so the other station can now hold it.
    EXPECT_TRUE(alheia.segura("Protocolo", "num_protocolo = 15"));
}

// A clerk's hold lapses unseen (his program stopped past the lease's life)
// and another workstation saves a new sender meanwhile: the clerk's save,
// which writes all eight boxes, never undoes it without a word. Once his
// program runs again he is told at once and the screen shows the protocol
// as stored now; a save before that is refused naming the field, nothing
// written, and the screen keeps the protocol as stored now.
TEST_F(Protocolo, ALapsedHoldNeverUndoesAnotherWorkstationsSender)
{
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    FrmProtocolo *w = abre();
    const QString sql = "SELECT Remetente, Assunto FROM Protocolo WHERE num_protocolo = 15";
    // Both passes share one stored protocol. They differ in whether the form gets the chance to
    // notice the lost hold before the clerk presses save.
    for (const bool avisada : {true, false}) {
        SCOPED_TRACE(avisada ? "told when its program runs again" : "saved before it is told");
        // The first pass leaves PREFEITURA and the longer subject behind; the second needs the
        // original values again to tell what was overwritten.
        req().exec("UPDATE Protocolo SET Remetente = 'CAMARA MUNICIPAL', Assunto = 'PEDIDO DE INFORMACAO'");
        VidaCurta vida;
        caixa::Roteiro r;
        r.responde(caixa::No); // no card
        mostra(w, "0000152025");
        QTest::keyClicks(w->TxtAssunto, " URGENTE");
        {
            // This block is the other workstation's whole visit: it takes the row after the lapse,
            // changes the sender alone and releases the row, all before the clerk's form does
            // anything more.
            SegundaEstacao b(params);
            db::Reserva dela(b.req());
            ASSERT_TRUE(tomaAposLapso(dela, "Protocolo", "num_protocolo = 15"));
            DadosProtocolo d = dados("PREFEITURA");
            d.recebimento = QDate(2025, 1, 3);
            d.prefixo = "P1";
            d.roteiro = "R1";
            d.correspondencia = QDate(2025, 1, 2);
            d.assunto = "PEDIDO DE INFORMACAO";
            // The station's own hold is passed along, so the update is made under it.
            ASSERT_EQ(AtualizaProtocolo(b.req(), 15, 2025, d, autor(), &dela), 1);
            dela.libera();
        }
        if (avisada) {
            // qWait runs the event loop, without which no timer of the form could fire.
            QTest::qWait(1500); // the hold's next tick
            ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
            EXPECT_TRUE(r.ultima().texto.contains("reserva")) << r.ultima().texto.toStdString();
            EXPECT_TRUE(r.ultima().texto.contains("recarregada")) << r.ultima().texto.toStdString();
            EXPECT_EQ(w->TxtRemetente->text(), "PREFEITURA");
            r.limpa();
            // Typed a second time because the reload dropped the first. If it had been kept, the
            // stored subject would end in URGENTE twice.
            QTest::keyClicks(w->TxtAssunto, " URGENTE");
            r.responde(caixa::No);
            w->CmdAtualizar_Click();
            const db::Row p = req().query(sql).front();
            EXPECT_EQ(p.text("Remetente"), "PREFEITURA") << r.textos().join("|").toStdString();
            EXPECT_EQ(p.text("Assunto"), "PEDIDO DE INFORMACAO URGENTE");
        } else {
            r.limpa();
            // No wait comes before this click, so the save is the first to find the hold gone and
            // must compare with what is stored.
            w->CmdAtualizar_Click();
            ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
            EXPECT_TRUE(r.ultima().texto.contains("\"remetente\"", Qt::CaseInsensitive)) << r.ultima().texto.toStdString();
            const db::Row p = req().query(sql).front();
            EXPECT_EQ(p.text("Remetente"), "PREFEITURA");
            // The subject is unchanged too: the refusal covers the whole save, not just the field
            // in conflict.
            EXPECT_EQ(p.text("Assunto"), "PEDIDO DE INFORMACAO");
            EXPECT_EQ(w->TxtRemetente->text(), "PREFEITURA");
            EXPECT_EQ(w->TxtAssunto->text(), "PEDIDO DE INFORMACAO");
            EXPECT_TRUE(w->editando());
        }
    }
}

TEST_F(Protocolo, WithTheTimeOutOffConsultaIsHiddenAndTheEditNeverExpires)
{
    rq::estado().TimeOut_Telas = 0;
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    FrmProtocolo *w = abre();
    // Lets pending layout work finish, since the checks below read button positions.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->CmdConsulta->isVisible());
    EXPECT_LT(w->CmdLocalizar->y(), w->CmdListagem->y());
    // With Consulta hidden, Localizar moves up to within 12 pixels of the bottom of Atualizar,
    // leaving no gap where the hidden button was.
    EXPECT_LE(w->CmdLocalizar->y(), w->CmdAtualizar->y() + w->CmdAtualizar->height() + 12);
    mostra(w, "0000152025");
    EXPECT_FALSE(relogio(w)->ligado());
    EXPECT_TRUE(w->editando());
}

TEST_F(Protocolo, WithoutAClosingMonthNewProtocolsAreRefusedAndShownOnesStayEditable)
{
    // Done before the form opens, because the form reads the closing as it opens and gives its
    // notice then.
    contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = NULL");
    protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025));
    caixa::Roteiro r;
    FrmProtocolo *w = abre();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Data do último fechamento não cadastrado. Verifique..!"));
    mostra(w, "");
    preenche(w);
    w->CmdAtualizar_Click();
    EXPECT_EQ(r.ultima().texto, u8("Data do último fechamento não cadastrado. Verifique..!"));
    // The refusal comes before a number is taken.
    EXPECT_EQ(contador(), 10);
    r.responde(caixa::No);
    // A stored protocol already has its year, so changing it needs no closing month.
    mostra(w, "0000152025");
    w->TxtEspecie->setText("CARTA");
    w->CmdAtualizar_Click();
    EXPECT_EQ(req().scalar("SELECT Especie FROM Protocolo WHERE num_protocolo = 15").toString(), "CARTA");
}

TEST_F(Protocolo, TheCardPrintsTheSavedProtocol)
{
    caixa::Roteiro r;
    // Yes to the card question sends the print; the text is then read from the form's own
    // RptPrint.
    r.responde(caixa::Yes);
    FrmProtocolo *w = abre();
    mostra(w, "");
    preenche(w);
    w->CmdAtualizar_Click();
    const QString texto = w->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Cartão de protocolo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("000011/2025")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("10/01/2025")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CAMARA MUNICIPAL")) << texto.toStdString();
    // A card can contain the right texts and still have raised warnings, so these are checked
    // apart and shown when there are some.
    EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join("; ").toStdString();
}

TEST_F(Protocolo, TheMenuEntryOpensTheRegister)
{
    // Comes before executaAcao, which finds the menu entry by the name bound here.
    rq::documentos::Registra();
    ASSERT_TRUE(rq::executaAcao("mnuProtocolo"));
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), "FrmProtocolo");
}

} // namespace
} // namespace rqtest
