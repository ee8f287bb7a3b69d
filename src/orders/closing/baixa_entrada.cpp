/*
 * Turns the texts of the closing's boxes and lists into typed values and back, and checks them on
 * the way. Numbers, dates and hours go through small hand-written readers, which the checks, the
 * audit comparison and the list lines share. The services and paving lists live as fixed-width
 * text lines, so a line is read back into its fields whenever a total changes. The rest works on
 * the database: the proposal of a map from the street's connections, the closing of a schedule,
 * and the change of a request's type with its audit rows.
 */
#include "orders/closing/baixa_entrada.h"
#include "platform/db/reserva.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "orders/returns/critica.h"
#include "platform/db/sqlitefold.h"
#include "platform/db/trava.h"
#include "requests/common/precos.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace rq::baixa {

namespace {

Aviso beAviso(const QString &texto, int estilo, bool beep = false)
{
    return Aviso{texto, estilo, "Controle de Dados", beep};
}

// The length is tested first, so callers may ask about positions past the end of the text and get
// false.
bool beDigitos(const QString &s, qsizetype de, qsizetype n)
{
    if (de + n > s.size())
        return false;
    for (qsizetype i = de; i < de + n; ++i)
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}

// The digits from `i` on; the position after them.
qsizetype beFimDigitos(const QString &s, qsizetype i)
{
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
        ++i;
    return i;
}

// "yyyy-mm-dd", optionally followed by " hh:mm" (or "T"), ":ss" and a
// fraction: the form a date takes as text.
bool beDataIso(const QString &s)
{
    // The order of the tests keeps the indexes in range: s[13] is reached only once the length is
    // known to be at least 16. This checks the form and not the calendar, so "2024-13-45" passes
    // here and is left to the date parser.
    const qsizetype n = s.size();
    if (n < 10 || !beDigitos(s, 0, 4) || s[4] != u'-' || !beDigitos(s, 5, 2) || s[7] != u'-' || !beDigitos(s, 8, 2))
        return false;
    if (n == 10)
        return true;
    if ((s[10] != u' ' && s[10] != u'T') || !beDigitos(s, 11, 2) || n < 16 || s[13] != u':' || !beDigitos(s, 14, 2))
        return false;
    // At 16 the hour and minute are behind. For "2024-03-01 08:30:15.250" the seconds move `i` to
    // 19 and the fraction to 23, the text's length. A fraction may also follow the minutes
    // directly, and anything left over refuses the text.
    qsizetype i = 16;
    if (i < n && s[i] == u':') {
        if (!beDigitos(s, i + 1, 2))
            return false;
        i += 3;
    }
    if (i < n && s[i] == u'.') {
        const qsizetype fim = beFimDigitos(s, i + 1);
        if (fim == i + 1)
            return false;
        i = fim;
    }
    return i == n;
}

// A signed decimal with digits on both sides of its point.
bool beDecimal(const QString &s)
{
    // "12.50" and "-3.0" match; "100", ".5" and "5." do not. Whole numbers must stay out, because
    // the caller strips trailing zeros and would turn "100" into "1".
    qsizetype i = s.startsWith(u'+') || s.startsWith(u'-') ? 1 : 0;
    const qsizetype inteiro = beFimDigitos(s, i);
    if (inteiro == i || inteiro >= s.size() || s[inteiro] != u'.')
        return false;
    const qsizetype fim = beFimDigitos(s, inteiro + 1);
    return fim > inteiro + 1 && fim == s.size();
}

// A database value as the audit and the comparison read it: dates in one
// form on both backends, numbers without trailing zeros. The shapes are
// matched by hand: an order's save compares every audited column.
QString beTextoValor(const QVariant &v)
{
    // Null and invalid values read as empty text, the same as an empty string.
    if (v.isNull() || !v.isValid())
        return {};
    const int t = v.typeId();
    if (t == QMetaType::QDateTime)
        return textoDataHora(v.toDateTime());
    if (t == QMetaType::QDate)
        return textoDataHora(v.toDate().startOfDay());
    const QString s = v.toString().trimmed();
    // SQLite keeps dates as text: read them back as dates.
    if (beDataIso(s)) {
        // left(19) drops a fraction of a second and the "T" becomes a space, so the same moment
        // written in different ways compares equal.
        QDateTime d = QDateTime::fromString(s.left(19).replace('T', ' '), "yyyy-MM-dd HH:mm:ss");
        if (!d.isValid())
            d = QDate::fromString(s.left(10), "yyyy-MM-dd").startOfDay();
        // A text with the form of a date that is no real date falls through and is returned as it
        // stands.
        if (d.isValid())
            return textoDataHora(d);
    }
    if (beDecimal(s)) {
        QString n = s;
        // "12.50" becomes "12.5"; "3.00" becomes "3." and then "3".
        while (n.endsWith('0'))
            n.chop(1);
        if (n.endsWith('.'))
            n.chop(1);
        return n;
    }
    return s;
}

// ---- line layouts ----

const fixo::Layout &layoutServico()
{
    // Each pair is a column, counted from 1, and a width; the fields adjoin and fill 72
    // characters. Field 6 is written blank. LeLinhaServico also finds the colon of an hour
    // quantity by a fixed offset, so a change of widths here has to be carried there.
    static const fixo::Layout l = {{1, 1},  {2, 3},   {5, 25},  {30, 9}, {39, 10},
                                   {49, 10}, {59, 10}, {69, 4, fixo::Tipo::Numero}};
    return l;
}

const fixo::Layout &layoutPavimento()
{
    // The fields adjoin and fill 61 characters. The first is 7 wide to hold "CALÇADA", and the
    // three 3-wide fields are separators that the reader skips.
    static const fixo::Layout l = {{1, 7}, {8, 3}, {11, 25}, {36, 3}, {39, 10}, {49, 3}, {52, 10}};
    return l;
}

// A number right-aligned in its column; false in `cabe` when it is wider.
QString beColuna(const QString &texto, int largura, bool &cabe)
{
    // `cabe` is only ever lowered here, so one flag can be passed through several columns and
    // still tell whether one of them was too narrow.
    if (texto.size() > largura)
        cabe = false;
    return fixo::AlinhaDireita(texto, largura);
}

// hours and minutes of an hour quantity, as "00.00" shows them.
QString beHoraMinuto(db::Dinheiro qtde)
{
    return zeros(requests::horasDe(qtde), 2) + ":" + zeros(requests::minutosDe(qtde), 2);
}


} // namespace

