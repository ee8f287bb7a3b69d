#pragma once
// Where an XML reader stopped and what it expected there, in the clerk's
// words: the reader's own text is English and names no element of ours.

#include <QString>

class QXmlStreamReader;

namespace rpt {

// "linha 3, coluna 7: era esperada …" ("linha 3: o texto acaba antes do
// fim; …" when the text ended early). `raiz` names the element that was
// open, empty for the whole document.
QString OndeXml(const QXmlStreamReader &x, const QString &raiz);

// The same without the place: what was expected where the reader stopped.
QString EsperadoXml(const QXmlStreamReader &x, const QString &raiz);

} // namespace rpt
