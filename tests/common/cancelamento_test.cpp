/*
 * Runs Cancela_Requerimento against the test databases and checks what it leaves behind in
 * requests, work orders, slips, charge lines, reversals, audit and queued messages. A test inserts
 * its rows through the fixture, scripts the operator's answers in a caixa::Roteiro, makes the
 * call, and then reads back both the boxes shown and the rows. The script must exist before the
 * call, since the boxes take their answers from it. Later tests bring in a second connection or
 * thread to change or hold the same rows, and check that the cancellation refuses, waits or rolls
 * back without reversing a line twice.
 */
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "platform/db/dinheiro.h"
#include "regras_test.h"
#include "requests/common/guias_requerimento.h"
#include "harness/intercalacao.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace rq;
using namespace rqtest;

namespace {

// Reference period shared by the rows of these tests, as year then month. The notice to the
// customer turns it round: request 15 of 202403 appears there as 000015.032024.
const QString kRef = "202403";

} // namespace

// Fixture with one insert helper per table a cancellation touches. The helpers fix the columns
// that tie rows together (reference kRef, Tipo 5, connection 77, year 2024), so a test gives only
// what matters to it, and a slip and its lines meet through the same num and indice.
class Cancelamento : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202402");
    }
    // The queued notices of a request: kind, recipient, subject and text.
    QStringList avisos(qint32 num)
    {
        // Builds one string per notice with the parts joined by a bar. Phone and e-mail are
        // concatenated because the notices checked here fill only one of them, and a kind without
        // a subject shows as two bars in a row. The inner join leaves out a queued message that
        // has no content row.
        QStringList out;
        for (const db::Row &r : contas().query(
                 "SELECT m.TipoMensagem, m.Celular, m.Email, c.Assunto, c.ConteudoMsg FROM MensagemLog m "
                 "INNER JOIN MENSAGEMCONTEUDO c ON c.MensagemConteudoId = m.MensagemConteudoId "
                 "WHERE m.num_requerimento = ? AND m.Situacao = 0 ORDER BY m.TipoMensagem",
                 {num}))
            out << QStringList{r.text("TipoMensagem"), r.text("Celular") + r.text("Email"), r.text("Assunto"),
                               r.text("ConteudoMsg")}
                       .join("|");
        return out;
    }
    // The default note has a space at both ends on purpose: intacto compares it exactly, so even a
    // trim of the old note would show up as a change.
    void requerimento(qint32 num, int situacao, const QString &obs = " OBS ANTIGA ")
    {
        insere(req(), "Requerimento",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", kRef}, {"Situacao", situacao},
                {"Observacao", obs}, {"Cod_ligacao", 77}});
    }
    // One slip of the request. With the defaults it is unpaid and open; a paid one is given
    // situation B together with a payment date.
    void parcela(qint32 num, int indice, const char *valor, const char *sit = "0", const QVariant &pagto = {})
    {
        insere(req(), "Espelho_conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", kRef}, {"Tipo", 5}, {"Indice", indice},
                {"valor", valor}, {"situacao", sit}, {"Dt_pagto", pagto}});
    }
    // One charge line of slip indice. The tests choose the lines so that the open ones add up to
    // the slip, such as 25.00 and 5.00 for a slip of 30.00.
    void linha(qint32 num, int indice, int servico, const char *valor, const char *sit)
    {
        insere(req(), "Faturamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRef}, {"Tipo", 5}, {"Indice", indice},
                {"cod_servico", servico}, {"valor", valor}, {"dt_venc", dia(10, 4, 2024)}, {"complemento", "COMPL"},
                {"situacao", sit}});
    }
    // A work order with fixed year 2024 and check digit 3, so order 100 is written 000100.2024-3
    // in the messages. Passing "S" as supervisao puts it under supervision.
    void os(qint32 num, qint32 numOS, const char *supervisao = "N")
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", 2024}, {"dv_os", 3}, {"num_requerimento", num},
                {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"supervisao", supervisao}});
    }
    // A message still waiting in the queue (Situacao 0). A cancellation moves such rows to 3 and
    // queues its own notice instead.
    void pendente(qint32 num, int tipoMensagem, const char *celular, const char *email)
    {
        insere(contas(), "MensagemLog",
               {{"Cod_ligacao", 77}, {"num_requerimento", num}, {"Data_ref_requerimento", kRef}, {"Celular", celular},
                {"Email", email}, {"TipoMensagem", tipoMensagem}, {"Situacao", 0}, {"Data_proc", ""},
                {"DataHoraEnvio", hojeMais(-1)}, {"TipoLigacao", 0}, {"MensagemConteudoId", 0}, {"TipoDestinatario", 0}});
    }
    int situacao(qint32 num)
    {
        return req().scalar("SELECT Situacao FROM Requerimento WHERE Num_requerimento = ?", {num}).toInt();
    }
    QString observacao(qint32 num)
    {
        return req().scalar("SELECT Observacao FROM Requerimento WHERE Num_requerimento = ?", {num}).toString();
    }
    int auditorias() { return conta("SELECT COUNT(*) FROM auditoria"); }
    // Nothing of a cancellation remains.
    void intacto(qint32 num, int sit)
    {
        // Apart from the state and the note, the counts cover whole tables and not just request
        // num. It can therefore be called only while no request of the test has been cancelled or
        // reversed. The note must be the default one of requerimento.
        EXPECT_EQ(situacao(num), sit);
        EXPECT_EQ(observacao(num), " OBS ANTIGA ");
        EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS WHERE situacao = '2'"), 0);
        EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno"), 0);
        EXPECT_EQ(auditorias(), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM MensagemLog WHERE Situacao <> 0"), 0);
    }
};

