// Applying a collector batch's return file of 1,000 executed orders (a D10,
// a team line and a classification line each, no transfers) through the
// dispatcher, against the statements the run issues, run bare in one
// transaction, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).
// The batch is set back to open between runs, untimed. At a larger
// RQ_BENCH_TAMANHO the years of old orders stand beside it with their rows
// in the tables the run writes per order.

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/trabalho.h"
#include "orders/returns/importacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <tuple>
#include "historico.h"
#include "parametros.h"
#include "por_item.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>

namespace {

const int kOrdens = tamanhoBench(1000);
// The batch and its month also stand as literals (12, '202407') in the set-up's SQL, in reabre and
// in the file name. Changing the constants alone would leave the file and the rows pointing at
// different batches.
constexpr int kLoteBench = 12;
const QString kMesBench = "202407";
const QString kRefBench = "202403";

// Builds one D10 line by overwriting a blank line of 600 characters. Positions count from 1, and
// each value replaces as many characters as it has, so no field shifts the ones after it.
QString linhaBench(int n)
{
    QString l = QString(600, ' ');
    auto poe = [&](int pos, const QString &v) { l.replace(pos - 1, v.size(), v); };
    poe(1, "D10");
    // Order number in six digits, year and check digit: order 7 gives "00000720243" in positions 4
    // to 14. The final 3 matches the dv_os the set-up gives its orders.
    poe(4, rq::zeros(n, 6) + "20243");
    poe(19, "02");
    poe(123, "05/07/2024");
    poe(133, "10:30:00");
    // The values from here to position 242 come back in the yardstick's UPDATE of OS: "00003" as
    // vehicle 3, "0000123456" as 123456 km, "00001234" as reading 1234. A change here must be
    // repeated there, or the two sides write different rows.
    poe(142, "A12B345678");
    poe(174, "LACRE-1");
    poe(194, "00001");
    poe(199, "00000");
    poe(204, "00000");
    poe(209, "00003");
    poe(214, "0000123456");
    poe(224, "00001234");
    poe(233, "08:15:00");
    poe(241, "N");
    poe(242, "EXECUTADO");
    // This last field ends at position 547. Since it is not blank, the trim removes only the
    // unused tail and the lines all come out at the same length.
    poe(543, "00000");
    return l.trimmed();
}

// What the years left beside the old orders: their teams, classifications,
// supervision, their batches' problem rows and their audit rows. The run
// reads and writes these by its own orders; the years must not be read.
void historicoRetornoBench(db::Connection &contas, db::Connection &r)
{
    // The batch's own orders are the ones of 2024, so this picks the others. The rows are derived
    // from OS, which must therefore hold the history before this function is called.
    const QString antigas = " FROM OS WHERE ano_os <> 2024";
    db::Transaction t(r);
    r.exec("INSERT INTO OS_EQUIPE (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) SELECT num_os, ano_os, 1, "
           "1, 1" + antigas);
    r.exec("INSERT INTO OS_Classif (num_os, ano_os, cod_classif) SELECT num_os, ano_os, 2" + antigas);
    r.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, "
           "cod_supervisor_encaminhado, situacao) SELECT 0, num_os, ano_os, '7', '', data_os_executado, 0, 1" + antigas);
    r.exec("INSERT INTO OS_COLETORBAIXA_PROBL (numarq, dataprocarq, num_os, ano_os, obs, tipo, TipoCritica, "
           "TipoRequerimento) SELECT 12, data_ref_requerimento, num_os, ano_os, 'O.S BAIXADA VIA ARQUIVO ELETRÔNICO', 0, "
           "99, 'REQUERIMENTO'" + antigas);
    t.commit();
    const qint64 ordens = r.scalar("SELECT COUNT(*)" + antigas).toLongLong();
    // The recursive series yields its first row before it tests the limit, so with no old orders
    // it would still insert one audit row.
    if (ordens == 0)
        return;
    // Four changed columns audited per order.
    db::Transaction tc(contas);
    // Four rows per old order: 500 orders give 2,000. Their date in 2015 keeps them out of
    // reabre's DELETE, which takes only audit rows later than the start of 2024.
    contas.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO " +
                    contas.tableName("CONTAS", "auditoria") +
                    " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, Auditoria, "
                    "Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) SELECT 0, 312, 'Situacao', '0', '4', ?, "
                    "'ANTIGA-' || CAST(i AS VARCHAR(12)), 0, 'N', '', 'requerimento', 'FrmOS_Baixa' FROM n",
                {4 * ordens, QDateTime(QDate(2015, 12, 10), QTime(0, 0))});
    tc.commit();
}

