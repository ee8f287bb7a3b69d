/*
 * Drives the app status window over a test database with two hooks replaced: the query hook runs
 * the support program and then inserts the statuses a test prepared, and the output hook collects
 * report text. A typical test calls cenario() to fill messages and statuses, then abre(), which
 * already runs the query, then presses buttons and reads the grid, legend and labels back. Message
 * boxes are answered from a caixa::Roteiro whose replies are queued beforehand. The last tests
 * cover the shared TEMPORARIO table, with a second connection playing another user.
 */
#include "messages/fila_teste.h"

#include "common/controletelas.h"
#include "messages/fila.h"
#include "messages/frmmonitoracorrespondencia_app.h"
#include "platform/report/relatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace rq;
using namespace rq::mensagens;

namespace {

// Both hooks capture this and belong to the window class, not to one window, so they have to be
// cleared before the fixture ends. statuses is read when the query hook runs, so a test may fill
// it after SetUp() but must do so before abre().
class StatusApp : public rqtest::FilaTeste {
protected:
    void SetUp() override
    {
        FilaTeste::SetUp();
        programa(0);
        const QString s = estado().Sistema_Contas;
        LeGrava_ControleTelas(true, s, "CONTROLE_LINK", 4, "https://app");
        LeGrava_ControleTelas(true, s, "CONTROLE_APP", 2, "chave");
        LeGrava_ControleTelas(true, s, "CONTROLE_APP", 3, "token");
        // The stand-in program runs, then its statuses appear.
        FrmMonitoraCorrespondencia_APP::defineConsulta([this](const QString &op, const QString &par) {
            // The program's result is kept and returned after the inserts, so a failing program
            // still reaches the window as a failure.
            const int r = Executa_ProgSuporte(op, par);
            for (const auto &[cod, quando, status] : statuses)
                contas().exec("INSERT INTO tbConsultaStatusAPP (cod_ligacao, DataHoraEnvio, status) VALUES (?, ?, ?)",
                              {cod, quando, status});
            return r;
        });
        FrmMonitoraCorrespondencia_APP::defineSaida([this](rpt::Relatorio &r) { relatorios << r.gera().texto(); });
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (1, 'CENTRO'), (2, 'ALTO')");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, cod_bairro) VALUES "
                      "(10, 'RUA B', 1), (11, 'RUA A', 2)");
        // Clients alternate between the two streets: 101 and 103 live in CENTRO, 102 and 104 in
        // ALTO. Sorting by district therefore differs from sorting by date.
        cliente(101, "ANA", 10, "4");
        cliente(102, "BRUNO", 11, "5");
        cliente(103, "CARLA", 10, "6");
        cliente(104, "DIEGO", 11, "7");
    }
    void TearDown() override
    {
        // The window goes first, while its hooks and the database still exist. A QPointer turns
        // null when its window is destroyed elsewhere, so this cannot delete twice.
        delete j.data();
        FrmMonitoraCorrespondencia_APP::defineConsulta({});
        FrmMonitoraCorrespondencia_APP::defineSaida({});
        FilaTeste::TearDown();
    }
    void cliente(int cod, const QString &nome, int rua, const QString &num)
    {
        contas().exec("INSERT INTO Usuario (cod_ligacao, dv_ligacao, nome, end_imo, num_imo, quadrante_zona, "
                      "sub_quadrante_rota) VALUES (?, 1, ?, ?, ?, ' 1', 2)",
                      {cod, nome, rua, num});
    }
    // The text and subject are stored through conteudo() and linked by the returned id. Rows with
    // situacao 1 are expected in the grid; the one row given 2 is expected to stay out.
    void notificacao(int cod, const QDateTime &quando, const QString &texto = "AVISO APP",
                     const QString &assunto = "CORTE", int situacao = 1)
    {
        const qint64 c = conteudo(texto, assunto);
        contas().exec("INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, DataHoraEnvio, "
                      "Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, Situacao) "
                      "VALUES (?, '', 0, '', ?, '', '', 3, 0, ?, 0, ?)",
                      {cod, quando, c, situacao});
    }
    // The four cases: read in lower case, other day only, not in the app,
    // two rows of one day.
    void cenario()
    {
        // Base time is 10:00 on 5 February. 101 is read an hour later, 102 has a status only from
        // the 4th, 103 on the 6th has none, and 104 on the 7th has two, 45 seconds apart. One row
        // per message plus one for the second status of 104 makes the 5 rows checked later.
        const QDateTime dia(QDate(2024, 2, 5), QTime(10, 0));
        notificacao(101, dia, "MSG ANA");
        notificacao(102, dia.addSecs(60), "MSG BRUNO", "VENCIMENTO");
        notificacao(103, dia.addDays(1), "MSG CARLA");
        notificacao(104, dia.addDays(2), "MSG DIEGO");
        // Same client, time and subject as the first message: if it were listed, the total would
        // pass 5 and the CORTE filter would pass 4.
        notificacao(101, dia, "NAO ENVIADA", "CORTE", 2);
        statuses = {{101, dia.addSecs(3600), "lido"},
                    {102, dia.addDays(-1), "ENVIADO"},
                    {104, dia.addDays(2).addSecs(5), "ENVIADO"},
                    {104, dia.addDays(2).addSecs(50), "ENVIADO"}};
    }
    FrmMonitoraCorrespondencia_APP *abre()
    {
        delete j.data();
        j = static_cast<FrmMonitoraCorrespondencia_APP *>(FrmMonitoraCorrespondencia_APP::Abre());
        return j;
    }
    QStringList coluna(int c)
    {
        QStringList l;
        for (int r = 0; r < j->GridNotifAPP->rowCount(); ++r)
            l << j->GridNotifAPP->item(r, c)->text();
        return l;
    }
    std::vector<std::tuple<int, QDateTime, QString>> statuses;
    QStringList relatorios;
    QPointer<FrmMonitoraCorrespondencia_APP> j;
};