// The full path with a clerk: a question about the supervised order, the reason, and the closing
// message. The call returns false although it succeeded, so the result has to be read from the
// rows and the last box; the true results in these tests come from calls inside the caller's
// transaction.
TEST_F(Cancelamento, InteractiveCancellationMarksRequestOrdersAndAudit)
{
    requerimento(15, 1);
    os(15, 100, "S");
    // This row in state 2 makes the supervision a matter of a question. Order 101 of the test on
    // collectors is also marked S but has no such row, and there the clerk is refused outright.
    insere(req(), "OS_SUPERVISAO", {{"indice", 1}, {"num_os", 100}, {"ano_os", 2024}, {"situacao", 2}});
    os(15, 101);
    caixa::Roteiro r;
    r.responde(caixa::Yes).respondeTexto("  falta de documentos ");
    EXPECT_FALSE(Cancela_Requerimento(15, kRef, false, "", false));
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.caixas()[0].texto,
              QString::fromUtf8("O requerimento solicitado para cancelamento, possui O.S de número 000100.2024-3 e está "
                                "em processo de SUPERVISÃO DE O.S, caso o cancelamento do requerimento seja realizado "
                                "as informações de supervisão para esta O.S serão excluídas.\r\rDeseja prosseguir?"));
    EXPECT_EQ(r.caixas()[1].tipo, "InputBox");
    EXPECT_EQ(r.caixas()[1].texto, "Informe o motivo:");
    EXPECT_EQ(r.caixas()[1].titulo, "Cancelar requerimento");
    EXPECT_EQ(r.ultima().texto, "Cancelamento realizado com sucesso.");
    EXPECT_EQ(situacao(15), 7);
    // The reason is trimmed and put in capitals, "  falta de documentos " becoming FALTA DE
    // DOCUMENTOS, and goes in front of the old note, which loses its trailing space.
    EXPECT_EQ(observacao(15), "(REQ. CANCELADO DIA: " + QDate::currentDate().toString("dd/MM/yyyy") +
                                  " - OPERADOR: OPERADOR T - MOTIVO: FALTA DE DOCUMENTOS) OBS ANTIGA");
    // Both orders are cancelled, and order 100 also drops from supervision S to N.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS WHERE situacao = '2' AND supervisao = 'N'"), 2);
    const db::Rows a = contas().query("SELECT * FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].integer("Operacao"), 301);
    EXPECT_EQ(a[0].integer("Cod_Ligacao"), 77);
    // The audit text is the request number padded to five digits, while the customer's notice pads
    // it to six.
    EXPECT_EQ(a[0].text("Auditoria"), "00015");
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MensagemLog"), 0); // nothing pending, no notice
}

