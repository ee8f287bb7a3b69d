/*
 * Drives the bank and agency register window frmcadbanco, and the save, delete and rule functions
 * behind it, against a database seeded afresh by the fixture. A test scripts its message-box
 * answers in a Roteiro, opens the window, types the two codes, works the controls and then checks
 * the stored rows, the audit rows and whether a second connection can take the agency row. Looking
 * up a known agency holds its row until a save, delete, print, time-out or new look-up lets it go.
 * The tests with two workstations use a second station with its own connections to force one
 * operation into the middle of another.
 */
#include "common/caixa.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/estado/estado.h"
#include "finance/banks/frmcadbanco.h"
#include "finance/registra.h"
#include "registers/janelacadastro.h"
#include "registers/logradouro.h"
#include "search/frmlocalizar_banco.h"
#include "search/combosimples.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"
#include "harness/relogio_manual.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace rqtest;

namespace rq::bancos {
namespace {

class CadBanco : public RegrasTeste {
protected:
    // The base set-up comes first, because the state and connections used below belong to it. The
    // rows seeded here are counted by the tests: three bank rows give three transfer choices for a
    // new agency and a printed total of 3, so another seeded bank would change those expectations.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // Set before a window exists, so that the window's TimeOut is a RelogioManual that a test
        // can fire by hand. The cast in the time-out test relies on it.
        RelogioEdicao::defineFabrica([] { return std::make_unique<RelogioManual>(); });
        Estado &e = estado();
        // A value above zero lets the window's time-out run while a row is held; with 0 it stays
        // off, as the test of the opening settings checks.
        e.TimeOut_Telas = 10000;
        e.TriggerSeqConta = "S";
        e.DirExe_Contas = pasta.path();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"opc_dco", "0"}});
        insere(contas(), "Bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}});
        insere(contas(), "Logradouro",
               {{"cod_logradouro", 12}, {"nome_logradouro", "RUA DAS PALMEIRAS DO NORTE"}, {"tipo", "RUA"},
                {"cod_bairro", 3}});
        banco(1, 0, "BANCO UM", "MATRIZ");
        banco(1, 123, "BANCO UM", "CENTRO");
        banco(104, 45, "CAIXA", "NORTE");
    }
    // The window goes first, while its connection and state still exist, then the deletes it may
    // have queued are run. Only after that are the clock factory and the base fixture taken down.
    void TearDown() override
    {
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RelogioEdicao::defineFabrica({});
        RegrasTeste::TearDown();
    }
    // Inserts a full bank row in its stored form, which differs from what the window shows: a due
    // day of "00" appears as an empty box, a tariff of "1.5000" as 1.50 and sequence 10 as 000010.
    // Some texts hold one blank rather than nothing.
    void banco(int b, int a, const char *nome, const char *ag, int seqFebraban = 10)
    {
        insere(contas(), "banco",
               {{"cod_banco", b}, {"cod_agencia", a}, {"nome_banco", nome}, {"nome_agencia", ag},
                {"sequencial_febraban", seqFebraban}, {"sequencial_dco", 20}, {"dia_venc1", "10"},
                {"dia_venc2", "00"}, {"dia_venc3", "00"}, {"VrTarifa", "1.5000"}, {"layoutDCO", 4},
                {"CodBancoBDA", "02.1"}, {"ramal_contacto", " "}, {"nome_contacto", " "}, {"Drive", " "},
                {"cod_convenio", " "}, {"cod_logradouro", 0}, {"num_imovel", 0}, {"fone", ""},
                {"MascaraCodLigDCO", 0}, {"PreencheZerosContaCorrente", "0"}, {"Dia_RepasseDCO", 0},
                {"CodReduzido", 0}, {"Mascara_ContaCorrente", 0}});
    }
    // The fixture keeps ownership; the pointer returned is good until the next call or a reset. On
    // a second call the new window is built before the old one is destroyed, so for a moment both
    // exist.
    frmcadbanco *abre()
    {
        janela = std::make_unique<frmcadbanco>();
        return janela.get();
    }
    // Types the two codes and leaves the agency box.
    void digita(frmcadbanco *j, const QString &b, const QString &a)
    {
        // The focus handlers are called directly, so no real focus or visible window is needed.
        // The order matters: the bank code must be in place when leaving the agency box starts the
        // look-up of the pair.
        j->txtcod_banco_GotFocus();
        j->txtcod_banco->setText(b);
        j->txtcod_banco_LostFocus();
        j->txtcod_agencia_GotFocus();
        j->txtcod_agencia->setText(a);
        j->txtcod_agencia_LostFocus();
    }
    // Gives the audit rows of one operation as "field|old|new|key". The tests use 40 for an
    // insert, 41 for a change, 42 for a delete and 43 for a print. The query has no ORDER BY, so
    // the list is sorted to make comparisons stable.
    QStringList auditoria(int op)
    {
        QStringList out;
        for (const db::Row &r : contas().query(
                 "SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria FROM auditoria WHERE operacao = ?",
                 {op}))
            out << r.text("AltCad_CampoModif") + "|" + r.text("AltCad_Antigo") + "|" + r.text("AltCad_Novo") + "|" +
                       r.text("Auditoria");
        out.sort();
        return out;
    }
    // Empty when the agency passes its money to no other, which is how the tests see that a
    // transfer row is absent or was deleted.
    std::optional<Agencia> repasse(int b, int a) { return RepasseDe(contas(), {b, a}); }
    // A row as a save without the window writes it: texts blank, not null.
    static DadosBanco dados(Agencia a, const char *agencia, int logradouro = 0)
    {
        DadosBanco d;
        d.chave = a;
        d.nome_agencia = agencia;
        d.cod_logradouro = logradouro;
        // A default QString is null, while QString("") is empty but not null. nome_agencia is left
        // out of the loop because it has already been given its value.
        for (QString *t : {&d.nome_banco, &d.fone, &d.ramal_contacto, &d.nome_contacto, &d.Drive, &d.CodBancoBDA,
                           &d.dsBDA_Agencia, &d.dsBDA_Convenio, &d.dsBDA_ContaBancaria})
            *t = QString("");
        return d;
    }
    // Asks from a second connection whether the agency row is free. A lock error means that
    // someone holds it and gives false; a hold that succeeds is released at once, so the probe
    // does not block the steps after it.
    bool seguraOutra(int b, int a)
    {
        auto outra = outraConexao(contas().ownDb(), contas().otherDb());
        db::Reserva segunda(*outra);
        try {
            const bool ok = segunda.segura("banco", "cod_banco = ? AND cod_agencia = ?", {b, a});
            segunda.libera();
            return ok;
        } catch (const db::Error &e) {
            return e.kind() != db::ErrorKind::Lock;
        }
    }
    QTemporaryDir pasta;
    // Holds at most one window. A test that needs a second window at the same time must own that
    // one itself.
    std::unique_ptr<frmcadbanco> janela;
};

