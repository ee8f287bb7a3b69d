#pragma once
// Who else is connected: the hosts of the other workstations' sessions on
// some suite databases, so that a refusal can name them. Apart from
// banco.h, which nearly every file includes.

#include "platform/db/banco.h"

#include <QStringList>

namespace db {

// The hosts of sessions of other workstations on any of these suite
// databases, each once, in upper case, sorted.
QStringList otherSessionHosts(Connection &c, const QStringList &dbNames, const QString &ownHost);

} // namespace db
