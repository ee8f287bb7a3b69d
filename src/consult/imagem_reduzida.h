#pragma once
// Pictures stored with a work order's results are kept small: read, scaled
// and written back as JPEG of quality 50.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>

namespace rq::consulta {

// The JPEG bytes of `arquivo` at the size `tamanho` gives for the
// original's; empty with "ERROR: " + the reason in `erro` when the picture
// cannot be read or written.
QByteArray JpegReduzido(const QString &arquivo, const std::function<QSize(const QSize &)> &tamanho,
                        QString *erro = nullptr);

} // namespace rq::consulta
