/*
 * Builds the monitoring panel's rows from the requests of a period. Preenche_Grid reads the
 * requests, leConjuntos gathers their orders, schedules, open bills, streets and collector items
 * into hashes, and a Passeio then walks the requests, turning each into no row, one or several by
 * looking those hashes up. Some filters work in the SQL and others during the walk, because they
 * depend on deadlines, schedules or the finished text. An incremental load reads only the current
 * month's requests above the last number seen and hands back the new highest. Sorting and deadline
 * arithmetic use no database.
 */
#include "orders/panel/carga_painel.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/panel/liberacao_os.h"
#include "search/padrao.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>

namespace rq::painel {

namespace {

using ChaveReq = QPair<qint64, QString>;
using ChaveOS = QPair<qint64, qint64>;
// A work order by number, year and request: a number can be issued twice.
using ChaveOSReq = QPair<ChaveOS, ChaveReq>;

// Widens the codes for ListaIn and passes `b` on to receive their values. Call it at the point
// where its text joins the statement, or the marks and the values fall out of step.
QString listaInt(const QList<int> &codigos, db::Binds &b)
{
    QList<qint64> l;
    for (int cod : codigos)
        l << cod;
    return search::ListaIn(l, b);
}

// The part of every query that names the period (and, incrementally, the
// newest requests of the month) on the requests aliased `r`.
struct Periodo {
    // Begins with a space and no AND: it goes right after a WHERE, in a statement that names the
    // request table `r`. Its values must be bound at that same place.
    QString sql;
    db::Binds binds;
};

Periodo periodoCarga(const FiltroPainel &f, const ConfigPainel &cfg, bool completa, qint32 ultNum)
{
    Periodo p;
    // The end is open at the next midnight, so the last day counts whole: a period ending on 31
    // January takes in 31 January 23:59:59 and leaves out 1 February 00:00.
    p.sql = " r.data_requerimento >= ? AND r.data_requerimento < ?";
    p.binds << f.inicial.startOfDay() << f.final.addDays(1).startOfDay();
    // Request numbers repeat from month to month, so "newer than the last one" is only meaningful
    // together with the month.
    if (!completa) {
        p.sql += " AND r.num_requerimento > ? AND r.data_ref_requerimento = ?";
        p.binds << ultNum << cfg.vDataRefAtual;
    }
    return p;
}

// Streets of the operator's municipalities.
QString municipio(const db::Connection &c, const ConfigPainel &cfg, db::Binds &b)
{
    // An operator without the restriction gets no condition at all, which differs from a
    // restriction with an empty list.
    if (!cfg.restringeMunicipio)
        return {};
    return " AND r.end_servico IN (SELECT l.cod_logradouro FROM " + tabContas(c, "Logradouro") + " l JOIN " +
           tabContas(c, "Bairro") + " b ON l.cod_bairro = b.cod_bairro JOIN " + tabContas(c, "Localidade") +
           " loc ON b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" +
           search::ListaIn(cfg.municipios, b) + ")";
}

// The columns are read by position, in dadosReq and also in leRuas, which takes the street from
// column 10. Moving or inserting a column here means changing both.
db::Rows leRequerimentos(db::Connection &c, const ConfigPainel &cfg, const FiltroPainel &f, bool completa,
                         qint32 ultNum)
{
    db::Binds b;
    QString sql = "SELECT r.situacao, t.tipo, r.num_requerimento, r.data_ref_requerimento, t.TempoExecucao, "
                  "t.emite_os, r.dv_requerimento, t.descricao, r.data_requerimento, r.osconfirmada, r.end_servico, "
                  "r.deferimento, r.end_num_servico, r.end_compl_servico, r.tipo_requerimento, r.data_agendamentoOS, "
                  "r.cod_equipe FROM " +
                  tabReq(c, "Requerimento") + " r JOIN " + tabReq(c, "Tipo_requerimento") +
                  " t ON r.tipo_requerimento = t.cod_requerimento WHERE ";
    sql += f.somenteMonitoradas ? "t.emite_os = 'T'" : "t.emite_os NOT IN ('N', 'F')";
    if (!completa) {
        sql += " AND r.num_requerimento > ? AND r.data_ref_requerimento = ?";
        b << ultNum << cfg.vDataRefAtual;
    }
    // A negative team means that none was chosen. Choosing one replaces the group and district
    // filters with the schedule test, and also lets in state 5, which the other branch leaves out.
    // EXISTS keeps a request with several schedules to a single row.
    if (f.equipe >= 0) {
        // Requests with a work order scheduled for the team, in any state.
        sql += " AND r.situacao IN (0, 1, 2, 3, 5, 90, 95, 96, 97) AND EXISTS (SELECT 1 FROM " + tabReq(c, "OS") +
               " o JOIN " + tabReq(c, "OS_AGENDAMENTO") +
               " a ON o.num_os = a.num_os AND o.ano_os = a.ano_os WHERE o.num_requerimento = r.num_requerimento "
               "AND o.data_ref_requerimento = r.data_ref_requerimento AND a.cod_equipe = ?)";
        b << f.equipe;
    } else {
        sql += " AND r.situacao IN (0, 1, 2, 3, 90, 95, 96, 97)";
        // Values are bound in the order their marks appear.
        auto grupo = [&](const char *coluna, const QList<int> &codigos) {
            // An empty selection adds no condition, so it means every group and not none.
            return codigos.isEmpty() ? QString() : QString(" AND t.") + coluna + listaInt(codigos, b);
        };
        // The subgroups are bound twice, once in each half of the OR, by the two separate calls.
        // With nothing selected the halves together accept all the listed states.
        if (cfg.vVistoriaPorGrupo) {
            // Requests in the inspection states go by their inspection group.
            sql += " AND ((r.situacao NOT IN (95, 96, 97)";
            sql += grupo("origem_os", f.grupos);
            sql += grupo("origem_os_sub", f.subgrupos);
            sql += ") OR (r.situacao IN (95, 96, 97)";
            sql += grupo("origem_os_vist", f.grupos);
            sql += grupo("origem_os_sub", f.subgrupos);
            sql += "))";
        } else {
            sql += grupo("origem_os", f.grupos);
            sql += grupo("origem_os_sub", f.subgrupos);
            if (cfg.vGrupoPorOperador) {
                sql += " AND EXISTS (SELECT 1 FROM " + tabReq(c, "GrupoImp_Operador") +
                       " g WHERE g.cod_requerimento = t.cod_requerimento AND g.identificador = ?)";
                b << cfg.operador;
            }
        }
        // Two steps lead from the group to the request: the group lists districts, the districts
        // give their streets, and the request is kept when its service street is among them.
        if (f.grupoBairro >= 0) {
            sql += " AND r.end_servico IN (SELECT l.cod_logradouro FROM " + tabContas(c, "Logradouro") +
                   " l WHERE l.cod_bairro IN (SELECT gt.codigo FROM " + tabReq(c, "GrupoImpressaoFiltro_OStipo") +
                   " gt WHERE gt.tipo = 0 AND gt.cod_grupoOSFiltro = ?))";
            b << f.grupoBairro;
        }
    }
    if (f.tipoReq >= 0) {
        sql += " AND r.tipo_requerimento = ?";
        b << f.tipoReq;
    }
    sql += " AND r.data_requerimento >= ? AND r.data_requerimento < ?";
    b << f.inicial.startOfDay() << f.final.addDays(1).startOfDay();
    sql += municipio(c, cfg, b);
    // The walk follows this order, and OrdenaLinhas is stable, so rows with equal sort keys stay
    // by month and number.
    sql += " ORDER BY r.data_ref_requerimento, r.num_requerimento";
    return c.query(sql, b);
}

// A stored date and time as a clock reading without time zone: the load
// compares and adds to thousands of them, and local-time conversions would
// consult the zone files at each one.
QDateTime dataHora(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // The clock digits are kept and only labelled UTC: 14:30 stays 14:30. Every date compared with
    // the result must be built the same way, as Preenche_Grid does with the present time.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return QDateTime(d.date(), d.time(), Qt::UTC);
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    const QString t = v.toString();
    // Cut by position without a parser: in "2024-03-05 14:30:00" the year starts at 0, the month
    // at 5, the day at 8 and the hour at 11. A text too short to hold a full time gets midnight.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        const QDate d(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
        QTime h(0, 0);
        if (t.size() >= 19)
            h = QTime(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt());
        return QDateTime(d, h, Qt::UTC);
    }
    // Other layouts take the slower ISO parser, and what it cannot read becomes an invalid date,
    // the same as a null column.
    const QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    return d.isValid() ? QDateTime(d.date(), d.time(), Qt::UTC) : QDateTime();
}

// Null and empty text come out alike here, and so do null and zero in inteiroEm, so callers cannot
// tell them apart.
QString textoEm(const db::Row &r, int i) { return r.at(i).isNull() ? QString() : r.at(i).toString(); }
qint64 inteiroEm(const db::Row &r, int i) { return r.at(i).isNull() ? 0 : r.at(i).toLongLong(); }

// A request as the rows need it (columns in the order leRequerimentos reads them).
struct DadosReq {
    int situacao = 0, tipo = 0, tipoReq = 0;
    qint64 num = 0, dv = 0, endServico = 0;
    QString ref, tempo, emite, descricao, conf, deferimento, endNum, endCompl, codEquipe;
    QDateTime data, agendamento;
};

// The one-letter codes are trimmed because later code compares them whole, and the month because
// it is half of the hash key and chaveLida trims its side too. An untrimmed month would find no
// orders.
DadosReq dadosReq(const db::Row &r)
{
    DadosReq d;
    d.situacao = int(inteiroEm(r, 0));
    d.tipo = int(inteiroEm(r, 1));
    d.num = inteiroEm(r, 2);
    d.ref = textoEm(r, 3).trimmed();
    d.tempo = textoEm(r, 4);
    d.emite = textoEm(r, 5).trimmed();
    d.dv = inteiroEm(r, 6);
    d.descricao = textoEm(r, 7);
    d.data = dataHora(r.at(8));
    d.conf = textoEm(r, 9).trimmed();
    d.endServico = inteiroEm(r, 10);
    d.deferimento = textoEm(r, 11).trimmed();
    d.endNum = textoEm(r, 12).trimmed();
    d.endCompl = textoEm(r, 13).trimmed();
    d.tipoReq = int(inteiroEm(r, 14));
    d.agendamento = dataHora(r.at(15));
    d.codEquipe = textoEm(r, 16);
    return d;
}

// Positions 0 to 10 feed dadosOS, while 11 and 12 are the request's key read by leConjuntos. The
// list serves both inside the lateral read and outside it, since both call the source `o`.
const char *const kColunasOS = "o.num_os, o.ano_os, o.dv_os, o.situacao, o.natureza, o.observacao, o.numarq, "
                               "o.dataprocarq, o.data_os_emissao, o.data_os_executado, o.tipo_requerimento, "
                               "o.num_requerimento, o.data_ref_requerimento";

struct DadosOS {
    qint64 num = 0, ano = 0, dv = 0, numarq = 0, tipoReq = 0;
    QString situacao, natureza, observacao, dataprocarq;
    QDateTime emissao, executado;
};

DadosOS dadosOS(const db::Row &r)
{
    DadosOS o;
    o.num = inteiroEm(r, 0);
    o.ano = inteiroEm(r, 1);
    o.dv = inteiroEm(r, 2);
    o.situacao = textoEm(r, 3).trimmed();
    // Nature and note keep their blanks: textoEstado tells a note of exactly one space from other
    // notes.
    o.natureza = textoEm(r, 4);
    o.observacao = textoEm(r, 5);
    o.numarq = inteiroEm(r, 6);
    o.dataprocarq = textoEm(r, 7);
    o.emissao = dataHora(r.at(8));
    o.executado = dataHora(r.at(9));
    o.tipoReq = inteiroEm(r, 10);
    return o;
}

struct Rua {
    QString tipo, nome, bairro;
};

// What the rows need about the requests read, by request or work order.
struct Conjuntos {
    QHash<ChaveReq, QVector<DadosOS>> os;        // every work order, by year and number
    // A request can be in both sets, through different schedules. An active one hides it while no
    // team is chosen, and a cancelled one is only a fact handed on for the row's colour.
    QSet<ChaveReq> agendaAtiva, agendaCancelada;
    QSet<ChaveReq> contaAberta;
    QHash<qint64, Rua> ruas;
    QSet<QPair<ChaveOSReq, qint64>> itensAbertos; // collector item in 0 or 3, by its file
    QSet<ChaveOSReq> retornados;                  // collector item in 3
    QHash<ChaveOSReq, QString> equipeColetor;
    // Filled only under the same settings that make the walk consult it, so an empty set elsewhere
    // hides nothing.
    QSet<qint64> tiposOperador;
};

ChaveReq chaveLida(const db::Row &r) { return {inteiroEm(r, 0), textoEm(r, 1).trimmed()}; }

// An item has no request: of a number issued twice it is the order its
// batch tagged, else the lowest request's. PostgreSQL would rather hash
// every order of every year against the few open items than look each
// item's order up by its key; a lateral read kept apart (OFFSET 0) can only
// go by the key.
QString juntaOSDoItem(const db::Connection &c, const QString &os, const QString &juntaReq)
{
    // Both forms leave the request's key under the alias `o`, so callers need not know which was
    // used. The lateral one offers only those two columns: the order's number and year must be
    // taken from the item, `i`.
    const QString porChave = " o.num_os = i.num_os AND o.ano_os = i.ano_os AND " +
                             coletor::OrdemDoLoteDoNumero(os, "o", "i.numarq", "i.dataprocarq");
    if (!c.dialect().lateralJoins())
        return " JOIN " + os + " o ON" + porChave + juntaReq;
    return " CROSS JOIN LATERAL (SELECT o.num_requerimento, o.data_ref_requerimento FROM " + os + " o WHERE" + porChave +
           c.dialect().separateSubquery() + ") o" + juntaReq;
}

QString juntaReqDaOS(const db::Connection &c)
{
    // Gives the request the alias `r`, which the period's condition relies on.
    return " JOIN " + tabReq(c, "Requerimento") +
           " r ON r.num_requerimento = o.num_requerimento AND r.data_ref_requerimento = o.data_ref_requerimento";
}

// The orders of the period's requests (`junta` joined to each), read on
// PostgreSQL apart for each request, laterally, by its key: it would rather
// hash every order of every year (and every schedule) against the period's
// requests than look each request's up. The month-first index does not
// change its mind: the period is of dates, not of a month, so nothing bounds
// the orders but the join, and the hash reads them all, more each year.
QString juntaOSDoReq(const db::Connection &c, const QString &colunas, const QString &junta = {})
{
    const QString os = tabReq(c, "OS");
    if (!c.dialect().lateralJoins())
        return " FROM " + os + " o" + junta + juntaReqDaOS(c);
    // Only what `colunas` names leaves the lateral read, so any column the outer SELECT uses,
    // including one that comes from `junta`, must be listed there.
    return " FROM " + tabReq(c, "Requerimento") + " r CROSS JOIN LATERAL (SELECT " + colunas + " FROM " + os + " o" +
           junta + " WHERE o.num_requerimento = r.num_requerimento AND o.data_ref_requerimento = r.data_ref_requerimento" +
           c.dialect().separateSubquery() + ") o";
}

QString sqlOrdensDoPeriodo(const db::Connection &c, const Periodo &p)
{
    // This sort is what puts the orders in each request's list by year and number, and so decides
    // the order of its rows.
    return QString("SELECT ") + kColunasOS + juntaOSDoReq(c, kColunasOS) + " WHERE" + p.sql +
           " ORDER BY o.ano_os, o.num_os";
}

QString sqlAgendamentosDoPeriodo(const db::Connection &c, const Periodo &p)
{
    // Laterally read, the schedule's state is a column of the request's read.
    const QString situacao = c.dialect().lateralJoins() ? "o.situacao" : "a.situacao";
    // DISTINCT folds a request's many schedules into at most two rows, one for the active state
    // and one for the cancelled.
    return "SELECT DISTINCT o.num_requerimento, o.data_ref_requerimento, " + situacao +
           juntaOSDoReq(c, "o.num_requerimento, o.data_ref_requerimento, a.situacao",
                        " JOIN " + tabReq(c, "OS_AGENDAMENTO") +
                            " a ON a.num_os = o.num_os AND a.ano_os = o.ano_os AND a.situacao IN ('A', 'C')") +
           " WHERE" + p.sql;
}

QString sqlItensAbertos(const db::Connection &c, const QString &juntaOS, const Periodo &p)
{
    // The first four columns are laid out for `dono`, which builds the order's key from them. The
    // file follows at 4 and the item's state at 5.
    return "SELECT DISTINCT i.num_os, i.ano_os, o.num_requerimento, o.data_ref_requerimento, i.numarq, i.situacao "
           "FROM " + tabReq(c, "OS_COLETOR_OS") + " i" + juntaOS + " WHERE" + p.sql + " AND i.situacao IN (0, 3)";
}

// The streets of the requests read, by their codes in lists of a few
// sizes (each size one statement to keep prepared): the period named again
// would let PostgreSQL walk every request of every year by its street.
void leRuas(db::Connection &c, const db::Rows &reqs, QHash<qint64, Rua> &ruas)
{
    // The set drops repeated streets while the list keeps the order they were met in, so many
    // requests on one street cost a single code.
    QSet<qint64> vistos;
    QList<qint64> codigos;
    for (const db::Row &r : reqs)
        if (const qint64 cod = inteiroEm(r, 10); !vistos.contains(cod)) {
            vistos.insert(cod);
            codigos << cod;
        }
    constexpr int kTamanhos[] = {16, 128, 512};
    const QString sql = "SELECT l.cod_logradouro, l.tipo, l.nome_logradouro, b.nome_bairro FROM " +
                        tabContas(c, "LOGRADOURO") + " l JOIN " + tabContas(c, "BAIRRO") +
                        " b ON l.cod_bairro = b.cod_bairro WHERE l.cod_logradouro";
    // Groups of at most 512, each rounded up to the nearest size: 600 codes make one list of 512
    // and one of 88 filled up to 128. The search for a size always succeeds, because no group
    // exceeds the largest.
    for (qsizetype i = 0; i < codigos.size(); i += kTamanhos[2]) {
        QList<qint64> parte = codigos.mid(i, kTamanhos[2]);
        const int n = *std::find_if(std::begin(kTamanhos), std::end(kTamanhos),
                                    [&](int t) { return t >= parte.size(); });
        // Filling up with the last code is harmless, as a value repeated inside an IN list does
        // not return its row twice.
        while (parte.size() < n)
            parte << parte.back();
        db::Binds b;
        const QString lista = search::ListaIn(parte, b);
        for (const db::Row &l : c.query(sql + lista, b))
            ruas.insert(inteiroEm(l, 0), {textoEm(l, 1).trimmed(), textoEm(l, 2).trimmed(), textoEm(l, 3).trimmed()});
    }
}

// Each set is read once for the whole period, so the walk looks most facts up in memory and does
// not query for every request. Months are trimmed on the way in, to match the keys the walk
// builds.
Conjuntos leConjuntos(db::Connection &c, const ConfigPainel &cfg, const Periodo &p, const db::Rows &reqs)
{
    Conjuntos k;
    const QString req = tabReq(c, "Requerimento");
    const QString os = tabReq(c, "OS");
    const QString juntaReq = juntaReqDaOS(c);
    for (const db::Row &o : c.query(sqlOrdensDoPeriodo(c, p), p.binds))
        k.os[{inteiroEm(o, 11), textoEm(o, 12).trimmed()}] << dadosOS(o);
    // The query returns only the states A and C, so whatever is not "A" belongs with the cancelled
    // ones.
    for (const db::Row &a : c.query(sqlAgendamentosDoPeriodo(c, p), p.binds))
        (textoEm(a, 2).trimmed() == "A" ? k.agendaAtiva : k.agendaCancelada).insert(chaveLida(a));
    // A bill counts as open in state 0 or D, and only with a value other than zero.
    for (const db::Row &e :
         c.query("SELECT DISTINCT e.num_requerimento, e.data_ref_requerimento FROM " + tabReq(c, "espelho_conta") +
                     " e JOIN " + req +
                     " r ON r.num_requerimento = e.num_requerimento AND r.data_ref_requerimento = "
                     "e.data_ref_requerimento WHERE" +
                     p.sql + " AND (e.situacao = '0' OR e.situacao = 'D') AND e.valor <> 0",
                 p.binds))
        k.contaAberta.insert(chaveLida(e));
    leRuas(c, reqs, k.ruas);
    const QString juntaOS = juntaOSDoItem(c, os, juntaReq);
    // Expects four columns in a row starting at `coluna`: number, year, request and month. The
    // open items start at 0 and the team read at 3.
    const auto dono = [](const db::Row &r, int coluna) {
        return ChaveOSReq{{inteiroEm(r, coluna), inteiroEm(r, coluna + 1)},
                          {inteiroEm(r, coluna + 2), textoEm(r, coluna + 3).trimmed()}};
    };
    for (const db::Row &i : c.query(sqlItensAbertos(c, juntaOS, p), p.binds)) {
        const ChaveOSReq chave = dono(i, 0);
        // The file is part of the entry, so the walk can ask whether the order is open in the very
        // file it carries now, not in an earlier one.
        k.itensAbertos.insert({chave, inteiroEm(i, 4)});
        if (inteiroEm(i, 5) == 3)
            k.retornados.insert(chave);
    }
    if (cfg.vColetorAtivo) {
        const db::Rows eq = c.query(
            "SELECT DISTINCT e.descricao, e.cod_equipe, i.numarq, i.num_os, i.ano_os, o.num_requerimento, "
            "o.data_ref_requerimento FROM " +
                tabReq(c, "OS_COLETOR_OS") + " i JOIN " + tabReq(c, "Os_coletor") +
                " oc ON oc.numarq = i.numarq AND oc.dataprocarq = i.dataprocarq JOIN " + tabReq(c, "equipe") +
                " e ON oc.num_coletor = e.cod_equipe" + juntaOS + " WHERE" + p.sql +
                " AND oc.situacao = 0 AND i.situacao IN (0, 3) ORDER BY i.numarq, e.cod_equipe",
            p.binds);
        // A later insert replaces an earlier one, and the read is sorted by file and then team. An
        // order open in files 12 and 15 therefore shows the team of file 15. Items without a
        // positive file number are passed over.
        for (const db::Row &e : eq)
            if (inteiroEm(e, 2) > 0)
                k.equipeColetor.insert(dono(e, 3), textoEm(e, 0).trimmed() + u(" - CÓDIGO:") + zeros(inteiroEm(e, 1), 3));
    }
    if (cfg.vGrupoPorOperador && cfg.vOS_divide_natureza != "N")
        for (const db::Row &g : c.query("SELECT DISTINCT cod_requerimento FROM " + tabReq(c, "GrupoImp_Operador") +
                                            " WHERE identificador = ?",
                                        {cfg.operador}))
            k.tiposOperador.insert(inteiroEm(g, 0));
    return k;
}

FatosOS fatosOS(const DadosOS &o) { return {o.situacao, o.observacao, o.numarq}; }

// The request's first work order: earliest issue, then highest number.
std::optional<FatosOS> primeiraOS(const QVector<DadosOS> &ordens)
{
    // Of two orders issued at the same moment, numbers 10 and 12, number 12 is taken. A request
    // without orders gives no value, which is different from an order with blank facts.
    const DadosOS *melhor = nullptr;
    for (const DadosOS &o : ordens)
        if (!melhor || o.emissao < melhor->emissao || (o.emissao == melhor->emissao && o.num > melhor->num))
            melhor = &o;
    if (!melhor)
        return std::nullopt;
    return fatosOS(*melhor);
}

// The inspection orders are shown only while the request's most recently
// executed order is not closed executed.
bool ultimaExecutadaFechada(const QVector<DadosOS> &ordens)
{
    // Orders without an execution date are ignored. If none has one the answer is false, so the
    // inspections stay visible.
    const DadosOS *ultima = nullptr;
    for (const DadosOS &o : ordens)
        if (o.executado.isValid() && (!ultima || o.executado > ultima->executado))
            ultima = &o;
    return ultima && ultima->situacao == "3";
}

// Dates written thousands of times per load: plain digits, no locale.
QString dataTexto(const QDateTime &d, bool chave)
{
    // The key form puts the year first and uses fixed widths, so comparing the texts compares the
    // dates. The display form puts the day first and must not be used for sorting.
    if (!d.isValid())
        return {};
    const QDate dia = d.date();
    const QTime h = d.time();
    char b[32];
    if (chave)
        std::snprintf(b, sizeof b, "%04d/%02d/%02d %02d%02d%02d", dia.year(), dia.month(), dia.day(), h.hour(),
                      h.minute(), h.second());
    else
        std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", dia.day(), dia.month(), dia.year(), h.hour(),
                      h.minute(), h.second());
    return QString::fromLatin1(b);
}

