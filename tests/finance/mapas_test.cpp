/*
 * Checks the accounting maps of billing, reversals and inclusions at two levels: the functions
 * that compute their lines, and the window that prints them. The fixture fills the test databases
 * with a small March 2024 data set whose amounts are chosen so that each kind of line leaves its
 * own mark on a total. The first tests call Detalhe and Resumo directly and compare flattened
 * rows. The later ones drive FrmRelatorioContabil through its widgets, with a scripted message box
 * that must get its answers before the click that raises the questions. Audit rows, the work table
 * and the lock on it are then read back to see what a print left behind.
 */
#include "common/caixa.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "finance/registra.h"
#include "finance/reports/frmrelatoriocontabil.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace rqtest;

namespace rq::mapas {
namespace {

// Reference month of the seeded rows, given as its first day. SetUp stores 202402 as the last
// closing, and the window shows the month after it, 03/2024.
const QDate kMarco(2024, 3, 1);

// Changing a seeded amount, situation or day shifts expected strings in several tests, since they
// all start from this one data set.
class Mapas : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the inserts below already use its databases.
        RegrasTeste::SetUp();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202402"}});
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 10}, {"descricao", "LIGACAO"}});
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 20}, {"descricao", "RELIGACAO"}});
        // Service 3 points to 9.9, which gets no Cod_Contabil row below. The summary must still
        // list that code, with a single blank as its description.
        for (auto [cod, contabil] : std::vector<std::pair<int, const char *>>{{1, "1.1.1"}, {2, "2.2"}, {3, "9.9"}})
            insere(req(), "Servico", {{"cod_servico", cod}, {"nome_servico", "S"}, {"cod_contabil", contabil}});
        insere(req(), "Cod_Contabil", {{"Cod_contabil", "1.1.1"}, {"Descricao", "TAXAS"}});
        insere(req(), "Cod_Contabil", {{"Cod_contabil", "2.2"}, {"Descricao", "MULTAS"}});
        // Requests 1 and 2 are of type 10, requests 3 to 5 of type 20. Request 2 has only a zero
        // line, which tells counting a request apart from adding its value.
        requerimento(1, 10, 5);
        linha(1, 1, "B", "100.00");
        linha(1, 2, "1", "50.00");
        requerimento(2, 10, 10);
        linha(2, 1, "1", "0");
        requerimento(3, 20, 10);
        // Of the two lines in situation 2, only this one gets a reversal. The 40.00 line of
        // service 2 has none and must stay out of both detail and summary.
        linha(3, 1, "2", "30.00");
        estorno(3, "202403", 1, 1, "30.00", 10);
        linha(3, 2, "2", "40.00");
        requerimento(4, 20, 12);
        // The E line has no reversal and counts nowhere, while the X line below has one and does
        // count, so type 20 comes to 15.00.
        linha(4, 1, "E", "25.00");
        linha(4, 3, "X", "15.00");
        estorno(4, "202403", 3, 1, "15.00", 12);
        // Belongs to the previous reference month, so its 999.00 would stand out in a total if the
        // month filter failed.
        requerimento(5, 20, 12, "202402");
        linha(5, 1, "B", "999.00", "202402");
    }
    void TearDown() override
    {
        // The window goes first, while the databases and global state it was built on still exist.
        // The flush then runs deletions that Qt had deferred, as no event loop is running here to
        // do it.
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // estado() outlives the test, so the database name and printer file that some tests change
        // are put back for the next one.
        estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
        estado().ImpressoraArquivo.clear();
        RegrasTeste::TearDown();
    }
    // The time is set to 15:00 so that a period ending on the same day must take in the whole day:
    // request 2, on 10 March, has to appear in the period from 10 to 10 March.
    void requerimento(int num, int tipo, int dia, const char *ref = "202403")
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"tipo_requerimento", tipo},
                {"data_requerimento", QDate(2024, 3, dia).startOfDay().addSecs(3600 * 15)},
                {"nome_requerente", QString("CLIENTE %1").arg(num)}});
    }
    // Tipo and Indice are fixed at the same values estorno() writes, so a reversal with the same
    // request, reference and service agrees with its billing line on these columns too.
    void linha(int num, int servico, const char *sit, const char *valor, const char *ref = "202403")
    {
        insere(req(), "faturamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"cod_servico", servico}, {"Tipo", 5},
                {"Indice", 1}, {"situacao", sit}, {"valor", valor}});
    }
    void estorno(int num, const char *ref, int servico, int grupo, const char *valor, int dia,
                 const char *tabela = "Estorno")
    {
        // The two tables share their columns except for the date, which has a different name in
        // each.
        const QString coluna = QString(tabela) == "Estorno" ? "dt_estorno" : "dt_inclusao";
        insere(req(), tabela,
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"cod_servico", servico}, {"grupo", grupo},
                {"Tipo", 5}, {"Indice", 1}, {"data_proc", "202403"}, {"valor", valor},
                {coluna, QDate(2024, 3, dia).startOfDay()}, {"motivo", "PAGO EM DUPLICIDADE"}, {"id_operador", "OP1"}});
    }
    // Flattens each row to one string so that a failed comparison shows it whole. What the last
    // two fields hold depends on the map: request count and type code for billing, but request
    // number and nothing for reversals.
    static QStringList textos(const QVector<financeiro::LinhaTrabalho> &l)
    {
        QStringList out;
        for (const auto &x : l)
            out << QStringList{x.indice, x.campo01, x.campo02, x.campo03, x.campo04, x.campo05, x.valor01.texto(2),
                               x.valor06.toString(), x.valor11.toString()}
                       .join("|");
        return out;
    }
    // Each call replaces the previous window, so a pointer from an earlier call dangles
    // afterwards. Callers that open a second window must take the new pointer.
    FrmRelatorioContabil *abre()
    {
        janela = std::make_unique<FrmRelatorioContabil>();
        return janela.get();
    }
    QStringList auditoria()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT operacao, Auditoria FROM auditoria WHERE operacao IN (318, 319, 320)"))
            out << r.text("operacao") + " " + r.text("Auditoria");
        // The query sets no order, so sorting makes the result comparable with a fixed list.
        out.sort();
        return out;
    }
    // Owns the window under test; abre() hands out only a borrowed pointer.
    std::unique_ptr<FrmRelatorioContabil> janela;
};

