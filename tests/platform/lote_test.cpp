#include "common/caixa.h"
#include "common/erros.h"
#include "platform/db/lote.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <optional>
#include <tuple>

using namespace rqtest;

namespace {

class Lote : public BancoTeste {
protected:
    const QString colunas = "Operacao, AltCad_Antigo";
    int linhas(const QString &onde = "1 = 1")
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE " + onde).toInt();
    }
    void fila(db::RowBatch &b, int op) { b.insert("auditoria", colunas, {op, QString::number(op)}); }
};

} // namespace

// Rows go in sets, yet every statement of the connection sees them: a read
// of their table writes them first, and the commit writes the rest.
TEST_F(Lote, QueuedRowsGoInSetsAndAreSeenByTheNextStatementOnTheirTable)
{
    db::setCounting(true);
    {
        db::Transaction t(contas());
        db::RowBatch b(contas());
        const db::Counts antes = contas().counts();
        for (int i = 1; i <= 120; ++i)
            fila(b, i);
        // Another table: rows stay queued, but on PostgreSQL each full set
        // has gone already, sent without waiting for its answer.
        contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Indice = -1");
        EXPECT_EQ(contas().counts().statements - antes.statements, contas().dialect().isSQLite() ? 1u : 3u);
        EXPECT_EQ(linhas(), 120);
        // 120 rows in sets of 50 on PostgreSQL, of 125 on SQLite (250 values); then the count.
        const quint64 conjuntos = contas().dialect().isSQLite() ? 1 : 3;
        EXPECT_EQ(contas().counts().statements - antes.statements, 1u + conjuntos + 1u);
        b.insert("auditoria", colunas, {500, "depois"}, "(?, ?)");
        fila(b, 501);
        t.commit();
    }
    db::setCounting(false);
    EXPECT_EQ(linhas(), 122);
    EXPECT_EQ(linhas("Operacao = 77 AND AltCad_Antigo = '77'"), 1);
    EXPECT_EQ(linhas("AltCad_Antigo = 'depois'"), 1);
}

// A step undone and run again (Retry) writes its rows once; rows queued
// before the step stay, even when the step's own read wrote them and the
// undo took that writing back; a rollback drops what is left.
TEST_F(Lote, UndoneStepsAndRollbacksLeaveEachRowWrittenOnceOrNotAtAll)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    int vez = 0;
    {
        db::Transaction t(contas());
        db::RowBatch b(contas());
        fila(b, 1);
        rq::Protecao p;
        EXPECT_TRUE(p([&] {
            fila(b, 2);
            EXPECT_EQ(linhas(), 2); // writes rows 1 and 2 inside the step
            fila(b, 3);
            if (++vez == 1)
                contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
        }));
        {
            db::Transaction nivel(contas());
            fila(b, 4);
            EXPECT_EQ(linhas(), 4);
            fila(b, 5);
        } // rolled back: 4 and 5 gone
        fila(b, 6);
        t.commit();
    }
    EXPECT_EQ(vez, 2);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(linhas(), 4);
    for (int op : {1, 2, 3, 6})
        EXPECT_EQ(linhas("Operacao = " + QString::number(op)), 1) << op;
    {
        db::Transaction t(contas());
        db::RowBatch b(contas());
        fila(b, 7);
    }
    EXPECT_EQ(linhas(), 4);

    // A batch of a nested level is written by that level's commit, and one
    // outside a transaction writes each row at once.
    {
        db::Transaction t(contas());
        {
            db::Transaction nivel(contas());
            db::RowBatch b(contas());
            fila(b, 8);
            nivel.commit();
        }
        t.commit();
    }
    {
        db::RowBatch b(contas());
        fila(b, 9);
    }
    EXPECT_EQ(linhas("Operacao IN (8, 9)"), 2);
}

// Nested levels (a transfer's steps) inside the batch's own level leave its
// rows queued: their commits write nothing, a level rolled back drops its
// rows, and the batch's level writes the rest at once. The batch ends with
// its level: a row after it goes straight away.
TEST_F(Lote, RowsStayQueuedAcrossNestedLevelsUntilTheirOwnLevelCommits)
{
    db::setCounting(true);
    {
        db::Transaction t(contas());
        {
            db::Transaction pedido(contas());
            db::RowBatch b(contas());
            const db::Counts antes = contas().counts();
            for (int i = 1; i <= 5; ++i) {
                db::Transaction passo(contas());
                fila(b, i);
                passo.commit();
            }
            {
                db::Transaction passo(contas());
                fila(b, 50);
            } // rolled back: 50 goes
            EXPECT_EQ(contas().counts().statements - antes.statements, 0u);
            pedido.commit();
            EXPECT_EQ(contas().counts().statements - antes.statements, 1u);
        }
        const db::Counts antes = contas().counts();
        db::insertRow(contas(), "auditoria", colunas, {60, "60"});
        EXPECT_EQ(contas().counts().statements - antes.statements, 1u);
        t.commit();
    }
    db::setCounting(false);
    EXPECT_EQ(linhas(), 6);
    EXPECT_EQ(linhas("Operacao IN (1, 5, 60)"), 3);
    EXPECT_EQ(linhas("Operacao = 50"), 0);
}

