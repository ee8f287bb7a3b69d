/*
 * Releases the work orders of a request against a test database and checks what is left behind:
 * orders and natures, the request's next state, section rows and the customer stamp. A test writes
 * the request type, the request, its connection types and earlier orders first, because contexto()
 * reads the request row as it stands at that moment. libera() then runs painel::Atualiza_Tabelas
 * in a transaction and returns the changed context, whose counter, messages and failure mark are
 * compared along with the tables. The last tests call the inspection counting functions directly
 * on the same kind of rows.
 */
#include "common/codigobarras.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "orders/gravacao_os.h"
#include "orders/panel/liberacao_os.h"
#include "platform/db/dinheiro.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;

namespace {

// Written as the reference of each request here; the inspection functions take it beside the
// request number, so the pair identifies the request.
const QString kRefLib = "202403";
// tipoReq() writes the type row under this code and requerimento() points at it, so a test has one
// request type and calls tipoReq() once, before any release.
const int kTipoLib = 7;

// One row of the release table: the type, state and earlier orders going in, and the state and
// natures that must come out.
struct CasoLiberacao {
    const char *nome;
    int familia;               // tipo of the request type
    // The first two digits are the number of inspections asked for: "0200" and "02" both lead to
    // natures numbered 01/02 and 02/02, while "00" leads straight to the service.
    const char *emiteVistoria;
    int situacao;
    // With "N" the connection types share one order, as in "AGUA, ESGOTO"; with "S" each type gets
    // an order of its own.
    const char *divide;        // OS_divide_natureza
    QStringList tiposLigacao;  // descriptions of the request's connection types
    QStringList anteriores;    // earlier orders: "situacao|natureza"
    // Equal to situacao where the release must not move the request, as with 97 once both
    // inspections are used up.
    int situacaoEsperada;
    QStringList naturezas;     // of the orders created, in number order
};

// GoogleTest finds this overload through the namespace of CasoLiberacao and shows the case name in
// a failure; without it the struct would be printed as raw bytes.
void PrintTo(const CasoLiberacao &c, std::ostream *os) { *os << c.nome; }

} // namespace

