/*
 * Tests the program's start and its end: reading the operator hand-off, checking the databases,
 * creating the rows it needs, filling the status bar, setting the menus, and unloading. Most tests
 * use the Inicio fixture, where the databases and the main window exist but Carrega has not run,
 * so data is placed first and the start is judged afterwards. A test that needs another start
 * builds a new window. The PrimeiraExecucao tests work from an empty folder, some inside this
 * process and some by running the built program, where exit code and error output are the result.
 * Tests without a fixture reset the shared state themselves.
 */
#include "common/controletelas.h"
#include "inicio_support.h"
#include "platform/db/sessoes.h"
#include "shell/arranque.h"
#include "shell/controle.h"
#include "shell/parametros.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <unistd.h>

using namespace rq;
using rqtest::EstacaoTeste;

// Helpers that prepare the databases before the start. They write through contas(), which needs
// the accounts connection in estado() to be open.
class Inicio : public EstacaoTeste {
protected:
    // Writes under the accounts system's name; settings of the request system are written by
    // calling LeGrava_ControleTelas directly.
    void grava(const QString &tela, int i, const QString &v) { LeGrava_ControleTelas(true, estado().Sistema_Contas, tela, i, v); }
    void controle(const QString &nivel, const QString &fechContas, const QString &fechReq)
    {
        // The city carries blanks on both sides on purpose: the panel is expected to show Itu-SP.
        contas().exec("INSERT INTO Controle (cod_controle, Cidade, UF, nivel_integ_sist, Data_ult_fech, Data_ult_fech_Requerimento) "
                      "VALUES (1, ' Itu ', 'SP', ?, ?, ?)", {nivel, fechContas, fechReq});
    }
    void mensagem(int tipo, int situacao)
    {
        // Type 1 counts as SMS and type 2 as e-mail, and situation 0 is the one counted as waiting
        // to be sent.
        contas().exec("INSERT INTO MensagemLog (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, DataHoraEnvio, "
                      "Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, TipoDestinatario) "
                      "VALUES (1, '202310', 5, '202310', ?, '', '', ?, 0, 1, ?, 0)",
                      {QDateTime::currentDateTime(), tipo, situacao});
    }
    // The request database there but holding no table (an empty file or schema).
    void esvaziaRequerim()
    {
        // PostgreSQL can drop and recreate the schema through the accounts connection; SQLite
        // needs the file itself replaced.
        if (rqtest::usaPostgres()) {
            contas().exec("DROP SCHEMA " + params.pgSchema("REQUERIM") + " CASCADE");
            contas().exec("CREATE SCHEMA " + params.pgSchema("REQUERIM"));
        } else {
            // Both connections are released before the file is removed, so neither keeps hold of
            // the old one.
            estado().Conexao_Requerimento.reset();
            estado().Conexao_Contas.reset();
            const QString arquivo = params.sqliteFile("REQUERIM");
            ASSERT_TRUE(QFile::remove(arquivo));
            QFile vazio(arquivo);
            // Opening for writing creates the zero-length file; nothing has to be written.
            ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
        }
    }
    // A developer start file on the test's pair; `servidor` is the server it names.
    QString arquivoDesenvolvimento(QString &servidor)
    {
        // A root of its own, apart from the fixture's data folder, so the paths the program
        // derives from the file can be told apart.
        const QString raiz = dir.filePath("raiz");
        estado().DirExe_Vandrel = raiz + "/Vandrel";
        // EXPECT is used because the ASSERT macros return without a value and this function
        // returns a string.
        EXPECT_TRUE(CriaArquivoLocal());
        servidor.clear();
        if (rqtest::usaPostgres()) {
            servidor = QString("%1:%2/%3").arg(params.pgHost).arg(params.pgPort).arg(params.pgDatabase);
            // The start file carries no user or password, so on PostgreSQL these go into the
            // workstation settings.
            QSettings s(ArquivoEstacao(), QSettings::IniFormat);
            s.setValue("Desenvolvimento/UsuarioBD", params.pgUser);
            s.setValue("Desenvolvimento/SenhaBD", params.pgPassword);
        }
        const QString f = dir.filePath("ConfigMDI_trabalho.txt");
        QFile arq(f);
        EXPECT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write(QString("001 0\n002 %1\n003 contas\n004 requerim\n005 %2\n006 %3\n").arg(servidor, dir.path(), raiz).toUtf8());
        return f;
    }
};

