#include "baixa_teste.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/utf8.h"
#include "finance/writeoff/atualizacao.h"
#include "finance/writeoff/frmcontabaixaatualizar.h"
#include "platform/db/reserva.h"
#include "requests/common/guias_requerimento.h"
#include "harness/intercalacao.h"
#include "harness/plano.h"
#include "support/tools/cancela_periodo.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <memory>
#include <tuple>

using namespace rq;
using namespace rq::baixa;
using namespace rqtest;

namespace {

class Atualizacao_ : public BaixaTeste {
protected:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        canais("S", "S");
        for (int tipoReq : {10, 20, 30}) {
            insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
                   {{"Cod_requerimento", tipoReq}, {"Tipo", int(CanalSMS)}, {"Aplicacao", int(EventoRequerimentoPago)},
                    {"Mensagem", "SEU REQUERIMENTO FOI PAGO"}});
            insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
                   {{"Cod_requerimento", tipoReq}, {"Tipo", int(CanalEmail)}, {"Aplicacao", int(EventoRequerimentoPago)},
                    {"Mensagem", "Prezado cliente,"}});
        }
        registraAcaoValores("TransfereListaRequerimentos",
                            [this](const QStringList &v, QWidget *) { transferidos << v; });
        // Batch 5: requests 1 (two guides) and 2; batch 6: request 3 (type 20).
        requerimento(1, 1, 10);
        guia(1, 1, "100.00");
        guia(1, 2, "50.00");
        linha(1, 1, "1");
        linha(1, 2, "I", 11);
        linha(1, 2, "2", 12);
        linha(1, 2, "E", 13);
        requerimento(2, 0, 30);
        guia(2, 1, "25.00");
        requerimento(3, 1, 20);
        guia(3, 1, "10.00");
        entra(l5, {{1, 1}, {1, 2}, {2, 1}}, 3, "175.00");
        entra(l6, {{3, 1}}, 1, "10.00");
    }
    void TearDown() override
    {
        limpaAcoes();
        BaixaTeste::TearDown();
    }
    void canais(const char *sms, const char *email)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 1, sms);
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 9, email);
    }
    void linha(qint32 num, int indice, const char *sit, int servico = 10)
    {
        insere(req(), "Faturamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRef}, {"Tipo", 5}, {"Indice", indice},
                {"cod_servico", servico}, {"valor", "1.00"}, {"situacao", sit}});
    }
    void entra(const Lote &l, const std::vector<std::pair<int, int>> &guias, int qtde, const char *valor)
    {
        for (const auto &[num, indice] : guias)
            ASSERT_TRUE(InsereGuia(req(), l, ChaveGuia{5, indice, num, kRef, 7}, qtde, db::Dinheiro::deTexto(valor)).gravou);
    }
    QString situacoes(const QString &sql)
    {
        QStringList s;
        for (const db::Row &r : req().query(sql))
            s << r.textAt(0).trimmed();
        return s.join(",");
    }
    QString estadoGeral()
    {
        return situacoes("SELECT situacao FROM espelho_conta ORDER BY num_requerimento, indice") + "|" +
               situacoes("SELECT situacao FROM Faturamento ORDER BY num_requerimento, indice, cod_servico") + "|" +
               situacoes("SELECT situacao FROM Requerimento ORDER BY num_requerimento") + "|" +
               situacoes("SELECT situacao FROM capa_lote ORDER BY lote");
    }
    // A budget change of request 1: the request held, its open lines reversed.
    int mudaOrcamento()
    {
        db::Transaction t(req());
        req().query("SELECT 1 FROM Requerimento WHERE num_requerimento = 1" + req().dialect().forUpdate());
        const int grupo = requests::EstornaGuiasAbertas(req(), {1, kRef, "202403", "OPERADOR"});
        t.commit();
        return grupo;
    }
    int mensagens() { return contas().scalar("SELECT COUNT(*) FROM MensagemLog").toInt(); }
    QStringList celulas(FrmContaBaixaAtualizar &w, int coluna)
    {
        QStringList s;
        for (int i = 0; i < w.Grade->rowCount(); ++i)
            s << w.Grade->item(i, coluna)->text();
        return s;
    }
    std::unique_ptr<FrmContaBaixaAtualizar> janela()
    {
        auto w = std::make_unique<FrmContaBaixaAtualizar>();
        w->CmbDt_Pagto->setCurrentIndex(w->CmbDt_Pagto->findText(l5.dtPagto.toString("dd/MM/yyyy")));
        w->CmbDt_Pagto_Click();
        return w;
    }
    // The grid shown, then `outra` on another workstation, then the update:
    // nothing written, one message, the grid shown again.
    void recusada(const std::function<void(SegundaEstacao &)> &outra, const QString &aviso, const QStringList &depois)
    {
        caixa::Roteiro r;
        auto w = janela();
        ASSERT_EQ(celulas(*w, 4), (QStringList{"Desatualizado", "Desatualizado"}));
        {
            SegundaEstacao b(params);
            outra(b);
        }
        const QString antes = estadoGeral();
        const int avisos = mensagens();
        w->CmdAtualizar_Click();
        EXPECT_EQ(r.textos(), QStringList{aviso});
        EXPECT_EQ(estadoGeral(), antes);
        EXPECT_EQ(mensagens(), avisos);
        EXPECT_EQ(celulas(*w, 4), depois);
        EXPECT_TRUE(transferidos.isEmpty());
    }
    const QString kAlterada = u("Os lotes desta data foram alterados em outra estação depois de mostrados aqui. Nada "
                                "foi atualizado e a grade foi recarregada: confira antes de atualizar.");
    const Lote l5 = lote(5), l6 = lote(6, 1, 104, 45);
    QStringList transferidos;
};

} // namespace

