/*
 * Checks the numbers and codes printed on bank slips. A guide and a bank row give the nosso número
 * with its check digit; these go into a bar code of 43 digits, or 44 characters with an X in fifth
 * place for bank 756, and the code is cut into the fields of the typed line. The plain tests hand
 * the data straight to the functions, while the BoletoBanco ones store Cedente and
 * GuiasComRegistroDePara rows to be looked up. Field 4 takes the X out of the caller's string, so
 * the order of the calls matters. Data that does not fit gives empty text.
 */
#include "common/boleto.h"
#include "harness/fixture.h"
#include "harness/textos.h"

using namespace rq;

namespace {

// The amount is given as text so that a case like 0.005 does not pass through floating point.
// Without registrado the guide has no registered number, and banks 1 and 237 then give no number
// or code.
DadosFichaComp guia(int tipo, int indice, int numero, const QString &ref, const char *valor, QDate venc,
                    const QString &registrado = {})
{
    DadosFichaComp g = Limpa_DadosFichaComp();
    g.Tipo = tipo;
    g.Indice = indice;
    g.Num_guia = numero;
    g.Data_ref = ref;
    g.ValorGuia = db::Dinheiro::deTexto(valor);
    g.DataVencimento = venc;
    g.GuiaCodBarras = registrado;
    return g;
}

DadosFichaComp guiaExemploRegistrada()
{
    return guia(5, 1, 1234, "202402", "150.75", QDate(2024, 3, 10), "0001230324");
}

DadosCedente cedente(const QString &codigo)
{
    DadosCedente c = Limpa_DadosCedente();
    c.Codigo_cedente = codigo;
    return c;
}

} // namespace

TEST(Boleto, DueDateFactorRestartsAfter9999)
{
    // The factor counts the days from 7 October 1997. After 9999 it goes back to 1000 and not to
    // 0, so a round lasts 9000 days: 22 February 2025 to 13 October 2049. An earlier or invalid
    // date gives 0000.
    const std::pair<QDate, QString> casos[] = {
        {QDate(1997, 10, 7), "0000"},  {QDate(1997, 10, 8), "0001"},  {QDate(2024, 3, 10), "9651"},
        {QDate(2025, 2, 21), "9999"},  {QDate(2025, 2, 22), "1000"},  {QDate(2025, 2, 23), "1001"},
        {QDate(2049, 10, 13), "9999"}, {QDate(2049, 10, 14), "1000"}, {QDate(1997, 10, 6), "0000"},
        {QDate(), "0000"},
    };
    for (const auto &[data, fator] : casos)
        EXPECT_EQ(Calcula_FatorVencimento(data), fator) << data.toString("dd/MM/yyyy").toStdString();
}

TEST(Boleto, ValueInCentavosHasTenDigits)
{
    // The result is the factor 9651 and the amount in centavos: 1234.56 becomes 0000123456. Half a
    // centavo rounds up to 1. 99999999.99 is the largest amount ten digits can hold; a larger or
    // negative one gives empty text.
    const std::pair<const char *, QString> casos[] = {
        {"0", "96510000000000"},           {"1234.56", "96510000123456"}, {"0.005", "96510000000001"},
        {"99999999.99", "96519999999999"}, {"100000000.00", ""},          {"-1", ""},
    };
    for (const auto &[valor, campo5] : casos)
        EXPECT_EQ(Monta_FatorVencimentoValor(guia(5, 1, 1, "202402", valor, QDate(2024, 3, 10))), campo5) << valor;
}