// Updates queued in a set leave the rows the same updates leave one at a
// time: numbers, texts and nulls, a read of the table in between, a key
// given twice (the later values win), a key no row has, and a nested level
// rolled back.
TEST_F(Lote, QueuedUpdatesLeaveTheRowsSingleUpdatesLeave)
{
    const QStringList colunasReq{"situacao", "observacaoReq", "Bloqueia_NovaVistoria"};
    const QStringList chave{"num_requerimento", "data_ref_requerimento"};
    const QString linha = "(CAST(? AS INTEGER), ?, ?, CAST(? AS INTEGER), ?)";
    auto ref = [](int i) { return QString(i % 2 ? "202403" : "202404"); };
    auto atualiza = [&](int i, int situacao, const QVariant &obs, const QString &bloqueia) {
        db::updateRow(req(), "Requerimento", colunasReq, chave, {situacao, obs, bloqueia, i, ref(i)}, linha);
    };
    auto roda = [&](bool emConjunto) {
        req().exec("DELETE FROM Requerimento");
        for (int i = 1; i <= 130; ++i)
            req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, observacaoReq, "
                       "Bloqueia_NovaVistoria) VALUES (?, ?, 2, 'antes', 'N')",
                       {i, ref(i)});
        db::setCounting(true);
        const db::Counts antes = req().counts();
        int lidas = -1;
        {
            db::Transaction t(req());
            std::optional<db::RowBatch> b;
            if (emConjunto)
                b.emplace(req());
            for (int i = 1; i <= 120; ++i) {
                const QVariant obs = i % 5 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                                : QVariant("obs " + QString::number(i));
                atualiza(i, i % 7, obs, i % 2 ? "S" : "N");
                if (i == 60)
                    lidas = req().scalar("SELECT COUNT(*) FROM Requerimento WHERE situacao = 3").toInt();
            }
            atualiza(70, 9, "de novo", "S"); // 70 is still queued in the set
            atualiza(999, 1, "nenhum", "S");
            {
                db::Transaction nivel(req());
                atualiza(125, 8, "desfeito", "S");
                atualiza(11, 8, "desfeito", "S");
            } // rolled back
            t.commit();
        }
        const quint64 instrucoes = req().counts().statements - antes.statements;
        db::setCounting(false);
        QStringList linhas;
        for (const db::Row &r : req().query("SELECT num_requerimento, data_ref_requerimento, situacao, observacaoReq, "
                                            "Bloqueia_NovaVistoria FROM Requerimento ORDER BY num_requerimento"))
            linhas << QString("%1 %2 %3 %4 %5")
                          .arg(r.integer("num_requerimento"))
                          .arg(r.text("data_ref_requerimento"))
                          .arg(r.integer("situacao"))
                          .arg(r.isNull("observacaoReq") ? "NULO" : r.text("observacaoReq"))
                          .arg(r.text("Bloqueia_NovaVistoria"));
        return std::make_tuple(linhas, lidas, instrucoes);
    };
    const auto [umaAUma, lidasUma, instrucoesUma] = roda(false);
    const auto [conjunto, lidasConjunto, instrucoesConjunto] = roda(true);
    EXPECT_EQ(conjunto, umaAUma);
    EXPECT_EQ(lidasConjunto, lidasUma);
    EXPECT_EQ(lidasUma, 9); // 3, 10, 17 ... 59
    EXPECT_EQ(umaAUma.value(69), "70 202404 9 de novo S");
    EXPECT_EQ(umaAUma.value(10), "11 202403 4 obs 11 S");
    EXPECT_EQ(umaAUma.value(14), "15 202403 1 NULO S");
    EXPECT_EQ(umaAUma.value(124), "125 202403 2 antes N");
    EXPECT_EQ(umaAUma.size(), 130);
    // 126 single updates (and the read, the nested level's two and its
    // savepoint control) against a few sets.
    EXPECT_LT(instrucoesConjunto * 5, instrucoesUma);
}

namespace {

class LoteChave : public Lote {
protected:
    void SetUp() override
    {
        Lote::SetUp();
        contas().exec("CREATE TABLE lote_chave (k INTEGER PRIMARY KEY, v VARCHAR(20))");
        contas().exec("INSERT INTO lote_chave (k, v) VALUES (7, 'antes')");
    }
    QStringList chaves()
    {
        QStringList t;
        for (const db::Row &r : contas().query("SELECT k, v FROM lote_chave ORDER BY k"))
            t << r.text("k") + " " + r.text("v");
        return t;
    }
};

} // namespace

