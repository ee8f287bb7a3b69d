#include "common/caixa.h"
#include "common/erros.h"
#include "platform/db/alcance.h"
#include "platform/db/dinheiro.h"
#include "platform/db/lote.h"
#include "platform/db/sessoes.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"
#include "harness/fuso_de_volta.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

using namespace rqtest;

class Banco : public BancoTeste {
protected:
    // Round trips `f` costs on the accounts connection (counting on).
    quint64 idas(const std::function<void()> &f)
    {
        const db::Counts antes = contas().counts();
        f();
        return contas().counts().roundTrips - antes.roundTrips;
    }
    // A table of two rows, a = 1 'um' and a = 2 'dois'; the read of a row by a.
    QString duasLinhas(const QString &tabela)
    {
        contas().exec("CREATE TABLE " + tabela + " (a INTEGER, b VARCHAR(10))");
        contas().exec("INSERT INTO " + tabela + " (a, b) VALUES (1, 'um'), (2, 'dois')");
        return "SELECT * FROM " + tabela + " WHERE a = ?";
    }
};

TEST_F(Banco, BoundValuesRoundTripWithApostrophesDatesAndNulls)
{
    const QDateTime quando(QDate(2024, 2, 29), QTime(13, 45, 7));
    contas().exec("INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Antigo, Data_operacao, Valor) VALUES (?, ?, ?, ?, ?)",
                  {12, 7, QString::fromUtf8("D'Ávila; DROP TABLE x"), quando, QVariant()});
    db::Rows r = contas().query("SELECT * FROM auditoria WHERE AltCad_Antigo = ?", {QString::fromUtf8("D'Ávila; DROP TABLE x")});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("cod_ligacao"), 12);
    EXPECT_EQ(r[0].dateTime("Data_operacao"), quando);
    EXPECT_EQ(r[0].wallClock("Data_operacao"), QDateTime(quando.date(), quando.time(), Qt::UTC));
    EXPECT_TRUE(r[0].isNull("Valor"));
    // Dates compare as dates on both backends.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Data_operacao > ?", {QDateTime(QDate(2024, 2, 29), QTime(13, 0))}).toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Data_operacao < ?", {QDate(2024, 2, 29)}).toInt(), 0);
}

// PostgreSQL runs kept statements through libpq's own prepared statements:
// every value comes back as Qt's driver gives it (type, null, zone), and
// the values bound go in as its literals would.
TEST_F(Banco, BoundStatementsReadAndWriteValuesAsTheDriverDoes)
{
    if (!usaPostgres())
        GTEST_SKIP() << "SQLite runs every statement through Qt";
    const QByteArray bytes("a\0\xff'\\z", 6);
    const QString sql =
        "SELECT CAST(? AS INTEGER) AS i, CAST(? AS BIGINT) AS g, CAST(? AS NUMERIC(19,4)) AS n, "
        "CAST(? AS DOUBLE PRECISION) AS f, CAST(? AS BOOLEAN) AS b, CAST(? AS VARCHAR(20)) AS t, "
        "CAST(? AS INTEGER) AS ni, CAST(? AS VARCHAR(5)) AS nt, CAST(? AS TIMESTAMP) AS m, "
        "CAST(? AS TIMESTAMP) AS mf, CAST(? AS TIMESTAMPTZ) AS z, CAST(? AS DATE) AS d, CAST(? AS TIME) AS h, "
        "CAST(? AS BYTEA) AS y, CAST(? AS INTEGER) AS arredonda, CAST(? AS INTEGER) AS arredondaNeg, "
        "? AS solto, CAST(? AS BIGINT) AS negativo, CAST(? AS NUMERIC) AS grande";
    const db::Binds binds = {7, qint64(1) << 40, QString("12.3456"), 0.1, QString("t"),
                             QString::fromUtf8("Conceição 'x' \\y"), QVariant(), QString(),
                             QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)),
                             QString("2024-02-29 13:45:07.25"), QString("2024-02-29 13:45:07+03"), QDate(2023, 12, 31),
                             QString("08:30:00"), bytes, 2.5, -2.5, 42, qint64(-5), QString("123456789012.5")};
    QSqlQuery q(contas().qt());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.prepare(sql));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, db::normaliseBind(binds[i]));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    // Whole numbers in place of the fractions: the values handed as they
    // come (a fraction asks for the parameters' types, and those rows are
    // read whole).
    db::Binds inteiros = binds;
    inteiros[14] = 3;
    inteiros[15] = -3;
    // Prepared, then reused; then as a read planned for its own values,
    // whole and handed row by row.
    for (int vez = 0; vez < 5; ++vez) {
        db::Rows r;
        if (vez < 2)
            r = contas().query(sql, binds);
        else if (vez == 2)
            r = db::queryPlannedForOwnValues(contas(), sql, binds);
        else
            db::queryPlannedForOwnValues(contas(), sql, vez == 3 ? binds : inteiros,
                                         [&](const db::Row &u) { r << u; });
        ASSERT_EQ(r.size(), 1);
        ASSERT_EQ(r[0].size(), q.record().count());
        for (int i = 0; i < r[0].size(); ++i) {
            const QVariant nosso = r[0].at(i), qt = q.value(i);
            const std::string nome = q.record().fieldName(i).toStdString();
            EXPECT_EQ(r[0].names().at(i), q.record().fieldName(i));
            EXPECT_EQ(nosso.typeId(), qt.typeId()) << nome;
            EXPECT_EQ(nosso.isNull(), qt.isNull()) << nome;
            EXPECT_EQ(nosso, qt) << nome << ": " << nosso.toString().toStdString() << " / " << qt.toString().toStdString();
            if (qt.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(nosso.toDateTime().timeSpec(), qt.toDateTime().timeSpec()) << nome;
            }
        }
        EXPECT_EQ(r[0].value("y").toByteArray(), bytes);
        EXPECT_EQ(r[0].integer("arredonda"), 3);
    }
    // Rows written and a failure: counts and the driver's own words.
    contas().exec("INSERT INTO auditoria (Operacao, AltCad_Antigo) VALUES (?, ?)", {501, QString("x")});
    contas().exec("INSERT INTO auditoria (Operacao, AltCad_Antigo) VALUES (?, ?)", {501, QString("y")});
    EXPECT_EQ(contas().exec("UPDATE auditoria SET Valor = ? WHERE Operacao = ?", {1, 501}), 2);
    try {
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (?)", {QString("um")});
        FAIL() << "a text is no number";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.nativeCode(), "22P02");
        EXPECT_TRUE(e.description().contains("invalid input syntax for type integer")) << e.description().toStdString();
    }
}

// Dates come back as text on SQLite (and through text columns on both);
// every form read before keeps its reading.
TEST_F(Banco, DateTextsReadAsLocalTimes)
{
    const QDateTime t(QDate(2024, 2, 29), QTime(13, 45, 7));
    const struct {
        const char *texto;
        QDateTime esperado;
    } casos[] = {
        {"2024-02-29 13:45:07", t},
        {"  2024-02-29 13:45:07.250 ", t},        // a fraction is dropped
        {"2024-02-29T13:45:07", t},               // ISO form
        {"2024-02-29", QDate(2024, 2, 29).startOfDay()},
        {"1899-12-30 00:00:00", QDate(1899, 12, 30).startOfDay()},
        {"2023-02-29 10:00:00", QDateTime()},     // no such day
        {"2024-02-29 13:61:00", QDate(2024, 2, 29).startOfDay()}, // the day alone
        {"2024-02-29 13:45", QDateTime(QDate(2024, 2, 29), QTime(13, 45))},
        {"29/02/2024 13:45:07", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : casos) {
        const db::Row r({"d"}, {QString::fromLatin1(c.texto)});
        EXPECT_EQ(r.dateTime("d"), c.esperado) << c.texto;
        if (c.esperado.isValid()) {
            EXPECT_EQ(r.dateTime("d").timeSpec(), Qt::LocalTime) << c.texto;
        }
        // The same reading, without a zone.
        const QDateTime semZona = r.wallClock("d");
        EXPECT_EQ(semZona.isValid(), c.esperado.isValid()) << c.texto;
        if (semZona.isValid()) {
            EXPECT_EQ(semZona.timeSpec(), Qt::UTC) << c.texto;
            EXPECT_EQ(semZona.date(), c.esperado.date()) << c.texto;
            EXPECT_EQ(semZona.time(), c.esperado.time()) << c.texto;
        }
    }
    // Values the driver gives typed keep their date and time.
    const db::Row tipadas({"d", "h"}, {QDate(2024, 2, 29), t});
    EXPECT_EQ(tipadas.wallClock("d"), QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(tipadas.wallClockAt(1), QDateTime(t.date(), t.time(), Qt::UTC));
    EXPECT_EQ(tipadas.dateTime("h"), t);
}

// Local times are kept per value once made: across a daylight-saving change
// (a missing hour, a repeated one) and after the zone itself changes, every
// reading is the one made afresh under the zone in force.
TEST(MomentoLocal, DatesAcrossADaylightSavingChangeReadAsTheZoneInForceMakesThem)
{
    const rqtest::FusoDeVolta volta;
    const char *textos[] = {"2018-11-03 23:59:59", "2018-11-04 00:00:00", "2018-11-04 00:30:00", "2018-11-04 01:00:00",
                            "2019-02-16 22:59:59", "2019-02-16 23:30:00", "2019-02-17 00:00:00", "2019-02-17 12:00:00"};
    auto confere = [&](const char *zona) {
        for (const char *texto : textos) {
            const QDateTime lido = QDateTime::fromString(QString::fromLatin1(texto), "yyyy-MM-dd HH:mm:ss");
            const QDateTime esperado(lido.date(), lido.time(), Qt::LocalTime);
            for (int vez = 0; vez < 2; ++vez) { // made, then kept
                const QDateTime d = db::Row({"d"}, {QString::fromLatin1(texto)}).dateTime("d");
                EXPECT_EQ(d.isValid(), esperado.isValid()) << zona << " " << texto;
                EXPECT_EQ(d, esperado) << zona << " " << texto;
                EXPECT_EQ(d.time(), esperado.time()) << zona << " " << texto;
                EXPECT_EQ(d.offsetFromUtc(), esperado.offsetFromUtc()) << zona << " " << texto;
                EXPECT_EQ(d.timeSpec(), Qt::LocalTime) << zona << " " << texto;
            }
            const QDateTime dia = db::Row({"d"}, {lido.date()}).dateTime("d");
            EXPECT_EQ(dia, lido.date().startOfDay()) << zona << " " << texto;
            EXPECT_EQ(dia.time(), lido.date().startOfDay().time()) << zona << " " << texto;
        }
    };
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    ASSERT_EQ(QDateTime(QDate(2018, 11, 4), QTime(12, 0)).offsetFromUtc(), -2 * 3600) << "zone data";
    confere("America/Sao_Paulo");
    qputenv("TZ", "UTC");
    tzset();
    confere("UTC");
}

// The bound text of a moment is the one Qt's formatter gives, for every
// moment (the writer formats it by hand).
TEST(MomentoLigado, AMomentIsBoundAsQtsOwnText)
{
    const QString formato = "yyyy-MM-dd HH:mm:ss";
    const QDateTime casos[] = {
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 999)), // the fraction is dropped
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(-5, 3, 1), QTime(1, 2, 3)),
        QDateTime(QDate(2024, 7, 1), QTime(8, 5, 9), Qt::UTC),
        QDateTime(QDate(2024, 7, 1), QTime(8, 5, 9), Qt::OffsetFromUTC, -3 * 3600),
        QDateTime(),
    };
    for (const QDateTime &c : casos) {
        const QVariant v = db::normaliseBind(c);
        EXPECT_EQ(v.toString(), c.toString(formato)) << c.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(v.toString().isNull(), c.toString(formato).isNull()) << c.toString(Qt::ISODateWithMs).toStdString();
    }
    EXPECT_TRUE(db::normaliseBind(QVariant(QMetaType(QMetaType::QDateTime))).isNull());
}

TEST_F(Banco, MoneyKeepsFourDecimals)
{
    contas().exec("INSERT INTO auditoria (Operacao, Valor) VALUES (1, ?)", {db::Dinheiro::deTexto("1234567.8912").paraBanco()});
    const auto v = db::Dinheiro::deVariant(contas().scalar("SELECT Valor FROM auditoria"));
    EXPECT_EQ(v.decimos4(), 12345678912LL);
    EXPECT_EQ(v.texto(2), "1234567.89");
}

TEST(Dinheiro, AnAmountIsWrittenWithItsPlacesRoundedHalfAwayFromZero)
{
    const std::tuple<qint64, int, QString> casos[] = {
        {12345678912LL, 2, "1234567.89"}, {12345678912LL, 4, "1234567.8912"}, {12345678912LL, 0, "1234568"},
        {12345678912LL, 3, "1234567.891"}, {12345678912LL, 6, "1234567.8912"}, {5, 2, "0.00"},
        {50, 2, "0.01"}, {-50, 2, "-0.01"}, {-49, 2, "0.00"}, {0, 2, "0.00"}, {0, 0, "0"},
        {-12345, 2, "-1.23"}, {-15000, 0, "-2"}, {99995, 2, "10.00"}, {-99995, 2, "-10.00"},
        {10000, 1, "1.0"}, {std::numeric_limits<qint64>::max(), 4, "922337203685477.5807"},
        {-std::numeric_limits<qint64>::max(), 4, "-922337203685477.5807"},
    };
    for (const auto &[decimos4, casas, texto] : casos)
        EXPECT_EQ(db::Dinheiro::deDecimos4(decimos4).texto(casas), texto) << decimos4 << "/" << casas;
}

