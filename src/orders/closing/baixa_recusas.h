#pragma once
// The closing window's small refusals and confirmations that read nothing:
// a button pressed with nothing chosen, a measure that is not a number, the
// nature change refused or confirmed, the seal list's answer to a number.

#include "orders/closing/baixa_carga.h"

#include <optional>

namespace rq::baixa {

// What a button says when there is nothing for it to act on.
enum class SemEscolha { NumeroOS, Servico, Dimensao, Seguinte };
Aviso AvisoSemEscolha(SemEscolha s);

// A measure box left (frontage, built area, a paving dimension): blank
// stays blank, a number shows two decimals, anything else is none.
std::optional<QString> MedidaDigitada(const QString &texto);

// A split-nature request ("X") refuses the nature change (empty: allowed).
Aviso RecusaNatureza(const QString &osDivideNatureza);
// The nature change's question, and the answer that lets it go on.
QString PerguntaNatureza();
bool ProssegueNatureza(const QString &resposta);

// The seal list after a number is looked up (`achados` seals registered
// under it): the entry chosen (-1 none), and whether the clerk is offered
// to register a number not found.
struct EscolhaLacre {
    int indice = -1;
    bool ofereceCadastro = false;
};
EscolhaLacre EscolhaDoLacre(const QString &numero, int achados);

} // namespace rq::baixa
