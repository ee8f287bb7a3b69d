// The critique prints: the report window in both modes, the print at the
// end of a return, and the probe of the latest month without critiques.

#include "baixa_teste.h"
#include "common/trabalho.h"
#include "orders/returns/critica.h"
#include "orders/returns/frmos_baixa_reqremoto.h"
#include "orders/returns/relatorio_critica.h"
#include "platform/db/reserva.h"
#include "schema/esquema.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace rqtest;

namespace {

// Drives the report window as a user would, filling the period or the month, clicking print and
// reading the message boxes and the printed text. ordens and problema insert orders and their
// critiques, and caixa::Roteiro supplies the answers to the boxes, so these must be queued before
// the click. The prints go through the shared table TEMPORARIOREQ, which is why some tests check
// its rows and the hold on it. The last tests call the return print and the search for a month
// without critiques directly.
class RelatorioCritica : public BaixaTeste {
public:
    void TearDown() override
    {
        // The window is closed first, then pending deferred deletions are run. The QPointer turns
        // null if that already destroyed the window, so the delete after it cannot free it twice.
        // The base teardown comes last, once no window is left.
        if (j)
            j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete j.data();
        BaixaTeste::TearDown();
    }
    // Order 12/2024 of request 100 (March) executed on 10/04/2024 at 10:00,
    // order 13/2024 of request 101 (April) executed on 20/04/2024.
    void ordens()
    {
        tipo(1);
        requerimento(100, 1);
        requerimento(101, 1, {{"Data_ref_requerimento", "202404"}});
        os(12, 100, {{"data_os_executado", dia(10, 4, 2024).addSecs(10 * 3600)}});
        os(13, 101, {{"data_ref_requerimento", "202404"}, {"dv_os", 5}, {"data_os_executado", dia(20, 4, 2024)}});
    }
    // mes is the month of the batch, which may differ from the month of the order's request.
    // tipoCritica decides the heading under which the grouped print lists the row.
    void problema(int numarq, const QString &mes, int num, const QString &obs, int tipoCritica,
                  const QString &tipoReq = {})
    {
        insere(req(), "OS_COLETORBAIXA_PROBL", {{"numarq", numarq}, {"dataprocarq", mes}, {"num_os", num}, {"ano_os", 2024},
                                                {"obs", obs}, {"tipo", 0}, {"TipoCritica", tipoCritica},
                                                {"TipoRequerimento", tipoReq}});
    }
    // The first flag chooses critiques over the concluded requests of a month; with critiques, the
    // second chooses the grouped print over the listing by batch.
    rq::FrmOS_Baixa_ReqRemoto *abreRel(bool critica, bool coletor)
    {
        j = rq::FrmOS_Baixa_ReqRemoto::Abre(critica, coletor);
        return j;
    }
    void periodo(const QString &ini, const QString &fim)
    {
        j->mskPeriodo_DtInicial->setText(ini);
        j->mskPeriodo_DtFinal->setText(fim);
    }
    // Rows present in the shared print table, used to tell whether a print touched it or cleaned
    // up after itself.
    int temporario() { return req().scalar("SELECT COUNT(*) FROM TEMPORARIOREQ").toInt(); }
    QPointer<rq::FrmOS_Baixa_ReqRemoto> j;
};

TEST_F(RelatorioCritica, ThePeriodIsCheckedBeforeAnythingIsAsked)
{
    abreRel(true, true);
    EXPECT_EQ(j->windowTitle(), u8("Relatório de Crítica de OS"));
    EXPECT_EQ(j->Label1->text(), u8("Período:"));
    EXPECT_TRUE(j->cboDataRef->isHidden());
    // Each case breaks one rule of the period. The blank checks, the date checks and the order of
    // the two dates have their own messages, compared with the exact text.
    const struct {
        const char *ini, *fim;
        const char *mensagem;
    } casos[] = {
        {"", "30/04/2024", "Período inicial em branco. Verifique!"},
        {"01/04/2024", "", "Período final em branco. Verifique!"},
        {"31/02/2024", "30/04/2024", "Período inicial não é data válida. Verifique!"},
        {"01/04/2024", "32/04/2024", "Período final não é data válida. Verifique!"},
        {"02/05/2024", "30/04/2024", "Período inicial é superior ao perído final. Verifique!"},
    };
    for (const auto &c : casos) {
        periodo(c.ini, c.fim);
        // A new script for each case, so the counts of boxes and beeps start from zero.
        caixa::Roteiro r;
        j->cmdImprimir->click();
        // Exactly one box: the question about the printer must not come up when the period is
        // refused.
        ASSERT_EQ(r.quantas(), 1) << c.mensagem;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        EXPECT_EQ(r.beeps(), 1);
    }
}

TEST_F(RelatorioCritica, AGroupedPrintListsEveryCritiqueOfTheOrdersExecutedInThePeriod)
{
    ordens();
    // The row's month is the batch's, not the request's (March): it is listed.
    problema(7, "202404", 12, u8("dígito incorreto"), 99, "requerimento");
    // A second critique of the same order in the same batch, with another kind: it must print
    // under its own heading, while batch 7 is still named once.
    problema(7, "202404", 12, "SOBRA", 0);
    problema(9, "202404", 13, "EM CAMPO", 6);
    problema(8, "202404", 14, "SEM ORDEM", 99); // no order: not listed
    abreRel(true, true);
    // The period ends on the very day order 13 was executed. Its time is 00:00, so it is still
    // inside.
    periodo("01/04/2024", "20/04/2024");
    caixa::Roteiro r;
    // Answering No declines sending straight to the printer; the print still goes on and its text
    // can be read from RptPrint.
    r.responde(caixa::No);
    j->cmdImprimir->click();
    EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       u8("Término da impressão.")}));
    // The batches are named once each, in ascending order. Batch 8 is left out because its one
    // critique has no order.
    EXPECT_EQ(j->RptPrint.Formulas(1), u8("vcabecrelcritica = 'Baixa de OS via coletor - Arquivo nº: 7, 9'"));
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Baixa de OS via coletor - Arquivo nº: 7, 9"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("O.S On-line"));
    EXPECT_TRUE(texto.contains(u8("NÃO EXECUTADAS POR SOBRA\n000012.2024-3 | SOBRA\nQuantidade: 1"))) << texto.toStdString();
    // The text and the request type were inserted in lower case and print in upper case.
    EXPECT_TRUE(texto.contains(u8("OUTRAS CRÍTICAS\n000012.2024-3 | REQUERIMENTO | DÍGITO INCORRETO"))) << texto.toStdString();
    // A kind without group text prints without a heading.
    EXPECT_TRUE(texto.contains("000013.2024-5 | EM CAMPO")) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u8("EM EXECUÇÃO")) || texto.contains("SEM ORDEM"));

    // The final day counts at 00:00: an order executed later that day is out.
    r.limpa();
    r.responde(caixa::No);
    // Order 12 was executed on the 10th at 10:00, ten hours past the limit, and order 13 on the
    // 20th, so nothing is left to print.
    periodo("01/04/2024", "10/04/2024");
    j->cmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum registro para a impressão."));

    // The same lines as a PDF file.
    periodo("01/04/2024", "30/04/2024");
    r.limpa();
    r.responde(caixa::No);
    // The print before this one found no rows, so the document is built again before it is sent to
    // a file.
    j->cmdImprimir->click();
    const QString pdf = dir.filePath("critica.pdf");
    j->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    j->RptPrint.setPrintFileName(pdf);
    j->RptPrint.PrintReport();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with these four characters, which is enough to tell that a real document
    // was written.
    EXPECT_EQ(f.read(4), "%PDF");
}

