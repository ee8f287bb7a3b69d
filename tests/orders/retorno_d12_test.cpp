// The services an agent reports through the web API (D12 lines), priced
// into the budget rows of the order's request.

#include "baixa_teste.h"
#include "orders/returns/aplicador_d12.h"
#include "orders/returns/critica.h"
#include "harness/textos.h"

using namespace rqtest;

namespace {

// Feeds D12 service lines to AtualizaD12_WebAPI and checks the Orcamento rows they produce. The
// fixture prepares a request, its order, two priced services and the state e; aplica then queues
// lines in the fetch table and applies them, and orcamento reads the budget back as text. The
// check in SetUp has to succeed on e before lines are applied. The key here is laid out as order
// number 000012, year 2024 and check digit 3.
const QString kChaveD12 = "00001220243";

// A D12 line: key, service, date, start, end, duration.
QString linhaD12(const QString &chave, const QString &servico, const QString &duracao,
                 const QString &data = "15/07/2024", const QString &inicio = "08:00:00", const QString &fim = "09:05:00")
{
    // The fields are found by position, so the widths matter: 3, 15, 5, 10, 8, 8 and 8, or 57
    // characters in all. The padding does not cut long values, so one that exceeds its width would
    // shift all the fields after it.
    return "D12" + chave.leftJustified(15, ' ') + servico.rightJustified(5, '0') + data.leftJustified(10, ' ') +
           inicio.leftJustified(8, ' ') + fim.leftJustified(8, ' ') + duracao.leftJustified(8, ' ');
}

// Keeps one request at charge type 3 and one order under closing, with the state e shared by
// SetUp, aplica and the tests that change it.
class AplicadorD12 : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        basico({}, {{"Tipo_Cobranca", 3}}, {{"natureza", u8("LIGAÇÃO DE ÁGUA")}});
        // Another year's order of the same number, in the same fetch.
        os(12, 100, {{"ano_os", 2023}, {"dv_os", 7}});
        // Service 10 is charged by the hour at 10.00 and service 11 at a fixed 25.00, so both
        // price paths are covered.
        servico(10, "S", "10");
        servico(11, "N", "25");
        e.vNumOS = kChaveD12;
        // Runs after the rows and the key are in place. A fatal failure here makes gtest skip the
        // test body.
        ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(e));
    }
    void servico(int cod, const char *porHora, const char *valor)
    {
        insere(req(), "Servico", {{"cod_servico", cod}, {"nome_servico", QString("SERV %1").arg(cod)}, {"tipo", "S"},
                                  {"vl_fixo", valor}, {"converte_hora", porHora}});
    }
    void aplica(const QStringList &linhas)
    {
        // Clears the previous call's lines, so a test may call aplica twice and each run sees just
        // its own list.
        contas().exec("DELETE FROM GET_WEBAPI_SERQUIA");
        // Number and year are cut from the key inside the line: after the three letters of the
        // record type come six digits of number and four of year. CodBusca 5 is the same value
        // passed to the call below.
        for (const QString &l : linhas)
            insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", 5}, {"numOS", l.mid(3, 6)}, {"anoOS", l.mid(9, 4)},
                                                    {"D", 12}, {"linha", l}, {"Lote", 12}, {"situacao", 0}});
        rq::retorno::AtualizaD12_WebAPI(e, req(), {nullptr, 5, {}});
    }
    // Service, quantity, value, instalment value, first instalment, connection type.
    QStringList orcamento()
    {
        QStringList out;
        // Sorted by service code, so the expected lists do not depend on the order of insertion.
        for (const db::Row &r : req().query("SELECT * FROM Orcamento ORDER BY cod_servico_e_outros")) {
            // The second part is the order number. For example 10|12|1.05|10.80|10.80|10.80|0 is
            // service 10 of order 12 with connection type 0.
            out << QString("%1|%2|%3|%4|%5|%6|%7")
                       .arg(r.integer("cod_servico_e_outros"))
                       .arg(r.integer("num_os"))
                       .arg(db::Dinheiro::deVariant(r.value("qtde")).texto(2),
                            db::Dinheiro::deVariant(r.value("valor")).texto(2),
                            db::Dinheiro::deVariant(r.value("valor_parcelado")).texto(2),
                            db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc")).texto(2))
                       .arg(r.integer("cod_tipo_ligacao"));
        }
        return out;
    }
    rq::EstadoBaixa e;
};

