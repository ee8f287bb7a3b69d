// The meter of a closing: the number rule, the meter data panel and the
// register row, the exchanged-meter record, the accuracy tests, the seal
// pop-up, and that every meter write goes with the closing's transaction.

#include "baixa_commit_teste.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/frmos_baixa_adicional.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <tuple>

using namespace rq;
using namespace rqtest;

namespace {

// Text colours the accuracy boxes are compared with: dark blue for a flow within its limit, dark
// red for one over it and for a verdict that is not normal.
const QColor kAzulHd(0, 0, 128), kVermelhoHd(128, 0, 0);

// Reads the colour from the palette's text role, so these checks see what the window sets through
// the palette.
QColor corHd(const QLineEdit *c) { return c->palette().color(QPalette::Text); }

} // namespace

// A number has a letter, two year digits, the maker and a serial: A15K123456 is A, 15, K, 123456.
// Under "2" the maker may take two characters and the serial seven, as in A15KK1234567. The table
// crosses numbers with the setting and looks at the notice, the refusal and the proposed diameter
// of each.
TEST(FormatoHidrometro, NumbersAreCheckedAsTheSettingSays)
{
    // The two Tamanho outcomes are notices about the length. Letra, Ano and Serie are refusals.
    // The window treats them differently: after a notice it goes on to the register step, after a
    // refusal it stops.
    enum Saida { Aceito, Tamanho10, Tamanho12, Letra, Ano, Serie };
    // controle163 is the setting's text and livre the switch that lets any text through, so "Z"
    // passes in the row that sets it although its length and its letter are both wrong.
    struct Caso {
        const char *numero, *controle163;
        bool livre;
        Saida saida;
        const char *diametro;
    } casos[] = {
        {"A15K123456", "", false, Aceito, "3/4"},
        {"a15k123456", "", false, Aceito, "3/4"},
        {"A15KK1234567", "2", false, Aceito, "3/4"},
        {"C15K123456", "2", false, Aceito, "1"},  // 10 characters still pass under "2"
        {"E15K12345X", "2", false, Serie, "1 1/2"}, // ... and their serial is 5 to 10
        {"A15KK123456X", "2", false, Serie, "3/4"},
        {"A15K12345", "", false, Tamanho10, "3/4"},
        {"A15K1234567", "2", false, Tamanho12, "3/4"},
        {"A15KK1234567", "", false, Tamanho10, "3/4"},
        {"Z15K123456", "", false, Letra, ""},
        {"A1XK123456", "", false, Ano, "3/4"},
        {"A15K12345X", "", false, Serie, "3/4"},
        {"Z", "S", true, Aceito, ""},
        {"X15K123456", "", false, Aceito, ""},
        {"M15K123456", "", false, Aceito, "8"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        // The check needs no window or database: number, setting and switch go in, and the
        // normalised number comes back with at most one of the two messages filled in these rows.
        const baixa::FormatoHidrometro f = baixa::ChecaFormatoHidrometro(c.numero, c.controle163, c.livre);
        // Upper case is applied before judging and comes back even with a refusal, so a caller can
        // put the result straight into the box: a15k123456 passes as A15K123456.
        EXPECT_EQ(f.numero, QString(c.numero).toUpper());
        // The notice follows the length the setting asks for, not the one typed: A15K1234567 has
        // 11 characters and gets the 12-digit text under "2", while A15KK1234567 has 12 and gets
        // the 10-digit text under "".
        EXPECT_EQ(f.aviso, c.saida == Tamanho10   ? baixa::MensagemFormatoHidrometro(false)
                           : c.saida == Tamanho12 ? baixa::MensagemFormatoHidrometro(true)
                                                  : QString());
        // A wrong length leaves the refusal empty, because the number was not judged further. A
        // serial is refused for one character that is no digit, as the X that ends A15K12345X.
        EXPECT_EQ(f.recusa, c.saida == Letra ? baixa::MensagemPrimeiraLetraHidrometro()
                            : c.saida == Ano ? u8("Ano de fabricação inválido...!")
                            : c.saida == Serie ? u8("Número sequencial inválido...!")
                                               : QString());
        // The proposal goes by the first letter and does not wait for a valid number: A15K12345 is
        // one character short and still gives 3/4. X is an accepted letter that proposes nothing,
        // so an empty proposal does not mean a refusal.
        EXPECT_EQ(baixa::DiametroProposto(f.numero), c.diametro);
    }
    const QStringList dez = baixa::MensagemFormatoHidrometro(false).split("\r\n");
    const QStringList doze = baixa::MensagemFormatoHidrometro(true).split("\r\n");
    ASSERT_EQ(dez.size(), 16);
    EXPECT_EQ(dez[0], u8("A marca/série deverá conter 10 dígitos, ou seja: "));
    EXPECT_EQ(dez[3], u8("   Y - 1/2'' e vazão máx. 1,50 m3/h"));
    EXPECT_EQ(dez[13], u8(" - 4o. Dígito a Marca do Fabricante;"));
    EXPECT_EQ(dez[15], u8(" - 5o. dígito em diante (6 digitos) o no. de série do hidrômetro."));
    // The two texts share their layout and differ in the maker and serial lines: with 12 digits
    // the maker takes positions 4 and 5, which moves the serial to position 6 and gives it 7
    // digits.
    EXPECT_EQ(doze[13], u8(" - 4o. e 5o. Dígitos a Marca do Fabricante;"));
    EXPECT_EQ(doze[15], u8(" - 6o. dígito em diante (7 digitos) o no. de série do hidrômetro."));
    // The blank lines set the opening, the letters and the position rules apart. A text edited
    // without them would move the lines indexed above.
    EXPECT_TRUE(dez[1].isEmpty() && dez[10].isEmpty() && dez[12].isEmpty() && dez[14].isEmpty());
    const QStringList letra = baixa::MensagemPrimeiraLetraHidrometro().split("\r\n");
    ASSERT_EQ(letra.size(), 9);
    EXPECT_EQ(letra[1], u8("X - 1/2'' e vazão máx. 1,20 m3/h"));
}

// The limits are inclusive: 10,00 for the minimum flow with 5,00 for the other two is NORMAL,
// while 10,01 and 5,01 fail. A minimum that is blank, zero or negative gives "-", meaning no
// verdict yet.
TEST(AfericaoHidrometro, TheThreeFlowVerdictAndTheBoxFormats)
{
    using C = baixa::CorAfericao;
    // Each box is coloured on its own figure, apart from the verdict. In the last row the blank
    // minimum gives "-" and no colour, yet the nominal 9,00 is already marked as failed. A
    // negative figure keeps the normal colour although it prevents a verdict.
    struct Caso {
        const char *minimo, *transicao, *nominal, *texto;
        C caixas[3];
    } casos[] = {
        {"3,00", "2,00", "1,00", "NORMAL", {C::Normal, C::Normal, C::Normal}},
        {"12,00", "2,00", "1,00", "REPROVADO", {C::Falha, C::Normal, C::Normal}},
        {"10,00", "5,00", "5,00", "NORMAL", {C::Normal, C::Normal, C::Normal}},
        {"10,01", "5,00", "5,01", "REPROVADO", {C::Falha, C::Normal, C::Falha}},
        {"0,00", "2,00", "1,00", "-", {C::Normal, C::Normal, C::Normal}},
        {"-3,00", "2,00", "1,00", "-", {C::Normal, C::Normal, C::Normal}},
        {"", "2,00", "9,00", "-", {C::Nenhuma, C::Normal, C::Falha}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.minimo) + "/" + c.transicao + "/" + c.nominal);
        const baixa::VeredictoAfericao2 v = baixa::VeredictoAfericao2Calc(c.minimo, c.transicao, c.nominal);
        EXPECT_EQ(v.texto, c.texto);
        // The verdict's colour follows from its text alone, so "-" has no colour even where one of
        // the boxes shows a failure.
        EXPECT_EQ(v.cor, v.texto == "-" ? C::Nenhuma : v.texto == "NORMAL" ? C::Normal : C::Falha);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v.caixas[i], c.caixas[i]) << i;
    }
    // One entry through the three box formats. Text that is no number counts as zero. Readings
    // round to one decimal, percentages keep two and seconds none: 123,45 becomes 0.000.123,5,
    // then 123,45, then 123. Seconds are filled to two digits, and 1.234.567,8 rounds up to
    // 1.234.568.
    struct Formato {
        const char *entrada, *leitura, *percentual, *segundos;
    } formatos[] = {
        {"", "0.000.000,0", "0,00", "00"},
        {"abc", "0.000.000,0", "0,00", "00"},
        {"123,45", "0.000.123,5", "123,45", "123"},
        {"1.234.567,8", "1.234.567,8", "1.234.567,80", "1.234.568"},
        {"7", "0.000.007,0", "7,00", "07"},
    };
    for (const Formato &f : formatos) {
        EXPECT_EQ(baixa::FormataLeituraAfericao(f.entrada), f.leitura) << f.entrada;
        EXPECT_EQ(baixa::FormataPercentualAfericao(f.entrada), f.percentual) << f.entrada;
        EXPECT_EQ(baixa::FormataSegundosAfericao(f.entrada), f.segundos) << f.entrada;
    }
}

