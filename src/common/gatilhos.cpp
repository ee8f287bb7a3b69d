/*
 * Gives registered payment slips their numbers through database triggers: when a guide row is
 * written, a trigger draws the next number, stores it in the row and queues a registration in
 * GuiasComRegistro. One rule table drives two implementations. On SQLite the triggers call a C
 * function that applies the rule step by step; on PostgreSQL the same steps are generated as
 * PL/pgSQL text, so a change to the logic has to be made in both. Callers can switch a rule off
 * inside a transaction, with the state held in a map per SQLite connection or in a
 * transaction-local PostgreSQL setting. The accounts triggers have to be created before the
 * request ones on PostgreSQL, because the latter call the accounts database's number function.
 */
#include "common/gatilhos.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "platform/db/sqlitefold.h"
#include "schema/esquema.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QStringList>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <unordered_map>

namespace rq {

namespace {

// One guide table and what its triggers read and write. Columns are those
// of the updated row; kind and index are fixed texts for the bills.
struct Regra {
    // Identifies the rule at run time as well: the SQLite trigger passes this name as its first
    // argument and regra() finds the rule by it, while on PostgreSQL its lower-case form names the
    // trigger function.
    const char *gatilho;
    const char *tabela;
    // A bit position in the SQLite mask and a list entry in the PostgreSQL setting, so it has to
    // stay small and must not be shared by rules that need separate switches.
    int codigo;       // switch code
    // Besides choosing the database, this makes the rule take the issue date from the request,
    // replace the waiting registration instead of adding another, and write no history row.
    bool requisicao;  // request database
    bool insercao;    // insert trigger (else update)
    // A null tipo or indice becomes the constant 0 in the trigger and in the registration.
    const char *numero, *ref, *tipo, *indice, *valor, *venc, *emissao; // emissao null: from the request
    // The order matters on SQLite: values are bound by position as number, reference, kind, index,
    // so a rule may list the first two or all four, but not in another order.
    QStringList chave; // columns that identify the row (bills: every row of the month)
};

// The two request rules share one code, so a single switch turns off both the insert and the
// update trigger of that table.
const Regra kRegras[] = {
    {"TGR_SEQCONTA_ESPELHO_CONTA_2", "espelho_conta", SeqContaEspelhoConta, false, false, "cod_ligacao", "data_ref",
     nullptr, nullptr, "valor_conta", "dt_venc", "dt_emissao", {"cod_ligacao", "data_ref"}},
    {"TGR_SEQCONTA_DA_ESPELHO_CONTA_2", "da_espelho_conta", SeqContaDAEspelhoConta, false, false, "cod_ligacao",
     "data_proc", "TipoCta", "Indice", "valor", "dt_venc", "dt_emissao", {"cod_ligacao", "data_proc", "TipoCta", "Indice"}},
    {"TGR_SEQCONTA_CONTAARRASTE_2", "contaarraste", SeqContaContaArraste, false, false, "cod_ligacao", "data_proc",
     "Tipo", "Indice", "vr_contaarraste", "dt_venc", "dt_emissao", {"cod_ligacao", "data_proc", "Tipo", "Indice"}},
    {"TGR_SEQCONTA_ESPELHO_CONTA_REQ", "espelho_conta", SeqContaEspelhoContaReq, true, true, "num_requerimento",
     "data_ref_requerimento", "Tipo", "Indice", "valor", "dt_venc", nullptr,
     {"num_requerimento", "data_ref_requerimento", "Tipo", "Indice"}},
    {"TGR_SEQCONTA_ESPELHO_CONTA_REQ_2", "espelho_conta", SeqContaEspelhoContaReq, true, false, "num_requerimento",
     "data_ref_requerimento", "Tipo", "Indice", "valor", "dt_venc", nullptr,
     {"num_requerimento", "data_ref_requerimento", "Tipo", "Indice"}},
};

// Older generations a database may still carry; removed with the others.
const char *const kAntigosContas[][2] = {{"TGR_SEQCONTA_ESPELHO_CONTA", "espelho_conta"},
                                         {"TGR_SEQCONTA_DA_ESPELHO_CONTA", "da_espelho_conta"},
                                         {"TGR_SEQCONTA_CONTAARRASTE", "contaarraste"}};

// Case is ignored; an unknown name gives null, which funcaoSeqConta turns into an SQL error.
const Regra *regra(const QString &gatilho)
{
    for (const Regra &r : kRegras)
        if (gatilho.compare(QLatin1String(r.gatilho), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------- SQLite
//
// The triggers call rq_seqconta(rule, table db, accounts db, values of the
// row...), which applies the rule through the same connection. The switch
// state lives per connection and is cleared when its transaction ends.

std::mutex gMutex;
// Bit n set means the rules with code n are off on that connection; a connection without an entry
// has all of them on. Guarded by gMutex, since connections of several threads share the map.
std::unordered_map<sqlite3 *, unsigned> gDesligadas;
// Above zero while this thread is writing a number back to a guide table. Thread-local is enough
// because SQLite runs the nested trigger on the thread that stepped the statement.
thread_local int tProfundidade = 0;

void limpaEstado(sqlite3 *db)
{
    std::lock_guard<std::mutex> l(gMutex);
    gDesligadas.erase(db);
}

// The result must stay 0: SQLite turns a commit into a rollback when its commit hook returns
// anything else.
int aoConfirmar(void *db)
{
    limpaEstado(static_cast<sqlite3 *>(db));
    return 0;
}

void aoDesfazer(void *db) { limpaEstado(static_cast<sqlite3 *>(db)); }

// Looks up with find rather than the index operator, so asking does not create an entry. Code 3,
// for example, tests mask value 8.
bool desligadaSqlite(sqlite3 *db, int codigo)
{
    std::lock_guard<std::mutex> l(gMutex);
    auto it = gDesligadas.find(db);
    return it != gDesligadas.end() && (it->second & (1u << codigo));
}

// Carries an SQLite message or a rule's own error up to funcaoSeqConta, which turns it into an SQL
// error.
struct FalhaSqlite : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns one prepared statement for its lifetime. The binds return the object so they can be
// chained, and passo() reports whether a row is available. Copying is disabled because two owners
// would finalize the same statement.
class Comando {
public:
    Comando(sqlite3 *db, const QString &sql) : db_(db)
    {
        // When the constructor throws, the destructor does not run; nothing leaks, because SQLite
        // leaves the statement pointer null after a failed prepare.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s_, nullptr) != SQLITE_OK)
            throw FalhaSqlite(sqlite3_errmsg(db));
    }
    ~Comando() { sqlite3_finalize(s_); }
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;
    // Binds the trigger's argument with its own storage type, so numbers, text and NULL reach the
    // comparisons and inserts as the row holds them.
    Comando &liga(int i, sqlite3_value *v) { sqlite3_bind_value(s_, i, v); return *this; }
    Comando &liga(int i, const QString &t)
    {
        const QByteArray b = t.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the buffer is gone when this method
        // returns, before the statement is stepped.
        sqlite3_bind_text(s_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Comando &liga(int i, qint64 n) { sqlite3_bind_int64(s_, i, n); return *this; }
    // True for a row, false when the statement has finished. Writes need this call too, since they
    // take effect on the step and not on the prepare.
    bool passo()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw FalhaSqlite(sqlite3_errmsg(db_));
    }
    sqlite3_value *valor(int i) { return sqlite3_column_value(s_, i); }
    qint64 inteiro(int i) { return sqlite3_column_int64(s_, i); }
    bool nulo(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    QString texto(int i)
    {
        // SQL NULL comes back as a null pointer and becomes a null QString.
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s_, i));
        return t ? QString::fromUtf8(t) : QString();
    }
private:
    sqlite3 *db_;
    sqlite3_stmt *s_ = nullptr;
};

// The schema a suite database has on this connection: its own is "main",
// the other one is attached under its name.
QString esquemaSqlite(sqlite3 *db, const QString &nome)
{
    // sqlite3_db_filename returns null for a schema name this connection does not have, which is
    // how an attached database is told from the connection's own.
    if (!nome.isEmpty() && sqlite3_db_filename(db, nome.toUtf8().constData()))
        return nome;
    return "main";
}

// Arguments: 0 rule, 1 table db, 2 accounts db, 3 number, 4 reference,
// 5 kind, 6 index, 7 amount, 8 due date, 9 issue date, 10 current code.
void aplicaRegraSqlite(sqlite3 *db, const Regra &r, sqlite3_value **a)
{
    // T is the schema of the guide table and C that of the accounts tables. For the bill triggers
    // both names are the same database; for request slips they may be two attached ones.
    const QString T = esquemaSqlite(db, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(a[1]))));
    const QString C = esquemaSqlite(db, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(a[2]))));
    // Identifies the slip's registrations. Parameters 1 to 4 are reserved for it in the statements
    // that use it, so their own values start at 5.
    const QString guia = "Tipo = ?1 AND Indice = ?2 AND Num_guia = ?3 AND Data_ref = ?4";
    auto ligaGuia = [&](Comando &c) { c.liga(1, a[5]).liga(2, a[6]).liga(3, a[3]).liga(4, a[4]); };

