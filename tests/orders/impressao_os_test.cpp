/*
 * Tests the issue, reprint and printing of service orders: fixtures store requests, types and
 * orders, a run is called directly or through its window, and the stored rows, the number counter,
 * the print table and the message boxes are compared. ImpressaoOS gives the derived fixtures their
 * common ground, and an ExecucaoOS carries one run's inputs and results. OS_Impressao numbers due
 * requests into OS and OS_Reimpressao gathers existing orders; both write the print table, from
 * which jobs and their templates are chosen. Race tests stop one station at a chosen statement
 * while a second one runs, so the order of locks matters throughout.
 */
#include "common/autorizacao.h"
#include "common/faltas.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/fila_remota.h"
#include "common/regras_test.h"
#include "common/janelas.h"
#include "orders/issue/frmos_impressao.h"
#include "orders/issue/impressao_os.h"
#include "orders/issue/reimpressao_os.h"
#include "orders/panel/numeracao_painel.h"
#include "orders/panel/vistoria_painel.h"
#include "orders/supervision/impressao_supervisao.h"
#include "platform/db/vigia.h"
#include "common/trabalho.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"
#include "harness/plano.h"
#include "common/pontes_os.h"
#include "harness/caixa_em_transacao.h"
#include "harness/textos.h"
#include "schema/esquema.h"
#include "web/registra.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace rq;
using namespace rqtest;

namespace {

// Year and month as yyyyMM, the month after the closing that SetUp stores. Requests, orders and
// the run's vRefAtual all use it, and expected texts such as 000001.032024 are written out from
// it, so a change here has to be carried into the controle() call and those literals.
const QString kRefImpOS = "202403";

} // namespace

// Base fixture: a known processing month, a counter at a known number and two order-issuing types
// in different groups. The helpers insert the smallest rows a run accepts, and the readers at the
// end return what the run left in the database, so a test compares stored results and not only the
// run's own report.
class ImpressaoOS : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202402"); // processing month 202403
        // With the counter at 100 and OS empty, the next number drawn is 101. The literal order
        // numbers in the tests, such as 101 to 104, rest on this line, and tests that seed OS or
        // move the counter set their own starting point.
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 100 WHERE indice = 1");
        tipo(5, "CONSERTO DE REDE", 1);
        tipo(6, "TROCA DE REGISTRO", 2);
    }
    // Inserts a request type that issues orders, belongs to the given group and is active. Entries
    // of mais override these defaults by column name: {"emite_os", "N"} replaces the "S", while a
    // column outside the defaults is appended. Descricao matters too, since the expected type
    // lists come back in the order of their descriptions.
    void tipo(int cod, const QString &descricao, int grupo, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"tipo", 2},           {"Descricao", descricao},
                 {"emite_os", "S"},         {"emite_vistoria", "00"}, {"tipo_os", "00"},
                 {"origem_os", grupo},      {"origem_os_sub", 0},   {"situacao", "A"},
                 {"Bloqueia_NovaVistoria", "N"}, {"corte_relig", "N"}};
        // The search compares only the column name, so an override replaces the value in place and
        // the column stays in the row once. The name must be spelled as in the defaults above,
        // because the comparison is case-sensitive: "Situacao" would not find "situacao".
        for (const auto &m : mais) {
            auto it = std::find_if(c.begin(), c.end(), [&](const auto &p) { return p.first == m.first; });
            if (it != c.end())
                it->second = m.second;
            else
                c.push_back(m);
        }
        insere(req(), "Tipo_requerimento", c);
    }
    // A request due for issue (scheduled yesterday) unless told otherwise.
    void requerimento(qint32 num, int situacao, int tipo = 5, const QVariant &agenda = hojeMais(-1),
                      const QString &obs = {})
    {
        // The connection code is 0, so the request belongs to no customer; a test that needs
        // readings or customer data sets cod_ligacao with an UPDATE afterwards, and one that needs
        // a street sets end_servico the same way. A null agenda stands for a request that was
        // never scheduled, which the first issue leaves alone.
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefImpOS}, {"situacao", situacao},
                {"tipo_requerimento", tipo}, {"OSconfirmada", "S"}, {"cod_ligacao", 0}, {"observacaoReq", obs},
                {"Bloqueia_NovaVistoria", "N"}, {"data_agendamentoOS", agenda},
                {"data_requerimento", QDateTime(QDate(2024, 3, 4), QTime(9, 15, 30))}});
    }
    // Gives a request a payment slip, with Tipo and Indice fixed at 1. Only situacao and valor
    // decide in the tests: '0' with 25.00 keeps a registered request out of the first issue, while
    // 'D' with value 0 lets a request that is still to be paid through.
    void boleto(qint32 num, const QString &situacao, const QString &valor)
    {
        insere(req(), "Espelho_Conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", kRefImpOS}, {"Tipo", 1}, {"Indice", 1},
                {"valor", valor}, {"situacao", situacao}});
    }
    // Builds a fresh first-issue run. A new one is needed for each run, because the object keeps
    // results such as vInterrompido, the notices and the number range from the run before. The
    // readers below look in TEMPORARIOREQ4, so a run given another table would seem to them to
    // have printed nothing.
    ExecucaoOS execucao(const QString &tabela = "TEMPORARIOREQ4")
    {
        ExecucaoOS e;
        e.ctx.vRefAtual = kRefImpOS;
        e.ctx.impressao.nome = tabela;
        e.primeiraEmissao = true;
        return e;
    }
    // The lookup goes by request number alone, so it means something only while a number has a
    // single request. The test that stores number 1 under several months does not use it.
    int situacao(qint32 num)
    {
        return req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    // Returns the numbers in ascending order and without collapsing repeats, so comparing the
    // whole list catches a missing order as well as a second one issued to the same request.
    QList<int> numerosOS(qint32 num)
    {
        QList<int> l;
        for (const db::Row &r : req().query("SELECT num_os FROM OS WHERE num_requerimento = ? ORDER BY num_os", {num}))
            l << int(r.integer("num_os"));
        return l;
    }
    int contador() { return req().scalar("SELECT Num_os FROM UltNum_OrdemServico WHERE indice = 1").toInt(); }
    int linhas(const QString &sql) { return req().scalar(sql).toInt(); }
};

// ---- load values ----

TEST_F(ImpressaoOS, TheProcessingMonthFollowsTheLastClosingAcrossTheYear)
{
    struct Caso {
        const char *fechamento, *esperado;
        bool semFechamento;
    };
    // The processing month is the one after the last closing: 202402 gives 202403, and 202312
    // rolls over to 202401 instead of 202313. An empty closing gives an empty month and sets
    // semFechamento, which callers need in order to tell the clerk rather than issue under no
    // month.
    for (const Caso &c : {Caso{"202402", "202403", false}, Caso{"202312", "202401", false}, Caso{"", "", true}}) {
        contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = ?", {QString(c.fechamento)});
        const ControleImpressaoOS ctl = LeControleImpressaoOS(contas());
        EXPECT_EQ(ctl.vRefAtual, QString(c.esperado)) << c.fechamento;
        EXPECT_EQ(ctl.semFechamento, c.semFechamento) << c.fechamento;
    }
    // With no Controle row at all the reader still returns usable settings: the small form "N",
    // route type "1" and an empty month.
    contas().exec("DELETE FROM Controle");
    const ControleImpressaoOS padrao = LeControleImpressaoOS(contas());
    EXPECT_EQ(padrao.os_form_grande, "N");
    EXPECT_EQ(padrao.Tipo_Rota_Leit, "1");
    EXPECT_TRUE(padrao.vRefAtual.isEmpty());
}

// ---- lists ----

class ListasImpressao : public ImpressaoOS {
protected:
    // Adds types that each try one filter of the lists: 7 belongs to group 90, 8 is inactive, 9
    // issues no order, 10 is of tipo 1 and has a long description, and 11 carries subgroup 3.
    // Types 5 and 6 come from the base fixture, so the group and operator lists have ordinary
    // entries too.
    void SetUp() override
    {
        ImpressaoOS::SetUp();
        tipo(7, "VISTORIA CAB", 90);
        tipo(8, "INATIVO", 1, {{"situacao", "C"}});
        tipo(9, "SEM OS", 1, {{"emite_os", "N"}});
        tipo(10, "LIGACAO NOVA COM UM NOME BEM MAIS LONGO QUE TRINTA", 2, {{"tipo", 1}, {"origem_os_sub", 3}});
        tipo(11, "PODA", 2, {{"origem_os_sub", 3}});
        // One table feeds two lists, told apart by Tipo: the G rows come back as groups and the S
        // row as a subgroup. That is why code 3 is expected as "03 - URGENTE" among the subgroups
        // and is missing from the groups.
        for (auto [cod, desc, t] : {std::tuple{1, "REDE", "G"}, {2, "LIGACOES", "G"}, {3, "URGENTE", "S"},
                                    {90, "ATENDIMENTO", "G"}})
            insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", cod}, {"Descricao", desc}, {"Tipo", t}});
        insere(req(), "GrupoImpressaoFiltro_OS", {{"cod_grupoOSFiltro", 4}, {"descricao", "ZONA NORTE"}});
        insere(req(), "GrupoImpressaoFiltro_OStipo", {{"cod_grupoOSFiltro", 4}, {"tipo", 0}, {"codigo", 12}});
        // JOAO prints type 6 of group 2 and district group 4.
        insere(req(), "GrupoImp_Operador",
               {{"Cod_requerimento", 6}, {"origem_os", 0}, {"origem_os_sub", 0}, {"cod_grupoOSBairro", 0},
                {"cod_equipe", 0}, {"Cod_operador", 1}, {"Identificador", "JOAO"}, {"Nome_operador", "JOAO"}});
        insere(req(), "GrupoImp_Operador",
               {{"Cod_requerimento", 0}, {"origem_os", 2}, {"origem_os_sub", 0}, {"cod_grupoOSBairro", 4},
                {"cod_equipe", 0}, {"Cod_operador", 1}, {"Identificador", "JOAO"}, {"Nome_operador", "JOAO"}});
    }
    // Texts are compared without surrounding blanks, so these checks cover the "02 - LIGACOES"
    // form and its order, not the padding of the items. The layout of a type's item has a test of
    // its own.
    static QStringList textos(const QVector<ItemListaOS> &l)
    {
        QStringList t;
        for (const ItemListaOS &i : l)
            t << i.texto.trimmed();
        return t;
    }
    static QList<int> codigos(const QVector<ItemListaOS> &l)
    {
        QList<int> c;
        for (const ItemListaOS &i : l)
            c << i.codigo;
        return c;
    }
};

// The three arguments of EncheList are the CAB restriction, the lists-by-operator switch and the
// operator's identifier. Unrestricted, the types come as 5, 10, 11, 6, 7, which is the order of
// their descriptions; 8 and 9 are absent because one is inactive and the other issues no order.
TEST_F(ListasImpressao, EachOperatorVariantSeesItsOwnTypesAndGroups)
{
    const ListasImpressaoOS todos = EncheList(req(), {false, false, {}});
    EXPECT_EQ(codigos(todos.tipos), (QList<int>{5, 10, 11, 6, 7}));
    EXPECT_EQ(textos(todos.grupos), (QStringList{"01 - REDE", "02 - LIGACOES", "90 - ATENDIMENTO"}));
    EXPECT_EQ(textos(todos.subgrupos), QStringList{"03 - URGENTE"}); // connection types have none
    EXPECT_EQ(textos(todos.gruposBairro), QStringList{"04 - ZONA NORTE"});

    // Each list is restricted from its own column of the operator's rows: type 6 comes from the
    // row naming it, and group 2 and district group 4 from the other row. The zeros in the
    // remaining columns add nothing, and naming group 2 does not bring in its other types.
    const ListasImpressaoOS joao = EncheList(req(), {false, true, "JOAO"});
    EXPECT_EQ(codigos(joao.tipos), QList<int>{6});
    EXPECT_EQ(codigos(joao.grupos), QList<int>{2});
    EXPECT_EQ(codigos(joao.gruposBairro), QList<int>{4});

    // With lists by operator switched on, an operator without rows gets empty lists and not the
    // full ones, so a missing registration never widens what is offered.
    const ListasImpressaoOS outro = EncheList(req(), {false, true, "MARIA"});
    EXPECT_TRUE(outro.tipos.isEmpty() && outro.grupos.isEmpty() && outro.subgrupos.isEmpty() &&
                outro.gruposBairro.isEmpty());

    const ListasImpressaoOS cab = EncheList(req(), {true, false, {}});
    EXPECT_EQ(codigos(cab.tipos), QList<int>{7});
    EXPECT_EQ(textos(cab.grupos), QStringList{"90 - ATENDIMENTO"});
    // Both restrictions apply together: the operator may print only type 6, which is in group 2,
    // while the CAB restriction leaves group 90 only, so no type remains.
    EXPECT_TRUE(EncheList(req(), {true, true, "JOAO"}).tipos.isEmpty());

    // An injection-shaped identifier is only a value.
    EXPECT_TRUE(EncheList(req(), {false, true, "' OR '1'='1"}).tipos.isEmpty());
}

// A 'CAB' operator is offered group 90's types only while group 90 is
// registered, with or without lists by operator.
TEST_F(ListasImpressao, ACabOperatorIsOfferedNoTypeOfAnUnregisteredGroup90)
{
    insere(req(), "GrupoImp_Operador",
           {{"Cod_requerimento", 7}, {"origem_os", 0}, {"origem_os_sub", 0}, {"cod_grupoOSBairro", 0},
            {"cod_equipe", 0}, {"Cod_operador", 2}, {"Identificador", "ANA"}, {"Nome_operador", "ANA"}});
    // The control for the two checks below: while group 90 is registered, the operator's own row
    // for type 7 gives that type. The deletion then takes away only the group row; type 7 stays
    // active, still issues orders and is still listed for the operator, so the empty result can
    // come from the missing group alone.
    EXPECT_EQ(codigos(EncheList(req(), {true, true, "ANA"}).tipos), QList<int>{7});
    req().exec("DELETE FROM GrupoImpressao_OS WHERE Cod_Grupo = 90");
    for (const bool porOperador : {true, false}) {
        const ListasImpressaoOS l = EncheList(req(), {true, porOperador, porOperador ? "ANA" : ""});
        EXPECT_TRUE(l.tipos.isEmpty()) << porOperador;
        EXPECT_TRUE(l.grupos.isEmpty()) << porOperador;
    }
}

// The last three characters of an item are the type's code, and the window test relies on the same
// ending. An 8-character description is followed by 42 blanks, so the code starts at column 51; a
// 50-character one still gets 20 blanks before its code, so a long text never runs into the digits
// or cuts them off.
TEST(ItemTipoOS, TheCodeEndsTheItemWhateverTheDescriptionsLength)
{
    EXPECT_EQ(ItemTipoOS("CONSERTO", 5), QString("CONSERTO").leftJustified(50, ' ') + "005");
    const QString longo = ItemTipoOS("LIGACAO NOVA COM UM NOME BEM MAIS LONGO QUE TRINTA", 10);
    EXPECT_EQ(longo, "LIGACAO NOVA COM UM NOME BEM MAIS LONGO QUE TRINTA" + QString(20, ' ') + "010");
    EXPECT_EQ(longo.right(3), "010");
}

