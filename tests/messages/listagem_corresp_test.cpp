/*
 * The tests follow the correspondence listing from its date filters to the printed text. Filters
 * made by DefineFiltros go with a customer or zone selection to PreencheListagem or
 * PreencheResumo, which fill the work table TEMPORARIO2. Window tests set the controls, queue
 * answers to the message boxes in a caixa::Roteiro and then call CmdImprimir_Click. Printed
 * reports arrive through a static output hook that the fixture sets in SetUp and clears in
 * TearDown. Later tests cover the work table's lock, the settings kept between openings and the
 * hand-over to and from the customer search.
 */
#include "messages/fila_teste.h"
#include "common/faltas.h"

#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/trabalho.h"
#include "messages/frmlstmonitoracorresp.h"
#include "messages/frmmonitoracorrespondencia_app.h"
#include "messages/listagem_corresp.h"
#include "messages/registra.h"
#include "platform/report/relatorio.h"
#include "search/frmlocalizar_usuario.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace rq;
using namespace rq::mensagens;

namespace {

// 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 has 29. Months 13
// and 0 sit just outside both ends of the valid range.
TEST(ListagemDatas, MonthEndsAndLeapYears)
{
    const struct { int mes, ano; const char *fim; } casos[] = {
        {2, 2024, "29"}, {2, 1900, "28"}, {2, 2000, "29"}, {2, 2023, "28"}, {1, 2023, "31"},
        {4, 2023, "30"}, {12, 2023, "31"}, {13, 2023, ""},  {0, 2023, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(VerificaDiasDoMes(c.mes, c.ano), c.fim) << c.mes << "/" << c.ano;
}

// The end is the first instant left out: 02/1900 ends at 1 March 1900 00:00 and a period up to
// 10/02/2024 at 11 February. A message in the last fraction of a second of the last day therefore
// still counts.
TEST(ListagemDatas, FiltersAreHalfOpenRangesAndKindLabels)
{
    // The three flags after the dates stand for printed, SMS and e-mail; true, false, true gives
    // Impressa/Email.
    FiltrosListagem f = DefineFiltros(TipoFiltroData::PorMes, "02/1900", {}, {}, {}, true, false, true, false);
    EXPECT_EQ(f.inicio, QDateTime(QDate(1900, 2, 1), QTime(0, 0)));
    EXPECT_EQ(f.fim, QDateTime(QDate(1900, 3, 1), QTime(0, 0)));
    // The labels bring their own single quotes because they end up in report formulas as text
    // literals, such as vTitulo1 = 'Dia'.
    EXPECT_EQ(f.rotuloTipo, "'Impressa/Email'");
    EXPECT_EQ(f.titulo1, "'Dia'");
    f = DefineFiltros(TipoFiltroData::PorAno, {}, "2024", {}, {}, false, true, false, false);
    EXPECT_EQ(f.inicio, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(f.fim, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(f.porAno);
    EXPECT_EQ(f.titulo2, "'Total mensal'");
    // One date is enough for a period. A missing initial date shows as an invalid inicio, so code
    // using the filter must test isValid() before taking it as a lower bound.
    f = DefineFiltros(TipoFiltroData::Periodo, {}, {}, {}, "10/02/2024", true, true, true, false);
    EXPECT_FALSE(f.inicio.isValid());
    EXPECT_EQ(f.fim, QDateTime(QDate(2024, 2, 11), QTime(0, 0)));
    EXPECT_EQ(f.rotuloTipo, "'Impressa/SMS/Email'");
}

class Listagem : public rqtest::FilaTeste {
protected:
    void SetUp() override
    {
        FilaTeste::SetUp();
        QDir().mkpath(pasta.path());
        // The hook is static and the lambda captures this, so it must not outlive the fixture;
        // TearDown replaces it with an empty one.
        FrmLstMonitoraCorresp::defineSaida([this](rpt::Relatorio &r) {
            QStringList f;
            for (int i = 0; i <= 5; ++i)
                f << r.Formulas(i);
            // One string per report: the file name first, then formulas 0 to 5, then the generated
            // text. Tests can thus use startsWith for the report file and contains for the rest.
            impressos << QFileInfo(r.ReportFileName()).fileName() + "\n" + f.join("\n") + "\n" + r.gera().texto();
        });
        // Five routes over three zones, which fixes the counts of 5 and 3 that the list tests
        // expect. The three customers below each sit on one of these routes.
        contas().exec("INSERT INTO Rota_Leitura (quadrante_zona, sub_quadrante_rota, setor, quadra) VALUES "
                      "('1', 1, 1, 1), ('1', 2, 1, 2), ('1', 3, 2, 1), ('2', 1, 3, 1), ('3', 5, 1, 1)");
        cliente(101, 1, "ANA", "1", 1, 1, 1);
        cliente(102, 2, "BRUNO", "2", 1, 3, 1);
        cliente(103, 3, "CARLA", "3", 5, 1, 1);
    }
    void TearDown() override
    {
        // The window goes first, while the database and the hook are still there. If it has
        // already been destroyed the QPointer is null, and deleting null does nothing.
        delete j.data();
        FrmLstMonitoraCorresp::defineSaida({});
        FilaTeste::TearDown();
    }
    void cliente(int cod, int dv, const QString &nome, const QString &zona, int rota, int setor, int quadra)
    {
        contas().exec("INSERT INTO Usuario (cod_ligacao, dv_ligacao, nome, quadrante_zona, sub_quadrante_rota, setor, "
                      "quadra) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {cod, dv, nome, zona, rota, setor, quadra});
    }
    // Only type 1 gets a phone number. Data_proc is 202402 whatever quando says, so a row dated
    // March still carries February there, and the date filter has to work on DataHoraEnvio. The
    // defaults for num and ref describe a message without a request.
    qint64 enviada(int cod, const QDateTime &quando, int tipo, int situacao, const QString &texto = "OLA<BR>ATE",
                   int num = 0, const QString &ref = "")
    {
        const qint64 c = conteudo(texto, "AVISO");
        return contas()
            .scalar("INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, "
                    "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, "
                    "Situacao) VALUES (?, '202402', ?, ?, ?, ?, '', ?, 0, ?, 0, ?) RETURNING ControleLogId",
                    {cod, num, ref, quando,
                     tipo == 1 ? "11999998888" : "", tipo, c, situacao})
            .toLongLong();
    }
    void problema(qint64 id, const QString &texto)
    {
        // Each call adds a new problem text and then links it; the link row needs both ids, so the
        // order is fixed.
        const QVariant p =
            contas().scalar("INSERT INTO MENSAGEMLOGPROBL (ProblemaTexto) VALUES (?) RETURNING MensagemLogProblId", {texto});
        contas().exec("INSERT INTO MENSAGEMLOG_CTRL_PROBL (ControleLogId, MensagemLogProblId) VALUES (?, ?)",
                      {id, p.toLongLong()});
    }
    db::Rows temporario()
    {
        // Indice is text padded with zeros to ten digits, so sorting it as text gives the numeric
        // order: 0000000002 comes before 0000000010.
        return contas().query("SELECT * FROM TEMPORARIO2 ORDER BY Indice");
    }
    FrmLstMonitoraCorresp *abre()
    {
        // Removing the earlier window first makes sure the next one is built anew and reads the
        // tables as they are now.
        delete j.data();
        j = static_cast<FrmLstMonitoraCorresp *>(FrmLstMonitoraCorresp::Abre());
        return j;
    }
    // The window set for a run over zone 1 by month 02/2024.
    void prepara(bool enviado, bool rejeitado, bool listagem)
    {
        // Needs an open window, so abre comes first. Both status boxes and all three kind boxes
        // are set outright, because a window may open with settings kept from an earlier one.
        j->Tabela->setCurrentIndex(0);
        j->LstQuadranteZona->item(0)->setSelected(true);
        j->OptPorMes->setChecked(true);
        j->MskPorMes->setText("02/2024");
        j->ChkEnviado->setChecked(enviado);
        j->ChkRejeitado->setChecked(rejeitado);
        for (QCheckBox *c : {j->ChkImpressa, j->ChkSMS, j->ChkEmail})
            c->setChecked(true);
        (listagem ? j->OptListagem : j->OptRelatorio)->setChecked(true);
    }
    QStringList impressos;
    // A QPointer turns null when the window is destroyed elsewhere, for instance by Qt, so abre
    // and TearDown can delete it without checking.
    QPointer<FrmLstMonitoraCorresp> j;
};

TEST_F(Listagem, ListingRowsCarryEveryColumnAndKeepTheLastInstantOfTheMonth)
{
    // Half a second before March, this is still below the filter's end of 1 March 00:00. The next
    // row falls exactly on that end and is left out; the one after it precedes the start.
    enviada(101, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 500)), 1, 1, "OLA<BR>ATE", 123, "202402");
    enviada(101, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 1, 1);
    enviada(101, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), 1, 1);
    // Status 4 is listed among the sent messages just as status 1 is.
    enviada(101, QDateTime(QDate(2024, 2, 10), QTime(9, 0)), 2, 4);
    // Date and status would fit, but customer 102 belongs to zone 2 and only zone 1 is selected.
    enviada(102, QDateTime(QDate(2024, 2, 10), QTime(9, 0)), 2, 1);
    const FiltrosListagem f = DefineFiltros(TipoFiltroData::PorMes, "02/2024", {}, {}, {}, true, true, true, false);
    int contador = 5;
    // The counter is passed by reference and raised before use: starting at 5, the two rows get
    // numbers 6 and 7. A later call with the same counter carries on from there.
    EXPECT_EQ(PreencheListagem(contas(), SelecaoZonas({" 1"}, true), f, false, true, contador), 2);
    EXPECT_EQ(contador, 7);
    const db::Rows t = temporario();
    ASSERT_EQ(t.size(), 2);
    const db::Row &sms = t[0];
    EXPECT_EQ(sms.text("Indice"), "0000000006");
    EXPECT_EQ(sms.text("Campo01"), "11999998888");
    // The first 19 characters are the date (10), a blank and the time (8). Cutting there keeps the
    // stored half second out of the comparison.
    EXPECT_EQ(sms.text("Campo02").left(19), "29/02/2024 23:59:59");
    EXPECT_EQ(sms.text("campo03"), "123");
    EXPECT_EQ(sms.text("Campo04"), "02/2024");
    EXPECT_EQ(sms.text("campo05"), "E");
    EXPECT_EQ(sms.text("Campo06"), "ANA");
    EXPECT_EQ(sms.text("Campo07"), "02/2024");
    EXPECT_EQ(sms.text("campo08"), "AVISO");
    EXPECT_EQ(sms.text("campo09"), "SMS");
    EXPECT_EQ(sms.text("campo12"), "-");
    EXPECT_EQ(sms.integer("valor06"), 101);
    EXPECT_EQ(sms.integer("valor13"), 1);
    EXPECT_EQ(sms.integer("valor14"), 1);
    EXPECT_EQ(sms.integer("valor15"), 1);
    // The HTML break of the stored text becomes a carriage return in the report's memo field.
    EXPECT_EQ(sms.text("memo01"), "OLA\rATE");
    EXPECT_EQ(sms.text("memo02"), "-");
    // The e-mail of 10 February comes after the SMS of 29 February, so the rows are not ordered by
    // sending date alone.
    EXPECT_EQ(t[1].text("campo09"), "Email");
    EXPECT_EQ(t[1].text("Campo04"), "-");
    // A message without a request holds number 0 (the column is NOT NULL).
    EXPECT_EQ(t[1].text("campo03"), "0");
}

TEST_F(Listagem, RejectedMessagesAreListedWithTheirProblemsOrADash)
{
    const qint64 a = enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 2);
    problema(a, "NUMERO INVALIDO");
    enviada(101, QDateTime(QDate(2024, 2, 6), QTime(8, 0)), 1, 2);
    // Status 1 is not a rejection, so this row must be missing from the run below, which asks for
    // rejected messages and expects two.
    enviada(101, QDateTime(QDate(2024, 2, 6), QTime(8, 0)), 1, 1);
    const FiltrosListagem f = DefineFiltros(TipoFiltroData::PorMes, "02/2024", {}, {}, {}, true, true, true, false);
    int contador = 0;
    // Here the selection is one customer, given as code and check digit, instead of zones. The
    // first true asks for the rejected messages, the second for the message content.
    EXPECT_EQ(PreencheListagem(contas(), SelecaoLigacao("00101-1"), f, true, true, contador), 2);
    const db::Rows t = temporario();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].text("campo05"), "R");
    EXPECT_EQ(t[0].text("memo02"), "NUMERO INVALIDO");
    EXPECT_EQ(t[1].text("memo02"), "-");
    // Without the content box both texts stay empty.
    contas().exec("DELETE FROM TEMPORARIO2");
    // The counter stands at 2, so this run numbers from 3. Had the earlier rows not been deleted,
    // row 0 would still be one of them, with its texts filled in.
    PreencheListagem(contas(), SelecaoLigacao("00101-1"), f, true, false, contador);
    EXPECT_EQ(temporario()[0].text("memo01"), "");
    EXPECT_EQ(temporario()[0].text("memo02"), "");
}

