// Debt notices and cut-order debts written by a collector send.

#include "coletor_teste.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/gatilhos.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/reaviso_debitos.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

namespace rqtest {
namespace {

using namespace rq::coletor;

// Runs a collector send from seeded tables to the written file. cliente() inserts a customer with
// its bills and its order, envia() generates the file, linhasDebito() reads the debt lines back
// and ident() builds the identifier expected in them. Options and results live in the global state
// reached through envio(), so SetUp resets the options and TearDown takes the writers out.
class ReavisoEnvioTeste : public ColetorTeste {
protected:
    void SetUp() override
    {
        ColetorTeste::SetUp();
        tipo(10, "LIGACAO");
        membro(1, "JOAO");
        equipe(5, 1, 1, "EQUIPE NORTE");
        // The four route keys are the ones cliente() gives its customers, which ties them to this
        // route.
        insere(contas(), "rota_leitura", {{"quadrante_zona", "01"}, {"sub_quadrante_rota", 2}, {"setor", 3},
                                          {"quadra", 4}, {"vencimento", "100"}});
        // The notices fall due on 15/05, the data_prorrog, while the row is looked up by 10/05,
        // its data_venc. Without this row the send stops with a message.
        insere(contas(), "Vencimento", {{"data_venc", dia(10, 5, 2024)}, {"data_prorrog", dia(15, 5, 2024)}});
        RegistraEscritoresReaviso();
        // The work-order writer's cut flag, per order, as the test chooses.
        RegistraEscritorColetor(SlotOrdemServico, [this](ContextoArquivo &ctx) {
            // cortes is read while the send runs, not when the writer is registered, so a test may
            // fill it at any time before envia().
            const bool corte = cortes.contains(ctx.ordemAtual->numOS);
            // This flag is overwritten by the next order and ends with the value of the last one.
            // DebitosOrdem, below, keeps one answer per order under a key such as "400/2024".
            ctx.envio.EnviaDebitos = corte;
            ctx.envio.DebitosOrdem.insert(QString::number(ctx.ordemAtual->numOS) + "/" + ctx.ordemAtual->anoOS, corte);
        });
        rq::OpcoesReaviso &o = envio().Reaviso;
        // The options belong to the global state and outlive a test, so they go back to their
        // defaults before the values below are set.
        o = {};
        o.ReavisoDebitos = true;
        o.vTipoReaviso = 0;
        // The service the fee line is charged under. With 0 here the notice is still made but no
        // fee is charged.
        o.vCodServicoReaviso = 40;
        o.vValorTaxaReaviso = db::Dinheiro::deTexto("2.00");
        o.vMesReferencia = "05/2024";
        o.MesReferencia = "05/2024";
        // Bills and guides are judged overdue against this day: one due on 10/04/2024 is, one due
        // on 10/06/2024 is not.
        o.vDataBaseEmissao = QDate(2024, 5, 20);
        o.tipo_autarquia = "1";
        o.ident_empresa = "0123";
    }
    void TearDown() override
    {
        // The order writer's lambda holds this fixture's address. Left registered, it would be
        // called on a destroyed object by a later send.
        for (SlotColetor s : {SlotOrdemServico, SlotDebitos})
            RegistraEscritorColetor(s, {});
        RegistraDesfazEnvioColetor({});
        // The base goes last, the reverse of SetUp.
        ColetorTeste::TearDown();
    }
    // A reference to the global state: what a test changes here is what the send reads, and what
    // the send leaves here is what the test checks.
    rq::EnvioColetor &envio() { return rq::estado().Coletor; }
    // A customer with an order of its own and its open bills (month, value).
    void cliente(qint32 ligacao, qint32 numOS, const QVector<std::pair<QString, QString>> &contasAbertas,
                 const Campos &mais = {})
    {
        // "S" in sai_ordem_corte and "A" in situacao are what lets the customer get a notice; with
        // "N" or "C" it gets none.
        Campos c{{"Cod_ligacao", ligacao}, {"dv_ligacao", 7}, {"sai_ordem_corte", "S"}, {"situacao", "A"},
                 {"quadrante_zona", "01"}, {"sub_quadrante_rota", 2}, {"setor", 3}, {"quadra", 4},
                 {"nome", "MARIA"}, {"sub_quadra", "A"}, {"lote", 9}};
        for (const auto &m : mais)
            c.push_back(m);
        insere(contas(), "Usuario", c);
        ordem(numOS);
        // ordem() makes the request under the order's own number, so the link to the connection
        // can only be written after it.
        req().exec("UPDATE Requerimento SET Cod_ligacao = ? WHERE Num_requerimento = ?", {ligacao, numOS});
        int guia = 0;
        for (const auto &[mes, valor] : contasAbertas) {
            // Each bill is due on the 10th of its month and extended to the 15th: "202402" gives
            // 10/02/2024 and 15/02/2024. The A18 lines print the first of the two.
            const QDate venc = QDate::fromString(mes + "10", "yyyyMMdd");
            insere(contas(), "Espelho_conta",
                   {{"Cod_ligacao", ligacao}, {"data_ref", mes}, {"dv_guia", 1}, {"valor_conta", valor},
                    {"Dt_venc", venc.startOfDay()}, {"dt_prorrog", venc.addDays(5).startOfDay()}, {"situacao", "0"},
                    {"num_guia", ++guia}});
            // The billing row that goes with the bill, under the same connection and month.
            insere(contas(), "Faturamento",
                   {{"cod_ligacao", ligacao}, {"data_ref", mes}, {"cod_servico", 1}, {"situacao", "1"}});
        }
    }
    void envia()
    {
        envio().EnvioOnLine = false;
        envio().EquipeColetor = "5";
        // Cleared before each send, since a stopped one leaves it true and a test may send more
        // than once.
        envio().ErroArquivoColetor = false;
        Gera_ArquivoOSColetor(envio());
    }
    QStringList linhasDebito(const QString &arquivo)
    {
        QStringList out;
        // Keeps the lines in file order, so the tests also pin the order in which they are
        // written.
        for (const QString &l : linhas(arquivo))
            if (l.startsWith("A17") || l.startsWith("A18"))
                out << l;
        return out;
    }
    int contaContas(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b).toInt(); }
    // Builds the notice identifier: type, index in two digits, connection in five, a point, month
    // and year, a dash and the check digit. The digit is computed with "0" in the place of the
    // type whatever the type is: type 6, index 1, connection 804 gives "60100804.052024-" followed
    // by the digit of "00100804052024".
    static QString ident(int tipo, int indice, int ligacao, const QString &mmaaaa)
    {
        const QString base = QString::number(tipo) + rq::zeros(indice, 2) + rq::zeros(ligacao, 5) + "." + mmaaaa;
        return base + "-" + QString::number(rq::Calcula_DVGuia("0" + rq::zeros(indice, 2) + rq::zeros(ligacao, 5) + mmaaaa));
    }
    // Orders the registered writer reports as cuts. It starts empty, so a test that does not fill
    // it sends no cut order.
    QSet<qint32> cortes;
};

TEST_F(ReavisoEnvioTeste, ThreeOpenBillsMakeOneNoticeWithItsGuidesFeeAndLines)
{
    // The months are given out of order on purpose: the A18 lines must come out sorted. The notice
    // adds 20.50, 10.00 and 5.00 to 35.50.
    cliente(12345, 100, {{"202402", "20.50"}, {"202401", "10.00"}, {"202403", "5.00"}});
    caixa::Roteiro r;
    envia();
    // No answer was scripted, so any box is a stop. Its text goes into the failure message to tell
    // which one it was.
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    ASSERT_TRUE(envio().EnvioColetorOK);
    const db::Rows n = contas().query("SELECT * FROM ContaArraste");
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n.front().integer("Indice"), 1);
    EXPECT_EQ(n.front().text("data_proc"), "202405");
    EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_contaarraste")), db::Dinheiro::deTexto("35.50"));
    EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_inicial_guia")), db::Dinheiro::deTexto("35.50"));
    EXPECT_EQ(n.front().dateTime("dt_venc").date(), QDate(2024, 5, 15));
    EXPECT_EQ(n.front().text("periodo"), "R0000000000052024");
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias WHERE Indice = 1"), 3);
    const db::Rows taxa = contas().query("SELECT data_ref, valor, situacao, quadrante_zona FROM leitura_e_outros");
    ASSERT_EQ(taxa.size(), 1);
    // The fee goes on the bill of the month after the reference month: 05/2024 gives 202406.
    EXPECT_EQ(taxa.front().text("data_ref"), "202406");
    EXPECT_EQ(db::Dinheiro::deVariant(taxa.front().value("valor")), db::Dinheiro::deTexto("2"));
    // The key both line kinds carry after their three-character code: order in six digits, year,
    // the order's digit 3 and four blanks, 15 characters in all.
    const QString chave = "00010020243    ";
    // An A17 line has the due date at position 18, the value in 12 characters at 28, the
    // collection code in 50 characters at 40, blank here, and the identifier from 90 on. An A18
    // line has month, due date and value of one bill after the key.
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList({"A17" + chave + "15/05/2024000000035.50" + QString(50, ' ') + ident(0, 1, 12345, "052024"),
                           "A18" + chave + "01/202410/01/2024000000010.00",
                           "A18" + chave + "02/202410/02/2024000000020.50",
                           "A18" + chave + "03/202410/03/2024000000005.00"}));
    EXPECT_TRUE(ident(0, 1, 12345, "052024").startsWith("00112345.052024-"));

    // A second file of the month: the next index, a new digit, the fee grown.
    ordem(101);
    req().exec("UPDATE Requerimento SET Cod_ligacao = 12345 WHERE Num_requerimento = 101");
    // Takes order 100 out of the work table, so the second file carries order 101 alone.
    req().exec("DELETE FROM " + tabela + " WHERE valor06 = 100");
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 2);
    const QStringList segunda = linhasDebito(pasta("arquivos/24070002.EOS"));
    // The three bills are still open and are listed again under the new notice, hence one A17 and
    // three A18 lines.
    ASSERT_EQ(segunda.size(), 4);
    EXPECT_TRUE(segunda.front().endsWith(ident(0, 2, 12345, "052024")));
    // The second notice adds its 2.00 to the fee already on that bill, 2.00 + 2.00 = 4.00.
    EXPECT_EQ(db::Dinheiro::deVariant(contas().scalar("SELECT valor FROM leitura_e_outros")), db::Dinheiro::deTexto("4"));
}

