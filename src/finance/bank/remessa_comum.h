#pragma once
// What the remittance writers share: records built from field tables, the
// file's bytes, the temp-then-rename writing, the batch's slips and payers.

#include "common/camposfixos.h"
#include "common/cedente.h"
#include "finance/bank/remessa.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <stdexcept>

namespace rq::banco {

// A number or amount its field cannot hold, wider than the field or
// negative: the run stops with this message, nothing committed and no file
// left, instead of sending a cut or signed number the bank reads as
// another one.
class CampoRecusado : public std::runtime_error {
public:
    CampoRecusado(int posicao, int largura, const QString &valor, const QString &campo, bool negativo);
    // The slip whose record it is, named in the message.
    void daGuia(const DadosFichaComp &g);
    QString mensagem() const;

private:
    int posicao_, largura_;
    QString valor_, campo_, guia_;
    bool negativo_;
};

// One record from its layout table, field by field in order of position.
// Writing it refuses fields that leave a gap, overlap or miss the length, so
// a layout slip shows at once instead of as a record the bank rejects.
// Fields are filled as fixo::escreve fills them, straight into the record's
// text or the file's bytes: a batch has some forty thousand records.
class Registro {
public:
    explicit Registro(int comprimento) : comprimento_(comprimento) {}
    // A number that does not fit, or has a sign, throws CampoRecusado;
    // `campo` names the field in its message.
    Registro &num(int posicao, int largura, qint64 valor, const char *campo = nullptr);
    Registro &num(int posicao, int largura, const QString &digitos, const char *campo = nullptr);
    // An amount in centavos, refused as a number is.
    Registro &valor(int posicao, int largura, db::Dinheiro v, const char *campo = "valor");
    // An amount already as centavos' digits; a refusal shows it as money.
    Registro &centavos(int posicao, int largura, const QString &centavos, const char *campo);
    // Day, month, year (ddMMyyyy); zeros for no date.
    Registro &data(int posicao, const QDate &d);
    Registro &txt(int posicao, int largura, const QString &texto = {});
    // Trimmed and padded, or cut from the start (fixo::Formata_Campo).
    Registro &ajustado(int posicao, int largura, const QString &texto);
    QString texto() const;

private:
    friend class ArquivoRemessa;
    // The record into `destino` (comprimento_ characters or bytes); a byte
    // takes "?" for a character outside ISO-8859-1.
    template <class C>
    void escreve(C *destino) const;
    enum class Modo { Numero, Texto, Ajustado };
    struct Campo {
        int posicao, largura;
        Modo modo;
        qint64 numero; // a number given as one; -1: the text is the value
        QString texto;
    };
    void confere() const;
    QVarLengthArray<Campo, 48> campos_; // a segment has up to about 40 fields
    int comprimento_;
};

// A file's records as they come, passed to `destino` in blocks (a batch's
// file is never held whole): ISO-8859-1, "?" for a character outside it,
// CR LF after every record. Throws when the device refuses a block.
class ArquivoRemessa {
public:
    explicit ArquivoRemessa(QIODevice &destino) : destino_(destino) {}
    ArquivoRemessa &operator<<(const Registro &r);
    ArquivoRemessa &operator<<(const QString &registro);
    int registros() const { return registros_; }
    // What is still held goes to the device.
    void termina();

private:
    char *acrescenta(qsizetype n);
    QIODevice &destino_;
    QByteArray bloco_;
    int registros_ = 0;
};

// The bytes of whole records, as ArquivoRemessa makes them.
QByteArray BytesDoArquivo(const QStringList &registros);

// What a writer's run ends with; the box is shown after the transaction.
struct Desfecho {
    bool gravado = false; // file written and batch committed
    QString mensagem;
    int estilo = 0;
    QString temporario; // the file written before the commit
    QString nome;       // its final name
    int numArq = 0;
};
// "<pasta>/<nome>.<this run's own mark>.tmp" created in `f` for writing, its path kept in `d` at
// once: a run that stops before its commit leaves it to be removed. Throws
// when it cannot be opened.
void AbreTemporario(Desfecho &d, QFile &f, const QString &pasta, const QString &nome);
// Throws when what was written did not all reach the file.
void FechaTemporario(QFile &f);
// The three at once.
void GravaTemporario(Desfecho &d, const QString &pasta, const QString &nome, const QByteArray &bytes);
// Runs `grava` (which owns its transaction) until it ends without a kept
// failure or the clerk stops retrying; then shows its message, removes the
// temp file of a run that did not commit, and names the file of one that
// did. True when the file stands under its name. A committed batch keeps
// its number in NumArq even when its file cannot take its name: the temp
// file stays, NomeArquivo names it, and the clerk is told (batch and file
// names, no folder) to rename it or write the batch again.
bool ExecutaRemessa(const QString &pasta, const std::function<void(Desfecho &)> &grava, int &NumArq,
                    QString &NomeArquivo);

extern const char *const kTituloRemessa; // "Controle de Dados"

// The batch's slips in a fixed order (kind, index, number, reference,
// identity), each as the writers take it: the issue date moved back to an
// earlier due date.
QVector<DadosFichaComp> GuiasDoLote(db::Connection &c, int numArq);
bool LeLote(db::Connection &c, int numArq, int &sequencialLote);

struct Pagador {
    QString Nome, Doc_CNPJ, Doc_CIC, telefone_celular;
    QString vEndereco, vBairro, vCep1, vCep2, vCidade, vUF;
};
// The payers of a batch, read at once; a slip's payer is made from its row
// when the slip asks for it.
class Pagadores {
public:
    // None when the batch read has none for the slip.
    std::optional<Pagador> de(const DadosFichaComp &g) const;

private:
    friend Pagadores Busca_Pagadores(db::Connection &, int, bool);
    db::Rows usuarios_, requerentes_;
    // Positions in usuarios_ by connection, in requerentes_ by request and reference.
    QHash<qint64, qsizetype> ligacoes_;
    QHash<std::pair<qint64, QString>, qsizetype> requerimentos_;
    bool complementoRequerente_ = false;
};
// The connection's customer (kinds other than 5), or the requester (kind 5;
// the correspondence street when there is one, else the service street).
// `complementoRequerente`: the request's address carries its complement.
Pagadores Busca_Pagadores(db::Connection &c, int numArq, bool complementoRequerente);
// The requesters of a batch's kind-5 slips with their streets; binds the batch's number.
QString RequerentesDoLote(db::Connection &c);
// The message for a payer not found.
QString PagadorAusente(const DadosFichaComp &g);

// Value in centavos, digits only.
QString Centavos(db::Dinheiro valor);
// The numbers stored on the batch's slips when printed, where they may
// differ from the computed ones in their check digit (banks 033 and 104
// changed rule since); empty for other banks. By kind, index, number and
// reference.
using NossoNumerosImpressos = QHash<QString, QString>;
NossoNumerosImpressos Busca_NossoNumerosImpressos(db::Connection &c, int numArq, const DadosCedente &ced);
// The bank's number of a slip as the generators give it, trimmed; the
// number printed on it when that is the same number under the earlier
// check digit (NossoNumeroEmitido): the bank registers what the payer holds.
QString NossoNumero(const DadosFichaComp &g, const DadosCedente &ced, db::Connection &c,
                    const NossoNumerosImpressos &impressos = {});
QString SemSeparadores(const QString &numero);

} // namespace rq::banco
