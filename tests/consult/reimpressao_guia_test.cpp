/*
 * Drives the reprint of a request's payment slip, its new due date and the request's label from
 * the consultation window, and reads the outcome from the database and from the text of the last
 * printed document. The answers to the message boxes are queued in a caixa::Roteiro in the order
 * in which the boxes come, so the count of boxes tells how far a run got. Requests and slips are
 * inserted before the consultation opens, since its grid shows them. One test leaves the window
 * out and runs a re-dating against a cancellation from a second workstation.
 */
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "consult/reimpressao_guia.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <vector>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class ReimpressaoGuiaTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true;
        estado().ModuloDVGuia = "MODULO 10";
        Registra();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"tipo_autarquia", "2"}, {"ident_empresa", "0123"}});
        // The rows made by requerimento and guia point to this type and to service 2 by number.
        // The type's text RELIGACAO is what the printed slip and label are checked for.
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 2}, {"Descricao", "RELIGACAO"},
                                            {"TempoExecucao", "D001"}});
        insere(req(), "Servico", {{"cod_servico", 2}, {"nome_servico", "TAXA"}, {"tipo", "S"}});
    }
    // The cancellation test opens no consultation, hence the check for null. The deferred delete
    // is delivered before the base class tears down, while what the window reads is still there.
    void TearDown() override
    {
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    // Month and check digit are the same for all, so request 9 opens as 000009.032024-1. The quote
    // in the name makes the text awkward for any statement or report that takes it in unescaped.
    void requerimento(qint32 num)
    {
        insere(req(), "Requerimento", {{"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                                       {"tipo_requerimento", 1}, {"Situacao", 1}, {"dv_requerimento", 1},
                                       {"Tipo_Cobranca", 1}, {"nome_requerente", "JOSE D'ARC"}});
    }
    // A slip is two rows that share number, month, type 5 and index: the slip itself and the 30,00
    // billed on it. Situation "B" means paid and gets a payment date one day before the due date;
    // otherwise the date is a null that keeps its date type.
    void guia(qint32 num, int indice, const char *situacao)
    {
        insere(req(), "Espelho_conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", "202403"}, {"Tipo", 5}, {"Indice", indice},
                {"dv_guia", 4}, {"valor", "30"}, {"situacao", situacao},
                {"Dt_venc", QDateTime(QDate(2024, 4, 10), QTime(0, 0))},
                {"Dt_pagto", QString(situacao) == "B" ? QVariant(QDateTime(QDate(2024, 4, 9), QTime(0, 0)))
                                                       : QVariant(QMetaType(QMetaType::QDateTime))}});
        insere(req(), "faturamento", {{"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                                      {"cod_servico", 2}, {"Tipo", 5}, {"Indice", indice}, {"valor", "30"},
                                      {"situacao", "1"}});
    }
    // Reads the stored date, not the grid, so a change that only reached the screen would not
    // pass. Number and index are enough as key because the tests use one month and one type.
    QDate vencimento(qint32 num, int indice)
    {
        return ParaDataHora(req().scalar("SELECT dt_venc FROM Espelho_conta WHERE num_requerimento = ? AND indice = ?",
                                         {num, indice}))
            .date();
    }
    QString codigo(qint32 num, int indice)
    {
        return req().scalar("SELECT numCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND indice = ?",
                            {num, indice}).toString();
    }
};