TEST_F(Mapas, TheBillingMapValuesEachLineByItsSituation)
{
    const Periodo geral;
    const Detalhes d = Detalhe(req(), Mapa::Faturamento, kMarco, geral);
    EXPECT_TRUE(d.temLinhas);
    // Type 10: two requests (one with two lines, one with a zero line);
    // type 20: only the X line with its reversal counts.
    EXPECT_EQ(textos(d.linhas), (QStringList{"0000000010|03/2024|||||150.00|2|10",
                                             "0000000020|03/2024|||||15.00|1|20"}));
    // The summary leaves the zero line out and takes '2' with its reversal.
    EXPECT_EQ(textos(Resumo(req(), Mapa::Faturamento, kMarco, geral)),
              (QStringList{"0000000001|03/2024|TAXAS|1.1.1|||130.00||", "0000000002|03/2024|MULTAS|2.2|||50.00||",
                           "0000000003|03/2024| |9.9|||15.00||"}));
    // Only request 2 shows up. Request 3 has the same day, but its lines are all in situation 2,
    // so type 20 gets no row.
    const Periodo dia10{false, QDate(2024, 3, 10), QDate(2024, 3, 10)};
    EXPECT_EQ(textos(Detalhe(req(), Mapa::Faturamento, kMarco, dia10).linhas),
              QStringList{"0000000010|03/2024|||||0.00|1|10"});
    // Without a start date the period is open at the beginning, so request 1 of 5 March is found.
    const Periodo ate9{false, std::nullopt, QDate(2024, 3, 9)};
    EXPECT_EQ(textos(Detalhe(req(), Mapa::Faturamento, kMarco, ate9).linhas),
              QStringList{"0000000010|03/2024|||||150.00|1|10"});
    EXPECT_FALSE(Detalhe(req(), Mapa::Faturamento, QDate(2024, 1, 1), geral).temLinhas);
}

