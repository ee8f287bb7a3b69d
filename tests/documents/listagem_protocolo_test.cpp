/*
 * Prints the listing of protocols for several periods and checks the printed text, the message
 * boxes and the audit rows. The fixture seeds five protocols around the limits of months and opens
 * one window, which each test uses for all its prints. The helper imprime picks the kind of
 * period, answers the boxes and returns the text, and listados tells which protocols appear in it.
 * Refused, empty and cancelled prints must leave no audit.
 */
#include "protocolo_teste.h"

#include "documents/protocol/frmprotocolo_imprimir.h"

#include "common/caixa.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace rq::documentos;

namespace rqtest {
namespace {

class ListagemProtocolo : public ProtocoloTeste {
protected:
    void SetUp() override
    {
        ProtocoloTeste::SetUp();
        insere(contas(), "CONTROLEIMPRESSAO", {{"cod_controleimpressao", 1}, {"Cabec_linha01", "SANEAMENTO MUNICIPAL"}});
        // The times sit on the edges: the last minute of December, midnight of 1 January, 23:00 on
        // 31 March and midnight of 1 April. A limit off by a day or ignoring the time would add or
        // lose one of them.
        protocolo(1, 2024, "DEZEMBRO", QDateTime(QDate(2024, 12, 31), QTime(23, 59)));
        protocolo(2, 2025, "JANEIRO", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        protocolo(3, 2025, "FIM DE MARCO", QDateTime(QDate(2025, 3, 31), QTime(23, 0)));
        protocolo(4, 2025, "ABRIL", QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
        protocolo(5, 2025, "MEIO DE MARCO", QDateTime(QDate(2025, 3, 15), QTime(10, 30)));
        w = new FrmProtocolo_Imprimir;
        rq::mostraJanela(w);
    }
    // Prints with the boxes given (month or day boxes by their length) and
    // answers the printer question; the text of what was printed.
    QString imprime(const QString &ini, const QString &fim, int resposta = caixa::Yes)
    {
        // The final box decides, so the initial one may be blank: "03/2025" has 7 characters and
        // means months, a full date has 10 and means days. Both blank choose the general listing.
        if (fim.isEmpty() && ini.isEmpty())
            w->OptGeral->setChecked(true);
        else if (fim.size() == 7) {
            w->OptData_ref->setChecked(true);
            w->mskdata_ref_Inic->setText(ini);
            w->mskdata_ref_final->setText(fim);
        } else {
            w->OptData_Recebimento->setChecked(true);
            w->MskData_Recebimento_Inic->setText(ini);
            w->MskData_Recebimento_Final->setText(fim);
        }
        roteiro.reset(); // the scripts nest: the old one goes first
        roteiro = std::make_unique<caixa::Roteiro>();
        roteiro->responde(resposta).responde(caixa::Cancel); // a failure would ask Retry/Cancel
        // The same window prints several times in a test, so the report is reset before each
        // print.
        w->RptPrint.Reset();
        w->CmdImprimir_Click();
        return w->RptPrint.ultimoDocumento().texto();
    }
    QStringList listados(const QString &texto)
    {
        QStringList l;
        // Names come out in this fixed order, not in the printed order: the comparison tells which
        // protocols were listed, not how they were sorted.
        for (const char *n : {"DEZEMBRO", "JANEIRO", "FIM DE MARCO", "ABRIL", "MEIO DE MARCO"})
            if (texto.contains(n))
                l << n;
        return l;
    }
    FrmProtocolo_Imprimir *w;
    // Kept in the fixture so that a test can read the boxes after imprime has returned.
    std::unique_ptr<caixa::Roteiro> roteiro;
};

TEST_F(ListagemProtocolo, EachPeriodPrintsExactlyTheProtocolsItCounts)
{
    // Expected names follow the order used by listados. Months 01/2025 to 03/2025 keep the
    // protocol of 31 March at 23:00 and leave out midnight of 1 April. The single day 31/03/2025
    // still finds that 23:00 protocol, so the final day counts in full.
    struct Caso {
        const char *ini, *fim;
        QStringList esperados;
        const char *periodo;
    } casos[] = {
        {"", "", {"DEZEMBRO", "JANEIRO", "FIM DE MARCO", "ABRIL", "MEIO DE MARCO"}, "GERAL"},
        {"01/2025", "03/2025", {"JANEIRO", "FIM DE MARCO", "MEIO DE MARCO"}, "Período: 01/2025 à 03/2025"},
        {"", "01/2025", {"DEZEMBRO", "JANEIRO"}, "Período: até 01/2025"},
        {"31/03/2025", "31/03/2025", {"FIM DE MARCO"}, "Período: 31/03/2025 à 31/03/2025"},
        {"", "01/01/2025", {"DEZEMBRO", "JANEIRO"}, "Período: até 01/01/2025"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.periodo);
        // Emptied for each case, so that exactly one audit row can be expected after each print.
        contas().exec("DELETE FROM Auditoria");
        const QString texto = imprime(c.ini, c.fim);
        EXPECT_EQ(listados(texto), c.esperados) << texto.toStdString();
        EXPECT_TRUE(texto.contains(u8(c.periodo))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString("Total de protocolos: %1").arg(c.esperados.size()))) << texto.toStdString();
        EXPECT_EQ(auditorias(317), 1);
        EXPECT_EQ(roteiro->ultima().texto, u8("Término da impressão."));
        EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join("; ").toStdString();
    }
}

TEST_F(ListagemProtocolo, TheSummaryAndTheCompleteLayoutsShowTheProtocol)
{
    // Only protocol 5 was received on that day. Its number is printed with six digits and the
    // year, 000005/2025.
    const QString resumida = imprime("15/03/2025", "15/03/2025");
    EXPECT_TRUE(resumida.contains("Listagem dos protocolos")) << resumida.toStdString();
    EXPECT_TRUE(resumida.contains("000005/2025")) << resumida.toStdString();
    EXPECT_TRUE(resumida.contains("15/03/2025")) << resumida.toStdString();
    EXPECT_TRUE(resumida.contains("SANEAMENTO MUNICIPAL")) << resumida.toStdString();
    // Stays in force for the next print, because imprime changes only the options of the period.
    w->OptCompleta->setChecked(true);
    const QString completa = imprime("15/03/2025", "15/03/2025");
    EXPECT_TRUE(completa.contains("Listagem completa dos protocolos")) << completa.toStdString();
    for (const char *t : {"000005/2025", "MEIO DE MARCO", "CENTRO", "OFICIO", "R1", "P1", "02/01/2025",
                          "PEDIDO DE INFORMACAO"})
        EXPECT_TRUE(completa.contains(t)) << t << "\n" << completa.toStdString();
}

TEST_F(ListagemProtocolo, NothingToPrintOrACancelledQuestionWritesNoAudit)
{
    // Both months come before the earliest protocol, so the count is zero and the printer question
    // is never reached.
    imprime("01/2023", "02/2023");
    EXPECT_EQ(roteiro->ultima().texto, u8("Nenhum registro para a impressão...!"));
    EXPECT_EQ(roteiro->quantas(), 1); // no printer question
    // Here there are protocols to print, so the question is asked. Cancelling it ends with the
    // same message as an empty period, which makes two boxes.
    imprime("", "", caixa::Cancel);
    EXPECT_EQ(roteiro->ultima().texto, u8("Nenhum registro para a impressão...!"));
    EXPECT_EQ(roteiro->quantas(), 2);
    EXPECT_EQ(auditorias(317), 0);
}

TEST_F(ListagemProtocolo, RangesAreRefusedAsTheClerkIsTold)
{
    struct Caso {
        const char *ini, *fim, *mensagem;
    } casos[] = {
        {"", "", "É necessário informar a data de referência. Verifique...!"},
        {"01/2025", "", "É necessário informar a data de referência final. Verifique...!"},
        {"04/2025", "03/2025", "A data de referência inicial não pode ser maior que a final. Verifique...!"},
        {"02/04/2025", "01/04/2025", "A data de recebimento inicial não pode ser maior que a final. Verifique...!"},
        {"01/04/2025", "", "É necessário informar a data de recebimento final. Verifique...!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Chooses month or day boxes from the initial value, since the final one is blank in some
        // cases. Both blank go to the month boxes, as the first message speaks of the reference
        // date.
        const bool mes = QString(c.ini).size() == 7 || (QString(c.ini).isEmpty() && QString(c.fim).isEmpty());
        (mes ? w->OptData_ref : w->OptData_Recebimento)->setChecked(true);
        (mes ? w->mskdata_ref_Inic : w->MskData_Recebimento_Inic)->setText(c.ini);
        (mes ? w->mskdata_ref_final : w->MskData_Recebimento_Final)->setText(c.fim);
        caixa::Roteiro r;
        w->CmdImprimir_Click();
        // A refused range gives two boxes in this order: the reason, then the message that there
        // is nothing to print.
        ASSERT_EQ(r.quantas(), 2);
        EXPECT_EQ(r.caixas()[0].texto, u8(c.mensagem));
        EXPECT_EQ(r.caixas()[1].texto, u8("Nenhum registro para a impressão...!"));
    }
    EXPECT_EQ(auditorias(317), 0);
    // A day box is padded on the left when left; a month that is no month is emptied.
    w->MskData_Recebimento_Final->setText("1012025");
    // The seven digits get a zero on the left: 1012025 becomes 01012025, shown as 01/01/2025.
    w->Dia_LostFocus(w->MskData_Recebimento_Final);
    EXPECT_EQ(w->MskData_Recebimento_Final->text(), "01/01/2025");
    caixa::Roteiro r;
    w->mskdata_ref_final->setText("13/2025");
    w->Mes_LostFocus(w->mskdata_ref_final);
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));
    // An emptied month box still reads "/", the separator of its mask.
    EXPECT_EQ(w->mskdata_ref_final->text(), "/");
}

} // namespace
} // namespace rqtest
