#pragma once
// Where a return's record lines come from: the return file, read once and
// indexed by record type and order key (columns 4-18, trimmed), keeping the
// file's order within an order; or the lines fetched from the web API
// (GET_WEBAPI_SERQUIA) under one fetch number. Lines the validation refused
// are no longer handed to the appliers.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <stdexcept>
#include <utility>

namespace db {
class Connection;
}

namespace rq::retorno {

// One line of a return: its number in the file (from 1) or its fetched row
// (`reg`) on the web.
struct LinhaLida {
    qint64 numero = 0;
    QString texto;
};

// How a return file is read: the largest size taken (a larger file is
// refused before it is read) and its encoding, detected when not set (UTF-8
// when valid and not plain ASCII, else Windows-1252).
enum class Codificacao { Automatica, Utf8, Windows1252 };
struct LeituraRetorno {
    qint64 limiteBytes = 16 * 1024 * 1024;
    Codificacao codificacao = Codificacao::Automatica;
    std::function<void(qint64 lidos, qint64 total)> progresso; // bytes read of the file
};
// The settings of the reading: ControleTelas "RETORNOCOLETOR" 1 (largest
// size in MB; blank: 16) and 2 ("UTF-8", "WINDOWS-1252"; blank: detected).
LeituraRetorno LeituraDosParametros();

// A file refused as it stands (too large, neither encoding): the clerk's
// message. Not a failure to retry, so it passes the error protocol by.
struct ArquivoRecusado {
    QString mensagem;
};

class ArquivoRetorno {
public:
    // Reads the file line by line (CR LF or LF). Throws ArquivoRecusado for a
    // file refused as it stands, std::runtime_error when it cannot be read.
    void carrega(const QString &caminho, const LeituraRetorno &leitura);
    // The same from text already read (CR LF or LF).
    void carregaTexto(const QString &texto);
    // Appends one line read from the file, numbered in turn.
    void acrescenta(QString linha);
    const QVector<LinhaLida> &todas() const { return linhas_; }
    // The lines numbered so are left out from now on.
    void recusa(const QSet<qint64> &numeros) { recusadas_ += numeros; }
    // Lines of one type ("D15") of one order key; of every order when the key is empty.
    QStringList linhas(const QString &tipo, const QString &chave = {}) const;

private:
    QVector<LinhaLida> linhas_;
    QHash<QString, QVector<int>> porChave_; // type + "|" + key
    QHash<QString, QVector<int>> porTipo_;
    QSet<qint64> recusadas_;
};

struct FonteLinhas {
    const ArquivoRetorno *arquivo = nullptr; // the file variant
    qint64 codBusca = 0;                     // the web variant's fetch number
    QSet<qint64> recusadas;                  // web: fetched rows (reg) refused
    // Web: the fetch's lines as the checks read them, so a failure names
    // the row it came from.
    QVector<LinhaLida> linhasWeb;
    bool web() const { return arquivo == nullptr; }
};

// The lines of record type `tipo` ("15") of the order `chave` (11 digits;
// empty: every order) from the source; on the web through `c`.
QStringList LinhasDoRegistro(db::Connection &c, const FonteLinhas &fonte, const QString &tipo, const QString &chave);

// Every line of a web fetch other than its results (D10), in fetch order.
QVector<LinhaLida> LinhasDaBuscaWeb(db::Connection &c, qint64 codBusca);

// Lines of a fetch read with their row number (reg) numbered instead as the
// fetch brought them, 1 its first line (0: not of the fetch), for a failure
// to name its line.
QVector<LinhaLida> NumeraLinhasDaBusca(db::Connection &c, qint64 codBusca, QVector<LinhaLida> linhas);

// A code read from a line: its value, or NaoNumerico when it is not a
// number, as the error path of the return expects.
qint64 CodigoDaLinha(const QString &campo);

// A number (or date, time) a line did not hold: the line being read then (empty: none was
// named) and the text found. Its own text stays "Type mismatch" for a
// reader that does not name its line.
struct CampoNaoNumerico : std::runtime_error {
    CampoNaoNumerico(QString linha, QString campo, QString esperado)
        : std::runtime_error("Type mismatch"), linha(std::move(linha)), campo(std::move(campo)),
          esperado(std::move(esperado))
    {
    }
    QString linha, campo;
    QString esperado; // "era esperado um número", "era esperada uma data (dd/mm/aaaa)"
};
[[noreturn]] void NaoNumerico(const QString &campo,
                              const QString &esperado = QString::fromUtf8("era esperado um número"));

// The line an applier reads while this lives (one per thread, nested ones
// restore the outer): a number it lacks names it.
class LinhaEmLeitura {
public:
    explicit LinhaEmLeitura(const QString &linha);
    ~LinhaEmLeitura();
    LinhaEmLeitura(const LinhaEmLeitura &) = delete;
    LinhaEmLeitura &operator=(const LinhaEmLeitura &) = delete;

private:
    const QString *anterior_;
};

// The clerk's words for a number missing from a named line of `fonte`: the
// file `origem` (or the web fetch), the line and what was expected there;
// empty for any other failure.
QString OndeNaoNumerico(const std::exception &e, const FonteLinhas &fonte, const QString &origem);

} // namespace rq::retorno
