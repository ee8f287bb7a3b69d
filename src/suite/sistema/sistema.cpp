/*
 * Housekeeping and look-ups around the accounts database: checks that databases, columns, indexes
 * and folder entries exist, upkeep of temporary tables and numbering triggers, links to two other
 * databases, and answers drawn from the latest closing and payment lots. The work mostly runs on
 * the connections held in rq::estado(), which must be set beforehand. Several routines run inside
 * rq::Protecao and turn a failure into a plain false or 0, while others let the error reach their
 * caller. The receipts link lives in a named Qt connection and a flag, managed by its own open and
 * close functions.
 */
#include "suite/sistema/sistema.h"

#include "common/bancos_servidor.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/pix.h"
#include "common/regras.h"
#include "platform/db/sessoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace suite {

namespace {

// Dereferenced without a test, so the accounts connection must exist before any routine here is
// called.
db::Connection &contas() { return *rq::estado().Conexao_Contas; }

QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

// The false asks for a read; the setting is looked up under the accounts system's own code.
QString leAjuste(const QString &tela, int indice)
{
    return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
}

// A name from the catalogue as SQL text, whatever it holds.
QString citado(const QString &nome) { return '"' + QString(nome).replace('"', "\"\"") + '"'; }

// The base tables of a connection's own database.
QStringList tabelasDe(db::Connection &c)
{
    // The names are gathered into a list first, so callers can drop tables while they go through
    // it.
    const db::Rows rows = c.query(c.dialect().baseTables());
    QStringList out;
    for (const db::Row &r : rows)
        out << r.textAt(0);
    return out;
}

} // namespace

// `avisa` is taken by reference but just read: any non-zero value asks for the warning.
bool Confere_BancoDados(const QString &nome, int &avisa)
{
    return rq::Verifica_BancoDados(nome.trimmed(), avisa != 0);
}

bool Existe_Campo(const QString &tabela, const QString &campo, db::Connection &conexao)
{
    bool existe = false;
    rq::Protecao p;
    // A failure the clerk gave up answers "not there": the caller learns nothing it could rely on.
    if (!p([&] { existe = conexao.tableExists(tabela) && conexao.columnExists(tabela, campo); }))
        return false;
    return existe;
}

bool Existe_Indice(const QString &tabela, const QString &indice)
{
    // An index may be stored under its own name or with the table's in front: for table "conta"
    // and index "ref", both "ref" and "conta_ref" are tried.
    const QString t = tabela.trimmed(), i = indice.trimmed();
    bool existe = false;
    rq::Protecao p;
    if (!p([&] { existe = contas().indexExists(t, i) || contas().indexExists(t, t + "_" + i); }))
        return false;
    return existe;
}

// True when the folder holds an entry called `nome`, file or folder, in any letter case. A failed
// listing and a missing entry both answer false.
bool Existe_PastaServidor(const QString &pasta, const QString &nome)
{
    QStringList nomes;
    rq::Protecao p;
    if (!p([&] {
            // Emptied inside the protected block, so a repeated run does not add to names left by
            // a failed one.
            nomes.clear();
            // With file databases the folder is read from this machine. Otherwise pg_ls_dir reads
            // it on the server, so `pasta` must be a path as the server sees it.
            if (contas().params().databasesAreFiles()) {
                nomes = QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            } else {
                for (const db::Row &r : contas().query("SELECT pg_ls_dir(?)", {pasta}))
                    nomes << r.textAt(0);
            }
        }))
        return false;
    for (const QString &n : nomes)
        if (n.toUpper() == nome.toUpper())
            return true;
    return false;
}

