// The write-off with two workstations: one enters or removes guides while
// the other updates the date or enters into the same batch. On PostgreSQL
// the second runs between the first's read and its write; on SQLite the
// writer lock makes it wait for the first's commit.

#include "baixa_teste.h"

#include "common/cancelamento.h"
#include "finance/writeoff/atualizacao.h"
#include "requests/common/guias_requerimento.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <memory>

using namespace rq;
using namespace rq::baixa;
using namespace rqtest;

namespace {

class BaixaEstacoes : public BaixaTeste {
protected:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        estacao2 = std::make_unique<SegundaEstacao>(params);
    }
    void TearDown() override
    {
        estacao2.reset();
        BaixaTeste::TearDown();
    }
    void linha(qint32 num, int indice, const char *sit)
    {
        insere(req(), "Faturamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRef}, {"Tipo", 5}, {"Indice", indice},
                {"cod_servico", 10}, {"valor", "40.00"}, {"situacao", sit}});
    }
    Resultado entra(const Lote &l, qint32 num, int indice, int qtde, int valor)
    {
        return InsereGuia(req(), l, ChaveGuia{5, indice, num, kRef, 7}, qtde, db::Dinheiro::deInteiro(valor));
    }
    // Texts the failure messages show.
    std::string situacao(const QString &sql, const db::Binds &b = {})
    {
        return req().scalar(sql, b).toString().trimmed().toStdString();
    }
    std::string sitGuia(qint32 num, int indice = 1)
    {
        return linhaGuia(num, indice).text("situacao").trimmed().toStdString();
    }
    std::string capaDe(const Lote &l)
    {
        return situacao("SELECT Situacao FROM capa_lote WHERE lote = ?", {l.lote});
    }
    std::string pedido(qint32 num)
    {
        return situacao("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num});
    }
    std::string faturamento(qint32 num)
    {
        return situacao("SELECT situacao FROM Faturamento WHERE num_requerimento = ?", {num});
    }
    // The state another workstation's batch must keep until its own update.
    void esperaAberto(qint32 num, const Lote &l)
    {
        EXPECT_EQ(sitGuia(num), "D");
        EXPECT_EQ(faturamento(num), "1");
        EXPECT_EQ(pedido(num), "1");
        EXPECT_EQ(capaDe(l), "0");
    }
    std::unique_ptr<SegundaEstacao> estacao2;
};

// Where the update stands when the other workstation opens a new batch of
// the same date: right after the covers were locked, before the paid
// requests are read, before the guides are marked paid.
class AtualizaComNovoLote : public BaixaEstacoes, public ::testing::WithParamInterface<const char *> {};

} // namespace