// ---- numbers ----

QString NumeroBr(db::Dinheiro v, int casas, int digitosInteiros)
{
    // Rounds first, pads the whole part to `digitosInteiros`, then groups it, so padding zeros are
    // grouped too: 12 with four whole digits and no decimals gives "0.012". The points go in from
    // the right, which keeps the positions still to come valid: 1234567.5 with two decimals gives
    // "1.234.567,50".
    const QString t = v.arredondado(casas).texto(casas);
    const bool neg = t.startsWith('-');
    QString inteira = t.mid(neg ? 1 : 0).section('.', 0, 0).rightJustified(digitosInteiros, '0');
    const QString frac = t.section('.', 1, 1);
    for (int i = int(inteira.size()) - 3; i > 0; i -= 3)
        inteira.insert(i, '.');
    return (neg ? "-" : "") + inteira + (casas > 0 ? "," + frac : QString());
}

namespace {

bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

// [+-], then digits with or without "." before every group of three, then
// "," and decimals; or "," and decimals alone. Its value in ten-thousandths
// (a fifth decimal rounds the fourth) in `v`; false when the text is no such
// number or too large. Read by hand: a regular expression's match and a
// second parse of the text cost more than the rest of a services line's
// read.
bool LeNumeroBrEm(const QString &t, qint64 &v)
{
    // Traced on "1.234,56789": the whole part is 1234, four decimals give 5678, and the fifth
    // digit, 9, rounds up, so `v` is 12345679. The sign is kept aside and applied last, so
    // negative values round away from zero.
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negativo = i < n && t[i] == u'-';
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qint64 inteira = 0;
    // `grupo` counts the digits since the last point. The first group may have one to three digits
    // and later ones exactly three, so "1234.567" is refused at its point and "1.23" after the
    // loop.
    int inteiros = 0, grupo = 0, pontos = 0;
    for (; i < n && t[i] != u','; ++i) {
        if (digito(t[i])) {
            // The overflow is caught before the value is used; a long run of digits is refused
            // instead of wrapping around.
            if (__builtin_mul_overflow(inteira, 10, &inteira) ||
                __builtin_add_overflow(inteira, t[i].unicode() - u'0', &inteira))
                return false;
            ++inteiros;
            ++grupo;
        } else if (t[i] == u'.' && grupo >= 1 && (pontos == 0 ? grupo <= 3 : grupo == 3)) {
            ++pontos;
            grupo = 0;
        } else {
            return false;
        }
    }
    if (pontos > 0 && grupo != 3)
        return false;
    qint64 frac = 0;
    int decimais = 0;
    bool sobe = false;
    if (i < n) {
        for (++i; i < n; ++i) {
            if (!digito(t[i]))
                return false;
            // Digits after the fifth are checked to be digits but do not change the value.
            if (decimais < 4)
                frac = frac * 10 + (t[i].unicode() - u'0');
            else if (decimais == 4)
                sobe = t[i] >= u'5';
            ++decimais;
        }
        // A lone comma is no number, while "5," reads as 5 and ",5" as one half.
        if (inteiros == 0 && decimais == 0)
            return false;
    } else if (inteiros == 0) {
        return false;
    }
    // Fewer than four decimals are scaled up: ",5" gives 5 and then 5000 ten-thousandths.
    for (int d = std::min(decimais, 4); d < 4; ++d)
        frac *= 10;
    // The rounding may carry into the whole part: ",99995" gives 9999 + 1, which is one whole
    // unit.
    if (__builtin_mul_overflow(inteira, 10000, &v) || __builtin_add_overflow(v, frac + (sobe ? 1 : 0), &v))
        return false;
    if (negativo)
        v = -v;
    return true;
}

} // namespace

db::Dinheiro LeNumeroBr(const QString &texto, bool *ok)
{
    qint64 v = 0;
    // A text that is no number yields zero, and so does an empty one. A caller that must tell this
    // from a typed zero has to pass `ok`.
    const bool valido = LeNumeroBrEm(texto.trimmed(), v);
    if (ok)
        *ok = valido;
    return valido ? db::Dinheiro::deDecimos4(v) : db::Dinheiro();
}

// ---- dates and hours ----

// The boxes' digits read by hand: each save reads every date and hour box
// more than once, and a format costs more than the save's statements.
namespace {
// The digits of a box as a number, and how many there were; -1 beyond `maximo`.
int digitosDaCaixa(const QString &texto, int maximo, qint64 &valor)
{
    // Characters other than digits are skipped, so a box reads the same with or without its
    // separators.
    int n = 0;
    valor = 0;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') {
            if (++n > maximo)
                return -1;
            valor = valor * 10 + (c.unicode() - u'0');
        }
    return n;
}
} // namespace

QDate DataDaCaixa(const QString &texto)
{
    // The value is split from the right: 1032024 leaves 2024 as the year, 103 % 100 = 3 as the
    // month and 1 as the day. Six digits leave the day at 0, so a date typed with a two-digit year
    // comes back invalid. No digits, or more than eight, give a null date.
    qint64 v = 0;
    // Missing digits count as zeros on the left: "1032024" is 01/03/2024.
    if (digitosDaCaixa(texto, 8, v) <= 0)
        return {};
    return QDate(int(v % 10000), int(v / 10000 % 100), int(v / 1000000));
}

