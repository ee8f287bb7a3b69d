#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "orders/registra.h"
#include "orders/supervision/frmos_autorizacao.h"
#include "orders/supervision/ordem_execucao.h"
#include "harness/intercalacao.h"
#include "harness/recusa_reserva.h"
#include "platform/db/reserva.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace rq;
using namespace rqtest;

// The execution order of grouped requests and the supervisor's window.
class OrdemExecucao : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 8}, {"nome_logradouro", "RUA DAS FLORES"}, {"cod_bairro", 1}, {"situacao", "A"}});
        tipoOE(20, "CONSERTO DE RAMAL");
        tipoOE(21, "TROCA DE HIDROMETRO");
        // Group 100: both waiting; an unpaid slip of its second request.
        pedidoOE(100, 100, 1, 0, 20);
        pedidoOE(101, 100, 2, 0, 21, {{"observacaoReq", u8("* Liberação da OS. já liberada")}});
        insere(req(), "espelho_conta", {{"Num_requerimento", 101}, {"Data_ref_requerimento", kRefOE}, {"Tipo", 1},
                                        {"Indice", 1}, {"situacao", "0"}});
        // Group 200: of type 20 only; authorised, issued, cancelled.
        pedidoOE(200, 200, 1, 1, 20);
        pedidoOE(201, 200, 2, 0, 20);
        osOE(201, "0");
        pedidoOE(202, 200, 3, 3, 20);
        osOE(202, "2");
        // Group 300: in inspection, immediate (registered late on the final day).
        pedidoOE(300, 300, 1, 0, 21, {{"situacao", 91}});
        pedidoOE(301, 300, 2, 2, 20, {{"data_requerimento", QDateTime(QDate(2024, 3, 10), QTime(23, 59, 30))}});
        area.show();
        defineAreaMdi(&area);
        j = supervisao::FrmOS_Autorizacao::Abre();
        j->MskCalendarioDtfinal->setText("10/03/2024");
    }
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        RegrasTeste::TearDown();
    }
    void tipoOE(int cod, const char *descricao)
    {
        insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", cod}, {"descricao", descricao}, {"tipo", 2},
                                            {"emite_os", "S"}, {"situacao", "A"}});
    }
    void pedidoOE(int num, int orig, int ordem, int situacao, int tipo, const Campos &mais = {})
    {
        Campos c{{"Num_requerimento", num}, {"Data_ref_requerimento", kRefOE}, {"dv_requerimento", num % 10},
                 {"tipo_requerimento", tipo}, {"situacao", 1}, {"end_servico", 8}, {"end_num_servico", 15},
                 {"num_requerimento_orig", orig}, {"data_ref_requerimento_orig", kRefOE}, {"OSconfirmada", "N"},
                 {"observacaoReq", "obs"}, {"data_requerimento", QDateTime(QDate(2024, 3, 10), QTime(9, 0))}};
        for (const auto &[k, v] : mais)
            for (auto &[k2, v2] : c)
                if (k2.compare(k, Qt::CaseInsensitive) == 0)
                    v2 = v;
        insere(req(), "Requerimento", c);
        insere(req(), "OS_ORDEMEXEC", {{"num_requerimento", num}, {"data_ref_requerimento", kRefOE},
                                       {"num_requerimento_orig", orig}, {"data_ref_requerimento_orig", kRefOE},
                                       {"ordem_execucao", ordem}, {"situacao", situacao}});
    }
    void osOE(int num, const char *situacao)
    {
        insere(req(), "OS", {{"num_os", num * 10}, {"ano_os", 2024}, {"dv_os", 7}, {"Tipo", 0}, {"Situacao", situacao},
                             {"num_requerimento", num}, {"data_ref_requerimento", kRefOE},
                             {"data_os_emissao", QDate(2024, 3, 11).startOfDay()}, {"natureza", "SERVICO"}});
    }
    // Columns 0 and 3 to 6 of every grid line, and the colour of column 5.
    QStringList gradeOE()
    {
        QStringList l;
        for (int i = 0; i < j->Grid->rowCount(); ++i) {
            QStringList c;
            for (int k : {0, 3, 4, 5, 6})
                c << j->Grid->item(i, k)->text();
            const QColor cor = j->Grid->item(i, 5)->background().color();
            l << (c.join("").isEmpty() ? QString()
                                       : c.join("|") + QString("|%1,%2,%3").arg(cor.red()).arg(cor.green()).arg(cor.blue()));
        }
        return l;
    }
    int linhaOE(int num)
    {
        for (int i = 0; i < j->linhas.size(); ++i)
            if (j->linhas[i].preenchida && j->linhas[i].pedido.num == num)
                return i;
        return -1;
    }
    void estadoOE(int num, const QString &estado)
    {
        ASSERT_TRUE(j->Exibe_ComboSituacao(linhaOE(num))) << num;
        QComboBox *c = j->cmbSituacao();
        c->setCurrentIndex(c->findText(estado));
        QTest::keyClick(c, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString pedidoTexto(int num)
    {
        const db::Rows r = req().query(
            "SELECT r.OSconfirmada, r.observacaoReq, e.ordem_execucao, e.situacao FROM Requerimento r "
            "JOIN OS_ORDEMEXEC e ON e.num_requerimento = r.num_requerimento "
            "AND e.data_ref_requerimento = r.data_ref_requerimento WHERE r.num_requerimento = ?",
            {num});
        const db::Row &x = r.front();
        return x.text("OSconfirmada").trimmed() + "|" + x.text("observacaoReq") + "|" +
               x.text("ordem_execucao").trimmed() + "|" + x.text("situacao").trimmed();
    }
    const QString kRefOE = "202403";
    QMdiArea area;
    QPointer<supervisao::FrmOS_Autorizacao> j;
};

TEST_F(OrdemExecucao, TheSearchChecksItsDatesAndSaysWhenNothingIsFound)
{
    struct Caso {
        const char *inicio, *fim, *mensagem;
    };
    const Caso casos[] = {
        {"", "", "É necessário informar pelo menos a data final!"},
        {"11/03/2024", "10/03/2024", "Data inicial MAIOR que a data final. Verifique!"},
        {"", "09/03/2024", "Nenhum registro encontrado!"},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        j->MskCalendarioDtinicial->setText(c.inicio);
        j->MskCalendarioDtfinal->setText(c.fim);
        j->CmdAtualizar->click();
        ASSERT_EQ(r.quantas(), 1) << c.mensagem;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(r.ultima().titulo, "Controle de dados");
        EXPECT_EQ(j->Grid->rowCount(), 0);
    }
}

TEST_F(OrdemExecucao, GroupsShowTheirStatesAndColoursAndTheTypeFilterLeavesOutAGroupButNotTheLaterOnes)
{
    caixa::Roteiro r;
    j->CmdAtualizar->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const QStringList todos{
        "00100.032024-0|1|CONSERTO DE RAMAL|AGUARDANDO|-|128,128,128",
        "00101.032024-1|2|TROCA DE HIDROMETRO|AGUARDANDO|-|128,128,128",
        "",
        "00200.032024-0|1|CONSERTO DE RAMAL|AUTORIZADA|-|255,255,128",
        "00201.032024-1|2|CONSERTO DE RAMAL|EMITIDA|002010/2024-7|192,192,255",
        "00202.032024-2|3|CONSERTO DE RAMAL|CANCELADA|002020/2024-7|255,255,255",
        "",
        "00300.032024-0|1|TROCA DE HIDROMETRO|VISTORIA|-|192,192,255",
        "00301.032024-1|2|CONSERTO DE RAMAL|IMEDIATA|-|255,255,0",
    };
    EXPECT_EQ(gradeOE(), todos);
    EXPECT_EQ(j->Grid->item(0, 2)->text(), "RUA DAS FLORES, 15 - CENTRO");
    EXPECT_EQ(j->Grid->rowSpan(0, 1), 2); // one date for the group's equal dates
    EXPECT_TRUE(j->linhas[0].pedido.debito);

    for (int i = 0; i < j->lstTipoRequerimento->count(); ++i)
        j->lstTipoRequerimento->item(i)->setSelected(j->lstTipoRequerimento->item(i)->text() == "TROCA DE HIDROMETRO");
    j->CmdAtualizar->click();
    EXPECT_EQ(gradeOE(), QStringList({todos[0], todos[1], todos[2], todos[7], todos[8]}));
}

// A request with a free address (street 0) or on a street since removed
// keeps its line in its group.
TEST_F(OrdemExecucao, RequestsOfFreeAddressesAndRemovedStreetsKeepTheirLines)
{
    req().exec("UPDATE Requerimento SET end_servico = 0 WHERE num_requerimento = 101");
    req().exec("UPDATE Requerimento SET end_servico = 99 WHERE num_requerimento = 201");
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 0}, {"Num_Requerimento", 101}, {"Data_ref_requerimento", kRefOE}, {"Tipo_reg", 1},
            {"Tipo", "RUA"}, {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 15}, {"Bairro", "JARDIM"}});
    caixa::Roteiro r;
    j->CmdAtualizar->click();
    ASSERT_EQ(j->Grid->rowCount(), 9) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->Grid->item(1, 0)->text(), "00101.032024-1");
    EXPECT_EQ(j->Grid->item(1, 2)->text(), "DAS PALMEIRAS, 15 - JARDIM");
    EXPECT_EQ(j->Grid->item(4, 0)->text(), "00201.032024-1");
    EXPECT_EQ(j->Grid->item(4, 2)->text(), ", 15 - ");
}