// One input to a field rule and its outcome. texto is what the box should contain afterwards; an
// empty mensagem means the rule raises no complaint, even where it empties the text. diasUteis is
// passed on only for the due days.
struct CasoRegra {
    const char *campo;
    const char *entrada;
    bool diasUteis;
    const char *texto;
    const char *mensagem;
};

TEST_F(CadBanco, EachCheckedFieldKeepsFormatsOrRefusesItsText)
{
    // The cases sit at the edges of each rule. Day 24 is refused when business days count (1-23)
    // but kept otherwise, where 32 is the first refused. Accepted numbers are padded, "5" to "05"
    // and "7" to "007", and "2,5" becomes "2.50". Letters in a due day or transfer day are dropped
    // silently, while in a mask or tariff they bring a message.
    const CasoRegra casos[] = {
        {"venc1", "24", true, "", "O vencimento (dia útil) tem que estar entre 1-23. Verifique...!"},
        {"venc2", "24", true, "", "O vencimento tem que estar entre 1-23. Verifique...!"},
        {"venc1", "24", false, "24", ""},
        {"venc1", "5", false, "05", ""},
        {"venc1", "32", false, "", "O vencimento tem que estar entre 1-31. Verifique...!"},
        {"venc1", "xx", false, "", ""},
        {"venc1", "", true, "", ""},
        {"mascara", "101", false, "101", ""},
        {"mascara", "-10", false, "-10", ""},
        {"mascara", "0", false, "", "Limite de 6 a 25 caracteres. Verifique...!"},
        {"mascara", "5", false, "", "Limite de 6 a 25 caracteres. Verifique...!"},
        {"mascara", "26", false, "", "Limite de 6 a 25 caracteres. Verifique...!"},
        {"mascara", "ab", false, "", "Campo numérico. Verifique...!"},
        {"tarifa", "abc", false, "", "Valor inválido. Verifique...!"},
        {"tarifa", "2,5", false, "2.50", ""},
        {"repasse", "3", false, "03", ""},
        {"repasse", "x", false, "", ""},
        {"reduzido", "7", false, "007", ""},
        {"contacc", "15", false, "", "Limite de 6 a 14 caracteres. Verifique...!"},
        {"contacc", "10", false, "10", ""},
    };
    for (const CasoRegra &c : casos) {
        const QString campo = c.campo, e = QString::fromUtf8(c.entrada);
        // The name picks the rule, and the last branch takes whatever is left. A new field
        // therefore needs its own branch, since a misspelt or unlisted name would be tested as the
        // current-account mask. The 1 or 2 given to RegraDiaVenc matters to the wording: only the
        // first due day's message mentions "dia útil".
        const Regra r = campo == "venc1"      ? RegraDiaVenc(e, c.diasUteis, 1)
                        : campo == "venc2"    ? RegraDiaVenc(e, c.diasUteis, 2)
                        : campo == "mascara"  ? RegraMascaraDCO(e)
                        : campo == "tarifa"   ? RegraTarifa(e)
                        : campo == "repasse"  ? RegraDiaRepasse(e)
                        : campo == "reduzido" ? RegraCodReduzido(e)
                                              : RegraMascaraCC(e);
        EXPECT_EQ(r.texto, QString::fromUtf8(c.texto)) << c.campo << " " << c.entrada;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.campo << " " << c.entrada;
    }
}