// Helpers that write the rows of a case, plus contexto() and libera(), which together carry out
// the release of a single request.
class LiberacaoPainel : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202402");
    }
    // Writes the request type. Its three origin codes differ (4 for the service, 9 for
    // inspections, 2 for the sub-group) so that the print group cases can tell which one was
    // compared. The description ends in a blank and the expected natures do not, so trimming is
    // checked as well.
    void tipoReq(int familia, const QString &emiteVistoria, const QString &tipoOS = "00", const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", kTipoLib}, {"tipo", familia}, {"Descricao", "CONSERTO DE RAMAL "},
                 {"emite_os", "S"}, {"emite_vistoria", emiteVistoria}, {"tipo_os", tipoOS}, {"origem_os", 4},
                 {"origem_os_vist", 9}, {"origem_os_sub", 2}};
        // Appended, not merged: a column already in the list would be named twice in the insert,
        // so mais is for further columns only.
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "Tipo_requerimento", c);
    }
    void requerimento(qint32 num, int situacao, const Campos &mais = {})
    {
        Campos c{{"num_requerimento", num}, {"data_ref_requerimento", kRefLib}, {"situacao", situacao},
                 {"tipo_requerimento", kTipoLib}, {"OSconfirmada", "S"}, {"cod_ligacao", 0}, {"observacaoReq", ""}};
        // A field given in mais takes the place of the default of the same name; others are added
        // at the end. Names are compared exactly, so "situacao" and "Situacao" would both reach
        // the insert.
        for (const auto &m : mais) {
            bool trocado = false;
            for (auto &p : c)
                if (p.first == m.first) {
                    p.second = m.second;
                    trocado = true;
                }
            if (!trocado)
                c.push_back(m);
        }
        insere(req(), "Requerimento", c);
    }
    // Codes follow the position in the list: for {"AGUA", "ESGOTO"} AGUA is type 1 and ESGOTO type
    // 2. An empty list writes nothing, which is how a request without types is made.
    void tiposLigacao(qint32 num, const QStringList &descricoes)
    {
        int cod = 0;
        for (const QString &d : descricoes) {
            ++cod;
            // Tipo_ligacao is shared by the requests: a code already there keeps its first
            // description. That lets a test call this for several requests, as long as their lists
            // agree by position.
            if (req().scalar("SELECT 1 FROM Tipo_ligacao WHERE cod_tipo_ligacao = ?", {cod}).isNull())
                insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", cod}, {"Descricao", d}});
            insere(req(), "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefLib}, {"cod_tipo_ligacao", cod}});
        }
    }
    // The number also sets the issue time: order 11 is issued at 08:11 and order 12 at 08:12, so
    // the higher number is also the later order.
    void osAnterior(qint32 num, qint32 numOS, const QString &situacao, const QString &natureza)
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", 2024}, {"num_requerimento", num}, {"data_ref_requerimento", kRefLib},
                {"natureza", natureza}, {"situacao", situacao}, {"tipo", 0},
                {"data_os_emissao", QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(numOS * 60)}});
    }
    // The request row is copied here, so a change made to the request afterwards needs a new
    // context. The request must exist, since front() needs at least one row.
    painel::ContextoLiberacao contexto(qint32 num, const QString &divide = "N")
    {
        painel::ContextoLiberacao ctx;
        ctx.requerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {num}).front();
        ctx.vOS_divide_natureza = divide;
        // The last number already used: the first order released takes 101.
        ctx.vNumeroOS = 100;
        ctx.vAnoDaOS = 2024;
        ctx.vDataRefAtual = "202403";
        // The blanks around the name must not reach the lines of vOSGeradas.
        ctx.textoLinhaGrade = "  FULANO DE TAL ";
        return ctx;
    }
    // Liberates in a transaction of the given connection, committed unless
    // the step failed.
    painel::ContextoLiberacao libera(painel::ContextoLiberacao ctx, db::Connection *c = nullptr)
    {
        db::Connection &con = c ? *c : req();
        db::Transaction tr(con);
        painel::Atualiza_Tabelas(con, ctx);
        // Without the commit the rows are undone when tr ends, which the failure tests rely on.
        // ctx is a copy, so the caller's context stays as it was and the changed one is returned.
        if (!ctx.vFalhaProcesso)
            tr.commit();
        return ctx;
    }
    int situacao(qint32 num)
    {
        return req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    // Only numbers above 100 count as new, so a test that uses this keeps its earlier orders at
    // 100 or below. The list follows the numbers, which is the order of creation.
    QStringList naturezasNovas(qint32 num)
    {
        QStringList l;
        for (const db::Row &r :
             req().query("SELECT natureza FROM OS WHERE num_requerimento = ? AND num_os > 100 ORDER BY num_os", {num}))
            l << r.text("natureza");
        return l;
    }
    int conta(db::Connection &c, const QString &sql, const db::Binds &b = {}) { return c.scalar(sql, b).toInt(); }
};

class CasosLiberacao : public LiberacaoPainel, public ::testing::WithParamInterface<CasoLiberacao> {};

TEST_P(CasosLiberacao, NaturesAndNextStateFollowTypeStateAndMode)
{
    const CasoLiberacao &c = GetParam();
    tipoReq(c.familia, c.emiteVistoria);
    requerimento(1, c.situacao);
    tiposLigacao(1, c.tiposLigacao);
    int n = 10;
    // Earlier orders take 11, 12 and so on. The text before the bar is the order's situation and
    // the rest its nature.
    for (const QString &a : c.anteriores)
        osAnterior(1, ++n, a.section('|', 0, 0), a.section('|', 1));
    const painel::ContextoLiberacao ctx = libera(contexto(1, c.divide));
    // This holds for the rows that create no order too: having nothing left to issue is not a
    // failure.
    EXPECT_FALSE(ctx.vFalhaProcesso) << ctx.falha.toStdString();
    EXPECT_EQ(naturezasNovas(1), c.naturezas);
    EXPECT_EQ(situacao(1), c.situacaoEsperada);
    // The counter moves once per order written, so a type that is passed over must not use up a
    // number.
    EXPECT_EQ(ctx.vNumeroOS, 100 + c.naturezas.size());
}

