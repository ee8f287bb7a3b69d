// The closing window's lookups and the load's refusals, through the window.

#include "baixa_teste.h"
#include "common/janelas.h"
#include "orders/registra.h"
#include "common/digitos.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QPushButton>

using namespace rq;
using namespace rqtest;

namespace {

// Drives the closing window as a clerk would: seed the tables, open the window, choose a search
// mode, put a number in the box and leave it. The outcome is read from the recorded message boxes
// and from the window's own fields. Tables of cases cover the refusals, first of the lookup by
// request and then of the load of an order, and several cases break two rules at once to fix which
// check comes first. Data and operator limits are set before the window opens.
struct CasoBusca {
    const char *nome;
    std::function<void(BaixaTeste *)> prepara;
    const char *digitado;
    const char *texto;
    const char *titulo;
    int estilo;
};

} // namespace

// Adds an address seed to the shared fixture. The case tables receive a BaixaTeste pointer, so
// they cast it back to this class to reach the seed.
class BuscaBaixa : public BaixaTeste {
public:
    // One code serves all three rows, which link street to district to locality to municipality:
    // logradouro(50, 2) puts street 50 in municipality 2.
    void logradouro(int cod, int municipio)
    {
        insere(contas(), "Localidade", {{"cod_localidade", cod}, {"cod_municipio", municipio}});
        insere(contas(), "Bairro", {{"cod_bairro", cod}, {"cod_localidade", cod}});
        insere(contas(), "Logradouro", {{"cod_logradouro", cod}, {"cod_bairro", cod}});
    }
};

TEST_F(BuscaBaixa, EachRefusalOfTheLookupByRequestSaysWhyAndLoadsNothing)
{
    // The number 1000320245 pads to 000100.032024-5: request 100, reference 03/2024, check digit
    // 5. The "digito" case ends in 4 and also has a second order, so it shows that the digit is
    // checked before the orders are counted.
    const std::vector<CasoBusca> casos = {
        {"sem requerimento", [](BaixaTeste *) {}, "1000320245",
         "Número de requerimento não encontrado. Verifique...!", "Controle de dados", caixa::Critico},
        {"digito", [](BaixaTeste *t) { t->basico(); t->os(13, 100, {{"situacao", "2"}}); },
         "1000320244", "Dígito verificador incorreto. Verifique...!", "Controle de Dados", caixa::Critico},
        {"sem tipo", [](BaixaTeste *t) { t->requerimento(100, 9); }, "1000320245",
         "Número de requerimento não encontrado na tabela 'TIPO_REQUERIMENTO'! Entre em contato.", "Controle de dados",
         caixa::Critico},
        {"tipo sem OS antes da contagem",
         [](BaixaTeste *t) {
             // Orders 12 and 13 both exist, yet the refusal is about the type, so emite_os is
             // tested before the count.
             t->basico({{"emite_os", "N"}});
             t->os(13, 100);
         },
         "1000320245", "Esse requerimento não possui OS. Verifique...!", "Controle de dados", caixa::Critico},
        {"duas OS, uma cancelada",
         [](BaixaTeste *t) {
             t->basico();
             // A cancelled order (situacao 2) still counts here, so the request has two orders and
             // the clerk must name one.
             t->os(13, 100, {{"situacao", "2"}});
         },
         "1000320245",
         "Existe mais de uma OS para o requerimento informado. É necessário especificar o número da OS para "
         "efetivar a baixa. Verifique...!",
         "Controle de dados", caixa::Exclamacao},
        {"nenhuma OS",
         [](BaixaTeste *t) {
             t->tipo(1);
             t->requerimento(100, 1);
         },
         "1000320245", "Não existe OS emitida para o número de requerimento informado! Entre em contato.",
         "Controle de dados", caixa::Critico},
        {"outro município",
         [](BaixaTeste *t) {
             auto *b = static_cast<BuscaBaixa *>(t);
             b->logradouro(50, 2);
             // The service address is in municipality 2 and the operator is limited to 1. The
             // message is the same as for a request that does not exist.
             b->basico({}, {{"end_servico", 50}});
             estado().RestringeMunicipio = true;
             estado().MunicipiosOperador = "1";
         },
         "1000320245", "Número de requerimento não encontrado. Verifique...!", "Controle de dados", caixa::Critico},
    };
    for (const CasoBusca &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Every case runs in the same test, so each must start without the rows of the one before;
        // "nenhuma OS" would fail if an earlier order remained.
        recomeca();
        caso.prepara(this);
        abre();
        janela->OptPorReq_Click();
        // Created after the window is open, so the count of one covers the lookup alone.
        caixa::Roteiro roteiro;
        janela->MskNum_OS->setText(caso.digitado);
        // Setting the text moves no focus, so the handler that starts the lookup is called
        // directly.
        janela->MskNum_OS_LostFocus();
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().texto, u8(caso.texto));
        EXPECT_EQ(roteiro.ultima().titulo, u8(caso.titulo));
        EXPECT_EQ(roteiro.ultima().estilo, caso.estilo);
        EXPECT_FALSE(temLinha(janela->rsOS));
        EXPECT_TRUE(janela->TxtNome->text().isEmpty());
        // Only the ambiguous request changes the search: the window switches to order number and
        // empties the box, ready for the number the message asks for. Digitos leaves the mask's
        // punctuation out of the comparison.
        if (QString(caso.nome) == "duas OS, uma cancelada") {
            EXPECT_TRUE(janela->OptPorOS->isChecked());
            EXPECT_TRUE(baixa::Digitos(janela->MskNum_OS->text()).isEmpty());
        }
    }
}

