// The web-request window's instalment and billing tabs: the rows, the deal
// handed to the debt-instalment window, the last readings and their real
// consumption, the month an advance bill takes, and the run through the
// single-bill window. The billing windows are recording fakes registered
// under their names, as a billing module registers its windows.

#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "harness/intercalacao.h"
#include "web/window/cobranca_link.h"
#include "web/window/faturamento_link.h"
#include "web/window/frmlancamentoreqvialink.h"
#include "web/window/parcelamento_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTabWidget>
#include <stdexcept>

using namespace rq;
using namespace rqtest;
using web::FrmLancamentoReqViaLink;

namespace {

// Lists every member call, in order.
class FakeParcelamento : public QWidget, public web::JanelaParcelamentoDebito {
public:
    // Tests compare this log as a whole, so an added, missing or reordered call fails them.
    // Getters are left out on purpose: the expected lists hold writes and actions, and how often
    // the form reads a field stays free to change.
    QStringList chamadas;
    // Lines the debt list shows. The form has to find the months of a deal in them: "01/2024" in a
    // note matches "CONTA  012024 R$ 10,00", where the month and year stand without the slash.
    QStringList debitos;
    // What the window already holds when the form reads it. The setters log without storing, so
    // these stay blank until a test fills them, and a second hand-over sees the same blanks as the
    // first.
    QString endereco, telefone, rg, cic, cnpj;
    void reg(const QString &t) { chamadas << t; }
    void setCaption(const QString &t) override { reg("Caption=" + t); }
    void setTxtNome_requerente(const QString &t) override { reg("TxtNome_requerente=" + t); }
    QString CmbEnd_requerente() const override { return endereco; }
    void Busca_Logradouro(qint32 c) override { reg("Busca_Logradouro(" + QString::number(c) + ")"); }
    void setMskEnd_num_requerente(const QString &t) override { reg("MskEnd_num_requerente=" + t); }
    void setTxtend_compl_requerente(const QString &t) override { reg("Txtend_compl_requerente=" + t); }
    QString TxtTelefone() const override { return telefone; }
    void setTxtTelefone(const QString &t) override { reg("TxtTelefone=" + t); }
    QString TxtDoc_RG() const override { return rg; }
    void setTxtDoc_RG(const QString &t) override { reg("TxtDoc_RG=" + t); }
    QString MskDoc_CIC() const override { return cic; }
    void setMskDoc_CIC(const QString &t) override { reg("MskDoc_CIC=" + t); }
    QString MskDoc_CNPJ() const override { return cnpj; }
    void setMskDoc_CNPJ(const QString &t) override { reg("MskDoc_CNPJ=" + t); }
    // A bool passed to arg() is formatted as a number, which is why the expected lists read "=0"
    // and "=1" and not "false" and "true".
    void setChkAgregarCorrecao(bool v) override { reg(QString("ChkAgregarCorrecao=%1").arg(v)); }
    void setChkAgregarJurosMora(bool v) override { reg(QString("ChkAgregarJurosMora=%1").arg(v)); }
    void setChkAgregarJurosNasParc(bool v) override { reg(QString("ChkAgregarJurosNasParc=%1").arg(v)); }
    void setChkAgregarMulta(bool v) override { reg(QString("ChkAgregarMulta=%1").arg(v)); }
    void Debitos_Preenche_Campos(int m) override { reg(QString("Debitos_Preenche_Campos(%1)").arg(m)); }
    int LstDebitos_ListCount() const override { return int(debitos.size()); }
    // value() gives an empty string for an index outside the list, so a wrong index shows up as an
    // unmatched debt and not as a crash.
    QString LstDebitos_List(int i) const override { return debitos.value(i); }
    void LstDebitos_setSelected(int i, bool v) override { reg(QString("LstDebitos(%1)=%2").arg(i).arg(v)); }
    void setTxtCorrecao(const QString &t) override { reg("TxtCorrecao=" + t); }
    void setTxtJurosMora(const QString &t) override { reg("TxtJurosMora=" + t); }
    void setTxtMulta(const QString &t) override { reg("TxtMulta=" + t); }
    void settxtTotal(const QString &t) override { reg("txtTotal=" + t); }
    void settxtValorTotal(const QString &t) override { reg("txtValorTotal=" + t); }
    void setmskParcelas(const QString &t) override { reg("mskParcelas=" + t); }
    void setTxtVrParcelas1(const QString &t) override { reg("TxtVrParcelas1=" + t); }
    void TxtVrParcelas1_LostFocus() override { reg("TxtVrParcelas1_LostFocus"); }
    void setLink_autoAtendimento(bool v) override { reg(QString("Link_autoAtendimento=%1").arg(v)); }
    void setLink_emailRetorno(const QString &t) override { reg("Link_emailRetorno=" + t); }
    void Limpar_Variaveis(int m) override { reg(QString("Limpar_Variaveis(%1)").arg(m)); }
};

// Records the calls of the single-bill window and, in FaturarViaLink, looks at the customer
// through the connection it is given. Two switches change the ending: falha makes it throw, grava
// makes it store the rows that the month rules look at afterwards. With both off it leaves the
// database alone.
class FakeGuia : public QWidget, public web::JanelaGuiaAntecipada {
public:
    QStringList chamadas;
    bool falha = false;
    bool grava = false; // writes the advance bill as the billing window does
    QString vistoNoFaturamento; // the customer's delivery as the bill saw it
    // Kept from the two month setters so that the rows written under grava carry the months the
    // caller handed over. Both setters must therefore run before FaturarViaLink, or the rows get
    // blank months.
    QString mes, processamento;
    void reg(const QString &t) { chamadas << t; }
    void setvCod_Ligacao(qint32 c) override { reg("vCod_Ligacao=" + QString::number(c)); }
    void setvDv_ligacao(const QString &t) override { reg("vDv_ligacao=" + t); }
    void setvvDataRefAplic(const QString &t) override
    {
        mes = t;
        reg("vvDataRefAplic=" + t);
    }
    void setvvDataRefSis(const QString &t) override
    {
        processamento = t;
        reg("vvDataRefSis=" + t);
    }
    void setTxtLeituraAnterior(const QString &t) override { reg("TxtLeituraAnterior=" + t); }
    void setmskleitura(const QString &t) override { reg("mskleitura=" + t); }
    void setmskdata_leitura(const QString &t) override { reg("mskdata_leitura=" + t); }
    void setvFaturaReq(bool v) override { reg(QString("vFaturaReq=%1").arg(v)); }
    void Show() override { reg("Show"); }
    void Hide() override { reg("Hide"); }
    void setCaption(const QString &t) override { reg("Caption=" + t); }
    void ajustaLeitura() override { reg("ajustaLeitura"); }
    // The order inside matters. The delivery fields are read first, so a test can check them even
    // when the call then throws; the failure comes next, before anything is written; the inserts
    // come last. All of it uses the caller's connection, so changes the caller has not committed
    // yet are visible here.
    void FaturarViaLink(db::Connection &c) override
    {
        reg("FaturarViaLink");
        // The customer number is fixed, and front() needs the row to exist: a test using this fake
        // must keep customer 123456 from the fixture.
        const db::Row u =
            c.query("SELECT Email, TipoEntregaConta, Envia_Conta_Por_Email FROM " + tabContas(c, "usuario") +
                    " WHERE cod_ligacao = 123456")
                .front();
        vistoNoFaturamento = u.text("Email") + "/" + u.text("TipoEntregaConta") + "/" + u.text("Envia_Conta_Por_Email");
        if (falha)
            throw std::runtime_error("falha ao emitir a conta");
        if (!grava)
            return;
        // Three rows make one advance: the billed service, the bill's mirror marked "S" in
        // contaAntecipada, and the advance itself with the month it was processed in. Together
        // they make a later MesAFaturar in the same processing month refuse with the "nesta mês"
        // message.
        insere(c, "Faturamento", {{"cod_ligacao", 123456}, {"data_ref", mes}, {"cod_servico", 1}, {"situacao", "0"},
                                  {"vr_servico", "42.50"}});
        insere(c, "Espelho_conta", {{"cod_ligacao", 123456}, {"data_ref", mes}, {"contaAntecipada", "S"},
                                    {"valor_conta", "42.50"}});
        insere(c, "Faturamento_antecipado",
               {{"Cod_ligacao", 123456}, {"Data_ref", mes}, {"Data_proc", processamento}, {"Origem", 0}});
    }
};

} // namespace