// The numbers 3456 and 123456 share their last digits, so cutting the number to its five-digit
// padding would merge them. Rows join by request and group: for 3456, group 1 gives 5.00 + 1.00 =
// 6.00 and group 2 stays apart with 2.00.
TEST_F(Mapas, ReversalRowsKeepLargeRequestNumbersApart)
{
    estorno(123456, "202403", 1, 1, "7.00", 20);
    estorno(3456, "202403", 1, 1, "5.00", 20);
    estorno(3456, "202403", 2, 1, "1.00", 20);
    estorno(3456, "202403", 2, 2, "2.00", 20);
    const Detalhes d = Detalhe(req(), Mapa::Estorno, kMarco, {});
    EXPECT_EQ(textos(d.linhas),
              (QStringList{"0000000001|03/2024|PAGO EM DUPLICIDADE|OP1|00003.032024|202403|30.00|3|",
                           "0000000002|03/2024|PAGO EM DUPLICIDADE|OP1|00004.032024|202403|15.00|4|",
                           "0000000003|03/2024|PAGO EM DUPLICIDADE|OP1|03456.032024|202403|6.00|3456|",
                           "0000000004|03/2024|PAGO EM DUPLICIDADE|OP1|03456.032024|202403|2.00|3456|",
                           "0000000005|03/2024|PAGO EM DUPLICIDADE|OP1|123456.032024|202403|7.00|123456|"}));
    // The summary ignores request and group and adds by accounting code: 30.00 + 7.00 + 5.00 =
    // 42.00 for 1.1.1, and 1.00 + 2.00 = 3.00 for 2.2.
    EXPECT_EQ(textos(Resumo(req(), Mapa::Estorno, kMarco, {})),
              (QStringList{"0000000001|03/2024|TAXAS|1.1.1|||42.00||", "0000000002|03/2024|MULTAS|2.2|||3.00||",
                           "0000000003|03/2024| |9.9|||15.00||"}));
    EXPECT_FALSE(Detalhe(req(), Mapa::Inclusao, kMarco, {}).temLinhas);
    // Request 9 has no Requerimento row, yet its inclusion must still be listed. Its date, 3
    // March, lies one day past the end of the period tried first.
    estorno(9, "202403", 1, 1, "4.00", 3, "Inclusao");
    const Periodo ate2{false, std::nullopt, QDate(2024, 3, 2)};
    EXPECT_FALSE(Detalhe(req(), Mapa::Inclusao, kMarco, ate2).temLinhas);
    EXPECT_EQ(Detalhe(req(), Mapa::Inclusao, kMarco, {}).linhas.size(), 1);
}

// The two texts treat a single day differently: the audit text keeps the form with two equal
// dates, while the report phrase changes to "no dia". A general period gives an empty phrase.
TEST_F(Mapas, ThePeriodPhrasesAndAuditTexts)
{
    struct Caso {
        Periodo p;
        const char *auditoria, *porData;
    };
    const Caso casos[] = {
        {{}, "GERAL", "PorData = ''"},
        {{false, std::nullopt, QDate(2024, 3, 9)}, "PERÍODO: ATÉ 09/03/2024",
         "PorData = 'Faturamento realizado até o dia 09/03/2024'"},
        {{false, QDate(2024, 3, 9), QDate(2024, 3, 9)}, "PERÍODO: 09/03/2024 A 09/03/2024",
         "PorData = 'Faturamento realizado no dia 09/03/2024'"},
        {{false, QDate(2024, 3, 1), QDate(2024, 3, 9)}, "PERÍODO: 01/03/2024 A 09/03/2024",
         "PorData = 'Faturamento realizado no período de 01/03/2024 à 09/03/2024'"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TextoPeriodo(c.p), QString::fromUtf8(c.auditoria));
        EXPECT_EQ(FormulaPorData(Mapa::Faturamento, c.p), QString::fromUtf8(c.porData));
    }
    // The phrase opens with the name of the map, so the same period reads differently for
    // inclusions.
    EXPECT_EQ(FormulaPorData(Mapa::Inclusao, casos[2].p), "PorData = 'Inclusao realizado no dia 09/03/2024'");
}

