/*
 * Reads the fixed-width D10 records of a return and works out the new situations of an order and
 * its request. CarregaD10 checks each record for the cut service before LeLinhaD10 slices it into
 * fields; dates, times and cut codes stay as text there and are converted by the small readers
 * below. RegrasSituacaoRequerimento is separate from the parsing: it computes a result from its
 * input alone and stores nothing, so applying it is up to the caller.
 */
#include "orders/returns/retorno_d10.h"

#include "common/digitos.h"
#include "common/validacao.h"
#include "orders/returns/linhas_retorno.h"

#include <QTime>

namespace rq::retorno {

namespace {

// Positions counted from 1, as the record's table gives them.
QString d10Campo(const QString &l, int pos, int n) { return l.mid(pos - 1, n); }

// A blank field counts as 0 and never reaches CodigoDaLinha.
qint64 d10Numero(const QString &campo) { return campo.trimmed().isEmpty() ? 0 : CodigoDaLinha(campo); }

} // namespace

// A record shorter than the layout does not fail: QString::mid gives an empty text past the end,
// so the missing fields come out blank.
LinhaD10 LeLinhaD10(const QString &l, const QString &numArquivo, bool web)
{
    LinhaD10 d;
    d.num_os = d10Campo(l, 4, 15).trimmed();
    d.situacaoexec = int(d10Numero(d10Campo(l, 19, 2)));
    d.retorno = d10Campo(l, 21, 1);
    d.NumArquivo = numArquivo;
    // The record has one date, which serves as both execution and finishing date.
    d.dataosexecutado = d.dataostermino = d10Campo(l, 123, 10);
    d.horatermino = d10Campo(l, 133, 8);
    d.servexec = d10Campo(l, 194, 5);
    d.horainicio = d10Campo(l, 233, 8);
    d.supervisao = d10Campo(l, 241, 1);
    d.Obsexecucao = Substitui_Texto(d10Campo(l, 242, 300).trimmed(), "'", QString::fromUtf8("´"));
    // Web records end here; the seal, vehicle, cut and meter fields keep their defaults.
    if (web)
        return d;
    // The cut to 15 characters comes before the trim, so leading blanks use up part of the 15.
    d.lacrehidrometro = d10Campo(l, 174, 20).left(15).trimmed();
    d.codimpedimento = CodigoDaLinha(d10Campo(l, 199, 5));
    d.codigoveiculo = CodigoDaLinha(d10Campo(l, 209, 5));
    d.kmveiculo = CodigoDaLinha(d10Campo(l, 214, 10).right(6));
    // Codes above zero are joined with a trailing "#": "00012" and "00034" give "00012#00034#",
    // the form CodigosCorte splits again.
    for (const QString &c : {d10Campo(l, 204, 5), d10Campo(l, 543, 5)})
        if (d10Numero(c) > 0)
            d.tipo_corte += c + "#";
    if (!d10Campo(l, 599, 1).trimmed().isEmpty())
        d.statusSupervisao = d10Campo(l, 599, 1);
    if (!d10Campo(l, 600, 500).trimmed().isEmpty())
        d.parecer = d10Campo(l, 600, 500).trimmed();
    const QString achado = d10Campo(l, 142, 12), posto = d10Campo(l, 154, 12);
    const QString leitura = d10Campo(l, 224, 8);
    // An "S" in position 232 settles the meter as the one in 142-153, whatever 154-165 holds, so
    // this test must stay ahead of the exchange test.
    if (d10Campo(l, 232, 1) == "S") {
        d.numhidrometro = achado;
        // The exchange case: a second meter number that is filled in and differs from the first.
        // The new number is kept, the reading in 224-231 belongs to the old meter, and the new
        // meter's own reading comes from 112-119, "0" when blank.
        d.leiturahidrometroanterior = leitura;
    } else if (!posto.trimmed().isEmpty() && posto.trimmed() != achado.trimmed()) {
        d.numhidrometro = posto;
        d.leiturahidrometroanterior = leitura;
        d.leituraatualhidrnovo = QString::number(d10Numero(d10Campo(l, 112, 8)));
        d.troca_hd = "S";
    } else {
        d.numhidrometro = achado.trimmed();
        d.leiturahidrometroanterior = posto.trimmed().isEmpty() ? leitura.trimmed() : leitura;
    }
    return d;
}

CargaD10 CarregaD10(const QStringList &linhas, const QString &nomeArquivo)
{
    CargaD10 carga;
    for (const QString &l : linhas) {
        // Reading stops at the first line of another kind, so D10 lines after it are not loaded.
        if (!l.startsWith("D10"))
            break;
        // One cut order rejects the whole load: records already read are dropped and only the flag
        // tells the caller why the list is empty.
        if (ServicoCorte(l)) {
            carga.ordemDeCorte = true;
            carga.linhas.clear();
            return carga;
        }
        // Characters 5 to 8 of the file name are the batch: "24070012.SOS" gives "0012".
        carga.linhas << LeLinhaD10(l, nomeArquivo.mid(4, 4));
    }
    return carga;
}

bool ServicoCorte(const QString &linha)
{
    bool ok = false;
    // Compared as a number, so "00999" and "999" padded with blanks both match.
    return d10Campo(linha, 194, 5).trimmed().toInt(&ok) == 999 && ok;
}

QVector<qint64> CodigosCorte(const QString &tipo_corte)
{
    QVector<qint64> out;
    for (const QString &c : tipo_corte.split('#', Qt::SkipEmptyParts))
        out << CodigoDaLinha(c);
    return out;
}

// The exact shape read by hand (Qt's format parser costs more than an
// order's write); anything else left to the parser.
QDate DataRetorno(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/')
        return QDate::fromString(t, "dd/MM/yyyy");
    const int dia = digitosEm(t, 0, 2), mes = digitosEm(t, 3, 2), ano = digitosEm(t, 6, 4);
    // A well-shaped but impossible date such as "31/02/2024" comes back as an invalid QDate, so
    // callers must test isValid.
    return dia >= 0 && mes >= 0 && ano > 0 ? QDate(ano, mes, dia) : QDate::fromString(t, "dd/MM/yyyy");
}

QTime HoraRetorno(const QString &texto)
{
    const QString h = texto.trimmed();
    if (h.size() != 8 || h[2] != u':' || h[5] != u':')
        return QTime::fromString(h, "hh:mm:ss");
    const int hora = digitosEm(h, 0, 2), minuto = digitosEm(h, 3, 2), segundo = digitosEm(h, 6, 2);
    return hora >= 0 && minuto >= 0 && segundo >= 0 ? QTime(hora, minuto, segundo) : QTime::fromString(h, "hh:mm:ss");
}

// Whole hours, with the rest cut off: 08:00:00 to 10:59:59 is 10799 seconds and gives 2. An
// unreadable time gives 0.
int DuracaoHoras(const QString &inicio, const QString &termino)
{
    const QTime a = HoraRetorno(inicio), b = HoraRetorno(termino);
    if (!a.isValid() || !b.isValid())
        return 0;
    return a.secsTo(b) / 3600;
}

// The rules run in order and later ones read what rule 1 left in `s`, while S keeps the situation
// the request came in with.
SaidaRegras RegrasSituacaoRequerimento(const EntradaRegras &e)
{
    SaidaRegras s;
    s.situacaoReq = e.situacaoReq;
    s.situacaoOS = e.situacaoOS;
    const int S = e.situacaoReq;
    const QString F = e.arqGerado.trimmed();
    const bool orcamento = S >= 90 && S <= 94;
    const bool dividida = e.divideNatureza && e.temPedidoLigacao;
    // Rule 1: the order's own situation.
    if (!(S == 5 && (F == "P" || F == "S"))) {
        // A budget request closes its order as "3" unless it is already "4"; for other requests
        // whatever is not "3" becomes "4".
        if (orcamento) {
            if (s.situacaoOS != "4")
                s.situacaoOS = "3";
        } else if (s.situacaoOS != "3") {
            s.situacaoOS = "4";
            s.deferimentoNao = e.web && e.emiteVistoria.mid(2, 1) == "S";
        } else if (dividida) {
            s.transfereContas = true;
        }
    }
    // Rule 2: a request already transferred or cancelled stays.
    if (S == 7 || S == 6 || (S == 5 && F == "S")) {
        // Only the transfer is undone; for 6 and 7 the order keeps the situation rule 1 gave it.
        s.transfereContas = false;
        return s;
    }
    const QString natureza = e.natureza.trimmed().toUpper();
    if (!orcamento) {
        // Rule 3.
        if (natureza.startsWith("VISTORIA") || natureza.startsWith(QString::fromUtf8("ORÇAMENTO:"))) {
            // A refusal set by rule 1 overrides the incoming value, so a request in 95 then goes
            // to 97, on the web only at the last inspection.
            const int deferimento = s.deferimentoNao ? 0 : e.deferimento;
            if (S == 3) {
                // On the web the request waits for its other open orders.
                if (!(e.web && e.outraOSAberta))
                    s.situacaoReq = 4;
                s.transfereContas = !dividida;
            } else if (S == 95) {
                // A negative value means no decision came, and the order's situation decides: "4"
                // gives 97, otherwise 96.
                if (deferimento < 0)
                    s.situacaoReq = s.situacaoOS == "4" ? 97 : 96;
                else if (!e.web || e.ultimaVistoria)
                    s.situacaoReq = deferimento == 1 ? 96 : 97;
            }
        } else if (S == 4) {
            s.situacaoReq = 3;
            s.transfereContas = !dividida;
        } else if (S == 3 && e.supervisaoOS.trimmed() == "N") {
            if (s.situacaoOS == "3") {
                s.transfereContas = true;
                s.situacaoReq = 4;
            } else {
                s.transfereContas = false;
            }
        }
        return s;
    }
    // Rule 4: budget requests, decided by the order being applied.
    if (S == 94) {
        if (s.situacaoOS == "0" || s.situacaoOS == "4")
            s.situacaoReq = 92;
        return s;
    }
    const bool vistoria = natureza.startsWith("VISTORIA");
    bool okNum = false;
    // The first two characters are a count and the third a flag: "02S" with last inspection 2 asks
    // for the cancellation check and leaves the situation alone, "03S" moves on to 93. A count
    // that is not a number also ends in 93.
    const int exigidas = e.emiteVistoria.left(2).trimmed().toInt(&okNum);
    if (vistoria && okNum && exigidas <= e.numUltimaVistoria && e.emiteVistoria.mid(2, 1) == "S") {
        s.verificarCancelamento = true;
        return s;
    }
    s.situacaoReq = 93;
    return s;
}

} // namespace rq::retorno
