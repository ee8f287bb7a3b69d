#include "common/caixa.h"
#include "common/controletelas.h"
#include "support/fixture.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace rq;

class Configuracao : public rqtest::BancoTeste {
protected:
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(); }
};

TEST_F(Configuracao, ReadOfMissingRowGivesEmptyAndCreatesNothing)
{
    EXPECT_EQ(LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 999), "");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Indice = 999").toInt(), 0);
}

TEST_F(Configuracao, WriteCreatesRowAuditsChangeFirstAndKeepsApostrophes)
{
    bool semBloqueio = true;
    LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", 5, QString::fromUtf8("D'Ávila"), QString::fromUtf8("Rótulo "), "77",
                          QString::fromUtf8("descrição"), semBloqueio);
    EXPECT_FALSE(semBloqueio);
    EXPECT_EQ(LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 5), QString::fromUtf8("D'Ávila"));
    db::Rows a = contas().query("SELECT * FROM auditoria");
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].integer("Operacao"), 77);
    EXPECT_EQ(a[0].text("AltCad_CampoModif"), QString::fromUtf8("Rótulo"));
    EXPECT_EQ(a[0].text("AltCad_Novo"), QString::fromUtf8("D'Ávila"));
    EXPECT_EQ(a[0].text("Auditoria"), QString::fromUtf8("DESCRIÇÃO"));
    EXPECT_EQ(a[0].text("Id_operador"), "OPERADOR T");
    EXPECT_EQ(a[0].integer("Cod_Ligacao"), 0);
    EXPECT_EQ(a[0].text("SujeitoCobr"), "N");
    EXPECT_NEAR(a[0].value("Valor").toDouble(), 0.0, 1e-9);
}

TEST_F(Configuracao, SameValueOrBlankLabelIsNotAudited)
{
    LeGrava_ControleTelas(true, "S", "T", 1, "A", "rot", "1", "d");
    EXPECT_EQ(auditorias(), 1);
    LeGrava_ControleTelas(true, "S", "T", 1, "A", "rot", "1", "d");
    LeGrava_ControleTelas(true, "S", "T", 1, "B", "   ", "1", "d");
    EXPECT_EQ(auditorias(), 1);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "B");
}

TEST_F(Configuracao, NoAuditOnMonthClosingCopyUnlessDeveloperMode)
{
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
    Grava_Auditoria("3", "12", "c", "a", "n", QString::fromUtf8("não é data"), "x", "0");
    db::Rows a = contas().query("SELECT Data_operacao, Valor FROM auditoria ORDER BY Valor DESC");
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].dateTime("Data_operacao"), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_NEAR(a[0].value("Valor").toDouble(), 15050.50, 1e-6);
    EXPECT_TRUE(a[1].isNull("Data_operacao"));
}

TEST_F(Configuracao, FailedAuditGoesToTheTranslatorAndIsDropped)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    Grava_Auditoria(QString::fromUtf8("não numérico"), "1", "c", "a", "n", "01/01/2024", "x");
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(Configuracao, KeyComparesIgnoringCase)
{
    LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", 211, "SIM");
    EXPECT_EQ(LeGrava_ControleTelas(false, "syskvtcontas", "Controle", 211), "SIM");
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
    for (const bool confirma : {false, true}) {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        {
            db::Transaction t(req());
            req().exec("UPDATE UltNum_Protocolo SET num_protocolo = 9");
            LeGrava_ControleTelas(true, "S", "T", 1, confirma ? "novo" : "velho", "rot", "5", "d");
            Grava_Auditoria("1", "10", "c", "a", "n", "01/02/2024 10:00:00", "x");
            if (confirma)
                t.commit();
        }
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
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
        segurando = true;
        QThread::msleep(400);
        t.commit();
    });
    while (!segurando)
        QThread::msleep(5);
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    EXPECT_NO_THROW(LeGrava_ControleTelas(true, "S", "T", 1, "minha", "rot", "1", "d"));
    outra.join();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "minha");
    // The audit row names the value the other workstation had just stored.
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), "da outra");
}

TEST_F(Configuracao, LongValuesAreAuditedWholeAndAFailedAuditKeepsTheOldValue)
{
    const QString antigo(300, QChar(0x00C1)), novo = QString(600, 'x') + "fim";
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
    r.aoMostrar([&](const caixa::Registro &) {
        EXPECT_EQ(contas().transactionDepth(), 0);
        EXPECT_EQ(req().transactionDepth(), 0);
        // Another workstation writes the same setting while the box waits.
        auto c = outraConexao("CONTAS", "REQUERIM");
        c->exec("UPDATE ControleTelas SET valor = 'da outra' WHERE Sistema = 'S' AND tela = 'T' AND Indice = 1");
        contas().exec("ALTER TABLE auditoria_fora RENAME TO auditoria");
    });
    r.responde(caixa::Retry);
    EXPECT_NO_THROW(LeGrava_ControleTelas(true, "S", "T", 1, "novo", "rot", "1", "d"));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(LeGrava_ControleTelas(false, "S", "T", 1), "novo");
    ASSERT_EQ(auditorias(), 1);
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria").toString(), "da outra");
}
