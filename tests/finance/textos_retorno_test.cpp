/*
 * Pins down the wording that the return-file lookups give, both for listed codes and for those
 * outside the lists. One lookup walks a text field two characters at a time and joins what it
 * finds; the two others take a single number and fall back to a default text. The first two tests
 * hold hand-picked edge cases, while the last goes through the complete lists and then through the
 * codes around them. The lookups are called directly, without a database or fixture, so the tests
 * share no state and can run in any order.
 */
#include "finance/bank/textos_retorno.h"

#include "harness/textos.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

using namespace rq::cobranca;

// A field holds two-character codes set side by side with nothing between them. The expected text
// follows the order of the field, not that of the codes, and a pair without an entry leaves
// nothing behind, not even a separator.
TEST(TextosRetorno, MotiveFieldsListEachKnownCodeInTheFieldsOrder)
{
    // 0109 splits into 01 and 09, which gives two entries with one " | " between them and none at
    // the end. 0900ZZ08 splits into 09, 00, ZZ and 08: the middle pairs have no entry, so 09 and
    // 08 are joined by a single separator, with 09 first because it comes first in the field. a1
    // gives nothing although A1 is listed, so the match depends on case.
    const std::pair<QString, QString> casos[] = {
        {"0109", "[01] Código do Banco Inválido | [09] Nosso Número Duplicado"},
        {"", ""},
        {"    ", ""},
        {"00", ""},
        {"010", "[01] Código do Banco Inválido"}, // odd length: the last pair is "0"
        {"  01", "[01] Código do Banco Inválido"}, // leading blanks: the whole field is walked
        {"a1", ""},
        {"A1B1", "[A1] Rejeição da alteração do número controle do participante | [B1] Autoriza recebimento parcial"},
        {"0900ZZ08", "[09] Nosso Número Duplicado | [08] Nosso Número Inválido"},
        {"1", ""},
    };
    // The field is printed between quotes when a row fails, so that the empty field and the one of
    // four blanks can be told apart. EXPECT lets the remaining rows run after a mismatch.
    for (const auto &[campo, texto] : casos)
        EXPECT_EQ(Texto_MotivosRejeicao240(campo), texto) << '"' << campo.toStdString() << '"';
}

// The field lookup leaves an unknown code out, but these two must answer an unknown number with a
// fixed text, a different one for each table.
TEST(TextosRetorno, OneCodeOutsideTheTablesHasTheDefaultText)
{
    EXPECT_EQ(Texto_OcorrenciaRetorno(1), "Sem ocorrência");
    // 2 is the lowest occurrence with a text of its own, so 1 and 2 stand on either side of the
    // table's start.
    EXPECT_EQ(Texto_OcorrenciaRetorno(2), "Entrada Confirmada");
    // Zero is a listed motive with its own text and must not be treated as a missing code.
    EXPECT_EQ(Texto_MotivoRetorno(0), "Ocorrência aceita");
    // The same number means different things in the two tables: 2 has a text as an occurrence, but
    // as a motive it falls in the gap between 1 and 4.
    EXPECT_EQ(Texto_MotivoRetorno(2), "Sem motivo");
    // The blank at the end is part of the expected text; trimming it on one side only would fail
    // the comparison.
    EXPECT_EQ(Texto_MotivoRetorno(89), "Email Pagador não enviado ");
    // -1 lies below the lowest motive, 0, so a lookup that used the code as a plain array index
    // would read before the start.
    EXPECT_EQ(Texto_MotivoRetorno(-1), "Sem motivo");
    // 1000 lies beyond the sweep from 0 to 99 in the last test, so this is the check for a number
    // that is too high.
    EXPECT_EQ(Texto_OcorrenciaRetorno(1000), "Sem ocorrência");
}

