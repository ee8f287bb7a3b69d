/*
 * Drives the request consultation window, and the routine that fills its list, against a database,
 * comparing stored rows with shown lines. The fixture seeds requests 1 and 2 of the same month;
 * each test adds its own steps or guides before the list is read. A step is selected, loaded by
 * the list's click handler, then saved or deleted by calling the button's handler directly. What
 * the window loaded is later compared with what is stored, so the order of loading, outside change
 * and saving decides the result of the tests with two workstations.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class TramitacaoTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base goes first: the inserts below need the connection that req() returns.
        RegrasTeste::SetUp();
        Registra();
        // Longer than ten characters, so the insert test can see the operator cut to "maria silv"
        // when a step is stored.
        estado().DadosOperador = "maria silva operadora";
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 2}, {"Descricao", "X"}, {"TempoExecucao", "D001"}});
        // Both requests share the month 202403 and the check digit 1 and differ only in number, so
        // request 2 can hold rows that must not show up under request 1.
        for (qint32 n : {1, 2})
            insere(req(), "Requerimento", {{"num_requerimento", n}, {"data_ref_requerimento", "202403"},
                                           {"tipo_requerimento", 1}, {"Situacao", 0}, {"dv_requerimento", 1}});
    }
    void TearDown() override
    {
        // The window is looked up by name because the tests keep only local pointers to it. There
        // is none after a test that calls the filling routine directly. It is closed while the
        // base fixture is still up.
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        RegrasTeste::TearDown();
    }
    // Returns the lines in list order, so one comparison checks their text, order and number.
    static QStringList linhas(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
};

// Insert, change (today's date), a long department, a step deleted
// elsewhere, the combos of distinct values, deleting.
TEST_F(TramitacaoTeste, RoutingStepsAreInsertedChangedAndDeleted)
{
    // This step belongs to request 2. Request 1 still opens with no step of its own, while the
    // department combo already offers JURIDICO: its values are not limited to the request shown.
    insere(req(), "REQUERIMENTO_TRAMITACAO", {{"num_requerimento", 2}, {"data_ref_requerimento", "202403"},
                                              {"data", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
                                              {"departamento", "JURIDICO"}, {"operacao", "PARECER"}});
    caixa::Roteiro r;
    // The key reads as number 1, month 03/2024 and check digit 1, which is the first request
    // seeded by SetUp.
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
    // With no guide the list holds this notice as a line of its own. It counts in the checks
    // below: one step gives a count of 2, none gives 1.
    EXPECT_EQ(linhas(j->lstListTramites), QStringList{u8("* Este requerimento ainda não foi anexado em nenhuma remessa.")});
    EXPECT_TRUE(j->cmdGravarTramite->isHidden());
    EXPECT_TRUE(j->cmdRemessa->isHidden());
    EXPECT_EQ(j->cmbDepartamentoTramite->findText("JURIDICO"), 0);

    // The handler runs although the button is hidden, since it is called directly. Operation is
    // checked before department: with both blank only the operation is named, and the department's
    // turn comes once the operation is filled.
    j->cmdGravarTramite_Click();
    EXPECT_EQ(r.ultima().texto, u8("É necessário informar a operação!"));
    j->cmbAssuntoTramite->setEditText("analise");
    j->cmdGravarTramite_Click();
    EXPECT_EQ(r.ultima().texto, u8("É necessário informar o departamento!"));
    // 34 characters typed in lower case. The stored value is the first 20 in capitals,
    // "DEPARTAMENTO DE OBRA".
    j->cmbDepartamentoTramite->setEditText("departamento de obras e engenharia");
    j->txtObservacaoTramite->setText("ver planta");
    j->cmdGravarTramite_Click();
    // Still the two refusals: a successful insert shows no box.
    EXPECT_EQ(r.quantas(), 2);
    const db::Rows passo = req().query("SELECT * FROM REQUERIMENTO_TRAMITACAO WHERE num_requerimento = 1");
    // Must stop the test here if the row is missing, because front() on an empty result is
    // undefined.
    ASSERT_EQ(passo.size(), 1);
    EXPECT_EQ(passo.front().text("departamento"), "DEPARTAMENTO DE OBRA");
    EXPECT_EQ(passo.front().text("operacao"), "ANALISE");
    EXPECT_EQ(passo.front().text("observacao"), "VER PLANTA");
    // The operator is cut to ten characters but keeps its case, unlike the fields typed in the
    // window. The window shows it in capitals when the step is loaded.
    EXPECT_EQ(passo.front().text("operador"), "maria silv");
    const qint64 codigo = passo.front().integer("cod_tramitacao");
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    ASSERT_EQ(j->lstListTramites->count(), 2);
    // The step's code ends the line, after 100 blanks and padded with zeros to ten digits: code 12
    // would read 0000000012. The notice about guides stays as the second line.
    EXPECT_EQ(j->lstListTramites->item(0)->text(), "DATA: " + hoje + "  DEP: " + QString("DEPARTAMENTO DE OBRA") +
                                                       "  OP: ANALISE" + QString(100, ' ') +
                                                       QString::number(codigo).rightJustified(10, '0'));
    EXPECT_FALSE(j->cmdGravarTramite->isHidden());

    // Change: the step is loaded by its code and rewritten with today's date.
    req().exec("UPDATE REQUERIMENTO_TRAMITACAO SET data = ? WHERE cod_tramitacao = ?",
               {QDateTime(QDate(2020, 5, 5), QTime(0, 0)), codigo});
    // The stored date was moved to 2020 so that a rewrite with today's date can be told from the
    // date left by the insert. Selecting an item is not a click, so the click handler is called by
    // hand.
    j->lstListTramites->item(0)->setSelected(true);
    j->lstListTramites_Click();
    // The caption shows the mode: "&Atualizar" while a step is loaded, "&Inserir" again once it is
    // saved.
    EXPECT_EQ(j->cmdGravarTramite->text(), "&Atualizar");
    EXPECT_EQ(j->mskDataTramite->text(), "05/05/2020");
    EXPECT_EQ(j->txtOperador->text(), "MARIA SILV");
    j->cmbAssuntoTramite->setEditText("vistoria");
    j->cmdGravarTramite_Click();
    // Read back by the same code, which proves the row was changed in place and not added anew.
    const db::Row mudado = req().query("SELECT * FROM REQUERIMENTO_TRAMITACAO WHERE cod_tramitacao = ?", {codigo}).front();
    EXPECT_EQ(mudado.text("operacao"), "VISTORIA");
    EXPECT_EQ(mudado.dateTime("data").date(), QDate::currentDate());
    EXPECT_EQ(j->cmdGravarTramite->text(), "&Inserir");
    EXPECT_GE(j->cmbAssuntoTramite->findText("VISTORIA"), 0);

    // Deleted elsewhere while loaded.
    j->lstListTramites->item(0)->setSelected(true);
    // The step has to be loaded before the row is deleted, so that the window holds a code that no
    // longer exists.
    j->lstListTramites_Click();
    req().exec("DELETE FROM REQUERIMENTO_TRAMITACAO WHERE cod_tramitacao = ?", {codigo});
    j->cmdGravarTramite_Click();
    EXPECT_EQ(r.ultima().texto, u8("Registro não encontrado para atualização!"));
    // The refusal also refreshes the list: the deleted step is gone and only the notice remains.
    EXPECT_EQ(j->lstListTramites->count(), 1);

    // Delete: no question, the line leaves the list.
    j->cmbAssuntoTramite->setEditText("A");
    j->cmbDepartamentoTramite->setEditText("B");
    // Adds a fresh step for the delete below. It needs the window out of update mode, as the code
    // loaded before has no row left.
    j->cmdGravarTramite_Click();
    j->lstListTramites->item(0)->setSelected(true);
    j->lstListTramites_Click();
    // Earlier refusals are already counted, so the delete is checked against this number and not
    // against zero.
    const int caixas = r.quantas();
    j->cmdExcluirTramite_Click();
    EXPECT_EQ(r.quantas(), caixas);
    EXPECT_EQ(j->lstListTramites->count(), 1);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM REQUERIMENTO_TRAMITACAO WHERE num_requerimento = 1").toInt(), 0);
}

// The movements of the request's guides, the latest guide opened unless a
// movement is selected.
TEST_F(TramitacaoTeste, GuideMovementsAndTheGuideButton)
{
    for (int g : {7, 9}) {
        insere(req(), "Tramitacao_Remessa", {{"cod_remessa", g}, {"depart_origem", "PROTOCOLO"},
                                             {"data_emissao", QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                                             {"operador", "ANA"}, {"Movimento", "A"}});
        // The check digit here is 0 while the request has 1, and the movements are still expected:
        // guides are tied to the request by number and month.
        insere(req(), "Tramitacao_guiaRemessa", {{"cod_remessa", g}, {"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                                 {"dv_requerimento", 0}, {"nome_requerente", ""}, {"assunto", ""}});
    }
    // Status E is shown as ENV and D as REA. This destination is longer than 20 characters and is
    // cut to "ENGENHARIA E PROJETO"; the shorter JURIDICO is padded to the same width.
    insere(req(), "Tramitacao_HistoricoRemessa", {{"cod_remessa", 7}, {"data_tramitacao", QDateTime(QDate(2024, 3, 2), QTime(9, 0))},
                                                  {"depart_destino", "ENGENHARIA E PROJETOS ESPECIAIS"}, {"status", "E"},
                                                  {"depart_origem", "PROTOCOLO"}, {"operador", "ANA"}});
    insere(req(), "Tramitacao_HistoricoRemessa", {{"cod_remessa", 9}, {"data_tramitacao", QDateTime(QDate(2024, 3, 5), QTime(9, 0))},
                                                  {"depart_destino", "JURIDICO"}, {"status", "D"},
                                                  {"depart_origem", "PROTOCOLO"}, {"operador", "ANA"}});
    QStringList guias;
    // Takes the place of the guide window and records the value handed to the action, so the test
    // sees which guide the button asks for.
    registraAcaoValor("frmTramitacao_GuiadeRemessa", [&](const QString &v) { guias << v; });
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
    // Oldest movement first, guide numbers padded to six digits. The notice about having no guide
    // is absent.
    EXPECT_EQ(linhas(j->lstListTramites),
              (QStringList{"DATA: 02/03/2024  ENV: ENGENHARIA E PROJETO  *REMESSA: 000007",
                           "DATA: 05/03/2024  REA: " + QString("JURIDICO").leftJustified(20) + "  *REMESSA: 000009"}));
    EXPECT_FALSE(j->cmdRemessa->isHidden());
    j->cmdRemessa_Click();
    j->lstListTramites->item(0)->setSelected(true);
    j->cmdRemessa_Click();
    // In click order: nothing selected gives guide 9, the first line gives guide 7. The action
    // gets the plain number, without the zeros shown in the list.
    EXPECT_EQ(guias, (QStringList{"9", "7"}));
}

// A step chosen, then changed or deleted on another workstation: a change
// here of another field keeps the other's, one of the same field is refused
// naming it, a delete of a step changed meanwhile is refused; refusals
// write nothing and show the steps as stored now.
TEST_F(TramitacaoTeste, AStepChangedElsewhereWhileChosenIsNeverOverwrittenNorDeletedUnseen)
{
    insere(req(), "REQUERIMENTO_TRAMITACAO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                              {"data", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
                                              {"departamento", "JURIDICO"}, {"operacao", "PARECER"},
                                              {"observacao", "INICIO"}, {"operador", "ANA"}});
    // The table holds just the row inserted above, so no filter is needed.
    const qint64 codigo = req().scalar("SELECT cod_tramitacao FROM REQUERIMENTO_TRAMITACAO").toLongLong();
    // Reads the row from the database at each call, so the checks see what is stored and not what
    // the window shows.
    auto passo = [&] {
        const db::Row p = req().query("SELECT * FROM REQUERIMENTO_TRAMITACAO WHERE cod_tramitacao = ?", {codigo}).front();
        return p.text("operacao").trimmed() + "|" + p.text("departamento").trimmed() + "|" +
               p.text("observacao").trimmed();
    };
    // Runs one statement through a second workstation that lives only for the call. The step's
    // code fills the single placeholder.
    auto outra = [&](const char *sql) {
        SegundaEstacao b(params);
        b.req().exec(sql, {codigo});
    };
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
    // Has to run before the other workstation's change, since the window must hold the old values
    // for a conflict to arise. A failed ASSERT leaves only this lambda, not the whole test.
    auto escolhe = [&] {
        j->lstListTramites->item(0)->setSelected(true);
        j->lstListTramites_Click();
        ASSERT_EQ(j->cmdGravarTramite->text(), "&Atualizar");
    };

    escolhe();
    outra("UPDATE REQUERIMENTO_TRAMITACAO SET observacao = 'DO OUTRO' WHERE cod_tramitacao = ?");
    // The other workstation changed the observation and this one the operation. The fields differ,
    // so both changes survive and no box appears.
    j->cmbAssuntoTramite->setEditText("vistoria");
    j->cmdGravarTramite_Click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(passo(), "VISTORIA|JURIDICO|DO OUTRO");

    escolhe();
    outra("UPDATE REQUERIMENTO_TRAMITACAO SET operacao = 'ARQUIVO' WHERE cod_tramitacao = ?");
    // Now both change the operation, stored as VISTORIA when loaded: ARQUIVO there, RECURSO here.
    // The first one written stays.
    j->cmbAssuntoTramite->setEditText("recurso");
    j->cmdGravarTramite_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("O campo \"Operação\" foi alterado em outra estação depois de carregado nesta "
                                         "tela. Nada foi gravado e a tela foi recarregada com o que está gravado "
                                         "agora: confira e refaça a alteração.")});
    EXPECT_EQ(passo(), "ARQUIVO|JURIDICO|DO OUTRO");
    // The refusal drops the loaded step, so it has to be chosen again before another attempt.
    EXPECT_EQ(j->cmdGravarTramite->text(), "&Inserir");
    EXPECT_TRUE(j->lstListTramites->item(0)->text().contains("OP: ARQUIVO"));

    // Forgets the box of the refused change, so the next comparison of the whole list sees only
    // the delete's.
    r.limpa();
    escolhe();
    outra("UPDATE REQUERIMENTO_TRAMITACAO SET departamento = 'OBRAS' WHERE cod_tramitacao = ?");
    // A delete is stricter than a change: nothing was edited here, yet a department altered
    // elsewhere is enough to refuse it.
    j->cmdExcluirTramite_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Este registro foi alterado em outra estação depois de carregado nesta tela. "
                                         "Nada foi feito e a tela foi recarregada com o que está gravado agora: "
                                         "confira antes de repetir a operação.")});
    EXPECT_EQ(passo(), "ARQUIVO|OBRAS|DO OUTRO");
    EXPECT_TRUE(j->lstListTramites->item(0)->text().contains("DEP: OBRAS"));
}

// The request's own step and guide, after the same number's in the month
// before and the next number's in the month, stored first: the steps and
// movements shown are the request's alone.
TEST_F(TramitacaoTeste, TheStepsAndMovementsShownAreTheRequestsOwnNotItsTwins)
{
    // Each set replaces fields of the base row: the first keeps number 1 but moves to 202402, the
    // second keeps 202403 but takes number 2. A lookup by number alone or month alone would pick
    // one of them up.
    const std::initializer_list<Campos> gemeas{{{"data_ref_requerimento", "202402"}, {"departamento", "GEMEA MES"}},
                                               {{"num_requerimento", 2}, {"departamento", "GEMEA NUMERO"}}};
    const Campos passo{{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                       {"data", QDateTime(QDate(2024, 3, 2), QTime(0, 0))}, {"departamento", "PROPRIO"},
                       {"operacao", "PARECER"}};
    gemeasAntes(req(), "REQUERIMENTO_TRAMITACAO", passo, gemeas);
    insere(req(), "REQUERIMENTO_TRAMITACAO", passo);
    // Day and destination repeat the guide's number, so a movement shown by mistake names the
    // guide it came from.
    for (int g : {5, 6, 7}) {
        insere(req(), "Tramitacao_Remessa", {{"cod_remessa", g}, {"depart_origem", "PROTOCOLO"}, {"operador", "ANA"},
                                             {"data_emissao", QDateTime(QDate(2024, 3, 1), QTime(9, 0))}, {"Movimento", "A"}});
        insere(req(), "Tramitacao_HistoricoRemessa",
               {{"cod_remessa", g}, {"data_tramitacao", QDateTime(QDate(2024, 3, g), QTime(9, 0))},
                {"depart_destino", "DESTINO " + QString::number(g)}, {"status", "E"}, {"depart_origem", "PROTOCOLO"},
                {"operador", "ANA"}});
    }
    const Campos guia{{"cod_remessa", 7}, {"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                      {"dv_requerimento", 0}, {"nome_requerente", ""}, {"assunto", ""}};
    // Guide 5 goes to the same number in the month before and guide 6 to request 2, leaving guide
    // 7 as the request's own.
    gemeasAntes(req(), "Tramitacao_guiaRemessa", guia,
                {{{"cod_remessa", 5}, {"data_ref_requerimento", "202402"}}, {{"cod_remessa", 6}, {"num_requerimento", 2}}});
    insere(req(), "Tramitacao_guiaRemessa", guia);

    const QString proprio =
        req().scalar("SELECT cod_tramitacao FROM REQUERIMENTO_TRAMITACAO WHERE departamento = 'PROPRIO'").toString();
    // Calls the filling routine without a window, so the result depends only on the number and
    // month passed.
    const Tramites t = PreecheTramitacoes(req(), 1, "202403");
    QStringList vistas;
    // simplified() turns each run of blanks into one, which is why the expected lines lack the 100
    // blanks and the column padding.
    for (const LinhaTramite &l : t.linhas)
        vistas << l.texto.simplified();
    EXPECT_EQ(vistas, (QStringList{"DATA: 02/03/2024 DEP: PROPRIO OP: PARECER " + proprio.rightJustified(10, '0'),
                                   "DATA: 07/03/2024 ENV: DESTINO 7 *REMESSA: 000007"}));
    EXPECT_EQ(t.ultimaRemessa, 7);
}
