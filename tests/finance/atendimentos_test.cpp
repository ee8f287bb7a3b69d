/*
 * Checks the daily attendance report for June 2024 at two levels: the figures that Prepara
 * computes and Grava writes to a work table, and the pages that the report window prints while a
 * script answers its message boxes. The fixture seeds requests, audit rows and holidays small
 * enough for counts and times to be worked out by hand. A test that reads rows back must first put
 * the work table's name in tabela, which TearDown also uses to release the table.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/regras_test.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "finance/reports/atendimentos.h"
#include "finance/reports/avaliacao.h"
#include "finance/reports/frmrelatoriotecnicoreq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

using namespace rqtest;

namespace rq::atendimentos {
namespace {

// June 2024: 30 days, the 1st a Saturday, the 3rd a Monday; the 4th (a
// Tuesday) is a holiday.
class Atendimentos : public RegrasTeste {
protected:
    // Nearly every expected figure below follows from these rows, so one more row or another hour
    // changes several tests. Day 3 gets four requests and four counted counter services; day 4
    // gets one request.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202401", "202405"); // June is the current month
        // The text is day then month: 0406 is 4 June and 0407 is 4 July.
        insere(contas(), "feriado", {{"data", "0406"}});
        insere(contas(), "feriado", {{"data", "0407"}}); // another month
        tipo(1, "CORTE", 2);
        tipo(2, "LIGACAO", 1);
        pedido(1, 1, 3, {8, 0}, "ANA"); // at the start hour
        pedido(2, 1, 3, {10, 0}, "ANA");
        pedido(3, 2, 3, {17, 0}, "BIA"); // at the end hour
        pedido(4, 2, 3, {9, 0}, "BIA");
        pedido(5, 1, 4, {11, 0}, "ANA");
        pedido(6, 1, 5, {10, 0}, "ANA", 7); // cancelled: never counted
        auditoria(1, 3, {12, 0}, "ANA", 1);
        auditoria(1, 3, {13, 0}, "ANA", 1); // two second copies count twice
        auditoria(2, 3, {16, 0}, "ANA", 1);
        auditoria(160, 3, {14, 0}, "BIA", 9);
        auditoria(160, 3, {15, 0}, "BIA", 9); // one negotiation per connection and day
        auditoria(28, 3, {9, 30}, "ANA", 2);  // counted only when its setting is on
        // Rows of this operator are left out: operation 1 is expected to total 2, not 3, and no
        // attendant row appears for it.
        auditoria(1, 3, {12, 0}, "requerimen", 1);
    }
    // The window goes first, while the databases it works with are still set up, and the base
    // fixture goes last because releasing the work table still needs it.
    void TearDown() override
    {
        janela.reset();
        // No event loop runs between tests, so objects queued with deleteLater would outlive the
        // fixture unless their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!tabela.isEmpty())
            Trata_TabelaTemp(false, false, tabela);
        RegrasTeste::TearDown();
    }
    // The kind is what the report groups and filters as origin: 1 is PEDIDO DE LIGAÇÃO and 2 is
    // REQUERIMENTOS DIVERSOS. It is independent of cod, which pedido refers to.
    void tipo(int cod, const QString &descr, int kind, int grupoReq = 0, int origem = 1)
    {
        insere(req(), "TIPO_REQUERIMENTO",
               {{"Cod_requerimento", cod}, {"Descricao", descr}, {"tipo", kind}, {"situacao", "A"},
                {"emite_os", "S"}, {"GrupoReq", grupoReq}, {"origem_os", origem}, {"origem_os_sub", 0}});
    }
    // Every request falls in June 2024; only day and hour vary. The default situation 4 is
    // counted, and rua fills both the applicant's and the service address.
    void pedido(int num, int cod, int dia, QTime hora, const char *operador, int situacao = 4, int rua = 0)
    {
        insere(req(), "REQUERIMENTO",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202406"}, {"situacao", situacao},
                {"tipo_requerimento", cod}, {"data_requerimento", QDateTime(QDate(2024, 6, dia), hora)},
                {"id_operador", operador}, {"end_requerente", rua}, {"end_servico", rua}});
    }
    void auditoria(int op, int dia, QTime hora, const char *operador, int ligacao)
    {
        insere(contas(), "auditoria",
               {{"operacao", op}, {"Cod_Ligacao", ligacao}, {"Data_operacao", QDateTime(QDate(2024, 6, dia), hora)},
                {"Id_operador", operador}});
    }
    // Starts from the whole month with no narrowing filter; tests change the returned copy, so one
    // case cannot leak into the next.
    Filtros filtros(Modo modo = Modo::Servico)
    {
        Filtros f;
        f.mes = QDate(2024, 6, 1);
        f.modo = modo;
        f.contasOficial = estado().NomePadrao_Contas;
        return f;
    }
    // The same accounts database is passed for both accounts arguments.
    Relatorio prepara(const Filtros &f) { return Prepara(req(), contas(), contas(), f); }
    // "label|total" per group, in order.
    static QStringList grupos(const Relatorio &r)
    {
        QStringList out;
        for (const Grupo &g : r.grupos)
            out << g.rotulo + "|" + QString::number(g.total);
        return out;
    }
    // The work table's rows of one kind, some columns joined by "|".
    QStringList linhas(int tipo, const QStringList &colunas)
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM " + req().tableName({}, tabela) +
                                            " WHERE valor08 = ? ORDER BY valor06", {tipo})) {
            QStringList v;
            for (const QString &c : colunas)
                v << (c.startsWith("valor", Qt::CaseInsensitive) ? QString::number(r.integer(c)) : r.text(c));
            out << v.join("|");
        }
        return out;
    }
    // Builds the fixed-width count string: 31 fields of four digits, then a total of five, 129
    // characters in all. For {{3, 2}, {4, 1}} with total 3 it starts 0000 0000 0002 0001 (without
    // the spaces) and ends in 00003. Days not listed are zero, and the total is given by the
    // caller, not summed.
    static QString dias(std::initializer_list<std::pair<int, int>> contagens, int total)
    {
        QString s;
        for (int d = 1; d <= 31; ++d) {
            int n = 0;
            for (auto [dia, c] : contagens)
                if (dia == d)
                    n = c;
            s += QString::number(n).rightJustified(4, '0');
        }
        return s + QString::number(total).rightJustified(5, '0');
    }
    // The window stays owned by janela: the returned pointer is good until the next call or
    // TearDown. Callers create their message box script before calling this.
    avaliacao::FrmRelatorioTecnicoReq *abre(const QString &modo)
    {
        janela = std::make_unique<avaliacao::FrmRelatorioTecnicoReq>();
        janela->OptRelDiarioAtend->click();
        janela->CmbexibirPor->setCurrentText(modo);
        // Qt emits a combo box's activated signal only for a user's choice, so the handler is
        // called directly to make it run after a choice made in code.
        janela->CmbexibirPor_Click();
        return janela.get();
    }
    std::unique_ptr<avaliacao::FrmRelatorioTecnicoReq> janela;
    QString tabela;
};

TEST_F(Atendimentos, ByServiceEachDayCountsRequestsAndCounterServicesWithItsTimes)
{
    const Relatorio r = prepara(filtros());
    // Request types come first, then the counter services, whose labels start with ">". By service
    // the 17:00 request counts, giving LIGACAO 2; by attendant it does not. The two copies of
    // operation 1 stay 2, while the two negotiation rows for connection 9 on the same day shrink
    // to 1.
    EXPECT_EQ(grupos(r), (QStringList{"CORTE |3", "LIGACAO |2", "> 2a. VIA DE CONTA |2",
                                      "> 2a. VIA DE CONTA RESUMIDA |1",
                                      QString::fromUtf8("> NEGOCIAÇÃO DE DÍVIDA ATIVA |1")}));
    EXPECT_EQ(r.descrFiltro, QString::fromUtf8("MÊS: 06/2024"));
    tabela = Trata_TabelaTemp(false, true, "");
    Grava(req(), tabela, r);

    // CORTE has 2 requests on day 3 and 1 on day 4. Its 00:33:45 equals the mean of those days'
    // averages, (01:07:30 + 00:00:00) / 2.
    EXPECT_EQ(linhas(0, {"Indice", "Campo01", "Campo06", "valor04", "valor07", "Campo07"}).first(),
              "0000001|CORTE |" + dias({{3, 2}, {4, 1}}, 3) + "|2|3|00:33:45");
    EXPECT_EQ(linhas(1, {"Indice", "Campo01", "Campo06", "valor07"}),
              QStringList{"0000006|TOTAL|" + dias({{3, 8}, {4, 1}}, 9) + "|9"});
    // Day 3: 08:00 to 17:00 over 8 attendances; the holiday and the weekend
    // have no business-hours figure; day 31 does not exist in June.
    const QStringList d = linhas(3, {"valor05", "valor03", "campo08", "campo09", "campo10", "campo05"});
    ASSERT_EQ(d.size(), 31);
    EXPECT_EQ(d[0], "1|0|0|00:00:00|00:00:00|0");
    EXPECT_EQ(d[2], "3|8|01:07:30|08:00:00|17:00:00|");
    // A single attendance is both the first and the last of its day, so the span, and with it the
    // average, is zero.
    EXPECT_EQ(d[3], "4|1|00:00:00|11:00:00|11:00:00|0");
    EXPECT_EQ(d[30], "31|0|0|00:00:00|00:00:00|");
    // The index is the day plus 37, which is what five groups, one total line and 31 day rows add
    // up to: day 3 gives 40 and day 31 gives 68.
    const QStringList g = linhas(2, {"Indice", "Valor09", "valor10"});
    ASSERT_EQ(g.size(), 31);
    EXPECT_EQ(g[2], "00040|3|8");
    EXPECT_EQ(g[30], "00068|31|0");

    // A certificate counts when its setting is on.
    Filtros f = filtros();
    // Without this entry the audit row of operation 28 stays out, as the exact group list above
    // shows.
    f.operacoesExtras = {28};
    EXPECT_TRUE(grupos(prepara(f)).contains(QString::fromUtf8("> CERTIDÃO DE DÉBITO |1")));
}

TEST_F(Atendimentos, TheExtraOperationsFollowTheirSettings)
{
    struct {
        const char *valor;
        QString esperado;
    } casos[] = {{"", ""}, {"00", ""}, {"S", ", 28, 382, 134, 145, 378"}};
    for (const auto &c : casos) {
        // All five settings get the same value, so a case has them all off or all on; a mix of the
        // two is not covered.
        for (int indice : {72, 66, 23, 18, 21})
            LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", indice, c.valor);
        EXPECT_EQ(avaliacao::OperacoesExtras(), c.esperado) << c.valor;
    }
    // This overload parses the text form back into numbers. The leading comma, which the text
    // carries so that it can be appended to a list, must not yield an extra entry.
    EXPECT_EQ(OperacoesExtras(", 28, 382"), (QVector<int>{28, 382}));
    // A known operation gives its label with the "> " prefix; an unknown one gives an empty text.
    EXPECT_EQ(RetornaDescrOperacaoRelat(136), QString::fromUtf8("> REVISÃO DE CONTA"));
    EXPECT_EQ(RetornaDescrOperacaoRelat(999), "");
}

TEST_F(Atendimentos, FiltersChooseTheRequestsAndSomeKeepTheAuditTrailOut)
{
    // Links street 7 to the district, so that the district case can find requests 1 and 3 through
    // their applicant's street alone; end_servico stays 0.
    insere(contas(), "Bairro", {{"cod_bairro", 12345}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
    insere(contas(), "Logradouro", {{"cod_logradouro", 7}, {"nome_logradouro", "RUA A"}, {"cod_bairro", 12345}});
    req().exec("UPDATE REQUERIMENTO SET end_requerente = 7 WHERE num_requerimento IN (1, 3)");
    // Kind 7 has no origin name. Its one request supplies the blank-labelled group of the last
    // case and is excluded by the filters of the others.
    tipo(3, "ESTRANHO", 7);
    pedido(7, 3, 5, {10, 0}, "ANA");
    struct Caso {
        const char *nome;
        std::function<void(Filtros &)> ajusta;
        QStringList grupos;
        QString cabec;
    };
    const QString mes = QString::fromUtf8("MÊS: 06/2024");
    const QStringList auditoria{"> 2a. VIA DE CONTA |2", "> 2a. VIA DE CONTA RESUMIDA |1",
                                QString::fromUtf8("> NEGOCIAÇÃO DE DÍVIDA ATIVA |1")};
    // Expected groups show which filters also silence the audit trail. Origin, type with street,
    // district and work-order group leave no ">" group, whereas the subgroup alone removes every
    // request but keeps all three audit groups, and grouping by origin keeps both.
    const std::vector<Caso> casos{
        {"origin 01", [](Filtros &f) { f.origem = 1; }, {"LIGACAO |2"},
         mes + QString::fromUtf8(" - ORIGEM DE REQUERIMENTO: PEDIDO DE LIGAÇÃO")},
        {"type and street",
         [](Filtros &f) {
             f.tipos = {1};
             f.textosTipos = {"CORTE"};
             f.logradouro = 7;
             f.textoLogradouro = "RUA A";
         },
         {"CORTE |1"}, mes + " - TIPO DE REQUERIMENTO: CORTE Logradouro: RUA A"},
        {"district of five digits", [](Filtros &f) { f.bairro = 12345; f.textoBairro = "CENTRO"; },
         {"CORTE |1", "LIGACAO |1"}, mes + " Bairro: CENTRO"},
        {"work-order group 90 (a CAB operator): no audit pass", [](Filtros &f) { f.grupoOS = 90; f.textoGrupoOS = "90 - CAB"; },
         {}, mes + " - GRUPO DE OS: 90 - CAB"},
        {"only the subgroup: the audit passes still run", [](Filtros &f) { f.subgrupoOS = 5; f.textoSubgrupoOS = "05 - X"; },
         auditoria, mes + " - SUBGRUPO DE OS: 05 - X"},
        {"grouped by origin, a kind outside 0-3 has a blank label", [](Filtros &f) { f.agrupaOrigem = true; },
         QStringList{QString::fromUtf8("PEDIDO DE LIGAÇÃO |2"), "REQUERIMENTOS DIVERSOS |3", " |1"} + auditoria,
         mes},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Filtros f = filtros();
        c.ajusta(f);
        const Relatorio r = prepara(f);
        EXPECT_EQ(grupos(r), c.grupos);
        EXPECT_EQ(r.descrFiltro, c.cabec);
        // The empty flag must agree with the group list; only the work-order group case leaves it
        // empty.
        EXPECT_EQ(r.vazio, c.grupos.isEmpty());
    }
    // 90061 is 25 × 3600 + 60 + 1, so the hours must not wrap at 24.
    EXPECT_EQ(Hms(90061), "25:01:01"); // sums of averages past a day stay whole
}

// The origin box as a clerk picks it reaches the print: its first entry as
// well as a later one, named in the heading, and only that origin's
// requests are counted.
TEST_F(Atendimentos, TheOriginPickedInItsBoxReachesThePrintAndItsHeading)
{
    struct Caso {
        int indice;
        const char *origem, *conta, *fora;
    };
    // Position 0 is tried because a zero index is easily taken for no choice. The position is not
    // the kind: PEDIDO DE LIGAÇÃO sits at 2 in the box but has kind 1.
    for (const Caso &c : {Caso{0, "REQUERIMENTOS DIVERSOS", "CORTE", "LIGACAO"},
                          Caso{2, "PEDIDO DE LIGAÇÃO", "LIGACAO", "CORTE"}}) {
        SCOPED_TRACE(c.origem);
        caixa::Roteiro roteiro;
        auto *j = abre(QString::fromUtf8("POR SERVIÇO"));
        j->ChkPorOrigemReq->click();
        j->CmbOrigemReq->setCurrentIndex(c.indice);
        ASSERT_EQ(j->CmbOrigemReq->currentText().trimmed(), QString::fromUtf8(c.origem));
        // The answer must be queued before the click, since the printing run asks its question and
        // finishes within that call.
        roteiro.responde(caixa::No);
        j->cmdimprimir->click();
        EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Término da impressão.")) << roteiro.textos().join("|").toStdString();
        ASSERT_FALSE(j->impressos().isEmpty());
        const QString &principal = j->impressos()[0];
        EXPECT_TRUE(principal.contains(QString::fromUtf8("ORIGEM DE REQUERIMENTO: ") + QString::fromUtf8(c.origem)))
            << principal.toStdString();
        EXPECT_TRUE(principal.contains(c.conta)) << principal.toStdString();
        EXPECT_FALSE(principal.contains(c.fora)) << principal.toStdString();
        // Each window leaves its own work table. The previous one is released before its name is
        // overwritten, as TearDown only knows the last.
        if (!tabela.isEmpty())
            Trata_TabelaTemp(false, false, tabela);
        tabela = j->vTabelaTemp;
    }
}

TEST_F(Atendimentos, ByAttendantRequestsAndCounterServicesMeetInOneRowWithTheAttendantsTimes)
{
    caixa::Roteiro roteiro;
    auto *j = abre("POR ATENDENTE");
    roteiro.responde(caixa::No);
    j->cmdimprimir->click();
    // This mode prints two reports, the counts and then the averages; by service or by team there
    // is only one.
    ASSERT_EQ(j->impressos().size(), 2) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Término da impressão."));
    tabela = j->vTabelaTemp;
    // ANA: two requests in the hours (08:00 in) and three counter services on
    // day 3, one request on day 4; BIA: one request (17:00 out) and one
    // negotiation. ANA's business-hours figures take day 3 (08:00 to 16:00
    // over 5) and day 5, where her cancelled request is the day's only time.
    EXPECT_EQ(linhas(0, {"Campo01", "Campo06", "Campo02", "campo03", "valor02", "valor11", "Campo04", "Campo07"}),
              (QStringList{"ANA |" + dias({{3, 5}, {4, 1}}, 6) + "|00:48:00|00:48:00|2|1|01:00:00|00:38:35",
                           "BIA |" + dias({{3, 2}}, 2) + "|04:00:00|04:00:00|1|1|01:00:00|00:38:35"}));
    const QStringList d = linhas(3, {"valor05", "campo08", "campo05"});
    // The same 9 hours as by service, now over 7 attendances: 32400 s / 7 is about 4629 s, or
    // 01:17:09. Half of that gives the 00:38:35 in the rows above.
    EXPECT_EQ(d[2], "3|01:17:09|01:00:00");
    EXPECT_EQ(d[3], "4|00:00:00|0");
    const QString &principal = j->impressos()[0], &medias = j->impressos()[1];
    EXPECT_TRUE(principal.contains(QString::fromUtf8("Relatório diário dos atendimentos - POR ATENDENTE")))
        << principal.toStdString();
    EXPECT_TRUE(principal.contains("ANA | 0 | 0 | 5 | 1 | 0")) << principal.toStdString();
    EXPECT_TRUE(principal.contains("[grafico ANA=6; BIA=2]")) << principal.toStdString();
    EXPECT_TRUE(medias.contains("ANA | 00:48:00 | 00:48:00 | 2")) << medias.toStdString();
    // The mean of the two attendants, (00:48:00 + 04:00:00) / 2. The chart below shows the same
    // averages in whole minutes, 48 and 240.
    EXPECT_TRUE(medias.contains(QString::fromUtf8("Média geral | 02:24:00 | 02:24:00"))) << medias.toStdString();
    EXPECT_TRUE(medias.contains("[grafico ANA=48; BIA=240]")) << medias.toStdString();

    // Chosen attendants: no per-attendant stage, and the heading names them.
    roteiro.limpa();
    // With the box ticked and nobody selected, the run stops at the warning, so no answer is
    // queued for it.
    j->chkporAtendente->click();
    j->cmdimprimir->click();
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Atendente não informado. Verifique...!"));
    for (int i = 0; i < j->LstAtendentes->count(); ++i)
        j->LstAtendentes->item(i)->setSelected(j->LstAtendentes->item(i)->text() == "BIA");
    roteiro.limpa();
    roteiro.responde(caixa::No);
    j->cmdimprimir->click();
    // tabela is not read again after this second print: the window reuses its work table, and the
    // earlier rows must be gone for BIA to be alone. valor11 drops from 1 to 0 because the
    // per-attendant stage is skipped.
    EXPECT_EQ(linhas(0, {"Campo01", "valor07", "valor11"}), QStringList{"BIA |2|0"});
    EXPECT_TRUE(j->impressos()[0].contains(QString::fromUtf8("MÊS: 06/2024 ATENDENTE: BIA")))
        << j->impressos()[0].toStdString();
    // The list's first attendant as much as a later one.
    ASSERT_EQ(j->LstAtendentes->item(0)->text(), "ANA");
    // Each item is set explicitly, which also clears BIA from the previous selection.
    for (int i = 0; i < j->LstAtendentes->count(); ++i)
        j->LstAtendentes->item(i)->setSelected(i == 0);
    roteiro.limpa();
    roteiro.responde(caixa::No);
    j->cmdimprimir->click();
    const QStringList ana = linhas(0, {"Campo01"});
    ASSERT_EQ(ana.size(), 1) << ana.join("\n").toStdString();
    EXPECT_TRUE(ana[0].startsWith("ANA")) << ana[0].toStdString();
    EXPECT_TRUE(j->impressos()[0].contains(QString::fromUtf8("MÊS: 06/2024 ATENDENTE: ANA")))
        << j->impressos()[0].toStdString();
}

TEST_F(Atendimentos, MembersAndTeamsCountEachFinishedOrderOncePerTeamEntry)
{
    insere(req(), "equipe_membro", {{"cod_membro", 1}, {"nome", "JOAO"}, {"situacao", "A"}});
    insere(req(), "equipe_membro", {{"cod_membro", 2}, {"nome", "MARIA"}, {"situacao", "A"}});
    // Both members belong to team 3, and each order below gets one OS_EQUIPE row per member. One
    // finished order therefore counts 1 for each member but 2 for the team.
    for (int m : {1, 2})
        insere(req(), "EQUIPE",
               {{"cod_equipe", 3}, {"cod_membro", m}, {"cod_membro_exec", m}, {"descricao", "REDE"}, {"situacao", "A"}});
    const auto os = [&](int num, int pedidoNum, const QVariant &termino) {
        insere(req(), "OS", {{"num_os", num}, {"ano_os", 2024}, {"num_requerimento", pedidoNum},
                             {"data_ref_requerimento", "202406"}, {"situacao", "5"}, {"data_os_termino", termino}});
        for (int m : {1, 2})
            insere(req(), "OS_EQUIPE",
                   {{"num_os", num}, {"ano_os", 2024}, {"cod_equipe", 3}, {"cod_membro", m}, {"cod_membro_exec", m}});
    };
    os(1, 1, QDateTime(QDate(2024, 6, 5), QTime(10, 0)));
    // A null of date-time type, so the column holds no finish date; this order must add nothing to
    // any count.
    os(2, 2, QVariant(QMetaType(QMetaType::QDateTime))); // not finished
    EXPECT_EQ(grupos(prepara(filtros(Modo::MembroEquipe))), (QStringList{"JOAO |1", "MARIA |1"}));

    caixa::Roteiro roteiro;
    auto *j = abre("POR EQUIPE");
    roteiro.responde(caixa::No);
    j->cmdimprimir->click();
    ASSERT_EQ(j->impressos().size(), 1) << roteiro.textos().join("\n").toStdString();
    tabela = j->vTabelaTemp;
    // The count falls on day 5, when the order finished, not on day 3, when its request was made.
    EXPECT_EQ(linhas(0, {"Campo01", "Campo06", "Campo02", "valor11"}),
              QStringList{"REDE |" + dias({{5, 2}}, 2) + "|00:00:00|1"});
    EXPECT_TRUE(j->impressos()[0].contains("REDE | 0 | 0 | 0 | 0 | 2")) << j->impressos()[0].toStdString();
    EXPECT_TRUE(j->impressos()[0].contains("[grafico REDE=2]")) << j->impressos()[0].toStdString();
}

TEST_F(Atendimentos, TheChartOfTheHighestShowsThirtyOfThirtyOneServices)
{
    // The seeded services would compete for places in the chart, so only the 31 types created
    // below may remain.
    req().exec("DELETE FROM REQUERIMENTO");
    contas().exec("DELETE FROM auditoria");
    int num = 100;
    // Type Tnn gets nn requests, so no two totals tie and T01 is certain to be the lowest. The
    // remainder by 20 keeps the days within 3 to 22.
    for (int t = 1; t <= 31; ++t) {
        tipo(10 + t, QString("T%1").arg(t, 2, 10, QChar('0')), 2);
        for (int i = 0; i < t; ++i)
            pedido(++num, 10 + t, 3 + i % 20, {10, 0}, "ANA");
    }
    caixa::Roteiro roteiro;
    auto *j = abre(QString::fromUtf8("POR SERVIÇO"));
    roteiro.responde(caixa::No);
    j->cmdimprimir->click();
    ASSERT_EQ(j->impressos().size(), 1) << roteiro.textos().join("\n").toStdString();
    const QString &p = j->impressos()[0];
    // T31 has i from 0 to 30, so i = 0 and i = 20 both fall on day 3, and 1 and 21 on day 4.
    EXPECT_TRUE(p.contains("T31 | 0 | 0 | 2 | 2")) << p.toStdString();
    QString barras;
    // The letter T tells the services' chart from the month's chart, whose line starts with a day
    // number.
    for (const QString &l : p.split('\n'))
        if (l.startsWith("[grafico T"))
            barras = l;
    EXPECT_EQ(barras.count('='), 30) << p.toStdString();
    EXPECT_FALSE(barras.contains("T01=")) << barras.toStdString();
    EXPECT_TRUE(barras.contains("T31=31")) << barras.toStdString();
    // Day 3 gets one request from all 31 types and a second from the 11 types with at least 21
    // requests, 42 in all; day 4 gets 30 + 10 = 40.
    EXPECT_TRUE(p.contains("[grafico 01=0; 02=0; 03=42; 04=40;")) << p.toStdString(); // the month's chart
}

TEST_F(Atendimentos, ACountTooLargeForTheLayoutNoRowsAndCancelPrintNothing)
{
    caixa::Roteiro roteiro;
    auto *j = abre(QString::fromUtf8("POR SERVIÇO"));
    roteiro.responde(caixa::Cancel);
    j->cmdimprimir->click();
    EXPECT_TRUE(j->impressos().isEmpty());
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido!");

    req().exec("DELETE FROM REQUERIMENTO");
    contas().exec("DELETE FROM auditoria");
    roteiro.limpa();
    // No answer is queued: with no rows the notice is the only box, and the printing question is
    // not reached.
    j->cmdimprimir->click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, "Nenhum registro encontrado...!");

    // The recursive query yields 1 to 10000, all of type 1 on day 3. That is one more than 9999,
    // the largest count a four-digit day field can hold.
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
               "INSERT INTO REQUERIMENTO (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento,"
               " data_requerimento) SELECT i, '202406', 4, 1, ? FROM n",
               {QDateTime(QDate(2024, 6, 3), QTime(10, 0))});
    roteiro.limpa();
    j->cmdimprimir->click();
    // The refusal also comes before the printing question: one box names the group, day and count,
    // the next reports the interruption, and nothing is printed.
    ASSERT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.caixas()[0].texto,
              QString::fromUtf8("O grupo \"CORTE\" tem 10000 atendimentos no dia 3: mais que o relatório comporta."));
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido!");
    EXPECT_TRUE(j->impressos().isEmpty());
}

} // namespace
} // namespace rq::atendimentos