QTime HoraDaCaixa(const QString &texto)
{
    qint64 v = 0;
    // The zeros go on the right, so an hour below ten needs its leading zero: "8:30" becomes 8300,
    // hour 83, and the result is invalid.
    const int n = digitosDaCaixa(texto, 4, v);
    if (n <= 0)
        return {};
    // Missing digits are zeros on the right: "083" is 08:30.
    for (int k = n; k < 4; ++k)
        v *= 10;
    return QTime(int(v / 100), int(v % 100));
}

QString HoraCompleta(const QString &texto)
{
    // Empty text means that no valid hour could be read; ConfereHora relies on this to refuse.
    const QTime h = HoraDaCaixa(texto);
    if (!h.isValid())
        return {};
    QString t;
    poeZeros(t, h.hour(), 2);
    t += u':';
    poeZeros(t, h.minute(), 2);
    return t;
}

QString Controle30()
{
    // With nothing stored the answer is "SIM", the setting under which Verifica_HorasOS demands
    // both hours.
    const QString v = LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 30);
    return v.isEmpty() ? QString("SIM") : v;
}

ChecagemHoras Verifica_HorasOS(const QString &dataExec, const QString &horaInicio, const QString &dataTermino,
                               const QString &horaTermino, const QString &controle30)
{
    // Blank hours are settled first: refused, or with "NÃO" replaced by zeros. Typed hours must
    // form valid moments in order. The caller learns the outcome from `ok`, the notice, the box to
    // focus and preencheZeros.
    ChecagemHoras c;
    const QString c30 = controle30.isEmpty() ? QString("SIM") : controle30;
    // Changes the captured `c` and returns a copy of it, so a return and an assignment both carry
    // the refusal. The focus goes to the start hour only when that box is blank.
    auto recusa = [&](const QString &texto) {
        c.ok = false;
        c.recusa = beAviso(texto, caixa::Critico, true);
        c.focoInicio = horaInicio.trimmed().isEmpty();
        return c;
    };
    QString hi = horaInicio.trimmed(), ht = horaTermino.trimmed();
    if (hi.isEmpty() || ht.isEmpty()) {
        if (c30 != u("NÃO"))
            return recusa(u("É necessário digitar a hora de início e término da OS. Verifique...!"));
        // One blank hour is enough for both to count as 00:00. The dates are not looked at on this
        // path, and preencheZeros tells the caller that zeros stand for the hours.
        c.preencheZeros = true;
        hi = ht = "00:00";
    } else {
        const QDate de = DataDaCaixa(dataExec), dt = DataDaCaixa(dataTermino);
        const QTime ti = HoraDaCaixa(hi), tt = HoraDaCaixa(ht);
        // Without valid dates and hours the order of the moments is unknown:
        // it never passes unchecked.
        if (!de.isValid() || !dt.isValid() || !ti.isValid() || !tt.isValid())
            return recusa(u("Data ou hora de início e término da OS inválida. Verifique...!"));
        if (de >= dt && ti > tt)
            return recusa(u("A hora da início não pode ser maior que a de término. Verifique...!"));
    }
    if (!(c30 == "SIM" && !ht.isEmpty() && !c.preencheZeros))
        return c;
    // Only typed hours that were found valid get here. Comparing whole moments also catches a
    // start day after the end day with an earlier hour, such as 05/03 08:00 against 04/03 10:00,
    // which the test above lets by.
    const QDateTime inicio(DataDaCaixa(dataExec), HoraDaCaixa(hi));
    const QDateTime fim(DataDaCaixa(dataTermino), HoraDaCaixa(ht));
    if (inicio > fim) {
        c = recusa(u("Hora inicial maior que a Hora do término da O.S! "));
        // Both hours are filled here, so the refusal alone would not have sent the focus to the
        // start.
        c.focoInicio = true;
    }
    return c;
}

namespace {

// What both date boxes check first: something typed, a date, not after today.
bool beDataAceita(const QString &texto, const QDate &hoje, DataConferida &r)
{
    // A blank box returns false without a refusal, so the caller sees neither a date nor a notice
    // and can let it pass silently.
    if (texto.trimmed().isEmpty())
        return false;
    const QDate d = DataDaCaixa(texto);
    if (!d.isValid()) {
        r.recusa = beAviso(u("Data inválida...!"), caixa::Informacao);
        return false;
    }
    if (d > hoje) {
        r.recusa = beAviso(u("Data MAIOR que a atual. Verifique...!"), caixa::Informacao);
        r.focaRecusa = true;
        return false;
    }
    r.data = d;
    return true;
}

} // namespace

DataConferida ConfereDataExecucao(const QString &texto, const QString &emissao, const QDate &hoje)
{
    // The two questions are independent and may both be set. They leave the date in the result, so
    // it is for the caller to ask them and to drop the date on a no.
    DataConferida r;
    if (!beDataAceita(texto, hoje, r))
        return r;
    // Exactly ten days back raises no question: with today at 20/03, 10/03 passes and 09/03 asks,
    // naming 11 days.
    if (r.data < hoje.addDays(-10))
        r.perguntaDias = u("Já se passaram ") + QString::number(r.data.daysTo(hoje)) + u(" dias da execução.") +
                         "\r\n\r\n" + u("A data ") + r.data.toString("dd/MM/yyyy") + u(" está correta?");
    const QDate e = DataDaCaixa(emissao);
    // Without a readable issue date there is nothing to compare with, and the question is left
    // out.
    if (!emissao.trimmed().isEmpty() && e.isValid() && r.data < e)
        r.perguntaAntes = u("Data MENOR que a data da emissão. Deseja prosseguir?");
    return r;
}

