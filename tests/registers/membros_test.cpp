/*
 * Drives the member register through its own widgets and then checks three traces of each action:
 * the stored equipe_membro rows, the audit texts read with code 415, and the message boxes. Window
 * tests create a caixa::Roteiro, open the form, fill it or pick a member, click a button and read
 * the outcome back by SQL. The Roteiro counts boxes until limpa() is called, so an unchanged count
 * after a click means the click raised no box. Two tests leave the window out and run the
 * rq::cadastros functions as two workstations whose transactions overlap.
 */
#include "campo.h"

#include "registers/frmcadmembros.h"
#include "registers/equipes.h"
#include "registers/membros.h"
#include "common/validacao.h"
#include "harness/intercalacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace rqtest;
using rq::FrmCadMembros;

namespace {

// Expected word for word, line breaks included. It covers two refusals: a supervisor whose name no
// operator bears, and the names SUPORTE and ADMVANDREL, which are refused even with operators of
// those names on record.
const QString kOperador = u("ATENÇÃO!\rO nome do supervisor não confere com o nome de um operador do sistema!\r\r"
                            "Em caso de dúvidas entre em contato com o suporte.");

} // namespace

class Membros : public CampoTeste {
protected:
    // Runs the focus handler by hand, so no test depends on the window system giving the box real
    // focus. Tests that pick a member store it before calling this.
    FrmCadMembros *abre()
    {
        FrmCadMembros *w = FrmCadMembros::Abre();
        w->CmbMembro_GotFocus();
        return w;
    }
    // The index -1 leaves no situation chosen; 0 is stored as A and 2 as S. The supervisor box and
    // the suspension reason are not touched, so both keep what an earlier step left in them.
    void preenche(FrmCadMembros *w, const QString &nome, const QString &data, int situacao)
    {
        w->CmbMembro->setText(nome);
        w->mskdatacontratacao->setText(data);
        w->cmbSituacao->setCurrentIndex(situacao);
    }
    QString situacao(int cod)
    {
        return req().scalar("SELECT situacao FROM equipe_membro WHERE cod_membro = ?", {cod}).toString();
    }
};

// Starts from an empty table, so the first code given is 1 and the second 2. The supervisor half
// is refused once, then passes after an operator is stored, with nothing retyped in between.
TEST_F(Membros, ANewUserAddsTheFirstMemberAndASupervisorWhoIsAnOperator)
{
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    preenche(w, u("joão da silva"), "01/02/2020", 0);
    w->cmdinserir->click();
    // On failure the texts of the unexpected boxes are printed, which tells which check refused
    // the save.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const db::Rows m = req().query("SELECT * FROM equipe_membro");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].integer("cod_membro"), 1);
    EXPECT_EQ(m[0].text("nome"), u("JOÃO DA SILVA"));
    // The typed 01/02/2020 is read day first, giving 1 February and not 2 January.
    EXPECT_EQ(m[0].dateTime("data_contratacao").date(), QDate(2020, 2, 1));
    EXPECT_EQ(m[0].text("situacao"), "A");
    EXPECT_EQ(m[0].text("supervisor_os"), "N");
    EXPECT_EQ(auditoria(415), QStringList{u("INCLUSÃO DO CADASTRO DE MEMBRO DA EQUIPE: JOÃO DA SILVA")});
    EXPECT_EQ(w->CmbMembro->count(), 1);
    // After an insert the form is ready for the next member: the name box is empty while the list
    // has gained its entry.
    EXPECT_TRUE(w->CmbMembro->text().isEmpty());

    // A supervisor must bear an operator's name: blanks and case aside.
    preenche(w, "Maria Souza", "02/03/2021", 0);
    w->chkSupervisor->setChecked(true);
    w->cmdinserir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, kOperador);
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    // Still the one row from the first insert: the refused supervisor was not written.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe_membro"), 1);

    // The padded, mixed-case operator name must match the typed "Maria Souza". The second click
    // reuses the fields, since a refused save leaves them filled.
    operador(7, u("  MARIA souza "));
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(req().scalar("SELECT supervisor_os FROM equipe_membro WHERE cod_membro = 2").toString(), "S");
}

