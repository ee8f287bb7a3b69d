/*
 * Works out a due date and its extended date in stages, each later stage overwriting the result of
 * the one before. The reading route's day and month offset give a first date, which must be in the
 * billing calendar. The customer's own due day, when filled in, replaces it, and for a bank with
 * an agreement a debit day may move it again. The VencimentoReaviso passed in carries the result
 * and also the last route and calendar rows, so one object should serve a whole run. A failed
 * stage returns false at once through falhaVencimento, leaving in the object whatever earlier
 * stages had set.
 */
#include "orders/collector/vencimento_reaviso.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"

namespace rq::coletor {

namespace {

// "dd" of a due-day text as a day of 1 to 31; 0 when it is not one.
int diaVencimento(const QString &texto)
{
    // Just the first two characters count, so "15+" gives 15. "5" is too short, "5+" has a
    // non-digit, and "00" or "32" is out of range: all give 0, which callers take as no day.
    const QString d = texto.left(2);
    if (d.size() != 2 || !soDigitos(d))
        return 0;
    const int dia = d.toInt();
    return dia >= 1 && dia <= 31 ? dia : 0;
}

// Day `dia` of the month of `mes`, or its last day when it lacks that day.
QDate diaNoMes(int dia, const QDate &mes)
{
    // The clamp keeps the date valid: day 31 in April becomes the 30th, where QDate would
    // otherwise be invalid.
    return QDate(mes.year(), mes.month(), VerificaDiasDoMes(dia, mes.toString("MM/yyyy")).toInt());
}

// The calendar row of a due date: false when it is not listed.
bool leCalendario(db::Connection &c, const QDate &venc, QDate &dataVenc, QDate &prorrog)
{
    // The output dates are written only when a row is found, so on false the caller's variables
    // keep what they held.
    const db::Rows r = c.query("SELECT data_venc, data_prorrog FROM " + tabContas(c, "Vencimento") +
                                   " WHERE data_venc = ? LIMIT 1",
                               {venc});
    if (r.isEmpty())
        return false;
    dataVenc = r.front().dateTime("data_venc").date();
    prorrog = r.front().dateTime("data_prorrog").date();
    return true;
}

// Returns false in all cases so that a stage can fail in a single return statement.
bool falhaVencimento(bool &erro, QString &mensagem, const QString &texto)
{
    erro = true;
    mensagem = texto;
    return false;
}

} // namespace

// 2024 and 2000 are leap years, 1900 is not.
bool Bissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

// Reads the month from characters 1-2 and the year from 4-7, skipping the separator: day 30 with
// "02/2024" gives "29", with "02/2023" gives "28". There is no lower bound and 31-day months are
// not checked, so the caller passes a day of 1 to 31.
QString VerificaDiasDoMes(int dia, const QString &mesAno)
{
    const int mes = mesAno.left(2).toInt();
    const int ano = mesAno.mid(3, 4).toInt();
    int ultimo = 31;
    if (mes == 4 || mes == 6 || mes == 9 || mes == 11)
        ultimo = 30;
    else if (mes == 2)
        ultimo = Bissexto(ano) ? 29 : 28;
    return QString::number(ultimo < 31 && dia > ultimo ? ultimo : dia);
}

bool DefineVencimentoReaviso(db::Connection &c, const UsuarioReaviso &u, const QString &mesRef, VencimentoReaviso &v,
                             bool &ErroArquivoColetor, QString &mensagem)
{
    // The message is cleared on each call but ErroArquivoColetor is only ever set here, so
    // resetting it is up to the caller.
    mensagem.clear();
    const QString ligacao = QString::number(u.cod_ligacao);
    const QString msgRota =
        rq::u("Não foi possível encontrar a rota de leitura da ligação ") + ligacao + ". Verifique...!";

    // 1. The route, read again only when the customer's block changed.
    const QString zona = u.quadrante_zona.trimmed();
    // The cache key is the four block fields, with the zone compared trimmed because it is stored
    // trimmed.
    if (!(v.temRota && v.rotaZona == zona && v.rotaSub == u.sub_quadrante_rota && v.rotaSetor == u.setor &&
          v.rotaQuadra == u.quadra)) {
        // Dropped before the query, so a failed read cannot leave an old route marked as current.
        v.temRota = false;
        const QString rota = tabContas(c, "rota_leitura");
        // The block is looked up in the register by cod_ligacao, not taken from `u`, yet the
        // answer is cached under the fields of `u`. Both must describe the same customer row.
        const db::Rows r = c.query("SELECT r.vencimento FROM " + rota + " r WHERE r.quadrante_zona IN (SELECT "
                                   "quadrante_zona FROM " + tabContas(c, "usuario") +
                                   " WHERE sub_quadrante_rota = r.sub_quadrante_rota AND setor = r.setor AND "
                                   "quadra = r.quadra AND cod_ligacao = ?) LIMIT 1",
                                   {u.cod_ligacao});
        if (r.isEmpty() || r.front().text("vencimento").trimmed().isEmpty())
            return falhaVencimento(ErroArquivoColetor, mensagem, msgRota);
        v.temRota = true;
        v.rotaZona = zona;
        v.rotaSub = u.sub_quadrante_rota;
        v.rotaSetor = u.setor;
        v.rotaQuadra = u.quadra;
        v.rotaVencimento = r.front().text("vencimento").trimmed();
    }

    // 2-3. Day and month offset of the route from the reference month.
    const QString rv = v.rotaVencimento;
    // The route text is a two-digit day followed by a month offset of 0 to 5 as last character.
    // "102" with reference 12/2024 means day 10 two months on: 10/02/2025.
    const int diaRota = diaVencimento(rv);
    // A text without a third character gives a null QChar, which sorts below '0' and is refused by
    // the check that follows.
    const QChar offset = rv.size() >= 3 ? rv.back() : QChar();
    const QDate referencia = QDate::fromString("01/" + mesRef.trimmed(), "dd/MM/yyyy");
    if (diaRota == 0 || offset < '0' || offset > '5' || !referencia.isValid())
        return falhaVencimento(ErroArquivoColetor, mensagem, msgRota);
    v.vDataVencimento = diaNoMes(diaRota, referencia.addMonths(offset.unicode() - '0'));

    // 4. The calendar row of that date.
    if (v.calendarioVenc.isValid() && v.calendarioVenc == v.vDataVencimento) {
        v.vDataProrrogacao = v.calendarioProrrog;
    } else {
        QDate dv, dp;
        if (!leCalendario(c, v.vDataVencimento, dv, dp))
            return falhaVencimento(ErroArquivoColetor, mensagem,
                                   "O Vencimento " + v.vDataVencimento.toString("dd/MM/yyyy") +
                                       rq::u(" não esta cadastrado. Verifique...!"));
        // The route's date is kept apart from vDataVencimento because steps 5 and 6 overwrite that
        // one; their own calendar lookups are not cached.
        v.calendarioVenc = v.vDataVencimento;
        v.calendarioProrrog = dp;
        v.vDataProrrogacao = dp;
    }

    // 5. The customer's own due day, in the month before, of or after the route's.
    const QString uv = u.vencimento.trimmed();
    if (!uv.isEmpty()) {
        const int dia = diaVencimento(uv);
        const QChar sinal = uv.size() >= 3 ? uv.back() : QChar();
        // 99 marks an unknown sign; the text is then treated as no date and shown as typed in the
        // message.
        const int passo = sinal == '-' ? -1 : sinal == '0' ? 0 : sinal == '+' ? 1 : 99;
        QString dataTexto = uv;
        QDate data;
        if (dia != 0 && passo != 99) {
            // Counting from the first of the month keeps addMonths from shortening the day. With a
            // route date of 31/03/2025, "05-" gives 05/02/2025 and "30-" gives 28/02/2025.
            const QDate mes = QDate(v.vDataVencimento.year(), v.vDataVencimento.month(), 1).addMonths(passo);
            data = diaNoMes(dia, mes);
            dataTexto = data.toString("dd/MM/yyyy");
        }
        QDate dv, dp;
        if (!data.isValid() || !leCalendario(c, data, dv, dp))
            return falhaVencimento(ErroArquivoColetor, mensagem,
                                   "A data de vencimento " + dataTexto + rq::u(" indicada no cadastro de usuário (cód. ligação: ") +
                                       zeros(u.cod_ligacao, 5) + "-" + QString::number(u.dv_ligacao) +
                                       rq::u(") não se encontra na tabela de vencimento. Verifique...!"));
        v.vDataVencimento = dv;
        v.vDataProrrogacao = dp;
    }

    // 6. Automatic debit: the first debit day on or after the due date.
    if (u.cod_banco != 0) {
        // The bank's own row is the one with agency 0. Without that row or an agreement code, the
        // date reached so far stands.
        const db::Rows b = c.query("SELECT cod_convenio, dia_venc1, dia_venc2, dia_venc3 FROM " + tabContas(c, "Banco") +
                                       " WHERE cod_banco = ? AND cod_agencia = 0",
                                   {u.cod_banco});
        if (!b.isEmpty() && !b.front().text("cod_convenio").trimmed().isEmpty()) {
            bool algum = false;
            for (const char *col : {"dia_venc1", "dia_venc2", "dia_venc3"}) {
                const QString t = b.front().text(col).trimmed();
                if (t.isEmpty() || t == "00")
                    continue;
                // Padding lets a single-digit day stored as "5" pass the two-digit test.
                const int dia = diaVencimento(t.rightJustified(2, '0'));
                if (dia == 0)
                    continue;
                algum = true;
                // Debit days fall in the month of the due date reached so far. With a due date of
                // 12/03 and days 05, 10 and 20, the first two are skipped and 20/03 is taken; an
                // equal day also fits. The first fit in column order wins.
                const QDate debito = diaNoMes(dia, v.vDataVencimento);
                if (debito < v.vDataVencimento)
                    continue;
                QDate dv, dp;
                if (leCalendario(c, debito, dv, dp)) {
                    v.vDataVencimento = dv;
                    v.vDataProrrogacao = dp;
                } else {
                    // Unlike the customer's own day, a debit day missing from the calendar is no
                    // failure: it serves as both dates.
                    v.vDataVencimento = debito;
                    v.vDataProrrogacao = debito;
                }
                return true;
            }
            // Usable debit days that all fall before the due date stop the process instead of
            // rolling into the next month. With no usable day at all, the date stands.
            if (algum)
                return falhaVencimento(ErroArquivoColetor, mensagem,
                                       rq::u("A ligação ") + ligacao + "-" + QString::number(u.dv_ligacao) +
                                           rq::u(" está configurada como débito automático do banco ") +
                                           zeros(u.cod_banco, 3) + "-" + zeros(u.cod_agencia, 4) +
                                           rq::u(". Seu vencimento é MENOR que a data de vencimento indicada, "
                                                 "verifique.") +
                                           "\r\n" + rq::u("Processo interrompido...!"));
        }
    }
    return true;
}

} // namespace rq::coletor
