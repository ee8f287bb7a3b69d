#include "orders/panel/carga_painel.h"
#include "orders/painel_teste.h"
#include "harness/gemeas.h"
#include "harness/plano.h"

#include <QRegularExpression>

#include <QLocale>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

class CargaPainel : public PainelTeste {
protected:
    // The period of the cell-by-cell test: see each request's comment.
    void periodo()
    {
        // 1: closed executed, one open order, one executed, one refused.
        requerimento(1, 3, antes(1, 2), {{"deferimento", "I"}, {"cod_equipe", 4}});
        os(1, 100, "0", "TROCA DE RAMAL");
        os(1, 101, "3", "VISTORIA");
        os(1, 102, "4", "LIGACAO", {{"observacao", "SEM ACESSO"}});
        // 2: new, past its two-day deadline by one hour, no order yet.
        requerimento(2, 0, antes(2, 1), {{"end_compl_servico", "FUNDOS"}});
        // 3: paid, never overdue.
        requerimento(3, 2, antes(10));
        // 4: with an open instalment.
        requerimento(4, 1, antes(0, 4));
        contaAberta(4);
        // 5: its order is scheduled for a team: not on the panel.
        requerimento(5, 1, antes(0, 3));
        os(5, 103, "0", "CORTE");
        agenda(103, "A", 12);
        // Outside the panel: a type that issues no order, and an earlier period.
        tipo(8, "SEGUNDA VIA", "N", "D001");
        requerimento(6, 0, antes(0, 1), {{"tipo_requerimento", 8}});
        requerimento(7, 0, QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    }
};

} // namespace

TEST_F(CargaPainel, ALoadFillsEveryCellStateAndCounter)
{
    periodo();
    const ResultadoCarga r = carrega();
    ASSERT_EQ(r.linhas.size(), 5);
    EXPECT_EQ(coluna(r, 11), QStringList({"000001.032024-1", "000001.032024-1", "000002.032024-2",
                                          "000003.032024-3", "000004.032024-4"}));
    EXPECT_EQ(coluna(r, 5), QStringList({"000100.2024-0", "000102.2024-2", "", "", ""}));
    QVector<int> estados;
    Contadores cont;
    for (const auto &l : r.linhas) {
        estados << int(l.estado);
        cont.soma(l.estado);
    }
    EXPECT_EQ(estados, QVector<int>({int(EstadoLinha::Liberada), int(EstadoLinha::Indeferida),
                                     int(EstadoLinha::ForaPrazo), int(EstadoLinha::AguardandoGeracaoOS),
                                     int(EstadoLinha::AguardandoPagto)}));
    EXPECT_EQ(cont.total(), 5);
    EXPECT_EQ(cont.qtd[int(EstadoLinha::EmArquivo)], 0);

    const auto &c = r.linhas[0].celulas;
    EXPECT_EQ(c[0], "");
    EXPECT_EQ(c[6], "RUA DAS FLORES, 120 - CENTRO");
    EXPECT_EQ(c[7], "TROCA DE RAMAL");
    EXPECT_EQ(c[8], "19/03/2024 10:00:00");
    EXPECT_EQ(c[9], "-");
    EXPECT_EQ(c[10], "-");
    EXPECT_EQ(c[12], ""); // an open order of an undecided request
    EXPECT_EQ(c[13], "3 2024/03/19 100000");
    EXPECT_EQ(c[14], "2024/03/19 100000");
    EXPECT_EQ(c[15], "RUA DAS FLORES, 120 2024/03/19 100000");
    EXPECT_EQ(c[16], "CONSERTO DE RAMAL 2024/03/19 100000");
    EXPECT_EQ(c[17], "X");
    EXPECT_EQ(c[20], "");
    EXPECT_EQ(c[21], "4");
    EXPECT_EQ(c[22], QString::number(0xC0FFC0));
    EXPECT_EQ(c[23], "CENTRO");
    EXPECT_EQ(r.linhas[1].celulas[12], "OS Indeferida: SEM ACESSO");
    EXPECT_EQ(r.linhas[1].celulas[13], "");

    const auto &atrasada = r.linhas[2].celulas;
    EXPECT_EQ(atrasada[6], "RUA DAS FLORES, 120 - FUNDOS - CENTRO");
    EXPECT_EQ(atrasada[7], "CONSERTO DE RAMAL");
    EXPECT_EQ(atrasada[9], "20/03/2024 11:00:00");
    EXPECT_EQ(atrasada[10], "0d e 01:00:00h");
    EXPECT_EQ(atrasada[13], "4 2024/03/18 110000");
    EXPECT_EQ(r.linhas[3].celulas[9], "-"); // paid: no deadline
    EXPECT_EQ(r.linhas[4].celulas[12], "Aguardando pagamento para ser liberada");
    EXPECT_EQ(r.vUltNumRequerimento, 4);
}

