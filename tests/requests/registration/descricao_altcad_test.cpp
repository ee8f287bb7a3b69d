// The text of the ticked changes the form prints, from the request's value
// alone: each item in its own words, in the form's order.
#include "harness/textos.h"
#include "requests/registration/altcad.h"
#include "requests/registration/descricao_altcad.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rq;
using namespace rq::altcadinteg;

// Runs a table of cases through DescricaoAlteracao and compares the whole string, so spacing and
// the " - " between items count as much as the words.
TEST(DescricaoAltCad, EachTickedItemIsWrittenInTheFormsWordsAndOrder)
{
    struct Caso {
        const char *nome;
        std::function<void(PedidoIntegrado &, ExtrasDescricao &)> marca;
        QString esperado;
    };
    const Caso casos[] = {
        {"nothing ticked", [](PedidoIntegrado &, ExtrasDescricao &) {}, ""},
        {"direct debit registered",
         [](PedidoIntegrado &p, ExtrasDescricao &) {
             p.itens.marcas = {Marca::DCO, Marca::CadDCO};
             // The trailing blank is kept and the label adds its own, which is why the expected
             // text has two spaces before "Cc:".
             p.itens.bancoAgencia.texto = "001 - 0042 ";
             p.itens.contaCorrente.texto = "999";
             p.itens.dvContaCorrente.texto = "0";
         },
         "CADASTRO DCO: 001 - 0042  Cc: 999-0"},
        {"direct debit cancelled",
         [](PedidoIntegrado &p, ExtrasDescricao &) {
             p.itens.marcas = {Marca::DCO, Marca::CancelaDCO};
             p.itens.motivoCancelamento.texto = "PEDIDO";
         },
         "CANCELAMENTO DCO - MOTIVO: PEDIDO"},
        {"agreements and inscriptions emptied",
         [](PedidoIntegrado &p, ExtrasDescricao &) { p.itens.marcas = {Marca::Convenio, Marca::InscricaoCad}; },
         u8("CONVÊNIO: CANCELADO - INSCRIÇÃO: CANCELADO")},
        {"an inscription listed",
         [](PedidoIntegrado &p, ExtrasDescricao &) {
             p.itens.marcas = {Marca::InscricaoCad};
             // The entry that starts with "999999" does not reach the expected text, and the "1"
             // that starts the first entry is not printed either.
             p.itens.inscricoes = {{"1", "0101", "R", "70"}, {"999999", "X"}};
         },
         u8("INSCRIÇÃO: 0101 CATEG: R ÁREA: 70")},
        {"a free correspondence address and the meter",
         [](PedidoIntegrado &p, ExtrasDescricao &x) {
             p.itens.marcas = {Marca::EndCorr, Marca::Hidrometro};
             // This packed value is not what gets printed: the address comes from
             // linhasEndCorresp, each line followed by a blank, hence the two spaces before "-
             // HIDR.".
             p.itens.arrayEndCorresp = "00007RUA";
             x.linhasEndCorresp = {"RUA X, 10", "CENTRO"};
             p.itens.hidrometro = "A1 ";
             p.diametroHidrometro = "3/4";
         },
         "END. DA CORRESP.: RUA X, 10 CENTRO  - HIDR.: A1 Diam.: 3/4"},
        {"cut-off terms per bill",
         [](PedidoIntegrado &p, ExtrasDescricao &x) {
             p.itens.marcas = {Marca::PrazoCorte};
             p.itens.prazoCorteParametro = true;
             x.prazosCorte = "02/2024: 20/03/2024";
         },
         "PRAZO CORTE: 02/2024: 20/03/2024"},
        {"re-registration, additional data and the connection's expiry",
         [](PedidoIntegrado &p, ExtrasDescricao &x) {
             // Only Ligacao is ticked; the re-registration and additional data parts appear
             // because of their own flags, recadAlterado and usaDadosAdicionais.
             p.itens.marcas = {Marca::Ligacao};
             p.itens.recadAlterado = true;
             // The four recad lists run in parallel by index. QUARTOS has the value 3 and prints
             // as "Quartos = 3"; PISCINA has neither value nor text and is left out.
             x.recadCampos = {"QUARTOS", "PISCINA", ""};
             x.recadTitulos = {"Quartos", "Piscina", ""};
             x.recadValores = {"3", "", ""};
             x.recadTextos = {"", "", ""};
             p.itens.usaDadosAdicionais = true;
             // A SIM/NÃO item holding kMarcado prints SIM under its first field, GATO. COR is left
             // out although it holds AZUL; unlike GATO, its third and fifth fields are empty.
             p.itens.dadosAdicionais = {{"GATO", "Gato", "x", QString(altcad::kMarcado), "q", u8("SIM/NÃO")},
                                        {"COR", "Cor", "", "AZUL", "", "TEXTO"}};
             p.itens.ligacao = "TEMPORARIA";
             p.itens.dataExpiracao = "31/12/2024";
         },
         u8("RECADASTRAMENTO: Quartos = 3 - DADOS ADICIONAIS (GATO): SIM - DATA EXPIRAÇÃO LIGAÇÃO: TEMPORARIA "
            "31/12/2024")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both objects are new for each case, so marks and lists set by one lambda cannot leak
        // into the next.
        PedidoIntegrado p;
        ExtrasDescricao x;
        c.marca(p, x);
        EXPECT_EQ(DescricaoAlteracao(p, x), c.esperado);
    }
}