// Fixture for the meter tests: order 12 belongs to request 100 on connection 1, whose meter
// A15K000001 was last read at 1450. The tests go in through the window or call the baixa routines
// directly, and then look at the register, the exchange record and the history.
class HidrometroBaixa : public CommitBaixa {
public:
    // Connection 1 carries A15K000001 (read 1450); meter register rows, one
    // maker, models and situations.
    void medidores(const Campos &maisTipo = {})
    {
        // "S" marks the request type as one that handles meters; with "N" the register step does
        // nothing. Fields a test passes in are added after it.
        Campos t{{"TrataHD_Dif", "S"}};
        t.insert(t.end(), maisTipo.begin(), maisTipo.end());
        basico(t, {{"Cod_ligacao", 1}});
        cadastros();
        // 1450 is the last reading each exchange is compared with. The average of 100 is high on
        // purpose: an exchange at 1500 leaves a residue of 50, which stays below it and raises no
        // extra question. The residue test lowers it to 30.
        ligacao(1, {{"dv_ligacao", "7"},
                    {"Hidrometro", "A15K000001"},
                    {"leitura14", "000001450"},
                    {"Cons_medio", 100}});
        // Two register rows are the starting count. Tests that count HIDROMETRO afterwards expect
        // 2 when nothing was added and 3 after one insert.
        insereHidrometro(contas(), "A15K000001", {{"Diametro", "3/4"}});
        insereHidrometro(contas(), "D15K654321",
                         {{"Diametro", "1 1/4"}, {"Vazao", "10"}, {"QtdeDigitos", 5}, {"Cod_ModeloHD", 1},
                          {"Cod_TipoInstalacaoHD", 0}, {"Cod_SituacaoHD", 0}});
        // The maker is found by the fourth character of the meter number, so K covers A15K000001
        // and D15K654321 alike.
        insere(contas(), "FabricanteHD", {{"Sigla", "K"}, {"Descricao", "KENT"}});
        // The order of insertion matters: MODELO UM gets code 1 and MODELO DOIS code 2, and the
        // tests use those codes directly.
        for (const char *m : {"MODELO UM", "MODELO DOIS"})
            insere(contas(), "tbModeloHD", {{"descricao", m}});
        insere(contas(), "tbSituacaoHD", {{"descricao", "ATIVO"}});
    }
    int historicos(const QString &evento = {})
    {
        // With no event given every history row counts, which is how a test shows that nothing at
        // all was logged.
        return evento.isEmpty() ? conta(contas(), "SELECT COUNT(*) FROM tbHistoricoHD")
                                : conta(contas(), "SELECT COUNT(*) FROM tbHistoricoHD WHERE dsOperacao = ?", {evento});
    }
    // Order 12's exchange to B15K222222, read 1500, on 6 March.
    static baixa::TrocaHidrometro trocaDaOS12()
    {
        // 1500 is above the last reading of 1450, so the exchange is recorded as it stands. Tests
        // change one field of this value to reach the other outcomes.
        baixa::TrocaHidrometro t;
        t.numReq = 100;
        t.dataRef = kRef;
        t.numOS = 12;
        t.anoOS = kAno;
        t.execucao = QDate(2024, 3, 6);
        t.novo = "B15K222222";
        t.leituraFinal = 1500;
        // The setting that turns exchange records on: with "N" or blank the closing goes through
        // and records none.
        t.controle118 = "S";
        // The processing month. A reading in leitura_e_outros for this same month can take the
        // place of the register's last reading.
        t.dataRefProc = "202403";
        return t;
    }
    // The clerk types a meter and leaves the box with the mouse.
    void digita(const QString &numero)
    {
        // setText does not move the focus, so the handler is called by hand. Tests that set the
        // text without this call skip the number rule and its questions.
        janela->TxtNum_hidrometro->setText(numero);
        janela->TxtNum_hidrometro_LostFocus();
    }
};

// The rule when the box is left: messages, the proposed or registered
// diameter, the previous-reading box and the meter data panel.
TEST_F(HidrometroBaixa, LeavingTheNumberBoxChecksTheMeterAndProposesItsDiameter)
{
    medidores();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    // With this flag set, leaving the box goes on to the register step, whose two questions are
    // counted below.
    janela->vExisteHidrometro = true;
    // The connection's own meter has to be loaded, since a later step types this same number and
    // expects no check for it.
    ASSERT_EQ(janela->vHidrometroUsuario, "A15K000001");
    ASSERT_TRUE(janela->Tabela->isTabVisible(13));

    // A wrong length informs, then the register step still runs and the diameter is proposed.
    roteiro.limpa();
    // Answers in the order the boxes come: OK to the length notice, Yes to going on with an
    // unregistered meter, No to registering its data.
    roteiro.responde(caixa::OK).responde(caixa::Yes).responde(caixa::No);
    // Another tab is put in front first, so that finding tab 0 afterwards shows that the rule
    // brought the window back to the number.
    janela->Tabela->setCurrentIndex(2);
    // Nine characters in lower case: one short for the notice, and still enough for the letter C
    // to propose the diameter 1.
    digita("c15k12345");
    ASSERT_EQ(roteiro.quantas(), 3) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.caixas()[0].titulo, "Controle de Cadastro");
    EXPECT_EQ(roteiro.caixas()[0].estilo, caixa::Informacao);
    EXPECT_EQ(roteiro.caixas()[1].texto, u8("Hidrômetro não cadastrado!\rDeseja prosseguir?"));
    EXPECT_EQ(roteiro.caixas()[2].texto, u8("Deseja cadastrar os dados desse novo hidrômetro?"));
    EXPECT_EQ(janela->TxtNum_hidrometro->text(), "C15K12345");
    EXPECT_EQ(janela->Tabela->currentIndex(), 0);
    EXPECT_EQ(janela->txtdiametro_hidr->currentText(), "1");
    EXPECT_TRUE(janela->txtdiametro_hidr->isEnabled());
    // A meter other than the connection's own means an exchange, so the previous reading has to be
    // open for the removed meter's final figure.
    EXPECT_FALSE(janela->MskLeitura_hidrometroAnt->isReadOnly());
    EXPECT_EQ(janela->Label17_4->text(), u8("Dados do Hidrômetro:C15K12345"));

    // A bad letter stops the rule: no register step.
    roteiro.limpa();
    // Emptied first because the step before left "1" there; otherwise an old value could not be
    // told from a new proposal.
    janela->txtdiametro_hidr->setEditText({});
    digita("Z15K123456");
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Exclamacao);
    EXPECT_EQ(janela->txtdiametro_hidr->currentText(), "");

    // A registered meter of no connection: its diameter, locked, and the panel filled.
    roteiro.limpa();
    janela->txtdiametro_hidr->setEditText({});
    digita("D15K654321");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(janela->txtdiametro_hidr->currentText(), "1 1/4");
    // The lock tells the register's diameter from a proposed one: a proposal stays open to change,
    // a registered value does not.
    EXPECT_FALSE(janela->txtdiametro_hidr->isEnabled());
    EXPECT_EQ(janela->cmbModeloHD->currentText(), "MODELO UM");
    EXPECT_EQ(janela->txtVazao->text(), "10");
    EXPECT_TRUE(janela->txtVazao->isReadOnly());
    // The box holds the maker's name, a run of blanks and the code at the end, so the code travels
    // in the text itself.
    EXPECT_TRUE(janela->txtFabricante->text().startsWith("KENT   "));
    EXPECT_TRUE(janela->txtFabricante->text().endsWith("01"));

    // An unregistered meter does not keep the maker shown before.
    roteiro.responde(caixa::Yes).responde(caixa::No);
    // The fourth character is K, a maker on file, and the maker box still comes out empty: the
    // maker is shown for a registered meter, not worked out from what was typed.
    digita("B15K111111");
    EXPECT_TRUE(janela->txtFabricante->text().isEmpty());
    EXPECT_TRUE(janela->txtVazao->text().isEmpty());
    EXPECT_FALSE(janela->txtVazao->isReadOnly());

    // The connection's own meter greys the previous reading and leaves the panel alone.
    roteiro.limpa();
    digita("A15K000001");
    EXPECT_EQ(roteiro.quantas(), 0);
    // Back on its own meter nothing was exchanged, so the previous reading is closed and taken out
    // of the tab order as well.
    EXPECT_TRUE(janela->MskLeitura_hidrometroAnt->isReadOnly());
    EXPECT_EQ(janela->MskLeitura_hidrometroAnt->focusPolicy(), Qt::NoFocus);
    // The caption still names the meter typed before, which shows that the panel was not loaded
    // again for the connection's own number.
    EXPECT_EQ(janela->Label17_4->text(), u8("Dados do Hidrômetro:B15K111111"));

    // Under "S" any text passes without a message; in Enter mode leaving the box runs nothing.
    estado().ParamControle163 = true;
    // This state is shared by the whole program, so it is put back right after the check. The
    // checks in between are EXPECTs, which do not leave the test before the reset.
    roteiro.limpa();
    digita("??");
    EXPECT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("|").toStdString(); // only the register's questions
    EXPECT_FALSE(roteiro.textos().join("|").contains("Controle de Cadastro"));
    estado().ParamControle163 = false;
    // Without the flag the register step stays out, which is why one box is expected for "Z" below
    // and not three.
    janela->vExisteHidrometro = false;
    janela->vEnterAvanca = true;
    roteiro.limpa();
    // Enter moves between boxes in this mode and the key handler runs the rule. If leaving the box
    // ran it too, the clerk would get the same message twice.
    digita("Z");
    EXPECT_EQ(roteiro.quantas(), 0);
    janela->TxtNum_hidrometro_KeyUp(Qt::Key_Return);
    EXPECT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(janela->vEnterAvanca);
    // The handler's own marker is down again after the run, while the Enter mode stays on. A
    // marker left up would carry over to the next time the box is left.
    EXPECT_FALSE(janela->vEnterNoHidrometro);
}

