/*
 * Checks the bulletin of paid slips at two levels: the gathering functions called directly with a
 * filter, and the window driven through its click handlers. The fixture seeds one day of covers,
 * slips and billing lines whose sums the tests then expect in groups, printed pages and audit
 * rows. In window tests a caixa::Roteiro stands in for the message boxes: answers are queued
 * before the print handler runs, and the texts shown are read afterwards. Setting a box or a combo
 * is followed by its handler where the list must change, and entries are selected after that,
 * since the handlers refill the list.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "finance/registra.h"
#include "finance/reports/bda.h"
#include "finance/reports/frmemissaobda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace rqtest;

namespace rq::bda {
namespace {

const QDate kDia(2024, 3, 5);
// No seeded row uses this day; tests that need a second date add their own covers and slips to it.
const QDate kOutroDia(2024, 3, 8);

// The seeded day holds what a bulletin must leave out as well as what it must count: a reversed
// line (999), a slip whose batch has no cover (777), a zero line, and service 12, whose accounting
// code 9.9 is missing from Cod_Contabil.
class Bda : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        banco(1, 123, "BANCO UM", "CENTRO");
        banco(1, 124, "BANCO UM", "SUL");
        banco(104, 45, "CAIXA", "NORTE");
        servico(10, "LIGACAO AGUA", "1.1.1");
        servico(11, "RELIGACAO", "1.1.1");
        servico(12, "VISTORIA", "9.9");
        insere(req(), "Cod_Contabil", {{"Cod_contabil", "1.1.1"}, {"Descricao", "TAXAS DE LIGACAO"}});
        // The counts declared here differ from the slips entered: batch 1/123/1 declares 2 and
        // holds one. That lets a test tell a total taken from the covers from one counted on the
        // slips.
        capa(kDia, 1, 123, 1, 2);
        capa(kDia, 1, 123, 2, 1);
        capa(kDia, 104, 45, 1, 1);
        guia(1, kDia, 1, 123, 1, QDate(2024, 2, 10), {{10, "100.00"}, {11, "50.00"}});
        // Due in December 2023 and paid in March 2024, which makes it the one slip of the
        // previous-year bulletin: 30.00 - 5.00 = 25.00.
        guia(2, kDia, 1, 123, 2, QDate(2023, 12, 10), {{10, "30.00"}, {12, "-5.00"}});
        guia(3, kDia, 104, 45, 1, QDate(2024, 2, 10), {{11, "20.00"}, {10, "0"}});
        guia(4, kDia, 104, 45, 1, QDate(2024, 2, 10), {{10, "999.00"}}, "E");
        guia(5, kDia, 104, 45, 9, QDate(2024, 2, 10), {{10, "777.00"}}); // no cover of its own
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down. Deletions left to deleteLater()
        // need the explicit flush, because no event loop runs here to carry them out.
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    void banco(int b, int a, const char *nome, const char *ag)
    {
        insere(contas(), "banco", {{"cod_banco", b}, {"cod_agencia", a}, {"nome_banco", nome}, {"nome_agencia", ag}});
    }
    void servico(int cod, const char *nome, const char *contabil)
    {
        insere(req(), "Servico", {{"cod_servico", cod}, {"nome_servico", nome}, {"cod_contabil", contabil}});
    }
    void capa(const QDate &d, int b, int a, int lote, int guias, int situacao = 1)
    {
        insere(req(), "capa_lote",
               {{"dt_pagto", d.startOfDay()}, {"dt_credito", d.startOfDay()}, {"cod_banco", b}, {"cod_agencia", a},
                {"lote", lote}, {"Qtde_guia", guias}, {"Valor_lote", "0"}, {"Situacao", situacao}});
    }
    void guia(int num, const QDate &pago, int b, int a, int lote, const QDate &venc,
              const std::vector<std::pair<int, const char *>> &linhas, const char *sit = "B")
    {
        // The slip itself is always "B" with value 0; `sit` and the amounts go to its billing
        // lines. A bulletin that summed the slips instead would come to zero.
        insere(req(), "espelho_conta",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"tipo", 5}, {"indice", 1},
                {"valor", "0"}, {"situacao", "B"}, {"dt_venc", venc.startOfDay()}, {"dt_pagto", pago.startOfDay()},
                {"cod_banco", b}, {"cod_agencia", a}, {"lote", lote}});
        for (const auto &[cod, valor] : linhas)
            insere(req(), "faturamento",
                   {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"cod_servico", cod},
                    {"Tipo", 5}, {"Indice", 1}, {"situacao", sit}, {"valor", valor}});
    }
    static QStringList textos(const Boletim &b)
    {
        QStringList out;
        // One line a group, with a decimal point; the printed pages show the same amounts with a
        // comma.
        for (const Grupo &g : b.grupos)
            out << g.indice + "|" + g.codContabil + "|" + g.descricao + "|" + g.valor.texto(2);
        return out;
    }
    FrmEmissaoBDA *abre()
    {
        // The fixture owns the window, so the returned pointer is good until the next abre() or
        // the teardown.
        janela = std::make_unique<FrmEmissaoBDA>();
        return janela.get();
    }
    // Date mode, the date chosen, every entry selected.
    void escolhe(FrmEmissaoBDA *j, const QDate &d, bool todos = true)
    {
        // The date must be one the combo offers: findText gives -1 for any other, which leaves
        // nothing chosen.
        j->CmbDt_Pagto->setCurrentIndex(j->CmbDt_Pagto->findText(d.toString("dd/MM/yyyy")));
        j->CmbDt_Pagto_Click();
        // Selecting comes after the handler, which fills the list for the date.
        if (todos)
            for (int i = 0; i < j->LstBanco_Agencia->count(); ++i)
                j->LstBanco_Agencia->item(i)->setSelected(true);
    }
    QStringList auditoria309()
    {
        QStringList out;
        // The query sets no order, so the texts are sorted to compare the same on both databases.
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE operacao = 309"))
            out << r.text("Auditoria");
        out.sort();
        return out;
    }
    std::unique_ptr<FrmEmissaoBDA> janela;
};

// Calls the gathering without the window, so the filter, the grouping and the question about
// unknown codes are tested apart from the boxes and the printing.
TEST_F(Bda, ABulletinTakesTheSlipsWithTheirOwnCoverAndGroupsByServiceOrAccountingCode)
{
    struct Caso {
        const char *nome;
        Filtro f;
        bool contabil;
        QStringList esperado;
        qint64 guias;
    };
    const Periodo dia{kDia, kDia};
    // Fields left empty do not narrow the filter. Agency 1/123 adds slips 1 and 2: service 10
    // gives 100 + 30 = 130, service 11 gives 50, service 12 gives -5. By accounting code, services
    // 10 and 11 merge into 1.1.1: 100 + 50 + 30 + 20 = 200. Bank 104 shows no group for service
    // 10, whose line there is 0.
    const QVector<Caso> casos{
        {"agency 1/123", {dia, 1, 123, {}, false}, false,
         {"0000000010|1.1.1|LIGACAO AGUA|130.00", "0000000011|1.1.1|RELIGACAO|50.00", "0000000012|9.9|VISTORIA|-5.00"},
         3},
        {"bank 104", {dia, 104, {}, {}, false}, false, {"0000000011|1.1.1|RELIGACAO|20.00"}, 1},
        {"batch 1/123/1", {dia, 1, 123, 1, false}, false,
         {"0000000010|1.1.1|LIGACAO AGUA|100.00", "0000000011|1.1.1|RELIGACAO|50.00"}, 2},
        {"general by accounting code", {dia, {}, {}, {}, false}, true, {"1.1.1|1.1.1|TAXAS DE LIGACAO|200.00", "9.9|9.9| |-5.00"}, 4},
        {"previous year", {dia, {}, {}, {}, true}, false,
         {"0000000010|1.1.1|LIGACAO AGUA|30.00", "0000000012|9.9|VISTORIA|-5.00"}, 4},
    };
    for (const Caso &c : casos) {
        QStringList perguntas;
        // The callback is asked about an accounting code that has no description; true goes on
        // with a blank one. By service the same 9.9 raises no question.
        const Boletim b = Reune(req(), c.f, c.contabil, [&](const QString &cod) {
            perguntas << cod;
            return true;
        });
        EXPECT_TRUE(b.temLinhas) << c.nome;
        EXPECT_EQ(textos(b), c.esperado) << c.nome;
        EXPECT_EQ(perguntas, c.contabil ? QStringList{"9.9"} : QStringList{}) << c.nome;
        // The total matches the counts declared on the covers: 2 + 1 = 3 for agency 1/123, which
        // has two slips. The previous-year filter does not narrow it, so it stays at 4 for a
        // single slip.
        EXPECT_EQ(TotalGuias(req(), c.f), c.guias) << c.nome;
    }
    // Answering No stops the gathering.
    const Boletim parado = Reune(req(), {dia, {}, {}, {}, false}, true, [](const QString &) { return false; });
    // The groups already added up are not handed back: the result is flagged and empty.
    EXPECT_TRUE(parado.interrompido);
    EXPECT_TRUE(parado.grupos.isEmpty());
}

// Walks one window through its list modes, so each step starts from the state the previous one
// left.
TEST_F(Bda, TheListShowsBanksAgenciesOrBatchesOfTheUpdatedDates)
{
    capa(kOutroDia, 1, 124, 3, 1, 0); // open: its date is not offered
    caixa::Roteiro r;
    auto *j = abre();
    ASSERT_EQ(j->CmbDt_Pagto->count(), 1);
    EXPECT_EQ(j->CmbDt_Pagto->currentIndex(), -1);
    escolhe(j, kDia, false);
    QStringList t;
    // Agency 1/124 is registered but has no cover on the day, so it is not listed.
    for (const Entrada &e : j->entradas())
        t << e.texto;
    EXPECT_EQ(t, (QStringList{"001/0123  (BANCO UM - CENTRO)", "104/0045  (CAIXA - NORTE)"}));
    EXPECT_EQ(j->LblBancoAgencia->text(), QString::fromUtf8("Banco/agência:"));

    j->ChkPorLote->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called by hand. Agency 1/123 now
    // splits into its two batches, making three entries.
    j->ChkPorLote_Click();
    EXPECT_FALSE(j->ChkPorBanco->isEnabled());
    t.clear();
    for (const Entrada &e : j->entradas())
        t << e.texto;
    EXPECT_EQ(t, (QStringList{"001/0123 - 001  (BANCO UM - CENTRO)", "001/0123 - 002  (BANCO UM - CENTRO)",
                              "104/0045 - 001  (CAIXA - NORTE)"}));

    // By batch is cleared first, as it keeps the by-bank box disabled.
    j->ChkPorLote->setChecked(false);
    j->ChkPorLote_Click();
    j->ChkPorBanco->setChecked(true);
    j->ChkPorBanco_Click();
    EXPECT_EQ(j->LblBancoAgencia->text(), "Banco:");
    EXPECT_EQ(j->LstBanco_Agencia->item(0)->text(), "001 - BANCO UM");
    EXPECT_EQ(j->LstBanco_Agencia->count(), 2);

    j->ChkGeral->setChecked(true);
    j->ChkGeral_Click();
    EXPECT_FALSE(j->LstBanco_Agencia->isEnabled());
    // The general bulletin takes the whole list: everything is selected and the clerk can no
    // longer change it.
    EXPECT_EQ(j->LstBanco_Agencia->selectedItems().size(), 2);

    // With a single date chosen the refresh button is refused, since it belongs to the period
    // mode. This is also the first box of the test, so the count shows the earlier steps asked
    // nothing.
    j->CmdAtualizar_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("É necessário indicar que é por período."));
    r.limpa();
    j->OptPorPeriodo->setChecked(true);
    j->OptPorPeriodo_Click();
    EXPECT_EQ(j->LstBanco_Agencia->count(), 0);
    // No date is picked here and yet no box appears, so both ends of the period already hold one;
    // with both unset the refresh stops with a message.
    j->CmdAtualizar_Click();
    EXPECT_EQ(j->LstBanco_Agencia->count(), 2);
    EXPECT_EQ(r.quantas(), 0);
}

// Two entries, the general and the previous-year bulletin make four pages in that order, with one
// question about the printer for the whole run.
TEST_F(Bda, APrintRunMakesEachEntryThenTheGeneralAndThePreviousYearBulletin)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkGeral->setChecked(true);
    j->ChkContaPagAnoAnt->setChecked(true);
    escolhe(j, kDia);
    // Answering No keeps the run off the printer; the pages can still be read from impressos().
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.caixas()[0].texto, QString::fromUtf8("Deseja enviar o arquivo de impressão direto para a impressora?"));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final de impressão."));
    const QStringList &p = j->impressos();
    ASSERT_EQ(p.size(), 4);
    EXPECT_TRUE(p[0].contains("Listagem do BDA")) << p[0].toStdString();
    EXPECT_TRUE(p[0].contains(QString::fromUtf8("Por agência | 001/0123  (BANCO UM - CENTRO) | 05/03/2024")))
        << p[0].toStdString();
    EXPECT_TRUE(p[0].contains("0000000010 | 1.1.1 | LIGACAO AGUA | 130,00")) << p[0].toStdString();
    // 130 + 50 - 5 = 175 for agency 1/123. The general page adds the 20 of bank 104 and reaches
    // 195.
    EXPECT_TRUE(p[0].contains("Total | 175,00")) << p[0].toStdString();
    EXPECT_TRUE(p[0].contains("(Total de guias: 3)")) << p[0].toStdString();
    EXPECT_TRUE(p[1].contains("0000000011 | 1.1.1 | RELIGACAO | 20,00")) << p[1].toStdString();
    EXPECT_FALSE(p[1].contains("LIGACAO AGUA")) << p[1].toStdString();
    EXPECT_TRUE(p[2].contains("Total | 05/03/2024")) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains("Total | 195,00")) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains("(Total de guias: 4)")) << p[2].toStdString();
    EXPECT_TRUE(p[3].contains("Contas pagas no ano anterior")) << p[3].toStdString();
    EXPECT_TRUE(p[3].contains("Total | 25,00")) << p[3].toStdString();
    // The entries alone are audited: the general and the previous-year pages leave no row of their
    // own.
    EXPECT_EQ(auditoria309(), (QStringList{QString::fromUtf8("DATA: 05/03/2024, AGÊNCIA: 001/0123  (BANCO UM - CENTRO)"),
                                           QString::fromUtf8("DATA: 05/03/2024, AGÊNCIA: 104/0045  (CAIXA - NORTE)")}));
    // The work table keeps the last bulletin's rows.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TemporarioReq2").toInt(), 2);
}

TEST_F(Bda, ABatchBulletinSaysPartialAndABankBulletinTakesEveryAgency)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkPorLote->setChecked(true);
    j->ChkPorLote_Click();
    escolhe(j, kDia, false);
    // Batch 2 holds slip 2 alone, so the page totals 30 - 5 = 25 and its cover declares one guide.
    j->LstBanco_Agencia->item(1)->setSelected(true); // 001/0123 - 002
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(j->impressos().size(), 1);
    const QString t = j->impressos().front();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Por agência (Parcial - por Lote) | 001/0123 - 002  (BANCO UM - CENTRO)")))
        << t.toStdString();
    EXPECT_TRUE(t.contains("Total | 25,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("(Total de guias: 1)")) << t.toStdString();

    j->ChkPorLote->setChecked(false);
    j->ChkPorLote_Click();
    j->ChkPorBanco->setChecked(true);
    j->ChkPorBanco_Click();
    j->LstBanco_Agencia->item(0)->setSelected(true);
    // Clears the boxes and answers of the first run so the new answer is the next one used. The
    // printed pages need no clearing, as a run starts its own list.
    r.limpa();
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(j->impressos().size(), 1);
    EXPECT_TRUE(j->impressos().front().contains("Por banco | 001 - BANCO UM")) << j->impressos().front().toStdString();
    // Both runs have left audit rows by now, so the text is looked for among them instead of
    // comparing the whole list.
    EXPECT_TRUE(auditoria309().contains("DATA: 05/03/2024, BANCO: 001 - BANCO UM"));
}

TEST_F(Bda, OneOpenBatchRefusesTheRun)
{
    // An open cover of an agency without slips that day is enough to refuse the date.
    capa(kDia, 1, 124, 7, 1, 0);
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, kDia);
    j->cmdImprimir_Click();
    // The refusal is the only box: it comes before the question about the printer, so no answer is
    // queued.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Os lotes da data indicada não foram (TODOS) atualizados. Verifique...!"));
    EXPECT_TRUE(j->impressos().isEmpty());
    EXPECT_TRUE(auditoria309().isEmpty());
}

TEST_F(Bda, AnUnknownAccountingCodeGoesOnBlankOnYesAndStopsTheRunOnNo)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkPorCodContabil->setChecked(true);
    escolhe(j, kDia, false);
    // Agency 1/123, the entry that carries service 12 and with it the code 9.9.
    j->LstBanco_Agencia->item(0)->setSelected(true);
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    // The question about the code and the closing message: the gathering stops before the printer
    // is asked about.
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, QString::fromUtf8("Código contabil 9.9 não cadastrado.\r\nCadastre-o em "
                                                     "'Cadastro-Código contábil'.\r\n\r\nDeseja prosseguir ?"));
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Processo interrompido...!"));
    EXPECT_TRUE(j->impressos().isEmpty());

    r.limpa();
    // The answers are used in the order queued: Yes to the unknown code, then No to the printer.
    // With the closing message that makes three boxes.
    r.responde(caixa::Yes).responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("\n").toStdString();
    ASSERT_EQ(j->impressos().size(), 1);
    const QString t = j->impressos().front();
    // 100 + 30 of service 10 and 50 of service 11 share the code, giving 180.
    EXPECT_TRUE(t.contains("1.1.1 | 1.1.1 | TAXAS DE LIGACAO | 180,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("9.9 | 9.9 |  | -5,00") || t.contains("9.9 | 9.9 | -5,00")) << t.toStdString();
}

TEST_F(Bda, TheDestinationIsAskedOnceAndABulletinWithoutRowsPrintsEmptyOnlyAfterOneWithRows)
{
    // Updated covers that declare no guide: the date is offered, and a total of zero prints as a
    // blank.
    capa(kOutroDia, 1, 123, 1, 0);
    capa(kOutroDia, 104, 45, 1, 0);
    guia(11, kOutroDia, 1, 123, 1, QDate(2024, 2, 1), {{10, "10.00"}});
    // Its one line is worth 0, so the bulletin of bank 104 has no rows.
    guia(12, kOutroDia, 104, 45, 1, QDate(2024, 2, 1), {{10, "0"}});
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, kOutroDia);
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    ASSERT_EQ(j->impressos().size(), 2);
    EXPECT_TRUE(j->impressos()[0].contains("(Total de guias: )")) << j->impressos()[0].toStdString();
    EXPECT_FALSE(j->impressos()[1].contains("LIGACAO")) << j->impressos()[1].toStdString();
    EXPECT_TRUE(j->impressos()[1].contains("104/0045")) << j->impressos()[1].toStdString();
    // The work table is refilled for each bulletin, so after the empty one nothing of the first
    // remains.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TemporarioReq2").toInt(), 0);

    // The empty one alone prints nothing and asks nothing.
    r.limpa();
    // Just the entry without rows stays selected. With no earlier page in this run it is skipped,
    // and the run ends with the nothing-found message.
    j->LstBanco_Agencia->item(0)->setSelected(false);
    j->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nenhum registro encontrado para a impressão...!"));
    EXPECT_TRUE(j->impressos().isEmpty());
}

TEST_F(Bda, ALockHeldElsewhereStopsTheRunWithoutTouchingTheWorkTable)
{
    // A row left by another user; it must survive a run that never gets the lock.
    insere(req(), "TemporarioReq2", {{"Indice", "X"}, {"Campo01", "DE OUTRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // Held from a second connection until reset. Being declared after that connection, it is also
    // released before it if an assertion leaves the test early.
    auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, kDia);
    // No answers the printer question and Cancel gives up waiting at the blocked-record box, so
    // the destination is asked before the lock is taken.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->cmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado")) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Processo interrompido...!"));
    EXPECT_TRUE(j->impressos().isEmpty());
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TemporarioReq2").toString(), "DE OUTRA");
    trava.reset();

    // Once free, the run goes through and leaves the lock free.
    r.limpa();
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    EXPECT_EQ(j->impressos().size(), 2);
    // Taking the lock throws while someone holds it. The returned hold is dropped at once, so this
    // leaves nothing locked.
    EXPECT_NO_THROW(SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2"));
}

TEST_F(Bda, TheFiveBoxesAreReadAtOpeningAndWrittenAtClosing)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_FALSE(j->ChkPorLote->isChecked());
    j->ChkPorCodContabil->setChecked(true);
    j->ChkPorLote->setChecked(true);
    j->ChkGeral->setChecked(true);
    j->close();
    // Closing already schedules the window's deletion. If the fixture kept its pointer, the next
    // reset would delete the window a second time.
    janela.release(); // deleted on close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString s = estado().Sistema_Requerimento;
    QStringList v;
    for (int i = 1; i <= 5; ++i)
        v << LeGrava_ControleTelas(false, s, "BDA", i);
    // The three ticked boxes are stored as "S" and the other two as "N", each under its own
    // number.
    EXPECT_EQ(v, (QStringList{"S", "N", "S", "N", "S"}));
    j = abre();
    EXPECT_TRUE(j->ChkPorCodContabil->isChecked());
    EXPECT_FALSE(j->ChkContaPagAnoAnt->isChecked());
    EXPECT_TRUE(j->ChkPorLote->isChecked());
    // No handler is called after reopening, so the window itself applies the effect of the stored
    // by-batch box.
    EXPECT_FALSE(j->ChkPorBanco->isEnabled());
    EXPECT_TRUE(j->ChkGeral->isChecked());
}

TEST_F(Bda, ThePeriodChecksAndAPeriodRun)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->OptPorPeriodo->setChecked(true);
    j->OptPorPeriodo_Click();
    struct Caso {
        int inicial, final;
        const char *mensagem;
    };
    // -1 stands for an end left unset. The seed offers a single date, so 0 is the one other index
    // possible here.
    const Caso casos[] = {{-1, -1, "Nenhuma data indicada. Verifique...!"},
                          {0, -1, "Data final não informada. Verifique...!"},
                          {-1, 0, "Data inicial não informada. Verifique...!"}};
    for (const Caso &c : casos) {
        r.limpa();
        j->CmbDt_Inicial->setCurrentIndex(c.inicial);
        j->CmbDt_final->setCurrentIndex(c.final);
        j->CmdAtualizar_Click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    }
    capa(kOutroDia, 1, 123, 5, 1);
    guia(20, kOutroDia, 1, 123, 5, QDate(2024, 2, 1), {{11, "1.00"}});
    // The new cover was added after the window opened, so the combos are reloaded; the later date
    // comes first in them.
    j->Enche_combo();
    j->CmbDt_Inicial->setCurrentIndex(0); // 08/03
    j->CmbDt_final->setCurrentIndex(1);   // 05/03
    r.limpa();
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inicial maior que data final. Verifique...!"));
    j->CmbDt_Inicial->setCurrentIndex(1);
    j->CmbDt_final->setCurrentIndex(0);
    j->CmdAtualizar_Click();
    // Agency 1/123 was paid on both days but is listed once for the period.
    ASSERT_EQ(j->LstBanco_Agencia->count(), 2);
    j->LstBanco_Agencia->item(0)->setSelected(true);
    r.limpa();
    r.responde(caixa::No);
    j->cmdImprimir_Click();
    ASSERT_EQ(j->impressos().size(), 1);
    EXPECT_TRUE(j->impressos()[0].contains(QString::fromUtf8("05/03/2024 à 08/03/2024"))) << j->impressos()[0].toStdString();
    // 175 of 5 March plus the 1.00 of slip 20 on 8 March.
    EXPECT_TRUE(j->impressos()[0].contains("Total | 176,00")) << j->impressos()[0].toStdString();
    EXPECT_EQ(auditoria309(), QStringList{QString::fromUtf8(
                                  "PERÍODO: 05/03/2024 A 08/03/2024, AGÊNCIA: 001/0123  (BANCO UM - CENTRO)")});
}

TEST_F(Bda, TheMenuEntryOpensTheBulletin)
{
    caixa::Roteiro r;
    // The action has to be registered before it can be run by name.
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnuemissaoBDA"));
    // The key holds the action's name in lower case.
    QWidget *w = janelaAberta("janela:mnuemissaobda");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmEmissaoBDA");
    // This window was opened by the menu and is not held by the fixture, so it is closed and its
    // deletion flushed here.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace rq::bda
