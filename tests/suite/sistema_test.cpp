// Catalogue probes, the support program's queue, the slip-number switch,
// the work-table clean-up and the databases beyond the suite's two.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "platform/db/sessoes.h"
#include "schema/esquema.h"
#include "suite/sistema/sistema.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using namespace suite;

namespace {

// Fixture for these tests. Its helpers store settings and the control row in the accounts
// database, from where the functions under test pick them up, so a test has to call them before
// the function it checks.
class Sistema : public rqtest::BancoTeste {
protected:
    void ajuste(const QString &tela, int indice, const QString &valor)
    {
        // Screen and index together pick the entry, so a second call with the same pair replaces
        // the value, as when the agreements test moves entry 1 from 042024 to 052024.
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    int auditorias(const QString &operacao)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = ?", {operacao}).toInt();
    }
    // The column list is pasted into the UPDATE as it stands, so it can mix fixed values with
    // placeholders: "LeituraComImpConta = 1, Data_ult_fech = ?" needs exactly one bind. Binds
    // follow the order of the question marks.
    void controle(const QString &colunas, const db::Binds &valores)
    {
        // An UPDATE on an empty table changes nothing and reports no error, so row 1 has to exist
        // first.
        if (contas().scalar("SELECT COUNT(*) FROM Controle WHERE cod_controle = 1").toInt() == 0)
            contas().exec("INSERT INTO Controle (cod_controle) VALUES (1)");
        contas().exec("UPDATE Controle SET " + colunas + " WHERE cod_controle = 1", valores);
    }
};

} // namespace

