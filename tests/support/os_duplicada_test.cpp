/*
 * Exercises the renumbering of work orders that share a number and year, both through the support
 * window and by calling the routine directly. The fixture drops the key, plants groups of
 * duplicates and fixes the clock; a test then runs the correction and compares the orders, the
 * counter, the transfer log, the log files and the message boxes with what it expects. The
 * expected numbers depend on the planted rows and on the counter starting at 500, so a change to
 * the fixture's data shifts them in several tests.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"
#include "harness/recusa_reserva.h"
#include "platform/db/reserva.h"
#include "harness/textos.h"
#include "support/workorders/frmsuportetecnicoreq10.h"
#include "support/workorders/os_duplicada.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

// The log's file name is built from this moment, so 10:20:30 on 4 March 2025 gives
// numosduplicada_20250304_102030.txt.
const QDateTime kMomentoLog(QDate(2025, 3, 4), QTime(10, 20, 30));

} // namespace

// Work orders carried over from before the key on number and year: 100/2025
// twice, 200/2025 three times, 300/2025 twice for one request, 600/2025 for
// requests 7 and 8 of 03/2025 and 9 of 04/2025; 400 and 501 once. The counter
// stands at 500.
class OSDuplicadaTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        pasta = dir.path() + "/logs";
        QDir().mkpath(pasta);
        estado().DirExe_Requerimento = pasta;
        // A fixed clock makes the name and content of the log repeatable; without it the
        // comparison with the golden file could not hold.
        suporte::teste::defineAgoraReq10([] { return kMomentoLog; });
        // Must come before the inserts, which repeat number and year.
        tiraChaveOS(req());
        const struct {
            int os, req;
            const char *ref;
        } linhas[] = {{100, 1, "202501"}, {100, 2, "202502"}, {200, 3, "202501"}, {200, 4, "202501"},
                      {200, 5, "202501"}, {300, 6, "202501"}, {300, 6, "202501"}, {600, 7, "202503"},
                      {600, 8, "202503"}, {600, 9, "202504"}, {400, 10, "202501"}, {501, 20, "202501"}};
        // The connection code is the request number plus 10, so request 2 gets 12; the transfer
        // rows below use the same rule.
        for (const auto &l : linhas)
            req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, Cod_Ligacao) VALUES "
                       "(?, 2025, ?, ?, ?)",
                       {l.os, l.req, l.ref, l.req + 10});
        // The counter is one behind 501, which request 20 already uses, so a run has to pass over
        // a taken number before its first free one, 502.
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 500 WHERE indice = 1");
        // Both requests have a transfer row under number 100, which lets a test see that only the
        // renumbered request's row follows the change.
        for (int r : {1, 2})
            req().exec("INSERT INTO LogTransfDados (Cod_ligacao, Num_requerimento, Data_ref_requerimento, Num_os, "
                       "Ano_os, Operador, Posicao) VALUES (?, ?, ?, 100, 2025, 'ANA', 1)",
                       {r + 10, r, r == 1 ? "202501" : "202502"});
    }
    void TearDown() override
    {
        // The clock is set through a free function and not held by the fixture, so it is put back
        // here before the base class closes down.
        suporte::teste::defineAgoraReq10({});
        BancoTeste::TearDown();
    }
    // "request:number" of every work order, in request order.
    QStringList ordens()
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT num_requerimento, num_os FROM OS ORDER BY num_requerimento NULLS "
                                            "FIRST, num_os NULLS FIRST"))
            out << QString("%1:%2").arg(r.integerAt(0)).arg(r.integerAt(1));
        return out;
    }
    qint64 contador() { return req().scalar("SELECT Num_os FROM UltNum_OrdemServico").toLongLong(); }
    QStringList logs() { return QDir(pasta).entryList(QDir::Files); }
    // Opens a fresh window for each run. With no filter the consult button is left alone, as the
    // window loads every group when it opens; with one, the click has to come before the
    // correction. The window stays in f so that a test can read its counts afterwards.
    void corrige(const QString &filtro = {})
    {
        f.reset(new FrmSuporteTecnicoReq10);
        f->txtDataRef->setText(filtro);
        if (!filtro.isEmpty())
            f->cmdConsultarDnv->click();
        f->CmdCorrigir->click();
    }
    QString pasta;
    std::unique_ptr<FrmSuporteTecnicoReq10> f;
    caixa::Roteiro roteiro;
};

TEST_F(OSDuplicadaTeste, TheWindowCountsRowsAndDuplicatedNumbers)
{
    FrmSuporteTecnicoReq10 j;
    // 2 rows of 100, 3 of 200, 2 of 300 and 3 of 600 make 10; 400 and 501 occur once and are left
    // out. The 4 below counts the numbers, not the rows.
    EXPECT_EQ(j.TxtTotalRegistros->text(), "10");
    EXPECT_EQ(j.TxtQuantDuplicada->text(), "4");
    ASSERT_EQ(j.Grid->rowCount(), 10);
    EXPECT_EQ(j.Grid->item(0, 0)->text(), "1");
    EXPECT_EQ(j.Grid->item(0, 2)->text(), "100");
    EXPECT_EQ(j.Grid->horizontalHeaderItem(4)->text(), u8("Cód Ligação"));
    // The filter shows that reference's rows of every group.
    j.txtDataRef->setText("202504");
    j.cmdConsultarDnv->click();
    // Only request 9 of the 600 group is of 04/2025. Its number still counts as duplicated
    // although its partners are not shown.
    EXPECT_EQ(j.TxtTotalRegistros->text(), "1");
    EXPECT_EQ(j.TxtQuantDuplicada->text(), "1");
    j.txtDataRef->setText("209912");
    j.cmdConsultarDnv->click();
    // The list holds one text, so neither opening the window nor the first filter raised a box.
    EXPECT_EQ(roteiro.textos(), QStringList{"Nenhum registro encontrado!"});
}

TEST_F(OSDuplicadaTeste, ARunGivesTheHighestRequestOfEachNumberAFreeOneAndLogsIt)
{
    corrige();
    // The numbers are handled in ascending order, one request moved for each: 100 gives up request
    // 2, 200 request 5 and 600 request 9. 501 is taken, so they get 502, 503 and 504. 300 belongs
    // to request 6 alone and draws nothing.
    EXPECT_EQ(ordens(), (QStringList{"1:100", "2:502", "3:200", "4:200", "5:503", "6:300", "6:300", "7:600", "8:600",
                                     "9:504", "10:400", "20:501"}));
    EXPECT_EQ(contador(), 504);
    ASSERT_EQ(logs(), QStringList{"numosduplicada_20250304_102030.txt"});
    QFile feito(pasta + "/" + logs().front()), esperado(QString(qgetenv("RQ_SOURCE_DIR")) +
                                                         "/tests/support/golden/numosduplicada.txt");
    ASSERT_TRUE(feito.open(QIODevice::ReadOnly));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    // Both files are opened without text translation, so line endings count in the comparison.
    EXPECT_EQ(feito.readAll(), esperado.readAll());
    // The triplicates are still duplicated (another run parts them), and so
    // are the twins of one request (no run does).
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("200/2025, 600/2025. Execute")) << roteiro.ultima().texto.toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("300/2025: ")) << roteiro.ultima().texto.toStdString();
    EXPECT_FALSE(roteiro.ultima().texto.contains("sucesso"));
    EXPECT_TRUE(roteiro.ultima().texto.contains(QDir::toNativeSeparators(pasta + "/" + logs().front())));
    EXPECT_EQ(req().query("SELECT Num_os FROM LogTransfDados ORDER BY Num_requerimento NULLS FIRST").size(), 2);
    // The transfer row of request 2 follows its order to 502, while request 1 keeps 100.
    EXPECT_EQ(req().scalar("SELECT Num_os FROM LogTransfDados WHERE Num_requerimento = 2").toInt(), 502);
    EXPECT_EQ(req().scalar("SELECT Num_os FROM LogTransfDados WHERE Num_requerimento = 1").toInt(), 100);
    // 200, 300 and 600 are still shared, and the window shows the count after the run without
    // being consulted again.
    EXPECT_EQ(f->TxtQuantDuplicada->text(), "3");
}

TEST_F(OSDuplicadaTeste, AFilterRenumbersItsGroupsOnlyWhateverTheChosenOrdersReference)
{
    corrige("202503");
    // The filter picks the group through requests 7 and 8 of 03/2025, but the order that moves is
    // the group's highest request, 9 of 04/2025. The groups 100 and 200 stay as they were.
    EXPECT_EQ(ordens(), (QStringList{"1:100", "2:100", "3:200", "4:200", "5:200", "6:300", "6:300", "7:600", "8:600",
                                     "9:502", "10:400", "20:501"}));
    // Requests 7 and 8 still share 600.
    EXPECT_TRUE(roteiro.ultima().texto.startsWith("Registros alterados.") &&
                roteiro.ultima().texto.contains(" 600/2025."))
        << roteiro.ultima().texto.toStdString();
}

TEST_F(OSDuplicadaTeste, WithoutDuplicatesNothingIsDrawnOrLogged)
{
    req().exec("DELETE FROM OS WHERE num_os <> 400");
    corrige();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Não possuem registros duplicados...!")});
    EXPECT_EQ(contador(), 500);
    EXPECT_TRUE(logs().isEmpty());
    // Duplicates of another reference only: nothing for the filter either.
    roteiro.limpa();
    const Renumeracao r = CorrigirOSDuplicada(req(), "209912", pasta, kMomentoLog);
    EXPECT_TRUE(r.trocas.isEmpty());
    EXPECT_EQ(contador(), 500);
    EXPECT_TRUE(logs().isEmpty());
}

TEST_F(OSDuplicadaTeste, ANumberAnotherWorkstationDrewIsNeverReused)
{
    // This also removes the order numbered 501, so only the counter can tell the run that 501 has
    // been drawn.
    req().exec("DELETE FROM OS WHERE num_os <> 100");
    auto outra = outraConexao("REQUERIM", "CONTAS");
    {
        db::Transaction t(*outra);
        EXPECT_EQ(outra->drawCounter("UltNum_OrdemServico", "Num_os", "indice = 1"), 501);
        // The draw has to be committed before the run starts, or the run would not see the counter
        // at 501.
        t.commit();
    }
    const Renumeracao r = CorrigirOSDuplicada(req(), {}, pasta, kMomentoLog);
    ASSERT_EQ(r.trocas.size(), 1);
    EXPECT_EQ(r.trocas.front().second, 502);
    // With request 2 moved to 502, number 100 has one order left and nothing remains duplicated.
    EXPECT_TRUE(r.restantes.isEmpty());
    EXPECT_EQ(contador(), 502);
}

TEST_F(OSDuplicadaTeste, ALogThatCannotBeSavedLeavesTheDatabaseAsItWas)
{
    const QStringList antes = ordens();
    // The folder does not exist, so the log cannot be created there.
    estado().DirExe_Requerimento = pasta + "/nao_existe";
    roteiro.responde(caixa::Cancel);
    corrige();
    EXPECT_EQ(ordens(), antes);
    // The counter is back at 500 as well: a number drawn by the failed run is not used up.
    EXPECT_EQ(contador(), 500);
    EXPECT_EQ(req().scalar("SELECT Num_os FROM LogTransfDados WHERE Num_requerimento = 2").toInt(), 100);
}

// Work orders of one request that share a number move together, so a run
// cannot part them: the run names them as left duplicated, advises no rerun,
// and a rerun changes no number.
TEST_F(OSDuplicadaTeste, TwinsOfOneRequestAreNamedAndNoRunRenumbersThemForNothing)
{
    // In the second case request 30 is the highest and moves to 501, leaving the twins of 6 on
    // 700. In the third the twins of 30 move together, so the duplicate that remains is the new
    // number, 501.
    const struct {
        const char *nome;
        QVector<QPair<int, int>> linhas; // request, number of 2025
        QStringList depois;
        const char *duplicada;
        bool alterou;
    } casos[] = {
        {"twins of one request alone", {{6, 300}, {6, 300}}, {"6:300", "6:300"}, "300/2025", false},
        {"twins of the lower request", {{6, 700}, {6, 700}, {30, 700}}, {"6:700", "6:700", "30:501"}, "700/2025", true},
        {"twins of the higher request", {{6, 700}, {30, 700}, {30, 700}}, {"6:700", "30:501", "30:501"}, "501/2025",
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the fixture's orders too, among them 501, so the first number drawn from 500 is
        // 501.
        req().exec("DELETE FROM OS");
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 500 WHERE indice = 1");
        for (const auto &[requerimento, os] : c.linhas)
            req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, Cod_Ligacao) VALUES "
                       "(?, 2025, ?, '202501', 1)",
                       {os, requerimento});
        // The clock is fixed, so each case would write the same file name; a log left by the case
        // before would spoil the count of 0 or 1.
        for (const QString &l : logs())
            QFile::remove(pasta + "/" + l);
        roteiro.limpa();
        corrige();
        EXPECT_EQ(ordens(), c.depois);
        ASSERT_EQ(roteiro.quantas(), 1);
        const QString texto = roteiro.ultima().texto;
        EXPECT_TRUE(texto.contains(c.duplicada) && texto.contains("mesmo requerimento")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("novamente")) << texto.toStdString();
        EXPECT_EQ(logs().size(), c.alterou ? 1 : 0);
        EXPECT_EQ(contador(), c.alterou ? 501 : 500);
        // Run again: the same numbers, nothing drawn.
        roteiro.limpa();
        corrige();
        EXPECT_EQ(ordens(), c.depois);
        EXPECT_EQ(contador(), c.alterou ? 501 : 500);
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_FALSE(roteiro.ultima().texto.contains("novamente")) << roteiro.ultima().texto.toStdString();
    }
}

// An order the direct-order window of another workstation holds is not
// renumbered under it (its save would find nothing): the run is refused
// naming the holder, nothing renumbered nor logged.
TEST_F(OSDuplicadaTeste, AnOrderAnotherWorkstationHoldsIsNotRenumbered)
{
    const QStringList antes = ordens();
    SegundaEstacao b(params);
    db::Reserva dela(b.req());
    dela.defineJanela("FrmOS_Revelia");
    // Request 2 is the one the run would move off 100. The hold lasts as long as this object, so
    // it must outlive the call below.
    ASSERT_TRUE(dela.segura("OS", "num_os = 100 AND num_requerimento = 2"));
    const QString r = recusaDaEscrita([&] { CorrigirOSDuplicada(req(), {}, pasta, kMomentoLog); });
    EXPECT_TRUE(r.contains(u8("registro bloqueado na máquina 'ESTACAO2'")) && r.contains("FrmOS_Revelia"))
        << r.toStdString();
    // The hold covers one order, yet the groups 200 and 600 are unchanged too: the run is refused
    // whole.
    EXPECT_EQ(ordens(), antes);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_EQ(contador(), 500);
}