TEST_F(Mapas, TheWindowShowsTheReferenceAndRefusesWithoutIt)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->FraDataRef->title(), "Data ref.: 03/2024");
    EXPECT_TRUE(j->OptGeral->isChecked());
    EXPECT_EQ(j->MskDataFinal->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // An emptied date box is no date: nothing said, the option kept.
    j->MskDataInicial->clear();
    // The handler is called directly, so the test does not depend on real focus changes.
    j->MskData_LostFocus(j->MskDataInicial);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(j->OptGeral->isChecked());
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nenhum opção de relatório indicado. Verifique...!"));
    r.limpa();
    // From here a map is ticked, so the print gets past the first refusal and reaches the date
    // checks.
    j->ChkMapaDeEstorno->setChecked(true);
    j->OptPorData->setChecked(true);
    j->MskDataInicial->setText("10/03/2024");
    j->MskDataFinal->setText("09/03/2024");
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inicial MAIOR que a data final. Verifique...!"));
    j->MskDataFinal->clear();
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto,
              QString::fromUtf8("A opção 'Por data' necessita que a data final seja informada. Verifique...!"));
    // Going back to the general option first makes the later check on OptPorData meaningful: the
    // option must have moved although the date was invalid, and the typed text must stay for
    // correction.
    j->OptGeral->setChecked(true);
    j->MskDataInicial->setText("32/01/2024");
    j->MskData_LostFocus(j->MskDataInicial);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data inválida...!"));
    EXPECT_EQ(j->MskDataInicial->text(), "32/01/2024");
    EXPECT_TRUE(j->OptPorData->isChecked());

    // A closing copy shows its latest reference.
    estado().NomeBancodeDados_Requerimento = "REQ032024";
    EXPECT_EQ(abre()->FraDataRef->title(), "Data ref.: 03/2024");
    estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;

    // No closing month: said at opening, and the print is refused.
    contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = ''");
    r.limpa();
    // The earlier abre() call destroyed the window j pointed to, so j is assigned again before
    // use.
    j = abre();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data do último fechamento não cadastrado. Verifique..!"));
    EXPECT_EQ(j->FraDataRef->title(), "");
    j->ChkMapaDeFaturamento->setChecked(true);
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data de referência não indicada. Verifique...!"));
    EXPECT_TRUE(auditoria().isEmpty());
}

TEST_F(Mapas, APrintMakesDetailAndSummaryOfEachTickedMapWithItsAudit)
{
    caixa::Roteiro r;
    auto *j = abre();
    for (QCheckBox *c : {j->ChkMapaDeFaturamento, j->ChkMapaDeEstorno, j->ChkMapaDeInclusao})
        c->setChecked(true);
    // Answers the question raised by the click. The second box expected below is the closing
    // message, which needs no scripted answer.
    r.responde(caixa::No);
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Final da impressão dos relatórios contábeis."));
    const QStringList &p = j->impressos();
    ASSERT_EQ(p.size(), 4); // no inclusion: that map prints nothing
    EXPECT_TRUE(p[0].contains("0010 | LIGACAO | 2 | 150,00")) << p[0].toStdString();
    EXPECT_TRUE(p[0].contains("0020 | RELIGACAO | 1 | 15,00")) << p[0].toStdString();
    EXPECT_TRUE(p[1].contains("Mapa de faturamento - 03/2024 - por cód. contábil")) << p[1].toStdString();
    EXPECT_TRUE(p[1].contains("9.9 |  | 15,00") || p[1].contains("9.9 | 15,00")) << p[1].toStdString();
    EXPECT_TRUE(p[2].contains("Mapa de estornos - 03/2024")) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains("00003.032024 | CLIENTE 3 | PAGO EM DUPLICIDADE | OP1 | 30,00")) << p[2].toStdString();
    // The reversal summary adds the two seeded reversals, 30.00 + 15.00.
    EXPECT_TRUE(p[3].contains("Total | 45,00")) << p[3].toStdString();
    // The inclusion map was ticked but had no rows, so it leaves no audit row either.
    EXPECT_EQ(auditoria(), (QStringList{"318 GERAL", "319 GERAL"}));

    // A period: the phrase reaches the report and the audit text.
    r.limpa();
    j->ChkMapaDeEstorno->setChecked(false);
    j->ChkMapaDeInclusao->setChecked(false);
    j->OptPorData->setChecked(true);
    j->MskDataInicial->setText("10/03/2024");
    j->MskDataFinal->setText("10/03/2024");
    r.responde(caixa::No);
    j->CmdImprimir->click();
    // The list holds only the latest run: two texts for the one map still ticked, not six.
    ASSERT_EQ(j->impressos().size(), 2);
    EXPECT_TRUE(j->impressos()[0].contains("Faturamento realizado no dia 10/03/2024")) << j->impressos()[0].toStdString();
    EXPECT_TRUE(j->impressos()[0].contains("0010 | LIGACAO | 1 | 0,00")) << j->impressos()[0].toStdString();
    // Looks for the entry among the others, because the rows of the first print are still in the
    // table.
    EXPECT_TRUE(auditoria().contains(QString::fromUtf8("318 PERÍODO: 10/03/2024 A 10/03/2024")));
}

