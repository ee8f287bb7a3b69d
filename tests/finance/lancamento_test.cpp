/*
 * Checks how paid guides are entered into a bank batch and taken out again, both through the entry
 * window's handlers and by calling the database functions directly. A batch is opened by date,
 * agency and number, in that order, and guides then go in by typed number or bar code. The first
 * guide entered makes the batch's capa_lote row, and removing the last one deletes it. Covers are
 * read back from the req() database and audits from contas(). A caixa::Roteiro catches the message
 * boxes, gives the queued answers and keeps the texts for the assertions.
 */
#include "baixa_teste.h"

#include "common/codigobarras.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "finance/registra.h"
#include "finance/writeoff/frmcontalcmanual.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <memory>

using namespace rq;
using namespace rq::baixa;
using namespace rqtest;

namespace {

// Expected both for a typed number with too few digits and for a complete one that matches no
// guide, so the two refusals read the same.
const char *kNaoCadastrado = "Número da guia não cadastrado. Verifique...!";

// Request 123 has two slips worth 150.25 + 49.75 = 200.00, which equals the two guides and 200,00
// that Janela::abre declares by default. Request 124 adds a single slip of 10.00. Changing these
// amounts breaks the totals and colours asserted further down.
class Lancamento : public BaixaTeste {
protected:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        requerimento(123);
        guia(123, 1, "150.25");
        guia(123, 2, "49.75");
        requerimento(124);
        guia(124, 1, "10.00");
    }
    // The shell's own collection code of a guide, with its general digit.
    QString barrasDoSistema(qint32 num, int indice = 1)
    {
        DadosFichaComp g;
        g.Tipo = 5;
        g.Indice = indice;
        g.Num_guia = num;
        g.Data_ref = kRef;
        g.ValorGuia = db::Dinheiro::deTexto("150.25");
        g.DataVencimento = QDate(2024, 4, 10);
        // The generated code comes without its check digit. The digit is computed over the whole
        // of it and put in after the third character, so 43 characters become 44 and the digit
        // sits at index 3, where the reading test alters it.
        const QString c = Gera_CodigoBarrasArrecadacao(g, &contas()).CodigoBarras;
        return c.left(3) + QString::number(Calcula_Modulo10(c)) + c.mid(3);
    }
};

// A window with its batch opened: date, agency, number and declared figures.
struct Janela {
    // The window is driven by calling its LostFocus and Click handlers, because setText alone
    // moves no focus and would leave the typed value unprocessed.
    std::unique_ptr<FrmContaLcManual> w = std::make_unique<FrmContaLcManual>();
    void abre(const Lote &l, int qtde = 2, const char *valor = "200,00")
    {
        w->mskDt_Pagto->setText(l.dtPagto.toString("dd/MM/yyyy"));
        w->MskDt_pagto_LostFocus();
        // Bank 1 picks the first entry of the agency box and any other bank the second, so a test
        // can use just these two agencies.
        w->cmbCodBanco_Agencia->setCurrentIndex(l.banco == 1 ? 0 : 1);
        w->mskLote->setText(QString::number(l.lote));
        w->MskLote_LostFocus();
        // Leaving the batch number may already have filled the declared figures from a stored
        // cover. They are typed only into a box that is still blank once the mask's spaces are
        // removed; otherwise qtde and valor are ignored.
        if (w->mskqtde_guia->text().remove(' ').isEmpty()) {
            w->mskqtde_guia->setText(QString::number(qtde));
            w->mskqtde_guia_LostFocus();
            w->txtvalor_lote->setText(valor);
            w->txtvalor_lote_LostFocus();
        }
    }
    void digita(const QString &numero) { w->MskNum_Guia->setText(numero); }
    void insere(const QString &numero)
    {
        // Guia_LostFocus is not called here, so the check that the request exists does not run on
        // this path. Tests that need it call the handler themselves or press Enter.
        digita(numero);
        w->cmdinserir_Click();
    }
};

} // namespace