// "I" is what every request writer stores before anyone decides: a freshly
// issued order must not read as refused.
TEST_F(CargaPainel, TheRefusalNoteIsOnTheOrderClosedNotExecutedWhateverTheRequestsDecision)
{
    struct Caso {
        const char *deferimento, *situacaoOS, *observacao, *nota;
    };
    const Caso casos[] = {
        {"I", "0", "", ""},
        {"S", "0", "", ""},
        {"N", "0", "", ""},
        {"I", "4", "SEM ACESSO", "OS Indeferida: SEM ACESSO"},
        {"N", "4", " ", "OS Indeferida: "},
        {"S", "4", "", "OS Indeferida: "},
    };
    qint32 num = 30;
    for (const Caso &k : casos) {
        requerimento(num, 3, antes(0, 1), {{"deferimento", k.deferimento}});
        os(num, 200 + num, k.situacaoOS, "LIGACAO", {{"observacao", k.observacao}});
        ++num;
    }
    const ResultadoCarga r = carrega();
    ASSERT_EQ(r.linhas.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(r.linhas[int(i)].celulas[12], casos[i].nota)
            << casos[i].deferimento << " " << casos[i].situacaoOS;
}

TEST_F(CargaPainel, IncrementalLoadsAddOnlyNewerRequestsOfTheMonth)
{
    periodo();
    const ResultadoCarga cheia = carrega();
    requerimento(8, 0, antes(0, 1));
    requerimento(9, 0, antes(0, 1));
    const ResultadoCarga nova = carrega(false, cheia.vUltNumRequerimento);
    EXPECT_EQ(coluna(nova, 11), QStringList({"000008.032024-8", "000009.032024-9"}));
    EXPECT_EQ(nova.vUltNumRequerimento, 9);
    const ResultadoCarga nada = carrega(false, nova.vUltNumRequerimento);
    EXPECT_TRUE(nada.linhas.isEmpty());
    EXPECT_EQ(nada.vUltNumRequerimento, 9);
    // Another month's request is never taken by a tick.
    insere(req(), "Requerimento",
           {{"num_requerimento", 50}, {"data_ref_requerimento", "202402"}, {"situacao", 0},
            {"tipo_requerimento", kTipoPainel}, {"data_requerimento", antes(0, 1)}, {"end_servico", 10}});
    EXPECT_TRUE(carrega(false, 9).linhas.isEmpty());
}

TEST_F(CargaPainel, TheTeamFilterShowsScheduledRequestsOfThatTeamOnly)
{
    periodo();
    filtro.equipe = 12;
    EXPECT_EQ(coluna(carrega(), 5), QStringList({"000103.2024-3"}));
    filtro.equipe = 13;
    EXPECT_TRUE(carrega().linhas.isEmpty());
}

TEST_F(CargaPainel, FiltersOfTheLoad)
{
    periodo();
    tipo(9, "VISTORIA DE LIGACAO", "S", "D005", {{"origem_os", 6}});
    requerimento(20, 0, antes(0, 2), {{"tipo_requerimento", 9}});
    struct Caso {
        const char *nome;
        std::function<void(FiltroPainel &)> muda;
        QStringList requerimentos; // column 11, first six characters
    };
    const Caso casos[] = {
        {"monitored only", [](FiltroPainel &) {}, {"000001", "000001", "000002", "000003", "000004"}},
        {"all types", [](FiltroPainel &f) { f.somenteMonitoradas = false; },
         {"000001", "000001", "000002", "000003", "000004", "000020"}},
        {"print group", [](FiltroPainel &f) { f.somenteMonitoradas = false; f.grupos = {6}; }, {"000020"}},
        {"request type", [](FiltroPainel &f) { f.tipoReq = kTipoPainel; f.somenteMonitoradas = false; },
         {"000001", "000001", "000002", "000003", "000004"}},
        {"inspections only", [](FiltroPainel &f) { f.somenteMonitoradas = false; f.vistorias = true; }, {"000020"}},
        {"refused hidden", [](FiltroPainel &f) { f.ocultaIndeferidas = true; },
         {"000001", "000002", "000003", "000004"}},
        {"request rows hidden", [](FiltroPainel &f) { f.ocultaApenasReq = true; }, {"000001", "000001"}},
        {"to execute", [](FiltroPainel &f) { f.emExecucao = true; }, {"000001", "000003"}},
    };
    for (const Caso &c : casos) {
        filtro = filtroMarco();
        c.muda(filtro);
        QStringList nums;
        for (const QString &t : coluna(carrega(), 11))
            nums << t.left(6);
        EXPECT_EQ(nums, c.requerimentos) << c.nome;
    }
}

TEST_F(CargaPainel, SchedulesAndPostponementsFilterAndPaint)
{
    const QDateTime amanha = agoraPainel().addDays(1);
    requerimento(30, 0, antes(0, 1), {{"data_agendamentoOS", amanha}});
    requerimento(31, 0, antes(0, 1), {{"data_agendamentoOS", amanha}});
    requerimento(32, 0, antes(0, 1), {{"data_agendamentoOS", agoraPainel().addSecs(-3600)}});
    requerimento(33, 0, antes(0, 1));
    requerimento(34, 1, antes(0, 1), {{"data_agendamentoOS", amanha}});
    contaAberta(34);
    insere(contas(), "auditoria",
           {{"operacao", 12}, {"AltCad_CampoModif", "data_agendamentoOS"}, {"Auditoria", "000031.032024 ADIADA"},
            {"Data_operacao", antes(1)}});
    const ResultadoCarga r = carrega();
    ASSERT_EQ(r.linhas.size(), 5);
    EXPECT_EQ(int(r.linhas[0].estado), int(EstadoLinha::Agendada));
    EXPECT_EQ(int(r.linhas[1].estado), int(EstadoLinha::Prorrogada));
    EXPECT_EQ(int(r.linhas[2].estado), int(EstadoLinha::AguardandoGeracaoOS)); // today: its own state
    EXPECT_EQ(r.linhas[0].celulas[12], u8("Impressão agendada para 21/03/2024"));
    EXPECT_EQ(r.linhas[4].celulas[12], u8("Aguardando pagamento para ser liberada | Impressão agendada para 21/03/2024"));
    auto numeros = [this] {
        QStringList nums;
        for (const QString &t : coluna(carrega(), 11))
            nums << t.left(6);
        return nums;
    };
    filtro.agendadas = true;
    EXPECT_EQ(numeros(), QStringList({"000030", "000032", "000034"}));
    filtro.agendadas = false;
    filtro.prorrogadas = true;
    EXPECT_EQ(numeros(), QStringList({"000031", "000032"}));
}

TEST_F(CargaPainel, CollectorFilesShowTheirFileTeamAndReturns)
{
    cfg.vColetorAtivo = true;
    cfg.coletorOnLine = true;
    requerimento(40, 3, antes(1));
    os(40, 140, "0", "LIGACAO", {{"numarq", 55}, {"dataprocarq", "202403"}});
    os(40, 141, "0", "RELIGACAO");
    insere(req(), "EQUIPE",
           {{"cod_equipe", 7}, {"cod_membro", 1}, {"cod_membro_exec", 1}, {"descricao", "TURMA A "}, {"situacao", "A"}});
    insere(req(), "EQUIPE",
           {{"cod_equipe", 7}, {"cod_membro", 2}, {"cod_membro_exec", 1}, {"descricao", "TURMA A "}, {"situacao", "A"}});
    insere(req(), "Os_coletor", {{"numarq", 55}, {"dataprocarq", "202403"}, {"situacao", 0}, {"num_coletor", 7}});
    insere(req(), "OS_COLETOR_OS",
           {{"numarq", 55}, {"dataprocarq", "202403"}, {"num_os", 140}, {"ano_os", 2024}, {"situacao", 3}});
    const ResultadoCarga r = carrega();
    ASSERT_EQ(r.linhas.size(), 2);
    const auto &c = r.linhas[0].celulas;
    EXPECT_EQ(int(r.linhas[0].estado), int(EstadoLinha::EmArquivo));
    EXPECT_EQ(c[17], "3"); // returned on line
    EXPECT_TRUE(r.linhas[0].retornoColetor);
    EXPECT_EQ(c[18], "202403");
    EXPECT_EQ(c[19], u8("TURMA A - CÓDIGO:007"));
    EXPECT_EQ(c[20], "X");
    EXPECT_EQ(r.linhas[1].celulas[17], "-");
    EXPECT_EQ(r.linhas[1].celulas[19], "-");
    EXPECT_FALSE(r.linhas[1].retornoColetor);
    cfg.vColetorAtivo = false;
    const ResultadoCarga simples = carrega();
    EXPECT_EQ(simples.linhas[0].celulas[14], "3");
    EXPECT_EQ(simples.linhas[0].celulas[17], "X");
    EXPECT_EQ(simples.linhas[0].celulas[19], "");
    cfg.coletorOnLine = false; // no on-line collector: nothing is marked returned
    const ResultadoCarga semRetorno = carrega();
    EXPECT_FALSE(semRetorno.linhas[0].retornoColetor);
    EXPECT_EQ(semRetorno.linhas[0].celulas[14], "2024/03/19 120000");
}

// Order 140 issued to requests 40 and 41, request 41's stored first and sent
// on-line in batch 56 to team 8; request 40's sent by file in batch 55 to
// team 7, while batch 55 of February is open for team 9. A collector item
// has no request: it is the order's whose batch (number and month) it is.
TEST_F(CargaPainel, ACollectorItemIsTheOrdersOfItsBatchForANumberIssuedTwice)
{
    cfg.vColetorAtivo = true;
    cfg.coletorOnLine = true;
    requerimento(40, 3, antes(1));
    requerimento(41, 3, antes(1));
    permiteOrdemGemea(req());
    os(41, 140, "0", "RELIGACAO", {{"numarq", 56}, {"dataprocarq", "202403"}});
    os(40, 140, "0", "LIGACAO", {{"numarq", 55}, {"dataprocarq", "202403"}});
    ASSERT_EQ(primeiraGuardada(req(), "OS", "num_requerimento", "num_os = 140"), "41");
    const struct {
        int equipe, numarq;
        const char *mes, *turma;
        int situacao; // of the batch's item of order 140; -1: none
    } lotes[] = {{9, 55, "202402", "TURMA C", -1}, {8, 56, "202403", "TURMA B", 3}, {7, 55, "202403", "TURMA A", 0}};
    for (const auto &l : lotes) {
        insere(req(), "EQUIPE", {{"cod_equipe", l.equipe}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", l.turma}, {"situacao", "A"}});
        insere(req(), "Os_coletor", {{"numarq", l.numarq}, {"dataprocarq", l.mes}, {"situacao", 0}, {"num_coletor", l.equipe}});
        if (l.situacao >= 0)
            insere(req(), "OS_COLETOR_OS", {{"numarq", l.numarq}, {"dataprocarq", l.mes}, {"num_os", 140},
                                            {"ano_os", 2024}, {"situacao", l.situacao}});
    }
    const ResultadoCarga r = carrega();
    QStringList vistas;
    for (const auto &l : r.linhas)
        vistas << QStringList{l.celulas[11].left(6), l.celulas[5], l.celulas[17], l.celulas[18], l.celulas[19],
                              l.retornoColetor ? "on-line" : "-", QString::number(int(l.estado))}
                      .join("|");
    const QString emArquivo = QString::number(int(EstadoLinha::EmArquivo));
    EXPECT_EQ(vistas, (QStringList{u8("000040|000140.2024-0|55|202403|TURMA A - CÓDIGO:007|-|") + emArquivo,
                                   u8("000041|000140.2024-0|3|202403|TURMA B - CÓDIGO:008|on-line|") + emArquivo}));
}

// The few open items of a period look their orders up by key: the years of
// orders around them (and the items their batches left open) are not read,
// nor the items every batch closed over the years.
TEST_F(CargaPainel, APeriodsOpenItemsGoByTheirOrdersKeyNotTheYearsAround)
{
    cfg.vColetorAtivo = true;
    requerimento(40, 3, antes(1));
    os(40, 140, "0", "LIGACAO", {{"numarq", 55}, {"dataprocarq", "202403"}});
    insere(req(), "OS_COLETOR_OS", {{"numarq", 55}, {"dataprocarq", "202403"}, {"num_os", 140}, {"ano_os", 2024},
                                    {"situacao", 0}});
    // The month's other requests (of a type the panel leaves out), each with
    // an order in a batch; three years of orders before, a few
    // left open in old batches, the rest of them closed.
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    tipo(8, "SEGUNDA VIA", "N", "D001");
    req().exec(serie.arg(300) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                                "tipo_requerimento, situacao, data_requerimento) SELECT 1000 + i, ?, 1, 8, 0, ? FROM n",
               {kRefPainel, antes(2)});
    req().exec(serie.arg(300) + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, "
                                "natureza, tipo, situacao) SELECT 1000 + i, 2024, 1, 1000 + i, ?, 'CONSERTO', 0, '0' FROM n",
               {kRefPainel});
    req().exec(serie.arg(300) + "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, situacao) "
                                "SELECT 55, '202403', 1000 + i, 2024, 0 FROM n");
    for (int ano = 2020; ano <= 2022; ++ano) {
        const QString ref = QString::number(ano) + "12";
        req().exec(serie.arg(3000) + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, "
                                     "natureza, tipo, situacao) SELECT i, ?, 1, i, ?, 'CONSERTO', 0, '4' FROM n",
                   {ano, ref});
        req().exec(serie.arg(3000) + "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, situacao) "
                                     "SELECT 1, ?, i, ?, CASE WHEN i % 30 = 0 THEN 0 ELSE 2 END FROM n",
                   {ref, ano});
    }
    req().exec("ANALYZE");
    const ResultadoCarga r = carrega();
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0].celulas[17], "55");
    EXPECT_EQ(r.linhas[0].estado, EstadoLinha::EmArquivo);
    const ConsultaCarga q = LeituraDaCarga(req(), cfg, filtro, LeituraCarga::ItensColetor);
    const QString plano = planoDe(req(), q.sql, q.binds, LeituraInteira::Livre);
    EXPECT_FALSE(plano.contains(QRegularExpression(R"(\b(Seq Scan on os|SCAN) [ox]\b)"))) << plano.toStdString();
    EXPECT_FALSE(plano.contains(QRegularExpression(R"(\bSeq Scan on os_coletor_os i\b|\bSCAN i(\n|$))")))
        << plano.toStdString();
}

// The period's orders and their schedules are read by the period's
// requests' keys: neither the years of requests, orders and schedules
// before it (the same numbers each year) nor the month's other requests'
// orders take part, nor are they read whole.
TEST_F(CargaPainel, APeriodsOrdersAndSchedulesGoByTheirRequestsKeyNotTheYearsAround)
{
    // A cancelled schedule holds back a released request; an active one
    // takes it off the panel; another year's order of the same number, with
    // both, changes nothing.
    struct Caso {
        qint32 req, os;
        const char *agenda;
    };
    const Caso casos[] = {{40, 140, "C"}, {41, 141, "A"}, {42, 142, nullptr}};
    for (const Caso &k : casos) {
        requerimento(k.req, 3, antes(1));
        os(k.req, k.os, "0", "CORTE");
        if (k.agenda)
            agenda(k.os, k.agenda, 12);
    }
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    tipo(8, "SEGUNDA VIA", "N", "D001");
    // The month's 300 other requests (of a type the panel leaves out), then
    // three Decembers of 3,000 closed ones; each with an order, every other
    // order scheduled (closed with it, a few cancelled).
    const struct {
        int ano, primeiro, quantos;
        const char *ref;
    } lotes[] = {{2024, 1000, 300, "202403"}, {2020, 0, 3000, "202012"}, {2021, 0, 3000, "202112"},
                 {2022, 0, 3000, "202212"}};
    for (const auto &l : lotes) {
        req().exec(serie.arg(l.quantos) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, "
                                          "dv_requerimento, tipo_requerimento, situacao, data_requerimento) "
                                          "SELECT ? + i, ?, 1, 8, 4, ? FROM n",
                   {l.primeiro, QString(l.ref), l.ano == 2024 ? antes(2) : QDateTime(QDate(l.ano, 12, 5), QTime(9, 0))});
        req().exec(serie.arg(l.quantos) + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, "
                                          "data_ref_requerimento, natureza, tipo, situacao) "
                                          "SELECT ? + i, ?, 1, ? + i, ?, 'CONSERTO', 0, '4' FROM n",
                   {l.primeiro, l.ano, l.primeiro, QString(l.ref)});
        req().exec(serie.arg(l.quantos) + "INSERT INTO OS_AGENDAMENTO (num_os, ano_os, situacao, cod_equipe) "
                                          "SELECT ? + i, ?, CASE WHEN i % 20 = 0 THEN 'C' ELSE 'B' END, 12 FROM n "
                                          "WHERE i % 2 = 0",
                   {l.primeiro, l.ano});
    }
    for (const char *situacao : {"A", "C"})
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 142}, {"ano_os", 2022}, {"situacao", situacao}, {"cod_equipe", 12}});
    req().exec("ANALYZE");
    const ResultadoCarga r = carrega();
    EXPECT_EQ(coluna(r, 11), QStringList({"000040.032024-0", "000042.032024-2"}));
    QVector<EstadoLinha> estados;
    for (const auto &l : r.linhas)
        estados << l.estado;
    EXPECT_EQ(estados, QVector<EstadoLinha>({EstadoLinha::AguardandoGeracaoOS, EstadoLinha::Liberada}));
    const bool lite = req().backend() == db::Backend::SQLite;
    for (const LeituraCarga l : {LeituraCarga::Ordens, LeituraCarga::Agendamentos}) {
        const ConsultaCarga q = LeituraDaCarga(req(), cfg, filtro, l);
        const QString plano = planoDe(req(), q.sql, q.binds, LeituraInteira::Livre);
        // PostgreSQL scans every order for a plain join, that index or not.
        EXPECT_FALSE(plano.contains(QRegularExpression(R"(\b(Seq Scan on os(_agendamento)?|SCAN) [oa]\b)")))
            << plano.toStdString();
        // SQLite goes by the month-first index the upgrade makes.
        if (lite)
            EXPECT_TRUE(plano.contains("os_ref_num")) << plano.toStdString();
    }
}