    // A zeroed (cancelled) slip is not registered again: what reached the
    // bank under its number is to be cancelled, what still waits is dropped.
    Comando zerada(db, "SELECT CASE WHEN ?1 <= 0 THEN 1 ELSE 0 END");
    // The comparison is left to SQL. A NULL amount gives 0 here, so it goes on as an ordinary slip
    // instead of being treated as cancelled.
    zerada.liga(1, a[7]);
    if (zerada.passo() && zerada.inteiro(0) == 1) {
        // A row with NumArqGuiasComRegistro above 0 has been sent. With no such row there is
        // nothing to cancel, and a NULL number matches none, so the update is skipped.
        Comando enviadas(db, "SELECT 1 FROM " + C +
                                 ".GuiasComRegistro WHERE GuiaCodBarras = ?1 AND NumArqGuiasComRegistro > 0 LIMIT 1");
        enviadas.liga(1, a[10]);
        if (enviadas.passo()) {
            Comando cancela(db, "UPDATE " + C +
                                    ".GuiasComRegistro SET TipoEnvio = 2 WHERE GuiaCodBarras = ?1 AND TipoEnvio IN (0, 1)");
            cancela.liga(1, a[10]).passo();
        }
        // Matches by slip, not by number, so waiting registrations go even when they carry a
        // different number from the row's current one.
        Comando apaga(db, "DELETE FROM " + C + ".GuiasComRegistro WHERE " + guia + " AND NumArqGuiasComRegistro = 0");
        ligaGuia(apaga);
        apaga.passo();
        return;
    }