DataConferida ConfereDataTermino(const QString &texto, const QString &inicio, const QDate &hoje)
{
    DataConferida r;
    if (!beDataAceita(texto, hoje, r))
        return r;
    // An end on the same day as the start is accepted here; the hours are compared elsewhere. A
    // blank or invalid start date skips the comparison. A refusal also clears the date already
    // taken, so no caller can use it by mistake.
    const QDate i = DataDaCaixa(inicio);
    if (i.isValid() && r.data < i) {
        r.data = {};
        r.recusa = beAviso(u("Data MENOR que a data inicial. Verifique...!"), caixa::Informacao);
        r.focaRecusa = true;
    }
    return r;
}

HoraConferida ConfereHora(const QString &texto)
{
    // The result has three forms: neither hour nor notice for a blank box, a notice for an
    // unreadable hour, and otherwise the hour as "hh:mm".
    if (texto.trimmed().isEmpty())
        return {};
    const QString h = HoraCompleta(texto);
    if (h.isEmpty())
        return {{}, beAviso(u("Hora inválida!"), caixa::Informacao)};
    return {h, {}};
}

Aviso ConfereMomentos(const QString &dataExec, const QString &horaInicio, const QString &dataTermino,
                      const QString &horaTermino)
{
    const QDateTime inicio(DataDaCaixa(dataExec), HoraDaCaixa(horaInicio));
    const QDateTime fim(DataDaCaixa(dataTermino), HoraDaCaixa(horaTermino));
    // Unlike Verifica_HorasOS, a moment without a valid date passes here, so the check can run
    // while boxes are still being filled. Equal moments pass too.
    if (inicio.isValid() && fim.isValid() && inicio > fim)
        return beAviso(u("Hora inicial maior que a Hora do término da O.S. Verifique! "), caixa::Critico, true);
    return {};
}

void LembraMapa(EstadoBaixa &e, const PropostaMapa &p)
{
    // The values are kept as proposed, including an unset route or sequence, and not in the padded
    // form that CaixasDoMapa shows.
    e.vMapaZona = p.zona;
    e.vMapaRota = p.rota;
    e.vMapaSetor = p.setor;
    e.vMapaQuadra = p.quadra;
    e.vMapaSubQuadra = p.subQuadra;
    e.vMapaLote = p.lote;
    e.vMapaSubLote = p.subLote;
    e.vMapaSequencia = p.sequencia;
}

CaixasMapa CaixasDoMapa(const PropostaMapa &p, bool rota2)
{
    // Without a connection on the street the boxes stay empty and a notice says why; with
    // connections but no zone they stay empty without one. `rota2` decides whether the boxes from
    // sector to sub-lot are proposed as well.
    CaixasMapa m;
    if (!p.temLigacao) {
        m.aviso = beAviso(u("Atenção...! Não será possível sugerir um mapa cadastral devido a inexistência de alguma "
                            "ligação no endereço indicado."),
                          caixa::Informacao, true);
        return m;
    }
    if (p.zona.trimmed().isEmpty())
        return m;
    m.zona = p.zona.trimmed();
    // A negative value leaves its box empty; otherwise it is padded, so route 3 shows "03" and
    // sequence 41 shows "0041".
    if (p.rota >= 0)
        m.rota = zeros(p.rota, 2);
    if (p.sequencia >= 0)
        m.sequencia = zeros(p.sequencia, 4);
    if (!rota2)
        return m;
    m.setor = zeros(p.setor, 2);
    m.quadra = zeros(p.quadra, 2);
    m.lote = zeros(p.lote, 2);
    if (!p.subQuadra.trimmed().isEmpty())
        m.subQuadra = p.subQuadra;
    if (!p.subLote.trimmed().isEmpty())
        m.subLote = p.subLote;
    return m;
}

QString NumOSFormatado(const QString &vNumOS)
{
    // Cut by position with no check of the length: "12345620241" gives "123456.2024-1".
    return vNumOS.left(6) + "." + vNumOS.mid(6, 4) + "-" + vNumOS.mid(10, 1);
}

int Checa_Modificacoes(db::Connection &c, const db::Row &osLido, const QMap<QString, QVariant> &novos,
                       qint64 codLigacao, const QString &vNumOS, const QString &janela)
{
    // Only these columns are audited; other changed values in `novos` pass without a row and are
    // not counted in the result.
    static const QString colunas[] = {"data_os_executado", "data_os_termino", "num_hidrometro", "Diametro_Hidr",
                                      "leitura_hidrometro", "duracao", "observacao", "Situacao", "cod_veiculo",
                                      "veiculoKM", "lacreHD"};
    // Taken once, so the rows of one save carry the same moment.
    const QString quando = textoDataHora(QDateTime::currentDateTime());
    QVector<AuditoriaCampo> mudancas;
    for (const QString &col : colunas) {
        QVariant novo;
        bool achou = false;
        for (auto it = novos.constBegin(); it != novos.constEnd(); ++it)
            if (db::sameColumnName(it.key(), col)) {
                novo = it.value();
                achou = true;
            }
        const QVariant antigo = osLido.value(col);
        // A column is compared only when it has a value on both sides, so filling an empty column
        // or setting one to null leaves no audit row.
        if (!achou || antigo.isNull() || !antigo.isValid() || novo.isNull() || !novo.isValid())
            continue;
        // Both sides take the same text form first, so "3.50" read from the table against 3.5 is
        // no change.
        const QString a = beTextoValor(antigo), n = beTextoValor(novo);
        if (a == n)
            continue;
        mudancas.append({col, a, n});
    }
    // The changes go as one set: no row decides on another.
    Grava_AuditoriaCamposEm(c, QString::number(codLigacao), "312", mudancas, quando, NumOSFormatado(vNumOS), "0", "N",
                            operadorAuditoria(), estado().NomeExecutavel, janela);
    return int(mudancas.size());
}

// ---- services ----