// The order key form of a date ("yyyy/mm/dd hhmmss").
QString dataChave(const QDateTime &d) { return dataTexto(d, true); }

struct Agenda {
    bool agendada = false, prorrogada = false, hoje = false;
    QString obs;
};

Agenda leAgenda(db::Connection &c, const DadosReq &r, const QDateTime &agora)
{
    Agenda a;
    const QDate dia = r.agendamento.date();
    // A request with no schedule or a past one leaves here, before the audit is searched, so that
    // query is spent only on schedules for today or later.
    if (!dia.isValid() || dia < agora.date())
        return a;
    a.agendada = true;
    a.hoje = dia == agora.date();
    a.obs = u("Impressão agendada para ") + dia.toString("dd/MM/yyyy");
    // For request 123 with a month starting in 2024 and ending in 03 this is "000123.032024", the
    // beginning the audit text is matched against. It is escaped below so that none of its
    // characters acts as a wildcard.
    const QString prefixo = zeros(r.num, 6) + "." + r.ref.right(2) + r.ref.left(4);
    a.prorrogada = !c.query("SELECT 1 FROM " + tabContas(c, "auditoria") +
                                " WHERE operacao IN (9, 12) AND AltCad_CampoModif = 'data_agendamentoOS' AND " +
                                c.dialect().castText("Auditoria") + " LIKE ? ESCAPE '\\' LIMIT 1",
                            {db::escapeLike(prefixo) + "%"})
                        .isEmpty();
    return a;
}

