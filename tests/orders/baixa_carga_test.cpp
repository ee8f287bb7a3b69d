// The closing's load without a window: what each tab shows of an order
// comes back as a value, read from the order's rows, on both backends.

#include "baixa_teste.h"
#include "common/entradas_adicionais.h"
#include "common/utf8.h"
#include "harness/textos.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_hidrometro.h"

using namespace rq;
using namespace rqtest;

namespace {

// Each test inserts the rows of order 12 and of what surrounds it, loads the order through
// carrega, and compares the returned CargaOS field by field, with no window involved. The rows
// must be in place before the load, because the result is a snapshot of what it read. EstadoBaixa
// is the state passed through the load: it supplies the order number and receives the request
// found for it. The helpers texto and codigos reduce the result to values that can be compared
// directly. The vehicle and meter reads are tested apart, without loading an order.
class CargaBaixa : public BaixaTeste {
public:
    // The order 12/2024 loaded by its key, `dv` its check digit.
    baixa::CargaOS carrega(EstadoBaixa &e, int dv = 3)
    {
        // The opening parameters must be read into the state before the load uses it; `a` only
        // receives the rest of that read and is dropped.
        baixa::Abertura a;
        baixa::LeParametrosAbertura(e, a);
        // The typed number is six digits of order, the year and the check digit, run together:
        // order 12 of 2024 with digit 3 gives 00001220243.
        e.vNumOS = "000012" + QString::number(kAno) + QString::number(dv);
        return baixa::CarregaOS(req(), contas(), e);
    }
    void equipe(int cod, const char *descricao, const char *situacao)
    {
        insere(req(), "equipe", {{"cod_equipe", cod}, {"cod_membro", 0}, {"cod_membro_exec", 0},
                                 {"descricao", descricao}, {"situacao", situacao}});
    }
    // A situacao of "C" makes a classification a cancelled one; the load leaves it out of the
    // type's list but still shows it on an order that already has it.
    void classificacao(int cod, const char *situacao)
    {
        insere(req(), "OS_CadClassif", {{"cod_classif", cod}, {"cod_requerimento", 1}, {"Situacao", situacao},
                                        {"descricao", QString("CLASSIF %1").arg(cod)}});
    }
    // Every line carries order 12, whatever its request, so the order number alone cannot tell the
    // lines apart: the tests rely on numReq and origem for that. The value is given as text, so it
    // can be compared exactly with db::Dinheiro::deTexto("10.5").
    void orcamento(int numReq, int servico, int origem)
    {
        insere(req(), "Orcamento", {{"num_requerimento", numReq}, {"data_ref_requerimento", kRef},
                                    {"cod_servico_e_outros", servico}, {"origem", origem}, {"num_os", 12},
                                    {"ano_os", kAno}, {"qtde", 2}, {"valor", "10.5"}, {"valor_parcelado", 3}});
    }
};

QString texto(const baixa::CaixasAba &a, const QString &caixa)
{
    for (const auto &[nome, t] : a.textos)
        if (nome == caixa)
            return t;
    return "<none>";
}

// Keeps the order of the lines, so a comparison with a list checks their sequence as well as their
// codes.
QList<qint64> codigos(const QVector<baixa::LinhaCarga> &l)
{
    QList<qint64> c;
    for (const baixa::LinhaCarga &i : l)
        c << i.codigo;
    return c;
}

} // namespace