// The saved text is a run of 12-character entries: a two-digit code and the operator's identifier
// in capitals, padded to ten. Codes 2 and 90 thus give an entry of "00" with blanks, then one
// starting with 02 and one with 90. Reading keeps the entries whose identifier matches, so several
// operators can share one stored text.
TEST(SelecaoSalvaOS, OnlyTheOperatorsOwnEntriesComeBack)
{
    const QString v = MontaSelecaoSalvaOS({2, 90}, "joao");
    EXPECT_EQ(v, "00          02JOAO      90JOAO      ");
    EXPECT_EQ(LeSelecaoSalvaOS(v, "JOAO"), (QList<int>{2, 90}));
    EXPECT_TRUE(LeSelecaoSalvaOS(v, "MARIA").isEmpty());
    EXPECT_TRUE(LeSelecaoSalvaOS("", "JOAO").isEmpty());
    // The shortened name is in capitals and cut at ten characters, exactly the width of the
    // identifier field in a saved entry. A longer name would shift the entries after it, which are
    // found by position.
    EXPECT_EQ(OperadorCurtoOS("joao silva sauro - supervisor"), "JOAO SILVA");
}

// ---- template choice ----

TEST(EscolheModeloOS, FollowsLayoutMapStubAndNature)
{
    // The flags are, in order, the map setting, the map box ticked, control 32, the type's stub
    // and an inspection. Read from the table: "S" and "3" use the large forms and anything else
    // the small ones; map setting and tick together give the _geo form; the map setting without
    // the tick drops the stub's _2 form; otherwise a stub gives _2.
    struct Caso {
        const char *form;
        bool geo, tick, controle32, canhoto, vistoria;
        const char *modelo;
    };
    const Caso casos[] = {
        {"S", false, false, false, true, false, "\\osfolhagrande_2.rpt"},
        {"3", false, false, false, true, true, "\\osfolhagrande_2.rpt"},
        {"3", false, false, true, false, true, "\\osfolhagrande_3_CanhotoUsu.rpt"},
        {"3", false, false, false, false, true, "\\osfolhagrande_3.rpt"},
        {"S", false, false, true, false, true, "\\osfolhagrande.rpt"},
        {"3", true, true, false, true, false, "\\osfolhagrande_geo.rpt"},
        {"S", true, true, false, false, false, "\\osfolhagrande_geo.rpt"},
        {"3", true, false, true, false, true, "\\osfolhagrande_3_CanhotoUsu.rpt"},
        {"3", true, false, false, true, false, "\\osfolhagrande_3.rpt"},
        {"S", true, false, false, true, false, "\\osfolhagrande.rpt"},
        {"N", false, false, false, true, false, "\\osfolhapequena_2.rpt"},
        {"", false, false, false, false, false, "\\osfolhapequena.rpt"},
        {"N", true, true, false, true, false, "\\osfolhapequena_geo.rpt"},
        {"N", true, false, false, true, false, "\\osfolhapequena.rpt"},
    };
    // Layout "3" without a stub has two outcomes: with control 32 on and an inspection it is the
    // _3_CanhotoUsu form, and otherwise _3. The inputs are streamed after a mismatch, because the
    // loop gives no other sign of which row failed.
    for (const Caso &c : casos)
        EXPECT_EQ(EscolheModeloOS({c.form, c.geo, c.tick, c.controle32}, c.canhoto, c.vistoria), QString(c.modelo))
            << c.form << c.geo << c.tick << c.controle32 << c.canhoto << c.vistoria;
}

// ---- first issue ----

TEST_F(ImpressaoOS, AFirstIssueNumbersTheEligibleRequestsConsecutively)
{
    requerimento(1, 2);                                         // paid
    requerimento(2, 0);                                         // registered, no slip
    requerimento(3, 0);                                         // unpaid slip with a value
    boleto(3, "0", "25.00");
    requerimento(4, 1);                                         // to pay, slip of value 0
    boleto(4, "D", "0");
    requerimento(5, 1, 5, hojeMais(-1), u8("* Liberação da OS por fulano")); // released by hand
    requerimento(6, 1);                                         // to pay, unpaid
    boleto(6, "0", "10.00");
    requerimento(7, 2, 5, QVariant());                          // never scheduled
    requerimento(8, 2, 5, hojeMais(3));                         // scheduled later
    requerimento(9, 3);                                         // already issued
    requerimento(10, 95);                                       // inspection issued, no split natures

    // Numbers are handed out in the order of the request numbers, and a request passed over uses
    // none: 1, 2, 4 and 5 get 101, 102, 103 and 104. The range reported by the run, the numbers
    // stored in OS and the counter must agree, since the clerk is shown the range and the next run
    // starts from the counter.
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_EQ(e.vOSEmitidaInicial, 101);
    EXPECT_EQ(e.vOSEmitidaFinal, 104);
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_EQ(numerosOS(2), QList<int>{102});
    EXPECT_EQ(numerosOS(4), QList<int>{103});
    EXPECT_EQ(numerosOS(5), QList<int>{104});
    for (qint32 n : {3, 6, 7, 8, 9, 10})
        EXPECT_TRUE(numerosOS(n).isEmpty()) << n;
    for (qint32 n : {1, 2, 4, 5})
        EXPECT_EQ(situacao(n), 3) << n;
    EXPECT_EQ(situacao(3), 0);
    EXPECT_EQ(situacao(10), 95);
    EXPECT_EQ(contador(), 104);
    // valor15 tells the kinds of rows in the print table apart. An order's own row has 1 and a
    // connection's data 2, so four orders are counted here although the row index went up to 8.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM TEMPORARIOREQ4 WHERE valor15 = 1"), 4);
    EXPECT_EQ(e.ctx.impressao.vIndice, 8); // each order and its connection row
    EXPECT_TRUE(DeveImprimirOS(e));
}

// Prepares numbers 101 and 102 with leftover side rows, two requests on one connection, and a
// customer layout that includes the request number itself. Together they show whether rows read
// ahead for the whole run are kept up to date while its orders are written one after another.
TEST_F(ImpressaoOS, RowsAlreadyHeldByTheNewNumbersAndTheStampAreTakenIntoAccount)
{
    req().exec("UPDATE Tipo_requerimento SET tipo_os = '04081213' WHERE Cod_requerimento = 5");
    usuario(77, {{"dv_ligacao", 4}, {"leitura9", "0000001000120010124"}, {"leitura14", "0000001500120010624"},
                 {"hidrometro", "H1"}});
    usuario(78, {{"dv_ligacao", 2}});
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", kRefImpOS}, {"leitura", 1620}, {"ocorrencia", 3},
            {"data_leitura", dia(5, 3, 2024)}, {"situacao", "1"}});
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "num_requerimento"}, {"TipoDados", "Texto"}});
    insere(contas(), "DadosAdicionaisUsuario", {{"cod_ligacao", 77}, {"finalidade_imo", "RES"}});
    // Left behind by orders of these numbers that are gone.
    insere(req(), "OS_Adicional01", {{"num_os", 101}, {"ano_os", 2024}, {"LeituraUltima", "ANTIGA"}});
    insere(req(), "OS_ADICIONAL09", {{"Num_os", 102}, {"Ano_os", 2024}, {"Tipo", 1}, {"Memo01", "LISTA"}});
    // Requests 1 and 2 share connection 77, so the second order has to see what the first one
    // changed in the connection's reading and customer data. Request 3 is on connection 78, which
    // has neither a reading this month nor a row of additional customer data.
    const std::pair<qint32, qint32> pedidos[] = {{1, 77}, {2, 77}, {3, 78}};
    for (const auto &[num, lig] : pedidos) {
        requerimento(num, 2);
        req().exec("UPDATE Requerimento SET cod_ligacao = ? WHERE num_requerimento = ?", {lig, num});
    }

    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_FALSE(e.ctx.lote || e.ctx.ocupados) << "the run's reads end with it";
    EXPECT_EQ(e.vOSEmitidaFinal, 103);
    // An additional row already stored under a new order's number is kept, not overwritten or
    // doubled: 101 still reads ANTIGA, and only 102 and 103 are added, three rows in all. In the
    // same way the leftover row of 102 in OS_ADICIONAL09 stops a second one, while 101 and 103 get
    // theirs with Tipo 0.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_Adicional01"), 3);
    EXPECT_EQ(req().scalar("SELECT LeituraUltima FROM OS_Adicional01 WHERE num_os = 101").toString(), "ANTIGA");
    EXPECT_EQ(req().scalar("SELECT LeituraUltima FROM OS_Adicional01 WHERE num_os = 102").toString(),
              "0000001500120010624");
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Num_os = 102"), 1);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Tipo = 0 AND Num_os IN (101, 103)"), 2);
    // The month's reading moves the analysis on, for each order of the connection.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_Adicional04 WHERE Leitura14 = '0000016200305032024'"), 2);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_Adicional04"), 3);
    // The same reading appears in two layouts. Stored, it is nine digits of reading, two of
    // occurrence and the date as ddMMyyyy, so 1620, 3 and 5 March 2024 make 0000016200305032024;
    // on the print row it is the nine digits, a dash and the date with slashes.
    EXPECT_EQ(req().scalar("SELECT campo03 FROM TEMPORARIOREQ4 WHERE valor15 = 1 AND valor06 = 102").toString(),
              "000001620 - 05/03/2024");
    // Each order prints the customer's data as stamped with its own request.
    QStringList impressos;
    for (const db::Row &r : req().query("SELECT valor07, campo01, campo02 FROM TEMPORARIOREQ4 WHERE valor15 = 2 "
                                        "ORDER BY indice"))
        impressos << r.text("valor07") + ":" + r.text("campo01") + "=" + r.text("campo02");
    EXPECT_EQ(impressos, QStringList({"1:finalidade_imo=RES", "1:num_requerimento=1", "2:finalidade_imo=RES",
                                      "2:num_requerimento=2", "3:finalidade_imo= ", "3:num_requerimento=3"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE situacao = '0'"), 3);
    QStringList carimbos;
    for (const db::Row &r : contas().query("SELECT cod_ligacao, num_requerimento, finalidade_imo FROM "
                                           "DadosAdicionaisUsuario ORDER BY cod_ligacao"))
        carimbos << r.text("cod_ligacao") + ":" + r.text("num_requerimento") + ":" + r.text("finalidade_imo");
    // The stamp is one row per connection, so the later request wins: 77 ends up with request 2,
    // although order 101 was printed with request 1 because its lines were written before the
    // second stamp. Connection 78 had no row, so one is created for request 3 with the other field
    // empty.
    EXPECT_EQ(carimbos, QStringList({"77:2:RES", "78:3:"}));
}

TEST_F(ImpressaoOS, ARunLongerThanOneReadOfItsRequestsIssuesEveryOne)
{
    // Three requests more than one batch holds force a second read of the keys. Requests run from
    // 1 and numbers from 101, so every order must satisfy num_os = num_requerimento + 100; a
    // request lost, repeated or out of turn where the batches meet would break the sum.
    const int n = kChavesLoteOS + 3;
    for (int i = 1; i <= n; ++i)
        requerimento(i, 2);
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_EQ(e.vOSEmitidaFinal, 100 + n);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE num_os = num_requerimento + 100"), n);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Tipo = 0"), n);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM Requerimento WHERE situacao = 3"), n);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM TEMPORARIOREQ4 WHERE valor15 = 1"), n);
}

// Three requests surround the chosen day: one on it, one the day after and one already overdue.
// Only the first is taken, so a scheduled run is neither "up to that day" nor an ordinary first
// issue with a date added; primeiraEmissao is switched off for the same reason.
TEST_F(ImpressaoOS, TheScheduledIssueTakesOnlyThatDaysRequests)
{
    const QDate dia(2030, 5, 6);
    requerimento(1, 2, 5, dia.startOfDay());
    requerimento(2, 2, 5, dia.addDays(1).startOfDay());
    requerimento(3, 2);
    ExecucaoOS e = execucao();
    e.agendamento = dia;
    e.primeiraEmissao = false;
    OS_Impressao(req(), e);
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_TRUE(numerosOS(2).isEmpty());
    EXPECT_TRUE(numerosOS(3).isEmpty());
}

// A request's municipality is reached through its street, district and locality: street 11 leads
// to municipality 7 and street 22 to municipality 8. The operator's list holds 7 followed by text
// shaped like SQL; were that text joined into the statement, request 2 would be issued as well.
TEST_F(ImpressaoOS, TheMunicipalityRestrictionIsABoundList)
{
    insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 7}});
    insere(contas(), "Localidade", {{"cod_localidade", 2}, {"cod_municipio", 8}});
    insere(contas(), "Bairro", {{"cod_bairro", 1}, {"cod_localidade", 1}});
    insere(contas(), "Bairro", {{"cod_bairro", 2}, {"cod_localidade", 2}});
    insere(contas(), "logradouro", {{"cod_logradouro", 11}, {"cod_bairro", 1}});
    insere(contas(), "logradouro", {{"cod_logradouro", 22}, {"cod_bairro", 2}});
    requerimento(1, 2);
    requerimento(2, 2);
    req().exec("UPDATE Requerimento SET end_servico = 11 WHERE num_requerimento = 1");
    req().exec("UPDATE Requerimento SET end_servico = 22 WHERE num_requerimento = 2");
    ExecucaoOS e = execucao();
    e.restringeMunicipio = true;
    // Only numbers of the list are bound; the rest of the text is no SQL.
    e.municipiosOperador = "7) OR (1=1";
    OS_Impressao(req(), e);
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_TRUE(numerosOS(2).isEmpty());
}

// Cases are counter, highest number of the year, first number drawn and counter afterwards. When
// the counter lags, the run goes on from the highest and skips one: 120 or 121 against 122 gives
// 124, with 123 left unused. At 122 the counter holds and 123 comes next; at 130 it is ahead and
// gives 131.
TEST_F(ImpressaoOS, ACounterBehindTheYearsOrdersSkipsOneNumberAndOneAheadIsKept)
{
    struct Caso {
        int contador, maior, primeira, contadorDepois;
    };
    // A counter one below the highest still lags; one at it is kept.
    for (const Caso &c :
         {Caso{120, 122, 124, 124}, Caso{121, 122, 124, 124}, Caso{122, 122, 123, 123}, Caso{130, 122, 131, 131}}) {
        // Every case starts from empty orders, requests and print rows, so the seeded order alone
        // decides the year's highest number. That order belongs to request 0 and is closed, which
        // keeps it out of what numerosOS(1) returns.
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM TEMPORARIOREQ4");
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = ?", {c.contador});
        insere(req(), "OS", {{"num_os", c.maior}, {"ano_os", 2024}, {"num_requerimento", 0}, {"situacao", "3"}});
        requerimento(1, 2);
        ExecucaoOS e = execucao();
        OS_Impressao(req(), e);
        EXPECT_EQ(numerosOS(1), QList<int>{c.primeira}) << c.contador;
        EXPECT_EQ(e.vOSEmitidaInicial, c.primeira) << c.contador;
        EXPECT_EQ(contador(), c.contadorDepois) << c.contador;
    }
}

