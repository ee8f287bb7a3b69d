/*
 * Runs the rules applied when a box of the registration change is left, as plain values with no
 * window or database. regraDe finds a box's rule in the table and AplicaRegra runs it on the typed
 * text. The Saida that comes back carries either a replacement text or a refusal, with flags for
 * taking the focus back and emptying the box. Other tests call the day, area, telephone and date
 * functions directly. Where a result depends on today, the date is passed in, so the clock does
 * not matter.
 */
#include "requests/registration/altcad_saidas.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace rq;

namespace {

// Finds a rule by the box's name and returns a reference into the table, which therefore has to
// outlive the call. An unknown name fails the test but still returns a static placeholder, so the
// caller has a valid object to use.
const altcad::RegraCampo &regraDe(const char *campo)
{
    for (const altcad::RegraCampo &r : altcad::RegrasDeSaida())
        if (QString(r.campo) == campo)
            return r;
    static const altcad::RegraCampo nenhuma{"", altcad::Regra::SemApostrofo};
    ADD_FAILURE() << campo;
    return nenhuma;
}

} // namespace

TEST(SaidasAltCad, EachBoxOfTheTableTidiesOrRefusesItsText)
{
    // Numbers are padded with zeros to the box's width, but blanks differ by box: MskNum_imo turns
    // empty into "00000" while MskNum_Protocolo keeps its blank. The requester's name is trimmed
    // before apostrophes become spaces, so " d'avila ' " ends as "D AVILA" with two spaces after
    // it. The residential telephone takes 10 digits and refuses 11; the mobile one takes 11 and
    // refuses 9.
    struct Caso {
        const char *campo, *digitado;
        std::optional<const char *> fica; // none: refused
    } casos[] = {
        {"TxtAlt_Nome", " d'avila ", " D AVILA "},
        {"TxtNome_requerente", " d'avila ' ", "D AVILA  "},
        {"TxtObservacaoReq", "d'avila", "d avila"},
        {"MskEconomia_dom", "7", "007"},
        {"MskEconomia_dom", "  ", "  "},
        {"MskNum_imo", "", "00000"},
        {"MskSequencia", "12", "0012"},
        {"MskNum_Protocolo", " 42", "000042"},
        {"MskNum_Protocolo", " ", " "},
        {"mskTelefone", "1133334444", "(11)3333-4444"},
        {"mskTelefone", "11999998888", std::nullopt},
        {"mskTelefone", "", ""},
        {"MskTelefoneCelular_Alt", "11999998888", "(11)99999-8888"},
        {"MskTelefoneCelular_Alt", "119999988", std::nullopt},
    };
    for (const Caso &c : casos) {
        const altcad::Saida s = altcad::AplicaRegra(regraDe(c.campo), u8(c.digitado));
        ASSERT_EQ(!s.recusa, c.fica.has_value()) << c.campo << " " << c.digitado;
        if (c.fica) {
            // A rule that changes nothing may return no text, so the typed text stands in for it
            // in the comparison.
            EXPECT_EQ(s.texto.value_or(u8(c.digitado)), u8(*c.fica)) << c.campo << " " << c.digitado;
        } else {
            EXPECT_FALSE(s.texto) << c.campo;
            // A refused telephone stays in the box for the clerk to correct; only the focus goes
            // back.
            EXPECT_TRUE(s.foco && !s.limpa) << c.campo;
        }
    }
    // The built area and the due day are emptied when refused; only the day
    // takes the focus back, with a beep.
    const altcad::Saida area = altcad::AplicaRegra(regraDe("TxtAreaConstruida"), "");
    // The assertion stops the test here because the next lines read through the optional refusal.
    ASSERT_TRUE(area.recusa);
    EXPECT_EQ(area.recusa->texto, u8("Valor inválido...!"));
    EXPECT_TRUE(area.limpa && !area.foco && !area.recusa->beep);
    EXPECT_EQ(altcad::AplicaRegra(regraDe("TxtAreaConstruida"), "12,5").texto.value_or(""), "12,50");
    // The first value in the braces asks for a working day. Day 25 is outside 1-20 and refused,
    // while the same 25 as a calendar day fits 1-31 and is kept.
    const altcad::Saida dia = altcad::AplicaRegra(regraDe("MskVencimento_Dia"), "25", {true});
    ASSERT_TRUE(dia.recusa);
    EXPECT_TRUE(dia.limpa && dia.foco && dia.recusa->beep);
    EXPECT_EQ(altcad::AplicaRegra(regraDe("MskVencimento_Dia"), "25", {false}).texto.value_or(""), "25");
    EXPECT_FALSE(altcad::AplicaRegra(regraDe("MskVencimento_Dia"), " ").recusa) << "a blank day is left alone";
    // A refused telephone names its box; the requester's are on the first page.
    EXPECT_TRUE(regraDe("mskCelRequerente").paginaRequerente);
    EXPECT_FALSE(regraDe("MskTelefone_Alt_prop").paginaRequerente);
    EXPECT_EQ(altcad::AplicaRegra(regraDe("MskTelefone_Alt_prop"), "12").recusa->texto,
              u8("Número de telefone residencial do proprietário inválido. Verifique...!"));
    // regraDe returns the first match, so a second rule for the same box would go unnoticed. The
    // set drops repeated names, and its size equals the table's only when there are none.
    QSet<QString> nomes;
    for (const altcad::RegraCampo &r : altcad::RegrasDeSaida())
        nomes.insert(r.campo);
    EXPECT_EQ(nomes.size(), altcad::RegrasDeSaida().size()) << "a box has one rule";
}

