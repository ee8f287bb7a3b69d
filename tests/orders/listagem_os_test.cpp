/*
 * Checks the work order listing from its filters to the printed page. FiltrosListagemOS goes
 * through PreencheListagemOS into a temporary table, which the tests read back in the order of
 * indice; others drive the FrmOs_Listagem window, whose print button runs the same listing and
 * sends it to a report. The fixture creates the table on the first preenche() and uses it again
 * for later calls, so each call must replace the rows before it. Message boxes are answered by a
 * caixa::Roteiro, which has to exist before the button is clicked.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "orders/registra.h"
#include "orders/supervision/frmos_listagem.h"
#include "orders/supervision/listagem_os.h"
#include "harness/plano.h"
#include "harness/saida_caixa.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace rq;
using namespace rq::supervisao;
using namespace rqtest;

// Holds the window area, the streets and request types the tests refer to by number, and the
// temporary table of the current test.
class ListagemOS : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().DadosOperador = "OPERADOR01XYZ";
        // The area is made known through defineAreaMdi() before any window is opened, because
        // abre() gets its window from a menu action and passes no parent.
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 800);
        area->show();
        defineAreaMdi(area.get());
        orders::Registra();
        controle("202311", "202311");
        insere(contas(), "Municipio", {{"cod_municipio", 1}, {"nome_municipio", "SEDE"}, {"uf", "SP"}});
        insere(contas(), "Municipio", {{"cod_municipio", 2}, {"nome_municipio", "VILA"}, {"uf", "SP"}});
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
        insere(contas(), "localidade", {{"cod_localidade", 2}, {"Nome_Localidade", "VILA"}, {"cod_municipio", 2}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "bairro", {{"cod_bairro", 2}, {"nome_bairro", "RURAL"}, {"cod_localidade", 2}});
        // Streets 12 and 13 lie in district 1 and street 20 in district 2, which leads through
        // locality 2 to municipality 2. Filters by district and municipality are told apart by
        // these three.
        rua(12, "DAS FLORES", 1);
        rua(13, "DOS LIRIOS", 1);
        rua(20, "DA SERRA", 2);
        // The letter and digits are the time allowed: "D002" is two days, "H012" twelve hours and
        // "D000" no deadline. Type 8 also asks for one inspection.
        tipo(5, "CONSERTO", "D002");
        tipo(6, "URGENTE", "H012");
        tipo(7, "SEM PRAZO", "D000");
        tipo(8, "VISTORIA", "D001", "01N00");
    }
    void TearDown() override
    {
        area->closeAllSubWindows();
        // The windows are deleted by a deferred event and no event loop runs here, so it is sent
        // by hand while the area still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The global pointer is cleared before the area is destroyed, so that nothing can reach
        // the old one.
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        // The name is empty when the test never called preenche(). The table goes before the base
        // class closes down.
        if (!tabela.isEmpty())
            Trata_TabelaTemp(false, false, tabela);
        RegrasTeste::TearDown();
    }
    void rua(int cod, const QString &nome, int bairro)
    {
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"nome_logradouro", nome}, {"Tipo", "RUA"}, {"cod_bairro", bairro},
                {"situacao", "A"}});
    }
    // The default familia 2 is the one that the origin filter lists as "REQUERIMENTOS DIVERSOS"; 0
    // is used for a registration change.
    void tipo(int cod, const QString &descricao, const QString &tempo, const QString &vistoria = "00N00", int familia = 2)
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", familia}, {"situacao", "A"}, {"Descricao", descricao},
                {"emite_os", "S"}, {"emite_vistoria", vistoria}, {"TempoExecucao", tempo}, {"origem_os", 10}});
    }
    // A request with one work order.
    void ordem(qint32 num, int tipoReq, int situacaoReq, const QString &situacaoOS, const QDateTime &dataReq,
               int rua_ = 12, const QString &natureza = "CONSERTO")
    {
        // num serves as request number and order number alike. The reference is 202312 and the
        // order's year 2023 whatever dataReq says, so an order dated in May 2024 is still printed
        // as a number of 2023.
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202312"}, {"dv_requerimento", 3},
                {"situacao", situacaoReq}, {"tipo_requerimento", tipoReq}, {"cod_ligacao", 77},
                {"nome_requerente", "MARIA"}, {"end_servico", rua_}, {"end_num_servico", 15},
                {"data_requerimento", dataReq}});
        insere(req(), "OS",
               {{"num_os", num}, {"ano_os", 2023}, {"dv_os", 1}, {"num_requerimento", num},
                {"data_ref_requerimento", "202312"}, {"natureza", natureza}, {"tipo", 0}, {"situacao", situacaoOS},
                {"data_os_emissao", dataReq}});
    }
    // Fills the date and hour columns with the same moments. The situation is not touched, and the
    // row is found by number alone, whatever its year.
    void executada(qint32 num, const QDateTime &inicio, const QDateTime &fim)
    {
        req().exec("UPDATE OS SET data_os_executado = ?, hora_inicio = ?, data_os_termino = ?, hora_termino = ? "
                   "WHERE num_os = ?",
                   {inicio, inicio, fim, fim, num});
    }
    // agora is passed in, by default noon of 20/12/2023, so deadlines and delays do not depend on
    // the day the tests run. The result is the order numbers in listing order.
    QStringList preenche(const FiltrosListagemOS &f, const QDateTime &agora = QDateTime(QDate(2023, 12, 20), QTime(12, 0)))
    {
        if (tabela.isEmpty())
            tabela = Trata_TabelaTemp(false, true, {});
        PreencheListagemOS(req(), tabela, f, agora);
        QStringList l;
        for (const db::Row &r : req().query("SELECT valor06 FROM " + tabela + " ORDER BY indice"))
            l << QString::number(r.integer("valor06"));
        return l;
    }
    // Gives the rows of the last preenche(); before the first one there is no table to read.
    db::Rows linhas() { return req().query("SELECT * FROM " + tabela + " ORDER BY indice"); }
    // Opens the window by its menu action, as an operator would. The result is null if none
    // opened, so callers that go on to use it assert it first or rely on the action.
    FrmOs_Listagem *abre()
    {
        EXPECT_TRUE(executaAcao("mnuListagemOS"));
        return FrmOs_Listagem::aberta();
    }
    // The area the listing window opens in; it must outlive the window.
    std::unique_ptr<QMdiArea> area;
    // Name of the temporary table, empty until the first preenche().
    QString tabela;
};

TEST_F(ListagemOS, EachFilterKeepsItsOrdersOverASmallFixture)
{
    const QDateTime d1(QDate(2023, 12, 1), QTime(8, 0));
    ordem(1, 5, 3, "0", d1);                                // open, day deadline 03/12: overdue
    ordem(2, 5, 6, "0", d1);                                // open but its request concluded
    ordem(3, 6, 3, "0", QDateTime(QDate(2023, 12, 20), QTime(2, 0))); // 12 h: due 14:00, not yet
    ordem(4, 6, 3, "0", QDateTime(QDate(2023, 12, 19), QTime(20, 0))); // 12 h: due 08:00 today, overdue
    ordem(5, 7, 3, "0", d1);                                // no deadline
    ordem(6, 8, 3, "1", d1, 12, "VISTORIA 01/01");          // inspection, request in execution
    ordem(7, 8, 96, "1", d1, 12, "VISTORIA 01/01");         // inspection, approved
    ordem(8, 5, 3, "1", QDateTime(QDate(2024, 5, 10), QTime(23, 0)), 20); // another municipality
    ordem(9, 5, 7, "0", d1);                                // cancelled: never listed
    struct Caso {
        const char *nome;
        std::function<void(FiltrosListagemOS &)> ajusta;
        const char *ordens;
    };
    // Inspections stay out by default, but an approved one is listed: order 7 appears without
    // adicionaVistorias and order 6 only with it. Order 9 belongs to a cancelled request and is in
    // no row. For "fora do prazo", order 4 was due at 08:00 and is late at noon, while order 3 is
    // due at 14:00 and is not.
    const Caso casos[] = {
        {"sem filtro", [](FiltrosListagemOS &) {}, "1,2,3,4,5,7,8"},
        {"vistorias", [](FiltrosListagemOS &f) { f.adicionaVistorias = true; }, "1,2,3,4,5,6,7,8"},
        {"primeira data em branco",
         [](FiltrosListagemOS &f) {
             // With no first date everything up to the last one is taken. Order 4, issued on the
             // 19th at 20:00, is in, so the last day counts to its end.
             f.porDataEmissao = true;
             f.emissaoFinal = QDate(2023, 12, 19);
         },
         "1,2,4,5,7"},
        {"ate o fim do dia",
         [](FiltrosListagemOS &f) {
             // The same day at both ends must still find order 8, issued at 23:00.
             f.porDataEmissao = true;
             f.emissaoInicial = QDate(2024, 5, 10);
             f.emissaoFinal = QDate(2024, 5, 10);
         },
         "8"},
        {"em execucao",
         [](FiltrosListagemOS &f) {
             // The situation looks at the request as well: order 2 is open, but its request is
             // concluded, so it is left out.
             f.porSituacao = true;
             f.situacao = u8("EM EXECUÇÃO");
         },
         "1,3,4,5"},
        {"executadas",
         [](FiltrosListagemOS &f) {
             f.porSituacao = true;
             f.situacao = "DEFERIDO/EXECUTADO";
         },
         "7,8"},
        {"municipio do operador",
         [](FiltrosListagemOS &f) {
             // Municipality 2 is reached only from street 20, the street of order 8.
             f.restringeMunicipio = true;
             f.municipiosOperador = {2};
         },
         "8"},
        {"filtro de rua derruba a restricao",
         [](FiltrosListagemOS &f) {
             // Street 12 lies in municipality 1, outside the operator's list, yet its orders come
             // back: choosing streets puts the municipality restriction aside.
             f.restringeMunicipio = true;
             f.municipiosOperador = {2};
             f.porLogradouro = true;
             f.logradouros = {EscolhaOS{12, "DAS FLORES"}};
         },
         "1,2,3,4,5,7"},
        {"fora do prazo", [](FiltrosListagemOS &f) { f.somenteForaPrazo = true; }, "1,2,4"},
        {"por tipo",
         [](FiltrosListagemOS &f) {
             f.porTipo = true;
             f.tipos = {EscolhaOS{6, "URGENTE"}, EscolhaOS{7, "SEM PRAZO"}};
         },
         "3,4,5"},
        {"por bairro",
         [](FiltrosListagemOS &f) {
             f.porBairro = true;
             f.bairros = {EscolhaOS{2, "RURAL"}};
         },
         "8"},
    };
    for (const Caso &c : casos) {
        // A fresh set of filters per case; nothing ticked earlier may carry over.
        FiltrosListagemOS f;
        c.ajusta(f);
        EXPECT_EQ(preenche(f).join(","), c.ordens) << c.nome;
    }
}

TEST_F(ListagemOS, DeadlineDelayAndDurationsFillTheRows)
{
    // The two executed orders are timed against a present of 19/12 at 18:30. Order 1 was due on
    // 18/12 at 13:00, which is 1 day and 05:30 earlier, so the delay runs to the present and not
    // to the end of the work.
    ordem(1, 6, 3, "1", QDateTime(QDate(2023, 12, 18), QTime(1, 0)));  // due 18/12 13:00
    ordem(2, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));   // due 03/12
    ordem(3, 7, 3, "0", QDateTime(QDate(2023, 11, 30), QTime(8, 0))); // no deadline, never executed
    executada(1, QDateTime(QDate(2023, 12, 19), QTime(9, 0)), QDateTime(QDate(2023, 12, 19), QTime(9, 30)));
    // The work crosses midnight: 23:30 to 00:30 must give 60 minutes, not a negative time.
    executada(2, QDateTime(QDate(2023, 12, 19), QTime(23, 30)), QDateTime(QDate(2023, 12, 20), QTime(0, 30)));
    FiltrosListagemOS f;
    EXPECT_EQ(preenche(f, QDateTime(QDate(2023, 12, 19), QTime(18, 30))).join(","), "1,2,3");
    const db::Rows l = linhas();
    ASSERT_EQ(l.size(), 3);
    struct Esperado {
        const char *prazo, *atraso, *duracao;
        int minutos;
    };
    // A deadline in hours shows its time and a delay in hours, one in days shows the date and
    // whole days: 3 to 19 December is 16d. Without a deadline both columns hold a dash.
    const Esperado e[] = {
        {"18/12/2023 13:00:00", "1d e 05:30:00h", "00:30:00", 30},
        {"03/12/2023", "16d", "01:00:00", 60},
        {"-", "-", "00:00:00", 0},
    };
    // campo07 is the average of the group and campo14 the total, repeated on each row. The order
    // never executed adds no minutes but still counts in the divisor: 90 / 3 = 30.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l[i].text("campo02"), e[i].prazo) << i;
        EXPECT_EQ(l[i].text("campo03"), e[i].atraso) << i;
        EXPECT_EQ(l[i].text("campo13"), e[i].duracao) << i;
        EXPECT_EQ(l[i].integer("valor09"), e[i].minutos) << i;
        EXPECT_EQ(l[i].text("campo07"), "00:30:00") << "one group: 90 minutes over three rows";
        EXPECT_EQ(l[i].text("campo14"), "01:30:00");
    }
    EXPECT_EQ(l[0].text("campo01"), "18/12/2023 01:00:00");
    EXPECT_EQ(l[0].text("campo04"), "09:00");
    EXPECT_EQ(l[0].text("campo05"), "09:30");
    // The note on how durations are measured is written on the first row only.
    EXPECT_EQ(l[0].text("memo01"), u8("  - Duração: 'inicio execução do serviço' x 'final execução do serviço'"));
    EXPECT_TRUE(l[1].text("memo01").isEmpty());

    // Two orders of 30 and 60 minutes of one month; the third, without a
    // deadline, goes by its request's month.
    f.quebrarMes = true;
    preenche(f, QDateTime(QDate(2023, 12, 19), QTime(18, 30)));
    QStringList meses;
    for (const db::Row &r : linhas())
        meses << r.text("campo08") + " " + r.text("campo07") + " " + r.text("campo14");
    // By month, the 90 minutes of December are shared by two orders and give 00:45. November holds
    // only the order without work and gives zero. The total in campo14 stays that of the whole
    // listing.
    EXPECT_EQ(meses, (QStringList{"202312 00:45:00 01:30:00", "202312 00:45:00 01:30:00", "202311 00:00:00 01:30:00"}));
}

TEST_F(ListagemOS, TheMonthlyAverageRoundsToTheNearestMinute)
{
    // Orders without a deadline go by their request's month: pairs of
    // 30 and 45, 70 and 81, 119 and 120 minutes.
    const int meses[] = {9, 9, 10, 10, 11, 11};
    // The sums are odd in each pair, so the averages fall on a half minute: 37.5, 75.5 and 119.5
    // must come out as 38, 76 and 120.
    const int minutos[] = {30, 45, 70, 81, 119, 120};
    for (int i = 0; i < 6; ++i) {
        const QDateTime inicio(QDate(2023, meses[i], 5), QTime(8, 0));
        ordem(i + 1, 7, 3, "1", inicio);
        executada(i + 1, inicio, inicio.addSecs(minutos[i] * 60));
    }
    FiltrosListagemOS f;
    f.quebrarMes = true;
    preenche(f);
    QStringList medias;
    for (const db::Row &r : linhas())
        medias << r.text("campo08") + " " + r.text("campo07");
    EXPECT_EQ(medias, (QStringList{"202309 00:38:00", "202309 00:38:00", "202310 01:16:00", "202310 01:16:00",
                                   "202311 02:00:00", "202311 02:00:00"}));
    // The total is not rounded: 30 + 45 + 70 + 81 + 119 + 120 is 465 minutes, or 07:45.
    EXPECT_EQ(linhas().front().text("campo14"), "07:45:00");
}

TEST_F(ListagemOS, TheMeterVerdictNeedsThreeNonZeroErrors)
{
    struct Caso {
        const char *minimo, *transicao, *nominal, *veredito;
    };
    // The limits themselves still pass: 10 for the minimum flow and 5 for the transition, while 11
    // and 5.01 are refused. The sign does not matter for the errors shown, and one zero among the
    // three leaves the verdict empty.
    const Caso casos[] = {
        {"2", "3", "4", "NORMAL"},   {"11", "3", "4", "REPROVADO"}, {"10", "5", "-5", "NORMAL"},
        {"-3", "-2", "-4", "NORMAL"}, {"2", "0", "4", ""},          {"2", "5.01", "4", "REPROVADO"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Testar_AfericaoHidr2(db::Dinheiro::deTexto(c.minimo), db::Dinheiro::deTexto(c.transicao),
                                       db::Dinheiro::deTexto(c.nominal)),
                  c.veredito)
            << c.minimo << " " << c.transicao << " " << c.nominal;
    // The calibration row's verdict reaches the listing.
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    // The calibration row is found by the order's number and year.
    insere(req(), "OS_Adicional06",
           {{"num_os", 1}, {"ano_os", 2023}, {"QminimoPerc", "2"}, {"QtransicaoPerc", "3"}, {"QnominalPerc", "4"}});
    preenche(FiltrosListagemOS{});
    EXPECT_EQ(linhas().front().text("campo09"), "NORMAL");
}

TEST_F(ListagemOS, AdditionalRequestersCopyTheirOrdersRow)
{
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    ordem(2, 5, 3, "1", QDateTime(QDate(2023, 12, 2), QTime(8, 0)), 13);
    // Number 0 must be written as "S/N" in the address; the next customer has a number and a
    // complement instead.
    usuario(78, {{"end_imo", 13}, {"num_imo", 0}, {"compl_imo", ""}});
    usuario(79, {{"end_imo", 12}, {"num_imo", 7}, {"compl_imo", "FUNDOS"}});
    for (int i : {1, 2})
        insere(req(), "REQUERIMENTO_RequerenteAdicional",
               {{"num_requerimento", 1}, {"data_ref_requerimento", "202312"}, {"cod_ligacao", 77 + i},
                {"nome_requerente", i == 1 ? "JOAO" : "ANA"}, {"indice", i},
                {"data_solicitacao", QDateTime(QDate(2023, 12, 3), QTime(10, 0))}});
    FiltrosListagemOS f;
    f.tipo = TipoListagemOS::OutrosRequerentes;
    // The copies come after all the orders, not beside their own, so order 1 appears again twice
    // at the end. Their indices go on from 0000000002.
    EXPECT_EQ(preenche(f).join(","), "1,2,1,1");
    const db::Rows l = linhas();
    QStringList indices;
    for (const db::Row &r : l)
        indices << r.text("indice");
    EXPECT_EQ(indices, (QStringList{"0000000001", "0000000002", "0000000003", "0000000004"}));
    // The campo columns change meaning with the kind of listing: here campo10 is the requester,
    // campo09 the address and campo07 the connection, while the general listing keeps a verdict
    // and an average in the last two.
    EXPECT_EQ(l[0].text("campo10"), "00077 MARIA");
    EXPECT_EQ(l[0].text("campo09"), "RUA DAS FLORES, 00015  - CENTRO");
    // The prefix names the request copied from: number 1, reference 202312 written as 122023,
    // check digit 3, and the index of the additional requester after the slash.
    EXPECT_EQ(l[2].text("campo10"), "(ad. 00001.122023-3/1) 00078 JOAO");
    EXPECT_EQ(l[2].text("campo09"), "RUA DOS LIRIOS, S/N - CENTRO");
    // The copy shows the day the additional requester applied, not the date of the order.
    EXPECT_EQ(l[2].text("campo01"), "03/12/2023 10:00:00");
    EXPECT_EQ(l[2].text("campo07"), "78");
    EXPECT_EQ(l[2].integer("valor07"), 1);
    EXPECT_EQ(l[3].text("campo09"), "RUA DAS FLORES, 00007 FUNDOS - CENTRO");
    EXPECT_EQ(l[3].text("campo10"), "(ad. 00001.122023-3/2) 00079 ANA");
}

TEST_F(ListagemOS, TheQuantitativeModelCountsOrdersPerTypeAndStreet)
{
    const QDateTime d(QDate(2023, 12, 1), QTime(8, 0));
    for (int i = 1; i <= 3; ++i)
        ordem(i, 5, 3, "1", d, 12);
    ordem(4, 5, 3, "1", d, 13);
    // A free address (street 0) and a street since removed are counted too, after the districts.
    ordem(5, 5, 3, "1", d, 0);
    // With street 0 the address is free text kept in this table, found by connection, request and
    // Tipo_reg 1.
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 77}, {"Num_Requerimento", 5}, {"Data_ref_requerimento", "202312"}, {"Tipo_reg", 1},
            {"Tipo", "RUA"}, {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 15}, {"Bairro", "JARDIM"}});
    // No street has code 99, so name and district come out empty; the order is counted all the
    // same.
    ordem(6, 5, 3, "1", d, 99);
    FiltrosListagemOS f;
    f.quantitativo = true;
    preenche(f);
    QStringList l;
    for (const db::Row &r : linhas())
        l << r.text("campo02") + ":" + r.text("campo03") + ":" + r.text("campo04") + ":" +
                 QString::number(db::Dinheiro::deVariant(r.value("valor01")).decimos4() / 10000);
    // Three orders on street 12, one on 13, one at the free address and one on the lost street
    // make up the six. valor01 is a decimal with four places, hence the division by 10000 above.
    EXPECT_EQ(l, (QStringList{"CENTRO:12:DAS FLORES:3", "CENTRO:13:DOS LIRIOS:1", "JARDIM:0:DAS PALMEIRAS:1",
                              ":99::1"}));
}

TEST_F(ListagemOS, TheHeadingNamesEachFilterAndTheStreetFilterAlone)
{
    FiltrosListagemOS f;
    f.porDataEmissao = true;
    // Only the last date is set, so the heading says "até" instead of giving a range.
    f.emissaoFinal = QDate(2024, 5, 10);
    f.porSituacao = true;
    f.situacao = "INDEFERIDO";
    EXPECT_EQ(DescricaoFiltroOS(f), u8(" Emissão: até 10/05/2024,  Situação: INDEFERIDO"));
    f.porEquipe = true;
    f.equipe = {1, "TURMA A"};
    f.porMembro = true;
    f.membro = {2, "JOSE"};
    EXPECT_EQ(DescricaoFiltroOS(f),
              u8(" Emissão: até 10/05/2024,  Situação: INDEFERIDO  Equipe: TURMA A - Membro-equipe: JOSE"));
    f.porLogradouro = true;
    f.logradouros = {{12, "DAS FLORES"}, {13, "DOS LIRIOS"}};
    // With streets chosen, the date and situation disappear from the heading, but the team and its
    // member stay.
    EXPECT_EQ(DescricaoFiltroOS(f), " Logradouro (serv.): DAS FLORES, DOS LIRIOS  Equipe: TURMA A - Membro-equipe: JOSE");
}

TEST_F(ListagemOS, TheWindowOpensOnceWithItsSettingsAndRemembersTheTypeBox)
{
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 90}, {"Descricao", "REMOTO"}, {"origem_os", 90}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 10}, {"Descricao", "LOCAL"}, {"origem_os", 10}});
    // Type 6 is the one type in group 90, so the list of a CAB operator holds a single entry
    // instead of four.
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 90 WHERE cod_requerimento = 6");
    struct Caso {
        int cab;
        const char *coletor;
        bool supervisao;
    };
    // The order of the two openings matters: the first leaves the type box ticked and the second
    // expects to find it so. The collector setting and the operator kind change together between
    // them.
    for (const Caso &c : {Caso{0, "SIM-TODOS", false}, Caso{1, "NÃO", true}}) {
        estado().OperadorCAB = c.cab;
        // With true as its first argument the function stores the value; with false, as at the end
        // of this test, it reads it.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 138, u8(c.coletor));
        if (c.supervisao)
            insere(req(), "OS_SUPERVISAO", {{"indice", 1}, {"num_os", 1}, {"ano_os", 2023}, {"situacao", 1}});
        FrmOs_Listagem *j = abre();
        ASSERT_TRUE(j);
        // A second request for the window, here by its own action name, must bring back the one
        // already open.
        EXPECT_TRUE(executaAcao("FrmOs_Listagem"));
        EXPECT_EQ(FrmOs_Listagem::aberta(), j) << "one window at a time";
        EXPECT_EQ(j->windowTitle(), c.cab ? u8("Listagem das ordens de serviço (CAB)") : u8("Listagem das ordens de serviço"));
        EXPECT_EQ(j->LstTipoRequerimento->count(), c.cab ? 1 : 4);
        EXPECT_EQ(j->ChkPorGrupo->isChecked(), bool(c.cab));
        // For a CAB operator the group filter is ticked, set to group 90 and locked, so the
        // operator cannot widen the listing.
        EXPECT_EQ(j->ChkPorGrupo->isEnabled(), !c.cab);
        if (c.cab) {
            EXPECT_EQ(j->CmbGrupo->currentText(), "90 - REMOTO");
        }
        EXPECT_EQ(j->Chkporarquivo->isHidden(), bool(c.cab));
        EXPECT_EQ(j->MsknumarqOS->isHidden(), bool(c.cab));
        // The supervision box can be used only once a supervision row exists, and the second case
        // inserts one.
        EXPECT_EQ(j->chkSupervisoes->isEnabled(), c.supervisao);
        EXPECT_EQ(j->chkExibirTipoReq->isChecked(), bool(c.cab)) << "remembered from the first opening";
        j->chkExibirTipoReq->setChecked(true);
        j->cmdFinalizar->click();
        // Closing only schedules the deletion; until the event is sent, aberta() could still
        // return the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(FrmOs_Listagem::aberta());
    }
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "Listagem_OS", 1), "S");
    // The state object is shared by the tests, so the operator kind is put back.
    estado().OperadorCAB = 0;
}

// A group is offered only through a type that is active and issues orders:
// a group named only by an inactive type or by one that issues none stays out.
TEST_F(ListagemOS, TheGroupBoxLeavesOutGroupsWithoutAnActiveIssuingType)
{
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 10}, {"Descricao", "LOCAL"}, {"origem_os", 10}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 30}, {"Descricao", "INATIVO"}, {"origem_os", 30}});
    insere(req(), "GrupoImpressao_OS", {{"Cod_Grupo", 31}, {"Descricao", "SEM OS"}, {"origem_os", 31}});
    tipo(9, "DESATIVADO", "D002");
    tipo(11, "SO REQUERIMENTO", "D002");
    // Group 30 hangs on an inactive type and group 31 on a type that issues no orders. The next
    // two updates repeat this for the sub-groups.
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 30, situacao = 'I' WHERE cod_requerimento = 9");
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 31, emite_os = 'N' WHERE cod_requerimento = 11");
    req().exec("UPDATE Tipo_Requerimento SET origem_os_sub = 30 WHERE cod_requerimento = 9");
    req().exec("UPDATE Tipo_Requerimento SET origem_os_sub = 31 WHERE cod_requerimento = 11");
    // Type 5 is active and issues orders, so through it group 10 gets into the sub-group box. The
    // group box has it already from the origin that tipo() writes.
    req().exec("UPDATE Tipo_Requerimento SET origem_os_sub = 10 WHERE cod_requerimento = 5");
    FrmOs_Listagem *j = abre();
    ASSERT_TRUE(j);
    QStringList grupos, subgrupos;
    for (int i = 0; i < j->CmbGrupo->count(); ++i)
        grupos << j->CmbGrupo->itemText(i);
    for (int i = 0; i < j->CmbSubGrupo->count(); ++i)
        subgrupos << j->CmbSubGrupo->itemText(i);
    EXPECT_EQ(grupos, QStringList{"10 - LOCAL"});
    EXPECT_EQ(subgrupos, QStringList{"10 - LOCAL"});
    j->cmdFinalizar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ListagemOS, FilterBoxesFollowTheirRulesAndTheChecksRefuseAnEmptyFilter)
{
    FrmOs_Listagem *j = abre();
    // The date filters exclude each other.
    j->ChkPorDataEmissao->setChecked(true);
    j->MskDtImp_Inic->setText("01/12/2023");
    // Ticking the execution filter must untick the issue filter, empty its dates and lock them, so
    // that two periods are never in force at once.
    j->chkPorDataExecucao->setChecked(true);
    EXPECT_FALSE(j->ChkPorDataEmissao->isChecked());
    EXPECT_FALSE(j->MskDtImp_Inic->isEnabled());
    // The input mask leaves its slashes in an empty box, so they are taken out before the check.
    EXPECT_TRUE(j->MskDtImp_Inic->text().remove('/').trimmed().isEmpty());
    EXPECT_TRUE(j->mskDt_exec_inic->isEnabled());
    // Ctrl+A twice: every district, then none.
    for (bool todas : {true, false}) {
        // The key event goes straight to the list, which does not need the focus for it.
        QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(j->LstBairro, &k);
        EXPECT_EQ(j->LstBairro->selectedItems().size(), todas ? j->LstBairro->count() : 0);
    }
    EXPECT_EQ(j->LstBairro->count(), 2);
    j->chkPorDataExecucao->setChecked(false);

    struct Caso {
        const char *nome;
        std::function<void(FrmOs_Listagem *)> ajusta;
        const char *mensagem;
    };
    // Each case ends in exactly one message. The last changes nothing and finds nothing, because
    // this test creates no orders.
    const Caso casos[] = {
        {"emissao sem datas", [](FrmOs_Listagem *w) { w->ChkPorDataEmissao->setChecked(true); },
         "Data de emissão não informada...!"},
        {"inicio depois do fim",
         [](FrmOs_Listagem *w) {
             w->ChkPorDataEmissao->setChecked(true);
             w->MskDtImp_Inic->setText("05/12/2023");
             w->MskDtImp_Final->setText("01/12/2023");
         },
         "Data inicial maior que a data final...!"},
        {"bairro sem linha", [](FrmOs_Listagem *w) { w->ChkPorBairro->setChecked(true); }, "Bairro não informado...!"},
        {"a executar por data de execucao",
         [](FrmOs_Listagem *w) {
             // The kind of listing is chosen first and the sort by execution date after it; orders
             // still to be done have no such date, so the pair is refused.
             w->OptAexecutar->click();
             w->OptData_execucao->setChecked(true);
         },
         "O tipo de listagem 'Análise das OS à executar' não pode ser ordenado por 'Dt execução'. Verifique...!"},
        {"nada encontrado", [](FrmOs_Listagem *) {}, "Nenhum registro encontrado...!"},
    };
    for (const Caso &c : casos) {
        // A new window for each case, since the boxes ticked by the one before would still be set.
        // The window of the last case stays open for the checks after the loop.
        j->cmdFinalizar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        j = abre();
        c.ajusta(j);
        caixa::Roteiro r;
        j->CmdOK->click();
        ASSERT_EQ(r.quantas(), 1) << c.nome;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem)) << c.nome;
    }
    // "Análise das OS à executar" imposes its situation, visibly.
    EXPECT_TRUE(j->ChkPorSituacao->isChecked() == false);
    // Breaking by month is switched off for this kind of listing. The situation filter is ticked
    // and set by the time the print button has run, so the operator sees what was applied.
    j->OptAexecutar->click();
    EXPECT_FALSE(j->chkQuebrarMes->isEnabled());
    caixa::Roteiro r;
    j->CmdOK->click();
    EXPECT_TRUE(j->ChkPorSituacao->isChecked());
    EXPECT_EQ(j->CmbSituacao->currentText(), u8("EM EXECUÇÃO"));
}

// A box left with Tab is checked whether its layout was filled or not: a
// date typed in part is refused and emptied and keeps the focus, a macro or
// file number is written with three digits.
TEST_F(ListagemOS, ABoxLeftTypedInPartIsCheckedAsAFullOne)
{
    // With this setting the file number box is shown, which the last case needs.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 138, "SIM-OS");
    // Focus only moves inside an active window, and the checks hang on leaving a box.
    ASSERT_TRUE(ativaJanela(area.get()));
    FrmOs_Listagem *j = abre();
    ASSERT_TRUE(j);
    // Taken from today's date, because the window compares with the real clock.
    const QString amanha = QDate::currentDate().addDays(1).toString("ddMMyyyy");
    struct Caso {
        // Pointers to members let the table name the boxes of the window, and the loop applies
        // them to j.
        QCheckBox *FrmOs_Listagem::*filtro;
        QLineEdit *FrmOs_Listagem::*caixa;
        QString teclas;
        const char *mensagem; // none when empty
        QString fica;         // the text left in the box
    };
    // "//" is what an emptied date box returns, its mask without digits. Tomorrow is refused as an
    // issue date but accepted as an execution date. A macro number is padded, 5 to 005 and 42 to
    // 042, and a box left empty stays empty.
    const Caso casos[] = {
        {&FrmOs_Listagem::ChkPorDataEmissao, &FrmOs_Listagem::MskDtImp_Inic, "120520", "Data inválida...!", "//"},
        {&FrmOs_Listagem::ChkPorDataEmissao, &FrmOs_Listagem::MskDtImp_Final, "1", "Data inválida...!", "//"},
        {&FrmOs_Listagem::ChkPorDataEmissao, &FrmOs_Listagem::MskDtImp_Final, "31022023", "Data inválida...!", "//"},
        {&FrmOs_Listagem::ChkPorDataEmissao, &FrmOs_Listagem::MskDtImp_Inic, amanha, "Data maior que atual...!", "//"},
        {&FrmOs_Listagem::ChkPorDataEmissao, &FrmOs_Listagem::MskDtImp_Inic, "01122023", "", "01/12/2023"},
        {&FrmOs_Listagem::chkPorDataExecucao, &FrmOs_Listagem::mskDt_exec_inic, "1205", "Data inválida...!", "//"},
        {&FrmOs_Listagem::chkPorDataExecucao, &FrmOs_Listagem::mskDt_exec_final, "120520", "Data inválida...!", "//"},
        {&FrmOs_Listagem::chkPorDataExecucao, &FrmOs_Listagem::mskDt_exec_final, amanha, "",
         QDate::currentDate().addDays(1).toString("dd/MM/yyyy")},
        {&FrmOs_Listagem::ChkPorMacro, &FrmOs_Listagem::MskMacro, "5", "", "005"},
        {&FrmOs_Listagem::ChkPorMacro, &FrmOs_Listagem::MskMacro, "42", "", "042"},
        {&FrmOs_Listagem::ChkPorMacro, &FrmOs_Listagem::MskMacro, "", "", ""},
        {&FrmOs_Listagem::Chkporarquivo, &FrmOs_Listagem::MsknumarqOS, "7", "", "007"},
    };
    for (const Caso &c : casos) {
        QLineEdit *caixa_ = j->*c.caixa;
        SCOPED_TRACE((caixa_->objectName() + " " + c.teclas).toStdString());
        // A box on a tab that is not shown is not visible and cannot take the focus, so its tab is
        // brought up first.
        for (int aba = 0; aba < j->Tabela->count(); ++aba)
            if (j->Tabela->widget(aba)->isAncestorOf(caixa_))
                j->Tabela->setCurrentIndex(aba);
        (j->*c.filtro)->setChecked(true);
        ASSERT_TRUE(caixa_->isEnabled() && caixa_->isVisible());
        caixa::Roteiro r;
        digitaESai(caixa_, c.teclas);
        // A refused value beeps once and keeps the focus in the box; an accepted one lets it move
        // on with no message.
        if (*c.mensagem) {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
            EXPECT_EQ(r.beeps(), 1);
            EXPECT_EQ(QApplication::focusWidget(), caixa_);
        } else {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
            EXPECT_NE(QApplication::focusWidget(), caixa_);
        }
        EXPECT_EQ(caixa_->text(), c.fica);
        // Leaving the box must not close or replace the window.
        EXPECT_EQ(FrmOs_Listagem::aberta(), j);
    }
}

// "Imprimir" pressed by its key leaves the focus in the box: a date typed
// in part is still refused, never read as the first day of 1900.
TEST_F(ListagemOS, APrintWithADateTypedInPartIsRefused)
{
    // This order would fall in a period from 1900 to 20/12/2023, so a half-typed date read that
    // way would find it and go on to print.
    ordem(1, 5, 1, "1", QDateTime(QDate(2023, 12, 1), QTime(9, 0)));
    ASSERT_TRUE(ativaJanela(area.get()));
    FrmOs_Listagem *j = abre();
    ASSERT_TRUE(j);
    j->ChkPorDataEmissao->setChecked(true);
    j->MskDtImp_Final->setText("20/12/2023");
    j->MskDtImp_Inic->setFocus(Qt::TabFocusReason);
    // Masked boxes write at the cursor, so it is put on the first digit place.
    j->MskDtImp_Inic->setCursorPosition(0);
    QTest::keyClicks(j->MskDtImp_Inic, "1205");
    caixa::Roteiro r;
    // click() from code does not take the focus, just as the shortcut key does not, so the check
    // on leaving the box never ran and printing has to make it.
    j->CmdOK->click();
    ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.ultima().texto, u8("Data inválida...!"));
    EXPECT_EQ(j->MskDtImp_Inic->text(), "//");
    EXPECT_EQ(QApplication::focusWidget(), j->MskDtImp_Inic);
}

TEST_F(ListagemOS, APrintedListingSetsItsTemplateAndWritesAuditThreeFourteen)
{
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    FiltrosListagemOS f;
    f.ordem = OrdemListagemOS::Logradouro;
    f.somenteForaPrazo = true;
    rpt::Relatorio rel;
    // Only the report's settings are built here; the table name is passed as text and no rows are
    // read.
    ConfiguraRelatorioListagemOS(rel, "TEMPORARIOREQ_1", f);
    EXPECT_TRUE(rel.ReportFileName().endsWith("\\oslistagem.rpt"));
    // By street means the street name first and then the house number at the service address.
    EXPECT_EQ(rel.SortFields(0), "+{LOGRADOURO.nome_logradouro}");
    EXPECT_EQ(rel.SortFields(1), "+{REQUERIMENTO.end_num_servico}");
    EXPECT_EQ(rel.Formulas(1), "Cabecalho_OrdemListagem = 'Por logradouro'");
    EXPECT_EQ(rel.Formulas(2), "Cabecalho_Filtro= 'OS em atraso'");
    // Place 6 among the report's data files is the temporary table; the name given above must end
    // up there.
    EXPECT_TRUE(rel.DataFiles(6).endsWith("TEMPORARIOREQ_1")) << rel.DataFiles(6).toStdString();
    // From here on the report's calls refer to this subreport, so the selection checked next is
    // its own and not that of the main report.
    rel.setSubreportToChange("DadosAdicionaisUsuario11");
    EXPECT_TRUE(rel.SelectionFormula().endsWith("{DadosAdicionaisUsuario11.Tipo_reg} = 1"));
    struct Modelo {
        TipoListagemOS tipo;
        bool equipe, quantitativo;
        const char *arquivo;
    };
    // The kind of listing picks the template, but showing teams or asking for the quantitative
    // model changes it: Executadas appears twice here, with a different file each time.
    for (const Modelo &m : {Modelo{TipoListagemOS::AExecutar, false, false, "\\oslistagemaexec.rpt"},
                            Modelo{TipoListagemOS::Executadas, true, false, "\\oslistagem_equipe.rpt"},
                            Modelo{TipoListagemOS::OutrosRequerentes, false, false, "\\oslistagemcommaisrequerentes.rpt"},
                            Modelo{TipoListagemOS::Controle, false, false, "\\oslistagemcontrole.rpt"},
                            Modelo{TipoListagemOS::Executadas, false, true, "\\oslistagemQuantitativo.rpt"}}) {
        FiltrosListagemOS g;
        g.tipo = m.tipo;
        g.exibirEquipe = m.equipe;
        g.quantitativo = m.quantitativo;
        EXPECT_EQ(ModeloListagemOS(g), m.arquivo);
    }
}

TEST_F(ListagemOS, PrintedListingsDumpTheirTemplatesAndWriteAuditThreeFourteen)
{
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    ordem(2, 5, 3, "1", QDateTime(QDate(2023, 12, 2), QTime(8, 0)), 13);
    executada(1, QDateTime(QDate(2023, 12, 4), QTime(9, 0)), QDateTime(QDate(2023, 12, 4), QTime(9, 30)));
    insere(req(), "SERVICO", {{"cod_servico", 30}, {"nome_servico", "TUBO"}, {"tipo", "M"}, {"vl_fixo", "10"},
                              {"unidade", "M"}});
    // The two orders use 2 and 3 units worth 20 and 30, which the materials case must print as
    // 5,00 and 50,00.
    for (int os : {1, 2})
        insere(req(), "Orcamento",
               {{"num_requerimento", os}, {"data_ref_requerimento", "202312"}, {"cod_servico_e_outros", 30},
                {"origem", 0}, {"num_os", os}, {"ano_os", 2023}, {"qtde", os == 1 ? "2" : "3"},
                {"valor", os == 1 ? "20" : "30"}});
    const auto auditorias = [&] { return conta("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '314'"); };
    QTemporaryDir pasta;
    struct Caso {
        const char *nome;
        std::function<void(FrmOs_Listagem *)> escolhe;
        // Answers given to the message boxes in the order they appear. The materials case needs
        // three, since it goes on to the summary.
        QVector<int> respostas;
        // Audit rows that this case alone must add: one per listing printed, so two when the
        // summary follows the materials and none when cancelled.
        int auditorias;
        QStringList textos;
    };
    const Caso casos[] = {
        {"resumo", [](FrmOs_Listagem *) {}, {caixa::Yes}, 1,
         {u8("RESUMO DAS ORDENS DE SERVIÇO"), "000001/2023-1", "000002.202312", "RUA DAS FLORES", "00:30:00",
          "Por número de OS", "Total de OS: 2"}},
        {"controle", [](FrmOs_Listagem *w) { w->OptControle->click(); }, {caixa::No}, 1,
         {u8("CONTROLE DAS ORDENS DE SERVIÇO"), "DOS LIRIOS"}},
        {"quantitativo", [](FrmOs_Listagem *w) { w->OptQuantitativo->click(); }, {caixa::Yes}, 1,
         {u8("QUANTITATIVO DAS ORDENS DE SERVIÇO"), "Bairro: CENTRO", "Total: 2"}},
        {"materiais por os e depois o resumo", [](FrmOs_Listagem *w) { w->OptMatDetOS->click(); },
         {caixa::Yes, caixa::Yes, caixa::Yes}, 2, {"MAT/SERV/TAXAS UTILIZADOS", "TUBO", "5,00", "50,00"}},
        {"cancelar", [](FrmOs_Listagem *) {}, {caixa::Cancel}, 0, {}},
    };
    for (const Caso &c : casos) {
        FrmOs_Listagem *j = abre();
        // Printing goes to a file in a temporary folder, so no printer is needed and the text can
        // be read back.
        j->RptPrint.setDestination(rpt::Relatorio::Arquivo);
        j->RptPrint.setPrintFileName(pasta.filePath("lista.pdf"));
        c.escolhe(j);
        caixa::Roteiro r;
        for (int resposta : c.respostas)
            r.responde(resposta);
        // The rows of earlier cases stay in the table, so only the difference is compared.
        const int antes = auditorias();
        j->CmdOK->click();
        EXPECT_EQ(auditorias() - antes, c.auditorias) << c.nome << " " << r.textos().join("|").toStdString();
        if (c.auditorias > 0) {
            EXPECT_EQ(r.ultima().texto, u8("Término da impressão.")) << c.nome;
            const QString texto = j->RptPrint.ultimoDocumento().texto();
            EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << c.nome << j->RptPrint.avisos().join("\n").toStdString();
            for (const QString &t : c.textos)
                EXPECT_TRUE(texto.contains(t)) << c.nome << ": " << t.toStdString() << "\n" << texto.toStdString();
        }
        j->cmdFinalizar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const db::Rows a = contas().query("SELECT * FROM Auditoria WHERE Operacao = '314'");
    ASSERT_FALSE(a.isEmpty());
    // A listing concerns no single customer, so the audit row carries connection 0.
    EXPECT_EQ(a.front().text("Cod_Ligacao").trimmed(), "0");
}

TEST_F(ListagemOS, MaterialsAddUpPerServiceAndDetailOnlyNamedStreets)
{
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    ordem(2, 5, 3, "1", QDateTime(QDate(2023, 12, 2), QTime(8, 0)), 13);
    // A blank street name takes order 2 out of the detail, but not out of the sums.
    contas().exec("UPDATE logradouro SET nome_logradouro = ' ' WHERE cod_logradouro = 13");
    insere(req(), "SERVICO", {{"cod_servico", 30}, {"nome_servico", "TUBO"}, {"tipo", "M"}, {"vl_fixo", "10"}});
    // The type "X" is none that the listing knows, so the service must appear as "NÃO IDENTIF.".
    insere(req(), "SERVICO", {{"cod_servico", 31}, {"nome_servico", "OUTRO"}, {"tipo", "X"}, {"vl_fixo", "1"}});
    auto orc = [&](int os, int servico, const char *qtde, const char *valor) {
        insere(req(), "Orcamento",
               {{"num_requerimento", os}, {"data_ref_requerimento", "202312"}, {"cod_servico_e_outros", servico},
                {"origem", 0}, {"num_os", os}, {"ano_os", 2023}, {"qtde", qtde}, {"valor", valor}});
    };
    orc(1, 30, "2", "20");
    orc(2, 30, "3", "30");
    orc(2, 31, "1", "1");
    FiltrosListagemOS f;
    f.tipo = TipoListagemOS::ResumoMateriais;
    preenche(f);
    QStringList l;
    for (const db::Row &r : linhas())
        l << r.text("campo01") + "|" + r.text("campo05") + "|" + db::Dinheiro::deVariant(r.value("valor03")).texto() +
                 "|" + db::Dinheiro::deVariant(r.value("valor01")).texto();
    // Each service is summed over the orders: TUBO has 2 + 3 units and 20 + 30 in value. OUTRO
    // comes first by name.
    EXPECT_EQ(l, (QStringList{u8("OUTRO|NÃO IDENTIF.|1.00|1.00"), "TUBO|MATERIAIS|5.00|50.00"}));
    f.tipo = TipoListagemOS::MatDetOS;
    preenche(f);
    const db::Rows d = linhas();
    ASSERT_EQ(d.size(), 1) << "the order on a street without a name is left out";
    EXPECT_EQ(d[0].text("campo01"), "00001.2023-1");
    EXPECT_EQ(d[0].text("campo03"), "01/12/2023") << "the emission date of the order";
    EXPECT_TRUE(d[0].text("memo02").startsWith("RUA DAS FLORES, 15 - Bairro: CENTRO - Localidade: SEDE"))
        << d[0].text("memo02").toStdString();
}

TEST_F(ListagemOS, SupervisionStepsClassificationsAndTeamsShowWhenAsked)
{
    ordem(1, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    ordem(2, 5, 3, "1", QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    // JOSE supervises and is also the first member of the team; ANA carries the work out. The two
    // names show which column each text comes from.
    insere(req(), "equipe_membro", {{"cod_membro", 4}, {"nome", "JOSE"}, {"supervisor_os", "S"}});
    insere(req(), "equipe_membro", {{"cod_membro", 5}, {"nome", "ANA"}, {"supervisor_os", "N"}});
    // Two steps for order 1, on 3 and 4 December, with situations 1 and 2. Order 2 has none and
    // serves as the contrast.
    for (int i : {1, 2})
        insere(req(), "OS_SUPERVISAO",
               {{"indice", i}, {"num_os", 1}, {"ano_os", 2023}, {"cod_supervisor", "4"}, {"observacoes", i == 1 ? "VER" : "OK"},
                {"data", QDateTime(QDate(2023, 12, 2 + i), QTime(10, 15))}, {"situacao", i}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 1}, {"descricao", "urgente"}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 2}, {"descricao", "calcada"}});
    for (int c : {1, 2})
        insere(req(), "OS_Classif", {{"cod_classif", c}, {"num_os", 1}, {"ano_os", 2023}});
    insere(req(), "EQUIPE", {{"cod_equipe", 3}, {"cod_membro", 4}, {"cod_membro_exec", 5}, {"descricao", "TURMA A"},
                             {"situacao", "A"}});
    insere(req(), "OS_EQUIPE", {{"num_os", 1}, {"ano_os", 2023}, {"cod_equipe", 3}, {"cod_membro", 4}, {"cod_membro_exec", 5}});
    FiltrosListagemOS f;
    f.exibirSupervisoes = true;
    f.exibirEquipe = true;
    preenche(f);
    const db::Rows l = linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].text("campo06"), "S");
    // The steps are joined in date order, each with its date, supervisor, situation in words and
    // remark, separated by carriage returns.
    EXPECT_EQ(l[0].text("memo02"), u8("- 03/12/2023 10:15 - JOSE (SUPERVISIONADO/ENCAMINHADO)\rVER\r\r"
                                      "- 04/12/2023 10:15 - JOSE (CONCLUÍDO)\rOK\r"));
    // Sorted by description and in capitals: "calcada" comes before "urgente" although its code is
    // higher.
    EXPECT_EQ(l[0].text("memo03"), u8("CALCADA, URGENTE"));
    EXPECT_EQ(l[0].integer("valor25"), 1);
    EXPECT_EQ(l[0].text("campo10"), "TURMA A");
    // The members shown are those who carry out the work, so ANA and not JOSE.
    EXPECT_EQ(l[0].text("memo04"), "- ANA");
    EXPECT_EQ(l[1].text("campo06"), "N");
    EXPECT_EQ(l[1].text("campo10"), "-");
    EXPECT_EQ(l[1].integer("valor25"), 0);
    // Hidden, the history still marks the row.
    f.exibirSupervisoes = f.exibirEquipe = false;
    preenche(f);
    EXPECT_EQ(linhas()[0].text("campo06"), "S");
    EXPECT_TRUE(linhas()[0].text("memo02").isEmpty());
    EXPECT_TRUE(linhas()[0].text("campo10").isEmpty());
}

// The lookups read the kept orders by number: a run of close numbers at
// once, numbers far apart in batches. Either way each order gets its own.
TEST_F(ListagemOS, EachOrderGetsItsOwnLookupsWhetherItsNumbersAreCloseOrFarApart)
{
    // Codes 1 to 4 get the descriptions A, B, C and Z, single letters that sort in the same order
    // as the codes.
    for (int c : {1, 2, 3, 4})
        insere(req(), "OS_CadClassif", {{"cod_classif", c}, {"descricao", QString("ABCZ").mid(c - 1, 1)}});
    // 450 orders of 2023 seven numbers apart (more than one batch) and 30 of
    // 2024 in a row, whose fifteenth is cancelled: never listed.
    struct Ordem {
        int num, ano;
    };
    QList<Ordem> ordens;
    // Numbers 7 to 3150 in steps of seven lie far apart; 5001 to 5030 follow one another.
    for (int i = 1; i <= 450; ++i)
        ordens << Ordem{7 * i, 2023};
    for (int i = 1; i <= 30; ++i)
        ordens << Ordem{5000 + i, 2024};
    {
        // One transaction for well over a thousand inserts, which would be slow if each were
        // committed by itself.
        db::Transaction t(req());
        int numReq = 0;
        for (const Ordem &o : ordens) {
            // Requests are numbered apart from the orders: order 14 belongs to request 2, so
            // mixing up the two numbers would show.
            ++numReq;
            insere(req(), "Requerimento",
                   {{"num_requerimento", numReq}, {"data_ref_requerimento", "202312"}, {"dv_requerimento", 3},
                    {"situacao", o.num == 5015 ? 7 : 3}, {"tipo_requerimento", 5}, {"cod_ligacao", 77},
                    {"nome_requerente", "MARIA"}, {"end_servico", 12}, {"end_num_servico", 15},
                    {"data_requerimento", QDateTime(QDate(2023, 12, 1), QTime(8, 0))}});
            insere(req(), "OS",
                   {{"num_os", o.num}, {"ano_os", o.ano}, {"dv_os", 1}, {"num_requerimento", numReq},
                    {"data_ref_requerimento", "202312"}, {"natureza", "CONSERTO"}, {"tipo", 0}, {"situacao", "1"}});
            // The class follows from the number: order 7 leaves 1 when divided by 3 and gets code
            // 2, B. Order 70 also ends in zero and gets Z besides, so its row must read "B, Z".
            insere(req(), "OS_Classif", {{"cod_classif", o.num % 3 + 1}, {"num_os", o.num}, {"ano_os", o.ano}});
            if (o.num % 10 == 0)
                insere(req(), "OS_Classif", {{"cod_classif", 4}, {"num_os", o.num}, {"ano_os", o.ano}});
        }
        t.commit();
    }
    preenche(FiltrosListagemOS{});
    const db::Rows l = linhas();
    // 450 + 30 orders less the cancelled 5015.
    ASSERT_EQ(l.size(), 479);
    // Wrong rows are gathered and reported together, each with number, year and text, instead of
    // failing hundreds of times.
    QStringList erradas;
    for (const db::Row &r : l) {
        const qint64 num = r.integer("valor06");
        const QString esperado = QString("ABC").mid(num % 3, 1) + (num % 10 == 0 ? ", Z" : "");
        if (r.text("memo03") != esperado || num == 5015)
            erradas << QString("%1/%2: %3").arg(num).arg(r.integer("valor11")).arg(r.text("memo03"));
    }
    EXPECT_TRUE(erradas.isEmpty()) << erradas.join("; ").toStdString();
    EXPECT_EQ(l.front().integer("valor06"), 7);
    EXPECT_EQ(l.back().integer("valor06"), 5030);
}

// A period's listing, by the orders' issue or by their end, reads that
// period's orders by its date index, not the years of closed orders of the
// same kinds around it, which it leaves out.
TEST_F(ListagemOS, APeriodsListingGoesByItsDateIndexNotTheYearsAround)
{
    const QDateTime dia(QDate(2023, 12, 5), QTime(8, 0));
    for (qint32 n : {1, 2})
        ordem(n, 5, 3, "1", dia);
    executada(1, dia, dia.addSecs(3600));
    executada(2, dia, dia.addSecs(3600));
    // Three years of closed orders before, 300 a year.
    for (int ano = 2020; ano <= 2022; ++ano)
        req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, natureza, tipo, "
                   "situacao, data_os_emissao, data_os_termino) SELECT i, ?, 1, 1, '202312', 'CONSERTO', 0, '1', ?, ? "
                   "FROM n",
                   {ano, QDateTime(QDate(ano, 6, 1), QTime(8, 0)), QDateTime(QDate(ano, 6, 2), QTime(8, 0))});
    // The planner chooses by table statistics; without fresh ones it might not see that the period
    // is a small part of the table.
    req().exec("ANALYZE");
    struct Caso {
        const char *indice;
        bool emissao;
    };
    for (const Caso &k : {Caso{"os_emissao", true}, Caso{"os_termino", false}}) {
        // The conditional picks the field itself, so one loop body sets either the issue period or
        // the execution period.
        FiltrosListagemOS f;
        (k.emissao ? f.porDataEmissao : f.porDataExecucao) = true;
        (k.emissao ? f.emissaoInicial : f.execucaoInicial) = QDate(2023, 12, 1);
        (k.emissao ? f.emissaoFinal : f.execucaoFinal) = QDate(2023, 12, 31);
        // The older orders use the numbers 1 to 300 again, so orders 1 and 2 of other years would
        // show up as repeats if the period let them in.
        EXPECT_EQ(preenche(f).join(","), "1,2") << k.indice;
        // The same filters give the query by itself, so its plan can be examined apart from the
        // filling of the table.
        const ConsultaListagemOS q = SelecaoListagemOS(req(), f);
        const QString plano = planoDe(req(), q.sql, q.binds);
        EXPECT_TRUE(plano.contains(k.indice, Qt::CaseInsensitive)) << k.indice << ":\n" << plano.toStdString();
    }
}

// A period's orders look their requests up by key: the years of requests
// before them (the same numbers each December) are neither listed nor
// read whole.
TEST_F(ListagemOS, APeriodsOrdersLookTheirRequestsUpByKeyNotTheYearsAround)
{
    // A recursive query that counts from 1 to the number put in for %1; the inserts below take
    // their rows from it.
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    const struct {
        // Numbers 1 to 400 exist in all four years, so number and reference are both needed to
        // find a request; 9000 of the 9400 requests lie outside the period.
        int ano, quantos;
    } anos[] = {{2023, 400}, {2020, 3000}, {2021, 3000}, {2022, 3000}};
    for (const auto &a : anos) {
        const QString ref = QString::number(a.ano) + "12";
        const QDateTime dia(QDate(a.ano, 12, 5), QTime(8, 0));
        req().exec(serie.arg(a.quantos) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, "
                                          "dv_requerimento, situacao, tipo_requerimento, cod_ligacao, end_servico, "
                                          "data_requerimento) SELECT i, ?, 3, 3, 5, 77, 12, ? FROM n",
                   {ref, dia});
        req().exec(serie.arg(a.quantos) + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, "
                                          "data_ref_requerimento, natureza, tipo, situacao, data_os_emissao) "
                                          "SELECT i, ?, 1, i, ?, 'CONSERTO', 0, '1', ? FROM n",
                   {a.ano, ref, dia});
    }
    req().exec("ANALYZE");
    FiltrosListagemOS f;
    f.porDataEmissao = true;
    f.emissaoInicial = QDate(2023, 12, 1);
    f.emissaoFinal = QDate(2023, 12, 31);
    const QStringList l = preenche(f);
    // Exactly the 400 of December 2023. A join on the number alone would bring in requests of the
    // other years as well.
    ASSERT_EQ(l.size(), 400);
    EXPECT_EQ(l.front(), "1");
    EXPECT_EQ(l.back(), "400");
    const ConsultaListagemOS q = SelecaoListagemOS(req(), f);
    const QString plano = planoDe(req(), q.sql, q.binds, LeituraInteira::Livre);
    // The two alternatives are the plan wordings of PostgreSQL and SQLite for reading a whole
    // table; r is the name the query gives to the requests.
    EXPECT_FALSE(plano.contains(QRegularExpression(R"(\b(Seq Scan on requerimento|SCAN) r\b)"))) << plano.toStdString();
}

// The filter boxes as a clerk sets them reach the listing: the first entry
// of a box as well as a later one, and a ticked list's first line; the
// printed heading names what was picked and only those orders are printed.
TEST_F(ListagemOS, TheBoxesAsPickedReachThePrintedListingAndItsHeading)
{
    const QDateTime d1(QDate(2023, 12, 1), QTime(8, 0));
    ordem(1, 5, 3, "0", d1); // CONSERTO, in execution, team A
    ordem(2, 6, 3, "1", d1); // URGENTE, executed, team B
    executada(2, QDateTime(QDate(2023, 12, 4), QTime(9, 0)), QDateTime(QDate(2023, 12, 4), QTime(9, 30)));
    // Familia 0 is what puts order 3 under "ALTERAÇÃO CADASTRAL", the later entry of the origin
    // box.
    tipo(9, "TROCA DE NOME", "D002", "00N00", 0); // a registration change
    ordem(3, 9, 3, "0", d1, 20);                  // in the RURAL district, no team
    // District groups: the first names CENTRO, the second RURAL.
    insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", 1}, {"Descricao", "GRUPO CENTRO"}});
    insere(req(), "GrupoImpressaoFiltro_OS", {{"Cod_grupoOSFiltro", 2}, {"Descricao", "GRUPO RURAL"}});
    // Group 1 names district 1 and group 2 district 2, with Tipo 0 for a district entry.
    for (int g : {1, 2})
        insere(req(), "GrupoImpressaoFiltro_OStipo", {{"Cod_grupoOSFiltro", g}, {"Tipo", 0}, {"Codigo", g}});
    for (int e : {3, 4}) {
        insere(req(), "EQUIPE", {{"cod_equipe", e}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", e == 3 ? "TURMA A" : "TURMA B"}, {"situacao", "A"}});
        // Team 3 gets order 1 and team 4 order 2; order 3 stays without a team, so neither team
        // case may print it.
        insere(req(), "OS_EQUIPE", {{"num_os", e - 2}, {"ano_os", 2023}, {"cod_equipe", e}, {"cod_membro", 1},
                                    {"cod_membro_exec", 1}});
    }
    // Builds the step that ticks a filter and then picks an entry of its box. It holds pointers to
    // members because no window exists yet when the table of cases is made.
    const auto combo = [](QCheckBox *(FrmOs_Listagem::*chk), QComboBox *(FrmOs_Listagem::*cmb), int i) {
        return [chk, cmb, i](FrmOs_Listagem *w) {
            (w->*chk)->click();
            (w->*cmb)->setCurrentIndex(i);
        };
    };
    QTemporaryDir pasta;
    struct Caso {
        const char *nome;
        std::function<void(FrmOs_Listagem *)> escolhe;
        QString cabecalho;
        // ordens must be in the printed text and fora must not; without the second list a filter
        // that did nothing would pass.
        QStringList ordens, fora;
    };
    const Caso casos[] = {
        {"first situation",
         [](FrmOs_Listagem *w) {
             // The tick comes first and the choice after it, as a clerk works. Entry 0 is tried on
             // purpose, since an index of zero is easily mistaken for no choice.
             w->ChkPorSituacao->click();
             w->CmbSituacao->setCurrentIndex(0);
         },
         u8("Situação: DEFERIDO/EXECUTADO"), {"000002/2023-1"}, {"000001/2023-1"}},
        {"later situation",
         [](FrmOs_Listagem *w) {
             w->ChkPorSituacao->click();
             w->CmbSituacao->setCurrentIndex(1);
         },
         u8("Situação: EM EXECUÇÃO"), {"000001/2023-1"}, {"000002/2023-1"}},
        {"first request type of the list",
         [](FrmOs_Listagem *w) {
             w->ChkPorRequerimento->click();
             w->LstTipoRequerimento->item(0)->setSelected(true);
         },
         "Requerimento: CONSERTO", {"000001/2023-1"}, {"000002/2023-1"}},
        {"first origin", combo(&FrmOs_Listagem::ChkPorOrigem, &FrmOs_Listagem::CmbOrigem, 0),
         "Origem: REQUERIMENTOS DIVERSOS", {"000001/2023-1", "000002/2023-1"}, {"000003/2023-1"}},
        {"later origin", combo(&FrmOs_Listagem::ChkPorOrigem, &FrmOs_Listagem::CmbOrigem, 3),
         u8("Origem: ALTERAÇÃO CADASTRAL"), {"000003/2023-1"}, {"000001/2023-1", "000002/2023-1"}},
        {"first district group", combo(&FrmOs_Listagem::ChkPorGrupoBairro, &FrmOs_Listagem::CmbGrupoBairro, 0),
         "Grupo (bairro): 01 - GRUPO CENTRO", {"000001/2023-1", "000002/2023-1"}, {"000003/2023-1"}},
        {"later district group", combo(&FrmOs_Listagem::ChkPorGrupoBairro, &FrmOs_Listagem::CmbGrupoBairro, 1),
         "Grupo (bairro): 02 - GRUPO RURAL", {"000003/2023-1"}, {"000001/2023-1", "000002/2023-1"}},
        {"first team", combo(&FrmOs_Listagem::ChkEquipe, &FrmOs_Listagem::CmbEquipe, 0), "Equipe: TURMA A",
         {"000001/2023-1"}, {"000002/2023-1", "000003/2023-1"}},
        {"later team", combo(&FrmOs_Listagem::ChkEquipe, &FrmOs_Listagem::CmbEquipe, 1), "Equipe: TURMA B",
         {"000002/2023-1"}, {"000001/2023-1", "000003/2023-1"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        FrmOs_Listagem *j = abre();
        // The cases speak of a first and a later entry, so these checks make sure that the boxes
        // are filled and sorted as they assume.
        ASSERT_GT(j->LstTipoRequerimento->count(), 1);
        ASSERT_TRUE(j->LstTipoRequerimento->item(0)->text().startsWith("CONSERTO"))
            << j->LstTipoRequerimento->item(0)->text().toStdString();
        ASSERT_EQ(j->CmbGrupoBairro->count(), 2);
        ASSERT_EQ(j->CmbGrupoBairro->itemText(0), "01 - GRUPO CENTRO");
        ASSERT_EQ(j->CmbEquipe->count(), 2);
        j->RptPrint.setDestination(rpt::Relatorio::Arquivo);
        j->RptPrint.setPrintFileName(pasta.filePath("lista.pdf"));
        c.escolhe(j);
        caixa::Roteiro r;
        // Answers the question asked before printing; the closing message is checked right after.
        r.responde(caixa::Yes);
        j->CmdOK->click();
        EXPECT_EQ(r.ultima().texto, u8("Término da impressão.")) << r.textos().join("|").toStdString();
        const QString texto = j->RptPrint.ultimoDocumento().texto();
        // The heading is compared with the text of the finished document, so the choice must have
        // passed through the filters into the report.
        EXPECT_TRUE(texto.contains(c.cabecalho)) << c.cabecalho.toStdString() << "\n" << texto.toStdString();
        for (const QString &o : c.ordens)
            EXPECT_TRUE(texto.contains(o)) << o.toStdString();
        for (const QString &o : c.fora)
            EXPECT_FALSE(texto.contains(o)) << o.toStdString();
        // The window is closed and deleted before the next case, which therefore starts with no
        // filter ticked.
        j->cmdFinalizar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
