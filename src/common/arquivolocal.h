#pragma once
// The local settings file of the workstation: a SQLite file with the
// server settings (`orgao`) and the suite's operators (`Operador`,
// `operadorcargo`, `cargo`), readable by its owner only.

#include "platform/db/banco.h"

#include <QString>
#include <memory>

namespace rq {

// DirExe_Vandrel + "/" + ArquivoBD_Vandrel.
QString CaminhoArquivoLocal();

// Creates the file (owner-only) with its tables, an `orgao` row for the
// embedded databases and one administrator, ADMIN. False when the file
// exists already; throws when it cannot be made (nothing is left behind).
bool CriaArquivoLocal();

// Opens the local settings file; throws db::Error when it is missing.
std::unique_ptr<db::Connection> AbreArquivoLocal();

// The server settings of the start, from `orgao` (defaults without a row).
struct DadosOrgao {
    QString BDUtilizado = "0";
    QString NomeServidor;
    int TimeoutComando = 300;
    QString UsuarioBD = "sa";
    QString SenhaBD;
    QString ConexaoConfiavel = "Yes";
    QString UsuarioRelatorio, SenhaRelatorio;
};
DadosOrgao LeOrgao(db::Connection &local);

// An operator of the local file with this identifier (blanks and case aside).
bool ExisteOperador(db::Connection &local, const QString &identificador);
// The operator holds the cargo "CAB".
bool OperadorTemCargoCAB(db::Connection &local, const QString &identificador);

// Where the suite databases live, from `orgao`: "0" the embedded files in
// `pastaBD`; any other value a PostgreSQL server named "host[:port][/database]"
// (a trusted connection takes user and password from the environment).
db::Params ParametrosDoOrgao(const DadosOrgao &o, const db::Params &modelo, const QString &pastaBD);

} // namespace rq
