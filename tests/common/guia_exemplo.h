/*
 * Builds a filled-in guide on top of what Limpa_DadosFichaComp returns, so the fields not set here
 * keep the values from that call.
 */
#pragma once
// The worked-example guide several payment-code tests start from.

#include "common/codigobarras.h"
#include "platform/db/dinheiro.h"

#include <QDate>

inline rq::DadosFichaComp guiaExemplo()
{
    rq::DadosFichaComp g = rq::Limpa_DadosFichaComp();
    g.Tipo = 5;
    g.Indice = 1;
    g.Num_guia = 1234;
    g.Data_ref = "202402";
    g.ValorGuia = db::Dinheiro::deTexto("150.75");
    g.DataVencimento = QDate(2024, 3, 10);
    return g;
}
