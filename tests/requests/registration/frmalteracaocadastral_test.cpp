/*
 * Drives the registration-change window as a clerk would and checks its boxes, the messages it
 * raises, the rows it saves and the reports it prints. The fixture seeds a request type whose two
 * services total 300,00, which the tests often charge in 3 instalments at 10 %, giving 270,00 to
 * pay and 90,00 each. Questions are answered through caixa::Roteiro, which also records the
 * messages, so an answer has to be queued before the call that asks. Reports are collected in a
 * list by the fixture. Each test adds its own Controle row, because opening without one is itself
 * a case.
 */
#include "requests/registration/frmalteracaocadastral.h"
#include "common/faltas.h"
#include "requests/registration/frmalteracaocadastral_impressao.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "requests/registra.h"
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace rq;

namespace {

class JanelaSimples : public rqtest::RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        requests::Registra();
        // Each report becomes one entry, "file|formula 1|formula 4", a line break and then the
        // generated text. The printing test relies on that layout when it matches the start of an
        // entry.
        FrmAlteracaoCadastral::defineSaida([this](rpt::Relatorio &r) {
            impressos << QFileInfo(r.ReportFileName()).fileName() + "|" + r.Formulas(1) + "|" + r.Formulas(4) + "\n" +
                             r.gera().texto();
        });
        // The next request takes the number after this one, so the first save in a test is
        // expected to be 123.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
                   "emite_Conta, Informa_Contas_e_Consumo, emite_os) VALUES (30, 0, 'A', ' TROCA DE NOME ', 'N', 'S', "
                   "'N', 'N'), (31, 1, 'A', 'LIGACAO', 'N', 'S', 'N', 'N')");
        req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, converte_hora) VALUES "
                   "(12, 'S', 'VISTORIA', 100, 'N'), (15, 'S', 'TAXA', 200, 'N')");
        // One unit each of services 12 and 15 gives the 100 + 200 = 300,00 that the tests start
        // from.
        req().exec("INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES "
                   "(30, 0, 12, 1), (30, 0, 15, 1)");
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (3, 1, 'VILA')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (4, 'CENTRO', 3)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES (9, 'FLORES', 'RUA', 4)");
    }
    void TearDown() override
    {
        // The window goes first, while the output handler and the registered actions still exist.
        // The handler captures this fixture, so it has to be cleared before the fixture is
        // destroyed. Deleting a null pointer does nothing, which covers a test that leaves no
        // window open.
        delete FrmAlteracaoCadastral::aberta();
        FrmAlteracaoCadastral::defineSaida({});
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    FrmAlteracaoCadastral *abre()
    {
        EXPECT_TRUE(executaAcao("FrmAlteracaoCadastral"));
        return FrmAlteracaoCadastral::aberta();
    }
    // A new request of type 30 (its form printing set to `emiteReq`) for
    // MARIA, 300,00 in 3 at 10 %.
    FrmAlteracaoCadastral *preenche(const QString &emiteReq)
    {
        req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = ? WHERE cod_requerimento = 30", {emiteReq});
        FrmAlteracaoCadastral *j = abre();
        j->CmbTipo_Alteracao->setCurrentIndex(0);
        // The 3 selects the immediate or instalment charge. It is not the index given to
        // TextoCobrancaSimples, where 3 is a charge of nothing.
        j->Define_TipoCobranca(3);
        j->TxtParcelas->setText("3");
        j->Txtdesconto->setText("10");
        // Setting the text from code moves no focus, so the handler is called directly to have the
        // discount applied to the amounts.
        j->Txtdesconto_LostFocus();
        j->TxtNome_requerente->setText("MARIA");
        j->CmbEnd_requerente->setCurrentIndex(0);
        return j;
    }
    QStringList impressos;
};

TEST_F(JanelaSimples, WithoutControleItOpensSilentlyAndRefusesToSave)
{
    caixa::Roteiro r;
    FrmAlteracaoCadastral *j = abre();
    ASSERT_TRUE(j);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(j->windowTitle(), u8(" Alteração Cadastral"));
    EXPECT_EQ(j->CmbTipo_Alteracao->count(), 1); // family 0 only
    EXPECT_EQ(j->CmbOSConfirmada->count(), 2);   // no type issues an inspection
    // The missing closing date blocks the save, not the opening: the window came up with no
    // message, and the refusal appears only here, with no request row written.
    EXPECT_FALSE(j->Botao_Inserir());
    EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("É necessário possuir a última data de fechamento. Verifique...!")));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
}