    if (!r.insercao) {
        // Decides whether an update needs a new number. No waiting registration, or one with
        // another amount or due date, means yes. If the waiting one agrees, the latest sent one is
        // consulted, and only a difference there still means yes. For example, with 50.00 waiting
        // and nothing sent, saving 50.00 with the same due date stops here, while saving 60.00
        // renews.
        bool renova = true;
        // The waiting registration, then the latest one sent.
        Comando espera(db, "SELECT CASE WHEN ValorGuia <> ?5 OR DataVencimento <> ?6 THEN 1 ELSE 0 END FROM " + C +
                               ".GuiasComRegistro WHERE " + guia +
                               " AND NumArqGuiasComRegistro = 0 ORDER BY rowid DESC LIMIT 1");
        // Several waiting rows can match for bills, whose earlier registrations are not deleted on
        // renewal; the descending rowid picks the latest. A NULL on either side of a comparison
        // does not count as a difference.
        ligaGuia(espera);
        espera.liga(5, a[7]).liga(6, a[8]);
        if (espera.passo()) {
            renova = espera.inteiro(0) == 1;
            if (!renova) {
                Comando enviada(db, "SELECT CASE WHEN ValorGuia <> ?5 OR DataVencimento <> ?6 THEN 1 ELSE 0 END FROM " +
                                        C + ".GuiasComRegistro WHERE " + guia +
                                        " AND NumArqGuiasComRegistro > 0 ORDER BY NumArqGuiasComRegistro DESC LIMIT 1");
                ligaGuia(enviada);
                enviada.liga(5, a[7]).liga(6, a[8]);
                // When nothing was sent, passo() is false and the waiting registration stands.
                renova = enviada.passo() && enviada.inteiro(0) == 1;
            }
        }
        if (!renova)
            return;
        // Registrations of the old number that reached the bank are to be cancelled.
        Comando enviadas(db, "SELECT 1 FROM " + C +
                                 ".GuiasComRegistro WHERE GuiaCodBarras = ?1 AND NumArqGuiasComRegistro > 0 LIMIT 1");
        // The row still carries its old number here; the new one is written further down, so this
        // step has to come first.
        enviadas.liga(1, a[10]);
        if (enviadas.passo()) {
            Comando cancela(db, "UPDATE " + C +
                                    ".GuiasComRegistro SET TipoEnvio = 2 WHERE GuiaCodBarras = ?1 AND TipoEnvio IN (0, 1)");
            cancela.liga(1, a[10]).passo();
        }
    }

