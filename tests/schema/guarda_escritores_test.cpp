// The rows a window holds are kept from every other writer by a trigger of
// their table (platform/db/guarda), made by the table's first hold before
// its first lease. This fails when a statement of src/ writes past that
// trigger (a replace, which deletes without it on SQLite; an emptying
// TRUNCATE; triggers switched off), when something other than the holds
// writes the leases, or when the hold could write a lease without making
// its table's guard first.
#include "fontes_sql.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The tables src/ holds by name (a hold's first argument).
QSet<QString> tabelasSeguradas()
{
    QSet<QString> out;
    static const QRegularExpression segura(R"re((?:\.|->)segura\(\s*"(\w+)")re");
    rqtest::paraCadaFonte([&](const QString &, const QString &texto) {
        for (auto m = segura.globalMatch(texto); m.hasNext();)
            out.insert(m.next().captured(1).toLower());
    });
    return out;
}

// What in one source's statements passes the guard of a held table, or
// writes a lease.
QStringList passagens(const QString &arquivo, const QString &fonte, const QSet<QString> &seguradas)
{
    static const QRegularExpression substitui(
        R"re(\b(?:INSERT\s+OR\s+REPLACE|REPLACE)\s+INTO\s+(?:\w+\.)?(\w+))re",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression esvazia(R"re(\bTRUNCATE\s+(?:TABLE\s+)?(?:\w+\.)?(\w+))re",
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desliga(
        R"re(\bDISABLE\s+TRIGGER\b|\bsession_replication_role\b|\bDROP\s+TRIGGER\s+(?:IF\s+EXISTS\s+)?rq_guarda)re",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression arrendamento(
        R"re(\b(?:INSERT(?:\s+OR\s+\w+)?\s+INTO|UPDATE|DELETE\s+FROM)\s+(?:\S*\.)?rq_reserva\b)re",
        QRegularExpression::CaseInsensitiveOption);
    const bool daReserva = arquivo.startsWith("src/platform/db/reserva");
    QStringList out;
    for (const rqtest::SentencaSql &s : rqtest::sentencasSql(fonte)) {
        for (const QRegularExpression *re : {&substitui, &esvazia})
            if (const auto m = re->match(s.sql); m.hasMatch() && seguradas.contains(m.captured(1).toLower()))
                out << QString("%1: %2").arg(s.linha(fonte, int(m.capturedStart()))).arg(m.captured(0));
        if (const auto m = desliga.match(s.sql); m.hasMatch())
            out << QString("%1: %2").arg(s.linha(fonte, int(m.capturedStart()))).arg(m.captured(0));
        if (const auto m = arrendamento.match(s.sql); m.hasMatch() && !daReserva)
            out << QString("%1: %2").arg(s.linha(fonte, int(m.capturedStart()))).arg(m.captured(0));
    }
    return out;
}

} // namespace

TEST(GuardaEscritores, NoStatementWritesAHeldTablePastItsGuardOrWritesALease)
{
    const QSet<QString> seguradas = tabelasSeguradas();
    ASSERT_TRUE(seguradas.contains("requerimento") && seguradas.contains("os")) << "the holds were not read";
    QStringList fora;
    rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
        for (const QString &p : passagens(arquivo, texto, seguradas))
            fora << arquivo + ":" + p;
    });
    EXPECT_TRUE(fora.isEmpty()) << "writes past the holds' guard:\n" << fora.join("\n").toStdString();
}

TEST(GuardaEscritores, APlantedBypassIsFound)
{
    const QSet<QString> seguradas{"os", "requerimento"};
    const struct {
        const char *arquivo, *texto;
        bool passa;
    } casos[] = {
        {"src/a.cpp", R"x(c.exec("INSERT OR REPLACE INTO OS (num_os, ano_os) VALUES (?, ?)", k);)x", true},
        {"src/a.cpp", R"x(c.exec("REPLACE INTO requerim.Requerimento SELECT * FROM t");)x", true},
        {"src/a.cpp", R"x(c.exec("TRUNCATE TABLE " "OS");)x", true},
        {"src/a.cpp", R"x(c.exec("ALTER TABLE OS DISABLE TRIGGER ALL");)x", true},
        {"src/a.cpp", R"x(c.exec("SET session_replication_role = replica");)x", true},
        {"src/a.cpp", R"x(c.exec("DROP TRIGGER IF EXISTS rq_guarda_os_u");)x", true},
        {"src/a.cpp", R"x(c.exec("DELETE FROM rq_reserva WHERE dono = ?", {d});)x", true},
        {"src/a.cpp", R"x(c.exec("UPDATE " + esquema + ".rq_reserva SET expira = ?", b);)x", true},
        {"src/platform/db/reserva.cpp", R"x(c.exec("DELETE FROM " + arrend + " WHERE dono = ?", {d});)x", false},
        {"src/platform/db/reserva_sqlite.cpp", R"x(c.exec("INSERT OR REPLACE INTO main.rq_reserva VALUES (?)", b);)x", false},
        {"src/a.cpp", R"x(c.exec("INSERT OR REPLACE INTO TEMPORARIO (indice) VALUES (?)", k);)x", false},
        {"src/a.cpp", R"x(c.exec("UPDATE OS SET observacao = '' WHERE num_os = ?", k);)x", false},
        {"src/a.cpp", R"x(c.exec("SELECT chave FROM rq_reserva WHERE dono = ?", {d});)x", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(!passagens(c.arquivo, c.texto, seguradas).isEmpty(), c.passa) << c.texto;
}

// Every lease is written by the hold, after its table's guard is made: on
// PostgreSQL before the hold's transaction, on SQLite inside it, before the
// first lease.
TEST(GuardaEscritores, TheHoldMakesItsTablesGuardBeforeItWritesALease)
{
    QString reserva;
    int gravacoes = 0;
    rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) {
        if (arquivo == "src/platform/db/reserva.cpp")
            reserva = texto;
        if (arquivo.startsWith("src/platform/db/reserva"))
            gravacoes += int(texto.count("->grava("));
    });
    ASSERT_FALSE(reserva.isEmpty());
    EXPECT_EQ(gravacoes, 1) << "a lease written elsewhere than the hold's one place";
    const int grava = int(reserva.indexOf("motor_->grava("));
    const int antes = int(reserva.indexOf("guarda::instalaAntes("));
    const int naTomada = int(reserva.indexOf("guarda::instalaNaTomada("));
    EXPECT_GE(antes, 0);
    EXPECT_GE(naTomada, 0);
    EXPECT_LT(antes, naTomada);
    EXPECT_LT(naTomada, grava);
}