// A refused order closed by a team no longer active: its team, impediment,
// classifications (a cancelled one among them), its own request's budget
// lines, the follow-ups its closing raised, paving, inspection answers and
// agreements, each as its tab shows it.
TEST_F(CargaBaixa, AClosedOrdersTabsComeBackAsTheValueTheWindowShows)
{
    basico({}, {}, {{"situacao", "4"}, {"PorEquipeMembro", "E"}});
    requerimento(101, 1); // another request under the same order number
    equipe(4, "EQUIPE VELHA", "I");
    equipe(5, "EQUIPE ATIVA", "A");
    // Both teams are on the order, so both codes come back in equipes; only team 4, whose situacao
    // is "I", is also expected in equipesInativas, with the text needed to show it.
    for (int e : {4, 5})
        insere(req(), "os_equipe", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", e}, {"cod_membro", 0},
                                    {"cod_membro_exec", 0}});
    insere(req(), "OS_IMPEDIMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_impedimento", 7}});
    // The three cover the combinations that matter: 1 is active and not on the order, 2 is active
    // and on it, 3 is cancelled and on it. The type's list is then 1 and 2, and the order's list
    // is 2 and 3 with only the second marked cancelled.
    classificacao(1, "A");
    classificacao(2, "A");
    classificacao(3, "C");
    for (int k : {2, 3})
        insere(req(), "OS_Classif", {{"num_os", 12}, {"ano_os", kAno}, {"cod_classif", k}});
    // Of these three lines only service 10 belongs to request 100 and has origem 0, so servicos
    // must hold exactly one.
    orcamento(100, 10, 0);
    orcamento(100, 11, 1); // not the closing's own
    orcamento(101, 12, 0); // the other request's
    tipo(30, {{"Descricao", "RELIGACAO"}});
    // A follow-up is tied to the order through the original request's key, 100 and kRef. Its name
    // ending "(VIA BAIXA OS)" comes back as "XXX" in the list text.
    requerimento(150, 30, {{"num_requerimento_orig", 100}, {"data_ref_requerimento_orig", kRef},
                           {"nome_requerente", "MARIA (VIA BAIXA OS)"}, {"Observacao", "URGENTE"}});
    // Inserted as 2, 0, 1 so that insertion order cannot pass for the right one. The three rows
    // come back as two lines, and the first is index 1's, the ASFALTO one.
    for (int i : {2, 0, 1})
        insere(req(), "OS_Adicional03", {{"num_os", 12}, {"ano_os", kAno}, {"Indice", i}, {"Local", i == 1 ? 1 : 2},
                                         {"TipoPiso", i == 1 ? "ASFALTO" : "CIMENTO"}, {"Dimensao01", "2"},
                                         {"Dimensao02", "3"}});
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 1}, {"Pergunta", "TEM CAIXA ?"}, {"Resp01", "SIM"},
                                     {"Resp02", u8("NÃO")}, {"TipoResp01", 1}, {"TipoResp02", 0}});
    // The stored answers are letters, but the tab shows marks: "S" comes back as "x" and "N" as an
    // empty text, each beside the option text taken from the question's own row.
    insere(req(), "OS_Adicional08",
           {{"num_os", 12}, {"ano_os", kAno}, {"cod_CadVistoria", 1}, {"OrdemExibicao", 1}, {"resp01", "S"},
            {"resp02", "N"}});
    // The agreement is packed into one text: 01/02/24 is the date, day first, and 005 the
    // agreement's code before the closing "#". It must come back as code 5 dated 1 February 2024,
    // with the description read from the accounts database.
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 17}, {"num_requerimento", 100},
                                          {"data_ref_requerimento", kRef}, {"alteracao", "01/02/24005#"}});
    insere(contas(), "Convenio", {{"CodConvenio", 5}, {"Descricao", "CONVENIO CINCO"}});

    EstadoBaixa e;
    const baixa::CargaOS k = carrega(e);
    // A refused load has empty lists, so the test stops here instead of indexing into them; the
    // size assertions below guard each list in the same way.
    ASSERT_TRUE(k.checagem.recusa.vazio()) << k.checagem.recusa.texto.toStdString();
    EXPECT_EQ(e.vNum_Requerimento, 100);
    EXPECT_EQ(k.equipes, (QList<qint64>{4, 5}));
    ASSERT_EQ(k.equipesInativas.size(), 1);
    EXPECT_EQ(k.equipesInativas[0].codigo, 4);
    EXPECT_TRUE(k.equipesInativas[0].texto.startsWith("EQUIPE VELHA"));
    EXPECT_EQ(k.impedimento, 7);
    EXPECT_EQ(codigos(k.classificacoesTipo), (QList<qint64>{1, 2}));
    ASSERT_EQ(k.classificacoesOS.size(), 2);
    EXPECT_FALSE(k.classificacoesOS[0].cancelada);
    EXPECT_TRUE(k.classificacoesOS[1].cancelada);
    EXPECT_EQ(k.classificacoesOS[1].descricao, "CLASSIF 3");
    ASSERT_EQ(k.servicos.size(), 1);
    EXPECT_EQ(k.servicos[0].codigo, 10);
    EXPECT_EQ(k.servicos[0].valor, db::Dinheiro::deTexto("10.5"));
    ASSERT_EQ(k.seguintes.size(), 1);
    // True because the entry was read from a request already raised, 150; for an open order the
    // entries are only types on offer and the flag is false.
    EXPECT_TRUE(k.seguintesFeitos);
    EXPECT_EQ(k.seguintes[0].codigo, 30);
    EXPECT_TRUE(k.seguintes[0].texto.startsWith("RELIGACAO"));
    // The text carries its parts between marks: applicant after "#", observation after "$", type
    // code after "@", padded to three digits, so type 30 ends in 030.
    EXPECT_TRUE(k.seguintes[0].texto.endsWith("#MARIA XXX$URGENTE@030")) << k.seguintes[0].texto.toStdString();
    ASSERT_EQ(k.pavimentos.size(), 2);
    EXPECT_EQ(k.pavimentos[0].text("TipoPiso").trimmed(), "ASFALTO");
    ASSERT_EQ(k.vistoria.size(), 1);
    EXPECT_EQ(k.vistoria[0].pergunta, "TEM CAIXA ?");
    EXPECT_EQ(k.vistoria[0].opcoes[0], "SIM :");
    EXPECT_EQ(k.vistoria[0].opcoes[1], u8("NÃO:"));
    EXPECT_EQ(k.vistoria[0].respostas[0], "x");
    EXPECT_EQ(k.vistoria[0].respostas[1], "");
    ASSERT_EQ(k.convenios.size(), 1);
    EXPECT_EQ(k.convenios[0].codigo, 5);
    EXPECT_EQ(k.convenios[0].texto, EntradaConvenio(QDate(2024, 2, 1), ItemConvenio("CONVENIO CINCO", 5)));
    // No OS_Adicional01 row was inserted for this order, so its tab has nothing to show.
    EXPECT_FALSE(k.aba2.mostra);
}

