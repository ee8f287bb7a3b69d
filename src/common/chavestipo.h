#pragma once
// The switches of a request type (a row of Tipo_Requerimento) that a request
// window copies when it opens for that type, and the text of its execution
// time. The menu's one-type opener, the type chooser and the self-service
// link read them through here.

#include "common/tiporequerimento.h"
#include "platform/db/banco.h"

#include <QString>

namespace rq {

struct ChavesTipo {
    int Cod_Requerimento = 0;
    QString Descricao;
    QString Emite_Protocolo, Emite_Orcamento, Emite_Requerimento, Emite_Conta, Emite_OS;
    QString Emite_Vistoria; // as stored
    QString Informa_Contas_e_Consumo;
    QString UsoObrigDocRequerido; // one flag per document, as stored
    QString UsoObrigCodLig;
    int TipoCobrPadrao = 0;
    bool VerificaReqLograd = false;
    tiporeq::TempoExecucao Tempo;
};

// The switches of a type's row, as stored.
ChavesTipo LeChavesTipo(const db::Row &tipo);

// "-" when no time is set; else the number with " dia"/" dias" or
// " hora"/" horas" (singular for 1).
QString TextoTempoExecucao(const tiporeq::TempoExecucao &tempo);

} // namespace rq
