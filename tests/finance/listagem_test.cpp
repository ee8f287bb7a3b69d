/*
 * Checks the listing of requests from its filters to the printed page. VerificacaoInicial refuses
 * bad combinations, DefineFiltros turns the filters into a selection and a heading, ImprimeRelat
 * reads the rows and Grava stores them in the TemporarioReq work table. The later tests do the
 * same through the window, adding its questions, its audit with operation 7 and the lock on the
 * work table. They share one small set of requests, built so that a filter applied to the wrong
 * address, month or type gives a visibly different list.
 */
#include "common/caixa.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "finance/registra.h"
#include "finance/reports/frmimprequerimentos.h"
#include "harness/plano.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

using namespace rqtest;

namespace rq::listagem {
namespace {

class Listagem : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "Municipio", {{"cod_municipio", 1}, {"nome_municipio", "SANTOS"}, {"uf", "SP"}});
        insere(contas(), "Municipio", {{"cod_municipio", 2}, {"nome_municipio", "GUARUJA"}, {"uf", "SP"}});
        // A street leads to its municipality through district and locality: street 12 is in CENTRO
        // and so in SANTOS, street 13 in PRAIA and so in GUARUJA.
        insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 1}});
        insere(contas(), "Localidade", {{"cod_localidade", 2}, {"cod_municipio", 2}});
        insere(contas(), "Bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "Bairro", {{"cod_bairro", 4}, {"nome_bairro", "PRAIA"}, {"cod_localidade", 2}});
        insere(contas(), "Logradouro",
               {{"cod_logradouro", 12}, {"nome_logradouro", "RUA A"}, {"tipo", "RUA"}, {"cod_bairro", 3}});
        insere(contas(), "Logradouro",
               {{"cod_logradouro", 13}, {"nome_logradouro", "RUA B"}, {"tipo", "AV"}, {"cod_bairro", 4}});
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 1}, {"descricao", "LIGACAO AGUA"}, {"tipo", 1}});
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 2}, {"descricao", "RELIGACAO"}, {"tipo", 2}});
        // Of a kind other than 1 and 2, and used by no request, so it serves just to show that the
        // window's list leaves it out.
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 9}, {"descricao", "OUTRO"}, {"tipo", 8}});
        insere(req(), "TIPO_LIGACAO", {{"cod_tipo_ligacao", 1}, {"Tipo", "A"}});
        insere(req(), "TIPO_LIGACAO", {{"cod_tipo_ligacao", 2}, {"Tipo", "E"}});
        insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "LIGACAO"}, {"tipo", "S"}});
        insere(req(), "Servico", {{"cod_servico", 11}, {"nome_servico", "HIDROMETRO"}, {"tipo", "M"}});
        // The last two arguments are the requester's street and the service street. Requests 1 and
        // 2 have them crossed, so filtering by the wrong one swaps the results. Request 3 points
        // to street 99, which does not exist, and requests 3 and 4 have no service street.
        requerimento(1, "202403", 1, 1, QDate(2024, 3, 5), 12, 13);
        requerimento(2, "202404", 2, 3, QDate(2024, 4, 2), 13, 12);
        requerimento(3, "202405", 2, 7, QDate(2024, 5, 2), 99, 0);
        requerimento(4, "202406", 1, 0, QDate(2024, 6, 2), 13, 0);
        // The one guide to pay, due on 10/04/2024. The filters for accounts to pay and for due
        // dates can therefore find request 1 or nothing.
        insere(req(), "espelho_conta",
               {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"tipo", 5}, {"indice", 1},
                {"valor", "10.00"}, {"situacao", "0"}, {"dt_venc", QDate(2024, 4, 10).startOfDay()}});
        insere(req(), "OS",
               {{"num_os", 1}, {"ano_os", 2024}, {"num_requerimento", 2}, {"data_ref_requerimento", "202404"},
                {"situacao", "0"}});
        // The two requests of type 1 get different natures, A for request 1 and E for request 4,
        // so a nature filter tells them apart.
        insere(req(), "PEDIDO_LIGACAO_TIPO",
               {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", 1}});
        insere(req(), "PEDIDO_LIGACAO_TIPO",
               {{"num_requerimento", 4}, {"data_ref_requerimento", "202406"}, {"cod_tipo_ligacao", 2}});
        // Two budget lines for request 1 add up to 150.00 in the short listing and make two rows
        // in the detailed one.
        orcamento(1, "202403", 10, "100.00");
        orcamento(1, "202403", 11, "50.00");
    }
    void TearDown() override
    {
        // The window goes first and its pending deletions are carried out here, while the
        // databases that the base class set up are still in place.
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    void requerimento(int num, const char *ref, int tipo, int sit, const QDate &d, int endReq, int endServ)
    {
        // The request is stamped at nine in the morning, not midnight, so a date range whose end
        // is compared as midnight would lose the requests of its last day.
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"tipo_requerimento", tipo},
                {"situacao", sit}, {"data_requerimento", d.startOfDay().addSecs(9 * 3600)},
                {"end_requerente", endReq}, {"end_servico", endServ}, {"nome_requerente", QString("CLIENTE %1").arg(num)}});
    }
    void orcamento(int num, const char *ref, int servico, const char *valor)
    {
        insere(req(), "Orcamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", ref}, {"cod_servico_e_outros", servico},
                {"origem", 0}, {"num_os", 0}, {"ano_os", 0}, {"valor", valor}});
    }
    // Takes the selection and the rows through the same calls the report uses and keeps the
    // request numbers in the order received. The heading is copied out only if the caller asks for
    // it.
    QStringList numeros(const Filtros &f, QString *cabec = nullptr)
    {
        const Selecao s = DefineFiltros(req(), f);
        if (cabec)
            *cabec = s.cabec;
        QStringList out;
        for (const Linha &l : ImprimeRelat(req(), contas(), f, s))
            out << QString::number(l.valor06);
        return out;
    }
    FrmImpRequerimentos *abre()
    {
        // The fixture owns the window. Calling this again destroys the previous one, so a pointer
        // from an earlier call must not be used afterwards.
        janela = std::make_unique<FrmImpRequerimentos>();
        return janela.get();
    }
    int auditorias7() { return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 7").toInt(); }
    std::unique_ptr<FrmImpRequerimentos> janela;
};

