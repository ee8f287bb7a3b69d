/*
 * Runs the transfer engine MotorTransf on seeded tables and checks what it leaves behind for
 * connection requests: customer rows, readings, movements, charges, trace rows and copied files. A
 * typical test seeds the control row with controleL, builds requests with pedidoL and orders with
 * osL, then passes a list to roda. Requests, orders and the trace are read through req(),
 * connections and their bills through contas(). The connection counter starts at 100, so expected
 * codes such as 101 depend on that seed and on the order of requests in the list. Message boxes
 * are gathered by a caixa::Roteiro created before the run.
 */
#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "harness/textos.h"
#include "transfer/ligacao_dados.h"
#include "transfer/ligacao_nova.h"
#include "transfer/transf_cadastro.h"
#include "transfer/transferencia.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

// Year and month that form the second half of a request's key. The engine's messages and the
// attachment folders show it turned round, as 032024.
const QString kRefL = "202403";
// An empty reading slot of a customer row. A filled slot has the same 19 characters: nine digits
// of reading, two more digits, then the date as ddMMyyyy, so 15 read on 05/03/2024 is 000000015 00
// 05032024 without the blanks.
const QString kZerosL(19, '0');

} // namespace

// Fixture whose defaults describe one ordinary new connection, so a test states just the fields
// that matter to it. The helpers must keep agreeing with each other: the type descriptions in
// controleL are the natures given to osL, and both pedidoL and listaL use kRefL as the month.
class LigacaoTransf : public RegrasTeste {
protected:
    // The base fixture is set up first because the statements below need its databases and its
    // estado().
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
        // With the counter at 100 the next connection drawn is 101, which the tests name
        // literally. Changing this number breaks their expectations.
        contas().exec("UPDATE UltNum_ligacao SET num_ligacao = 100 WHERE indice = 1");
        // The update touches nothing when the counter row is absent, so the row is inserted in
        // that case and both paths end with 100.
        if (contas().scalar("SELECT COUNT(*) FROM UltNum_ligacao", {}, 0).toInt() == 0)
            insere(contas(), "UltNum_ligacao", {{"indice", 1}, {"num_ligacao", 100}});
        // Request type 1 is the one pedidoL writes in tipo_requerimento, so this row has to exist
        // before a request is transferred.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 1}, {"tipo", 1}, {"emite_Conta", "N"}, {"emite_os", "N"},
                {"corte_relig", "N"}, {"Informa_Contas_e_Consumo", "T"}, {"cod_servicoCC", 0}});
    }
    // Accounts month 202403; connection types 1 water, 2 sewer, 3 both, 4 split.
    void controleL(const char *modo = "N", const char *rota = "1", int tabAdicional = 0, int lixo = 0)
    {
        // Inserts the row with cod_controle 1, so a test calls this once; tests that need a
        // different mode for each case update OS_divide_natureza afterwards instead of calling it
        // again.
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"}, {"LeituraComImpConta", 0},
                {"OS_divide_natureza", modo}, {"Tipo_Rota_Leit", rota}, {"UtilizaTabAdicional", tabAdicional},
                {"Tabela_lixo", lixo}});
        // The service codes 31 to 34 differ from one another and from the 77 that some tests give
        // to a budget service, so a charge shows which source its code came from. Type 4 alone is
        // flagged as a split.
        const struct {
            int cod;
            const char *tipo, *desc, *desm;
            int servico;
        } tipos[] = {{1, "A", "LIGACAO DE AGUA", "N", 31},
                     {2, "E", "LIGACAO DE ESGOTO", "N", 32},
                     {3, "2", "LIGACAO DE AGUA E ESGOTO", "N", 33},
                     {4, "A", "DESMEMBRAMENTO DE AGUA", "S", 34}};
        for (const auto &t : tipos)
            insere(req(), "Tipo_Ligacao",
                   {{"cod_tipo_ligacao", t.cod}, {"Tipo", t.tipo}, {"descricao", t.desc}, {"desmembramento", t.desm},
                    {"Situacao", "A"}, {"cod_servicoCC", t.servico}});
    }
    // A connection request with its connection types and order.
    void pedidoL(qint32 num, QList<int> tipos, const Campos &req0 = {}, const Campos &ped0 = {})
    {
        // Defaults of a request still to be transferred: state 4, no connection yet and nothing
        // sent to the accounts. The map code "A 010203104 0005" reads as zone A, route 01, sector
        // 02, block 03, sub-block 1, lot 04, a blank sub-lot and sequence 5.
        Campos c{{"num_requerimento", num},      {"data_ref_requerimento", kRefL}, {"tipo_requerimento", 1},
                 {"Situacao", 4},                {"Cod_ligacao", 0},              {"ArqGeradoContasConsumo", "N"},
                 {"dv_requerimento", 7},         {"observacaoReq", ""},           {"Tipo_Cobranca", 0},
                 {"data_requerimento", dia(1, 3, 2024)}, {"possui_ligacao", "N"}, {"mapa_cadastral", "A 010203104 0005"},
                 {"end_servico", 12},            {"end_num_servico", 45},         {"end_compl_servico", "CASA"},
                 {"telefone", "3333"},           {"email", ""},                   {"parcelas", 1}};
        // The overrides go in before the insert, so a test can replace a default such as Situacao
        // or add a column the defaults lack, such as Observacao.
        mistura(c, req0);
        insere(req(), "Requerimento", c);
        // Economias holds groups of six digits, three for the units and three for their type.
        // "001001000000002003" gives 1 domestic unit of type 1, no commercial ones and 2
        // industrial units of type 3. The blanks round ANA are there to show that the name is
        // trimmed.
        Campos p{{"Num_requerimento", num}, {"Data_ref_requerimento", kRefL}, {"Economias", "001001000000002003"},
                 {"nome_usuario", "  ANA  "}, {"nome_proprietario", "BIA"}, {"end_corr", 9}, {"end_num_corr", 7},
                 {"Tipo_Cobranca", 1}, {"Condominio", 0}, {"num_pedido", num}, {"ano_pedido", 2024},
                 {"vencimento", "10"}, {"Area_construida", "80"}, {"Reservatorio", "2"}, {"obs_conta", ""}};
        mistura(p, ped0);
        insere(req(), "Pedido_Ligacao", p);
        // One row goes in for each type, so a request with types 1 and 2 asks for water and sewer
        // separately, while type 3 asks for both in a single row.
        for (int t : tipos)
            insere(req(), "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefL}, {"cod_tipo_ligacao", t}});
    }
    // Overlays `mais` on `c`: a field already in the list gets the new value in place, another is
    // appended. Later entries of `mais` win over earlier ones of the same name.
    static void mistura(Campos &c, const Campos &mais)
    {
        for (const auto &m : mais) {
            // Names are compared without regard to case because the callers mix spellings; an
            // exact comparison could leave the same column twice in one insert.
            auto it = std::find_if(c.begin(), c.end(),
                                   [&](const auto &d) { return d.first.compare(m.first, Qt::CaseInsensitive) == 0; });
            if (it != c.end())
                it->second = m.second;
            else
                c.push_back(m);
        }
    }
    // Adds a work order to request `num`. `situacao` is its state and `natureza` the text compared
    // with the connection type's description when the control row is in mode "X".
    void osL(qint32 num, qint32 numOS, const char *situacao, const QString &natureza, const Campos &mais = {})
    {
        // The order ends on 05/03/2024, and that is the date the tests then expect as connection
        // date, meter date and date of the first reading.
        Campos c{{"num_os", numOS},   {"ano_os", 2024},     {"num_requerimento", num}, {"data_ref_requerimento", kRefL},
                 {"situacao", situacao}, {"natureza", natureza}, {"data_os_termino", dia(5, 3, 2024)}};
        mistura(c, mais);
        insere(req(), "OS", c);
    }
    // Input for a run over named requests, handled in the order given; several tests rely on that
    // order to decide which request draws the first code.
    static InicioTransf listaL(QList<qint32> nums)
    {
        InicioTransf in;
        in.vOrigemForm = 2;
        for (qint32 n : nums)
            in.vArrayRequerimento << QString("%1").arg(n, 6, 10, QChar('0')) + kRefL;
        // Taken after the loop, so that it equals the number of keys just added.
        in.vArrayIndice = qint16(in.vArrayRequerimento.size());
        return in;
    }
    // Input that picks requests by a query instead of a list. The query has no filter, so a test
    // must first mark the requests it wants left out as already sent.
    static InicioTransf telaL()
    {
        InicioTransf in;
        in.vOrigemForm = 0;
        in.vArrayIndice = 1;
        in.SQLString = "SELECT * FROM Requerimento ORDER BY num_requerimento";
        return in;
    }
    // Runs the engine once and returns the code it reports as created, which is the last one of
    // the run, with its check digit.
    QString roda(const InicioTransf &in)
    {
        MotorTransf m(in);
        m.InicioAtualizacao();
        // The first element of vArrayTemp is not a message and is dropped. The list is replaced at
        // each run, so problemas_ describes the latest one.
        problemas_ = m.vArrayTemp.mid(1);
        return m.vCod_LigacaoCriado;
    }
    // Reads one column of a request as trimmed text. The month is not part of the filter, so a
    // test must not reuse a request number. The column name goes straight into the SQL while the
    // number is bound.
    QString reqL(qint32 num, const QString &col)
    {
        return req().scalar("SELECT " + col + " FROM Requerimento WHERE num_requerimento = ?", {num}).toString().trimmed();
    }
    // Reads one column of a connection as text that can be compared with a literal: "-" when the
    // connection does not exist, "NULL" for a null, dd/MM/yyyy for a date and trimmed text for the
    // rest.
    QString usu(qint32 cod, const QString &col)
    {
        const db::Rows r = contas().query("SELECT " + col + " FROM usuario WHERE cod_ligacao = ?", {cod});
        if (r.isEmpty())
            return "-";
        // Null is told apart from an empty text, because the tests expect "NULL" for a date not
        // filled in and "" for a blank column.
        if (r.front().isNull(col))
            return "NULL";
        const QVariant v = r.front().value(col);
        // The length test keeps short values, such as codes and numbers, from being taken for a
        // date even if they could be read as one.
        if (r.front().dateTime(col).isValid() && v.toString().size() > 8)
            return r.front().dateTime(col).date().toString("dd/MM/yyyy");
        return v.toString().trimmed();
    }
    // Besides counts it reads single numbers, such as Tot_reg_hidro; without a row it gives 0, so
    // an expected 0 does not prove that a row exists.
    int conta(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b, 0).toInt(); }
    // The charge decision's request `n`: a line of its first order (n * 10 + 1),
    // and one without order.
    void linhasDecisaoL(qint32 n)
    {
        // The order number must follow the tests' own numbering, n * 10 + 1 for the first order:
        // for request 4 this line belongs to order 41. A mark in the audit table refers to it by
        // that number.
        insere(req(), "Orcamento", {{"num_requerimento", n}, {"data_ref_requerimento", kRefL}, {"num_os", n * 10 + 1},
                                    {"ano_os", 2024}, {"origem", 0}, {"cod_servico_e_outros", 5}, {"valor", "10"},
                                    {"valor_parcelado", "10"}, {"situacao", 2}});
        // Order 0 of year 0 stands for no order. A mark naming the first order does not cover this
        // line, so it can still be charged when the other is held back.
        insere(req(), "Orcamento", {{"num_requerimento", n}, {"data_ref_requerimento", kRefL}, {"num_os", 0},
                                    {"ano_os", 0}, {"origem", 1}, {"cod_servico_e_outros", 5}, {"valor", "4"},
                                    {"valor_parcelado", "4"}, {"situacao", 2}});
    }
    // Request `n` transferred alone, no box: whether its new connection was charged.
    bool cobradaL(qint32 n)
    {
        // Has to exist before the run, so that a box shown during it is counted and its text
        // appears in the failure message.
        caixa::Roteiro r;
        roda(listaL({n}));
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        const qint32 cod = reqL(n, "Cod_ligacao").toInt();
        // Guards the result below: had the transfer failed, the code would be 0, no charge would
        // be found, and the request would look like one rightly left uncharged.
        EXPECT_GT(cod, 100);
        return conta("SELECT COUNT(*) FROM leitura_e_outros WHERE cod_ligacao = ?", {cod}) > 0;
    }
    // Lists the movements of a connection as "type before>after", ordered by type so that the
    // result does not depend on insertion order. The states are not trimmed: a blank earlier state
    // shows as two spaces, as in "5  >2".
    QStringList movimentos(qint32 cod)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT tipo_mov, situacao_ant, situacao_atual FROM Movimento "
                                               "WHERE cod_ligacao = ? ORDER BY tipo_mov",
                                               {cod}))
            out << r.text("tipo_mov") + " " + r.text("situacao_ant") + ">" + r.text("situacao_atual");
        return out;
    }
    // Messages left in vArrayTemp by the latest roda; runs started directly on a MotorTransf do
    // not touch it.
    QStringList problemas_;
};

