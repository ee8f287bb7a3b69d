/*
 * Tests the team register against a database, through the window's controls and by calling the
 * cadastros functions directly. A team is stored as one equipe row per executing member, with
 * description, responsible and situation repeated on each, so most checks compare the team's rows
 * as a list. The fixture registers five active members; a test adds its teams, opens the window,
 * acts on it and reads the rows and the audit texts under 414 back. caixa::Roteiro records the
 * message boxes, and their number and order are part of what is checked. The last two tests bring
 * in a second connection to make saves overlap.
 */
#include "campo.h"

#include "registers/equipes.h"
#include "registers/frmcadequipeos.h"
#include "registers/cadastros.h"
#include "harness/intercalacao.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <future>
#include <thread>

using namespace rqtest;
using rq::FrmCadEquipeOS;
namespace cad = rq::cadastros;

// Members 1 and 5 are entered with "S", which makes them supervisors: when a responsible is
// inactive, the window offers only active members of that kind as replacements. The other three
// serve as plain members.
class Equipes : public CampoTeste {
protected:
    void SetUp() override
    {
        CampoTeste::SetUp();
        membro(1, "ANA", "A", "S");
        membro(2, "BETO");
        membro(3, "CAIO");
        membro(4, "DINO");
        membro(5, "EVA", "A", "S");
    }
    // The focus handler is run by hand, as if the clerk had entered the name box. Tests that need
    // existing teams insert them before calling this.
    FrmCadEquipeOS *abre()
    {
        FrmCadEquipeOS *w = FrmCadEquipeOS::Abre();
        w->Cmbnomequipe_GotFocus();
        return w;
    }
    // Sets the state of each line, selected or not, so the codes given replace the earlier
    // selection: with 2, 3 and 4 selected, {4, 5} leaves 4 and 5. A code without a line is skipped
    // silently.
    static void marca(QListWidget *l, const QVector<int> &codigos)
    {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(codigos.contains(l->item(i)->data(Qt::UserRole).toInt()));
    }
    // findData gives -1 for a code that is not listed, and index -1 clears the choice, so a wrong
    // code here ends as a team without a responsible.
    static void responsavel(QComboBox *c, int codigo) { c->setCurrentIndex(c->findData(codigo)); }
    // The team's rows as "responsible>member/situation", by member.
    QStringList linhas(int cod)
    {
        QStringList out;
        // The fixed order lets the tests compare lists whatever order the rows were inserted in. A
        // team that does not exist gives an empty list.
        for (const db::Row &r : req().query("SELECT * FROM equipe WHERE cod_equipe = ? ORDER BY cod_membro_exec", {cod}))
            out << QString("%1>%2/%3").arg(r.integer("cod_membro")).arg(r.integer("cod_membro_exec")).arg(r.text("situacao"));
        return out;
    }
    QString descricao(int cod)
    {
        return req().scalar("SELECT descricao FROM equipe WHERE cod_equipe = ? LIMIT 1", {cod}).toString();
    }
};

TEST_F(Equipes, ANewTeamGetsCodeOneAndIsActiveWhenNoSituationIsChosen)
{
    caixa::Roteiro r;
    FrmCadEquipeOS *w = abre();
    EXPECT_EQ(w->Cmbliderequipe->count(), 5); // every active member at opening
    // A list line is the name, 100 blanks and the code padded to five digits. Parts of this
    // padding come back in the texts stored and audited by later tests.
    EXPECT_EQ(w->Cmbliderequipe->itemText(1), "BETO" + QString(100, ' ') + "00002");
    w->Cmbnomequipe->setText("equipe norte");
    responsavel(w->Cmbliderequipe, 1);
    marca(w->Lstmembrosequipe, {2, 3});
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(linhas(1), (QStringList{"1>2/A", "1>3/A"}));
    EXPECT_EQ(descricao(1), "EQUIPE NORTE");
    EXPECT_EQ(auditoria(414), QStringList{u("INCLUSÃO DA EQUIPE: EQUIPE NORTE")});
    ASSERT_EQ(w->Cmbnomequipe->count(), 1);
    EXPECT_EQ(w->Cmbnomequipe->itemText(0), "EQUIPE NORTE" + QString(100, ' ') + "00001");
    // The window is back to inserting after the save, so the next click creates team 2 and does
    // not change team 1.
    EXPECT_EQ(w->cmdinserir->text(), "&Inserir");

    // A long description is cut to 35; the chosen situation is kept.
    w->Cmbnomequipe->setText(u("equipe de manutenção de redes da zona leste"));
    responsavel(w->Cmbliderequipe, 5);
    marca(w->Lstmembrosequipe, {4});
    // Index 1 of the situation list is stored as "C"; with nothing chosen the team got "A" above.
    w->cmbSituacao->setCurrentIndex(1);
    w->cmdinserir->click();
    EXPECT_EQ(descricao(2), u("EQUIPE DE MANUTENÇÃO DE REDES DA ZO"));
    EXPECT_EQ(linhas(2), QStringList{"5>4/C"});
}