TEST_F(Listagem, EachFilterSetGivesItsRequestsAndHeading)
{
    struct Caso {
        const char *nome;
        Filtros f;
        QStringList numeros;
        const char *cabec;
    };
    // Builds a set of filters from the defaults and changes just what the case is about.
    auto com = [](auto ajusta) {
        Filtros f;
        ajusta(f);
        return f;
    };
    const QVector<Caso> casos{
        {"none", {}, {"1", "2", "3", "4"}, ""},
        {"due end alone includes that day, forcing the situation",
         com([](Filtros &f) {
             // Situation 7 is set on purpose: filtering by due date replaces it with accounts to
             // pay, as the heading shows. The end date is the guide's own due date and must be
             // included.
             f.situacao = 7;
             f.vencimento.fim = QDate(2024, 4, 10);
         }),
         {"1"}, "Situação: Com conta a pagar, Data venc: até 10/04/2024"},
        {"due before", com([](Filtros &f) { f.vencimento = {QDate(2024, 4, 1), QDate(2024, 4, 9)}; }), {},
         "Situação: Com conta a pagar, Data venc: 01/04/2024 a 09/04/2024"},
        {"references 03-05/2024",
         com([](Filtros &f) { f.referencia = {QDate(2024, 3, 1), QDate(2024, 5, 1)}; }), {"1", "2", "3"},
         "Referência: 03/2024 a 05/2024"},
        {"reference end alone", com([](Filtros &f) { f.referencia.fim = QDate(2024, 4, 1); }), {"1", "2"},
         "Referência: até 04/2024"},
        {"request date", com([](Filtros &f) { f.dataReq = {QDate(2024, 4, 2), QDate(2024, 5, 2)}; }), {"2", "3"},
         "Data req: 02/04/2024 a 02/05/2024"},
        {"street: requester's address", com([](Filtros &f) {
             f.logradouro = 12;
             // The text comes as the box shows it, in padded columns of name, kind and district.
             // The heading trims them and puts the kind first, giving RUA RUA A - CENTRO.
             f.textoLogradouro = "RUA A                - RUA      - CENTRO                    ";
         }),
         {"1"}, "Logradouro: RUA RUA A - CENTRO"},
        {"municipality: service address", com([](Filtros &f) {
             f.municipio = 1;
             // The code stands after a long run of blanks, out of the clerk's sight, and the
             // heading must stop before it. Request 2 is the match because its service street, 12,
             // is in SANTOS.
             f.textoMunicipio = "SANTOS - SP" + QString(100, ' ') + "0001";
         }),
         {"2"}, "Município (end. serviço): SANTOS - SP"},
        {"district keeps a missing street", com([](Filtros &f) { f.bairro = 3; }), {"1", "3"}, ""},
        {"one type", com([](Filtros &f) {
             f.tipos = {1};
             f.textoTipo = "PED LIG: LIGACAO AGUA";
         }),
         {"1", "4"}, "Requerimento: PED LIG: LIGACAO AGUA"},
        {"two types", com([](Filtros &f) { f.tipos = {1, 2}; }), {"1", "2", "3", "4"}, ""},
        {"nature", com([](Filtros &f) {
             // Types 1 and nature E together leave request 4, as request 1 has the same type with
             // nature A.
             f.tipos = {1};
             f.textoTipo = "PED LIG: LIGACAO AGUA";
             f.natureza = 'E';
         }),
         {"4"}, "Requerimento: PED LIG: LIGACAO AGUA - Natureza: Esgoto"},
        {"order in execution", com([](Filtros &f) { f.situacao = 2; }), {"2"},
         "Situação: Com ordem de serviço em execução"},
        {"order in execution, refused", com([](Filtros &f) { f.situacao = 3; }), {}, ""},
        {"to pay", com([](Filtros &f) { f.situacao = 1; }), {"1"}, "Situação: Com conta a pagar"},
    };
    for (const Caso &c : casos) {
        QString cabec;
        EXPECT_EQ(numeros(c.f, &cabec), c.numeros) << c.nome;
        // The refused order case states no expected heading, so its empty list is all that is
        // checked. For the other cases an empty text means that the heading really must be empty.
        if (QString(c.nome) != "order in execution, refused")
            EXPECT_EQ(cabec, QString::fromUtf8(c.cabec)) << c.nome;
    }
    const Filtros nenhum;
    const QVector<Linha> l = ImprimeRelat(req(), contas(), nenhum, DefineFiltros(req(), nenhum));
    EXPECT_EQ(l.front().valor01.texto(2), "150.00");
    EXPECT_EQ(l.front().valor02.texto(2), "10.00");
    EXPECT_EQ(l.front().campo01, "05/03/2024 09:00");
    EXPECT_EQ(CamposOrdem(1), (QStringList{"+{Requerimento.nome_requerente}", "", ""}));
}

