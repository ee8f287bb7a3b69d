#include "finance/writeoff/avisos_pagos.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "platform/db/lote.h"
#include "platform/db/trava.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>

namespace rq::baixa {

namespace {

// Content ids per look-up of queued rows, well inside both servers' limits
// on bound values. Qt's SQLite driver names every placeholder and SQLite
// looks each name up along the list of names, so preparing a statement there
// costs the square of its values: SQLite takes fewer a time (no round trip
// to save there).
int porVez(const db::Connection &c) { return c.bindsScanned() ? 100 : 1000; }

QString naoNulo(const QString &s) { return s.isNull() ? QString(QLatin1String("")) : s; }

// A stored text the notices point at: an e-mail's row is its own per
// subject, an SMS takes the lowest row of its text whatever the subject.
struct Conteudo {
    QString assunto, texto;
    bool email = false;
    qint64 id = 0;     // MensagemConteudoId
    bool novo = false; // its row was made now: nothing queued with it yet
};

// The notices of one paid request: indexes of its SMS and e-mail texts
// (-1: none, or already queued).
struct Pedido {
    qint32 num = 0, lig = 0;
    qint64 rowid = 0; // SQLite: the request's row
    QString ref, celular, email;
    int sms = -1, mail = -1;
};

QString marcas(int n, const QString &uma)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << uma;
    return m.join(", ");
}

// Rows of numbers and texts as one JSON text, as db::jsonRows writes them
// but straight from the values (no QVariant each) and a text in runs
// between the characters JSON escapes: every e-mail text has a CR.
class LinhasJson {
public:
    void linha()
    {
        t_ += t_.isEmpty() ? u"[[" : u"],[";
        primeiro_ = true;
    }
    void numero(qint64 n)
    {
        virgula();
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, n);
        t_ += QLatin1StringView(b, r.ptr - b);
    }
    void nulo()
    {
        virgula();
        t_ += u"null";
    }
    void texto(const QString &s)
    {
        virgula();
        t_ += u'"';
        const QChar *p = s.constData(), *const fim = p + s.size();
        const QChar *corrida = p;
        for (; p != fim; ++p) {
            const char16_t u = p->unicode();
            if (u >= 0x20 && u != u'"' && u != u'\\')
                continue;
            t_.append(corrida, p - corrida);
            if (u < 0x20) {
                static const char16_t hexa[] = u"0123456789abcdef";
                const char16_t e[] = {u'\\', u'u', u'0', u'0', hexa[u >> 4], hexa[u & 15]};
                t_.append(reinterpret_cast<const QChar *>(e), 6);
            } else {
                t_ += u'\\';
                t_ += *p;
            }
            corrida = p + 1;
        }
        t_.append(corrida, p - corrida);
        t_ += u'"';
    }
    QString fecha()
    {
        t_ += t_.isEmpty() ? u"[]" : u"]]";
        return std::move(t_);
    }
    // The values alone, as one flat array (no linha()).
    QString fechaPlano()
    {
        return "[" + std::move(t_) + "]";
    }

private:
    void virgula()
    {
        if (!primeiro_)
            t_ += u',';
        primeiro_ = false;
    }
    QString t_;
    bool primeiro_ = true;
};

// A set of rows goes as one bound JSON text (LinhasJson), read back as
// rows key (0, 1, ... in their order), c0, c1, ...: Qt's SQLite driver
// places each bound value by a scan of all of them, and its PostgreSQL
// driver writes every value into the statement's text, so the values of
// many rows cost more than the statements they save. On PostgreSQL every
// value comes back as text: numbers are cast where a column takes them.
QString selecaoJson(const db::Connection &c, int colunas)
{
    return c.dialect().jsonRowsSet(colunas);
}

// Texts as one bound JSON array of strings (arrayJson), read back as rows
// chave (0, 1, ... in their order), texto: each text is taken from the
// array's one parse, where a column of rows (selecaoJson) parses its row
// again.
QString textosJson(const db::Connection &c)
{
    return c.dialect().jsonTextsSet();
}

QVariant arrayJson(const db::Connection &c, const QStringList &textos)
{
    LinhasJson a;
    for (const QString &t : textos)
        a.texto(t);
    QString json = a.fechaPlano();
    return c.dialect().jsonTextsValue(json);
}

