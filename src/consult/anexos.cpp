/*
 * Stores, lists, opens, moves and deletes attachment files under root/key/IMG and root/key/DOC.
 * CaminhoAnexo turns a shown name into a stored path and gives an empty string for a refused one;
 * adding and deleting by shown name go through it. Replacing and audited deletion share one
 * pattern: the old file is renamed aside, the risky step runs, and the old file is either put back
 * or removed. The two move functions bring files in from the link folder and from a staging
 * folder, reporting each one through a callback.
 */
#include "consult/anexos.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace rq::consulta {

namespace {

QString pastaTipo(TipoAnexo tipo) { return tipo == TipoAnexo::Imagem ? QStringLiteral("IMG") : QStringLiteral("DOC"); }

// The key's folder of that kind, when the key is a plain folder name.
QString pastaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo)
{
    // The key is checked before it is joined to the root, since a key such as "../x" would lead
    // out of it. The empty result is the refusal that ListaAnexos and CaminhoAnexo test for.
    if (raiz.trimmed().isEmpty() || !NomeAnexoValido(chave))
        return QString();
    return QDir(QDir(raiz).filePath(chave)).filePath(pastaTipo(tipo));
}

// The file lies inside its folder once both are resolved.
bool dentroDe(const QString &pasta, const QString &arquivo)
{
    const QString p = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
    const QString a = QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath());
    // The added "/" keeps a sibling folder such as IMG2 from passing as IMG, and the dir()
    // comparison demands a file directly in the folder, not one deeper down.
    return a.startsWith(p + "/") && QFileInfo(a).dir() == QDir(p);
}

// One function object for the whole process, created on first use; while it is empty AbreAnexo
// goes to the desktop.
std::function<bool(const QString &)> &abridorAnexo()
{
    static std::function<bool(const QString &)> f;
    return f;
}

// A hidden name beside a stored file, which no list shows.
QString aparteDe(const QString &arquivo)
{
    const QFileInfo f(arquivo);
    // In process 4711 "PLG_planta.pdf" becomes ".PLG_planta.pdf.aparte4711". Staying in the same
    // folder keeps the rename within one file system, and the leading dot also makes the name fail
    // ListaAnexos's test for the "PLG_" prefix.
    return f.dir().filePath("." + f.fileName() + ".aparte" + QString::number(QCoreApplication::applicationPid()));
}

} // namespace

bool AnexoExecutavel(const QString &caminho)
{
    static const QStringList programas{
        "exe", "com", "bat", "cmd", "msi", "scr", "pif", "cpl", "hta", "jar", "js", "jse", "vbs", "vbe", "wsf",
        "wsh", "ps1", "psm1", "sh", "bash", "csh", "ksh", "zsh", "py", "pl", "rb", "php", "run", "bin", "appimage",
        "desktop", "lnk", "reg", "inf", "dll", "so", "app", "command", "deb", "rpm", "url", "msc", "gadget",
        "application"};
    const QFileInfo f(caminho);
    // A folder counts as executable too, so it is refused. A path that does not exist is judged by
    // its extension alone.
    if (f.isDir() || (f.exists() && f.isExecutable()))
        return true;
    // "Setup.EXE" gives ".EXE", then "EXE", then "exe", which is in the list; a name without an
    // extension gives an empty text, which is not.
    return programas.contains(pegatipo(f.fileName()).mid(1).toLower());
}

bool AbreAnexo(const QString &caminho)
{
    const QFileInfo f(caminho);
    if (!f.isFile() || AnexoExecutavel(caminho))
        return false;
    // A replacement opener sees only paths that passed the checks above, in absolute form like the
    // desktop.
    if (abridorAnexo())
        return abridorAnexo()(f.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(f.absoluteFilePath()));
}

void defineAbridorAnexo(std::function<bool(const QString &)> abre) { abridorAnexo() = std::move(abre); }

QString pegatipo(const QString &caminho)
{
    // Either separator: a name chosen on another workstation may carry "\\".
    const QString nome = caminho.mid(std::max(caminho.lastIndexOf('/'), caminho.lastIndexOf('\\')) + 1);
    const int ponto = nome.lastIndexOf('.');
    // Covers no dot (-1) and a dot in front (0): ".perfil" has no type, while "planta.tar.gz"
    // gives ".gz". The dot is part of the result.
    if (ponto <= 0)
        return QString();
    return nome.mid(ponto);
}

