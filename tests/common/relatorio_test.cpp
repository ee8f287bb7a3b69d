/*
 * Checks how a report is connected to its data, given its header sub-report and sent to a file,
 * printer or preview window. The first tests look at the properties left on an rpt::Relatorio; a
 * later one renders a sample template from rows in both databases and sends the same report to
 * each destination in turn. The last drives the preview's print dialog, with a timer answering it
 * and the pages counted in the resulting PDF. Data files are set before Conecta_Relatorio, which
 * derives the log-ons from them.
 */
#include "common/caixa.h"
#include "common/relatorio.h"
#include "platform/report/previa.h"
#include "common/sqltexto.h"
#include "harness/fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

using namespace rqtest;
using rq::estado;

namespace {

// The print settings row and a few work rows of the sample listing.
void preencheExemplo(db::Connection &contas, db::Connection &req)
{
    // The size comes back in the rendered text as [imagem 40x20], so the logo must survive the
    // trip through PNG and the database.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    contas.exec("INSERT INTO CONTROLEIMPRESSAO (cod_controleImpressao, Cabec_linha01, Cabec_linha02, Cabec_linha03, "
                "Cabec_linha04, Cabec_linha05, Cabec_linha06, cabec_logotipo) VALUES (1, ?, ?, ' ', ' ', ' ', ' ', ?)",
                {QString::fromUtf8("SERVIÇO AUTÔNOMO DE ÁGUA"), QString::fromUtf8("Rua Um, 10 - Centro"), png});
    // Two rows are there to be filtered out: Zeca by name and Fora by code 5. The other three give
    // two groups, one of which needs a sum.
    const struct { const char *indice, *nome, *grupo; int cod; const char *valor; } linhas[] = {
        {"1", "Carlos", "Norte", 12, "10.50"},  {"2", "ana", "Sul", 7, "1234.5"}, {"3", "Beatriz", "Norte", 3, "0.25"},
        {"4", "Zeca", "Sul", 99, "2"},          {"5", "Fora", "Sul", 5, "1000"}};
    for (const auto &l : linhas)
        req.exec("INSERT INTO TemporarioReq2 (indice, campo01, campo02, valor06, valor01) VALUES (?, ?, ?, ?, ?)",
                 {l.indice, l.nome, l.grupo, l.cod, db::Dinheiro::deTexto(l.valor).paraBanco()});
}

} // namespace

class Relatorio : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().NomeServidor = "SERVIDOR1";
        estado().UsuarioRelatorio = "relatorio";
        estado().SenhaRelatorio = "segredo";
    }
};

TEST_F(Relatorio, LogOnGoesToEachDataFileUpToTheFirstEmptyOneWithoutPassword)
{
    rpt::Relatorio r;
    // Left from an earlier use, at an index with no data file; connecting must clear it too.
    r.setLogonInfo(7, "antigo");
    // The database is the part before the first dot, whether or not an owner follows; a name
    // without a dot, as in index 2, gives an empty one.
    r.setDataFile(0, "CONTAS.DBO.TEMPORARIO2");
    r.setDataFile(1, "REQUERIM.TemporarioReq2");
    r.setDataFile(2, "USUARIO");
    r.setDataFile(4, "CONTAS.LOGRADOURO"); // after a gap: not logged on
    rq::Conecta_Relatorio(r);
    EXPECT_EQ(r.LogonInfo(0), "DSN=SERVIDOR1;UID=relatorio;DSQ = CONTAS");
    EXPECT_EQ(r.LogonInfo(1), "DSN=SERVIDOR1;UID=relatorio;DSQ = REQUERIM");
    EXPECT_EQ(r.LogonInfo(2), "DSN=SERVIDOR1;UID=relatorio;DSQ = ");
    EXPECT_EQ(r.LogonInfo(4), "");
    EXPECT_EQ(r.LogonInfo(7), "");
    ASSERT_EQ(r.logOns().size(), 3);
    EXPECT_EQ(r.logOns()[1].driver, "pdssql.dll");
    EXPECT_EQ(r.logOns()[1].banco, "REQUERIM");
    for (int i = 0; i < rpt::kIndices; ++i)
        EXPECT_FALSE(r.LogonInfo(i).contains("segredo"));
    EXPECT_EQ(r.conexoes().contas, &contas());
}

TEST_F(Relatorio, NoDataFileMeansNoLogOn)
{
    rpt::Relatorio r;
    r.setLogonInfo(0, "antigo");
    rq::Conecta_Relatorio(r);
    EXPECT_EQ(r.LogonInfo(0), "");
    EXPECT_TRUE(r.logOns().isEmpty());
}

