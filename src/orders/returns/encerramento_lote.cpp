/*
 * Takes a collector batch from a line of the closing window's list to its final state in the
 * database. The line is turned into a LoteEncerramento, a snapshot of the batch that the other
 * routines take as their key. The web API can be asked about the field team's group. EncerraLote
 * then writes off the open orders in one transaction, trusting the snapshot's state only if it
 * still matches the locked row. MontaResumoLote reads the critique rows that the closing inserts,
 * so it has to run after the closing to show them.
 */
#include "orders/returns/encerramento_lote.h"
#include "common/falha_arquivo.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estados.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace rq::retorno {

namespace {

// A reply read as the old Boolean conversion did: "true"/"false" in any
// case, or a number (anything but 0 is true).
bool elBooleano(const QByteArray &corpo)
{
    const QString t = QString::fromUtf8(corpo).trimmed();
    if (t.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    // Text that is neither word must parse as a number: "-1" and "1" give true, "0" gives false,
    // and an empty body or an error page throws instead of passing for an answer.
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok)
        throw std::runtime_error("Type mismatch");
    return n != 0;
}

} // namespace

std::optional<LoteEncerramento> LeLoteEncerramento(db::Connection &c, const QString &linhaLote)
{
    // The number sits at zero-based positions 4 to 8. The team code is kept twice: as text with
    // its leading zeros for the label, and as a number for the queries, so "000012" searches for
    // 12. A line too short or without digits there gives no batch.
    bool okNum = false, okEquipe = false;
    const qint32 numarq = linhaLote.mid(4, 5).trimmed().toInt(&okNum);
    const QString codEquipe = linhaLote.right(6);
    const qint32 equipe = codEquipe.trimmed().toInt(&okEquipe);
    if (!okNum || !okEquipe)
        return std::nullopt;
    // A batch number can recur in different months; the oldest month still open is taken.
    const db::Rows lotes = c.query("SELECT * FROM " + tabReq(c, "OS_COLETOR") +
                                       " WHERE num_coletor = ? AND situacao IN (0, 3) AND numarq = ? "
                                       "ORDER BY dataprocarq LIMIT 1",
                                   {equipe, numarq});
    if (lotes.isEmpty())
        return std::nullopt;
    const db::Row &r = lotes.first();
    LoteEncerramento l;
    l.numarq = qint32(r.integer("numarq"));
    l.dataprocarq = r.text("dataprocarq").trimmed();
    l.situacao = int(r.integer("situacao"));
    l.qtde = qint32(r.integer("os_qtde"));
    l.executadas = qint32(r.integer("os_exec"));
    l.indeferidas = qint32(r.integer("os_indeferida"));
    l.emExecucao = qint32(r.integer("os_emexec"));
    // What remains after the other counters: 20 orders with 12 executed, 3 refused and 1 in
    // execution leave 4.
    l.naoBaixadas = l.qtde - l.executadas - l.indeferidas - l.emExecucao;
    // A team may have one row per member, so the first in member order supplies the description.
    // An unknown team leaves the label empty and the batch is still returned.
    const db::Rows eq = c.query("SELECT descricao FROM " + tabReq(c, "EQUIPE") +
                                    " WHERE cod_equipe = ? ORDER BY cod_membro, cod_membro_exec LIMIT 1",
                                {equipe});
    if (!eq.isEmpty())
        l.equipe = codEquipe + " - " + eq.first().text("descricao");
    return l;
}