QString EscreveLinhaServico(const LinhaServico &l, bool *cabe)
{
    // Hours above 99 need their own test: right(5) cuts "100:30" to "00:30", which would fit the
    // column and pass for half an hour.
    bool ok = !(l.hora && requests::horasDe(l.qtde) > 99);
    const QString qtde = l.hora ? beHoraMinuto(l.qtde).right(5) : NumeroBr(l.qtde, 2);
    const QString linha = fixo::escreve(layoutServico(),
                                        {l.tipo.left(1), " - ", l.nome.trimmed().left(25), beColuna(qtde, 9, ok),
                                         beColuna(NumeroBr(l.valor, 2), 10, ok),
                                         beColuna(NumeroBr(l.parcelado, 2), 10, ok), QString(), zeros(l.codigo, 4)});
    // The code column has four digits, and LeLinhaServico needs the code whole to find the line
    // again.
    if (l.codigo > 9999 || l.codigo < 0)
        ok = false;
    if (cabe)
        *cabe = ok;
    return linha;
}

LinhaServico LeLinhaServico(const QString &linha)
{
    const QStringList f = fixo::le(layoutServico(), linha);
    LinhaServico l;
    l.tipo = f[0].trimmed();
    l.nome = f[2].trimmed();
    // The quantity is right-aligned in columns 30 to 38, so "hh:mm" puts its colon at offset 35. A
    // number with two decimals has its comma at that same place, which is how the two kinds are
    // told apart.
    l.hora = linha.mid(35, 1) == ":";
    if (l.hora)
        l.qtde = requests::quantidadeHoras(linha.mid(33, 2).toInt(), linha.mid(36, 2).toInt());
    else
        l.qtde = LeNumeroBr(f[3]);
    l.valor = LeNumeroBr(f[4]);
    l.parcelado = LeNumeroBr(f[5]);
    l.codigo = f[7].trimmed().toLongLong();
    return l;
}

void Calcula_PercDesconto(const EstadoBaixa &e, db::Dinheiro &valor, db::Dinheiro &parcelado)
{
    // `parcelado` is output only, while `valor` comes in and goes out rounded but without the
    // discount. With 100,00, a 10 percent discount and charge type 1 in 3 instalments, `parcelado`
    // goes to 90,00 and then 30,00, and `valor` stays 100,00. Rounding comes last, so the division
    // works on the unrounded amount.
    parcelado = valor;
    if (e.vDesconto > db::Dinheiro())
        parcelado = parcelado - requests::percentual(e.vDesconto, parcelado);
    // The test on vParcelas also keeps a zero count out of the division.
    if ((e.vTipoCobranca == 1 || e.vTipoCobranca == 2 || e.vTipoCobranca == 3) && e.vParcelas >= 1)
        parcelado = parcelado.dividido(e.vParcelas);
    valor = valor.arredondado(2);
    parcelado = parcelado.arredondado(2);
}

namespace {

struct BeServico {
    requests::Preco preco;
    QString nome;
    // "1" multiplies the price by vExtensaoRamalAgua and "2" by vExtensaoRamalEsgoto; other values
    // leave the price alone.
    QString metragem;
};

// A collector run reads each service once (retorno::ServicoRetorno).
std::optional<BeServico> beLeServico(db::Connection &c, EstadoBaixa &e, qint64 codigo, bool soTaxaPercentual = false)
{
    const db::Row r = retorno::ServicoRetorno(e, c, codigo);
    if (r.size() == 0)
        return std::nullopt;
    BeServico s{requests::precoDe(r), r.text("nome_servico"), r.text("multiplica_por_metragem").trimmed()};
    // With `soTaxaPercentual` a service without a percentage counts as not found, so the fee pass
    // leaves its line untouched.
    if (soTaxaPercentual && !(s.preco.perc_agua > db::Dinheiro() || s.preco.perc_esgo > db::Dinheiro()))
        return std::nullopt;
    return s;
}

Aviso beLargo()
{
    return beAviso(u("Quantidade ou valor maior do que a lista de serviços e materiais comporta. Verifique...!"),
                   caixa::Critico, true);
}

} // namespace

