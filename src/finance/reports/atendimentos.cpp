/*
 * Builds the monthly attendance report and stores it as rows of a work table. Prepara turns the
 * filters into SQL fragments, counts requests and audit operations by group and day, marks the
 * non-working days, then works out average times from each day's first and last attendance. Text
 * and bound values travel together between the helpers, because the queries take their values by
 * position. Grava writes the finished Relatorio and tests neither vazio nor excedente, so a caller
 * has to look at both between the two calls.
 */
#include "finance/reports/atendimentos.h"

#include "finance/reports/avaliacao.h"

#include <QHash>
#include <cmath>

namespace rq::atendimentos {

namespace {
QString tab(const db::Connection &c, const QString &t) { return c.tableName(c.ownDb(), t); }

// Doubles as the mark of a day with no time yet, which alarga replaces. Averages use "0" as their
// own mark instead, so an average of "00:00:00" still counts as measured.
const QString kZero = "00:00:00";
// Tied to the widths contagens pads to in Grava. rightJustified pads but does not cut, so a day of
// 10000 would take five characters and shift the days after it.
constexpr qint64 kMaiorDia = 9999, kMaiorTotal = 99999;

// marcas(3) gives "?, ?, ?". Zero gives an empty text, which would make "IN ()", so callers whose
// list may be empty test it first.
QString marcas(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

// The day of month and the time of day "HH:mm:ss" of a date column, alike
// on both backends.
QString diaDe(const db::Connection &c, const QString &coluna)
{
    // SUBSTR counts from 1: in "2024-03-15 08:30:00" the two characters from 9 are "15", and the
    // eight that horaDe takes from 12 are "08:30:00".
    return c.dialect().castInt("SUBSTR(" + c.dialect().dateText(coluna) + ", 9, 2)");
}
QString horaDe(const db::Connection &c, const QString &coluna)
{
    return "SUBSTR(" + c.dialect().dateText(coluna) + ", 12, 8)";
}

// Rows with a null operator drop out as well, since NOT IN yields null for them.
QString operadoresFora(const QString &coluna)
{
    return coluna + " NOT IN ('-', '', 'administra', 'requerimen')";
}

// A fragment of SQL and its values.
struct Sql {
    // A fragment that is not empty starts with " AND ", so it must follow a condition already in
    // the WHERE. Its values have to join the query's list in the order in which the texts are
    // joined.
    QString sql;
    db::Binds b;
};

// The month as a half-open range on a date column.
Sql mesDe(const Filtros &f, const QString &coluna)
{
    // addMonths carries the year: 12/2023 runs from 2023-12-01 up to, but not including,
    // 2024-01-01, so the last day keeps all its hours.
    const QDate ini(f.mes.year(), f.mes.month(), 1);
    return {" AND " + coluna + " >= ? AND " + coluna + " < ?",
            {ini.startOfDay(), ini.addMonths(1).startOfDay()}};
}

// The filters of the request passes (the Part's F).
Sql filtrosPedido(const db::Connection &req, const Filtros &f)
{
    // The conditions use the aliases requerimento and tipo_requerimento, so a query that takes
    // them must declare both, as passo1 and figuras do.
    Sql s;
    if (!f.tipos.isEmpty()) {
        s.sql += " AND requerimento.tipo_requerimento IN (" + marcas(int(f.tipos.size())) + ")";
        for (int t : f.tipos)
            s.b << t;
    }
    // Tests whether a value is present, not whether it is zero: origin 0 is a real choice and must
    // still filter.
    const auto igual = [&](const std::optional<int> &v, const char *coluna) {
        if (!v)
            return;
        s.sql += QString(" AND tipo_requerimento.") + coluna + " = ?";
        s.b << *v;
    };
    igual(f.grupoReq, "gruporeq");
    igual(f.grupoOS, "origem_os");
    igual(f.subgrupoOS, "origem_os_sub");
    igual(f.origem, "tipo");
    s.sql += avaliacao::CondicaoEndereco(req, f.contasOficial, f.logradouro, f.bairro, f.municipio, s.b);
    return s;
}

// The attendants' condition (the Part's W) on a column.
Sql atendentes(const QStringList &ids, const QString &coluna)
{
    // An empty list adds no condition, which leaves all attendants in.
    Sql s;
    if (ids.isEmpty())
        return s;
    s.sql = " AND " + coluna + " IN (" + marcas(int(ids.size())) + ")";
    for (const QString &i : ids)
        s.b << i.trimmed();
    return s;
}

Sql operacoes(const Filtros &f, bool com160)
{
    // Operation 160 is left out where a separate pass counts it by connection, and kept in where
    // figuras needs its times. With 28 as an extra and com160 set, the list is 1, 2, 160, 28.
    Sql s;
    QVector<int> ops{1, 2};
    if (com160)
        ops << 160;
    ops += f.operacoesExtras;
    s.sql = " AND operacao IN (" + marcas(int(ops.size())) + ")";
    for (int o : ops)
        s.b << o;
    return s;
}

// Business hours of the passes: the start hour in, the end hour out.
Sql horario(const db::Connection &c, const Filtros &f, const QString &coluna)
{
    // The hours are compared as text, which follows the order of time because both sides are
    // zero-padded.
    return {" AND " + horaDe(c, coluna) + " >= ? AND " + horaDe(c, coluna) + " < ?",
            {f.inicio.toString("HH:mm:ss"), f.fim.toString("HH:mm:ss")}};
}

// The count of one group on one day. Rows of a group must arrive together, because Prepara opens a
// new group when the name changes.
struct Linha {
    QString grupo;
    int dia = 0;
    qint64 n = 0;
};

// The query must name its columns grupo, dia and n.
QVector<Linha> le(db::Connection &c, const QString &sql, const db::Binds &b)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query(sql, b))
        out.push_back({r.text("grupo"), int(r.integer("dia")), r.integer("n")});
    return out;
}

// Counts requests by group and day. The team modes date them by the end of the OS rather than by
// the request, and count joined rows: an OS carried out by two members counts once under each.
QVector<Linha> passo1(db::Connection &req, const Filtros &f, const Sql &filtros, const Sql &w)
{
    const bool porOrdem = f.modo == Modo::MembroEquipe || f.modo == Modo::Equipe;
    const QString data = porOrdem ? "os.Data_OS_termino" : "requerimento.data_requerimento";
    QString grupo, de = tab(req, "Tipo_requerimento") + " tipo_requerimento, " + tab(req, "Requerimento") +
                        " requerimento";
    QString onde = "tipo_requerimento.cod_requerimento = requerimento.tipo_requerimento";
    bool texto = true;
    Sql extra;
    if (f.agrupaOrigem) {
        grupo = "tipo_requerimento.tipo";
        texto = false;
    } else if (f.modo == Modo::Servico) {
        grupo = "tipo_requerimento.descricao";
    } else if (f.modo == Modo::Atendente) {
        grupo = "requerimento.id_operador";
        onde += " AND " + operadoresFora("requerimento.id_operador");
        extra = horario(req, f, data);
    } else {
        // The trailing comma is completed by the table that the branch below appends.
        de += ", " + tab(req, "OS") + " os, " + tab(req, "OS_EQUIPE") + " os_equipe, ";
        onde += " AND requerimento.num_requerimento = os.num_requerimento"
                " AND requerimento.data_ref_requerimento = os.data_ref_requerimento"
                " AND os.num_os = os_equipe.num_os AND os.ano_os = os_equipe.ano_os";
        if (f.modo == Modo::MembroEquipe) {
            de += tab(req, "EQUIPE_MEMBRO") + " equipe_membro";
            onde += " AND os_equipe.cod_membro_exec = equipe_membro.cod_membro";
            grupo = "equipe_membro.nome";
        } else {
            de += tab(req, "EQUIPE") + " equipe";
            onde += " AND os_equipe.cod_equipe = equipe.cod_equipe AND os_equipe.cod_membro = equipe.cod_membro"
                    " AND os_equipe.cod_membro_exec = equipe.cod_membro_exec";
            grupo = "equipe.descricao";
        }
    }
    const Sql mes = mesDe(f, data);
    const QString dia = diaDe(req, data);
    const QString ordem = texto ? req.dialect().binaryOrder(grupo) : grupo;
    // The values follow the placeholders of the WHERE text: month, hours, filters, attendants.
    // Moving a fragment there means moving its values here.
    db::Binds b = mes.b;
    b << extra.b << filtros.b << w.b;
    // NULLS FIRST is written out because databases differ in where they put nulls by default.
    return le(req,
              "SELECT " + req.dialect().castText(grupo) + " AS grupo, " + dia +
                  " AS dia, COUNT(requerimento.num_requerimento) AS n FROM " + de + " WHERE " + onde + mes.sql +
                  extra.sql + " AND requerimento.situacao <> 7" + filtros.sql + w.sql + " GROUP BY " + grupo + ", " +
                  dia + " ORDER BY " + ordem + " NULLS FIRST, " + dia + " NULLS FIRST",
              b);
}

// Audit operations other than 160 (`negociacao` false), or 160 once per
// connection and day.
QVector<Linha> passoAuditoria(db::Connection &aud, const Filtros &f, bool negociacao, const Sql &w)
{
    // The business hours and the grouping by operator apply only in attendant mode; otherwise the
    // whole day counts and each operation code is a group.
    const bool porAtendente = f.modo == Modo::Atendente;
    const QString grupo = porAtendente ? "id_operador" : "operacao";
    const Sql mes = mesDe(f, "data_operacao");
    Sql ops;
    // The distinct count is taken within the group, so in attendant mode two attendants who handle
    // the same connection on one day give 1 each, 2 in the day's total.
    if (negociacao)
        ops = {" AND operacao = ?", {160}};
    else
        ops = operacoes(f, false);
    const Sql hora = porAtendente ? horario(aud, f, "data_operacao") : Sql{};
    const QString dia = diaDe(aud, "data_operacao");
    db::Binds b = ops.b;
    b << mes.b << w.b << hora.b;
    return le(aud,
              "SELECT " + aud.dialect().castText(grupo) + " AS grupo, " + dia + " AS dia, " +
                  (negociacao ? "COUNT(DISTINCT cod_ligacao)" : "COUNT(operacao)") + " AS n FROM " +
                  tab(aud, "auditoria") + " WHERE " + operadoresFora("id_operador") + ops.sql + mes.sql + w.sql +
                  hora.sql + " GROUP BY " + grupo + ", " + dia + " ORDER BY " +
                  (porAtendente ? aud.dialect().binaryOrder(grupo) : grupo) + " NULLS FIRST, " + dia +
                  " NULLS FIRST",
              b);
}

// The day figures of one call series: first, last and count per day
// within the business hours (both ends in), for requests and the audit trail.
struct Figura {
    // Times are "HH:mm:ss" texts. existe separates a day that had rows from one left at its
    // defaults.
    QString min, max;
    qint64 n = 0;
    bool existe = false;
};
struct Figuras {
    std::array<Figura, 31> req, aud;
};

// Days absent from the result keep existe false. Index 0 holds day 1, so the range test also
// guards the array.
void lefiguras(db::Connection &c, const QString &sql, const db::Binds &b, std::array<Figura, 31> &out)
{
    for (const db::Row &r : c.query(sql, b)) {
        const int d = int(r.integer("dia"));
        if (d < 1 || d > 31 || r.value("primeiro").isNull())
            continue;
        out[d - 1] = {r.text("primeiro"), r.text("ultimo"), r.integer("n"), true};
    }
}

// Runs one query per source, each returning a row per day. Passing a single id in ids gives the
// figures of that attendant alone, which Prepara uses at its end.
Figuras figuras(db::Connection &req, db::Connection &aud, const Filtros &f, const Sql &filtros,
                const QStringList &ids)
{
    Figuras fg;
    // Unlike horario, this keeps the end hour: with an end of 17:00:00, an attendance at exactly
    // that second can be the day's last.
    const auto dentro = [&](const db::Connection &c, const QString &coluna) {
        return Sql{" AND " + horaDe(c, coluna) + " >= ? AND " + horaDe(c, coluna) + " <= ?",
                   {f.inicio.toString("HH:mm:ss"), f.fim.toString("HH:mm:ss")}};
    };
    {
        const QString data = "requerimento.data_requerimento";
        const Sql mes = mesDe(f, data), hora = dentro(req, data), w = atendentes(ids, "requerimento.id_operador");
        db::Binds b = mes.b;
        b << hora.b << filtros.b << w.b;
        const QString dia = diaDe(req, data);
        lefiguras(req,
                  "SELECT " + dia + " AS dia, MIN(" + horaDe(req, data) + ") AS primeiro, MAX(" + horaDe(req, data) +
                      ") AS ultimo, COUNT(requerimento.num_requerimento) AS n FROM " + tab(req, "Requerimento") +
                      " requerimento, " + tab(req, "Tipo_requerimento") +
                      " tipo_requerimento WHERE tipo_requerimento.cod_requerimento = requerimento.tipo_requerimento" +
                      mes.sql + hora.sql + filtros.sql + w.sql + " GROUP BY " + dia,
                  b, fg.req);
    }
    // Leaves the audit half with existe false on each day, so calcula works from the requests
    // alone.
    if (f.semAuditoria())
        return fg;
    // Here each record of operation 160 counts, whereas passoAuditoria counts distinct
    // connections, so n need not match the counts of the passes.
    const Sql mes = mesDe(f, "data_operacao"), hora = dentro(aud, "data_operacao"), ops = operacoes(f, true),
              w = atendentes(ids, "id_operador");
    db::Binds b = ops.b;
    b << mes.b << hora.b << w.b;
    const QString dia = diaDe(aud, "data_operacao");
    lefiguras(aud,
              "SELECT " + dia + " AS dia, MIN(" + horaDe(aud, "data_operacao") + ") AS primeiro, MAX(" +
                  horaDe(aud, "data_operacao") + ") AS ultimo, COUNT(operacao) AS n FROM " + tab(aud, "auditoria") +
                  " WHERE " + operadoresFora("id_operador") + ops.sql + mes.sql + hora.sql + w.sql + " GROUP BY " + dia,
              b, fg.aud);
    return fg;
}

// "01:02:03" gives 3723. Text without three parts gives 0, which covers the "0" mark of an
// unmeasured day.
qint64 segundos(const QString &hms)
{
    const QStringList p = hms.split(':');
    if (p.size() != 3)
        return 0;
    return p[0].toLongLong() * 3600 + p[1].toLongLong() * 60 + p[2].toLongLong();
}

// A span divided by a count, to the nearest second.
QString media(const QString &de, const QString &ate, double divisor)
{
    // From 08:00:00 to 12:00:00 over 7 attendances, 14400 / 7 rounds to 2057 seconds, "00:34:17".
    // A single attendance has no span and gives "00:00:00", not "0", so its day still enters the
    // averages.
    if (divisor <= 0)
        return "0";
    return Hms(std::llround(double(segundos(ate) - segundos(de)) / divisor));
}

// Keeps the day's count, while the "0" average keeps the day out of Somas.
Dia zeros(int d, qint64 total) { return {kZero, kZero, "0", d, total, true}; }

// The audit trail widens a day's first and last attendance.
void alarga(Dia &x, const Figura &a)
{
    // Text comparison is enough for zero-padded times. Without the kZero test, an unset first time
    // would stay below the audit's.
    if (x.primeiro == kZero || a.min < x.primeiro)
        x.primeiro = a.min;
    if (x.ultimo == kZero || a.max > x.ultimo)
        x.ultimo = a.max;
}

// Seconds and number of measured days, from which the averages are taken: req and nReq for the
// full series, com and nCom for the working days of attendant mode.
struct Somas {
    qint64 req = 0, com = 0;
    int nReq = 0, nCom = 0;
};

// One day of a call series (the Part's Calcula_TemposDia).
void calcula(const Filtros &f, int d, qint64 total, int grupos, const Figuras &fg, bool naoUtil, Dia &mr, Dia &ma,
             Somas &s)
{
    // The team modes have no times, so both days and the sums stay as they came.
    if (f.modo == Modo::MembroEquipe || f.modo == Modo::Equipe)
        return;
    // Covers day 31 of a shorter month, for example: it still needs a row, with zero attendances.
    if (!QDate(f.mes.year(), f.mes.month(), d).isValid()) {
        mr = {kZero, kZero, "0", d, 0, true};
        return;
    }
    const Figura &q = fg.req[d - 1], &a = fg.aud[d - 1];
    // The first average divides by the count times grupos: 08:00:00 to 12:00:00 with 8 attendances
    // in 2 rows is 14400 / 16, or "00:15:00".
    if (total == 0 || !q.existe)
        mr = zeros(d, total);
    else
        mr = {q.min, q.max, media(q.min, q.max, double(total) * grupos), d, total, true};
    const bool comAuditoria = !f.semAuditoria() && a.existe;
    // With audit data the span is widened first and then divided by the count alone: if the last
    // time becomes 16:00:00, the same 8 attendances give 28800 / 8, or "01:00:00".
    if (comAuditoria) {
        alarga(mr, a);
        mr.media = media(mr.primeiro, mr.ultimo, double(total));
    }
    if (mr.media != "0") {
        s.req += segundos(mr.media);
        ++s.nReq;
    }
    // Weekends and holidays end here, leaving ma untouched; Grava writes "0" for their average.
    if (f.modo != Modo::Atendente || naoUtil)
        return;
    qint64 c = q.n == total ? total : q.n;
    if (!q.existe || c == 0 || grupos == 0)
        ma = zeros(d, c);
    else
        ma = {q.min, q.max, media(q.min, q.max, double(c) * grupos), d, c, true};
    if (comAuditoria) {
        alarga(ma, a);
        // The audit operations join the divisor only when the requests do not already equal the
        // day's total: 5 requests and 3 operations against a total of 8 divide by 8.
        if (c != total)
            c += a.n;
        ma.media = media(ma.primeiro, ma.ultimo, double(c));
    }
    if (ma.media != "0") {
        s.com += segundos(ma.media);
        ++s.nCom;
    }
}

QString rotuloOrigem(const QString &tipo)
{
    bool ok = false;
    // toInt also returns 0 for text that is not a number, so ok is what tells origin 0 from an
    // empty or unreadable code.
    switch (tipo.trimmed().toInt(&ok)) {
    case 0: return ok ? QString::fromUtf8("ALTERAÇÃO CADASTRAL") : QString();
    case 1: return QString::fromUtf8("PEDIDO DE LIGAÇÃO");
    case 2: return "REQUERIMENTOS DIVERSOS";
    case 3: return "OS A REVELIA";
    default: return {};
    }
}
} // namespace