    QString numero;
    const QString atual = sqlite3_value_type(a[10]) == SQLITE_NULL
                              ? QString()
                              : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(a[10])));
    // Only an insert may keep a number it brings. An update that got this far always draws a new
    // one, even though the row already has one.
    if (r.insercao && !atual.trimmed().isEmpty()) {
        numero = atual; // a slip written with its number keeps it
    } else {
        // Incrementing before reading takes the write lock first, so two connections cannot read
        // the same counter value. The increment belongs to the caller's transaction and is undone
        // with it.
        Comando soma(db, "UPDATE " + C + ".sequencial_contas SET sequencial = sequencial + 1");
        soma.passo();
        Comando le(db, "SELECT sequencial, data_ref FROM " + C + ".sequencial_contas LIMIT 1");
        if (!le.passo() || le.nulo(0))
            throw FalhaSqlite(QString::fromUtf8("A tabela sequencial_contas não tem a linha do contador de guias registradas.")
                                  .toStdString());
        const qint64 seq = le.inteiro(0);
        // Beyond 999999 the counter would no longer fit the six digits and the number would grow
        // longer than the others.
        if (seq > 999999)
            throw FalhaSqlite(QString::fromUtf8("O contador de guias registradas (sequencial_contas) passou de 999999.")
                                  .toStdString());
        const QString ref = le.texto(1);
        // Six digits of the counter, then the last two characters of data_ref, then its third and
        // fourth. Counter 42 with a data_ref of 2024/05 gives 0000420524.
        numero = QString("%1").arg(seq, 6, 10, QChar('0')) + ref.right(2) + ref.mid(2, 2);
        QStringList onde;
        // Placeholder 1 is the new number, so key columns start at 2: two keys give cod_ligacao =
        // ?2 AND data_ref = ?3.
        for (int i = 0; i < r.chave.size(); ++i)
            onde << r.chave[i] + " = ?" + QString::number(i + 2);
        Comando grava(db, "UPDATE " + T + "." + r.tabela + " SET GuiaCodBarras = ?1 WHERE " + onde.join(" AND "));
        grava.liga(1, numero);
        // Key values in the order of the rule's key columns.
        const int posicoes[] = {3, 4, 5, 6};
        for (int i = 0; i < r.chave.size(); ++i)
            grava.liga(i + 2, a[posicoes[i]]);
        // This UPDATE fires the table's own update trigger. The raised depth makes that nested
        // call return at once; otherwise it would draw another number for the same slip.
        ++tProfundidade;
        try {
            grava.passo();
        } catch (...) {
            // Without lowering the depth on failure too, update triggers on this thread would be
            // ignored from then on.
            --tProfundidade;
            throw;
        }
        --tProfundidade;
    }

    // Issue date: the request's date for request slips; never after the due date.
    QString emissaoSql = "?1";
    if (r.requisicao)
        emissaoSql = "(SELECT Data_requerimento FROM " + T +
                     ".requerimento WHERE num_requerimento = ?3 AND data_ref_requerimento = ?4)";
    Comando emissao(db, "SELECT CASE WHEN " + emissaoSql + " IS NULL OR " + emissaoSql + " > ?2 THEN ?2 ELSE " +
                            emissaoSql + " END");
    // A missing date or request falls back to the due date. An issue date of 2024-05-20 with a due
    // date of 2024-05-10 becomes 2024-05-10.
    emissao.liga(1, a[9]).liga(2, a[8]).liga(3, a[3]).liga(4, a[4]);
    emissao.passo();
    const QString dataEmissao = emissao.texto(0);

    // Leaves a request slip with a single waiting registration, the one inserted next. Bills keep
    // the earlier ones.
    if (r.requisicao) {
        Comando apaga(db, "DELETE FROM " + C + ".GuiasComRegistro WHERE " + guia + " AND NumArqGuiasComRegistro = 0");
        ligaGuia(apaga);
        apaga.passo();
    }
    // File number 0 marks the row as waiting, which is what the queries above look for; the send
    // type 1 set here is one of the two that a later cancellation changes to 2.
    Comando registra(db, "INSERT INTO " + C +
                             ".GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, "
                             "DataEmissao, DataVencimento, ValorGuia, GuiaCodBarras) VALUES (?1, ?2, ?3, ?4, 0, 1, ?5, ?6, ?7, ?8)");
    ligaGuia(registra);
    registra.liga(5, dataEmissao).liga(6, a[8]).liga(7, a[7]).liga(8, numero);
    registra.passo();
    // Bills also keep a record of every number registered, stamped with this machine's local time.
    if (!r.requisicao) {
        Comando historico(db, "INSERT INTO " + C +
                                  ".GUIASCOMREGISTRO_HIST (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, "
                                  "ValorGuia) VALUES (?5, ?1, ?2, ?3, ?4, ?6, ?7)");
        ligaGuia(historico);
        historico.liga(5, numero)
            .liga(6, QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"))
            .liga(7, a[7]);
        historico.passo();
    }
}

