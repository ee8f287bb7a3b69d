#pragma once
// What the closing commit decides without widgets: the request's next state
// after a work order is closed, the inspection count that may cancel the
// request, the cadastral map text stored with the request, and the work
// order's budget lines written from the services list. Every routine runs
// on the connection holding the commit's transaction.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rq::baixa {

// Whether the order's row read under lock at the commit holds a closing
// that was not there when the window loaded it (`carregada`): another
// workstation closed or changed it meanwhile. The window holds nothing while
// an order is shown, so the commit checks this instead of replacing the
// other closing unseen.
bool AlteradaDesdeACarga(const db::Row &carregada, const db::Row &atual);

// The 16-character map text of a request from the map boxes of tab 0.
QString TextoMapaCadastral(const QString &tipoRotaLeit, const QString &zona, const QString &subRota,
                           const QString &setor, const QString &quadra, const QString &subQuadra, const QString &lote,
                           const QString &subLote, const QString &sequencia);

// Whether every connection type of the request has used up its allowed
// inspections by rejected inspection orders; nullopt when the request has
// no connection types (nothing to count).
std::optional<bool> VistoriasEsgotadas(db::Connection &c, qint32 numReq, const QString &refReq, int permitidas);

// The request's state moves (first step within the order's situation, main
// step after the order is saved). `req` holds the request's row values the
// commit changes; the caller saves them.
struct EstadoPedido {
    int situacao = 0;
    QString arqGerado;        // ArqGeradoContasConsumo
    QString deferimento;
    QString observacao;
    bool cancelado = false;   // cancelled by the inspection rules
};

struct ContextoEstado {
    qint32 numReq = 0;
    QString refReq;
    int tipoReq = 0;
    QString osSituacao;       // the order's situation now
    QString osSupervisao;
    QString natureza;         // the order's nature
    bool executada = true;    // result "SIM"
    bool dividida = false;    // vOSDivideNatureza "X" with a connection request
    bool divideXouS = false;  // vOSDivideNatureza "X" or "S" with a connection request
    QString informaContas;    // vInformaContasConsumo
    QString emiteVistoria;    // the type's emite_vistoria
    int numUltimaVistoria = 0;
    bool remoto = false;
    QString operador;         // first 10 characters of the operator
    QDate hoje;
    // The request's orders read ahead (LeituraOrdens) before this order's
    // row was saved: its situation is then taken as osSituacao. Unset, they
    // are read here.
    std::optional<db::Rows> ordens;
    qint32 numOS = 0, anoOS = 0;
};

// The read of the request's orders the main step decides from.
db::Read LeituraOrdens(qint32 numReq, const QString &refReq);

// Decisions and questions of the main step; the cancellation question is
// asked through `pergunta` (true: cancel); `critica` writes a critique line
// in remote-results mode. Returns false when the clerk refused the
// cancellation (the commit then rolls back).
struct ResultadoEstado {
    bool seguir = true;
    bool transferir = false, transferirMexido = false;
    int numVistoriaOrc = 0;
};
bool EstadoPrincipal(db::Connection &c, const ContextoEstado &x, EstadoPedido &req, ResultadoEstado &r,
                     const std::function<bool()> &pergunta, const std::function<void(const QString &)> &critica);

// The cancellation text kept in front of the request's observation.
QString ObservacaoCancelada(const QDate &hoje, const QString &operador, const QString &anterior);

// The request number text the printing window takes: number, month, year.
QString NumeroRequerimentoImpressao(qint32 num, const QString &ref);

} // namespace rq::baixa
