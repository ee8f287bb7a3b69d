#include "requests/registration/anexos_ligacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace rq::anexolig {

namespace {

const char *kPrefixoLig = "USU_";

QString subpasta(bool imagem)
{
    return imagem ? "IMG" : "DOC";
}

} // namespace

QString pegatipo(const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    const int p = nome.lastIndexOf('.');
    return p <= 0 ? QString() : nome.mid(p);
}

bool NomeValido(const QString &nome)
{
    if (nome.trimmed().isEmpty() || nome.contains("..") || nome.size() > 200)
        return false;
    for (const QChar ch : nome)
        if (ch.unicode() < 32 || QString("/\\:*?\"<>|").contains(ch))
            return false;
    return true;
}

QString PastaLigacao(const QString &raiz, const QString &ligacao)
{
    return QDir(raiz).filePath(ligacao.trimmed().left(5));
}

QStringList Lista(const QString &raiz, const QString &ligacao, bool imagem)
{
    QStringList out;
    const QDir d(QDir(PastaLigacao(raiz, ligacao)).filePath(subpasta(imagem)));
    for (const QString &f : d.entryList(QDir::Files, QDir::Name))
        if (f.startsWith("USU"))
            out << f.mid(4);
    return out;
}

QString Caminho(const QString &raiz, const QString &ligacao, bool imagem, const QString &mostrado)
{
    if (!NomeValido(mostrado) || !NomeValido(ligacao.trimmed().left(5)))
        return {};
    return QDir(QDir(PastaLigacao(raiz, ligacao)).filePath(subpasta(imagem))).filePath(kPrefixoLig + mostrado);
}

Adicao Adiciona(const QString &raiz, const QString &ligacao, bool imagem, const QString &nome, const QString &origem,
                const std::function<bool()> &audita)
{
    const QString destino = Caminho(raiz, ligacao, imagem, nome + pegatipo(origem));
    if (destino.isEmpty() || !NomeValido(nome))
        return Adicao::NomeRecusado;
    const QString pasta = QFileInfo(destino).absolutePath();
    if (!QDir().mkpath(pasta))
        return Adicao::Falhou;
    const QString temporario = destino + ".tmp";
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        return Adicao::Falhou;
    QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (QFile::exists(destino) && !QFile::remove(destino)) {
        QFile::remove(temporario);
        return Adicao::Falhou;
    }
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        return Adicao::Falhou;
    }
    if (audita && !audita()) {
        QFile::remove(destino);
        return Adicao::Falhou;
    }
    return Adicao::Gravado;
}

bool DeleteFile(const QString &caminho)
{
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return true;
    QFile f(caminho);
    f.setPermissions(f.permissions() | QFile::WriteOwner);
    return f.remove();
}

bool Executavel(const QString &caminho)
{
    static const QSet<QString> tipos{"exe", "com", "bat", "cmd", "msi", "scr", "pif", "cpl", "vbs", "vbe", "js",
                                     "jse", "wsf", "wsh", "hta", "ps1", "psm1", "reg", "lnk", "jar", "sh", "bash",
                                     "py", "pl", "rb", "run", "bin", "app", "desktop", "appimage", "deb", "rpm",
                                     "dll", "so", "url", "inf", "msc", "gadget", "application"};
    const QFileInfo fi(caminho);
    return tipos.contains(fi.suffix().toLower()) || (fi.isFile() && fi.isExecutable());
}

} // namespace rq::anexolig