// Common ground for both tabs: two customers, helpers that insert files and requests, and helpers
// that bring the form to a tab with a file chosen. The fake windows are created by the registered
// factories when asked for, so parc and guia stay null until then, and a null pointer proves that
// no window was opened.
class CobrancaLink : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The blanks around the name and the complement are deliberate: the expected values have
        // none, so trimming is tested along the way. In leitura14 the first nine digits,
        // 000001234, are what the billing window receives as the previous reading. Delivery starts
        // as 1 and "NAO", the state later tests compare with.
        usuario(123456, {{"dv_ligacao", 7}, {"Nome", " MARIA DA SILVA "}, {"end_imo", 8}, {"num_imo", "55"},
                         {"compl_imo", " FUNDOS "}, {"telefone", "1133334444"}, {"doc_Rg", "12345"},
                         {"Doc_CIC", "123.456.789-09"}, {"Doc_CNPJ", ""}, {"Hidrometro", "A12"},
                         {"leitura14", "000001234000000"}, {"Email", "antigo@x.com"}, {"TipoEntregaConta", 1},
                         {"Envia_Conta_Por_Email", "NAO"}, {"Quadrante_zona", "Z1"}});
        // Shares zone Z1 with the first customer. The field-grade case depends on it: a pending
        // reading of this customer must stop the bill of the other one.
        usuario(12345, {{"dv_ligacao", 3}, {"Nome", "OUTRO CLIENTE"}, {"Quadrante_zona", "Z1"}});
    }
    void TearDown() override
    {
        // The windows go before the base class tears down. A pointer whose window is already gone
        // is null, and deleting null does nothing. The casts give both pointers one type, which
        // the braced list needs.
        for (QWidget *w : {static_cast<QWidget *>(parc), static_cast<QWidget *>(guia)})
            delete w;
        // The registered factories capture this fixture, so none of them may be run once it is
        // destroyed.
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // Inserts a file of 2024 and returns the code the database gave it. The number also serves as
    // the day in March of DataHoraLanc, so it must lie between 1 and 31. arquivo(3) appears in the
    // window title as REQLINK_00032024.
    qint32 arquivo(int num)
    {
        return req().scalar("INSERT INTO ReqLink_Arquivos (Num_Arquivo, Ano_Arquivo, QteRegistros, DataHoraServ, "
                            "DataHoraLanc, Situacao, Arquivo) VALUES (?, 2024, 1, ?, ?, 'A', '') RETURNING Cod_Arquivo",
                            {num, dia(1, 3, 2024), QDateTime(QDate(2024, 3, num), QTime(8, 0))})
            .toInt();
    }
    // Inserts one open request of 10/03/2024 at 09:minuto and returns its Cod_ReqLink. modelo "P"
    // puts it on the instalment tab and "F" on the billing tab, where obs holds the reading. Tests
    // insert the later minutes first and count on that row order. An instalment deal takes its
    // return address from the note, not from the email column, which is why the default address
    // differs from the one in nota.
    qint32 solicitacao(qint32 arq, qint32 lig, const QString &modelo, const QString &obs, int minuto,
                       const QString &email = "novo@x.com")
    {
        return req().scalar("INSERT INTO ReqLink_requerimentos (Cod_Arquivo, Cod_ligacao, Cod_requerimento, "
                            "Tipo_ligacao, Tipo_requerimento, DataHora, Observacao, modelo, email, cod_solicitacao, "
                            "upload) VALUES (?, ?, 0, 0, 0, ?, ?, ?, ?, 1, 'N') RETURNING Cod_ReqLink",
                            {arq, lig, QDateTime(QDate(2024, 3, 10), QTime(9, minuto)), obs, modelo, email})
            .toInt();
    }
    // Each window made here lists the debts of January to March 2024. A deal naming 01/2024 and
    // 02/2024 must then select indexes 0 and 1 and leave 2 alone, which shows that debts outside
    // the deal are not taken.
    void registraParcelamento()
    {
        registraJanela(web::kJanelaParcelamentoDebito, [this] {
            parc = new FakeParcelamento;
            parc->debitos = {"CONTA  012024 R$ 10,00", "CONTA  022024 R$ 12,00", "CONTA  032024 R$ 13,00"};
            return parc.data();
        });
    }
    // falha is captured by value because the factory runs after this function has returned; a
    // reference to the parameter would dangle by then.
    void registraGuia(bool falha = false)
    {
        registraJanela(web::kJanelaGuiaAntecipada, [this, falha] {
            guia = new FakeGuia;
            guia->falha = falha;
            return guia.data();
        });
    }
    // Takes the steps a clerk would: fill the combo, go to the tab, choose the file, load the
    // grid. The tab has to be set because the update and cancel buttons serve both tabs. findData
    // gives -1 for an unknown file, which leaves the combo without a selection.
    void abreParcelamento(FrmLancamentoReqViaLink &f, qint32 arq)
    {
        f.Enche_ComboParcelamento();
        f.SSTab->setCurrentIndex(1);
        f.cmbParcelamento->setCurrentIndex(f.cmbParcelamento->findData(arq));
        f.cmbParcelamento_Click();
    }
    // Same path for the billing tab, with its own combo and load handler. It can be called on a
    // form that already worked on the instalment tab, as the cancellation test does.
    void abreFaturamento(FrmLancamentoReqViaLink &f, qint32 arq)
    {
        f.Enche_Combos();
        f.SSTab->setCurrentIndex(2);
        f.cmbArquivo2->setCurrentIndex(f.cmbArquivo2->findData(arq));
        f.cmbArquivo2_Click();
    }
    // Reads the stored state, not the grid, so a test sees what was really saved. In these tests
    // "A" is open, including a deal already handed over, "B" is finished and "C" is cancelled.
    QString situacao(qint32 cod)
    {
        return req().scalar("SELECT Situacao FROM ReqLink_requerimentos WHERE Cod_ReqLink = ?", {cod}).toString();
    }
    // A cell without an item reads as an empty string, so a comparison fails with a readable
    // message where a null item would crash. The price is that a missing item and a blank cell
    // look the same.
    static QString cel(const QTableWidget *g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
    // QPointer turns null when its widget is destroyed, whoever destroys it, so neither TearDown
    // nor a test is left with a dangling pointer.
    QPointer<FakeParcelamento> parc;
    QPointer<FakeGuia> guia;
    // Four parts split by "|": the entry after "#", the count and value of the instalments joined
    // by "x", the references each closed by a dot, and the return address. This one means 150,00
    // down plus 3 of 100,00 for January and February 2024.
    const QString nota = u8("#150,00|3x100,00|Referências: 01/2024.02/2024.|joao@x.com");
};

// ---- instalments ----

TEST_F(CobrancaLink, InstalmentRowsNeedAConnectionAndARegisteredCustomer)
{
    const qint32 arq = arquivo(3);
    const qint32 a = solicitacao(arq, 123456, "P", nota, 30);
    solicitacao(arq, 0, "P", nota, 20);     // no connection
    solicitacao(arq, 99999, "P", nota, 10); // customer missing: left out silently
    // A billing request in the same file, which must not appear among the instalments.
    solicitacao(arq, 12345, "F", "1234", 5);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    // One message for two dropped rows: it comes from the request with connection 0, since the
    // unknown customer gives none.
    EXPECT_EQ(r.textos(), QStringList{u8("usuario não encontrado!")});
    ASSERT_EQ(f.GridParcelamento->rowCount(), 1);
    QStringList l;
    for (int c = 0; c < f.GridParcelamento->columnCount(); ++c)
        l << cel(f.GridParcelamento, 0, c);
    // Compares the whole row, hidden details included: "q" is an unticked box, column 13 holds the
    // note in capitals and column 14 the request code, which other tests read to tell rows apart.
    EXPECT_EQ(l, (QStringList{"q", "0", "10/03/2024\n09:30", "123456-7", "-", "", "MARIA DA SILVA", "PARCELAMENTO",
                              u8("SOLICITAÇÃO DE PARCELAMENTO  -  ") + nota, "-", "-", "", "10/03/2024 09:30",
                              nota.toUpper(), QString::number(a)}));
    EXPECT_TRUE(f.windowTitle().startsWith(u8("Lançamento de requerimento via Link - Arq.: REQLINK_00032024")));

    // The double click shows the deal.
    f.GridParcelamento_DblClick(0, 6);
    // isVisibleTo is needed because the form itself is never shown here. isVisible would be false
    // for a child of a hidden window, open panel or not.
    EXPECT_TRUE(f.frm_ObsParcelamento->isVisibleTo(&f));
    // Each dot of the references becomes a comma and a blank, the closing one too.
    // "01/2024.02/2024." therefore reads "01/2024, 02/2024, " and the sentence adds its own dot
    // after it.
    EXPECT_EQ(f.txtObsParcelamento->toPlainText(),
              u8(" SOLICITAÇÃO DE PARCELAMENTO:  Entrada no valor de R$ 150,00 + 3 parcela(s) no valor de R$ 100,00. "
                 "Referência(s): Referências: 01/2024, 02/2024, . (Sem add. Multa/Juros/Correção e Lançamentos "
                 "Futuros).\nEmail : joao@x.com"));
    f.cmd_fecharFrameParcelamento_Click();
    EXPECT_FALSE(f.frm_ObsParcelamento->isVisibleTo(&f));
}

TEST_F(CobrancaLink, TheTickedDealIsHandedOverInTheInstalmentWindowsOrder)
{
    registraParcelamento();
    const qint32 arq = arquivo(3);
    solicitacao(arq, 123456, "P", nota, 30);
    solicitacao(arq, 12345, "P", u8("#10,00|1x5,00|Referências: 03/2024.|b@x.com"), 20);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    ASSERT_EQ(f.GridParcelamento->rowCount(), 2);
    // A second tick unticks the first: one ticked row at most.
    f.GridParcelamento_Click(1, 0);
    f.GridParcelamento_Click(0, 0);
    EXPECT_EQ(cel(f.GridParcelamento, 0, 0), u8("þ"));
    EXPECT_EQ(cel(f.GridParcelamento, 1, 0), "q");
    // The cursor on the other customer's row: the ticked row is processed.
    f.GridParcelamento->setCurrentCell(1, 6);
    f.CmdAtualizar_Click();
    EXPECT_EQ(r.quantas(), 0);
    ASSERT_TRUE(parc);
    // The order is part of the contract. Personal data goes first, then the four surcharges are
    // switched off, the debts are loaded, each is unselected and the totals are zeroed, so nothing
    // of an earlier deal remains. Then the debts of the deal are selected. The entry counts as the
    // first instalment, so 3 instalments plus the entry give mskParcelas=4 and the first value is
    // 150,00; its LostFocus follows, as if the clerk had typed it.
    EXPECT_EQ(parc->chamadas,
              (QStringList{u8("Caption=Parcelamento de débito - MARIA DA SILVA (123456-7)"),
                           "TxtNome_requerente=MARIA DA SILVA", "Busca_Logradouro(8)", "MskEnd_num_requerente=55",
                           "Txtend_compl_requerente=FUNDOS", "TxtTelefone=1133334444", "TxtDoc_RG=12345",
                           "MskDoc_CIC=123.456.789-09", "MskDoc_CNPJ=", "ChkAgregarCorrecao=0",
                           "ChkAgregarJurosMora=0", "ChkAgregarJurosNasParc=0", "ChkAgregarMulta=0",
                           "Debitos_Preenche_Campos(0)", "LstDebitos(0)=0", "LstDebitos(1)=0", "LstDebitos(2)=0",
                           "TxtCorrecao=0,00", "TxtJurosMora=0,00", "TxtMulta=0,00", "txtTotal=0,00",
                           "txtValorTotal=0,00", "LstDebitos(0)=1", "LstDebitos(1)=1", "mskParcelas=4",
                           "TxtVrParcelas1=150,00", "TxtVrParcelas1_LostFocus", "Link_autoAtendimento=1",
                           "Link_emailRetorno=joao@x.com"}));
    // Handing a deal over does not finish it: the state stays "A" until the clerk confirms with
    // Cmd_parcelamentoOK_Click.
    EXPECT_EQ(situacao(f.GridParcelamento->item(0, 0)->data(FrmLancamentoReqViaLink::PapelCodReqLink).toInt()), "A");

    // Fields the clerk already filled are kept.
    parc->chamadas.clear();
    // The second click reuses the open window, so values set here are what the form finds. Address
    // and phone are now filled and must not be written again; the RG is still blank in the fake
    // and is written once more.
    parc->endereco = "RUA X";
    parc->telefone = "999";
    f.CmdAtualizar_Click();
    EXPECT_FALSE(parc->chamadas.contains("Busca_Logradouro(8)"));
    EXPECT_FALSE(parc->chamadas.contains("TxtTelefone=1133334444"));
    EXPECT_TRUE(parc->chamadas.contains("TxtDoc_RG=12345"));
}

TEST_F(CobrancaLink, AnOpenSettlementGuideRefusesClearsTheInstalmentWindowAndCloses)
{
    registraParcelamento();
    // The window must exist beforehand, since the test checks that a refusal clears what it was
    // showing.
    ASSERT_TRUE(executaAcao(web::kJanelaParcelamentoDebito)); // open from an earlier deal
    // This row is the open settlement guide: situacao "0" for the customer of the deal.
    insere(contas(), "ContaArraste", {{"Cod_Ligacao", 123456}, {"data_proc", "202401"}, {"tipo", 1}, {"Indice", 1},
                                      {"natureza", 1}, {"situacao", "0"}});
    const qint32 arq = arquivo(3);
    solicitacao(arq, 123456, "P", nota, 30);
    // On the heap because the form closes and deletes itself during the test; a form on the stack
    // would be destroyed twice. The QPointer lets the last check see that it is gone.
    QPointer<FrmLancamentoReqViaLink> f = new FrmLancamentoReqViaLink;
    caixa::Roteiro r;
    abreParcelamento(*f, arq);
    f->GridParcelamento_Click(0, 0);
    f->CmdAtualizar_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto,
              u8("Atenção...!\nNão será possível realizar o parcelamento do(s) débito(s). O usuário possui guia de "
                 "quitação.\nPara realizar o parcelamento é necessário cancelar a(s) guia(s) de quitação de débitos."));
    EXPECT_EQ(r.ultima().estilo, caixa::Exclamacao);
    // An exact comparison: clearing is the single call made, so no part of the refused deal
    // reached the window.
    EXPECT_EQ(parc->chamadas, QStringList{"Limpar_Variaveis(0)"});
    // deleteLater only posts an event, and no event loop runs in the test. Without delivering it
    // here the form would still exist and the next check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(CobrancaLink, WithoutATickAMalformedNoteOrAnInstalmentWindowNothingIsHandedOver)
{
    const qint32 arq = arquivo(3);
    solicitacao(arq, 123456, "P", u8("#abc|3 parcelas|Referências: 01/2024.|a@x.com"), 30);
    solicitacao(arq, 12345, "P", nota, 20);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    f.CmdAtualizar_Click(); // nothing ticked
    EXPECT_EQ(r.quantas(), 0);

    // A malformed note is named by the translator; nothing else happens.
    r.responde(caixa::Cancel);
    f.GridParcelamento_Click(0, 0);
    f.CmdAtualizar_Click();
    ASSERT_EQ(r.quantas(), 1);
    // Both the entry "abc" and the count "3 parcelas" are malformed, but the entry is the one
    // named, because it is checked first.
    EXPECT_TRUE(r.ultima().texto.contains(u8("Observação do parcelamento fora do formato (entrada)")))
        << r.ultima().texto.toStdString();
    // Three more shapes that must be refused: a count without "x" and value, a note with two parts
    // in place of four, and a reference without a year.
    for (const QString &n : {QString("#1,00|2|R.|a"), QString("#1,00|2x1,00"), QString("#1,00|2x1,00|Referencias: 13.|e")})
        EXPECT_THROW(web::LePedidoParcelamento(n), std::runtime_error) << n.toStdString();

    // No instalment window installed: the status says so.
    r.limpa();
    f.GridParcelamento_Click(1, 0);
    f.CmdAtualizar_Click();
    EXPECT_EQ(r.quantas(), 0);
    // Row 1 carries a well-formed note, so the run gets past the reading of the note and stops at
    // the missing window. That goes to the status label, without a message box.
    EXPECT_EQ(f.lblStatus->text(), u8("A janela de parcelamento de débitos não está instalada nesta estação."));
}

// A deal no instalment window can make is refused as malformed, named: a
// negative entry went over as "-150,00", 2147483647 instalments overflowed
// the count with the entry, and months 13 and 00 quietly selected no debt.
TEST(PedidoParcelamento, ADealThatCannotBeMadeIsRefusedNamingWhatIsWrong)
{
    // The limits are tested from both sides. 98 instalments are read and 99 refused, since the
    // entry adds one more. 2147483647 still fits a 32-bit integer and is reported as above 98;
    // 2147483648 does not fit, so it fails as a number and gets the plain "número de parcelas",
    // the same as 0. In the references, months 01 and 12 pass while 00 and 13 are named in the
    // message.
    const struct {
        const char *nota, *oque; // nullptr: read
    } casos[] = {
        {"#150,00|3x100,00|Referências: 01/2024.12/2024.|a@x.com", nullptr},
        {"#0,00|98x1,00|Referências: 01/2024.|a@x.com", nullptr},
        {"#-150,00|3x100,00|Referências: 01/2024.|a@x.com", "entrada negativa"},
        {"#150,00|3x-100,00|Referências: 01/2024.|a@x.com", "valor da parcela negativo"},
        {"#150,00|99x100,00|Referências: 01/2024.|a@x.com", "número de parcelas acima de 98"},
        {"#150,00|2147483647x100,00|Referências: 01/2024.|a@x.com", "número de parcelas acima de 98"},
        {"#150,00|2147483648x100,00|Referências: 01/2024.|a@x.com", "número de parcelas"},
        {"#150,00|0x100,00|Referências: 01/2024.|a@x.com", "número de parcelas"},
        {"#150,00|3x100,00|Referências: 13/2024.|a@x.com", "mês da referência 13/2024"},
        {"#150,00|3x100,00|Referências: 01/2024.00/2024.|a@x.com", "mês da referência 00/2024"},
        {"#150,00|3x100,00|Referências: 1A/2024.|a@x.com", "referências"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nota);
        const QString nota = u8(c.nota);
        // Readable notes must leave the loop here, because oque is null for them and the code
        // below builds the expected message from it.
        if (!c.oque) {
            EXPECT_NO_THROW(web::LePedidoParcelamento(nota));
            continue;
        }
        // EXPECT_THROW would check the type but not the text, so the exception is caught by hand.
        // Reaching ADD_FAILURE means that a bad note was accepted.
        try {
            web::LePedidoParcelamento(nota);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error &e) {
            // The message is compared in full and ends with the note itself, so the clerk can see
            // which text was refused.
            EXPECT_EQ(QString::fromStdString(e.what()),
                      u8("Observação do parcelamento fora do formato (") + u8(c.oque) + "): " + nota);
        }
    }
}

TEST_F(CobrancaLink, FinishingADealMarksTheTickedRowOnlyOnYes)
{
    const qint32 arq = arquivo(3);
    const qint32 a = solicitacao(arq, 123456, "P", nota, 30);
    const qint32 b = solicitacao(arq, 12345, "P", nota, 20);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    // Yes without a tick, then No and Cancel with one: nothing changes.
    r.responde(caixa::Yes);
    // The question is asked even with nothing ticked, which is why the count below is 3: this Yes,
    // then the No and the Cancel.
    f.Cmd_parcelamentoOK_Click();
    f.GridParcelamento_Click(1, 0);
    for (int resposta : {int(caixa::No), int(caixa::Cancel)}) {
        r.responde(resposta);
        f.Cmd_parcelamentoOK_Click();
    }
    EXPECT_EQ(situacao(a), "A");
    EXPECT_EQ(situacao(b), "A");
    EXPECT_EQ(f.GridParcelamento->rowCount(), 2);
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.ultima().texto, "Deseja finalizar este parcelamento?");
    EXPECT_EQ(r.ultima().titulo, u8("Controle de Impressão"));
    // Opens the deal panel of the row about to be finished, so the last check can show that
    // finishing closes it.
    f.GridParcelamento_DblClick(1, 3);
    r.responde(caixa::Yes);
    f.Cmd_parcelamentoOK_Click();
    EXPECT_EQ(situacao(a), "A");
    EXPECT_EQ(situacao(b), "B");
    ASSERT_EQ(f.GridParcelamento->rowCount(), 1);
    // The list was loaded again without the finished deal; column 14 proves that the row left is
    // the unticked one.
    EXPECT_EQ(cel(f.GridParcelamento, 0, 14), QString::number(a));
    EXPECT_FALSE(f.frm_ObsParcelamento->isVisibleTo(&f));
}