TEST_F(JanelaSimples, TheTypeLoadsItsPreBudgetAndTheSaveWritesTheRequest)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento, dias_venc, Tipo_Rota_Leit) "
                  "VALUES (1, '202404', 10, '1')");
    caixa::Roteiro r;
    // Queued for the question about sending the slip straight to the printer, which comes up
    // during the save because type 30 has emite_Conta 'S'.
    r.responde(caixa::No);
    FrmAlteracaoCadastral *j = abre();
    // The reference is the month after the last closing: 202404 gives 202405.
    EXPECT_EQ(j->referencia(), "202405");
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->Define_TipoCobranca(3);
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 2);
    // The line text ends with the service code padded to four digits. Service 12 stands second
    // although its pre-budget row was inserted first.
    EXPECT_EQ(j->LstServicos_e_Materiais->item(1)->text().right(4), "0012") << j->LstServicos_e_Materiais->item(1)->text().toStdString();
    EXPECT_EQ(j->TxtValor->text(), "300,00");
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    j->TxtParcelas->setText("3");
    j->Txtdesconto->setText("10");
    j->Txtdesconto_LostFocus();
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "270,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "90,00");
    j->TxtNome_requerente->setText("MARIA");
    j->CmbEnd_requerente->setCurrentIndex(0);
    ASSERT_TRUE(j->Botao_Inserir()) << r.textos().join("|").toStdString();
    EXPECT_EQ(j->ultimoInserido().numero, 123);
    // The slip carries the first instalment only, 270,00 / 3 = 90,00, not the whole amount to pay.
    EXPECT_EQ(j->ultimoInserido().valorGuia, db::Dinheiro::deTexto("90"));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 123").toInt(), 2);
    // The screen is clear for the next request.
    EXPECT_TRUE(j->LstServicos_e_Materiais->count() == 0);
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    // The same address and type again: the clerk is asked and may stop.
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->Define_TipoCobranca(3);
    j->TxtNome_requerente->setText("MARIA");
    j->CmbEnd_requerente->setCurrentIndex(0);
    // Clears what the first save recorded, so the last message read below belongs to this second
    // attempt. Answering No makes the save return false and leaves the single earlier row.
    r.limpa();
    r.responde(caixa::No);
    EXPECT_FALSE(j->Botao_Inserir());
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção...! Existe um mesmo requerimento efetuado no dia ")));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1);
}

TEST_F(JanelaSimples, FirstInstalmentChecksAndThePercentage)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202404')");
    FrmAlteracaoCadastral *j = abre();
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->Define_TipoCobranca(3);
    j->TxtParcelas->setText("3");
    j->Calcula_Parcelas(false);
    struct Caso {
        const char *entrada, *mensagem;
    };
    // The total is 300,00. An entry equal to it is refused separately from a larger one, since it
    // would leave nothing to divide among the remaining 2 instalments.
    const Caso casos[] = {
        {"abc", "Valor inválido. Verifique!"},
        {"0", "Valor da entrada não pode ser menor/igual a zero. Verifique...!"},
        {"301", "Valor da entrada maior que o valor total. Verifique...!"},
        {"300", "Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao valor total. "
                "Verifique...!"},
    };
    for (const Caso &c : casos) {
        // A new script for each case keeps the last message from being one left by the case
        // before. Every refused entry must also empty the box.
        caixa::Roteiro r;
        j->TxtValorEntrada->setText(c.entrada);
        j->TxtValorEntrada_LostFocus();
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_TRUE(j->TxtValorEntrada->text().isEmpty());
    }
    // The entry counts as the first of the 3 instalments, so the others are (300 - 120) / 2 =
    // 90,00.
    j->TxtValorEntrada->setText("120,00");
    j->TxtValorEntrada_LostFocus();
    EXPECT_EQ(j->TxtVr_parcelas->text(), "90,00");
    caixa::Roteiro r;
    r.respondeTexto("30");
    j->cmdPercentualEntrada_Click();
    EXPECT_EQ(j->TxtValorEntrada->text(), "90,00");
    // With a discount of 10 % the percentage is of the amount to pay.
    j->Txtdesconto->setText("10");
    j->Txtdesconto_LostFocus();
    EXPECT_EQ(j->TxtValor_a_pagar->text(), "270,00");
    // 30 % of 270,00 is 81,00, and the remaining 189,00 over 2 instalments gives 94,50. Taking the
    // percentage of the undiscounted 300,00 would give 90,00 again.
    r.respondeTexto("30");
    j->cmdPercentualEntrada_Click();
    EXPECT_EQ(j->TxtValorEntrada->text(), "81,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "94,50");
}

