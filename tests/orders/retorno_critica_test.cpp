// Critiques of returned orders: the checks of an order, the meter-number
// check and the meter exchange, run on the closing window's model alone.

#include "baixa_teste.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "orders/returns/critica.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

#include <functional>
#include <tuple>

using namespace rqtest;

namespace {

// Fixture that builds a fresh closing state and critique table for each test and reads back the
// two outputs of a critique: the problem rows in OS_COLETORBAIXA_PROBL and the report lines in the
// temporary table. Tests that run a table of cases call proximoCaso between cases, because SetUp
// runs only once per test.
class CriticaRetorno : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        e = std::make_unique<rq::EstadoBaixa>();
        e->vData_RefProc = "202404";
        e->vRetorno.vNumArq = 7;
        // The call returns the name of the table it prepares, and later queries are built from
        // that name. TearDown passes the name back with the second flag false.
        e->vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {});
    }
    void TearDown() override
    {
        // SetUp may have failed before the state or the table name existed, so both are tested
        // first.
        if (e && !e->vTabelaTemporaria.isEmpty())
            rq::Trata_TabelaTemp(false, false, e->vTabelaTemporaria);
        // OperadorCAB lives in the global state, not in e, so a value set by one test would
        // otherwise reach the next.
        rq::estado().OperadorCAB = 0;
        BaixaTeste::TearDown();
    }
    // Empties what a case wrote, for the next case of a table.
    void proximoCaso()
    {
        // Only the tables named here and below are emptied. A case that writes to another table
        // must have it added, or its rows stay for the following cases; settings also stay, so
        // cases that depend on them must write them again.
        for (const char *t : {"OS", "Requerimento", "Tipo_Requerimento", "OS_COLETORBAIXA_PROBL"})
            req().exec(QString("DELETE FROM ") + t);
        for (const char *t : {"Usuario", "DadosAdicionaisUsuario13", "leitura_e_outros"})
            contas().exec(QString("DELETE FROM ") + t);
        req().exec("DELETE FROM " + e->vTabelaTemporaria);
        // The name is saved before the state is replaced, since a new state has none. Without it
        // the next case would have no critique table and TearDown could not hand the table back.
        const QString tabela = e->vTabelaTemporaria;
        e = std::make_unique<rq::EstadoBaixa>();
        e->vData_RefProc = "202404";
        e->vRetorno.vNumArq = 7;
        e->vTabelaTemporaria = tabela;
        rq::estado().OperadorCAB = 0;
    }
    // Problem rows as text, seven fields joined by bars. They come sorted by order number and then
    // text, not in the order written, so expected lists must follow that sort: a row with order 0
    // comes before one with order 12.
    QStringList problemas()
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM OS_COLETORBAIXA_PROBL ORDER BY num_os, obs"))
            out << QStringList{r.text("numarq"), r.text("dataprocarq"), r.text("num_os"), r.text("ano_os"), r.text("obs"),
                               r.text("TipoCritica"), r.text("TipoRequerimento")}
                       .join("|");
        return out;
    }
    // Report lines in index order. The index is zero-padded to ten digits, as in 0000000001, so
    // sorting it as text also gives the numeric order.
    QStringList linhasCritica()
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM " + e->vTabelaTemporaria + " ORDER BY indice"))
            out << QStringList{r.text("indice"), r.text("campo01"), r.text("campo02"), r.text("campo03"),
                               r.text("campo10"), r.text("valor06")}
                       .join("|");
        return out;
    }
    // Replaced by proximoCaso, so a pointer or reference into the old state must not be kept
    // across cases.
    std::unique_ptr<rq::EstadoBaixa> e;
};

// One row of the checks table: how to set up the data, the key that is returned, and what both
// outputs must hold afterwards.
struct CasoChecagem {
    const char *nome;
    // Takes the base fixture because ChecagensRetorno is declared further down. The lambdas cast
    // back to it, which is valid because rodaCaso passes itself.
    std::function<void(CriticaRetorno &)> prepara;
    // Eleven digits: six of order number, four of year and one check digit. 00001220243 is order
    // 12 of 2024 with digit 3, shown in the report as 000012.2024-3.
    QString chave;
    // Expected results of problemas() and linhasCritica(). The first also decides the expected
    // vCritica: true exactly when some problem row is expected.
    QStringList linhasProblema, linhasRelatorio;
};