TEST_F(Cancelamento, ARequestChangedElsewhereWhileTheClerkAnswersIsNotCancelled)
{
    requerimento(16, 1);
    auto outra = outraConexao("REQUERIM", "CONTAS", "OUTRA");
    caixa::Roteiro r;
    bool preso = false;
    // The other connection changes the state from 1 to 2 while the reason box is open, that is,
    // after the cancellation has read the request and before it writes. The same hook looks at the
    // transaction depth of both connections whenever a box appears.
    r.respondeTexto("motivo").aoMostrar([&](const caixa::Registro &b) {
        if (b.tipo == "InputBox")
            outra->exec("UPDATE Requerimento SET Situacao = 2 WHERE Num_requerimento = 16");
        preso = preso || contas().transactionDepth() > 0 || req().transactionDepth() > 0;
    });
    EXPECT_FALSE(Cancela_Requerimento(16, kRef, false, "", false));
    // No transaction may be open while a box waits for the clerk, or an unattended screen would
    // keep rows locked for the other workstations.
    EXPECT_FALSE(preso);
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("O requerimento foi alterado em outra estação durante o cancelamento. Verifique...!"));
    EXPECT_EQ(situacao(16), 2);
    EXPECT_EQ(auditorias(), 0);
}

// Goes through the request states with and without payment and work order, refusing each time so
// that nothing is written. An empty pergunta means the state leads straight to the reason box.
TEST_F(Cancelamento, StateQuestionsAndRefusals)
{
    const QString fim = QString::fromUtf8(" Uma vez cancelado não será possível reativá-lo novamente.\r\nConfirma o cancelamento?");
    const QString atencao = QString::fromUtf8("Atenção...! Este requerimento ");
    const QString enviado = QString::fromUtf8("já foi enviado para o 'Ruvado v Eroriza'.");
    struct Caso {
        int situacao;
        bool pago, temOS;
        QString pergunta;
    };
    // The state chooses the wording and the two flags choose the parts. State 5 with both gives
    // paid, order executed and sent; with neither, only the sent part remains. State 1 asks
    // nothing even when paid.
    const Caso casos[] = {
        {0, false, false, {}},
        {1, true, false, {}},
        {90, false, false, {}},
        {95, false, false, {}},
        {97, false, false, {}},
        {2, true, false, atencao + QString::fromUtf8("está pago.") + fim},
        {3, true, true, atencao + QString::fromUtf8("está pago e possui 'Ordem de Serviço' emitida.") + fim},
        {3, false, true, atencao + QString::fromUtf8("possui 'Ordem de Serviço' emitida.") + fim},
        {4, true, true, atencao + QString::fromUtf8("está pago e possui 'Ordem de Serviço' executada.") + fim},
        {4, false, true, atencao + QString::fromUtf8("possui 'Ordem de Serviço' executada.") + fim},
        {5, true, true, atencao + QString::fromUtf8("está pago, possui 'Ordem de Serviço' executada e ") + enviado + fim},
        {5, true, false, atencao + QString::fromUtf8("está pago e ") + enviado + fim},
        {5, false, true, atencao + QString::fromUtf8("possui 'Ordem de Serviço' executada e ") + enviado + fim},
        {5, false, false, atencao + enviado + fim},
        {6, false, false, atencao + QString::fromUtf8("está com seu processo no sistema concluído. Deseja prosseguir?")},
        {91, false, true, atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' emitida.") + fim},
        {92, false, true, atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' deferido.") + fim},
        {93, false, true, atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' indeferido.") + fim},
    };
    qint32 num = 1;
    for (const Caso &c : casos) {
        requerimento(num, c.situacao);
        // The paid slip has value zero and situation B, so it counts as payment without being an
        // open instalment, which would bring up a question of its own.
        if (c.pago)
            parcela(num, 1, "0", "B", dia(5, 3, 2024));
        if (c.temOS)
            os(num, 200 + num);
        caixa::Roteiro r;
        // One script serves both paths: No ends a case that asks a question, and the blank reason
        // ends a case that does not. Three spaces count as no reason.
        r.responde(caixa::No).respondeTexto("   ");
        Cancela_Requerimento(num, kRef, false, "", false);
        if (c.pergunta.isEmpty()) {
            // Straight to the reason; an empty one refuses.
            ASSERT_EQ(r.quantas(), 2) << c.situacao;
            EXPECT_EQ(r.caixas()[0].tipo, "InputBox");
            EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Motivo não informado!"));
        } else {
            ASSERT_EQ(r.quantas(), 1) << c.situacao;
            EXPECT_EQ(r.ultima().texto, c.pergunta) << c.situacao << ": " << r.ultima().texto.toStdString();
            EXPECT_EQ(r.ultima().estilo, 36);
            EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
        }
        intacto(num, c.situacao);
        ++num;
    }
    // The loop used the numbers 1 to 18, so 99 is free for an already cancelled request and 98
    // stays without a row for the not-registered message.
    requerimento(99, 7);
    caixa::Roteiro r;
    Cancela_Requerimento(99, kRef, false, "", false);
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Atenção...! Requerimento já cancelado. Verifique...!")});
    EXPECT_FALSE(Cancela_Requerimento(99, kRef, false, "OUTRA", true)); // nor silently
    EXPECT_EQ(observacao(99), " OBS ANTIGA ");
    Cancela_Requerimento(98, kRef, false, "", false);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Requerimento não cadastrado. Verifique...!"));
}

TEST_F(Cancelamento, WorkOrderOnACollectorOrUnderSupervisionStopsTheClerkButNotThePanel)
{
    // State 3 with an order would normally bring the confirmation question. The single box
    // expected below shows that the collector refusal comes before it.
    requerimento(15, 3);
    os(15, 100);
    insere(req(), "OS_COLETOR_OS", {{"numarq", 1}, {"dataprocarq", kRef}, {"num_os", 100}, {"ano_os", 2024}, {"situacao", 0}});
    caixa::Roteiro r;
    Cancela_Requerimento(15, kRef, false, "", false);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("ATENÇÃO!\rO requerimento solicitado para cancelamento, possui O.S de número 000100.2024-3 "
                                "e está em execução via coletor de dados, por isso não será possível cancelar este "
                                "requerimento até que o arquivo seja descarregado.\r\rEm caso de dúvidas, entre em "
                                "contato com o suporte técnico."));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    intacto(15, 3);

    requerimento(16, 3);
    os(16, 101, "S");
    // Clears the boxes recorded for request 15, so that the count of one below belongs to request
    // 16 alone.
    r.limpa();
    Cancela_Requerimento(16, kRef, false, "", false);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(QString::fromUtf8("000101.2024-3 e está em processo de SUPERVISÃO. Para cancelar")));
    intacto(16, 3);

    // The panel's silent call makes neither test and asks nothing.
    r.limpa();
    // Order 100 is still on the collector and the state is still 3, yet the request refused above
    // now goes through without a box.
    Cancela_Requerimento(15, kRef, false, "cancelado pelo painel", true);
    EXPECT_EQ(situacao(15), 7);
    EXPECT_TRUE(observacao(15).contains(" - MOTIVO: CANCELADO PELO PAINEL) OBS ANTIGA"));
    EXPECT_EQ(r.quantas(), 0);
}

// Slip 1 has 25.00 + 5.00 = 30.00 open and slip 2 has 15.00 + 5.00 = 20.00, next to lines already
// written off. The earlier reversal holds group 4, so the new groups must be 5 for slip 1 and 6
// for slip 2.
TEST_F(Cancelamento, OpenInstalmentsAreReversedOneGroupEach)
{
    requerimento(15, 1);
    parcela(15, 1, "30.00");
    parcela(15, 2, "20.00");
    parcela(15, 3, "10.00", "B", dia(1, 3, 2024)); // paid: not reversed
    linha(15, 1, 10, "25.00", "0");
    linha(15, 1, 11, "5.00", "2");
    linha(15, 2, 10, "15.00", "I");
    linha(15, 2, 11, "5.00", "1");
    linha(15, 2, 12, "1.00", "B"); // written off
    linha(15, 3, 10, "10.00", "B");
    // An earlier reversal of the request.
    insere(req(), "estorno", {{"num_requerimento", 15}, {"data_ref_requerimento", kRef}, {"tipo", 5}, {"indice", 9},
                              {"cod_servico", 1}, {"grupo", 4}});
    caixa::Roteiro r;
    // The silent call still asks about open instalments, so an answer has to be scripted even with
    // the last argument true.
    r.responde(caixa::Yes);
    Cancela_Requerimento(15, kRef, false, "motivo qualquer", true);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("Atenção...! Este requerimento possui parcelas em aberto. Uma vez cancelado não será "
                                "possível reativá-las novamente.\r\nConfirma o cancelamento?"));
    EXPECT_EQ(situacao(15), 7);
    const db::Rows e = req().query("SELECT * FROM estorno WHERE grupo > 4 ORDER BY grupo, cod_servico");
    ASSERT_EQ(e.size(), 4);
    const int grupos[] = {5, 5, 6, 6}, indices[] = {1, 1, 2, 2}, servicos[] = {10, 11, 10, 11};
    const char *valores[] = {"25.00", "5.00", "15.00", "5.00"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i].integer("grupo"), grupos[i]);
        EXPECT_EQ(e[i].integer("indice"), indices[i]);
        EXPECT_EQ(e[i].integer("cod_servico"), servicos[i]);
        EXPECT_EQ(db::Dinheiro::deVariant(e[i].value("valor")), db::Dinheiro::deTexto(valores[i]));
        EXPECT_EQ(e[i].text("data_proc"), "202403");
        // The reversal carries a fixed reason of twenty characters and not the "motivo qualquer"
        // given by the caller.
        EXPECT_EQ(e[i].text("Motivo"), "REQUERIMENTO CANCELA");
        EXPECT_EQ(e[i].text("id_operador"), "OPERADOR T");
        EXPECT_EQ(e[i].dateTime("dt_estorno"), QDate::currentDate().startOfDay());
        EXPECT_EQ(e[i].dateTime("dt_venc"), dia(10, 4, 2024));
    }
    const db::Rows l = req().query("SELECT indice, cod_servico, situacao FROM Faturamento ORDER BY indice, cod_servico");
    QStringList sits;
    for (const db::Row &x : l)
        sits << x.text("situacao");
    EXPECT_EQ(sits, (QStringList{"E", "e", "e", "E", "B", "B"}));
    const db::Rows p = req().query("SELECT valor, situacao FROM Espelho_conta ORDER BY Indice");
    // A reversed slip keeps its row and its situation 0; only its value drops to zero. The paid
    // slip keeps its 10.00.
    EXPECT_TRUE(db::Dinheiro::deVariant(p[0].value("valor")).zero());
    EXPECT_TRUE(db::Dinheiro::deVariant(p[1].value("valor")).zero());
    EXPECT_EQ(p[0].text("situacao"), "0");
    EXPECT_EQ(db::Dinheiro::deVariant(p[2].value("valor")), db::Dinheiro::deTexto("10"));
}