// Runs the reader without a window. In the limpa column, 0 leaves the box as typed, as with a
// wrong check digit, and 1 empties it; 2 is returned for accepted numbers and for an empty box,
// which is refused without any message.
TEST_F(Lancamento, AGuideNumberIsReadOrRefusedWithItsMessageBoxKindAndClearing)
{
    const QString sistema = barrasDoSistema(123);
    ASSERT_EQ(sistema.size(), 44);
    QString sistemaErrado = sistema;
    // Adding one modulo 10 yields a different digit for any starting value, 9 turning into 0, so
    // the code stays numeric and fails on its check digit alone.
    sistemaErrado[3] = QChar('0' + (sistema[3].digitValue() + 1) % 10);
    struct Caso {
        const char *nome;
        Modo modo;
        QString texto;
        bool ok;
        const char *mensagem;
        int estilo;
        int limpa;
        int indice;
    } casos[] = {
        {"typed 15 digits", Modo::Digitado, numero(123), true, "", 0, 2, 1},
        {"typed with the mask's separators", Modo::Digitado, "50100123.032024-7", true, "", 0, 2, 1},
        {"typed 12 digits", Modo::Digitado, "100123032024", false, kNaoCadastrado, caixa::Informacao, 1, 0},
        {"request-slip bar code", Modo::CodBarras, barras(123, "1234", "01", 7, 2), true, "", 0, 2, 2},
        {"bar code of company 0000", Modo::CodBarras, barras(123, "0000"), true, "", 0, 2, 1},
        {"the shell's own bar code", Modo::CodBarras, sistema, true, "", 0, 2, 1},
        {"the shell's code with a wrong general digit", Modo::CodBarras, sistemaErrado, false,
         "Esta conta não pertence ao 'Tirabol'...!", caixa::Informacao, 1, 0},
        {"bar code too short", Modo::CodBarras, barras(123).left(43), false,
         "É necessário indicar o número completo do cód. de barras...!", caixa::Informacao, 1, 0},
        {"kind 02", Modo::CodBarras, barras(123, "1234", "02"), false, "Esta conta não pertence ao 'Tirabol'...!",
         caixa::Informacao, 1, 0},
        {"another company", Modo::CodBarras, barras(123, "9999"), false,
         "Esta guia de pagamento não pertence a esta Autarquia. Verifique...!", caixa::Informacao, 1, 0},
        {"typed, wrong digit", Modo::Digitado, numero(123, 1, 8), false, "Dígito verificador incorreto. Verifique...!",
         caixa::Critico, 0, 0},
        {"bar code, wrong digit", Modo::CodBarras, barras(123, "1234", "01", 9), false,
         "Dígito verificador incorreto. Verifique...!", caixa::Critico, 0, 0},
        {"unknown guide", Modo::Digitado, numero(999), false, kNaoCadastrado, caixa::Informacao, 1, 0},
        {"empty box", Modo::Digitado, "", false, "", 0, 2, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const LeituraGuia g = TestaNum_Guia(req(), c.modo, c.texto, "1234");
        EXPECT_EQ(g.ok, c.ok);
        EXPECT_EQ(g.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(g.estilo, c.estilo);
        EXPECT_EQ(g.limpa, c.limpa);
        // The key is compared for accepted numbers alone, as nothing is expected of it after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(g.chave.num, 123);
            EXPECT_EQ(g.chave.ref, kRef);
            EXPECT_EQ(g.chave.indice, c.indice);
        }
    }
}

TEST_F(Lancamento, TheWindowShowsARefusalKeepingOrEmptyingTheBoxAndAMissingRequestKeepsIt)
{
    // The guide of 124 stays in place without its request, so its number reads correctly and fails
    // at the later lookup of the request.
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 124");
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    r.limpa();
    j.digita(numero(123, 1, 8));
    j.w->Guia_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    // A wrong check digit is most likely a slip of one key, so the number stays in the box to be
    // corrected.
    EXPECT_EQ(j.w->MskNum_Guia->text(), "50100123.032024-8");
    j.digita(numero(999));
    j.w->Guia_LostFocus();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8(kNaoCadastrado));
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    // An emptied box still returns the separators of its input mask, so ".-" is what empty looks
    // like here.
    EXPECT_EQ(j.w->MskNum_Guia->text(), ".-");
    j.digita(numero(124));
    j.w->Guia_LostFocus();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Requerimento não cadastrado. Verifique...!"));
    EXPECT_EQ(j.w->MskNum_Guia->text(), "50100124.032024-7");
    j.digita(numero(123));
    j.w->Guia_LostFocus();
    EXPECT_EQ(j.w->lblnome_requerente->text(), "MARIA DA SILVA");
    EXPECT_EQ(j.w->lblvalor_conta->text(), "150,25");
    // Three refusals came before the accepted number, and at least one beep is expected for each
    // of them.
    EXPECT_GE(r.beeps(), 3);
}

