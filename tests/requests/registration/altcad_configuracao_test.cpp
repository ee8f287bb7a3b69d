// The integrated registration change's opening settings read as one value,
// on the databases alone.
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "harness/fixture.h"
#include "requests/registration/altcad_configuracao.h"
#include "requests/registration/orcamento_altcad.h"

#include <functional>

using namespace rq;
using namespace rq::altcadinteg;
using namespace rqtest;

namespace {

class ConfiguracaoAltCadInteg : public BancoTeste {};

} // namespace

// Each setting reaches its own field only with the exact value that turns
// it on (some trimmed or case-blind, as the window always read them); the
// copy of the service address is read under the requests system's key.
TEST_F(ConfiguracaoAltCadInteg, EachSettingTurnsOnItsOwnField)
{
    struct Caso {
        const char *nome;
        bool requerimento; // under the requests system's key
        QString tela;
        int indice;
        QString valor;
        std::function<bool(const ConfiguracaoTela &)> ligado;
    };
    const QVector<Caso> casos{
        {"direct debit", false, "CONTROLE", 124, "S", [](const auto &c) { return c.usaDCO; }},
        {"direct debit needs S", false, "CONTROLE", 124, "SIM", [](const auto &c) { return !c.usaDCO; }},
        {"sms", false, "CONTROLE_SMSEMAIL", 1, "S", [](const auto &c) { return c.smsAtivo && !c.emailAtivo; }},
        {"e-mail", false, "CONTROLE_SMSEMAIL", 9, "S", [](const auto &c) { return c.emailAtivo && !c.smsAtivo; }},
        {"working-day due date, trimmed", false, "Controle", 206, " SIM ", [](const auto &c) { return c.vencDiaUtil; }},
        {"service address copy", true, "CONTROLE", 15, " SIM", [](const auto &c) { return c.copiaEndServico; }},
        {"copy under the accounts key is not it", false, "CONTROLE", 15, "SIM",
         [](const auto &c) { return !c.copiaEndServico; }},
        {"additional data, case-blind", false, "CONTROLE", 168, " sim ",
         [](const auto &c) { return c.usaDadosAdicionais; }},
        {"meter economies", false, "CONTROLE", 271, "SIM", [](const auto &c) { return c.hidrEconomias; }},
        {"re-registration", false, "CONTROLE", 226, "2", [](const auto &c) { return c.recadastramento; }},
        {"attachments folder", false, "ARQUIVO", 1, "/srv/anexos",
         [](const auto &c) { return c.pastaArquivos == "/srv/anexos"; }},
        {"bill note length", false, "CONTROLE", 75, " 40", [](const auto &c) { return c.tamanhoObsConta == 40; }},
        {"bill note length at least 1", false, "CONTROLE", 75, "0", [](const auto &c) { return c.tamanhoObsConta == 1; }},
    };
    const Estado &e = estado();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        contas().exec("DELETE FROM ControleTelas");
        LeGrava_ControleTelas(true, c.requerimento ? e.Sistema_Requerimento : e.Sistema_Contas, c.tela, c.indice,
                              c.valor);
        EXPECT_TRUE(c.ligado(LeConfiguracao(e.Sistema_Requerimento)));
    }
}

// Nothing set: every switch off, the note 25 wide, no cycle; the cycle is
// read only with the re-registration page.
TEST_F(ConfiguracaoAltCadInteg, WithoutSettingsEverythingIsOffAndTheCycleNeedsThePage)
{
    const Estado &e = estado();
    contas().exec("DELETE FROM ControleTelas");
    LeGrava_ControleTelas(true, e.Sistema_Contas, "Recadastramento", 1, "7");
    ConfiguracaoTela c = LeConfiguracao(e.Sistema_Requerimento);
    EXPECT_FALSE(c.usaDCO || c.smsAtivo || c.emailAtivo || c.vencDiaUtil || c.copiaEndServico ||
                 c.usaDadosAdicionais || c.hidrEconomias || c.recadastramento);
    EXPECT_EQ(c.tamanhoObsConta, 25);
    EXPECT_EQ(c.cicloRecad, 0);
    EXPECT_TRUE(c.pastaArquivos.isEmpty());
    LeGrava_ControleTelas(true, e.Sistema_Contas, "CONTROLE", 226, "2");
    c = LeConfiguracao(e.Sistema_Requerimento);
    EXPECT_EQ(c.cicloRecad, 7);
}

// Before a type is chosen every charge type is offered; a type found with
// its switches off offers none but "no charge".
TEST(TipoAltCadInteg, BeforeATypeIsChosenEveryChargeIsOffered)
{
    const diversos::TipoDiversos antes = TipoNaoEscolhido();
    EXPECT_EQ(antes.codigo, 0);
    EXPECT_EQ(altcad::CobrancasOferecidas(antes.emiteConta, antes.informaContasConsumo, false),
              (QVector<int>{1, 2, 3, 0}));
    const diversos::TipoDiversos zerado;
    EXPECT_EQ(altcad::CobrancasOferecidas(zerado.emiteConta, zerado.informaContasConsumo, false), QVector<int>{0});
    EXPECT_EQ(zerado.usoObrigDocRequerido, "NNNN");
}