int ConsultaLoteEmExecucao(const QString &urlBase, const QString &designacao, int limiteMs)
{
    // The designation's own slashes become path segments: "07/2024/12" ends the address as
    // grupoemexecucao/07/2024/12.
    const QUrl url(urlBase + "api/integracao/grupoemexecucao/" + designacao);
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(limiteMs);
    // Declared after the manager, so the reply is destroyed before it.
    std::unique_ptr<QNetworkReply> resp(rede.get(pedido));
    QEventLoop laco;
    QObject::connect(resp.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply already finished would never fire the signal again, and the loop would wait forever.
    // User input is held back meanwhile, so the clerk cannot start another action in the middle of
    // the query.
    if (!resp->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is missing and this becomes 0, which the network
    // failure test below relies on.
    const int status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400 && status <= 505) {
        caixa::MsgBox("Erro Ocorrido (ao consultar lote na API) : " + QString::number(status) + " - " +
                      resp->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return LoteErroApi;
    }
    if (status == 0 && resp->error() != QNetworkReply::NoError)
        throw std::runtime_error((QString::fromUtf8("Não foi possível consultar o lote na API: ") +
                                  FalhaRede(*resp, QString::fromUtf8("a API"), true))
                                     .toStdString());
    // The values run against the usual Boolean reading: "true" gives 0 (in execution) and "false"
    // gives -1, so callers must compare with the enum names.
    return elBooleano(resp->readAll()) ? LoteEmExecucao : LoteSincronizado;
}

// Selects a constant, so a valid value means that at least one row was found. EncerraLote calls it
// again inside its transaction.
bool TemOSEmExecucao(db::Connection &c, const LoteEncerramento &l)
{
    return c
        .scalar("SELECT 1 FROM " + tabReq(c, "OS_COLETOR_OS") +
                    " WHERE numarq = ? AND dataprocarq = ? AND situacao IN (6) LIMIT 1",
                {l.numarq, l.dataprocarq})
        .isValid();
}

// Uses the snapshot's counters, not the count of orders written off: "NumArq:12, DataProc:07/2024
// - OSexe: 12, osCanc/osIndef: 3, osNexe: 4". Orders in execution are not mentioned.
QString TextoAuditoriaEncerramento(const LoteEncerramento &l)
{
    return "NumArq:" + QString::number(l.numarq) + ", DataProc:" + l.mesAno() + " - " +
           "OSexe: " + QString::number(l.executadas) + ", osCanc/osIndef: " + QString::number(l.indeferidas) +
           ", osNexe: " + QString::number(l.naoBaixadas);
}

int EncerraLote(db::Connection &c, const LoteEncerramento &l, const QString &dataHora)
{
    const QString coletorOS = tabReq(c, "OS_COLETOR_OS");
    // Number, then month, in the order of the placeholders; a statement that names the batch twice
    // binds it twice.
    const db::Binds lote{l.numarq, l.dataprocarq};
    // The open orders of this batch only: an order's rows in other batches
    // are theirs.
    const QString abertas = " WHERE numarq = ? AND dataprocarq = ? AND situacao IN (0, 3)";
    db::Transaction t(c);
    // The open orders, then their rows in the batch, then the batch, as a
    // closing by hand takes them: neither holds what the other waits for.
    // Held to the end, so each statement below takes the same orders
    // (PostgreSQL reads, per statement, what was committed when it began).
    c.query("SELECT num_os FROM " + tabReq(c, "OS") +
                " WHERE numarq = ? AND dataprocarq = ? AND (num_os, ano_os) IN (SELECT num_os, ano_os FROM " +
                coletorOS + abertas + ") ORDER BY ano_os, num_os" + c.dialect().forUpdate(),
            lote + lote);
    c.query("SELECT num_os FROM " + coletorOS + abertas + " ORDER BY ano_os, num_os" + c.dialect().forUpdate(), lote);
    const db::Rows agora = db::Reserva::releParaGravar(c, "OS_COLETOR", "numarq = ? AND dataprocarq = ?", lote,
                                                       ConexaoRequerimento().ownDb());
    // Only locks have been taken so far, so leaving here writes nothing. A batch shown as 3 and
    // finished meanwhile as 1 ends here.
    if (agora.isEmpty() || agora.front().integer("situacao") != l.situacao)
        return -1;
    // Read again under the batch's lock, which a return holds while it puts
    // an order in execution: the window's answer may be older.
    const bool emExecucao = TemOSEmExecucao(c, l);
    // The text is bound first because its placeholder stands in the select list, ahead of the
    // batch key. Zero rows is a normal result: a batch without open orders is still closed.
    const int n = c.exec("INSERT INTO " + tabReq(c, "OS_COLETORBAIXA_PROBL") +
                             " (numarq, dataprocarq, num_os, ano_os, obs, TipoCritica) "
                             "SELECT numarq, dataprocarq, num_os, ano_os, ?, 0 FROM " +
                             coletorOS + abertas + " ORDER BY ano_os NULLS FIRST, num_os NULLS FIRST",
                         {u("O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)"), l.numarq, l.dataprocarq});
    // An order sent into another batch elsewhere keeps that batch's tag.
    estados::soltaDoLote(c, l.numarq, l.dataprocarq,
                         "(num_os, ano_os) IN (SELECT num_os, ano_os FROM " + coletorOS + abertas + ")", lote);
    // Has to follow the critique rows and the release from the batch: both pick orders by state 0
    // or 3, and after this update none would match.
    c.exec("UPDATE " + coletorOS + " SET situacao = 2" + abertas, lote);
    // State 3 can still be found by LeLoteEncerramento, so the batch can be closed again later;
    // state 1 cannot.
    c.exec("UPDATE " + tabReq(c, "OS_COLETOR") + " SET situacao = ? WHERE numarq = ? AND dataprocarq = ?",
           db::Binds{emExecucao ? 3 : 1} + lote);
    const Estado &es = estado();
    // Written through the same connection before the commit, so the audit row and the closing
    // stand or fall together.
    Grava_AuditoriaEm(c, "0", "502", "", "", "", dataHora, TextoAuditoriaEncerramento(l), "0", "N",
                      es.DadosOperador.left(10), es.NomeExecutavel, es.JanelaAtiva);
    t.commit();
    return n;
}

int MontaResumoLote(db::Connection &c, const LoteEncerramento &l)
{
    const QString temp = tabReq(c, "TEMPORARIOREQ");
    c.exec("DELETE FROM " + temp);
    // A problem row names its order by number: of a number issued twice, the
    // order the batch tagged, else the lowest request's.
    const QString tabelaOS = tabReq(c, "OS");
    // Takes all critique rows of the batch, including those recorded by earlier returns, not just
    // the ones the closing added.
    const db::Rows linhas = c.query(
        "SELECT b.num_os, b.ano_os, os.Dv_OS, b.obs, b.TipoCritica, t.descricao, r.tipo_requerimento FROM " +
            tabReq(c, "OS_COLETORBAIXA_PROBL") + " b INNER JOIN " + tabelaOS +
            " os ON os.num_os = b.num_os AND os.ano_os = b.ano_os AND " +
            coletor::OrdemDoLoteDoNumero(tabelaOS, "os", "b.numarq", "b.dataprocarq") + " INNER JOIN " +
            tabReq(c, "REQUERIMENTO") +
            " r ON os.num_requerimento = r.num_requerimento AND os.data_ref_requerimento = r.data_ref_requerimento "
            "INNER JOIN " +
            tabReq(c, "TIPO_REQUERIMENTO") +
            " t ON r.tipo_requerimento = t.cod_requerimento WHERE b.numarq = ? AND b.dataprocarq = ? "
            "ORDER BY b.ano_os NULLS FIRST, b.num_os NULLS FIRST",
        {l.numarq, l.dataprocarq});
    // The index counts rows read and the other only rows written, so a dropped line leaves a gap
    // in the numbering.
    int indice = 0, escritas = 0;
    for (const db::Row &r : linhas) {
        ++indice;
        // One guard per line, so a failure costs that line alone and the loop goes on.
        Protecao p;
        const bool ok = p([&] {
            // The index is padded to ten digits so that text order equals numeric order. Order
            // 1234 of 2024 with check digit 5 prints as "001234.2024-5".
            c.exec("INSERT INTO " + temp +
                       " (Indice, Campo01, campo10, valor06, Campo02, campo03) VALUES (?, ?, ?, NULL, '', ?)",
                   {zeros(indice, 10),
                    zeros(r.integer("num_os"), 6) + "." + zeros(r.integer("ano_os"), 4) + "-" + r.text("Dv_OS").trimmed(),
                    r.text("obs").left(255), r.text("descricao").left(50)});
        });
        if (ok)
            ++escritas;
    }
    return escritas;
}

} // namespace rq::retorno