Aviso Atualiza_Valores(db::Connection &c, EstadoBaixa &e, ListaServicos &lista, const QString &tipo, qint64 codServico,
                       db::Dinheiro qtde, db::Dinheiro valor, db::Dinheiro parcelado, db::Dinheiro alterado)
{
    // Worked on copies: a refusal leaves the list and the totals as they were.
    ListaServicos l = lista;
    db::Dinheiro totS = e.vTotalServicos, totM = e.vTotalMateriais;
    bool cabe = true;
    const bool inclusao = tipo == u("Inclusão"), exclusao = tipo == u("Exclusão");

    const std::optional<BeServico> s = beLeServico(c, e, codServico);
    // A listed line whose service was since deleted can still be removed:
    // its own values say what it took.
    int achada = -1;
    LinhaServico velha;
    // An exclusion searches even when the service is no longer found, while an inclusion needs the
    // service. The first line with the code is taken.
    if ((s && inclusao) || exclusao)
        for (int i = 0; i < l.linhas.size() && achada < 0; ++i) {
            const LinhaServico v = LeLinhaServico(l.linhas[i]);
            if (v.codigo == codServico) {
                velha = v;
                achada = i;
            }
        }
    if (s || achada >= 0) {
        if (achada >= 0)
            l.linhas.removeAt(achada);
        if (inclusao) {
            // An inclusion ignores the amounts passed in and prices the line here; a non-zero
            // `alterado` takes the place of the table price.
            valor = parcelado = {};
            const requests::Preco &p = s->preco;
            // Zero means no multiplication by length, which is also the case when the extension is
            // not positive. With a price of 20,00, quantity 2 and 5 metres the value is 5 x (20,00
            // x 2) = 200,00. Services priced by the hour ignore the factor.
            db::Dinheiro fator;
            if (s->metragem == "1" && e.vExtensaoRamalAgua > db::Dinheiro())
                fator = e.vExtensaoRamalAgua;
            else if (s->metragem == "2" && e.vExtensaoRamalEsgoto > db::Dinheiro())
                fator = e.vExtensaoRamalEsgoto;
            if (p.hora)
                valor = alterado.zero() ? requests::valorItem(p, qtde) : alterado;
            else if (!fator.zero())
                valor = alterado.zero() ? requests::multiplica(fator, requests::multiplica(p.vl_fixo, qtde))
                                        : requests::multiplica(fator, alterado);
            else
                valor = alterado.zero() ? requests::multiplica(p.vl_fixo, qtde) : alterado;
            Calcula_PercDesconto(e, valor, parcelado);
        } else if (exclusao) {
            valor = parcelado = {};
        }
        // Fee lines, of type "T", enter neither total, so a fee is not worked out on top of
        // another fee.
        const QString kind = s ? s->preco.tipo : velha.tipo;
        if (kind == "M")
            totM += valor;
        else if (kind == "S")
            totS += valor;
        if (achada >= 0) {
            // The old line is taken out by its own stored type and value, which may differ from
            // what the service table says now. Replacing a service line of 50,00 by one of 80,00
            // raises the total by 30,00.
            if (velha.tipo == "M")
                totM -= velha.valor;
            else if (velha.tipo == "S")
                totS -= velha.valor;
        }
        // The panel is a running sum of the discounted instalment values, not of the full ones.
        // With no line replaced, `velha` is empty and subtracts nothing.
        l.painel = l.painel - velha.parcelado + parcelado;
        if (s && !exclusao) {
            LinhaServico n{s->preco.tipo, s->nome, qtde, s->preco.hora, valor, parcelado, codServico};
            l.linhas << EscreveLinhaServico(n, &cabe);
        }
    }
    // Fees follow the current totals: each fee line once, in list order.
    const QStringList antes = l.linhas;
    // The loop walks a copy because its body removes and appends lines in l.linhas; a rewritten
    // fee is therefore not met a second time.
    for (const QString &linha : antes) {
        if (linha.left(1).trimmed() != "T")
            continue;
        const LinhaServico velha = LeLinhaServico(linha);
        const std::optional<BeServico> t = beLeServico(c, e, velha.codigo, true);
        if (!t)
            continue;
        const requests::Preco &p = t->preco;
        // Despite the names, perc_agua applies to the services total and perc_esgo to the
        // materials total. With 10 percent of 300,00 in services and 5 percent of 200,00 in
        // materials, the fee gets 30,00 + 10,00 on top of its fixed part.
        db::Dinheiro v = p.vl_fixo.zero() ? db::Dinheiro() : requests::multiplica(p.vl_fixo, velha.qtde);
        if (p.perc_agua > db::Dinheiro())
            v += requests::percentual(p.perc_agua, totS);
        if (p.perc_esgo > db::Dinheiro())
            v += requests::percentual(p.perc_esgo, totM);
        db::Dinheiro vp;
        Calcula_PercDesconto(e, v, vp);
        l.linhas.removeOne(linha);
        l.painel -= velha.parcelado;
        LinhaServico n{p.tipo, t->nome, velha.qtde, false, v, vp, velha.codigo};
        l.linhas << EscreveLinhaServico(n, &cabe);
        l.painel += vp;
    }
    // Only what the clerk adds is refused: stored lines are shown as they are.
    if (!cabe && inclusao)
        return beLargo();
    // `cabe` covers the rewritten fee lines too, so an inclusion is also refused when it makes a
    // fee too wide. The list and both totals change together, and only from here on.
    lista = l;
    e.vTotalServicos = totS;
    e.vTotalMateriais = totM;
    return {};
}

// ---- paving ----

QString EscreveLinhaPavimento(const LinhaPavimento &l, bool *cabe)
{
    bool ok = true;
    const QString linha = fixo::escreve(layoutPavimento(),
                                        {l.rua ? QString("RUA") : u("CALÇADA"), " - ", l.tipoPiso.trimmed(), " - ",
                                         beColuna(NumeroBr(l.dimensao1, 2), 10, ok), " x ",
                                         beColuna(NumeroBr(l.dimensao2, 2), 10, ok)});
    // A floor type that is too long makes the line not fit, whereas a service name is simply cut
    // to its 25 characters.
    if (l.tipoPiso.trimmed().size() > 25)
        ok = false;
    if (cabe)
        *cabe = ok;
    return linha;
}

LinhaPavimento LeLinhaPavimento(const QString &linha)
{
    // Anything but "RUA" in the first field reads as a sidewalk, the writer's only other text.
    const QStringList f = fixo::le(layoutPavimento(), linha);
    return LinhaPavimento{f[0].trimmed() == "RUA", f[2].trimmed(), LeNumeroBr(f[4]), LeNumeroBr(f[6])};
}

db::Dinheiro AreaPavimento(const LinhaPavimento &l) { return requests::multiplica(l.dimensao1, l.dimensao2); }

PavimentoNovo NovoPavimento(const QString &local, const QString &tipoPiso, const QString &dimensao1,
                            const QString &dimensao2)
{
    PavimentoNovo n;
    // A blank box gives an empty line and no refusal, so the caller can tell an unfinished entry
    // from one that is too wide.
    if (local.trimmed().isEmpty() || tipoPiso.trimmed().isEmpty() || dimensao1.trimmed().isEmpty() ||
        dimensao2.trimmed().isEmpty())
        return n;
    n.p = {local == "RUA", tipoPiso.trimmed().toUpper(), LeNumeroBr(dimensao1), LeNumeroBr(dimensao2)};
    bool cabe = true;
    n.linha = EscreveLinhaPavimento(n.p, &cabe);
    if (!cabe) {
        n.linha.clear();
        n.recusa = beAviso(u("Dimensão maior do que a lista de pavimentos comporta. Verifique...!"), caixa::Critico, true);
    }
    return n;
}