class ChecagensRetorno : public CriticaRetorno {
public:
    // `gemeas`: each order issued again to request 200, stored first (the
    // checks take the lowest request's).
    void rodaCaso(const CasoChecagem &c, bool gemeas)
    {
        // The data must be stored before the twins are made, because the twins are derived from
        // the orders already in the table.
        c.prepara(*this);
        if (gemeas) {
            permiteOrdemGemea(req());
            gemeasPrimeiro(req(), "OS", "1 = 1", {}, {{"num_requerimento", 200}});
        }
        e->vNumOS = c.chave;
        // True means the checks were not interrupted, not that the order passed; a critique is
        // told through vCritica. A failed assertion leaves only this function, so the caller's
        // loop still goes on to the next case.
        ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e)) << c.nome;
        EXPECT_EQ(problemas(), c.linhasProblema) << c.nome;
        EXPECT_EQ(linhasCritica(), c.linhasRelatorio) << c.nome;
        EXPECT_EQ(e->vRetorno.vCritica, !c.linhasProblema.isEmpty()) << c.nome;
    }
};

// The report's key layout with each digit blank: six spaces, a dot, four spaces, a dash and one
// space. It is expected where the critique line doesn't show the order's key.
const QString kSemChave = "      .    - ";

// Runs each case twice, alone and with twin orders, and expects the same output both times. A
// fatal check leaves a single row even when a later one would also fail; a wrong digit is not
// fatal, so that case expects a second row for the concluded request.
TEST_F(ChecagensRetorno, EachFailedCheckWritesARowAndALineAndTheFatalOnesStop)
{
    const QString outras = u8("OUTRAS CRÍTICAS");
    // Makes the setup for a cut or reconnection type on connection 77. The inner lambda runs long
    // after corte has returned, so it must capture by value; the captured pointers refer to string
    // literals and stay valid.
    auto corte = [](const char *tipo, const char *situacaoLigacao, int situacaoReq = 3, const char *arq = "N") {
        return [=](CriticaRetorno &t) {
            static_cast<ChecagensRetorno &>(t).ligacao(77, {{"Situacao", situacaoLigacao}});
            static_cast<ChecagensRetorno &>(t).basico({{"corte_relig", tipo}},
                                                      {{"Cod_ligacao", 77}, {"Situacao", situacaoReq},
                                                       {"ArqGeradoContasConsumo", arq}});
        };
    };
    // Middle part of the line for a concluded request. Each case adds the index in front and
    // valor06 behind, which is 77 in the case with a connection and 0 in the others. The
    // wrong-digit case edits a copy, since replace changes the string in place.
    const QString concluidoLinha = "000012.2024-3|" + outras + "|TIPO 1|" +
                                   u8("ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ COMO PROCESSO CONCLUÍDO");
    // Only the concluded-request row carries the order and year, 12 and 2024; the other critiques
    // write zeros there. Cases with two empty lists must pass without leaving a trace in either
    // output.
    const std::vector<CasoChecagem> casos{
        {"order missing", [](CriticaRetorno &t) { static_cast<ChecagensRetorno &>(t).basico(); }, "00009920243",
         {u8("7|202404|0|0|O.S NÃO ENCONTRADA|99|")},
         {"0000000001|" + kSemChave + "|" + outras + "| |" + u8("ORDEM DE SERVIÇO NÃO ENCONTRADA") + "|0"}},
        {"wrong digit, the checks go on",
         [](CriticaRetorno &t) { static_cast<ChecagensRetorno &>(t).basico({}, {{"Situacao", 7}}); }, "00001220249",
         {u8("7|202404|0|0|Dígito incorreto|99|REQUERIMENTO"),
          u8("7|202404|12|2024|ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ CONCLUÍDO|99|TIPO 1")},
         {"0000000001|000012.2024- |" + outras + "|REQUERIMENTO|" + u8("DÍGITO VERIFICADOR INCORRETO") + "|0",
          "0000000002|" + QString(concluidoLinha).replace("2024-3", "2024-9") + "|0"}},
        {"request type deleted",
         [](CriticaRetorno &t) {
             // Request 100 is given type 5, for which this setup stores no type row. Its situation
             // 7 would also count as concluded, so the single expected row shows that the checks
             // stop at the missing type.
             auto &b = static_cast<ChecagensRetorno &>(t);
             b.requerimento(100, 5, {{"Situacao", 7}});
             b.os(12, 100);
         },
         "00001220243", {u8("7|202404|0|0|NÚMERO DE REQUERIMENTO NÃO ENCONTRADO|99|REQUERIMENTO")},
         {"0000000001|" + kSemChave + "|" + outras + "|REQUERIMENTO|" + u8("REQUERIMENTO NÃO ENCONTRADO") + "|0"}},
        {"post CAB",
         [](CriticaRetorno &t) {
             // Set on the global state; proximoCaso puts it back to 0 before the next case.
             rq::estado().OperadorCAB = 1;
             static_cast<ChecagensRetorno &>(t).basico();
         },
         "00001220243", {u8("7|202404|0|0|ORDEM DE SERVIÇO NÃO DISPONÍVEL PARA BAIXA|99|REQUERIMENTO")},
         {"0000000001|000012.2024-3|" + outras + "|REQUERIMENTO|" + u8("ORDEM DE SERVIÇO NÃO DISPONÍVEL PARA BAIXA") +
          "|0"}},
        {"post CAB, type of origin 90",
         [](CriticaRetorno &t) {
             // Same post as in the case before, but a type with origem_os 90 is let through, so
             // nothing is written.
             rq::estado().OperadorCAB = 1;
             static_cast<ChecagensRetorno &>(t).basico({{"origem_os", 90}});
         },
         "00001220243", {}, {}},
        {"cut on request of a cut connection", corte("C", "C"), "00001220243",
         {u8("7|202404|0|0| A ligação 00077 não está disponível para o CORTE|99|CORTE A PEDIDO")},
         {"0000000001|" + kSemChave + "|" + outras + "|CORTE A PEDIDO|" +
          u8("A LIGAÇÃO 00077 NÃO ESTÁ DISPONÍVEL PARA O CORTE") + "|0"}},
        {"reconnection of a cut connection", corte("R", "C"), "00001220243", {}, {}},
        {"cut for late payment of a debtor", corte("F", "D"), "00001220243",
         {u8("7|202404|0|0|A ligação 00077 não está disponível para o CORTE|99|CORTE POR FPG")},
         {"0000000001|" + kSemChave + "|" + outras + "|CORTE POR FPG|" +
          u8("A LIGAÇÃO 00077 NÃO ESTÁ DISPONÍVEL PARA O CORTE") + "|0"}},
        {"reconnection of an active connection", corte("R", "A"), "00001220243",
         {u8("7|202404|0|0|A ligação 00077 não está disponível para RELIGAÇÃO|99|RELIGAÇÃO")},
         {"0000000001|" + kSemChave + "|" + outras + u8("|RELIGAÇÃO|") +
          u8("A LIGAÇÃO 00077 NÃO ESTÁ DISPONÍVEL PARA RELIGAÇÃO") + "|0"}},
        {"results already in the accounts database skip availability", corte("C", "C", 5, "S"), "00001220243",
         {u8("7|202404|12|2024|ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ CONCLUÍDO|99|TIPO 1")},
         {"0000000001|" + concluidoLinha + "|77"}},
        {"concluded request", [](CriticaRetorno &t) { static_cast<ChecagensRetorno &>(t).basico({}, {{"Situacao", 6}}); },
         "00001220243", {u8("7|202404|12|2024|ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ CONCLUÍDO|99|TIPO 1")},
         {"0000000001|" + concluidoLinha + "|0"}},
        {"critique table closed writes rows only",
         [](CriticaRetorno &t) {
             static_cast<ChecagensRetorno &>(t).basico();
             // Closing the report table silences the report line only; the problem row is still
             // expected. The next case gets a new state, so the flag does not carry over.
             t.e->vRetorno.vTabelaCriticaAberta = false;
         },
         "00009920243", {u8("7|202404|0|0|O.S NÃO ENCONTRADA|99|")}, {}},
    };
    // Declared outside both loops so that the first case of the second pass is also cleaned up
    // after the first pass.
    bool primeiro = true;
    for (bool gemeas : {false, true})
        for (const CasoChecagem &c : casos) {
            // The case name is the same in both passes, so the trace is what tells which pass
            // failed.
            SCOPED_TRACE(gemeas ? "with twins of request 200" : "alone");
            if (!primeiro)
                proximoCaso();
            primeiro = false;
            rodaCaso(c, gemeas);
        }
}