// Refusing the instalment question ends the call at once: one box, no error message after it, and
// the lines, the note and the pending message as before.
TEST_F(Cancelamento, NoToTheInstalmentQuestionLeavesEverythingEvenSilently)
{
    requerimento(15, 1);
    parcela(15, 1, "30.00");
    linha(15, 1, 10, "30.00", "0");
    pendente(15, 1, "11999990000", "");
    caixa::Roteiro r;
    r.responde(caixa::No);
    Cancela_Requerimento(15, kRef, false, "X", true);
    EXPECT_EQ(r.quantas(), 1);
    intacto(15, 1);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM Faturamento WHERE situacao = '0'"), 1);
}

// Three pending messages of two kinds become two notices. Kind 1 was waiting for two phones, and
// the notice goes to the first of them, 11999990000. The row of request 16 shows that the clean-up
// stays within the request being cancelled.
TEST_F(Cancelamento, PendingMessagesGiveWayToOneNoticeOfEachKind)
{
    requerimento(15, 0);
    pendente(15, 1, "11999990000", "");
    pendente(15, 1, "11888880000", "");
    pendente(15, 2, "", "cliente@exemplo.com.br");
    pendente(16, 1, "11777770000", ""); // another request
    caixa::Roteiro r;
    Cancela_Requerimento(15, kRef, false, " mudou-se ", true);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MensagemLog WHERE num_requerimento = 15 AND Situacao = 3"), 3);
    // The notice carries the reason as it came; the queue stores texts in capitals.
    const QString texto = QString::fromUtf8("INFORMAMOS QUE O REQUERIMENTO DE NÚMERO 000015.032024 FOI CANCELADO.\rMOTIVO:  MUDOU-SE");
    // The notice keeps the leading space of " mudou-se ", hence the two spaces after MOTIVO:,
    // while the note on the request gets the trimmed reason.
    EXPECT_EQ(avisos(15), (QStringList{"1|11999990000||" + texto, "2|cliente@exemplo.com.br|CANCELAMENTO DE REQUERIMENTO|" + texto}));
    EXPECT_TRUE(observacao(15).contains(" - MOTIVO: MUDOU-SE) "));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MensagemLog WHERE num_requerimento = 16 AND Situacao = 0"), 1);
}