// A new connection takes its customer row from the request, its first
// reading, a route counter and the month's movements; the request gets the
// code and the map code with the first free sequence.
TEST_F(LigacaoTransf, ANewConnectionTakesItsCustomerRowFromTheRequest)
{
    controleL();
    // The counter stands at the place of request 1's map code, A/1/2/3, so its metered connection
    // must raise Tot_reg_hidro from 4 to 5.
    insere(contas(), "rota_leitura", {{"quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3},
                                      {"Tot_reg_hidro", 4}, {"Tot_reg_estim", 0}});
    // Connection 50 already holds sequence 5 at the place request 1 asks for, which forces that
    // request on to sequence 6.
    usuario(50, {{"quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3}, {"sub_quadra", "1"},
                 {"lote", 4}, {"sub_lote", " "}, {"sequencia", 5}});
    pedidoL(1, {3}, {{"Data_Nascimento", dia(2, 1, 1980)}});
    osL(1, 1, "3", "LIGACAO DE AGUA E ESGOTO", {{"num_hidrometro", "A123"}, {"leitura_hidrometro", 15}});
    // Request 2 lies in zone B, where there is no route row, and its order has no meter; it covers
    // the branches request 1 does not reach.
    pedidoL(2, {1}, {{"mapa_cadastral", "B 010203104 0001"}});
    osL(2, 2, "3", "LIGACAO DE AGUA");
    caixa::Roteiro r;
    const QString criado = roda(listaL({1, 2}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The engine reports the last code drawn, so after two new connections it is 102 and not 101.
    EXPECT_EQ(criado, "102-" + QString::number(Calcula_DVGuia(qint64(102))));
    EXPECT_EQ(estado().vCod_LigacaoCriado, criado);

    EXPECT_EQ(reqL(1, "Cod_ligacao"), "101");
    EXPECT_EQ(reqL(1, "mapa_cadastral"), "A 010203104 0006");
    EXPECT_EQ(reqL(1, "Situacao"), "5");
    // Pairs of customer column and expected text. The types show in servico, where type 3 gives 2,
    // and the order shows in leitura14, where reading 15 and its end date are packed into the 19
    // digits. Columns the request leaves blank are checked too, since some become "", some "0" and
    // dates NULL.
    const struct {
        const char *col;
        QString valor;
    } esperado[] = {
        {"dv_ligacao", QString::number(Calcula_DVGuia(qint64(101)))},
        {"quadrante_zona", "A"}, {"sub_quadrante_rota", "1"}, {"setor", "2"}, {"quadra", "3"}, {"sub_quadra", "1"},
        {"lote", "4"}, {"sequencia", "6"}, {"nome", "ANA"}, {"nome_proprietario", "BIA"}, {"end_imo", "12"},
        {"num_imo", "45"}, {"compl_imo", "CASA"}, {"end_corr", "9"}, {"num_corr", "7"},
        {"economia_dom", "1"}, {"tipo_dom", "1"}, {"economia_com", "0"}, {"tipo_com", "0"}, {"economia_ind", "2"},
        {"tipo_ind", "3"}, {"dt_ligacao", "05/03/2024"}, {"dt_ligacao_h", "05/03/2024"}, {"hidrometro", "A123"},
        {"servico", "2"}, {"tipo_cobranca", "1"}, {"cod_banco", "0"}, {"obs_conta", ""}, {"dt_corte", "NULL"},
        {"situacao", "A"}, {"sai_ordem_religacao", "S"}, {"leitura1", kZerosL}, {"leitura13", kZerosL},
        {"leitura14", "0000000150005032024"}, {"cons_medio", "0"}, {"reservatorio", "2"}, {"telefone", "3333"},
        {"email", ""}, {"Doc_CIC", ""}, {"Data_Nascimento", "02/01/1980"}, {"Data_Nascimento_prop", "NULL"},
        {"diametro_ligacao", ""}, {"diametro_hidr", u8("1/2´´")}, {"vencimento", "10"}, {"End_prop", "0"},
        {"Num_prop", "0"}, {"Envia_Conta_Por_Email", u8("NÃO")}};
    for (const auto &e : esperado)
        EXPECT_EQ(usu(101, e.col), e.valor) << e.col;
    EXPECT_EQ(conta("SELECT COUNT(*) FROM leituras WHERE cod_ligacao = 101 AND leitura = 15 AND leitura_orig = 15"), 1);
    EXPECT_EQ(conta("SELECT Tot_reg_hidro FROM rota_leitura"), 5);
    // Type 3 covers water and sewer and so leaves two movements, 5 and 7, both ending in service
    // 2. The water-only request below leaves just movement 7, ending in service 1.
    EXPECT_EQ(movimentos(101), (QStringList{"5  >2", "7  >2"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM hidrometro_movimentacao WHERE cod_ligacao = 101 AND cod_movimento = 0"), 1);

    // Without a meter: no reading, no meter record, no route row to count.
    EXPECT_EQ(usu(102, "hidrometro"), "");
    // The meter date stays null although the order has an end date: it is filled only along with a
    // meter.
    EXPECT_EQ(usu(102, "dt_ligacao_h"), "NULL");
    EXPECT_EQ(usu(102, "leitura14"), kZerosL);
    EXPECT_EQ(usu(102, "diametro_hidr"), "");
    EXPECT_EQ(movimentos(102), QStringList{"7  >1"});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM leituras WHERE cod_ligacao = 102"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM hidrometro_movimentacao WHERE cod_ligacao = 102"), 0);
}

// The trace shows each step a request reached, also when it failed.
TEST_F(LigacaoTransf, TheTraceShowsEachStepReached)
{
    controleL();
    pedidoL(1, {3});
    osL(1, 1, "3", "LIGACAO DE AGUA E ESGOTO", {{"num_hidrometro", "A123"}, {"leitura_hidrometro", 15}});
    // Connection 60 has a single domestic unit. Request 3 asks to split off exactly one, which
    // would leave it with nothing, so that request is bound to fail.
    usuario(60, {{"servico", 1}, {"situacao", "A"}, {"economia_dom", 1}, {"tipo_dom", 1}});
    // State 6 sends this request on an existing connection down a shorter path: the steps 435 to
    // 448, where a new connection is made, are absent from its trace.
    pedidoL(2, {1}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 60}, {"Situacao", 6}});
    pedidoL(3, {4}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 60}}, {{"Economias", "001001"}});
    caixa::Roteiro r;
    roda(listaL({1, 2, 3}));
    // Ordered by Indice, the order of writing, because the step numbers themselves do not rise
    // steadily; the end of a trace goes from 470 back to 128 and finishes with 9 and 11.
    auto posicoes = [&](qint32 num) {
        QList<int> out;
        for (const db::Row &l : req().query("SELECT Posicao FROM LogTransfDados WHERE Num_requerimento = ? AND "
                                            "Posicao BETWEEN 400 AND 470 ORDER BY Indice",
                                            {num}))
            out << int(l.integer("Posicao"));
        return out;
    };
    // Steps 402, 403 and 416 belong to a request without a connection; the two requests on
    // connection 60 pass through 401, 409 and 414 instead.
    EXPECT_EQ(posicoes(1), (QList<int>{400, 402, 403, 406, 410, 411, 412, 413, 416, 417, 419, 420, 421, 435, 436, 438,
                                       439, 440, 441, 447, 448, 453, 454, 455, 467, 468, 470}));
    EXPECT_EQ(posicoes(2), (QList<int>{400, 401, 406, 409, 410, 411, 412, 413, 414, 417, 419, 420, 421, 422, 453, 455,
                                       467, 468, 470}));
    // The split goes through the creation steps like a new connection and stops at 450, where
    // taking the units is refused. Its trace rows remain although the rest of the request is
    // undone.
    EXPECT_EQ(posicoes(3), (QList<int>{400, 401, 406, 409, 410, 411, 412, 413, 414, 417, 419, 420, 421, 435, 436, 438,
                                       439, 440, 441, 447, 448, 449, 450}));
    // A code was drawn before the failure, but the request still names the connection it was to be
    // split from.
    EXPECT_EQ(reqL(3, "Cod_ligacao"), "60");

    // Each row as its step wrote it: the connection code the request had
    // then (the new one once drawn), the order named, the month, the operator.
    QStringList linhas;
    for (const db::Row &l : req().query("SELECT * FROM LogTransfDados WHERE Num_requerimento = 1 ORDER BY Indice")) {
        EXPECT_EQ(l.text("Data_ref_requerimento"), kRefL);
        EXPECT_EQ(l.text("Operador"), Limpa_LogTransf().Operador);
        // The order is added only to rows that name one: "116:0/1.2024" is step 116, no connection
        // yet, order 1 of 2024, while "400:0" has no order.
        linhas << l.text("Posicao") + ":" + l.text("Cod_ligacao") +
                      (l.integer("Num_os") ? "/" + l.text("Num_os") + "." + l.text("Ano_os") : QString());
    }
    // The connection code changes from 0 to 101 between steps 435 and 436, which places the
    // drawing of the new code there.
    EXPECT_EQ(linhas.join(", "),
              "1:0, 3:0, 4:0, 5:0, 7:0, 100:0, 111:0, 113:0, 115:0, 116:0/1.2024, 117:0/1.2024, 122:0, 125:0, 200:0, "
              "400:0, 402:0, 403:0, 406:0, 410:0, 411:0, 412:0, 413:0, 416:0, 417:0, 419:0, 420:0, 421:0, 435:0, "
              "436:101, 438:101, 439:101, 440:101, 441:101, 447:101, 448:101, 453:101, 454:101, 455:101, 467:101, "
              "468:101, 470:101, 128:101, 129:101, 134:101, 135:101, 136:101, 9:101, 11:101");
}

// The map code is checked by the reading-route kind; a request of an
// existing connection is not checked at all.
TEST_F(LigacaoTransf, MapCodesAreCheckedByTheReadingRouteKind)
{
    // Route kind "1" refuses a blank zone, route 00 or sequence 0000. Kind "2" accepts all three
    // but refuses sector 00: "  000003104 0005" fails and "  000103104 0005" passes, the
    // difference being the sector digits 00 and 01.
    const struct {
        const char *mapa, *rota;
        bool ok;
    } casos[] = {{"A 010203104 0005", "1", true}, {"  010203104 0005", "1", false}, {"A 000203104 0005", "1", false},
                 {"A 010203104 0000", "1", false}, {"A 000203104 0000", "2", true}, {"  000003104 0005", "2", false},
                 {"  000103104 0005", "2", true}};
    for (const auto &c : casos)
        EXPECT_EQ(MapaCadastralValido(c.mapa, c.rota), c.ok) << c.mapa << " " << c.rota;

    controleL("N", "2");
    // Both requests have an empty map code, so what separates them is possui_ligacao: the one
    // without a connection stops, the one on connection 60 goes through.
    pedidoL(1, {1}, {{"mapa_cadastral", ""}});
    pedidoL(2, {1}, {{"mapa_cadastral", ""}, {"possui_ligacao", "S"}, {"Cod_ligacao", 60}});
    usuario(60, {{"servico", 1}, {"situacao", "A"}});
    caixa::Roteiro r;
    roda(listaL({1, 2}));
    // The message shows the request as five digits of number, month, year and check digit: request
    // 1 of 202403 with digit 7 is 00001032024-7.
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! O requerimento 00001032024-7 não possui mapa cadastral, "
                                         "verifique. Processo interrompido...! O mapa cadastral é informado na aba "
                                         "\"Loc lig\" do pedido de ligação.")});
    EXPECT_EQ(reqL(1, "Situacao"), "4");
    EXPECT_EQ(reqL(2, "Situacao"), "5");
}