// The first matching case wins, so the order of the tests matters: an open bill hides every later
// message, and the note of a refused order shows only if no waiting text applied before it.
QString textoEstado(const DadosReq &r, bool contaAberta, const DadosOS *os, bool vistoriaConcluida)
{
    const QString &emite = r.emite, &conf = r.conf;
    const int sit = r.situacao;
    if (contaAberta) {
        // For this kind the confirmation letter alone decides, and an unknown letter gives an
        // empty text without trying the tests below.
        if (emite == "C") {
            if (conf == "S")
                return u("Aguardando geração de Ordem de Serviço (Lib. usuário)");
            if (conf == "N")
                return u("Aguardando geração de Ordem de Serviço VISTORIA (Lib. usuário)");
            if (conf == "Y")
                return "Aguardando pagamento para ser liberada";
            return {};
        }
        if (sit == 2 && conf == "S")
            return u("Aguardando geração de Ordem de Serviço");
        return "Aguardando pagamento para ser liberada";
    }
    if (emite == "C" && sit >= 2) {
        if (conf == "S")
            return u("Aguardando geração da Ordem de Serviço");
        if (conf == "N")
            return u("Aguardando liberação do requerimento (Conta paga)");
        if (conf == "Y")
            return u("Aguardando geração da Ordem de Serviço VISTORIA");
        return {};
    }
    if (conf == "N" && emite != "C" && sit >= 2)
        return u("Aguardando liberação da Ordem de Serviço");
    // "I" is a request nobody decided yet, not a refusal: the refusal note
    // goes on the order that was closed not executed, as its colour does.
    if (os && os->situacao == "4")
        return os->observacao == " " ? QString("OS Indeferida: ") : "OS Indeferida: " + os->observacao;
    if (r.deferimento == "I" && !os && vistoriaConcluida)
        return u("Aguardando impressão de OS - VISTORIA(S) concluídas");
    return {};
}

