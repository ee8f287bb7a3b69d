#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "support/textos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class JanelaConsulta : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
        Registra();
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 20}, {"tipo", 0}, {"Descricao", u8("ALTERAÇÃO CADASTRAL")}, {"TempoExecucao", "D002"}});
    }
    void TearDown() override
    {
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        RegrasTeste::TearDown();
    }
    void pedidoJ(qint32 num, int tipo, int situacao, const std::vector<std::pair<int, QString>> &itens)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", tipo},
                {"Situacao", situacao}, {"Cod_ligacao", 0}, {"dv_requerimento", 7}, {"nome_requerente", " ANA "},
                {"data_requerimento", QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))}});
        for (const auto &[t, v] : itens)
            insere(req(), "Requerimento_AltCad",
                   {{"Tipo_AltCad", t}, {"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"alteracao", v}});
    }
    static QStringList linhas(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
};

// A request handed over while another is shown replaces it whole.
TEST_F(JanelaConsulta, ARequestHandedOverReplacesTheOneShown)
{
    pedidoJ(1, 20, 0, {{1, "JOSE"}, {4, "PAGAR"}});
    pedidoJ(2, 20, 7, {{14, "BIA"}});
    caixa::Roteiro r;
    ASSERT_TRUE(executaAcaoValor("FrmRequerimentoConsulta", "000001.032024-7"));
    auto *j = qobject_cast<FrmRequerimentoConsulta *>(janelaAberta("FrmRequerimentoConsulta"));
    ASSERT_TRUE(j);
    EXPECT_EQ(linhas(j->lstAltCadastral), (QStringList{"NOME: JOSE", "OBS. CONTA: PAGAR"}));
    EXPECT_EQ(j->TxtSituacao->text(), "APENAS REQUERIDO");
    EXPECT_EQ(j->TxtData_requerimento->text(), "05/03/2024 14:05:09");
    EXPECT_EQ(j->TxtTempoExecucao->text(), "2 dias");
    EXPECT_EQ(j->TxtNome_requerente->text(), "ANA");
    EXPECT_TRUE(j->tabela->isTabVisible(5));
    EXPECT_EQ(j->tabela->currentIndex(), 0);

    ASSERT_TRUE(executaAcaoValor("FrmRequerimentoConsulta", "000002.032024-7"));
    EXPECT_EQ(janelaAberta("FrmRequerimentoConsulta"), j);
    EXPECT_EQ(linhas(j->lstAltCadastral), QStringList{u8("PROPRIETÁRIO: BIA")});
    EXPECT_EQ(j->TxtSituacao->text(), "REQ. CANCELADO");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 239").toInt(), 2);
    EXPECT_EQ(r.quantas(), 0);
}

// A request whose type is gone says so and leaves the window clear; a
// number not found writes no audit row.
TEST_F(JanelaConsulta, AMissingTypeClearsTheWindowAndAnUnknownNumberIsSilent)
{
    pedidoJ(3, 99, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000003.032024-7");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Erro na procura do tipo de requerimento. Verifique...!");
    EXPECT_EQ(j->TxtNum_requerimento->text(), "");
    FrmRequerimentoConsulta::Consulta("000004.032024-7");
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 239").toInt(), 1);
}

// The attachment tab adds and deletes a request's files with their audit
// rows; without a root folder it says so and goes back to tab 0.
TEST_F(JanelaConsulta, TheAttachmentTabAddsAndDeletesWithAuditRows)
{
    pedidoJ(5, 20, 0, {});
    caixa::Roteiro r;
    {
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-7");
        j->tabela->setCurrentIndex(10);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Pasta para salvar Arquivos não esta configurada. Verifique...!"));
        EXPECT_EQ(j->tabela->currentIndex(), 0);
        QPointer<QWidget> fechada = j;
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(fechada.isNull()); // the next one reads the folder anew
    }
    QTemporaryDir pasta;
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, pasta.filePath("anexos"));
    const QString fonte = pasta.filePath("casa.JPG");
    {
        QFile f(fonte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("img");
    }
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-7");
    j->tabela->setCurrentIndex(10);
    j->TxtNomeImg->setText("planta");
    j->TxtCamImg->setText(fonte);
    QTest::mouseClick(j->cmd_add_0, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(pasta.filePath("anexos/000005.032024-7/IMG/PLG_planta.JPG")));
    EXPECT_EQ(linhas(j->List1_0), QStringList{"planta.JPG"});
    EXPECT_EQ(j->TxtNomeImg->text(), "");
    j->List1_0->setCurrentRow(0);
    r.responde(caixa::No);
    QTest::mouseClick(j->cmdAddRemoveIMG_2, Qt::LeftButton);
    EXPECT_EQ(linhas(j->List1_0), QStringList{"planta.JPG"});
    r.responde(caixa::Yes);
    QTest::mouseClick(j->cmdAddRemoveIMG_2, Qt::LeftButton);
    EXPECT_TRUE(linhas(j->List1_0).isEmpty());
    QStringList audit;
    for (const db::Row &a : contas().query("SELECT operacao, Auditoria FROM auditoria WHERE operacao IN (508, 509) "
                                           "ORDER BY operacao"))
        audit << a.text("operacao") + " " + a.text("Auditoria");
    EXPECT_EQ(audit, (QStringList{"508 000005.032024-7: IMAGEM(PLANTA) ADICIONADA",
                                  "509 000005.032024-7: IMAGEM(PLANTA.JPG) DELETEDA"}));
    EXPECT_EQ(r.ultima().texto, u8("Atenção!!!\rDeseja realmente apagar a Imagem 'planta.JPG'?"));
}
