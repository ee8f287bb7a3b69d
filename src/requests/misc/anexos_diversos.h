#pragma once
// The misc request window's attachments beyond what it shares with the
// consultation (consult/anexos.h): the files a self-service link request
// uploaded, moved into the request's folder, and the check that a file
// opened from the lists is a document, never a program.

#include <QString>
#include <QStringList>
#include <functional>

namespace rq::diversos {

// A file the desktop must not open from an attachment list: a program or
// a script, by its extension or its executable bit.
bool AnexoExecutavel(const QString &caminho);

// Moves the link folder's files of solicitation `numeroLink` (name cut at
// "_" equal to the number, ending in JPG, JPEG, PNG or PDF) into the
// request's folder `chave` under `raiz`: images to IMG, PDFs to DOC, as
// "PLG_" + the file name. Each file is copied whole, then deleted from the
// link folder; `movido` hears each one. Stops at the first failure (false);
// the files moved before stay moved.
bool MoveAnexosLink(const QString &raiz, const QString &chave, const QString &pastaLink, qint32 numeroLink,
                    const std::function<void(const QString &)> &movido);

} // namespace rq::diversos
