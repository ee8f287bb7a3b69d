/*
 * Seeds requests and inspection orders, marks rows of the panel's grid, clicks cmdLiberarVistoria
 * with a scripted answer and compares the message texts, the orders, the counter and the audit
 * rows left behind. Data are inserted before clica() runs, because that helper loads the grid from
 * them and then marks by request number. Two tests also go below the window: one calls
 * AssuntoVistoria on plain strings, the other calls LiberaRequerimento and NovaVistoria with a
 * context that has no closed month.
 */
#include "common/faltas.h"
#include "common/caixa.h"
#include "orders/painel_janela_teste.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"
#include "orders/panel/vistoria_painel.h"

#include <QPushButton>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

const QString kPerguntaVistoria = u8("Deseja gerar uma nova vistoria da(s) O.S(s) selecionada(s)?");
const QString kSucessoVistoria = "Processo realizado com sucesso!";
// Ends in a line break because the refused requests are appended to it, one to a line.
const QString kRecusaVistoria = u8("Não foi possivel gerar uma nova vistoria do(s) seguinte(s) requerimento(s) pois "
                                   "já tem vistoria em aberto:\r\n");

class VistoriaPainel : public LiberacaoJanelaPainel {
protected:
    void SetUp() override
    {
        LiberacaoJanelaPainel::SetUp();
        // An UPDATE changes only rows that exist, so it follows the base SetUp.
        req().exec("UPDATE Tipo_requerimento SET emite_vistoria = '02' WHERE cod_requerimento = ?", {kTipoPainel});
    }
    // A request whose first inspection ended in `situacao` ('4': closed
    // not executed; '0': still open).
    void vistoriaFeita(qint32 num, qint32 numOS, const QString &situacao, const QDateTime &agenda = antes(1))
    {
        // The default schedule lies in the past; one set ahead would make the click issue nothing.
        pedido(num, {{"situacao", 97}, {"data_agendamentoOS", agenda}});
        os(num, numOS, situacao, "VISTORIA 01/02: CONSERTO DE RAMAL");
    }
    QStringList naturezas(qint32 num)
    {
        QStringList l;
        for (const db::Row &o : req().query(
                 "SELECT num_os, natureza FROM OS WHERE num_requerimento = ? ORDER BY ano_os, num_os", {num}))
            l << o.text("num_os") + " " + o.text("natureza");
        return l;
    }
    QStringList clica(std::initializer_list<qint32> marcados, int resposta = caixa::Yes)
    {
        abreCarregado();
        marca(marcados);
        caixa::Roteiro roteiro;
        // The answer is queued before the click, since click() runs the handler, boxes included,
        // before it returns.
        roteiro.responde(resposta);
        f->cmdLiberarVistoria->click();
        return roteiro.textos();
    }
};

} // namespace

TEST(AssuntoVistoriaPainel, SubjectIsTheNatureAfterItsNumbering)
{
    EXPECT_EQ(AssuntoVistoria("VISTORIA 01/02: CONSERTO DE RAMAL "), "CONSERTO DE RAMAL");
    // The blanks after the colon go too, whatever their number.
    EXPECT_EQ(AssuntoVistoria("VISTORIA 10/12:  LIGACAO"), "LIGACAO");
}

TEST_F(VistoriaPainel, ANotExecutedInspectionGetsTheNextNumberAuditedAndIsReloaded)
{
    vistoriaFeita(1, 90, "4");
    pedido(9);
    os(9, 151, "0", "CONSERTO DE RAMAL"); // the year's highest: drawn past it
    EXPECT_EQ(clica({1}), (QStringList{kPerguntaVistoria, kSucessoVistoria}));
    // The subject is kept and the count moves from 01/02 to 02/02. Order 151 is taken, so the new
    // one gets 153, which is also where the counter stops.
    EXPECT_EQ(naturezas(1), (QStringList{"90 VISTORIA 01/02: CONSERTO DE RAMAL", "153 VISTORIA 02/02: CONSERTO DE RAMAL"}));
    EXPECT_EQ(contador(), 153);
    EXPECT_EQ(situacaoDe(1), 95);
    const db::Rows a = contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = '515'");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].text("Auditoria"), "GEROU UMA NOVA VISTORIA PELA TELA DE MONITORAMENTO. NUM_REQUERIMENTO = 000001 "
                                      "DATA_REF_REQUERIMENTO = 202403  ");
    EXPECT_NE(linhaDe(1), -1);
    bool mostrada = false;
    // Column 5 shows the order as six digits, a point, the year and a dash; the comparison stops
    // before what follows the dash.
    for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
        mostrada = mostrada || f->modeloGrade->celula(r, 5).startsWith("000153.2024-");
    EXPECT_TRUE(mostrada) << "the grid is reloaded";
}