// The row of each text: the lowest stored one (of its subject, for
// e-mail), else a new one. The texts of one kind and subject go as one
// array, bound to every statement.
void numeraConteudos(db::Connection &c, QVector<Conteudo> &conteudos)
{
    if (conteudos.isEmpty())
        return;
    const QString tabela = tabContas(c, "MENSAGEMCONTEUDO");
    struct Grupo {
        bool email = false;
        QString assunto;
        QVector<int> itens; // indexes in conteudos
    };
    QVector<Grupo> grupos;
    for (int i = 0; i < conteudos.size(); ++i) {
        const Conteudo &t = conteudos[i];
        const QString assunto = t.email ? naoNulo(t.assunto) : QString(QLatin1String(""));
        auto g = std::find_if(grupos.begin(), grupos.end(),
                              [&](const Grupo &x) { return x.email == t.email && x.assunto == assunto; });
        if (g == grupos.end())
            g = grupos.insert(grupos.end(), Grupo{t.email, assunto, {}});
        g->itens << i;
    }
    // Held until the caller's transaction ends, as every writer of the texts
    // and of the queue holds it: another workstation storing one of these
    // texts, or queueing one of these notices, waits and then finds it.
    db::lockTable(c, tabela);
    // Each group's texts as one array, made once: when none of them is
    // stored yet, the insert binds the array the look-up bound.
    QVariantList arrays;
    for (const Grupo &g : grupos) {
        QStringList textos;
        for (const int i : g.itens)
            textos << conteudos[i].texto;
        arrays << arrayJson(c, textos);
    }
    // By the indexed part, so the look-up does not read every text; the
    // whole text through a cast, as the single writer compares it.
    auto procura = [&] {
        QStringList partes;
        db::Binds b;
        for (int g = 0; g < grupos.size(); ++g) {
            partes << QString("SELECT %1 AS grupo, t.chave, MIN(m.MensagemConteudoId) AS id FROM (").arg(g) +
                          textosJson(c) + ") AS t JOIN " + tabela + " m ON " + ChaveConteudoMsg("m.ConteudoMsg") +
                          " = " + ChaveConteudoMsg("t.texto") + " AND CAST(m.ConteudoMsg AS TEXT) = t.texto" +
                          (grupos[g].email ? " AND m.Assunto = ?" : "") + " GROUP BY t.chave";
            b << arrays[g];
            if (grupos[g].email)
                b << grupos[g].assunto;
        }
        for (const db::Row &r : c.query(partes.join(" UNION ALL "), b)) {
            const qint64 g = r.integerAt(0), k = r.integerAt(1);
            if (g >= 0 && g < grupos.size() && k >= 0 && k < grupos[g].itens.size())
                conteudos[grupos[g].itens[k]].id = r.integerAt(2);
        }
    };
    procura();
    // Made in the groups' and texts' order, so their ids (a sequence,
    // SQLite's next rowid) come in that order. Where the transaction holds
    // the whole database (SQLite's write lock) each is given its id, the
    // next ones above the highest the table has had, so the rows go in
    // without a sort into that order.
    db::Binds bMaior;
    const QString maior = c.dialect().highestIdentity(tabela, "MensagemConteudoId", bMaior);
    const bool adiantados = !maior.isEmpty();
    const qint64 base = adiantados ? c.scalar(maior, bMaior).toLongLong() : 0;
    QVector<int> faltam;
    QStringList partes;
    db::Binds b;
    for (int g = 0; g < grupos.size(); ++g) {
        QStringList textos;
        for (const int i : grupos[g].itens)
            if (!conteudos[i].id) {
                faltam << i;
                textos << conteudos[i].texto;
            }
        if (textos.isEmpty())
            continue;
        const QVariant array = textos.size() == grupos[g].itens.size() ? arrays[g] : arrayJson(c, textos);
        if (adiantados) {
            partes << "SELECT ? + chave AS id, CAST(? AS TEXT) AS assunto, texto FROM (" + textosJson(c) + ") AS t" +
                          QString::number(g);
            b << base + 1 + (faltam.size() - textos.size()) << grupos[g].assunto << array;
        } else {
            partes << QString("SELECT %1 AS grupo, chave, CAST(? AS TEXT) AS assunto, texto FROM (").arg(g) +
                          textosJson(c) + ") AS t" + QString::number(g);
            b << grupos[g].assunto << array;
        }
    }
    if (faltam.isEmpty())
        return;
    if (adiantados) {
        const qint64 feitos = c.exec("INSERT INTO " + tabela + " (MensagemConteudoId, Assunto, ConteudoMsg) SELECT id, "
                                     "assunto, texto FROM (" + partes.join(" UNION ALL ") + ") AS novos",
                                     b);
        if (feitos == faltam.size()) {
            for (int i = 0; i < faltam.size(); ++i) {
                conteudos[faltam[i]].id = base + 1 + i;
                conteudos[faltam[i]].novo = true;
            }
            return;
        }
        procura();
        for (const int i : faltam)
            conteudos[i].novo = conteudos[i].id > base;
        return;
    }
    const QString insere = "INSERT INTO " + tabela + " (Assunto, ConteudoMsg) SELECT assunto, texto FROM (" +
                           partes.join(" UNION ALL ") + ") AS novos ORDER BY grupo, chave";
    // Each checked by its text's length, else looked up as the stored ones
    // were.
    QVector<std::pair<qint64, qint64>> feitos; // id, length
    for (const db::Row &r : c.query(insere + " RETURNING MensagemConteudoId, LENGTH(ConteudoMsg)", b))
        feitos.append({r.integerAt(0), r.integerAt(1)});
    std::sort(feitos.begin(), feitos.end());
    bool emOrdem = feitos.size() == faltam.size();
    for (int i = 0; emOrdem && i < faltam.size(); ++i)
        emOrdem = feitos[i].second == conteudos[faltam[i]].texto.size();
    if (emOrdem) {
        for (int i = 0; i < faltam.size(); ++i) {
            conteudos[faltam[i]].id = feitos[i].first;
            conteudos[faltam[i]].novo = true;
        }
        return;
    }
    procura();
    QSet<qint64> novos;
    for (const auto &f : feitos)
        novos.insert(f.first);
    for (const int i : faltam)
        conteudos[i].novo = novos.contains(conteudos[i].id);
}

