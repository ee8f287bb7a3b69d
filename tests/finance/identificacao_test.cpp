#include "finance/bank/identificacao.h"

#include "common/boleto.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "schema/esquema.h"
#include "harness/fixture.h"
#include "harness/textos.h"

using namespace rq;
using namespace rq::cobranca;

namespace {

// What a found slip carries; the rest of the record is always the same.
struct Guia {
    int tipo, indice, numero;
    QString ref;
    int dv;
};

void confere(const DadosFichaComp &d, const Guia &g)
{
    EXPECT_EQ(d.Tipo, g.tipo);
    EXPECT_EQ(d.Indice, g.indice);
    EXPECT_EQ(d.Num_guia, g.numero);
    EXPECT_EQ(d.Data_ref, g.ref);
    EXPECT_EQ(d.dv_guia, g.dv);
    EXPECT_EQ(d.DataEmissao, QDate::currentDate());
    EXPECT_EQ(d.DataVencimento, QDate::currentDate());
    EXPECT_EQ(d.ValorGuia, db::Dinheiro());
    EXPECT_EQ(d.GuiaCodBarras, "");
    EXPECT_EQ(d.TipoEnvio, 0);
}

const Guia vazio{0, 0, 0, "", 0};

// Sicoob's number of a sequence as the slips print it (agency 1, client
// 1238798), with its check digit worked out, or `errado` past it.
QString sicoob(int sequencia, const QString &separador = "-", int errado = 0)
{
    const QString s = zeros(sequencia, 7);
    const int dv = Calcula_DVNossoNumero(756, "0001" + zeros(1238798, 10) + s).toInt();
    return s + separador + QString::number((dv + errado) % 10);
}

class Identificacao : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // One slip of each source, each with its own check digit.
        contas().exec("INSERT INTO Espelho_conta (cod_ligacao, data_ref, GuiaCodBarras, dv_guia) VALUES (4321, '202402', '0001230324', 7)");
        contas().exec("INSERT INTO DA_Espelho_conta (Cod_ligacao, data_proc, TipoCTA, Indice, GuiaCodBarras, dv_guia)"
                      " VALUES (777, '202312', 3, 2, '0001240324', 4)");
        contas().exec("INSERT INTO ContaArraste (Cod_ligacao, data_proc, Tipo, Indice, GuiaCodBarras, dv_contaarraste)"
                      " VALUES (555, '202401', 1, 2, '0001250324', 6)");
        req().exec("INSERT INTO Espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, GuiaCodBarras, dv_guia)"
                   " VALUES (1234, '202402', 5, 1, '0001260324', 3)");
        // A slip the queue alone knows, and one only its history knows.
        contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras) VALUES (5, 1, 99, '202403', '0001270324')");
        contas().exec("INSERT INTO GuiasComRegistro_Hist (Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras, Data_registro, "
                      "ValorGuia) VALUES (5, 2, 98, '202403', '0001280324', ?, 0)", {QDateTime(QDate(2024, 3, 1), QTime(8, 0))});
    }
    void cedente(int banco, const QString &codigo = {})
    {
        contas().exec("DELETE FROM Cedente");
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Carteira, Tipo_carteira, Local_pagto) VALUES (?, 1, ?, '06', 0, '')",
                      {banco, codigo});
    }
    void pareia(qint64 sequencia, const QString &numero)
    {
        contas().exec("INSERT INTO GuiasComRegistroDePara (Sequencial, GuiaCodBarras) VALUES (?, ?)", {sequencia, numero});
    }
};

} // namespace

