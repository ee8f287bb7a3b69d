/*
 * Checks the window that resends to the accounts system what was transferred on a chosen day,
 * after that system's backup was restored. The transfer engine is replaced by a recorder, so a
 * click on the update button leaves its start parameters in a list and transfers nothing. The
 * tests compare the days offered, run the recorded selection against the planted requests, and
 * read the audit kept in the accounts database.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "harness/fixture.h"
#include "support/registra.h"
#include "support/resend/frmsuportetecnico01.h"
#include "support/resend/reenvio.h"
#include "harness/textos.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

class Reenvio : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().NomeSistemaContas = "Ruvado v Eroriza";
        estado().NomeSistemaRequerimento = "Requerimentos";
        // The recorder holds a pointer to the fixture, so TearDown has to remove it before the
        // fixture goes.
        suporte::teste::defineAbreMotor([this](const transf::InicioTransf &in) { iniciados.push_back(in); });
        // Sent on 10/02 (twice, one at 23:00, and one marked 'N'), on 09/02
        // marked 'P'; not sent, or sent and reopened, are not offered.
        requerimento(1, 5, "S", "2025-02-10 08:00");
        requerimento(2, 5, "S", "2025-02-10 23:00");
        requerimento(3, 5, "N", "2025-02-10 12:00");
        requerimento(4, 5, "P", "2025-02-09 00:00");
        requerimento(5, 5, "N", "2025-02-08 00:00");
        requerimento(6, 4, "S", "2025-02-07 00:00");
        requerimento(7, 5, "S", "2025-02-11 00:00");
    }
    void TearDown() override
    {
        suporte::teste::defineAbreMotor({});
        BancoTeste::TearDown();
    }
    void requerimento(int num, int situacao, const char *marca, const char *quando)
    {
        // The requests share the reference 202502 and differ in situation, mark and transfer time,
        // the columns these tests turn on.
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, "
                   "ArqGeradoContasConsumo, Data_CadContasConsumo) VALUES (?, '202502', ?, ?, ?)",
                   {num, situacao, marca, QDateTime::fromString(quando, "yyyy-MM-dd HH:mm")});
    }
    QStringList auditorias()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = 323"))
            out << r.textAt(0);
        return out;
    }
    QVector<transf::InicioTransf> iniciados;
    caixa::Roteiro roteiro;
};

TEST_F(Reenvio, TheListOffersEachSentDayOnceNewestFirstWithTheSystemsNames)
{
    std::unique_ptr<FrmSuporteTecnico01> f(new FrmSuporteTecnico01);
    EXPECT_EQ(f->windowTitle(), "Backup restaurado do Ruvado v Eroriza");
    EXPECT_EQ(f->Panel->text(), u8("Obs.: Quando o backup do Ruvado v Eroriza é restaurado, as atualizações referentes "
                                   "ao Requerimentos são perdidas, devendo assim, atualizá-las novamente."));
    EXPECT_EQ(f->Frame->title(), u8(" Data de atualização no Ruvado v Eroriza"));
    QStringList linhas;
    for (int i = 0; i < f->LstDataEnvioCC->count(); ++i)
        linhas << f->LstDataEnvioCC->item(i)->text();
    // Request 7 gives the 11th, requests 1 and 2 the 10th once, and request 4 the 9th. The 8th is
    // missing because request 5 is marked 'N', the 7th because request 6 is in situation 4.
    EXPECT_EQ(linhas, (QStringList{"11/02/2025", "10/02/2025", "09/02/2025"}));

    // Nothing chosen: the refusal only.
    f->CmdAtualizar->click();
    EXPECT_EQ(roteiro.textos(),
              QStringList{u8("É necessário informar a data de atualização no Ruvado v Eroriza. Verifique...!")});
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(roteiro.beeps(), 1);
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_TRUE(auditorias().isEmpty());
}

TEST_F(Reenvio, TheChosenDayGoesToTheEngineWholeAndTheResendIsAudited)
{
    // Opened by name, as the launcher does.
    suporte::Registra();
    ASSERT_TRUE(executaAcao("FrmSuporteTecnico01"));
    FrmSuporteTecnico01 *f = nullptr;
    // Opening by name returns only success or failure, so the window is looked for among the
    // application's top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<FrmSuporteTecnico01 *>(w))
            f = t;
    ASSERT_TRUE(f);
    std::unique_ptr<FrmSuporteTecnico01> dono(f);
    // Row 1 is the second newest day, 10/02/2025.
    f->LstDataEnvioCC->setCurrentRow(1);
    f->CmdAtualizar->click();
    EXPECT_EQ(roteiro.quantas(), 0);
    ASSERT_EQ(iniciados.size(), 1);
    const transf::InicioTransf &in = iniciados.front();
    EXPECT_EQ(in.vOrigemForm, 3);
    EXPECT_EQ(in.vArrayIndice, 1);
    EXPECT_TRUE(in.vArrayRequerimento.isEmpty());
    EXPECT_FALSE(in.vDesconsiderarCritica);
    // The engine's selection takes the whole day, a 23:00 transfer and any mark included.
    QList<qint64> nums;
    // The recorded SQL is run as a subquery with its own binds, so the check is on the rows it
    // selects and not on its wording.
    for (const db::Row &r : req().query("SELECT num_requerimento FROM (" + in.SQLString + ") x ORDER BY 1", in.SQLBinds))
        nums << r.integerAt(0);
    // Request 3 is included despite its 'N': that mark keeps a request from offering a day, not
    // from being resent with it.
    EXPECT_EQ(nums, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(auditorias(), QStringList{u8("DATA DA ATUALIZAÇÃO: 10/02/2025")});
}