// An open order: the teams scheduled for it (an active schedule only) and
// the follow-up types its request type offers, the list left open.
TEST_F(CargaBaixa, AnOpenOrderOffersItsScheduledTeamsAndItsTypesFollowUps)
{
    basico();
    equipe(1, "EQUIPE UM", "A");
    equipe(2, "EQUIPE DOIS", "A");
    // Both teams are active, so only the schedule's situacao, "A" against "C", can explain why
    // team 2 is not offered.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 1}, {"situacao", "A"}});
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 2}, {"situacao", "C"}});
    tipo(1001, {{"Descricao", "VISTORIA"}});
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 1}, {"cod_requerimento_OS", 1001}});
    // Only HidrLacrado is given here; the test below expects the meter's other choice,
    // CmbHidrFunc, to come back as SIM all the same.
    insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", kAno}, {"HidrLacrado", "N"}});

    EstadoBaixa e;
    const baixa::CargaOS k = carrega(e);
    ASSERT_TRUE(k.checagem.recusa.vazio()) << k.checagem.recusa.texto.toStdString();
    EXPECT_EQ(k.equipes, QList<qint64>{1});
    EXPECT_TRUE(k.equipesInativas.isEmpty());
    ASSERT_EQ(k.seguintes.size(), 1);
    EXPECT_FALSE(k.seguintesFeitos);
    EXPECT_EQ(k.seguintes[0].codigo, 1001);
    // With no request raised yet, applicant and observation are each a dash. Code 1001 keeps its
    // four digits: three is the least width after "@", not a fixed one.
    EXPECT_TRUE(k.seguintes[0].texto.endsWith("#-$-@1001"));
    EXPECT_FALSE(k.impedimento);
    ASSERT_TRUE(k.aba2.mostra);
    EXPECT_EQ(k.aba2.escolhas.value(0), (std::pair<QString, QString>{"CmbHidrLacrado", u8("NÃO")}));
    EXPECT_EQ(k.aba2.escolhas.value(1), (std::pair<QString, QString>{"CmbHidrFunc", "SIM"}));
}

// A refusal stops the load where the checks stopped: nothing of the tabs is read.
TEST_F(CargaBaixa, ARefusedOrderComesBackWithItsRefusalAndNoneOfItsTabs)
{
    basico();
    orcamento(100, 10, 0);
    // This schedule and the budget line above would fill equipes and servicos in a normal load, so
    // finding both empty shows that the load stopped first.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 1}, {"situacao", "A"}});
    EstadoBaixa e;
    // The right check digit for 12/2024 is 3, so 4 is refused; the state's request number then
    // stays at 0.
    const baixa::CargaOS k = carrega(e, 4);
    EXPECT_EQ(k.checagem.recusa.texto, u8("Dígito incorreto. Verifique...!"));
    EXPECT_TRUE(k.servicos.isEmpty());
    EXPECT_TRUE(k.equipes.isEmpty());
    EXPECT_EQ(e.vNum_Requerimento, 0);
}

