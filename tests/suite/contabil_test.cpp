// Accounting codes of charges.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "suite/finance/contabil.h"
#include "harness/fixture.h"

#include <gtest/gtest.h>

using namespace suite;

namespace {

// Checks how an accounting code is put together from a municipality prefix, a service code and a
// closing digit that depends on the customer's category and on the options passed. The set-up
// links a street to a municipality with a prefix, and each test adds customers or requests on that
// street. Control entries and requests then shift single parts of the code, so the expected texts
// can be compared part by part.
class Contabil : public rqtest::BancoTeste {
protected:
    // The base set-up has to run first, since the inserts need its connection. Street 5 leads
    // through district and locality to municipality 10 and its prefix 4.1.2; service 36 has a code
    // for categories A1 and D2 only.
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO municipio (cod_municipio) VALUES (10)");
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio) VALUES (1, 10)");
        contas().exec("INSERT INTO bairro (cod_bairro, cod_localidade) VALUES (1, 1)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, cod_bairro) VALUES (5, 1)");
        contas().exec("INSERT INTO MUNICIPIO_CONTABIL (cod_municipio, PrefixoContabil) VALUES (10, '4.1.2')");
        contas().exec("INSERT INTO SERVICO_CONTAB (Categ, Sub_categ, Tipo, Cod_servico, Cod_contabil) VALUES "
                      "('A', 1, 0, 36, '11.01'), ('D', 2, 0, 36, '11.09')");
    }
    // Places the customer on street 5. The counts of units per use decide the category and the
    // type gives the subcategory, so four public units of type 2 make D2.
    void cliente(int lig, int dom, int com, int pub, int tipoDom = 1, int tipoCom = 1, int tipoPub = 2)
    {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, end_imo, economia_dom, economia_com, economia_ind, "
                      "economia_pub, economia_out, tipo_dom, tipo_com, tipo_ind, tipo_pub, tipo_out) "
                      "VALUES (?, 5, ?, ?, 0, ?, 0, ?, ?, 0, ?, 0)",
                      {lig, dom, com, pub, tipoDom, tipoCom, tipoPub});
    }
    // Calls without a request key and hides the argument order, in which the category is an output
    // between the first and the second option.
    QString monta(const QString &lig, int servico, QString cod = {}, int o1 = 0, int o2 = 0, int o3 = 0,
                  int *categoria = nullptr)
    {
        int cat = 0;
        const QString r = Monta_CodContabil(contas(), lig, servico, cod, std::nullopt, o1, cat, o2, o3);
        if (categoria)
            *categoria = cat;
        return r;
    }
};

} // namespace

TEST_F(Contabil, TheCodeJoinsPrefixServiceCodeAndCategoryDigit)
{
    // With both residential and commercial units the residential category wins, giving A1.
    cliente(1, 2, 3, 0); // residential and commercial: A
    cliente(2, 0, 0, 4); // public
    QString categ, sub;
    Busca_CategoriaUsuario(contas(), 1, categ, sub);
    EXPECT_EQ(categ + sub, "A1");
    int cat = 0;
    // Prefix 4.1.2, code 11.01 and digit 1 are joined with a dot only between the first two.
    EXPECT_EQ(monta("1", 36, {}, 0, 0, 0, &cat), "4.1.2.11.011");
    EXPECT_EQ(cat, 1);
    EXPECT_EQ(monta("1", 99), "");                 // no code for the category
    EXPECT_EQ(monta("1", 99, "77.7"), "4.1.2.77.71"); // a given code is used as it is
    // The closing digit is not the category returned: this customer gives category 2 but digit 4.
    // Changing the third option to 3, or the second to 2, turns the digit into 2.
    EXPECT_EQ(monta("2", 36, {}, 1, 1, 0, &cat), "4.1.2.11.094");
    EXPECT_EQ(cat, 2);
    EXPECT_EQ(monta("2", 36, {}, 1, 1, 3), "4.1.2.11.092");
    EXPECT_EQ(monta("2", 36, {}, 1, 2, 0), "4.1.2.11.092");
    // Connection 0 has no address to take a prefix from, so 0000 is used. An unknown connection
    // differs: it gives -1 even with a code supplied.
    EXPECT_EQ(monta("0", 36, "9.9"), "0000.9.91");
    EXPECT_EQ(monta("555", 36, "9.9"), "-1");
}

TEST_F(Contabil, TheSpecialSwitchAndTheRequestsAddress)
{
    cliente(2, 0, 0, 4);
    contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo) VALUES (36, 1)");
    // Taken before the switch is set, to show that only the control entry moves the final digit
    // from 4 to 2 in the next check.
    EXPECT_EQ(monta("2", 36, "5.5", 1, 3, 0), "4.1.2.5.54");
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "INSTALACAO", 4, "S");
    EXPECT_EQ(monta("2", 36, "5.5", 1, 3, 0), "4.1.2.5.52");
    // With these options the code passed in gives way to another: 12.14 replaces 5.5, followed by
    // digit 2.
    EXPECT_EQ(monta("2", 36, "5.5", 1, 2, 3), "4.1.2.12.142");

    // Two requests on the same street, one for customer 2 and one without a connection.
    req().exec("INSERT INTO REQUERIMENTO (Num_requerimento, Data_ref_requerimento, Cod_ligacao, end_servico) "
               "VALUES (8, '202403', 2, 5), (9, '202403', 0, 5)");
    int cat = 0;
    QString cod = "5.5";
    EXPECT_EQ(Monta_CodContabil(contas(), "2", 1, cod, ChaveRequerimento{8, "202403"}, 0, cat, 0, 0), "4.1.2.5.52");
    // With connection 0 the prefix comes from the request's street, and no category digit is added
    // because there is no customer.
    EXPECT_EQ(Monta_CodContabil(contas(), "0", 1, cod, ChaveRequerimento{9, "202403"}, 0, cat, 0, 0), "4.1.2.5.5");

    // The spaces around the code must be trimmed. The last argument then picks the whole code with
    // 0 or just its tail, .5.06, with 1.
    contas().exec("INSERT INTO Servico_Contab_Categ (Cod_servico, Tipo, Indice, Cod_contabil) "
                  "VALUES (3, 1, 2, ' 1.2.3.4.5.06 ')");
    EXPECT_EQ(Busca_CodContabilCateg(contas(), 3, 1, 2, 0), "1.2.3.4.5.06");
    EXPECT_EQ(Busca_CodContabilCateg(contas(), 3, 1, 2, 1), ".5.06");
    EXPECT_EQ(Busca_CodContabilCateg(contas(), 3, 1, 3, 0), "");
}