QString TotalPavimento(const QString &total, const LinhaPavimento &l, bool soma)
{
    // The total is held as text and read again on each change. "10,00" plus a line of 2,50 x 4,00
    // gives "20,00", and a blank total counts as zero.
    const db::Dinheiro area = AreaPavimento(l);
    return NumeroBr(soma ? LeNumeroBr(total) + area : LeNumeroBr(total) - area, 2);
}

// ---- map proposal ----

bool MapaNaBaixa(const EstadoBaixa &e, int sit, const std::function<bool()> &desmembramento)
{
    // The conditions on the request come first, then the situation: below 90 a map is taken, and
    // of the others only 95 and 96 can take one. `desmembramento` is called just for a divided
    // order in 95 or 96, and a missing callback counts as no.
    if (!e.vPedidoLigacao || e.vNivelIntegSist < 1 || !(e.vInformaContasConsumo == "T" || e.vInformaContasConsumo == "A") ||
        !(e.vPossuiLigacao == "N" || e.vDesmembramento))
        return false;
    if (sit < 90)
        return true;
    if (sit != 95 && sit != 96)
        return false;
    return e.vOSDivideNatureza != "X" || (desmembramento && desmembramento());
}

PropostaMapa PropoeMapa(db::Connection &contas, qint64 endServico, const QString &numServico)
{
    // The neighbour is the house on the same side of the street with the highest number not above
    // the one asked for. For number 25 with neighbours 11, 21 and 31, the place comes from 21. If
    // that one has sequence 40, 41 is proposed, or 43 when 41 and 42 are in use.
    PropostaMapa p;
    struct Vizinho {
        qint64 numero;
        db::Row linha;
    };
    QVector<Vizinho> pares, impares;
    const db::Rows rua = contas.query("SELECT num_imo, Quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, "
                                      "lote, sub_lote, sequencia FROM usuario WHERE end_imo = ?",
                                      {endServico});
    if (rua.isEmpty())
        return p;
    // Set before the house numbers are read: a street whose numbers are all unusable still counts
    // as having connections, and the zone then stays blank.
    p.temLigacao = true;
    // House numbers are read here: one that is not a number is passed over.
    for (const db::Row &r : rua) {
        const QString n = r.text("num_imo").trimmed();
        if (!fixo::Numerico(n) || n.size() > 9)
            continue;
        const qint64 v = n.toLongLong();
        (v % 2 ? impares : pares).append({v, r});
    }
    auto ordena = [](QVector<Vizinho> &vs) {
        // Stable, so neighbours with the same number keep the order of the query, and the last of
        // them is the one taken.
        std::stable_sort(vs.begin(), vs.end(), [](const Vizinho &a, const Vizinho &b) { return a.numero < b.numero; });
    };
    ordena(pares);
    ordena(impares);
    const qint64 numero = fixo::ValorNumerico(numServico.trimmed());
    auto toma = [&](const db::Row &r) {
        p.zona = r.text("Quadrante_zona");
        p.rota = int(r.integer("sub_quadrante_rota"));
        p.setor = int(r.integer("setor"));
        p.quadra = int(r.integer("quadra"));
        p.subQuadra = r.text("sub_quadra");
        p.lote = int(r.integer("lote"));
        p.subLote = r.text("sub_lote");
        p.sequencia = int(r.integer("sequencia")) + 1;
    };
    // The side with the parity of the number comes first; the other side is used only when the
    // first has no neighbour.
    const QVector<Vizinho> *ordem[2] = {numero % 2 ? &impares : &pares, numero % 2 ? &pares : &impares};
    for (const QVector<Vizinho> *passo : ordem) {
        if (passo->isEmpty())
            continue;
        // Taking the first neighbour up front covers a number lower than every house on that side.
        toma(passo->front().linha);
        for (const Vizinho &v : *passo) {
            if (v.numero > numero)
                break;
            toma(v.linha);
        }
        break;
    }
    if (p.zona.trimmed().isEmpty())
        return p;
    // The first sequence from the proposed one that no connection of the route uses.
    const db::Dialect &d = contas.dialect();
    const db::Rows usadas = contas.query("SELECT DISTINCT sequencia FROM usuario WHERE " +
                                             d.ciEquals("TRIM(quadrante_zona)", "?") +
                                             " AND sub_quadrante_rota = ? AND sequencia BETWEEN ? AND ?",
                                         {p.zona.trimmed(), p.rota, p.sequencia, p.sequencia + 100});
    QSet<int> ocupadas;
    for (const db::Row &r : usadas)
        ocupadas.insert(int(r.integer("sequencia")));
    // 101 sequences are tried, the same inclusive range as the query. If none is free, the
    // proposed one stays as it was.
    for (int s = p.sequencia; s <= p.sequencia + 100; ++s)
        if (!ocupadas.contains(s)) {
            p.sequencia = s;
            break;
        }
    return p;
}

// ---- the order's schedule ----

void FechaAgendamento(db::Connection &c, const QString &tabAgendamento, const QString &tabOS,
                      const db::Binds &chaveOS)
{
    // The key holds the order's number and year, then the request's number and reference; the
    // first two alone identify the schedule.
    const db::Binds numero{chaveOS.value(0), chaveOS.value(1)};
    // Held before the look at the other orders: two workstations closing
    // the number's two orders at once would each see the other's still
    // open, and neither would close the schedule.
    db::lockRows(c, "SELECT 1 FROM " + tabAgendamento + " WHERE num_os = ? AND ano_os = ? AND situacao = 'A'",
                 numero);
    // The schedule closes only when no other order under the number is still open. COALESCE makes
    // a missing request equal to 0 or an empty reference; a plain comparison with null would fail
    // to recognise this order's own row. The binds follow the placeholders: number and year, then
    // the whole key.
    c.write("UPDATE " + tabAgendamento +
                " SET situacao = 'B' WHERE num_os = ? AND ano_os = ? AND situacao = 'A' AND NOT EXISTS (SELECT 1 FROM " +
                tabOS +
                " o WHERE o.num_os = ? AND o.ano_os = ? AND o.situacao = '0' AND NOT "
                "(COALESCE(o.num_requerimento, 0) = COALESCE(?, 0) AND COALESCE(o.data_ref_requerimento, '') = "
                "COALESCE(?, '')))",
            numero + chaveOS);
}

