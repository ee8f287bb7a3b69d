/*
 * Covers the repair window that either returns a request for resending or sets its situation by
 * hand. A test plants requests, looks one up as a clerk would, scripts the answers to the message
 * boxes and then reads the request row and the audit. Much of it concerns timing: a change from
 * elsewhere is slipped in after the look-up or while a question is on screen, and the repair must
 * refuse to write over a state the clerk did not see.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/reserva.h"
#include "harness/fixture.h"
#include "support/repair/frmsuportetecnico11.h"
#include "support/repair/retorna_situacao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

const QDateTime kAgora(QDate(2025, 3, 4), QTime(10, 20, 30));
// Differs from kAgora, so a transfer date left alone can be told from one stamped by the repair.
const QDateTime kEnviado(QDate(2025, 2, 1), QTime(8, 0));

} // namespace

class RetornaSituacao : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().DirExe_Requerimento = QString(qgetenv("RQ_SOURCE_DIR")) + "/reports";
        suporte::teste::defineAgora([] { return kAgora; });
        // The blanks around the description are deliberate: the look-up is expected to show it
        // trimmed.
        req().exec("INSERT INTO Tipo_Requerimento (cod_requerimento, descricao, tipo) VALUES (10, ' LIGACAO DE AGUA ', 1)");
        // Street 4 leads to district 3, that to locality 2 and that to town 1; the address line of
        // the look-up is put together along this chain.
        contas().exec("INSERT INTO Municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'VILA NOVA', 'SP')");
        contas().exec("INSERT INTO Localidade (cod_localidade, cod_municipio) VALUES (2, 1)");
        contas().exec("INSERT INTO Bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (3, 'CENTRO', 2)");
        contas().exec("INSERT INTO Logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro) VALUES (4, 'RUA', "
                      "'DAS FLORES', 3)");
    }
    void TearDown() override
    {
        suporte::teste::defineAgora({});
        BancoTeste::TearDown();
    }
    void requerimento(int num, int situacao, const QString &marca = "S")
    {
        // end_servico 4 is the street planted in SetUp, and 120 the house number. The check digit
        // 7 is the one that ends the request's number in the audit texts.
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, nome_requerente, "
                   "data_requerimento, tipo_requerimento, situacao, dv_requerimento, end_servico, end_num_requerente, "
                   "ArqGeradoContasConsumo, Data_CadContasConsumo) VALUES (?, '202502', ' MARIA ', ?, 10, ?, 7, 4, 120, ?, ?)",
                   {num, QDateTime(QDate(2025, 2, 10), QTime(0, 0)), situacao, marca, kEnviado});
    }
    db::Row linha(int num)
    {
        // The request must exist, since front() is taken without checking for an empty result.
        return req().query("SELECT situacao, ArqGeradoContasConsumo, Data_CadContasConsumo FROM Requerimento WHERE "
                           "num_requerimento = ? AND data_ref_requerimento = '202502'",
                           {num}).front();
    }
    // Sorted by operation code only: 536 is written by a resend, 537 by a change of situation.
    db::Rows auditorias() { return contas().query("SELECT Operacao, Auditoria FROM auditoria ORDER BY 1"); }
    // Types the number and runs the look-up. The caller owns the window returned.
    FrmSuporteTecnico11 *janela(const QString &numero)
    {
        auto *f = new FrmSuporteTecnico11;
        f->MskNum_Requerimento->setText(numero);
        // Setting the text moves no focus, so the handler that does the look-up is called
        // directly.
        f->MskNum_Requerimento_LostFocus();
        return f;
    }
    caixa::Roteiro roteiro;
};

TEST_F(RetornaSituacao, ResendFromAnySituationGivesFourClearsTheMarksAndAudits)
{
    const int situacoes[] = {0, 5, 6, 7, 92};
    for (int s : situacoes)
        requerimento(s + 100, s);
    for (int s : situacoes) {
        // Six digits of number, then month and year: situation 5 is request 105, typed as
        // 000105022025. Neither option is clicked, so the resend is what the window does as it
        // opens.
        std::unique_ptr<FrmSuporteTecnico11> f(janela(QString("%1").arg(s + 100, 6, 10, QChar('0')) + "022025"));
        roteiro.responde(caixa::Yes);
        f->CmdAtualizar_Click();
        const db::Row r = linha(s + 100);
        EXPECT_EQ(r.integer("situacao"), 4) << s;
        EXPECT_EQ(r.text("ArqGeradoContasConsumo"), "N");
        // The date is not set to null but to the server's zero date.
        EXPECT_EQ(r.value("Data_CadContasConsumo").toDateTime(), kDataZeroServidor);
        EXPECT_EQ(roteiro.ultima().texto, "Operação executada com sucesso!");
        // A successful repair empties the window, so a second click cannot repeat it on the same
        // request.
        EXPECT_TRUE(f->txtNomeRequerente->text().isEmpty());
    }
    const db::Rows a = auditorias();
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[1].integer("Operacao"), 536);
    // The audit log keeps its texts in capitals.
    EXPECT_EQ(a[1].text("Auditoria"), QString("Alteração na situação de envio no ruvado v eroriza o Requerimento: 000105.022025-7"
                                      "\r\nSituação atual: 05 - Enviado p/ o  C. C.\r\nSituação nova: ")
                                          .toUpper());
}

TEST_F(RetornaSituacao, TheSituationTheRequestHasIsRefusedBeforeAnyQuestion)
{
    requerimento(1, 3);
    std::unique_ptr<FrmSuporteTecnico11> f(janela("000001022025"));
    // Choosing this option puts the list on the request's present situation, so updating without
    // picking another asks for the same one.
    f->optSuporte02->click();
    EXPECT_EQ(f->cmbSituacao->currentText(), "03 - Emitido OS");
    f->CmdAtualizar_Click();
    // One box in all means the refusal came without the confirmation question.
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, "Situação selecionada já está lançada para este requerimento. Operação cancelada!");
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(linha(1).integer("situacao"), 3);
    EXPECT_TRUE(auditorias().isEmpty());
}

// A repair overrides only the state its clerk saw: a request changed by
// another workstation since the look-up (or while the question waits) is
// refused naming what it is now, nothing written; the window then shows it,
// and the clerk decides again over that.
TEST_F(RetornaSituacao, ARepairDecidesOnlyOverTheStateItsClerkSaw)
{
    requerimento(1, 3);
    // A second connection to the same pair of databases plays the other workstation.
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    auto muda = [&](int s) {
        outra->exec("UPDATE Requerimento SET situacao = ? WHERE num_requerimento = 1 AND data_ref_requerimento = "
                    "'202502'",
                    {s});
    };
    auto mudou = [](const char *agora) {
        return QString("O requerimento 000001.02/2025 foi alterado em outra estação: agora está %1. Nada foi feito.")
            .arg(QString::fromUtf8(agora));
    };
    std::unique_ptr<FrmSuporteTecnico11> f(janela("000001022025"));
    f->optSuporte02->click();
    ASSERT_EQ(f->txtSituacaoReq->text(), "03 - Emitido OS");

    // Changed after the look-up: refused before any question, even when
    // it now has the state chosen.
    muda(5);
    // The request is now in 5 and 5 is chosen, yet the message is the one about another
    // workstation and not the one about a situation already set: the comparison with what the
    // clerk saw comes first.
    f->cmbSituacao->setCurrentIndex(5);
    f->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.textos(), QStringList{mudou("transferido")});
    EXPECT_EQ(f->txtSituacaoReq->text(), "05 - Enviado p/ o  C. C.");

    // Changed while the clerk reads the question: the writer's re-read refuses and writes nothing.
    roteiro.limpa();
    f->cmbSituacao->setCurrentIndex(6);
    // The hook runs while the question is on screen, after the window's own check has passed, so
    // only the check made at writing time can catch this change.
    roteiro.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.startsWith("Deseja realmente"))
            muda(6);
    });
    roteiro.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, mudou("concluído"));
    // The 6 was written by the other connection; the empty audit shows that the repair itself
    // wrote nothing.
    EXPECT_EQ(linha(1).integer("situacao"), 6);
    EXPECT_TRUE(auditorias().isEmpty());

    // Paid elsewhere meanwhile: not cancelled over it.
    roteiro.limpa();
    // Without removing the hook, the next question would set the request to 6 again.
    roteiro.aoMostrar({});
    muda(2);
    f->cmbSituacao->setCurrentIndex(7);
    roteiro.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, mudou("pago"));
    EXPECT_EQ(linha(1).integer("situacao"), 2);
    EXPECT_TRUE(auditorias().isEmpty());

    // Over what the window now shows, the clerk's choice is written.
    roteiro.limpa();
    // The refusal reloaded the window, so 02 is now the state the clerk has seen. The choice of 7
    // made before it is still in the list and is what gets written.
    EXPECT_EQ(f->txtSituacaoReq->text(), "02 - Pago");
    roteiro.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, "Operação executada com sucesso!");
    EXPECT_EQ(linha(1).integer("situacao"), 7);
    const db::Rows a = auditorias();
    ASSERT_EQ(a.size(), 1);
    // The audit gives 02 as the former situation, the one shown at the time of the decision and
    // not the 03 of the first look-up.
    EXPECT_TRUE(a[0].text("Auditoria").contains(QString("Situação atual: 02 - Pago\r\n").toUpper()))
        << a[0].text("Auditoria").toStdString();

    // A clerk's hold on the request at another workstation refuses the write.
    db::Reserva deles(*outra);
    ASSERT_TRUE(deles.segura("Requerimento", "num_requerimento = 1 AND data_ref_requerimento = '202502'"));
    // Both ways of repairing are tried, as each has to respect the hold.
    for (bool reenvio : {false, true}) {
        std::unique_ptr<FrmSuporteTecnico11> g(janela("000001022025"));
        (reenvio ? g->optSuporte01 : g->optSuporte02)->click();
        g->cmbSituacao->setCurrentIndex(2);
        roteiro.limpa();
        // Yes answers the confirmation and Cancel the box that reports the hold.
        roteiro.responde(caixa::Yes).responde(caixa::Cancel);
        g->CmdAtualizar_Click();
        EXPECT_TRUE(roteiro.ultima().texto.contains("registro bloqueado")) << roteiro.ultima().texto.toStdString();
        EXPECT_EQ(linha(1).integer("situacao"), 7);
        EXPECT_EQ(auditorias().size(), 1);
    }
}

// Shown in one state, moved elsewhere before the clerk answers: neither the
// resend nor a change revives, repeats or overwrites what it is now.
TEST_F(RetornaSituacao, ARequestMovedElsewhereAfterTheLookUpIsNotRepairedOverIt)
{
    // vista is the situation at the look-up and agora the one set while the question is open. -1
    // stands for no choice in the list, which the resend does not use.
    const struct {
        int num, vista, agora;
        bool reenvio;
        int escolhida; // line of the list
        const char *texto;
    } casos[] = {
        {1, 4, 7, true, -1, "cancelado"},
        {2, 4, 5, true, -1, "transferido"},
        {3, 3, 7, false, 2, "cancelado"},
    };
    for (const auto &c : casos) {
        requerimento(c.num, c.vista);
        std::unique_ptr<FrmSuporteTecnico11> f(janela(QString::number(c.num).rightJustified(6, '0') + "022025"));
        (c.reenvio ? f->optSuporte01 : f->optSuporte02)->click();
        if (!c.reenvio)
            f->cmbSituacao->setCurrentIndex(c.escolhida);
        roteiro.limpa();
        roteiro.aoMostrar([&](const caixa::Registro &r) {
            if (r.texto.startsWith("Deseja realmente"))
                req().exec("UPDATE Requerimento SET situacao = ? WHERE num_requerimento = ?", {c.agora, c.num});
        });
        roteiro.responde(caixa::Yes);
        f->CmdAtualizar_Click();
        // The five zeros are fixed in the text, so the cases must keep to request numbers of one
        // digit.
        EXPECT_EQ(roteiro.ultima().texto, QString("O requerimento 00000%1.02/2025 foi alterado em outra estação: "
                                                  "agora está %2. Nada foi feito.")
                                              .arg(c.num)
                                              .arg(QString::fromUtf8(c.texto)))
            << c.num;
        EXPECT_EQ(linha(c.num).integer("situacao"), c.agora) << c.num;
    }
    // The last hook captured the loop's variables by reference, so it is dropped now that the loop
    // is over.
    roteiro.aoMostrar({});
    EXPECT_TRUE(auditorias().isEmpty());
}

TEST_F(RetornaSituacao, SentToTheAccountsAnsweredYesMarksItSentNowAndNoLeavesTheMarks)
{
    struct Caso {
        int num;
        int resposta;
        const char *marca;
        QDateTime data;
    };
    // Yes turns the mark to 'S' and stamps the fixed clock's time; No keeps the 'N' and the date
    // the row was planted with. The situation becomes 5 either way.
    const Caso casos[] = {{1, caixa::Yes, "S", kAgora}, {2, caixa::No, "N", kEnviado}};
    for (const Caso &c : casos) {
        requerimento(c.num, 4, "N");
        std::unique_ptr<FrmSuporteTecnico11> f(janela(QString("00000%1").arg(c.num) + "022025"));
        f->optSuporte02->click();
        f->cmbSituacao->setCurrentIndex(5);
        // The first answer confirms the change, the second decides whether the request is marked
        // as sent.
        roteiro.responde(caixa::Yes).responde(c.resposta);
        f->CmdAtualizar_Click();
        // The last box reports the outcome, so the question about marking it sent is the one
        // before it.
        EXPECT_EQ(roteiro.caixas()[roteiro.quantas() - 2].texto, "Deseja lançar como Enviado para o Ruvado v Eroriza?");
        const db::Row r = linha(c.num);
        EXPECT_EQ(r.integer("situacao"), 5);
        EXPECT_EQ(r.text("ArqGeradoContasConsumo"), c.marca);
        EXPECT_EQ(r.value("Data_CadContasConsumo").toDateTime(), c.data);
    }
    const db::Rows a = auditorias();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].integer("Operacao"), 537);
    EXPECT_EQ(a[0].text("Auditoria"), QString("Alteração na situação do Requerimento: 000001.022025-7\r\nSituação atual: "
                                      "04 - OS realizado\r\nSituação nova: 05 - Enviado p/ o  C. C.")
                                          .toUpper());
}

TEST_F(RetornaSituacao, ALookUpShowsTheRequestAndItsAddressAndAMissingOneOnlyTheNotice)
{
    requerimento(1, 95);
    std::unique_ptr<FrmSuporteTecnico11> f(janela("000001022025"));
    EXPECT_EQ(f->txtNomeRequerente->text(), "MARIA");
    EXPECT_EQ(f->txtDataReq->text(), "10/02/2025");
    EXPECT_EQ(f->txtTipoReq->text(), "LIGACAO DE AGUA");
    EXPECT_EQ(f->txtSituacaoReq->text(), "95 - Vistoria Emitida");
    EXPECT_EQ(f->txtDvReq->text(), "7");
    EXPECT_EQ(f->txtEnderecoReq->text(), "RUA DAS FLORES, 120 - CENTRO - VILA NOVA/SP");
    // The request has no transfer rows, so there is no log to print.
    EXPECT_FALSE(f->cmdImprimirLog->isEnabled());
    EXPECT_EQ(roteiro.quantas(), 0);
    std::unique_ptr<FrmSuporteTecnico11> g(janela("000002022025"));
    EXPECT_EQ(roteiro.ultima().texto, "Nenhum registro encontrado.");
    EXPECT_TRUE(g->txtNomeRequerente->text().isEmpty());
}

TEST_F(RetornaSituacao, TheLogPrintListsTheTransfersInTimeOrderAndTheTableGoesOnClosing)
{
    requerimento(1, 5);
    // Deliberately out of time order, so the printed order cannot come from the order of
    // insertion.
    const QDateTime horas[] = {QDateTime(QDate(2025, 2, 20), QTime(23, 0)), QDateTime(QDate(2025, 2, 12), QTime(9, 5)),
                               QDateTime(QDate(2025, 2, 15), QTime(14, 30))};
    int os = 1;
    // A braced list is evaluated left to right: the first row gets order number 1 and, as os has
    // by then gone up, position 20.
    for (const QDateTime &h : horas)
        req().exec("INSERT INTO LogTransfDados (Cod_ligacao, Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, "
                   "Data_transf, Operador, Posicao) VALUES (55, 1, '202502', ?, 2025, ?, 'ANA', ?)",
                   {os++, h, os * 10});
    // The window deletes itself on closing, and a QPointer turns null when that happens.
    QPointer<FrmSuporteTecnico11> f = janela("000001022025");
    EXPECT_TRUE(f->cmdImprimirLog->isEnabled());
    // The work table's name has to be read now, as the window that knows it is gone by the time
    // the table is looked for.
    const QString tabela = f->tabelaTrabalho();
    roteiro.responde(caixa::No);
    f->cmdImprimirLog_Click();
    EXPECT_EQ(roteiro.ultima().texto, "Término da impressão!");
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    // The positions in the printed text must rise with the dates; indexOf gives -1 for a missing
    // one, which the check on a rules out for the first.
    const qsizetype a = texto.indexOf("12/02/2025 09:05:00"), b = texto.indexOf("15/02/2025 14:30:00"),
                    c = texto.indexOf("20/02/2025 23:00:00");
    EXPECT_TRUE(a >= 0 && a < b && b < c) << texto.toStdString();
    EXPECT_TRUE(texto.contains("0000000001")) << texto.toStdString();
    const db::Rows linhas = req().query("SELECT Indice, Valor08 FROM " + tabela + " ORDER BY Indice");
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].text("Indice"), "0000000001");
    // The earliest transfer, 12/02, was inserted second and so has order number 2; it must be in
    // the first line.
    EXPECT_EQ(linhas[0].integer("Valor08"), 2);
    f->CmdFinalizar_Click();
    // A deferred deletion waits for the event loop, which a test does not run, so it is delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_FALSE(req().tableExists(tabela));
}

// A request typed without its leading zeros is the same request: the box
// pads in front, as every request box does, and shows the twelve digits.
TEST_F(RetornaSituacao, ARequestTypedShortIsPaddedInFrontAndFound)
{
    requerimento(1, 3);
    requerimento(12, 4);
    requerimento(123456, 5);
    // The last six digits are month and year, and the zeros go before the rest: 12022025 is
    // request 12 of 02/2025 and becomes 000012022025. The last case has blanks on both sides,
    // which must not count as digits.
    const struct {
        const char *digitado, *mostrado;
        int situacao;
    } casos[] = {
        {"12022025", "000012022025", 4},     {"1022025", "000001022025", 3},   {"000012022025", "000012022025", 4},
        {"123456022025", "123456022025", 5}, {" 12022025 ", "000012022025", 4},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        roteiro.limpa();
        std::unique_ptr<FrmSuporteTecnico11> f(janela(c.digitado));
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(f->MskNum_Requerimento->text(), c.mostrado);
        EXPECT_EQ(f->txtSituacaoReq->text(), LinhaSituacao(c.situacao));
        // The parser is also given the text as typed, without the box's padding, and must turn
        // 022025 into the reference 202502.
        const auto k = ChaveDigitada(c.digitado);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->ref, "202502");
    }
}
