/*
 * Drives the vehicle window through its own boxes and buttons, then compares the outcome in the
 * veiculo table, the audit rows and the message boxes. A test usually sets up its caixa::Roteiro,
 * which records the boxes and holds scripted answers, before it opens the window with abre(). From
 * there digita() or escolhe() picks the plate, preenche() or direct edits fill the rest, and a
 * click does the work. The expected state is then read back with linha() and auditoria(413).
 */
#include "cadastro_teste.h"

#include "common/estado/estado.h"
#include "common/caixa.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "registers/frmcadveiculo.h"
#include "registers/registra.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;


class Veiculos : public CadastroTeste {
protected:
    // Registra() runs before the action is called by name; the window is then looked up as a child
    // of area, because the action itself hands back no pointer.
    frmcadVeiculo *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnuCadVeiculo"));
        auto *j = area->findChild<frmcadVeiculo *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Leaves the plate alone: digita() or escolhe() must have set it before. situacao is the index
    // in the combo, where 0 is stored as "A" and 1 as "C".
    void preenche(frmcadVeiculo *j, const char *modelo, const char *fabricante, const char *anoFab, const char *anoMod,
                  const char *data, const char *km, int situacao)
    {
        j->TxtModelo->setText(modelo);
        j->txtfabricante->setText(fabricante);
        j->MskAnoFabricacao->setText(anoFab);
        j->MskAnoModelo->setText(anoMod);
        j->MskDataAquisicao->setText(data);
        j->MskKmAquisicao->setText(km);
        j->CmbSituacao->setCurrentIndex(situacao);
    }
    // Writes the row by SQL, past the window, so it leaves no audit row of its own. A window that
    // is already open needs Enche_combo() before the new plate can be chosen.
    void veiculo(int cod, const QString &placa, const char *situacao = "A")
    {
        req().exec("INSERT INTO veiculo (cod_veiculo, Placa, Modelo, Fabricante, AnoFabricacao, AnoModelo, DataAquisicao, "
                   "KmAquisicao, Situacao) VALUES (?, ?, 'GOL', 'VW', 2010, 2011, ?, 1500, ?)",
                   {cod, placa, QDate(2012, 5, 4).startOfDay(), situacao});
    }
    // Joins the stored columns with "|", untrimmed, so stray spaces show up in a comparison. A
    // code without a row gives an empty string, which the tests read as "not saved" or "deleted".
    QString linha(int cod)
    {
        const db::Rows r = req().query("SELECT * FROM veiculo WHERE cod_veiculo = ?", {cod});
        if (r.isEmpty())
            return {};
        const db::Row &v = r.front();
        return QStringList{v.text("placa"), v.text("modelo"), v.text("fabricante"), v.text("anofabricacao"),
                           v.text("anomodelo"), v.dateTime("dataaquisicao").date().toString("dd/MM/yyyy"),
                           v.text("kmaquisicao"), v.text("situacao")}
            .join("|");
    }
};

TEST_F(Veiculos, ANewUserAddsAVehicleWithItsChecks)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->windowTitle(), u(" Cadastro dos veículos"));
    digita(j, "  abc-1234 ");
    EXPECT_EQ(j->txtPlaca->text(), "ABC-1234");
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    // The first click lacks the manufacturer, the second has 2011 as year of manufacture against
    // model year 2010. Each must give its own message, and neither may store code 1.
    preenche(j, "gol", "", "2010", "2011", "04/05/2012", "1500", 0);
    j->cmdinserir->click();
    preenche(j, "gol", " vw ", "2011", "2010", "04/05/2012", "1500", 0);
    j->cmdinserir->click();
    EXPECT_EQ(r.textos(), (QStringList{u("Existem campos não informados. Verifique...!"),
                                       u("Ano de fabricação > que ano de modelo. Verifique...!")}));
    EXPECT_EQ(r.ultima().titulo, "Controle de Cadastro");
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    EXPECT_TRUE(linha(1).isEmpty());

    r.limpa();
    // Equal years pass: only a year of manufacture above the model year is refused.
    preenche(j, " gol g5 ", " vw ", "2011", "2011", "04/05/2012", "1500", 0);
    j->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // On insertion the model loses its outer spaces while the manufacturer keeps them, hence " VW
    // " between the bars.
    EXPECT_EQ(linha(1), "ABC-1234|GOL G5| VW |2011|2011|04/05/2012|1500|A");
    EXPECT_EQ(auditoria(413), QStringList{u(" | | |INCLUSÃO CADASTRO: 0001")});
    EXPECT_GE(j->cmbPlaca->findText("ABC-1234"), 0);

    // A plate of more than 15 characters is cut before the look-up.
    digita(j, "xyz-9876-abcdefgh");
    // The 17 characters typed keep their first 15, in capitals.
    EXPECT_EQ(j->txtPlaca->text(), "XYZ-9876-ABCDEF");
}

