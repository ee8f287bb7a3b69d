#pragma once
// What the web-request window does without its widgets: the open files it
// offers, the request-tab rows of a file (priced per type and connection
// type), cancelling rows with their audit, the attachments of a
// solicitation, and the check of a legacy return file.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::web {

struct ArquivoAberto {
    qint32 cod = 0, num = 0, ano = 0;
    QDateTime lanc;
};
// Files in 'A' with an open solicitation of any model, newest first.
QVector<ArquivoAberto> ArquivosAbertos(db::Connection &req);
// Files in 'A' with an open model P solicitation.
QVector<ArquivoAberto> ArquivosParcelamento(db::Connection &req);
// "REQLINK_" + number (4) + code (7) + "_" + posting date "dd-MM-yyyy".
QString EntradaArquivo(const ArquivoAberto &a);
// "REQLINK_" + number (4) + year + 100 blanks + code (7).
QString EntradaParcelamento(const ArquivoAberto &a);

// One model R solicitation as the request tab shows it.
struct LinhaSolicitacao {
    qint32 codReqLink = 0, codLigacao = 0, codRequerimento = 0, tipoLigacao = 0, codSolicitacao = 0;
    QDateTime dataHora;
    QString observacao;
    bool upload = false;
    bool temLigacao = false;
    int dvLigacao = 0;
    QString nome;        // the customer's, "-" without a connection
    QString descricao;   // the request type's
    int tipo = 0;        // the request type's Tipo: the window that saves it
    db::Dinheiro preco;
};
// The 17 cells of a row: tick, kind, date, connection, type code,
// connection type, name, type, note, price, instalments, Tipo, date-time,
// note, Cod_ReqLink, attachment mark, cod_solicitacao.
QStringList CelulasSolicitacao(const LinhaSolicitacao &l);
inline constexpr const char *kMarcado = "þ";
inline constexpr const char *kDesmarcado = "q";

// Prices by (type, connection type), asked once each during a fill.
using CachePrecos = QHash<QPair<qint32, qint32>, db::Dinheiro>;
// The open model R rows of a file, newest first; a row whose connection
// or request type is missing is left out.
QVector<LinhaSolicitacao> SolicitacoesArquivo(db::Connection &req, qint32 codArquivo, CachePrecos *cache = nullptr);

// One model P or F solicitation as the instalment and billing tabs show it.
struct LinhaCobranca {
    qint32 codReqLink = 0, codLigacao = 0, codRequerimento = 0;
    int dvLigacao = 0;
    bool temLigacao = false;
    QDateTime dataHora;
    QString observacao; // as sent: the deal, or the informed reading
    QString email;
    QString nome;
};
// The open rows of model `modelo` ("P" or "F") of a file, newest first; a
// row whose connection is not registered is left out, one without a
// connection is kept.
QVector<LinhaCobranca> SolicitacoesCobranca(db::Connection &req, qint32 codArquivo, const QString &modelo);

// Cancels the rows still open among `codReqLinks` with the reason: each
// 'C' with its audit 511 (the row's connection; 0 without), and the file
// 'B' when all its rows are done or cancelled, in one transaction. A row
// moved since the grid showed it open, or held by another workstation's
// claim, is left as it is and named in `recusas`. `propria`: the caller's
// own hold of a row (a deal it handed over). Gives the codes cancelled.
QVector<qint32> CancelaSolicitacoes(db::Connection &req, qint32 codArquivo, const QVector<qint32> &codReqLinks,
                                    const QString &motivo, const QString &janela, QStringList *recusas = nullptr,
                                    const db::Reserva *propria = nullptr);
// A model R solicitation handed to a request window is claimed first: the
// row held on `posse` (PostgreSQL: locked by its connection; SQLite: a
// lease renewed while the program runs) and marked 'E' (being handled)
// through it, so a second workstation, or a cancellation, finds it taken
// and cannot turn it into a second request. The mark is written only while
// the row is still in a state a claim moves from ('A', or 'E' that nobody
// holds: claimed by a workstation that died, taken over).
enum class ReservaLink { Feita, Fechada, EmOutraEstacao };
ReservaLink ReservaSolicitacaoLink(db::Reserva &posse, qint32 codReqLink);
// Ends the claim: 'B' when the window saved its request, else back to 'A'
// (a row its request's save marked done already stays so); the row given
// up.
void ConcluiSolicitacaoLink(db::Reserva &posse, qint32 codReqLink, bool salvo);
// Gives back ('A') every row left 'E' whose claim nobody holds any more:
// its workstation died (on SQLite its lease went unrenewed for
// db::Reserva::duracao()). Gives the number given back.
int DevolveReservasVencidas(db::Connection &req);

// Sets the file 'B' when every row is in one of `situacoes` ("B" or "BC");
// true when it did.
bool FechaArquivoConcluido(db::Connection &req, qint32 codArquivo, const QString &situacoes);

// One ticked row of the listing, gathered from the grid before the shared
// work table is held.
struct LinhaListagem {
    QString dataHora, ligacao, tipo, valor, parcelas, nome, observacao;
    qint32 codLigacao = 0;
};
// Empties TemporarioReq and writes the rows in one transaction; the caller
// holds the table's lock row.
void MontaListagemLink(db::Connection &req, const QVector<LinhaListagem> &linhas);

// Attachment files of a solicitation: regular files directly in `pasta`
// whose name before the first "_" is the number exactly and whose
// extension is jpg, jpeg, png or pdf (any case). Links are not followed.
QStringList AnexosSolicitacao(const QString &pasta, qint32 codSolicitacao);
// Deletes the attachments of the solicitations that have them (upload
// 'S') among `codReqLinks`; gives the number deleted.
int ExcluiAnexos(db::Connection &req, const QString &pasta, const QVector<qint32> &codReqLinks);

// The legacy return file's check, line by line: type-7 lines before the
// header go to the web log (once the header is read, in one write),
// anything else there refuses it, a trailer is needed. Gives the file
// number and year, or nullopt when the file is refused (`motivo` names the
// file, the line and what was expected there, or the size limit passed); a
// file that cannot be opened throws.
struct ArquivoRetorno {
    int numero = 0;
    int ano = 0;
    QStringList avisos; // the type-7 texts
};
inline constexpr qint64 kTamanhoMaximoRetorno = 16 * 1024 * 1024;
std::optional<ArquivoRetorno> VerificaArquivoRetorno(const QString &caminho, QString *motivo = nullptr);

} // namespace rq::web