// Each added or removed line reprices every fee from the register: a typed
// value or an old stored price never reaches the budget.
TEST_F(JanelaSimples, EveryChangeRepricesEachFeeAtItsPriceTimesQuantityPlusItsPercentages)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento, dias_venc, Tipo_Rota_Leit) "
                  "VALUES (1, '202404', 10, '1')");
    // Service 20 is a flat fee of 10,00. Service 21 costs 5,00 a unit plus 10 % of the services,
    // so its value shifts when another line is added or removed.
    req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, converte_hora, perc_agua, perc_esgo) "
               "VALUES (20, 'T', 'EXPEDIENTE', 10, 'N', 0, 0), (21, 'T', 'ADMINISTRACAO', 5, 'N', 10, 0)");
    caixa::Roteiro r;
    r.responde(caixa::No);
    FrmAlteracaoCadastral *j = preenche("N"); // services 12 (100,00) and 15 (200,00)
    // Reads a line's value back out of the list text, or "-" when the code is not listed. These
    // values print with a point, as in "10.00", while the window's boxes use a comma.
    auto valor = [j](qint64 codigo) {
        for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i) {
            const altcad::LinhaOrc l = altcad::LeLinhaOrc(j->LstServicos_e_Materiais->item(i)->text());
            if (l.codigo == codigo)
                return l.valor.texto(2);
        }
        return QString("-");
    };
    struct Passo {
        const char *tipo;
        qint64 codigo;
        const char *qtde, *guardado, *digitado;
        const char *taxa20, *taxa21, *total;
    };
    // The steps build on one another, so their order matters. The 10 % is taken on services 12 and
    // 15 alone: with both present it is 30,00 although fee 20 is also listed. "Exibição" shows the
    // stored 8,00 as it is and reprices nothing, and the following "Inclusão" brings fee 20 back
    // to 10,00 and fee 21 to 2 x 5,00 + 30,00 = 40,00.
    const Passo passos[] = {
        {"Inclusão", 20, "1", "0", "25", "10.00", "-", "310,00"},       // typed 25,00: priced 10,00
        {"Inclusão", 21, "2", "0", "0", "10.00", "40.00", "350,00"},    // 2 x 5,00 + 10 % of 300,00
        {"Exclusão", 15, "1", "0", "0", "10.00", "20.00", "130,00"},    // 10 % of 100,00 now
        {"Exibição", 20, "1", "8", "0", "8.00", "20.00", "128,00"},     // a stored row at an old price
        {"Inclusão", 15, "1", "0", "0", "10.00", "40.00", "350,00"},    // and the next change reprices it
    };
    for (const Passo &p : passos) {
        db::Dinheiro q = db::Dinheiro::deTexto(p.qtde);
        j->Atualiza_Orcamento(u8(p.tipo), p.codigo, q, db::Dinheiro::deTexto(p.guardado), true,
                              db::Dinheiro::deTexto(p.digitado));
        EXPECT_EQ(valor(20), p.taxa20) << p.tipo << " " << p.codigo;
        EXPECT_EQ(valor(21), p.taxa21) << p.tipo << " " << p.codigo;
        EXPECT_EQ(j->TxtValor->text(), p.total) << p.tipo << " " << p.codigo;
    }
    ASSERT_TRUE(j->Botao_Inserir()) << r.textos().join("|").toStdString();
    // The saved rows hold the register prices, neither the typed 25,00 nor the stored 8,00, and
    // the 10 % request discount is not taken off them.
    const QString sql = "SELECT valor FROM Orcamento WHERE cod_servico_e_outros = ?";
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar(sql, {20})), db::Dinheiro::deTexto("10"));
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar(sql, {21})), db::Dinheiro::deTexto("40"));
}

