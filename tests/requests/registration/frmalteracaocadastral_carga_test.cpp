/*
 * Drives the registration-change window against a test database: loading a stored request, holding
 * its row, editing, saving, cancelling and printing. The tests share a fixture that seeds the
 * tables, swaps the idle timer for a manual one and captures printed reports as text. A typical
 * test stores request 123 of 05/2024, loads it through the window, acts on the widgets and then
 * checks both the screen and the database. Message boxes are answered from a script, so answers
 * must be queued before the call that raises the box. The row hold is checked from both sides: by
 * asking the window and by trying to reserve the same row separately.
 */
#include "requests/registration/frmalteracaocadastral.h"
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "platform/db/reserva.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/registra.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_requerente.h"
#include "harness/fixture.h"
#include "harness/lapso.h"
#include "harness/relogio_manual.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace rq;

namespace {

// Leaves one window at most open per test: carrega reuses the open one, and TearDown deletes it.
// Since request numbers start from a seeded counter, the tests can hard-code 123 and 202405 as the
// key.
class CargaSimples : public rqtest::RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // Must be in place before the window opens, because relogio() later casts the window's
        // TimeOut to RelogioManual without checking.
        RelogioEdicao::defineFabrica([] { return std::make_unique<rqtest::RelogioManual>(); });
        estado().TimeOut_Telas = 60000;
        estado().DadosOperador = "OPERADOR01XYZ";
        requests::Registra();
        // Replaces the print output with a capture of "file name|selection formula", a line break
        // and the generated text. The lambda holds this, so TearDown has to remove it before the
        // fixture goes away.
        FrmAlteracaoCadastral::defineSaida([this](rpt::Relatorio &r) {
            impressos << QFileInfo(r.ReportFileName()).fileName() + "|" + r.SelectionFormula() + "\n" + r.gera().texto();
        });
        contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento, dias_venc, Tipo_Rota_Leit) "
                      "VALUES (1, '202404', 10, '1')");
        // The last number used is 122, so the next request stored becomes 123, which gravado
        // asserts.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        // Code 30 has tipo 0, the one this window accepts; 31, 32 and 33 have other tipos and
        // serve the refused loads. The blanks around TROCA DE NOME check that the combo shows it
        // trimmed. Code 77 is left out on purpose, for the type that cannot be found.
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
                   "emite_Conta, Informa_Contas_e_Consumo, emite_os, emite_requerimento) VALUES "
                   "(30, 0, 'A', ' TROCA DE NOME ', 'N', 'S', 'N', 'S', 'N'), "
                   "(31, 1, 'A', 'LIGACAO', 'N', 'S', 'N', 'N', 'N'), (32, 2, 'A', 'AVULSO', 'N', 'S', 'N', 'N', 'N'), "
                   "(33, 5, 'A', 'OUTRO', 'N', 'S', 'N', 'N', 'N')");
        req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, converte_hora) VALUES "
                   "(12, 'S', 'VISTORIA', 100, 'N'), (15, 'S', 'TAXA', 200, 'N')");
        // Street 9 belongs to district 4, which belongs to locality 3 in municipality 1. The
        // municipality restriction test relies on this chain.
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (3, 1, 'VILA')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (4, 'CENTRO', 3)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES "
                      "(9, 'FLORES', 'RUA', 4)");
    }
    void TearDown() override
    {
        // The windows go first, while the print capture and timer factory they were opened with
        // are still installed; the shared hooks are cleared afterwards. Deleting a null window is
        // harmless when a test opened none.
        frmlocalizar_Requerente::descarrega();
        delete FrmAlteracaoCadastral::aberta();
        FrmAlteracaoCadastral::defineSaida({});
        RelogioEdicao::defineFabrica({});
        // Drops the registered actions too, including the listing stub of one test, whose lambda
        // refers to a local variable of that test.
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // Builds one budget line the way the list box stores it, with quantity 1. The result is
    // dereferenced unchecked, so the code and value passed must form a valid line. The tests later
    // find a line by the code at its end, such as "0012".
    static QString linhaCarga(qint64 codigo, const char *valor)
    {
        altcad::LinhaOrc l;
        l.tipo = "S";
        l.nome = codigo == 12 ? "VISTORIA" : "TAXA";
        l.qtde = db::Dinheiro::deInteiro(1);
        l.valor = db::Dinheiro::deTexto(valor);
        l.codigo = codigo;
        return *altcad::MontaLinhaOrc(l);
    }
    // Request 123 of 05/2024 (type `tipo`), 100,00 and 200,00 at 10 % in 3.
    void gravado(qint64 tipo = 30)
    {
        // Stores the request straight through the save function, without the window, so that load
        // tests do not depend on the entry screen.
        altcadsimples::TelaSimples t;
        t.tipo.codigo = tipo;
        t.referencia = "202405";
        t.diasVenc = 10;
        t.operador = "OPERADOR01";
        t.nome = "JOAO";
        // The street is identified by the code at the end of the line: 0009 is the seeded FLORES.
        t.linhaRua = "x - 0009";
        t.numero = "15";
        t.telefone = "5555";
        t.osConfirmada = "SIM - VISTORIA";
        t.deferimento = u8("NÃO");
        t.dataDeferimento = "02/05/2024";
        t.dataRequerimento = "03/05/2024";
        t.observacao = "MUDAR NOME";
        t.tipoCobranca = altcadsimples::TextoCobrancaSimples(0);
        t.desconto = "10";
        t.parcelas = "3";
        // The budget is 100 + 200 = 300; less 10 % it is 270,00, and three instalments make 90,00
        // each.
        t.valorAPagar = "270,00";
        t.linhasOrcamento = {linhaCarga(12, "100"), linhaCarga(15, "200")};
        ASSERT_EQ(altcadsimples::InsereRequerimentoSimples(req(), t).numero, 123);
    }
    FrmAlteracaoCadastral *carrega(const QString &numero = "000123.052024-7")
    {
        // Opens the window through its registered action only when none is open, so a second call
        // in the same test reloads into the same window and shows what the earlier load left
        // behind.
        if (!FrmAlteracaoCadastral::aberta()) {
            EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral"));
        }
        FrmAlteracaoCadastral *j = FrmAlteracaoCadastral::aberta();
        j->Txtnum_Requerimento->setText(numero);
        // Setting the text alone does not stand for a finished entry here; the lookup is called
        // directly. The number reads as request 123, month 05/2024 and check digit 7.
        j->Ve_se_existe();
        return j;
    }
    // Whether another workstation could hold the request row now.
    bool outraSegura()
    {
        // Tries a separate reservation on the same row. A database error counts as "taken", so
        // false means either a refused or a failed attempt.
        db::Reserva r(req());
        try {
            return r.segura("Requerimento", "num_requerimento = 123 AND data_ref_requerimento = '202405'");
        } catch (const db::Error &) {
            return false;
        }
    }
    // Valid only for a window created after SetUp installed the factory; the tests use it to fire
    // the time-out without waiting.
    rqtest::RelogioManual *relogio(FrmAlteracaoCadastral *j) { return static_cast<rqtest::RelogioManual *>(j->TimeOut); }
    // One entry per printed report, in print order.
    QStringList impressos;
};