// How the state moves in these rows: from 2 a service goes to 3 and an inspection to 95; 97
// returns to 95 while inspections remain and stays when they are used up; 96 goes to 3; a budget
// at 90 becomes 91 in "N" but 3 in "S". For ServiceSecondInspectionAfterRejection, "02" asks for
// two inspections and 01/02 exists in situation 4, so 02/02 is issued and the request waits at 95.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CasosLiberacao,
    ::testing::Values(
        CasoLiberacao{"ServiceWithoutInspections", 2, "00", 2, "N", {}, {}, 3, {"CONSERTO DE RAMAL"}},
        CasoLiberacao{"ServiceFirstInspection", 2, "0200", 2, "N", {}, {}, 95, {"VISTORIA 01/02: CONSERTO DE RAMAL"}},
        CasoLiberacao{"ServiceSecondInspectionAfterRejection", 2, "02", 97, "N", {},
                      {"4|VISTORIA 01/02: CONSERTO DE RAMAL"}, 95, {"VISTORIA 02/02: CONSERTO DE RAMAL"}},
        CasoLiberacao{"ServiceInspectionsUsedUp", 2, "02", 97, "N", {},
                      {"4|VISTORIA 01/02: CONSERTO DE RAMAL", "4|VISTORIA 02/02: CONSERTO DE RAMAL"}, 97, {}},
        CasoLiberacao{"ServiceApprovedGetsThePlainDescription", 2, "01", 96, "N", {},
                      {"3|VISTORIA 01/01: CONSERTO DE RAMAL"}, 3, {"CONSERTO DE RAMAL"}},
        CasoLiberacao{"WithoutRequestTheApprovedSubjectIsTheLastInspections", 3, "01", 96, "N", {},
                      {"3|VISTORIA 01/01: TROCA DE PADRAO"}, 3, {"TROCA DE PADRAO"}},
        CasoLiberacao{"ConnectionTwoTypesJoinedInN", 1, "00", 2, "N", {"AGUA", "ESGOTO"}, {}, 3, {"AGUA, ESGOTO"}},
        CasoLiberacao{"ConnectionTwoTypesSplitInS", 1, "00", 2, "S", {"AGUA", "ESGOTO"}, {}, 3, {"AGUA", "ESGOTO"}},
        CasoLiberacao{"ConnectionBudgetInNIsIssuedAsBudget", 1, "00", 90, "N", {"AGUA", "ESGOTO"}, {}, 91,
                      {u8("ORÇAMENTO: AGUA, ESGOTO")}},
        CasoLiberacao{"ConnectionBudgetInSMovesToIssued", 1, "00", 90, "S", {"AGUA", "ESGOTO"}, {}, 3,
                      {u8("ORÇAMENTO: AGUA"), u8("ORÇAMENTO: ESGOTO")}},
        CasoLiberacao{"ConnectionFirstInspectionInS", 1, "02", 2, "S", {"AGUA"}, {}, 95, {"VISTORIA 01/02: AGUA"}},
        CasoLiberacao{"ConnectionApprovedInspectionGivesTheService", 1, "01", 96, "S", {"AGUA"},
                      {"3|VISTORIA 01/01: AGUA"}, 3, {"AGUA"}},
        CasoLiberacao{"ConnectionServiceAlreadyIssuedIsPassedOver", 1, "01", 96, "S", {"AGUA", "ESGOTO"},
                      {"3|VISTORIA 01/01: AGUA", "3|VISTORIA 01/01: ESGOTO", "1|AGUA"}, 3, {"ESGOTO"}},
        CasoLiberacao{"ConnectionLastInspectionNotExecutedIsPassedOver", 1, "02", 96, "S", {"AGUA"},
                      {"4|VISTORIA 01/02: AGUA", "4|VISTORIA 02/02: AGUA"}, 3, {}},
        CasoLiberacao{"ConnectionEveryTypePassedOverInNCreatesNoEmptyOrder", 1, "02", 96, "N", {"AGUA"},
                      {"4|VISTORIA 01/02: AGUA", "4|VISTORIA 02/02: AGUA"}, 3, {}},
        CasoLiberacao{"ConnectionNotExecutedInspectionIsIssuedAgain", 1, "02", 96, "S", {"AGUA"},
                      {"4|VISTORIA 01/02: AGUA"}, 3, {"VISTORIA 02/02: AGUA"}},
        CasoLiberacao{"ConnectionWithoutTypesChangesStateOnly", 1, "00", 2, "S", {}, {}, 3, {}},
        CasoLiberacao{"ConnectionOpenInspectionOfATypeIsPassedOver", 1, "01", 95, "S", {"AGUA", "ESGOTO"},
                      {"0|VISTORIA 01/01: AGUA"}, 95, {"VISTORIA 01/01: ESGOTO"}}),
    [](const auto &i) { return std::string(i.param.nome); });