// Runs a table of faulty forms through one window and expects exactly one box from each, so a save
// stops at the first check that fails.
TEST_F(Membros, TheChecksOfASaveComeInTheirOrder)
{
    // Both names exist as operators, so their refusal below cannot come from a missing operator.
    operador(8, "SUPORTE");
    operador(9, "ADMVANDREL");
    // A null texto stands for kOperador. The dates probe two failures: 30/12/1900 is one day
    // before the earliest accepted, and 31/02/2020 is not in the calendar. The reason " " shows
    // that blanks do not count as a reason, and "suporte " that case and trailing blanks do not
    // get round the name check.
    const struct {
        const char *nome, *data;
        int situacao;
        bool supervisor;
        const char *motivo, *texto, *titulo;
    } casos[] = {
        {"", "01/01/2020", 0, false, "", "É necessário digitar o nome do membro!", "Controle de dados"},
        {"ANA", "", 0, false, "", "É necessário informar a data da contratação!", "Controle de Dados"},
        {"ANA", "30/12/1900", 0, false, "", "Data inválida. Verifique!", "Controle de Dados"},
        {"ANA", "31/02/2020", 0, false, "", "Data inválida. Verifique!", "Controle de Dados"},
        {"ANA", "01/01/2020", -1, false, "", "É necessário informar a situação do membro!", "Controle de dados"},
        {"ANA", "01/01/2020", 2, false, " ", "Digite o motivo da suspensão do membro!", "Controle de dados"},
        {"SUPORTE", "01/01/2020", 0, true, "", nullptr, "Controle de dados"},
        {"suporte ", "01/01/2020", 0, true, "", nullptr, "Controle de dados"},
        {"ADMVANDREL", "01/01/2020", 0, true, "", nullptr, "Controle de dados"},
    };
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    for (const auto &c : casos) {
        // Clears the count so that each case can expect exactly one box.
        r.limpa();
        w->CmbMembro_GotFocus();
        preenche(w, u(c.nome), c.data, c.situacao);
        w->chkSupervisor->setChecked(c.supervisor);
        // Set after the situation, because moving the situation away from suspended empties this
        // box.
        w->txtmotivosuspenso->setText(c.motivo);
        w->cmdinserir->click();
        ASSERT_EQ(r.quantas(), 1) << c.nome << c.data;
        EXPECT_EQ(r.ultima().texto, c.texto ? u(c.texto) : kOperador) << c.nome << c.data;
        EXPECT_EQ(r.ultima().titulo, c.titulo);
        EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    }
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe_membro"), 0);

    // The first day the register takes.
    w->CmbMembro_GotFocus();
    // One day later than the refused 30/12/1900, this date is stored, which fixes the lower limit
    // between the two.
    preenche(w, "ANA", "31/12/1900", 0);
    // The last case left the box ticked, and ANA is no operator, so the save would be refused for
    // that instead of testing the date.
    w->chkSupervisor->setChecked(false);
    w->cmdinserir->click();
    EXPECT_EQ(req().scalar("SELECT data_contratacao FROM equipe_membro").toDateTime().date(), QDate(1900, 12, 31));
}

// The reason box follows the situation: index 2 opens it, and index 1 both closes and empties it.
TEST_F(Membros, SuspensionEnablesTheReasonAndAnotherStateEmptiesIt)
{
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    EXPECT_FALSE(w->txtmotivosuspenso->isEnabled());
    preenche(w, "ANA", "01/01/2020", 2);
    EXPECT_TRUE(w->txtmotivosuspenso->isEnabled());
    w->txtmotivosuspenso->setText(u("férias vencidas"));
    w->cmbSituacao->setCurrentIndex(1);
    EXPECT_FALSE(w->txtmotivosuspenso->isEnabled());
    EXPECT_TRUE(w->txtmotivosuspenso->text().isEmpty());
    // Going back to suspended does not restore the earlier reason, so it has to be typed again
    // before the save.
    w->cmbSituacao->setCurrentIndex(2);
    w->txtmotivosuspenso->setText(u("férias vencidas"));
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0);
    // The reason is stored in capitals, as names are.
    EXPECT_EQ(req().scalar("SELECT motivo_suspenso FROM equipe_membro").toString(), u("FÉRIAS VENCIDAS"));
    EXPECT_EQ(situacao(1), "S");
}