// An amount read from a typed box, a report formula or a collector's file:
// a sign only in front, digits otherwise, and nothing too large for the
// ten-thousandths read wrapped round into another amount.
TEST(Dinheiro, ATextIsAnAmountOnlyWithOneLeadingSignDigitsAndARangeThatFits)
{
    const struct {
        const char *texto;
        bool valido;
        qint64 decimos4;
    } casos[] = {
        {"1234.5", true, 12345000},
        {"-0.0001", true, -1},
        {"1.234,56", true, 12345600},
        {" +7 ", true, 70000},
        {".5", true, 5000},
        {"5.", true, 50000},
        {"1.23456", true, 12346},
        {"0.99995", true, 10000},
        {"922337203685477.5807", true, Q_INT64_C(9223372036854775807)},
        {"-922337203685477.5807", true, -Q_INT64_C(9223372036854775807)},
        {"922337203685477.5808", false, 0},
        {"922337203685478", false, 0},
        {"99999999999999999", false, 0},
        {"1.-5", false, 0},
        {"1.+5", false, 0},
        {"--5", false, 0},
        {"+-5", false, 0},
        {"1.1234x", false, 0},
        {"1.2.3", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {"1e3", false, 0},
    };
    for (const auto &c : casos) {
        bool ok = !c.valido;
        const db::Dinheiro d = db::Dinheiro::deTexto(c.texto, &ok);
        EXPECT_EQ(ok, c.valido) << c.texto;
        EXPECT_EQ(d.decimos4(), c.decimos4) << c.texto;
    }
}

TEST_F(Banco, TransactionRollsBackUnlessCommittedAndNestsAsSavepoints)
{
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (1)");
    }
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (2)");
        {
            db::Transaction inner(contas());
            contas().exec("INSERT INTO auditoria (Operacao) VALUES (3)");
        }
        t.commit();
    }
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT Operacao FROM auditoria").toInt(), 2);
    EXPECT_EQ(contas().transactionDepth(), 0);
}

// A transaction that only read ends keeping nothing (on SQLite without a
// commit, whose super-journal it would write and sync for nothing); a write
// made in any of the layer's ways is kept by the commit, in a level of its
// own or the transaction's.
TEST_F(Banco, ATransactionThatOnlyReadKeepsNothingAndAnyWriteIsKept)
{
    const QString auditoria = "SELECT MAX(Operacao) FROM auditoria";
    int n = 0;
    const struct {
        const char *nome;
        std::function<void(db::Connection &)> escreve;
        QString confere; // what another workstation reads: n
        bool lote = false;
    } formas[] = {
        {"exec", [&](db::Connection &c) { c.exec("INSERT INTO auditoria (Operacao) VALUES (?)", {++n}); }, auditoria},
        {"write", [&](db::Connection &c) { c.write("INSERT INTO auditoria (Operacao) VALUES (?)", {++n}); },
         auditoria},
        // Through the transaction's batch: written by the commit, or by a read.
        {"batch", [&](db::Connection &c) { db::insertRow(c, "auditoria", "Operacao", {++n}); }, auditoria, true},
        {"batch written by a read",
         [&](db::Connection &c) {
             db::insertRow(c, "auditoria", "Operacao", {++n});
             c.query("SELECT COUNT(*) FROM auditoria");
         },
         auditoria, true},
        {"counter", [&](db::Connection &c) { n = int(c.drawCounter("UltNum_ligacao", "num_ligacao", "indice = 1")); },
         "SELECT num_ligacao FROM UltNum_ligacao WHERE indice = 1"},
        {"nested level",
         [&](db::Connection &c) {
             db::Transaction dentro(c);
             c.exec("INSERT INTO auditoria (Operacao) VALUES (?)", {++n});
             dentro.commit();
         },
         auditoria},
    };
    contas().exec("DELETE FROM UltNum_ligacao");
    contas().exec("INSERT INTO UltNum_ligacao (indice, num_ligacao) VALUES (1, 40)");
    auto outra = outraConexao("CONTAS", "REQUERIM");
    for (const auto &f : formas) {
        {
            db::Transaction t(contas());
            contas().query("SELECT COUNT(*) FROM auditoria");
            t.commit();
        }
        // Nothing left held: another workstation writes at once.
        outra->exec("DELETE FROM auditoria");
        {
            db::Transaction t(contas());
            std::optional<db::RowBatch> lote;
            if (f.lote)
                lote.emplace(contas());
            contas().query("SELECT COUNT(*) FROM auditoria");
            f.escreve(contas());
            t.commit();
        }
        EXPECT_EQ(outra->scalar(f.confere).toInt(), n) << f.nome;
        EXPECT_EQ(contas().transactionDepth(), 0) << f.nome;
    }
}

// A step of the error protocol run inside an open transaction: a failure
// undoes the whole step (what it wrote before the failing statement too),
// the transaction goes on, and Retry runs the step again.
TEST_F(Banco, AFailedStepInsideATransactionIsUndoneAloneAndRetried)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, ?)";
    int vez = 0;
    {
        db::Transaction t(contas());
        contas().exec(ins, {1, "a"});
        rq::Protecao p;
        EXPECT_TRUE(p([&] {
            contas().exec(ins, {2, "b"});
            if (++vez == 1)
                contas().exec(ins, {1, "repetida"});
            contas().exec(ins, {3, "c"});
        }));
        t.commit();
    }
    EXPECT_EQ(vez, 2);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(), 3);
}

TEST_F(Banco, DuplicateKeyBecomesTheDuplicateMessage)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
    try {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Duplicate);
        EXPECT_TRUE(rq::MensagemErro(e.description(), 0).endsWith(QString::fromUtf8("Você esta tentando inserir dados em duplicidade.")));
    }
}

TEST_F(Banco, AMissingRequiredValueBecomesTheNullMessageNotTheDriverText)
{
    contas().exec("CREATE TABLE ObrigatorioTeste (chave INTEGER NOT NULL, mes CHAR(6) NOT NULL)");
    try {
        contas().exec("INSERT INTO ObrigatorioTeste (chave, mes) VALUES (1, ?)", {QVariant()});
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        const QString m = rq::MensagemErro(e.description(), 0);
        EXPECT_TRUE(m.endsWith(QString::fromUtf8("Valor nulo inválido. Tente efetuar um backup e se não corrigir o "
                                                 "problema, entre em contato.")))
            << m.toStdString();
        EXPECT_FALSE(m.contains("constraint", Qt::CaseInsensitive)) << m.toStdString();
    }
}

// A column a row lacks (a table of another version) is its own kind, so
// callers need not read the text, and the clerk reads the column's name.
TEST_F(Banco, AColumnARowLacksIsItsOwnKindAndNamedInPortuguese)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
    const db::Row r = contas().query("SELECT Sistema FROM ControleTelas").front();
    try {
        r.text("compl_x");
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Column);
        EXPECT_EQ(e.column(), "compl_x");
        int estilo = 0;
        EXPECT_EQ(rq::MensagemErro(rq::DescricaoFalha(e), 0, &estilo),
                  QString::fromUtf8("ATENÇÃO...! \r\n\r\nEra esperada a coluna compl_x nos dados lidos do banco de "
                                    "dados, que não a trazem. Verifique se o banco de dados foi atualizado para esta "
                                    "versão do programa."));
        EXPECT_EQ(estilo, caixa::Critico);
    }
}

// A holder the program cannot name (here a session of another program on
// the database, as after a lost connection or a wait on another session's
// uncommitted row): the clerk is told another workstation holds it, never
// "na máquina ()".
TEST_F(Banco, AHolderWithoutANameIsReportedAsAnotherWorkstation)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
    const QString nome = "fora_do_programa";
    {
        QSqlDatabase fora = QSqlDatabase::addDatabase(usaPostgres() ? "QPSQL" : "QSQLITE", nome);
        if (usaPostgres()) {
            fora.setHostName(params.pgHost);
            fora.setPort(params.pgPort);
            fora.setDatabaseName(params.pgDatabase);
            fora.setUserName(params.pgUser);
            fora.setPassword(params.pgPassword);
        } else {
            fora.setDatabaseName(params.sqliteFile("CONTAS"));
        }
        ASSERT_TRUE(fora.open()) << fora.lastError().text().toStdString();
        QSqlQuery q(fora);
        const QString tabela = usaPostgres() ? params.pgSchema("CONTAS") + ".ControleTelas" : "ControleTelas";
        ASSERT_TRUE(q.exec(usaPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"));
        ASSERT_TRUE(q.exec("UPDATE " + tabela + " SET valor = 'y' WHERE Indice = 1")) << q.lastError().text().toStdString();
        try {
            db::Transaction t(contas());
            contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Indice = 1");
            ADD_FAILURE() << "no failure";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            const QString m = rq::MensagemErro(e.description(), 0);
            EXPECT_TRUE(m.endsWith(QString::fromUtf8("registro bloqueado em outra estação."))) << m.toStdString();
            EXPECT_FALSE(m.contains("()")) << m.toStdString();
        }
        q.exec("ROLLBACK");
        q.finish();
        fora.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

TEST_F(Banco, HeldRowIsReportedAsLocked)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES ('S', 'T', 1)");
    db::Transaction t(contas());
    contas().query("SELECT * FROM ControleTelas WHERE Indice = 1" + contas().dialect().forUpdate());
    contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Indice = 1");
    try {
        db::Transaction t2(*outra);
        outra->exec("UPDATE ControleTelas SET valor = 'y' WHERE Indice = 1");
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
        // The workstation that holds the row is named.
        EXPECT_TRUE(rq::MensagemErro(e.description(), 0)
                        .endsWith(QString::fromUtf8("registro bloqueado na máquina 'ESTACAO1'.")))
            << e.description().toStdString();
    }
}

// Only the workstation holding what the waiter asked for is named, not
// others writing the same table elsewhere: another row of it, the other
// suite database's table of the same name, or the same table in another
// database on the server copied from this one (its tables keep the same ids).
TEST_F(Banco, LockMessageNamesOnlyTheHolder)
{
    if (!usaPostgres())
        GTEST_SKIP() << "SQLite keeps no lock owners: it names every workstation with a session";
    const QString daOutra = contas().tableName("REQUERIM", "ControleTelas");
    for (const QString &tabela : {QString("ControleTelas"), daOutra})
        for (int i : {1, 2})
            contas().exec("INSERT INTO " + tabela + " (Sistema, tela, Indice) VALUES ('S', 'T', ?)", {i});
    db::Params copia = params, servidor = params;
    copia.pgDatabase = params.pgDatabase + "_copia";
    servidor.pgDatabase = qEnvironmentVariable("PGDATABASE", "postgres");
    // A database is copied only while nobody is connected to it.
    contas().close();
    req().close();
    db::serverExec(servidor, {"CREATE DATABASE " + copia.pgDatabase + " TEMPLATE " + params.pgDatabase});
    struct Apaga {
        db::Params p;
        QString nome;
        ~Apaga()
        {
            try {
                db::serverExec(p, {"DROP DATABASE IF EXISTS " + nome + " WITH (FORCE)"});
            } catch (...) {
            }
        }
    } apaga{servidor, copia.pgDatabase};
    contas().open();
    req().open();

    copia.applicationTag = "QUARTA";
    db::Connection longe(copia, "CONTAS", "REQUERIM");
    longe.open();
    db::Transaction tl(longe);
    longe.exec("UPDATE ControleTelas SET valor = 'l' WHERE Indice = 1");
    longe.exec("INSERT INTO auditoria (Cod_Ligacao, Operacao) VALUES (1, 1)");
    auto terceira = outraConexao("CONTAS", "REQUERIM", "TERCEIRA");
    db::Transaction t3(*terceira);
    terceira->exec("UPDATE ControleTelas SET valor = '3' WHERE Indice = 2");

    db::Params espera = params;
    espera.applicationTag = "OUTRA";
    espera.lockTimeoutMs = 200;
    db::Connection outra(espera, "CONTAS", "REQUERIM");
    outra.open();

    enum Trava { Linha, LinhaEmNivel, LinhaDaOutra, Tabela };
    struct Caso { const char *nome; Trava trava; bool esperaEmTransacao; };
    const Caso casos[] = {
        {"row held by the transaction, waiter in a transaction", Linha, true},
        // The row's lock is then shared by the level and its transaction.
        {"row updated inside a nested level", LinhaEmNivel, true},
        {"row held, waiter outside any transaction", Linha, false},
        // The same place in this database's table is the one held elsewhere.
        {"row of the other database's table", LinhaDaOutra, true},
        {"whole table held", Tabela, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db::Transaction t(contas());
        std::optional<db::Transaction> nivel;
        QString pedido;
        if (c.trava == Tabela) {
            contas().exec(contas().dialect().lockTable("auditoria"));
            pedido = "INSERT INTO auditoria (Cod_Ligacao, Operacao) VALUES (2, 2)";
        } else {
            const QString linha = c.trava == LinhaDaOutra ? daOutra + " SET valor = '%1' WHERE Indice = 2"
                                                          : QString("ControleTelas SET valor = '%1' WHERE Indice = 1");
            if (c.trava == LinhaEmNivel) {
                contas().query("SELECT * FROM ControleTelas WHERE Indice = 1" + contas().dialect().forUpdate());
                nivel.emplace(contas());
            }
            contas().exec("UPDATE " + linha.arg("x"));
            pedido = "UPDATE " + linha.arg("y");
        }
        try {
            std::optional<db::Transaction> t2;
            if (c.esperaEmTransacao)
                t2.emplace(outra);
            outra.exec(pedido);
            ADD_FAILURE() << "no failure";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            EXPECT_TRUE(rq::MensagemErro(e.description(), 0)
                            .endsWith(QString::fromUtf8("registro bloqueado na máquina 'ESTACAO1'.")))
                << e.description().toStdString();
        }
    }
}

// A NUL inside a text: PostgreSQL refuses it and SQLite would keep it, so
// both refuse it in words and the transaction goes on.
TEST_F(Banco, ATextWithANulIsRefusedInWordsOnBothBackends)
{
    db::Transaction t(contas());
    try {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, ?)",
                      {QString("a") + QChar(0) + "b"});
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.description(), QString::fromUtf8("Texto com caractere nulo (código 0): não pode ser gravado no "
                                                     "banco de dados."));
    }
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 2, ?)", {"ok"});
    t.commit();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(), 1);
}

