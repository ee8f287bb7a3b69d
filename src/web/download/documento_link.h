#pragma once
// The self-service portal's document: one XML answer per download, read
// into typed records. Sections are the root's children, known by their
// trimmed name in any case (a repeated section replaces the earlier one;
// ERROS adds up); a list section's children are records whose children are
// fields taken by position, names not looked at. Numbers are 32-bit and
// range-checked, dates Brazilian (day/month/year, hours:minutes[:seconds]);
// a record that does not convert throws std::runtime_error naming the
// section, the record and the field.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace rq::web {

struct ArquivoLink {
    qint32 Num_Arquivo = 0;
    qint32 Ano_Arquivo = 0;
    qint32 QteRegistros = 0;
    QDateTime DataHoraServ;
    qint32 Cod_Arquivo = 0; // 0 until the file is stored
};

struct SolicitacaoLink {
    qint32 Cod_ligacao = 0;
    qint32 Cod_requerimento = 0;
    qint32 Tipo_ligacao = 0;
    qint32 Tipo_requerimento = 0; // the kind: 0, 3, 4, 10, 11, 997 ...
    QDateTime DataHora;
    QString Observacao;
    qint32 cod_solicitacao = 0;
    bool upload = false;
};

struct CertificacaoLink {
    qint32 Cod_ligacao = 0;
    QString Tipo; // "2A VIA", "CERTIDAO"
    QDateTime DataHora;
    QString Descricao, Chave, IP;
};

struct AcessoLink {
    qint32 Cod_ligacao = 0;
    QDateTime DataHora;
    QString Descricao;
};

// Passed uninterpreted to the support program through its work table.
struct UploadLink {
    qint32 Indice = 0;
    qint32 Valor = 0;
    QString Texto;
    QDateTime DataHora;
    QString Memo;
};

struct DocumentoLink {
    bool vazio = true; // no body (blanks only)
    // Why the answer cannot be stored (cut, not a document, a web page, a
    // declared count that disagrees with the records read); empty when it can.
    QString defeito;
    bool temArquivo = false;
    ArquivoLink arquivo;
    QVector<SolicitacaoLink> solicitacoes;
    QVector<CertificacaoLink> certificacoes;
    QVector<AcessoLink> acessos;
    QVector<UploadLink> uploads;
    QString erros;   // texts separated by CR LF
    int qteErros = 0;
};

// Elements nest at most this deep (the root is level 1; the portal's
// fields are at level 4): deeper documents are refused, not recursed into.
inline constexpr int kNiveisMaximosLink = 64;

// The largest answer read (16 MB): a larger one is refused, not stored.
inline constexpr qsizetype kTamanhoMaximoLink = 16 * 1024 * 1024;
// The longest note of a solicitation stored (its column has no length of
// its own): the widest a clerk's box hands over. A longer one is refused.
inline constexpr qsizetype kTamanhoMaximoTextoLink = 32000;

// How a document is read: plain UTF-8 documents of the portal's own shape
// straight over their text, others by Qt's XML stream reader (Completa:
// every document so, to compare the two).
enum class LeituraLink { Direta, Completa };

// `v51`: seven-field solicitation records (no solicitation number, no upload
// flag). A body that is not a whole document comes back with `defeito` set;
// a record that does not convert throws.
DocumentoLink LeDocumentoLink(const QByteArray &corpo, bool v51, LeituraLink leitura = LeituraLink::Direta);

// The answer as text, decoded by the encoding it declares (UTF-8 when none).
QString TextoDocumentoLink(const QByteArray &corpo);

} // namespace rq::web
