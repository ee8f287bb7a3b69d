/*
 * Runs the transfer engine MotorTransf on seeded data and checks what it leaves in two databases,
 * the requests side reached by req() and the accounts side reached by contas(). Most tests seed a
 * control row, request types, connections, requests and orders, run the engine through roda, then
 * read the result back as short strings that can be compared whole. Others set up an engine by
 * hand and call one of its routines directly. What one run leaves for the next lives in the
 * databases, since roda builds a new engine each time. A caixa::Roteiro declared before the run
 * records the message boxes and, where needed, answers them.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "platform/db/dinheiro.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"
#include "transfer/transf_cadastro.h"
#include "transfer/transferencia.h"

#include <algorithm>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

// The month part of the key of the seeded requests. Helpers that build a key or insert an order
// use it too, so an order joins its request on number and month without the test repeating it.
const QString kRefC = "202403";

// Aggregate filled by position: number, type, connection, then charge type and instalments. `{20,
// 16, 106}` is request 20 of type 16 on connection 106, with charge type 0 and one instalment from
// the defaults.
struct PedidoC {
    qint32 num;
    int tipo;
    qint32 cod;
    int tipoCobranca = 0;
    int parcelas = 1;
};

} // namespace

// Holds the seeding helpers, the run and the readers shared by the tests below. The readers look
// rows up by request number or connection code alone, so a test must keep those unique among the
// rows it wants to tell apart.
class CadastroTransf : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // Charge marks are audit rows of operation 440, so the tests that count marks or send a
        // request twice rest on this mode.
        estado().ModoDesenvolvimento = true; // audit rows are written
    }
    // The accounts month in progress is the month after `fech`; services
    // 50 violation, 51 reconnection, 52 reconnection at request.
    void controleC(const char *fech = "202402")
    {
        // `fech` is the last closed month, so charges begin in the month after it: "202402" gives
        // lines of 202403, and "202411" gives 202412, which lets instalments cross the year end.
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", fech}, {"nivel_integ_sist", "1"}, {"LeituraComImpConta", 0},
                {"OS_divide_natureza", "N"}, {"cod_violacao", 50}, {"cod_Religacao", 51},
                {"cod_religacao_apedido", 52}});
        // The three fees differ so that an amount in a result also tells which service was
        // charged: 10.00 violation, 20.00 reconnection, 30.00 reconnection at request.
        for (auto [s, v] : {std::pair{50, "10"}, {51, "20"}, {52, "30"}})
            insere(contas(), "servico", {{"cod_servico", s}, {"nome_servico", "TAXA"}, {"vl_fixo", v}});
    }
    // `corte` is the cut or reconnection code that decides how the connection moves, with "N" for
    // no move. `conta` goes to emite_Conta, and the budget test passes "B" there to get a type
    // whose budget lines are not charged.
    void tipoC(int cod, int tipo, const char *corte, const char *conta = "N")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", tipo}, {"emite_Conta", conta}, {"emite_os", "N"},
                {"corte_relig", corte}, {"Informa_Contas_e_Consumo", "T"}, {"cod_servicoCC", 0}});
    }
    // Inserts a request not yet sent, ArqGeradoContasConsumo = 'N', so that a later 'S' can only
    // come from the run. The check digit 7 is the one the messages show at the end of the request
    // key.
    void pedidoC(const PedidoC &p, const Campos &mais = {})
    {
        Campos c{{"num_requerimento", p.num},       {"data_ref_requerimento", kRefC},
                 {"tipo_requerimento", p.tipo},    {"Situacao", 4},
                 {"Cod_ligacao", p.cod},           {"ArqGeradoContasConsumo", "N"},
                 {"dv_requerimento", 7},           {"observacaoReq", ""},
                 {"Tipo_Cobranca", p.tipoCobranca}, {"parcelas", p.parcelas},
                 {"data_requerimento", dia(1, 3, 2024)}};
        // A field given by the test replaces the default: PostgreSQL refuses a column named twice.
        for (const auto &m : mais) {
            // Names are compared without regard to case because SQL treats unquoted column names
            // that way: "Parcelas" and "parcelas" would be the same column named twice. The field
            // keeps its place in the list and only its value changes.
            auto it = std::find_if(c.begin(), c.end(),
                                   [&](const auto &d) { return d.first.compare(m.first, Qt::CaseInsensitive) == 0; });
            if (it != c.end())
                it->second = m.second;
            else
                c.push_back(m);
        }
        insere(req(), "Requerimento", c);
    }
    // `situacao` decides how the engine takes the order: the tests use "3" for done and "4" for
    // cancelled. Only a done order is expected to bring its date, meter and charges.
    void osC(qint32 num, qint32 numOS, const char *situacao, const Campos &mais = {},
             const QString &natureza = "TROCA DE HIDROMETRO")
    {
        Campos c{{"num_os", numOS},          {"ano_os", 2024},   {"num_requerimento", num},
                 {"data_ref_requerimento", kRefC}, {"situacao", situacao}, {"natureza", natureza}};
        // Extra fields are appended without the replacement pedidoC does, so `mais` must not name
        // one of the six columns above. That is why the nature has a parameter of its own.
        c.insert(c.end(), mais.begin(), mais.end());
        insere(req(), "OS", c);
    }
    // Builds the start data of a run over several requests, run kind 2. Each entry is the number
    // padded to six digits followed by the month, so request 12 becomes "000012202403", and the
    // entry count is stored next to the list.
    static InicioTransf listaC(QList<qint32> nums)
    {
        InicioTransf in;
        in.vOrigemForm = 2;
        for (qint32 n : nums)
            in.vArrayRequerimento << QString("%1").arg(n, 6, 10, QChar('0')) + kRefC;
        in.vArrayIndice = qint16(in.vArrayRequerimento.size());
        return in;
    }
    // Each call makes a fresh engine, so a second run can recognise earlier work only by what is
    // stored. The problem list is replaced, not added to: after several calls it holds the last
    // run's problems alone.
    void roda(const InicioTransf &in)
    {
        MotorTransf m(in);
        m.InicioAtualizacao();
        problemas_ = m.vArrayTemp;
    }
    // "S" means the run finished the request and marked it as sent, "N" that it is still to send.
    // The lookup goes by number without the month, which is enough while the seeded requests share
    // kRefC.
    QString arq(qint32 num)
    {
        return req().scalar("SELECT ArqGeradoContasConsumo FROM Requerimento WHERE num_requerimento = ?", {num}).toString();
    }
    // Reads one column of a connection as text that can be compared directly. `col` is joined into
    // the SQL text, so it must be a plain column name. A missing row and a null value both come
    // back as "NULL", so a check against "NULL" does not prove that the connection exists.
    QString usu(qint32 cod, const QString &col)
    {
        const db::Rows r = contas().query("SELECT " + col + " FROM usuario WHERE cod_ligacao = ?", {cod});
        if (r.isEmpty() || r.front().isNull(col))
            return "NULL";
        const QVariant v = r.front().value(col);
        // Dates are brought to one form whatever text the database gives for them. The length test
        // keeps short codes and numbers out of this branch even where they could be taken for a
        // date.
        if (r.front().dateTime(col).isValid() && v.toString().size() > 8)
            return r.front().dateTime(col).date().toString("dd/MM/yyyy");
        return v.toString().trimmed();
    }
    // Gives the charges of a connection as "month service amount complement", in month and service
    // order. Expected texts such as "202403 51 20.00  " end in two blanks: one is the separator,
    // the other is the complement, a single blank when there is no instalment to show. Amounts
    // pass through Dinheiro so that "20" and "20.00" read the same.
    QStringList linhasLO(qint32 cod)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT data_ref, cod_servico, valor, complemento FROM leitura_e_outros "
                                               "WHERE cod_ligacao = ? ORDER BY data_ref, cod_servico",
                                               {cod}))
            out << r.text("data_ref") + " " + r.text("cod_servico") + " " +
                       db::Dinheiro::deVariant(r.value("valor")).texto(2) + " " + r.text("complemento");
        return out;
    }
    // "202403 2 A>P" reads as month, movement type, state before and state after. For a violation
    // the two states are the violation counts, as in "0>1".
    QStringList movimentos(qint32 cod)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT data_ref, tipo_mov, situacao_ant, situacao_atual FROM Movimento "
                                               "WHERE cod_ligacao = ? ORDER BY tipo_mov",
                                               {cod}))
            out << r.text("data_ref") + " " + r.text("tipo_mov") + " " + r.text("situacao_ant") + ">" +
                       r.text("situacao_atual");
        return out;
    }
    // Lists the whole meter movement table in the order the rows were numbered, so a check also
    // proves the sequence and that no other connection got a row. The last figure is the movement:
    // 1 removal, 0 installation, 2 sent for warranty.
    QStringList movHidrometro()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT hidrometro, cod_ligacao, cod_movimento FROM "
                                               "hidrometro_movimentacao ORDER BY cod_movimentacao"))
            out << r.text("hidrometro").trimmed() + " " + r.text("cod_ligacao") + " " + r.text("cod_movimento");
        return out;
    }
    int contaC(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b, 0).toInt(); }
    // Problems listed by the last roda call. Run kind 0 is checked through this list, while the
    // other kinds report in message boxes.
    QStringList problemas_;
};

// Each cut/reconnection code moves the connection once a month and charges
// its fee; a second request of the month adds no movement but still changes
// the connection and charges again.
TEST_F(CadastroTransf, CutAndReconnectionCodesMoveTheConnectionAndChargeTheirFees)
{
    controleC();
    // `antes` is the state before the run and the other fields are what must be found after it. An
    // empty `mov` or `cobranca` asks for no row at all.
    struct Caso {
        const char *corte, *antes;
        QString situacao, dtCorte, dtRelig, violacoes;
        QStringList mov, cobranca;
    };
    // The end date of the done order, not the request's own date of 01/03/2024, so a run that took
    // the wrong one would show.
    const QString exec = "05/03/2024";
    // The state before the cut is lifted picks the fee of code R: from D it is service 51 at
    // 20.00, from P service 52 at 30.00. Code V leaves the state at A and raises the violation
    // count from 0 to 1. Code N moves and charges nothing, yet its request must still end as sent.
    const Caso casos[] = {
        {"C", "A", "P", exec, "NULL", "0", {"202403 2 A>P"}, {}},
        {"F", "A", "D", exec, "NULL", "0", {"202403 1 A>D"}, {}},
        {"L", "A", "C", exec, "NULL", "0", {"202403 3 A>C"}, {}},
        {"R", "D", "A", "NULL", exec, "0", {"202403 4 D>A"}, {"202403 51 20.00  "}},
        {"R", "P", "A", "NULL", exec, "0", {"202403 4 P>A"}, {"202403 52 30.00  "}},
        {"V", "A", "A", "NULL", "NULL", "1", {"202403 6 0>1"}, {"202403 50 10.00  "}},
        {"N", "A", "A", "NULL", "NULL", "0", {}, {}},
    };
    QList<qint32> nums;
    int i = 0;
    for (const Caso &c : casos) {
        // Counting from 1 ties the rows of a case together: case 4 is request 4, type 14 and
        // connection 104. The second half of the test reuses types 14 and 16 and connections 104
        // and 106 by these numbers, so moving a case breaks it.
        ++i;
        tipoC(10 + i, 2, c.corte);
        usuario(100 + i, {{"situacao", c.antes}, {"num_de_violacoes", 0}, {"quadrante_zona", "1"}});
        pedidoC({i, 10 + i, 100 + i});
        osC(i, i, "3", {{"data_os_termino", dia(5, 3, 2024)}}, "CORTE");
        nums << i;
    }
    // Must exist before the run so that a box shown by the engine lands in it; the count of 0
    // checked later proves that none was.
    caixa::Roteiro r;
    roda(listaC(nums));
    i = 0;
    for (const Caso &c : casos) {
        ++i;
        SCOPED_TRACE(std::string(c.corte) + " " + c.antes);
        EXPECT_EQ(arq(i), "S");
        EXPECT_EQ(usu(100 + i, "situacao"), c.situacao);
        EXPECT_EQ(usu(100 + i, "dt_corte"), c.dtCorte);
        EXPECT_EQ(usu(100 + i, "dt_relig"), c.dtRelig);
        EXPECT_EQ(usu(100 + i, "num_de_violacoes"), c.violacoes);
        EXPECT_EQ(movimentos(100 + i), c.mov);
        EXPECT_EQ(linhasLO(100 + i), c.cobranca);
    }
    // Three cases charge a fee but two such rows are expected, matching the two reconnections; the
    // third row comes with the reconnection of the second run.
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 506"), 2);
    EXPECT_EQ(r.quantas(), 0);

    // A violation and a reconnection twice in one month.
    pedidoC({20, 16, 106});
    osC(20, 20, "3", {{"data_os_termino", dia(6, 3, 2024)}}, "CORTE");
    pedidoC({21, 14, 104});
    roda(listaC({20, 21}));
    EXPECT_EQ(usu(106, "num_de_violacoes"), "2");
    EXPECT_EQ(movimentos(106), QStringList{"202403 6 0>1"});
    // The second violation fee falls on the same connection, month and service, so it is added to
    // the row there: 10.00 + 10.00 = 20.00. The reconnection fees below stay apart because their
    // services differ.
    EXPECT_EQ(linhasLO(106), QStringList{"202403 50 20.00  "});
    EXPECT_EQ(movimentos(104), QStringList{"202403 4 D>A"});
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 506"), 3);
    // The second reconnection finds the connection active: the fee at request.
    EXPECT_EQ(linhasLO(104), (QStringList{"202403 51 20.00  ", "202403 52 30.00  "}));
}

// Only orders closed as done bring the date and the meter; a cancelled order
// after them changes neither, and a first order of inspection cut changes no state.
TEST_F(CadastroTransf, OnlyDoneOrdersGiveTheExecutionDateAndTheMeter)
{
    controleC();
    tipoC(11, 2, "C");
    usuario(200, {{"situacao", "A"}, {"hidrometro", "A1"}});
    pedidoC({1, 11, 200});
    // Done order with a reading of 0: the meter is still exchanged. It names no diameter, which
    // matters for the check of diametro_hidr.
    osC(1, 1, "3", {{"data_os_termino", dia(5, 3, 2024)}, {"num_hidrometro", "B22"}, {"leitura_hidrometro", 0}});
    osC(1, 2, "4", {{"num_hidrometro", "C33"}});           // not executed, no end date
    osC(1, 3, "2", {}, u8("VISTORIA 01"));                   // inspection: economies only
    // The first four groups of three digits, 002 001 001 002, are what the checks below look for
    // as two domestic units of type 1 and one commercial unit of type 2.
    insere(req(), "OS_Adicional07", {{"num_os", 3}, {"ano_os", 2024}, {"Economias", "002001001002000000000000000000"},
                                     {"Area_construida", "80"}, {"Passeio", "S"}, {"testada", "12"}});
    // Starts with Passeio at "N" so that the "S" found after the run proves an update from the
    // inspection order.
    insere(contas(), "DadosAdicionaisUsuario07", {{"cod_ligacao", 200}, {"Passeio", "N"}, {"testada", "1"}});
    // Fiscal cut first: no state change at all.
    tipoC(12, 2, "C");
    usuario(201, {{"situacao", "A"}});
    pedidoC({2, 12, 201});
    // The order is done and its type has code C, so without the rule for this nature connection
    // 201 would go from A to P like the first case of the previous test.
    osC(2, 10, "3", {{"data_os_termino", dia(7, 3, 2024)}}, u8("ORDEM DE CORTE (FISCALIZAÇÃO)"));
    caixa::Roteiro r;
    roda(listaC({1, 2}));
    EXPECT_EQ(usu(200, "dt_corte"), "05/03/2024");
    EXPECT_EQ(usu(200, "hidrometro"), "B22");
    // No order gives a diameter, so the engine has to work it out. The cancelled meter's letter C
    // would give 3/4 as well, so it is the meter check above that shows which order was used.
    EXPECT_EQ(usu(200, "diametro_hidr"), u8("3/4´´"));
    EXPECT_EQ(usu(200, "economia_dom"), "2");
    EXPECT_EQ(usu(200, "tipo_dom"), "1");
    EXPECT_EQ(usu(200, "economia_com"), "1");
    EXPECT_EQ(usu(200, "tipo_com"), "2");
    EXPECT_EQ(contas().scalar("SELECT Passeio FROM DadosAdicionaisUsuario07 WHERE cod_ligacao = 200").toString(), "S");
    EXPECT_EQ(usu(201, "situacao"), "A");
    EXPECT_TRUE(movimentos(201).isEmpty());
}

// Exchanges: with and without a previous meter, with reading 0, and one the
// accounts side already read.
TEST_F(CadastroTransf, AMeterExchangeRecordsTheRemovalTheInstallationAndTheFirstReading)
{
    controleC();
    tipoC(11, 2, "N");
    // An empty reading field is nineteen zeros. A filled one is nine digits of reading, two more
    // digits and the date as ddmmyyyy: 37 read on 05/03/2024 is 000000037, 00, 05032024.
    const QString zeros(19, '0');
    usuario(301, {{"hidrometro", "A1"}, {"leitura3", "0000001230003012024"}, {"cons_medio", 9}});
    // Without a previous meter there is nothing to remove, so this connection must get an
    // installation row and no removal row.
    usuario(302, {{"hidrometro", ""}});
    usuario(303, {{"hidrometro", "A3"}, {"leitura3", "0000001230003012024"}});
    usuario(304, {{"hidrometro", "A4"}});
    // Meter D4 is already in the readings of connection 304, and the order below names the same
    // meter. The request must be marked as sent while the connection keeps A4.
    insere(contas(), "leituras", {{"cod_ligacao", 304}, {"data_ref", "202402"}, {"tipo", 1},
                                  {"data_leitura", dia(20, 2, 2024)}, {"leitura", 5}, {"hidrometro", "D4"},
                                  {"ocorrencia", 0}, {"cod_leiturista", 0}, {"leitura_orig", 5}, {"ocorrencia_orig", 0},
                                  {"cons_medio", 0}});
    // An installation reading left at 302's moment: the new one goes a second on.
    insere(contas(), "leituras", {{"cod_ligacao", 302}, {"data_ref", ""}, {"tipo", 1},
                                  {"data_leitura", QDateTime(QDate(2024, 3, 5), QTime(14, 30))}, {"leitura", 2},
                                  {"hidrometro", "X2"}, {"ocorrencia", 0}, {"cod_leiturista", 0}, {"leitura_orig", 2},
                                  {"ocorrencia_orig", 0}, {"cons_medio", 0}});
    const struct {
        qint32 cod;
        const char *novo;
        int leitura;
    } casos[] = {{301, "D1", 37}, {302, "D2", 8}, {303, "D3", 0}, {304, "D4", 11}};
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        pedidoC({n, 11, c.cod});
        // The end time is given apart from the end date, and together they make the moment of the
        // installation reading. It is the same 14:30 for the four orders, so connection 302 meets
        // the reading stored above.
        osC(n, n, "3",
            {{"data_os_termino", dia(5, 3, 2024)}, {"hora_termino", QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
             {"num_hidrometro", c.novo}, {"leitura_hidrometro", c.leitura}, {"Diametro_Hidr", "1/2"}});
    }
    caixa::Roteiro r;
    roda(listaC({1, 2, 3, 4}));
    EXPECT_EQ(r.quantas(), 0);
    // Each removal comes before the installation of the same connection. Connection 302 has no
    // removal, and connection 304 has no row at all.
    EXPECT_EQ(movHidrometro(), (QStringList{"A1 301 1", "D1 301 0", "D2 302 0", "A3 303 1", "D3 303 0"}));
    EXPECT_EQ(usu(301, "hidrometro"), "D1");
    EXPECT_EQ(usu(301, "diametro_hidr"), "1/2");
    EXPECT_EQ(usu(301, "dt_ligacao_h"), "05/03/2024");
    // The old meter's reading is cleared so that it is not compared with the new meter's. The
    // installation reading goes to leitura14 instead.
    EXPECT_EQ(usu(301, "leitura3"), zeros);
    EXPECT_EQ(usu(301, "leitura14"), "0000000370005032024");
    // The average of 9 comes from the connection's own row, so the first reading of the new meter
    // carries the consumption history on.
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM leituras WHERE cod_ligacao = 301 AND leitura = 37 AND tipo = 1 AND "
                     "cons_medio = 9 AND hidrometro = 'D1'"),
              1);
    EXPECT_EQ(usu(302, "leitura14"), "0000000080005032024");
    EXPECT_EQ(contas()
                  .scalar("SELECT leitura FROM leituras WHERE cod_ligacao = 302 AND data_leitura = ?",
                          {QDateTime(QDate(2024, 3, 5), QTime(14, 30, 1))})
                  .toInt(),
              8);
    // With an installation reading of 0 the meter is exchanged but no reading is recorded:
    // leitura14 stays empty and no row is added to leituras.
    EXPECT_EQ(usu(303, "leitura14"), zeros);
    EXPECT_EQ(usu(303, "leitura3"), zeros);
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM leituras WHERE cod_ligacao = 303"), 0);
    EXPECT_EQ(usu(304, "hidrometro"), "A4"); // already known: nothing changes
    for (qint32 num : {1, 2, 3, 4})
        EXPECT_EQ(arq(num), "S");
}

// The warranty question comes while the warranty still runs today, not
// after it ended yesterday; Yes registers the old meter as sent.
TEST_F(CadastroTransf, TheWarrantyQuestionComesOnlyWhileTheWarrantyRuns)
{
    controleC();
    tipoC(11, 2, "N");
    const QVariant fab = insereFabricante(contas(), 12);
    const QDate hoje = QDate::currentDate();
    int g = 0;
    // The warranty is 12 months from the invoice date. G1, invoiced exactly 12 months ago, is on
    // its last day, and G2, invoiced a day earlier, is just past it. The dates follow today's
    // date, so the test does not age.
    for (const QDate &emissao : {hoje.addMonths(-12), hoje.addMonths(-12).addDays(-1)})
        insereHidrometro(contas(), "G" + QString::number(++g),
                         {{"Cod_FabricanteHD", fab}, {"Cod_NotaFiscalHD", insereNotaFiscal(contas(), emissao.startOfDay())}});
    usuario(401, {{"hidrometro", "G1"}});
    usuario(402, {{"hidrometro", "G2"}});
    pedidoC({1, 11, 401});
    osC(1, 1, "3", {{"data_os_termino", dia(5, 3, 2024)}, {"num_hidrometro", "D1"}, {"leitura_hidrometro", 0}});
    pedidoC({2, 11, 402});
    osC(2, 2, "3", {{"data_os_termino", dia(5, 3, 2024)}, {"num_hidrometro", "D2"}, {"leitura_hidrometro", 0}});
    caixa::Roteiro r;
    // Answers are used in the order the boxes come: OK for the notice, then Yes for the question.
    r.responde(caixa::OK).responde(caixa::Yes);
    // While the clerk reads each box, another workstation saves the same
    // customer at once: the request's transaction is not open meanwhile.
    SegundaEstacao outra(params);
    QList<qint64> esperas;
    // Runs while a box is on screen and times a full write of customer 401 from a second
    // connection. A transaction left open by the engine on that row would make this update wait
    // for its lock.
    r.aoMostrar([&](const caixa::Registro &) {
        QElapsedTimer t;
        t.start();
        db::Transaction tr(outra.contas());
        outra.contas().exec("UPDATE usuario SET nome = 'OUTRA' WHERE cod_ligacao = 401");
        tr.commit();
        esperas << t.elapsed();
    });
    roda(listaC({1, 2}));
    // Both boxes must have run the write; without this check an empty list would pass the loop
    // below with nothing measured.
    ASSERT_EQ(esperas.size(), 2);
    // A blocked update would wait up to the lock timeout, so staying under half of it tells a free
    // row from a locked one without asking for an exact speed.
    for (qint64 e : esperas)
        EXPECT_LT(e, params.lockTimeoutMs / 2);
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, u8("Atenção!!!\r\nEste hidrômetro está dentro do prazo de garantia."));
    EXPECT_EQ(r.caixas()[1].texto, u8("Deseja registrar o hidrômetro G1 com situação de ENVIADO para garantia?"));
    // The Yes adds "G1 0 2" between removal and installation, with connection 0 because the meter
    // now belongs to none. G2 gets no such row.
    EXPECT_EQ(movHidrometro(), (QStringList{"G1 401 1", "G1 0 2", "D1 401 0", "G2 402 1", "D2 402 0"}));
}

// A meter already on another connection stops its request in every run
// kind: nothing written, not marked; the screen lists it, the others box it.
TEST_F(CadastroTransf, AMeterOnAnotherConnectionStopsTheRequestInEveryRunKind)
{
    controleC();
    tipoC(11, 2, "C");
    // The check digit 3 is set because the message names this connection as 00500-3.
    usuario(500, {{"hidrometro", "H9"}, {"dv_ligacao", 3}});
    for (int origem : {0, 1, 2, 3}) {
        SCOPED_TRACE(origem);
        // Each run kind gets its own request and connection, so a change left by one round cannot
        // hide or cause a failure in the next.
        const qint32 num = origem + 1, cod = 510 + origem;
        usuario(cod, {{"hidrometro", "A1"}, {"situacao", "A"}});
        pedidoC({num, 11, cod});
        // The trailing blank in "H9 " checks that the number is matched with the stored "H9"
        // without regard to padding.
        osC(num, num, "3",
            {{"data_os_termino", dia(5, 3, 2024)}, {"num_hidrometro", "H9 "}, {"leitura_hidrometro", 3}});
        caixa::Roteiro r;
        roda(origem == 2 ? listaC({num}) : UmRequerimento(num, kRefC, qint16(origem)));
        EXPECT_EQ(arq(num), "N");
        EXPECT_EQ(usu(cod, "hidrometro"), "A1");
        // The type's code C would have cut the connection, so a state still at A shows that the
        // refusal holds back the state change as well as the meter.
        EXPECT_EQ(usu(cod, "situacao"), "A");
        EXPECT_TRUE(movimentos(cod).isEmpty());
        // The fixed zeros fit one-digit request numbers only: request 1 reads 00001.032024-7, made
        // of number, month, year and check digit.
        const QString chave = QString("0000%1.032024-7").arg(num);
        const QString meio = u8(" está cadastrado com o número de hidrômetro já existente em outra ligação "
                                "(Lig. 00500-3).");
        if (origem == 0) {
            EXPECT_TRUE(problemas_.contains("Req. " + chave + meio)) << problemas_.join("|").toStdString();
        } else {
            // Stops before the first box is read when there is none. More boxes are allowed, but
            // the refusal must be the first.
            ASSERT_GE(r.quantas(), 1);
            EXPECT_EQ(r.caixas()[0].texto,
                      u8("ATENÇÃO...! O requerimento ") + chave + meio + "\r\nVerifique. Processo interrompido...!");
        }
    }
}

// Budget lines on the coming bills: instalments, months from December into
// January, merging, the cent correction; a second run charges nothing.
TEST_F(CadastroTransf, BudgetLinesAreChargedInInstalmentsOnceAndOnlyOnce)
{
    controleC("202411"); // first billing month December
    // The requests side knows the service as 5 and the accounts side as 70. The charged lines must
    // carry 70, so the checks also prove the translation.
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "LIGACAO"}, {"cod_servicoCC", 70}});
    tipoC(11, 2, "N");
    tipoC(12, 2, "N", "B");
    // `vp` is the instalment, `vpp` the first instalment and `valor` the total. `situacaoOS` does
    // double duty: it is the order's state for origin 0, and "B" with origin 1 picks the type with
    // that bill setting.
    struct Caso {
        int parcelas, tipoCobranca, origem;
        const char *vp, *vpp, *valor;
        const char *situacaoOS; // origin 0: the line's order
        QStringList linhas;
    };
    // Charge type 1 leaves the first instalment out: of 15 + 10 + 10 only two lines of 10.00
    // remain, numbered 1/2 and 2/2, and with a single instalment nothing remains. Charge type 3
    // bills them all. Type 2 bills the line of a done order but not one of origin 1 or of a
    // cancelled order. The last instalment takes the rounding: 3 x 33.33 is 99.99, so it becomes
    // 33.34 to reach 100, and 3 x 33.34 is 100.02, so it becomes 33.33 to reach 100.01.
    const Caso casos[] = {
        {3, 1, 1, "10", "15", "35", "", {"202412 70 10.00 1/2", "202501 70 10.00 2/2"}},
        {3, 3, 1, "10", "15", "35", "", {"202412 70 15.00 1/3", "202501 70 10.00 2/3", "202502 70 10.00 3/3"}},
        {1, 3, 1, "20", "0", "20", "", {"202412 70 20.00  "}},
        {2, 2, 1, "10", "0", "20", "", {}},
        {1, 1, 1, "20", "0", "20", "", {}},
        {2, 2, 0, "10", "0", "20", "3", {"202412 70 10.00 1/2", "202501 70 10.00 2/2"}},
        {2, 2, 0, "10", "0", "20", "4", {}},
        {3, 3, 1, "33.33", "33.33", "100", "",
         {"202412 70 33.33 1/3", "202501 70 33.33 2/3", "202502 70 33.34 3/3"}},
        {3, 3, 1, "33.34", "33.34", "100.01", "",
         {"202412 70 33.34 1/3", "202501 70 33.34 2/3", "202502 70 33.33 3/3"}},
        {3, 1, 1, "10", "10", "20", "B", {}}, // the type's bill is "B"
        {1, 3, 1, "20", "0", "20", "", {"202412 70 25.00 X"}}, // merged into a row there
    };
    QList<qint32> nums;
    int i = 0;
    for (const Caso &c : casos) {
        ++i;
        usuario(600 + i, {{"quadrante_zona", "1"}});
        pedidoC({i, QString(c.situacaoOS) == "B" ? 12 : 11, 600 + i, c.tipoCobranca, c.parcelas});
        // Lines of origin 1 belong to no order and keep number and year at 0. The others get 50 +
        // i, so case 6 has order 56, the number looked for in the mark below.
        const int nOS = c.origem == 0 ? 50 + i : 0;
        if (c.origem == 0)
            osC(i, nOS, c.situacaoOS, {{"data_os_termino", dia(5, 3, 2024)}}, "LIGACAO");
        insere(req(), "Orcamento",
               {{"num_requerimento", i}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", 5},
                {"origem", c.origem}, {"num_os", nOS}, {"ano_os", c.origem == 0 ? 2024 : 0},
                {"valor_parcelado", c.vp}, {"Valor_PrimeiraParc", c.vpp}, {"valor", c.valor}});
        nums << i;
    }
    // Connection 611 is the eleventh case. Its row of 5 for the same month and service must grow
    // to 25.00 and keep its complement X, so this code has to follow if the cases are moved.
    insere(contas(), "leitura_e_outros",
           {{"cod_ligacao", 611}, {"data_ref", "202412"}, {"cod_servico", 70}, {"valor", "5"}, {"complemento", "X"}});
    caixa::Roteiro r;
    roda(listaC(nums));
    EXPECT_EQ(r.quantas(), 0);
    i = 0;
    for (const Caso &c : casos) {
        ++i;
        SCOPED_TRACE(i);
        EXPECT_EQ(linhasLO(600 + i), c.linhas);
        // Sent does not mean charged: cases that expect no line must end marked as well.
        EXPECT_EQ(arq(i), "S");
    }
    // The blank before % keeps the pattern to request 6, since it would otherwise match 60 or 61
    // too. The month stands between asterisks where an SQL condition would have quotes.
    EXPECT_EQ(contas().scalar("SELECT AltCad_Novo FROM auditoria WHERE operacao = 440 AND AltCad_Novo LIKE ?",
                              {"NUM_REQUERIMENTO = 6 %"})
                  .toString(),
              "NUM_REQUERIMENTO = 6 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 56 AND ANO_OS = 2024");

    // Sent again: every charged line is recognised by its mark.
    req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = 'N'");
    // Counted before the second run so that the last check can show it wrote no further mark. The
    // lines must also stay as they were: case 11 remains at 25.00 and does not become 45.00.
    const int marcas = contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440");
    roda(listaC(nums));
    i = 0;
    for (const Caso &c : casos) {
        ++i;
        SCOPED_TRACE(i);
        EXPECT_EQ(linhasLO(600 + i), c.linhas);
    }
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440"), marcas);
}

// Order number 1 issued to request 2 and then to request 1: the connection
// type marked on request 1's order is read and unmarked there alone.
TEST_F(CadastroTransf, TheConnectionTypeMarkOfAnOrderNumberIssuedTwiceIsTheRequestsOwn)
{
    // The test needs order 1 of 2024 stored twice, which a unique key on number and year would
    // refuse.
    rqtest::tiraChaveOS(req());
    controleC();
    tipoC(11, 2, "N");
    pedidoC({2, 11, 802});
    pedidoC({1, 11, 801});
    // The description is the same as the nature of request 1's order, which is how the order leads
    // to type 4. Nothing is registered for "PISCINA", the nature of request 2's order.
    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 4}, {"Tipo", "1"}, {"descricao", "ESGOTO"}, {"Situacao", "A"}});
    insere(req(), "Orcamento", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", 5},
                                {"origem", 0}, {"num_os", 1}, {"ano_os", 2024}, {"cod_tipo_ligacao", 4}});
    // Stored before request 1's order, so a lookup by order number alone could well meet this row
    // first.
    osC(2, 1, "3", {{"observacao", "OUTRA [&]"}}, "PISCINA");
    osC(1, 1, "3", {{"observacao", "FEITO [&]"}}, "ESGOTO");
    // No run is started here. The routine takes the request from rsRequerimento, which is why the
    // test fills it by hand before the call.
    MotorTransf m(InicioTransf{});
    m.rsRequerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 1").front();
    EXPECT_TRUE(LocalizaCodTipoLigacao(m, 1, 2024));
    EXPECT_EQ(m.vCodTiposLigacao, "4");
    // The mark goes together with the blank before it, and the rest of the note stays.
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_requerimento = 1").toString(), "FEITO");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_requerimento = 2").toString(), "OUTRA [&]");
}

// Two lines of one order share its mark: the first writes it, the second
// finds it, and a second run charges neither.
// Order number 50 issued to request 2 (refused or still open) and then to
// request 1 (done): request 1's budget line of its order is charged, by
// its own order's state.
TEST_F(CadastroTransf, ABudgetLineOfAnOrderNumberIssuedTwiceGoesByItsOwnRequestsOrder)
{
    rqtest::tiraChaveOS(req());
    controleC("202411");
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "LIGACAO"}, {"cod_servicoCC", 70}});
    tipoC(11, 2, "N");
    int n = 0;
    for (const char *outra : {"4", "0"}) {
        SCOPED_TRACE(outra);
        // The declarations run from left to right, so `n` is already raised when the later ones
        // use it. The first round has request 1, order 51 and connection 601, the second request
        // 3, order 52 and connection 602, and the other request is always `num + 1`.
        const qint32 num = ++n * 2 - 1, numOS = 50 + n, cod = 600 + n;
        usuario(cod, {{"quadrante_zona", "1"}});
        pedidoC({num + 1, 11, 700 + n, 2, 1});
        // The other request's order goes in first with the same number. Taking its state "4" or
        // "0" for the budget line would leave the charge out.
        osC(num + 1, numOS, outra, {}, "LIGACAO");
        pedidoC({num, 11, cod, 2, 1});
        // With charge type 2 and origin 0 the order's state decides, so this "3" is what lets the
        // 20.00 through.
        osC(num, numOS, "3", {{"data_os_termino", dia(5, 3, 2024)}}, "LIGACAO");
        insere(req(), "Orcamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", 5},
                {"origem", 0}, {"num_os", numOS}, {"ano_os", 2024}, {"valor_parcelado", "20"},
                {"Valor_PrimeiraParc", "0"}, {"valor", "20"}});
        caixa::Roteiro r;
        roda(listaC({num}));
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        EXPECT_EQ(arq(num), "S");
        EXPECT_EQ(linhasLO(cod), QStringList{"202412 70 20.00  "});
    }
}

// Two budget lines of origin 1 both have order 0 of year 0, so they produce the same mark text,
// and one audit row stands for both. The first run must charge service 71 although the mark was
// already written for service 70 in that run, while in the second run the stored mark must hold
// back both. Blocking on a mark just written would lose the second line, and writing one per line
// would give a count of 2.
TEST_F(CadastroTransf, LinesOfOneOrderAreMarkedOnce)
{
    controleC("202411");
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "LIGACAO"}, {"cod_servicoCC", 70}});
    insere(req(), "Servico", {{"cod_servico", 6}, {"nome_servico", "RAMAL"}, {"cod_servicoCC", 71}});
    tipoC(11, 2, "N");
    usuario(601, {{"quadrante_zona", "1"}});
    pedidoC({1, 11, 601, 3, 1});
    for (int servico : {5, 6})
        insere(req(), "Orcamento",
               {{"num_requerimento", 1}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", servico},
                {"origem", 1}, {"num_os", 0}, {"ano_os", 0}, {"valor_parcelado", "20"},
                {"Valor_PrimeiraParc", "0"}, {"valor", "20"}});
    const QStringList linhas{"202412 70 20.00  ", "202412 71 20.00  "};
    caixa::Roteiro r;
    roda(listaC({1}));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linhasLO(601), linhas);
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440"), 1);
    req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = 'N'");
    roda(listaC({1}));
    EXPECT_EQ(linhasLO(601), linhas);
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440"), 1);
}

// A stored mark leaves out only the line of its own request, month and
// order: marks of another request, month or order charge nothing less.
TEST_F(CadastroTransf, AMarkLeavesOutOnlyItsOwnOrdersLine)
{
    controleC("202411");
    insere(req(), "Servico", {{"cod_servico", 5}, {"nome_servico", "LIGACAO"}, {"cod_servicoCC", 70}});
    insere(req(), "Servico", {{"cod_servico", 6}, {"nome_servico", "RAMAL"}, {"cod_servicoCC", 71}});
    insere(req(), "Servico", {{"cod_servico", 7}, {"nome_servico", "CAIXA"}, {"cod_servicoCC", 72}});
    tipoC(11, 2, "N");
    usuario(601, {{"quadrante_zona", "1"}});
    pedidoC({1, 11, 601, 3, 1});
    // Each budget line has its own order and service, so the service code in the result tells
    // which line was charged: order 51 gives 70, order 52 gives 71 and order 53 gives 72.
    for (int i : {0, 1, 2}) {
        osC(1, 51 + i, "3", {{"data_os_termino", dia(5, 3, 2024)}}, "LIGACAO");
        insere(req(), "Orcamento",
               {{"num_requerimento", 1}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", 5 + i},
                {"origem", 0}, {"num_os", 51 + i}, {"ano_os", 2024}, {"valor_parcelado", "20"},
                {"Valor_PrimeiraParc", "0"}, {"valor", "20"}});
    }
    // The first mark matches order 51 in full and leaves its line out. The others miss by one part
    // each: request 11 instead of 1, month 202402, and order year 2023.
    for (const char *marca : {"NUM_REQUERIMENTO = 1 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 51 AND ANO_OS = 2024",
                              "NUM_REQUERIMENTO = 11 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 52 AND ANO_OS = 2024",
                              "NUM_REQUERIMENTO = 1 AND DATA_REF_REQUERIMENTO = *202402* AND NUM_OS = 52 AND ANO_OS = 2024",
                              "NUM_REQUERIMENTO = 1 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 53 AND ANO_OS = 2023"})
        insere(contas(), "auditoria",
               {{"Cod_Ligacao", 0}, {"operacao", 440}, {"AltCad_Novo", marca}, {"Data_operacao", dia(1, 2, 2024)}});
    caixa::Roteiro r;
    roda(listaC({1}));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(linhasLO(601), (QStringList{"202412 71 20.00  ", "202412 72 20.00  "}));
    // Four marks were stored by the test, and the two charged lines add one each.
    EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440"), 6);
}

// Each line of request 12 meets one stored text: only a mark that starts
// with its own key (blanks before it aside), of this year and of operation
// 440, leaves the line out; one that goes on past the condition leaves it to
// charge but is found again, so no second mark is written. Case as the
// engine's LIKE compares: SQLite's ignores it, PostgreSQL's does not. A text
// that holds the condition further in is no mark: its line is charged and
// marked as its own.
TEST_F(CadastroTransf, OnlyTheRequestsOwnMarksAreFoundAndAMarkIsWrittenWhereNoneStartsWithTheCondition)
{
    const bool semCaixa = contas().backend() == db::Backend::SQLite;
    // Builds the stored texts with the engine's own function, so they follow its format and the
    // cases differ only in what is changed on purpose.
    const auto marca = [](qint32 num, const char *ref, int os) {
        return CondicaoLinhaCobrada(num, ref, os, 2024);
    };
    // Requests 112 and 120 contain the digits 12 and would be caught by a loose text match. The
    // others differ in month, text before the condition, operation, letter case, leading blanks,
    // date or trailing text. The last is charged because a text with more after the condition does
    // not read back into a key, but it gets no new mark because the search by its beginning still
    // finds it.
    const struct {
        QString texto;
        int operacao;
        QDate quando;
        bool cobrada, marcada; // the line charged; a mark of it written by the run
    } casos[] = {
        {marca(12, "202403", 51), 440, {2024, 2, 1}, false, false},
        {marca(112, "202403", 52), 440, {2024, 2, 1}, true, true},
        {marca(120, "202403", 53), 440, {2024, 2, 1}, true, true},
        {marca(12, "202402", 54), 440, {2024, 2, 1}, true, true},
        {"OBS " + marca(12, "202403", 55), 440, {2024, 2, 1}, true, true},
        {marca(12, "202403", 56), 441, {2024, 2, 1}, true, true},
        {marca(12, "202403", 57).toLower(), 440, {2024, 2, 1}, !semCaixa, !semCaixa},
        {"  " + marca(12, "202403", 58), 440, {2024, 2, 1}, false, false},
        {marca(12, "202403", 59), 440, {2023, 12, 31}, true, true},
        {marca(12, "202403", 60) + " AND 1 = 1", 440, {2024, 2, 1}, true, false},
    };
    controleC("202411");
    tipoC(11, 2, "N");
    usuario(601, {{"quadrante_zona", "1"}});
    pedidoC({12, 11, 601, 3, 1});
    QStringList cobradas;
    int i = 0;
    for (const auto &c : casos) {
        // One order, service and accounts code for each case: the second case is order 52, service
        // 6 and accounts service 71.
        const int os = 51 + i, servico = 5 + i;
        insere(req(), "Servico", {{"cod_servico", servico}, {"nome_servico", "TAXA"}, {"cod_servicoCC", 70 + i}});
        osC(12, os, "3", {{"data_os_termino", dia(5, 3, 2024)}}, "LIGACAO");
        insere(req(), "Orcamento",
               {{"num_requerimento", 12}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", servico},
                {"origem", 0}, {"num_os", os}, {"ano_os", 2024}, {"valor_parcelado", "20"},
                {"Valor_PrimeiraParc", "0"}, {"valor", "20"}});
        insere(contas(), "auditoria",
               {{"Cod_Ligacao", 0}, {"operacao", c.operacao}, {"AltCad_Novo", c.texto},
                {"Data_operacao", QDateTime(c.quando, QTime(10, 0))}});
        // Collected in rising service order, the order linhasLO returns, so the two lists can be
        // compared directly.
        if (c.cobrada)
            cobradas << QString("202412 %1 20.00  ").arg(70 + i);
        ++i;
    }
    const QString proprias = "SELECT COUNT(*) FROM auditoria WHERE operacao = 440 AND AltCad_Novo = ?";
    // Some cases already store the exact text under operation 440, such as order 51 and the one
    // dated 2023, so the count after the run proves nothing alone. The rise over this starting
    // count does.
    std::vector<int> antes;
    for (int k = 0; k < i; ++k)
        antes.push_back(contaC(proprias, {marca(12, "202403", 51 + k)}));
    caixa::Roteiro r;
    roda(listaC({12}));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(arq(12), "S");
    EXPECT_EQ(linhasLO(601), cobradas);
    i = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(contaC(proprias, {marca(12, "202403", 51 + i)}) - antes[size_t(i)], c.marcada ? 1 : 0);
        ++i;
    }
}

// A line whose service is missing fails the request in every run kind, and
// its mark goes with it, so the next run charges the line.
TEST_F(CadastroTransf, AMissingServiceFailsTheRequestAndLeavesItsLinesToCharge)
{
    controleC();
    // Service 6 exists but has no accounts service, and service 9 is not registered at all, which
    // gives the two failures. The blanks around the name check that the message trims it.
    insere(req(), "Servico", {{"cod_servico", 6}, {"nome_servico", " TAXA X "}, {"cod_servicoCC", 0}});
    tipoC(11, 2, "N");
    const QStringList textos{u8("Serviço 009 não encontrado."),
                             u8("O serviço 'TAXA X' (0006) não possui serviço relacionado ao Ruvado v Eroriza.")};
    for (int origem : {0, 1}) {
        SCOPED_TRACE(origem);
        const qint32 cod = 700 + origem;
        usuario(cod);
        // Lives across both services so that the two boxes and two beeps are counted together.
        caixa::Roteiro r;
        for (int servico : {9, 6}) {
            // Gives requests 9 and 6 for run kind 0 and 19 and 16 for kind 1, so the numbers do
            // not clash between rounds.
            const qint32 num = 10 * origem + servico;
            pedidoC({num, 11, cod, 3, 1});
            insere(req(), "Orcamento",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", servico},
                    {"origem", 1}, {"num_os", 0}, {"ano_os", 0}, {"valor_parcelado", "5"}, {"valor", "5"}});
            roda(UmRequerimento(num, kRefC, qint16(origem)));
            EXPECT_EQ(arq(num), "N");
        }
        if (origem == 0) {
            // The list holds the last run alone, and service 6 runs after 9, so the text for
            // service 9 cannot be looked for here.
            EXPECT_TRUE(problemas_.contains(textos[1])) << problemas_.join("|").toStdString();
        } else {
            ASSERT_EQ(r.quantas(), 2);
            EXPECT_EQ(r.caixas()[0].texto, textos[0] + " Verifique...!");
            EXPECT_EQ(r.caixas()[1].texto, textos[1] + " Verifique...!");
            EXPECT_EQ(r.beeps(), 2);
        }
        // The mark is written in the accounts database, so a failed request must undo it there.
        // One left behind would make a later run skip a line that was not charged.
        EXPECT_EQ(contaC("SELECT COUNT(*) FROM auditoria WHERE operacao = 440"), 0);
        EXPECT_TRUE(linhasLO(cod).isEmpty());
    }
}

// A stored mark is read back into its key, never run as a statement.
TEST_F(CadastroTransf, StoredMarksAreReadBackIntoKeysOnly)
{
    const QString t = CondicaoLinhaCobrada(12, "202403", 5, 2024);
    EXPECT_EQ(t, "NUM_REQUERIMENTO = 12 AND DATA_REF_REQUERIMENTO = *202403* AND NUM_OS = 5 AND ANO_OS = 2024");
    // The result is empty when the text is not exactly a mark, so it must be tested before its
    // fields are read.
    const auto l = LeCondicaoLinhaCobrada(t);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->num, 12);
    EXPECT_EQ(l->dataRef, "202403");
    EXPECT_EQ(l->numOS, 5);
    EXPECT_EQ(l->anoOS, 2024);
    // The text starts with a valid condition, but what follows makes the whole unreadable. Nothing
    // is cut off to save the valid part.
    EXPECT_FALSE(LeCondicaoLinhaCobrada(t + ") OR (1 = 1"));
}

// The classification service flips per order; more than one on an order clears it.
TEST_F(CadastroTransf, TheClassificationServiceFollowsItsFlipRule)
{
    for (auto [c, s] : {std::pair{1, 40}, {2, 41}, {3, 42}})
        insere(req(), "OS_CadClassif", {{"cod_classif", c}, {"cod_servicoCC", s}});
    // Order 1 has one classification, order 2 has two, and order 3 shares classification 3 with
    // order 2 but has only that one, so the count must go by order.
    for (auto [c, os] : {std::pair{1, 1}, {2, 2}, {3, 2}, {3, 3}})
        insere(req(), "OS_Classif", {{"cod_classif", c}, {"num_os", os}, {"ano_os", 2024}});
    MotorTransf m(InicioTransf{});
    // With one classification a 0 becomes its service, 40 for order 1, and a value already there
    // becomes 0. Two classifications give 0 whatever was there. Order 9 has none, so the 7 stays.
    const struct {
        int inicio;
        qint32 os;
        int fim;
    } casos[] = {{0, 1, 40}, {7, 1, 0}, {7, 2, 0}, {0, 2, 0}, {7, 9, 7}, {0, 3, 42}};
    for (const auto &c : casos) {
        // The same field is both input and result, so it has to be set again before each call.
        m.vCod_ServicoCCAux = c.inicio;
        Busca_CodServicoCC(m, c.os, 2024);
        EXPECT_EQ(m.vCod_ServicoCCAux, c.fim) << c.inicio << " " << c.os;
    }
    // The first letter of the meter number decides the diameter, in lower case too. An unknown
    // letter or a blank number gives a single blank rather than an empty text.
    EXPECT_EQ(Busca_DiametroHidrometro("y123"), u8("1/2´´"));
    EXPECT_EQ(Busca_DiametroHidrometro("C1"), u8("3/4´´"));
    EXPECT_EQ(Busca_DiametroHidrometro("E1"), u8("11/2´´"));
    EXPECT_EQ(Busca_DiametroHidrometro(" "), " ");
    EXPECT_EQ(Busca_DiametroHidrometro("Z1"), " ");
}

// The residue of an exchange: kept to charge without a reading, dropped
// when the reading of the day is the exchange reading.
TEST_F(CadastroTransf, TheExchangeResidueIsKeptOrDroppedByTheMonthsReading)
{
    controleC();
    MotorTransf m(InicioTransf{});
    // A run would normally supply the month; the routine is called alone here, so the test sets
    // it.
    m.vData_Ref = "202403";
    const QDateTime fim(QDate(2024, 3, 5), QTime(10, 0));
    // Without a reading the residue goes from P to C with its LeituraAnt of 10. A reading of 20 on
    // or before the exchange day equals the exchange reading, so nothing is left and the row goes.
    // An earlier reading of 15 moves LeituraAnt up to 15. A reading of 08/03, after the exchange
    // of 05/03, is not counted even though it is 20.
    const struct {
        qint32 cod;
        int leituraAnt, troca;
        std::optional<std::pair<QDateTime, int>> leitura;
        QString resultado;
    } casos[] = {
        {1, 10, 20, std::nullopt, "10 C"},
        {2, 10, 20, std::pair{QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 20}, "apagada"},
        {3, 10, 20, std::pair{QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 20}, "apagada"},
        {4, 10, 20, std::pair{QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 15}, "15 C"},
        {5, 10, 20, std::pair{QDateTime(QDate(2024, 3, 8), QTime(0, 0)), 20}, "10 C"},
    };
    for (const auto &c : casos) {
        insere(contas(), "DadosAdicionaisUsuario13",
               {{"Cod_Ligacao", c.cod}, {"Num_OS", c.cod}, {"Ano_OS", 2024}, {"LeituraAnt", c.leituraAnt},
                {"LeituraTroca", c.troca}, {"Situacao", "P"}, {"HidrometroAnt", ""}, {"HidrometroTroca", ""},
                {"Data_Proc", ""}});
        if (c.leitura)
            insere(contas(), "leitura_e_outros",
                   {{"cod_ligacao", c.cod}, {"data_ref", "202403"}, {"cod_servico", 1},
                    {"data_leitura", c.leitura->first}, {"leitura", c.leitura->second}});
        VerificaCobranca_Residuo(m, c.cod, 2024, fim);
        const db::Rows r =
            contas().query("SELECT LeituraAnt, Situacao FROM DadosAdicionaisUsuario13 WHERE Num_OS = ?", {c.cod});
        // A deleted row has no fields to compare, so it is given a word of its own.
        EXPECT_EQ(r.isEmpty() ? QString("apagada") : r.front().text("LeituraAnt") + " " + r.front().text("Situacao"),
                  c.resultado)
            << c.cod;
    }
}

// The routines the new-connection writer calls: the master's meter, the
// connection types to charge, and the execution data of the done orders.
TEST_F(CadastroTransf, TheNewConnectionsMeterRoutinesReadTheMasterTheTypesAndTheDoneOrders)
{
    controleC();
    usuario(800, {{"hidrometro", "M1"}, {"diametro_hidr", "1/2"}, {"dt_ligacao_h", dia(2, 1, 2020)}});
    usuario(801, {{"hidrometro", "N1"}});
    // Passing a date that is also a default works because pedidoC replaces the field instead of
    // naming the column twice.
    pedidoC({1, 11, 801}, {{"data_requerimento", dia(1, 3, 2024)}});
    MotorTransf m(InicioTransf{});
    m.rsRequerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 1").front();
    caixa::Roteiro r;
    // The routine writes to the connection opened here and takes the master's code as an argument,
    // so 801 is the row that receives the data.
    m.rsUsuario.abre(contas().query("SELECT * FROM usuario WHERE cod_ligacao = 801").front());
    // Connection 999 does not exist: the routine warns in a box and returns, and the engine can be
    // used again for the next call.
    Grava_Hidrom_Mestre_Tipo3(m, 999);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Dados da ligação mestre não encontrados. Verifique...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    Grava_Hidrom_Mestre_Tipo3(m, 800);
    EXPECT_EQ(usu(801, "hidrometro"), "M1");
    EXPECT_EQ(usu(801, "diametro_hidr"), "1/2");
    EXPECT_EQ(usu(801, "dt_ligacao_h"), "02/01/2020");

    insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 4}, {"Tipo", "1"}, {"descricao", "ESGOTO"}, {"Situacao", "A"}});
    insere(req(), "Orcamento", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefC}, {"cod_servico_e_outros", 5},
                                {"origem", 0}, {"num_os", 1}, {"ano_os", 2024}, {"cod_tipo_ligacao", 4}});
    osC(1, 1, "3", {{"observacao", "FEITO [&]"}, {"data_os_termino", dia(4, 3, 2024)}}, "ESGOTO");
    // The latest of the done orders. Its empty diameter and its nature without a connection type
    // make it serve both the type routine and the execution data below.
    osC(1, 2, "3", {{"observacao", "X [&]"}, {"data_os_termino", dia(6, 3, 2024)}, {"num_hidrometro", "E7"},
                    {"leitura_hidrometro", 4}, {"Diametro_Hidr", ""}},
        "PISCINA");
    osC(1, 3, "4", {{"num_hidrometro", "F9"}}, "AGUA");
    EXPECT_TRUE(LocalizaCodTipoLigacao(m, 1, 2024));
    // The mark is removed even though no type is found, so each marked order is looked at once.
    // The third call, on order 1 again, returns false for the same reason, and the list stays at
    // "4" without a repeat.
    EXPECT_FALSE(LocalizaCodTipoLigacao(m, 2, 2024)); // no such type: the mark goes
    EXPECT_FALSE(LocalizaCodTipoLigacao(m, 1, 2024)); // mark gone
    EXPECT_EQ(m.vCodTiposLigacao, "4");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 1").toString(), "FEITO");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 2").toString(), "X");

    // Two orders are done, on 04/03 and 06/03, and the later one gives the date, the meter and the
    // reading. Order 3 has the highest number, but being cancelled it must not bring in F9.
    LocalizarDataExecucao(m);
    EXPECT_EQ(m.vDataExecucao, QDate(2024, 3, 6));
    EXPECT_EQ(m.vHidrometroNovo, "E7");
    EXPECT_EQ(m.vLeituraInstalacao, 4);
}