TEST_F(JanelaSimples, PrintingTheFormAndTheSlipAfterTheSave)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202404')");
    // The thousands point is dropped, the decimal comma becomes a point and the number is padded
    // with zeros to 13 characters. An empty box gives a plain 0 with no ToNumber.
    EXPECT_EQ(altcadsimples::FormulaValorAPagar("1.234,56"), "Valor_a_pagar = ToNumber('0000001234.56')");
    EXPECT_EQ(altcadsimples::FormulaValorAPagar(""), "Valor_a_pagar = 0");
    struct Caso {
        const char *emiteReq;
        int resposta; // to the first question
        int perguntas, impressos;
        const char *canhoto;
    };
    // The type's emite_requerimento decides what is printed: 'S' the form without the applicant's
    // stub, 'C' the form with it, 'N' no form. With a form, a single answer covers both reports.
    const Caso casos[] = {
        {"S", caixa::No, 1, 2, "vExibeCanhoto = 'N'"}, // form and slip to the same destination
        {"C", caixa::No, 1, 2, "vExibeCanhoto = 'S'"},
        {"S", caixa::Cancel, 1, 0, ""},                 // a new request: nothing at all
        {"N", caixa::No, 1, 1, ""},                     // only the slip, after its own question
    };
    for (const Caso &c : casos) {
        impressos.clear();
        req().exec("DELETE FROM Requerimento"); // no same-address question
        FrmAlteracaoCadastral *j = preenche(c.emiteReq);
        caixa::Roteiro r;
        r.responde(c.resposta);
        // This holds for the Cancel case too: cancelling stops the printing, but the save still
        // reports success.
        ASSERT_TRUE(j->Botao_Inserir()) << c.emiteReq;
        EXPECT_EQ(r.quantas(), c.perguntas) << c.emiteReq;
        ASSERT_EQ(impressos.size(), c.impressos) << c.emiteReq;
        if (QString(c.emiteReq) == "N") {
            EXPECT_EQ(r.ultima().texto, u8("Deseja enviar a CONTA direto para a Impressora?"));
            EXPECT_TRUE(impressos[0].contains("Conta.rpt|"));
        } else if (c.impressos > 0) {
            EXPECT_EQ(r.ultima().texto, u8("Deseja enviar o REQUERIMENTO direto para a Impressora?"));
            EXPECT_TRUE(impressos[0].startsWith("AlteracaoCadastral.rpt|Valor_a_pagar = ToNumber('0000000270.00')|" +
                                                QString(c.canhoto)))
                << impressos[0].toStdString();
            EXPECT_TRUE(impressos[0].contains(u8("REQUERIMENTO DE ALTERAÇÃO CADASTRAL")));
            EXPECT_TRUE(impressos[0].contains("Requerente: MARIA"));
            EXPECT_EQ(impressos[0].contains("Canhoto do requerente"), QString(c.canhoto) == "vExibeCanhoto = 'S'");
            EXPECT_TRUE(impressos[1].contains("Conta.rpt|"));
        }
        // The next case then starts from a new window. TearDown also deletes whatever aberta()
        // returns, so a destroyed window must no longer be returned there.
        delete j;
    }
}

} // namespace

TEST_F(JanelaSimples, ChargingBoxesTakeTheirColumnsLimitAndAValueBeyondItIsRefusedNamingTheField)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento, dias_venc, Tipo_Rota_Leit) "
                  "VALUES (1, '202404', 10, '1')");
    struct Caso {
        const char *caixa, *valor;
        bool digitado;       // typed key by key; otherwise set as a computed value is
        const char *fica;    // what the box holds
        const char *recusa;  // the field named in the refusal; nullptr: typing alone is checked
    };
    // Typed keys are filtered one at a time: "1x0,5" loses only the x, and "12,345678" stops at
    // four decimals. Values set from code skip that filter, so 32768 fits the five-character box
    // and has to be caught when saving.
    const Caso casos[] = {
        {"TxtParcelas", "3a", true, "3", nullptr},
        {"TxtParcelas", "123456", true, "12345", nullptr},
        {"TxtParcelas", "32768", false, "32768", "Parcelas"},
        {"Txtdesconto", "1x0,5", true, "10,5", nullptr},
        {"Txtdesconto", "99999999999999999", false, "99999999999999999", "Desconto"},
        {"TxtValorEntrada", "12,345678", true, "12,3456", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.valor);
        caixa::Roteiro r;
        FrmAlteracaoCadastral *j = preenche("N");
        auto *e = j->findChild<QLineEdit *>(c.caixa);
        ASSERT_NE(e, nullptr);
        // A disabled box ignores key events, so it is enabled first in case the chosen charge has
        // locked it.
        e->setEnabled(true);
        e->clear();
        if (c.digitado)
            QTest::keyClicks(e, c.valor);
        else
            e->setText(c.valor);
        EXPECT_EQ(e->text(), c.fica);
        if (!c.recusa)
            continue;
        // Drops anything recorded while filling the window, so that the count below covers the
        // save alone and proves that exactly one message was shown.
        r.limpa();
        EXPECT_FALSE(j->Botao_Inserir());
        ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
        EXPECT_TRUE(r.ultima().texto.startsWith(u8("O campo ") + c.recusa + " aceita somente")) << r.ultima().texto.toStdString();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
    }
    // A note pasted past its column is cut where it went in.
    FrmAlteracaoCadastral *j = abre();
    j->Txtobservacao->setPlainText("FIM");
    j->Txtobservacao->moveCursor(QTextCursor::Start);
    // 32010 characters plus the 3 of "FIM" are 13 too many for 32000. The excess must come out of
    // the inserted text, leaving 31997 x's in front of the old ending; cutting the tail instead
    // would lose "FIM".
    j->Txtobservacao->insertPlainText(QString(32010, 'x'));
    EXPECT_EQ(j->Txtobservacao->toPlainText().size(), 32000);
    EXPECT_TRUE(j->Txtobservacao->toPlainText().endsWith("xFIM"));
}
