#pragma once
// The files attached to a request: one folder per request under the
// attachments root (root/key/IMG and root/key/DOC), each stored file named
// "PLG_" + the name the clerk typed + the source's extension.
//
// Names and keys come from the clerk: a name or key with a path separator,
// "..", or a character a file name cannot hold is refused, and the resolved
// path must lie under the key folder. A copy is written whole under a
// temporary name and then renamed, so a failed copy leaves no half file.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace rq::consulta {

enum class TipoAnexo { Imagem, Documento };

// The shortest ending of the path that begins with "." (the whole text
// excepted); empty when there is none.
QString pegatipo(const QString &caminho);
// A name or key that stays one plain file or folder name.
bool NomeAnexoValido(const QString &nome);
// The key while no request is shown: "temp_" + load time, workstation and
// process, so two windows never share a folder.
QString ChaveTemporaria(const QDateTime &carga, const QString &estacao, qint64 processo);

// The names shown for the key's files of that kind ("PLG_" dropped).
QStringList ListaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo);
// The stored file of a shown name; empty when the name or key is refused.
QString CaminhoAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado);

enum class ResultadoAnexo { Gravado, SemNome, SemOrigem, NomeRecusado, Mantido, Falhou };
// Copies `origem` in as `nome`; an existing file of that name is replaced
// only when `substitui` says yes. Creates the root, and the key folder with
// both kind folders when the key folder is new.
ResultadoAnexo AdicionaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nome,
                             const QString &origem, const std::function<bool()> &substitui);
// Deletes the stored file of a shown name; false when there was none.
bool ApagaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado);

// Opens a stored file with the desktop's handler for its kind; a program
// or script (by its permissions or its extension) is never started. False
// when the file is refused or missing or nothing opens it.
bool AbreAnexo(const QString &caminho);
// Tests: what opens a file instead of the desktop (nullptr: the desktop).
void defineAbridorAnexo(std::function<bool(const QString &)> abre);

// "000123.032024-7: Imagem(planta) adicionada" and its three siblings.
QString TextoAuditoriaAnexo(const QString &numeroTela, TipoAnexo tipo, bool adicionado, const QString &nome);

} // namespace rq::consulta