TEST_F(Identificacao, EachBanksNumberFindsItsSlip)
{
    struct Caso {
        int banco;
        QString numero;
        Guia guia;
    };
    const Caso casos[] = {
        // Agreement code and document number; without the prefix, read as an
        // old guide number (two-digit year made four).
        {1, "12387980001230324", {0, 0, 4321, "202402", 7}},
        {1, " 12387980001260324 ", {5, 1, 1234, "202402", 3}},
        {1, "501012340224", {5, 1, 1234, "202402", 3}},
        {1, "1238798501012340224", {5, 1, 1234, "202402", 3}}, // prefix, no such document: converted
        // Caixa: the guide from the sixth character, digit apart or not.
        {104, "24000501012340224-5", {5, 1, 1234, "202402", 3}},
        {104, "240005010123402245", {5, 1, 1234, "202402", 3}},
        {104, "24000501012340224", {5, 1, 1234, "202402", 3}},
        {104, "24000000000120324-1", {0, 0, 12, "202403", 0}},
        // Bradesco: with and without "/" and "-", with or without carteira.
        {237, "06/00000000001-0", {0, 0, 4321, "202402", 7}},
        {237, "0600000000001P", {0, 0, 4321, "202402", 7}},
        {237, "00000000001P", {0, 0, 4321, "202402", 7}},
        {237, "06/00000000009-1", vazio},
        // Sicoob: sequence and check digit, however written; a wrong digit
        // finds nothing.
        {756, sicoob(1), {0, 0, 4321, "202402", 7}},
        {756, sicoob(1, ""), {0, 0, 4321, "202402", 7}},
        {756, "00" + sicoob(1, ""), {0, 0, 4321, "202402", 7}},
        {756, sicoob(3), {1, 2, 555, "202401", 6}},
        {756, sicoob(3, "", 1), vazio},
        {756, sicoob(3, "-", 5), vazio},
        {756, sicoob(9), vazio},
        {756, "0000001-", vazio},
        // Any other bank: ten characters, "20", the year; the 13th the digit.
        {341, "5010123402249", {5, 1, 1234, "202402", 9}},
        {341, "501012340224P", vazio},
    };
    pareia(1, "0001230324");
    pareia(3, "0001250324");
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.numero.toStdString());
        cedente(c.banco, "1238798");
        caixa::Roteiro r;
        confere(Busca_GuiaNossoNumero(c.numero), c.guia);
        EXPECT_EQ(r.quantas(), 0);
    }
    EXPECT_EQ(Busca_GuiaNossoNumero001("12387980001230324"), "00004321022024");
    EXPECT_EQ(Busca_GuiaNossoNumero001("99999990001230324"), "9999999000123032024");
    EXPECT_EQ(Busca_GuiaNossoNumero237("06/00000000001-0"), "00004321022024");
    EXPECT_EQ(Busca_GuiaNossoNumero756(sicoob(1)), "00004321022024");
    confere(Busca_GuiaNossoNumero("   "), vazio);
}

// Whatever guide the writer numbers, the number comes back to it.
TEST_F(Identificacao, CaixaNumbersComeBackToTheGuideTheirWriterNumbered)
{
    cedente(104);
    const Guia guias[] = {{5, 1, 1234, "202402", 3}, {0, 0, 12, "202403", 0}, {3, 2, 777, "202312", 4}, {1, 2, 555, "202401", 6}};
    for (const Guia &g : guias) {
        DadosFichaComp guia = Limpa_DadosFichaComp();
        guia.Tipo = g.tipo;
        guia.Indice = g.indice;
        guia.Num_guia = g.numero;
        guia.Data_ref = g.ref;
        const QString nosso = Gera_NossoNumero104(guia);
        SCOPED_TRACE(nosso.toStdString());
        confere(Busca_GuiaNossoNumero(nosso), g);
    }
}

// "0001501-7" is sequence 1501, never 1501 - 7; a number with letters
// finds nothing and asks nothing.
TEST_F(Identificacao, SicoobNumberIsBoundWithItsCheckDigitTakenOff)
{
    cedente(756, "1238798");
    pareia(1494, "0001230324");
    pareia(1501, "0001260324");
    caixa::Roteiro r;
    const QString dv = sicoob(1501).right(1);
    confere(Busca_GuiaNossoNumero("0001501-" + dv), {5, 1, 1234, "202402", 3});
    for (const QString &numero : {"00A1501-" + dv, "0001501-" + dv + " OR 1=1", "1501;" + dv, "-" + dv, "0001501-" + dv + dv,
                                 QString("99999999999999999999-1")}) {
        SCOPED_TRACE(numero.toStdString());
        confere(Busca_GuiaNossoNumero(numero), vazio);
        EXPECT_EQ(Busca_GuiaNossoNumero756(numero), "");
    }
    EXPECT_EQ(r.quantas(), 0);
}