// Unrecognised text falls back to the service mode.
Modo ModoDe(const QString &t)
{
    if (t == "POR ATENDENTE")
        return Modo::Atendente;
    if (t == "POR MEMBRO/EQUIPE")
        return Modo::MembroEquipe;
    if (t == "POR EQUIPE")
        return Modo::Equipe;
    return Modo::Servico;
}

// Codes 134, 136 and 137 share a label but remain separate groups in the report, because the audit
// pass groups by code. An unlisted code gets an empty label.
QString RetornaDescrOperacaoRelat(int operacao)
{
    switch (operacao) {
    case 1: return "> 2a. VIA DE CONTA";
    case 2: return "> 2a. VIA DE CONTA RESUMIDA";
    case 28: return QString::fromUtf8("> CERTIDÃO DE DÉBITO");
    case 382: return "> GUIA ANTECIPADA";
    case 134:
    case 136:
    case 137: return QString::fromUtf8("> REVISÃO DE CONTA");
    case 145: return QString::fromUtf8("> PARCELAMENTO DE DÉBITO");
    case 378: return QString::fromUtf8("> QUITAÇÃO DE DÉBITOS");
    case 160: return QString::fromUtf8("> NEGOCIAÇÃO DE DÍVIDA ATIVA");
    default: return {};
    }
}

