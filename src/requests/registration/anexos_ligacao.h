#pragma once
// Attachments of a connection: plain files under the attachments root, one
// folder per connection (the first five characters of its code) with an
// image folder "IMG" and a document folder "DOC"; each stored file is
// "USU_" + the name the clerk typed + the source's extension. They belong to
// the connection, so every later request of it shows them again.
//
// The files are handled by the shared attachment routines (consult/anexos.h)
// with the "USU_" prefix: a typed name must stay one plain file name; a copy
// is written whole under a temporary name and renamed, so a failed one
// leaves no half file.

#include "consult/anexos.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace rq::anexolig {

// The text from the last "." on; empty when the only "." is the first
// character or there is none.
QString pegatipo(const QString &caminho);
// A name that stays one plain file name (no separator, "..", control
// character or character a file name cannot hold).
bool NomeValido(const QString &nome);

QString PastaLigacao(const QString &raiz, const QString &ligacao);
// The shown names of the connection's files of one kind ("USU_" dropped).
QStringList Lista(const QString &raiz, const QString &ligacao, bool imagem);
// The stored file of a shown name; empty when the name is refused.
QString Caminho(const QString &raiz, const QString &ligacao, bool imagem, const QString &mostrado);

enum class Adicao { Gravado, NomeRecusado, Falhou };
// Copies `origem` in as `nome` (a file of that name is replaced). Creates
// the root, the connection's folder and the kind folder when missing.
// `audita` writes the audit row while the new copy waits beside the old
// file; when it fails the old file stays as it was.
Adicao Adiciona(const QString &raiz, const QString &ligacao, bool imagem, const QString &nome, const QString &origem,
                const std::function<bool()> &audita);

// Deletes the file if it exists; false when it is there and stays.
bool DeleteFile(const QString &caminho);
// Deletes an attachment with its audit row: a refused row keeps the file,
// a file that stays writes no row.
consulta::Apagamento Apaga(const QString &caminho, const std::function<bool()> &audita);

// The audit text of a file added to or deleted from connection `ligacao`
// under request `numero` of month `referencia` ("yyyymm").
QString TextoAuditoria(bool imagem, bool adicionado, const QString &nome, const QString &ligacao, qint32 numero,
                       const QString &referencia);

// Programs and scripts, which an attachment never runs.
bool Executavel(const QString &caminho);

} // namespace rq::anexolig
