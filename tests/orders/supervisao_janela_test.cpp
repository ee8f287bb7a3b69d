/*
 * Drives the O.S. supervision screen through its own widgets and handlers against a seeded test
 * database, then compares the message boxes, the list and the stored rows with exact expected
 * values. The fixture seeds members, types and counters, `ordem` adds an order with its request,
 * first step and team row, and `abre` opens the window for a named operator. A test then searches,
 * picks a row, fills the opinion and calls the handler. Answers to the boxes are queued in a
 * `caixa::Roteiro` before the handler that asks them, since the boxes come up during that call.
 * The panel tests skip the window's handlers and read the text built from an order directly.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "orders/registra.h"
#include "orders/supervision/dados_os_supervisao.h"
#include "orders/supervision/frmsupervisao_os.h"
#include "orders/supervisao_teste.h"
#include "platform/db/retrato.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace rq;
using namespace rqtest;
using supervisao::EstadoSupervisao;
using supervisao::FrmSupervisao_OS;

// The supervisor screen as a supervisor uses it: members 5 (JOAO SILVA),
// 7 (MARIA) and 123 (PEDRO) supervise, 9 (CARLOS) does not.
class JanelaSupervisao : public RegrasTeste {
protected:
    // The base class goes first because the inserts below go through its `req()` and `contas()`
    // databases. The rows placed here are the ground for the literal numbers expected later, so
    // changing a code or a counter breaks tests far from this method.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().Sistema_Requerimento = "REQUERIMENTO";
        estado().Sistema_Contas = "CONTAS";
        // The screen works on the month after the stored one: 202402 here gives the 202403 that
        // the opening test expects for both references.
        controle("202402", "202402");
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        // Street 8 is the `end_servico` that `ordem` gives its requests, and district 1 supplies
        // the name, so an order's address reads "AVENIDA BRASIL, 15  - CENTRO".
        insere(contas(), "logradouro",
               {{"cod_logradouro", 8}, {"nome_logradouro", "AVENIDA BRASIL"}, {"cod_bairro", 1}, {"situacao", "A"}});
        for (const auto &[cod, nome, sup] : {std::tuple{5, "JOAO SILVA", "S"}, std::tuple{7, "MARIA", "S"},
                                             std::tuple{123, "PEDRO", "S"}, std::tuple{9, "CARLOS", "N"}})
            insere(req(), "equipe_membro", {{"cod_membro", cod}, {"nome", nome}, {"situacao", "A"},
                                            {"supervisor_os", sup}});
        // Of the three types just 31 has `emite_protocolo` "S". The follow-up test depends on
        // this: type 30 must be created without a protocol number and type 31 with one.
        for (const auto &[cod, desc, prot] :
             {std::tuple{30, "CONSERTO DE CALCADA", "N"}, std::tuple{31, "RELIGACAO", "S"},
              std::tuple{32, "TROCA DE REGISTRO", "N"}})
            insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", cod}, {"descricao", desc}, {"tipo", 2},
                                                {"emite_os", "S"}, {"emite_protocolo", prot}, {"situacao", "A"}});
        // The next request created is therefore 501 and the one after it 502.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 500 WHERE indice = 1");
        // Emptied before the insert so that exactly one counter row exists; starting at 70, the
        // next protocol issued is 71.
        req().exec("DELETE FROM UltNum_Protocolo");
        insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 70}});
    }
    // The window is closed while the databases still stand, because closing it stores a screen
    // choice and drops its work table. The registered actions are cleared because they hold
    // lambdas that capture a test's local variables by reference, and those are gone by now.
    void TearDown() override
    {
        fecha();
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // Closing may or may not destroy the window. `f` is a QPointer, so if `close` already
    // destroyed it `f.data()` is null and the delete does nothing; otherwise the delete finishes
    // the job. Either way `f` is null afterwards and may be tested or reassigned.
    void fecha()
    {
        if (f) {
            f->close();
            delete f.data();
        }
    }
    // Replaces the window already open, if there is one, so a test can change operator in the
    // middle by calling this again. The operator must be in place before `Abre`, since the opening
    // decides the rights and the ticked supervisor from it.
    FrmSupervisao_OS *abre(const QString &operador)
    {
        fecha();
        // The operator data is one string with the name padded to 34 columns and more text after
        // it: "JOAO SILVA" gets 24 spaces before "OPERADOR". The screen has to cut the name out
        // and trim it.
        estado().DadosOperador = operador.leftJustified(34) + "OPERADOR";
        f = FrmSupervisao_OS::Abre();
        return f;
    }
    // An order of its own request (number = order number) with its first step.
    void ordem(int num, const Campos &os_ = {}, const Campos &passo = {}, const Campos &req_ = {})
    {
        // Each of the three rows starts from defaults and then takes the caller's fields over
        // them. With no overrides the result is an executed order that ended on 10/03/2024 and
        // waits for JOAO, the member with code 5.
        Campos r{{"Num_requerimento", num}, {"Data_ref_requerimento", "202403"}, {"dv_requerimento", 1},
                 {"tipo_requerimento", 20}, {"situacao", 4}, {"end_servico", 8}, {"end_num_servico", 15},
                 {"end_compl_servico", ""}, {"ArqGeradoContasConsumo", "N"}, {"cod_ligacao", 77},
                 {"nome_requerente", "ANA"}};
        junta(r, req_);
        insere(req(), "Requerimento", r);
        Campos o{{"num_os", num}, {"ano_os", 2024}, {"dv_os", 3}, {"Tipo", 0}, {"Situacao", "3"},
                 {"supervisao", "S"}, {"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                 {"natureza", "CONSERTO"}, {"data_os_emissao", dia(1, 3, 2024)},
                 {"data_os_termino", dia(10, 3, 2024)}, {"data_os_executado", dia(10, 3, 2024)}};
        junta(o, os_);
        insere(req(), "OS", o);
        // The first step has index 0 and situation 0, which is pending. Tests reach the other
        // states by overriding `indice`, `situacao` or `data`.
        Campos s{{"indice", 0}, {"num_os", num}, {"ano_os", 2024}, {"cod_supervisor", "5"}, {"situacao", 0},
                 {"data", dia(10, 3, 2024)}, {"cod_supervisor_encaminhado", 0}, {"observacoes", ""}};
        junta(s, passo);
        insere(req(), "OS_SUPERVISAO", s);
        // CARLOS, member 9, is the executor. Without this row the data panel reports an order with
        // no team, a case its own test sets up by deleting it.
        insere(req(), "OS_EQUIPE", {{"num_os", num}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 9},
                                    {"cod_membro_exec", 9}});
    }
    // Lays `mais` over `base`: a field already there gets the new value and an unknown one, such
    // as "OSconfirmada", is appended. Names are compared without regard to case because the
    // defaults mix "Situacao" and "situacao"; a missed match would put the same column twice in
    // the insert.
    static void junta(Campos &base, const Campos &mais)
    {
        for (const auto &[k, v] : mais) {
            bool achou = false;
            for (auto &[k2, v2] : base)
                if (k2.compare(k, Qt::CaseInsensitive) == 0) {
                    v2 = v;
                    achou = true;
                }
            if (!achou)
                base.push_back({k, v});
        }
    }
    // Each entry reads index:situation:supervisor:forwarded to:opinion. "0:1:5:123:VER RAMAL" is
    // step 0, forwarded (1) by member 5 to member 123 with that opinion, and "1:0:123:0:" is the
    // pending step this leaves for 123.
    QStringList passos(int num = 1) { return passosSupervisao(req(), num); }
    // Reads the model behind the grid in row order, so comparing with a literal list checks the
    // sorting as well as the selection.
    QStringList numeros()
    {
        QStringList l;
        for (const auto &x : f->modelo->linhas())
            l << x.numero;
        return l;
    }
    QColor cor(int linha) { return f->modelo->data(f->modelo->index(linha, 1), Qt::BackgroundRole).value<QColor>(); }
    // Ticks through the item, so the screen reacts as it does to a change of tick and may untick
    // another name. A name not in the list changes nothing.
    void marcaSupervisor(const QString &nome)
    {
        for (int i = 0; i < f->lstSupervisor->count(); ++i)
            if (f->lstSupervisor->item(i)->text() == nome)
                f->lstSupervisor->item(i)->setCheckState(Qt::Checked);
    }
    QStringList marcados()
    {
        QStringList l;
        for (int i = 0; i < f->lstSupervisor->count(); ++i)
            if (f->lstSupervisor->item(i)->checkState() == Qt::Checked)
                l << f->lstSupervisor->item(i)->text();
        return l;
    }
    // Counts audit rows of one operation code. In these tests 437 rises with a recorded decision
    // or a rewritten opinion, 438 with a deleted step and 477 with a changed situation; a refused
    // action must leave its count alone.
    int auditorias(int operacao)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = ?", {operacao}).toInt();
    }
    // PEDRO concludes order 1's step and opens it again as recorded.
    void passoConcluidoAberto(caixa::Roteiro &r)
    {
        // The step belongs to PEDRO from the start, so he can decide it without a forward from
        // JOAO first.
        ordem(1, {}, {{"cod_supervisor", "123"}});
        abre("PEDRO");
        f->cmdPesquisar_Click();
        f->Grid_Click(0);
        f->txtParecer->setPlainText("FEITO");
        f->optConcluido->setChecked(true);
        // Queued before the click because the question about concluding is asked, and answered,
        // inside the handler.
        r.responde(caixa::Yes);
        f->CmdAtualizar_Click();
        // A failed ASSERT leaves just this helper, not the test that called it. That is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE; without it they would go on with a
        // step that was not recorded.
        ASSERT_EQ(passos(), QStringList({"0:2:123:0:FEITO"}));
        f->Grid_Click(0);
        // Selecting the row does not stand for the click: the tests call the handler themselves
        // after it. From here on the screen holds the step as it was read at this moment, which
        // the stale-screen tests rely on.
        f->lstSupervisoes->setCurrentRow(0);
        f->lstSupervisoes_Click();
    }
    // Becomes null by itself when the window is destroyed, whoever destroys it.
    QPointer<FrmSupervisao_OS> f;
};

// Opens the screen for three kinds of operator and compares what each finds enabled, ticked and
// offered, then closes and reopens it to see which settings survive.
TEST_F(JanelaSupervisao, OpeningAsAdministratorSupervisorAndOutsider)
{
    // The final date proposed by the screen comes from this order's end, 20/03/2024, with the time
    // 16:30 left out.
    ordem(90, {{"data_os_termino", QDateTime(QDate(2024, 3, 20), QTime(16, 30))}});
    // With first argument true the call stores a value, with false it reads one. Value 57 decides
    // whether `PainelSitReqOS` shows: "SIM" here, "NAO" before the reopening at the end.
    LeGrava_ControleTelas(true, "REQUERIMENTO", "CONTROLE", 57, "SIM");
    LeGrava_ControleTelas(true, "REQUERIMENTO", "SUPERVISAOOS", 1, "S");
    struct Caso {
        const char *operador, *painel;
        QStringList marcados;
        bool pesquisa;
        int encaminhaveis;
        QStringList caixas;
    };
    // Names typed in lower case still find the member, and the panel then shows the registered
    // spelling; the administrator's shows the first ten letters as typed. Three members supervise,
    // so the administrator and CARLOS are offered 3 names to forward to, while JOAO is left out of
    // his own list and gets 2.
    const Caso casos[] = {
        {"administrador", "administra", {}, true, 3, {}},
        {"joao silva", "JOAO SILVA", {"JOAO SILVA"}, true, 2, {}},
        {"CARLOS", "", {}, false, 3,
         {u8("Você não tem permissão para realizar supervisões de O.S. Entre em contato com o administrador do "
             "sistema.")}},
    };
    for (const Caso &c : casos) {
        // Must exist before `abre`, as the refusal for CARLOS comes up during the opening. A new
        // one per case keeps the texts of one operator out of the next comparison.
        caixa::Roteiro r;
        abre(c.operador);
        EXPECT_EQ(f->PanelSupervisor->text(), c.painel) << c.operador;
        EXPECT_EQ(marcados(), c.marcados) << c.operador;
        EXPECT_EQ(f->cmdPesquisar->isEnabled(), c.pesquisa) << c.operador;
        EXPECT_EQ(f->cmdSupervisores->count(), c.encaminhaveis) << c.operador;
        EXPECT_EQ(r.textos(), c.caixas) << c.operador;
        // No row has been chosen yet, so there is nothing to save or delete, whoever the operator
        // is.
        EXPECT_FALSE(f->CmdAtualizar->isEnabled()) << c.operador;
        EXPECT_FALSE(f->cmdExcluir->isEnabled()) << c.operador;
        EXPECT_EQ(f->MskCalendarioDtfinal->text(), "20/03/2024");
        EXPECT_EQ(f->vDataRefContas, "202403");
        EXPECT_EQ(f->vDataRefRequerimento, "202403");
        EXPECT_TRUE(f->ChkOcultaIndeferidas->isChecked());
        EXPECT_TRUE(f->PainelSitReqOS->isVisible());
        EXPECT_EQ(f->lstTipoRequerimento->count(), 3);
        EXPECT_FALSE(f->PanelHora->text().isEmpty());
    }
    // The hidden-rejected choice is kept for the next opening; the work table goes.
    const QString tabela = f->vNomeTabelaTemp;
    // The name is copied while the window exists, because `fecha` destroys it. It must not be
    // empty, or the later check that the table is gone would prove nothing.
    EXPECT_FALSE(tabela.isEmpty());
    f->ChkOcultaIndeferidas->setChecked(false);
    fecha();
    EXPECT_EQ(LeGrava_ControleTelas(false, "REQUERIMENTO", "SUPERVISAOOS", 1), "N");
    EXPECT_FALSE(req().tableExists(tabela));
    LeGrava_ControleTelas(true, "REQUERIMENTO", "CONTROLE", 57, "NAO");
    abre("JOAO SILVA");
    EXPECT_FALSE(f->ChkOcultaIndeferidas->isChecked());
    EXPECT_FALSE(f->PainelSitReqOS->isVisible());
}

// A fresh installation: no parameter row, no supervisor registered yet. The
// screen opens, says why the clerk cannot supervise, and stays usable to close.
TEST_F(JanelaSupervisao, AFreshInstallationOpensTheScreen)
{
    // Removes what SetUp seeded, so the opening runs without a reference month and without
    // members.
    contas().exec("DELETE FROM Controle");
    req().exec("DELETE FROM equipe_membro");
    caixa::Roteiro r;
    ASSERT_TRUE(abre("CARLOS"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(r.textos(), QStringList{u8("Você não tem permissão para realizar supervisões de O.S. Entre em contato "
                                         "com o administrador do sistema.")});
    EXPECT_FALSE(f->cmdPesquisar->isEnabled());
    // With no stored month there is nothing to advance from, and the reference stays empty.
    EXPECT_EQ(f->vDataRefRequerimento, "");
    fecha();
    EXPECT_TRUE(f.isNull());
}

// Every case must stop at its own message, which shows both that the check exists and that the
// ones before it passed. The boxes are filled afresh for each case, so one case's values do not
// leak into the next.
TEST_F(JanelaSupervisao, TheSearchChecksItsBoxesInOrder)
{
    ordem(1);
    struct Caso {
        const char *ini, *fim, *perIni, *perFim;
        bool supervisor;
        const char *caixa;
    };
    // The order ends on 10/03/2024. The last case passes every check and still finds nothing,
    // since its final date is 09/03, one day short. The invalid date has two wordings: "Data
    // inválida...!" for the calendar boxes and "Data inválida!" for the period boxes.
    const Caso casos[] = {
        {"", "", "", "", true, "É necessário informar pelo menos a data final!"},
        {"11/03/2024", "10/03/2024", "", "", true, "Data inicial MAIOR que a data final. Verifique!"},
        {"", "31/02/2024", "", "", true, "Data inválida...!"},
        {"", "10/03/2024", "01/03/2024", "", true, "É necessário informar a data final!"},
        {"", "10/03/2024", "12/03/2024", "11/03/2024", true, "Data inicial MAIOR que a data final. Verifique!"},
        {"", "10/03/2024", "", "32/03/2024", true, "Data inválida!"},
        {"", "10/03/2024", "", "", false, "É necessário informar o supervisor!"},
        {"", "09/03/2024", "", "", true, "Nenhum registro encontrado!"},
    };
    caixa::Roteiro r;
    abre("JOAO SILVA");
    for (const Caso &c : casos) {
        f->MskCalendarioDtinicial->setText(c.ini);
        f->MskCalendarioDtfinal->setText(c.fim);
        f->mskPeriodoInicio->setText(c.perIni);
        f->mskPeriodoFinal->setText(c.perFim);
        f->lstSupervisor->item(0)->setCheckState(c.supervisor ? Qt::Checked : Qt::Unchecked);
        r.limpa();
        f->cmdPesquisar_Click();
        // Exactly one box: a failed check has to end the search, not let the following checks add
        // their messages. It is an ASSERT because `ultima` below needs a box to read.
        ASSERT_EQ(r.quantas(), 1) << c.caixa;
        EXPECT_EQ(r.ultima().texto, u8(c.caixa));
        EXPECT_TRUE(f->modelo->linhas().isEmpty()) << c.caixa;
    }
    // A bad date is cleared when its box is left; an order number is written whole.
    f->MskCalendarioDtfinal->setText("31/02/2024");
    r.limpa();
    EXPECT_FALSE(f->MskCalendarioDtfinal_LostFocus());
    EXPECT_EQ(r.textos(), QStringList({u8("Data inválida...!")}));
    // The slashes are removed before testing for emptiness, as a cleared date box may still hold
    // them.
    EXPECT_TRUE(f->MskCalendarioDtfinal->text().remove('/').trimmed().isEmpty());
    // On leaving the box the number is padded to six digits and joined to the year and check digit
    // without separators: 1, 2024 and 3 become 000001 2024 3, that is "00000120243".
    f->MskNum_OS->setText("1.2024-3");
    f->MskNum_OS_LostFocus();
    EXPECT_EQ(f->MskNum_OS->text(), "00000120243");
}

// Six orders that differ in one or two fields cover the row states. The same rows then serve the
// default search, the search by period, the quick filter, the change of supervisor and the chart,
// so a new order here alters several expected counts.
TEST_F(JanelaSupervisao, ListsShowTheStateOfEachRowInItsColour)
{
    ordem(1);                                                        // pending, white
    ordem(2, {}, {{"indice", 2}});                                   // forwarded by another, orange
    ordem(3, {}, {{"situacao", 2}});                                 // concluded, pink
    ordem(4, {}, {{"situacao", 1}, {"data", dia(11, 3, 2024)}});     // forwarded, green
    ordem(5, {{"supervisao", "N"}}, {{"situacao", 2}, {"data", dia(11, 3, 2024)}}); // closed, silver
    ordem(6, {{"natureza", "LIGACAO DE AGUA"}});
    caixa::Roteiro r;
    abre("JOAO SILVA");
    f->cmdPesquisar_Click();
    // Orders 4 and 5 are missing from the default list: 4 was passed on and 5 no longer has
    // `supervisao` "S". Order 3 is also concluded but stays, because it still waits to be closed.
    EXPECT_EQ(numeros(), QStringList({"000001.2024-3", "000002.2024-3", "000003.2024-3", "000006.2024-3"}));
    EXPECT_EQ(f->windowTitle(), u8("Supervisão de Ordens de Serviço - Total: 4"));
    // The double space is where the empty address complement would stand.
    EXPECT_EQ(f->modelo->celula(0, 1), "AVENIDA BRASIL, 15  - CENTRO");
    EXPECT_EQ(f->modelo->celula(0, 3), "10/03/2024");
    EXPECT_EQ(cor(0), QColor(Qt::white));
    // Order 2 differs from order 1 just in its step index, 2 instead of 0, so a pending step that
    // is not the first is what turns the row orange.
    EXPECT_EQ(cor(1), QColor(255, 192, 128));
    EXPECT_EQ(cor(2), QColor(255, 128, 128));
    EXPECT_EQ(f->modelo->linhas()[2].estado, EstadoSupervisao::AguardandoBaixa);
    // The period searches by the date of the step. Steps 4 and 5 are dated 11/03/2024 and the rest
    // 10/03/2024, so this one-day range brings exactly the two rows the default list hides.
    f->mskPeriodoFinal->setText("11/03/2024");
    f->mskPeriodoInicio->setText("11/03/2024");
    f->cmdPesquisar_Click();
    EXPECT_EQ(numeros(), QStringList({"000004.2024-3", "000005.2024-3"}));
    EXPECT_EQ(cor(0), QColor(128, 255, 128));
    EXPECT_EQ(cor(1), QColor(192, 192, 192));
    // The quick filter narrows the list while shown; closing it clears it.
    f->mskPeriodoFinal->clear();
    // Both period boxes are emptied so that the next search goes back to the default list; with
    // the range left in, order 6 would not be found.
    f->mskPeriodoInicio->clear();
    f->Picture2_DblClick();
    EXPECT_TRUE(f->Frame_busca->isVisible());
    // Lower case and part of the text are enough: it matches "LIGACAO DE AGUA" of order 6 and not
    // "CONSERTO" of the others.
    f->txtBusca_servico->setText("ligacao de");
    f->cmdPesquisar_Click();
    EXPECT_EQ(numeros(), QStringList({"000006.2024-3"}));
    f->cmd_fechapanel_filtro_Click();
    EXPECT_TRUE(f->txtBusca_servico->text().isEmpty());
    f->cmdPesquisar_Click();
    EXPECT_EQ(numeros().size(), 4);
    // One supervisor at a time: ticking another unticks the first.
    marcaSupervisor("PEDRO");
    EXPECT_EQ(marcados(), QStringList({"PEDRO"}));
    r.limpa();
    f->cmdPesquisar_Click();
    // PEDRO has no step in this data. An empty result is announced, and the title loses its total.
    EXPECT_EQ(r.textos(), QStringList({"Nenhum registro encontrado!"}));
    EXPECT_EQ(f->windowTitle(), u8("Supervisão de Ordens de Serviço"));
    // The chart counts the pending steps per supervisor.
    f->cmdExibeGrafico_Click();
    EXPECT_TRUE(f->Grafico->isVisible());
    // Orders 1, 2 and 6 have pending steps, which makes 3, shown with four digits; 3 and 5 are
    // concluded and 4 is forwarded. PEDRO is the one ticked at this point, so the chart does not
    // follow the ticked supervisor.
    EXPECT_EQ(f->Grafico->rotulos(), QStringList({"JOAO SILVA - 0003"}));
    f->cmdExibeGrafico_Click();
    EXPECT_FALSE(f->Grafico->isVisible());
}

// Follows one order through refusals, a forward, a conclusion, a corrected opinion, a deletion and
// a clash with another workstation. Each part starts from the rows the previous one left, so the
// parts cannot be reordered.
TEST_F(JanelaSupervisao, StepChainsThroughTheScreen)
{
    ordem(1);
    caixa::Roteiro r;
    abre("JOAO SILVA");
    f->cmdPesquisar_Click();
    f->Grid_Click(0);
    ASSERT_TRUE(f->CmdAtualizar->isEnabled());
    // The caption tells the two modes apart: "&Gravar" while a pending step is being decided,
    // "&Atualizar" once a recorded step is open.
    EXPECT_EQ(f->CmdAtualizar->text(), "&Gravar");
    // Refusals before anything is written.
    struct Recusa {
        const char *parecer;
        bool permanecer, encaminhar, concluir;
        int respostaConclusao;
        QStringList caixas;
    };
    // An opinion made of blanks counts as missing, and the situation is checked after it. The
    // third case asks to keep the order without a ticked type, the fourth forwards without a name,
    // and the last is complete but answered No.
    const Recusa recusas[] = {
        {"  ", false, false, true, 0, {u8("É necessário informar o parecer!")}},
        {"ok", false, false, false, 0, {u8("Informe a situação!")}},
        {"ok", true, false, false, 0, {u8("Informe a(s) O.S(s) a ser(em) disparada(s)!")}},
        {"ok", false, true, false, 0, {u8("Informe para qual supervisor será encaminhado!")}},
        {"ok", false, false, true, caixa::No,
         {u8("Deseja concluir o processo de supervisão para a O.S 000001.2024-3?"), "Processo interrompido!"}},
    };
    for (const Recusa &c : recusas) {
        // Choosing the row again loads the form afresh, so the marks of the previous refusal do
        // not decide the next one.
        f->Grid_Click(0);
        f->txtParecer->setPlainText(c.parecer);
        f->chkPermanecer->setChecked(c.permanecer);
        f->optEncaminhar->setChecked(c.encaminhar);
        f->optConcluido->setChecked(c.concluir);
        r.limpa();
        // Zero means that no question is expected in the case, so no answer is queued.
        if (c.respostaConclusao)
            r.responde(c.respostaConclusao);
        f->CmdAtualizar_Click();
        EXPECT_EQ(r.textos(), c.caixas) << c.caixas.join("|").toStdString();
        EXPECT_EQ(passos(), QStringList({"0:0:5:0:"}));
    }
    EXPECT_EQ(auditorias(437), 0);

    // JOAO forwards to PEDRO: the order leaves his default list.
    f->Grid_Click(0);
    f->txtParecer->setPlainText("ver ramal");
    f->txtParecer_LostFocus();
    EXPECT_EQ(f->txtParecer->toPlainText(), "VER RAMAL");
    f->optEncaminhar->setChecked(true);
    // The combo items carry the member code as their data, so the choice is made by code 123 and
    // not by position.
    f->cmdSupervisores->setCurrentIndex(f->cmdSupervisores->findData(123));
    r.limpa();
    f->CmdAtualizar_Click();
    EXPECT_EQ(passos(), QStringList({"0:1:5:123:VER RAMAL", "1:0:123:0:"}));
    // The search runs again after the save. The order was JOAO's one pending step, so the new list
    // is empty and says so.
    EXPECT_EQ(r.textos(), QStringList({"Nenhum registro encontrado!"}));

    // PEDRO sees it orange, reads JOAO's step (not his: read only) and concludes.
    abre("PEDRO");
    f->cmdPesquisar_Click();
    ASSERT_EQ(numeros(), QStringList({"000001.2024-3"}));
    EXPECT_EQ(cor(0), QColor(255, 192, 128));
    f->Grid_Click(0);
    // The list of steps holds the decided ones: JOAO's step 0 is there while PEDRO's own pending
    // step 1 is not. After his conclusion the same list has a row 1.
    ASSERT_EQ(f->lstSupervisoes->count(), 1);
    EXPECT_TRUE(f->lstSupervisoes->item(0)->text().startsWith("JOAO SILVA                    "));
    EXPECT_TRUE(f->CmdAtualizar->isEnabled());
    f->lstSupervisoes->setCurrentRow(0);
    f->lstSupervisoes_Click();
    EXPECT_FALSE(f->CmdAtualizar->isEnabled());
    EXPECT_TRUE(f->optEncaminhar->isChecked());
    // The operator himself is not offered: his name stands in the combo's place.
    EXPECT_TRUE(f->txtNomeEncaminhado->isVisible());
    EXPECT_EQ(f->txtNomeEncaminhado->text(), "PEDRO");
    // Choosing the order again leaves JOAO's read-only step and returns to PEDRO's pending one,
    // which is what the form below records.
    f->Grid_Click(0);
    f->txtParecer->setPlainText("FEITO");
    f->optConcluido->setChecked(true);
    r.limpa();
    r.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    EXPECT_EQ(passos(), QStringList({"0:1:5:123:VER RAMAL", "1:2:123:0:FEITO"}));
    EXPECT_EQ(cor(0), QColor(255, 128, 128));

    // His concluded step: only the opinion may change, and it may be deleted.
    f->Grid_Click(0);
    f->lstSupervisoes->setCurrentRow(1);
    f->lstSupervisoes_Click();
    EXPECT_EQ(f->CmdAtualizar->text(), "&Atualizar");
    EXPECT_TRUE(f->txtParecer->isEnabled());
    EXPECT_FALSE(f->optEncaminhar->isEnabled());
    EXPECT_TRUE(f->cmdExcluir->isEnabled());
    EXPECT_EQ(f->txtParecer->toPlainText(), "FEITO");
    f->txtParecer->setPlainText("FEITO E CONFERIDO");
    f->CmdAtualizar_Click();
    EXPECT_EQ(passos(), QStringList({"0:1:5:123:VER RAMAL", "1:2:123:0:FEITO E CONFERIDO"}));
    f->Grid_Click(0);
    f->lstSupervisoes->setCurrentRow(1);
    f->lstSupervisoes_Click();
    r.limpa();
    r.responde(caixa::Yes);
    f->cmdExcluir_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("Deseja excluir a supervisão selecionada?")}));
    // Deleting clears the decision and the opinion but keeps the step row, which goes back to
    // pending under the same supervisor. JOAO's forward in step 0 is untouched.
    EXPECT_EQ(passos(), QStringList({"0:1:5:123:VER RAMAL", "1:0:123:0:"}));
    EXPECT_EQ(cor(0), QColor(Qt::white));
    EXPECT_EQ(auditorias(438), 1);

    // Another workstation decides the pending step meanwhile: this one is refused.
    f->cmdPesquisar_Click();
    f->Grid_Click(0);
    // The change comes after `Grid_Click`, so the screen still holds step 1 as pending when PEDRO
    // concludes. Run before the click, it would simply be loaded and there would be no clash.
    req().exec("UPDATE OS_SUPERVISAO SET situacao = 2, observacoes = 'OUTRA' WHERE indice = 1 AND num_os = 1");
    f->txtParecer->setPlainText("TARDE");
    f->optConcluido->setChecked(true);
    r.limpa();
    r.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    // The question about concluding and then the refusal.
    EXPECT_EQ(r.textos().size(), 2);
    EXPECT_EQ(passos(), QStringList({"0:1:5:123:VER RAMAL", "1:2:123:0:OUTRA"}));
    // The forward, the conclusion and the corrected opinion make 3; the refused attempt adds none.
    EXPECT_EQ(auditorias(437), 3);

    // The administrator may look at a pending row but not decide on it.
    req().exec("UPDATE OS_SUPERVISAO SET situacao = 0, observacoes = '' WHERE indice = 1 AND num_os = 1");
    abre("ADMINISTRADOR");
    // The administrator opens with no supervisor ticked, and a search without one is refused.
    marcaSupervisor("PEDRO");
    f->cmdPesquisar_Click();
    f->Grid_Click(0);
    EXPECT_FALSE(f->CmdAtualizar->isEnabled());
    EXPECT_FALSE(f->txtDadosOS->toPlainText().isEmpty());
}

// Checks that the decision and the requests it creates stand or fall together. The same two ticked
// types are tried three times: stopped by the supervisor, broken by a missing counter, and
// completed.
TEST_F(JanelaSupervisao, FollowUpTypesAreTickedCheckedAndCreatedInsideTheDecision)
{
    ordem(1);
    // Type 30 is still free (situation 0, no supervisor), while type 32 was already authorised by
    // member 7. The grid shows "-" for the first and "MARIA" for the second.
    insere(req(), "OS_RELACIONAMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                        {"tipo_requerimento", 30}, {"situacao", 0}, {"cod_supervisor_autorizacao", 0}});
    insere(req(), "OS_RELACIONAMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                        {"tipo_requerimento", 32}, {"situacao", 1}, {"cod_supervisor_autorizacao", 7}});
    caixa::Roteiro r;
    abre("JOAO SILVA");
    f->cmdPesquisar_Click();
    f->Grid_Click(0);
    ASSERT_EQ(f->GridOS->rowCount(), 2);
    EXPECT_EQ(f->GridOS->item(0, 1)->text(), "CONSERTO DE CALCADA");
    EXPECT_EQ(f->GridOS->item(0, 2)->text(), "-");
    EXPECT_EQ(f->GridOS->item(0, 3)->text(), "C");
    EXPECT_EQ(f->GridOS->item(1, 2)->text(), "MARIA");
    // A released type cannot be ticked.
    r.limpa();
    f->GridOS_Click(1, 0);
    EXPECT_EQ(r.textos(), QStringList({u8("Ordem de Serviço já liberada pelo supervisor MARIA!")}));
    EXPECT_EQ(f->GridOS->item(1, 0)->text(), "");
    f->GridOS_Click(0, 1); // not the tick column
    EXPECT_EQ(f->GridOS->item(0, 0)->text(), "");
    f->GridOS_Click(0, 0);
    EXPECT_EQ(f->GridOS->item(0, 0)->text(), "x");
    // A type added on screen.
    f->cmdAddReq_Click();
    EXPECT_TRUE(f->lstTipoRequerimentoAdd->isVisible());
    QListWidgetItem *religacao = f->lstTipoRequerimentoAdd->findItems("RELIGACAO", Qt::MatchExactly).value(0);
    // `value(0)` gives null when the name is not found, and the next lines would then select
    // nothing.
    ASSERT_TRUE(religacao);
    f->lstTipoRequerimentoAdd->setCurrentItem(religacao);
    // The same button has two roles: the first click opened the list, and this one adds the
    // selected type to the grid and hides the list again.
    f->cmdAddReq_Click();
    EXPECT_FALSE(f->lstTipoRequerimentoAdd->isVisible());
    ASSERT_EQ(f->GridOS->rowCount(), 3);
    // Types read from the table show "C" in this column and the one added on screen shows "S". The
    // difference is also stored: at the end type 31 has situation 2, where the others have 1.
    EXPECT_EQ(f->GridOS->item(2, 3)->text(), "S");
    f->GridOS_Click(2, 0);

    // Collects in one list the values a decision can change: requests, request counter, protocols,
    // steps, the sum of the follow-up situations and the audit rows. Comparing it with `antes`
    // shows that a failed attempt left none of these changed.
    auto retrato = [&] {
        return QStringList{req().scalar("SELECT COUNT(*) FROM Requerimento").toString(),
                           req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toString(),
                           req().scalar("SELECT COUNT(*) FROM Protocolo").toString(),
                           passos().join(","),
                           req().scalar("SELECT SUM(situacao) FROM OS_RELACIONAMENTO").toString(),
                           contas().scalar("SELECT COUNT(*) FROM auditoria").toString()};
    };
    const QStringList antes = retrato();
    // `limpa` comes before the answers are queued, and the texts then belong to this attempt
    // alone. The type ticks are not set here; they have to survive from the earlier clicks.
    auto decide = [&](QList<int> respostas) {
        f->txtParecer->setPlainText("EMITIR");
        f->chkPermanecer->setChecked(true);
        r.limpa();
        for (int x : respostas)
            r.responde(x);
        f->CmdAtualizar_Click();
    };
    // A like open request at the address: the supervisor stops.
    insere(req(), "Requerimento", {{"Num_requerimento", 900}, {"Data_ref_requerimento", "202403"},
                                   {"tipo_requerimento", 30}, {"situacao", 1}, {"end_servico", 8},
                                   {"end_num_servico", 15}, {"end_compl_servico", ""},
                                   {"nome_requerente", "PEDRO"}, {"data_requerimento", dia(2, 3, 2024)}});
    // The first Yes gets past the opening question and the No answers the warning about request
    // 900, which has the same type 30 and the same address, street 8 number 15. `mid(1)` skips the
    // first text.
    decide({caixa::Yes, caixa::No});
    EXPECT_EQ(r.textos().mid(1), QStringList({u8("Atenção...! Existe um mesmo requerimento efetuado (à pagar) por "
                                                 "PEDRO no dia 02/03/2024. Deseja prosseguir?"),
                                              "Processo interrompido!"}));
    // Removed before the comparison because `antes` was taken without it.
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 900");
    EXPECT_EQ(retrato(), antes);
    // The second follow-up fails (its protocol counter is gone): nothing stays.
    req().exec("DELETE FROM UltNum_Protocolo");
    // Type 30 issues no protocol and gets through; type 31 needs the counter and fails. An
    // unchanged snapshot therefore means that the request already created for type 30 was undone
    // and the request counter is back at 500.
    decide({caixa::Yes, caixa::Yes});
    EXPECT_EQ(r.ultima().texto, u8("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
    EXPECT_EQ(retrato(), antes);
    // The ticks stay after the failure, so the supervisor can try again without choosing the types
    // anew.
    EXPECT_EQ(f->GridOS->item(0, 0)->text(), "x");
    // Both created, consecutive, a protocol only for the type that issues one.
    insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 70}});
    decide({caixa::Yes, caixa::Yes});
    QStringList novos;
    for (const db::Row &n : req().query("SELECT num_requerimento, data_ref_requerimento, tipo_requerimento, "
                                        "Num_Protocolo FROM Requerimento WHERE num_requerimento > 500 "
                                        "ORDER BY num_requerimento"))
        novos << QString("%1/%2:%3:%4")
                     .arg(n.integer("num_requerimento"))
                     .arg(n.text("data_ref_requerimento"))
                     .arg(n.integer("tipo_requerimento"))
                     .arg(n.integer("Num_Protocolo"));
    // Type 30 takes 501 with protocol 0, and type 31 takes 502 with protocol 71, one above the 70
    // in the counter.
    EXPECT_EQ(novos, QStringList({"501/202403:30:0", "502/202403:31:71"}));
    // Keeping the order records situation 3 on step 0 and opens a new pending step 1 for the same
    // supervisor, 5.
    EXPECT_EQ(passos(), QStringList({"0:3:5:0:EMITIR", "1:0:5:0:"}));
    QStringList relacoes;
    for (const db::Row &x : req().query("SELECT tipo_requerimento, situacao, cod_supervisor_autorizacao "
                                        "FROM OS_RELACIONAMENTO ORDER BY tipo_requerimento"))
        relacoes << QString("%1:%2:%3").arg(x.integer("tipo_requerimento")).arg(x.integer("situacao"))
                        .arg(x.integer("cod_supervisor_autorizacao"));
    EXPECT_EQ(relacoes, QStringList({"30:1:5", "31:2:5", "32:1:7"}));
    // Read again, the authorised types name their supervisor.
    f->Grid_Click(0);
    EXPECT_EQ(f->GridOS->item(0, 2)->text(), "JOAO SILVA");
}

// Tries the change first with no order chosen, then on an order that has a newer one for its
// request, then on one that is the latest. Just the last may touch the tables.
TEST_F(JanelaSupervisao, TheSituationChangeAppliesOnlyToTheLatestOrder)
{
    LeGrava_ControleTelas(true, "REQUERIMENTO", "CONTROLE", 57, "SIM");
    ordem(1, {{"natureza", "VISTORIA DE LIGACAO"}});
    ordem(2);
    // Order 50 belongs to request 2 and is newer than order 2, which makes order 2 no longer the
    // latest. It has no step and so does not appear in the list, which keeps two rows.
    insere(req(), "OS", {{"num_os", 50}, {"ano_os", 2024}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "0"},
                         {"num_requerimento", 2}, {"data_ref_requerimento", "202403"}, {"natureza", "CONSERTO"},
                         {"data_os_emissao", dia(2, 3, 2024)}});
    caixa::Roteiro r;
    abre("JOAO SILVA");
    f->CmdAlterSit_Click();
    EXPECT_EQ(r.textos(), QStringList({"Nenhuma OS selecionada!"}));
    f->cmdPesquisar_Click();
    ASSERT_EQ(numeros().size(), 2);
    f->Grid_Click(1);
    EXPECT_TRUE(f->CmdMudaSitOS->isEnabled());
    f->CmdMudaSitOS_Click();
    EXPECT_TRUE(f->Frame_alterarSitOS->isVisible());
    f->Option1->setChecked(true);
    r.limpa();
    f->CmdAlterSit_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("Alteração não permitida! OS não é a ultima gerada pelo requerimento!")}));
    // The refusal must leave the step of order 2 in place.
    EXPECT_EQ(passos(2).size(), 1);
    // The inspection back to its initial situation: request 95, steps gone, off the list.
    f->Grid_Click(0);
    r.limpa();
    r.responde(caixa::Yes);
    f->CmdAlterSit_Click();
    EXPECT_EQ(r.textos().value(0), u8("Confirma alteração da situação da O.S 000001.2024-3?"));
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 1").toInt(), 95);
    EXPECT_TRUE(passos(1).isEmpty());
    EXPECT_EQ(auditorias(477), 1);
    EXPECT_FALSE(f->Frame_alterarSitOS->isVisible());
    EXPECT_EQ(numeros(), QStringList({"000002.2024-3"}));
}

// Shows that a double click acts on a concluded row waiting to be closed and on a Yes, and that
// the order number reaches the registered windows in the form each one gets.
TEST_F(JanelaSupervisao, APinkRowIsHandedToTheClosingWindow)
{
    ordem(1);
    ordem(3, {}, {{"situacao", 2}});
    QStringList baixas;
    registraAcaoValor("FrmOS_Baixa", [&](const QString &v) { baixas << v; });
    caixa::Roteiro r;
    abre("JOAO SILVA");
    f->cmdPesquisar_Click();
    ASSERT_EQ(numeros(), QStringList({"000001.2024-3", "000003.2024-3"}));
    // Row 0 is pending, so the double click asks nothing and hands nothing over.
    f->Grid_DblClick(0);
    EXPECT_EQ(r.quantas(), 0);
    r.responde(caixa::No);
    f->Grid_DblClick(1);
    EXPECT_TRUE(baixas.isEmpty());
    r.responde(caixa::Yes);
    f->Grid_DblClick(1);
    // Index 1 is the question of the second double click on the row: the texts were not cleared
    // between the two, and the white row added none.
    EXPECT_EQ(r.textos().value(1), "Deseja baixar a O.S selecionada?");
    // Order 3 travels as six digits of number, the year and the check digit, joined: 000003 2024
    // 3.
    EXPECT_EQ(baixas, QStringList({"00000320243"}));
    // The seams hand the order to the windows that register them.
    QStringList resultados, listagens;
    registraAcaoValores("FrmSupervisao_OS.ResultadoOS",
                        [&](const QStringList &v, QWidget *) { resultados << v.mid(0, 3).join("|"); });
    registraAcao("FrmOs_Listagem", [&] { listagens << "x"; });
    f->Grid_Click(1);
    // The real buttons are clicked here, so the test also needs them enabled and connected; Qt
    // ignores `click` on a disabled button.
    f->cmdResultadoOS->click();
    f->cmdListagem->click();
    EXPECT_EQ(resultados, QStringList({"3|2024|3"}));
    EXPECT_EQ(listagens.size(), 1);
}

// Runs the menu action twice and counts the visible windows, since the second call has to bring
// back the open screen instead of adding one.
TEST_F(JanelaSupervisao, TheMenuEntryOpensOneScreen)
{
    orders::Registra();
    caixa::Roteiro r;
    // Set by hand because the action opens the window, not `abre`. The name comes without padding
    // or suffix here and must still be recognised.
    estado().DadosOperador = "JOAO SILVA";
    ASSERT_TRUE(executaAcao("mnuSupervisaoOS"));
    ASSERT_TRUE(executaAcao("mnuSupervisaoOS"));
    QList<QWidget *> telas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmSupervisao_OS" && w->isVisible())
            telas << w;
    ASSERT_EQ(telas.size(), 1);
    // Handed to the fixture so that TearDown closes this window too.
    f = static_cast<FrmSupervisao_OS *>(telas.front());
    EXPECT_EQ(f->PanelSupervisor->text(), "JOAO SILVA");
}

// The data panel's text, caption and colour.
class PainelSupervisao : public JanelaSupervisao {};

// Compares the panel text piece by piece as rows are added, so each block is seen to appear
// because of its own table. Lines are separated by "\r", which the expected strings must repeat
// exactly.
TEST_F(PainelSupervisao, TheTextFollowsTheOrderTeamInspectionTechnicalDataAndExamination)
{
    ordem(1, {{"Situacao", "4"}, {"PorEquipeMembro", "M"}, {"num_hidrometro", "A12"}, {"Diametro_Hidr", " 3/4 "},
              {"leitura_hidrometro", 120}, {"Observacao", u8("VAZAMENTO (ATUALIZAÇÃO DE DADOS TÉCNICOS)")}});
    req().exec("DELETE FROM OS_EQUIPE");
    // Loads the order again on each call, so the changes made by SQL between calls are seen. The
    // result of the load is dereferenced at once, so order 1 must exist.
    auto painel = [&](int tab = 2) {
        return supervisao::DadosOSSupervisao(req(), *supervisao::CarregaOSSupervisao(req(), 1, 2024), tab);
    };
    // No team rows: told, and the executor part left out.
    supervisao::PainelOS p = painel();
    EXPECT_TRUE(p.semEquipe);
    // Codes are padded and texts trimmed: connection 77 becomes 00077 and " 3/4 " loses its
    // blanks. With no team there is no EXECUTOR part after the situation.
    EXPECT_EQ(p.texto, u8("DADOS GERAIS\r  REQUERENTE: ANA    CÓD. LIGAÇÃO: 00077    REQUERIMENTO: 000001.032024-1\r"
                          "  SITUAÇÃO:   O.S INDEFERIDA  HIDRÔMETRO: A12  3/4  LEITURA: 120\r"
                          "  OBSERVAÇÃO: VAZAMENTO (ATUALIZAÇÃO DE DADOS TÉCNICOS)"));
    // The caption joins the verdict of the order, situation 4, with the remark in parentheses
    // taken from the end of the observation.
    EXPECT_EQ(p.legenda, u8("Dados da Ordem de Serviço - O.S INDEFERIDA (ATUALIZAÇÃO DE DADOS TÉCNICOS)"));
    EXPECT_EQ(p.cor, QColor(255, 0, 255));

    insere(req(), "OS_EQUIPE", {{"num_os", 1}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 7},
                                {"cod_membro_exec", 7}});
    // The three possible answers meet three marks in the row below. Resp01 is marked "N" and is
    // left out, Resp02 is marked "X" and gives "CAVALETE: QUEBRADO", and Resp03 is marked too but
    // has no text to show.
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 1}, {"Pergunta", "CAVALETE "}, {"Resp01", "SIM"},
                                     {"Resp02", "QUEBRADO"}, {"Resp03", ""}, {"TipoResp01", 1}, {"TipoResp02", 2},
                                     {"OrdemExibicao", 1}});
    insere(req(), "OS_Adicional08", {{"num_os", 1}, {"ano_os", 2024}, {"cod_CadVistoria", 1}, {"resp01", "N"},
                                     {"resp02", "X"}, {"resp03", "X"}});
    insere(contas(), "MaterialRedeRamal", {{"codigo", 4}, {"descricao", "pvc"}});
    // Stored codes and their words in the panel: side "I" gives IMPAR, material 4 gives PVC in
    // capitals, paving 2 gives BLOQUETE, conservation 2 gives RUIM and reference "D" gives
    // DIREITO. The length "1234.5" is written "1.234,50 m".
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 77}, {"lado_rede_agua", "I"}, {"Loc_Rede_Agua", 4}, {"extensao_rede_agua", "1234.5"},
            {"Cod_RedeMat_Agua", 4}, {"pavimentacao_rede_agua", 2}, {"conservacao_ramal_esgoto", 2},
            {"ref_ramal_esgoto", "D"}});
    // `economias` is five groups of three digits, 001 000 002 000 000. Groups that are zero are
    // skipped, which leaves DOM(1) from the first and IND(2) from the third. Zero people is shown
    // as a blank, not as 0.
    insere(req(), "OS_Adicional01", {{"num_os", 1}, {"ano_os", 2024}, {"HidrLacrado", "N"}, {"TesteUtilizado", 0},
                                     {"ConseguiuContatarVaz", "X"}, {"economias", "001000002000000"},
                                     {"NumPessoas", 0}, {"tempoMoradia", " 2 ANOS "}});
    p = painel();
    EXPECT_FALSE(p.semEquipe);
    EXPECT_TRUE(p.texto.contains(u8("O.S INDEFERIDA  EXECUTOR: MARIA\r  HIDRÔMETRO"))) << p.texto.toStdString();
    EXPECT_TRUE(p.texto.contains(u8("\r\rPERGUNTAS DE VISTORIA\r  CAVALETE: QUEBRADO\r\rDADOS TÉCNICOS\r")))
        << p.texto.toStdString();
    EXPECT_FALSE(p.texto.contains("CAVALETE: SIM"));
    EXPECT_TRUE(p.texto.contains(u8("   DADOS DA REDE\r     LADO: IMPAR  REFERÊNCIA: PVC  DISTÂNCIA: 1.234,50 m"
                                    "  MATERIAL: PVC\r     PAV. REDE ÁGUA: BLOQUETE\r   DADOS DO RAMAL\r")))
        << p.texto.toStdString();
    EXPECT_TRUE(p.texto.contains(u8("  LOCALIZAÇÃO: DIREITO  MATERIAL: \r     CONSER. RAMAL ESGOTO: RUIM\r ---")))
        << p.texto.toStdString();
    EXPECT_TRUE(p.texto.contains(u8("\r\rEXAME PREDIAL\r  HIDRÔMETRO LACRADO: NÃO")));
    EXPECT_TRUE(p.texto.contains(u8("USU DECL CONSER VAZ: SIM") + QString(14, ' ') + "ECONOMIAS:DOM(1) IND(2)\r" +
                                 u8("  NÚMERO DE PESSOAS: ") + QString(21, ' ') + "TEMPO DE MORADIA: 2 ANOS"))
        << p.texto.toStdString();
    // Without the technical-data table, or for an unconnected request, no technical data.
    EXPECT_FALSE(painel(1).texto.contains(u8("\rDADOS TÉCNICOS\r")));
    // A connection code of 0 means the request is not connected, so both the technical data and
    // the code itself leave the text, although the technical row is still stored.
    req().exec("UPDATE Requerimento SET cod_ligacao = 0");
    EXPECT_FALSE(painel().texto.contains(u8("\rDADOS TÉCNICOS\r")));
    EXPECT_FALSE(painel().texto.contains(u8("CÓD. LIGAÇÃO")));

    // The verdict names the frame and its colour.
    struct Caso {
        const char *situacao, *legenda;
        QColor cor;
    };
    // Situations 1, 3 and 5 share the green and 2 is red. Situation 0 has no verdict yet: nothing
    // is added to the title and the colour is black.
    const Caso casos[] = {{"1", " - O.S REALIZADA", QColor(0, 128, 0)}, {"2", " - O.S CANCELADA", QColor(255, 0, 0)},
                          {"3", " - O.S DEFERIDA", QColor(0, 128, 0)}, {"5", " - O.S CONCLUÍDA", QColor(0, 128, 0)},
                          {"0", "", QColor(Qt::black)}};
    req().exec("UPDATE OS SET Observacao = '(AGENTE SOLICITOU RETORNO)'");
    for (const Caso &c : casos) {
        req().exec("UPDATE OS SET situacao = ?", {QString(c.situacao)});
        p = painel();
        EXPECT_EQ(p.legenda, u8("Dados da Ordem de Serviço") + QString::fromUtf8(c.legenda) +
                                 " (AGENTE SOLICITOU RETORNO)") << c.situacao;
        EXPECT_EQ(p.cor, c.cor) << c.situacao;
    }
}

// Decides the same inspection twice, first with its request not released and then released, to
// separate what the decision records from what the issue of the order adds.
TEST_F(JanelaSupervisao, AnInspectionsDecisionMayIssueItsRequestsOrderAndHandItToClosing)
{
    // The part of the nature after "VISTORIA 01/01: " is what the issued order must carry as its
    // own nature, "CONSERTO DE CALCADA".
    ordem(1, {{"natureza", "VISTORIA 01/01: CONSERTO DE CALCADA"}}, {},
          {{"tipo_requerimento", 30}, {"OSconfirmada", "S"}, {"situacao", 96}});
    req().exec("DELETE FROM UltNum_OrdemServico");
    insere(req(), "UltNum_OrdemServico", {{"indice", 1}, {"num_os", 0}});
    QStringList baixas;
    registraAcaoValor("FrmOS_Baixa", [&](const QString &v) { baixas << v; });
    caixa::Roteiro r;
    abre("JOAO SILVA");
    // The answers are given in the order the boxes come up: conclude, issue the order, then
    // whatever follows the result.
    auto decide = [&](QList<int> respostas) {
        f->cmdPesquisar_Click();
        f->Grid_Click(0);
        EXPECT_TRUE(f->chkGerarPedidoLigacao->isVisible());
        f->chkGerarPedidoLigacao->setChecked(true);
        f->txtParecer->setPlainText("LIBERADO");
        f->optConcluido->setChecked(true);
        r.limpa();
        for (int x : respostas)
            r.responde(x);
        f->CmdAtualizar_Click();
    };
    // Not released for issue: the decision stays, no order, the supervisor is told.
    req().exec("UPDATE Requerimento SET OSconfirmada = 'N'");
    decide({caixa::Yes, caixa::Yes});
    // The third box, after the two questions. The order count and the request's situation 96 below
    // confirm that nothing was issued.
    EXPECT_EQ(r.textos().value(2), u8("Nenhuma O.S foi gerada! O requerimento não foi alterado."));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento").toInt(), 96);
    // Released: the order, the success box, no print, handed to closing.
    req().exec("UPDATE Requerimento SET OSconfirmada = 'S'");
    // The first pass concluded the step, so it is set back to pending for the same order to be
    // decided again.
    req().exec("UPDATE OS_SUPERVISAO SET situacao = 0, observacoes = ''");
    // In order: conclude, issue, close the success box, do not print, hand over to closing.
    decide({caixa::Yes, caixa::Yes, caixa::OK, caixa::No, caixa::Yes});
    // The check digit is calculated and not written out, and `numero.right(1)` takes it again for
    // the joined form that the closing window receives.
    const QString numero = QString("000003.2024-%1").arg(Calcula_DVOS(3, 2024));
    EXPECT_EQ(r.textos().mid(2), QStringList({u8("O.S gerada com sucesso!\nNúmero: ") + numero,
                                              "Deseja imprimir a O.S " + numero + "?",
                                              "Deseja baixar a O.S " + numero + "?"}));
    EXPECT_EQ(baixas, QStringList({QString("000003") + "2024" + numero.right(1)}));
    EXPECT_EQ(req().scalar("SELECT natureza FROM OS WHERE num_os = 3").toString().trimmed(), "CONSERTO DE CALCADA");
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento").toInt(), 3);
}

// The request is cancelled on another workstation while "Deseja gerar O.S de
// pedido de ligação...?" waits, and the supervisor answers Yes: the issue
// finds it cancelled under its hold, issues nothing and leaves it at 7.
TEST_F(JanelaSupervisao, ARequestCancelledWhileTheIssueQuestionWaitsGetsNoOrder)
{
    ordem(1, {{"natureza", "VISTORIA 01/01: CONSERTO DE CALCADA"}}, {},
          {{"tipo_requerimento", 30}, {"OSconfirmada", "S"}, {"situacao", 96}});
    req().exec("DELETE FROM UltNum_OrdemServico");
    insere(req(), "UltNum_OrdemServico", {{"indice", 1}, {"num_os", 0}});
    // A separate connection, so the cancellation comes from another session and not from the one
    // the screen works in.
    SegundaEstacao b(params);
    caixa::Roteiro r;
    // Runs as a box comes up, which places the cancellation after the screen offered to issue the
    // order and before it acts on the Yes. An update made before the click would not reach that
    // moment.
    r.aoMostrar([&](const caixa::Registro &x) {
        if (x.texto.startsWith(u8("Deseja gerar O.S de pedido de ligação")))
            b.req().exec("UPDATE Requerimento SET situacao = 7");
    });
    abre("JOAO SILVA");
    f->cmdPesquisar_Click();
    f->Grid_Click(0);
    f->chkGerarPedidoLigacao->setChecked(true);
    f->txtParecer->setPlainText("LIBERADO");
    f->optConcluido->setChecked(true);
    r.limpa();
    r.responde(caixa::Yes).responde(caixa::Yes).responde(caixa::OK);
    f->CmdAtualizar_Click();
    EXPECT_EQ(r.textos().value(2), u8("O requerimento 000001.03/2024 foi alterado em outra estação: agora está "
                                      "cancelado. Nada foi feito."))
        << r.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento").toInt(), 7);
    // The counter is still 0, so the refused issue did not use up an order number.
    EXPECT_EQ(req().scalar("SELECT num_os FROM UltNum_OrdemServico").toInt(), 0);
}

// Types one character too many into each box and expects the last one to be dropped, so a search
// text cannot be longer than the column it is compared with.
TEST_F(JanelaSupervisao, SearchBoxesStopAtWhatTheFieldsTheySearchHold)
{
    caixa::Roteiro r;
    abre("JOAO SILVA");
    struct Caso {
        QLineEdit *caixa;
        QString digitado, esperado;
    };
    // The order number keeps 13 characters, "000012.2024-3", so a second check digit is refused;
    // the address keeps 44 of 45, the service 50 of 51 and the sector 10 of 11.
    const Caso casos[] = {
        {f->txtBusca_os, "000012.2024-34", "000012.2024-3"},
        {f->txtBusca_endereco, QString(45, 'R'), QString(44, 'R')},
        {f->txtBusca_servico, QString(51, 'S'), QString(50, 'S')},
        {f->txtBusca_setor, "01234567890", "0123456789"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caixa->objectName().toStdString());
        // A disabled box takes no key presses, and the quick filter was not opened in this test.
        c.caixa->setEnabled(true);
        c.caixa->clear();
        QTest::keyClicks(c.caixa, c.digitado);
        EXPECT_EQ(c.caixa->text(), c.esperado);
    }
}

// A recorded step open on this screen while another workstation changes it:
// rewriting it from the screen is refused, the step stays as the other left
// it and the screen reloads.
TEST_F(JanelaSupervisao, ARecordedStepChangedElsewhereIsNotRewrittenFromAStaleScreen)
{
    caixa::Roteiro r;
    ASSERT_NO_FATAL_FAILURE(passoConcluidoAberto(r));
    ASSERT_EQ(f->CmdAtualizar->text(), "&Atualizar");
    SegundaEstacao outra(params);
    // Changes the opinion and leaves the situation at 2, so the refusal has to come from comparing
    // the content of the step, not just its state.
    outra.req().exec("UPDATE OS_SUPERVISAO SET observacoes = 'CONFERIDO NA OUTRA' WHERE indice = 0 AND num_os = 1");
    f->txtParecer->setPlainText("FEITO E REVISTO");
    r.limpa();
    r.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    // The expected text is taken from the exception itself, so the test follows the reason,
    // changed elsewhere, and not a copy of the wording.
    EXPECT_EQ(r.textos(), QStringList({u8("Deseja concluir o processo de supervisão para a O.S 000001.2024-3?"),
                                       db::Desatualizado(db::Desatualizado::Motivo::Alterado).texto()}));
    EXPECT_EQ(passos(), QStringList({"0:2:123:0:CONFERIDO NA OUTRA"}));
    // The one row is the conclusion recorded by the helper; the refused rewrite was not audited.
    EXPECT_EQ(auditorias(437), 1);

    // Reloaded, the same change goes through.
    f->lstSupervisoes->setCurrentRow(0);
    f->lstSupervisoes_Click();
    EXPECT_EQ(f->txtParecer->toPlainText(), "CONFERIDO NA OUTRA");
    // This time the screen holds the step as stored now, so the very change refused above is
    // accepted and the count rises to 2.
    f->txtParecer->setPlainText("FEITO E REVISTO");
    r.limpa();
    r.responde(caixa::Yes);
    f->CmdAtualizar_Click();
    EXPECT_EQ(passos(), QStringList({"0:2:123:0:FEITO E REVISTO"}));
    EXPECT_EQ(auditorias(437), 2);
}

// A recorded step open on this screen while another workstation changes or
// removes it: the delete is refused (changed elsewhere, or not found), the
// step and the order's other steps stay as the other left them, nothing is
// audited, and the screen reloads.
TEST_F(JanelaSupervisao, ARecordedStepChangedOrRemovedElsewhereIsNotDeletedFromAStaleScreen)
{
    struct Caso {
        const char *nome, *outra;
        QStringList passos;
        db::Desatualizado::Motivo motivo;
    };
    // Both commands hit step 0 of order 1, which the screen has open. One leaves the step with
    // another opinion and the other leaves none, so the two reasons for the refusal can be told
    // apart.
    const Caso casos[] = {
        {"changed", "UPDATE OS_SUPERVISAO SET observacoes = 'CONFERIDO NA OUTRA' WHERE indice = 0 AND num_os = 1",
         {"0:2:123:0:CONFERIDO NA OUTRA"}, db::Desatualizado::Motivo::Alterado},
        {"removed", "DELETE FROM OS_SUPERVISAO WHERE indice = 0 AND num_os = 1", {},
         db::Desatualizado::Motivo::Removido},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The helper inserts order 1 again in the second case, so the rows of the first must go.
        // The audit table is emptied as well because the counts below are absolute.
        req().exec("DELETE FROM OS_SUPERVISAO");
        req().exec("DELETE FROM OS_EQUIPE");
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        contas().exec("DELETE FROM auditoria");
        caixa::Roteiro r;
        ASSERT_NO_FATAL_FAILURE(passoConcluidoAberto(r));
        ASSERT_TRUE(f->cmdExcluir->isEnabled());
        {
            // The inner block ends the second station's connection before the screen's delete
            // runs.
            SegundaEstacao outra(params);
            outra.req().exec(c.outra);
        }
        r.limpa();
        r.responde(caixa::Yes);
        f->cmdExcluir_Click();
        EXPECT_EQ(r.textos(), QStringList({u8("Deseja excluir a supervisão selecionada?"),
                                           db::Desatualizado(c.motivo).texto()}));
        EXPECT_EQ(passos(), c.passos);
        EXPECT_EQ(auditorias(438), 0);
        // After a removal there is no step left to choose again, so the retry applies just to the
        // changed one.
        if (c.motivo != db::Desatualizado::Motivo::Alterado)
            continue;
        // Chosen again as stored now, the delete goes through.
        f->lstSupervisoes->setCurrentRow(0);
        f->lstSupervisoes_Click();
        EXPECT_EQ(f->txtParecer->toPlainText(), "CONFERIDO NA OUTRA");
        r.limpa();
        r.responde(caixa::Yes);
        f->cmdExcluir_Click();
        EXPECT_EQ(r.textos(), QStringList({u8("Deseja excluir a supervisão selecionada?")}));
        // The accepted delete returns the step to pending with an empty opinion, still PEDRO's,
        // and the row itself remains.
        EXPECT_EQ(passos(), QStringList({"0:0:123:0:"}));
        EXPECT_EQ(auditorias(438), 1);
    }
}