// The digit makes a sort on column 13 group rows by state and then by date, as in "1 2024/03/05
// 143000". States without a digit leave the cell empty and so sort first.
QString chaveSituacao(EstadoLinha e)
{
    switch (e) {
    case EstadoLinha::AguardandoPagto: return "1 ";
    case EstadoLinha::AguardandoGeracaoOS: return "2 ";
    case EstadoLinha::Liberada: return "3 ";
    case EstadoLinha::ForaPrazo: return "4 ";
    default: return {};
    }
}

// One walk of the load: the request being turned into rows and the sets.
struct Passeio {
    // Only references are held, so the walk must not outlive the load that created it. `agora` has
    // to be the UTC-labelled clock, or comparisons with the stored dates would shift by the local
    // offset.
    db::Connection &c;
    const ConfigPainel &cfg;
    const FiltroPainel &f;
    const Conjuntos &k;
    const QDateTime &agora;
    ResultadoCarga &res;

    void linha(const DadosReq &r, const DadosOS *os, const FatosLinha &fatos, const Prazo &prazo, const Agenda &ag,
               bool vistoriaConcluida, const QString &equipeTexto)
    {
        // The order's own nature wins. The inspection description is looked up only for a row
        // without an order, and only when configured, and it is given the connection.
        QString servico;
        if (os)
            servico = os->natureza;
        else if (cfg.vDescricaoVistoria)
            servico = Descricao_TipoVistoria(c, r.descricao, r.tipoReq, qint32(r.num), r.ref);
        else
            servico = r.descricao;
        // Tested here and not in the SQL because the text may come from the order or from the
        // description look-up.
        if (f.vistorias && !servico.toUpper().contains("VISTORIA"))
            return;
        LinhaPainel l;
        l.estado = DefineCorLinha(fatos);
        auto &cel = l.celulas;
        if (os)
            cel[5] = TextoNumOS(os->num, os->ano, os->dv);
        // With the collector active, columns 17 to 19 carry its file, date and team, so the mark
        // moves to 20.
        cel[cfg.vColetorAtivo ? 20 : 17] = "X";
        const Rua rua = k.ruas.value(r.endServico);
        const QString ruaTexto = rua.tipo + " " + rua.nome + ", " + r.endNum;
        cel[6] = ruaTexto + (r.endCompl.isEmpty() ? QString() : " - " + r.endCompl) + " - " + rua.bairro;
        cel[23] = rua.bairro;
        cel[7] = servico;
        cel[8] = dataTexto(r.data, false);
        cel[9] = prazo.vPrazoTexto;
        cel[10] = prazo.vAtrasoTexto;
        cel[11] = TextoNumRequerimento(r.num, r.ref, r.dv);
        QString estado = textoEstado(r, fatos.vContaAberta, os, vistoriaConcluida);
        // The schedule note is added after the state with a bar between them, or stands alone when
        // there is no state text.
        if (!ag.obs.trimmed().isEmpty())
            estado = (estado.trimmed().isEmpty() ? QString() : estado + " | ") + ag.obs;
        cel[12] = estado;
        const QString chave = dataChave(r.data);
        const QString prefixo = chaveSituacao(l.estado);
        cel[13] = prefixo.isEmpty() ? QString() : prefixo + chave;
        cel[14] = chave;
        // The date at the end of this key and the next settles ties: rows with the same street or
        // the same type fall in date order.
        cel[15] = ruaTexto + " " + chave;
        cel[16] = r.descricao.trimmed() + " " + chave;
        if (cfg.vColetorAtivo) {
            // A missing order and an order never sent to a collector look the same, a dash in both
            // cells.
            const bool semArq = !os || os->numarq == 0;
            cel[17] = semArq ? QString("-") : QString::number(os->numarq);
            cel[18] = semArq ? QString("-") : os->dataprocarq;
            cel[19] = equipeTexto;
        }
        cel[21] = r.codEquipe;
        cel[22] = QString::number(cfg.legenda[int(l.estado)]);
        if (os && cfg.coletorOnLine && k.retornados.contains({{os->num, os->ano}, {r.num, r.ref}})) {
            l.retornoColetor = true;
            cel[cfg.vColetorAtivo ? 17 : 14] = "3";
        }
        res.linhas.push_back(std::move(l));
    }