TEST_F(CobrancaLink, CancellingOnTheInstalmentAndBillingTabsClosesTheTickedRowsWithTheirReason)
{
    const qint32 arq = arquivo(3);
    const qint32 p = solicitacao(arq, 123456, "P", nota, 30);
    const qint32 fat = solicitacao(arq, 12345, "F", "00000300", 20);
    const qint32 outra = solicitacao(arq, 123456, "F", "00000400", 10);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    f.GridParcelamento_Click(0, 0);
    // Answers are queued in the order the boxes appear: first the confirmation, then the typed
    // reason.
    r.responde(caixa::Yes).respondeTexto("pedido em duplicidade");
    f.cmdExcluirRegistros_Click();
    EXPECT_EQ(situacao(p), "C");
    abreFaturamento(f, arq);
    // The cancelled instalment has no influence here: the grid holds the two billing requests of
    // the same file.
    ASSERT_EQ(f.gridArquivoFat->rowCount(), 2);
    f.gridArquivoFat_Click(0, 0);
    r.responde(caixa::Yes).respondeTexto("leitura errada");
    f.cmdExcluirRegistros_Click();
    EXPECT_EQ(situacao(fat), "C");
    EXPECT_EQ(situacao(outra), "A");
    // The other request is still open, yet the grid is empty: after a cancellation here it is
    // cleared and not loaded again.
    EXPECT_EQ(f.gridArquivoFat->rowCount(), 0); // cleared after the cancellation
    QStringList auditorias;
    // Sorted by the audit text, so the result does not depend on insertion order: "LEITURA" comes
    // before "PEDIDO". The reason is stored in capitals after "MOTIVO: ", with operation 511 on
    // both tabs.
    for (const db::Row &a : contas().query("SELECT Cod_Ligacao, Operacao, Auditoria FROM auditoria ORDER BY Auditoria"))
        auditorias << a.text("Cod_Ligacao") + "|" + a.text("Operacao") + "|" + a.text("Auditoria");
    EXPECT_EQ(auditorias, (QStringList{"12345|511|MOTIVO: LEITURA ERRADA", "123456|511|MOTIVO: PEDIDO EM DUPLICIDADE"}));
}

