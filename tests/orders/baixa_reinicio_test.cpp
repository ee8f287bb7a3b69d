// The closing window's reset and focus moves as values, and the names they
// give found among the window's own boxes.

#include "baixa_teste.h"
#include "common/utf8.h"
#include "orders/closing/baixa_abertura.h"
#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_navegacao.h"
#include "orders/closing/baixa_recusas.h"
#include "orders/closing/baixa_reinicio.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace rq;
using namespace rqtest;

namespace {

// The closing window's rules are checked first as plain functions and then against the window
// itself. The plain tests pass values in and compare what comes back: reset lists, the next box,
// the opening view, a cell editor or a refusal. The NomesBaixa tests open the window, because
// those functions name boxes by text and only the real widgets can show that a name exists. The
// names listed here are the boxes whose hiding depends on the route.
const QStringList kLote = {"Msksetor", "Mskquadra", "Txtsub_quadra", "Msklote", "Txtsub_lote"};

} // namespace

// The five map boxes are emptied on both routes but hidden only on the lot route, so the hidden
// list must follow the flag while the empty list must not.
TEST(ReinicioBaixa, OnlyTheLotRouteHidesTheSectorBlockAndLotBoxes)
{
    for (const bool porLote : {false, true}) {
        const baixa::Reinicio r = baixa::ReinicioDaBaixa(porLote);
        for (const QString &n : kLote) {
            EXPECT_TRUE(r.vazias.contains(n)) << n.toStdString();
            EXPECT_EQ(r.escondidas.contains(n), porLote) << n.toStdString();
        }
        // A box is left either enabled or disabled, never both.
        for (const QString &n : r.habilitadas)
            EXPECT_FALSE(r.desabilitadas.contains(n)) << n.toStdString();
        // Order matters in this list: the total is expected as its first entry.
        EXPECT_EQ(r.textos.front(), (std::pair<QString, QString>{"PnlValorTotal", "0,00"}));
    }
}

// The next box depends on three things: the box left, which boxes are hidden, and whether the
// reasons are open. An empty result means that the chain does not move the focus.
TEST(NavegacaoBaixa, EnterPassesOverAHiddenBoxAndTheMapLeadsToTheReasonsWhenTheyAreOpen)
{
    // From CmbDeferimento, Enter goes to Txtquadrante_zona while that box is shown, even with the
    // reasons open. Once it is hidden the flag decides: Cmbimpedimentos when they are open,
    // LstOS_Classif when not. Hiding MskEconomia_domiciliar likewise sends LstOS_Classif straight
    // to CmdAtualizar.
    const struct {
        const char *de;
        QStringList ocultos;
        bool impedimentos;
        const char *para;
    } casos[] = {
        {"MskData_OS_Executado", {}, false, "mskHoraInicio"},
        {"txtLacreHD", {}, false, "Mskreservatorio"},
        {"txtLacreHD", {"Mskreservatorio"}, false, "TxtDuracao"},
        {"LstOS_Classif", {}, false, "MskEconomia_domiciliar"},
        {"LstOS_Classif", {"MskEconomia_domiciliar"}, false, "CmdAtualizar"},
        {"CmbDeferimento", {}, true, "Txtquadrante_zona"},
        {"CmbDeferimento", {"Txtquadrante_zona"}, true, "Cmbimpedimentos"},
        {"CmbDeferimento", {"Txtquadrante_zona"}, false, "LstOS_Classif"},
        {"MskSequencia", {}, true, "Cmbimpedimentos"},
        {"MskSequencia", {}, false, "LstOS_Classif"},
        {"MskTipo_Outros", {}, false, "CmdAtualizar"},
        {"TxtNum_hidrometro", {}, false, ""}, // its own key handler moves on
        {"CmdAtualizar", {}, false, ""},
    };
    for (const auto &c : casos) {
        // Hidden boxes are given as a predicate, so the chain can be tested from a list of names
        // without any widget.
        const auto oculto = [&](const QString &n) { return c.ocultos.contains(n); };
        EXPECT_EQ(baixa::ProximoDoEnter(c.de, oculto, c.impedimentos), c.para)
            << c.de << " " << c.ocultos.join(",").toStdString();
    }
    // A tab gives a list of names, not a single box; the tabs in the loop below give none.
    EXPECT_EQ(baixa::FocoDaAba(6), (QStringList{"MskEconomia_dom2", "Cmb_AltTipo_Cobranca", "CmbServico"}));
    for (const int aba : {0, 1, 10, 11, 12, 13})
        EXPECT_TRUE(baixa::FocoDaAba(aba).isEmpty()) << aba;
}