// The run cannot choose a number without the counter row, so it stops and keeps its message in
// ctx.avisos. The box count of 0 matters because the run works inside a transaction: a box waiting
// for the clerk there would keep its locks held, so the caller shows the notices after the run.
TEST_F(ImpressaoOS, WithoutACounterRowTheRunStopsAndNothingIsLeft)
{
    req().exec("DELETE FROM UltNum_OrdemServico");
    requerimento(1, 2);
    ExecucaoOS e = execucao();
    caixa::Roteiro r;
    OS_Impressao(req(), e);
    EXPECT_TRUE(e.ctx.vInterrompido);
    EXPECT_EQ(r.quantas(), 0) << "no box inside the run";
    ASSERT_EQ(e.ctx.avisos.size(), 1);
    EXPECT_EQ(e.ctx.avisos[0].texto, u8("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!"));
    EXPECT_EQ(situacao(1), 2);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS"), 0);
}

TEST_F(ImpressaoOS, ACancelledRunLeavesCounterOrdersAndStatesAsBefore)
{
    requerimento(1, 2);
    requerimento(2, 2, 99); // its type does not exist: the run is interrupted
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    EXPECT_TRUE(e.ctx.vInterrompido);
    // Request 1 alone would have been issued, so whatever was done for it has to be taken back
    // with the run: the counter returns to 100, and neither an order nor a print row remains. The
    // next run can then draw 101 with no gap.
    EXPECT_EQ(contador(), 100);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS"), 0);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM TEMPORARIOREQ4"), 0);
    EXPECT_EQ(situacao(1), 2);
}

// The statements sent while it listens whose text holds `trecho`, with
// their values, and the plan each of them gets. The listener it stands in
// for (the lock-order record) still hears everything.
struct EscutaPlanosOS : db::LockNotices {
    // The listener in place is remembered before this one is installed and put back by the
    // destructor. Listeners must therefore end in the reverse order of their creation, which block
    // scope gives them. Statements the test itself sends while the object lives are recorded too,
    // so the plans are asked for after the run has finished.
    explicit EscutaPlanosOS(QString t) : trecho(std::move(t)), antes(db::lockNotices()) { db::setLockNotices(this); }
    ~EscutaPlanosOS() override { db::setLockNotices(antes); }
    QString trecho;
    db::LockNotices *antes;
    // Holds copies of the text and the bound values, since the plan is asked for later with the
    // same values the run used. Only sent() adds to it; a statement reported through held() is
    // passed on without being recorded.
    QList<QPair<QString, db::Binds>> vistos;
    void began(const db::Connection &c) override
    {
        // There may have been no listener before, so each hook checks the pointer and then
        // forwards the call unchanged. Dropping the forwarding would blind the lock-order record
        // for as long as this object lives.
        if (antes)
            antes->began(c);
    }
    void sent(const db::Connection &c, const QString &s, const QVariantList &b) override
    {
        if (s.contains(trecho, Qt::CaseInsensitive))
            vistos.append({s, b});
        if (antes)
            antes->sent(c, s, b);
    }
    void held(const db::Connection &c, const QString &s, const QVariantList &b) override
    {
        if (antes)
            antes->held(c, s, b);
    }
    void ended(const db::Connection &c) override
    {
        if (antes)
            antes->ended(c);
    }
};

// The server's own plan of a statement heard.
QString planoOS(db::Connection &c, const QPair<QString, db::Binds> &instrucao)
{
    return rqtest::planoDe(c, instrucao.first, instrucao.second, rqtest::LeituraInteira::Livre);
}

// The issue's read of its requests, as the issue writes it, goes by the
// index of the states it takes: years of closed requests are not walked
// to find the few due ones, whether due now or on a scheduled day.
TEST_F(ImpressaoOS, TheRequestsDueAreFoundByTheirIndexNotAmongTheClosedOnes)
{
    // Builds 3000 closed requests of an old month in one statement. Their scheduled date is long
    // past, so the date alone would not exclude them; only their state does, and this is what
    // makes an index on the states worth using.
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
               "data_agendamentoOS) SELECT i, '201912', 4, 5, ? FROM n",
               {QDateTime(QDate(2019, 12, 10), QTime())});
    const QDate dia(2030, 5, 6);
    requerimento(1, 2);
    requerimento(2, 0, 5, dia.startOfDay());
    // Refreshes the planner's statistics after the bulk insert. Without them the plan could rest
    // on the sizes the tables had while nearly empty, where reading a whole table is a reasonable
    // choice and the check below would say nothing.
    req().exec("ANALYZE");
    struct Caso {
        const char *nome;
        QDate agendamento;
        qint32 devolvido;
    };
    for (const Caso &k : {Caso{"due now", QDate(), 1}, Caso{"scheduled day", dia, 2}}) {
        SCOPED_TRACE(k.nome);
        ExecucaoOS e = execucao();
        e.agendamento = k.agendamento;
        EscutaPlanosOS escuta("data_agendamentoOS");
        // The selection is called on its own, without issuing, so both cases run over the same
        // data. An unset date means "due now" and returns request 1; the 2030 date returns request
        // 2. Exactly one statement must have been heard, or front() might be some other read.
        const db::Rows r = SelecionaRequerimentosOS(req(), e);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().integer("num_requerimento"), k.devolvido);
        ASSERT_EQ(escuta.vistos.size(), 1);
        const QString plano = planoOS(req(), escuta.vistos.front());
        EXPECT_TRUE(plano.contains("requerimento_a_emitir", Qt::CaseInsensitive)) << plano.toStdString();
    }
}

// The panel's release and new inspection read the one request they act
// on, due and in the issue's states, by its key: beside years of closed
// requests neither walks them, nor the due ones.
TEST_F(ImpressaoOS, ThePanelsReadsOfTheRequestDueGoByItsKey)
{
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
               "data_agendamentoOS) SELECT i, '201912', 4, 5, ? FROM n",
               {QDateTime(QDate(2019, 12, 10), QTime())});
    // Request 1 is in the state the release accepts, and requests 2 and 3 in the one the new
    // inspection accepts. Nothing acts on request 3: it is there so that a read going by state
    // would meet another due row besides the one asked for.
    for (qint32 n = 1; n <= 3; ++n)
        requerimento(n, n == 1 ? 2 : 97);
    req().exec("ANALYZE");
    // The two servers word their plans differently: SQLite writes SCAN for a walk through the
    // table and SEARCH for a keyed lookup, while PostgreSQL writes Seq Scan and lists the key
    // columns under Index Cond. The texts looked for below depend on this flag.
    const bool lite = req().backend() == db::Backend::SQLite;
    struct Caso {
        const char *nome;
        std::function<void(painel::ContextoLiberacao &)> chama;
    };
    const Caso casos[] = {
        {"release", [&](painel::ContextoLiberacao &l) {
             painel::LiberaRequerimento(req(), l, 1, kRefImpOS, QDateTime::currentDateTime());
         }},
        {"new inspection", [&](painel::ContextoLiberacao &l) {
             painel::NovaVistoria(req(), l, 2, kRefImpOS, "RAMAL", QDateTime::currentDateTime(), {});
         }},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        painel::ContextoLiberacao lib;
        lib.vDataRefAtual = kRefImpOS;
        // The text with "<=" picks out the read that compares the scheduled date with the present
        // moment, so that other statements of the release or the inspection naming the same column
        // are not taken for it.
        EscutaPlanosOS escuta("data_agendamentoOS <=");
        k.chama(lib);
        ASSERT_EQ(escuta.vistos.size(), 1);
        const QString plano = planoOS(req(), escuta.vistos.front());
        EXPECT_FALSE(plano.contains(lite ? "SCAN" : "Seq Scan on requerimento")) << plano.toStdString();
        const QStringList chave = plano.split('\n').filter(lite ? "SEARCH" : "Index Cond");
        // Lines are first narrowed to those naming the request number and then searched for the
        // month, so both key columns have to appear in the lookup's own condition and not merely
        // somewhere in the plan.
        EXPECT_TRUE(chave.filter("num_requerimento").join('\n').contains("data_ref_requerimento", Qt::CaseInsensitive))
            << plano.toStdString();
    }
}

// A request number comes back every month: the batch's reads of the
// connection requests' meters and of the inspections done, and the hold of
// the requests' execution-order rows, look up the batch's own requests by
// both key columns, not every month's requests of those numbers.
TEST_F(ImpressaoOS, TheBatchReadsItsRequestsRowsByTheWholeKey)
{
    // Stores request number 1 under three older months, each with a meter request and an
    // execution-order row. A lookup by number alone would still return rows here, which is why the
    // check is made on the plan and not only on the order that comes out.
    for (const char *ref : {"201901", "201902", "201903"}) {
        insere(req(), "Requerimento", {{"num_requerimento", 1}, {"data_ref_requerimento", ref}, {"situacao", 4},
                                       {"tipo_requerimento", 5}});
        insere(req(), "Pedido_ligacao", {{"num_requerimento", 1}, {"data_ref_requerimento", ref},
                                         {"hidrometro", "VELHO"}});
        insere(req(), "OS_ORDEMEXEC", {{"num_requerimento", 1}, {"data_ref_requerimento", ref},
                                       {"num_requerimento_orig", 0}, {"data_ref_requerimento_orig", ""},
                                       {"ordem_execucao", 1}, {"situacao", 3}});
    }
    requerimento(1, 2);
    insere(req(), "Pedido_ligacao", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefImpOS}, {"hidrometro", "A1"}});
    const bool lite = req().backend() == db::Backend::SQLite;
    QList<QPair<QString, db::Binds>> lidas;
    ExecucaoOS e = execucao();
    {
        // The listener lives only as long as the run. Its list is copied out before the block
        // ends, so the plan requests made below are neither recorded nor able to change the list
        // being walked.
        EscutaPlanosOS escuta("num_requerimento");
        OS_Impressao(req(), e);
        lidas = escuta.vistos;
    }
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    int vistos = 0;
    for (const auto &instrucao : lidas) {
        const bool leitura = instrucao.first.startsWith("SELECT") &&
                             (instrucao.first.contains("PEDIDO_LIGACAO WHERE", Qt::CaseInsensitive) ||
                              instrucao.first.contains("natureza, data_os_termino", Qt::CaseInsensitive) ||
                              instrucao.first.contains("OS_ORDEMEXEC WHERE", Qt::CaseInsensitive));
        if (!leitura)
            continue;
        ++vistos;
        // Only whether the key can serve the lookup is asked.
        const QString plano = rqtest::planoDe(req(), instrucao.first, instrucao.second);
        const QStringList linhas = plano.split('\n').filter(lite ? "SEARCH" : "Index Cond");
        EXPECT_TRUE(linhas.join('\n').contains(lite ? "data_ref_requerimento=?" : "data_ref_requerimento", Qt::CaseInsensitive))
            << instrucao.first.left(80).toStdString() << ":\n" << plano.toStdString();
    }
    // Three reads are expected: the meters of the connection requests, the inspections done and
    // the hold of the execution-order rows. Counting them keeps the loop from passing with nothing
    // checked if the wording of a statement changes and the filter above no longer matches it.
    EXPECT_EQ(vistos, 3);
}

// The month is cleared in the run's own context, so the refusal comes from the issue itself and
// not from the reading of the settings. It leaves one notice, and the untouched counter and state
// show that it stopped before drawing a number.
TEST_F(ImpressaoOS, WithoutAClosingMonthTheFirstIssueIsRefused)
{
    requerimento(1, 2);
    ExecucaoOS e = execucao();
    e.ctx.vRefAtual.clear();
    OS_Impressao(req(), e);
    ASSERT_EQ(e.ctx.avisos.size(), 1);
    EXPECT_EQ(e.ctx.avisos[0].texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique..!")));
    EXPECT_EQ(contador(), 100);
    EXPECT_EQ(situacao(1), 2);
}

// The outer transaction belongs to the caller. The first run fails on the missing type and may
// undo only its own work; the second then succeeds on the same connection, and one commit keeps
// both the caller's change and the order. Number 101 at the end shows that the failed run also
// gave its number back.
TEST_F(ImpressaoOS, InsideACallersTransactionTheIssueIsASavepoint)
{
    requerimento(1, 2);
    requerimento(2, 2, 99);
    {
        db::Transaction fora(req());
        req().exec("UPDATE Requerimento SET observacaoReq = 'DO CHAMADOR' WHERE num_requerimento = 1");
        ExecucaoOS e = execucao();
        OS_Impressao(req(), e);
        EXPECT_TRUE(e.ctx.vInterrompido);
        // The caller's own change survives the run's rollback.
        EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 1").toString(),
                  "DO CHAMADOR");
        req().exec("DELETE FROM Requerimento WHERE num_requerimento = 2");
        ExecucaoOS e2 = execucao();
        OS_Impressao(req(), e2);
        EXPECT_FALSE(e2.ctx.vInterrompido);
        fora.commit();
    }
    EXPECT_EQ(numerosOS(1), QList<int>{101});
}

// Another workstation issues while this one's run holds the requests and
// the counter: it waits, then neither reuses a number nor picks a request
// issued meanwhile.
TEST_F(ImpressaoOS, TwoWorkstationsIssuingAtOnceNeverShareANumberOrARequest)
{
    requerimento(1, 2, 5);
    requerimento(2, 2, 5);
    requerimento(3, 2, 6);
    // The flag and the number are shared while both threads run and so are atomic. vistosOutra is
    // a plain list: the other thread fills it, and it is read here only after join(), which makes
    // its contents visible.
    std::atomic<bool> comecou{false};
    std::atomic<qint32> numeroOutra{0};
    QList<qint32> vistosOutra;
    std::thread estacao;
    ExecucaoOS e = execucao();
    // The run is limited to type 5 and takes requests 1 and 2, leaving request 3 to the other
    // station. The other station selects without this filter, so it would also pick 1 and 2 if it
    // read them before this run had committed.
    e.ctx.filtro.tipos = {5};
    e.progresso = [&](int feito, int) {
        // The other station starts after the first request is done, when the run already holds its
        // requests and the counter. Progress is reported more than once, and returning on other
        // values keeps the thread from being started again; assigning to a std::thread that is
        // still joinable ends the program.
        if (feito != 1)
            return;
        estacao = std::thread([&] {
            // The thread opens a connection of its own, so it competes for locks as another
            // workstation would. The 30-second lock timeout lets it outwait the run rather than
            // fail while waiting.
            db::Params p = params;
            p.applicationTag = "ESTACAO2";
            p.lockTimeoutMs = 30000;
            db::Connection c(p, "REQUERIM", "CONTAS");
            c.open();
            ExecucaoOS outra = execucao();
            comecou = true;
            db::Transaction t(c);
            // The requests, then the counter, as the run itself takes them.
            for (const db::Row &r : SelecionaRequerimentosOS(c, outra, 0, true))
                vistosOutra << qint32(r.integer("num_requerimento"));
            qint32 n = 0;
            // Leaving without a commit undoes the transaction and keeps numeroOutra at 0, so a
            // failed reservation shows up as a wrong number in the checks. On success n is the
            // last number in use: 102 once the run has committed, so the order and the counter are
            // both written as 103.
            if (!ReservaNumeroOS(c, 2024, n))
                return;
            c.exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao) "
                   "VALUES (?, 2024, 3, ?, '0')",
                   {n + 1, kRefImpOS});
            c.exec("UPDATE UltNum_OrdemServico SET num_os = ? WHERE indice = 1", {n + 1});
            t.commit();
            numeroOutra = n + 1;
        });
        while (!comecou)
            QThread::msleep(5);
        // comecou is set just before the transaction begins, so it tells only that the thread is
        // under way. The 300 ms give it time to reach the rows held by the run, and only then does
        // the run go on.
        QThread::msleep(300);
    };
    OS_Impressao(req(), e);
    estacao.join();
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_EQ(numerosOS(2), QList<int>{102});
    EXPECT_EQ(numeroOutra.load(), 103);
    EXPECT_EQ(vistosOutra, QList<qint32>{3}) << "requests issued by the other run are not picked again";
    EXPECT_EQ(contador(), 103);
}

