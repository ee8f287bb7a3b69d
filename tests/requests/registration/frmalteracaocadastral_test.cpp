#include "requests/registration/frmalteracaocadastral.h"
#include "common/faltas.h"
#include "requests/registration/frmalteracaocadastral_impressao.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "requests/registra.h"
#include "common/regras_test.h"
#include "support/fixture.h"
#include "support/textos.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace rq;

namespace {

class JanelaSimples : public rqtest::RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        requests::Registra();
        FrmAlteracaoCadastral::defineSaida([this](rpt::Relatorio &r) {
            impressos << QFileInfo(r.ReportFileName()).fileName() + "|" + r.Formulas(1) + "|" + r.Formulas(4) + "\n" +
                             r.gera().texto();
        });
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
                   "emite_Conta, Informa_Contas_e_Consumo, emite_os) VALUES (30, 0, 'A', ' TROCA DE NOME ', 'N', 'S', "
                   "'N', 'N'), (31, 1, 'A', 'LIGACAO', 'N', 'S', 'N', 'N')");
        req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, converte_hora) VALUES "
                   "(12, 'S', 'VISTORIA', 100, 'N'), (15, 'S', 'TAXA', 200, 'N')");
        req().exec("INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES "
                   "(30, 0, 12, 1), (30, 0, 15, 1)");
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (3, 1, 'VILA')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (4, 'CENTRO', 3)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES (9, 'FLORES', 'RUA', 4)");
    }
    void TearDown() override
    {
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
        j->Define_TipoCobranca(3);
        j->TxtParcelas->setText("3");
        j->Txtdesconto->setText("10");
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
    EXPECT_FALSE(j->Botao_Inserir());
    EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("É necessário possuir a última data de fechamento. Verifique...!")));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
}

TEST_F(JanelaSimples, TheTypeLoadsItsPreBudgetAndTheSaveWritesTheRequest)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento, dias_venc, Tipo_Rota_Leit) "
                  "VALUES (1, '202404', 10, '1')");
    caixa::Roteiro r;
    r.responde(caixa::No);
    FrmAlteracaoCadastral *j = abre();
    EXPECT_EQ(j->referencia(), "202405");
    j->CmbTipo_Alteracao->setCurrentIndex(0);
    j->Define_TipoCobranca(3);
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 2);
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
    const Caso casos[] = {
        {"abc", "Valor inválido. Verifique!"},
        {"0", "Valor da entrada não pode ser menor/igual a zero. Verifique...!"},
        {"301", "Valor da entrada maior que o valor total. Verifique...!"},
        {"300", "Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao valor total. "
                "Verifique...!"},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        j->TxtValorEntrada->setText(c.entrada);
        j->TxtValorEntrada_LostFocus();
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_TRUE(j->TxtValorEntrada->text().isEmpty());
    }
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
    r.respondeTexto("30");
    j->cmdPercentualEntrada_Click();
    EXPECT_EQ(j->TxtValorEntrada->text(), "81,00");
    EXPECT_EQ(j->TxtVr_parcelas->text(), "94,50");
}

TEST_F(JanelaSimples, PrintingTheFormAndTheSlipAfterTheSave)
{
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202404')");
    EXPECT_EQ(altcadsimples::FormulaValorAPagar("1.234,56"), "Valor_a_pagar = ToNumber('0000001234.56')");
    EXPECT_EQ(altcadsimples::FormulaValorAPagar(""), "Valor_a_pagar = 0");
    struct Caso {
        const char *emiteReq;
        int resposta; // to the first question
        int perguntas, impressos;
        const char *canhoto;
    };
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
        delete j;
    }
}

} // namespace
