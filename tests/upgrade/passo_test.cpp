/*
 * Runs upgrade steps through executaPasso and checks the message boxes, the status panel, the flag
 * and the rows that remain. A Passo carries the texts and the way failures are handled, and a
 * Corpo holds two optional probes and the instructions to run. roda wraps a step in a transaction
 * and commits only when the flag ends at 0, so the rows in PASSO_T tell which instructions ran and
 * were kept. A caixa::Roteiro is set up before the step, to answer its boxes and record them.
 */
#include "common/caixa.h"
#include "upgrade/frmstatus.h"
#include "upgrade/passo.h"
#include "upgrade/sondas.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <QLabel>

using namespace upgrade;

namespace {

// The choices that close the box when modo is 1. The texts are compared exactly, \r included.
const QString kSim = QString::fromUtf8("SIM :  Continuar a conversão no próprio banco de dados.\r"
                                       "NÃO :  Converter o próximo banco de dados.\r"
                                       "CANCELAR : Abortar a Conversão.");

// The blank after the version matters, because the panel text is version, database name and
// description joined as they are. Of the two error texts, the one starting with 'Erro na' is shown
// when modo is 0 and the other when it is 1.
Passo passoTeste(Tratador t = Tratador::Quadro)
{
    return {"cc2910_AlteraPedido", "2.9.10 ", QString::fromUtf8(" - Atualizando pedido de ligação"),
            QString::fromUtf8("Erro na alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). "),
            QString::fromUtf8("alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). "), t};
}

class Quadro : public rqtest::BancoTeste {
    // An upgrade block asks its questions inside its own transaction (Yes
    // goes on in the block); no other workstation works during an upgrade.
    rqtest::CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    void SetUp() override
    {
        // The base fixture goes first, because contas() is used on the next line.
        BancoTeste::SetUp();
        contas().exec("CREATE TABLE PASSO_T (n INTEGER)");
    }
    Instrucao insere(int n) { return instrucao(contas(), "INSERT INTO PASSO_T (n) VALUES (?)", {n}); }
    // The table does not exist, so the database itself refuses the statement, which on PostgreSQL
    // would spoil an open transaction.
    Instrucao falha() { return instrucao(contas(), "ALTER TABLE NAO_EXISTE_T ADD x INTEGER"); }
    // Runs the step in a block transaction, committed when the flag stays 0
    // or the operator chose Yes; the rows the block kept.
    QStringList roda(const Passo &p, const Corpo &corpo, int modo, int &flag)
    {
        {
            // The inner braces end the transaction before the rows are read, so a block that was
            // not committed shows none of its rows.
            db::Transaction bloco(contas());
            executaPasso(p, corpo, flag, modo, "CONTAS", contas());
            if (flag == 0)
                bloco.commit();
        }
        QStringList out;
        for (const db::Row &r : contas().query("SELECT n FROM PASSO_T ORDER BY n"))
            out << r.textAt(0);
        return out;
    }
};

} // namespace

TEST_F(Quadro, PlainModeFailureShowsOneCriticalBoxAndRunsNothingAfterIt)
{
    caixa::Roteiro roteiro;
    int flag = 0;
    // The failure sits between two inserts: 2 must never run, and 1 runs but is lost with the
    // block, as the flag is not 0.
    const Corpo corpo{{}, {}, {insere(1), falha(), insere(2)}};
    // The block is rolled back by its driver: nothing of it stays.
    EXPECT_EQ(roda(passoTeste(), corpo, 0, flag), QStringList());
    EXPECT_EQ(flag, 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Bloqueio");
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(passoTeste().L + "\r"));
    EXPECT_TRUE(roteiro.ultima().texto.endsWith(". \r\rEntre em contato com a empresa de desenvolvimento"));
}

TEST_F(Quadro, BoxTextsJoinLabelNumberAndDescriptionExactly)
{
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    // Throwing the error directly fixes its number and description, so the whole text can be
    // compared on either backend.
    const Corpo corpo{{}, {}, {{[] { throw db::Error(db::ErrorKind::Other, "Falha de teste", "-2147217900"); }, {}}}};
    int flag = 0;
    executaPasso(passoTeste(), corpo, flag, 0, "CONTAS", contas());
    // The flag still holds what the first call left, and the step runs and shows its box all the
    // same.
    executaPasso(passoTeste(), corpo, flag, 1, "CONTAS", contas());
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_EQ(roteiro.caixas()[0].texto,
              QString::fromUtf8("Erro na alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). \r-2147217900 - Falha de teste. \r\r"
                                "Entre em contato com a empresa de desenvolvimento"));
    EXPECT_EQ(roteiro.caixas()[1].texto,
              QString::fromUtf8("alteração da tab. PEDIDO_LIGACAO (Versão 2.9.10). \r-2147217900 - Falha de teste. \r\r") + kSim);
    EXPECT_EQ(roteiro.caixas()[1].estilo, 3);
}