TEST_F(Banco, CounterDrawsNeverRepeatAcrossWorkstations)
{
    const int porEstacao = 40;
    std::vector<qint64> a, b;
    auto desenha = [&](std::vector<qint64> &out, const QString &host) {
        db::Params p = params;
        p.applicationTag = host;
        p.lockTimeoutMs = 20000;
        db::Connection c(p, "REQUERIM", "CONTAS");
        c.open();
        for (int i = 0; i < porEstacao; ++i) {
            db::Transaction t(c);
            out.push_back(c.drawCounter("UltNum_requerimento", "num_requerimento", "indice = ?", {1}));
            t.commit();
        }
    };
    std::thread t1(desenha, std::ref(a), "A"), t2(desenha, std::ref(b), "B");
    t1.join();
    t2.join();
    std::set<qint64> todos(a.begin(), a.end());
    todos.insert(b.begin(), b.end());
    EXPECT_EQ(int(todos.size()), 2 * porEstacao);
    EXPECT_EQ(*todos.rbegin(), 2 * porEstacao);
}

// Reads written against the counter row go with the draw and see the new
// value; on PostgreSQL all of it is one round trip, BEGIN included.
TEST_F(Banco, ReadsSentWithADrawSeeTheDrawnValue)
{
    const bool pg = contas().backend() == db::Backend::PostgreSQL;
    req().exec("UPDATE UltNum_requerimento SET num_requerimento = 6 WHERE indice = 1");
    req().exec("INSERT INTO UltNum_Protocolo (indice, num_protocolo) VALUES (2, 8)");
    const QString sorteado = "(SELECT num_requerimento FROM UltNum_requerimento WHERE indice = 1)";
    const std::vector<db::Read> depois{
        {"SELECT COUNT(*) FROM UltNum_Protocolo WHERE num_protocolo = " + sorteado, {}},
        {"SELECT num_protocolo FROM UltNum_Protocolo WHERE num_protocolo >= " + sorteado + " AND indice = ?", {2}}};
    db::setCounting(true);
    const struct {
        qint64 valor, contados;
        QStringList achados;
    } casos[] = {{7, 0, {"8"}}, {8, 1, {"8"}}, {9, 0, {}}};
    for (const auto &c : casos) {
        std::vector<db::Rows> lidas;
        const quint64 antes = req().counts().roundTrips;
        {
            db::Transaction t(req());
            EXPECT_EQ(req().drawCounter("UltNum_requerimento", "num_requerimento", "indice = 1", {}, {}, depois, lidas),
                      c.valor);
            t.commit();
        }
        const quint64 feitas = req().counts().roundTrips - antes;
        ASSERT_EQ(lidas.size(), 2u);
        EXPECT_EQ(lidas[0].front().at(0).toLongLong(), c.contados) << c.valor;
        QStringList achados;
        for (const db::Row &r : lidas[1])
            achados << r.text("num_protocolo");
        EXPECT_EQ(achados, c.achados) << c.valor;
        // The first draw prepares its statements; later ones reuse them.
        if (pg && c.valor > 7)
            EXPECT_EQ(feitas, 2u) << c.valor; // the draw with its reads, the commit
    }
    db::setCounting(false);
    // Rolled back, the draw is undone with the transaction.
    {
        db::Transaction t(req());
        std::vector<db::Rows> lidas;
        EXPECT_EQ(req().drawCounter("UltNum_requerimento", "num_requerimento", "indice = 1", {}, {}, depois, lidas), 10);
    }
    EXPECT_EQ(req().scalar("SELECT num_requerimento FROM UltNum_requerimento WHERE indice = 1").toInt(), 9);
}

TEST_F(Banco, OtherDatabaseIsReachedByItsName)
{
    req().exec("UPDATE UltNum_Protocolo SET num_protocolo = 41");
    EXPECT_EQ(contas().scalar("SELECT num_protocolo FROM " + contas().tableName("REQUERIM", "UltNum_Protocolo")).toInt(), 41);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + req().tableName("REQUERIM", "UltNum_Protocolo")).toInt(), 1);
}

TEST_F(Banco, CatalogueProbes)
{
    EXPECT_TRUE(contas().tableExists("controletelas"));
    EXPECT_FALSE(contas().tableExists("UltNum_OrdemServico"));
    EXPECT_TRUE(contas().tableExists("UltNum_OrdemServico", "REQUERIM"));
    EXPECT_TRUE(contas().columnExists("ControleTelas", "VALOR"));
    EXPECT_FALSE(contas().columnExists("ControleTelas", "nada"));
    contas().exec("CREATE VIEW vw_teste AS SELECT Sistema FROM ControleTelas");
    EXPECT_TRUE(contas().viewExists("VW_TESTE"));
    EXPECT_FALSE(contas().tableExists("vw_teste"));
    EXPECT_TRUE(contas().databaseExists("REQUERIM"));
    EXPECT_FALSE(contas().databaseExists("REQ011999"));
}

TEST_F(Banco, OtherSessionsAreThoseOfOtherHosts)
{
    EXPECT_TRUE(db::otherSessionHosts(contas(), {"CONTAS", "REQUERIM"}, {.ownHost = "ESTACAO1"}).isEmpty());
    auto outra = outraConexao("REQUERIM", "CONTAS", "CAIXA02");
    EXPECT_EQ(db::otherSessionHosts(contas(), {"CONTAS", "REQUERIM"}, {.ownHost = "estacao1"}), QStringList{"CAIXA02"});
    EXPECT_TRUE(db::otherSessionHosts(contas(), {"CONTAS"}, {.ownHost = "ESTACAO1"}).isEmpty());
    outra.reset();
    // The server lets a closed session go a moment after the client leaves.
    bool ainda = true;
    for (int i = 0; i < 50 && ainda; ++i) {
        ainda = !db::otherSessionHosts(contas(), {"CONTAS", "REQUERIM"}, {.ownHost = "ESTACAO1"}).isEmpty();
        if (ainda)
            QThread::msleep(100);
    }
    EXPECT_FALSE(ainda);
}

TEST_F(Banco, ALongOrAccentedHostNameKnowsItsOwnSessions)
{
    const QString host = QString::fromUtf8("Estação-") + QString(60, 'x');
    rq::estado().Conexao_Requerimento.reset(); // only the long-named host is on REQUERIM
    auto minha = outraConexao("REQUERIM", "CONTAS", host);
    bool outras = true;
    for (int i = 0; i < 50 && outras; ++i) { // a closed session lingers a moment on the server
        outras = !db::otherSessionHosts(contas(), {"REQUERIM"}, {.ownHost = host}).isEmpty();
        if (outras)
            QThread::msleep(100);
    }
    EXPECT_FALSE(outras);
    EXPECT_FALSE(db::otherSessionHosts(contas(), {"REQUERIM"}, {.ownHost = "ESTACAO1"}).isEmpty());
}

TEST_F(Banco, FoldMatchesCaseAndAccentsOnBothBackends)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, ?)", {QString::fromUtf8("JOÃO D'ÁVILA 50% ç")});
    const auto &d = contas().dialect();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE " + d.ciEquals("valor", "?"), {QString::fromUtf8("joao d'avila 50% C")}).toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE " + d.ciLike("valor", "?"), {"%" + db::escapeLike("50%") + "%"}).toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE " + d.ciLike("valor", "?"), {"%" + db::escapeLike("5_%") + "%"}).toInt(), 0);
}

namespace {

// Ends a connection's server session from another one, as a server restart
// or an administrator does.
void encerraSessao(db::Connection &c, db::Connection &outra)
{
    const qint64 pid = c.scalar("SELECT pg_backend_pid()").toLongLong();
    ASSERT_TRUE(outra.scalar("SELECT pg_terminate_backend(?, 5000)", {pid}).toBool());
}

int auditorias(db::Connection &c, int operacao)
{
    return c.scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {operacao}).toInt();
}

} // namespace

TEST_F(Banco, AnEndedSessionIsReopenedAndItsOpenTransactionIsGone)
{
    if (!usaPostgres())
        GTEST_SKIP() << "a server session";
    auto outra = outraConexao("CONTAS", {});
    encerraSessao(contas(), *outra);
    try {
        contas().scalar("SELECT 1");
        ADD_FAILURE() << "the lost session went unnoticed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Connection);
        EXPECT_TRUE(e.description().contains("foi interrompida")) << e.description().toStdString();
    }
    EXPECT_TRUE(contas().isOpen());
    EXPECT_EQ(contas().scalar("SELECT 1").toInt(), 1);

    // While the lost transaction's guard lives nothing runs outside it.
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (1)");
        encerraSessao(contas(), *outra);
        EXPECT_THROW(contas().exec("INSERT INTO auditoria (Operacao) VALUES (2)"), db::Error);
        EXPECT_THROW(contas().exec("INSERT INTO auditoria (Operacao) VALUES (3)"), db::Error);
        EXPECT_THROW(t.commit(), db::Error);
    }
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (4)");
        t.commit();
    }
    for (int op : {1, 2, 3})
        EXPECT_EQ(auditorias(*outra, op), 0) << op;
    EXPECT_EQ(auditorias(*outra, 4), 1);
    EXPECT_EQ(req().scalar("SELECT 1").toInt(), 1); // the other connection never noticed
}

// Rows handed as they come: an empty read hands none; a failure midway
// throws after the rows before it where they go as they come (PostgreSQL
// outside a transaction), after none where the read is whole; a taker that
// throws ends the read. The session goes on after each.
TEST_F(Banco, AReadHandedRowByRowEndsCleanlyOnAnEmptyResultAFailureAndAThrowingTaker)
{
    contas().exec("CREATE TABLE fluxo_teste (k INTEGER)");
    for (int k = 1; k <= 4; ++k)
        contas().exec("INSERT INTO fluxo_teste (k) VALUES (?)", {k});
    // The third row's value overflows on both engines.
    const QString falha = "SELECT CASE WHEN k = ? THEN abs(k - 3 - 9223372036854775807 - 1) ELSE k END AS v "
                          "FROM fluxo_teste";
    std::vector<qint64> vistos;
    const db::RowSink guarda = [&](const db::Row &u) { vistos.push_back(u.integerAt(0)); };
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao ? "inside a transaction" : "outside");
        const bool aoVir = usaPostgres() && !emTransacao;
        std::optional<db::Transaction> t;
        if (emTransacao)
            t.emplace(contas());
        vistos.clear();
        db::queryPlannedForOwnValues(contas(), "SELECT k FROM fluxo_teste WHERE k > ?", {9}, guarda);
        EXPECT_TRUE(vistos.empty());
        db::queryPlannedForOwnValues(contas(), falha, {0}, guarda);
        EXPECT_EQ(vistos, (std::vector<qint64>{1, 2, 3, 4}));
        int vezes = 0;
        EXPECT_THROW(db::queryPlannedForOwnValues(contas(), falha, {0},
                                                  [&](const db::Row &) {
                                                      ++vezes;
                                                      throw std::runtime_error("basta");
                                                  }),
                     std::runtime_error);
        EXPECT_EQ(vezes, 1);
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM fluxo_teste").toInt(), 4);
        vistos.clear();
        EXPECT_THROW(db::queryPlannedForOwnValues(contas(), falha, {3}, guarda), db::Error);
        EXPECT_EQ(vistos, (aoVir ? std::vector<qint64>{1, 2} : std::vector<qint64>{}));
        t.reset();
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM fluxo_teste").toInt(), 4);
    }
    contas().exec("DROP TABLE fluxo_teste");
}

