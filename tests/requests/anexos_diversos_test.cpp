/*
 * Checks how files attached to a miscellaneous request are stored, listed, previewed, opened,
 * removed and audited, both from the window and from the self-service link. The fixture supplies
 * an attachment root, a link folder and a folder of source files, all temporary, plus one request
 * type that can be saved without charge. Files added before the save wait in the folder named by
 * vPastaTemporaria; the save turns it into the folder of the request number, and only from then on
 * are changes audited. Link uploads instead start in the link folder and are moved into the
 * request's folder by their solicitation number.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "requests/misc/anexos_diversos.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/misc/insercao.h"
#include "requests/registra.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace rq;
using namespace rqtest;

// Records what the desktop was asked to open.
class AberturasAnexo : public QObject {
    Q_OBJECT
public:
    QStringList abertos;
public slots:
    // Must be a slot: QDesktopServices calls the handler by its name, "abre". The URL is kept as a
    // local path.
    void abre(const QUrl &url) { abertos << url.toLocalFile(); }
};

// The attachment root and a link folder in temporary folders; one type of
// request saved without charge.
class AnexosDiversos : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().TimeOut_Telas = 10000;
        estado().DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->show();
        // The area is set before any action runs, since the windows are opened inside it.
        defineAreaMdi(area.get());
        requests::Registra();
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET nivel_integ_sist = '0', Tipo_Rota_Leit = '1', dias_venc = 10");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                        {"cod_bairro", 1}, {"situacao", "A"}});
        // The type asks for no bill, work order, protocol or required document, so a save needs
        // little more than a requester and addresses.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 70}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", "Servico 70"},
                {"emite_Conta", "N"}, {"emite_os", "N"}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "00"},
                {"TempoExecucao", "D001"}, {"TipoCobrPadrao", 0}, {"emite_protocolo", "N"},
                {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"corte_relig", "N"},
                {"avisa_reqVizinho", 0}, {"intervaloViz", 0}, {"emite_requerimento", "N"}});
        // The last number used is 40, so the first request saved in a test gets 41.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 40");
        // ARQUIVO 1 is the root under which request folders are made; CONTROLE_LINK 6 is where the
        // link leaves its uploads.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, raiz.path());
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_LINK", 6, link.path());
    }
    void TearDown() override
    {
        // The handler's receiver is a local object of one test and is gone by now, so the
        // registration must not outlive it.
        QDesktopServices::unsetUrlHandler("file");
        area->closeAllSubWindows();
        // No event loop runs between tests, so deletions deferred by closing the windows are
        // carried out here, while the area still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared pointer is cleared before the area it points to is destroyed.
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    FrmRequerimentosDiversos *abreAnx()
    {
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        return FrmRequerimentosDiversos::aberta();
    }
    // With jpeg set the file is a real 8x8 picture; otherwise it holds plain text whatever its
    // extension. The file is made in fontes, away from the folders under test.
    QString arquivoAnx(const QString &nome, bool jpeg = false)
    {
        const QString p = QDir(fontes.path()).filePath(nome);
        if (jpeg) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            EXPECT_TRUE(img.save(p, "JPG"));
        } else {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("conteudo");
        }
        return p;
    }
    // Takes the shortest way to a saved request. The LostFocus and Click handlers are called by
    // hand, because setting a combo's index from code neither moves the focus nor clicks.
    void salvaAnx(FrmRequerimentosDiversos *j)
    {
        j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText("Servico 70"));
        j->CmbTipo_Requerimento_LostFocus();
        j->TxtNome_requerente->setText("MARIA");
        j->Busca_Logradouro(8, 1);
        j->Busca_Logradouro(8, 2);
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Sem cobrança")));
        j->CmbTipo_Cobranca_Click();
        j->CmdDiversos->click();
    }
    // The query has no ORDER BY, so the rows are sorted here to give a fixed order: additions
    // (508) come before removals (509).
    QStringList auditoriasAnx()
    {
        QStringList l;
        for (const db::Row &r : contas().query("SELECT operacao, Auditoria FROM auditoria WHERE operacao IN "
                                               "('508', '509')"))
            l << r.text("operacao").trimmed() + " " + r.text("Auditoria").trimmed();
        l.sort(); // byte order on both backends
        return l;
    }
    QTemporaryDir raiz, link, fontes;
    std::unique_ptr<QMdiArea> area;
};

TEST_F(AnexosDiversos, AttachmentsMadeBeforeTheNumberFollowTheSavedRequestAndAreAuditedAfterIt)
{
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreAnx();
    ASSERT_NE(j, nullptr);
    j->tabela->setCurrentIndex(7);
    EXPECT_EQ(j->List1_0->count(), 0);

    // Before the number: the window's temporary folder, no audit.
    j->TxtCamImg->setText(arquivoAnx("foto.jpg", true));
    j->TxtNomeImg->setText("FACHADA");
    j->cmd_add_0->click();
    // Kept from before the save, so that the same path can be shown to be gone afterwards.
    const QDir temp(QDir(raiz.path()).filePath(j->vPastaTemporaria));
    // On disk the name is PLG_, the typed name and the source's extension; the list shows it
    // without the prefix.
    EXPECT_TRUE(temp.exists("IMG/PLG_FACHADA.jpg")) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->List1_0->item(0)->text(), "FACHADA.jpg");
    EXPECT_TRUE(j->TxtNomeImg->text().isEmpty());
    // A name that would leave the folder, and a missing name, are refused.
    for (const QString &nome : {QString("../FORA"), QString("a/b"), QString()}) {
        j->TxtCamDoc->setText(arquivoAnx("contrato.pdf"));
        j->TxtNomeDoc->setText(nome);
        j->cmd_add_1->click();
        EXPECT_EQ(r.ultima().estilo, int(caixa::Critico)) << nome.toStdString();
        EXPECT_EQ(j->List1_1->count(), 0) << nome.toStdString();
    }
    EXPECT_EQ(r.ultima().texto, "Favor, preencha o nome do documento");
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath("FORA.pdf")));
    EXPECT_TRUE(auditoriasAnx().isEmpty());

    // The save gives the folder the request's number text.
    salvaAnx(j);
    // Built from number 41, the reference 202401 and their check digit, the same text that names
    // the folder.
    const QString numero = diversos::NumeroRequerimentoTexto(41, "202401", diversos::DVRequerimento(41, "202401"));
    ASSERT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1) << r.textos().join("|").toStdString();
    EXPECT_TRUE(QDir(raiz.path()).exists(numero + "/IMG/PLG_FACHADA.jpg"));
    EXPECT_FALSE(temp.exists());

    // Shown again: listed, previewed when JPEG only, audited from now on.
    j->TxtNum_requerimento->setText(numero);
    j->Ve_se_existe();
    // Selecting the tab that is already current emits no change signal, so the test leaves it and
    // comes back to have the files listed again.
    j->tabela->setCurrentIndex(0);
    j->tabela->setCurrentIndex(7);
    ASSERT_EQ(j->List1_0->count(), 1);
    // Made without the jpeg flag, so planta.png holds text and no picture; the preview must stay
    // empty for it.
    j->TxtCamImg->setText(arquivoAnx("planta.png"));
    j->TxtNomeImg->setText("PLANTA");
    j->cmd_add_0->click();
    j->TxtCamDoc->setText(arquivoAnx("contrato.pdf"));
    j->TxtNomeDoc->setText("CONTRATO");
    j->cmd_add_1->click();
    EXPECT_EQ(j->List1_1->item(0)->text(), "CONTRATO.pdf");
    j->List1_0->setCurrentRow(1);
    ASSERT_EQ(j->List1_0->currentItem()->text(), "PLANTA.png");
    // The argument picks the list: 0 for images, 1 for documents. Setting the row from code is not
    // a click, so the handler is called directly.
    j->List1_Click(0);
    EXPECT_TRUE(j->Image1->pixmap().isNull());
    j->List1_0->setCurrentRow(0);
    j->List1_Click(0);
    EXPECT_FALSE(j->Image1->pixmap().isNull());

    // The answer has to be queued before the click, which asks before it removes the current row,
    // FACHADA.jpg.
    r.responde(caixa::Yes);
    j->cmdAddRemoveIMG->click();
    EXPECT_FALSE(QDir(raiz.path()).exists(numero + "/IMG/PLG_FACHADA.jpg"));
    EXPECT_EQ(j->List1_0->count(), 1);
    // The audit keeps its texts in capitals.
    EXPECT_EQ(auditoriasAnx(), QStringList({"508 " + numero + ": DOCUMENTO(CONTRATO) ADICIONADO",
                                            "508 " + numero + ": IMAGEM(PLANTA) ADICIONADA",
                                            "509 " + numero + ": IMAGEM(FACHADA.JPG) DELETEDA"}));
}

TEST_F(AnexosDiversos, ADoubleClickOpensDocumentsButNeverAProgram)
{
    AberturasAnexo desktop;
    // From here on file URLs go to the recorder, so nothing is really opened on the machine
    // running the test.
    QDesktopServices::setUrlHandler("file", &desktop, "abre");
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreAnx();
    ASSERT_NE(j, nullptr);
    j->tabela->setCurrentIndex(7);
    struct Caso {
        QString arquivo, nome;
        bool abre;
    };
    // The three files have the same contents, so only the extension can decide which one opens.
    const Caso casos[] = {{"contrato.pdf", "CONTRATO", true}, {"instala.exe", "INSTALA", false},
                          {"roda.sh", "RODA", false}};
    for (const Caso &k : casos) {
        j->TxtCamDoc->setText(arquivoAnx(k.arquivo));
        j->TxtNomeDoc->setText(k.nome);
        j->cmd_add_1->click();
    }
    // A file made executable in the shared folder is refused as well.
    const QString pasta = QDir(raiz.path()).filePath(j->vPastaTemporaria + "/DOC");
    QFile marcado(QDir(pasta).filePath("PLG_CONTRATO.pdf"));
    for (const Caso &k : casos) {
        // Boxes and openings are cleared in each round, so the counts below belong to this file
        // alone.
        r.limpa();
        desktop.abertos.clear();
        // The list shows the name with its extension, so CONTRATO has to be matched as the start
        // of CONTRATO.pdf.
        const auto achados = j->List1_1->findItems(k.nome, Qt::MatchStartsWith);
        ASSERT_EQ(achados.size(), 1) << k.nome.toStdString();
        j->List1_1->setCurrentItem(achados.front());
        j->List1_DblClick(1);
        EXPECT_EQ(desktop.abertos.size(), k.abre ? 1 : 0) << k.nome.toStdString();
        EXPECT_EQ(r.quantas(), k.abre ? 0 : 1) << k.nome.toStdString();
    }
    // The same contract opened a moment ago; the added execute permission alone must now stop it.
    ASSERT_TRUE(marcado.setPermissions(marcado.permissions() | QFileDevice::ExeOwner));
    desktop.abertos.clear();
    j->List1_1->setCurrentItem(j->List1_1->findItems("CONTRATO", Qt::MatchStartsWith).front());
    j->List1_DblClick(1);
    EXPECT_TRUE(desktop.abertos.isEmpty());
}

TEST_F(AnexosDiversos, TheLinkFoldersFilesOfTheSolicitationMoveIntoTheRequestsFolder)
{
    // Solicitation 123 owns the first two files. 1234_x.jpg shows that the number must match up to
    // the underscore, and the text file that other extensions stay behind.
    for (const char *n : {"123_casa.png", "123_doc.pdf", "1234_x.jpg", "123_notes.txt"}) {
        QFile f(QDir(link.path()).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList movidos;
    // The callback gets the original file name of each file moved, before the PLG_ prefix.
    ASSERT_TRUE(diversos::MoveAnexosLink(raiz.path(), "000041.012024-5", link.path(), 123,
                                         [&](const QString &n) { movidos << n; }));
    EXPECT_EQ(movidos, QStringList({"123_casa.png", "123_doc.pdf"}));
    const QDir req(QDir(raiz.path()).filePath("000041.012024-5"));
    // The extension chooses the subfolder: the picture goes to IMG, the PDF to DOC.
    EXPECT_TRUE(req.exists("IMG/PLG_123_casa.png"));
    EXPECT_TRUE(req.exists("DOC/PLG_123_doc.pdf"));
    EXPECT_EQ(QDir(link.path()).entryList(QDir::Files, QDir::Name), QStringList({"1234_x.jpg", "123_notes.txt"}));
}

TEST_F(AnexosDiversos, ALinkSolicitationIsSavedUnattendedAndARefusedOneIsReportedAsNotSaved)
{
    usuario(7, {{"dv_ligacao", 4}, {"Nome", "JOSE DA SILVA"}, {"situacao", "A"}, {"end_imo", 8}, {"num_imo", 55},
                {"Doc_CIC", "123.456.789-09"}, {"Doc_CNPJ", ""}, {"Quadrante_zona", "A"}, {"sub_quadrante_rota", 7},
                {"sequencia", 15}, {"obs_ligacao", ""}});
    {
        QFile f(QDir(link.path()).filePath("900_foto.jpg"));
        // An empty file is enough, as the upload is recognised by its name.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const db::Row usu = contas().query("SELECT * FROM usuario WHERE cod_ligacao = 7").front();
    caixa::Roteiro r;
    // The window is never shown, so Form_Load is called by hand before the solicitation is handed
    // over.
    FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::instancia();
    j->Form_Load();
    const auto feito = j->dispararRequerimentoLink(usu, "Servico 70", 1, 1, "  VAZAMENTO  ",
                                                   rpt::Relatorio::Impressora, true, 900);
    ASSERT_TRUE(feito.salvo) << r.textos().join("|").toStdString();
    EXPECT_EQ(feito.numero, 41);
    EXPECT_EQ(feito.dataRef, "202401");
    const db::Row q = req().query("SELECT * FROM Requerimento").front();
    // The note is trimmed and put after the fixed text, with a bar between them.
    EXPECT_EQ(q.text("observacaoReq").trimmed(), "REQUERIDO VIA LINK DE AUTOATENDIMENTO | VAZAMENTO");
    EXPECT_EQ(q.text("documentos_apresentados").trimmed(), "123.456.789-09");
    EXPECT_EQ(q.text("nome_requerente").trimmed(), "JOSE DA SILVA");
    EXPECT_EQ(q.integer("end_num_servico"), 55);
    // Composed from the customer's record: quadrant A, route 7 padded to 07, and sequence 15 at
    // the end of the zero-filled digits.
    EXPECT_EQ(q.text("mapa_cadastral"), "A 07000000000015");
    // An unattended save has nobody to answer a printing question, so no box with that title may
    // appear.
    for (const caixa::Registro &c : r.caixas())
        EXPECT_NE(c.titulo, u8("Controle de Impressão")) << c.texto.toStdString();
    const QString numero = diversos::NumeroRequerimentoTexto(41, "202401", diversos::DVRequerimento(41, "202401"));
    EXPECT_TRUE(QDir(raiz.path()).exists(numero + "/IMG/PLG_900_foto.jpg"));
    // The link mode must end with the call, or later use of this same window would still run in
    // it.
    EXPECT_FALSE(j->vModoLink);

    // A type no one can save (no requester address) is refused and said so.
    contas().exec("UPDATE usuario SET end_imo = 0 WHERE cod_ligacao = 7");
    const db::Row semEndereco = contas().query("SELECT * FROM usuario WHERE cod_ligacao = 7").front();
    // The same window serves the second solicitation, so the fields of the first are cleared
    // before it.
    j->Limpar_Variaveis(1);
    const auto recusado = j->dispararRequerimentoLink(semEndereco, "Servico 70", 1, 1, "", 0, false, 901);
    EXPECT_FALSE(recusado.salvo) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.ultima().texto, u8("É necessário informar o endereço do requerente. Verifique...!"));
    // Still the one request from the first half: the refusal stored nothing.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1);
}

#include "anexos_diversos_test.moc"
