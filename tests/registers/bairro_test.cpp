/*
 * Drives the district window through its own widgets and then checks the stored row, the message
 * boxes shown and the audit rows left behind. The tests seed their rows straight into the tables
 * and declare a caixa::Roteiro before opening the window, so that answers can be queued for the
 * boxes to come. linha() and auditoria() flatten rows into short strings, which lets one
 * comparison cover several columns. One test calls the file-name and file-writing functions
 * without a window, and the last goes on from the register to the listing window.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmcadbairro.h"
#include "registers/frmimpbairro.h"
#include "registers/registra.h"
#include "registers/vinculados.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class Bairro : public CadastroTeste {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it prepares the database fixture that the inserts
        // below write to.
        CadastroTeste::SetUp();
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'CIDADE', 'SP')");
        // Locality 1 is SEDE and 2 is DISTRITO; both point at municipality 1, which is why that
        // row goes in before them.
        contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES "
                      "(1, 'SEDE', 1), (2, 'DISTRITO', 1)");
    }
    // Opens the window by its menu action name and finds it as a child of the MDI area. The result
    // is null if no such window is there, and the EXPECT alone does not stop the test.
    frmcadbairro *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnucadbairro"));
        return area->findChild<frmcadbairro *>();
    }
    void bairro(int cod, const QString &nome, int localidade = 1, const QString &sit = "A")
    {
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (?, ?, ?, ?)",
                      {cod, nome, localidade, sit});
    }
    // A street of the district with customers in the given situations.
    void ligacoes(int codBairro, const QStringList &situacoes)
    {
        // The street code is ten times the district's, so district 1 gets street 10. An empty list
        // of situations leaves a street without customers.
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, cod_bairro) VALUES (?, 'RUA A', ?)",
                      {codBairro * 10, codBairro});
        // The counter is raised before each insert: district 1 with three situations gets
        // customers 101, 102 and 103. They are tied to the district through end_imo, which holds
        // the street code. The names carry accents, an apostrophe and a trailing blank so that the
        // written file can be checked byte by byte.
        int lig = codBairro * 100;
        for (const QString &s : situacoes)
            contas().exec("INSERT INTO USUARIO (cod_ligacao, nome, end_imo, situacao) VALUES (?, ?, ?, ?)",
                          {++lig, QString::fromUtf8("JOÃO D'ÁVILA %1 ").arg(lig), codBairro * 10, s});
    }
    // Gives "name/locality/situation", such as CENTRO/2/A, or an empty string when the district
    // does not exist. The locality code is cast because it is joined to text.
    QString linha(int cod)
    {
        return texto("SELECT nome_bairro || '/' || " + contas().dialect().castText("cod_localidade") +
                         " || '/' || situacao FROM bairro WHERE cod_bairro = ?",
                     {cod});
    }
};

// Three clicks on insert meet three outcomes in order: no locality, no situation, then a silent
// success. That is why only two messages are expected.
TEST_F(Bairro, InsertNeedsLocalityAndSituationAndAuditsCodeAndName)
{
    bairro(0, "SEM BAIRRO");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->cmbBairro->count(), 0); // code 0 is never listed
    EXPECT_EQ(j->Lstlocalidade->item(0)->text(), "SEDE                       - 0001");
    digita(j, "centro");
    j->cmdinserir->click();
    j->Lstlocalidade->setCurrentRow(1);
    j->cmdinserir->click();
    j->cmb_situacao->setCurrentText("ATIVO");
    j->cmdinserir->click();
    EXPECT_EQ(r.textos(), (QStringList{QString::fromUtf8("Para inserir o bairro selecione primeiro a localidade!"),
                                       QString::fromUtf8("Para inserir o bairro, selecione a situação(ATIVO/CANCELADO)!")}));
    // The name typed in lower case is stored in capitals. With only code 0 in the table the new
    // district takes code 1, and list row 1 is the second locality, code 2.
    EXPECT_EQ(linha(1), "CENTRO/2/A");
    EXPECT_EQ(auditoria(36), QStringList{" | | |0001-CENTRO"});
    EXPECT_EQ(j->cmb_situacao->currentIndex(), -1);
}

TEST_F(Bairro, ChangingNameAndLocalityAuditsBothButNotTheSituation)
{
    bairro(3, "CENTRO");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    EXPECT_EQ(j->cmb_situacao->currentText(), "ATIVO");
    EXPECT_EQ(j->Lstlocalidade->currentRow(), 0);
    j->txtBairro->setText("centro velho");
    j->Lstlocalidade->setCurrentRow(1);
    j->cmb_situacao->setCurrentText("CANCELADO");
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linha(3), "CENTRO VELHO/2/C");
    // One save leaves one audit row per audited field, sorted by field name. Both rows identify
    // the district by its name before the change, 0003-CENTRO. The situation did go from A to C,
    // yet it adds no row.
    EXPECT_EQ(auditoria(37), (QStringList{"cod_localidade|1|2|0003-CENTRO", "nome_bairro|CENTRO|CENTRO VELHO|0003-CENTRO"}));
}

TEST_F(Bairro, ACancelWithActiveCustomersIsRefusedAndTheListIsWrittenOnRequest)
{
    bairro(1, "CENTRO");
    ligacoes(1, {"A", "C", "A"});
    caixa::Roteiro r;
    // Answers are queued in the order the boxes appear: OK to the refusal, No to the offer of a
    // listing.
    r.responde(caixa::OK).responde(caixa::No);
    auto *j = abre();
    escolhe(j, "CENTRO");
    j->cmb_situacao->setCurrentText("CANCELADO");
    j->cmdalterar->click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].titulo, "Controle de Dados");
    EXPECT_EQ(r.caixas()[1].texto, QString::fromUtf8("Deseja salvar uma listagem das ligaçoes vinculada a esse bairro?"));
    EXPECT_EQ(linha(1), "CENTRO/1/A");
    // Answering No must leave the folder without a file.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());

    // The same attempt again, now with Yes, brings a third box that names the file. The cancel
    // itself is still refused, so the row and the audit stay as they were.
    r.limpa();
    r.responde(caixa::OK).responde(caixa::Yes);
    escolhe(j, "CENTRO");
    j->cmb_situacao->setCurrentText("CANCELADO");
    j->cmdalterar->click();
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_EQ(r.ultima().texto, "O arquivo 'UsuariosVinculadosBairro_CENTRO.txt' foi criado na pasta: " + pasta.path());
    EXPECT_EQ(linha(1), "CENTRO/1/A");
    EXPECT_TRUE(auditoria(37).isEmpty());
    QFile f(pasta.filePath("UsuariosVinculadosBairro_CENTRO.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Customer 102 is cancelled and therefore left out. Each accented letter is a single byte (C3,
    // C1) rather than a UTF-8 pair, and lines end in CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("101 | JO\xC3" "O D'\xC1VILA 101 \r\n103 | JO\xC3" "O D'\xC1VILA 103 \r\n"));
}

TEST_F(Bairro, ARenameAndCancelInOneChangeIsCheckedByTheDistrictsCode)
{
    bairro(1, "CENTRO");
    ligacoes(1, {"A"});
    caixa::Roteiro r;
    r.responde(caixa::OK).responde(caixa::No);
    auto *j = abre();
    escolhe(j, "CENTRO");
    // The new name is not stored yet when the customers are looked for. A search by CENTRO NOVO
    // would find none and let the cancel through; the two boxes show that customer 101 was found.
    j->txtBairro->setText("CENTRO NOVO");
    j->cmb_situacao->setCurrentText("CANCELADO");
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(linha(1), "CENTRO/1/A");
}

TEST_F(Bairro, ACancelSucceedsWhenEveryCustomerIsCancelled)
{
    bairro(1, "CENTRO", 1, "C");
    ligacoes(1, {"C"});
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    EXPECT_EQ(j->cmb_situacao->currentText(), "CANCELADO");
    // The district's only customer, 101, has situation C, so saving with CANCELADO raises no box.
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linha(1), "CENTRO/1/C");
}

TEST_F(Bairro, ADistrictWithStreetsIsNotDeletedAndWritesNoAuditRow)
{
    bairro(1, "CENTRO");
    bairro(2, "NORTE");
    // A street without customers is enough to block the deletion.
    ligacoes(1, {});
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "CENTRO");
    j->cmdexcluir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Não é possível excluir. Existem logradouros que utilizam este bairro...!")});
    EXPECT_TRUE(auditoria(38).isEmpty());
    escolhe(j, "NORTE");
    j->cmdexcluir->click();
    EXPECT_EQ(linha(2), "");
    // The refused attempt on CENTRO left no row under 38, so the one found here belongs to NORTE
    // alone.
    EXPECT_EQ(auditoria(38), QStringList{" | | |0002-NORTE"});
}

// A freed top code is drawn again: a district a manoeuvre names is not
// deleted, or the next district would be the manoeuvre's.
TEST_F(Bairro, ADistrictNamedByAManoeuvreIsNotDeleted)
{
    bairro(2, "NORTE");
    // The manoeuvre is written through req() while districts are written through contas(), so the
    // check before a deletion has to look at both.
    req().exec("INSERT INTO Manobra_bairro (Cod_manobra, Cod_bairro) VALUES (7, 2)");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "NORTE");
    j->cmdexcluir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Não é possível excluir. Existem manobras que utilizam este bairro...!")});
    EXPECT_NE(linha(2), "");
    EXPECT_TRUE(auditoria(38).isEmpty());
}

TEST_F(Bairro, TheLinkedCustomersFileNameHoldsNoPathOrForbiddenCharacter)
{
    // The prefix already ends in one underscore, and "../" adds two more. In the last case each of
    // the eight forbidden characters becomes one underscore, so the letters stay apart.
    const struct {
        const char *nome, *arquivo;
    } casos[] = {{"CENTRO", "UsuariosVinculadosBairro_CENTRO.txt"},
                 {"../ETC/X", "UsuariosVinculadosBairro___ETC_X.txt"},
                 {"A\\B:C*D?E\"F<G>H|I", "UsuariosVinculadosBairro_A_B_C_D_E_F_G_H_I.txt"}};
    for (const auto &c : casos)
        EXPECT_EQ(nomeArquivoVinculados("UsuariosVinculadosBairro_", c.nome), c.arquivo);
    // The folder "falta" is not created, so writing must throw. This check also covers the try
    // block below, which would pass unnoticed if nothing were thrown.
    EXPECT_THROW(gravaVinculados(pasta.filePath("falta"), "X_", "Y", {}), std::exception);
    try {
        gravaVinculados(pasta.filePath("falta"), "X_", "Y", {});
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("A pasta %1 não existe. Verifique o caminho informado.")
                                                   .arg(QDir::toNativeSeparators(pasta.filePath("falta"))));
    }
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Bairro, PrintingAuditsAndOpensTheDistrictListing)
{
    // District 0 must stay out of the listing, hence a total of 2. The other two are chosen so
    // that name order (ALFA, BETA) is the reverse of code order (2, 1), which makes the two
    // sortings tell apart.
    bairro(0, "NENHUM");
    bairro(2, "ALFA", 2, "C");
    bairro(1, "BETA", 1);
    caixa::Roteiro r;
    auto *j = abre();
    j->Cmdimprimir->click();
    // The audit row is written by the print button, before the listing is confirmed, and its text
    // is blank.
    EXPECT_EQ(auditoria(39), QStringList{" | | | "});
    FrmImpBairro *l = FrmImpBairro::aberta();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), " Listagem dos bairros");
    EXPECT_TRUE(l->OptAlfabetica->isChecked());
    // One answer for each of the three clicks on OK. Cancel on the first must produce no listing,
    // so BETA is not in the last document.
    r.responde(caixa::Cancel).responde(caixa::No).responde(caixa::No);
    l->cmdok->click();
    EXPECT_FALSE(l->RptPrint.ultimoDocumento().texto().contains("BETA"));
    l->cmdok->click();
    QString t = l->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Por ordem alfabética\n"))) << t.toStdString();
    EXPECT_TRUE(t.contains("0002 | ALFA | DISTRITO | CANCELADO\n0001 | BETA | SEDE | ATIVO\nTotal de bairros: 2\n"))
        << t.toStdString();
    l->OptNumerica->setChecked(true);
    l->cmdok->click();
    t = l->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Por ordem numérica\n")));
    EXPECT_TRUE(t.contains("0001 | BETA | SEDE | ATIVO\n0002 | ALFA | DISTRITO | CANCELADO\n")) << t.toStdString();
}
