#pragma once
// The files attached to a request: one folder per request under the
// attachments root (root/key/IMG and root/key/DOC), each stored file named
// "PLG_" + the name the clerk typed + the source's extension. A connection's
// own folder (root/code, written by the registration windows) keeps the same
// layout with "USU_" in front: the prefix is the one argument that differs.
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

// What a clerk types as an attachment's name becomes a file name (255 bytes
// with its type and any prefix: a hundred letters, accented ones two bytes
// each); the file to attach is named by its path.
constexpr int kLarguraNomeAnexo = 100;
constexpr int kLarguraCaminhoAnexo = 4096;

inline constexpr const char *kPrefixoPedido = "PLG_";
inline constexpr const char *kPrefixoLigacao = "USU_";

// The file name's ending from its last "." (the path's folders and a name
// that only begins with "." give none); empty when there is none.
QString pegatipo(const QString &caminho);
// A name or key that stays one plain file or folder name.
bool NomeAnexoValido(const QString &nome);
// The key while no request is shown: "temp_" + load time, workstation and
// process, so two windows never share a folder.
QString ChaveTemporaria(const QDateTime &carga, const QString &estacao, qint64 processo);

// The names shown for the key's files of that kind (the prefix dropped):
// only stored files, never a copy still being written (or left by a crash)
// nor a file set aside.
QStringList ListaAnexos(const QString &raiz, const QString &chave, TipoAnexo tipo,
                        const QString &prefixo = kPrefixoPedido);
// The stored file of a shown name; empty when the name or key is refused.
QString CaminhoAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado,
                     const QString &prefixo = kPrefixoPedido);

enum class ResultadoAnexo { Gravado, SemNome, SemOrigem, NomeRecusado, Mantido, Falhou };
// Copies `origem` in as `nome`; an existing file of that name is replaced
// only when `substitui` says yes. Creates the root, and the key folder with
// both kind folders when the key folder is new. `registra` (the audit row)
// runs once the new copy is whole beside the old file and before the swap:
// false leaves the old file as it was and gives Falhou.
ResultadoAnexo AdicionaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nome,
                             const QString &origem, const std::function<bool()> &substitui,
                             const QString &prefixo = kPrefixoPedido, const std::function<bool()> &registra = {});
// Deletes the stored file of a shown name; false when there was none.
bool ApagaAnexo(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado);
// Deletes a file when it exists, read-only or not; false when it stays.
bool DeleteFile(const QString &caminho);
// Deletes a file that `registra` (the audit row) records: the file is set
// aside under a hidden name first, so a refused row puts it back and a file
// that cannot be moved is never recorded as deleted. A file already gone
// (deleted elsewhere) is not recorded either: JaApagado.
enum class Apagamento { Apagado, Falhou, NaoRegistrado, JaApagado };
Apagamento DeleteFileRegistrado(const QString &caminho, const std::function<bool()> &registra);
// The same for the stored file of a shown name; Falhou when the name or
// key is refused.
Apagamento ApagaAnexoRegistrado(const QString &raiz, const QString &chave, TipoAnexo tipo, const QString &nomeMostrado,
                                const std::function<bool()> &registra);
// What the clerk is told when a deletion did not happen (empty when it did).
QString TextoApagamento(Apagamento r, TipoAnexo tipo, const QString &nomeMostrado);

// A file the desktop must not open from an attachment list: a program or
// a script, by its extension or its executable bit.
bool AnexoExecutavel(const QString &caminho);
// Opens a stored file with the desktop's handler for its kind; a program
// or script is never started. False when the file is refused or missing or
// nothing opens it.
bool AbreAnexo(const QString &caminho);
// Tests: what opens a file instead of the desktop (nullptr: the desktop).
void defineAbridorAnexo(std::function<bool(const QString &)> abre);

// Moves the link folder's files of solicitation `numeroLink` (name cut at
// "_" equal to the number, ending in JPG, JPEG, PNG or PDF) into the
// request's folder `chave` under `raiz`: images to IMG, PDFs to DOC, as
// "PLG_" + the file name. Each file is copied whole, then deleted from the
// link folder; `movido` hears each one. Stops at the first failure (false);
// the files moved before stay moved.
bool MoveAnexosLink(const QString &raiz, const QString &chave, const QString &pastaLink, qint32 numeroLink,
                    const std::function<void(const QString &)> &movido);

// Moves a staging folder's files into the request's folder `destino`
// (renaming the folder when the request has none yet), then removes the
// staging folder; `movido` hears each file moved, images first. A file of
// the same name already in the request's folder is never overwritten: the
// move stops there with `erro` set and the rest stays staged.
bool MovePastaAnexos(const QString &raiz, const QString &temporaria, const QString &destino, QString &erro,
                     const std::function<void(TipoAnexo, const QString &)> &movido = {});

// "000123.032024-7: Imagem(planta) adicionada" and its siblings; a staged
// document moved by the save is "Documento(...)".
QString TextoAuditoriaAnexo(const QString &numeroTela, TipoAnexo tipo, bool adicionado, const QString &nome,
                            bool movido = false);

} // namespace rq::consulta