// The register row at the commit: added, brought up to date with a history
// row, or left alone; never for a request type that does not handle meters.
TEST_F(HidrometroBaixa, TheRegisterRowIsAddedOrUpdatedWithItsHistory)
{
    medidores();
    baixa::DadosHidrometro d;
    d.numero = "B15K222222";
    d.fabricante = 1;
    // Blanks around the figure are dropped on the way in: " 5 " is stored as "5".
    d.vazao = " 5 ";
    d.diametro = "3/4";
    d.digitos = 6;
    d.modelo = 2;
    using G = baixa::HidrometroGravado;
    EXPECT_EQ(baixa::GravaDadosHidrometro(req(), 1, d, 100, kRef, 1), G::Inserido);
    const db::Row r = contas().query("SELECT * FROM HIDROMETRO WHERE Hidrometro = 'B15K222222'").front();
    EXPECT_EQ(r.text("Vazao"), "5");
    EXPECT_EQ(r.integer("Cod_FabricanteHD"), 1);
    EXPECT_EQ(r.integer("QtdeDigitos"), 6);
    EXPECT_EQ(r.integer("Cod_ModeloHD"), 2);
    // Adding a meter writes no history row; the log here is for changes to one already registered.
    EXPECT_EQ(historicos(), 0);

    // The same value now points at a registered meter. Model and situation match the row, while
    // flow, diameter and digits differ from its 10, 1 1/4 and 5. The result is still no change,
    // since those three are not compared.
    d.numero = "D15K654321";
    d.modelo = 1;
    EXPECT_EQ(baixa::GravaDadosHidrometro(req(), 1, d, 100, kRef, 1), G::SemMudanca);
    EXPECT_EQ(historicos(), 0);
    // The new situation is what makes this an update. The flow of 99 goes along to show that it is
    // dropped even when the row is written.
    d.situacao = 1;
    d.vazao = "99";
    EXPECT_EQ(baixa::GravaDadosHidrometro(req(), 1, d, 100, kRef, 1), G::Alterado);
    EXPECT_EQ(historicos(u8("ALTERAÇÃO DE DADOS DO HIDRÔMETRO")), 1);
    const db::Row h = contas().query("SELECT * FROM HIDROMETRO WHERE Hidrometro = 'D15K654321'").front();
    EXPECT_EQ(h.integer("Cod_SituacaoHD"), 1);
    EXPECT_EQ(h.text("Vazao"), "10"); // a registered meter's own data stay

    // Type 2 does not handle meters, so a number not yet in the register is left out instead of
    // added.
    tipo(2, {{"TrataHD_Dif", "N"}});
    d.numero = "B15K333333";
    EXPECT_EQ(baixa::GravaDadosHidrometro(req(), 2, d, 100, kRef, 1), G::Nada);
    // The two rows of the fixture and B15K222222 added above: neither the update nor the refused
    // type added one.
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM HIDROMETRO"), 3);

    // Every box left blank: no maker, no invoice, empty texts, no digits.
    baixa::DadosHidrometro vazio;
    vazio.numero = "B15K444444";
    EXPECT_EQ(baixa::GravaDadosHidrometro(req(), 1, vazio, 100, kRef, 1), G::Inserido);
    const db::Row v = contas().query("SELECT * FROM HIDROMETRO WHERE Hidrometro = 'B15K444444'").front();
    EXPECT_EQ(v.text("Vazao") + "|" + v.text("Diametro"), "|");
    // Apart from the comparison above, this tells an empty text from a NULL, which could read the
    // same once joined into a string.
    EXPECT_FALSE(v.isNull("Vazao") || v.isNull("Diametro"));
    EXPECT_EQ(v.integer("Cod_FabricanteHD") + v.integer("Cod_NotaFiscalHD") + v.integer("QtdeDigitos"), 0);
}

