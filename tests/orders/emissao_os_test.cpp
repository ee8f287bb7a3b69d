/*
 * Checks how Atualiza_Tabelas turns one request into work orders, print rows and charges. Most
 * tests store a request type and a request, run the issue in a transaction and read back the
 * request's state and its orders. The context carries the request as read beforehand and the last
 * order number used; the run leaves the new number in it, and emite passes it on to the next run.
 * Other tests stop the issue at a chosen SQL statement and let a second workstation act, to check
 * who waits for whom. A run that fails sets vInterrompido, and the caller then leaves its
 * transaction uncommitted.
 */
#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/pontes_os.h"
#include "common/regras_test.h"
#include "orders/issue/emissao_os.h"
#include "orders/supervision/ordem_execucao.h"
#include "platform/db/reserva.h"
#include "registers/cadservico.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <algorithm>

using namespace rq;
using namespace rqtest;

namespace {

const QString kRefEm = "202403";
const int kTipoEm = 5;

// One request of a case table and what the issue must make of it.
struct CasoSituacao {
    const char *nome;
    int situacao;
    // S releases the whole order and Y only an inspection; N or blank releases nothing, so the
    // request keeps its state.
    const char *osConfirmada;
    // The first two digits are how many inspections the type has and the last two the one from
    // which they are charged: with 0302 there are three and the second is the first to cost. 00
    // means no inspection.
    const char *emiteVistoria;
    int tipoFamilia;           // tipo of the request type
    // It becomes the order's nature, behind the inspection number when there is one. With type
    // family 3 a repeated inspection keeps the subject of the earlier one: VAZAMENTO stays
    // although the type says CORTE.
    const char *descricao;
    const char *vistoriaAnterior; // nature of a closed earlier inspection, or ""
    bool bloqueia;             // request and type block a new inspection
    int situacaoEsperada;
    QStringList naturezas;     // of the orders created, in number order
};

// GoogleTest finds this function by argument lookup and prints the case's name on a failure
// instead of the bytes of the struct.
void PrintTo(const CasoSituacao &c, std::ostream *os) { *os << c.nome; }

} // namespace

class EmissaoOS : public RegrasTeste {
protected:
    // The base columns with the given ones replacing or joining them.
    static Campos mescla(Campos c, const Campos &mais)
    {
        // Names are compared letter by letter, case included, so an override must be spelled as in
        // the base list. Otherwise the column would be added a second time to the same INSERT.
        for (const auto &m : mais) {
            auto it = std::find_if(c.begin(), c.end(), [&](const auto &p) { return p.first == m.first; });
            if (it != c.end())
                it->second = m.second;
            else
                c.push_back(m);
        }
        return c;
    }
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202402");
    }
    void TearDown() override
    {
        // The queue function is global and may refer to local variables of the test that installed
        // it, so it is removed before the next test can call it.
        InstalaFilaReqRemoto({});
        RegrasTeste::TearDown();
    }
    void tipo(int cod, int familia, const QString &descricao, const QString &emiteVistoria, const QString &tipoOS = "00",
              const Campos &mais = {})
    {
        insere(req(), "Tipo_requerimento",
               mescla({{"Cod_requerimento", cod}, {"tipo", familia}, {"Descricao", descricao}, {"emite_os", "S"},
                       {"emite_vistoria", emiteVistoria}, {"tipo_os", tipoOS}, {"origem_os", 1}, {"origem_os_sub", 0},
                       {"Bloqueia_NovaVistoria", "N"}, {"corte_relig", "N"}},
                      mais));
    }
    void requerimento(qint32 num, int situacao, const QString &osConfirmada, const Campos &mais = {})
    {
        insere(req(), "Requerimento",
               mescla({{"num_requerimento", num}, {"data_ref_requerimento", kRefEm}, {"situacao", situacao},
                       {"tipo_requerimento", kTipoEm}, {"OSconfirmada", osConfirmada}, {"cod_ligacao", 0},
                       {"observacaoReq", ""}, {"Bloqueia_NovaVistoria", "N"},
                       {"data_requerimento", QDateTime(QDate(2024, 3, 4), QTime(9, 15, 30))}},
                      mais));
    }
    // The inspection number of an earlier order is read from its nature, such as VISTORIA 01/02.
    // State 4 is a closed order and 0 an open one.
    void osAnterior(qint32 num, qint32 numOS, const QString &natureza, const QString &situacao, int ano = 2024)
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", ano}, {"num_requerimento", num}, {"data_ref_requerimento", kRefEm},
                {"natureza", natureza}, {"situacao", situacao}, {"tipo", 0}, {"observacao", "RECUSADA"},
                {"data_os_termino", dia(1, 3, 2024)}});
    }
    // The row is a snapshot: changes made to the request after this call are not in the context,
    // which the tests with a second workstation depend on. The request must exist, since front is
    // taken from the result without a check.
    ContextoEmissao contexto(qint32 num)
    {
        ContextoEmissao ctx;
        ctx.requerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {num}).front();
        ctx.vNumOS = ultimoNumOS;
        ctx.vAnoOS = 2024;
        ctx.vRefAtual = "202403";
        ctx.impressao.nome = "TEMPORARIOREQ4";
        return ctx;
    }
    // Runs the issue of one request in a transaction of its own, committed;
    // each run starts from an empty print table.
    ContextoEmissao emite(qint32 num, const QString &divide = "N")
    {
        // The print table is emptied before the transaction starts, so print rows counted
        // afterwards belong to this run.
        req().exec("DELETE FROM TEMPORARIOREQ4");
        ContextoEmissao ctx = contexto(num);
        ctx.OS_divide_natureza = divide;
        db::Transaction tr(req());
        Atualiza_Tabelas(req(), ctx);
        EXPECT_FALSE(ctx.vInterrompido) << ctx.falha.toStdString();
        tr.commit();
        // Keeping the number used here makes the next emite in the same test continue from it:
        // 101, then 102.
        ultimoNumOS = ctx.vNumOS;
        return ctx;
    }
    int situacao(qint32 num)
    {
        return req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    QStringList naturezasNovas(qint32 num)
    {
        // Numbers up to 100 are left out because ultimoNumOS starts at 100. An earlier order that
        // must not show up here therefore needs a lower number, such as 50.
        QStringList l;
        for (const db::Row &r : req().query("SELECT natureza FROM OS WHERE num_requerimento = ? AND num_os > 100 "
                                            "ORDER BY num_os",
                                            {num}))
            l << r.text("natureza");
        return l;
    }
    qint32 ultimoNumOS = 100;
    int linhas(db::Connection &c, const QString &sql, const db::Binds &b = {}) { return c.scalar(sql, b).toInt(); }
    // Request `num`'s issue stopped before `antesDe` while another
    // workstation saves the release of its execution-order line (first in
    // order, authorised); `gravados` is what the save wrote.
    Intercalado emiteEnquantoSupervisorGrava(qint32 num, ContextoEmissao &ctx, const QString &antesDe, int &gravados)
    {
        tipo(kTipoEm, 2, "CONSERTO", "00");
        requerimento(num, 2, "S");
        insere(req(), "OS_ORDEMEXEC", {{"num_requerimento", num}, {"data_ref_requerimento", kRefEm},
                                       {"num_requerimento_orig", num}, {"data_ref_requerimento_orig", kRefEm},
                                       {"ordem_execucao", 1}, {"situacao", 1}});
        // The context is read before the other workstation starts and handed back through the
        // reference, so the caller can look at its falha afterwards.
        ctx = contexto(num);
        SegundaEstacao b(params);
        // The first action is the issue, held before the statement that matches antesDe; the
        // second is the supervisor's save, started while the issue's transaction is still open.
        // The matched statement thus decides which rows the issue holds when the save begins.
        return intercala(
            b, antesDe,
            [&] {
                db::Transaction tr(req());
                Atualiza_Tabelas(req(), ctx);
                tr.commit();
            },
            [&] { gravados = supervisao::GravaOrdemExec(*estado().Conexao_Requerimento, {{num, kRefEm, "AUTORIZADA", 1, false}}); });
    }
};

