#include "consult/anexos.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace rq::consulta {

namespace {

const QString kPrefixoAnexo = QStringLiteral("PLG_");

QString pastaTipo(TipoAnexo tipo) { return tipo == TipoAnexo::Imagem ? QStringLiteral("IMG") : QStringLiteral("DOC"); }

// The key's folder of that kind, when the key is a plain folder name.
QString pastaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo)
{
    if (raiz.trimmed().isEmpty() || !NomeAnexoValido(chave))
        return QString();
    return QDir(QDir(raiz).filePath(chave)).filePath(pastaTipo(tipo));
}

// The file lies inside its folder once both are resolved.
bool dentroDe(const QString &pasta, const QString &arquivo)
{
    const QString p = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
    const QString a = QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath());
    return a.startsWith(p + "/") && QFileInfo(a).dir() == QDir(p);
}

std::function<bool(const QString &)> &abridorAnexo()
{
    static std::function<bool(const QString &)> f;
    return f;
}

} // namespace

bool AbreAnexo(const QString &caminho)
{
    static const QStringList programas{"exe", "com", "bat", "cmd", "msi", "scr", "pif", "ps1", "vbs", "vbe", "js",
                                       "jse", "wsf", "wsh", "hta", "cpl", "jar", "sh", "desktop", "appimage", "run",
                                       "lnk", "reg"};
    const QFileInfo f(caminho);
    if (!f.isFile() || f.isExecutable() || programas.contains(f.suffix().toLower()))
        return false;
    if (abridorAnexo())
        return abridorAnexo()(f.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(f.absoluteFilePath()));
}

void defineAbridorAnexo(std::function<bool(const QString &)> abre) { abridorAnexo() = std::move(abre); }

QString pegatipo(const QString &caminho)
{
    const int ponto = caminho.lastIndexOf('.');
    if (ponto <= 0)
        return QString();
    return caminho.mid(ponto);
}

bool NomeAnexoValido(const QString &nome)
{
    static const QRegularExpression proibidos(R"([\\/:*?"<>|\x00-\x1f])");
    const QString t = nome.trimmed();
    return !t.isEmpty() && t == nome && !t.contains("..") && !proibidos.match(t).hasMatch() && t != ".";
}

QString ChaveTemporaria(const QDateTime &carga, const QString &estacao, qint64 processo)
{
    return "temp_" + carga.toString("ddMMyyyyhhmmss") + "_" + estacao.trimmed() + "_" + QString::number(processo);
}

QStringList ListaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo)
{
    QStringList out;
    const QString pasta = pastaAnexos(raiz, chave, tipo);
    if (pasta.isEmpty())
        return out;
    for (const QString &arquivo : QDir(pasta).entryList(QDir::Files, QDir::Name))
        if (arquivo.left(3) == "PLG")
            out << arquivo.mid(4);
    return out;
}

QString CaminhoAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado)
{
    const QString pasta = pastaAnexos(raiz, chave, tipo);
    if (pasta.isEmpty() || !NomeAnexoValido(nomeMostrado))
        return QString();
    const QString arquivo = QDir(pasta).filePath(kPrefixoAnexo + nomeMostrado);
    return dentroDe(pasta, arquivo) ? arquivo : QString();
}

ResultadoAnexo AdicionaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nome,
                             const QString &origem, const std::function<bool()> &substitui)
{
    if (nome.trimmed().isEmpty())
        return ResultadoAnexo::SemNome;
    if (origem.trimmed().isEmpty())
        return ResultadoAnexo::SemOrigem;
    const QString extensao = pegatipo(QFileInfo(origem).fileName());
    const QString destino = CaminhoAnexo(raiz, chave, tipo, nome + extensao);
    if (destino.isEmpty())
        return ResultadoAnexo::NomeRecusado;
    if (!QDir().mkpath(raiz))
        return ResultadoAnexo::Falhou;
    const QDir dirRaiz(raiz);
    if (!dirRaiz.exists(chave) &&
        !(dirRaiz.mkdir(chave) && QDir(dirRaiz.filePath(chave)).mkdir("IMG") && QDir(dirRaiz.filePath(chave)).mkdir("DOC")))
        return ResultadoAnexo::Falhou;
    if (!QFileInfo(destino).dir().exists() || !QFileInfo(origem).isFile())
        return ResultadoAnexo::Falhou;
    if (QFileInfo::exists(destino) && !(substitui && substitui()))
        return ResultadoAnexo::Mantido;
    const QString temporario = destino + ".parcial" + QString::number(QCoreApplication::applicationPid());
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        return ResultadoAnexo::Falhou;
    if (QFileInfo::exists(destino) && !QFile::remove(destino)) {
        QFile::remove(temporario);
        return ResultadoAnexo::Falhou;
    }
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        return ResultadoAnexo::Falhou;
    }
    return ResultadoAnexo::Gravado;
}

bool ApagaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado)
{
    const QString arquivo = CaminhoAnexo(raiz, chave, tipo, nomeMostrado);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    QFile f(arquivo);
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

QString TextoAuditoriaAnexo(const QString &numeroTela, TipoAnexo tipo, bool adicionado, const QString &nome)
{
    QString resto;
    if (tipo == TipoAnexo::Imagem)
        resto = adicionado ? ": Imagem(" + nome + ") adicionada" : ": Imagem(" + nome + ") deleteda";
    else
        resto = adicionado ? ": documento(" + nome + ") adicionado" : ": Documento(" + nome + ") deleteda";
    return numeroTela + resto;
}

} // namespace rq::consulta