// Only the fixed opening of the note is replaced: "* Liberação da OS por JOAO  " becomes "* OS
// liberada por JOAO", with the name kept and the end trimmed.
TEST_F(LiberacaoPainel, TheReleaseNoteIsRewrittenAndAnUnconfirmedRequestFails)
{
    tipoReq(2, "00");
    requerimento(1, 1, {{"observacaoReq", u8("* Liberação da OS")}});
    requerimento(2, 1, {{"observacaoReq", u8("* Liberação da OS por JOAO  ")}});
    requerimento(3, 2, {{"OSconfirmada", "N"}});
    libera(contexto(1));
    painel::ContextoLiberacao segundo = contexto(2);
    // The first release took 101, so the second must count on from there; starting at 100 again
    // would ask for a number already in use.
    segundo.vNumeroOS = 101;
    libera(segundo);
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 1").toString(),
              "* OS liberada");
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 2").toString(),
              "* OS liberada por JOAO");
    EXPECT_EQ(situacao(1), 3);
    // OSconfirmada "N" stops request 3 with the failure mark alone: no message, no order, and the
    // state stays at 2.
    const painel::ContextoLiberacao ctx = libera(contexto(3));
    EXPECT_TRUE(ctx.vFalhaProcesso);
    EXPECT_TRUE(ctx.avisos.isEmpty());
    EXPECT_EQ(naturezasNovas(3), QStringList());
    EXPECT_EQ(situacao(3), 2);
}

TEST_F(LiberacaoPainel, PrintGroupSubGroupAndDistrictSelectionsLeaveOthersUntouched)
{
    // The type asks for one inspection, so a request that passes the selection ends at 95 with one
    // order, whether it started at 2 or at 97.
    tipoReq(2, "01");
    // Street 5 lies in district 3 and district group 12 names district 3. The requests have their
    // service on street 5, so group 12 lets them through and group 13 does not.
    insere(contas(), "Logradouro", {{"cod_logradouro", 5}, {"cod_bairro", 3}});
    insere(req(), "GrupoImpressaoFiltro_OStipo", {{"cod_grupoOsFiltro", 12}, {"Tipo", 0}, {"codigo", 3}});
    struct Caso {
        const char *nome;
        int situacao;
        bool vistoriaPorGrupo;
        QList<int> grupos, subgrupos;
        int grupoBairro; // 0: not ticked
        bool liberado;
    };
    // The codes are the origins set by tipoReq(). {1, 4} passes on the service origin 4. For a
    // rejected request with vVistoriaPorGrupo the inspection origin 9 is compared instead, so {9}
    // passes and {4} does not. Sub-group {2} passes on origem_os_sub. An empty list means that
    // selection is not in use.
    const Caso casos[] = {
        {"group of the type", 2, false, {1, 4}, {}, 0, true},
        {"other group", 2, false, {1}, {}, 0, false},
        {"inspection group when rejected", 97, true, {9}, {}, 0, true},
        {"service group when rejected", 97, true, {4}, {}, 0, false},
        {"sub-group", 2, false, {}, {2}, 0, true},
        {"other sub-group", 2, false, {}, {3}, 0, false},
        {"district group", 2, false, {}, {}, 12, true},
        {"other district group", 2, false, {}, {}, 13, false},
    };
    qint32 num = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        requerimento(++num, c.situacao, {{"end_servico", 5}});
        painel::ContextoLiberacao ctx = contexto(num);
        // The counter moves with the request, so the order of request 1 is 102, that of request 3
        // is 104, and no two cases meet on a number.
        ctx.vNumeroOS = 100 + num;
        ctx.vVistoriaPorGrupo = c.vistoriaPorGrupo;
        ctx.gruposImpressao = c.grupos;
        ctx.subgruposImpressao = c.subgrupos;
        ctx.porGrupoBairro = c.grupoBairro != 0;
        ctx.grupoBairro = c.grupoBairro;
        ctx = libera(ctx);
        // A request left out by a selection is no failure: its state stays as it was and no order
        // appears.
        EXPECT_FALSE(ctx.vFalhaProcesso);
        EXPECT_EQ(situacao(num), c.liberado ? 95 : c.situacao);
        EXPECT_EQ(naturezasNovas(num).size(), c.liberado ? 1 : 0);
    }
}

TEST_F(LiberacaoPainel, SectionCodesAreReadInPairs)
{
    struct Caso {
        const char *tipoOS;
        SecoesOS esperado;
    };
    SecoesOS s0413;
    s0413.s04 = s0413.s13 = true;
    SecoesOS s08;
    s08.s08 = true;
    // Pairs are cut from the trimmed text: "0413" gives 04 and 13, "0223" gives two codes that are
    // no section, and the odd last digit of "080" is dropped. Untrimmed, " 0413 " would be cut as
    // " 0", "41" and "3 ".
    const Caso casos[] = {{"0413", s0413}, {"00", {}}, {"0223", {}}, {"080", s08}, {" 0413 ", s0413}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipoOS);
        const SecoesOS s = SecoesOS::de(c.tipoOS);
        EXPECT_EQ(std::tuple(s.s04, s.s06, s.s07, s.s08, s.s10, s.s12, s.s13, s.s25),
                  std::tuple(c.esperado.s04, c.esperado.s06, c.esperado.s07, c.esperado.s08, c.esperado.s10,
                             c.esperado.s12, c.esperado.s13, c.esperado.s25));
    }
}