// Entry point that the SQLite triggers call. It checks the arguments, the switch and the nesting
// before applying the rule; an error set here makes the statement that fired the trigger fail. The
// NULL result is discarded by the trigger's SELECT.
void funcaoSeqConta(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_result_null(ctx);
    if (argc != 11)
        return sqlite3_result_error(ctx, "rq_seqconta: argumentos", -1);
    const Regra *r = regra(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0]))));
    if (!r)
        return sqlite3_result_error(ctx, "rq_seqconta: regra desconhecida", -1);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // Checked before the rule runs, so a switched-off trigger neither uses up a counter value nor
    // touches registrations.
    if (desligadaSqlite(db, r->codigo))
        return;
    // The update triggers never run inside another trigger's own write.
    if (!r->insercao && tProfundidade > 0)
        return;
    // A C++ exception must not travel through SQLite's C frames, so it ends here as an SQL error
    // carrying the same text.
    try {
        aplicaRegraSqlite(db, *r, argv);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Can be repeated on an open connection: the function and hooks are replaced, but switches that
// were off come back on. SQLite keeps one commit hook and one rollback hook per connection, so
// installing others elsewhere would stop the state from being cleared.
void registraSqlite(sqlite3 *db)
{
    limpaEstado(db); // a new connection may reuse a closed one's address
    // Not flagged deterministic, because it writes to the database, nor direct-only, because
    // SQLite would then refuse it inside triggers.
    sqlite3_create_function_v2(db, "rq_seqconta", 11, SQLITE_UTF8, nullptr, funcaoSeqConta, nullptr, nullptr, nullptr);
    sqlite3_commit_hook(db, aoConfirmar, db);
    sqlite3_rollback_hook(db, aoDesfazer, db);
}

// Runs while SQLite is opening a connection; a result other than SQLITE_OK would make the opening
// fail.
int entradaSqlite(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    registraSqlite(db);
    return SQLITE_OK;
}

// Every SQLite connection the process opens from now on gets the function.
// The registration starts the library: its settings go first.
const bool kAutoRegistro = [] {
    db::configureSqliteLibrary();
    // The cast is needed because SQLite declares the entry point without parameters, yet calls it
    // with the three that entradaSqlite takes.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(entradaSqlite));
    return true;
}();

// For SQLite connections only: the driver's handle is read as a sqlite3 pointer without checking
// its type, so callers test storedFunctions() first.
sqlite3 *handle(db::Connection &c)
{
    QVariant h = c.qt().driver()->handle();
    auto *p = *static_cast<sqlite3 *const *>(h.data());
    if (!p)
        throw db::Error(db::ErrorKind::Connection, "SQLite handle unavailable");
    return p;
}

QString gatilhoSqlite(const Regra &r, const QString &bancoTabela, const QString &bancoContas)
{
    // Builds the eleven arguments in the order aplicaRegraSqlite reads them. For the first rule
    // that is its name, the two database names, NEW.cod_ligacao, NEW.data_ref, 0, 0,
    // NEW.valor_conta, NEW.dt_venc, NEW.dt_emissao and NEW.GuiaCodBarras. The tenth goes through a
    // second arg() call because one call takes at most nine strings.
    const QString vals = QString("'%1', '%2', '%3', NEW.%4, NEW.%5, %6, %7, NEW.%8, NEW.%9, %10, NEW.GuiaCodBarras")
                             .arg(r.gatilho, bancoTabela, bancoContas, r.numero, r.ref,
                                  r.tipo ? "NEW." + QString(r.tipo) : QString("0"),
                                  r.indice ? "NEW." + QString(r.indice) : QString("0"), r.valor, r.venc)
                             .arg(r.emissao ? "NEW." + QString(r.emissao) : QString("NULL"));
    // AFTER, because the rule updates the row in its table and needs it to be there already.
    return QString("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN SELECT rq_seqconta(%4); END")
        .arg(r.gatilho, r.insercao ? "INSERT" : "UPDATE", r.tabela, vals);
}

// ------------------------------------------------------------ PostgreSQL

const char *const kGucDesligadas = "rq.seqconta_desligadas";

QString funcaoPg(db::Connection &c, const Regra &r) { return c.tableName({}, QString(r.gatilho).toLower()); }

// Draws the next registered number; clear errors instead of a NULL number.
QString sqlProximoNumeroPg(db::Connection &contas)
{
    // Same layout and limits as the SQLite branch. The UPDATE holds the counter's row lock until
    // the transaction ends, so concurrent sessions wait for each other and cannot draw the same
    // value.
    const QString seq = contas.tableName({}, "sequencial_contas");
    return "CREATE OR REPLACE FUNCTION " + contas.tableName({}, "rq_seqconta_proximo") +
           "() RETURNS varchar LANGUAGE plpgsql AS $f$\n"
           "DECLARE v_seq bigint; v_ref varchar;\n"
           "BEGIN\n"
           "  UPDATE " + seq + " SET sequencial = sequencial + 1;\n"
           "  SELECT sequencial, data_ref INTO v_seq, v_ref FROM " + seq + " LIMIT 1;\n"
           "  IF v_seq IS NULL THEN RAISE EXCEPTION 'A tabela sequencial_contas não tem a linha do contador de guias registradas.'; END IF;\n"
           "  IF v_seq > 999999 THEN RAISE EXCEPTION 'O contador de guias registradas (sequencial_contas) passou de 999999.'; END IF;\n"
           "  RETURN lpad(v_seq::text, 6, '0') || right(v_ref, 2) || substr(v_ref, 3, 2);\n"
           "END $f$";
}

// Writes the rule out as a trigger function, with column and table names fixed in the text. The
// steps and their order mirror aplicaRegraSqlite, and a database keeps the text it was created
// with until its trigger is re-created.
QString sqlGatilhoPg(db::Connection &c, const Regra &r, const QString &nomeContas)
{
    auto N = [](const char *col) { return "NEW." + QString(col); };
    const QString tipo = r.tipo ? N(r.tipo) : QString("0");
    const QString indice = r.indice ? N(r.indice) : QString("0");
    const QString gcr = c.tableName(nomeContas, "GuiasComRegistro");
    const QString guia = "Tipo = " + tipo + " AND Indice = " + indice + " AND Num_guia = " + N(r.numero) +
                         " AND Data_ref = " + N(r.ref);
    QStringList chave;
    for (const QString &k : r.chave)
        chave << k + " = NEW." + k;
    // Request slips get their date from a stored function that CriaTriggersSeqContaReq installs
    // beforehand.
    const QString emissao = r.requisicao ? c.tableName({}, "func_DtEmissaoRequerimento") + "(" + N(r.numero) + ", " +
                                               N(r.ref) + ", " + N(r.venc) + ")"
                                         : N(r.emissao);
    QString s = "CREATE OR REPLACE FUNCTION " + funcaoPg(c, r) +
                "() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
                "DECLARE v_num varchar(29); v_emissao timestamp; v_dif integer; v_renova boolean := true;\n"
                "BEGIN\n";
    // Depth 1 is a trigger fired by an ordinary statement; 2 or more means another trigger's
    // write, such as the number being stored below. Skipping it keeps one save from drawing two
    // numbers.
    if (!r.insercao)
        s += "  IF pg_trigger_depth() >= 2 THEN RETURN NULL; END IF;\n";
    // Commas around both the list and the code make the match exact: 1 is not found in ",11,". The
    // setting may not exist in the session, which gives NULL and, through coalesce, an empty list.
    s += QString("  IF position(',%1,' in ',' || coalesce(current_setting('%2', true), '') || ',') > 0 THEN RETURN NULL; END IF;\n")
             .arg(r.codigo)
             .arg(kGucDesligadas);
    // A NULL amount does not enter this branch, as on SQLite. Returning NULL is harmless because
    // PostgreSQL ignores the result of an AFTER row trigger.
    s += "  IF " + N(r.valor) + " <= 0 THEN\n"
         "    IF EXISTS (SELECT 1 FROM " + gcr + " WHERE GuiaCodBarras = NEW.GuiaCodBarras AND NumArqGuiasComRegistro > 0) THEN\n"
         "      UPDATE " + gcr + " SET TipoEnvio = 2 WHERE GuiaCodBarras = NEW.GuiaCodBarras AND TipoEnvio IN (0, 1);\n"
         "    END IF;\n"
         "    DELETE FROM " + gcr + " WHERE " + guia + " AND NumArqGuiasComRegistro = 0;\n"
         "    RETURN NULL;\n"
         "  END IF;\n";
    if (!r.insercao) {
        const QString dif = "CASE WHEN ValorGuia <> " + N(r.valor) + " OR DataVencimento <> " + N(r.venc) +
                            " THEN 1 ELSE 0 END";
        // FOUND tells a missing registration from an equal one: with no waiting row v_renova keeps
        // its initial true, while with no sent row it ends false.
        s += "  SELECT " + dif + " INTO v_dif FROM " + gcr + " WHERE " + guia +
             " AND NumArqGuiasComRegistro = 0 ORDER BY CodGuiasComRegistro DESC LIMIT 1;\n"
             "  IF FOUND THEN\n"
             "    v_renova := v_dif = 1;\n"
             "    IF NOT v_renova THEN\n"
             "      SELECT " + dif + " INTO v_dif FROM " + gcr + " WHERE " + guia +
             " AND NumArqGuiasComRegistro > 0 ORDER BY NumArqGuiasComRegistro DESC LIMIT 1;\n"
             "      v_renova := FOUND AND v_dif = 1;\n"
             "    END IF;\n"
             "  END IF;\n"
             "  IF NOT v_renova THEN RETURN NULL; END IF;\n"
             "  IF EXISTS (SELECT 1 FROM " + gcr + " WHERE GuiaCodBarras = NEW.GuiaCodBarras AND NumArqGuiasComRegistro > 0) THEN\n"
             "    UPDATE " + gcr + " SET TipoEnvio = 2 WHERE GuiaCodBarras = NEW.GuiaCodBarras AND TipoEnvio IN (0, 1);\n"
             "  END IF;\n";
    }
    // Shared by both kinds of trigger: an insert runs it when the row came without a number, an
    // update whenever it gets this far.
    const QString sorteia = "    v_num := " + c.tableName(nomeContas, "rq_seqconta_proximo") + "();\n"
                            "    UPDATE " + c.tableName({}, r.tabela) + " SET GuiaCodBarras = v_num WHERE " +
                            chave.join(" AND ") + ";\n";
    if (r.insercao)
        s += "  IF NEW.GuiaCodBarras IS NULL OR btrim(NEW.GuiaCodBarras) = '' THEN\n" + sorteia +
             "  ELSE\n    v_num := NEW.GuiaCodBarras;\n  END IF;\n";
    else
        s += "  BEGIN\n" + sorteia + "  END;\n";
    // Holds the same limit as on SQLite: a missing issue date, or one after the due date, becomes
    // the due date.
    s += "  v_emissao := " + emissao + ";\n"
         "  IF v_emissao IS NULL OR v_emissao > " + N(r.venc) + " THEN v_emissao := " + N(r.venc) + "; END IF;\n";
    if (r.requisicao)
        s += "  DELETE FROM " + gcr + " WHERE " + guia + " AND NumArqGuiasComRegistro = 0;\n";
    s += "  INSERT INTO " + gcr +
         " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento, ValorGuia, "
         "GuiaCodBarras) VALUES (" + tipo + ", " + indice + ", " + N(r.numero) + ", " + N(r.ref) + ", 0, 1, v_emissao, " +
         N(r.venc) + ", " + N(r.valor) + ", v_num);\n";
    if (!r.requisicao)
        s += "  INSERT INTO " + c.tableName(nomeContas, "GUIASCOMREGISTRO_HIST") +
             " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia) VALUES (v_num, " + tipo +
             ", " + indice + ", " + N(r.numero) + ", " + N(r.ref) + ", localtimestamp, " + N(r.valor) + ");\n";
    s += "  RETURN NULL;\nEND $f$";
    return s;
}

// ------------------------------------------------------------ both

void criaGatilho(db::Connection &c, const Regra &r, const QString &nomeContas)
{
    // An existing trigger is left untouched, including its PostgreSQL function, so a changed rule
    // reaches a database only after the old trigger is removed.
    if (c.triggerExists(r.gatilho))
        return;
    if (!c.storedFunctions()) {
        // The trigger can only run on a connection that has rq_seqconta. Registering it again also
        // turns back on the triggers switched off on this connection.
        PreparaConexaoSeqConta(c);
        c.exec(gatilhoSqlite(r, c.ownDb(), nomeContas));
        return;
    }
    // The function goes first, since PostgreSQL refuses a trigger whose function does not exist.
    c.exec(sqlGatilhoPg(c, r, nomeContas));
    c.exec(QString("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %4()")
               .arg(r.gatilho, r.insercao ? "INSERT" : "UPDATE", c.tableName({}, r.tabela), funcaoPg(c, r)));
}

void removeGatilho(db::Connection &c, const QString &nome, const QString &tabela)
{
    if (!c.triggerExists(nome))
        return;
    c.exec(c.dialect().dropTrigger(nome, c.tableName({}, tabela)));
}

// Relies on the codes being consecutive from the first constant to the last; it also keeps the bit
// shifts within the mask.
bool valido(int tabela) { return tabela >= SeqContaEspelhoConta && tabela <= SeqContaEspelhoContaReq; }

} // namespace