class SituacoesEmissao : public EmissaoOS, public ::testing::WithParamInterface<CasoSituacao> {};

TEST_P(SituacoesEmissao, RequestStateAndOrdersFollowStateReleaseAndInspections)
{
    const CasoSituacao &c = GetParam();
    // The block has to be set on the type and on the request; the cases set both or neither.
    tipo(kTipoEm, c.tipoFamilia, u8(c.descricao), c.emiteVistoria, "00",
         {{"Bloqueia_NovaVistoria", c.bloqueia ? "S" : "N"}});
    requerimento(1, c.situacao, c.osConfirmada, {{"Bloqueia_NovaVistoria", c.bloqueia ? "S" : "N"}});
    if (*c.vistoriaAnterior)
        osAnterior(1, 50, u8(c.vistoriaAnterior), "4");
    emite(1);
    EXPECT_EQ(situacao(1), c.situacaoEsperada);
    EXPECT_EQ(naturezasNovas(1), c.naturezas);
}

// A released request ends in 3 with its service order, in 95 with an inspection and in 91 after a
// budget visit. From 97 the earlier nature is counted on, so 01/02 leads to 02/02. After 02/02 no
// inspection is left, so nothing is issued and the state stays 97. From 96 the service order
// follows, but only with release S, since Y covers inspections alone.
INSTANTIATE_TEST_SUITE_P(
    Casos, SituacoesEmissao,
    ::testing::Values(
        CasoSituacao{"RegisteredNoInspection", 0, "S", "00", 2, "CONSERTO", "", false, 3, {"CONSERTO"}},
        CasoSituacao{"PaidWithInspection", 2, "S", "0101", 2, "CONSERTO", "", false, 95, {"VISTORIA 01/01: CONSERTO"}},
        CasoSituacao{"OnlyInspectionReleasedButNoneDue", 0, "Y", "00", 2, "CONSERTO", "", false, 0, {}},
        CasoSituacao{"OnlyInspectionReleasedPaid", 2, "Y", "0101", 2, "CONSERTO", "", false, 95,
                     {"VISTORIA 01/01: CONSERTO"}},
        CasoSituacao{"NotReleased", 2, "N", "00", 2, "CONSERTO", "", false, 2, {}},
        CasoSituacao{"NotReleasedBlank", 0, "", "00", 2, "CONSERTO", "", false, 0, {}},
        CasoSituacao{"BudgetVisit", 90, "S", "00", 2, "ORÇAMENTO: REDE", "", false, 91, {"ORÇAMENTO: REDE"}},
        CasoSituacao{"InspectionIssuedIsLeft", 95, "S", "0101", 2, "CONSERTO", "", false, 95, {}},
        CasoSituacao{"ApprovedGetsTheService", 96, "S", "0101", 2, "CONSERTO", "VISTORIA 01/01: CONSERTO", false, 3,
                     {"CONSERTO"}},
        CasoSituacao{"ApprovedOnlyInspectionReleased", 96, "Y", "0101", 2, "CONSERTO", "VISTORIA 01/01: CONSERTO",
                     false, 96, {}},
        CasoSituacao{"RejectedGetsTheSecondInspection", 97, "S", "0202", 2, "CONSERTO", "VISTORIA 01/02: CONSERTO",
                     false, 95, {"VISTORIA 02/02: CONSERTO"}},
        CasoSituacao{"RejectedAfterTheLastInspection", 97, "S", "0202", 2, "CONSERTO", "VISTORIA 02/02: CONSERTO",
                     false, 97, {}},
        CasoSituacao{"RejectedAndBlocked", 97, "S", "0202", 2, "CONSERTO", "VISTORIA 01/02: CONSERTO", true, 97, {}},
        CasoSituacao{"DirectOrderTypeKeepsTheSubject", 97, "S", "0202", 3, "CORTE", "VISTORIA 01/02: VAZAMENTO", false,
                     95, {"VISTORIA 02/02: VAZAMENTO"}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(EmissaoOS, ReleasedByHandBeforePaymentRewritesTheRemark)
{
    tipo(kTipoEm, 2, "CONSERTO", "00");
    // State 1 with release S is an order released by hand before payment. The remark's fixed
    // wording is replaced, the name after it is kept and the trailing blank goes.
    requerimento(2, 1, "S", {{"observacaoReq", "* Liberação da OS por JOAO "}});
    emite(2);
    EXPECT_EQ(situacao(2), 3);
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 2").toString(),
              "* OS liberada por JOAO");
}

TEST_F(EmissaoOS, ListSelectionsFilterByGroupTypeAndDistrict)
{
    tipo(kTipoEm, 2, "CONSERTO", "00", "00", {{"origem_os", 3}, {"origem_os_sub", 4}});
    requerimento(3, 2, "S", {{"end_servico", 900}});
    // The group filter reaches the request through its service address: street 900 lies in
    // district 12, and group 7 lists code 12.
    insere(contas(), "logradouro", {{"cod_logradouro", 900}, {"cod_bairro", 12}});
    insere(req(), "GrupoImpressaoFiltro_OStipo", {{"Cod_grupoOSFiltro", 7}, {"Tipo", 0}, {"Codigo", 12}});
    struct Caso {
        FiltroListasOS filtro;
        bool passa;
    };
    // The four lists are the origin, its subdivision, the request type and the filter group. An
    // empty list restricts nothing, and filled lists must all match: origin 3 with subdivision 5
    // fails because the type has 4. Within one list a single match is enough, so groups 8 and 7
    // pass through 7.
    const Caso casos[] = {
        {{{1}, {}, {}, {}}, false},       {{{3}, {}, {}, {}}, true},       {{{3}, {5}, {}, {}}, false},
        {{{}, {4}, {kTipoEm}, {}}, true}, {{{}, {}, {6}, {}}, false},      {{{}, {}, {}, {8}}, false},
        {{{}, {}, {}, {8, 7}}, true},
    };
    for (const Caso &c : casos) {
        ContextoEmissao ctx = contexto(3);
        ctx.filtro = c.filtro;
        db::Transaction tr(req());
        Atualiza_Tabelas(req(), ctx);
        // Read inside the open transaction, before leaving the loop body rolls it back.
        EXPECT_EQ(situacao(3), c.passa ? 3 : 2);
        // Left uncommitted: each case starts from the same request.
    }
}

TEST_F(EmissaoOS, ConnectionRequestsGetOneOrderPerKindOrOneJoined)
{
    struct Caso {
        const char *nome;
        int situacao;
        const char *divide;
        const char *emiteVistoria;
        QStringList abertas; // open orders already there
        QStringList naturezas;
        int situacaoEsperada;
    };
    // The divide mode decides between one order that joins the kinds with a comma and one order
    // per kind. An empty mode creates no order, yet the request still moves to 3. In the last case
    // AGUA already has an open inspection, so only the one for ESGOTO is added.
    const Caso casos[] = {
        {"joined", 2, "N", "00", {}, {"AGUA, ESGOTO"}, 3},
        {"split", 2, "S", "00", {}, {"AGUA", "ESGOTO"}, 3},
        {"split X", 2, "X", "00", {}, {"AGUA", "ESGOTO"}, 3},
        {"no mode", 2, "", "00", {}, {}, 3},
        {"budget joined", 90, "N", "00", {}, {"ORÇAMENTO: AGUA, ESGOTO"}, 91},
        {"budget split", 90, "S", "00", {}, {"ORÇAMENTO: AGUA", "ORÇAMENTO: ESGOTO"}, 3},
        {"inspections", 2, "S", "0101", {}, {"VISTORIA 01/01: AGUA", "VISTORIA 01/01: ESGOTO"}, 95},
        {"open inspection", 95, "S", "0101", {"VISTORIA 01/01: AGUA"}, {"VISTORIA 01/01: ESGOTO"}, 95},
    };
    // The trailing blank of AGUA must not reach the joined nature, which is expected as "AGUA,
    // ESGOTO".
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA "}});
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "ESGOTO"}});
    qint32 num = 10;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case stores type 5 again with its own inspection rule, so the row of the case
        // before has to go.
        req().exec("DELETE FROM Tipo_requerimento");
        tipo(kTipoEm, 1, "LIGACAO", c.emiteVistoria);
        requerimento(++num, c.situacao, "S");
        for (int k : {1, 2})
            insere(req(), "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefEm}, {"cod_tipo_ligacao", k}});
        // Open orders are numbered from 50, below the range naturezasNovas reads, so only newly
        // created ones are compared.
        qint32 aberta = 50;
        for (const QString &n : c.abertas)
            osAnterior(num, aberta++, n, "0");
        emite(num, c.divide);
        EXPECT_EQ(naturezasNovas(num), c.naturezas);
        EXPECT_EQ(situacao(num), c.situacaoEsperada);
        // The block is set in every case, even in the one without an order, although the request
        // started with N.
        EXPECT_EQ(req().scalar("SELECT Bloqueia_NovaVistoria FROM Requerimento WHERE num_requerimento = ?", {num})
                      .toString(),
                  "S");
    }
}

