/*
 * Turns failed file, image and network operations into Portuguese sentences that tell the clerk
 * what to check. The texts are only built and returned here; showing or throwing them is up to the
 * caller. FalhaArquivo looks at the folder and file on disk first and at the device's error code
 * after that, so it has to be called while the device still holds its error. FalhaImagem uses it
 * for an image file that cannot be opened, and FalhaRede sorts a reply's error code into its own
 * set of sentences.
 */
#include "common/falha_arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QNetworkReply>

namespace rq {

QString FalhaArquivo(const QFileDevice &f, AcaoArquivo acao, const QString &oQue, NomeArquivo nome)
{
    const QFileInfo i(f.fileName());
    const bool ler = acao == AcaoArquivo::Ler;
    // The three values go in with one arg() call, which does not search the values it has put in;
    // a file name containing "%1" is kept as it is.
    QString texto = QString::fromUtf8("Não foi possível %1 %2 %3")
                        .arg(ler ? QString::fromUtf8("ler") : QString::fromUtf8("gravar"), oQue,
                             nome == NomeArquivo::Caminho ? QDir::toNativeSeparators(f.fileName()) : i.fileName());
    // Only EPasta adds the folder: SoNome stops at the file name, and Caminho already gave the
    // whole path.
    if (nome == NomeArquivo::EPasta)
        texto += QString::fromUtf8(" na pasta ") + QDir::toNativeSeparators(i.absolutePath());
    // The cause as far as the clerk can act on it.
    if (!QFileInfo(i.absolutePath()).isDir())
        return texto + QString::fromUtf8(": a pasta não existe. Verifique o caminho informado.");
    // Checked after the folder, because a missing folder makes the file missing too and is the
    // more useful thing to name. When writing, a file that does not exist yet is normal.
    if (ler && !i.exists())
        return texto + QString::fromUtf8(": o arquivo não existe. Verifique o nome e a pasta.");
    switch (f.error()) {
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return texto + (ler ? QString::fromUtf8(". Verifique se o arquivo pode ser lido por este usuário e se não "
                                                "está aberto em outro programa.")
                            : QString::fromUtf8(". Verifique se a pasta pode ser gravada por este usuário e se o "
                                                "arquivo não está aberto em outro programa."));
    // Disk space is a cause only when writing; a read that ends in these codes gets the general
    // sentence about a damaged file or an unreachable folder.
    case QFileDevice::ResourceError:
    case QFileDevice::WriteError:
        if (!ler)
            return texto + QString::fromUtf8(". Verifique se há espaço em disco e se a pasta pode ser gravada.");
        break;
    default:
        break;
    }
    return texto + (ler ? QString::fromUtf8(". Verifique se o arquivo não está danificado e se a pasta ainda está "
                                            "acessível.")
                        : QString::fromUtf8(". Verifique se há espaço em disco e se a pasta pode ser gravada."));
}

// For an image that has already failed to decode. Opening it again separates the causes: if that
// fails, the reason is the file's, and if it works, the content is not a readable image.
QString FalhaImagem(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return FalhaArquivo(f, AcaoArquivo::Ler, QString::fromUtf8("a imagem"));
    const QFileInfo i(arquivo);
    return QString::fromUtf8("Não foi possível ler a imagem %1 na pasta %2: o arquivo não é uma imagem ou está "
                             "danificado.")
        .arg(i.fileName(), QDir::toNativeSeparators(i.absolutePath()));
}

// The sentences begin in lower case or with the service's name, so they can follow a caller's own
// words.
QString FalhaRede(const QNetworkReply &r, const QString &servico, bool feminino)
{
    const QString a = feminino ? "a" : "o";
    switch (r.error()) {
    case QNetworkReply::TimeoutError:
    // Qt gives this code to a reply that was aborted, so a request the program itself gives up on
    // reads as one not answered in time.
    case QNetworkReply::OperationCanceledError:
        return servico + QString::fromUtf8(" não respondeu a tempo. Tente novamente; se persistir, verifique a "
                                           "conexão de rede.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return servico + QString::fromUtf8(" não pôde ser alcançad%1. Verifique a conexão de rede e o endereço "
                                           "configurado.")
                             .arg(a);
    case QNetworkReply::RemoteHostClosedError:
        return QString::fromUtf8("a conexão com ") + servico +
               QString::fromUtf8(" caiu antes da resposta. Tente novamente.");
    case QNetworkReply::SslHandshakeFailedError:
        return QString::fromUtf8("a conexão segura com ") + servico +
               QString::fromUtf8(" não pôde ser estabelecida. Verifique o endereço configurado e o certificado do "
                                 "servidor.");
    // HTTP failures end here too. The number is Qt's error code, not the HTTP status: a 404 shows
    // as 203.
    default:
        return QString::fromUtf8("falha de comunicação com ") + servico +
               QString::fromUtf8(" (código %1). Tente novamente; se persistir, entre em contato com o suporte.")
                   .arg(int(r.error()));
    }
}

} // namespace rq