TEST_F(Lancamento, AGuideIsTakenOnlyOnceABatchIsOpen)
{
    FrmContaLcManual w;
    caixa::Roteiro r;
    EXPECT_FALSE(w.MskNum_Guia->isEnabled());
    // Disabling a line edit blocks the keyboard but not setText, so the number does get in. The
    // button's handler therefore has to check for an open batch itself, and the guide must stay in
    // situation 0.
    w.MskNum_Guia->setText(numero(123));
    w.cmdinserir_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("É necessário indicar a data de pagto, agência bancária e o lote "
                                                  "para se efetuar a baixa na conta...!"));
    EXPECT_EQ(linhaGuia(123).text("situacao"), "0");
    Janela j;
    j.abre(lote());
    j.w->Tabela->setCurrentIndex(1);
    EXPECT_TRUE(j.w->MskNum_Guia->isEnabled());
}

TEST_F(Lancamento, APaymentDateFourDaysBackIsTakenAndFiveDaysBackIsAsked)
{
    FrmContaLcManual w;
    caixa::Roteiro r;
    // The answer is queued before the first date, yet four days back must ask nothing. It is used
    // up by the question for five days back.
    r.responde(caixa::No);
    w.mskDt_Pagto->setText(QDate::currentDate().addDays(-4).toString("dd/MM/yyyy"));
    w.MskDt_pagto_LostFocus();
    EXPECT_EQ(r.quantas(), 0);
    const QDate cinco = QDate::currentDate().addDays(-5);
    w.mskDt_Pagto->setText(cinco.toString("dd/MM/yyyy"));
    w.MskDt_pagto_LostFocus();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Já se passaram 5 dias do pagamento.\n\nA data ") +
                                    cinco.toString("dd/MM/yyyy") + QString::fromUtf8(" está correta?"));
    EXPECT_EQ(r.ultima().estilo, caixa::SimNao);
    // Answering No leaves the date in the box for the clerk to correct, while a date after today
    // empties it down to the mask's slashes.
    EXPECT_EQ(w.mskDt_Pagto->text(), cinco.toString("dd/MM/yyyy"));
    w.mskDt_Pagto->setText(QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
    w.MskDt_pagto_LostFocus();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data MAIOR que a data atual. Verifique...!"));
    EXPECT_EQ(w.mskDt_Pagto->text(), "//");
    // The 31st of February fills the mask completely, so it is the calendar check that refuses it
    // and not a missing digit.
    w.mskDt_Pagto->setText("31/02/2024");
    w.MskDt_pagto_LostFocus();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inválida...!"));
}