TEST_F(EmissaoOS, ConnectionRequestWithoutKindsGetsNoOrderButMovesOn)
{
    tipo(kTipoEm, 1, "LIGACAO", "00");
    requerimento(20, 2, "S");
    // The divided mode goes through the kinds and finds none. That is no failure: the run is
    // committed and the state moves on.
    emite(20, "S");
    EXPECT_TRUE(naturezasNovas(20).isEmpty());
    EXPECT_EQ(situacao(20), 3);
}

TEST_F(EmissaoOS, EachDataCodeAddsItsRowOnlyToANormalOrder)
{
    usuario(77, {{"dv_ligacao", 4}, {"leitura9", "0000001000120010124"}, {"leitura10", "0000001100120010224"},
                 {"leitura11", "0000001200120010324"}, {"leitura12", "0000001300120010424"},
                 {"leitura13", "0000001400120010524"}, {"leitura14", "0000001500120010624"}, {"hidrometro", "H1 "},
                 {"cons_medio", 12}, {"economia_dom", 2}, {"tipo_dom", 1}, {"economia_com", 1}, {"tipo_com", 3},
                 {"area_construida", "85.5"}});
    insere(contas(), "DadosAdicionaisUsuario07", {{"cod_ligacao", 77}, {"testada", "12"}, {"Passeio", "N"}});
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", "202403"}, {"leitura", 1620}, {"ocorrencia", 3},
            {"data_leitura", dia(5, 3, 2024)}, {"situacao", "1"}});
    insere(req(), "OS_CadVistoriaReq", {{"cod_requerimento", kTipoEm}, {"cod_CadVistoria", 31}, {"ordemexibicao", 2}});
    insere(req(), "OS_CadVistoriaReq", {{"cod_requerimento", kTipoEm}, {"cod_CadVistoria", 30}, {"ordemexibicao", 1}});
    // The line belongs to request 30, the first case's, and is expected at state 3 once that
    // request's service order is issued.
    insere(req(), "OS_ORDEMEXEC",
           {{"num_requerimento", 30}, {"data_ref_requerimento", kRefEm}, {"num_requerimento_orig", 29},
            {"data_ref_requerimento_orig", kRefEm}, {"ordem_execucao", 1}, {"situacao", 1}});
    // Two-digit codes run together; each adds its own data to the order.
    const QString todos = "0406070810121325";
    struct Caso {
        const char *nome;
        int situacao;
        const char *emiteVistoria;
        bool normal;
    };
    const Caso casos[] = {{"service", 2, "00", true}, {"inspection", 2, "0101", false}};
    // The counter is raised before use, so the cases are requests 30 and 31 with orders 101 and
    // 102.
    qint32 num = 29;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        req().exec("DELETE FROM Tipo_requerimento");
        tipo(kTipoEm, 2, "CONSERTO", c.emiteVistoria, todos);
        requerimento(++num, c.situacao, "S", {{"cod_ligacao", 77}});
        const ContextoEmissao ctx = emite(num);
        const qint32 n = ctx.vNumOS;
        EXPECT_EQ(n, 100 + num - 29);
        const db::Binds k{n};
        const int esperado = c.normal ? 1 : 0;
        // These tables get a row only for the service order. The inspection has the same codes on
        // its type and must leave them empty.
        for (const char *t : {"OS_Adicional01", "OS_Adicional02", "OS_Adicional03", "OS_Adicional04", "OS_Adicional06",
                              "OS_Adicional07"})
            EXPECT_EQ(linhas(req(), QString("SELECT COUNT(*) FROM %1 WHERE num_os = ? AND ano_os = 2024").arg(t), k),
                      esperado)
                << t;
        // The debt row, the two inspection items and the print row are written for both kinds of
        // order, so they are not compared with esperado.
        EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Num_os = ? AND Tipo = 1", k), 1);
        EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_Adicional08 WHERE num_os = ?", k), 2);
        EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM TEMPORARIOREQ4 WHERE valor06 = ? AND valor15 = 1", k), 1);
        // This row lives in the accounts database, not with the orders, and carries the request
        // number that caused it.
        EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE cod_ligacao = 77 AND "
                                   "num_requerimento = ?",
                         {num}),
                  esperado);
    }
    EXPECT_EQ(linhas(req(), "SELECT situacao FROM OS_ORDEMEXEC WHERE num_requerimento = 30"), 3);
    const db::Row os = req().query("SELECT * FROM OS WHERE num_os = 101").front();
    EXPECT_EQ(os.integer("dv_os"), Calcula_DVOS(101, 2024));
    EXPECT_EQ(os.text("situacao"), "0");
    EXPECT_EQ(os.text("periodo"), "X0000000000000000");
    EXPECT_EQ(os.integer("Cod_ligacao"), 0);

    const db::Row a1 = req().query("SELECT * FROM OS_Adicional01 WHERE num_os = 101").front();
    // The last reading is copied as stored in leitura14; the March reading of 1620 does not enter
    // this row.
    EXPECT_EQ(a1.text("LeituraUltima"), "0000001500120010624");
    EXPECT_EQ(a1.text("economias"), QString(15, '0'));
    const db::Row a4 = req().query("SELECT * FROM OS_Adicional04 WHERE num_os = 101").front();
    // The month's reading moves the window on by one.
    EXPECT_EQ(a4.text("Leitura9"), "0000001100120010224");
    EXPECT_EQ(a4.text("Leitura13"), "0000001500120010624");
    // The new reading is put together from its row: 1620 in nine digits, occurrence 3 in two and
    // the date as day, month and year, giving 000001620, 03 and 05032024.
    EXPECT_EQ(a4.text("Leitura14"), "0000016200305032024");
    EXPECT_EQ(a4.text("hidrometro"), "H1");
    const db::Row a7 = req().query("SELECT * FROM OS_Adicional07 WHERE num_os = 101").front();
    // Groups of three digits, count before type: 2 units of type 1 and 1 of type 3 give 002001 and
    // 001003, and the rest is filled with zeros up to thirty.
    EXPECT_EQ(a7.text("Economias"), "002001001003000000000000000000");
    EXPECT_EQ(a7.text("Passeio"), "N");
    // Compared as money and not as text, since the databases may return the same amount in
    // different forms.
    EXPECT_EQ(db::Dinheiro::deVariant(a7.value("testada")), db::Dinheiro::deInteiro(12));
    const db::Rows q = req().query("SELECT cod_CadVistoria FROM OS_Adicional08 WHERE num_os = 101 ORDER BY OrdemExibicao");
    // Item 30 was inserted second but has display order 1, so it must come first.
    EXPECT_EQ(q[0].integer("cod_CadVistoria"), 30);
    const db::Row a3 = req().query("SELECT * FROM OS_Adicional03 WHERE num_os = 101").front();
    EXPECT_EQ(a3.integer("Indice"), 0);
    EXPECT_EQ(a3.integer("Local"), 1);
}