// A first issue and the panel's issue of one of its requests at once, each
// stopped as it goes for the counter while the other runs: the second waits
// on the request, then finds it issued; no number is drawn twice and no
// request is left without its order.
TEST_F(ImpressaoOS, AFirstIssueAndAPanelIssueOfOneOfItsRequestsAtOnceShareNoNumberAndLoseNoOrder)
{
    struct Caso {
        bool impressaoParada; // A is the first issue (else the panel's issue)
        qint32 disputado, outro;
    };
    // Each case uses its own pair of requests, because the first pair is already issued when the
    // second case begins. The counter runs on as well: the first case draws 101 and 102 and the
    // second 103 and 104, hence the checks relative to antes.
    for (const Caso &c : {Caso{true, 1, 2}, Caso{false, 3, 4}}) {
        SCOPED_TRACE(c.impressaoParada ? "first issue stopped" : "panel issue stopped");
        for (qint32 n : {c.disputado, c.outro}) {
            requerimento(n, 2);
            // Puts the two requests in one execution chain that starts at the disputed one: in the
            // first case request 1 gets ordem_execucao 1 and request 2 gets 2, both pointing back
            // to request 1. These rows also let the test see which requests the first issue
            // marked.
            insere(req(), "OS_ORDEMEXEC", {{"num_requerimento", n}, {"data_ref_requerimento", kRefImpOS},
                                           {"num_requerimento_orig", c.disputado},
                                           {"data_ref_requerimento_orig", kRefImpOS},
                                           {"ordem_execucao", n - c.disputado + 1}, {"situacao", 1}});
        }
        const int antes = contador();
        ExecucaoOS e = execucao();
        painel::ContextoLiberacao lib;
        lib.vDataRefAtual = kRefImpOS;
        auto painelFim = painel::FimLiberacao::Falha;
        const std::function<void(db::Connection &)> impressao = [&](db::Connection &con) { OS_Impressao(con, e); };
        const std::function<void(db::Connection &)> liberacao = [&](db::Connection &con) {
            painelFim = painel::LiberaRequerimento(con, lib, c.disputado, kRefImpOS, QDateTime::currentDateTime());
        };
        SegundaEstacao b(params);
        // Side A runs on the fixture's connection and is stopped at the statement that takes hold
        // of the counter; side B then starts and has to wait. By that point A already holds the
        // disputed request, which is what B must run into. Reversing the roles covers both orders
        // of arrival.
        const Intercalado r = intercala(
            b, "SET num_os = num_os", [&] { (c.impressaoParada ? impressao : liberacao)(req()); },
            [&] { (c.impressaoParada ? liberacao : impressao)(*estado().Conexao_Requerimento); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
        // If the first issue went first, the panel finds the request's order already open. If the
        // panel went first, its release succeeds and the first issue is left with the other
        // request. Either way the disputed request gets the first number and the other one the
        // next.
        EXPECT_EQ(painelFim, c.impressaoParada ? painel::FimLiberacao::OSAberta : painel::FimLiberacao::Liberada);
        EXPECT_EQ(numerosOS(c.disputado), QList<int>{antes + 1});
        EXPECT_EQ(numerosOS(c.outro), QList<int>{antes + 2});
        EXPECT_EQ(contador(), antes + 2);
        for (qint32 n : {c.disputado, c.outro})
            EXPECT_EQ(situacao(n), 3) << n;
        // The first issue marks the execution-order row of each request it issued.
        EXPECT_EQ(linhas("SELECT situacao FROM OS_ORDEMEXEC WHERE num_requerimento = " + QString::number(c.outro)), 3);
        if (c.impressaoParada)
            EXPECT_EQ(linhas("SELECT situacao FROM OS_ORDEMEXEC WHERE num_requerimento = 1"), 3);
    }
}

// Two workstations numbering orders of two different requests at once, the
// other one run after the first read the counter and before it wrote it
// back: they share nothing else, so the counter's hold alone makes the
// other wait and number after the first (PostgreSQL: it read the counter
// the first had not written yet; a panel run that remembers the year's
// highest then drew the first's number again, the others skipped one).
TEST_F(ImpressaoOS, TwoWorkstationsNumberingOtherRequestsAtOnceDrawTheNextNumbers)
{
    // Limits the issue to one request by number and month, so that it and the panel's release
    // touch different requests. Whatever makes one wait for the other is then the counter alone.
    const auto impressao = [this](db::Connection &con, qint32 num) {
        ExecucaoOS e = execucao();
        e.somenteNum = num;
        e.somenteRef = kRefImpOS;
        OS_Impressao(con, e);
        return !e.ctx.vInterrompido && e.ctx.falha.isEmpty();
    };
    const auto painel = [](bool daCorrida) {
        return [daCorrida](db::Connection &con, qint32 num) {
            // A run whose last release left the counter at 100 knows the
            // year's highest already.
            MemoriaNumeroOS memoria;
            // The remembered highest is out of date by the time it is used here: the first station
            // has drawn 101 meanwhile. The release has to notice that the counter no longer stands
            // where the memory left it and give 102. Without daCorrida no memory is passed at all.
            memoria.ano = 2024;
            memoria.contador = memoria.maior = 100;
            painel::ContextoLiberacao lib;
            lib.vDataRefAtual = kRefImpOS;
            return painel::LiberaRequerimento(con, lib, num, kRefImpOS, QDateTime::currentDateTime(), {},
                                              daCorrida ? &memoria : nullptr) == painel::FimLiberacao::Liberada;
        };
    };
    struct Caso {
        const char *nome;
        std::function<bool(db::Connection &, qint32)> primeira, segunda; // each numbers one request's order
    };
    for (const Caso &c : {Caso{"first issue, then the panel", impressao, painel(false)},
                          Caso{"panel, then the first issue", painel(false), impressao},
                          Caso{"first issue, then a panel run", impressao, painel(true)}}) {
        SCOPED_TRACE(c.nome);
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 100 WHERE indice = 1");
        requerimento(1, 2);
        requerimento(2, 2);
        bool a = false, b = false;
        SegundaEstacao estacao2(params);
        // The stop is at the write-back of the new number, after the counter was held and read,
        // unlike the previous test, which stops at the hold. The pattern is anchored to the start
        // of the statement, lets a prefix stand before the table name and requires a bound value,
        // so the hold's own UPDATE does not match.
        const Intercalado r = intercala(
            estacao2, "^UPDATE \\S*UltNum_OrdemServico SET num_os = \\?", [&] { a = c.primeira(req(), 1); },
            [&] { b = c.segunda(*estado().Conexao_Requerimento, 2); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_TRUE(a);
        EXPECT_TRUE(b);
        EXPECT_EQ(numerosOS(1), QList<int>{101});
        EXPECT_EQ(numerosOS(2), QList<int>{102});
        EXPECT_EQ(contador(), 102);
    }
}

// ---- printing ----

class ImpressaoOSRelatorio : public ImpressaoOS {
protected:
    // Sets a report up as the print does and returns its text, so a test can search the printed
    // content without a printer. Notices raised while generating go into avisos when a list is
    // given.
    QString dump(const ParametrosRelatorioOS &p, const TrabalhoOS &t, QStringList *avisos = nullptr)
    {
        rpt::Relatorio r;
        ConfiguraRelatorioOS(r, p, t);
        return r.gera(avisos).texto();
    }
};

TEST_F(ImpressaoOSRelatorio, EveryTemplateHoldsEverySubReportAndPrintsTheOrders)
{
    requerimento(1, 2);
    req().exec("UPDATE Requerimento SET nome_requerente = 'MARIA DA SILVA' WHERE num_requerimento = 1");
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido);
    // Runs each template over the same single order. The job's second member is left empty, which
    // restricts nothing, so order 101 is expected on every form. An empty list of notices is
    // checked before the text, because a sub-report that was not found need not show up in the
    // words searched for.
    for (const char *m : {"\\osfolhagrande.rpt", "\\osfolhagrande_2.rpt", "\\osfolhagrande_3.rpt",
                          "\\osfolhagrande_3_CanhotoUsu.rpt", "\\osfolhagrande_geo.rpt", "\\osfolhapequena.rpt",
                          "\\osfolhapequena_2.rpt", "\\osfolhapequena_geo.rpt"}) {
        ParametrosRelatorioOS p;
        p.tabela = "TEMPORARIOREQ4";
        p.modelo.os_form_grande = QString(m).contains("grande") && QString(m) != "\\osfolhagrande.rpt" ? "3" : "S";
        QStringList avisos;
        const QString t = dump(p, {m, {}}, &avisos);
        EXPECT_TRUE(avisos.isEmpty()) << m << " " << avisos.join(" / ").toStdString();
        EXPECT_TRUE(t.contains(u8("ORDEM DE SERVIÇO"))) << m;
        EXPECT_TRUE(t.contains(u8("Nº 000101-"))) << m << t.toStdString();
        EXPECT_TRUE(t.contains("MARIA DA SILVA")) << m;
        EXPECT_TRUE(t.contains("Natureza: CONSERTO DE REDE")) << m;
    }
}

// Type 12 differs from the other types by its tipo_os, and its order goes on the stub form. Three
// orders therefore become two jobs: 101 and 103 on the plain form and 102 on the _2 form. Each job
// has to leave out the other's orders, although both read the same print table.
TEST_F(ImpressaoOSRelatorio, AMixedRunPrintsEachOrderOnTheFormOfItsOwnStub)
{
    tipo(12, "LIGACAO COM CANHOTO", 1, {{"tipo_os", "23"}});
    requerimento(1, 2, 5);
    requerimento(2, 2, 12);
    requerimento(3, 2, 6);
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido);
    ModeloOS m{"S", false, false, false};
    const QVector<TrabalhoOS> tr = TrabalhosImpressaoOS(req(), "TEMPORARIOREQ4", m);
    ASSERT_EQ(tr.size(), 2);
    EXPECT_EQ(tr[0].modelo, "\\osfolhagrande.rpt");
    EXPECT_EQ(tr[1].modelo, "\\osfolhagrande_2.rpt");
    ParametrosRelatorioOS p;
    p.tabela = "TEMPORARIOREQ4";
    p.modelo = m;
    const QString semCanhoto = dump(p, tr[0]), comCanhoto = dump(p, tr[1]);
    EXPECT_TRUE(semCanhoto.contains(u8("Nº 000101-")) && semCanhoto.contains(u8("Nº 000103-")));
    EXPECT_FALSE(semCanhoto.contains(u8("Nº 000102-")));
    EXPECT_FALSE(semCanhoto.contains("CANHOTO DO CLIENTE"));
    EXPECT_TRUE(comCanhoto.contains(u8("Nº 000102-")));
    EXPECT_FALSE(comCanhoto.contains(u8("Nº 000101-")));
    EXPECT_TRUE(comCanhoto.contains("CANHOTO DO CLIENTE"));
}

// Number 300 issued to requests 1 and 2 (the higher written first), one an
// inspection: the print table's one row of the number takes the template of
// the lowest request's order, and one job only.
TEST_F(ImpressaoOSRelatorio, ThePrintedOrderOfANumberIssuedTwiceChoosesTheTemplateByTheLowestRequestsOrder)
{
    // Lets two OS rows carry the same number and year, which the inserts below need.
    tiraChaveOS(req());
    struct Caso {
        const char *natureza1, *natureza2;
        const char *modelo;
    };
    for (const Caso &k : {Caso{"VISTORIA DE RAMAL", "CONSERTO DE REDE", "\\osfolhagrande_3_CanhotoUsu.rpt"},
                          Caso{"CONSERTO DE REDE", "VISTORIA DE RAMAL", "\\osfolhagrande_3.rpt"}}) {
        SCOPED_TRACE(k.modelo);
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM TEMPORARIOREQ4");
        // Request 2 is stored before request 1, so taking the first row found would give the wrong
        // template. The settings below use layout "3" with control 32, where only the nature
        // decides: an inspection on request 1 gives _3_CanhotoUsu, and a repair there gives _3.
        for (const auto &[numReq, natureza] : {std::pair(2, k.natureza2), std::pair(1, k.natureza1)})
            insere(req(), "OS", {{"num_requerimento", numReq}, {"data_ref_requerimento", kRefImpOS}, {"num_os", 300},
                                 {"ano_os", 2024}, {"dv_os", 1}, {"tipo", 0}, {"natureza", natureza},
                                 {"situacao", "0"}});
        insere(req(), "TEMPORARIOREQ4",
               {{"indice", "0000000001"}, {"valor06", 300}, {"valor11", 2024}, {"valor15", 1}, {"campo11", "N"}});
        const QVector<TrabalhoOS> tr = TrabalhosImpressaoOS(req(), "TEMPORARIOREQ4", ModeloOS{"3", false, false, true});
        ASSERT_EQ(tr.size(), 1);
        EXPECT_EQ(tr[0].modelo, k.modelo);
    }
}

// Formula values are text in quotes with a fixed shape: the route type loses its blanks (" 2 "
// becomes '2'), and occurrences get two digits, with the sign in front, so 7 becomes '07' and -1
// becomes '-01'. The template's name is joined to the folder as it stands, with its own backslash.
TEST_F(ImpressaoOSRelatorio, TheMainReportGetsItsFormulasAndTheWindowsTable)
{
    rpt::Relatorio r;
    ParametrosRelatorioOS p;
    p.pasta = "/pasta";
    p.tabela = "TEMPORARIOREQ_1_X";
    p.modelo = {"3", true, true, false};
    p.Tipo_Rota_Leit = " 2 ";
    p.vOcorrenciaVirada = -1;
    p.vOcorrenciaInvertido = 7;
    ConfiguraRelatorioOS(r, p, {"\\osfolhagrande_geo.rpt", {}});
    EXPECT_EQ(r.ReportFileName(), "/pasta\\osfolhagrande_geo.rpt");
    EXPECT_EQ(r.Formulas(1), "vTipo_Rota_Leit = '2'");
    EXPECT_EQ(r.Formulas(3), "vHidrInvertido = '07'");
    EXPECT_EQ(r.Formulas(4), "vViradaHidr = '-01'");
    EXPECT_EQ(r.Formulas(6), "vExibirImgGeo = 'S'");
    EXPECT_TRUE(r.DataFiles(8).endsWith("TEMPORARIOREQ_1_X"));
    // Choosing a sub-report changes what the indexes mean from here on: Formulas(1) was the route
    // type in the main report and is the inverted-meter occurrence here. The connection's data
    // come from the window's own table, while DadosHD reads the shared TEMPORARIO3, which is why a
    // print has to reserve that table.
    r.setSubreportToChange("vDadosDaLigacao");
    EXPECT_TRUE(r.DataFiles(1).endsWith("TEMPORARIOREQ_1_X"));
    EXPECT_EQ(r.Formulas(1), "vHidrInvertido = '07'");
    r.setSubreportToChange("DadosHD");
    EXPECT_TRUE(r.DataFiles(0).endsWith("TEMPORARIO3"));
}

// ---- the window ----

class JanelaImpressaoOS : public ImpressaoOS {
protected:
    // Opens the way for window tests: a known operator, a PDF file in place of the printer, and
    // the saved selections kept in a map instead of the machine's settings. The map's handlers
    // capture this fixture, so TearDown must take them out before the fixture goes away.
    void SetUp() override
    {
        ImpressaoOS::SetUp();
        estado().DadosOperador = "JOAO SILVA SAURO";
        estado().Identificador_Operador = "JOAO";
        pdf = dir.filePath("os.pdf");
        FrmOS_Impressao::definePdfTeste(pdf);
        defineRegistroOS({[this](const QString &n) { return registro.value(n); },
                          [this](const QString &n, const QString &v) { registro[n] = v; }});
    }
    void TearDown() override
    {
        // A test may have closed or deleted the window already; the QPointer is then null, and
        // both steps below do no harm. Closing comes before deleting because the window saves its
        // selections and drops its print table on close, which still needs the handlers and the
        // databases.
        if (f)
            f->close();
        delete f.data();
        FrmOS_Impressao::definePdfTeste({});
        defineRegistroOS({});
        // A hand-over registered by a test must not reach the next test's windows.
        limpaAcoes();
        ImpressaoOS::TearDown();
    }
    FrmOS_Impressao *abre()
    {
        f = FrmOS_Impressao::Abre();
        return f;
    }
    // Counts the audit rows whose text is exactly this one, so a test states the full wording,
    // including the dates or numbers the clerk entered, and a repeated audit shows as 2.
    int auditorias(const QString &texto)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 313 AND Auditoria = ?", {texto}).toInt();
    }
    QPointer<FrmOS_Impressao> f;
    QString pdf;
    QMap<QString, QString> registro;
};

TEST_F(JanelaImpressaoOS, TheLoadFillsListsRestoresSelectionsAndReadsTheSettings)
{
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 1}, {"Descricao", "REDE"}, {"Tipo", "G"}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 2}, {"Descricao", "LIGACOES"}, {"Tipo", "G"}});
    // The stored text holds an entry for group 2 of this operator and one for group 1 of another.
    // Only group 2 may come back selected, which shows that the identifier is compared and not
    // just the code.
    registro["004"] = MontaSelecaoSalvaOS({2}, "JOAO SILVA") + "01MARIA     ";
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "OSIMPRESSAO", 1, "3");
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    EXPECT_EQ(f->controle.vRefAtual, "202403");
    EXPECT_EQ(f->LstTipo->count(), 2);
    ASSERT_EQ(f->LstOrigem_OS->count(), 2);
    EXPECT_FALSE(f->LstOrigem_OS->item(0)->isSelected());
    EXPECT_TRUE(f->LstOrigem_OS->item(1)->isSelected());
    EXPECT_EQ(f->TxtCopias->text(), "3");
    EXPECT_TRUE(f->OptImpressao->isEnabled() && f->OptImpressao->isChecked());
    EXPECT_TRUE(f->cmdLiberaOs->isHidden());
    EXPECT_TRUE(f->CmdModoAutomatico->isHidden()); // OpcAuto_OS "N"
    EXPECT_EQ(f->lblQtdeOs->text(), "Quantidade de OS em aberto: -");
    EXPECT_EQ(r.quantas(), 0);
    // The window makes a print table of its own when it loads and drops it on close. The name is
    // copied now because it is needed for the check after the window has closed.
    const QString tabela = f->vNomeTabelaTemp;
    EXPECT_TRUE(req().tableExists(tabela));

    f->LstOrigem_OS->item(0)->setSelected(true);
    f->TxtCopias->setText("2");
    f->close();
    // Closing replaces this operator's entries with the current selection, so group 1, picked a
    // moment ago, joins group 2. The number of copies goes back through LeGrava_ControleTelas,
    // where a first argument of true writes and false reads.
    EXPECT_EQ(LeSelecaoSalvaOS(registro["004"], "JOAO SILVA"), (QList<int>{1, 2}));
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "OSIMPRESSAO", 1), "2");
    EXPECT_FALSE(req().tableExists(tabela));
}