TEST_F(Listagem, SummaryRowsAreDaysInDateOrderOrMonthsOfTheYear)
{
    enviada(101, QDateTime(QDate(2024, 1, 5), QTime(8, 0)), 1, 1);
    enviada(101, QDateTime(QDate(2024, 2, 3), QTime(8, 0)), 1, 1);
    enviada(101, QDateTime(QDate(2024, 2, 3), QTime(9, 0)), 2, 1);
    // Type 0 is the printed kind, so 3 February has one message of each kind, counted in valor11,
    // valor12 and valor13.
    enviada(101, QDateTime(QDate(2024, 2, 3), QTime(10, 0)), 0, 4);
    // Outside the period, which ends on 29 February, but inside the year 2024 used further down.
    enviada(101, QDateTime(QDate(2024, 12, 1), QTime(10, 0)), 1, 1);
    // Period over two months: ordered by date although Campo01 starts with the day.
    FiltrosListagem f =
        DefineFiltros(TipoFiltroData::Periodo, {}, {}, "01/01/2024", "29/02/2024", true, true, false, false);
    int contador = 0;
    EXPECT_EQ(PreencheResumo(contas(), SelecaoZonas({" 1"}, true), f, false, contador), 2);
    db::Rows t = temporario();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].text("Campo01"), "05/01/2024");
    EXPECT_EQ(t[1].text("Campo01"), "03/02/2024");
    EXPECT_EQ(t[1].integer("valor11"), 1);
    EXPECT_EQ(t[1].integer("valor12"), 1);
    EXPECT_EQ(t[1].integer("valor13"), 0); // e-mail not ticked
    // The total covers the ticked kinds only: one printed and one SMS make 2, and the e-mail of
    // that day is left out.
    EXPECT_EQ(t[1].integer("valor10"), 2);
    EXPECT_EQ(t[1].integer("valor14"), 1);
    contas().exec("DELETE FROM TEMPORARIO2");
    // By year the rows are months without the year. January, February and December have messages,
    // so there are three rows; months without any get none. With e-mail now ticked, February's
    // total rises from 2 to 3.
    f = DefineFiltros(TipoFiltroData::PorAno, {}, "2024", {}, {}, true, true, true, false);
    PreencheResumo(contas(), SelecaoZonas({" 1"}, true), f, false, contador);
    t = temporario();
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].text("Campo01"), "01");
    EXPECT_EQ(t[1].text("Campo01"), "02");
    EXPECT_EQ(t[1].integer("valor10"), 3);
    EXPECT_EQ(t[2].text("Campo01"), "12");
}