TEST_F(CadBanco, TheWindowAppliesTheBusinessDaySettingToTheDueDayBox)
{
    // Stored before the window is opened, so that the setting is already there when the window is
    // built.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "Controle", 206, "SIM");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_TRUE(j->diasUteis());
    EXPECT_EQ(j->lblDiasVencto->text(), QString::fromUtf8("Venc (dia útil):"));
    j->txtdia_venc1->setText("24");
    // A real FocusOut event is sent here instead of calling a handler, so the test also covers the
    // link between the box and its rule.
    QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(j->txtdia_venc1, &sai);
    EXPECT_EQ(j->txtdia_venc1->text(), "");
    // An assertion that stops the test, since the next lines read the last box and need one to
    // exist.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("O vencimento (dia útil) tem que estar entre 1-23. Verifique...!"));
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
}

// Runs four look-ups in one window: new bank, new agency of a known bank, known agency, and bank
// 0. Each must also replace what the one before it left in captions, buttons, transfer list and
// hold.
TEST_F(CadBanco, ANewBankOpensForInsertAndAnAgencyOfAKnownBankShowsTheBankRowCaption)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "7", "0");
    EXPECT_EQ(j->txtcod_banco->text(), "007");
    EXPECT_EQ(j->txtcod_agencia->text(), "0000");
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    EXPECT_FALSE(j->linhaBanco());
    EXPECT_EQ(j->FraDadosBanco->title(), " Dados Febraban ");
    // Every row that passes nothing on is offered, agency 0000 rows too.
    EXPECT_EQ(j->cmbBancoRepasse->count(), 3);
    EXPECT_EQ(j->cmbBancoRepasse->currentIndex(), -1);

    digita(j, "1", "999"); // new agency of a known bank
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    EXPECT_TRUE(j->linhaBanco());
    EXPECT_EQ(j->FraDadosBanco->title(),
              QString::fromUtf8(" Dados Febraban não disponível - utilize a agencia 0 (zero)"));
    // The box is only painted like an unavailable one, by giving its background the button colour;
    // it can still take input.
    EXPECT_TRUE(j->txtdrive->isEnabled());
    EXPECT_EQ(j->txtdrive->palette().color(QPalette::Base), j->txtdrive->palette().color(QPalette::Button));

    digita(j, "1", "123"); // known agency: held and shown
    EXPECT_TRUE(j->editando());
    EXPECT_TRUE(j->linhaBanco());
    EXPECT_EQ(j->txtnome_agencia->text(), "CENTRO");
    // Stored and shown forms differ: 10 is padded to six digits, 1.5000 is cut to two decimals,
    // and the second due day, stored as "00", is shown empty.
    EXPECT_EQ(j->MskSequencial_Febraban->text(), "000010");
    EXPECT_EQ(j->TxtVrtarifa->text(), "1.50");
    EXPECT_EQ(j->txtdia_venc1->text(), "10");
    EXPECT_EQ(j->txtdia_venc2->text(), "");
    // An existing row is offered neither agency-0000 rows nor itself.
    ASSERT_EQ(j->cmbBancoRepasse->count(), 1);
    EXPECT_EQ(j->cmbBancoRepasse->itemText(0), "104/0045 - CAIXA - NORTE");
    // The look-up itself took the hold; nothing has been edited yet.
    EXPECT_FALSE(seguraOutra(1, 123));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();

    digita(j, "0", "5"); // bank 0: no look-up
    EXPECT_FALSE(j->cmdinserir->isEnabled());
    // Typing other codes lets go of the agency held before, even when the new codes lead to no
    // look-up.
    EXPECT_TRUE(seguraOutra(1, 123));
}