TEST_F(Relatorio, HeaderSubReportLeavesTheMainReportAlone)
{
    rpt::Relatorio r;
    r.setDataFile(0, "REQUERIM.TemporarioReq2");
    r.setFormula(1, "Titulo = 'X'");
    r.setSelectionFormula("{TEMPORARIOREQ2.valor06} = 1");
    r.setSubreportToChange("Cabec");
    // From here the setters act on the sub-report, until an empty name goes back to the main one.
    // These leftovers must be gone after Define_SubRelatorioImpressao.
    r.setFormula(3, "Velha = 1");
    r.setDataFile(2, "CONTAS.LIXO");
    r.setSubreportToChange("");
    rq::Define_SubRelatorioImpressao(r, "Cabec");

    EXPECT_EQ(r.SubreportToChange(), "");
    EXPECT_EQ(r.DataFiles(0), "REQUERIM.TemporarioReq2");
    EXPECT_EQ(r.Formulas(1), "Titulo = 'X'");
    EXPECT_EQ(r.SelectionFormula(), "{TEMPORARIOREQ2.valor06} = 1");
    // Lower case reaches the same sub-report that was named Cabec above.
    r.setSubreportToChange("cabec");
    EXPECT_EQ(r.DataFiles(0), rq::Monta_NomeTabela(estado().NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    EXPECT_EQ(r.DataFiles(2), "");
    EXPECT_EQ(r.Formulas(3), "");
    EXPECT_TRUE(r.selecaoDefinida());
    EXPECT_EQ(r.SelectionFormula(), "");
    EXPECT_FALSE(r.LogonInfo(0).isEmpty());
}

TEST_F(Relatorio, PrintingQuestionGivesTheDestination)
{
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes).responde(caixa::No).responde(caixa::Cancel);
    EXPECT_EQ(rq::Pergunta_DestinoImpressao(), rpt::Relatorio::Impressora);
    EXPECT_EQ(rq::Pergunta_DestinoImpressao(), rpt::Relatorio::Janela);
    // Cancel is not a destination, so a caller must test for -1 before using the result.
    EXPECT_EQ(rq::Pergunta_DestinoImpressao(), -1);
    EXPECT_EQ(roteiro.ultima().estilo, 35);
    EXPECT_EQ(roteiro.ultima().titulo, QString::fromUtf8("Controle de Impressão"));
}

// The sample template end to end: data from the work table, the header
// sub-report over CONTROLEIMPRESSAO, a selection formula, formula values,
// a sort, group totals and the payment bar code.
TEST_F(Relatorio, SampleListingRendersAndPrints)
{
    preencheExemplo(contas(), req());
    rpt::Relatorio r;
    r.setReportFileName("C:\\Sistema\\Exemplo.rpt");
    r.setDataFile(0, rq::Monta_NomeTabela(estado().NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
    rq::Conecta_Relatorio(r);
    rq::Define_SubRelatorioImpressao(r, "Cabec");
    // Field names match whatever their case. Code 5 drops row 5 and the name drops row 4, leaving
    // rows 1, 2 and 3.
    r.setSelectionFormula("{TEMPORARIOREQ2.valor06} <> 5 and not ({TemporarioReq2.campo01} = 'Zeca')");
    r.setFormula(0, QString::fromUtf8("Periodo = 'Período: 01/2024 à 02/2024'"));
    r.setFormula(1, "CodigoBarras = '83640000001123400820000000000000000000000001'");
    // The minus sign sorts downwards inside each group: in Norte code 12 comes before code 3.
    r.setSortField(0, "-{TEMPORARIOREQ2.valor06}");

    QStringList avisos;
    const rpt::Documento d = r.gera(&avisos);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    // Totals cover the selected rows only: 10,50 + 0,25 = 10,75 in Norte and 1.234,50 in Sul,
    // together 1.245,25. With Zeca and Fora in, Sul would show 2.236,50.
    EXPECT_EQ(d.texto(), QString::fromUtf8(
        "=== Página 1/1 ===\n"
        "[imagem 40x20] | SERVIÇO AUTÔNOMO DE ÁGUA\n"
        "Rua Um, 10 - Centro\n"
        "Listagem de exemplo\n"
        "Período: 01/2024 à 02/2024\n"
        "Grupo: Norte\n"
        "1 | Carlos | 00012 | 10,50\n"
        "3 | Beatriz | 00003 | 0,25\n"
        "Itens: 2 | 10,75\n"
        "Grupo: Sul\n"
        "2 | ana | 00007 | 1.234,50\n"
        "Itens: 1 | 1.234,50\n"
        "Total geral | 1.245,25\n"
        "[barras 83640000001123400820000000000000000000000001]\n"
        "Página 1 de 1\n"));

    QTemporaryDir pasta;
    r.setDestination(rpt::Relatorio::Arquivo);
    r.setPrintFileName(pasta.filePath("exemplo.pdf"));
    r.PrintReport();
    QFile pdf(pasta.filePath("exemplo.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    // The workstation's printer here is printing to a file.
    estado().ImpressoraArquivo = pasta.filePath("impressora.pdf");
    rq::Conecta_Relatorio(r);
    r.setDestination(rpt::Relatorio::Impressora);
    r.PrintReport();
    EXPECT_GT(QFile(pasta.filePath("impressora.pdf")).size(), 1000);

    r.setDestination(rpt::Relatorio::Janela);
    r.PrintReport();
    // PrintReport returns while the preview stays open, so the window is looked up among the
    // top-level ones by object name.
    QWidget *previa = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "PreviaRelatorio" && w->isVisible())
            previa = w;
    ASSERT_TRUE(previa);
    EXPECT_EQ(previa->windowTitle(), "Exemplo");
    previa->close();
}

namespace {

// The pages of a PDF Qt wrote.
int paginasPdf(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The last character class leaves out /Type /Pages, the node that groups the pages. Latin-1
    // maps each byte to one character, so the binary parts of the file do not break the decoding.
    static const QRegularExpression re("/Type\\s*/Page[^s]");
    return int(QString::fromLatin1(f.readAll()).count(re));
}

// Answers the next print dialog: a range choice (the dialog's own button
// names), its pages, then "Imprimir".
void respondeImpressao(const QString &escolha, int de = 0, int ate = 0)
{
    // Must be set up before the dialog opens: the timer fires in the dialog's own event loop, when
    // it is the active modal widget.
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        auto *b = d->findChild<QAbstractButton *>(escolha);
        if (!b) {
            ADD_FAILURE() << "no choice " << escolha.toStdString();
            // Without this the dialog would stay open and the test would hang.
            d->reject();
            return;
        }
        b->setChecked(true);
        if (de)
            d->findChild<QSpinBox *>("from")->setValue(de);
        if (ate)
            d->findChild<QSpinBox *>("to")->setValue(ate);
        // A warning of the dialog would wait for ever: record and close it.
        QTimer::singleShot(0, [d] {
            if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << m->text().toStdString();
                m->reject();
                d->reject();
            }
        });
        // The timer above is queued before this call because a warning opened inside accept would
        // block here, and only its event loop could run the check. With no warning the timer does
        // not touch d, which may be gone by then.
        d->accept();
    });
}

} // namespace

TEST_F(Relatorio, ThePreviewPrintsOnlyThePagesItsDialogChose)
{
    rpt::Documento doc;
    for (int i = 1; i <= 3; ++i) {
        rpt::Item it;
        it.r = QRectF(10, 10, 100, 10);
        it.texto = QString("Folha %1").arg(i);
        doc.paginas << rpt::Pagina{{it}};
    }
    QTemporaryDir pasta;
    // Each row gives the choice, the first and last page, and the number of pages the PDF must
    // have; 0 stands for no range.
    const struct { const char *escolha; int de, ate; int esperadas; } casos[] = {
        {"printAll", 0, 0, 3},
        {"printRange", 2, 2, 1},
        {"printRange", 2, 3, 2},
        {"printCurrentPage", 0, 0, 1},
    };
    int n = 0;
    for (const auto &c : casos) {
        // A new file for each case, so pages of the previous one are not counted.
        const QString pdf = pasta.filePath(QString("faixa%1.pdf").arg(++n));
        rpt::Previa previa(doc, nullptr, {QString(), pdf});
        previa.mostraPagina(1);
        respondeImpressao(c.escolha, c.de, c.ate);
        previa.imprime();
        EXPECT_EQ(paginasPdf(pdf), c.esperadas) << c.escolha << " " << c.de << "-" << c.ate;
    }
    // Pages past the end print nothing and say so.
    QPrinter impressora;
    impressora.setPrintRange(QPrinter::PageRange);
    impressora.setPageRanges(QPageRanges::fromString("5-7"));
    // Pages 5 to 7 of a three-page document: the choice is empty, and printing raises an error
    // rather than ending quietly.
    EXPECT_TRUE(doc.paginasEscolhidas(impressora, 0).isEmpty());
    EXPECT_THROW(doc.imprime(impressora), rpt::Erro);
}