TEST_F(Lancamento, TheFirstGuideCreatesTheCoverFromTheScreenWithAuditsAndPositions)
{
    Janela j;
    caixa::Roteiro r;
    EXPECT_EQ(j.w->cmbCodBanco_Agencia->itemText(0), "001/0123  (BANCO UM - CENTRO)");
    // The declared figures differ on purpose from the 2 guides and 200,00 entered below, so a
    // cover filled from the counted figures would be noticed.
    j.abre(lote(), 3, "300,50");
    // Opening the batch writes audit 305 before any guide exists. Audit 303 follows when the cover
    // is made, once for both guides.
    EXPECT_EQ(auditorias("305"), 1);
    EXPECT_EQ(j.w->lblQtde_guia->text(), "0000");
    EXPECT_EQ(j.w->lblvalor_lote->text(), "     0,00");
    j.insere(numero(123));
    j.insere(numero(123, 2));
    // Streaming the collected texts into the assertion shows which box appeared unexpectedly if
    // this fails.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
    const db::Row g = linhaGuia(123, 2);
    EXPECT_EQ(g.text("situacao"), "D");
    EXPECT_EQ(g.integer("sequencia"), 2);
    EXPECT_EQ(g.integer("cod_banco"), 1);
    EXPECT_EQ(g.integer("cod_agencia"), 123);
    EXPECT_EQ(g.integer("lote"), 5);
    EXPECT_EQ(linhaGuia(123).integer("sequencia"), 1);
    const db::Rows c = req().query("SELECT Qtde_guia, Valor_lote, Situacao FROM capa_lote");
    ASSERT_EQ(c.size(), 1);
    // The cover keeps what the clerk declared, 3 guides and 300.50, while the labels below show
    // what has been entered so far.
    EXPECT_EQ(c.front().integer("Qtde_guia"), 3);
    EXPECT_EQ(db::Dinheiro::deVariant(c.front().value("Valor_lote")).texto(), "300.50");
    EXPECT_EQ(auditorias("303"), 1);
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = 303").toString(),
              "DT PAGTO: " + lote().dtPagto.toString("dd/MM/yyyy") + ", BANCO: 001-0123, LOTE: 005");
    EXPECT_EQ(j.w->lblQtde_guia->text(), "0002");
    EXPECT_EQ(j.w->lblvalor_lote->text(), "200,00");
    // Declared 3 and 300,50 against 2 and 200,00: red until they match.
    EXPECT_EQ(j.w->lblQtde_guia->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // With the cover stored, leaving a declared box also updates its row. The count now equals the
    // 2 guides entered, and 150.25 + 49.75 = 200.00 equals the new value, so the red goes away.
    j.w->mskqtde_guia->setText("2");
    j.w->mskqtde_guia_LostFocus();
    // Typed without decimals, the value is rewritten as 200,00 in the box and stored as 200.00.
    j.w->txtvalor_lote->setText("200");
    j.w->txtvalor_lote_LostFocus();
    EXPECT_EQ(j.w->txtvalor_lote->text(), "200,00");
    EXPECT_NE(j.w->lblvalor_lote->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(req().scalar("SELECT Qtde_guia FROM capa_lote").toInt(), 2);
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT Valor_lote FROM capa_lote")).texto(), "200.00");
}

TEST_F(Lancamento, AnEnteredPaidOrUpdatedGuideIsRefusedNamingItsBatch)
{
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    j.insere(numero(123));
    r.limpa();
    j.insere(numero(123));
    // The end of the message is shared by the entered and the paid refusals, which differ in their
    // opening words. It names the batch the guide already sits in.
    const QString batch = lote().dtPagto.toString("dd/MM/yyyy") + QString::fromUtf8(", no banco/agência 001-0123 do lote 005. Verifique...!");
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta conta já foi lançada no dia ") + batch);
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    // The situation is changed behind the window's back, so the second refusal proves that the
    // guide is read again at each insertion. The cover's situation gets the same treatment below.
    req().exec("UPDATE espelho_conta SET situacao = 'B' WHERE num_requerimento = 123 AND indice = 1");
    j.insere(numero(123));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta conta já foi paga no dia ") + batch);
    req().exec("UPDATE capa_lote SET situacao = 1");
    j.insere(numero(124));
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("Este lote está atualizado. Não será permitido o lançamento de baixa na conta."));
    EXPECT_EQ(linhaGuia(124).text("situacao"), "0");
    // Neither declared figure of an updated batch changes.
    j.w->mskqtde_guia->setText("9");
    j.w->mskqtde_guia_LostFocus();
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("Este lote está atualizado. Não será permitido a alteração da qtde guia...!"));
    // The typed 9 is replaced by the stored count, 2, padded to four digits.
    EXPECT_EQ(j.w->mskqtde_guia->text(), "0002");
    EXPECT_EQ(req().scalar("SELECT Qtde_guia FROM capa_lote").toInt(), 2);
}

