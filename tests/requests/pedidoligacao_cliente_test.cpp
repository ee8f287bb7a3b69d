/*
 * Checks how a connection picked in the customer search, a street or a macro meter fills the
 * connection-request window, and which choices are refused. The first fixture seeds connections 7,
 * 8 and 9; a test opens the window, clicks a search button and lets escolhe type a code, after
 * which the search hands the customer back to the window that asked. A caixa::Roteiro records the
 * message boxes and supplies the answers. The second fixture reuses the same register but puts a
 * plain widget in the window's place, where the hand-back finds boxes by object name and reports
 * other effects through callbacks.
 */
#include "requests/janela_pedido.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "requests/connection/pedidoligacao_cliente.h"
#include "requests/retornousuario.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include "harness/textos.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace rq;
using namespace rqtest;

// Routines without a window.

TEST(PedidoLigacaoClienteLinhas, TheMacroLineAndTheConnectionNoteKeepTheirLayout)
{
    // The number is padded to five digits and joined to its check digit, the name is trimmed and
    // put in capitals, and a hundred blanks follow.
    EXPECT_EQ(ligacao::LinhaMacro(7, "4", "  maria da silva "), "00007-4 | MARIA DA SILVA" + QString(100, ' '));
    EXPECT_EQ(ligacao::AvisoObsLigacao("*CAO BRAVO"), u8("Atenção...!") + "\r\n\r\nCAO BRAVO.");
    // The asterisk asks for a warning only as the first character. Anywhere else the result is
    // empty and no box is due.
    EXPECT_FALSE(ligacao::AvisoObsLigacao("CAO *BRAVO"));
    // The string is cut into groups of five digits, so fifteen digits give three codes and the
    // trailing blanks give none.
    EXPECT_EQ(ligacao::CodigosServicoAux("001010010200303   "), (QStringList{"00101", "00102", "00303"}));
}

