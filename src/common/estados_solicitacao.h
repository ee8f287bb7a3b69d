#pragma once
// The state of a web solicitation (`ReqLink_requerimentos.Situacao`: 'A'
// open, 'E' being handled by a request window, 'B' done, 'C' cancelled)
// changes here, as common/estados does for requests and orders: each action
// is a row of a table, the row is re-read under its hold inside the
// writer's transaction, checked against the states the action moves from
// (and the state the grid showed), and refused with EstadoMudou naming the
// solicitation and what it is now, nothing written.
//
// A request window saving the request of a solicitation handed to it marks
// the solicitation done in the same transaction (marcaSolicitacaoAtendida,
// called by every request save before its commit): a failure or a stop
// between the two leaves neither, and a retry makes one request.

#include "common/estados.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace db {
class Reserva;
}

namespace rq::estados {

enum class AcaoLink {
    Reservar,    // claimed for a request window: 'E' (a claim nobody holds is taken over)
    Concluir,    // its request saved: 'B'
    Devolver,    // no request saved, or its claimant died: back to 'A'
    Cancelar,    // cancelled with a reason: 'C'
    BaixarDeal,  // a model P deal finished by its clerk: 'B'
};

struct TransicaoLink {
    AcaoLink acao;
    const char *nome;
    QStringList de;
    QString para;
};

const QVector<TransicaoLink> &tabelaSolicitacao();
const TransicaoLink &transicao(AcaoLink a);
bool permite(AcaoLink a, const QString &situacao);
// "aberta", "em atendimento", "concluída", "cancelada".
QString descricaoSolicitacao(const QString &situacao);

EstadoMudou solicitacaoMudou(qint32 codReqLink, const QString &agora, bool removida = false);

// Inside the caller's open transaction on `c`: the solicitation re-read
// under its hold (another holder's lease refuses as db::Error(Lock)),
// refused with EstadoMudou when gone, when `a` may not move it from what is
// stored now, or when `vista` is given and differs. The row now.
db::Row seguraSolicitacao(db::Connection &c, qint32 codReqLink, AcaoLink a, std::optional<QString> vista = {},
                          const db::Reserva *propria = nullptr);
// The action's state written on a row seguraSolicitacao took in this
// transaction.
void moveSolicitacao(db::Connection &c, qint32 codReqLink, AcaoLink a);
// The same in one statement, for a row `posse` holds already (its lease),
// written as the hold's own (db::Reserva::grava): only while it is still in
// a state `a` moves from. False when it was not.
bool moveSolicitacaoSeAinda(db::Reserva &posse, qint32 codReqLink, AcaoLink a);

// While it lives, the solicitation `codReqLink` claimed on `posse` is being
// handed to a request window: a request saved meanwhile marks it done with
// itself.
class AtendimentoLink {
public:
    AtendimentoLink(const db::Reserva &posse, qint32 codReqLink);
    ~AtendimentoLink();
    AtendimentoLink(const AtendimentoLink &) = delete;
    AtendimentoLink &operator=(const AtendimentoLink &) = delete;
};

// Called by every request save inside its transaction on `c`, before the
// commit: the solicitation being handed over, if any, marked done ('B')
// with the request. Throws EstadoMudou when it is no longer being handled
// by this claim (the save then writes nothing).
void marcaSolicitacaoAtendida(db::Connection &c);

} // namespace rq::estados
