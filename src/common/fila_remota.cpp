/*
 * Keeps the queue of remote requests and its log, both in TempReqRemoto, and reads the settings
 * and opens the connection for the remote database. A queue row is inserted as '0', becomes 'F'
 * from 'E' in FinalizaFilaReqRemoto and is deleted from 'E' by ApagaEnviadosReqRemoto; log rows
 * carry 'L' and a LOGnnn key in data_ref. Several workstations work on the table at once, so the
 * writes repeat the expected state or use ON CONFLICT DO NOTHING, and the count of changed rows
 * decides what is logged. The sending itself is a function installed from outside.
 */
#include "common/fila_remota.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace rq::reqremoto {

namespace {
// Holds the one installed sender. Being local to the function, it is built on first use, so
// installing works even while other static objects are still being set up.
EnvioReqRemoto &envioRemotoFR()
{
    static EnvioReqRemoto f;
    return f;
}
QString leRemotoFR(int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", indice).trimmed();
}
} // namespace

void InstalaEnvioReqRemoto(EnvioReqRemoto envio) { envioRemotoFR() = std::move(envio); }
bool EnvioReqRemotoInstalado() { return bool(envioRemotoFR()); }
// Without an installed sender the answer is false, the same as a sender's own false;
// EnvioReqRemotoInstalado tells the two apart.
bool EnviaReqRemoto(int modo) { return envioRemotoFR() ? envioRemotoFR()(modo) : false; }

// With no sender installed the settings are not even read and the defaults come back, so remote
// sending looks switched off. LeParametrosReqRemoto reads them regardless.
ParametrosReqRemoto CarregaParametrosReqRemoto()
{
    if (!EnvioReqRemotoInstalado())
        return {};
    return LeParametrosReqRemoto();
}

ParametrosReqRemoto LeParametrosReqRemoto()
{
    ParametrosReqRemoto p;
    // Only a capital "S" switches the remote use on; otherwise the remaining settings are not read
    // and the fields keep their defaults.
    if (leRemotoFR(1) != "S")
        return p;
    p.vUsaReqRemoto = true;
    p.vServidor_reqRemoto = leRemotoFR(2);
    p.vNomeBase_ReqRemoto = leRemotoFR(3);
    p.vUID_reqRemoto = leRemotoFR(4);
    p.vPWD_ReqRemoto = leRemotoFR(5);
    p.vTrusted_reqRemoto = leRemotoFR(7);
    p.vImprimirOS_reqRemoto = leRemotoFR(8) == "S";
    return p;
}

std::unique_ptr<db::Connection> ConectaBancoReqRemoto(const ParametrosReqRemoto &p)
{
    // Starts from a copy of the main connection's parameters, so what is not replaced below, such
    // as other connection options, stays the same and the main ones are not changed.
    db::Params prm = estado().parametrosBanco;
    const QString banco = p.vNomeBase_ReqRemoto.trimmed();
    const QString servidor = p.vServidor_reqRemoto.trimmed();
    // The name becomes a file or schema name: nothing but letters, digits and "_".
    if (banco.isEmpty() || banco.contains(QRegularExpression("[^A-Za-z0-9_]")))
        throw db::Error(db::ErrorKind::Connection, u("Banco de dados do requerimento remoto inválido."));
    // The server setting picks the kind of database: empty means a local SQLite file, anything
    // else is the host of a PostgreSQL server.
    if (servidor.isEmpty()) {
        prm.backend = db::Backend::SQLite;
        // Opening a missing file would make an empty one.
        if (!QFileInfo::exists(prm.sqliteFile(banco)))
            throw db::Error(db::ErrorKind::Connection,
                            u("Banco de dados do requerimento remoto não encontrado: ") + banco);
    } else {
        prm.backend = db::Backend::PostgreSQL;
        prm.pgHost = servidor;
        // With "True", in any letter case, the user and password of the main connection are kept;
        // otherwise the remote ones replace them.
        if (p.vTrusted_reqRemoto.trimmed().compare("True", Qt::CaseInsensitive) != 0) {
            prm.pgUser = p.vUID_reqRemoto;
            prm.pgPassword = p.vPWD_ReqRemoto;
        }
        if (prm.pgDatabase.isEmpty())
            prm.pgDatabase = banco;
    }
    auto c = std::make_unique<db::Connection>(prm, banco, QString());
    try {
        c->open();
    } catch (const db::Error &e) {
        // A driver may echo what it was given; the password goes no further.
        QString texto = e.description();
        // An empty search text would match between all the characters and scatter asterisks
        // through the message. The kind and native code are passed on, so callers can still tell
        // errors apart.
        if (!p.vPWD_ReqRemoto.isEmpty())
            texto.replace(p.vPWD_ReqRemoto, "****");
        throw db::Error(e.kind(), texto, e.nativeCode());
    }
    return c;
}