// The refusal must come at two moments: on leaving the situation list, and on a save made without
// leaving it.
TEST_F(Membros, AMemberOfTwoTeamsCannotBeInactivated)
{
    membro(1, "CHEFE", "A", "S");
    membro(2, "PEDRO");
    equipe(1, "EQUIPE NORTE", 1, {2});
    // The blanks around this team's name must not reach the message, which joins the trimmed names
    // as "EQUIPE NORTE, EQUIPE SUL".
    equipe(2, "  EQUIPE SUL  ", 1, {2, 1});
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    escolhe(w->CmbMembro, "PEDRO");
    EXPECT_EQ(w->codigoMembro(), 2);
    // Picking a stored member switches the window from inserting to changing.
    EXPECT_FALSE(w->cmdinserir->isEnabled());
    EXPECT_TRUE(w->CmdAlterar->isEnabled());
    w->cmbSituacao->setCurrentIndex(1);
    w->cmbSituacao_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("Atenção!\rEsse membro não pode ser inativado/suspenso pois é membro da(s) seguinte(s) "
                                  "equipe(s): EQUIPE NORTE, EQUIPE SUL.\rPara inativar/suspender, primeiro retire o "
                                  "membro da(s) equipe(s) informada(s)!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(r.beeps(), 1);
    // The refusal also puts the list back to the member's stored situation.
    EXPECT_EQ(w->cmbSituacao->currentText(), "ATIVO");

    // Chosen and saved at once (no departure from the list): still refused.
    w->cmbSituacao->setCurrentIndex(2);
    w->txtmotivosuspenso->setText("X");
    w->CmdAlterar->click();
    // The count runs on from the first refusal, so 2 means that this save raised exactly one more
    // box.
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(situacao(2), "A");
}

// Five members cover the filter of the mirroring list. CARLOS is the member being edited, ZECA is
// inactive and JOAO is no supervisor, which leaves ANA and BETO.
TEST_F(Membros, MirroringOffersOtherActiveSupervisorsByNameAndKeepsTheWholeCode)
{
    // CARLOS is saved as a supervisor below, and that save needs an operator of his name.
    operador(5, "CARLOS");
    membro(1, "CARLOS", "A", "S");
    // A four-digit code, stored to prove that nothing cuts it to the three digits shorter codes
    // are padded to.
    membro(1200, "BETO", "A", "S");
    membro(3, "ZECA", "I", "S");
    membro(4, "ANA", "A", "S");
    membro(5, "JOAO");
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    escolhe(w->CmbMembro, "CARLOS");
    EXPECT_EQ(w->height(), FrmCadMembros::kAlturaSupervisor / 15);
    QStringList linhas;
    for (int i = 0; i < w->cmbSupervisores->count(); ++i)
        linhas << w->cmbSupervisores->itemText(i);
    // Sorted by name, not by code. A line is the name, 100 blanks and the code padded to at least
    // three digits: 4 becomes 004, while 1200 stays whole.
    EXPECT_EQ(linhas, (QStringList{"ANA" + QString(100, ' ') + "004", "BETO" + QString(100, ' ') + "1200"}));

    w->chkEspelharSupervisoes->setChecked(true);
    // Mirroring is ticked but no supervisor is chosen yet, so this save must be refused.
    w->CmdAlterar->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("ATENÇÃO!\rÉ necessário selecionar o supervisor para qual será espelhado as "
                                  "supervisões!\r\rEm caso de dúvidas entre em contato com o suporte."));
    // Index 1 is BETO, the second line of the list checked above.
    w->cmbSupervisores->setCurrentIndex(1);
    w->CmdAlterar->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(req().scalar("SELECT cod_supervisor_espelhar FROM equipe_membro WHERE cod_membro = 1").toInt(), 1200);
    // One audit text for two clicks: the refused save left none.
    EXPECT_EQ(auditoria(415), QStringList{u("ALTERAÇÃO DO CADASTRO DE MEMBRO DA EQUIPE: CARLOS")});

    // Shown again: the mirroring as stored; a member who supervises nothing
    // gets the short window.
    escolhe(w->CmbMembro, "CARLOS");
    EXPECT_TRUE(w->chkEspelharSupervisoes->isChecked());
    EXPECT_EQ(w->cmbSupervisores->currentData().toInt(), 1200);
    escolhe(w->CmbMembro, "JOAO");
    EXPECT_EQ(w->height(), FrmCadMembros::kAlturaMembro / 15);
    // The height follows the tick at once, without a save.
    w->chkSupervisor->click();
    EXPECT_EQ(w->height(), FrmCadMembros::kAlturaSupervisor / 15);
}

// " ana " equals ANA once blanks and case are set aside. The refusal must leave both the row and
// the audit table as they were.
TEST_F(Membros, ARenameToAnotherMembersNameIsRefused)
{
    membro(1, "ANA");
    membro(2, "BIA");
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    escolhe(w->CmbMembro, "BIA");
    w->CmbMembro->setText(" ana ");
    w->CmdAlterar->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("Nome já cadastrado. Verifique...!"));
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    EXPECT_EQ(req().scalar("SELECT nome FROM equipe_membro WHERE cod_membro = 2").toString(), "BIA");
    EXPECT_TRUE(auditoria(415).isEmpty());
}