TEST_F(CadBanco, InsertWritesTheRowItsTransferAndOneAuditRowTogether)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "1", "7");
    j->txtnome_banco->setText("banco um");
    j->txtnome_agencia->setText(" vila nova ");
    // Only one street is seeded, so the first entry is street 12.
    j->cmblogradouro->setCurrentIndex(0);
    j->txtcod_convenio->clear();
    // Found by its text because a new agency is offered all three seeded rows, which makes a fixed
    // index depend on their order.
    j->cmbBancoRepasse->setCurrentIndex(j->cmbBancoRepasse->findText("104/0045 - CAIXA - NORTE"));
    j->cmdinserir->click();
    const db::Rows b = contas().query("SELECT * FROM banco WHERE cod_banco = 1 AND cod_agencia = 7");
    ASSERT_EQ(b.size(), 1);
    // The typed " vila nova " is stored trimmed and in capitals.
    EXPECT_EQ(b.front().text("nome_agencia"), "VILA NOVA");
    EXPECT_EQ(b.front().integer("cod_logradouro"), 12);
    // An emptied text is stored as one blank and, below, an untouched due day as "00", the same
    // forms the fixture seeds.
    EXPECT_EQ(b.front().text("cod_convenio"), " ");
    EXPECT_EQ(b.front().text("dia_venc1"), "00");
    EXPECT_EQ(b.front().integer("layoutDCO"), 4);
    EXPECT_EQ(repasse(1, 7), (Agencia{104, 45}));
    // An insert is audited as a whole: field, old and new values are blank and only the key tells
    // which agency it was. The transfer adds no audit row of its own.
    EXPECT_EQ(auditoria(40), QStringList{" | | |001-0007"});
    EXPECT_EQ(j->txtcod_banco->text(), ""); // back to the bank code, cleared
    EXPECT_EQ(r.quantas(), 0);
}

// The failure is placed in the audit insert. If the bank and transfer rows were committed apart
// from the audit row, they would survive it and the two counts at the end would not be 0.
TEST_F(CadBanco, AFailingInsertLeavesNeitherTheRowNorItsTransfer)
{
    contas().exec("CREATE TABLE falha_teste (x INTEGER)");
    // PostgreSQL triggers must call a function, so one that raises is created first; the other
    // backend can abort inside the trigger body.
    if (contas().backend() == db::Backend::PostgreSQL) {
        contas().exec("CREATE FUNCTION falha_aud() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falhou'; END $$ "
                      "LANGUAGE plpgsql");
        contas().exec("CREATE TRIGGER t_falha BEFORE INSERT ON auditoria FOR EACH ROW EXECUTE FUNCTION falha_aud()");
    } else {
        contas().exec("CREATE TRIGGER t_falha BEFORE INSERT ON auditoria BEGIN SELECT RAISE(ABORT, 'falhou'); END");
    }
    caixa::Roteiro r;
    // Answers the box that reports the failed save. It is queued before the click because the box
    // appears during it.
    r.responde(caixa::Cancel);
    auto *j = abre();
    digita(j, "1", "7");
    j->txtnome_agencia->setText("NOVA");
    j->cmbBancoRepasse->setCurrentIndex(0);
    j->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_agencia = 7").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Banco_Repasse").toInt(), 0);
}

TEST_F(CadBanco, ASequenceChangeIsSavedOnlyWhenTheClerkTypesConfirmado)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "1", "123");
    j->MskSequencial_Febraban->setText("11");
    // The answers are used in order: OK to the two warnings, then the text for the input box.
    // "confirmar" is close to the required word but not equal to it, so nothing may be saved.
    r.responde(caixa::OK).responde(caixa::OK).respondeTexto("confirmar");
    j->cmdalterar->click();
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.caixas()[0].texto, QString::fromUtf8("Atenção...! O sequencial Febraban/DCO esta sendo modificado."));
    EXPECT_EQ(r.caixas()[2].tipo, "InputBox");
    EXPECT_EQ(r.caixas()[2].titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(contas().scalar("SELECT sequencial_febraban FROM banco WHERE cod_agencia = 123").toInt(), 10);
    EXPECT_TRUE(j->editando()); // the row stays open
    EXPECT_FALSE(seguraOutra(1, 123));

    // Forgets the boxes seen so far, so the next count starts from zero. The sequence 11 is still
    // in its box after the refusal, which is why it is not typed again.
    r.limpa();
    r.responde(caixa::OK).responde(caixa::OK).respondeTexto("confirmado");
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 3);
    EXPECT_EQ(contas().scalar("SELECT sequencial_febraban FROM banco WHERE cod_agencia = 123").toInt(), 11);
    EXPECT_EQ(auditoria(41), QStringList{"sequencial_febraban|10|11|001-0123"});
    // Unlike the refused attempt, a completed save gives the row back.
    EXPECT_TRUE(seguraOutra(1, 123));
}