// The slip of request 123456 is found by its row's key (its number text
// holds only five digits, those of request 23456); a new due date goes in
// with codes that carry it; a paid slip is not reprinted.
TEST_F(ReimpressaoGuiaTeste, TheReprintFindsItsRowsSlipAndReDatesItWithNewCodes)
{
    requerimento(123456);
    guia(123456, 1, "0");
    guia(123456, 2, "B");
    requerimento(23456);
    guia(23456, 1, "0");
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("123456.032024-1");
    ASSERT_EQ(j->Grade02->item(0, 1)->text(), "30,00");
    {
        caixa::Roteiro r;
        // Neither a paid slip nor a row past the last slip may raise even the first question.
        j->Grade02_DblClick(1); // paid
        j->Grade02_DblClick(5); // empty row
        EXPECT_EQ(r.quantas(), 0);
    }
    {
        caixa::Roteiro r;
        // No to direct printing and No to a new date: the slip still comes out, with its stored
        // due date of 10/04/2024.
        r.responde(caixa::No).responde(caixa::No);
        j->Grade02_DblClick(0);
        ASSERT_EQ(r.quantas(), 2) << r.ultima().texto.toStdString();
        EXPECT_EQ(r.caixas()[0].texto, "Deseja reimprimir a conta " + j->Grade02->item(0, 0)->text() +
                                           " direto para a impressora?");
    }
    QString texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("Requerimento: 123456.032024")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Vencimento: 10/04/2024"));
    EXPECT_TRUE(texto.contains("CONTA - RELIGACAO"));
    // The blanks on both sides make this the whole number, so a filter on a longer or shorter one
    // would not match.
    EXPECT_TRUE(j->RptPrint.SelectionFormula().contains("= 123456 "));
    {
        // Its number does not fit a collection code: nothing changes.
        caixa::Roteiro r;
        // Three answers for four boxes: the last one is the error message. It comes after the new
        // date was typed, so the unchanged 10 April shows that the date is not saved without its
        // codes.
        r.responde(caixa::No).responde(caixa::Yes).respondeTexto("15/04/2024");
        j->Grade02_DblClick(0);
        ASSERT_EQ(r.quantas(), 4);
        EXPECT_TRUE(r.ultima().texto.startsWith(u8("Não foi possível gerar o código de barras")));
        EXPECT_EQ(vencimento(123456, 1), QDate(2024, 4, 10));
    }

    // The five-digit number fits the code, and the same answers now end after three boxes without
    // an error.
    j = FrmRequerimentoConsulta::Consulta("023456.032024-1");
    {
        caixa::Roteiro r;
        r.responde(caixa::No).responde(caixa::Yes).respondeTexto("15/04/2024");
        j->Grade02_DblClick(0);
        ASSERT_EQ(r.quantas(), 3) << r.ultima().texto.toStdString();
        EXPECT_EQ(r.caixas()[2].texto, "Informe o vencimento desejado:");
    }
    EXPECT_EQ(vencimento(23456, 1), QDate(2024, 4, 15));
    // The bar code carries the due date as year, month and day, so an old code left beside the new
    // date would show here.
    EXPECT_TRUE(codigo(23456, 1).contains("20240415")) << codigo(23456, 1).toStdString();
    // The slip of 123456 has the same type, index and month and must keep its own date.
    EXPECT_EQ(vencimento(123456, 1), QDate(2024, 4, 10));
    texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("Vencimento: 15/04/2024")) << texto.toStdString();

    // The slip already stands at 15 April from the step above, and no case may move it. Cancel
    // stops at the first box. An empty date stops silently after the third. 31/02/2024 is not a
    // real day and adds the error as fourth box. No to the date question ends at the second.
    const struct {
        int destino;
        std::vector<const char *> respostas; // the date question's answer, then the typed date
        QDate depois;
        int caixas;
    } casos[] = {{caixa::Cancel, {}, QDate(2024, 4, 15), 1},
                 {caixa::No, {"Y", ""}, QDate(2024, 4, 15), 3},
                 {caixa::No, {"Y", "31/02/2024"}, QDate(2024, 4, 15), 4},
                 {caixa::No, {"N"}, QDate(2024, 4, 15), 2}};
    for (const auto &c : casos) {
        caixa::Roteiro r;
        r.responde(c.destino);
        // "Y" and "N" stand for buttons; anything else, the empty text included, is typed into the
        // date box.
        for (const char *a : c.respostas)
            if (QString(a) == "Y")
                r.responde(caixa::Yes);
            else if (QString(a) == "N")
                r.responde(caixa::No);
            else
                r.respondeTexto(a);
        j->Grade02_DblClick(0);
        EXPECT_EQ(r.quantas(), c.caixas) << c.caixas;
        EXPECT_EQ(vencimento(23456, 1), c.depois);
        if (c.caixas == 4) {
            EXPECT_EQ(r.ultima().texto, u8("Data inválida. Verifique...!"));
        }
    }
}

