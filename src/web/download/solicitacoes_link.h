#pragma once
// Fetching the self-service portal's solicitations: one GET per press of
// "Solicitar dados", the answer stored as a file row (ReqLink_Arquivos) with
// its solicitations (ReqLink_requerimentos), and the entries that need no
// clerk applied at once (contact changes, concluded requests, portal audits).
//
// Storing is all-or-nothing. The file row is written first in state 'C'
// with the whole document; then every solicitation row, contact change,
// concluded request and audit row, and the file's final state, commit in one
// transaction on the request connection (which reaches the accounts tables
// too). A failure the clerk abandons rolls that back and leaves the 'C' file
// alone, so nothing the portal handed out is lost.

#include "web/download/documento_link.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QUrl>
#include <functional>

namespace db { class Connection; }

namespace rq::web {

// The portal's base address (scheme and host) and the version-5.1 switch:
// installation settings of the workstation, set at start.
struct ConfigPortal {
    QString endereco;
    bool UsaPortalV51 = false;
};
void DefineConfigPortal(const ConfigPortal &c);
const ConfigPortal &configPortal();
// Workstation setting keys.
inline const char *kChavePortalEndereco = "Autoatendimento/Endereco";
inline const char *kChavePortalV51 = "Autoatendimento/UsaPortalV51";

// The download address; empty when the base address is missing or unsafe
// (https only; plain http to a loopback host).
QUrl EnderecoSolicitacoesLink(const ConfigPortal &p, qint32 codCliente, const QString &nomeBD);

struct RespostaHttp {
    int status = 0;
    QString razao;
    QByteArray corpo;
    QString falha; // why the body broke off (dropped, timed out); empty when whole
};
// A GET waited for up to the command time-out (of silence); a failure of
// the request itself (no answer) throws std::runtime_error.
RespostaHttp GetPortal(const QUrl &url);

// Mode 0 inserts the file row in state `situacao` with the document text as
// received and returns its code (and, with `copia`, writes the dated copy
// when CONTROLE_LINK 10 is "S"); mode 1 sets the state of `a.Cod_Arquivo`;
// others do nothing.
qint32 GravaArquivoReqLink(db::Connection &c, const ArquivoLink &a, int modo, const QByteArray &corpo,
                           const QString &situacao, bool copia = true);
// The dated copy of the document, when CONTROLE_LINK 10 is "S"; throws when
// it cannot be written.
void GravaCopiaReqLink(const ArquivoLink &a, const QByteArray &corpo);
// "REQLINK_nnnn-dd-MM-yyyy.xml" of today in the program's folder.
QString ArquivoCopiaReqLink(qint32 numArquivo);

// Inserts one solicitation row of model "R", "P" or "F". A model F
// observation without "|" throws. True when the model F e-mail was longer
// than its column and was stored cut.
bool GravaSolicitacaoReqLink(db::Connection &c, qint32 codArquivo, const SolicitacaoLink &s, const QString &modelo);

// Kind 3 (mobile phone) or 4 (e-mail): changes the customer row and audits
// 444. False when there is no customer or no value part. A value longer
// than its column is stored cut, the audit saying so (`cortado` set).
bool AlteraContatoLink(db::Connection &c, const ArquivoLink &a, const SolicitacaoLink &s, int tipo,
                       const QString &janela, bool *cortado = nullptr);
// The audit description of a change; gives back the value part and the remark.
QString DescreveAlteracaoContato(int tipo, const QString &observacao, QString &valor, QString &obs);
QString RetiraMascaraFone(const QString &fone);

// A concluded request (type 997, state 6) of the connection in `referencia`
// ("yyyymm"), its number drawn inside the caller's transaction. Returns the
// reference followed by the number in six digits; throws on a failure.
QString GravaRequerimentoConcluido(db::Connection &c, qint32 codLigacao, const QString &referencia);

// Audits 442/443 (other kinds: nothing) and 445.
void GravaCertificacaoLink(db::Connection &c, const ArquivoLink &a, const CertificacaoLink &r, const QString &janela);
void GravaAcessoLink(db::Connection &c, const ArquivoLink &a, const AcessoLink &r, const QString &janela);

// One work-table row per upload number.
void GravaUploadLink(db::Connection &c, const QString &tabela, const UploadLink &u);
// Runs the support program's operation "9" over the work table. False when
// the attachments folder is not set (said here) or the program failed.
bool BaixaAnexosLink(const QString &tabela);

// Everything the document brings for its stored file (`doc.arquivo.Cod_Arquivo`),
// and the file's state, in one transaction; gives the state. Throws on a failure.
// `cortados` gets the connections whose phone or e-mail was stored cut;
// `recusadas`, the solicitations not stored because a text passes what its
// column keeps (connection and the portal's number; the whole text stays in
// the stored document).
QString ArmazenaDocumentoLink(db::Connection &c, const DocumentoLink &doc, const QString &referencia,
                              const QString &janela, QList<qint32> *cortados = nullptr, QStringList *recusadas = nullptr);

// The download. `resultado` is coded: "0" + summary, "1" + information,
// "2" + error; empty when the settings are missing or a step was abandoned.
// True when the download ran to its end (also for "1").
bool BuscaSolicitacoesLink(const QString &janela, QString &resultado);

// The boxes of "Solicitar dados": asks, runs the download and reports.
// `limpa` clears the window, `status` shows a text, `recarrega` refills the
// file lists after a success. False when the clerk declined.
struct TelaSolicitarDados {
    std::function<void()> limpa;
    std::function<void(const QString &)> status;
    std::function<void()> recarrega;
};
bool SolicitarDadosLink(const QString &janela, const TelaSolicitarDados &tela);

} // namespace rq::web