TEST(Boleto, GeneralCheckDigit)
{
    // Weights run from 2 to 9 from the right, and the digit is 11 less the remainder, or 1 where
    // that gives 10 or 11. So "5" makes 10, remainder 10, digit 1; "6" makes 12, remainder 1,
    // digit 1; "1" makes 2, digit 9.
    const std::pair<QString, int> casos[] = {{"0", 1}, {"5", 1}, {"6", 1}, {"1", 9}, {"", 1},
                                             {"0019965100000150750000001238798000123032417", 1}};
    for (const auto &[codigo, dv] : casos) {
        QString c = codigo;
        EXPECT_EQ(Calcula_DVCodigoBarrasFichaComp(c), dv) << codigo.toStdString();
    }
    // The digit is worked over the 43 digits around the X, and the string comes back without the
    // X.
    QString comX = "7569X965100000150751306901000022500000010001";
    EXPECT_EQ(Monta_LinhaDigitavelCampo4(comX), "8");
    EXPECT_EQ(comX, "7569965100000150751306901000022500000010001");
}

TEST(Boleto, NossoNumeroCheckDigitsFollowTheBanks)
{
    // Santander and Caixa: 11 - r, and 0 where that is 10 or 11.
    EXPECT_EQ(Gera_NossoNumero033(guia(0, 0, 196, "200510", "1", QDate(2024, 1, 1))), "000001961005-0"); // r = 1
    EXPECT_EQ(Gera_NossoNumero033(guia(5, 1, 8, "202402", "1", QDate(2024, 1, 1))), "501000080224-1");   // r = 10
    EXPECT_EQ(Gera_NossoNumero033(guia(0, 0, 9000, "202027", "1", QDate(2024, 1, 1))), "000090002720-7");
    // Bank 104 puts 24 and 000 before the same twelve digits and works its check digit over all
    // 17.
    EXPECT_EQ(Gera_NossoNumero104(guia(5, 1, 5, "202402", "1", QDate(2024, 1, 1))), "24000501000050224-1"); // r = 10
    EXPECT_EQ(Gera_NossoNumero104(guia(5, 1, 9, "202402", "1", QDate(2024, 1, 1))), "24000501000090224-0"); // r = 1
    // Kind 10 does not fit the single digit kept for it, so there is no number.
    EXPECT_EQ(Gera_NossoNumero033(guia(10, 1, 9, "202402", "1", QDate(2024, 1, 1))), "");
    // Weights go up from 2 from the right: 245274 adds up to 100, remainder 1, digit 0; 654321 to
    // 112, remainder 2, digit 9. Blanks around the code are ignored.
    for (const auto &[codigo, dv] : {std::pair{"245274", 0}, {"654321", 9}, {"123456", 0}, {"  245274 ", 0}})
        EXPECT_EQ(Calcula_DVCedente104(cedente(codigo)), dv) << codigo;
    EXPECT_EQ(Gera_NossoNumero001(guiaExemploRegistrada(), cedente(" 1238798 ")), "12387980001230324");
    // This guide has no registered number to put after the agreement, so the result is empty.
    EXPECT_EQ(Gera_NossoNumero001(guia(5, 1, 1, "202402", "1", QDate(2024, 1, 1)), cedente("1238798")), "");
    EXPECT_EQ(Repete_Texto("0", 3), "000");
    EXPECT_EQ(Repete_Texto("ab", 0), "");
}