// ---- billing: consumption, last readings, month to bill ----

class ConsumoLink : public CobrancaLink {
protected:
    void SetUp() override
    {
        CobrancaLink::SetUp();
        // One occurrence for each way of computing consumption: 1 is an ordinary reading, 2 means
        // the dial turned over, 3 a meter running backwards and 4 a connection without meter.
        struct O { int cod; const char *sem, *virada, *invertido; };
        for (O o : {O{1, "N", "N", "N"}, O{2, "N", "S", "N"}, O{3, "N", "N", "S"}, O{4, "S", "N", "N"}})
            insere(contas(), "Ocorrencias", {{"cod_ocorrencia", o.cod}, {"Descricao", " OCORRENCIA " + QString::number(o.cod)},
                                             {"LigacaoSemHidr", o.sem}, {"ViradaHidr", o.virada},
                                             {"hidrInvertido", o.invertido}});
        // With three digits this meter turns over at 1000, whatever the rules for unregistered
        // meters would give.
        insereHidrometro(contas(), "H3", {{"QtdeDigitos", 3}});
    }
};

TEST_F(ConsumoLink, TheRealConsumptionFollowsTheOccurrenceAndTheMetersTurnOver)
{
    // In atual and anterior the last two digits are the occurrence and those before them the
    // reading. "00000001002" is reading 10 with occurrence 2, "00000099001" is 990 with occurrence
    // 1. On H3 that gives 10 + 1000 - 990 = 20; without the turn-over flag it is 10 - 990 = -980.
    // Running backwards swaps the terms: 500 - 480 = 20. For the blank meter, 10 + 10000 - 999 =
    // 9011.
    struct Caso { const char *atual, *anterior, *hidrometro; qint64 esperado; int caixas; };
    const Caso casos[] = {
        {"00000001002", "00000099001", "H3", 20, 0},            // turn-over on a registered 3-digit dial
        {"00000001001", "00000099001", "H3", -980, 0},          // same without the flag
        {"00000048003", "00000050001", "H3", 20, 0},            // running backwards
        {"00000048004", "00000040001", "H3", 0, 0},             // connection without meter
        {"00000001002", "00009999001", "F777", 20, 0},          // "F" turns at 100000
        {"00000001002", "00099999001", "ABC&9", 20, 0},         // "&" turns at 1000000
        {"00000001002", "00000099901", "", 9011, 0},            // blank meter: 10000
        {"00000001002", "00009999901", "Z999", 11, 0},          // previous below 100000: 100000
        {"00000001099", "00000099001", "H3", 0, 1},             // unregistered occurrence
    };
    for (const Caso &c : casos) {
        // A fresh script for each case, so the box and beep counts start at zero and belong to
        // that case alone.
        caixa::Roteiro r;
        EXPECT_EQ(web::RetornaConsRealUsuario(contas(), c.atual, c.anterior, "202401", c.hidrometro), c.esperado)
            << c.atual << " " << c.anterior << " " << c.hidrometro;
        EXPECT_EQ(r.quantas(), c.caixas);
        if (c.caixas) {
            EXPECT_EQ(r.ultima().texto, u8("Ocorrencia 99 não cadastrada. Verifique...!"));
            EXPECT_EQ(r.beeps(), 1);
        }
    }
    caixa::Roteiro r;
    EXPECT_EQ(web::RetornaOcorrencia_Descricao(contas(), 2), "OCORRENCIA 2");
    // An unregistered code gives an empty description and one message, while the registered one
    // before it gives none.
    EXPECT_EQ(web::RetornaOcorrencia_Descricao(contas(), 55), "");
    EXPECT_EQ(r.textos(), QStringList{u8("Ocorrência 55 não encontrado!")});
}