// A request cancelled on another workstation while its slip is re-dated:
// the cancellation waits for the new date, then reverses the slip; a slip
// reversed first would not be re-dated.
TEST_F(ReimpressaoGuiaTeste, ACancellationWaitsForTheSlipsNewDateThenReversesIt)
{
    requerimento(23456);
    guia(23456, 1, "0");
    SegundaEstacao b(params);
    caixa::Roteiro roteiro; // the cancellation's question on open instalments
    roteiro.responde(caixa::Yes);
    bool redatada = false;
    // The first action is held at its update of the due date while the cancellation runs on the
    // second workstation. The slip is named by type 5, index 1, number and month.
    const Intercalado r = intercala(
        b, "UPDATE Espelho_Conta SET dt_venc",
        [&] { redatada = AlteraVencimentoGuia(req(), {5, 1, 23456, "202403"}, QDate(2024, 4, 15)); },
        [&] { Cancela_Requerimento(23456, "202403", false, "DESISTENCIA", true); });
    // The order is proved in three parts: the re-dating did stop at that statement, the
    // cancellation had to wait, and it then finished without an error.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(redatada);
    // Both changes are there at the end: the new date from the first action, then situation 7 and
    // a value brought from 30 to 0 by the cancellation.
    EXPECT_EQ(vencimento(23456, 1), QDate(2024, 4, 15));
    EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = 23456").toInt(), 7);
    EXPECT_EQ(req().scalar("SELECT valor FROM Espelho_conta WHERE num_requerimento = 23456").toDouble(), 0.0);
}

// The label rows from the start position typed: 1, 4, "abc" and 0.
TEST_F(ReimpressaoGuiaTeste, TheLabelLandsAfterBlankPositionsAndIsAudited)
{
    requerimento(9);
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000009.032024-1");
    const QString tabela = j->tabelaTempContas();
    // Start 4 leaves three blank rows, 1 to 3, and the label's own row takes index 5, not 4. Start
    // 1 has no blanks. "abc" and 0 are taken as 1.
    const struct {
        const char *inicio;
        QStringList indices;
    } casos[] = {{"1", {"000000001A"}},
                 {"4", {"000000001A", "000000002A", "000000003A", "000000005A"}},
                 {"abc", {"000000001A"}},
                 {"0", {"000000001A"}}};
    int auditadas = 0;
    for (const auto &c : casos) {
        caixa::Roteiro r;
        // Two answers for three boxes: start position, destination, then the closing message.
        r.respondeTexto(c.inicio).responde(caixa::No);
        j->CmdEtiqueta_Click();
        ASSERT_EQ(r.quantas(), 3) << c.inicio;
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão"));
        QStringList indices;
        // The third case finds one row after the second left four, so each print clears the rows
        // of the one before.
        for (const db::Row &l : contas().query("SELECT Indice FROM " + tabela + " ORDER BY Indice"))
            indices << l.text("Indice");
        EXPECT_EQ(indices, c.indices) << c.inicio;
        // valor01 = 1 marks the label's own row apart from the blank ones.
        EXPECT_EQ(contas().scalar("SELECT Campo01 FROM " + tabela + " WHERE valor01 = 1").toString(),
                  "000009.032024-1");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '123'"), ++auditadas);
        const QString texto = j->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains("Requerimento: 000009.032024-1")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("RELIGACAO"));
    }
    // Cancel on the destination prints nothing and audits nothing.
    caixa::Roteiro r;
    r.respondeTexto("2").responde(caixa::Cancel);
    j->CmdEtiqueta_Click();
    // Without the closing message there are two boxes, and the audit count stays where the loop
    // left it.
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '123'"), auditadas);
}