// A read planned for its own values outside a transaction fails as any read
// does: a NUL refused in words, a lost session reopened for the next one.
TEST_F(Banco, AReadPlannedForItsValuesRefusesANulAndReopensALostSession)
{
    const QString sql = "SELECT COUNT(*) AS n FROM auditoria WHERE AltCad_Antigo = ?";
    try {
        db::queryPlannedForOwnValues(contas(), sql, {QString("a") + QChar(0) + "b"});
        ADD_FAILURE() << "no failure";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.description(), QString::fromUtf8("Texto com caractere nulo (código 0): não pode ser gravado no "
                                                     "banco de dados."));
    }
    EXPECT_EQ(db::queryPlannedForOwnValues(contas(), sql, {"a"}).front().integer("n"), 0);
    if (!usaPostgres())
        return;
    auto outra = outraConexao("CONTAS", {});
    encerraSessao(contas(), *outra);
    try {
        db::queryPlannedForOwnValues(contas(), sql, {"a"});
        ADD_FAILURE() << "the lost session went unnoticed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Connection);
        EXPECT_TRUE(e.description().contains("foi interrompida")) << e.description().toStdString();
    }
    EXPECT_EQ(db::queryPlannedForOwnValues(contas(), sql, {"a"}).front().integer("n"), 0);
}

// A listing's statement costs enough for the server to compile it just in
// time on every run, which takes longer than the read itself: no session of
// ours does, a second connection and one reopened after a loss included.
TEST_F(Banco, NoSessionCompilesItsStatementsJustInTime)
{
    if (!usaPostgres())
        GTEST_SKIP() << "a server setting";
    auto outra = outraConexao("CONTAS", "REQUERIM");
    EXPECT_EQ(contas().scalar("SHOW jit").toString(), "off");
    EXPECT_EQ(outra->scalar("SHOW jit").toString(), "off");
    encerraSessao(contas(), *outra);
    EXPECT_THROW(contas().scalar("SELECT 1"), db::Error);
    EXPECT_EQ(contas().scalar("SHOW jit").toString(), "off");
}

// A batch's dirty index pages stay in the cache until its commit: every
// file a session opens, the attached one and one reached later, gets the
// larger cache, not only the first.
TEST_F(Banco, EveryFileOfASessionKeepsTheLargerPageCache)
{
    if (usaPostgres())
        GTEST_SKIP() << "the server keeps the pages";
    auto alcancando = db::openReaching(params, "CONTAS", "", {"REQUERIM"});
    const struct {
        db::Connection *c;
        const char *arquivo;
    } casos[] = {{&contas(), "main"}, {&contas(), "REQUERIM"}, {alcancando.get(), "main"}, {alcancando.get(), "REQUERIM"}};
    for (const auto &k : casos)
        EXPECT_EQ(k.c->scalar(QString("PRAGMA %1.cache_size").arg(k.arquivo)).toInt(), -16384) << k.arquivo;
}

TEST_F(Banco, RetryAfterALostSessionRunsTheStepOnTheNewOne)
{
    if (!usaPostgres())
        GTEST_SKIP() << "a server session";
    auto outra = outraConexao("CONTAS", {});
    caixa::Roteiro r;
    r.responde(caixa::Retry).responde(caixa::Cancel);
    bool primeira = true;
    rq::Protecao p;
    EXPECT_TRUE(p([&] {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (5)");
        if (std::exchange(primeira, false))
            encerraSessao(contas(), *outra);
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (6)");
        t.commit();
    }));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("foi interrompida"));
    EXPECT_EQ(auditorias(*outra, 5), 1);
    EXPECT_EQ(auditorias(*outra, 6), 1);
}

// A statement run again reuses what its first run prepared; the answers must
// follow the tables as they are now, inside a transaction and out.
TEST_F(Banco, AStatementRunAgainFollowsATableThatChangedShape)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, 'a')");
    const QString sql = "SELECT * FROM ControleTelas WHERE Sistema = 'S' AND Indice = ?";
    EXPECT_FALSE(contas().query(sql, {1}).front().has("extra"));
    contas().exec("ALTER TABLE ControleTelas ADD COLUMN extra INTEGER");
    contas().exec("UPDATE ControleTelas SET extra = 7");
    EXPECT_EQ(contas().query(sql, {1}).front().integer("extra"), 7);
    db::Transaction t(contas());
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 2, 'b')");
    contas().exec("ALTER TABLE ControleTelas ADD COLUMN outra INTEGER");
    db::Rows r = contas().query(sql, {2});
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r.front().has("outra"));
    t.commit(); // nothing before the changed statement was undone
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = ?", {"S"}).toInt(), 2);
}

// A kept write whose table is dropped fails as a new one would, and once the
// table is made again (other columns, other order) the write lands in the
// columns it names; a write run many times inside a transaction, and one
// that returns its row, keep their answers.
TEST_F(Banco, AKeptWriteFollowsATableDroppedAndMadeAgain)
{
    const QString ins = "INSERT INTO rq_t_guardada (a, b) VALUES (?, ?)";
    contas().exec("CREATE TABLE rq_t_guardada (a INTEGER, b VARCHAR(10))");
    contas().exec(ins, {1, "um"});
    contas().exec("DROP TABLE rq_t_guardada");
    EXPECT_THROW(contas().exec(ins, {2, "dois"}), db::Error);
    contas().exec("CREATE TABLE rq_t_guardada (z INTEGER, b VARCHAR(10), c INTEGER, a INTEGER)");
    {
        db::Transaction t(contas());
        for (int i = 3; i <= 5; ++i)
            EXPECT_EQ(contas().exec(ins, {i, QString::number(i)}), 1);
        t.commit();
    }
    db::Rows r = contas().query("SELECT a, b, z FROM rq_t_guardada ORDER BY a");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].integer("a"), 3);
    EXPECT_EQ(r[2].text("b"), "5");
    EXPECT_TRUE(r[0].isNull("z"));
    const QString upd = "UPDATE rq_t_guardada SET c = ? WHERE a = ? RETURNING a, c";
    for (int i : {3, 4}) {
        db::Rows u = contas().query(upd, {i * 10, i});
        ASSERT_EQ(u.size(), 1);
        EXPECT_EQ(u[0].integer("c"), i * 10);
    }
    contas().exec("ALTER TABLE rq_t_guardada ADD COLUMN d INTEGER");
    db::Rows u = contas().query(upd, {50, 5});
    ASSERT_EQ(u.size(), 1);
    EXPECT_EQ(u[0].size(), 2);
    EXPECT_EQ(u[0].integer("c"), 50);
    contas().exec("DROP TABLE rq_t_guardada");
}

// A kept write whose column was made again as text (a rebuild from small
// integers) takes text: PostgreSQL fixed its parameter's type when it prepared.
TEST_F(Banco, AKeptWriteTakesTheTypeOfAColumnMadeAgain)
{
    const QString ins = "INSERT INTO rq_t_codigo (c) VALUES (?)";
    contas().exec("CREATE TABLE rq_t_codigo (c SMALLINT)");
    contas().exec(ins, {1});
    contas().exec("CREATE TABLE rq_t_codigo_novo (c VARCHAR(2))");
    contas().exec("INSERT INTO rq_t_codigo_novo (c) SELECT CAST(c AS VARCHAR(2)) FROM rq_t_codigo");
    contas().exec("DROP TABLE rq_t_codigo");
    contas().exec("ALTER TABLE rq_t_codigo_novo RENAME TO rq_t_codigo");
    EXPECT_EQ(contas().exec(ins, {"AA"}), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM rq_t_codigo WHERE c IN ('1', 'AA')").toInt(), 2);
    contas().exec("DROP TABLE rq_t_codigo");
}

// Failed steps at every level of nested transactions leave each level
// usable, and a level rolled back takes only its own rows.
TEST_F(Banco, FailuresAtEveryNestingLevelLeaveTheTransactionUsable)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    auto insere = [&](int indice) {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, 'x')", {indice});
    };
    // Each failure is a step of the error protocol the clerk cancels.
    caixa::Roteiro roteiro;
    for (int i = 0; i < 6; ++i)
        roteiro.responde(caixa::Cancel);
    auto falha = [&] {
        rq::Protecao p;
        EXPECT_FALSE(p([&] { insere(1); }));
    };
    {
        db::Transaction t(contas());
        insere(1);
        falha();
        {
            db::Transaction a(contas());
            insere(2);
            falha();
            insere(3);
            a.commit();
        }
        falha();
        {
            db::Transaction b(contas());
            falha();
            insere(4);
            {
                db::Transaction c(contas());
                insere(5);
                falha();
            } // rolled back: 5 goes
            insere(6);
        } // rolled back: 4 and 6 go
        insere(7);
        falha();
        t.commit();
    }
    db::Rows r = contas().query("SELECT Indice FROM ControleTelas WHERE Sistema = ? ORDER BY Indice", {"S"});
    QList<qint64> indices;
    for (const db::Row &x : r)
        indices << x.integer("Indice");
    EXPECT_EQ(indices, (QList<qint64>{1, 2, 3, 7}));
    EXPECT_EQ(contas().transactionDepth(), 0);
}

// Many different statements on one session: the older prepared ones are let
// go (a server keeps a bounded number), and each still runs when asked again.
TEST_F(Banco, ManyDifferentStatementsKeepRunningOnOneSession)
{
    db::Transaction t(contas());
    for (int i = 0; i < 300; ++i)
        contas().exec(QString("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T%1', ?, ?)").arg(i),
                      {i, QString::number(i)});
    for (int i : {0, 150, 299})
        EXPECT_EQ(contas().scalar(QString("SELECT valor FROM ControleTelas WHERE tela = 'T%1' AND Indice = ?").arg(i), {i})
                      .toString(),
                  QString::number(i));
    if (usaPostgres()) {
        EXPECT_LE(contas().scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt(), 200);
    }
    t.commit();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = ?", {"S"}).toInt(), 300);
}

// PostgreSQL fixes a kept statement's plan from the table as it was then: a
// lookup kept while its table fills from empty must come to use the key.
TEST_F(Banco, AKeptLookupUsesTheKeyOnceItsTableHasFilled)
{
    if (!usaPostgres())
        GTEST_SKIP() << "plans are the server's";
    contas().exec("CREATE TABLE enchida (k INTEGER PRIMARY KEY, v INTEGER)");
    contas().exec("ANALYZE enchida"); // known empty, as a table emptied and analyzed is
    const QString busca = "SELECT v FROM enchida WHERE k = ?";
    db::setCounting(true);
    quint64 trips = 0;
    {
        db::Transaction t(contas());
        for (int i = 1; i <= 1100; ++i) {
            contas().exec("INSERT INTO enchida (k, v) VALUES (?, ?)", {i, i * 2});
            trips += idas([&] { EXPECT_EQ(contas().scalar(busca, {i}).toInt(), i * 2); });
        }
        t.commit();
    }
    db::setCounting(false);
    EXPECT_LE(trips, 1100u + 1 + 3 * 2); // prepared again at 64, 256 and 1024 runs
    const QString nome =
        contas().scalar("SELECT name FROM pg_prepared_statements WHERE statement = ?", {"SELECT v FROM enchida WHERE k = $1"})
            .toString();
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?", {"%FROM enchida WHERE%"})
                  .toInt(),
              1);
    EXPECT_TRUE(contas().scalar("EXPLAIN EXECUTE " + nome + "(5)").toString().startsWith("Index"))
        << contas().scalar("EXPLAIN EXECUTE " + nome + "(5)").toString().toStdString();
}

// Most rows share one key and five keys have a row each: the plan made for
// an average key reads the table until a match, so a key without rows has
// it read whole. A read planned for its own values goes by the index at
// every run, in the one round trip a plain read costs, and inside a
// transaction it runs in that transaction.
TEST_F(Banco, AReadPlannedForItsOwnValuesGoesByTheIndexAtEveryRunInOneRoundTrip)
{
    if (!usaPostgres())
        GTEST_SKIP() << "SQLite plans each run";
    contas().exec("CREATE TABLE enviesada (k INTEGER, v VARCHAR(10))");
    contas().exec("INSERT INTO enviesada (k, v) SELECT CASE WHEN g % 4000 = 0 THEN g / 4000 ELSE 0 END, 'x' "
                  "FROM generate_series(1, 20000) g");
    contas().exec("CREATE INDEX enviesada_k ON enviesada (k)");
    contas().exec("VACUUM ANALYZE enviesada");
    const QString le = "SELECT v FROM enviesada WHERE k = ? LIMIT 1";
    auto varreduras = [&](const std::function<db::Rows()> &f) {
        auto lidas = [&] {
            contas().query("SELECT pg_stat_force_next_flush()");
            return contas().scalar("SELECT seq_scan FROM pg_stat_user_tables WHERE relid = CAST(to_regclass(?) AS oid)",
                                   {"enviesada"}).toLongLong();
        };
        const qint64 antes = lidas();
        for (int vez = 0; vez < 10; ++vez)
            EXPECT_TRUE(f().isEmpty());
        return lidas() - antes;
    };
    EXPECT_GT(varreduras([&] { return contas().query(le, {99}); }), 0) << "the fixture shows no kept generic plan";
    const QString outra = le + " OFFSET 0";
    db::setCounting(true);
    quint64 trips = 0;
    EXPECT_EQ(varreduras([&] {
                  db::Rows r;
                  trips += idas([&] { r = db::queryPlannedForOwnValues(contas(), outra, {99}); });
                  return r;
              }),
              0);
    EXPECT_EQ(trips, 10u);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?", {"%OFFSET 0%"}).toInt(), 0);
    // Inside a transaction: its own uncommitted row, and its end undoes it.
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO enviesada (k, v) VALUES (?, ?)", {99, QString("nova")});
        const db::Rows r = db::queryPlannedForOwnValues(contas(), outra, {99});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().text("v"), "nova");
    }
    trips = idas([&] { EXPECT_TRUE(db::queryPlannedForOwnValues(contas(), outra, {99}).isEmpty()); });
    EXPECT_EQ(trips, 1u);
    // A failure is the statement's, in the driver's words, and the session goes on.
    try {
        db::queryPlannedForOwnValues(contas(), outra, {QString("um")});
        FAIL() << "a text is no number";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.nativeCode(), "22P02");
        EXPECT_TRUE(e.description().contains("invalid input syntax for type integer")) << e.description().toStdString();
    }
    EXPECT_EQ(db::queryPlannedForOwnValues(contas(), outra, {1}).size(), 1);
    db::setCounting(false);
    contas().exec("DROP TABLE enviesada");
}