// The streets are read by the codes of the requests listed, in lists of a
// few sizes: a period with more streets than one list holds, and a last
// list only partly filled, still gives each row its own street and district.
TEST_F(CargaPainel, EveryRowHasItsStreetHoweverManyStreetsThePeriodHas)
{
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) ";
    insere(contas(), "Bairro", {{"cod_bairro", 4}, {"nome_bairro", "VILA NOVA"}, {"cod_localidade", 1}});
    contas().exec(serie + "INSERT INTO Logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) "
                          "SELECT 1000 + i, 'R' || " + contas().dialect().castText("i") + ", 'AV', 4 FROM n");
    req().exec(serie + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                       "OSconfirmada, data_requerimento, end_servico, end_num_servico, end_compl_servico, "
                       "dv_requerimento, cod_equipe, deferimento) SELECT i, ?, 1, ?, 'S', ?, 1000 + i, i, '', 0, 0, '' "
                       "FROM n",
               {kRefPainel, kTipoPainel, antes(1)});
    requerimento(601, 1, antes(1));
    QStringList esperadas{"RUA DAS FLORES, 120 - CENTRO"};
    for (int i = 1; i <= 600; ++i)
        esperadas << QString("AV R%1, %1 - VILA NOVA").arg(i);
    QStringList ruas = coluna(carrega(), 6);
    ruas.sort();
    esperadas.sort();
    EXPECT_EQ(ruas, esperadas);
}