// A month of more SMS than a SMALLINT holds: the summary's counts fit
// (PostgreSQL refused the row before).
TEST_F(Listagem, ASummaryCountPast32767Fits)
{
    enviada(101, QDateTime(QDate(2024, 3, 5), QTime(8, 0)), 1, 1);
    // ControleLogId is left out of the list so that the database gives each copied row an id of
    // its own.
    const QString cols = "Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, DataHoraEnvio, Celular, Email, "
                         "TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, Situacao";
    for (int i = 0; i < 15; ++i) // doubled up to 32768
        contas().exec("INSERT INTO MensagemLog (" + cols + ") SELECT " + cols + " FROM MensagemLog");
    // Added after the doubling, so it stays a single e-mail. Both days are in March and fall into
    // one monthly row, whose total is 32768 + 1 = 32769.
    enviada(101, QDateTime(QDate(2024, 3, 6), QTime(8, 0)), 2, 1);
    const FiltrosListagem f = DefineFiltros(TipoFiltroData::PorAno, {}, "2024", {}, {}, true, true, true, false);
    int contador = 0;
    ASSERT_EQ(PreencheResumo(contas(), SelecaoZonas({" 1"}, true), f, false, contador), 1);
    const db::Rows t = temporario();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].integer("valor12"), 32768);
    EXPECT_EQ(t[0].integer("valor13"), 1);
    EXPECT_EQ(t[0].integer("valor10"), 32769);
}