TEST(AberturaBaixa, TheRouteKindAndTheWindowsSettingsDecideTheMapTipsAndTheHiddenChoicesAndTheModeLeft)
{
    // Route "2" alone turns on the lot map and its three tips. An empty route gives the same view
    // as "1", and the other flags pass through without touching the tips.
    const struct {
        const char *rota;
        bool remoto, convenios, cab, conversao;
        const char *zona, *roteiro, *sequencia, *sufixo;
    } casos[] = {
        {"1", false, false, false, false, "Zona", "Roteiro", "", ""},
        {"2", true, false, true, true, "Quadrante", "Sub-Quadrante", "Unidade", " (CAB)"},
        {"", false, true, false, true, "Zona", "Roteiro", "", ""},
    };
    for (const auto &c : casos) {
        baixa::Abertura a;
        a.existeNumOSConversao = c.conversao;
        const baixa::VistaAbertura v = baixa::VistaDaAbertura(a, {c.rota, c.remoto, c.convenios, c.cab});
        EXPECT_EQ(v.mapaPorLote, QString(c.rota) == "2") << c.rota;
        EXPECT_EQ(v.dicaZona, c.zona);
        EXPECT_EQ(v.dicaRota, c.roteiro);
        EXPECT_EQ(v.dicaSequencia, c.sequencia);
        EXPECT_EQ(v.sufixoTitulo, c.sufixo);
        EXPECT_EQ(v.reqRemoto, c.remoto);
        EXPECT_EQ(v.convenios, c.convenios);
        EXPECT_EQ(v.osAntiga, c.conversao);
    }
    // The options ticked, as the closing reads them: the first in their order.
    using M = std::optional<baixa::ModoBusca>;
    // With several options ticked the order number wins over the request, and the request over the
    // old number. With none ticked there is no mode at all, not a default one.
    EXPECT_EQ(baixa::ModoDasOpcoes(true, true, true), M(baixa::ModoBusca::PorOS));
    EXPECT_EQ(baixa::ModoDasOpcoes(false, true, true), M(baixa::ModoBusca::PorReq));
    EXPECT_EQ(baixa::ModoDasOpcoes(false, false, true), M(baixa::ModoBusca::PorOSAntiga));
    EXPECT_EQ(baixa::ModoDasOpcoes(false, false, false), std::nullopt);
}

// The editor comes from the field's kind, but only if the field was found: "Texto" gives a line
// editor when found and Nenhum when not.
TEST(CampoAdicionalBaixa, EachKindOpensItsEditorAndAFieldNotFoundNone)
{
    using E = EditorCelulas;
    const struct {
        const char *tipo;
        bool achou;
        E::Tipo editor;
        bool comLargura;
    } casos[] = {
        {"Texto", true, E::Linha, true},       {"Data/Hora", true, E::Linha, true}, {"Número", true, E::Numero, true},
        {"Memorando", true, E::Memo, false},   {"Sim/Não", true, E::SimNao, false}, {"Caixa Opção", true, E::Opcao, false},
        {"Imagem", true, E::Outro, false},     {"Texto", false, E::Nenhum, false},
    };
    for (const auto &c : casos) {
        baixa::LayoutAdicional l;
        l.achou = c.achou;
        l.tipo = u8(c.tipo);
        l.campo = "inscricao";
        l.tamanho = 12;
        // The blank after the first semicolon is deliberate: the choices must come out trimmed, as
        // A, B and C.
        l.itens = "A; B;C";
        const E::Campo f = baixa::CampoAdicional(l);
        EXPECT_EQ(f.tipo, c.editor) << c.tipo;
        EXPECT_EQ(f.largura > 0, c.comLargura) << c.tipo;
        // The same choices are set on the layout for all kinds, so this also proves that only the
        // option kind passes them on.
        EXPECT_EQ(f.itens, c.editor == E::Opcao ? QStringList({"A", "B", "C"}) : QStringList()) << c.tipo;
        // A yes/no field starts unticked; the other kinds tried here start with the empty mark.
        EXPECT_EQ(baixa::AdicionalEmBranco(l.tipo), c.editor == E::SimNao ? baixa::kAdicDesmarcado : baixa::kAdicVazio);
    }
}

TEST(RecusasBaixa, AMeasureIsANumberOrNoneAndOnlyProsseguirGoesOn)
{
    // An empty QString means no measure was typed and is accepted, while nullopt means the text is
    // not a number. Accepted figures come back with two decimals, rounded: 0,005 becomes 0,01.
    const struct {
        const char *texto;
        std::optional<QString> medida;
    } medidas[] = {{"", QString()}, {"  ", QString()}, {"12", "12,00"}, {"1.234,5", "1.234,50"}, {"0,005", "0,01"},
                   {"12a", std::nullopt}, {"-", std::nullopt}};
    for (const auto &c : medidas)
        EXPECT_EQ(baixa::MedidaDigitada(c.texto), c.medida) << c.texto;
    // Case and surrounding blanks are forgiven, but the word must be whole: PROSSEGUE does not go
    // on.
    for (const char *sim : {"PROSSEGUIR", " prosseguir "})
        EXPECT_TRUE(baixa::ProssegueNatureza(sim)) << sim;
    for (const char *nao : {"", "NÃO", "PROSSEGUE"})
        EXPECT_FALSE(baixa::ProssegueNatureza(u8(nao))) << nao;
    EXPECT_TRUE(baixa::RecusaNatureza("N").vazio());
    EXPECT_FALSE(baixa::RecusaNatureza("X").vazio());
    // Only the order number is asked for without a beep.
    EXPECT_FALSE(baixa::AvisoSemEscolha(baixa::SemEscolha::NumeroOS).beep);
    EXPECT_TRUE(baixa::AvisoSemEscolha(baixa::SemEscolha::Dimensao).beep);
    // A seal number found chooses its first entry; one not found offers the register.
    const struct {
        // An empty or blank number chooses nothing and offers nothing, even with 3 entries found.
        // L-1 with 2 found takes index 0, and L-9 with none found keeps -1 and offers the
        // register.
        const char *numero;
        int achados, indice;
        bool oferece;
    } lacres[] = {{"", 3, -1, false}, {" ", 0, -1, false}, {"L-1", 2, 0, false}, {"L-9", 0, -1, true}};
    for (const auto &c : lacres) {
        const baixa::EscolhaLacre e = baixa::EscolhaDoLacre(c.numero, c.achados);
        EXPECT_EQ(e.indice, c.indice) << c.numero;
        EXPECT_EQ(e.ofereceCadastro, c.oferece) << c.numero;
    }
}

