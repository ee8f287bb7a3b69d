#include "finance/writeoff/avisos_pagos.h"

#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "platform/db/lote.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace rq::baixa {

namespace {

// Content ids per look-up of queued rows, well inside both servers' limits
// on bound values. Qt's SQLite driver names every placeholder and SQLite
// looks each name up along the list of names, so preparing a statement there
// costs the square of its values: SQLite takes fewer a time (no round trip
// to save there).
int porVez(const db::Connection &c) { return c.dialect().isSQLite() ? 100 : 1000; }

QString naoNulo(const QString &s) { return s.isNull() ? QString(QLatin1String("")) : s; }

struct Aviso {
    int canal = 0;           // CanalSMS / CanalEmail
    QString assunto, conteudo, celular, email, ref;
    qint32 num = 0, lig = 0;
    qint64 id = 0;           // MensagemConteudoId
    bool novo = false;       // its content row was made now: nothing queued with it yet
};

QString marcas(int n, const QString &uma)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << uma;
    return m.join(", ");
}

// A set of rows goes as one bound JSON text (db::jsonRows), read back as
// rows key, c0, c1, ... in their order: Qt's SQLite driver places each bound
// value by a scan of all of them, and its PostgreSQL driver writes every
// value into the statement's text, so the values of many rows cost more than
// the statements they save. On PostgreSQL every value comes back as text:
// numbers are cast where a column takes them.
QString linhasJson(const db::Connection &c, int colunas)
{
    if (c.dialect().isSQLite())
        return "(SELECT key, " + db::jsonColumns(colunas) + " FROM json_each(?)) AS linhas";
    QStringList campos;
    for (int i = 0; i < colunas; ++i)
        campos << QString("e ->> %1 AS c%1").arg(i);
    return "(SELECT k AS key, " + campos.join(", ") +
           " FROM json_array_elements(CAST(? AS json)) WITH ORDINALITY AS j(e, k)) AS linhas";
}

// The content row of each text: an existing one (the lowest, by subject for
// e-mail), else a new one.
void numeraConteudos(db::Connection &c, QVector<Aviso> &avisos)
{
    const QString tabela = tabContas(c, "MENSAGEMCONTEUDO");
    QHash<QString, qint64> sms, email; // text (and subject) -> id
    auto chave = [](const QString &assunto, const QString &texto) { return assunto + QChar(0) + texto; };
    // The lowest row of a text (and subject) stands for it.
    auto guarda = [&](const db::Row &r) {
        const qint64 id = r.integer("MensagemConteudoId");
        const QString texto = r.text("ConteudoMsg");
        const QString k = chave(naoNulo(r.text("Assunto")), texto);
        if (!sms.contains(texto) || sms.value(texto) > id)
            sms.insert(texto, id);
        if (!email.contains(k) || email.value(k) > id)
            email.insert(k, id);
    };
    QStringList textos;
    for (const Aviso &a : avisos)
        textos << a.conteudo;
    textos.removeDuplicates();
    if (!textos.isEmpty()) {
        QVector<db::Binds> linhas;
        linhas.reserve(textos.size());
        for (const QString &t : textos)
            linhas << db::Binds{t};
        // By the indexed part, so the look-up does not read every text; a
        // text that only begins like one of these is kept under its own
        // text, where none of these finds it.
        for (const db::Row &r : c.query("SELECT MensagemConteudoId, Assunto, ConteudoMsg FROM " + tabela + " WHERE " +
                                            ChaveConteudoMsg("ConteudoMsg") + " IN (SELECT " + ChaveConteudoMsg("c0") +
                                            " FROM " + linhasJson(c, 1) + ")",
                                        {db::jsonRows(linhas)}))
            guarda(r);
    }
    QVector<Aviso *> novos;
    QSet<QString> pedidos;
    for (Aviso &a : avisos) {
        const QString k = chave(a.assunto, a.conteudo);
        a.id = a.canal == CanalSMS ? sms.value(a.conteudo) : email.value(k);
        if (!a.id && !pedidos.contains(k)) {
            pedidos.insert(k);
            novos << &a;
        }
    }
    if (!novos.isEmpty()) {
        QVector<db::Binds> linhas;
        linhas.reserve(novos.size());
        for (const Aviso *a : novos)
            linhas << db::Binds{a->assunto, a->conteudo};
        for (const db::Row &r : c.query("INSERT INTO " + tabela + " (Assunto, ConteudoMsg) SELECT c0, c1 FROM " +
                                            linhasJson(c, 2) +
                                            " ORDER BY key RETURNING MensagemConteudoId, Assunto, ConteudoMsg",
                                        {db::jsonRows(linhas)}))
            guarda(r);
    }
    for (Aviso &a : avisos)
        if (!a.id) {
            a.id = a.canal == CanalSMS ? sms.value(a.conteudo) : email.value(chave(a.assunto, a.conteudo));
            a.novo = true;
        }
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
void tiraJaEnfileirados(db::Connection &c, QVector<Aviso> &avisos)
{
    QList<qint64> ids;
    for (const Aviso &a : avisos)
        if (!a.novo)
            ids << a.id;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QSet<ChaveFila> existentes;
    existentes.reserve(avisos.size());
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
    QVector<Aviso> fica;
    fica.reserve(avisos.size());
    for (Aviso &a : avisos) {
        const ChaveFila k{a.id, a.num, a.ref, a.canal == CanalSMS ? 1 : 2, a.celular, a.email};
        if (!existentes.contains(k)) {
            existentes.insert(k);
            fica << std::move(a);
        }
    }
    avisos = std::move(fica);
}

} // namespace

