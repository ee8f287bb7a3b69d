// The suite's text, list, grid and file utilities.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "suite/texto/arquivos.h"
#include "suite/texto/textos.h"
#include "suite/ui/controles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "harness/local_brasil.h"

using namespace suite;
using rqtest::LocalBrasil;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}


} // namespace

// Text is trimmed before it is measured, so "  42 " counts as two characters. Mode 1 fills on the
// left and keeps the end of a long text (123456 at 4 gives 3456); mode 2 fills on the right and
// keeps the start (1234). Mode 3 centres, with the odd filler going left: abc at 10 needs seven,
// four before and three after. The unlisted mode 7 returns the trimmed text unfilled, and an empty
// filler acts as a space.
TEST(Textos, FillingAlignmentAndAccents)
{
    struct Caso {
        const char *texto;
        int modo, tamanho;
        const char *caractere, *esperado;
    } casos[] = {
        {"  42 ", 1, 5, "0", "00042"},   {"  42 ", 2, 5, "0", "42000"},   {"123456", 1, 4, "0", "3456"},
        {"123456", 2, 4, "0", "1234"},   {"abc", 3, 10, "*", "****abc***"}, {"abcd", 3, 10, "*", "***abcd***"},
        {"abcdefghijk", 3, 10, "*", "abcdefghij"}, {"  42 ", 7, 5, "0", "42"}, {"7", 1, 3, "", "  7"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Completa_Texto(u8(c.texto), c.modo, c.tamanho, u8(c.caractere)), u8(c.esperado))
            << c.texto << " " << c.modo;

    EXPECT_EQ(Retira_Acentos(u8(" Conceição ")), "Conceicao");
    EXPECT_EQ(Retira_Acentos(u8("ÇÃO")), "CAO");
    EXPECT_EQ(Retira_Acentos(u8("ação")), "acao");
    // A small å is left as it is, while the capital Å and the ü lose their marks.
    EXPECT_EQ(Retira_Acentos(u8("åÅü")), u8("åAu"));
}

// By word, a line closes when the next word would pass the width: at 9, "o valor" has 7 characters
// and adding " da" would make 10. A word longer than the width is cut into pieces, and its last
// piece "ij" does not share a line with "ok", since "ij ok" has 5 characters and the width is 4.
// Runs of spaces collapse to one, and empty text gives no lines at all.
TEST(Textos, LinesCutByCharacterOrByWord)
{
    struct Caso {
        const char *texto;
        int largura;
        bool porCaractere;
        QStringList linhas;
    } casos[] = {
        {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}},
        {"o valor da conta", 9, false, {"o valor", "da conta"}},
        {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
        {"paga abcdefghij ok", 4, false, {"paga", "abcd", "efgh", "ij", "ok"}},
        {"", 4, false, {}},
        {"", 4, true, {}},
        {"o   valor  da", 9, false, {"o valor", "da"}},
        {"abcd    ", 4, true, {"abcd"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Quebra_TextoEmLinhas(u8(c.texto), c.largura, c.porCaractere), c.linhas) << c.texto;
}

TEST(Textos, DatesNumbersMemoAndAddresses)
{
    EXPECT_EQ(Formata_DataISO(QDate(2024, 3, 5), "'"), "'2024-03-05'");
    EXPECT_EQ(Formata_DataISO(QDate(2024, 3, 5), ""), "2024-03-05");
    {
        // A number bound for SQL needs a decimal point whatever the locale. The export test
        // further down writes 12.5 as 12,5 with this same object in scope, so the check is made
        // both inside its scope and after it.
        LocalBrasil br;
        EXPECT_EQ(Formata_NumeroSQL(1234.5), "1234.5");
    }
    EXPECT_EQ(Formata_NumeroSQL(1234.5), "1234.5");
    EXPECT_EQ(Formata_NumeroSQL(-0.25), "-0.25");

    // This is a reference to the shared field itself, so what each call appends is seen here
    // without reading the state again. A memo of spaces only counts as empty: the first text
    // replaces it, and the next one is joined with a CR LF.
    QString &memo = rq::estado().vMemoriaCalculo;
    memo = "   ";
    Acrescenta_MemoriaCalculo("primeira");
    EXPECT_EQ(memo, "primeira");
    Acrescenta_MemoriaCalculo("segunda");
    EXPECT_EQ(memo, "primeira\r\nsegunda");
    // The field lives in the shared state, so it is emptied for whatever runs later in the same
    // process.
    memo.clear();

    // The scheme may be http or https in either case, and the host needs a dot, which "servidor"
    // alone lacks. A port may follow, even an empty one as in "a.b:/", and so may a bare final
    // slash, but a path such as /APP is refused.
    struct Url {
        const char *url;
        bool valida;
    } urls[] = {
        {"http://www.exemplo.com.br", true},  {"HTTPS://servidor.local:8443", true},
        {"https://servidor.local:8080/APP", false}, {"http://servidor", false},
        {"ftp://www.exemplo.com", false},     {"www.exemplo.com", false},
        {"http", false},                      {"http://a.b:/", true},
        {"http://a.b:80/", true},
    };
    for (const Url &u : urls)
        EXPECT_EQ(Valida_URL(u.url), u.valida) << u.url;
}

TEST(ListasCombos, ListsAndCombosKeepTheirDataInTheItems)
{
    // The result is the last index, not the size: five items give 4 and an empty list gives -1.
    EXPECT_EQ(Retorna_UBound(QVariantList{1, 2, 3, 4, 5}), 4);
    EXPECT_EQ(Retorna_UBound(QVariantList{}), -1);
    // Integers are matched against a text, so 2 equals "2". An empty list contains nothing, not
    // even the empty text.
    EXPECT_TRUE(Existe_NoArray({1, 2, 3}, "2"));
    EXPECT_FALSE(Existe_NoArray({1, 2, 3}, "4"));
    EXPECT_FALSE(Existe_NoArray({}, ""));

    QComboBox combo;
    caixa::Roteiro r;
    // The code "x" is not a number and reads back as 0, but its item is still added, so texts and
    // codes keep their positions.
    Enche_ComboTexto(combo, "A;B;C", "10;x;30", {}, ";");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemData(0).toLongLong(), 10);
    EXPECT_EQ(combo.itemData(1).toLongLong(), 0);
    EXPECT_EQ(combo.itemData(2).toLongLong(), 30);
    Seleciona_ItemCombo(combo, 30);
    EXPECT_EQ(combo.currentText(), "C");

    // Three texts against four codes raise one message and leave the combo alone. The count would
    // be 3 either way; it is the "C" still selected that shows the old items were kept.
    subCombobox_EncheArray(combo, {"X", "Y", "Z"}, {"1", "2", "3", "4"}, "X");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Os Arrays não possuem o mesmo tamanho na função subCombobox_EncheArray"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "C");

    // The last argument picks the item by its text, ignoring case and outer spaces.
    subCombobox_EncheArray(combo, {"SERGIPE", "BAHIA"}, {"1", "2"}, u8(" bahia "));
    EXPECT_EQ(combo.currentText(), "BAHIA");
    Seleciona_ItemCombo(combo, "PARANÁ"); // no match: the selection stays
    EXPECT_EQ(combo.currentText(), "BAHIA");

    const db::Rows linhas{db::Row({"nome", "codigo"}, {QVariant("UM"), QVariant(7)}),
                          db::Row({"nome", "codigo"}, {QVariant(), QVariant("x")})};
    // With both column names empty, the text comes from the first column and the item data from
    // the second, and 7 selects the item carrying that code. The second row shows the fallbacks: a
    // null name becomes an empty text and the code "x" becomes 0.
    Enche_ComboRecordset(combo, &linhas, "", "", 7);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "UM");
    EXPECT_EQ(combo.itemText(1), "");
    EXPECT_EQ(combo.itemData(1).toLongLong(), 0);
    // Named columns swap the roles and are found whatever their case. The data now comes from
    // "UM", which is no number, so it reads as 0.
    Enche_ComboRecordset(combo, &linhas, "CODIGO", "nome", {});
    EXPECT_EQ(combo.itemText(0), "7");
    EXPECT_EQ(combo.itemData(0).toLongLong(), 0);
    Enche_ComboRecordset(combo, nullptr, "", "", {});
    EXPECT_EQ(combo.count(), 0);

    // The default comes back in three cases besides a plain hit: the value is null, the column
    // does not exist, or there is no row.
    EXPECT_EQ(Busca_ValorCampo(&linhas[0], "NOME", "p"), QVariant("UM"));
    EXPECT_EQ(Busca_ValorCampo(&linhas[1], "nome", "p"), QVariant("p"));
    EXPECT_EQ(Busca_ValorCampo(&linhas[0], "outro", "p"), QVariant("p"));
    EXPECT_EQ(Busca_ValorCampo(nullptr, "nome", 3), QVariant(3));
}

TEST(GradeJanelas, TheGridsHeaderSizesItsColumnsAndNumbersItsRows)
{
    QTableWidget grade;
    const db::Rows linhas{db::Row({"cod", "nome"}, {QVariant("001"), QVariant("MARIA DA SILVA SOUZA")}),
                          db::Row({"cod", "nome"}, {QVariant("2"), QVariant()})};
    const QString cabecalho = Preenche_FlexGrid(grade, linhas);
    // Padding follows the data: in both data columns the header text is as long as the longest
    // value plus 15. For cod that is 3 + 15 = 18 characters, for nome 20 + 15 = 35. The row number
    // column gets no padding.
    EXPECT_EQ(cabecalho, "S.No.|cod" + QString(15, ' ') + "|nome" + QString(31, ' '));
    ASSERT_EQ(grade.rowCount(), 2);
    ASSERT_EQ(grade.columnCount(), 3);
    EXPECT_EQ(grade.item(0, 0)->text(), "1");
    EXPECT_EQ(grade.item(1, 0)->text(), "2");
    EXPECT_EQ(grade.item(0, 2)->text(), "MARIA DA SILVA SOUZA");
    // A null value creates no item, so code reading the grid has to test the pointer before asking
    // for the text. Column 2 is nome because the row numbers take column 0.
    EXPECT_EQ(grade.item(1, 2), nullptr);
    EXPECT_EQ(grade.horizontalHeaderItem(1)->text(), "cod");
    EXPECT_GT(grade.columnWidth(2), grade.columnWidth(1));

    QTableWidget semNumero;
    // A third argument of 0 drops the numbering column, so the data starts at column 0.
    EXPECT_EQ(Preenche_FlexGrid(semNumero, {db::Row({"nome_longo"}, {QVariant("A")})}, 0), "nome_longo     ");
    EXPECT_EQ(semNumero.columnCount(), 1);
    // An empty row set gives an empty header, yet the grid stays with one row and not zero.
    EXPECT_EQ(Preenche_FlexGrid(semNumero, {}), "");
    EXPECT_EQ(semNumero.rowCount(), 1);
}

TEST(GradeJanelas, TabsGoBackToTheFirstAndOpenWindowsAreFound)
{
    QWidget janela;
    auto *abas = new QTabWidget(&janela);
    abas->addTab(new QWidget, "um");
    abas->addTab(new QWidget, "dois");
    abas->setCurrentIndex(1);
    Reseta_Abas(janela);
    EXPECT_EQ(abas->currentIndex(), 0);

    QMdiArea mdi;
    mdi.show();
    auto *w = new QWidget;
    // The name goes on the inner widget, not on the subwindow around it. Form_Carregado has to
    // find forms both inside an MDI area and standing alone, which is why one of each is shown.
    w->setObjectName("FrmTesteCarregado");
    QMdiSubWindow *sub = mdi.addSubWindow(w);
    sub->show();
    QWidget solta;
    solta.setObjectName("FrmSolta");
    solta.show();
    EXPECT_TRUE(Form_Carregado("FrmTesteCarregado"));
    EXPECT_TRUE(Form_Carregado("FrmSolta"));
    EXPECT_FALSE(Form_Carregado("FrmOutra"));
    sub->close();
    solta.close();
    // The object solta still exists after close(), so being loaded has to depend on more than the
    // form's existence.
    EXPECT_FALSE(Form_Carregado("FrmTesteCarregado"));
    EXPECT_FALSE(Form_Carregado("FrmSolta"));
}

TEST(Arquivos, TextTheCodePageCannotHoldIsRefusedNamingItsLineAndNoFileIsWritten)
{
    QTemporaryDir dir;
    // Lines count from 1, and both CR LF and a lone LF end one. The emoji takes two UTF-16 units,
    // so it also covers a character that is not a single QChar.
    const struct {
        const char *nome;
        QString texto;
        int linha;
    } casos[] = {
        {"a Polish letter on line 2", u8("NOME\r\nŁUKASZ\r\nfim"), 2},
        {"a check mark on line 1", u8("✓ pago"), 1},
        {"a character past the basic plane on line 3", u8("a\nb\nc 😀"), 3},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        caixa::Roteiro r;
        const QString txt = dir.filePath("recusado.txt");
        EXPECT_FALSE(Grava_ArquivoTexto(txt, k.texto, true));
        // The refusal must come before anything reaches the disk, as not even an empty file may
        // remain.
        EXPECT_FALSE(QFile::exists(txt));
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.contains(QString("linha %1").arg(k.linha))) << r.ultima().texto.toStdString();
    }
    // A record set goes through the same writer.
    caixa::Roteiro r;
    const db::Rows linhas{db::Row({"nome"}, {QVariant(u8("ŁUKASZ"))})};
    EXPECT_FALSE(Exporta_RecordsetTexto(&linhas, dir.filePath("exp.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("exp.txt")));
    EXPECT_TRUE(r.ultima().texto.contains("linha 2"));
}

TEST(Arquivos, ExportTextFilesAndCopiesWrittenWholeInTheWorkstationCodePage)
{
    LocalBrasil br;
    QTemporaryDir dir;
    const QString exp = dir.filePath("exp.txt");
    const db::Rows linhas{
        db::Row({"nome", "valor", "data"}, {QVariant(u8("JOSÉ")), QVariant(12.5), QVariant(QDate(2024, 3, 5))}),
        db::Row({"nome", "valor", "data"}, {QVariant(), QVariant(7), QVariant()})};
    ASSERT_TRUE(Exporta_RecordsetTexto(&linhas, exp));
    // É is the single byte C9 and not a UTF-8 pair, the decimal and the date take the Brazilian
    // form, and a null leaves its field empty between the bars. The last row ends in CR LF too.
    EXPECT_EQ(leArquivo(exp), QByteArray("nome|valor|data\r\nJOS\xC9|12,5|05/03/2024\r\n|7|\r\n"));
    EXPECT_FALSE(Exporta_RecordsetTexto(nullptr, dir.filePath("nada.txt")));
    const db::Rows vazio;
    EXPECT_FALSE(Exporta_RecordsetTexto(&vazio, dir.filePath("nada.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("nada.txt")));

    caixa::Roteiro r;
    const QString txt = dir.filePath("t.txt");
    // The third argument permits overwriting. Without it an existing file keeps its bytes and one
    // message is raised; with it the file is replaced silently. A lone LF in the text is written
    // as it stands.
    EXPECT_TRUE(Grava_ArquivoTexto(txt, u8("Ação\nfim"), false));
    EXPECT_EQ(leArquivo(txt), QByteArray("A\xE7\xE3o\nfim"));
    EXPECT_FALSE(Grava_ArquivoTexto(txt, "outro", false));
    EXPECT_EQ(leArquivo(txt), QByteArray("A\xE7\xE3o\nfim"));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(Grava_ArquivoTexto(txt, "outro", true));
    EXPECT_EQ(leArquivo(txt), QByteArray("outro"));
    // A missing folder is not created: the write fails and the message names the full path.
    EXPECT_FALSE(Grava_ArquivoTexto(dir.filePath("falta/t.txt"), "x", true));
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains(dir.filePath("falta/t.txt")));

    const QString copia = dir.filePath("copia.txt");
    EXPECT_TRUE(Copia_Arquivo(exp, copia));
    EXPECT_EQ(leArquivo(copia), leArquivo(exp));
    // Answers are queued before the call that opens the box. Only an existing target is asked
    // about: the first copy, to a new path, needed no answer.
    r.responde(caixa::No);
    EXPECT_FALSE(Copia_Arquivo(txt, copia));
    EXPECT_EQ(leArquivo(copia), leArquivo(exp));
    r.responde(caixa::Yes);
    EXPECT_TRUE(Copia_Arquivo(txt, copia));
    EXPECT_EQ(leArquivo(copia), QByteArray("outro"));
    EXPECT_FALSE(Copia_Arquivo(dir.filePath("sumiu.txt"), dir.filePath("c2.txt")));
    EXPECT_EQ(r.ultima().texto, u8("Falha na cópia!!!"));

    // An existing file gives its absolute path, a missing one an empty text.
    EXPECT_EQ(Busca_CaminhoCurto(exp), QDir(dir.path()).absoluteFilePath("exp.txt"));
    EXPECT_EQ(Busca_CaminhoCurto(dir.filePath("sumiu.txt")), "");
}

// Versions without an entry of their own fall back on a general name: 10.0 on platform 2 is plain
// "Windows NT", and platform 3 gives the "Versão maior" text.
TEST(Arquivos, WindowsVersionTable)
{
    struct Caso {
        int plataforma, maior, menor;
        const char *nome;
    } casos[] = {
        {0, 9, 9, "Win32s on Windows 3.1"}, {1, 4, 0, "Windows 95"}, {1, 4, 90, "Windows Me"},
        {1, 4, 10, "Windows 98"},           {2, 3, 51, "Windows NT 3.5"}, {2, 4, 0, "Windows NT 4.0"},
        {2, 5, 0, "Windows 2000"},          {2, 5, 1, "Windows XP"}, {2, 5, 2, "Windows Server 2003"},
        {2, 6, 0, "Windows Vista/Server 2008"}, {2, 6, 1, "Windows 7/Server 2008 R2"}, {2, 10, 0, "Windows NT"},
        {3, 1, 1, "Versão maior que Windows XP"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(VersaoWindows(c.plataforma, c.maior, c.menor), u8(c.nome)) << c.plataforma << c.maior << c.menor;
    // The real answer depends on the machine running the test, so it is only required not to be
    // empty.
    EXPECT_FALSE(Busca_VersaoWindows().isEmpty());
}