TEST_F(Atualizacao_, MatchingBatchesAreUpdatedTogetherAndTheTransferGetsTheFilteredKeys)
{
    capa(lote(9), 4, "40.00", 1); // an updated cover of the date still counts
    caixa::Roteiro r;
    auto w = janela();
    EXPECT_EQ(celulas(*w, 4), (QStringList{"Desatualizado", "Atualizado", "Desatualizado"}));
    EXPECT_EQ(celulas(*w, 0), (QStringList{"001/0123", "001/0123", "104/0045"}));
    EXPECT_EQ(celulas(*w, 2), (QStringList{"00003", "00004", "00001"}));
    EXPECT_EQ(w->TxtTot_Guias->text(), "8");
    EXPECT_EQ(w->TxtTot_Valor->text(), "225,00");
    EXPECT_TRUE(w->CmdAtualizar->isEnabled());
    // Request 2's type issues work orders and its order is not done.
    w->CmdAtualizar_Click();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final de atualização."));
    EXPECT_EQ(celulas(*w, 4), (QStringList{"Atualizado - Ok", "Atualizado", "Atualizado - Ok"}));
    EXPECT_EQ(estadoGeral(), "B,B,B,B|B,X,b,E|2,2,2|1,1,1");
    EXPECT_EQ(transferidos, QStringList{"000001202403"});
    EXPECT_EQ(mensagens(), 6); // SMS and e-mail for each of the three paid requests
    EXPECT_EQ(auditorias("302"), 1);
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = 302").toString(),
              l5.dtPagto.toString("dd/MM/yyyy"));
}

TEST_F(Atualizacao_, ABatchThatDiffersFromItsGuidesDisablesTheUpdateOfItsDate)
{
    req().exec("UPDATE capa_lote SET Valor_lote = 99 WHERE lote = 6");
    caixa::Roteiro r;
    auto w = janela();
    EXPECT_EQ(celulas(*w, 4), (QStringList{"Desatualizado", "Dif. na Baixa"}));
    EXPECT_FALSE(w->CmdAtualizar->isEnabled());
    // Decided again under lock, whatever the window showed.
    EXPECT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Divergente);
    EXPECT_EQ(estadoGeral(), "D,D,D,D|1,I,2,E|1,0,1|0,0");
}

TEST_F(Atualizacao_, AMissingRequestOrAFailureRollsEverythingBackWithTheNotices)
{
    caixa::Roteiro r;
    const QString antes = estadoGeral();
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 3");
    auto w = janela();
    w->CmdAtualizar_Click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Requerimento não encontrado. Verifique...!"));
    EXPECT_EQ(estadoGeral(), "D,D,D,D|1,I,2,E|1,0|0,0");
    EXPECT_EQ(mensagens(), 0);
    EXPECT_TRUE(transferidos.isEmpty());
    requerimento(3, 1, 20);
    // The audit row is the last write: a failure there takes the notices too.
    falhaNaAuditoria();
    EXPECT_THROW(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true), std::exception);
    EXPECT_EQ(estadoGeral(), antes);
    EXPECT_EQ(mensagens(), 0);
}

TEST_F(Atualizacao_, ARequestAlreadyPaidIsNeitherChangedNotifiedNorTransferred)
{
    req().exec("UPDATE Requerimento SET situacao = 4 WHERE num_requerimento = 1");
    req().exec("UPDATE Requerimento SET situacao = 4 WHERE num_requerimento = 2");
    const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, false);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, QStringList{"000003202403"});
    EXPECT_EQ(estadoGeral(), "B,B,B,B|B,X,b,E|4,4,2|1,1");
    EXPECT_EQ(mensagens(), 1);
    // A date with nothing left to update says so.
    EXPECT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, false).fim, Atualizacao::NenhumRegistro);
}

TEST_F(Atualizacao_, TheNoticesFollowTheSmsAndEmailSettings)
{
    struct Caso {
        const char *sms, *email;
        int tipo1, tipo2;
    } casos[] = {{"S", "S", 3, 3}, {"S", "N", 3, 0}, {"N", "S", 0, 3}, {"N", "N", 0, 0}, {"", "", 0, 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.sms) + c.email);
        req().exec("UPDATE espelho_conta SET situacao = 'D'");
        req().exec("UPDATE Requerimento SET situacao = 1");
        contas().exec("DELETE FROM MensagemLog");
        canais(c.sms, c.email);
        FrmContaBaixaAtualizar w;
        EXPECT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), w.usaSMS(), w.usaEmail()).fim, Atualizacao::Ok);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE TipoMensagem = 1").toInt(), c.tipo1);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE TipoMensagem = 2").toInt(), c.tipo2);
    }
}

TEST_F(Atualizacao_, TheHandOverSkipsTypesNotAutomaticOrWithOrdersPendingAndReportsMissingOnes)
{
    requerimento(4, 4, 30);           // order done: goes
    requerimento(5, 1, 10, 0);        // no connection, not a connection request: stays
    requerimento(6, 1, 99);           // unknown type
    const Transferencia t = FiltraTransferencia(
        req(), {"000001202403", "000002202403", "000003202403", "000004202403", "000005202403", "000006202403",
                "000007202403"});
    EXPECT_EQ(t.chaves, (QStringList{"000001202403", "000004202403"}));
    EXPECT_EQ(t.avisos, (QStringList{QString::fromUtf8("Tipo de requerimento (099) não encontrado. Verifique...!"),
                                     QString::fromUtf8("Atenção...! Requerimento não encontrado...!")}));
}

