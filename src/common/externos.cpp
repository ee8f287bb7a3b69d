/*
 * Starts external programs for the windows, reads the electronic work-order settings and the
 * service manager's end file, and holds small file, image and keyboard helpers. Command lines are
 * split into program and arguments first and then go to an overload that starts the program
 * directly, with the environment AmbienteFilho builds. Executa_Comando blocks its caller until the
 * child ends, while Executa_Aguarda runs a nested event loop, so the windows stay usable and
 * gAguardando has to turn away a second call. The work-order functions build on
 * Le_ConfigOSEletronica. Failures reach the clerk as message boxes or the caller as exceptions or
 * return values, depending on the function.
 */
#include "common/externos.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/falha_arquivo.h"
#include "common/pix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTextEdit>
#include <QTimer>
#include <stdexcept>

namespace rq {

namespace {

// True from just before Executa_Aguarda starts a program until its wait is over. The nested event
// loop lets the clerk click again, and a second wait inside the first could not return before the
// inner one ended; both overloads give 0 instead. Every return after it is set must clear it, or
// no later call would start anything.
bool gAguardando = false;

// The program's path only: an argument never takes a variable of this
// process (a %PGPASSWORD% would land on a command line), and the path only
// those a child gets.
QString expandeVariaveis(const QString &texto, const QProcessEnvironment &ambiente)
{
    // Parentheses are allowed in the name after its first character so that %ProgramFiles(x86)%
    // matches as one variable.
    static const QRegularExpression re("%([A-Za-z_][A-Za-z0-9_()]*)%");
    // The text between matches is copied piece by piece and a value put in is not searched again,
    // so a value holding percent signs stays as it is. With APP=C:\sis, "%APP%\a.exe" gives
    // "C:\sis\a.exe".
    QString out;
    int ultimo = 0;
    auto it = re.globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        out += texto.mid(ultimo, m.capturedStart() - ultimo);
        // An unknown variable stays as written.
        out += ambiente.contains(m.captured(1)) ? ambiente.value(m.captured(1)) : m.captured(0);
        ultimo = int(m.capturedEnd());
    }
    return out + texto.mid(ultimo);
}

// Resolves "." and ".." parts of a program path. A path of 260 characters or more, or one without
// a dot next to a separator, comes back untouched, backslashes included; "C:\sis\..\bin\a.exe"
// becomes "C:/bin/a.exe".
QString canonico(const QString &caminho)
{
    if (caminho.size() >= 260)
        return caminho;
    QString c = caminho;
    c.replace('\\', '/');
    if (!c.contains("/.") && !c.contains("./"))
        return caminho;
    return QDir::cleanPath(c);
}

const char *kTituloExternos = "Controle de dados";

} // namespace

// Built anew from the system environment at each call. expandeVariaveis looks names up in this
// same set, so a variable removed here also stays unexpanded in a program path.
QProcessEnvironment AmbienteFilho()
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char *segredo : {"PGPASSWORD", "PGPASSFILE", "PGSSLPASSWORD", "PGSERVICEFILE", kVariavelSenhaSuporte})
        ambiente.remove(QString::fromLatin1(segredo));
    return ambiente;
}

int Executa_Comando(const QString &programa, const QStringList &argumentos)
{
    return Executa_Comando(programa, argumentos, AmbienteFilho());
}