// Two members may share a name: only a rename to another's name is refused.
TEST_F(Membros, AnInsertTakesANameAnotherMemberBears)
{
    membro(1, "ANA");
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    preenche(w, "ana", "01/02/2020", 0);
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The typed "ana" was stored in capitals, so both rows match.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe_membro WHERE TRIM(nome) = 'ANA'"), 2);
    EXPECT_EQ(auditoria(415), QStringList{u("INCLUSÃO DO CADASTRO DE MEMBRO DA EQUIPE: ANA")});
}

// One workstation adds a member while another renames one to the new name:
// the rename waits for the insert's transaction, then finds the name taken.
TEST_F(Membros, ARenameWaitingForANewMemberOfItsNameIsRefused)
{
    membro(1, "ANA");
    SegundaEstacao b(params);
    // Builds the same member for both sides. Code 0 goes to the insert, which gives out the real
    // code, and code 1 names the row to be renamed.
    auto membroDe = [](qint32 codigo) {
        rq::cadastros::Membro m;
        m.codigo = codigo;
        m.nome = "CEU";
        m.contratacao = QDate(2021, 5, 3);
        m.situacao = "A";
        return m;
    };
    // Stays empty if the rename never runs, so the comparison below cannot pass by accident.
    std::optional<rq::cadastros::Alteracao> alterado;
    qint32 novo = -1;
    // The first task is halted at the statement matching the pattern, inside its transaction,
    // while the second runs. The optional prefix in the pattern lets the table name carry a
    // schema. Both tasks take their connection from rq::estado() when they run, not from one
    // captured beforehand.
    const Intercalado r = intercala(
        b, "INSERT INTO (\\w+\\.)?equipe_membro",
        [&] { novo = rq::cadastros::InsereMembro(*rq::estado().Conexao_Requerimento, membroDe(0), "t"); },
        [&] {
            auto &c = *rq::estado().Conexao_Requerimento;
            alterado = rq::cadastros::AlteraMembro(c, *rq::cadastros::MembroPorCodigo(c, 1), membroDe(1), "t");
        });
    // These two flags prove that the overlap took place. Without them, the same results could come
    // from two saves run one after the other.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_EQ(novo, 2);
    EXPECT_EQ(alterado, rq::cadastros::Alteracao::NomeEmUso);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM equipe_membro WHERE nome = 'CEU'").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT nome FROM equipe_membro WHERE cod_membro = 1").toString(), "ANA");
}

// A member deleted on one workstation while another saves a team with it:
// the delete waits for the team and then finds the member in use.
TEST_F(Membros, AMemberPutInATeamMeanwhileIsNotDeleted)
{
    membro(1, "ANA");
    membro(2, "BIA");
    SegundaEstacao b(params);
    std::optional<rq::cadastros::Exclusao> excluido;
    const Intercalado r = intercala(
        b, "INSERT INTO (\\w+\\.)?equipe ",
        [&] { rq::cadastros::GravaEquipe(*rq::estado().Conexao_Requerimento, 0, "TURMA", 1, "A", {2}, "t"); },
        [&] {
            db::Connection &c = *rq::estado().Conexao_Requerimento;
            excluido = rq::cadastros::ExcluiMembro(c, *rq::cadastros::MembroPorCodigo(c, 2), "BIA", "t");
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    // The wait must end in an ordinary answer, not in a database error on the second workstation.
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(excluido, rq::cadastros::Exclusao::EmUso);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM equipe_membro WHERE cod_membro = 2").toInt(), 1);
}

// Covers the four ways a member can be named: responsible for a team, member of a team, and either
// of two columns of a work order.
TEST_F(Membros, AMemberNamedByATeamOrAWorkOrderIsNotDeleted)
{
    membro(1, "RESPONSAVEL");
    membro(2, "EXECUTOR");
    membro(3, "NA OS");
    membro(4, "LIVRE");
    membro(5, "OUTRO");
    equipe(1, "EQUIPE", 1, {2});
    // Names members 5 and 3 without putting them in a team, so this row alone is what keeps those
    // two from being deleted.
    req().exec("INSERT INTO os_equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) VALUES (1, 2024, 9, 5, 3)");
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    for (const char *nome : {"RESPONSAVEL", "EXECUTOR", "NA OS", "OUTRO"}) {
        r.limpa();
        escolhe(w->CmbMembro, nome);
        w->cmdExcluir->click();
        ASSERT_EQ(r.quantas(), 1) << nome;
        EXPECT_EQ(r.ultima().texto, u("Este membro está sendo utilizado em outras tabelas. Verifique...!"));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    }
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe_membro"), 5);
    r.limpa();
    escolhe(w->CmbMembro, "LIVRE");
    req().exec("DELETE FROM equipe_membro WHERE cod_membro = 4"); // gone meanwhile
    w->cmdExcluir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("Registro não encontrado...!"));
    membro(4, "LIVRE");
    // The row was put back by SQL behind the window, so the focus handler runs again before the
    // member is picked.
    w->CmbMembro_GotFocus();
    escolhe(w->CmbMembro, "LIVRE");
    w->cmdExcluir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe_membro"), 4);
    // Six delete clicks leave a single audit text: the four refusals and the missing row wrote
    // none.
    EXPECT_EQ(auditoria(415), QStringList{u("EXCLUSÃO DO CADASTRO DE MEMBRO DA EQUIPE: LIVRE")});
}

TEST_F(Membros, AnInvalidDateTypedIsEmptiedOnLeavingTheBox)
{
    caixa::Roteiro r;
    FrmCadMembros *w = abre();
    w->mskdatacontratacao->setText("32/01/2020");
    w->mskdatacontratacao_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("Data inválida...!"));
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    // Only digits are compared, so separators that an empty date box may still show do not matter.
    EXPECT_TRUE(rq::Somente_Numeros(w->mskdatacontratacao->text()).isEmpty());
}