TEST_F(Equipes, TheChecksOfASaveComeInTheirOrder)
{
    caixa::Roteiro r;
    FrmCadEquipeOS *w = abre();
    // Each click gets one check further: first the name is missing, then the responsible, then the
    // members. Filling one item at a time is what fixes the order of the three messages.
    w->cmdinserir->click();
    w->Cmbnomequipe->setText("NOVA");
    w->cmdinserir->click();
    responsavel(w->Cmbliderequipe, 1);
    w->cmdinserir->click();
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.textos(), (QStringList{"Digite o nome da equipe!", u("Selecione o responsável pela equipe!"),
                                       "Selecione os membros para a equipe!"}));
    EXPECT_EQ(r.caixas()[0].estilo, caixa::Informacao);
    EXPECT_EQ(r.caixas()[2].estilo, caixa::Critico);
    EXPECT_EQ(r.caixas()[2].titulo, "Controle de dados");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe"), 0);
}

TEST_F(Equipes, AChangeKeepsExactlyTheSelectedMembersUnderTheSameCode)
{
    // Both teams share responsible 1 and member 2, so a change that removed rows by member or
    // responsible, and not by team code, would show up in team 4.
    equipe(3, "TURMA A", 1, {2, 3, 4});
    equipe(4, "TURMA B", 1, {2});
    caixa::Roteiro r;
    FrmCadEquipeOS *w = abre();
    escolhe(w->Cmbnomequipe, "TURMA A");
    EXPECT_EQ(w->cmdinserir->text(), "&Alterar");
    EXPECT_TRUE(w->cmdExcluir->isEnabled());
    EXPECT_EQ(w->Cmbliderequipe->currentData().toInt(), 1);
    EXPECT_EQ(w->cmbSituacao->currentText(), "ATIVO");
    EXPECT_EQ(w->Lstmembrosequipe->selectedItems().size(), 3);
    // Member 4 stays, 2 and 3 leave and 5 joins, so one save covers a kept, a removed and an added
    // row.
    marca(w->Lstmembrosequipe, {4, 5});
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linhas(3), (QStringList{"1>4/A", "1>5/A"}));
    EXPECT_EQ(linhas(4), QStringList{"1>2/A"});
    // Saved from its list line: the first 35 characters, blanks and all.
    EXPECT_EQ(descricao(3), "TURMA A" + QString(28, ' '));
    // The 7 characters of the name and 28 blanks make up the 35 that are kept.
    EXPECT_EQ(auditoria(414), QStringList{u("ALTERAÇÃO DA EQUIPE: TURMA A") + QString(28, ' ')});
}