TEST_F(RelatorioCritica, ABatchPrintListsMonthBatchOrderAndText)
{
    ordens();
    problema(7, "202404", 12, u8("dígito incorreto"), 99);
    abreRel(true, false);
    periodo("01/04/2024", "30/04/2024");
    caixa::Roteiro r;
    r.responde(caixa::No);
    j->cmdImprimir->click();
    // The same critiques use another layout when the second flag is false.
    EXPECT_TRUE(j->RptPrint.ReportFileName().endsWith("listagemcriticaosarquivo.rpt"));
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    // The month is that of the batch, April, although order 12 belongs to a request of March. The
    // batch is padded to three digits and the order number to six.
    EXPECT_TRUE(texto.contains(u8("04/2024 | 007 | 000012.2024-3 | DÍGITO INCORRETO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u8("Total de críticas: 1"))) << texto.toStdString();
}

// Numbers 12 and 13 issued to request 90 too (the lowest, check digit 7),
// every order executed in April. Batch 7 tagged request 100's order 12;
// batch 9 tagged neither order 13. Each problem is listed once: 12 for the
// order its batch tagged, 13 for the lowest request's.
TEST_F(RelatorioCritica, AProblemOfAnOrderNumberIssuedTwiceIsListedOnceForTheOrderItsBatchTagged)
{
    ordens();
    // Comes before the second pair of orders, because they repeat the numbers and year of orders
    // already in the table.
    tiraChaveOS(req());
    requerimento(90, 1);
    for (int num : {12, 13})
        os(num, 90, {{"dv_os", 7}, {"numarq", 0}, {"dataprocarq", ""}, {"data_os_executado", dia(15, 4, 2024)}});
    // Ties order 12 of request 100 to batch 7, while order 12 of request 90 stays at batch 0. This
    // tag makes the critique belong to check digit 3 instead of 7.
    req().exec("UPDATE OS SET numarq = 7, dataprocarq = '202404' WHERE num_os = 12 AND num_requerimento = 100");
    problema(7, "202404", 12, "A", 99);
    problema(9, "202404", 13, "B", 99);
    for (const bool agrupado : {false, true}) {
        SCOPED_TRACE(agrupado);
        QString lotes;
        // Two critiques must give two rows, although each number matches two orders executed in
        // the period; a plain join by number would give four.
        EXPECT_EQ(rq::retorno::MontaCriticaPeriodo(req(), QDate(2024, 4, 1), QDate(2024, 4, 30), agrupado, &lotes), 2);
        EXPECT_EQ(lotes, "7, 9");
        QStringList linhas;
        // The two layouts fill different columns: the grouped one has the formatted order in
        // Campo01, the other has number and check digit apart.
        for (const db::Row &r : req().query("SELECT valor06, valor08, Campo01 FROM TEMPORARIOREQ ORDER BY Indice"))
            linhas << (agrupado ? r.text("Campo01") : r.text("valor06") + "-" + r.text("valor08"));
        // For 13 no order carries batch 9, so the order of request 90, with digit 7, is taken and
        // not the one of request 101, with digit 5.
        EXPECT_EQ(linhas, agrupado ? QStringList({"000012.2024-3", "000013.2024-7"}) : QStringList({"12-3", "13-7"}));
    }
}

TEST_F(RelatorioCritica, CancelAtTheQuestionPrintsNothingAndTakesNoHold)
{
    ordens();
    problema(7, "202404", 12, "X", 99);
    // Stands for a print already in the table. It must survive, which shows that Cancel leaves the
    // table neither cleared nor filled.
    insere(req(), "TEMPORARIOREQ", {{"Indice", "0000000001"}, {"Campo01", "OUTRO"}});
    abreRel(true, true);
    periodo("01/04/2024", "30/04/2024");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    j->cmdImprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(temporario(), 1);
}

TEST_F(RelatorioCritica, ASecondWorkstationMeetsTheHoldAndPrintsNothing)
{
    ordens();
    problema(7, "202404", 12, "X", 99);
    insere(req(), "TEMPORARIOREQ", {{"Indice", "0000000001"}, {"Campo01", "DA PRIMEIRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // The hold is taken through a second connection and lasts until primeira is reset, as if
    // another workstation were printing.
    auto primeira = rq::SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq");
    abreRel(true, true);
    periodo("01/04/2024", "30/04/2024");
    caixa::Roteiro r;
    // No answers the printer question and Cancel answers the box about the blocked record, which
    // ends the attempt.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->cmdImprimir->click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    // The first workstation's row is intact, so the hold is asked for before the table is cleared.
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TEMPORARIOREQ").toString(), "DA PRIMEIRA");

    // Released, the hold is the window's until its print ends.
    primeira.reset();
    r.limpa();
    r.responde(caixa::No);
    j->cmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, u8("Término da impressão."));
    // The other connection can take the hold again, which proves that the window gave it up when
    // its print ended.
    EXPECT_TRUE(rq::SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq"));
}

TEST_F(RelatorioCritica, TheConcludedRequestsOfAMonthListTheirFirstOrder)
{
    ordens();
    // Inserted after order 12 of the same request but with a lower number: the first order is the
    // lowest number, not the oldest row.
    os(11, 100, {{"dv_os", 8}});
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 100}, {"data_ref", "202403"}, {"situacao", "F"}});
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 102}, {"data_ref", "202403"}, {"situacao", "F"}}); // no order
    // Situation E is not listed, so April must be missing from the month box, which goes from
    // 03/2024 to 05/2024.
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 101}, {"data_ref", "202404"}, {"situacao", "E"}});
    // A later month: request 103 of May with order 14/2024.
    requerimento(103, 1, {{"Data_ref_requerimento", "202405"}});
    os(14, 103, {{"data_ref_requerimento", "202405"}, {"dv_os", 2}});
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 103}, {"data_ref", "202405"}, {"situacao", "F"}});
    abreRel(false, false);
    EXPECT_EQ(j->windowTitle(), u8("Impressão de requerimento concluídos"));
    EXPECT_TRUE(j->mskPeriodo_DtInicial->isHidden());
    ASSERT_EQ(j->cboDataRef->count(), 2);
    EXPECT_EQ(j->cboDataRef->itemText(0), "03/2024");
    EXPECT_EQ(j->cboDataRef->itemText(1), "05/2024");

    caixa::Roteiro r;
    // With no month chosen the click must stop at a message.
    j->cboDataRef->setCurrentIndex(-1);
    j->cmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, u8("Escolha uma opção de referência."));

    // The month box's first entry and a later one each print their own month.
    struct Caso {
        int indice;
        const char *impressa, *fora;
    };
    // The order prints as number, year and digit without padding: 11, 2024 and 8 give 112024-8.
    // Each case also names the other month's order, which must be absent.
    for (const Caso &c : {Caso{0, "112024-8 | OS baixada. Data ref.: 03/2024", "142024-2"},
                          Caso{1, "142024-2 | OS baixada. Data ref.: 05/2024", "112024-8"}}) {
        SCOPED_TRACE(c.indice);
        r.limpa();
        r.responde(caixa::No);
        j->cboDataRef->setCurrentIndex(c.indice);
        j->cmdImprimir->click();
        EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                           u8("Operação concluída.")}));
        const QString texto = j->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains(c.impressa)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(c.fora)) << texto.toStdString();
        // Order 12 belongs to the same request as order 11 and must not add a second line.
        EXPECT_FALSE(texto.contains("122024-3"));
        // The print empties the shared table when it ends, so the next month starts from nothing.
        EXPECT_EQ(temporario(), 0);
    }
}

