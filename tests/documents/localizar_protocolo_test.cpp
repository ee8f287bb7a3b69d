/*
 * Searches the protocol register through its search window, over five protocols stored by SetUp.
 * The register form is opened first and passed to Abre, because the search window hands the chosen
 * protocol back to that form. The tests go through procura, which picks a tab, types a text, runs
 * the search and reads the list back; tabs 0, 1 and 2 search by sender, kind and prefix. A found
 * line is a padded text followed by number and year, and choosing one puts its protocol in the
 * register, ready to edit.
 */
#include "protocolo_teste.h"

#include "documents/protocol/frmlocalizar_protocolo.h"
#include "documents/protocol/frmprotocolo.h"
#include "search/combosimples.h"

#include "common/caixa.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace rq::documentos;

namespace rqtest {
namespace {

class LocalizarProtocolo : public ProtocoloTeste {
protected:
    void SetUp() override
    {
        ProtocoloTeste::SetUp();
        protocolo(15, 2025, "CAMARA MUNICIPAL", dia(3, 1, 2025), "OFICIO", "OF-15");
        protocolo(16, 2025, u8("CAMPOS & FILHOS LTDA"), dia(4, 1, 2025), "CARTA", "C-16");
        protocolo(3, 2024, u8("câmara regional"), dia(4, 1, 2024), "OFICIO CIRCULAR", "OF-3");
        // This row and the next differ only where a wildcard would matter: "100%" against "1000",
        // and "N_17" against "N-18". If % or _ acted as a pattern, a search for one would bring
        // both.
        protocolo(17, 2025, "O'BRIEN 100% AGUA", dia(5, 1, 2025), "NOTIFICACAO", "N_17");
        protocolo(18, 2025, "O'BRIEN 1000 AGUA", dia(5, 1, 2025), "NOTIFICACAO", "N-18");
        registro = new FrmProtocolo;
        rq::mostraJanela(registro);
        busca = FrmLocalizar_Protocolo::Abre(registro);
    }
    QStringList linhas(rq::search::ComboSimples *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // The tab is set before comboAtual() is asked, so text and result belong to that tab's box.
    // After a search without a match the returned lines are those of the search before.
    QStringList procura(int aba, const QString &texto)
    {
        busca->tabela->setCurrentIndex(aba);
        busca->comboAtual()->setText(texto);
        busca->CmdAtualizar_Click();
        return linhas(busca->comboAtual());
    }
    FrmProtocolo *registro;
    FrmLocalizar_Protocolo *busca;
};

TEST_F(LocalizarProtocolo, TheSenderSearchListsEveryBeginningInKeyOrderWithFixedWidthLines)
{
    const QStringList l = procura(0, "cam");
    ASSERT_EQ(l.size(), 3);
    // By name "camara municipal" would come before "camara regional"; 3/2024 leads because the
    // order is that of the number, not of the text.
    EXPECT_EQ(l[0], u8("câmara regional").leftJustified(34) + " - 000003/2024"); // accents and case folded
    EXPECT_EQ(l[1], QString("CAMARA MUNICIPAL").leftJustified(34) + " - 000015/2025");
    // 34 for the name, 3 for " - " and 11 for "000015/2025" make 48; the kind's column of 30 gives
    // 44 in the same way.
    EXPECT_EQ(l[1].size(), 48);
    EXPECT_EQ(l[2], u8("CAMPOS & FILHOS LTDA").leftJustified(34) + " - 000016/2025");
    EXPECT_EQ(procura(1, "oficio").first().size(), 44);
    EXPECT_EQ(procura(1, "oficio").size(), 2);
    EXPECT_EQ(procura(2, "of-15").first(), QString("OF-15").leftJustified(10) + " - 000015/2025");
}

TEST_F(LocalizarProtocolo, AWholeLineSearchesAgainByItsNamePart)
{
    procura(0, "CAMARA");
    // Row 1 is 15/2025, since 3/2024 stands at row 0.
    const QString linha = busca->CmbRemetente->itemText(1);
    ASSERT_EQ(linha.size(), 48);
    const QStringList l = procura(0, linha);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first(), linha);
    EXPECT_EQ(TextoBusca(CampoBusca::Remetente, linha), "CAMARA MUNICIPAL");
    EXPECT_EQ(TextoBusca(CampoBusca::Especie, QString("OFICIO").leftJustified(30) + " - 000015/2025"), "OFICIO");
    EXPECT_EQ(TextoBusca(CampoBusca::Prefixo, "OF-15      - 000015/2025"), "OF-15");
}

TEST_F(LocalizarProtocolo, QuotesAndWildCardsAreSearchedAsTyped)
{
    EXPECT_EQ(procura(0, "O'BRIEN 100%").size(), 1);
    EXPECT_EQ(procura(2, "N_").size(), 1);
    caixa::Roteiro r;
    // As a wildcard "%" would match all five senders; taken as typed it begins none of them.
    EXPECT_EQ(procura(0, "%").size(), 1); // nothing new: the earlier list stays
    EXPECT_EQ(r.ultima().texto, u8("Nenhum registro encontrado com a especificação indicada..!"));
}

TEST_F(LocalizarProtocolo, NoMatchKeepsTheListAndSaysSo)
{
    procura(0, "CAM");
    caixa::Roteiro r;
    EXPECT_EQ(procura(0, "XYZ").size(), 3);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().titulo, u8("Controle de Localizar"));
    EXPECT_EQ(r.ultima().estilo, caixa::Pergunta);
    caixa::Roteiro vazio;
    // A single space counts as no sender given, so the message asks for one instead of reporting
    // no match.
    procura(0, " ");
    EXPECT_EQ(vazio.ultima().texto, u8("É necessário indicar o remetente. Verifique...!"));
}

TEST_F(LocalizarProtocolo, ExibirShowsTheChosenProtocolInTheRegisterAndHides)
{
    procura(0, "CAM");
    // Row 2 is CAMPOS & FILHOS, number 16.
    busca->CmbRemetente->setCurrentIndex(2);
    busca->cmdexibir_Click();
    EXPECT_EQ(registro->MskNum_Protocolo->text(), "000016/2025");
    EXPECT_EQ(registro->TxtRemetente->text(), u8("CAMPOS & FILHOS LTDA"));
    EXPECT_TRUE(registro->editando());
    EXPECT_FALSE(busca->isVisible());
    // Hidden, not closed: the list is there when it opens again.
    EXPECT_EQ(FrmLocalizar_Protocolo::Abre(registro), busca);
    EXPECT_EQ(busca->CmbRemetente->count(), 3);
}

TEST_F(LocalizarProtocolo, ADoubleClickShowsTheLineAtOnce)
{
    procura(0, "CAM");
    QListWidget *l = busca->CmbRemetente->lista();
    l->setCurrentRow(0);
    // The signal is emitted by hand in place of a mouse; cmdexibir_Click is not called, so the
    // double click alone must fill the register.
    emit l->itemDoubleClicked(l->item(0));
    EXPECT_EQ(registro->MskNum_Protocolo->text(), "000003/2024");
    EXPECT_TRUE(registro->editando());
}

TEST_F(LocalizarProtocolo, AProtocolDeletedMeanwhileLeavesTheRegisterEmpty)
{
    procura(0, "CAM");
    busca->CmbRemetente->setCurrentIndex(1);
    // The list was read before this delete and still offers number 15, so Exibir has to find out
    // for itself that the row is gone.
    req().exec("DELETE FROM Protocolo WHERE num_protocolo = 15");
    busca->cmdexibir_Click();
    EXPECT_FALSE(registro->editando());
    EXPECT_EQ(registro->TxtRemetente->text(), "");
    // A typed text that is no line chooses nothing.
    procura(0, "CAM");
    // The index is cleared first, so that "CAMARA" stands as bare text with no row behind it,
    // though it begins two of the senders.
    busca->CmbRemetente->setCurrentIndex(-1);
    busca->CmbRemetente->setText("CAMARA");
    busca->cmdexibir_Click();
    EXPECT_FALSE(registro->editando());
}

} // namespace
} // namespace rqtest