// Each case breaks one rule and expects that rule's message together with the box to return to.
// The last case is accepted and expects both to be empty.
TEST_F(Listagem, TheChecksRefuseInTheirOrder)
{
    struct Caso {
        Filtros f;
        // The name of the box that gets the focus. It is empty when two periods are used at once,
        // where no single box is to blame, and when nothing is refused.
        const char *mensagem, *foco;
    };
    auto com = [](auto ajusta) {
        Filtros f;
        ajusta(f);
        return f;
    };
    // The first date is earlier than the second, so {b, a} in the cases below is a reversed range.
    const QDate a(2024, 3, 1), b(2024, 3, 9);
    // A start without an end is refused, while an end without a start is a valid range, as the
    // last case shows for the due date.
    const QVector<Caso> casos{
        {com([](Filtros &f) { f.logradouro = 1; f.bairro = 2; }),
         "Atenção. Deverá ser selecionado apenas uma das opções: 'Logradouro', 'Bairro' ou 'Município'. Verifique...!",
         "CmbLogradouro"},
        {com([&](Filtros &f) { f.dataReq.fim = b; f.agendamento.fim = b; }),
         "Atenção. Deverá ser utilizada uma das opções: 'Por data do req.' ou 'Por referência' ou 'Por vencimento'. "
         "Verifique...!",
         ""},
        {com([&](Filtros &f) { f.dataReq.inicio = a; }), "Atenção. É necessário informar a data final. Verifique...!",
         "MskDtReq_final"},
        {com([&](Filtros &f) { f.dataReq = {b, a}; }), "Atenção. Data inicial maior que a final. Verifique...!",
         "MskDtReq_inicial"},
        {com([&](Filtros &f) { f.referencia.inicio = a; }),
         "Atenção. É necessário informar a referência final. Verifique...!", "MskDtRef_Final"},
        {com([&](Filtros &f) { f.referencia = {b, a}; }),
         "Atenção. Referência inicial maior que a final. Verifique...!", "MskDtRef_Inicial"},
        {com([&](Filtros &f) { f.vencimento.inicio = a; }),
         "Atenção. É necessário informar a data final do vencimento. Verifique...!", "MskDtVenc_Final"},
        {com([&](Filtros &f) { f.agendamento.inicio = a; }),
         "Atenção. É necessário informar a data final do agendamento da OS. Verifique...!", "MskDataAgOSFinal"},
        {com([&](Filtros &f) { f.agendamento = {b, a}; }), "Atenção. Data inicial maior que a final. Verifique...!",
         "MskDataAgOSInicial"},
        {com([&](Filtros &f) { f.vencimento.fim = b; }), "", ""},
    };
    for (const Caso &c : casos) {
        const Recusa r = VerificacaoInicial(c.f);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.foco, QString(c.foco)) << c.mensagem;
    }
}