TEST_F(CargaPainel, InspectionOrdersHideOnceTheLastExecutedOrderIsClosed)
{
    requerimento(60, 1, antes(1));
    os(60, 160, "0", "VISTORIA DE RAMAL");
    os(60, 161, "0", "LIGACAO DE AGUA");
    os(60, 162, "3", "LIGACAO DE ESGOTO", {{"data_os_executado", antes(0, 5)}});
    os(60, 163, "4", "VISTORIA", {{"data_os_executado", antes(0, 9)}});
    EXPECT_EQ(coluna(carrega(), 5), QStringList({"000161.2024-1"}));
}

TEST_F(CargaPainel, AStopRequestEndsTheWalkAfterTheCurrentRequest)
{
    periodo();
    int chamadas = 0;
    const ResultadoCarga r = Preenche_Grid(req(), cfg, filtro, true, 0, agoraPainel(), [&](const ResultadoCarga &) {
        return ++chamadas < 2;
    });
    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(r.linhas.size(), 3); // request 1's two rows, then request 2's, then the stop
}

TEST_F(CargaPainel, TheOperatorsMunicipalitiesLimitTheRequests)
{
    periodo();
    insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 5}, {"nome_localidade", "SEDE"}});
    cfg.restringeMunicipio = true;
    cfg.municipios = {6};
    EXPECT_TRUE(carrega().linhas.isEmpty());
    cfg.municipios = {5, 6};
    EXPECT_EQ(carrega().linhas.size(), 5);
}

