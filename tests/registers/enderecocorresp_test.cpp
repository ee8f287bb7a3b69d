/*
 * Tests the dialog that takes a typed address for a request window, where kind "0" is the
 * correspondence, "1" the service and "2" the requester's address. Abre() attaches it to an open
 * caller window, which tela() creates. Inserir checks the fields, writes a fixed-width record into
 * a text box of the caller and three readable lines into a list, and hides or disables the
 * controls the address replaces; Excluir reverses this. For some callers it also offers to copy
 * the address to another kind, and the tests answer that question through caixa::Roteiro.
 */
#include "cadastro_teste.h"
#include "telas_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmcadenderecocorresp.h"
#include "registers/registra.h"

#include <QCoreApplication>
#include <QPointer>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// Asked after a correspondence address is entered, as long as the caller has no requester's
// address yet.
const QString kRequerente = QString::fromUtf8("Deseja utilizar os mesmos dados inseridos no Endereço do Requerente?");

// The record of the address the tests type, ending in `tipo`.
QString registro(const QString &tipo, const QString &cep = "30123456")
{
    // The widths are fixed: 16 zeros, type 5, street 34, number 5, district 20, city 20, state 2,
    // complement 50, CEP 8 and kind 1, which makes 161 characters. Short values are padded with
    // blanks, the number with zeros, and TRAVE is "travessa" cut to five letters.
    return QString(16, '0') + "TRAVE" + "RUA DO OUTRO LADO" + QString(17, ' ') + "00042" + "JARDIM" +
           QString(14, ' ') + "BELO HORIZONTE" + QString(6, ' ') + "MG" + "FUNDOS" + QString(44, ' ') +
           (cep.isEmpty() ? QString(8, ' ') : cep) + tipo;
}

// The same address as the caller's list shows it: the padding blanks are gone, but the shortened
// type and the zeros of the number remain.
const QStringList kLinhas{"TRAVE RUA DO OUTRO LADO, 00042 FUNDOS - JARDIM", "BELO HORIZONTE MG", "CEP: 30123456"};

} // namespace

class EnderecoCorresp : public CadastroTeste {
protected:
    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown, so the windows are deleted
        // here, while the base fixture is still set up.
        telas.clear();
        CadastroTeste::TearDown();
    }
    // telas owns the window; the returned pointer is valid until telas is cleared. Adding further
    // windows does not move it, because the vector holds pointers.
    TelaPedidoTeste *tela(const QString &nome)
    {
        telas.push_back(std::make_unique<TelaPedidoTeste>(nome));
        return telas.back().get();
    }
    // Types in lower case on purpose, since the record is expected in capitals. The type's handler
    // is called by hand because setEditText moves no focus.
    static void preenche(frmCadEnderecoCorresp *d, const QString &cep = "30123456")
    {
        d->txtLogradouro->setText("rua do outro lado");
        d->cmbTipo->setEditText("travessa");
        d->cmbTipo_LostFocus();
        d->txtNumImo->setText("42");
        d->txtComplemento->setText("fundos");
        d->txtBairro->setText("jardim");
        d->txtMunicipio->setText("belo horizonte");
        d->cmbUF->setEditText("mg");
        d->mskcep->setText(cep);
    }
    std::vector<std::unique_ptr<TelaPedidoTeste>> telas;
};