// Services from the connection types; with mode "X" a type counts only when
// its work order was executed.
TEST_F(LigacaoTransf, ServicesComeFromTheConnectionTypes)
{
    // Service 1 is water, 2 both and 3 sewer. In mode "X" an order in state 1 or 3 lets its type
    // count and one in state 0 does not, while a request without orders counts its types. The last
    // case shows that the nature must match the whole description: VISTORIA LIGACAO DE ESGOTO does
    // not count for LIGACAO DE ESGOTO.
    const struct {
        const char *modo;
        QList<int> tipos;
        QStringList ordens; // nature and state
        QString servico;
    } casos[] = {
        {"N", {1}, {}, "1"},
        {"N", {1, 2}, {}, "2"},
        {"N", {3}, {}, "2"},
        {"N", {2}, {}, "3"},
        {"X", {1, 2}, {"LIGACAO DE AGUA|3", "LIGACAO DE ESGOTO|0"}, "1"},
        {"X", {1, 2}, {"LIGACAO DE AGUA|1", "LIGACAO DE ESGOTO|3"}, "2"},
        {"X", {3}, {}, "2"},
        {"X", {2}, {"VISTORIA LIGACAO DE ESGOTO|3", "LIGACAO DE ESGOTO|0"}, "-"},
    };
    controleL();
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        SCOPED_TRACE(n);
        // The control row persists through the loop, so the mode has to be set again for each
        // case.
        contas().exec("UPDATE Controle SET OS_divide_natureza = ?", {c.modo});
        pedidoL(n, c.tipos);
        int os = 0;
        // Splits "nature|state"; the temporary text behind qPrintable lives until the call ends,
        // which is long enough because osL stores the value before returning. Orders of request 5
        // are numbered 51 and 52.
        for (const QString &o : c.ordens)
            osL(n, n * 10 + ++os, qPrintable(o.section('|', 1)), o.section('|', 0, 0));
        caixa::Roteiro r;
        roda(listaL({n}));
        // A request that failed still has code 0; no connection has that code, so usu returns "-",
        // the value the last case expects.
        EXPECT_EQ(usu(reqL(n, "Cod_ligacao").toInt(), "servico"), c.servico);
        if (c.servico == "-") {
            EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! O requerimento 00008032024-7 não possui nenhum tipo de "
                                                 "serviço, verifique. Processo interrompido...!")});
        }
    }
}