// One full start with data for each panel, followed by the rows and the view it must leave in the
// databases.
TEST_F(Inicio, StartsOnTheOfficialPairAndFillsTheStatusBar)
{
    // Both systems closed 09/2023, so the month panel must show the following one, 10/2023.
    controle("0", "202309", "202309");
    contas().exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, situacao) VALUES (?, ?, 1, 1, 1, 1)",
                  {QDate(2023, 9, 12), QDate(2023, 9, 12)});
    // A later lot in situation 0. The panel must still show 12/09/2023, so this lot is passed
    // over.
    contas().exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, situacao) VALUES (?, ?, 1, 1, 2, 0)",
                  {QDate(2023, 9, 20), QDate(2023, 9, 20)});
    mensagem(1, 0);
    mensagem(1, 0);
    // The e-mail is in situation 1 and its sending is not switched on, so panel 8 names SMS alone.
    mensagem(2, 1);
    grava("CONTROLE_SMSEMAIL", 1, "S");

    ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(w->painel(2)->text(), "Itu-SP");
    EXPECT_EQ(w->painel(3)->text(), "  Administrador do Sistema  ");
    EXPECT_EQ(w->painel(4)->text(), QString::fromUtf8(" ÚLTIMA BAIXA:  12/09/2023"));
    EXPECT_EQ(w->painel(5)->text(), "10/2023");
    EXPECT_EQ(w->painel(8)->text(), "SMS a enviar");
    EXPECT_FALSE(w->painel(8)->isHidden());
    EXPECT_EQ(w->menu("mnuEnviarSmsEmail")->text(), "En&viar SMS");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(" Tirabol - versão 6.0.31   (#2709)"));
    EXPECT_TRUE(w->menu("mnuConsulta")->isVisible());
    EXPECT_EQ(estado().TipoCursor, "3");
    // Trimmed because the hand-off can carry the identifier padded with blanks.
    EXPECT_EQ(estado().Identificador_Operador.trimmed(), "ADMIN");

    const db::Rows a = contas().query("SELECT * FROM auditoria WHERE Operacao = 335");
    ASSERT_EQ(a.size(), 1);
    // The column keeps the first ten characters of the operator's name: Administrador becomes
    // Administra.
    EXPECT_EQ(a[0].text("Id_operador"), "Administra");
    EXPECT_EQ(a[0].text("NomeForm"), "MDIRequerimento");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM ctrl_temporarioreq2").toInt(), 1);
    // The view's name is chosen at run time and kept in estado(), so it is checked for content
    // before being looked up.
    ASSERT_FALSE(estado().NomeViewRequerimento.isEmpty());
    EXPECT_TRUE(req().viewExists(estado().NomeViewRequerimento));
}

TEST_F(Inicio, MissingRowsAreCreatedAndExistingOnesLeftAlone)
{
    // One table gets its row beforehand and Controle stays empty, so a single start shows both
    // creating and leaving alone.
    contas().exec("INSERT INTO CONTROLEIMPRESSAO (cod_controleImpressao, Cabec_linha01) VALUES (1, 'SAAE')");
    ASSERT_TRUE(w->Carrega());
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    const db::Rows c = contas().query("SELECT * FROM Controle");
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].integer("cod_controle"), 1);
    EXPECT_EQ(c[0].integer("TimeOut"), 0);
    EXPECT_EQ(c[0].dateTime("data_implant_sistema").date(), QDate::currentDate());
    EXPECT_EQ(c[0].dateTime("data_ult_bda"), DataZeroServidor());
    EXPECT_EQ(c[0].text("Obs_SujeitoCorte"), QString::fromUtf8("SUJEITO À CORTE - CONSTA DÉBITO ANTERIOR"));
    // The header written before the start is intact: the existing row was neither replaced nor
    // filled with defaults.
    EXPECT_EQ(contas().scalar("SELECT Cabec_linha01 FROM CONTROLEIMPRESSAO").toString(), "SAAE");
    // A new parameter row has no closed month: the month panel stays empty.
    EXPECT_EQ(w->painel(5)->text(), "");
    EXPECT_EQ(w->painel(4)->text(), "-");
    EXPECT_TRUE(w->painel(8)->isHidden());
    // A further call on top of the started program must leave a single row in the control table.
    TabCtrlTemp_Verifica();
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM ctrl_temporarioreq").toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT BloqReg FROM ctrl_temporarioreq2").toInt(), 1);
}