TEST_F(LiberacaoPainel, TheOrderCarriesItsCheckDigitAndEachSectionItsRow)
{
    // Each reading field holds nineteen digits: nine of reading, two of occurrence and eight of
    // date. In leitura14 that is 000000150, 01 and 20010624.
    usuario(77, {{"dv_ligacao", 4}, {"leitura9", "0000001000120010124"}, {"leitura10", "0000001100120010224"},
                 {"leitura11", "0000001200120010324"}, {"leitura12", "0000001300120010424"},
                 {"leitura13", "0000001400120010524"}, {"leitura14", "0000001500120010624"}, {"hidrometro", "H1 "},
                 {"cons_medio", 12}, {"economia_dom", 2}, {"tipo_dom", 1}, {"area_construida", "85.5"}});
    insere(contas(), "DadosAdicionaisUsuario07", {{"cod_ligacao", 77}, {"testada", "12"}, {"Passeio", "N"}});
    // The reading of the current reference, 202403, is kept apart from the customer row; it must
    // come out as the newest one in OS_Adicional04.
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", "202403"}, {"leitura", 1620}, {"ocorrencia", 3},
            {"data_leitura", dia(5, 3, 2024)}, {"situacao", "1"}});
    insere(req(), "OS_CadVistoriaReq", {{"cod_requerimento", kTipoLib}, {"cod_CadVistoria", 31}, {"ordemexibicao", 2}});
    insere(req(), "OS_CadVistoriaReq", {{"cod_requerimento", kTipoLib}, {"cod_CadVistoria", 30}, {"ordemexibicao", 1}});
    // Eight sections in pairs: 04, 06, 07, 08, 10, 12, 13 and 25. The checks below look for the
    // rows they leave in the additional tables.
    tipoReq(2, "00", "0406070810121325");
    requerimento(1, 2, {{"cod_ligacao", 77}});
    painel::ContextoLiberacao ctx = contexto(1);
    ctx.vNumeroOS = 151;
    // An entry from an earlier release must be kept, with the new one added after a carriage
    // return.
    ctx.vOSGeradas = "000100.2024-3 - OUTRA - X";
    ctx = libera(ctx);
    ASSERT_FALSE(ctx.vFalhaProcesso) << ctx.falha.toStdString();
    const int dv = Calcula_DVOS(152, 2024);
    // The digit is taken over the number padded to nine places followed by the year: 152 and 2024
    // give 0000001522024.
    EXPECT_EQ(dv, Calcula_DVGuia("0000001522024"));
    EXPECT_EQ(ctx.vDigitoOS, dv);
    EXPECT_EQ(ctx.vOSGeradas, "000100.2024-3 - OUTRA - X\r000152.2024-" + QString::number(dv) +
                                  " - CONSERTO DE RAMAL - FULANO DE TAL");

    const db::Row os = req().query("SELECT * FROM OS WHERE num_os = 152").front();
    EXPECT_EQ(os.integer("dv_os"), dv);
    EXPECT_EQ(os.text("situacao"), "0");
    // An order not yet carried out holds the server's zero date in both columns rather than null.
    EXPECT_EQ(ParaDataHora(os.value("data_os_executado")), kDataZeroServidor);
    EXPECT_EQ(ParaDataHora(os.value("data_os_termino")), kDataZeroServidor);
    // The base date must be midnight exactly; of the issue date only the day is compared.
    EXPECT_EQ(ParaDataHora(os.value("Dt_BaseEmissao")), QDate::currentDate().startOfDay());
    EXPECT_EQ(ParaDataHora(os.value("data_os_emissao")).date(), QDate::currentDate());
    const db::Binds k{152};
    for (const char *t : {"OS_Adicional01", "OS_Adicional02", "OS_Adicional03", "OS_Adicional04", "OS_Adicional06",
                          "OS_Adicional07"})
        EXPECT_EQ(conta(req(), QString("SELECT COUNT(*) FROM %1 WHERE num_os = ? AND ano_os = 2024").arg(t), k), 1)
            << t;
    // The reading and its date, without the occurrence.
    EXPECT_EQ(req().scalar("SELECT LeituraUltima FROM OS_Adicional01 WHERE num_os = 152").toString(),
              "00000015020010624");
    // The readings move back one place: leitura10 lands in Leitura9 and leitura14 in Leitura13.
    // The freed last place takes the current reading, 1620 with occurrence 3 of 05/03/2024, as
    // 000001620, 03 and 05032024.
    const db::Row a4 = req().query("SELECT * FROM OS_Adicional04 WHERE num_os = 152").front();
    EXPECT_EQ(a4.text("Leitura9"), "0000001100120010224");
    EXPECT_EQ(a4.text("Leitura13"), "0000001500120010624");
    EXPECT_EQ(a4.text("Leitura14"), "0000016200305032024");
    EXPECT_EQ(req().scalar("SELECT Economias FROM OS_Adicional07 WHERE num_os = 152").toString(),
              "002001000000000000000000000000");
    // Tipo is 1 for a request with a connection; the test without one expects 0.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Num_os = 152 AND Tipo = 1"), 1);
    // One row for each of the two inspection items listed for the request type.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional08 WHERE num_os = 152"), 2);
    // The customer stamp goes to the accounts database, with the request number and reference that
    // caused it.
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE cod_ligacao = 77 AND "
                              "num_requerimento = 1 AND data_ref_requerimento = ?",
                    {kRefLib}),
              1);
}