// An executed order matched by an earlier request of the run does not make a
// later request's unmatched type fail.
TEST_F(LigacaoTransf, AnOrderOfOneRequestDoesNotCountForTheNext)
{
    controleL("X");
    // Connection 60 holds meter A1, so request 1 is refused after its order has already been
    // matched. That leaves the engine with a match that must not carry over to request 2.
    usuario(60, {{"hidrometro", "A1"}, {"dv_ligacao", 3}});
    pedidoL(1, {1}); // its order matches, then its meter stops it
    osL(1, 11, "3", "LIGACAO DE AGUA", {{"num_hidrometro", "A1"}});
    pedidoL(2, {2, 3}); // sewer without its order, and water and sewer
    caixa::Roteiro r;
    roda(listaL({1, 2}));
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(reqL(1, "Situacao"), "4");
    // Request 1 used up no code, so request 2 gets 101; its service is 2 because of type 3, even
    // though its sewer type has no order.
    EXPECT_EQ(usu(101, "servico"), "2");
}

// The charge service of a single type is kept; two types clear it (read by
// the charges through the request's budget lines).
TEST_F(LigacaoTransf, OneConnectionTypeGivesItsBillingService)
{
    controleL();
    // Budget service 5 maps to accounts service 77, the fallback code that shows up when the
    // connection types give none.
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "TAXA"}, {"cod_servicoCC", 77}});
    int n = 0;
    for (const QList<int> &tipos : {QList<int>{1}, QList<int>{1, 2}}) {
        ++n;
        // The charge type must be 3 here, as the test looks at lines sent to leitura_e_outros.
        pedidoL(n, tipos, {{"Tipo_Cobranca", 3}});
        insere(req(), "Orcamento", {{"num_requerimento", n}, {"data_ref_requerimento", kRefL}, {"num_os", 0},
                                    {"ano_os", 0}, {"origem", 1}, {"cod_servico_e_outros", 5}, {"valor", "10"},
                                    {"valor_parcelado", "10"}, {"situacao", 2}});
    }
    caixa::Roteiro r;
    roda(listaL({1, 2}));
    // With the single type 1 the charge carries 31, that type's own cod_servicoCC; with types 1
    // and 2 it is cleared and the line falls back to 77.
    EXPECT_EQ(contas().scalar("SELECT cod_servico FROM leitura_e_outros WHERE cod_ligacao = 101").toInt(), 31);
    EXPECT_EQ(contas().scalar("SELECT cod_servico FROM leitura_e_outros WHERE cod_ligacao = 102").toInt(), 77);
}

// The free sequence: a taken one moves on; past 10000, or none free within
// 1001 tries, the request fails and nothing of it stays.
TEST_F(LigacaoTransf, TheSequenceSearchNeverKeepsATakenSequence)
{
    controleL();
    // Starting from 9000, the 1001 tries cover 9000 to 10000, precisely the range filled below, so
    // the search ends without a free sequence.
    pedidoL(1, {1}, {{"mapa_cadastral", "A 010203104 9000"}});
    // The same last sequence, 9999, but in block 09 rather than 03: nothing is taken there and the
    // request passes, between two that fail.
    pedidoL(2, {1}, {{"mapa_cadastral", "A 010209104 9999"}});
    // Here 9999 and 10000 are both taken and the next value would be past 10000, so this request
    // hits the upper limit after two tries.
    pedidoL(3, {1}, {{"mapa_cadastral", "A 010203104 9999"}});
    // Sequences 9000 to 10000 taken at one place.
    {
        // The 1001 rows go in under a single transaction, which avoids a commit for each insert.
        db::Transaction t(contas());
        for (int s = 9000; s <= 10000; ++s)
            insere(contas(), "usuario", {{"cod_ligacao", s}, {"quadrante_zona", "A"}, {"sub_quadrante_rota", 1},
                                         {"setor", 2}, {"quadra", 3}, {"sub_quadra", "1"}, {"lote", 4},
                                         {"sub_lote", " "}, {"sequencia", s}});
        t.commit();
    }
    caixa::Roteiro r;
    roda(listaL({1, 2, 3}));
    const QString texto = u8("está com a sequencia do mapa cadastral maior que o permitido, verifique. Processo "
                             "interrompido...!");
    EXPECT_EQ(r.textos(), (QStringList{u8("Atenção...! O requerimento 00001032024-7 ") + texto,
                                       u8("Atenção...! O requerimento 00003032024-7 ") + texto}));
    EXPECT_EQ(reqL(1, "Cod_ligacao"), "0");
    EXPECT_EQ(reqL(3, "Cod_ligacao"), "0");
    EXPECT_EQ(reqL(2, "mapa_cadastral"), "A 010209104 9999");
    // The code is 10001 and not 101: the connections inserted above reach code 10000, and the new
    // code goes beyond them even though the counter stands at 100.
    EXPECT_EQ(usu(10001, "sequencia"), "9999");
}