TEST_F(Sistema, ProbesFindColumnsIndexesFoldersAndMonthCopies)
{
    EXPECT_TRUE(Existe_Campo("usuario", "COD_LIGACAO", contas()));
    EXPECT_FALSE(Existe_Campo("usuario", "nao_existe", contas()));
    // The view exposes the very column just found in the table, so the refusal below can only come
    // from the object being a view.
    contas().exec("CREATE VIEW vw_teste_sonda AS SELECT cod_ligacao FROM usuario");
    EXPECT_FALSE(Existe_Campo("vw_teste_sonda", "cod_ligacao", contas())); // a view's column
    EXPECT_TRUE(Existe_Indice(" DA_Parcela ", "idx_daparcela_divida"));
    // The index name may also come prefixed with its table's name and an underscore; both
    // spellings lead to the same index, whatever the case.
    EXPECT_TRUE(Existe_Indice("DA_PARCELA", "DA_Parcela_Idx_DAParcela_Divida"));
    // The index exists, but on another table: the probe looks for the pair, not for the index name
    // alone.
    EXPECT_FALSE(Existe_Indice("DA_Faturamento", "Idx_DAParcela_Divida"));

    if (!rqtest::usaPostgres()) { // the server's folders are this workstation's
        // On disk the names are Remessas and retorno.txt, while the probe is asked for REMESSAS
        // and Retorno.TXT. Case must not matter, and a plain file counts as well as a folder.
        QDir(dir.path()).mkdir("Remessas");
        QFile f(dir.filePath("retorno.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_TRUE(Existe_PastaServidor(dir.path(), "REMESSAS"));
        EXPECT_TRUE(Existe_PastaServidor(dir.path(), "Retorno.TXT"));
        EXPECT_FALSE(Existe_PastaServidor(dir.path(), "outra"));
    }

    // January open (last closing December): the current databases, one month.
    int meses = 0;
    EXPECT_TRUE(Verifica_BDFechamentoAnexado(QDate(2024, 1, 1), QDate(2024, 3, 1), "202312", true, meses));
    EXPECT_EQ(meses, 1);
    // Closed in February: January's copies are missing.
    caixa::Roteiro r;
    EXPECT_FALSE(Verifica_BDFechamentoAnexado(QDate(2024, 1, 1), QDate(2024, 3, 1), "202402", true, meses));
    EXPECT_EQ(meses, 1);
    ASSERT_EQ(r.quantas(), 1);
    // The copy's name is the prefix, then month, then year: January 2024 gives CC012024, although
    // the closing month is passed as 202402.
    EXPECT_TRUE(r.ultima().texto.startsWith("O banco de dados CC012024 informado")) << r.ultima().texto.toStdString();
    // With both copies of January there, February's accounts copy is next.
    schema::criaBancos(params, "CC012024", "REQ012024");
    r.limpa();
    EXPECT_FALSE(Verifica_BDFechamentoAnexado(QDate(2024, 1, 1), QDate(2024, 3, 1), "202402", true, meses));
    // The count includes the month that failed: January passes with both its copies, February is
    // the second month and stops the check.
    EXPECT_EQ(meses, 2);
    EXPECT_TRUE(r.ultima().texto.contains("CC022024"));
}

// Follows a command from the queue table to the program's command line. A shell script takes the
// program's place and writes down the arguments it was given.
TEST_F(Sistema, AQueuedCommandStartsTheSupportProgramWithoutThePassword)
{
    if (rqtest::usaPostgres())
        GTEST_SKIP() << "the program's start does not depend on the backend";
    // The program is looked for below this folder, and the server name and password are set to
    // values easy to recognise among the arguments, so all three must be in place before queueing.
    rq::estado().DirExe_Contas = dir.path();
    rq::estado().SenhaBD = "segredo-do-banco";
    rq::estado().NomeServidor = "SERVIDOR";
    QDir(dir.path()).mkpath("ProgSuporteVandrel");
    const QString registro = dir.filePath("argumentos.txt");
    {
        QFile prog(dir.filePath("ProgSuporteVandrel/progSuporteVandrel"));
        ASSERT_TRUE(prog.open(QIODevice::WriteOnly));
        // The script writes one argument per line to a .tmp file and renames it only when done.
        // The record's existence therefore means it is complete, which the waiting loop below
        // relies on.
        prog.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + registro + ".tmp' && mv '" +
                    registro + ".tmp' '" + registro + "'\n")
                       .toUtf8());
        prog.close();
        // Without the owner's execute bit the system would refuse to start the script.
        prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);
    }
    const qint64 id = Enfileira_ComandoSQL("UPDATE x SET y = 'z'", "ModGeral", "subTeste");
    ASSERT_GE(id, 1);
    const db::Rows fila = contas().query("SELECT dsComando, dsModulo, dsRotina, dtInclusao FROM "
                                         "tbProgSuporteVandrelFilaSQL WHERE idProgSuporteVandrelFilaSQL = ?",
                                         {id});
    ASSERT_EQ(fila.size(), 1);
    EXPECT_EQ(fila[0].text("dsComando"), "UPDATE x SET y = 'z'");
    EXPECT_EQ(fila[0].text("dsRotina"), "subTeste");
    EXPECT_FALSE(fila[0].isNull("dtInclusao"));
    QElapsedTimer t;
    t.start();
    // The program runs as a process of its own, so its record appears some time after the call
    // returns. After ten seconds the loop gives up and the open below fails the test.
    while (!QFile::exists(registro) && t.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList args = QString::fromUtf8(f.readAll()).split('\n');
    args.removeLast(); // after the last line's end
    // An empty argument still prints its own line, so this counts what was really passed. The
    // queue id has to be the last one, since it tells the program which row to take.
    ASSERT_EQ(args.size(), 11);
    EXPECT_EQ(args.first(), "SERVIDOR");
    EXPECT_EQ(args.at(args.size() - 2), "17");
    EXPECT_EQ(args.last(), QString::number(id));
    EXPECT_FALSE(args.contains("segredo-do-banco"));

    // No queue row: no id, no program.
    QFile::remove(registro);
    // With the table gone the row cannot be stored. The scripted Cancel answers the resulting
    // error box, and the 0 returned cannot be confused with a real id, which starts at 1.
    contas().exec("DROP TABLE tbProgSuporteVandrelFilaSQL");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    EXPECT_EQ(Enfileira_ComandoSQL("SELECT 1", "ModGeral", "subTeste"), 0);
    // A start that must not happen cannot be waited for, so this pause gives a wrongly started
    // program time to leave its record.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(registro));
}

