/*
 * Checks the fixed-width text records that the collector writers make from registers and work
 * orders. A test fills the tables through the fixture's small row writers, hands a writer function
 * to escreve and compares the lines left in the context with literals built from padded columns.
 * The writers share the fixture's databases and the global collector settings, so the rows
 * inserted beforehand and a setting changed between two calls decide what comes out. Lists are
 * compared whole, so an extra line, another order or a shifted column fails the test.
 */
#include "coletor_teste.h"
#include "orders/collector/registros_coletor.h"

#include <QLocale>

using namespace rq::coletor;
using namespace rqtest;

namespace {

// Pads with blanks up to the column width. A longer text comes back uncut, so expectations for
// long names cut them by hand, as left(30) does below.
QString b(const QString &t, int largura) { return t.leftJustified(largura, ' '); }

} // namespace

class RegistrosColetor : public ColetorTeste {
protected:
    // Each call builds a new context, so lines of one writer never mix with the next one's. The
    // collector settings are taken from the global state at the call, which lets a test change one
    // and write again. Writers that list a whole register can leave ordens empty.
    QStringList escreve(void (*escritor)(ContextoArquivo &), QVector<LinhaTrabalho> ordens = {})
    {
        ContextoArquivo ctx{contas(), rq::estado().Coletor, ordens, nullptr, {}, {}, {}};
        escritor(ctx);
        return ctx.linhas;
    }
};

TEST_F(RegistrosColetor, RequestTypesCarryTheirSectionsChecksAndTheCutOrderType)
{
    tipo(10, "LIGACAO DE AGUA", "0106", "NNNNS", "S");
    tipo(11, "AFERICAO", "0610", "SSSSN");
    // The blanks at both ends go before the cut at 30 characters, so the record starts at
    // DESCRICAO and ends inside PASSA, at PASS.
    tipo(12, "  DESCRICAO MUITO LONGA QUE PASSA DOS TRINTA  ", "1006", "NNNNN", "N", "S");
    tipo(13, "EXAME", "0412");
    tipo(14, "CORTE X");
    // Types 15 and 16 must not appear in the output: 15 issues no orders and 16 has 4 in the tipo
    // column, where the listed ones have 1.
    tipo(15, "NAO EMITE", "", "NNNNN", "N", "N", "N");
    tipo(16, "OUTRO TIPO", "", "NNNNN", "N", "N", "S", 4);
    // The digit after 99S follows the order of the two-digit codes: "0610" gives 2 and "1006"
    // gives 1, so the later of the two decides. A type with neither code, such as 13 with "0412",
    // gives 0.
    const QStringList comuns{"A0500010" + b("LIGACAO DE AGUA", 30) + "99S1SNNNNNNNNSN",
                             "A0500011" + b("AFERICAO", 30) + "99S2NNNSSSSNNNN",
                             "A0500012DESCRICAO MUITO LONGA QUE PASS99S1NNNNNNNNNNS",
                             "A0500013" + b("EXAME", 30) + "99S0NSSNNNNNNNN"};
    // Only type 14's line depends on the setting. When it names type 14, the stored description
    // CORTE X gives way to the fixed ORDEM DE CORTE and 99 to 02, while the four common lines stay
    // as they are.
    struct Caso {
        qint16 corte;
        QString linha14;
    } casos[] = {
        {0, "A0500014" + b("CORTE X", 30) + "99S0NNNNNNNNNNN"}, // setting 187 empty
        {14, "A0500014" + b("ORDEM DE CORTE", 30) + "02S0NNNNNNNNNNN"},
    };
    for (const Caso &c : casos) {
        rq::estado().Coletor.TipoReqCorte = c.corte;
        EXPECT_EQ(escreve(Grava_TiposRequerimentoColetor), comuns + QStringList{c.linha14}) << c.corte;
    }
}