// Does nothing for PostgreSQL or a closed connection. On SQLite it resets the switches, so call it
// before DesligaTriggerSeqConta, not after.
void PreparaConexaoSeqConta(db::Connection &c)
{
    if (!c.storedFunctions() && c.isOpen())
        registraSqlite(handle(c));
}

// An unknown code counts as not switched off. PostgreSQL returns NULL for a setting the session
// does not have, which reads here as an empty list.
bool TriggerSeqContaDesligado(db::Connection &c, int tabela)
{
    if (!valido(tabela))
        return false;
    if (!c.storedFunctions())
        return desligadaSqlite(handle(c), tabela);
    const QString v = c.scalar(QString("SELECT current_setting('%1', true)").arg(kGucDesligadas)).toString();
    return v.split(',', Qt::SkipEmptyParts).contains(QString::number(tabela));
}

// Switches one code for the rest of the current transaction. Switching off outside a transaction
// is refused with an error, since nothing would mark its end; switching on there is a no-op.
void DesligaTriggerSeqConta(db::Connection &c, int tabela, bool desliga)
{
    if (!valido(tabela))
        return;
    if (c.transactionDepth() == 0) {
        if (!desliga)
            return; // the switch ended with its transaction
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("Os gatilhos de numeração de guias só são desligados dentro de uma transação."));
    }
    if (!c.storedFunctions()) {
        sqlite3 *h = handle(c);
        std::lock_guard<std::mutex> l(gMutex);
        // Creates an empty mask on first use. Switching off code 3 when code 1 is already off
        // turns 2 into 10; switching it on again gives 2.
        unsigned &bits = gDesligadas[h];
        bits = desliga ? (bits | (1u << tabela)) : (bits & ~(1u << tabela));
        return;
    }
    // The list read and written back in one round trip: the others off
    // stay, in their order; this one goes to the end when switched off.
    // Local to the transaction: it ends with it, commit or rollback.
    const QString codigo = QString::number(tabela);
    // With the list "1,2,3", switching code 2 off gives "1,3,2" and switching it on gives "1,3".
    // Removing the code first keeps it from being listed twice.
    c.scalar(QString("SELECT set_config('%1', array_to_string(ARRAY(SELECT x FROM unnest(string_to_array("
                     "coalesce(current_setting('%1', true), ''), ',')) WITH ORDINALITY AS l(x, n) WHERE x <> '' "
                     "AND x <> '%2' ORDER BY n)%3, ','), true)")
                 .arg(kGucDesligadas, codigo, desliga ? QString(" || ARRAY['%1']").arg(codigo) : QString()));
}