TEST_F(Sistema, TheSlipSwitchActsOnTheCallersTransactionOnly)
{
    rq::estado().TriggerSeqConta = "N";
    bool forca = true;
    {
        db::Transaction t(contas());
        // With the setting at "N" the call changes nothing, not even with forca true.
        Liga_Desliga_TriggersSeqConta(1, forca);
        for (int tabela : {0, 1, 2, 3})
            EXPECT_FALSE(rq::TriggerSeqContaDesligado(contas(), tabela));
    }

    rq::estado().TriggerSeqConta = "S";
    ajuste("CONTROLE", 27, "S");
    rq::CriaTriggersSeqContaContas(contas()); // the accounts triggers only
    {
        db::Transaction t(contas());
        forca = false;
        Liga_Desliga_TriggersSeqConta(1, forca);
        for (int tabela : {0, 1, 2, 3})
            EXPECT_TRUE(rq::TriggerSeqContaDesligado(contas(), tabela)) << tabela;
        // A first argument of 1 switched the numbering off; 0 with forca false switches it on
        // again, but only for tables whose trigger exists. Just the accounts triggers were
        // created, so table 3 keeps its off state.
        Liga_Desliga_TriggersSeqConta(0, forca);
        for (int tabela : {0, 1, 2})
            EXPECT_FALSE(rq::TriggerSeqContaDesligado(contas(), tabela)) << tabela;
        EXPECT_TRUE(rq::TriggerSeqContaDesligado(contas(), 3)); // no request trigger: left alone
        // forca outweighs the first argument: tables 0 to 2 were just switched on, and the same 0
        // now turns them off.
        forca = true;
        Liga_Desliga_TriggersSeqConta(0, forca);
        for (int tabela : {0, 1, 2})
            EXPECT_TRUE(rq::TriggerSeqContaDesligado(contas(), tabela)) << tabela;
    }
    for (int tabela : {0, 1, 2, 3})
        EXPECT_FALSE(rq::TriggerSeqContaDesligado(contas(), tabela)); // ended with the transaction

    // Outside a transaction: refused, through the error box.
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    forca = false;
    Liga_Desliga_TriggersSeqConta(1, forca);
    EXPECT_EQ(r.quantas(), 1);

    // Inside the caller's transaction a failure is the caller's, with no box.
    if (rqtest::usaPostgres()) {
        caixa::Roteiro semCaixa;
        db::Transaction t(contas());
        // PostgreSQL refuses further statements in a transaction once one has failed, until it is
        // rolled back. This deliberate error therefore makes the switch below fail too, and its
        // exception must reach the caller.
        EXPECT_ANY_THROW(contas().exec("SELECT * FROM tabela_que_nao_existe"));
        EXPECT_ANY_THROW(Liga_Desliga_TriggersSeqConta(0, forca));
        EXPECT_EQ(semCaixa.quantas(), 0);
    }

    // Another workstation's bills still draw their numbers meanwhile.
    if (rqtest::usaPostgres()) {
        contas().exec("DELETE FROM sequencial_contas");
        // The last number drawn for January is 41, so the next bill to draw one gets 42.
        contas().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (41, '202401')");
        const QDateTime venc(QDate(2024, 3, 10), QTime(0, 0));
        contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, valor_conta, "
                      "dt_emissao, dt_venc, GuiaCodBarras) VALUES (10, '202401', 0, 0, 50, ?, ?, '0000100124')",
                      {venc, venc});
        // The second session changes a bill while this one has the numbering off. A switch that
        // disabled the trigger on the table itself would reach that session as well.
        auto outra = outraConexao("CONTAS", "REQUERIM", "OUTRA");
        db::Transaction t(contas());
        Liga_Desliga_TriggersSeqConta(1, forca);
        outra->exec("UPDATE espelho_conta SET valor_conta = 55 WHERE cod_ligacao = 10");
        t.commit();
        // The slip number fills the first six digits and the month the last four: 000010 with 0124
        // would be left as inserted had the trigger stayed silent, while the drawn 42 gives 000042
        // and 0124.
        EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE cod_ligacao = 10").toString(),
                  "0000420124");
    }
}