TEST_F(JanelaImpressaoOS, ACabOperatorIsLockedOnGroup90)
{
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 1}, {"Descricao", "REDE"}, {"Tipo", "G"}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 90}, {"Descricao", "ATENDIMENTO"}, {"Tipo", "G"}});
    tipo(7, "VISTORIA CAB", 90);
    // The CAB mark has to be set before the window opens, since the lists, the title and the
    // locked group are settled while it loads. It lives in the shared state, so the test puts it
    // back to 0 at the end.
    estado().OperadorCAB = 1;
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    EXPECT_TRUE(f->windowTitle().endsWith(" (CAB)"));
    ASSERT_EQ(f->LstOrigem_OS->count(), 1);
    EXPECT_TRUE(f->LstOrigem_OS->item(0)->isSelected());
    EXPECT_FALSE(f->LstOrigem_OS->isEnabled());
    ASSERT_EQ(f->LstTipo->count(), 1);
    EXPECT_TRUE(f->LstTipo->item(0)->text().endsWith("007"));
    f->close();
    EXPECT_TRUE(registro.isEmpty()) << "a CAB operator's selections are not kept";
    estado().OperadorCAB = 0;
}

// With this setting at SIM the first issue is blocked until an authorised release, and the window
// starts on the reprint by request. The release reaches the open window through an action
// registered under its name; once that window is gone the call returns false, and a new window
// starts blocked again, so the release is not remembered.
TEST_F(JanelaImpressaoOS, TheReleaseMakesTheFirstIssueAvailableUntilTheWindowCloses)
{
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "LiberaOSPrimeiraVia", 1, "SIM");
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    EXPECT_FALSE(f->OptImpressao->isEnabled());
    EXPECT_TRUE(f->OptNumRequerimento_Reimpressao->isChecked());
    EXPECT_FALSE(f->cmdLiberaOs->isHidden());
    EXPECT_TRUE(liberaOperacao("FrmOs_Impressao", "ADMIN"));
    EXPECT_TRUE(f->OptImpressao->isEnabled() && f->OptImpressao->isChecked());
    f->close();
    delete f.data();
    EXPECT_FALSE(liberaOperacao("FrmOs_Impressao", "ADMIN"));
    ASSERT_TRUE(abre());
    EXPECT_FALSE(f->OptImpressao->isEnabled());
}

TEST_F(JanelaImpressaoOS, TheDispatcherRefusesIncompleteChoices)
{
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    struct Caso {
        QRadioButton *opcao;
        std::function<void()> prepara;
        const char *mensagem;
    };
    const Caso casos[] = {
        {f->OptNumRequerimento_Reimpressao, [] {}, "É necessário informar o no. do requerimento...!"},
        {f->OptData_ref_Reimpressao, [] {}, "É necessário possuir a data de ref. para a reimpressão...!"},
        {f->OptData_Reimpressao, [] {}, "É necessário informar a data para a reimpressão...!"},
        {f->OptNumOS_Reimpressao, [] {}, "É necessário informar o intervalo de OS...!"},
        {f->OptNumOS_Reimpressao,
         [this] {
             f->MskOS_Inicial->setText("000010");
             f->MskOS_Final->setText("000005");
         },
         "OS inicial MAIOR que OS final...!"},
        {f->OptImpressaoOSAgendada, [] {}, "É necessário informar a data de agendamento da OS...!"},
    };
    for (const Caso &c : casos) {
        // The boxes are emptied after the mode has been chosen, so nothing entered for an earlier
        // case can satisfy this one. Clearing the script just before the click means the single
        // box counted belongs to that click.
        c.opcao->setChecked(true);
        for (QLineEdit *m : {f->MskNum_Requerimento, f->MskData_ref_Reimpressao, f->MskData_Reimpressao,
                             f->MskOS_Inicial, f->MskOS_Final, f->MskDataAgendamentoOS})
            m->clear();
        c.prepara();
        r.limpa();
        f->cmdImprimir_Click();
        ASSERT_EQ(r.quantas(), 1) << c.mensagem;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    }
    // No to the first issue's question: nothing runs.
    requerimento(1, 2);
    f->OptImpressao->setChecked(true);
    r.limpa();
    r.responde(caixa::No);
    f->cmdImprimir_Click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.endsWith("Deseja prosseguir?"));
    EXPECT_EQ(situacao(1), 2);
}

TEST_F(JanelaImpressaoOS, AFirstIssueFromTheWindowPrintsAuditsAndShowsTheNumbers)
{
    requerimento(1, 2);
    requerimento(2, 0);
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    // Answers are queued in the order in which the boxes will appear, before the click that raises
    // them. The later comparison of all the texts also fixes that order: the question, the
    // destination, and the end of the print.
    r.responde(caixa::Yes).responde(caixa::Yes); // go on; straight to the printer
    f->cmdImprimir_Click();
    EXPECT_EQ(r.textos(), (QStringList{u8("Atenção!!!\n\nEsta opção irá imprimir todas as Ordens de Serviços passíveis "
                                          "para primeira impressão.\n\nDeseja prosseguir?"),
                                       u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       u8("Término da impressão.")}));
    EXPECT_EQ(f->PnlOS_emitida->text(), "OS emitida: 000101-000102");
    EXPECT_EQ(auditorias(u8("IMPRESSÃO")), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Nº 000101-")) && texto.contains(u8("Nº 000102-"))) << texto.toStdString();
    EXPECT_EQ(situacao(1), 3);

    // Nothing left: the same run says so and writes no audit row.
    r.limpa();
    // One answer is enough this time: with no order to print the run ends before asking for a
    // destination. The audit count stays at 1, so an audit row stands for a run that printed
    // something.
    r.responde(caixa::Yes);
    f->cmdImprimir_Click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhuma OS à ser impressa...!"));
    EXPECT_EQ(auditorias(u8("IMPRESSÃO")), 1);
}

// The type and district-group lists as a clerk picks them choose what the
// first issue takes: each list's first entry as well as a later one.
TEST_F(JanelaImpressaoOS, TheTypeAndDistrictGroupPickedInTheirListsChooseTheRequestsIssued)
{
    // District groups NORTE (district 11, street 901) and SUL (district 12, street 902).
    for (int g : {1, 2}) {
        // Builds both district groups with one district and one street each: group 1 has district
        // 11 and street 901, group 2 district 12 and street 902. A request belongs to a group
        // through its end_servico, which is set further down.
        insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", g}, {"Descricao", g == 1 ? "NORTE" : "SUL"}});
        insere(req(), "GrupoImpressaoFiltro_OStipo", {{"Cod_grupoOSFiltro", g}, {"Tipo", 0}, {"Codigo", 10 + g}});
        insere(contas(), "logradouro", {{"cod_logradouro", 900 + g}, {"cod_bairro", 10 + g}});
    }
    struct Caso {
        const char *nome;
        // A pointer to member names the list without needing a window, so the table of cases can
        // say which list to use and the open window is applied at the point of use.
        QListWidget *FrmOS_Impressao::*lista;
        int linha;
        int emitido; // which of the case's two requests is issued: the first (type 5, NORTE) or the second
    };
    const Caso casos[] = {
        {"first type", &FrmOS_Impressao::LstTipo, 0, 1},
        {"later type", &FrmOS_Impressao::LstTipo, 1, 2},
        {"first district group", &FrmOS_Impressao::LstOrigemBairro_OS, 0, 1},
        {"later district group", &FrmOS_Impressao::LstOrigemBairro_OS, 1, 2},
    };
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    ASSERT_EQ(f->LstTipo->count(), 2);
    ASSERT_TRUE(f->LstTipo->item(0)->text().startsWith("CONSERTO DE REDE")) << f->LstTipo->item(0)->text().toStdString();
    ASSERT_EQ(f->LstOrigemBairro_OS->count(), 2);
    int num = 10;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Two fresh requests: type 5 in NORTE, type 6 in SUL.
        const qint32 a = ++num, b = ++num;
        requerimento(a, 2, 5);
        requerimento(b, 2, 6);
        req().exec("UPDATE Requerimento SET end_servico = 901 WHERE num_requerimento = ?", {a});
        req().exec("UPDATE Requerimento SET end_servico = 902 WHERE num_requerimento = ?", {b});
        // Selections stay between runs and the lists narrow each other, so all four are cleared
        // before one row is chosen. Row 0 is tried as well as row 1 because a selection test that
        // treats index 0 as "nothing chosen" would pass with later rows only.
        for (QListWidget *l : {f->LstTipo, f->LstOrigem_OS, f->LstSubOrigem_OS, f->LstOrigemBairro_OS})
            l->clearSelection();
        (f->*c.lista)->item(c.linha)->setSelected(true);
        r.limpa();
        r.responde(caixa::Yes).responde(caixa::Yes);
        f->cmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão.")) << r.textos().join("|").toStdString();
        EXPECT_EQ(situacao(a), c.emitido == 1 ? 3 : 2);
        EXPECT_EQ(situacao(b), c.emitido == 2 ? 3 : 2);
    }
}

// The destination is asked after the run has been committed. Cancelling there stops only the
// printing: the request keeps order 101, and it can be printed later as a reprint, while the clerk
// is told that the process was interrupted.
TEST_F(JanelaImpressaoOS, CancelOnTheDestinationKeepsTheIssuedOrdersAndSaysInterrupted)
{
    requerimento(1, 2);
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    r.responde(caixa::Yes).responde(caixa::Cancel);
    f->cmdImprimir_Click();
    EXPECT_EQ(r.ultima().texto, "Processo interrompido...!");
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(JanelaImpressaoOS, ARequestHandedOverByTheClosingWindowIsIssuedAndTheMarkLastsOneRun)
{
    requerimento(1, 2);
    caixa::Roteiro r;
    // The answer is queued before the action because the action does the whole job before it
    // returns: it opens the window, fills in the request and runs. The twelve digits are the
    // request in six places followed by month and year, shown in the box as 000001.032024.
    r.responde(caixa::Yes);
    RegistraImpressaoOS();
    ASSERT_TRUE(executaAcaoValor("FrmOS_Impressao", "000001032024"));
    f = FrmOS_Impressao::aberta();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->MskNum_Requerimento->text(), "000001.032024");
    EXPECT_EQ(numerosOS(1), QList<int>{101});
    EXPECT_FALSE(f->vChamadaExterna);
    EXPECT_EQ(r.ultima().texto, u8("Término da impressão."));
}

