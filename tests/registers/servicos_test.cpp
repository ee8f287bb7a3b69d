/*
 * Checks how budgets are priced and how the window for services, fees and materials stores its
 * records. The first test feeds lines straight to the pricing functions. The ServTaxMat fixture
 * seeds both databases and drives frmCadServTaxMat through its widgets and handlers; items are
 * then read from the request database and their categorised accounting codes from the accounts
 * database. Several tests add a second connection or workstation to check that names stay unique,
 * that a held row is given up, and that a lapsed hold cannot overwrite a newer value.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "registers/cadservico.h"
#include "registers/frmcadservtaxmat.h"
#include "registers/registra.h"
#include "registers/servicos.h"
#include "requests/common/precos.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"

#include <QPushButton>
#include <QTabWidget>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;
using db::Dinheiro;

namespace {
// Amounts are written with a decimal point here, unlike the texts typed into the window, which use
// the comma of the Brazilian locale.
Dinheiro dinServ(const char *t) { return Dinheiro::deTexto(QString::fromLatin1(t)); }
} // namespace

// Every budget is priced by these rules; a table of the cases the clerks meet.
TEST(PrecoOrcamento, LinesAndFeesArePricedByOneRule)
{
    using namespace rq::requests;
    struct Caso {
        const char *nome;
        QVector<LinhaOrcamento> linhas;
        const char *servicos, *materiais, *total;
    };
    // The values after the kind and the hour flag are the fixed amount, the percentage on services
    // and the percentage on materials.
    const Preco hora{"S", true, dinServ("60"), {}, {}};
    const Preco servico{"S", false, dinServ("100"), {}, {}};
    const Preco material{"M", false, dinServ("50"), {}, {}};
    const Preco negativo{"M", false, dinServ("-12.5"), {}, {}};
    const Preco taxa10{"T", false, {}, dinServ("10"), {}};
    // With 200 in services and 100 in materials this fee comes to 3 + 10 % of 200 + 5 % of 100 = 3
    // + 20 + 5 = 28.
    const Preco taxaAmbas{"T", false, dinServ("3"), dinServ("10"), dinServ("5")};
    // Hours are priced by the minute: 1 h 30 min at 60 is 60 x 1.5 = 90, not 60 x 1.30 = 78, and
    // 99 h 59 min is 5940 + 59 = 5999. Fees enter the total but neither subtotal, so 200 with a 10
    // % fee gives 200, 0 and 220. A percentage fee with no service left has nothing to work on and
    // gives 0. A negative material lowers its subtotal: 100 - 25 = 75.
    const QVector<Caso> casos{
        {"hour service 60,00 x 1.30", {{1, hora, quantidadeHoras(1, 30), {}}}, "90.00", "0.00", "90.00"},
        {"hour service 99 h 59 min", {{1, hora, quantidadeHoras(99, 59), {}}}, "5999.00", "0.00", "5999.00"},
        {"10 % of 200,00", {{1, servico, dinServ("2"), {}}, {9, taxa10, dinServ("1"), {}}}, "200.00", "0.00", "220.00"},
        {"fee alone after its service is gone", {{9, taxa10, dinServ("1"), {}}}, "0.00", "0.00", "0.00"},
        {"negative material", {{2, material, dinServ("2"), {}}, {3, negativo, dinServ("2"), {}}}, "0.00", "75.00", "75.00"},
        {"fee with both percentages",
         {{1, servico, dinServ("2"), {}}, {2, material, dinServ("2"), {}}, {9, taxaAmbas, dinServ("1"), {}}},
         "200.00", "100.00", "328.00"},
    };
    for (Caso c : casos) {
        const Totais t = precifica(c.linhas);
        EXPECT_EQ(t.servicos.texto(), c.servicos) << c.nome;
        EXPECT_EQ(t.materiais.texto(), c.materiais) << c.nome;
        EXPECT_EQ(t.total().texto(), c.total) << c.nome;
    }
    // Calls the single-line functions directly with figures from the table, so a failure shows
    // whether the line price or the adding up is at fault.
    EXPECT_EQ(valorTaxa(taxaAmbas, dinServ("1"), dinServ("200"), dinServ("100")).texto(), "28.00");
    EXPECT_EQ(valorItem(hora, quantidadeHoras(1, 30)).texto(), "90.00");
}

class ServTaxMat : public CadastroTeste {
protected:
    void TearDown() override
    {
        // The default locale belongs to the whole process; without this reset the Brazilian format
        // would carry over into later tests.
        QLocale::setDefault(QLocale::system());
        CadastroTeste::TearDown();
    }
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // Must be set before a window is opened and filled in: the tests type "15,5" and expect
        // "15,5000" back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Stays on for the tests that deal with categorised codes; tests that do without them
        // switch it off before they open the window.
        estado().ParamControle257 = true;
        // exec gives the number of rows changed. Zero means the settings row does not exist yet,
        // so it is inserted; otherwise a second row is avoided.
        if (contas().exec("UPDATE Controle SET nivel_integ_sist = '1'") == 0)
            contas().exec("INSERT INTO Controle (cod_controle, nivel_integ_sist) VALUES (1, '1')");
        contas().exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (10, 'LIGACAO')");
        contas().exec("INSERT INTO DA_Servico (cod_servicoDA, nome_servicoDA) VALUES (3, 'DIVIDA')");
        // These three codes are what the accounting box offers; the counts and the prefix test
        // below depend on them.
        for (const char *c : {"1.1", "1.2", "9.9"})
            req().exec("INSERT INTO Cod_Contabil (cod_contabil, descricao) VALUES (?, 'X')", {QString(c)});
    }
    frmCadServTaxMat *abreServ()
    {
        Registra();
        EXPECT_TRUE(executaAcao("MnuCadServTaxMat"));
        auto *j = area->findChild<frmCadServTaxMat *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Setting the text from code is not a choice by the user, for which QComboBox has its
    // activated signal, so the handler is called by hand.
    static void tipoServ(frmCadServTaxMat *j, const QString &texto)
    {
        j->cmbTipo->setCurrentText(texto);
        j->cmbTipo_Click();
    }
    // Goes through entering and leaving the box as a clerk would. The last call matters most:
    // after it a stored item is loaded and held, or a new name enables the insert button.
    static void descreve(frmCadServTaxMat *j, const QString &nome)
    {
        j->Cmbdescricao_GotFocus();
        j->Cmbdescricao->setEditText(nome);
        j->Cmbdescricao_LostFocus();
    }
    // Gives the stored codes as index=code pairs in index order, such as "0=1.2,3=9.9", or an
    // empty string when the item has none.
    QString categ(qint64 codigo)
    {
        QStringList out;
        for (const db::Row &r : contas().query(
                 "SELECT Indice, Cod_contabil FROM Servico_contab_categ WHERE Cod_servico = ? ORDER BY Indice", {codigo}))
            out << r.text("Indice") + "=" + r.text("Cod_contabil");
        return out.join(",");
    }
    QString reqTexto(const QString &sql, const db::Binds &b = {})
    {
        return req().scalar(sql, b, QString()).toString();
    }
    QString servicoLinha(qint64 codigo)
    {
        return reqTexto("SELECT tipo || '/' || nome_servico || '/' || converte_hora || '/' || cod_contabil || '/' || "
                     "cod_servicoCC || '/' || Cod_ServicoDA || '/' || Situacao FROM Servico WHERE cod_servico = ?",
                     {codigo});
    }
};

TEST_F(ServTaxMat, AServiceWithCategorisedCodesIsInsertedChangedAndDeleted)
{
    // An item of another kind takes code 12, so the fee inserted below must get 13.
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico) VALUES (12, 'S', 'OUTRO')");
    caixa::Roteiro r;
    auto *j = abreServ();
    ASSERT_NE(j->tabCodContabilCategorizado, nullptr);
    EXPECT_EQ(j->CmbCod_Contabil->count(), 3);
    tipoServ(j, "CADASTRO DE TAXAS");
    // Longer than the name may be: it is stored in capitals and cut after 30 characters, at "BEM".
    descreve(j, "taxa de religacao com nome bem comprido demais");
    EXPECT_TRUE(j->cmdinserir->isEnabled());
    j->Txtvl_fixo->setText("15,5");
    j->Txtperc_agua->setText("10");
    j->CmbCod_Contabil->setCurrentText("1.1");
    j->CmbCod_ServicoCC->setCurrentIndex(0);
    j->CmbCod_ServicoDA->setCurrentIndex(0);
    j->cmbCodContabilCateg[0]->setCurrentText("1.2");
    j->cmbCodContabilCateg[3]->setCurrentText("9.9");
    j->cmdinserir->click();
    // Codes are one series for the three kinds.
    EXPECT_EQ(servicoLinha(13), "T/TAXA DE RELIGACAO COM NOME BEM/N/1.1/10/3/A");
    // The position of each box is stored as its index. Boxes 1 and 2 were left empty and have no
    // row.
    EXPECT_EQ(categ(13), "0=1.2,3=9.9");
    EXPECT_EQ(auditoria(275).size(), 2);

    // The same description is free under another kind.
    tipoServ(j, QString::fromUtf8("CADASTRO DE SERVIÇOS"));
    descreve(j, "TAXA DE RELIGACAO COM NOME BEM");
    EXPECT_TRUE(j->cmdinserir->isEnabled());

    tipoServ(j, "CADASTRO DE TAXAS");
    // Back under the fees, the same name is found as item 13, so inserting is disabled and the
    // stored values are loaded.
    descreve(j, "TAXA DE RELIGACAO COM NOME BEM");
    EXPECT_FALSE(j->cmdinserir->isEnabled());
    EXPECT_EQ(j->Txtvl_fixo->text(), "15,5000");
    EXPECT_EQ(j->cmbCodContabilCateg[0]->currentText(), "1.2");
    j->Txtperc_agua->setText("12");
    // Clears box 3 and fills box 1, leaving box 0 as it was. The save must therefore delete one
    // row, add one and keep one, giving "0=1.2,1=1.1".
    j->cmbCodContabilCateg[3]->setCurrentIndex(-1);
    j->cmbCodContabilCateg[1]->setCurrentText("1.1");
    j->CmdAlterar->click();
    EXPECT_EQ(categ(13), "0=1.2,1=1.1");
    // Amounts are logged with a point and four decimals, and the item code with four digits. The
    // changed categorised codes do not appear under this audit code.
    EXPECT_EQ(auditoria(290), QStringList{"perc_agua|10.0000|12.0000|0013 - TAXA DE RELIGACAO COM NOME BEM"});

    descreve(j, "TAXA DE RELIGACAO COM NOME BEM");
    j->cmdExcluir->click();
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico WHERE cod_servico = 13"), "0");
    // Deleting the item also removes its categorised codes, although they are kept in the other
    // database.
    EXPECT_EQ(categ(13), "");
    EXPECT_EQ(auditoria(277).size(), 2);
    // No step of this scenario may raise a box; if one does, the texts shown are printed with the
    // failure.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
}

// Codes from 90 up are the accounts program's own direct-debit entries: the
// box offers every code below, the last one too, and none from 90.
TEST_F(ServTaxMat, TheDirectDebitBoxOffersNoReservedCode)
{
    // These codes lie on both sides of the limit. With code 3 from SetUp, the box must offer 03
    // and 89.
    for (int c : {89, 90, 91})
        contas().exec("INSERT INTO DA_Servico (cod_servicoDA, nome_servicoDA) VALUES (?, 'DA')", {c});
    caixa::Roteiro r;
    auto *j = abreServ();
    QStringList oferecidos;
    // Each entry starts with its two-digit code, which is enough to tell which rows were offered.
    for (int i = 0; i < j->CmbCod_ServicoDA->count(); ++i)
        oferecidos << j->CmbCod_ServicoDA->itemText(i).left(2);
    EXPECT_EQ(oferecidos, (QStringList{"03", "89"}));
}

TEST_F(ServTaxMat, ChangingOnlyTheHourFlagWritesRows276And286)
{
    estado().ParamControle257 = false;
    caixa::Roteiro r;
    auto *j = abreServ();
    tipoServ(j, QString::fromUtf8("CADASTRO DE SERVIÇOS"));
    descreve(j, "MAO DE OBRA");
    j->Txtvl_fixo->setText("60");
    j->cmdinserir->click();
    // The item is picked again after the insert so that the change applies to the stored record.
    // It was saved with the flag N, the default, and now gets S.
    descreve(j, "MAO DE OBRA");
    j->Txtconverte_hora->setText("S");
    j->CmdAlterar->click();
    EXPECT_EQ(auditoria(276), QStringList{"converte_hora|N|S|0001 - MAO DE OBRA"});
    // The same change is logged a second time under another audit code; both rows must be there.
    EXPECT_EQ(auditoria(286), QStringList{"converte_hora|N|S|0001 - MAO DE OBRA"});
    EXPECT_EQ(categ(1), "");
}

TEST_F(ServTaxMat, AFailureLeavesNeitherDatabaseWritten)
{
    // Without this table the categorised code chosen below cannot be stored in the accounts
    // database. The item must then be missing from the request database too, and no audit row may
    // remain.
    contas().exec("DROP TABLE Servico_contab_categ");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    auto *j = abreServ();
    // No kind is chosen first: the window opens on materials, which is also why other tests load
    // items of kind M by name alone.
    descreve(j, "TUBO");
    j->cmbCodContabilCateg[0]->setCurrentText("1.2");
    j->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico"), "0");
    EXPECT_TRUE(auditoria(275).isEmpty());
}

TEST_F(ServTaxMat, AnItemNamedByAnyTableIsNotDeleted)
{
    estado().ParamControle257 = false;
    struct Uso {
        const char *sql, *tabela;
    };
    // Each statement makes one more table refer to item 1, through that table's own column.
    const QVector<Uso> usos{
        {"INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES (1, 0, 1, 1)",
         "Pre_Orcamento"},
        {"INSERT INTO Tipo_Requerimento_Material_OS (cod_requerimento, cod_servico_e_outros) VALUES (1, 1)",
         "Tipo_Requerimento_Material_OS"},
        {"INSERT INTO Tipo_Requerimento (Cod_requerimento, cod_servicoVistoria) VALUES (1, 1)", "Tipo_Requerimento"}};
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, Situacao) VALUES (1, 'M', 'TUBO', 'A')");
    caixa::Roteiro r;
    auto *j = abreServ();
    for (const Uso &u : usos) {
        req().exec(u.sql);
        descreve(j, "TUBO");
        j->cmdExcluir->click();
        ASSERT_GE(r.quantas(), 1);
        // The expected text comes from the same function for the table in use, so this checks
        // which table is named and not the wording.
        EXPECT_EQ(r.ultima().texto, mensagemServicoEmUso(u.tabela));
        EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico"), "1");
        // Takes the reference away again, so that the next refusal can come from the next table
        // alone.
        req().exec(QString("DELETE FROM ") + u.tabela);
    }
    // With no reference left the same delete succeeds, which shows that the references caused the
    // refusals.
    descreve(j, "TUBO");
    j->cmdExcluir->click();
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico"), "0");
}

// While one workstation saves a new material TUBO, another saves TUBO too,
// or renames CANO to TUBO: it waits for the first and then finds the name
// taken (PostgreSQL let both find it free).
TEST_F(ServTaxMat, ANameSavedElsewhereAtOnceIsFoundTaken)
{
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, Situacao) VALUES (1, 'M', 'CANO', 'A')");
    DadosServico d;
    d.tipo = "M";
    d.nome_servico = "TUBO";
    SegundaEstacao b(params);
    const struct {
        const char *nome;
        std::function<bool()> fb; // true: B saved the name
    } casos[] = {
        {"insere", [&] { return insereServico(*estado().Conexao_Requerimento, d, false, "t") != 0; }},
        {"renomeia",
         [] {
             db::Reserva r(*estado().Conexao_Requerimento);
             // The rename runs only if item 1 could be held first; either call failing counts as
             // not saved.
             return seguraServico(r, 1) && renomeiaServico(r, "TUBO", "t");
         }},
    };
    for (const auto &c : casos) {
        // Keeps CANO, which the second case renames, and removes the TUBO of the previous case, so
        // the first workstation gets code 2 each time.
        req().exec("DELETE FROM Servico WHERE cod_servico <> 1");
        // Starts as true so that the check below fails if the second workstation's step never
        // runs.
        bool salvouB = true;
        // The pattern allows for a schema prefix, and its closing blank keeps it from matching
        // Servico_contab_categ.
        const Intercalado r = intercala(
            b, "INSERT INTO (\\w+\\.)?Servico ", [&] { EXPECT_EQ(insereServico(req(), d, false, "t"), 2) << c.nome; },
            [&] { salvouB = c.fb(); });
        EXPECT_TRUE(r.parou) << c.nome;
        EXPECT_TRUE(r.bEsperou) << c.nome;
        // The second workstation must end by finding the name taken, not by a database error, so
        // both are checked.
        EXPECT_TRUE(r.falhaB.isEmpty()) << c.nome << r.falhaB.toStdString();
        EXPECT_FALSE(salvouB) << c.nome;
        EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico WHERE nome_servico = 'TUBO'"), "1") << c.nome;
    }
}

TEST_F(ServTaxMat, TheTimeOutGivesTheHeldRowUp)
{
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico) VALUES (1, 'M', 'TUBO')");
    caixa::Roteiro r;
    auto *j = abreServ();
    descreve(j, "TUBO");
    ASSERT_TRUE(j->reserva()->ativa());
    // Fires the time-out at once instead of waiting for it. The cast requires that the window's
    // timer is a RelogioManual.
    static_cast<RelogioManual *>(j->TimeOut)->dispara();
    EXPECT_FALSE(j->reserva()->ativa());
    EXPECT_FALSE(j->CmdAlterar->isEnabled());
    // A second connection takes the hold, which shows that the row was released in the database
    // and not just marked as free in the window.
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    db::Reserva segunda(*outra);
    EXPECT_TRUE(seguraServico(segunda, 1));
}

TEST_F(ServTaxMat, TheThreeListsPrintAndASettingPrefixHidesCodes)
{
    estado().ParamControle257 = false;
    // With "XX9." stored the code 9.9 disappears and 1.1 and 1.2 remain; with "A%" stored the
    // three codes are offered.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 176, "XX9.");
    EXPECT_EQ(codigosContabeisOferecidos(req()), (QStringList{"1.1", "1.2"}));
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 176, "A%");
    EXPECT_EQ(codigosContabeisOferecidos(req()).size(), 3);

    caixa::Roteiro r;
    auto *j = abreServ();
    j->CmdImprimir->click();
    // With no items stored, the print reports that there is nothing to print and then still
    // announces its end.
    EXPECT_EQ(r.textos(), (QStringList{"Nenhum registro a ser impresso.", QString::fromUtf8("Término da impressão")}));
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, Situacao) VALUES (1, 'M', 'TUBO', 2.5, 'A')");
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, Situacao) VALUES (2, 'S', 'MAO', 60, 'C')");
    r.limpa();
    // With the answer No the cancelled service MAO is listed as well.
    r.responde(caixa::No);
    j->CmdImprimir->click();
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("0002 | MAO | 60,0000")) << t.toStdString();
    // One row each, although the button was pressed twice: the print without items logged nothing.
    // No item of kind T exists, so 292 has no row.
    EXPECT_EQ(auditoria(278).size(), 1);
    EXPECT_EQ(auditoria(288).size(), 1);
    EXPECT_TRUE(auditoria(292).isEmpty());
}

// A hold that lapsed while the workstation stood still, the item changed by
// another workstation meanwhile: neither the save nor the delete undoes that
// change (refused naming the field, nothing written, the item shown as
// stored now); once the window's tick runs the clerk is told at once and
// the item reloaded.
TEST_F(ServTaxMat, ASaveOrDeleteThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo) VALUES (12, 'M', 'TUBO', 5)");
    // Declared outside the steps because they share it: the opening step sets it, and the saving,
    // deleting, checking and closing steps use that window.
    frmCadServTaxMat *j = nullptr;
    verificaLapsos(
        params,
        {[&] {
             // Puts 5 back, since the other workstation's update leaves 7 and this step must start
             // from the same value each time it runs.
             req().exec("UPDATE Servico SET vl_fixo = 5 WHERE cod_servico = 12");
             j = abreServ();
             descreve(j, "TUBO");
             ASSERT_TRUE(j->CmdAlterar->isEnabled());
             j->Txtvl_fixo->setText("9");
         },
         [](SegundaEstacao &b) -> db::Connection & { return b.req(); }, "Servico", "cod_servico = 12",
         "UPDATE Servico SET vl_fixo = 7 WHERE cod_servico = 12", "vl_fixo", [&] { j->CmdAlterar->click(); },
         [&] { j->cmdExcluir->click(); },
         [&] {
             // The other workstation's 7 must survive both the attempt to save 9 and the attempt
             // to delete. The window then shows 7 and holds the row again, so the clerk can go on
             // from the current value.
             EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM Servico WHERE cod_servico = 12 AND vl_fixo = 7"), "1");
             EXPECT_EQ(j->Txtvl_fixo->text(), "7,0000");
             EXPECT_TRUE(j->reserva()->ativa());
         },
         [&] {
             // Closes the window and delivers its deferred deletion, so that a later abreServ does
             // not find the old one.
             j->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }});
}