// The flag works opposite to the name: true switches the trigger off, false switches it back on.
// Nothing happens unless the installation uses these triggers. With no transaction on either
// connection the table's own one is kept, and the rules of DesligaTriggerSeqConta apply.
void Habilita_TriggerSeqConta(int tabela, bool desabilita)
{
    Estado &e = estado();
    if (e.TriggerSeqConta != "S" || !valido(tabela))
        return;
    const bool requisicao = tabela == SeqContaEspelhoContaReq;
    db::Connection *c = requisicao ? e.Conexao_Requerimento.get() : e.Conexao_Contas.get();
    db::Connection *outra = requisicao ? e.Conexao_Contas.get() : e.Conexao_Requerimento.get();
    // A save over both databases runs on one connection, which writes the
    // slips: the switch goes where the caller's transaction is.
    if ((!c || c->transactionDepth() == 0) && outra && outra->transactionDepth() > 0)
        c = outra;
    if (!c)
        return;
    Protecao p;
    p([&] { DesligaTriggerSeqConta(*c, tabela, desabilita); });
}

// Can be repeated: triggers already there are skipped, but on PostgreSQL the number function is
// replaced each time.
void CriaTriggersSeqContaContas(db::Connection &contas)
{
    db::Transaction t(contas);
    if (contas.storedFunctions())
        contas.exec(sqlProximoNumeroPg(contas));
    for (const Regra &r : kRegras)
        if (!r.requisicao)
            criaGatilho(contas, r, contas.ownDb());
    t.commit();
}

