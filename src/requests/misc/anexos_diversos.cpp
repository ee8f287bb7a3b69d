/*
 * Recognises files that can run as programs and moves the files lying in a link's folder into a
 * request's own attachments. The move records and removes one file at a time, so a failure leaves
 * the earlier files moved and the later ones still in the link's folder.
 */
#include "requests/misc/anexos_diversos.h"

#include "consult/anexos.h"

#include <QDir>
#include <QFileInfo>

namespace rq::diversos {

bool AnexoExecutavel(const QString &caminho)
{
    static const QStringList programas{"exe", "com", "bat", "cmd", "msi", "scr", "pif", "cpl", "hta", "jar",
                                       "js",  "jse", "vbs", "vbe", "wsf", "wsh", "ps1", "psm1", "sh", "bash",
                                       "csh", "ksh", "zsh", "py",  "pl",  "rb",  "php", "run", "bin", "appimage",
                                       "desktop", "lnk", "reg", "inf", "dll", "so", "app", "command", "deb", "rpm"};
    const QFileInfo f(caminho);
    if (f.isDir() || f.isExecutable())
        return true;
    // pegatipo keeps the dot, hence mid(1); lower case lets "X.EXE" match the list. For a path
    // that does not exist, this name test alone decides.
    return programas.contains(consulta::pegatipo(f.fileName()).mid(1).toLower());
}

bool MoveAnexosLink(const QString &raiz, const QString &chave, const QString &pastaLink, qint32 numeroLink,
                    const std::function<void(const QString &)> &movido)
{
    const QDir link(pastaLink);
    const QString numero = QString::number(numeroLink);
    int tomados = 0;
    for (const QFileInfo &f : link.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString nome = f.fileName();
        // The part before the first underscore must equal the link number: for link 12, "12_a.pdf"
        // is taken and "123_a.pdf" is not.
        if (nome.section('_', 0, 0) != numero)
            continue;
        const QString ext = consulta::pegatipo(nome).toUpper();
        const bool imagem = ext == ".JPG" || ext == ".JPEG" || ext == ".PNG";
        if (!imagem && ext != ".PDF")
            continue;
        // Past 9999 matching files the rest stay in the folder, and the call still returns true.
        if (++tomados > 9999)
            break;
        const QString base = nome.left(nome.size() - ext.size());
        const auto r = consulta::AdicionaAnexo(raiz, chave,
                                               imagem ? consulta::TipoAnexo::Imagem : consulta::TipoAnexo::Documento,
                                               base, f.absoluteFilePath(), [] { return true; });
        // The link's copy goes only once the request's copy is whole.
        if (r != consulta::ResultadoAnexo::Gravado || !QFile::remove(f.absoluteFilePath()))
            return false;
        if (movido)
            movido(nome);
    }
    return true;
}

} // namespace rq::diversos