TEST_F(BuscaBaixa, ARequestWithOneOrderLoadsItFromAShortNumber)
{
    basico();
    abre();
    janela->OptPorReq_Click();
    caixa::Roteiro roteiro;
    janela->MskNum_OS->setText("1000320245");
    janela->MskNum_OS_LostFocus();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    // Ten digits typed, padded on the left to the 13 of the request mask.
    EXPECT_EQ(baixa::Digitos(janela->MskNum_OS->text()), "0001000320245");
    // Order 12, year 2024, check digit 3, in the 11 digits of the order mask.
    EXPECT_EQ(janela->vNumOS, "00001220243");
    EXPECT_EQ(janela->TxtTipo_Requerimento->text(), "TIPO 1");
    EXPECT_EQ(janela->TxtNome->text(), u8("JOSÉ DA SILVA"));
    EXPECT_EQ(janela->TxtData_OS_Emissao->text(), "05/03/2024");
    EXPECT_EQ(janela->vNum_Requerimento, 100);
    EXPECT_TRUE(janela->CmdAtualizar->isEnabled());
}

TEST_F(BuscaBaixa, AShortOrderNumberIsPaddedAndABlankBoxDoesNothing)
{
    basico();
    abre();
    caixa::Roteiro roteiro;
    buscaOS("");
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_TRUE(janela->vNumOS.isEmpty());
    // Seven digits, padded with four zeros to 00001220243 both in the box and in vNumOS.
    buscaOS("1220243");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(janela->vNumOS, "00001220243");
    EXPECT_EQ(baixa::Digitos(janela->MskNum_OS->text()), "00001220243");
    EXPECT_TRUE(temLinha(janela->rsRequerimento));
}

TEST_F(BuscaBaixa, TheOldNumberIsABoundNumberAndAnUnknownOneLoadsNothing)
{
    basico();
    // The new number is stored as an integer, without its leading zeros, so the lookup has to pad
    // it to 11 digits before it matches vNumOS.
    insere(req(), "NUMOS_Conversao", {{"numos_antigo", 555}, {"numos_novo", 1220243}});
    abre();
    janela->OptPorOS_Antiga_Click();
    caixa::Roteiro roteiro;
    // The last two would match row 555 or break the statement if the text were joined into the
    // SQL. As a value they simply find nothing, like the unknown 556.
    for (const char *texto : {"556", "555 OR 1=1", "5'5"}) {
        janela->MskNum_OS->setText(texto);
        janela->MskNum_OS_LostFocus();
        EXPECT_EQ(roteiro.ultima().texto, u8("Número de OS não encontrado. Verifique...!")) << texto;
        EXPECT_TRUE(janela->vNumOS.isEmpty()) << texto;
    }
    roteiro.limpa();
    // Blanks around the number are ignored.
    janela->MskNum_OS->setText(" 555 ");
    janela->MskNum_OS_LostFocus();
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(janela->vNumOS, "00001220243");
    // Searching by the old number shows the order's nature in place of the type.
    EXPECT_EQ(janela->TxtTipo_Requerimento->text(), "SERVICO");
}