TEST_F(Mapas, CopiesGoToThePrinterAndCancelLeavesNoAuditAndTheLockFree)
{
    QTemporaryDir d;
    // Sends printer output to a file in a temporary directory that disappears when the test body
    // ends, which is why TearDown clears the path.
    estado().ImpressoraArquivo = d.filePath("m.pdf");
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkMapaDeEstorno->setChecked(true);
    // The count starts at one, so two clicks give the three copies checked below.
    j->SpbCopias_Mais->click();
    j->SpbCopias_Mais->click();
    r.responde(caixa::Yes);
    j->CmdImprimir->click();
    EXPECT_EQ(j->RptPrint.Destination(), rpt::Relatorio::Impressora);
    EXPECT_EQ(j->RptPrint.CopiesToPrinter(), 3);
    EXPECT_EQ(j->impressos().size(), 2);

    r.limpa();
    // The first print has already written its audit row, so the cancelled run is compared with
    // this snapshot rather than with an empty list.
    const QStringList antes = auditoria();
    r.responde(caixa::Cancel);
    j->CmdImprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditoria(), antes);
    // The lock is tried from a second connection, which could not take it if the cancelled print
    // still held it.
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    EXPECT_NO_THROW(SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2"));
}

TEST_F(Mapas, ALockHeldByAnotherConnectionRefusesThePrint)
{
    // A row left by someone else in the work table, used at the end to show that a refused print
    // did not clear it.
    insere(req(), "TemporarioReq2", {{"Indice", "X"}, {"Campo01", "DE OUTRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // Kept in a variable so that the lock lasts through the click. Being declared after the
    // connection, it is also released before the connection closes.
    auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq2");
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkMapaDeFaturamento->setChecked(true);
    // The answers are used in order: No for the question that opens the print, then Cancel for the
    // box about the locked record. The third box is the notice of interruption.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 3) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado")) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Processo interrompido...!"));
    EXPECT_TRUE(j->impressos().isEmpty());
    EXPECT_TRUE(auditoria().isEmpty());
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TemporarioReq2").toString(), "DE OUTRA");
}

TEST_F(Mapas, TheMenuEntryOpensTheMaps)
{
    caixa::Roteiro r;
    // Registration must come before executaAcao, which finds the action by its menu name. The
    // window is then looked up under a lower-case key.
    financeiro::Registra();
    ASSERT_TRUE(executaAcao("mnuRelatorioContabil"));
    QWidget *w = janelaAberta("janela:mnurelatoriocontabil");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmRelatorioContabil");
    // This window was opened by the menu action and is not held in janela, so it is closed here,
    // and the flush carries out any deletion the closing deferred.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace rq::mapas