TEST_F(Listagem, WithoutAControleRowTheListsShowZoneAndRouteAndNoDates)
{
    caixa::Roteiro r;
    abre();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(j->esquemaRota(), 1);
    ASSERT_EQ(j->LstQuadranteZona->count(), 3);
    // Zone names are padded to two characters, which is why the selections elsewhere in these
    // tests say " 1" with a leading blank.
    EXPECT_EQ(j->LstQuadranteZona->item(0)->text(), " 1");
    ASSERT_EQ(j->LstRotaLeitura->count(), 5);
    EXPECT_EQ(j->LstRotaLeitura->item(2)->text(), " 1 - 03");
    // The field's separator stays in text() even when nothing is typed, so it is removed before
    // testing for emptiness.
    EXPECT_TRUE(j->MskPorMes->text().remove('/').isEmpty());
    // Ctrl+A selects every line, then clears them.
    j->Tabela->setCurrentIndex(1);
    QTest::keyClick(j->LstRotaLeitura, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(j->LstRotaLeitura->selectedItems().size(), 5);
    QTest::keyClick(j->LstRotaLeitura, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(j->LstRotaLeitura->selectedItems().isEmpty());
}

TEST_F(Listagem, ControleGivesTheRouteLevelsAndTheDateDefaults)
{
    contas().exec("INSERT INTO Controle (cod_controle, Tipo_Rota_Leit, data_ult_fech) VALUES (1, '2', '')");
    // The script of answers must exist before the window opens, because the warning about the
    // missing closing date appears during opening.
    caixa::Roteiro r;
    abre();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!")));
    // With '2' in Tipo_Rota_Leit a line shows all four levels: zone, route, sector and block.
    // Choosing sector cuts it to three levels and sub-quadrant to two.
    EXPECT_EQ(j->LstRotaLeitura->item(0)->text(), " 1 - 01 - 01 - 01");
    j->OptSetor->click();
    EXPECT_EQ(j->LstRotaLeitura->count(), 5);
    EXPECT_EQ(j->LstRotaLeitura->item(2)->text(), " 1 - 03 - 02");
    j->OptSubQuadrante->click();
    EXPECT_EQ(j->LstRotaLeitura->item(2)->text(), " 1 - 03");
    // The closing date is read as the window opens, so the new value shows only in a new window.
    delete j.data();
    contas().exec("UPDATE Controle SET data_ult_fech = '202312'");
    abre();
    // The month being processed is the one after the last closing: 202312 rolls over the year to
    // 202401, and the date fields take their defaults from it.
    EXPECT_EQ(j->mesProcessamento(), "202401");
    EXPECT_EQ(j->MskPorMes->text(), "01/2024");
    EXPECT_EQ(j->txtPorAno->text(), "2024");
    EXPECT_EQ(j->MskPeriodoInicial->text(), "01/01/2024");
}

TEST_F(Listagem, EachValidationRefusalStopsThePrint)
{
    // A tab number from 0 to 2 tests that tab with nothing chosen in it. With -1 a zone is
    // selected, so the checks get past the selection to the dates, statuses and kinds. opcao and
    // caixa are object names of widgets.
    struct Caso {
        int aba;
        const char *opcao, *caixa, *valor;
        bool enviado, tipo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {0, "OptPorMes", "MskPorMes", "02/2024", true, true, "Quadrante/Zona não informado. Verifique...!"},
        {1, "OptPorMes", "MskPorMes", "02/2024", true, true, "Roteiro não informado. Verifique...!"},
        {2, "OptPorMes", "MskPorMes", "02/2024", true, true, "Código de ligação não informado. Verifique...!"},
        {-1, "OptPorMes", "MskPorMes", "", true, true, "Mês não informado. Verifique...!"},
        {-1, "OptPorMes", "MskPorMes", "13/2024", true, true, "Mês inválido...!"},
        {-1, "OptPorMes", "MskPorMes", "02/1899", true, true, "Ano inválido para o filtro...!"},
        {-1, "OptPorAno", "txtPorAno", "", true, true, "Ano não informado. Verifique...!"},
        {-1, "OptPorAno", "txtPorAno", "9999", true, true, "Ano inválido para o filtro...!"},
        {-1, "OptPeriodo", "MskPeriodoInicial", "", true, true, "Informe pelo menos uma data para o período...!"},
        {-1, "OptPeriodo", "MskPeriodoInicial", "31/02/2024", true, true, "Data inicial inválida. Verifique...!"},
        {-1, "OptPeriodo", "MskPeriodoInicial", "01/01/1899", true, true,
         "Ano inválido para o filtro \"Período\". Verifique...!"},
        {-1, "OptPeriodo", "MskPeriodoFinal", "32/01/2024", true, true, "Data final inválida. Verifique...!"},
        {-1, "OptPorMes", "MskPorMes", "02/2024", false, true, "Informe uma situação da correspondência...!"},
        {-1, "OptPorMes", "MskPorMes", "02/2024", true, false, "Informe um tipo de correspondência...!"},
    };
    // One window serves all the cases, so the loop has to reset each control that an earlier case
    // may have changed.
    abre();
    for (const Caso &c : casos) {
        j->Tabela->setCurrentIndex(c.aba < 0 ? 0 : c.aba);
        j->LstQuadranteZona->clearSelection();
        j->LstRotaLeitura->clearSelection();
        j->MskCodLigacao->clear();
        if (c.aba < 0)
            j->LstQuadranteZona->item(0)->setSelected(true);
        // findChild returns null for a name it does not find, so the names in the table must match
        // the window's object names exactly.
        j->findChild<QRadioButton *>(c.opcao)->setChecked(true);
        for (QLineEdit *e : {j->MskPorMes, j->txtPorAno, j->MskPeriodoInicial, j->MskPeriodoFinal})
            e->clear();
        j->findChild<QLineEdit *>(c.caixa)->setText(u8(c.valor));
        j->ChkEnviado->setChecked(c.enviado);
        // Rejected stays unticked, so a case with enviado false has no status at all. The two
        // unticked kinds below do the same for tipo.
        j->ChkRejeitado->setChecked(false);
        j->ChkSMS->setChecked(c.tipo);
        j->ChkImpressa->setChecked(false);
        j->ChkEmail->setChecked(false);
        // A new script for each case starts its count at zero. Exactly one box means the refusal
        // came alone, with no destination question after it.
        caixa::Roteiro r;
        j->CmdImprimir_Click();
        ASSERT_EQ(r.quantas(), 1) << c.mensagem;
        EXPECT_EQ(r.ultima().texto, u8(c.mensagem));
    }
    // The final date before the initial one; no date option at all.
    j->OptPeriodo->setChecked(true);
    j->MskPeriodoInicial->setText("10/02/2024");
    j->MskPeriodoFinal->setText("09/02/2024");
    {
        caixa::Roteiro r;
        j->CmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Data final menor que data inicial no período. Verifique...!"));
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    }
    // Qt does not let the checked button of an exclusive group be unchecked. Lifting the
    // exclusivity first is what leaves the window with no date option.
    j->OptPeriodo->setAutoExclusive(false);
    j->OptPeriodo->setChecked(false);
    {
        caixa::Roteiro r;
        j->CmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Informe um filtro de data para impressão...!"));
        EXPECT_EQ(r.ultima().estilo, caixa::Exclamacao);
    }
    EXPECT_TRUE(impressos.isEmpty());
}

TEST_F(Listagem, BothStatusesGiveTwoListingsAfterOneDestinationQuestion)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    const qint64 r2 = enviada(101, QDateTime(QDate(2024, 2, 6), QTime(8, 0)), 2, 2);
    problema(r2, "CAIXA CHEIA");
    abre();
    prepara(true, true, true);
    caixa::Roteiro r;
    // Answers the destination question; the closing notice gets no scripted answer. Two statuses
    // give two listings, yet the question is asked once.
    r.responde(caixa::No);
    j->CmdImprimir_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, u8("Deseja enviar o arquivo de impressão direto para a impressora?"));
    EXPECT_EQ(r.ultima().texto, u8("Término de impressão!"));
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[0].startsWith("listagemCorrespondencia.rpt")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains("vStatusMsg = 'enviadas'"));
    EXPECT_TRUE(impressos[0].contains(u8("Correspondências enviadas")));
    EXPECT_TRUE(impressos[0].contains("vRota_Leitura = 'Zona : 1'")) << impressos[0].toStdString();
    // The problem text belongs to the rejected message and must not leak into the listing of sent
    // ones.
    EXPECT_FALSE(impressos[0].contains("CAIXA CHEIA"));
    EXPECT_TRUE(impressos[1].contains(u8("vStatusMsg = 'não enviadas'")));
    EXPECT_TRUE(impressos[1].contains("Total de mensagens: 1"));
    // The rejected pass goes on numbering after the sent one.
    EXPECT_EQ(temporario().front().text("Indice"), "0000000002");
}

