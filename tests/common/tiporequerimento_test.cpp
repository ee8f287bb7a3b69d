/*
 * Pins the compact text codes that hold a request type's settings: order sections, inspections,
 * change items, documents, execution time and responsible names. Most tests build a code from a
 * structure, read one back, or do both, so that writer and reader keep the same positions and
 * widths. The rest cover label and code lookups, the options each family permits, and the defaults
 * put in place of empty fields. No database is used.
 */
#include "common/tiporequerimento.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

using namespace rq::tiporeq;

namespace {

// The three inputs of montaTipoOS and the text they must give.
struct CasoTipoOS {
    QStringList secoes;
    bool materiais, emBranco;
    const char *esperado;
};

class TipoOSCodec : public ::testing::TestWithParam<CasoTipoOS> {};

TEST_P(TipoOSCodec, SectionsThenMaterialsThenBlankLinesUnlessOnly15)
{
    const CasoTipoOS &c = GetParam();
    const QString t = montaTipoOS({c.secoes, c.materiais, c.emBranco});
    EXPECT_EQ(t, c.esperado);
    // Read back, the codes say the same.
    const TipoOS lido = leTipoOS(t);
    // The texts are compared, not the structures, because writing can drop flags: section 15 with
    // materials becomes "15", which cannot give the materials flag back.
    EXPECT_EQ(montaTipoOS(lido), t);
}

// Sections are sorted, then 01 is added for materials and 05 for blank lines: 07 and 02 with both
// flags give 02 07 01 05. Section 15 alone suppresses both flags, but 15 with 16 does not. With
// nothing chosen the code is 00, never an empty text.
INSTANTIATE_TEST_SUITE_P(
    Casos, TipoOSCodec,
    ::testing::Values(CasoTipoOS{{}, false, false, "00"}, CasoTipoOS{{"15"}, true, false, "15"},
                      CasoTipoOS{{"15"}, true, true, "15"}, CasoTipoOS{{"07", "02"}, true, true, "02070105"},
                      CasoTipoOS{{}, true, false, "01"}, CasoTipoOS{{}, false, true, "05"},
                      CasoTipoOS{{"15", "16"}, true, false, "151601"}, CasoTipoOS{{"25"}, false, true, "2505"}));

TEST(TipoRequerimentoCodec, StoredSectionsReadAsSectionsMaterialsAndBlankLines)
{
    // The text is read in pairs, and 01 and 05 become flags instead of staying in the section
    // list.
    const TipoOS t = leTipoOS("02070105");
    EXPECT_EQ(t.secoes, (QStringList{"02", "07"}));
    EXPECT_TRUE(t.materiais);
    EXPECT_TRUE(t.emBranco);
    EXPECT_TRUE(leTipoOS("00").secoes.isEmpty());
    EXPECT_FALSE(leTipoOS("00").materiais);
    // A list line has a fixed width, and its code must be recoverable from the line alone.
    EXPECT_EQ(linhaSecao(secoes(false).front()).size(), 44);
    EXPECT_EQ(codigoDaLinhaSecao(linhaSecao(secoes(false).front())), "02");
    // Section 13 only with the additional-data flag.
    auto tem13 = [](const QVector<Secao> &v) {
        return std::any_of(v.begin(), v.end(), [](const Secao &s) { return s.codigo == "13"; });
    };
    EXPECT_FALSE(tem13(secoes(false)));
    EXPECT_TRUE(tem13(secoes(true)));
}

TEST(TipoRequerimentoCodec, InspectionsTwoCancelAfterLastChargedFromFirst)
{
    // Two digits for the count, S or N for the cancelling, two digits for the first inspection
    // charged.
    const Vistoria v = leVistoria("02S01");
    EXPECT_EQ(v.quantidade, 2);
    EXPECT_TRUE(v.cancelaReq);
    EXPECT_EQ(v.cobraAPartir, 1);
    EXPECT_TRUE(vistoriaCobrada(v, 1));
    EXPECT_TRUE(vistoriaCobrada(v, 2));
    EXPECT_EQ(montaVistoria(v), "02S01");
    EXPECT_EQ(montaVistoria({}), "00N00");
    // The charge never starts above the count.
    EXPECT_EQ(montaVistoria({2, false, 5}), "02N02");
    // A start of 00 means that no inspection is charged, not that charging begins before the
    // first. With 02, the first of three is free and the third is charged.
    EXPECT_FALSE(vistoriaCobrada(leVistoria("03N00"), 1));
    EXPECT_FALSE(vistoriaCobrada(leVistoria("03N02"), 1));
    EXPECT_TRUE(vistoriaCobrada(leVistoria("03N02"), 3));
}

// Reduces the items to their codes in list order, so that whole lists can be compared.
QStringList codigosAltCad(const ParametrosAltCad &p)
{
    QStringList out;
    for (const ItemAltCad &i : itensAltCad(p))
        out << i.codigo;
    return out;
}

// An item and the one setting that must bring it into the list.
struct CasoAltCad {
    const char *item;
    std::function<void(ParametrosAltCad &)> liga;
};

TEST(TipoRequerimentoCodec, ChangeItemsFollowTheirSettings)
{
    const ParametrosAltCad desligado;
    const QStringList base = codigosAltCad(desligado);
    // With all settings at their defaults the list has 34 items. Every case below is measured
    // against this list, so a new unconditional item changes this count only.
    EXPECT_EQ(base.size(), 34);
    EXPECT_EQ(base.front(), "01");
    EXPECT_EQ(base.back(), "41");
    EXPECT_FALSE(base.contains("21"));
    const CasoAltCad casos[] = {
        {"20", [](ParametrosAltCad &p) { p.controle006 = "SIM"; }},
        {"17", [](ParametrosAltCad &p) { p.controle007 = "SIM"; }},
        {"32", [](ParametrosAltCad &p) { p.controle124 = "S"; }},
        {"33", [](ParametrosAltCad &p) { p.controle129 = "S"; }},
        {"40", [](ParametrosAltCad &p) { p.controle152 = "S"; }},
        {"90", [](ParametrosAltCad &p) { p.controle168 = " sim "; }},
        {"39", [](ParametrosAltCad &p) { p.tabelaLixo = 2; }},
    };
    for (const CasoAltCad &c : casos) {
        EXPECT_FALSE(base.contains(c.item)) << c.item;
        ParametrosAltCad p;
        c.liga(p);
        const QStringList com = codigosAltCad(p);
        // Exactly one more item shows that the setting brings in its own item and no other.
        EXPECT_EQ(com.size(), base.size() + 1) << c.item;
        EXPECT_TRUE(com.contains(c.item)) << c.item;
        EXPECT_EQ(com.back(), "41") << c.item;
    }
    // Settings 124 and 129 want "S", not "SIM"; 6 and 7 want "SIM".
    ParametrosAltCad quase;
    quase.controle124 = "SIM";
    quase.controle006 = "S";
    // A near miss must leave the list unchanged, not merely lack the item.
    EXPECT_EQ(codigosAltCad(quase), base);
    // 90 comes before 41, after 40.
    ParametrosAltCad todos;
    todos.controle152 = "S";
    todos.controle168 = "SIM";
    const QStringList t = codigosAltCad(todos);
    EXPECT_EQ(t.mid(t.size() - 3), (QStringList{"40", "90", "41"}));

    const ItemAltCad nome = itensAltCad(desligado).front();
    EXPECT_EQ(linhaAltCad(nome), "NOME - 01");
    EXPECT_EQ(codigoDaLinhaAltCad(" NOME - 01  "), "01");
    EXPECT_EQ(montaAltCad({"01", "05", "41"}), "010541");
    // An empty choice is written as one blank, and reading that blank gives an empty list, so the
    // two agree.
    EXPECT_EQ(montaAltCad({}), " ");
    EXPECT_EQ(leAltCad("010541 "), (QStringList{"01", "05", "41"}));
    EXPECT_TRUE(leAltCad(" ").isEmpty());
}

TEST(TipoRequerimentoCodec, DocumentsAndExecutionTime)
{
    Documentos d;
    d.requerimento = d.rg = d.email = d.telefone = true;
    // Six places of S or N: the odd ones hold request, RG and e-mail, the even ones CPF, CNPJ and
    // telephone.
    EXPECT_EQ(montaDocumentos(d, 0), "SNSNSS");
    EXPECT_EQ(montaDocumentos(d, 2), "SNSNSS");
    // Orders without request take no e-mail or telephone.
    EXPECT_EQ(montaDocumentos(d, 3), "SNSNNN");
    const Documentos l = leDocumentos("NSNSNS");
    EXPECT_TRUE(l.cpf && l.cnpj && l.telefone);
    EXPECT_FALSE(l.requerimento || l.rg || l.email);
    // A text too short for a place reads as not required.
    EXPECT_FALSE(leDocumentos("").cpf);

    EXPECT_EQ(montaTempo({true, 5}), "H005");
    EXPECT_EQ(montaTempo({false, 12}), "D012");
    // Zero is written with D even when hours were chosen, so the unit is lost on reading back.
    EXPECT_EQ(montaTempo({true, 0}), "D000");
    const TempoExecucao t = leTempo("H048");
    EXPECT_TRUE(t.horas);
    EXPECT_EQ(t.quantidade, 48);
    EXPECT_EQ(leTempo("D000").quantidade, 0);
}

TEST(TipoRequerimentoCodec, LabelsCodesNamesAndEmptyFields)
{
    EXPECT_EQ(rotulos(familias()), (QStringList{u8("ALTERAÇÃO CADASTRAL"), "REQUERIMENTOS DIVERSOS",
                                                u8("PEDIDO DE LIGAÇÃO"), u8("OS À REVELIA")}));
    // The family number is the label's place in the list counted from zero, so reordering the
    // labels would change what the numbers mean.
    EXPECT_EQ(familiaDoRotulo(u8("OS À REVELIA")), 3);
    EXPECT_FALSE(familiaDoRotulo("OUTRA").has_value());
    EXPECT_EQ(rotulo(emiteRequerimento(), "F"), u8("SIM-C/CANHOTO-PED LIG FOLHA ÚNICA"));
    EXPECT_EQ(codigo(emiteOS(), "SIM - RUVADO V ERORIZA"), "F");
    // An unknown label gives the fallback passed as third argument.
    EXPECT_EQ(codigo(emiteConta(), "?", "N"), "N");
    EXPECT_EQ(rotulo(tiposCobranca(), 3), u8("COBR. EFETUADA NO RUVADO V ERORIZA"));
    EXPECT_EQ(rotulo(aplicacoes(), 4), "OS EMITIDA");
    // Outer blanks are ignored but case is not, and null counts as no.
    EXPECT_TRUE(sim(" S"));
    EXPECT_FALSE(sim(QVariant()));
    EXPECT_FALSE(sim("s"));

    // The same letter can be allowed in one family and refused in another, so both arguments
    // decide.
    EXPECT_FALSE(emiteRequerimentoPermitido(Diversos, "P"));
    EXPECT_TRUE(emiteRequerimentoPermitido(PedidoLigacao, "F"));
    EXPECT_FALSE(emiteRequerimentoPermitido(OsRevelia, "S"));
    EXPECT_TRUE(emiteOSPermitido(OsRevelia, "O"));
    EXPECT_FALSE(emiteOSPermitido(AlteracaoCadastral, "O"));
    EXPECT_FALSE(emiteOSPermitido(OsRevelia, "N"));

    EXPECT_TRUE(codigoReservado(996));
    EXPECT_TRUE(codigoReservado(997));
    EXPECT_FALSE(codigoReservado(998));

    EXPECT_EQ(nomeVistoria(u8("  VISTORIA DE LIGAÇÃO ")), u8("VIST. DE LIGAÇÃO"));
    // Trimming comes before the replacement, so the blank after the abbreviation survives when
    // nothing follows it.
    EXPECT_EQ(nomeVistoria("VISTORIA"), "VIST. ");
    EXPECT_EQ(nomeVistoria("VIST TECNICA"), "VIST TECNICA");
    EXPECT_TRUE(temAspas("D'AGUA"));
    EXPECT_TRUE(temAspas("A\"B"));

    const QString r = montaResponsaveis({" JOAO ", "", "MARIA"});
    EXPECT_EQ(r.size(), 120);
    // The 120 characters always read back as four names: the empty second place is kept, so MARIA
    // stays third, and the unused fourth comes back empty.
    EXPECT_EQ(leResponsaveis(r), (QStringList{"JOAO", "", "MARIA", ""}));
    // The default name must fit its place without being cut.
    EXPECT_EQ(leResponsaveis(montaResponsaveis({kResponsavelPadrao})).front(), kResponsavelPadrao);

    // Blank, null and empty values are all replaced by the column's own default, whatever the case
    // of the column name. A value that is present passes through unchanged.
    EXPECT_EQ(valorOuVazio("cabec_os", " "), u8("Ordem de Serviço"));
    EXPECT_EQ(valorOuVazio("ORIGEM_OS", QVariant()), 1);
    EXPECT_EQ(valorOuVazio("TempoExecucao", ""), "D000");
    EXPECT_EQ(valorOuVazio("Tipo_OS", ""), "00");
    EXPECT_EQ(valorOuVazio("Link_ObsReq", ""), " ");
    EXPECT_EQ(valorOuVazio("Link_ObsReq", "X"), "X");
    EXPECT_TRUE(termoPadrao().startsWith("Senhor Diretor.\r\n\r\nO Requerente"));
}

} // namespace