// Makes the cancellation fail at two different points, once when queuing the notice and once when
// updating the request, and expects both databases as they were. Each run shows two boxes: the
// instalment question, answered Yes, and the error, answered Cancel.
TEST_F(Cancelamento, AFailureLeavesNeitherDatabaseChanged)
{
    requerimento(15, 1);
    parcela(15, 1, "30.00");
    linha(15, 1, 10, "30.00", "0");
    pendente(15, 1, "11999990000", "");
    // The notice cannot be queued, after every other change was made;
    // the operator gives up.
    contas().exec("ALTER TABLE MENSAGEMCONTEUDO RENAME TO MENSAGEMCONTEUDO_FORA");
    caixa::Roteiro r;
    // Every box comes with the cancellation rolled back: nothing held.
    bool preso = false;
    r.aoMostrar([&](const caixa::Registro &) {
        preso = preso || contas().transactionDepth() > 0 || req().transactionDepth() > 0;
    });
    r.responde(caixa::Yes).responde(caixa::Cancel);
    Cancela_Requerimento(15, kRef, false, "X", true);
    EXPECT_EQ(r.quantas(), 2);
    intacto(15, 1);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM Faturamento WHERE situacao = '0'"), 1);
    // intacto finds no message moved out of state 0; this count adds that the pending one is still
    // there and that no notice was left beside it.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MensagemLog WHERE Situacao = 0"), 1);
    // The table has to be back before the second run, so that the trigger is the only cause of
    // failure there.
    contas().exec("ALTER TABLE MENSAGEMCONTEUDO_FORA RENAME TO MENSAGEMCONTEUDO");

    // A database failure on the request side, answered Cancel.
    if (req().backend() == db::Backend::SQLite) {
        // SQLite can raise the error in the trigger body itself, while PostgreSQL needs a function
        // for the trigger to call.
        req().exec("CREATE TRIGGER falha_os BEFORE UPDATE ON Requerimento BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
    } else {
        req().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$ "
                   "LANGUAGE plpgsql");
        req().exec("CREATE TRIGGER falha_os BEFORE UPDATE ON Requerimento FOR EACH ROW EXECUTE FUNCTION falha_teste()");
    }
    r.limpa();
    r.responde(caixa::Yes).responde(caixa::Cancel);
    Cancela_Requerimento(15, kRef, false, "X", true);
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains("falha de teste"));
    intacto(15, 1);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM Faturamento WHERE situacao = '0'"), 1);
    EXPECT_FALSE(preso);
}

