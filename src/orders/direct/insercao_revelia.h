#pragma once
// Saving a new work order without request apart from its window: the
// request number, the work-order number and the protocol drawn, the request
// and work-order rows, the inspection answers, the sheets and the debts row
// of its type, the screen's groups, the audit row and the notices, all in
// one transaction on the connection that reaches both databases. Every
// question is asked before (the window does it); a failure anywhere throws
// and leaves nothing of the save behind.

#include "orders/direct/gravacao_revelia.h"
#include "orders/gravacao_os.h"

#include <QString>

namespace rq::revelia {

struct ContextoOSRevelia {
    QString dataRef;        // reference month of new requests, "yyyymm"
    QString operador;       // the operator hand-off
    QString programa, janela;
    QString descricaoTipo;  // the type as chosen, trimmed
    QString emiteProtocolo = "N", emiteOS = "S", emiteVistoria = "00N00";
    SecoesOS secoes;
    // Notices of events 3 and 4: the switches and the clerk's decisions
    // (2 queue it, 1 continue without, 0 no template).
    bool enviaSMS = false, enviaEmail = false;
    int decisaoSMS3 = 2, decisaoEmail3 = 2, decisaoSMS4 = 2, decisaoEmail4 = 2;
    // The window's print work table, emptied with the save (none: empty).
    QString tabelaImpressao;
};

struct OSRevelia {
    qint32 numero = 0;
    QString dataRef;
    int dv = 0;
    qint32 numOS = 0;
    qint16 anoOS = 0;
    int dvOS = 0;
    qint64 protocolo = 0;
    QString natureza;      // as the order stores it
    QString textoNatureza; // as the confirmation names it
};

// "VISTORIA 01/02: TYPE: nature" for an inspection type, else
// "TYPE: nature" (the nature only when given).
QString NaturezaOS(const QString &descricaoTipo, const QString &natureza, const QString &emiteVistoria);

// Writes the request and its order; `d` gets the numbers drawn. Throws on
// every failure, with the text the clerk reads.
OSRevelia InsereOSRevelia(db::Connection &c, DadosOSRevelia &d, const ContextoOSRevelia &ctx);

// The newest open request of the type at the service address, else on the
// same street within two days: the question the clerk is asked, or empty.
QString MesmoEndereco(db::Connection &req, qint64 rua, const QString &numero, int tipo);

// The confirmation shown after a save.
QString TextoConfirmacao(const OSRevelia &o, const QString &local, const QString &emiteOS);

} // namespace rq::revelia