// From the map's own sequence the first one no connection at that place
// holds: one taken twice moves on all the same, taken ones below the map's
// own or at another place count for nothing.
TEST_F(LigacaoTransf, TheFreeSequenceIsTheFirstGapFromTheMapsOwn)
{
    controleL();
    // Each zone is a place of its own, so the four cases share a run without disturbing one
    // another. In zone B, 5 and 6 are taken, 6 twice, and 7 is the first gap; in zone C the taken
    // 4 lies below the start and 5 stays free.
    const struct {
        const char *zona;
        QList<int> tomadas;
        const char *esperado;
    } casos[] = {{"A", {}, "A 010203104 0005"},
                 {"B", {5, 6, 6, 8}, "B 010203104 0007"},
                 {"C", {4, 6}, "C 010203104 0005"},
                 {"D", {5, 6, 7, 8, 9}, "D 010203104 0010"}};
    qint32 cod = 10, num = 0;
    // Holds sequence 5 in zone A but in block 9. Request 1 asks for block 3, so it must still get
    // 5.
    usuario(++cod, {{"quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 9},
                    {"sub_quadra", "1"}, {"lote", 4}, {"sub_lote", " "}, {"sequencia", 5}});
    for (const auto &c : casos) {
        for (int s : c.tomadas)
            usuario(++cod, {{"quadrante_zona", c.zona}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3},
                            {"sub_quadra", "1"}, {"lote", 4}, {"sub_lote", " "}, {"sequencia", s}});
        pedidoL(++num, {1}, {{"mapa_cadastral", QString(c.zona) + " 010203104 0005"}});
        osL(num, num, "3", "LIGACAO DE AGUA");
    }
    caixa::Roteiro r;
    roda(listaL({1, 2, 3, 4}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    for (qint32 i = 0; i < 4; ++i)
        EXPECT_EQ(reqL(i + 1, "mapa_cadastral"), casos[i].esperado) << casos[i].zona;
}

// A reading left at the new code's first moment (a connection removed
// since) moves the new one a second on; the one left stays as it was.
TEST_F(LigacaoTransf, TheFirstReadingTakesTheNextFreeMoment)
{
    controleL();
    // The reading belongs to code 101 though no such connection exists, and its moment is midnight
    // of the day the order ends, the very moment the new connection's first reading would take.
    insere(contas(), "leituras", {{"cod_ligacao", 101}, {"data_ref", ""}, {"tipo", 1}, {"data_leitura", dia(5, 3, 2024)},
                                  {"leitura", 3}, {"ocorrencia", 0}, {"cod_leiturista", 0}, {"leitura_orig", 3},
                                  {"ocorrencia_orig", 0}, {"hidrometro", "X9"}, {"cons_medio", 0}});
    pedidoL(1, {1});
    osL(1, 1, "3", "LIGACAO DE AGUA", {{"num_hidrometro", "A123"}, {"leitura_hidrometro", 15}});
    caixa::Roteiro r;
    roda(listaL({1}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(reqL(1, "Cod_ligacao"), "101");
    // Midnight is taken, so the new reading is expected one second later, still on the same day.
    const QDateTime segundo(QDate(2024, 3, 5), QTime(0, 0, 1));
    EXPECT_EQ(contas().scalar("SELECT leitura FROM leituras WHERE cod_ligacao = 101 AND data_leitura = ?", {segundo})
                  .toInt(),
              15);
    EXPECT_EQ(contas()
                  .scalar("SELECT leitura FROM leituras WHERE cod_ligacao = 101 AND data_leitura = ?", {dia(5, 3, 2024)})
                  .toInt(),
              3);
}

// A meter already on another connection stops a new connection; meters
// ending in six zeros never do; an existing connection may keep its own.
TEST_F(LigacaoTransf, AMeterOnAnotherConnectionStopsTheRequest)
{
    controleL();
    // The check digit 3 is set because the refusal message names the connection as 00060-3.
    usuario(60, {{"hidrometro", "A1"}, {"servico", 1}, {"situacao", "A"}, {"dv_ligacao", 3}});
    usuario(61, {{"hidrometro", "B000000"}, {"servico", 1}, {"situacao", "A"}});
    // The own connection comes first in code order: the one after it still counts.
    usuario(58, {{"hidrometro", "C1"}, {"servico", 1}, {"situacao", "A"}});
    usuario(62, {{"hidrometro", "C1"}, {"servico", 1}, {"situacao", "A"}, {"dv_ligacao", 4}});
    // The meter of the order, then the connection the request names. A1 is refused for a new
    // connection but accepted on connection 60, which already has it; C1 is refused on 58 because
    // 62 has it as well.
    const struct {
        const char *hidr;
        const char *possui;
        int cod;
        bool passa;
    } casos[] = {{"A1", "N", 0, false}, {"B000000", "N", 0, true}, {"A1", "S", 60, true}, {"B000000", "S", 60, true},
                 {"C1", "S", 58, false}};
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        pedidoL(n, {1}, {{"possui_ligacao", c.possui}, {"Cod_ligacao", c.cod}});
        osL(n, n, "3", "LIGACAO DE AGUA", {{"num_hidrometro", c.hidr}});
    }
    caixa::Roteiro r;
    // The five run in this order on purpose: request 1 has to find A1 still on connection 60,
    // before request 4 replaces that meter.
    roda(listaL({1, 2, 3, 4, 5}));
    n = 0;
    for (const auto &c : casos) {
        ++n;
        EXPECT_EQ(reqL(n, "Situacao"), c.passa ? "5" : "4") << n;
    }
    // This message writes the request with a dot, 00001.032024-7, unlike the messages of the other
    // checks.
    const auto aviso = [](const char *req, const char *lig) {
        return u8("ATENÇÃO...! O requerimento ") + req +
               u8(" está cadastrado com o número de hidrômetro já existente em outra ligação (Lig. ") + lig +
               ").\r\nVerifique. Processo interrompido...!";
    };
    EXPECT_EQ(r.textos(), (QStringList{aviso("00001.032024-7", "00060-3"), aviso("00005.032024-7", "00062-4")}));
    // Request 3 confirmed A1 on connection 60 and request 4 then gave it B000000, so the last
    // request wins.
    EXPECT_EQ(usu(60, "hidrometro"), "B000000");
}

// Requests on an existing connection: services, meter, readings, movements
// and reactivation.
TEST_F(LigacaoTransf, AnExistingConnectionIsBroughtUpToDate)
{
    controleL();
    // A filled reading slot: 123 read on 03/01/2024. The cases use it to tell readings that are
    // kept from readings that are cleared or replaced.
    const QString slot = "0000001230003012024";
    // A sewer request without a meter keeps the slots (case 1), a new meter clears leitura1 and
    // puts its reading in leitura14 (case 2), the same meter leaves them alone (case 3), and a
    // water request without a meter clears both (case 4). State F goes back to A and takes the
    // request's name (case 5), unless the request is in state 6, which changes nothing (case 6).
    const struct {
        int tipo;
        int servicoAntes;
        const char *hidrAntes, *situacao;
        const char *hidrNovo;
        int leitura, sitReq;
        QString servico, hidr, leitura1, leitura14, situacaoDepois, nome;
        QStringList mov;
        int leituras;
    } casos[] = {
        {2, 1, "A1", "A", "", 0, 4, "2", "A1", slot, slot, "A", "VELHO", {"5 Agua>2"}, 0},
        {1, 3, "", "A", "C9", 40, 4, "2", "C9", kZerosL, "0000000400005032024", "A", "VELHO", {"7 Esgoto>2"}, 1},
        {1, 1, "A3", "A", "A3", 40, 4, "1", "A3", slot, slot, "A", "VELHO", {"7 Esgoto>2"}, 0},
        {1, 1, "A4", "A", "", 0, 4, "1", "A4", kZerosL, kZerosL, "A", "VELHO", {"7 Esgoto>2"}, 0},
        {1, 1, "", "F", "D5", 9, 4, "1", "D5", kZerosL, "0000000090005032024", "A", "ANA", {"7 Esgoto>2"}, 1},
        {2, 1, "A6", "F", "", 0, 6, "1", "A6", slot, slot, "F", "VELHO", {}, 0},
    };
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        // Case n works on connection 60 + n through request n, so the six can go in one run and be
        // checked separately afterwards.
        usuario(60 + n, {{"servico", c.servicoAntes}, {"hidrometro", c.hidrAntes}, {"situacao", c.situacao},
                         {"nome", "VELHO"}, {"leitura1", slot}, {"leitura14", slot}, {"cons_medio", 3}});
        pedidoL(n, {c.tipo}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 60 + n}, {"Situacao", c.sitReq}});
        osL(n, n, "3", "LIGACAO", {{"num_hidrometro", c.hidrNovo}, {"leitura_hidrometro", c.leitura}});
    }
    caixa::Roteiro r;
    roda(listaL({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    n = 0;
    for (const auto &c : casos) {
        ++n;
        SCOPED_TRACE(n);
        const qint32 cod = 60 + n;
        EXPECT_EQ(usu(cod, "servico"), c.servico);
        EXPECT_EQ(usu(cod, "hidrometro"), c.hidr);
        EXPECT_EQ(usu(cod, "leitura1"), c.leitura1);
        EXPECT_EQ(usu(cod, "leitura14"), c.leitura14);
        EXPECT_EQ(usu(cod, "situacao"), c.situacaoDepois);
        EXPECT_EQ(usu(cod, "nome"), c.nome);
        // The movement follows the request's type and not the stored service: a water request
        // gives "7 Esgoto>2" even where the service stays at 1.
        EXPECT_EQ(movimentos(cod), c.mov);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM leituras WHERE cod_ligacao = ?", {cod}), c.leituras);
        // Still the six seeded connections: a request on an existing one must not create another.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM usuario"), 6);
    }
    EXPECT_EQ(usu(62, "diametro_hidr"), u8("3/4´´"));
    EXPECT_EQ(usu(62, "dt_ligacao_h"), "05/03/2024");
    // The units come from the request too, here the 2 industrial ones of the default Economias.
    EXPECT_EQ(usu(61, "economia_ind"), "2");
    EXPECT_EQ(usu(65, "sai_ordem_religacao"), "S");
    // The first reading of the new meter carries over the average consumption of 3 that the
    // connection already had.
    EXPECT_EQ(contas().scalar("SELECT cons_medio FROM leituras WHERE cod_ligacao = 62").toInt(), 3);

    // A connection that does not exist: listed on the screen, nothing written.
    pedidoL(9, {1}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 99}});
    // The screen query selects every request, so the earlier ones are marked as sent and request 9
    // is the one left to process.
    req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = 'S' WHERE num_requerimento <> 9");
    roda(telaL());
    // In a run started from the screen the problem is collected in the list and not shown in a
    // box, hence the check on problemas_.
    EXPECT_EQ(problemas_, QStringList{u8("Cód. de ligação 00099 não encontrado.")});
    EXPECT_EQ(reqL(9, "Situacao"), "4");
}

// A split takes the new connection's units off the split one and moves its
// inscriptions; a split that takes every unit fails whole, and once the
// request is corrected a second run makes one connection.
TEST_F(LigacaoTransf, ASplitTakesTheUnitsOffTheSplitConnection)
{
    controleL();
    usuario(70, {{"economia_dom", 3}, {"tipo_dom", 1}, {"economia_com", 0}, {"tipo_com", 0}, {"economia_ind", 2},
                 {"tipo_ind", 3}, {"economia_pub", 0}, {"economia_out", 0}, {"hidrometro", "A7"}, {"situacao", "A"}});
    insere(contas(), "DadosAdicionaisUsuario06", {{"Cod_ligacao", 70}, {"InscricaoCad", "I-1"}, {"Categoria", "R"}});
    insere(contas(), "DadosAdicionaisUsuario06", {{"Cod_ligacao", 70}, {"InscricaoCad", "I-2"}, {"Categoria", "R"}});
    // dom 1 of 3, com 4 of none, ind 2 of 2.
    pedidoL(1, {4}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 70}},
            {{"Economias", "001001004002002003"}});
    // Of the two inscriptions on connection 70 the request names I-2; that one is to move to the
    // new connection and I-1 is to stay.
    insere(req(), "Pedido_LigacaoDadosAdic06", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefL},
                                                {"InscricaoCad", "I-2"}, {"Categoria", "R"}, {"Area_construida", "50"}});
    // A7 is still the meter of connection 70, so the first attempt at this request is meant to
    // fail.
    osL(1, 1, "3", "DESMEMBRAMENTO DE AGUA", {{"num_hidrometro", "A7"}});
    // Takes all: 3 domestic and 2 industrial.
    pedidoL(2, {4}, {{"possui_ligacao", "S"}, {"Cod_ligacao", 70}}, {{"Economias", "003001000000002003"}});
    caixa::Roteiro r;
    roda(listaL({2}));
    // The code drawn for the failed split is not reported, and the checks below show that neither
    // the customer table nor the request kept a trace of it.
    EXPECT_EQ(estado().vCod_LigacaoCriado, "");
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...!\r\nO desmembramento de água/esgoto do requerimento 00002/032024 "
                                         "esta com o mesmo número de economias da ligação desmembrada. Verifique...!")});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM usuario"), 1);
    EXPECT_EQ(reqL(2, "Cod_ligacao"), "70");
    EXPECT_EQ(usu(70, "economia_dom"), "3");

    // The meter is checked against every connection, the split one included.
    r.limpa();
    roda(listaL({1}));
    EXPECT_EQ(reqL(1, "Situacao"), "4");
    EXPECT_EQ(r.quantas(), 1);
    req().exec("UPDATE OS SET num_hidrometro = 'A8' WHERE num_requerimento = 1");
    roda(listaL({1}));
    EXPECT_EQ(reqL(1, "Situacao"), "5");
    // The two failed attempts used up no code: the split still receives 101.
    EXPECT_EQ(reqL(1, "Cod_ligacao"), "101");
    // 3 domestic units less 1 leave 2 and the type stays. The 4 commercial units were not on
    // connection 70, which stops at 0 instead of going negative, while both industrial units leave
    // and their type goes to 0 with them.
    EXPECT_EQ(usu(70, "economia_dom"), "2");
    EXPECT_EQ(usu(70, "tipo_dom"), "1");
    EXPECT_EQ(usu(70, "economia_com"), "0");
    EXPECT_EQ(usu(70, "economia_ind"), "0");
    EXPECT_EQ(usu(70, "tipo_ind"), "0");
    EXPECT_EQ(usu(101, "economia_com"), "4");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = 70"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = 101"), 1);

    // The failed request, corrected, makes exactly one more connection.
    req().exec("UPDATE Pedido_Ligacao SET Economias = '001001' WHERE num_requerimento = 2");
    roda(listaL({2}));
    EXPECT_EQ(reqL(2, "Cod_ligacao"), "102");
    // Connection 70 and the two splits, 101 and 102; the earlier failure added none.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM usuario"), 3);
}