// A queued notice: its text, request and recipient.
struct ChaveFila {
    qint64 id = 0, num = 0;
    QString ref;
    qint64 tipo = 0;
    QString celular, email;
    bool operator==(const ChaveFila &) const = default;
};

size_t qHash(const ChaveFila &k, size_t semente = 0)
{
    return qHashMulti(semente, k.id, k.num, k.ref, k.tipo, k.celular, k.email);
}

// Leaves out the notices already queued (same text, request and recipient).
void tiraJaEnfileirados(db::Connection &c, const QVector<Conteudo> &conteudos, QVector<Pedido> &pedidos)
{
    QList<qint64> ids;
    for (const Conteudo &t : conteudos)
        if (!t.novo)
            ids << t.id;
    // Every text new and no request number twice: no notice can repeat.
    if (ids.isEmpty()) {
        QSet<qint32> nums;
        nums.reserve(pedidos.size());
        bool repete = false;
        for (const Pedido &p : pedidos) {
            repete = nums.contains(p.num);
            if (repete)
                break;
            nums.insert(p.num);
        }
        if (!repete)
            return;
    }
    QSet<ChaveFila> existentes;
    existentes.reserve(2 * pedidos.size());
    const int passo = porVez(c);
    for (int i = 0; i < ids.size(); i += passo) {
        const QList<qint64> parte = ids.mid(i, passo);
        db::Binds b;
        for (qint64 id : parte)
            b << id;
        for (const db::Row &r : c.query("SELECT MensagemConteudoId, Num_requerimento, Data_ref_requerimento, "
                                        "TipoMensagem, Celular, Email FROM " + tabContas(c, "MensagemLog") +
                                            " WHERE MensagemConteudoId IN (" + marcas(int(parte.size()), "?") + ")",
                                        b))
            existentes.insert({r.integer("MensagemConteudoId"), r.integer("Num_requerimento"),
                               r.text("Data_ref_requerimento"), r.integer("TipoMensagem"), r.text("Celular"),
                               r.text("Email")});
    }
    const QString vazio(QLatin1String(""));
    for (Pedido &p : pedidos) {
        if (p.sms >= 0) {
            const ChaveFila k{conteudos[p.sms].id, p.num, p.ref, 1, p.celular, vazio};
            if (existentes.contains(k))
                p.sms = -1;
            else
                existentes.insert(k);
        }
        if (p.mail >= 0) {
            const ChaveFila k{conteudos[p.mail].id, p.num, p.ref, 2, vazio, p.email};
            if (existentes.contains(k))
                p.mail = -1;
            else
                existentes.insert(k);
        }
    }
}

} // namespace