TEST_F(Listagem, TheDetailedRowsKeepEveryLineApart)
{
    // A six-digit request number with eleven budget lines, so the line position reaches two
    // digits. A stored key that cuts or runs together the number and the position would repeat
    // itself.
    requerimento(123456, "202407", 2, 4, QDate(2024, 7, 1), 12, 12);
    for (int s = 20; s < 31; ++s) {
        insere(req(), "Servico", {{"cod_servico", s}, {"nome_servico", QString("ITEM %1").arg(s)}, {"tipo", "T"}});
        orcamento(123456, "202407", s, "1.00");
    }
    // Bills the first budget line of request 1 alone, at 90.00. The second line must show 0.00,
    // not a share of this or a repetition of it.
    insere(req(), "faturamento",
           {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"cod_servico", 10}, {"Tipo", 5},
            {"Indice", 1}, {"situacao", "1"}, {"valor", "90.00"}});
    // The two dates fall in different years: as printed text 30/12/2023 sorts after 05/01/2024,
    // but the later day is in 2024.
    insere(req(), "OS",
           {{"num_os", 7}, {"ano_os", 2024}, {"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
            {"situacao", "3"}, {"data_os_executado", QDate(2023, 12, 30).startOfDay()},
            {"data_os_termino", QDate(2024, 1, 5).startOfDay()}});
    // The kind has a trailing blank, the number a single digit and the postal code is empty. In
    // the printed address they become a single space, 07 and a lone dash.
    insere(contas(), "DadosAdicionaisUsuario11",
           {{"Cod_ligacao", 0}, {"Num_Requerimento", 1}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 2},
            {"Tipo", "RUA "}, {"Logradouro", "DAS FLORES"}, {"Numero", 7}, {"Complemento", "FUNDOS"},
            {"Bairro", "CENTRO"}, {"Municipio", "SANTOS"}, {"Uf", "SP"}, {"Cep", ""}});
    Filtros f;
    f.detalhar = true;
    const QVector<Linha> l = ImprimeRelat(req(), contas(), f, DefineFiltros(req(), f));
    // Two budget lines for request 1, one row each for requests 2, 3 and 4, which have none, and
    // eleven for 123456, making 16.
    ASSERT_EQ(l.size(), 2 + 1 + 1 + 1 + 11);
    EXPECT_EQ(l[0].campo06, "(S) LIGACAO");
    EXPECT_EQ(l[0].valor02.texto(2), "90.00");
    EXPECT_EQ(l[0].campo07, "05/01/2024"); // the later date, compared as a date
    EXPECT_EQ(l[0].memo01, "RUA DAS FLORES, 07 FUNDOS - CENTRO SANTOS - SP - CEP: -");
    EXPECT_EQ(l[0].valor09, 1);
    // Positions within a request start at zero, so the second line is 1 and the eleventh is 10.
    EXPECT_EQ(l[1].valor08, 1);
    EXPECT_EQ(l[1].valor02.texto(2), "0.00");
    // Without budget lines: one row of zeros.
    EXPECT_EQ(l[2].valor06, 2);
    EXPECT_EQ(l[2].campo06, "");
    EXPECT_EQ(l[2].valor01.texto(2), "0.00");
    // Eleven lines, no work order, no address.
    const Linha &ultima = l.back();
    EXPECT_EQ(ultima.valor06, 123456);
    EXPECT_EQ(ultima.valor08, 10);
    EXPECT_EQ(ultima.campo07, "");
    EXPECT_EQ(ultima.memo01, "");
    EXPECT_EQ(ultima.valor09, 0);
    Grava(req(), l);
    // As many different keys as rows means that no two lines were stored under the same Indice.
    EXPECT_EQ(req().scalar("SELECT COUNT(DISTINCT Indice) FROM TemporarioReq").toInt(), l.size());
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM TemporarioReq WHERE valor06 = 123456").toInt(), 11);
}