namespace {

// A closed session can stay in the server's list for a moment.
void esperaOutrasSairem(db::Connection &c)
{
    // Waits until neither suite database lists a session from another host. After ten seconds it
    // returns anyway, leaving the caller's own checks to fail.
    const rq::Estado &e = rq::estado();
    QElapsedTimer espera;
    espera.start();
    while (!db::otherSessionHosts(c, {e.NomeBancodeDados_Contas, e.NomeBancodeDados_Requerimento},
                                  {.ownHost = e.NomeMaquina})
                .isEmpty() &&
           espera.elapsed() < 10000)
        QThread::msleep(50);
}

} // namespace

TEST_F(Sistema, TheCleanUpRunsAloneAndDropsOnlyWorkTables)
{
    req().exec("CREATE TABLE temporarioReq_x (a INTEGER)");
    // The names probe the edges of the pattern: TEMP_ followed by fourteen digits is a work table,
    // TEMP_ABC is not, so the prefix alone must never be enough to drop one.
    for (const char *t : {"TEMP_12345678901234", "TEMP_ABC", "TEMPHONORARIO_7", "Leituras_Temp_3", "MinhaTabela"})
        contas().exec(QString("CREATE TABLE %1 (a INTEGER)").arg(t));
    contas().exec("INSERT INTO Temporario3 (Indice, Campo01) VALUES ('1', 'x')");

    {
        // This session lives until the block ends. While it does, the clean-up must refuse, name
        // the host in its box and leave the work tables of both databases alone.
        auto outra = outraConexao("REQUERIM", "CONTAS", "OUTRA");
        caixa::Roteiro r;
        EXPECT_FALSE(Limpa_TabelasTemporarias());
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.contains("(OUTRA)")) << r.ultima().texto.toStdString();
        EXPECT_TRUE(req().tableExists("temporarioReq_x"));
        EXPECT_TRUE(contas().tableExists("TEMP_12345678901234"));
    }
    // Without this wait the session just closed could still be listed, and the clean-up would
    // refuse again.
    esperaOutrasSairem(contas());
    caixa::Roteiro semCaixa;
    ASSERT_TRUE(Limpa_TabelasTemporarias());
    EXPECT_EQ(semCaixa.quantas(), 0);
    EXPECT_FALSE(req().tableExists("temporarioReq_x"));
    EXPECT_FALSE(contas().tableExists("TEMP_12345678901234"));
    EXPECT_FALSE(contas().tableExists("TEMPHONORARIO_7"));
    EXPECT_FALSE(contas().tableExists("Leituras_Temp_3"));
    EXPECT_TRUE(contas().tableExists("TEMP_ABC"));
    EXPECT_TRUE(contas().tableExists("MinhaTabela"));
    EXPECT_TRUE(contas().tableExists("Temporario3"));
    // Temporario3 is a fixed work table: it is emptied but stays in place.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Temporario3").toInt(), 0);
}

