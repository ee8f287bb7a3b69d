#pragma once
// The copies a month's closing leaves of both databases ("REQmmyyyy" and
// "CCmmyyyy"), reached by a repair tool that works on a closed month
// together with the current pair, on one connection, so one transaction
// covers every database the repair writes.

#include <QString>
#include <memory>

namespace db { class Connection; }

namespace rq::suporte {

struct CopiasFechamento {
    QString requerimento; // "REQmmyyyy"
    QString contas;       // "CCmmyyyy"
};

CopiasFechamento NomesCopias(const QString &mmaaaa);

// A connection on the current request database beside the accounts one,
// reaching the month's request copy and, with `comContas`, its accounts
// copy. A copy that is not on the server is told in its box and gives
// none, as does a failure the clerk cancels.
std::unique_ptr<db::Connection> AbreCopiasFechamento(const QString &mmaaaa, bool comContas);

// The connection a repair of month `mmaaaa` works on: the request
// connection in the processing month, else one reaching the month's copies,
// kept in `propria`; none when a copy is missing.
db::Connection *ConexaoDoMes(const QString &mmaaaa, const QString &mesProcessamento, bool comContas,
                             std::unique_ptr<db::Connection> &propria);

} // namespace rq::suporte
