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

// The open or processed batches (situacao 0 or 3) that still hold orders
// of kind 0, by batch number, each with its team. `semEquipe` receives the
// team of the first batch whose team is missing: the list stops there.
QVector<LoteAberto> LotesAbertos(db::Connection &c, qint32 *semEquipe = nullptr);

// The four counters of a batch as the tab shows them.
struct ContadoresLote {
    qint32 executadas = 0, canceladas = 0, emExecucao = 0, naoBaixadas = 0;
};
ContadoresLote ContadoresDoLote(const db::Row &osColetor);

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

} // namespace rq::retorno