// A number typed without its check digit is not read as another
// sequence: "1501" and " 1503 " are not sequence 150 unless that is its digit.
TEST_F(Identificacao, ASicoobNumberWithAWrongCheckDigitFindsNothing)
{
    cedente(756, "1238798");
    pareia(150, "0001230324");
    const QString dv = sicoob(150).right(1);
    for (const QString &numero : {QString("1501"), QString(" 1503 "), QString("0000150-9"), QString("0000150-4")}) {
        if (numero.trimmed().right(1) == dv)
            continue;
        SCOPED_TRACE(numero.toStdString());
        EXPECT_EQ(Busca_GuiaNossoNumero756(numero), "");
        confere(Busca_GuiaNossoNumero(numero), vazio);
    }
    EXPECT_EQ(Busca_GuiaNossoNumero756(" 150" + dv + " "), "00004321022024");
    // Without the account's client code no digit can be checked.
    cedente(756);
    EXPECT_EQ(Busca_GuiaNossoNumero756("150" + dv), "");
}

TEST_F(Identificacao, TheBillSourcesAnswerFirstThenTheQueueThenItsHistory)
{
    cedente(756, "1238798");
    pareia(1, "0001250324");  // carried-over bill
    pareia(2, "0001270324");  // queue only
    pareia(3, "0001280324");  // history only
    confere(Busca_GuiaNossoNumero(sicoob(2)), {5, 1, 99, "202403", 0});
    confere(Busca_GuiaNossoNumero(sicoob(3)), {5, 2, 98, "202403", 0});
    // The same document in the queue under another slip: the bill wins.
    contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras) VALUES (5, 1, 97, '202403', '0001250324')");
    confere(Busca_GuiaNossoNumero(sicoob(1)), {1, 2, 555, "202401", 6});
    // And the first bill source before a later one.
    contas().exec("INSERT INTO DA_Espelho_conta (Cod_ligacao, data_proc, TipoCTA, Indice, GuiaCodBarras, dv_guia)"
                  " VALUES (778, '202312', 4, 1, '0001250324', 2)");
    confere(Busca_GuiaNossoNumero(sicoob(1)), {4, 1, 778, "202312", 2});
}

// A connection code of six digits lengthens the guide number; its last 14
// characters are read (the kind's index takes the code's first digit).
TEST_F(Identificacao, ASixDigitConnectionCodeIsReadFromTheLast14Characters)
{
    cedente(756, "1238798");
    contas().exec("INSERT INTO Espelho_conta (cod_ligacao, data_ref, GuiaCodBarras, dv_guia) VALUES (123456, '202402', '0001290324', 5)");
    pareia(4, "0001290324");
    EXPECT_EQ(Busca_GuiaNossoNumero756(sicoob(4)), "000123456022024");
    confere(Busca_GuiaNossoNumero(sicoob(4)), {0, 1, 23456, "202402", 0});
}

TEST_F(Identificacao, AnOldNumberInTheConversionTableTakesTheCheckDigitOfItsSource)
{
    cedente(1, "1238798");
    const std::pair<QString, Guia> casos[] = {
        {"7770", {0, 0, 4321, "202402", 7}},
        {"7771", {3, 2, 777, "202312", 4}},
        {"7772", {1, 2, 555, "202401", 6}},
        {"7773", {5, 1, 1234, "202402", 3}},
        {"7774", {2, 0, 1, "202402", 0}},
    };
    for (const auto &[antigo, g] : casos)
        contas().exec("INSERT INTO NumGuia_Conversao (Num_guia, data_ref, Tipo, Indice, Num_GuiaAntigo) VALUES (?, ?, ?, ?, ?)",
                      {g.numero, g.ref, g.tipo, g.indice, antigo + "2024"});
    for (const auto &[antigo, g] : casos) {
        SCOPED_TRACE(antigo.toStdString());
        // Not of the agreement: converted to "<number>20<year>" and looked up.
        confere(Busca_GuiaNossoNumero(antigo + "24"), g);
    }
}

TEST_F(Identificacao, CheckDigitOfEachKindOfGuide)
{
    const std::pair<QString, int> casos[] = {
        {"00004321022024", 7}, {"30200777122023", 4}, {"10200555012024", 6}, {"50101234022024", 3},
        {"00004321032024", 0}, {"0000432102202", 0},  {"0000A321022024", 0},
    };
    for (const auto &[guia, dv] : casos)
        EXPECT_EQ(Busca_DvGuia(guia), dv) << guia.toStdString();

    db::setCounting(true);
    const db::Counts antes = contas().counts();
    EXPECT_EQ(Busca_DvGuia("20004321022024"), 0);
    EXPECT_EQ(Busca_DvGuia("90004321022024"), 0);
    EXPECT_EQ(contas().counts().statements, antes.statements); // nothing read
    db::setCounting(false);
}

