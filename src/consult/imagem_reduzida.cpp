/*
 * Reads a picture file, scales it and encodes it as JPEG in memory, giving the bytes, or an empty
 * array with the reason in `erro` when one is passed.
 */
#include "consult/imagem_reduzida.h"
#include "common/falha_arquivo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace rq::consulta {

QByteArray JpegReduzido(const QString &arquivo, const std::function<QSize(const QSize &)> &tamanho, QString *erro)
{
    QImageReader leitor(arquivo);
    const QImage original = leitor.read();
    if (original.isNull()) {
        if (erro)
            *erro = "ERROR: " + FalhaImagem(arquivo);
        return {};
    }
    // Proportions are not kept: the picture is stretched to exactly the size `tamanho` returns, so
    // a caller wanting them must work them out there.
    const QImage reduzida = original.scaled(tamanho(original.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "jpeg");
    escritor.setQuality(50);
    if (!escritor.write(reduzida)) {
        if (erro)
            *erro = "ERROR: " + QString::fromUtf8("Não foi possível converter a imagem %1 para JPEG.")
                                    .arg(QFileInfo(arquivo).fileName());
        return {};
    }
    return bytes;
}

} // namespace rq::consulta