// The removed meter's final reading against the last one known, through a
// whole closing: the record, its two history rows, and the question.
TEST_F(HidrometroBaixa, AnExchangedMeterIsRecordedWhenItsFinalReadingIsAboveTheLast)
{
    // A record needs the setting "S" and a final reading above 1450. At 1450 exactly nothing is
    // recorded and nothing is asked. At 1400 the clerk decides whether to go on, and a Yes closes
    // the order but still records nothing.
    struct Caso {
        const char *controle118;
        const char *final;
        int resposta; // 0: no question expected
        bool fecha, grava;
    } casos[] = {
        {"S", "1500", 0, true, true},
        {"S", "1450", 0, true, false},
        {"S", "1400", caixa::Yes, true, false},
        {"S", "1400", caixa::No, false, false},
        {"N", "1500", 0, true, false},
        {"", "1500", 0, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.controle118) + " " + c.final + " " + std::to_string(c.resposta));
        // Each row closes the order or leaves it half filled, so the data start again from the
        // beginning.
        recomeca();
        medidores();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        // Set after the order is loaded, so that the row's setting is the one in force when the
        // closing runs.
        janela->vControle118 = c.controle118;
        // The text is set without leaving the box, so the unregistered meter raises no question
        // and the boxes counted below are those of the closing itself.
        janela->TxtNum_hidrometro->setText("B15K222222");
        janela->MskLeitura_hidrometroAnt->setText(c.final);
        if (c.resposta)
            roteiro.responde(c.resposta);
        // The question waits with nothing held: no transaction open on
        // either database while the clerk reads it.
        int perguntas = 0;
        bool preso = false;
        roteiro.aoMostrar([&](const caixa::Registro &b) {
            if (!b.texto.contains(u8("Leitura do hidrômetro trocado MENOR")))
                return;
            ++perguntas;
            // The flag keeps a hit from an earlier box. Both databases are looked at, since a lock
            // left on either would last as long as the clerk takes to answer.
            preso = preso || req().transactionDepth() > 0 || contas().transactionDepth() > 0;
        });
        // Drops the boxes recorded while loading. The answer queued above has to survive it: the
        // two rows at 1400 differ in nothing else and end differently.
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        if (c.resposta) {
            ASSERT_GE(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.caixas()[0].texto.contains(u8("Leitura do hidrômetro trocado MENOR")));
            EXPECT_EQ(perguntas, 1);
            EXPECT_FALSE(preso);
        } else {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        }
        // "3" is a closed order and "0" one still open, so a No leaves the order as it was.
        EXPECT_EQ(situacaoOS(), c.fecha ? "3" : "0");
        const db::Rows r = contas().query("SELECT * FROM DadosAdicionaisUsuario13");
        ASSERT_EQ(r.size(), c.grava ? 1 : 0);
        // The two history rows go with the record: both meters are logged when it is written and
        // neither when it is not.
        EXPECT_EQ(historicos(u8("HIDRÔMETRO RETIRADO")), c.grava ? 1 : 0);
        EXPECT_EQ(historicos(u8("HIDRÔMETRO INSTALADO")), c.grava ? 1 : 0);
        if (c.grava) {
            // The previous reading comes from the connection's register and not from the window,
            // where the clerk typed just the 1500.
            EXPECT_EQ(r.front().integer("LeituraAnt"), 1450);
            EXPECT_EQ(r.front().integer("LeituraTroca"), 1500);
            EXPECT_EQ(r.front().text("HidrometroAnt"), "A15K000001");
            EXPECT_EQ(r.front().text("HidrometroTroca"), "B15K222222");
            // "0" is a record still open; while it stays so, a later closing may write over it.
            EXPECT_EQ(r.front().text("Situacao"), "0");
            EXPECT_EQ(ParaDataHora(r.front().value("Data_troca")).date(), QDate(2024, 3, 6));
        }
    }
}

// A month's reading taken before the execution replaces the register's;
// a record already past "0" or "C" is left alone.
TEST_F(HidrometroBaixa, TheLastReadingComesFromTheMonthWhenTakenBeforeTheExecution)
{
    medidores();
    baixa::TrocaHidrometro t = trocaDaOS12();
    // The month's reading is dated 7 March, one day after the execution, so it does not count yet
    // and 1450 stands. Moved to 5 March it does, and 1490 becomes the last reading.
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", 1}, {"data_ref", "202403"}, {"cod_servico", 1},
                                          {"situacao", "1"}, {"data_leitura", dia(7, 3, 2024)}, {"leitura", 1490}});
    EXPECT_EQ(baixa::LeTrocaHidrometro(req(), t).ultima, 1450);
    contas().exec("UPDATE leitura_e_outros SET data_leitura = ?", {dia(5, 3, 2024)});
    const baixa::LeituraTroca l = baixa::LeTrocaHidrometro(req(), t);
    EXPECT_EQ(l.ultima, 1490);
    EXPECT_TRUE(baixa::GravaTrocaHidrometro(req(), t, l));
    // A record in "C" can still be rewritten, so the reading goes from 1500 to 1600.
    contas().exec("UPDATE DadosAdicionaisUsuario13 SET Situacao = 'C'");
    t.leituraFinal = 1600;
    EXPECT_TRUE(baixa::GravaTrocaHidrometro(req(), t, l));
    // In "F" the record is fixed: the write returns false, and the 1700 does not replace the 1600.
    contas().exec("UPDATE DadosAdicionaisUsuario13 SET Situacao = 'F'");
    t.leituraFinal = 1700;
    EXPECT_FALSE(baixa::GravaTrocaHidrometro(req(), t, l));
    EXPECT_EQ(contas().scalar("SELECT LeituraTroca FROM DadosAdicionaisUsuario13").toInt(), 1600);
    // The register already carrying the new meter: nothing to judge.
    contas().exec("UPDATE usuario SET Hidrometro = 'b15k222222 '");
    // The register's text is in lower case with a blank at the end and still counts as B15K222222,
    // so the comparison ignores both.
    EXPECT_FALSE(baixa::LeTrocaHidrometro(req(), t).aplica);
}

// A paid-off request judges the register even where it already carries the
// new meter, and one concluded takes the last reading from the exchange
// record still open; otherwise the register carrying it means nothing to judge.
TEST_F(HidrometroBaixa, TheRequestsStateDecidesWhichMeterAndReadingAreJudged)
{
    // Situation 3, and 5 with "N", judge nothing. 5 with "P" judges against the register's 1450. 5
    // with "S", 6 and 7 take the record's 1470 while it is in "0" or "C". With the record in "F",
    // situation 7 falls back to 1450.
    struct Caso {
        int situacao;
        const char *arquivo, *registro; // the exchange record's state
        bool aplica;
        qint64 ultima;
    } casos[] = {
        {3, "", "0", false, 0},   {5, "N", "0", false, 0}, {5, "P", "0", true, 1450}, {5, "S", "0", true, 1470},
        {6, "", "C", true, 1470}, {7, "", "0", true, 1470}, {7, "", "F", true, 1450},
    };
    medidores();
    contas().exec("UPDATE usuario SET Hidrometro = 'b15k222222 '");
    // The record's 1470 differs from the register's 1450 on purpose: the number that comes back
    // tells which source was read.
    insere(contas(), "DadosAdicionaisUsuario13",
           {{"Cod_Ligacao", 1}, {"Num_OS", 12}, {"Ano_OS", kAno}, {"HidrometroAnt", "A15K000001"},
            {"LeituraAnt", 1470}, {"HidrometroTroca", "B15K222222"}, {"LeituraTroca", 1500}, {"Data_Proc", ""}});
    const baixa::TrocaHidrometro t = trocaDaOS12();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.situacao) + c.arquivo + c.registro);
        contas().exec("UPDATE DadosAdicionaisUsuario13 SET Situacao = ?", {c.registro});
        req().exec("UPDATE Requerimento SET Situacao = ?, ArqGeradoContasConsumo = ?", {c.situacao, c.arquivo});
        const baixa::LeituraTroca l = baixa::LeTrocaHidrometro(req(), t);
        EXPECT_EQ(l.aplica, c.aplica);
        // The other fields are compared just where the exchange applies; without it the table
        // gives no last reading to expect.
        if (c.aplica) {
            EXPECT_EQ(l.codLigacao, 1);
            // The previous meter comes from the register as it is stored, even where the reading
            // comes from the record, whose own previous meter is A15K000001.
            EXPECT_EQ(l.hidrometroAnt.trimmed(), "b15k222222");
            EXPECT_EQ(l.ultima, c.ultima);
        }
    }
}

// Order 12 issued twice, to request 100 on connection 1 and to request 200
// on connection 2, each with its exchange row (the other's written first):
// the closing reads and writes connection 1's row only.
TEST_F(HidrometroBaixa, AnOrderNumberIssuedTwiceRecordsTheExchangeOnItsOwnConnectionsRow)
{
    medidores();
    // This state makes the exchange record the source of the last reading. With the register's
    // 1450 in use, a wrong choice between the two rows would not show.
    req().exec("UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S'");
    requerimento(200, 1, {{"Cod_ligacao", 2}});
    // Both rows carry order 12 and the same year, so a search by order alone matches either. The
    // readings 900 and 1460 tell which one was taken.
    for (const auto &[lig, hd, ant, troca] :
         {std::tuple{2, "A15K000002", 900, "C15K333333"}, std::tuple{1, "A15K000001", 1460, "OLD"}})
        insere(contas(), "DadosAdicionaisUsuario13",
               {{"Cod_Ligacao", lig}, {"Num_OS", 12}, {"Ano_OS", kAno}, {"HidrometroAnt", hd}, {"Data_Proc", ""},
                {"Situacao", "0"}, {"LeituraAnt", ant}, {"HidrometroTroca", troca}, {"LeituraTroca", ant}});
    baixa::TrocaHidrometro t = trocaDaOS12();
    const baixa::LeituraTroca l = baixa::LeTrocaHidrometro(req(), t);
    EXPECT_EQ(l.ultima, 1460);
    EXPECT_TRUE(baixa::GravaTrocaHidrometro(req(), t, l));
    QStringList linhas;
    for (const db::Row &r : contas().query("SELECT * FROM DadosAdicionaisUsuario13 ORDER BY Cod_Ligacao"))
        linhas << QStringList{r.text("Cod_Ligacao"), r.text("LeituraAnt"), r.text("HidrometroTroca").trimmed(),
                              r.text("LeituraTroca")}
                      .join("|");
    // Connection 1's row takes the new meter and its 1500 and keeps the 1460 as the previous
    // reading. Connection 2's row is as it was inserted.
    EXPECT_EQ(linhas, QStringList({"1|1460|B15K222222|1500", "2|900|C15K333333|900"}));
}