TEST(SaidasAltCad, AMobileBoxLosesItsHyphenWhileTyped)
{
    // The second argument marks a mobile box; with false the text comes back unchanged, hyphen
    // included.
    EXPECT_EQ(altcad::TelefoneNaEntrada("(11)99999-8888", true), "(11)999998888");
    EXPECT_EQ(altcad::TelefoneNaEntrada("(11)3333-4444", false), "(11)3333-4444");
    EXPECT_EQ(altcad::TelefoneNaEntrada("", true), "");
}

TEST(SaidasAltCad, TheDueDayAndTheBuiltAreaAreRefusedOutOfRange)
{
    struct Caso {
        const char *dia;
        bool util;
        const char *fica; // "" refused
    } casos[] = {{"5", false, "05"}, {"31", false, "31"}, {"32", false, ""}, {"0", false, ""},
                 {"20", true, "20"}, {"21", true, ""},   {"x", false, ""}};
    for (const Caso &c : casos) {
        const altcad::DiaVencimento d = altcad::VencimentoDia(c.dia, c.util);
        EXPECT_EQ(d.texto.value_or(""), c.fica) << c.dia;
        // Text and message exclude each other: an accepted day has no message and a refused one
        // has no text.
        EXPECT_EQ(d.mensagem.isEmpty(), d.texto.has_value()) << c.dia;
    }
    EXPECT_EQ(altcad::VencimentoDia("21", true).mensagem, u8("Dia útil inválido (intervalo 1-20). Verifique...!"));
    EXPECT_EQ(altcad::VencimentoDia("32", false).mensagem, u8("Dia inválido (intervalo 1-31). Verifique...!"));
    // Comma and point both serve as the decimal mark on input; the result has the comma and two
    // decimals.
    EXPECT_EQ(altcad::AreaConstruida(" 12,5 ").value_or("-"), "12,50");
    EXPECT_EQ(altcad::AreaConstruida("1.5").value_or("-"), "1,50");
    EXPECT_FALSE(altcad::AreaConstruida("doze").has_value());
}

