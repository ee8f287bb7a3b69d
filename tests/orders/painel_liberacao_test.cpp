/*
 * Drives the monitoring panel's liberation, numbering, printing, collector sends and listing
 * against the test databases, checking what must come out as well as what must stay untouched.
 * Window tests seed requests and orders, call abreCarregado so the grid takes them in, then make a
 * row current or mark column 0 with x and call the panel or click its button. Records seeded after
 * the load reach the database but not the grid, and some cases rely on that gap. A caixa::Roteiro
 * created before the action answers the message boxes and records their texts in order. Numbering,
 * template choice and listing header are also checked by direct calls, and two tests run a second
 * connection in a thread that holds locks.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/issue/impressao_os.h"
#include "orders/painel_janela_teste.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/impressao_painel.h"
#include "orders/panel/listagem_painel.h"
#include "orders/panel/numeracao_painel.h"
#include "harness/chave_os.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <thread>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

// A liberation from the grid: the row's request, what the clerk answers,
// and what must come out of it.
struct CasoLiberacaoPainel {
    // Also becomes the test's name suffix, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char *nome;
    // Fields given here are laid over the defaults of pedido; an empty set keeps the plain due
    // request.
    Campos requerimento;     // over a due request in state 0 of the panel's type
    bool contaAberta = false;
    int resposta = 0;        // answer to the open-bill question (0: none asked)
    int contador = 150;      // UltNum_OrdemServico
    QList<int> tomadas;      // numbers of 2024 already taken (by other requests)
    QStringList caixas;      // boxes shown, in order
    bool falha = false;      // vFalhaProcesso
    int numeroOS = 0;        // the order created (0: none)
    // Equals numeroOS when an order is created; otherwise the counter must still stand at its
    // starting value.
    int contadorFinal = 150;
};

// GoogleTest finds this overload by the parameter's type and shows the case name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const CasoLiberacaoPainel &c, std::ostream *os) { *os << c.nome; }

// Compared whole with the recorded box, so the line break and the accents count. The same text
// also serves as the trigger for the change made from another workstation while the question is
// open.
const QString kPerguntaConta = u8("Atenção!!!\r\nExiste(m) conta(s) em aberto para este requerimento. Deseja "
                                  "prosseguir com a liberação da OS?");
const QString kForaAgenda = u8("Atenção...! O(s) Requerimento(s) selecionado(s) não está(ão) no prazo para a "
                               "impressão de acordo com a data de agendamento da OS. Verifique...!");

// Joins the panel fixture with the case table: SetUp leaves the counter at 150 for each case, and
// the test body then puts the case's own counter in place.
class CasosLiberacaoPainel : public LiberacaoJanelaPainel,
                             public ::testing::WithParamInterface<CasoLiberacaoPainel> {};

} // namespace

// Seeds the case, loads the grid, releases request 1 through its row and compares the boxes, the
// failure flag, the counter, the stored order and what the row shows. The seeding has to come
// before abreCarregado, since the row's state is set when the grid is loaded.
TEST_P(CasosLiberacaoPainel, LiberatesTheCurrentRowOrRefusesIt)
{
    const CasoLiberacaoPainel &c = GetParam();
    req().exec("UPDATE UltNum_OrdemServico SET num_os = ? WHERE indice = 1", {c.contador});
    // Taken numbers go to requests from 50 up, so ordensDe(1) can only return an order that the
    // release itself created.
    qint32 outro = 50;
    for (int n : c.tomadas) {
        requerimento(outro, 3, antes(3), {{"data_agendamentoOS", antes(1)}});
        // The request number moves on after use: with 151 and 152 taken, request 50 gets order 151
        // and request 51 gets order 152.
        os(outro++, n, "3", "OUTRA");
    }
    pedido(1, c.requerimento);
    if (c.contaAberta)
        contaAberta(1);
    abreCarregado();
    // Besides finding the row, linhaDe makes it current, and Libera_NumeraOS works on the current
    // row. It returns -1 when the request is not in the grid, hence the check before going on.
    const int r = linhaDe(1);
    ASSERT_GE(r, kPrimeiraLinha);
    // Has to exist before the release, because it both supplies the answer and records the boxes.
    caixa::Roteiro roteiro;
    if (c.resposta)
        roteiro.responde(c.resposta);
    f->Libera_NumeraOS();

    EXPECT_EQ(roteiro.textos(), c.caixas);
    EXPECT_EQ(f->vFalhaProcesso, c.falha);
    EXPECT_EQ(contador(), c.contadorFinal);
    if (c.numeroOS) {
        EXPECT_EQ(ordensDe(1), QList<int>{c.numeroOS});
        // The check digit is read back from the stored order rather than computed here, so the
        // cell is compared with what was saved. Order 151 shows as 000151.2024- followed by that
        // digit.
        const int dv = req().scalar("SELECT dv_os FROM OS WHERE num_os = ?", {c.numeroOS}).toInt();
        EXPECT_EQ(f->modeloGrade->celula(r, 5), zeros(c.numeroOS, 6) + ".2024-" + QString::number(dv));
        EXPECT_EQ(f->modeloGrade->linhaDados(r).estado, EstadoLinha::Liberada);
        EXPECT_EQ(situacaoDe(1), 3);
        EXPECT_EQ(f->lblOSliberadas->text(), "OS liberadas: 1");
    } else {
        EXPECT_EQ(f->modeloGrade->celula(r, 5), "");
        EXPECT_TRUE(ordensDe(1).isEmpty() || c.requerimento.empty());
    }
}

// An open bill raises the question unless the request is in situation 1 with the manager's release
// in its remarks. Tomorrow's schedule or a null one is refused, while the zero date counts as due.
// When the year's highest order is not above the counter, the next number is the counter plus one:
// 150 gives 151. When it is above, numbering resumes two past it: counter 120 with 150 taken gives
// 152, and counter 150 with 152 taken gives 154.
INSTANTIATE_TEST_SUITE_P(
    Painel, CasosLiberacaoPainel,
    ::testing::Values(
        CasoLiberacaoPainel{"due_request_liberated", {}, false, 0, 150, {}, {}, false, 151, 151},
        CasoLiberacaoPainel{"open_bill_asked_yes", {}, true, caixa::Yes, 150, {}, {kPerguntaConta}, false, 151, 151},
        CasoLiberacaoPainel{"open_bill_asked_no", {}, true, caixa::No, 150, {}, {kPerguntaConta}, false, 0, 150},
        CasoLiberacaoPainel{"liberated_by_hand_not_asked",
                            {{"situacao", 1}, {"observacaoReq", u8("* Liberação da OS pelo gerente")}},
                            true, 0, 150, {}, {}, false, 151, 151},
        CasoLiberacaoPainel{"schedule_tomorrow",
                            {{"data_agendamentoOS", agoraPainel().addDays(1)}}, false, 0, 150, {}, {kForaAgenda},
                            true, 0, 150},
        CasoLiberacaoPainel{"schedule_null", {{"data_agendamentoOS", QVariant(QMetaType(QMetaType::QDateTime))}},
                            false, 0, 150, {}, {kForaAgenda}, true, 0, 150},
        CasoLiberacaoPainel{"schedule_zero_date_is_due", {{"data_agendamentoOS", kDataZeroServidor}}, false, 0, 150,
                            {}, {}, false, 151, 151},
        CasoLiberacaoPainel{"counter_behind_the_year", {}, false, 0, 120, {150}, {}, false, 152, 152},
        CasoLiberacaoPainel{"counter_at_the_year", {}, false, 0, 150, {150}, {}, false, 151, 151},
        CasoLiberacaoPainel{"taken_numbers_above_the_counter", {}, false, 0, 150, {151, 152}, {}, false, 154, 154},
        CasoLiberacaoPainel{"not_confirmed_fails", {{"OSconfirmada", "N"}}, false, 0, 150, {}, {}, true, 0, 150}),
    [](const auto &i) { return std::string(i.param.nome); });

// Two ways of meeting an order that already exists. Request 1's row was loaded without one, so
// only the database knows, and the release passes over it silently; request 2's row was released
// from this grid, so a second attempt is answered with a box.
TEST_F(LiberacaoJanelaPainel, OpenWorkOrderOrLiberatedRowIsPassedOver)
{
    pedido(1);
    pedido(2);
    abreCarregado();
    // Another path gave request 1 an open order after the grid was loaded.
    os(1, 90, "0", "CONSERTO DE RAMAL");
    caixa::Roteiro roteiro;
    // Called for its side effect of making the row current; the returned row number is not needed.
    linhaDe(1);
    f->Libera_NumeraOS();
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_FALSE(f->vFalhaProcesso);
    EXPECT_EQ(ordensDe(1), QList<int>{90});
    // No number may be drawn for a request that is passed over, or the sequence would get a gap.
    EXPECT_EQ(contador(), 150);

    linhaDe(2);
    f->Libera_NumeraOS();
    ASSERT_EQ(ordensDe(2), QList<int>{151});
    // The same row is still current, now holding order 151, so this call must neither create a
    // second order nor move the counter.
    f->Libera_NumeraOS();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Ordem de serviço já liberada.Verifique!")});
    EXPECT_EQ(ordensDe(2), QList<int>{151});
}

// Contrasts a refusal, which raises vFalhaProcesso, with a release that finds nothing to issue,
// which does not. Neither may draw a number.
TEST_F(LiberacaoJanelaPainel, ARefusedOrEmptyLiberationLeavesEveryTableAsItWas)
{
    pedido(1, {{"OSconfirmada", "N"}});
    pedido(2);
    abreCarregado();
    // The snapshot is taken after seeding and loading, so any later difference comes from the
    // release. From here on the name antes hides the fixture's date helper of the same name.
    const QString antes = retrato();
    caixa::Roteiro roteiro;
    linhaDe(1);
    f->Libera_NumeraOS();
    EXPECT_TRUE(f->vFalhaProcesso);
    EXPECT_EQ(retrato(), antes);

    // Outside the chosen print group: nothing created, the counter stays and
    // the row shows no number.
    soGrupoCinco();
    // The row is still in the grid because soGrupoCinco changes the selection with the list's
    // signals blocked. The release therefore starts from a visible row whose type belongs to group
    // 4 while only group 5 is selected.
    const int r = linhaDe(2);
    f->Libera_NumeraOS();
    // The flag was true after request 1, so this also shows that a new release clears the result
    // of the one before.
    EXPECT_FALSE(f->vFalhaProcesso);
    EXPECT_EQ(contador(), 150);
    EXPECT_TRUE(ordensDe(2).isEmpty());
    EXPECT_EQ(f->modeloGrade->celula(r, 5), "");
    EXPECT_EQ(roteiro.quantas(), 0);
}

// The thread draws number 151 for request 1 and keeps its transaction open while this side
// releases the same request. Once the thread commits, request 1 must be seen as having an open
// order, and request 2 must get the next number.
TEST_F(LiberacaoJanelaPainel, TwoWorkstationsLiberatingAtOnceNeverShareANumberNorARequest)
{
    pedido(1);
    pedido(2);
    // Atomic because the thread sets it while the main thread polls it.
    std::atomic<bool> segurando{false};
    qint32 dela = 0;
    // The other workstation liberates request 1 and holds the counter a while.
    std::thread ws([&] {
        auto c = outraConexao("REQUERIM", "CONTAS");
        db::Transaction t(*c);
        // Yields the last number in use, not the next one: with the counter at 150 it leaves 150
        // in dela, and the increment makes 151.
        ReservaNumeroOS(*c, 2024, dela);
        ++dela;
        c->exec("INSERT INTO " + tabReq(*c, "OS") +
                    " (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao, tipo, natureza) "
                    "VALUES (?, 2024, 1, ?, '0', 0, 'CONSERTO DE RAMAL')",
                {dela, kRefPainel});
        // The counter is written inside the same transaction as the order, so other connections
        // see both changes at the commit or neither.
        c->exec("UPDATE " + tabReq(*c, "UltNum_OrdemServico") + " SET num_os = ? WHERE indice = 1", {dela});
        // Raised only after the order and the counter are written, so the other side starts when
        // the locks are already held.
        segurando = true;
        // The pause leaves the main thread time to run into the held lock; without it the commit
        // could come first and nothing would be contested.
        QThread::msleep(300);
        t.commit();
    });
    // Without this wait the main thread could release request 1 first, and the expected OSAberta
    // would turn into Liberada.
    while (!segurando)
        QThread::msleep(5);
    ContextoLiberacao mesmo, outro;
    mesmo.vDataRefAtual = outro.vDataRefAtual = "202403";
    // This one waits for the hold, then reads the request again.
    const FimLiberacao fimMesmo = LiberaRequerimento(req(), mesmo, 1, kRefPainel, agoraPainel());
    // The thread works on local variables by reference, so it has to end before they are read or
    // go out of scope.
    ws.join();
    const FimLiberacao fimOutro = LiberaRequerimento(req(), outro, 2, kRefPainel, agoraPainel());
    // Traced: the thread takes 150 to 151 for request 1, this side finds that order and draws
    // nothing, and request 2 then takes 151 to 152. A number drawn for the passed-over request
    // would leave 153 here.
    EXPECT_EQ(fimMesmo, FimLiberacao::OSAberta);
    EXPECT_EQ(fimOutro, FimLiberacao::Liberada);
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(ordensDe(2), QList<int>{152});
    EXPECT_EQ(contador(), 152);
}

// One lock order, the request row before the counter: a release waits on a
// request whose supervisor issue another workstation has under way, without
// holding the counter that issue takes next, so neither is undone by a
// deadlock, and the release then finds the order issued.
TEST_F(LiberacaoJanelaPainel, AReleaseAndAnotherWorkstationsIssueOfOneRequestNeverDeadlock)
{
    pedido(1);
    // An exception leaving a thread's function ends the whole program, so the thread catches it
    // and reports through falhou, which is checked after the join.
    std::atomic<bool> segurando{false}, falhou{false};
    qint32 dela = 0;
    std::thread ws([&] {
        try {
            auto c = outraConexao("REQUERIM", "CONTAS");
            db::Transaction t(*c);
            // Locks the request row and nothing else yet. The counter is taken only after the
            // pause, which is the order the release has to follow as well.
            c->query("SELECT * FROM " + tabReq(*c, "Requerimento") + " WHERE num_requerimento = 1" +
                     c->dialect().forUpdate());
            // Signalled while the counter is still free. A release that took the counter first
            // would now hold what this thread needs next while waiting for the request row, which
            // is a deadlock.
            segurando = true;
            QThread::msleep(300);
            ReservaNumeroOS(*c, 2024, dela);
            ++dela;
            c->exec("INSERT INTO " + tabReq(*c, "OS") +
                        " (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao, tipo, natureza) "
                        "VALUES (?, 2024, 1, ?, '0', 0, 'CONSERTO DE RAMAL')",
                    {dela, kRefPainel});
            c->exec("UPDATE " + tabReq(*c, "UltNum_OrdemServico") + " SET num_os = ? WHERE indice = 1", {dela});
            t.commit();
        } catch (const std::exception &) {
            falhou = true;
        }
    });
    while (!segurando)
        QThread::msleep(5);
    ContextoLiberacao mesmo;
    mesmo.vDataRefAtual = "202403";
    // Starts as a failure so that a release that throws cannot be mistaken for the expected result
    // further down.
    FimLiberacao fim = FimLiberacao::Falha;
    EXPECT_NO_THROW(fim = LiberaRequerimento(req(), mesmo, 1, kRefPainel, agoraPainel()));
    ws.join();
    EXPECT_FALSE(falhou.load());
    // After the wait the release has to read the request again; going by what it saw before the
    // lock, it would issue a second order.
    EXPECT_EQ(fim, FimLiberacao::OSAberta);
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(contador(), 151);
}

// Follows the work table through two sends, then the on-line flags. Requests 1 and 2 enter the
// list by being released in collector mode, while request 3 already has order 80 and enters
// through PreencheTemporario.
TEST_F(LiberacaoJanelaPainel, CollectorWorkListAndOnLineMarks)
{
    pedido(1);
    pedido(2);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    // In this mode a release also writes its order to the work table, which is why the loop below
    // needs no separate call to fill it.
    f->vModoColetor = true;
    f->Limpa_TabelaTemporaria();
    for (qint32 n : {1, 2}) {
        linhaDe(n);
        f->Libera_NumeraOS();
    }
    const QString tabela = f->vTabelaTemporaria;
    // Reads the list back as index, kind, order number, year and check digit. The index is text
    // padded to ten digits, so ordering by it keeps the order of insertion.
    auto lista = [&] {
        QStringList l;
        for (const db::Row &r :
             req().query("SELECT indice, campo04, valor06, valor11, valor12 FROM " + tabela + " ORDER BY indice"))
            l << r.text("indice") + "|" + r.text("campo04") + "|" + r.text("valor06") + "|" + r.text("valor11") + "|" +
                     r.text("valor12");
        return l;
    };
    const auto dv = [&](int n) { return req().scalar("SELECT dv_os FROM OS WHERE num_os = ?", {n}).toString(); };
    EXPECT_EQ(lista(), (QStringList{"0000000001|ARQUIVO|151|2024|" + dv(151), "0000000002|ARQUIVO|152|2024|" + dv(152)}));

    // A second send starts from an empty list and its count.
    f->Limpa_TabelaTemporaria();
    // The count is put back separately from the table, and the next row is expected to be numbered
    // 0000000001 again.
    f->vQtdeOSArquivo = 0;
    linhaDe(3);
    // Works on the current row, so linhaDe(3) has to come just before it. The order exists already
    // and no number is drawn.
    f->PreencheTemporario();
    EXPECT_EQ(lista(), QStringList{"0000000001|ARQUIVO|80|2024|0"});

    // On-line marks: only marked rows whose order went on-line (situacao 3).
    insere(req(), "OS_COLETOR_OS", {{"num_os", 151}, {"ano_os", 2024}, {"situacao", 3}, {"numarq", 1}});
    // Order 80 has an entry too, but with situation 0, so its row must stay unflagged although it
    // is marked. This shows that having an entry is not enough.
    insere(req(), "OS_COLETOR_OS", {{"num_os", 80}, {"ano_os", 2024}, {"situacao", 0}, {"numarq", 2}});
    for (qint32 n : {1, 3})
        f->modeloGrade->defineCelula(linhaDe(n), 0, "x");
    f->Marca_OSOnline();
    EXPECT_TRUE(f->modeloGrade->linhaDados(linhaDe(1)).retornoColetor);
    EXPECT_FALSE(f->modeloGrade->linhaDados(linhaDe(2)).retornoColetor) << "not marked";
    EXPECT_FALSE(f->modeloGrade->linhaDados(linhaDe(3)).retornoColetor) << "sent by file";
}

// ---- printing ----

TEST(ModeloPainel, TemplateChoiceOfTheOneOrderPrint)
{
    // The last member, le32, says whether choosing the template should have read control 32 at
    // all, not what the control holds.
    struct Caso {
        const char *forma;
        bool mapa, vistoria, controle32, secao23;
        const char *modelo;
        bool le32;
    };
    // The table fixes the precedence. A map wins over everything; next, form 3 with an inspection
    // and control 32 on takes the CanhotoUsu template; next, secao23 takes the _2 template;
    // otherwise the plain one for the form is used. Forms S and 3 use the large sheet, anything
    // else the small one. Control 32 is read only for a large form without a map and with an
    // inspection, even for form S, where its value does not change the choice.
    const Caso casos[] = {
        {"S", true, true, true, true, "\\osfolhagrande_geo.rpt", false},
        {"3", true, false, false, false, "\\osfolhagrande_geo.rpt", false},
        {"3", false, true, true, true, "\\osfolhagrande_3_CanhotoUsu.rpt", true},
        {"3", false, true, false, true, "\\osfolhagrande_2.rpt", true},
        {"S", false, false, true, true, "\\osfolhagrande_2.rpt", false},
        {"3", false, false, false, false, "\\osfolhagrande_3.rpt", false},
        {"S", false, true, false, false, "\\osfolhagrande.rpt", true},
        {"N", true, true, true, true, "\\osfolhapequena_geo.rpt", false},
        {"N", false, true, true, true, "\\osfolhapequena_2.rpt", false},
        {"", false, false, false, false, "\\osfolhapequena.rpt", false},
    };
    for (const Caso &c : casos) {
        bool leu = false;
        // Control 32 is passed as a callable so that it is read only on the branches that need it;
        // the flag set inside shows whether that happened.
        const QString m = EscolheModeloPainel(c.forma, c.mapa, c.vistoria,
                                              [&] {
                                                  leu = true;
                                                  return c.controle32;
                                              },
                                              c.secao23);
        EXPECT_EQ(m, c.modelo) << c.forma << c.mapa << c.vistoria << c.controle32 << c.secao23;
        EXPECT_EQ(leu, c.le32) << c.modelo;
    }
}

namespace {

// Adds one request with two orders to the panel: 140 waiting to be printed and scheduled for team
// 4, and 141 in state 4, the rejected one that raises a question. The loaded panel sends its
// reports to a file, whose existence tells whether something was printed.
class ImpressaoJanelaPainel : public LiberacaoJanelaPainel {
protected:
    void SetUp() override
    {
        LiberacaoJanelaPainel::SetUp();
        // Values chosen so that the formatting shows in the printed rows: connection 345 with
        // digit 7 becomes 00345-7, the previous number 98765 is printed as 9876, and the meter
        // loses its surrounding blanks.
        usuario(345, {{"Dv_ligacao", 7}, {"CodLigAnterior", "98765"}, {"Hidrometro", " A12 "}});
        insere(req(), "EQUIPE", {{"cod_equipe", 4}, {"cod_membro", 1}, {"cod_membro_exec", 1}, {"descricao", "EQUIPE NORTE"}, {"situacao", "A"}});
        pedido(1, {{"cod_ligacao", 345}});
        // The text IMPRIMIR in the remarks is the mark of an order waiting to be printed; a print
        // is expected to clear it.
        os(1, 140, "0", "CONSERTO DE RAMAL", {{"observacao", "IMPRIMIR"}});
        os(1, 141, "4", "CONSERTO DE RAMAL");
        agenda(140, "A", 4);
        LeGrava_ControleTelas(true, "REQUERIMENTO", "ExibLigAnt", 1, "Sim");
        abreCarregado();
        pdf = dir.filePath("painel.pdf");
        f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
        f->RptPrint.setPrintFileName(pdf);
    }
    // Joins the columns the tests compare into one text per row. The first field, valor15,
    // separates the two rows written for each order, 1 and 3, so a filter on a leading 1 counts
    // the orders printed.
    QStringList linhas()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT indice, valor15, valor06, campo04, campo06, campo08, campo19, "
                                            "campo20, campo11 FROM " +
                                            f->vTabelaTemporaria + " ORDER BY indice"))
            l << QStringList{r.text("valor15"), r.text("valor06"), r.text("campo04"), r.text("campo06"),
                             r.text("campo08"), r.text("campo19"), r.text("campo20"), r.text("campo11")}
                     .join("|");
        return l;
    }
    QString pdf;
};

} // namespace

// Prints order 140 twice, first as a reprint and then not, checking the work rows, the cleared
// mark, the template and the full text of the form.
TEST_F(ImpressaoJanelaPainel, OneOrderRowsReprintMarkAndTheRenderedForm)
{
    caixa::Roteiro roteiro;
    // The first argument is the request number, a dot, and month and year: request 1 of reference
    // 202403. The flag marks a reprint and puts REIMPRESSAO in campo04; the last two arguments
    // name one order and its year.
    ASSERT_TRUE(f->Imprime_UmaOS("000001.032024", true, 140, 2024));
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(linhas(), (QStringList{"1|140|REIMPRESSAO|00345-7|Equipe: EQUIPE NORTE|9876|A12|N",
                                     "3|140|REIMPRESSAO|||||"}));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 140").toString(), "");
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(f->RptPrint.ReportFileName(), dir.path() + "\\osfolhapequena.rpt");
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    const QString esperado = u8("=== Página 1/1 ===\n"
                                "ORDEM DE SERVIÇO | Nº 000140-0/2024\n"
                                "Requerimento: 000001/202403 | Emissão: 19/03/2024   Hora req.: 12:00:00\n"
                                "Natureza: CONSERTO DE RAMAL\n"
                                "Requerente: | Ligação: 00345-7\n"
                                "Endereço: DAS FLORES, 120  - CENTRO\n"
                                "Grade de leitura: | Leitura atual: -\n"
                                "Observação:\n"
                                "REIMPRESSAO\n"
                                "Situação da ligação:\n"
                                "Hidrômetro da ligação: A12\n"
                                "Última leitura:\n"
                                "Lote:\n"
                                "Ligação: -   -\n"
                                "Cliente / responsável no local\n");
    EXPECT_EQ(texto.trimmed(), esperado.trimmed()) << texto.toStdString();

    // Keys keep growing while the window stays open.
    const qint32 antes = f->impressao.vIndice;
    ASSERT_TRUE(f->Imprime_UmaOS("000001.032024", false, 140, 2024));
    // One order takes two rows, hence an advance of two. The keys go on from the last print
    // instead of starting over.
    EXPECT_EQ(f->impressao.vIndice, antes + 2);
    // The third field is campo04, which is empty because this print was not asked for as a
    // reprint.
    EXPECT_EQ(linhas().front().section('|', 2, 2), "");
}

// Number 140 issued to requests 1 and 2, both waiting to be printed: a
// print of one request's orders takes that order's mark alone.
TEST_F(ImpressaoJanelaPainel, AnOrderNumberIssuedTwiceKeepsTheOtherRequestsPrintMark)
{
    // Has to come before the second order 140 is inserted; from then on the table holds that
    // number for two requests.
    tiraChaveOS(req());
    pedido(2);
    os(2, 140, "0", "OUTRA", {{"observacao", "IMPRIMIR"}});
    const auto marca = [&](int numReq) {
        return req()
            .scalar("SELECT observacao FROM OS WHERE num_os = 140 AND num_requerimento = ?", {numReq})
            .toString()
            .trimmed();
    };
    struct Caso {
        const char *pedido;
        QString marca1, marca2;
    };
    // The cases run on the same data, so the second starts from what the first left: printing
    // request 2 clears its mark and keeps request 1's, then printing request 1 clears the
    // remaining one.
    for (const Caso &k : {Caso{"000002.032024", "IMPRIMIR", ""}, Caso{"000001.032024", "", ""}}) {
        SCOPED_TRACE(k.pedido);
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Yes); // request 1's rejected order 141 printed too
        // Zero for number and year asks for all the orders of the request instead of a single one.
        ASSERT_TRUE(f->Imprime_UmaOS(k.pedido, true, 0, 0));
        EXPECT_EQ(marca(1), k.marca1);
        EXPECT_EQ(marca(2), k.marca2);
    }
}

// Number 140 issued to requests 1 and 2, both waiting to be printed: the
// print of the number prints the order of the request given, else (a
// request without that number, or none) the lowest request's, and takes
// that order's mark alone.
TEST_F(ImpressaoJanelaPainel, TheOneOrderPrintOfANumberIssuedTwicePrintsTheGivenRequestsOrderElseTheLowestRequests)
{
    tiraChaveOS(req());
    pedido(2);
    os(2, 140, "0", "OUTRA", {{"observacao", "IMPRIMIR"}});
    const auto marcas = [&] {
        QStringList l;
        for (const db::Row &r : req().query("SELECT num_requerimento, observacao FROM OS WHERE num_os = 140 ORDER BY 1"))
            l << r.text("num_requerimento") + "|" + r.text("observacao").trimmed();
        return l;
    };
    struct Caso {
        const char *pedido;
        int impressa;
    };
    // Request 9 has no order 140 and the empty text names no request, so both fall back to request
    // 1, the lowest that holds the number.
    for (const Caso &k : {Caso{"000002.032024", 2}, Caso{"000009.032024", 1}, Caso{"", 1}}) {
        SCOPED_TRACE(k.pedido);
        // Each print clears one mark, so both are set again to make the next case tell which order
        // was printed.
        req().exec("UPDATE OS SET observacao = 'IMPRIMIR' WHERE num_os = 140");
        caixa::Roteiro roteiro;
        ASSERT_TRUE(f->Imprime_UmaOS(k.pedido, true, 140, 2024));
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(marcas(), (k.impressa == 1 ? QStringList{"1|", "2|IMPRIMIR"} : QStringList{"1|IMPRIMIR", "2|"}));
        // One order's rows: request 1's with its connection.
        EXPECT_EQ(linhas().filter(QRegularExpression("^1\\|")),
                  QStringList{k.impressa == 1 ? "1|140|REIMPRESSAO|00345-7|Equipe: EQUIPE NORTE|9876|A12|N"
                                              : "1|140|REIMPRESSAO|-|Equipe: EQUIPE NORTE|||N"});
    }
}

// The flag vPerguntouOSIndeferida makes one answer hold for the whole run: after a No, further
// rejected orders are refused without asking, until the flag is cleared.
TEST_F(ImpressaoJanelaPainel, RejectedOrderQuestionIsAskedOncePerRun)
{
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::No);
    EXPECT_FALSE(f->Imprime_UmaOS("000001.032024", true, 0, 0));
    // Both orders of the request: 140 printed, then 141 is refused with No
    // and the whole call ends without a print.
    EXPECT_EQ(roteiro.textos(), QStringList{"Deseja imprimir a OS indeferida?"});
    EXPECT_FALSE(QFile::exists(pdf));
    // No request is given, only order 141 and its year; the earlier No still applies and no second
    // box may appear.
    EXPECT_FALSE(f->Imprime_UmaOS("", true, 141, 2024));
    EXPECT_EQ(roteiro.quantas(), 1) << "answered No before in the run";

    // Clearing the flag starts a new run, so the question comes back and can now be answered with
    // Yes.
    f->vPerguntouOSIndeferida = false;
    roteiro.responde(caixa::Yes);
    ASSERT_TRUE(f->Imprime_UmaOS("000001.032024", true, 0, 0));
    // Orders 140 and 141 each bring one row with a leading 1.
    EXPECT_EQ(linhas().filter(QRegularExpression("^1\\|")).size(), 2);
}

// Printing the last inspection of request 2 leads to an offer of a new order. The release works on
// the grid's current row, request 3, and prints the result by itself, so two prints happen within
// one call.
TEST_F(ImpressaoJanelaPainel, ANewOrderAfterAnInspectionPrintsAfterTheOuterPrint)
{
    pedido(2);
    // Changed after seeding, because pedido writes situation 0; the reload further down brings the
    // new situation into the grid.
    req().exec("UPDATE Requerimento SET situacao = 96 WHERE num_requerimento = 2");
    os(2, 145, "0", "VISTORIA 01/01: CONSERTO DE RAMAL");
    pedido(3);
    f->CmdAtualizar_Click();
    // The new order is the current row's (a due request without order).
    linhaDe(3);
    // Without this the new order would be generated but not printed in the same call.
    f->vImprimeAposGerar = true;
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    ASSERT_TRUE(f->Imprime_UmaOS("000002.032024", true, 145, 2024));
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Será impresso uma nova OS.\r\nDeseja prosseguir?")});
    EXPECT_EQ(ordensDe(3), QList<int>{151});
    // The last print is the new order's own, from its own rows, after the
    // outer print had its rows.
    const QStringList l = linhas();
    // Two rows only, both of order 151: the inner print replaced the outer one's rows. The empty
    // campo04 shows that the new order is not labelled a reprint, although the outer print was
    // asked for as one.
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[0].startsWith("1|151||")) << l.join("\n").toStdString();
    EXPECT_TRUE(l[1].startsWith("3|151||"));
}

// Two ways to end up without rows: a request that does not exist, and an existing order whose type
// is outside the selected print group. Both return false without a box and without a file.
TEST_F(ImpressaoJanelaPainel, NothingSelectedPrintsNothing)
{
    caixa::Roteiro roteiro;
    EXPECT_FALSE(f->Imprime_UmaOS("000009.032024", true, 0, 0));
    soGrupoCinco();
    EXPECT_FALSE(f->Imprime_UmaOS("000001.032024", true, 140, 2024)) << "outside the print group: no rows";
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Uses Imprime_UmaOS only to fill the work table, then hands that table to the batch print, which
// has to work from it alone.
TEST_F(ImpressaoJanelaPainel, BatchPrintEntryPrintsTheTableItIsGiven)
{
    ASSERT_TRUE(f->Imprime_UmaOS("000001.032024", true, 140, 2024));
    // Removed so that the file found at the end can only come from the batch print.
    QFile::remove(pdf);
    ImpressaoTabelaOS a;
    a.tabela = f->vTabelaTemporaria;
    // Large form with secao23 and no map leads to the _2 template, as in the template table above.
    a.os_form_grande = "S";
    a.vSecao23 = true;
    caixa::Roteiro roteiro;
    // No declines the direct way to the printer but still prints, here to the file; the Cancel
    // further down abandons the print and returns false.
    roteiro.responde(caixa::No);
    ASSERT_TRUE(Imprime_OS(f->RptPrint, a));
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?")});
    EXPECT_EQ(f->RptPrint.ReportFileName(), dir.path() + "\\osfolhagrande_2.rpt");
    // The rows came from a reprint and carried that label; the batch print must leave none of them
    // labelled so.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + a.tabela + " WHERE campo04 = 'REIMPRESSAO'").toInt(), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    roteiro.responde(caixa::Cancel);
    EXPECT_FALSE(Imprime_OS(f->RptPrint, a));
}

// ---- generation, printing and sending of the marked rows ----

namespace {

// Covers the actions on the rows marked with x. The real writer of the collector file is replaced
// by a registered action that notes what it was handed, so the sends can be checked without
// producing a file.
class GeracaoJanelaPainel : public LiberacaoJanelaPainel {
protected:
    void TearDown() override
    {
        // The registered action holds a pointer to this fixture, so it has to be removed before
        // the fixture goes away and another test runs.
        limpaAcoes();
        LiberacaoJanelaPainel::TearDown();
    }
    // A writer that records the work list it was handed, and reports it written.
    void escritorGravador(bool escreve = true)
    {
        // Registering under the name the panel calls puts this function in the writer's place. It
        // reads the work table at the moment of the call, before a later send empties it.
        registraAcaoValores("Gera_ArquivoOSColetor", [this, escreve](const QStringList &, QWidget *) {
            for (const db::Row &r : req().query("SELECT valor06 FROM " + f->vTabelaTemporaria +
                                                " WHERE campo04 = 'ARQUIVO' ORDER BY indice"))
                enviadas << int(r.integer("valor06"));
            // The panel learns from this flag whether the file was written; passing false plays a
            // failed write.
            estado().Coletor.EnvioColetorOK = escreve;
        });
    }
    // Sets the three switches for a send by file. An on-line send uses vModoOnline in place of
    // vModoColetor, with vModoImpressao on in both. The tests call this again before each send by
    // file.
    void modoArquivo()
    {
        // The leading digits are the team's code, so this entry stands for team 5, the one used in
        // num_coletor further down.
        f->cmbEquipe->addItem("005 - EQUIPE SUL");
        f->cmbEquipe->setCurrentIndex(0);
        f->vModoImpressao = f->vModoColetor = true;
        f->vModoOnline = false;
    }
    // Grows with each send, so a test that sends twice has to clear it in between.
    QList<int> enviadas;
};

} // namespace

// Generating, printing and sending must each stop at the same message, before any confirmation;
// hence three equal boxes and no order.
TEST_F(GeracaoJanelaPainel, NothingMarkedSaysSoInEveryMode)
{
    pedido(1);
    abreCarregado();
    caixa::Roteiro roteiro;
    f->CmdGeraOS->click();
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->CmdImprimeOS->click();
    modoArquivo();
    f->GeraeImpOS(false);
    EXPECT_EQ(roteiro.textos(), QStringList(3, "Nenhum registro selecionado!"));
    EXPECT_TRUE(ordensDe(1).isEmpty());
}

// One marked row that already has an order refuses the whole generation: request 1 gets nothing
// although it could be released. Only after that row is unmarked does the confirmation appear, and
// only a Yes draws numbers.
TEST_F(GeracaoJanelaPainel, GenerationConfirmsListsTheNumbersOrRefusesRowsWithAnOrder)
{
    pedido(1);
    pedido(2);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    caixa::Roteiro roteiro;
    marca({1, 3});
    f->CmdGeraOS->click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("OS já liberada...!")});
    EXPECT_TRUE(ordensDe(1).isEmpty());

    f->modeloGrade->defineCelula(linhaDe(3), 0, QString());
    marca({2});
    // Drops what was recorded so far, so the next comparison sees only the boxes of the next
    // click.
    roteiro.limpa();
    roteiro.responde(caixa::No);
    f->CmdGeraOS->click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Confirma a GERAÇÃO da OS?")});
    EXPECT_TRUE(ordensDe(1).isEmpty());

    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    f->CmdGeraOS->click();
    ASSERT_EQ(roteiro.quantas(), 2);
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(ordensDe(2), QList<int>{152});
    EXPECT_TRUE(roteiro.textos()[1].startsWith("O.S GERADA COM SUCESSO: \r\r000151.2024-"));
    // The numbers are separated by a carriage return: two come before the first number and one
    // before each that follows.
    EXPECT_TRUE(roteiro.textos()[1].contains("\r000152.2024-"));
    EXPECT_EQ(auditorias("459"), 0) << "generation is not audited";
    // The clone grid must receive the new number as well, in the same row, or it would go on
    // showing the request as not released.
    EXPECT_EQ(f->GradeMonitOS_Clone->celula(linhaDe(1), 5), f->modeloGrade->celula(linhaDe(1), 5));
}

// One click handles three kinds of row: request 1 is released and printed, request 3 is reprinted,
// and request 2 is left out because of its open bill.
TEST_F(GeracaoJanelaPainel, PrintingAMixReprintsLiberatesAndRefusesRowsAwaitingPayment)
{
    pedido(1);
    pedido(2);
    contaAberta(2);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    // Confirms the starting point: the bill was seeded before the load, so the row already shows
    // that it awaits payment.
    ASSERT_EQ(f->modeloGrade->linhaDados(linhaDe(2)).estado, EstadoLinha::AguardandoPagto);
    marca({1, 2, 3});
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("mix.pdf"));
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes).responde(caixa::No);
    f->CmdImprimeOS->click();
    // The sequence matters: the refusal of request 2 comes after the printing of the other rows
    // and does not stop them.
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("Confirma a IMPRESSÃO e a REIMPRESSÃO da OS?"),
                           u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                           u8("O.S aguardando pagamento/liberação.Verifique!"), u8("Término da impressão.")}));
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_TRUE(ordensDe(2).isEmpty());
    // One entry under each of the two operation codes, for the two rows that went through; the
    // refused one leaves no trace.
    EXPECT_EQ(auditorias("459"), 1);
    EXPECT_EQ(auditorias("460"), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("mix.pdf")));
}

// Walks through three refusals in turn: a team with a file still in the field, an order already
// sent in another file, and an on-line send to a team that has nothing in the field. None of them
// may reach the writer or the audit table.
TEST_F(GeracaoJanelaPainel, SendingRefusalsOfTheTeamAndOfOrdersAlreadySent)
{
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL", {{"numarq", 7}, {"dataprocarq", "202405"}});
    abreCarregado();
    escritorGravador();
    marca({3});
    caixa::Roteiro roteiro;
    // The team has a file in the field.
    insere(req(), "Os_coletor", {{"numarq", 55}, {"dataprocarq", "202403"}, {"situacao", 0}, {"num_coletor", 5}});
    modoArquivo();
    roteiro.responde(caixa::Yes);
    f->GeraeImpOS(false);
    EXPECT_TRUE(f->vInterrompeEnvio);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("A equipe selecionada possui O.S's que estão em execução!")));

    // Takes away the first obstacle so that the second check can be reached; the interrupt flag is
    // cleared for the same reason.
    req().exec("DELETE FROM Os_coletor");
    f->vInterrompeEnvio = false;
    modoArquivo();
    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    f->GeraeImpOS(false);
    // The file name is made of the two-digit year, the month and the file number in four digits:
    // 202405 and 7 give 24050007.EOS.
    EXPECT_EQ(roteiro.ultima().texto,
              u8("A O.S ") + f->modeloGrade->celula(linhaDe(3), 5) +
                  u8(" já foi enviada para o coletor de dados no arquivo 24050007.EOS e não poderá ser enviada "
                     "novamente se estiver em execução."));
    EXPECT_TRUE(enviadas.isEmpty());

    // On-line to a team without a file in the field.
    f->vModoImpressao = f->vModoOnline = true;
    f->vModoColetor = false;
    f->vInterrompeEnvio = false;
    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    // The rule is the reverse of the send by file: on-line needs a file already in the field, and
    // the table was emptied above.
    f->GeraeImpOS(false);
    EXPECT_TRUE(f->vInterrompeEnvio);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("A equipe selecionada não possui O.S's a serem executadas.")));
    EXPECT_EQ(auditorias("461") + auditorias("462"), 0);
}

// Number 80 issued to request 9, sent and under supervision, and to request
// 3, the lowest, open: the send of request 3's row checks the order it will
// write, not the other one.
TEST_F(GeracaoJanelaPainel, AnOrderNumberIssuedTwiceIsCheckedForItsResendAsTheOrderTheSendWrites)
{
    tiraChaveOS(req());
    requerimento(9, 3, antes(2));
    // Seeded first and with every reason for a refusal, so a check that looked at number 80 alone
    // and met this order would stop the send.
    os(9, 80, "0", "OUTRA", {{"numarq", 7}, {"dataprocarq", "202405"}, {"supervisao", "S"}});
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    escritorGravador();
    marca({3});
    modoArquivo();
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->GeraeImpOS(false);
    // Only the refusal of an order already sent begins with this text, so the loop accepts the
    // other boxes and rejects that one.
    for (const QString &t : roteiro.textos())
        EXPECT_FALSE(t.startsWith("A O.S ")) << t.toStdString();
    EXPECT_EQ(enviadas, QList<int>{80});
}

// The audit follows the file, not the release. The first send releases request 1 but the writer
// reports failure, so nothing is audited; the second succeeds and audits its two rows.
TEST_F(GeracaoJanelaPainel, SendingByFileAuditsOnlyRowsOnTheListOnceTheFileIsWritten)
{
    pedido(1);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    marca({1, 3});
    escritorGravador(false);
    modoArquivo();
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->GeraeImpOS(false);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Confirma o ENVIO/REENVIO das OS selecionadas para coletor?")});
    // Order 151 was created during the send itself, before the writer was called, while 80 already
    // existed; the list follows the order of the grid rows.
    EXPECT_EQ(enviadas, (QList<int>{151, 80}));
    EXPECT_EQ(auditorias("461"), 0) << "the file was not written";

    enviadas.clear();
    escritorGravador(true);
    pedido(2);
    f->CmdAtualizar_Click();
    marca({2, 3});
    modoArquivo();
    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    f->GeraeImpOS(false);
    // The next number is 152 because 151 stays with request 1 even though its file was not
    // written.
    EXPECT_EQ(enviadas, (QList<int>{152, 80}));
    // Exactly two: the rows of the successful send, with nothing made up for the failed one.
    EXPECT_EQ(auditorias("461"), 2);
    EXPECT_EQ(f->modeloGrade->linhaDados(linhaDe(2)).estado, EstadoLinha::EmArquivo);
}

// ---- the collector buttons, end to end ----

TEST_F(GeracaoJanelaPainel, MarkedRowsGoByFileFromThePanelThroughTheServiceManager)
{
    // Collector settings and the fake service manager.
    QDir raiz(dir.path());
    for (const char *p : {"contas", "arquivos", "online", "imagens", "gerenciador"})
        raiz.mkpath(p);
    estado().DirExe_Contas = raiz.filePath("contas");
    // The script is copied into the test's own folder because the record of its calls is looked
    // for beside it.
    const QString falso = raiz.filePath("gerenciador/nurvex.sh");
    ASSERT_TRUE(QFile::copy(arquivoDaFonte("tests/orders/gerenciador_coletor_falso.sh"), falso));
    // Has to be executable, since the collector code starts it as a program.
    QFile::setPermissions(falso, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The four entries hold, in order, the service manager's program, the folder for files, the
    // one for on-line data and the one for images.
    LeGrava_ControleTelas(true, "CONTAS", "CONTROLE_OS", 1, falso);
    LeGrava_ControleTelas(true, "CONTAS", "CONTROLE_OS", 2, raiz.filePath("arquivos"));
    LeGrava_ControleTelas(true, "CONTAS", "CONTROLE_OS", 3, raiz.filePath("online"));
    LeGrava_ControleTelas(true, "CONTAS", "CONTROLE_OS", 4, raiz.filePath("imagens"));
    LeGrava_ControleTelas(true, "CONTAS", "CONTROLE", 138, "SIM-OS");
    insere(req(), "IMPEDIMENTO", {{"CodImpedimento", 1}, {"Descricao", "CASA FECHADA"}, {"Tipo", 0}});
    insere(req(), "equipe_membro", {{"cod_membro", 1}, {"nome", "JOSE"}, {"situacao", "A"}, {"supervisor_os", "N"}});
    insere(req(), "EQUIPE", {{"cod_equipe", 5}, {"cod_membro", 1}, {"cod_membro_exec", 1}, {"descricao", "EQUIPE SUL"},
                             {"situacao", "A"}});
    // Here the action leads to the real writer, so the click goes all the way to the file and the
    // service manager. TearDown removes the registration.
    registraAcaoValores("Gera_ArquivoOSColetor", [](const QStringList &, QWidget *chamador) {
        coletor::Gera_ArquivoOSColetor(estado().Coletor, chamador);
    });
    pedido(1);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    // The writer learns from the shared state which work table to read, so the name there must be
    // that of this panel's own table.
    EXPECT_EQ(estado().Coletor.TabelaTrabalhoPainel, f->vTabelaTemporaria);
    ASSERT_TRUE(f->CmdGeraArquivoColetor->isEnabled());
    marca({1, 3});

    caixa::Roteiro roteiro;
    // Opens the collector part of the panel, after which the team box holds team 5 as 005 - EQUIPE
    // SUL. The team has to be chosen before the file button is clicked.
    f->cmdColetor->click();
    ASSERT_EQ(f->cmbEquipe->count(), 1);
    EXPECT_EQ(f->cmbEquipe->itemText(0), "005 - EQUIPE SUL");
    f->cmbEquipe->setCurrentIndex(0);
    roteiro.responde(caixa::Yes);
    f->CmdGeraArquivoColetor->click();

    EXPECT_EQ(roteiro.textos().value(0), u8("Confirma o ENVIO/REENVIO das OS selecionadas para coletor?"));
    ASSERT_TRUE(f->vArquivoGerado) << roteiro.textos().join(" / ").toStdString();
    EXPECT_TRUE(QFile::exists(raiz.filePath("arquivos/24030001.EOS")));
    QFile chamadas(raiz.filePath("gerenciador/chamadas.txt"));
    ASSERT_TRUE(chamadas.open(QIODevice::ReadOnly));
    // The name combines the reference 2403 with file number 1 in four digits, and the manager is
    // called with that name and the team's code.
    EXPECT_TRUE(QString::fromUtf8(chamadas.readAll()).startsWith("E|24030001.EOS|5|"));
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_COLETOR_OS WHERE numarq = 1").toInt(), 2);
    EXPECT_EQ(auditorias("461"), 2);
    EXPECT_EQ(f->modeloGrade->linhaDados(linhaDe(1)).estado, EstadoLinha::EmArquivo);
    EXPECT_EQ(f->modeloGrade->linhaDados(linhaDe(3)).estado, EstadoLinha::EmArquivo);
}

// ---- the inspection question of the generation ----

TEST_F(GeracaoJanelaPainel, InspectionQuestionIsAskedAfterTheConfirmationAndNoPassesOverPendingInspections)
{
    // Connection requests with inspections; both await liberation.
    contas().exec("UPDATE Controle SET OS_divide_natureza = 'S'");
    // The type asks for two inspections, which matches the 01/02 and 02/02 in the orders' texts.
    req().exec("UPDATE Tipo_requerimento SET tipo = 1, emite_os = 'C', emite_vistoria = '02' WHERE cod_requerimento = ?",
               {kTipoPainel});
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"Descricao", "AGUA"}});
    for (qint32 n : {1, 2})
        insere(req(), "Pedido_Ligacao_Tipo",
               {{"num_requerimento", n}, {"data_ref_requerimento", kRefPainel}, {"cod_tipo_ligacao", 1}});
    // Both await liberation, within their time.
    pedido(1, {{"situacao", 2}, {"OSconfirmada", "N"}, {"data_requerimento", antes(0, 1)}});  // first inspection next
    // Both inspections of this request are in state 3, so its next order is the service itself,
    // while request 1 has not had its first inspection.
    pedido(2, {{"situacao", 96}, {"OSconfirmada", "N"}, {"data_requerimento", antes(0, 1)}}); // the service next
    os(2, 11, "3", "VISTORIA 01/02: AGUA");
    os(2, 12, "3", "VISTORIA 02/02: AGUA");
    abreCarregado();
    f->OptTodasOS->setChecked(true); // the type is not a monitored one
    f->CmdAtualizar_Click();
    // These checks confirm the starting point: the setting was read, request 1 has an inspection
    // pending and request 2 has none. Without them the three runs below would prove little.
    ASSERT_EQ(f->cfg.vOS_divide_natureza, "S");
    ASSERT_TRUE(Existe_VistoriaPendente(req(), "S", 1, kRefPainel));
    ASSERT_FALSE(Existe_VistoriaPendente(req(), "S", 2, kRefPainel));
    for (qint32 n : {1, 2})
        ASSERT_EQ(f->modeloGrade->linhaDados(linhaDe(n)).estado, EstadoLinha::AguardandoPagto);
    marca({1, 2});
    const QString pergunta = u8("Existe(m) requerimento(s) para impressão de VISTORIA!\r\nDeseja que seja liberada "
                                "a(s) ordem(ns) de serviço de VISTORIA?");

    caixa::Roteiro naoGera;
    // A No to the confirmation does not skip the inspection question: both are asked, and the Yes
    // to the second still generates nothing.
    naoGera.responde(caixa::No).responde(caixa::Yes);
    f->CmdGeraOS->click();
    EXPECT_EQ(naoGera.textos(), (QStringList{u8("Confirma a GERAÇÃO da OS?"), pergunta}));
    EXPECT_TRUE(ordensDe(1).isEmpty());
    EXPECT_EQ(ordensDe(2), (QList<int>{11, 12}));

    caixa::Roteiro semVistoria;
    // Yes then No: request 1 is passed over and stays unconfirmed, while request 2, with nothing
    // pending, gets its service order 151.
    semVistoria.responde(caixa::Yes).responde(caixa::No);
    f->CmdGeraOS->click();
    ASSERT_EQ(semVistoria.quantas(), 3) << semVistoria.textos().join(" / ").toStdString();
    EXPECT_EQ(semVistoria.textos()[1], pergunta);
    EXPECT_TRUE(semVistoria.textos()[2].startsWith("O.S GERADA COM SUCESSO: \r\r000151.2024-"));
    EXPECT_TRUE(ordensDe(1).isEmpty()) << "passed over";
    EXPECT_EQ(req().scalar("SELECT OSconfirmada FROM Requerimento WHERE num_requerimento = 1").toString(), "N");
    EXPECT_EQ(ordensDe(2), (QList<int>{11, 12, 151}));
    EXPECT_EQ(req().scalar("SELECT OSconfirmada FROM Requerimento WHERE num_requerimento = 2").toString(), "S");

    // Request 2 now has an open order, and one such marked row would refuse the whole generation.
    f->modeloGrade->defineCelula(linhaDe(2), 0, QString());
    caixa::Roteiro comVistoria;
    comVistoria.responde(caixa::Yes).responde(caixa::Yes);
    f->CmdGeraOS->click();
    // Now the inspection is released too. It takes the next number, 152, and the confirmation
    // field becomes Y, where the service order left S.
    EXPECT_EQ(ordensDe(1), QList<int>{152});
    EXPECT_EQ(req().scalar("SELECT natureza FROM OS WHERE num_os = 152").toString(), "VISTORIA 01/02: AGUA");
    EXPECT_EQ(req().scalar("SELECT OSconfirmada FROM Requerimento WHERE num_requerimento = 1").toString(), "Y");
}

// One run of liberations reads the year's highest number once, and again
// only when the counter moved under it: a number taken without the counter
// is skipped, and a counter another workstation left behind a higher order
// is caught up.
TEST_F(LiberacaoJanelaPainel, ARunReadsTheYearsHighestAgainOnlyWhenTheCounterMoved)
{
    req().exec("UPDATE UltNum_OrdemServico SET num_os = 150 WHERE indice = 1");
    for (qint32 n : {1, 2, 3, 4})
        pedido(n);
    // A separate request to hold the numbers taken by others, so that the lists of requests 1 to 4
    // show only what this run issued.
    requerimento(50, 3, antes(3));
    // Shared by the four releases; it carries the counter value the run left behind, which is how
    // a change made by someone else is noticed.
    MemoriaNumeroOS memoria;
    auto libera = [&](qint32 num) {
        ContextoLiberacao ctx;
        ctx.vDataRefAtual = "202403";
        return LiberaRequerimento(req(), ctx, num, kRefPainel, agoraPainel(), {}, &memoria);
    };
    ASSERT_EQ(libera(1), FimLiberacao::Liberada);
    EXPECT_EQ(memoria.contador, 151);
    // Taken behind the counter's back: the next one skips it.
    os(50, 152, "3", "OUTRA");
    // The counter is still at 151, so the remembered highest is not read again; 152 turns out to
    // be taken and 153 is used.
    ASSERT_EQ(libera(2), FimLiberacao::Liberada);
    // Another workstation issued 400 and left the counter at 200.
    os(50, 400, "3", "OUTRA");
    req().exec("UPDATE UltNum_OrdemServico SET num_os = 200 WHERE indice = 1");
    // The counter is at 200 where the run left 153, so the year's highest is read again. It is
    // 400, above the counter, and numbering resumes two past it, at 402. The next release finds
    // the counter unchanged and takes 403.
    ASSERT_EQ(libera(3), FimLiberacao::Liberada);
    ASSERT_EQ(libera(4), FimLiberacao::Liberada);
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(ordensDe(2), QList<int>{153});
    EXPECT_EQ(ordensDe(3), QList<int>{402});
    EXPECT_EQ(ordensDe(4), QList<int>{403});
    EXPECT_EQ(contador(), 403);
}

// Each filter is applied to all the rows of the last load, not to those left by the filter before,
// so the cases can follow one another without a reload.
TEST_F(LiberacaoJanelaPainel, TheMainGridFiltersOneColumnOfTheLastLoad)
{
    // Gives request 2 a street of its own; the other two keep the default address with FLORES.
    insere(contas(), "Logradouro", {{"cod_logradouro", 11}, {"nome_logradouro", u8("JOSÉ DE ALENCAR")}, {"tipo", "RUA"},
                                    {"cod_bairro", 3}});
    pedido(1);
    pedido(2, {{"end_servico", 11}});
    pedido(3);
    abreCarregado();
    ASSERT_EQ(f->modeloGrade->linhasDados(), 3);
    // Acts like the user: the filter row is row 1, a click on it opens the editor, and Return
    // applies the text. Gives false when the column opens no editor.
    auto filtra = [&](int coluna, const QString &texto) {
        f->defineAtual(1, coluna);
        f->GradeMonitOS_Click();
        if (!f->txtPesquisaOS->isVisible())
            return false;
        f->txtPesquisaOS->setText(texto);
        QTest::keyClick(f->txtPesquisaOS, Qt::Key_Return);
        return true;
    };
    auto pedidos = [&] {
        QList<int> l;
        for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
            l << f->modeloGrade->celula(r, 11).left(6).toInt();
        return l;
    };
    const struct {
        const char *texto;
        // Case is ignored but accents are not: the accented text finds JOSÉ and the plain one
        // finds nothing. With no match one blank row is left, which reads as request 0. An empty
        // text brings all the rows back.
        QList<int> fica;
    } casos[] = {{"josé", {2}}, {"jose", {0}}, {"flores", {1, 3}}, {"", {1, 2, 3}}};
    for (const auto &c : casos) {
        ASSERT_TRUE(filtra(6, u8(c.texto)));
        EXPECT_FALSE(f->txtPesquisaOS->isVisible());
        EXPECT_EQ(pedidos(), c.fica) << c.texto;
        EXPECT_EQ(f->modeloGrade->celula(1, 6), u8(c.texto)) << "the filter row keeps the text";
    }
    // The number column of rows without an order: those rows stay.
    os(2, 151, "0", "CONSERTO DE RAMAL");
    f->CmdAtualizar_Click();
    // Order 151 does not match, so request 2 goes out; requests 1 and 3 have no number to compare
    // and stay.
    ASSERT_TRUE(filtra(5, "000999"));
    EXPECT_EQ(pedidos(), (QList<int>{1, 3}));
    // Column 0 and the icon columns open no editor.
    EXPECT_FALSE(filtra(0, "x"));
    EXPECT_FALSE(filtra(2, "x"));
}

// Prints the grid as a listing and checks the work table, the header formula and the rendered
// text. The state names come from the legend by colour, which is why two different states are
// given one colour here.
TEST_F(LiberacaoJanelaPainel, TheMonitoringListingListsEveryRowWithItsStateAndTheFilters)
{
    pedido(1);
    pedido(2);
    contaAberta(2);
    abreCarregado();
    soGrupoCinco();
    f->chkSomenteVistorias->setChecked(false);
    f->chkOSAgendadas->setChecked(true);
    ASSERT_EQ(f->modeloGrade->linhasDados(), 2);
    // Two rows of one colour, that of two legend boxes.
    f->modeloGrade->linhaDados(kPrimeiraLinha).estado = EstadoLinha::AguardandoGeracaoOS;
    f->cfg.legenda[int(EstadoLinha::AguardandoGeracaoOS)] = 0x654321;
    const int outra = kPrimeiraLinha + 1;
    f->modeloGrade->linhaDados(outra).estado = EstadoLinha::Indeferida;
    // Two states now share a colour, so both rows are expected under the name of the first legend
    // box that has it.
    f->cfg.legenda[int(EstadoLinha::Indeferida)] = f->cfg.legenda[int(EstadoLinha::AguardandoGeracaoOS)];

    const QString pdf = dir.filePath("monitoramento.pdf");
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(pdf);
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->cmdImprimirListagem->click();
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                             u8("Término da impressão!")}));
    const db::Rows l = req().query("SELECT indice, campo01, campo02, campo03, campo05, campo08 FROM " +
                                   f->vTabelaTemporaria + " ORDER BY indice");
    // No row was marked with x, unlike the order prints, which work from the marks.
    ASSERT_EQ(l.size(), 2) << "unmarked rows are listed too";
    EXPECT_EQ(l[0].text("indice"), "000002");
    EXPECT_EQ(l[0].text("campo01"), u8("Aguardando geração da OS"));
    EXPECT_EQ(l[1].text("campo01"), u8("Aguardando geração da OS")) << "the first legend box of that colour";
    EXPECT_EQ(l[0].text("campo02"), "X");
    EXPECT_EQ(l[0].text("campo03"), "-");
    EXPECT_EQ(l[0].text("campo05"), f->modeloGrade->celula(kPrimeiraLinha, 11));
    EXPECT_EQ(l[0].text("campo08"), f->modeloGrade->celula(kPrimeiraLinha, 8));
    // Only group 5, the second entry of the list, is selected, and no subgroup, so the latter's
    // parentheses stay empty.
    const QString cabecalho = u8("Período: 01/03/2024 a 20/03/2024; SOMENTE MONITORADAS; Grupo impr (") +
                              f->LstOrigem_OS->item(1)->text() + "); Subgrupo impr (); SOMENTE AGENDADAS";
    // Formulas returns the text handed to the report, so the header is compared in the form
    // textoFormula gives it.
    EXPECT_EQ(f->RptPrint.Formulas(1), "Cabecalho_Filtro = " + rpt::textoFormula(cabecalho));
    EXPECT_TRUE(f->RptPrint.ultimoDocumento().texto().contains(cabecalho));
    EXPECT_TRUE(QFile::exists(pdf));

    roteiro.limpa();
    // The first row without a date: nothing to print.
    f->modeloGrade->defineCelula(kPrimeiraLinha, 8, "");
    f->cmdImprimirListagem->click();
    EXPECT_EQ(roteiro.textos(), QStringList{"Nenhum registro a ser impresso!"});
}

// The district group chosen through its box is in the listing's header,
// the box's first group as much as a later one; with the box unticked the
// group left chosen is not.
TEST_F(LiberacaoJanelaPainel, TheMonitoringListingNamesTheDistrictGroupPickedInItsBox)
{
    pedido(1);
    insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", 1}, {"Descricao", "CENTRO"}});
    insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", 2}, {"Descricao", "NORTE"}});
    // Both groups hold the same code 3, so the single request stays in the grid whichever group is
    // chosen, and only the name in the header changes.
    for (int grupo : {1, 2})
        insere(req(), "GrupoImpressaoFiltro_OStipo",
               {{"Cod_grupoOSFiltro", grupo}, {"Tipo", 0}, {"Codigo", 3}});
    abreCarregado();
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("monitoramento.pdf"));
    ASSERT_EQ(f->CmbGrupoOSBairro->count(), 2);
    // Prints the listing and returns its header formula. Two boxes are expected, the printer
    // question and the closing message; a listing refused as empty would show only one.
    auto cabecalho = [&] {
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Yes);
        f->cmdImprimirListagem->click();
        EXPECT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("|").toStdString();
        return f->RptPrint.Formulas(1);
    };
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        f->CmbGrupoOSBairro->setCurrentIndex(i);
        // Clicked in the first pass only, since a second click would untick the box.
        if (!f->ChkPorGrupoBairro->isChecked())
            f->ChkPorGrupoBairro->click();
        ASSERT_EQ(f->modeloGrade->linhasDados(), 1);
        const QString grupo = f->CmbGrupoOSBairro->itemText(i);
        EXPECT_TRUE(cabecalho().contains("; Grupo bairro (" + grupo + ")")) << f->RptPrint.Formulas(1).toStdString();
    }
    // The second group stays chosen in the list, so its absence from the header depends on the
    // tick alone.
    f->ChkPorGrupoBairro->click();
    EXPECT_FALSE(cabecalho().contains("Grupo bairro"));
}

// Each text column keeps a text that fills it exactly and cuts one letter
// more, at every width the work table has.
TEST_F(LiberacaoJanelaPainel, TheMonitoringListingKeepsATextThatFillsItsColumn)
{
    pedido(1);
    abreCarregado();
    soGrupoCinco();
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("monitoramento.pdf"));
    {
        // A normal print first, so that the work table exists with the listing's columns before it
        // is written to directly. The braces end the script together with the print.
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Yes);
        f->cmdImprimirListagem->click();
    }
    const QList<QPair<QString, int>> larguras{{"campo01", 50}, {"campo05", 50}, {"campo06", 150}, {"campo10", 150}};
    LinhaListagem cheia{1, {}}, longa{2, {}};
    for (const auto &c : larguras) {
        // Ends in an accented letter at the last position: 49 plain letters and Ç make 50
        // characters but 51 bytes in UTF-8, so a cut that counted bytes would lose it.
        cheia.campos[c.first] = QString(c.second - 1, 'A') + u8("Ç");
        // One character over the width, with a different last letter to show that exactly that one
        // is cut.
        longa.campos[c.first] = QString(c.second, 'B') + "C";
    }
    GravaListagem(req(), f->vTabelaTemporaria, {cheia, longa});
    for (const auto &c : larguras) {
        const db::Rows v = req().query("SELECT " + c.first + " FROM " + f->vTabelaTemporaria + " ORDER BY indice");
        // Two rows mean that the listing printed before was replaced, not added to.
        ASSERT_EQ(v.size(), 2);
        EXPECT_EQ(v[0].text(c.first), cheia.campos[c.first]) << c.first.toStdString();
        EXPECT_EQ(v[1].text(c.first), QString(c.second, 'B')) << c.first.toStdString();
    }
}

TEST(CabecalhoListagemPainel, RepeatsTheFiltersInOrder)
{
    FiltrosListagem f;
    // One date without separators and one with them, to show that both are written alike in the
    // header.
    f.dataInicial = "01032024";
    f.dataFinal = "20/03/2024";
    // With nothing selected the group and subgroup parentheses stay, empty, while the district
    // group is left out altogether.
    EXPECT_EQ(CabecalhoListagem(f, true),
              u8("Período: 01/03/2024 a 20/03/2024; TODAS REQ/OS; Grupo impr (); Subgrupo impr ()"));
    f.somenteMonitoradas = true;
    f.grupos = QStringList{"04 - LESTE", "05 - D'OESTE"};
    f.subgrupos = QStringList{"01 - RAMAIS"};
    f.grupoBairro = "02 - NORTE";
    f.emExecucao = f.agendadas = f.prorrogadas = f.vistorias = true;
    const QString base = u8("Período: 01/03/2024 a 20/03/2024; SOMENTE MONITORADAS; Grupo impr (04 - LESTE, 05 - "
                            "D'OESTE); Subgrupo impr (01 - RAMAIS); Grupo bairro (02 - NORTE)");
    // The second argument governs only the four closing SOMENTE entries; the choice of monitored
    // rows appears either way.
    EXPECT_EQ(CabecalhoListagem(f, false), base);
    EXPECT_EQ(CabecalhoListagem(f, true),
              base + u8("; SOMENTE EM EXECUÇÃO; SOMENTE AGENDADAS; SOMENTE PRORROGADAS; SOMENTE VISTORIAS"));
    // An emptied masked date box holds its separators alone: no date.
    f.dataFinal = "//";
    EXPECT_TRUE(CabecalhoListagem(f, false).startsWith(u8("Período: 01/03/2024 a ;")));
}

// The printing window stamps an order with the date only, the panel with the
// time of day: the request's latest order is still the one numbered last.
TEST_F(LiberacaoJanelaPainel, TheLatestInspectionIsTheLastNumberedWhateverTheIssueStamps)
{
    // Each case has its own request with two inspections. In the situation fields 3 means approved
    // and 4 refused, and the outcome must follow the second one.
    struct Caso {
        const char *nome;
        const char *situacao01, *situacao02; // inspections 01/02 (11) and 02/02 (12)
        QVariant emissao02;
        const char *natureza; // of the order the liberation creates ("": none)
    };
    const QDateTime manha(QDate(2024, 3, 19), QTime(10, 30));
    // Midnight of the same day lies before the 10:30 of the first inspection, so ordering by the
    // stamp would wrongly make that one the latest. A null stamp has no place in such an order at
    // all.
    const QVariant soData = QDateTime(QDate(2024, 3, 19), QTime(0, 0));
    const QVariant semData = QVariant(QMetaType(QMetaType::QDateTime));
    const Caso casos[] = {
        {"second_approved_by_the_printing_window", "4", "3", soData, "AGUA"},
        {"second_refused_by_the_printing_window", "3", "4", soData, ""},
        {"second_without_a_stamp", "4", "3", semData, "AGUA"},
    };
    contas().exec("UPDATE Controle SET OS_divide_natureza = 'S'");
    req().exec("UPDATE Tipo_requerimento SET tipo = 1, emite_os = 'C', emite_vistoria = '02' WHERE cod_requerimento = ?",
               {kTipoPainel});
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"Descricao", "AGUA"}});
    qint32 num = 0;
    for (const Caso &c : casos) {
        ++num;
        insere(req(), "Pedido_Ligacao_Tipo",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefPainel}, {"cod_tipo_ligacao", 1}});
        pedido(num, {{"situacao", 96}});
        // The numbers stay below 100, 11 and 12 for the first request and 21 and 22 for the next,
        // while new ones start after the counter's 150. The query for orders above 100 thus finds
        // only what the release created.
        os(num, 10 * num + 1, c.situacao01, "VISTORIA 01/02: AGUA", {{"data_os_emissao", manha}});
        os(num, 10 * num + 2, c.situacao02, "VISTORIA 02/02: AGUA", {{"data_os_emissao", c.emissao02}});
        ContextoLiberacao ctx;
        ctx.vDataRefAtual = kRefPainel;
        ctx.vOS_divide_natureza = "S";
        const FimLiberacao fim = LiberaRequerimento(req(), ctx, num, kRefPainel, agoraPainel());
        const db::Rows criadas = req().query("SELECT natureza FROM OS WHERE num_requerimento = ? AND num_os > 100", {num});
        if (QString(c.natureza).isEmpty()) {
            // The last inspection was refused, so there is nothing to issue. This is a result of
            // its own, distinct from a failure.
            EXPECT_EQ(fim, FimLiberacao::SemOS) << c.nome;
            EXPECT_TRUE(criadas.isEmpty()) << c.nome;
        } else {
            EXPECT_EQ(fim, FimLiberacao::Liberada) << c.nome;
            ASSERT_EQ(criadas.size(), 1) << c.nome;
            EXPECT_EQ(criadas.front().text("natureza"), c.natureza) << c.nome;
        }
    }
}

// The open-bill question waits on the clerk; another workstation moves or
// deletes the request meanwhile. The "Sim" releases nothing: no order, no
// number drawn, the request as the other workstation left it, and the
// clerk is told what it is now.
TEST_F(LiberacaoJanelaPainel, ARequestMovedElsewhereWhileTheOpenBillQuestionWaitsIsNotReleased)
{
    const struct {
        const char *nome;
        const char *sql; // the other workstation's change of request 1
        int situacao;    // stored after (-1: gone)
        QString texto;
    } casos[] = {
        {"cancelled", "UPDATE Requerimento SET situacao = 7 WHERE num_requerimento = 1", 7,
         u8("O requerimento 000001.03/2024 foi alterado em outra estação: agora está cancelado. Nada foi feito.")},
        {"paid", "UPDATE Requerimento SET situacao = 2 WHERE num_requerimento = 1", 2,
         u8("O requerimento 000001.03/2024 foi alterado em outra estação: agora está pago. Nada foi feito.")},
        {"deleted", "DELETE FROM Requerimento WHERE num_requerimento = 1", -1,
         u8("O requerimento 000001.03/2024 foi excluído em outra estação. Nada foi feito.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so orders, requests and bills are cleared to let each
        // begin with request 1 as new.
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM espelho_conta");
        pedido(1);
        contaAberta(1);
        abreCarregado();
        ASSERT_GE(linhaDe(1), kPrimeiraLinha);
        // A connection of its own, so the change arrives as another workstation's would, committed
        // outside the panel's session.
        auto outra = outraConexao("REQUERIM", "CONTAS");
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Yes);
        // Runs while the question is on screen and before the scripted Yes is returned, which is
        // exactly the gap in which the stored request can differ from what the panel read.
        roteiro.aoMostrar([&](const caixa::Registro &b) {
            if (b.texto == kPerguntaConta)
                outra->exec(c.sql);
        });
        f->Libera_NumeraOS();
        EXPECT_EQ(roteiro.textos(), (QStringList{kPerguntaConta, c.texto}));
        EXPECT_TRUE(f->vFalhaProcesso);
        EXPECT_TRUE(ordensDe(1).isEmpty());
        // The number must not be drawn before the request has been read again, or the refusal
        // would leave a gap after 150.
        EXPECT_EQ(contador(), 150);
        if (c.situacao >= 0) {
            EXPECT_EQ(situacaoDe(1), c.situacao);
        } else {
            EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
        }
        // Each case opens a window of its own. Deleting it empties the QPointer, so TearDown finds
        // nothing left to close after the last case.
        f->close();
        delete f.data();
    }
}
