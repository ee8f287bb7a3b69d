/*
 * Works out the month in which a connection can be billed in advance, reckons consumption from
 * pairs of meter readings, and drives the single-bill window to issue the bill. A reading travels
 * as one text, nine digits of dial value followed by two of occurrence code, and the occurrence's
 * flags decide how two readings are subtracted. Months are "yyyyMM" texts throughout, so comparing
 * them as text also orders them in time. Billing chooses the month again inside its own
 * transaction, so a month obtained earlier is only provisional.
 */
#include "web/window/faturamento_link.h"

#include "common/caixa.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "web/window/cobranca_link.h"

namespace rq::web {

namespace {

// Looks up an occurrence by code. A code that isn't registered is cached too, as an empty
// optional, so it costs one query per cache and not one per reading. A null cache queries each
// time.
std::optional<db::Row> ocorrencia(db::Connection &c, int codigo, CacheLeituras *cache)
{
    if (cache) {
        auto i = cache->ocorrencias.constFind(codigo);
        if (i != cache->ocorrencias.cend())
            return *i;
    }
    const db::Rows r = c.query("SELECT Descricao, LigacaoSemHidr, ViradaHidr, hidrInvertido FROM " +
                                   tabContas(c, "ocorrencias") + " WHERE cod_ocorrencia = ?",
                               {codigo});
    std::optional<db::Row> o;
    if (!r.isEmpty())
        o = r.front();
    if (cache)
        cache->ocorrencias.insert(codigo, o);
    return o;
}

// The digits of a registered meter's dial; 0 when unknown.
int digitosHidrometro(db::Connection &c, const QString &hidrometro, CacheLeituras *cache)
{
    if (cache) {
        auto i = cache->digitos.constFind(hidrometro);
        if (i != cache->digitos.cend())
            return *i;
    }
    const int n = int(c.scalar("SELECT QtdeDigitos FROM " + tabContas(c, "Hidrometro") + " WHERE Hidrometro = ?",
                               {hidrometro}, 0)
                          .toLongLong());
    if (cache)
        cache->digitos.insert(hidrometro, n);
    return n;
}

// The exponent stops at 18 because 10^18 still fits in a qint64 and 10^19 would overflow.
qint64 potencia10(int n)
{
    qint64 v = 1;
    for (int i = 0; i < qMin(n, 18); ++i)
        v *= 10;
    return v;
}

// The value a dial turns over at.
qint64 virada(db::Connection &c, const QString &hidrometro, qint64 anterior, CacheLeituras *cache)
{
    // The registered digit count wins: a 4-digit dial turns over at 10000. The rules below only
    // apply when the meter is blank, unknown or has no positive digit count.
    const QString h = hidrometro.trimmed();
    if (!h.isEmpty()) {
        const int n = digitosHidrometro(c, h, cache);
        if (n > 0)
            return potencia10(n);
    }
    if (h.mid(3, 1) == "&")
        return 1000000;
    if (h.startsWith('F'))
        return 100000;
    // The empty test must stay ahead of front(), which needs at least one character.
    if (h.isEmpty() || QStringLiteral("XYABCDE").contains(h.front()) || anterior < 10000)
        return 10000;
    // Takes the smallest power of ten above the previous reading, so 123456 gives 1000000.
    // Readings of 100000000 or more fall through to 1000000000.
    for (qint64 limite = 100000; limite <= 100000000; limite *= 10)
        if (anterior < limite)
            return limite;
    return 1000000000;
}

// Only "S" counts as set, with surrounding blanks ignored; any other text means no.
bool marcado(const db::Row &r, const QString &coluna) { return r.text(coluna).trimmed() == "S"; }

// Builds the text that RetornaConsRealUsuario takes apart by position: reading 1234 with
// occurrence 5 becomes "00000123405". The two widths must change together with the left(9) and
// right(2) there.
QString lido(qint64 leitura, int ocorrencia) { return zeros(leitura, 9) + zeros(ocorrencia, 2); }

} // namespace

// The cells are positional, so adding or removing one shifts those after it. Without a connection,
// the date, connection and name cells show "-", while the reading, e-mail and request number are
// still filled.
QStringList CelulasFaturamento(const LinhaCobranca &l)
{
    const QString leitura = l.observacao.toUpper();
    return {u("q"),
            "0",
            l.temLigacao ? l.dataHora.toString("dd/MM/yyyy") + "\n" + l.dataHora.toString("HH:mm") : "-",
            l.temLigacao ? zeros(l.codLigacao, 5) + "-" + QString::number(l.dvLigacao) : "-",
            l.codRequerimento ? QString::number(l.codRequerimento) : "-",
            QString(),
            l.temLigacao ? l.nome : "-",
            u("SOLICITAÇÃO DE FATURAMENTO"),
            leitura,
            l.email,
            "-",
            "5",
            l.dataHora.toString("dd/MM/yyyy HH:mm"),
            leitura,
            QString::number(l.codReqLink)};
}

// Returns the consumption between two readings, each given as nine digits plus occurrence code.
// Only the current reading's occurrence steers the sum; the previous one's code is ignored, and so
// is referencia. The result can be negative when the dial went down and the occurrence marks
// neither a turnover nor an inverted meter.
qint64 RetornaConsRealUsuario(db::Connection &contas, const QString &atual, const QString &anterior,
                              const QString &referencia, const QString &hidrometro, CacheLeituras *cache)
{
    Q_UNUSED(referencia);
    const QString codigo = atual.right(2);
    const std::optional<db::Row> o = ocorrencia(contas, codigo.toInt(), cache);
    // An unregistered occurrence warns the operator and yields 0, which the caller can't tell from
    // a true zero consumption.
    if (!o) {
        caixa::Beep();
        caixa::MsgBox(u("Ocorrencia ") + codigo + u(" não cadastrada. Verifique...!"), caixa::Critico,
                      "Controle de Dados");
        return 0;
    }
    const qint64 ant = anterior.left(9).toLongLong();
    const qint64 d = virada(contas, hidrometro, ant, cache);
    if (marcado(*o, "LigacaoSemHidr"))
        return 0;
    // On a turnover the dial's full span is added to the current reading: from 9990 to 15 on a
    // 4-digit dial gives 10015 - 9990 = 25. An inverted meter counts down, so the subtraction is
    // swapped: from 500 to 480 gives 20.
    const qint64 valor = atual.left(9).toLongLong() + (marcado(*o, "ViradaHidr") ? d : 0);
    return marcado(*o, "hidrInvertido") ? ant - valor : valor - ant;
}

QString RetornaOcorrencia_Descricao(db::Connection &contas, int codigo, CacheLeituras *cache)
{
    const std::optional<db::Row> o = ocorrencia(contas, codigo, cache);
    if (!o) {
        caixa::MsgBox(u("Ocorrência ") + QString::number(codigo) + u(" não encontrado!"), caixa::Critico,
                      "Controle de dados");
        return {};
    }
    return o->text("Descricao").trimmed();
}

// Lists up to 14 readings, newest first, taken on the customer's current meter only, since a
// difference between two meters' dials would mean nothing. The oldest one listed has nothing to be
// reckoned against and keeps "-" as its consumption. An unknown connection gives an empty list.
QVector<UltimaLeitura> UltimasLeituras(db::Connection &contas, qint32 codLigacao)
{
    QVector<UltimaLeitura> l;
    const db::Rows u =
        contas.query("SELECT Hidrometro FROM " + tabContas(contas, "usuario") + " WHERE cod_ligacao = ?", {codLigacao});
    if (u.isEmpty())
        return l;
    const QString hidrometro = u.front().text("Hidrometro");
    const db::Rows rows = contas.query(
        "SELECT Data_Leitura, Leitura, Ocorrencia, ocorrencia_aux, Cons_medio, Consumo_faturado, Data_Ref FROM " +
            tabContas(contas, "leituras") +
            " WHERE Cod_ligacao = ? AND Hidrometro = ? AND Tipo = 0 ORDER BY Data_Leitura DESC NULLS LAST LIMIT 14",
        {codLigacao, hidrometro});
    // One cache serves the whole list, so each occurrence code and the meter's digit count are
    // queried at most once.
    CacheLeituras cache;
    auto texto = [&](int codigo) {
        return zeros(codigo, 2) + "-" + RetornaOcorrencia_Descricao(contas, codigo, &cache);
    };
    for (const db::Row &r : rows) {
        UltimaLeitura x;
        x.data = r.wallClock("Data_Leitura").date();
        x.consumoReal = "-";
        x.leitura = r.integer("Leitura");
        x.ocorrencia = int(r.integer("Ocorrencia"));
        x.ocorrenciaAux = int(r.integer("ocorrencia_aux"));
        x.consMedio = r.integer("Cons_medio");
        x.consFaturado = r.integer("Consumo_faturado");
        x.dataRef = r.text("Data_Ref");
        x.textoOcorrencia = texto(x.ocorrencia);
        x.textoOcorrenciaAux = x.ocorrenciaAux != 0 ? texto(x.ocorrenciaAux) : "-";
        l.push_back(x);
    }
    // Each reading's consumption is reckoned against the next older one.
    for (int i = 0; i + 1 < l.size(); ++i)
        l[i].consumoReal = QString::number(RetornaConsRealUsuario(
            contas, lido(l[i].leitura, l[i].ocorrencia), lido(l[i + 1].leitura, l[i + 1].ocorrencia),
            l[i].dataRef, hidrometro, &cache));
    return l;
}

// Turns "202403" into "03/2024" for the messages.
QString MesAno(const QString &anoMes) { return anoMes.mid(4, 2) + "/" + anoMes.left(4); }

// Goes through a real date so that the year carries over: "202412" gives "202501". Text that isn't
// a valid year and month gives an empty string.
QString ProximoMes(const QString &anoMes)
{
    const QDate d = QDate(anoMes.left(4).toInt(), anoMes.mid(4, 2).toInt(), 1).addMonths(1);
    return d.toString("yyyyMM");
}

// Finds the month to bill, starting at the month being processed and moving past months already
// taken. An empty recusa means the month may be billed; otherwise it holds the message to show,
// with its box style and title, and the months reached so far stay filled in.
MesFaturamento MesAFaturar(db::Connection &contas, qint32 codLigacao)
{
    MesFaturamento m;
    const QString fech =
        contas.scalar("SELECT Data_ult_fech FROM " + tabContas(contas, "controle") + " WHERE cod_controle = 1")
            .toString();
    m.processamento = MesSeguinte(UltimoMesFechado(fech), 35);
    m.mes = m.processamento;
    auto recusa = [&m](const QString &texto, int estilo = caixa::Critico, const QString &titulo = "Controle de Dados") {
        m.recusa = texto;
        m.estilo = estilo;
        m.titulo = titulo;
        return m;
    };
    const QString fat = tabContas(contas, "faturamento"), ant = tabContas(contas, "faturamento_antecipado");
    int antecipacoes = 0;
    // The month moves on at most once for an issued bill and once for an advance, so the loop
    // ends. With 202405 in process and already billed, 202406 is tried; a bill found there refuses
    // the request.
    for (;;) {
        if (!contas
                 .query("SELECT cod_ligacao FROM " + fat +
                            " WHERE cod_ligacao = ? AND data_ref = ? AND situacao IN ('0','1','B','X') LIMIT 1",
                        {codLigacao, m.mes})
                 .isEmpty()) {
            if (m.mes != m.processamento)
                return recusa(u("Atenção...! Conta já emitida no mês (") + MesAno(m.mes) + ").\n" +
                                  u("Operação cancelada..."),
                              caixa::Informacao, "Controle de dados");
            m.mes = ProximoMes(m.mes);
            continue;
        }
        if (contas.query("SELECT Cod_ligacao FROM " + ant + " WHERE Cod_ligacao = ? AND data_ref = ? LIMIT 1",
                         {codLigacao, m.mes})
                .isEmpty())
            break;
        // One advance is stepped over and a second refuses. Stepping over one can still carry the
        // month too far, which the last check catches.
        if (++antecipacoes > 1)
            return recusa(u("Atenção...! Já houve antecipação de conta para este usuário na referência: ") +
                          MesAno(m.mes) + "\n" + u("Operação cancelada."));
        m.mes = ProximoMes(m.mes);
    }
    if (!contas
             .query("SELECT cod_ligacao FROM " + tabContas(contas, "leitura_e_outros") +
                        " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = 1 AND situacao <> '0' LIMIT 1",
                    {codLigacao, m.mes})
             .isEmpty())
        return recusa(u("Atenção...! Leitura já efetuada, verifique."));
    if (m.mes < Busca_MesReferencia(contas, QString(), codLigacao, true))
        return recusa(u("Atenção...! Grade para leitura em campo, verifique."));
    // Looks at when the advance was processed, not just at its month: one mirrored advance bill
    // made in the current processing month blocks another, even if it was for a later reference.
    if (!contas
             .query("SELECT e.cod_ligacao FROM " + tabContas(contas, "espelho_conta") + " e INNER JOIN " + ant +
                        " f ON e.cod_ligacao = f.cod_ligacao AND e.data_ref = f.data_ref WHERE e.cod_ligacao = ? AND "
                        "e.data_ref >= ? AND e.ContaAntecipada = 'S' AND f.data_proc = ? LIMIT 1",
                    {codLigacao, m.processamento, m.processamento})
             .isEmpty())
        return recusa(u("Atenção...! Já houve antecipação de conta para este usuário nesta mês.") + "\n" +
                      u("Operação cancelada."));
    // The month may be at most one past the month in process: with 202405 in process, 202406
    // passes and 202407 is refused.
    if (m.mes > ProximoMes(m.processamento))
        return recusa(u("Atenção...!\n\nA referência que será gerada a guia antecipada excede à referência posterior (") +
                      MesAno(m.mes) + u(") ao processamento atual.") + "\n" + u("Operação cancelada."));
    return m;
}

// Issues one advance bill through the window, in a single transaction on contas. Returns nullopt
// when the connection has no customer row, a refusal when the month can't be billed, and otherwise
// the month billed. A failure in FaturarViaLink leaves by exception before the commit.
std::optional<MesFaturamento> FaturaSolicitacao(db::Connection &contas, JanelaGuiaAntecipada &j,
                                                const EntregaFaturamento &e)
{
    const QString usuario = tabContas(contas, "usuario");
    db::Transaction t(contas);
    const db::Rows r = contas.query("SELECT Email, TipoEntregaConta, Nome, leitura14 FROM " + usuario +
                                        " WHERE cod_ligacao = ?" + contas.dialect().forUpdate(),
                                    {e.codLigacao});
    if (r.isEmpty())
        return std::nullopt;
    // Again under the lock: an advance committed since the run's read counts.
    const MesFaturamento m = MesAFaturar(contas, e.codLigacao);
    // Nothing has been written yet, so a refusal leaves without a commit.
    if (!m.recusa.isEmpty())
        return m;
    // Kept from before the update, as the old delivery type and address are written back from it
    // after billing.
    const db::Row antes = r.front();
    // Bills go by e-mail to the solicitation's address for this hand-over only.
    contas.exec("UPDATE " + usuario +
                    " SET TipoEntregaConta = 3, Email = ?, Envia_Conta_Por_Email = 'SIM' WHERE cod_ligacao = ?",
                {e.email, e.codLigacao});
    // The window's inputs are all set before ajustaLeitura and FaturarViaLink run. The check digit
    // is the last character of the connection text, and leitura14 holds the previous reading in
    // its first nine characters.
    j.setvCod_Ligacao(e.codLigacao);
    j.setvDv_ligacao(e.ligacao.right(1));
    j.setvvDataRefAplic(m.mes);
    j.setvvDataRefSis(m.processamento);
    j.setTxtLeituraAnterior(antes.text("leitura14").left(9));
    j.setmskleitura(e.leitura);
    j.setmskdata_leitura(e.dataLeitura.left(10));
    j.setvFaturaReq(true);
    j.Show();
    j.Hide();
    j.setCaption("Guia antecipada - " + antes.text("Nome").trimmed() + " (" + e.ligacao + ")");
    j.ajustaLeitura();
    // Uses the same connection as the update above, so the billing sees the switched delivery
    // before it is committed.
    j.FaturarViaLink(contas);
    contas.exec("UPDATE " + usuario + " SET TipoEntregaConta = ?, Email = ? WHERE cod_ligacao = ?",
                {antes.value("TipoEntregaConta"), antes.value("Email"), e.codLigacao});
    t.commit();
    return m;
}

} // namespace rq::web