TEST_F(Identificacao, TheNoteOfAPaymentNotPostedComesInCapitals)
{
    contas().exec("INSERT INTO BaixaConta_Probl (TipoReg, Num_guia, Data_ref, Data_proc, Tipo, Indice, Observacao)"
                  " VALUES (2, 1234, '202402', ' ', 5, 1, '  valor pago difere da guia  ')");
    contas().exec("INSERT INTO BaixaConta_Probl (TipoReg, Num_guia, Data_ref, Data_proc, Tipo, Indice, Observacao)"
                  " VALUES (2, 555, ' ', '202401', 1, 2, 'guia já baixada')");
    // The reference is read from characters 10 to 15.
    EXPECT_EQ(Busca_ObsBaixaProbl("501012340022024", 2), "VALOR PAGO DIFERE DA GUIA");
    EXPECT_EQ(Busca_ObsBaixaProbl("102005550012024", 2), u8("GUIA JÁ BAIXADA"));
    EXPECT_EQ(Busca_ObsBaixaProbl("501012340022024", 3), "");
    EXPECT_EQ(Busca_ObsBaixaProbl("5A1012340022024", 2), "");

    contas().exec("ALTER TABLE BaixaConta_Probl RENAME TO fora_teste");
    caixa::Roteiro r;
    r.responde(2);
    EXPECT_EQ(Busca_ObsBaixaProbl("501012340022024", 2), "-");
    EXPECT_EQ(r.quantas(), 1);
    contas().exec("ALTER TABLE fora_teste RENAME TO BaixaConta_Probl");
}

TEST_F(Identificacao, AFailedLookUpIsAskedAboutAndRetriedOrGivenUp)
{
    cedente(756, "1238798");
    pareia(1, "0001230324");
    contas().exec("ALTER TABLE GuiasComRegistroDePara RENAME TO fora_teste");
    {
        caixa::Roteiro r;
        r.responde(2);
        confere(Busca_GuiaNossoNumero(sicoob(1)), vazio);
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    }
    caixa::Roteiro r;
    r.responde(4).aoMostrar([&](const caixa::Registro &) { contas().exec("ALTER TABLE fora_teste RENAME TO GuiasComRegistroDePara"); });
    confere(Busca_GuiaNossoNumero(sicoob(1)), {0, 0, 4321, "202402", 7});
    EXPECT_EQ(r.quantas(), 1);
}

TEST(RegistroValores, AClearedRecordIsZeros)
{
    const RegistroValores v = Limpa_RegistroValores();
    EXPECT_EQ(v.Inteiro1 + v.Inteiro2 + v.Inteiro3 + v.Inteiro4, 0);
    EXPECT_EQ(v.Texto, "0");
    EXPECT_EQ(v.Valor1 + v.Valor6 + v.Valor7, db::Dinheiro());
}

// Every look-up by document number and by sequence finds its rows through
// an index of the schema, on each table it asks.
TEST(IndicesIdentificacao, EveryLookedUpColumnLeadsAnIndex)
{
    using schema::Banco;
    const std::tuple<Banco, QString, QString> casos[] = {
        {Banco::Contas, "Espelho_conta", "GuiaCodBarras"},    {Banco::Contas, "DA_Espelho_conta", "GuiaCodBarras"},
        {Banco::Contas, "ContaArraste", "GuiaCodBarras"},     {Banco::Requerim, "Espelho_conta", "GuiaCodBarras"},
        {Banco::Contas, "GuiasComRegistro", "GuiaCodBarras"}, {Banco::Contas, "GuiasComRegistro_Hist", "GuiaCodBarras"},
        {Banco::Contas, "GuiasComRegistroDePara", "Sequencial"}, {Banco::Contas, "NumGuia_Conversao", "Num_GuiaAntigo"},
    };
    for (const auto &[banco, tabela, coluna] : casos) {
        const schema::Tabela *t = schema::registro().busca(banco, tabela);
        ASSERT_TRUE(t) << tabela.toStdString();
        bool achou = !t->chave.isEmpty() && t->chave.front().compare(coluna, Qt::CaseInsensitive) == 0;
        for (const schema::Indice &i : t->indices)
            achou = achou || i.colunas.front().compare(coluna, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(achou) << tabela.toStdString() << " " << coluna.toStdString();
    }
}