TEST_F(CadBanco, ANameChangeAsksNothingAndEveryChangedColumnIsAuditedOnce)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "1", "123");
    j->txtnome_agencia->setText("CENTRO VELHO");
    j->TxtVrtarifa->setText("2.00");
    // The second entry stands for layout 5, as the audit row "layoutDCO|4|5" below shows.
    j->cb_layoutDCO->setCurrentIndex(1);
    j->TxtDia_RepasseDCO->setText("03");
    j->txtdsBDA_Convenio->setText("CV1");
    j->txtdsBDA_ContaBancaria->setText("CC9");
    j->cmbBancoRepasse->setCurrentIndex(0); // 104/0045
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
    // The order is that of a case-sensitive sort, capitals before small letters, so VrTarifa comes
    // before dsBDA_ContaBancaria. Values are audited in normal form: the typed "03" is logged as 3
    // and the stored 1.5000 as 1.50. A missing transfer is logged as a blank, the unset dsBDA
    // columns as nothing.
    EXPECT_EQ(auditoria(41), (QStringList{"Banco_Repasse| |104/0045|001-0123", "Dia_RepasseDCO|0|3|001-0123",
                                          "VrTarifa|1.50|2.00|001-0123", "dsBDA_ContaBancaria||CC9|001-0123",
                                          "dsBDA_Convenio||CV1|001-0123", "layoutDCO|4|5|001-0123",
                                          "nome_agencia|CENTRO|CENTRO VELHO|001-0123"}));
    EXPECT_EQ(repasse(1, 123), (Agencia{104, 45}));

    // Saved again unchanged: no audit row.
    const int antes = contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 41").toInt();
    // The save closed the row, so it has to be looked up again. This also shows that the stored
    // transfer is selected on loading; otherwise the next save would remove it.
    digita(j, "1", "123");
    EXPECT_EQ(j->cmbBancoRepasse->currentText(), "104/0045 - CAIXA - NORTE");
    j->cmdalterar->click();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 41").toInt(), antes);
}

TEST_F(CadBanco, AnAgencyThatIsATransferTargetOffersNoTransferBank)
{
    // With this row 104/0045 receives money from 001/0123. A receiver may not pass money on, so
    // its own list must be empty and disabled, while the giver's list stays usable.
    insere(contas(), "Banco_Repasse",
           {{"Cod_banco", 1}, {"Cod_agencia", 123}, {"Cod_banco_repasse", 104}, {"Cod_agencia_repasse", 45}});
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "104", "45");
    EXPECT_EQ(j->cmbBancoRepasse->count(), 0);
    EXPECT_FALSE(j->cmbBancoRepasse->isEnabled());
    digita(j, "1", "123");
    // The same window disabled this list for the agency before, so loading another one must enable
    // it again.
    EXPECT_TRUE(j->cmbBancoRepasse->isEnabled());
    EXPECT_EQ(j->cmbBancoRepasse->currentText(), "104/0045 - CAIXA - NORTE");
    // Saving without a transfer bank deletes the transfer row.
    j->cmbBancoRepasse->setCurrentIndex(-1);
    j->cmdalterar->click();
    EXPECT_FALSE(repasse(1, 123).has_value());
}

TEST_F(CadBanco, DeleteIsRefusedWhileACustomerUsesTheAgencyAndTakesItsTransferRowOtherwise)
{
    // One customer on 104/0045 is enough to block its delete.
    insere(contas(), "usuario", {{"cod_ligacao", 77}, {"cod_banco", 104}, {"cod_agencia", 45}});
    insere(contas(), "Banco_Repasse",
           {{"Cod_banco", 1}, {"Cod_agencia", 0}, {"Cod_banco_repasse", 104}, {"Cod_agencia_repasse", 45}});
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "104", "45");
    j->cmdexcluir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Impossível excluir. Existem usuários que utilizam este banco...!"));
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Exclusão"));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_banco = 104").toInt(), 1);
    // A refused delete also releases the row, so other workstations are not kept out.
    EXPECT_TRUE(seguraOutra(104, 45));

    // Agency 0000 of a bank that still has agencies goes when no customer uses it.
    r.limpa();
    digita(j, "1", "0");
    j->cmdexcluir->click();
    EXPECT_EQ(r.quantas(), 0);
    // Bank 1 started with agencies 0000 and 0123; only the second is left, though the delete was
    // made on the bank's agency 0000.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_banco = 1").toInt(), 1);
    EXPECT_FALSE(repasse(1, 0).has_value());
    EXPECT_EQ(auditoria(42), QStringList{" | | |001-0000"});
}