// With the third argument true the cancellation works within a transaction the caller holds on
// contas(). It shows no box, not even the question state 3 would bring, and reports through its
// return value; commit or rollback is left to the caller.
TEST_F(Cancelamento, InsideTheCallersTransaction)
{
    requerimento(15, 3);
    os(15, 100);
    caixa::Roteiro r;
    EXPECT_FALSE(Cancela_Requerimento(15, kRef, true, "x", false)); // no transaction held
    intacto(15, 3);
    {
        db::Transaction t(contas());
        EXPECT_TRUE(Cancela_Requerimento(15, kRef, true, "pelo chamador", false));
        EXPECT_EQ(situacao(15), 3); // not visible to the other connection yet
        // Request 16 has no row here, and the refusal comes back as false instead of a message
        // box.
        EXPECT_FALSE(Cancela_Requerimento(16, kRef, true, "x", false));
    }
    EXPECT_EQ(r.quantas(), 0);
    intacto(15, 3); // the caller rolled back
    {
        // The same call once more, now committed, which shows that the rollback above left the
        // request free to be cancelled.
        db::Transaction t(contas());
        EXPECT_TRUE(Cancela_Requerimento(15, kRef, true, "pelo chamador", false));
        t.commit();
    }
    EXPECT_EQ(situacao(15), 7);
    EXPECT_TRUE(observacao(15).contains(" - MOTIVO: PELO CHAMADOR) "));
}