// A small register: two streets, a customer with an apostrophe, accents and
// null columns, inscriptions, a free correspondence address, lot services
// and a condominium role; a debt-titling connection; a cut connection.
class PedidoLigacaoCliente : public PedidoLigacaoJanela {
protected:
    void SetUp() override
    {
        PedidoLigacaoJanela::SetUp();
        db::Connection &c = contas();
        c.exec("UPDATE Controle SET Tabela_lixo = 2, nivel_integ_sist = '1'");
        duasRuas();
        // Connection 7 is the fully filled customer. Its property address (street 1, number 12)
        // differs from its correspondence columns (street 2, number 30), so a test can tell which
        // of them was copied.
        usuario(7, {{"dv_ligacao", 4}, {"nome", u8("José d'Ávila")}, {"nome_proprietario", "ANA PROPRIA"},
                    {"situacao", "A"}, {"end_imo", 1}, {"num_imo", "12"}, {"compl_imo", " CASA 2 "}, {"end_corr", 2},
                    {"num_corr", "30"}, {"telefone", "1133334444"}, {"email", "jose@exemplo.com"},
                    {"quadrante_zona", " 3"}, {"sub_quadrante_rota", 4}, {"sequencia", 15}, {"economia_dom", 2},
                    {"tipo_dom", 7}, {"tipo_cobranca", 3}, {"sai_ordem_corte", "N"}, {"sujeita_multa", "S"},
                    {"CadSetor", 1}, {"CadQuadra", 2}, {"CadSubQuadra", "A"}, {"CadLote", 3}, {"CadSubLote", "B"},
                    {"obs_conta", " CONTA "}, {"hidrometro", "A12B345678"}, {"cod_servico_aux", "0010300101"}, {"obs_ligacao", "*CAO BRAVO"}});
        usuario(8, {{"dv_ligacao", 1}, {"nome", "TITULADO"}, {"situacao", "A"}, {"end_imo", 2}});
        // This row is what marks connection 8 as debt titling; its Usuario row looks like that of
        // an ordinary active customer.
        insere(c, "DadosAdicionaisUsuario14", {{"Cod_Ligacao", 8}, {"Cod_Ligacao_Orig", 1}});
        // Situation D makes choosing this connection raise the question whether to go on. It has
        // no inscription rows, which the waste-fee check relies on.
        usuario(9, {{"dv_ligacao", 2}, {"nome", "CORTADO"}, {"situacao", "D"}, {"end_imo", 2}, {"num_imo", "0"},
                    {"obs_ligacao", "*VER"}});
        insere(c, "DadosAdicionaisUsuario06", {{"Cod_ligacao", 7}, {"InscricaoCad", "01.001"}, {"Categoria", "R"},
                                               {"Area_construida", "80.5"}});
        insere(c, "DadosAdicionaisUsuario06b", {{"Cod_ligacao", 7}, {"InscricaoCad", "01.001"}, {"Ocupacao", 1},
                                                {"Tipo_Pavimentacao", 2}, {"Lixo", "S"}, {"Residuo_Saude", "N"},
                                                {"Iluminacao_publ", "S"}, {"Pavimentacao", "N"}, {"Cobranca", 1}});
        insere(c, "dadosadicionaisusuario11",
               {{"Cod_ligacao", 7}, {"Num_Requerimento", 0}, {"Data_ref_requerimento", ""}, {"Tipo_reg", 0},
                {"Tipo", "RUA"}, {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 45}, {"complemento", "FUNDOS"},
                {"Bairro", "VILA NOVA"}, {"Municipio", "OUTRA"}, {"UF", "MG"}, {"Cep", ""}});
        insere(c, "DadosAdicionaisUsuario07", {{"cod_ligacao", 7}, {"Passeio", "S"}, {"ColetaLixo", "N"},
                                               {"LimpezaPub", "S"}, {"TerrenoBaldio", "N"}, {"testada", "1234.5"}});
        insere(c, "DADOSADICIONAISUSUARIO09",
               {{"Cod_ligacao", 7}, {"Num_pedido", 0}, {"Ano_pedido", 0}, {"Cod_ligacaoDep", 0}, {"Tipo", 1}});
        insere(c, "servico", {{"cod_servico", 1}, {"nome_servico", "AGUA"}});
        // A service code is three digits of cod_servico and two of indice_servico. Connection 7
        // holds 0010300101, that is 00103 and 00101, so index 2 is there to stay unticked.
        for (int indice : {1, 2, 3})
            insere(c, "Servico_aux", {{"indice_servico", indice}, {"cod_servico", 1}, {"vl_fixo", "1.5"},
                                      {"perc_agua", "0"}, {"perc_esgo", "0"}, {"tipo_cobranca", "F"}});
        estado().ParamControle006 = true;
        tipo(3, "LIGACAO");
    }
    // The search windows are shared instances that would carry over into the next test. Deletions
    // put off with deleteLater wait for an event loop, so the posted events are sent by hand
    // before the base class tears down.
    void TearDown() override
    {
        frmlocalizar_Usuario::descarrega();
        frmlocalizar_Requerente::descarrega();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PedidoLigacaoJanela::TearDown();
    }
    // Columns not named in mais are left out of the INSERT, which is how the null columns arise.
    // mais must not name Cod_ligacao again, or the column would appear twice.
    void usuario(qint32 cod, const Campos &mais)
    {
        Campos c{{"Cod_ligacao", cod}};
        c.insert(c.end(), mais.begin(), mais.end());
        insere(contas(), "Usuario", c);
    }
    // Types a connection code into the search's code box, as a clerk does.
    static void escolhe(frmlocalizar_Usuario *d, const QString &codigo)
    {
        // Keyboard focus takes effect only in an active window, so the search is activated before
        // its code box gets the focus. The box is emptied first because a second search would
        // otherwise add to the earlier code; Return then starts the lookup.
        QWidget *janela = d->window();
        janela->activateWindow();
        QApplication::setActiveWindow(janela);
        d->cmbcod_ligacao->caixa()->setFocus();
        d->cmbcod_ligacao->setText({});
        QTest::keyClicks(d->cmbcod_ligacao->caixa(), codigo);
        QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
    }
};

