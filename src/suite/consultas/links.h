#pragma once
// Links to a bill on the utility's self-service site, for customer e-mails.
// The key names utility, connection and month; it is encoded by the suite's
// link encoder, which the site's bill page reverses. The key only obscures
// those numbers: the site's design, not a secret.

#include "platform/db/banco.h"

#include <functional>

namespace suite {

// Turns the plain text of a link (year, month, connection, utility) into
// its key. By default Base64url of the text as it stands.
using CodificadorLink = std::function<QString(const QString &)>;
void defineCodificadorLink(CodificadorLink codificador);

// Mode 1: one link to the bill of `referencia` (yyyymm), its address as its
// text. Mode 2: one link per open bill of the connection, of the month
// `referencia` when given. Any other mode, or no bill: an empty text. A
// connection or utility code longer than its place in the key (5 and 4
// digits) builds no link: an empty text, and a box says which.
QString Monta_LinksContaEmail(db::Connection &contas, qint32 cod_ligacao, const QString &referencia, int modo);

} // namespace suite