// Order 12 issued to request 100 on connection 1 and to request 200 on
// connection 2. Connection 2's exchange row to the meter the box shows is
// written first and fixed: the window shows the previous reading of its own
// connection's row, open to change, and with no row of its own the order's
// reading, never the other connection's.
TEST_F(HidrometroBaixa, TheWindowLoadsTheExchangeRowOfItsOwnConnectionForAnOrderNumberIssuedTwice)
{
    // First with a row of its own, then without one, where the reading has to come from the order
    // instead of the other connection's row.
    for (const bool proprio : {true, false}) {
        SCOPED_TRACE(proprio);
        recomeca();
        medidores();
        tiraChaveOS(req());
        // There is no WHERE, so this has to run before the second order 12 is added; afterwards it
        // would overwrite that one's 1200 as well.
        req().exec("UPDATE OS SET leitura_hidrometro_antigo = 1300");
        requerimento(200, 1, {{"Cod_ligacao", 2}});
        os(12, 200, {{"leitura_hidrometro_antigo", 1200}});
        for (const auto &[lig, troca, sit] : {std::tuple{2, 900, "F"}, std::tuple{1, 1460, "0"}})
            if (lig == 2 || proprio)
                insere(contas(), "DadosAdicionaisUsuario13",
                       {{"Cod_Ligacao", lig}, {"Num_OS", 12}, {"Ano_OS", kAno}, {"HidrometroAnt", "X15K000009"},
                        {"Data_Proc", ""}, {"Situacao", sit}, {"LeituraAnt", 800}, {"HidrometroTroca", "A15K000001"},
                        {"LeituraTroca", troca}});
        caixa::Roteiro roteiro;
        abre();
        // The key is the order in six digits, the year and a last digit: 00001220243. Both orders
        // numbered 12 fit it.
        buscaOS(zeros(12, 6) + "2024" + "3");
        // The request has to be the first one, otherwise the readings below would be compared for
        // the wrong connection.
        ASSERT_EQ(janela->vNum_Requerimento, 100) << roteiro.textos().join("|").toStdString();
        ASSERT_EQ(janela->TxtNum_hidrometro->text(), "A15K000001");
        // Each candidate has its own number: 1460 from its own row, 1300 from its own order, 900
        // and 1200 from the other connection. The box fills them to nine digits.
        EXPECT_EQ(janela->MskLeitura_hidrometroAnt->text(), proprio ? "000001460" : "000001300");
        // The other connection's row is in "F", which is fixed; an open box shows that its state
        // was not taken over either.
        EXPECT_FALSE(janela->MskLeitura_hidrometroAnt->isReadOnly());
    }
}

// The meter already on another connection stops the closing inside its
// transaction: the box, the number box, and nothing written.
TEST_F(HidrometroBaixa, AMeterOnAnotherConnectionRollsTheClosingBack)
{
    // This setting and the integration level set on the window below go together: the test of the
    // same refusal as data sets both as well.
    medidores({{"Informa_Contas_e_Consumo", "T"}});
    ligacao(2, {{"dv_ligacao", "4"}, {"Hidrometro", "B15K222222"}});
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->vNivelIntegSist = 1;
    janela->vControle118 = "S";
    // Typed in lower case, while connection 2 has it in upper case; the search has to find it all
    // the same.
    janela->TxtNum_hidrometro->setText("b15k222222");
    janela->MskLeitura_hidrometroAnt->setText("1500");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    // One box and no more: the exchange at 1500 is above the last reading and raises no question
    // before the refusal.
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.ultima().texto,
              u8("Atenção...! O requerimento 00100.032024 está cadastrado com o número de hidrômetro já existente em "
                 "outra ligação (00002-4), verifique. Processo interrompido...!"));
    EXPECT_EQ(situacaoOS(), "0");
    // The team rows are written by the closing too, so an empty table shows that the whole
    // transaction was undone.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario13"), 0);
    EXPECT_EQ(req().transactionDepth(), 0);

    // Its own connection and an all-zero serial do not count.
    EXPECT_EQ(baixa::LigacaoComHidrometro(req(), "B15K222222", 2), "");
    // The last argument is the connection to leave out. With 2 the meter's own connection is
    // skipped and nothing is found; with 0 none is skipped. The answer is the connection in five
    // digits with its dv_ligacao.
    EXPECT_EQ(baixa::LigacaoComHidrometro(req(), "B15K222222", 0), "00002-4");
    contas().exec("UPDATE usuario SET Hidrometro = 'B15K000000' WHERE cod_ligacao = 2");
    EXPECT_EQ(baixa::LigacaoComHidrometro(req(), "B15K000000", 1), "");
}

// What the meter steps write goes with the closing: a failure after them
// leaves no register row, record or history row.
TEST_F(HidrometroBaixa, AFailedClosingTakesTheMeterWritesWithIt)
{
    medidores();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->vControle118 = "S";
    janela->vExisteHidrometro = true;
    // Yes to going on with an unregistered meter and No to registering its data, both asked when
    // the box is left.
    roteiro.responde(caixa::Yes).responde(caixa::No);
    janela->TxtNum_hidrometro->setText("B15K222222");
    janela->TxtNum_hidrometro_LostFocus();
    janela->txtVazao->setText("5");
    janela->cmbModeloHD->setCurrentIndex(1);
    janela->MskLeitura_hidrometroAnt->setText("1500");
    // A copy of the window's own hook: the replacement calls it, and it is put back for the second
    // run.
    auto real = janela->ganchosCommit.Gravar_DadosAdicionaisUsuario13;
    // The failure comes after the real exchange step, so by then there are meter writes to undo.
    // Failing before it would prove nothing about them.
    janela->ganchosCommit.Gravar_DadosAdicionaisUsuario13 = [real](db::Connection &c) {
        if (real)
            real(c);
        // The table does not exist, so the statement fails on the connection the closing itself is
        // using.
        c.exec("INSERT INTO tabela_que_nao_existe VALUES (1)");
        return true;
    };
    // Answers the box that reports the failure.
    roteiro.responde(caixa::Cancel);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(situacaoOS(), "0");
    // Two rows are those of the fixture, so the new meter's row went with the rollback although it
    // is stored in the other database.
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM HIDROMETRO"), 2);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario13"), 0);
    EXPECT_EQ(historicos(), 0);

    // Given again without the failure, all of it is written.
    janela->ganchosCommit.Gravar_DadosAdicionaisUsuario13 = real;
    // The order is loaded again and the boxes filled anew, so the second run does not depend on
    // what the failed one left in the window.
    preenche(12, true);
    janela->vControle118 = "S";
    janela->TxtNum_hidrometro->setText("B15K222222");
    janela->TxtNum_hidrometro_LostFocus();
    janela->txtVazao->setText("5");
    janela->cmbModeloHD->setCurrentIndex(1);
    janela->MskLeitura_hidrometroAnt->setText("1500");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    EXPECT_EQ(situacaoOS(), "3");
    const db::Rows h = contas().query("SELECT Vazao, Cod_ModeloHD FROM HIDROMETRO WHERE Hidrometro = 'B15K222222'");
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h.front().text("Vazao"), "5");
    // The second entry of the list has index 1 and code 2: the row stores the model's code, not
    // its position.
    EXPECT_EQ(h.front().integer("Cod_ModeloHD"), 2);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario13"), 1);
    // One row for the meter removed and one for the meter installed; adding the new meter to the
    // register writes none.
    EXPECT_EQ(historicos(), 2);
}