// Follows one request from load to time-out and then replaces it with an unknown number, checking
// at each stage that the buttons, the timer and the row hold agree.
TEST_F(CargaSimples, ANumberFromTheSearchLoadsTheRequestAndHoldsItsRow)
{
    gravado();
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega(); // the check digit 7 is not verified
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
    // The type is locked once a request is loaded, while the other fields stay open to change.
    EXPECT_FALSE(j->CmbTipo_Alteracao->isEnabled());
    EXPECT_EQ(j->CmbTipo_Alteracao->currentText(), "TROCA DE NOME");
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");
    EXPECT_TRUE(j->CmbEnd_requerente->currentText().endsWith("0009"));
    EXPECT_EQ(j->MskEnd_num_requerente->text(), "15");
    EXPECT_EQ(j->TxtTelefone->text(), "5555");
    EXPECT_EQ(j->Txtobservacao->toPlainText(), "MUDAR NOME");
    EXPECT_EQ(j->CmbOSConfirmada->currentText(), "SIM"); // no type issues an inspection: the line is not offered
    EXPECT_EQ(j->CmbDeferimento->currentText(), u8("NÃO"));
    EXPECT_EQ(j->Mskdeferimento_data->text(), "02/05/2024");
    EXPECT_EQ(j->MskData_Requerimento->text(), "03/05/2024");
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "270,00");
    // The instalment is worked out again on the screen: 270,00 / 3 = 90,00.
    EXPECT_EQ(j->TxtVr_parcelas->text(), "90,00");
    EXPECT_TRUE(j->editavel() && j->orcamentoAlteravel());
    EXPECT_TRUE(j->CmdAdicionar_Orcamento->isEnabled());
    EXPECT_TRUE(relogio(j)->ligado());
    EXPECT_TRUE(j->seguraRequerimento());
    EXPECT_FALSE(outraSegura());

    // The idle time-out ends the editing: consultation, the row let go.
    relogio(j)->dispara();
    // After the time-out the data stay readable, but the save and budget buttons go off along with
    // the hold, so another workstation can edit.
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    EXPECT_FALSE(relogio(j)->ligado());
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");
    EXPECT_TRUE(outraSegura());

    // An unknown number leaves the screen empty without a message.
    carrega("000999.052024-1");
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // The typed number survives while the fields of the earlier request are emptied, and no hold
    // remains.
    EXPECT_EQ(j->Txtnum_Requerimento->text(), "000999.052024-1");
    EXPECT_FALSE(j->seguraRequerimento());
}