// A slip with nothing owed on it (zeroed by a cancellation, or whose bill
// lines were all reversed) would count a payment in the batch that no bill
// asks for: it is refused, with no cover made. A slip with one line still
// owed, or with no lines at all, is entered.
TEST_F(Lancamento, ASlipWithNothingOwedIsRefusedAndOneWithALineOwedIsEntered)
{
    // Adds one bill line to a slip of request 123. The situation letter is the part that decides
    // whether the line still counts as owed.
    const auto linha = [&](int indice, int servico, const char *sit) {
        insere(req(), "Faturamento",
               {{"num_requerimento", 123}, {"data_ref_requerimento", kRef}, {"Tipo", 5}, {"Indice", indice},
                {"cod_servico", servico}, {"valor", "10.00"}, {"situacao", sit}});
    };
    req().exec("UPDATE espelho_conta SET valor = 0 WHERE num_requerimento = 123 AND indice = 1");
    // Reversed lines are written with both a capital and a small letter, and both must be
    // recognised, or slip 2 would be taken as owed.
    linha(2, 10, "E");
    linha(2, 11, "e");
    const struct {
        qint32 num;
        int indice;
        bool entra;
    } casos[] = {{123, 1, false}, {123, 2, false}, {124, 1, true}};
    // The order of the cases matters for the count of covers: the two refusals come first and must
    // leave none, then the slip of 124, which has no bill lines, creates the one cover.
    for (const auto &c : casos) {
        const Resultado r = InsereGuia(req(), lote(), ChaveGuia{5, c.indice, c.num, kRef, 7}, 1,
                                       db::Dinheiro::deInteiro(10));
        EXPECT_EQ(r.gravou, c.entra) << c.num << "/" << c.indice;
        EXPECT_EQ(r.mensagem, c.entra ? QString() : u8("Esta conta está estornada ou zerada. Não será permitido o "
                                                         "lançamento de baixa na conta."))
            << c.num << "/" << c.indice;
        EXPECT_EQ(linhaGuia(c.num, c.indice).text("situacao"), c.entra ? "D" : "0");
        EXPECT_EQ(capas(), c.entra ? 1 : 0);
    }
    // One line still owed: the slip is entered.
    linha(2, 12, "I");
    EXPECT_TRUE(InsereGuia(req(), lote(), ChaveGuia{5, 2, 123, kRef, 7}, 1, db::Dinheiro::deInteiro(10)).gravou);
    EXPECT_EQ(auditorias("303"), 1);
}

TEST_F(Lancamento, RemovingTheLastGuideDeletesTheCoverAndTheNextInsertCreatesItAgain)
{
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    j.insere(numero(123));
    j.digita(numero(123));
    j.w->cmdExcluir_Click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
    const db::Row g = linhaGuia(123);
    // Removal puts the guide back as if it had never been entered: situation 0, batch and position
    // 0, and the server's zero date in place of the payment date.
    EXPECT_EQ(g.text("situacao"), "0");
    EXPECT_EQ(g.integer("lote"), 0);
    EXPECT_EQ(g.integer("sequencia"), 0);
    EXPECT_EQ(ParaDataHora(g.value("dt_pagto")), kDataZeroServidor);
    // A cover does not outlive its last guide, and its deletion has an audit of its own, 304.
    EXPECT_EQ(capas(), 0);
    EXPECT_EQ(auditorias("304"), 1);
    EXPECT_EQ(j.w->lblQtde_guia->text(), "0000");
    // The box is changed without leaving it, so the 7 can reach the new cover only if the
    // insertion reads the screen at that moment.
    j.w->mskqtde_guia->setText("7");
    j.insere(numero(124));
    EXPECT_EQ(req().scalar("SELECT Qtde_guia FROM capa_lote").toInt(), 7);
    // One audit for the first cover and one for the cover made again.
    EXPECT_EQ(auditorias("303"), 2);
    // Open and updated guides cannot be removed.
    j.digita(numero(123, 2));
    j.w->cmdExcluir_Click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta conta não foi baixada. Verifique...!"));
    req().exec("UPDATE espelho_conta SET situacao = 'B' WHERE num_requerimento = 124");
    j.digita(numero(124));
    j.w->cmdExcluir_Click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta conta já está baixada e atualizada. Verifique...!"));
    // Removal wants typed entry.
    j.w->cmdCod_Barra_Click();
    j.w->txtCod_Barra->setText(barras(124));
    j.w->cmdExcluir_Click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta operação requer que se esteja em dig. manual. Verifique...!"));
    // The refusal also empties the bar code box, so the same code is not left there for the next
    // command.
    EXPECT_TRUE(j.w->txtCod_Barra->text().isEmpty());
}

TEST_F(Lancamento, AGuideOfAnotherBatchIsRemovedOnlyWhenTheClerkConfirms)
{
    {
        // This block puts guide 123 into another batch. Leaving it destroys that window and its
        // message script before the second pair is created.
        Janela outra;
        caixa::Roteiro r;
        outra.abre(lote(8, 2, 104, 45));
        outra.insere(numero(123));
    }
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    j.insere(numero(124));
    r.limpa();
    // The first removal is answered No and the second Yes, which shows that a declined question
    // changes neither the guide nor the two covers.
    r.responde(caixa::No).responde(caixa::Yes);
    j.digita(numero(123));
    j.w->cmdExcluir_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Esta guia de pagamento foi paga no dia ") +
                                    lote(8, 2).dtPagto.toString("dd/MM/yyyy") +
                                    QString::fromUtf8(", no banco/agência 104-0045 do lote 008. Confirma exclusão?"));
    EXPECT_EQ(linhaGuia(123).text("situacao"), "D");
    EXPECT_EQ(capas(), 2);
    j.digita(numero(123));
    j.w->cmdExcluir_Click();
    EXPECT_EQ(linhaGuia(123).text("situacao"), "0");
    EXPECT_EQ(capas(), 1); // the other batch's cover went with its only guide
    // The screen still counts its own batch, where guide 124 remains.
    EXPECT_EQ(j.w->lblQtde_guia->text(), "0001");
}