// A month's short listing among years of old requests: the month's sums
// are still right and each is read by the month-first index of its table,
// not by the key that leads with the number every old year repeats.
TEST_F(Listagem, TheMonthsSumsGoByTheMonthFirstIndexes)
{
    // Nine years of four requests each, all reusing numbers 1 to 4. The number alone is therefore
    // a poor way to find the lines of one month.
    for (int ano = 2015; ano < 2024; ++ano)
        for (int n = 1; n <= 4; ++n) {
            // Kept in a named variable because constData points into it, and the text must last
            // through the calls below.
            const QByteArray ref = QByteArray::number(ano) + "03";
            requerimento(n, ref.constData(), 1, 6, QDate(ano, 3, 5), 12, 12);
            orcamento(n, ref.constData(), 10, "7.00");
            insere(req(), "espelho_conta",
                   {{"num_requerimento", n}, {"data_ref_requerimento", QString(ref)}, {"tipo", 5}, {"indice", 1},
                    {"valor", "7.00"}, {"situacao", "0"}});
        }
    // Refreshes the statistics the planner works from, so that it chooses knowing about the rows
    // just added.
    req().exec("ANALYZE");
    // Each request's key and both sums, in the listing's order.
    const auto somas = [this](const Filtros &f) {
        QStringList out;
        for (const Linha &l : ImprimeRelat(req(), contas(), f, DefineFiltros(req(), f)))
            out << QString("%1/%2 %3 %4").arg(l.valor06).arg(l.campo11, l.valor01.texto(2), l.valor02.texto(2));
        return out.join(", ");
    };
    Filtros f;
    f.referencia.inicio = QDate(2023, 3, 1);
    f.referencia.fim = QDate(2024, 3, 1);
    // Request 1 appears for both months, with 7.00 in 2023 and 150.00 in 2024. Sums matched by
    // number without the month would mix the two.
    EXPECT_EQ(somas(f), "1/202303 7.00 7.00, 2/202303 7.00 7.00, 3/202303 7.00 7.00, 4/202303 7.00 7.00, "
                        "1/202403 150.00 10.00");
    f.referencia.inicio = QDate(2024, 3, 1);
    EXPECT_EQ(somas(f), "1/202403 150.00 10.00");
    const Selecao s = DefineFiltros(req(), f);
    // Only whether the indexes serve the sums is asked.
    const Consulta q = ConsultaCurta(req(), s);
    const QString plano = rqtest::planoDe(req(), q.sql, q.binds);
    // Both names must appear in the plan, one for the budget sum and one for the guide sum. Letter
    // case is ignored, and a failure prints the whole plan.
    for (const char *indice : {"orcamento_ref_num", "espelho_conta_ref_num"})
        EXPECT_TRUE(plano.contains(indice, Qt::CaseInsensitive)) << indice << ":\n" << plano.toStdString();
}