TEST_F(EmissaoOS, WithoutConnectionTheMeasurementRowKeepsItsDefaults)
{
    // The type asks for measurement data but the request has connection 0, so there is no customer
    // row to read and the defaults must stand.
    tipo(kTipoEm, 2, "CONSERTO", "00", "1208");
    requerimento(40, 2, "S");
    const ContextoEmissao ctx = emite(40);
    const db::Row a7 = req().query("SELECT * FROM OS_Adicional07 WHERE num_os = 101").front();
    EXPECT_EQ(a7.text("Economias"), QString(30, '0'));
    EXPECT_EQ(a7.text("Passeio"), "S");
    EXPECT_TRUE(db::Dinheiro::deVariant(a7.value("testada")).zero());
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_Adicional04"), 0);
    // Without code 25 the debt row is the empty one.
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Tipo = 0 AND Num_os = 101"), 1);
}

TEST_F(EmissaoOS, ASecondCallForAnExistingOrderOnlyPrintsIt)
{
    tipo(kTipoEm, 2, "CONSERTO", "00", "0406");
    requerimento(41, 2, "S");
    // The order already there has the number the counter would give next and the same nature, and
    // it is open.
    osAnterior(41, 101, "CONSERTO", "0");
    const ContextoEmissao ctx = emite(41);
    EXPECT_EQ(ctx.vNumOS, 101);
    EXPECT_TRUE(ctx.vHaImpressao);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS"), 1);
    // The old remark is untouched and the data tables stay empty: the existing order was neither
    // rewritten nor completed, only sent to the print table, while the request still moves to 3.
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 101").toString(), "RECUSADA");
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_Adicional01"), 0);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS_ADICIONAL09"), 0);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM TEMPORARIOREQ4 WHERE valor06 = 101 AND valor15 = 1"), 1);
    EXPECT_EQ(situacao(41), 3);
}

