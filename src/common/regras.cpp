/*
 * Supplies the shared ground rules of the program: which database connection to use and how to
 * name tables on it, month arithmetic, number and date texts, and the debt list stored with a work
 * order. Connections come from estado() and are checked for being open at each request. A write
 * may be routed to the other system's connection to join its transaction, so table names are asked
 * of the connection that will run the statement. Monta_DebitosOS brings these pieces together.
 */
#include "common/regras.h"
#include "common/erros.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/lote.h"

#include <QLocale>
#include <ctime>

namespace rq {

namespace {

// Turns a missing or closed connection into a db::Error, so callers can use the reference without
// a check of their own.
db::Connection &aberta(const std::unique_ptr<db::Connection> &c)
{
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

// Chooses the connection for a write to the database of `propria`. The other one is taken only
// when it has a transaction open, `propria` has none, and it reaches that same database; the write
// then commits or rolls back with that transaction. With transactions on both, `propria` wins. It
// must be open in either case, since it is checked first.
db::Connection &escrita(const std::unique_ptr<db::Connection> &propria, const std::unique_ptr<db::Connection> &outra)
{
    db::Connection &c = aberta(propria);
    if (c.transactionDepth() == 0 && outra && outra->isOpen() && outra->transactionDepth() > 0 &&
        outra->otherDb() == c.ownDb())
        return *outra;
    return c;
}

} // namespace

db::Connection &ConexaoContas() { return aberta(estado().Conexao_Contas); }
db::Connection &ConexaoRequerimento() { return aberta(estado().Conexao_Requerimento); }
db::Connection &EscritaContas() { return escrita(estado().Conexao_Contas, estado().Conexao_Requerimento); }
db::Connection &EscritaRequerimento() { return escrita(estado().Conexao_Requerimento, estado().Conexao_Contas); }
// `c` must be the connection that will run the statement: the name is made for it, and it may be
// either of the two.
QString TabelaContas(const db::Connection &c, const QString &tabela)
{
    return c.tableName(ConexaoContas().ownDb(), tabela);
}
QString TabelaRequerimento(const db::Connection &c, const QString &tabela)
{
    return c.tableName(ConexaoRequerimento().ownDb(), tabela);
}

QString tabReq(const db::Connection &c, const QString &tabela)
{
    return c.tableName(ConexaoRequerimento().ownDb(), tabela);
}
QString tabContas(const db::Connection &c, const QString &tabela)
{
    return c.tableName(ConexaoContas().ownDb(), tabela);
}

// Adds days to the first of the month, not whole months: "202412" with 31 gives 1 January 2025 and
// so "202501", while 30 stays at "202412". Year and month are taken from the two ends of the text,
// so "2024/12" is read too. A text that gives no valid month throws.
QString MesSeguinte(const QString &anoMes, int dias)
{
    const QString t = anoMes.trimmed();
    bool okA = false, okM = false;
    const int ano = t.left(4).toInt(&okA);
    const int mes = t.right(2).toInt(&okM);
    const QDate d(ano, mes, 1);
    if (t.size() < 6 || !okA || !okM || !d.isValid())
        throw db::Error(db::ErrorKind::Other, "Type mismatch");
    return d.addDays(dias).toString("yyyyMM");
}

QString UltimoMesFechado(const QString &anoMes)
{
    // A given month is returned as it stands, without trimming; only a blank one becomes the month
    // before the current one.
    if (!anoMes.trimmed().isEmpty())
        return anoMes;
    return QDate::currentDate().addMonths(-1).toString("yyyyMM");
}

QString FormataNumero(db::Dinheiro valor, int casas, bool agrupado)
{
    const QLocale loc;
    const QString t = valor.texto(casas); // "-1234.50"
    // The sign is set aside so that the grouping below counts digits only.
    const bool neg = t.startsWith('-');
    const QString semSinal = neg ? t.mid(1) : t;
    QString inteira = semSinal.section('.', 0, 0);
    const QString frac = semSinal.section('.', 1, 1);
    if (agrupado) {
        // Working from the right keeps the positions still to come valid: "1234567" gets
        // separators at 4 and then 1, giving "1.234.567" with a point as separator. Stopping above
        // 0 keeps "123456" from starting with one.
        for (int i = inteira.size() - 3; i > 0; i -= 3)
            inteira.insert(i, loc.groupSeparator());
    }
    QString out = inteira;
    if (casas > 0)
        out += loc.decimalPoint() + frac;
    return (neg ? "-" : "") + out;
}

QString NumeroSimples(db::Dinheiro valor)
{
    QString t = valor.texto(4);
    // Zeros are cut only behind a decimal point: "12.5000" becomes "12.5" and "12.0000" becomes
    // "12", but the zeros of a whole 100 must stay.
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    return t.replace('.', QLocale().decimalPoint());
}

QDateTime ParaDataHora(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // A one-column row lends its own conversion, so a lone value is read just as a column of a
    // query is.
    return db::Row({"v"}, {v}).dateTime("v");
}

void FixaFusoHorario()
{
    // A TZ already in the environment is respected. tzset then makes the C library take up the
    // value.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime"); // the system's own, as when unset
    tzset();
}

// With Brazilian separators, connection 123, "202405", digit 7, 1234.50, due 10/05/2024 and today
// 20/05/2024 start as "* 00123.052024-7" and end in "(10 d)". The amount "R$1.234,50" has 10
// characters and so gets 5 blanks before the fixed one. The days are negative for a bill not yet
// due.
QString LinhaDebitoOS(qint32 codLigacao, const QString &dataRef, int dvGuia, db::Dinheiro valor,
                      const QDate &vencimento, const QDate &hoje)
{
    const QString quantia = "R$" + FormataNumero(valor, 2, true);
    // The value column ends at the same place on every line; a value too
    // long for it simply gets no blanks.
    const int brancos = qMax(0, 15 - int(quantia.size()));
    return "* " + QString("%1").arg(codLigacao, 5, 10, QChar('0')) + "." + dataRef.right(2) + dataRef.left(4) +
           "-" + QString::number(dvGuia) + QString(brancos, ' ') + " " + quantia + "   " + " Venc.: " +
           vencimento.toString("dd/MM/yyyy") + " (" + QString::number(vencimento.daysTo(hoje)) + " d)";
}

// Stores one OS_ADICIONAL09 row for the order: Tipo 1 with the text of the debts, or Tipo 0 with
// an empty memo when no list is wanted. Outside the batch path each database step runs through
// `p`, and a false result ends the method before the list is written.
void Monta_DebitosOS(qint32 codLigacao, qint32 numOS, qint16 anoOS, bool comLista, QSet<QPair<qint32, int>> *lote)
{
    // The run knows which rows its numbers hold: the empty row is queued
    // without a check, and a queued row can only fail at its batch's flush.
    if (lote && !comLista) {
        // A list (1) or an empty row (0) already noted for the order makes another empty row
        // needless.
        if (lote->contains({numOS, 1}) || lote->contains({numOS, 0}))
            return;
        lote->insert({numOS, 0});
        db::Connection &c = EscritaRequerimento();
        db::insertRow(c, TabelaRequerimento(c, "OS_ADICIONAL09"), "Num_os, Ano_os, Tipo, Memo01",
                      {numOS, anoOS, 0, ""});
        return;
    }
    Protecao p;
    // The connection is chosen anew inside each step, so the choice follows the transaction open
    // at that moment and a closed connection is reported through `p`.
    auto insere = [&](int tipo, const QString &memo) {
        db::Connection &c = EscritaRequerimento();
        c.exec("INSERT INTO " + TabelaRequerimento(c, "OS_ADICIONAL09") +
                   " (Num_os, Ano_os, Tipo, Memo01) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING",
               {numOS, anoOS, tipo, memo});
    };
    // Without the list the empty row goes only where no list is, checked in
    // the same statement.
    if (!comLista) {
        p([&] {
            db::Connection &c = EscritaRequerimento();
            const QString t = TabelaRequerimento(c, "OS_ADICIONAL09");
            // The casts give the placeholders of the SELECT list a type, which they would not take
            // from the target columns there.
            c.exec("INSERT INTO " + t + " (Num_os, Ano_os, Tipo, Memo01) SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), "
                   "0, '' WHERE NOT EXISTS (SELECT 1 FROM " + t + " WHERE Num_os = ? AND Ano_os = ? AND Tipo = 1) "
                   "ON CONFLICT DO NOTHING",
                   {numOS, anoOS, numOS, anoOS});
        });
        return;
    }
    // Looked up on the write connection, so a list added earlier in the same open transaction is
    // seen as well.
    bool existe = false;
    if (!p([&] {
            db::Connection &c = EscritaRequerimento();
            existe = c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "OS_ADICIONAL09") +
                                  " WHERE Num_os = ? AND Ano_os = ? AND Tipo = 1",
                              {numOS, anoOS})
                         .isValid();
        }))
        return;
    // The list is written once; a repeated call changes nothing.
    if (existe)
        return;