// The plate of a vehicle offered when the list lacks it, and whether a
// meter is registered (case and blanks as the server compares them).
TEST_F(CargaBaixa, AVehiclesPlateAndARegisteredMeterAreFoundByTheirOwnReads)
{
    // The plate is stored with a trailing blank and must come back without it. The vehicle's
    // situacao is "I", and its plate is still found.
    insere(req(), "veiculo", {{"cod_veiculo", 9}, {"Placa", "ABC1234 "}, {"situacao", "I"}});
    insere(contas(), "hidrometro", {{"hidrometro", " a123 "}, {"Cod_FabricanteHD", 0}, {"Cod_NotaFiscalHD", 0},
                                    {"Vazao", ""}, {"Diametro", ""}, {"QtdeDigitos", 0}});
    EXPECT_EQ(baixa::PlacaVeiculo(req(), 9), "ABC1234");
    // An unknown vehicle gives an empty text, not an error.
    EXPECT_EQ(baixa::PlacaVeiculo(req(), 8), "");
    EXPECT_TRUE(baixa::HidrometroRegistrado(contas(), "A123"));
    EXPECT_FALSE(baixa::HidrometroRegistrado(contas(), "B999"));
}

// The tabs of one row each, as their boxes take them: a reading with its
// thousands and one decimal, zero left empty; a percentage with two; the
// property's economies and front from the connection when it has them.
TEST_F(CargaBaixa, EachTabOfOneRowShowsItAsItsBoxesTakeIt)
{
    struct Caso {
        const char *nome;
        bool comLigacao;
        const char *economia, *area, *testada;
    };
    // The three texts are what the boxes of the property's tab must show. The order's own row is
    // the same in both cases, so the second passes only if the connection's values replace it: 4
    // becomes 004, 120 becomes 120,00 and 9.5 becomes 9,50.
    const Caso casos[] = {
        {"without a connection: the order's own row", false, "001", "85,50", "7,00"},
        {"with a connection: its economies, area and front", true, "004", "120,00", "9,50"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases insert the same order and request keys, so the fixture has to be reset before
        // each.
        recomeca();
        basico({}, {{"Cod_ligacao", c.comLigacao ? 55 : 0}});
        if (c.comLigacao) {
            ligacao(55, {{"economia_dom", 4}, {"tipo_dom", 1}, {"Area_construida", 120}});
            insere(contas(), "DadosAdicionaisUsuario07", {{"cod_ligacao", 55}, {"testada", "9.5"}, {"Passeio", "N"}});
        }
        // 100.5 fills a fixed layout of seven whole digits and one decimal, 0.000.100,5, while the
        // final reading of 0 must come back as an empty text.
        insere(req(), "OS_Adicional02", {{"num_os", 12}, {"ano_os", kAno}, {"VLc_LeituraInicial", "100.5"},
                                         {"VLc_LeituraFinal", 0}, {"SegundoVazao", 12}});
        insere(req(), "OS_Adicional06", {{"num_os", 12}, {"ano_os", kAno}, {"QminimoPerc", "3.25"}});
        insere(req(), "OS_Adicional07", {{"num_os", 12}, {"ano_os", kAno}, {"CapacidadeReserv", "1000 L"},
                                         {"Economias", "001002000000000000000000000000"}, {"Area_construida", "85.5"},
                                         {"testada", 7}, {"Passeio", "S"}});
        // This row is keyed by the request, not by the order, and feeds a tab of its own: its
        // front of 12.3 must not mix with the order's 7 or the connection's 9.5.
        insere(req(), "Pedido_LigacaoDadosAdic07", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                                    {"Passeio", "S"}, {"ColetaLixo", "N"}, {"testada", "12.3"}});
        EstadoBaixa e;
        const baixa::CargaOS k = carrega(e);
        ASSERT_TRUE(k.checagem.recusa.vazio()) << k.checagem.recusa.texto.toStdString();
        EXPECT_FALSE(k.aba2.mostra);
        EXPECT_EQ(texto(k.aba3, "TxtVLc_LeituraInicial"), "0.000.100,5");
        EXPECT_EQ(texto(k.aba3, "TxtVLc_LeituraFinal"), "");
        EXPECT_EQ(texto(k.aba3, "MskSegundoVazao"), "12");
        EXPECT_EQ(texto(k.aba7, "TxtQminimoPerc"), "3,25");
        EXPECT_EQ(texto(k.aba7, "TxtResultado2"), "-");
        EXPECT_EQ(texto(k.aba8, "TxtCapacidadeReserv"), "1000 L");
        EXPECT_EQ(texto(k.aba8, "MskEconomia_dom3"), c.economia);
        EXPECT_EQ(texto(k.aba8, "MskEconomia_com3"), "<none>"); // none: the box is left
        EXPECT_EQ(texto(k.aba8, "TxtArea_construida"), c.area);
        EXPECT_EQ(texto(k.aba8, "TxtTestada2"), c.testada);
        EXPECT_EQ(k.aba8.escolhas.value(0).second, c.comLigacao ? u8("NÃO") : QString("SIM"));
        EXPECT_EQ(texto(k.aba9, "TxtTestada"), "12,30");
        EXPECT_EQ(k.aba9.escolhas.value(1), (std::pair<QString, QString>{"CmbColetaLixo", u8("NÃO")}));
    }
}