// The charging decision: when the request's services go to the bills.
TEST_F(LigacaoTransf, TheChargingDecisionChargesOnceWhenOrdersCloseApart)
{
    // Beginning of the note the engine adds to the request's Observacao when it sends charges
    // while an order is still open; the date and time follow it.
    const QString marca = u8("(# COBRANÇA ENVIADA PARA LANÇAMENTOS FUTUROS DIA");
    // Charge type 0 is not charged. With type 3 and an order still open, mode "X" charges and
    // leaves the note (case 4). A note alone does not block a new charge (case 5), but a note
    // together with the audit mark does (case 6). Once both orders are executed the unmarked line
    // is charged again (cases 7 and 8).
    const struct {
        const char *modo;
        int tipoCobranca;
        QStringList ordens; // state of each counted order
        bool marcada, auditada, enviaTudo;
        const char *sit, *arq;
        bool cobra, marca;
    } casos[] = {
        {"X", 0, {"3", "0"}, false, false, false, "4", "N", false, false},
        {"N", 3, {"3", "0"}, false, false, false, "4", "N", true, false},
        {"X", 3, {"3"}, false, false, false, "4", "N", true, false},
        {"X", 3, {"3", "0"}, false, false, false, "4", "N", true, true},
        {"X", 3, {"3", "0"}, true, false, false, "4", "N", true, false},
        {"X", 3, {"3", "0"}, true, true, false, "4", "N", false, false},
        {"X", 3, {"3", "3"}, false, true, false, "4", "P", true, false},
        {"X", 3, {"3", "3"}, false, true, true, "4", "N", true, false},
    };
    controleL();
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "TAXA"}, {"cod_servicoCC", 77}});
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        SCOPED_TRACE(n);
        contas().exec("UPDATE Controle SET OS_divide_natureza = ?", {c.modo});
        // This setting also persists from one case to the next, so both values are written
        // explicitly and not just "SIM".
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 16, c.enviaTudo ? "SIM" : "NAO");
        pedidoL(n, {3}, {{"Tipo_Cobranca", c.tipoCobranca}, {"ArqGeradoContasConsumo", c.arq},
                         {"Observacao", c.marcada ? marca + " 01/03/2024 10:00:00)" : QString("NOTA")}});
        int os = 0;
        for (const QString &st : c.ordens)
            osL(n, n * 10 + ++os, qPrintable(st), "LIGACAO DE AGUA E ESGOTO");
        linhasDecisaoL(n);
        if (c.auditada)
            insere(contas(), "auditoria",
                   {{"operacao", 440}, {"Data_operacao", dia(1, 3, 2024)},
                    {"AltCad_Novo", "NUM_REQUERIMENTO = " + QString::number(n) + " AND DATA_REF_REQUERIMENTO = *202403* "
                                    "AND NUM_OS = " + QString::number(n * 10 + 1) + " AND ANO_OS = 2024"}});
        EXPECT_EQ(cobradaL(n), c.cobra);
        // True only when this run added the note; a case that started with it must not be counted
        // as marked again.
        EXPECT_EQ(reqL(n, "Observacao").contains(marca) && !c.marcada, c.marca);
    }
}