// An order that passes every check must leave its connection, request and type values in the
// state. The stored data is chosen so that each field read below differs from an empty one.
TEST_F(CriticaRetorno, TheChecksLeaveTheRequestAndItsDerivedFieldsForTheAppliers)
{
    ligacao(77, {{"Situacao", "A"}, {"Hidrometro", "A12B345678"}});
    basico({{"Tipo_OS", "0213"}, {"Informa_Contas_e_Consumo", "T"}, {"emite_vistoria", "01N00"}},
           {{"Cod_ligacao", 77}, {"parcelas", 3}, {"Tipo_Cobranca", 1}, {"desconto", "5"}, {"possui_ligacao", "S"}});
    // Request 100 is tied to pedido 4 of 2024. The two rows inserted next carry the same pedido
    // number and year as well as connection 77.
    insere(req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"num_pedido", 4},
                                     {"ano_pedido", 2024}, {"condominio", 3}});
    insere(contas(), "DadosAdicionaisUsuario02", {{"cod_ligacao", 77}, {"num_pedido", 4}, {"ano_pedido", 2024}});
    insere(contas(), "dadosadicionaisusuario09",
           {{"cod_ligacao", 77}, {"Cod_ligacaoDep", 78}, {"num_pedido", 4}, {"ano_pedido", 2024}, {"Tipo", 0}});
    int carregouTecnicos = 0;
    // A counter takes the callback's place, to show below that the checks call it exactly once.
    e->vRetorno.BuscaDadosAdicionaisUsuario02 = [&] { ++carregouTecnicos; };
    e->vNumOS = "00001220243";
    ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e));
    EXPECT_FALSE(e->vRetorno.vCritica);
    EXPECT_EQ(e->vCod_Ligacao, 77);
    EXPECT_EQ(e->vNum_Requerimento, 100);
    EXPECT_EQ(e->vData_Ref_Requerimento, kRef);
    EXPECT_EQ(e->vHidrometroUsuario.trimmed(), "A12B345678");
    // Not a plain copy: the request is stored with parcelas 3 and Tipo_Cobranca 1, and the state
    // must hold 2.
    EXPECT_EQ(e->vParcelas, 2);
    EXPECT_EQ(e->vPossuiLigacao, "S");
    EXPECT_EQ(e->vInformaContasConsumo, "T");
    EXPECT_EQ(e->vEmiteVistoria, "01N00");
    EXPECT_TRUE(e->vPedidoLigacao);
    EXPECT_TRUE(e->vTemDadosTecnicos && e->vTemDadosAdicionais);
    EXPECT_EQ(carregouTecnicos, 1);
    EXPECT_TRUE(rq::temLinha(e->vRetorno.rsCondominio));
    EXPECT_EQ(e->rsTipoRequerimento.integer("cod_requerimento"), 1);
}

