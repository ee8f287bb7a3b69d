#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "consult/consulta_requerimento.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

#include <QStringList>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class LookupConsulta : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
    }
    void slip(qint32 num, int indice, const char *situacao, const char *valor = "10")
    {
        insere(req(), "Espelho_conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", "202403"}, {"Tipo", 5}, {"Indice", indice},
                {"valor", valor}, {"situacao", situacao}});
    }
    void ordemC(qint32 num, int numOS)
    {
        insere(req(), "OS", {{"num_os", numOS}, {"ano_os", 2024}, {"num_requerimento", num},
                             {"data_ref_requerimento", "202403"}, {"situacao", "1"}});
    }
};

TEST_F(LookupConsulta, TheKeyComesFromTheNumberAsShown)
{
    const auto k = ChaveDoNumero(" 000123.032024-7 ");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->num, 123);
    EXPECT_EQ(k->dataRef, "202403");
    EXPECT_FALSE(ChaveDoNumero("123.032024-7"));
    EXPECT_FALSE(ChaveDoNumero("000123.032024-7'; --"));
    EXPECT_EQ(NumeroTela(123, "202403", 7), "000123.032024-7");
}

// Header texts: midnight and a time of day, the zero date, scheduling
// today and tomorrow, execution times, the type's work-order codes.
TEST_F(LookupConsulta, HeaderTextsFollowTheirRules)
{
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(TextoDataRequerimento(dia(5, 3, 2024)), "05/03/2024");
    EXPECT_EQ(TextoDataRequerimento(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))), "05/03/2024 14:05:09");
    EXPECT_EQ(TextoDataCadContas(dia(1, 1, 1900)), "");
    EXPECT_EQ(TextoDataCadContas(dia(2, 1, 1900)), "02/01/1900");
    EXPECT_EQ(TextoDataCadContas(QDateTime()), "");
    EXPECT_FALSE(MostraAgendamento(hoje.startOfDay(), hoje));
    EXPECT_TRUE(MostraAgendamento(hoje.addDays(1).startOfDay(), hoje));
    const struct {
        const char *tempo, *texto;
    } tempos[] = {{"D001", "1 dia"}, {"H024", "24 horas"}, {"H001", "1 hora"}, {"D010", "10 dias"}, {"D000", "-"},
                  {"H000", "-"}, {"", "-"}};
    for (const auto &t : tempos)
        EXPECT_EQ(TextoTempoExecucao(t.tempo), t.texto) << t.tempo;
    EXPECT_TRUE(TemDadosAdicionais("0113"));
    EXPECT_FALSE(TemDadosAdicionais("0130"));
    EXPECT_FALSE(TemDadosAdicionais("00"));
}

