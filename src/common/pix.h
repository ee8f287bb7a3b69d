#pragma once
// Static PIX identifiers of a request slip, registered by the suite's
// support program (operation "18").

#include <QHash>
#include <QString>
#include <QStringList>

namespace rq {

// "REC", the utility's PIX code as 6 digits, the 2-digit sum of its digits,
// the slip's kind, the request number as 7 digits and the reference month:
// 25 characters, what the BR Code and the column take. Empty when the
// parts do not fit (MotivoTxIDEstatico says why): a longer identifier is
// refused by the payer's bank, and a code cut or read as zeros pays another.
QString TxIDEstaticoPIX(const QString &codigoPix, int tipo, qint32 numRequerimento, const QString &ref);
inline constexpr int kTamanhoTxIDEstatico = 25;
// Why the utility's PIX code (CONTROLE_PIX 4) can give no identifier of 25
// characters; empty when it can.
QString MotivoCodigoPIX(const QString &codigoPix);
// The same for a slip: the code, then the kind, number and month; empty
// when its identifier fits.
QString MotivoTxIDEstatico(const QString &codigoPix, int tipo, qint32 numRequerimento, const QString &ref);
// The request number as 5 digits and the reference month.
QString InfoAdicionalPIX(qint32 numRequerimento, const QString &ref);

// Gives the request's slip (index 0: its last slip of the kind; the index
// found is handed back) its static PIX identifiers and has the support
// program register them. With PIX off (CONTROLE 304 not "SIM") the slip gets
// empty identifiers when it has none. True when the identifiers were set
// and the support program reported success; a failure of the program is
// shown to the operator. Database failures are thrown to the caller.
bool Atualiza_PIXGuia(qint32 numRequerimento, const QString &ref, int tipo, int &indice);

// The support program: DirExe_Contas/ProgSuporteVandrel/progSuporteVandrel.
QString ProgramaSuporte();
// Runs it with the connection data, an operation and its parameter, and
// waits. The database password never goes on the command line: the program
// finds it in the environment variable kVariavelSenhaSuporte (its argument
// slot is left empty). Gives the exit code; -1 when it could not run.
int Executa_ProgSuporte(const QString &operacao, const QString &parametro);
// The same, with further variables in the program's environment (other
// secrets the operation needs, kept off its command line).
int Executa_ProgSuporte(const QString &operacao, const QString &parametro, const QHash<QString, QString> &ambienteExtra);
// Starts it the same way and does not wait: false when it could not start.
bool Inicia_ProgSuporte(const QString &operacao, const QString &parametro);
inline constexpr const char *kVariavelSenhaSuporte = "RQ_SENHA_BD";

} // namespace rq