TEST_F(ReavisoEnvioTeste, TheBoxesChooseTheBillsAndTheCustomers)
{
    // One choice of options applied over those of SetUp, with the notice it must give. A null
    // total goes with zero notices.
    struct Caso {
        const char *caso;
        std::function<void(rq::OpcoesReaviso &)> opcoes;
        int notas;       // notices made
        const char *total;
    };
    // The bills are 10.00 in January, 20.50 in February and 5.00 in March. Up to 02/2024 there are
    // two: fewer than the minimum 3, so no notice, but enough for the minimum 2, which gives
    // 30.50. The period from 02/2024 to 03/2024 gives 20.50 + 5.00 = 25.50.
    const Caso casos[] = {
        {"limit month, minimum 3, two old bills",
         [](rq::OpcoesReaviso &o) { o.PorDataRef = true; o.DataRef2 = "02/2024"; o.NumContas01 = 3; }, 0, nullptr},
        {"limit month, minimum 2",
         [](rq::OpcoesReaviso &o) { o.PorDataRef = true; o.DataRef2 = "02/2024"; o.NumContas01 = 2; }, 1, "30.50"},
        {"both boxes: the days rule reaches its minimum",
         [](rq::OpcoesReaviso &o) {
             // By month just the January bill counts, one against a minimum of 3, so this rule
             // alone would give no notice.
             o.PorDataRef = true; o.DataRef2 = "01/2024"; o.NumContas01 = 3;
             // Ninety days before 20/05/2024 is 20/02/2024. The January and February bills were
             // due before that and the March one was not, so two bills meet the minimum of 2 and
             // make 30.50.
             o.PorDiasAtraso = true; o.DiasAtraso = 90; o.NumContas02 = 2;
         },
         1, "30.50"},
        {"period", [](rq::OpcoesReaviso &o) { o.PorPeriodo = true; o.PeriodoInicial = "02/2024"; o.PeriodoFinal = "03/2024"; },
         1, "25.50"},
        {"no fee service", [](rq::OpcoesReaviso &o) { o.vCodServicoReaviso = 0; }, 1, "35.50"},
    };
    // Raised before use, so the first case has order 201 and connection 20001. A connection per
    // case keeps the notices of one out of the query of the next.
    qint32 os = 200, ligacao = 20000;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        ++os;
        ++ligacao;
        // Without this the orders of the earlier cases would be sent again and would add notices
        // and fees.
        req().exec("DELETE FROM " + tabela);
        cliente(ligacao, os, {{"202401", "10.00"}, {"202402", "20.50"}, {"202403", "5.00"}});
        rq::OpcoesReaviso salvo = envio().Reaviso;
        c.opcoes(envio().Reaviso);
        caixa::Roteiro r;
        envia();
        // Restored straight after the send, before the first ASSERT, which would leave the test on
        // failure.
        envio().Reaviso = salvo;
        ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        const db::Rows n = contas().query("SELECT vr_contaarraste FROM ContaArraste WHERE Cod_Ligacao = ?", {ligacao});
        ASSERT_EQ(n.size(), c.notas);
        if (c.total) {
            EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_contaarraste")), db::Dinheiro::deTexto(c.total));
        }
    }
    // Five cases but three fees: the first made no notice and the last has no fee service.
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM leitura_e_outros"), 3);
}

