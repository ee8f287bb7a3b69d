#include "finance/writeoff/atualizacao.h"
#include "finance/writeoff/avisos_pagos.h"

#include "common/estados.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace rq::baixa {

namespace {

QVariant diaSql(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// The batches the update locked and checked at its start. Every statement
// of the update is restricted to them: on PostgreSQL each statement of the
// transaction sees what was committed before it, so a batch another
// workstation opens on the date meanwhile would otherwise be taken unchecked
// by some statements and missed by others. On SQLite, whose write
// transaction keeps every other workstation out until it ends, the date
// alone names the same guides when each of them is in a covered batch.
struct Lotes {
    QString cond;   // over the columns of `prefixo`
    db::Binds binds;
};

bool soPelaData(const db::Connection &c, const GradeCapas &capas)
{
    return c.locksWholeDatabase() && !capas.guiaSemCapa;
}

Lotes lotesTravados(const db::Connection &c, const QDate &d, const GradeCapas &capas, const QString &prefixo)
{
    Lotes l;
    l.binds << diaSql(d);
    l.cond = QString("%1dt_pagto = ?").arg(prefixo);
    if (soPelaData(c, capas))
        return l;
    QStringList um;
    for (const LinhaCapa &k : capas.linhas) {
        um << QString("(%1cod_banco = ? AND %1cod_agencia = ? AND %1lote = ?)").arg(prefixo);
        l.binds << k.banco << k.agencia << k.lote;
    }
    l.cond += " AND (" + um.join(" OR ") + ")";
    return l;
}

// The written-off guides of those batches, to join on by a request's key.
QString guiasDosLotes(const db::Connection &c, const Lotes &g, const QString &alias, const QString &campos)
{
    return "SELECT 1 FROM " + tabReq(c, "espelho_conta") + " g WHERE g.situacao = 'D' AND " + g.cond + " AND " +
           campos.arg(alias);
}

struct Totais {
    qint64 qtde = 0;
    db::Dinheiro valor;
};

QString chaveLote(qint64 banco, qint64 agencia, qint64 lote) { return QString("%1/%2/%3").arg(banco).arg(agencia).arg(lote); }

// Per batch of the date's guides; guides that name no batch (a part of it
// NULL) under an empty key, which no cover has.
QHash<QString, Totais> totaisPorLote(db::Connection &c, const QDate &d)
{
    QHash<QString, Totais> out;
    for (const db::Row &r : c.query("SELECT cod_banco, cod_agencia, lote, COUNT(num_requerimento) AS qtde, "
                                    "ROUND(SUM(valor), 4) AS valor FROM " + tabReq(c, "espelho_conta") +
                                        " WHERE dt_pagto = ? GROUP BY cod_banco, cod_agencia, lote",
                                    {diaSql(d)})) {
        const bool semLote = r.at(0).isNull() || r.at(1).isNull() || r.at(2).isNull();
        out.insert(semLote ? QString() : chaveLote(r.integerAt(0), r.integerAt(1), r.integerAt(2)),
                   {r.integer("qtde"), db::Dinheiro::deVariant(r.value("valor"))});
    }
    return out;
}

GradeCapas leCapas(db::Connection &c, const QDate &d, bool trava)
{
    GradeCapas g;
    const db::Rows capas = c.query("SELECT cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote, Situacao FROM " +
                                       tabReq(c, "capa_lote") + " WHERE dt_pagto = ? ORDER BY cod_banco, cod_agencia, lote" +
                                       (trava ? c.dialect().forUpdate() : QString()),
                                   {diaSql(d)});
    if (capas.isEmpty())
        return g;
    const QHash<QString, Totais> totais = totaisPorLote(c, d);
    QSet<QString> cobertos;
    for (const db::Row &r : capas) {
        LinhaCapa l;
        l.banco = int(r.integer("cod_banco"));
        l.agencia = int(r.integer("cod_agencia"));
        l.lote = int(r.integer("lote"));
        l.qtde = int(r.integer("Qtde_guia"));
        l.valor = db::Dinheiro::deVariant(r.value("Valor_lote"));
        l.situacao = int(r.integer("Situacao"));
        const QString chave = chaveLote(l.banco, l.agencia, l.lote);
        cobertos.insert(chave);
        const Totais t = totais.value(chave);
        l.qtdeGuias = t.qtde;
        l.valorGuias = t.valor;
        if (l.situacao != 0) {
            l.estado = "Atualizado";
        } else {
            const bool confere = t.qtde == l.qtde && t.valor == l.valor;
            l.estado = confere ? "Desatualizado" : "Dif. na Baixa";
            g.divergente = g.divergente || !confere;
        }
        g.totQtde += l.qtde;
        g.totValor += l.valor;
        g.linhas << l;
    }
    for (auto t = totais.cbegin(); t != totais.cend() && !g.guiaSemCapa; ++t)
        g.guiaSemCapa = !cobertos.contains(t.key());
    return g;
}

} // namespace

bool operator==(const LinhaCapa &a, const LinhaCapa &b)
{
    return a.banco == b.banco && a.agencia == b.agencia && a.lote == b.lote && a.qtde == b.qtde &&
           a.valor == b.valor && a.situacao == b.situacao && a.qtdeGuias == b.qtdeGuias && a.valorGuias == b.valorGuias;
}

QString ChaveRequerimento(qint32 num, const QString &ref)
{
    QString k = zeros(num, 6);
    k += QStringView(ref).trimmed();
    return k;
}

QVector<QDate> DatasAbertas(db::Connection &c)
{
    QVector<QDate> out;
    for (const db::Row &r : c.query("SELECT DISTINCT dt_pagto FROM " + tabReq(c, "capa_lote") +
                                    " WHERE situacao = 0 ORDER BY dt_pagto"))
        out << ParaDataHora(r.value("dt_pagto")).date();
    return out;
}

GradeCapas Preenche_Grade(db::Connection &c, const QDate &data) { return leCapas(c, data, false); }

namespace {

// Guides entered between the requests' lock and the covers' lock, whose
// requests were not held, send the update back to its start; beyond this
// the clerk retries.
constexpr int kTentativas = 3;

// Of a paid row: number and reference are its two first columns.
QString chaveDe(const db::Row &r) { return ChaveRequerimento(qint32(r.integerAt(0)), r.textAt(1)); }

// A request as the held set and the paid rows compare it: number, then
// reference (the two first columns read).
using ChaveLida = std::pair<qint64, QString>;
ChaveLida chaveLida(const db::Row &r) { return {r.integerAt(0), r.textAt(1).trimmed()}; }

// Whether `a` comes before `b` in SQLite's BINARY order, that of their code
// points: UTF-16 units from U+E000 up sort below a surrogate pair there.
bool antesBinario(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y;
    }
    return a.size() < b.size();
}

// The paid requests by reference, then number (the two first columns), as
// ORDER BY data_ref_requerimento, num_requerimento gives them on SQLite.
void ordenaPorReferencia(db::Rows &pagos)
{
    struct Chave {
        QString ref;
        qint64 num;
        qsizetype linha;
    };
    std::vector<Chave> chaves;
    chaves.reserve(size_t(pagos.size()));
    for (qsizetype i = 0; i < pagos.size(); ++i)
        chaves.push_back({pagos[i].textAt(1), pagos[i].integerAt(0), i});
    std::sort(chaves.begin(), chaves.end(), [](const Chave &a, const Chave &b) {
        if (a.ref != b.ref)
            return antesBinario(a.ref, b.ref);
        return a.num != b.num ? a.num < b.num : a.linha < b.linha;
    });
    db::Rows ordenados;
    ordenados.reserve(pagos.size());
    for (const Chave &k : chaves)
        ordenados.push_back(std::move(pagos[k.linha]));
    pagos = std::move(ordenados);
}

// From this many of a date's guides on, hashing them against their
// requests and lines costs less than looking each one up.
constexpr qint64 kGuiasPorConjuntos = 200;

// One run of the update; nullopt when a request it would pay was not among
// those it held first.
std::optional<Atualizacao> atualizaUmaVez(db::Connection &c, const QDate &d, const GradeCapas &mostrada, bool sms,
                                          bool email)
{
    Atualizacao a;
    const bool todaTravada = c.locksWholeDatabase();
    const QString chave = "%1.num_requerimento = g.num_requerimento AND %1.data_ref_requerimento = g.data_ref_requerimento";
    const QString guiasDoDia = "SELECT 1 FROM " + tabReq(c, "espelho_conta") +
                               " g WHERE g.situacao = 'D' AND g.dt_pagto = ? AND ";
    const QString requerimento = tabReq(c, "Requerimento");
    db::Transaction t(c);
    // A date's guides number a handful on most days and thousands on a few:
    // a plan made for the handful looks each of the big date's guides'
    // request, lines and type up one by one.
    db::planForOwnValues(c);
    // The lines are read from the earliest month of the date's guides'
    // requests on (their index leads with the month; a line has its guide's
    // month): the server would otherwise hash the date's guides against the
    // lines of every year. Counted too: for the earliest month alone the
    // server walks the guides' month index from the earliest of every year's.
    // SQLite locks nothing here, so reads no month. Read before the
    // requests are held: how many they are decides how every statement
    // after it joins them.
    const db::Rows doDia = todaTravada ? db::Rows()
                                       : c.query("SELECT COUNT(*), MIN(data_ref_requerimento) FROM " +
                                                     tabReq(c, "espelho_conta") + " WHERE situacao = 'D' AND dt_pagto = ?",
                                                 {diaSql(d)});
    const QVariant mesLinhas = doDia.isEmpty() ? QVariant() : doDia.front().at(1);
    const bool porConjuntos = !doDia.isEmpty() && doDia.front().integerAt(0) >= kGuiasPorConjuntos;
    if (porConjuntos)
        db::planJoinsBySets(c, true);
    // Every request writer holds its request before its lines, slips and
    // covers: the requests to be paid first, by reference then number as
    // every writer of several requests takes them, then their lines, then
    // the covers. A clerk's hold on one of them (its lease on SQLite) is
    // honoured. PostgreSQL: their keys, what the paid requests are checked
    // against. SQLite: its write transaction keeps every other writer and
    // every new lease out until it ends, so the leases alone are looked at
    // and the paid requests read later are these.
    const QString aPagar = "situacao IN (0, 1) AND EXISTS (" + guiasDoDia + chave.arg(requerimento) + ")";
    const QString ordem = " ORDER BY data_ref_requerimento, num_requerimento";
    QSet<ChaveLida> seguros;
    if (todaTravada)
        db::Reserva::seguraParaGravar(c, "Requerimento", aPagar, ordem, {diaSql(d)}, ConexaoRequerimento().ownDb(),
                                      "num_requerimento, data_ref_requerimento");
    else
        for (const db::Row &r : db::Reserva::releParaGravar(c, "Requerimento", aPagar + ordem, {diaSql(d)},
                                                            ConexaoRequerimento().ownDb(), nullptr,
                                                            "num_requerimento, data_ref_requerimento"))
            seguros.insert(chaveLida(r));
    const QString desdeMes = " AND f.data_ref_requerimento >= ?";
    db::lockRows(c,
                 "SELECT 1 FROM " + tabReq(c, "faturamento") + " f WHERE f.situacao IN ('1', 'I', '2')" + desdeMes +
                     " AND EXISTS (" + guiasDoDia + chave.arg("f") + " AND f.tipo = g.tipo AND f.indice = g.indice)",
                 {mesLinhas, diaSql(d)});
    // No guide joins or leaves these batches until this commits.
    const GradeCapas capas = leCapas(c, d, true);
    // The clerk pays what the grid showed, or nothing.
    if (capas.linhas != mostrada.linhas) {
        const auto aberta = [](const LinhaCapa &l) { return l.situacao == 0; };
        const bool fora = std::any_of(mostrada.linhas.cbegin(), mostrada.linhas.cend(), aberta) &&
                          std::none_of(capas.linhas.cbegin(), capas.linhas.cend(), aberta);
        a.fim = fora ? Atualizacao::AtualizadaFora : Atualizacao::Alterada;
        return a;
    }
    if (capas.divergente) {
        a.fim = Atualizacao::Divergente;
        return a;
    }
    if (capas.linhas.isEmpty()) {
        a.fim = Atualizacao::NenhumRegistro;
        return a;
    }
    const Lotes g = lotesTravados(c, d, capas, "g.");
    const Lotes lotes = lotesTravados(c, d, capas, QString());
    // The first counts rather than stops at one: the server, taking the
    // locked batches for a few of the date's guides, would look for one
    // along the whole table, years of paid guides before the date's. Its
    // earliest month bounds the reads of the guides' requests and lines.
    const db::Rows contagem = c.query("SELECT COUNT(*), MIN(g.data_ref_requerimento) FROM " +
                                          tabReq(c, "espelho_conta") + " g WHERE g.situacao = 'D' AND " + g.cond,
                                      g.binds);
    if (contagem.isEmpty() || contagem.front().integerAt(0) == 0) {
        a.fim = Atualizacao::NenhumRegistro;
        return a;
    }
    db::Binds desde = g.binds;
    desde << contagem.front().at(1);
    const QString rowid = c.dialect().rowId();
    // Both reads in one round trip (PostgreSQL); the paid requests are read
    // for nothing only when a guide's request is missing. The missing ones
    // are counted, not the first sought: statistics taken before the date's
    // guides were written off promise a few of them, and the server would
    // look for the first along the whole table of guides. An engine with a
    // row id (SQLite) sorts the rows dearer than it finds them: they are
    // sorted here. Every column read costs there as much as a row's
    // look-up: the notices take the type's description from the type, the
    // connection from the request's row (rq_rowid).
    std::vector<db::Rows> achados = c.reads(
        {{"SELECT COUNT(*) FROM " + tabReq(c, "espelho_conta") + " g WHERE g.situacao = 'D' AND " + g.cond +
              " AND NOT EXISTS (SELECT 1 FROM " + requerimento + " r WHERE r.data_ref_requerimento >= ? AND " +
              chave.arg("r") + ")",
          desde},
         {"SELECT r.num_requerimento, r.data_ref_requerimento, r.dv_requerimento, r.data_requerimento, "
          "r.tipo_requerimento, r.telefone_celular_requerente, r.EmailRequerente" +
              (!rowid.isEmpty()
                   ? QString(", r." + rowid + " AS rq_rowid FROM " + requerimento + " r")
                   : QString(", r.cod_ligacao, t.descricao FROM " + requerimento + " r LEFT JOIN " +
                             tabReq(c, "Tipo_Requerimento") + " t ON t.cod_requerimento = r.tipo_requerimento")) +
              " WHERE r.situacao IN (0, 1) AND EXISTS (" + guiasDosLotes(c, g, "r", chave) + ")" +
              (!rowid.isEmpty() ? QString() : QString(" ORDER BY r.data_ref_requerimento, r.num_requerimento")),
          g.binds}});
    if (achados[0].front().integerAt(0) > 0) {
        a.fim = Atualizacao::RequerimentoAusente;
        return a;
    }
    db::Rows pagos = std::move(achados[1]);
    if (!rowid.isEmpty())
        ordenaPorReferencia(pagos);
    if (!todaTravada)
        for (const db::Row &r : pagos)
            if (!seguros.contains(chaveLida(r)))
                return std::nullopt;
    // Nobody reads their counts: on PostgreSQL they go without waiting.
    c.write("UPDATE " + tabReq(c, "capa_lote") + " SET situacao = 1 WHERE " + lotes.cond, lotes.binds);
    // From the guides to their lines, from the guides' earliest month on:
    // the engine would otherwise walk the lines of every year, each one
    // looked up among the guides.
    c.write("UPDATE " + tabReq(c, "faturamento") +
                " AS f SET situacao = CASE f.situacao WHEN '1' THEN 'B' WHEN 'I' THEN 'X' ELSE 'b' END FROM " +
                tabReq(c, "espelho_conta") + " g WHERE f.situacao IN ('1', 'I', '2') AND g.situacao = 'D' AND " +
                g.cond + desdeMes + " AND " + chave.arg("f") + " AND f.tipo = g.tipo AND f.indice = g.indice",
            desde);
    estados::pagaRequerimentos(c, requerimento, "EXISTS (" + guiasDosLotes(c, g, requerimento, chave) + ")", g.binds);
    c.write("UPDATE " + tabReq(c, "espelho_conta") + " SET situacao = 'B' WHERE situacao = 'D' AND " + lotes.cond,
            lotes.binds);
    // Each notice's text is looked up among those of every earlier notice.
    if (porConjuntos)
        db::planJoinsBySets(c, false);
    EnfileiraAvisosPagos(c, pagos, sms, email);
    for (const db::Row &r : pagos)
        a.pagos << chaveDe(r);
    const Estado &e = estado();
    Grava_AuditoriaEm(c, "0", "302", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      d.toString("dd/MM/yyyy"), "0", "N", e.DadosOperador.left(10), e.NomeExecutavel,
                      "FrmContaBaixaAtualizar");
    t.commit();
    return a;
}

} // namespace