TEST_F(Listagem, TheWindowListsTypesAndNaturesAndPrintsWithItsAudit)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->CmbSituacao->count(), 11);
    // The entries are padded to a fixed width, which the text of the first one shows.
    EXPECT_EQ(j->CmbSituacao->itemText(0).size(), 56);
    ASSERT_EQ(j->LstTipo_Requerimento->count(), 2); // a type of another family is left out
    EXPECT_TRUE(j->LstTipo_Requerimento->item(0)->text().startsWith("PED LIG: LIGACAO AGUA"));
    EXPECT_TRUE(j->LstTipo_Requerimento->item(0)->text().endsWith("0001"));
    EXPECT_FALSE(j->cmbNatureza->isEnabled());
    // The second entry is RELIGACAO, for which no nature can be chosen. Picking the water
    // connection next is what enables the box.
    j->LstTipo_Requerimento->item(1)->setSelected(true);
    j->LstTipo_Requerimento_Click();
    EXPECT_FALSE(j->cmbNatureza->isEnabled());
    j->LstTipo_Requerimento->item(0)->setSelected(true);
    j->LstTipo_Requerimento_Click();
    EXPECT_TRUE(j->cmbNatureza->isEnabled());
    j->cmbNatureza->setCurrentIndex(0);
    j->LstTipo_Requerimento_Click();
    EXPECT_EQ(j->cmbNatureza->currentIndex(), -1); // every click clears it

    // No does not call the print off: the listing still comes out, followed by the closing message
    // as the second box. Cancel is the answer that stops it, as shown further down.
    r.responde(caixa::No);
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Término da impressão."));
    EXPECT_TRUE(j->impresso().contains("000001.032024")) << j->impresso().toStdString();
    EXPECT_TRUE(j->impresso().contains("150,00")) << j->impresso().toStdString();
    EXPECT_EQ(auditorias7(), 1);

    // Nothing found: audited, said so, nothing asked.
    r.limpa();
    // An end month before all the requests, with no start, is a valid filter that matches nothing.
    j->MskDtRef_Final->setText("01/2020");
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Nenhum registro para a impressão.");
    EXPECT_EQ(auditorias7(), 2);

    // Cancel: no audit, no message, the lock free.
    r.limpa();
    j->MskDtRef_Final->clear();
    j->chkDetalhar->setChecked(true);
    r.responde(caixa::Cancel);
    j->CmdImprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditorias7(), 2);
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // Taking the same lock from another connection works only if the cancelled print has let go of
    // it; otherwise this call throws.
    EXPECT_NO_THROW(SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq"));

    r.limpa();
    r.responde(caixa::No);
    j->CmdImprimir->click();
    // Detailed printing shows the kind and name of the budget line, which the short listing does
    // not need.
    EXPECT_TRUE(j->impresso().contains("(M) HIDROMETRO")) << j->impresso().toStdString();
}