bool NomeAnexoValido(const QString &nome)
{
    static const QRegularExpression proibidos(R"([\\/:*?"<>|\x00-\x1f])");
    const QString t = nome.trimmed();
    // Blanks at either end are refused, not trimmed, so the name checked is exactly the name used.
    // ".." is refused anywhere, even in "a..b", and the limit of 200 counts QString characters,
    // not bytes.
    return !t.isEmpty() && t == nome && t.size() <= 200 && !t.contains("..") && !proibidos.match(t).hasMatch() &&
           t != ".";
}

QString ChaveTemporaria(const QDateTime &carga, const QString &estacao, qint64 processo)
{
    // The result is used as a key and so must pass NomeAnexoValido: a workstation name with a
    // forbidden character would make each path under it come back empty.
    return "temp_" + carga.toString("ddMMyyyyhhmmss") + "_" + estacao.trimmed() + "_" + QString::number(processo);
}

QStringList ListaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &prefixo)
{
    QStringList out;
    const QString pasta = pastaAnexos(raiz, chave, tipo);
    if (pasta.isEmpty())
        return out;
    // A copy's temporary name ends in ".parcial" and the writer's process.
    static const QRegularExpression parcial(R"(\.parcial\d+$)");
    // A folder that does not exist yet lists as empty. Files without the prefix are skipped, and
    // "PLG_planta.pdf" is shown as "planta.pdf", the form CaminhoAnexo expects back.
    for (const QString &arquivo : QDir(pasta).entryList(QDir::Files, QDir::Name))
        if (arquivo.startsWith(prefixo) && !parcial.match(arquivo).hasMatch())
            out << arquivo.mid(prefixo.size());
    return out;
}

// The shown name is checked before the prefix is added. A path comes back whether or not the file
// exists, so callers test that themselves.
QString CaminhoAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado,
                     const QString &prefixo)
{
    const QString pasta = pastaAnexos(raiz, chave, tipo);
    if (pasta.isEmpty() || !NomeAnexoValido(nomeMostrado))
        return QString();
    const QString arquivo = QDir(pasta).filePath(prefixo + nomeMostrado);
    return dentroDe(pasta, arquivo) ? arquivo : QString();
}

// The order matters: everything that can be refused is tested first, then the copy is made beside
// the destination, then registra runs, and only then does the old file give way to the new one.
ResultadoAnexo AdicionaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nome,
                             const QString &origem, const std::function<bool()> &substitui, const QString &prefixo,
                             const std::function<bool()> &registra)
{
    if (nome.trimmed().isEmpty())
        return ResultadoAnexo::SemNome;
    if (origem.trimmed().isEmpty())
        return ResultadoAnexo::SemOrigem;
    // No root configured: the copy is tried and fails.
    if (raiz.trimmed().isEmpty())
        return ResultadoAnexo::Falhou;
    // The stored type comes from the source, not from the typed name: "planta" with source
    // "Foto.JPG" becomes "PLG_planta.JPG".
    const QString destino = CaminhoAnexo(raiz, chave, tipo, nome + pegatipo(origem), prefixo);
    if (destino.isEmpty())
        return ResultadoAnexo::NomeRecusado;
    if (!QDir().mkpath(raiz))
        return ResultadoAnexo::Falhou;
    const QDir dirRaiz(raiz);
    // IMG and DOC are made only together with a new key folder; when an existing one lacks the
    // folder needed, the next test gives Falhou.
    if (!dirRaiz.exists(chave) &&
        !(dirRaiz.mkdir(chave) && QDir(dirRaiz.filePath(chave)).mkdir("IMG") && QDir(dirRaiz.filePath(chave)).mkdir("DOC")))
        return ResultadoAnexo::Falhou;
    if (!QFileInfo(destino).dir().exists() || !QFileInfo(origem).isFile())
        return ResultadoAnexo::Falhou;
    // Without a substitui callback an existing file is kept, so replacing needs an explicit yes.
    if (QFileInfo::exists(destino) && !(substitui && substitui()))
        return ResultadoAnexo::Mantido;
    const QString temporario = destino + ".parcial" + QString::number(QCoreApplication::applicationPid());
    // QFile::copy does not overwrite, so a leftover of the same name would make the copy fail.
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        return ResultadoAnexo::Falhou;
    if (registra && !registra()) {
        QFile::remove(temporario);
        return ResultadoAnexo::Falhou;
    }
    // The old file is set aside, not removed, until the new one is in place.
    const QString aparte = aparteDe(destino);
    // Remembers whether there is an old file, for both the step aside and the way back.
    const bool havia = QFileInfo::exists(destino);
    // QFile::rename will not replace an existing file either, so a leftover set aside earlier has
    // to go first.
    DeleteFile(aparte);
    if (havia && !QFile::rename(destino, aparte)) {
        QFile::remove(temporario);
        return ResultadoAnexo::Falhou;
    }
    // If the new file cannot take its name, it is removed and the old one gets its name back,
    // leaving the folder as it was found.
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        if (havia)
            QFile::rename(aparte, destino);
        return ResultadoAnexo::Falhou;
    }
    // The result is ignored on purpose of the order: the new file is already in place, and a
    // leftover keeps its hidden name.
    DeleteFile(aparte);
    return ResultadoAnexo::Gravado;
}