// Every text of the three tables, typed again from the bank's list.
TEST(TextosRetorno, EveryCodeOfTheThreeTablesHasItsText)
{
    // Each row begins with its own code in brackets, so one string serves both as input and as
    // expected result. Rows must keep exactly two characters between the brackets, since the loop
    // below cuts the code out by position. Punctuation counts too: 94 ends with a full stop, and
    // A5 has a long dash where 31 has a hyphen.
    const QStringList cnab240 = {
        "[01] Código do Banco Inválido",
        "[02] Código do Registro Detalhe Inválido",
        "[03] Código do Segmento Inválido",
        "[04] Código de Movimento Não Permitido para Carteira",
        "[05] Código de Movimento Inválido",
        "[06] Tipo/Número de Inscrição do Cedente Inválidos",
        "[07] Agência/Conta/DV Inválido",
        "[08] Nosso Número Inválido",
        "[09] Nosso Número Duplicado",
        "[10] Carteira Inválida",
        "[11] Forma de Cadastramento do Título Inválido",
        "[12] Tipo de Documento Inválido",
        "[13] Identificação da Emissão do Bloqueto Inválida",
        "[14] Identificação da Distribuição do Bloqueto Inválida",
        "[15] Características da Cobrança Incompatíveis",
        "[16] Data de Vencimento Inválida",
        "[17] Data de Vencimento Anterior a Data de Emissão",
        "[18] Vencimento Fora do Prazo de Operação",
        "[19] Título a Cargo de Bancos Correspondentes com Vencimento Inferior a XX Dias",
        "[20] Valor do Título Inválido",
        "[21] Espécie do Título Inválida",
        "[22] Espécie do Título Não Permitida para a Carteira",
        "[23] Aceite Inválido",
        "[24] Data da Emissão Inválida",
        "[25] Data da Emissão Posterior a Data de Entrada",
        "[26] Código de Juros de Mora Inválido",
        "[27] Valor/Taxa de Juros de Mora Inválido",
        "[28] Código do Desconto Inválido",
        "[29] Valor do Desconto Maior ou Igual ao Valor do Título",
        "[30] Desconto a Conceder Não Confere",
        "[31] Concessão de Desconto - Já Existe Desconto Anterior",
        "[32] Valor do IOF Inválido",
        "[33] Valor do Abatimento Inválido",
        "[34] Valor do Abatimento Maior ou Igual ao Valor do Título",
        "[35] Valor a Conceder Não Confere",
        "[36] Concessão de Abatimento - Já Existe Abatimento Anterior",
        "[37] Código para Protesto Inválido",
        "[38] Prazo para Protesto Inválido",
        "[39] Pedido de Protesto Não Permitido para o Título",
        "[40] Título com Ordem de Protesto Emitida",
        "[41] Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto",
        "[42] Código para Baixa/Devolução Inválido",
        "[43] Prazo para Baixa/Devolução Inválido",
        "[44] Código da Moeda Inválido",
        "[45] Nome do Sacado Não Informado",
        "[46] Tipo/Número de Inscrição do Sacado Inválidos",
        "[47] Endereço do Sacado Não Informado",
        "[48] CEP Inválido",
        "[49] CEP Sem Praça de Cobrança (Não Localizado)",
        "[50] CEP Referente a um Banco Correspondente",
        "[51] CEP incompatível com a Unidade da Federação",
        "[52] Unidade da Federação Inválida",
        "[53] Tipo/Número de Inscrição do Sacador/Avalista Inválidos",
        "[54] Sacador/Avalista Não Informado",
        "[55] Nosso número no Banco Correspondente Não Informado",
        "[56] Código do Banco Correspondente Não Informado",
        "[57] Código da Multa Inválido",
        "[58] Data da Multa Inválida",
        "[59] Valor/Percentual da Multa Inválido",
        "[60] Movimento para Título Não Cadastrado",
        "[61] Alteração da Agência Cobradora/DV Inválida",
        "[62] Tipo de Impressão Inválido",
        "[63] Entrada para Título já Cadastrado",
        "[64] Número da Linha Inválido",
        "[65] Código do Banco para Débito Inválido",
        "[66] Agência/Conta/DV para Débito Inválido",
        "[67] Dados para Débito incompatível com a Identificação da Emissão do Bloqueto",
        "[68] Débito Automático Agendado",
        "[69] Débito Não Agendado - Erro nos Dados da Remessa",
        "[70] Débito Não Agendado - Sacado Não Consta do Cadastro de Autorizante",
        "[71] Débito Não Agendado - Cedente Não Autorizado pelo Sacado",
        "[72] Débito Não Agendado - Cedente Não Participa da Modalidade Débito Automático",
        "[73] Débito Não Agendado - Código de Moeda Diferente de Real (R$)",
        "[74] Débito Não Agendado - Data Vencimento Inválida",
        "[75] Débito Não Agendado, Conforme seu Pedido, Título Não Registrado",
        "[76] Débito Não Agendado, Tipo/Num. Inscrição do Debitado, Inválido",
        "[77] Transferência para Desconto Não Permitida para a Carteira do Título",
        "[78] Data Inferior ou Igual ao Vencimento para Débito Automático",
        "[79] Data Juros de Mora Inválido",
        "[80] Data do Desconto Inválida",
        "[81] Tentativas de Débito Esgotadas - Baixado",
        "[82] Tentativas de Débito Esgotadas - Pendente",
        "[83] Limite Excedido",
        "[84] Número Autorização Inexistente",
        "[85] Título com Pagamento Vinculado",
        "[86] Seu Número Inválido",
        "[87] e-mail/SMS enviado",
        "[88] e-mail Lido",
        "[89] e-mail/SMS devolvido - endereço de e-mail ou número do celular incorreto",
        "[90] e-mail devolvido - caixa postal cheia",
        "[91] e-mail/número do celular do sacado não informado",
        "[92] Sacado optante por Bloqueto Eletrônico - e-mail não enviado",
        "[93] Código para emissão de bloqueto não permite envio de e-mail",
        "[94] Código da Carteira inválido para envio e-mail.",
        "[95] Contrato não permite o envio de e-mail",
        "[96] Número de contrato inválido",
        "[97] Rejeição da alteração do prazo limite de recebimento (a data deve ser informada no campo 28.3.p)",
        "[98] Rejeição de dispensa de prazo limite de recebimento",
        "[99] Rejeição da alteração do número do título dado pelo cedente",
        "[A1] Rejeição da alteração do número controle do participante",
        "[A2] Rejeição da alteração dos dados do sacado",
        "[A3] Rejeição da alteração dos dados do sacador/avalista",
        "[A4] Sacado DDA",
        "[A5] Registro Rejeitado – Título já Liquidado",
        "[A6] Código do Convenente Inválido ou Encerrado",
        "[A7] Título já se encontra na situação Pretendida",
        "[A8] Valor do Abatimento inválido para cancelamento",
        "[A9] Não autoriza pagamento parcial",
        "[B1] Autoriza recebimento parcial",
    };
    // 01 to 99 make 99 rows, A1 to A9 nine more, and B1 is the last: 109. ASSERT stops the test at
    // once if a row was dropped or doubled, before the loops report the consequences one by one.
    ASSERT_EQ(cnab240.size(), 109);
    QSet<QString> conhecidos;
    for (const QString &linha : cnab240) {
        // Index 0 is the bracket, so the code is the two characters from index 1: a row starting
        // with "[A1]" gives "A1".
        const QString codigo = linha.mid(1, 2);
        conhecidos << codigo;
        // A field made of one code must give the row back unchanged, with no separator before or
        // after it.
        EXPECT_EQ(Texto_MotivosRejeicao240(codigo), linha);
    }
    // Ten digits and 26 capital letters make 36 symbols, hence 36 x 36 = 1296 pairs. With the 109
    // listed ones set aside, 1187 remain that must give an empty text, among them 00 and B2. Small
    // letters are not tried here; the first test has a1 for them.
    const QString simbolos = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (QChar a : simbolos)
        for (QChar b : simbolos) {
            const QString par = QString(a) + b;
            // The set must be complete before this walk, or a listed code would be expected to
            // give nothing.
            if (!conhecidos.contains(par)) {
                EXPECT_EQ(Texto_MotivosRejeicao240(par), "") << par.toStdString();
            }
        }

    // The numbering has gaps: 25 is followed by 27, and 35 by 40. Codes in the gaps have no row
    // here, and the sweep at the end expects the default text for them.
    const std::pair<int, QString> ocorrencias[] = {
        {2, "Entrada Confirmada"},
        {3, "Entrada Rejeitada"},
        {6, "Liquidação normal (sem motivo)"},
        {9, "Baixado Automat. via Arquivo"},
        {10, "Baixado conforme instruções da Agência"},
        {11, "Em Ser - Arquivo de Títulos pendentes (sem motivo)"},
        {12, "Abatimento Concedido (sem motivo)"},
        {13, "Abatimento Cancelado (sem motivo)"},
        {14, "Vencimento Alterado (sem motivo)"},
        {15, "Liquidação em Cartório (sem motivo)"},
        {16, "Título Pago em Cheque – Vinculado"},
        {17, "Liquidação após baixa ou Título não registrado (sem motivo)"},
        {18, "Acerto de Depositária (sem motivo)"},
        {19, "Confirmação Receb. Inst. de Protesto"},
        {20, "Confirmação Recebimento Instrução Sustação de Protesto (sem motivo)"},
        {21, "Acerto do Controle do Participante (sem motivo)"},
        {22, "Título Com Pagamento Cancelado"},
        {23, "Entrada do Título em Cartório (sem motivo)"},
        {24, "Entrada rejeitada por CEP Irregular"},
        {25, "Confirmação Receb.Inst.de Protesto Falimentar"},
        {27, "Baixa Rejeitada"},
        {28, "Débito de tarifas/custas"},
        {29, "Ocorrências do Pagador"},
        {30, "Alteração de Outros Dados Rejeitados"},
        {32, "Instrução Rejeitada"},
        {33, "Confirmação Pedido Alteração Outros Dados (sem motivo)"},
        {34, "Retirado de Cartório e Manutenção Carteira (sem motivo)"},
        {35, "Desagendamento do débito automático"},
        {40, "Estorno de pagamento"},
        {55, "Sustado judicial"},
        {68, "Acerto dos dados do rateio de Crédito"},
        {69, "Cancelamento dos dados do rateio"},
        {73, "Confirmação Receb. Pedido de Negativação"},
        {74, "Confir Pedido de Excl de Negat (com ou sem baixa)"},
    };
    // This list cannot be derived from the one with codes in brackets, even where the numbers
    // agree: the scheduled automatic debit is 67 here and 68 there. Texts are compared to the
    // letter: 89 and 90 both end with a blank and differ only in the capital P.
    const std::pair<int, QString> motivos[] = {
        {0, "Ocorrência aceita"},
        {1, "Código do Banco inválido"},
        {4, "Código do movimento não permitido para a carteira"},
        {15, "Características da cobrança incompatíveis"},
        {17, "Data de vencimento anterior a data de emissão"},
        {21, "Espécie do Título inválido"},
        {24, "Data da emissão inválida"},
        {27, "Valor/taxa de juros mora inválido"},
        {38, "Prazo para protesto/ Negativação inválido (ALTERADO)"},
        {39, "Pedido para protesto/ Negativação não permitido para o título (ALTERADO)"},
        {43, "Prazo para baixa e devolução inválido"},
        {45, "Nome do Pagador inválido"},
        {46, "Tipo/num. de inscrição do Pagador inválidos"},
        {47, "Endereço do Pagador não informado"},
        {48, "CEP Inválido"},
        {50, "CEP referente a Banco correspondente"},
        {53, "Nº de inscrição do Pagador/avalista inválidos (CPF/CNPJ)"},
        {54, "Pagadorr/avalista não informado"},
        {67, "Débito automático agendado"},
        {68, "Débito não agendado - erro nos dados de remessa"},
        {69, "Débito não agendado - Pagador não consta no cadastro de autorizante"},
        {70, "Débito não agendado - Beneficiário não autorizado pelo Pagador"},
        {71, "Débito não agendado - Beneficiário não participa da modalidade de déb.automático"},
        {72, "Débito não agendado - Código de moeda diferente de R$"},
        {73, "Débito não agendado - Data de vencimento inválida/vencida"},
        {75, "Débito não agendado - Tipo do número de inscrição do pagador debitado inválido"},
        {76, "Pagador Eletrônico DDA - Esse motivo somente será disponibilizado no arquivo retorno para as empresas cadastradas nessa condição."},
        {86, "Seu número do documento inválido"},
        {89, "Email Pagador não enviado "},
        {90, "Email pagador não enviado "},
    };
    // std::size gives an unsigned count, hence the u on the number. Adding a row to either list
    // means raising its count here.
    ASSERT_EQ(std::size(ocorrencias), 34u);
    ASSERT_EQ(std::size(motivos), 30u);
    // These sets record which codes have a row. The loops that check the rows also fill them, so
    // both loops must run before the sweep, which reads the sets to choose the codes that need the
    // default.
    QSet<int> comOcorrencia, comMotivo;
    for (const auto &[codigo, texto] : ocorrencias) {
        comOcorrencia << codigo;
        EXPECT_EQ(Texto_OcorrenciaRetorno(codigo), texto) << codigo;
    }
    for (const auto &[codigo, texto] : motivos) {
        comMotivo << codigo;
        EXPECT_EQ(Texto_MotivoRetorno(codigo), texto) << codigo;
    }
    // The sweep tries each number from 0 to 99 in both tables. 34 occurrences have a row, so 66
    // numbers must give the default; 30 motives have one, so 70 must. The highest listed codes are
    // 74 and 90, so no row falls outside it.
    for (int codigo = 0; codigo < 100; ++codigo) {
        if (!comOcorrencia.contains(codigo)) {
            EXPECT_EQ(Texto_OcorrenciaRetorno(codigo), "Sem ocorrência") << codigo;
        }
        // Tested apart from the occurrences because a code may be in one table only: 2 is an
        // occurrence but no motive, 0 is the reverse, and 15 is in both.
        if (!comMotivo.contains(codigo)) {
            EXPECT_EQ(Texto_MotivoRetorno(codigo), "Sem motivo") << codigo;
        }
    }
}
