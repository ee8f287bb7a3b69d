/*
 * Checks how a database error becomes a message and how the user's answer steers a retry.
 * MensagemErro picks the text and the box style from the error's description; Protege runs an
 * action, shows a box when it throws, and runs it again on Retry. The answer and the failure count
 * live with the caller, passed by reference or kept in a Protecao, and decide whether a later
 * failure is silent.
 */
#include "common/caixa.h"
#include "common/erros.h"
#include "platform/db/erro.h"

#include <gtest/gtest.h>

using namespace rq;

TEST(TrataErro, MessagesByDescription)
{
    struct Caso { const char *descricao; int linha; const char *fim; int estilo; };
    // A lock message names the machine, and the holder if given, only when the description has
    // them; with no machine, or with an empty '' as name, it falls back to "outra estação".
    // Descriptions that match no known text are shown as they are, preceded by the line number
    // unless it is 0.
    const Caso casos[] = {
        {"Could not update; currently locked by user 'x' on machine 'CAIXA02'.", 0,
         "registro bloqueado na máquina 'CAIXA02'.", 69},
        {"Could not update; currently locked by user on machine 'CAIXA02'. Holder: operator 'ANA', window 'FrmCadBanco'.",
         0, "registro bloqueado na máquina 'CAIXA02'. Operador: 'ANA'. Janela: 'FrmCadBanco'.", 69},
        {"Could not update; currently locked by user on machine 'CAIXA02' in another window of this workstation. Holder: "
         "operator 'ANA', window 'FrmCadBanco'.",
         0, "registro bloqueado em outra janela desta estação ('FrmCadBanco').", 69},
        {"Could not update; currently locked by user admin", 0, "registro bloqueado em outra estação.", 69},
        {"Could not update; currently locked by user of another workstation.", 0, "registro bloqueado em outra estação.", 69},
        {"Could not update; currently locked by user on machine ''.", 0, "registro bloqueado em outra estação.", 69},
        {"You attempted to open a database that is already opened exclusively by user 'A' on machine 'B'.", 0,
         "aberto na máquina 'B'.", 69},
        {"The changes you requested to the table were not successful because they would create duplicate values in the index, extra", 0,
         "Você esta tentando inserir dados em duplicidade.", 69},
        {"xx Unrecognized database format yy", 0, "O arquivo pode estar DANIFICADO. Tente efetuar um backup e se não corrigir o problema, entre em contato.", 16},
        {"Invalid use of Null", 0, "Valor nulo inválido. Tente efetuar um backup e se não corrigir o problema, entre em contato.", 16},
        {"Type mismatch", 0, "Tipo de dado inválido. Tente efetuar um backup e se não corrigir o problema, entre em contato.", 16},
        {"out of memory", 0, "entre em contato.", 16},
        {"Unexpected error", 0, "Erro inesperado. Entre em contato.", 16},
        {"relation x does not exist", 0, "ATENÇÃO...! \r\n\r\nrelation x does not exist", 69},
        {"relation x does not exist", 12, "ATENÇÃO...! \r\n\r\n Linha do Erro: 12\r\n\r\nrelation x does not exist", 69},
    };
    for (const Caso &c : casos) {
        int estilo = 0;
        const QString m = MensagemErro(QString::fromUtf8(c.descricao), c.linha, &estilo);
        EXPECT_TRUE(m.startsWith(QString::fromUtf8("ATENÇÃO...! \r\n\r\n"))) << c.descricao;
        EXPECT_TRUE(m.endsWith(QString::fromUtf8(c.fim))) << c.descricao << " -> " << m.toStdString();
        EXPECT_EQ(estilo, c.estilo) << c.descricao;
    }
}

TEST(TrataErro, MachineNameNeedsApostrophesWithinReach)
{
    EXPECT_EQ(NomeMaquinaErro(QString::fromUtf8("na máquina 'PC 1' .")), "'PC 1'");
    // The name sits behind 45 other characters, too far from the word to be taken as the
    // machine's.
    EXPECT_EQ(NomeMaquinaErro("on machine " + QString(45, 'x') + "'far'"), "()");
    EXPECT_EQ(NomeMaquinaErro("Machine 'A'"), "()"); // the comparison is case-sensitive
}

TEST(TrataErro, RetryRunsSilentlyUntilTheTwentiethFailure)
{
    caixa::Roteiro r;
    // The answers are used in order: Retry for the first failure's box, Cancel for the next box.
    // After the Retry, re-runs 1 to 19 fail silently; the 20th brings the second box, and Cancel
    // ends the loop with false.
    r.responde(caixa::Retry).responde(caixa::Cancel);
    int tentativas = 0;
    int resposta = 0, contador = 0;
    const bool ok = Protege(resposta, contador, [&] {
        ++tentativas;
        throw db::Error(db::ErrorKind::Other, "falha persistente");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.quantas(), 2);          // first failure, then again at the twentieth re-run
    EXPECT_EQ(tentativas, 1 + 20);      // the first run and twenty re-runs
    EXPECT_EQ(resposta, caixa::Cancel);
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(r.beeps(), 4);
}

TEST(TrataErro, AnswerAndCounterOutliveASuccessfulRetry)
{
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    // One Protecao serves both calls, so the Retry given in the first still holds in the second.
    // The count goes on too: one failure, then three more before the fourth run succeeds, makes 4.
    Protecao p;
    int n = 0;
    EXPECT_TRUE(p([&] { if (n++ == 0) throw db::Error(db::ErrorKind::Other, "uma vez"); }));
    // A later failure in the same call is retried without a box.
    int m = 0;
    EXPECT_TRUE(p([&] { if (m++ < 3) throw db::Error(db::ErrorKind::Other, "outra"); }));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(p.contador, 4);
}

TEST(TrataErro, OkOnlyBoxMakesTheCallerLeave)
{
    caixa::Roteiro r;
    int resposta = 0, contador = 0;
    // This error's box is answered with OK, which is not Retry, so the action is not run again and
    // the answer is false.
    EXPECT_FALSE(Protege(resposta, contador, [] { throw db::Error(db::ErrorKind::Other, "Type mismatch"); }));
    EXPECT_EQ(resposta, caixa::OK);
    EXPECT_EQ(r.ultima().estilo, 16);
}
