#pragma once
// Saving a new miscellaneous request apart from the window: one request per
// requested service, numbered from the counter (the first is the main one,
// the others carry its key), written in one transaction on the connection
// that reaches both databases: counters, request rows, execution order,
// audit, the record writer's groups and the notices. A failure anywhere
// undoes all of it. What must follow the commit (integration, PIX,
// printing, hand-over) is left to the caller, from the list it gets back.
// The checks a save makes before it starts (address duplicates, neighbour
// requests) and the hand-over decision are here too.

#include "requests/misc/gravacao.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace rq::diversos {

// One requested service of the save: the screen's values for its request
// (number and key are filled in by the save) and its type.
struct ServicoInsercao {
    DadosRequerimento dados;
    TipoDiversos tipo;
    QString linhaServico; // its line of the requested services
};

struct ContextoInsercao {
    QString dataProc;                  // reference month of new requests, "yyyymm"
    QString operador;                  // first 10 characters of the operator hand-off
    QString atendente;                 // the hand-off itself, whose name the request rows keep
    QString programa, janela;          // for the audit rows
    qint32 numeroCallCenter = 0;       // drawn at clearing: the first request takes it
    QString autorizacaoSupervisor = "N"; // of the main type
    bool abaRevisaoVisivel = false;
    // Notices (SMS and e-mail) of event 3.
    bool enviaSMS = false, enviaEmail = false;
    int situacaoSMS = 2, situacaoEmail = 2;
};

struct RequerimentoInserido {
    qint32 numero = 0;
    QString dataRef;
    int dv = 0;
    int tipo = 0;
    qint64 numProtocolo = 0;
    bool comGuia = false;
};

struct ResultadoInsercao {
    QVector<RequerimentoInserido> requerimentos;
    Gravacao gravacao; // the slips written
    bool osConfirmadaNao = false; // an execution-order row was written
};

// The check digit of a request number in a reference month "yyyymm".
int DVRequerimento(qint32 numero, const QString &dataRef);
// "000123.012024-7"
QString NumeroRequerimentoTexto(qint32 numero, const QString &dataRef, int dv);

// Writes the requests inside a transaction of its own on `c` (committed
// on success). Throws on every failure, with the message the clerk reads;
// nothing of the save is left then.
ResultadoInsercao InsereRequerimentos(db::Connection &c, QVector<ServicoInsercao> servicos,
                                      const ContextoInsercao &ctx);

// The newest open request of the type at the same service address (or on
// the same street within two days): the question the clerk is asked, or
// none.
std::optional<QString> DuplicidadeEndereco(db::Connection &req, qint64 rua, qint64 numero, const QString &complemento,
                                           int tipo);

// An open request of the type on the same street whose requester's house
// number is less than `distancia` from `numero`, registered in the
// reference month and within the last four days: "yyyymm number", or
// empty. Nothing without a number.
QString Busca_ReqVizinho(db::Connection &req, int tipo, qint64 rua, const QString &numero, int distancia,
                         const QString &dataProc);

// Whether a saved request goes to the transfer now; `mensagem` is the box
// to show when it cannot be found (or its type).
struct Repasse {
    bool repassa = false;
    QString mensagem;
};
Repasse AtualizaContaseConsumo(db::Connection &req, qint32 numero, const QString &dataRef);

// Moves the temporary attachment folder under `pastaArquivos` to the
// request's folder `destino` (merged into it when it exists already).
// False (with `erro`) when a file could not be moved; nothing is lost.
bool MovePastaAnexos(const QString &pastaArquivos, const QString &temporaria, const QString &destino, QString &erro);

} // namespace rq::diversos