TEST_F(VistoriaPainel, OpenSubjectIsRefusedAndAMixListsOnlyTheRefusedRequest)
{
    vistoriaFeita(1, 90, "4");
    vistoriaFeita(2, 91, "0");
    const QStringList textos = clica({2, 1});
    ASSERT_EQ(textos.size(), 3);
    // The refusal names request 2 by the text of its own grid cell, column 11.
    EXPECT_EQ(textos[1], kRecusaVistoria + f->modeloGrade->celula(linhaDe(2), 11) + "\r\n");
    EXPECT_EQ(textos[2], kSucessoVistoria);
    EXPECT_EQ(naturezas(2).size(), 1);
    EXPECT_EQ(naturezas(1).size(), 2);
    EXPECT_EQ(auditorias("515"), 1);
}

TEST_F(VistoriaPainel, RefusalsBeforeAnythingIsDone)
{
    const QStringList esperado[] = {
        {"Nenhum registro selecionado"},
        {kPerguntaVistoria},
        {kPerguntaVistoria, u8("Deve(m) estar selecionada(s) apenas vistoria(s)!")},
    };
    vistoriaFeita(1, 90, "4");
    vistoriaFeita(2, 91, "0");
    requerimento(3, 3, antes(2));
    // A nature without the VISTORIA numbering: marked together with request 1, it refuses the
    // whole click, although request 1 could pass alone.
    os(3, 80, "0", "CONSERTO DE RAMAL");
    // From here the name antes means this snapshot and hides the helper antes() called above. One
    // snapshot serves the three clicks, as none may change the data.
    const QString antes = retrato();
    EXPECT_EQ(clica({}), esperado[0]);
    EXPECT_EQ(clica({1}, caixa::No), esperado[1]);
    EXPECT_EQ(clica({1, 3}), esperado[2]);
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(auditorias("515"), 0);
}

TEST_F(VistoriaPainel, AScheduleAheadIssuesNothingAndSaysNothing)
{
    vistoriaFeita(1, 90, "4", agoraPainel().addDays(1));
    const QString antes = retrato();
    EXPECT_EQ(clica({1}), QStringList{kPerguntaVistoria});
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(auditorias("515"), 0);
}

TEST_F(VistoriaPainel, ASubjectWithWildCardsIsMatchedLiterally)
{
    req().exec("UPDATE Tipo_requerimento SET Descricao = 'RAMAL_A' WHERE cod_requerimento = ?", {kTipoPainel});
    pedido(1, {{"situacao", 97}});
    os(1, 90, "4", "VISTORIA 01/02: RAMAL_A");
    // In a LIKE pattern "_" stands for one character of any kind, so RAMAL_A would also match this
    // open order and refuse the new inspection.
    os(1, 91, "0", "VISTORIA 01/02: RAMALXA"); // another subject, still open
    abreCarregado();
    marcaOS(1, 90);
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->cmdLiberarVistoria->click();
    // value(1) gives an empty string when there was no second box, so the check fails without an
    // index out of range.
    EXPECT_EQ(roteiro.textos().value(1), kSucessoVistoria);
    EXPECT_EQ(auditorias("515"), 1);
}

// Without a closed month neither the liberation nor a new inspection numbers
// an order (it would be of year 0): the clerk is told and the counter stays.
TEST_F(VistoriaPainel, NoOrderIsNumberedWithoutAClosedMonth)
{
    const QString semMes = rq::ComOndeFechamento(u8("Data do último fechamento não cadastrado. Verifique...!"));
    pedido(1);
    vistoriaFeita(2, 90, "4");
    abreCarregado();
    // Cleared after the load, so that the rows are already in the grid.
    f->cfg.vDataRefAtual.clear();
    caixa::Roteiro roteiro;
    linhaDe(1);
    f->Libera_NumeraOS();
    EXPECT_EQ(roteiro.textos(), QStringList{semMes});
    EXPECT_TRUE(f->vFalhaProcesso);

    // Drops the first message, so the next list holds just the boxes of the click.
    roteiro.limpa();
    roteiro.responde(caixa::Yes);
    marca({2});
    f->cmdLiberarVistoria->click();
    EXPECT_EQ(roteiro.textos(), (QStringList{kPerguntaVistoria, semMes}));
    EXPECT_TRUE(ordensDe(1).isEmpty());
    EXPECT_EQ(ordensDe(2), QList<int>{90});
    EXPECT_EQ(contador(), 150);
    EXPECT_EQ(situacaoDe(1), 0);

    // A context left at its defaults has no closed month either, and both functions must stop on
    // it by themselves.
    ContextoLiberacao ctx;
    EXPECT_EQ(LiberaRequerimento(req(), ctx, 1, kRefPainel, agoraPainel()), FimLiberacao::SemFechamento);
    EXPECT_EQ(NovaVistoria(req(), ctx, 2, kRefPainel, "CONSERTO DE RAMAL", agoraPainel(), {}),
              FimVistoria::SemFechamento);
    EXPECT_EQ(contador(), 150);
}