TEST_F(ReavisoEnvioTeste, SkippedCustomersAndAnOpenDeliveredNotice)
{
    // Under "S3" an open delivered notice holds back just the bills it lists, and the new notice
    // is itself recorded as delivered. Under "S2", further down, it holds back the customer.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 113, "S3");
    cliente(301, 301, {{"202401", "10.00"}, {"202402", "20.50"}, {"202403", "5.00"}});
    // An open delivered notice holding January and February.
    insere(contas(), "ContaArraste", {{"Cod_Ligacao", 301}, {"data_proc", "202404"}, {"tipo", 0}, {"Indice", 1},
                                      {"situacao", "0"}, {"Nome_Notif", "MARIA"}, {"dt_emissao", dia(1, 4, 2024)},
                                      {"modificacao", " "}});
    // The guide rows belong to the notice by connection, month, type and index, so these four
    // repeat the values of the row above.
    for (const char *m : {"202401", "202402"})
        insere(contas(), "ContaArraste_Guias", {{"Cod_ligacao", 301}, {"Data_Proc", "202404"}, {"Tipo", 0}, {"Indice", 1},
                                                {"Data_Ref", m}, {"Origem", 0}, {"IndiceReq", 0}, {"Num_Guia", 1},
                                                {"tipo_reg", 0}});
    cliente(302, 302, {{"202401", "10.00"}}, {});
    // Customers 302 and 303 each have an open bill, so the flag and the status changed here are
    // what keeps them out.
    contas().exec("UPDATE Usuario SET sai_ordem_corte = 'N' WHERE Cod_ligacao = 302");
    cliente(303, 303, {{"202401", "10.00"}});
    contas().exec("UPDATE Usuario SET situacao = 'C' WHERE Cod_ligacao = 303");
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const db::Rows n = contas().query("SELECT Cod_Ligacao, vr_contaarraste, Nome_Notif, Dt_Notificacao FROM ContaArraste "
                                      "WHERE data_proc = '202405'");
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n.front().integer("Cod_Ligacao"), 301);
    // January and February are held by the notice of 202404, which leaves the March bill of 5.00.
    EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_contaarraste")), db::Dinheiro::deTexto("5.00"));
    EXPECT_EQ(n.front().text("Nome_Notif"), "MARIA");
    // The delivery is dated on the notice's due date, 15/05/2024, not on the base date of 20/05.
    EXPECT_EQ(n.front().dateTime("Dt_Notificacao").date(), QDate(2024, 5, 15));

    // S2: the open delivered notice keeps the customer out.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 113, "S2");
    req().exec("DELETE FROM " + tabela);
    // Puts the order back in the emptied work table, so the send has something to do and the count
    // below stays at 1 because of the rule, not for want of an order.
    linhaTrabalho(301, 3);
    envia();
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste WHERE data_proc = '202405'"), 1);
}

TEST_F(ReavisoEnvioTeste, APaidNoticeCarriesItsCollectionCode)
{
    // Asks for the collection code, the field that is blank in a notice made without it.
    envio().Reaviso.ComPagto = true;
    cliente(12345, 100, {{"202401", "1234.56"}});
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const QStringList l = linhasDebito(pasta("arquivos/24070001.EOS"));
    // The code has 44 digits and is filled with 6 blanks up to the 50 of its field. The 0123 after
    // the value is the ident_empresa given in SetUp.
    ASSERT_EQ(l.size(), 2);
    // Collection code: value 00000123456, due 15/05/2024, type 0, index 01, connection, month 05 and 2024, "1".
    EXPECT_EQ(l.front().mid(40, 50), "81640000012345601232024051500001123450520241" + QString(6, QChar(' ')));
    // In its own field the same value is written with a point and zeros on the left, 12 characters
    // wide.
    EXPECT_EQ(l.front().mid(28, 12), "000001234.56");
}

TEST_F(ReavisoEnvioTeste, ADueDateStopRollsTheSendBack)
{
    cliente(12345, 100, {{"202401", "10.00"}});
    // The notice cannot get a due date now, which raises a box in the middle of the send.
    contas().exec("DELETE FROM Vencimento");
    caixa::Roteiro r;
    // Queued before the send, as the box appears while envia() is running.
    r.responde(caixa::Cancel);
    envia();
    ASSERT_GE(r.quantas(), 1);
    EXPECT_TRUE(r.textos().join("|").contains(u8("O Vencimento 10/05/2024 não esta cadastrado. Verifique...!")));
    EXPECT_FALSE(envio().EnvioColetorOK);
    EXPECT_TRUE(envio().ErroArquivoColetor);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM leitura_e_outros"), 0);
    // The record of the send itself is undone too. A send that was written and then failed to
    // transmit keeps its record, as the next test shows.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM OS_COLETOR"), 0);
}

TEST_F(ReavisoEnvioTeste, AFailedTransmissionGivenUpLeavesNoNoticeGuideOrFee)
{
    cliente(12345, 100, {{"202401", "10.00"}, {"202402", "20.50"}});
    // A fee already on the next bill from elsewhere keeps its own value.
    cliente(12346, 101, {{"202401", "10.00"}});
    // Same service and month as the fee of the send, so the charge for connection 12346 meets this
    // line instead of making one.
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", 12346}, {"cod_servico", 40}, {"data_ref", "202406"},
                                          {"valor", "7.00"}});
    respostas({"001"});
    caixa::Roteiro r;
    // Answering No to the single box gives the send up.
    r.responde(caixa::No);
    envia();
    EXPECT_FALSE(envio().EnvioColetorOK);
    EXPECT_EQ(r.quantas(), 1);
    // The send stays on record with status 2, while its notices, guides and fees are taken back.
    EXPECT_EQ(numero("SELECT situacao FROM OS_COLETOR"), 2);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias"), 0);
    const db::Rows taxas = contas().query("SELECT cod_ligacao, valor FROM leitura_e_outros");
    // The fee line of 12345 came with the send and goes with it. That of 12346 was there before,
    // so it stays and ends at its own 7.00.
    ASSERT_EQ(taxas.size(), 1);
    EXPECT_EQ(taxas.front().integer("cod_ligacao"), 12346);
    EXPECT_EQ(db::Dinheiro::deVariant(taxas.front().value("valor")), db::Dinheiro::deTexto("7"));
}

