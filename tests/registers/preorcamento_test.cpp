/*
 * Checks pre-budgets, the stored lists of services, materials and fees kept per request type and
 * connection type, from the in-memory line list up to the window, its printing and its saves.
 * PreOrcamento builds lines and totals, gravaPreOrcamento writes the difference between the lines
 * loaded and the lines now held, and lePreOrcamento reads them back. The fixture seeds a small
 * price list whose codes and prices the expected figures rest on. Window tests pick a type first,
 * since adding is disabled until then, and deliver values through entregaValores as the pop-up
 * would. Concurrency tests use a second connection to hold locks or change rows in the middle of
 * the work.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"
#include "platform/db/retrato.h"
#include "registers/cadservico.h"
#include "registers/frmcadpre_orcamento.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/preorcamento.h"
#include "registers/registra.h"
#include "requests/common/precos.h"
#include "requests/common/valores.h"
#include "harness/intercalacao.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;
using db::Dinheiro;

namespace {
const QString kIncl = QString::fromUtf8("Inclusão");
const QString kExcl = QString::fromUtf8("Exclusão");
// Quantities use Dinheiro as well as prices: "2" is two units, and an hour quantity of 1:30 is
// stored as 1.30.
Dinheiro dinPre(const char *t) { return Dinheiro::deTexto(QString::fromLatin1(t)); }
} // namespace

// Each test starts from the same five price-list items, two request types and one connection type.
class PreOrc : public CadastroTeste {
protected:
    QString reqTexto(const QString &sql) { return req().scalar(sql, {}, QString()).toString(); }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so it is put back here or later tests
        // would format numbers the Brazilian way.
        QLocale::setDefault(QLocale::system());
        CadastroTeste::TearDown();
    }
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // Expected screen texts such as "906.598,81" need the Brazilian separators whatever
        // machine runs the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Items default to no hour conversion and no percentages, so a call spells out these
        // columns just where an item departs from that.
        auto s = [&](int cod, const char *tipo, const char *nome, const char *valor, const char *hora = "N",
                     const char *pa = "0", const char *pe = "0") {
            req().exec("INSERT INTO Servico (cod_servico, tipo, nome_servico, vl_fixo, converte_hora, perc_agua, "
                       "perc_esgo, Situacao) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')",
                       {cod, tipo, nome, valor, hora, pa, pe});
        };
        s(1, "S", "LIGACAO", "200");
        // Converted to hours: the price of 60 is per hour and minutes count as sixtieths, so 1:30
        // costs 90.
        s(2, "S", "MAO DE OBRA", "60", "S");
        s(3, "M", "TUBO", "-12.5");
        // The fee has no price of its own. Its 10 percent is taken from the service lines, so a
        // service of 200 gives a fee of 20.
        s(9999, "T", "TAXA ADM", "0", "N", "10");
        s(5, "M", "CAVALETE", "99999.99");
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo, situacao) VALUES "
                   "(1, 'LIGACAO DE AGUA', 1, 'A'), (2, 'CONSERTO', 2, 'A')");
        req().exec("INSERT INTO Tipo_ligacao (cod_tipo_ligacao, descricao, Situacao) VALUES (4, 'NORMAL', 'A')");
    }
    FrmCadPre_orcamento *abrePre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnupreorcamento"));
        auto *j = area->findChild<FrmCadPre_orcamento *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // The focus handlers are called by hand because setEditText does not move the focus. Leave lig
    // empty for a type that loads without a connection type, such as CONSERTO.
    static void tipoPre(FrmCadPre_orcamento *j, const QString &req, const QString &lig = {})
    {
        j->CmbTipoRequerimento_GotFocus();
        j->CmbTipoRequerimento->setEditText(req);
        j->CmbTipoRequerimento_LostFocus();
        if (!lig.isEmpty()) {
            j->cmbTipoLigacao->setEditText(lig);
            j->cmbTipoLigacao_LostFocus();
        }
    }
    // Condenses the stored lines into one comparable string: code 3 with quantity 2 becomes
    // "3x2.00", joined by commas. It reads the database and not the window, so it shows what a
    // save really wrote.
    QString guardado(int req, int lig)
    {
        QStringList out;
        // The parameter req hides the fixture's method of the same name, hence this->req().
        for (const auto &[c, q] : lePreOrcamento(this->req(), req, lig))
            out << QString::number(c) + "x" + q.texto(2);
        return out.join(",");
    }
};

// The fee is recalculated on each change: 200 gives 20 and a total of 220, and removing the
// service brings the fee to 0 while its line stays. The negative material goes from 2 x -12.5 =
// -25 to 4 x -12.5 = -50, replacing the first amount rather than adding to it.
TEST_F(PreOrc, AFeeFollowsItsServicesAndRemovedLinesLeaveTheTotalWhateverTheirSign)
{
    PreOrcamento p;
    EXPECT_TRUE(p.Atualiza_Orcamento(req(), kIncl, 1, dinPre("1")));
    EXPECT_TRUE(p.Atualiza_Orcamento(req(), kIncl, 9999, dinPre("1")));
    EXPECT_EQ(p.totais().total().texto(), "220.00");
    EXPECT_EQ(p.linhas().back().valor.texto(), "20.00");
    EXPECT_TRUE(p.Atualiza_Orcamento(req(), kExcl, 1, dinPre("1")));
    EXPECT_EQ(p.linhas().back().valor.texto(), "0.00");
    EXPECT_EQ(p.totais().total().texto(), "0.00");
    // A negative material replaced, then removed.
    p.Atualiza_Orcamento(req(), kIncl, 3, dinPre("2"));
    p.Atualiza_Orcamento(req(), kIncl, 3, dinPre("4"));
    EXPECT_EQ(p.linhas().size(), 2);
    EXPECT_EQ(p.totais().total().texto(), "-50.00");
    // The removal passes an empty quantity, so the amount taken off the total has to come from the
    // line held, -50, and not from the argument.
    p.Atualiza_Orcamento(req(), kExcl, 3, {});
    EXPECT_EQ(p.totais().total().texto(), "0.00");
    // Code 77 is not in the price list: the call returns false and the list keeps its single fee
    // line.
    EXPECT_FALSE(p.Atualiza_Orcamento(req(), kIncl, 77, dinPre("1")));
    EXPECT_EQ(p.linhas().size(), 1);
}

// Two workstations save the pre-budget of one type at once, each from the
// lines both loaded: the second waits for the first, then adds its own line
// to the first's (no key error, neither clerk's line lost).
TEST_F(PreOrc, TwoSavesOfOnePreBudgetAtOnceKeepEachClerksLines)
{
    // antes is the state both clerks loaded. Each save receives it as the loaded list, so the
    // first one's difference is just item 3 and the second one's just item 5.
    PreOrcamento antes, a, b;
    antes.Atualiza_Orcamento(req(), kIncl, 1, dinPre("1"));
    a = antes;
    b = antes;
    a.Atualiza_Orcamento(req(), kIncl, 3, dinPre("2"));
    b.Atualiza_Orcamento(req(), kIncl, 5, dinPre("5"));
    // Nothing is stored yet, so the loaded list is empty and the line of antes counts as new.
    gravaPreOrcamento(req(), 1, 4, {}, antes.linhas(), "ANTES", "t");
    SegundaEstacao outra(params);
    // The pattern picks the statement at which the first save is interrupted; its optional prefix
    // also accepts a table name qualified by a schema.
    const Intercalado r = intercala(
        outra, "INSERT INTO (\\w+\\.)?Pre_Orcamento",
        [&] { gravaPreOrcamento(req(), 1, 4, antes.linhas(), a.linhas(), "A", "t"); },
        [&] { gravaPreOrcamento(req(), 1, 4, antes.linhas(), b.linhas(), "B", "t"); });
    // These two flags prove that the saves really overlapped. Two saves run one after the other
    // could leave the same rows and hide a locking error.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(guardado(1, 4), "1x1.00,3x2.00,5x5.00");
}

// The connection type or an item of a pre-budget deleted on another
// workstation while the pre-budget is saved: the delete waits for the save
// and then finds it in use (PostgreSQL deleted it under the new lines).
TEST_F(PreOrc, AConnectionTypeOrItemDeletedWhileAPreBudgetIsSavedIsInUse)
{
    // tabela and onde serve twice: they name the row the other workstation reserves and,
    // afterwards, the row that must still exist. recusada runs the delete and tells whether it was
    // refused as in use.
    struct Caso {
        const char *tabela, *onde; // held by the other workstation's register window
        std::function<bool(db::Reserva &)> recusada;
    };
    // The two deletes report a refusal differently: exclui returns 1, while excluiServico returns
    // the name of the table that uses the item.
    const Caso casos[] = {
        {"Tipo_ligacao", "cod_tipo_ligacao = 4",
         [](db::Reserva &r) { return exclui(r, FrmCadTipoLigacao::definicaoTipoLigacao(), {"t", "t"}) == 1; }},
        {"Servico", "cod_servico = 3", [](db::Reserva &r) { return excluiServico(r, false, "t") == "Pre_Orcamento"; }},
    };
    PreOrcamento a;
    a.Atualiza_Orcamento(req(), kIncl, 3, dinPre("2"));
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.tabela);
        // Each case saves the line anew.
        req().exec("DELETE FROM Pre_Orcamento");
        SegundaEstacao outra(params);
        // Declared after outra, whose connection it uses, so it is destroyed before that
        // connection.
        db::Reserva janelaB(outra.req());
        ASSERT_TRUE(janelaB.segura(k.tabela, k.onde));
        // Starts false, so a delete that fails before giving its answer cannot pass for a refusal.
        bool recusada = false;
        const Intercalado r = intercala(
            outra, "INSERT INTO (\\w+\\.)?Pre_Orcamento", [&] { gravaPreOrcamento(req(), 1, 4, {}, a.linhas(), "A", "t"); },
            [&] { recusada = k.recusada(janelaB); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_TRUE(recusada);
        EXPECT_EQ(req().scalar(QString("SELECT COUNT(*) FROM ") + k.tabela + " WHERE " + k.onde).toInt(), 1);
        EXPECT_EQ(guardado(1, 4), "3x2.00");
    }
}

// The service is added first but the material comes out first, so the lines do not keep the order
// of entry. A plain quantity shows two decimals and an hour quantity shows hh:mm; amounts are 2 x
// -12.5 = -25 and 60 + 30 = 90, and codes are padded to four digits.
TEST_F(PreOrc, LinesAreShownInTheFixedLayout)
{
    PreOrcamento p;
    p.Atualiza_Orcamento(req(), kIncl, 2, requests::quantidadeHoras(1, 30));
    p.Atualiza_Orcamento(req(), kIncl, 3, dinPre("2"));
    ASSERT_EQ(p.linhas().size(), 2);
    EXPECT_EQ(PreOrcamento::texto(p.linhas()[0]),
              "M - TUBO                               2,00    -25,00          0003");
    EXPECT_EQ(PreOrcamento::texto(p.linhas()[1]),
              "S - MAO DE OBRA                       01:30     90,00          0002");
}

TEST_F(PreOrc, PreBudgetsAreBuiltThroughThePopUpSavedReloadedAndPrinted)
{
    // Created before the window opens, so that message boxes are answered and recorded by the
    // script instead of waiting for a click.
    caixa::Roteiro r;
    auto *j = abrePre();
    EXPECT_FALSE(j->CmdAdicionar->isEnabled());
    tipoPre(j, "LIGACAO DE AGUA");
    EXPECT_TRUE(j->cmbTipoLigacao->isEnabled());
    j->cmbTipoLigacao->setEditText("NORMAL");
    j->cmbTipoLigacao_LostFocus();
    // The type alone was not enough here: for LIGACAO DE AGUA the lines can be edited once the
    // connection type is chosen too.
    ASSERT_TRUE(j->CmdAdicionar->isEnabled());
    // What the values pop-up hands over (vTipo 1).
    EXPECT_TRUE(requests::entregaValores(1, kIncl, 2, requests::quantidadeHoras(99, 59)));
    requests::entregaValores(1, kIncl, 9999, dinPre("1"));
    requests::entregaValores(1, kIncl, 5, dinPre("3"));
    // A second delivery of the same item replaces its quantity, 3 by 9, which is why the list
    // holds three lines and not four.
    requests::entregaValores(1, kIncl, 5, dinPre("9"));
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 3);
    // 60 x 99 h + 1 x 59 min, 9 x 99.999,99, and 10 % of the services.
    EXPECT_EQ(j->PnlValorTotal->text(), "906.598,81");
    j->CmdAtualizar->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Atualização realizada com sucesso."));
    EXPECT_EQ(guardado(1, 4), "2x99.59,5x9.00,9999x1.00");
    // One audit entry stands for the whole save, though it wrote three lines.
    EXPECT_EQ(auditoria(283).size(), 1);

    // A miscellaneous type loads at once with connection type 0.
    tipoPre(j, "CONSERTO");
    EXPECT_FALSE(j->cmbTipoLigacao->isEnabled());
    EXPECT_TRUE(j->CmdAdicionar->isEnabled());
    requests::entregaValores(1, kIncl, 1, dinPre("1"));
    j->CmdAtualizar->click();
    EXPECT_EQ(guardado(2, 0), "1x1.00");

    // Reloaded as stored.
    tipoPre(j, "LIGACAO DE AGUA", "NORMAL");
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 3);
    // Index 1 is the service, as the material sorts ahead of it. The stored 99.59 means 99 hours
    // 59 minutes and must come back digit for digit, not as a decimal fraction of an hour.
    EXPECT_EQ(j->orcamento().linhas()[1].qtde.texto(2), "99.59");

    r.limpa();
    r.responde(caixa::No);
    j->CmdImprimir->click();
    // The lock taken for printing must be gone once the print ends, or the next print would be
    // refused.
    EXPECT_FALSE(j->bloqueado());
    const QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("S - MAO DE OBRA | 99:59")) << t.toStdString();
    EXPECT_TRUE(t.contains("NORMAL")) << t.toStdString();
    EXPECT_EQ(auditoria(284).size(), 1);
}

TEST_F(PreOrc, APrintLockHeldElsewhereIsRefusedWithRetry)
{
    // A single stored line, so a successful print leaves exactly one row in TEMPORARIOREQ2.
    req().exec("INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES (2, 0, 1, 1)");
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    // The lock is held over a separate connection to the same databases, as another workstation
    // would hold it.
    db::Reserva segunda(*outra);
    seguraTemporarioReq2(segunda);
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    auto *j = abrePre();
    j->CmdImprimir->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_TRUE(caixa::botoes(r.ultima().estilo).contains(caixa::Retry));
    EXPECT_FALSE(j->bloqueado());
    // The refused print must not have touched the work table, which the lock holder may be using.
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM TEMPORARIOREQ2"), "0");
    segunda.libera();
    r.limpa();
    r.responde(caixa::Cancel);
    j->CmdImprimir->click();
    EXPECT_EQ(reqTexto("SELECT COUNT(*) FROM TEMPORARIOREQ2"), "1");
    EXPECT_FALSE(j->bloqueado());
    // bloqueado() gives only the window's own view; taking the same lock from the other connection
    // shows that the database released it too.
    db::Reserva terceira(*outra);
    seguraTemporarioReq2(terceira);
    EXPECT_TRUE(terceira.ativa());
}

// A pre-budget window left open while another workstation saves the same
// pre-budget: the save writes only the lines this clerk added, removed or
// changed; a line changed on both is refused, nothing written, and the
// screen shows the stored lines.
TEST_F(PreOrc, AStaleScreenWritesOnlyItsOwnLinesAndRefusesALineChangedElsewhere)
{
    // The first round succeeds because the two sides touch different lines: elsewhere item 3
    // becomes 7 and item 5 is added, while this screen adds item 2 and removes item 1. Writing the
    // whole screen list instead would put 3 back to 2 and lose 5.
    req().exec("INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES "
               "(1, 4, 1, 1), (1, 4, 3, 2)");
    caixa::Roteiro r;
    auto *j = abrePre();
    SegundaEstacao outra(params);
    auto outraGrava = [&](const char *sql) { outra.req().exec(QString::fromLatin1(sql)); };

    tipoPre(j, "LIGACAO DE AGUA", "NORMAL");
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 2);
    outraGrava("UPDATE Pre_Orcamento SET qtde = 7 WHERE cod_Requerimento = 1 AND cod_tipo_ligacao = 4 AND "
               "cod_servico_e_outros = 3");
    outraGrava("INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES "
               "(1, 4, 5, 1)");
    requests::entregaValores(1, kIncl, 2, requests::quantidadeHoras(1, 30));
    requests::entregaValores(1, kExcl, 1, dinPre("1"));
    j->CmdAtualizar->click();
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Atualização realizada com sucesso."));
    EXPECT_EQ(guardado(1, 4), "2x1.30,3x7.00,5x1.00");

    r.limpa();
    // Choosing the type again reloads the lines, so item 3 at 7.00 becomes the loaded value
    // against which the next save detects a change.
    tipoPre(j, "LIGACAO DE AGUA", "NORMAL");
    outraGrava("UPDATE Pre_Orcamento SET qtde = 8 WHERE cod_Requerimento = 1 AND cod_tipo_ligacao = 4 AND "
               "cod_servico_e_outros = 3");
    requests::entregaValores(1, kIncl, 3, dinPre("4"));
    // This removal has no conflict of its own. That item 5 is still stored afterwards shows that
    // one refused line holds back the entire save.
    requests::entregaValores(1, kExcl, 5, dinPre("1"));
    j->CmdAtualizar->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, db::Desatualizado(db::Desatualizado::Motivo::Alterado, "TUBO").texto());
    EXPECT_EQ(guardado(1, 4), "2x1.30,3x8.00,5x1.00");
    // Still the single entry of the first round: a refused save leaves no audit.
    EXPECT_EQ(auditoria(283).size(), 1);
    ASSERT_EQ(j->orcamento().linhas().size(), 3);
    EXPECT_TRUE(j->CmdAtualizar->isEnabled());
    // The screen must now show the stored 8.00 and no longer the clerk's 4. The window stays
    // usable, so the clerk can redo the change on current lines.
    for (const LinhaPreOrcamento &l : j->orcamento().linhas()) {
        if (l.codigo == 3) {
            EXPECT_EQ(l.qtde.texto(2), "8.00");
        }
    }
}