// Each bank's rule worked by hand over every remainder of its modulo 11,
// with the banks' own worked examples where they publish one.
TEST(Boleto, NossoNumeroCheckDigitsOfEveryRemainderFollowEachBanksRule)
{
    struct Vetor {
        int banco;
        QString digitos, dv;
        int resto;
    };
    // Two of these traced: for 237, 1900000000001 gives 1 x 2 + 9 x 7 + 1 x 2 = 67, remainder 1,
    // hence P. For 756, 306900000002250000001 gives 9 + 54 + 63 + 14 + 6 + 5 + 3 = 154, remainder
    // 0, hence 0.
    const Vetor vetores[] = {
        // Santander: 11 - r; 0 for r 0 and 1, 1 for r 10.
        {33, "000123638926", "0", 0},  {33, "000123567655", "0", 1},  {33, "000123496384", "9", 2},
        {33, "000123472627", "8", 3},  {33, "000123583493", "7", 4},  {33, "000123559736", "6", 5},
        {33, "000123488465", "5", 6},  {33, "000123464708", "4", 7},  {33, "000123575574", "3", 8},
        {33, "000123551817", "2", 9},  {33, "000123480546", "1", 10},
        {33, "566612457800", "2", 9},  // the bank's manual
        {33, "400000192433", "0", 1},  // a digit the bank confirmed in homologation
        // Caixa: the same rule over all 17 digits.
        {104, "24000000006895245", "0", 0}, {104, "24000000005533768", "0", 1}, {104, "24000000006057413", "9", 2},
        {104, "24000000005847955", "8", 3}, {104, "24000000005219581", "7", 4}, {104, "24000000005324310", "6", 5},
        {104, "24000000005638497", "5", 6}, {104, "24000000005743226", "4", 7}, {104, "24000000005952684", "3", 8},
        {104, "24000000006581058", "2", 9}, {104, "24000000005114852", "1", 10},
        // Bradesco: carteira and number, weights 2 to 7; "P" for r 1.
        {237, "1900000000006", "0", 0}, {237, "1900000000001", "P", 1}, {237, "1900000000007", "9", 2},
        {237, "1900000000002", "8", 3}, // the bank's manual: 19/00000000002-8
        {237, "1900000000008", "7", 4}, {237, "1900000000003", "6", 5}, {237, "1900000000009", "5", 6},
        {237, "1900000000004", "4", 7}, {237, "1900000000013", "3", 8}, {237, "1900000000005", "2", 9},
        {237, "1900000000014", "1", 10}, {237, "0600075896452", "5", 6},
        // Sicoob: agency, client and sequence, weights 3, 1, 9, 7 from the left.
        {756, "306900000002250000001", "0", 0}, {756, "306900000002250000005", "0", 1},
        {756, "306900000002250000009", "9", 2}, {756, "306900000002250000002", "8", 3},
        {756, "306900000002250000006", "7", 4}, {756, "306900000002250000014", "6", 5},
        {756, "306900000002250000003", "5", 6}, {756, "306900000002250000007", "4", 7},
        {756, "306900000002250000015", "3", 8}, {756, "306900000002250000004", "2", 9},
        {756, "306900000002250000008", "1", 10},
    };
    for (const Vetor &v : vetores)
        EXPECT_EQ(Calcula_DVNossoNumero(v.banco, v.digitos), v.dv) << v.banco << " " << v.digitos.toStdString() << " r=" << v.resto;

    // Empty text for a bank without a rule here, for a letter among the digits, and for a wrong
    // length: 237 takes 13 digits and gets 12, 756 takes 21 and gets 20.
    for (const auto &[banco, digitos] : {std::pair{1, "12387980001230324"}, {341, "123"}, {33, "12345678901A"},
                                         {237, "190000000000"}, {756, "30690000000225000000"}, {104, ""}})
        EXPECT_EQ(Calcula_DVNossoNumero(banco, digitos), "") << banco << " " << digitos;
}