TEST_F(ConsumoLink, AClickShowsTheFourteenNewestReadingsOfTheCurrentMeter)
{
    db::Connection &c = contas();
    // 20 readings of the current meter, one a month, and two of a former meter, newer.
    for (int i = 0; i < 20; ++i)
        insere(c, "Leituras", {{"Cod_ligacao", 123456}, {"Data_Ref", QDate(2022, 1, 1).addMonths(i).toString("yyyyMM")},
                               {"Tipo", 0}, {"Data_Leitura", QDateTime(QDate(2022, 1, 5).addMonths(i), QTime(0, 0))},
                               {"Leitura", 100 + 10 * i}, {"Ocorrencia", i == 19 ? 2 : 1}, {"ocorrencia_aux", i == 18 ? 3 : 0},
                               {"Cons_medio", 10}, {"Consumo_faturado", 10}, {"Hidrometro", "A12"}, {"Cod_leiturista", 0},
                               {"Leitura_orig", 100 + 10 * i}, {"Ocorrencia_orig", 0}});
    // These two would head the list if readings were chosen by customer alone, as their months are
    // October and November 2024 and the newest of the current meter is August 2023.
    for (int i = 0; i < 2; ++i)
        insere(c, "Leituras", {{"Cod_ligacao", 123456}, {"Data_Ref", QString("2024%1").arg(i + 10)}, {"Tipo", 0},
                               {"Data_Leitura", QDateTime(QDate(2024, 10 + i, 5), QTime(0, 0))}, {"Leitura", 5},
                               {"Ocorrencia", 1}, {"Hidrometro", "OLD"}, {"Cod_leiturista", 0}, {"Leitura_orig", 5},
                               {"Ocorrencia_orig", 0}, {"Cons_medio", 0}});
    const qint32 arq = arquivo(4);
    solicitacao(arq, 123456, "F", "00000300", 30);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreFaturamento(f, arq);
    ASSERT_EQ(f.gridArquivoFat->rowCount(), 1);
    f.gridArquivoFat_Click(0, 6);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(cel(f.gridArquivoFat, 0, 0), "q"); // only column 0 ticks
    EXPECT_EQ(f.Label1_3->text(), u8("Últimas leituras - Cód. 123456"));
    const QTableWidget *g = f.GridUltimasLeituras;
    // Of the 20 readings, from January 2022 to August 2023, the 14 newest remain, so the last row
    // is July 2022.
    ASSERT_EQ(g->rowCount(), 14);
    EXPECT_EQ(g->columnCount(), 11);
    QStringList primeira;
    for (int col = 0; col < 11; ++col)
        primeira << cel(g, 0, col);
    // The newest (with the turn-over flag): 290 + 10000 - 280.
    EXPECT_EQ(primeira, (QStringList{"05/08/2023", "10010", "10", "10", "000000290", "02-OCORRENCIA 2", "", "202308",
                                     "-", "L", "123456"}));
    // Column 8 shows the auxiliary occurrence. Its "running backwards" flag does not touch the
    // consumption: the next check expects 280 - 270 = 10, not -10.
    EXPECT_EQ(cel(g, 1, 8), "03-OCORRENCIA 3");
    EXPECT_EQ(cel(g, 1, 1), "10");
    EXPECT_EQ(cel(g, 13, 0), "05/07/2022");
    EXPECT_EQ(cel(g, 13, 1), "-"); // the oldest shown has no older one
}

