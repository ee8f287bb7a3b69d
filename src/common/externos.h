#pragma once
// External programs, their files, and the small file and keyboard helpers
// the windows share.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcessEnvironment;
class QWidget;

namespace rq {

// Runs a program and waits for it without limit; its exit code, or -1
// when it cannot be started or does not end normally. No shell is
// involved: the arguments go to the program as they are.
int Executa_Comando(const QString &programa, const QStringList &argumentos);
// The same with the environment given.
int Executa_Comando(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente);
// The environment a child program gets: this process's, without the
// database secrets (a command configured in the shared database must not
// read the server password).
QProcessEnvironment AmbienteFilho();
// The same for a command line, split into program and arguments.
int Executa_Comando(const QString &linhaComando);

// Starts a program (a command line: %VARIABLES% of the program's path
// expanded from the environment a child gets, never in its arguments;
// relative parts resolved) and waits, keeping the windows alive, until it ends or the
// time-out passes (0: no wait; negative: no limit). Gives its exit code
// (`terminou` set), else its process number; 0 when it cannot start, when
// the text is empty, or while another call is still waiting.
qint64 Executa_Aguarda(const QString &linhaComando, int estiloJanela, int timeoutMs, bool *terminou = nullptr);
// The same for a program and its arguments, each handed over as it is.
qint64 Executa_Aguarda(const QString &programa, const QStringList &argumentos, int timeoutMs,
                       bool *terminou = nullptr);

// The electronic work-order settings (CONTROLE_OS 1 to 4 of the accounts
// system).
struct ConfigOSEletronica {
    QString ComandoOSEletronica, DirArquivosOS, DirEnvioOnlineOS, DirImagensOS;
};
ConfigOSEletronica Le_ConfigOSEletronica();
// True when all four are set and exist; otherwise says what is wrong.
bool Verifica_ConfigOSEletronica(ConfigOSEletronica *config = nullptr);

// The service manager's end file: NurvexFim.txt in `pasta`, by default the
// folder of the service manager's command (CONTROLE_OS 1).
QString ArquivoFimServico(const QString &pasta = {});
// True when the end file exists and its last line is "000"; the file is
// deleted in every case.
bool Verifica_FimServico(const QString &pasta = {});

// Appends "code#text#dd/mm/yyyy hh:mm:ss" to LogWeb.log in the accounts
// program folder.
bool Grava_LogWeb(int evento, const QString &texto);
// One line per text, all written in one opening of the file.
bool Grava_LogWeb(int evento, const QStringList &textos);

// A whole file into a binary column's value; on a failure says so and
// leaves the value as it was.
bool Le_ArquivoTexto(QByteArray &coluna, const QString &arquivo);
// A binary column's bytes into a file, replacing it; failures go to the
// error translator (Retry writes again).
bool Grava_CampoBinario(const QByteArray &coluna, const QString &arquivo);

// Writes an image in another format ("JPEG", "TIFF", "PNG", "BMP" or the
// imaging format identifiers), with a JPEG quality or a TIFF compression
// ("LZW" or none). Throws std::runtime_error on a failure.
void Converte_Imagem(const QString &origem, const QString &destino, const QString &formato,
                     int qualidade = 90, const QString &compressao = {});

// The key presses the windows send to themselves, done directly: Backspace
// (8) deletes before the caret, Enter (13) presses a button or moves on,
// End (35) and Home (36) move the caret. Key releases do nothing.
void Envia_Tecla(int tecla, bool pressiona = true, QWidget *alvo = nullptr);

} // namespace rq