// A rolled-back transaction and a lost session leave no statement behind that
// the next run would miss.
TEST_F(Banco, BoundStatementsRunAfterARollbackAndAfterALostSession)
{
    const QString sql = "INSERT INTO auditoria (Operacao) VALUES (?)";
    {
        db::Transaction t(contas());
        contas().exec(sql, {11});
    }
    contas().exec(sql, {12});
    EXPECT_EQ(auditorias(contas(), 11), 0);
    EXPECT_EQ(auditorias(contas(), 12), 1);
    if (!usaPostgres())
        return;
    auto outra = outraConexao("CONTAS", {});
    encerraSessao(contas(), *outra);
    EXPECT_THROW(contas().exec(sql, {13}), db::Error); // reports the lost session once
    contas().exec(sql, {14});
    EXPECT_EQ(auditorias(*outra, 14), 1);
}

// A read run again inside a transaction costs one round trip on both
// backends; on SQLite one kept in an earlier transaction follows a table
// another connection widened in between.
TEST_F(Banco, AReadRunAgainInATransactionCostsOneRoundTripAndFollowsItsTable)
{
    contas().exec("CREATE TABLE rq_t_lida (a INTEGER, b VARCHAR(10))");
    contas().exec("INSERT INTO rq_t_lida (a, b) VALUES (1, 'um'), (2, 'dois')");
    const QString le = "SELECT * FROM rq_t_lida WHERE a = ?";
    db::setCounting(true);
    {
        db::Transaction t(contas());
        EXPECT_EQ(contas().query(le, {1}).front().text("b"), "um");
        EXPECT_EQ(idas([&] { EXPECT_EQ(contas().query(le, {2}).front().text("b"), "dois"); }), 1u);
        t.commit();
    }
    db::setCounting(false);
    if (usaPostgres())
        return; // another session's change: AStatementRunAgainFollowsATableThatChangedShape
    auto outra = outraConexao("CONTAS", {});
    outra->exec("ALTER TABLE rq_t_lida ADD COLUMN c INTEGER");
    outra->exec("UPDATE rq_t_lida SET c = a * 10");
    // This connection reads the changed schema first: a statement prepared
    // before it has loses the new column in Qt's driver, kept or not.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM rq_t_lida").toInt(), 2);
    for (int vez = 1; vez <= 2; ++vez) {
        db::Transaction t(contas());
        const db::Rows r = contas().query(le, {2});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().size(), 3) << "run " << vez;
        EXPECT_EQ(r.front().integer("c"), 20) << "run " << vez;
        t.commit();
    }
    contas().exec("DROP TABLE rq_t_lida");
}

// SQLite keeps reads for later transactions: two run again in one cost a
// look at the schemas and their runs, no new parse; another connection
// widening a table in between has the read prepared again.
TEST_F(Banco, ReadsKeptFromAnEarlierTransactionAreNotParsedAgainAndFollowTheirTable)
{
    if (usaPostgres())
        GTEST_SKIP() << "PostgreSQL keeps statements on the session";
    contas().exec("CREATE TABLE rq_t_guardada (a INTEGER, b VARCHAR(10))");
    contas().exec("INSERT INTO rq_t_guardada (a, b) VALUES (1, 'um'), (2, 'dois')");
    const QString le = "SELECT * FROM rq_t_guardada WHERE a = ?";
    const QString conta = "SELECT COUNT(*) FROM rq_t_guardada WHERE a >= ?";
    const auto leEm = [&](int a) {
        db::Transaction t(contas());
        db::Rows r = contas().query(le, {a});
        EXPECT_EQ(contas().scalar(conta, {a}).toInt(), 3 - a);
        t.commit();
        return r;
    };
    for (int a : {1, 2, 1})
        leEm(a);
    db::setCounting(true);
    {
        db::Transaction t(contas());
        EXPECT_EQ(idas([&] {
                      EXPECT_EQ(contas().query(le, {2}).front().text("b"), "dois");
                      EXPECT_EQ(contas().scalar(conta, {1}).toInt(), 2);
                  }),
                  3u);
        t.commit();
    }
    db::setCounting(false);
    auto outra = outraConexao("CONTAS", {});
    outra->exec("ALTER TABLE rq_t_guardada ADD COLUMN c INTEGER");
    outra->exec("UPDATE rq_t_guardada SET c = a * 10");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM rq_t_guardada").toInt(), 2);
    const db::Rows r = leEm(2);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.front().size(), 3);
    EXPECT_EQ(r.front().integer("c"), 20);
    contas().exec("DROP TABLE rq_t_guardada");
}

// SQLite keeps a read run outside any transaction as well: run again it is
// not parsed again (it runs in a read of its own after a look at the
// schemas), and it follows a table another connection widened in between.
TEST_F(Banco, AReadOutsideATransactionIsNotParsedAgainAndFollowsItsTable)
{
    if (usaPostgres())
        GTEST_SKIP() << "PostgreSQL keeps statements on the session";
    const QString le = duasLinhas("rq_t_fora");
    EXPECT_EQ(contas().query(le, {1}).front().text("b"), "um");
    db::setCounting(true);
    const quint64 antes = contas().counts().parses;
    EXPECT_EQ(contas().query(le, {2}).front().text("b"), "dois");
    EXPECT_EQ(contas().counts().parses - antes, 0u);
    db::setCounting(false);
    auto outra = outraConexao("CONTAS", {});
    outra->exec("ALTER TABLE rq_t_fora ADD COLUMN c INTEGER");
    outra->exec("UPDATE rq_t_fora SET c = a * 10");
    for (int vez = 1; vez <= 2; ++vez) {
        const db::Rows r = contas().query(le, {2});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().size(), 3) << "run " << vez;
        EXPECT_EQ(r.front().integer("c"), 20) << "run " << vez;
    }
    contas().exec("DROP TABLE rq_t_fora");
}

// In steady state a statement costs one round trip: kept prepared (those
// without values from their second run), no savepoint of its own. A step of
// the error protocol inside an open transaction adds one savepoint; a step
// that opens its own transaction adds none.
TEST_F(Banco, AStatementRunAgainCostsOneRoundTrip)
{
    db::setCounting(true);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    const QString semValores = "UPDATE auditoria SET Valor = 0 WHERE Operacao = 99";
    {
        db::Transaction t(contas());
        // Prepared once; on PostgreSQL the transaction's BEGIN goes first
        // (a read would carry it in its own round trip).
        EXPECT_EQ(idas([&] { contas().exec(ins, {1}); }), contas().backend() == db::Backend::PostgreSQL ? 3u : 2u);
        EXPECT_EQ(idas([&] {
                      for (int i = 0; i < 10; ++i)
                          contas().exec(ins, {i});
                  }),
                  10u);
        EXPECT_EQ(idas([&] { contas().exec(semValores); }), 1u);
        EXPECT_EQ(idas([&] { contas().exec(semValores); }), 2u);
        EXPECT_EQ(idas([&] { contas().exec(semValores); }), 1u);
        rq::Protecao p;
        EXPECT_EQ(idas([&] {
                      p([&] {
                          contas().exec(ins, {20});
                          contas().exec(ins, {21});
                      });
                  }),
                  3u);
        t.commit();
    }
    rq::Protecao p;
    EXPECT_EQ(idas([&] {
                  p([&] {
                      db::Transaction t(contas());
                      contas().exec(ins, {30});
                      contas().exec(ins, {31});
                      t.commit();
                  });
              }),
              4u);
    const db::Counts antes = contas().counts();
    contas().exec(ins, {40});
    EXPECT_EQ(contas().counts().statements - antes.statements, 1u);
    EXPECT_EQ(db::totalCounts().statements >= contas().counts().statements - antes.statements, true);
    db::setCounting(false);
    EXPECT_EQ(auditorias(contas(), 21), 1);
    EXPECT_EQ(auditorias(contas(), 31), 1);
}

// PostgreSQL's BEGIN goes with the transaction's first read, or in front of
// its first write; a transaction that sent nothing costs nothing. What it
// wrote is still undone whole by a rollback, and a failure of its first
// statement still fails it.
TEST_F(Banco, TheBeginGoesWithTheFirstStatement)
{
    const bool pg = contas().backend() == db::Backend::PostgreSQL;
    db::setCounting(true);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    const QString le = "SELECT COUNT(*) FROM auditoria WHERE Operacao = ?";
    contas().exec(ins, {1});
    contas().query(le, {1}); // both prepared
    const struct {
        const char *caso;
        std::function<void(db::Transaction &)> corpo;
        quint64 idasPg;
        bool fica;
        quint64 instrucoes; // each counted once, the BEGIN's carrier too
    } casos[] = {
        {"nothing sent, committed", [](db::Transaction &t) { t.commit(); }, 0, false, 0},
        {"nothing sent, rolled back", [](db::Transaction &) {}, 0, false, 0},
        {"a read then a write, committed",
         [&](db::Transaction &t) {
             contas().query(le, {50});
             contas().exec(ins, {50});
             t.commit();
         },
         3, true, 2},
        {"a read then a write, rolled back",
         [&](db::Transaction &) {
             contas().query(le, {50});
             contas().exec(ins, {51});
         },
         3, false, 2},
        {"a write first, rolled back", [&](db::Transaction &) { contas().exec(ins, {52}); }, 3, false, 1},
    };
    int n = 50;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const quint64 antes = contas().counts().statements;
        const quint64 feitas = idas([&] {
            db::Transaction t(contas());
            c.corpo(t);
        });
        if (pg)
            EXPECT_EQ(feitas, c.idasPg);
        EXPECT_EQ(contas().counts().statements - antes, c.instrucoes);
        if (std::string(c.caso).find("write") != std::string::npos)
            EXPECT_EQ(auditorias(contas(), n++), c.fica ? 1 : 0);
    }
    db::setCounting(false);
    // A first statement that fails leaves the transaction failed: its
    // commit is refused, never reported as done.
    {
        db::Transaction t(contas());
        EXPECT_THROW(contas().query("SELECT * FROM tabela_que_nao_existe WHERE x = ?", {1}), db::Error);
        EXPECT_THROW(t.commit(), db::Error);
    }
    contas().exec(ins, {60});
    EXPECT_EQ(auditorias(contas(), 60), 1);
}

// A nested level (a transfer step) costs the round trip of its savepoint
// only: its release goes with the next savepoint taken, and a rollback or a
// step's undo after it still undoes exactly its own rows.
TEST_F(Banco, ANestedLevelCostsOneRoundTripAndStillUndoesOnlyItsOwnRows)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    db::setCounting(true);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    {
        db::Transaction t(contas());
        contas().exec(ins, {0}); // prepared here
        EXPECT_EQ(idas([&] {
                      for (int i = 1; i <= 10; ++i) {
                          db::Transaction nivel(contas());
                          contas().exec(ins, {i});
                          nivel.commit();
                      }
                  }),
                  contas().dialect().isSQLite() ? 29u : 20u); // SQLite: one call per statement of a trip
        {
            db::Transaction nivel(contas());
            contas().exec(ins, {100});
            {
                db::Transaction dentro(contas());
                contas().exec(ins, {101});
                dentro.commit();
            }
        } // rolled back: 100 and 101 go
        {
            db::Transaction nivel(contas());
            contas().exec(ins, {200});
            nivel.commit();
        }
        rq::Protecao p;
        EXPECT_FALSE(p([&] {
            contas().exec(ins, {201});
            contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
        }));
        {
            db::Transaction nivel(contas());
            contas().exec(ins, {300});
            nivel.commit();
        }
        t.commit();
    }
    db::setCounting(false);
    EXPECT_EQ(r.quantas(), 1);
    for (int i : {0, 1, 10, 200, 300})
        EXPECT_EQ(auditorias(contas(), i), 1) << i;
    for (int i : {100, 101, 201})
        EXPECT_EQ(auditorias(contas(), i), 0) << i;
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 13);
}