TEST_F(ConsumoLink, TheMonthToBillAndTheRefusalsOfTheBillingRules)
{
    // Removes the control rows already there, so that 202402 alone decides the processing month.
    contas().exec("DELETE FROM Controle");
    controle("202402"); // P = 202403
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString mes, recusa;
    };
    db::Connection &c = contas();
    // situacao "1" here and "0" in the fake window both stand for a bill already issued in that
    // month.
    auto fatura = [&c](const QString &mes) {
        insere(c, "Faturamento", {{"cod_ligacao", 123456}, {"data_ref", mes}, {"cod_servico", 1}, {"situacao", "1"}});
    };
    // By default the advance was processed in 202402, before the current processing month. It then
    // occupies its reference month but does not count as an advance made this month.
    auto antecipa = [&c](const QString &mes, const QString &proc = "202402") {
        insere(c, "Faturamento_antecipado", {{"Cod_ligacao", 123456}, {"Data_ref", mes}, {"Data_proc", proc}, {"Origem", 0}});
    };
    // With P = 202403 a bill can go to P or to P + 1. One month taken, by a bill or by an advance,
    // moves it to 202404; the second one taken gives a refusal whose text depends on what occupies
    // it. With 202403 billed and 202404 advanced, the next candidate would be 05/2024, beyond the
    // limit, and the message names that month.
    const std::vector<Caso> casos{
        {"nothing billed", [] {}, "202403", ""},
        {"P billed goes to the next", [&] { fatura("202403"); }, "202404", ""},
        {"next billed too", [&] { fatura("202403"); fatura("202404"); }, "",
         u8("Atenção...! Conta já emitida no mês (04/2024).\nOperação cancelada...")},
        {"one advance goes to the next", [&] { antecipa("202403"); }, "202404", ""},
        {"a second advance", [&] { antecipa("202403"); antecipa("202404"); }, "",
         u8("Atenção...! Já houve antecipação de conta para este usuário na referência: 04/2024\nOperação cancelada.")},
        {"reading taken",
         [&] { insere(c, "leitura_e_outros", {{"cod_ligacao", 123456}, {"cod_servico", 1}, {"data_ref", "202403"},
                                              {"situacao", "1"}}); },
         "", u8("Atenção...! Leitura já efetuada, verifique.")},
        {"field grade",
         [&] { insere(c, "leitura_e_outros", {{"cod_ligacao", 12345}, {"cod_servico", 1}, {"data_ref", "202403"},
                                              {"situacao", "0"}, {"Quadrante_zona", "Z1"}}); },
         "", u8("Atenção...! Grade para leitura em campo, verifique.")},
        {"advance this month",
         [&] {
             // Differs from the case of one earlier advance in two points: the mirror row marked
             // "S" and a processing month equal to P. The customer is refused where the earlier
             // advance merely moved the bill to 202404.
             insere(c, "Espelho_conta", {{"cod_ligacao", 123456}, {"data_ref", "202403"}, {"contaAntecipada", "S"}});
             antecipa("202403", "202403");
         },
         "", u8("Atenção...! Já houve antecipação de conta para este usuário nesta mês.\nOperação cancelada.")},
        {"beyond P + 1", [&] { fatura("202403"); antecipa("202404"); }, "",
         u8("Atenção...!\n\nA referência que será gerada a guia antecipada excede à referência posterior (05/2024) "
            "ao processamento atual.\nOperação cancelada.")},
    };
    for (const Caso &k : casos) {
        // The cases share one database, so the four tables are emptied before each; leftovers of
        // one would change the month of the next.
        for (const char *t : {"Faturamento", "Faturamento_antecipado", "leitura_e_outros", "Espelho_conta"})
            c.exec(QString("DELETE FROM ") + t);
        k.prepara();
        const web::MesFaturamento m = web::MesAFaturar(c, 123456);
        EXPECT_EQ(m.processamento, "202403") << k.nome;
        EXPECT_EQ(m.recusa, k.recusa) << k.nome;
        // A refused case has no expected month, so mes is compared just for the accepted ones.
        if (k.recusa.isEmpty()) {
            EXPECT_EQ(m.mes, k.mes) << k.nome;
        }
    }
}