void EnfileiraAvisosPagos(db::Connection &c, const db::Rows &pagos, bool sms, bool email)
{
    if ((!sms && !email) || pagos.isEmpty())
        return;
    const int evento = EventoRequerimentoPago;
    QHash<qint64, QString> modelosSMS, modelosEmail; // request type -> template, trimmed
    // Request type -> its description (NULL: the type is missing), for rows
    // without theirs: only a type with a template can have a notice.
    QHash<qint64, QVariant> descricoes;
    for (const db::Row &r : c.query("SELECT s.Cod_requerimento, s.Tipo, s.Mensagem, t.descricao FROM " +
                                    tabReq(c, "TIPO_REQUERIMENTOSMSEMAIL") + " s LEFT JOIN " +
                                    tabReq(c, "Tipo_Requerimento") +
                                    " t ON t.cod_requerimento = s.Cod_requerimento WHERE s.Aplicacao = ?",
                                    {evento})) {
        const qint64 canal = r.integerAt(1), tipo = r.integerAt(0);
        descricoes.insert(tipo, r.at(3));
        QHash<qint64, QString> *m = canal == CanalSMS ? &modelosSMS : canal == CanalEmail ? &modelosEmail : nullptr;
        if (m && !m->contains(tipo))
            m->insert(tipo, AparaBrancos(r.textAt(2)));
    }
    int limiteSMS = 0;
    if (sms) {
        bool numero = false;
        limiteSMS = AparaBrancos(LeControle(kTelaSMSEmail, 7)).toInt(&numero);
        if (!numero)
            limiteSMS = 0;
    }
    QVector<Conteudo> conteudos;
    QHash<QString, int> textosSMS, textosEmail; // text -> its index in conteudos
    // Without details an SMS is its template alone: one text per request type.
    QHash<int, int> smsSemDetalhes;
    auto conteudo = [&](bool ehEmail, const QString &assunto, const QString &texto) {
        QHash<QString, int> &indice = ehEmail ? textosEmail : textosSMS;
        auto i = indice.constFind(texto);
        if (i == indice.constEnd()) {
            i = indice.insert(texto, int(conteudos.size()));
            conteudos << Conteudo{assunto, naoNulo(texto), ehEmail};
        }
        return *i;
    };
    QVector<Pedido> pedidos;
    pedidos.reserve(pagos.size());
    const db::Row &p0 = pagos.front();
    const int cNum = p0.index("num_requerimento"), cRef = p0.index("data_ref_requerimento"),
              cDv = p0.index("dv_requerimento"), cData = p0.index("data_requerimento"), cLig = p0.index("cod_ligacao"),
              cTipo = p0.index("tipo_requerimento"), cDesc = p0.index("descricao"),
              cCel = p0.index("telefone_celular_requerente"), cMail = p0.index("EmailRequerente"),
              cRowid = p0.index("rq_rowid");
    QVariant ultimaData;
    QString dataHora;
    const QString vazio(QLatin1String(""));
    // Every e-mail of the event has one subject: its texts are told apart by
    // their text alone.
    const QString assuntoEmail = AssuntoEmail(evento);
    // An e-mail's text per request type, made once with marks where a
    // request's number and date go, in upper case (a letter's upper case
    // does not hang on its neighbours): per request only those are added.
    struct PartesEmail {
        QString servico, antes, meio, depois;
        bool ok = false;
    };
    QHash<int, PartesEmail> partesEmail;
    auto textoEmail = [&](int tipo, const QString &modelo, const QString &numReq, const QString &dataHora,
                          const QString &servico) {
        auto m = partesEmail.find(tipo);
        if (m == partesEmail.end() || m->servico != servico) {
            const QChar marcaNum(1), marcaData(2);
            const QString base =
                (modelo + QChar(13) + DetalhesEmail(evento, {}, marcaNum, marcaData, {}, {}, servico)).toUpper();
            const qsizetype a = base.indexOf(marcaNum), b = base.indexOf(marcaData);
            PartesEmail e;
            e.servico = servico;
            e.ok = base.count(marcaNum) == 1 && base.count(marcaData) == 1 && a < b;
            if (e.ok) {
                e.antes = base.left(a);
                e.meio = base.mid(a + 1, b - a - 1);
                e.depois = base.mid(b + 1);
            }
            m = partesEmail.insert(tipo, e);
        }
        if (!m->ok)
            return AparaBrancos(modelo + QChar(13) + DetalhesEmail(evento, {}, numReq, dataHora, {}, {}, servico))
                .toUpper();
        QString t;
        t.reserve(m->antes.size() + numReq.size() + m->meio.size() + dataHora.size() + m->depois.size());
        t += m->antes;
        t += numReq.toUpper();
        t += m->meio;
        t += dataHora.toUpper();
        t += m->depois;
        return AparaBrancos(t);
    };
    for (const db::Row &r : pagos) {
        const int tipo = int(r.integerAt(cTipo));
        const QVariant descricao = cDesc >= 0 ? r.at(cDesc) : descricoes.value(tipo);
        if (descricao.isNull())
            continue;
        const qint32 num = qint32(r.integerAt(cNum));
        const QString ref = AparaBrancos(r.textAt(cRef));
        QString numReq = zeros(num, 6);
        numReq += u'.';
        numReq += QStringView(ref).mid(4, 2);
        numReq += QStringView(ref).left(4);
        numReq += u'-';
        numReq += AparaBrancos(r.textAt(cDv));
        // As stored, without a zone lookup per request; requests of one
        // moment share its text.
        if (dataHora.isNull() || r.at(cData) != ultimaData) {
            ultimaData = r.at(cData);
            const QDateTime dataReq = r.wallClockAt(cData);
            dataHora = dataReq.isValid() ? dataReq.toString("dd/MM/yyyy HH:mm:ss") : vazio;
        }
        const QString servico = AparaBrancos(descricao.toString());
        Pedido p;
        p.num = num;
        if (cLig >= 0)
            p.lig = qint32(r.integerAt(cLig));
        if (cRowid >= 0)
            p.rowid = r.integerAt(cRowid);
        p.ref = naoNulo(ref);
        p.celular = naoNulo(AparaBrancos(r.textAt(cCel)));
        p.email = naoNulo(AparaBrancos(r.textAt(cMail)));
        const auto modeloSMS = modelosSMS.constFind(tipo);
        const auto modeloEmail = modelosEmail.constFind(tipo);
        if (sms && modeloSMS != modelosSMS.constEnd() && p.celular.size() <= 14 && p.ref.size() <= 6) {
            const QString &modelo = *modeloSMS;
            const int tam = int(modelo.size());
            if (tam < limiteSMS && limiteSMS > 0) {
                const QString detalhes = DetalhesSMS(evento, {}, numReq, dataHora, {}, {}, servico);
                p.sms = conteudo(false, vazio, AparaBrancos(modelo + " " + detalhes.left(limiteSMS - tam)).toUpper());
            } else {
                auto t = smsSemDetalhes.constFind(tipo);
                if (t == smsSemDetalhes.constEnd())
                    t = smsSemDetalhes.insert(tipo, conteudo(false, vazio, AparaBrancos(modelo + " ").toUpper()));
                p.sms = *t;
            }
        }
        if (email && modeloEmail != modelosEmail.constEnd() && p.email.size() <= 50 && p.ref.size() <= 6)
            p.mail = conteudo(true, assuntoEmail, textoEmail(tipo, *modeloEmail, numReq, dataHora, servico));
        if (p.sms >= 0 || p.mail >= 0)
            pedidos << std::move(p);
    }
    if (pedidos.isEmpty())
        return;
    numeraConteudos(c, conteudos);
    tiraJaEnfileirados(c, conteudos, pedidos);
    const QString colunas = " (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, DataHoraEnvio, Celular, "
                            "Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, TipoDestinatario) ";
    const QString fila = tabContas(c, "MensagemLog");
    // SQLite: one number per notice, in the queue's order, packs the
    // request's rowid, the text's id and the channel: a flat array's atoms
    // come out of json_each as they are, where a row's columns are each taken
    // out of its text again. The rest is read from the request, trimmed as
    // above. Numbers too wide to pack go as the rows below.
    if (cRowid >= 0) {
        qint64 maxRowid = 0, maxId = 0;
        bool cabe = true;
        for (const Pedido &p : pedidos) {
            cabe = cabe && p.rowid >= 0;
            maxRowid = qMax(maxRowid, p.rowid);
            for (const int i : {p.sms, p.mail})
                if (i >= 0) {
                    cabe = cabe && conteudos[i].id >= 0;
                    maxId = qMax(maxId, conteudos[i].id);
                }
        }
        // Id and channel in the low bits (id * 2 + 1 for an SMS), the rowid
        // above them, all below 2^63.
        cabe = cabe && maxId < (qint64(1) << 60);
        int bits = 1;
        while (cabe && bits < 62 && (qint64(1) << bits) <= maxId * 2 + 1)
            ++bits;
        cabe = cabe && bits < 62 && maxRowid < (qint64(1) << (63 - bits));
        if (cabe) {
            const qint64 base = qint64(1) << bits;
            LinhasJson avisos;
            bool algum = false;
            for (const Pedido &p : pedidos) {
                if (p.sms >= 0)
                    avisos.numero(p.rowid * base + conteudos[p.sms].id * 2 + 1);
                if (p.mail >= 0)
                    avisos.numero(p.rowid * base + conteudos[p.mail].id * 2);
                algum = algum || p.sms >= 0 || p.mail >= 0;
            }
            if (!algum)
                return;
            c.write("INSERT INTO " + fila + colunas +
                        "SELECT COALESCE(r.cod_ligacao, 0), '', r.num_requerimento, "
                        "COALESCE(TRIM(r.data_ref_requerimento), ''), ?, CASE canal WHEN 1 THEN "
                        "COALESCE(TRIM(r.telefone_celular_requerente), '') ELSE '' END, CASE canal WHEN 1 THEN '' "
                        "ELSE COALESCE(TRIM(r.EmailRequerente), '') END, canal, 0, id, 0, 0 FROM (SELECT value / ? "
                        "AS linha, 2 - value % 2 AS canal, value % ? / 2 AS id FROM json_each(?)) AS avisos "
                        "CROSS JOIN " + tabReq(c, "Requerimento") + " r ON r.rowid = avisos.linha",
                    {QDateTime::currentDateTime(), base, base, avisos.fechaPlano()});
            return;
        }
    }
    // One JSON row per request, its SMS and e-mail rows drawn from it: the
    // rows are read once (materialised), not once per notice. Given the
    // requests' rowids (SQLite), a row holds the rowid and the texts' ids
    // alone, the rest read from the request.
    const bool porRowid = cRowid >= 0;
    LinhasJson linhas;
    bool algum = false;
    for (const Pedido &p : pedidos) {
        if (p.sms < 0 && p.mail < 0)
            continue;
        algum = true;
        linhas.linha();
        if (porRowid) {
            linhas.numero(p.rowid);
        } else {
            linhas.numero(p.lig);
            linhas.numero(p.num);
            linhas.texto(p.ref);
            linhas.texto(p.celular);
            linhas.texto(p.email);
        }
        for (const int i : {p.sms, p.mail})
            i >= 0 ? linhas.numero(conteudos[i].id) : linhas.nulo();
    }
    if (!algum)
        return;
    const QString canais = "(SELECT 1 AS canal UNION ALL SELECT 2) AS canais";
    // Where a cross join runs its left side outside (SQLite), the rows keep
    // their key order without a sort, each joined to its request and to the
    // two channels in turn.
    if (porRowid) {
        const QString id = "CASE canal WHEN 1 THEN c1 ELSE c2 END";
        c.write("WITH linhas AS MATERIALIZED (" + selecaoJson(c, 3) + ") INSERT INTO " + fila + colunas +
                    "SELECT COALESCE(r.cod_ligacao, 0), '', r.num_requerimento, COALESCE(TRIM(r.data_ref_requerimento), ''), "
                    "?, CASE canal WHEN 1 THEN COALESCE(TRIM(r.telefone_celular_requerente), '') ELSE '' END, "
                    "CASE canal WHEN 1 THEN '' ELSE COALESCE(TRIM(r.EmailRequerente), '') END, canal, 0, " + id +
                    ", 0, 0 FROM linhas CROSS JOIN " + tabReq(c, "Requerimento") + " r ON r.rowid = linhas.c0 CROSS JOIN " +
                    canais + " WHERE " + id + " IS NOT NULL",
                {linhas.fecha(), QDateTime::currentDateTime()});
        return;
    }
    const QString id = "CASE canal WHEN 1 THEN c5 ELSE c6 END";
    const bool emOrdem = c.dialect().crossJoinKeepsLeftOrder();
    c.write("WITH linhas AS MATERIALIZED (" + selecaoJson(c, 7) + ") INSERT INTO " + fila + colunas +
                "SELECT CAST(c0 AS INTEGER), '', CAST(c1 AS INTEGER), c2, ?, CASE canal WHEN 1 THEN c3 ELSE '' END, "
                "CASE canal WHEN 1 THEN '' ELSE c4 END, canal, 0, CAST(" + id + " AS INTEGER), 0, 0 "
                "FROM linhas" + (emOrdem ? " CROSS JOIN " : ", ") + canais + " WHERE " + id + " IS NOT NULL" +
                (emOrdem ? QString() : QString(" ORDER BY key, canal")),
            {linhas.fecha(), QDateTime::currentDateTime()});
}

} // namespace rq::baixa