TEST_F(CargaSimples, AnInactiveTypeIsShownAndOtherFamiliesAreRefused)
{
    gravado();
    // Deactivating a type must not hide it from requests already stored with it; the combo still
    // has to show its name.
    req().exec("UPDATE Tipo_Requerimento SET situacao = 'I' WHERE cod_requerimento = 30");
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    EXPECT_EQ(j->CmbTipo_Alteracao->currentText(), "TROCA DE NOME");
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    struct Caso {
        qint64 tipo;
        const char *mensagem; // "" silent
    };
    // What decides is the tipo of the request's type: 31 and 32 are named in the message, 33 is
    // refused silently, and 77 has no row at all, its code padded to three digits in the text.
    const Caso casos[] = {
        {31, "Este número de requerimento não faz parte da 'Alteração Cadastral', pois é referente à 'Pedido de "
             "Ligação'...!"},
        {32, "Este número de requerimento não faz parte da 'Alteração Cadastral', pois é referente à 'Requerimentos "
             "Diversos'...!"},
        {33, ""},
        {77, "Tipo de requerimento 077 não encontrado. Processo interrompido...!"},
    };
    for (const Caso &c : casos) {
        j->CmdLimparTela->click(); // lets the row go
        // No WHERE clause is needed because the test stores a single request.
        req().exec("UPDATE Requerimento SET tipo_requerimento = ?", {c.tipo});
        // Empties the recorded boxes so that the comparison below sees just the messages of this
        // load.
        r.limpa();
        carrega();
        EXPECT_EQ(r.textos().join("|"), u8(c.mensagem)) << c.tipo;
        // A refused load must leave the window ready for a new entry: insert caption, empty name
        // and no hold on the row.
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir") << c.tipo;
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty()) << c.tipo;
        EXPECT_FALSE(j->seguraRequerimento()) << c.tipo;
        // The discount box still works after a refused load.
        j->Txtdesconto->setText("5");
        j->Txtdesconto_LostFocus();
        EXPECT_EQ(j->Txtdesconto->text(), "5,00") << c.tipo;
    }
}

TEST_F(CargaSimples, ASlipInTheBankFreezesTheBudgetAndConcludedOrCancelledRequestsAreNotSaved)
{
    gravado();
    // With 'B' on the slip the request can still be saved, but the budget list and charge type are
    // locked.
    req().exec("UPDATE Espelho_conta SET situacao = 'B'");
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    EXPECT_TRUE(j->CmdDiversos->isEnabled());
    EXPECT_FALSE(j->orcamentoAlteravel());
    EXPECT_FALSE(j->CmdAdicionar_Orcamento->isEnabled());
    EXPECT_FALSE(j->CmbTipo_cobranca->isEnabled());
    // Saved without a budget change: the slip stays as it was.
    j->TxtNome_requerente->setText("JOSE");
    // Queued before the save because Botao_Atualizar raises its boxes and waits for the answers
    // inside the call.
    r.responde(caixa::Cancel);
    EXPECT_TRUE(j->Botao_Atualizar()) << r.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString(), "JOSE");
    // No reversal row and an unchanged slip status show that a save without budget changes leaves
    // the charge alone.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Estorno").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT situacao FROM Espelho_conta").toString(), "B");
    EXPECT_TRUE(outraSegura());

    struct Caso {
        int situacao;
        const char *mensagem;
    };
    // Both statuses open the request read-only. Status 6 does so without a message and still
    // allows cancelling; status 7 explains itself and leaves the cancel button off.
    const Caso casos[] = {{6, ""}, {7, "Requerimento cancelado. Não será permitido alterações!"}};
    for (const Caso &c : casos) {
        j->CmdLimparTela->click();
        req().exec("UPDATE Requerimento SET situacao = ?", {c.situacao});
        r.limpa();
        carrega();
        EXPECT_EQ(r.textos().join("|"), u8(c.mensagem));
        EXPECT_FALSE(j->CmdDiversos->isEnabled());
        EXPECT_FALSE(j->editavel());
        EXPECT_EQ(j->cmdCancelar->isEnabled(), c.situacao == 6);
    }
}

