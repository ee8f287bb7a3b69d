/*
 * Checks the texts the request lookup shows for service lines, connection-request codes and
 * registration changes. The formatters are called directly with stored codes and compared with
 * exact texts, blanks included. Where a text needs a street, an agreement or a service, the test
 * first stores the rows in the test database and passes the connection in. Service lines link the
 * tests: LinhaServicoAux builds them, Enche_List returns them as a list, and the change texts pick
 * from such a list by code and index.
 */
#include "common/regras_test.h"
#include "consult/consulta_textos.h"
#include "platform/db/dinheiro.h"
#include "harness/textos.h"

#include <QStringList>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class TextosConsulta : public RegrasTeste {};

namespace {

// Takes the amount with a decimal point, as in "1234.5"; the texts under test show the same amount
// as 1.234,50.
db::Dinheiro reais(const char *t) { return db::Dinheiro::deTexto(t); }

} // namespace

// The service list line keeps its fields at fixed places; the services of
// a request are found by code and index, a code without a service skipped.
TEST_F(TextosConsulta, AuxiliaryServiceLinesAndTheirMatch)
{
    // The two leading blanks count towards the 20 characters cut from the name, so 18 letters and
    // blanks remain after trimming and are padded back to 20.
    const QString l = LinhaServicoAux("  TAXA DE LIGACAO DE AGUA NOVA", reais("1234.5"), 1, 31);
    EXPECT_EQ(l, "TAXA DE LIGACAO DE   -  1.234,50 - Id: 01          031"); // the first 20, then trimmed
    // 20 for the name, 3 for " - ", 9 for the right-aligned amount, 9 for " - Id: 01", 10 blanks
    // and 3 for the service code make 54.
    EXPECT_EQ(l.size(), 54);
    EXPECT_TRUE(Enche_List(contas(), 0).isEmpty());
    // Service 32 is stored before 31, yet 31 must come back first, so the list cannot simply
    // follow the order of storage.
    insere(contas(), "servico", {{"cod_servico", 32}, {"nome_servico", "TAXA ESGOTO"}, {"vl_fixo", "7"}});
    insere(contas(), "servico", {{"cod_servico", 31}, {"nome_servico", "TAXA AGUA"}, {"vl_fixo", "5"}});
    insere(contas(), "Servico_aux", {{"cod_servico", 32}, {"indice_servico", 2}});
    insere(contas(), "Servico_aux", {{"cod_servico", 31}, {"indice_servico", 1}});
    // The code string matched below splits into 03202, 99901 and 03101. That gives positions 1 and
    // 0 of this list: the result follows the order of the codes, not that of the list.
    const QVector<ServicoAux> lista = Enche_List(contas(), 1);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].linha, "TAXA AGUA            -      5,00 - Id: 01          031");
    // Five characters a code; 999-01 names no service.
    EXPECT_EQ(ServicosAuxDoCodigo(lista, "032029990103101"), (QVector<int>{1, 0}));
}