TEST_F(Veiculos, AChangeWritesOneAuditRowPerChangedColumnWithTheCodeLabel)
{
    veiculo(7, "ABC1234");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "ABC1234");
    EXPECT_EQ(j->lblcod->text(), "07");
    // The boxes show masked values: 1500 km appears as seven digits, 0001500, yet is stored as
    // 1500 again after the save.
    EXPECT_EQ(j->MskAnoFabricacao->text(), "2010");
    EXPECT_EQ(j->MskKmAquisicao->text(), "0001500");
    EXPECT_EQ(j->MskDataAquisicao->text(), "04/05/2012");
    EXPECT_EQ(j->CmbSituacao->currentText(), "ATIVO");
    j->TxtModelo->clear(); // a change checks no box
    j->txtfabricante->setText(" volks ");
    j->CmbSituacao->setCurrentIndex(1);
    j->MskDataAquisicao->setText("05/05/2012");
    j->cmdalterar->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(linha(7), "ABC1234||VOLKS|2010|2011|05/05/2012|1500|C");
    // Each row reads column, old value, new value and code label. The years and the mileage were
    // not touched, so four edits give exactly four rows.
    EXPECT_EQ(auditoria(413), (QStringList{"dataaquisicao|2012-05-04 00:00:00|2012-05-05 00:00:00|07",
                                           "fabricante|VW|VOLKS|07", "modelo|GOL||07", "situacao|A|C|07"}));
    // Saved again unchanged: no audit row.
    escolhe(j, "ABC1234");
    j->cmdalterar->click();
    EXPECT_EQ(auditoria(413).size(), 4);

    // A change of plate to one in use is refused.
    veiculo(8, "DEF5678");
    // Vehicle 8 was inserted after the window had filled its combo, so the list must be read
    // again.
    j->Enche_combo();
    escolhe(j, "DEF5678");
    // Typed in small letters on purpose: it must still collide with the ABC1234 of vehicle 7.
    j->txtPlaca->setText("abc1234");
    j->cmdalterar->click();
    EXPECT_EQ(r.textos(), QStringList{u("Veículo já cadastrado.")});
    EXPECT_EQ(r.ultima().estilo, caixa::Exclamacao);
    EXPECT_EQ(linha(8).left(7), "DEF5678");
}

TEST_F(Veiculos, TheAcquisitionDateIsCheckedOnLeavingItsBox)
{
    caixa::Roteiro r;
    auto *j = abre();
    // An empty message marks an accepted date. The pairs sit on both sides of each limit:
    // 30/12/1899 fails and 31/12/1899 passes, tomorrow fails and today passes.
    const struct {
        QString data, mensagem;
    } casos[] = {{"31/02/2020", u("Data inválida...!")},
                 {QDate::currentDate().addDays(1).toString("dd/MM/yyyy"), u("Data MAIOR que a atual...!")},
                 {"30/12/1899", u("Data inválida!")},
                 {"31/12/1899", ""},
                 {QDate::currentDate().toString("dd/MM/yyyy"), ""}};
    for (const auto &c : casos) {
        r.limpa();
        j->MskDataAquisicao->setText(c.data);
        EXPECT_EQ(j->MskDataAquisicao_LostFocus(), c.mensagem.isEmpty()) << c.data.toStdString();
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.data.toStdString();
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
            EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
            // The slashes belong to the mask and remain in an emptied box, so they are removed
            // before the test for blank.
            EXPECT_TRUE(j->MskDataAquisicao->text().remove('/').trimmed().isEmpty());
        }
    }
}

TEST_F(Veiculos, AVehicleUsedByWorkOrdersIsNotDeleted)
{
    veiculo(1, "USADO");
    veiculo(2, "LIVRE");
    req().exec("INSERT INTO OS (num_os, ano_os, cod_veiculo) VALUES (1, 2024, 1)");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "USADO");
    j->cmdexcluir->click();
    EXPECT_EQ(r.textos(), QStringList{u("Impossível excluir. Existem registros na OS que utilizaram este veículo...!")});
    EXPECT_EQ(r.ultima().titulo, u("Controle de Exclusão"));
    escolhe(j, "LIVRE");
    j->cmdexcluir->click();
    // Still the one box from the refusal: deleting the free vehicle asks nothing and reports
    // nothing.
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(linha(2).isEmpty());
    // Only the deletion that took place is audited; the refused one leaves no row.
    EXPECT_EQ(auditoria(413), QStringList{u(" | | |EXCLUSÃO CADASTRO: 02")});
}

TEST_F(Veiculos, TheListingSaysWhenThereIsNothingAndOtherwisePrintsEveryVehicle)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->Cmdimprimir->click();
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro encontrado!"});
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_TRUE(auditoria(413).isEmpty());

    veiculo(1, "ABC1234");
    // A three-digit code shows that padding to two digits does not cut longer ones: 1 prints as
    // 01, 120 stays 120.
    veiculo(120, "XYZ9999", "C");
    r.limpa();
    r.responde(caixa::Yes);
    // Sends the print to a PDF in the test's folder, so no real printer is needed.
    rq::estado().ImpressoraArquivo = pasta.filePath("impressora.pdf");
    j->Cmdimprimir->click();
    EXPECT_EQ(r.textos(), QStringList{u("Deseja enviar o arquivo de impressão direto para a impressora?")});
    EXPECT_EQ(r.beeps(), 0);
    EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << j->RptPrint.avisos().join('\n').toStdString();
    // The listing reads the table at the click, so both rows appear although they were inserted
    // after the window opened. A and C are printed as words.
    EXPECT_EQ(j->RptPrint.ultimoDocumento().texto(),
              u("=== Página 1/1 ===\n"
                "Cadastro dos veículos\n"
                "Cód. | Placa | Modelo | Fabricante | Ano fab. | Ano mod. | Aquisição | Km | Situação\n"
                "01 | ABC1234 | GOL | VW | 2010 | 2011 | 04/05/2012 | 0001500 | ATIVO\n"
                "120 | XYZ9999 | GOL | VW | 2010 | 2011 | 04/05/2012 | 0001500 | CANCELADO\n"
                "Total de veículos: 2\n"
                "Página 1 de 1\n"));
    EXPECT_EQ(auditoria(413), QStringList{u(" | | |LISTAGEM DO CADASTRO DE VEÍCULOS ")});
}