TEST_F(Equipes, AnInactiveResponsibleIsReplacedByAnActiveSupervisor)
{
    // Member 6 is a supervisor but inactive, so the list of replacements must leave it out and
    // hold member 5 alone.
    membro(6, "ZULU", "I", "S");
    equipe(2, "TURMA", 1, {2, 3});
    req().exec("UPDATE equipe_membro SET situacao = 'I' WHERE cod_membro = 1");
    caixa::Roteiro r;
    FrmCadEquipeOS *w = abre();
    escolhe(w->Cmbnomequipe, "TURMA");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u("Responsável ANA esta inativo(a) ou suspenso(a)...\rFavor escolha outro membro!"));
    EXPECT_EQ(r.ultima().titulo, u("Atenção"));
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    EXPECT_EQ(w->cmdinserir->text(), u("&Alterar Responsável"));
    EXPECT_FALSE(w->Lstmembrosequipe->isEnabled());
    ASSERT_EQ(w->Cmbliderequipe->count(), 1);
    EXPECT_EQ(w->Cmbliderequipe->itemData(0).toInt(), 5);

    // The replacement is listed but not yet chosen, so this click must be refused and leave the
    // rows under responsible 1.
    w->cmdinserir->click();
    EXPECT_EQ(r.ultima().texto, u("Favor escolher um novo Responsável para esta equipe."));
    EXPECT_EQ(linhas(2), (QStringList{"1>2/A", "1>3/A"}));

    responsavel(w->Cmbliderequipe, 5);
    w->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 2);
    // Only the responsible changes; members and situation stay as they were.
    EXPECT_EQ(linhas(2), (QStringList{"5>2/A", "5>3/A"}));
    EXPECT_EQ(auditoria(414), QStringList{u("ALTERAÇÃO DA EQUIPE: TURMA") + QString(30, ' ')});
    EXPECT_EQ(w->cmdinserir->text(), "&Alterar");
    EXPECT_TRUE(w->Lstmembrosequipe->isEnabled());
    EXPECT_EQ(w->Lstmembrosequipe->selectedItems().size(), 2);
}

TEST_F(Equipes, EachDeleteRefusal)
{
    equipe(1, "USADA", 1, {2});
    equipe(2, "LIVRE", 1, {3});
    // This service order row is what makes team 1 count as in use.
    req().exec("INSERT INTO os_equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) VALUES (7, 2024, 1, 1, 2)");
    caixa::Roteiro r;
    FrmCadEquipeOS *w = abre();
    // The handler is called directly because click() does nothing on a disabled button; the
    // handler has to refuse an unknown or empty name by itself.
    w->cmdExcluir_Click();
    w->Cmbnomequipe->setText("EQUIPE QUALQUER");
    w->cmdExcluir_Click();
    // The quote must stay part of the name looked up: the answer is "not registered", and the
    // count of two rows below shows that the DELETE in the text did not run.
    w->Cmbnomequipe->setText("1'; DELETE FROM equipe; --");
    w->cmdExcluir_Click();
    escolhe(w->Cmbnomequipe, "USADA");
    w->cmdExcluir->click();
    EXPECT_EQ(r.textos(), (QStringList{u("Equipe não informada...!"), u("Equipe não cadastrada...!"),
                                       u("Equipe não cadastrada...!"),
                                       u("Esta equipe já está sendo utilizada, verifique...!")}));
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe"), 2);
    EXPECT_TRUE(auditoria(414).isEmpty());

    r.limpa();
    escolhe(w->Cmbnomequipe, "LIVRE");
    w->cmdExcluir->click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM equipe"), 1);
    // A deletion audits the whole list line, code included, where a change cuts it at 35
    // characters.
    EXPECT_EQ(auditoria(414), QStringList{u("EXCLUSÃO DA EQUIPE: LIVRE") + QString(100, ' ') + "00002"});

    // The highest code freed is given again.
    w->Cmbnomequipe->setText("NOVA");
    responsavel(w->Cmbliderequipe, 1);
    marca(w->Lstmembrosequipe, {4});
    w->cmdinserir->click();
    EXPECT_EQ(linhas(2), QStringList{"1>4/A"});
}

TEST_F(Equipes, AFailureInsideATeamSaveLeavesTheTeamWhole)
{
    equipe(1, "TURMA", 1, {2, 3});
    // The same member twice breaks the key on the second insert, after
    // the team's rows were deleted and its audit row written.
    EXPECT_THROW(cad::GravaEquipe(req(), 1, "TURMA NOVA", 5, "A", {4, 4}, "teste"), db::Error);
    // Old rows, old description and an empty audit together show that deletion, inserts and audit
    // row share one transaction.
    EXPECT_EQ(linhas(1), (QStringList{"1>2/A", "1>3/A"}));
    EXPECT_EQ(descricao(1), "TURMA");
    EXPECT_TRUE(auditoria(414).isEmpty());
}