TEST_F(Sistema, AWorkstationConnectingDuringTheCleanUpKeepsItsWorkTables)
{
    req().exec("CREATE TABLE temporarioReq_x (a INTEGER)");
    contas().exec("CREATE TABLE TEMP_12345678901234 (a INTEGER)");
    // The second workstation is away until the clean-up stands before its
    // first drop (a closed session can stay in the server's list a moment).
    rqtest::SegundaEstacao estacao2(params, "CHEGOU");
    // Sessions still open from CHEGOU would make the clean-up refuse at its start, so it would
    // never reach a drop and the late arrival would go untested.
    estacao2.contas().close();
    estacao2.req().close();
    esperaOutrasSairem(contas());
    // Declared outside the lambda so that the new connection stays open while the clean-up carries
    // on after the interruption.
    std::unique_ptr<db::Connection> chegou;
    caixa::Roteiro r;
    // Starts as true so that a false afterwards can only have been set by the clean-up's result.
    bool limpou = true;
    const rqtest::Intercalado i = rqtest::intercala(
        estacao2, "DROP TABLE", [&] { limpou = Limpa_TabelasTemporarias(); },
        [&] { chegou = outraConexao("REQUERIM", "CONTAS", "CHEGOU"); });
    // Proves the clean-up was really stopped at a DROP TABLE; otherwise the checks below would say
    // nothing about a late arrival.
    EXPECT_TRUE(i.parou);
    EXPECT_TRUE(i.falhaB.isEmpty()) << i.falhaB.toStdString();
    EXPECT_FALSE(limpou);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("(CHEGOU)")) << r.ultima().texto.toStdString();
    // Both tables survive a connection made as late as the first drop, so looking for other
    // sessions only at the start is not enough.
    EXPECT_TRUE(req().tableExists("temporarioReq_x"));
    EXPECT_TRUE(contas().tableExists("TEMP_12345678901234"));
    chegou.reset();
}

TEST_F(Sistema, VeltorIsReachedOnAnEmbeddedFileOrTheServerAndAFailureIsTold)
{
    // Entry 2 holds the database name, entry 4 the password and entry 5 the login mode; entry 1,
    // used with the server backend, holds the host.
    ajuste("CONTROLE_BDSERQUIA", 2, "VELTOR");
    ajuste("CONTROLE_BDSERQUIA", 4, "senha-veltor");
    ajuste("CONTROLE_BDSERQUIA", 5, "sql"); // not "SQL": trusted
    caixa::Roteiro r;
    schema::criaBancos(params, "VELTOR", "VELTORREQ");
    if (rqtest::usaPostgres()) {
        ajuste("CONTROLE_BDSERQUIA", 1, params.pgHost.isEmpty() ? "localhost" : params.pgHost);
        const auto v = Conecta_BDVeltor();
        ASSERT_TRUE(v.has_value()) << (r.quantas() ? r.ultima().texto.toStdString() : "");
        EXPECT_EQ(v->params.backend, db::Backend::PostgreSQL);
        // The mode was stored as lower-case "sql", so the stored password must not be the one used
        // to connect.
        EXPECT_NE(v->params.pgPassword, "senha-veltor");
        // Each branch now spoils the setting its backend depends on: the host here, the database
        // name for the embedded file. The trailing dot marks the host name as complete, so no
        // local search domain is appended to it.
        ajuste("CONTROLE_BDSERQUIA", 1, "servidor.invalido.");
    } else {
        const auto v = Conecta_BDVeltor();
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->params.backend, db::Backend::SQLite);
        EXPECT_EQ(v->banco, "VELTOR");
        ajuste("CONTROLE_BDSERQUIA", 2, "NAOEXISTE");
    }
    r.limpa();
    EXPECT_FALSE(Conecta_BDVeltor().has_value());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Erro ao conectar no banco de dados do VELTOR!");
    EXPECT_FALSE(r.ultima().texto.contains("senha-veltor"));
}