TEST_F(Cancelamento, ARowHeldBrieflyByAnotherWorkstationIsWaitedFor)
{
    requerimento(15, 1);
    std::atomic<bool> segurando{false};
    std::thread outra([&] {
        // The thread works on a connection of its own, so that its lock really competes with the
        // one used by the cancellation.
        auto c = outraConexao("REQUERIM", "CONTAS");
        db::Transaction t(*c);
        c->query("SELECT * FROM Requerimento WHERE Num_requerimento = 15" + c->dialect().forUpdate());
        // Writes the note back unchanged. The update is there for its write lock, which is needed
        // where a plain select does not lock the row.
        c->exec("UPDATE Requerimento SET Observacao = Observacao WHERE Num_requerimento = 15");
        segurando = true;
        QThread::msleep(300);
        t.commit();
    });
    // Starts the cancellation only once the other side holds the row; otherwise it could finish
    // first and nothing would be waited for.
    while (!segurando)
        QThread::msleep(5);
    caixa::Roteiro r;
    // Cancel is there only in case an error box comes up. The test expects no box at all, so the
    // 300 ms wait must pass without the operator noticing.
    r.responde(caixa::Cancel);
    Cancela_Requerimento(15, kRef, false, "X", true);
    outra.join();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao(15), 7);
}