TEST_F(RegistrosColetor, ImpedimentsMembersAndTeamsFollowTheirFilters)
{
    impedimento(1, "CHUVA", 0);
    impedimento(2, "CACHORRO BRAVO", 1);
    impedimento(3, "PORTAO FECHADO", 2);
    membro(1, "JOAO");
    membro(2, "MARIA", "S");
    membro(3, "PEDRO");
    membro(4, "ANA", "N", "I");
    // One row per member: team 5 has three rows with the same responsible member 1. Member 9 of
    // team 7 is in no member row, and member 4 of team 8 is inactive.
    equipe(5, 1, 1, "EQUIPE NORTE");
    equipe(5, 3, 1, "EQUIPE NORTE");
    equipe(5, 4, 1, "EQUIPE NORTE");
    equipe(6, 2, 2, "EQUIPE SUL");
    equipe(7, 9, 9, "SEM RESPONSAVEL");
    equipe(8, 4, 4, "RESPONSAVEL INATIVO");
    EXPECT_EQ(escreve(Grava_ImpedimentosColetor),
              QStringList({"A0600001" + b("CHUVA", 30) + "00", "A0600003" + b("PORTAO FECHADO", 30) + "02"}));
    // Supervisor 2 and inactive member 4 are left out here, yet the team lists below still carry
    // member 2, and A08 also carries member 4.
    EXPECT_EQ(escreve(DadosMembrosEquipe), QStringList({"A0700001" + b("JOAO", 40), "A0700003" + b("PEDRO", 40)}));
    EXPECT_EQ(escreve(DadosEquipe), QStringList({"A0800005" + b("EQUIPE NORTE", 40) + "00001",
                                                 "A0800005" + b("EQUIPE NORTE", 40) + "00003",
                                                 "A0800005" + b("EQUIPE NORTE", 40) + "00004",
                                                 "A0800006" + b("EQUIPE SUL", 40) + "00002",
                                                 "A0800008" + b("RESPONSAVEL INATIVO", 40) + "00004"}));
    // One line per team with its responsible member, so team 5's three rows give one line. Team 8
    // is dropped because its responsible is inactive, although A08 lists it.
    EXPECT_EQ(escreve(DadosMembroPorEquipe), QStringList({"A090000500001", "A090000600002"}));
}

TEST_F(RegistrosColetor, ServicesKeepAFixedCommaValueAndTheirNameAsStored)
{
    QLocale::setDefault(QLocale::c()); // the comma does not come from the locale
    const QString longo = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJXXXXX";
    // The value takes twelve characters, nine digits, a comma and two decimals: 12.5 becomes
    // 000000012,50. A larger value keeps its last twelve characters, so 1234567890.12 loses its
    // leading 1.
    for (const auto &[cod, nome, tp, valor] :
         {std::tuple{7, QString("  SERVICO COM BRANCOS"), "S", "12.5"}, std::tuple{8, longo, "S", "0"},
          std::tuple{9, QString("MATERIAL"), "M", "3"}, std::tuple{10, QString("CARO"), "S", "1234567890.12"}})
        insere(req(), "SERVICO",
               {{"cod_servico", cod}, {"nome_servico", nome}, {"tipo", tp}, {"Situacao", "A"}, {"vl_fixo", valor}});
    insere(req(), "SERVICO", {{"cod_servico", 11}, {"nome_servico", "INATIVO"}, {"tipo", "S"}, {"Situacao", "I"}});
    EXPECT_EQ(escreve(Grava_ServicosColetor),
              QStringList({"A1200007" + b("  SERVICO COM BRANCOS", 30) + "000000012,50",
                           "A1200008" + longo.left(30) + "000000000,00", "A1200010" + b("CARO", 30) + "234567890,12"}));
    // This list also takes the material of type M and strips the leading blanks that A12 keeps.
    EXPECT_EQ(escreve(Grava_MateriaisServicosColetor),
              QStringList({"A4000007" + b("SERVICO COM BRANCOS", 30), "A4000008" + longo.left(30),
                           "A4000009" + b("MATERIAL", 30), "A4000010" + b("CARO", 30)}));
}

