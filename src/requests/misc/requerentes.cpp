/*
 * Keeps the extra requesters of a request and turns them into text lines that begin with the
 * connection code. Adding and removing follow one path: open a transaction, re-read the request
 * row under its lock, change the requester rows, commit. Since both take that same lock first,
 * changes to one request come one after the other, and the duplicate check and the next index
 * still hold at the commit. Listing only reads and opens no transaction.
 */
#include "requests/misc/requerentes.h"

#include "common/digitos.h"
#include "platform/db/reserva.h"

namespace rq::diversos {

namespace {

// The request as stored now, under the backend's row lock; another
// workstation's hold on it (its lease on SQLite) refuses as "registro
// bloqueado".
db::Rows ReleRequerimento(db::Connection &req, qint32 numero, const QString &dataRef)
{
    return db::Reserva::releParaGravar(req, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                       {numero, dataRef});
}

} // namespace

QString LinhaRequerente(qint64 codLigacao, const QString &nome, bool principal)
{
    return zeros(codLigacao, 5) + (principal ? QString(" (P)") + QString(16, ' ') : QString(21, ' ')) + nome;
}

// Reads back what LinhaRequerente put first: "00007 (P)..." gives 7. Five characters that are no
// number give 0, the same value as a requester without a connection.
qint64 CodigoLinhaRequerente(const QString &linha) { return linha.left(5).trimmed().toLongLong(); }

QStringList RequerentesAdicionais(db::Connection &req, qint32 numero, const QString &dataRef)
{
    QStringList out;
    for (const db::Row &r : req.query("SELECT cod_ligacao, nome_requerente FROM REQUERIMENTO_RequerenteAdicional "
                                      "WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                      "ORDER BY nome_requerente NULLS FIRST, indice NULLS FIRST",
                                      {numero, dataRef}))
        out << LinhaRequerente(r.integer("cod_ligacao"), r.text("nome_requerente"), false);
    return out;
}

ResultadoAdicao AdicionaRequerente(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codLigacao,
                                   const QString &nome, const QString &operador, const QString &observacao)
{
    ResultadoAdicao res;
    db::Transaction t(req);
    // Re-read under lock: a second clerk adding at once waits here and then
    // sees this one's index; a clerk's hold elsewhere refuses.
    const db::Rows r = ReleRequerimento(req, numero, dataRef);
    // The result starts as Fechado, so this plain return already carries the refusal, for a
    // missing request as for a closed one.
    if (r.isEmpty() || QList<qint64>{5, 6, 7}.contains(r.front().integer("Situacao")))
        return res;
    if (req.scalar("SELECT 1 FROM REQUERIMENTO_RequerenteAdicional WHERE num_requerimento = ? "
                   "AND data_ref_requerimento = ? AND cod_ligacao = ?",
                   {numero, dataRef, codLigacao})
            .isValid()) {
        res.resultado = Adicao::Repetido;
        return res;
    }
    // One above the highest index stored: the first requester gets 1, and with 1 and 3 stored the
    // next gets 4. It must be read after the lock, or two clerks could draw the same number.
    res.indice = req.scalar("SELECT COALESCE(MAX(indice), 0) + 1 FROM REQUERIMENTO_RequerenteAdicional "
                            "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                            {numero, dataRef})
                     .toInt();
    const QString nomeM = nome.trimmed().toUpper();
    req.exec("INSERT INTO REQUERIMENTO_RequerenteAdicional (num_requerimento, data_ref_requerimento, cod_ligacao, "
             "nome_requerente, data_solicitacao, operador, indice) VALUES (?, ?, ?, ?, " +
                 req.dialect().now() + ", ?, ?)",
             {numero, dataRef, codLigacao, nomeM, operador.left(10), res.indice});
    // Joining text to NULL gives NULL in SQL, so COALESCE keeps a first observation from being
    // lost. Requester MARIA with index 2 adds a new line "MARIA (2) :" and the text.
    if (!observacao.trimmed().isEmpty())
        req.exec("UPDATE Requerimento SET observacao = COALESCE(observacao, '') || ? WHERE num_requerimento = ? "
                 "AND data_ref_requerimento = ?",
                 {"\r\n" + nomeM + " (" + QString::number(res.indice) + ") :" + observacao.trimmed(), numero, dataRef});
    t.commit();
    res.resultado = Adicao::Adicionado;
    return res;
}

void RemoveRequerente(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codLigacao)
{
    db::Transaction t(req);
    // Called for its lock alone; the row it returns is not looked at.
    ReleRequerimento(req, numero, dataRef);
    req.exec("DELETE FROM REQUERIMENTO_RequerenteAdicional WHERE num_requerimento = ? AND data_ref_requerimento = ? "
             "AND cod_ligacao = ?",
             {numero, dataRef, codLigacao});
    t.commit();
}

} // namespace rq::diversos