// ---- billing: the run ----

class FaturamentoLink : public ConsumoLink {
protected:
    void SetUp() override
    {
        ConsumoLink::SetUp();
        contas().exec("DELETE FROM Controle");
        controle("202402");
        arq = arquivo(4);
        cod = solicitacao(arq, 123456, "F", "00000300", 30, "cliente@x.com");
    }
    // Built in the same form as FakeGuia's vistoNoFaturamento, so the delivery during the billing
    // and after it can be compared as plain strings.
    QString entrega()
    {
        const db::Row u = contas()
                              .query("SELECT Email, TipoEntregaConta, Envia_Conta_Por_Email FROM Usuario WHERE "
                                     "cod_ligacao = 123456")
                              .front();
        return u.text("Email") + "/" + u.text("TipoEntregaConta") + "/" + u.text("Envia_Conta_Por_Email");
    }
    qint32 arq = 0, cod = 0;
};

TEST_F(FaturamentoLink, TheRunConfirmsHandsOverInOrderAndRestoresTheDelivery)
{
    registraGuia();
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreFaturamento(f, arq);
    ASSERT_EQ(f.gridArquivoFat->rowCount(), 1);
    EXPECT_EQ(cel(f.gridArquivoFat, 0, 9), "cliente@x.com");
    EXPECT_EQ(cel(f.gridArquivoFat, 0, 7), u8("SOLICITAÇÃO DE FATURAMENTO"));
    EXPECT_TRUE(f.windowTitle().startsWith(u8("Lançamento de leitura via Link - Arq.: REQLINK_0004")));
    f.CmdAtualizar_Click(); // nothing ticked
    EXPECT_EQ(r.textos(), QStringList{"Selecione corretamente a linha"});
    f.gridArquivoFat_Click(0, 0);
    // Ticking the one row means all rows are ticked, and the "select all" box follows.
    EXPECT_TRUE(f.chkSelecionarTodosFat->isChecked());

    // Any word but the confirmation is refused; No ends at once.
    r.limpa();
    r.responde(caixa::No);
    f.CmdAtualizar_Click();
    r.responde(caixa::Yes).respondeTexto("confirma");
    f.CmdAtualizar_Click();
    EXPECT_EQ(r.textos().last(), u8("Valor inválido...!"));
    // Neither the No nor the wrong word got as far as creating the billing window.
    EXPECT_FALSE(guia);

    r.limpa();
    // Lower case and surrounding blanks are accepted, but the word must be complete: "confirma"
    // was refused above.
    r.responde(caixa::Yes).respondeTexto(" confirmado ");
    f.CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), (QStringList{u8("Atenção...!\n\nEsta rotina irá realizar o faturamento e enviar a conta para "
                                          "o e-mail do cliente\n\nDeseja prosseguir?"),
                                       "Digite CONFIRMADO para prosseguir:",
                                       "Processo de faturamento finalizado com sucesso"}));
    ASSERT_TRUE(guia);
    // Both months are 202403 because nothing is billed yet. The previous reading is the first nine
    // digits of the customer's leitura14, and the date is that of the request. The window is shown
    // and hidden before the reading is adjusted, and billing comes last, once everything is
    // filled.
    EXPECT_EQ(guia->chamadas,
              (QStringList{"vCod_Ligacao=123456", "vDv_ligacao=7", "vvDataRefAplic=202403", "vvDataRefSis=202403",
                           "TxtLeituraAnterior=000001234", "mskleitura=00000300", "mskdata_leitura=10/03/2024",
                           "vFaturaReq=1", "Show", "Hide", "Caption=Guia antecipada - MARIA DA SILVA (123456-7)",
                           "ajustaLeitura", "FaturarViaLink"}));
    // During the billing the customer carries the address of the request, delivery type 3 and
    // "SIM". Afterwards the address and the type are back to their old values, while
    // Envia_Conta_Por_Email stays "SIM" when the run succeeds.
    EXPECT_EQ(guia->vistoNoFaturamento, "cliente@x.com/3/SIM");
    EXPECT_EQ(entrega(), "antigo@x.com/1/SIM");
    // Billing does not change the state of the request, which remains open.
    EXPECT_EQ(situacao(cod), "A");
}

TEST_F(FaturamentoLink, AFailingHandOverLeavesTheCustomerAsHeWas)
{
    registraGuia(true);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreFaturamento(f, arq);
    f.gridArquivoFat_Click(0, 0);
    // The last answer is for the box that reports the failure of the billing window.
    r.responde(caixa::Yes).respondeTexto("CONFIRMADO").responde(caixa::Cancel);
    f.CmdAtualizar_Click();
    ASSERT_TRUE(guia);
    EXPECT_EQ(guia->vistoNoFaturamento, "cliente@x.com/3/SIM");
    // All three fields are back, Envia_Conta_Por_Email included, unlike after a successful run.
    // The check before it proves that the switch had really been made when the failure came.
    EXPECT_EQ(entrega(), "antigo@x.com/1/NAO");
    EXPECT_TRUE(r.ultima().texto.contains("falha ao emitir a conta"));
    EXPECT_FALSE(r.textos().contains("Processo de faturamento finalizado com sucesso"));
}