// The checks of a meter exchange before the transaction: the residue over
// the average, and a connection that depends on a master meter.
TEST_F(HidrometroBaixa, ResidueAndMasterMeterChecksStopTheClosingBeforeItWrites)
{
    // The residue is the final reading less the last one known. 1500 less 1450 is 50, above the
    // average of 30, and asks; 1470 leaves 20 and does not. The master rows leave the final
    // reading empty, so their outcome does not depend on the residue.
    struct Caso {
        const char *nome;
        const char *final;   // removed meter's reading; "" none
        int resposta;        // answer to the residue question, 0 none expected
        bool mestre;         // master-meter boxes shown
        const char *codMestre, *hidrometro, *controle043;
        bool fecha;
        const char *texto;   // start of the box shown
    } casos[] = {
        {"residue above average, Yes", "1500", caixa::Yes, false, "", "B15K222222", "", true, "Atenção...!"},
        {"residue above average, No", "1500", caixa::No, false, "", "B15K222222", "", false, "Atenção...!"},
        {"residue within average", "1470", 0, false, "", "B15K222222", "", true, ""},
        {"no master code", "", 0, true, "", "B15K222222", "", false,
         "É necessário informar o código da ligação mestre"},
        {"master without meter", "", 0, true, "00002-4", "", "", false,
         "É necessário informar o número do hidrômetro por se tratar"},
        {"master without meter, setting 03", "", 0, true, "00002-4", "", "03", true, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        medidores();
        // Lowered from the fixture's 100, under which a residue of 50 would pass without a
        // question.
        contas().exec("UPDATE usuario SET Cons_medio = 30");
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        janela->TxtNum_hidrometro->setText(c.hidrometro);
        janela->MskLeitura_hidrometroAnt->setText(c.final);
        // With "03" a dependent connection may close without a meter number; the row before it
        // differs in this setting alone and is stopped.
        janela->vControle043 = c.controle043;
        // The exchanged meter's reading check (setting 118) is the test's above.
        janela->vControle118 = "N";
        // Showing these boxes marks the connection as dependent. In the other rows they are left
        // alone and no master code is asked for.
        if (c.mestre) {
            janela->mskCodLigacao_HidromMestre->show();
            janela->CmdAddHidrom_Mestre->show();
            janela->mskCodLigacao_HidromMestre->setText(c.codMestre);
        }
        if (c.resposta)
            roteiro.responde(c.resposta);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        if (*c.texto) {
            ASSERT_GE(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.caixas()[0].texto.startsWith(u8(c.texto))) << roteiro.caixas()[0].texto.toStdString();
        } else {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        }
        if (c.resposta) {
            // The question names the residue itself, 50, and not the average it was compared with.
            EXPECT_TRUE(roteiro.caixas()[0].texto.contains("(50m3)"));
        }
        EXPECT_EQ(situacaoOS(), c.fecha ? "3" : "0");
        if (!c.fecha) {
            // A closing stopped by these checks has not reached its writes, so there is no team
            // row either.
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
        }
    }
}

// The model-1 test on tab 3: a blank box becomes the zero text, and the
// verdict comes when every box has a value.
TEST_F(HidrometroBaixa, TheVolumetricTestFormatsEachBoxAndShowsItsVerdict)
{
    medidores();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->TxtVLc_LeituraInicial->setText("100");
    // The handler is told which box was left, formats that one and then tries the verdict: 100
    // becomes 0.000.100,0.
    janela->Afericao_LostFocus(janela->TxtVLc_LeituraInicial);
    EXPECT_EQ(janela->TxtVLc_LeituraInicial->text(), "0.000.100,0");
    EXPECT_EQ(janela->TxtResultado->text(), "-");
    // A box left blank is not kept blank. It gets the zero text, which from then on counts as a
    // value.
    janela->Afericao_LostFocus(janela->TxtVLc_LeituraFinal);
    EXPECT_EQ(janela->TxtVLc_LeituraFinal->text(), "0.000.000,0");
    // Both meters advance by 10, from 100 to 110. The seconds are now the one box without a value,
    // so the verdict stays "-".
    janela->TxtVLc_LeituraFinal->setText("110");
    janela->TxtVLp_LeituraInicial->setText("100");
    janela->TxtVLp_LeituraFinal->setText("110");
    janela->Afericao_LostFocus(janela->TxtVLp_LeituraFinal);
    EXPECT_EQ(janela->TxtResultado->text(), "-");
    // Leaving the blank seconds writes "00", the last value missing. A verdict now comes out, in
    // red, since with no time measured it cannot be normal.
    janela->Afericao_LostFocus(janela->MskSegundoVazao);
    EXPECT_EQ(janela->MskSegundoVazao->text(), "00");
    EXPECT_FALSE(janela->TxtResultado->text().startsWith("NORMAL"));
    EXPECT_EQ(corHd(janela->TxtResultado), kVermelhoHd);
    janela->MskSegundoVazao->setText("30");
    janela->Afericao_LostFocus(janela->MskSegundoVazao);
    // The window keeps the verdict in a variable as well as in the box, and the two have to agree.
    EXPECT_EQ(janela->TxtResultado->text(), janela->vResultadoAfericao);
    // Either verdict will do: what is checked is the word followed by its figure in brackets, not
    // the calculation.
    EXPECT_TRUE(janela->vResultadoAfericao.startsWith("NORMAL (") || janela->vResultadoAfericao.startsWith("ANORMAL ("));

    // Model 2 through its boxes: the verdict and each box's colour.
    janela->TxtQminimoPerc->setText("12");
    janela->TxtQtransicaoPerc->setText("2");
    janela->TxtQnominalPerc->setText("1");
    // Leaving one box is enough to judge the three: the minimum of 12 is over its 10 and turns red
    // although it was not the box left.
    janela->Afericao_LostFocus(janela->TxtQnominalPerc);
    EXPECT_EQ(janela->TxtQnominalPerc->text(), "1,00");
    EXPECT_EQ(janela->TxtResultado2->text(), "REPROVADO");
    EXPECT_EQ(corHd(janela->TxtResultado2), kVermelhoHd);
    EXPECT_EQ(corHd(janela->TxtQminimoPerc), kVermelhoHd);
    EXPECT_EQ(corHd(janela->TxtQtransicaoPerc), kAzulHd);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// The captions around a box of the accuracy tabs: the one opening its row,
// the one just left of it and the one heading its column.
QString rotulosHd(const QLineEdit *caixa)
{
    // The captions are found by their place in the grid, so a box moved to another kind of layout
    // is reported as "no grid" instead of crashing the test.
    const auto *g = qobject_cast<const QGridLayout *>(caixa->parentWidget()->layout());
    if (!g)
        return "no grid";
    int linha = 0, coluna = 0, linhas = 0, colunas = 0;
    g->getItemPosition(g->indexOf(caixa), &linha, &coluna, &linhas, &colunas);
    // Gives an empty text for a place outside the grid, an empty cell or a cell holding something
    // other than a label, such as the box next to it.
    const auto texto = [&](int l, int c) {
        QLayoutItem *i = l >= 0 && c >= 0 ? g->itemAtPosition(l, c) : nullptr;
        const auto *r = i ? qobject_cast<const QLabel *>(i->widget()) : nullptr;
        return r ? r->text() : QString();
    };
    // A caption that both opens the row and stands next to the box appears twice, as with the
    // seconds. For a box further right the neighbour is another box, so the middle part is empty.
    return texto(linha, 0) + " | " + texto(linha, coluna - 1) + " | " + texto(0, coluna);
}

// Boxes and captions are tied by position alone. This catches a row or column swapped when the
// tabs are rearranged, where a clerk would type a reading under the wrong meter. No order is
// loaded, since the captions do not depend on one.
TEST_F(HidrometroBaixa, TheAccuracyTabsCaptionEachMeterFlowAndReading)
{
    medidores();
    abre();
    const QString vlc = u8("Hidrômetro a ser controlado (VLc):"), vlp = u8("Hidrômetro padrão (VLp):");
    const struct {
        QLineEdit *caixa;
        QString rotulos;
    } casos[] = {
        {janela->TxtVLc_LeituraInicial, vlc + " | Leitura inicial: | "},
        {janela->TxtVLc_LeituraFinal, vlc + " | Leitura final: | "},
        {janela->TxtVLp_LeituraInicial, vlp + " | Leitura inicial: | "},
        {janela->TxtVLp_LeituraFinal, vlp + " | Leitura final: | "},
        {janela->MskSegundoVazao, "Segundos para 10 litros: | Segundos para 10 litros: | "},
        {janela->TxtQminimoInic, u8("Q. Mínimo: | Q. Mínimo: | Leitura inicial")},
        {janela->TxtQminimoFinal, u8("Q. Mínimo: |  | Leitura final")},
        {janela->TxtQminimoPerc, u8("Q. Mínimo: |  | Perc. (%)")},
        {janela->TxtQtransicaoInic, u8("Q. Transição: | Q. Transição: | Leitura inicial")},
        {janela->TxtQtransicaoFinal, u8("Q. Transição: |  | Leitura final")},
        {janela->TxtQtransicaoPerc, u8("Q. Transição: |  | Perc. (%)")},
        {janela->TxtQnominalInic, "Q. Nominal: | Q. Nominal: | Leitura inicial"},
        {janela->TxtQnominalFinal, "Q. Nominal: |  | Leitura final"},
        {janela->TxtQnominalPerc, "Q. Nominal: |  | Perc. (%)"},
    };
    // The box's object name goes with a failure, as the table's rows have no names of their own.
    for (const auto &c : casos)
        EXPECT_EQ(rotulosHd(c.caixa), c.rotulos) << c.caixa->objectName().toStdString();
}

// Fixture for the seal pop-up: two types with one seal each, L-100 of Plastico and L-200 of Metal.
// The pop-up is a window apart from the closing and hands its result back to it on saving.
class LacreBaixa : public HidrometroBaixa {
public:
    void lacres()
    {
        insere(contas(), "cad_tipolacre", {{"Descricao", "Plastico"}});
        insere(contas(), "cad_tipolacre", {{"Descricao", "Metal"}});
        // The codes are read back instead of assumed, so the seals keep their right type whatever
        // numbers the database gives.
        const int plastico = contas().scalar("SELECT id_tipo FROM cad_tipolacre WHERE Descricao = 'Plastico'").toInt();
        const int metal = contas().scalar("SELECT id_tipo FROM cad_tipolacre WHERE Descricao = 'Metal'").toInt();
        insere(contas(), "cad_lacre", {{"num_lacre", "L-100"}, {"tipo_lacre", plastico}});
        insere(contas(), "cad_lacre", {{"num_lacre", "L-200"}, {"tipo_lacre", metal}});
        idL100 = contas().scalar("SELECT id_lacre FROM cad_lacre WHERE num_lacre = 'L-100'").toLongLong();
    }
    // Asked for again each time it is needed, since a save closes the pop-up and a pointer kept
    // from before would be left dangling.
    FrmOS_Baixa_Adicional *popup() { return FrmOS_Baixa_Adicional::aberta(); }
    void TearDown() override
    {
        // An assertion that fails leaves the pop-up open. It is closed before the base fixture
        // ends, so that it does not pass into the next test.
        if (FrmOS_Baixa_Adicional *p = popup())
            p->close();
        HidrometroBaixa::TearDown();
    }
    qint64 idL100 = 0;
};

// The seal is looked up, checked and handed back field by field.
TEST_F(LacreBaixa, ASavedSealReachesTheClosingWithItsSixFields)
{
    medidores();
    lacres();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->txtLacreHD_Click();
    FrmOS_Baixa_Adicional *p = popup();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->MskNum_OS_lacre->text(), "00001220243");
    // The same list serves twice: it holds the seal types when the pop-up opens, and the seals
    // found once a search has run.
    ASSERT_EQ(p->CmbTipoLacreOS->count(), 2); // the types
    EXPECT_TRUE(p->CmbTipoLacreOS->itemText(0).startsWith("PLASTICO    "));

    // A blank number lists every seal with its own type.
    p->Busca_Lacre();
    ASSERT_EQ(p->CmbTipoLacreOS->count(), 2);
    EXPECT_TRUE(p->CmbTipoLacreOS->itemText(1).startsWith("METAL "));
    // An entry ends with the seal's number after an asterisk, so choosing one carries all the save
    // needs to identify it.
    EXPECT_TRUE(p->CmbTipoLacreOS->itemText(1).endsWith("*L-200"));

    // Blanks typed around a number make it unknown; it cannot be saved.
    p->TxtNumLacreOS->setText(" L-100");
    // No to adding the unknown number, so the seal register stays as it was.
    roteiro.responde(caixa::No);
    p->Busca_Lacre();
    EXPECT_EQ(roteiro.ultima().texto, u8("Atenção...! Numero de Lacre não cadastrado...!\r\nDeseja Cadastrar?"));
    EXPECT_EQ(p->CmbTipoLacreOS->count(), 0);
    p->MskDataInstalacaoLacre->setText("05032024");
    // The date is good and the number box is filled, but the search left no entry to take a seal
    // from. The save answers as for a blank number.
    p->CmdGravarLacreOS_Click();
    EXPECT_EQ(roteiro.ultima().texto, "Numero de Lacre em branco...!");
    EXPECT_TRUE(janela->vInfoLacre.vazio());

    // Dates are typed as day, month and year without separators. A missing installation date is
    // refused and a missing violation date is stored as 1900-01-01. A note that is empty or just
    // blanks becomes "-". Seven digits are accepted: 5032024 is 5 March 2024.
    struct Caso {
        const char *obs, *instalacao, *violacao, *recusa, *texto;
    } casos[] = {
        {"", "", "", "Data de instalação inválida...!", ""},
        {"", "31022024", "", "Data de instalação inválida...!", ""},
        {"", "05032024", "32012024", "Data de violação inválida...!", ""},
        {"", "01019999", "", "Data MAIOR que a atual. Verifique...!", ""},
        {"", "05032024", "", "", "-*2024-03-05*1900-01-01"},
        {"   ", "5032024", "", "", "-*2024-03-05*1900-01-01"},
        {"rompido * na base", "05032024", "07032024", "", "rompido * na base*2024-03-05*2024-03-07"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.instalacao);
        janela->txtLacreHD_Click();
        p = popup();
        ASSERT_TRUE(p);
        p->TxtNumLacreOS->setText("L-100");
        p->Busca_Lacre();
        // The seal has to be found and selected, or the save would refuse for the number and the
        // dates would not be reached.
        ASSERT_EQ(p->CmbTipoLacreOS->currentIndex(), 0);
        p->txtObsViolacaoLacre->setText(c.obs);
        p->MskDataInstalacaoLacre->setText(c.instalacao);
        p->MskDataViolacaoLacre->setText(c.violacao);
        roteiro.limpa();
        p->CmdGravarLacreOS_Click();
        if (*c.recusa) {
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_EQ(roteiro.ultima().texto, u8(c.recusa));
            // A refusal keeps the pop-up open, so the clerk can correct the date without starting
            // again.
            EXPECT_TRUE(popup());
            continue;
        }
        EXPECT_EQ(roteiro.quantas(), 0);
        // Qt puts off the deletion of a closed window until its event is handled, and no event
        // loop runs here. Without this call the closed pop-up could still be found as open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(popup());
        // The record is one text joined by asterisks: the type in upper case with 100 blanks after
        // it, the seal's id, its number, the note and the two dates.
        const QString esperado = "PLASTICO" + QString(100, ' ') + "*" + QString::number(idL100) + "*L-100*" + u8(c.texto);
        EXPECT_EQ(janela->vInfoLacre.texto(), esperado);
        EXPECT_EQ(janela->TxtLacreHD->text(), "L-100");
        // Compared as a field because a note may hold an asterisk itself: splitting the joined
        // text would cut "rompido * na base" in two.
        EXPECT_EQ(janela->vInfoLacre.obsViolacao, *c.obs && QString(c.obs).trimmed().size() ? u8(c.obs) : "-");
    }

    // Reopened: the seal and its entry, no note or dates; "Sair" keeps the record.
    const QString antes = janela->vInfoLacre.texto();
    janela->txtLacreHD_Click();
    p = popup();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TxtNumLacreOS->text(), "L-100");
    EXPECT_EQ(p->CmbTipoLacreOS->currentIndex(), 0);
    EXPECT_TRUE(p->txtObsViolacaoLacre->text().isEmpty());
    // Another seal is looked up and then left without saving, to show that the search alone does
    // not touch the closing's record.
    p->TxtNumLacreOS->setText("L-200");
    p->Busca_Lacre();
    p->CmdSairLacreOS_Click();
    EXPECT_EQ(janela->vInfoLacre.texto(), antes);

    // The next order of the window starts without a seal.
    janela->Limpar_Variaveis();
    // A seal kept from the order before would be saved with the next one, so both the record and
    // the box have to be empty.
    EXPECT_TRUE(janela->vInfoLacre.vazio());
    EXPECT_TRUE(janela->TxtLacreHD->text().isEmpty());
}