// Tab 0 step by step: a connection request's reservoir, economies and
// condominium master connection, then the header, dates and hours, then the
// result; a refusal after the connection request still gives its step.
TEST_F(CargaBaixa, TabZerosBoxesComeBackStepByStepAsTheLoadFillsThem)
{
    // The start hour is a date at midnight, which stands for no hour, while the end hour carries
    // 10:15. The zero vehicle reading must show as empty and the duration must lose its blanks.
    basico({}, {}, {{"situacao", "3"}, {"data_os_executado", dia(6, 3, 2024)}, {"hora_inicio", dia(6, 3, 2024)},
                    {"hora_termino", QDateTime(QDate(2024, 3, 6), QTime(10, 15))}, {"VeiculoKm", 0},
                    {"duracao", " 02:00 "}});
    // The text splits into threes as count, type, count, type, count: 002 and 001 for the homes,
    // 000 and 000 for commerce, 003 for industry. Here a zero count comes back as an empty text,
    // not as a missing entry.
    insere(req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"num_pedido", 55},
                                      {"ano_pedido", kAno}, {"Condominio", 3}, {"Reservatorio", 7},
                                      {"Economias", "002001000000003"}});
    ligacao(9, {{"dv_ligacao", "4"}});
    // Number 55 and its year match the connection request above, and that leads to connection 9;
    // with its check digit 4 the master connection reads 00009-4.
    insere(contas(), "DadosAdicionaisUsuario09", {{"Cod_ligacao", 9}, {"Num_pedido", 55}, {"Ano_pedido", kAno},
                                                  {"Cod_ligacaoDep", 0}, {"Tipo", 3}});
    EstadoBaixa e;
    const baixa::CargaOS k = carrega(e);
    ASSERT_TRUE(k.checagem.recusa.vazio()) << k.checagem.recusa.texto.toStdString();
    ASSERT_TRUE(k.pedido.mostra);
    EXPECT_EQ(texto(k.pedido, "mskCodLigacao_HidromMestre"), "00009-4");
    EXPECT_EQ(texto(k.pedido, "Mskreservatorio"), "00007");
    EXPECT_EQ(texto(k.pedido, "MskEconomia_domiciliar"), "002");
    EXPECT_EQ(texto(k.pedido, "MskEconomia_Comercial"), "");
    EXPECT_EQ(texto(k.pedido, "MskTipo_Domiciliar"), "001");
    EXPECT_EQ(texto(k.pedido, "MskEconomia_Industria"), "003");
    EXPECT_FALSE(k.economias.mostra);
    EXPECT_EQ(texto(k.execucao, "TxtNome"), u8("JOSÉ DA SILVA"));
    EXPECT_EQ(texto(k.execucao, "TxtData_OS_Emissao"), "05/03/2024");
    EXPECT_EQ(texto(k.execucao, "MskData_OS_Executado"), "06/03/2024");
    EXPECT_EQ(texto(k.execucao, "MskData_OS_Termino"), "");
    EXPECT_EQ(texto(k.execucao, "mskHoraInicio"), ""); // midnight is no hour
    EXPECT_EQ(texto(k.execucao, "mskHoraTermino"), "10:15");
    EXPECT_EQ(texto(k.resultado, "MskVeiculoKm"), "");
    EXPECT_EQ(texto(k.resultado, "TxtDuracao"), "02:00");
    EXPECT_EQ(k.resultado.escolhas.value(0), (std::pair<QString, QString>{"CmbDeferimento", "SIM"}));

    // A fresh state, so nothing the first load left in `e` can reach the refused one.
    EstadoBaixa recusado;
    const baixa::CargaOS r = carrega(recusado, 4);
    EXPECT_FALSE(r.checagem.recusa.vazio());
    EXPECT_FALSE(r.pedido.mostra); // the check digit is refused before the connection request is read
    EXPECT_TRUE(r.execucao.textos.isEmpty());
}