TEST_F(PedidoLigacaoCliente, StreetReferencesFindTheFirstRangeHoldingTheNumberLimitsIncluded)
{
    db::Connection &c = contas();
    // Street 1 has two adjoining ranges of tipo 0 and one of tipo 1; street 2 has none. Each range
    // carries its own code, so the code found tells which row matched.
    const Campos refs[] = {
        {{"tipo", 0}, {"cod_logradouro", 1}, {"NumImo_Inic", 1}, {"NumImo_Final", 10}, {"NumIrregular", "N"},
         {"Reservatorio", 5}},
        {{"tipo", 0}, {"cod_logradouro", 1}, {"NumImo_Inic", 11}, {"NumImo_Final", 20}, {"NumIrregular", "S"},
         {"Reservatorio", 6}},
        {{"tipo", 1}, {"cod_logradouro", 1}, {"NumImo_Inic", 100}, {"NumImo_Final", 200}, {"NumIrregular", "N"},
         {"Reservatorio", 9}}};
    for (const Campos &r : refs)
        insere(c, "LogradouroRef", r);
    struct Caso {
        int tipo;
        qint64 rua, numero;
        // Whether the street has references at all, which is separate from finding one. Number 21
        // on street 1 gives true with no code, while street 2 gives false.
        bool ha;
        qint64 codigo; // 0: none found
        bool irregular;
    };
    // The numbers sit on the limits: 10 still belongs to the first range and gives 5, 11 opens the
    // second and gives 6 with the irregular mark, and 99 falls just short of the range that starts
    // at 100.
    const Caso casos[] = {{0, 1, 1, true, 5, false},  {0, 1, 10, true, 5, false}, {0, 1, 11, true, 6, true},
                          {0, 1, 20, true, 6, true},  {0, 1, 21, true, 0, false}, {1, 1, 100, true, 9, false},
                          {1, 1, 99, true, 0, false}, {1, 2, 150, false, 0, false}};
    for (const Caso &k : casos) {
        const ligacao::ReferenciaRua r = ligacao::ReferenciaLogradouro(c, k.tipo, k.rua, k.numero);
        EXPECT_EQ(r.haReferencias, k.ha) << k.tipo << " " << k.numero;
        EXPECT_EQ(r.codigo.value_or(0), k.codigo) << k.tipo << " " << k.numero;
        EXPECT_EQ(r.irregular, k.irregular) << k.tipo << " " << k.numero;
    }
}

TEST_F(PedidoLigacaoCliente, TheCustomerSearchFillsTheWindowOnceAndRefusesADebtTitlingConnection)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // The boxes are filled beforehand to try different rules: a name that matches the register but
    // for case and a trailing blank, an owner who differs, and a telephone where the register
    // holds another number.
    j->TxtNome_requerente->setText(u8("JOSÉ D'ÁVILA "));
    j->TxtNome_Proprietario->setText("OUTRO DONO");
    j->MskTelefone->setText("1199998888");
    j->CmdLocalizarUsuario->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    ASSERT_TRUE(d->isVisible());
    // The key tells the shared search which caller it serves. The macro list of this same window
    // uses a different key.
    EXPECT_EQ(d->Tipo_Localizar, "FrmPedidoLigacao");
    EXPECT_TRUE(j->vLocalizarPreparado);

    // A debt-titling connection: refused, the search stays open, nothing written.
    escolhe(d, "8");
    ASSERT_GE(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_EQ(j->CmbPossuiLigacao->currentText(), u8("NÃO"));

    // Drops the refusal from the record, so that the single message counted further down belongs
    // to connection 7 alone.
    r.limpa();
    escolhe(d, "7");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00007");
    EXPECT_EQ(j->CmbPossuiLigacao->currentText(), "SIM");
    // Equal apart from case and blanks: the register's form; another name stays.
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("José d'Ávila"));
    EXPECT_EQ(j->TxtNome_Usuario->text(), u8("José d'Ávila"));
    EXPECT_EQ(j->TxtNome_Proprietario->text(), "OUTRO DONO");
    // Both streets and both numbers come from the property address of the connection, so the
    // requester and the service get the same one.
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->CmbEnd_requerente), 1);
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->Cmbend_servico), 1);
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskEnd_num_requerente), "12");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskend_num_servico), "12");
    EXPECT_EQ(j->Txtend_compl_servico->text(), "CASA 2");
    // Filled only when empty; a null column gives an empty box.
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskTelefone), "1199998888");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskTelefoneComercial), "");
    EXPECT_EQ(j->txtEmailRequerente->text(), "jose@exemplo.com");
    // Each box has its own form: the zone " 3" is trimmed, sequence 15 is padded to four digits,
    // and the economies and type to three. A null column stays empty and does not become 000.
    EXPECT_EQ(j->Txtquadrante_zona->text(), "3");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskSequencia), "0015");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskeconomia_dom), "002");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskTipo_Dom), "007");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskeconomia_com), "");
    EXPECT_EQ(j->txtsai_ordem_corte->text(), "N");
    // Inscriptions with their property data; the waste-fee question hidden
    // while an inscription is shown.
    EXPECT_EQ(j->CmbInscricaoCad->currentText(), "01.001");
    // After the leading 0 come inscription, category and area from DadosAdicionaisUsuario06, the
    // area with two decimals (80.5 becomes 80.50). The seven columns of DadosAdicionaisUsuario06b
    // follow, from Ocupacao to Cobranca, in the order seeded in SetUp.
    EXPECT_EQ(estado().vArrayInscricao[0],
              (QStringList{"0", "01.001", "R", "80.50", "1", "2", "S", "N", "S", "N", "1"}));
    EXPECT_TRUE(j->cmbCobrarResiduo->isHidden());
    // The connection's own correspondence address replaces the street list.
    EXPECT_TRUE(j->CmbEnd_Corr->isHidden());
    ASSERT_EQ(j->lstEndCorresp_Personalizado->count(), 3);
    EXPECT_EQ(j->lstEndCorresp_Personalizado->item(0)->text(), "RUA DAS PALMEIRAS, 00045 FUNDOS - VILA NOVA");
    EXPECT_EQ(j->lstEndCorresp_Personalizado->item(2)->text(), "CEP: -");
    // The free address is also held as a fixed-width text record of 161 characters. It opens with
    // the connection as 00007 followed by eleven zeros, so a field of the wrong width changes the
    // length or shifts the end.
    const QString registro = j->txtArray_EndCorresp->text();
    ASSERT_EQ(registro.size(), 161);
    EXPECT_EQ(registro.left(16), "0000700000000000");
    EXPECT_EQ(registro.right(1), "0");
    // Sector 1 is padded to two digits, block 2 and lot 3 to three, and the letters A and B are
    // filled with blanks to three characters, which keeps each part at a fixed place.
    EXPECT_EQ(j->MskCadLote->text(), "01.002.A  .003.B  ");
    EXPECT_EQ(j->txtobs_conta->text(), "CONTA");
    EXPECT_EQ(j->txtHidrometro->text(), "A12B345678");
    // The auxiliary services named by the connection are ticked, none current.
    ASSERT_EQ(j->lstservico_aux->count(), 3);
    // The last five characters of a list line are the service code. The codes are sorted before
    // comparing because Qt does not promise an order for selectedItems.
    QStringList marcados;
    for (const QListWidgetItem *it : j->lstservico_aux->selectedItems())
        marcados << it->text().right(5);
    marcados.sort();
    EXPECT_EQ(marcados, (QStringList{"00101", "00103"}));
    EXPECT_FALSE(j->lstservico_aux->currentIndex().isValid());
    EXPECT_EQ(j->CmbPasseio->currentText(), "Sim");
    EXPECT_EQ(j->CmbColetaLixo->currentText(), u8("Não"));
    // The expected text is built with the application's own formatter, so the check does not
    // depend on which separators are in force.
    EXPECT_EQ(j->TxtTestada->text(), FormataNumero(db::Dinheiro::deTexto("1234.5"), 2, true));
    EXPECT_EQ(j->cmbCondominio->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), j->CmdLocalizarUsuario);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!") + "\r\n\r\nCAO BRAVO.");

    // Again: the free address is listed once.
    j->CmdLocalizarUsuario->click();
    escolhe(d, "7");
    EXPECT_EQ(j->lstEndCorresp_Personalizado->count(), 3);
}

