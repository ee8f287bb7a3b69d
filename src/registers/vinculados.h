#pragma once
// The linked-customers file: the active connections of a district (or a
// street) that block its cancellation, one "code | name" line each, in
// Windows-1252 with CR LF, written whole into the accounts system's folder.

#include "platform/db/banco.h"

#include <QString>

namespace rq::registers {

// Active connections (situacao other than "C") whose property lies on a
// street of the district.
db::Rows ligacoesAtivasBairro(db::Connection &c, qint64 codBairro);

// Active connections whose property lies on the street.
db::Rows ligacoesAtivasLogradouro(db::Connection &c, qint64 codLogradouro);

// The file name: prefix, the name with separators, ".." and characters a
// file name cannot hold replaced by "_", and ".txt".
QString nomeArquivoVinculados(const QString &prefixo, const QString &nome);

// Writes the lines of `ligacoes` (Cod_ligacao, Nome) into `pasta`; returns
// the file's path. Throws when the file cannot be written whole.
QString gravaVinculados(const QString &pasta, const QString &prefixo, const QString &nome, const db::Rows &ligacoes);

} // namespace rq::registers