TEST_F(CriticaRetorno, ANewRunEmptiesTheLinesAndRestartsTheirCountAndClosingStopsThem)
{
    // Two old lines move the count past 1. If the preparation emptied the table without restarting
    // the count, NOVA would not get index 0000000001.
    rq::retorno::inserirRelatorioCritica(*e, "00001220243", "VELHA", rq::retorno::Outras, "");
    rq::retorno::inserirRelatorioCritica(*e, "00001220243", "VELHA", rq::retorno::Outras, "");
    rq::retorno::Prepara_TabelaCritica(*e, 0);
    EXPECT_TRUE(linhasCritica().isEmpty());
    rq::retorno::inserirRelatorioCritica(*e, "00001320243", "NOVA", rq::retorno::Outras, "");
    // Mode 1 closes the report but keeps its lines: NOVA must remain, while DEPOIS, inserted
    // afterwards, must be dropped.
    rq::retorno::Prepara_TabelaCritica(*e, 1);
    rq::retorno::inserirRelatorioCritica(*e, "00001420243", "DEPOIS", rq::retorno::Outras, "");
    const QStringList linhas = linhasCritica();
    // Asserted rather than expected, because the lines below index the first element.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith("0000000001|")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].contains("|NOVA|")) << linhas[0].toStdString();
}