TEST_F(AplicadorD12, ReportedServicesArePricedIntoTheRequestsBudget)
{
    // Five lines give two rows. 65 minutes are 1.0833 hours, rounded to 1.08 before the price is
    // applied: 1.08 x 10.00 is 10.80, where the unrounded hours would give 10.83. The repeated
    // service does not add its three hours.
    aplica({linhaD12(kChaveD12, "10", "01:05:00"), linhaD12(kChaveD12, "11", "01:05:00"),
            linhaD12(kChaveD12, "10", "03:00:00"),          // the same service again: skipped
            linhaD12(kChaveD12, "99", "01:00:00"),          // not in the register
            linhaD12("00001220231", "11", "05:00:00")});    // another year's order
    // By the hour: 1.08 h at 10.00 is 10.80, stored as 1.05 (hours.minutes);
    // otherwise the fixed value, the quantity in decimal hours.
    EXPECT_EQ(orcamento(), (QStringList{"10|12|1.05|10.80|10.80|10.80|0", "11|12|1.08|25.00|25.00|25.00|0"}));
    const db::Row r = req().query("SELECT * FROM Orcamento WHERE cod_servico_e_outros = 10").first();
    EXPECT_EQ(r.integer("origem"), 0);
    EXPECT_EQ(r.integer("ano_os"), 2024);
    EXPECT_EQ(r.integer("num_requerimento"), 100);
    EXPECT_EQ(r.text("data_ref_requerimento"), kRef);
    EXPECT_EQ(r.integer("Situacao"), 2);
    EXPECT_EQ(r.dateTime("data_execucao"), dia(15, 7, 2024));
    // Times of day are stored on the date 1 January 1900, and the duration 01:05 is stored in the
    // same way.
    EXPECT_EQ(r.dateTime("inicio_serv"), QDateTime(QDate(1900, 1, 1), QTime(8, 0)));
    EXPECT_EQ(r.dateTime("fim_serv"), QDateTime(QDate(1900, 1, 1), QTime(9, 5)));
    EXPECT_EQ(r.dateTime("tempo_serv"), QDateTime(QDate(1900, 1, 1), QTime(1, 5)));
}

TEST_F(AplicadorD12, AnExistingClosingLineIsKeptAndOnlyTypeThreeChargesAFirstInstalment)
{
    // This row already stands for service 10 of the order. It must keep quantity 7 and value 1
    // although a line of 02:30 arrives for the same service.
    insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"cod_servico_e_outros", 10},
                                {"origem", 0}, {"num_os", 12}, {"ano_os", 2024}, {"qtde", "7"}, {"valor", "1"},
                                {"Situacao", 2}});
    req().exec("UPDATE Requerimento SET Tipo_Cobranca = 1");
    // The request row is read again into e after the update, so that the prices are worked out
    // with charge type 1.
    e.rsRequerimento = req().query("SELECT * FROM Requerimento").first();
    aplica({linhaD12(kChaveD12, "10", "02:30:00"), linhaD12(kChaveD12, "11", "02:30:00")});
    // For service 11, 02:30 becomes 2.50 and the full 25.00 goes to the instalment value, but the
    // first instalment stays 0.00; charge type 3 would put 25.00 there.
    EXPECT_EQ(orcamento(), (QStringList{"10|12|7.00|1.00|0.00|0.00|0", "11|12|2.50|25.00|25.00|0.00|0"}));
}

TEST_F(AplicadorD12, TheConnectionTypeComesFromTheOrdersNatureOnlyForAConnectionRequest)
{
    // This description contains the nature given to the order in SetUp, and the ESGOTO one does
    // not, so 3 is the expected type once a connection request exists.
    insere(req(), "TIPO_LIGACAO", {{"cod_tipo_ligacao", 3}, {"descricao", u8("RAMAL - LIGAÇÃO DE ÁGUA")}});
    insere(req(), "TIPO_LIGACAO", {{"cod_tipo_ligacao", 4}, {"descricao", "ESGOTO"}});
    aplica({linhaD12(kChaveD12, "11", "01:00:00")});
    EXPECT_EQ(orcamento(), (QStringList{"11|12|1.00|25.00|25.00|25.00|0"}));

    // A budget row already present is kept as it is, so the first run's row with type 0 has to go
    // before the second run.
    req().exec("DELETE FROM Orcamento");
    insere(req(), "PEDIDO_LIGACAO", {{"Num_requerimento", 100}, {"Data_ref_requerimento", kRef}});
    aplica({linhaD12(kChaveD12, "11", "01:00:00")});
    EXPECT_EQ(orcamento(), (QStringList{"11|12|1.00|25.00|25.00|25.00|3"}));
}

TEST_F(AplicadorD12, ALineWhoseDurationIsNotHoursAndMinutesFails)
{
    // One text has no colons and the other has blank hours. Both must throw and leave no budget
    // row, which also keeps the second pass independent of the first.
    for (const char *duracao : {"1h05", "  :05:00"}) {
        EXPECT_THROW(aplica({linhaD12(kChaveD12, "10", duracao)}), std::exception) << duracao;
        EXPECT_TRUE(orcamento().isEmpty());
    }
}

} // namespace