// A batch opened on the date while the update runs is neither updated
// unchecked (declared 2 guides / 80,00, entered 1 / 40,00) nor half updated
// (its guide paid while its request, billing line and cover stay open): it
// is left whole for its own check, and updated once its second guide is in.
TEST_P(AtualizaComNovoLote, TheUpdateTakesOnlyTheBatchesItLockedAndCheckedAtItsStart)
{
    const Lote l5 = lote(5), l7 = lote(7);
    requerimento(1);
    guia(1, 1, "40.00");
    linha(1, 1, "1");
    requerimento(2);
    guia(2, 1, "40.00");
    guia(2, 2, "40.00");
    linha(2, 1, "1");
    ASSERT_TRUE(entra(l5, 1, 1, 1, 40).gravou);

    Atualizacao a;
    // The grid as the clerk saw it, before the update starts.
    const GradeCapas mostrada = Preenche_Grade(req(), l5.dtPagto);
    const Intercalado r = intercala(
        *estacao2, GetParam(), [&] { a = AtualizaData(req(), l5.dtPagto, mostrada, false, false); },
        [&] { ASSERT_TRUE(entra(l7, 2, 1, 2, 80).gravou); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    // SQLite: the entry waited for the update's commit.
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_EQ(a.fim, Atualizacao::Ok);
    EXPECT_EQ(a.pagos, QStringList{"000001202403"});
    EXPECT_EQ(sitGuia(1), "B");
    EXPECT_EQ(faturamento(1), "B");
    EXPECT_EQ(pedido(1), "2");
    EXPECT_EQ(capaDe(l5), "1");
    esperaAberto(2, l7);

    const GradeCapas g = Preenche_Grade(req(), l5.dtPagto);
    ASSERT_EQ(g.linhas.size(), 2);
    EXPECT_EQ(g.linhas[1].estado.toStdString(), "Dif. na Baixa");
    EXPECT_EQ(AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false).fim, Atualizacao::Divergente);
    ASSERT_TRUE(entra(l7, 2, 2, 2, 80).gravou);
    const Atualizacao b = AtualizaData(req(), l5.dtPagto, Preenche_Grade(req(), l5.dtPagto), false, false);
    EXPECT_EQ(b.fim, Atualizacao::Ok);
    EXPECT_EQ(b.pagos, QStringList{"000002202403"});
    EXPECT_EQ(sitGuia(2), "B");
    EXPECT_EQ(sitGuia(2, 2), "B");
    EXPECT_EQ(faturamento(2), "B");
    EXPECT_EQ(pedido(2), "2");
    EXPECT_EQ(capaDe(l7), "1");
}

INSTANTIATE_TEST_SUITE_P(Momentos, AtualizaComNovoLote,
                         ::testing::Values("GROUP BY", "SELECT r\\.num_requerimento, r\\.data_ref_requerimento, r\\.dv",
                                           "SET situacao = 'B'"));

// A guide entered while the batch's last guide is removed: on PostgreSQL
// the entry first finds the cover the removal is deleting; it must not then
// write its guide into a batch with no cover. Either order leaves the guide
// written off under a cover that opens again as today's batch.
TEST_F(BaixaEstacoes, AGuideEnteredWhileTheBatchsLastGuideIsRemovedKeepsItsCover)
{
    const Lote l = lote(4);
    requerimento(1);
    guia(1, 1, "40.00");
    requerimento(2);
    guia(2, 1, "40.00");
    ASSERT_TRUE(entra(l, 1, 1, 1, 40).gravou);

    Resultado ra, rb;
    const Intercalado r = intercala(
        *estacao2, "SELECT Qtde_guia, Valor_lote, Situacao FROM", [&] { ra = entra(l, 2, 1, 1, 40); },
        [&] { rb = ExcluiGuia(req(), l, ChaveGuia{5, 1, 1, kRef, 7}, [](const QString &) { return true; }); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(ra.gravou) << ra.mensagem.toStdString();
    EXPECT_TRUE(rb.gravou);
    EXPECT_EQ(sitGuia(1), "0");
    EXPECT_EQ(sitGuia(2), "D");
    EXPECT_EQ(capas(), 1);
    EXPECT_EQ(capaDe(l), "0");
    // PostgreSQL: the removal took the cover, the entry made it again.
    EXPECT_EQ(rb.capaExcluida, usaPostgres());
    EXPECT_EQ(ra.capaCriada, usaPostgres());
    const LoteAberto aberto = AbreLote(req(), l);
    EXPECT_FALSE(aberto.reutilizado);
    EXPECT_EQ(aberto.qtdeLancada, 1);
    EXPECT_EQ(AtualizaData(req(), l.dtPagto, Preenche_Grade(req(), l.dtPagto), false, false).fim, Atualizacao::Ok);
    EXPECT_EQ(sitGuia(2), "B");
}

// A slip entered into a batch while another workstation cancels its
// request: the entry waits for the cancellation's hold on the slip and then
// finds it zeroed, and is refused with nothing written (it was written off
// at no value, one guide more in the batch than the bank's money pays for).
// A slip without bill lines too: only the hold on the slip keeps the entry
// out.
TEST_F(BaixaEstacoes, ASlipEnteredWhileItsRequestIsCancelledWaitsAndIsRefusedZeroed)
{
    const Lote l = lote(4);
    for (const bool comLinha : {true, false}) {
        SCOPED_TRACE(comLinha);
        const qint32 num = comLinha ? 1 : 2;
        requerimento(num);
        guia(num, 1, "40.00");
        if (comLinha)
            linha(num, 1, "1");
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Yes);
        Resultado entrada;
        const Intercalado r = intercala(
            *estacao2, "UPDATE \\S*Espelho_Conta SET valor = 0", [&] { Cancela_Requerimento(num, kRef, false, "X", true); },
            [&] { entrada = entra(l, num, 1, 1, 40); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(pedido(num), "7");
        EXPECT_FALSE(entrada.gravou);
        EXPECT_EQ(entrada.mensagem,
                  u8("Esta conta está estornada ou zerada. Não será permitido o lançamento de baixa na conta."));
        EXPECT_EQ(sitGuia(num), "0");
        EXPECT_EQ(capas(), 0);
    }
}

// A slip entered while a budget change reverses its request's lines: the
// entry waits for the reversal's hold on the lines and finds them reversed
// (it was entered for payment with no line left owed on it).
TEST_F(BaixaEstacoes, ASlipEnteredWhileItsLinesAreReversedWaitsAndIsRefused)
{
    const Lote l = lote(4);
    requerimento(1);
    guia(1, 1, "40.00");
    linha(1, 1, "1");
    Resultado entrada;
    const Intercalado r = intercala(
        *estacao2, "FROM Espelho_conta WHERE .* FOR UPDATE",
        [&] {
            db::Transaction t(req());
            req().query("SELECT 1 FROM Requerimento WHERE num_requerimento = 1" + req().dialect().forUpdate());
            requests::EstornaGuiasAbertas(req(), {1, kRef, "202403", "OPERADOR"});
            t.commit();
        },
        [&] { entrada = entra(l, 1, 1, 1, 40); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_FALSE(entrada.gravou);
    EXPECT_EQ(entrada.mensagem,
              u8("Esta conta está estornada ou zerada. Não será permitido o lançamento de baixa na conta."));
    EXPECT_EQ(faturamento(1), "E");
    EXPECT_EQ(sitGuia(1), "0");
    EXPECT_EQ(capas(), 0);
}

// A slip entered into a batch while the date's update takes that batch: the
// entry waits for the update and is refused, the batch updated whole. Another
// slip waits for the update's hold on the cover (PostgreSQL, the cover read
// unheld: it went into the batch under the update, which then found it no
// longer adding up); the batch's own slip entered again waits for the
// update's hold on its lines (PostgreSQL, lines held only when written: the
// entry held them and waited for the cover, the update's write of them
// closed the circle).
TEST_F(BaixaEstacoes, ASlipEnteredIntoABatchTheUpdateTakesWaitsAndIsRefused)
{
    struct Caso {
        Lote lote;            // one a case: its own day and number
        qint32 lancado, outro; // the request whose slip is in the batch; the one entered meanwhile
        const char *recusa;
        const char *sitOutro; // the entered slip's state afterwards
    };
    const std::vector<Caso> casos{
        {lote(5, 1), 1, 2, "Este lote está atualizado. Não será permitido o lançamento de baixa na conta.", "0"},
        {lote(7, 2), 3, 3, "Esta conta já foi paga no dia ", "B"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.outro);
        for (qint32 num : k.outro == k.lancado ? std::vector<qint32>{k.lancado} : std::vector<qint32>{k.lancado, k.outro}) {
            requerimento(num);
            guia(num, 1, "40.00");
            linha(num, 1, "1");
        }
        const Resultado lancado = entra(k.lote, k.lancado, 1, 1, 40);
        ASSERT_TRUE(lancado.gravou) << lancado.mensagem.toStdString();
        Atualizacao a;
        Resultado rb;
        // The grid as the clerk saw it, before the update starts.
        const GradeCapas mostrada = Preenche_Grade(req(), k.lote.dtPagto);
        const Intercalado r = intercala(
            *estacao2, "SELECT r\\.num_requerimento, r\\.data_ref_requerimento, r\\.dv",
            [&] { a = AtualizaData(req(), k.lote.dtPagto, mostrada, false, false); },
            [&] { rb = entra(k.lote, k.outro, 1, 1, 40); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(a.fim, Atualizacao::Ok);
        EXPECT_FALSE(rb.gravou);
        EXPECT_TRUE(rb.mensagem.startsWith(u8(k.recusa))) << rb.mensagem.toStdString();
        EXPECT_EQ(sitGuia(k.lancado), "B");
        EXPECT_EQ(sitGuia(k.outro), k.sitOutro);
        EXPECT_EQ(capaDe(k.lote), "1");
    }
}
