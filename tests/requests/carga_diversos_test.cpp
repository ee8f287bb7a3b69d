/*
 * Checks two things a stored request shows when it is loaded. The status text is worked out from
 * the status, the number of open slips and the active-debt flag, without a database. A free
 * address is packed into one fixed-width record, saved for a request and read back unchanged.
 */
#include "common/regras_test.h"

#include "common/enderecos.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/misc/carga.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;

TEST(CargaDiversos, TheStatusTextTakesItsSuffixFromTheOpenSlipsOrTheActiveDebt)
{
    struct Caso {
        int situacao, abertas;
        bool divida;
        std::optional<QString> texto;
    };
    // The threshold differs by status: one open slip adds nothing to status 1 but is enough for 3
    // and 4. Status 0 ignores slips and debt, and 8 has no text at all.
    const Caso casos[] = {
        {0, 2, true, QString("APENAS REQUERIDO")},
        {1, 0, false, u8("À PAGAR")},
        {1, 1, false, u8("À PAGAR")},
        {1, 2, false, u8("À PAGAR (POSSUI PARCELAS)")},
        {2, 0, true, u8("PAGO (INSCRITO DÍV. ATIVA)")},
        {3, 1, false, u8("O.S. EM EXECUÇÃO (POSSUI PARCELA)")},
        {4, 1, true, QString("O.S. REALIZADA (POSSUI PARCELA)")},
        {5, 0, false, QString("ENV. AO RUVADO V ERORIZA")},
        {5, 3, false, QString("ENV. AO CC (POSSUI PARCELAS)")},
        {6, 0, false, QString("REQ. FINALIZADO")},
        {7, 2, false, QString("REQ. CANCELADO")},
        {90, 2, false, u8("O.S. EM ORÇAMENTO (POSSUI PARCELAS)")},
        {91, 2, false, u8("O.S. ORÇAMENTO EM EXECUÇÃO")},
        {96, 0, false, QString("O.S. VISTORIA - DEFERID0")},
        {8, 0, false, std::nullopt},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(diversos::TextoSituacao(c.situacao, c.abertas, c.divida), c.texto)
            << c.situacao << " " << c.abertas << " " << c.divida;
}

class CargaDiversosBanco : public RegrasTeste {};

TEST_F(CargaDiversosBanco, AFreeAddressComesBackAsTheRecordItWasSavedFrom)
{
    EnderecoPersonalizado e;
    e.tipo = "AV";
    // The apostrophe and the accent must survive both the packing and the database.
    e.logradouro = u8("DAS PALMEIRAS D'ÁGUA");
    e.numero = "120";
    e.bairro = "CENTRO";
    e.municipio = "SEDE";
    e.uf = "SP";
    e.complemento = "FUNDOS";
    e.cep = "12345678";
    e.tipoEndereco = "2";
    const QString registro = Monta_EnderecoPersonalizado(e);
    // The later comparison is of the whole record, padding included.
    ASSERT_EQ(registro.size(), 161);
    requests::GravaEnderecoPersonalizado(req(), 5, "202401", 2, 2, 0, registro);
    EXPECT_EQ(diversos::EnderecoLivreGravado(req(), 5, "202401", 2), registro);
    EXPECT_EQ(diversos::EnderecoLivreGravado(req(), 5, "202401", 1), "") << "no service address";
}
