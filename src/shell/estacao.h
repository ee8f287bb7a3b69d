#pragma once
// What the program learns from the workstation itself: the suite's folders
// and switches (an INI file in place of the registry, same key paths and
// value names), the host name, a stable workstation number, and the
// developer start file.

#include <QString>

namespace rq {

// The program's data folder on this workstation: RQ_DADOS, else the user's
// data folder + "/dados". Databases, the local settings file and the
// workstation settings live there unless the settings say otherwise.
QString PastaDados();

// The workstation settings file (INI, owner-only).
QString ArquivoEstacao();
void defineArquivoEstacao(const QString &caminho); // empty: back to the default

// Reads or writes one workstation setting by mode (0 directories, 1
// WindowsCfg, 2 Identificador, 3 LocalProc, 4 a directory value, 5 Config,
// 7 Protocolo, 9 BackupAutomatico, 10 ConversaoAutomatico); results come
// back in `valor`.
void Acessa_Registro(int modo, const QString &nome, QString &valor);

// A value as stored; a trailing zero character is dropped, so values written
// with or without one read the same.
QString Le_ValorRegistro(const QString &chave, const QString &nomeValor);

// The stable number of this workstation (the work tables' number), the same
// for every drive letter.
qint32 Le_SerialVolume(const QString &drive = "C");

QString Nome_Maquina();
QString Endereco_IP();

// Set by every start that opened its databases: from then on a missing local
// settings file or database is a fault to report, never a first run.
bool EstacaoJaIniciada();
void MarcaEstacaoIniciada();

// Workstation setting under a free key (developer start's server login,
// the chosen printer).
QString LeConfiguracaoEstacao(const QString &chave, const QString &padrao = {});
void GravaConfiguracaoEstacao(const QString &chave, const QString &valor);
inline const char *kChaveImpressoraNome = "Impressora/Nome";
inline const char *kChaveImpressoraArquivo = "Impressora/Arquivo";

// ---- developer start file ----

struct ConfigMDI {
    int vSis = 0;
    QString NomeServidor;
    QString NomeBancodeDados_Contas;
    QString NomeBancodeDados_Requerimento;
    QString DirBD;  // kept, not used further
    QString DirExe; // root of the program folders
};

inline const char *kArquivoConfigMDI = "ConfigMDI_trabalho.txt";

// The developer start file beside the program's folder; "" when there is none.
QString ProcuraConfigMDI();
// One setting a line: three-character key, a blank, the value; the last line
// of a key wins; other lines are ignored.
ConfigMDI LeConfigMDI(const QString &caminho);
// Writes the commented template into the file.
bool EscreveModeloConfigMDI(const QString &caminho);

} // namespace rq
