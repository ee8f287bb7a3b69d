/*
 * Checks the return of a collector file to its initial state, both through the support form and by
 * calling VoltaArquivoColetor directly. Two identical files, 7 and 8, are built before each test,
 * and the tests compare text snapshots of a file's rows taken before and after the action. The
 * message boxes and the audit table tell whether the action succeeded, was refused or failed. The
 * last two tests add a second workstation, one to overlap a cancelling with the reset and one to
 * hold an order beforehand.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "orders/collector/monitoramento_coletor.h"
#include "support/collector/frmsuportetecnico09.h"
#include "support/collector/volta_arquivo.h"
#include "harness/fixture.h"
#include "harness/recusa_reserva.h"
#include "platform/db/reserva.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QLineEdit>
#include <QPushButton>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

class VoltaArquivo : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // The refusal boxes are expected to carry this text as their title.
        rq::estado().NomeExecutavel = "requerimento";
        // File 7/202503 with two closed orders; file 8/202503 alike, left alone.
        for (int arq : {7, 8}) {
            req().exec("INSERT INTO os_coletor (numarq, dataprocarq, os_exec, os_nexec, os_indeferida, situacao, "
                       "os_emexec) VALUES (?, '202503', 1, 1, 1, 2, 3)",
                       {arq});
            // File 7 gets orders 70 and 71, file 8 gets 80 and 81, so an order's number tells
            // which file it belongs to.
            for (int os : {arq * 10, arq * 10 + 1}) {
                // The order row starts detached, with numarq 0 and a blank dataprocarq, while its
                // collector row below names the file. A reset therefore has to write the file's
                // key back into OS, not just change the situation.
                req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao, numarq, "
                           "dataprocarq) VALUES (?, 2025, 1, '202503', '2', 0, '')",
                           {os});
                req().exec("INSERT INTO os_coletor_os (numarq, dataprocarq, num_os, ano_os, situacao, baixada) "
                           "VALUES (?, '202503', ?, 2025, 2, 1)",
                           {arq, os});
            }
        }
        f.reset(new FrmSuporteTecnico09);
    }
    void TearDown() override
    {
        // The form goes before the base fixture takes the database down, so it never outlives what
        // it was opened on.
        f.reset();
        BancoTeste::TearDown();
    }
    // The state of a file: its row, then each order's collector row and order row.
    QStringList situacoes(int arq)
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT os_exec, os_nexec, os_indeferida, situacao, os_emexec FROM "
                                            "os_coletor WHERE numarq = ?",
                                            {arq}))
            out << QString("%1 %2 %3 %4 %5").arg(r.integerAt(0)).arg(r.integerAt(1)).arg(r.integerAt(2))
                       .arg(r.integerAt(3)).arg(r.integerAt(4));
        // Ordering by num_os fixes each order's position in the list. The inner join drops a
        // collector row whose order is missing, so a lost order shows up as a shorter list.
        for (const db::Row &r : req().query("SELECT c.situacao, c.baixada, o.situacao, o.numarq, o.dataprocarq FROM "
                                            "os_coletor_os c INNER JOIN OS o ON o.num_os = c.num_os AND o.ano_os = "
                                            "c.ano_os WHERE c.numarq = ? ORDER BY c.num_os",
                                            {arq}))
            out << QString("%1 %2 %3 %4 %5").arg(r.integerAt(0)).arg(r.integerAt(1)).arg(r.textAt(2))
                       .arg(r.integerAt(3)).arg(r.textAt(4));
        return out;
    }
    // Counts the whole table whatever the operation, so the 0 expected after a refusal excludes
    // audit rows of any kind.
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(); }
    void executa(const QString &n, const QString &d)
    {
        f->tx_numarq->setText(n);
        f->tx_dataprocarq->setText(d);
        f->cmdExecutar->click();
    }
    std::unique_ptr<FrmSuporteTecnico09> f;
    caixa::Roteiro roteiro;
};

TEST_F(VoltaArquivo, AResetReopensTheFilesOrdersZeroesItsCountersAndLeavesAnotherFile)
{
    const QStringList outro = situacoes(8);
    executa("7", "202503");
    EXPECT_EQ(roteiro.quantas(), 0);
    // The first entry is the file's row with its counters and situation at zero. Each order then
    // reads 0 0 in the collector, situation 0 in OS, and 7 202503 as the file it is attached to
    // again.
    EXPECT_EQ(situacoes(7), (QStringList{"0 0 0 0 0", "0 0 0 7 202503", "0 0 0 7 202503"}));
    EXPECT_EQ(situacoes(8), outro);
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE Operacao = 0").toString(),
              QString("NumArq.:7 ,dataProcArq.:202503 - Arquivo OS-online voltado ao status inicial por meio de "
                      "Suporte(Suporte09)")
                  .toUpper());
}

TEST_F(VoltaArquivo, EmptyMissingOrMalformedFilesChangeNothingAndWriteNoAudit)
{
    const QStringList antes = situacoes(7);
    // The first two cases stop at the fill-in message, and a lone blank counts as empty. The
    // others must find no file: the text that merely begins with 7 may not be taken as file 7.
    const struct {
        const char *n, *d, *mensagem;
    } casos[] = {
        {"", "202503", "Preencha dados 'NumArq' e 'DataProcArq'!"},
        {"7", " ", "Preencha dados 'NumArq' e 'DataProcArq'!"},
        {"9", "202503", "Arquivo não localizado! favor verifique NumArq e DataProcArq!"},
        {"7", "202513", "Arquivo não localizado! favor verifique NumArq e DataProcArq!"},
        {"7 OR 1=1", "202503", "Arquivo não localizado! favor verifique NumArq e DataProcArq!"},
    };
    for (const auto &c : casos) {
        // Boxes accumulate in the script, so they are cleared for textos() to hold this case's
        // message alone.
        roteiro.limpa();
        executa(c.n, c.d);
        EXPECT_EQ(roteiro.textos(), QStringList{u8(c.mensagem)}) << c.n;
        EXPECT_EQ(roteiro.ultima().estilo, 0);
        EXPECT_EQ(roteiro.ultima().titulo, "requerimento");
    }
    EXPECT_EQ(situacoes(7), antes);
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(VoltaArquivo, AFailureAfterTheFirstUpdateLeavesNothing)
{
    const QStringList antes = situacoes(7);
    // The trigger lets the orders be updated and fails at the file's own row, so the unchanged
    // snapshot below proves that the earlier writes were undone. PostgreSQL needs a separate
    // function for what SQLite writes inside the trigger.
    if (req().backend() == db::Backend::SQLite) {
        req().exec("CREATE TRIGGER falha_col BEFORE UPDATE ON os_coletor BEGIN SELECT RAISE(ABORT, 'falha de teste'); "
                   "END");
    } else {
        req().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$ "
                   "LANGUAGE plpgsql");
        req().exec("CREATE TRIGGER falha_col BEFORE UPDATE ON os_coletor FOR EACH ROW EXECUTE FUNCTION falha_teste()");
    }
    roteiro.responde(caixa::Cancel);
    executa("7", "202503");
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("falha de teste")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(situacoes(7), antes);
    EXPECT_EQ(auditorias(), 0);
}

// A file reset while another workstation cancels one of its orders still at
// the collector: both take the order before the file, so the cancelling
// waits for the reset and then cancels the order the reset reopened
// (PostgreSQL: the reset held the file and the cancelling the order, each
// waiting for the other, a deadlock).
TEST_F(VoltaArquivo, AResetAndACancellingOfOneOfItsOrdersAtOnceNeverDeadlock)
{
    // Puts both orders back at the collector, since SetUp leaves them closed and the cancelling
    // needs one that is still open there.
    req().exec("UPDATE os_coletor_os SET situacao = 0, baixada = 0 WHERE numarq = 7");
    SegundaEstacao b(params);
    bool voltou = false, cancelou = false;
    // The pattern is a regular expression, hence the escaped question mark. It stops the reset at
    // its update of the orders, and the cancelling is started while the reset is still unfinished.
    const Intercalado r = intercala(
        b, "UPDATE os SET numarq = \\?",
        [&] { voltou = VoltaArquivoColetor(req(), ArquivoColetor{7, "202503"}, "FrmSuporteTecnico09"); },
        [&] { cancelou = coletor::Cancela_OSColetor("000070.2025-0", false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(voltou);
    EXPECT_TRUE(cancelou);
    // Order 70 ends cancelled: collector situation 2, numarq 0 and a blank dataprocarq, which
    // leaves the trailing space. Order 71 stays as the reset left it.
    EXPECT_EQ(situacoes(7), (QStringList{"0 0 0 0 0", "2 0 0 0 ", "0 0 0 7 202503"}));
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
}

// An order of the file that another workstation holds (the file itself
// free) is not reopened under the hold: the reset is refused naming the
// holder, and nothing of the file changes.
TEST_F(VoltaArquivo, AnOrderOfTheFileAnotherWorkstationHoldsRefusesTheReset)
{
    const QStringList antes = situacoes(7);
    SegundaEstacao b(params);
    db::Reserva dela(b.req());
    dela.defineJanela("FrmOS_Baixa");
    // The held order is the second of the file, so the refusal must also leave order 70 untouched.
    ASSERT_TRUE(dela.segura("OS", "num_os = 71 AND ano_os = 2025"));
    const QString r = recusaDaEscrita([&] { VoltaArquivoColetor(req(), ArquivoColetor{7, "202503"}, "FrmSuporteTecnico09"); });
    EXPECT_TRUE(r.contains(u8("registro bloqueado na máquina 'ESTACAO2'")) && r.contains("FrmOS_Baixa"))
        << r.toStdString();
    EXPECT_EQ(situacoes(7), antes);
    EXPECT_EQ(auditorias(), 0);
}