// Rows of two sets, inserts and updates of the rows just inserted, keep
// their order however early each set goes, and a read in between sees
// them all.
TEST_F(LoteChave, WritesOfSeveralSetsKeepTheirOrderAndAreSeenByTheNextRead)
{
    {
        db::Transaction t(contas());
        db::RowBatch b(contas());
        for (int k = 101; k <= 220; ++k) {
            b.insert("lote_chave", "k, v", {k, "novo"});
            db::updateRow(contas(), "lote_chave", {"v"}, {"k"}, {"mudado " + QString::number(k), k},
                          "(?, CAST(? AS INTEGER))");
        }
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM lote_chave WHERE v LIKE 'mudado%'").toInt(), 120);
        b.insert("lote_chave", "k, v", {300, "fim"});
        t.commit();
    }
    const QStringList t = chaves();
    ASSERT_EQ(t.size(), 122);
    EXPECT_EQ(t.first(), "7 antes");
    EXPECT_EQ(t.value(1), "101 mudado 101");
    EXPECT_EQ(t.value(120), "220 mudado 220");
    EXPECT_EQ(t.last(), "300 fim");
}

// A row that fails among the sets (a key already taken) fails the statement
// that meets it, the next one here or the commit, as the duplicate it is;
// the whole transaction goes back, and the connection goes on.
TEST_F(LoteChave, AFailedRowOfASetFailsTheNextStatementOrTheCommitAndEverythingGoesBack)
{
    for (const bool leAntes : {true, false}) {
        int passo = 0;
        std::optional<db::ErrorKind> tipo;
        try {
            db::Transaction t(contas());
            contas().exec("UPDATE lote_chave SET v = 'durante' WHERE k = 7");
            db::RowBatch b(contas());
            for (int i = 1; i <= 120; ++i)
                b.insert("lote_chave", "k, v", {i == 30 ? 7 : 1000 + i, "novo"});
            passo = 1;
            if (leAntes)
                contas().scalar("SELECT COUNT(*) FROM auditoria"); // another table
            passo = 2;
            t.commit();
            passo = 3;
        } catch (const db::Error &e) {
            tipo = e.kind();
        }
        // Queued on SQLite until the commit; sent as soon as full on PostgreSQL.
        EXPECT_EQ(passo, leAntes && !contas().dialect().isSQLite() ? 1 : 2) << leAntes;
        EXPECT_EQ(tipo, db::ErrorKind::Duplicate) << leAntes;
        EXPECT_EQ(chaves(), QStringList{"7 antes"}) << leAntes;
    }
    db::Transaction t(contas());
    db::insertRow(contas(), "lote_chave", "k, v", {8, "depois"});
    t.commit();
    EXPECT_EQ(chaves(), (QStringList{"7 antes", "8 depois"}));
}

// A batch dropped before it was finished (no flush, its level neither
// committed nor rolled back) fails its transaction on both backends, however
// many of its rows went early (a read of their table, full sets sent at
// once on PostgreSQL, or written and undone by a nested level's rollback):
// the next statement and the commit are refused and nothing of the
// transaction stays. A batch flushed before it goes keeps its rows.
TEST_F(LoteChave, ABatchDroppedUnfinishedFailsItsTransactionWhateverItWroteAlready)
{
    struct Caso {
        const char *nome;
        int linhas, leApos; // a read of the table after that many rows (0: none)
        bool termina;
        bool desfazEscrita = false; // flushed inside a nested level rolled back
    };
    const Caso casos[] = {
        {"flushed before it goes", 120, 0, true},
        {"a few rows, none written", 10, 0, false},
        {"full sets, sent at once on PostgreSQL", 120, 0, false},
        {"every row written by a read of the table", 120, 120, false},
        {"rows queued after a read wrote the others", 120, 100, false},
        {"flushed in a nested level rolled back, so queued again", 120, 0, false, true},
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM lote_chave WHERE k <> 7");
        contas().exec("UPDATE lote_chave SET v = 'antes'");
        bool proximaFalhou = false, commitFalhou = false;
        {
            db::Transaction t(contas());
            contas().exec("UPDATE lote_chave SET v = 'durante' WHERE k = 7");
            {
                db::RowBatch b(contas());
                for (int i = 1; i <= c.linhas; ++i) {
                    b.insert("lote_chave", "k, v", {1000 + i, "novo"});
                    if (i == c.leApos)
                        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM lote_chave").toInt(), 1 + i) << c.nome;
                }
                if (c.termina)
                    b.flush();
                if (c.desfazEscrita) {
                    db::Transaction nivel(contas());
                    b.flush();
                }
            }
            try {
                contas().scalar("SELECT COUNT(*) FROM auditoria");
            } catch (const db::Error &) {
                proximaFalhou = true;
            }
            try {
                t.commit();
            } catch (const db::Error &) {
                commitFalhou = true;
            }
        }
        EXPECT_EQ(proximaFalhou, !c.termina) << c.nome;
        EXPECT_EQ(commitFalhou, !c.termina) << c.nome;
        const QStringList t = chaves();
        if (c.termina) {
            EXPECT_EQ(t.size(), 1 + c.linhas) << c.nome;
            EXPECT_EQ(t.first(), "7 durante") << c.nome;
        } else {
            EXPECT_EQ(t, QStringList{"7 antes"}) << c.nome;
        }
    }
    // The connection writes afterwards.
    db::Transaction t(contas());
    db::insertRow(contas(), "lote_chave", "k, v", {8, "depois"});
    t.commit();
    EXPECT_EQ(chaves(), (QStringList{"7 antes", "8 depois"}));
}