// Covers the whole chain of a budget change: the list line goes, the instalment is recalculated,
// the save rewrites the charge and the slip is printed from the stored rows.
TEST_F(CargaSimples, TheUpdateThroughTheWindowChangesTheBudgetAndPrintsTheSlip)
{
    gravado();
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    // Remove the 100,00 line.
    for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
        if (j->LstServicos_e_Materiais->item(i)->text().endsWith("0012"))
            j->LstServicos_e_Materiais->setCurrentRow(i);
    // The row was selected by its code suffix, so the test does not depend on the order in which
    // lines were loaded.
    j->CmdRemover_orcamento_Click();
    // What remains is 200,00; less 10 % it is 180,00, divided by 3 is 60,00.
    EXPECT_EQ(j->TxtVr_parcelas->text(), "60,00");
    r.responde(caixa::No); // the slip to the preview
    EXPECT_TRUE(j->Botao_Atualizar()) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.ultima().texto, u8("Deseja enviar a CONTA direto para a Impressora?"));
    // Stops the test here if nothing was printed, since the checks below index the first entry.
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains("Conta.rpt|")) << impressos[0].toStdString();
    // The formula must name both parts of the key, number and month, and then limit the charge
    // lines by status.
    EXPECT_TRUE(impressos[0].contains("|{Faturamento.num_requerimento}   = 123 and {Faturamento.data_ref_requerimento}   "
                                      "= '202405' and ({Faturamento.situacao} = '1' or"))
        << impressos[0].toStdString();
    // Only the slip line still charged is printed.
    EXPECT_TRUE(impressos[0].contains("CONTA - TROCA DE NOME")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains("TAXA")) << impressos[0].toStdString();
    EXPECT_FALSE(impressos[0].contains("VISTORIA")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains("60,00")) << impressos[0].toStdString();
    // The removed service stays in Faturamento marked 'E' instead of being deleted, which is how
    // the formula's status filter keeps VISTORIA off the slip.
    EXPECT_EQ(req().scalar("SELECT situacao FROM Faturamento WHERE cod_servico = 12").toString(), "E");
    // The slip carries one instalment, 60,00, not the 180,00 total.
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT valor FROM Espelho_conta")), db::Dinheiro::deTexto("60"));
    // A successful save returns the window to an empty entry screen and releases the row.
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->Txtnum_Requerimento->text().isEmpty());
    EXPECT_FALSE(j->seguraRequerimento());
}

TEST_F(CargaSimples, CancellingConsultationAndTheRequestSearch)
{
    gravado();
    caixa::Roteiro r;
    EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral"));
    FrmAlteracaoCadastral *j = FrmAlteracaoCadastral::aberta();
    // With no number on the screen, cancelling stops at a message before any question is asked.
    j->cmdCancelar->click();
    EXPECT_EQ(r.ultima().texto, u8("Requerimento não informado...!"));

    // The search hands the chosen request back and the window loads it.
    j->CmdLocalizar->click();
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmAlteracaoCadastral");
    // The search result is a single string: the name padded to 25, a separator, then the number
    // without its dot. The window must turn 000123052024 into 000123.052024.
    d->cmbnum_requerimento->setText(QString("JOAO").leftJustified(25) + " - 000123052024-7");
    d->cmdexibir_Click();
    EXPECT_EQ(j->Txtnum_Requerimento->text().left(13), "000123.052024");
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");

    // Consultation lets the row go and keeps the screen.
    j->CmdConsulta->click();
    EXPECT_FALSE(j->CmdDiversos->isEnabled());
    EXPECT_TRUE(outraSegura());
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");

    carrega();
    // Loading again from consultation takes the hold back; cancelling needs an editable request.
    EXPECT_FALSE(outraSegura());
    r.limpa();
    // Two answers in the order they are asked for: the confirmation, then the reason as text.
    r.responde(caixa::Yes).respondeTexto("desistiu");
    j->cmdCancelar->click();
    // Cancelling keeps the row and sets status 7, the one that a later load reports as cancelled.
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento").toInt(), 7) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_TRUE(j->Txtnum_Requerimento->text().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
}