TEST_F(Inicio, PendingMessagesPanelAndSendingEntryFollowTheirCounts)
{
    // One case: how many messages wait, which kinds are switched on, and the texts expected. An
    // empty painel also stands for a hidden panel.
    struct Caso {
        int sms, email;
        const char *ligaSms, *ligaEmail, *painel, *menu; // menu "" = hidden
    };
    const Caso casos[] = {
        {3, 0, "S", "N", "SMS a enviar", "En&viar SMS"},
        {0, 2, "N", "S", "Email a enviar", "En&viar Email"},
        {1, 1, "S", "S", "SMS/Email a enviar", "En&viar SMS/Email"},
        {0, 0, "N", "N", "", ""},
    };
    for (const Caso &c : casos) {
        // The cases share one database, so the messages of the previous one are removed first.
        contas().exec("DELETE FROM MensagemLog");
        for (int i = 0; i < c.sms; ++i)
            mensagem(1, 0);
        for (int i = 0; i < c.email; ++i)
            mensagem(2, 0);
        // Index 1 switches SMS and index 9 switches e-mail. Both are written in every case, so no
        // value carries over.
        grava("CONTROLE_SMSEMAIL", 1, c.ligaSms);
        grava("CONTROLE_SMSEMAIL", 9, c.ligaEmail);
        // The new window is built before the assignment destroys the old one, so for a moment both
        // exist.
        w = std::make_unique<MdiRequerimento>();
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(w->painel(8)->text(), c.painel) << c.sms << "/" << c.email;
        // The first character of an empty C string is zero, so !*c.painel is true exactly when the
        // panel should be hidden.
        EXPECT_EQ(w->painel(8)->isHidden(), !*c.painel) << c.sms << "/" << c.email;
        EXPECT_EQ(w->menu("mnuEnviarSmsEmail")->isVisible(), *c.menu != 0) << c.menu;
        if (*c.menu) {
            EXPECT_EQ(w->menu("mnuEnviarSmsEmail")->text(), c.menu);
        }
    }
}

TEST_F(Inicio, NewPrintSettingsRowHasBlankHeaders)
{
    ASSERT_TRUE(w->Carrega());
    const db::Rows r = contas().query("SELECT * FROM CONTROLEIMPRESSAO");
    ASSERT_EQ(r.size(), 1);
    // The six header columns hold one blank each, not an empty text.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(r[0].text(QString("Cabec_linha0%1").arg(i)), " ");
}

// The same pair of months is tried at two integration levels: level 1 refuses the start, level 0
// lets it pass.
TEST_F(Inicio, MonthMismatchStopsOnlyIntegratedSystems)
{
    // Accounts closed 09/2023 and requests 08/2023, one month apart.
    controle("1", "202309", "202308");
    EXPECT_FALSE(w->Carrega());
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Atenção...! O Sistema de Ruvado v Eroriza")));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    // The start ended before its audit row.
    EXPECT_EQ(estado().Conexao_Contas, nullptr);

    roteiro.limpa();
    // The swap puts the new window in w first, and the refused one is then destroyed by itself.
    auto outro = std::make_unique<MdiRequerimento>();
    std::swap(w, outro);
    outro.reset();
    // The refusal left no accounts connection, so one is lent for the update and dropped again
    // before the start opens its own.
    estado().Conexao_Contas = outraConexao("CONTAS", "REQUERIM", "ESTACAO1");
    contas().exec("UPDATE Controle SET nivel_integ_sist = '0'");
    estado().Conexao_Contas.reset();
    EXPECT_TRUE(w->Carrega());
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Inicio, ClosingLockKeepsOutWhileAnotherWorkstationIsConnected)
{
    // The lock alone does not keep anyone out; the start is refused when another workstation is
    // connected as well.
    grava("Fechamento", 1, "1");
    {
        // Lives only inside this block, so the other workstation disconnects before the second
        // half.
        auto outra = outraConexao("REQUERIM", "CONTAS", "OUTRA");
        EXPECT_FALSE(w->Carrega());
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_TRUE(roteiro.ultima().texto.contains(
            QString::fromUtf8("O sistema está em processo de fechamento, não é possível acessá-lo deste terminal.")));
        EXPECT_EQ(roteiro.ultima().titulo, "Controle de acesso");
        // Refused before the audit row of the start is written.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
    }
    // The server forgets a closed session a moment later.
    for (int i = 0; i < 100 && !db::otherSessionHosts(*outraConexao("CONTAS", {}, "ESTACAO1"), {"CONTAS", "REQUERIM"},
                                                      {.ownHost = "ESTACAO1"})
                                     .isEmpty();
         ++i)
        QThread::msleep(20);
    // Only this workstation, or a session without a host name: the start goes on.
    auto propria = outraConexao("CONTAS", "REQUERIM", "estacao1");
    // (PostgreSQL sessions always carry a host tag: a blank one is the embedded case.)
    auto semNome = rqtest::usaPostgres() ? nullptr : outraConexao("REQUERIM", "CONTAS", " ");
    roteiro.limpa();
    w = std::make_unique<MdiRequerimento>();
    EXPECT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
    // The lock is only read.
    EXPECT_EQ(LeControle("Fechamento", 1), "1");
    // A workstation that cannot tell its own name cannot start.
    estado().NomeMaquina.clear();
    // The lock is still set, and without a name the start cannot tell its own sessions from
    // others.
    w = std::make_unique<MdiRequerimento>();
    EXPECT_FALSE(w->Carrega());
}

