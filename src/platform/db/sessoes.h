#pragma once
// Who else is connected: the hosts of the other sessions on some suite
// databases, so that a refusal can name them. Apart from banco.h, which
// nearly every file includes.

#include "platform/db/banco.h"

#include <QStringList>
#include <optional>

namespace db {

// Which sessions count besides the connection asked (always left out).
struct Sessions {
    // Set: the sessions of this host, and those without a host, are this
    // workstation's own and left out. Unset: every session counts, this
    // machine's too (a window left open here, clerks on one terminal server).
    std::optional<QString> ownHost;
    // The caller's other connection, left out too.
    const Connection *also = nullptr;
    // PostgreSQL keeps a session closed just before for a moment: while any
    // counts, look again for up to this long.
    int waitMs = 0;
};

// The hosts of the sessions that count on any of these suite databases, each
// once, in upper case, sorted (a session without a host as an empty name).
QStringList otherSessionHosts(Connection &c, const QStringList &dbNames, const Sessions &which);

} // namespace db
