#pragma once
// Files and the running system: a text file written whole, a path's usable
// form, a file copied, and the system's name.

#include <QString>

namespace suite {

// Writes `texto` as it is (Windows-1252, no line end added), whole or not
// at all. An existing file is replaced only when `sobrescrever`; a refusal,
// a path that cannot be written or a text the code page cannot hold (the
// message names its line) is told to the clerk and answers false.
bool Grava_ArquivoTexto(const QString &caminho, const QString &texto, bool sobrescrever);
// There are no short (8.3) names here: the absolute path when it exists,
// else an empty text.
QString Busca_CaminhoCurto(const QString &caminho);
// Copies a file, asking before it replaces one; a failure says "Falha na
// cópia!!!". False when nothing was copied.
bool Copia_Arquivo(const QString &origem, const QString &destino);
// The system name of a Windows platform, major and minor version.
QString VersaoWindows(int plataforma, int maior, int menor);
// The running system's name.
QString Busca_VersaoWindows();

} // namespace suite
