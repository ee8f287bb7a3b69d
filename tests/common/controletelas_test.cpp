/*
 * Checks how screen settings are read and written in ControleTelas and how changes are logged in
 * auditoria. LeGrava_ControleTelas finds a setting by system, screen and index; on a write with a
 * label, a changed value also gets an audit row, and the two are kept or lost together. The
 * Grava_Auditoria family writes log rows one by one or as a set, and the sets are compared with
 * rows written singly. Scripted boxes answer the error messages, and extra connections play other
 * workstations that hold or change the same row.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "harness/fixture.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace rq;

class Configuracao : public rqtest::BancoTeste {
protected:
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(); }
    // Every audit row, all its columns, in the order given; then none left.
    QStringList tiraAuditorias(const QString &ordem)
    {
        // Columns are joined with "|" in the order of the SELECT, so a test can pick one by
        // position; the audit text is at index 6. The caller's ordering has to tell its rows
        // apart, or two readings could differ without any difference in the data.
        QStringList l;
        for (const db::Row &r : contas().query("SELECT Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, "
                                               "AltCad_Novo, Data_operacao, Auditoria, Valor, SujeitoCobr, "
                                               "Id_operador, Sistema, NomeForm FROM auditoria ORDER BY " + ordem))
            l << QStringList{r.text("Cod_Ligacao"), r.text("Operacao"), r.text("AltCad_CampoModif"),
                             r.text("AltCad_Antigo"), r.text("AltCad_Novo"), r.text("Data_operacao"),
                             r.text("Auditoria"), r.text("Valor"), r.text("SujeitoCobr"), r.text("Id_operador"),
                             r.text("Sistema"), r.text("NomeForm")}
                     .join("|");
        // Emptying the table lets a test write the same data a second way and compare both results
        // with the same call.
        contas().exec("DELETE FROM auditoria");
        return l;
    }
};

TEST_F(Configuracao, ReadOfMissingRowGivesEmptyAndCreatesNothing)
{
    // Index 999 has no row. A read must answer with an empty text and not create the row as a side
    // effect, which a write would do.
    EXPECT_EQ(LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 999), "");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Indice = 999").toInt(), 0);
}

TEST_F(Configuracao, WriteCreatesRowAuditsChangeFirstAndKeepsApostrophes)
{
    // Starts as true so that the check after the call proves the routine itself sets it to false.
    bool semBloqueio = true;
    LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", 5, QString::fromUtf8("D'Ávila"), QString::fromUtf8("Rótulo "), "77",
                          QString::fromUtf8("descrição"), semBloqueio);
    EXPECT_FALSE(semBloqueio);
    EXPECT_EQ(LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 5), QString::fromUtf8("D'Ávila"));
    db::Rows a = contas().query("SELECT * FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].integer("Operacao"), 77);
    // The label is trimmed and the description turned to upper case, accents included, while the
    // value keeps its own case and its apostrophe.
    EXPECT_EQ(a[0].text("AltCad_CampoModif"), QString::fromUtf8("Rótulo"));
    EXPECT_EQ(a[0].text("AltCad_Novo"), QString::fromUtf8("D'Ávila"));
    EXPECT_EQ(a[0].text("Auditoria"), QString::fromUtf8("DESCRIÇÃO"));
    EXPECT_EQ(a[0].text("Id_operador"), "OPERADOR T");
    // The setting belongs to no connection, so the row carries connection 0, with no amount and
    // not subject to charge.
    EXPECT_EQ(a[0].integer("Cod_Ligacao"), 0);
    EXPECT_EQ(a[0].text("SujeitoCobr"), "N");
    EXPECT_NEAR(a[0].value("Valor").toDouble(), 0.0, 1e-9);
}

TEST_F(Configuracao, SameValueOrBlankLabelIsNotAudited)
{
    // No row exists yet, so the old value is empty and "A" counts as a change; this is the one
    // audit row the test expects.
    LeGrava_ControleTelas(true, "S", "T", 1, "A", "rot", "1", "d");
    EXPECT_EQ(auditorias(), 1);
    LeGrava_ControleTelas(true, "S", "T", 1, "A", "rot", "1", "d");
    // The value does change here, from A to B, but a blank label switches the audit off. The write
    // itself must still take place.
    LeGrava_ControleTelas(true, "S", "T", 1, "B", "   ", "1", "d");
    EXPECT_EQ(auditorias(), 1);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "B");
}

TEST_F(Configuracao, NoAuditOnMonthClosingCopyUnlessDeveloperMode)
{
    // This database name alone stops the audit. Developer mode brings it back, and RefazTrabalho
    // then stops it again even with developer mode on, so the count stays at 1.
    estado().NomeBancodeDados_Requerimento = "REQ122025";
    Grava_Auditoria("1", "10", "c", "a", "n", "01/02/2024 10:00:00", "x");
    EXPECT_EQ(auditorias(), 0);
    estado().ModoDesenvolvimento = true;
    Grava_Auditoria("1", "10", "c", "a", "n", "01/02/2024 10:00:00", "x");
    EXPECT_EQ(auditorias(), 1);
    estado().RefazTrabalho = true;
    Grava_Auditoria("1", "10", "c", "a", "n", "01/02/2024 10:00:00", "x");
    EXPECT_EQ(auditorias(), 1);
}

TEST_F(Configuracao, AuditDateAndAmountForms)
{
    Grava_Auditoria("3", "12", "c", "a", "n", "31/12/2023 23:59:58", "x", "15050");
    // A text that is no date does not stop the row: it is stored with a null moment. Its amount is
    // 0, which places it second in the descending order below.
    Grava_Auditoria("3", "12", "c", "a", "n", QString::fromUtf8("não é data"), "x", "0");
    db::Rows a = contas().query("SELECT Data_operacao, Valor FROM auditoria ORDER BY Valor DESC");
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].dateTime("Data_operacao"), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_NEAR(a[0].value("Valor").toDouble(), 15050.50, 1e-6);
    EXPECT_TRUE(a[1].isNull("Data_operacao"));
}

// The writer reads its two date shapes by hand; every other text keeps the
// general reading, and what neither reads is stored as no date.
TEST_F(Configuracao, TheAuditMomentIsStoredForBothShapesAndNullOtherwise)
{
    // A date alone becomes midnight, and surrounding blanks are ignored. 29 February passes in
    // 2024 but not in 2023; hour 24, a time without seconds, dashes and a stray letter all end as
    // null. An empty expected value stands for null.
    const struct {
        const char *texto;
        QDateTime esperado;
    } casos[] = {
        {"31/12/2023 23:59:58", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))},
        {" 01/02/2024 ", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"29/02/2024 10:00:00", QDateTime(QDate(2024, 2, 29), QTime(10, 0))},
        {"05/06/0999 01:02:03", QDateTime(QDate(999, 6, 5), QTime(1, 2, 3))},
        {"29/02/2023 10:00:00", {}},
        {"10/03/2024 24:00:00", {}},
        {"10/03/2024 09:15", {}},
        {"10-03-2024 09:15:00", {}},
        {"1a/03/2024", {}},
        {"", {}},
    };
    int n = 0;
    // The connection code numbers the cases from 1, so ordering by it returns the rows in the
    // order of the table above.
    for (const auto &c : casos)
        Grava_AuditoriaEm(contas(), QString::number(++n), "12", "c", "a", "n", c.texto, "x");
    const db::Rows a = contas().query("SELECT Cod_Ligacao, Data_operacao FROM auditoria ORDER BY Cod_Ligacao");
    ASSERT_EQ(a.size(), qsizetype(std::size(casos)));
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].dateTime("Data_operacao"), casos[i].esperado) << casos[i].texto;
}

// A set of rows (one statement over a bound JSON text on SQLite) stores
// exactly what writing each row alone stores: quotes, backslashes, line
// breaks, accents, a moment that is no date, in their order.
TEST_F(Configuracao, ASetOfAuditRowsStoresWhatEachRowWrittenAloneStores)
{
    // Chosen to break careless quoting: double quotes, a backslash, a line break, accents and a
    // leading tab, along with a moment that cannot be read and an empty description.
    const QVector<AuditoriaPropria> linhas{
        {"7", "442", "11/03/2024 10:05:00", QString::fromUtf8(" * dele \"aspas\" e \\ barra\r\n * ARQUIVO: ção")},
        {"3", "445", "sem data", "\t tab"},
        {"7", "443", "11/03/2024", ""},
    };
    // Ordering by moment with nulls first puts the "sem data" row at 0, the date without a time at
    // 1 and the one at 10:05 at 2, which is not the order they are written in.
    auto le = [&] { return tiraAuditorias("Data_operacao NULLS FIRST, Operacao"); };
    // The single writes come first and serve as the model. Reading them also empties the table for
    // the set that follows.
    for (const AuditoriaPropria &a : linhas)
        Grava_AuditoriaEm(contas(), a.codLigacao, a.operacao, "c", "a", "n", a.dataHora, a.descricao, "1250", "S",
                          "OPERADOR123", "prog", "Janela");
    const QStringList sos = le();
    ASSERT_EQ(sos.size(), 3);
    EXPECT_EQ(sos[0].section('|', 6, 6), "\t TAB");
    EXPECT_TRUE(sos[2].contains(QString::fromUtf8(" * DELE \"ASPAS\" E \\ BARRA\r\n * ARQUIVO: ÇÃO")));
    Grava_AuditoriasEm(contas(), linhas, "c", "a", "n", "1250", "S", "OPERADOR123", "prog", "Janela");
    EXPECT_EQ(le(), sos);
    // An empty set is allowed and must write nothing.
    Grava_AuditoriasEm(contas(), {}, "c", "a", "n");
    EXPECT_EQ(auditorias(), 0);
}

// The changed columns of one record as a set store what each change
// written alone stores, its old and new texts as they were.
TEST_F(Configuracao, ASetOfChangedColumnsStoresWhatEachChangeWrittenAloneStores)
{
    // Covers a text with quotes and a line break being cleared, a plain change of value, and an
    // empty field receiving 300 characters, which must not be cut.
    const QVector<AuditoriaCampo> campos{
        {"observacao", QString::fromUtf8("antes \"aspas\" e \\ barra\r\nção"), ""},
        {"Situacao", "0", "3"},
        {"num_hidrometro", "", QString(300, 'H')},
    };
    // The changed column is different in each of the three rows, so ordering by it is enough to
    // fix their order.
    auto le = [&] { return tiraAuditorias("AltCad_CampoModif"); };
    for (const AuditoriaCampo &a : campos)
        Grava_AuditoriaEm(contas(), "9", "312", a.campo, a.antigo, a.novo, "05/07/2024 10:30:00", "000001.2024-3",
                          "0", "N", "OPERADOR", "prog", "FrmOS_Baixa");
    const QStringList sos = le();
    ASSERT_EQ(sos.size(), 3);
    Grava_AuditoriaCamposEm(contas(), "9", "312", campos, "05/07/2024 10:30:00", "000001.2024-3", "0", "N",
                            "OPERADOR", "prog", "FrmOS_Baixa");
    EXPECT_EQ(le(), sos);
    Grava_AuditoriaCamposEm(contas(), "9", "312", {}, "05/07/2024 10:30:00", "x");
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(Configuracao, FailedAuditGoesToTheTranslatorAndIsDropped)
{
    caixa::Roteiro r;
    // Cancel is the answer that gives up, as opposed to Retry, which runs the write again.
    r.responde(caixa::Cancel);
    // The connection code is not a number, so the row cannot be stored. The error shows one box
    // and the call returns without throwing; a setting whose audit fails does throw.
    Grava_Auditoria(QString::fromUtf8("não numérico"), "1", "c", "a", "n", "01/01/2024", "x");
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(Configuracao, KeyComparesIgnoringCase)
{
    LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", 211, "SIM");
    EXPECT_EQ(LeGrava_ControleTelas(false, "syskvtcontas", "Controle", 211), "SIM");
    // Written with the screen name in another case, this must update the existing row, not add a
    // second one. The first write had no label, so the only audit row is this one, with "SIM" as
    // the old value.
    LeGrava_ControleTelas(true, "SysKVTContas", "Controle", 211, "NAO", "rot", "1", "d");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Indice = 211").toInt(), 1);
    EXPECT_EQ(LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 211), "NAO");
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), "SIM");
}

// A save that holds a transaction on the request connection writes its
// setting and audit row with it: kept on commit, gone on rollback, and never
// refused as locked by the same workstation.
TEST_F(Configuracao, WritesInsideARequestTransactionGoWithIt)
{
    // The rollback run comes first, so the commit run still starts without a setting or audit
    // rows.
    for (const bool confirma : {false, true}) {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        {
            db::Transaction t(req());
            // Makes the request side hold a write before the settings routines run, the situation
            // in which a separate connection could be locked out.
            req().exec("UPDATE UltNum_Protocolo SET num_protocolo = 9");
            LeGrava_ControleTelas(true, "S", "T", 1, confirma ? "novo" : "velho", "rot", "5", "d");
            Grava_Auditoria("1", "10", "c", "a", "n", "01/02/2024 10:00:00", "x");
            if (confirma)
                t.commit();
        }
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        // Two rows on commit: one from the changed setting and one from the direct call.
        EXPECT_EQ(auditorias(), confirma ? 2 : 0);
        EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), confirma ? "novo" : "");
    }
}

TEST_F(Configuracao, WriteWaitsForAnotherWorkstationWritingTheSameSetting)
{
    LeGrava_ControleTelas(true, "S", "T", 1, "inicial");
    std::atomic<bool> segurando{false};
    std::thread outra([&] {
        auto c = outraConexao("CONTAS", "REQUERIM");
        db::Transaction t(*c);
        c->exec("UPDATE ControleTelas SET valor = 'da outra' WHERE Sistema = 'S' AND tela = 'T' AND Indice = 1");
        // Raised after the update, so the write below starts while the other transaction still
        // holds the changed row.
        segurando = true;
        QThread::msleep(400);
        t.commit();
    });
    while (!segurando)
        QThread::msleep(5);
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    // Has to wait out the 400 ms. A refusal would show a box, be answered with Cancel and be
    // caught by the checks here.
    EXPECT_NO_THROW(LeGrava_ControleTelas(true, "S", "T", 1, "minha", "rot", "1", "d"));
    outra.join();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "minha");
    // The audit row names the value the other workstation had just stored.
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), "da outra");
}

TEST_F(Configuracao, LongValuesAreAuditedWholeAndAFailedAuditKeepsTheOldValue)
{
    // The old value uses an accented letter, which takes two bytes in UTF-8, and the new one ends
    // in "fim", so a cut at a byte or character limit would show.
    const QString antigo(300, QChar(0x00C1)), novo = QString(600, 'x') + "fim";
    // Stored without a label, so it leaves no audit row and the count of 1 below belongs to the
    // next write.
    LeGrava_ControleTelas(true, "S", "T", 1, antigo);
    LeGrava_ControleTelas(true, "S", "T", 1, novo, "rot", "1", "d");
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), novo);
    ASSERT_EQ(auditorias(), 1);
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), antigo);
    EXPECT_EQ(contas().scalar("SELECT AltCad_Novo FROM auditoria").toString(), novo);

    // The audit row cannot be written and the clerk gives up: no change either.
    contas().exec("ALTER TABLE auditoria RENAME TO auditoria_fora");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    // After Cancel the error reaches the caller, and the setting is undone together with the audit
    // row that failed.
    EXPECT_THROW(LeGrava_ControleTelas(true, "S", "T", 1, "outro", "rot", "1", "d"), db::Error);
    EXPECT_EQ(r.quantas(), 1);
    contas().exec("ALTER TABLE auditoria_fora RENAME TO auditoria");
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), novo);
    EXPECT_EQ(auditorias(), 1);
}

TEST_F(Configuracao, AFailedAuditIsToldWithNothingHeldAndRetryWritesAgainFromTheRowAsItIsThen)
{
    LeGrava_ControleTelas(true, "S", "T", 1, "velho");
    contas().exec("ALTER TABLE auditoria RENAME TO auditoria_fora");
    caixa::Roteiro r;
    // Runs while the box is on screen. A depth of zero on both connections means no transaction
    // stays open while the clerk decides, so the other connection's update can go through.
    r.aoMostrar([&](const caixa::Registro &) {
        EXPECT_EQ(contas().transactionDepth(), 0);
        EXPECT_EQ(req().transactionDepth(), 0);
        // Another workstation writes the same setting while the box waits.
        auto c = outraConexao("CONTAS", "REQUERIM");
        c->exec("UPDATE ControleTelas SET valor = 'da outra' WHERE Sistema = 'S' AND tela = 'T' AND Indice = 1");
        // Brings the table back, so the retry can succeed where the first attempt failed.
        contas().exec("ALTER TABLE auditoria_fora RENAME TO auditoria");
    });
    r.responde(caixa::Retry);
    EXPECT_NO_THROW(LeGrava_ControleTelas(true, "S", "T", 1, "novo", "rot", "1", "d"));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "novo");
    ASSERT_EQ(auditorias(), 1);
    // The retry must read the row again: the old value is what the other workstation stored during
    // the box, not the "velho" read at the first attempt.
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), "da outra");
}

// A writer that leaves the operator or the program out still names the
// session's: the log must tell who ran what, whichever writer wrote it.
TEST_F(Configuracao, AnAuditRowWithoutOperatorOrProgramNamesTheSessions)
{
    estado().NomeExecutavel = "RQPROG";
    Grava_Auditoria("0", "308", " ", " ", " ", "01/02/2024 10:00:00", "GERAL");
    // Operator and program are passed empty here and left out in the calls around it; both must
    // end with the session's names.
    Grava_AuditoriaEm(contas(), "0", "501", " ", " ", " ", "01/02/2024 10:00:00", "LINHA", "0", "N", {}, {}, "Frm");
    // Writes one row for each connection in the list, here 1 and 2, with the rest of the data
    // shared.
    Grava_AuditoriaEmLote(contas(), {"1", "2"}, "178", " ", " ", " ", "01/02/2024 10:00:00", "LOTE");
    Grava_AuditoriasEm(contas(), {{"3", "179", "01/02/2024 10:00:00", "PROPRIA"}}, " ", " ", " ");
    Grava_AuditoriaCamposEm(contas(), "4", "180", {{"c", "a", "n"}}, "01/02/2024 10:00:00", "CAMPO");
    // Names that are given must be kept, so the session's serve only as a fallback.
    Grava_AuditoriaEm(contas(), "5", "181", " ", " ", " ", "01/02/2024 10:00:00", "PROPRIO", "0", "N", "OUTRO",
                      "OUTROPROG");
    QStringList quem;
    // Both rows of connection 0 give the same text, so their order between themselves does not
    // matter to the comparison.
    for (const db::Row &r : contas().query("SELECT Cod_Ligacao, Id_operador, Sistema FROM auditoria ORDER BY Cod_Ligacao"))
        quem << r.text("Cod_Ligacao") + " " + r.text("Id_operador").trimmed() + " " + r.text("Sistema").trimmed();
    EXPECT_EQ(quem, (QStringList{"0 OPERADOR T RQPROG", "0 OPERADOR T RQPROG", "1 OPERADOR T RQPROG",
                                 "2 OPERADOR T RQPROG", "3 OPERADOR T RQPROG", "4 OPERADOR T RQPROG",
                                 "5 OUTRO OUTROPROG"}));
}