// The decision by the marks alone (every order sent at once): the request's
// lines are charged while one of them has no mark, so with a mark of its
// executed order's line found the line without order is charged, and with
// none found nothing is. Only a mark that starts with the request's own key
// (blanks before it aside), of operation 440, is found, of any year; case
// as the engine's LIKE compares.
TEST_F(LigacaoTransf, TheChargingDecisionFindsOnlyTheRequestsOwnMarksOfAnyYear)
{
    // SQLite's LIKE ignores the case of ASCII letters by default, so the mark in lower case is
    // found there; on another backend the test expects it not to be.
    const bool semCaixa = contas().backend() == db::Backend::SQLite;
    const auto marca = [](qint32 num, qint32 os) { return CondicaoLinhaCobrada(num, kRefL, os, 2024); };
    // The altered keys are near misses. For case 3 the mark is of request 13, whose number ends in
    // 3; for case 4 it is of request 40, which starts with 4. A search that matched part of the
    // number would wrongly find them.
    const struct {
        std::function<QString(qint32)> texto; // of the request's number
        int operacao;
        QDate quando;
        bool achada;
    } casos[] = {
        {[&](qint32 n) { return marca(n, n * 10 + 1); }, 440, {2024, 3, 1}, true},
        {[&](qint32 n) { return marca(n, n * 10 + 1); }, 440, {2019, 6, 1}, true},
        {[&](qint32 n) { return marca(QString("1%1").arg(n).toInt(), n * 10 + 1); }, 440, {2024, 3, 1}, false},
        {[&](qint32 n) { return marca(n * 10, n * 10 + 1); }, 440, {2024, 3, 1}, false},
        {[&](qint32 n) { return CondicaoLinhaCobrada(n, "202402", n * 10 + 1, 2024); }, 440, {2024, 3, 1}, false},
        {[&](qint32 n) { return "OBS " + marca(n, n * 10 + 1); }, 440, {2024, 3, 1}, false},
        {[&](qint32 n) { return marca(n, n * 10 + 1); }, 441, {2024, 3, 1}, false},
        {[&](qint32 n) { return marca(n, n * 10 + 1).toLower(); }, 440, {2024, 3, 1}, semCaixa},
        {[&](qint32 n) { return " " + marca(n, n * 10 + 1); }, 440, {2024, 3, 1}, true},
    };
    controleL("X");
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 16, "SIM");
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "TAXA"}, {"cod_servicoCC", 77}});
    qint32 n = 0;
    for (const auto &c : casos) {
        ++n;
        SCOPED_TRACE(c.texto(n).toStdString());
        pedidoL(n, {3}, {{"Tipo_Cobranca", 3}, {"Observacao", "NOTA"}});
        // Both orders are executed, numbered n * 10 + 1 and n * 10 + 2, so no open order
        // influences the decision and the mark alone settles it.
        for (int os : {1, 2})
            osL(n, n * 10 + os, "3", "LIGACAO DE AGUA E ESGOTO");
        linhasDecisaoL(n);
        insere(contas(), "auditoria", {{"operacao", c.operacao}, {"Data_operacao", QDateTime(c.quando, QTime(10, 0))},
                                       {"AltCad_Novo", c.texto(n)}});
        // Found means charged here: the mark takes the order's line out and the decision goes on
        // with the line without order, while a mark not found leaves the request uncharged.
        EXPECT_EQ(cobradaL(n), c.achada);
    }
}

// The request's additional data reach the connection once: a second
// transfer of the same request changes nothing.
TEST_F(LigacaoTransf, AdditionalDataAreCopiedOnceAndAgainWithoutChange)
{
    controleL("N", "1", 2, 7);
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 43, "03");
    usuario(80, {{"hidrometro", "M80"}, {"diametro_hidr", "2"}, {"situacao", "A"}});
    // Order number 55 of 2024 links the request to the rows seeded in tables 09 and 02, which do
    // not name the request itself.
    pedidoL(1, {1}, {}, {{"Condominio", 3}, {"num_pedido", 55}});
    insere(contas(), "DadosAdicionaisUsuario09",
           {{"Cod_ligacao", 80}, {"Num_pedido", 55}, {"Ano_pedido", 2024}, {"Cod_ligacaoDep", 0}, {"Tipo", 3}});
    // Agreement 7 is entered twice; the connection must end up with two rows, one for 7 and one
    // for 8.
    for (int conv : {7, 7, 8})
        insere(req(), "Pedido_LigacaoDadosAdic03", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefL},
                                                    {"codConvenio", conv}, {"Data_final", dia(31, 12, 2024)}});
    for (const char *i : {"I-1", "I-2"}) {
        insere(req(), "Pedido_LigacaoDadosAdic06", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefL},
                                                    {"InscricaoCad", i}, {"Categoria", "R"}, {"Area_construida", "50.5"}});
        insere(req(), "Pedido_LigacaoDadosAdic06b", {{"Num_requerimento", 1}, {"Data_ref_requerimento", kRefL},
                                                     {"InscricaoCad", i}, {"Ocupacao", 2}, {"Tipo_Pavimentacao", 0},
                                                     {"Lixo", "S"}, {"Residuo_Saude", ""}, {"Iluminacao_publ", ""},
                                                     {"Pavimentacao", ""}});
    }
    insere(req(), "Pedido_LigacaoDadosAdic07", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefL},
                                                {"Passeio", "S"}, {"testada", "12"}});
    insere(req(), "Pedido_LigacaoMacro", {{"Num_requerimento", 1}, {"Data_ref_requerimento", kRefL}, {"Cod_ligacao", 80},
                                          {"Macro", 0}});
    // Seeded with connection 0 and tied to the request by number and month; the transfer is
    // expected to fill in the new code on this row and on the similar ones below.
    insere(contas(), "dadosadicionaisusuario08", {{"cod_ligacao", 0}, {"num_requerimento", 1},
                                                  {"data_ref_requerimento", kRefL}, {"cod_banco", 1}});
    insere(contas(), "dadosadicionaisusuario11", {{"Cod_ligacao", 0}, {"Num_Requerimento", 1},
                                                  {"Data_ref_requerimento", kRefL}, {"Tipo_reg", 0}});
    insereComBrancos(contas(), "MensagemLog", {{"num_requerimento", 1}, {"Data_ref_requerimento", kRefL}, {"Cod_ligacao", 0}});
    // This message already belongs to connection 5 and must keep it, so just one message is
    // expected under 101.
    insereComBrancos(contas(), "MensagemLog", {{"num_requerimento", 1}, {"Data_ref_requerimento", kRefL}, {"Cod_ligacao", 5}});
    insere(contas(), "DadosAdicionaisUsuario02", {{"cod_ligacao", 0}, {"num_pedido", 55}, {"ano_pedido", 2024},
                                                  {"Diametro_ramal_agua", "25"}, {"lado_rede_agua", "D"}});

    // Takes a snapshot of eleven counts in a fixed order, joined by commas, so that the state
    // after the first and second transfers can be compared as one text.
    auto estado0 = [&] {
        QStringList s;
        for (const char *q :
             {"SELECT COUNT(*) FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = 101 AND Situacao = 'A' AND Tipo = 1",
              "SELECT COUNT(*) FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = 101",
              "SELECT COUNT(*) FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = 101",
              "SELECT COUNT(*) FROM DadosAdicionaisUsuario07 WHERE cod_ligacao = 101 AND Passeio = 'S'",
              "SELECT COUNT(*) FROM auditoria WHERE operacao = 379",
              "SELECT COUNT(*) FROM Usuario_macro WHERE Cod_ligacao_macro = 80 AND Cod_ligacao = 101",
              "SELECT COUNT(*) FROM dadosadicionaisusuario08 WHERE cod_ligacao = 101",
              "SELECT COUNT(*) FROM dadosadicionaisusuario11 WHERE cod_ligacao = 101",
              "SELECT COUNT(*) FROM MensagemLog WHERE cod_ligacao = 101",
              "SELECT COUNT(*) FROM DadosAdicionaisUsuario09 WHERE cod_ligacao = 80 AND Cod_ligacaoDep = 101",
              "SELECT COUNT(*) FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = 101 AND lado_rede_agua = 'D'"})
            s << QString::number(conta(q));
        return s.join(",");
    };
    caixa::Roteiro r;
    roda(listaL({1}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(estado0(), "2,2,2,1,2,1,1,1,1,1,1");
    EXPECT_EQ(usu(101, "hidrometro"), "M80"); // the master's meter (setting 43 "03")
    // The pipe diameter comes from the row seeded in DadosAdicionaisUsuario02 and not from the
    // request.
    EXPECT_EQ(usu(101, "diametro_ligacao"), "25");
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = 379 ORDER BY Auditoria").toString(),
              "VIA TRANSF: INSCR: I-1, CATEG: R, AREA: 50.50");
    // What the request left blank goes in as 0 or an empty text.
    const db::Row p = contas().query("SELECT Ocupacao, Tipo_Pavimentacao, Lixo, Residuo_Saude, Cobranca "
                                     "FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = 101 AND InscricaoCad = 'I-1'").value(0);
    EXPECT_EQ(QStringList({p.textAt(0), p.textAt(1), p.textAt(2), p.textAt(3), p.textAt(4)}).join("|").toStdString(), "2|0|S||1");
    // An empty text and a null look alike in the joined text above, so the column is checked
    // separately for not being null.
    EXPECT_FALSE(p.value("Residuo_Saude").isNull());

    // Sent again as a request on the connection it made: the same rows.
    req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = 'N', Situacao = 4, possui_ligacao = 'S'");
    roda(listaL({1}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(estado0(), "2,2,2,1,2,1,1,1,1,1,1");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM usuario"), 2);
}

// Files follow the connection once the run has committed, named after the
// whole code; a failed request copies nothing.
TEST_F(LigacaoTransf, AttachmentsFollowTheConnectionAfterTheCommit)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, raiz.path());
    // Writes a file under the root, creating its folders first. The lambda returns nothing because
    // ASSERT_TRUE needs a void function, and a failed assertion leaves only the lambda, not the
    // test.
    auto escreve = [&](const QString &rel, const QByteArray &conteudo) {
        const QString f = QDir(raiz.path()).filePath(rel);
        QDir().mkpath(QFileInfo(f).path());
        QFile a(f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(conteudo);
    };
    // A file that cannot be opened gives "-", which none of the test contents equals, so absence
    // and content are checked the same way.
    auto le = [&](const QString &rel) {
        QFile a(QDir(raiz.path()).filePath(rel));
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray("-");
    };
    controleL();
    pedidoL(1, {1});
    // The source folder is the request's number in six digits, month, year and check digit. On
    // copying, the prefix PLG_ becomes USU_, and a name without it, like abc.pdf, simply gains
    // USU_.
    escreve("000001.032024-7/IMG/PLG_fachada.jpg", "foto");
    escreve("000001.032024-7/DOC/abc.pdf", "doc");
    pedidoL(2, {1}, {{"mapa_cadastral", ""}}); // fails
    escreve("000002.032024-7/IMG/PLG_x.jpg", "x");
    // Old files already under the target names: the copies must replace them instead of being
    // skipped.
    escreve("00101/IMG/USU_fachada.jpg", "velha");
    escreve("00101/DOC/USU_abc.pdf", "velho");
    caixa::Roteiro r;
    // The failing request goes first, which shows that its failure neither stops the next one nor
    // takes a code from it.
    roda(listaL({2, 1}));
    EXPECT_EQ(reqL(1, "Cod_ligacao"), "101");
    EXPECT_EQ(le("00101/IMG/USU_fachada.jpg"), "foto");
    EXPECT_EQ(le("00101/DOC/USU_abc.pdf"), "doc");
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath("00101/IMG/USU_x.jpg")));
    // Five digits are the minimum width, as in 00101; a longer code must stay whole, or two
    // connections could share a folder.
    EXPECT_EQ(PastaLigacao(123456), "123456");

    // A caller holding the transaction runs the copies after its own commit.
    pedidoL(4, {1});
    escreve("000004.032024-7/IMG/PLG_c.jpg", "c");
    InicioTransf in = listaL({4});
    // Tells the engine that the transaction belongs to the caller; the file copies are then handed
    // over instead of being run.
    in.vDesconsideraTransaction = true;
    {
        db::Transaction t(req());
        MotorTransf m(in);
        m.InicioAtualizacao();
        // Takes the pending copies out of the engine. They are run only after the commit, since
        // files already copied would not be undone by a rollback.
        const auto depois = m.tomaAposGravar();
        EXPECT_EQ(le("00102/IMG/USU_c.jpg"), "-");
        t.commit();
        for (const auto &f : depois)
            f();
    }
    EXPECT_EQ(le("00102/IMG/USU_c.jpg"), "c");

    // An existing connection folder without DOC: pictures copied, then false.
    escreve("000003.032024-7/IMG/PLG_a.jpg", "a");
    escreve("000003.032024-7/DOC/PLG_b.pdf", "b");
    QDir(raiz.path()).mkpath("00200/IMG");
    // The target has IMG but lacks DOC, so the document cannot be placed and the result is false,
    // while the picture copied before it remains.
    EXPECT_FALSE(Copia_ArquivosRequerimento("000003.032024-7", "00200"));
    EXPECT_EQ(le("00200/IMG/USU_a.jpg"), "a");
    // A request without a folder of its own has nothing to copy: that counts as success and no
    // target folder is created.
    EXPECT_TRUE(Copia_ArquivosRequerimento("000009.032024-7", "00300"));
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath("00300")));
    EXPECT_FALSE(Copia_ArquivosRequerimento("../x", "00300"));
}

