#include "consult/anexos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace rq::consulta;

namespace {

void escreveAnexo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

QByteArray leAnexo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-");
}

class Anexos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString raiz() const { return dir.filePath("anexos"); }
    QString origem(const QString &nome, const QByteArray &conteudo)
    {
        const QString c = dir.filePath(nome);
        escreveAnexo(c, conteudo);
        return c;
    }
};

} // namespace

// An image added under a request's key keeps the source's extension and is
// listed without its prefix; a second copy under that name replaces the
// first only after a Yes.
TEST_F(Anexos, AnImageIsStoredUnderItsKeyAndReplacedOnlyAfterAYes)
{
    const QString chave = "000123.032024-7";
    EXPECT_EQ(AdicionaAnexo(raiz(), chave, TipoAnexo::Imagem, "planta", origem("casa.JPG", "um"), {}),
              ResultadoAnexo::Gravado);
    const QString guardado = raiz() + "/" + chave + "/IMG/PLG_planta.JPG";
    EXPECT_EQ(leAnexo(guardado), "um");
    EXPECT_TRUE(QDir(raiz() + "/" + chave + "/DOC").exists());
    EXPECT_EQ(ListaAnexos(raiz(), chave, TipoAnexo::Imagem), QStringList{"planta.JPG"});

    int perguntas = 0;
    EXPECT_EQ(AdicionaAnexo(raiz(), chave, TipoAnexo::Imagem, "planta", origem("casa.JPG", "dois"),
                            [&] { ++perguntas; return false; }),
              ResultadoAnexo::Mantido);
    EXPECT_EQ(leAnexo(guardado), "um");
    EXPECT_EQ(AdicionaAnexo(raiz(), chave, TipoAnexo::Imagem, "planta", origem("casa.JPG", "tres"),
                            [&] { ++perguntas; return true; }),
              ResultadoAnexo::Gravado);
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(leAnexo(guardado), "tres");
    EXPECT_EQ(QDir(raiz() + "/" + chave + "/IMG").entryList(QDir::Files), QStringList{"PLG_planta.JPG"});
}

// Names and keys that would leave their folder are refused; a source
// without a dot gives a file without extension; missing name or source say so.
TEST_F(Anexos, UnsafeNamesAreRefusedAndMissingPartsAreReported)
{
    const QString fonte = origem("contrato", "x");
    const struct {
        QString chave, nome;
        ResultadoAnexo esperado;
    } casos[] = {
        {"000001.012024-1", "../x", ResultadoAnexo::NomeRecusado},
        {"000001.012024-1", "a/b", ResultadoAnexo::NomeRecusado},
        {"000001.012024-1", "a\\b", ResultadoAnexo::NomeRecusado},
        {"000001.012024-1", "a:b", ResultadoAnexo::NomeRecusado},
        {"..", "x", ResultadoAnexo::NomeRecusado},
        {"../fora", "x", ResultadoAnexo::NomeRecusado},
        {"000001.012024-1", "   ", ResultadoAnexo::SemNome},
        {"000001.012024-1", "contrato", ResultadoAnexo::Gravado},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AdicionaAnexo(raiz(), c.chave, TipoAnexo::Documento, c.nome, fonte, {}), c.esperado)
            << c.chave.toStdString() << " " << c.nome.toStdString();
    EXPECT_EQ(AdicionaAnexo(raiz(), "000001.012024-1", TipoAnexo::Documento, "y", " ", {}), ResultadoAnexo::SemOrigem);
    EXPECT_EQ(ListaAnexos(raiz(), "000001.012024-1", TipoAnexo::Documento), QStringList{"contrato"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fora")));
}

// Only prefixed files are listed and deleted; a key folder without its
// kind folder makes the copy fail.
TEST_F(Anexos, OnlyPrefixedFilesAreListedOrDeleted)
{
    const QString chave = "000002.012024-3";
    ASSERT_TRUE(QDir().mkpath(raiz() + "/" + chave + "/DOC"));
    escreveAnexo(raiz() + "/" + chave + "/DOC/PLG_ata.pdf", "a");
    escreveAnexo(raiz() + "/" + chave + "/DOC/outro.pdf", "b");
    EXPECT_EQ(ListaAnexos(raiz(), chave, TipoAnexo::Documento), QStringList{"ata.pdf"});
    EXPECT_FALSE(ApagaAnexo(raiz(), chave, TipoAnexo::Documento, "outro.pdf"));
    EXPECT_FALSE(ApagaAnexo(raiz(), chave, TipoAnexo::Documento, "../DOC/PLG_ata.pdf"));
    EXPECT_TRUE(ApagaAnexo(raiz(), chave, TipoAnexo::Documento, "ata.pdf"));
    EXPECT_TRUE(ListaAnexos(raiz(), chave, TipoAnexo::Documento).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(raiz() + "/" + chave + "/DOC/outro.pdf"));
    EXPECT_EQ(AdicionaAnexo(raiz(), chave, TipoAnexo::Imagem, "foto", origem("f.png", "p"), {}), ResultadoAnexo::Falhou);
}

TEST_F(Anexos, KeysExtensionsAndAuditTexts)
{
    EXPECT_EQ(pegatipo("C:/fotos/casa.JPG"), ".JPG");
    EXPECT_EQ(pegatipo("contrato"), "");
    EXPECT_EQ(pegatipo(".oculto"), "");
    EXPECT_EQ(ChaveTemporaria(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)), "3", 4321), "temp_05032024140509_3_4321");
    EXPECT_EQ(TextoAuditoriaAnexo("000123.032024-7", TipoAnexo::Imagem, true, "planta"),
              "000123.032024-7: Imagem(planta) adicionada");
    EXPECT_EQ(TextoAuditoriaAnexo("N", TipoAnexo::Documento, true, "ata"), "N: documento(ata) adicionado");
    EXPECT_EQ(TextoAuditoriaAnexo("N", TipoAnexo::Imagem, false, "f.png"), "N: Imagem(f.png) deleteda");
    EXPECT_EQ(TextoAuditoriaAnexo("N", TipoAnexo::Documento, false, "ata.pdf"), "N: Documento(ata.pdf) deleteda");
}