TEST_F(PedidoLigacaoCliente, ADeclinedCutConnectionClearsTheWindowAndTheStepsAfterStillRun)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->CmdLocalizarUsuario->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    // The answer is chosen at the moment the question appears, recognised by its text, because the
    // same choice also raises the connection's note.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Deseja Prosseguir"))
            r.responde(caixa::No);
    });
    escolhe(d, "9");
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_FALSE(d->isVisible());
    // The note seeded as *VER is the last box shown, so the hand-back went on after the refusal
    // had cleared the window.
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!") + "\r\n\r\nVER.");
    // Without inscriptions the waste-fee question shows without a choice.
    EXPECT_FALSE(j->cmbCobrarResiduo->isHidden());
}

TEST_F(PedidoLigacaoCliente, TheCorrespondenceButtonTakesOnlyTheCorrespondenceAddress)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->cmdLocEndCorr->click();
    EXPECT_TRUE(j->vLocEndCorr);
    escolhe(frmlocalizar_Usuario::instancia(), "7");
    // The address taken is that of the property, street 1 and number 12, and not the customer's
    // own correspondence columns. In this box the number is padded to five digits.
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->CmbEnd_Corr), 1);
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskEnd_Num_Corr), "00012");
    EXPECT_EQ(j->TxtEnd_Compl_corr->text(), "CASA 2");
    EXPECT_TRUE(j->TxtCod_Ligacao->text().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // The starred note of connection 7 is not shown on this path. If a box does appear, its text
    // is printed with the failure.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
}

TEST_F(PedidoLigacaoCliente, TheRequestSearchClearsTheWindowFirst)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->TxtNome_requerente->setText("MARIA");
    j->CmdLocalizar->click();
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_TRUE(j->vLocalizarPreparado);
    ASSERT_TRUE(frmlocalizar_Requerente::carregado());
    // The request search is opened with a small f in the key, unlike the customer search, and the
    // comparison is case-sensitive.
    EXPECT_EQ(frmlocalizar_Requerente::instancia()->Tipo_Localizar, "frmPedidoLigacao");
}

