/*
 * Checks how logged changes to a connection's technical data become rows in two parallel work
 * tables, and how the print window uses them. PreparaDadosTecnicos reads the Auditoria rows of a
 * period and puts the new values in TEMPORARIOREQ2 and the old ones in TEMPORARIOREQ3, under the
 * same index. The window tests answer the message boxes by script, click print and look at the
 * boxes, the tables and the report text. The two tables are shared by workstations and guarded by
 * lock rows, so the tests also check when those rows are taken and given back.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/trabalho.h"
#include "orders/supervision/dados_tecnicos.h"
#include "orders/supervision/frmimprimedadostecnicos.h"
#include "platform/db/reserva.h"
#include "harness/saida_caixa.h"
#include "harness/textos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

using namespace rq;
using namespace rqtest;

// Technical-data changes written by closings (audit operation 450).
class DadosTecnicos : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // Old material values are logged as codes and are looked up here: 7 reads as PVC. Code 99,
        // used below, has no row.
        insere(contas(), "MATERIALREDERAMAL", {{"codigo", 7}, {"tipo", 1}, {"descricao", "PVC"}});
        insere(contas(), "MATERIALREDERAMAL", {{"codigo", 8}, {"tipo", 0}, {"descricao", "COBRE"}});
    }
    // The logged old value is a raw code or number, while the new one is mostly already readable
    // text. That is why only the old side needs translating.
    void mudancaDT(qint32 lig, const char *campo, const QString &antigo, const QString &novo, const QDateTime &quando)
    {
        insere(contas(), "Auditoria", {{"operacao", 450}, {"Cod_Ligacao", lig}, {"AltCad_CampoModif", campo},
                                       {"AltCad_Antigo", antigo}, {"AltCad_Novo", novo}, {"Data_operacao", quando}});
    }
    // Puts the index before the requested columns and joins them with bars. NULL is written out as
    // the word null, which keeps a field that never changed apart from one whose old value was
    // translated to nothing.
    QStringList linhaDT(const char *tabela, const QString &colunas)
    {
        QStringList l;
        for (const db::Row &r : req().query(QString("SELECT Indice, %1 FROM %2 ORDER BY Indice").arg(colunas, tabela))) {
            QStringList c;
            for (int i = 0; i < r.size(); ++i)
                c << (r.at(i).isNull() ? QString("null") : r.at(i).toString().trimmed());
            l << c.join('|');
        }
        return l;
    }
    const QDate dia{2024, 3, 10};
};

TEST_F(DadosTecnicos, ThePeriodsChangesBecomeOnePairOfRowsPerConnectionWithReadableOldValues)
{
    const QDateTime manha(dia, QTime(10, 0));
    // X is no known side, so the old value reads DESCONHECIDO and not the raw letter.
    mudancaDT(5, "lado_rede_agua", "X", "LADO PAR", manha);
    mudancaDT(5, "cod_redemat_agua", "7", "FERRO", manha);
    // Material 99 is not registered, so the old value becomes empty, not null: the field did
    // change.
    mudancaDT(5, "cod_ramalMat_agua", "99", "COBRE", manha);
    mudancaDT(5, "ref_ramal_agua", "D", "ESQUERDO", manha);
    // The new value comes with a decimal comma and the old one with a point. Both land as numbers,
    // 14.75 and 12.5.
    mudancaDT(5, "extensao_rede_agua", "12.5", "14,75", manha);
    mudancaDT(5, "diametro_ramal_agua", "20", "25", manha);
    // A second change of the same field on the same connection replaces the first on both sides:
    // the new value is 32 and the old one 25, not the 20 from before the first change.
    mudancaDT(5, "diametro_ramal_agua", "25", "32", manha.addSecs(60));
    mudancaDT(6, "pavimento", "1", "2", manha);                          // not technical: the connection alone
    // The period covers its last day to the end, so 23:59:30 counts, while midnight of the next
    // day and 23:59 of the day before do not. That leaves connections 5, 6 and 7.
    mudancaDT(7, "lado_ramal_esgoto", "M", "DIREITO", QDateTime(dia, QTime(23, 59, 30)));
    mudancaDT(8, "lado_ramal_esgoto", "M", "DIREITO", QDateTime(dia.addDays(1), QTime(0, 0)));
    mudancaDT(9, "lado_ramal_esgoto", "M", "DIREITO", QDateTime(dia.addDays(-1), QTime(23, 59)));

    db::Transaction t(req()); // the caller's transaction is followed
    EXPECT_EQ(supervisao::PreparaDadosTecnicos(req(), dia, dia), 3);
    t.commit();
    const QString colunas = "valor06, Campo02, campo10, memo04, campo05, valor03, valor12, Campo07";
    EXPECT_EQ(linhaDT("TEMPORARIOREQ2", colunas),
              QStringList({"0000000005|5|LADO PAR|FERRO|COBRE|ESQUERDO|14.75|32|null",
                           "0000000006|6|null|null|null|null|null|null|null",
                           "0000000007|7|null|null|null|null|null|null|DIREITO"}));
    EXPECT_EQ(linhaDT("TEMPORARIOREQ3", colunas),
              QStringList({"0000000005|5|DESCONHECIDO|PVC||DIREITO|12.5|25|null",
                           "0000000006|6|null|null|null|null|null|null|null",
                           "0000000007|7|null|null|null|null|null|null|MEIO"}));
    // A start after the end finds nothing and leaves the tables empty.
    EXPECT_EQ(supervisao::PreparaDadosTecnicos(req(), dia.addDays(1), dia), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ2").toInt(), 0);
}

TEST_F(DadosTecnicos, AWorkTableHeldElsewhereIsReportedWithRetryAndThePrintShowsTheChanges)
{
    // The first print uses the period the window opens with, so the change is dated today, just
    // after midnight, to fall inside it at whatever hour the test runs.
    mudancaDT(5, "lado_rede_agua", "I", "LADO PAR", QDateTime(QDate::currentDate(), QTime(0, 1)));
    QMdiArea area;
    area.show();
    defineAreaMdi(&area);
    // Holding the returned object holds the lock row; resetting it inside the box callback is what
    // lets the retry succeed.
    auto deles = SeguraTabelaTrabalho(req(), "ctrl_temporarioreq3");
    caixa::Roteiro r;
    // The callback runs while a box is open and gives its answer. The lock must be released before
    // Retry is answered, or the next attempt would meet the same box again.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("registro bloqueado")) {
            deles.reset(); // the other workstation finishes meanwhile
            r.responde(4); // Retry
        } else if (c.titulo == u8("Controle de Impressão")) {
            r.responde(caixa::No); // shown in a window
        }
    });
    QPointer<supervisao::FrmImprimeDadosTecnicos> j = supervisao::FrmImprimeDadosTecnicos::Abre();
    j->CmdImprimir->click();
    // Stops the test here if a box is missing, since the second one is read by index just below.
    ASSERT_GE(r.quantas(), 2) << r.textos().join("|").toStdString();
    // Asked first, held after: the lock is met once the question was answered.
    EXPECT_EQ(r.caixas().front().titulo, u8("Controle de Impressão"));
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado"));
    // The logged old side was the letter I, which the preparation turned into LADO IMPAR; the
    // report below shows it beside the new LADO PAR.
    EXPECT_EQ(req().scalar("SELECT Campo02 FROM TEMPORARIOREQ3").toString().trimmed(), "LADO IMPAR");
    EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << j->RptPrint.avisos().join("|").toStdString();
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Rede água: lado LADO PAR"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u8("Rede água: lado LADO IMPAR"))) << texto.toStdString();
    // Both lock rows are free again.
    EXPECT_NO_THROW(SeguraTabelaTrabalho(req(), "ctrl_temporarioreq2"));
    EXPECT_NO_THROW(SeguraTabelaTrabalho(req(), "ctrl_temporarioreq3"));

    // Nothing in the period: said, nothing printed.
    r.limpa();
    j->mskPeriodo_DtInicial->setText("01/01/2020");
    j->mskPeriodo_DtFinal->setText("02/01/2020");
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado. Verifique!");
    // A date after today is refused and emptied.
    j->mskPeriodo_DtFinal->setText(QDate::currentDate().addDays(2).toString("dd/MM/yyyy"));
    // Setting the text by code moves no focus, so the check that normally follows leaving the
    // field is called directly.
    j->confereData(j->mskPeriodo_DtFinal);
    EXPECT_EQ(r.ultima().texto, "Data maior que atual...!");
    // The mask keeps its slashes in an emptied field, so they are removed before comparing with
    // nothing.
    EXPECT_EQ(j->mskPeriodo_DtFinal->text().remove('/').trimmed(), "");
    area.closeAllSubWindows();
    // Closed windows are deleted through posted events. Delivering them now destroys the windows
    // while the area still exists, before the global pointer to it is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    defineAreaMdi(nullptr);
}

// While the clerk answers the printer question or reads that the period
// has nothing, another workstation's print of the same work tables goes on:
// the lock rows are taken only after the questions.
TEST_F(DadosTecnicos, NoBoxWaitsOnTheClerkWhileThePrintHoldsTheSharedWorkTables)
{
    mudancaDT(5, "lado_rede_agua", "I", "LADO PAR", QDateTime(QDate::currentDate(), QTime(0, 1)));
    QMdiArea area;
    area.show();
    defineAreaMdi(&area);
    caixa::Roteiro r;
    QStringList presas;
    // Each time a box opens, both lock rows are tried. A lock that is obtained is dropped at once
    // because its result is not kept, so the probe does not block the print. An exception means
    // the print holds the row while the clerk is being asked, and the box and row are noted in
    // presas.
    r.aoMostrar([&](const caixa::Registro &c) {
        for (const char *t : {"ctrl_temporarioreq2", "ctrl_temporarioreq3"}) {
            try {
                SeguraTabelaTrabalho(req(), t);
            } catch (const std::exception &) {
                presas << c.texto + ": " + t;
            }
        }
        if (c.titulo == u8("Controle de Impressão"))
            r.responde(caixa::No);
    });
    QPointer<supervisao::FrmImprimeDadosTecnicos> j = supervisao::FrmImprimeDadosTecnicos::Abre();
    j->CmdImprimir->click();
    // One box only: no lock message appeared, and the row counted next shows that the print did go
    // on to fill its table.
    EXPECT_EQ(r.textos(), QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?")});
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ3").toInt(), 1);
    // The empty period takes the other path, where the message comes after the search, and there
    // too neither lock row may be held.
    j->mskPeriodo_DtInicial->setText("01/01/2020");
    j->mskPeriodo_DtFinal->setText("02/01/2020");
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado. Verifique!");
    EXPECT_TRUE(presas.isEmpty()) << presas.join("|").toStdString();
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    defineAreaMdi(nullptr);
}

// A date left with Tab is checked whether its layout was filled or not.
TEST_F(DadosTecnicos, ADateLeftTypedInPartIsRefusedAndEmptied)
{
    QMdiArea area;
    defineAreaMdi(&area);
    // The test reads which widget has the focus, which has a meaning only in an active window.
    ASSERT_TRUE(ativaJanela(&area));
    QPointer<supervisao::FrmImprimeDadosTecnicos> j = supervisao::FrmImprimeDadosTecnicos::Abre();
    struct Caso {
        // A pointer to member lets each row name either date field; it is applied to the open
        // window in the loop.
        QLineEdit *supervisao::FrmImprimeDadosTecnicos::*caixa;
        QString teclas;
        const char *mensagem; // none when empty
        QString fica;
    };
    // The refused rows are a date without year, a lone digit, 31 April, which does not exist, and
    // tomorrow, which is valid but too late. An untouched field is accepted and stays empty, shown
    // as the two slashes of the mask.
    const Caso casos[] = {
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtInicial, "0103", "Data inválida...!", "//"},
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtFinal, "3", "Data inválida...!", "//"},
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtFinal, "31042024", "Data inválida...!", "//"},
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtFinal,
         QDate::currentDate().addDays(1).toString("ddMMyyyy"), "Data maior que atual...!", "//"},
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtInicial, "01032024", "", "01/03/2024"},
        {&supervisao::FrmImprimeDadosTecnicos::mskPeriodo_DtFinal, "", "", "//"},
    };
    for (const Caso &c : casos) {
        QLineEdit *caixa_ = j->*c.caixa;
        SCOPED_TRACE((caixa_->objectName() + " " + c.teclas).toStdString());
        // A new script for each case starts the box count at zero, so exactly one box per refusal
        // can be required.
        caixa::Roteiro r;
        digitaESai(caixa_, c.teclas);
        if (*c.mensagem) {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
            // After a refusal the focus must be back in the same field, and after an accepted date
            // it must have moved on.
            EXPECT_EQ(QApplication::focusWidget(), caixa_);
        } else {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
            EXPECT_NE(QApplication::focusWidget(), caixa_);
        }
        EXPECT_EQ(caixa_->text(), c.fica);
    }
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    defineAreaMdi(nullptr);
}