TEST_F(EnderecoCorresp, EachCallerAndKindHidesFillsAndDeletesItsOwnControls)
{
    // janela names the caller window and vNomeForm is what is passed to Abre(); for two windows
    // they differ in the first letter. The controls in substituidos are hidden by an address,
    // those in laterais only disabled.
    struct Caso {
        QString janela, vNomeForm, tipo, registro, lista;
        QStringList substituidos, laterais;
    };
    const QStringList requerente{"CmbEnd_requerente", "Txtend_compl_requerente", "MskEnd_num_requerente", "Label_7"};
    const QStringList servico{"Cmbend_servico", "Txtend_compl_servico", "Mskend_num_servico", "Label_9"};
    // Only service addresses have side controls, and the button suffixes are swapped between the
    // two windows: direito_1 and esquerdo_0 in FrmRequerimentosDiversos, esquerdo_1 and direito_0
    // in FrmOs_Revelia.
    const Caso casos[] = {
        {"FrmPedidoLigacao", "frmPedidoLigacao", "0", "txtArray_EndCorresp", "lstEndCorresp_Personalizado",
         {"CmbEnd_Corr", "TxtEnd_Compl_corr", "Label_52"}, {}},
        {"FrmPedidoLigacao", "frmPedidoLigacao", "2", "txtArray_EndRequerente", "lstEndRequerente_Personalizado",
         requerente, {}},
        {"FrmAlteracaoCadastral_Integ", "frmAlteracaoCadastral_Integ", "0", "txtArray_EndCorresp",
         "lstEndCorresp_Personalizado", {"CmbEnd_corr", "TxtCompl_Corr", "MskNum_Corr", "Label_9"}, {}},
        {"FrmAlteracaoCadastral_Integ", "frmAlteracaoCadastral_Integ", "2", "txtArray_EndRequerente",
         "lstEndRequerente_Personalizado", requerente, {}},
        {"FrmRequerimentosDiversos", "FrmRequerimentosDiversos", "1", "txtArray_EndServico",
         "lstEndServico_Personalizado", servico,
         {"Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo", "cmdCadastraLogradouro_direito_1",
          "cmdCadastraLogradouro_esquerdo_0"}},
        {"FrmRequerimentosDiversos", "FrmRequerimentosDiversos", "2", "txtArray_EndRequerente",
         "lstEndRequerente_Personalizado", requerente, {}},
        {"FrmOs_Revelia", "FrmOs_Revelia", "1", "txtArray_EndServico", "lstEndServico_Personalizado", servico,
         {"Cmbend_servico_lado_direito", "Cmbend_servico_lado_esquerdo", "cmdCadastraLogradouro_esquerdo_1",
          "cmdCadastraLogradouro_direito_0"}},
        {"FrmOs_Revelia", "FrmOs_Revelia", "2", "txtArray_EndRequerente", "lstEndRequerente_Personalizado",
         requerente, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.janela + " " + c.tipo).toStdString());
        auto *t = tela(c.janela);
        // Puts text into the boxes an address can replace, so that the later check for empty ones
        // means something.
        for (const char *n : {"MskEnd_Num_Corr", "TxtEnd_Compl_corr", "MskEnd_num_requerente", "Txtend_compl_requerente",
                              "MskNum_Corr", "TxtCompl_Corr", "Mskend_num_servico", "Txtend_compl_servico"})
            t->texto(n)->setText("X");
        caixa::Roteiro r;
        r.responde(caixa::No); // no copy
        // A QPointer becomes null once its object is deleted, which is how the check below sees
        // that Inserir closed the dialog.
        QPointer<frmCadEnderecoCorresp> d = frmCadEnderecoCorresp::Abre(c.vNomeForm, c.tipo);
        EXPECT_EQ(d->lblTipoEntrega->isVisibleTo(d), c.janela == "FrmAlteracaoCadastral_Integ");
        EXPECT_EQ(d->cmdinserir->text(), "I&nserir");
        preenche(d);
        d->cmdinserir->click();
        // Not every caller and kind offers a copy, so either no question or one is right.
        EXPECT_LE(r.quantas(), 1);
        EXPECT_EQ(t->texto(c.registro)->text(), registro(c.tipo));
        EXPECT_TRUE(t->lista(c.lista)->isVisible());
        QStringList linhas;
        for (int i = 0; i < t->lista(c.lista)->count(); ++i)
            linhas << t->lista(c.lista)->item(i)->text();
        EXPECT_EQ(linhas, kLinhas);
        for (const QString &n : c.substituidos)
            EXPECT_FALSE(t->controle(n)->isVisible()) << n.toStdString();
        for (const QString &n : c.substituidos) {
            // The list also names combos and labels, for which there is no text box to check.
            if (auto *e = t->texto(n)) {
                EXPECT_TRUE(e->text().isEmpty()) << n.toStdString();
            }
        }
        for (const QString &n : c.laterais)
            EXPECT_FALSE(t->controle(n)->isEnabled()) << n.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());

        // Opened again: prefilled, and Delete gives the caller its controls back.
        auto *d2 = frmCadEnderecoCorresp::Abre(c.vNomeForm, c.tipo);
        // A record already at the caller turns the button into Alterar. The fields are cut out of
        // that record, so the number keeps its zeros, while the mask adds the punctuation to the
        // CEP.
        EXPECT_EQ(d2->cmdinserir->text(), "&Alterar");
        EXPECT_EQ(d2->txtComplemento->text(), "FUNDOS");
        EXPECT_EQ(d2->mskcep->text(), "30.123-456");
        EXPECT_EQ(d2->txtNumImo->text(), "00042");
        d2->cmdExcluir->click();
        EXPECT_TRUE(t->texto(c.registro)->text().isEmpty());
        EXPECT_FALSE(t->lista(c.lista)->isVisible());
        EXPECT_EQ(t->lista(c.lista)->count(), 0);
        for (const QString &n : c.substituidos)
            EXPECT_TRUE(t->controle(n)->isVisible()) << n.toStdString();
        for (const QString &n : c.laterais)
            EXPECT_TRUE(t->controle(n)->isEnabled()) << n.toStdString();
        // Neighbouring cases use the same window name, so the old window has to be gone before the
        // next one is created.
        telas.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EnderecoCorresp, ACorrespondenceAddressIsCopiedToTheRequesterOnceWithOneQuestion)
{
    auto *t = tela("FrmPedidoLigacao");
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    auto *d = frmCadEnderecoCorresp::Abre("frmPedidoLigacao", "0");
    preenche(d);
    d->cmdinserir->click();
    EXPECT_EQ(r.textos(), QStringList{kRequerente});
    EXPECT_EQ(t->texto("txtArray_EndCorresp")->text(), registro("0"));
    // The copy differs from the original only in its last character, the kind: 2 instead of 0.
    EXPECT_EQ(t->texto("txtArray_EndRequerente")->text(), registro("2"));
    EXPECT_EQ(t->lista("lstEndRequerente_Personalizado")->count(), 3);

    // The requester's address already there: no question.
    r.limpa();
    auto *d2 = frmCadEnderecoCorresp::Abre("frmPedidoLigacao", "0");
    d2->txtComplemento->setText("FRENTE");
    d2->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0);
    // The complement starts at position 102, the sum of the widths before it: 16 + 5 + 34 + 5 + 20
    // + 20 + 2. The change stays in the correspondence record, while the requester's copy still
    // says FUNDOS.
    EXPECT_EQ(t->texto("txtArray_EndCorresp")->text().mid(102, 6), "FRENTE");
    EXPECT_EQ(t->texto("txtArray_EndRequerente")->text(), registro("2"));
}

