#pragma once
// Agreement criteria kept as SQL texts in the accounts database, the month
// in which a new charge is billed, the open work orders that hold back a
// transfer, and the transfer log.

#include "platform/db/banco.h"

#include <QString>
#include <QVector>

namespace rq {

// True when the connection meets the registration criteria of the
// agreement (its ClausulaSQL_VerifCadastro statements), checked only: the
// agreement's own registration and cancellation statements are never run
// from here. Each stored criterion must be one SELECT; it runs read-only on
// the accounts connection (inside the caller's transaction when there is
// one, so it sees the caller's changes) with the connection code bound in
// place of its first "$"; a row returned means the criterion is not met.
// Any other statement is refused with a db::Error.
// `aviso`: where a writer with an open transaction takes the refusal's text,
// to show it once the transaction has ended (a box at once when null).
bool Verifica_Convenio(qint32 codLigacao, int codConvenio, QString *aviso = nullptr);

// The statement texts of a criteria column's two-character codes, joined in order.
QString Busca_InstrucaoSQL(const QString &clausula);
QString Busca_NomeConvenio(const QString &codConvenio);

// The month ("yyyymm") in which a new charge on the connection is billed:
// the month after the last closing, or the one after that when the zone has
// already been read or billed for it.
QString Busca_MesReferencia(const QString &zona, qint32 codLigacao, bool leitura);
// The same, read through `c` (a run's connection reaching both databases),
// so it sees the run's own changes.
QString Busca_MesReferencia(db::Connection &c, const QString &zona, qint32 codLigacao, bool leitura);
// The same from the Controle row (cod_controle 1; empty when there is none)
// the caller read once for its run.
QString Busca_MesReferencia(db::Connection &c, const db::Row &controle, const QString &zona, qint32 codLigacao,
                            bool leitura);

// True when the connection request (`Tipo_requerimento`, `Num_requerimento`,
// `Data_ref_requerimento`, `observacaoReq` of the row) still has open work
// orders that hold back a complete transfer.
bool Verifica_OSAbertasReq(const db::Row &requerimento, const QString &osDivideNatureza);
// The same, read through `c`; failures reach the caller.
bool Verifica_OSAbertasReq(db::Connection &c, const db::Row &requerimento, const QString &osDivideNatureza);

// One step of the transfer, as logged in LogTransfDados.
struct RegLogTransf {
    qint32 CodLigacao = 0;
    qint32 NumRequerimento = 0;
    QString DataRef;
    qint32 NumOS = 0;
    qint16 AnoOS = 0;
    QString Operador;
    qint16 Posicao = 0;
};
RegLogTransf Limpa_LogTransf();
RegLogTransf Monta_LogTransf(qint32 codLigacao, qint32 numRequerimento, const QString &dataRef, qint32 numOS,
                             qint16 anoOS, int posicao);
void Grava_LogTransf(const RegLogTransf &reg);
// The row written through `c`, inside the transaction it holds; failures
// reach the caller.
void Grava_LogTransf(db::Connection &c, const RegLogTransf &reg);
// The trace row's table, columns and row text as `c` writes them, made once
// by a writer of many rows (a transfer run) and given to each write.
struct FormatoLogTransf {
    QString tabela, colunas, linha;
};
FormatoLogTransf FormatoLogTransfEm(db::Connection &c);
void Grava_LogTransf(db::Connection &c, const FormatoLogTransf &f, const RegLogTransf &reg);
// A request's steps, in their order. SQLite: one statement per hundred
// steps, the request, month and operator they share bound once (Qt's
// driver spends more on each bound value than the database on the row);
// elsewhere row by row, as above.
void Grava_LogTransf(db::Connection &c, const FormatoLogTransf &f, const QVector<RegLogTransf> &regs);

} // namespace rq