TEST_F(CriticaRetorno, AFailureNotRetriedStopsTheChecksAndTellsTheWindow)
{
    basico();
    // Makes a query of the checks fail with a database error, which is a different outcome from a
    // critique.
    req().exec("DROP TABLE Pedido_Ligacao");
    int interrompido = 0;
    e->vRetorno.aoInterromper = [&] { ++interrompido; };
    e->vRetorno.vArquivoRetorno = "X.SOS";
    e->vNumOS = "00001220243";
    caixa::Roteiro r;
    // Cancel answers the first message box, so the failed step is not tried again. The second box
    // then announces the interruption, which makes two in total.
    r.responde(caixa::Cancel);
    // False is the interrupted result. The callback must then have run once and the return file's
    // name must be cleared.
    EXPECT_FALSE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e));
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, "Processo interrompido...!");
    EXPECT_EQ(interrompido, 1);
    EXPECT_TRUE(e->vRetorno.vArquivoRetorno.isEmpty());
}

// ---- meter number ----

TEST_F(CriticaRetorno, MeterNumbersAreCheckedCharacterByCharacter)
{
    basico();
    // One meter number with the texts it must produce. critica is separate from obs because a text
    // can be recorded without raising the flag: only the wrong first letter raises it here.
    struct Caso {
        const char *numero;
        QStringList obs;
        bool critica;
    };
    // The row is expected to hold just the first 300 characters of this longer text, so it ends in
    // the middle of the list.
    const QString primeiro = u8("O 1o. dígito está incorreto, pois deverá conter a letra correspondente à designação "
                                "do hidrômetro quanto à diâmetro e vazão: X - 1/2' e vazão máx. 1,20 m3/h;Y - 1/2' e "
                                "vazão máx. 1,50 m3/h;A - 1/2' e vazão máx. 3,00 m3/h;B - 3/4' e vazão máx. 5,00 "
                                "m3/h;C - 3/4' e vazão máx. 7,00 m3/h;D - 1' e vazão máx. 10,00 m3/h;E - 1 1/2' e "
                                "vazão máx. 20,00 m3/h;F - 2' e vazão máx. 30,00 m3/h.")
                                 .left(300);
    // The number is a letter, a two-digit year, one more character and a six-digit sequence, ten
    // in all. In AX2B345678 the X spoils the year; in A12B34X678 it falls within the sequence. A
    // lower-case first letter is accepted, and a short number gives only the length message.
    const std::vector<Caso> casos{
        {"A12B345678", {}, false},
        {"a12B345678", {}, false},
        {"Q12B345678", {primeiro}, true},
        {"A12B34X678", {u8("NÚMERO SEQUÊNCIAL DO HIDRÔMETRO INVÁLIDO")}, false},
        {"AX2B345678", {u8("ANO DE FABRICAÇÃO DO HIDRÔMETRO INVÁLIDO")}, false},
        {"A12B3456", {u8("NÚMERO DE HIDRÔMETRO DEVERÁ CONTER 10 CARACTERES")}, false},
    };
    for (const Caso &c : casos) {
        // Only the problem rows are cleared here. The report lines pile up over the cases, and the
        // check after the loop needs the one left by Q12B345678.
        req().exec("DELETE FROM OS_COLETORBAIXA_PROBL");
        // Reset by hand, since the state is shared by all these cases and the true left by the Q
        // case would spoil the next ones.
        e->vRetorno.vCritica = false;
        e->vNumOS = "00001220243";
        // The problem row must take its file number from the line, 31, and not from the 7 that
        // SetUp puts in vNumArq.
        e->vRetorno.linha.NumArquivo = 31;
        e->vRetorno.linha.numhidrometro = c.numero;
        rq::retorno::Critica_NumeroHidrometro(*e);
        QStringList obs;
        for (const db::Row &r : req().query("SELECT numarq, num_os, obs FROM OS_COLETORBAIXA_PROBL")) {
            obs << r.text("obs");
            EXPECT_EQ(r.integer("numarq"), 31) << c.numero;
            EXPECT_EQ(r.integer("num_os"), 12) << c.numero;
        }
        EXPECT_EQ(obs, c.obs) << c.numero;
        EXPECT_EQ(e->vRetorno.vCritica, c.critica) << c.numero;
    }
    // The line keeps the doubled apostrophes of the text.
    EXPECT_TRUE(linhasCritica().join("\n").contains("1/2'' e")) << linhasCritica().join("\n").toStdString();
}