// The numbers as the slips carry them: Santander's and Caixa's from the
// guide key, one guide per remainder; Banco do Brasil's agreement and slip
// number run together, no digit of its own, its code's general digit 1 for
// remainders 0, 1 and 10.
TEST(Boleto, NossoNumeroOfEveryRemainderAsTheSlipsCarryIt)
{
    // The guide number and the month of 2024 are varied together to reach the different
    // remainders.
    struct Caso {
        int banco, numero, mes;
        QString nosso;
    };
    const Caso casos[] = {
        {33, 2, 3, "501000020324-0"},  {33, 1, 2, "501000010224-0"},  {33, 2, 9, "501000020924-9"},
        {33, 2, 1, "501000020124-8"},  {33, 4, 1, "501000040124-7"},  {33, 1, 3, "501000010324-6"},
        {33, 1, 6, "501000010624-5"},  {33, 1, 9, "501000010924-4"},  {33, 1, 1, "501000010124-3"},
        {33, 3, 1, "501000030124-2"},  {33, 5, 1, "501000050124-1"},
        {104, 4, 1, "24000501000040124-0"}, {104, 1, 3, "24000501000010324-0"}, {104, 1, 6, "24000501000010624-9"},
        {104, 1, 9, "24000501000010924-8"}, {104, 1, 1, "24000501000010124-7"}, {104, 3, 1, "24000501000030124-6"},
        {104, 5, 1, "24000501000050124-5"}, {104, 2, 3, "24000501000020324-4"}, {104, 1, 2, "24000501000010224-3"},
        {104, 2, 9, "24000501000020924-2"}, {104, 2, 1, "24000501000020124-1"},
    };
    for (const Caso &c : casos) {
        // The month is padded to two digits, so 3 gives the reference 202403 and 0324 at the end
        // of the number.
        const DadosFichaComp g = guia(5, 1, c.numero, QString("2024%1").arg(c.mes, 2, 10, QChar('0')), "1", QDate(2024, 1, 1));
        EXPECT_EQ(c.banco == 33 ? Gera_NossoNumero033(g) : Gera_NossoNumero104(g), c.nosso) << c.banco << " " << c.numero;
    }

    // No carteira is set in this row, and the code below still ends in 17.
    DadosCedente bb = cedente("1238798");
    bb.Cod_banco = 1;
    const std::pair<QString, int> codigos[] = {{"0000040324", 1}, {"0000130324", 1}, {"0000080324", 1}, {"0000070324", 9},
                                               {"0000030324", 8}, {"0000010324", 2}};
    for (const auto &[numero, geral] : codigos) {
        const DadosFichaComp g = guia(5, 1, 1234, "202402", "150.75", QDate(2024, 3, 10), numero);
        const QString nosso = Gera_NossoNumero001(g, bb);
        EXPECT_EQ(nosso, "1238798" + numero);
        QString codigo = Gera_CodigoBarrasFichaComp(g, bb, nosso);
        // 0019, the factor 9651, the amount 0000015075, six zeros, the agreement, the registered
        // number and 17.
        EXPECT_EQ(codigo, "0019965100000150750000001238798" + numero + "17");
        EXPECT_EQ(Calcula_DVCodigoBarrasFichaComp(codigo), geral) << numero.toStdString();
    }
}

TEST(Boleto, ANumberIssuedWithAnotherCheckDigitKeepsIt)
{
    // The stored number is kept when it equals the calculated one in everything but the single
    // digit after the hyphen; blanks around it are dropped. In any other case the calculated
    // number stands, as with a two-digit ending.
    const std::tuple<QString, QString, QString> casos[] = {
        {"000001961005-0", "000001961005-1", "000001961005-1"}, // issued under the earlier rule
        {"000001961005-0", " 000001961005-0 ", "000001961005-0"},
        {"000001961005-0", "", "000001961005-0"},
        {"000001961005-0", "000001961006-1", "000001961005-0"}, // another number
        {"000001961005-0", "000001961005-10", "000001961005-0"},
        {"12387980001230324", "12387980001230325", "12387980001230324"}, // no digit to differ in
    };
    for (const auto &[calculado, gravado, fica] : casos)
        EXPECT_EQ(NossoNumeroEmitido(calculado, gravado), fica) << gravado.toStdString();
}

