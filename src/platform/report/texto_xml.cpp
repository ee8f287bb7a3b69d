/*
 * Turns the error state of an XML reader into a Portuguese sentence for the user. OndeXml gives
 * the line and, except when the text ended early, the column, then appends what EsperadoXml says
 * was expected there.
 */
#include "platform/report/texto_xml.h"

#include <QXmlStreamReader>

namespace rpt {

namespace {
// "do documento", "de <DADOS>".
QString doElemento(const QString &raiz)
{
    // The name is cut to 40 characters so that a very long one cannot swell the message.
    return raiz.isEmpty() ? QString::fromUtf8("do documento") : "de <" + raiz.left(40) + ">";
}
} // namespace

QString EsperadoXml(const QXmlStreamReader &x, const QString &raiz)
{
    if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QString::fromUtf8("o texto acaba antes do fim; era esperado o fechamento ") + doElemento(raiz);
    // The reader tells its not-well-formed cases apart by text only.
    const QString t = x.errorString();
    // Text that matches none of these tests, including the empty text of a reader without error,
    // ends in the general sentence at the bottom.
    if (t.contains("tag mismatch"))
        return QString::fromUtf8("era esperada a marca que fecha o elemento aberto, veio outra");
    if (t.contains("Extra content"))
        return QString::fromUtf8("era esperado o fim do documento") +
               (raiz.isEmpty() ? QString() : QString::fromUtf8(" depois ") + doElemento(raiz)) +
               QString::fromUtf8(", veio mais texto");
    if (t.contains("character"))
        return QString::fromUtf8("era esperado texto XML, veio um caractere inválido");
    return QString::fromUtf8("era esperada uma marca ou texto XML válido");
}

QString OndeXml(const QXmlStreamReader &x, const QString &raiz)
{
    QString onde = QString::fromUtf8("linha ") + QString::number(x.lineNumber());
    if (x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        onde += QString::fromUtf8(", coluna ") + QString::number(x.columnNumber());
    return onde + ": " + EsperadoXml(x, raiz);
}

} // namespace rpt
