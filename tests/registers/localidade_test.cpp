/*
 * Drives the locality register through its window, opened by the menu action, and checks message
 * boxes, the stored row and the audit rows after a button is clicked. The fixture stores two
 * municipalities before the window opens, because the window lists them from the start. The
 * helpers pick a municipality by the code inside its list line and read a locality back as
 * name/municipality code. An audit row reads field|old value|new value|code, with blanks where an
 * insert or a print has no value to give.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmcadlocalidade.h"
#include "registers/registra.h"

#include <QListWidget>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class Localidade : public CadastroTeste {
protected:
    void SetUp() override
    {
        CadastroTeste::SetUp();
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES "
                      "(1, 'ABCDEFGHIJKLMNOPQRST', 'SP'), (2, 'NORTE', 'MG')");
    }
    frmcadlocalidade *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnucadlocalidade"));
        return area->findChild<frmcadlocalidade *>();
    }
    void escolheMunicipio(frmcadlocalidade *j, int cod)
    {
        // The code starts at index 24 of a line: NORTE padded to 22 characters, then "- ", then
        // "0002", which reads as 2. If no line carries the code, the selection stays as it was.
        for (int i = 0; i < j->Lstmunicipio->count(); ++i)
            if (j->Lstmunicipio->item(i)->text().mid(24, 4).toInt() == cod)
                j->Lstmunicipio->setCurrentRow(i);
    }
    QString linha(int cod)
    {
        return texto("SELECT nome_localidade || '/' || " + contas().dialect().castText("cod_municipio") +
                         " FROM localidade WHERE cod_localidade = ?",
                     {cod});
    }
};

TEST_F(Localidade, ParentLinesCarryTheCodeAtPositionTwentyFive)
{
    caixa::Roteiro r;
    auto *j = abre();
    ASSERT_EQ(j->Lstmunicipio->count(), 2);
    // This name has 20 letters and NORTE is padded to the same column, so both codes begin at the
    // index that escolheMunicipio cuts from.
    EXPECT_EQ(j->Lstmunicipio->item(0)->text(), "ABCDEFGHIJKLMNOPQRST  - 0001");
    EXPECT_EQ(j->Lstmunicipio->item(1)->text(), "NORTE                 - 0002");
}

TEST_F(Localidade, InsertNeedsAMunicipalityAndStartsAtCodeOne)
{
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "vila nova");
    j->cmdinserir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Para inserir a localidade selecione primeiro o município.")});
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    EXPECT_TRUE(j->cmdinserir->isEnabled()); // the insert state stays
    escolheMunicipio(j, 2);
    j->cmdinserir->click();
    EXPECT_EQ(linha(1), "VILA NOVA/2");
    EXPECT_EQ(auditoria(64), QStringList{" | | |0001"});
}

TEST_F(Localidade, MovingALocalityToAnotherMunicipalityAuditsTheCode)
{
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'VILA', 1)");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "VILA");
    EXPECT_EQ(j->Lstmunicipio->currentRow(), 0);
    escolheMunicipio(j, 2);
    j->cmdalterar->click();
    EXPECT_EQ(linha(1), "VILA/2");
    EXPECT_EQ(auditoria(65), QStringList{"cod_municipio|1|2|0001"});
}

TEST_F(Localidade, ALocalityWhoseMunicipalityIsNotListedIsNotSavedUntilOneIsChosen)
{
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'VILA', 9)");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "VILA");
    // Municipality 9 has no row, so no line matches and nothing is selected.
    EXPECT_EQ(j->Lstmunicipio->currentRow(), -1);
    j->txtlocalidade->setText("VILA VELHA");
    j->cmdalterar->click();
    // The single message is the refusal. The new name is not stored on its own either: the row
    // keeps both VILA and 9.
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(linha(1), "VILA/9");
    EXPECT_TRUE(auditoria(65).isEmpty());
}

TEST_F(Localidade, ALocalityWithDistrictsIsNotDeleted)
{
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'VILA', 1)");
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (1, 'CENTRO', 1, 'A')");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "VILA");
    j->cmdexcluir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Impossível excluir. Existem bairros que utilizam esta localidade...!")});
    EXPECT_EQ(linha(1), "VILA/1");
    EXPECT_TRUE(auditoria(66).isEmpty());
}

TEST_F(Localidade, PrintingShowsEachLocalityWithItsMunicipality)
{
    contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'VILA', 2)");
    caixa::Roteiro r;
    // The answer is queued before the click because the box appears while the click is being
    // handled. The document can still be read afterwards.
    r.responde(caixa::No);
    auto *j = abre();
    j->Cmdimprimir->click();
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("0001 | VILA | 0002 - NORTE\n")) << t.toStdString();
    EXPECT_EQ(auditoria(67), QStringList{" | | | "});
}