// The state text from the request's state, its open slips, active debt,
// supervision and on-line visits.
TEST_F(LookupConsulta, TheStateTextFollowsSlipsDebtSupervisionAndOnLineVisits)
{
    slip(1, 1, "0");             // one open slip
    slip(2, 1, "0");             // two open slips
    slip(2, 2, "0");
    slip(3, 1, "0");             // open slip and active debt
    slip(3, 2, "Z");
    slip(4, 1, "0", "0");        // a slip of nothing is not open
    ordemC(5, 50);               // supervision
    insere(req(), "OS_SUPERVISAO", {{"indice", 1}, {"num_os", 50}, {"ano_os", 2024}, {"situacao", 1}});
    ordemC(6, 60);               // supervision and an on-line visit of an open lot
    insere(req(), "OS_SUPERVISAO", {{"indice", 1}, {"num_os", 60}, {"ano_os", 2024}, {"situacao", 0}});
    insere(req(), "Os_coletor", {{"numarq", 9}, {"dataprocarq", "2403"}, {"situacao", 0}});
    insere(req(), "OS_COLETOR_OS", {{"numarq", 9}, {"dataprocarq", "002403"}, {"num_os", 60}, {"ano_os", 2024}, {"situacao", 4}});
    ordemC(7, 70);               // a visit of a lot of another month (the months compared as numbers)
    insere(req(), "OS_COLETOR_OS", {{"numarq", 9}, {"dataprocarq", "2402"}, {"num_os", 70}, {"ano_os", 2024}, {"situacao", 4}});
    const struct {
        qint32 num;
        int situacao;
        std::optional<QString> texto;
    } casos[] = {
        {1, 1, u8("À PAGAR")},
        {2, 1, u8("À PAGAR (POSSUI PARCELAS)")},
        {3, 1, u8("(INSCRITO DÍV. ATIVA)")},
        {1, 4, QString("O.S. REALIZADA (POSSUI PARCELA)")},
        {4, 4, QString("O.S. REALIZADA")},
        {5, 3, u8("AGUARDANDO SUPERVISÃO")},
        {6, 3, QString("O.S EXECUTADA (ON-LINE)")},
        {7, 3, u8("O.S. EM EXECUÇÃO")},
        {4, 5, QString("ENV. AO RUVADO V ERORIZA")},
        {1, 5, QString("ENV. AO CC (POSSUI PARCELA)")},
        {4, 0, QString("APENAS REQUERIDO")},
        {4, 8, std::nullopt},
        {4, 94, std::nullopt},
        {4, 96, QString("O.S. VISTORIA - DEFERID0")},
    };
    // Again with each slip doubled in the month before and each order
    // issued again to the request of the month before, stored first.
    for (bool gemeas : {false, true}) {
        SCOPED_TRACE(gemeas ? "with twins of the month before" : "alone");
        if (gemeas) {
            gemeasPrimeiro(req(), "Espelho_conta", "1 = 1", {}, {{"Data_ref_requerimento", "202402"}});
            permiteOrdemGemea(req());
            gemeasPrimeiro(req(), "OS", "1 = 1", {}, {{"data_ref_requerimento", "202402"}});
        }
        for (const auto &c : casos) {
            SCOPED_TRACE(QString("%1 %2").arg(c.num).arg(c.situacao).toStdString());
            EXPECT_EQ(TextoSituacao(c.situacao, LeEstadoConsulta(req(), c.num, "202403", c.situacao)), c.texto);
        }
    }
}

// Open slips at their boundary: a slip of one cent is open, one of nothing
// is not; one open slip is named from execution on, several always; a
// request in execution visited on-line shows the visit.
TEST_F(LookupConsulta, TheStateTextAtItsSlipsBoundaries)
{
    const struct {
        const char *nome;
        QStringList abertas; // values of the open slips
        int situacao;
        QString texto;
    } casos[] = {
        {"to pay, no slip", {}, 1, u8("À PAGAR")},
        {"to pay, a slip of nothing", {"0"}, 1, u8("À PAGAR")},
        {"to pay, a slip of a cent", {"0.01"}, 1, u8("À PAGAR")},
        {"to pay, two slips of a cent", {"0.01", "0.01"}, 1, u8("À PAGAR (POSSUI PARCELAS)")},
        {"paid, a slip of a cent left", {"0.01"}, 2, "PAGO"},
        {"paid, two slips left", {"0.01", "10"}, 2, "PAGO (POSSUI PARCELAS)"},
        {"in execution, a slip of a cent", {"0.01"}, 3, u8("O.S. EM EXECUÇÃO (POSSUI PARCELA)")},
        {"in execution, a slip of nothing", {"0"}, 3, u8("O.S. EM EXECUÇÃO")},
        {"done, a slip of a cent", {"0.01"}, 4, "O.S. REALIZADA (POSSUI PARCELA)"},
        {"done, no slip", {}, 4, "O.S. REALIZADA"},
    };
    qint32 num = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ++num;
        int indice = 0;
        for (const QString &v : c.abertas)
            slip(num, ++indice, "0", v.toLatin1().constData());
        slip(num, ++indice, "B"); // a paid slip is never open
        EXPECT_EQ(TextoSituacao(c.situacao, LeEstadoConsulta(req(), num, "202403", c.situacao)), c.texto);
    }
}