    void requerimento(const DadosReq &r)
    {
        const ChaveReq chave{r.num, r.ref};
        const bool comEquipe = f.equipe >= 0;
        // An active schedule takes the request off the general list, and only a load for a team
        // still shows it.
        if (!comEquipe && k.agendaAtiva.contains(chave))
            return;
        const qint32 num = qint32(r.num);
        // Other months are skipped because their numbers cannot be compared with the current
        // month's. The mark starts at the number received and only rises.
        if (r.ref == cfg.vDataRefAtual && num > res.vUltNumRequerimento)
            res.vUltNumRequerimento = num;
        const int sit = r.situacao;
        // State 2 has no deadline, so its request is never late whatever its age.
        const Prazo prazo = sit == 2 ? Prazo{} : CalculaPrazo(r.data, r.tempo, agora);
        const Agenda ag = leAgenda(c, r, agora);
        // Scheduled, but not postponed to a later day. A postponed schedule that falls today still
        // passes.
        if (f.agendadas && !(ag.agendada && !(ag.prorrogada && !ag.hoje)))
            return;
        // Scheduled, and either postponed or due today, so a schedule for today passes this filter
        // and the one above alike.
        if (f.prorrogadas && !(ag.agendada && (ag.prorrogada || ag.hoje)))
            return;
        // Postponed to a later day: never "to execute".
        const bool adiada = ag.agendada && ag.prorrogada && !ag.hoje;
        // Pointers into this list are kept in `ordens`, so it has to live until the end of the
        // method. Being const, it is not detached by the loops over it.
        const QVector<DadosOS> todas = k.os.value(chave);
        FatosLinha fatos;
        fatos.emite_os = r.emite;
        fatos.OSconfirmada = r.conf;
        fatos.situacao = sit;
        fatos.primeiraOS = primeiraOS(todas);
        fatos.vContaAberta = sit <= 2 && k.contaAberta.contains(chave);
        fatos.vCorArquivoForaPrazo = cfg.vCorArquivoForaPrazo;
        fatos.controle8 = cfg.controle8;
        fatos.agendada = ag.agendada;
        fatos.prorrogada = ag.prorrogada;
        fatos.agendaHoje = ag.hoje;
        fatos.agendamentoCancelado = k.agendaCancelada.contains(chave);
        fatos.vForaPrazo = prazo.vForaPrazo;
        // The plain comparisons come first so that Vistorias_Concluidas, which is given the
        // connection, is asked only about the few requests in this state. Such a request gets a
        // single row without an order, or none, and its orders are never listed.
        if (r.tipo == 1 && sit == 96 && (cfg.vOS_divide_natureza == "S" || cfg.vOS_divide_natureza == "X") &&
            Vistorias_Concluidas(c, cfg.vOS_divide_natureza, num, r.ref)) {
            if (!f.emExecucao || (VerificaEmExecucao(fatos, false) && !adiada))
                linha(r, nullptr, fatos, prazo, ag, true, "-");
            return;
        }
        const bool ocultaVistorias = ultimaExecutadaFechada(todas);
        // Filtering comes before the empty test on purpose: a request whose orders are all
        // filtered out is then treated as one without orders and can still get its own row.
        QVector<const DadosOS *> ordens;
        for (const DadosOS &o : todas) {
            if (ocultaVistorias && o.natureza.startsWith("VISTORIA", Qt::CaseInsensitive))
                continue;
            if (cfg.vGrupoPorOperador && cfg.vOS_divide_natureza != "N" && !k.tiposOperador.contains(o.tipoReq))
                continue;
            ordens << &o;
        }
        if (ordens.isEmpty()) {
            if (f.emExecucao && !(VerificaEmExecucao(fatos, false) && !adiada))
                return;
            if (f.ocultaApenasReq)
                return;
            linha(r, nullptr, fatos, prazo, ag, false, "-");
            return;
        }
        for (const DadosOS *o : ordens) {
            const QString &so = o->situacao;
            // These states are left out of the grid. A request whose remaining orders are all in
            // them gets no row at all, unlike one with no orders left after the filters above.
            if (so == "1" || so == "2" || so == "3" || so == "5")
                continue;
            if (so == "4" && f.ocultaIndeferidas)
                continue;
            // Each order works on its own copy, so its deadline and file do not leak into the next
            // one. The request's first order and bill stay shared by all its rows.
            FatosLinha fo = fatos;
            fo.os = fatosOS(*o);
            const ChaveOSReq chaveOS{{o->num, o->ano}, {r.num, r.ref}};
            fo.emArquivoAberto = k.itensAbertos.contains({chaveOS, o->numarq});
            Prazo po = prazo;
            // The allowance still comes from the request's type, but the clock starts at the
            // order's issue and not at the request's date.
            if (cfg.prazoPorOS)
                po = sit == 2 ? Prazo{} : CalculaPrazo(o->emissao, r.tempo, agora);
            fo.vForaPrazo = po.vForaPrazo;
            if (f.emExecucao && !(VerificaEmExecucao(fo, true) && !adiada))
                continue;
            linha(r, o, fo, po, ag, false, k.equipeColetor.value(chaveOS, "-"));
        }
    }
};

} // namespace