TEST_F(FaturamentoLink, ARefusalOrAMissingBillingWindowStopsBeforeTheDeliverySwitch)
{
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreFaturamento(f, arq);
    f.gridArquivoFat_Click(0, 0);
    r.responde(caixa::Yes).respondeTexto("CONFIRMADO");
    f.CmdAtualizar_Click();
    EXPECT_EQ(f.lblStatus->text(), u8("A janela de guia antecipada não está instalada nesta estação."));
    // The two boxes are the confirmation and the typed word; the missing window is reported on the
    // status label.
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(entrega(), "antigo@x.com/1/NAO");

    registraGuia();
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 123456}, {"cod_servico", 1}, {"data_ref", "202403"}, {"situacao", "1"}});
    r.limpa();
    r.responde(caixa::Yes).respondeTexto("CONFIRMADO");
    f.CmdAtualizar_Click();
    EXPECT_EQ(r.textos().last(), u8("Atenção...! Leitura já efetuada, verifique."));
    // The factory is registered by now, so a null pointer means the month was refused before the
    // window was asked for.
    EXPECT_FALSE(guia);
    EXPECT_EQ(entrega(), "antigo@x.com/1/NAO");
}

// Two workstations, or one web row sent twice, advance one customer's bill
// at once: the second waits for the customer row the first holds, decides
// again once the first committed and is refused with the clerk's message;
// one advance is written.
TEST_F(FaturamentoLink, ASecondAdvanceOfACustomerAtOnceIsRefusedOnceTheFirstCommitted)
{
    // These windows are used directly, without the form or the registry, so each side of the race
    // has its own log.
    FakeGuia primeira, segunda;
    // The first advance must leave real rows behind, since they are what the second finds when it
    // decides again.
    primeira.grava = segunda.grava = true;
    // Decides the month first and then hands over, with one result for both refusals: the early
    // one from MesAFaturar and the late one from FaturaSolicitacao. If the latter returns nothing,
    // the result is an empty MesFaturamento, which the check on mes would expose.
    auto antecipa = [this](FakeGuia &g) {
        const web::MesFaturamento m = web::MesAFaturar(contas(), 123456);
        if (!m.recusa.isEmpty())
            return m;
        web::EntregaFaturamento e;
        e.codLigacao = 123456;
        e.ligacao = "123456-7";
        e.email = "cliente@x.com";
        e.leitura = "00000300";
        e.dataLeitura = "10/03/2024";
        return web::FaturaSolicitacao(contas(), g, e).value_or(web::MesFaturamento{});
    };
    web::MesFaturamento a, b;
    SegundaEstacao outra(params);
    // The pattern names the update that switches the delivery, because it is the statement that
    // locks the customer row. "\S*" allows a qualified table name. If that statement is reworded,
    // the pattern has to follow, or the two runs no longer meet at this point.
    const Intercalado r = intercala(outra, "UPDATE \\S*usuario SET TipoEntregaConta = 3", [&] { a = antecipa(primeira); },
                                    [&] { b = antecipa(segunda); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    // The loser must get an ordinary refusal, not a database error.
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a.recusa, "");
    EXPECT_EQ(a.mes, "202403");
    // This text comes from the rows the first run wrote: a mirror marked "S" and an advance
    // processed in 202403. The second run therefore did look again after its wait.
    EXPECT_EQ(b.recusa, u8("Atenção...! Já houve antecipação de conta para este usuário nesta mês.\nOperação cancelada."));
    EXPECT_FALSE(segunda.chamadas.contains("FaturarViaLink"));
    for (const char *t : {"Faturamento", "Espelho_conta", "Faturamento_antecipado"})
        EXPECT_EQ(contas().scalar(QString("SELECT COUNT(*) FROM ") + t).toInt(), 1) << t;
    EXPECT_EQ(entrega(), "antigo@x.com/1/SIM");
}

// A deal handed to the instalment window is held while it is there: a
// second workstation can neither hand it over too nor cancel it, and its
// clerk finishes it.
TEST_F(CobrancaLink, ADealHandedOverIsHeldFromASecondWorkstationUntilItsClerkFinishesIt)
{
    registraParcelamento();
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 123456, "P", nota, 30);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    f.GridParcelamento_Click(0, 0);
    f.CmdAtualizar_Click();
    ASSERT_TRUE(parc);
    ASSERT_FALSE(parc->chamadas.isEmpty());
    // Emptied so that any call found later must have come from the second workstation.
    parc->chamadas.clear();

    SegundaEstacao outra(params);
    // Runs with a form of its own as the second station. Both stations are in one process and
    // share the registered window, so a hand-over from there would show up in parc. An ASSERT that
    // fails inside leaves just this lambda, not the test.
    outra.como([&] {
        FrmLancamentoReqViaLink g;
        abreParcelamento(g, arq);
        // The deal is still listed there because its stored state remains "A"; the hold is noticed
        // on the attempt to take it.
        ASSERT_EQ(g.GridParcelamento->rowCount(), 1);
        g.GridParcelamento_Click(0, 0);
        g.CmdAtualizar_Click();
        // Goes straight to the function, with the connection of the second station. The empty
        // result means that no request was cancelled.
        EXPECT_TRUE(web::CancelaSolicitacoes(outra.req(), arq, {cod}, "DESISTIU", "OUTRA").isEmpty());
    });
    EXPECT_TRUE(parc->chamadas.isEmpty()) << parc->chamadas.join("|").toStdString();
    EXPECT_EQ(r.textos(), QStringList{u8("A solicitação %1 foi alterada em outra estação: agora está em atendimento. "
                                         "Nada foi feito.").arg(cod)});
    EXPECT_EQ(situacao(cod), "A");

    r.limpa();
    r.responde(caixa::Yes);
    f.Cmd_parcelamentoOK_Click();
    EXPECT_EQ(situacao(cod), "B");
    // Finishing loads the file again, and as this was its one deal, the message about no records
    // follows the question.
    EXPECT_EQ(r.textos(), (QStringList{"Deseja finalizar este parcelamento?",
                                       "Nenhum registro encontrado para este arquivo!"}));
}

// Finishing a deal another workstation cancelled meanwhile says so and
// leaves it cancelled.
TEST_F(CobrancaLink, FinishingADealCancelledElsewhereMeanwhileSaysWhatItIsNow)
{
    const qint32 arq = arquivo(3);
    const qint32 cod = solicitacao(arq, 123456, "P", nota, 30);
    FrmLancamentoReqViaLink f;
    caixa::Roteiro r;
    abreParcelamento(f, arq);
    f.GridParcelamento_Click(0, 0);
    SegundaEstacao outra(params);
    // The deal was ticked here but not handed over, so nothing holds it and the other station can
    // cancel it.
    outra.como([&] { web::CancelaSolicitacoes(outra.req(), arq, {cod}, "DESISTIU", "OUTRA"); });
    r.responde(caixa::Yes);
    f.Cmd_parcelamentoOK_Click();
    EXPECT_EQ(situacao(cod), "C");
    // Three boxes in order: the question, the notice that the deal has changed, and the empty list
    // after the reload. The conflict is thus noticed after the Yes, when the state is about to be
    // written.
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.caixas()[1].texto,
              u8("A solicitação %1 foi alterada em outra estação: agora está cancelada. Nada foi feito.").arg(cod));
    EXPECT_EQ(r.caixas()[1].estilo, caixa::Exclamacao);
    EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado para este arquivo!");
    EXPECT_EQ(f.GridParcelamento->rowCount(), 0);
}
