/*
 * Decides and words the window's small refusals from the arguments alone, with no database access
 * or kept state. A default-built Aviso means there is nothing to refuse, and the caller shows
 * whatever else comes back.
 */
#include "orders/closing/baixa_recusas.h"
#include "orders/closing/baixa_entrada.h"

#include "common/caixa.h"
#include "common/utf8.h"

namespace rq::baixa {

Aviso AvisoSemEscolha(SemEscolha s)
{
    const char *texto = "";
    switch (s) {
    case SemEscolha::NumeroOS: texto = "É necessário informar o número da OS. Verifique...!"; break;
    case SemEscolha::Servico: texto = "Nenhum serviço ou material selecionado. Verifique...!"; break;
    case SemEscolha::Dimensao: texto = "Nenhuma dimensão selecionada. Verifique...!"; break;
    case SemEscolha::Seguinte: texto = "Nenhum requerimento adicionado. Verifique...!"; break;
    }
    // Only the order number's is said without a beep.
    return {u(texto), caixa::Informacao, "Controle de Dados", s != SemEscolha::NumeroOS};
}

std::optional<QString> MedidaDigitada(const QString &texto)
{
    // Blank gives an empty string inside the optional, which differs from nullopt, the answer for
    // text that is not a number. A typed "12,5" comes back as "12,50".
    if (texto.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const db::Dinheiro v = LeNumeroBr(texto, &ok);
    if (!ok)
        return std::nullopt;
    return NumeroBr(v, 2);
}

Aviso RecusaNatureza(const QString &osDivideNatureza)
{
    if (osDivideNatureza != "X")
        return {};
    return {u("Este requerimento utiliza divisão de natureza. Neste caso não é permitido realizar alteração!"),
            caixa::Critico, "Controle de Dados"};
}

QString PerguntaNatureza()
{
    return u("Você deseja realmente prosseguir com a alteração da natureza deste Requerimento? se sim, digite "
             "'PROSSEGUIR'..., se não, digite 'NÃO'...");
}

// Case and outer blanks are ignored, so " prosseguir" goes on. Any other answer, an empty one
// included, stops the change.
bool ProssegueNatureza(const QString &resposta) { return resposta.trimmed().toUpper() == "PROSSEGUIR"; }

EscolhaLacre EscolhaDoLacre(const QString &numero, int achados)
{
    if (numero.trimmed().isEmpty())
        return {};
    // Index 0 is enough because Lacres returns at most one seal for a typed number.
    if (achados > 0)
        return {0, false};
    return {-1, true};
}

} // namespace rq::baixa
