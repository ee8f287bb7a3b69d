/*
 * Checks the accounts-receivable report from the billing rows up to the printed text. The fixture
 * seeds services and accounting codes, and each test adds billing lines, then either calls Reune
 * directly for the grouped sums or drives the form that abre builds. Form tests create a
 * caixa::Roteiro before acting, since it supplies the answers to message boxes and records them;
 * answers are queued before the click that needs them. Printing also leaves traces in a work
 * table, an audit table and a lock, and the tests inspect all three.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/trabalho.h"
#include "common/validacao.h"
#include "common/estado/estado.h"
#include "finance/registra.h"
#include "finance/reports/frmcontasareceberreq.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace rqtest;

namespace rq::receber {
namespace {

class Receber : public RegrasTeste {
protected:
    // The last closing month, 202404, is what the form starts from when it proposes 05/2024.
    // Services 10 and 11 share code 1.1.1, so their lines must merge into one sum, while service
    // 13 has an empty code and matches no Cod_Contabil row.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202404"}});
        servico(10, "LIGACAO AGUA", "1.1.1");
        servico(11, "RELIGACAO", "1.1.1");
        servico(12, "VISTORIA", "2.2");
        servico(13, "SEM CODIGO", "");
        insere(req(), "Cod_Contabil", {{"Cod_contabil", "1.1.1"}, {"Descricao", "TAXAS DE LIGACAO"}});
        insere(req(), "Cod_Contabil", {{"Cod_contabil", "2.2"}, {"Descricao", "VISTORIAS"}});
    }
    void TearDown() override
    {
        // The form goes before the base class tears down what it works with. Deferred deletions
        // are flushed by hand because no event loop is running here to do it.
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // estado() outlives the test, so a database name changed by one test would otherwise carry
        // over into the next.
        estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
        RegrasTeste::TearDown();
    }
    void servico(int cod, const char *nome, const char *contabil)
    {
        insere(req(), "Servico", {{"cod_servico", cod}, {"nome_servico", nome}, {"cod_contabil", contabil}});
    }
    // Gives each billing line its own request number. The fixture is built anew for each test, so
    // the first line gets 1.
    int n = 0;
    // The month is text in yyyyMM form, and the default situation "1" is one that the report
    // counts.
    void linha(const char *ref, int cod, const char *valor, const char *sit = "1")
    {
        insere(req(), "Faturamento",
               {{"num_requerimento", ++n}, {"data_ref_requerimento", ref}, {"cod_servico", cod}, {"Tipo", 5},
                {"Indice", 1}, {"situacao", sit}, {"valor", valor}});
    }
    // Turns each row into one string, so a single comparison covers the index, description, code,
    // amount and row order.
    static QStringList textos(const QVector<financeiro::LinhaTrabalho> &l)
    {
        QStringList out;
        for (const auto &x : l)
            out << x.indice + "|" + x.campo01 + "|" + x.campo02 + "|" + x.valor01.texto(2);
        return out;
    }
    // The fixture keeps ownership. A second call destroys the previous form, so pointers from an
    // earlier call dangle. Tests call it again after changing the state because the proposed month
    // is set when the form is built.
    FrmContasAreceberReq *abre()
    {
        janela = std::make_unique<FrmContasAreceberReq>();
        return janela.get();
    }
    // The query has no ORDER BY, so once there are two audits the tests look for a text in the
    // list instead of relying on its position.
    QStringList auditoria306()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE operacao = 306"))
            out << r.text("Auditoria");
        return out;
    }
    std::unique_ptr<FrmContasAreceberReq> janela;
};

TEST_F(Receber, OnlyReceivableLinesOfTheMonthsCountSummedByAccountingCode)
{
    // Each excluded situation carries 1000.00, far above the valid amounts, so one slipping
    // through would be obvious in the totals. Lower case "b" and "e" must be excluded too.
    for (const char *sit : {"E", "B", "X", "b", "e", "0"})
        linha("202403", 10, "1000.00", sit);
    linha("202403", 12, "7.00", "I");
    linha("202403", 10, "100.00", "1");
    linha("202403", 11, "50.00", "2");
    linha("202403", 13, "3.00", "1");
    linha("202402", 10, "20.00", "1");
    linha("202405", 10, "40.00", "1");
    struct Caso {
        const char *nome;
        Meses m;
        QStringList esperado;
    };
    // Both ends of the range are inclusive, and a missing start means no lower limit. For code
    // 1.1.1, March gives 100 + 50 = 150; up to April adds February's 20 for 170; February to May
    // adds 40 more for 210. The line without a code keeps its own row, with a single space as
    // description. A month without lines gives no rows at all.
    const QVector<Caso> casos{
        {"march alone", {QDate(2024, 3, 1), QDate(2024, 3, 1)},
         {"00001|TAXAS DE LIGACAO|1.1.1|150.00", "00002|VISTORIAS|2.2|7.00", "00003| ||3.00"}},
        {"up to april", {std::nullopt, QDate(2024, 4, 1)},
         {"00001|TAXAS DE LIGACAO|1.1.1|170.00", "00002|VISTORIAS|2.2|7.00", "00003| ||3.00"}},
        {"february to may", {QDate(2024, 2, 1), QDate(2024, 5, 1)},
         {"00001|TAXAS DE LIGACAO|1.1.1|210.00", "00002|VISTORIAS|2.2|7.00", "00003| ||3.00"}},
        {"january", {QDate(2024, 1, 1), QDate(2024, 1, 1)}, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(textos(Reune(req(), c.m)), c.esperado) << c.nome;
}

TEST_F(Receber, TheFinalMonthIsProposedAfterTheLastClosingOrFromAClosingCopy)
{
    caixa::Roteiro r;
    EXPECT_EQ(abre()->mskdata_ref_final->text(), "05/2024");
    // Only digits are compared, so separators left in an empty month box do not matter.
    EXPECT_EQ(Somente_Numeros(janela->mskdata_ref_Inic->text()), "");
    insere(req(), "Requerimento", {{"num_requerimento", 1}, {"data_ref_requerimento", "202311"}});
    insere(req(), "Requerimento", {{"num_requerimento", 2}, {"data_ref_requerimento", "202402"}});
    // Any name other than the default one counts as a closing copy. Here the later request month,
    // 202402, agrees with the month in the name.
    estado().NomeBancodeDados_Requerimento = "REQ022024";
    EXPECT_EQ(abre()->mskdata_ref_final->text(), "02/2024");
    // With the default database and no Controle row there is nothing to propose, so the box stays
    // blank and no message appears.
    contas().exec("DELETE FROM Controle");
    estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
    EXPECT_EQ(Somente_Numeros(abre()->mskdata_ref_final->text()), "");
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Receber, TheMonthsAreCheckedBeforeAnythingIsAsked)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->mskdata_ref_Inic->setText("05/2024");
    j->mskdata_ref_final->setText("03/2024");
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inicial é maior que a data final. Verifique...!"));
    r.limpa();
    // The initial month is still 05/2024, yet the missing final month is what gets reported, not
    // the order of the two.
    j->mskdata_ref_final->clear();
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("É necessário informar a data final. Verifique...!"));
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    // A month after the current one is refused in either box.
    r.limpa();
    const QString futuro = QDate::currentDate().addMonths(1).toString("MM/yyyy");
    j->mskdata_ref_Inic->setText(futuro);
    // The handler is called directly because setText moves no focus.
    j->mskdata_ref_LostFocus(j->mskdata_ref_Inic);
    EXPECT_EQ(Somente_Numeros(j->mskdata_ref_Inic->text()), "");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().titulo, "Controle de Data");
    j->mskdata_ref_final->setText("032024");
    j->mskdata_ref_LostFocus(j->mskdata_ref_final);
    EXPECT_EQ(j->mskdata_ref_final->text(), "03/2024");
    // Copies never go below one.
    j->SpbCopias_Menos->click();
    EXPECT_EQ(j->TxtCopias->text(), "1");
    j->SpbCopias_Mais->click();
    j->SpbCopias_Mais->click();
    j->SpbCopias_Menos->click();
    EXPECT_EQ(j->TxtCopias->text(), "2");
}

// On the 1st of a month the current month is still accepted; the next is not.
TEST_F(Receber, OnTheFirstOfAMonthItsMonthIsAccepted)
{
    // The replaced date is shared by the whole process, so it must be reset at the end. The checks
    // in between are EXPECT, which do not leave the test early and skip that reset.
    teste::defineHojeValidacao([] { return QDate(2024, 6, 1); });
    caixa::Roteiro r;
    auto *j = abre();
    j->mskdata_ref_Inic->setText("062024");
    j->mskdata_ref_LostFocus(j->mskdata_ref_Inic);
    EXPECT_EQ(j->mskdata_ref_Inic->text(), "06/2024");
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    j->mskdata_ref_final->setText("072024");
    j->mskdata_ref_LostFocus(j->mskdata_ref_final);
    EXPECT_EQ(Somente_Numeros(j->mskdata_ref_final->text()), "");
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Data maior que data atual...!")});
    teste::defineHojeValidacao({});
}

TEST_F(Receber, ThePrintFillsTheWorkTableRendersAndAuditsOnlyWithLines)
{
    linha("202403", 10, "100.00", "1");
    linha("202403", 11, "50.00", "1");
    linha("202404", 12, "7.00", "1");
    caixa::Roteiro r;
    auto *j = abre();
    j->mskdata_ref_Inic->setText("03/2024");
    j->mskdata_ref_final->setText("03/2024");
    // The answer No still runs the report, unlike Cancel further down. The two boxes are this
    // question and the closing message.
    r.responde(caixa::No);
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final da impressão do Contas a receber."));
    const QString t = j->impresso();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Data limite : de 03/2024 à 03/2024"))) << t.toStdString();
    EXPECT_TRUE(t.contains("1.1.1 | TAXAS DE LIGACAO | 150,00")) << t.toStdString();
    EXPECT_FALSE(t.contains("VISTORIAS")) << t.toStdString();
    EXPECT_EQ(auditoria306(), QStringList{"03/2024 A 03/2024"});
    // Two billing lines under 1.1.1 become one row in the work table.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TemporarioReq2").toInt(), 1);

    r.limpa();
    j->mskdata_ref_Inic->clear();
    j->mskdata_ref_final->setText("04/2024");
    r.responde(caixa::No);
    j->cmdimprimir->click();
    EXPECT_TRUE(j->impresso().contains("Data limite : 04/2024")) << j->impresso().toStdString();
    // Without an initial month the March lines count as well: 100 + 50 + 7 = 157.
    EXPECT_TRUE(j->impresso().contains("Total a receber | 157,00")) << j->impresso().toStdString();
    EXPECT_TRUE(auditoria306().contains(QString::fromUtf8("ATÉ 04/2024")));

    // No line: the empty report is shown, nothing audited.
    r.limpa();
    j->mskdata_ref_final->setText("01/2023");
    r.responde(caixa::No);
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nenhum registro à ser impresso...!"));
    EXPECT_EQ(auditoria306().size(), 2);
    // The row of the previous print is gone, so an empty run clears the work table too.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TemporarioReq2").toInt(), 0);

    // Cancel: nothing written, no audit, the lock stays free.
    r.limpa();
    j->mskdata_ref_final->setText("04/2024");
    r.responde(caixa::Cancel);
    j->cmdimprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditoria306().size(), 2);
    // A second connection can take the lock only if the form's earlier prints have released it.
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    EXPECT_NO_THROW(SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2"));
}

TEST_F(Receber, ALockHeldByAnotherConnectionRefusesThePrint)
{
    linha("202403", 10, "100.00", "1");
    // This row stands for another user's data. It must survive, which shows that the table is not
    // cleared before the lock is obtained.
    insere(req(), "TemporarioReq2", {{"Indice", "X"}, {"Campo01", "DE OUTRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // The named variable keeps the lock held until the test ends.
    auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2");
    caixa::Roteiro r;
    auto *j = abre();
    // Yes accepts the print question and Cancel gives up at the lock message; the third box is the
    // interruption notice.
    r.responde(caixa::Yes).responde(caixa::Cancel);
    j->cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado")) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Processo interrompido...!"));
    EXPECT_TRUE(auditoria306().isEmpty());
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TemporarioReq2").toString(), "DE OUTRA");
}

TEST_F(Receber, TheMenuEntryOpensTheReport)
{
    caixa::Roteiro r;
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnuContasAreceber"));
    QWidget *w = janelaAberta("janela:mnucontasareceber");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmContasAreceberReq");
    // Any deletion posted by the close is carried out now, before the fixture is torn down.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace rq::receber
