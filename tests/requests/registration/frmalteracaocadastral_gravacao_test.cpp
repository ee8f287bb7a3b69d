#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/codigobarras.h"
#include "support/fixture.h"
#include "support/textos.h"

using namespace rq;
using namespace rq::altcadsimples;

namespace {

class GravacaoSimples : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 122 WHERE indice = 1");
        req().exec("UPDATE UltNum_Protocolo SET Num_Protocolo = 40 WHERE indice = 1");
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (3, 1, 'VILA NOVA')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (4, 'CENTRO', 3)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES (9, 'DAS FLORES', 'RUA', 4)");
    }
    static QString linha(qint64 codigo, const char *tipo, const char *valor)
    {
        altcad::LinhaOrc l;
        l.tipo = tipo;
        l.nome = "SERVICO " + QString::number(codigo);
        l.qtde = db::Dinheiro::deInteiro(1);
        l.valor = db::Dinheiro::deTexto(valor);
        l.codigo = codigo;
        return *altcad::MontaLinhaOrc(l);
    }
    TelaSimples tela(int cobranca)
    {
        TelaSimples t;
        t.tipo.codigo = 30;
        t.tipo.descricao = " troca de nome ";
        t.referencia = "202405";
        t.diasVenc = 10;
        t.operador = "OPERADOR123456";
        t.nome = " JOAO DA SILVA ";
        t.linhaRua = "DAS FLORES           - RUA      - CENTRO                     - VILA NOVA                 - 0009";
        t.numero = "15";
        t.osConfirmada = "SIM";
        t.deferimento = "SIM";
        t.dataDeferimento = QDate::currentDate().toString("dd/MM/yyyy");
        t.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
        t.tipoCobranca = TextoCobrancaSimples(cobranca);
        t.desconto = "10";
        t.parcelas = "3";
        t.linhasOrcamento = {linha(12, "S", "100"), linha(15, "S", "200")};
        EntradaCalculo e;
        e.soma = altcad::TotalOrcamento(t.linhasOrcamento);
        e.tipoCobranca = t.tipoCobranca;
        e.desconto = t.desconto;
        e.parcelas = t.parcelas;
        t.valorAPagar = Calcula_Parcelas(e).aPagar.texto(2);
        return t;
    }
    db::Rows orcamento()
    {
        return req().query("SELECT valor_parcelado, Situacao FROM Orcamento ORDER BY cod_servico_e_outros");
    }
};

TEST_F(GravacaoSimples, EachChargeTypeWritesItsBudgetSlipLinesAndSlip)
{
    struct Caso {
        int cobranca;
        const char *parcelado1, *parcelado2;
        int situacao, linhasFat;
        const char *guia; // "" none
    };
    const Caso casos[] = {
        {0, "30", "60", 1, 2, "90"},
        {1, "90", "180", 1, 2, "270"},
        {2, "33.33", "66.67", 0, 0, ""},
        {3, "100", "200", 0, 0, ""},
    };
    for (const Caso &c : casos) {
        for (const char *t : {"Requerimento", "Orcamento", "Faturamento", "Espelho_conta"})
            req().exec(QString("DELETE FROM ") + t);
        TelaSimples t = tela(c.cobranca);
        if (c.cobranca == 2)
            t.desconto.clear();
        const InseridoSimples r = InsereRequerimentoSimples(req(), t);
        const db::Rows o = orcamento();
        ASSERT_EQ(o.size(), 2) << c.cobranca;
        EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("valor_parcelado")), db::Dinheiro::deTexto(c.parcelado1)) << c.cobranca;
        EXPECT_EQ(db::Dinheiro::deVariant(o[1].value("valor_parcelado")), db::Dinheiro::deTexto(c.parcelado2)) << c.cobranca;
        EXPECT_EQ(o[0].integer("Situacao"), c.situacao) << c.cobranca;
        const db::Row q = req().query("SELECT situacao, Tipo_Cobranca, desconto, parcelas, cod_ligacao, id_operador, "
                                      "deferimento, OSconfirmada, nome_requerente, end_requerente, telefone "
                                      "FROM Requerimento WHERE num_requerimento = ?",
                                      {r.numero})
                              .front();
        EXPECT_EQ(q.integer("situacao"), c.situacao);
        EXPECT_EQ(q.integer("Tipo_Cobranca"), c.cobranca == 3 ? 0 : c.cobranca == 0 ? 1 : c.cobranca + 1);
        EXPECT_EQ(q.integer("parcelas"), 3);
        EXPECT_EQ(q.text("id_operador"), "OPERADOR12");
        EXPECT_EQ(q.text("nome_requerente"), "JOAO DA SILVA");
        EXPECT_EQ(q.integer("end_requerente"), 9);
        EXPECT_EQ(q.text("telefone"), " ");
        EXPECT_EQ(q.text("deferimento"), "S");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Faturamento").toInt(), c.linhasFat);
        const db::Rows g = req().query("SELECT valor, Indice, situacao FROM Espelho_conta");
        if (*c.guia) {
            ASSERT_EQ(g.size(), 1);
            EXPECT_EQ(db::Dinheiro::deVariant(g[0].value("valor")), db::Dinheiro::deTexto(c.guia));
            EXPECT_EQ(g[0].integer("Indice"), 1);
            EXPECT_TRUE(r.cobrado);
        } else {
            EXPECT_TRUE(g.isEmpty()) << c.cobranca;
        }
    }
}