// toInt gives 0 for what it cannot read, so "28, x,,145" yields 28 and 145. Repeated codes are
// kept.
QVector<int> OperacoesExtras(const QString &lista)
{
    QVector<int> out;
    for (const QString &p : lista.split(',', Qt::SkipEmptyParts))
        if (const int n = p.trimmed().toInt(); n > 0)
            out << n;
    return out;
}

// These filters rest on request and address columns that the audit queries do not test, so adding
// audit counts would bring in operations outside the selection.
bool Filtros::semAuditoria() const
{
    return !tipos.isEmpty() || grupoReq || grupoOS || origem || logradouro || bairro || municipio;
}

QString DescricaoFiltro(const Filtros &f)
{
    QString d;
    // The assignments down to the origin replace one another, so the last one chosen is the one
    // described; the address parts further on are appended.
    if (!f.tipos.isEmpty())
        d = "TIPO DE REQUERIMENTO: " + f.textosTipos.join(", ");
    if (f.grupoReq)
        d = QString::fromUtf8("GRUPO DE RELATÓRIO: ") + f.textoGrupoReq;
    if (f.grupoOS)
        d = "GRUPO DE OS: " + f.textoGrupoOS;
    if (f.subgrupoOS)
        d = "SUBGRUPO DE OS: " + f.textoSubgrupoOS;
    if (f.origem) {
        static const char *const origens[] = {"ALTERAÇÃO CADASTRAL", "PEDIDO DE LIGAÇÃO", "REQUERIMENTOS DIVERSOS",
                                              "OS A REVELIA"};
        // The range test keeps an unknown origin from indexing past the four labels; it prints an
        // empty one.
        d = QString::fromUtf8("ORIGEM DE REQUERIMENTO: ") +
            (*f.origem >= 0 && *f.origem <= 3 ? QString::fromUtf8(origens[*f.origem]) : QString());
    }
    const QString mes = QString::fromUtf8("MÊS: ") + f.mes.toString("MM/yyyy");
    d = d.trimmed().isEmpty() ? mes : mes + " - " + d;
    if (f.logradouro)
        d += " Logradouro: " + f.textoLogradouro.trimmed();
    if (f.bairro)
        d += " Bairro: " + f.textoBairro.trimmed();
    if (f.municipio)
        d += QString::fromUtf8(" Município: ") + f.textoMunicipio.trimmed();
    return d;
}

