/*
 * Drives the FrmOs_Revelia window against the two test databases, from one budget line up to a
 * whole order saved, printed and queued. The fixtures build on each other: ReveliaOrc seeds
 * services and opens the window, ReveliaGravacao adds a stored request for the write groups of
 * Atualiza_campos to update, and ReveliaInsercao removes it and resets the counters so that the
 * button saves new orders. Message boxes go through a caixa::Roteiro, which records their texts
 * and takes the queued answers, so answers are queued before the step that asks. Field checks are
 * reached by calling SaiDoCampo, and database results are read back through req() and contas().
 * Registered actions and installed callbacks are shared by the whole process and are withdrawn
 * after use.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/mensagens.h"
#include "common/pontes_os.h"
#include "orders/direct/consulta_revelia.h"
#include "orders/direct/revelia.h"
#include "orders/direct/frmos_revelia.h"
#include "orders/direct/gravacao_revelia.h"
#include "orders/direct/orcamento_revelia.h"
#include "orders/registra.h"
#include "requests/common/precos.h"
#include "requests/misc/frmaddrequerente.h"
#include "requests/registra.h"
#include "harness/textos.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

using namespace rq;
using namespace rqtest;

namespace {

// Reads the expected amounts with the same type the window calculates in, so comparisons are exact
// decimals and not doubles. The result is unwrapped at once, so the literal must be one that
// LeValor can read.
db::Dinheiro dinRO(const char *t)
{
    return requests::LeValor(u8(t)).value();
}

} // namespace

// Base fixture for the tests of the window. It owns the MDI area the window opens in, seeds one
// service of each kind the budget list treats differently, and offers helpers that act on the
// window by service code or by visible text, so that the tests do not depend on row positions.
class ReveliaOrc : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the statements below already write through contas()
        // and req().
        RegrasTeste::SetUp();
        estado().TimeOut_Telas = 0;
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        // The area is announced before a test opens the window and withdrawn in TearDown before it
        // is destroyed, so the global pointer does not outlive the object.
        defineAreaMdi(area.get());
        requests::Registra();
        orders::Registra();
        // The tests that save under this 202311 setting expect the new request in the following
        // month, 202312.
        controle("202311", "202311");
        // Route type 1 is the starting point; it decides how the map position is composed, and the
        // tests of the map position switch it to 2 for some cases.
        contas().exec("UPDATE Controle SET nivel_integ_sist = 0, Tipo_Rota_Leit = '1'");
        // Services 10 and 11, material 30, hour service 20, fee 40 (10 % of
        // services, 5 % of materials), a fee without percentages 41.
        servico(10, "VISITA", "S", "200");
        servico(11, u8("LIGAÇÃO"), "S", "50");
        servico(30, "TUBO", "M", "100");
        // The last argument marks the service as charged by the hour, so its quantity is read as
        // hours and minutes: 1.45 means one hour and 45 minutes.
        servico(20, "MAO DE OBRA", "S", "60", "S");
        servico(40, "TAXA ADM", "T", "0", "N", "10", "5");
        servico(41, "TAXA FIXA", "T", "7");
        // Used only to be refused: its name does not fit in a budget line.
        servico(50, "SERVICO DE NOME LONGO DEMAIS X31", "S", "1");
        // One cent above 999999.99, the highest value the refusal test sees accepted.
        servico(51, "CARO", "S", "1000000");
    }
    void TearDown() override
    {
        // Closing only schedules the windows for deletion. The posted deletions are delivered by
        // hand on the next line, so that the windows are gone before the area and the databases
        // they use.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        // Actions are registered for the whole process, and some tests register lambdas that refer
        // to their own local variables. Clearing them here keeps a later test from calling into
        // variables that no longer exist.
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    // A fixed price goes in valor and is multiplied by the quantity. The two percentages matter
    // for fees: percAgua is applied to the sum of the services and percEsgo to the sum of the
    // materials, as the fee of service 40 shows.
    void servico(int cod, const QString &nome, const char *tipo, const char *valor, const char *hora = "N",
                 const char *percAgua = "0", const char *percEsgo = "0")
    {
        insere(req(), "Servico",
               {{"cod_servico", cod}, {"nome_servico", nome}, {"tipo", tipo}, {"converte_hora", hora},
                {"vl_fixo", valor}, {"perc_agua", percAgua}, {"perc_esgo", percEsgo}});
    }
    // The defaults describe a type that charges at once or in instalments. emiteConta "N" leaves
    // "Sem cobrança" as the only charging choice. tipoOS is read in pairs of digits, so "0408"
    // switches on sections 04 and 08, and tempo is a unit letter with a number: D001 shows as "1
    // dia", H012 as "12 horas".
    void tipo(int cod, const QString &descricao, const QString &emiteConta = "S", int cobrPadrao = 1,
              const QString &tipoOS = "00", const QString &tempo = "D005")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", 3}, {"situacao", "A"}, {"Descricao", descricao},
                {"emite_protocolo", "S"}, {"emite_Conta", emiteConta}, {"Informa_Contas_e_Consumo", "N"},
                {"emite_os", "O"}, {"corte_relig", "C"}, {"emite_vistoria", "02N00"}, {"UsoObrigCodLig", "S"},
                {"TipoCobrPadrao", cobrPadrao}, {"Tipo_OS", tipoOS}, {"TempoExecucao", tempo}});
    }
    // Adds a line to the budget a type brings along. It has to be stored before the type is
    // chosen, because the list is filled at that moment.
    void preOrcamento(int tipo, int cod, const char *qtde)
    {
        insere(req(), "Pre_Orcamento",
               {{"cod_Requerimento", tipo}, {"cod_servico_e_outros", cod}, {"qtde", qtde}, {"cod_tipo_ligacao", 0}});
    }
    // Opens the window through its menu action and not by constructing it, so the registration
    // done in SetUp is exercised as well.
    FrmOs_Revelia *abre()
    {
        EXPECT_TRUE(executaAcao("mnuOsaRevelia"));
        return FrmOs_Revelia::aberta();
    }
    // A window whose charging list offers the instalment types.
    FrmOs_Revelia *abreCobrando()
    {
        tipo(5, "CONSERTO");
        FrmOs_Revelia *j = abre();
        escolheTipo(j, "CONSERTO");
        return j;
    }
    // Chooses a type the way a clerk does, by text and then by leaving the field. Type texts are
    // matched by the window and not here, so a text with other spacing or case can be passed to
    // test that matching.
    static void escolheTipo(FrmOs_Revelia *j, const QString &texto)
    {
        // A text the list lacks stands for one handed over by the web link.
        if (j->CmbTipo_OS->findText(texto) < 0)
            j->CmbTipo_OS->addItem(texto);
        j->CmbTipo_OS->setCurrentIndex(j->CmbTipo_OS->findText(texto));
        // Selecting the text is not enough: the type's switches, sections and budget are applied
        // when the field is left, so the handler is called directly and does not depend on
        // keyboard focus.
        j->SaiDoCampo(j->CmbTipo_OS);
    }
    // Adds through the window's own routine and skips the entry boxes. A digitado of zero lets the
    // window compute the value from the price; another amount becomes the value of the whole line,
    // not of one unit.
    static void inclui(FrmOs_Revelia *j, int cod, const char *qtde, const char *digitado = "0")
    {
        db::Dinheiro q = dinRO(qtde);
        j->Atualiza_Orcamento(u8("Inclusão"), cod, q, {}, true, dinRO(digitado));
    }
    // Finds the row by the code read back from its text, since the list sorts its lines and
    // positions shift. A code that is not listed leaves the current row as it was, so callers pass
    // only codes they have included.
    static void remove(FrmOs_Revelia *j, int cod)
    {
        for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
            if (revelia::LeLinha(j->LstServicos_e_Materiais->item(i)->text()).codigo == cod)
                j->LstServicos_e_Materiais->setCurrentRow(i);
        j->CmdRemover_orcamento->click();
    }
    // Returns the first line with that code, which is enough because repeated inclusions are
    // merged into one line. When there is none an empty line comes back, and the caller's
    // comparison fails with a readable message.
    static revelia::LinhaRevelia linha(FrmOs_Revelia *j, int cod)
    {
        for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i) {
            const revelia::LinhaRevelia l = revelia::LeLinha(j->LstServicos_e_Materiais->item(i)->text());
            if (l.codigo == cod)
                return l;
        }
        return {};
    }
    // Chooses by text because the entries offered vary with the type, so a charging code is not a
    // dependable index. The change of index runs the window's handler, including its warning.
    static void cobranca(FrmOs_Revelia *j, int codigo)
    {
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(revelia_texto(codigo)));
    }
    // The charging code is used directly as the index into the texts and has to lie between 0 and
    // 3.
    static QString revelia_texto(int codigo)
    {
        const char *t[] = {"Sem cobrança", "Cobrança imediata/parcelada", "Cobrança imediata e OS parcelada",
                           "Cobrança efetuada no Ruvado v Eroriza"};
        return u8(t[codigo]);
    }
    // Parent of the windows under test; it is released only after they have been closed and the
    // global pointer to it has been cleared.
    std::unique_ptr<QMdiArea> area;
};

// ---- the budget list ----

TEST_F(ReveliaOrc, BudgetLinesMergeReckonFeesAndKeepTheirOrder)
{
    // Created before the window so that a box raised while opening or choosing the type is
    // recorded too.
    caixa::Roteiro r;
    FrmOs_Revelia *j = abreCobrando();
    inclui(j, 20, "1.45");
    inclui(j, 20, "0.30");
    // Quantities of an hour service are added as time: 1h45 plus 0h30 is 2h15, written 2.15. A
    // decimal sum would give 1.75.
    const revelia::LinhaRevelia hora = linha(j, 20);
    EXPECT_TRUE(hora.hora);
    EXPECT_EQ(hora.qtde, dinRO("2.15"));
    // 60 × 2 + 60 / 60 × 15.
    EXPECT_EQ(hora.valor, dinRO("135"));
    // The line is text of fixed width that LeLinha takes apart again, so the columns are part of
    // the contract: the quantity takes 9 characters from position 34, the value 10 from position
    // 43, and the last four hold the code with leading zeros.
    const QString texto = j->LstServicos_e_Materiais->item(0)->text();
    EXPECT_EQ(texto.size(), revelia::kLarguraLinhaRevelia);
    EXPECT_EQ(texto.mid(34, 9), u8("    02:15"));
    EXPECT_EQ(texto.mid(43, 10), u8("    135,00"));
    EXPECT_EQ(texto.right(4), "0020");
    remove(j, 20);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);

    // Fee of 10 % of 200,00 and 5 % of 100,00; then without the material.
    inclui(j, 40, "1");
    // The percentage fee is already in the list when the service and the material arrive, so its
    // value has to be worked out again at each inclusion and not only when the fee itself is
    // added.
    inclui(j, 10, "1");
    inclui(j, 30, "1");
    inclui(j, 41, "2");
    QStringList tipos;
    for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
        tipos << j->LstServicos_e_Materiais->item(i)->text().left(1);
    // Inclusion order was T, S, M, T. The list keeps materials first, then services, then fees.
    EXPECT_EQ(tipos.join(""), "MSTT");
    EXPECT_EQ(linha(j, 40).valor, dinRO("25"));
    EXPECT_EQ(linha(j, 41).valor, dinRO("14"));
    // 100 of material, 200 of service, 25 of percentage fee and 2 × 7 of fixed fee make 339.
    // Without the material the fee falls to 20 and the total to 200 + 20 + 14 = 234.
    EXPECT_EQ(j->TxtValor->text(), "339,00");
    remove(j, 30);
    EXPECT_EQ(linha(j, 40).valor, dinRO("20"));
    EXPECT_EQ(j->TxtValor->text(), "234,00");
    // Nothing selected, then a typed value replacing the computed one.
    j->LstServicos_e_Materiais->clearSelection();
    // Clearing the selection leaves Qt's current row in place, so the row is also set to -1;
    // otherwise the button could still find a line to remove.
    j->LstServicos_e_Materiais->setCurrentRow(-1);
    r.limpa();
    j->CmdRemover_orcamento->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Nenhum serviço ou material selecionado. Verifique...!")});
    // Two units at 50 would give 100; the typed 33.5 is taken as the value of the whole line.
    inclui(j, 11, "2", "33.5");
    EXPECT_EQ(linha(j, 11).valor, dinRO("33.5"));
    EXPECT_EQ(linha(j, 11).nome, u8("LIGAÇÃO"));
}

// A budget line has fixed columns, so a name, quantity or value too wide for them must be turned
// down before the list changes. Each refusal shows exactly one box and leaves the single line of
// 200,00.
TEST_F(ReveliaOrc, WhatALineCannotHoldIsRefusedAndTheListKept)
{
    struct Caso {
        int cod;
        const char *qtde;
    };
    // A 31-character name, 100.000 units, 100 hours, a value of a million.
    const Caso casos[] = {{50, "1"}, {10, "100000"}, {20, "100.00"}, {51, "1"}};
    caixa::Roteiro r;
    FrmOs_Revelia *j = abreCobrando();
    inclui(j, 10, "1");
    // The second case adds to service 10, which is already in the list, so it also covers a merge
    // whose result would not fit: the old line and its total must survive.
    for (const Caso &c : casos) {
        r.limpa();
        inclui(j, c.cod, c.qtde);
        EXPECT_EQ(r.quantas(), 1) << c.cod;
        EXPECT_EQ(j->LstServicos_e_Materiais->count(), 1) << c.cod;
        EXPECT_EQ(j->TxtValor->text(), "200,00") << c.cod;
    }
    // The widest values that fit.
    r.limpa();
    inclui(j, 11, "99999.99", "999999.99");
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linha(j, 11).qtde, dinRO("99999.99"));
    // 99 hours and 59 minutes is the last quantity before the refused 100.00, since the digits
    // after the point are minutes.
    inclui(j, 20, "99.59");
    EXPECT_EQ(linha(j, 20).qtde, dinRO("99.59"));
}

// ---- instalments ----

TEST_F(ReveliaOrc, InstalmentsFollowTheChargingTypeAndTheBoxes)
{
    // One window is carried through the whole test, so each block starts from the values the block
    // before it left in the boxes.
    caixa::Roteiro r;
    FrmOs_Revelia *j = abreCobrando();
    // The amounts below hold only for charging type 1, which the type chosen by abreCobrando sets
    // as its default.
    ASSERT_EQ(j->CmbTipo_Cobranca->currentText(), revelia_texto(1));
    // An empty list.
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    EXPECT_EQ(j->TxtValorEntrada->text(), "0,00");
    EXPECT_EQ(j->TxtParcelas->text(), "001");

    inclui(j, 30, "3"); // 300,00
    j->TxtParcelas->setText("3");
    // Leaving the count pads it to three digits and divides the total again: 300 over 3 gives an
    // entry of 100 and instalments of 100.
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "003");
    EXPECT_EQ(j->TxtValorEntrada->text(), "100,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "100,00");
    j->TxtValorEntrada->setText("120,00");
    // A typed entry is taken off first and the rest spread over the remaining instalments: (300 -
    // 120) / 2 = 90.
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_EQ(j->TxtVr_parcelas->text(), "90,00");
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();

    // Refused entries.
    struct Recusa {
        const char *entrada, *texto;
    };
    const Recusa recusas[] = {
        {"abc", "Valor inválido. Verifique!"},
        {"0", "Valor da entrada não pode ser menor/igual a zero. Verifique...!"},
        {"300,01", "Valor da entrada maior que o valor total. Verifique...!"},
        {"300,00", "Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao valor "
                   "total. Verifique...!"}};
    // The total is still 300 with 3 instalments. One cent above it is too much, and exactly 300
    // leaves nothing to spread over the other two. A refused text is cleared, so the amount cannot
    // stay in the box by mistake.
    for (const Recusa &c : recusas) {
        r.limpa();
        j->TxtValorEntrada->setText(c.entrada);
        j->SaiDoCampo(j->TxtValorEntrada);
        EXPECT_EQ(r.textos(), QStringList{u8(c.texto)}) << c.entrada;
        EXPECT_EQ(j->TxtValorEntrada->text(), "") << c.entrada;
    }
    r.limpa();
    // The last refusal left the box empty, so leaving it once more reaches the check for an empty
    // entry.
    j->SaiDoCampo(j->TxtValorEntrada);
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção!\r\rO valor de entrada não pode ser vazio. Verifique...!")});

    // Discounts: 95 leaves 5 %; 96 and text are refused and reckon nothing.
    struct Desconto {
        const char *texto, *fica, *aPagar;
        int caixas;
    };
    const Desconto descontos[] = {
        {"95", "95,00", "15,00", 0}, {"96", "0,00", "15,00", 1}, {"x", "0,00", "15,00", 0}, {"", "0,00", "300,00", 0}};
    // The order of the rows matters. 95 brings the amount down to 300 × 5 % = 15, and the next two
    // rows expect that 15,00 to remain, which shows that a rejected discount resets its own box
    // without a new calculation. The empty text counts as no discount and brings back 300.
    for (const Desconto &c : descontos) {
        r.limpa();
        j->Txtdesconto->setText(c.texto);
        j->SaiDoCampo(j->Txtdesconto);
        EXPECT_EQ(j->Txtdesconto->text(), c.fica) << c.texto;
        EXPECT_EQ(j->TxtValor_a_pagar->text(), c.aPagar) << c.texto;
        EXPECT_EQ(r.quantas(), c.caixas) << c.texto;
        if (c.caixas) {
            EXPECT_EQ(r.ultima().texto, u8("Percentual inválido!"));
        }
    }

    // 0 instalments: the question; Yes puts everything in the first.
    r.limpa();
    // The answer is queued first, because leaving the box with 0 asks its question at once.
    r.responde(caixa::Yes);
    j->TxtParcelas->setText("0");
    j->SaiDoCampo(j->TxtParcelas);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam "
                                   "canceladas. Deseja prosseguir?"));
    EXPECT_EQ(j->TxtParcelas->text(), "000");
    EXPECT_EQ(j->TxtValorEntrada->text(), "300,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "0,00");
    // The box still shows 000, so leaving it again repeats the question; this time No puts the
    // count back to one instalment.
    r.responde(caixa::No);
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    // Negative, unreadable and empty counts all fall back to a single instalment.
    for (const char *t : {"-4", "abc", ""}) {
        j->TxtParcelas->setText(t);
        j->SaiDoCampo(j->TxtParcelas);
        EXPECT_EQ(j->TxtParcelas->text(), "001") << t;
    }

    // The arrows; the entry is free only when there is not one instalment.
    j->SpbParcelas->stepUp();
    // Two steps up from 001 give 003. The arrows recalculate as typing does and free the entry
    // box, which is locked while there is one instalment.
    j->SpbParcelas->stepUp();
    EXPECT_EQ(j->TxtParcelas->text(), "003");
    EXPECT_TRUE(j->TxtValorEntrada->isEnabled());
    j->SpbParcelas->stepDown();
    j->SpbParcelas->stepDown();
    // The third step down has to stop at 001: the arrows do not reach the 0 that would ask about
    // cancelling accounts.
    j->SpbParcelas->stepDown();
    EXPECT_EQ(j->TxtParcelas->text(), "001");
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());

    // A percentage of the amount as first instalment.
    j->SpbParcelas->stepUp();
    r.limpa();
    // The percentage is asked in a text box, whose answer is queued here. With two instalments, 40
    // % of 300 gives an entry of 120 and leaves 180 for the single one after it.
    r.respondeTexto("40");
    j->cmdPercentualEntrada->click();
    EXPECT_EQ(j->TxtValorEntrada->text(), "120,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "180,00");
}

// Checks the same division twice, first in the calculation alone and then on the screen. The
// result keeps 33.3333 while the boxes show 33,33, so an amount read back from a box has lost two
// decimals.
TEST_F(ReveliaOrc, AThirdOfAHundredKeepsFourDecimalsAndShowsTwo)
{
    revelia::EntradaCalculo e;
    e.total = dinRO("100");
    e.tipoCobranca = u8("Cobrança imediata/parcelada");
    e.parcelas = "3";
    const revelia::Calculo c = revelia::Calcula_Parcelas(e);
    EXPECT_EQ(c.entrada, dinRO("33.3333"));
    EXPECT_EQ(c.vrParcelas, dinRO("33.3333"));

    caixa::Roteiro r;
    FrmOs_Revelia *j = abreCobrando();
    inclui(j, 30, "1");
    j->TxtParcelas->setText("3");
    j->SaiDoCampo(j->TxtParcelas);
    EXPECT_EQ(j->TxtValorEntrada->text(), "33,33");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "33,33");
}

TEST_F(ReveliaOrc, ChargingChoicesSetTheEntryAndWarnOfChargedLines)
{
    caixa::Roteiro r;
    FrmOs_Revelia *j = abreCobrando();
    inclui(j, 30, "2");
    // With this charging type the customer pays the whole amount at the start, so the entry is set
    // to 200,00, nothing remains for instalments, and both ways of changing the entry are locked.
    cobranca(j, 2);
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    EXPECT_FALSE(j->cmdPercentualEntrada->isEnabled());
    EXPECT_EQ(j->TxtValorEntrada->text(), "200,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "0,00");
    r.limpa();
    // The warning does not undo the choice: index 0 stays selected although the list still has a
    // charged line, and the button makes its own check later.
    cobranca(j, 0);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Atenção! Existem serviços com cobrança lançados para este requerimento.\r\n"
                                   "Para não emitir cobrança, remova os serviços listados na aba Orçamento e marque "
                                   "novamente esta opção."));
    EXPECT_EQ(j->CmbTipo_Cobranca->currentIndex(), 0);
    EXPECT_TRUE(j->TxtValorEntrada->isEnabled());

    // "Sem cobrança" the only entry: one warning, no loop.
    tipo(6, "VISTORIA GRATIS", "N", 0);
    // A type that issues no account but brings a charged line in its budget. The only entry of the
    // charging list is then the one that warns, so a handler that tried to move away from it would
    // raise the warning again and again.
    preOrcamento(6, 30, "1");
    r.limpa();
    escolheTipo(j, "VISTORIA GRATIS");
    EXPECT_EQ(j->CmbTipo_Cobranca->count(), 1);
    EXPECT_EQ(r.quantas(), 1);
    // The line stays worth 100 in the list, but without charging both totals are zero.
    EXPECT_EQ(j->TxtValor->text(), "0,00");
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "0,00");
}

// ---- the type ----

TEST_F(ReveliaOrc, ApplyingATypeCopiesItsSwitchesSheetsAndBudget)
{
    // The section text is cut into pairs: 04, 08, 25, 13 and 99. The test expects the sections of
    // the first four on and those of unlisted numbers off.
    tipo(7, "TROCA DE RAMAL", "S", 2, "0408251399", "D001");
    preOrcamento(7, 10, "1");
    preOrcamento(7, 30, "2");
    tipo(8, "CORTE", "N", 1, "00", "H012");
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    // The text differs from the stored description in case and in surrounding spaces, and must
    // still find type 7.
    escolheTipo(j, "  troca de ramal ");
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->Cod_requerimento, 7);
    EXPECT_EQ(j->emite_protocolo, "S");
    EXPECT_EQ(j->emite_os, "O");
    EXPECT_EQ(j->corte_relig, "C");
    EXPECT_EQ(j->emite_vistoria, "02N00");
    EXPECT_EQ(j->UsoObrigCodLig, "S");
    EXPECT_EQ(j->TxtTempoExecucao->text(), "1 dia");
    EXPECT_TRUE(j->vSecoes.s04 && j->vSecoes.s08 && j->vSecoes.s25 && j->vSecoes.s13);
    EXPECT_FALSE(j->vSecoes.s06 || j->vSecoes.s07 || j->vSecoes.s10 || j->vSecoes.s12);
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    // One unit of service 10 and two of material 30: 200 + 2 × 100. Default charging 2 then locks
    // the entry.
    EXPECT_EQ(j->TxtValor->text(), "400,00");
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), revelia_texto(2));
    EXPECT_FALSE(j->TxtValorEntrada->isEnabled());
    // A drawn protocol number is not typed.
    EXPECT_TRUE(j->MskNum_Protocolo->isReadOnly());

    // Update mode: Yes keeps the budget; the switches follow the new type.
    j->CmdDiversos->setText("A&tualizar");
    // The caption of the button tells the window whether it is inserting or updating. In update
    // mode a change of type asks first, so the answer has to be waiting before the type is chosen.
    r.responde(caixa::Yes);
    escolheTipo(j, "CORTE");
    // The question, then the warning of the only entry, "Sem cobrança".
    ASSERT_EQ(r.quantas(), 2);
    // The order of the boxes counts: the question about the budget comes first, and only then does
    // the new type's charging list raise its warning.
    EXPECT_EQ(r.caixas()[0].texto, u8("A alteração do tipo de requerimento poderá interferir no orçamento já "
                                      "cadastrado.\r\n\r\nDeseja permanecer com o orçamento já cadastrado?"));
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    EXPECT_EQ(j->Cod_requerimento, 8);
    EXPECT_EQ(j->TxtTempoExecucao->text(), "12 horas");
    EXPECT_FALSE(j->vSecoes.s04 || j->vSecoes.s25);
    EXPECT_EQ(j->CmbTipo_Cobranca->count(), 1);
    // No rebuilds it from the new type's (empty) pre-budget.
    r.limpa();
    r.responde(caixa::No);
    // Going back to type 7 with No rebuilds its two stored lines; the next change, also with No,
    // goes to a type without any and empties the list.
    escolheTipo(j, "TROCA DE RAMAL");
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 2);
    r.responde(caixa::No);
    escolheTipo(j, "CORTE");
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);

    // An unknown text, then a stored request's missing type.
    j->CmdDiversos->setText("I&nserir");
    r.limpa();
    // The quote and the semicolon belong to the searched text. It matches no type, so the window
    // falls back to its defaults: code 0, charging type 1 and emite_os "S".
    escolheTipo(j, "NAO EXISTE'; DROP TABLE Servico; --");
    EXPECT_EQ(r.textos(), QStringList{u8("Erro na procura...!")});
    EXPECT_EQ(j->Cod_requerimento, 0);
    EXPECT_EQ(j->TipoCobrPadrao, 1);
    EXPECT_EQ(j->emite_os, "S");
    r.limpa();
    // With first argument 2 the type is looked up by the code of a stored request. An unknown code
    // returns false and is named with three digits, 97 as 097.
    EXPECT_FALSE(j->Define_TipoCobranca(2, 97));
    EXPECT_EQ(r.textos(), QStringList{u8("Tipo de requerimento 097 não encontrado. Processo interrompido...!")});
    // For a stored request the type is accepted but no charging is chosen from it: the list has no
    // current entry, and TipoCobrPadrao stays 1 although type 7 was stored with 2.
    EXPECT_TRUE(j->Define_TipoCobranca(2, 7));
    EXPECT_EQ(j->CmbTipo_Cobranca->currentIndex(), -1);
    EXPECT_EQ(j->TipoCobrPadrao, 1);
}

TEST_F(ReveliaOrc, AStoredRequestsMissingTypeStillRefreshesTheProtocolBox)
{
    caixa::Roteiro r;
    FrmOs_Revelia *j = abre();
    // The switches a former type left: the protocol number is drawn.
    j->emite_protocolo = "S";
    // The box is opened for typing on purpose, so that only the refresh done by the failed search
    // can make it read-only again.
    j->MskNum_Protocolo->setReadOnly(false);
    EXPECT_FALSE(j->Define_TipoCobranca(2, 97));
    EXPECT_EQ(r.textos(), QStringList{u8("Tipo de requerimento 097 não encontrado. Processo interrompido...!")});
    EXPECT_TRUE(j->MskNum_Protocolo->isReadOnly());
    // Without a focus policy the Tab key and the mouse pass the box by, as befits a number that
    // the clerk does not type.
    EXPECT_EQ(j->MskNum_Protocolo->focusPolicy(), Qt::NoFocus);
}

// ---- a line's shares ----

TEST_F(ReveliaOrc, ALineIsSplitByChargingDiscountEntryAndCount)
{
    // percentual is the entry as a share of the whole budget, applied here to one line. parcelado
    // is what each later instalment charges for the line and primeira what the first one does.
    struct Caso {
        int cobranca;
        const char *valor, *desconto, *percentual;
        int parcelas;
        const char *parcelado, *primeira;
    };
    // The discount is taken off before anything is divided. Charging type 1 spreads what the entry
    // leaves over the count less one. Type 3 also divides by the count less one, to two decimals.
    // Type 2 gives the whole discounted amount in both results, and without charging the line
    // stays whole with nothing in the first.
    const Caso casos[] = {
        {1, "300", "0", "40", 3, "90", "120"},          // 180 over 2
        {1, "300", "10", "40", 3, "81", "108"},         // 270: 108 first, 162 over 2
        {1, "300", "10", "0", 3, "135", "0"},           // 270 over 2
        {1, "300", "0", "100", 1, "300", "300"},        // one instalment
        {1, "300", "10", "40", 0, "0", "270"},          // none: the whole line first
        {3, "100", "0", "0", 4, "33.33", "0"},          // 100 over 3, rounded
        {2, "300", "10", "0", 3, "270", "270"},
        {0, "300", "0", "0", 3, "300", "0"},
    };
    for (const Caso &c : casos) {
        const revelia::Partes p = revelia::Define_Valor(revelia_texto(c.cobranca), dinRO(c.valor), dinRO(c.desconto),
                                                        dinRO(c.percentual), c.parcelas);
        EXPECT_EQ(p.parcelado, dinRO(c.parcelado)) << c.cobranca << " " << c.valor << " " << c.parcelas;
        EXPECT_EQ(p.primeira, dinRO(c.primeira)) << c.cobranca << " " << c.valor << " " << c.parcelas;
    }
    // 120 of 300 is 40 %. A zero total gives zero and is not divided by.
    EXPECT_EQ(revelia::PercentualEntrada(dinRO("120"), dinRO("300")), dinRO("40"));
    EXPECT_EQ(revelia::PercentualEntrada(dinRO("120"), {}), db::Dinheiro());
}

// ---- the rows a save writes ----

class ReveliaGravacao : public ReveliaOrc {
protected:
    // Together with kRef this is the key of the one stored request. The window gets both by hand
    // in preenchida, so the saves in this fixture update that row and do not create another.
    static constexpr qint32 kNum = 41;
    const QString kRef = "202312";
    // Stores what a save of an existing order meets: a street with its neighbourhood and town, a
    // customer with a note, the request, its order, and a protocol that belongs to somebody else.
    void SetUp() override
    {
        ReveliaOrc::SetUp();
        // The name is longer than what a new protocol row keeps of it, which lets the writer test
        // see the cut.
        insere(contas(), "localidade",
               {{"cod_localidade", 1}, {"Nome_Localidade", u8("SÃO JOSÉ DOS CAMPOS NORTE")}, {"cod_municipio", 1}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 12}, {"nome_logradouro", "DAS FLORES"}, {"Tipo", "RUA"}, {"cod_bairro", 1},
                {"situacao", "A"}});
        // The customer's note is expected in front of the typed remark when the request is
        // written.
        usuario(77, {{"obs_conta", "CLIENTE ANTIGO"}});
        // Setting 13 is written as "S" here, while ReveliaInsercao writes "N" over it, so the two
        // fixtures save under different values.
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 13, "S");
        tipo(7, u8("INSPEÇÃO"), "S", 1);
        // The time of 08:30:15 is there to be preserved: a save on the same date must not replace
        // it.
        insere(req(), "Requerimento",
               {{"num_requerimento", kNum}, {"data_ref_requerimento", kRef}, {"situacao", 3},
                {"tipo_requerimento", 7}, {"cod_ligacao", 0}, {"observacaoReq", " "},
                {"data_requerimento", QDateTime(QDate(2023, 12, 5), QTime(8, 30, 15))}});
        insere(req(), "OS",
               {{"num_os", 900}, {"ano_os", 2023}, {"num_requerimento", kNum}, {"data_ref_requerimento", kRef},
                {"natureza", "X"}, {"tipo", 0}});
        // Number and year match what preenchida types, so writing the protocol finds this row and
        // has to leave its sender alone.
        insere(req(), "Protocolo", {{"num_protocolo", 55}, {"ano_protocolo", 2023}, {"Remetente", "OUTRO"}});
    }
    // Fills the screen as an update would find it, without loading it from the database. Some
    // texts are chosen for their size or characters: a name of 49 characters with an apostrophe
    // and accents, and a customer note of 60 characters for a column that keeps 50.
    FrmOs_Revelia *preenchida()
    {
        FrmOs_Revelia *j = abre();
        escolheTipo(j, u8("INSPEÇÃO"));
        // The keys of the stored request and order are set directly, because the window was opened
        // empty and would otherwise have no rows to update.
        j->vNumRequerimento = kNum;
        j->vDataRefRequerimento = kRef;
        j->vNumOS = 900;
        j->vAnoOS = 2023;
        j->TxtCod_Ligacao->setText("77");
        j->TxtNome_requerente->setText(u8("JOÃO D'ÁVILA ") + QString(36, 'X'));
        // The second argument picks the side of the screen: 1 fills the requester's address, 2 the
        // address of the service.
        j->Busca_Logradouro(12, 1);
        j->Busca_Logradouro(12, 2);
        j->MskEnd_num_requerente->setText("120");
        j->MskDoc_CIC->setText("12345678909");
        j->txtObservacao->setText(u8("VAZAMENTO NA CALÇADA"));
        j->txtObs_conta_usuario->setText(QString(60, 'O'));
        j->MskData_Requerimento->setText("05/12/2023");
        j->MskNum_Protocolo->setText("55");
        // 2h45 at 60 an hour is 60 × 2 + 45 = 165; the material adds 100.
        inclui(j, 20, "2.45");
        inclui(j, 30, "1");
        return j;
    }
    // The column name is joined into the statement, so only fixed names belong here; the request
    // number is bound as a parameter.
    QVariant col(const QString &coluna)
    {
        return req().scalar("SELECT " + coluna + " FROM Requerimento WHERE num_requerimento = ?", {kNum});
    }
    // Joins the values of a row so that whole rows can be compared as text. A null column becomes
    // an empty piece and keeps its place between the separators.
    static QString textoLinhaRO(const db::Row &r)
    {
        QStringList v;
        for (int i = 0; i < r.size(); ++i)
            v << r.at(i).toString();
        return v.join("|");
    }
    // Everything a save may touch, both databases.
    QStringList retrato()
    {
        QStringList out;
        // Whole tables are read and not only the rows of kNum, so a row added or altered under
        // another key also shows up in the comparison.
        for (const char *t : {"Requerimento", "Orcamento", "Protocolo", "OS"})
            for (const db::Row &r : req().query(QString("SELECT * FROM ") + t))
                out << textoLinhaRO(r);
        for (const db::Row &r : contas().query("SELECT * FROM dadosadicionaisusuario11"))
            out << textoLinhaRO(r);
        return out;
    }
    // Writes the chosen groups in one transaction: 1 is the request with its free addresses, 2 the
    // budget, 3 the protocol, 4 the order. exclui is passed on so that stored budget lines are
    // removed before they are written.
    void grava(FrmOs_Revelia *j, std::initializer_list<int> grupos, bool exclui = false)
    {
        db::Transaction t(req());
        // Atualiza_campos returns true when it fails and leaves the reason in vFalhaGravacao. The
        // assertion leaves this helper before the commit, so a failed group keeps nothing.
        for (int g : grupos)
            ASSERT_FALSE(j->Atualiza_campos(req(), g, exclui)) << g << " " << j->vFalhaGravacao.toStdString();
        t.commit();
    }
};

TEST_F(ReveliaGravacao, TheWriterStoresTheScreenColumnByColumn)
{
    caixa::Roteiro r;
    FrmOs_Revelia *j = preenchida();
    grava(j, {1, 2, 3, 4});
    EXPECT_EQ(col("possui_ligacao").toString(), "S");
    EXPECT_EQ(col("Tipo_requerimento").toInt(), 7);
    EXPECT_EQ(col("nome_requerente").toString(), u8("JOÃO D'ÁVILA ") + QString(36, 'X'));
    EXPECT_EQ(col("end_requerente").toInt(), 12);
    EXPECT_EQ(col("end_num_requerente").toInt(), 120);
    EXPECT_EQ(col("end_servico").toInt(), 12);
    // Boxes left empty are stored as one space, neither null nor an empty text; whoever reads
    // these columns has to expect that.
    for (const char *c : {"end_compl_requerente", "telefone_celular_requerente", "EmailRequerente", "telefone",
                          "telefone_celular", "Telefone_Comercial", "doc_Rg", "Doc_CNPJ", "Email", "telefone_prop",
                          "telefone_celular_prop", "Telefone_Comercial_prop", "doc_rg_prop", "doc_cic_prop",
                          "doc_cnpj_prop", "Email_Prop", "end_compl_servico", "observacaoReq"})
        EXPECT_EQ(col(c).toString(), " ") << c;
    // The box received digits only; the column holds them with the punctuation.
    EXPECT_EQ(col("Doc_CIC").toString(), "123.456.789-09");
    // With the map box unchecked a neutral position is stored: two spaces and fourteen zeros,
    // sixteen characters like a filled one.
    EXPECT_EQ(col("mapa_cadastral").toString(), "  00000000000000");
    EXPECT_EQ(col("Observacao").toString(), u8("CLIENTE ANTIGO. VAZAMENTO NA CALÇADA"));
    EXPECT_EQ(col("Num_Protocolo").toInt(), 55);
    // Same day: the stored time stays.
    EXPECT_EQ(ParaDataHora(col("data_requerimento")), QDateTime(QDate(2023, 12, 5), QTime(8, 30, 15)));
    EXPECT_EQ(col("Tipo_Cobranca").toInt(), 1);
    EXPECT_EQ(col("parcelas").toInt(), 1);
    EXPECT_EQ(col("Obs_conta_usuario").toString(), QString(50, 'O'));
    EXPECT_EQ(col("Bloqueia_NovaVistoria").toString(), "N");
    // The budget: 02:45 kept as 2,45.
    const db::Rows orc = req().query("SELECT cod_servico_e_outros, qtde, valor, Valor_PrimeiraParc, valor_parcelado "
                                     "FROM Orcamento WHERE num_requerimento = ? AND origem = 1 "
                                     "ORDER BY cod_servico_e_outros",
                                     {kNum});
    ASSERT_EQ(orc.size(), 2);
    // The quantity keeps hours and minutes as 2.45 and is not turned into 2.75, while the value is
    // worked out from the real time. With a single instalment both shares of the line are the
    // whole 165.
    EXPECT_EQ(db::Dinheiro::deVariant(orc[0].value("qtde")), dinRO("2.45"));
    EXPECT_EQ(db::Dinheiro::deVariant(orc[0].value("valor")), dinRO("165"));
    EXPECT_EQ(db::Dinheiro::deVariant(orc[0].value("valor_parcelado")), dinRO("165"));
    EXPECT_EQ(db::Dinheiro::deVariant(orc[0].value("Valor_PrimeiraParc")), dinRO("165"));
    EXPECT_EQ(orc[1].integer("cod_servico_e_outros"), 30);
    // The protocol of that number and year was there: untouched.
    EXPECT_EQ(req().scalar("SELECT Remetente FROM Protocolo WHERE num_protocolo = 55").toString(), "OUTRO");
    // The existing protocol was neither overwritten nor stored twice.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT natureza FROM OS WHERE num_os = 900").toString(), u8("INSPEÇÃO"));

    // A second save: the note stays once, a budget line already stored is
    // not rewritten unless deleted first, a new date takes the time of day.
    j->MskData_Requerimento->setText("06/12/2023");
    // Merges into the material line, which now has two units worth 200 on the screen while the
    // table still holds 100.
    inclui(j, 30, "1");
    j->TxtNatureza->setText("TROCA");
    // Number 56 is not stored yet, so this time group 3 has to add a row.
    j->MskNum_Protocolo->setText("56");
    grava(j, {1, 2, 3, 4});
    EXPECT_EQ(col("Observacao").toString(), u8("CLIENTE ANTIGO. VAZAMENTO NA CALÇADA"));
    EXPECT_EQ(ParaDataHora(col("data_requerimento")).date(), QDate(2023, 12, 6));
    EXPECT_EQ(req().scalar("SELECT valor FROM Orcamento WHERE cod_servico_e_outros = 30").toDouble(), 100.0);
    // With exclui the stored lines go first and the list is written afresh, which is how the 200
    // reaches the table.
    grava(j, {2}, true);
    EXPECT_EQ(req().scalar("SELECT valor FROM Orcamento WHERE cod_servico_e_outros = 30").toDouble(), 200.0);
    EXPECT_EQ(req().scalar("SELECT natureza FROM OS WHERE num_os = 900").toString(), "TROCA");
    const db::Rows p = req().query("SELECT * FROM Protocolo WHERE num_protocolo = 56");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p.front().integer("ano_protocolo"), 2023);
    EXPECT_EQ(p.front().text("Localidade"), u8("SÃO JOSÉ DOS CAMPOS"));
    // The 49 characters of the name are cut to the 34 that the protocol keeps.
    EXPECT_EQ(p.front().text("Remetente").size(), 34);
    EXPECT_EQ(p.front().text("Especie"), u8("INSPEÇÃO"));
    // The prefix is the request number with five digits followed by the year: 41 of 2023 gives
    // 00041-2023.
    EXPECT_EQ(p.front().text("Prefixo_num"), "00041-2023");
}

TEST_F(ReveliaGravacao, MapPositionAndFreeAddressesFollowTheScreen)
{
    struct Caso {
        bool marcado;
        const char *rotaLeit, *zona, *rota, *setor, *quadra, *subQuadra, *lote, *subLote, *unidade, *seq, *mapa;
    };
    // The position has sixteen characters in both layouts. Route type 1 uses zone, route and a
    // twelve-digit sequence: A, 3 and 12 give "A 03000000000012", while the 9s for sector and
    // block are ignored. Type 2 uses zone, route, sector, block, sub-block, lot, sub-lot and a
    // four-digit unit, leaves a space for an empty sub-block or sub-lot, and ignores the sequence.
    // An unchecked box overrides whatever was typed.
    const Caso casos[] = {
        {false, "1", "A", "1", "2", "3", "B", "4", "C", "5", "6", "  00000000000000"},
        {true, "1", "", "", "", "", "", "", "", "", "", "  00000000000000"},
        {true, "2", "", "", "", "", "", "", "", "", "", "  000000 00 0000"},
        {true, "1", "A", "3", "9", "9", "", "", "", "", "12", "A 03000000000012"},
        {true, "2", "AB", "3", "4", "5", "B", "6", "C", "78", "9", "AB030405B06C0078"},
    };
    caixa::Roteiro r;
    FrmOs_Revelia *j = preenchida();
    for (const Caso &c : casos) {
        j->ChkMapaCadastral->setChecked(c.marcado);
        // Set directly in the open window, because the cases change the layout between saves of
        // the same request.
        j->Tipo_Rota_Leit = c.rotaLeit;
        QLineEdit *caixas[] = {j->Txtquadrante_zona, j->Msksub_quadrante_rota, j->Msksetor, j->Mskquadra,
                               j->Txtsub_quadra,     j->MskLote,              j->Txtsub_lote, j->MskUnidade,
                               j->MskSequencia};
        // Listed in the same order as the boxes above, since the two arrays are matched by index.
        const char *textos[] = {c.zona, c.rota, c.setor, c.quadra, c.subQuadra, c.lote, c.subLote, c.unidade, c.seq};
        for (int i = 0; i < 9; ++i)
            caixas[i]->setText(textos[i]);
        grava(j, {1});
        EXPECT_EQ(col("mapa_cadastral").toString(), c.mapa) << c.mapa;
    }

    // Both free addresses written, then the requester's cleared.
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = u8("DOS IPÊS");
    e.numero = "00010";
    e.bairro = "JARDIM";
    e.municipio = "OUTRA";
    e.uf = "SP";
    e.complemento = "FUNDOS";
    e.cep = "12345678";
    // A free address travels as one packed text in a hidden box; the save unpacks it into a row of
    // its own in the accounts database.
    j->txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(e));
    e.logradouro = "DO SERVICO";
    j->txtArray_EndServico->setText(Monta_EnderecoPersonalizado(e));
    grava(j, {1});
    // Record type 2 is the requester's address and type 1 that of the service.
    auto endereco = [&](int tipoReg) {
        return contas().query("SELECT Logradouro, Numero, Cod_ligacao FROM dadosadicionaisusuario11 "
                              "WHERE num_requerimento = ? AND tipo_reg = ?",
                              {kNum, tipoReg});
    };
    ASSERT_EQ(endereco(2).size(), 1);
    EXPECT_EQ(endereco(2).front().text("Logradouro"), u8("DOS IPÊS"));
    EXPECT_EQ(endereco(1).front().text("Logradouro"), "DO SERVICO");
    // An emptied box means that the address was given up, so the next save deletes that row and
    // must leave the service's row in place.
    j->txtArray_EndRequerente->clear();
    grava(j, {1});
    EXPECT_EQ(endereco(2).size(), 0);
    EXPECT_EQ(endereco(1).size(), 1);
}

// Lets each group fail in turn after the earlier ones have written, and compares a picture of the
// tables from before with one from after. What counts is that the earlier groups are undone as
// well.
TEST_F(ReveliaGravacao, AFailureInAnyGroupLeavesBothDatabasesUnchanged)
{
    caixa::Roteiro r;
    FrmOs_Revelia *j = preenchida();
    EnderecoPersonalizado e;
    e.logradouro = "LIVRE";
    e.numero = "00001";
    // Group 1 touches the accounts table only when there is a free address, so without one the
    // first case would have nothing to fail on.
    j->txtArray_EndServico->setText(Monta_EnderecoPersonalizado(e));
    // A number that is not stored yet, so that group 3 has a row to insert.
    j->MskNum_Protocolo->setText("57");
    const QStringList antes = retrato();
    // The table each group writes last is taken away before the save.
    struct Caso {
        int grupo;
        const char *tabela;
        bool contas;
    };
    const Caso casos[] = {{1, "dadosadicionaisusuario11", true}, {2, "Orcamento", false}, {3, "Protocolo", false},
                          {4, "OS", false}};
    for (const Caso &c : casos) {
        // The table has to be renamed on the connection of the database that owns it.
        db::Connection &dono = c.contas ? contas() : req();
        dono.exec(QString("ALTER TABLE ") + c.tabela + " RENAME TO fora_teste");
        bool falhou = false;
        {
            // The transaction is never committed, so leaving this block rolls it back. The block
            // also ends before the table gets its name back, which keeps that renaming out of the
            // rollback. It is opened on req(), yet the comparison covers the rows of the accounts
            // database too.
            db::Transaction t(req());
            for (int g = 1; g <= c.grupo && !falhou; ++g)
                falhou = j->Atualiza_campos(req(), g);
        }
        // Restored before the comparison, because retrato reads this table as well.
        dono.exec(QString("ALTER TABLE fora_teste RENAME TO ") + c.tabela);
        EXPECT_TRUE(falhou) << c.grupo;
        EXPECT_FALSE(j->vFalhaGravacao.isEmpty()) << c.grupo;
        EXPECT_EQ(retrato(), antes) << c.grupo;
    }
    // A date that is no date fails the request and the order groups.
    j->MskData_Requerimento->setText("31/02/2023");
    // Groups 1 and 4 both store the typed date, so each is tried alone in a transaction of its
    // own; run in sequence, group 4 would not be reached.
    for (int g : {1, 4}) {
        db::Transaction t(req());
        EXPECT_TRUE(j->Atualiza_campos(req(), g)) << g;
    }
    EXPECT_EQ(retrato(), antes);
    // The writer reports through vFalhaGravacao only. Showing a box is left to the button, outside
    // the open transaction.
    EXPECT_EQ(r.quantas(), 0);
}

// The service of a budget line is deleted on another workstation after the
// clerk chose it: the budget group refuses, naming the service, and the
// save leaves both databases as they were.
TEST_F(ReveliaGravacao, AServiceDeletedElsewhereSinceItsLineWasChosenRefusesTheSave)
{
    caixa::Roteiro r;
    FrmOs_Revelia *j = preenchida();
    const QStringList antes = retrato();
    // A second connection plays the other workstation, so the deletion is done outside the
    // window's own transaction.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    outra->exec("DELETE FROM Servico WHERE cod_servico = 20");
    bool falhou = false;
    {
        // Group 1 succeeds and group 2 refuses, so the request has already been written when the
        // save has to be undone.
        db::Transaction t(req());
        for (int g = 1; g <= 2 && !falhou; ++g)
            falhou = j->Atualiza_campos(req(), g);
    }
    EXPECT_TRUE(falhou);
    // The service row is gone, so the name in the message can only come from what the budget line
    // still holds.
    EXPECT_TRUE(j->vFalhaGravacao.contains(u8("Serviço 20 (MAO DE OBRA) não encontrado"))) << j->vFalhaGravacao.toStdString();
    EXPECT_EQ(retrato(), antes);
}

// ---- the save of a new order ----

class ReveliaInsercao : public ReveliaGravacao {
protected:
    // Starts from the databases of ReveliaGravacao and takes out the stored request and order, so
    // that counts begin at zero and expected numbers are easy to follow.
    void SetUp() override
    {
        ReveliaGravacao::SetUp();
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM OS");
        // The counters hold the last number used: the first save therefore gets request 101 and
        // order 11.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 100 WHERE indice = 1");
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 10 WHERE indice = 1");
        req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 70 WHERE indice = 1");
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 13, "N");
    }
    // A type whose optional questions are off: no protocol, no neighbour warning, no search for an
    // earlier request at the address. A test that needs one switches it on with an UPDATE. The
    // first two digits of vistoria count the inspections, so "02N00" leads to "VISTORIA 01/02",
    // and corte carries the letter that ties the type to the state of the connection.
    void tipoOS(int cod, const QString &descricao, const QString &vistoria, const QString &emiteOS,
                const QString &corte = "N", const QString &tipoOS = "0406")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", 3}, {"situacao", "A"}, {"Descricao", descricao},
                {"emite_protocolo", "N"}, {"emite_Conta", "S"}, {"Informa_Contas_e_Consumo", "N"},
                {"emite_os", emiteOS}, {"corte_relig", corte}, {"emite_vistoria", vistoria},
                {"UsoObrigCodLig", "N"}, {"TipoCobrPadrao", 1}, {"Tipo_OS", tipoOS}, {"TempoExecucao", "D001"},
                {"avisa_reqVizinho", 0}, {"verificaReqLograd", "N"}});
    }
    // Types the least that a new order needs: the type, a requester, and a service address at
    // number 15 of street 12. The tests about neighbours and repeated requests rely on that street
    // and number.
    FrmOs_Revelia *nova(const QString &tipo)
    {
        FrmOs_Revelia *j = abre();
        escolheTipo(j, tipo);
        j->TxtNome_requerente->setText("MARIA");
        j->Busca_Logradouro(12, 2);
        j->Mskend_num_servico->setText("15");
        j->TxtNatureza->setText("VAZAMENTO");
        // The form goes to a file instead of a printer.
        j->RptPrint.setDestination(rpt::Relatorio::Arquivo);
        j->RptPrint.setPrintFileName(pasta.filePath("os.pdf"));
        return j;
    }
    // Reads a single number. The name hides the base fixture's conta, which stores an account, so
    // that one has to be called with its class name.
    int conta(const QString &sql) { return req().scalar(sql).toInt(); }
    // Receives the printed form and the map picture and is removed with the fixture, so tests look
    // here to learn whether something was printed.
    QTemporaryDir pasta;
};

// The window hands the requester over and closes only once the dialog is
// open with it; a dialog that cannot open leaves the typed order.
TEST_F(ReveliaInsercao, TheNeighbourWarningClosesTheWindowOnlyAfterTheDialogOpens)
{
    tipoOS(40, "CONSERTO", "00N00", "N");
    // Switches on the warning that tipoOS leaves off. The request stored next is on the same
    // street as the new order.
    req().exec("UPDATE Tipo_Requerimento SET avisa_reqVizinho = 1, intervaloViz = 50 WHERE cod_requerimento = 40");
    insere(req(), "Requerimento",
           {{"num_requerimento", 5}, {"data_ref_requerimento", "202312"}, {"tipo_requerimento", 40},
            {"end_servico", 12}, {"end_num_requerente", 18}, {"situacao", 1}, {"cod_ligacao", 3},
            {"nome_requerente", "VIZINHO"}, {"data_requerimento", QDateTime::currentDateTime()}});
    for (const bool abreDialogo : {true, false}) {
        caixa::Roteiro r;
        // Yes is queued only when the box with this text appears, so that an earlier box cannot
        // use up the answer.
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.texto.contains(u8("DESEJA ADICIONAR")))
                r.responde(caixa::Yes);
        });
        // The window may delete itself during the click. A QPointer turns null when that happens,
        // so both outcomes can be checked without touching a destroyed object.
        QPointer<FrmOs_Revelia> j = nova("CONSERTO");
        // Done after the window is open, because the registry also holds the action that opens the
        // window itself.
        if (!abreDialogo)
            limpaAcoes(); // the dialog cannot be opened
        j->CmdDiversos->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the neighbour's request is there. Neither path stores the new order: it is either
        // handed to the dialog or still on the screen.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 1) << abreDialogo;
        if (abreDialogo) {
            frmAddRequerente *d = frmAddRequerente::aberta();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->TxtRquerinte->text(), "MARIA");
            EXPECT_TRUE(j.isNull());
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            ASSERT_FALSE(j.isNull());
            EXPECT_EQ(j->TxtNome_requerente->text(), "MARIA");
            EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
            j->fecharTela();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The second pass emptied the registry, so both sets of actions are put back.
    requests::Registra();
    orders::Registra();
}

// Saves one order for each printing mode and checks the rows, the numbers and the confirmation.
// The cases share the databases, so each one expects the numbers after those of the case before.
TEST_F(ReveliaInsercao, ANewOrderGetsItsNumbersRowsAndConfirmation)
{
    struct Caso {
        const char *descricao, *vistoria, *emiteOS;
        int situacao;
        const char *natureza;
        int folhas; // OS_Adicional01 rows
        bool imprimir, nota;
    };
    // emiteOS "S" prints at once. "O" and "T" leave the order marked IMPRIMIR for another screen,
    // and the confirmation then carries the note about it. A type with inspections and "N" gets
    // state 95 in place of 3, is marked too, but has neither a sheet nor the note.
    const Caso casos[] = {
        {"CONSERTO", "00N00", "S", 3, "CONSERTO: VAZAMENTO", 1, false, false},
        {"VERIFICACAO", "02N00", "N", 95, "VISTORIA 01/02: VERIFICACAO: VAZAMENTO", 0, true, false},
        {"TROCA", "00N00", "O", 3, "TROCA: VAZAMENTO", 1, true, true},
        {"REPARO", "00N00", "T", 3, "REPARO: VAZAMENTO", 1, true, true},
    };
    int cod = 20;
    qint32 numeroEsperado = 101, osEsperada = 11;
    for (const Caso &c : casos) {
        tipoOS(++cod, c.descricao, c.vistoria, c.emiteOS);
        insere(req(), "os_cadvistoriareq", {{"cod_requerimento", cod}, {"cod_CadVistoria", 5}, {"ordemexibicao", 1}});
        caixa::Roteiro r;
        FrmOs_Revelia *j = nova(c.descricao);
        // Removes the form of an earlier case, so that a file found after the click was printed by
        // this save.
        QFile::remove(pasta.filePath("os.pdf"));
        const bool imprime = QString(c.emiteOS) == "S";
        j->CmdDiversos->click();
        // Printing adds the question about the printer in front of the confirmation; the other
        // modes show the confirmation alone.
        ASSERT_EQ(r.quantas(), imprime ? 2 : 1) << r.textos().join("|").toStdString();
        EXPECT_EQ(QFile::exists(pasta.filePath("os.pdf")), imprime);
        if (imprime) {
            EXPECT_EQ(r.caixas()[0].texto, u8("Deseja enviar o arquivo de impressão da OS direto para a impressora?"));
            const QString forma = j->RptPrint.ultimoDocumento().texto();
            EXPECT_TRUE(forma.contains(zeros(osEsperada, 6))) << forma.toStdString();
        }
        const db::Rows req_ = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {numeroEsperado});
        ASSERT_EQ(req_.size(), 1) << c.descricao;
        EXPECT_EQ(req_.front().integer("situacao"), c.situacao);
        EXPECT_EQ(req_.front().text("data_ref_requerimento"), "202312");
        EXPECT_EQ(req_.front().text("nome_requerente"), "MARIA");
        const db::Rows os = req().query("SELECT * FROM OS WHERE num_requerimento = ?", {numeroEsperado});
        ASSERT_EQ(os.size(), 1);
        EXPECT_EQ(os.front().integer("num_os"), osEsperada);
        EXPECT_EQ(os.front().integer("ano_os"), 2023);
        EXPECT_EQ(os.front().text("natureza"), c.natureza);
        EXPECT_EQ(os.front().text("observacao").trimmed(), c.imprimir ? "IMPRIMIR" : "");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_Adicional01 WHERE num_os = " + QString::number(osEsperada)), c.folhas);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_Adicional08 WHERE num_os = " + QString::number(osEsperada)), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE num_os = " + QString::number(osEsperada)), 1);
        // One audit entry of operation 14 per saved order: after request 101 there is one, after
        // 102 there are two.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '14'").toInt(),
                  numeroEsperado - 100);
        // The request is shown with its month and year, 000101/122023, and the order with its
        // year, 000011/2023.
        EXPECT_TRUE(r.ultima().texto.startsWith(u8("- NÚMERO REQUERIMENTO : ") + zeros(numeroEsperado, 6) +
                                                 "/122023\r\n\r\n- NÚMERO OS : " + zeros(osEsperada, 6) + "/2023-"))
            << r.ultima().texto.toStdString();
        EXPECT_TRUE(r.ultima().texto.contains(u8("- NATUREZA : ") + c.descricao + ": VAZAMENTO"));
        EXPECT_TRUE(r.ultima().texto.contains("- LOCAL : RUA DAS FLORES, 15  - CENTRO"))
            << r.ultima().texto.toStdString();
        EXPECT_EQ(r.ultima().texto.endsWith(u8("\r\r** A OS SERÁ IMPRESSA EM OUTRA TELA")), c.nota);
        // Cleared, ready for the next one.
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both expectations advance together, because each case draws one number from each
        // counter.
        ++numeroEsperado;
        ++osEsperada;
    }
    // A counter behind the year's highest order: that number plus two.
    insere(req(), "OS", {{"num_os", 500}, {"ano_os", 2023}, {"num_requerimento", 1}, {"data_ref_requerimento", "202301"},
                         {"natureza", "X"}, {"tipo", 0}});
    caixa::Roteiro r;
    // Order 500 is now far ahead of the counter, so the number is taken from the year's highest
    // order and comes out as 502.
    FrmOs_Revelia *j = nova("CONSERTO");
    j->CmdDiversos->click();
    EXPECT_EQ(req().scalar("SELECT num_os FROM OS WHERE num_requerimento = ?", {numeroEsperado}).toInt(), 502);
}

// Each case trips one check of the button. The checks that ask get No as their answer, the others
// simply refuse; in both kinds nothing is stored and the typed order stays on the screen for
// correction.
TEST_F(ReveliaInsercao, TheButtonsChecksStopBeforeAnythingIsWritten)
{
    tipoOS(31, "CORTE", "00N00", "S", "C");
    tipoOS(32, "CANCELAMENTO", "00N00", "S", "L");
    tipoOS(33, "VIOLACAO", "00N00", "S", "V");
    tipoOS(34, "CONSERTO", "00N00", "S");
    struct Caso {
        const char *tipo, *situacao;
        int copias;
        const char *zona, *rota;
        const char *texto;
        std::vector<int> respostas;
    };
    const Caso casos[] = {
        {"CONSERTO", "A", 2, "", "", "Atenção!!!\r\n\r\nEstá configurado para imprimir 2 cópias desta OS.\r\nDeseja "
                                     "prosseguir com esta operação?", {caixa::No}},
        {"CONSERTO", "A", 1, "A", "", "Mapa cadastral incompleto. Verifique...!", {}},
        {"CORTE", "D", 1, "", "", "Atenção...! Esta ligação não disponível para o CORTE (situação atual: Cortado por "
                                  "FPG). Deseja prosseguir?", {caixa::No}},
        {"CANCELAMENTO", "C", 1, "", "", "Atenção...! Esta ligação não está disponível para o CANCELAMENTO (situação "
                                         "atual: Cancelado). Verifique...!", {}},
        {"VIOLACAO", "A", 1, "", "", "Atenção...! Esta ligação não está disponível para VIOLAÇÃO (situação atual: "
                                     "Ativo). Verifique...!", {}},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        for (int resposta : c.respostas)
            r.responde(resposta);
        FrmOs_Revelia *j = nova(c.tipo);
        j->TxtCod_Ligacao->setText("77");
        // The state of the connection is set by hand, so one customer can serve as active, cut and
        // cancelled in turn.
        j->vSituacaoUsuario = c.situacao;
        j->TxtCopias->setText(QString::number(c.copias));
        j->Txtquadrante_zona->setText(c.zona);
        // A zone without a route counts as a half-filled position, which is refused even though
        // leaving all the boxes empty is allowed.
        j->Msksub_quadrante_rota->setText(c.rota);
        j->CmdDiversos->click();
        ASSERT_GE(r.quantas(), 1) << c.tipo;
        EXPECT_EQ(r.ultima().texto, u8(c.texto)) << c.tipo;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 0) << c.tipo;
        EXPECT_EQ(j->TxtNome_requerente->text(), "MARIA") << "the screen stays as typed";
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "Sem cobrança" with lines, also in update mode.
    caixa::Roteiro r;
    FrmOs_Revelia *j = nova("CONSERTO");
    inclui(j, 30, "1");
    {
        // The signals are blocked so that the list's own warning does not run; the box counted
        // below must come from the button's check.
        const QSignalBlocker b(j->CmbTipo_Cobranca);
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(revelia_texto(0)));
    }
    r.limpa();
    j->CmdDiversos->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("'SEM COBRANÇA'"));
    // Apart from the message, the button brings the tab with index 2 to the front.
    EXPECT_EQ(j->tabela->currentIndex(), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 0);
}

TEST_F(ReveliaInsercao, AFailedSaveLeavesBothDatabasesAsTheyWere)
{
    tipoOS(34, "CONSERTO", "00N00", "S");
    const int audit = contas().scalar("SELECT COUNT(*) FROM Auditoria").toInt();
    // The sheet table is written in the middle of a save that issues an order, so by the time it
    // fails the request has been stored and numbers have been drawn.
    req().exec("ALTER TABLE OS_Adicional01 RENAME TO fora_teste");
    caixa::Roteiro r;
    // The failure box offers a retry; Cancel ends the attempt.
    r.responde(caixa::Cancel);
    FrmOs_Revelia *j = nova("CONSERTO");
    // The print table of the last order printed keeps its lines too.
    req().exec("INSERT INTO " + j->vNomeTabelaTemp + " (indice) VALUES ('9')");
    j->CmdDiversos->click();
    // The name is given back before the checks, which also lets the second save below succeed.
    req().exec("ALTER TABLE fora_teste RENAME TO OS_Adicional01");
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM " + j->vNomeTabelaTemp), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_Adicional08"), 0);
    // The counters are drawn in the same transaction as the rows, so they return to 100 and 10 and
    // the failed attempt leaves no gap in the numbering.
    EXPECT_EQ(conta("SELECT Num_requerimento FROM UltNum_requerimento"), 100);
    EXPECT_EQ(conta("SELECT Num_os FROM UltNum_OrdemServico"), 10);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria").toInt(), audit);
    // Saved again it takes the next numbers as if nothing had happened.
    r.limpa();
    j = nova("CONSERTO");
    j->CmdDiversos->click();
    EXPECT_EQ(conta("SELECT num_requerimento FROM Requerimento"), 101);
}

// The clerk types digits only: each masked box places them in its layout
// and the save stores what they mean; a box left empty is stored as
// nothing, and an emptied date is no date.
TEST_F(ReveliaInsercao, DigitsTypedIntoTheMaskedBoxesAreSavedAsMeant)
{
    tipoOS(34, "CONSERTO", "00N00", "N");
    // Yesterday and not today, so that a stored date can only have come from the box and not from
    // the clock.
    const QDate ontem = QDate::currentDate().addDays(-1);
    struct Caso {
        const char *rotaLeit;
        QStringList digitos; // per box below; empty: left empty
        const char *telefone, *cpf, *cnpj, *mapa;
        int numReq, numServ, protocolo;
        bool grava;
    };
    const QString data = ontem.toString("ddMMyyyy");
    // The first case fills the boxes that route type 1 uses, the second those of type 2, and
    // leaves the documents empty, which are then stored as one space. The third leaves the date
    // empty and must be refused, so it expects no values.
    const Caso casos[] = {
        {"1", {"120", "345", "42", data, "1133334444", "52998224725", "11222333000181", "3", "", "", "", "", "12"},
         "1133334444", "529.982.247-25", "11.222.333/0001-81", "A 03000000000012", 120, 345, 42, true},
        {"2", {"", "7", "", data, "", "", "", "3", "4", "5", "6", "78", ""},
         " ", " ", " ", "A 030405 06 0078", 0, 7, 0, true},
        {"1", {"", "", "", "", "", "", "", "", "", "", "", "", ""}, "", "", "", "", 0, 0, 0, false},
    };
    int numero = 101;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string("route ") + c.rotaLeit + " " + c.digitos.join(",").toStdString());
        // Changed before the window opens, so that the route type arrives from the Controle table
        // and is not set in the window.
        contas().exec("UPDATE Controle SET Tipo_Rota_Leit = ?", {c.rotaLeit});
        caixa::Roteiro r;
        FrmOs_Revelia *j = nova("CONSERTO");
        // The order of the boxes is that of the digits in each case, and the loop relies on
        // thirteen of each.
        QLineEdit *caixas[] = {j->MskEnd_num_requerente, j->Mskend_num_servico, j->MskNum_Protocolo,
                               j->MskData_Requerimento,  j->mskTelefone,        j->MskDoc_CIC,
                               j->MskDoc_CNPJ,           j->Msksub_quadrante_rota, j->Msksetor,
                               j->Mskquadra,             j->MskLote,            j->MskUnidade,
                               j->MskSequencia};
        for (int i = 0; i < 13; ++i) {
            caixas[i]->clear();
            // In a masked box the typed digits go in from the cursor onwards. At the start they
            // fill the mask from its first place; elsewhere they would land in the wrong group.
            caixas[i]->setCursorPosition(0);
            QTest::keyClicks(caixas[i], c.digitos[i]);
        }
        j->ChkMapaCadastral->setChecked(c.grava);
        j->Txtquadrante_zona->setText(c.grava ? "A" : "");
        if (!c.grava)
            r.responde(caixa::Cancel); // the refusal offers a retry
        j->CmdDiversos->click();
        const db::Rows linhas = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {numero});
        if (!c.grava) {
            EXPECT_TRUE(linhas.isEmpty());
            EXPECT_TRUE(r.textos().join("|").contains(u8("Data inválida...!"))) << r.textos().join("|").toStdString();
            j->fecharTela();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Nothing was saved, so the expected number is not advanced.
            continue;
        }
        ASSERT_EQ(linhas.size(), 1) << r.textos().join("|").toStdString();
        const db::Row &l = linhas.front();
        EXPECT_EQ(l.integer("end_num_requerente"), c.numReq);
        EXPECT_EQ(l.integer("end_num_servico"), c.numServ);
        EXPECT_EQ(l.integer("Num_Protocolo"), c.protocolo);
        EXPECT_EQ(ParaDataHora(l.value("data_requerimento")).date(), ontem);
        EXPECT_EQ(l.text("telefone"), c.telefone);
        EXPECT_EQ(l.text("Doc_CIC"), c.cpf);
        EXPECT_EQ(l.text("Doc_CNPJ"), c.cnpj);
        EXPECT_EQ(l.text("mapa_cadastral"), c.mapa);
        // The order takes its issue date from the same box as the request.
        EXPECT_EQ(ParaDataHora(req().scalar("SELECT data_os_emissao FROM OS WHERE num_requerimento = ?", {numero}))
                      .date(),
                  ontem);
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++numero;
    }
}

TEST_F(ReveliaInsercao, TheSameAddressQuestionNamesTheEarlierRequest)
{
    tipoOS(34, "CONSERTO", "00N00", "S");
    // Makes the type look for an earlier request at the same address. The row stored next has the
    // street, number and type that nova uses.
    req().exec("UPDATE Tipo_Requerimento SET verificaReqLograd = 'S'");
    insere(req(), "Requerimento",
           {{"num_requerimento", 5}, {"data_ref_requerimento", "202312"}, {"situacao", 3}, {"tipo_requerimento", 34},
            {"nome_requerente", " JOSE "}, {"end_servico", 12}, {"end_num_servico", 15},
            {"data_requerimento", QDateTime(QDate(2023, 12, 1), QTime(10, 0))}});
    caixa::Roteiro r;
    r.responde(caixa::No);
    FrmOs_Revelia *j = nova("CONSERTO");
    j->CmdDiversos->click();
    ASSERT_EQ(r.quantas(), 1);
    // The spaces around the stored name are removed before it goes into the question, and the date
    // is that of the earlier request.
    EXPECT_EQ(r.ultima().texto, u8("Atenção...! Existe um mesmo requerimento efetuado (com OS emitida) por JOSE no dia "
                                   "01/12/2023 . Deseja prosseguir?"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 1);
    // Another house of the street two days ago or later.
    req().exec("UPDATE Requerimento SET end_num_servico = 99, data_requerimento = ?", {QDateTime::currentDateTime()});
    r.limpa();
    r.responde(caixa::No);
    j = nova("CONSERTO");
    j->CmdDiversos->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.endsWith(u8(" para o mesmo endereço. Deseja prosseguir?")));
}

TEST_F(ReveliaInsercao, ACustomerWithDebtsIsRefusedByATypeThatBlocksThem)
{
    tipoOS(34, "CONSERTO", "00N00", "S");
    contas().exec("UPDATE Usuario SET Doc_CIC = '123.456.789-09' WHERE cod_ligacao = 77");
    // Named with its class because the fixture's own conta, which takes a statement, hides it. The
    // account stored here is what the type's block counts as a debt.
    RegrasTeste::conta(77, "202301", "10.00", dia(10, 1, 2023));
    struct Caso {
        const char *bloqueia;
        bool recusado;
    };
    // The allowed case comes first and stores the only request, so the count of one after the
    // second case shows that the refusal added nothing.
    for (const Caso &c : {Caso{"N", false}, Caso{"S", true}}) {
        req().exec("UPDATE Tipo_Requerimento SET bloqueia_com_debito = ?", {c.bloqueia});
        caixa::Roteiro r;
        r.responde(caixa::No); // the print question, when it comes
        FrmOs_Revelia *j = nova("CONSERTO");
        j->TxtCod_Ligacao->setText("77");
        j->CmdDiversos->click();
        EXPECT_EQ(r.textos().contains(u8("Não é possível realizar esta operacão, usuário com débitos. Verifique...!")),
                  c.recusado)
            << r.textos().join("|").toStdString();
        // The first save stored its request; the refused one adds none.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 1) << c.bloqueia;
        if (c.recusado) {
            EXPECT_EQ(j->Cod_requerimento, 0);
        }
        // The screen is emptied after this refusal too, unlike the button's checks on map, copies
        // and state of connection, which keep what was typed.
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReveliaInsercao, NoticeQuestionsAreAskedBeforeTheSaveAndNoLeavesNothing)
{
    tipoOS(34, "CONSERTO", "00N00", "N");
    // Stores a message template for one channel and one event. The window asks about an empty
    // phone or e-mail only for the events that have a template.
    auto modelo = [&](int canal, int evento) {
        req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) "
                   "VALUES (34, ?, ?, ?)",
                   {canal, evento, QString("AVISO DO EVENTO %1").arg(evento)});
    };
    const QString sms = u8("Atenção!\rO sistema está configurado para enviar SMS ao solicitar esse tipo de OS e o campo "
                           "celular do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se continuar, "
                           "não será gerado registro de SMS para essa OS.");
    const QString email = u8("Atenção!\rO sistema está configurado para enviar EMAIL ao solicitar esse tipo de OS e o "
                             "campo email do requerente não está preenchido.\rContinuar mesmo assim ?\r\rObs: Se "
                             "continuar, não será gerado registro de email para essa OS.");
    // celular is the requester's mobile number and link the mode in which the window is called
    // from outside. respostas must match perguntas in number, because each question uses one
    // answer.
    struct Caso {
        const char *nome;
        std::vector<std::pair<int, int>> modelos; // (channel, event)
        const char *celular;
        bool link;
        std::vector<int> respostas;
        QStringList perguntas;
        int avisos; // queued notices; -1 nothing saved
    };
    // Each event asks for itself, so two templates can raise the same question twice, and one No
    // is enough to stop the save. Answering Yes goes on without that notice: with events 3 and 4
    // in link mode only event 4 asks, so one notice remains queued.
    const Caso casos[] = {
        {"sms3 yes", {{CanalSMS, 3}}, "", false, {caixa::Yes}, {sms}, 0},
        {"sms3 and 4: yes then no", {{CanalSMS, 3}, {CanalSMS, 4}}, "", false, {caixa::Yes, caixa::No}, {sms, sms}, -1},
        {"email4 in link mode: no", {{CanalEmail, 4}}, "", true, {caixa::No}, {email}, -1},
        // Event 3 goes unasked in link mode, so its notice is queued.
        {"sms3 and 4 in link mode: yes", {{CanalSMS, 3}, {CanalSMS, 4}}, "", true, {caixa::Yes}, {sms}, 1},
        {"phone given", {{CanalSMS, 3}, {CanalSMS, 4}}, "11999998888", false, {}, {}, 2},
    };
    qint32 numero = 101;
    for (const Caso &c : casos) {
        // Templates of the case before would add questions to this one.
        req().exec("DELETE FROM TIPO_REQUERIMENTOSMSEMAIL");
        for (const auto &[canal, evento] : c.modelos)
            modelo(canal, evento);
        const int auditoria = contas().scalar("SELECT COUNT(*) FROM Auditoria").toInt();
        caixa::Roteiro r;
        for (int resposta : c.respostas)
            r.responde(resposta);
        FrmOs_Revelia *j = nova("CONSERTO");
        // Both channels are switched on in all the cases, so the stored templates decide which one
        // asks.
        j->vEnviaSMS = j->vEnviaEmail = true;
        j->vModoLink = c.link;
        j->mskCelRequerente->setText(c.celular);
        j->CmdDiversos->click();
        QStringList perguntas = r.textos();
        // A save outside link mode ends with the confirmation, which is not one of the questions
        // being compared; in link mode there is none to remove.
        if (c.avisos >= 0 && !c.link)
            perguntas.removeLast(); // the confirmation
        EXPECT_EQ(perguntas, c.perguntas) << c.nome;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = " + QString::number(numero)),
                  c.avisos >= 0 ? 1 : 0)
            << c.nome;
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Auditoria").toInt(), auditoria + (c.avisos >= 0 ? 1 : 0))
            << c.nome;
        // The -1 of an unsaved case counts as zero notices.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE Num_requerimento = ?", {numero}).toInt(),
                  qMax(0, c.avisos))
            << c.nome;
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty()) << c.nome << ": cleared either way";
        if (c.avisos >= 0)
            ++numero;
        // Link mode is switched off before closing, so that the window closes as it does for a
        // clerk.
        j->vModoLink = false;
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReveliaInsercao, TwoWorkstationsSavingAtOnceGetDistinctNumbers)
{
    tipoOS(34, "CONSERTO", "00N00", "N");
    caixa::Roteiro r;
    FrmOs_Revelia *j = nova("CONSERTO");
    // The other workstation is half-way through its own save: it holds
    // the counters it drew until it commits.
    std::atomic<bool> segurando{false};
    qint64 deles = 0, osDeles = 0;
    std::thread outra([&] {
        // The thread opens a connection of its own, since the competing save must have a separate
        // transaction.
        auto c = outraConexao("REQUERIM", "CONTAS");
        db::Transaction t(*c);
        deles = c->drawCounter("UltNum_requerimento", "Num_requerimento", "indice = 1");
        osDeles = c->drawCounter("UltNum_OrdemServico", "Num_os", "indice = 1");
        c->exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao) VALUES (?, '202312', 3)",
                {deles});
        segurando = true;
        // Holds the counters long enough for the button's save to run into them and have to wait
        // for the commit.
        QThread::msleep(400);
        t.commit();
    });
    // Clicking only after the other side has drawn fixes the order of events: the thread gets 101
    // and 11, the window 102 and 12.
    while (!segurando)
        QThread::msleep(5);
    j->CmdDiversos->click();
    // Joined before the first assertion that can leave the test, since destroying a running thread
    // object ends the program, and before deles and osDeles are read, so that both are complete.
    outra.join();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(deles, 101);
    EXPECT_EQ(osDeles, 11);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Requerimento"), 2);
    // The other side stores only its request and no order, so the single order row belongs to the
    // window.
    EXPECT_EQ(conta("SELECT num_requerimento FROM OS"), 102);
    EXPECT_EQ(conta("SELECT num_os FROM OS"), 12);
    EXPECT_EQ(conta("SELECT Num_requerimento FROM UltNum_requerimento"), 102);
}

TEST_F(ReveliaInsercao, TheMapViewIsStoredAndTheFormAsksForTheMapPicture)
{
    tipoOS(34, "CONSERTO", "00N00", "S");
    QWidget mapa;
    // An ordinary widget with this object name takes the place of the open map window; its
    // vvFormChamada property says which window the map is serving.
    mapa.setObjectName("FrmExibePelvora");
    QStringList vistas, aberturas;
    registraAcaoValores("FrmExibePelvora.atualizarPosicaoReq",
                        [&](const QStringList &v, QWidget *) { vistas << v.join("/"); });
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) { aberturas << v.value(0); });
    const QString jpg = pasta.filePath("mapa.jpg");
    // Writes the picture anew at each request, so the check that it is gone after printing means
    // something each time.
    InstalaImagemMapa([&](qint32, const QString &) {
        QFile f(jpg);
        f.open(QIODevice::WriteOnly);
        f.write("JPEGBYTES");
        return jpg;
    });
    struct Caso {
        const char *serve; // the window the map serves
        int respostaMapa;
        bool abre;
        const char *modelo;
    };
    // When the map already serves this window it is not opened again; when it serves another, it
    // is opened for FrmOs_Revelia. The answer about the map chooses between the form with the
    // picture and the plain one.
    const Caso casos[] = {{"FrmOs_Revelia", caixa::Yes, false, "\\osfolhapequena_geo.rpt"},
                          {"FrmRequerimentosDiversos", caixa::No, true, "\\osfolhapequena.rpt"}};
    qint32 numero = 101;
    for (const Caso &c : casos) {
        mapa.setProperty("vvFormChamada", c.serve);
        vistas.clear();
        aberturas.clear();
        caixa::Roteiro r;
        // The answers are used in the order of the questions: first printing, then the map
        // picture.
        r.responde(caixa::Yes).responde(c.respostaMapa);
        FrmOs_Revelia *j = nova("CONSERTO");
        j->vUsaMapa = j->vvExibirPelvora = true;
        j->CmdDiversos->click();
        ASSERT_GE(r.quantas(), 2);
        EXPECT_EQ(r.caixas()[1].texto,
                  u8("Deseja exibir localização geográfica na impressão da(s) Ordem(ns) de serviço(s)?"));
        // The position is handed over with the number and the month of the new request, so it can
        // only happen once the number has been drawn, and it does not depend on the answer about
        // the picture.
        EXPECT_EQ(vistas, QStringList{QString::number(numero) + "/202312"}) << c.serve;
        EXPECT_EQ(aberturas, c.abre ? QStringList{"FrmOs_Revelia"} : QStringList{}) << c.serve;
        EXPECT_EQ(j->RptPrint.ReportFileName().endsWith(c.modelo), true) << j->RptPrint.ReportFileName().toStdString();
        EXPECT_FALSE(j->vImprimeMapa) << "the picture switch lives for one print";
        EXPECT_FALSE(QFile::exists(jpg));
        ++numero;
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The callback refers to local variables, so it is taken out before they disappear.
    InstalaImagemMapa({});
}

TEST_F(ReveliaInsercao, AnUnreadableMapPictureIsSaidAfterTheRowsAndTheFormPrintsWithoutIt)
{
    tipoOS(35, "CONSERTO", "00N00", "S");
    QWidget mapa;
    mapa.setObjectName("FrmExibePelvora");
    mapa.setProperty("vvFormChamada", "FrmOs_Revelia");
    // Returns the name of a file that was never written, which is how a picture that cannot be
    // read looks to the window.
    InstalaImagemMapa([&](qint32, const QString &) { return pasta.filePath("sumiu.jpg"); });
    caixa::Roteiro r;
    r.responde(caixa::Yes).responde(caixa::Yes);
    FrmOs_Revelia *j = nova("CONSERTO");
    j->vUsaMapa = j->vvExibirPelvora = true;
    j->CmdDiversos->click();
    QStringList erros;
    for (const QString &texto : r.textos())
        if (texto.startsWith("ERROR: "))
            erros << texto;
    // One error is reported among the usual boxes and the printing goes on.
    EXPECT_EQ(erros.size(), 1) << r.textos().join("|").toStdString();
    EXPECT_TRUE(j->RptPrint.ReportFileName().endsWith("\\osfolhapequena_geo.rpt"))
        << j->RptPrint.ReportFileName().toStdString();
    // The form with the map is still used, but the picture column of the order's row stays null.
    EXPECT_TRUE(req().query("SELECT Memo06 FROM " + j->vNomeTabelaTemp + " WHERE valor15 = 1").front().isNull("Memo06"));
    InstalaImagemMapa({});
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ReveliaInsercao, TheFormsOrderRowReadsDateFirstCarriesPlotAndConnectionAndNoLastCut)
{
    tipoOS(36, "RELIGACAO", "00N00", "S", "R");
    // A cut connection, whose last cut an issued reconnection order would note.
    contas().exec("UPDATE Usuario SET CadSetor = 1, CadQuadra = 23, CadSubQuadra = 'B', CadLote = 5, "
                  "CadSubLote = '0', situacao = 'D' WHERE cod_ligacao = 77");
    insere(contas(), "tipo_corte", {{"cod_tipocorte", 2}, {"descricao", "CAVALETE"}});
    // A cut carried out on 01/11/2023 for the same connection. It is there to be found, so that
    // its absence from the printed row below means something.
    insere(req(), "OS", {{"num_os", 5}, {"ano_os", 2023}, {"num_requerimento", 0}, {"situacao", "3"},
                         {"tipo_corte", 2}, {"cod_ligacao", 77}, {"data_os_executado", dia(1, 11, 2023)}});
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", "202312"}, {"leitura", 125}, {"ocorrencia", 0},
            {"data_leitura", dia(5, 12, 2023)}, {"situacao", "1"}});
    caixa::Roteiro r;
    FrmOs_Revelia *j = nova("RELIGACAO");
    j->TxtCod_Ligacao->setText("77");
    j->CmdDiversos->click();
    // The print table holds rows of several kinds; valor15 = 1 selects the row of the order
    // itself.
    const db::Rows o = req().query("SELECT * FROM " + j->vNomeTabelaTemp + " WHERE valor15 = 1");
    ASSERT_EQ(o.size(), 1) << r.textos().join("|").toStdString();
    // The last reading is written date first, with the figure filled up to nine digits: 125
    // becomes 000000125.
    EXPECT_EQ(o.front().text("campo03"), "05/12/2023 - 000000125");
    // The plot is joined from its parts, with two digits for the sector and three each for block
    // and lot: 1, 23, B, 5 and 0 give 01.023.B.005.0.
    EXPECT_EQ(o.front().text("campo05"), "Cad. lote: 01.023.B.005.0");
    EXPECT_EQ(o.front().integer("valor07"), 77);
    EXPECT_FALSE(o.front().text("campo10").contains("CORTE")) << o.front().text("campo10").toStdString();
    j->fecharTela();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ReveliaModelo, TheFormFollowsTheLayoutTheMapAndTheStubCode)
{
    struct Caso {
        const char *forma;
        bool mapa, tipo23;
        const char *modelo;
    };
    // The map decides first: with it the stub flag makes no difference. Without a map the stub
    // flag selects the "_2" forms, and only when neither applies does "3" get a form different
    // from "S". Both of these use the large sheet, the other values the small one.
    const Caso casos[] = {
        {"S", true, true, "\\osfolhagrande_geo.rpt"},   {"3", true, false, "\\osfolhagrande_geo.rpt"},
        {"S", false, true, "\\osfolhagrande_2.rpt"},    {"3", false, true, "\\osfolhagrande_2.rpt"},
        {"3", false, false, "\\osfolhagrande_3.rpt"},   {"S", false, false, "\\osfolhagrande.rpt"},
        {"N", true, true, "\\osfolhapequena_geo.rpt"},  {"N", false, true, "\\osfolhapequena_2.rpt"},
        {" ", false, false, "\\osfolhapequena.rpt"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(revelia::ModeloOSRevelia(c.forma, c.mapa, c.tipo23), c.modelo) << c.forma << c.mapa << c.tipo23;
}

TEST_F(ReveliaInsercao, TheFormSelectsTheRequestAndSetsEveryOneOfItsSubreports)
{
    // The pair 23 in "0423" is what sets vTipoOS23 and so selects the form ending in "_2".
    tipoOS(34, "CONSERTO", "00N00", "S", "N", "0423");
    contas().exec("UPDATE Usuario SET dv_ligacao = 3 WHERE cod_ligacao = 77");
    // Technical data as the closing records it (pavement of network and branch).
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIO02 (cod_ligacao, Pavimentacao_rede_agua, Pavimentacao_ramal_agua, "
                  "Pavimentacao_rede_esgoto, Pavimentacao_ramal_esgoto) VALUES (77, 1, 3, 2, 0)");
    caixa::Roteiro r;
    FrmOs_Revelia *j = nova("CONSERTO");
    j->TxtCod_Ligacao->setText("77");
    j->CmdDiversos->click();
    ASSERT_TRUE(QFile::exists(pasta.filePath("os.pdf"))) << r.textos().join("|").toStdString();
    rpt::Relatorio &rel = j->RptPrint;
    // The pavement codes become words on the form: 1 is ASFALTO, 2 BLOQUETE and 3 TERRA, while 0
    // prints as a dash. They are listed as network and branch, water first and sewage after.
    EXPECT_TRUE(rel.ultimoDocumento().texto().contains(
        QString::fromUtf8("pavimentação água: REDE: ASFALTO, RAMAL: TERRA   esgoto: REDE: BLOQUETE, RAMAL: -")))
        << rel.ultimoDocumento().texto().toStdString();
    EXPECT_TRUE(rel.ReportFileName().endsWith("\\osfolhapequena_2.rpt")) << rel.ReportFileName().toStdString();
    EXPECT_TRUE(j->vTipoOS23);
    // An empty name selects the main report. The formulas and tables read afterwards belong to
    // whichever report was chosen last.
    rel.setSubreportToChange(QString());
    EXPECT_TRUE(rel.SelectionFormula().contains(
        "{OS.num_Requerimento} = 101 and {OS.data_ref_Requerimento} = '202312' and {OS.situacao} = '0'"))
        << rel.SelectionFormula().toStdString();
    // The connection is shown with five digits and its check digit.
    EXPECT_EQ(rel.Formulas(5), "vCod_Ligacao = '00077-3'");
    const QString contasDb = estado().NomeBancodeDados_Contas, reqDb = estado().NomeBancodeDados_Requerimento;
    struct Sub {
        const char *nome, *selecaoInicio;
        bool contas;
        const char *arquivo0;
    };
    // contas tells which database the first table must come from. An asterisk means the window's
    // own print table, whose name is known only at run time, and an empty selection is not
    // compared.
    const Sub subs[] = {
        {"vDadosAdicionaisUsuario02", "{DADOSADICIONAISUSUARIO02.cod_ligacao}", true, "DADOSADICIONAISUSUARIO02"},
        {"vDadosAdicionaisUsuario02_PedLig", "{PEDIDO_LIGACAO.num_requerimento}", true, "DADOSADICIONAISUSUARIO02"},
        {"Lista_Material", "{TIPO_REQUERIMENTO_MATERIAL_OS.cod_requerimento}", false, "SERVICO"},
        {"RevisaoConta", "", false, "OS_ADICIONAL05"},
        {"vPedido_LigacaoDadosAdic07", "", false, "Pedido_LigacaoDadosAdic07"},
        {"vOS_DadosAdicionais08", "{OS_ADICIONAL08.Num_OS}", false, "OS_ADICIONAL08"},
        {"vOS_DadosAdicionais09", "{OS_ADICIONAL09.Num_OS}", false, "OS_ADICIONAL09"},
        {"vDadosAdicionais", "{TEMPORARIOREQ4.valor07}", false, "*"},
        {"vDadosAdicionaisUsuario06", "{DADOSADICIONAISUSUARIO06.Cod_Ligacao}", true, "DADOSADICIONAISUSUARIO06"},
        {"vPedido_LigacaoDadosAdic06", "{PEDIDO_LIGACAODADOSADIC06.num_requerimento}", false,
         "PEDIDO_LIGACAODADOSADIC06"},
        {"DadosAdicionaisUsuario11", "{DadosAdicionaisUsuario11.Num_Requerimento}", true, "DADOSADICIONAISUSUARIO11"},
        {"vDadosDaLigacao", "{TEMPORARIOREQ3.valor07}", true, "USUARIO"},
        {"vAnaliseDeConsumo", "{OS_ADICIONAL04.Num_os}", false, "OS_ADICIONAL04"},
        {"vDadosPedLig", "{PEDIDO_LIGACAO.num_requerimento}", false, "PEDIDO_LIGACAO"},
        {"vSubCadLote", "{TEMPORARIOREQ3.valor06}", false, "*"},
        {"vSubUltCons", "{USUARIO.cod_ligacao}", true, "USUARIO"},
        {"vSubConsMedio", "{USUARIO.cod_ligacao}", true, "USUARIO"},
        {"vSubUltLeitura", "{USUARIO.cod_ligacao}", true, "USUARIO"},
    };
    for (const Sub &s : subs) {
        rel.setSubreportToChange(s.nome);
        if (*s.selecaoInicio) {
            EXPECT_TRUE(rel.SelectionFormula().startsWith(s.selecaoInicio)) << s.nome;
        }
        const QString tabela = QString(s.arquivo0) == "*" ? j->vNomeTabelaTemp : QString(s.arquivo0);
        EXPECT_EQ(rel.DataFiles(0), Monta_NomeTabela(s.contas ? contasDb : reqDb, tabela)) << s.nome;
        // The table at index 12 is checked as empty, so that a subreport does not keep tables set
        // for another one.
        EXPECT_TRUE(rel.DataFiles(12).isEmpty()) << s.nome;
    }
    rel.setSubreportToChange(QString());
}

// Follows an order that may go to the remote queue as well as to the printer. Type group, two
// settings, an installed export and the lock on the queue decide together what happens; the order
// itself is saved in all the cases.
TEST_F(ReveliaInsercao, ARemoteTypesOrderIsQueuedAndPrintedAndSentAsTheSettingsSay)
{
    struct Caso {
        const char *nome;
        int origem;
        const char *usa, *imprime; // CONTROLE 1 and 8
        bool exportacao, travada;
        bool fila, pergunta, envio;
        const char *ultimoLog; // "" none
    };
    // Groups 90 and 95 are queued and 89 is not. The first setting switches the queue on, and
    // without an installed export it is not used either. For a queued order the second setting
    // decides about printing and sending. When the queue is locked elsewhere the row still waits
    // in it, but nothing is printed or sent.
    const Caso casos[] = {
        {"remota impressa", 90, "S", "S", true, false, true, true, true, "Requerimento inserido na fila: "},
        {"remota sem impressao", 90, "S", "N", true, false, true, false, false, "Requerimento inserido na fila: "},
        {"trava de outro", 95, "S", "S", true, true, true, false, false,
         "Tabela em uso. Tente enviar pela tela de impressão mais tarde."},
        {"grupo local", 89, "S", "S", true, false, false, true, false, ""},
        {"sistema desligado", 90, "N", "S", true, false, false, true, false, ""},
        {"sem exportacao", 90, "S", "S", false, false, false, true, false, ""},
    };
    tipoOS(30, "REMOTA", "00N00", "S");
    qint32 numero = 101;
    for (const Caso &c : casos) {
        req().exec("UPDATE Tipo_Requerimento SET origem_os = ? WHERE Cod_requerimento = 30", {c.origem});
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 1, c.usa);
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 8, c.imprime);
        QStringList envios;
        if (c.exportacao)
            reqremoto::InstalaEnvioReqRemoto([&](int modo) {
                // Notes the mode and how many rows are waiting at the moment of sending. "0:1"
                // therefore also shows that the order was already in the queue when the export was
                // called.
                envios << QString::number(modo) + ":" +
                              req().scalar("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = '0'").toString();
                return true;
            });
        std::unique_ptr<db::Reserva> outra;
        // Takes the lock before the save, as another user of the queue would, and holds it until
        // after the click.
        if (c.travada)
            outra = revelia::TravaFilaRemota(req());
        caixa::Roteiro r;
        FrmOs_Revelia *j = nova("REMOTA");
        QFile::remove(pasta.filePath("os.pdf"));
        j->CmdDiversos->click();
        revelia::LiberaFilaRemota(outra);
        // The callback writes into this case's list, so it is taken out before the list goes away
        // and before the case without an export runs.
        reqremoto::InstalaEnvioReqRemoto({});
        const QStringList textos = r.textos();
        ASSERT_FALSE(textos.isEmpty()) << c.nome;
        EXPECT_TRUE(textos.last().startsWith(u8("- NÚMERO REQUERIMENTO : ") + zeros(numero, 6)))
            << c.nome << textos.join("|").toStdString();
        EXPECT_EQ(textos.contains(u8("Deseja enviar o arquivo de impressão da OS direto para a impressora?")),
                  c.pergunta)
            << c.nome;
        EXPECT_EQ(QFile::exists(pasta.filePath("os.pdf")), c.pergunta) << c.nome;
        EXPECT_EQ(textos.contains(u8("Tabela em uso. Tente enviar pela tela de impressão mais tarde.")), c.travada)
            << c.nome;
        EXPECT_EQ(req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = ? AND data_ref = '202312'",
                               {numero})
                      .toString(),
                  c.fila ? "0" : "")
            << c.nome;
        EXPECT_EQ(envios.join(","), c.envio ? "0:1" : "") << c.nome;
        const QString log = req().scalar("SELECT Memo01 FROM TempReqRemoto WHERE Num_requerimento = ? AND situacao = 'L' "
                                         "ORDER BY data_ref DESC LIMIT 1",
                                         {numero})
                                .toString();
        // The first 22 characters of a log entry come before its message. The comparison stops at
        // the length of the expected text, because the message may go on after it.
        EXPECT_EQ(log.mid(22).left(QString(u8(c.ultimoLog)).size()), u8(c.ultimoLog)) << c.nome;
        // The lock is free again once the save is done.
        auto livre = revelia::TravaFilaRemota(req());
        // Getting the lock here shows that the save gave it back; it is released at once so that
        // the next case finds it free.
        EXPECT_TRUE(livre) << c.nome;
        revelia::LiberaFilaRemota(livre);
        // Earlier cases' rows are no longer waiting.
        req().exec("UPDATE TempReqRemoto SET situacao = 'E' WHERE situacao = '0'");
        j->fecharTela();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++numero;
    }
}