TEST_F(ReavisoEnvioTeste, CutOrdersCarryTheirOwnDebts)
{
    // Notices are off, so the A18 lines found here can come only from the cut orders.
    envio().Reaviso.ReavisoDebitos = false;
    // The natures are pairs of digits run together: "0525" is 05 and 25, "05" is 05 alone. A debt
    // list is read only on a type that includes 25.
    tipo(11, "CORTE", "0525");
    tipo(12, "VISTORIA", "05");
    // Makes an open bill without an order or customer row, unlike cliente(), since here the orders
    // name their debts themselves.
    auto conta = [&](qint32 lig, const QString &mes, const QString &valor) {
        insere(contas(), "Espelho_conta", {{"Cod_ligacao", lig}, {"data_ref", mes}, {"valor_conta", valor},
                                           {"Dt_venc", QDate::fromString(mes + "10", "yyyyMMdd").startOfDay()},
                                           {"situacao", "0"}});
    };
    conta(500, "202401", "11.00");
    conta(500, "202402", "12.00");
    conta(501, "202312", "13.00");
    conta(600, "202402", "14.00");
    conta(600, "202403", "15.00");
    // Order 400: three motive rows, one of a bill no longer there.
    ordem(400);
    // The motive values differ from those of the bills on purpose: 1.00, 2.00 and 99.00 reach the
    // file, not 11.00, 12.00 and 13.00, while the due dates come from the bills. The row of 202301
    // has no bill and gives no line.
    for (const auto &[lig, mes, valor] : {std::tuple{501, "202312", "99.00"}, {500, "202402", "2.00"},
                                           {500, "202401", "1.00"}, {500, "202301", "7.00"}})
        insere(contas(), "OrdemCorteMotivo", {{"Cod_ligacao", lig}, {"Num_os", 400}, {"Ano_os", kAno},
                                              {"Num_guia", lig}, {"Data_ref", mes}, {"Valor", valor}});
    // Order 401: a list of two items on a type of natures 05 and 25.
    ordem(401, 3, 11);
    // An item is "*", the connection in five digits, a dash, month and year: "00600-032024" is the
    // March 2024 bill of connection 600. March is listed first here, yet the file has February
    // first.
    insere(req(), "OS_Adicional09", {{"num_os", 401}, {"ano_os", kAno}, {"Tipo", 1},
                                     {"memo01", "* 00600-032024 R$ 15,00\r\n* 00600-022024 R$ 14,00"}});
    // Order 402: a list without "*"; order 403: a type without nature 25; order 404: not a cut.
    ordem(402, 3, 11);
    insere(req(), "OS_Adicional09", {{"num_os", 402}, {"ano_os", kAno}, {"Tipo", 1}, {"memo01", u8("NÃO POSSUI DÉBITOS")}});
    ordem(403, 3, 12);
    insere(req(), "OS_Adicional09", {{"num_os", 403}, {"ano_os", kAno}, {"Tipo", 1}, {"memo01", "* 00600-032024"}});
    // Same type and kind of list as order 401, so only its absence from cortes keeps it out of the
    // file.
    ordem(404, 3, 11);
    insere(req(), "OS_Adicional09", {{"num_os", 404}, {"ano_os", kAno}, {"Tipo", 1}, {"memo01", "* 00600-032024"}});
    // If the debts were decided by the flag of the last order written, that of 404 would drop the
    // lines of the others. This pins that each order is judged by its own entry.
    cortes = {400, 401, 402, 403}; // the last order written (404) is not a cut
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // Within order 400 the connection sorts before the month: both bills of 500 come ahead of the
    // older 12/2023 bill of 501.
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList({"A1800040020243    01/202410/01/2024000000001.00",
                           "A1800040020243    02/202410/02/2024000000002.00",
                           "A1800040020243    12/202310/12/2023000000099.00",
                           "A1800040120243    02/202410/02/2024000000014.00",
                           "A1800040120243    03/202410/03/2024000000015.00"}));
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 0);
}

// Order 401 issued to request 900 (written first, of a type without nature
// 25) and to request 401 (a cut type): the list of debts is read as the cut
// order's, the lowest request's, the one the batch row names.
TEST_F(ReavisoEnvioTeste, ACutOrderNumberIssuedTwiceTakesTheTypeOfTheLowestRequest)
{
    envio().Reaviso.ReavisoDebitos = false;
    // The same order number and year are inserted twice below, which the key on the orders would
    // refuse, so it is removed first.
    tiraChaveOS(req());
    tipo(11, "CORTE", "0525");
    tipo(12, "VISTORIA", "05");
    insere(contas(), "Espelho_conta", {{"Cod_ligacao", 600}, {"data_ref", "202403"}, {"valor_conta", "15.00"},
                                       {"Dt_venc", dia(10, 3, 2024)}, {"situacao", "0"}});
    insere(req(), "Requerimento", {{"Num_requerimento", 900}, {"Data_ref_requerimento", kRef},
                                   {"Tipo_requerimento", 12}, {"Situacao", 3}});
    // Inserted ahead of the order of request 401, so a search that took the first row found would
    // read type 12 and give no debts.
    insere(req(), "OS", {{"num_os", 401}, {"ano_os", kAno}, {"dv_os", 3}, {"num_requerimento", 900},
                         {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"observacao", "ANTES"}});
    ordem(401, 3, 11);
    insere(req(), "OS_Adicional09", {{"num_os", 401}, {"ano_os", kAno}, {"Tipo", 1},
                                     {"memo01", "* 00600-032024 R$ 15,00"}});
    cortes = {401};
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // One line, although the number stands for two orders: neither the second row nor its type may
    // repeat or drop it.
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList{"A1800040120243    03/202410/03/2024000000015.00"});
}

TEST_F(ReavisoEnvioTeste, AnotherWorkstationDrawingTheSameIndexMakesTheSendTakeTheNext)
{
    cliente(12345, 100, {{"202401", "10.00"}});
    // Another workstation writes notice 1 of the connection and commits it
    // while this send is drawing its index.
    std::promise<void> escreveu;
    // The order of events is fixed by the promise: the row is inserted, the send is let go, and
    // the commit follows 700 ms later. The send therefore starts with index 1 taken but not yet
    // committed.
    std::thread outra([&] {
        // A connection of its own is needed, since on the send's connection the uncommitted row
        // would be part of the same session.
        std::unique_ptr<db::Connection> o = outraConexao("CONTAS", "REQUERIM");
        db::Transaction t(*o);
        o->exec("INSERT INTO " + o->tableName({}, "ContaArraste") +
                    " (Cod_Ligacao, data_proc, tipo, Indice, situacao, modificacao) VALUES (12345, '202405', 0, 1, "
                    "'0', ' ')");
        // Signalled before the commit; after it, the send would simply find notice 1 and the clash
        // would not be tested.
        escreveu.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        t.commit();
    });
    escreveu.get_future().wait();
    caixa::Roteiro r;
    envia();
    // Joined before the first ASSERT: leaving the test with the thread still joinable would end
    // the whole program, and the thread uses local variables of this function.
    outra.join();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_TRUE(envio().EnvioColetorOK);
    // One notice is the other workstation's, with index 1 and no guides; the other is this send's,
    // with index 2 and its single bill.
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste WHERE Cod_Ligacao = 12345"), 2);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias WHERE Indice = 2"), 1);
    const QStringList l = linhasDebito(pasta("arquivos/24070001.EOS"));
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l.front().endsWith(ident(0, 2, 12345, "052024")));
}