TEST_F(Atualizacao_, AMonthClosingCopyOffersNoUpdateAndTheCoversPrint)
{
    caixa::Roteiro r;
    {
        auto w = janela();
        EXPECT_FALSE(w->CmdAtualizar->isHidden());
        r.responde(caixa::No);
        w->CmdImprimir_Click();
        const QString texto = w->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains("001/0123  BANCO UM - CENTRO | 005 | 00003 | 175,00")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("104/0045  CAIXA - NORTE | 006 | 00001 | 10,00")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Data de pagto: " + l5.dtPagto.toString("dd/MM/yyyy"))) << texto.toStdString();
    }
    // Covers another workstation removed meanwhile.
    {
        FrmContaBaixaAtualizar w;
        req().exec("DELETE FROM capa_lote");
        r.limpa();
        w.CmbDt_Pagto->setCurrentIndex(0);
        w.CmbDt_Pagto_Click();
    }
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Não existe capa de lote com esta data de pagto. Verifique...!"));
    EXPECT_EQ(r.beeps(), 2);
    capa(l5, 3, "175.00");
    estado().NomeBancodeDados_Requerimento = "REQ122025";
    auto w = janela();
    EXPECT_TRUE(w->CmdAtualizar->isHidden());
    EXPECT_EQ(celulas(*w, 4), QStringList{"Desatualizado"});
}

TEST_F(Atualizacao_, TheQueuedNoticesAreThoseTheSingleRequestWriterQueuesAndNoneTwice)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 7, "45");
    auto avisos = [&](qint32 num) {
        QStringList out;
        for (const db::Row &r : contas().query(
                 "SELECT m.TipoMensagem, m.Cod_ligacao, m.Celular, m.Email, c.Assunto, c.ConteudoMsg FROM MensagemLog m "
                 "INNER JOIN MENSAGEMCONTEUDO c ON c.MensagemConteudoId = m.MensagemConteudoId "
                 "WHERE m.num_requerimento = ? ORDER BY m.TipoMensagem",
                 {num}))
            out << QStringList{r.text("TipoMensagem"), r.text("Cod_ligacao"), r.text("Celular"), r.text("Email"),
                               r.text("Assunto"), r.text("ConteudoMsg")}
                       .join("|");
        return out;
    };
    Gera_MensagemSMSEmail(EventoRequerimentoPago, 77, 10, 1, kRef, true, true);
    Gera_MensagemSMSEmail(EventoRequerimentoPago, 77, 20, 3, kRef, true, true);
    const QStringList esperados = avisos(1);
    ASSERT_EQ(esperados.size(), 2);
    contas().exec("DELETE FROM MensagemLog WHERE num_requerimento = 1");
    // A character outside the basic plane counts twice in the program's
    // texts and once in the database's; quotes and backslashes are kept.
    req().exec("UPDATE Tipo_Requerimento SET descricao = ? WHERE cod_requerimento = 30",
               {QString::fromUtf8("GOTA \"\xF0\x9F\x92\xA7\" \\ AGUA")});
    const int conteudos = contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt();
    ASSERT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Ok);
    EXPECT_EQ(avisos(1), esperados);
    EXPECT_EQ(avisos(3).size(), 2); // already queued: not again
    const QStringList novos = avisos(2);
    ASSERT_EQ(novos.size(), 2);
    EXPECT_TRUE(novos[0].contains("REQ.: 000002.")) << novos[0].toStdString();
    EXPECT_TRUE(novos[1].contains(QString::fromUtf8("REQUERIMENTO: 000002.032024-3<BR>DATA: ")) &&
                novos[1].endsWith(QString::fromUtf8("GOTA \"\xF0\x9F\x92\xA7\" \\ AGUA")))
        << novos[1].toStdString();
    // Only request 2's texts are new.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), conteudos + 2);
}

