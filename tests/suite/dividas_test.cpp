// Overdue guides and bills, active-debt lines and the immunity text.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "suite/finance/dividas.h"
#include "harness/fixture.h"

#include <gtest/gtest.h>

using namespace suite;

namespace {

class Dividas : public rqtest::BancoTeste {
protected:
    // Reference month and bill type are fixed, so connection and index tell the guides apart,
    // while the tests vary status, due date and negotiation kind.
    void guia(int lig, int indice, int negociacao, const QDate &venc, const char *situacao = "0")
    {
        contas().exec("INSERT INTO DA_ESPELHO_CONTA (Cod_ligacao, data_proc, TipoCta, Indice, Situacao, Dt_Venc, "
                      "tipo_negociacao) VALUES (?, '202401', 1, ?, ?, ?, ?)",
                      {lig, indice, situacao, venc.startOfDay(), negociacao});
    }
    void ajuste(int indice, const QString &valor)
    {
        // The same call writes with true and reads with false. System, screen name and index must
        // match in both helpers for le to return what ajuste stored.
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "FRMCADEMPRESA", indice, valor);
    }
    QString le(int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "FRMCADEMPRESA", indice); }
};

// Taken from the current date, so these guides are overdue on whatever day the test runs.
const QDate kOntem = QDate::currentDate().addDays(-1);

} // namespace

TEST_F(Dividas, OverdueGuidesOutsideNegotiationsAndOverdueBills)
{
    for (int i = 1; i <= 3; ++i)
        guia(1, i, 0, kOntem);
    guia(1, 4, 0, kOntem, "2");                        // paid
    guia(1, 5, 0, QDate::currentDate().addDays(5));  // not yet due
    guia(1, 6, 1, kOntem);                             // negotiated
    // Of the six guides the paid, the undue and the negotiated one drop out, and the remaining 3
    // is padded to two digits.
    EXPECT_EQ(Texto_DividaAtivaAtraso(contas(), 1, ""), QString::fromUtf8("DÍVIDA ATIVA EM ATRASO: Qte Guias: 03"));
    EXPECT_EQ(Texto_DividaAtivaAtraso(contas(), 1, "S"), "03");
    for (int i = 1; i <= 120; ++i)
        guia(2, i, 0, kOntem, "1");
    // Status "1" counts as open just as "0" does, and two digits are a minimum width: 120 keeps
    // its three.
    EXPECT_EQ(Texto_DividaAtivaAtraso(contas(), 2, "S"), "120");
    guia(3, 1, 2, kOntem);
    EXPECT_EQ(Texto_DividaAtivaAtraso(contas(), 3, ""), "");
    EXPECT_EQ(Texto_DividaAtivaAtraso(contas(), 3, "S"), "00");

    int i = 0;
    // On 1 April only the first bill counts: the second is worth 0, the third has status "1" and
    // the fourth falls due on 10 April, which brings the count to 2 on the 11th.
    for (auto [valor, situacao, venc] : {std::tuple{"10", "0", QDate(2024, 3, 10)}, {"0", "0", QDate(2024, 3, 10)},
                                         {"10", "1", QDate(2024, 3, 10)}, {"10", "0", QDate(2024, 4, 10)}})
        contas().exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, situacao, valor_conta, dt_prorrog) "
                      "VALUES (1, ?, ?, ?, ?)",
                      {QString("20240%1").arg(++i), situacao, valor, venc.startOfDay()});
    EXPECT_EQ(Conta_ContasVencidas(contas(), 1, "01/04/2024"), "01");
    EXPECT_EQ(Conta_ContasVencidas(contas(), 1, "11/04/2024"), "02");
    EXPECT_EQ(Conta_ContasVencidas(contas(), 2, "11/04/2024"), "00");
    // A date that does not exist gives an empty text, unlike the "00" of a connection with nothing
    // overdue.
    EXPECT_EQ(Conta_ContasVencidas(contas(), 1, "31/02/2024"), "");

    contas().exec("INSERT INTO DA_Faturamento (cod_ligacao, data_ref, tipo) VALUES (1, '202403', 1), "
                  "(1, '202404', 2)");
    EXPECT_TRUE(Existe_FaturamentoDA(contas(), 1, "202403"));
    EXPECT_FALSE(Existe_FaturamentoDA(contas(), 1, "202404"));
}

TEST_F(Dividas, TheImmunityTextFollowsTheSwitchTheCustomerAndTheColumn)
{
    EXPECT_EQ(Texto_IsencaoIR(contas(), 1), "");
    EXPECT_EQ(le(4), "False");
    ajuste(4, "True");
    const QString padrao = QString::fromUtf8("Autarquia Municipal imune de IRRF conforme Constituição da Republica - "
                                             "art 150, inciso VI, parágrafo 2 - INRFB N1234, capítulo III, art 4, "
                                             "anexo XV");
    // With the switch on, a Nao_Isento_IR of 1 withholds the text from customer 1, while 0 lets
    // customer 2 have the default.
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, Nao_Isento_IR) VALUES (1, 1), (2, 0)");
    EXPECT_EQ(Texto_IsencaoIR(contas(), 1), "");
    EXPECT_EQ(Texto_IsencaoIR(contas(), 2), padrao);
    ajuste(5, "  Imune  ");
    EXPECT_EQ(Texto_IsencaoIR(contas(), 2), "Imune");
    contas().exec("ALTER TABLE DADOSADICIONAISUSUARIO DROP COLUMN Nao_Isento_IR");
    // Customer 1 was refused while the column existed; once it is dropped the flag no longer
    // counts and the switch alone lets the text through.
    EXPECT_EQ(Texto_IsencaoIR(contas(), 1), "Imune");
    ajuste(4, "0");
    EXPECT_EQ(Texto_IsencaoIR(contas(), 1), "");
}