// The locked number box opens only on a Yes; a diameter needs a number;
// readings are padded to six digits.
TEST_F(HidrometroBaixa, TheNumberUnlocksOnAYesAndADiameterNeedsANumber)
{
    medidores();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->TxtNum_hidrometro->setEnabled(false);
    // No comes first, because after a Yes the box is open and there is nothing left to ask.
    for (int resposta : {caixa::No, caixa::Yes}) {
        roteiro.limpa();
        roteiro.responde(resposta);
        janela->CmdLiberaAlteracaoHD_Click();
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().texto, u8("Deseja realmente alterar o número do hidrometro desta Ordem de Serviço?"));
        EXPECT_EQ(janela->TxtNum_hidrometro->isEnabled(), resposta == caixa::Yes);
    }
    roteiro.limpa();
    janela->CmdLiberaAlteracaoHD_Click();
    // With the box already open the button asks nothing.
    EXPECT_EQ(roteiro.quantas(), 0);

    janela->TxtNum_hidrometro->clear();
    janela->txtdiametro_hidr->setEditText("1");
    janela->TxtDiametro_Hidr_LostFocus();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("É necessário informar o número do hidrômetro...!"));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    // The diameter is emptied as well as refused, so none stays in the window without a meter to
    // belong to.
    EXPECT_TRUE(janela->txtdiametro_hidr->currentText().isEmpty());

    // A blank reading stays blank and does not become 000000, which would count as a meter read at
    // zero.
    for (const auto &[digitado, fica] : std::vector<std::pair<QString, QString>>{{"123", "000123"}, {"", ""}}) {
        janela->MskLeitura_hidrometro->setText(digitado);
        janela->MskLeitura_LostFocus(janela->MskLeitura_hidrometro);
        EXPECT_EQ(janela->MskLeitura_hidrometro->text(), fica);
    }
}