TEST_F(EmissaoOS, TheInspectionIsChargedFromTheNthInspectionOn)
{
    insere(req(), "servico", {{"cod_servico", 9}, {"vl_fixo", "12.50"}});
    struct Caso {
        const char *nome;
        const char *emiteVistoria;
        int situacao;
        const char *anterior;
        int cobranca, parcelas;
        const char *desconto;
        int qtde;
        const char *valor, *parcelado;
    };
    // In the second case the stored value stays 12.50; the 10 percent discount and the three
    // instalments only shape the other column: 12.50 less 1.25 is 11.25, and a third of it is
    // 3.75. The third case raises an existing line from 12.50 to 25.00 and leaves its instalment
    // value at 6.25. Zero instalments must not divide: the whole 12.50 is kept.
    const Caso casos[] = {
        {"first of two is free", "0202", 2, "", 2, 3, "0", 0, "", ""},
        {"second is charged", "0202", 97, "VISTORIA 01/02: CONSERTO", 2, 3, "10", 1, "12.50", "3.75"},
        {"third adds to it", "0302", 97, "VISTORIA 02/03: CONSERTO", 1, 3, "0", 2, "25.00", "6.25"},
        {"no instalments stays whole", "0202", 97, "VISTORIA 01/02: CONSERTO", 2, 0, "0", 1, "12.50", "12.50"},
    };
    qint32 num = 50;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++num;
        req().exec("DELETE FROM Tipo_requerimento");
        tipo(kTipoEm, 2, "CONSERTO", c.emiteVistoria, "00", {{"cod_servicoVistoria", 9}});
        requerimento(num, c.situacao, "S",
                     {{"Tipo_Cobranca", c.cobranca}, {"parcelas", c.parcelas}, {"desconto", c.desconto}});
        // The earlier order of request 52 gets number 112, clear of the new orders, which run from
        // 101 to 104 over the four cases.
        if (*c.anterior)
            osAnterior(num, 60 + num, c.anterior, "4");
        // A quantity of 2 can only come from a line that is already there, so the first charged
        // inspection is stored by hand.
        if (c.qtde == 2)
            insere(req(), "Orcamento",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefEm}, {"cod_servico_e_outros", 9},
                    {"origem", 0}, {"num_os", 1}, {"ano_os", 2024}, {"qtde", 1}, {"valor", "12.50"},
                    {"valor_parcelado", "6.25"}, {"Situacao", 2}});
        const ContextoEmissao ctx = emite(num);
        const db::Rows o = req().query("SELECT * FROM Orcamento WHERE num_requerimento = ?", {num});
        // A free inspection leaves no budget line at all, not one with value zero.
        if (c.qtde == 0) {
            EXPECT_TRUE(o.isEmpty());
            continue;
        }
        // One line even after the second charge: the issue adds to the existing one, and its order
        // number changes from 1 to the new order.
        ASSERT_EQ(o.size(), 1);
        EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("qtde")), db::Dinheiro::deInteiro(c.qtde));
        EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("valor")), db::Dinheiro::deTexto(c.valor));
        EXPECT_EQ(db::Dinheiro::deVariant(o[0].value("valor_parcelado")), db::Dinheiro::deTexto(c.parcelado));
        EXPECT_EQ(o[0].integer("num_os"), ctx.vNumOS);
        EXPECT_EQ(o[0].integer("Situacao"), 2);
    }
}

