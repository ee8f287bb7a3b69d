/*
 * Copies a request type's row into a plain record, so a window can keep the switches after the row
 * is gone, and words its execution time for display.
 */
#include "common/chavestipo.h"

namespace rq {

ChavesTipo LeChavesTipo(const db::Row &t)
{
    ChavesTipo c;
    c.Cod_Requerimento = int(t.integer("Cod_requerimento"));
    c.Descricao = t.text("Descricao");
    c.Emite_Protocolo = t.text("emite_protocolo");
    c.Emite_Orcamento = t.text("emite_orcamento");
    c.Emite_Requerimento = t.text("emite_requerimento");
    c.Emite_Conta = t.text("emite_Conta");
    c.Emite_OS = t.text("emite_os");
    c.Emite_Vistoria = t.text("emite_vistoria");
    c.Informa_Contas_e_Consumo = t.text("Informa_Contas_e_Consumo");
    c.UsoObrigDocRequerido = t.text("UsoObrigDocRequerido");
    c.UsoObrigCodLig = t.text("UsoObrigCodLig");
    c.TipoCobrPadrao = int(t.integer("TipoCobrPadrao"));
    // Reduced to a yes or no here, while the Emite_ switches stay as stored text for the windows
    // to interpret.
    c.VerificaReqLograd = tiporeq::sim(t.value("verificaReqLograd"));
    c.Tempo = tiporeq::leTempo(t.text("TempoExecucao"));
    return c;
}

QString TextoTempoExecucao(const tiporeq::TempoExecucao &tempo)
{
    // A negative quantity counts as not set, like zero.
    if (tempo.quantidade <= 0)
        return "-";
    // The unit follows the `horas` flag: 1 with it set gives "1 hora", 3 without it "3 dias".
    const bool um = tempo.quantidade == 1;
    return QString::number(tempo.quantidade) +
           (tempo.horas ? (um ? " hora" : " horas") : (um ? " dia" : " dias"));
}

} // namespace rq
