#include "web/download/documento_link.h"

#include "common/utf8.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <stdexcept>

namespace rq::web {

namespace {

// An element with its element children and its own text.
struct No {
    QString nome;
    QString proprio;
    QVector<No> filhos;
    // The text of the element and its descendants, in document order
    // (children's texts follow the element's own, which is what a field or
    // an error message holds).
    QString texto() const
    {
        QString t = proprio;
        for (const No &f : filhos)
            t += f.texto();
        return t;
    }
};

bool leNo(QXmlStreamReader &x, No &no)
{
    no.nome = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            No f;
            if (!leNo(x, f))
                return false;
            no.filhos.push_back(std::move(f));
        } else if (x.isCharacters() && !x.isWhitespace()) {
            no.proprio += x.text();
        } else if (x.isEndElement()) {
            return true;
        }
    }
    return false;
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
    const No *r = nullptr;

    QString texto(int i) const { return r->filhos.at(i).texto(); }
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

Leitor registro(const QString &secao, const No &r, int indice, int campos)
{
    if (r.filhos.size() < campos)
        falha(secao, indice, -1,
              QString::number(r.filhos.size()) + u(" campos, são esperados ") + QString::number(campos) + ".");
    return Leitor{secao, indice, &r};
}

} // namespace

QString TextoDocumentoLink(const QByteArray &corpo)
{
    static const QRegularExpression declarado(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])");
    const QRegularExpressionMatch m = declarado.match(QString::fromLatin1(corpo.left(200)));
    if (m.hasMatch()) {
        QStringDecoder d(m.captured(1).toLatin1().constData());
        if (d.isValid())
            return d.decode(corpo);
    }
    return QString::fromUtf8(corpo);
}

DocumentoLink LeDocumentoLink(const QByteArray &corpo, bool v51)
{
    DocumentoLink doc;
    QXmlStreamReader x(corpo);
    No raiz;
    bool lido = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            lido = leNo(x, raiz);
            break;
        }
    }
    // Like a document that fails to load, one that is not well formed has nothing.
    if (!lido || x.hasError())
        return doc;
    while (!x.atEnd() && !x.hasError())
        x.readNext();
    if (x.hasError())
        return doc;
    doc.vazio = false;

    for (const No &s : raiz.filhos) {
        const QString nome = s.nome.trimmed().toUpper();
        if (nome == "SOLICITACOES") {
            const int campos = v51 ? 7 : 9;
            doc.solicitacoes.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i], i, campos);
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
                const Leitor l = registro(nome, s.filhos[i], i, 7);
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
                const Leitor l = registro(nome, s.filhos[i], i, 4);
                AcessoLink r;
                r.Cod_ligacao = l.inteiro(0);
                r.DataHora = l.dataHora(l.texto(1).trimmed(), l.texto(2).trimmed(), 1);
                r.Descricao = l.texto(3).trimmed();
                doc.acessos.push_back(r);
            }
        } else if (nome == "UPLOADS") {
            doc.uploads.clear();
            for (int i = 0; i < s.filhos.size(); ++i) {
                const Leitor l = registro(nome, s.filhos[i], i, 5);
                UploadLink r;
                r.Indice = l.inteiro(0);
                r.Valor = l.inteiro(1);
                r.Texto = l.texto(2).trimmed();
                r.DataHora = l.dataHora(l.texto(3), {}, 3);
                r.Memo = l.texto(4).trimmed();
                doc.uploads.push_back(r);
            }
        } else if (nome == "ARQUIVO") {
            const Leitor l = registro(nome, s, -1, 4);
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
    return doc;
}

} // namespace rq::web
