// The integrated registration change's budget boxes once left, as values:
// what each shows, what it refuses and what the arrows and the charge type
// do to the instalments and the entry.
#include "harness/textos.h"
#include "requests/registration/altcad_orcamento.h"

#include <gtest/gtest.h>

using namespace rq;
using namespace rq::altcadinteg;

TEST(OrcamentoAltCadInteg, TheInstalmentsBoxShowsThreeDigitsAndLeavesZeroToTheClerk)
{
    // An empty optional means no replacement text is offered, the answer for "0" and "000". Blank
    // and non-numeric text both become "001".
    const std::pair<const char *, std::optional<QString>> casos[] = {
        {"", QString("001")}, {"x", QString("001")}, {" 7 ", QString("007")}, {"12", QString("012")},
        {"0", std::nullopt},  {"000", std::nullopt}};
    for (const auto &[digitado, mostrado] : casos) {
        SCOPED_TRACE(digitado);
        EXPECT_EQ(ParcelasDigitadas(digitado), mostrado);
    }
    // The arrows count from the number in the box: up from a blank gives 1, and down stops at 1.
    // Down from "000" gives no value at all.
    EXPECT_EQ(ParcelasDaSeta("003", true), 4);
    EXPECT_EQ(ParcelasDaSeta("", true), 1);
    EXPECT_EQ(ParcelasDaSeta("003", false), 2);
    EXPECT_EQ(ParcelasDaSeta("001", false), 1);
    EXPECT_EQ(ParcelasDaSeta("000", false), std::nullopt);
}

TEST(OrcamentoAltCadInteg, TheDiscountAndDueDateAreRefusedWithTheirMessages)
{
    struct Caso {
        const char *digitado;
        bool aceito;
        const char *texto, *mensagem;
    };
    // 95 is the highest discount accepted, so 95,01 is refused with a message. Text that is no
    // number is refused silently; both refusals put "0,00" back.
    const Caso descontos[] = {{"", true, "0,00", ""},
                              {"10", true, "10,00", ""},
                              {"95", true, "95,00", ""},
                              {"95,01", false, "0,00", "Percentual inválido!"},
                              {"abc", false, "0,00", ""}};
    auto confere = [](const Caso &k, const Digitado &d) {
        SCOPED_TRACE(k.digitado);
        EXPECT_EQ(d.aceito, k.aceito);
        EXPECT_EQ(d.texto, u8(k.texto));
        EXPECT_EQ(d.mensagem, u8(k.mensagem));
    };
    for (const Caso &k : descontos)
        confere(k, DescontoDigitado(k.digitado));
    // The day is fixed so that the blank case can be worked out: 20 February plus the 5 days
    // passed below gives 25/02/2024. Eight bare digits gain their slashes, but a short form such
    // as 1/3/24 is refused.
    const QDate hoje(2024, 2, 20);
    const Caso datas[] = {{" ", true, "25/02/2024", ""},
                          {"01032024", true, "01/03/2024", ""},
                          {"01/03/2024", true, "01/03/2024", ""},
                          {"31/02/2024", false, "", "Data inválida...!"},
                          {"1/3/24", false, "", "Data inválida...!"}};
    for (const Caso &k : datas)
        confere(k, VencimentoDigitado(k.digitado, hoje, 5));
}

TEST(OrcamentoAltCadInteg, TheChargeTypeDecidesTheEntry)
{
    // 10 per cent of 200,00 is 20,00. At 95 per cent the function returns no entry, so the caller
    // has nothing to write in the box.
    EXPECT_EQ(EntradaDoPercentual("200,00", db::Dinheiro::deInteiro(10)), QString("20,00"));
    EXPECT_EQ(EntradaDoPercentual("200,00", db::Dinheiro::deInteiro(95)), std::nullopt);
    EXPECT_EQ(EntradaPelaCobranca(u8("Cobrança imediata/parcelada")), EntradaDaCobranca::Livre);
    EXPECT_EQ(EntradaPelaCobranca(u8("Cobrança imediata e OS parcelada")), EntradaDaCobranca::Zerada);
    EXPECT_EQ(EntradaPelaCobranca(u8("Sem cobrança")), EntradaDaCobranca::Mantem);
    // Both conditions must hold: the text, compared without its outer blanks, is "Sem cobrança"
    // and the count of services is above zero.
    EXPECT_TRUE(SemCobrancaComServicos(u8(" Sem cobrança "), 1));
    EXPECT_FALSE(SemCobrancaComServicos(u8("Sem cobrança"), 0));
    EXPECT_FALSE(SemCobrancaComServicos(u8("Cobrança imediata/parcelada"), 3));
}