TEST_F(EnderecoCorresp, ARequesterAddressOffersTheServiceAddressOfAMiscellaneousRequest)
{
    auto *t = tela("FrmRequerimentosDiversos");
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    auto *d = frmCadEnderecoCorresp::Abre("FrmRequerimentosDiversos", "2");
    preenche(d);
    d->cmdinserir->click();
    EXPECT_EQ(r.textos(),
              QStringList{QString::fromUtf8("Deseja utilizar estas mesmas informações para o Endereço de Serviço?")});
    EXPECT_EQ(t->texto("txtArray_EndServico")->text(), registro("1"));
    // A service address that arrives as a copy has to disable the side controls just as one typed
    // directly does.
    EXPECT_FALSE(t->controle("Cmbend_servico_lado_direito")->isEnabled());
    EXPECT_FALSE(t->controle("cmdCadastraLogradouro_esquerdo_0")->isEnabled());

    // The first window is still open, so the name given to Abre() decides which caller is used.
    // This window words its question differently, and No leaves its service address empty.
    auto *os = tela("FrmOs_Revelia");
    r.limpa();
    r.responde(caixa::No);
    auto *d2 = frmCadEnderecoCorresp::Abre("FrmOs_Revelia", "2");
    preenche(d2);
    d2->cmdinserir->click();
    EXPECT_EQ(r.textos(),
              QStringList{QString::fromUtf8("Deseja utilizar os mesmos dados inseridos no Endereço de Serviço?")});
    EXPECT_TRUE(os->texto("txtArray_EndServico")->text().isEmpty());
}

TEST_F(EnderecoCorresp, AnEmptyCepIsConfirmedAndWrittenAsBlanks)
{
    auto *t = tela("FrmPedidoLigacao");
    t->lista("lstEndRequerente_Personalizado")->addItem("x"); // no copy question
    caixa::Roteiro r;
    // No stops the insert but leaves the dialog open with its fields, so the second click needs
    // nothing but another answer.
    r.responde(caixa::No);
    auto *d = frmCadEnderecoCorresp::Abre("frmPedidoLigacao", "0");
    preenche(d, "");
    d->cmdinserir->click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(
                              "Atenção!!!\n\nCampo CEP em branco.\nDeseja continuar com a inclusão dos dados?")});
    EXPECT_TRUE(t->texto("txtArray_EndCorresp")->text().isEmpty());
    r.responde(caixa::Yes);
    d->cmdinserir->click();
    // The missing CEP is written as eight blanks. This keeps the record at its full width and the
    // kind in its place at the end.
    EXPECT_EQ(t->texto("txtArray_EndCorresp")->text(), registro("0", ""));
    EXPECT_EQ(t->lista("lstEndCorresp_Personalizado")->item(2)->text(), "CEP: -");
}

