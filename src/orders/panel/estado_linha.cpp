/*
 * Decides which state a panel row shows, using only the facts passed in and no queries.
 * DefineCorLinha sends the row down one of three paths (overdue, open account, no open account)
 * and then applies two corrections to the result. On each path some results go through pintaLinha,
 * which lets a schedule for another day take their place. VerificaEmExecucao answers a separate
 * yes or no from the same facts with its own chain of tests, so a change to the state rules has to
 * be weighed there as well. The remaining functions supply and parse legend colours and map states
 * to colour indexes.
 */
#include "orders/panel/estado_linha.h"

namespace rq::painel {

namespace {

// "Paint": a request scheduled for a later day shows its schedule instead.
EstadoLinha pintaLinha(const FatosLinha &f, EstadoLinha e)
{
    if (f.agendada && !f.agendaHoje)
        return f.prorrogada ? EstadoLinha::Prorrogada : EstadoLinha::Agendada;
    return e;
}

bool semNumArq(const FatosOS &os) { return os.numarq == 0; }

// Three steps, each able to replace the one before: overdue or scheduled, then in file, then
// waiting for payment. With no open account, emite_os "C", situacao 2 and OSconfirmada "N", the
// row ends as AguardandoPagto even if its order is in a file.
EstadoLinha foraDoPrazo(const FatosLinha &f)
{
    const bool c = f.emite_os == "C";
    EstadoLinha e = pintaLinha(f, EstadoLinha::ForaPrazo);
    if (f.vCorArquivoForaPrazo && f.situacao > 0 && f.situacao < 95 && f.os && f.os->situacao != "4" &&
        !semNumArq(*f.os) && !(f.os->observacao == "IMPRIMIR" && f.os->situacao == "0"))
        e = EstadoLinha::EmArquivo;
    const bool pagoConfirmado = f.situacao == 2 && f.OSconfirmada == "S";
    if ((!f.vContaAberta && c && f.situacao >= 2 && f.OSconfirmada == "N") ||
        (f.vContaAberta && !c && (!f.controle8 || !pagoConfirmado)) ||
        (f.vContaAberta && c && f.OSconfirmada == "N"))
        e = EstadoLinha::AguardandoPagto;
    return e;
}

EstadoLinha contaAberta(const FatosLinha &f)
{
    if (f.emite_os == "C")
        return f.OSconfirmada == "N" ? EstadoLinha::AguardandoPagto
                                     : pintaLinha(f, EstadoLinha::AguardandoGeracaoOS);
    if (!f.controle8)
        return EstadoLinha::AguardandoPagto;
    // Reached only without "C" and with controle8 on; any other pair of values still waits for
    // payment.
    return f.situacao == 2 && f.OSconfirmada == "S" ? EstadoLinha::AguardandoGeracaoOS
                                                    : EstadoLinha::AguardandoPagto;
}

EstadoLinha semConta(const FatosLinha &f)
{
    const bool c = f.emite_os == "C";
    if (c && f.situacao >= 2)
        return f.OSconfirmada == "N" ? EstadoLinha::AguardandoPagto
                                     : pintaLinha(f, EstadoLinha::AguardandoGeracaoOS);
    if (f.OSconfirmada == "N" && !c && f.situacao == 0)
        return EstadoLinha::AguardandoPagto;
    // A "C" request with situacao 2 or more has already returned, so situacao 2 here means one
    // without "C".
    if ((!c && f.situacao == 0) || f.situacao == 2)
        return pintaLinha(f, EstadoLinha::AguardandoGeracaoOS);
    // The missing-order test must come first, as the lines after it dereference f.os.
    if (f.situacao < 95) {
        if (!f.os || f.os->situacao == "4")
            return EstadoLinha::Indeferida;
        if (f.os->observacao == "IMPRIMIR" && f.os->situacao == "0")
            return pintaLinha(f, EstadoLinha::AguardandoGeracaoOS);
        return semNumArq(*f.os) ? EstadoLinha::Liberada : EstadoLinha::EmArquivo;
    }
    if (f.situacao == 96)
        return pintaLinha(f, EstadoLinha::AguardandoGeracaoOS);
    // Closing states: the row's own work order, or the request's first one.
    if (f.os) {
        if (f.os->situacao == "4")
            return EstadoLinha::Indeferida;
        return semNumArq(*f.os) ? EstadoLinha::Liberada : EstadoLinha::EmArquivo;
    }
    if (f.primeiraOS && f.primeiraOS->situacao == "4")
        return EstadoLinha::Indeferida;
    return pintaLinha(f, EstadoLinha::Liberada);
}

} // namespace

EstadoLinha DefineCorLinha(const FatosLinha &f)
{
    const bool c = f.emite_os == "C";
    EstadoLinha e;
    // With vCorArquivoForaPrazo on and an open account, being overdue is not enough. A request
    // without "C" at situacao 0 goes to contaAberta instead, while one at situacao 2 with "S"
    // stays here.
    if (f.vForaPrazo && (!f.vCorArquivoForaPrazo || !f.vContaAberta ||
                         (!c && f.situacao == 2 && f.OSconfirmada == "S") || (c && f.OSconfirmada != "Y")))
        e = foraDoPrazo(f);
    else if (f.vContaAberta)
        e = contaAberta(f);
    else
        e = semConta(f);
    // Runs before the file test, which has the last word: an order in an open file shows EmArquivo
    // whatever was decided above.
    if (e == EstadoLinha::Liberada && f.agendamentoCancelado)
        e = EstadoLinha::AguardandoGeracaoOS;
    if (f.os && f.os->numarq > 0 && f.emArquivoAberto)
        e = EstadoLinha::EmArquivo;
    return e;
}

bool VerificaEmExecucao(const FatosLinha &f, bool formaOS)
{
    const bool c = f.emite_os == "C";
    if (f.vForaPrazo)
        return false;
    if (f.vContaAberta)
        return c && f.OSconfirmada != "N";
    if (c && f.situacao >= 2)
        return f.OSconfirmada == "S";
    const bool zeroOu95 = f.situacao == 0 || f.situacao == 95;
    if (f.OSconfirmada == "N" && !c && zeroOu95)
        return false;
    if ((!c && zeroOu95) || f.situacao == 2)
        return true;
    // A work-order row passes while its order stands (not refused), as a
    // request row does with its first order.
    if (formaOS)
        return f.os && f.os->situacao != "4";
    // A request with no order yet passes, whereas a work-order row without its order fails above.
    return !f.primeiraOS || f.primeiraOS->situacao != "4";
}

Legenda LegendaPadrao()
{
    return {0xFFC0C0, 0x80FFFF, 0xC0FFC0, 0x8080FF, 0xC0C0FF, 0x00C000, 0x800080, 0x000080};
}

// Accepts decimal or &H hexadecimal with an optional closing &: "&HC0FFC0&" gives 12648384. Empty,
// malformed, negative or above 0xFFFFFF gives no value, leaving the fallback to the caller.
std::optional<qint64> LeCor(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 n = 0;
    if (t.startsWith("&H", Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.endsWith('&'))
            t.chop(1);
        n = t.toLongLong(&ok, 16);
    } else {
        n = t.toLongLong(&ok, 10);
    }
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    return n;
}

int IndiceCor(EstadoLinha e)
{
    // Indexed by the enum's numeric value, so reordering EstadoLinha means reordering this table;
    // the sequence is not ascending, as value 5 gives 24.
    static const int indices[kEstados] = {17, 18, 19, 20, 21, 24, 22, 23};
    return indices[int(e)];
}

} // namespace rq::painel
