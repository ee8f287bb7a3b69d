#include "web/download/documento_link.h"

#include "common/utf8.h"
#include "platform/report/texto_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <stdexcept>

namespace rq::web {

namespace {

// Reads the element the reader is in: its own text into `proprio` and
// each child's whole text (its own, then its children's, in document order:
// what a field or an error message holds) into `campos`, or, without
// `campos`, after `proprio`. False when the document ends first; a child
// deeper than the limit throws Fundo (the reading recurses per level).
struct Fundo {};

bool leElemento(QXmlStreamReader &x, QString &proprio, QVector<QString> *campos, int nivel)
{
    QString filhos;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (nivel >= kNiveisMaximosLink)
                throw Fundo{};
            QString f;
            if (!leElemento(x, f, nullptr, nivel + 1))
                return false;
            if (campos)
                campos->push_back(std::move(f));
            else
                filhos += f;
        } else if (x.isCharacters() && !x.isWhitespace()) {
            proprio += x.text();
        } else if (x.isEndElement()) {
            proprio += filhos;
            return true;
        }
    }
    return false;
}

// A section's child: a record whose children are its fields, or (ARQUIVO,
// ERROS) a field itself. Only the texts are kept: the deeper elements are
// read straight into them, with no element tree.
struct Filho {
    QString proprio;
    QVector<QString> campos;
    QString texto() const
    {
        QString t = proprio;
        for (const QString &c : campos)
            t += c;
        return t;
    }
};

struct Secao {
    QString nome;
    QVector<Filho> filhos;
};

// The root's children; the root's own text is not looked at.
bool leRaiz(QXmlStreamReader &x, QVector<Secao> &secoes)
{
    int profundidade = 0; // 1 inside a section
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (profundidade == 0) {
                secoes.push_back({x.name().toString(), {}});
                profundidade = 1;
            } else {
                Filho f;
                if (!leElemento(x, f.proprio, &f.campos, 3))
                    return false;
                secoes.back().filhos.push_back(std::move(f));
            }
        } else if (x.isEndElement()) {
            if (profundidade == 0)
                return true;
            profundidade = 0;
        }
    }
    return false;
}

// The same reading straight over the text, for the documents the portal
// writes: UTF-8, elements without attributes, comments, the five named
// entities. Anything else (or anything not well formed) answers "not
// mine" and QXmlStreamReader reads the document, so both agree on what is
// a document and on every text.
class LeituraDireta {
public:
    explicit LeituraDireta(QStringView t) : p_(t.data()), fim_(t.data() + t.size()) {}

    bool le(QVector<Secao> &secoes)
    {
        if (!declaracao() || !entreMarcas())
            return false;
        QStringView raiz;
        bool vazio = false;
        if (!inicio(raiz, vazio))
            return false;
        raiz_ = raiz.toString();
        if (!vazio) {
            // The root's children are the sections; their own texts and the
            // root's are not looked at.
            for (;;) {
                QString lixo;
                bool fechou = false;
                if (!texto(lixo, fechou))
                    return false;
                if (fechou) {
                    if (!fecho(raiz))
                        return false;
                    break;
                }
                QStringView nome;
                bool secaoVazia = false;
                if (!inicio(nome, secaoVazia))
                    return false;
                secoes.push_back({nome.toString(), {}});
                if (secaoVazia)
                    continue;
                for (;;) {
                    bool fim = false;
                    if (!texto(lixo, fim))
                        return false;
                    if (fim) {
                        if (!fecho(nome))
                            return false;
                        break;
                    }
                    Filho f;
                    if (!elemento(f.proprio, &f.campos, 3))
                        return false;
                    secoes.back().filhos.push_back(std::move(f));
                }
            }
        }
        return entreMarcas() && p_ == fim_;
    }