TEST_F(CargaSimples, ApprovalDateAndProtocolBoxes)
{
    caixa::Roteiro r;
    EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral"));
    FrmAlteracaoCadastral *j = FrmAlteracaoCadastral::aberta();
    j->show();
    // Sends the focus-out event straight to the widget, so the leave handlers run even if the
    // window never gets real focus from the platform.
    const auto sai = [&](QWidget *w) {
        QFocusEvent e(QEvent::FocusOut);
        QCoreApplication::sendEvent(w, &e);
    };
    // No choice is selected, so a date typed alone must be rejected and wiped on leaving.
    j->CmbDeferimento->setCurrentIndex(-1);
    j->Mskdeferimento_data->setText("01/02/2024");
    sai(j->Mskdeferimento_data);
    EXPECT_EQ(r.ultima().texto, u8("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!"));
    // The emptied field may still hold the mask's slashes, so they are stripped before testing for
    // empty.
    EXPECT_TRUE(j->Mskdeferimento_data->text().remove('/').trimmed().isEmpty());
    j->CmbDeferimento->setCurrentIndex(0);
    sai(j->CmbDeferimento);
    // Leaving the combo with a choice and an empty date fills in today.
    EXPECT_EQ(j->Mskdeferimento_data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // Delete removes the choice; leaving the combo then empties the date.
    QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(j->CmbDeferimento, &del);
    EXPECT_EQ(j->CmbDeferimento->currentIndex(), -1);
    sai(j->CmbDeferimento);
    EXPECT_TRUE(j->Mskdeferimento_data->text().remove('/').trimmed().isEmpty());
    // A well-formed date that the calendar does not have: February never reaches 31.
    j->MskData_Requerimento->setText("31/02/2024");
    sai(j->MskData_Requerimento);
    EXPECT_EQ(r.ultima().texto, u8("Data Inválida...!"));
    j->MskNum_Protocolo->setText("42");
    sai(j->MskNum_Protocolo);
    // Leaving the protocol field pads it with zeros to six digits.
    EXPECT_EQ(j->MskNum_Protocolo->text(), "000042");
}

TEST_F(CargaSimples, KeysRestartTheIdleCountAndTheListingClearsTheScreen)
{
    gravado();
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    // Loading already started the timer, so the test counts restarts from this value rather than
    // from zero.
    const int antes = relogio(j)->partidas;
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(j->TxtNome_requerente, &tecla);
    // partidas counts starts: one key press while editing adds exactly one.
    EXPECT_EQ(relogio(j)->partidas, antes + 1);
    j->CmdConsulta->click();
    QCoreApplication::sendEvent(j->TxtNome_requerente, &tecla);
    EXPECT_EQ(relogio(j)->partidas, antes + 1); // no longer editing

    bool listagem = false;
    // Stands in for the listing window, so the click can be observed without opening it.
    registraAcao("FrmImpRequerimentos", [&] { listagem = true; });
    carrega();
    j->CmdListagem->click();
    EXPECT_TRUE(listagem);
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // An entry screen has no row to time out: keys leave the timer off.
    const int depois = relogio(j)->partidas;
    QCoreApplication::sendEvent(j->TxtNome_requerente, &tecla);
    EXPECT_EQ(relogio(j)->partidas, depois);
    EXPECT_FALSE(relogio(j)->ligado());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_FALSE(j->seguraRequerimento());
}

TEST_F(CargaSimples, ARequestWithoutApprovalIsSavedUndecidedWithTodaysDate)
{
    gravado();
    // Simulates a stored request with no decision: an unrecognised letter and the server's zero
    // date. The load must show an empty combo and today's date instead of those raw values.
    req().exec("UPDATE Requerimento SET deferimento = 'X', deferimento_data = ?", {kDataZeroServidor});
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    EXPECT_EQ(j->CmbDeferimento->currentIndex(), -1);
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(j->Mskdeferimento_data->text(), hoje);
    r.responde(caixa::Cancel);
    ASSERT_TRUE(j->Botao_Atualizar()) << r.textos().join("|").toStdString();
    const db::Row q = req().query("SELECT deferimento, deferimento_data FROM Requerimento").front();
    // An empty choice is written as 'I', and the date shown on the screen is what gets stored.
    EXPECT_EQ(q.text("deferimento"), "I");
    EXPECT_EQ(q.dateTime("deferimento_data").date(), QDate::currentDate());
}

TEST_F(CargaSimples, AStreetOfAnotherMunicipalityIsNeitherListedNorShown)
{
    gravado();
    estado().RestringeMunicipio = true;
    // The operator is limited to municipality 2 while the seeded street lies in 1, so the combo
    // stays empty; the rest of the request still loads.
    estado().MunicipiosOperador = "2";
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = carrega();
    EXPECT_EQ(j->CmbEnd_requerente->count(), 0);
    EXPECT_EQ(j->CmbEnd_requerente->currentIndex(), -1);
    EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");
    // estado() is shared state, so the restriction is lifted again before the test ends.
    estado().RestringeMunicipio = false;
    estado().MunicipiosOperador.clear();
}

} // namespace