TEST_F(PedidoLigacaoCliente, StreetsArePlacedByModeAndAnUnknownCodeChangesNothing)
{
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    // The first argument is the street code and the second the mode, which decides the box. Mode 6
    // fills the right-hand-side street box and returns its line, 95 characters long with the code
    // as the last four digits.
    const QString linha = j->Busca_Logradouro(2, 6);
    EXPECT_EQ(linha.size(), 95);
    EXPECT_TRUE(linha.endsWith("0002"));
    // An empty result does not mean an unknown street: mode 3 returns it for street 2, which mode
    // 6 has just found.
    EXPECT_EQ(j->Busca_Logradouro(2, 3), "");
    EXPECT_EQ(j->Cmbend_servico_lado_direito->currentText(), linha);
    EXPECT_EQ(j->Busca_Logradouro(77, 3), "");
    EXPECT_EQ(j->Busca_Logradouro(1, 7), "");
    EXPECT_EQ(j->Cmbend_servico_lado_direito->currentText(), linha);
    EXPECT_EQ(j->Busca_Logradouro(0, 6), "");
}

TEST_F(PedidoLigacaoCliente, TheServiceNumberNeedsAStreetAndLooksUpReservoirAndMacro)
{
    db::Connection &c = contas();
    for (int res : {1, 2})
        insere(c, "Reservatorio", {{"reservatorio", res}});
    // Both kinds of reference keep their code in the column Reservatorio: the tipo 0 row gives the
    // reservoir, 5 shown as 00005, and the tipo 1 row the macro, 9 shown as 009.
    insere(c, "LogradouroRef", {{"tipo", 0}, {"cod_logradouro", 1}, {"NumImo_Inic", 1}, {"NumImo_Final", 10},
                                {"NumIrregular", "S"}, {"Reservatorio", 5}});
    insere(c, "LogradouroRef", {{"tipo", 1}, {"cod_logradouro", 1}, {"NumImo_Inic", 1}, {"NumImo_Final", 10},
                                {"NumIrregular", "N"}, {"Reservatorio", 9}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->vUsaReservatorio);
    j->Mskend_num_servico->setText("10");
    // SaiDoCampo runs the field's leave handling directly, without moving the focus. With no
    // service street chosen, the number is refused and also erased.
    j->SaiDoCampo(j->Mskend_num_servico);
    EXPECT_EQ(r.ultima().texto, u8("É necessário informar o endereço do serviço...!"));
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskend_num_servico), "");

    r.limpa();
    j->Busca_Logradouro(1, 2);
    j->Mskend_num_servico->setText("10");
    j->SaiDoCampo(j->Mskend_num_servico);
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskreservatorio), "00005");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskMacro), "009");
    // Only the reservoir row is marked irregular, hence a single warning, and the warning does not
    // stop the codes from being filled in.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(u8("numeração irregular")));

    r.limpa();
    // Number 11 lies just past the limit of 10 in both ranges. The codes found for number 10 must
    // be cleared, or the request would keep a reservoir and a macro that belong to another
    // address.
    j->Mskend_num_servico->setText("11");
    j->SaiDoCampo(j->Mskend_num_servico);
    EXPECT_EQ(r.textos(), (QStringList{u8("A referência do reservatório não foi encontrada. Indique manualmente o "
                                         "reservatório."),
                                      u8("A referência da macro não foi encontrada. Indique manualmente a macro.")}));
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->Mskreservatorio), "");
    EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskMacro), "");
}

TEST_F(PedidoLigacaoCliente, TheRequesterStreetGoesToTheServiceStreetOnlyWithTheSetting)
{
    // A fresh installation holds the switch on, as the upgrade leaves it.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 15, u8("NÃO"));
    caixa::Roteiro r;
    // The window is opened after the setting is written, so it starts with the street copy off;
    // the test switches it on through vCopiaEndRequerente.
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->Busca_Logradouro(1, 1);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(j->Cmbend_servico->currentIndex(), -1);
    j->vCopiaEndRequerente = true;
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->Cmbend_servico), 1);
    EXPECT_EQ(r.quantas(), 0);
    // The service box now holds street 1 and the requester gets street 2. Filling an empty box
    // needed no question, but replacing a street does: No keeps 1 and Yes brings 2.
    j->Busca_Logradouro(2, 1);
    r.responde(caixa::No);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->Cmbend_servico), 1);
    r.responde(caixa::Yes);
    j->SaiDoCampo(j->CmbEnd_requerente);
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->Cmbend_servico), 2);
}