// Stores the rows that the one-argument forms of the Gera functions look up by themselves.
class BoletoBanco : public rqtest::BancoTeste {
protected:
    void cedente(int banco, int agencia, const QString &codigo, const QString &carteira, int tipoCarteira,
                 const QString &conta = {})
    {
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, conta)"
                      " VALUES (?, ?, ?, 'QUALQUER BANCO', ?, ?, ?)",
                      {banco, agencia, codigo, carteira, tipoCarteira, conta});
    }
    // Pairs a registered number with its sequence. Banks 237 and 756 print the sequence as their
    // nosso número, not the registered number.
    void pareia(qint64 sequencia, const QString &numero)
    {
        contas().exec("INSERT INTO GuiasComRegistroDePara (Sequencial, GuiaCodBarras) VALUES (?, ?)", {sequencia, numero});
    }
    // The whole typed line as printed: five fields joined by blanks.
    QString linha(const DadosFichaComp &g)
    {
        // Not const, because field 4 changes it. A braced list is evaluated from left to right, so
        // fields 1 to 3 are taken before the X is gone.
        QString codigo = Gera_CodigoBarrasFichaComp(g);
        const QString nn = Gera_NossoNumero(g);
        return QStringList{Monta_LinhaDigitavelCampo1(codigo), Monta_LinhaDigitavelCampo2(codigo, nn),
                           Monta_LinhaDigitavelCampo3(codigo, nn), Monta_LinhaDigitavelCampo4(codigo),
                           Monta_FatorVencimentoValor(g)}
            .join(' ');
    }
};

TEST_F(BoletoBanco, EachBankLayout)
{
    struct Caso {
        int banco, agencia;
        QString codigo, carteira;
        int tipoCarteira;
        QString conta, nosso, barras, linha;
    };
    // The first field of bank 1 is 0019, the first five digits after the amount, 00000, and a
    // modulo 10 digit: 2 + 9 = 11, so 9. In the code of bank 33 the closing 102 is the
    // tipoCarteira, not the carteira 101. Bank 104 splits its number into 000, 501 and 012340224,
    // with the leading 2 and 4 set in between.
    const Caso casos[] = {
        {1, 1, "1238798", "17", 0, "", "12387980001230324", "0019965100000150750000001238798000123032417",
         "00190.00009 01238.798001 01230.324178 1 96510000015075"},
        {33, 1, "1899775", "101", 102, "", "501012340224-1", "0339965100000150759189977550101234022410102",
         "03399.18997 77550.101230 40224.101028 3 96510000015075"},
        {104, 1, "245274", "24", 0, "", "24000501012340224-5", "1049965100000150752452740000250140123402248",
         "10492.45275 40000.250148 01234.022489 3 96510000015075"},
        {237, 1172, "", "06", 0, "0403005", "06/00000000001-0", "2379965100000150751172060000000000104030050",
         "23791.17209 60000.000004 01040.300509 9 96510000015075"},
        {756, 3069, "225", "1", 101, "", "0000001-0", "7569X965100000150751306901000022500000010001",
         "75691.30698 01000.022507 00000.100016 8 96510000015075"},
    };
    for (const Caso &c : casos) {
        // The bank is looked up in Cedente, so the row of the case before has to go first.
        contas().exec("DELETE FROM Cedente");
        contas().exec("DELETE FROM GuiasComRegistroDePara");
        // Sequence 1 is what shows in the numbers of 237 and 756; the other three banks do not
        // print it.
        pareia(1, "0001230324");
        cedente(c.banco, c.agencia, c.codigo, c.carteira, c.tipoCarteira, c.conta);
        const DadosFichaComp g = guiaExemploRegistrada();
        SCOPED_TRACE(c.banco);
        EXPECT_EQ(Gera_NossoNumero(g), c.nosso);
        EXPECT_EQ(Gera_CodigoBarrasFichaComp(g), c.barras);
        EXPECT_EQ(linha(g), c.linha);
    }
}