// The inspection's service deleted on another workstation while an issue
// charges it: the delete waits for the issue and then finds the service in
// use (PostgreSQL deleted it under the new budget line).
TEST_F(EmissaoOS, AnInspectionServiceDeletedWhileAnIssueChargesItWaitsAndIsInUse)
{
    insere(req(), "servico", {{"cod_servico", 9}, {"vl_fixo", "12.50"}});
    tipo(kTipoEm, 2, "CONSERTO", "0202", "00", {{"cod_servicoVistoria", 9}});
    requerimento(52, 97, "S", {{"Tipo_Cobranca", 2}, {"parcelas", 3}, {"desconto", "0"}});
    // With the first of two inspections closed, the issue makes the second, which is the one that
    // is charged.
    osAnterior(52, 112, "VISTORIA 01/02: CONSERTO", "4");
    ContextoEmissao ctx = contexto(52);
    SegundaEstacao b(params);
    QString recusa;
    // The issue is stopped just before it writes the budget line. At this point nothing refers to
    // the service yet, so only a lock held by the issue can keep the delete from succeeding.
    const Intercalado r = intercala(
        b, "^INSERT INTO \\S*Orcamento",
        [&] {
            db::Transaction tr(req());
            Atualiza_Tabelas(req(), ctx);
            tr.commit();
        },
        [&] {
            db::Reserva s(*estado().Conexao_Requerimento);
            // The service is held first and checked for use afterwards. The wait happens in the
            // hold, so the check already sees the committed budget line and returns the name of
            // the table that uses it.
            if (registers::seguraServico(s, 9))
                recusa = registers::excluiServico(s, false, "t");
        });
    // If the pattern matched no statement, the two actions would merely have run one after the
    // other and the checks below would prove nothing about waiting.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(ctx.falha.isEmpty()) << ctx.falha.toStdString();
    EXPECT_EQ(recusa, "Orcamento");
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM servico WHERE cod_servico = 9"), 1);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 52"), 1);
}

TEST_F(EmissaoOS, AMissingInspectionServiceIsReportedAndTheIssueGoesOn)
{
    // The type charges its inspection with service 8, which is in no register.
    tipo(kTipoEm, 2, "CONSERTO", "0101", "00", {{"cod_servicoVistoria", 8}});
    requerimento(60, 2, "S");
    ContextoEmissao ctx = emite(60);
    EXPECT_EQ(situacao(60), 95);
    // The run only collects the warning. It is shown by MostraAvisosEmissao after the commit, so
    // no box stands open while rows are locked.
    ASSERT_EQ(ctx.avisos.size(), 1);
    caixa::Roteiro r;
    MostraAvisosEmissao(ctx);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Cód. serviço 8 não encontrado...!");
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(r.ultima().estilo, 16);
}