// An agency named by a write-off batch (of either database) or by the slip
// account could be deleted, after which the collection bulletin left those
// batches out without a word. Each now refuses the delete, naming what uses it.
TEST_F(CadBanco, DeleteIsRefusedWhileABatchOrTheSlipAccountNamesTheAgency)
{
    // poe creates the one thing that blocks the delete and tira removes it, so that each case
    // meets a single obstacle and its message can be compared in full.
    struct Caso {
        const char *nome;
        std::function<void()> poe, tira;
        QString mensagem;
    };
    const QDateTime pago(QDate(2024, 3, 15), QTime(0, 0));
    const Caso casos[] = {
        {"lote do banco de requerimentos",
         [&] {
             // This batch lies in the database reached through req(), not in the one that holds
             // the banks, so the delete has to look in both.
             insere(req(), "capa_lote", {{"dt_pagto", pago}, {"cod_banco", 104}, {"cod_agencia", 45}, {"lote", 7},
                                          {"Qtde_guia", 3}, {"Situacao", 1}});
         },
         [&] { req().exec("DELETE FROM capa_lote"); },
         QString::fromUtf8("Impossível excluir. Existem lotes de baixa da agência 104/0045 (1 lote, o último pago em "
                           "15/03/2024)...!")},
        {"lotes do banco de contas",
         [&] {
             // Batch 1 is paid one day before pago and batch 2 two days before, that is 14/03 and
             // 13/03. The message must count both, use the plural and name the later date,
             // 14/03/2024.
             for (int lote : {1, 2})
                 insere(contas(), "capa_lote", {{"dt_pagto", pago.addDays(-lote)}, {"cod_banco", 104},
                                                {"cod_agencia", 45}, {"lote", lote}});
         },
         [&] { contas().exec("DELETE FROM capa_lote"); },
         QString::fromUtf8("Impossível excluir. Existem lotes de baixa da agência 104/0045 (2 lotes, o último pago em "
                           "14/03/2024)...!")},
        {"cedente",
         [&] {
             contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, DvAgencia, conta, dv_conta, Codigo_cedente,"
                           " especie_doc, Aceite, Carteira, Tipo_carteira, Nome_cedente, Local_pagto)"
                           " VALUES (104, 45, 5, '5678', '9', '123', 'DM', 'N', '17', 19, 'SANEAMENTO', '')");
         },
         [&] { contas().exec("DELETE FROM Cedente"); },
         QString::fromUtf8("Impossível excluir. A conta de cobrança (cadastro de cedente) utiliza a agência "
                           "104/0045...!")},
    };
    auto *j = abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.poe();
        // A fresh script for each case, so the count of one box is not disturbed by the cases
        // before it.
        caixa::Roteiro r;
        digita(j, "104", "45");
        j->cmdexcluir->click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, c.mensagem);
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Controle de Exclusão"));
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_banco = 104").toInt(), 1);
        // A refused delete leaves no audit row either.
        EXPECT_EQ(auditoria(42), QStringList{});
        c.tira();
    }
    // Another agency's batch names not this one.
    insere(req(), "capa_lote", {{"dt_pagto", pago}, {"cod_banco", 104}, {"cod_agencia", 46}, {"lote", 1}});
    // This delete goes through only if every obstacle above was removed and the batch of agency 46
    // is not taken for one of agency 45.
    caixa::Roteiro r;
    digita(j, "104", "45");
    j->cmdexcluir->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_banco = 104").toInt(), 0);
}

// One workstation inserts an agency passing its money on to 104/0045 while
// another makes 104/0045 pass on to 001/0123, each from a list read
// before: decided under one lock, the second finds the first's row and
// saves no target, so no agency both receives money and passes it on
// (PostgreSQL saved both, a chain).
TEST_F(CadBanco, TwoWorkstationsGivingTargetsAtOnceMakeNoChain)
{
    caixa::Roteiro r;
    SegundaEstacao b(params);
    db::Reserva janelaB(b.contas());
    // The second workstation looks up 104/0045 and holds it before the insert begins, as a window
    // opened earlier would.
    ASSERT_TRUE(b.como([&] { return Ve_se_existe(janelaB, {104, 45}).achou; }));
    const DadosBanco nova = dados({1, 7}, "NOVA"), norte = dados({104, 45}, "NORTE");
    // The first station is stopped at its insert into banco while the second tries its save. The
    // pattern allows a prefix before the table name, and the space and bracket after it keep
    // Banco_Repasse from matching.
    const Intercalado x = intercala(
        b, "^INSERT INTO \\S*banco \\(", [&] { Insere(contas(), nova, Agencia{104, 45}, "t"); },
        [&] { Altera(janelaB, norte, Agencia{1, 123}, "t"); });
    // These two checks give the rest its meaning: without the stop and the wait, the saves would
    // merely have run one after the other and the end state would prove nothing about the lock.
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    // The second save does not fail; it goes through without its target, so only the transfer from
    // 001/0007 exists afterwards.
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(repasse(1, 7), (Agencia{104, 45}));
    EXPECT_FALSE(repasse(104, 45).has_value());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Banco_Repasse").toInt(), 1);
    EXPECT_EQ(r.quantas(), 0);
}

