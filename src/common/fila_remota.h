#pragma once
// The queue of requests for the remote work-order system (TempReqRemoto on
// the requests database) and its exchange log. The export that writes the
// queue into the remote database belongs to another area and is reached
// through a hand-off point; until it is installed the remote system counts
// as not in use.

#include "platform/db/banco.h"

#include <QString>
#include <functional>
#include <memory>

namespace rq::reqremoto {

struct ParametrosReqRemoto {
    bool vUsaReqRemoto = false;
    QString vServidor_reqRemoto, vNomeBase_ReqRemoto, vUID_reqRemoto, vPWD_ReqRemoto, vTrusted_reqRemoto;
    bool vImprimirOS_reqRemoto = false;
};

// Settings "CONTROLE" 1 to 5, 7 and 8 of the requests system; all empty when
// 1 is not "S". In use only while the export is installed as well.
ParametrosReqRemoto CarregaParametrosReqRemoto();
// The same settings whether or not the export is installed: the returns
// read back what an earlier export sent.
ParametrosReqRemoto LeParametrosReqRemoto();

// A connection of its own to the remote work-order database named by the
// settings: a blank server opens the SQLite file of that name beside the
// program's databases, otherwise a PostgreSQL server, logged in with the
// settings' user and password unless the connection is trusted ("True":
// the program's own login). The password never reaches an error text.
std::unique_ptr<db::Connection> ConectaBancoReqRemoto(const ParametrosReqRemoto &p);

// The request type's work-order print group; 0 when the request is missing.
qint16 RetornaOrigemOS_Req(db::Connection &req, qint32 numRequerimento, const QString &dataRef);

// Queues the request (state "0") unless it has a row in any state; true
// once it is in the queue.
bool InsereFilaReqRemoto(db::Connection &req, qint32 numRequerimento, const QString &dataRef);

// Kind 0: a row waits in "0"; 1: in "A"; 2: this request's row is in "E";
// 3: a row is in "F".
bool ExisteFilaReqRemoto(db::Connection &req, int tipo, qint32 numRequerimento, const QString &dataRef);

// This request's row in "E" becomes "F", logging "Temporario deletado.";
// nothing for number 0. A failure goes to the error translator: Retry
// repeats, any other answer logs "Erro ao deletar enviados." and leaves the
// row in "E".
void FinalizaFilaReqRemoto(db::Connection &req, qint32 numRequerimento, const QString &dataRef);

// One log row for every request waiting in "0" or "A": kind 0 "Tabela em
// uso. Tente mais tarde.", kind 1 "Disparado impressão de requerimentos
// remotos.".
void GravaLogPendentesReqRemoto(db::Connection &req, int tipo);

// Appends the request number's next log row ("LOG" + three digits); a
// number another workstation took a moment before writes nothing.
void GravaLogReqRemoto(db::Connection &req, const QString &texto, qint32 numRequerimento);

// The export (mode 0 sends the waiting rows); it reports its own result.
using EnvioReqRemoto = std::function<bool(int modo)>;
// An empty function removes what was installed.
void InstalaEnvioReqRemoto(EnvioReqRemoto envio);
bool EnvioReqRemotoInstalado();
// False while nothing is installed.
bool EnviaReqRemoto(int modo);

} // namespace rq::reqremoto
