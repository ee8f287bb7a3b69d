/*
 * Fills the work table TEMPORARIO with cut notices and moves an unsent selection between it and
 * TEMPORARIO_FILAENVIO. Notices are built by one INSERT per kind, while saving and restoring share
 * the column lists of ColunasSelecao. Each routine that writes does so in its own transaction.
 */
#include "messages/trabalho_fila.h"

#include <QStringList>

namespace rq::mensagens {

namespace {

// The position of a tbTempOrdemCorte row, from `desde` on; ten digits
// for the key.
QString passeCorte(const db::Dialect &d, int tipo, int desde)
{
    const QString n = d.castText("x.n");
    // Numbers are given in the subquery, before the customer join, so both passes number the same
    // positions. With 3 connections SMS takes 1 to 3 and e-mail 4 to 6. valor11 repeats the number
    // but stays null above 32767, the signed 16-bit maximum.
    return "INSERT INTO TEMPORARIO (Indice, campo03, Campo01, Campo02, valor06, campo10, campo12, valor25, valor01, "
           "valor11, valor14, Memo01) "
           "SELECT substr('0000000000' || " + n + ", length(" + n + ") + 1, 10), TRIM(Us.Nome), " +
           (tipo == 1 ? "TRIM(Us.telefone_celular), '', x.Cod_lig, '', ''"
                      : "'', '', x.Cod_lig, TRIM(Us.email), ''") +
           ", " + QString::number(tipo) +
           ", Us.dv_ligacao, CASE WHEN x.n <= 32767 THEN x.n END, 0, ? "
           "FROM (SELECT Cod_lig, ROW_NUMBER() OVER (ORDER BY Cod_lig NULLS FIRST) + " + QString::number(desde - 1) +
           " AS n FROM tbTempOrdemCorte) x INNER JOIN Usuario Us ON Us.cod_ligacao = x.Cod_lig";
}

} // namespace

QString ColunasSelecao(bool destino)
{
    // Both forms must list the same columns in the same order, since the INSERT pairs them by
    // position.
    QStringList c{"Indice"};
    for (int i = 1; i <= 11; ++i)
        c << QString("campo%1").arg(i, 2, 10, QChar('0'));
    for (int i = 1; i <= 15; ++i)
        c << QString("valor%1").arg(i, 2, 10, QChar('0'));
    for (int i = 1; i <= 5; ++i)
        c << QString("Memo%1").arg(i, 2, 10, QChar('0'));
    for (int i = 16; i <= 25; ++i)
        c << QString("valor%1").arg(i);
    // Binary in TEMPORARIO, text in the saved table: they are not carried
    // over (a message row never fills them).
    if (destino)
        c << "Memo06" << "Memo07";
    else
        c << "NULL" << "NULL";
    for (int i = 12; i <= 20; ++i)
        c << QString("campo%1").arg(i);
    return c.join(", ");
}

int PreencheTemporarioCorte(db::Connection &contas, const QString &textoSMS, const QString &textoEmail)
{
    db::Transaction t(contas);
    contas.exec("DELETE FROM TEMPORARIO");
    const int n = contas.scalar("SELECT COUNT(*) FROM tbTempOrdemCorte").toInt();
    int linhas = 0, desde = 1;
    // Null means that the kind is not wanted; an empty but non-null text still adds notices.
    if (!textoSMS.isNull()) {
        linhas += contas.exec(passeCorte(contas.dialect(), 1, desde), {textoSMS});
        desde += n;
    }
    if (!textoEmail.isNull())
        linhas += contas.exec(passeCorte(contas.dialect(), 2, desde), {textoEmail});
    t.commit();
    return linhas;
}

int RestauraSelecao(db::Connection &contas)
{
    if (!contas.tableExists("TEMPORARIO_FILAENVIO"))
        return 0;
    db::Transaction t(contas);
    // Clashing saved rows go first, so the copy cannot bring in a key that TEMPORARIO already
    // holds.
    contas.exec("DELETE FROM TEMPORARIO_FILAENVIO WHERE TRIM(Indice) IN (SELECT TRIM(Indice) FROM TEMPORARIO)");
    const int n = contas.exec("INSERT INTO TEMPORARIO (" + ColunasSelecao(true) + ") SELECT " + ColunasSelecao(false) +
                              " FROM TEMPORARIO_FILAENVIO");
    contas.exec("DELETE FROM TEMPORARIO_FILAENVIO");
    t.commit();
    return n;
}

void GravaSelecao(db::Connection &contas)
{
    db::Transaction t(contas);
    contas.exec("INSERT INTO TEMPORARIO_FILAENVIO (" + ColunasSelecao(true) + ") SELECT " + ColunasSelecao(false) +
                " FROM TEMPORARIO");
    t.commit();
}

} // namespace rq::mensagens