namespace {

// One load of order 12. The text "ORIGEM" is a marker that the loop replaces with the long message
// about the order's origin.
struct CasoCarga {
    const char *nome;
    std::function<void(BaixaTeste *)> prepara;
    const char *texto; // empty: loads without a refusal
    const char *titulo;
    int estilo;
};

} // namespace

TEST_F(BuscaBaixa, EachCheckOfTheLoadRefusesInItsOrderAndBlocksTheCommit)
{
    auto b = [](BaixaTeste *t) { return static_cast<BuscaBaixa *>(t); };
    const QString origem = u8("Esta OS não tem como origem o 'Tirabol'. \r\n\r\nSua baixa deve ser efetuada através "
                              "do módulo Ruvado v Eroriza.\r\nBaixa interrompida!");
    // The three arguments of basico hold the fields of the type, the request and the order, in
    // that sequence.
    const std::vector<CasoCarga> casos = {
        {"cancelada", [](BaixaTeste *t) { t->basico({}, {}, {{"situacao", "2"}}); },
         "Número de OS não encontrado. Verifique...!", "Controle de Dados", caixa::Critico},
        {"tipo 1 sem a chave 138", [](BaixaTeste *t) { t->basico({}, {}, {{"tipo", 1}}); },
         "Número de OS não encontrado. Verifique...!", "Controle de Dados", caixa::Critico},
        {"tipo 1 sem tipo configurado",
         [b](BaixaTeste *t) {
             t->basico({}, {}, {{"tipo", 1}});
             t->c("CONTROLE", 138, "SIM-OS");
         },
         "ORIGEM", "Controle de Dados", caixa::Informacao},
        {"origem conferida antes do dígito",
         [b](BaixaTeste *t) {
             // Both the origin and the check digit are wrong (4 instead of 3); the origin message
             // must win.
             t->basico({}, {}, {{"tipo", 1}, {"dv_os", 4}});
             t->c("CONTROLE", 138, "SIM-TODOS");
             t->c("CONTROLE", 187, "7");
         },
         "ORIGEM", "Controle de Dados", caixa::Informacao},
        {"tipo 1 do tipo configurado",
         [b](BaixaTeste *t) {
             t->basico({}, {}, {{"tipo", 1}});
             t->c("CONTROLE", 138, "SIM-OS");
             // Key 187 now names type 1, the request's own type, so an order with tipo 1 loads
             // without a box. With "7" above it was refused.
             t->c("CONTROLE", 187, "1");
         },
         "", "", 0},
        {"dígito", [](BaixaTeste *t) { t->basico({}, {}, {{"dv_os", 4}}); }, "Dígito incorreto. Verifique...!",
         "Controle de Dados", caixa::Critico},
        {"sem requerimento", [b](BaixaTeste *t) { t->tipo(1);
             t->os(12, 100); },
         "Número de requerimento não encontrado. Verifique...!", "Controle de Dados", caixa::Critico},
        {"município",
         [b](BaixaTeste *t) {
             b(t)->logradouro(50, 2);
             t->basico({}, {{"end_servico", 50}});
             estado().RestringeMunicipio = true;
             // The list is text with a blank after the comma; municipality 2 is not in it.
             estado().MunicipiosOperador = "1, 3";
         },
         "Ordem de serviço pertence a um município com restrição de acesso (a). Verifique...!", "Controle de Dados",
         caixa::Critico},
        {"sem tipo",
         [b](BaixaTeste *t) {
             t->requerimento(100, 9);
             t->os(12, 100);
         },
         "Tipo de requerimento (009) não encontrado. Verifique...!", "Controle de Dados", caixa::Critico},
        {"CAB",
         [](BaixaTeste *t) {
             t->basico();
             estado().OperadorCAB = 1;
         },
         "Ordem de serviço não disponível para baixa. Verifique...!", "Controle de Dados", caixa::Critico},
        {"corte por débito de ligação cortada",
         [b](BaixaTeste *t) {
             // A cut (F) needs a connection that is not already cut (C); the reconnection case
             // below is the reverse, R on an active one (A).
             t->basico({{"corte_relig", "F"}}, {{"Cod_ligacao", 77}});
             t->ligacao(77, {{"Situacao", "C"}});
         },
         "Atenção...! A ligação 00077 não está disponível para o CORTE. Verifique...!", "Controle de Dados",
         caixa::Critico},
        {"religação de ligação ativa",
         [b](BaixaTeste *t) {
             t->basico({{"corte_relig", "R"}}, {{"Cod_ligacao", 77}});
             t->ligacao(77, {{"Situacao", "A"}});
         },
         "Atenção...! A ligação 00077 não está disponível para RELIGAÇÃO. Verifique...!", "Controle de Dados",
         caixa::Critico},
        {"requerimento transferido não confere o corte",
         [b](BaixaTeste *t) {
             // Same cut on a cut connection as above, but the request is already transferred, so
             // the only box is the notice and the cut check raises none.
             t->basico({{"corte_relig", "F"}}, {{"Cod_ligacao", 77}, {"Situacao", 5}, {"ArqGeradoContasConsumo", "S"}});
             t->ligacao(77, {{"Situacao", "C"}});
         },
         "ATENÇÃO...! Esta OS pertence a um requerimento que está como processo concluído. Qualquer modificação "
         "ficará apenas arquivado no requerimento.",
         "Controle de Dados", caixa::Informacao},
    };
    for (const CasoCarga &caso : casos) {
        SCOPED_TRACE(caso.nome);
        recomeca();
        caso.prepara(this);
        abre();
        // Enabled beforehand, so that finding it disabled later proves the refusal did it.
        janela->CmdAtualizar->setEnabled(true);
        caixa::Roteiro roteiro;
        buscaOS("00001220243");
        const QString esperado = QString(caso.texto) == "ORIGEM" ? origem : u8(caso.texto);
        if (esperado.isEmpty()) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
            EXPECT_TRUE(janela->CmdAtualizar->isEnabled());
            continue;
        }
        ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(roteiro.ultima().texto, esperado);
        EXPECT_EQ(roteiro.ultima().titulo, u8(caso.titulo));
        EXPECT_EQ(roteiro.ultima().estilo, caso.estilo);
        // The style alone does not tell a refusal: the origin message is only informative yet
        // blocks the order, while the notice on a transferred request has the same style and is
        // not held to these checks.
        if (caso.estilo == caixa::Critico || QString(caso.texto) == "ORIGEM") {
            EXPECT_GE(roteiro.beeps(), 1);
            // A refused order cannot be committed, whatever the previous one allowed.
            EXPECT_FALSE(janela->CmdAtualizar->isEnabled());
            // The refused number stays in vNumOS, so the disabled button is what keeps it from
            // being committed.
            EXPECT_EQ(janela->vNumOS, "00001220243");
        }
    }
}

TEST_F(BuscaBaixa, AnotherWindowHandsAnOrderOverWithoutTheBoxClearingIt)
{
    basico();
    // The window's action has to be registered before it can be run by name.
    orders::Registra();
    caixa::Roteiro roteiro;
    ASSERT_TRUE(executaAcaoValor("FrmOS_Baixa", "00001220243"));
    janela = FrmOS_Baixa::aberta();
    ASSERT_TRUE(janela);
    EXPECT_EQ(janela->vNumOS, "00001220243");
    EXPECT_TRUE(estado().vvBaixaChamadaExterna);
    // Focus on the box normally clears the loaded order. While vvBaixaChamadaExterna is set it
    // must not, or the order handed over would vanish; once the flag is false, the same call
    // empties the window.
    janela->MskNum_OS_GotFocus();
    EXPECT_EQ(janela->TxtNome->text(), u8("JOSÉ DA SILVA"));
    estado().vvBaixaChamadaExterna = false;
    janela->MskNum_OS_GotFocus();
    EXPECT_TRUE(janela->TxtNome->text().isEmpty());
    EXPECT_TRUE(janela->vNumOS.isEmpty());
}