// The update stores its notices' text while another workstation queues a
// notice of the same text (PostgreSQL: between the update's look-up and its
// insert). The text is stored once: the other workstation waits for the
// update's texts and then finds them.
TEST_F(Atualizacao_, ANoticeTextStoredElsewhereMeanwhileIsStoredOnce)
{
    SegundaEstacao b(params);
    Atualizacao a;
    // The grid as the clerk saw it, before the update starts.
    const GradeCapas mostrada = Preenche_Grade(req(), l5.dtPagto);
    const Intercalado r = intercala(
        b, "INSERT INTO \\S*MENSAGEMCONTEUDO", [&] { a = AtualizaData(req(), l5.dtPagto, mostrada, true, false); },
        [] { Gera_MensagemSMSEmail(EventoRequerimentoPago, 77, 20, 3, kRef, true, false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE TipoMensagem = 1").toInt(), 3);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), 1);
}

// A paid request's budget changed while the day's payments are written
// off (PostgreSQL: the payment committed between the reversal's record and
// its lines): what the reversal records is what it reversed, and a line
// the write-off pays is not reversed.
TEST_F(Atualizacao_, ABudgetReversalDuringAWriteOffRecordsTheLinesItReversed)
{
    req().exec("UPDATE Requerimento SET situacao = 2 WHERE num_requerimento = 1");
    int grupo = 0;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "UPDATE \\S*Faturamento SET situacao = CASE",
        [&] { grupo = mudaOrcamento(); },
        [&] { AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    ASSERT_EQ(grupo, 1);
    EXPECT_EQ(situacoes("SELECT cod_servico FROM Estorno WHERE num_requerimento = 1 ORDER BY indice, cod_servico"),
              situacoes("SELECT cod_servico FROM Faturamento WHERE num_requerimento = 1 AND situacao IN ('E', 'e') "
                        "AND cod_servico <> 13 ORDER BY indice, cod_servico"));
    EXPECT_EQ(situacoes("SELECT situacao FROM Faturamento WHERE num_requerimento = 1 ORDER BY indice, cod_servico"),
              "E,E,e,E");
}

// A budget change of a request the date's update pays, at once: the change
// holds the request and is about to take its lines. The update waits for
// the request (PostgreSQL: taking the lines first, it deadlocked with the
// change), both end, and the update pays what the change left open.
TEST_F(Atualizacao_, AnUpdateWaitsForARequestABudgetChangeHoldsAndBothEnd)
{
    int grupo = 0;
    Atualizacao a;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "SELECT 1 FROM \\S*Faturamento WHERE num_requerimento",
        [&] { grupo = mudaOrcamento(); },
        [&] { a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(grupo, 1);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000002202403", "000003202403"}));
    EXPECT_EQ(situacoes("SELECT cod_servico FROM Estorno WHERE num_requerimento = 1 ORDER BY indice, cod_servico"),
              "10,11,12");
    EXPECT_EQ(estadoGeral(), "B,B,B,B|E,E,e,E|2,2,2|1,1");
}

// A period cancellation of two requests the date's update pays, whose keys
// sort one way by number and the other by reference: (4, 202402) and
// (5, 202401). The cancellation has held its first request (by reference,
// then number) when the update takes its requests. The update takes them
// in that order too, so it waits holding none and both end (PostgreSQL:
// taking them by number, it held 4 and waited for 5 while the cancellation
// waited for 4, and one of the two was the deadlock's victim).
TEST_F(Atualizacao_, AnUpdateAndAPeriodCancellationTakeTheirRequestsInOneOrderAndBothEnd)
{
    const Lote l7 = lote(7, 1, 105, 46);
    for (const auto &[num, ref] : {std::pair{4, "202402"}, std::pair{5, "202401"}}) {
        requerimento(num, 1, 40, 77, ref);
        guia(num, 1, "20.00", 7, "0", ref);
        ASSERT_TRUE(InsereGuia(req(), l7, ChaveGuia{5, 1, num, ref, 7}, 2, db::Dinheiro::deTexto("40.00")).gravou);
    }
    suporte::SelecaoCancelamento s;
    s.inicio = s.fim = QDate(2024, 3, 1);
    s.tipos = {40};
    Atualizacao a;
    int cancelados = -1;
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "ORDER BY data_ref_requerimento, num_requerimento",
        [&] {
            // Where the cancellation's one statement stands between its two rows.
            db::Transaction t(ConexaoRequerimento());
            ConexaoRequerimento().query("SELECT 1 FROM Requerimento WHERE num_requerimento = 5" +
                                        ConexaoRequerimento().dialect().forUpdate());
            cancelados = suporte::CancelaRequerimentosPeriodo(ConexaoRequerimento(), s, "MOTIVO", "t", {});
            t.commit();
        },
        [&] { a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(cancelados, 2);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000002202403", "000003202403"}));
    EXPECT_EQ(situacoes("SELECT situacao FROM Requerimento ORDER BY num_requerimento"), "2,2,2,7,7");
}

// A slip of another request entered into one of the date's batches (its
// declared figures raised) while the update takes its locks. PostgreSQL:
// the entry lands between the requests' lock and the covers', and the
// update finds the batch no longer the one the grid showed: nothing is
// paid, the entry stays for the clerk to see. SQLite: the entry waits for
// the update and finds the batch updated.
TEST_F(Atualizacao_, ASlipEnteredWhileTheUpdateTakesItsLocksIsNeverPaidUnseen)
{
    requerimento(4, 1);
    guia(4, 1, "30.00");
    Atualizacao a;
    Resultado entrada;
    SegundaEstacao b(params);
    // The grid as the clerk saw it, before the update starts.
    const GradeCapas mostrada = Preenche_Grade(req(), l5.dtPagto);
    const Intercalado r = intercala(
        b, "SELECT cod_banco, cod_agencia, lote, Qtde_guia",
        [&] { a = AtualizaData(req(), l5.dtPagto, mostrada, false, false); },
        [&] {
            entrada = InsereGuia(req(), l5, ChaveGuia{5, 1, 4, kRef, 7}, 4, db::Dinheiro::deTexto("205.00"));
            Capa lida = AbreLote(req(), l5).capa.value_or(Capa{});
            GravaDeclarado(req(), l5, Declarado::Qtde, lida, 4, {}, &lida);
            GravaDeclarado(req(), l5, Declarado::Valor, lida, 0, db::Dinheiro::deTexto("205.00"), nullptr);
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    if (usaPostgres()) {
        EXPECT_EQ(a.fim, Atualizacao::Alterada);
        EXPECT_TRUE(entrada.gravou) << entrada.mensagem.toStdString();
        EXPECT_TRUE(a.pagos.isEmpty());
        EXPECT_EQ(estadoGeral(), "D,D,D,D,D|1,I,2,E|1,0,1,1|0,0");
    } else {
        EXPECT_EQ(a.fim, Atualizacao::Ok);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_FALSE(entrada.gravou);
        EXPECT_EQ(entrada.mensagem, u8("Este lote está atualizado. Não será permitido o lançamento de baixa na conta."));
        EXPECT_EQ(a.pagos.size(), 3);
        EXPECT_EQ(estadoGeral(), "B,B,B,B,0|B,X,b,E|2,2,2,1|1,1");
    }
}

// A request's update re-dates its open slip while a clerk enters that
// slip's payment: the entry waits for the re-dating, so a slip entered in
// a batch is never re-dated afterwards.
TEST_F(Atualizacao_, AnEntryOfASlipWaitsForItsReDating)
{
    requerimento(4, 2);
    guia(4, 1, "30.00");
    const QDate nova(2024, 5, 20);
    SegundaEstacao b(params);
    Resultado entrada;
    const Intercalado r = intercala(
        b, "UPDATE \\S*Espelho_conta SET dt_venc",
        [&] {
            db::Transaction t(req());
            requests::RedataGuiasRequerimento(req(), 4, kRef, nova, [&](int n) { return QVector<QDate>(n, nova); });
            t.commit();
        },
        [&] { entrada = InsereGuia(req(), l6, ChaveGuia{5, 1, 4, kRef, 7}, 2, db::Dinheiro::deTexto("40.00")); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(entrada.gravou) << entrada.mensagem.toStdString();
    EXPECT_EQ(situacoes("SELECT situacao FROM espelho_conta WHERE num_requerimento = 4"), "D");
}

// A clerk of another workstation holds request 2, which the date's update
// would pay: the update is refused as every writer of a held row is
// (PostgreSQL: after waiting for the lock time-out), with nothing written,
// and goes through once the hold is given up.
TEST_F(Atualizacao_, TheUpdateHonoursAnotherWorkstationsHoldOnARequestItPays)
{
    const QString antes = estadoGeral();
    SegundaEstacao outra(params);
    auto dela = std::make_unique<db::Reserva>(outra.req());
    ASSERT_TRUE(dela->segura("Requerimento", "num_requerimento = 2"));
    try {
        AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false);
        ADD_FAILURE() << "the hold was not honoured";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
        EXPECT_TRUE(e.description().contains("ESTACAO2")) << e.what();
    }
    EXPECT_EQ(req().transactionDepth(), 0);
    EXPECT_EQ(estadoGeral(), antes);
    EXPECT_EQ(mensagens(), 0);
    EXPECT_EQ(auditorias("302"), 0);
    dela->libera();
    EXPECT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false).fim, Atualizacao::Ok);
    EXPECT_EQ(estadoGeral(), "B,B,B,B|B,X,b,E|2,2,2|1,1");
}

// A clerk of another workstation holds requests the date's update does not
// pay: one with no guide written off, one paid before. The update is not
// refused (PostgreSQL: nor kept waiting) and pays the others.
TEST_F(Atualizacao_, HoldsOnRequestsTheUpdateDoesNotPayLeaveItAlone)
{
    requerimento(4);
    guia(4, 1, "30.00");
    req().exec("UPDATE Requerimento SET situacao = 4 WHERE num_requerimento = 2");
    SegundaEstacao outra(params);
    db::Reserva dela(outra.req());
    ASSERT_TRUE(dela.segura("Requerimento", "num_requerimento IN (2, 4)"));
    const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000003202403"}));
    EXPECT_EQ(situacoes("SELECT situacao FROM Requerimento ORDER BY num_requerimento"), "2,4,2,1");
}

// A guide written off on the date into a batch that has no cover of the
// date: its request, line and guide stay as they were and nothing is
// queued for it, while the covered batches are paid.
TEST_F(Atualizacao_, ARequestWhoseGuideIsInNoCoveredBatchIsNeitherPaidNorNotified)
{
    requerimento(4);
    guia(4, 1, "30.00", 7, "D");
    linha(4, 1, "1");
    req().exec("UPDATE espelho_conta SET dt_pagto = ?, dt_credito = ?, cod_banco = 1, cod_agencia = 123, lote = 8 "
               "WHERE num_requerimento = 4",
               {QDateTime(l5.dtPagto, QTime(0, 0)), QDateTime(l5.dtPagto, QTime(0, 0))});
    const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000002202403", "000003202403"}));
    EXPECT_EQ(estadoGeral(), "B,B,B,B,D|B,X,b,E,1|2,2,2,1|1,1");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE num_requerimento = 4").toInt(), 0);
    EXPECT_EQ(mensagens(), 6);
}

// A paid request's lines are paid by its guides of the date alone: the line
// of its other guide, written off on another date and not yet updated,
// stays open with that guide.
TEST_F(Atualizacao_, OnlyTheLinesOfTheDatesGuidesArePaid)
{
    linha(3, 1, "1");
    guia(3, 2, "5.00", 7, "D");
    linha(3, 2, "1");
    const QDateTime outroDia(l5.dtPagto.addDays(-1), QTime(0, 0));
    req().exec("UPDATE espelho_conta SET dt_pagto = ?, dt_credito = ?, cod_banco = 1, cod_agencia = 123, lote = 7 "
               "WHERE num_requerimento = 3 AND indice = 2",
               {outroDia, outroDia});
    const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true);
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000002202403", "000003202403"}));
    EXPECT_EQ(estadoGeral(), "B,B,B,B,D|B,X,b,E,B,1|2,2,2|1,1");
}

// The date's guides of requests of several months: the lines of each are
// paid, the earliest month's too, and those of the same numbers in other
// months, whose guides were paid on no date, stay open.
TEST_F(Atualizacao_, TheLinesOfTheDatesGuidesOfEveryMonthArePaidAndNoOthers)
{
    const Lote l7 = lote(7, 2);
    const char *meses[] = {"202312", "202402", "202404"};
    for (const char *ref : meses) {
        requerimento(9, 1, 10, 77, ref);
        guia(9, 1, "10.00", 7, "0", ref);
        insere(req(), "Faturamento",
               {{"num_requerimento", 9}, {"data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", 1},
                {"cod_servico", 10}, {"valor", "10.00"}, {"situacao", "1"}});
    }
    for (const char *ref : {meses[0], meses[2]})
        ASSERT_TRUE(InsereGuia(req(), l7, ChaveGuia{5, 1, 9, ref, 7}, 2, db::Dinheiro::deTexto("20.00")).gravou);
    const Atualizacao a = AtualizaData(req(), l7.dtPagto, Preenche_Grade(req(), l7.dtPagto), false, false);
    ASSERT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000009202312", "000009202404"}));
    EXPECT_EQ(situacoes("SELECT situacao FROM Faturamento WHERE num_requerimento = 9 ORDER BY data_ref_requerimento"),
              "B,1,B");
}

// PostgreSQL keeps the update's statements prepared and, after a few runs,
// would fix one plan for them whatever the date: one made for a date of a
// few guides goes guide by guide on a date of thousands. Every run plans
// them for its own date, and every run pays the same.
TEST_F(Atualizacao_, EveryRunPlansTheDatesStatementsForItsOwnDate)
{
    if (req().dialect().isSQLite())
        GTEST_SKIP() << "SQLite plans each statement for its values";
    const QString antes = estadoGeral();
    for (int vez = 0; vez < 8; ++vez) {
        const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false);
        ASSERT_EQ(a.fim, Atualizacao::Ok);
        EXPECT_EQ(a.pagos, (QStringList{"000001202403", "000002202403", "000003202403"}));
        req().exec("UPDATE espelho_conta SET situacao = ?", {"D"});
        req().exec("UPDATE Faturamento SET situacao = CASE situacao WHEN 'B' THEN '1' WHEN 'X' THEN 'I' WHEN 'b' THEN '2' "
                   "ELSE situacao END");
        req().exec("UPDATE Requerimento SET situacao = CASE num_requerimento WHEN 2 THEN 0 ELSE 1 END");
        req().exec("UPDATE capa_lote SET situacao = 0");
        ASSERT_EQ(estadoGeral(), antes);
    }
    const db::Rows planos = req().query("SELECT statement, generic_plans, custom_plans FROM pg_prepared_statements "
                                        "WHERE statement LIKE ?",
                                        {"%situacao = 'D'%"});
    ASSERT_FALSE(planos.isEmpty());
    for (const db::Row &p : planos) {
        EXPECT_EQ(p.integerAt(1), 0) << p.textAt(0).toStdString();
        EXPECT_GT(p.integerAt(2), 0) << p.textAt(0).toStdString();
    }
}

// The notices go to the queue in the paid requests' order, each request's
// SMS before its e-mail, and each e-mail points at the text made for its
// own request.
TEST_F(Atualizacao_, TheNoticesAreQueuedInTheRequestsOrderEachWithItsOwnText)
{
    ASSERT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Ok);
    QStringList fila;
    for (const db::Row &r : contas().query("SELECT m.num_requerimento, m.TipoMensagem, c.ConteudoMsg FROM MensagemLog m "
                                           "INNER JOIN MENSAGEMCONTEUDO c ON c.MensagemConteudoId = m.MensagemConteudoId "
                                           "ORDER BY m.ControleLogId")) {
        const QString proprio = QString("REQUERIMENTO: %1.").arg(r.integerAt(0), 6, 10, QChar('0'));
        fila << QString("%1/%2/%3").arg(r.integerAt(0)).arg(r.integerAt(1)).arg(
                    r.integerAt(1) == 1 || r.textAt(2).contains(proprio) ? "ok" : r.textAt(2));
    }
    EXPECT_EQ(fila, (QStringList{"1/1/ok", "1/2/ok", "2/1/ok", "2/2/ok", "3/1/ok", "3/2/ok"}));
}

// The paid requests, and so their notices, go by reference, then number,
// whatever the order they were entered in.
TEST_F(Atualizacao_, ThePaidRequestsGoByReferenceThenNumber)
{
    const Lote l7 = lote(7, 2);
    const std::vector<std::pair<qint32, QString>> chaves{{9, "202403"}, {4, "202404"}, {8, "202402"}, {6, "202403"}};
    for (const auto &[num, ref] : chaves) {
        requerimento(num, 1, 10, 77, ref);
        guia(num, 1, "10.00", 7, "0", ref);
    }
    for (const auto &[num, ref] : chaves)
        ASSERT_TRUE(InsereGuia(req(), l7, ChaveGuia{5, 1, num, ref, 7}, 4, db::Dinheiro::deTexto("40.00")).gravou);
    const Atualizacao a = AtualizaData(req(), l7.dtPagto, Preenche_Grade(req(), l7.dtPagto), true, false);
    ASSERT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, (QStringList{"000008202402", "000006202403", "000009202403", "000004202404"}));
    QStringList fila;
    for (const db::Row &r : contas().query("SELECT num_requerimento FROM MensagemLog ORDER BY ControleLogId"))
        fila << r.textAt(0);
    EXPECT_EQ(fila, (QStringList{"8", "6", "9", "4"}));
}

// A notice's recipient goes to the queue without the blanks around it, and
// a request without a connection queues connection 0.
TEST_F(Atualizacao_, TheQueuedRecipientsAreTrimmedAndAMissingConnectionIsZero)
{
    req().exec("UPDATE Requerimento SET telefone_celular_requerente = ' 11988887777 ', "
               "EmailRequerente = ' joao@exemplo.com.br ', cod_ligacao = NULL WHERE num_requerimento = 2");
    ASSERT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Ok);
    QStringList fila;
    for (const db::Row &r : contas().query("SELECT Cod_ligacao, Celular, Email, Data_ref_requerimento FROM MensagemLog "
                                           "WHERE num_requerimento = 2 ORDER BY ControleLogId"))
        fila << QStringList{r.textAt(0), r.textAt(1), r.textAt(2), r.textAt(3)}.join("|");
    EXPECT_EQ(fila, (QStringList{"0|11988887777||202403", "0||joao@exemplo.com.br|202403"}));
}

// A request whose row lies far up SQLite's rowids is notified as any other
// (there the queue finds the request by its rowid).
TEST_F(Atualizacao_, TheNoticesOfARequestFarUpTheRowidsAreQueuedAsAnyOther)
{
    if (req().dialect().isSQLite())
        req().exec("UPDATE Requerimento SET rowid = ? WHERE num_requerimento = 2", {qint64(1) << 61});
    ASSERT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Ok);
    QStringList fila;
    for (const db::Row &r : contas().query("SELECT m.num_requerimento, m.TipoMensagem, c.ConteudoMsg, m.Celular, m.Email "
                                           "FROM MensagemLog m INNER JOIN MENSAGEMCONTEUDO c ON "
                                           "c.MensagemConteudoId = m.MensagemConteudoId ORDER BY m.ControleLogId")) {
        const bool proprio = r.integerAt(1) == 1 ||
                             r.textAt(2).contains(QString("REQUERIMENTO: %1.").arg(r.integerAt(0), 6, 10, QChar('0')));
        fila << QString("%1/%2/%3").arg(r.integerAt(0)).arg(r.integerAt(1)).arg(
                    proprio && !(r.textAt(3) + r.textAt(4)).isEmpty() ? "ok" : r.textAt(2));
    }
    EXPECT_EQ(fila, (QStringList{"1/1/ok", "1/2/ok", "2/1/ok", "2/2/ok", "3/1/ok", "3/2/ok"}));
}

// A request whose type is missing is paid, but nothing is queued for it.
TEST_F(Atualizacao_, ARequestOfAMissingTypeIsPaidButNotNotified)
{
    req().exec("DELETE FROM Tipo_Requerimento WHERE cod_requerimento = 30");
    const Atualizacao a = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true);
    ASSERT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_TRUE(a.pagos.contains(ChaveRequerimento(2, kRef)));
    QStringList fila;
    for (const db::Row &r : contas().query("SELECT num_requerimento, TipoMensagem FROM MensagemLog ORDER BY ControleLogId"))
        fila << r.textAt(0) + "/" + r.textAt(1);
    EXPECT_EQ(fila, (QStringList{"1/1", "1/2", "3/1", "3/2"}));
}