// A street deleted on another workstation while a bank is saved on it:
// the delete waits for the save and then finds the bank (PostgreSQL
// deleted the street under it).
TEST_F(CadBanco, AStreetDeletedWhileABankIsSavedOnItIsInUse)
{
    caixa::Roteiro r;
    SegundaEstacao b(params);
    db::Reserva janelaB(b.contas()); // the street register open on it there
    // The delete below works through this hold, so the street must be held before the bank is
    // saved.
    ASSERT_TRUE(janelaB.segura("logradouro", "cod_logradouro = 12"));
    const DadosBanco nova = dados({1, 7}, "NOVA", 12);
    // Starts at a value that is not the expected refusal, so a delete that never ran cannot pass
    // for a refused one.
    int recusa = -1;
    const Intercalado x = intercala(
        b, "^INSERT INTO \\S*banco \\(", [&] { Insere(contas(), nova, std::nullopt, "t"); },
        [&] { recusa = registers::exclui(janelaB, registers::logradouro::definicao(), {"t", "t"}); });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(recusa, 2); // the banks' refusal
    // Both rows must remain: the bank just saved still points to a street that exists.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM logradouro WHERE cod_logradouro = 12").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM banco WHERE cod_logradouro = 12").toInt(), 1);
}

TEST_F(CadBanco, AnotherWorkstationMeetsRegistroBloqueadoUntilTheTimeOutFreesTheRow)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "1", "123");
    ASSERT_TRUE(j->editando());
    ASSERT_TRUE(j->TimeOut->ligado());
    SegundaEstacao outra(params);
    // Queued before the second window looks up the row, because the lock message appears inside
    // that call.
    r.responde(caixa::Cancel);
    // The window is created inside como() so that it works as the second station; built outside,
    // it would belong to the first and meet no lock.
    std::unique_ptr<frmcadbanco> j2 = outra.como([&] {
        auto w = std::make_unique<frmcadbanco>();
        digita(w.get(), "1", "123");
        return w;
    });
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_FALSE(j2->editando());

    const int bipes = r.beeps();
    // Fires the time-out without waiting. The window must drop the row, clear the codes and beep
    // once, with no message box.
    static_cast<RelogioManual *>(j->TimeOut)->dispara();
    EXPECT_FALSE(j->editando());
    EXPECT_EQ(j->txtcod_banco->text(), "");
    EXPECT_EQ(r.beeps(), bipes + 1);
    r.limpa();
    outra.como([&] {
        digita(j2.get(), "1", "123");
        EXPECT_TRUE(j2->editando());
        // Closed while still acting as the second station, the one it was opened under, which also
        // ends its hold on the row.
        j2.reset();
    });
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(CadBanco, LocalizarHandsTheChosenAgencyToTheLookUp)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->cmdlocalizar->click();
    frmlocalizar_Banco *l = frmlocalizar_Banco::aberto();
    ASSERT_TRUE(l);
    int i = 0;
    // This list writes the pair with a hyphen, "104-0045", where the transfer list uses a slash.
    // The entry is searched for so the test does not depend on the list's order.
    while (i < l->cmbBancoAgencia->count() && !l->cmbBancoAgencia->itemText(i).startsWith("104-0045"))
        ++i;
    ASSERT_LT(i, l->cmbBancoAgencia->count());
    l->cmbBancoAgencia->setCurrentIndex(i);
    l->cmdexibir->click();
    // No event loop runs in the test, so deletes queued by closing the search window are carried
    // out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(j->txtcod_banco->text(), "104");
    EXPECT_EQ(j->txtcod_agencia->text(), "0045");
    // The chosen codes are not just copied into the boxes; the look-up has run and the row is
    // held.
    EXPECT_TRUE(j->editando());
    EXPECT_EQ(j->txtnome_banco->text(), "CAIXA");
}