// Steps one after another inside a caller's transaction, with only rows
// queued between them, take over the savepoint before them (no round trip
// of their own), as steps that only read do; a step that fails is undone
// alone and run again, and the rows queued before it stay: by earlier
// steps, and outside any step, even when its own read wrote them and the
// undo took that writing back. Plain steps, and steps as nested levels (a
// transfer's).
TEST_F(Lote, StepsAfterQueuedRowsTakeOverTheSavepointAndAnUndoKeepsTheRowsBeforeIt)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    struct Caso {
        const char *nome;
        bool niveis;   // each step a nested level
        bool leFila;   // the failing step reads the batch's table
    };
    const Caso casos[] = {
        {"plain steps", false, false},
        {"plain steps, the failing one writes the rows before it", false, true},
        {"nested levels", true, false},
        {"nested levels, the failing one writes the rows before it", true, true},
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM auditoria");
        caixa::Roteiro r;
        r.responde(caixa::Retry);
        int vez = 0;
        quint64 viagens = 0;
        db::setCounting(true);
        {
            db::Transaction t(contas());
            db::RowBatch b(contas());
            rq::Protecao p;
            auto passo = [&](const QString &tabela, int op, bool falha) {
                std::optional<db::Transaction> nivel;
                if (c.niveis)
                    nivel.emplace(contas());
                contas().scalar("SELECT COUNT(*) FROM " + tabela);
                fila(b, op);
                if (falha && ++vez == 1)
                    contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
                if (nivel)
                    nivel->commit();
            };
            fila(b, 1);
            EXPECT_TRUE(p([&] { passo("ControleTelas", 2, false); })) << c.nome;
            EXPECT_TRUE(p([&] { passo(c.leFila ? "auditoria" : "ControleTelas", 3, true); })) << c.nome;
            fila(b, 4);
            EXPECT_TRUE(p([&] { passo("ControleTelas", 5, false); })) << c.nome;
            const db::Counts antes = contas().counts();
            EXPECT_TRUE(p([&] { passo("ControleTelas", 6, false); })) << c.nome;
            viagens = contas().counts().roundTrips - antes.roundTrips;
            t.commit();
        }
        db::setCounting(false);
        EXPECT_EQ(vez, 2) << c.nome;
        EXPECT_EQ(r.quantas(), 1) << c.nome;
        EXPECT_EQ(viagens, 1u) << c.nome; // its read alone
        EXPECT_EQ(linhas(), 6) << c.nome;
        for (int op = 1; op <= 6; ++op)
            EXPECT_EQ(linhas("Operacao = " + QString::number(op)), 1) << c.nome << " " << op;
    }
}

// A row a step locked through grouped reads is the step's write: the next
// step takes its own savepoint, so undoing that step keeps the lock.
TEST_F(Lote, ARowLockedInAStepStaysLockedWhenTheNextStepIsUndone)
{
    if (!usaPostgres())
        GTEST_SKIP() << "SQLite locks the whole database for the transaction";
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
    auto outra = outraConexao("CONTAS", "REQUERIM");
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    int vez = 0;
    db::Transaction t(contas());
    rq::Protecao p;
    EXPECT_TRUE(p([&] { contas().reads({{"SELECT * FROM ControleTelas WHERE Indice = ? FOR UPDATE", {1}}}); }));
    EXPECT_TRUE(p([&] {
        if (++vez == 1)
            contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
    }));
    EXPECT_EQ(vez, 2);
    try {
        db::Transaction t2(*outra);
        outra->exec("UPDATE ControleTelas SET valor = 'y' WHERE Indice = 1");
        FAIL() << "the row was let go";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    t.commit();
}