TEST_F(BoletoBanco, PublishedBankExamples)
{
    cedente(33, 59, "1899775", "102", 102);
    // Reference 202027 is no real month. It is there so that the key reads 0 00 09000 2720, the
    // number of the example.
    EXPECT_EQ(Gera_CodigoBarrasFichaComp(guia(0, 0, 9000, "202027", "54.00", QDate(2012, 9, 8))),
              "0339545000000054009189977500009000272070102");
    EXPECT_EQ(linha(guia(0, 0, 9000, "202027", "54.00", QDate(2012, 9, 8))),
              "03399.18997 77500.009004 02720.701024 9 54500000005400");

    contas().exec("DELETE FROM Cedente");
    cedente(237, 1172, "", "06", 0, "0403005");
    // The paired sequence 75896452 becomes the number 06/00075896452; the guide's own number 1 has
    // no part in it.
    pareia(75896452, "0000010324");
    const DadosFichaComp g = guia(5, 1, 1, "202402", "2952.95", QDate(2009, 4, 30), "0000010324");
    EXPECT_EQ(Gera_NossoNumero(g), "06/00075896452-5");
    EXPECT_EQ(Gera_CodigoBarrasFichaComp(g), "2379422300002952951172060007589645204030050");
    EXPECT_EQ(linha(g), "23791.17209 60007.589645 52040.300502 5 42230000295295");
}

// Codes and typed lines the banks' own examples give, for guides whose key
// or paired sequence is the example's number.
TEST_F(BoletoBanco, BankExamplesOfSantanderCaixaAndSicoob)
{
    struct Caso {
        int banco, agencia;
        QString codigo, carteira;
        int tipoCarteira;
        DadosFichaComp guia;
        QString livre, linha; // linha empty: only the free field is published
    };
    // As above, the keys are bent to give the example's number: guide 0 of 200100 ends in 0001.
    // The 756 case gets its number 2 from the pair stored below, and digit 4 follows it in the
    // free field.
    const Caso casos[] = {
        {33, 59, "1899775", "102", 102, guia(0, 0, 900, "202600", "25.00", QDate(2011, 10, 9)), "9189977500000900002690102",
         "03399.18997 77500.000904 00026.901025 9 51150000002500"},
        {104, 1825, "245274", "24", 0, guia(0, 0, 0, "200100", "10.00", QDate(2016, 2, 18)), "2452740000200040000000010", {}},
        {756, 4327, "229385", "1", 101, guia(5, 1, 1, "202402", "50.00", QDate(2016, 2, 18), "0000020324"),
         "1432701022938500000024001", "75691.43279 01022.938508 00000.240010 2 67080000005000"},
    };
    pareia(2, "0000020324");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.banco);
        contas().exec("DELETE FROM Cedente");
        cedente(c.banco, c.agencia, c.codigo, c.carteira, c.tipoCarteira);
        // Without the X the code of 756 has 43 digits like the others, so the free field starts at
        // position 18 in every case: 3 of bank, 1 of currency, 4 of factor and 10 of amount.
        const QString codigo = Gera_CodigoBarrasFichaComp(c.guia).remove('X');
        ASSERT_EQ(codigo.size(), 43);
        EXPECT_EQ(codigo.mid(18), c.livre);
        if (!c.linha.isEmpty()) {
            EXPECT_EQ(linha(c.guia), c.linha);
        }
    }
    // Sicoob's nosso-número digits of sequences 1 to 13 (remainders 0 and 1 give 0).
    contas().exec("DELETE FROM GuiasComRegistroDePara");
    // For sequence 1, agency 4327 gives 82, client 0000229385 gives 139 and the sequence 3: 224,
    // remainder 4, digit 7.
    const int digitos[] = {7, 4, 1, 9, 6, 3, 0, 8, 5, 3, 0, 8, 5};
    DadosCedente sicoob = Limpa_DadosCedente();
    sicoob.Cod_agencia = 4327;
    sicoob.Codigo_cedente = "229385";
    for (int s = 1; s <= 13; ++s) {
        // The registered number is just the key of the pair here, so any distinct text will do.
        pareia(s, QString("N%1").arg(s));
        const DadosFichaComp g = guia(5, 1, s, "202402", "1", QDate(2024, 1, 1), QString("N%1").arg(s));
        EXPECT_EQ(Gera_NossoNumero756(g, sicoob), QString("%1-%2").arg(s, 7, 10, QChar('0')).arg(digitos[s - 1])) << s;
    }
}