// ---- meter exchange ----

struct CasoTroca {
    const char *nome = "";
    QString controle118 = "S";
    // ignora is written as setting 36 of CONTROLE, and web as entry 3 of WEBAPISERQUIA.
    bool ignora = false, web = false;
    // The meter on the customer's record, the meter number returned, and the returned reading of
    // the meter taken out. That last one is text because it may be blank.
    QString hidrUsuario = "A11B111111", retornado = "B22B222222", anterior = "500";
    int situacaoReq = 3;
    // Reading on the connection's record. It becomes LeituraAnt in a new row unless the month has
    // a reading taken before the execution.
    QString leitura14 = "1000";
    QString linhaExistente; // situacao of an exchange row already there
    QList<std::pair<QDateTime, int>> leituras; // readings of the processing month
    QString troca;   // "LeituraAnt|hidrometroTroca|leituratroca|situacao" or "" for no row
    bool critica = false;
};

TEST_F(CriticaRetorno, MeterExchangesAreRecordedAsTheSettingsAndReadingsDecide)
{
    // 10 April 2024 at 09:00. The readings of 5 and 12 April in the last cases fall on either side
    // of it.
    const QDateTime execucao = dia(10, 4, 2024).addSecs(9 * 3600);
    auto caso = [](const char *nome, const std::function<void(CasoTroca &)> &ajusta) {
        CasoTroca c;
        c.nome = nome;
        ajusta(c);
        return c;
    };
    // A returned 1500 against 1000 is recorded. A returned 500 is critiqued and not recorded,
    // unless the residue is ignored; then leituratroca is written as 1000, not 500. On web a blank
    // reading is recorded as 0 without a critique.
    const std::vector<CasoTroca> casos{
        caso("setting 118 off", [](CasoTroca &c) { c.controle118 = "N"; c.anterior = "1500"; }),
        caso("customer shows the returned meter", [](CasoTroca &c) { c.hidrUsuario = "B22B222222"; c.anterior = "1500"; }),
        caso("higher reading outside web", [](CasoTroca &c) { c.anterior = "1500"; c.troca = "1000|B22B222222|1500|0"; }),
        caso("lower reading outside web", [](CasoTroca &c) { c.critica = true; }),
        caso("lower reading on web", [](CasoTroca &c) { c.web = true; c.critica = true; }),
        caso("lower reading, residue ignored", [](CasoTroca &c) { c.ignora = true; c.troca = "1000|B22B222222|1000|0"; }),
        caso("lower reading, residue ignored, web", [](CasoTroca &c) {
            c.ignora = c.web = true;
            c.troca = "1000|B22B222222|1000|0";
        }),
        caso("web, blank reading", [](CasoTroca &c) { c.web = true; c.anterior = ""; c.troca = "1000|B22B222222|0|0"; }),
        caso("web, same meter, closed request", [](CasoTroca &c) {
            // Nothing is expected here, neither row nor critique: troca and critica keep their
            // defaults although the reading of 1500 is higher.
            c.web = true;
            c.hidrUsuario = "B22B222222";
            c.anterior = "1500";
            c.situacaoReq = 5;
        }),
        caso("billed row", [](CasoTroca &c) {
            // A row in situation P must keep its old values, 7 and OLD, and the attempt is
            // critiqued.
            c.anterior = "1500";
            c.linhaExistente = "P";
            c.troca = "7|OLD|7|P";
            c.critica = true;
        }),
        caso("row in C updated", [](CasoTroca &c) {
            // A row in situation C takes the new meter and readings but keeps its C.
            c.anterior = "1500";
            c.linhaExistente = "C";
            c.troca = "1000|B22B222222|1500|C";
        }),
        caso("reading before the execution", [](CasoTroca &c) {
            // Taken before the execution, so its 1400 replaces the record's 1000 as LeituraAnt.
            c.anterior = "1500";
            c.leituras = {{dia(5, 4, 2024), 1400}};
            c.troca = "1400|B22B222222|1500|0";
        }),
        caso("reading after the execution", [](CasoTroca &c) {
            // Taken two days after the execution, so it is passed over and LeituraAnt stays at
            // 1000.
            c.anterior = "1500";
            c.leituras = {{dia(12, 4, 2024), 1400}};
            c.troca = "1000|B22B222222|1500|0";
        }),
    };
    bool primeiro = true;
    for (const CasoTroca &c : casos) {
        if (!primeiro)
            proximoCaso();
        primeiro = false;
        ligacao(77, {{"Situacao", "A"}, {"Hidrometro", c.hidrUsuario}, {"leitura14", c.leitura14}});
        basico({}, {{"Cod_ligacao", 77}, {"Situacao", c.situacaoReq}, {"ArqGeradoContasConsumo", "P"}},
               {{"data_os_executado", execucao}});
        // Both settings are written in every case, also with their off values, because proximoCaso
        // does not clear them.
        r("CONTROLE", 36, c.ignora ? "SIM" : u8("NÃO"));
        // The loop variable c hides the fixture's method of that name, hence the explicit this.
        this->c("WEBAPISERQUIA", 3, c.web ? "WEB" : "");
        for (const auto &[quando, valor] : c.leituras)
            insere(contas(), "leitura_e_outros", {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", "202404"},
                                                  {"leitura", valor}, {"data_leitura", quando}, {"situacao", "1"}});
        if (!c.linhaExistente.isEmpty())
            insere(contas(), "DadosAdicionaisUsuario13",
                   {{"Cod_ligacao", 77}, {"Num_os", 12}, {"ano_os", 2024}, {"HidrometroAnt", "X"}, {"LeituraAnt", 7},
                    {"hidrometroTroca", "OLD"}, {"leituratroca", 7}, {"Situacao", c.linhaExistente}, {"Data_Proc", ""}});
        e->vControle118 = c.controle118;
        e->vNumOS = "00001220243";
        // Must run before the exchange is recorded: it loads the order, request and connection
        // into the state. It also has to finish without a critique, or the flag compared below
        // would not speak for the exchange alone.
        ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e)) << c.nome;
        e->vRetorno.linha.numhidrometro = c.retornado;
        e->vRetorno.linha.leiturahidrometroanterior = c.anterior;
        // Returns true for critiqued exchanges too, so the outcome has to be read from the row and
        // the flag.
        EXPECT_TRUE(rq::retorno::Gravar_DadosAdicionaisUsuario13_coletor(*e)) << c.nome;
        // Stays empty when the table has no row, which matches a case whose troca is empty.
        QString troca;
        for (const db::Row &t : contas().query("SELECT * FROM DadosAdicionaisUsuario13")) {
            troca = QStringList{t.text("LeituraAnt"), t.text("hidrometroTroca"), t.text("leituratroca"),
                                t.text("Situacao")}
                        .join("|");
            // Only a row created by this run must show the customer's old meter and the execution
            // time; a row that was there before was inserted with other values.
            if (c.linhaExistente.isEmpty()) {
                EXPECT_EQ(t.text("HidrometroAnt").trimmed(), c.hidrUsuario) << c.nome;
                EXPECT_EQ(rq::ParaDataHora(t.value("Data_troca")), execucao) << c.nome;
            }
        }
        EXPECT_EQ(troca, c.troca) << c.nome;
        EXPECT_EQ(e->vRetorno.vCritica, c.critica) << c.nome;
        const QStringList obs = problemas();
        if (c.critica)
            EXPECT_EQ(obs.size(), 1) << c.nome;
        else
            EXPECT_TRUE(obs.isEmpty()) << c.nome << obs.join("\n").toStdString();
    }
}