TEST_F(RegistrosColetor, CutTypesMaterialsAndVehiclesAreListedWhole)
{
    insere(contas(), "TIPO_CORTE", {{"cod_tipocorte", 3}, {"Descricao", "CORTE NO RAMAL"}});
    // Only the first row is written: type 4, code 0 and an empty description each keep a row out.
    for (const auto &[cod, tp, desc] : {std::tuple{1, 0, "TUBO PVC"}, std::tuple{2, 4, "LOCAL"},
                                        std::tuple{0, 1, "ZERO"}, std::tuple{5, 1, ""}})
        insere(contas(), "MATERIALREDERAMAL", {{"codigo", cod}, {"tipo", tp}, {"descricao", desc}});
    insere(req(), "VEICULO", {{"cod_veiculo", 1}, {"Placa", "ABC1234"}, {"Modelo", "GOL"}, {"Fabricante", "VW"}});
    EXPECT_EQ(escreve(Grava_TiposCorteColetor), QStringList({"A2000003" + b("CORTE NO RAMAL", 50)}));
    EXPECT_EQ(escreve(Grava_MateriaisRedeRamalColetor), QStringList({"A250000100" + b("TUBO PVC", 30)}));
    EXPECT_EQ(escreve(Grava_VeiculosColetor),
              QStringList({"A7000001" + b("ABC1234", 8) + b("GOL", 50) + b("VW", 50)}));
}

TEST_F(RegistrosColetor, PerOrderListsFollowTheOrdersRequestType)
{
    ordem(100, 3, 10);
    ordem(101, 4, 11);
    ordem(102, 5, 12); // type 12 has lists but is not in the register
    ordem(103, 6, 10);
    // The codes are inserted in descending order, 19 before 17 for type 10, to show that the
    // writer sorts them within each order.
    for (int t : {10, 12})
        for (int m : {9, 7})
            insere(req(), "TIPO_REQUERIMENTO_MATERIAL_OS", {{"cod_requerimento", t}, {"cod_servico_e_outros", m + t}});
    for (int t : {10, 12})
        insere(req(), "OS_CadClassif", {{"cod_classif", t - 9}, {"cod_requerimento", t}, {"descricao", "CLASSIF UM"}});
    for (int t : {10, 12})
        for (int r : {21, 20})
            insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", t}, {"cod_requerimento_OS", r + t}});
    tipo(10, "LIGACAO");
    tipo(11, "SEM LISTAS");
    // In the work table's order, not the orders' numbers; the record keys carry the stored check digit
    // (A50) or the work table's (A90).
    const QVector<LinhaTrabalho> ordens{
        {"1", 103, "2024", "6"}, {"2", 100, "2024", "3"}, {"3", 101, "2024", "4"}, {"4", 102, "2024", "5"}};
    // The key is the order number in six digits, the year and the check digit: 103, 2024 and 6
    // give 00010320246. Order 101 has no line because type 11 has no list. Order 102 is written
    // here although its type is not registered, but not in A80 or A90.
    EXPECT_EQ(escreve(Grava_MateriaisPorOSColetor, ordens),
              QStringList({"A5000010320246    00017", "A5000010320246    00019", "A5000010020243    00017",
                           "A5000010020243    00019", "A5000010220245    00019", "A5000010220245    00021"}));
    // Orders 103 and 100 are both of type 10, so the same classification comes out twice: one line
    // per order, with no removal of duplicates.
    EXPECT_EQ(escreve(Grava_ClassificacaoOSColetor, ordens),
              QStringList({"A8000001" + b("CLASSIF UM", 50), "A8000001" + b("CLASSIF UM", 50)}));
    EXPECT_EQ(escreve(Grava_RelacionamentoOSColetor, ordens),
              QStringList({"A9000010320246    00030", "A9000010320246    00031", "A9000010020243    00030",
                           "A9000010020243    00031"}));
}

TEST_F(RegistrosColetor, EmptyTablesWriteNoLine)
{
    // The order is given only in the list, with no row in the database, so the per-order writers
    // too must cope with finding nothing.
    const QVector<LinhaTrabalho> ordens{{"1", 100, "2024", "3"}};
    for (auto *escritor :
         {Grava_TiposRequerimentoColetor, Grava_ImpedimentosColetor, DadosMembrosEquipe, DadosEquipe,
          DadosMembroPorEquipe, Grava_ServicosColetor, Grava_TiposCorteColetor, Grava_MateriaisRedeRamalColetor,
          Grava_MateriaisServicosColetor, Grava_MateriaisPorOSColetor, Grava_VeiculosColetor,
          Grava_ClassificacaoOSColetor, Grava_RelacionamentoOSColetor})
        EXPECT_TRUE(escreve(escritor, ordens).isEmpty());
}