TEST_F(LiberacaoPainel, WithoutConnectionSection04KeepsItsDefaultAndSection08IsSkipped)
{
    // A customer row exists under code 0 and has a reading, so the nineteen zeros expected below
    // show that code 0 is taken as no connection and that row is not used.
    usuario(0, {{"leitura14", "0000001500120010624"}});
    tipoReq(2, "00", "0408");
    requerimento(1, 2);
    ASSERT_FALSE(libera(contexto(1)).vFalhaProcesso);
    EXPECT_EQ(req().scalar("SELECT LeituraUltima FROM OS_Adicional01 WHERE num_os = 101").toString(),
              QString(19, '0'));
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional04"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Num_os = 101 AND Tipo = 0"), 1);
}

TEST_F(LiberacaoPainel, InspectionAndBudgetOrdersGetNoSectionRowsAndAnUnreadConnectionKeepsItsLastReading)
{
    // The nine reading digits are zero although the date digits are not, which counts as a
    // connection never read.
    usuario(77, {{"leitura14", "0000000000000010624"}});
    tipoReq(2, "01", "04121325");
    requerimento(1, 2, {{"cod_ligacao", 77}});
    insere(req(), "OS_CadVistoriaReq", {{"cod_requerimento", kTipoLib}, {"cod_CadVistoria", 30}, {"ordemexibicao", 1}});
    ASSERT_FALSE(libera(contexto(1)).vFalhaProcesso);
    // The first release issues the inspection. It gets the rows of OS_Adicional08 and
    // OS_ADICIONAL09, while those of the other sections and the customer stamp wait for the
    // service order.
    EXPECT_EQ(naturezasNovas(1), QStringList{"VISTORIA 01/01: CONSERTO DE RAMAL"});
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional01"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional07"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional08 WHERE num_os = 101"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Num_os = 101"), 1);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario"), 0);

    // The approved inspection's service order gets them; the never-read
    // connection keeps the default last reading.
    req().exec("UPDATE OS SET situacao = '3'");
    req().exec("UPDATE Requerimento SET situacao = 96");
    // The context is built again because the request was just moved to 96; the earlier copy would
    // still say 2. The counter starts at 101, the number of the inspection.
    painel::ContextoLiberacao ctx = contexto(1);
    ctx.vNumeroOS = 101;
    ASSERT_FALSE(libera(ctx).vFalhaProcesso);
    EXPECT_EQ(req().scalar("SELECT LeituraUltima FROM OS_Adicional01 WHERE num_os = 102").toString(),
              QString(19, '0'));
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE num_requerimento = 1"), 1);
}

TEST_F(LiberacaoPainel, AnExistingOrderOfTheRequestOnlyStampsTheCustomer)
{
    usuario(77);
    tipoReq(2, "00", "0413");
    requerimento(1, 2, {{"cod_ligacao", 77}});
    // The order already there has the request, number, year and nature that the release would
    // write, so it is taken as done: the counter moves to 101, but no row is added and nothing is
    // listed in vOSGeradas.
    osAnterior(1, 101, "0", "CONSERTO DE RAMAL");
    const painel::ContextoLiberacao ctx = libera(contexto(1));
    ASSERT_FALSE(ctx.vFalhaProcesso) << ctx.falha.toStdString();
    EXPECT_EQ(ctx.vNumeroOS, 101);
    EXPECT_TRUE(ctx.vOSGeradas.isEmpty());
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional01"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09"), 0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE num_requerimento = 1"), 1);
}