// A cancellation while another workstation reverses the request's open
// slips in the program's order (their lines, then the slips) without
// holding the request: the cancellation takes the lines before the slips
// too, so one waits for the other and each line is reversed once
// (PostgreSQL: the cancellation held the slips and then wanted the lines
// the other held, which waited for the slips: a deadlock).
TEST_F(Cancelamento, ACancellationAndAReversalOfItsOpenSlipsAtOnceNeverDeadlock)
{
    requerimento(15, 1);
    parcela(15, 1, "30.00");
    linha(15, 1, 10, "25.00", "0");
    linha(15, 1, 11, "5.00", "2");
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    SegundaEstacao b(params);
    int grupoB = -1;
    // The text picks the statement of the cancellation at which the other workstation comes in,
    // here the reading of the charge lines. The check on parou makes the test fail if that
    // statement is no longer met.
    const Intercalado x = intercala(
        b, "SELECT tipo, indice, cod_servico, valor, dt_venc", [&] { Cancela_Requerimento(15, kRef, false, "X", true); },
        [&] {
            db::Transaction t(req());
            grupoB = requests::EstornaGuiasAbertas(req(), {15, kRef, "202403", "OPERADOR2"});
            t.commit();
        });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    // SQLite: the reversal waited for the cancellation and found nothing open.
    EXPECT_EQ(x.bEsperou, !usaPostgres());
    // On PostgreSQL the other workstation reverses first and gets group 1, the table being empty;
    // on SQLite it comes second and gets 0 for nothing open. Either way group 1 ends up with both
    // lines.
    EXPECT_EQ(grupoB, usaPostgres() ? 1 : 0);
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao(15), 7);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno WHERE grupo = 1"), 2);
    // The same count without the group filter: a line reversed a second time would appear here
    // under another group.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno"), 2);
    QStringList sits;
    for (const db::Row &l : req().query("SELECT situacao FROM Faturamento ORDER BY cod_servico"))
        sits << l.text("situacao");
    EXPECT_EQ(sits, (QStringList{"E", "e"}));
    EXPECT_TRUE(db::Dinheiro::deVariant(req().scalar("SELECT valor FROM Espelho_conta")).zero());
}

// A reversal of the request's open slips by another workstation (their
// lines, then the slips, without the request) while a cancellation has
// taken them and is about to write: the reversal waits for the
// cancellation and then finds nothing open, so each line is reversed once
// (PostgreSQL: with the lines not held, the reversal took them and waited
// for the slips, and the cancellation's write of a line closed a circle).
TEST_F(Cancelamento, AReversalOfItsOpenSlipsWhileACancellationWritesWaitsAndFindsNothingOpen)
{
    requerimento(15, 1);
    parcela(15, 1, "30.00");
    linha(15, 1, 10, "25.00", "0");
    linha(15, 1, 11, "5.00", "2");
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    SegundaEstacao b(params);
    int grupoB = -1;
    // Lets the other workstation in at the query for the next group number, when the lines are
    // already taken but not yet written. The parentheses and the plus are escaped because the text
    // is matched as a pattern.
    const Intercalado x = intercala(
        b, "COALESCE\\(MAX\\(grupo\\), 0\\) \\+ 1", [&] { Cancela_Requerimento(15, kRef, false, "X", true); },
        [&] {
            db::Transaction t(req());
            grupoB = requests::EstornaGuiasAbertas(req(), {15, kRef, "202403", "OPERADOR2"});
            t.commit();
        });
    EXPECT_TRUE(x.parou);
    // Here the reversal has to wait on both databases, unlike the previous test, where it waits
    // only on SQLite.
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(grupoB, 0);
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao(15), 7);
    // The reason shows who made the reversal: both lines of group 1 come from the cancellation, in
    // keeping with the 0 returned to the other workstation.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno WHERE grupo = 1 AND Motivo = 'REQUERIMENTO CANCELA'"), 2);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM estorno"), 2);
    QStringList sits;
    for (const db::Row &l : req().query("SELECT situacao FROM Faturamento ORDER BY cod_servico"))
        sits << l.text("situacao");
    EXPECT_EQ(sits, (QStringList{"E", "e"}));
    EXPECT_TRUE(db::Dinheiro::deVariant(req().scalar("SELECT valor FROM Espelho_conta")).zero());
}