TEST_F(StatusApp, OpeningRefreshesThroughTheSupportProgramWithoutThePassword)
{
    cenario();
    abre();
    const QStringList c = chamadas();
    ASSERT_EQ(c.size(), 1);
    EXPECT_TRUE(c[0].contains("[6][https://app+chave+token+CONSULTA]")) << c[0].toStdString();
    // The recorded call carries the password in its env= part and keeps it out of the bracketed
    // arguments.
    EXPECT_FALSE(c[0].contains("s3gredo-Fila]"));
    EXPECT_TRUE(c[0].endsWith("env=s3gredo-Fila"));
    EXPECT_FALSE(j->lblAviso->isVisibleTo(j));
    EXPECT_EQ(j->cmbAssunto->count(), 2);
    EXPECT_EQ(j->GridNotifAPP->rowCount(), 0);
    EXPECT_EQ(j->GridLegenda->item(2, 1)->text(), "Sem retorno do APP");
}

TEST_F(StatusApp, AFailedRefreshIsSaidInTheWindow)
{
    // Replaces the 0 set in SetUp(). It has to come before abre(), because the program runs while
    // the window opens.
    programa(3);
    abre();
    EXPECT_TRUE(j->lblAviso->isVisibleTo(j));
    EXPECT_TRUE(j->lblAviso->text().contains(u8("Não foi possível atualizar")));
}

TEST_F(StatusApp, EachStatusCaseItsCodeColourAndCount)
{
    cenario();
    abre();
    j->cmdPesquisar_Click();
    // The lower-case lido comes out in capitals. 102 has a status, but from another day, and
    // counts as no return; 103 has no status at all and counts as not registered. The two statuses
    // of 104 give two rows.
    EXPECT_EQ(coluna(2), QStringList({"000101-1", "000102-1", "000103-1", "000104-1", "000104-1"}));
    EXPECT_EQ(coluna(8), QStringList({"LIDO", "zSEMRETORNO", "zNAOCADASTRADO", "ENVIADO", "ENVIADO"}));
    EXPECT_EQ(coluna(1)[0], "05/02/2024");
    EXPECT_EQ(coluna(4)[0], "RUA B, 4");
    EXPECT_EQ(coluna(5)[1], "ALTO");
    EXPECT_EQ(coluna(6)[0], "1-2");
    // Columns 3 and 7 are sampled, neither being the status column 8, to show that the colour
    // reaches other cells of the row.
    EXPECT_EQ(j->GridNotifAPP->item(1, 3)->background().color(), QColor(255, 255, 128));
    EXPECT_EQ(j->GridNotifAPP->item(2, 7)->background().color(), QColor(255, 192, 192));
    EXPECT_EQ(j->Label1_3->text(), "Total: 5");
    EXPECT_EQ(j->GridLegenda->item(0, 1)->text(), "Enviado: 2");
    EXPECT_EQ(j->GridLegenda->item(1, 1)->text(), "Lido: 1");
    EXPECT_EQ(j->GridLegenda->item(2, 1)->text(), "Sem retorno do APP: 1 ");
    EXPECT_EQ(j->GridLegenda->item(3, 1)->text(), u8("Usuário sem cadastro no APP: 1 "));
    caixa::Roteiro r;
    j->GridNotifAPP_DblClick(1);
    EXPECT_EQ(r.ultima().texto, "MSG BRUNO");
    EXPECT_EQ(r.ultima().titulo, "Mensagem");
}