TEST_F(OrdemExecucao, MovesKeepToTheirGroupAndRefuseClosedLinesAndInspectionCannotBeEdited)
{
    j->CmdAtualizar->click();
    // Up on a group's first line, down on its last: nothing.
    j->Grid->setCurrentCell(linhaOE(100), 0);
    j->cmdUp_Click();
    j->Grid->setCurrentCell(linhaOE(101), 0);
    j->cmdDown_Click();
    EXPECT_EQ(linhaOE(100), 0);
    EXPECT_EQ(linhaOE(101), 1);
    // The issued line does not move, but moves when its neighbour does.
    j->Grid->setCurrentCell(linhaOE(201), 0);
    j->cmdUp_Click();
    EXPECT_EQ(linhaOE(201), 4);
    j->Grid->setCurrentCell(linhaOE(200), 0);
    j->cmdDown_Click();
    EXPECT_EQ(linhaOE(201), 3);
    EXPECT_EQ(j->Grid->currentRow(), 4); // the current line follows the moved request
    EXPECT_EQ(j->Grid->item(3, 3)->text(), "1"); // the position keeps its number
    EXPECT_EQ(j->Grid->item(3, 6)->text(), "002010/2024-7");
    // The inspection line moves but its state cannot be edited.
    EXPECT_FALSE(j->Exibe_ComboSituacao(linhaOE(300)));
    EXPECT_FALSE(j->Exibe_ComboSituacao(linhaOE(202)));
    j->Grid->setCurrentCell(linhaOE(300), 0);
    j->cmdDown_Click();
    EXPECT_EQ(linhaOE(300), 8);
    EXPECT_TRUE(j->VerificaModificacao());
}