// Rows of the same number or month stored first: the request's number in
// another month with open slips and debt, the request's own open slip, and an open batch of the visit's
// month holding another order. A visit of a closed batch is no on-line
// execution, whatever another batch of its month holds.
TEST_F(LookupConsulta, TheStateTextKeepsToTheRequestsAndTheVisitsWholeKeys)
{
    const Campos aberta{{"Num_requerimento", 8}, {"Data_ref_requerimento", "202403"}, {"Tipo", 5}, {"Indice", 1},
                        {"valor", "10"}, {"situacao", "0"}};
    gemeasAntes(req(), "Espelho_conta", aberta,
                {{{"Data_ref_requerimento", "202402"}},
                 {{"Data_ref_requerimento", "202402"}, {"Indice", 2}},
                 {{"Data_ref_requerimento", "202402"}, {"Indice", 3}, {"situacao", "Z"}}});
    insere(req(), "Espelho_conta", aberta);
    const Campos lote{{"numarq", 9}, {"dataprocarq", "2403"}, {"situacao", 1}};
    gemeasAntes(req(), "Os_coletor", lote, {{{"numarq", 8}, {"situacao", 0}}});
    insere(req(), "Os_coletor", lote);
    insere(req(), "OS_COLETOR_OS", {{"numarq", 8}, {"dataprocarq", "2403"}, {"num_os", 81}, {"ano_os", 2024}, {"situacao", 4}});
    ordemC(8, 80);
    insere(req(), "OS_COLETOR_OS", {{"numarq", 9}, {"dataprocarq", "002403"}, {"num_os", 80}, {"ano_os", 2024}, {"situacao", 4}});
    ASSERT_EQ(primeiraGuardada(req(), "Os_coletor", "numarq"), "8");
    EXPECT_EQ(TextoSituacao(1, LeEstadoConsulta(req(), 8, "202403", 1)), u8("À PAGAR"));
    EXPECT_EQ(TextoSituacao(3, LeEstadoConsulta(req(), 8, "202403", 3)), u8("O.S. EM EXECUÇÃO (POSSUI PARCELA)"));
    // The same visit in the open batch is on-line.
    req().exec("UPDATE OS_COLETOR_OS SET numarq = 8 WHERE num_os = 80");
    EXPECT_EQ(TextoSituacao(3, LeEstadoConsulta(req(), 8, "202403", 3)), QString("O.S EXECUTADA (ON-LINE)"));
}

// The requester's address from the street register, or the request's own
// free address; the parameter row's defaults without a row; the audit row.
TEST_F(LookupConsulta, AddressParametersAndTheAuditRow)
{
    insere(contas(), "municipio", {{"cod_municipio", 1}, {"nome_municipio", "VILA  "}, {"uf", "MG"}});
    insere(contas(), "localidade", {{"cod_localidade", 2}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 2}});
    insere(contas(), "logradouro", {{"cod_logradouro", 44}, {"tipo", "RUA "}, {"nome_logradouro", "DAS FLORES"}, {"cod_bairro", 3}});
    insere(contas(), "dadosadicionaisusuario11",
           {{"cod_ligacao", 0}, {"Num_Requerimento", 8}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 2},
            {"Tipo", "AV"}, {"Logradouro", "BRASIL"}, {"Numero", 5}, {"Bairro", "SUL"}, {"Municipio", "VILA"},
            {"Uf", "MG"}, {"Cep", ""}});
    const db::Row comRua({"end_requerente", "end_num_requerente", "end_compl_requerente"}, {44, 12, "CASA "});
    EXPECT_EQ(TextoEnderecoRequerente(contas(), comRua), "RUA DAS FLORES, 12 CASA - CENTRO - VILA-MG");
    const db::Row semRua({"end_requerente", "num_requerimento", "data_ref_requerimento"}, {0, 8, "202403"});
    EXPECT_EQ(TextoEnderecoRequerente(contas(), semRua), "AV BRASIL, 5  - SUL - VILA - MG - CEP: -");
    const db::Row ruaDesconhecida({"end_requerente", "end_num_requerente", "end_compl_requerente"}, {99, 1, ""});
    EXPECT_EQ(TextoEnderecoRequerente(contas(), ruaDesconhecida), "");

    const ControleConsulta padrao = LeControleConsulta(contas());
    EXPECT_EQ(padrao.vTipoRotaLeit + "|" + QString::number(padrao.vNivelIntegSist) + "|" + padrao.vOSDivideNatureza,
              "1|0|N");
    AuditaConsulta(contas(), "000008.032024-1", "FrmRequerimentoConsulta");
    const db::Rows a = contas().query("SELECT operacao, Cod_Ligacao, Auditoria, NomeForm FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.front().integer("operacao"), 239);
    EXPECT_EQ(a.front().text("Auditoria"), "000008.032024-1");
}