// The request was read for the issue; another workstation cancels it, or
// issues it, before the issue holds it: nothing is issued and it stays as
// that workstation left it.
TEST_F(EmissaoOS, ARequestMovedElsewhereSinceItWasReadIsNotIssued)
{
    const struct {
        int situacao; // stored by the other workstation
        const char *agora;
    } casos[] = {{7, "cancelado"}, {3, "com O.S emitida"}};
    tipo(kTipoEm, 2, "CONSERTO", "00");
    qint32 num = 70;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacao);
        requerimento(num, 2, "S");
        // Read while the request is still in state 2; the update on the second connection comes
        // after it, so the context is out of date when the issue starts.
        ContextoEmissao ctx = contexto(num);
        SegundaEstacao b(params);
        b.req().exec("UPDATE Requerimento SET situacao = ? WHERE num_requerimento = ?", {c.situacao, num});
        {
            db::Transaction tr(req());
            Atualiza_Tabelas(req(), ctx);
            // Committing only an uninterrupted run is the caller's part; otherwise the end of the
            // block rolls it back.
            if (!ctx.vInterrompido)
                tr.commit();
        }
        EXPECT_TRUE(ctx.vInterrompido);
        EXPECT_TRUE(ctx.falha.contains(QString::fromUtf8("foi alterado em outra estação: agora está ") + c.agora))
            << ctx.falha.toStdString();
        // The other workstation's state must survive, and the count after it shows that no order
        // was left behind.
        EXPECT_EQ(situacao(num), c.situacao);
        EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS WHERE num_requerimento = ?", {num}), 0);
        ++num;
    }
}

// The run's transaction on either connection: an interrupted run leaves
// neither database changed, the accounts-side rows included.
class EmissaoInterrompida : public EmissaoOS, public ::testing::WithParamInterface<bool> {};

