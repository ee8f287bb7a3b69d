/*
 * Checks the print of an order's result with its photographs: which files are picked for an order,
 * how they are shrunk and stored, and what the report shows. The files lie in a temporary folder,
 * the pictures pass through rows of TempAdvanced, and the report reads them from there, so rows of
 * different orders must not mix. Some tests call the storing functions directly; the others go
 * through the action FrmSupervisao_OS.ResultadoOS, which takes order, year, check digit and the
 * name of a temporary table. Its first question, the destination, is answered by a caixa::Roteiro.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/registra.h"
#include "consult/impressao_resultado.h"
#include "consult/resultado_supervisao.h"
#include "common/trabalho.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QDir>
#include <QFile>

#include <QImage>
#include <QTemporaryDir>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

// The supervisor screen's result print of order 1/2024-3 (request 9 of
// connection 77) and its photographs.
class ResultadoSupervisao : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true;
        Registra();
        // Passing true writes the setting. Control 4 of CONTROLE_OS holds the photograph folder,
        // and control 38 of CONTROLE turns the photographs on with "S".
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_OS", 4, pasta.path());
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 38, "S");
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 2}, {"tipo", 2}, {"Descricao", "DIVERSOS"},
                                            {"emite_os", "S"}});
        insere(req(), "Requerimento", {{"num_requerimento", 9}, {"data_ref_requerimento", "202403"},
                                       {"tipo_requerimento", 2}, {"Situacao", 4}, {"dv_requerimento", 1},
                                       {"cod_ligacao", 77}});
        // The two orders differ only in number and executor, and both belong to request 9.
        for (int n : {1, 2})
            insere(req(), "OS", {{"num_os", n}, {"ano_os", 2024}, {"dv_os", 3}, {"num_requerimento", 9},
                                 {"data_ref_requerimento", "202403"}, {"natureza", "LIGACAO"}, {"situacao", "3"},
                                 {"tipo_requerimento", 2}, {"executado_por", n == 1 ? u8("JOSÉ D'ÁVILA") : "B"}});
        usuario(77, {{"dv_ligacao", 3}, {"CadSetor", 1}, {"CadQuadra", 2}, {"CadSubQuadra", "A"}, {"CadLote", 5},
                     {"CadSubLote", "B"}});
        tabela = Trata_TabelaTempTeste();
        // A name is the zero-filled order number, the year 2024, the check digit 3 and perhaps a
        // suffix. Two files are of order 1, one is of order 2, and the last has letters where the
        // number should be.
        for (const char *nome : {"FOTO_0000000000000120243.jpg", "FOTO_0000000000000120243b.JPG",
                                 "FOTO_0000000000000220243.jpg", "FOTO_00000000000ABC20243.jpg"}) {
            QImage i(200, 100, QImage::Format_RGB32);
            i.fill(Qt::blue);
            i.save(pasta.filePath(nome), "JPG");
        }
    }
    QString Trata_TabelaTempTeste();
    // Lists an order's stored pictures as index and file name, in index order. Cod_ligacao holds
    // the order number in this table, not connection 77. dirName() cuts the folder off, since it
    // changes with each run.
    QStringList fotos(db::Connection &c, int num)
    {
        QStringList l;
        for (const db::Row &r : c.query("SELECT Indice, Observacao FROM TempAdvanced WHERE Cod_ligacao = ? "
                                        "ORDER BY Indice",
                                        {num}))
            l << QString("%1:%2").arg(r.integer("Indice")).arg(QDir(r.text("Observacao")).dirName());
        return l;
    }
    // Lives as long as the test object and removes its folder with it, so files must be read
    // before the test ends.
    QTemporaryDir pasta;
    QString tabela;
};

QString ResultadoSupervisao::Trata_TabelaTempTeste() { return Trata_TabelaTemp(false, true, "SUPERVISAOOS"); }

TEST_F(ResultadoSupervisao, OnlyTheOrdersOwnPhotographsAreTakenShrunkAndEachPrintKeepsItsOwn)
{
    // The suffix and the case of the extension do not matter, but number, year and digit must. The
    // names come back as they are on disk, in sorted order.
    EXPECT_EQ(FotosResultadoSupervisao(pasta.path(), 1, 2024, 3),
              QStringList({"FOTO_0000000000000120243.jpg", "FOTO_0000000000000120243b.JPG"}));
    // With no folder set there is simply nothing to attach, and no error.
    EXPECT_TRUE(FotosResultadoSupervisao(QString(), 1, 2024, 3).isEmpty());
    const QImage pequena = QImage::fromData(FotoReduzidaSupervisao(pasta.filePath("FOTO_0000000000000220243.jpg")));
    // The picture of 200 x 100 comes down to 30 x 15, so its proportions are kept.
    EXPECT_EQ(pequena.size(), QSize(30, 15));
    QString erro;
    // A missing file gives empty data and leaves the reason in erro, for the caller to tell or to
    // ignore.
    EXPECT_TRUE(FotoReduzidaSupervisao(pasta.filePath("nada.jpg"), &erro).isEmpty());
    EXPECT_TRUE(erro.startsWith("ERROR: "));

    // Two workstations print orders 1 and 2: each keeps its own rows.
    auto outra = outraConexao("CONTAS", "REQUERIM");
    GravaFotosSupervisao(contas(), 1, 2024, pasta.path(), FotosResultadoSupervisao(pasta.path(), 1, 2024, 3));
    GravaFotosSupervisao(*outra, 2, 2024, pasta.path(), FotosResultadoSupervisao(pasta.path(), 2, 2024, 3));
    // Order 1 is stored a second time after order 2. Its old rows are replaced, so the indices are
    // again 1 and 2, and the row of order 2 stays.
    GravaFotosSupervisao(contas(), 1, 2024, pasta.path(), FotosResultadoSupervisao(pasta.path(), 1, 2024, 3));
    // The names are stored in capitals, whatever their case on disk.
    EXPECT_EQ(fotos(contas(), 1),
              QStringList({"1:FOTO_0000000000000120243.JPG", "2:FOTO_0000000000000120243B.JPG"}));
    EXPECT_EQ(fotos(contas(), 2), QStringList({"1:FOTO_0000000000000220243.JPG"}));
}

// The supervisor and a consultation print order 1 at once: the second
// waits for the first's pictures, then replaces them with its own, instead
// of finding the rows gone and inserting the same keys again.
TEST_F(ResultadoSupervisao, TwoPrintsOfOneOrderAtOnceLeaveTheSecondsPicturesOnly)
{
    SegundaEstacao b(params);
    // The supervisor's print is held at its first insert while the consultation's starts on the
    // same order. Both number their pictures from 1, so they meet on the same key.
    const Intercalado r = intercala(
        b, "INSERT INTO TempAdvanced",
        [&] { GravaFotosSupervisao(contas(), 1, 2024, pasta.path(), FotosResultadoSupervisao(pasta.path(), 1, 2024, 3)); },
        [&] { GravaImagensResultado(contas(), {{1, 2024, {pasta.filePath("FOTO_0000000000000120243b.JPG")}}}); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    // The first print had two pictures and the second one. Only the second's is left, again at
    // index 1, so the first's rows were removed after the wait and not merely added to.
    EXPECT_EQ(fotos(contas(), 1), QStringList({"1:FOTO_0000000000000120243B.JPG"}));
}

TEST_F(ResultadoSupervisao, TheHandOffPrintsTheOrdersResultWithItsPhotographsAndAudits)
{
    // A row of another order, as a different print would leave it. It has to survive both prints
    // below. Lib01 holds the order's year.
    insere(contas(), "TempAdvanced", {{"Cod_ligacao", 2}, {"Indice", 1}, {"Lib01", 2024}, {"Observacao", "OUTRA"}});
    caixa::Roteiro r;
    r.responde(caixa::No);
    ASSERT_TRUE(executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"1", "2024", "3", tabela}));
    const QString t = RelatorioResultadoSupervisao().ultimoDocumento().texto();
    EXPECT_TRUE(t.contains(u8("Executado por: JOSÉ D'ÁVILA"))) << t.toStdString();
    EXPECT_TRUE(t.contains("FOTO_0000000000000120243B.JPG"));
    EXPECT_FALSE(t.contains("FOTO_0000000000000220243.JPG"));
    // Sector 1, block 2, sub-block A, lot 5 and sub-lot B from the fixture's customer, each number
    // filled to its own width.
    EXPECT_TRUE(t.contains("Cad. lote: 01.002.A.005.B"));
    // The audit names the order as number, year and check digit, and one print leaves one entry.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '240' AND Auditoria = ?",
                              {"000001.2024-3"}).toInt(), 1);
    EXPECT_EQ(fotos(contas(), 2), QStringList({"1:OUTRA"}));
    // Without the photograph setting the order's rows go, the others stay.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 38, "N");
    r.responde(caixa::No);
    ASSERT_TRUE(executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"1", "2024", "3", tabela}));
    // With the setting at "N" the pictures of the earlier print must not stay behind, or they
    // would still be there for the report.
    EXPECT_TRUE(fotos(contas(), 1).isEmpty());
    EXPECT_EQ(fotos(contas(), 2), QStringList({"1:OUTRA"}));
    // Cancel prints nothing; a missing order is told.
    r.limpa();
    r.responde(caixa::Cancel);
    executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"1", "2024", "3", tabela});
    // Order 8 does not exist. The destination is asked first all the same, and the message
    // follows.
    r.responde(caixa::No);
    executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"8", "2024", "3", tabela});
    EXPECT_EQ(r.ultima().texto, u8("O.S não encontrada, entre em contato com o suporte técnico!"));
    // The two finished prints made the two entries; neither the cancelled one nor the missing
    // order added any.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '240'").toInt(), 2);
}

// A photograph that cannot be read is told and keeps its row and place,
// without the image; the print goes on with the others.
TEST_F(ResultadoSupervisao, AnUnreadablePhotographIsToldAndKeepsItsPlaceWithoutItsImage)
{
    // The suffix "a" sorts between the plain name and "b", which puts the bad file in the middle.
    // A fault that stopped the loop or skipped the place would change the indices that follow.
    QFile ruim(pasta.filePath("FOTO_0000000000000120243a.jpg"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("not a picture");
    ruim.close();
    caixa::Roteiro r;
    r.responde(caixa::No);
    ASSERT_TRUE(executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"1", "2024", "3", tabela}));
    // One box asks for the destination and one tells of the bad file; the two good pictures raise
    // none.
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.startsWith("ERROR: ")) << r.ultima().texto.toStdString();
    EXPECT_EQ(r.ultima().estilo, 0);
    EXPECT_EQ(fotos(contas(), 1), QStringList({"1:FOTO_0000000000000120243.JPG", "2:FOTO_0000000000000120243A.JPG",
                                               "3:FOTO_0000000000000120243B.JPG"}));
    // Exactly one row lacks its image, and the next check shows that it is index 2, the bad file.
    // The good ones on either side keep theirs.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TempAdvanced WHERE Cod_ligacao = 1 AND Imagem IS NULL"), 1);
    EXPECT_TRUE(contas().query("SELECT Imagem FROM TempAdvanced WHERE Cod_ligacao = 1 AND Indice = 2").front().isNull("Imagem"));
    EXPECT_TRUE(RelatorioResultadoSupervisao().ultimoDocumento().texto().contains("FOTO_0000000000000120243B.JPG"));
}

// Order number 1 issued to requests 9 and 5: the desk names the order by
// number, so the result is the lowest request's order, whichever was
// stored first.
TEST_F(ResultadoSupervisao, AnOrderNumberIssuedTwicePrintsTheLowestRequestsOrder)
{
    // The key on OS would refuse a second row with the same order number and year, so it is taken
    // off before the rows go in.
    tiraChaveOS(req());
    insere(req(), "Requerimento", {{"num_requerimento", 5}, {"data_ref_requerimento", "202403"},
                                   {"tipo_requerimento", 2}, {"Situacao", 4}, {"dv_requerimento", 1},
                                   {"cod_ligacao", 77}});
    // Both storing orders are tried, because a query without an explicit order could give the
    // right row by chance in one of them.
    for (const bool menorPrimeiro : {false, true}) {
        SCOPED_TRACE(menorPrimeiro ? "lowest request stored first" : "lowest request stored last");
        // Clears the fixture's own order 1 the first time, and both rows of the previous round the
        // second time.
        req().exec("DELETE FROM OS WHERE num_os = 1");
        // The order of request 9, kept in a function so that it can go in before or after the
        // order of request 5.
        const auto daNove = [&] {
            insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"dv_os", 3}, {"num_requerimento", 9},
                                 {"data_ref_requerimento", "202403"}, {"natureza", "LIGACAO"}, {"situacao", "3"},
                                 {"tipo_requerimento", 2}, {"executado_por", "PROPRIO"}});
        };
        if (!menorPrimeiro)
            daNove();
        insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"dv_os", 3}, {"num_requerimento", 5},
                             {"data_ref_requerimento", "202403"}, {"natureza", "LIGACAO"}, {"situacao", "3"},
                             {"tipo_requerimento", 2}, {"executado_por", "OUTRO"}});
        if (menorPrimeiro)
            daNove();
        caixa::Roteiro r;
        r.responde(caixa::No);
        ASSERT_TRUE(executaAcaoValores("FrmSupervisao_OS.ResultadoOS", {"1", "2024", "3", tabela}));
        const QString t = RelatorioResultadoSupervisao().ultimoDocumento().texto();
        // The executor is the one printed field that tells the two rows apart: OUTRO belongs to
        // request 5, PROPRIO to request 9.
        EXPECT_TRUE(t.contains("Executado por: OUTRO")) << t.toStdString();
    }
}
