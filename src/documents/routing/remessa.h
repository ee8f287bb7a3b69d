#pragma once
// Remittance guides, apart from their window: the lines the window lists
// (request keys and a movement's moment travel beside them, never cut back
// out of the text), the request look-ups, a new guide in one transaction on
// the number its header's insert returns, the movements of a guide decided
// under the lock of its header row, archiving and reopening, and the
// departments register.

#include "platform/db/banco.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace rq::documentos {

// A step refused with the message the window shows (information icon,
// "Controle de dados"); nothing of it was written.
struct RecusaRemessa : std::runtime_error {
    explicit RecusaRemessa(const QString &texto) : std::runtime_error(texto.toStdString()), texto(texto) {}
    QString texto;
};

// States of the requests the open list and the name search offer.
extern const char *const kSituacoesEmAberto;

struct ChaveRequerimento {
    qint32 numero = 0;
    QString ref; // "yyyymm"
    bool operator==(const ChaveRequerimento &o) const { return numero == o.numero && ref == o.ref; }
};

struct RequerimentoGuia {
    ChaveRequerimento chave;
    int dv = 0;
    QString nome, assunto;
};

// The twelve characters that name a request: number, month, year.
QString DozeDigitos(const ChaveRequerimento &k);
// A request line: twelve digits, "-", check digit, " - ", name (25), " - ASSUNTO: ", subject.
QString LinhaRequerimento(const RequerimentoGuia &r);
// A name-search line: twelve digits, "-", check digit, " - ", name (50).
QString LinhaNome(const RequerimentoGuia &r);
// Twelve digits typed (padded with zeros on the left); nullopt when not digits.
std::optional<ChaveRequerimento> ChaveDeDigitos(const QString &texto);

// Requests in the open states, latest first.
QVector<RequerimentoGuia> RequerimentosEmAberto(db::Connection &c);
// Requests in the open states whose requester begins with `texto` (a whole
// 42-character line searches by its first ten).
QVector<RequerimentoGuia> BuscaNomeRequerimento(db::Connection &c, const QString &texto);
// The request of any state.
QVector<RequerimentoGuia> BuscaRequerimento(db::Connection &c, const ChaveRequerimento &k);

struct NovaGuia {
    QDate data; // the movement date box; the time is the saving's
    QString origem, destino, operador;
    QChar status; // 'E' or 'R'
    QVector<ChaveRequerimento> requerimentos;
};
// Header "A", one line per request and the first movement, in one
// transaction, on the number the header's insert returns. Throws
// RecusaRemessa when no request is given.
qint32 GravaGuiaRemessa(db::Connection &c, const NovaGuia &g, const QTime &agora = QTime::currentTime());

struct Movimento {
    qint32 guia = 0;
    QDateTime momento;
    QString origem, destino, operador;
    QChar status;
};
QString TextoStatus(QChar status);
QString LinhaMovimento(const Movimento &m);
QVector<Movimento> Movimentos(db::Connection &c, qint32 guia);

// A movement "E" or "R" of a shown guide: under its header's lock, refused
// when the guide is archived, or no longer in `vista` (the state the screen
// showed: moved elsewhere since), or when it repeats the latest; stamped a
// second after the latest when the clock has not passed it. Throws
// RecusaRemessa.
Movimento Tramita(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, QChar status,
                  const QString &operador, std::optional<QString> vista = {});
// "B" in the header and a "B" movement; "C" and a "D" movement; each only
// from a state its action moves from (common/estados_guia) and, given
// `vista`, from the state the screen showed. Throws RecusaRemessa.
void ArquivaGuia(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, const QString &operador,
                 std::optional<QString> vista = {});
void ReabreGuia(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, const QString &operador,
                std::optional<QString> vista = {});

// The header's Movimento ("A", "B", "C"); nullopt when the guide does not exist.
std::optional<QString> SituacaoGuia(db::Connection &c, qint32 guia);
QVector<RequerimentoGuia> LinhasDaGuia(db::Connection &c, qint32 guia);
qint32 UltimaGuia(db::Connection &c);

// ---- departments ----

struct Departamento {
    qint32 codigo = 0;
    QString descricao;
};
// In key order.
QVector<Departamento> Departamentos(db::Connection &c);
// Upper case and trimmed; refused when it exists in any case ("Departamento
// já cadastrado!"), decided under a lock of the table.
void InsereDepartamento(db::Connection &c, const QString &descricao);
// Rows deleted (0: none had that description).
int ExcluiDepartamento(db::Connection &c, const QString &descricao);

} // namespace rq::documentos