TEST_F(BoletoBanco, BradescoDigitPCarriesOnlyTheNumberInTheCode)
{
    cedente(237, 1172, "", "19", 0, "0403005");
    const DadosFichaComp g = guiaExemploRegistrada();
    // The test stores no pair, and the registered number comes out as sequence 1. Carteira 19 with
    // that sequence leaves remainder 1, which this bank writes as P.
    EXPECT_EQ(Gera_NossoNumero(g), "19/00000000001-P");
    const QString codigo = Gera_CodigoBarrasFichaComp(g);
    ASSERT_EQ(codigo.size(), 43);
    // Agency 1172, carteira 19, the number in eleven digits, the account and a 0. The check digit
    // is left out, so a P never gets among the digits of the code.
    EXPECT_EQ(codigo.mid(18, 25), "1172190000000000104030050");
}

TEST_F(BoletoBanco, SicoobCodeHoldsXUntilField4)
{
    cedente(756, 3069, "225", "1", 101);
    const QString codigo = Gera_CodigoBarrasFichaComp(guiaExemploRegistrada());
    ASSERT_EQ(codigo.size(), 44);
    EXPECT_EQ(codigo[4], 'X');
    // The free field is 13069 01000 02250 00000 10001. Field 2 takes its digits 6 to 15 and field
    // 3 the last ten, each with its own digit, so the X must not shift the count.
    EXPECT_EQ(Monta_LinhaDigitavelCampo2(codigo), "01000.022507");
    EXPECT_EQ(Monta_LinhaDigitavelCampo3(codigo), "00000.100016");
    // A copy, as field 4 writes to the string it is given.
    QString doChamador = codigo;
    Monta_LinhaDigitavelCampo4(doChamador);
    EXPECT_FALSE(doChamador.contains('X'));
}

TEST_F(BoletoBanco, NoCodeForOtherBanksOrCedenteDataThatDoesNotFit)
{
    const DadosFichaComp g = guiaExemploRegistrada();
    EXPECT_EQ(Gera_CodigoBarrasFichaComp(g), ""); // no cedente: bank 0
    struct Caso {
        int banco;
        QString codigo, carteira;
        int tipoCarteira;
        QString conta;
    };
    // Every row but the first names a bank with a layout and breaks one piece of its data, and the
    // whole code is given up instead of being padded or cut. In the 756 row, tipoCarteira 1 stands
    // where the working cases have 101, which gives modality 01.
    const Caso casos[] = {
        {341, "1234567", "1", 0, ""},   // a bank the system does not know
        {33, "18997750", "101", 102, ""}, // beneficiary code of eight digits
        {33, "18A9775", "101", 102, ""},  // not a number
        {104, "2452741", "24", 0, ""},    // seven digits where Caixa has six
        {237, "", "06", 0, "04X3005"},    // account not a number
        {756, "225", "1", 1, ""},         // no modality in the portfolio kind
        {1, "123879", "17", 0, ""},       // agreement of six digits: 16-character nosso número
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM Cedente");
        cedente(c.banco, 1, c.codigo, c.carteira, c.tipoCarteira, c.conta);
        QString codigo = Gera_CodigoBarrasFichaComp(g);
        EXPECT_EQ(codigo, "") << c.banco << " " << c.codigo.toStdString();
        EXPECT_EQ(Monta_LinhaDigitavelCampo1(codigo), "");
        // The general digit of an empty code is 1, so field 4 is not empty here. A caller has to
        // look at the code itself to know that there is none.
        EXPECT_EQ(Monta_LinhaDigitavelCampo4(codigo), "1");
        if (c.banco == 341) {
            EXPECT_EQ(Gera_NossoNumero(g), "");
        }
    }
    contas().exec("DELETE FROM Cedente");
    // This bank row gives a code in the tests above, so the empty result comes from the guide.
    cedente(237, 1172, "", "06", 0, "0403005");
    EXPECT_EQ(Gera_CodigoBarrasFichaComp(guia(5, 1, 1234, "202402", "150.75", QDate(2024, 3, 10))), "") << "no registered number";
}
