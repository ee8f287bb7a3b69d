#pragma once
// The monitoring panel's collector tab, free of widgets: cancelling the
// execution of an order sent to a team's collector, and the two refreshes
// of the visits reported from the field (the service manager's command M,
// and the integration web API through the support program).

#include <QString>

namespace rq::coletor {

// Cancels the execution of order `vNumos` ("nnnnnn.yyyy-d"): its batch row
// becomes 2, the order and its request leave the batch and the team; in
// on-line mode (`coletorOnLine`) the service manager is told (command C).
// The batch is closed with its last open order. Everything, audit rows
// included, in one transaction. False: stop, the reason was shown; True:
// done, or declined at the question about a visited order.
bool Cancela_OSColetor(const QString &vNumos, bool coletorOnLine);

// The service manager's refresh (command M). Its marker
// MonitoramentoOnlineFim.txt, read beside NurvexFim.txt: missing, or each of
// its lines, is shown as a message; empty, the on-line files ".SOS" of
// DirEnvioOnlineOS mark their orders visited (4) and become ".AOS". True
// when the marker was there (the grid is refilled).
bool AtualizaMonitoramentoGerenciador();

// The web-API refresh: every open batch is fetched at once, and the orders
// reported visited in the latest fetch become 4 (their lines 1). False,
// with the message shown, when the base URL is missing or no batch is open.
bool AtualizaMonitoramentoWebApi();

} // namespace rq::coletor