TEST_F(JanelaImpressaoOS, TickingTheMapBoxOpensTheMapWindowForThisWindowAndClosingTakesItAlong)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, " SIM ");
    RegistraImpressaoOS();
    QStringList chamadas;
    // A plain widget plays the map window, and its vvFormChamada property names the window it
    // currently serves. Three actions imitate its side: opening records the caller, a query copies
    // the name to whoever asks, and closing tells the served window by an action named after it in
    // capitals.
    auto mapa = std::make_unique<QWidget>();
    mapa->setObjectName("FrmExibePelvora");
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        chamadas << "abre:" + v.join(",");
        mapa->setProperty("vvFormChamada", v.value(0));
    });
    registraAcaoValores("FrmExibePelvora.vvFormChamada", [&](const QStringList &, QWidget *chamador) {
        chamador->setProperty("vvFormChamada", mapa->property("vvFormChamada"));
    });
    registraAcao("FrmExibePelvora.fecharJanela", [&] {
        chamadas << "fecha";
        executaAcao("vvExibirPelvora." + mapa->property("vvFormChamada").toString().toUpper());
    });
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    ASSERT_FALSE(f->chkImprimirGeo->isHidden());
    f->chkImprimirGeo->click();
    EXPECT_EQ(chamadas, (QStringList{u8("abre:FrmOS_Impressao,Impressão de OS,0,0,0,0")}));
    EXPECT_TRUE(f->vvExibirPelvora);
    // Ticked again while it is open: nothing more opens.
    f->chkImprimirGeo->click();
    // The first click unticks the box and this one ticks it again. The map is already open for
    // this window, so the tick must not send a second opening.
    f->chkImprimirGeo->click();
    EXPECT_EQ(chamadas.size(), 1);
    // The clerk closed the map: the next run opens it again before asking for images.
    executaAcao("vvExibirPelvora.FRMOS_IMPRESSAO");
    EXPECT_FALSE(f->vvExibirPelvora);
    // A picture that cannot be read is said once the run's rows are written.
    QTemporaryDir pasta;
    // The path handed back points to a file that was never created, so the picture cannot be read.
    // The run still finishes and the failure comes out as one box beginning with ERROR. The
    // handler refers to the local folder, so it is removed right after the run.
    InstalaImagemMapa([&](qint32, const QString &) { return pasta.filePath("sumiu.jpg"); });
    requerimento(1, 2);
    r.responde(caixa::Yes).responde(caixa::Yes);
    f->cmdImprimir_Click();
    InstalaImagemMapa({});
    EXPECT_EQ(chamadas.size(), 2);
    EXPECT_TRUE(f->vvExibirPelvora);
    EXPECT_EQ(r.textos().filter(QRegularExpression("^ERROR: ")).size(), 1) << r.textos().join("|").toStdString();
    f->chkImprimirGeo->setChecked(true);

    // Another window took the map over: closing leaves it open.
    mapa->setProperty("vvFormChamada", "FrmRequerimentosDiversos");
    chamadas.clear();
    f->close();
    EXPECT_TRUE(chamadas.isEmpty());
    delete f.data();

    // Still serving this window: closing closes it.
    ASSERT_TRUE(abre());
    f->chkImprimirGeo->click();
    chamadas.clear();
    f->close();
    EXPECT_EQ(chamadas, QStringList{"fecha"});
}

TEST_F(JanelaImpressaoOS, AHeldTemporario3RefusesTheRunWithRetry)
{
    requerimento(1, 2);
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    // Another holder has the reservation on TEMPORARIO3, which the print needs. The run reserves
    // it before issuing, so Cancel on the retry box leaves the request in state 2 and the counter
    // at 100. At least three boxes are expected: the question, the held record and the
    // interruption.
    db::Reserva outra(contas());
    ASSERT_TRUE(outra.segura("CTRL_TEMPORARIO3", "BloqReg = 1"));
    r.responde(caixa::Yes).responde(caixa::Cancel);
    f->cmdImprimir_Click();
    ASSERT_GE(r.quantas(), 3);
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado")) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(r.ultima().texto, "Processo interrompido...!");
    EXPECT_EQ(situacao(1), 2);
    EXPECT_EQ(contador(), 100);
}

// The print's lock on Temporario3 lapses while a box waits on the clerk (the
// program stood still past the lease's life) and another workstation takes
// it and fills Temporario3: the run neither empties it nor prints over the
// other's rows; the clerk is told the lock was lost and the run stopped.
TEST_F(JanelaImpressaoOS, ATemporario3LockLapsedWhileABoxWaitsStopsTheRunAndLeavesTheOthersRows)
{
    requerimento(1, 3);
    // Order 77 is in state '4', which brings up the question about printing a refused order, and
    // order 78 is an ordinary one. One reprint therefore passes through both boxes where the
    // reservation may lapse, the question first and the destination later.
    for (const auto &[num, sit] : {std::pair{77, "4"}, std::pair{78, "0"}})
        insere(req(), "OS",
               {{"num_requerimento", 1}, {"data_ref_requerimento", kRefImpOS}, {"num_os", num}, {"ano_os", 2024},
                {"dv_os", 1}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO DE REDE"},
                {"data_os_emissao", QDate(2024, 3, 5).startOfDay()}, {"situacao", sit}});
    const struct {
        const char *caixa; // the box that waits, by its text or its title
    } casos[] = {{"Deseja imprimir a OS indeferida?"}, {"Controle de Impressão"}};
    ASSERT_TRUE(abre());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caixa);
        QFile::remove(pdf);
        contas().exec("DELETE FROM TEMPORARIO3");
        // Shortens the life of reservations while in scope, so that one can run out while a box is
        // showing.
        ReservasCurtas curtas;
        caixa::Roteiro r;
        bool lapsou = false;
        // The hook sees each box as it is shown and acts on the first one whose text or title
        // matches the case. lapsou keeps the takeover from happening twice and proves afterwards
        // that the box did appear; without that check a changed caption would let the test pass
        // with nothing tried.
        r.aoMostrar([&](const caixa::Registro &x) {
            if (lapsou || (x.texto != u8(c.caixa) && x.titulo != u8(c.caixa)))
                return;
            lapsou = true;
            SegundaEstacao b(params);
            lapsaEOutraGrava(b, b.contas(), "CTRL_TEMPORARIO3", "BloqReg = 1",
                             "INSERT INTO TEMPORARIO3 (Indice, Campo01) VALUES ('0000000001', 'DA OUTRA')");
        });
        r.responde(caixa::Yes).responde(caixa::Yes);
        f->OptNumRequerimento_Reimpressao->setChecked(true);
        f->MskNum_Requerimento->setText("000001032024");
        f->cmdImprimir_Click();
        EXPECT_TRUE(lapsou);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO3 WHERE Campo01 = 'DA OUTRA'").toInt(), 1);
        EXPECT_FALSE(QFile::exists(pdf));
        const QStringList t = r.textos();
        // The lost-reservation notice is compared by its beginning and end only, leaving the
        // middle free. It must come in addition to the closing "interrupted" box, so the clerk
        // learns why the run stopped and not just that it did.
        EXPECT_TRUE(std::any_of(t.cbegin(), t.cend(), [](const QString &x) {
            return x.startsWith(u8("A reserva deste registro")) && x.endsWith(u8("A impressão foi interrompida."));
        })) << t.join("|").toStdString();
        EXPECT_EQ(r.ultima().texto, "Processo interrompido...!") << t.join("|").toStdString();
    }
}

// ---- reprints ----

class ReimpressaoOSTeste : public ImpressaoOS {
protected:
    // The orders cover what a reprint has to tell apart: 201 has a time of day in its issue date,
    // 202 was not executed (state '4') and was issued a day earlier, 203 belongs to a request of
    // another type, 150 is of the year 2023, and 204 is in state '1', which no mode below
    // reprints.
    void SetUp() override
    {
        ImpressaoOS::SetUp();
        for (qint32 n : {1, 2, 3, 4})
            requerimento(n, 3, n == 2 ? 6 : 5);
        const QDateTime dia5(QDate(2024, 3, 5), QTime(10, 30)); // a stored time of day
        os(201, 2024, 1, "0", dia5);
        os(202, 2024, 1, "4", QDate(2024, 3, 4).startOfDay());
        os(203, 2024, 2, "0", QDate(2024, 3, 5).startOfDay());
        os(150, 2023, 3, "0", QDate(2024, 3, 5).startOfDay());
        os(204, 2024, 4, "1", QDate(2024, 3, 5).startOfDay());
    }
    void os(qint32 num, int ano, qint32 requerimento, const QString &situacao, const QDateTime &emissao,
            const QString &observacao = " ")
    {
        insere(req(), "OS",
               {{"num_requerimento", requerimento}, {"data_ref_requerimento", kRefImpOS}, {"num_os", num},
                {"ano_os", ano}, {"dv_os", 1}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO DE REDE"},
                {"data_os_emissao", emissao}, {"situacao", situacao}, {"observacao", observacao}});
    }
    // Reads the order rows of the print table in print order. Repeats are kept, so an order
    // printed twice, or a number shared by two requests, is visible in the list.
    QList<int> impressas()
    {
        QList<int> l;
        for (const db::Row &r : req().query("SELECT valor06 FROM TEMPORARIOREQ4 WHERE valor15 = 1 ORDER BY indice"))
            l << int(r.integer("valor06"));
        return l;
    }
};

TEST_F(ReimpressaoOSTeste, EachModeReprintsItsOrdersAndChangesNothingStored)
{
    insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 7}});
    insere(contas(), "Bairro", {{"cod_bairro", 1}, {"cod_localidade", 1}});
    insere(contas(), "logradouro", {{"cod_logradouro", 11}, {"cod_bairro", 1}});
    // Request 2 gets no street, so its order 203 has no municipality. In the case restricted to
    // the operator's own municipalities 203 drops out and only 201 remains.
    req().exec("UPDATE Requerimento SET end_servico = 11 WHERE num_requerimento <> 2");
    struct Caso {
        const char *nome;
        ModoReimpressaoOS modo;
        QDate data;
        int resposta; // to the not-executed question; 0: not asked
        bool restringe;
        QList<int> esperadas;
    };
    using M = ModoReimpressaoOS;
    // For the range 150 to 204, order 150 is left out because the range belongs to the processing
    // month's year, 2024, and 204 because of its state; 202 depends on the answer. By reference
    // and by date 150 does come in, as these modes do not look at the order's year, and 202 is
    // left out without a question.
    const Caso casos[] = {
        {"request, yes", M::Requerimento, {}, caixa::Yes, false, {201, 202}},
        {"request, no", M::Requerimento, {}, caixa::No, false, {201}},
        {"range, yes", M::Intervalo, {}, caixa::Yes, false, {201, 202, 203}},
        {"range, no", M::Intervalo, {}, caixa::No, false, {201, 203}},
        {"range, own municipalities", M::Intervalo, {}, caixa::No, true, {201}},
        {"reference", M::Referencia, {}, 0, false, {150, 201, 203}},
        {"date over the whole day", M::Data, QDate(2024, 3, 5), 0, false, {150, 201, 203}},
        {"date, nothing issued", M::Data, QDate(2024, 3, 6), 0, false, {}},
        {"invalid date", M::Data, QDate(), 0, false, {}},
    };
    for (const Caso &c : casos) {
        req().exec("DELETE FROM TEMPORARIOREQ4"); // an empty selection leaves the table as it was
        ExecucaoOS e = execucao();
        e.restringeMunicipio = c.restringe;
        e.municipiosOperador = "7";
        ReimpressaoOS r;
        r.modo = c.modo;
        r.numRequerimento = 1;
        r.dataRef = kRefImpOS;
        r.data = c.data;
        r.osInicial = 150;
        r.osFinal = 204;
        int perguntas = 0;
        // The comma counts the question before answering it, so the test can check that it was
        // asked once, even for a range, or not at all in the modes that never ask.
        r.perguntaIndeferida = [&] { return ++perguntas, c.resposta == caixa::Yes; };
        EXPECT_EQ(OS_Reimpressao(req(), e, r), ResultadoReimpressaoOS::Feito) << c.nome;
        ASSERT_FALSE(e.ctx.vInterrompido) << c.nome << e.ctx.falha.toStdString();
        QList<int> vistas = impressas();
        std::sort(vistas.begin(), vistas.end());
        EXPECT_EQ(vistas, c.esperadas) << c.nome;
        EXPECT_EQ(perguntas, c.resposta ? 1 : 0) << c.nome;
        EXPECT_EQ(e.ctx.vHaImpressao, !c.esperadas.isEmpty()) << c.nome;
        EXPECT_EQ(e.vCampo04, u8("REIMPRESSÃO")) << c.nome;
    }
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS"), 5);
    EXPECT_EQ(situacao(1), 3);
    EXPECT_EQ(contador(), 100);
}