    const QString &raiz() const { return raiz_; }

private:
    static bool espaco(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
    static bool letra(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool doNome(QChar c) { return letra(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }
    bool em(QStringView s) const { return fim_ - p_ >= s.size() && QStringView(p_, s.size()) == s; }
    void pulaEspacos()
    {
        while (p_ != fim_ && espaco(*p_))
            ++p_;
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>, or none.
    bool declaracao()
    {
        if (!em(u"<?"))
            return true;
        static const QRegularExpression forma(
            R"(^<\?xml\s+version\s*=\s*(["'])1\.0\1(\s+encoding\s*=\s*(["'])[Uu][Tt][Ff]-8\3)?)"
            R"((\s+standalone\s*=\s*(["'])(yes|no)\5)?\s*\?>)");
        const QRegularExpressionMatch m = forma.match(QStringView(p_, std::min<qsizetype>(fim_ - p_, 200)));
        if (!m.hasMatch())
            return false;
        p_ += m.capturedLength();
        return true;
    }
    // Blanks and comments between elements.
    bool entreMarcas()
    {
        for (;;) {
            pulaEspacos();
            if (!em(u"<!--"))
                return true;
            if (!comentario())
                return false;
        }
    }
    bool comentario()
    {
        p_ += 4;
        for (; fim_ - p_ >= 2; ++p_)
            if (p_[0] == u'-' && p_[1] == u'-') {
                if (fim_ - p_ < 3 || p_[2] != u'>')
                    return false;
                p_ += 3;
                return true;
            } else if (!valido(*p_)) {
                return false;
            }
        return false;
    }
    static bool valido(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= 0x20 ? u != 0xFFFE && u != 0xFFFF : u == u'\t' || u == u'\n';
    }
    // <nome> or <nome/>.
    bool inicio(QStringView &nome, bool &vazio)
    {
        if (p_ == fim_ || *p_ != u'<' || fim_ - p_ < 2 || !letra(p_[1]))
            return false;
        const QChar *a = ++p_;
        while (p_ != fim_ && doNome(*p_))
            ++p_;
        nome = QStringView(a, p_);
        pulaEspacos();
        vazio = em(u"/>");
        if (vazio) {
            p_ += 2;
            return true;
        }
        if (p_ == fim_ || *p_ != u'>')
            return false;
        ++p_;
        return true;
    }
    // </nome>
    bool fecho(QStringView nome)
    {
        if (!em(u"</"))
            return false;
        p_ += 2;
        if (!em(nome))
            return false;
        p_ += nome.size();
        if (p_ != fim_ && doNome(*p_))
            return false;
        pulaEspacos();
        if (p_ == fim_ || *p_ != u'>')
            return false;
        ++p_;
        return true;
    }
    // The texts up to the next element: appended to `proprio` unless only
    // blanks (each run between markup on its own, as the stream reader
    // reports them); `fechou` when an end tag comes next.
    bool texto(QString &proprio, bool &fechou)
    {
        for (;;) {
            const QChar *a = p_;
            bool branco = true, entidade = false;
            for (; p_ != fim_ && *p_ != u'<'; ++p_) {
                const QChar c = *p_;
                if (c == u'&') {
                    entidade = true;
                    branco = false;
                } else if (c == u'>') {
                    if (p_ - a >= 2 && p_[-1] == u']' && p_[-2] == u']')
                        return false;
                    branco = false;
                } else if (!espaco(c)) {
                    if (!valido(c))
                        return false;
                    branco = false;
                }
            }
            if (p_ == fim_)
                return false;
            if (!branco && !acrescenta(proprio, QStringView(a, p_), entidade))
                return false;
            if (em(u"<!--")) {
                if (!comentario())
                    return false;
                continue;
            }
            fechou = em(u"</");
            return true;
        }
    }
    static bool acrescenta(QString &out, QStringView t, bool entidade)
    {
        if (!entidade) {
            out += t;
            return true;
        }
        while (!t.isEmpty()) {
            const qsizetype e = t.indexOf(u'&');
            if (e < 0) {
                out += t;
                return true;
            }
            out += t.left(e);
            t = t.mid(e);
            static const struct {
                const char16_t *nome;
                char16_t c;
            } nomes[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
            bool achou = false;
            for (const auto &n : nomes) {
                const QStringView nv(n.nome);
                if (t.startsWith(nv)) {
                    out += QChar(n.c);
                    t = t.mid(nv.size());
                    achou = true;
                    break;
                }
            }
            if (!achou)
                return false;
        }
        return true;
    }
    // The element whose start comes next, at level `nivel`, read as
    // leElemento reads it; too deep, it is left to the stream reader, which
    // refuses it.
    bool elemento(QString &proprio, QVector<QString> *campos, int nivel)
    {
        if (nivel > kNiveisMaximosLink)
            return false;
        QStringView nome;
        bool vazio = false;
        if (!inicio(nome, vazio))
            return false;
        if (vazio)
            return true;
        QString filhos;
        for (;;) {
            bool fechou = false;
            if (!texto(proprio, fechou))
                return false;
            if (fechou) {
                if (!fecho(nome))
                    return false;
                proprio += filhos;
                return true;
            }
            QString f;
            if (!elemento(f, nullptr, nivel + 1))
                return false;
            if (campos)
                campos->push_back(std::move(f));
            else
                filhos += f;
        }
    }

    const QChar *p_, *fim_;
    QString raiz_;
};

// The sections of a document in plain UTF-8, read directly; false when
// the stream reader must read it.
bool leDireto(const QByteArray &corpo, QVector<Secao> &secoes, QString &raiz)
{
    if (corpo.startsWith("\xEF\xBB\xBF"))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8.decode(corpo);
    if (utf8.hasError() || t.contains(u'\r'))
        return false;
    secoes.clear();
    LeituraDireta d(t);
    const bool lido = d.le(secoes);
    raiz = d.raiz();
    return lido;
}

// An error page of the web server (sent with status 200) rather than the
// portal's document.
bool paginaWeb(const QByteArray &corpo, const QString &raiz)
{
    if (raiz.compare("html", Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray inicio = corpo.left(512).trimmed().toLower();
    return inicio.startsWith("<!doctype html") || inicio.startsWith("<html");
}

[[noreturn]] void falha(const QString &secao, int registro, int campo, const QString &porque)
{
    QString onde = u("Documento do Autoatendimento inválido: seção ") + secao;
    if (registro >= 0)
        onde += ", registro " + QString::number(registro + 1);
    if (campo >= 0)
        onde += ", campo " + QString::number(campo + 1);
    throw std::runtime_error((onde + ": " + porque).toStdString());
}

// "d/M/yyyy[ H:m[:s]]" as a wall-clock moment (Qt::UTC, no zone lookup, as
// the database layer reads them); invalid when it is not such a moment. By
// hand: QDateTime::fromString costs more than the rest of a record's reading.
QDateTime converteDataHora(const QString &t)
{
    const QStringList partes = t.split(' ');
    if (partes.size() > 2)
        return {};
    const QStringList d = partes.front().split('/');
    if (d.size() != 3 || d[2].size() != 4)
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate data(d[2].toInt(&ok3), d[1].toInt(&ok2), d[0].toInt(&ok1));
    if (!ok1 || !ok2 || !ok3 || !data.isValid())
        return {};
    QTime hora(0, 0);
    if (partes.size() == 2) {
        const QStringList h = partes[1].split(':');
        if (h.size() < 2 || h.size() > 3)
            return {};
        int v[3] = {0, 0, 0};
        for (int k = 0; k < h.size(); ++k) {
            bool ok = false;
            v[k] = h[k].toInt(&ok);
            if (!ok || h[k].size() > 2)
                return {};
        }
        hora = QTime(v[0], v[1], v[2]);
        if (!hora.isValid())
            return {};
    }
    return QDateTime(data, hora, Qt::UTC);
}

struct Leitor {
    QString secao;
    int registro = -1;
    const QVector<QString> *campos = nullptr;

    QString texto(int i) const { return campos->at(i); }
    qint32 inteiro(int i) const
    {
        bool ok = false;
        const qint32 v = texto(i).trimmed().toInt(&ok);
        if (!ok)
            falha(secao, registro, i, u("número inválido \"") + texto(i).trimmed().left(40) + "\".");
        return v;
    }
    bool booleano(int i) const
    {
        const QString t = texto(i).trimmed().toLower();
        if (t == "true" || t == "verdadeiro")
            return true;
        if (t == "false" || t == "falso")
            return false;
        bool ok = false;
        const qint32 v = t.toInt(&ok);
        if (!ok)
            falha(secao, registro, i, u("valor lógico inválido \"") + t.left(40) + "\".");
        return v != 0;
    }
    QDateTime dataHora(const QString &data, const QString &hora, int i) const
    {
        const QString t = (data + " " + hora).simplified();
        const QDateTime d = converteDataHora(t);
        if (!d.isValid())
            falha(secao, registro, i, u("data inválida \"") + t.left(40) + "\".");
        return d;
    }
};

Leitor registro(const QString &secao, const QVector<QString> &lidos, int indice, int campos)
{
    if (lidos.size() < campos)
        falha(secao, indice, -1,
              QString::number(lidos.size()) + u(" campos, são esperados ") + QString::number(campos) + ".");
    return Leitor{secao, indice, &lidos};
}

} // namespace

namespace {

bool ehUtf8(const QString &nome)
{
    const QString n = nome.toUpper().remove('-').remove('_');
    return n == "UTF8";
}

// The answer's text by its encoding: a byte-order mark or a UTF-16/32
// layout first, else the declaration (UTF-8 without one). `defeito` names
// what does not agree with the bytes: an unknown encoding, bytes invalid in
// it, or a single-byte encoding declared over UTF-8 bytes (read as declared,
// every accent would be stored garbled).
QString decodifica(const QByteArray &corpo, QString &defeito)
{
    const std::optional<QStringConverter::Encoding> marca = QStringConverter::encodingForData(corpo, u'<');
    if (marca && *marca != QStringConverter::Utf8) {
        QStringDecoder d(*marca);
        const QString t = d.decode(corpo);
        if (d.hasError())
            defeito = u("bytes inválidos para a codificação ") + QString::fromLatin1(QStringConverter::nameForEncoding(*marca));
        return t;
    }
    static const QRegularExpression declarado(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])");
    const QByteArray inicio = corpo.startsWith("\xEF\xBB\xBF") ? corpo.mid(3, 200) : corpo.left(200);
    const QRegularExpressionMatch m = declarado.match(QString::fromLatin1(inicio));
    const QString nome = m.hasMatch() ? m.captured(1) : QString("UTF-8");
    QStringDecoder d(nome.toLatin1().constData());
    if (!d.isValid()) {
        defeito = u("codificação \"") + nome + u("\" desconhecida");
        return QString::fromUtf8(corpo);
    }
    const QString t = d.decode(corpo);
    if (d.hasError()) {
        defeito = u("bytes inválidos para a codificação ") + nome + (m.hasMatch() ? u(" declarada") : QString());
        return t;
    }
    if (!ehUtf8(nome)) {
        // Bytes that are UTF-8 beyond ASCII were sent as UTF-8, whatever the
        // declaration says (a text in a single-byte encoding hardly ever is).
        bool alemAscii = false;
        for (const char c : corpo)
            if (uchar(c) >= 0x80) {
                alemAscii = true;
                break;
            }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString comoUtf8 = utf8.decode(corpo); // decoded (and checked) only when made a QString
        Q_UNUSED(comoUtf8);
        if (corpo.startsWith("\xEF\xBB\xBF") || (alemAscii && !utf8.hasError()))
            defeito = u("o documento declara ") + nome + u(", mas vem em UTF-8");
    }
    return t;
}

} // namespace

QString TextoDocumentoLink(const QByteArray &corpo)
{
    QString defeito;
    return decodifica(corpo, defeito);
}

DocumentoLink LeDocumentoLink(const QByteArray &corpo, bool v51, LeituraLink leitura)
{
    DocumentoLink doc;
    if (corpo.trimmed().isEmpty())
        return doc;
    doc.vazio = false;
    if (corpo.size() > kTamanhoMaximoLink) {
        doc.defeito = u("o documento passa de ") + QString::number(kTamanhoMaximoLink / (1024 * 1024)) + " MB";
        return doc;
    }
    // A cut or broken answer is refused here: read as empty it would say
    // "nothing to process" while the portal handed solicitations out.
    const QString texto = decodifica(corpo, doc.defeito);
    if (!doc.defeito.isEmpty())
        return doc;
    if (texto.contains(QChar(0))) {
        doc.defeito = u("o documento recebido contém um byte nulo");
        return doc;
    }
    QVector<Secao> secoes;
    QString raiz;
    if (leitura == LeituraLink::Completa || !leDireto(corpo, secoes, raiz)) {
        secoes.clear();
        QXmlStreamReader x(corpo);
        bool lido = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                raiz = x.name().toString();
                try {
                    lido = leRaiz(x, secoes);
                } catch (const Fundo &) {
                    doc.defeito = u("o documento passa de ") + QString::number(kNiveisMaximosLink) +
                                  u(" níveis de elementos");
                    return doc;
                }
                break;
            }
        }
        while (lido && !x.atEnd() && !x.hasError())
            x.readNext();
        if (!lido || x.hasError()) {
            doc.defeito = paginaWeb(corpo, raiz)
                              ? u("o Autoatendimento respondeu uma página da web, não o documento de dados")
                              : u("o documento recebido está incompleto ou não é XML (") + rpt::OndeXml(x, raiz) + ")";
            return doc;
        }
    }
    if (paginaWeb(corpo, raiz)) {
        doc.defeito = u("o Autoatendimento respondeu uma página da web, não o documento de dados");
        return doc;
    }