int Executa_Comando(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    // The child's output goes straight to this process's own output, so nothing gathers in a
    // buffer that no one reads.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted(-1))
        return -1;
    // This wait runs no event loop: windows of the calling thread do not repaint until the child
    // ends. Executa_Aguarda is the one that keeps them alive.
    p.waitForFinished(-1);
    // After a crash exitCode() has no meaning, so the exit status is looked at first.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

int Executa_Comando(const QString &linhaComando)
{
    // Double quotes keep a path with spaces in one part. No %VARIABLE% is expanded on this route,
    // unlike the command line of Executa_Aguarda.
    QStringList partes = QProcess::splitCommand(linhaComando);
    if (partes.isEmpty())
        return -1;
    const QString programa = partes.takeFirst();
    return Executa_Comando(programa, partes);
}

qint64 Executa_Aguarda(const QString &linhaComando, int estiloJanela, int timeoutMs, bool *terminou)
{
    Q_UNUSED(estiloJanela); // every window opens normally here
    if (terminou)
        *terminou = false;
    if (gAguardando)
        return 0;
    QStringList partes = QProcess::splitCommand(linhaComando.trimmed());
    if (partes.isEmpty())
        return 0;
    // Expansion comes after the split, so a variable whose value has spaces, such as a program
    // folder, still makes one program path and does not spill into the arguments.
    const QString programa = canonico(expandeVariaveis(partes.takeFirst(), AmbienteFilho()));
    return Executa_Aguarda(programa, partes, timeoutMs, terminou);
}

qint64 Executa_Aguarda(const QString &programa, const QStringList &argumentos, int timeoutMs, bool *terminou)
{
    // Cleared before any return, because 0 is both a normal exit code and the answer for a program
    // that did not start; only `terminou` tells them apart.
    if (terminou)
        *terminou = false;
    if (gAguardando || programa.trimmed().isEmpty())
        return 0;
    gAguardando = true;
    // Parented to the application so a program still running after the
    // wait is not killed with it; it deletes itself when it ends.
    auto *p = new QProcess(QCoreApplication::instance());
    p->setProcessEnvironment(AmbienteFilho());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->start(programa, argumentos);
    if (!p->waitForStarted(-1)) {
        p->deleteLater();
        gAguardando = false;
        return 0;
    }
    // Read while the child is known to have started, as QProcess gives 0 once it has ended. It
    // stays the result when there is no wait or the time-out passes first.
    const qint64 pid = p->processId();
    qint64 resultado = pid;
    if (timeoutMs != 0) {
        // The finished signal also schedules the object's deletion, which the nested loop may
        // already have carried out when it returns; the QPointer then reads as null.
        QPointer<QProcess> vivo(p);
        QEventLoop laco;
        QObject::connect(p, &QProcess::finished, &laco, &QEventLoop::quit);
        if (timeoutMs > 0)
            QTimer::singleShot(timeoutMs, &laco, &QEventLoop::quit);
        // A child that ended during waitForStarted has already sent its finished signal, and with
        // no time-out the loop would then never quit.
        if (p->state() != QProcess::NotRunning)
            laco.exec();
        if (vivo && vivo->state() == QProcess::NotRunning) {
            resultado = vivo->exitStatus() == QProcess::NormalExit ? vivo->exitCode() : -1;
            if (terminou)
                *terminou = true;
        }
    }
    gAguardando = false;
    return resultado;
}

// Values are trimmed, so a setting holding only blanks counts as not set in
// Verifica_ConfigOSEletronica.
ConfigOSEletronica Le_ConfigOSEletronica()
{
    const QString s = estado().Sistema_Contas;
    ConfigOSEletronica c;
    c.ComandoOSEletronica = LeGrava_ControleTelas(false, s, "CONTROLE_OS", 1).trimmed();
    c.DirArquivosOS = LeGrava_ControleTelas(false, s, "CONTROLE_OS", 2).trimmed();
    c.DirEnvioOnlineOS = LeGrava_ControleTelas(false, s, "CONTROLE_OS", 3).trimmed();
    c.DirImagensOS = LeGrava_ControleTelas(false, s, "CONTROLE_OS", 4).trimmed();
    return c;
}

bool Verifica_ConfigOSEletronica(ConfigOSEletronica *config)
{
    // Copied to the caller before the checks, so `config` is filled even when the answer is false.
    const ConfigOSEletronica c = Le_ConfigOSEletronica();
    if (config)
        *config = c;
    const QString titulo = QString::fromUtf8(kTituloExternos);
    if (!c.ComandoOSEletronica.isEmpty() && !c.DirArquivosOS.isEmpty() && !c.DirEnvioOnlineOS.isEmpty() &&
        !c.DirImagensOS.isEmpty()) {
        // Only the first wrong path is named, in the order command, files, online sending, images.
        // The general message below follows it, and is the only one shown when a setting is empty.
        QString msg;
        if (!QFileInfo(c.ComandoOSEletronica).isFile())
            msg = QString::fromUtf8("O comando '%1' para envio de O.S eletrônica está incorreto!").arg(c.ComandoOSEletronica);
        else if (!QFileInfo(c.DirArquivosOS).isDir())
            msg = QString::fromUtf8("O diretório de armazenamento dos arquivos de O.S '%1' não foi encontrado!").arg(c.DirArquivosOS);
        else if (!QFileInfo(c.DirEnvioOnlineOS).isDir())
            msg = QString::fromUtf8("O diretório de armazenamento dos arquivos de O.S '%1' para envio online não foi encontrado!")
                      .arg(c.DirEnvioOnlineOS);
        else if (!QFileInfo(c.DirImagensOS).isDir())
            msg = QString::fromUtf8("O diretório de armazenamento das imagens de O.S eletrônica '%1' não foi encontrado!")
                      .arg(c.DirImagensOS);
        else
            return true;
        caixa::MsgBox(msg, caixa::Informacao, titulo);
    }
    caixa::MsgBox(QString::fromUtf8("O sistema não encontrou as configurações necessárias para a utilização da O.S eletrônica, "
                                    "verifique as configurações.\n\nEm caso de dúvidas entre em contato com o suporte técnico."),
                  caixa::Exclamacao, titulo);
    return false;
}

// Gives an empty path when no folder is passed and no command is configured; Verifica_FimServico
// takes that as no end file.
QString ArquivoFimServico(const QString &pasta)
{
    QString p = pasta;
    if (p.trimmed().isEmpty()) {
        const QStringList comando = QProcess::splitCommand(Le_ConfigOSEletronica().ComandoOSEletronica);
        if (comando.isEmpty())
            return {};
        p = QFileInfo(comando.front()).absolutePath();
    }
    return QDir(p).filePath("NurvexFim.txt");
}

bool Verifica_FimServico(const QString &pasta)
{
    const QString arquivo = ArquivoFimServico(pasta);
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return false;
    // The inner block closes the file before it is removed, since Windows refuses to delete a file
    // that is still open. A file that cannot be opened leaves the answer false.
    bool resposta = false;
    {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly)) {
            while (!f.atEnd()) {
                QString linha = QString::fromLatin1(f.readLine());
                while (linha.endsWith('\n') || linha.endsWith('\r'))
                    linha.chop(1);
                // Each line replaces the answer of the one before: "001" then "000" gives true,
                // "000" then "001" gives false. A line that is not three characters long once
                // trimmed, a blank one included, shows the message and sets false.
                if (linha.trimmed().size() == 3) {
                    resposta = linha.trimmed() == "000";
                } else {
                    caixa::MsgBox(QString::fromUtf8("O arquivo NurvexFim.txt está fora do padrão.\n\n"
                                                    "Entre em contato com o suporte técnico!"),
                                  caixa::Critico, QString::fromUtf8(kTituloExternos));
                    resposta = false;
                }
            }
        }
    }
    QFile::remove(arquivo);
    return resposta;
}