TEST_F(CadBanco, ThePrintListsTheBanksAsAskedAndIsAudited)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "1", "123");
    // Two questions come up. The second, answered Yes, limits the list to agency 0000, so 001/0000
    // is printed and 104/0045 is not.
    r.responde(caixa::No).responde(caixa::Yes);
    j->Cmdimprimir->click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.caixas()[1].texto, QString::fromUtf8("Deseja imprimir somente bancos com AGÊNCIA = 0?"));
    // Printing gives up the agency that was open.
    EXPECT_FALSE(j->editando());
    QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("001/0000")) << t.toStdString();
    EXPECT_FALSE(t.contains("104/0045")) << t.toStdString();
    // A print concerns no single agency, so even the key is blank.
    EXPECT_EQ(auditoria(43), QStringList{" | | | "});

    r.limpa();
    r.responde(caixa::No).responde(caixa::No);
    j->Cmdimprimir->click();
    t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("104/0045 | CAIXA | NORTE")) << t.toStdString();
    EXPECT_TRUE(t.contains("Total de bancos/agências: 3")) << t.toStdString();
}

TEST_F(CadBanco, TheOpeningFollowsTheSettingsAndCedenteSaysItIsNotAvailable)
{
    // The settings are changed before the window opens. The second half sets them the other way
    // and opens a new window, not expecting the first to follow.
    estado().TriggerSeqConta = "N";
    estado().TimeOut_Telas = 0;
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "GerarArqBDA", 4, "2");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_TRUE(j->CmdCadCedente->isHidden());
    EXPECT_TRUE(j->cmdconsulta->isHidden());
    EXPECT_EQ(j->Label1_2->text(), "Informe o número da conta corrente - Layout 3");
    digita(j, "1", "123");
    EXPECT_FALSE(j->TimeOut->ligado());
    // With this setting the box takes an account number, and the text is stored as typed: the
    // small x stays, whereas an agency name is turned into capitals.
    j->txtnome_contacto->setText("12345-x");
    j->cmdalterar->click();
    EXPECT_EQ(contas().scalar("SELECT nome_contacto FROM banco WHERE cod_agencia = 123").toString(), "12345-x");

    estado().TriggerSeqConta = "S";
    estado().TimeOut_Telas = 10000;
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "GerarArqBDA", 4, "1");
    j = abre();
    EXPECT_FALSE(j->CmdCadCedente->isHidden());
    EXPECT_TRUE(j->Label1_2->isHidden());
    digita(j, "1", "123");
    j->CmdCadCedente->click();
    // The click releases the agency and disables the change button before the user can go on,
    // although no other window opens.
    EXPECT_FALSE(j->editando());
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    // The script has been in use since the first window, so this count also shows that the first
    // half raised no box.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Cadastro de cedente não disponível neste sistema."));
}

TEST_F(CadBanco, TheMenuEntryOpensTheRegister)
{
    caixa::Roteiro r;
    // The menu entries must be registered before the action can be run by its name.
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnucadbanco"));
    QWidget *w = janelaAberta("janela:mnucadbanco");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmcadbanco");
    // This window was opened by the menu and does not belong to the fixture, so the test closes it
    // and runs its pending delete itself.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A hold that lapsed while the workstation stood still, the agency changed
// by another workstation meanwhile: neither the save nor the delete undoes
// that change (refused naming the field, nothing written, the agency shown
// as stored now); once the window's tick runs the clerk is told at once and
// the agency reloaded.
TEST_F(CadBanco, ASaveOrDeleteThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    const QString onde = "cod_banco = 1 AND cod_agencia = 123";
    // Captured by reference, so the later steps use whichever window the preparing step opened
    // last.
    frmcadbanco *j = nullptr;
    verificaLapsos(
        params,
        {[&] {
             // Puts the name back first, so this step can be repeated after a round that left
             // 'DELES' in the row.
             contas().exec("UPDATE banco SET nome_agencia = 'CENTRO' WHERE " + onde);
             j = abre();
             digita(j, "1", "123");
             ASSERT_TRUE(j->cmdalterar->isEnabled());
             // An edit not yet saved. It is what a save through the lapsed hold would write over
             // the other workstation's name.
             j->txtnome_agencia->setText("CENTRO VELHO");
         },
         [](SegundaEstacao &b) -> db::Connection & { return b.contas(); }, "banco", onde,
         "UPDATE banco SET nome_agencia = 'DELES' WHERE " + onde, "nome_agencia", [&] { j->cmdalterar->click(); },
         [&] { j->cmdexcluir->click(); },
         [&] {
             // The stored name must be the other station's, neither the edited "CENTRO VELHO" nor
             // a missing row after the delete. The window must show that same name and leave the
             // agency open for a new change.
             EXPECT_EQ(contas().scalar("SELECT nome_agencia FROM banco WHERE " + onde).toString().trimmed(), "DELES");
             EXPECT_EQ(j->txtnome_agencia->text().trimmed(), "DELES");
             EXPECT_TRUE(j->cmdalterar->isEnabled());
         },
         [&] { janela.reset(); }});
}

} // namespace
} // namespace rq::bancos