// Order 12 issued to requests 100 and 200 (a concluded one, its order of
// another check digit), 200's stored first: a return without its request
// checks the lowest request's order, one with request 200 that one's.
TEST_F(CriticaRetorno, WithoutItsRequestTheChecksTakeTheLowestRequestsOrderOfANumberIssuedTwice)
{
    tipo(1);
    requerimento(200, 1, {{"Situacao", 6}});
    requerimento(100, 1);
    // The twin of request 200 differs in its check digit, 4 instead of 3, so the key's last digit
    // shows which of the two orders was read.
    ordemGemeaAntes(req(), linhaOS(12, 100), {{{"num_requerimento", 200}, {"dv_os", 4}}});
    os(12, 100);
    // Guards the premise: if request 100's order were stored first, a search that simply took the
    // first row would pass as well.
    ASSERT_EQ(primeiraGuardada(req(), "OS", "num_requerimento"), "200");
    e->vNumOS = "00001220243";
    ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e));
    // With request 200's order, digit 3 would not match 4 and its situation 6 would be critiqued,
    // so an empty list shows that request 100's was taken.
    EXPECT_EQ(problemas(), QStringList{});
    EXPECT_EQ(e->vNum_Requerimento, 100);
    EXPECT_EQ(e->rsOS.integer("dv_os"), 3);

    proximoCaso();
    tipo(1);
    requerimento(200, 1, {{"Situacao", 6}});
    requerimento(100, 1);
    ordemGemeaAntes(req(), linhaOS(12, 100), {{{"num_requerimento", 200}, {"dv_os", 4}}});
    os(12, 100);
    // Hands over request 200's row as already read; the second value is left unset.
    const rq::retorno::LidosDaOS lidos{
        req().query("SELECT * FROM Requerimento WHERE num_requerimento = 200").value(0), std::nullopt};
    e->vNumOS = "00001220244";
    ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e, &lidos));
    EXPECT_EQ(e->vNum_Requerimento, 200);
    // The key now ends in 4, which matches this order, so the concluded request is the only
    // critique.
    EXPECT_EQ(problemas(), QStringList{u8("7|202404|12|2024|ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ CONCLUÍDO|99|TIPO 1")});
}