// Also drops the older generation of triggers; names not present are passed over.
void RemoveTriggersSeqContaContas(db::Connection &contas)
{
    db::Transaction t(contas);
    for (const auto &a : kAntigosContas)
        removeGatilho(contas, a[0], a[1]);
    for (const Regra &r : kRegras)
        if (!r.requisicao)
            removeGatilho(contas, r.gatilho, r.tabela);
    t.commit();
}

// nomeContas is written into the triggers as the place where numbers are drawn and registrations
// stored, so a renamed accounts database needs them re-created.
void CriaTriggersSeqContaReq(db::Connection &req, const QString &nomeContas)
{
    db::Transaction t(req);
    if (req.storedFunctions()) {
        // The number is drawn by the accounts database's function.
        if (!req.functionExists("rq_seqconta_proximo", nomeContas))
            throw db::Error(db::ErrorKind::Other,
                            QString::fromUtf8("Crie primeiro os gatilhos de numeração de guias do banco ") + nomeContas + ".");
        // The issue date's function, as a fresh installation has it.
        req.exec(schema::registro().buscaFuncao("func_DtEmissaoRequerimento")->postgres);
    }
    for (const Regra &r : kRegras)
        if (r.requisicao)
            criaGatilho(req, r, nomeContas);
    t.commit();
}

void RemoveTriggersSeqContaReq(db::Connection &req)
{
    db::Transaction t(req);
    for (const Regra &r : kRegras)
        if (r.requisicao)
            removeGatilho(req, r.gatilho, r.tabela);
    t.commit();
}

// False as soon as one current bill trigger is missing; the older generation does not count.
bool ExistemTriggersSeqContaContas(db::Connection &contas)
{
    for (const Regra &r : kRegras)
        if (!r.requisicao && !contas.triggerExists(r.gatilho))
            return false;
    return true;
}

bool ExistemTriggersSeqContaReq(db::Connection &req)
{
    for (const Regra &r : kRegras)
        if (r.requisicao && !req.triggerExists(r.gatilho))
            return false;
    return true;
}

// Brings both databases in line with the setting. Off removes the triggers, unless recriar is set,
// when nothing is touched; on creates the missing ones, and recriar first drops existing ones so
// that their text is renewed.
void AjustaTriggersSeqConta(db::Connection &contas, db::Connection &req, bool recriar)
{
    const Estado &e = estado();
    const QString chave = contas.scalar("SELECT valor FROM ControleTelas WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 27",
                                        {e.Sistema_Contas})
                              .toString()
                              .trimmed();
    const bool ligada = chave == "S";
    const QString nomeReq = req.ownDb().trimmed().toUpper();
    // Request triggers are handled only for a database with one of these two names, compared after
    // trimming and upper-casing; with another name it is left alone.
    const bool reqPadrao = nomeReq == "REQUERIM" || nomeReq == "REQUERIM.MDB";
    if (!ligada) {
        if (recriar)
            return; // re-creating is for installations that use them
        RemoveTriggersSeqContaContas(contas);
        if (reqPadrao)
            RemoveTriggersSeqContaReq(req);
        return;
    }
    // Needed because creation skips triggers that exist: without the removal the old text would
    // stay in place.
    if (recriar) {
        db::Transaction t(contas);
        for (const Regra &r : kRegras)
            if (!r.requisicao)
                removeGatilho(contas, r.gatilho, r.tabela);
        t.commit();
    }
    // Accounts first: on PostgreSQL this creates the number function that the request triggers
    // require.
    CriaTriggersSeqContaContas(contas);
    if (!reqPadrao)
        return;
    if (recriar) {
        db::Transaction t(req);
        // Only the update trigger is dropped here; an insert trigger already in place stays as it
        // is.
        removeGatilho(req, "TGR_SEQCONTA_ESPELHO_CONTA_REQ_2", "espelho_conta");
        t.commit();
    }
    CriaTriggersSeqContaReq(req, contas.ownDb());
}

} // namespace rq
