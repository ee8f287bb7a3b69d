/*
 * Decides what follows once an order is closed: whether its request can go to the accounts
 * database, and what to undo or report when it cannot. PedidoDaBaixa builds the request value that
 * both the readiness check and the transfer arguments take. The readiness check only reads, and
 * hands back its verdict as a refusal, a wait or a go-ahead. The reconnection part is separate:
 * one function lists the connections found on the accounts connection, and its list feeds the one
 * that writes the log. Apart from the database and the log folder, no state is kept between calls.
 */
#include "orders/closing/baixa_transferencia.h"
#include "orders/closing/baixa_vistoria.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"

#include <QDir>
#include <QSaveFile>

namespace rq::baixa {

PedidoTransferencia PedidoDaBaixa(const EstadoBaixa &e, qint32 num, const QString &ref)
{
    PedidoTransferencia p;
    p.num = num;
    p.ref = ref;
    // Number and month must both match the loaded order, since the same number can recur in
    // another month. A blank vNumOS means no order is loaded, so the request counts as a
    // follow-up.
    p.propria = !e.vNumOS.trimmed().isEmpty() && e.rsOS.integer("num_requerimento") == num &&
                e.rsOS.text("data_ref_requerimento").trimmed() == ref.trimmed();
    p.divideNatureza = p.propria && e.vPedidoLigacao && e.vOSDivideNatureza == "X";
    // Filled even for a follow-up, where it still names the loaded order; readers must look at
    // propria or divideNatureza before using it.
    p.chaveOS = {e.numOS(), e.anoOS(), e.rsOS.value("num_requerimento"), e.rsOS.value("data_ref_requerimento")};
    return p;
}

QStringList ArgumentosTransferencia(const EstadoBaixa &e, const PedidoTransferencia &p)
{
    // The positions are the contract with the receiver: a follow-up leaves the third one empty
    // rather than dropping it, so the seal stays fourth.
    return {QString::number(p.num), p.ref.trimmed(), p.propria ? e.vNumOS : QString(), e.vInfoLacre.texto(),
            e.vEmTransacao ? "1" : "0"};
}

ProntidaoTransferencia ProntoParaTransferir(db::Connection &c, const PedidoTransferencia &p)
{
    ProntidaoTransferencia r;
    // The request and its type in one round trip.
    const std::vector<db::Rows> lidos =
        c.reads({{"SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", {p.num, p.ref}},
                 {"SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = (SELECT Tipo_requerimento FROM "
                  "Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
                  {p.num, p.ref}}});
    if (lidos[0].isEmpty()) {
        r.aviso = Recusa({}, u("Atenção...! Requerimento não encontrado...!"), caixa::Critico);
        return r;
    }
    const db::Row &q = lidos[0].front();
    if (lidos[1].isEmpty()) {
        r.aviso = Recusa({}, u("Tipo de requerimento (") + zeros(q.integer("Tipo_requerimento"), 3) +
                                 u(") não encontrado. Verifique...!"),
                         caixa::Critico, QStringLiteral("Controle de Dados"), -1, {}, false);
        return r;
    }
    // From here on the caller gets the type row, even when the request neither waits nor
    // transfers.
    r.tipo = lidos[1].front();
    // Both flags stay false here: the request is not held back, it simply has nothing to send.
    if (r.tipo.text("Informa_Contas_e_Consumo").trimmed() != "A")
        return r;
    // Two gates use this status. Below 2, an existing bill makes the request wait; below 4, so
    // does a type that issues orders. With status 3 the bill is not even looked up, but the order
    // gate still applies.
    const qint64 situacao = q.integer("Situacao");
    if (r.tipo.text("emite_Conta").trimmed() != "N" && situacao < 2 &&
        c.scalar("SELECT 1 FROM Espelho_Conta WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                 {p.num, p.ref})
            .isValid()) {
        r.espera = true;
        return r;
    }
    if (r.tipo.text("emite_os").trimmed() != "N" && situacao < 4) {
        if (!p.divideNatureza) {
            r.espera = true;
            return r;
        }
        // A split-nature request is judged by its own order instead of its status: only "1" or "3"
        // lets it through, and an order that is not found makes it wait.
        const QVariant s = c.scalar(QString("SELECT situacao FROM OS") + kOndeOrdem, p.chaveOS);
        if (!s.isValid() || (s.toString().trimmed() != "1" && s.toString().trimmed() != "3")) {
            r.espera = true;
            return r;
        }
    }
    r.transfere = r.tipo.integer("Tipo") == 1 || q.integer("Cod_ligacao") > 0;
    return r;
}

void DesfazMarcasDaBaixa(db::Connection &c, const db::Binds &chaveOS)
{
    db::Transaction tr(c);
    // Read and rewrite share one transaction, with the dialect's locking suffix on the read,
    // because the new text is computed from the old one.
    const db::Rows os = c.query(QString("SELECT Observacao FROM OS") + kOndeOrdem + c.dialect().forUpdate(), chaveOS);
    if (!os.isEmpty()) {
        const QString obs = os.front().text("Observacao").trimmed();
        // Only a mark at the very end is removed, and only one: "Troca [&]" becomes "Troca".
        // Without a mark the order is not written at all.
        if (obs.endsWith("[&]"))
            c.exec(QString("UPDATE OS SET Observacao = ?") + kOndeOrdem, db::Binds{obs.left(obs.size() - 3).trimmed()} + chaveOS);
    }
    // The condition on 2 leaves budget lines in another state untouched, so a second call changes
    // nothing more.
    c.exec(QString("UPDATE Orcamento SET Situacao = 0") + kOndeOrdem + " AND Situacao = 2", chaveOS);
    tr.commit();
}

QString MensagemNaoTransferido(qint32 num, const QString &ref)
{
    // The month is stored year first and shown month first: request 123 of "202403" reads
    // 00123/032024.
    return u("A O.S. foi baixada, mas o requerimento ") + zeros(num, 5) + "/" + ref.trimmed().right(2) +
           ref.trimmed().left(4) +
           u(" ainda não foi transferido para o banco de contas. Corrija o que foi informado e transfira-o em "
             "\"Enviar Dados\".");
}

bool OSAbertasVistoria(db::Connection &c, const db::Row &req)
{
    const db::Binds k{req.integer("num_requerimento"), req.text("data_ref_requerimento")};
    // "Vistoria" in any case, as the old server compared, on both backends.
    const QString vistoria = c.dialect().ciLike("natureza", "'%VISTORIA%'");
    // Both counts come from one statement, so they describe the same moment. The key is bound
    // twice, once per subquery, hence k + k.
    const db::Rows r = c.query(
        "SELECT (SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND data_ref_requerimento = ? AND NOT (" + vistoria +
            ") AND situacao = '0') AS vOSemAbertaNvistoria, (SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND "
            "data_ref_requerimento = ? AND " + vistoria + " AND situacao = '0') AS vOSvistoriaEmAberta",
        k + k);
    if (r.isEmpty())
        return false;
    return r.front().integer("vOSemAbertaNvistoria") > 0 && r.front().integer("vOSvistoriaEmAberta") > 0 &&
           !req.text("observacaoReq").contains("%TRANSF");
}

QStringList ReligacoesPendentes(db::Connection &contas, const QDate &dia)
{
    // The whole of the day.
    const QDateTime inicio = dia.startOfDay();
    QStringList codigos;
    // One row per reconnection whose connection is still not active.
    for (const db::Row &a : contas.query("SELECT a.Cod_Ligacao FROM AUDITORIA a INNER JOIN usuario u ON u.cod_ligacao = "
                                         "a.Cod_Ligacao WHERE a.operacao = 506 AND a.data_operacao >= ? AND "
                                         "a.data_operacao < ? AND COALESCE(TRIM(u.Situacao), '') <> 'A'",
                                         {inicio, inicio.addDays(1)}))
        codigos << QString::number(a.integer("Cod_Ligacao"));
    // A connection audited twice that day appears twice, and a null status counts as not active
    // through the COALESCE.
    return codigos;
}

bool RegistraReligacoes(const QString &pasta, const QStringList &codigos, const QDateTime &agora)
{
    if (codigos.isEmpty() || pasta.trimmed().isEmpty())
        return false;
    const QDir dir(pasta);
    if (!dir.exists())
        return false;
    // QSaveFile puts the text under its final name only at commit, so a failed write leaves no
    // half-written log for the accounts program's folder.
    QSaveFile log(dir.filePath("LogReligacao_" + agora.toString("ddMMyyyyHHmmss") + ".txt"));
    if (!log.open(QIODevice::WriteOnly))
        return false;
    for (const QString &c : codigos)
        log.write((u("Código de Ligação com problema: ") + c + "\r\n").toUtf8());
    if (!log.commit())
        return false;
    // The match stops at the hour, so a log written earlier in the same hour satisfies it too.
    return !dir.entryList({"LogReligacao_" + agora.toString("ddMMyyyyHH") + "*"}, QDir::Files).isEmpty();
}

} // namespace rq::baixa
