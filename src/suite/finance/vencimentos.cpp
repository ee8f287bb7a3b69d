/*
 * Decides replacement due dates from fixed rules and finds business days. A rule compares the
 * bill's date, the month being processed or the customer's record with its own conditions and
 * yields a fixed date or a date some days later, which the calendar table may replace in turn.
 * When a condition fails, the due date the caller already had is returned. The business-day search
 * is independent of the rules and steps one day at a time through weekends and the holiday table.
 */
#include "suite/finance/vencimentos.h"

#include "common/erros.h"
#include "common/regras.h"

namespace suite {

namespace {

QDate dia(int d, int m, int a) { return QDate(a, m, d); }

// Both ends are inclusive. An invalid `ate` leaves the window open-ended, which is how rules 11
// and 22 pass {}.
bool entre(const QDate &d, const QDate &de, const QDate &ate) { return d >= de && (!ate.isValid() || d <= ate); }

// The calendar's replacement of d + n, or d + n itself.
QDate movida(db::Connection &c, const QDate &d, int n)
{
    // The calendar is asked about the moved date, not the original one: 10 April 2020 plus 90 days
    // looks up 9 July 2020.
    const QDate alvo = d.addDays(n);
    const db::Rows r = c.query("SELECT data_prorrog FROM " + rq::tabContas(c, "Vencimento") +
                                   " WHERE data_venc = ? LIMIT 1",
                               {alvo.startOfDay()});
    // A calendar row without a replacement date counts as no row.
    if (r.isEmpty() || r[0].at(0).isNull())
        return alvo;
    return r[0].dateTime("data_prorrog").date();
}

// The month after the last closed one ("yyyymm"); today's without one.
QString mesProcessamento(db::Connection &c)
{
    const QString fechado = c.scalar("SELECT data_ult_fech FROM " + rq::tabContas(c, "Controle") +
                                         " WHERE cod_controle = 1")
                                .toString()
                                .trimmed();
    // With "202003" as the last closed month, the month being processed is "202004".
    return fechado.isEmpty() ? QDate::currentDate().toString("yyyyMM") : rq::MesSeguinte(fechado, 35);
}

// The members are filled by position from the query in `cliente`, so their order must stay that of
// its SELECT list.
struct Cliente {
    qint64 dom = 0, com = 0, ind = 0, pub = 0, out = 0, tipoDom = 0, tipoCom = 0, consMedio = 0;
};

// False for a code that is not a number or has no customer row; `u` is then left as it was, and
// the rules that need it keep the current due date.
bool cliente(db::Connection &c, const QString &cod, Cliente &u)
{
    bool ok = false;
    const qint64 lig = cod.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const db::Rows r = c.query("SELECT economia_dom, economia_com, economia_ind, economia_pub, economia_out, "
                               "tipo_dom, tipo_com, cons_medio FROM " +
                                   rq::tabContas(c, "USUARIO") + " WHERE cod_ligacao = ?",
                               {lig});
    if (r.isEmpty())
        return false;
    const db::Row &x = r[0];
    u = {x.integerAt(0), x.integerAt(1), x.integerAt(2), x.integerAt(3), x.integerAt(4),
         x.integerAt(5), x.integerAt(6), x.integerAt(7)};
    return true;
}

} // namespace

// `d` is the bill's due date and is what the windows test; `VencAtual` is only the answer when a
// rule does not apply. Rule numbers without a case also return it. A new rule has to keep that
// fallback on each of its paths.
QDate Calcula_VencimentoEspecial(db::Connection &contas, const QDate &d, const QDate &VencAtual, int Regra,
                                 const QString &cod_ligacao)
{
    Cliente u;
    // The customer is read on demand, so rules without a customer condition cost no query for it.
    const auto comCliente = [&] { return cliente(contas, cod_ligacao, u); };
    switch (Regra) {
    case 1:
        return entre(d, dia(26, 2, 2021), dia(26, 5, 2021)) ? movida(contas, d, 90) : VencAtual;
    case 2:
        return entre(d, dia(25, 3, 2020), dia(4, 12, 2020)) ? movida(contas, d, 90) : VencAtual;
    case 3:
        return entre(d, dia(30, 3, 2020), dia(30, 4, 2020)) ? dia(30, 5, 2020) : VencAtual;
    case 4:
    case 21:
        return entre(d, dia(1, 4, 2020), dia(30, 6, 2020)) ? movida(contas, d, 90) : VencAtual;
    case 5:
        if (!comCliente())
            return VencAtual;
        return entre(d, dia(1, 3, 2020), dia(30, 6, 2020)) && (u.dom > 0 || u.com > 0) ? dia(1, 7, 2020) : VencAtual;
    case 8:
        return entre(d, dia(23, 3, 2020), dia(22, 6, 2020)) ? movida(contas, d, 90) : VencAtual;
    case 9:
        return entre(d, dia(1, 4, 2020), dia(31, 5, 2020)) ? dia(1, 7, 2020) : VencAtual;
    case 11:
        if (!comCliente())
            return VencAtual;
        // Stricter than rule 5: a count above zero is not enough, the matching type must be above
        // zero too.
        return entre(d, dia(1, 5, 2020), {}) && ((u.tipoCom > 0 && u.com > 0) || (u.tipoDom > 0 && u.dom > 0))
                   ? movida(contas, d, 90)
                   : VencAtual;
    case 12: {
        // This rule needs both the processing month and one of three exact due dates; a bill of
        // that month due on 12 May 2020 keeps its date.
        if (mesProcessamento(contas) != "202004")
            return VencAtual;
        if (d == dia(10, 5, 2020))
            return dia(10, 12, 2020);
        if (d == dia(15, 5, 2020))
            return dia(15, 12, 2020);
        // 20 December 2020 is a Sunday, so this date lands on the 21st instead of keeping its day
        // like the other two.
        if (d == dia(20, 5, 2020))
            return dia(21, 12, 2020);
        return VencAtual;
    }
    case 14:
        if (!comCliente())
            return VencAtual;
        return entre(d, dia(1, 5, 2020), dia(30, 6, 2020)) && (u.com > 0 || u.dom > 0) && u.consMedio <= 20
                   ? movida(contas, d, 30)
                   : VencAtual;
    case 16:
        return entre(d, dia(11, 6, 2021), dia(9, 9, 2021)) ? movida(contas, d, 90) : VencAtual;
    case 17:
        return d == dia(28, 5, 2020) ? movida(contas, d, 60) : VencAtual;
    case 19:
        return entre(d, dia(1, 6, 2020), dia(28, 6, 2020)) ? movida(contas, d, 90) : VencAtual;
    case 22:
        return entre(d, dia(1, 4, 2020), {}) ? movida(contas, d, 90) : VencAtual;
    case 23: {
        // Here the month alone decides; `d` is not looked at.
        const QString mes = mesProcessamento(contas);
        if (mes == "202003")
            return dia(15, 10, 2020);
        if (mes == "202004")
            return dia(15, 11, 2020);
        if (mes == "202005")
            return dia(15, 12, 2020);
        return VencAtual;
    }
    case 26: {
        if (!comCliente())
            return VencAtual;
        // Only one kind of unit may be present. Two `dom` units of type 1 with every other count
        // at 0 qualify; adding a single `com` unit makes both tests fail.
        const bool soResidencial = u.dom > 0 && u.tipoDom == 1 && u.com == 0 && u.ind == 0 && u.pub == 0 && u.out == 0;
        const bool soComercial = u.com > 0 && u.tipoCom == 1 && u.dom == 0 && u.ind == 0 && u.pub == 0 && u.out == 0;
        return entre(d, dia(10, 4, 2021), dia(31, 5, 2021)) && (soResidencial || soComercial) ? movida(contas, d, 30)
                                                                                              : VencAtual;
    }
    default:
        return VencAtual;
    }
}

// The first candidate is `Data` moved by the whole of `Dias`, counted in calendar days; only the
// steps after it look for a business day. A Friday plus 1 is a Saturday and ends on Monday if that
// is no holiday, while a Monday with -1 goes back through Sunday and Saturday to Friday.
QDate Proximo_DiaUtil(db::Connection &contas, const QDate &Data, int Dias)
{
    const QString feriados = rq::tabContas(contas, "feriado");
    QDate candidata;
    int dias = Dias;
    rq::Protecao p;
    const bool ok = p([&] {
        for (int i = 0; i < 100; ++i) {
            candidata = Data.addDays(dias);
            // Qt numbers Monday 1 to Sunday 7. A weekend is rejected without asking the holiday
            // table.
            const bool fimDeSemana = candidata.dayOfWeek() >= 6;
            // Holidays are matched by day and month without the year, so a row applies every year;
            // a holiday that changes date needs its row changed.
            if (!fimDeSemana && !contas.scalar("SELECT 1 FROM " + feriados + " WHERE data = ? LIMIT 1",
                                               {candidata.toString("ddMM")})
                                     .isValid())
                return;
            // With `Dias` 0 the search goes forward.
            dias += Dias < 0 ? -1 : 1;
        }
    });
    if (ok)
        return candidata;
    return p.resposta == 2 ? Data : rq::kDataZeroServidor.date();
}

} // namespace suite