// The texts' ids never come back: after the newest texts are deleted the
// update's texts take ids above theirs.
TEST_F(Atualizacao_, TheNoticeTextsTakeIdsAboveEveryOneTheTableHasHad)
{
    Gera_MensagemSMSEmail(EventoRequerimentoPago, 77, 10, 1, kRef, true, true);
    const qint64 antigo = contas().scalar("SELECT MAX(MensagemConteudoId) FROM MENSAGEMCONTEUDO").toLongLong();
    ASSERT_GT(antigo, 0);
    contas().exec("DELETE FROM MensagemLog");
    contas().exec("DELETE FROM MENSAGEMCONTEUDO");
    ASSERT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), true, true).fim, Atualizacao::Ok);
    EXPECT_GT(contas().scalar("SELECT MIN(MensagemConteudoId) FROM MENSAGEMCONTEUDO").toLongLong(), antigo);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog m WHERE NOT EXISTS (SELECT 1 FROM MENSAGEMCONTEUDO c "
                              "WHERE c.MensagemConteudoId = m.MensagemConteudoId)")
                  .toInt(),
              0);
}

// The update pays the batches and guides the grid showed: a batch opened on
// the date, a guide taken out of a batch (its cover mended to match) or the
// whole date updated by another workstation after the grid was filled
// leaves everything as that workstation left it, says so and shows the
// date again.
TEST_F(Atualizacao_, AnUpdateAfterABatchOpenedElsewhereOnTheDateWritesNothing)
{
    const QDateTime dia(l5.dtPagto, QTime(0, 0));
    recusada(
        [&](SegundaEstacao &b) {
            b.req().exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, "
                         "Valor_lote, Situacao) VALUES (?, ?, 1, 123, 8, 0, 0, 0)",
                         {dia, dia});
        },
        kAlterada, {"Desatualizado", "Desatualizado", "Desatualizado"});
}