// PrimeiraVia tells the caller that there is nothing to reprint and that the request should go
// through the first issue. It is returned for a request without orders and for one in state 96,
// even though the latter has order 203; no print row may be left behind, or it would be printed
// beside the new order.
TEST_F(ReimpressaoOSTeste, ARequestWithNothingToReprintOrInState96GoesToTheFirstIssue)
{
    requerimento(9, 2);
    ExecucaoOS e = execucao();
    ReimpressaoOS r;
    r.numRequerimento = 9;
    r.dataRef = kRefImpOS;
    EXPECT_EQ(OS_Reimpressao(req(), e, r), ResultadoReimpressaoOS::PrimeiraVia);

    // An approved inspection: nothing of the reprint is left.
    req().exec("UPDATE Requerimento SET situacao = 96 WHERE num_requerimento = 2");
    r.numRequerimento = 2;
    e = execucao();
    EXPECT_EQ(OS_Reimpressao(req(), e, r), ResultadoReimpressaoOS::PrimeiraVia);
    EXPECT_FALSE(e.ctx.vHaImpressao);
    EXPECT_TRUE(impressas().isEmpty());

    // Its only order not executed and No to the question: nothing, no first issue.
    req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 203");
    e = execucao();
    r.perguntaIndeferida = [] { return false; };
    EXPECT_EQ(OS_Reimpressao(req(), e, r), ResultadoReimpressaoOS::Feito);
    EXPECT_FALSE(e.ctx.vHaImpressao);

    // A range without a closing month says so instead of failing.
    e = execucao();
    e.ctx.vRefAtual.clear();
    r.modo = ModoReimpressaoOS::Intervalo;
    r.osInicial = 1;
    r.osFinal = 999;
    EXPECT_EQ(OS_Reimpressao(req(), e, r), ResultadoReimpressaoOS::Feito);
    EXPECT_FALSE(e.ctx.vInterrompido);
    ASSERT_EQ(e.ctx.avisos.size(), 1);
    EXPECT_EQ(e.ctx.avisos.front().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique..!")));
}

TEST_F(ReimpressaoOSTeste, ARemoteTypeIsQueuedAndItsOrderNotPrintedWhenRemoteOrdersAreNot)
{
    tipo(7, "VISTORIA CAB", 90);
    req().exec("UPDATE Requerimento SET tipo_requerimento = 7 WHERE num_requerimento = 1");
    QList<qint32> fila;
    // The installed function receives the requests instead of the real queue, and returning true
    // reports that they were queued. Request 1 arrives twice because the reprint goes through its
    // two orders, 201 and 202. Nothing is left to print, so DeveImprimirOS must say no, although
    // orders were found.
    InstalaFilaReqRemoto([&](db::Connection &, qint32 num, const QString &) {
        fila << num;
        return true;
    });
    ExecucaoOS e = execucao();
    e.ctx.vUsaReqRemoto = true;
    ReimpressaoOS r;
    r.numRequerimento = 1;
    r.dataRef = kRefImpOS;
    r.perguntaIndeferida = [] { return true; };
    OS_Reimpressao(req(), e, r);
    InstalaFilaReqRemoto({});
    EXPECT_EQ(fila, (QList<qint32>{1, 1}));
    EXPECT_TRUE(e.ctx.vReqRemotoNaFila);
    EXPECT_TRUE(impressas().isEmpty());
    EXPECT_FALSE(DeveImprimirOS(e));
}

// The supervisor prints a waiting order while the first issue takes the
// waiting list: the order leaves the list before a print line is written,
// so it is printed by the first to take it off the list, and again only by
// the supervisor's own choice (SQLite: the supervisor waited for the run).
TEST_F(ReimpressaoOSTeste, AWaitingOrderPrintedElsewhereMeanwhileIsNotPrintedAgainByTheRun)
{
    tipo(20, "OS A REVELIA", 1, {{"emite_os", "O"}});
    requerimento(30, 3, 20);
    os(300, 2024, 30, "0", hojeMais(-1), "IMPRIMIR");
    SegundaEstacao b(params);
    // como runs the call as the second station, so the supervisor's print table is made under that
    // station's state and the two sides never write to the same one.
    const QString tabelaB = b.como([] { return Trata_TabelaTemp(false, true, "SUPERVISAOOS"); });
    const supervisao::ImpressaoSupervisao pedido{tabelaB, "N", "1", [] { return false; }, [] { return true; }};
    TabelaImpressaoOS t;
    bool impressaB = false;
    ExecucaoOS e = execucao();
    // The run is stopped as it takes the mark off the waiting order. On PostgreSQL the supervisor
    // gets past it and prints the order, so the run then finds the mark gone and prints nothing.
    // On SQLite the supervisor has to wait; the run prints 300 first and the supervisor's copy is
    // a second, chosen one.
    const Intercalado r = intercala(
        b, "SET observacao = '' WHERE num_os", [&] { OS_Impressao(req(), e); },
        [&] { impressaB = supervisao::PreparaImpressaoSupervisao(req(), t, pedido, false, 300, 2024, 30, kRefImpOS); });
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_TRUE(impressaB);
    EXPECT_EQ(impressas(), usaPostgres() ? QList<int>{} : QList<int>{300});
    EXPECT_EQ(e.ctx.vHaImpressao, !usaPostgres());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE observacao = 'IMPRIMIR'"), 0);
}

// Number 300 issued to requests 3 and 4, both waiting to be printed: the
// supervisor's print of request 4's order prints that order alone and
// leaves the other one waiting.
TEST_F(ReimpressaoOSTeste, AnOrderNumberIssuedTwiceIsPrintedAndUnmarkedOnlyForItsRequest)
{
    tiraChaveOS(req());
    tipo(20, "OS A REVELIA", 1, {{"emite_os", "O"}});
    req().exec("UPDATE Requerimento SET tipo_requerimento = 20 WHERE num_requerimento IN (3, 4)");
    os(300, 2024, 3, "0", hojeMais(-1), "IMPRIMIR");
    os(300, 2024, 4, "0", hojeMais(-1), "IMPRIMIR");
    const QString tabela = Trata_TabelaTemp(false, true, "SUPERVISAOOS");
    const supervisao::ImpressaoSupervisao pedido{tabela, "N", "1", [] { return false; }, [] { return true; }};
    TabelaImpressaoOS t;
    // The request and its month are passed along with number and year, since the number alone
    // would match both orders. One print row is expected, and the mark must stay on request 3's
    // order so that a later run still prints it.
    ASSERT_TRUE(supervisao::PreparaImpressaoSupervisao(req(), t, pedido, false, 300, 2024, 4, kRefImpOS));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM " + tabela + " WHERE valor15 = 1"), 1);
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 300 AND num_requerimento = 3").toString(), "IMPRIMIR");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 300 AND num_requerimento = 4").toString(), "");
}

// Number 300 issued to requests 3 and 4, both waiting to be printed: the
// print run prints each request's order and takes each one's mark.
TEST_F(ReimpressaoOSTeste, BothWaitingOrdersOfANumberIssuedTwiceArePrintedByTheRun)
{
    tiraChaveOS(req());
    tipo(20, "OS A REVELIA", 1, {{"emite_os", "O"}});
    req().exec("UPDATE Requerimento SET tipo_requerimento = 20 WHERE num_requerimento IN (3, 4)");
    os(300, 2024, 3, "0", hojeMais(-1), "IMPRIMIR");
    os(300, 2024, 4, "0", hojeMais(-1), "IMPRIMIR");
    ExecucaoOS e = execucao();
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    // The number appears twice because each request's order has a print row of its own. The marks
    // must go one by one as well: clearing by number after the first order would make the second
    // look as if it had been printed already.
    EXPECT_EQ(impressas(), (QList<int>{300, 300}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE observacao = 'IMPRIMIR'"), 0);
}

TEST_F(ReimpressaoOSTeste, WaitingOrdersWithoutRequestJoinTheFirstIssueAndLoseTheirMarkOnlyOnCommit)
{
    tipo(20, "OS A REVELIA", 1, {{"emite_os", "O"}});
    tipo(21, "OUTRA A REVELIA", 2, {{"emite_os", "O"}});
    requerimento(30, 3, 20);
    requerimento(31, 3, 21);
    requerimento(32, 2); // a request the first issue takes
    os(300, 2024, 30, "0", hojeMais(-1), "IMPRIMIR");
    os(301, 2024, 31, "0", hojeMais(-1), "IMPRIMIR");
    auto marcadas = [&] { return linhas("SELECT COUNT(*) FROM OS WHERE observacao = 'IMPRIMIR'"); };

    // Rolled back with the caller's transaction: the marks stay.
    {
        // The transaction ends without a commit, so everything the run did is undone with it.
        // Inside the block the marks are already gone; afterwards both are back, so a print that
        // was never confirmed does not lose its waiting orders.
        db::Transaction t(req());
        ExecucaoOS e = execucao();
        OS_Impressao(req(), e);
        EXPECT_EQ(marcadas(), 0);
    }
    EXPECT_EQ(marcadas(), 2);

    // The type list leaves group 2's order waiting; the other follows the first issue's rows.
    ExecucaoOS e = execucao();
    // Group 1 holds type 20, whose order 300 is waiting, and type 5, the type of request 32. Type
    // 21 is in group 2, so order 301 keeps its mark. The newly issued order is printed before the
    // waiting one, and neither carries the reprint label.
    e.ctx.filtro.grupos = {1};
    OS_Impressao(req(), e);
    ASSERT_FALSE(e.ctx.vInterrompido) << e.ctx.falha.toStdString();
    EXPECT_EQ(impressas(), (QList<int>{e.vOSEmitidaInicial, 300}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE num_os = 301 AND observacao = 'IMPRIMIR'"), 1);
    EXPECT_EQ(e.vCampo04, "");

    // A second run does not print it again.
    e = execucao();
    e.ctx.filtro.grupos = {1};
    OS_Impressao(req(), e);
    // The table held two order rows from the run before, so an empty result also shows that a
    // first issue clears its print table and does not add to what was there.
    EXPECT_TRUE(impressas().isEmpty());

    // No request to issue: the waiting order still comes.
    e = execucao();
    OS_Impressao(req(), e);
    // selecionados counts requests only, so it is 0 here although an order is to be printed.
    // DeveImprimirOS must not rest on that count, or waiting orders would be printed only on days
    // with new requests.
    EXPECT_EQ(e.selecionados, 0);
    EXPECT_EQ(impressas(), QList<int>{301});
    EXPECT_TRUE(DeveImprimirOS(e));
}

// The order was issued at 16:45 and the clerk gives only the day, so the date has to cover the
// whole day. A reprint has no opening question, and the single answer goes to the destination box.
// The row is looked for in the window's own table, where the reprint label sits in campo04.
TEST_F(JanelaImpressaoOS, ADateReprintFromTheWindowPrintsMarkedRowsAndAudits)
{
    requerimento(1, 3);
    insere(req(), "OS",
           {{"num_requerimento", 1}, {"data_ref_requerimento", kRefImpOS}, {"num_os", 77}, {"ano_os", 2024},
            {"dv_os", 1}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO DE REDE"},
            {"data_os_emissao", QDateTime(QDate(2024, 3, 5), QTime(16, 45))}, {"situacao", "0"}});
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    f->OptData_Reimpressao->setChecked(true);
    f->MskData_Reimpressao->setText("05/03/2024");
    r.responde(caixa::Yes); // straight to the printer
    f->cmdImprimir_Click();
    EXPECT_EQ(r.ultima().texto, u8("Término da impressão."));
    EXPECT_EQ(auditorias(u8("REIMPRESSÃO POR DATA DE IMPRESSÃO: 05/03/2024")), 1);
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Nº 000077-"))) << texto.toStdString();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + f->vNomeTabelaTemp + " WHERE valor15 = 1 AND campo04 = ?",
                           {u8("REIMPRESSÃO")})
                  .toInt(),
              1);
}

// The clerk types digits only: typing in a box chooses its mode, the box
// places the digits in its layout, and the run reprints (or issues) the
// orders they mean.
TEST_F(JanelaImpressaoOS, DigitsTypedIntoEachBoxRunItsModeOnTheMeantOrders)
{
    requerimento(1, 3);
    insere(req(), "OS",
           {{"num_requerimento", 1}, {"data_ref_requerimento", kRefImpOS}, {"num_os", 77}, {"ano_os", 2024},
            {"dv_os", 1}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO DE REDE"},
            {"data_os_emissao", QDateTime(QDate(2024, 3, 5), QTime(16, 45))}, {"situacao", "0"}});
    // The second request is due in two days, so an ordinary first issue would pass over it and
    // only the mode for scheduled orders can give it number 101. The day is worked out from today,
    // which keeps the case valid whenever the test runs.
    const QDate agenda = QDate::currentDate().addDays(2);
    requerimento(2, 2, 5, agenda.startOfDay());
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    struct Caso {
        QLineEdit *caixa;
        QRadioButton *opcao;
        QString digitos, mostrado, auditoria, impressa;
    };
    const QString diaAgenda = agenda.toString("dd/MM/yyyy");
    // The request box fills its mask from the left, so 1032024 shows as 103202.4_____; the last
    // six digits are nevertheless read as 03/2024 and the rest as request 1, as the audit text
    // 000001.032024 confirms. The order box likewise takes 77____ as 000077.
    const Caso casos[] = {
        {f->MskNum_Requerimento, f->OptNumRequerimento_Reimpressao, "1032024", "103202.4_____",
         u8("REIMPRESSÃO/IMPRESSÃO POR REQ.: 000001.032024"), u8("Nº 000077-")},
        {f->MskData_ref_Reimpressao, f->OptData_ref_Reimpressao, "032024", "03/2024",
         u8("REIMPRESSÃO POR DATA REF.: 03/2024"), u8("Nº 000077-")},
        {f->MskData_Reimpressao, f->OptData_Reimpressao, "05032024", "05/03/2024",
         u8("REIMPRESSÃO POR DATA DE IMPRESSÃO: 05/03/2024"), u8("Nº 000077-")},
        {f->MskOS_Inicial, f->OptNumOS_Reimpressao, "77", "77____", u8("REIMPRESSÃO POR NUM. O.S.: 000077 A 000077"),
         u8("Nº 000077-")},
        {f->MskDataAgendamentoOS, f->OptImpressaoOSAgendada, agenda.toString("ddMMyyyy"), diaAgenda,
         u8("IMPRESSÃO OS AGENDADA.: ") + diaAgenda, u8("Nº 000101-")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caixa->objectName().toStdString());
        // Goes back to the first-issue mode before each case, so it must be the typing that
        // selects the mode expected below. setChecked raises no click, which is why the click
        // handler is called as well.
        f->OptImpressao->setChecked(true);
        f->OptImpressao_Click();
        // An input mask places digits from the cursor onwards, and the cursor may stand elsewhere
        // after the previous case, so it is moved to the start as if the clerk had just entered
        // the box.
        c.caixa->setCursorPosition(0);
        QTest::keyClicks(c.caixa, c.digitos);
        if (c.caixa == f->MskOS_Inicial) {
            f->MskOS_Final->setCursorPosition(0);
            QTest::keyClicks(f->MskOS_Final, "77");
        }
        EXPECT_TRUE(c.opcao->isChecked());
        EXPECT_EQ(c.caixa->displayText(), c.mostrado);
        r.limpa();
        r.responde(caixa::Yes); // straight to the printer
        f->cmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão.")) << r.textos().join("|").toStdString();
        EXPECT_EQ(auditorias(c.auditoria), 1);
        const QString texto = f->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains(c.impressa)) << texto.toStdString();
    }
    EXPECT_EQ(situacao(2), 3);
}

// ---- automatic mode ----

class AutomaticoImpressaoOS : public JanelaImpressaoOS {
protected:
    // The option is stored before any window opens, because the window decides while loading
    // whether to show the automatic mode; with "N" its button is hidden.
    void SetUp() override
    {
        JanelaImpressaoOS::SetUp();
        contas().exec("UPDATE Controle SET OpcAuto_OS = 'S'");
    }
    // The closing copy of February 2024 (the month before 202403).
    void criaCopiaFechamento()
    {
        const db::Params &p = req().params();
        // Only the copy's existence is needed here, so an empty file does for SQLite and an empty
        // schema for PostgreSQL. Its name has the month before the year, 022024.
        if (p.backend == db::Backend::SQLite) {
            QFile arq(p.sqliteFile("req022024"));
            ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        } else {
            req().exec("CREATE SCHEMA " + p.pgSchema("req022024"));
        }
    }
    void TearDown() override
    {
        // The copy lies outside the tables a test fills, so it is removed here, while the base
        // fixture's connection is still open. Both forms accept that it may not exist, for a test
        // that never made it.
        const db::Params &p = req().params();
        if (p.backend == db::Backend::SQLite)
            QFile::remove(p.sqliteFile("req022024"));
        else
            req().exec("DROP SCHEMA IF EXISTS " + p.pgSchema("req022024"));
        JanelaImpressaoOS::TearDown();
    }
};

TEST(BancoFechamentoOS, IsTheCopyOfTheMonthBeforeTheProcessingMonth)
{
    // The name is req, month and year of the month before the processing one: 202403 gives
    // req022024, and 202401 goes back to December of the year before, req122023. Without a
    // processing month there is no name.
    EXPECT_EQ(FrmOS_Impressao::BancoFechamentoOS("202403"), "req022024");
    EXPECT_EQ(FrmOS_Impressao::BancoFechamentoOS("202401"), "req122023");
    EXPECT_EQ(FrmOS_Impressao::BancoFechamentoOS(""), "");
}

// Starting the mode switches to the first issue and locks the controls; stopping it has to bring
// back the option chosen before. The reprint by date is therefore selected first, to differ from
// the one the mode sets.
TEST_F(AutomaticoImpressaoOS, RunsOnTicksOneFourAndSevenAuditsEachAndStopsAsItWas)
{
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    f->OptData_Reimpressao->setChecked(true);
    // Without the closing copy the mode does not start, and says which copy.
    r.responde(caixa::OK);
    f->CmdModoAutomatico_Click();
    EXPECT_TRUE(r.ultima().texto.contains("REQ022024")) << r.ultima().texto.toStdString();
    EXPECT_FALSE(f->PnlModoAutomatico->isVisible() || f->Timer1->isActive());

    criaCopiaFechamento();
    r.limpa();
    r.responde(caixa::OK);
    f->CmdModoAutomatico_Click();
    ASSERT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 60000);
    EXPECT_TRUE(f->OptImpressao->isChecked());
    EXPECT_FALSE(f->CmdImprimir->isEnabled() || f->LstTipo->isEnabled() || f->cmdfinalizar->isEnabled());

    QList<int> rodadas;
    // The handler is called directly instead of waiting for the timer. The mode prints on the
    // first tick and on every third one after it, which at 60000 ms a tick means every three
    // minutes. One request is added per tick, so tick 4 issues requests 2 to 4 and tick 7 issues 5
    // to 7, ending at 107.
    for (int tick = 1; tick <= 7; ++tick) {
        requerimento(tick, 2);
        const int antes = auditorias(u8("PROCESSO AUTOMÁTICO, IMPRESSÃO"));
        f->Timer1_Timer();
        if (auditorias(u8("PROCESSO AUTOMÁTICO, IMPRESSÃO")) > antes)
            rodadas << tick;
    }
    EXPECT_EQ(rodadas, (QList<int>{1, 4, 7}));
    EXPECT_EQ(numerosOS(7), QList<int>{107}) << "every waiting request issued, with no question";
    // The one box is the confirmation on starting. No run in between may open another, since
    // nobody is there to answer it and the timer's work would stand still behind it.
    EXPECT_EQ(r.quantas(), 1) << r.textos().join(" / ").toStdString();
    EXPECT_EQ(f->PnlMensagem->text(), u8("Aguardando...."));

    f->CmdParar_Click();
    EXPECT_FALSE(f->Timer1->isActive() || f->PnlModoAutomatico->isVisible());
    EXPECT_TRUE(f->OptData_Reimpressao->isChecked());
    EXPECT_TRUE(f->CmdImprimir->isEnabled() && f->LstTipo->isEnabled() && f->cmdfinalizar->isEnabled());
}