TEST_P(EmissaoInterrompida, AnInterruptedRunLeavesNothingOnEitherDatabase)
{
    // The parameter picks the database connection that carries the transaction, while the rows to
    // be written belong to both databases.
    db::Connection &c = GetParam() ? contas() : req();
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 7, "160");
    req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES (?, ?, ?, ?)",
               {kTipoEm, int(CanalSMS), int(EventoOSEmitida), "SUA OS FOI EMITIDA"});
    usuario(77, {{"dv_ligacao", 1}});
    tipo(kTipoEm, 2, "CONSERTO", "00", "1325");
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", "Texto"}});
    requerimento(70, 2, "S", {{"cod_ligacao", 77}, {"telefone_celular_requerente", "11999998888"}});
    // Type 99 is not registered, so the second request fails after the first has already written
    // its order, message and customer data.
    requerimento(71, 2, "S", {{"tipo_requerimento", 99}});

    caixa::Roteiro r;
    int vNumOS = 100;
    bool interrompido = false;
    QList<AvisoEmissao> avisos;
    {
        db::Transaction tr(c);
        for (qint32 num : {70, 71}) {
            ContextoEmissao ctx = contexto(num);
            // The number goes by hand from one context to the next, as each request of the run
            // gets its own context.
            ctx.vNumOS = vNumOS;
            ctx.vUsaSMS = true;
            Atualiza_Tabelas(c, ctx);
            vNumOS = ctx.vNumOS;
            avisos << ctx.avisos;
            // Leaving the loop without a commit makes the end of the block undo the first request
            // as well.
            if (ctx.vInterrompido) {
                interrompido = true;
                break;
            }
            // The first request was written inside the run.
            EXPECT_EQ(linhas(c, "SELECT COUNT(*) FROM " + tabContas(c, "MensagemLog")), 1);
            EXPECT_EQ(linhas(c, "SELECT COUNT(*) FROM " + tabContas(c, "DadosAdicionaisUsuario")), 1);
        }
        EXPECT_EQ(r.quantas(), 0) << "no box while the run holds its transaction";
    }
    EXPECT_TRUE(interrompido);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].texto, "Tipo de requerimento 099 não encontrado. Verifique...!");
    // The first request had been issued without error, yet it is back in state 2: the run counts
    // as one unit.
    EXPECT_EQ(situacao(70), 2);
    for (const char *t : {"OS", "OS_ADICIONAL09", "TEMPORARIOREQ4"})
        EXPECT_EQ(linhas(req(), QString("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
    EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM MensagemLog"), 0);
    EXPECT_EQ(linhas(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario"), 0);
}

INSTANTIATE_TEST_SUITE_P(Conexoes, EmissaoInterrompida, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OnAccounts" : "OnRequests"; });

// An issue and an execution-order save of one request at once: both take
// the request before its execution-order row, so one waits for the other
// and neither is a deadlock's victim.
TEST_F(EmissaoOS, AnIssueHoldsItsRequestBeforeItsExecutionOrderRow)
{
    ContextoEmissao ctx;
    // Starts at -1 so that a save that never ran is not taken for one that wrote nothing.
    int gravados = -1;
    // The issue is stopped before its first update of the request. The save must already wait
    // here, so the issue has to hold the request before it writes to it.
    const Intercalado r = emiteEnquantoSupervisorGrava(60, ctx, "UPDATE \\S*Requerimento SET", gravados);
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(ctx.falha.isEmpty()) << ctx.falha.toStdString();
    EXPECT_EQ(situacao(60), 3);
    // The save found the order issued and left the row as the issue marked it.
    EXPECT_EQ(linhas(req(), "SELECT situacao FROM OS_ORDEMEXEC WHERE num_requerimento = 60"), 3);
}

// A supervisor saves the release of a request's execution-order line while
// the issue is between its order and the line: the save holds the request
// before the line, so it waits for the issue, finds the order issued and
// leaves the line as the issue marked it (PostgreSQL: taking the line
// first, the save then waited for the request the issue held while the
// issue waited for the line, a deadlock).
TEST_F(EmissaoOS, ASupervisorsSaveDuringAnIssueWaitsForTheRequestAndLeavesTheLineIssued)
{
    ContextoEmissao ctx;
    int gravados = -1;
    // Stopped one step later than in the test before: the order is written and the request held,
    // but the execution-order line is not yet marked.
    const Intercalado r = emiteEnquantoSupervisorGrava(61, ctx, "UPDATE \\S*OS_ORDEMEXEC", gravados);
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(ctx.falha.isEmpty()) << ctx.falha.toStdString();
    // The save wrote no line, because after its wait it found the order issued.
    EXPECT_EQ(gravados, 0);
    EXPECT_EQ(situacao(61), 3);
    EXPECT_EQ(linhas(req(), "SELECT situacao FROM OS_ORDEMEXEC WHERE num_requerimento = 61"), 3);
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS WHERE num_requerimento = 61"), 1);
}

TEST_F(EmissaoOS, AKindMissingFromItsRegisterUndoesTheRequestsOrders)
{
    tipo(kTipoEm, 1, "LIGACAO", "00");
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA"}});
    requerimento(80, 2, "S");
    // Kind 3 is asked for but has no row in Tipo_ligacao. In the divided mode kind 1 gets its
    // order first, so the failure comes when something has already been written.
    for (int k : {1, 3})
        insere(req(), "Pedido_Ligacao_Tipo",
               {{"num_requerimento", 80}, {"data_ref_requerimento", kRefEm}, {"cod_tipo_ligacao", k}});
    ContextoEmissao ctx = contexto(80);
    ctx.OS_divide_natureza = "S";
    db::Transaction tr(req());
    Atualiza_Tabelas(req(), ctx);
    EXPECT_TRUE(ctx.vInterrompido);
    ASSERT_EQ(ctx.avisos.size(), 1);
    EXPECT_EQ(ctx.avisos[0].texto, "Tipo de pedido ligação 003 não encontrado. Verifique...!");
    // Still inside the run: the first kind's order is gone already.
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM OS"), 0);
    EXPECT_EQ(situacao(80), 2);
}

TEST_F(EmissaoOS, ARemoteTypeIsQueuedAndNotPrintedWhenRemoteOrdersAreNotPrinted)
{
    tipo(kTipoEm, 2, "CONSERTO", "00", "00", {{"origem_os", 90}});
    // Two requests, because an issue moves its request on and the second run needs one that is
    // still waiting.
    requerimento(90, 2, "S");
    requerimento(91, 2, "S");
    QStringList fila;
    // The queue must be written through the connection that carries the issue's transaction, so
    // that both are committed or undone together. Returning true tells the issue that the request
    // was queued.
    InstalaFilaReqRemoto([&](db::Connection &c, qint32 num, const QString &ref) {
        EXPECT_EQ(&c, &req());
        fila << QString::number(num) + ref;
        return true;
    });
    // Does what emite does, but the remote flag must be set on the context before the run.
    auto emiteRemoto = [&](qint32 num) {
        req().exec("DELETE FROM TEMPORARIOREQ4");
        ContextoEmissao ctx = contexto(num);
        ctx.vUsaReqRemoto = true;
        db::Transaction tr(req());
        Atualiza_Tabelas(req(), ctx);
        tr.commit();
        ultimoNumOS = ctx.vNumOS;
        return ctx;
    };
    const ContextoEmissao ctx = emiteRemoto(90);
    EXPECT_TRUE(ctx.vReqRemotoNaFila);
    EXPECT_FALSE(ctx.vHaImpressao);
    // The number and the reference month joined: 90 and 202403. The order itself is still created;
    // only its print row is left out.
    EXPECT_EQ(fila, QStringList{"90202403"});
    EXPECT_EQ(naturezasNovas(90), QStringList{"CONSERTO"});
    EXPECT_EQ(linhas(req(), "SELECT COUNT(*) FROM TEMPORARIOREQ4"), 0);

    // Without a remote queue installed the remote system is not in use.
    InstalaFilaReqRemoto({});
    const ContextoEmissao sem = emiteRemoto(91);
    EXPECT_FALSE(sem.vReqRemotoNaFila);
    EXPECT_TRUE(sem.vHaImpressao);
    // The second request was not queued: the list still holds the first entry alone, and the order
    // goes to the printer as usual.
    EXPECT_EQ(fila.size(), 1);
}