TEST_F(Sistema, TheCollectionDatabaseOpensOnlyWhenItIsThere)
{
    // The connection is kept outside the fixture, so one left open earlier would upset the first
    // check.
    Fecha_BDRecebimento();
    rq::estado().Diretorios_BD[911] = dir.filePath("receb");
    rq::estado().Diretorios_Exe[911] = dir.filePath("receb");
    QDir(dir.path()).mkdir("receb");
    caixa::Roteiro r;
    Abre_BDRecebimento();
    EXPECT_FALSE(BDRecebimento_Aberto());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Verifique as configurações de diretório do Sistema de Recebimento!"));

    QFile exe(dir.filePath("receb/KVTRecebimento.exe"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    QFile jet(dir.filePath("receb/Recebime.mdb"));
    ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
    // The file has the right name but not the content of an SQLite database, so finding it is not
    // enough: the open must fail with the same message as for an absent file.
    jet.write("Standard Jet DB");
    jet.close();
    r.limpa();
    Abre_BDRecebimento();
    EXPECT_FALSE(BDRecebimento_Aberto());
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Banco de dados do sistema de recebimento não encontrato.Verifique!"));

    QFile::remove(jet.fileName());
    {
        // Qt wants no QSqlDatabase handle alive when a named connection is removed, so bd lives in
        // a block that ends before removeDatabase.
        QSqlDatabase bd = QSqlDatabase::addDatabase("QSQLITE", "cria_recebime");
        bd.setDatabaseName(jet.fileName());
        ASSERT_TRUE(bd.open());
        // SQLite writes nothing to a new file until something is stored, so the table makes it a
        // real database and also gives the final check something to find.
        QSqlQuery(bd).exec("CREATE TABLE lotes (n INTEGER)");
        bd.close();
    }
    QSqlDatabase::removeDatabase("cria_recebime");
    r.limpa();
    Abre_BDRecebimento();
    EXPECT_TRUE(BDRecebimento_Aberto());
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(Conexao_Recebimento().tables().contains("lotes"));
    Fecha_BDRecebimento();
}

TEST_F(Sistema, PersonalisedAgreementsAreRecordedAndNeverRun)
{
    controle("Data_ult_fech = ?", {"202404"}); // processing month May
    contas().exec("INSERT INTO convenio (codconvenio, Tipo, descricao, ClausulaSQL_Cadastro) VALUES "
                  "(5, '1', 'CONVENIO A', '01')");
    // The stored instruction would empty usuario, so the single row inserted next shows whether it
    // was run.
    contas().exec("INSERT INTO Instrucao_SQL (Cod_InstrucaoSQL, Tipo, Descricao, InstrucaoSQL) VALUES "
                  "(1, 0, 'X', 'DELETE FROM usuario')");
    contas().exec("INSERT INTO usuario (cod_ligacao) VALUES (1)");
    // This entry is written month first, MMYYYY, while the last closing is YYYYMM. Entry 2 names
    // the agreement by its description.
    ajuste("Integracao_Personalizado", 1, "042024"); // April: earlier than May
    ajuste("Integracao_Personalizado", 2, "CONVENIO A");
    Aplica_ConvenioPersonalizado();
    EXPECT_EQ(auditorias("186"), 0);

    // May is the processing month itself and no longer earlier, so the agreement is now taken up
    // and leaves its one audit entry.
    ajuste("Integracao_Personalizado", 1, "052024");
    Aplica_ConvenioPersonalizado();
    EXPECT_EQ(auditorias("186"), 1);
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = '186'").toString(),
              QString::fromUtf8("Erro ao aplicar convênio personalizado: instrução armazenada não executada").toUpper());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM usuario").toInt(), 1);

    // A failure goes to the error box; OK and Cancel each leave its text in the audit.
    contas().exec("DELETE FROM auditoria");
    // Without the table the agreement's lookup fails, which leads to the error box. The audit was
    // emptied first so that the two entries counted below come from the two answers.
    contas().exec("DROP TABLE convenio");
    for (const auto resposta : {caixa::OK, caixa::Cancel}) {
        caixa::Roteiro r;
        r.responde(resposta);
        Aplica_ConvenioPersonalizado();
        EXPECT_EQ(r.quantas(), 1);
    }
    ASSERT_EQ(auditorias("186"), 2);
    const QString texto = contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = '186'").toString();
    EXPECT_TRUE(texto.startsWith(QString::fromUtf8("Erro ao aplicar convênio personalizado: ").toUpper())) << texto.toStdString();
    // Something must follow the fixed prefix, so the audit tells what went wrong and not just that
    // something did.
    EXPECT_GT(texto.size(), QString::fromUtf8("Erro ao aplicar convênio personalizado: ").size());
}

TEST_F(Sistema, TheLastWriteOffDateAndTheReadingCheck)
{
    controle("SubDiasUltLoteAtualiz = 2, LeituraComImpConta = 0, Data_ult_fech = ?", {"202404"});
    // With no batch and no end-of-day entry the answer is today, without taking off the two days
    // set above.
    EXPECT_EQ(Busca_DataUltBaixa("FrmTeste"), QDate::currentDate());
    contas().exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, situacao) VALUES "
                  "(?, ?, 1, 1, 1, 1)",
                  {QDate(2024, 5, 10).startOfDay(), QDate(2024, 5, 10).startOfDay()});
    // The batch was paid on 10 May, and SubDiasUltLoteAtualiz takes off 2 days: 8 May.
    EXPECT_EQ(Busca_DataUltBaixa("FrmTeste"), QDate(2024, 5, 8));
    ajuste("FINALIZADIA", 1, "S");
    ajuste("FINALIZADIA", 2, "15/05/2024");
    // Once switched on with "S", the end-of-day date takes the place of the batch's: 15 May less 2
    // days is 13 May. The three calls together leave a single 511 entry, with the form's name.
    EXPECT_EQ(Busca_DataUltBaixa("FrmTeste"), QDate(2024, 5, 13));
    EXPECT_EQ(auditorias("511"), 1);
    EXPECT_EQ(contas().scalar("SELECT NomeForm FROM auditoria WHERE operacao = '511'").toString(), "FrmTeste");

    // Readings with printing off: the readings are never asked.
    contas().exec("DROP VIEW IF EXISTS vw_diagnosticosys"); // it reads the table
    // A check that still queried the readings would now run into a missing table.
    contas().exec("DROP TABLE leitura_e_outros");
    EXPECT_FALSE(Verifica_LeituraComImpressao({7, std::nullopt}));
}

