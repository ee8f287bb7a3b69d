/*
 * Tests the map windows, the address search behind them and the pictures and prints they produce,
 * against a small GIS database created beside the accounts and requests ones. Connections are
 * placed by a formula, so an expected box or point can be worked out from a connection code. A
 * typical test fills street 10, opens a window, positions it by connection or by request, and
 * reads the canvas back. Message boxes are answered from a prepared caixa::Roteiro, and a second
 * database connection checks whether the print lock is free.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/pontes_os.h"
#include "network/gis/canvas_mapa.h"
#include "network/gis/frmexibepelvora.h"
#include "network/gis/frmmapapelvora.h"
#include "network/gis/geo.h"
#include "network/registra.h"
#include "platform/db/reserva.h"
#include "platform/report/previa.h"
#include "schema/esquema.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>

using namespace rq;
using namespace rq::gis;
using namespace rqtest;

namespace {

const QString kRefGis = "202403";

// A connection of the accounts register with its point on the GIS map.
struct LigacaoGis {
    qint64 cod;
    qint32 rua;
    const char *numero;
    bool temPonto;
};

} // namespace

// The order in SetUp() matters: the GEO database must exist before it is opened, and the settings
// must be written before LeConfigGeo() reads them for geo. TearDown() goes the other way: windows
// first, then the installed picture function and the actions, then geo, and the base class last.
class Gis : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        schema::criaBancoAvulso(params, schema::Banco::Geo, "GEO");
        ASSERT_TRUE(pastas.isValid());
        estado().DirExe_Requerimento = pastas.filePath("req");
        estado().DirExe_Contas = pastas.filePath("contas");
        QDir().mkpath(estado().DirExe_Requerimento);
        QDir().mkpath(estado().DirExe_Contas);
        configura(usaPostgres() ? params.pgHost : QString(), "GEO");
        geo = Conecta_BancoGeo(LeConfigGeo(7));
        network::Registra();
    }
    void TearDown() override
    {
        if (FrmMapaPelvora *m = FrmMapaPelvora::aberta())
            delete m;
        if (FrmExibePelvora *f = FrmExibePelvora::aberta())
            delete f;
        InstalaImagemMapa({});
        limpaAcoes();
        geo.reset();
        BancoTeste::TearDown();
    }
    // Writes the settings the windows connect with: index 1 server, 2 database, 5 user, 6
    // password. Leaving out the last two arguments stores them empty, so values from an earlier
    // call do not linger.
    void configura(const QString &servidor, const QString &banco, const QString &usuario = {},
                   const QString &senha = {})
    {
        const QString s = estado().Sistema_Contas;
        LeGrava_ControleTelas(true, s, "CONTROLE_PELVORA", 1, servidor);
        LeGrava_ControleTelas(true, s, "CONTROLE_PELVORA", 2, banco);
        LeGrava_ControleTelas(true, s, "CONTROLE_PELVORA", 5, usuario);
        LeGrava_ControleTelas(true, s, "CONTROLE_PELVORA", 6, senha);
    }
    // Spreads one connection over both databases. Code 7 gets the number 7-3, which leads to
    // object 1007 and from there to the point (1070, 5000). Without temPonto the chain stops after
    // the number, so the address search can find the connection but no place for it.
    void ligacao(const LigacaoGis &l)
    {
        contas().exec("INSERT INTO Usuario (cod_ligacao, dv_ligacao, end_imo, num_imo, nome) VALUES (?, 3, ?, ?, ?)",
                      {l.cod, l.rua, QString::fromUtf8(l.numero), "CLIENTE " + QString::number(l.cod)});
        const QString nro = QString::number(l.cod) + "-3";
        geo->exec("INSERT INTO ZUKA_V_LIG_COMERCIAL (NRO_LIGACAO_SEM_DV, NRO_LIGACAO) VALUES (?, ?)", {l.cod, nro});
        if (!l.temPonto)
            return;
        geo->exec("INSERT INTO RAMAIS_AGUA_LIGACAO (NRO_LIGACAO, OBJECT_ID_) VALUES (?, ?)", {nro, l.cod + 1000});
        geo->exec("INSERT INTO Points7 (OBJECT_ID, X, Y) VALUES (?, ?, ?)", {l.cod + 1000, x(l.cod), 5000.0});
    }
    // Neighbouring codes lie ten units apart: code 2 at 1020, code 40 at 1400. The checks build
    // their expected boxes with the same formula.
    static double x(qint64 cod) { return 1000.0 + cod * 10; }
    // Street 10: houses 1 to 40 (connection codes 1 to 40; code 1 has no point).
    void ruaDeQuarenta()
    {
        // The number text is a temporary that lives until the end of the whole call expression.
        // That is long enough because ligacao() converts it before returning; a LigacaoGis kept
        // for later must point to text that lasts longer.
        for (int i = 1; i <= 40; ++i)
            ligacao({i, 10, QString::number(i).toUtf8().constData(), i != 1});
    }
    void requerimento(qint32 num, qint32 rua, const QString &numero)
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "end_servico, end_num_servico, dv_requerimento) VALUES (?, ?, 0, 1, ?, ?, 7)",
                   {num, kRefGis, rua, numero});
    }
    void vista(qint32 num, const CaixaMundo &c, double escala)
    {
        GravaVistaRequerimento(req(), num, kRefGis, {c, escala});
    }
    int conta(db::Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

    QTemporaryDir pastas;
    std::unique_ptr<db::Connection> geo;
};

TEST(GisNumeros, HalvesRoundToEvenAndHouseNumbersArePadded)
{
    // Ties go to the even neighbour: 10.5 becomes 10, 11.5 becomes 12 and 0.5 becomes 0. The
    // address search depends on this when the highest number is odd, as with 61, whose half is
    // taken as 30.
    EXPECT_EQ(MetadePar(21), 10);
    EXPECT_EQ(MetadePar(23), 12);
    EXPECT_EQ(MetadePar(40), 20);
    EXPECT_EQ(MetadePar(1), 0);
    // The sign comes on top of the five digits. Negative values can arise because the search
    // window reaches 20 below its number.
    EXPECT_EQ(FormataNumeroCasa(-20), "-00020");
    EXPECT_EQ(FormataNumeroCasa(40), "00040");
    // Month and year change places: 032024 in the text is 202403 in the key, and the check digit
    // is dropped.
    EXPECT_EQ(ChaveNumeroTexto("000123.032024-5"), (std::pair<qint32, QString>{123, "202403"}));
    EXPECT_FALSE(ChaveNumeroTexto(""));
}

TEST_F(Gis, TheAddressSearchFollowsItsFallbacks)
{
    ruaDeQuarenta();
    // Street 11: houses 5, 30 and 61 (highest 61: half 30, the window 10 to 50).
    ligacao({105, 11, "5", true});
    ligacao({130, 11, "30", true});
    ligacao({161, 11, "61", true});
    // Street 12: a non-numeric highest number, found again once.
    ligacao({212, 12, "12A", true});
    // As plain text, 35 would rank above 12A. Padded to five characters, 0012A ranks above 00035,
    // which fits 212 being the expected find.
    ligacao({235, 12, "35", true});
    // Street 13: a number longer than five characters matches nothing.
    ligacao({313, 13, "123456", true});
    struct Caso {
        const char *nome;
        qint32 rua;
        int numero;
        int numeroUsado;
        std::optional<qint64> ligacao;
        std::optional<qint64> ponto;
    };
    // Street 10 has 40 as its highest number, so half is 20 and the window 0 to 40; its first
    // house is connection 1, which has no point. A typed 38 gives 18 to 58 and so connection 18. A
    // typed 100 gives 80 to 120, where no house stands, and the point falls back to connection 2,
    // the first on the street that has one.
    const Caso casos[] = {
        {"no number: around half the highest", 10, 0, 20, 1, std::nullopt}, // code 1 has no point
        {"no number: the window leaves the far houses out", 11, 0, 30, 130, 130},
        {"typed number within reach", 10, 38, 38, 18, 18},
        {"typed number without neighbours: the street's first point", 10, 100, 100, std::nullopt, 2},
        {"non-numeric highest: one attempt at it", 12, 0, 0, 212, 212},
        {"a number too long is never matched", 13, 0, 0, std::nullopt, 313},
        {"a street without connections", 99, 0, 0, std::nullopt, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const ResultadoEndereco r = Localiza_Endereco(*geo, contas(), c.rua, c.numero);
        EXPECT_EQ(r.numero, c.numeroUsado);
        EXPECT_EQ(r.ligacao, c.ligacao);
        EXPECT_EQ(r.ponto ? std::optional<qint64>(r.ponto->ligacao) : std::nullopt, c.ponto);
        if (r.ponto) {
            EXPECT_EQ(r.ponto->x, x(r.ponto->ligacao));
        }
    }
}

TEST_F(Gis, ASettingsReadCreatesNoRow)
{
    // Takes the user and password rows away so that the read meets absent settings; an equal count
    // afterwards shows that it did not add them.
    contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_PELVORA' AND Indice IN (5, 6)");
    const int antes = conta(contas(), "SELECT COUNT(*) FROM ControleTelas");
    const ConfigGeo c = LeConfigGeo(12);
    EXPECT_EQ(c.banco, "GEO");
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM ControleTelas"), antes);
}

TEST_F(Gis, AnOpenerWithoutConnectionGetsNoCentringAndNoPrintButton)
{
    ruaDeQuarenta();
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    ASSERT_TRUE(f->conectado());
    f->vvStatus = "Pedido de ligação";
    f->exibirLigacaoPelvora();
    EXPECT_EQ(f->TeCanvas1->caixa(), CaixaMundo{});
    EXPECT_FALSE(f->cmdFuncoesPelvora[4]->isVisibleTo(f));
    EXPECT_FALSE(f->cmdFuncoesPelvora[4]->isEnabled());
    EXPECT_EQ(f->pnlStatus->text(), "Pedido de ligação");

    f->vvCodLigacaoAtiva = 7;
    f->exibirLigacaoPelvora();
    // Connection 7 lies at (1070, 5000), and 100 to each side gives 970 to 1170. The codes in that
    // range that have a point are 2 to 17, hence the 16 points below.
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{x(7) - 100, 4900, x(7) + 100, 5100}));
    EXPECT_EQ(f->TeCanvas1->escala(), 360);
    EXPECT_EQ(f->TeCanvas1->ligacaoMarcada(), 7);
    EXPECT_TRUE(f->cmdFuncoesPelvora[4]->isVisibleTo(f));
    // Points within 100 of connection 7 (x 1070): codes 0..17 with a point.
    EXPECT_EQ(f->TeCanvas1->pontos().size(), 16);

    // Zoom steps by 2 about the centre, and back.
    f->cmdFuncoesPelvora[0]->click();
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{x(7) - 50, 4950, x(7) + 50, 5050}));
    f->cmdFuncoesPelvora[1]->click();
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{x(7) - 100, 4900, x(7) + 100, 5100}));
    f->cmdFuncoesPelvora[2]->click(); // previous view
    // The previous view is the one before the latest change, here the zoomed box, and not the
    // first view the window had.
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{x(7) - 50, 4950, x(7) + 50, 5050}));
    f->cmdFuncoesPelvora[3]->click(); // the whole map
    // The points run from code 2 at 1020 to code 40 at 1400, so with a margin of 100 the box is
    // 920 to 1500. Connection 1 has no point, which leaves 39.
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{x(2) - 100, 4900, x(40) + 100, 5100}));
    EXPECT_EQ(f->TeCanvas1->pontos().size(), 39);
}

TEST_F(Gis, TheSavedViewIsUsedOnlyInModeOneAndASecondSaveUpdatesTheRow)
{
    ruaDeQuarenta();
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    const CaixaMundo salva{10, 20, 30, 40};
    vista(5, salva, 999);
    // numero is both input and output: it stays 0 when the saved view is used and takes the house
    // number when the address search runs.
    int numero = 0, modo = 1;
    f->exibirLigacaoPelvora_Req("000005.032024-1", 10, numero, modo);
    EXPECT_EQ(f->TeCanvas1->caixa(), salva);
    EXPECT_EQ(f->TeCanvas1->escala(), 999);
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(f->pnlStatus->text(), u8("\nNúm. requerimento: 000005.032024-1"));

    modo = 0;
    f->exibirLigacaoPelvora_Req("000005.032024-1", 10, numero, modo);
    EXPECT_EQ(numero, 20); // replaced by the number the search used
    // Connection 1 (the first within reach) has no point: redrawn as it was.
    EXPECT_EQ(f->TeCanvas1->caixa(), salva);
    EXPECT_EQ(f->TeCanvas1->ligacaoMarcada(), std::nullopt);

    numero = 38;
    f->exibirLigacaoPelvora_Req("", 10, numero, modo);
    EXPECT_EQ(f->TeCanvas1->ligacaoMarcada(), 18);
    f->atualizarPosicaoReq(6, kRefGis);
    // Changing the scale between the two saves tells an update from a skipped second save: the row
    // must hold 77 and still be the only one.
    f->TeCanvas1->defineEscala(77);
    f->atualizarPosicaoReq(6, kRefGis);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento_posicionamento WHERE num_requerimento = 6"), 1);
    const std::optional<VistaSalva> v = VistaRequerimento(req(), 6, kRefGis);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->escala, 77);
    EXPECT_EQ(v->caixa, f->TeCanvas1->caixa());
}

TEST_F(Gis, TheImageOfARequestReplacesAnOldOneAndAMissingRequestGivesNone)
{
    ruaDeQuarenta();
    requerimento(5, 10, "30"); // connections 10 to 50 within reach: 10 is the first
    requerimento(6, 10, "30");
    vista(6, {1100, 4900, 1300, 5100}, 500);
    FrmExibePelvora *f = FrmExibePelvora::Abre();

    EXPECT_EQ(f->retornaImagemImpressaoReq(9, kRefGis), "");
    EXPECT_TRUE(QDir(estado().DirExe_Requerimento).entryList(QDir::Files).isEmpty());

    const QString jpg = ArquivoImagemReq(5, kRefGis, ".JPG");
    EXPECT_TRUE(jpg.endsWith("/ImgREQ_000005202403.JPG"));
    {
        QFile velho(jpg);
        // The old file holds plain text, so loading a 600 by 450 JPEG from the same path proves
        // that it was replaced.
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("old");
    }
    EXPECT_EQ(f->retornaImagemImpressaoReq(5, kRefGis), jpg);
    QImage img(jpg, "JPEG");
    EXPECT_EQ(img.size(), QSize(600, 450));
    EXPECT_FALSE(QFile::exists(ArquivoImagemReq(5, kRefGis, ".bmp")));
    EXPECT_EQ(f->TeCanvas1->ligacaoMarcada(), 10);
    EXPECT_EQ(f->TeCanvas1->escala(), 1440);
    // The marked connection is drawn in red at the centre of the image.
    const QColor centro = img.pixelColor(300, 225);
    // JPEG is lossy, so the red is tested by ranges and not by an exact value. The pixel at 300,
    // 225 is half of 600 by 450.
    EXPECT_GT(centro.red(), 150);
    EXPECT_LT(centro.blue(), 120);

    // The saved view is always used for images.
    EXPECT_FALSE(f->retornaImagemImpressaoReq(6, kRefGis).isEmpty());
    EXPECT_EQ(f->TeCanvas1->caixa(), (CaixaMundo{1100, 4900, 1300, 5100}));

    // Through the hand-off the printing windows use.
    ASSERT_TRUE(ImagemMapaInstalada());
    EXPECT_EQ(rq::retornaImagemImpressaoReq(5, kRefGis), jpg);
}

TEST_F(Gis, TheLocationPrintHoldsTheLockOnlyWhileItFillsAndPrints)
{
    ruaDeQuarenta();
    contas().exec("INSERT INTO Logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro) VALUES (10, 'RUA', "
                  "'DAS FLORES', 3)");
    contas().exec("INSERT INTO Bairro (cod_bairro, nome_bairro) VALUES (3, 'CENTRO')");
    // Leftover rows marked 99: they must survive a cancelled print and be gone after a real one.
    for (int i = 1; i <= 3; ++i)
        contas().exec("INSERT INTO TEMPORARIO (Indice, valor06) VALUES (?, ?)", {QString::number(i * 7), 99});
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    f->vvCodLigacaoAtiva = 7;
    f->exibirLigacaoPelvora();
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    // Tries to take the lock from the second connection and gives it up at once, so that asking
    // does not itself block the window's next print.
    auto livre = [&] {
        db::Reserva r(*outra);
        const bool tomou = r.segura("ctrl_temporario", "BloqReg = 1");
        r.libera();
        return tomou;
    };

    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        f->cmdFuncoesPelvora[4]->click();
        EXPECT_EQ(r.textos(), QStringList{"Deseja enviar o arquivo direto para a impressora?"});
        EXPECT_EQ(r.caixas().front().titulo, u8("Controle de Impressão"));
    }
    EXPECT_FALSE(f->segurando());
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM TEMPORARIO"), 3);

    QTemporaryDir d;
    // The direct print is written to this file, so its existence at the end shows that something
    // was really printed.
    estado().ImpressoraArquivo = d.filePath("mapa.pdf");
    {
        QFile velho(ArquivoImagemLocalizacao(".bmp"));
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("old");
    }
    // The flag starts as false and would look right even if the closing box never came; the check
    // of the box texts after the print rules that out.
    bool seguravaAoImprimir = false;
    {
        caixa::Roteiro r;
        r.responde(caixa::Yes).aoMostrar([&](const caixa::Registro &b) {
            if (b.texto == u8("Final de impressão."))
                seguravaAoImprimir = f->segurando();
        });
        f->ImprimeLocalizacao_Pelvora();
        EXPECT_EQ(r.textos(), (QStringList{"Deseja enviar o arquivo direto para a impressora?", u8("Final de impressão.")}));
    }
    EXPECT_FALSE(seguravaAoImprimir);
    EXPECT_TRUE(livre());
    const db::Rows t = contas().query("SELECT Indice, valor06, campo12, Memo07 FROM TEMPORARIO");
    // One row is left, so the three marked 99 are gone. The picture is stored in the row itself as
    // JPEG bytes and therefore outlasts the picture files, which are expected to be deleted.
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].text("Indice"), "0000000001");
    EXPECT_EQ(t[0].integer("valor06"), 7);
    EXPECT_TRUE(t[0].text("campo12").endsWith("ImgLocUsu.JPG"));
    EXPECT_FALSE(QImage::fromData(t[0].value("Memo07").toByteArray(), "JPEG").isNull());
    EXPECT_FALSE(QFile::exists(ArquivoImagemLocalizacao(".bmp")));
    EXPECT_FALSE(QFile::exists(ArquivoImagemLocalizacao(".JPG")));
    const QString dump = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(dump.contains(u8("Mapa de localização da ligação"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains("7-3")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("RUA DAS FLORES, 7\n")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("CENTRO")) << dump.toStdString();
    EXPECT_FALSE(dump.contains("CLIENTE 8")) << dump.toStdString();
    EXPECT_TRUE(QFile::exists(d.filePath("mapa.pdf")));

    // "Não" is the preview: the same print, shown in a window.
    auto previas = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<rpt::Previa *>(w) != nullptr && w->isVisible();
        return n;
    };
    // Counted before and after, since other preview windows may be open; the difference of 1
    // belongs to this print.
    const int antes = previas();
    {
        caixa::Roteiro r;
        r.responde(caixa::No);
        f->ImprimeLocalizacao_Pelvora();
        EXPECT_EQ(r.textos(), (QStringList{"Deseja enviar o arquivo direto para a impressora?", u8("Final de impressão.")}));
    }
    EXPECT_EQ(previas(), antes + 1);
    EXPECT_TRUE(f->RptPrint.ultimoDocumento().texto().contains(u8("Mapa de localização da ligação")));
    EXPECT_FALSE(f->segurando());
    EXPECT_TRUE(livre());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<rpt::Previa *>(w))
            w->close();

    // A failure while the table is filled gives the lock up too.
    contas().exec("DROP TABLE TEMPORARIO");
    {
        // With TEMPORARIO dropped, the fill fails after the question was answered. The lock is
        // kept in ctrl_temporario, a different table, so livre() can still ask for it.
        caixa::Roteiro r;
        r.responde(caixa::Yes).responde(caixa::Cancel);
        f->ImprimeLocalizacao_Pelvora();
        EXPECT_EQ(r.quantas(), 3); // the question, the error, the closing message
        EXPECT_EQ(r.ultima().texto, u8("Final de impressão."));
    }
    EXPECT_FALSE(f->segurando());
    EXPECT_TRUE(livre());
}

// A program folder that is missing or refuses the map's picture: the print
// names the failure, prints nothing, fills nothing and does not say it ended.
TEST_F(Gis, TheLocationPrintWithoutItsPictureNamesTheFailureAndPrintsNothing)
{
    ruaDeQuarenta();
    contas().exec("INSERT INTO TEMPORARIO (Indice, valor06) VALUES ('7', 99)");
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    f->vvCodLigacaoAtiva = 7;
    f->exibirLigacaoPelvora();
    QTemporaryDir d;
    estado().ImpressoraArquivo = d.filePath("mapa.pdf");
    const QString pasta = estado().DirExe_Contas;
    // QTemporaryDir creates d but not the folder named here, so the picture cannot be written. The
    // old setting is put back right after the print.
    estado().DirExe_Contas = d.filePath("sem-pasta");
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    f->ImprimeLocalizacao_Pelvora();
    estado().DirExe_Contas = pasta;
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Não foi possível gravar a imagem do mapa"))) << r.ultima().texto.toStdString();
    EXPECT_TRUE(r.ultima().texto.contains("sem-pasta"));
    EXPECT_FALSE(r.textos().contains(u8("Final de impressão.")));
    EXPECT_FALSE(QFile::exists(d.filePath("mapa.pdf")));
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM TEMPORARIO WHERE valor06 = 99"), 1);
    EXPECT_FALSE(f->segurando());
}

TEST_F(Gis, ThePrintButtonWithoutConnectionSaysSoAndLocksNothing)
{
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    caixa::Roteiro r;
    // The slot is called directly because the button is disabled while no connection is active,
    // and click() on a disabled button does nothing.
    f->cmdFuncoesPelvora_Click(4);
    EXPECT_EQ(r.textos(), QStringList{u8("Nenhuma ligação selecionada para a impressão")});
    EXPECT_FALSE(f->segurando());
}

TEST_F(Gis, ClosingAsksAndClearsTheOpenersFlag)
{
    bool aberta = true;
    // The key ends in the opener's name in capitals: the FrmPedidoLigacao passed as first value
    // leads to this action when the window closes.
    registraAcao("vvExibirPelvora.FRMPEDIDOLIGACAO", [&] { aberta = false; });
    ASSERT_TRUE(executaAcaoValores("FrmExibePelvora", {"FrmPedidoLigacao", "Pedido", "0", "0", "0", "1"}));
    FrmExibePelvora *f = FrmExibePelvora::aberta();
    ASSERT_TRUE(f);
    caixa::Roteiro r;
    r.responde(caixa::No).responde(caixa::Yes);
    f->cmdFuncoesPelvora[6]->click();
    EXPECT_TRUE(FrmExibePelvora::aberta());
    EXPECT_TRUE(aberta);
    f->cmdFuncoesPelvora[6]->click();
    // The window is deleted through the event loop, which the test body does not run. Sending the
    // DeferredDelete events carries the deletion out now, before aberta() is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmExibePelvora::aberta());
    EXPECT_FALSE(aberta);
    EXPECT_EQ(r.textos().front(), u8("Deseja realmente fechar a janela de Geolocalização?"));
    EXPECT_EQ(r.beeps(), 2);
    // Opened again afresh.
    ASSERT_TRUE(executaAcaoValores("FrmExibePelvora", {"FrmPedidoLigacao", "Pedido", "0", "0", "0", "1"}));
    EXPECT_TRUE(FrmExibePelvora::aberta());
}

TEST_F(Gis, TheGisPasswordNeverReachesABox)
{
    // Both backends are made to fail: SQLite by a database that is not there, PostgreSQL by a user
    // that does not exist.
    configura(usaPostgres() ? params.pgHost : QString(), usaPostgres() ? "GEO" : "NAOHA", "naoexiste",
              "senhaSecreta99");
    if (usaPostgres())
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_PELVORA", 1, "127.0.0.1");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    EXPECT_FALSE(f->conectado());
    ASSERT_GE(r.quantas(), 1);
    for (const caixa::Registro &b : r.caixas())
        EXPECT_FALSE(b.texto.contains("senhaSecreta99")) << b.texto.toStdString();
    // Positioning without a connection fails through the translator, once.
    r.limpa();
    r.responde(caixa::Cancel);
    int numero = 0, modo = 0;
    f->exibirLigacaoPelvora_Req("", 10, numero, modo);
    EXPECT_EQ(r.quantas(), 1);
}

// A missing setting is said once; a refused connection offers Retry, and
// once the retry failed the same way Enter (the default) cancels.
TEST_F(Gis, WithoutSettingsOneBoxAndARetryThatFailsAgainDefaultsToCancel)
{
    configura("", "");
    {
        caixa::Roteiro r;
        FrmExibePelvora *f = FrmExibePelvora::Abre();
        EXPECT_FALSE(f->conectado());
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Banco de dados do geoprocessamento inválido."));
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        delete f;
    }
    configura("", "NAOHA"); // the embedded file that is not there
    caixa::Roteiro r;
    // One reply is queued for two boxes, so the second gets its default. That must be Cancel: with
    // Retry as default again, the attempts would go on repeating.
    r.responde(caixa::Retry); // then only Enter
    FrmExibePelvora *f = FrmExibePelvora::Abre();
    EXPECT_FALSE(f->conectado());
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(caixa::respostaPadrao(r.caixas()[0].estilo), caixa::Retry);
    EXPECT_EQ(caixa::respostaPadrao(r.caixas()[1].estilo), caixa::Cancel);
    EXPECT_EQ(r.caixas()[1].texto, r.caixas()[0].texto);
}

TEST_F(Gis, TheMapWindowShowsTheRequestAndItsWorkOrder)
{
    ruaDeQuarenta();
    // The blanks and small letters are deliberate: the window is expected to show this description
    // trimmed and in capitals.
    req().exec("INSERT INTO Tipo_requerimento (cod_requerimento, tipo, Descricao) VALUES (1, 2, ' religacao ')");
    requerimento(5, 10, "30");
    req().exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo) "
               "VALUES (152, 2024, 4, 5, ?, '0', 0)",
               {kRefGis});
    bool aberta = true;
    registraAcao("vvTelaMapaAberto.FRMTELAMONITORAMENTO", [&] { aberta = false; });
    FrmMapaPelvora *m = FrmMapaPelvora::Abre(9000, "FrmTelaMonitoramento");
    ASSERT_TRUE(m->conectado());
    caixa::Roteiro r;
    // Button positions differ between the two windows: here 4 refreshes and 5 closes, while in
    // FrmExibePelvora 4 prints and 6 closes.
    m->cmdFuncoesPelvora[4]->click(); // refresh before any request: only redraws
    EXPECT_EQ(m->TeCanvas1->caixa(), CaixaMundo{});

    qint32 numOS = 0;
    qint16 anoOS = 0;
    QString servico;
    // Order number 0 means no work order, so the text ends after the request line and the service
    // name comes from the request's type. House 30 gives the window 10 to 50, whose first
    // connection is 10.
    m->buscarLocalizacao(5, kRefGis, numOS, anoOS, servico);
    EXPECT_EQ(m->pnlStatus->text(), "RELIGACAO\nNum. req.: 00005.032024-7\n");
    EXPECT_EQ(m->TeCanvas1->ligacaoMarcada(), 10);

    numOS = 152;
    anoOS = 2024;
    // With an order given, this text replaces the type's description. The check digit 4 shown
    // after the order comes from the OS row, as the caller does not pass it.
    servico = "Troca de registro";
    m->buscarLocalizacao(5, kRefGis, numOS, anoOS, servico);
    EXPECT_EQ(m->pnlStatus->text(), "TROCA DE REGISTRO\nNum. req.: 00005.032024-7\nNum. OS.: 00152.2024-4");
    // Moves the canvas away so that the refresh has something to undo. It must go back to the last
    // request, centred on x 1100 with 100 to each side.
    m->TeCanvas1->defineCaixa({0, 0, 1, 1});
    m->cmdFuncoesPelvora[4]->click();
    EXPECT_EQ(m->TeCanvas1->ligacaoMarcada(), 10);
    EXPECT_EQ(m->TeCanvas1->caixa(), (CaixaMundo{x(10) - 100, 4900, x(10) + 100, 5100}));

    r.responde(caixa::Yes);
    m->cmdFuncoesPelvora[5]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmMapaPelvora::aberta());
    EXPECT_FALSE(aberta);
    EXPECT_EQ(r.textos(), QStringList{u8("Deseja realmente fechar a tela de Geolocalização?")});

    // A request that does not exist closes the window after saying so.
    r.limpa();
    // Opens the window through text values, with the request's number and month in third and
    // fourth place. Request 77 was not inserted, so the window says so and closes itself; that
    // deletion is deferred as well, hence the events sent before the check.
    ASSERT_TRUE(executaAcaoValores("FrmMapaPelvora", {"9000", "FrmTelaMonitoramento", "77", kRefGis, "0", "0", ""}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.textos(), QStringList{"Nenhum requerimento encontrado. Verique!"});
    EXPECT_FALSE(FrmMapaPelvora::aberta());
}