TEST_F(Lancamento, TwoWorkstationsEnteringIntoOneBatchGetPositionsOneAndTwo)
{
    auto outra = outraConexao("REQUERIM", "CONTAS");
    const Lote l = lote();
    // Both opened the batch before either entered a guide.
    EXPECT_FALSE(AbreLote(req(), l).capa);
    EXPECT_FALSE(AbreLote(*outra, l).capa);
    const ChaveGuia a{5, 1, 123, kRef, 7}, b{5, 1, 124, kRef, 7};
    // The other station inserts first and makes the cover. This station opened the batch when
    // there was none, so its insertion must look again instead of relying on what it saw, or there
    // would be two covers or two guides in position 1.
    const Resultado ra = InsereGuia(*outra, l, a, 2, db::Dinheiro::deInteiro(160));
    const Resultado rb = InsereGuia(req(), l, b, 2, db::Dinheiro::deInteiro(160));
    EXPECT_TRUE(ra.gravou);
    EXPECT_TRUE(ra.capaCriada);
    EXPECT_TRUE(rb.gravou);
    EXPECT_FALSE(rb.capaCriada);
    EXPECT_EQ(linhaGuia(123).integer("sequencia"), 1);
    EXPECT_EQ(linhaGuia(124).integer("sequencia"), 2);
    EXPECT_EQ(capas(), 1);
}

TEST_F(Lancamento, AnInsertWaitsForAnotherWorkstationCreatingTheSameCoverAndFindsIt)
{
    const Lote l = lote(7);
    std::atomic<bool> segurando{false};
    std::thread outra([&] {
        auto c = outraConexao("REQUERIM", "CONTAS");
        // The outer transaction keeps the inserted guide and the new cover uncommitted until the
        // explicit commit, so this connection goes on holding what the other insertion needs.
        db::Transaction t(*c);
        InsereGuia(*c, l, ChaveGuia{5, 2, 123, kRef, 7}, 2, db::Dinheiro::deInteiro(60));
        // Raised after the insertion and before the pause, so the main thread starts its own
        // insertion while the cover is still uncommitted.
        segurando = true;
        QThread::msleep(300);
        t.commit();
    });
    while (!segurando)
        QThread::msleep(5);
    // Has to wait for the commit and then find the cover. Without the wait it could create a
    // second one or also take position 1, which the assertions below rule out.
    const Resultado r = InsereGuia(req(), l, ChaveGuia{5, 1, 124, kRef, 7}, 2, db::Dinheiro::deInteiro(60));
    // The thread is joined before any assertion, since destroying a thread that can still be
    // joined ends the program.
    outra.join();
    EXPECT_TRUE(r.gravou);
    EXPECT_FALSE(r.capaCriada);
    EXPECT_EQ(linhaGuia(123, 2).integer("sequencia"), 1);
    EXPECT_EQ(linhaGuia(124).integer("sequencia"), 2);
    EXPECT_EQ(capas(), 1);
    EXPECT_EQ(auditorias("303"), 1);
}