int Contadores::total() const
{
    int t = 0;
    for (int n : qtd)
        t += n;
    return t;
}

// The first letter gives the unit and the last three digits the amount: "H048" is 48 hours, and
// any letter other than H counts days. Both dates must carry the same time label, or the delay
// would be off by the difference.
Prazo CalculaPrazo(const QDateTime &base, const QString &tempo, const QDateTime &agora)
{
    Prazo p;
    const QString t = tempo.trimmed();
    const QString quantos = t.right(3);
    // A short text, an amount of "000" or a missing base date means no deadline, so the row is
    // never late and both texts stay empty.
    if (t.size() < 4 || quantos == "000" || !base.isValid())
        return p;
    const int n = quantos.toInt();
    const QDateTime prazo = t.startsWith('H', Qt::CaseInsensitive) ? base.addSecs(qint64(n) * 3600) : base.addDays(n);
    // A deadline that falls exactly now is already late, with a delay of zero.
    if (prazo > agora)
        return p;
    p.vForaPrazo = true;
    p.vPrazoTexto = dataTexto(prazo, false);
    const qint64 seg = prazo.secsTo(agora);
    // 90061 seconds late gives 1 day and 3661 left over, written "1d e 01:01:01h".
    const qint64 dias = seg / 86400, resto = seg % 86400;
    p.vAtrasoTexto = QString::number(dias) + "d e " + zeros(resto / 3600, 2) + ":" + zeros(resto / 60 % 60, 2) + ":" +
                     zeros(resto % 60, 2) + "h";
    return p;
}

