#pragma once
// The protocol register's routines, apart from its windows: numbering a new
// protocol (the counter drawn in the save's transaction), changing a shown
// one through the clerk's hold with one audit row per changed column, the
// search by the first letters of a column, and the listings' periods.
//
// Every routine takes the connection it works on: a new protocol is
// written on the request connection, a change through the holder's.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace db { class Reserva; }

namespace rq::documentos {

// The highest number the window's six digit positions show.
constexpr qint64 kMaiorProtocolo = 999999;

// A save the routine refuses, with the message the window shows (error
// icon); nothing of it was written.
struct RecusaProtocolo : std::runtime_error {
    RecusaProtocolo(const QString &texto, const QString &titulo = QString::fromUtf8("Controle de Dados"))
        : std::runtime_error(texto.toStdString()), texto(texto), titulo(titulo) {}
    QString texto, titulo;
};

struct DadosProtocolo {
    QDate recebimento;
    QString localidade, remetente, especie, roteiro, prefixo;
    QDate correspondencia;
    QString assunto;
};

// Who writes, for the audit rows.
struct AutorProtocolo {
    QString operador, programa, janela;
};

// "000123/2025".
QString TextoProtocolo(qint64 numero, int ano);
// Number and year of a typed number: its digits padded on the left with
// zeros to ten, the first six the number, the last four the year.
QString PadronizaNumero(const QString &digitado);

// The month of new protocols ("yyyymm"): the month after the request
// closing `ultFech` ("yyyymm"). Empty when no month was closed.
QString MesReferenciaProtocolo(const QString &ultFech);

// Draws the next number and writes the protocol of year `ano` with its 315
// audit row, all in one transaction on `c`. Throws RecusaProtocolo (missing
// counter row, a number past six digits, a taken number and year) or
// db::Error; either way nothing stays.
qint32 GravaProtocolo(db::Connection &c, int ano, const DadosProtocolo &d, const AutorProtocolo &autor);

// The protocol, if it exists.
std::optional<DadosProtocolo> LeProtocolo(db::Connection &c, qint32 numero, int ano);

// Writes the changed columns of a shown protocol through `c` (the holder's
// connection), re-read under lock in the same transaction, with one 316
// audit row per changed column. Returns how many changed. Throws
// RecusaProtocolo when the row is gone.
int AtualizaProtocolo(db::Connection &c, qint32 numero, int ano, const DadosProtocolo &d,
                      const AutorProtocolo &autor, const db::Reserva *propria = nullptr);

// ---- search ----

enum class CampoBusca { Remetente = 0, Especie = 1, Prefixo = 2 };

struct LinhaBusca {
    QString texto;
    qint32 numero = 0;
    int ano = 0;
};

// Width of the column's part of a list line (34, 30, 10).
int LarguraBusca(CampoBusca campo);
// The column's first characters padded to the width, " - ", the protocol.
QString LinhaProtocolo(CampoBusca campo, const QString &valor, qint32 numero, int ano);
// What is searched for a typed text: a whole list line gives back its
// column's part.
QString TextoBusca(CampoBusca campo, const QString &digitado);
// The protocols whose column begins with `texto` (as typed, ignoring case
// and accents), in key order.
QVector<LinhaBusca> BuscaProtocolos(db::Connection &c, CampoBusca campo, const QString &texto);

// ---- listings ----

// A listing's period: bound half-open ranges over `data_recebimento`, and
// the report's selection over the same range.
struct PeriodoListagem {
    QDateTime desde; // invalid: no lower end
    QDateTime ate;   // invalid: no upper end; otherwise the first moment left out
    QString formulaPeriodo;
    QString selecao;
};
PeriodoListagem PeriodoGeral();
// `mi` and `mf` are first days of months; `mi` may be null.
PeriodoListagem PeriodoReferencia(const QDate &mi, const QDate &mf);
PeriodoListagem PeriodoRecebimento(const QDate &di, const QDate &df);
// The protocols the period keeps.
int ContaProtocolos(db::Connection &c, const PeriodoListagem &p);

} // namespace rq::documentos