// Gives 0 when no request matches, or when its type no longer exists for the join.
qint16 RetornaOrigemOS_Req(db::Connection &req, qint32 numRequerimento, const QString &dataRef)
{
    const QVariant v = req.scalar("SELECT t.origem_os FROM " + tabReq(req, "Requerimento") + " r JOIN " +
                                      tabReq(req, "Tipo_Requerimento") +
                                      " t ON r.tipo_requerimento = t.cod_requerimento"
                                      " WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1",
                                  {numRequerimento, dataRef});
    return v.isValid() ? qint16(v.toInt()) : qint16(0);
}

bool InsereFilaReqRemoto(db::Connection &req, qint32 numRequerimento, const QString &dataRef)
{
    const QString fila = tabReq(req, "TempReqRemoto");
    // Number and reference together as the log shows them: 123 with "012024" gives "000123012024".
    const QString doze = zeros(numRequerimento, 6) + dataRef;
    // The read decides between inserting and only logging. It cannot rule out a simultaneous
    // insert, which the conflict clause below turns into zero rows instead of an error.
    const QVariant situacao =
        req.scalar("SELECT situacao FROM " + fila + " WHERE Num_requerimento = ? AND data_ref = ?", {numRequerimento, dataRef});
    if (!situacao.isValid()) {
        // Queued by another workstation since the read: it is there, as if read so.
        if (req.exec("INSERT INTO " + fila + " (Num_requerimento, data_ref, situacao, Memo01, Memo02) "
                     "VALUES (?, ?, '0', ' ', ' ') ON CONFLICT DO NOTHING",
                     {numRequerimento, dataRef}) > 0)
            GravaLogReqRemoto(req, u("Requerimento inserido na fila: ") + doze, numRequerimento);
        else
            GravaLogReqRemoto(req, u("Requerimento já consta na fila: ") + doze, numRequerimento);
    } else if (situacao.toString().trimmed() != "E") {
        GravaLogReqRemoto(req, u("Requerimento já consta na fila: ") + doze, numRequerimento);
    }
    return true;
}

// The position in `letras` is the `tipo`: 0, 1 and 3 ask whether any request is in that state,
// while 2 ('E') asks about the one request given. Any other `tipo` gives false without a query.
bool ExisteFilaReqRemoto(db::Connection &req, int tipo, qint32 numRequerimento, const QString &dataRef)
{
    const QString fila = tabReq(req, "TempReqRemoto");
    static const char *const letras[] = {"0", "A", "E", "F"};
    if (tipo < 0 || tipo > 3)
        return false;
    QString sql = "SELECT COUNT(*) FROM " + fila + " WHERE situacao = ?";
    QVariantList valores{QString(letras[tipo])};
    if (tipo == 2) {
        sql += " AND Num_requerimento = ? AND data_ref = ?";
        valores << numRequerimento << dataRef;
    }
    return req.scalar(sql, valores).toInt() > 0;
}

void FinalizaFilaReqRemoto(db::Connection &req, qint32 numRequerimento, const QString &dataRef)
{
    if (numRequerimento == 0)
        return;
    const QString fila = tabReq(req, "TempReqRemoto");
    int resposta = 0, contador = 0;
    // The state is part of the WHERE, so a row that has left 'E' is not touched, and a repeated
    // call changes and logs nothing.
    const bool ok = Protege(resposta, contador, [&] {
        // Finished by another workstation meanwhile: logged there.
        if (req.exec("UPDATE " + fila + " SET situacao = 'F' WHERE situacao = 'E' AND Num_requerimento = ? AND data_ref = ?",
                     {numRequerimento, dataRef}) > 0)
            GravaLogReqRemoto(req, "Temporario deletado.", numRequerimento);
    });
    if (ok)
        return;
    try {
        GravaLogReqRemoto(req, "Erro ao deletar enviados.", numRequerimento);
    } catch (const std::exception &) {
        // The translator has already shown the failure; the row stays in "E".
    }
}

// DISTINCT gives a number queued under several references a single log line.
void GravaLogPendentesReqRemoto(db::Connection &req, int tipo)
{
    const QString texto = tipo == 0 ? u("Tabela em uso. Tente mais tarde.")
                                    : u("Disparado impressão de requerimentos remotos.");
    for (const db::Row &r : req.query("SELECT DISTINCT Num_requerimento FROM " + tabReq(req, "TempReqRemoto") +
                                      " WHERE situacao IN ('0', 'A') ORDER BY Num_requerimento"))
        GravaLogReqRemoto(req, texto, qint32(r.integer("Num_requerimento")));
}