TEST_F(LiberacaoPainel, AMissingConnectionTypeFailsWithItsMessage)
{
    tipoReq(1, "00");
    requerimento(1, 2);
    // The request names type 8 without a row for it in Tipo_ligacao. The message writes the code
    // with three digits, 008.
    insere(req(), "Pedido_Ligacao_Tipo",
           {{"num_requerimento", 1}, {"data_ref_requerimento", kRefLib}, {"cod_tipo_ligacao", 8}});
    const painel::ContextoLiberacao ctx = libera(contexto(1, "S"));
    EXPECT_TRUE(ctx.vFalhaProcesso);
    ASSERT_EQ(ctx.avisos.size(), 1);
    EXPECT_EQ(ctx.avisos.front().texto, u8("Tipo de pedido ligação 008 não encontrado. Verifique...!"));
    EXPECT_EQ(situacao(1), 2);
}

// A work-order number taken by another request fails the second order of
// the liberation: nothing of the first stays, the customer stamp and the
// debt text included, whichever connection holds the transaction.
TEST_F(LiberacaoPainel, AFailureInsideRollsBackEveryRowIncludingTheCustomerStamp)
{
    usuario(77);
    tipoReq(1, "00", "0413");
    for (db::Connection *c : {&req(), &contas()}) {
        SCOPED_TRACE(c == &req() ? "requests" : "accounts");
        // Clears the first round before the second. DadosAdicionaisUsuario is not cleared, since
        // it must already be empty; Tipo_ligacao may stay, because tiposLigacao() keeps codes it
        // finds.
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM Pedido_Ligacao_Tipo");
        req().exec("DELETE FROM OS");
        requerimento(1, 2, {{"cod_ligacao", 77}});
        tiposLigacao(1, {"AGUA", "ESGOTO"});
        // AGUA takes 101 and is written; ESGOTO then asks for 102, which belongs to request 2.
        osAnterior(2, 102, "0", "DE OUTRO");
        const painel::ContextoLiberacao ctx = libera(contexto(1, "S"), c);
        EXPECT_TRUE(ctx.vFalhaProcesso);
        EXPECT_FALSE(ctx.falha.isEmpty());
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS WHERE num_requerimento = 1"), 0);
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Adicional01"), 0);
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09"), 0);
        EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario"), 0);
        EXPECT_EQ(situacao(1), 2);
    }
}

TEST_F(LiberacaoPainel, ExecutedInspectionsMustMatchTheRequiredCountForEveryType)
{
    tipoReq(1, "02");
    struct Caso {
        const char *nome;
        const char *divide;
        QStringList executadas; // natures of executed orders
        bool concluidas;
    };
    const QStringList completas{"VISTORIA 01/02: AGUA", "VISTORIA 02/02: AGUA", "VISTORIA 01/02: ESGOTO",
                                "VISTORIA 02/02: ESGOTO"};
    // Two types at two inspections each need exactly two executed orders per type. Three natures
    // leave ESGOTO with one; the extra "vistoria 03/02: agua" counts despite its small letters and
    // gives AGUA three. In "N" the answer is false even with the full set.
    const Caso casos[] = {
        {"equal", "S", completas, true},
        {"equal in X", "X", completas, true},
        {"one type short", "S", completas.mid(0, 3), false},
        {"one type over", "S", completas + QStringList{"vistoria 03/02: agua"}, false},
        {"N mode", "N", completas, false},
    };
    qint32 num = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        requerimento(++num, 96);
        tiposLigacao(num, {"AGUA", "ESGOTO"});
        // Each request has its own block of ten numbers, 11 onwards for the first and 21 for the
        // second; no case writes more than six orders.
        int n = 10 * num;
        for (const QString &nat : c.executadas)
            osAnterior(num, ++n, "3", nat);
        osAnterior(num, ++n, "0", "VISTORIA 01/02: AGUA"); // open ones do not count
        EXPECT_EQ(painel::Vistorias_Concluidas(req(), c.divide, num, kRefLib), c.concluidas);
    }
    // Without connection types, or in another state: false.
    requerimento(50, 96);
    EXPECT_FALSE(painel::Vistorias_Concluidas(req(), "S", 50, kRefLib));
    requerimento(51, 2);
    tiposLigacao(51, {"AGUA"});
    EXPECT_FALSE(painel::Vistorias_Concluidas(req(), "S", 51, kRefLib));
}