TEST(SaidasAltCad, TheDatesTypedAreCheckedAgainstToday)
{
    const QDate hoje(2024, 3, 10);
    const altcad::PrazoDigitado ontem = altcad::PrazoCorte("09032024", hoje);
    EXPECT_FALSE(ontem.invalida);
    EXPECT_EQ(ontem.texto, "09/03/2024");
    EXPECT_TRUE(ontem.passado);
    EXPECT_FALSE(ontem.distante());
    const altcad::PrazoDigitado longe = altcad::PrazoCorte("10/05/2024", hoje);
    EXPECT_FALSE(longe.passado);
    // From 10 March to 10 May there are 21 + 30 + 10 = 61 days, one more than the 60 still counted
    // as near.
    EXPECT_EQ(longe.dias, 61);
    EXPECT_TRUE(longe.distante());
    EXPECT_FALSE(altcad::PrazoCorte("09/05/2024", hoje).distante()) << "60 days is near enough";
    EXPECT_TRUE(altcad::PrazoCorte("31/02/2024", hoje).invalida);
    EXPECT_TRUE(altcad::PrazoCorte("1/3/24", hoje).invalida);

    using E = altcad::Expiracao;
    // Today itself is not a future date, so 10/03/2024 is refused and the 11th accepted. With
    // normal set, today's date passes too.
    struct Caso {
        const char *data;
        bool normal;
        E fica;
    } casos[] = {{"", false, E::Aceita},          {"32/01/2024", false, E::Invalida}, {"10/03/2024", false, E::NaoFutura},
                 {"11/03/2024", false, E::Aceita}, {"10/03/2024", true, E::Aceita}};
    for (const Caso &c : casos)
        EXPECT_EQ(altcad::DataExpiracao(c.data, c.normal, hoje), c.fica) << c.data;
    // The box: an invalid date takes the focus back, a past one only warns.
    const altcad::RegraCampo &r = regraDe("MskDataExpiracao");
    // The third value in the braces is the day that the rule compares with.
    const altcad::Saida invalida = altcad::AplicaRegra(r, "32/01/2024", {false, false, hoje});
    ASSERT_TRUE(invalida.recusa);
    EXPECT_EQ(invalida.recusa->texto, u8("Data inválida...!"));
    EXPECT_TRUE(invalida.foco && !invalida.limpa);
    const altcad::Saida passada = altcad::AplicaRegra(r, "10/03/2024", {false, false, hoje});
    ASSERT_TRUE(passada.recusa);
    EXPECT_TRUE(passada.recusa->texto.endsWith(u8("A data de expiração deve ser maior que a data atual...!")));
    // The warning leaves the box alone: the focus may move on, and the date is neither emptied nor
    // rewritten.
    EXPECT_FALSE(passada.foco || passada.limpa || passada.texto);
}

// The request's date may not be left empty nor impossible; the approval
// date may be blank, but not without an approval chosen.
TEST(SaidasAltCad, TheRequestAndApprovalDatesAreRefusedWithTheirTexts)
{
    // A mask with only its underscores counts as empty, and seven digits such as "3102202" are an
    // invalid date. For the approval date escolhido tells whether an approval or a refusal was
    // picked; an impossible date is refused even when one was.
    struct Caso {
        bool requerimento; // otherwise the approval date
        const char *digitado;
        bool escolhido;
        std::optional<const char *> recusa;
    } casos[] = {
        {true, "", false, "Atenção...! A data do requerimento não pode estar vazia...!"},
        {true, "__/__/____", false, "Atenção...! A data do requerimento não pode estar vazia...!"},
        {true, "31/02/2024", false, "Atenção...! Data inválida...!"},
        {true, "3102202", false, "Atenção...! Data inválida...!"},
        {true, "29/02/2024", false, std::nullopt},
        {false, "", false, std::nullopt},
        {false, "01/03/2024", false, "Não pode haver data sem informar se está deferido ou indeferido. Verifique...!"},
        {false, "32/03/2024", true, "Data inválida...!"},
        {false, "01032024", true, std::nullopt},
    };
    for (const Caso &c : casos) {
        const std::optional<QString> r = c.requerimento ? altcad::RecusaDataRequerimento(u8(c.digitado))
                                                        : altcad::RecusaDataDeferimento(u8(c.digitado), c.escolhido);
        ASSERT_EQ(r.has_value(), c.recusa.has_value()) << c.digitado;
        if (r) {
            EXPECT_EQ(*r, u8(*c.recusa)) << c.digitado;
        }
    }
}