bool Grava_LogWeb(int evento, const QString &texto) { return Grava_LogWeb(evento, QStringList{texto}); }

// An empty list succeeds without creating or touching the file. The lines of one call share one
// time stamp, and evento 5 with "abc" writes "5#abc#" followed by the date and time.
bool Grava_LogWeb(int evento, const QStringList &textos)
{
    if (textos.isEmpty())
        return true;
    QString pasta = estado().DirExe_Contas;
    if (pasta.trimmed().isEmpty())
        pasta = QCoreApplication::applicationDirPath();
    QFile f(QDir(pasta).filePath("LogWeb.log"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    static const QRegularExpression quebras("[\\r\\n]+");
    const QString sufixo = "#" + QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss") + "\r\n";
    QString linhas;
    for (QString t : textos) {
        // One event a line: line breaks in the text would start a false one.
        t.replace(quebras, " ");
        linhas += QString::number(evento) + "#" + t + sufixo;
    }
    QStringEncoder enc("windows-1252");
    const QByteArray bytes = enc.encode(linhas);
    // Compared with the encoded bytes, not the characters, because write() counts bytes.
    return f.write(bytes) == bytes.size();
}

bool Le_ArquivoTexto(QByteArray &coluna, const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        caixa::MsgBox("ERROR: " + FalhaArquivo(f, AcaoArquivo::Ler));
        return false;
    }
    const QByteArray dados = f.readAll();
    // readAll returns whatever it got before an error, so the device's error has to be checked
    // before the caller's value is replaced.
    if (f.error() != QFileDevice::NoError) {
        caixa::MsgBox("ERROR: " + FalhaArquivo(f, AcaoArquivo::Ler));
        return false;
    }
    coluna = dados;
    return true;
}

bool Grava_CampoBinario(const QByteArray &coluna, const QString &arquivo)
{
    Protecao p;
    // Written to a temporary file and renamed: no half-written file is left.
    return p([&] {
        // Made inside the protected call so that a retry starts with a new temporary file. Without
        // a commit, the destructor drops that file and the old destination stays.
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(coluna) != coluna.size() || !f.commit())
            throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Gravar).toStdString());
    });
}

