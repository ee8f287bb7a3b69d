// The bill reports' formula texts, assembled from their pieces: readings of
// the register's history slots (nine digits, occurrence code, day, month,
// year), chained from the slot dated as the bill's reading.
#include "schema/formulas_rpt.h"

#include <QStringList>

#include <functional>

namespace schema {

// A namespace of their own: the short names would meet others of the unity build.
namespace formulas {
namespace {

using Pecas = QStringList;

// campo("USUARIO", 3) gives {USUARIO.leitura3}: a reference for the report to resolve, nothing is
// read here.
QString campo(const QString &tabela, int k) { return QString("{%1.leitura%2}").arg(tabela).arg(k); }

QString data(int k)
{
    // Characters 12-13 are the day, 14-15 the month and 16-19 the year; Date takes them year
    // first.
    const QString s = campo("USUARIO", k);
    return QString("Date ( Val (Mid (%1,16,4)), Val (Mid (%1,14,2)), Val (Mid (%1,12,2)))").arg(s);
}

QString valor(const QString &tabela, int k) { return QString("ToNumber (%1[1 to 9])").arg(campo(tabela, k)); }
QString valor(int k) { return valor("USUARIO", k); }

QString dataTexto(int k)
{
    return QString("Mid (%1,12,2) + '/' + Mid (%1,14,2) + '/' + Mid (%1,16,4)").arg(campo("USUARIO", k));
}

QString mes(int k) { return QString("Mid (%1,14,2)").arg(campo("USUARIO", k)); }

QString mesAno(int k) { return mes(k) + " & \"/\" & " + QString("Mid (%1,16,4)").arg(campo("USUARIO", k)); }

// Consumption of slot j: its reading less the one before, or less the
// number kept behind the slot's tag in the e-mail field ("-1"), or over
// the register's roll-over.
Pecas consumo(int j)
{
    // Slot j - 1 must exist, so j has to be 2 or more; mesmoMes and dePeriodo choose their lowest
    // slot to keep to this.
    const QString s = campo("USUARIO", j), a = campo("USUARIO", j - 1);
    // Slot 5 looks for #05. The tag has three characters, so the kept number starts 3 past its
    // position. Without the tag, the whole reading counts as consumption.
    const QString tag = QString("#%1").arg(j, 2, 10, QChar('0'));
    // On a roll-over, a reading of 15 after 9990 gives 15 + 10000 - 9990 = 25; a meter number
    // starting with F adds 100000 instead.
    return {QString("if Mid (%1,10, 2) <> {@vViradaHidr} then").arg(s),
            QString("if Mid (%1,10, 2) <> '-1' then").arg(s),
            QString("ToNumber (Left (%1, 9)) -  ToNumber (Left (%2, 9))").arg(s, a),
            "else",
            QString("if INSTR(1, {USUARIO.email},'%1') = 0 then").arg(tag),
            QString("ToNumber (Left (%1, 9))").arg(s),
            "else",
            QString("ToNumber (Left (%1, 9)) - ToNumber(Mid({USUARIO.email}, InStr(1, {Usuario.email}, '%2') + 3,9))")
                .arg(s, tag),
            "else",
            "if Left ({Usuario.hidrometro}, 1) = 'F' Then",
            QString("(ToNumber (Left (%1, 9)) + 100000) -  ToNumber (Left (%2, 9))").arg(s, a),
            "else",
            QString("(ToNumber (Left (%1, 9)) + 10000) -  ToNumber (Left (%2, 9))").arg(s, a)};
}

// Days from the reading of slot j - 1 to that of slot j; 0 when either
// date is missing.
Pecas intervalo(int j)
{
    // A zero day, month or year marks a date as missing. Readings of 31/01 and 28/02 give 28.
    const QString s = campo("USUARIO", j), a = campo("USUARIO", j - 1);
    return {QString("if ( Mid (%1,12, 2) <> '00' and Mid (%1, 14, 2)  <> '00' and Mid (%1, 16, 4) <> '0000')   and    "
                    "( Mid (%2,12, 2) <> '00' and Mid (%2, 14, 2) <> '00' and Mid (%2, 16, 4) <> '0000')   then")
                .arg(s, a),
            QString("ToNumber ( Date (ToNumber (Mid (%1, 16, 4)), ToNumber (Mid (%1, 14, 2)), ToNumber (Mid (%1,12, 2))) - "
                    "Date( ToNumber (Mid (%2, 16, 4)), ToNumber (Mid (%2, 14, 2)), ToNumber (Mid (%2,12, 2))) )")
                .arg(s, a),
            "else",
            "0"};
}

const QString kGuarda = "if Length (Trim (ToText ({@DataLeitura})))  > 0 then";

QString ancoraData(int k) { return "if " + data(k) + " = {@DataLeitura} then"; }

QString ancoraMes(int k)
{
    // The month comes from characters 4 and 5 of the date's text, which counts on day/month order.
    // The bill's own reading is left out, so only another one in that month matches.
    return "if " + mes(k) + " = Mid (ToText ({@DataLeitura}),4,2) and " + data(k) + " <> {@DataLeitura} then";
}

// The bill's reference month is the one after the last closing; with
// `aPartir` the year and the month need only reach it.
QString mesProcessamento(const QString &dataRef, bool aPartir = false)
{
    const QString op = aPartir ? ">=" : "=";
    const QString ref = QString("Date(Val (Left (%1,4)), Val (Right (%1,2 )), 1 )").arg(dataRef);
    // 35 days from the first of a month always land in the next one: 1 January gives 5 February, 1
    // December gives 5 January.
    const QString fech = "(Date(Val (Left ({CONTROLE.data_ult_fech},4)),  Val (Right ({CONTROLE.data_ult_fech},2 )), 1) + 35)";
    return QString("Year (%1) %3 Year (%2)   and    Month (%1) %3 Month (%2)").arg(ref, fech, op);
}

// The parts of one chain: ancora(k) tests slot k, valor gives the pieces for the slot n before it,
// ate is the lowest slot tested, falta answers when no slot matches and vazio when guarda fails.
// valor has no usable default, so each caller must set it.
struct Cadeia {
    QString guarda = kGuarda;
    std::function<QString(int)> ancora = [](int k) { return ancoraData(k); };
    std::function<Pecas(int)> valor;
    int n = 1;
    int ate = 2;
    Pecas falta;
    QString vazio;
};

Pecas ancorada(const Cadeia &c)
{
    // The last else belongs to the guard only because each inner if already has its own; pieces
    // from valor and falta must therefore close theirs too. With n = 1, a match on slot 14 gives
    // slot 13.
    Pecas p{c.guarda};
    for (int k = 14; k >= c.ate; --k)
        p << c.ancora(k) << c.valor(k - c.n) << "else";
    return p << c.falta << "else" << c.vazio;
}

Pecas mesmoMes(const std::function<Pecas(int)> &v, const QString &nenhum)
{
    Pecas p{kGuarda};
    // Stops at 2 because consumo and intervalo also read slot k - 1. The matched slot's own value
    // is used, not an earlier one.
    for (int k = 14; k >= 2; --k)
        p << ancoraMes(k) << v(k) << "else";
    return p << nenhum << "else" << nenhum;
}

Pecas anterior(const std::function<QString(int)> &v, const QString &senao, const QString &nada, bool aPartir)
{
    // When no slot carries the bill's date but its month passes the test, slot 14 serves as the
    // previous reading.
    return ancorada({.valor = [v](int k) { return Pecas{v(k)}; },
                     .falta = {"if " + mesProcessamento("{FATURAMENTO.data_ref}", aPartir) + " then", v(14), senao, nada},
                     .vazio = nada});
}

Pecas deMes(int n, const std::function<QString(int)> &v)
{
    // Without a match the count runs back from an imagined slot 15: n = 1 gives slot 14, n = 12
    // gives slot 3.
    const int f = 15 - n;
    return ancorada({.valor = [v](int k) { return Pecas{v(k)}; },
                     .n = n,
                     .ate = n + 1,
                     .falta = {"if " + mes(f) + " = '00' then", "''", "else", v(f)},
                     .vazio = "''"});
}

Pecas dePeriodo(int n, const std::function<Pecas(int)> &v)
{
    // v also reads the slot before its own, hence n + 2: for n = 12 only slot 14 is tested, and it
    // leads to slots 2 and 1.
    return ancorada({.valor = v, .n = n, .ate = n + 2, .falta = v(15 - n), .vazio = "0"});
}

// The work table's sheet: the first bill reads USUARIO, the second USUARIO_02.
Pecas daFolha(const QString &tabela, const QString &conta, const std::function<QString(int)> &v, const QString &nada)
{
    // Each bill of the sheet has its own reading date, which replaces {@DataLeitura} as the
    // anchor. A date of 31/12/99 skips the chain and gives nada.
    const QString dt = QString("{TEMPORARIO_CONTA.dt_leitura_%1}").arg(conta);
    return ancorada({.guarda = QString("if ToText (%1) <> '31/12/99'  then").arg(dt),
                     .ancora =
                         [tabela, dt](int k) {
                             const QString s = campo(tabela, k);
                             return QString("if Date ( Val(Mid (%1,16,4)), Val(Mid (%1,14,2)), Val(Mid (%1,12,2)))  = %2  then")
                                 .arg(s, dt);
                         },
                     .valor = [v](int k) { return Pecas{v(k)}; },
                     .falta = {"if " + mesProcessamento(QString("{TEMPORARIO_CONTA.data_ref_%1}").arg(conta)) + " then", v(14),
                               "else", nada},
                     .vazio = nada});
}

QString ultimosConsumos(const QString &conta, int inicio, int tamanho)
{
    QStringList l;
    // Takes the same cut from each of the twelve columns; Chr(13) sets them one below the other.
    for (int i = 1; i <= 12; ++i)
        l << QString("Mid ({TEMPORARIO_CONTA.ultimos_consumos%1_%2}, %3, %4)")
                 .arg(i, 2, 10, QChar('0'))
                 .arg(conta)
                 .arg(inicio)
                 .arg(tamanho);
    return l.join(" + Chr(13) + ");
}

// The order decides: a zero vr_auxiliar gives a blank whatever the service code is.
const Pecas kLinhaServico{"if {FATURAMENTO.vr_auxiliar} = 0 then",
                          "' '",
                          "Else",
                          "if {FATURAMENTO.cod_servico} = 1  then",
                          "{@Descr_Esgoto} + ' ' + {USUARIO.email_prop}",
                          "Else",
                          "if {FATURAMENTO.cod_servico} = 92  then",
                          "{@Descr_TBO_Esgoto} + ' ' + {USUARIO.email_prop}",
                          "Else",
                          "Trim ({SERVICO.nome_servico}) + ' ESGOTO'"};

Pecas pecas(int i)
{
    // valor has two overloads, so its bare name cannot become a std::function; the lambda picks
    // the USUARIO one.
    const auto val = [](int k) { return valor(k); };
    switch (i) {
    case 1:
    case 71:
        return anterior(val, "Else", "0", i == 71);
    case 2:
        return {"Maximum ({FATURAMENTO.leitura}, {FATURAMENTO.cod_ligacao})"};
    case 3:
    case 72:
        return anterior(dataTexto, "else", "'-'", i == 72);
    case 16:
        return mesmoMes([](int k) { return Pecas{mes(k)}; }, "''");
    case 29:
    case 46:
        return mesmoMes(consumo, "0");
    case 42:
    case 50:
        return mesmoMes(intervalo, "0");
    case 59:
        return daFolha("USUARIO", "01", val, "0");
    case 60:
        return daFolha("USUARIO_02", "02", [](int k) { return valor("USUARIO_02", k); }, "0");
    case 61:
        return {campo("USUARIO", 14) + "[1 to 9]"};
    case 62:
        return {QString("Mid (%1, 1, 9)").arg(campo("USUARIO", 14))};
    case 63:
        return {QString("Mid (%1, 1, 9)").arg(campo("USUARIO_02", 14))};
    case 64:
        return daFolha("USUARIO", "01",
                       [](int k) {
                           // The slot's last eight characters are the date run together: 15032024
                           // becomes 15/03/2024.
                           const QString r = QString("right({USUARIO.LEITURA%1},8)").arg(k);
                           return QString("LEFT(%1,2) + '/' + MID(%1,3,2) + '/' + RIGHT(%1,4)").arg(r);
                       },
                       "'-'");
    case 73:
        return kLinhaServico;
    default:
        break;
    }
    // From here on the index less a base tells how many slots to go back: 4 gives 1, 15 gives 12.
    if (i >= 4 && i <= 15)
        return deMes(i - 3, mes);
    if (i >= 65 && i <= 70)
        return deMes(i - 64, mesAno);
    if (i >= 17 && i <= 28)
        return dePeriodo(i - 16, consumo);
    if (i >= 43 && i <= 45)
        return dePeriodo(i - 42, consumo);
    if (i >= 30 && i <= 41)
        return dePeriodo(i - 29, intervalo);
    if (i >= 47 && i <= 49)
        return dePeriodo(i - 46, intervalo);
    if (i >= 51 && i <= 58) {
        // The cuts lie end to end: characters 1-2, 3-11, 12-14 and 15-22. Odd indices serve the
        // first bill, even ones the second: 56 gives p = 2, so three characters from 12 of bill
        // 02.
        static const int inicio[] = {1, 3, 12, 15}, tamanho[] = {2, 9, 3, 8};
        const int p = (i - 51) / 2;
        return {ultimosConsumos(i % 2 == 1 ? "01" : "02", inicio[p], tamanho[p])};
    }
    return {};
}

} // namespace
} // namespace formulas

// An index that pecas does not know gives an empty text, not an error.
QString RetornaFormulaRPT(int indice)
{
    // 72 and 73 keep one piece a line; the others run on one line.
    return formulas::pecas(indice).join(indice == 72 || indice == 73 ? "\r\n" : " ");
}

} // namespace schema