TEST_F(ReavisoEnvioTeste, ACustomerOfTwoOrdersGetsANoticePerOrderAndTheUndoTakesBothBack)
{
    // Control 113 is not set to "S3" here, so the first notice does not hold its bills and the
    // second order of the same connection lists them again.
    cliente(12345, 100, {{"202401", "10.00"}, {"202402", "20.50"}, {"202403", "5.00"}});
    // This order is written between the other two and must neither get lines nor disturb the index
    // drawn for connection 12345.
    cliente(12346, 101, {}); // no open bill between them
    ordem(102);
    req().exec("UPDATE Requerimento SET Cod_ligacao = 12345 WHERE Num_requerimento = 102");
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const db::Rows n = contas().query("SELECT Cod_Ligacao, Indice, vr_contaarraste FROM ContaArraste ORDER BY Indice");
    ASSERT_EQ(n.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(n[i].integer("Cod_Ligacao"), 12345);
        EXPECT_EQ(n[i].integer("Indice"), i + 1);
        // Both notices carry the full 35.50, as each lists the same three bills.
        EXPECT_EQ(db::Dinheiro::deVariant(n[i].value("vr_contaarraste")), db::Dinheiro::deTexto("35.50"));
        EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias WHERE Indice = ?", {i + 1}), 3);
    }
    const db::Rows taxa = contas().query("SELECT cod_ligacao, valor FROM leitura_e_outros");
    ASSERT_EQ(taxa.size(), 1);
    EXPECT_EQ(taxa.front().integer("cod_ligacao"), 12345);
    // Two notices charge one line twice: 2.00 + 2.00.
    EXPECT_EQ(db::Dinheiro::deVariant(taxa.front().value("valor")), db::Dinheiro::deTexto("4"));
    QStringList esperadas;
    // Pairs each order with the index its notice drew: order 100 has 1 and order 102 has 2. Order
    // 101 has no bill and no entry.
    for (const auto &[chave, indice] : {std::pair{QString("00010020243    "), 1}, {QString("00010220243    "), 2}})
        esperadas << "A17" + chave + "15/05/2024000000035.50" + QString(50, ' ') + ident(0, indice, 12345, "052024")
                  << "A18" + chave + "01/202410/01/2024000000010.00" << "A18" + chave + "02/202410/02/2024000000020.50"
                  << "A18" + chave + "03/202410/03/2024000000005.00";
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")), esperadas);

    // Given up, the send leaves no fee line it made, though it charged it twice.
    DesfazReavisosEnvio(contas(), 0, envio().NumArqColetor, envio().DataProcArqColetor);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM leitura_e_outros"), 0);
}

// Taken back charge by charge, a fee of 0,10 charged three times leaves a
// line of exactly nothing, which goes with the send on both backends.
TEST_F(ReavisoEnvioTeste, TheUndoTakesBackAFeeChargedThreeTimesToTheCent)
{
    // Ten cents has no exact binary form: in floating point, three additions and three
    // subtractions of 0.1 leave a tiny remainder, and a line tested for zero would stay behind.
    envio().Reaviso.vValorTaxaReaviso = db::Dinheiro::deTexto("0.10");
    cliente(12345, 100, {{"202401", "10.00"}});
    for (qint32 os : {101, 102}) {
        ordem(os);
        req().exec("UPDATE Requerimento SET Cod_ligacao = 12345 WHERE Num_requerimento = ?", {os});
    }
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // Three orders of one connection give three notices, hence the three charges on one line.
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 3);
    // Compared as text, to pin the two decimal places as well as the amount.
    EXPECT_EQ(db::Dinheiro::deVariant(contas().scalar("SELECT valor FROM leitura_e_outros")).texto(), "0.30");
    DesfazReavisosEnvio(contas(), 0, envio().NumArqColetor, envio().DataProcArqColetor);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM leitura_e_outros"), 0);
}

TEST_F(ReavisoEnvioTeste, ANoticeDeliveredEarlierInTheSameSendKeepsItsBillsOutOfTheNext)
{
    // "S3" records the first notice as delivered while the send is still running, and that is what
    // shuts its two bills to order 302.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 113, "S3");
    cliente(301, 301, {{"202401", "10.00"}, {"202402", "20.50"}});
    ordem(302);
    req().exec("UPDATE Requerimento SET Cod_ligacao = 301 WHERE Num_requerimento = 302");
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    const db::Rows n = contas().query("SELECT Indice, vr_contaarraste, Nome_Notif FROM ContaArraste");
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_contaarraste")), db::Dinheiro::deTexto("30.50"));
    EXPECT_EQ(n.front().text("Nome_Notif"), "MARIA");
    const QStringList l = linhasDebito(pasta("arquivos/24070001.EOS"));
    // One A17 and two A18 lines. The loop then checks that they carry the key of order 301, so
    // order 302 has none.
    ASSERT_EQ(l.size(), 3);
    for (const QString &linha : l)
        EXPECT_EQ(linha.mid(3, 15), "00030120243    ");
}

TEST_F(ReavisoEnvioTeste, WithTheSlipNumberTriggerEachGrowthOfANoticeRegistersItsSlip)
{
    // The state flag, the control and the sequence row are all in place before the triggers are
    // adjusted, and the triggers before the first notice is written.
    rq::estado().TriggerSeqConta = "S";
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 27, "S");
    contas().exec("DELETE FROM sequencial_contas");
    contas().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (41, '202401')");
    rq::AjustaTriggersSeqConta(contas(), req());
    // Three bills make the notice start at 10.00, grow to 30.50 and then to 35.50. Customer 12346,
    // with one bill, stays at its first value.
    cliente(12345, 100, {{"202401", "10.00"}, {"202402", "20.50"}, {"202403", "5.00"}});
    cliente(12346, 101, {{"202401", "7.00"}});
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The three-bill notice grew twice: two registrations, the second number kept.
    EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM ContaArraste WHERE Cod_Ligacao = 12345").toString(),
              "0000430124");
    const db::Rows g = contas().query("SELECT ValorGuia FROM GuiasComRegistro WHERE Num_guia = 12345 ORDER BY "
                                      "CodGuiasComRegistro");
    // One registration per growth, each with the total reached at that moment; the starting value
    // of 10.00 registers nothing.
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(db::Dinheiro::deVariant(g[0].value("ValorGuia")), db::Dinheiro::deTexto("30.50"));
    EXPECT_EQ(db::Dinheiro::deVariant(g[1].value("ValorGuia")), db::Dinheiro::deTexto("35.50"));
    // The one-bill notice never grew.
    EXPECT_TRUE(contas().scalar("SELECT GuiaCodBarras FROM ContaArraste WHERE Cod_Ligacao = 12346").toString().isEmpty());
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM GuiasComRegistro WHERE Num_guia = 12346"), 0);
    // The sequence started at 41 and was drawn twice, 42 and 43. The notice that never grew drew
    // no number.
    EXPECT_EQ(contaContas("SELECT sequencial FROM sequencial_contas"), 43);
}

