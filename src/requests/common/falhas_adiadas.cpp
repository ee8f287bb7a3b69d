/*
 * Holds back the first error or the notices of a save until relata() shows them, and clears the
 * kept state so that the next try starts clean.
 */
#include "requests/common/falhas_adiadas.h"

#include "common/caixa.h"

#include <utility>

namespace rq::requests {

void FalhasAdiadas::guarda(const QString &descricao, int linha)
{
    // A notice kept earlier also blocks the error.
    if (falhou())
        return;
    tipo_ = Tipo::Erro;
    texto_ = descricao;
    linha_ = linha;
}

void FalhasAdiadas::aviso(const QString &texto, int estilo, const QString &titulo, bool beep)
{
    // An error already kept wins; the notice is dropped.
    if (tipo_ == Tipo::Erro)
        return;
    // The same message from several rows of one walk is told once.
    for (const Aviso &a : avisos_)
        if (a.texto == texto)
            return;
    tipo_ = Tipo::Aviso;
    avisos_.append({texto, titulo, estilo, beep});
}

bool FalhasAdiadas::relata()
{
    // Emptied before a box opens, so a Retry begins with falhou() false.
    const Tipo tipo = std::exchange(tipo_, Tipo::Nada);
    if (tipo == Tipo::Aviso) {
        for (const Aviso &a : std::exchange(avisos_, {})) {
            if (a.beep)
                caixa::Beep();
            caixa::MsgBox(a.texto, a.estilo, a.titulo);
        }
        return false;
    }
    if (tipo == Tipo::Nada)
        return false;
    Trata_Erro(resposta_, contador_, texto_, linha_);
    if (resposta_ != caixa::Retry)
        return false;
    ++contador_;
    return true;
}

} // namespace rq::requests
