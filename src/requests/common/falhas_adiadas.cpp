#include "requests/common/falhas_adiadas.h"

#include "common/caixa.h"

#include <utility>

namespace rq::requests {

void FalhasAdiadas::guarda(const QString &descricao, int linha)
{
    if (falhou())
        return;
    tipo_ = Tipo::Erro;
    texto_ = descricao;
    linha_ = linha;
}

void FalhasAdiadas::aviso(const QString &texto, int estilo, const QString &titulo, bool beep)
{
    if (falhou())
        return;
    tipo_ = Tipo::Aviso;
    texto_ = texto;
    estilo_ = estilo;
    titulo_ = titulo;
    beep_ = beep;
}

bool FalhasAdiadas::relata()
{
    const Tipo tipo = std::exchange(tipo_, Tipo::Nada);
    if (tipo == Tipo::Aviso) {
        if (beep_)
            caixa::Beep();
        caixa::MsgBox(texto_, estilo_, titulo_);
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