// Order 12 issued twice, to connections 77 and 78, each with its exchange
// row (the other's written first): the return reads and writes 77's row only.
TEST_F(CriticaRetorno, AnOrderNumberIssuedTwiceRecordsTheExchangeOnItsOwnConnectionsRow)
{
    const QDateTime execucao = dia(10, 4, 2024).addSecs(9 * 3600);
    ligacao(77, {{"Situacao", "A"}, {"Hidrometro", "A11B111111"}, {"leitura14", "1000"}});
    basico({}, {{"Cod_ligacao", 77}, {"Situacao", 5}, {"ArqGeradoContasConsumo", "S"}},
           {{"data_os_executado", execucao}});
    // Connection 78's row goes in first, so a lookup by order number alone could meet its 900
    // before the 1100 of connection 77.
    for (const auto &[lig, ant, troca] : {std::tuple{78, 900, "C33B333333"}, std::tuple{77, 1100, "OLD"}})
        insere(contas(), "DadosAdicionaisUsuario13",
               {{"Cod_ligacao", lig}, {"Num_os", 12}, {"ano_os", 2024}, {"HidrometroAnt", "X"}, {"LeituraAnt", ant},
                {"hidrometroTroca", troca}, {"leituratroca", ant}, {"Situacao", "0"}, {"Data_Proc", ""}});
    e->vControle118 = "S";
    e->vNumOS = "00001220243";
    ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(*e));
    e->vRetorno.linha.numhidrometro = "B22B222222";
    e->vRetorno.linha.leiturahidrometroanterior = "1500";
    EXPECT_TRUE(rq::retorno::Gravar_DadosAdicionaisUsuario13_coletor(*e));
    QStringList linhas;
    for (const db::Row &t : contas().query("SELECT * FROM DadosAdicionaisUsuario13 ORDER BY Cod_ligacao"))
        linhas << QStringList{t.text("Cod_ligacao"), t.text("LeituraAnt"), t.text("hidrometroTroca").trimmed(),
                              t.text("leituratroca")}
                      .join("|");
    // Connection 77 keeps its LeituraAnt of 1100, not the record's 1000, and takes the new meter
    // and 1500. Connection 78's row must be exactly as inserted.
    EXPECT_EQ(linhas, QStringList({"77|1100|B22B222222|1500", "78|900|C33B333333|900"}));
}

} // namespace