Atualizacao AtualizaData(db::Connection &c, const QDate &d, const GradeCapas &mostrada, bool sms, bool email)
{
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa)
        if (const std::optional<Atualizacao> a = atualizaUmaVez(c, d, mostrada, sms, email))
            return *a;
    throw db::Error::lock();
}

Transferencia FiltraTransferencia(db::Connection &c, const QStringList &pagos)
{
    Transferencia out;
    for (const QString &k : pagos) {
        const db::Rows r = c.query("SELECT situacao, cod_ligacao, tipo_requerimento FROM " + tabReq(c, "Requerimento") +
                                       " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                   {k.left(6).toInt(), k.mid(6)});
        if (r.isEmpty()) {
            out.avisos << u("Atenção...! Requerimento não encontrado...!");
            continue;
        }
        const int tipoReq = int(r.front().integer("tipo_requerimento"));
        const db::Rows t = c.query("SELECT tipo, emite_os, Informa_Contas_e_Consumo FROM " +
                                       tabReq(c, "Tipo_requerimento") + " WHERE cod_requerimento = ?",
                                   {tipoReq});
        if (t.isEmpty()) {
            out.avisos << QString("Tipo de requerimento (%1) ").arg(tipoReq, 3, 10, QChar('0')) +
                              u("não encontrado. Verifique...!");
            continue;
        }
        if (t.front().text("Informa_Contas_e_Consumo").trimmed() != "A")
            continue;
        if (t.front().text("emite_os").trimmed() != "N" && r.front().integer("situacao") < 4)
            continue;
        if (t.front().integer("tipo") == 1 || r.front().integer("cod_ligacao") > 0)
            out.chaves << k;
    }
    return out;
}

} // namespace rq::baixa