TEST_F(OrdemExecucao, TheStateEditorWritesOnEnterAndKeepsTheCellOnEscape)
{
    j->CmdAtualizar->click();
    ASSERT_TRUE(j->Exibe_ComboSituacao(linhaOE(301)));
    QComboBox *c = j->cmbSituacao();
    EXPECT_EQ(c->currentText(), "IMEDIATA");
    EXPECT_FALSE(j->Exibe_ComboSituacao(linhaOE(100))); // one edit at a time
    c->setCurrentIndex(0);
    QTest::keyClick(c, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->Grid->item(linhaOE(301), 5)->text(), "IMEDIATA");
    EXPECT_FALSE(j->VerificaModificacao());
    estadoOE(301, "AUTORIZADA");
    EXPECT_EQ(j->Grid->item(linhaOE(301), 5)->text(), "AUTORIZADA");
    EXPECT_EQ(j->linhas[linhaOE(301)].pedido.estado, "AUTORIZADA");
    EXPECT_TRUE(j->VerificaModificacao());
}

TEST_F(OrdemExecucao, SavingReleasesTheFirstInOrderUpdatesOnlyTheOrderOfAnIssuedLineAndSkipsOnesIssuedMeanwhile)
{
    caixa::Roteiro r;
    j->cmdGravar_Click(); // an empty grid: nothing
    j->CmdAtualizar->click();
    j->cmdGravar_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("Nenhuma alteração foi realizada!")}));

    // Group 100: the second request moved first, both authorised.
    j->Grid->setCurrentCell(linhaOE(101), 0);
    j->cmdUp_Click();
    estadoOE(101, "AUTORIZADA");
    estadoOE(100, "AUTORIZADA");
    // Group 200: the issued request changes place with the authorised one.
    j->Grid->setCurrentCell(linhaOE(200), 0);
    j->cmdDown_Click();
    // Group 300: made immediate, but its order is issued meanwhile elsewhere.
    estadoOE(301, "AGUARDANDO");
    osOE(301, "0");
    r.limpa();
    j->cmdGravar_Click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const QString lib = u8("* Liberação da OS. ");
    EXPECT_EQ(pedidoTexto(101), "S|" + lib + u8("já liberada|1|1")); // noted once
    EXPECT_EQ(pedidoTexto(100), "N|" + lib + "obs|2|1");
    // A second release of 100 does not repeat its note.
    supervisao::GravaOrdemExec(req(), {{100, kRefOE, "AGUARDANDO", 2, true}});
    EXPECT_EQ(pedidoTexto(100), "N|" + lib + "obs|2|0");
    EXPECT_EQ(pedidoTexto(200), "N|obs|2|1");
    EXPECT_EQ(pedidoTexto(201), "N|obs|1|0");
    EXPECT_EQ(pedidoTexto(301), "N|obs|2|2");
    // The list is searched again.
    EXPECT_EQ(j->Grid->item(linhaOE(101), 5)->text(), "AUTORIZADA");
    EXPECT_FALSE(j->VerificaModificacao());
}