TEST_F(Inicio, UnknownOrMissingOperatorIsRefused)
{
    defineEntregaOperador(MontaEntregaOperador("Fulano de Tal", "FULANO"));
    EXPECT_FALSE(w->Carrega());
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto,
              QString::fromUtf8("O operador \"FULANO\" não está cadastrado no arquivo de configuração deste computador. Verifique...!"));
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Acesso");
    // Controle is still empty, so the operator is checked before the start creates any parameter
    // row there.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Controle").toInt(), 0);

    // An empty hand-off gets its own message, different from that of an unknown identifier.
    defineEntregaOperador(QString());
    roteiro.limpa();
    EXPECT_FALSE(w->Carrega());
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith("Nenhum operador foi informado"));

    // Identifiers compare without case or blanks.
    operador(7, "Fulano de Tal", "fulano");
    // The third argument lists the entries this operator may use, so mnuConsulta shows and
    // mnuCadastros stays hidden.
    defineEntregaOperador(MontaEntregaOperador("Fulano de Tal", " FULANO", {"mnuConsulta"}));
    EXPECT_TRUE(w->Carrega());
    EXPECT_TRUE(w->menu("mnuConsulta")->isVisible());
    EXPECT_FALSE(w->menu("mnuCadastros")->isVisible());
}

// A request database that is there but holds no table (an empty file or
// schema) is named to the clerk as empty or damaged, in words, and the
// start stops before any window runs on it.
TEST_F(Inicio, AnEmptyRequestDatabaseIsReportedAsEmptyOrDamaged)
{
    // The pair is whole after SetUp; only the tables of the request database are taken away.
    esvaziaRequerim();
    EXPECT_FALSE(w->Carrega());
    const QString todas = roteiro.textos().join("\n");
    // Exactly one box: no database error may follow or replace the worded message.
    ASSERT_EQ(roteiro.quantas(), 1) << todas.toStdString();
    EXPECT_EQ(roteiro.ultima().texto,
              QString::fromUtf8("O banco de dados REQUERIM está vazio ou danificado: faltam tabelas do sistema. "
                                "Verifique o banco de dados informado ou entre em contato com o suporte."));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
}

// The developer start refused on an empty database unloads as its other
// refusals do: nothing of the pair is left open.
TEST_F(Inicio, ADeveloperStartOnAnEmptyDatabaseUnloadsLikeItsOtherRefusals)
{
    QString servidor;
    // The file is prepared before the database is emptied, because emptying it on SQLite also
    // releases the fixture's connections.
    const QString f = arquivoDesenvolvimento(servidor);
    esvaziaRequerim();
    EXPECT_FALSE(w->Comando_Provisorio(f));
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("\n").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains(QString::fromUtf8("está vazio ou danificado")))
        << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(estado().Conexao_Requerimento, nullptr);
    EXPECT_EQ(estado().Conexao_Contas, nullptr);
}