// Adds nothing to BaixaTeste; it groups the tests that need the real window.
class NomesBaixa : public BaixaTeste {};

// Every name the reset, the Enter chain and the tabs' focus give is one box
// of the window, and only one: a name misspelt would leave a box as the
// last order left it.
TEST_F(NomesBaixa, EveryBoxNamedIsOneOfTheWindowsOwn)
{
    abre();
    ASSERT_TRUE(janela);
    QSet<QString> nomes;
    // Both routes are walked because the hidden list differs between them; the set removes the
    // names they share.
    for (const bool porLote : {false, true}) {
        const baixa::Reinicio r = baixa::ReinicioDaBaixa(porLote);
        for (const QStringList *l : {&r.vazias, &r.desmarcadas, &r.escondidas, &r.desabilitadas, &r.habilitadas})
            for (const QString &n : *l)
                nomes << n;
        for (const auto &t : r.textos)
            nomes << t.first;
    }
    for (int aba = 0; aba < janela->Tabela->count(); ++aba)
        for (const QString &n : baixa::FocoDaAba(aba))
            nomes << n;
    int comProximo = 0;
    for (const QWidget *w : janela->findChildren<QWidget *>()) {
        // One flag drives two runs of the chain: nothing hidden with the reasons closed, then
        // everything hidden with them open. The second run brings out the fallback boxes, such as
        // Cmbimpedimentos after CmbDeferimento.
        for (const bool oculto : {false, true}) {
            const QString para = baixa::ProximoDoEnter(w->objectName(), [oculto](const QString &) { return oculto; }, oculto);
            if (!para.isEmpty())
                nomes << para;
        }
        comProximo += !baixa::ProximoDoEnter(w->objectName(), [](const QString &) { return false; }, true).isEmpty();
    }
    // The name check below sees only the boxes the chain leads to. This count covers the boxes it
    // starts from: a misspelt one would match no widget and lower the total. Adding or removing a
    // box in the chain changes this number.
    EXPECT_EQ(comProximo, 27); // every box of the chain found by its name
    for (const QString &n : nomes)
        EXPECT_EQ(janela->findChildren<QWidget *>(n).size(), 1) << n.toStdString();
}

// The reset as a clerk meets it on a lot route: the map boxes hidden and
// empty, tab 6's boxes disabled, the follow-up frame the clerk's again.
TEST_F(NomesBaixa, TheResetLeavesTheBoxesAsTheNextOrderStarts)
{
    abre();
    ASSERT_TRUE(janela);
    // The route must be set before the reset, which reads it to decide whether the map boxes are
    // hidden. The lines after it put each box in the opposite of its expected state, so a reset
    // that skipped one would be seen.
    janela->vTipoRotaLeit = "2";
    janela->Msksetor->setText("12");
    janela->Msksetor->show();
    janela->TxtLacreHD->setText("L-1");
    janela->MskEconomia_dom2->setEnabled(true);
    janela->ChkAlt_Economias->setChecked(true);
    janela->CmbSolicitante->setEnabled(false);
    janela->PnlValorTotal->setText("9,00");
    janela->Limpar_Variaveis();
    EXPECT_TRUE(janela->Msksetor->text().isEmpty());
    // Qt's isVisible() is also false for a box whose window or tab is not showing, so it could not
    // prove that the reset hid this one; the window's own test is asked instead.
    EXPECT_TRUE(FrmOS_Baixa::oculto(janela->Msksetor));
    EXPECT_TRUE(janela->TxtLacreHD->text().isEmpty());
    EXPECT_FALSE(janela->MskEconomia_dom2->isEnabled());
    EXPECT_FALSE(janela->ChkAlt_Economias->isChecked());
    EXPECT_TRUE(janela->CmbSolicitante->isEnabled());
    EXPECT_EQ(janela->PnlValorTotal->text(), "0,00");
}
