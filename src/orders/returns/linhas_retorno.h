#pragma once
// Where a return's record lines come from: the return file, read once and
// indexed by record type and order key (columns 4-18, trimmed), keeping the
// file's order within an order; or the lines fetched from the web API
// (GET_WEBAPI_SERQUIA) under one fetch number.

#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace rq::retorno {

class ArquivoRetorno {
public:
    // Reads the file (Windows-1252, CR LF or LF); false when it cannot be read.
    bool carrega(const QString &caminho);
    // The same from text already read.
    void carregaTexto(const QString &texto);
    // Lines of one type ("D15") of one order key; of every order when the key is empty.
    QStringList linhas(const QString &tipo, const QString &chave = {}) const;

private:
    QHash<QString, QStringList> porChave_; // type + "|" + key
    QHash<QString, QStringList> porTipo_;
};

struct FonteLinhas {
    const ArquivoRetorno *arquivo = nullptr; // the file variant
    qint64 codBusca = 0;                     // the web variant's fetch number
    bool web() const { return arquivo == nullptr; }
};

// The lines of record type `tipo` ("15") of the order `chave` (11 digits;
// empty: every order) from the source; on the web through `c`.
QStringList LinhasDoRegistro(db::Connection &c, const FonteLinhas &fonte, const QString &tipo, const QString &chave);

// A code read from a line: its value, or a failure ("Type mismatch") when
// it is not a number, as the error path of the return expects.
qint64 CodigoDaLinha(const QString &campo);

} // namespace rq::retorno
