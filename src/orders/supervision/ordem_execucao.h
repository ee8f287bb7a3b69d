#pragma once
// The execution order of grouped requests (OS_ORDEMEXEC): the groups of a
// period for the supervisor's list, and the save of the supervisor's order
// and states, which releases or holds each request's work order through
// `OSConfirmada`. Widget-free; the window frmOS_Autorizacao shows them.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace rq::supervisao {

// The colour a line is shown in, decided while loading.
enum class CorOrdemExec { Nenhuma, Aguardando, AguardandoPagamento, Autorizada, Imediata, Emitida, Fechada };

// One request of a group as loaded.
struct LinhaOrdemExec {
    qint32 num = 0;
    QString ref;
    int dv = 0;
    qint32 numOrig = 0;
    QString refOrig;
    QDateTime data;
    QString endereco;
    int ordem = 0;
    QString servico;
    QString estado; // "AGUARDANDO" ... "VISTORIA"
    CorOrdemExec cor = CorOrdemExec::Nenhuma;
    QString os;          // "000123/2024-5", or "-"
    bool debito = false; // AGUARDANDO in a group with an unpaid slip
    int situacaoLida = 0; // OS_ORDEMEXEC.situacao as read
};
using GrupoOrdemExec = QList<LinhaOrdemExec>;

struct FiltroOrdemExec {
    QDate inicio; // invalid: no start
    QDate fim;
    QList<int> tipos;           // empty: every type
    QList<qint64> municipios;   // empty: no restriction
};

// The groups of requests registered in the period, each in its execution
// order. With a type filter a group is listed only when one of its
// requests has one of the types.
QList<GrupoOrdemExec> BuscaOrdemExec(db::Connection &c, const FiltroOrdemExec &f);

// The request number as the list shows it: "00012.032024-5".
QString NumeroOrdemExec(qint32 num, const QString &ref, int dv);

// One line the supervisor changed.
struct AlteracaoOrdemExec {
    qint32 num = 0;
    QString ref;
    QString estado;
    int ordem = 0;
    bool debito = false;
    // The line's execution order and situation as the screen read them
    // (none: not compared).
    std::optional<int> ordemLida = {}, situacaoLida = {};
};

// Writes the changes in one transaction on `c`. A request that has a work
// order by now (issued meanwhile elsewhere) is left untouched, save the
// order of an "EMITIDA" line. Returns the requests written. Throws
// db::Desatualizado, writing nothing, when a line's order or situation is
// no longer what the screen read (changed on another workstation), or the
// line is gone.
int GravaOrdemExec(db::Connection &c, const QList<AlteracaoOrdemExec> &alteracoes);

} // namespace rq::supervisao
