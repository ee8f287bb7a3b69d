#pragma once
// After every block of an upgrade the driver asks whether the block left its
// database in the shape of that version: Valida_Conversao runs the version's
// check, if it has one, and each inconsistency becomes one line of the
// upgrade log (CONVERSAO_LOG.TMP in the suite folder). The drivers keep the
// log under another name when the answer is false.
//
// Kinds: 0 the accounts database (through Conexao_Contas), 1 the request
// database (through Conexao_Requerimento); versions are the digits of
// x.y.zz (2.9.13 is 2913).

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace upgrade {

// True when the kind is neither 0 nor 1, when the version has no check for
// the kind, or when the check logged no failing inconsistency and did not
// fail. A check that fails (a query refused, the log not writable) shows its
// box and answers false; the lines it wrote before stay in the log.
bool Valida_Conversao(std::uint8_t tipo, std::int16_t versao);

// Appends one line to the log: date, time, the kind's label, the version,
// the table (at most 50 characters) and the message, upper case,
// Windows-1252, CR LF. Throws when the file cannot be written or the table
// name is too long (the calling check ends at its box).
void Grava_LogConversao(std::uint8_t tipo, std::int16_t versao, const QString &tabela, const QString &mensagem);

// The log's path: the suite folder's CONVERSAO_LOG.TMP.
QString caminhoLogConversao();

// 2913 -> "2.9.13" (digits fill "@.@.@@" from the right).
QString textoVersao(std::int16_t versao);

// The line as written at `momento`, without the line end.
QString linhaLogConversao(std::uint8_t tipo, std::int16_t versao, const QString &tabela, const QString &mensagem,
                          const QDateTime &momento);

namespace teste {
// Tests: a fixed clock for the log lines (empty: the real one).
void defineRelogioLog(std::function<QDateTime()> relogio);
// Tests: the check of `versao` for kind `tipo` finds one inconsistency, as a
// real check would log it (versao 0: none).
void defineInconsistencia(std::uint8_t tipo, std::int16_t versao);
} // namespace teste

} // namespace upgrade