// Walks the period month by month and stops at the first database that is not there. `meses`
// returns the number of months looked at, the failing one included. A period that ends in a month
// before its start is not walked: the answer is true with 0 months.
bool Verifica_BDFechamentoAnexado(const QDate &dataInicio, const QDate &dataFim, const QString &refUltFech,
                                  bool verificaReq, int &meses)
{
    const rq::Estado &e = rq::estado();
    // Counts both end months: November 2023 to February 2024 gives 12 + 2 - 11 + 1 = 4.
    const int total = (dataFim.year() - dataInicio.year()) * 12 + dataFim.month() - dataInicio.month() + 1;
    const QDate fechado = QDate::fromString(refUltFech.trimmed() + "01", "yyyyMMdd");
    // The open month follows the last closed one: "202403" gives 01/04/2024. If the reference
    // cannot be read, the date stays null and valid months are treated as closed.
    const QDate aberto = fechado.isValid() ? fechado.addMonths(1) : QDate();
    meses = 0;
    QDate mes = dataInicio;
    for (int i = 0; i < total; ++i, mes = mes.addMonths(1)) {
        ++meses;
        // `mes` keeps the day of dataInicio and `aberto` is a first of the month, so the open
        // month is recognised when the period starts on day 1.
        const bool mesAberto = mes == aberto;
        const QString sufixo = mes.toString("MMyyyy");
        // The open month lives in the current databases, a closed one in its own: March 2024 is
        // looked for as CC032024 and, if asked, REQ032024.
        QStringList nomes{mesAberto ? e.NomeBancodeDados_Contas : "CC" + sufixo};
        if (verificaReq)
            nomes << (mesAberto ? e.NomeBancodeDados_Requerimento : "REQ" + sufixo);
        for (const QString &nome : nomes) {
            if (!contas().databaseExists(nome)) {
                caixa::MsgBox(QString::fromUtf8("O banco de dados %1 informado dentro do período, não está anexado.\n"
                                                "Operação cancelada!")
                                  .arg(nome),
                              caixa::Critico, "Controle de Dados");
                return false;
            }
        }
        // Months after the open one have no database of their own yet, so the walk ends here with
        // success.
        if (mesAberto)
            break;
    }
    return true;
}

// Stores the command as a row and hands its number to the support program. Returns that number, or
// 0 when the insert failed.
qint64 Enfileira_ComandoSQL(const QString &comando, const QString &modulo, const QString &rotina)
{
    qint64 id = 0;
    rq::Protecao p;
    if (!p([&] {
            id = contas()
                     .scalar("INSERT INTO tbProgSuporteVandrelFilaSQL (dsComando, dtInclusao, dsModulo, dsRotina) "
                             "VALUES (?, ?, ?, ?) RETURNING idProgSuporteVandrelFilaSQL",
                             {comando, QDateTime::currentDateTime(), modulo, rotina}, 0)
                     .toLongLong();
        }))
        return 0;
    // The program is started after the insert, since the row's number is what it is given to work
    // on.
    if (id >= 1)
        rq::Inicia_ProgSuporte("17", QString::number(id));
    return id;
}

void subBDTruncarLOG(const QString &NomeBanco)
{
    rq::Estado &e = rq::estado();
    if (!e.parametrosBanco.databasesAreFiles())
        return; // the server keeps its own log
    const bool todos = NomeBanco.trimmed().isEmpty() || NomeBanco.trimmed().compare("TODOS", Qt::CaseInsensitive) == 0;
    const QStringList nomes = todos ? rq::ListaBancosServidor(e.parametrosBanco) : QStringList{NomeBanco.trimmed()};
    for (const QString &nome : nomes) {
        // A database the run already has open is compacted through that same connection rather
        // than through a second one.
        db::Connection *propria = nullptr;
        if (nome.compare(e.NomeBancodeDados_Contas, Qt::CaseInsensitive) == 0)
            propria = e.Conexao_Contas.get();
        else if (nome.compare(e.NomeBancodeDados_Requerimento, Qt::CaseInsensitive) == 0)
            propria = e.Conexao_Requerimento.get();
        if (propria) {
            // SQLite refuses VACUUM inside a transaction, so a database with one open is passed
            // over without a message.
            if (propria->transactionDepth() == 0)
                propria->exec("VACUUM");
            continue;
        }
        // Checked before opening, because SQLite by default creates a file that is missing.
        if (!QFileInfo::exists(e.parametrosBanco.sqliteFile(nome)))
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Banco de dados não encontrado: %1").arg(nome));
        db::Connection c(e.parametrosBanco, nome, QString());
        c.open();
        c.exec("VACUUM");
    }
}

