#pragma once
// Report launching: the log-on of a report's data files and the header
// sub-report over the print settings (CONTROLEIMPRESSAO).

#include "platform/report/relatorio.h"

#include <QString>

namespace rq {

// Hands the report the program's connections and the workstation's chosen
// printer, and gives each data file of
// the part being changed its log-on, up to the first empty one. The log-on
// texts carry server, login and database, never the password.
void Conecta_Relatorio(rpt::Relatorio &RptPrint);

// Points the sub-report `nome` (as a rule "Cabec") at the accounts
// database's CONTROLEIMPRESSAO and returns to the main report.
void Define_SubRelatorioImpressao(rpt::Relatorio &RptPrint, const QString &nome);

// The printing question of the windows (Yes, No, Cancel): the destination
// chosen, or -1 when the clerk cancels.
int Pergunta_DestinoImpressao(const QString &pergunta = QString::fromUtf8(
                                  "Deseja enviar o arquivo de impressão direto para a impressora?"));

} // namespace rq