TEST_F(Inicio, HandOffComesFromTheClipboardWhichIsCleared)
{
    // SetUp has already supplied a hand-off, which has to go so that the start turns to the
    // clipboard.
    limpaEntregaOperador();
    QGuiApplication::clipboard()->setText(rqtest::entregaAdmin());
    ASSERT_TRUE(w->Carrega());
    EXPECT_EQ(estado().DadosOperador, rqtest::entregaAdmin());
    // Cleared after reading, so the operator's data does not stay where another program could
    // paste it.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(Inicio, WorkstationCursorSetting)
{
    // Only Servidor gives 2. Cliente, an empty value and an unknown one all give 3, so 3 is the
    // default.
    const std::pair<const char *, const char *> casos[] = {{"Servidor", "2"}, {"Cliente", "3"}, {"", "3"}, {"Outro", "3"}};
    for (const auto &[local, cursor] : casos) {
        // The temporary QSettings writes its file when destroyed at the end of this statement, so
        // the value is there before the start reads it.
        QSettings(ArquivoEstacao(), QSettings::IniFormat).setValue("SOFTWARE/KVT/Registro/LocalProc/Local", local);
        w = std::make_unique<MdiRequerimento>();
        ASSERT_TRUE(w->Carrega());
        EXPECT_EQ(estado().TipoCursor, cursor) << local;
        EXPECT_EQ(estado().TipoBloqueio, cursor) << local;
        // This one does not follow the workstation setting: it is 2 in each case.
        EXPECT_EQ(estado().TipoCursor2, "2");
    }
}

TEST_F(Inicio, OperatorMunicipalitiesAndCargo)
{
    // Inserted out of order, so the list 0001, 0002, 0003 shows that the start sorts the codes.
    for (int m : {3, 1, 2})
        contas().exec("INSERT INTO Municipio (cod_municipio, nome_municipio, uf) VALUES (?, 'M', 'SP')", {m});
    contas().exec("INSERT INTO Municipio_operador (Cod_municipio, Cod_operador, Nome_operador, Identificador) VALUES (2, 5, 'Fulano', 'FUL')");
    // The value has blanks around it, which must not keep the setting from counting as on.
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'CONTROLE', 250, ' SIM ')");
    operador(5, "Fulano", "FUL");
    // Beltrano is registered but has no municipality and no cargo, the case where both lists are
    // empty.
    operador(6, "Beltrano", "BEL");
    local->exec("INSERT INTO cargo (codcargo, nomecargo) VALUES (2, 'CAB')");
    local->exec("INSERT INTO operadorcargo (codoperador, codcargo) VALUES (5, 2)");

    // Fulano gets the one municipality assigned to him, the administrator gets all three without
    // any assignment, and Beltrano gets an empty list with no restriction.
    const std::tuple<QString, QString, QString, bool, int> casos[] = {
        {"Fulano", "FUL", "0002", true, 1},
        {"Administrador do Sistema", "ADMIN", "0001, 0002, 0003", true, 0},
        {"Beltrano", "BEL", "", false, 0},
    };
    for (const auto &[nome, id, lista, restringe, cab] : casos) {
        defineEntregaOperador(MontaEntregaOperador(nome, id));
        w = std::make_unique<MdiRequerimento>();
        ASSERT_TRUE(w->Carrega());
        EXPECT_EQ(estado().MunicipiosOperador, lista) << qPrintable(id);
        EXPECT_EQ(estado().RestringeMunicipio, restringe) << qPrintable(id);
        EXPECT_EQ(estado().OperadorCAB, cab) << qPrintable(id);
    }
}

// Two conditions must both hold. The setting is off, then on for the administrator, then on for an
// operator whose rights leave the entry out.
TEST_F(Inicio, GroupPerOperatorEntryNeedsTheSettingAndTheRight)
{
    ASSERT_TRUE(w->Carrega());
    EXPECT_FALSE(w->menu("mnuCadGrupoPorOp")->isVisible());
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 35, "SIM");
    // The setting was written after the menus were built, so it takes a new start to show.
    w = std::make_unique<MdiRequerimento>();
    ASSERT_TRUE(w->Carrega());
    EXPECT_TRUE(w->menu("mnuCadGrupoPorOp")->isVisible());
    operador(8, "Sem Direito", "SEMDIR");
    defineEntregaOperador(MontaEntregaOperador("Sem Direito", "SEMDIR", {"mnucadbairro"}));
    w = std::make_unique<MdiRequerimento>();
    ASSERT_TRUE(w->Carrega());
    EXPECT_FALSE(w->menu("mnuCadGrupoPorOp")->isVisible());
}

TEST_F(Inicio, UnloadStampsTheLastDayOnTheOfficialDatabases)
{
    ASSERT_TRUE(w->Carrega());
    // An old date, so that today's date found afterwards must come from the unload.
    contas().exec("UPDATE Controle SET data_proc_requerimento = ?", {QDate(2001, 1, 1)});
    // Parameters and view name are copied while the program is still running, because closing the
    // window releases its connections.
    db::Params p = estado().parametrosBanco;
    const QString visao = estado().NomeViewRequerimento;
    w->close();
    EXPECT_EQ(estado().Conexao_Contas, nullptr);
    // The official databases are read through new connections, which shows that the changes were
    // stored.
    db::Connection r(p, "REQUERIM", {});
    r.open();
    // The view belongs to one run of the program and is dropped when that run ends.
    EXPECT_FALSE(r.viewExists(visao));
    db::Connection c(p, "CONTAS", {});
    c.open();
    EXPECT_EQ(c.query("SELECT data_proc_requerimento FROM Controle")[0].dateTime("data_proc_requerimento").date(),
              QDate::currentDate());
}