// The zone list's first entry as well as a later one, picked alone, names
// the listing and lists only that zone's messages.
TEST_F(Listagem, TheZonePickedFirstOrLaterInItsListNamesTheListingAndKeepsItsMessages)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    // Same day, kind and status as the message in zone 1, so nothing but the zone can keep the two
    // apart.
    enviada(102, QDateTime(QDate(2024, 2, 5), QTime(9, 0)), 1, 1);
    struct Caso {
        int linha;
        const char *zona, *nome, *fora;
    };
    for (const Caso &c : {Caso{0, "1", "ANA", "BRUNO"}, Caso{1, "2", "BRUNO", "ANA"}}) {
        SCOPED_TRACE(c.zona);
        abre();
        prepara(true, false, true);
        j->LstQuadranteZona->clearSelection();
        j->LstQuadranteZona->item(c.linha)->setSelected(true);
        ASSERT_EQ(j->LstQuadranteZona->item(c.linha)->text().trimmed(), c.zona);
        // The captured reports outlive the window, so the first case's listing is dropped before
        // the second is counted.
        impressos.clear();
        caixa::Roteiro r;
        r.responde(caixa::No);
        j->CmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, u8("Término de impressão!")) << r.textos().join("|").toStdString();
        ASSERT_EQ(impressos.size(), 1);
        EXPECT_TRUE(impressos[0].contains(QString("vRota_Leitura = 'Zona : ") + c.zona + "'")) << impressos[0].toStdString();
        EXPECT_TRUE(impressos[0].contains(c.nome)) << impressos[0].toStdString();
        EXPECT_FALSE(impressos[0].contains(c.fora)) << impressos[0].toStdString();
    }
}