// Connection-request codes as the tabs show them.
TEST_F(TextosConsulta, ConnectionRequestCodesDecode)
{
    // TextoEconomias cuts its text into groups of the given width, lettered from A by position,
    // and leaves out zero groups: "0000000103" is 00000 and 00103, so just B: 001-03 is shown. A
    // lot whose first number is zero gives no text at all, and a zero measure loses its unit too.
    const struct {
        QString obtido, esperado;
    } casos[] = {
        {TextoEconomias("0000000103", 5), "B: 001-03"},
        {TextoEconomias("002010000000302", 5), "A: 002-01, C: 003-02"},
        {TextoEconomias("", 5), ""},
        {TextoLoteCadastral(1, 2, "A", 3, ""), "01.002.A  .003.   "},
        {TextoLoteCadastral(0, 2, "A", 3, ""), ""},
        {TextoCondominio(0), u8("NÃO")},
        {TextoCondominio(5), u8("MESTRE (CONFIGURAÇÃO 3)")},
        {TextoEntregaConta(2), "via Correio"},
        {TextoEntregaConta(7), ""},
        {TextoVencimentoPedido("10+"), u8("10 - Mês Posterior")},
        {TextoVencimentoPedido("15"), "15"},
        {TextoVencimentoPedido("10"), u8("10 - Mês Corrente")},
        {TextoVencimentoPedido("  "), ""},
        {TextoLadoRede("I"), "LADO IMPAR"},
        {TextoLadoRamal("M"), "MEIO"},
        {TextoRefRamal("M"), "DESCONHECIDO"},
        {TextoPavimentacao(2, 9), "REDE: BLOQUETE, RAMAL: -"},
        {TextoConservacao(1, 2), "REDE: BOM, RAMAL: RUIM"},
        {TextoMedida(reais("1234.5"), "m"), "1.234,50 m"},
        {TextoMedida(reais("0"), "mm"), ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}

// Each registration-change item gives its lines; a street missing from the
// register and a code without lines give none, and a packed text that
// breaks its layout shows its rest as stored.
TEST_F(TextosConsulta, RegistrationChangeItemsGiveTheirLines)
{
    // Street 44 is the one street stored here, so the row with 0099 below finds none. An address
    // value is 4 digits of street, 5 of house number, then the complement.
    insere(contas(), "logradouro", {{"cod_logradouro", 44}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}});
    // The trailing blanks must not reach the text. Agreement 099 is not stored, so its date is
    // shown with an empty name.
    insere(contas(), "convenio", {{"CodConvenio", 5}, {"Descricao", "SOCIAL  "}});
    const QVector<ServicoAux> servicos{{31, 1, LinhaServicoAux("TAXA AGUA", reais("5"), 1, 31)},
                                       {32, 2, LinhaServicoAux("TAXA ESGOTO", reais("7"), 2, 32)}};
    // The packed address is 160 characters: 16 blanks, 5 for the street type, 34 name, 5 number,
    // 20 district, 20 city, 2 state, 50 complement and 8 postal code. The complement is stored
    // after the state but shown right behind the number.
    const QString end21 = QString(16, ' ') + QString("RUA").leftJustified(5) + QString("DAS FLORES").leftJustified(34) +
                          QString("12").leftJustified(5) + QString("CENTRO").leftJustified(20) +
                          QString("VILA").leftJustified(20) + "MG" + QString("FUNDOS").leftJustified(50) + "35500000";
    const struct {
        int item;
        // The earlier value is filled in just one row, item 32 with "C", where it becomes a second
        // line.
        QString valor, anterior;
        // Passed on as the last argument. When true, item 18 is read in blocks of 14 characters:
        // 202401 and 15022024 give 01/2024 and 15/02/2024, and a date of zeros gives SEM PRAZO.
        bool porGuia;
        QStringList linhas;
    } casos[] = {
        {2, "004400123BLOCO B", "", false, {u8("END. IMÓVEL: RUA DAS FLORES, 00123 BLOCO B")}},
        {2, "009900001", "", false, {}},
        {3, "004400007", "", false, {"END. CORRESP: RUA DAS FLORES, 00007 "}},
        {5, "000000001003000000000000000000", "", false, {"ECOMONIAS: B: 001-003"}},
        {5, "002001000000003004000000000000", "", false, {"ECOMONIAS: A: 002-001, C: 003-004"}},
        {6, "05 ", "", false, {u8("DIA: 05 MÊS CORRENTE")}},
        {6, "05+", "", false, {u8("DIA: 05 MÊS POSTERIOR")}},
        {9, "", "", false, {u8("HIDRÔMETRO: ")}},
        {9, "A123           1/2", "", false, {u8("HIDRÔMETRO: A123 DIAM.: 1/2")}},
        {10, "2", "", false, {u8("SERVIÇO: ÁGUA E ESGOTO")}},
        {13, "032029990103101", "", false,
         {u8("SERVIÇO ADICIONAL: TAXA ESGOTO -       7,00 - Id: 02 , TAXA AGUA -       5,00 - Id: 01 ")}},
        {17, "31/12/25005#31/12/26099#", "", false, {u8("CONVÊNIO: 31/12/25 SOCIAL, 31/12/26 ")}},
        {17, "31/12/25005#31/12/26", "", false, {u8("CONVÊNIO: 31/12/25 SOCIAL, 31/12/26")}},
        {18, " 01/02/2024 ", "", false, {"PRAZO DE CORTE: 01/02/2024"}},
        {18, "20240115022024" "20240200000000" "2024", "", true,
         {"PRAZO DE CORTE POR GUIAS:", " ", u8("Mês referência - Prazo de corte"),
          "         01/2024         15/02/2024", "         02/2024         SEM PRAZO", "2024"}},
        {19, "3", "", false, {"ENTREGA DA CONTA: via Internet"}},
        {20, QString("I1").leftJustified(20) + "B80#" + QString("I2").leftJustified(20) + "C0#", "", false,
         {u8("INSCRIÇÃO CADASTRAL: INSC: I1 CAT: B ÁREA: 80 - INSC: I2 CAT: C ÁREA: 0")}},
        {20, "I1 SEM MARCA", "", false, {u8("INSCRIÇÃO CADASTRAL: INSC: I1 SEM MARCA")}},
        {21, end21, "", false, {u8("END. DE CORRESPONDÊNCIA: RUA DAS FLORES, 12 FUNDOS - CENTRO - VILA MG CEP: 35500000")}},
        {22, " 9999 ", "", false, {"TELEFONE CELULAR:  9999 "}},
        {32, "C", "BANCO 001 AG 0123", false, {"C", "BANCO 001 AG 0123"}},
        {32, "0010123-1234567", "", false, {u8("CADASTRO DCO - BANCO: 001 AGÊNCIA: 0123 CONTA CORRENTE: 123456-7")}},
        {32, "0010123", "", false, {u8("CADASTRO DCO - BANCO: 001 AGÊNCIA: 0123")}},
        {33, "     S", "", false, {"CONSUMO FIXO: Cancelamento de Consumo fixo"}},
        {90, " {cor#azul $x}{poco# sim $y} ", "", false, {"DADOS ADICIONAIS (COR): azul", "DADOS ADICIONAIS (POCO): sim"}},
        {90, "{cor#azul$x}{poco#sim}", "", false, {"DADOS ADICIONAIS (COR): azul", "{poco#sim}"}},
        {35, "MARIA", "", false, {}},
    };
    for (const auto &c : casos) {
        // Several rows share an item code, so the trace also names the value.
        SCOPED_TRACE(QString("item %1 '%2'").arg(c.item).arg(c.valor).toStdString());
        EXPECT_EQ(LinhasAltCadastral(contas(), {{c.item, c.valor, false, c.anterior}}, servicos, c.porGuia), c.linhas);
    }
    // A null list of services shows the caption alone.
    EXPECT_EQ(LinhasAltCadastral(contas(), {{13, "", true, ""}}, servicos, false),
              QStringList{u8("SERVIÇO ADICIONAL: ")});
}

// The items are read in item-code order, nulls kept apart from blanks.
TEST_F(TextosConsulta, TheItemsAreReadInCodeOrder)
{
    // Item 9 is stored first and with a null value, so both the sorting and the null flag are put
    // to the test.
    for (auto [tipo, valor] : {std::pair<int, QVariant>{9, QVariant()}, {1, "ANA"}})
        insere(req(), "Requerimento_AltCad",
               {{"Tipo_AltCad", tipo}, {"num_requerimento", 12}, {"data_ref_requerimento", "202403"}, {"alteracao", valor}});
    // The month is passed with a trailing blank and must still find the rows stored as "202403".
    const QVector<ItemAltCad> itens = LeItensAltCad(req(), 12, "202403 ");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0].tipo, 1);
    EXPECT_FALSE(itens[0].alteracaoNula);
    EXPECT_EQ(itens[1].tipo, 9);
    EXPECT_TRUE(itens[1].alteracaoNula);
}
