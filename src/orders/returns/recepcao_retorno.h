#pragma once
// The pieces of receiving a collector batch's return that the collector tab
// of the closing window and the manual reception share: the batch lines the
// lists show and read back by position, a batch's counters, the return
// file's name and its older copy, the service manager's reception
// arguments and the receive marker.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace rq::retorno {

// An open batch (OS_COLETOR) with its team's description.
struct LoteAberto {
    qint32 numarq = 0;
    QString dataprocarq; // "yyyymm"
    qint32 os_qtde = 0;
    qint32 num_coletor = 0; // the field team
    QString descricaoEquipe;
};

// "ARQ: 012  PROC: 07/2024  QTDE: 040  EQUIPE: 005 - desc" + 67 blanks +
// the team as six digits.
QString LinhaLoteArquivo(const LoteAberto &l);
// The batch choice line: "ARQ: 012  PROC: 07/2024  QTDE: 040  ".
QString LinhaLoteEquipe(const LoteAberto &l);
// Read back: characters 5 to 9 trimmed are the batch; the last six the team.
QString LoteDaLinha(const QString &linha);
QString EquipeDaLinha(const QString &linha);

// The open or processed batches (situacao 0 or 3; only 0 with
// `soAbertos`) that still hold orders of kind 0, by batch number, each with
// its team. `semEquipe` receives the team of the first batch whose team is
// missing: the list stops there.
QVector<LoteAberto> LotesAbertos(db::Connection &c, qint32 *semEquipe = nullptr, bool soAbertos = false);

// The manual reception's line, read back by position (from 1): the batch
// in 1-3, the month in 12-17, the quantity in 26-28, the team's description
// in 37-71 and the team in 172-174.
QString LinhaLoteManual(const LoteAberto &l);
struct LinhaManual {
    QString lote, equipe; // four digits each
    QString nome;         // the return file's name
};
LinhaManual LeLinhaManual(const QString &linha);

// The four counters of a batch as the tab shows them.
struct ContadoresLote {
    qint32 executadas = 0, canceladas = 0, emExecucao = 0, naoBaixadas = 0;
};
ContadoresLote ContadoresDoLote(const db::Row &osColetor);
// The counters of a team's batch `numarq` (open or processed) or, without
// one, of the team's first open batch; none when there is no such batch.
std::optional<ContadoresLote> ContadoresDaEquipe(db::Connection &c, qint32 equipe, std::optional<qint32> numarq);
// A team's open or processed batches, by number.
QVector<LoteAberto> LotesDaEquipe(db::Connection &c, qint32 equipe);
// The description of the first request type (by code) without a work-order
// supervisor, which blocks every reception; "" when every type has one.
QString TipoSemSupervisor(db::Connection &c);

// "24070012.SOS": year without century, month, batch as four digits.
QString NomeArquivoRetorno(const QString &dataprocarq, qint32 numarq);
// The older copy's name: the first eight characters + "_ddMMyy_HHhmmmsss.SOS".
QString NomeCopiaAntiga(const QString &nome, const QDateTime &quando);
// Renames a file of that name in `pasta` to its older copy's name; false
// when there was none or it could not be renamed.
bool GuardaCopiaAntiga(const QString &pasta, const QString &nome, const QDateTime &quando);

// The service manager's arguments for receiving a batch: I, the file name,
// the team without leading zeros, L by cable or O.
QStringList ArgumentosRecepcao(const QString &nomeArquivo, qint32 equipe, bool cabo);

// The receive marker ("OS_" + the first four characters of the name + the
// team + ".txt" in `pastaContas`) rewritten with "ARQUIVO DE OS RECEBIDO",
// only when it exists.
void AtualizaSituacaoArqPalm(const QString &pastaContas, const QString &vvNumPalm, const QString &vvNomeArquivo);
// The batch's send marker (written when it went to the collector) marked
// received the same way, so the next send does not warn that the collector
// still holds a file; only when it exists.
void MarcaEnvioRecebido(const QString &vvNumPalm, const QString &vvNomeArquivo);

// Where a batch's return file is: the work-order folder, else the service
// manager's interface folder; empty when in neither.
QString LocalizaArquivoRetorno(const QString &dirArquivosOS, const QString &pastaInterface, const QString &nome);

// Receiving one batch's return file, from the collector tab (the service
// manager fetches it first) or from the manual reception (the file is
// already on disk). Boxes, the service manager and the files are handled
// here; the window hands in what its controls hold and how to apply a file.
struct Recepcao {
    bool manual = false;
    // From the tab: the team, the batch chosen in the chooser ("" none) and
    // whether the collector is on the cable.
    qint32 equipe = 0;
    QString numArqEscolhido;
    bool cabo = false;
    // From the manual reception: the ticked line ("" none).
    QString linhaManual;
    // The window named in the audit row.
    QString janela;
    // Applies the file of a batch month; true only when the import committed.
    std::function<bool(const QString &arquivo, const QString &dataprocarq)> importa;
    // After a committed manual import (the closing window comes to the front).
    std::function<void()> aposImportar;
    // Older copies are named after this moment (now when unset).
    QDateTime agora;
};

enum class ResultadoRecepcao {
    Importado,   // applied and committed; audited
    NaoImportado // nothing applied (each case has told the clerk why)
};
ResultadoRecepcao RecebeArquivoRetorno(db::Connection &c, const Recepcao &r);

// Receiving a team's batch through the web API: the batch (the one chosen,
// else the team's first open or processed one), its lines fetched by the
// support program, then `importa` (batch as four digits, month) applies the
// latest fetch; Importado only when that import committed.
ResultadoRecepcao RecebeLoteWebApi(db::Connection &c, qint32 equipe, const QString &numArqEscolhido,
                                   const std::function<bool(const QString &lote, const QString &dataprocarq)> &importa);

// The audit texts of a reception.
QString TextoAuditoriaRecepcao(const QString &nomeArquivo);
QString TextoAuditoriaManual(qint32 numarq);

} // namespace rq::retorno