TEST_F(PedidoLigacaoCliente, HavingAConnectionOffersItsInscriptions)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    ASSERT_FALSE(j->CmbInscricaoCad->isHidden());
    j->CmbPossuiLigacao->setCurrentIndex(j->CmbPossuiLigacao->findText("SIM"));
    j->TxtCod_Ligacao->setText("7");
    r.responde(caixa::No);
    j->SaiDoCampo(j->CmbPossuiLigacao);
    EXPECT_EQ(r.ultima().texto, u8("Deseja utilizar a inscrição cadastral do usuário?"));
    EXPECT_EQ(j->CmbInscricaoCad->count(), 0);
    r.responde(caixa::Yes);
    // Yes fills the list and also the shared estado().vArrayInscricao, where index 1 of the first
    // row is the inscription.
    j->SaiDoCampo(j->CmbPossuiLigacao);
    EXPECT_EQ(j->CmbInscricaoCad->currentText(), "01.001");
    EXPECT_EQ(estado().vArrayInscricao[0][1], "01.001");
    // A code that is no number is not looked up.
    j->CmbInscricaoCad->clear();
    j->TxtCod_Ligacao->setText("7 OR 1=1");
    r.limpa();
    j->SaiDoCampo(j->CmbPossuiLigacao);
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(PedidoLigacaoCliente, TheMacroListTakesRegisteredMacroMetersOnceAndRemovesTheTopmostSelected)
{
    db::Connection &c = contas();
    usuario(123, {{"dv_ligacao", 4}, {"nome", " condominio sol "}});
    usuario(125, {{"dv_ligacao", 1}, {"nome", "PREDIO LUA"}});
    usuario(124, {{"dv_ligacao", 0}, {"nome", "COMUM"}});
    // A row in Usuario_macro is what makes a connection a macro meter. Connection 124 exists as a
    // customer without one, so it can be refused for that reason alone.
    for (int m : {123, 125})
        insere(c, "Usuario_macro", {{"Cod_ligacao_macro", m}, {"Cod_ligacao", 0}});
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    j->cmdAddRemoveMacros_0->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmPedidoLigacaoMacro");
    escolhe(d, "123");
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(j->LstLigacoesMacro->count(), 1);
    EXPECT_EQ(j->LstLigacoesMacro->item(0)->text(), "00123-4 | CONDOMINIO SOL" + QString(100, ' '));
    j->inserirLigacaoMacroList(123);
    EXPECT_EQ(r.ultima().texto, u8("Ligação já incluída!"));
    r.limpa();
    j->inserirLigacaoMacroList(124);
    EXPECT_EQ(r.ultima().texto, u8("Esta ligação não está cadastrada como Ligação macro.\nNão será possível adicioná-la."));
    EXPECT_EQ(r.beeps(), 2);
    // No customer has code 999, and it is passed over without a message: the count stays at the
    // one from connection 124.
    j->inserirLigacaoMacroList(999);
    EXPECT_EQ(r.quantas(), 1);
    j->inserirLigacaoMacroList(125);
    ASSERT_EQ(j->LstLigacoesMacro->count(), 2);

    j->LstLigacoesMacro->setCurrentRow(0);
    j->LstLigacoesMacro_DblClick();
    EXPECT_EQ(r.ultima().texto, "00123-4 | CONDOMINIO SOL");
    // With both lines selected, one click removes just the upper one, 123, and leaves 125.
    j->LstLigacoesMacro->item(0)->setSelected(true);
    j->LstLigacoesMacro->item(1)->setSelected(true);
    j->cmdAddRemoveMacros_1->click();
    ASSERT_EQ(j->LstLigacoesMacro->count(), 1);
    EXPECT_TRUE(j->LstLigacoesMacro->item(0)->text().startsWith("00125-1"));

    j->cmbLigacaoMacro->setCurrentIndex(j->cmbLigacaoMacro->findText("SIM"));
    // The list is emptied and locked when the box is left with SIM chosen, so the test runs the
    // leave handling after setting the index.
    j->SaiDoCampo(j->cmbLigacaoMacro);
    EXPECT_EQ(j->LstLigacoesMacro->count(), 0);
    EXPECT_FALSE(j->LstLigacoesMacro->isEnabled());
    EXPECT_FALSE(j->cmdAddRemoveMacros_0->isEnabled());
    j->cmbLigacaoMacro->setCurrentIndex(j->cmbLigacaoMacro->findText(u8("NÃO")));
    j->SaiDoCampo(j->cmbLigacaoMacro);
    EXPECT_TRUE(j->LstLigacoesMacro->isEnabled());
    EXPECT_TRUE(j->cmdAddRemoveMacros_1->isEnabled());
}

