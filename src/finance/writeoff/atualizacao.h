#pragma once
// The batch update of a payment date: the check of each open batch against
// its guides, the update itself, and the choice of the paid requests the
// transfer takes further.
//
// The update is one transaction on the connection that reaches both
// databases (the request one): guides D -> B, their billing lines
// 1 -> B, I -> X, 2 -> b, requests 0/1 -> 2, every cover of the date -> 1,
// the request-paid notices and the audit row commit or roll back together.
// Inside it the requests to be paid are held first (by reference, then
// number), then their billing lines, then the date's covers, the order
// of every request writer; the covers are read again under lock and the
// update is refused when an open batch no longer matches its guides; every
// later statement takes only the batches so locked, never one another
// workstation opened on the date meanwhile. A request a guide entered
// between those locks brings in runs the update again from its start.

#include "finance/writeoff/lancamento.h"

#include <QStringList>
#include <QVector>

namespace rq::baixa {

struct LinhaCapa {
    int banco = 0, agencia = 0, lote = 0, qtde = 0;
    db::Dinheiro valor;
    int situacao = 0;
    QString estado; // "Desatualizado", "Dif. na Baixa" or "Atualizado"
    qint64 qtdeGuias = 0; // the batch's guides as stored, what the state was told from
    db::Dinheiro valorGuias;
};
// The same batch with the same figures: cover and guides.
bool operator==(const LinhaCapa &a, const LinhaCapa &b);
struct GradeCapas {
    QVector<LinhaCapa> linhas;
    qint64 totQtde = 0;
    db::Dinheiro totValor;
    bool divergente = false; // an open batch differs from its guides
    bool guiaSemCapa = false; // a guide of the date is in no covered batch
};

// The dates with an open cover, oldest first.
QVector<QDate> DatasAbertas(db::Connection &c);
// The covers of the date (empty when none), each open one checked.
GradeCapas Preenche_Grade(db::Connection &c, const QDate &data);

struct Atualizacao {
    // Alterada: the date's covers or their guides are no longer those shown
    // (a batch opened, a guide entered or taken out elsewhere); AtualizadaFora:
    // another workstation updated the date since. Nothing is written then.
    enum Fim { Ok, NenhumRegistro, RequerimentoAusente, Divergente, Alterada, AtualizadaFora } fim = Ok;
    QStringList pagos; // keys of the requests made paid, "nnnnnnyyyymm"
};
// Runs on `c` (the request connection, whose open transaction the notices
// join). `mostrada`: the date's grid as the window showed it, compared with
// the covers read again under lock. `sms`, `email`: the channels in use.
Atualizacao AtualizaData(db::Connection &c, const QDate &data, const GradeCapas &mostrada, bool sms, bool email);

// The key of a request: number in six digits, then the reference.
QString ChaveRequerimento(qint32 num, const QString &ref);

struct Transferencia {
    QStringList chaves;   // in the order of the paid list
    QStringList avisos;   // a missing request or type, one text each
};
// Which of the paid requests go to the transfer now.
Transferencia FiltraTransferencia(db::Connection &c, const QStringList &pagos);

} // namespace rq::baixa