// Holds the databases, the return file and the run's state for all the benchmarks of this program.
// The timed runs and the yardstick share e, and so write their critique rows to the same temporary
// table.
struct AmbienteImportacao {
    QTemporaryDir dir;
    db::Params p;
    QString arquivo;
    rq::EstadoBaixa e;

    AmbienteImportacao()
    {
        p = parametrosBench(dir.path(), "benchimportacao");
        abreBancosBench(p);
        rq::Estado &es = rq::estado();
        // The yardstick looks up its settings under these two system names, so they must stay
        // equal to the literals bound there.
        es.Sistema_Contas = "SysKVTContas";
        es.Sistema_Requerimento = "SysKVTRequerimento";
        es.DirExe_Contas = QDir(dir.path()).filePath("contas");
        db::Connection &r = *es.Conexao_Requerimento;
        // A series of the numbers 1 to %1. Request n, order n and batch row n all come from it, so
        // one number links the three.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        {
            // The block ends this transaction before the history is loaded over the same
            // connection.
            db::Transaction t(r);
            r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, emite_os, emite_vistoria, "
                   "emite_orcamento, Tipo_OS, origem_os, cod_supervisor_os) VALUES (1, 'SERVICO', 'S', '00N00', 'N', "
                   "'00', 0, 7)");
            r.exec(serie.arg(kOrdens) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, situacao, cod_ligacao, nome_requerente) SELECT i, '202403', 5, 1, 3, 0, "
                   "'REQUERENTE' FROM n");
            r.exec(serie.arg(kOrdens) +
                       "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                       "natureza, data_os_emissao, numarq, dataprocarq) SELECT i, 2024, 3, i, '202403', '0', 0, "
                       "'SERVICO', ?, 12, '202407' FROM n",
                   {QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
            r.exec(serie.arg(kOrdens) + "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, situacao, "
                                        "baixada, tipo) SELECT 12, '202407', i, 2024, 0, 0, 0 FROM n");
            // The counters start at zero and only os_qtde carries the batch's size. Each executed
            // order then adds one to os_exec.
            r.exec("INSERT INTO OS_COLETOR (numarq, dataprocarq, os_exec, os_nexec, os_indeferida, situacao, os_qtde, "
                   "num_coletor, os_emexec) VALUES (12, '202407', 0, 0, 0, 0, ?, 5, 0)",
                   {kOrdens});
            t.commit();
        }
        historicoBench(*es.Conexao_Contas, r, 1000, 1000);
        // Follows historicoBench because it copies from the old orders that call leaves in OS. The
        // analysis comes last, when the tables are full.
        historicoRetornoBench(*es.Conexao_Contas, r);
        analisaBench(r);
        QStringList linhas;
        for (int n = 1; n <= kOrdens; ++n)
            linhas << linhaBench(n);
        // The 11-character key is padded to 15, so after the three-letter record type the data
        // starts at position 19, as in the D10 line. The D15 carries team, member and executing
        // member, each 00001; the D30 carries classification 00002. The yardstick inserts these
        // same values.
        for (int n = 1; n <= kOrdens; ++n)
            linhas << "D15" + (rq::zeros(n, 6) + "20243").leftJustified(15, ' ') + "000010000100001"
                   << "D30" + (rq::zeros(n, 6) + "20243").leftJustified(15, ' ') + "00002";
        // The name matches the batch under test: 2407 for the month 202407 and 0012 for batch 12.
        arquivo = QDir(dir.path()).filePath("24070012.SOS");
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        // Lines end in CR LF, the last one included, and the text is encoded as windows-1252
        // instead of Qt's UTF-16. The close that follows flushes the file before a run reads it.
        f.write(QStringEncoder("windows-1252").encode(linhas.join("\r\n") + "\r\n"));
        f.close();
        // The processing month is not the batch's month, 202407. It is the one that the yardstick
        // writes as dataprocarq in the problem rows.
        e.vData_RefProc = "202408";
        // The name is kept for the whole program: reabre empties this table between runs and the
        // yardstick writes its critique rows to it.
        e.vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {});
    }
    ~AmbienteImportacao() { fechaBancosBench(p); }

    // The batch open again, as the file found it.
    void reabre()
    {
        // Everything is undone in one transaction, so a run starts from the complete open batch or
        // the reset fails as a whole. A column or table newly written by the run has to be added
        // here, or the second iteration would start from the first one's results.
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        db::Transaction t(r);
        // The batch's own orders and requests: the years of executed ones
        // stay out of it.
        r.exec("UPDATE OS SET situacao = '0', supervisao = 'N', numarq = 12, dataprocarq = '202407', observacao = NULL, "
               "data_os_executado = NULL, data_os_termino = NULL, num_hidrometro = NULL, leitura_hidrometro = NULL, "
               "duracao = NULL WHERE ano_os = 2024");
        // The team goes back to 1 because the run sets it to 0; left at 0, later iterations would
        // update the row to the value it already has.
        r.exec("UPDATE Requerimento SET situacao = 3, cod_equipe = 1 WHERE data_ref_requerimento = ?", {kRefBench});
        r.exec("UPDATE OS_COLETOR_OS SET situacao = 0");
        r.exec("UPDATE OS_COLETOR SET situacao = 0, os_exec = 0");
        // Only the batch's rows: the years' stay as a utility keeps them.
        for (const char *tab : {"OS_COLETORBAIXA_PROBL", "OS_EQUIPE", "OS_Classif", "OS_SUPERVISAO", "OS_TIPO_CORTE"})
            r.exec(QString("DELETE FROM ") + tab + " WHERE ano_os = 2024");
        // The run's audit rows carry the current time and the old ones a date in 2015, so the cut
        // at the start of 2024 separates them without a key.
        r.exec("DELETE FROM " + r.tableName("CONTAS", "auditoria") + " WHERE Data_operacao > ?",
               {QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        r.exec("DELETE FROM " + e.vTabelaTemporaria);
        t.commit();
    }
};

AmbienteImportacao *gAmbiente = nullptr;

void Importacao(benchmark::State &state)
{
    AmbienteImportacao &a = *gAmbiente;
    rq::retorno::JanelaImportacao j;
    ContagemBench conta(state);
    for (auto _ : state) {
        // The clock stops before the reset and starts again after it, so the time reported is that
        // of the import alone.
        conta.pausa();
        a.reabre();
        conta.retoma();
        if (!rq::retorno::Importadados(a.e, a.arquivo, kMesBench, j))
            state.SkipWithError("the return was not applied");
    }
}

// The yardstick: the statements the run issues, issued directly. The run's
// settings and the batch's lock (a transaction of its own); each order in a
// transaction of its own, as the run keeps it (on SQLite a savepoint of a
// group committed every 100 ms, see por_item.h), its request, order and
// batch locked in that order, its counters added to the batch's row; the
// request type read once a run; the batch's orders and row locked and the
// batch closed in a last transaction. `umaTransacao`: all in one.
void diretoImportacao(benchmark::State &state, bool umaTransacao)
{
    AmbienteImportacao &a = *gAmbiente;
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    // The whole yardstick runs over the Requerimento connection and reaches the CONTAS tables by
    // qualified name. That is what lets a single transaction cover both databases.
    const db::Dialect &d = r.dialect();
    const QString requerim = r.ownDb();
    const QString controle = r.tableName("CONTAS", "ControleTelas");
    const QString auditoria = r.tableName("CONTAS", "auditoria");
    const QString usuario = r.tableName("CONTAS", "usuario");
    const QString critica = a.e.vTabelaTemporaria;
    const QDateTime execucao(QDate(2024, 7, 5), QTime(0, 0));
    // Times of day are stored as a date and time on 1 January 1900. The start of 8 * 3600 + 15 *
    // 60 = 29,700 seconds is 08:15, as in the file's line.
    const QDateTime zero(QDate(1900, 1, 1), QTime(0, 0));
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        a.reabre();
        conta.retoma();
        // Left empty in the normal mode. In the other mode it opens before the first statement and
        // is committed after the last, and it is rebuilt in each iteration because the reset
        // between them has its own transaction.
        std::optional<db::Transaction> tudo;
        if (umaTransacao)
            tudo.emplace(r);
        // System and screen are compared in upper case on both sides, so the case of the names
        // bound below does not matter. The values read are dropped: only the cost of the reads
        // counts here.
        const QString leControle = "SELECT valor FROM " + controle +
                                   " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";
        r.scalar(leControle, {"SysKVTRequerimento", "RETORNOCOLETOR", 1});
        r.scalar(leControle, {"SysKVTRequerimento", "RETORNOCOLETOR", 2});
        r.scalar("SELECT dataenvio FROM OS_COLETOR WHERE numarq = ? AND dataprocarq = ?", {kLoteBench, kMesBench});
        r.scalar(leControle, {"SysKVTRequerimento", "CONTROLE", 36});
        r.scalar(leControle, {"SysKVTContas", "WEBAPISERQUIA", 3});
        // The reset has already emptied this table, so nothing is deleted; the statement is here
        // because the run issues it too.
        r.write("DELETE FROM " + critica);
        // The same text serves the opening lock, the lock within each order and the one at the
        // close. The dialect supplies the locking clause.
        const QString travaLote = "SELECT situacao FROM OS_COLETOR WHERE numarq = ? AND dataprocarq = ?" + d.forUpdate();
        {
            db::Transaction t(r);
            r.query(travaLote, {kLoteBench, kMesBench});
            t.commit();
        }
        // Receives the mode as well, since in the single-transaction variant the orders must not
        // be committed one by one.
        TransacoesPorItem ordens(r, 100, umaTransacao);
        for (int n = 1; n <= kOrdens; ++n) ordens.item([&] {
            const db::Binds os{n, 2024}, rq{n, kRefBench};
            // Finds the request through the order's key, so the request can be locked first,
            // before the order has been read. Reading the order first to learn its request would
            // turn the lock order around.
            const QString ondeReq = "(num_requerimento, data_ref_requerimento) = (SELECT num_requerimento, "
                                    "data_ref_requerimento FROM OS WHERE num_os = ? AND ano_os = ?)";
            const QString leSituacao = "SELECT situacao FROM OS_COLETOR_OS WHERE num_os = ? AND ano_os = ? AND "
                                       "numarq = ? AND dataprocarq = ?";
            const db::Binds chaveLote{kLoteBench, kMesBench}, situacao{n, 2024, kLoteBench, kMesBench};
            db::Rows lida;
            // PostgreSQL gets the four statements in one call, with results in the order given, so
            // at(1) is the OS row. Moving a statement in the list means changing that index.
            if (r.backend() == db::Backend::PostgreSQL) {
                lida = r.reads({{"SELECT * FROM Requerimento WHERE " + ondeReq + " FOR UPDATE", os},
                                {"SELECT * FROM OS WHERE num_os = ? AND ano_os = ? FOR UPDATE", os},
                                {travaLote, chaveLote},
                                {leSituacao, situacao}})
                           .at(1);
            } else {
                // The same three locks in the same order, one by one. The second assignment leaves
                // the OS row in lida, so both branches hand the code below the same thing.
                db::Reserva::releParaGravar(r, "Requerimento", ondeReq, os, requerim);
                lida = db::Reserva::releParaGravar(r, "OS", "num_os = ? AND ano_os = ?", os, requerim);
                r.query(travaLote, chaveLote);
                r.query(leSituacao, situacao);
            }
            r.write("UPDATE OS_COLETOR_OS SET situacao = ? WHERE num_os = ? AND ano_os = ? AND numarq = ? AND "
                    "dataprocarq = ?",
                    {1, n, 2024, kLoteBench, kMesBench});
            r.query("SELECT * FROM Pedido_Ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", rq);
            if (n == 1)
                r.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ? LIMIT 1", {qint64(1)});
            r.write("DELETE FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ?", os);
            // Binds follow the column list, with the order's key last. The old meter reading is
            // written back as it was just read under the lock, and value(0) gives a default row
            // instead of failing if the order was not found.
            r.write("UPDATE OS SET situacao = ?, supervisao = ?, data_os_executado = ?, data_os_termino = ?, "
                    "hora_inicio = ?, hora_termino = ?, num_hidrometro = ?, Diametro_Hidr = '', Cod_veiculo = ?, "
                    "VeiculoKm = ?, LacreHD = ?, leitura_hidrometro = ?, leitura_hidrometro_antigo = ?, duracao = ?, "
                    "observacao = ? WHERE num_os = ? AND ano_os = ?",
                    {"3", "N", execucao, execucao, zero.addSecs(8 * 3600 + 15 * 60), zero.addSecs(10 * 3600 + 30 * 60),
                     "A12B345678", "3", "123456", "LACRE-1", qint64(1234),
                     lida.value(0).value("leitura_hidrometro_antigo"), "2", "EXECUTADO", n, 2024});
            // The order's checks.
            r.reads({{"SELECT * FROM OS WHERE num_os = ? AND ano_os = ? LIMIT 1", os},
                     {"SELECT * FROM " + usuario + " WHERE cod_ligacao = ? LIMIT 1", {qint64(0)}}});
            // The rules and the save: the order's four changed columns in one
            // set (on SQLite their values as one JSON text).
            const QVariant agora = QDateTime::currentDateTime();
            // Order 7 becomes "000007.2024-3". The audit rows and the critique row both carry this
            // text.
            const QString chave = rq::zeros(n, 6) + ".2024-3";
            const QString colunas = " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, "
                                    "Data_operacao, Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) ";
            // Column, old value and new value. The old ones are what the set-up and the reset
            // leave, the new ones what the file brings. The PostgreSQL branch repeats its group of
            // placeholders exactly four times, so an entry added here must be counted there too.
            const std::tuple<const char *, const char *, const char *> mudou[] = {
                {"Situacao", "0", "3"}, {"cod_veiculo", "0", "3"}, {"veiculoKM", "0", "123456"}, {"lacreHD", "", "LACRE-1"}};
            if (r.dialect().isSQLite()) {
                // Each entry becomes seven values, c0 to c6, in an order that differs from the
                // table's columns; the SELECT below puts them right by taking c4, c5 and c6 before
                // c2 and c3.
                QVector<db::Binds> filas;
                for (const auto &[campo, antigo, novo] : mudou)
                    filas << db::Binds{"0", "312", agora, chave, campo, antigo, novo};
                // The five values equal in all the rows are bound once in the SELECT. The JSON
                // text comes last among the binds because its placeholder is in the FROM clause.
                // Ordering by key inserts the rows in the sequence of the list.
                r.write("INSERT INTO " + auditoria + colunas + "SELECT c0, c1, c4, c5, c6, c2, c3, ?, ?, ?, ?, ? FROM "
                                                               "(SELECT key, " + db::jsonColumns(7) +
                            " FROM json_each(?)) ORDER BY key",
                        {"0.0000", "N", QString(), "requerimento", "FrmOS_Baixa", db::jsonRows(filas)});
            } else {
                // Twelve values for each of the four rows, 48 in all, laid out directly in the
                // order of the column list.
                db::Binds audita;
                for (const auto &[campo, antigo, novo] : mudou)
                    audita << "0" << "312" << campo << antigo << novo << agora << chave << "0.0000" << "N" << QString()
                           << "requerimento" << "FrmOS_Baixa";
                r.write("INSERT INTO " + auditoria + colunas + "VALUES " +
                            QStringList(4, "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", "),
                        audita);
            }
            r.write("UPDATE OS_AGENDAMENTO SET situacao = 'B' WHERE num_os = ? AND ano_os = ? AND situacao = 'A'", os);
            r.write("DELETE FROM OS_TIPO_CORTE WHERE num_os = ? AND ano_os = ?", os);
            // The situation was already set by the larger UPDATE above; this is a statement of its
            // own, so the order's row is written twice here.
            r.write("UPDATE OS SET situacao = ? WHERE num_os = ? AND ano_os = ?", {"3", n, 2024});
            r.write("UPDATE Requerimento SET Situacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                    {4, n, kRefBench});
            // The team and classification lines.
            r.write("DELETE FROM OS_EQUIPE WHERE num_os = ? AND ano_os = ?", os);
            // The member, team and classification written here are those of the order's D15 and
            // D30 lines. Old rows are deleted before each insert, so applying an order again does
            // not double them.
            r.write("UPDATE OS SET PorEquipeMembro = 'M' WHERE num_os = ? AND ano_os = ?", os);
            r.write("INSERT INTO OS_EQUIPE (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) VALUES (?, ?, ?, ?, ?)",
                    {n, 2024, qint64(1), qint64(1), qint64(1)});
            r.write("DELETE FROM OS_Classif WHERE num_os = ? AND ano_os = ?", os);
            r.write("INSERT INTO OS_Classif (num_os, ano_os, cod_classif) VALUES (?, ?, ?)", {n, 2024, qint64(2)});
            // The executed order's critique, the request's team and the batch's counters.
            r.write("INSERT INTO " + critica +
                        " (indice, campo01, campo02, campo03, campo10, valor06) VALUES (?, ?, ?, ?, ?, ?)",
                    {rq::zeros(n, 10), chave, "OUTRAS CRÍTICAS", "REQUERIMENTO",
                     "O.S EXECUTADA (BAIXADA VIA ARQUIVO ELETRÔNICO)", 0});
            // Filed under the processing month 202408, not the batch's month, as set in
            // e.vData_RefProc.
            r.write("INSERT INTO OS_COLETORBAIXA_PROBL (numarq, dataprocarq, num_os, ano_os, obs, tipo, TipoCritica, "
                    "TipoRequerimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {kLoteBench, "202408", n, 2024, "O.S BAIXADA VIA ARQUIVO ELETRÔNICO", 0, 99, "REQUERIMENTO"});
            r.write("UPDATE Requerimento SET cod_equipe = 0 WHERE num_requerimento = ? AND data_ref_requerimento = ?", rq);
            // The counters are added to, not overwritten, and COALESCE lets a null count as zero.
            // The batch's row has been locked since the start of the item, so no other session can
            // change them in between. After 1,000 orders os_exec is 1,000.
            r.write("UPDATE OS_COLETOR SET os_exec = COALESCE(os_exec, 0) + ?, os_emexec = COALESCE(os_emexec, 0) + ?, "
                    "os_nexec = COALESCE(os_nexec, 0) + ?, os_indeferida = COALESCE(os_indeferida, 0) + ? "
                    "WHERE numarq = ? AND dataprocarq = ?",
                    {1, 0, 0, 0, kLoteBench, kMesBench});
        });
        // Closes the group still open on SQLite, so that the last orders are committed before the
        // closing transaction begins.
        ordens.fim();
        db::Transaction t(r);
        // Orders are locked before the batch's row here too, the same sequence as in each item.
        // They are found by their batch number, so this has to come before the UPDATE that clears
        // it.
        db::Reserva::releParaGravar(r, "OS", "numarq = ? AND dataprocarq = ?", {kLoteBench, kMesBench}, requerim);
        r.query(travaLote, {kLoteBench, kMesBench});
        r.exec("UPDATE os_coletor SET dataretorno = ?, situacao = 1 WHERE numarq = ? AND dataprocarq = ?",
               {QDateTime::currentDateTime(), kLoteBench, kMesBench});
        // Takes only the orders the file did not mention. The loop has set all of the set-up's
        // rows to 1, so none of them is left to match.
        r.write("UPDATE os_coletor_os SET situacao = 1 WHERE situacao = 0 AND numarq = ? AND dataprocarq = ?",
                {kLoteBench, kMesBench});
        // Detaches the orders from the closed batch, which is why the reset has to write 12 and
        // '202407' back into them.
        r.write("UPDATE OS SET numarq = 0, dataprocarq = '' WHERE numarq = ? AND dataprocarq = ?", {kLoteBench, kMesBench});
        t.commit();
        if (tudo)
            tudo->commit();
    }
}

void DiretoImportacao(benchmark::State &state) { diretoImportacao(state, false); }
void DiretoImportacaoUmaTransacao(benchmark::State &state) { diretoImportacao(state, true); }

} // namespace

BENCHMARK(DiretoImportacao)->Unit(benchmark::kMillisecond);
BENCHMARK(DiretoImportacaoUmaTransacao)->Unit(benchmark::kMillisecond);
BENCHMARK(Importacao)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A platform already chosen in the environment is respected; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Declared after the QApplication, and so destroyed before it. The databases are closed while
    // the application still exists.
    AmbienteImportacao a;
    gAmbiente = &a;
    caixa::Roteiro caixas; // the summary box is answered
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Boxes are answered without anyone seeing them, so any whose text does not start with
    // "Resumo" is printed as a warning at the end. Otherwise a message raised during a run would
    // go unnoticed.
    for (const QString &t : caixas.textos())
        if (!t.startsWith("Resumo"))
            qWarning("box shown: %s", qPrintable(t));
    return 0;
}