    QString texto;
    if (codLigacao <= 0) {
        texto = QString::fromUtf8("Ordem de serviço sem código de ligação. Nenhum débito encontrado!");
    } else {
        // The cut-off is the latest payment date among batches in situation '1', without its time.
        // With 10/05/2024 14:30 as the latest, a bill whose dt_prorrog is 09/05 is listed and one
        // of 10/05 is not.
        QDate corte;
        if (!p([&] {
                corte = ParaDataHora(ConexaoContas().scalar(
                                         "SELECT MAX(dt_pagto) FROM CAPA_LOTE WHERE situacao = '1'"))
                            .date();
            }))
            return;
        // No batch written off yet: every bill due before today counts.
        if (!corte.isValid())
            corte = QDate::currentDate();
        // Stays empty unless the setting is "S"; then months under an active restriction of this
        // connection are left out. The condition refers to the alias `e` of the query below.
        QString restricao;
        if (!p([&] {
                if (LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", 192).trimmed() == "S")
                    restricao = " AND e.data_ref NOT IN (SELECT r.data_ref FROM espelho_conta_restricaoguias r "
                                "INNER JOIN espelho_conta_restricao er ON r.cod_restricao = er.cod_restricao "
                                "WHERE r.cod_ligacao = e.cod_ligacao AND r.tipo = 0 AND r.indice = 0 "
                                "AND er.Situacao = 'A')";
            }))
            return;
        db::Rows contas;
        if (!p([&] {
                contas = ConexaoContas().query("SELECT e.data_ref, e.dv_guia, e.valor_conta, e.Dt_venc "
                                               "FROM Espelho_conta e WHERE e.valor_conta > 0 AND e.Cod_ligacao = ? "
                                               "AND e.situacao = '0' AND e.dt_prorrog < ?" +
                                                   restricao + " ORDER BY e.data_ref ASC",
                                               {codLigacao, corte.startOfDay()});
            }))
            return;
        QStringList linhas;
        // Taken once, so that every line counts its days to the same date.
        const QDate hoje = QDate::currentDate();
        for (const db::Row &r : contas)
            linhas << LinhaDebitoOS(codLigacao, r.text("data_ref"), int(r.integer("dv_guia")),
                                    db::Dinheiro::deVariant(r.value("valor_conta")), r.dateTime("Dt_venc").date(), hoje);
        texto = linhas.isEmpty()
                    ? QString::fromUtf8("Nenhum débito para esta ligação (") +
                          QString("%1").arg(codLigacao, 5, 10, QChar('0')) + ")"
                    : linhas.join("\r\n");
    }
    // The texts saying that there is no debt or no connection code are stored as Tipo 1 too, so a
    // later call finds the row and does not search again.
    p([&] { insere(1, texto.trimmed()); });
}

} // namespace rq