    for (const Secao &s : secoes) {
        const QString nome = s.nome.trimmed().toUpper();
        if (nome == "SOLICITACOES") {
            const int campos = v51 ? 7 : 9;
            doc.solicitacoes.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i].campos, i, campos);
                SolicitacaoLink r;
                r.Cod_ligacao = l.inteiro(0);
                r.Cod_requerimento = l.inteiro(1);
                r.Tipo_ligacao = l.inteiro(2);
                r.Tipo_requerimento = l.inteiro(3);
                r.DataHora = l.dataHora(l.texto(4).trimmed(), l.texto(5).trimmed(), 4);
                r.Observacao = l.texto(6).trimmed();
                if (!v51) {
                    r.cod_solicitacao = l.inteiro(7);
                    r.upload = l.booleano(8);
                }
                doc.solicitacoes.push_back(r);
            }
        } else if (nome == "CERTIFICACOES") {
            doc.certificacoes.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i].campos, i, 7);
                CertificacaoLink r;
                r.Cod_ligacao = l.inteiro(0);
                r.Tipo = l.texto(1).trimmed().toUpper();
                r.DataHora = l.dataHora(l.texto(2).trimmed(), l.texto(3).trimmed(), 2);
                r.Descricao = l.texto(4).trimmed();
                r.Chave = l.texto(5).trimmed();
                r.IP = l.texto(6).trimmed();
                doc.certificacoes.push_back(r);
            }
        } else if (nome == "ACESSOS") {
            doc.acessos.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i].campos, i, 4);
                AcessoLink r;
                r.Cod_ligacao = l.inteiro(0);
                r.DataHora = l.dataHora(l.texto(1).trimmed(), l.texto(2).trimmed(), 1);
                r.Descricao = l.texto(3).trimmed();
                doc.acessos.push_back(r);
            }
        } else if (nome == "UPLOADS") {
            doc.uploads.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i].campos, i, 5);
                UploadLink r;
                r.Indice = l.inteiro(0);
                r.Valor = l.inteiro(1);
                r.Texto = l.texto(2).trimmed();
                r.DataHora = l.dataHora(l.texto(3), {}, 3);
                r.Memo = l.texto(4).trimmed();
                doc.uploads.push_back(r);
            }
        } else if (nome == "ARQUIVO") {
            QVector<QString> campos;
            campos.reserve(s.filhos.size());
            for (const Filho &f : s.filhos)
                campos.push_back(f.texto());
            const Leitor l = registro(nome, campos, -1, 4);
            ArquivoLink a;
            a.Num_Arquivo = l.inteiro(0);
            a.Ano_Arquivo = l.inteiro(1);
            a.QteRegistros = l.inteiro(2);
            a.DataHoraServ = l.dataHora(l.texto(3).trimmed(), {}, 3);
            doc.arquivo = a;
            doc.temArquivo = true;
        } else if (nome == "ERROS") {
            if (s.filhos.isEmpty())
                falha(nome, -1, -1, u("sem mensagens."));
            const QString t = s.filhos.front().texto().trimmed();
            doc.erros = doc.erros.isEmpty() ? t : doc.erros + "\r\n" + t;
            doc.qteErros = int(s.filhos.size());
        }
    }
    const qsizetype lidos = doc.solicitacoes.size() + doc.certificacoes.size() + doc.acessos.size() + doc.uploads.size();
    if (doc.arquivo.QteRegistros > 0 && lidos != doc.arquivo.QteRegistros)
        doc.defeito = u("o arquivo declara ") + QString::number(doc.arquivo.QteRegistros) + u(" registro(s) e traz ") +
                      QString::number(lidos);
    return doc;
}

} // namespace rq::web