TEST_F(AutomaticoImpressaoOS, IsNotOfferedUnderTheReleaseAndAnInterruptedRunStopsIt)
{
    criaCopiaFechamento();
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "LiberaOSPrimeiraVia", 1, "SIM");
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    EXPECT_FALSE(f->CmdModoAutomatico->isEnabled());
    // The button is disabled, and the handler is called all the same: it must refuse on its own,
    // without a message, so that no other path to it can start the mode while the first issue
    // waits for a release.
    f->CmdModoAutomatico_Click();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_FALSE(f->Timer1->isActive());
    f->close();
    delete f.data();

    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "LiberaOSPrimeiraVia", 1, u8("NÃO"));
    ASSERT_TRUE(abre());
    r.responde(caixa::OK);
    f->CmdModoAutomatico_Click();
    ASSERT_TRUE(f->Timer1->isActive());
    // Another holder of Temporario3: the run is refused and the mode stops.
    db::Reserva outra(contas());
    ASSERT_TRUE(outra.segura("CTRL_TEMPORARIO3", "BloqReg = 1"));
    requerimento(1, 2);
    r.limpa();
    // Cancel answers the retry box about the held TEMPORARIO3. The interrupted run must also stop
    // the timer and give the controls back, or each later run would raise the same box again.
    r.responde(caixa::Cancel);
    f->Timer1_Timer();
    EXPECT_EQ(r.ultima().texto, "Processo interrompido...!");
    EXPECT_FALSE(f->Timer1->isActive() || f->PnlModoAutomatico->isVisible());
    EXPECT_TRUE(f->OptImpressao->isEnabled());
    EXPECT_EQ(situacao(1), 2);
}

// ---- orders sent to the remote system ----

// The remote system as the settings say, with the queue and export the
// start-up installs: a remote type's order is queued and sent after the run,
// and printed only when remote orders are printed.
TEST_F(JanelaImpressaoOS, RemoteOrdersFollowTheSettingsAndAreSentAfterTheRun)
{
    struct Caso {
        const char *usa, *imprime;
        bool exportacao, botao, naFila, impressa;
    };
    // The first three columns are the settings, the others what is expected. With remote orders in
    // use and an export installed, the button shows and the request is queued; the order is
    // printed only if the second setting is S. Without an export the settings count for nothing
    // and the order is printed here, so it is not lost.
    const Caso casos[] = {
        {"N", "N", true, false, false, true},
        {"S", "N", true, true, true, false},
        {"S", "S", true, true, true, true},
        {"S", "N", false, false, false, true}, // no export: nobody would send it
    };
    tipo(7, "VISTORIA CAB", 90);
    InstalaFilaReqRemoto(reqremoto::InsereFilaReqRemoto);
    qint32 num = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.usa) + c.imprime + (c.exportacao ? "+export" : ""));
        requerimento(++num, 2, 7);
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 1, c.usa);
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 8, c.imprime);
        QList<int> envios;
        // The export has to be in place before the window opens, because the window decides on its
        // button while loading. The handler records the mode it is called with: one call with 0 is
        // expected after a run that queued something, and none after one that did not.
        if (c.exportacao)
            reqremoto::InstalaEnvioReqRemoto([&](int modo) {
                envios << modo;
                return true;
            });
        caixa::Roteiro r;
        ASSERT_TRUE(abre());
        EXPECT_EQ(!f->cmdReqRemoto->isHidden(), c.botao);
        r.responde(caixa::Yes).responde(caixa::Yes);
        f->cmdImprimir_Click();
        reqremoto::InstalaEnvioReqRemoto({});
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM OS WHERE num_requerimento = " + QString::number(num)), 1);
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = '0' AND Num_requerimento = " +
                         QString::number(num)),
                  c.naFila ? 1 : 0);
        EXPECT_EQ(envios, c.naFila ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(linhas(u8("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = 'L' AND Memo01 LIKE "
                            "'%Disparado impressão de requerimentos remotos.'")),
                  c.naFila ? 1 : 0);
        // The four cases issue 101 to 104, so the start "0001" is common to all of them. Each case
        // opens a new window with a report of its own, so text printed in an earlier case cannot
        // satisfy this check.
        EXPECT_EQ(f->RptPrint.ultimoDocumento().texto().contains(u8("Nº 0001")), c.impressa)
            << r.textos().join(" / ").toStdString();
        f->close();
        delete f.data();
        req().exec("DELETE FROM TempReqRemoto");
    }
    InstalaFilaReqRemoto({});
}

// With the start-up's real queue and export: the run queues the remote
// type's request and the export writes its order into the remote database.
TEST_F(JanelaImpressaoOS, ARunQueuesTheRemoteRequestAndTheExportSendsIt)
{
    schema::criaBancoAvulso(params, schema::Banco::Remoto, "REMOTO");
    // The settings of screen CONTROLE from 1 to 8, stored in this order by the loop below. The
    // first and last are the two switches from the test above, use and printing of remote orders;
    // those between say how to reach the remote database, with values that depend on the server in
    // use.
    const QStringList remotos{"S", usaPostgres() ? params.pgHost : QString(), "REMOTO",
                              usaPostgres() ? params.pgUser : QString("clerk"),
                              usaPostgres() ? params.pgPassword : QString("segredo"), QString(), "False", "N"};
    for (int i = 0; i < remotos.size(); ++i)
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", i + 1, remotos[i]);
    web::Registra();
    tipo(7, "VISTORIA CAB", 90);
    requerimento(1, 2, 7);
    {
        caixa::Roteiro r;
        ASSERT_TRUE(abre());
        r.responde(caixa::Yes).responde(caixa::Yes);
        f->cmdImprimir_Click();
        EXPECT_TRUE(r.textos().contains(u8("001 Requerimento(s) Remoto(s) enviado(s)."))) << r.textos().join(" / ").toStdString();
        f->close();
        delete f.data();
    }
    // Registration put the real export and queue in place for the whole program. Both are removed
    // again so that windows in later tests find none and print their remote types as usual.
    reqremoto::InstalaEnvioReqRemoto({});
    InstalaFilaReqRemoto({});
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = 'E' AND Num_requerimento = 1"), 1);
    auto remoto = outraConexao("REMOTO", {});
    const db::Rows os = remoto->query("SELECT Cod_requerimento, Cod_os, Servico FROM ORDEM_SERVICO");
    ASSERT_EQ(os.size(), 1);
    // The remote code begins with the request in six digits and then its month: request 1 of March
    // gives 00000103. Only this much is compared, along with the service, which must be the
    // request type 7 and have its own row in SERVICO.
    EXPECT_EQ(os.front().text("Cod_requerimento").left(8), "00000103");
    EXPECT_EQ(os.front().integer("Servico"), 7);
    EXPECT_EQ(remoto->scalar("SELECT COUNT(*) FROM SERVICO WHERE SERVICO = 7").toInt(), 1);
}

TEST_F(JanelaImpressaoOS, TheRemoteListShowsEachSentRequestsFirstOrderAndWhenItWasSent)
{
    auto fila = [&](qint32 num, const QString &ref, const QString &sit, const QString &memo = {}) {
        insere(req(), "TempReqRemoto", {{"Num_requerimento", num}, {"data_ref", ref}, {"situacao", sit}, {"Memo01", memo}});
    };
    auto os = [&](qint32 req_, qint32 num, int ano, int dv) {
        insere(req(), "OS",
               {{"num_requerimento", req_}, {"data_ref_requerimento", kRefImpOS}, {"num_os", num}, {"ano_os", ano},
                {"dv_os", dv}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO"}, {"situacao", "0"}});
    };
    // The cases differ in what was stored: request 1 has an order and a log with the time, 2 has
    // no order, 3 has two orders and no log, and 4 is queued but not sent. The log sits under an L
    // reference in place of the month, and the date and time are read from the start of its memo.
    fila(1, kRefImpOS, "E");
    fila(1, "L00001", "L", "05/03/2024 14:20:31 - Requerimento ENVIADO ao sistema remoto");
    fila(2, kRefImpOS, "E"); // no order: no line
    fila(3, kRefImpOS, "E"); // two orders, no log
    fila(4, kRefImpOS, "0"); // not sent
    os(1, 55, 2024, 7);
    os(3, 61, 2024, 2);
    os(3, 12, 2024, 9);
    os(4, 70, 2024, 1);
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    r.responde(caixa::No); // to the preview
    f->cmdReqRemoto_Click();
    EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       u8("Operação concluída.")}));
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("OS enviadas para requerimento remoto")) << texto.toStdString();
    // The order is written as number, year and check digit run together: 55, 2024 and 7 give
    // 552024-7. For request 3 the lowest number counts, 12, although 61 was stored first. Without
    // a log its line keeps the sentence with the date and time left blank.
    EXPECT_TRUE(texto.contains("552024-7")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("OS enviada para requerimento remoto em 05/03/2024 as 14:20:31"));
    EXPECT_TRUE(texto.contains("122024-9 | OS enviada para requerimento remoto em  as\n")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("612024-2") || texto.contains("702024-1"));
    // The list borrows the window's print table and must leave it empty, so that its lines do not
    // end up in the next print of orders.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM " + f->vNomeTabelaTemp), 0);

    // Cancel prints nothing and still says the operation is over.
    r.limpa();
    r.responde(caixa::Cancel);
    f->cmdReqRemoto_Click();
    EXPECT_EQ(r.ultima().texto, u8("Operação concluída."));
    EXPECT_EQ(r.quantas(), 2);
}

TEST_F(JanelaImpressaoOS, ARequestToIssueWithoutAClosingMonthSaysSoAndAReprintInsideACallersTransactionIsASavepoint)
{
    requerimento(1, 2);
    contas().exec("UPDATE Controle SET Data_ult_fech_Requerimento = ''");
    caixa::Roteiro r;
    ASSERT_TRUE(abre());
    r.responde(caixa::OK); // the load's notice
    // Request 1 has no order yet, so this mode passes from the reprint to the first issue, which
    // needs the processing month and refuses. Once an order exists, further down, the same entry
    // is a plain reprint and goes through without that month.
    f->OptNumRequerimento_Reimpressao->setChecked(true);
    f->MskNum_Requerimento->setText("000001032024");
    r.limpa();
    f->cmdImprimir_Click();
    EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique..!")));
    EXPECT_TRUE(numerosOS(1).isEmpty());

    // The closing window's transaction outlives the reprint it drives.
    insere(req(), "OS",
           {{"num_requerimento", 1}, {"data_ref_requerimento", kRefImpOS}, {"num_os", 88}, {"ano_os", 2024},
            {"dv_os", 1}, {"tipo", 0}, {"Cod_ligacao", 0}, {"natureza", "CONSERTO DE REDE"},
            {"data_os_emissao", hojeMais(-1)}, {"situacao", "0"}});
    {
        // The print's own question inside a caller's transaction is what this tests.
        rqtest::CaixaEmTransacaoPermitida permitida("a reprint driven inside a caller's transaction");
        // The caller's change is made before the reprint and committed after it. Had the reprint
        // committed or rolled back the whole transaction rather than its own savepoint, either the
        // commit here or the stored text checked below would give it away.
        db::Transaction t(req());
        req().exec("UPDATE Requerimento SET observacaoReq = 'DO FECHAMENTO' WHERE num_requerimento = 1");
        f->ChamaLostMaskNumRequerimento();
        r.limpa();
        r.responde(caixa::Yes);
        f->cmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão."));
        t.commit();
    }
    EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 1").toString(),
              "DO FECHAMENTO");
}