TEST_F(RelatorioCritica, TheReturnPrintNamesItsFileOrItsBatch)
{
    basico();
    rq::EstadoBaixa e;
    // The name of the temporary table is kept in e for the critique and the prints, and is handed
    // back in the last call of the test.
    e.vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {});
    e.vNumOS = "00001220243";
    rq::retorno::inserirRelatorioCritica(e, e.vNumOS, "UMA", rq::retorno::Impedimento, "REQUERIMENTO");
    rpt::Relatorio rel;
    caixa::Roteiro r;
    // One answer for each of the three prints below, used in this order.
    r.responde(caixa::Cancel).responde(caixa::No).responde(caixa::No);
    // The apostrophe must reach the heading unchanged, even though the heading is passed as quoted
    // formula text.
    e.vRetorno.vArquivoRetorno = "O'LOTE.SOS";
    EXPECT_FALSE(rq::retorno::Imprime_RelatorioCritica(e, rel));
    // A cancelled print keeps the file name, so the next attempt can still show it.
    EXPECT_EQ(e.vRetorno.vArquivoRetorno, "O'LOTE.SOS");
    ASSERT_TRUE(rq::retorno::Imprime_RelatorioCritica(e, rel));
    EXPECT_TRUE(e.vRetorno.vArquivoRetorno.isEmpty());
    QString texto = rel.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Baixa de OS via coletor - Arquivo nº:O'LOTE.SOS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u8("NÃO EXECUTADAS POR IMPEDIMENTO\n000012.2024-3 | REQUERIMENTO | UMA")))
        << texto.toStdString();
    // The file name was cleared by the print above, so the heading now uses the batch number,
    // padded to four digits.
    e.vRetorno.vNumArq = 42;
    ASSERT_TRUE(rq::retorno::Imprime_RelatorioCritica(e, rel));
    texto = rel.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Arquivo nº:0042"))) << texto.toStdString();
    rq::Trata_TabelaTemp(false, false, e.vTabelaTemporaria);
}