// This start takes server, databases and folders from a text file, and its operator from the
// program itself instead of a hand-off.
TEST_F(Inicio, DeveloperStartReadsItsFile)
{
    const QString raiz = dir.filePath("raiz");
    QString servidor;
    const QString f = arquivoDesenvolvimento(servidor);
    ASSERT_TRUE(w->Comando_Provisorio(f)) << roteiro.textos().join("\n").toStdString();
    const Estado &e = estado();
    EXPECT_TRUE(e.ModoDesenvolvimento);
    EXPECT_TRUE(e.ConfigMDITrabalho);
    EXPECT_EQ(e.Identificador_Operador, "ADMVANDREL");
    EXPECT_EQ(e.DadosOperador, "Administrador do Sistema          admin");
    EXPECT_EQ(e.DirExe_Requerimento, raiz + "/Requerimento");
    // The file says contas in lower case; the state holds the name in upper case.
    EXPECT_EQ(e.NomeBancodeDados_ContasTrabalho, "CONTAS");
    EXPECT_EQ(w->painel(1)->text(), " <VIA FONTE> BD: <CONTAS> E <REQUERIM>  SERVIDOR: " + servidor);
    EXPECT_EQ(w->painel(3)->text(), "VIA FONTE");
    // Every menu as designed.
    EXPECT_TRUE(w->menu("mnuCadastros")->isVisible());
    // The parameter row is created on this route too, as in a normal start.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Controle").toInt(), 1);

    // A file that cannot be found ends the start with false and a box.
    EXPECT_FALSE(w->Comando_Provisorio(dir.filePath("nao_existe.txt")));
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Arquivo ConfigMDI não encontrado para execução em depuração"));
}

TEST(ArquivoLocal, ServerSettingsWithoutARowAndTheServerName)
{
    QTemporaryDir d;
    // There is no fixture here, so the shared state is reset before use and again at the end to
    // keep it from the next test.
    resetEstado();
    estado().DirExe_Vandrel = d.path();
    ASSERT_TRUE(CriaArquivoLocal());
    auto local = AbreArquivoLocal();
    // Without a row LeOrgao must fall back to defaults, which the checks below spell out.
    local->exec("DELETE FROM orgao");
    const DadosOrgao o = LeOrgao(*local);
    EXPECT_EQ(o.BDUtilizado, "0");
    EXPECT_EQ(o.UsuarioBD, "sa");
    EXPECT_EQ(o.SenhaBD, "");
    EXPECT_EQ(o.ConexaoConfiavel, "Yes");
    EXPECT_EQ(o.TimeoutComando, 300);

    struct Caso {
        const char *servidor, *confiavel, *host;
        int porta;
        const char *banco, *usuario;
    };
    // The server name reads as host, optional port and optional database: srv:5433/suite gives
    // srv, 5433 and suite. Absent parts become 5432 and requerimento. A leading slash means a
    // socket folder, so it is not split at its slashes.
    const Caso casos[] = {
        {"srv", "No", "srv", 5432, "requerimento", "op"},
        {"srv:5433", "No", "srv", 5433, "requerimento", "op"},
        {"srv:5433/suite", "No", "srv", 5433, "suite", "op"},
        {"srv/suite", "Yes", "srv", 5432, "suite", ""},
        {"/var/run/postgresql", "yes", "/var/run/postgresql", 5432, "requerimento", ""},
    };
    for (const Caso &c : casos) {
        DadosOrgao s;
        s.BDUtilizado = "1";
        s.NomeServidor = c.servidor;
        // A trusted connection, in either case of the word, leaves user and password blank even
        // though both are filled in here.
        s.ConexaoConfiavel = c.confiavel;
        s.UsuarioBD = "op";
        s.SenhaBD = "pw";
        const db::Params p = ParametrosDoOrgao(s, {}, d.path());
        EXPECT_EQ(p.backend, db::Backend::PostgreSQL) << c.servidor;
        EXPECT_EQ(p.pgHost, c.host) << c.servidor;
        EXPECT_EQ(p.pgPort, c.porta) << c.servidor;
        EXPECT_EQ(p.pgDatabase, c.banco) << c.servidor;
        EXPECT_EQ(p.pgUser, c.usuario) << c.servidor;
        EXPECT_EQ(p.pgPassword, *c.usuario ? "pw" : "") << c.servidor;
    }
    // The default row has BDUtilizado 0, which selects SQLite files in the folder passed as the
    // last argument.
    const db::Params embutido = ParametrosDoOrgao(o, {}, d.path());
    EXPECT_EQ(embutido.backend, db::Backend::SQLite);
    EXPECT_EQ(embutido.sqliteDir, d.path());
    resetEstado();
}

