// The integrated registration change's boxes given what a clerk may type or
// what they show themselves: a text the box wrote is taken again when the
// clerk leaves it once more, and a word Qt reads as a number is no number.
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"
#include "platform/db/dinheiro.h"
#include "requests/registration/altcad_saidas.h"
#include "requests/registration/altcad_usuario.h"
#include "requests/registration/carga_altcad.h"

using namespace rq;
using namespace rqtest;

namespace {

const altcad::RegraCampo &regraArea()
{
    for (const altcad::RegraCampo &r : altcad::RegrasDeSaida())
        if (QString(r.campo) == "TxtAreaConstruida")
            return r;
    static const altcad::RegraCampo nenhuma{"", altcad::Regra::Area};
    ADD_FAILURE() << "no rule for the built area";
    return nenhuma;
}

class AreaAltCad : public BancoTeste {};

} // namespace

// The built area is shown "0.00" with the decimal comma and no thousands
// mark: a large area the box or the load wrote is accepted as it stands when
// the box is left again, and read as the same amount by the save.
TEST_F(AreaAltCad, ALargeAreaShownIsTakenAgainAsTheSameAmount)
{
    for (const char *digitado : {"1234,5", "1234.5", "250000"}) {
        const altcad::Saida primeira = altcad::AplicaRegra(regraArea(), digitado);
        ASSERT_TRUE(primeira.texto && !primeira.recusa) << digitado;
        EXPECT_FALSE(primeira.texto->contains('.')) << digitado << " shown " << primeira.texto->toStdString();
        const altcad::Saida outra = altcad::AplicaRegra(regraArea(), *primeira.texto);
        EXPECT_FALSE(outra.recusa) << "left again: " << primeira.texto->toStdString();
        EXPECT_EQ(outra.texto.value_or(*primeira.texto), *primeira.texto) << digitado;
    }
    contas().exec("DELETE FROM Usuario");
    insereComBrancos(contas(), "Usuario", {{"Cod_ligacao", 7}, {"dv_ligacao", 4}, {"situacao", "A"},
                                           {"area_construida", 1234.5}});
    const std::optional<db::Row> r = altcadinteg::LeUsuario(contas(), 7);
    ASSERT_TRUE(r.has_value());
    const QString mostrada = altcadinteg::MontaUsuarioNaTela(*r).areaConstruida;
    EXPECT_EQ(mostrada, "1234,50");
    bool ok = false;
    EXPECT_EQ(db::Dinheiro::deTexto(mostrada, &ok), db::Dinheiro::deVariant(1234.5)) << mostrada.toStdString();
    EXPECT_TRUE(ok) << mostrada.toStdString();
}

// Words Qt's number reading takes ("inf", "nan") and signs alone are no
// area: refused and emptied like any other text.
TEST(AreaAltCadPalavras, WordsThatQtReadsAsNumbersAreNoArea)
{
    for (const char *digitado : {"nan", "inf", "-inf", "+", ",", "1,2,3", "1e999"}) {
        const altcad::Saida s = altcad::AplicaRegra(regraArea(), digitado);
        EXPECT_TRUE(s.recusa && s.limpa) << digitado << " shown " << s.texto.value_or("").toStdString();
    }
}