TEST_F(Listagem, GroupedZonesGiveOneReportPerStatusNamingEveryZone)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    enviada(102, QDateTime(QDate(2024, 2, 5), QTime(9, 0)), 1, 1);
    enviada(103, QDateTime(QDate(2024, 2, 7), QTime(9, 0)), 2, 2);
    abre();
    prepara(true, true, false);
    for (int i = 0; i < 3; ++i)
        j->LstQuadranteZona->item(i)->setSelected(true);
    // Grouping gives one report per status instead of one per zone: three zones with two statuses
    // make 2 reports.
    j->ChkAgruparZonas->setChecked(true);
    caixa::Roteiro r;
    r.responde(caixa::No);
    j->CmdImprimir_Click();
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[0].startsWith("RelatorioCorrespondenciaEnviada.rpt"));
    // Zone 3 has only a rejected message, yet the report of sent ones names it, since the formula
    // lists the zones selected and not those with messages.
    EXPECT_TRUE(impressos[0].contains("vRota_Leitura = 'Zona : 1, 2, 3'")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains("vTitulo1 = 'Dia'"));
    EXPECT_TRUE(impressos[0].contains("05/02/2024"));
    EXPECT_TRUE(impressos[1].startsWith("RelatorioCorrespondenciaRejeitada.rpt"));
    EXPECT_TRUE(impressos[1].contains("07/02/2024"));
    // A report leaves the work table empty.
    EXPECT_TRUE(temporario().isEmpty());
}