// Order 123 of 2024 with digit 5 becomes "000123.2024-5". CancelaLinhaPainel cuts the number and
// the year back out by position, so the widths must not change.
QString TextoNumOS(qint64 num, qint64 ano, qint64 dv)
{
    return zeros(num, 6) + "." + QString::number(ano) + "-" + QString::number(dv);
}

QString TextoNumRequerimento(qint64 num, const QString &dataRef, qint64 dv)
{
    const QString ref = dataRef.trimmed();
    // The month is stored year first and shown month first, so only its first four and last two
    // characters are used and whatever separates them is dropped.
    return zeros(num, 6) + "." + ref.right(2) + ref.left(4) + "-" + QString::number(dv);
}

int ColunaOrdem(int opcao)
{
    // The option is an index into this table, so new ones go at the end. A value outside it falls
    // back to column 14, the request's date.
    static const int colunas[] = {14, 15, 16, 13, 5, 23};
    return opcao >= 0 && opcao < 6 ? colunas[opcao] : 14;
}

void OrdenaLinhas(QVector<LinhaPainel> &linhas, int coluna)
{
    // The rows are large: sort their positions, then move each row once.
    QVector<int> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        // Compares character codes, not locale rules. This suits the date keys, but accented
        // letters sort after the plain ones.
        return QString::compare(linhas[a].celulas[coluna], linhas[b].celulas[coluna], Qt::CaseSensitive) < 0;
    });
    QVector<LinhaPainel> ordenadas;
    ordenadas.reserve(linhas.size());
    // Each position appears exactly once in `ordem`, so no row is moved from twice. `linhas` holds
    // emptied rows until the assignment below.
    for (int i : ordem)
        ordenadas.push_back(std::move(linhas[i]));
    linhas = std::move(ordenadas);
}