// A name chosen on another workstation may carry backslashes: the
// extension is the file name's own.
TEST_F(Anexos, TheExtensionIsTheFileNamesOwn)
{
    const std::pair<const char *, const char *> casos[] = {
        {"C:\\x\\obra\\casa.pdf", ".pdf"}, {"C:\\x.y\\obra\\casa", ""}, {"/a.b/planta", ""}, {"foto.tar.gz", ".gz"}};
    for (const auto &[caminho, tipo] : casos)
        EXPECT_EQ(pegatipo(caminho), tipo) << caminho;
}

// Only the solicitation's own pictures and PDFs are taken, each into its
// kind folder, and removed from the link folder once copied.
TEST_F(Anexos, TheLinkFolderGivesOnlyTheSolicitationsPicturesAndPdfs)
{
    const QString pastaLink = dir.filePath("link");
    ASSERT_TRUE(QDir().mkpath(pastaLink));
    for (const char *n : {"57_a.jpg", "57_b.PDF", "570_c.jpg", "57_d.txt", "57_e.JPEG"})
        escreveAnexo(pastaLink + "/" + n, n);
    QStringList movidos;
    ASSERT_TRUE(MoveAnexosLink(raiz(), "000001.012024-1", pastaLink, 57, [&](const QString &n) { movidos << n; }));
    EXPECT_EQ(movidos, QStringList({"57_a.jpg", "57_b.PDF", "57_e.JPEG"}));
    EXPECT_EQ(ListaAnexos(raiz(), "000001.012024-1", TipoAnexo::Imagem), QStringList({"57_a.jpg", "57_e.JPEG"}));
    EXPECT_EQ(ListaAnexos(raiz(), "000001.012024-1", TipoAnexo::Documento), QStringList{"57_b.PDF"});
    EXPECT_EQ(QDir(pastaLink).entryList(QDir::Files, QDir::Name), QStringList({"570_c.jpg", "57_d.txt"}));
}

// The staging folder becomes the request's folder; where the request has
// one already the files join it, images first, and a file of the same name
// there stops the move without overwriting it.
TEST_F(Anexos, AStagingFolderMovesIntoTheRequestsFolderWithoutOverwriting)
{
    const QString staging = "temp_01012024000000_1_2";
    ASSERT_EQ(AdicionaAnexo(raiz(), staging, TipoAnexo::Documento, "ata", origem("a.pdf", "a"), {}),
              ResultadoAnexo::Gravado);
    ASSERT_EQ(AdicionaAnexo(raiz(), staging, TipoAnexo::Imagem, "foto", origem("f.png", "f"), {}),
              ResultadoAnexo::Gravado);
    QStringList ouvidos;
    auto ouve = [&](TipoAnexo t, const QString &n) { ouvidos << (t == TipoAnexo::Imagem ? "I " : "D ") + n; };
    QString erro;
    ASSERT_TRUE(MovePastaAnexos(raiz(), staging, "000001.012024-1", erro, ouve)) << erro.toStdString();
    EXPECT_EQ(ouvidos, QStringList({"I PLG_foto.png", "D PLG_ata.pdf"}));
    EXPECT_FALSE(QDir(raiz()).exists(staging));
    EXPECT_EQ(ListaAnexos(raiz(), "000001.012024-1", TipoAnexo::Imagem), QStringList{"foto.png"});

    // Into an existing folder, one by one; the same name stops it.
    ouvidos.clear();
    ASSERT_EQ(AdicionaAnexo(raiz(), staging, TipoAnexo::Imagem, "outra", origem("o.png", "o"), {}),
              ResultadoAnexo::Gravado);
    ASSERT_EQ(AdicionaAnexo(raiz(), staging, TipoAnexo::Documento, "ata", origem("b.pdf", "b"), {}),
              ResultadoAnexo::Gravado);
    EXPECT_FALSE(MovePastaAnexos(raiz(), staging, "000001.012024-1", erro, ouve));
    EXPECT_EQ(ouvidos, QStringList{"I PLG_outra.png"});
    EXPECT_EQ(leAnexo(raiz() + "/000001.012024-1/DOC/PLG_ata.pdf"), "a");
    EXPECT_TRUE(QFileInfo::exists(raiz() + "/" + staging + "/DOC/PLG_ata.pdf"));
    EXPECT_FALSE(MovePastaAnexos(raiz(), staging, "../fora", erro, ouve));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fora")));
}