// Switches the numbering triggers off (`desligar` not 0) or on (0) within the caller's open
// transaction. `forcaDesligar` comes last and wins: with `desligar` 0 the triggers are first
// switched on, then off again. It does nothing unless TriggerSeqConta is "S".
void Liga_Desliga_TriggersSeqConta(int desligar, bool &forcaDesligar)
{
    rq::Estado &e = rq::estado();
    if (e.TriggerSeqConta != "S")
        return;
    // The switch lives in the caller's transaction: the connection holding it
    // reaches both databases.
    db::Connection *c = e.Conexao_Contas.get();
    // The accounts connection is preferred; the requests one is taken when it alone has a
    // transaction open.
    if ((!c || c->transactionDepth() == 0) && e.Conexao_Requerimento && e.Conexao_Requerimento->transactionDepth() > 0)
        c = e.Conexao_Requerimento.get();
    if (!c)
        return;
    const QString req = e.NomeBancodeDados_Requerimento, cc = e.NomeBancodeDados_Contas;
    const bool nasContas = c == e.Conexao_Contas.get();
    // Pairs each table's switch with the trigger whose presence is tested. The requests trigger is
    // kept apart because it lives in the other database.
    const std::array<std::pair<int, const char *>, 3> dasContas{{{rq::SeqContaEspelhoConta, "TGR_SEQCONTA_ESPELHO_CONTA_2"},
                                                                 {rq::SeqContaDAEspelhoConta, "TGR_SEQCONTA_DA_ESPELHO_CONTA_2"},
                                                                 {rq::SeqContaContaArraste, "TGR_SEQCONTA_CONTAARRASTE_2"}}};
    const char *doReq = "TGR_SEQCONTA_ESPELHO_CONTA_REQ_2";
    const auto existe = [&](const char *gatilho, bool doRequerimento) {
        // A trigger in the connection's own database is looked up without a qualifier, one in the
        // other database by that database's name. From the accounts connection, a requests trigger
        // is therefore sought under `req`.
        return c->triggerExists(gatilho, doRequerimento == !nasContas ? QString() : (doRequerimento ? req : cc));
    };
    if (c->transactionDepth() == 0) {
        rq::Protecao p;
        // Thrown inside Protecao so that the refusal is handled like any database failure. No
        // switch has been touched at this point.
        p([] {
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Os gatilhos de numeração de guias só são "
                                                                    "ligados ou desligados dentro de uma transação."));
        });
        return;
    }
    // Inside the caller's transaction a failure is the caller's: it rolls
    // back first and only then shows the box.
    if (desligar != 0) {
        // Switching off does not ask whether the triggers exist, while switching on below acts
        // just on those found.
        for (const auto &[tabela, nome] : dasContas)
            rq::DesligaTriggerSeqConta(*c, tabela, true);
        rq::DesligaTriggerSeqConta(*c, rq::SeqContaEspelhoContaReq, true);
    } else {
        for (const auto &[tabela, nome] : dasContas)
            if (existe(nome, false))
                rq::DesligaTriggerSeqConta(*c, tabela, false);
        if (existe(doReq, true))
            rq::DesligaTriggerSeqConta(*c, rq::SeqContaEspelhoContaReq, false);
    }
    if (forcaDesligar) {
        for (const auto &[tabela, nome] : dasContas)
            rq::DesligaTriggerSeqConta(*c, tabela, true);
        if (existe(doReq, true))
            rq::DesligaTriggerSeqConta(*c, rq::SeqContaEspelhoContaReq, true);
    }
}

// Drops or empties the temporary tables of both databases, provided no other workstation is
// connected. The requests database is finished first, so a refusal during the accounts part leaves
// the requests drops in place.
bool Limpa_TabelasTemporarias()
{
    rq::Estado &e = rq::estado();
    db::Connection &cc = *e.Conexao_Contas;
    db::Connection &req = *e.Conexao_Requerimento;
    const QStringList bancos{e.NomeBancodeDados_Contas, e.NomeBancodeDados_Requerimento};
    // Hosts connected to either database, this machine left out. It is a function because the
    // question is asked three times.
    const auto outras = [&] { return db::otherSessionHosts(cc, bancos, {.ownHost = e.NomeMaquina}); };
    // Returns false so that a caller can show the box and leave in one statement.
    const auto recusa = [](const QStringList &estacoes) {
        caixa::MsgBox(QString::fromUtf8("Há outras estações conectadas ao banco de dados (%1).\n"
                                        "As tabelas temporárias só são limpas com todas as estações desconectadas.")
                          .arg(estacoes.join(", ")),
                      caixa::Informacao, "Controle de Dados");
        return false;
    };
    QStringList conectadas = outras();
    if (!conectadas.isEmpty())
        return recusa(conectadas);
    // A workstation may connect between that look and the drops: each
    // database's drops are undone unless no one else is connected once they
    // are done (a table created after its list was read is not dropped).
    {
        // Without the commit below, the transaction is rolled back at the end of the block and the
        // dropped tables come back.
        db::Transaction t(req);
        for (const QString &nome : tabelasDe(req))
            if (nome.left(14).trimmed().toUpper() == "TEMPORARIOREQ_")
                req.exec("DROP TABLE " + citado(nome));
        conectadas = outras();
        if (conectadas.isEmpty())
            t.commit();
    }
    if (!conectadas.isEmpty())
        return recusa(conectadas);
    // The patterns of the accounts side's own work tables ("_" was any one character).
    static const QRegularExpression descartaveis(
        QStringLiteral("^(TEMP.\\d{14}|TEMPHONORARIO..*|TEMPCORRECOES..*|TEMPORARIOCC..*|TEMPSERVICO..*|"
                       "LEITURAS.TEMP..*|TEMPFATURAMENTOPLANILHA..*)$"));
    // These fixed names (TEMPORARIO, TEMPORARIO2 to TEMPORARIO10 and the three below) keep their
    // structure: their rows are deleted, but the tables are not dropped.
    QStringList compartilhadas{"TEMPORARIO"};
    for (int i = 2; i <= 10; ++i)
        compartilhadas << QString("TEMPORARIO%1").arg(i);
    compartilhadas << "TEMPORARIO_CONTA" << "TEMPORARIO_REAVISO" << "TEMP_ESTUDOARRECADACAO";
    {
        db::Transaction t(cc);
        for (const QString &nome : tabelasDe(cc)) {
            const QString n = nome.toUpper();
            if (compartilhadas.contains(n))
                cc.exec("DELETE FROM " + citado(nome));
            else if (descartaveis.match(n).hasMatch())
                cc.exec("DROP TABLE " + citado(nome));
        }
        conectadas = outras();
        if (conectadas.isEmpty())
            t.commit();
    }
    // recusa always answers false, so the result is true just when no one else was connected at
    // the last look.
    return conectadas.isEmpty() || recusa(conectadas);
}