// The hand-backs to windows that land later, against a test widget carrying
// their control names.
class RetornoOutrasJanelas : public PedidoLigacaoCliente {
protected:
    void SetUp() override
    {
        PedidoLigacaoCliente::SetUp();
        janela = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(janela.get());
        // The hand-back looks boxes up by these object names, so spelling and case matter:
        // mskTelefone starts with a small letter where MskSequencia does not.
        for (const char *nome : {"TxtCod_Ligacao", "TxtNome_requerente", "mskTelefone", "TxtDoc_RG", "MskDoc_CIC",
                                 "MskDoc_CNPJ", "MskEnd_num_requerente", "Mskend_num_servico", "Txtend_compl_requerente",
                                 "Txtend_compl_servico", "Txtquadrante_zona", "Msksub_quadrante_rota", "MskSequencia",
                                 "txtEmailRequerente", "mskCelRequerente", "MskCodLigacao", "TxtCodLig", "TxtProp",
                                 "MskCod_Ligacao"}) {
            auto *c = new QLineEdit(janela.get());
            c->setObjectName(nome);
            l->addWidget(c);
        }
        // With a mask, text() includes the fixed characters: ten digits read as (11)9999-8888, and
        // an untouched box reads ()- instead of an empty string.
        janela->findChild<QLineEdit *>("mskTelefone")->setInputMask("(99)9999-9999;_");
        possui = new QComboBox(janela.get());
        possui->setObjectName("CmbPossuiLigacao");
        possui->addItems({"SIM", u8("NÃO")});
        // Starts on NÃO, so that a later SIM can only come from the hand-back.
        possui->setCurrentIndex(1);
        auto *chk = new QCheckBox(janela.get());
        chk->setObjectName("ChkMapaCadastral");
        auto *botao = new QPushButton(janela.get());
        botao->setObjectName("CmdLocalizarUsuario");
        for (QWidget *w : {static_cast<QWidget *>(possui), static_cast<QWidget *>(chk), static_cast<QWidget *>(botao)})
            l->addWidget(w);
        janela->show();
        // The street lookup is replaced by a recorder that notes code and mode as "1/5" and
        // returns no line, so the tests check the calls and their order, not a filled box.
        i.Busca_Logradouro = [this](qint64 codigo, int modo) {
            ruas << QString("%1/%2").arg(codigo).arg(modo);
            return QString();
        };
        i.Limpar_Variaveis = [this](int, int) { ++limpezas; };
        i.ApagaPrazosCorte = [this] { ++prazosApagados; };
        i.vCodLigRpt = [this](const QString &c) { codLigRpt = c; };
    }
    void TearDown() override
    {
        // Deleting the widget deletes its children too, so possui must not be used after this.
        janela.reset();
        PedidoLigacaoCliente::TearDown();
    }
    // The name must be one of those created in SetUp; findChild returns null for any other and the
    // call would crash.
    QString texto(const char *nome) { return janela->findChild<QLineEdit *>(nome)->text(); }
    // Registers where the answer goes, then opens the search with its key. destino and chave must
    // belong to the same window. The widget is handed over as a function, so it is asked for when
    // needed instead of being kept as a pointer.
    frmlocalizar_Usuario *abreBusca(requests::Destino destino, const char *chave)
    {
        requests::RegistraRetornoUsuario(destino, [this] { return janela.get(); }, i);
        frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
        d->Abre(chave);
        return d;
    }
    std::unique_ptr<QWidget> janela;
    QComboBox *possui = nullptr;
    requests::InterfaceRetorno i;
    QStringList ruas;
    QString codLigRpt;
    int limpezas = 0, prazosApagados = 0;
};

