/*
 * Downloads the self-service portal's pending requests for one client, stores the document and its
 * records in the database, and tells the operator what came of it. SolicitarDadosLink asks for
 * confirmation and hands over to BuscaSolicitacoesLink, which builds the address, fetches the
 * body, reads it into a DocumentoLink, stores it as a file row and then has ArmazenaDocumentoLink
 * write the records in one transaction. The file row must come first, because the records carry
 * its Cod_Arquivo. The outcome travels back as a text whose first character is 0 (stored), 1
 * (nothing to do) or 2 (failed). The portal's configuration is shared by the whole process and is
 * set through DefineConfigPortal.
 */
#include "web/download/solicitacoes_link.h"
#include "common/falha_arquivo.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/limites.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/lote.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>

namespace rq::web {

namespace {

// One instance for the process, built on first use. DefineConfigPortal assigns over it, so a
// reference taken earlier from configPortal sees the new values.
ConfigPortal &config()
{
    static ConfigPortal c;
    return c;
}

// toStdString yields UTF-8, so accents survive in what() as long as the catcher decodes it as
// UTF-8.
[[noreturn]] void erro(const QString &texto) { throw std::runtime_error(texto.toStdString()); }

// Number and year are joined without a separator. The width asked for here is 5, while the copy's
// file name and the messages use 4, so the two forms are not interchangeable when searching.
QString arquivoAuditoria(const ArquivoLink &a)
{
    return "ReqLink" + zeros(a.Num_Arquivo, 5) + QString::number(a.Ano_Arquivo);
}

// To the minute, as the portal's records are audited.
QString dataAuditoria(const QDateTime &d) { return d.toString("dd/MM/yyyy HH:mm") + ":00"; }

// Writes through the connection it is given, so the audit row belongs to whatever transaction the
// caller has open there.
void audita(db::Connection &c, qint32 codLigacao, const QString &operacao, const QDateTime &data,
            const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, QString::number(codLigacao), operacao, " ", " ", " ", dataAuditoria(data), texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}

// "###": a count of 0 shows nothing.
QString contagem(qsizetype n) { return n > 0 ? QString::number(n) : QString(); }

const QString kNenhumRegistro = "Nenhum registro a ser processado";

// A download that broke off or brought no storable document: logged, and
// told as a failure that can be repeated (nothing was stored).
bool falhaDownload(const QString &motivo, QString &resultado)
{
    // Returns false in every case so that a caller can end with "return falhaDownload(...)". The
    // log gets the text without the leading "2", which is only the outcome code for
    // SolicitarDadosLink.
    const QString texto = u("O download do Autoatendimento falhou: ") + motivo +
                          u(". Nada foi gravado; o download pode ser repetido.");
    Grava_LogWeb(2, texto.toUpper());
    resultado = "2" + texto;
    return false;
}

} // namespace

void DefineConfigPortal(const ConfigPortal &c) { config() = c; }
const ConfigPortal &configPortal() { return config(); }

// Returns an empty QUrl when the configured address cannot be used; BuscaSolicitacoesLink tests
// for that before any request is made. Trailing slashes are dropped first, so a base ending in
// "/app//" still gives "/app/v5.1/scripts/..." with single slashes.
QUrl EnderecoSolicitacoesLink(const ConfigPortal &p, qint32 codCliente, const QString &nomeBD)
{
    QString base = p.endereco.trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    QUrl url(base + (p.UsaPortalV51 ? "/v5.1" : "/v5.0") + "/scripts/gerarsolicitacoesreqxml.php",
             QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString esquema = url.scheme().toLower();
    const QHostAddress host(url.host());
    const bool local = url.host().compare("localhost", Qt::CaseInsensitive) == 0 || host.isLoopback();
    // Plain http is accepted only towards this same machine; any other scheme or host needs https.
    if (esquema != "https" && !(esquema == "http" && local))
        return {};
    QUrlQuery q;
    q.addQueryItem("sCodCliente", QString::number(codCliente));
    // Encoded before it goes into the query, so a delimiter in the name cannot split it: "A&B" is
    // lowered to "a&b" and sent as "a%26b". Lowering comes first so that it acts on the name and
    // not on the escapes.
    q.addQueryItem("sNomeBD", QString::fromLatin1(QUrl::toPercentEncoding(nomeBD.toLower())));
    url.setQuery(q);
    return url;
}

// Blocks until the request ends, by running a local event loop. It throws only when no HTTP status
// arrived; once there is a status, a body that did not come whole is described in `falha` and
// `corpo` stays empty, so a partial body is not handed on.
RespostaHttp GetPortal(const QUrl &url)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    // Qt's default redirect policy never goes from https to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt takes milliseconds and reads 0 as no timeout, so a setting of 0 or less becomes 1 second
    // rather than an endless wait. The limit is on inactivity, not on the total time.
    pedido.setTransferTimeout(qMax(estado().TimeoutComando, 1) * 1000);
    // Declared after the manager and therefore destroyed before it, so the reply is not deleted a
    // second time as the manager's child.
    std::unique_ptr<QNetworkReply> resp(rede.get(pedido));
    QEventLoop laco;
    QObject::connect(resp.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A body past the reader's limit is not taken in whole.
    bool grande = false;
    QNetworkReply *r0 = resp.get();
    // `total` is -1 when the server declares no length, so the bytes received are tested as well;
    // with a declared length the transfer stops early. `grande` is set before abort() because
    // abort() emits signals at once and could bring control back here. The flag also tells this
    // abort from a timeout, as both end in OperationCanceledError, and so it is tested first
    // below.
    QObject::connect(r0, &QNetworkReply::downloadProgress, r0, [r0, &grande](qint64 recebido, qint64 total) {
        if (!grande && (recebido > kTamanhoMaximoLink || total > kTamanhoMaximoLink)) {
            grande = true;
            r0->abort();
        }
    });
    // If the reply had already finished, its signal would be past and the loop would never quit.
    // User input is held back so that a click cannot start another operation while this one waits.
    if (!resp->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    RespostaHttp r;
    r.status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.razao = resp->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Status 0 means no response header came: name lookup, connection, TLS, or a timeout before
    // the first answer. A timeout after the header goes into `falha` instead.
    if (r.status == 0)
        erro(u("Não foi possível consultar o Autoatendimento: ") + FalhaRede(*resp, u("o Autoatendimento")));
    // Errors of the HTTP status itself are the caller's; the others mean
    // the body did not arrive whole.
    const int e = resp->error();
    // These are QNetworkReply's ranges for content and server errors, not HTTP codes: a 404
    // arrives as 203 and a 500 as 401. They leave `falha` empty, and the caller judges by
    // `status`.
    const bool doStatus = (e >= 201 && e <= 299) || (e >= 401 && e <= 499);
    if (grande)
        r.falha = u("a resposta passa de ") + QString::number(kTamanhoMaximoLink / (1024 * 1024)) + " MB";
    else if (e == QNetworkReply::OperationCanceledError)
        r.falha = u("o Autoatendimento parou de responder no meio da resposta");
    else if (e == QNetworkReply::RemoteHostClosedError)
        r.falha = u("a conexão caiu no meio da resposta");
    else if (e != QNetworkReply::NoError && !doStatus)
        r.falha = u("a resposta chegou incompleta (código ") + QString::number(e) + ")";
    if (r.falha.isEmpty())
        r.corpo = resp->readAll();
    return r;
}

// The date is today's, not the document's, so the same file number copied on another day gives a
// second file. Without a configured folder the copy goes beside the executable.
QString ArquivoCopiaReqLink(qint32 numArquivo)
{
    QString pasta = estado().DirExe_Requerimento;
    if (pasta.trimmed().isEmpty())
        pasta = QCoreApplication::applicationDirPath();
    return QDir(pasta).filePath("REQLINK_" + zeros(numArquivo, 4) + "-" +
                                QDate::currentDate().toString("dd-MM-yyyy") + ".xml");
}

// Does nothing unless control item 10 is "S" and the body has text. A failure to write throws,
// which in BuscaSolicitacoesLink keeps the records from being stored.
void GravaCopiaReqLink(const ArquivoLink &a, const QByteArray &corpo)
{
    if (LeControle("CONTROLE_LINK", 10).trimmed() != "S" || TextoDocumentoLink(corpo).trimmed().isEmpty())
        return;
    // The portal's bytes unchanged; a file of that name is replaced whole.
    QSaveFile f(ArquivoCopiaReqLink(a.Num_Arquivo));
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failure at
    // any of the three steps leaves an earlier copy as it was. The size comparison catches a short
    // write.
    if (!f.open(QIODevice::WriteOnly) || f.write(corpo) != corpo.size() || !f.commit())
        erro(u("Não foi possível gravar a cópia do arquivo: ") + FalhaArquivo(f, AcaoArquivo::Gravar));
}

// Mode 0 inserts the document and returns its new key, or 0 when the insert yields none. Mode 1
// changes only Situacao, on the row named by a.Cod_Arquivo, ignores `corpo` and `copia`, and
// returns 0. Any other mode does nothing.
qint32 GravaArquivoReqLink(db::Connection &c, const ArquivoLink &a, int modo, const QByteArray &corpo,
                           const QString &situacao, bool copia)
{
    if (modo == 1) {
        c.exec("UPDATE " + tabReq(c, "ReqLink_Arquivos") + " SET Situacao = ? WHERE Cod_Arquivo = ?",
               {situacao, a.Cod_Arquivo});
        return 0;
    }
    if (modo != 0)
        return 0;
    // The table receives the decoded text, whereas the copy on disk receives the raw bytes.
    const QString texto = TextoDocumentoLink(corpo);
    // The document is kept as received: every value is bound.
    const qint32 cod =
        c.scalar("INSERT INTO " + tabReq(c, "ReqLink_Arquivos") +
                     " (Num_Arquivo, Ano_Arquivo, QteRegistros, DataHoraServ, DataHoraLanc, Situacao, Arquivo) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING Cod_Arquivo",
                 {a.Num_Arquivo, a.Ano_Arquivo, a.QteRegistros,
                  a.DataHoraServ.isValid() ? a.DataHoraServ : kDataZeroServidor, QDateTime::currentDateTime(),
                  situacao, texto},
                 0)
            .toInt();
    if (copia)
        GravaCopiaReqLink(a, corpo);
    return cod;
}

namespace {

// This order is relied on in three places: the binds built by linhaSolicitacao, the c0 to c10
// columns of the SQLite insert, and the eleven placeholders in GravaSolicitacaoReqLink. A column
// added here must be added to all of them.
const QString kColunasSolicitacao = "Cod_Arquivo, Cod_ligacao, Cod_requerimento, Tipo_ligacao, Tipo_requerimento, "
                                    "DataHora, Observacao, modelo, email, cod_solicitacao, upload";

// The values of one solicitation row, in kColunasSolicitacao's order.
db::Binds linhaSolicitacao(qint32 codArquivo, const SolicitacaoLink &s, const QString &modelo, bool &cortado)
{
    QString obs = s.Observacao.trimmed();
    QString email;
    cortado = false;
    // Model "F" carries note and e-mail in one text, with '#' standing for '@':
    // "conta|nome#dominio" gives the note "conta" and the e-mail "nome@dominio". Only the first
    // bar divides. A text without one throws, and during a download that abandons the whole set of
    // records.
    if (modelo == "F") {
        const qsizetype barra = obs.indexOf('|');
        if (barra < 0)
            erro(u("Solicitação de fatura sem o e-mail (\"|\") na observação: ligação ") +
                 QString::number(s.Cod_ligacao) + ".");
        email = obs.mid(barra + 1).replace('#', '@');
        obs = obs.left(barra);
        // PostgreSQL refuses a longer text where SQLite keeps it; the whole
        // address stays in the stored document.
        const QString cabe = cabeNaColuna(schema::Banco::Requerim, "ReqLink_requerimentos", "email", email);
        cortado = cabe.size() < email.size();
        email = cabe;
    } else if (modelo == "P") {
        // The replacement runs before the prefix is joined, so the leading '#' survives as a mark:
        // "a#b" is stored as "#a@b".
        obs = "#" + obs.replace('#', '@');
    }
    return {codArquivo, s.Cod_ligacao, s.Cod_requerimento, s.Tipo_ligacao, s.Tipo_requerimento,
            s.DataHora.isValid() ? s.DataHora : kDataZeroServidor, obs, modelo, email, s.cod_solicitacao,
            s.upload ? "S" : "N"};
}

// The rows in their order: on SQLite one statement over one bound text, on
// a server a few multi-row statements.
void gravaSolicitacoes(db::Connection &c, const QVector<db::Binds> &linhas)
{
    if (linhas.isEmpty())
        return;
    const QString tabela = tabReq(c, "ReqLink_requerimentos");
    // json_each numbers the array's elements in `key`, and ordering by it keeps the rows in
    // document order. The 11 given to jsonColumns must equal the number of columns listed.
    if (c.bindsScanned()) {
        c.exec("INSERT INTO " + tabela + " (" + kColunasSolicitacao +
                   ") SELECT c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10 FROM (SELECT key, " + db::jsonColumns(11) +
                   " FROM json_each(?)) ORDER BY key",
               {db::jsonRows(linhas)});
        return;
    }
    db::insertRows(c, tabela, kColunasSolicitacao, {}, linhas);
}

} // namespace

// Stores a single row at once, with the same conversion as the set written by
// ArmazenaDocumentoLink. Returns true when the e-mail had to be cut to fit its column.
bool GravaSolicitacaoReqLink(db::Connection &c, qint32 codArquivo, const SolicitacaoLink &s, const QString &modelo)
{
    bool cortado = false;
    const db::Binds linha = linhaSolicitacao(codArquivo, s, modelo, cortado);
    c.exec("INSERT INTO " + tabReq(c, "ReqLink_requerimentos") + " (" + kColunasSolicitacao +
               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           linha);
    return cortado;
}

// "(11) 98765-4321" becomes "11987654321". Only these four characters go; a '+' or a dot stays.
QString RetiraMascaraFone(const QString &fone)
{
    QString t = fone;
    t.remove('(').remove(')').remove('-').remove(' ');
    return t;
}

// Splits the note at '#': the part before the first mark is ignored, the second is `valor`, the
// third is `obs`, and missing parts come back empty. The first letter of `valor` says whose
// contact it is, 'U' for the user and anything else for the owner. "x#U(11) 98765-4321#novo" with
// type 3 gives "ALT CADASTRAL DE TELEFONE DO USUÁRIO PARA [(11) 98765-4321]", then "novo" on its
// own line.
QString DescreveAlteracaoContato(int tipo, const QString &observacao, QString &valor, QString &obs)
{
    const QStringList partes = observacao.split('#');
    valor = partes.size() > 1 ? partes.at(1) : QString();
    obs = partes.size() > 2 ? partes.at(2) : QString();
    QString d = tipo == 3 ? u("ALT CADASTRAL DE TELEFONE") : u("ALT CADASTRAL DE E-MAIL");
    if (!valor.trimmed().isEmpty())
        d += (valor.startsWith('U') ? u(" DO USUÁRIO") : u(" DO PROPRIETÁRIO")) + " PARA [" + valor.mid(1) + "]";
    return d + "\r\n" + obs.trimmed();
}

// Returns false, writing nothing and leaving `cortado` untouched, when the connection is not in
// Usuario or the note holds no new value. Type 3 changes a telephone; any other type is handled as
// an e-mail.
bool AlteraContatoLink(db::Connection &c, const ArquivoLink &a, const SolicitacaoLink &s, int tipo,
                       const QString &janela, bool *cortado)
{
    const QString usuario = tabContas(c, "Usuario");
    // This local hides the text helper u() for the rest of the function, so an accented literal
    // added below cannot be wrapped with it.
    const db::Rows u = c.query("SELECT telefone_celular, telefone_celular_prop, Email, Email_Prop FROM " + usuario +
                                   " WHERE cod_ligacao = ?",
                               {s.Cod_ligacao});
    if (u.isEmpty())
        return false;
    QString valor, obs;
    const QString descricao = DescreveAlteracaoContato(tipo, s.Observacao.trimmed(), valor, obs);
    if (valor.trimmed().isEmpty())
        return false;
    const bool doUsuario = valor.startsWith('U');
    QString coluna, novo = valor.mid(1), antigo;
    if (tipo == 3) {
        coluna = doUsuario ? "telefone_celular" : "telefone_celular_prop";
        novo = RetiraMascaraFone(novo);
        // The old value comes from the row read before the update, since the audit text has to
        // show what is being replaced.
        antigo = u.front().text(coluna);
    } else {
        coluna = doUsuario ? "Email" : "Email_Prop";
        if (!doUsuario)
            novo = novo.trimmed();
        antigo = u.front().text(coluna).trimmed();
    }
    // A value longer than the register's column is stored cut (PostgreSQL
    // would refuse it and with it the whole download); the audit keeps the
    // value asked for and says what was stored.
    const QString gravado = cabeNaColuna(schema::Banco::Contas, "Usuario", coluna, novo);
    const bool cortou = gravado.size() < novo.size();
    if (cortado)
        *cortado = cortou;
    audita(c, s.Cod_ligacao, "444", s.DataHora,
           descricao + " (ANT.: " + antigo + ")\r\n-ARQUIVO: " + arquivoAuditoria(a) +
               (cortou ? "\r\n-GRAVADO CORTADO: " + gravado : QString()),
           janela);
    // `coluna` is one of four literals chosen above, never text from the portal, and so it can be
    // joined into the statement; the value itself is bound.
    c.exec("UPDATE " + usuario + " SET " + coluna + " = ? WHERE cod_ligacao = ?", {gravado, s.Cod_ligacao});
    return true;
}

// Creates a type 997 request and returns its identification, the reference followed by the number.
// `referencia` must have exactly six characters. BuscaSolicitacoesLink leaves it empty when the
// control row has no closing date, so the absence matters only once a 997 record arrives, and then
// the exception stops the storing of the whole download.
QString GravaRequerimentoConcluido(db::Connection &c, qint32 codLigacao, const QString &referencia)
{
    if (referencia.size() != 6)
        erro(u("Data do último fechamento não cadastrado. Verifique...!"));
    const QString ultimo = tabReq(c, "UltNum_requerimento");
    // Checked before drawing, so that a missing counter row is reported with its own message.
    if (!c.scalar("SELECT 1 FROM " + ultimo + " WHERE indice = 1").isValid())
        erro(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    const qint32 num = qint32(c.drawCounter(ultimo, "Num_requerimento", "indice = 1"));
    const QString requerimento = tabReq(c, "Requerimento");
    // A number is unique only together with its reference, so both are compared; the same number
    // under another reference is no conflict.
    if (c.scalar("SELECT 1 FROM " + requerimento + " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                 {num, referencia})
            .isValid())
        erro(u("Número de requerimento já cadastrado. Verifique...!"));
    c.exec("INSERT INTO " + requerimento +
               " (Num_requerimento, Data_ref_requerimento, dv_requerimento, data_requerimento, parcelas, "
               "Tipo_Cobranca, Tipo_requerimento, Cod_ligacao, end_servico, end_num_servico, nome_requerente, "
               "end_compl_servico, documentos_apresentados, doc_Rg, Doc_CIC, Doc_CNPJ, Observacao, observacaoReq, "
               "Data_CadContasConsumo, id_operador, ArqGeradoContasConsumo, Situacao, data_agendamentoOS) "
               "VALUES (?, ?, ?, ?, 1, 0, 997, ?, 0, 0, '', '', '', '', '', '', '', '', ?, ?, 'N', 6, ?)",
           {num, referencia, Calcula_DVRequerimento(num, referencia), QDate::currentDate().startOfDay(), codLigacao,
            kDataZeroServidor, operadorAuditoria(), kDataZeroServidor});
    return referencia + zeros(num, 6);
}

namespace {

// The operation of a certification's kind; empty for a kind not audited.
QString operacaoCertificacao(const CertificacaoLink &r)
{
    if (r.Tipo == "2A VIA")
        return "442";
    if (r.Tipo == "CERTIDAO")
        return "443";
    return {};
}

// Holds only what differs from row to row; the values common to the set are passed once, in
// auditaTodas.
AuditoriaPropria auditoriaCertificacao(const ArquivoLink &a, const CertificacaoLink &r, const QString &operacao)
{
    return {QString::number(r.Cod_ligacao), operacao, dataAuditoria(r.DataHora),
            " * " + r.Descricao + "\r\n * CHAVE GERADA: " + r.Chave + "\r\n * IP: " + r.IP + "\r\n * ARQUIVO: " +
                arquivoAuditoria(a)};
}

AuditoriaPropria auditoriaAcesso(const ArquivoLink &a, const AcessoLink &r)
{
    return {QString::number(r.Cod_ligacao), "445", dataAuditoria(r.DataHora),
            " * " + r.Descricao + "\r\n * ARQUIVO: " + arquivoAuditoria(a)};
}

void auditaTodas(db::Connection &c, const QVector<AuditoriaPropria> &linhas, const QString &janela)
{
    Grava_AuditoriasEm(c, linhas, " ", " ", " ", "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
}

} // namespace

// Writes one record on its own, using the same row builder as the download does for its sets. A
// kind without an operation code writes nothing.
void GravaCertificacaoLink(db::Connection &c, const ArquivoLink &a, const CertificacaoLink &r, const QString &janela)
{
    const QString operacao = operacaoCertificacao(r);
    if (!operacao.isEmpty())
        auditaTodas(c, {auditoriaCertificacao(a, r, operacao)}, janela);
}

void GravaAcessoLink(db::Connection &c, const ArquivoLink &a, const AcessoLink &r, const QString &janela)
{
    auditaTodas(c, {auditoriaAcesso(a, r)}, janela);
}

// The first record with a given Indice wins and later ones are skipped. This also lets the loop in
// BuscaSolicitacoesLink be run again after a partial failure without doubling the rows already
// written.
void GravaUploadLink(db::Connection &c, const QString &tabela, const UploadLink &up)
{
    const QString t = c.tableName({}, tabela);
    const QString indice = QString::number(up.Indice);
    if (c.scalar("SELECT 1 FROM " + t + " WHERE indice = ?", {indice}).isValid())
        return;
    c.exec("INSERT INTO " + t + " (indice, valor07, campo04, campo05, Memo01) VALUES (?, ?, ?, ?, ?)",
           {indice, up.Valor, up.Texto, up.DataHora.toString("dd/MM/yyyy HH:mm:ss"), up.Memo});
}

// The support program gets the folder and the work table in one argument joined by '+', and 0 is
// its only successful result. The table must therefore be filled before this call and kept until
// it returns.
bool BaixaAnexosLink(const QString &tabela)
{
    const QString pasta = LeControle("CONTROLE_LINK", 6).trimmed();
    if (pasta.isEmpty()) {
        caixa::MsgBox(u("Não foi encontrado nenhuma pasta configurada para salvar os arquivos anexos. Verifique!"),
                      caixa::Informacao, "Controle de Dados");
        return false;
    }
    return Executa_ProgSuporte("9", pasta + "+" + tabela) == 0;
}

// Requires doc.arquivo.Cod_Arquivo to be set already. Everything is written in one transaction, so
// an exception from any record means that none of them is kept. Returns the situation given to the
// file.
QString ArmazenaDocumentoLink(db::Connection &c, const DocumentoLink &doc, const QString &referencia,
                              const QString &janela, QList<qint32> *cortados, QStringList *recusadas)
{
    const ArquivoLink &arq = doc.arquivo;
    const qsizetype nSol = doc.solicitacoes.size(), nCert = doc.certificacoes.size(), nAcesso = doc.acessos.size();
    QList<qint32> cortes;
    // Solicitation rows and portal audits are written in sets: thousands a
    // download, one statement each would cost most of its time.
    QVector<db::Binds> linhas;
    linhas.reserve(nSol);
    QStringList recusas;
    db::Transaction t(c);
    for (const SolicitacaoLink &s : doc.solicitacoes) {
        // Tested before the kind is looked at, so a contact change or a 997 record with too long a
        // note is refused too. The others go on, and the refused one is listed for the operator.
        if (s.Observacao.trimmed().size() > kTamanhoMaximoTextoLink) {
            recusas << u("ligação %1 (solicitação %2)").arg(s.Cod_ligacao).arg(s.cod_solicitacao);
            continue;
        }
        bool cortado = false;
        // Kinds 0, 10 and 11 only collect a row, written after the loop; 3, 4 and 997 act on the
        // database at once. Any other kind stores nothing, though it still counts in `nSol`.
        switch (s.Tipo_requerimento) {
        case 0: linhas << linhaSolicitacao(arq.Cod_Arquivo, s, "R", cortado); break;
        case 10: linhas << linhaSolicitacao(arq.Cod_Arquivo, s, "F", cortado); break;
        case 11: linhas << linhaSolicitacao(arq.Cod_Arquivo, s, "P", cortado); break;
        case 3:
        case 4: AlteraContatoLink(c, arq, s, s.Tipo_requerimento, janela, &cortado); break;
        case 997: GravaRequerimentoConcluido(c, s.Cod_ligacao, referencia); break;
        default: break;
        }
        // A connection is listed once, even if several of its records were cut.
        if (cortado && !cortes.contains(s.Cod_ligacao))
            cortes << s.Cod_ligacao;
    }
    // Must come before the count further down, which reads these rows back from the table.
    gravaSolicitacoes(c, linhas);
    QVector<AuditoriaPropria> auditorias;
    auditorias.reserve(nCert + nAcesso);
    for (const CertificacaoLink &r : doc.certificacoes)
        if (const QString operacao = operacaoCertificacao(r); !operacao.isEmpty())
            auditorias << auditoriaCertificacao(arq, r, operacao);
    for (const AcessoLink &r : doc.acessos)
        auditorias << auditoriaAcesso(arq, r);
    auditaTodas(c, auditorias, janela);

    // A first answer from the document alone: 'A' with solicitations, 'B' with only other records
    // or errors, 'C' with nothing.
    QString situacao = nSol > 0 ? "A" : (nCert + nAcesso + doc.qteErros > 0 ? "B" : "C");
    // Without certifications the stored rows decide: the file becomes 'B' when it has none, or
    // when those in 'B' or 'C' already equal the declared count. Two contact changes alone start
    // as 'A' but leave no row, so the total is 0 and the file ends as 'B'. The test on the total
    // is needed because SUM over no rows is NULL.
    if (nCert == 0) {
        const db::Rows n = c.query("SELECT COUNT(*) AS total, SUM(CASE WHEN Situacao IN ('B', 'C') THEN 1 ELSE 0 "
                                   "END) AS feitos FROM " +
                                       tabReq(c, "ReqLink_requerimentos") + " WHERE Cod_Arquivo = ?",
                                   {arq.Cod_Arquivo});
        if (n.front().integer("feitos") == arq.QteRegistros || n.front().integer("total") == 0)
            situacao = "B";
    }
    // Done inside the transaction, so the file leaves its provisional 'C' only together with its
    // records.
    GravaArquivoReqLink(c, arq, 1, {}, situacao);
    t.commit();
    // Handed out only after the commit, so a failed attempt leaves the caller's lists as they
    // were.
    if (cortados)
        *cortados = cortes;
    if (recusadas)
        *recusadas = recusas;
    return situacao;
}

// `resultado` can be empty: with false when a step run through `p` failed before anything was
// stored, and with true when no client code or database name is configured. Otherwise it starts
// with the outcome code. Problems with attachments or errors sent by the portal do not turn a
// stored download into a failure.
bool BuscaSolicitacoesLink(const QString &janela, QString &resultado)
{
    resultado.clear();
    db::Connection &c = ConexaoRequerimento();
    Protecao p;

    QString referencia, nomeBD;
    qint32 cliente = 0;
    // The captured values are reset inside the block, so that a repeated run does not keep what an
    // earlier one left.
    const bool configurado = p([&] {
        const db::Rows ctl = c.query("SELECT Data_ult_fech_Requerimento FROM " + tabContas(c, "Controle") +
                                     " WHERE cod_controle = 1");
        referencia.clear();
        if (!ctl.isEmpty() && !ctl.front().text("Data_ult_fech_Requerimento").trimmed().isEmpty())
            referencia = MesSeguinte(ctl.front().text("Data_ult_fech_Requerimento"), 35);
        const QString codigo = LeControle("CONTROLE_LINK", 4).trimmed();
        cliente = 0;
        // An empty code means not configured and stays 0, which ends the routine quietly below. A
        // code that is not a number is raised as an error instead.
        if (!codigo.isEmpty()) {
            bool ok = false;
            cliente = codigo.toInt(&ok);
            if (!ok)
                throw db::Error(db::ErrorKind::Other, "Type mismatch");
        }
        nomeBD = LeControle("CONTROLE_LINK", 5).trimmed();
    });
    if (!configurado)
        return false;
    if (cliente <= 0 || nomeBD.isEmpty())
        return true;

    const ConfigPortal &cfg = configPortal();
    const QUrl url = EnderecoSolicitacoesLink(cfg, cliente, nomeBD);
    if (url.isEmpty()) {
        resultado = u("2Endereço do Autoatendimento não configurado nesta estação ou sem https.");
        return false;
    }

    RespostaHttp resp;
    if (!p([&] { resp = GetPortal(url); }))
        return false;
    // Looked at before `falha`, so an answer such as 500 is reported by its status even if its
    // body also broke off.
    if (resp.status < 200 || resp.status > 299) {
        const QString texto = u("Erro ao buscar dados de requerimentos no autoatendimento.") + "\r\n" +
                              "Erro Ocorrido : " + QString::number(resp.status) + " - " + resp.razao;
        Grava_LogWeb(2, texto.toUpper());
        resultado = "2" + texto;
        return false;
    }

    if (!resp.falha.isEmpty())
        return falhaDownload(resp.falha, resultado);
    DocumentoLink doc;
    // Two kinds of bad document are kept apart: a record that does not convert throws and is dealt
    // with by `p`, while a body that is not a whole document comes back with `defeito` and is
    // reported as repeatable.
    if (!p([&] { doc = LeDocumentoLink(resp.corpo, cfg.UsaPortalV51); }))
        return false;
    if (!doc.defeito.isEmpty())
        return falhaDownload(doc.defeito, resultado);
    if (doc.vazio || doc.arquivo.QteRegistros <= 0) {
        Grava_LogWeb(1, "NENHUM REGISTRO A SER PROCESSADO");
        resultado = "1" + kNenhumRegistro;
        return true;
    }

    // A reference into `doc`, not a copy: the key assigned to it below is the one
    // ArmazenaDocumentoLink reads from doc.arquivo.
    ArquivoLink &arq = doc.arquivo;
    // Kept as 'C' until everything it brought is stored with it.
    if (!p([&] { arq.Cod_Arquivo = GravaArquivoReqLink(c, arq, 0, resp.corpo, "C", false); }))
        return false;
    if (arq.Cod_Arquivo <= 0) {
        Grava_LogWeb(1, "NENHUM ARQUIVO DE REGISTRO GERADO");
        resultado = "1Nenhum arquivo de registro gerado";
        return true;
    }

    // A step of its own: retrying the copy must not store the file again.
    QList<qint32> cortados;
    QStringList recusadas;
    // The copy goes first and && stops at a failure, so without a required copy no records are
    // written and the file row keeps its 'C'.
    const bool gravou = p([&] { GravaCopiaReqLink(arq, resp.corpo); }) &&
                        p([&] { ArmazenaDocumentoLink(c, doc, referencia, janela, &cortados, &recusadas); });
    if (!gravou) {
        resultado = u("2Os dados recebidos não foram gravados; o arquivo REQLINK_") + zeros(arq.Num_Arquivo, 4) +
                    u(" ficou cancelado.");
        return false;
    }

    if (doc.qteErros > 0)
        Grava_LogWeb(2, doc.erros.trimmed().toUpper());

    // Runs after the commit. A failure here only warns the operator; the records stay stored and
    // the result still begins with 0.
    if (!doc.uploads.isEmpty()) {
        const QString tabela = Trata_TabelaTemp(false, true, "ANEXOSLINK");
        const bool baixou = p([&] {
                                for (const UploadLink &up : doc.uploads)
                                    GravaUploadLink(c, tabela, up);
                            }) &&
                            BaixaAnexosLink(tabela);
        // Called with the name the first call returned, whether or not the attachments arrived.
        Trata_TabelaTemp(false, false, tabela);
        if (!baixou)
            caixa::MsgBox(u("Não foi possível fazer o download dos arquivos anexos às solicitações!"), caixa::Critico,
                          "Controle de Dados");
    }

    resultado = "0Arquivo gerado: REQLINK_" + zeros(arq.Num_Arquivo, 4) + "-" +
                QDate::currentDate().toString("dd-MM-yyyy") + "\r\n\r\nDados atualizados:\r\n" +
                u(" - Solicitações: ") + contagem(doc.solicitacoes.size()) + "\r\n" + u(" - Certificações: ") +
                contagem(doc.certificacoes.size()) + "\r\n - Acessos: " + contagem(doc.acessos.size()) +
                "\r\n - Upload: " + contagem(doc.uploads.size());
    // The values cut here are whole in the stored document, so the operator can complete them by
    // hand from this list of connections.
    if (!cortados.isEmpty()) {
        QStringList ligacoes;
        for (qint32 l : cortados)
            ligacoes << QString::number(l);
        resultado += u("\r\n\r\nTelefones ou e-mails maiores que o cadastro, gravados cortados (inteiros no "
                       "arquivo recebido): ligação ") +
                     ligacoes.join(", ");
    }
    if (!recusadas.isEmpty())
        resultado += u("\r\n\r\nSolicitações recusadas, observação maior que %1 caracteres (inteira no arquivo "
                       "recebido): ")
                         .arg(kTamanhoMaximoTextoLink) +
                     recusadas.join(", ");
    if (doc.qteErros > 0)
        resultado += "\r\n\r\nErros informados pelo Autoatendimento:\r\n" + doc.erros.trimmed();
    return true;
}

// Returns false only when the operator declines. After that it returns true even if the download
// failed, since the outcome has already been shown in a box. Each callback of `tela` may be left
// unset.
bool SolicitarDadosLink(const QString &janela, const TelaSolicitarDados &tela)
{
    const QString titulo = "Controle de Dados";
    if (caixa::MsgBox(u("Atenção!!!\n\nEsta operação buscará os dados de requerimentos efetuados no "
                        "Autoatendimento. Verifique se sua conexão com a Internet está ativa.\n\n"
                        "Deseja continuar o processo?"),
                      caixa::SimNao, titulo) != caixa::Yes)
        return false;
    if (tela.limpa)
        tela.limpa();
    // Lets the cleared screen be painted before the work below occupies this thread.
    QCoreApplication::processEvents();
    if (tela.status)
        tela.status("Buscando dados no Autoatendimento...");
    QString resultado;
    const bool ok = BuscaSolicitacoesLink(janela, resultado);
    // Drops the outcome code; on an empty result this is simply empty.
    const QString resto = resultado.mid(1).trimmed();
    // Both the return value and the code must agree for a success or a notice; any other
    // combination is shown as a failure.
    if (ok && resultado.startsWith('0')) {
        if (tela.recarrega)
            tela.recarrega();
        caixa::MsgBox(u("Dados importados com sucesso!\n\n") + resto, caixa::Informacao, titulo);
    } else if (ok && resultado.startsWith('1')) {
        caixa::MsgBox(u("Informação!!!\n\n-") + resto, caixa::Informacao, titulo);
    } else {
        caixa::MsgBox(u("Atenção!!!\n\nForam encontradas divergências no processo: \n-") + resto +
                          u("\n\nOperação cancelada!"),
                      caixa::Critico, titulo);
    }
    // Reached on success and failure alike, so the progress text does not stay on the screen.
    if (tela.status)
        tela.status({});
    return true;
}

} // namespace rq::web