// ---------------------------------------------------------------------------

namespace {

const char *const kConexaoRecebimento = "rq_recebimento";
// True after a successful open and until Fecha_BDRecebimento; while it is true, opening again does
// nothing.
bool gRecebimentoAberto = false;

// Compares the 16-byte header of an SQLite file. The explicit length matters because the last byte
// is a zero, where a plain C string would stop. A shorter or unreadable file gives false.
bool arquivoEmbutido(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

// Needs the data file and the receipts program itself, with or without ".exe". When something is
// missing it shows a box and returns normally, so callers learn the outcome from
// BDRecebimento_Aberto.
void Abre_BDRecebimento()
{
    if (gRecebimentoAberto)
        return;
    rq::Estado &e = rq::estado();
    const QDir pastaBD(e.Diretorios_BD.value(911)), pastaExe(e.Diretorios_Exe.value(911));
    const QString programa = QStringLiteral("KVTRecebimento");
    const QString arquivo = pastaBD.filePath("Recebime.mdb");
    // The setting is tested for emptiness because QDir takes an empty path as the current folder,
    // where a file of that name might happen to be.
    if (e.Diretorios_BD.value(911).isEmpty() || !QFileInfo::exists(arquivo) ||
        !(QFileInfo::exists(pastaExe.filePath(programa + ".exe")) || QFileInfo::exists(pastaExe.filePath(programa)))) {
        caixa::MsgBox(QString::fromUtf8("Verifique as configurações de diretório do Sistema de Recebimento!"),
                      caixa::Informacao, "Controle de dados");
        return;
    }
    rq::Protecao p;
    p([&] {
        // An earlier attempt that failed to open leaves its connection name registered; this
        // clears it before the name is added again.
        Fecha_BDRecebimento();
        bool aberto = false;
        // The header is tested first because SQLite may open a file of another format without
        // complaint and fail at the first query.
        if (arquivoEmbutido(arquivo)) {
            QSqlDatabase bd = QSqlDatabase::addDatabase("QSQLITE", kConexaoRecebimento);
            bd.setDatabaseName(arquivo);
            bd.setConnectOptions("QSQLITE_OPEN_READONLY=0");
            aberto = bd.open();
        }
        if (aberto)
            gRecebimentoAberto = true;
        else
            caixa::MsgBox(QString::fromUtf8("Banco de dados do sistema de recebimento não encontrato.Verifique!"),
                          caixa::Critico, "Controle de dados");
    });
}

bool BDRecebimento_Aberto() { return gRecebimentoAberto; }

// The false keeps Qt from opening the connection as a side effect. When the name is not
// registered, the result is an invalid database.
QSqlDatabase Conexao_Recebimento() { return QSqlDatabase::database(kConexaoRecebimento, false); }

void Fecha_BDRecebimento()
{
    // The inner block ends the life of `bd` before removeDatabase, since Qt warns of a connection
    // still in use while a handle to it exists. Copies obtained from Conexao_Recebimento must be
    // gone by then too.
    if (QSqlDatabase::contains(kConexaoRecebimento)) {
        {
            QSqlDatabase bd = QSqlDatabase::database(kConexaoRecebimento, false);
            bd.close();
        }
        QSqlDatabase::removeDatabase(kConexaoRecebimento);
    }
    gRecebimentoAberto = false;
}

// Builds the connection data from five stored settings and tries it once. The caller gets the
// parameters, not an open connection; any failure shows one box and gives nullopt.
std::optional<ConexaoVeltor> Conecta_BDVeltor()
{
    const auto le = [](int i) { return leAjuste("CONTROLE_BDSERQUIA", i); };
    const QString servidor = le(1).trimmed(), banco = le(2).trimmed(), login = le(3), senha = le(4);
    const bool autenticado = le(5) == "SQL";
    ConexaoVeltor v;
    // Starts from the run's own parameters, so whatever is not replaced below, such as user and
    // password when the fifth setting is not "SQL", stays the same.
    v.params = rq::estado().parametrosBanco;
    v.banco = banco;
    try {
        // A name, never a path: it picks a file or a schema.
        static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!nomeValido.match(banco).hasMatch())
            throw db::Error(db::ErrorKind::Connection, "VELTOR");
        // No server name means a database file, which must already exist. Otherwise the name is
        // looked for on the given PostgreSQL host.
        if (servidor.isEmpty()) {
            v.params.backend = db::Backend::SQLite;
            if (!QFileInfo::exists(v.params.sqliteFile(banco)))
                throw db::Error(db::ErrorKind::Connection, "VELTOR");
        } else {
            v.params.backend = db::Backend::PostgreSQL;
            v.params.pgHost = servidor;
            if (autenticado) {
                v.params.pgUser = login.trimmed();
                v.params.pgPassword = senha;
            }
        }
        // Opened just to prove that the data work; the connection ends with the try block.
        db::Connection teste(v.params, banco, QString());
        teste.open();
    } catch (const std::exception &) {
        caixa::MsgBox(QString::fromUtf8("Erro ao conectar no banco de dados do VELTOR!"), caixa::Critico,
                      "Controle de dados");
        return std::nullopt;
    }
    return v;
}

// Finds the custom agreements still due in the month being processed and writes one audit line for
// each that has a stored statement.
void Aplica_ConvenioPersonalizado()
{
    const rq::Estado &e = rq::estado();
    const auto auditaConvenio = [&e](const QString &motivo) {
        rq::Grava_Auditoria("0", "186", " ", " ", " ", agora(),
                            QString::fromUtf8("Erro ao aplicar convênio personalizado: ") + motivo, "0", "N",
                            rq::operadorAuditoria(), e.NomeExecutavel, "frmFechamento");
    };
    const auto aplica = [&] {
        const QString fech = rq::UltimoMesFechado(
            contas().scalar("SELECT Data_ult_fech FROM Controle WHERE cod_controle = 1").toString().trimmed());
        // The month after the last closed one, as its first day, to be compared with the limit
        // below.
        const QDate processamento = QDate::fromString(rq::MesSeguinte(fech, 32) + "01", "yyyyMMdd");
        const QString ultimo = leAjuste("Integracao_Personalizado", 1).trimmed();
        // The first setting holds the last month of validity as MMyyyy. A blank, unreadable or
        // earlier one ends the routine, while the month being processed itself still counts.
        const QDate mesUltimo = QDate::fromString("01" + ultimo, "ddMMyyyy");
        if (ultimo.isEmpty() || !mesUltimo.isValid() || mesUltimo < processamento)
            return;
        if (leAjuste("Integracao_Personalizado", 2).trimmed().isEmpty())
            return;
        for (const db::Row &r : contas().query("SELECT valor FROM ControleTelas WHERE tela = 'Integracao_Personalizado' "
                                               "AND indice > 1 ORDER BY sistema, indice")) {
            // The setting's value is an agreement's description. If several match, the one with
            // the lowest code is taken.
            const db::Rows conv = contas().query("SELECT ClausulaSQL_Cadastro FROM convenio WHERE codconvenio > 0 AND "
                                                 "Tipo = '1' AND descricao = ? ORDER BY codconvenio LIMIT 1",
                                                 {r.textAt(0)});
            if (conv.isEmpty() || rq::Busca_InstrucaoSQL(conv.front().textAt(0)).trimmed().isEmpty())
                continue;
            // Stored statements are never run from here: the closing clerk sees
            // what was left to do in the audit.
            auditaConvenio(QString::fromUtf8("instrução armazenada não executada"));
        }
    };
    rq::Protecao p;
    QString falha;
    const bool feito = p([&] {
        try {
            aplica();
        } catch (const std::exception &x) {
            // The text is kept before rethrowing, because Protecao handles the exception and the
            // audit below still needs the reason.
            falha = rq::DescricaoFalha(x);
            throw;
        }
    });
    if (!feito && (p.resposta == 1 || p.resposta == 2))
        auditaConvenio(falha);
}

// The date of the latest lot in situation 1, less the configured days, or a finished day when that
// is later. With 1 day to take off, a lot of 10/05 gives 09/05; a finished day of 12/05 gives
// 11/05 and wins.
QDate Busca_DataUltBaixa(const QString &nomeForm)
{
    const rq::Estado &e = rq::estado();
    const int dias = int(contas().scalar("SELECT SubDiasUltLoteAtualiz FROM Controle WHERE cod_controle = 1", {}, 0)
                             .toLongLong());
    const QVariant ult = contas().scalar("SELECT MAX(dt_pagto) FROM capa_lote WHERE situacao = 1");
    const QDateTime lote = rq::ParaDataHora(ult);
    // When there is no lot, today is used as it is, without taking the days off.
    const QDate dataLote = lote.isValid() ? lote.date().addDays(-dias) : QDate::currentDate();
    if (leAjuste("FINALIZADIA", 1) == "S") {
        const QString texto = leAjuste("FINALIZADIA", 2).trimmed();
        QDate dia = QDate::fromString(texto, "dd/MM/yyyy");
        if (!dia.isValid())
            dia = rq::ParaDataHora(texto).date();
        if (dia.isValid()) {
            dia = dia.addDays(-dias);
            // The finished day has had the same days taken off, so the two compare on equal terms.
            // On a tie the lot's date is returned and nothing is audited.
            if (dia > dataLote) {
                rq::Grava_Auditoria("0", "511", " ", " ", " ", agora(),
                                    QString::fromUtf8("Consultou e utilizou data de Dia Finalizado de recebimento de "
                                                      "arquivo de baixa.(Não usou data da ultima Capa_lote, mais sim "
                                                      "do dia finalizado)."),
                                    "0", "N", rq::operadorAuditoria(), e.NomeExecutavel, nomeForm);
                return dia;
            }
        }
    }
    return dataLote;
}

// True means the caller must stop: readings of the month after the last closed one exist on a
// route in situation '3', and the box has already been shown. False when the feature is switched
// off or the control row is missing.
bool Verifica_LeituraComImpressao(const FiltroLeitura &filtro)
{
    const rq::Estado &e = rq::estado();
    const db::Rows ctl = contas().query("SELECT LeituraComImpConta, Data_ult_fech FROM Controle WHERE cod_controle = 1");
    if (ctl.isEmpty() || ctl.front().integer("LeituraComImpConta") == 0)
        return false;
    const QString referencia = rq::MesSeguinte(rq::UltimoMesFechado(ctl.front().text("Data_ult_fech").trimmed()), 35);
    QString sql = "SELECT 1 FROM leitura_e_outros WHERE cod_servico IN (?, ?) AND data_ref = ? AND quadrante_zona IN "
                  "(SELECT quadrante_zona FROM rota_leitura WHERE situacao = '3')";
    // The binds follow the order of the question marks: two services, the reference, then the
    // optional filters as they are appended. A service parameter that is not a number becomes 0.
    db::Binds b{e.ParamControle062.trimmed().toInt(), e.ParamControle063.trimmed().toInt(), referencia};
    if (filtro.cod_ligacao) {
        sql += " AND cod_ligacao = ?";
        b << *filtro.cod_ligacao;
    }
    if (filtro.quadrante_zona) {
        sql += " AND quadrante_zona = ?";
        b << *filtro.quadrante_zona;
    }
    // LIMIT is added last, after the optional conditions; one matching row is enough to block.
    if (contas().query(sql + " LIMIT 1", b).isEmpty())
        return false;
    caixa::MsgBox(QString::fromUtf8("Atenção...! Não será permitido prosseguir. Existem ligações que estão em processo "
                                    "de leitura/impressão simultanea.\rReceba o arquivo do coletor para depois "
                                    "prosseguir."),
                  caixa::Critico, "Controle de Dados");
    return true;
}

} // namespace suite
