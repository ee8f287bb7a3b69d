/*
 * Answers questions about bills, guides and payment places from the accounts connection given by
 * the caller, and stores customer message texts. Most functions are one query with a fixed answer
 * for no match, such as "X", 1 or an empty text. Busca_MsgPrevCorte is more than a look-up, since
 * it can also correct the message stored in the bill. It and Grava_MensagemConteudo run inside
 * rq::Protecao; the others let a database exception reach the caller.
 */
#include "suite/consultas/contas.h"

#include "common/controletelas.h"
#include "common/erros.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "search/padrao.h"

namespace suite {

namespace {

// An invalid date becomes an empty text.
QString dataBR(const QDateTime &d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

// A date a caller typed, in either form the suite writes.
QString dataInformada(const QString &texto)
{
    // Only the first ten characters are parsed, so "2024-03-05 00:00" gives "05/03/2024". A text
    // in neither form comes back trimmed but otherwise as typed.
    const QString t = texto.trimmed();
    for (const char *forma : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t.left(10), forma);
        if (d.isValid())
            return d.toString("dd/MM/yyyy");
    }
    return t;
}

} // namespace

// Picks one bill and leaves at the first case that settles the answer: the discharge mark, no
// forecast date, no pending bill, a stored message, and last a text composed from the print
// settings.
QString Busca_MsgPrevCorte(db::Connection &contas, const QList<qint32> &ligacoes, const QString &data_ref,
                           bool termoQuitacao, const QString &dtPrevCorte)
{
    QString resultado;
    rq::Protecao p;
    const bool ok = p([&] {
        // Cleared inside the block so that a repeated run starts without the text of an earlier
        // one.
        resultado.clear();
        QList<qint64> codigos;
        for (qint32 c : ligacoes)
            codigos << c;
        db::Binds binds;
        const QString tabela = rq::tabContas(contas, "ESPELHO_CONTA");
        // ListaIn puts the connection codes into binds, and the month is added afterwards; this
        // order must follow that of the question marks.
        const QString filtro = " WHERE cod_ligacao" + rq::search::ListaIn(codigos, binds) + " AND data_ref = ?";
        binds << data_ref;
        // One row is taken for the whole set of connections: the lowest code, then the lowest type
        // and index.
        const db::Rows rows = contas.query("SELECT cod_ligacao, tipo_conta, indice_conta, TermoQuitacao, "
                                           "msg_prev_corte, conta_pendente, dt_prev_corte FROM " +
                                               tabela + filtro + " ORDER BY cod_ligacao, tipo_conta, indice_conta LIMIT 1",
                                           binds);
        if (rows.isEmpty())
            return;
        const db::Row &r = rows.first();
        if (termoQuitacao) {
            resultado = r.text("TermoQuitacao");
            return;
        }
        const QDateTime previsao = r.dateTime("dt_prev_corte");
        // The server's zero date stands for no forecast, so the result stays empty even if a
        // message is stored.
        if (previsao.date() == rq::kDataZeroServidor.date())
            return;
        if (r.text("conta_pendente") != "S")
            return;
        // NULL and empty differ here: an empty stored message is returned as it is, and only NULL
        // leads to the composed text below.
        if (!r.isNull("msg_prev_corte")) {
            const QString msg = r.text("msg_prev_corte");
            if (!msg.trimmed().endsWith("01/01/1900")) {
                resultado = msg;
                return;
            }
            // The last ten characters are the placeholder date: "Corte em 01/01/1900" has 19, so
            // the first 9 are kept and a forecast of 5 March 2024 gives "Corte em 05/03/2024".
            const QString nova = msg.left(msg.trimmed().size() - 10) + dataBR(previsao);
            // The bill found, by its key: the other bills of the month keep theirs.
            contas.exec("UPDATE " + tabela + " SET msg_prev_corte = ? WHERE cod_ligacao = ? AND data_ref = ? "
                        "AND tipo_conta = ? AND indice_conta = ?",
                        {nova.trimmed(), r.integer("cod_ligacao"), data_ref, r.integer("tipo_conta"),
                         r.integer("indice_conta")});
            resultado = nova;
            return;
        }
        // A date given by the caller goes before the bill's own forecast. The text composed from
        // it is returned but not stored.
        const QString data = dtPrevCorte.trimmed().isEmpty() ? dataBR(previsao) : dataInformada(dtPrevCorte);
        const db::Rows texto = contas.query("SELECT Texto_DataPrevCorte FROM " +
                                            rq::tabContas(contas, "ControleImpressao") +
                                            " ORDER BY cod_controleImpressao LIMIT 1");
        if (!texto.isEmpty())
            resultado = texto[0].textAt(0).trimmed() + " " + data;
    });
    return ok ? resultado : QString();
}

QString Busca_DVGuia(db::Connection &contas, int origem, qint32 codigo, const QString &referencia, int tipo,
                     int indice)
{
    db::Rows r;
    // For a bill, tipo and indice are ignored and the first bill of the month answers; the other
    // two origins match both exactly. An unknown origin leaves the rows empty and so gives "X".
    switch (origem) {
    case kGuiaConta:
        r = contas.query("SELECT dv_guia FROM " + rq::tabContas(contas, "ESPELHO_CONTA") +
                             " WHERE cod_ligacao = ? AND data_ref = ? ORDER BY tipo_conta, indice_conta LIMIT 1",
                         {codigo, referencia});
        break;
    case kGuiaDividaAtiva:
        r = contas.query("SELECT dv_guia FROM " + rq::tabContas(contas, "DA_ESPELHO_CONTA") +
                             " WHERE TipoCta = ? AND Indice = ? AND Cod_ligacao = ? AND data_proc = ?",
                         {tipo, indice, codigo, referencia});
        break;
    case kGuiaRequerimento:
        r = contas.query("SELECT dv_guia FROM " + rq::tabReq(contas, "espelho_conta") +
                             " WHERE Tipo = ? AND Indice = ? AND Num_requerimento = ? AND Data_ref_requerimento = ?",
                         {tipo, indice, codigo, referencia});
        break;
    default:
        break;
    }
    return r.isEmpty() || r[0].at(0).isNull() ? QString("X") : r[0].textAt(0);
}

bool Verifica_RestricaoGuia(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int tipo, int indice)
{
    // The setting is tested first, so an installation that does not use restrictions is spared the
    // join.
    if (rq::LeControle("CONTROLE", 192) != "S")
        return false;
    // The guide's rows only link it to restrictions; the state 'A' is tested on the restriction
    // itself, so one that is no longer active does not hold the guide.
    return contas
               .scalar("SELECT COUNT(*) FROM " + rq::tabContas(contas, "ESPELHO_CONTA_RESTRICAOGUIAS") + " r INNER JOIN " +
                           rq::tabContas(contas, "ESPELHO_CONTA_RESTRICAO") +
                           " er ON r.Cod_restricao = er.Cod_restricao WHERE r.Cod_ligacao = ? AND r.Data_ref = ? "
                           "AND er.Situacao = 'A' AND r.Tipo = ? AND r.Indice = ?",
                       {cod_ligacao, data_ref, tipo, indice}, 0)
               .toLongLong() > 0;
}

QString Busca_DescLocalArrecad(db::Connection &contas, const QString &codigo)
{
    bool ok = false;
    // The code is compared as a number, so " 007 " finds place 7. A text that is not a number
    // gives an empty description without a query.
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return contas
        .scalar("SELECT DescLocal_arrecadPagto FROM " + rq::tabContas(contas, "Local_ArrecadPagto") +
                    " WHERE CodLocal_arrecadPagto = ?",
                {n})
        .toString();
}

int Busca_CodLocalArrecad(db::Connection &contas, const QString &forma)
{
    if (forma.trimmed().isEmpty())
        return 1;
    // When several places share a form, the lowest code is taken, which keeps the answer the same
    // from call to call.
    const QVariant v = contas.scalar("SELECT CodLocal_arrecadPagto FROM " + rq::tabContas(contas, "Local_ArrecadPagto") +
                                         " WHERE FormaArrecadacaoFebraban = ? ORDER BY CodLocal_arrecadPagto LIMIT 1",
                                     {forma.trimmed()});
    return v.isValid() && !v.isNull() ? v.toInt() : 1;
}

// Looks for the text and inserts it within one transaction, so that the search and the insert act
// as one step.
void Grava_MensagemConteudo(db::Connection &contas, int tipoMsg, const QString &assunto, const QString &conteudo)
{
    const QString tabela = rq::tabContas(contas, "MENSAGEMCONTEUDO");
    const QString texto = conteudo.toUpper();
    rq::Protecao p;
    p([&] {
        db::Transaction t(contas);
        // No unique index can cover a whole long text, so the writers take
        // turns: on PostgreSQL a second one waits here until the first
        // commits, then finds its row (SQLite's writer lock already keeps
        // them apart).
        if (const QString trava = contas.dialect().lockTable(tabela); !trava.isEmpty())
            contas.exec(trava);
        // Stored texts are in capitals: the indexed prefix narrows, the
        // folded LIKE (wild cards escaped) decides.
        const bool existe =
            contas
                .scalar("SELECT 1 FROM " + tabela + " WHERE " + rq::ChaveConteudoMsg("ConteudoMsg") + " = " +
                            rq::ChaveConteudoMsg("?") + " AND " + contas.dialect().ciLike("ConteudoMsg", "?") + " LIMIT 1",
                        {texto, db::escapeLike(conteudo)})
                .isValid();
        // The subject is kept only for type 2. It plays no part in the search, so a text already
        // stored keeps the subject it was first given.
        if (!existe)
            contas.exec("INSERT INTO " + tabela + " (Assunto, ConteudoMsg) VALUES (?, ?)",
                        {tipoMsg == 2 ? assunto.trimmed() : QString(""), texto});
        t.commit();
    });
}

} // namespace suite