ConsultaCarga LeituraDaCarga(const db::Connection &c, const ConfigPainel &cfg, const FiltroPainel &f, LeituraCarga l)
{
    // Asks for the full period, so the zero passed as last number is never used.
    Periodo p = periodoCarga(f, cfg, true, 0);
    switch (l) {
    case LeituraCarga::Ordens:
        return {sqlOrdensDoPeriodo(c, p), p.binds};
    case LeituraCarga::Agendamentos:
        return {sqlAgendamentosDoPeriodo(c, p), p.binds};
    case LeituraCarga::ItensColetor:
        break;
    }
    return {sqlItensAbertos(c, juntaOSDoItem(c, tabReq(c, "OS"), juntaReqDaOS(c)), p), p.binds};
}

// The settings are taken by value because leAjustesCarga may change them, and the caller's copy
// must stay as it was.
ResultadoCarga Preenche_Grid(db::Connection &c, ConfigPainel cfg, const FiltroPainel &f, bool completa,
                             qint32 ultNum, const QDateTime &agora, const ProgressoCarga &progresso)
{
    ResultadoCarga res;
    // Set before the early returns, so a load that finds nothing hands back the number it was
    // given and the next one starts from the same place.
    res.vUltNumRequerimento = ultNum;
    // The tick's news check: the month's highest number is one seek in the
    // index by month and number, where the filtered read would walk the
    // period (by its date) to find nothing.
    if (!completa &&
        c.scalar("SELECT MAX(num_requerimento) FROM " + tabReq(c, "Requerimento") + " WHERE data_ref_requerimento = ?",
                 {cfg.vDataRefAtual})
                .toLongLong() <= ultNum)
        return res;
    const db::Rows reqs = leRequerimentos(c, cfg, f, completa, ultNum);
    res.requerimentosLidos = int(reqs.size());
    if (reqs.isEmpty())
        return res;
    // Runs only when there are requests to show, and after they were read: what it changes affects
    // the sets and the rows, not which requests were selected.
    if (cfg.leAjustesCarga)
        cfg.leAjustesCarga(cfg);
    // Each request's orders and schedules are looked up once by its key:
    // PostgreSQL, which sees the same request numbers in every month, would
    // put a cache before each look-up that never hits and costs more than
    // the look-up (a third of the orders' read at ten years of requests).
    db::Transaction semCache(c);
    db::planWithoutLookUpCache(c);
    const Conjuntos k = leConjuntos(c, cfg, periodoCarga(f, cfg, completa, ultNum), reqs);
    // Closed as soon as the sets are read, so the walk with its own small queries and progress
    // calls does not hold this transaction open.
    semCache.commit();
    res.linhas.reserve(reqs.size() * 2);
    // Puts the present time in the same form as dataHora gives the stored dates: local digits
    // labelled UTC.
    const QDateTime relogio(agora.date(), agora.time(), Qt::UTC);
    Passeio passeio{c, cfg, f, k, relogio, res};
    for (const db::Row &r : reqs) {
        passeio.requerimento(dadosReq(r));
        // Asked after each request, so a stop never cuts one request's rows in half. The rows
        // built so far are returned, flagged as an interrupted load.
        if (progresso && !progresso(res)) {
            res.interrompida = true;
            break;
        }
    }
    return res;
}

} // namespace rq::painel