// Steps that only read leave nothing to undo: the next step takes over the
// savepoint of the one before instead of a round trip, and an undo after
// such a hand-over still takes back only the failed step's rows.
TEST_F(Banco, StepsThatOnlyReadShareASavepointAndAnUndoKeepsEarlierSteps)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Cancel).responde(caixa::Cancel);
    db::setCounting(true);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    const QString le = "SELECT COUNT(*) FROM auditoria WHERE Operacao = ?";
    {
        db::Transaction t(contas());
        contas().exec(ins, {1});
        contas().scalar(le, {0}); // prepared here
        const quint64 leitura = idas([&] { contas().scalar(le, {0}); });
        EXPECT_EQ(idas([&] {
                      for (int i = 0; i < 5; ++i) {
                          rq::Protecao p;
                          EXPECT_TRUE(p([&] { contas().scalar(le, {i}); }));
                      }
                  }),
                  1 + 5 * leitura);
        rq::Protecao p;
        EXPECT_TRUE(p([&] { contas().exec(ins, {2}); }));
        EXPECT_FALSE(p([&] {
            contas().exec(ins, {3});
            contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
        }));
        EXPECT_TRUE(p([&] { contas().scalar(le, {2}); }));
        EXPECT_FALSE(p([&] {
            contas().exec(ins, {4});
            contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
        }));
        // A step as a nested level (the returns import's): both savepoints
        // are taken over while the steps only read.
        EXPECT_EQ(idas([&] {
                      for (int i = 0; i < 3; ++i)
                          EXPECT_TRUE(p([&] {
                              db::Transaction nivel(contas());
                              contas().scalar(le, {i});
                              nivel.commit();
                          }));
                  }),
                  // PostgreSQL: the savepoints go with the first read; SQLite:
                  // a call per statement of their trip.
                  (contas().dialect().isSQLite() ? 3 : 0) + 3 * leitura);
        EXPECT_TRUE(p([&] {
            db::Transaction nivel(contas());
            contas().exec(ins, {5});
            nivel.commit();
        }));
        t.commit();
    }
    db::setCounting(false);
    EXPECT_EQ(r.quantas(), 2);
    for (int i : {1, 2, 5})
        EXPECT_EQ(auditorias(contas(), i), 1) << i;
    for (int i : {3, 4})
        EXPECT_EQ(auditorias(contas(), i), 0) << i;
}

// A step as a nested level after steps that wrote: on PostgreSQL the step's
// and the level's savepoints go in the round trip of the level's first read;
// a failure after them still undoes the step alone, and Retry redoes it.
TEST_F(Banco, ANestedLevelsSavepointsGoWithItsFirstRead)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Retry);
    db::setCounting(true);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    const QString le = "SELECT COUNT(*) FROM auditoria WHERE Operacao = ?";
    int vez = 0;
    {
        db::Transaction t(contas());
        contas().exec(ins, {0});   // prepared here
        contas().scalar(le, {0});
        const quint64 leitura = idas([&] { contas().scalar(le, {0}); });
        const quint64 escrita = idas([&] { contas().exec(ins, {0}); });
        rq::Protecao p;
        const quint64 n = idas([&] {
            for (int i = 1; i <= 4; ++i)
                EXPECT_TRUE(p([&] {
                    db::Transaction nivel(contas());
                    EXPECT_EQ(contas().scalar(le, {i}).toInt(), 0);
                    contas().exec(ins, {i});
                    if (i == 3 && ++vez == 1)
                        contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
                    nivel.commit();
                }));
        });
        // No round trip of their own; the failed run adds its three
        // statements and two rollbacks (the level's, the step's).
        if (!contas().dialect().isSQLite())
            EXPECT_EQ(n, 4 * (leitura + escrita) + leitura + 2 * escrita + 2);
        t.commit();
    }
    db::setCounting(false);
    EXPECT_EQ(vez, 2);
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditorias(contas(), 0), 2);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(auditorias(contas(), i), 1) << i;
}

// A nested level's savepoint that is not taken (what goes before it in its
// round trip fails: here a release of a savepoint removed behind the
// layer's back) fails the level's first statement, the statement after it
// or its commit, and never lets the outer commit report success: nothing of
// the transaction stays. In a step as well, whose Retry fails again.
TEST_F(Banco, ANestedLevelsSavepointNotTakenFailsTheOuterCommit)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    struct Caso {
        const char *nome;
        bool passo;
        std::function<void()> primeira; // the level's first statement
    };
    const Caso casos[] = {
        {"a read", false, [&] { contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {9}); }},
        {"a read in a step", true, [&] { contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {9}); }},
        {"a write sent without waiting", false, [&] { contas().write(ins, {9}); }},
        {"a write that waits", false, [&] { contas().exec(ins, {9}); }},
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM auditoria");
        caixa::Roteiro r;
        r.responde(caixa::Retry).responde(caixa::Cancel);
        bool nivelFalhou = false, commitFalhou = false;
        {
            db::Transaction t(contas());
            contas().exec(ins, {1});
            {
                db::Transaction nivel(contas());
                contas().exec(ins, {2});
                nivel.commit();
            }
            contas().exec("RELEASE SAVEPOINT rq_tx1");
            contas().exec(ins, {3});
            auto nivel = [&] {
                db::Transaction n(contas());
                c.primeira();
                contas().exec(ins, {4});
                n.commit();
            };
            if (c.passo) {
                rq::Protecao p;
                nivelFalhou = !p(nivel);
            } else {
                try {
                    nivel();
                } catch (const db::Error &) {
                    nivelFalhou = true;
                }
            }
            try {
                t.commit();
            } catch (const db::Error &) {
                commitFalhou = true;
            }
        }
        EXPECT_TRUE(nivelFalhou) << c.nome;
        EXPECT_TRUE(commitFalhou) << c.nome;
        EXPECT_EQ(r.quantas(), c.passo ? 2 : 0) << c.nome;
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0) << c.nome;
    }
}

// Several steps in one transaction, each undone or kept on its own, and a
// step nested in another: the inner failure leaves the outer step's rows.
TEST_F(Banco, StepsInOneTransactionAreUndoneEachOnItsOwn)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Cancel).responde(caixa::Cancel);
    const QString ins = "INSERT INTO auditoria (Operacao) VALUES (?)";
    {
        db::Transaction t(contas());
        for (int i = 1; i <= 4; ++i) {
            rq::Protecao p;
            p([&] {
                contas().exec(ins, {i});
                if (i == 2)
                    contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
            });
        }
        rq::Protecao fora;
        EXPECT_TRUE(fora([&] {
            contas().exec(ins, {10});
            rq::Protecao dentro;
            EXPECT_FALSE(dentro([&] {
                contas().exec(ins, {11});
                contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
            }));
            contas().exec(ins, {12});
        }));
        t.commit();
    }
    EXPECT_EQ(r.quantas(), 2);
    for (int i : {1, 3, 4, 10, 12})
        EXPECT_EQ(auditorias(contas(), i), 1) << i;
    for (int i : {2, 11})
        EXPECT_EQ(auditorias(contas(), i), 0) << i;
}

// On PostgreSQL a failed statement outside a step spoils its transaction: a
// caller that caught the failure cannot commit the rest as if it had been
// saved (the server would answer the COMMIT with a silent rollback).
// PostgreSQL refuses all but a rollback after a failed statement; SQLite,
// which undoes the statement alone, is made to answer the same, so code that
// catches a failure inside a transaction and goes on fails on both.
TEST_F(Banco, ACaughtFailureOutsideAStepNeverCommitsAsDone)
{
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (50)");
        EXPECT_THROW(contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)"), db::Error);
        EXPECT_THROW(contas().exec("INSERT INTO auditoria (Operacao) VALUES (52)"), db::Error);
        EXPECT_THROW(db::Transaction dentro(contas()), db::Error);
        EXPECT_THROW(t.commit(), db::Error);
    }
    EXPECT_EQ(auditorias(contas(), 50), 0);
    EXPECT_EQ(auditorias(contas(), 52), 0);
    contas().exec("INSERT INTO auditoria (Operacao) VALUES (51)"); // the connection goes on
    EXPECT_EQ(auditorias(contas(), 51), 1);
}

