/*
 * Exercises the accounting-code register both through its window and through the functions behind
 * it. A code lives in its own table and in five others that refer to it, spread over the req() and
 * contas() connections, so the tests mostly ask whether a change reaches all six or none. The last
 * two tests bring in a second workstation, once to insert the same code at the same moment and
 * once to change a code whose hold has lapsed.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "registers/codcontabil.h"
#include "registers/frmcadcodcontabil.h"
#include "registers/registra.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"

#include <QCoreApplication>

#include <QPushButton>
#include <QRadioButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class CodContabil : public CadastroTeste {
protected:
    QString reqTexto(const QString &sql) { return req().scalar(sql, {}, QString()).toString(); }
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // Code 1.1 is the one the tests rename and use; 2.2 serves as a target that is already
        // taken.
        req().exec("INSERT INTO Cod_Contabil (cod_contabil, descricao) VALUES ('1.1', 'RECEITA'), ('2.2', 'OUTRA')");
    }
    FrmCadCodContabil *abreCod()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnuCodcontabil"));
        auto *j = area->findChild<FrmCadCodContabil *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Calls the focus handlers directly around the typed text, so the code is looked up without
    // the box needing real keyboard focus.
    static void codigo(FrmCadCodContabil *j, const QString &c)
    {
        j->CmbCod_Contabil_GotFocus();
        j->CmbCod_Contabil->setEditText(c);
        j->CmbCod_Contabil_LostFocus();
    }
    // Puts the code into the five tables that refer to it, one through req() and four through
    // contas(). The text is stored as given, trailing blanks included. The row keys are fixed, so
    // it is meant to be called once in a test.
    void usa(const QString &c)
    {
        req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, cod_contabil) VALUES (1, 'S', 'A', ?)", {c});
        contas().exec("INSERT INTO anexo (cod_contabil) VALUES (?)", {c});
        contas().exec("INSERT INTO servico (cod_servico, cod_contabil) VALUES (1, ?)", {c});
        contas().exec("INSERT INTO DA_servico (cod_servicoDA, cod_contabil) VALUES (1, ?)", {c});
        contas().exec("INSERT INTO servico_contab (Categ, Sub_categ, Tipo, Cod_servico, Cod_contabil) "
                      "VALUES ('R', 1, 1, 1, ?)",
                      {c});
    }
    // The code each of the six tables holds.
    QString seis()
    {
        // Code 2.2 is left out because MAX would otherwise return it instead of 1.1. The other
        // tables hold a single row after usa(), so MAX simply reads that row.
        QStringList out;
        for (const char *sql : {"SELECT MAX(cod_contabil) FROM Cod_Contabil WHERE cod_contabil <> '2.2'",
                                "SELECT MAX(cod_contabil) FROM Servico"})
            out << req().scalar(sql).toString();
        for (const char *sql : {"SELECT MAX(cod_contabil) FROM anexo", "SELECT MAX(cod_contabil) FROM servico",
                                "SELECT MAX(cod_contabil) FROM DA_servico", "SELECT MAX(cod_contabil) FROM servico_contab"})
            out << contas().scalar(sql).toString();
        return out.join(",");
    }
};

TEST_F(CodContabil, ARenameReachesTheSixTablesAndRefusesARegisteredTarget)
{
    usa("1.1");
    caixa::Roteiro r;
    auto *j = abreCod();
    codigo(j, "1.1");
    ASSERT_TRUE(j->CmdAlterarCod->isEnabled());
    // The text answers the prompt for the new code, and Yes confirms the rename.
    r.respondeTexto("3.3").responde(caixa::Yes);
    j->CmdAlterarCod->click();
    EXPECT_EQ(seis(), "3.3,3.3,3.3,3.3,3.3,3.3");
    // The last part is the key the row had before the rename, 1.1, not the new 3.3.
    EXPECT_EQ(auditoria(270), QStringList{"cod_contabil|1.1|3.3|1.1"});

    r.limpa();
    codigo(j, "3.3");
    // The target 2.2 is in the table from the set-up, so even a confirmed rename must be refused.
    r.respondeTexto("2.2").responde(caixa::Yes);
    j->CmdAlterarCod->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Cód. contábil já cadastrado. Verifique...!"));
    EXPECT_EQ(seis(), "3.3,3.3,3.3,3.3,3.3,3.3");

    // No to the question changes nothing.
    r.limpa();
    codigo(j, "3.3");
    r.respondeTexto("4.4").responde(caixa::No);
    j->CmdAlterarCod->click();
    EXPECT_EQ(seis(), "3.3,3.3,3.3,3.3,3.3,3.3");
    // The single row is the one from the first rename; neither the refusal nor the No added
    // another.
    EXPECT_EQ(auditoria(270).size(), 1);
}

// Billing services may store a code with trailing blanks; it is the same code.
TEST_F(CodContabil, ACodeStoredWithABlankCountsAsUsedAndIsRenamedEverywhere)
{
    // The stored value has a trailing blank while the lookups below pass "1.1" without one.
    usa("1.1 ");
    EXPECT_EQ(usoCodContabil(req(), "1.1"), "Servico");
    // usoCodContabil names one table at a time. Emptying both service tables, one on each
    // connection, makes it move on to DA_servico.
    contas().exec("DELETE FROM servico");
    req().exec("DELETE FROM Servico");
    EXPECT_EQ(usoCodContabil(req(), "1.1"), "DA_servico");
    ASSERT_EQ(renomeiaCodContabil(req(), "1.1", "3.3", "FrmCadCodContabil"), Renomeio::Feito);
    // Counts the rows left with a different code, so zero means the rename missed none. TRIM
    // accepts the new code with or without padding.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM anexo WHERE TRIM(cod_contabil) <> '3.3'").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM servico_contab WHERE TRIM(cod_contabil) <> '3.3'").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DA_servico WHERE TRIM(cod_contabil) <> '3.3'").toInt(), 0);
}

TEST_F(CodContabil, ARenameFailingPartWayLeavesAllSixAsBefore)
{
    usa("1.1");
    // The last table refuses the new code.
    contas().exec("DELETE FROM servico_contab");
    // Without the table the update on it throws.
    contas().exec("DROP TABLE servico_contab");
    EXPECT_THROW(renomeiaCodContabil(req(), "1.1", "3.3", "FrmCadCodContabil"), db::Error);
    // The rename writes through two connections, so both are checked: undoing only one side would
    // leave the code split between 1.1 and 3.3. The audit row must be gone as well.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Cod_Contabil WHERE cod_contabil = '1.1'").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT cod_contabil FROM Servico").toString(), "1.1");
    EXPECT_EQ(contas().scalar("SELECT cod_contabil FROM anexo").toString(), "1.1");
    EXPECT_EQ(contas().scalar("SELECT cod_contabil FROM servico").toString(), "1.1");
    EXPECT_EQ(contas().scalar("SELECT cod_contabil FROM DA_servico").toString(), "1.1");
    EXPECT_TRUE(auditoria(270).isEmpty());
}

TEST_F(CodContabil, InsertUpdateDeleteAndTheBulletinSettings)
{
    estado().vSis = 1;
    caixa::Roteiro r;
    auto *j = abreCod();
    // Alterar with an empty key saves only the bulletin settings.
    j->TxtCod_ContabilDupli->setText("9.1");
    j->TxtCod_ContaNaoEncontrada->setText("9.2");
    codigo(j, "");
    j->cmdalterar->click();
    // Each box has its own number under the same screen name, 2 for the first and 9 for the
    // second, so neither overwrites the other.
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Contas, "GerarArqBDA", 2), "9.1");
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Contas, "GerarArqBDA", 9), "9.2");
    EXPECT_EQ(r.quantas(), 1);

    codigo(j, "5.5");
    ASSERT_TRUE(j->cmdinserir->isEnabled());
    j->TxtDescricao->setText("NOVA");
    j->opt_extra->setChecked(true);
    j->cmdinserir->click();
    EXPECT_EQ(reqTexto("SELECT descricao || '/' || CodCateg || '/' || tipo_receita FROM Cod_Contabil WHERE "
                    "cod_contabil = '5.5'"),
              "NOVA//E");
    EXPECT_EQ(auditoria(269).size(), 1);

    // Entering the code again loads the stored row, which is what puts the option back.
    codigo(j, "5.5");
    EXPECT_TRUE(j->opt_extra->isChecked());
    j->TxtDescricao->setText("NOVISSIMA");
    j->cmdalterar->click();
    // After the update CodCateg holds one blank, where the insert left it empty. The audit below
    // still lists only the description.
    EXPECT_EQ(reqTexto("SELECT descricao || '/' || CodCateg FROM Cod_Contabil WHERE cod_contabil = '5.5'"), "NOVISSIMA/ ");
    EXPECT_EQ(auditoria(270), QStringList{"descricao|NOVA|NOVISSIMA|5.5"});

    // Code 1.1 is now in use and cannot be deleted, while 5.5 is used nowhere and can.
    usa("1.1");
    r.limpa();
    codigo(j, "1.1");
    j->cmdexcluir->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Código utilizado por outras tabelas. Verifique...!"));
    codigo(j, "5.5");
    j->cmdexcluir->click();
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Cod_Contabil WHERE cod_contabil = '5.5'"), "0");
    EXPECT_EQ(auditoria(271), QStringList{" | | |5.5"});

    r.limpa();
    // The listing is produced even though the question is answered No.
    r.responde(caixa::No);
    j->Cmdimprimir->click();
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("1.1 | RECEITA")) << t.toStdString();
    EXPECT_EQ(auditoria(272).size(), 1);
}

// Two workstations saving one new code at once: the second waits for the
// first's transaction and is told the code is registered, not refused by
// the table's key.
TEST_F(CodContabil, TwoWorkstationsSavingOneCodeAtOnceGiveTheSecondTheRegisteredAnswer)
{
    SegundaEstacao b(params);
    DadosCodContabil d;
    d.cod_contabil = "9.9.9";
    d.descricao = "NOVO";
    // Both start without a value, so a call that did not finish cannot be mistaken for one that
    // answered false.
    std::optional<bool> a, segunda;
    // The \S* lets the table name carry a prefix in the statement where the first workstation is
    // to be stopped.
    const Intercalado r = intercala(b, "INSERT INTO \\S*Cod_Contabil",
                                    [&] { a = insereCodContabil(*estado().Conexao_Requerimento, d, "t"); },
                                    [&] { segunda = insereCodContabil(*estado().Conexao_Requerimento, d, "t"); });
    // These checks show that the two saves really overlapped. Run one after the other, they would
    // give the same answers and prove nothing about waiting.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a, true);
    EXPECT_EQ(segunda, false);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Cod_Contabil WHERE cod_contabil = '9.9.9'").toInt(), 1);
}

// A hold that lapsed while the workstation stood still, the code changed by
// another workstation meanwhile: neither the save nor the delete undoes that
// change (refused naming the field, nothing written, the code shown as
// stored now); once the window's tick runs the clerk is told at once and
// the code reloaded.
TEST_F(CodContabil, ASaveOrDeleteThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    // Declared outside the lambdas and captured by reference, so the steps share the window most
    // recently opened.
    FrmCadCodContabil *j = nullptr;
    verificaLapsos(
        params,
        {[&] {
             // Puts the description back first, since an earlier round leaves DELES in the row.
             req().exec("UPDATE Cod_Contabil SET descricao = 'RECEITA' WHERE cod_contabil = '1.1'");
             j = abreCod();
             codigo(j, "1.1");
             // Inside a lambda a failed ASSERT leaves only the lambda, not the whole test.
             ASSERT_TRUE(j->cmdalterar->isEnabled());
             j->TxtDescricao->setText("NOVA");
         },
         [](SegundaEstacao &b) -> db::Connection & { return b.req(); }, "Cod_Contabil", "cod_contabil = '1.1'",
         "UPDATE Cod_Contabil SET descricao = 'DELES' WHERE cod_contabil = '1.1'", "descricao",
         [&] { j->cmdalterar->click(); }, [&] { j->cmdexcluir->click(); },
         [&] {
             EXPECT_EQ(reqTexto("SELECT descricao FROM Cod_Contabil WHERE cod_contabil = '1.1'"), "DELES");
             EXPECT_EQ(j->TxtDescricao->text(), "DELES");
             EXPECT_TRUE(j->cmdalterar->isEnabled());
         },
         [&] {
             j->close();
             // The window has to be gone before the next round, because abreCod() uses findChild
             // and could pick up the old one.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }});
}