// Starts twice on one folder: the first start creates everything, the second must find it
// unchanged.
TEST(PrimeiraExecucao, FreshWorkstationCreatesBothDatabasesAndTheSettingsFile)
{
    if (rqtest::usaPostgres())
        GTEST_SKIP() << "the embedded databases only";
    QTemporaryDir d;
    // Does by hand what the fixture does elsewhere, but without creating any database, since
    // creating them is what is tested.
    resetEstado();
    Define_NomesSistema("requerimento");
    qputenv("RQ_DADOS", d.path().toUtf8());
    defineArquivoEstacao({});
    defineEntregaOperador(rqtest::entregaAdmin());
    estado().NomeMaquina = "ESTACAO1";
    estado().parametrosBanco.applicationTag = "ESTACAO1";
    caixa::Roteiro r;
    {
        MdiRequerimento w;
        ASSERT_TRUE(w.Carrega()) << r.textos().join("\n").toStdString();
        // No company, city or state yet: no bare brackets or dash.
        EXPECT_EQ(w.painel(1)->text().trimmed(), "");
        EXPECT_EQ(w.painel(2)->text(), "");
        // A recognisable number, looked up again after the second start to show that the databases
        // were kept and not created anew.
        estado().Conexao_Requerimento->exec("INSERT INTO UltNum_Pedido (indice, num_pedido) VALUES (2, 77)");
        // The accounts-side rows no window of ours writes: both months closed
        // up to the month before, the sanitation segment, the charging kinds.
        db::Connection &c = *estado().Conexao_Contas;
        const db::Row k = c.query("SELECT Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, ident_empresa "
                                  "FROM Controle WHERE cod_controle = 1")
                              .front();
        // The month before today, as yyyyMM: in March 2024 it would be 202402.
        const QString anterior = QDate::currentDate().addMonths(-1).toString("yyyyMM");
        EXPECT_EQ(k.text("Data_ult_fech").trimmed(), anterior);
        EXPECT_EQ(k.text("Data_ult_fech_Requerimento").trimmed(), anterior);
        EXPECT_EQ(k.text("tipo_autarquia"), "2");
        EXPECT_EQ(k.text("ident_empresa"), "0000");
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Tipo_cobranca").toInt(), TiposCobrancaPadrao().size());
        EXPECT_EQ(c.scalar("SELECT descricao FROM Tipo_cobranca WHERE tipoPadrao = 'S'").toString(), "NORMAL");
        // Nothing invented: no customer, billing service or price.
        for (const char *t : {"Usuario", "Servico", "Servico_aux"})
            EXPECT_EQ(c.scalar(QString("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
        w.close();
    }
    for (const char *f : {"CONTAS.sqlite", "REQUERIM.sqlite", "VANDREL.sqlite", "estacao.ini"})
        EXPECT_TRUE(QFile::exists(d.filePath(f))) << f;
    // Customer data and the server password: owner only.
    for (const char *f : {"CONTAS.sqlite", "REQUERIM.sqlite", "VANDREL.sqlite"})
        EXPECT_EQ(QFile::permissions(d.filePath(f)) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions()) << f;
    // A second start finds and keeps everything.
    {
        MdiRequerimento w;
        ASSERT_TRUE(w.Carrega());
        EXPECT_EQ(estado().Conexao_Requerimento->scalar("SELECT num_pedido FROM UltNum_Pedido WHERE indice = 2").toInt(), 77);
        auto local = AbreArquivoLocal();
        // Still one operator after two starts: the administrator of the hand-off was registered
        // once.
        const db::Rows op = local->query("SELECT * FROM Operador");
        ASSERT_EQ(op.size(), 1);
        EXPECT_EQ(op[0].text("identificador"), "ADMIN");
        EXPECT_EQ(op[0].text("administrador"), "S");
        w.close();
    }
    // One Roteiro spans both starts, so neither may have shown a box.
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
    limpaEntregaOperador();
    qunsetenv("RQ_DADOS");
    resetEstado();
}

TEST(PrimeiraExecucao, TheProgramShowsItsMainWindow)
{
    if (rqtest::usaPostgres())
        GTEST_SKIP() << "the embedded databases only";
    QTemporaryDir d;
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath("../src/requerimento");
    ASSERT_TRUE(QFile::exists(programa));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RQ_DADOS", d.path());
    // The offscreen platform draws without a display, so the window can be captured on a machine
    // that has none.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const QString captura = d.filePath("janela.png");
    p.start(programa, {"--smoke", "--captura", captura, "--operador", rqtest::entregaAdmin()});
    // Up to 60 seconds, enough for a first start that also creates the databases.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("Tirabol"));
    const QImage img(captura);
    // A capture that was not written loads as a null image of width 0, so this also shows that the
    // file exists.
    EXPECT_GE(img.width(), 640);

    // Without a known operator the program stops and says why.
    QProcess q;
    // Runs on the folder the first process filled, so the operator is the only thing wrong with
    // this start.
    q.setProcessEnvironment(env);
    q.start(programa, {"--smoke", "--operador", rq::MontaEntregaOperador("X", "NINGUEM")});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_NE(q.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(q.readAllStandardError()).contains("NINGUEM"));
}

// A start refused because a database cannot be written (either file read
// only, or the folder) shows its box and ends with code 1: the connections
// close before main returns, not at static destruction, where they crashed.
TEST(PrimeiraExecucao, AStartRefusedForADatabaseThatCannotBeWrittenEndsCleanly)
{
    if (rqtest::usaPostgres())
        GTEST_SKIP() << "the embedded databases only";
    // Root writes whatever the permissions say: the program runs as nobody.
    const bool raiz = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (raiz && setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is needed to run the program as another user";
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath("../src/requerimento");
    QTemporaryDir d;
    // QTemporaryDir opens its folder to the owner alone. The other user must be able to pass
    // through it to reach dados.
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                        QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString dados = d.filePath("dados");
    ASSERT_TRUE(QDir().mkpath(dados));
    if (raiz) {
        // The data folder is handed to the user the program will run as, so the first run can
        // create its files there.
        ASSERT_EQ(::chown(QFile::encodeName(dados).constData(), 65534, 65534), 0);
    }
    // Runs the program once and returns its exit code, with -1 for a crash and -2 for a timeout,
    // so that neither can be taken for the expected 1.
    auto roda = [&](QString *erro) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RQ_DADOS", dados);
        env.insert("HOME", dados);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        const QStringList args{"--smoke", "--operador", rqtest::entregaAdmin()};
        if (raiz)
            p.start(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", programa} + args);
        else
            p.start(programa, args);
        if (!p.waitForFinished(60000))
            return -2;
        *erro = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString erro;
    // A first run with everything writable creates the databases; without it the cases below would
    // have no files to protect.
    ASSERT_EQ(roda(&erro), 0) << erro.toStdString();
    const auto rw = QFile::ReadOwner | QFile::WriteOwner;
    const auto pasta = rw | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    struct Caso {
        // Each case holds the path, the permissions that block writing and the ones to put back.
        const char *nome;
        QString caminho;
        QFile::Permissions danificado, certo;
    };
    const Caso casos[] = {{"CONTAS read only", dados + "/CONTAS.sqlite", QFile::ReadOwner, rw},
                          {"REQUERIM read only", dados + "/REQUERIM.sqlite", QFile::ReadOwner, rw},
                          {"folder read only", dados, pasta & ~QFile::Permissions(QFile::WriteOwner), pasta}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Asserted, because with the permissions unchanged the program would start normally and
        // the case would prove nothing.
        ASSERT_TRUE(QFile::setPermissions(c.caminho, c.danificado));
        EXPECT_EQ(roda(&erro), 1) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromUtf8("Não é possível gravar no banco de dados"))) << erro.toStdString();
        // Put back before the next case, so each refusal has a single cause and the folder can be
        // removed at the end.
        QFile::setPermissions(c.caminho, c.certo);
    }
}

TEST(PrimeiraExecucao, WithoutADisplayTheProgramSaysWhatItNeeds)
{
    QTemporaryDir d;
    QProcess p;
    // The environment has the display and platform variables taken out, whatever the machine
    // running the tests has set.
    p.setProcessEnvironment(rqtest::ambienteSemTela(d.path()));
    p.start(rqtest::programa(), {"--operador", rqtest::entregaAdmin()});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A normal exit is checked apart from the code, since an abort inside Qt would also end the
    // process.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString erro = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Trimmed first, so the final line break does not count: the message must fit on one line.
    EXPECT_FALSE(erro.contains('\n')) << erro.toStdString();
    EXPECT_TRUE(erro.contains("QT_QPA_PLATFORM")) << erro.toStdString();
    EXPECT_TRUE(QDir(d.path()).isEmpty()); // nothing created
}

TEST(PrimeiraExecucao, QtsOwnTextsNumbersAndDatesAreBrazilian)
{
    // A default-constructed QLocale takes the default in force, so this keeps the old one to
    // restore at the end.
    const QLocale antes;
    QTranslator *t = rq::CarregaTraducoes(*QCoreApplication::instance());
    ASSERT_TRUE(t) << "qtbase_pt_BR not installed";
    // Texts are looked up by Qt's own context names, which shows that Qt's catalogue is loaded and
    // not just the program's words.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Imprimir");
    // 1234.5 with two decimals becomes 1.234,50: a point for thousands and a comma for decimals.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1.234,50");
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat), "05/03/2024");
    // The translator is removed from the application before it is deleted, and the locale is
    // restored, so later tests see neither.
    QCoreApplication::removeTranslator(t);
    delete t;
    QLocale::setDefault(antes);
}
