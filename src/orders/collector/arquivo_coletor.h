#pragma once
// Collector batches and the outgoing work-order file (.EOS).
//
// A send by file opens a new batch (OS_COLETOR) for one team with every
// order of the panel's work table; an on-line send adds the first order of
// the work table to the team's batch already in the field. Batch rows, the
// orders' tags and the audit row are written in one transaction on the
// accounts connection, which reaches the request database too, so they
// commit together with whatever the record writers add (debt notices on the
// accounts side). The file is written whole (temporary file, then rename)
// before the commit, copied into the service manager's interface folder
// after it, and handed over; a transmission the supervisor gives up on takes
// the orders back out of the batch in one transaction and renames the files.
//
// Record writers plug into the record order by slot; a writer's failure goes
// to the error translator with nothing held (Retry writes the batch again
// from the start), and giving up stops the send: nothing is committed, the
// lines written so far are left in a "_ERRO" file, the service manager is
// not started.

#include "common/estado/envio_coletor.h"
#include "orders/collector/registros_coletor.h"
#include "platform/db/banco.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QWidget;

namespace rq::coletor {

// Places of the record order where writers of other modules plug in. The
// work-order slot runs once per order of the send (ContextoArquivo::
// ordemAtual set); the others run once.
enum SlotColetor {
    SlotOrdemServico = 6, // A10
    SlotHistorico = 8,    // A15
    SlotDebitos = 9,      // A17, A18
    SlotTecnicosA26 = 12,
    SlotTecnicosA45 = 14,
    SlotPerguntasVistoria = 16,
    SlotExamePredial = 17,
    SlotDadosAdicionais = 18,
};
using EscritorColetor = std::function<void(ContextoArquivo &)>;
// Puts a writer in its slot (an empty one empties the slot).
void RegistraEscritorColetor(SlotColetor slot, EscritorColetor escritor);
// Runs inside the transaction of CancelaEnvioGradeErroTransmissao, so a
// writer can take back the rows its send wrote (kind, batch, month).
using DesfazEnvioColetor = std::function<void(db::Connection &, int, int, const QString &)>;
void RegistraDesfazEnvioColetor(DesfazEnvioColetor desfaz);

// File names: a batch's ("2407" + "0012" + ".EOS") and an order's on-line
// ("AV" + number (6) + year (4) + check digit + ".EOS").
QString NomeArquivoLote(const QString &dataProcArq, int numArq);
QString NomeArquivoOnLine(qint64 numOS, qint64 anoOS, qint64 dvOS);
// The service manager's interface folder (on-line: its ONLINE subfolder).
QString PastaInterfaceColetor(bool online);
// The send marker of a batch file for a team.
QString ArquivoMarcaEnvio(const QString &nomeArquivo, const QString &equipe);

// Opens a batch of month `mes` for the team: the month's highest number
// plus one, the row inserted at once so a workstation drawing the same
// number meets the key and takes the next. Inside the caller's transaction.
qint16 InsereLoteColetor(db::Connection &c, const QString &mes, const QString &equipe, const QDateTime &agora);

// The team's open batch, with order `numOS`/`anoOS` sent on-line to it: the
// order, its row in the batch and the batch locked in that order, the batch
// read again under its lock, one more order counted and the send time
// renewed; nullopt when the team has no open batch. Inside the caller's
// transaction.
struct LoteAberto {
    qint16 numarq = 0;
    QString dataprocarq;
    qint16 qtde = 0;
};
std::optional<LoteAberto> SomaOrdemLoteAberto(db::Connection &c, const QString &equipe, qint32 numOS, int anoOS,
                                              const QDateTime &agora);

// The bytes of a file of these lines: Windows-1252, each line ending in CR LF.
QByteArray ConteudoArquivoColetor(const QStringList &linhas);
// The same bytes written to `destino` piece by piece; false when a write
// fails.
bool GravaLinhasColetor(QIODevice &destino, const QStringList &linhas);

// Writes and sends the panel's batch (see above). `painel` is the window
// holding the sending panel's controls (SSEnviaArquivo, Lblstatusarquivo,
// Prg, chkEnvioCabo); without it the send runs with no display.
void Gera_ArquivoOSColetor(EnvioColetor &envio, QWidget *painel = nullptr);

// The send marker beside the accounts program: a marker left by a batch the
// collector has not given back is overwritten only when the supervisor says
// so twice (audited); otherwise it is written afresh. False: do not send.
bool Verifica_ArquivoColetor(const QString &equipe, const QString &textoAuditoria, const QString &nomeArquivo);

// Takes a failed send back out of its batch in one transaction: by file
// (vTipo 0) the whole batch is cancelled; on-line only the order of the
// file name, the team's batch staying open.
void CancelaEnvioGradeErroTransmissao(int vTipo, int vNumArq, const QString &vDataProcArq,
                                      const QString &vNomeArquivo);

// Renames a batch's files: the program's copy and the interface copy get
// "_ERRO" (vTipoErro 0) or "_CANCELADO"; an on-line interface copy takes the
// first free name of a series of five. False when an on-line order is not in
// the database. Throws when a file cannot be renamed.
bool RenomeiaArquivoCancelado(int vTipoTransf, int vTipoErro, int vNumArq, const QString &vDataProcArq,
                              qint32 vNumos, qint16 vAnoOS);

// The panel's work table and the batch rows name an order by number: of a
// number issued twice, the order is the lowest request's (an order without
// request last), the one a renumbering leaves the number to. `filtro`
// (with its binds) narrows the choice first, e.g. to the order tagged with a
// batch; when no order passes it the rule above picks. `onde`/`chave` pick
// that order alone; the request is null for an order without one.
struct OrdemDoNumero {
    QString onde;
    db::Binds chave;
    QVariant numRequerimento, dataRefRequerimento;
};
OrdemDoNumero ordemDoNumero(db::Connection &c, qint32 numOS, int anoOS, const QString &filtro = {},
                            const db::Binds &filtroBinds = {});
// The same for an order already read (num_os, ano_os and its request).
OrdemDoNumero ordemDaLinha(const db::Row &os);
// The same choice as a condition on the row `o` of `tabelaOS` in a list:
// true for that order alone of its number (without a filter).
QString OrdemDonaDoNumero(const QString &tabelaOS, const QString &o);
// Of a number issued twice, the order the batch `numarq`/`dataprocarq`
// (column names or expressions of the statement) tagged, else the lowest
// request's: a condition on the row `o`, true for that order alone. For the
// rows that name a batch and an order by number only (problems, batch rows).
QString OrdemDoLoteDoNumero(const QString &tabelaOS, const QString &o, const QString &numarq,
                            const QString &dataprocarq);

} // namespace rq::coletor