TEST_F(EnderecoCorresp, ChecksComeInOrderAndTheCallerNameIsComparedExactly)
{
    auto *t = tela("FrmPedidoLigacao");
    caixa::Roteiro r;
    auto *d = frmCadEnderecoCorresp::Abre("FrmPedidoLigacao", "0"); // letter case differs
    // Each click stops at the first missing field. That field is then filled so that the next
    // click reaches the next check, and the six messages give the order of the checks.
    d->cmdinserir->click();
    d->txtLogradouro->setText("A");
    d->cmdinserir->click();
    d->cmbTipo->setEditText("RUA");
    d->cmdinserir->click();
    d->txtBairro->setText("B");
    d->cmdinserir->click();
    d->txtNumImo->setText("1");
    d->cmdinserir->click();
    d->txtMunicipio->setText("C");
    d->cmdinserir->click();
    EXPECT_EQ(r.textos(), (QStringList{QString::fromUtf8("É necessário informar o logradouro!"),
                                       QString::fromUtf8("É necessário informar o tipo de logradouro!"),
                                       QString::fromUtf8("É necessário informar o bairro!"),
                                       QString::fromUtf8("É necessário informar o número do imóvel!"),
                                       QString::fromUtf8("É necessário informar o município!"),
                                       QString::fromUtf8("É necessário informar o estado!")}));
    // The state takes no more than two characters, so the third one is dropped.
    d->cmbUF->setEditText("SPX");
    EXPECT_EQ(d->cmbUF->currentText(), "SP");
    // Four of eight digits are an incomplete CEP. The handler reports it and returns false, unlike
    // an empty CEP, which Inserir lets through after a question.
    d->mskcep->setText("1234");
    EXPECT_FALSE(d->mskcep_LostFocus());
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("CEP inválido!"));
    d->mskcep->setText("12345678");
    // All fields are filled in now, yet nothing is written: "FrmPedidoLigacao" with a capital F
    // matches none of the caller names the dialog knows.
    d->cmdinserir->click();
    EXPECT_TRUE(t->texto("txtArray_EndCorresp")->text().isEmpty());
    EXPECT_FALSE(t->lista("lstEndCorresp_Personalizado")->isVisible());
}

TEST_F(EnderecoCorresp, TheRegistrationChangeTakesTheDeliveryTypeOrRecomputesIt)
{
    auto *t = tela("FrmAlteracaoCadastral_Integ");
    t->marca("ChkAlt_EndCorr")->setChecked(true);
    t->lista("lstEndRequerente_Personalizado")->addItem("x");
    caixa::Roteiro r;
    auto *d = frmCadEnderecoCorresp::Abre("frmAlteracaoCadastral_Integ", "0");
    EXPECT_EQ(d->CmbTipoEntregaConta->count(), 4);
    EXPECT_EQ(d->CmbTipoEntregaConta->currentIndex(), -1);
    preenche(d);
    // A chosen delivery type is passed on to the caller and its change box is ticked. The caller's
    // own calculation is not called in this case.
    d->CmbTipoEntregaConta->setCurrentText("via Correio");
    d->cmdinserir->click();
    EXPECT_TRUE(t->marca("ChkAlt_TipoEntregaConta")->isChecked());
    EXPECT_EQ(t->combo("CmbTipoEntregaConta")->currentText(), "via Correio");
    EXPECT_EQ(t->alteracoesEntrega, 0);

    auto *d2 = frmCadEnderecoCorresp::Abre("frmAlteracaoCadastral_Integ", "0");
    // No type is picked this time, so the caller is asked to work it out, which its counter shows.
    d2->cmdinserir->click();
    EXPECT_EQ(t->alteracoesEntrega, 1);
}

TEST_F(EnderecoCorresp, ClosingTheCallerClosesTheDialogWithoutWriting)
{
    tela("FrmOs_Revelia");
    caixa::Roteiro r;
    QPointer<frmCadEnderecoCorresp> d = frmCadEnderecoCorresp::Abre("FrmOs_Revelia", "1");
    preenche(d);
    // Deleting the caller has to take the dialog along, because there is nothing left for it to
    // write to. The typed address is dropped without a question.
    telas.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(EnderecoCorresp, ARequestWindowOpensTheDialogThroughTheRegistryWithItsTwoValues)
{
    auto *t = tela("FrmRequerimentosDiversos");
    // Dialogs are looked up by name, so they have to be registered before executaAcaoValores is
    // called.
    Registra();
    caixa::Roteiro r;
    r.responde(caixa::No); // no copy to the requester
    ASSERT_TRUE(executaAcaoValores("frmCadEnderecoCorresp", {"FrmRequerimentosDiversos", "1"}));
    auto *d = area->findChild<frmCadEnderecoCorresp *>();
    ASSERT_TRUE(d);
    // The two values arrive in the order given: first the caller's name, then the kind.
    EXPECT_EQ(d->vNomeForm, "FrmRequerimentosDiversos");
    EXPECT_EQ(d->vTipo, "1");
    preenche(d);
    d->cmdinserir->click();
    EXPECT_EQ(t->texto("txtArray_EndServico")->text(), registro("1"));
    EXPECT_FALSE(t->controle("Cmbend_servico_lado_direito")->isEnabled());
    // A name that is not registered makes the call return false.
    EXPECT_FALSE(executaAcaoValores("frmCadEnderecoCorrespX", {"FrmRequerimentosDiversos", "1"}));
}