TEST_F(Listagem, CancelAtTheDestinationQuestionInterruptsTheRun)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    enviada(101, QDateTime(QDate(2024, 2, 6), QTime(8, 0)), 1, 2);
    abre();
    prepara(true, true, true);
    caixa::Roteiro r;
    // One Cancel ends the whole run although both statuses are due: the only boxes are the
    // question and the notice of interruption.
    r.responde(caixa::Cancel);
    j->CmdImprimir_Click();
    EXPECT_TRUE(impressos.isEmpty());
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, "Processo interrompido!");
}

TEST_F(Listagem, NothingFoundAndTheLockHeldElsewhere)
{
    abre();
    prepara(true, false, true);
    {
        caixa::Roteiro r;
        j->CmdImprimir_Click();
        EXPECT_EQ(r.ultima().texto, "Nenhum registro encontrado!");
    }
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    // A second connection to the same databases plays the other workstation. The lock lasts as
    // long as the object in trava, so that must stay in scope through the print below.
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporario2");
    contas().exec("INSERT INTO TEMPORARIO2 (Indice, Campo01) VALUES ('0000000001', 'OUTRA')");
    caixa::Roteiro r;
    // No answers the destination question and Cancel the box about the locked record; the
    // interruption notice is the third box.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->CmdImprimir_Click();
    EXPECT_TRUE(impressos.isEmpty());
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_TRUE(r.caixas()[1].texto.contains("registro bloqueado")) << r.caixas()[1].texto.toStdString();
    EXPECT_EQ(r.ultima().texto, "Processo interrompido!");
    // The other workstation's rows are untouched.
    EXPECT_EQ(temporario().size(), 1);
}

// The destination question comes before the shared table is held: another
// workstation takes its lock while the clerk reads the question.
TEST_F(Listagem, TheDestinationQuestionWaitsWithoutTheSharedTablesLock)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    abre();
    prepara(true, false, true);
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    caixa::Roteiro r;
    bool tomou = false;
    // The callback runs while a box is on display, so it shows whether the lock is free at that
    // very moment.
    r.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.startsWith("Deseja enviar"))
            try {
                // The returned lock is a temporary and is released at the end of this statement,
                // which lets the print take it afterwards. If the lock is refused, the db::Error
                // is swallowed and tomou stays false.
                tomou = SeguraTabelaTrabalho(*outra, "ctrl_temporario2") != nullptr;
            } catch (const db::Error &) {
            }
    });
    r.responde(caixa::No);
    j->CmdImprimir_Click();
    EXPECT_TRUE(tomou);
    // Comparing the full list of boxes also proves that the run met no box about a blocked record.
    EXPECT_EQ(r.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       u8("Término de impressão!")}));
    EXPECT_EQ(impressos.size(), 1);
}

// A database failure in the middle of a run is told once the shared
// table's lock is released: while its box waits another workstation takes
// the lock.
TEST_F(Listagem, AFailureWhileTheLockIsHeldIsToldAfterItsRelease)
{
    enviada(101, QDateTime(QDate(2024, 2, 5), QTime(8, 0)), 1, 1);
    abre();
    prepara(true, false, true);
    // Dropped after the window is open, so the failure comes during the run, when the work table
    // is first used.
    contas().exec("DROP TABLE TEMPORARIO2");
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    caixa::Roteiro r;
    bool tomou = false;
    QString falha;
    r.aoMostrar([&](const caixa::Registro &c) {
        // The two expected boxes are passed over, so whatever else appears is taken as the
        // failure. Its wording comes from the database and is not compared.
        if (c.texto.startsWith("Deseja enviar") || c.texto == "Processo interrompido!")
            return;
        falha = c.texto;
        try {
            tomou = SeguraTabelaTrabalho(*outra, "ctrl_temporario2") != nullptr;
        } catch (const db::Error &) {
        }
    });
    // No lets the run go on to the missing table; Cancel answers the failure box, which leads to
    // the interruption notice.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->CmdImprimir_Click();
    EXPECT_FALSE(falha.isEmpty()) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(tomou) << falha.toStdString();
    EXPECT_EQ(r.ultima().texto, "Processo interrompido!");
    EXPECT_TRUE(impressos.isEmpty());
}

