#pragma once
// The inspection answers of a closing without a window: the grid's answers
// as a value, stored per question in key order, and the summary of the
// ticked ones appended to the order's and the request's observations when
// the request type asks. Every write goes through the connection the
// caller gives (the closing's, under its holds; the writers' guard refuses
// a row another workstation holds).

#include "orders/closing/baixa_estado.h"
#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::baixa {

// The order's whole key, as bound after it: its number alone may name
// another request's.
inline constexpr const char *kOndeOrdem =
    " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?";

// One question's line of the grid: the ten answers as typed, "x" for a tick.
struct LinhaVistoria {
    QStringList respostas;
};
// The grid's lines from its first question down to the first line without one.
struct RespostasVistoria {
    QVector<LinhaVistoria> linhas;
};

// The grid's heading row: "Pergunta", then a label column ("-") and an
// answer column ("Resp.") per option.
QString TituloVistoria(int coluna);
// An answer cell after a click (`tecla` "") or a key ("\b" Backspace) beside
// its label: an option (label ending " :") toggles its "x", a typed answer
// (label ending ":") takes the key; nullopt when the cell stays.
std::optional<QString> RespostaVistoria(const QString &rotulo, const QString &resposta, const QString &tecla);

// Where the request type (its settings row) puts the summary.
struct DestinoVistoria {
    bool obsOS = false, obsReq = false;
};
DestinoVistoria DestinoRespostasVistoria(const db::Row &ajustes);

// Stores the answers of the order's questions (kRespostasVistoria, as the
// save read it ahead); the summary of the ticked ones when `resumo`, else "".
QString ArmazenaRespostasVistoria(db::Connection &c, EstadoBaixa &e, const RespostasVistoria &r, bool resumo);

// Appends the summary to the observation of the order (`tipo` 0; nothing
// when the summary is empty) or of its request (1; the heading even then).
// `chaveOS`: num_os, ano_os, num_requerimento, data_ref_requerimento.
void InsereRespVistoria(db::Connection &c, const db::Binds &chaveOS, const QString &resposta, int tipo);

// The save's step: the answers stored and summarised as the request type
// (e.vAjustesTipo, re-read by the save) asks.
void GravaRespostasVistoria(db::Connection &c, EstadoBaixa &e, const RespostasVistoria &r);

} // namespace rq::baixa