bool ApagaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado)
{
    const QString arquivo = CaminhoAnexo(raiz, chave, tipo, nomeMostrado);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    return DeleteFile(arquivo);
}

// A missing file counts as success, which lets callers clear a possible leftover without looking
// first.
bool DeleteFile(const QString &caminho)
{
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return true;
    QFile f(caminho);
    // Adds the owner's write permission, because a read-only file cannot be removed on Windows.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

Apagamento DeleteFileRegistrado(const QString &caminho, const std::function<bool()> &registra)
{
    const QFileInfo f(caminho);
    if (caminho.isEmpty() || !f.exists())
        return Apagamento::JaApagado;
    const QString aparte = aparteDe(caminho);
    DeleteFile(aparte);
    // The rename is the real test of whether the file can be deleted: one that cannot be moved
    // gives Falhou before registra is asked, so no row is written for it.
    if (!QFile::rename(caminho, aparte))
        return Apagamento::Falhou;
    if (registra && !registra()) {
        QFile::rename(aparte, caminho);
        return Apagamento::NaoRegistrado;
    }
    // The file has already left its own name and the row is accepted, so the answer is Apagado
    // whatever this last removal gives.
    DeleteFile(aparte);
    return Apagamento::Apagado;
}

Apagamento ApagaAnexoRegistrado(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado,
                                const std::function<bool()> &registra)
{
    const QString arquivo = CaminhoAnexo(raiz, chave, tipo, nomeMostrado);
    if (arquivo.isEmpty())
        return Apagamento::Falhou;
    return DeleteFileRegistrado(arquivo, registra);
}

QString TextoApagamento(Apagamento r, TipoAnexo tipo, const QString &nomeMostrado)
{
    const bool imagem = tipo == TipoAnexo::Imagem;
    switch (r) {
    case Apagamento::Apagado:
    // A refused audit row also gives an empty text, so a caller that wants a message for it must
    // supply one.
    case Apagamento::NaoRegistrado:
        return {};
    case Apagamento::JaApagado:
        return QString::fromUtf8(imagem ? "A imagem '%1' já não existe: foi apagada em outra estação. Nada foi feito."
                                        : "O documento '%1' já não existe: foi apagado em outra estação. Nada foi "
                                          "feito.")
            .arg(nomeMostrado);
    case Apagamento::Falhou:
        break;
    }
    return QString::fromUtf8("Não foi possível apagar o arquivo. Verifique se ele está em uso e tente novamente.");
}

bool MoveAnexosLink(const QString &raiz, const QString &chave, const QString &pastaLink, qint32 numeroLink,
                    const std::function<void(const QString &)> &movido)
{
    const QDir link(pastaLink);
    const QString numero = QString::number(numeroLink);
    int tomados = 0;
    // The listing is taken whole before the loop, so removing files along the way does not disturb
    // it.
    for (const QFileInfo &f : link.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString nome = f.fileName();
        // The whole part before the first "_" must match: for 123, "123_planta.pdf" is taken,
        // while "1234_planta.pdf" and "0123_planta.pdf" are not. "123.pdf" has no "_", so its full
        // name is compared and differs.
        if (nome.section('_', 0, 0) != numero)
            continue;
        const QString ext = pegatipo(nome).toUpper();
        const bool imagem = ext == ".JPG" || ext == ".JPEG" || ext == ".PNG";
        if (!imagem && ext != ".PDF")
            continue;
        // Only files of this number and of an accepted type are counted; the 10000th ends the
        // loop.
        if (++tomados > 9999)
            break;
        // Cuts the type because AdicionaAnexo adds it again from the source: "123_planta.pdf"
        // gives "123_planta" and is stored as "PLG_123_planta.pdf".
        const QString base = nome.left(nome.size() - ext.size());
        // Always replaces, so a retry after a file was copied but not removed from the link folder
        // writes over its own earlier copy.
        const auto r = AdicionaAnexo(raiz, chave, imagem ? TipoAnexo::Imagem : TipoAnexo::Documento, base,
                                     f.absoluteFilePath(), [] { return true; });
        // The link's copy goes only once the request's copy is whole.
        if (r != ResultadoAnexo::Gravado || !QFile::remove(f.absoluteFilePath()))
            return false;
        if (movido)
            movido(nome);
    }
    return true;
}

bool MovePastaAnexos(const QString &raiz, const QString &temporaria, const QString &destino, QString &erro,
                     const std::function<void(TipoAnexo, const QString &)> &movido)
{
    const QDir dirRaiz(raiz);
    const QString origem = dirRaiz.filePath(temporaria);
    // No staging folder means nothing was staged, which is success.
    if (temporaria.trimmed().isEmpty() || !QFileInfo(origem).isDir())
        return true;
    if (!NomeAnexoValido(destino)) {
        erro = QStringLiteral("Pasta de destino inválida: ") + destino;
        return false;
    }
    const QString alvo = dirRaiz.filePath(destino);
    // Used when the whole folder was renamed: it reads the names at the new place, IMG before DOC,
    // and passes them with their "PLG_" still in front.
    auto avisa = [&](const QString &pasta) {
        if (!movido)
            return;
        for (const char *sub : {"IMG", "DOC"})
            for (const QString &f : QDir(QDir(pasta).filePath(sub)).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                movido(QString(sub) == "IMG" ? TipoAnexo::Imagem : TipoAnexo::Documento, f);
    };
    // The quick way, one rename for everything. If the target exists or the rename fails, the
    // files are moved singly below.
    if (!QFileInfo::exists(alvo) && QDir().rename(origem, alvo)) {
        avisa(alvo);
        return true;
    }
    // The request's folder exists already: the files go into it, one by one,
    // images first.
    const QDir de(origem);
    QStringList todos;
    // Collects paths relative to the staging folder, going down into subfolders; it is a
    // std::function because a lambda has to be named to call itself.
    std::function<void(const QString &)> anda = [&](const QString &sub) {
        const QDir d(de.filePath(sub));
        for (const QFileInfo &f :
             d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            if (f.isDir())
                anda(sub.isEmpty() ? f.fileName() : sub + "/" + f.fileName());
            else
                todos << (sub.isEmpty() ? f.fileName() : sub + "/" + f.fileName());
    };
    anda({});
    // Stable, so each group keeps its order: DOC/a.pdf, IMG/b.jpg, IMG/c.jpg becomes IMG/b.jpg,
    // IMG/c.jpg, DOC/a.pdf.
    std::stable_partition(todos.begin(), todos.end(), [](const QString &r) { return r.startsWith("IMG/"); });
    for (const QString &rel : todos) {
        const QString novo = QDir(alvo).filePath(rel);
        QDir().mkpath(QFileInfo(novo).path());
        // Stopping here leaves the earlier files moved and reported and the rest staged, so a
        // later call goes on with what remains.
        if (QFileInfo::exists(novo) || !QFile::rename(de.filePath(rel), novo)) {
            erro = QStringLiteral("Não foi possível mover o arquivo ") + de.filePath(rel) + QStringLiteral(" para ") + novo;
            return false;
        }
        // Both folder prefixes are four characters long, so mid(4) leaves the file name. Files
        // outside IMG and DOC are moved but not reported.
        if (movido && (rel.startsWith("IMG/") || rel.startsWith("DOC/")))
            movido(rel.startsWith("IMG/") ? TipoAnexo::Imagem : TipoAnexo::Documento, rel.mid(4));
    }
    // Reached only once each listed file has moved; the early return above keeps the staging
    // folder.
    QDir(origem).removeRecursively();
    return true;
}

QString TextoAuditoriaAnexo(const QString &numeroTela, TipoAnexo tipo, bool adicionado, const QString &nome,
                            bool movido)
{
    // movido matters only for an added document, where it changes "documento(" to "Documento(";
    // the other three texts ignore it.
    QString resto;
    if (tipo == TipoAnexo::Imagem)
        resto = adicionado ? ": Imagem(" + nome + ") adicionada" : ": Imagem(" + nome + ") deleteda";
    else
        resto = adicionado ? (movido ? ": Documento(" : ": documento(") + nome + ") adicionado"
                           : ": Documento(" + nome + ") deleteda";
    return numeroTela + resto;
}

} // namespace rq::consulta