// Lines changed on another workstation after the search: one the clerk
// left alone keeps the other's change while the clerk's lines are saved;
// one the clerk changed too refuses the save, nothing written, and the
// grid shows the lines as stored now.
TEST_F(OrdemExecucao, ASaveOverALineChangedElsewhereIsRefusedAndTheGridShowsItAnew)
{
    caixa::Roteiro r;
    j->CmdAtualizar->click();
    estadoOE(100, "AUTORIZADA");
    {
        SegundaEstacao b(params);
        b.req().exec("UPDATE OS_ORDEMEXEC SET situacao = 2 WHERE num_requerimento = 200");
    }
    j->cmdGravar_Click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(pedidoTexto(100), u8("S|* Liberação da OS. obs|1|1"));
    EXPECT_EQ(pedidoTexto(200), "N|obs|1|2");

    estadoOE(101, "IMEDIATA");
    {
        SegundaEstacao b(params);
        b.req().exec("UPDATE OS_ORDEMEXEC SET situacao = 1 WHERE num_requerimento = 101");
    }
    j->cmdGravar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Este registro foi alterado em outra estação depois de carregado nesta tela. "
                                         "Nada foi feito e a tela foi recarregada com o que está gravado agora: "
                                         "confira antes de repetir a operação.")});
    EXPECT_EQ(pedidoTexto(101), u8("N|* Liberação da OS. já liberada|2|1"));
    EXPECT_EQ(j->Grid->item(linhaOE(101), 5)->text(), "AUTORIZADA");
    EXPECT_FALSE(j->VerificaModificacao());
}