TEST_F(GravacaoSimples, NumbersCheckDigitsAndTheProtocol)
{
    TelaSimples t = tela(0);
    t.tipo.emiteProtocolo = "S";
    const InseridoSimples r = InsereRequerimentoSimples(req(), t);
    EXPECT_EQ(r.numero, 123);
    EXPECT_EQ(r.dv, Calcula_DVGuia("00123052024"));
    EXPECT_EQ(r.dvGuia, Calcula_DVGuia("50100123052024"));
    EXPECT_EQ(req().scalar("SELECT dv_guia FROM Espelho_conta").toInt(), r.dvGuia);
    EXPECT_EQ(r.protocolo, 41);
    const db::Row p = req().query("SELECT * FROM Protocolo").front();
    EXPECT_EQ(p.text("Prefixo_num"), "00123-2024");
    EXPECT_EQ(p.integer("ano_protocolo"), 2024);
    EXPECT_EQ(p.text("Localidade"), "VILA NOVA");
    EXPECT_EQ(p.text("Especie"), "TROCA DE NOME");
    // A type without protocols keeps the typed number and adds no row.
    t.tipo.emiteProtocolo = "N";
    t.protocolo = "777";
    const InseridoSimples s = InsereRequerimentoSimples(req(), t);
    EXPECT_EQ(s.numero, 124);
    EXPECT_EQ(req().scalar("SELECT Num_Protocolo FROM Requerimento WHERE num_requerimento = 124").toInt(), 777);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT Num_Protocolo FROM UltNum_Protocolo").toInt(), 41);
    // The same address and type is found for the clerk's question.
    EXPECT_TRUE(MesmoRequerimento(req(), t).has_value());
}

TEST_F(GravacaoSimples, AnExistingSlipLineRollsTheWholeSaveBack)
{
    req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, Tipo, Indice, valor) "
               "VALUES (123, '202405', 15, 5, 1, 1)");
    EXPECT_THROW(InsereRequerimentoSimples(req(), tela(0)), FaturamentoExistente);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 122);
}

TEST_F(GravacaoSimples, TheChecksBeforeSaving)
{
    struct Caso {
        std::function<void(TelaSimples &)> muda;
        const char *mensagem;
        int aba;
    };
    const Caso casos[] = {
        {[](TelaSimples &t) { t.referencia.clear(); }, "É necessário possuir a última data de fechamento. Verifique...!", -1},
        {[](TelaSimples &t) { t.tipo.codigo = 0; }, "É necessário informar o tipo de alteração cadastral. Verifique...!", 0},
        {[](TelaSimples &t) { t.linhaRua.clear(); },
         "É necessário informar o nome do requerente e endereço do requerente. Verifique...!", 0},
        {[](TelaSimples &t) { t.tipo.usoObrigDoc = "SNNS"; }, "É necessário o documento requerido. Verifique...!", 0},
        {[](TelaSimples &t) { t.tipo.usoObrigDoc = "SNNS"; t.documentos = "RG"; }, "É necessário o CNPJ. Verifique...!", 0},
        {[](TelaSimples &t) { t.deferimento.clear(); t.dataDeferimento = "  /  /    "; },
         "É necessário informar a data do deferimento. Verifique...!", 1},
        {[](TelaSimples &t) { t.tipoCobranca.clear(); }, "É necessário informar a forma de pagto. Verifique...!", 3},
    };
    for (const Caso &c : casos) {
        TelaSimples t = tela(0);
        c.muda(t);
        const auto r = Verificacao_inicial(t);
        ASSERT_TRUE(r.has_value()) << c.mensagem;
        EXPECT_EQ(r->mensagem, u8(c.mensagem));
        EXPECT_EQ(r->aba, c.aba);
    }
    TelaSimples t = tela(0);
    t.tipo.usoObrigDoc = "SNNS";
    t.documentos = "RG";
    t.cnpj = "12";
    EXPECT_FALSE(Verificacao_inicial(t).has_value());
}

} // namespace