// Active debts: agreements (DA_DIVIDAATIVA and DA_Faturamento), their guides
// (DA_ESPELHO_CONTA) and instalments (DA_PARCELA).
class ReavisoDividaAtivaTeste : public ReavisoEnvioTeste {
protected:
    void SetUp() override
    {
        ReavisoEnvioTeste::SetUp();
        // The base SetUp has just reset the options, so the summary table and the settings below
        // are added after it. The name returned is kept, as the queries and the send must use the
        // same table.
        resumo = rq::Trata_TabelaTemp(true, true, "2");
        rq::OpcoesReaviso &o = envio().Reaviso;
        o.PorDividaAtiva = true;
        // An agreement counts when its billing month lies between these two. acordo() writes
        // 202403, which is inside.
        o.RefInicialDA = "01/2024";
        o.RefFinalDA = "05/2024";
        o.TabelaResumoReaviso = resumo;
    }
    // Writes the inscription and its billing row. `ligInscricao` is the connection recorded in the
    // inscription: negative means the same as `lig`, while 0 is stored as it is, leaving an
    // inscription not tied to the connection. `posicao` is "050" for an amicable agreement and
    // "060" for a judicial one in these tests.
    void acordo(qint32 lig, qint32 num, int parcelas, const QString &posicao, qint32 ligInscricao = -1)
    {
        insere(contas(), "DA_DIVIDAATIVA", {{"Num_DivAtiva", num}, {"cod_ligacao", ligInscricao < 0 ? lig : ligInscricao},
                                           {"NumParcela", parcelas}, {"situacao", posicao}});
        insere(contas(), "DA_Faturamento", {{"Num_DivAtiva", num}, {"cod_ligacao", lig}, {"data_ref", "202403"},
                                           {"situacao", "1"}});
    }
    // A guide of the month `mes`, kind 1, due on `vence`.
    void guia(qint32 lig, const QString &mes, int indice, const QDate &vence, const char *valor, qint32 acordo)
    {
        // `acordo` ties the guide to its agreement directly. With 0 the guide is reached through a
        // DA_PARCELA row of the same connection, month, kind and index, which parcela() writes.
        insere(contas(), "DA_ESPELHO_CONTA", {{"Cod_ligacao", lig}, {"data_proc", mes}, {"TipoCta", 1}, {"Indice", indice},
                                             {"Dt_Venc", vence.startOfDay()}, {"valor", valor}, {"Situacao", "0"},
                                             {"Num_DivAtiva", acordo}});
    }
    void parcela(qint32 lig, qint32 acordo, const QString &mes, int indice)
    {
        insere(contas(), "DA_PARCELA", {{"Num_DivAtiva", acordo}, {"Cod_ligacao", lig}, {"Data_proc", mes},
                                        {"TipoCta", 1}, {"Indice", indice}, {"Situacao", "0"}});
    }
    // Finds the notice by connection and index without the month, which is enough while a test
    // sends for one reference month.
    db::Dinheiro total(qint32 lig, int indice)
    {
        return db::Dinheiro::deVariant(contas().scalar(
            "SELECT vr_contaarraste FROM ContaArraste WHERE Cod_Ligacao = ? AND Indice = ?", {lig, indice}));
    }
    db::Rows resumos() { return contas().query("SELECT * FROM " + resumo + " ORDER BY indice"); }
    // Name of the temporary summary table, put into the SQL text by the queries.
    QString resumo;
};

TEST_F(ReavisoDividaAtivaTeste, GuidesJoinTheBillNoticeOfTheFileWithNoNewIndexOrFee)
{
    // The bill opens notice 1, and the guides then join it: 10.00 + 30.00 + 5.00 = 45.00.
    cliente(12345, 100, {{"202401", "10.00"}});
    acordo(12345, 7, 0, "050");
    guia(12345, "202402", 1, QDate(2024, 4, 10), "30.00", 7);
    guia(12345, "202406", 2, QDate(2024, 6, 10), "5.00", 7); // not yet due: listed with the overdue one
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    ASSERT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 1);
    EXPECT_EQ(total(12345, 1), db::Dinheiro::deTexto("45.00"));
    const db::Rows g = contas().query("SELECT Data_Ref, Origem, IndiceReq, Num_Guia FROM ContaArraste_Guias "
                                      "WHERE Origem = 1 ORDER BY Data_Ref");
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g.front().text("Data_Ref"), "202402");
    // IndiceReq takes the guide's own index, 2 for the June one, and Num_Guia takes the
    // connection.
    EXPECT_EQ(g.back().integer("IndiceReq"), 2);
    EXPECT_EQ(g.back().integer("Num_Guia"), 12345);
    const db::Rows taxa = contas().query("SELECT valor, complemento FROM leitura_e_outros");
    ASSERT_EQ(taxa.size(), 1);
    // The fee stays at a single 2.00 because no second notice was opened; the complement marks
    // that guides joined.
    EXPECT_EQ(db::Dinheiro::deVariant(taxa.front().value("valor")), db::Dinheiro::deTexto("2"));
    EXPECT_EQ(taxa.front().text("complemento"), "DA+");
    const QString chave = "00010020243    ";
    // A guide's line shows its month and its own due date, so 02/2024 comes with 10/04/2024.
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList({"A17" + chave + "15/05/2024000000045.00" + QString(50, ' ') + ident(0, 1, 12345, "052024"),
                           "A18" + chave + "01/202410/01/2024000000010.00",
                           "A18" + chave + "02/202410/04/2024000000030.00",
                           "A18" + chave + "06/202410/06/2024000000005.00"}));
    const db::Rows s = resumos();
    ASSERT_EQ(s.size(), 1);
    // In the summary the identifier has a slash where the file has a point; the check digit is the
    // same.
    const QString nota = "00112345/052024-" + ident(0, 1, 12345, "052024").right(1);
    EXPECT_EQ(s.front().text("indice"), "9000000001");
    EXPECT_EQ(s.front().integer("valor06"), 12345);
    EXPECT_EQ(s.front().text("campo01"), u8("DÍV. ATIVA"));
    EXPECT_EQ(s.front().text("campo03"), nota);
    EXPECT_EQ(s.front().text("campo04"), nota);
    // The summary counts the guides alone, 30.00 + 5.00, without the bill of 10.00.
    EXPECT_EQ(db::Dinheiro::deVariant(s.front().value("valor02")), db::Dinheiro::deTexto("35.00"));
    EXPECT_TRUE(s.front().text("campo05").startsWith("15/05/2024 15/05/2024 "));

    // Given up, the send takes its fee line's mark back with the rest.
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", 12345}, {"cod_servico", 40}, {"data_ref", "202407"},
                                          {"valor", "1.00"}});
    rq::coletor::DesfazReavisosEnvio(contas(), 0, envio().NumArqColetor, envio().DataProcArqColetor);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 0);
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste_Guias"), 0);
    // What remains is the 202407 line inserted just above; the line of 202406 was the send's and
    // is gone.
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM leitura_e_outros"), 1);
}