// A savepoint taken before the failure (a nested transaction) gives the
// transaction back once it is rolled back to.
TEST_F(Banco, ANestedTransactionKeepsItsFailureFromTheOuterOne)
{
    db::Transaction t(contas());
    contas().exec("INSERT INTO auditoria (Operacao) VALUES (53)");
    try {
        db::Transaction ponto(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (54)");
        contas().exec("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
        ponto.commit();
        ADD_FAILURE() << "the statement should have failed";
    } catch (const db::Error &) {
    }
    contas().exec("INSERT INTO auditoria (Operacao) VALUES (55)");
    t.commit();
    EXPECT_EQ(auditorias(contas(), 53), 1);
    EXPECT_EQ(auditorias(contas(), 54), 0);
    EXPECT_EQ(auditorias(contas(), 55), 1);
}

// Writes whose count nobody reads (PostgreSQL: answered later, together):
// the next statement sees them in their order, and a failed one fails its
// transaction wherever its answer is read, never a commit reported as done.
TEST_F(Banco, WritesAreSeenInOrderAndAFailedOneFailsItsTransaction)
{
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, ?)";
    const auto linhas = [&] { return contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(); };
    {
        db::Transaction t(contas());
        contas().write(ins, {1, "a"});
        contas().write("UPDATE ControleTelas SET valor = ? WHERE Sistema = 'S' AND Indice = ?", {"b", 1});
        contas().write(ins, {2, "c"});
        EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND Indice = 1").toString(), "b");
        contas().write(ins, {3, "d"});
        t.commit();
    }
    ASSERT_EQ(linhas(), 3);
    const struct {
        const char *onde;
        std::function<void(db::Transaction &)> le;
    } casos[] = {
        {"the next statement", [&](db::Transaction &) { contas().query("SELECT * FROM auditoria"); }},
        {"the commit", [](db::Transaction &t) { t.commit(); }},
        {"a nested level", [&](db::Transaction &) { db::Transaction nivel(contas()); }},
    };
    for (const auto &c : casos) {
        bool falhou = false;
        {
            db::Transaction t(contas());
            try {
                contas().write(ins, {10, "x"});
                contas().write(ins, {1, "repetida"});
                contas().write(ins, {11, "y"});
                c.le(t);
            } catch (const db::Error &e) {
                falhou = true;
                EXPECT_EQ(e.kind(), db::ErrorKind::Duplicate) << c.onde << ": " << e.description().toStdString();
            }
            EXPECT_THROW(t.commit(), db::Error) << c.onde;
        }
        EXPECT_TRUE(falhou) << c.onde;
        EXPECT_EQ(linhas(), 3) << c.onde;
    }
    // A nested level's commit reads its writes' answers: the failure is
    // the level's, and the transaction goes on without it.
    {
        db::Transaction t(contas());
        contas().write(ins, {5, "f"});
        try {
            db::Transaction nivel(contas());
            contas().write(ins, {6, "g"});
            contas().write(ins, {1, "repetida"});
            nivel.commit();
            ADD_FAILURE() << "the nested level's commit should have failed";
        } catch (const db::Error &) {
        }
        t.commit();
    }
    EXPECT_EQ(linhas(), 4);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S' AND Indice = 6").toInt(), 0);
    try {
        db::Transaction t(contas());
        contas().write(ins, {1, "repetida"}); // SQLite: fails here
    } catch (const db::Error &) {
    } // the rollback takes the failure with it
    contas().write(ins, {7, "h"}); // outside a transaction: at once
    EXPECT_THROW(contas().write(ins, {7, "de novo"}), db::Error);
    EXPECT_EQ(linhas(), 5);
}

// A column is found by its name in any case, accented letters included, and
// only by a name of its own length; a table name that is not a plain
// identifier is refused before it reaches any SQL.
TEST_F(Banco, ColumnsAreFoundByNameInAnyCaseAndTableNamesArePlain)
{
    const db::Row r({"Cod_Ligacao", QString::fromUtf8("SITUAÇÃO"), "valor1", "Valor"}, {1, 2, 3, 4});
    const struct {
        const char *nome;
        int posicao;
    } casos[] = {{"cod_ligacao", 0}, {"COD_LIGACAO", 0}, {"situação", 1}, {"SITUAÇÃO", 1}, {"Situacao", -1},
                 {"VALOR", 3},       {"valor1", 2},      {"valor2", -1},  {"Cod_Ligaca", -1}, {"", -1}};
    for (const auto &c : casos)
        EXPECT_EQ(r.index(QString::fromUtf8(c.nome)), c.posicao) << c.nome;
    EXPECT_EQ(contas().tableName({}, "auditoria"), contas().tableName("CONTAS", "auditoria"));
    for (const char *ruim : {"", "1tabela", "tab ela", "tab;ela", "tabela--", "tábua"})
        EXPECT_THROW(contas().tableName({}, QString::fromUtf8(ruim)), db::Error) << ruim;
}

// The same look-ups by a name written in the code (no text made of it):
// the same positions, the values behind them, and a missing name refused.
TEST_F(Banco, ColumnsAreFoundByACodeNameAsByAText)
{
    const db::Row r({"Cod_Ligacao", QString::fromUtf8("SITUAÇÃO"), "valor1", "Valor", QString::fromUtf8("Kódigo")},
                    {1, QString("dois"), QVariant(), 4, 5});
    for (const char *nome : {"cod_ligacao", "COD_LIGACAO", "situação", "SITUAÇÃO", "Situacao", "VALOR", "valor1",
                             "valor2", "Cod_Ligaca", "", "kódigo", "KODIGO", "Kodigo"})
        EXPECT_EQ(r.index(nome), r.index(QString::fromUtf8(nome))) << nome;
    EXPECT_EQ(r.value("COD_LIGACAO"), QVariant(1));
    EXPECT_EQ(r["valor"], QVariant(4));
    EXPECT_EQ(r.text("situação"), "dois");
    EXPECT_EQ(r.integer("VALOR1"), 0);
    EXPECT_TRUE(r.isNull("Valor1"));
    EXPECT_TRUE(r.has("kÓdigo"));
    EXPECT_FALSE(r.has("valor2"));
    EXPECT_THROW(r.value("valor2"), db::Error);
    EXPECT_THROW(r.integer("situacao"), db::Error);
}

// The rows of a wide read run again find their columns as a walk over
// their names would: the first of names equal in case, none for a missing
// or longer name, and a read with an accented column or a name that folds
// onto an ASCII letter (the Kelvin sign) as well.
TEST_F(Banco, ColumnsOfAReadRunAgainAreFoundAsAWalkFindsThem)
{
    QStringList colunas;
    for (int i = 0; i < 40; ++i)
        colunas << QString("%1 AS \"coluna%2\"").arg(i).arg(i);
    const QString larga = "SELECT " + colunas.join(", ") + ", 40 AS \"Cod\", 41 AS \"COD\", 42 AS \"cod_ligacao\", 43 AS \"k\"";
    const QString acentuada = QString::fromUtf8("SELECT 1 AS \"situação\", 2 AS \"k\", 3 AS \"Cod\"");
    const char *nomes[] = {"coluna0", "COLUNA39", "Coluna17", "coluna40", "cod", "COD", "Cod_Ligacao", "cod_ligacao_",
                           "", "situação", "SITUAÇÃO", "situacao", "K", "\u212a", "coluna"};
    db::Transaction t(contas());
    for (const QString &sql : {larga, acentuada})
        for (int vez = 0; vez < 3; ++vez) {
            const db::Rows r = contas().query(sql);
            ASSERT_EQ(r.size(), 1);
            for (const char *nome : nomes) {
                int andando = -1;
                for (int i = 0; i < r[0].names().size() && andando < 0; ++i)
                    if (db::sameColumnName(r[0].names()[i], QString::fromUtf8(nome)))
                        andando = i;
                EXPECT_EQ(r[0].index(QString::fromUtf8(nome)), andando) << nome;
                EXPECT_EQ(r[0].index(nome), andando) << nome;
            }
        }
    const db::Rows r = contas().query(larga);
    EXPECT_EQ(r[0].integer("cod"), 40);
    EXPECT_EQ(r[0].integer("COLUNA7"), 7);
    EXPECT_THROW(r[0].value("coluna40"), db::Error);
    // Other values under the same names.
    QVector<QVariant> outros;
    for (int i = 0; i < r[0].size(); ++i)
        outros << i * 10;
    const db::Row outra(r[0], outros);
    EXPECT_EQ(outra.names(), r[0].names());
    EXPECT_EQ(outra.integer("COD"), 400);
    EXPECT_EQ(outra.integer("k"), 430);
    EXPECT_FALSE(outra.has("coluna40"));
}

// Long texts alike but for one character in the middle are two statements,
// each with its own answer every time it runs again.
TEST_F(Banco, LongStatementsAlikeButInTheMiddleKeepTheirOwnAnswers)
{
    const QString lado(300, u'x');
    QStringList textos;
    for (int i = 0; i < 4; ++i)
        textos << "SELECT '" + lado + QString::number(i) + lado + "' AS t, CAST(? AS INTEGER) AS n";
    db::Transaction t(contas());
    for (int vez = 0; vez < 3; ++vez)
        for (int i = 0; i < textos.size(); ++i) {
            const db::Rows r = contas().query(textos[i], {vez});
            ASSERT_EQ(r.size(), 1);
            EXPECT_EQ(r[0].text("t"), lado + QString::number(i) + lado);
            EXPECT_EQ(r[0].integer("n"), vez);
        }
}

// A table's name asked again and again, of both databases and more names
// than a run asks at once, is the one asked first; a name refused stays
// refused after the plain ones.
TEST_F(Banco, TableNamesAskedAgainAreTheSame)
{
    db::Connection &c = contas();
    const QStringList bancos{QString(), c.ownDb(), c.otherDb()};
    QStringList tabelas;
    for (int i = 0; i < 6; ++i)
        tabelas << QString("tabela%1").arg(i);
    QMap<QString, QString> primeiros;
    for (int volta = 0; volta < 3; ++volta)
        for (const QString &b : bancos)
            for (const QString &t : tabelas) {
                const QString nome = c.tableName(b, t);
                if (volta == 0)
                    primeiros[b + "|" + t] = nome;
                EXPECT_EQ(nome, primeiros.value(b + "|" + t)) << qPrintable(b + "|" + t);
            }
    EXPECT_EQ(primeiros.value("|tabela1"), primeiros.value(c.ownDb() + "|tabela1"));
    EXPECT_NE(primeiros.value(c.ownDb() + "|tabela1"), primeiros.value(c.otherDb() + "|tabela1"));
    EXPECT_NE(primeiros.value(c.otherDb() + "|tabela1"), primeiros.value(c.otherDb() + "|tabela2"));
    for (const char *ruim : {"1tabela", "tab ela"})
        EXPECT_THROW(c.tableName({}, ruim), db::Error) << ruim;
}

// Whole numbers of every width, at their limits, and texts empty or not
// plain ASCII go in as the text Qt writes of them.
TEST_F(Banco, BoundNumbersAndTextsGoInAsTheirText)
{
    if (!usaPostgres())
        GTEST_SKIP() << "SQLite runs every statement through Qt";
    const db::Binds valores{0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                            std::numeric_limits<uint>::max(), std::numeric_limits<qint64>::min(),
                            std::numeric_limits<qint64>::max(), std::numeric_limits<quint64>::max(), QString(""),
                            QString::fromUtf8("Conceição ü €"), QString("a'b\\c")};
    for (const QVariant &v : valores) {
        const db::Rows r = contas().query("SELECT CAST(? AS VARCHAR(40)) AS t", {v});
        ASSERT_EQ(r.size(), 1);
        EXPECT_FALSE(r[0].isNull("t")) << v.toString().toStdString();
        EXPECT_EQ(r[0].text("t"), v.toString()) << v.toString().toStdString();
    }
}

// A commit reads the answers of the writes still pending (rows added
// outside a batch among them) in its own round trip on PostgreSQL; a failed
// one fails the commit with the error the statement gives alone, and
// nothing of the transaction is written.
TEST_F(Banco, ACommitAnswersItsPendingWritesInItsOwnRoundTrip)
{
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, ?)";
    const auto linhas = [&] { return contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(); };
    const auto adiciona = [&](const QVector<db::Binds> &rows) {
        db::insertRows(contas(), "ControleTelas", "Sistema, tela, Indice, valor", "('S', 'T', ?, ?)", rows);
    };
    contas().exec(ins, {1, "a"});
    std::optional<db::Error> sozinha;
    try {
        contas().exec(ins, {1, "b"});
    } catch (const db::Error &e) {
        sozinha = e;
    }
    ASSERT_TRUE(sozinha);
    db::setCounting(true);
    {
        db::Transaction t(contas());
        contas().write(ins, {2, "b"});
        adiciona({{3, "c"}, {4, "d"}});
        db::insertRow(contas(), "ControleTelas", "Sistema, tela, Indice, valor", {5, "e"}, "('S', 'T', ?, ?)");
        const quint64 gasto = idas([&] { t.commit(); });
        if (usaPostgres())
            EXPECT_EQ(gasto, 1u);
    }
    EXPECT_EQ(linhas(), 5);
    bool noCommit = false;
    try {
        db::Transaction t(contas());
        contas().write(ins, {6, "f"});
        adiciona({{7, "g"}});
        contas().write(ins, {1, "repetida"}); // SQLite: fails here
        adiciona({{8, "h"}});
        noCommit = true;
        t.commit();
        FAIL() << "the commit should have failed";
    } catch (const db::Error &e) {
        EXPECT_EQ(noCommit, usaPostgres());
        EXPECT_EQ(e.kind(), sozinha->kind());
        EXPECT_EQ(e.nativeCode(), sozinha->nativeCode());
        EXPECT_EQ(e.description(), sozinha->description());
    }
    db::setCounting(false);
    EXPECT_EQ(linhas(), 5);
    // The connection goes on.
    {
        db::Transaction t(contas());
        adiciona({{6, "f"}});
        t.commit();
    }
    EXPECT_EQ(linhas(), 6);
}

// A write's failure inside a step of the error protocol is the step's even
// when only the step's end reads its answer: the step alone is undone, and
// Retry runs it again.
TEST_F(Banco, AFailedWriteIsItsStepsAndRetryRunsTheStepAgain)
{
    rqtest::CaixaEmTransacaoPermitida permitida("the error protocol inside a transaction");
    caixa::Roteiro r;
    r.responde(caixa::Retry).responde(caixa::Retry);
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, ?)";
    int vez = 0, dentro = 0;
    {
        db::Transaction t(contas());
        contas().write(ins, {1, "a"});
        rq::Protecao p;
        EXPECT_TRUE(p([&] {
            contas().write(ins, {2, "b"});
            if (++vez == 1)
                contas().write(ins, {1, "repetida"});
            contas().write(ins, {3, "c"});
        }));
        // A transaction begun inside the step: its commit is in the step too.
        rq::Protecao q;
        EXPECT_TRUE(q([&] {
            db::Transaction nivel(contas());
            contas().write(ins, {4, "d"});
            if (++dentro == 1)
                contas().write(ins, {2, "repetida"});
            nivel.commit();
        }));
        contas().write(ins, {5, "e"});
        t.commit();
    }
    EXPECT_EQ(vez, 2);
    EXPECT_EQ(dentro, 2);
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(), 5);
}

// Reads answered together give what each gives alone, in one round trip on
// PostgreSQL once prepared; a value with a fraction, whose parameter types
// are not known yet, first goes one by one.
TEST_F(Banco, ReadsTogetherGiveWhatEachGivesAlone)
{
    const QString ins = "INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_Antigo, Data_operacao, Valor) VALUES (?, ?, ?, ?, ?)";
    contas().exec(ins, {1, 10, "um", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)), QVariant()});
    contas().exec(ins, {2, 10, QString::fromUtf8("D'Ávila"), QVariant(), 2.5});
    const std::vector<db::Read> leituras = {
        {"SELECT * FROM auditoria WHERE Operacao = ? ORDER BY Cod_Ligacao", {10}},
        {"SELECT COUNT(*) AS n FROM auditoria", {}},
        {"SELECT Cod_Ligacao FROM auditoria WHERE Operacao = ?", {99}},
        {"SELECT * FROM auditoria WHERE Operacao = ? ORDER BY Cod_Ligacao", {10}},
        {"SELECT AltCad_Antigo FROM auditoria WHERE Cod_Ligacao = ? AND Valor > ?", {2, 1.5}},
    };
    db::setCounting(true);
    for (int vez = 0; vez < 2; ++vez) {
        std::vector<db::Rows> juntas;
        const quint64 gasto = idas([&] { juntas = contas().reads(leituras); });
        ASSERT_EQ(juntas.size(), leituras.size());
        for (size_t i = 0; i < leituras.size(); ++i) {
            const db::Rows so = contas().query(leituras[i].sql, leituras[i].binds);
            ASSERT_EQ(juntas[i].size(), so.size()) << i;
            for (qsizetype j = 0; j < so.size(); ++j) {
                EXPECT_EQ(juntas[i][j].names(), so[j].names()) << i;
                for (int k = 0; k < so[j].size(); ++k) {
                    EXPECT_EQ(juntas[i][j].at(k), so[j].at(k)) << i << " " << so[j].names().at(k).toStdString();
                    EXPECT_EQ(juntas[i][j].at(k).typeId(), so[j].at(k).typeId()) << i;
                }
            }
        }
        EXPECT_EQ(juntas[0].size(), 2);
        EXPECT_EQ(juntas[4].size(), 1);
        if (vez == 1 && usaPostgres())
            EXPECT_EQ(gasto, 1u);
    }
    db::setCounting(false);
    EXPECT_TRUE(contas().reads({}).empty());
}

// A failing read among others fails as it would alone: outside a
// transaction the connection goes on, inside one the transaction fails.
TEST_F(Banco, AFailingReadAmongOthersFailsAsItWouldAlone)
{
    const std::vector<db::Read> leituras = {
        {"SELECT COUNT(*) FROM auditoria", {}},
        {"SELECT x FROM tabela_que_nao_existe WHERE x = ?", {1}},
        {"SELECT COUNT(*) FROM ControleTelas WHERE Indice = ?", {1}},
    };
    std::optional<db::Error> sozinha;
    try {
        contas().query(leituras[1].sql, leituras[1].binds);
    } catch (const db::Error &e) {
        sozinha = e;
    }
    ASSERT_TRUE(sozinha);
    try {
        contas().reads(leituras);
        FAIL() << "the read should have failed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), sozinha->kind());
        EXPECT_EQ(e.nativeCode(), sozinha->nativeCode());
        EXPECT_EQ(e.description(), sozinha->description());
    }
    EXPECT_EQ(contas().reads({leituras[0], leituras[2]}).size(), 2u);
    {
        db::Transaction t(contas());
        contas().exec("INSERT INTO auditoria (Operacao) VALUES (60)");
        EXPECT_THROW(contas().reads(leituras), db::Error);
        EXPECT_THROW(t.commit(), db::Error);
    }
    EXPECT_EQ(auditorias(contas(), 60), 0);
}