// Yes skips the failing statement and the block goes on (on PostgreSQL too:
// the failure does not spoil the block's transaction); No gives 1; Cancel or
// a closed box gives 2.
TEST_F(Quadro, InteractiveAnswersDecideTheFlag)
{
    struct Caso {
        int resposta, flag;
        QStringList linhas;
    };
    // After No or Cancel the insert of 1 is gone too, although it ran before the failure, because
    // the block is not committed.
    const Caso casos[] = {{caixa::Yes, 0, {"1", "2"}}, {caixa::No, 1, {}}, {caixa::Cancel, 2, {}}, {0, 2, {}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta);
        // The Yes case commits its rows, so the table is emptied for each answer.
        contas().exec("DELETE FROM PASSO_T");
        caixa::Roteiro roteiro;
        roteiro.responde(c.resposta);
        int flag = 0;
        EXPECT_EQ(roda(passoTeste(), {{}, {}, {insere(1), falha(), insere(2)}}, 1, flag), c.linhas);
        EXPECT_EQ(flag, c.flag);
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_TRUE(roteiro.ultima().texto.endsWith(kSim));
    }
}

TEST_F(Quadro, TwoFailuresBothAnsweredYesShowTwoBoxesAndTheStepEndsNormally)
{
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes).responde(caixa::Yes);
    int flag = 0;
    // A failure as the very first instruction is passed over like a later one, and each failure
    // takes one of the queued answers.
    EXPECT_EQ(roda(passoTeste(), {{}, {}, {falha(), insere(1), falha(), insere(2)}}, 1, flag), QStringList({"1", "2"}));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 2);
}

TEST_F(Quadro, StepsWithoutAHandlerPassOverOrEndQuietly)
{
    caixa::Roteiro roteiro;
    int flag = 0;
    EXPECT_EQ(roda(passoTeste(Tratador::SegueSemCaixa), {{}, {}, {insere(1), falha(), insere(2)}}, 0, flag),
              QStringList({"1", "2"}));
    EXPECT_EQ(flag, 0);
    contas().exec("DELETE FROM PASSO_T");
    // This handler stops at the failure but leaves the flag at 0, so the block is committed with
    // row 1 and without row 2.
    EXPECT_EQ(roda(passoTeste(Tratador::EncerraSemCaixa), {{}, {}, {insere(1), falha(), insere(2)}}, 0, flag),
              QStringList({"1"}));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Quadro, StatusTextGoesOnThePanelUnlessAProbeFirstFindsTheWorkDone)
{
    caixa::Roteiro roteiro;
    int flag = 0;
    roda(passoTeste(), {{}, {}, {insere(1)}}, 0, flag);
    EXPECT_EQ(rq::janelaStatus().PnlStatus->text(), QString::fromUtf8("2.9.10 CONTAS - Atualizando pedido de ligação"));
    EXPECT_TRUE(rq::janelaStatus().isVisible());

    // The panel is emptied so that any text written by the next step would show.
    rq::janelaStatus().PnlStatus->clear();
    Passo outro = passoTeste();
    outro.versao = "4.0.00 ";
    // The probe finds the column, so the insert of 2 does not run; the 1 is the row kept from the
    // first step.
    EXPECT_EQ(roda(outro, {[] { return rq::Existe_CampoCC("usuario", "telemetria"); }, {}, {insere(2)}}, 0, flag),
              QStringList({"1"}));
    EXPECT_EQ(rq::janelaStatus().PnlStatus->text(), "");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// A probe that cannot answer stops its step at the box, as any failure.
TEST_F(Quadro, AProbeThatFailsStopsTheStepWithTheBox)
{
    caixa::Roteiro roteiro;
    int flag = 0;
    // The count is on a table that does not exist, so the probe throws instead of answering, and
    // the insert after it is not reached.
    const Corpo corpo{{}, [this] { return contas().scalar("SELECT COUNT(*) FROM NAO_EXISTE_T").toInt() > 0; }, {insere(1)}};
    EXPECT_EQ(roda(passoTeste(), corpo, 0, flag), QStringList());
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(roteiro.quantas(), 1);
}

// Guarded, a second run adds only what is missing; unguarded, it fails on
// the column already there, with the step's own text.
TEST_F(Quadro, AGuardedOperationRunsOnceAndAnUnguardedOneFailsOnASecondRun)
{
    caixa::Roteiro roteiro;
    // There is no model here; the operations are run against the database only.
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    const schema::Coluna a{"coluna_a", schema::Int(), false, {}};
    const schema::Coluna b{"coluna_b", schema::Int(), false, {}};
    // coluna_a is put there beforehand, so the guarded step has one column to pass over and one to
    // add.
    contas().exec("ALTER TABLE PASSO_T ADD coluna_a INTEGER");
    int flag = 0;
    roda(passoTeste(), {{}, {}, {instrucao(guardada(adicionaColuna("PASSO_T", a)), ctx),
                                 instrucao(guardada(adicionaColuna("PASSO_T", b)), ctx)}},
         0, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(contas().columnExists("PASSO_T", "coluna_b"));
    EXPECT_EQ(roteiro.quantas(), 0);

    // coluna_b is there since the guarded run, so the same operation without the guard fails and
    // shows the box.
    roda(passoTeste(), {{}, {}, {instrucao(adicionaColuna("PASSO_T", b), ctx)}}, 0, flag);
    EXPECT_EQ(flag, 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(passoTeste().L + "\r"));
}