TEST_F(ReavisoDividaAtivaTeste, WhichGuidesANoticeOfItsOwnTakes)
{
    struct Caso {
        const char *caso;
        // Seeds the case for the connection it is given, after cliente() has made that customer
        // without bills.
        std::function<void(qint32)> dados;
        const char *total;    // the notice's total (nullptr: no notice)
        const char *resumo;   // the summary's total (nullptr: no summary)
        // Number of A18 lines expected, which shows how many guides were listed even where the
        // totals could agree by chance.
        int a18;
    };
    // One date on each side of the base date, 20/05/2024.
    const QDate vencida(2024, 4, 10), aVencer(2024, 6, 10);
    const Caso casos[] = {
        {"no agreement in the months", [&](qint32 l) {
             // The agreement is moved to 202312, just before the first month accepted, so its
             // overdue guide is not taken.
             acordo(l, l, 0, "050");
             contas().exec("UPDATE DA_Faturamento SET data_ref = '202312' WHERE cod_ligacao = ?", {l});
             guia(l, "202402", 1, vencida, "30.00", l);
         }, nullptr, nullptr, 0},
        {"guides not yet due", [&](qint32 l) {
             // With no overdue guide no notice is opened. A guide not yet due is listed only
             // beside an overdue one, as in the test above.
             acordo(l, l, 0, "050");
             guia(l, "202402", 1, aVencer, "30.00", l);
             guia(l, "202403", 1, aVencer.addDays(30), "3.00", l);
         }, nullptr, nullptr, 0},
        {"a negative guide lowers the total", [&](qint32 l) {
             // 30.00 - 10.00 + 0.00 gives 20.00, with two lines because the zero guide is not
             // listed.
             acordo(l, l, 0, "050");
             guia(l, "202402", 1, vencida, "30.00", l);
             guia(l, "202403", 1, vencida.addDays(1), "-10.00", l);
             guia(l, "202404", 1, vencida.addDays(2), "0.00", l); // zero values stay out
         }, "20.00", "20.00", 2},
        {"instalments with an overdue guide", [&](qint32 l) {
             // The guide carries no agreement number, so the instalment row is the only path to
             // it.
             acordo(l, l, 3, "060");
             guia(l, "202402", 1, vencida, "12.00", 0);
             parcela(l, l, "202402", 1);
         }, "12.00", "12.00", 1},
        {"instalments all paid", [&](qint32 l) {
             acordo(l, l, 3, "060");
             guia(l, "202402", 1, vencida, "12.00", 0);
             parcela(l, l, "202402", 1);
             // The guide itself remains open; it is the paid instalment that keeps it out.
             contas().exec("UPDATE DA_PARCELA SET Situacao = '1' WHERE Cod_ligacao = ?", {l});
         }, nullptr, nullptr, 0},
    };
    qint32 os = 700, ligacao = 700;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        ++os;
        ++ligacao;
        req().exec("DELETE FROM " + tabela);
        cliente(ligacao, os, {});
        c.dados(ligacao);
        caixa::Roteiro r;
        envia();
        ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        ASSERT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste WHERE Cod_Ligacao = ?", {ligacao}), c.total ? 1 : 0);
        if (c.total) {
            EXPECT_EQ(total(ligacao, 1), db::Dinheiro::deTexto(c.total));
        }
        // Filtered by connection because the summary table is not emptied between cases and still
        // holds the earlier ones.
        const db::Rows s = contas().query("SELECT valor02 FROM " + resumo + " WHERE valor06 = ?", {ligacao});
        ASSERT_EQ(s.size(), c.resumo ? 1 : 0);
        if (c.resumo) {
            EXPECT_EQ(db::Dinheiro::deVariant(s.front().value("valor02")), db::Dinheiro::deTexto(c.resumo));
        }
        // Each case writes a new file, so the name follows the number the send has just drawn,
        // such as 24070001.EOS for the first.
        const QStringList l = linhasDebito(pasta(QString("arquivos/2407%1.EOS").arg(rq::zeros(envio().NumArqColetor, 4))));
        EXPECT_EQ(l.filter(QRegularExpression("^A18")).size(), c.a18);
        EXPECT_EQ(l.filter(QRegularExpression("^A17")).size(), c.total ? 1 : 0);
    }
}

TEST_F(ReavisoDividaAtivaTeste, TheAmicablePositionTakesItsAgreementsAndTheirInstalments)
{
    rq::OpcoesReaviso &o = envio().Reaviso;
    // Together with the origin 'A' this limits the guides to agreements in position "050", leaving
    // out number 8, made with "060".
    o.ImpDAIndicada = true;
    o.OrigemDividaAtiva = 'A';
    o.ComPagto = true;
    o.Controle17 = 0; // a bar code is made, yet the field stays blank
    cliente(12345, 100, {});
    acordo(12345, 7, 2, "050");
    acordo(12345, 8, 0, "060");
    guia(12345, "202401", 1, QDate(2024, 4, 1), "11.00", 7); // amicable agreement: pass 1
    guia(12345, "202402", 1, QDate(2024, 4, 2), "22.00", 8); // judicial: left out
    guia(12345, "202403", 1, QDate(2024, 4, 3), "33.00", 0); // instalment of the amicable: pass 2
    parcela(12345, 7, "202403", 1);
    guia(12345, "202404", 1, QDate(2024, 4, 4), "44.00", 0); // instalment of the judicial: left out
    parcela(12345, 8, "202404", 1);
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    ASSERT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 1);
    // 11.00 from the guide tied to agreement 7 and 33.00 from its instalment. The two passes add
    // to one notice, and the 22.00 and 44.00 of agreement 8 stay out.
    EXPECT_EQ(total(12345, 1), db::Dinheiro::deTexto("44.00"));
    const QString chave = "00010020243    ";
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList({"A17" + chave + "15/05/2024000000044.00" + QString(50, ' ') + ident(0, 1, 12345, "052024"),
                           "A18" + chave + "01/202401/04/2024000000011.00",
                           "A18" + chave + "03/202403/04/2024000000033.00"}));

    // With CONTROLE 17 = 2 the same notice carries its bar code.
    recomeca();
    // The options are set again after the restart, except for Controle17, whose 0 above was what
    // kept the field blank.
    envio().Reaviso.ImpDAIndicada = true;
    envio().Reaviso.OrigemDividaAtiva = 'A';
    envio().Reaviso.ComPagto = true;
    cliente(12345, 100, {});
    acordo(12345, 7, 0, "050");
    guia(12345, "202401", 1, QDate(2024, 4, 1), "11.00", 7);
    envia();
    const QStringList l = linhasDebito(pasta("arquivos/24070001.EOS"));
    ASSERT_EQ(l.size(), 2);
    // Checks just that the field is filled; the digits of a code are pinned in the bill notice
    // test.
    EXPECT_NE(l.front().mid(40, 50).trimmed(), "");
}