// ---- nature change ----

QString OperacaoNatureza(int familia)
{
    switch (familia) {
    case 0: return "006";
    case 1: return "012";
    case 2: return "009";
    case 3: return "015";
    // An unknown family still gets a code, so the change is audited and not refused.
    default: return "000";
    }
}

QString FormataArroba(const QString &texto, const QString &mascara)
{
    // The text fills the marks from the right: "123" in "@@@@-@" gives "  12-3". Marks left over
    // become spaces, and a text longer than the marks loses its first characters.
    QString out = mascara;
    int j = int(texto.size()) - 1;
    for (int i = int(mascara.size()) - 1; i >= 0; --i)
        if (mascara[i] == '@')
            out[i] = j >= 0 ? texto[j--] : QChar(' ');
    return out;
}

AlteracaoNatureza AlteraNatureza(const QString &descricao, qint32 numReq, const QString &refReq,
                                 const QString &naturezaAnterior, const QString &numOSTexto, const QString &janela)
{
    // Both early returns come before the first write. The audit rows and the updates of the
    // request and its orders share one transaction, so they are stored together at the commit.
    AlteracaoNatureza res;
    db::Connection &c = *estado().Conexao_Requerimento;
    const db::Dialect &d = c.dialect();
    const QString quando = textoDataHora(QDateTime::currentDateTime());
    db::Transaction tr(c);
    const db::Rows tipos = c.query("SELECT cod_requerimento, tipo FROM Tipo_Requerimento WHERE " +
                                       d.ciEquals("TRIM(descricao)", "?") + " ORDER BY cod_requerimento",
                                   {descricao.trimmed()});
    if (tipos.isEmpty()) {
        res.resultado = AlteracaoNatureza::TipoNaoEncontrado;
        return res;
    }
    // Of several types with the same description, the one with the lowest code is taken.
    res.novoTipo = tipos.front().integer("cod_requerimento");
    const QString operacao = OperacaoNatureza(int(tipos.front().integer("tipo")));
    // The request as stored now, under lock: another workstation's hold
    // (its lease on SQLite) refuses as "registro bloqueado".
    const db::Rows reqs = db::Reserva::releParaGravar(c, "Requerimento",
                                                      "num_requerimento = ? AND data_ref_requerimento = ?",
                                                      {numReq, refReq});
    if (reqs.isEmpty()) {
        res.resultado = AlteracaoNatureza::RequerimentoNaoEncontrado;
        return res;
    }
    const db::Row &q = reqs.front();
    const QString lig = QString::number(q.integer("Cod_ligacao"));
    const QString antigo = QString::number(q.integer("tipo_requerimento"));
    const QString novo = QString::number(res.novoTipo);
    auto audita = [&](const QString &op, const QString &campo, const QString &de, const QString &para) {
        Grava_AuditoriaEm(c, lig, op, campo, de, para, quando, numOSTexto, "0", "N", operadorAuditoria(),
                          estado().NomeExecutavel, janela);
    };
    // tipo_requerimentoAnt is filled at the first change and then left alone, so it keeps the type
    // the request began with: after 3 to 5 to 7 it still holds 3.
    const bool primeira = q.text("tipo_requerimentoAnt").trimmed() == "0" || q.isNull("tipo_requerimentoAnt");
    if (primeira) {
        audita(operacao, "tipo_requerimento", antigo, novo);
        audita(operacao, "tipo_requerimentoAnt", q.text("tipo_requerimentoAnt").trimmed(), antigo);
        // The previous type is assigned ahead of the new one, so it receives the value the row
        // held before this update. The audit rows above use the values read under the lock.
        c.exec("UPDATE Requerimento SET tipo_requerimentoAnt = tipo_requerimento, tipo_requerimento = ? "
               "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {res.novoTipo, numReq, refReq});
    } else {
        audita(operacao, "tipo_requerimento", antigo, novo);
        c.exec("UPDATE Requerimento SET tipo_requerimento = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {res.novoTipo, numReq, refReq});
    }
    audita("0", "OS.natureza", naturezaAnterior, descricao);
    // The nature changes on every order of the request, not just the one being closed.
    c.exec("UPDATE OS SET natureza = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           {descricao, numReq, refReq});
    tr.commit();
    return res;
}

Reservatorio ConfereReservatorio(db::Connection &contas, bool cadastrados, const QString &texto)
{
    const QString t = texto.trimmed();
    // Nine digits fit an int, so the toInt calls below cannot overflow.
    const bool numero = soDigitos(t) && t.size() <= 9;
    // With registered reservoirs the number must exist in the table and the 32000 limit does not
    // apply; without them the limit is the only check on the value. An accepted "12" comes back as
    // "00012".
    if (cadastrados) {
        if (!numero || !contas.scalar("SELECT 1 FROM Reservatorio WHERE reservatorio = ? LIMIT 1", {t.toInt()}).isValid())
            return {{}, {u("Reservatório não cadastrado. Verifique...!"), caixa::Critico, "Controle de Dados"}};
    } else if (!numero || t.toInt() > 32000) {
        return {{}, {u("O valor máximo permitido é 32000."), caixa::Critico, "Controle de Dados"}};
    }
    return {zeros(t.toInt(), 5), {}};
}

} // namespace rq::baixa
