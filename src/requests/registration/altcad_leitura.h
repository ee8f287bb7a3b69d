#pragma once
// The values of stored change rows read back into what the window shows:
// the inverse of the encoders of requests/registration/altcad.h, item by
// item, for the reopening of a saved request and for its printing.

#include "requests/registration/altcad.h"
#include "platform/db/reserva.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace rq {
struct Protecao;
}

namespace rq::altcad {

// 02, 03: street code (characters 1-4), number (5-9, "00000"), complement.
struct EnderecoLido {
    qint64 rua = 0;
    QString numero, complemento;
};
EnderecoLido LeEndereco(const QString &valor);
// 05: five (economies, type) groups, domestic to other; a group with no
// economies is empty (the window keeps what it shows).
QVector<QStringList> LeEconomias(const QString &valor);
// 06: the day and "MÊS ANTERIOR", "MÊS POSTERIOR" or "MÊS CORRENTE".
QStringList LeVencimento(const QString &valor);
// 09: number and diameter.
QStringList LeHidrometro(const QString &valor);
// 10: "ÁGUA", "ÁGUA E ESGOTO" or "ESGOTO".
QString LeServico(const QString &valor);
// 13: the five-character keys of the chosen auxiliary services.
QStringList LeServicosAux(const QString &valor);
// 17: (end date, code) of each agreement.
QVector<QStringList> LeConvenios(const QString &valor);
// 18 by bill: (month "yyyymm", term "dd/mm/yyyy" or empty) of each bill.
QVector<QStringList> LePrazosCorte(const QString &valor);
// 18 by bill: the summary box's text with each bill's term after `antes`
// ("mm/yyyy: term", comma-separated); none when no bill has a term.
std::optional<QString> ResumoPrazosCorte(const QString &antes, const QVector<QStringList> &prazos);
// 19: the delivery text; empty for a code outside 0-3.
QString LeTipoEntregaConta(const QString &valor);
// 20: inscription rows in the inscription dialog's layout (0 sequence,
// 1 inscription, 2 category, 3 area, 4..9 characteristics, 10 charge).
QVector<QStringList> LeInscricoes(const QString &valor, int tabelaLixo);
// 32: a cancellation and its reason, or bank, agency, account and check
// digit with the bank's account length (check digit included).
struct DcoLido {
    bool cancelamento = false;
    QString motivo, banco, agencia, conta, dv;
};
DcoLido LeDco(const QString &valor, int tamanhoConta);
// 33: the value that stands for no fixed consumption.
inline const char *kSemConsumoFixo = "0000000/00/000000/00/000000000000N";
// 33: the hand-over list (connection, start, end, consumption, state,
// occurrence); empty for the sentinel.
QStringList LeConsumoFixo(const QString &valor);
// 33: the text of the window's box, with the occurrence's description.
QString TextoConsumoFixo(const QString &valor, const QString &descricaoOcorrencia);
// 41: the kind (empty when the row carries only a date) and the date.
QStringList LeLigacao(const QString &valor);
// 40: the changed fields.
QVector<CampoRecad> LeRecadastro(const QString &valor);
// 90: field, new value and value at load of each entry (marked).
QVector<DadoAdicional> LeDadosAdicionais(const QString &valor);

// A stored request held for the window that reopens it, with its type rows
// (empty when the type is gone).
struct RequerimentoSeguro {
    std::unique_ptr<db::Reserva> reserva; // null: not found, or a failure
    db::Row req;
    db::Rows tipo;
    qint32 numero = 0;
    QString ref;
};
// Holds request `numero` of month `ref` and reads its type, each step through
// `p`. `falhou` tells a database failure not retried from a request not found.
RequerimentoSeguro SeguraRequerimento(Protecao &p, qint32 numero, const QString &ref, bool &falhou);
// The same for the request a load box shows ("nnnnnn/mm/yyyy" or its
// digits); no `reserva` when the text names none.
RequerimentoSeguro SeguraMostrado(Protecao &p, const QString &texto, bool &falhou);

} // namespace rq::altcad