// Tries three ways in turn: the next number in one statement, then the following numbers one by
// one, and last the oldest log row overwritten.
void GravaLogReqRemoto(db::Connection &req, const QString &texto, qint32 numRequerimento)
{
    const QString fila = tabReq(req, "TempReqRemoto");
    const QString memo = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss") + " - " + texto;
    // The key holds three digits; the highest number names the next one,
    // read in the statement that writes it (one round trip per log row).
    const QString seguinte = "CAST(SUBSTR(MAX(data_ref), 4, 3) AS INTEGER)";
    // With LOG007 as the highest, 1001 + 7 = 1008, and its text from the second character gives
    // LOG008. With no rows yet, MAX is null and counts as 0, giving LOG001; HAVING without GROUP
    // BY still yields one row then. The HAVING limit matters because 1001 + 999 = 2000 would give
    // LOG000.
    if (req.exec("INSERT INTO " + fila + " (Num_requerimento, data_ref, situacao, Memo01, Memo02) "
                     "SELECT CAST(? AS INTEGER), 'LOG' || SUBSTR(CAST(1001 + COALESCE(" + seguinte +
                     ", 0) AS TEXT), 2), 'L', ?, ' ' FROM " + fila +
                     " WHERE Num_requerimento = ? AND situacao = 'L' AND data_ref LIKE 'LOG%' HAVING COALESCE(" +
                     seguinte + ", 0) < ? ON CONFLICT DO NOTHING",
                 {numRequerimento, memo, numRequerimento, kUltimoLogReqRemoto}) > 0)
        return;
    // Taken meanwhile, or the last number reached.
    const QString maior = req.scalar("SELECT MAX(data_ref) FROM " + fila +
                                         " WHERE Num_requerimento = ? AND situacao = 'L' AND data_ref LIKE 'LOG%'",
                                     {numRequerimento})
                              .toString();
    // Trimmed first so that trailing blanks do not take the place of digits: "LOG012" starts the
    // loop at 13. With no log row the text is empty, reads as 0 and starts it at 1.
    for (int n = maior.trimmed().right(3).toInt() + 1; n <= kUltimoLogReqRemoto; ++n) {
        // A number another workstation took a moment before: the next one.
        if (req.exec("INSERT INTO " + fila +
                         " (Num_requerimento, data_ref, situacao, Memo01, Memo02) VALUES (?, ?, 'L', ?, ' ')"
                         " ON CONFLICT DO NOTHING",
                     {numRequerimento, "LOG" + zeros(n, 3), memo}) > 0)
            return;
    }
    // Every number is taken: the oldest row by its time stamp gives way, so
    // a busy number (the general log) never stops its writer.
    QString antigo;
    // Once rows are overwritten, the LOG number no longer tells their age, so the 19 characters of
    // date and time at the start of Memo01 do.
    QDateTime quando;
    for (const db::Row &r : req.query("SELECT data_ref, Memo01 FROM " + fila +
                                          " WHERE Num_requerimento = ? AND situacao = 'L' ORDER BY data_ref",
                                      {numRequerimento})) {
        const QDateTime t = QDateTime::fromString(r.text("Memo01").left(19), "dd/MM/yyyy HH:mm:ss");
        // The first row is taken even if its stamp cannot be read, so there is something to
        // overwrite; the first valid stamp then replaces it, and after that only an earlier one
        // does. Equal stamps keep the lower key.
        if (antigo.isEmpty() || (t.isValid() && (!quando.isValid() || t < quando))) {
            antigo = r.text("data_ref");
            quando = t;
        }
    }
    if (antigo.isEmpty())
        return;
    // Only the text changes. The row keeps its key, so the log does not grow past its last number.
    req.exec("UPDATE " + fila + " SET Memo01 = ? WHERE Num_requerimento = ? AND data_ref = ? AND situacao = 'L'",
             {memo, numRequerimento, antigo});
}

void ApagaEnviadosReqRemoto(db::Connection &req, qint32 numRequerimento)
{
    const QString fila = tabReq(req, "TempReqRemoto");
    // Rows are deleted one at a time so that each deletion gets its own log line. The state is
    // checked again in the DELETE, which leaves a row that became 'F' after this read.
    for (const db::Row &r : req.query("SELECT data_ref FROM " + fila +
                                          " WHERE Num_requerimento = ? AND situacao = 'E' ORDER BY data_ref",
                                      {numRequerimento})) {
        // Deleted by another workstation meanwhile: logged there.
        if (req.exec("DELETE FROM " + fila + " WHERE Num_requerimento = ? AND data_ref = ? AND situacao = 'E'",
                     {numRequerimento, r.text("data_ref")}) > 0)
            GravaLogReqRemoto(req, "Temporario deletado.", numRequerimento);
    }
}

} // namespace rq::reqremoto
