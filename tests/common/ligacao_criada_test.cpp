/*
 * Calls InformaLigacaoCriada three times with the same arguments, while a scripted box records
 * what is shown. The code travels through the shared vCod_LigacaoCriado, which the call reads and
 * then empties. The calls thus meet no code, a new code and a code already used up.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/ligacao_criada.h"
#include "common/regras_test.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;

class LigacaoCriada : public RegrasTeste {};

// The closing tells the clerk the new code and links the request's
// temporary connection to it once; without a code nothing happens.
TEST_F(LigacaoCriada, TheCreatedCodeIsToldOnceAndLinksTheTemporaryConnection)
{
    estado().ModoDesenvolvimento = true;
    // The row starts with cod_Ligacao 0, not yet linked, and is tied to the request by number and
    // reference.
    insere(contas(), "DadosAdicionaisUsuario17",
           {{"cod_Ligacao", 0}, {"num_requerimento", 5}, {"data_ref_requerimento", "202403"}, {"situacao", "A"},
            {"ligacao", "T"}, {"dt_termino", dia(30, 6, 2024)}, {"cod_tipo_ligacao", 4},
            {"dt_cadastro", dia(1, 3, 2024)}});
    caixa::Roteiro r;
    InformaLigacaoCriada(req(), 5, "202403");
    EXPECT_EQ(r.quantas(), 0);

    estado().vCod_LigacaoCriado = "123456-7";
    InformaLigacaoCriada(req(), 5, "202403");
    EXPECT_EQ(r.textos(), QStringList{u8("O código da ligação é 123456-7.")});
    // Only the part before the dash is stored: "123456-7" becomes 123456.
    EXPECT_EQ(contas().scalar("SELECT cod_Ligacao FROM DadosAdicionaisUsuario17").toInt(), 123456);
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = 513 AND cod_ligacao = 123456").toString(),
              u8("DATA DE EXPIRAÇÃO: 30/06/2024 PARA O TIPO DE LIGAÇÃO: TEMPORÁRIA"));
    EXPECT_EQ(estado().vCod_LigacaoCriado, "");
    InformaLigacaoCriada(req(), 5, "202403");
    EXPECT_EQ(r.quantas(), 1);
}