TEST_F(StatusApp, EachSortOrdersTheWholeGrid)
{
    cenario();
    abre();
    j->cmdPesquisar_Click();
    j->optPorStatus->click();
    // The small z puts these two codes after ENVIADO and LIDO in an ascending sort, so the problem
    // cases end up together at the bottom.
    EXPECT_EQ(coluna(8), QStringList({"ENVIADO", "ENVIADO", "LIDO", "zNAOCADASTRADO", "zSEMRETORNO"}));
    j->OptPorBairro->click();
    EXPECT_EQ(coluna(5), QStringList({"ALTO", "ALTO", "ALTO", "CENTRO", "CENTRO"}));
    j->optPorEnd->click();
    EXPECT_EQ(coluna(4).first(), "RUA A, 5");
    j->OptPorRota->click();
    // cliente() gives the same zone and route to all four, so no order can be expected; the check
    // is that sorting loses no row.
    EXPECT_EQ(j->GridNotifAPP->rowCount(), 5);
    j->OptPorData->click();
    EXPECT_EQ(coluna(3), QStringList({"ANA", "BRUNO", "CARLA", "DIEGO", "DIEGO"}));
}

TEST_F(StatusApp, FiltersByPeriodConnectionAndSubject)
{
    cenario();
    abre();
    // linhas counts grid rows, not messages: 6 to 7 February gives 103 once and 104 twice, so 3.
    // subject is an index into cmbAssunto, where -1 leaves nothing selected.
    struct Caso {
        const char *ini, *fim, *cod;
        bool assunto;
        int subject;
        int linhas;
    };
    const Caso casos[] = {
        {"05/02/2024", "", "", false, -1, 5},           // one date: no period
        {"05/02/2024", "05/02/2024", "", false, -1, 2}, // the whole last day
        {"06/02/2024", "07/02/2024", "", false, -1, 3},
        {"", "", "00104-1", false, -1, 2},
        {"", "", "", true, 0, 4},                       // CORTE, the box's first subject
        {"", "", "", true, 1, 1},                       // VENCIMENTO
        {"", "", "", true, -1, 0},                      // no subject chosen
    };
    for (const Caso &c : casos) {
        // One window serves the whole table, so all five inputs are set again for each case; a
        // leftover value would narrow the next search.
        j->MskCalendarioDtinicial->setText(c.ini);
        j->MskCalendarioDtfinal->setText(c.fim);
        j->MskCod_Ligacao->setText(c.cod);
        j->chkAssunto->setChecked(c.assunto);
        j->cmbAssunto->setCurrentIndex(c.subject);
        caixa::Roteiro r;
        j->cmdPesquisar_Click();
        EXPECT_EQ(j->linhas().size(), c.linhas) << c.ini << " " << c.fim << " " << c.cod;
        if (c.linhas == 0) {
            EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado.");
            EXPECT_EQ(j->Label1_3->text(), "Total: 0");
            EXPECT_EQ(j->GridLegenda->item(0, 1)->text(), "Enviado");
        }
    }
    // Both dates are filled because a lone date is not taken as a period. 31 February has the
    // right format but is no calendar day.
    j->MskCalendarioDtinicial->setText("31/02/2024");
    j->MskCalendarioDtfinal->setText("01/03/2024");
    j->chkAssunto->setChecked(false);
    caixa::Roteiro r;
    j->cmdPesquisar_Click();
    EXPECT_EQ(r.ultima().texto, u8("Digite uma data válida"));
}

