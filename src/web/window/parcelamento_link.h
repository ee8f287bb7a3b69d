#pragma once
// The instalment tab of the web-request window without its widgets: the
// open model P solicitations of a file, the deal a customer asked for (read
// from the solicitation's note), the settlement-guide check, the hand-over
// to the billing side's debt-instalment window, and finishing a
// solicitation.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "web/window/lancamento_link.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::web {

class JanelaParcelamentoDebito;

// The 15 cells of a row: tick, kind, date, connection, type code, -, name,
// "PARCELAMENTO", label and note, -, -, -, date-time, note, Cod_ReqLink.
QStringList CelulasParcelamento(const LinhaCobranca &l);
inline constexpr const char *kRotuloParcelamento = "SOLICITAÇÃO DE PARCELAMENTO  -  ";

// The deal of a note "#entry|count x instalment|label refs.|e-mail".
struct PedidoParcelamento {
    db::Dinheiro entrada, valorParcela;
    int parcelas = 0;
    QString referencias;         // the third field as sent
    QStringList mesesReferencia; // "mmyyyy" each
    QString email;
};
// The most instalments a deal may ask for besides its entry.
inline constexpr int kMaxParcelasLink = 98;
// Throws a message naming what is wrong when the note does not follow the
// four-part form, or asks for what no deal can be (a negative entry or
// instalment, more than kMaxParcelasLink instalments, a month past 12 or 00).
PedidoParcelamento LePedidoParcelamento(const QString &observacao);
// The text the deal frame shows.
QString TextoParcelamento(const PedidoParcelamento &p);

// True when the connection has an open debt-settlement guide.
bool TemGuiaQuitacao(db::Connection &contas, qint32 codLigacao);

// Hands the deal to the instalment window, member by member in the billing
// window's order. `usuario` is the customer's usuario row.
void EntregaParcelamento(JanelaParcelamentoDebito &j, const db::Row &usuario, const PedidoParcelamento &p);

// Holds the open solicitation of a deal on `posse` while its deal is handed
// over (its state stays 'A'), so a second workstation cannot hand it over
// too, nor cancel it. Empty when held; else why not (handled, cancelled or
// held elsewhere), as the clerk is told.
QString SeguraDealEntregue(db::Reserva &posse, qint32 codReqLink);

// Marks a solicitation done, re-read under its hold (`propria`: the hold
// of its hand-over); false, with `motivo` naming what it is now, when it
// was no longer open. Another workstation's hold refuses (db::Error Lock).
bool BaixaParcelamento(db::Connection &req, qint32 codReqLink, const db::Reserva *propria = nullptr,
                       QString *motivo = nullptr);

} // namespace rq::web