// The registration-change routines: bank debit, correspondence address and
// the layout's data type.
TEST_F(LigacaoTransf, RegistrationChangeItemsWriteTheDebitAndTheAddress)
{
    controleL();
    usuario(90, {{"cod_banco", 5}, {"cod_agencia", 6}});
    pedidoL(1, {1}, {{"Cod_ligacao", 90}});
    MotorTransf m(listaL({1}));
    // The engine is not run here, so the current request has to be set by hand: the routines below
    // take the request from this row.
    m.rsRequerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 1").front();
    auto debito = [&] {
        const db::Row r = contas().query("SELECT * FROM dadosadicionaisusuario08 WHERE cod_ligacao = 90").front();
        return r.text("cod_banco") + "|" + r.text("cod_agencia") + "|" + r.text("ContaCorrente").trimmed() + "|" +
               r.text("situacao") + "|" + r.text("TipoOperacao");
    };
    // The text is cut by position: three digits of bank, four of agency and the rest as account,
    // so "0010234XY-9" gives bank 1, agency 234 and account XY-9.
    GravaDadosAdicionaisUsuario08(m, "0010234XY-9");
    EXPECT_EQ(debito(), "1|234|XY-9|0|0");
    GravaDadosAdicionaisUsuario08(m, "0330007Z1");
    EXPECT_EQ(debito(), "33|7|Z1|0|0");
    // "C" alone cancels: bank, agency and account stay as last written and only the state and the
    // operation type change, to 3 and 1.
    GravaDadosAdicionaisUsuario08(m, "C");
    EXPECT_EQ(debito(), "33|7|Z1|3|1");
    EXPECT_EQ(usu(90, "cod_banco"), "0");

    // Fixed-width address: 16 blanks, 5 for the street type, 34 street, 5 number, 20 district, 20
    // city, 2 state, 50 complement, 8 postal code and a final digit. The padding matters, because
    // one character missing shifts the fields after it.
    const QString end = QString(16, ' ') + "RUA  " + QString("DAS FLORES").leftJustified(34) + "00012" +
                        QString("CENTRO").leftJustified(20) + QString("CIDADE").leftJustified(20) + "SP" +
                        QString("FUNDOS").leftJustified(50) + "01234567" + "0";
    GravaEndCorresp_Personalizado(m, 90, end);
    // The second call with the same address must update the first row and not add another.
    GravaEndCorresp_Personalizado(m, 90, end);
    const db::Rows e = contas().query("SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = 90");
    ASSERT_EQ(e.size(), 1);
    // The number loses its leading zeros, 00012 becoming 12, while the postal code is text and
    // keeps its own.
    EXPECT_EQ(e.front().text("Logradouro") + "|" + e.front().text("Numero") + "|" + e.front().text("Bairro") + "|" +
                  e.front().text("Uf") + "|" + e.front().text("Cep") + "|" + e.front().text("Complemento"),
              "DAS FLORES|12|CENTRO|SP|01234567|FUNDOS");

    // Blanks and case differ on purpose between the stored field and the search: both are
    // normalised before comparing, and the type comes back trimmed and in capitals.
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", " Piscina "}, {"TipoDados", "numero "}});
    EXPECT_EQ(Busca_TipoDadosLayout(m, "piscina  "), "NUMERO");
    EXPECT_EQ(Busca_TipoDadosLayout(m, "sauna"), "");
}