TEST_F(Equipes, TwoWorkstationsSavingNewTeamsGetTwoCodes)
{
    // The other workstation draws its code and holds its transaction open
    // while this one saves.
    std::promise<void> sorteado;
    // sorteado tells this thread that the code is drawn; pronto brings the code back once the
    // inner block has ended and its transaction and connection are destroyed.
    std::promise<qint32> pronto;
    std::thread outra([&] {
        qint32 codigo = 0;
        {
            db::Connection c(params, "REQUERIM", "CONTAS");
            c.open();
            db::Transaction t(c);
            codigo = cad::proximoCodigo(c, "equipe", "cod_equipe");
            sorteado.set_value();
            // During this pause code 1 is drawn but has no row yet. A save that worked out its
            // code without waiting would also arrive at 1 and collide.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            c.exec("INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) "
                   "VALUES (?, 'OUTRA', 1, 2, 'A')",
                   {codigo});
            t.commit();
        }
        pronto.set_value(codigo);
    });
    sorteado.get_future().wait();
    // Code 0 asks for a new team, and the code given is returned.
    const qint32 minha = cad::GravaEquipe(req(), 0, "MINHA", 1, "A", {3}, "teste");
    const qint32 dela = pronto.get_future().get();
    outra.join();
    EXPECT_EQ(dela, 1);
    EXPECT_EQ(minha, 2);
    EXPECT_EQ(linhas(2), QStringList{"1>3/A"});
}

// Another workstation deletes team 1, or gives it a new responsible, while
// this one rewrites its rows: it waits for the rewrite and then decides on
// the rows written, instead of on rows already gone (the new responsible
// lost): the delete finds the team changed since it was shown and leaves it.
TEST_F(Equipes, ADeleteOrANewResponsibleDuringARewriteTakesTheRowsWritten)
{
    SegundaEstacao b(params);
    const struct {
        const char *nome;
        std::function<void()> fb;
        QStringList depois;
    } casos[] = {
        {"exclui",
         [] {
             db::Connection &c = *rq::estado().Conexao_Requerimento;
             // The team is read before ExcluiEquipe starts, still with members 2 and 3. After the
             // rewrite the rows hold 3 and 4, the two no longer match, and nothing is deleted.
             EXPECT_EQ(cad::ExcluiEquipe(c, *cad::LeEquipe(c, 1), "TURMA", "t"), cad::ExclusaoEquipe::Alterada);
         },
         {"1>3/A", "1>4/A"}},
        {"responsavel",
         [] {
             // Responsible 1 is to give way to 5. Applied to the rewritten rows this keeps members
             // 3 and 4; applied to the old ones it would be lost.
             EXPECT_EQ(cad::TrocaResponsavel(*rq::estado().Conexao_Requerimento, 1, 1, 5, "TURMA", "t"),
                       cad::TrocaEquipe::Feita);
         },
         {"5>3/A", "5>4/A"}},
    };
    for (const auto &c : casos) {
        // Each case starts again from members 2 and 3, since the case before leaves other rows
        // behind.
        req().exec("DELETE FROM equipe");
        equipe(1, "TURMA", 1, {2, 3});
        const Intercalado r = intercala(
            b, "DELETE FROM equipe",
            [&] { EXPECT_EQ(cad::GravaEquipe(req(), 1, "TURMA", 1, "A", {3, 4}, "teste"), 1); }, c.fb);
        // These two flags prove that the operations really overlapped. Without them the final rows
        // could be right just because one ran after the other.
        EXPECT_TRUE(r.parou) << c.nome;
        EXPECT_TRUE(r.bEsperou) << c.nome;
        EXPECT_TRUE(r.falhaB.isEmpty()) << c.nome << r.falhaB.toStdString();
        EXPECT_EQ(linhas(1), c.depois) << c.nome;
    }
}
