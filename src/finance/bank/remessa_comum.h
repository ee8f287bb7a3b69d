#pragma once
// What the remittance writers share: records built from field tables, the
// file's bytes, the temp-then-rename writing, the batch's slips and payers.

#include "common/camposfixos.h"
#include "common/cedente.h"
#include "finance/bank/remessa.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>

namespace rq::banco {

// One record from its layout table, field by field in order of position.
// texto() refuses fields that leave a gap, overlap or miss the length, so a
// layout slip shows at once instead of as a record the bank rejects.
class Registro {
public:
    explicit Registro(int comprimento) : comprimento_(comprimento)
    {
        layout_.reserve(48); // a segment has up to about 40 fields
        valores_.reserve(48);
    }
    Registro &num(int posicao, int largura, qint64 valor);
    Registro &num(int posicao, int largura, const QString &digitos);
    Registro &txt(int posicao, int largura, const QString &texto = {});
    QString texto() const;

private:
    fixo::Layout layout_;
    QStringList valores_;
    int comprimento_;
};

// ISO-8859-1 bytes of the records, each followed by CR LF; "?" for a
// character outside it.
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
// Writes "<pasta>/<nome>.tmp"; throws on failure. Keeps its path in `d`.
void GravaTemporario(Desfecho &d, const QString &pasta, const QString &nome, const QByteArray &bytes);
// Runs `grava` (which owns its transaction) until it ends without a kept
// failure or the clerk stops retrying; then shows its message, removes the
// temp file of a run that did not commit, and names the file of one that
// did. True when the file stands under its name.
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
// The payers of a batch: the connection's customer (kinds other than 5), or
// the requester (kind 5; the correspondence street when there is one,
// else the service street). `complementoRequerente`: the request's address
// carries its complement.
QHash<QString, Pagador> Busca_Pagadores(db::Connection &c, int numArq, bool complementoRequerente);
QString ChavePagador(const DadosFichaComp &g);
// The message for a payer not found.
QString PagadorAusente(const DadosFichaComp &g);

// Value in centavos, digits only.
QString Centavos(db::Dinheiro valor);
// The bank's number of a slip as the generators give it, trimmed.
QString NossoNumero(const DadosFichaComp &g, const DadosCedente &ced, db::Connection &c);
QString SemSeparadores(const QString &numero);

} // namespace rq::banco