// A member shown, then changed or deleted on another workstation, then
// saved here: only the fields the clerk changed are written, one changed
// on both is refused naming it, a member gone is not found; refused saves
// write nothing and show the member as stored now.
TEST_F(Membros, ASaveFromAStaleScreenKeepsTheOtherWorkstationsWork)
{
    // One line of the table: what the other workstation does, what the clerk types, and what must
    // be stored and shown afterwards. An empty situacao means that the row must be gone.
    struct Caso {
        const char *nome;
        const char *outra;    // the other workstation's statement on member 1
        const char *data;     // the date the clerk types
        const char *situacao; // stored after the save
        QDate gravada;        // stored date after the save
        QString aviso;        // the box (empty: none)
        bool auditada;
    };
    const QString campo = u("O campo \"Data contratação\" foi alterado em outra estação depois de carregado nesta "
                            "tela. Nada foi gravado e a tela foi recarregada com o que está gravado agora: confira e "
                            "refaça a alteração.");
    const QString sumiu = u("Registro não encontrado: foi excluído em outra estação depois de carregado nesta tela. "
                            "Nada foi gravado e a tela foi recarregada.");
    const QVector<Caso> casos = {
        {"other field", "UPDATE equipe_membro SET situacao = 'I' WHERE cod_membro = 1", "05/06/2022", "I",
         QDate(2022, 6, 5), {}, true},
        {"same field", "UPDATE equipe_membro SET data_contratacao = ? WHERE cod_membro = 1", "05/06/2022", "A",
         QDate(2019, 1, 2), campo, false},
        {"gone", "DELETE FROM equipe_membro WHERE cod_membro = 1", "05/06/2022", "", QDate(), sumiu, false},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // The cases share one fixture, so the rows and audit texts of the previous case are
        // cleared first.
        req().exec("DELETE FROM equipe_membro");
        contas().exec("DELETE FROM auditoria");
        membro(1, "ANA");
        caixa::Roteiro r;
        FrmCadMembros *w = abre();
        // Loading before the other workstation writes is what makes the screen stale.
        escolhe(w->CmbMembro, "ANA");
        {
            SegundaEstacao b(params);
            const QString sql = k.outra;
            // The statement with a placeholder gets 2 January 2019 bound to it; the others take no
            // values.
            b.req().exec(sql, sql.contains('?') ? db::Binds{QDate(2019, 1, 2).startOfDay()} : db::Binds{});
        }
        w->mskdatacontratacao->setText(k.data);
        w->CmdAlterar->click();
        if (k.aviso.isEmpty()) {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        } else {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_EQ(r.ultima().texto, k.aviso);
        }
        const db::Rows m = req().query("SELECT * FROM equipe_membro WHERE cod_membro = 1");
        if (QString(k.situacao).isEmpty()) {
            EXPECT_TRUE(m.isEmpty());
        } else {
            ASSERT_EQ(m.size(), 1);
            EXPECT_EQ(m[0].text("situacao"), k.situacao);
            EXPECT_EQ(m[0].dateTime("data_contratacao").date(), k.gravada);
        }
        EXPECT_EQ(auditoria(415).size(), k.auditada ? 1 : 0);
        if (k.aviso == campo) // the screen shows the member as stored now
            EXPECT_EQ(w->mskdatacontratacao->text(), "02/01/2019");
        // Closes the window and runs pending events, so that the next case loads its member
        // afresh.
        w->close();
        QApplication::processEvents();
    }
}