TEST_F(Listagem, SettingsAreKeptBetweenOpenings)
{
    abre();
    j->OptPorAno->setChecked(true);
    j->ChkRejeitado->setChecked(true);
    j->ChkEmail->setChecked(true);
    // The listing option comes before the content box because that box is disabled in report mode.
    j->OptListagem->click();
    j->ChkExibeConteudoMsg->setChecked(true);
    j->close();
    QCoreApplication::processEvents();
    // Closing the window is what stores the settings, so the stored value is read here before the
    // window opens again.
    EXPECT_EQ(LeGrava_ControleTelas(false, estado().Sistema_Contas, "MONITORACORRESP_LISTAGEM", 1), "1");
    abre();
    EXPECT_TRUE(j->OptPorAno->isChecked());
    EXPECT_FALSE(j->ChkEnviado->isChecked());
    EXPECT_TRUE(j->ChkRejeitado->isChecked());
    EXPECT_TRUE(j->ChkEmail->isChecked());
    EXPECT_TRUE(j->OptListagem->isChecked());
    EXPECT_TRUE(j->ChkExibeConteudoMsg->isChecked());
    // Going back to the report both disables and clears the content box, even when it was restored
    // as ticked.
    j->OptRelatorio->click();
    EXPECT_FALSE(j->ChkExibeConteudoMsg->isEnabled());
    EXPECT_FALSE(j->ChkExibeConteudoMsg->isChecked());
}

TEST_F(Listagem, TheQueueButtonOpensTheWindowAndTheSearchHandsACodeBack)
{
    // The action registry is global: it is emptied before registering and again at the end, so no
    // action reaches another test.
    limpaAcoes();
    mensagens::Registra();
    ASSERT_TRUE(executaAcao("frmLstMonitoraCorresp"));
    // The action opened the window, not abre, so it is looked up by its key and kept in j for
    // TearDown to delete.
    j = static_cast<FrmLstMonitoraCorresp *>(janelaAberta("janela:frmlstmonitoracorresp"));
    ASSERT_TRUE(j);
    j->Tabela->setCurrentIndex(2);
    // Customer 101 exists with check digit 1, so a 9 tests the digit alone; 00999 below is a code
    // with no customer.
    j->MskCodLigacao->setText("00101-9");
    caixa::Roteiro r;
    j->MskCodLigacao_LostFocus();
    EXPECT_EQ(r.ultima().texto, u8("Dígito verificador incorreto. Verifique...!"));
    j->MskCodLigacao->setText("00999-1");
    j->MskCodLigacao_LostFocus();
    EXPECT_EQ(r.ultima().texto, u8("Código de ligação não encontrado. Verifique...!"));
    EXPECT_EQ(r.quantas(), 2);
    j->MskCodLigacao->setText("00101-1");
    j->MskCodLigacao_LostFocus();
    // The count is still 2: a valid code passes without a box.
    EXPECT_EQ(r.quantas(), 2);
    limpaAcoes();
}

// "Sair" of the customer search hands back to the window that opened it:
// the listing's "..." button takes the focus, the app-notification window
// comes back to the front.
TEST_F(Listagem, LeavingTheCustomerSearchHandsEachOpenerBackItsOwnWay)
{
    // The area is local to the test, but the program keeps a global pointer to it, which has to be
    // reset before this function returns.
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    defineAreaMdi(&area);
    limpaAcoes();
    mensagens::Registra();
    caixa::Roteiro r;

    ASSERT_TRUE(executaAcao("frmLstMonitoraCorresp"));
    j = static_cast<FrmLstMonitoraCorresp *>(janelaAberta("janela:frmlstmonitoracorresp"));
    ASSERT_TRUE(j);
    j->Tabela->setCurrentIndex(2);
    j->cmdLocalizaUsuario->click();
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    ASSERT_TRUE(d->isVisible());
    // Moves the focus off the button that opened the search. Otherwise the check after leaving
    // could pass without the search giving the focus back.
    j->MskCodLigacao->setFocus();
    d->cmdCancelar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->focusWidget(), j->cmdLocalizaUsuario);

    ASSERT_TRUE(executaAcao("frmMonitoraCorrespondencia_APP"));
    auto *app = static_cast<FrmMonitoraCorrespondencia_APP *>(janelaAberta("janela:frmmonitoracorrespondencia_app"));
    ASSERT_TRUE(app);
    app->CmdLocalizarCod->click();
    // Both openers share the one search window, so d, taken before, is still the right pointer
    // here.
    ASSERT_TRUE(d->isVisible());
    ASSERT_TRUE(executaAcao("frmLstMonitoraCorresp")); // another window in front meanwhile
    // Makes sure the notification window is not already in front, so the later check proves that
    // leaving the search brought it back.
    ASSERT_NE(area.activeSubWindow()->widget(), app);
    d->cmdCancelar->click();
    EXPECT_FALSE(d->isVisible());
    ASSERT_TRUE(area.activeSubWindow());
    EXPECT_EQ(area.activeSubWindow()->widget(), app);

    area.closeAllSubWindows();
    // No event loop runs here, so deletions put off by closing the windows are carried out by hand
    // while the area still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmlocalizar_Usuario::descarrega();
    // Must come before area is destroyed at the end of the test, or the global pointer would
    // dangle.
    defineAreaMdi(nullptr);
    limpaAcoes();
}

} // namespace