TEST_F(CargaPainel, TheDeadlineCanCountFromTheOrdersIssue)
{
    requerimento(70, 1, antes(0, 1));
    os(70, 170, "0", "CONSERTO", {{"data_os_emissao", antes(3)}});
    EXPECT_EQ(carrega().linhas[0].celulas[10], "-");
    cfg.prazoPorOS = true;
    const ResultadoCarga r = carrega();
    EXPECT_EQ(r.linhas[0].celulas[10], "1d e 00:00:00h");
    EXPECT_EQ(int(r.linhas[0].estado), int(EstadoLinha::ForaPrazo));
}

TEST_F(CargaPainel, PrintGroupsPerOperatorLimitTheRequestsOnce)
{
    periodo();
    tipo(9, "VISTORIA DE LIGACAO", "T", "D005", {{"origem_os", 6}});
    requerimento(20, 0, antes(0, 2), {{"tipo_requerimento", 9}});
    for (int grupo : {1, 2}) // two rows of the operator for one type
        insere(req(), "GrupoImp_Operador",
               {{"Cod_requerimento", 9}, {"origem_os", grupo}, {"origem_os_sub", 0}, {"cod_grupoOSBairro", 0},
                {"cod_equipe", 0}, {"Cod_operador", 1}, {"Identificador", "JOAO"}, {"Nome_operador", "JOAO"}});
    cfg.vGrupoPorOperador = true;
    cfg.operador = "JOAO";
    EXPECT_EQ(coluna(carrega(), 11), QStringList({"000020.032024-0"}));
}