TEST_F(Atualizacao_, AnUpdateAfterAGuideLeftItsBatchElsewhereWritesNothing)
{
    recusada(
        [&](SegundaEstacao &b) {
            b.req().exec("UPDATE espelho_conta SET situacao = '0', dt_pagto = ?, cod_banco = 0, cod_agencia = 0, "
                         "lote = 0 WHERE num_requerimento = 2",
                         {QVariant(kDataZeroServidor)});
            b.req().exec("UPDATE capa_lote SET Qtde_guia = 2, Valor_lote = 150 WHERE lote = 5");
        },
        kAlterada, {"Desatualizado", "Desatualizado"});
}

TEST_F(Atualizacao_, AnUpdateAfterTheDateWasUpdatedElsewhereSaysSoAndShowsIt)
{
    recusada(
        [&](SegundaEstacao &b) {
            b.como([&] {
                db::Connection &c = *estado().Conexao_Requerimento;
                EXPECT_EQ(AtualizaData(c, l5.dtPagto, Preenche_Grade(c, l5.dtPagto), false, false).fim,
                          Atualizacao::Ok);
            });
        },
        u("Os lotes desta data já foram atualizados em outra estação. Nada foi atualizado aqui e a grade foi "
          "recarregada."),
        {"Atualizado", "Atualizado"});
}