TEST_F(RetornoOutrasJanelas, TheMiscellaneousRequestTakesTheCustomerAndATitlingLeavesTheSearchOpen)
{
    caixa::Roteiro r;
    janela->findChild<QLineEdit *>("TxtNome_requerente")->setText("OUTRO NOME");
    janela->findChild<QLineEdit *>("mskTelefone")->setText("1199998888");
    frmlocalizar_Usuario *d = abreBusca(requests::Destino::Diversos, "FrmRequerimentosDiversos");
    escolhe(d, "8");
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(texto("TxtCod_Ligacao").isEmpty());
    escolhe(d, "7");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(texto("TxtCod_Ligacao"), "00007");
    EXPECT_EQ(possui->currentText(), "SIM");
    // Here the register's name replaces a different one already typed, unlike the owner's name in
    // the connection-request window. The typed telephone is still kept.
    EXPECT_EQ(texto("TxtNome_requerente"), u8("José d'Ávila"));
    EXPECT_EQ(texto("mskTelefone"), "(11)9999-8888");
    EXPECT_EQ(texto("MskDoc_CIC"), "");
    EXPECT_EQ(texto("Mskend_num_servico"), "12");
    EXPECT_EQ(texto("MskSequencia"), "0015");
    EXPECT_TRUE(janela->findChild<QCheckBox *>("ChkMapaCadastral")->isChecked());
    // Street 1 is looked up three times, in modes 5, 1 and 2, and the order is part of the check.
    EXPECT_EQ(ruas, (QStringList{"1/5", "1/1", "1/2"}));
    EXPECT_EQ(limpezas, 0);
    EXPECT_EQ(r.ultima().texto, u8("Atenção...!") + "\r\n\r\nCAO BRAVO.");
}

TEST_F(RetornoOutrasJanelas, EachOtherWindowGetsItsOwnFormOfTheCode)
{
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Deseja Prosseguir"))
            r.responde(caixa::No);
    });
    frmlocalizar_Usuario *d = abreBusca(requests::Destino::Revelia, "FrmOS_Revelia");
    escolhe(d, "9");
    // The code is delivered even though the cut connection was declined; the refusal shows in the
    // box staying on NÃO and in the one call that clears the variables.
    EXPECT_EQ(codLigRpt, "00009-2");
    EXPECT_EQ(possui->currentText(), u8("NÃO"));
    EXPECT_EQ(limpezas, 1); // the cut connection declined

    d = abreBusca(requests::Destino::ListagemCorresp, "FrmLstMonitoraCorresp");
    escolhe(d, "7");
    EXPECT_EQ(texto("MskCodLigacao"), "00007-4");
    d = abreBusca(requests::Destino::AddRequerente, "FrmAddRequerente");
    escolhe(d, "7");
    EXPECT_EQ(texto("TxtCodLig"), "7");
    EXPECT_EQ(texto("TxtProp"), "ANA PROPRIA");
    d = abreBusca(requests::Destino::MonitoraApp, "frmMonitoraCorrespondencia_APP");
    escolhe(d, "7");
    // The form differs by destination: 00007-4 with a hyphen, a bare 7, and here number and check
    // digit run together. This destination also leaves the search open.
    EXPECT_EQ(texto("MskCod_Ligacao"), "000074");
    EXPECT_TRUE(d->isVisible());

    // Nothing found: the registration change still erases the cut-off
    // terms; the additional-requester pop-up writes nothing.
    janela->findChild<QLineEdit *>("TxtProp")->clear();
    // Puts the search in the state of a lookup without a result. TxtProp was emptied just before
    // because the earlier choice left ANA PROPRIA in it, which would hide whether anything is
    // written now.
    d->vSelecaoValida = false;
    d->rsUsuario.reset();
    requests::RetornaUsuario(requests::Destino::AlteracaoCadastral, janela.get(), *d, i);
    EXPECT_EQ(prazosApagados, 1);
    requests::RetornaUsuario(requests::Destino::AddRequerente, janela.get(), *d, i);
    EXPECT_TRUE(texto("TxtProp").isEmpty());
}

TEST_F(RetornoOutrasJanelas, TheRegistrationChangeKeepsEveryRequesterBoxThatHoldsText)
{
    caixa::Roteiro r;
    janela->findChild<QLineEdit *>("TxtNome_requerente")->setText("DIGITADO");
    janela->findChild<QLineEdit *>("txtEmailRequerente")->setText("outro@x.com");
    frmlocalizar_Usuario *d = abreBusca(requests::Destino::AlteracaoCadastral, "FrmAlteracaoCadastral_Integ");
    escolhe(d, "7");
    EXPECT_EQ(texto("TxtCod_Ligacao"), "00007");
    EXPECT_EQ(texto("TxtNome_requerente"), "DIGITADO");
    EXPECT_EQ(texto("txtEmailRequerente"), "outro@x.com");
    // The telephone was not typed, so the register's number goes in. Its mask makes the untouched
    // box read ()-, which has to count as empty for this to work.
    EXPECT_EQ(texto("mskTelefone"), "(11)3333-4444");
    // The cut-off terms are erased once when a customer is found as well, not only when the search
    // comes back with nothing.
    EXPECT_EQ(prazosApagados, 1);
    EXPECT_FALSE(d->isVisible());
}
