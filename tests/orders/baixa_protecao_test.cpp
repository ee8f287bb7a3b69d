// The closing window's reads under another workstation's lock: the opening,
// the look-up and the save's checks end in the translator's box (a read
// refused says so, never that a row is held), nothing leaves the handler,
// and Retry goes on once the lock is gone.

#include "baixa_commit_teste.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"

#include <optional>

using namespace rq;
using namespace rqtest;

namespace {

const QString kLeituraRecusada = u8("ATENÇÃO...! \r\n\r\nO banco de dados ficou ocupado por outra estação além do "
                                    "tempo de espera e a leitura não pôde ser feita. Tente novamente.");

class ProtecaoBaixa : public CommitBaixa {
public:
    void SetUp() override
    {
        CommitBaixa::SetUp();
        basico();
        cadastros();
    }
    // Another workstation keeps `tabela` until the first box is shown; the
    // clerk answers it Retry.
    void travaAteACaixa(caixa::Roteiro &roteiro, const QString &banco, const QString &tabela)
    {
        trava.emplace(params, banco, tabela);
        roteiro.responde(caixa::Retry).aoMostrar([this](const caixa::Registro &) { trava.reset(); });
    }
    std::optional<TabelaTravada> trava;
};

} // namespace

TEST_F(ProtecaoBaixa, AnOpeningThatCannotReadItsListsIsToldAsAReadAndRetryOpensTheWindow)
{
    caixa::Roteiro roteiro;
    travaAteACaixa(roteiro, "REQUERIM", "veiculo");
    EXPECT_NO_THROW(abre());
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.ultima().texto, kLeituraRecusada);
    EXPECT_EQ(roteiro.ultima().estilo, caixa::RepetirCancelar);
    EXPECT_TRUE(janela);
}

TEST_F(ProtecaoBaixa, ALookUpThatCannotReadIsToldAndRetryLoadsTheOrder)
{
    abre();
    ASSERT_TRUE(janela);
    caixa::Roteiro roteiro;
    travaAteACaixa(roteiro, "REQUERIM", "OS");
    EXPECT_NO_THROW(buscaOS(rq::zeros(12, 6) + "2024" + "3"));
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.ultima().texto, kLeituraRecusada);
    EXPECT_EQ(janela->vNumOS.left(6).toInt(), 12);
    EXPECT_EQ(janela->TxtNome->text().trimmed(), u8("JOSÉ DA SILVA"));
}

// The save's checks read the settings before anything is held: a read
// refused there is the translator's box as the save's own failures are,
// and Retry runs the whole save.
TEST_F(ProtecaoBaixa, ASaveWhoseChecksCannotReadIsToldAndRetrySavesTheOrder)
{
    abre();
    preenche(12, true);
    caixa::Roteiro roteiro;
    travaAteACaixa(roteiro, "CONTAS", "ControleTelas");
    EXPECT_NO_THROW(janela->cmdAtualizar_Click());
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_FALSE(roteiro.ultima().texto.contains("Could not")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(roteiro.ultima().estilo, caixa::RepetirCancelar);
    EXPECT_EQ(situacaoOS(), "3");
}