TEST_F(LiberacaoPainel, PendingInspectionAndTheTypesInspectionMark)
{
    tipoReq(1, "02");
    requerimento(1, 2);
    tiposLigacao(1, {"AGUA"});
    // The next nature is an inspection: pending without counting.
    EXPECT_TRUE(painel::Existe_VistoriaPendente(req(), "S", 1, kRefLib));
    EXPECT_FALSE(painel::Existe_VistoriaPendente(req(), "N", 1, kRefLib));
    // A request that does not exist answers false.
    EXPECT_FALSE(painel::Existe_VistoriaPendente(req(), "S", 99, kRefLib));
    // Approved with an open inspection left: the next nature is the service,
    // the open inspection still counts.
    requerimento(2, 96);
    tiposLigacao(2, {"AGUA"});
    osAnterior(2, 11, "3", "VISTORIA 01/02: AGUA");
    EXPECT_FALSE(painel::Existe_VistoriaPendente(req(), "S", 2, kRefLib));
    // This row turns the answer to true although it is in situation 4 and its nature runs on past
    // the type's AGUA.
    osAnterior(2, 12, "4", "VISTORIA 02/02: AGUA_X");
    EXPECT_TRUE(painel::Existe_VistoriaPendente(req(), "S", 2, kRefLib));

    // The mark is added for request 1, which stands at 2, and not for request 2 at 96. A blank
    // emite_vistoria counts as no inspections.
    EXPECT_EQ(painel::Descricao_TipoVistoria(req(), "LIGACAO", kTipoLib, 1, kRefLib), "LIGACAO (VISTORIA)");
    EXPECT_EQ(painel::Descricao_TipoVistoria(req(), "LIGACAO", kTipoLib, 2, kRefLib), "LIGACAO");
    req().exec("UPDATE Tipo_requerimento SET emite_vistoria = '  '");
    EXPECT_EQ(painel::Descricao_TipoVistoria(req(), "LIGACAO", kTipoLib, 1, kRefLib), "LIGACAO");
}

TEST_F(LiberacaoPainel, TypeDescriptionsAreMatchedLiterallyAndWithoutCase)
{
    tipoReq(1, "01");
    requerimento(1, 96);
    // The percent sign and underscore are wild cards in an SQL LIKE, and the description also ends
    // in blanks, which must not stop the match.
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"Descricao", "100%_A  "}});
    insere(req(), "Pedido_Ligacao_Tipo",
           {{"num_requerimento", 1}, {"data_ref_requerimento", kRefLib}, {"cod_tipo_ligacao", 1}});
    osAnterior(1, 11, "3", "vistoria 01/01: 100%_a");
    osAnterior(1, 12, "3", "VISTORIA 01/01: 100X_AB"); // the wild cards must not match this
    EXPECT_EQ(painel::ContaVistoriasPorTipo(req(), painel::ContagemVistoria::Executadas, 1, kRefLib),
              QList<int>{1});
    EXPECT_TRUE(painel::Vistorias_Concluidas(req(), "S", 1, kRefLib));
}

// Two workstations counting at once: each sees its own request's orders,
// nothing of the other's count (there is no shared scratch table).
TEST_F(LiberacaoPainel, TwoConnectionsCountingAtOnceGetTheirOwnAnswers)
{
    tipoReq(1, "01");
    requerimento(1, 96);
    requerimento(2, 96);
    tiposLigacao(1, {"AGUA"});
    tiposLigacao(2, {"AGUA"});
    std::unique_ptr<db::Connection> outra = outraConexao("REQUERIM", "CONTAS");
    // The requests and types above were written before this transaction, so the other connection
    // sees them; order 11 is written inside it and stays hidden from there until a commit.
    db::Transaction tr(req());
    osAnterior(1, 11, "3", "VISTORIA 01/01: AGUA");
    EXPECT_TRUE(painel::Vistorias_Concluidas(req(), "S", 1, kRefLib));
    EXPECT_FALSE(painel::Vistorias_Concluidas(*outra, "S", 2, kRefLib));
    // Request 1 as well looks unfinished from the other connection, because its only inspection is
    // not committed.
    EXPECT_FALSE(painel::Vistorias_Concluidas(*outra, "S", 1, kRefLib));
    EXPECT_TRUE(painel::Vistorias_Concluidas(req(), "S", 1, kRefLib));
}