// A writer holding the request and then its execution-order row, as the
// work-order issue does: the save waits on the request, no deadlock.
TEST_F(OrdemExecucao, ASaveWaitsOnTheRequestBeforeItsExecutionOrderRow)
{
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "UPDATE OS_ORDEMEXEC",
        [&] {
            db::Transaction t(req());
            req().exec("UPDATE Requerimento SET OSconfirmada = 'S' WHERE num_requerimento = 201");
            req().exec("UPDATE OS_ORDEMEXEC SET situacao = 3 WHERE num_requerimento = 201");
            t.commit();
        },
        [&] { supervisao::GravaOrdemExec(*estado().Conexao_Requerimento, {{201, kRefOE, "AUTORIZADA", 1, false}}); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
}

// Two requests whose keys sort one way by number and the other by
// reference: (4, 202402) and (5, 202401). Another writer, taking them by
// reference then number as the period cancellation does, holds the first
// when the save takes its own. The save takes them in that order too, so
// it waits holding none and both end (PostgreSQL: taking them by number it
// held 4 and waited for 5 while the other waited for 4: a deadlock).
TEST_F(OrdemExecucao, ASaveAndAnotherWriterTakeTheirRequestsInOneOrderAndBothEnd)
{
    for (const auto &[num, ref] : {std::pair{4, "202402"}, std::pair{5, "202401"}}) {
        insere(req(), "Requerimento", {{"Num_requerimento", num}, {"Data_ref_requerimento", ref},
                                       {"tipo_requerimento", 20}, {"situacao", 1}, {"OSconfirmada", "N"},
                                       {"observacaoReq", "obs"}});
        insere(req(), "OS_ORDEMEXEC", {{"num_requerimento", num}, {"data_ref_requerimento", ref},
                                       {"num_requerimento_orig", 4}, {"data_ref_requerimento_orig", "202402"},
                                       {"ordem_execucao", num - 3}, {"situacao", 0}});
    }
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "WHERE num_requerimento = 4",
        [&] {
            db::Transaction t(req());
            for (const char *onde : {"num_requerimento = 5 AND data_ref_requerimento = '202401'",
                                     "num_requerimento = 4 AND data_ref_requerimento = '202402'"})
                req().exec(QString("UPDATE Requerimento SET observacaoReq = 'outra' WHERE ") + onde);
            t.commit();
        },
        [&] {
            supervisao::GravaOrdemExec(*estado().Conexao_Requerimento,
                                       {{4, "202402", "AUTORIZADA", 1, false}, {5, "202401", "AUTORIZADA", 2, false}});
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(pedidoTexto(4), "S|outra|1|1");
    EXPECT_EQ(pedidoTexto(5), "N|outra|2|1");
}

TEST_F(OrdemExecucao, LeavingWithChangesAsksAndADoubleClickHandsTheRequestOver)
{
    QString aberto;
    registraAcaoValor("FrmRequerimentosDiversos.Ve_se_existe", [&](const QString &n) { aberto = n; });
    j->CmdAtualizar->click();
    j->Grid_DblClick(linhaOE(101), 0);
    EXPECT_EQ(aberto, "000101.032024-1");
    estadoOE(100, "IMEDIATA");
    caixa::Roteiro r;
    r.responde(caixa::No);
    j->cmdSair->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.endsWith(u8("\n\nDeseja realmente sair?")));
    EXPECT_FALSE(j.isNull());
    r.responde(caixa::Yes);
    j->cmdSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    orders::Registra();
    ASSERT_TRUE(executaAcao("mnuAutorizacaoOS"));
}

// A request another workstation's window holds (its clerk editing it) is
// not released under the hold: the save is refused naming the holder, with
// nothing written, and goes through once the hold is let go.
TEST_F(OrdemExecucao, ASaveOfARequestAnotherWorkstationHoldsIsRefusedNamingTheHolder)
{
    SegundaEstacao b(params);
    db::Reserva dela(b.req());
    dela.defineJanela("FrmRequerimentosDiversos");
    ASSERT_TRUE(dela.segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {100, kRefOE}));
    const QString antes = pedidoTexto(100);
    const auto grava = [&] { supervisao::GravaOrdemExec(req(), {{100, kRefOE, "AGUARDANDO", 2, true}}); };
    const QString r = recusaDaEscrita(grava);
    EXPECT_TRUE(r.contains(u8("registro bloqueado na máquina 'ESTACAO2'")) && r.contains("FrmRequerimentosDiversos"))
        << r.toStdString();
    EXPECT_EQ(pedidoTexto(100), antes);
    dela.libera();
    EXPECT_EQ(recusaDaEscrita(grava), "written");
    EXPECT_NE(pedidoTexto(100), antes);
}