void EnfileiraAvisosPagos(db::Connection &c, const db::Rows &pagos, bool sms, bool email)
{
    if ((!sms && !email) || pagos.isEmpty())
        return;
    const int evento = EventoRequerimentoPago;
    QHash<qint64, QString> modelosSMS, modelosEmail; // request type -> template, trimmed
    for (const db::Row &r : c.query("SELECT Cod_requerimento, Tipo, Mensagem FROM " +
                                    tabReq(c, "TIPO_REQUERIMENTOSMSEMAIL") + " WHERE Aplicacao = ?",
                                    {evento})) {
        const qint64 canal = r.integer("Tipo");
        QHash<qint64, QString> *m = canal == CanalSMS ? &modelosSMS : canal == CanalEmail ? &modelosEmail : nullptr;
        if (m && !m->contains(r.integer("Cod_requerimento")))
            m->insert(r.integer("Cod_requerimento"), AparaBrancos(r.text("Mensagem")));
    }
    int limiteSMS = 0;
    if (sms) {
        bool numero = false;
        limiteSMS = AparaBrancos(LeControle(kTelaSMSEmail, 7)).toInt(&numero);
        if (!numero)
            limiteSMS = 0;
    }
    QVector<Aviso> avisos;
    avisos.reserve(2 * pagos.size());
    const db::Row &p0 = pagos.front();
    const int cNum = p0.index("num_requerimento"), cRef = p0.index("data_ref_requerimento"),
              cDv = p0.index("dv_requerimento"), cData = p0.index("data_requerimento"), cLig = p0.index("cod_ligacao"),
              cTipo = p0.index("tipo_requerimento"), cDesc = p0.index("descricao"),
              cCel = p0.index("telefone_celular_requerente"), cMail = p0.index("EmailRequerente");
    QVariant ultimaData;
    QString dataHora;
    const QString assuntoEmail = AssuntoEmail(evento);
    // Without details an SMS is its template alone: one text per request type.
    QHash<int, QString> smsSemDetalhes;
    for (const db::Row &r : pagos) {
        if (r.at(cDesc).isNull())
            continue;
        const qint32 num = qint32(r.integerAt(cNum));
        const int tipo = int(r.integerAt(cTipo));
        const QString ref = AparaBrancos(r.textAt(cRef));
        const QString numReq = QString("%1").arg(num, 6, 10, QChar('0')) + "." + ref.mid(4, 2) + ref.left(4) + "-" +
                               AparaBrancos(r.textAt(cDv));
        // As stored, without a zone lookup per request; requests of one
        // moment share its text.
        if (dataHora.isNull() || r.at(cData) != ultimaData) {
            ultimaData = r.at(cData);
            const QDateTime dataReq = r.wallClockAt(cData);
            dataHora = dataReq.isValid() ? dataReq.toString("dd/MM/yyyy HH:mm:ss") : QString(QLatin1String(""));
        }
        const QString servico = AparaBrancos(r.textAt(cDesc));
        Aviso a;
        a.num = num;
        a.lig = qint32(r.integerAt(cLig));
        a.ref = naoNulo(ref);
        const auto modeloSMS = modelosSMS.constFind(tipo);
        const auto modeloEmail = modelosEmail.constFind(tipo);
        if (sms && modeloSMS != modelosSMS.constEnd()) {
            const QString &modelo = *modeloSMS;
            const int tam = int(modelo.size());
            Aviso s = a;
            s.canal = CanalSMS;
            s.assunto = QLatin1String("");
            if (tam < limiteSMS && limiteSMS > 0) {
                const QString detalhes = DetalhesSMS(evento, {}, numReq, dataHora, {}, {}, servico);
                s.conteudo = AparaBrancos(modelo + " " + detalhes.left(limiteSMS - tam)).toUpper();
            } else {
                auto t = smsSemDetalhes.constFind(tipo);
                if (t == smsSemDetalhes.constEnd())
                    t = smsSemDetalhes.insert(tipo, AparaBrancos(modelo + " ").toUpper());
                s.conteudo = *t;
            }
            s.celular = naoNulo(AparaBrancos(r.textAt(cCel)));
            s.email = QLatin1String("");
            if (s.celular.size() <= 14 && s.ref.size() <= 6)
                avisos << std::move(s);
        }
        if (email && modeloEmail != modelosEmail.constEnd()) {
            Aviso m = a;
            m.canal = CanalEmail;
            m.assunto = assuntoEmail;
            m.conteudo = AparaBrancos(*modeloEmail + QChar(13) +
                                      DetalhesEmail(evento, {}, numReq, dataHora, {}, {}, servico))
                             .toUpper();
            m.celular = QLatin1String("");
            m.email = naoNulo(AparaBrancos(r.textAt(cMail)));
            if (m.email.size() <= 50 && m.ref.size() <= 6)
                avisos << std::move(m);
        }
    }
    if (avisos.isEmpty())
        return;
    numeraConteudos(c, avisos);
    tiraJaEnfileirados(c, avisos);
    const QDateTime agora = QDateTime::currentDateTime();
    const QString colunas = " (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, DataHoraEnvio, "
                            "Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, TipoDestinatario) ";
    QVector<db::Binds> linhas;
    linhas.reserve(avisos.size());
    for (const Aviso &a : avisos)
        linhas << db::Binds{a.lig, a.num, a.ref, a.celular, a.email, a.canal == CanalSMS ? 1 : 2, a.id};
    c.exec("INSERT INTO " + tabContas(c, "MensagemLog") + colunas +
               "SELECT CAST(c0 AS INTEGER), '', CAST(c1 AS INTEGER), c2, ?, c3, c4, CAST(c5 AS INTEGER), 0, "
               "CAST(c6 AS INTEGER), 0, 0 FROM " + linhasJson(c, 7) + " ORDER BY key",
           {agora, db::jsonRows(linhas)});
}

} // namespace rq::baixa