QString DescricaoAtendente(const Filtros &f)
{
    if (!f.porAtendente)
        return {};
    QStringList ids;
    for (const QString &i : f.atendentes)
        ids << i.trimmed();
    return "ATENDENTE: " + ids.join(",");
}

// 3661 gives "01:01:01". Hours are not wrapped at 24, so 360000 gives "100:00:00".
QString Hms(qint64 s)
{
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

// Returns early with vazio still set when nothing was counted, or with a message in excedente when
// a number is too wide. In both cases the calendar and the averages are not filled in.
Relatorio Prepara(db::Connection &req, db::Connection &aud, db::Connection &contas, const Filtros &f,
                  const Avanca &avanca)
{
    // Progress is optional: calling an empty std::function would throw.
    const auto avisa = [&](int feitos, int total) {
        if (avanca)
            avanca(feitos, total);
    };
    Relatorio r;
    r.descrFiltro = DescricaoFiltro(f);
    r.descrAtendente = DescricaoAtendente(f);
    const Sql filtros = filtrosPedido(req, f);
    const QStringList ids = f.porAtendente ? f.atendentes : QStringList();
    // Counts the rows that fed each day, not distinct groups: an attendant with requests and audit
    // operations on one day adds one for each pass. calcula takes it as a divisor.
    std::array<int, 31> gruposDia{};
    // Holds positions rather than pointers, since push_back may move the groups.
    QHash<QString, int> porRotulo;

    // Rows become groups by control break; in attendant mode the audit
    // passes add to the row an attendant already has.
    const auto passa = [&](const QVector<Linha> &linhas, int passo) {
        int atual = -1;
        QString ultimo;
        // Needed because a first group with an empty name would equal the initial ultimo and never
        // open a group, leaving atual at -1.
        bool primeiro = true;
        int feitos = 0;
        for (const Linha &l : linhas) {
            avisa(++feitos, int(linhas.size()));
            if (primeiro || l.grupo != ultimo) {
                primeiro = false;
                ultimo = l.grupo;
                QString rotulo;
                if (passo == 1)
                    rotulo = (f.agrupaOrigem ? rotuloOrigem(l.grupo) : l.grupo) + " ";
                else if (f.modo == Modo::Atendente)
                    rotulo = l.grupo + " ";
                else
                    rotulo = RetornaDescrOperacaoRelat(l.grupo.toInt()) + " ";
                rotulo = rotulo.left(50);
                const QString chave = rotulo.trimmed();
                // An attendant with 4 requests and 2 audit operations on day 5 ends with 6 in a
                // single group. In service mode the audit rows open groups of their own.
                if (passo > 1 && f.modo == Modo::Atendente && porRotulo.contains(chave)) {
                    atual = porRotulo.value(chave);
                } else {
                    r.grupos.push_back({});
                    atual = int(r.grupos.size()) - 1;
                    r.grupos[atual].rotulo = rotulo;
                    porRotulo.insert(chave, atual);
                }
            }
            // The group is already open at this point, so one whose rows have no usable day stays
            // with a total of 0.
            if (l.dia < 1 || l.dia > 31)
                continue;
            Grupo &g = r.grupos[atual];
            g.dias[l.dia - 1] += l.n;
            g.total += l.n;
            r.totaisDia[l.dia - 1] += l.n;
            r.total += l.n;
            ++gruposDia[l.dia - 1];
            r.vazio = false;
        }
    };
    // The requests go first, so that the audit passes find the attendants' groups and their own
    // new groups come after.
    passa(passo1(req, f, filtros, atendentes(ids, "requerimento.id_operador")), 1);
    if ((f.modo == Modo::Servico || f.modo == Modo::Atendente) && !f.semAuditoria()) {
        const Sql w = atendentes(ids, "id_operador");
        passa(passoAuditoria(aud, f, false, w), 2);
        passa(passoAuditoria(aud, f, true, w), 3);
    }
    if (r.vazio)
        return r;

    // The layout holds four digits a day and five for a total.
    for (const Grupo &g : r.grupos) {
        for (int d = 0; d < 31; ++d)
            if (g.dias[d] > kMaiorDia) {
                r.excedente = QString::fromUtf8("O grupo \"%1\" tem %2 atendimentos no dia %3: mais que o relatório "
                                                "comporta.")
                                  .arg(g.rotulo.trimmed())
                                  .arg(g.dias[d])
                                  .arg(d + 1);
                return r;
            }
        if (g.total > kMaiorTotal) {
            r.excedente = QString::fromUtf8("O grupo \"%1\" tem %2 atendimentos no mês: mais que o relatório comporta.")
                              .arg(g.rotulo.trimmed())
                              .arg(g.total);
            return r;
        }
    }
    // Groups that fit can still add up to too much: 6000 and 5000 on one day make 11000.
    for (int d = 0; d < 31; ++d)
        if (r.totaisDia[d] > kMaiorDia) {
            r.excedente = QString::fromUtf8("O total do dia %1 tem %2 atendimentos: mais que o relatório comporta.")
                              .arg(d + 1)
                              .arg(r.totaisDia[d]);
            return r;
        }
    if (r.total > kMaiorTotal) {
        r.excedente = QString::fromUtf8("O total do mês tem %1 atendimentos: mais que o relatório comporta.").arg(r.total);
        return r;
    }

    // Calendar: holidays ("ddmm") of the month, then weekends.
    const QString mm = f.mes.toString("MM");
    for (const db::Row &h : contas.query("SELECT data FROM " + tab(contas, "feriado"))) {
        const QString data = h.text("data").trimmed();
        // Reads the day from the left and the month from the right, so "2512" marks day 25 in
        // December. These holidays carry no year and apply to each one.
        if (data.size() >= 4 && data.right(2) == mm) {
            const int d = data.left(2).toInt();
            if (d >= 1 && d <= 31)
                r.naoUtil[d - 1] = true;
        }
    }
    for (int d = 1; d <= 31; ++d) {
        const QDate data(f.mes.year(), f.mes.month(), d);
        // Days past the end of the month are invalid dates and are never marked.
        if (data.isValid() && (data.dayOfWeek() == Qt::Saturday || data.dayOfWeek() == Qt::Sunday))
            r.naoUtil[d - 1] = true;
    }

    // The team modes skip the time queries, whose results calcula would ignore.
    const bool mede = f.modo == Modo::Servico || f.modo == Modo::Atendente;
    Somas s;
    const Figuras fg = mede ? figuras(req, aud, f, filtros, ids) : Figuras{};
    for (int d = 1; d <= 31; ++d)
        calcula(f, d, r.totaisDia[d - 1], gruposDia[d - 1], fg, r.naoUtil[d - 1], r.dias[d - 1],
                r.diasComercial[d - 1], s);
    int n = 0;
    for (const Dia &x : r.dias)
        n += x.media != "0";
    // Without measured seconds the general average keeps its initial value. A sum that rounds down
    // to zero prints "-", as 1 second over 3 days does.
    if (s.req != 0 && n > 0) {
        const QString m = Hms(std::llround(double(s.req) / n));
        r.mediaGeral = m == kZero ? QString("-") : m;
    }
    if (s.com != 0 && s.nCom != 0)
        r.mediaComercialGeral = Hms(std::llround(double(s.com) / s.nCom));

    // Per attendant: the day figures again with each attendant alone.
    if (f.porAtendente || f.modo == Modo::Servico)
        return r;
    // Reached only when no attendants were chosen and the mode is not service. Each group's label
    // serves as the operator id, and grupos is 1, so the divisor is that group's own count.
    qint64 geral1 = 0, geral2 = 0;
    int feitos = 0;
    for (Grupo &g : r.grupos) {
        avisa(++feitos, int(r.grupos.size()));
        Somas sg;
        const Figuras fa = mede ? figuras(req, aud, f, filtros, {g.rotulo.trimmed()}) : Figuras{};
        for (int d = 1; d <= 31; ++d) {
            Dia mr, ma;
            calcula(f, d, g.dias[d - 1], 1, fa, r.naoUtil[d - 1], mr, ma, sg);
        }
        // A group without measured days gets "00:00:00" and still counts in the division below:
        // averages of 10, 20 and 0 minutes give a geral1 of 10 minutes.
        g.media = sg.req != 0 && sg.nReq != 0 ? Hms(std::llround(double(sg.req) / sg.nReq)) : kZero;
        geral1 += segundos(g.media);
        if (sg.com != 0 && sg.nCom != 0) {
            g.diasComercial = sg.nCom;
            g.mediaComercial = Hms(std::llround(double(sg.com) / sg.nCom));
            geral2 += segundos(g.mediaComercial);
        } else
            g.mediaComercial = kZero;
        // Tells Grava to write the group's averages instead of nulls.
        g.medido = true;
    }
    if (!r.grupos.isEmpty()) {
        r.geral1 = Hms(std::llround(double(geral1) / r.grupos.size()));
        r.geral2 = Hms(std::llround(double(geral2) / r.grupos.size()));
    }
    return r;
}

void Grava(db::Connection &trab, const QString &tabela, const Relatorio &r)
{
    const QString t = trab.tableName({}, tabela);
    const QString memo = r.descrFiltro + " " + r.descrAtendente;
    const QVariant comercial = r.mediaComercialGeral.isEmpty() ? QVariant() : QVariant(r.mediaComercialGeral);
    // Fixed positions, 31 times 4 digits and then 5, 129 characters in all: day 3 starts at offset
    // 8, and a count of 12 is written "0012".
    const auto contagens = [](const std::array<qint64, 31> &dias, qint64 total) {
        QString c;
        for (qint64 x : dias)
            c += QString::number(x).rightJustified(4, '0');
        return c + QString::number(total).rightJustified(5, '0');
    };
    // The four value lists below follow this order, with valor06 second, and must keep 24 entries
    // to match marcas(24). valor08 tells the kinds of row apart: 0 a group, 1 the total, 3 a day's
    // times, 2 a day's count.
    const QString colunas = "Indice, valor06, Campo01, Campo02, campo03, Campo04, campo05, Campo06, Campo07, campo08,"
                            " campo09, campo10, campo11, valor01, valor02, valor03, valor04, valor05, valor07,"
                            " valor08, Valor09, valor10, valor11, Memo01";
    const QString insere = "INSERT INTO " + t + " (" + colunas + ") VALUES (" + marcas(24) + ")";
    const QVariant nulo;
    // Numbers the rows across the whole table: with 3 groups the total is row 4, the day times are
    // 5 to 35 and the day counts 36 to 66.
    int k = 0;
    // The deletion and the new rows share one transaction, so the old report is replaced only at
    // the commit.
    db::Transaction tr(trab);
    trab.exec("DELETE FROM " + t);
    for (const Grupo &g : r.grupos) {
        ++k;
        // Number of days on which the group had any attendance, stored in valor05.
        int diasComConta = 0;
        for (qint64 x : g.dias)
            diasComConta += x != 0;
        trab.exec(insere, {QString::number(k).rightJustified(7, '0'), k, g.rotulo,
                           g.medido ? QVariant(g.media) : nulo, g.medido ? QVariant(g.mediaComercial) : nulo,
                           comercial, nulo, contagens(g.dias, g.total), r.mediaGeral, nulo, nulo, nulo, nulo, nulo,
                           g.medido ? QVariant(g.diasComercial) : nulo, nulo, diasComConta, 1, g.total, 0, 0, 0,
                           g.medido ? 1 : 0, memo});
    }
    ++k;
    trab.exec(insere, {QString::number(k).rightJustified(7, '0'), k, "TOTAL", nulo, nulo, comercial, nulo,
                       contagens(r.totaisDia, r.total), r.mediaGeral, "", "", "", nulo, nulo, nulo, 0, nulo, 1, r.total,
                       1, 0, 0, 0, memo});
    for (int d = 0; d < 31; ++d) {
        ++k;
        const Dia &x = r.dias[d], &c = r.diasComercial[d];
        // A missing commercial average becomes "-" in these rows, while the group and total rows
        // store null.
        trab.exec(insere, {QString::number(k).rightJustified(7, '0'), k, " ", " ", " ",
                           comercial.isNull() ? QVariant("-") : comercial, r.naoUtil[d] ? QString("0") : c.media,
                           " ", r.mediaGeral, x.media, x.primeiro, x.ultimo, " ", 0, 0, x.total, nulo, x.dia, 0, 3,
                           nulo, nulo, 2, memo});
    }
    for (int d = 0; d < 31; ++d) {
        ++k;
        // Repeats the day totals one per row, with the day in Valor09 and its count in valor10.
        trab.exec(insere, {QString::number(k).rightJustified(5, '0'), k, " ", " ", " ", "-", " ", " ", "-", " ", " ",
                           " ", " ", 0, 0, 0, 0, 0, 0, 2, d + 1, r.totaisDia[d], nulo, nulo});
    }
    tr.commit();
}

} // namespace rq::atendimentos