TEST_F(RelatorioCritica, TheMonthWithoutCritiquesIsFoundWalkingBack)
{
    // April already has a critique, so the search has to go back beyond it.
    problema(1, "202404", 12, "X", 99);
    // No copy of March: the month after it.
    EXPECT_EQ(rq::retorno::Busca_MesSemCritica("15/04/2024", "202404"), "01/04/2024");
    // The copy of March exists and has no critiques, so the answer moves from 1 April to 1 March.
    schema::criaBancoAvulso(params, schema::Banco::Requerim, "REQ032024");
    EXPECT_EQ(rq::retorno::Busca_MesSemCritica("15/04/2024", "202404"), "01/03/2024");
    {
        auto copia = outraConexao("REQ032024", "CONTAS");
        // With a critique in March as well, the search goes on to February, whose copy is created
        // empty below.
        copia->exec("INSERT INTO OS_COLETORBAIXA_PROBL (numarq, dataprocarq, num_os, ano_os, obs) VALUES "
                    "(1, '202403', 1, 2024, 'X')");
    }
    schema::criaBancoAvulso(params, schema::Banco::Requerim, "REQ022024");
    EXPECT_EQ(rq::retorno::Busca_MesSemCritica("15/04/2024", "202404"), "01/02/2024");
    // These databases were created by the test itself, so it drops them here; a leftover copy
    // would change what a later search finds.
    schema::apagaBanco(params, "REQ032024");
    schema::apagaBanco(params, "REQ022024");
}

} // namespace
