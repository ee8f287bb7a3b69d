/*
 * Turns a typed percentage into the entry amount of an instalment plan and, separately, judges an
 * entry already given. The first function talks to the clerk and returns an amount or nothing; the
 * second shows nothing and returns the refusal text for its caller to tell.
 */
#include "requests/common/entrada.h"
#include "common/caixa.h"
#include "common/utf8.h"
#include "requests/common/precos.h"

namespace rq::requests {

std::optional<db::Dinheiro> PedePercentualEntrada(qint64 parcelas, const QString &valorAPagar, const QString &titulo)
{
    if (parcelas <= 1) {
        caixa::MsgBox(u("Operação permitida somente para parcelamentos."), caixa::Informacao, titulo);
        return std::nullopt;
    }
    const QString resposta = caixa::InputBox(u("Informe o PERCENTUAL de entrada:"), u("Valor da 1ª parcela"));
    if (resposta.trimmed().isEmpty())
        return std::nullopt;
    const auto pct = LeValor(resposta);
    if (!pct) {
        caixa::MsgBox(u("O valor digitado não é válido!"), caixa::Critico, titulo);
        return std::nullopt;
    }
    if (*pct > db::Dinheiro::deInteiro(100)) {
        caixa::MsgBox(u("Percentual inválido!"), caixa::Critico, titulo);
        return std::nullopt;
    }
    // An amount due that does not read as a value counts as zero. For 500,00 and 20 the entry is
    // 500,00 x 20 / 100 = 100,00.
    const db::Dinheiro aPagar = LeValor(valorAPagar).value_or(db::Dinheiro());
    return escala(aPagar, *pct, db::Dinheiro::deInteiro(100), 2);
}

QString RecusaEntrada(const std::optional<db::Dinheiro> &entrada, db::Dinheiro aPagar, qint64 parcelas)
{
    if (!entrada)
        return u("Valor inválido. Verifique!");
    if (*entrada <= db::Dinheiro())
        return u("Valor da entrada não pode ser menor/igual a zero. Verifique...!");
    if (*entrada > aPagar)
        return u("Valor da entrada maior que o valor total. Verifique...!");
    // An entry equal to the total is fine with one instalment; with more, nothing would be left to
    // split.
    if (*entrada == aPagar && parcelas > 1)
        return u("Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao valor "
                 "total. Verifique...!");
    return {};
}

} // namespace rq::requests