// A date of many guides whose statistics were taken before its write-off,
// its guides and requests already paid then (the statistics promise none
// of them): the update's joins of the guides with their requests and lines
// go by sets, not by one look-up of the requests' or lines' index per
// guide; SQLite's stay on the date's index.
TEST_F(Atualizacao_, TheJoinsOfAManyGuidesDateGoBySetsOnStatisticsFromBeforeItsWriteOff)
{
    const bool lite = req().dialect().isSQLite();
    const QVariant hoje = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    // Years of paid guides, ten a day over 300 days, and the date's 600,
    // each with its request and one billing line.
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    const QString dia = req().dialect().addDays(req().dialect().dateLiteral("?"), "i % 300");
    for (const auto &[ref, quantas, data] : {std::tuple{QString("202012"), 3000, dia},
                                             std::tuple{QString("202403"), 600, req().dialect().dateLiteral("?")}}) {
        const QVariant de = ref == "202012" ? QVariant("2020-01-02 00:00:00") : hoje;
        req().exec(serie.arg(quantas) + "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, "
                                        "valor, situacao, dt_pagto, cod_banco, cod_agencia, lote) SELECT 1000 + i, ?, 5, 1, "
                                        "10, 'B', " + data + ", 1, 1, 1 + i % 5 FROM n",
                   {ref, de});
        req().exec(serie.arg(quantas) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, "
                                        "dv_requerimento, tipo_requerimento, situacao, cod_ligacao) SELECT 1000 + i, ?, 1, "
                                        "10, 2, i FROM n",
                   {ref});
        req().exec(serie.arg(quantas) + "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, "
                                        "tipo, indice, situacao, valor) SELECT 1000 + i, ?, 1, 5, 1, 'B', 1 FROM n",
                   {ref});
    }
    for (const char *tabela : {"espelho_conta", "requerimento", "faturamento"})
        req().exec(QString("ANALYZE ") + (lite ? "" : tabela));
    req().exec("UPDATE espelho_conta SET situacao = 'D' WHERE dt_pagto = ?", {hoje});
    req().exec("UPDATE Requerimento SET situacao = 1 WHERE data_ref_requerimento = '202403' AND num_requerimento > 1000");
    req().exec("UPDATE Faturamento SET situacao = '1' WHERE data_ref_requerimento = '202403' AND num_requerimento > 1000");
    QString lotes = "g.dt_pagto = ? AND (";
    db::Binds binds{hoje};
    for (int lote = 1; lote <= 5; ++lote) {
        lotes += QString(lote > 1 ? " OR " : "") + "(g.cod_banco = ? AND g.cod_agencia = ? AND g.lote = ?)";
        binds << 1 << 1 << lote;
    }
    lotes += ")";
    db::Binds desde = binds;
    desde << QString("202403");
    const QString chave = "%1.num_requerimento = g.num_requerimento AND %1.data_ref_requerimento = g.data_ref_requerimento";
    const QString guias = "SELECT 1 FROM espelho_conta g WHERE g.situacao = 'D' AND " + lotes + " AND ";
    const QString linhas = " AND f.tipo = g.tipo AND f.indice = g.indice";
    const struct {
        QString sql;
        db::Binds binds;
    } casos[] = {
        {"SELECT r.num_requerimento FROM Requerimento r WHERE r.situacao IN (0, 1) AND EXISTS (" + guias + chave.arg("r") +
             ") ORDER BY r.data_ref_requerimento, r.num_requerimento",
         binds},
        {"SELECT 1 FROM Faturamento f WHERE f.situacao IN ('1', 'I', '2') AND EXISTS (" + guias + chave.arg("f") + linhas +
             ") AND f.data_ref_requerimento >= ?",
         desde},
        {"SELECT COUNT(*) FROM espelho_conta g WHERE g.situacao = 'D' AND " + lotes +
             " AND NOT EXISTS (SELECT 1 FROM Requerimento r WHERE r.data_ref_requerimento >= ? AND " + chave.arg("r") + ")",
         desde},
        {"UPDATE Faturamento AS f SET situacao = 'B' FROM espelho_conta g WHERE f.situacao IN ('1', 'I', '2') AND "
         "g.situacao = 'D' AND " + lotes + " AND f.data_ref_requerimento >= ? AND " + chave.arg("f") + linhas,
         desde},
        {"UPDATE Requerimento SET situacao = 2 WHERE situacao IN (0, 1) AND EXISTS (" + guias + chave.arg("Requerimento") +
             ")",
         binds},
    };
    {
        db::Transaction t(req());
        db::planJoinsBySets(req(), true);
        for (const auto &k : casos) {
            const QString plano = planoDe(req(), k.sql, k.binds, LeituraInteira::Livre);
            // SQLite: each table by an index (the requests by that of the
            // open ones), none read whole.
            EXPECT_TRUE(lite || plano.contains("Join")) << plano.toStdString();
            EXPECT_FALSE(plano.contains(QRegularExpression(
                "Nested Loop|Seq Scan on (espelho_conta|faturamento|requerimento)|(^|\\n)SCAN \\w+(\\n|$)")))
                << plano.toStdString();
        }
        // The notices that follow look their texts up one by one again.
        db::planJoinsBySets(req(), false);
        if (!lite) {
            EXPECT_EQ(req().scalar("SHOW enable_nestloop").toString(), "on");
        }
        req().exec(casos[3].sql, casos[3].binds);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Faturamento WHERE situacao = 'B' AND data_ref_requerimento = '202403'")
                      .toInt(),
                  600);
    }
}
