#pragma once
// The payment slips of a request (request database, `Espelho_conta` of
// type 5 and their `Faturamento` lines), shared by the request windows that
// charge at once. The slips are worked out in memory first and written with
// a handful of statements per request: a save of many instalments must not
// cost a round trip per slip line. Everything is written on the connection
// given, the one that holds the caller's transaction; failures throw and
// the caller rolls back.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

namespace rq::requests {

// A slip written: the save hands it to the integration after its commit
// (that database is not in the save's transaction).
struct GuiaRequerimento {
    qint32 numero = 0;
    QString dataRef;
    int indice = 0, dv = 0;
    QDate vencimento;
    db::Dinheiro valor;
};

struct ParametrosGuias {
    qint32 numRequerimento = 0;
    QString dataRef;         // "yyyymm"
    int guias = 0;           // slips to write now
    int parcelasDigitadas = 0; // the count the clerk typed (shown in the lines' complement)
    bool atualizando = false;  // a change of a saved request ('I'/'2' lines)
    // The stored due date of slip k (from 1), weekends already moved.
    std::function<QDate(int)> vencimento;
    // What the lines of a service must add up to over the slips written
    // now; the last slip's line takes the difference. Unset: the budget
    // line's `valor`.
    std::function<db::Dinheiro(qint64 servico, db::Dinheiro orcado)> alvo;
    // The slips written now carry the whole amount: the targets hold even
    // for a single slip.
    bool guiasInteiras = false;
};

// Writes `p.guias` slips after `indiceGuia` (advanced by as many) from the
// request's budget lines of `origem` 1, marking them billed, and appends
// them to `guias`. A request without budget lines uses the indices up and
// writes nothing. A line already billed on a slip index throws "Erro ao
// gravar faturamento (faturamento já existente). Processo interrompido...!".
void GravaGuiasRequerimento(db::Connection &c, const ParametrosGuias &p, int &indiceGuia,
                            QVector<GuiaRequerimento> &guias);

// A budget change of a saved request. The open lines of its slips
// ('0', '1', 'I', '2') go into the next reversal group (`estorno`) and are
// marked reversed ('e' for '2', else 'E'); its open slips ('0') are zeroed.
// The group number is drawn on `c`, inside the caller's transaction that
// holds the request. Answers the group, 0 when no line was open.
struct Modificacao {
    qint32 numRequerimento = 0;
    QString dataRef;     // "yyyymm"
    QString dataProc;    // the window's processing month
    QString operador;    // first 10 characters of the operator hand-off
};
int EstornaGuiasAbertas(db::Connection &c, const Modificacao &m);
// The lines the slip writer has just written ('I', '2') as the next
// inclusion group (`inclusao`); their state stays. 0 when there were none.
int GravaGrupoInclusao(db::Connection &c, const Modificacao &m);

// Re-dating after a change of the first due date: the slips with a value,
// by index, take `vencimentos(n)`'s dates in turn (the stored dates of n
// instalments from the typed one); nothing happens when the first of them
// is due on `digitada` already. Paid slips keep their place in the
// sequence but keep their date and codes; open ones are re-dated and their
// payment codes written again.
void RedataGuiasRequerimento(db::Connection &c, qint32 numero, const QString &dataRef, const QDate &digitada,
                             const std::function<QVector<QDate>(int n)> &vencimentos);

// The guide number: "5", the slip index, the request and its month and year.
QString NumeroGuiaRequerimento(qint32 numero, const QString &dataRef, int indice);

// Hands the last of the slips a save wrote (a new request's, or the
// replacements of a budget change) to the tax-system integration, when one
// is set. Called after the commit: that database is not in the save's
// transaction. Its failures go to the error translator.
void EntregaUltimaGuia(qint32 codLigacao, const QString &nome, const QVector<GuiaRequerimento> &guias);
// The same for every slip written (the miscellaneous requests hand them all).
void EntregaGuias(qint32 codLigacao, const QString &nome, const QVector<GuiaRequerimento> &guias);

} // namespace rq::requests