TEST_F(Sistema, ARouteBeingReadStopsTheOperation)
{
    controle("LeituraComImpConta = 1, Data_ult_fech = ?", {"202404"});
    rq::estado().ParamControle062 = "001";
    rq::estado().ParamControle063 = "003";
    contas().exec("INSERT INTO rota_leitura (quadrante_zona, sub_quadrante_rota, situacao) VALUES ('Z1', 1, '3'), "
                  "('Z2', 1, '1')");
    // Only connection 7 meets every condition: its route Z1 is in situation 3 and its service is
    // 1. Connection 8 is on Z2, in situation 1, and 9 is on Z1 but with service 5, which the two
    // parameters leave out. All are dated May, the month after the last closing.
    contas().exec("INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, quadrante_zona) VALUES "
                  "(7, 1, '202405', 'Z1'), (8, 1, '202405', 'Z2'), (9, 5, '202405', 'Z1')");
    caixa::Roteiro r;
    EXPECT_FALSE(Verifica_LeituraComImpressao({8, std::nullopt}));
    EXPECT_FALSE(Verifica_LeituraComImpressao({9, std::nullopt}));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(Verifica_LeituraComImpressao({7, std::nullopt}));
    // The zone alone is enough, with no connection given. Each refusal shows its own box, hence
    // two in all.
    EXPECT_TRUE(Verifica_LeituraComImpressao({std::nullopt, QString("Z1")}));
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.startsWith(QString::fromUtf8("Atenção...! Não será permitido prosseguir.")));
}