// A hold that lapsed while the workstation stood still, the request taken by
// another workstation meanwhile: the save writes only over the row as the
// screen loaded it, else refuses naming the field with nothing written and
// shows the request as stored now; once the window's tick runs it tells the
// clerk at once and reloads.
TEST_F(CargaSimples, ASaveThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    gravado();
    // recusa says whether the save must be refused, tique whether the window notices the loss
    // before any save. An empty outra means the other workstation took the row but changed
    // nothing.
    const struct {
        const char *nome, *outra;
        bool recusa, tique;
    } casos[] = {
        {"the other saved", "UPDATE Requerimento SET telefone = '9999' WHERE num_requerimento = 123", true, false},
        {"the other only held it", "", false, false},
        {"the tick ran first", "UPDATE Requerimento SET telefone = '9999' WHERE num_requerimento = 123", false, true},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        // Earlier rounds change the phone or the name, so each case starts by restoring both
        // stored values.
        req().exec("UPDATE Requerimento SET telefone = '5555', nome_requerente = 'JOAO' WHERE num_requerimento = 123");
        // Declared before the load so that the hold taken by carrega already falls under it.
        rqtest::ReservasCurtas curtas;
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        FrmAlteracaoCadastral *j = carrega();
        ASSERT_TRUE(j->seguraRequerimento());
        j->TxtNome_requerente->setText("JOSE");
        {
            // The second workstation exists only inside this block; it is gone before the window
            // saves or reloads.
            rqtest::SegundaEstacao b(params);
            rqtest::lapsaEOutraGrava(b, b.req(), "Requerimento", "num_requerimento = 123", k.outra);
        }
        const QString telefone = *k.outra ? "9999" : "5555";
        auto nome = [&] {
            return req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 123").toString().trimmed();
        };
        // Here the loss is noticed before saving, so the typed JOSE is discarded and the stored
        // JOAO returns together with the other workstation's phone.
        if (k.tique) {
            EXPECT_TRUE(rqtest::avisouPerdaERecarregou(r));
            EXPECT_EQ(j->TxtTelefone->text(), telefone);
            EXPECT_EQ(j->TxtNome_requerente->text(), "JOAO");
            EXPECT_TRUE(j->seguraRequerimento()); // held again, as stored now
            // The same window serves the next case, so the reloaded request is cleared from it
            // first.
            j->Limpar_Variaveis(1);
            continue;
        }
        r.limpa();
        r.responde(caixa::Cancel);
        // The lapsed hold alone is not a reason to refuse: when the row is still as loaded, the
        // save goes through and JOSE is stored with the phone 5555.
        const bool gravou = j->Botao_Atualizar();
        EXPECT_EQ(gravou, !k.recusa) << r.textos().join("|").toStdString();
        EXPECT_EQ(req().scalar("SELECT telefone FROM Requerimento WHERE num_requerimento = 123").toString().trimmed(),
                  telefone);
        if (k.recusa) {
            ASSERT_GE(r.quantas(), 1);
            // The conflict is reported by column, telefone, although the clerk edited the name;
            // JOAO below proves that the whole save was dropped, not just the clashing field.
            EXPECT_EQ(r.caixas().front().texto,
                      u8("O campo \"telefone\" foi alterado em outra estação depois de carregado nesta tela. Nada foi "
                         "gravado e a tela foi recarregada com o que está gravado agora: confira e refaça a alteração."));
            EXPECT_EQ(nome(), "JOAO");
            EXPECT_EQ(j->TxtTelefone->text(), "9999");
            j->Limpar_Variaveis(1);
        } else {
            EXPECT_EQ(nome(), "JOSE");
        }
    }
}