TEST_F(ReavisoDividaAtivaTeste, TheSecondPassOpensANoticeOfItsOwnWithOnlyOverdueGuides)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 113, "S3");
    cliente(12345, 100, {{"202401", "10.00"}});
    // The inscription is not recorded under the connection: the first pass
    // finds no agreement of it, the second finds the agreement by number.
    acordo(12345, 9, 0, "050", 0);
    contas().exec("UPDATE DA_Faturamento SET situacao = 'I'");
    guia(12345, "202402", 1, QDate(2024, 4, 10), "30.00", 9);
    // Not yet due, and left out: the notice stays at 30.00, where joining a bill notice would have
    // listed this guide too.
    guia(12345, "202406", 2, QDate(2024, 6, 10), "5.00", 9);
    caixa::Roteiro r;
    envia();
    ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    ASSERT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 2);
    EXPECT_EQ(total(12345, 1), db::Dinheiro::deTexto("10.00"));
    EXPECT_EQ(total(12345, 2), db::Dinheiro::deTexto("30.00"));
    // Under "S3" the bill notice is recorded as delivered but the second-pass one is not, so its
    // name stays empty.
    EXPECT_EQ(contas().scalar("SELECT Nome_Notif FROM ContaArraste WHERE Indice = 2").toString(), "");
    EXPECT_EQ(contas().scalar("SELECT Nome_Notif FROM ContaArraste WHERE Indice = 1").toString(), "MARIA");
    const db::Rows taxa = contas().query("SELECT valor, complemento FROM leitura_e_outros");
    ASSERT_EQ(taxa.size(), 1);
    // Two notices, two charges on one line. Its complement is the full text here, not the "DA+" of
    // guides that joined a bill notice.
    EXPECT_EQ(db::Dinheiro::deVariant(taxa.front().value("valor")), db::Dinheiro::deTexto("4"));
    EXPECT_EQ(taxa.front().text("complemento"), u8("DÍV. ATIVA"));
    const QString chave = "00010020243    ";
    // Both A17 lines come before the A18 lines: the lines are ordered by kind within the order,
    // not grouped by notice.
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070001.EOS")),
              QStringList({"A17" + chave + "15/05/2024000000010.00" + QString(50, ' ') + ident(0, 1, 12345, "052024"),
                           "A17" + chave + "15/05/2024000000030.00" + QString(50, ' ') + ident(0, 2, 12345, "052024"),
                           "A18" + chave + "01/202410/01/2024000000010.00",
                           "A18" + chave + "02/202410/04/2024000000030.00"}));
    const db::Rows s = resumos();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(db::Dinheiro::deVariant(s.front().value("valor02")), db::Dinheiro::deTexto("30.00"));

    // A later file: the connection summed up already gets no second-pass notice.
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 113, "N");
    ordem(101);
    req().exec("UPDATE Requerimento SET Cod_ligacao = 12345 WHERE Num_requerimento = 101");
    req().exec("DELETE FROM " + tabela + " WHERE valor06 = 100");
    envia();
    // The two earlier notices plus one for the bill. The guide of 30.00 gets none, as the summary
    // table already has the connection, so the new file has one A17 and one A18 line.
    EXPECT_EQ(contaContas("SELECT COUNT(*) FROM ContaArraste"), 3);
    EXPECT_EQ(linhasDebito(pasta("arquivos/24070002.EOS")).size(), 2);
}

TEST_F(ReavisoEnvioTeste, CutOffTermsAndTheUnpaidNotice)
{
    struct Caso {
        const char *caso;
        const char *controle148;
        // Last day of the term, compared with the base date of 20/05/2024.
        QDate fimTermo;
        qint16 tipo;
        const char *total; // nullptr: no notice
    };
    // The term covers the February bill of 20.50. In force under "SIM" it leaves 10.00 + 5.00 =
    // 15.00; under "NAO" it blocks the notice. A term ended on 19/05, one day before the base
    // date, has no effect and the total is 35.50.
    const Caso casos[] = {
        {"148 SIM: a term in force leaves its bill out", "SIM", QDate(2024, 6, 30), 0, "15.00"},
        {"148 not SIM: a term in force keeps the connection out", "NAO", QDate(2024, 6, 30), 0, nullptr},
        {"148 not SIM: an ended term", "NAO", QDate(2024, 5, 19), 0, "35.50"},
        {"SEM PAGTO", "NAO", QDate(2024, 1, 1), 6, "35.50"},
    };
    qint32 os = 800, ligacao = 800;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        ++os;
        ++ligacao;
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 148, c.controle148);
        req().exec("DELETE FROM " + tabela);
        cliente(ligacao, os, {{"202401", "10.00"}, {"202402", "20.50"}, {"202403", "5.00"}});
        // Data_Ref ties the term to the bill of 202402, the one taken out in the first case.
        insere(contas(), "DadosAdicionaisUsuario03", {{"Cod_ligacao", ligacao}, {"Tipo", 2}, {"CodConvenio", 1},
                                                      {"Data_final", c.fimTermo.startOfDay()}, {"Data_Ref", "202402"},
                                                      {"Situacao", "A"}});
        // Not restored after the send: each case sets its own type and SetUp resets it for the
        // next test.
        envio().Reaviso.vTipoReaviso = c.tipo;
        caixa::Roteiro r;
        envia();
        ASSERT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        const db::Rows n = contas().query("SELECT tipo, vr_contaarraste FROM ContaArraste WHERE Cod_Ligacao = ?", {ligacao});
        ASSERT_EQ(n.size(), c.total ? 1 : 0);
        const QStringList l = linhasDebito(pasta(QString("arquivos/2407%1.EOS").arg(rq::zeros(envio().NumArqColetor, 4))));
        if (!c.total) {
            EXPECT_TRUE(l.isEmpty());
            // The query returned no row, so the checks on its first row below must not be reached.
            continue;
        }
        EXPECT_EQ(db::Dinheiro::deVariant(n.front().value("vr_contaarraste")), db::Dinheiro::deTexto(c.total));
        EXPECT_EQ(n.front().integer("tipo"), c.tipo);
        ASSERT_FALSE(l.isEmpty());
        // ComPagto is off, so the collection code is blank for both types.
        EXPECT_EQ(l.front().mid(40, 50), QString(50, ' '));
        // The type opens the identifier: the last case, connection 804 with type 6, ends in
        // "60100804.052024-" and its digit.
        EXPECT_TRUE(l.front().endsWith(ident(c.tipo, 1, ligacao, "052024")));
    }
}

} // namespace
} // namespace rqtest