// Reads see the writes sent before them and the rows a batch queued (on
// PostgreSQL all in the reads' one round trip); a failed write among them
// is what the reads raise, and its transaction goes back whole.
TEST_F(Banco, ReadsSeeTheWritesBeforeThemAndAFailedWriteComesFirst)
{
    const QString ins = "INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, ?)";
    const std::vector<db::Read> leituras = {
        {"SELECT COUNT(*) FROM ControleTelas WHERE Sistema = ?", {"S"}},
        {"SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND Indice = ?", {2}},
        {"SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {70}},
    };
    // Grouped, or one read alone: either goes with the writes.
    for (const bool juntas : {true, false}) {
        SCOPED_TRACE(juntas ? "grouped reads" : "one read");
        contas().exec("DELETE FROM ControleTelas WHERE Sistema = 'S'");
        contas().exec("DELETE FROM auditoria");
        auto le = [&] {
            return juntas ? contas().reads(leituras)
                          : std::vector<db::Rows>{contas().query(leituras[0].sql, leituras[0].binds)};
        };
        db::setCounting(true);
        {
            db::Transaction t(contas());
            db::RowBatch b(contas());
            std::vector<db::Rows> r;
            const quint64 gasto = idas([&] {
                contas().write(ins, {1, "a"});
                contas().write(ins, {2, "b"});
                contas().write("UPDATE ControleTelas SET valor = ? WHERE Sistema = 'S' AND Indice = ?", {"c", 2});
                b.insert("auditoria", "Operacao", {70});
                r = le();
            });
            ASSERT_EQ(r.size(), juntas ? 3u : 1u);
            EXPECT_EQ(r[0][0].at(0).toInt(), 2);
            if (juntas) {
                EXPECT_EQ(r[1][0].text("valor"), "c");
                EXPECT_EQ(r[2][0].at(0).toInt(), 1);
            }
            if (usaPostgres())
                EXPECT_EQ(gasto, 1u);
            t.commit();
        }
        db::setCounting(false);
        {
            db::Transaction t(contas());
            try {
                contas().write(ins, {3, "d"});
                contas().write(ins, {1, "repetida"});
                le();
                ADD_FAILURE() << "the write should have failed";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.kind(), db::ErrorKind::Duplicate) << e.description().toStdString();
            }
            EXPECT_THROW(t.commit(), db::Error);
        }
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S'").toInt(), 2);
        EXPECT_EQ(auditorias(contas(), 70), 1);
    }
}

// A read without values runs through the driver, unprepared; reads sent
// together right after it must still find the session ready for them.
TEST_F(Banco, ReadsRightAfterAReadWithoutValues)
{
    for (int emTransacao = 0; emTransacao < 2; ++emTransacao) {
        std::optional<db::Transaction> t;
        if (emTransacao)
            t.emplace(contas());
        for (int vez = 0; vez < 3; ++vez) {
            const QString so = QString("SELECT %1 AS n, 'a' AS t").arg(vez);
            EXPECT_EQ(contas().query(so).value(0).at(0).toInt(), vez);
            const std::vector<db::Rows> r =
                contas().reads({{"SELECT COUNT(*) FROM ControleTelas WHERE Indice = ?", {vez}}, {so, {}}});
            ASSERT_EQ(r.size(), 2u) << emTransacao << vez;
            EXPECT_EQ(r[0].size(), 1) << emTransacao << vez;
            EXPECT_EQ(r[1].value(0).at(0).toInt(), vez) << emTransacao << vez;
        }
    }
}

// A workstation starting while another holds the embedded files' write lock
// longer than the lock time-out (eight starting at once under load, one of
// them drawing numbers): the start's check that the files can be written
// takes no lock, so the start is not refused.
TEST_F(Banco, TheStartsWriteCheckIsNotRefusedWhileAnotherWorkstationWrites)
{
    if (usaPostgres())
        GTEST_SKIP() << "the embedded files only";
    db::Transaction t(req()); // the write lock of both files
    db::Params p = params;
    p.lockTimeoutMs = 100;
    p.applicationTag = "ESTACAO2";
    for (const auto &[own, other] : {std::pair{"CONTAS", "REQUERIM"}, std::pair{"REQUERIM", "CONTAS"}}) {
        db::Connection c(p, own, other);
        c.open();
        EXPECT_NO_THROW(c.checkWritable()) << own;
        // Its writes wait for the lock as before.
        EXPECT_THROW(c.exec("DELETE FROM auditoria"), db::Error) << own;
    }
}

namespace {
// A connection of the driver's own to one SQLite file, kept in a
// transaction of `inicio` ("BEGIN EXCLUSIVE": the whole file).
QSqlDatabase arquivoSeguro(const QString &arquivo, const QString &nome, int esperaMs)
{
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", nome);
    d.setDatabaseName(arquivo);
    d.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(esperaMs));
    EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
    return d;
}
} // namespace

// A read outside a transaction that waits for one file (another
// workstation's save holding it) holds nothing of the other meanwhile: a
// save that needs that other file goes on. SQLite's own wait kept the first
// file's lock, and a save committing the files in the other order waited
// for the read as the read waited for it, both until the time-out.
TEST_F(Banco, AReadWaitingForOneFileHoldsNothingOfTheOther)
{
    if (usaPostgres())
        GTEST_SKIP() << "SQLite's file locks";
    {
        QSqlDatabase dono = arquivoSeguro(params.sqliteFile("CONTAS"), "espera-contas", 0);
        ASSERT_TRUE(QSqlQuery(dono).exec("BEGIN EXCLUSIVE"));
        std::atomic<bool> leu{false};
        std::thread leitor([&] {
            // REQUERIM first (its own file), then CONTAS, as its reads take them.
            db::Connection c(params, "REQUERIM", "CONTAS");
            c.open();
            try {
                c.query("SELECT (SELECT COUNT(*) FROM OS) + (SELECT COUNT(*) FROM " + c.tableName("CONTAS", "Usuario") +
                        ")");
                leu = true;
            } catch (const db::Error &e) {
                ADD_FAILURE() << e.description().toStdString();
            }
        });
        QThread::msleep(300); // the read is waiting for CONTAS
        bool tomou = false;
        {
            QSqlDatabase req = arquivoSeguro(params.sqliteFile("REQUERIM"), "espera-req", params.lockTimeoutMs / 2);
            QSqlQuery q(req);
            tomou = q.exec("BEGIN EXCLUSIVE");
            EXPECT_TRUE(tomou) << q.lastError().text().toStdString();
            q.exec("ROLLBACK");
        }
        QSqlDatabase::removeDatabase("espera-req");
        QSqlQuery(dono).exec("ROLLBACK");
        leitor.join();
        EXPECT_TRUE(leu);
    }
    QSqlDatabase::removeDatabase("espera-contas");
}

// A read that never got in says so: no row was refused to it, so it is
// not the translator's "registro bloqueado".
TEST_F(Banco, AReadThatNeverGetsInSaysSoNotThatARowIsHeld)
{
    if (usaPostgres())
        GTEST_SKIP() << "SQLite's file locks; PostgreSQL's are the table-lock cases of the closing window";
    {
        QSqlDatabase dono = arquivoSeguro(params.sqliteFile("CONTAS"), "leitura-contas", 0);
        ASSERT_TRUE(QSqlQuery(dono).exec("BEGIN EXCLUSIVE"));
        try {
            contas().query("SELECT COUNT(*) FROM Usuario");
            ADD_FAILURE() << "the read got in";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            EXPECT_EQ(e.description(), QString::fromUtf8("O banco de dados ficou ocupado por outra estação além do "
                                                         "tempo de espera e a leitura não pôde ser feita. Tente "
                                                         "novamente."));
        }
        // A write refused is still the holder's lock.
        try {
            db::Transaction t(req());
            ADD_FAILURE() << "the write got in";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.description().startsWith("Could not update; currently locked")) << e.description().toStdString();
        }
        QSqlQuery(dono).exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase("leitura-contas");
}

// Counting gives the rows each read handed over, on every way a read goes
// (alone, kept, inside a transaction, several together), and the engine's
// work: SQLite's pages and machine steps, PostgreSQL's buffers where the
// server tracks its statements. What ran while counting was off is in
// none of it.
TEST_F(Banco, CountingGivesTheRowsAndTheEnginesWorkOfWhatRanWhileOn)
{
    contas().exec("CREATE TABLE contadas (k INTEGER PRIMARY KEY, v VARCHAR(40))");
    {
        db::Transaction t(contas());
        for (int i = 1; i <= 300; ++i)
            contas().write("INSERT INTO contadas (k, v) VALUES (?, ?)", {i, QString(30, QChar('a' + i % 26))});
        t.commit();
    }
    const QString todas = "SELECT * FROM contadas WHERE k > ?";
    const QString uma = "SELECT v FROM contadas WHERE k = ?";
    // Kept statements run often before counting starts: their old counts stay out.
    for (int i = 0; i < 5; ++i) {
        contas().query(todas, {0});
        contas().query(uma, {7});
    }
    const db::Counts fora = contas().counts();
    contas().query(todas, {0});
    EXPECT_EQ(contas().counts().rows, fora.rows);
    EXPECT_EQ(contas().counts().steps, fora.steps);
    EXPECT_EQ(contas().counts().pages, fora.pages);

    db::setCounting(true);
    struct Caso {
        const char *como;
        std::function<void()> le;
        quint64 linhas;
    } casos[] = {
        {"one row", [&] { contas().query(uma, {7}); }, 1},
        {"alone", [&] { contas().query(todas, {0}); }, 300},
        {"without values", [&] { contas().query("SELECT k FROM contadas WHERE k <= 40"); }, 40},
        {"in a transaction",
         [&] {
             db::Transaction t(contas());
             contas().query(todas, {100});
             t.commit();
         },
         200},
        {"together",
         [&] {
             db::Transaction t(contas());
             contas().reads({{todas, {250}}, {uma, {3}}});
             t.commit();
         },
         51},
    };
    std::map<std::string, db::Counts> gasto;
    for (const Caso &c : casos) {
        const db::Counts antes = contas().counts(), total = db::totalCounts();
        c.le();
        const db::Counts depois = contas().counts(), totalDepois = db::totalCounts();
        EXPECT_EQ(depois.rows - antes.rows, c.linhas) << c.como;
        EXPECT_EQ(totalDepois.rows - total.rows, c.linhas) << c.como;
        db::Counts &g = gasto[c.como];
        g.pages = depois.pages - antes.pages;
        g.steps = depois.steps - antes.steps;
        g.buffersKnown = total.buffersKnown && totalDepois.buffersKnown;
        g.buffers = totalDepois.buffers - total.buffers;
    }
    // A second lookup costs what the first cost in this period, not what
    // the statement did before it.
    const db::Counts antes = contas().counts();
    contas().query(uma, {7});
    const db::Counts depois = contas().counts();
    if (!usaPostgres()) {
        EXPECT_EQ(depois.steps - antes.steps, gasto["one row"].steps);
        for (const auto &[como, g] : gasto) {
            EXPECT_GT(g.pages, 0u) << como;
            EXPECT_GT(g.steps, 0u) << como;
        }
        EXPECT_GT(gasto["alone"].steps, 300u);
        EXPECT_LT(gasto["one row"].pages * 3, gasto["alone"].pages);
        // A commit's pages written are counted with it.
        const db::Counts antes = contas().counts();
        {
            db::Transaction t(contas());
            contas().exec("UPDATE contadas SET v = 'b' WHERE k = 9");
            t.commit();
        }
        EXPECT_GT(contas().counts().pages - antes.pages, gasto["one row"].pages);
    } else {
        EXPECT_EQ(depois.pages + depois.steps, 0u) << "SQLite's";
        // Known exactly where the server tracks its statements.
        const bool rastreia =
            contas().scalar("SHOW shared_preload_libraries").toString().contains("pg_stat_statements");
        EXPECT_EQ(db::totalCounts().buffersKnown, rastreia);
        if (!rastreia)
            EXPECT_EQ(db::totalCounts().buffers, 0u);
        for (const auto &[como, g] : gasto)
            if (g.buffersKnown)
                EXPECT_GT(g.buffers, 0u) << como;
        // A whole read touches each of the table's pages.
        const quint64 paginas = contas().scalar("SELECT pg_relation_size('contadas') / "
                                                "current_setting('block_size')::int").toULongLong();
        if (gasto["alone"].buffersKnown)
            EXPECT_GE(gasto["alone"].buffers, paginas);
    }
    db::setCounting(false);
    const db::Counts desligado = contas().counts();
    contas().query(todas, {0});
    EXPECT_EQ(contas().counts().rows, desligado.rows);
    EXPECT_EQ(contas().counts().pages, desligado.pages);
    EXPECT_FALSE(db::totalCounts().buffersKnown);
}