// The boxes as a clerk picks them reach the print: the situation, street,
// municipality and district boxes' first entry as well as a later one, the
// first type of the list with the first nature and a later one; the heading
// names them and only those requests are printed.
TEST_F(Listagem, TheBoxesAsPickedReachThePrintAndItsHeading)
{
    struct Caso {
        const char *nome;
        std::function<void(FrmImpRequerimentos *)> escolhe;
        const char *cabec;
        // The numbers that must be on the page. The loop also requires the remaining requests to
        // be absent.
        QStringList impressos;
    };
    const auto tipoENatureza = [](int natureza) {
        return [natureza](FrmImpRequerimentos *j) {
            j->LstTipo_Requerimento->item(0)->setSelected(true);
            // The click handler has to run before the nature is chosen, because it enables the
            // nature box and also clears its current entry.
            j->LstTipo_Requerimento_Click();
            j->cmbNatureza->setCurrentIndex(natureza);
        };
    };
    // Each request as printed, with its number padded to six digits and its month written before
    // the year.
    const QStringList todos{"000001.032024", "000002.042024", "000003.052024", "000004.062024"};
    const Caso casos[] = {
        {"first situation", [](FrmImpRequerimentos *j) { j->CmbSituacao->setCurrentIndex(0); }, "Situação: Apenas Requerido",
         {"000004.062024"}},
        {"later situation", [](FrmImpRequerimentos *j) { j->CmbSituacao->setCurrentIndex(2); },
         "Situação: Com ordem de serviço em execução", {"000002.042024"}},
        {"first type, first nature", tipoENatureza(0), "Requerimento: PED LIG: LIGACAO AGUA - Natureza: Água",
         {"000001.032024"}},
        {"first type, later nature", tipoENatureza(1), "Requerimento: PED LIG: LIGACAO AGUA - Natureza: Esgoto",
         {"000004.062024"}},
        // The street is the applicant's, the municipality the service address's.
        {"first street", [](FrmImpRequerimentos *j) { j->CmbLogradouro->setCurrentIndex(0); },
         "Logradouro: RUA RUA A - CENTRO", {"000001.032024"}},
        {"later street", [](FrmImpRequerimentos *j) { j->CmbLogradouro->setCurrentIndex(1); },
         "Logradouro: AV RUA B - PRAIA", {"000002.042024", "000004.062024"}},
        {"first municipality", [](FrmImpRequerimentos *j) { j->cmbMunicipio->setCurrentIndex(0); },
         "Município (end. serviço): GUARUJA - SP", {"000001.032024"}},
        {"later municipality", [](FrmImpRequerimentos *j) { j->cmbMunicipio->setCurrentIndex(1); },
         "Município (end. serviço): SANTOS - SP", {"000002.042024"}},
        // The district names no heading; a request whose street is unknown stays in.
        {"first district", [](FrmImpRequerimentos *j) { j->CmbBairro->setCurrentIndex(0); }, "",
         {"000001.032024", "000003.052024"}},
        {"later district", [](FrmImpRequerimentos *j) { j->CmbBairro->setCurrentIndex(1); }, "",
         {"000002.042024", "000003.052024", "000004.062024"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new window for each case, so that nothing picked in the previous one stays selected.
        auto *j = abre();
        // These checks fix what index 0 stands for in each box. The municipalities come by name,
        // so GUARUJA, code 2, stands before SANTOS, code 1, and mistaking an index for a code
        // would print the wrong requests.
        ASSERT_TRUE(j->LstTipo_Requerimento->item(0)->text().startsWith("PED LIG: LIGACAO AGUA"));
        ASSERT_TRUE(j->CmbLogradouro->itemText(0).startsWith("RUA A ")) << j->CmbLogradouro->itemText(0).toStdString();
        ASSERT_TRUE(j->cmbMunicipio->itemText(0).startsWith("GUARUJA")) << j->cmbMunicipio->itemText(0).toStdString();
        ASSERT_TRUE(j->CmbBairro->itemText(0).startsWith("CENTRO")) << j->CmbBairro->itemText(0).toStdString();
        c.escolhe(j);
        caixa::Roteiro r;
        r.responde(caixa::No);
        j->CmdImprimir->click();
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Término da impressão.")) << r.textos().join("|").toStdString();
        const QString texto = j->impresso();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.cabec))) << c.cabec << "\n" << texto.toStdString();
        // Compares presence with expectation in both directions, so a request too many fails just
        // like one that is missing.
        for (const QString &n : todos)
            EXPECT_EQ(texto.contains(n), c.impressos.contains(n)) << n.toStdString();
    }
}

TEST_F(Listagem, ALockHeldByAnotherConnectionRefusesThePrint)
{
    // A row left by someone else's print, used to find out whether the refused print touches the
    // work table.
    insere(req(), "TemporarioReq", {{"Indice", "X"}, {"Campo01", "DE OUTRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // The variable holds the lock until the test ends. Letting it go earlier would allow the print
    // below to succeed.
    auto trava = SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq");
    caixa::Roteiro r;
    auto *j = abre();
    // No goes on to print, and Cancel then answers the box about the blocked record, so the window
    // does not try again.
    r.responde(caixa::No).responde(caixa::Cancel);
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("\n").toStdString();
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    // A print that never got the lock leaves no audit, and the other user's row is still there:
    // the lock is needed before the work table is emptied.
    EXPECT_EQ(auditorias7(), 0);
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TemporarioReq").toString(), "DE OUTRA");
}

TEST_F(Listagem, TheRequestWindowsButtonOpensTheListing)
{
    caixa::Roteiro r;
    financeiro::Registra();
    // The action is run by name, as a button would do, and the window is then found under the same
    // name in small letters.
    ASSERT_TRUE(executaAcao("FrmImpRequerimentos"));
    QWidget *w = janelaAberta("janela:frmimprequerimentos");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "FrmImpRequerimentos");
    w->close();
    // Carries out the deletion that closing has scheduled, so the window is gone before the
    // fixture takes down its databases.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace rq::listagem