// The panel's data from the register without a window: the four lists
// always, the row and its maker (by the fourth character) when registered,
// in any case of the number.
TEST_F(HidrometroBaixa, ThePanelOfAMeterIsReadWithoutAWindow)
{
    medidores();
    // The optional digit count tells two cases apart: a registered meter with none recorded gives
    // 0, an unregistered one gives no value at all.
    struct Caso {
        const char *numero;
        bool registrado;
        qint64 modelo;
        const char *vazao;
        std::optional<qint64> digitos;
        QString fabricante;
    };
    const Caso casos[] = {
        {"D15K654321", true, 1, "10", 5, "KENT"},
        {"d15k654321 ", true, 1, "10", 5, "KENT"},
        {"A15K000001", true, 0, "", 0, "KENT"},
        {"A15Z000001", false, 0, "", std::nullopt, ""},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.numero);
        const baixa::PainelHidrometro p = baixa::CarregaPainelHidrometro(contas(), k.numero);
        // The lists come for the unregistered number too, since the clerk needs them to fill in a
        // new meter.
        ASSERT_EQ(p.modelos.size(), 2);
        EXPECT_EQ(p.modelos[1].descricao, "MODELO DOIS");
        EXPECT_EQ(p.modelos[1].codigo, 2);
        EXPECT_EQ(p.situacoes.size(), 1);
        EXPECT_EQ(p.registrado, k.registrado);
        // The short check has to agree with the panel on each number, including the one in lower
        // case with a blank at its end.
        EXPECT_EQ(baixa::HidrometroRegistrado(contas(), k.numero), k.registrado);
        EXPECT_EQ(p.modelo, k.modelo);
        EXPECT_EQ(p.vazao, k.vazao);
        EXPECT_EQ(p.digitos, k.digitos);
        // There may be no maker: A15Z000001 has Z as its fourth character, which no maker on file
        // uses.
        EXPECT_EQ(p.fabricante ? p.fabricante->descricao : QString(), k.fabricante);
    }
}

// The exchange step of the save from what the closing gives: a final
// reading below the last is a question thrown while it has no answer, No
// writes nothing and stops, Yes goes on (nothing to record below the last);
// above the last it is recorded without asking.
TEST_F(HidrometroBaixa, TheExchangeStepAsksThroughItsCallerBeforeItWrites)
{
    medidores();
    // pergunta is whether the step throws its question, segue what it returns, and grava whether a
    // record is left behind.
    struct Caso {
        qint64 final;
        std::optional<bool> resposta;
        bool pergunta, segue, grava;
    };
    // The order matters, as the data are not reset between rows: the first three write nothing, so
    // the count of one in the last row can come from that row alone.
    const Caso casos[] = {
        {1400, std::nullopt, true, false, false},
        {1400, false, false, false, false},
        {1400, true, false, true, false},
        {1500, std::nullopt, false, true, true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::to_string(k.final) + (k.resposta ? (*k.resposta ? " yes" : " no") : ""));
        EstadoBaixa e;
        e.vNumOS = "000012" + QString::number(kAno) + "3";
        e.vNumRequerimentoOS = 100;
        e.vDataRefRequerimentoOS = kRef;
        e.vControle118 = "S";
        e.vData_RefProc = "202403";
        // Empty means not asked yet, which is different from a No: the first throws the question,
        // the second stops without one.
        e.vProssegueTrocaMenor = k.resposta;
        bool perguntou = false, segue = false;
        try {
            segue = baixa::GravaTrocaDaBaixa(req(), e, QDate(2024, 3, 6), "B15K222222", k.final);
        } catch (const baixa::PerguntaTrocaMenor &) {
            perguntou = true;
        }
        EXPECT_EQ(perguntou, k.pergunta);
        EXPECT_EQ(segue, k.segue);
        EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario13"), k.grava ? 1 : 0);
    }
}

// The meter already on another connection is the save's refusal as data:
// the message (none in a return file's run), the number's box, nothing
// written and the transaction over.
TEST_F(HidrometroBaixa, AMeterOnAnotherConnectionIsARefusalAsData)
{
    // The same refusal with a clerk at the window and in a return file's run, where the text is
    // left empty and the rest stays as it was.
    for (bool arquivo : {false, true}) {
        SCOPED_TRACE(arquivo);
        recomeca();
        medidores({{"Informa_Contas_e_Consumo", "T"}});
        ligacao(2, {{"dv_ligacao", "4"}, {"Hidrometro", "B15K222222"}});
        EstadoBaixa e = carrega();
        e.vNivelIntegSist = 1;
        e.vBaixaArq = arquivo;
        baixa::Fechamento f = valor();
        f.hidrometro = "b15k222222";
        baixa::Decisoes d;
        // The caller owns the transaction's pointer and the save works through it, so finding it
        // empty afterwards shows that the save ended the transaction itself.
        std::unique_ptr<db::Transaction> transacao;
        baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
        const baixa::ResultadoGravacao r = baixa::GravaFechamento(req(), e, f, d, {}, a);
        EXPECT_FALSE(r.gravado);
        ASSERT_TRUE(r.recusa);
        EXPECT_EQ(r.recusa->texto,
                  arquivo ? QString()
                          : u8("Atenção...! O requerimento 00100.032024 está cadastrado com o número de hidrômetro "
                               "já existente em outra ligação (00002-4), verifique. Processo interrompido...!"));
        // The box is named by text, so the routine needs no window; the window uses the name to
        // put the clerk on the number.
        EXPECT_EQ(r.recusa->caixa, "TxtNum_hidrometro");
        EXPECT_EQ(r.recusa->estilo, caixa::Critico);
        EXPECT_FALSE(transacao);
        EXPECT_EQ(situacaoOS(), "0");
        // The refusal comes back as a result and not as an exception, so it takes this count to
        // show that the writes were undone as well.
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
    }
}
