#pragma once
// A stored work order without request apart from its window: what the
// lookup shows of it, the change written back with its audit, and the lock
// of the remote-request queue. The window holds the request row (and its
// newest order) with db::Reserva from the lookup until the save, and
// writes the change through that hold's connection.

#include "common/enderecos.h"
#include "orders/direct/gravacao_revelia.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rq::revelia {

// What the lookup reads beside the request row it holds.
struct CargaOSRevelia {
    bool temOS = false;
    qint32 numOS = 0;
    qint16 anoOS = 0;
    QString natureza;          // of the newest order (highest year, then number)
    std::optional<int> familia; // `tipo` of the request's type; none when the type is missing
    QString descricaoTipo;      // trimmed
    db::Rows orcamento;         // the lines of origin 1, by code
    std::optional<EnderecoPersonalizado> endRequerente, endServico;
    QString codLigRpt;          // "00000-d", empty when the register lacks the connection
};
CargaOSRevelia LeCargaOSRevelia(db::Connection &req, const db::Row &requerimento);

// The text of a request state in the state box; none for other values.
std::optional<QString> TextoSituacaoRevelia(qint64 situacao);
// A family's refusal; empty for kind 3 and for unknown kinds.
QString RecusaFamiliaRevelia(int familia);

struct AuditoriaOSRevelia {
    QString tipoTexto; // CmbTipo_OS
    QString operador, programa, janela;
};
// One audit row (operation 15) per audited column whose value changed
// between the row as read (`lido`) and as written (`gravado`), compared as
// the column's kind (whole numbers, money, date and time to the second,
// text without trailing blanks); a column read as NULL is not audited.
// Returns how many rows were written.
int Checa_Modificacoes(db::Connection &c, const db::Row &lido, const db::Row &gravado, const AuditoriaOSRevelia &a);

struct AtualizacaoOSRevelia {
    bool podeOrcamento = true;
    // The window's holds of the request and its order, re-read inside the
    // save: one lost since writes only over the row as taken.
    std::vector<const db::Reserva *> reservas;
    QString email, celular; // the screen's, for the request's queued notices
    AuditoriaOSRevelia auditoria;
};
// Botao_Atualizar's writes in one transaction on `c` (the hold's
// connection, reaching both databases): the notices' addresses, the
// request group, its audit, the order group and, while the budget may
// change, its lines rewritten. Returns the request row as written; throws
// on any failure, leaving nothing written.
db::Row AtualizaOSRevelia(db::Connection &c, const DadosOSRevelia &d, const db::Row &lido,
                          const AtualizacaoOSRevelia &ctx);

// The remote-request queue's lock: a hold on the one row of
// ctrl_tempreqremoto (added when missing), with BloqReg written 1 while it
// is held. Null when another workstation holds it (refused at once). A
// workstation that dies leaves no lock behind: its hold goes with it.
std::unique_ptr<db::Reserva> TravaFilaRemota(db::Connection &req);
// Writes BloqReg 0 and gives the hold up; nothing without a hold, nor once
// the lock is another's (its lease lapsed and the row was taken or changed).
void LiberaFilaRemota(std::unique_ptr<db::Reserva> &trava);

} // namespace rq::revelia