TEST_F(Lancamento, AFailureInsideTheInsertLeavesNoGuideCoverNorAudit)
{
    // With the audit made to fail, the guide and the cover must go back with it. A half-done
    // insertion would show up as situation D, a batch number or a leftover cover.
    falhaNaAuditoria();
    const ChaveGuia k{5, 1, 123, kRef, 7};
    EXPECT_THROW(InsereGuia(req(), lote(), k, 1, db::Dinheiro::deInteiro(150)), std::exception);
    EXPECT_EQ(linhaGuia(123).text("situacao"), "0");
    EXPECT_EQ(linhaGuia(123).integer("lote"), 0);
    EXPECT_EQ(capas(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
}

TEST_F(Lancamento, QuickEntryInsertsOnEnterOrTheReadersKeyOnlyForAnExistingRequest)
{
    // The guide of 124 is kept without its request, which separates Enter, which checks for the
    // request, from the insert button, which does not.
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 124");
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    j.w->show();
    j.w->Tabela->setCurrentIndex(1);
    j.digita(numero(123));
    // Enter in the number box checks and inserts in one go, with no click on the button.
    QTest::keyClick(j.w->MskNum_Guia, Qt::Key_Return);
    EXPECT_EQ(linhaGuia(123).text("situacao"), "D");
    j.digita(numero(124));
    QTest::keyClick(j.w->MskNum_Guia, Qt::Key_Return);
    EXPECT_EQ(linhaGuia(124).text("situacao"), "0");
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Requerimento não cadastrado. Verifique...!"));
    j.w->cmdinserir_Click(); // "Inserir" does not ask for the request
    EXPECT_EQ(linhaGuia(124).text("situacao"), "D");
    j.w->cmdCod_Barra_Click();
    EXPECT_EQ(j.w->cmdCod_Barra->text(), QString::fromUtf8("Cód. barras"));
    // isHidden looks at the widget's own hidden state, so the result does not depend on which tab
    // is in front.
    EXPECT_TRUE(j.w->fraNum_Guia->isHidden());
    EXPECT_FALSE(j.w->fraCod_Barra->isHidden());
    // One digit short of the 44, so Enter must insert nothing and must leave the digits in the
    // box. The missing last digit is then typed after them and completes the code.
    QTest::keyClicks(j.w->txtCod_Barra, barras(123, "1234", "01", 7, 2).left(43));
    QTest::keyClick(j.w->txtCod_Barra, Qt::Key_Return);
    EXPECT_EQ(linhaGuia(123, 2).text("situacao"), "0"); // 43 digits insert nothing
    QTest::keyClicks(j.w->txtCod_Barra, barras(123, "1234", "01", 7, 2).right(1));
    QTest::keyClick(j.w->txtCod_Barra, Qt::Key_Return);
    EXPECT_EQ(linhaGuia(123, 2).text("situacao"), "D");
    // Guides 123 and 124 took positions 1 and 2 of this batch, so the bar code entry gets the
    // third.
    EXPECT_EQ(linhaGuia(123, 2).integer("sequencia"), 3);
}

TEST_F(Lancamento, AReusedBatchNumberIsRefusedAndTheBarCodeButtonFollowsTheParameter)
{
    // Guide 124 is marked as paid under the same date, agency and batch number, but no cover is
    // made for it. This leftover is what causes the number to be refused as already used.
    req().exec("UPDATE espelho_conta SET dt_pagto = ?, cod_banco = 1, cod_agencia = 123, lote = 5, situacao = 'B' "
               "WHERE num_requerimento = 124",
               {QDateTime(lote().dtPagto, QTime(0, 0))});
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    ASSERT_GE(r.quantas(), 1);
    // Looks at the first box, not the last, because abre goes on to the declared figures after the
    // refusal and further boxes may follow.
    EXPECT_EQ(r.caixas().front().texto,
              QString::fromUtf8("Número de lote já utilizado em meses anteriores. Indique um novo número de lote."));
    EXPECT_EQ(j.w->mskLote->text(), "");
    EXPECT_FALSE(j.w->cmdCod_Barra->isHidden());
    contas().exec("UPDATE Controle SET imp_cod_barra = 'N'");
    // A new window is made because the parameter is expected to take effect when a window is
    // built. With N the bar code button is hidden and entry stays typed.
    FrmContaLcManual sem;
    EXPECT_TRUE(sem.cmdCod_Barra->isHidden());
    EXPECT_EQ(sem.modo(), Modo::Digitado);
}

TEST_F(Lancamento, TheBatchPrintListsItsGuides)
{
    Janela j;
    caixa::Roteiro r;
    j.abre(lote());
    j.insere(numero(123));
    j.insere(numero(124));
    r.limpa();
    // Printing asks a single question, and No is enough to get the document that is read below.
    r.responde(caixa::No);
    j.w->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("\n").toStdString();
    const QString texto = j.w->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("000123.032024")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("MARIA DA SILVA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("150,25")) << texto.toStdString();
    // The batch total of the two guides, 150.25 + 10.00.
    EXPECT_TRUE(texto.contains("160,25")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("BANCO UM")) << texto.toStdString();
}

TEST_F(Lancamento, TheMenuEntriesOpenTheWriteOffWindowsKeptForReuse)
{
    caixa::Roteiro r;
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnulancamentoConta"));
    QWidget *w = janelaAberta("janela:mnulancamentoconta");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmContaLcManual");
    // Running the same action again must return the window already open, which comparing the
    // pointers proves.
    ASSERT_TRUE(executaAcao("mnulancamentoConta"));
    EXPECT_EQ(janelaAberta("janela:mnulancamentoconta"), w);
    ASSERT_TRUE(executaAcao("mnuatualizacaoConta"));
    QWidget *a = janelaAberta("janela:mnuatualizacaoconta");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objectName(), "FrmContaBaixaAtualizar");
    w->close();
    a->close();
    // Closing merely schedules the windows for deletion. No event loop runs in the test, so the
    // deletion is carried out here, before the lookup that must find nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janelaAberta("janela:mnulancamentoconta"));
    // The registered actions outlive the test, so they are removed to keep later tests from
    // finding them.
    limpaAcoes();
}

// A figure declared on another workstation after this window opened the
// batch is not overwritten: the box shows the stored one and the clerk is
// told.
TEST_F(Lancamento, ADeclaredFigureChangedElsewhereSinceTheBatchOpenedIsKept)
{
    const struct {
        const char *nome;
        // Run by the second station after the window has loaded the batch and before the clerk
        // types.
        const char *outra;
        std::function<void(FrmContaLcManual &)> digita;
        // The column to read back and the other station's figure that must still be stored there.
        const char *coluna, *guardado;
        QString aviso;
        std::function<QString(FrmContaLcManual &)> caixa;
        const char *mostra;
    } casos[] = {
        {"count", "UPDATE capa_lote SET Qtde_guia = 7",
         [](FrmContaLcManual &w) {
             w.mskqtde_guia->setText("2");
             w.mskqtde_guia_LostFocus();
         },
         "Qtde_guia", "7",
         u("O campo \"Qtde guias\" foi alterado em outra estação depois de carregado nesta tela. Nada foi gravado e a "
           "tela foi recarregada com o que está gravado agora: confira e refaça a alteração."),
         [](FrmContaLcManual &w) { return w.mskqtde_guia->text(); }, "0007"},
        {"value", "UPDATE capa_lote SET Valor_lote = 321",
         [](FrmContaLcManual &w) {
             w.txtvalor_lote->setText("200");
             w.txtvalor_lote_LostFocus();
         },
         "Valor_lote", "321",
         u("O campo \"Valor lote\" foi alterado em outra estação depois de carregado nesta tela. Nada foi gravado e a "
           "tela foi recarregada com o que está gravado agora: confira e refaça a alteração."),
         [](FrmContaLcManual &w) { return w.txtvalor_lote->text(); }, "321,00"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        // Both cases share one database, so covers are dropped and all guides reopened. Otherwise
        // guide 123 would be refused as already entered in the second case.
        req().exec("DELETE FROM capa_lote");
        req().exec("UPDATE espelho_conta SET situacao = '0', dt_pagto = ?, cod_banco = 0, cod_agencia = 0, lote = 0, "
                   "sequencia = 0",
                   {QVariant(kDataZeroServidor)});
        Janela j;
        caixa::Roteiro r;
        j.abre(lote(), 3, "300,50");
        // The cover row exists only from the first guide on, and without it the other station
        // would have nothing to update.
        j.insere(numero(123));
        ASSERT_EQ(req().scalar("SELECT COUNT(*) FROM capa_lote").toInt(), 1);
        r.limpa();
        {
            SegundaEstacao b(params);
            b.req().exec(k.outra);
        }
        // For the count, the window loaded 3, the other station stored 7 and the clerk types 2.
        // The stored 7 no longer equals the loaded 3, so the 2 is not written and the box shows
        // 0007.
        k.digita(*j.w);
        EXPECT_EQ(r.textos(), QStringList{k.aviso});
        // Both sides are turned into money values, so one comparison serves the whole number 7 and
        // the amount 321.
        EXPECT_EQ(db::Dinheiro::deVariant(req().scalar(QString("SELECT ") + k.coluna + " FROM capa_lote")),
                  db::Dinheiro::deTexto(k.guardado));
        EXPECT_EQ(k.caixa(*j.w), k.mostra);
    }
}
