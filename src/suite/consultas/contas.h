#pragma once
// Look-ups around bills and guides: the cut-off forecast text of a bill, a
// guide's check digit by its origin, collection restrictions, payment
// places and the shared text row of a customer message.

#include "platform/db/banco.h"

namespace suite {

// The text a bill prints about its forecast cut-off (or its yearly
// discharge mark) for the first bill of `data_ref` of the connections
// given. A stored message still ending in "01/01/1900" gets the bill's
// forecast date, in the result and in the bill. Empty when there is none,
// or after a failure the clerk gave up.
QString Busca_MsgPrevCorte(db::Connection &contas, const QList<qint32> &ligacoes, const QString &data_ref,
                           bool termoQuitacao, const QString &dtPrevCorte);

enum OrigemGuia { kGuiaConta = 0, kGuiaDividaAtiva = 1, kGuiaRequerimento = 2 };
// The guide's check digit as text, or "X" when no guide (or no digit) is
// found.
QString Busca_DVGuia(db::Connection &contas, int origem, qint32 codigo, const QString &referencia, int tipo,
                     int indice);
// Whether an active collection restriction holds the guide; only while
// CONTROLE 192 is "S".
bool Verifica_RestricaoGuia(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int tipo, int indice);
QString Busca_DescLocalArrecad(db::Connection &contas, const QString &codigo);
// The payment place of a FEBRABAN collection form; 1 when blank or unknown.
int Busca_CodLocalArrecad(db::Connection &contas, const QString &forma);
// Stores a message text once: nothing is added when the same text (in any
// case) is already there.
void Grava_MensagemConteudo(db::Connection &contas, int tipoMsg, const QString &assunto, const QString &conteudo);

} // namespace suite