// The format name is settled and checked before anything is read or written. The source is decoded
// whole in memory before the destination is touched, and the destination changes only at the
// commit, so a failure leaves an existing file there as it was.
void Converte_Imagem(const QString &origem, const QString &destino, const QString &formato, int qualidade,
                     const QString &compressao)
{
    static const struct { const char *guid; const char *nome; } guids[] = {
        {"{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", "JPEG"}, {"{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}", "TIFF"},
        {"{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}", "BMP"},  {"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}", "PNG"},
        {"{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}", "GIF"}};
    // Upper case makes the identifiers match however they were typed; an identifier becomes its
    // name, and the short forms JPG and TIF become JPEG and TIFF. What matches nothing goes on as
    // typed and must be a format Qt can write.
    QString nome = formato.trimmed().toUpper();
    for (const auto &g : guids)
        if (nome == QLatin1String(g.guid))
            nome = QLatin1String(g.nome);
    if (nome == "JPG")
        nome = "JPEG";
    if (nome == "TIF")
        nome = "TIFF";
    if (!QImageWriter::supportedImageFormats().contains(nome.toLower().toLatin1()))
        throw std::runtime_error(QString::fromUtf8("O formato de imagem %1 não está disponível.").arg(formato).toStdString());
    const QImage img(origem);
    if (img.isNull())
        throw std::runtime_error(FalhaImagem(origem).toStdString());
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Gravar, QString::fromUtf8("a imagem")).toStdString());
    QImageWriter w(&f, nome.toLower().toLatin1());
    if (nome == "JPEG")
        w.setQuality(qBound(0, qualidade, 100));
    // Qt's TIFF writer takes 1 for LZW and 0 for no compression.
    if (nome == "TIFF")
        w.setCompression(compressao.trimmed().compare("LZW", Qt::CaseInsensitive) == 0 ? 1 : 0);
    if (!w.write(img) || !f.commit())
        throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Gravar, QString::fromUtf8("a imagem")).toStdString());
}

// Acts on `alvo` or, without one, on the widget with the focus; with neither, nothing happens.
// Editing goes through the widgets' own functions, so no key event is made except for Enter.
void Envia_Tecla(int tecla, bool pressiona, QWidget *alvo)
{
    if (!pressiona)
        return;
    QWidget *w = alvo ? alvo : QApplication::focusWidget();
    if (!w)
        return;
    QLineEdit *linha = qobject_cast<QLineEdit *>(w);
    // An editable combo box keeps its text in an inner line edit. One that is not editable has
    // none, and Backspace, Home and End then do nothing.
    if (!linha)
        if (auto *cb = qobject_cast<QComboBox *>(w))
            linha = cb->lineEdit();
    auto *texto = qobject_cast<QTextEdit *>(w);
    auto *plano = qobject_cast<QPlainTextEdit *>(w);
    switch (tecla) {
    // A selection is deleted instead of the character before the caret, as with the real key.
    case 8:
        if (linha)
            linha->backspace();
        else if (texto)
            texto->textCursor().deletePreviousChar();
        else if (plano)
            plano->textCursor().deletePreviousChar();
        break;
    case 35:
    case 36: {
        // In the multi-line editors the caret goes to the start or end of the whole text, not of
        // the line. In a line edit, false drops the selection instead of extending it.
        const bool fim = tecla == 35;
        if (linha)
            fim ? linha->end(false) : linha->home(false);
        else if (texto)
            texto->moveCursor(fim ? QTextCursor::End : QTextCursor::Start);
        else if (plano)
            plano->moveCursor(fim ? QTextCursor::End : QTextCursor::Start);
        break;
    }
    case 13:
        // click() does nothing on a disabled button. The handler may close the window and destroy
        // the widget, so `w` is not used afterwards.
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            b->click();
        } else {
            // The window's own Enter handling runs, as for a typed Enter.
            QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QCoreApplication::sendEvent(w, &ev);
        }
        break;
    default:
        break;
    }
}

} // namespace rq
