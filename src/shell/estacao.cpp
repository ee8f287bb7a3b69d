/*
 * Keeps workstation settings in an INI file addressed by registry-style paths, and reads the
 * host's name and address and the developer start file. Acessa_Registro picks a path by mode and
 * works through a short-lived Registro, which flushes the file when it goes out of scope.
 * Directory values go further: after being stored they are read back and copied into the tables of
 * estado(). The paths under "SOFTWARE/" are built from estado().ChaveRegistro, so that must be set
 * before they are used; changing it later makes stored values unreachable.
 */
#include "shell/estacao.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <fcntl.h>
#include <unistd.h>

namespace rq {

namespace {

// Empty means the default under PastaDados(). The path is worked out anew at each call, so a
// change takes effect with the next Registro.
QString gArquivoEstacao;

// Owner-only from the first byte: the file may hold a server password.
void criaPrivado(const QString &caminho)
{
    if (QFile::exists(caminho))
        return;
    // O_CREAT makes the file but not its folders, so the path is made first.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // O_EXCL makes the open fail if another process created the file since the check above; that
    // file is then left as it is.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0)
        ::close(fd);
}

// One access to the settings file. It belongs on the stack: the destructor writes pending values
// out and sets the permissions again, and does neither after a pure read.
class Registro {
public:
    Registro() : s_(ArquivoEstacao(), QSettings::IniFormat) {}
    ~Registro()
    {
        if (escreveu_) {
            // The sync comes first so that the permissions land on the file as finally written.
            s_.sync();
            QFile::setPermissions(ArquivoEstacao(), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    bool existe(const QString &chave)
    {
        // A key exists when it holds at least one value directly, even an empty one. Subkeys alone
        // do not count.
        s_.beginGroup(chave);
        const bool e = !s_.childKeys().isEmpty();
        s_.endGroup();
        return e;
    }
    QString le(const QString &chave, const QString &nome)
    {
        QString v = s_.value(chave + "/" + nome).toString();
        if (v.endsWith(QChar(0)))
            v.chop(1);
        return v;
    }
    void grava(const QString &chave, const QString &nome, const QString &valor)
    {
        // The file must exist with its narrow permissions before QSettings writes, or QSettings
        // would create it with default ones.
        if (!escreveu_)
            criaPrivado(ArquivoEstacao());
        s_.setValue(chave + "/" + nome, valor);
        escreveu_ = true;
    }
private:
    QSettings s_;
    bool escreveu_ = false;
};

// The executable's file name, used as a path part so that each program name has its own directory
// block. The fixed name serves when Qt gives no path.
QString programa()
{
    const QString f = QCoreApplication::applicationFilePath();
    return f.isEmpty() ? QString("requerimento") : QFileInfo(f).fileName();
}

struct Sistema {
    int codigo;
    const char *sufixo;    // value names: "BD " / "Exe " + key word + suffix
    const char *subpasta;  // default folder under the base ("" = the base)
};

// The codes are the keys of Diretorios_BD and Diretorios_Exe, and the suffixes are part of stored
// value names. Changing a suffix orphans the values already in the settings file.
const Sistema kSistemas[] = {
    {901, "Vandrel", ""},
    {903, "Contas", "Contas"},
    {908, "Atendimento", "AtendimentoPub"},
    {910, "Protocolo", ""},
    {911, "Recebimento", ""},
    {914, "Requerimento", "Requerimento"},
    {916, "DividaAtiva", "DivAtiva"},
};

// With base "/d" and key word "K", system 903 gives "/d/KContas", while 901, having no subfolder,
// gives "/d" itself.
QString pastaPadrao(const QString &base, const Sistema &s)
{
    const QString k = estado().ChaveRegistro;
    return QString(s.subpasta).isEmpty() ? base : base + "/" + k + s.subpasta;
}

// Puts one directory value in its place of the process-wide tables.
void guarda(const QString &nome, const QString &valor)
{
    Estado &e = estado();
    const QString k = e.ChaveRegistro;
    for (const Sistema &s : kSistemas) {
        if (nome == "BD " + k + s.sufixo)
            e.Diretorios_BD[s.codigo] = valor;
        else if (nome == "Exe " + k + s.sufixo)
            e.Diretorios_Exe[s.codigo] = valor;
    }
    if (nome == "Rpt " + k + "Conta")
        e.Diretorios_Rpt = valor;
}

QStringList nomesDiretorios()
{
    const QString k = estado().ChaveRegistro;
    QStringList n;
    for (const Sistema &s : kSistemas)
        n << "BD " + k + s.sufixo;
    for (const Sistema &s : kSistemas)
        n << "Exe " + k + s.sufixo;
    n << "Rpt " + k + "Conta";
    return n;
}

// Mode 0. An empty `nome` means the whole set of directories, otherwise that one value. The
// outcome goes to the tables of estado(); `valor` changes only when it came in empty and the
// default folder was filled in.
void modoDiretorios(Registro &r, const QString &nome, QString &valor)
{
    Estado &e = estado();
    const QString k = e.ChaveRegistro;
    e.ArquivoBD_Vandrel = e.BaseArquivoLocal + ".sqlite";
    // This key names the program whose directory block is in force. A stored name wins over the
    // running executable's, which is used when none is stored or it is blank.
    const QString atual = "SOFTWARE/" + k + "/Atual/Diretorios";
    QString exe = r.existe(atual) ? r.le(atual, k + "Rede") : QString();
    if (exe.trimmed().isEmpty())
        exe = programa();
    r.grava(atual, k + "Rede", exe);
    const QString chave = "SOFTWARE/" + k + "/" + exe + "/Diretorios";

    bool escreve = true;
    // An empty `valor` asks for a read, but with no block stored yet it becomes a write of the
    // default folder. A `valor` that is given overwrites what was stored.
    if (valor.isEmpty()) {
        if (r.existe(chave))
            escreve = false;
        else
            valor = PastaDados();
    }
    if (escreve) {
        if (nome.isEmpty()) {
            for (const Sistema &s : kSistemas) {
                r.grava(chave, "BD " + k + s.sufixo, pastaPadrao(valor, s));
                r.grava(chave, "Exe " + k + s.sufixo, pastaPadrao(valor, s));
            }
            r.grava(chave, "Rpt " + k + "Conta", valor + "/" + k + "Contas");
        } else {
            r.grava(chave, nome, valor);
        }
    }
    // Values are taken from the settings rather than from `valor`, so the tables are filled the
    // same way whether or not anything was written above.
    if (nome.isEmpty()) {
        for (const QString &n : nomesDiretorios())
            guarda(n, r.le(chave, n));
    } else {
        guarda(nome, r.le(chave, nome));
    }
}

// Modes 1, 7, 9 and 10: a free text under "System".
void modoSistema(Registro &r, const QString &chave, QString &valor, bool criaSemValor)
{
    if (!r.existe(chave)) {
        // Modes 1 and 7 leave a missing key missing when there is nothing to store; modes 9 and 10
        // create it with an empty text, so later calls find it.
        if (valor.isEmpty() && !criaSemValor)
            return;
        r.grava(chave, "System", valor);
        return;
    }
    if (!valor.isEmpty())
        r.grava(chave, "System", valor);
    else
        valor = r.le(chave, "System");
}

} // namespace

QString PastaDados()
{
    // A relative RQ_DADOS is resolved against the current folder, so the result is an absolute
    // path.
    const QString env = qEnvironmentVariable("RQ_DADOS");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/dados";
}

QString ArquivoEstacao()
{
    return gArquivoEstacao.isEmpty() ? PastaDados() + "/estacao.ini" : gArquivoEstacao;
}

void defineArquivoEstacao(const QString &caminho) { gArquivoEstacao = caminho; }

void Acessa_Registro(int modo, const QString &nome, QString &valor)
{
    Registro r;
    const QString k = estado().ChaveRegistro;
    const QString reg = "SOFTWARE/" + k + "/Registro/";
    switch (modo) {
    case 0:
        modoDiretorios(r, nome, valor);
        break;
    case 1:
        modoSistema(r, reg + "WindowsCfg", valor, false);
        break;
    case 7:
        modoSistema(r, reg + "Protocolo", valor, false);
        break;
    case 9:
        modoSistema(r, reg + "BackupAutomatico", valor, true);
        break;
    case 10:
        modoSistema(r, reg + "ConversaoAutomatico", valor, true);
        break;
    case 2:
        // A missing key is written even when `valor` is empty, which then stays empty. Once the
        // key exists, an empty `valor` reads.
        if (!r.existe(reg + "Identificador") || !valor.isEmpty())
            r.grava(reg + "Identificador", "001", valor);
        else
            valor = r.le(reg + "Identificador", "001");
        break;
    case 3:
        if (!r.existe(reg + "LocalProc")) {
            if (valor.isEmpty())
                valor = "Cliente";
            r.grava(reg + "LocalProc", "Local", valor);
        } else if (!valor.isEmpty()) {
            r.grava(reg + "LocalProc", "Local", valor);
        } else {
            valor = r.le(reg + "LocalProc", "Local");
        }
        break;
    // Here `valor` carries the value's name in and its content out; `nome` is not used. The
    // running executable is also recorded as the current program, which a later mode 0 call will
    // follow. Without a directory block the result is empty.
    case 4: {
        const QString exe = programa();
        r.grava("SOFTWARE/" + k + "/Atual/Diretorios", k + "Rede", exe);
        const QString chave = "SOFTWARE/" + k + "/" + exe + "/Diretorios";
        valor = r.existe(chave) ? r.le(chave, valor) : QString();
        break;
    }
    case 5:
        // Existence is judged for the whole "Config" key, so once it holds one name, reading
        // another that was never stored gives an empty text.
        if (!r.existe(reg + "Config") || !valor.isEmpty())
            r.grava(reg + "Config", nome, valor);
        else
            valor = r.le(reg + "Config", nome);
        break;
    default:
        // Mode 6 set a client alias of the old server library: nothing here.
        break;
    }
}

QString Le_ValorRegistro(const QString &chave, const QString &nomeValor)
{
    Registro r;
    return r.le(chave, nomeValor);
}

namespace {
QString chaveInicio() { return "SOFTWARE/" + estado().ChaveRegistro + "/Registro/Inicio"; }
} // namespace

bool EstacaoJaIniciada()
{
    Registro r;
    return r.existe(chaveInicio());
}

void MarcaEstacaoIniciada()
{
    Registro r;
    // Written once: later starts keep the moment of the first one.
    if (!r.existe(chaveInicio()))
        r.grava(chaveInicio(), "Primeiro", QDateTime::currentDateTime().toString(Qt::ISODate));
}

QString LeConfiguracaoEstacao(const QString &chave, const QString &padrao)
{
    // `padrao` comes back only when the key is absent; a stored empty text is returned as empty.
    QSettings s(ArquivoEstacao(), QSettings::IniFormat);
    return s.value(chave, padrao).toString();
}

void GravaConfiguracaoEstacao(const QString &chave, const QString &valor)
{
    Registro r;
    // The key must contain a slash: "Impressora/Nome" splits into "Impressora" and "Nome", which
    // grava joins again. Going through Registro keeps the file owner-only.
    const int barra = int(chave.lastIndexOf('/'));
    r.grava(chave.left(barra), chave.mid(barra + 1), valor);
}

qint32 Le_SerialVolume(const QString &)
{
    return SerialEstacao();
}

QString Nome_Maquina()
{
    return QHostInfo::localHostName().trimmed();
}

// Prefers the first IPv4 address of the host name, then the first of another kind, and is empty
// when the name does not resolve. The lookup blocks the caller until it ends.
QString Endereco_IP()
{
    const QString host = Nome_Maquina();
    if (host.isEmpty())
        return {};
    const QList<QHostAddress> a = QHostInfo::fromName(host).addresses();
    for (const QHostAddress &h : a)
        if (h.protocol() == QAbstractSocket::IPv4Protocol)
            return h.toString();
    return a.isEmpty() ? QString() : a.front().toString();
}

// ---- developer start file ----

QString ProcuraConfigMDI()
{
    QDir pasta(QCoreApplication::applicationDirPath());
    pasta.cdUp();
    const QString f = pasta.filePath(kArquivoConfigMDI);
    return QFileInfo::exists(f) ? f : QString();
}

ConfigMDI LeConfigMDI(const QString &caminho)
{
    ConfigMDI c;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return c;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        // The fourth character must be a blank. "001 0" passes as key "001" with value "0", while
        // the template's "** 001 - vSis" has "0" there and is skipped as a comment.
        if (linha.size() < 4 || linha[3] != ' ')
            continue;
        const QString chave = linha.left(3);
        // Names are cut at 30 characters and folders at 100, before trimming.
        const QString curto = linha.mid(4, 30).trimmed();
        const QString longo = linha.mid(4, 100).trimmed();
        if (chave == "001")
            c.vSis = curto.toInt();
        else if (chave == "002")
            c.NomeServidor = curto;
        else if (chave == "003")
            c.NomeBancodeDados_Contas = curto;
        else if (chave == "004")
            c.NomeBancodeDados_Requerimento = curto;
        else if (chave == "005")
            c.DirBD = longo;
        else if (chave == "006")
            c.DirExe = longo;
    }
    return c;
}

bool EscreveModeloConfigMDI(const QString &caminho)
{
    QFile f(caminho);
    // Whatever the file held before is lost, since it is truncated on opening.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << QString::fromUtf8("** ARQUIVO DE CONFIGURAÇÃO DO MDI **\n")
        << "** 001 - vSis\n** 002 - NomeServidor\n** 003 - NomeBancodeDados_Contas\n"
        << "** 004 - NomeBancodeDados_Requerimento\n** 005 - vvDirBD$\n** 006 - vvDirExe$\n\n"
        << "001 0\n002 localhost:5432/requerimento\n003 contas\n004 requerim\n"
        << "005 " << QDir::homePath() << "/SuporteBDs\n006 " << QDir::homePath() << "/Sistemas/Trabalho/Integrado\n";
    return f.error() == QFile::NoError;
}

} // namespace rq
