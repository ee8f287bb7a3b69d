/*
 * Cuts stored change values into the pieces a window shows, and holds and loads a stored request.
 * The decoders share no state; they work by fixed positions or by the separators '#', '|', " - "
 * and '}', so their widths must stay equal to those used when writing. Since left and mid shorten
 * or empty their result past the end, a short value mostly gives blank pieces and not an error.
 * SeguraMostrado parses a typed number and passes it to SeguraRequerimento, which does the
 * database work.
 */
#include "requests/registration/altcad_leitura.h"

#include "common/camposfixos.h"
#include "common/digitos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/connection/pedidoligacao.h"

#include <QDate>

namespace rq::altcad {

namespace {

// Takes "ddmmyyyy": "05032024" becomes "05/03/2024", while "31022024" is no real date and gives an
// empty string.
QString dataLidaAltCad(const QString &oito)
{
    const QString t = oito.left(2) + "/" + oito.mid(2, 2) + "/" + oito.mid(4, 4);
    return QDate::fromString(t, "dd/MM/yyyy").isValid() ? t : QString();
}

} // namespace

EnderecoLido LeEndereco(const QString &valor)
{
    EnderecoLido e;
    e.rua = fixo::ValorNumerico(valor.left(4));
    // Passing through a number normalises the padding, so 7 comes out as "00007".
    e.numero = zeros(fixo::ValorNumerico(valor.mid(4, 5)), 5);
    e.complemento = valor.mid(9, 10).trimmed();
    return e;
}

// Each group takes six characters, three of economies and three of type: group 2 reads 12-14 and
// 15-17. A group without economies stays as an empty list, so the index still tells which group it
// is.
QVector<QStringList> LeEconomias(const QString &valor)
{
    QVector<QStringList> grupos;
    for (int g = 0; g < 5; ++g) {
        const QString eco = valor.mid(g * 6, 3);
        grupos << (fixo::ValorNumerico(eco) > 0 ? QStringList{eco, valor.mid(g * 6 + 3, 3)} : QStringList{});
    }
    return grupos;
}

QStringList LeVencimento(const QString &valor)
{
    // The sign is looked for at the end and the day at the start: "15-" gives "15" and the
    // previous month.
    const QString t = valor.trimmed();
    const QString ref = t.endsWith('-') ? u("MÊS ANTERIOR") : t.endsWith('+') ? u("MÊS POSTERIOR") : u("MÊS CORRENTE");
    return {valor.left(2), ref};
}

QStringList LeHidrometro(const QString &valor)
{
    return {valor.left(15).trimmed(), valor.mid(15, 6).trimmed()};
}

QString LeServico(const QString &valor)
{
    const QString t = valor.trimmed();
    // Anything but "1" and "2", an empty value included, reads as "ESGOTO".
    return t == "1" ? u("ÁGUA") : t == "2" ? u("ÁGUA E ESGOTO") : QString("ESGOTO");
}

QStringList LeServicosAux(const QString &valor)
{
    const QString t = valor.trimmed();
    QStringList out;
    for (qsizetype i = 0; i < t.size(); i += 5)
        out << t.mid(i, 5);
    return out;
}

QVector<QStringList> LeConvenios(const QString &valor) { return LeConveniosGuardados(valor); }

QVector<QStringList> LePrazosCorte(const QString &valor)
{
    const QString t = valor.trimmed();
    QVector<QStringList> out;
    // Only whole blocks of 14 (month, then date) are read: 30 characters give two bills and the
    // last two are ignored. A bill with an invalid date is kept with an empty term.
    for (qsizetype i = 0; i + 14 <= t.size(); i += 14)
        out << QStringList{t.mid(i, 6), dataLidaAltCad(t.mid(i + 6, 8))};
    return out;
}

std::optional<QString> ResumoPrazosCorte(const QString &antes, const QVector<QStringList> &prazos)
{
    std::optional<QString> resumo;
    for (const QStringList &b : prazos) {
        if (b[1].isEmpty())
            continue;
        // `antes` serves only the first bill with a term; later ones extend the text built so far.
        // Month "202403" with term "05/04/2024" adds "03/2024: 05/04/2024".
        const QString ate = resumo.value_or(antes).trimmed();
        resumo = (ate.isEmpty() ? QString() : ate + ", ") + b[0].right(2) + "/" + b[0].left(4) + ": " + b[1];
    }
    return resumo;
}

QString LeTipoEntregaConta(const QString &valor)
{
    const QString t = valor.trimmed();
    if (t == "0")
        return u("Normal (na própria rota)");
    if (t == "1")
        return u("Retida (em outra rota)");
    if (t == "2")
        return "via Correio";
    if (t == "3")
        return "via Internet";
    return {};
}

QVector<QStringList> LeInscricoes(const QString &valor, int tabelaLixo)
{
    QVector<QStringList> out;
    const QString brancos7 = " ";
    if (!valor.contains('#')) {
        // A value without '#' is a single inscription with no further data, so it is given
        // category "A", area "0" and blanks up to the same 11 columns as below.
        out << QStringList{"0", valor, "A", "0", " ", " ", " ", " ", " ", " ", " "};
        return out;
    }
    qsizetype inicio = 0;
    // '#' ends an entry and does not merely separate two, so text after the last one is not read.
    for (qsizetype fim = valor.indexOf('#'); fim >= 0; inicio = fim + 1, fim = valor.indexOf('#', inicio)) {
        const QString e = valor.mid(inicio, fim - inicio);
        QString area = e.mid(21);
        QStringList linha{QString::number(out.size()), e.left(20).trimmed(), e.mid(20, 1)};
        // Seven places, though only six codes exist: with the four columns before them they make
        // 11, and the last (the charge) stays blank here.
        QStringList caracteristicas(7, brancos7);
        if (tabelaLixo == 7) {
            // The codes are the last six characters and the area is what precedes them. An entry
            // with fewer than six there gives them all to the codes and leaves the area empty.
            const QString codigos = area.right(6);
            area.chop(6);
            for (int c = 0; c < codigos.size(); ++c)
                caracteristicas[c] = codigos.mid(c, 1);
        }
        linha << area.trimmed() << caracteristicas;
        out << linha;
    }
    return out;
}

DcoLido LeDco(const QString &valor, int tamanhoConta)
{
    DcoLido d;
    if (valor.startsWith('C')) {
        d.cancelamento = true;
        d.motivo = valor.mid(19);
        return d;
    }
    d.banco = valor.left(3);
    d.agencia = valor.mid(3, 4);
    // The length includes the check digit, so 9 reads eight characters from position 7. qMax
    // matters because mid takes a length of -1 as "to the end".
    d.conta = valor.mid(7, qMax(0, tamanhoConta - 1));
    d.dv = valor.right(1);
    return d;
}

// Cuts 5, 10, 10, 5, 1 and 2 characters, 33 in all. TextoConsumoFixo repeats these positions, so
// both must change together.
QStringList LeConsumoFixo(const QString &valor)
{
    if (valor.trimmed() == kSemConsumoFixo)
        return {};
    return {valor.left(5), valor.mid(5, 10), valor.mid(15, 10), valor.mid(25, 5), valor.mid(30, 1), valor.mid(31, 2)};
}

QString TextoConsumoFixo(const QString &valor, const QString &descricaoOcorrencia)
{
    const QString s = valor.mid(30, 1);
    const QString estadoFixo = s == "A" ? "ATIVO" : s == "C" ? "CANCELADO" : s == "F" ? "FINALIZADO" : "";
    return estadoFixo + " - " + "CAD:" + valor.mid(5, 10) + " " + u("ATÉ ") + valor.mid(15, 10) + " " +
           "CONSUMO: " + valor.mid(25, 5) + "m3 " + "OCORR: " + valor.mid(31, 2) + " " + descricaoOcorrencia;
}

// "NORMAL 05/03/2024" gives the kind and the date; a text starting with none of the three kinds is
// returned whole as the date.
QStringList LeLigacao(const QString &valor)
{
    const QString t = valor.trimmed();
    for (const QString &tipo : {QString("NORMAL"), u("PROVISÓRIA"), u("TEMPORÁRIA")})
        if (t.startsWith(tipo))
            return {tipo, t.mid(tipo.size()).trimmed()};
    return {QString(), t};
}

QVector<CampoRecad> LeRecadastro(const QString &valor)
{
    QVector<CampoRecad> out;
    if (valor.size() <= 1)
        return out;
    for (const QString &grupo : valor.split(" - ")) {
        const QStringList p = grupo.split('|');
        // A group needs at least three parts; the fourth may be missing, as value(3) then gives an
        // empty string. These separators are the ones GradeRecad::SaiCelula refuses in a typed
        // value.
        if (p.size() < 3)
            continue;
        out.append({p.value(0), p.value(1), p.value(2), p.value(3)});
    }
    return out;
}

QVector<DadoAdicional> LeDadosAdicionais(const QString &valor)
{
    QVector<DadoAdicional> out;
    if (valor.size() <= 1)
        return out;
    qsizetype inicio = 0;
    for (qsizetype fim = valor.indexOf('}'); fim >= 0; inicio = fim + 1, fim = valor.indexOf('}', inicio)) {
        const QString e = valor.mid(inicio, fim - inicio + 1).trimmed();
        // Strips the braces. In "{TEL#123$456}" the '#' is at 3 and the '$' at 7, so the new value
        // has 7 - 3 - 1 = 3 characters, "123", and the earlier one is "456".
        const QString miolo = e.mid(1, e.size() - 2);
        const qsizetype cerquilha = miolo.indexOf('#');
        const qsizetype cifrao = miolo.indexOf('$', 1);
        DadoAdicional d;
        d.marcado = true;
        d.campo = miolo.left(cerquilha).trimmed();
        d.novo = miolo.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed();
        d.anterior = cifrao < 0 ? QString() : miolo.mid(cifrao + 1).trimmed();
        out << d;
    }
    return out;
}

RequerimentoSeguro SeguraRequerimento(Protecao &p, qint32 numero, const QString &ref, bool &falhou)
{
    falhou = false;
    RequerimentoSeguro r;
    // Kept in a local until both reads succeed: an early return destroys it, so the caller never
    // receives a hold with half the data.
    auto reserva = std::make_unique<db::Reserva>(ConexaoRequerimento());
    bool achou = false;
    if (!p([&] {
            achou = reserva->segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {numero, ref});
        })) {
        falhou = true;
        return r;
    }
    // Not a failure: `falhou` stays false and the null `reserva` tells the caller that no such
    // request exists.
    if (!achou)
        return r;
    r.req = reserva->linhas().front();
    if (!p([&] {
            r.tipo = ConexaoRequerimento().query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?",
                                                 {r.req.integer("Tipo_requerimento")});
        })) {
        falhou = true;
        // Returns a new, empty result, dropping the request row already copied into `r`.
        return {};
    }
    r.reserva = std::move(reserva);
    r.numero = numero;
    r.ref = ref;
    return r;
}

RequerimentoSeguro SeguraMostrado(Protecao &p, const QString &texto, bool &falhou)
{
    // Cleared before the parse, so a text that names no request reads as not found and not as a
    // database failure.
    falhou = false;
    qint32 numero = 0;
    QString ref;
    if (!ligacao::LeNumeroMostrado(texto, numero, ref))
        return {};
    return SeguraRequerimento(p, numero, ref, falhou);
}

} // namespace rq::altcad
