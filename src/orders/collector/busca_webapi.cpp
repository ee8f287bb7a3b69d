/*
 * Brings a batch's returned lines into the accounts database through the external support program,
 * then marks the orders reported as visited. The batch is first looked up in the request database,
 * and its month and number become the designation passed to the program. Success is judged from
 * the data: the batch's highest CodBusca is read before and after the run, so those two reads must
 * enclose the call. Marking happens afterwards, in one transaction on the accounts connection.
 */
#include "orders/collector/busca_webapi.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QVariant>

namespace rq::coletor {

namespace {

QString leWebApi(int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, "WEBAPISERQUIA", indice);
}

// The highest fetch number of batch `lote` (-1: none).
qint64 ultimaBuscaLote(db::Connection &c, qint64 lote)
{
    // MAX over no rows gives NULL, turned into -1 so that a batch's first fetch still compares as
    // higher.
    const QVariant v =
        c.scalar("SELECT MAX(CodBusca) FROM " + tabContas(c, "GET_WEBAPI_SERQUIA") + " WHERE Lote = ?", {lote});
    return v.isNull() || !v.isValid() ? -1 : v.toLongLong();
}

} // namespace

void ExecutaBuscaWebApi(const QString &lotes)
{
    const QString segundo = leWebApi(2);
    // The password's place stays empty: it travels in the environment.
    const QString pacote = QStringList{leWebApi(4), QString(), leWebApi(1), lotes,
                                       segundo.isEmpty() ? QString("-1") : segundo}
                               .join('_');
    Executa_ProgSuporte("3", pacote, {{QString::fromLatin1(kVariavelSenhaWebApi), leWebApi(5)}});
}

bool buscaOSsNoWEBAPI(const QString &lote, const QString &dataProcArq)
{
    if (leWebApi(1).isEmpty()) {
        caixa::MsgBox(u("Url Base do WebApi não configurado! Verifique."));
        return false;
    }
    Ampulheta ampulheta;
    Estado &e = estado();
    db::Connection &cr = *e.Conexao_Requerimento;
    db::Connection &cc = *e.Conexao_Contas;
    bool numeroOk = false;
    // The number serves the queries, while the designation keeps the text as received: "0012" is
    // looked up as 12 but sent with its zeros.
    const qint64 numLote = lote.trimmed().toLongLong(&numeroOk);
    if (!numeroOk)
        return false;
    const QVariant mes = cr.scalar("SELECT DISTINCT dataprocarq FROM " + tabReq(cr, "os_coletor") +
                                       " WHERE dataprocarq = ? AND numarq = ?",
                                   {dataProcArq, numLote});
    if (!mes.isValid() || mes.isNull())
        return false;
    const QString m = mes.toString().trimmed();
    // For month "202407" and batch "0012" this gives "07/2024/0012 ", the trailing blank being the
    // terminator for a single batch.
    const QString designacao = m.mid(4, 2) + "/" + m.left(4) + "/" + lote + " ";

    const QString controle = tabContas(cc, "ControleTelas");
    const QVariant token = cc.scalar("SELECT valor FROM " + controle + " WHERE tela = 'Token' AND indice = 1");
    // A stored token shorter than 30 characters is removed before the program runs.
    if (token.isValid() && token.toString().size() < 30)
        cc.exec("DELETE FROM " + controle + " WHERE tela = 'Token' AND indice = 1");

    // This batch's own highest fetch: a fetch of another batch made in
    // between by another workstation does not hide ours.
    const qint64 antes = ultimaBuscaLote(cc, numLote);
    ExecutaBuscaWebApi(designacao);
    const qint64 busca = ultimaBuscaLote(cc, numLote);
    if (busca < 0 || busca <= antes)
        return false;

    const QString tabela = tabContas(cc, "GET_WEBAPI_SERQUIA");
    db::Transaction t(cc);
    for (const db::Row &l : cc.query("SELECT linha, numOS, anoOS FROM " + tabela + " WHERE CodBusca = ? AND Lote = ?",
                                     {busca, numLote})) {
        const QString linha = l.text("linha");
        if (!linha.startsWith("D10") || linha.mid(18, 2) == "00")
            continue;
        // The update goes by order number, so the order's other lines in this fetch are marked
        // along with its D10 line.
        cc.exec("UPDATE " + tabela + " SET situacao = 1 WHERE CodBusca = ? AND numOS = ? AND anoOS = ?",
                {busca, l.text("numOS"), l.text("anoOS")});
    }
    t.commit();
    return true;
}

} // namespace rq::coletor