TEST_F(StatusApp, TheReportAsksOnceAndIsRefusedWhileTheWorkTableIsHeld)
{
    cenario();
    abre();
    {
        caixa::Roteiro r;
        j->CmdImprimir_Click(); // empty grid: nothing
        EXPECT_EQ(r.quantas(), 0);
    }
    j->cmdPesquisar_Click();
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        j->CmdImprimir_Click();
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_TRUE(relatorios.isEmpty());
    }
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes).responde(caixa::No);
        j->CmdImprimir_Click();
        ASSERT_EQ(r.quantas(), 3);
        EXPECT_EQ(r.caixas()[1].texto, u8("Deseja enviar o arquivo de impressão direto para a impressora?"));
        EXPECT_EQ(r.ultima().texto, "Gerado com sucesso!");
    }
    ASSERT_EQ(relatorios.size(), 1);
    EXPECT_TRUE(relatorios[0].contains("NAOCADASTRADO"));
    EXPECT_TRUE(relatorios[0].contains("SEMRETORNO"));
    // The z used for sorting is dropped on paper. This check is needed because the one above would
    // also match the word with its z.
    EXPECT_FALSE(relatorios[0].contains("zSEMRETORNO"));
    EXPECT_TRUE(relatorios[0].contains("MSG CARLA"));
    EXPECT_TRUE(relatorios[0].contains("Total: 5"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 5);
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        j->CmdImprimir_Click(); // the destination is kept
        EXPECT_EQ(r.quantas(), 2);
    }
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    auto trava = BloqTemporario(*outra);
    // The earlier prints left rows here. Emptying the table first makes the later count of 0 prove
    // that the refused print inserted nothing.
    contas().exec("DELETE FROM TEMPORARIO");
    caixa::Roteiro r;
    r.responde(caixa::Yes).responde(caixa::Cancel);
    j->CmdImprimir_Click();
    EXPECT_NE(r.ultima().texto, "Gerado com sucesso!");
    EXPECT_EQ(relatorios.size(), 2);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 0);
    EXPECT_TRUE(j->CmdImprimir->isEnabled());
}

// A fill that fails while TEMPORARIO is held: its box comes once the table
// is released, so the queue window's work-table mode is not refused while
// the clerk reads it; Retry prints again.
TEST_F(StatusApp, AFailureUnderTheWorkTableHoldIsToldAfterItsRelease)
{
    cenario();
    abre();
    j->cmdPesquisar_Click();
    // The trigger makes the insert fail inside the database. SQLite can raise the error in the
    // trigger body, while PostgreSQL needs a separate function.
    if (contas().backend() == db::Backend::SQLite) {
        contas().exec("CREATE TRIGGER falha_tmp BEFORE INSERT ON TEMPORARIO BEGIN SELECT RAISE(ABORT, 'falha de "
                      "teste'); END");
    } else {
        contas().exec("CREATE FUNCTION falha_tmp() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; "
                      "END $$ LANGUAGE plpgsql");
        contas().exec("CREATE TRIGGER falha_tmp BEFORE INSERT ON TEMPORARIO FOR EACH ROW EXECUTE FUNCTION falha_tmp()");
    }
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    QStringList presas;
    caixa::Roteiro r;
    // Runs while the failure box is on display. It tries to take TEMPORARIO from the second
    // connection; an exception there means the print still held the table, and the box's text is
    // noted in presas.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (!c.texto.contains("falha de teste"))
            return;
        try {
            BloqTemporario(*outra);
        } catch (const std::exception &) {
            presas << c.texto;
        }
        // Dropping the trigger before answering lets the retry succeed. PostgreSQL requires the
        // table name in DROP TRIGGER, while SQLite does not accept one.
        contas().exec("DROP TRIGGER falha_tmp" + QString(contas().backend() == db::Backend::SQLite ? "" : " ON TEMPORARIO"));
        r.responde(4); // Retry
    });
    r.responde(caixa::Yes).responde(caixa::No);
    j->CmdImprimir_Click();
    // Needed beside the next check: if the failure box had not come, the callback would not have
    // tried the lock and presas would be empty for the wrong reason.
    EXPECT_TRUE(r.textos().join("|").contains("falha de teste")) << r.textos().join("|").toStdString();
    EXPECT_TRUE(presas.isEmpty()) << presas.join("|").toStdString();
    EXPECT_EQ(r.ultima().texto, "Gerado com sucesso!");
    EXPECT_EQ(relatorios.size(), 1);
}

} // namespace
