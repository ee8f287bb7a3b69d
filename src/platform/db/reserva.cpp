#include "platform/db/reserva.h"
#include "platform/db/backend.h"
#include "platform/db/vigia.h"
#include "platform/db/sqlitefold.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <unistd.h>

namespace db {

namespace {

int gDuracao = 300;

QMutex gMutex;
QString gOperador;
std::function<QString()> gQualJanela;
// PostgreSQL: the expression that names a row of each table (its key, or
// its whole text where it has none), by server, database, schema and table.
QHash<QString, QString> gChavesPg;
// Holders whose lease was given up inside a transaction that may have
// rolled back since: the next lease transaction of the program gives them up.
QStringList gOrfaos;

// Milliseconds: a lease of a second must not live on for most of another.
QString momento(const QDateTime &d) { return d.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"); }

bool processoVivo(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Rows lock one by one and the lease is checked against the server's clock.
bool ehPg(const Connection &c) { return backendFor(c.backend()).server; }

QString bancoDe(const Connection &c, const QString &banco) { return banco.isEmpty() ? c.ownDb() : banco.toUpper(); }

// PostgreSQL: the server's clock, in the leases' text form: workstations'
// clocks may disagree, the server's is one.
const QString kAgoraPg = QStringLiteral("to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')");

QString expiraPg()
{
    return QString("to_char((clock_timestamp() + interval '%1 seconds') AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')")
        .arg(gDuracao);
}

// The lease's expiry as a value of the statement: bound on SQLite, the
// server's on PostgreSQL.
QString expira(const Connection &c, Binds &b)
{
    if (ehPg(c))
        return expiraPg();
    b << momento(QDateTime::currentDateTime().addSecs(gDuracao));
    return QStringLiteral("?");
}

// The lease table of database `banco` as `c` names it.
QString tabelaArrendamentos(const Connection &c, const QString &banco)
{
    if (ehPg(c))
        return c.tableName(banco, QStringLiteral("rq_reserva"));
    return (banco == c.ownDb() ? QStringLiteral("main") : banco) + QStringLiteral(".rq_reserva");
}

QString colunasArrendamento() { return QStringLiteral("dono, estacao, pid, expira, operador, janela"); }

// Throws Error(Lock) when the lease read (holder, workstation, process,
// expiry, operator, window, from column `de` on) belongs to a live holder
// other than `dono`; `agora` in the leases' text form.
void recusaOutroDono(const Connection &c, const Row &o, int de, const QString &dono, const QString &agora)
{
    if (o.at(de).isNull() || o.textAt(de) == dono)
        return;
    const QString estacao = o.textAt(de + 1);
    const qint64 pid = o.integerAt(de + 2);
    const bool expirou = o.textAt(de + 3) < agora;
    const bool daqui = estacao == c.params().applicationTag;
    if (expirou || (daqui && !processoVivo(pid)))
        return;
    const QString operador = o.textAt(de + 4).trimmed();
    const QString janela = o.textAt(de + 5).trimmed();
    // The driver's text the translator reads, then the holder.
    QString texto = "Could not update; currently locked by user on machine '" + estacao + "'";
    if (daqui && pid == qint64(::getpid()))
        texto += " in another window of this workstation";
    texto += ".";
    if (!operador.isEmpty() || !janela.isEmpty())
        texto += " Holder: operator '" + operador + "', window '" + janela + "'.";
    throw Error(ErrorKind::Lock, texto);
}

QString agoraSqlite() { return momento(QDateTime::currentDateTime()); }

// PostgreSQL: the table's leases with the server's clock (its last column).
Read leituraArrendamentosPg(const QString &arrend, const QString &prefixo)
{
    return {"SELECT chave, " + colunasArrendamento() + ", " + kAgoraPg + " FROM " + arrend + " WHERE substr(chave, 1, " +
                QString::number(prefixo.size()) + ") = ?",
            {prefixo}};
}

QString ddlArrendamentos(const Connection &c, const QString &arrend)
{
    if (ehPg(c))
        return "CREATE TABLE IF NOT EXISTS " + arrend + " (chave TEXT COLLATE \"C\" PRIMARY KEY, dono TEXT NOT NULL, "
               "estacao TEXT, pid BIGINT, expira TEXT NOT NULL, operador TEXT, janela TEXT)";
    return "CREATE TABLE IF NOT EXISTS " + arrend +
           " (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, estacao TEXT, pid INTEGER, expira TEXT NOT NULL, "
           "operador TEXT, janela TEXT)";
}

// SQLite: a lease table an earlier version made has no holder's operator
// and window; they are added the first time this connection sees it.
void completaArrendamentosSqlite(Connection &c, const QString &esquema)
{
    for (const QString &col : {QStringLiteral("operador"), QStringLiteral("janela")}) {
        const auto tem = [&] {
            return c.scalar("SELECT 1 FROM pragma_table_info('rq_reserva', ?) WHERE name = ?", {esquema, col}).isValid();
        };
        if (tem())
            continue;
        try {
            c.exec("ALTER TABLE " + esquema + ".rq_reserva ADD COLUMN " + col + " TEXT");
        } catch (const Error &) {
            // Another workstation added it meanwhile.
            if (!tem())
                throw;
        }
    }
}

QString idTabelaPg(const Connection &c, const QString &banco, const QString &tabela)
{
    const Params &p = c.params();
    return p.pgHost + ":" + QString::number(p.pgPort) + "/" + p.pgDatabase + "/" + p.pgSchema(banco).toLower() + "." +
           tabela.toLower();
}

} // namespace

void Reserva::defineDuracao(int segundos) { gDuracao = qMax(1, segundos); }
int Reserva::duracao() { return gDuracao; }

void Reserva::defineOperador(const QString &operador)
{
    QMutexLocker l(&gMutex);
    gOperador = operador;
}

void Reserva::defineQualJanela(std::function<QString()> qual) { gQualJanela = std::move(qual); }

Reserva::Reserva(const Connection &base)
    : c_(const_cast<Connection *>(&base)), conexaoViva_(base.self_),
      dono_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Reserva::~Reserva()
{
    try {
        libera();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

// The SQL that names a row of `tabela` in a plain read of it: SQLite's
// rowid; on PostgreSQL the table's key, or the whole row's text where the
// table has none (such tables are lock rows, never changed while held).
QString Reserva::chaveSql(Connection &c, const QString &banco, const QString &tabela)
{
    if (!ehPg(c))
        return QStringLiteral("rowid");
    const QString id = idTabelaPg(c, banco, tabela);
    {
        QMutexLocker l(&gMutex);
        if (const auto i = gChavesPg.constFind(id); i != gChavesPg.constEnd())
            return *i;
    }
    const QString nome = c.params().pgSchema(banco).toLower() + "." + tabela.toLower();
    const Rows cols = c.query("SELECT quote_ident(a.attname), i.indisprimary FROM pg_attribute a LEFT JOIN pg_index i ON "
                              "i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY(i.indkey) WHERE a.attrelid = "
                              "to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                              "array_position(CAST(i.indkey AS int2[]), a.attnum), a.attnum",
                              {nome});
    QStringList chave, todas;
    for (const Row &r : cols) {
        todas << r.textAt(0);
        if (r.at(1).toBool())
            chave << r.textAt(0);
    }
    if (todas.isEmpty())
        throw Error(ErrorKind::Other, "relation \"" + nome + "\" does not exist");
    const QString expr = chave.size() == 1 ? "CAST(" + chave.front() + " AS text)"
                         : !chave.isEmpty() ? "CAST(ROW(" + chave.join(", ") + ") AS text)"
                                            : "md5(CAST(ROW(" + todas.join(", ") + ") AS text))";
    QMutexLocker l(&gMutex);
    gChavesPg.insert(id, expr);
    return expr;
}

// PostgreSQL: makes the lease table of `banco` once per connection (a
// statement of its own; two workstations making it at once: one fails and
// finds the other's).
void Reserva::garanteArrendamentosPg(Connection &c, const QString &banco)
{
    const QString arrend = tabelaArrendamentos(c, banco);
    if (c.leaseTables_.contains(arrend))
        return;
    const QString nome = c.params().pgSchema(banco).toLower() + ".rq_reserva";
    if (!c.scalar("SELECT CAST(to_regclass(?) AS text)", {nome}).isNull()) {
        c.leaseTables_.insert(arrend);
        return;
    }
    try {
        Transaction t(c);
        c.exec(ddlArrendamentos(c, arrend));
        t.commit();
    } catch (const Error &) {
        if (c.scalar("SELECT CAST(to_regclass(?) AS text)", {nome}).isNull())
            throw;
    }
    c.leaseTables_.insert(arrend);
}

bool Reserva::segura(const QString &tabela, const QString &onde, const Binds &binds, const QString &banco, bool espera)
{
    libera();
    if (!vivo())
        throw Error(ErrorKind::Connection, "the holder's connection is gone");
    if (!c_->isOpen())
        c_->open();
    const QString nome = c_->tableName(banco, tabela);
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    // A lease refused now may be given up within the time-out.
    if (espera) {
        QDeadlineTimer limite(c_->params().lockTimeoutMs);
        for (;;) {
            try {
                return seguraArrendamento(nome, tabela, filtro, binds, banco);
            } catch (const Error &e) {
                if (e.kind() != ErrorKind::Lock || limite.hasExpired())
                    throw;
                QThread::msleep(100);
            }
        }
    }
    return seguraArrendamento(nome, tabela, filtro, binds, banco);
}

bool Reserva::seguraArrendamento(const QString &nome, const QString &tabela, const QString &filtro, const Binds &binds,
                                 const QString &banco)
{
    Connection &c = *c_;
    const bool pg = ehPg(c);
    // The lease table lives in the database that holds the row.
    const QString db = bancoDe(c, banco);
    const QString arrend = tabelaArrendamentos(c, db);
    if (pg)
        garanteArrendamentosPg(c, db);
    const QString operador = [] {
        QMutexLocker l(&gMutex);
        return gOperador;
    }();
    const QString janela = !janela_.isEmpty() || !gQualJanela ? janela_ : gQualJanela();
    QStringList orfaos;
    if (c.transactionDepth() == 0) {
        QMutexLocker l(&gMutex);
        orfaos.swap(gOrfaos);
    }
    {
        Transaction t(c);
        for (const QString &o : orfaos)
            c.write("DELETE FROM " + arrend + " WHERE dono = ?", {o});
        Rows rows;
        QHash<QString, Row> leases;
        QString agora;
        const QString prefixo = chave(db, tabela, QString());
        if (pg) {
            // The rows locked first: a writer's re-read and another hold
            // take the same lock, then read the leases committed by then.
            rows = c.query("SELECT " + chaveSql(c, db, tabela) + " AS rq_rowid, * FROM " + nome + filtro +
                               " FOR NO KEY UPDATE",
                           binds);
            if (rows.isEmpty())
                return false;
            const Read l = leituraArrendamentosPg(arrend, prefixo);
            for (const Row &r : c.query(l.sql, l.binds))
                leases.insert(r.textAt(0), r);
        } else {
            // The table is never dropped: once seen here after a commit, its
            // DDL (which also makes the connection prepare its statements
            // again) is not run again.
            if (!c.leaseTables_.contains(arrend.section('.', 0, 0))) {
                c.exec(ddlArrendamentos(c, arrend));
                completaArrendamentosSqlite(c, arrend.section('.', 0, 0));
            }
            if (LockNotices *n = lockNotices())
                n->held(c, "SELECT * FROM " + nome + filtro + " FOR NO KEY UPDATE", binds);
            rows = c.query("SELECT rowid AS rq_rowid, * FROM " + nome + filtro, binds);
            if (rows.isEmpty())
                return false;
            agora = agoraSqlite();
        }
        QStringList chaves;
        for (const Row &r : rows) {
            const QString k = prefixo + r.textAt(0);
            if (chaves.contains(k))
                continue;
            if (pg) {
                if (const auto i = leases.constFind(k); i != leases.constEnd())
                    recusaOutroDono(c, *i, 1, dono_, i->textAt(7));
            } else {
                confereArrendamento(c, arrend, k, dono_);
            }
            Binds b{k, dono_, c.params().applicationTag, qint64(::getpid())};
            const QString fim = expira(c, b);
            b << operador << janela;
            if (pg)
                c.write("INSERT INTO " + arrend + " (chave, " + colunasArrendamento() + ") VALUES (?, ?, ?, ?, " + fim +
                            ", ?, ?) ON CONFLICT (chave) DO UPDATE SET dono = EXCLUDED.dono, estacao = EXCLUDED.estacao, "
                            "pid = EXCLUDED.pid, expira = EXCLUDED.expira, operador = EXCLUDED.operador, janela = "
                            "EXCLUDED.janela",
                        b);
            else
                c.exec("INSERT OR REPLACE INTO " + arrend + " (chave, " + colunasArrendamento() + ") VALUES (?, ?, ?, ?, " +
                           fim + ", ?, ?)",
                       b);
            chaves << k;
        }
        t.commit();
        if (!pg)
            c.leaseTables_.insert(arrend.section('.', 0, 0));
        chaves_ = chaves;
        linhas_ = semRowid(rows);
    }
    banco_ = db;
    ativa_ = true;
    relogio_ = std::make_unique<QTimer>();
    relogio_->setInterval(qMax(1000, gDuracao * 1000 / 3));
    QObject::connect(relogio_.get(), &QTimer::timeout, [this] {
        try {
            renova();
        } catch (...) {
            // Busy now; the next tick tries again before the lease ends.
        }
    });
    relogio_->start();
    return true;
}

QString Reserva::chave(const QString &banco, const QString &tabela, const QVariant &rowid)
{
    return banco + "." + tabela.toLower() + "#" + rowid.toString();
}

void Reserva::confereArrendamento(Connection &c, const QString &arrend, const QString &chave, const QString &dono)
{
    const Rows l = c.query("SELECT " + colunasArrendamento() + " FROM " + arrend + " WHERE chave = ?", {chave});
    if (!l.isEmpty())
        recusaOutroDono(c, l.front(), 0, dono, agoraSqlite());
}

// Drops the helper column (the first) and the `fim` last ones from what the
// caller sees.
Rows Reserva::semRowid(const Rows &rows, int fim)
{
    Rows out;
    out.reserve(rows.size());
    for (const Row &r : rows) {
        const QStringList n = r.names().mid(1, r.size() - 1 - fim);
        QVector<QVariant> v;
        v.reserve(n.size());
        for (int i = 1; i < r.size() - fim; ++i)
            v << r.at(i);
        out << Row(n, v);
    }
    return out;
}

Rows Reserva::releParaGravarPg(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                               const QString &banco, const QString &dono, const std::vector<Read> &junto,
                               std::vector<Rows> &lidos, const QString &colunas)
{
    const QString db = bancoDe(c, banco);
    const QString arrend = tabelaArrendamentos(c, db);
    const QString prefixo = chave(db, tabela, QString());
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    // The rows locked, then the leases committed by then, in one round trip.
    // A lease table not seen yet is looked for instead: a hold that makes
    // it commits it before it locks the rows, so none of these rows is held
    // when it is not there.
    const bool conhecida = c.leaseTables_.contains(arrend);
    std::vector<Read> todas{{"SELECT " + chaveSql(c, db, tabela) + " AS rq_rowid, " + colunas + " FROM " +
                                 c.tableName(banco, tabela) + filtro + " FOR UPDATE",
                             binds}};
    todas.push_back(conhecida ? leituraArrendamentosPg(arrend, prefixo)
                              : Read{"SELECT CAST(to_regclass(?) AS text)",
                                     {c.params().pgSchema(db).toLower() + ".rq_reserva"}});
    todas.insert(todas.end(), junto.begin(), junto.end());
    std::vector<Rows> r = c.reads(todas);
    Rows rows = std::move(r.front());
    Rows leases = std::move(r[1]);
    lidos.assign(std::make_move_iterator(r.begin() + 2), std::make_move_iterator(r.end()));
    if (!conhecida) {
        const bool existe = !leases.isEmpty() && !leases.front().at(0).isNull();
        leases.clear();
        if (existe) {
            c.leaseTables_.insert(arrend);
            if (!rows.isEmpty()) {
                const Read l = leituraArrendamentosPg(arrend, prefixo);
                leases = c.query(l.sql, l.binds);
            }
        }
    }
    if (!leases.isEmpty()) {
        QHash<QString, Row> porChave;
        for (const Row &l : leases)
            porChave.insert(l.textAt(0), l);
        for (const Row &row : rows)
            if (const auto i = porChave.constFind(prefixo + row.textAt(0)); i != porChave.constEnd())
                recusaOutroDono(c, *i, 1, dono, i->textAt(7));
    }
    return semRowid(rows);
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const Reserva *propria, const QString &colunas)
{
    const QString dono = propria && propria->ativa_ ? propria->dono_ : QString();
    if (ehPg(c)) {
        std::vector<Rows> nada;
        return releParaGravarPg(c, tabela, onde, binds, banco, dono, {}, nada, colunas);
    }
    const QString nome = c.tableName(banco, tabela);
    const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
    const QString db = bancoDe(c, banco);
    const QString esquema = db == c.ownDb() ? QString("main") : db;
    const QString lerLinhas = "SELECT rowid AS rq_rowid, " + colunas + " FROM " + nome + filtro;
    // What PostgreSQL locks here.
    if (LockNotices *n = lockNotices())
        n->held(c, lerLinhas + " FOR UPDATE", binds);
    if (c.leaseTables_.contains(esquema)) {
        // The rows and their leases in one statement.
        const int n = 6;
        const Rows rows = c.query("SELECT q.*, l.dono AS rq_dono, l.estacao AS rq_estacao, l.pid AS rq_pid, "
                                  "l.expira AS rq_expira, l.operador AS rq_operador, l.janela AS rq_janela FROM (" +
                                      lerLinhas + ") q LEFT JOIN " + esquema + ".rq_reserva l ON l.chave = ? || q.rq_rowid",
                                  binds + Binds{chave(db, tabela, QString())});
        const QString agora = agoraSqlite();
        for (const Row &r : rows)
            recusaOutroDono(c, r, r.size() - n, dono, agora);
        return semRowid(rows, n);
    }
    const Rows rows = c.query(lerLinhas, binds);
    // No lease table in the file: nobody ever held a row there. The read
    // just run brought the connection's copy of the file's schema up to date.
    if (!rows.isEmpty() && sqliteHasTable(c.qt(), esquema, "rq_reserva")) {
        completaArrendamentosSqlite(c, esquema);
        c.leaseTables_.insert(esquema);
        for (const Row &r : rows)
            confereArrendamento(c, esquema + ".rq_reserva", chave(db, tabela, r.at(0)), dono);
    }
    return semRowid(rows);
}

bool Reserva::temArrendamentos(Connection &c, const QString &esquema)
{
    if (c.leaseTables_.contains(esquema))
        return true;
    if (!c.scalar("SELECT 1 FROM " + esquema + ".sqlite_master WHERE type = 'table' AND name = 'rq_reserva'").isValid())
        return false;
    completaArrendamentosSqlite(c, esquema);
    c.leaseTables_.insert(esquema);
    return true;
}

void Reserva::seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                               const Binds &binds, const QString &banco, const QString &colunas)
{
    if (ehPg(c)) {
        std::vector<Rows> nada;
        releParaGravarPg(c, tabela, onde + ordem, binds, banco, QString(), {}, nada, colunas);
        return;
    }
    const QString nome = c.tableName(banco, tabela);
    const QString db = bancoDe(c, banco);
    const QString esquema = db == c.ownDb() ? QString("main") : db;
    if (LockNotices *n = lockNotices())
        n->held(c, "SELECT rowid AS rq_rowid, " + colunas + " FROM " + nome + " WHERE " + onde + ordem + " FOR UPDATE",
                binds);
    if (!temArrendamentos(c, esquema))
        return;
    // The table's leases by their keys' range, each joined to its row by
    // the rowid its key ends with; their columns renamed, so that `onde`
    // reads the table's own.
    const QString de = chave(db, tabela, QString());
    QString ate = de;
    ate.back() = QChar(ate.back().unicode() + 1);
    const Rows leases =
        c.query("SELECT l.rq_dono, l.rq_estacao, l.rq_pid, l.rq_expira, l.rq_operador, l.rq_janela FROM (SELECT chave AS "
                "rq_chave, dono AS rq_dono, estacao AS rq_estacao, pid AS rq_pid, expira AS rq_expira, operador AS "
                "rq_operador, janela AS rq_janela FROM " +
                    esquema + ".rq_reserva WHERE chave > ? AND chave < ?) l JOIN " + nome + " ON " + nome +
                    ".rowid = CAST(substr(l.rq_chave, ?) AS INTEGER) WHERE (" + onde + ")" + ordem,
                Binds{de, ate, qint64(de.size()) + 1} + binds);
    const QString agora = agoraSqlite();
    for (const Row &r : leases)
        recusaOutroDono(c, r, 0, QString(), agora);
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const std::vector<Read> &junto, std::vector<Rows> &lidos,
                             const QString &colunas)
{
    if (ehPg(c))
        return releParaGravarPg(c, tabela, onde, binds, banco, QString(), junto, lidos, colunas);
    Rows rows = releParaGravar(c, tabela, onde, binds, banco, nullptr, colunas);
    lidos = c.reads(junto);
    return rows;
}

void Reserva::renova()
{
    // A transaction open on the connection is the caller's, maybe in the
    // middle of its writes: the next tick renews (renovaPor for long runs).
    if (!ativa_ || !vivo() || !c_->isOpen() || c_->transactionDepth() > 0)
        return;
    Binds b;
    const QString fim = expira(*c_, b);
    b << dono_;
    const QString arrend = arrendamentosEm(*c_);
    if (ehPg(*c_)) {
        // Rows another connection's open transaction renews or gives up
        // (renovaPor, liberaNa) are left to it rather than waited for.
        c_->exec("UPDATE " + arrend + " SET expira = " + fim + " WHERE chave IN (SELECT chave FROM " + arrend +
                     " WHERE dono = ? FOR UPDATE SKIP LOCKED)",
                 b);
        return;
    }
    const QString sql = "UPDATE " + arrend + " SET expira = " + fim + " WHERE dono = ?";
    // Asked while another connection of this program writes: give up at
    // once rather than freeze the program for the busy time-out.
    c_->setBusyTimeout(0);
    try {
        c_->exec(sql, b);
    } catch (...) {
        c_->setBusyTimeout(c_->params().lockTimeoutMs);
        throw;
    }
    c_->setBusyTimeout(c_->params().lockTimeoutMs);
}

QString Reserva::arrendamentosEm(const Connection &c) const { return tabelaArrendamentos(c, banco_); }

void Reserva::renovaPor(Connection &c)
{
    if (!ativa_)
        return;
    Binds b;
    const QString fim = expira(c, b);
    b << dono_;
    c.exec("UPDATE " + arrendamentosEm(c) + " SET expira = " + fim + " WHERE dono = ?", b);
}

void Reserva::liberaNa(Connection &c)
{
    if (!ativa_ || chaves_.isEmpty())
        return;
    // The renewal goes on: it updates rows only while a rollback kept them
    // (a failed save's box may stay open longer than the lease lives).
    c.exec("DELETE FROM " + arrendamentosEm(c) + " WHERE dono = ?", {dono_});
    soltaNa_ = true;
}

void Reserva::soltaArrendamentos()
{
    relogio_.reset();
    if (!chaves_.isEmpty() && vivo() && c_->isOpen()) {
        const QString arrend = arrendamentosEm(*c_);
        if (c_->transactionDepth() > 0) {
            // Inside the caller's transaction: given up with its commit, and
            // by the program's next lease transaction after a rollback.
            {
                QMutexLocker l(&gMutex);
                gOrfaos << dono_;
            }
            c_->exec("DELETE FROM " + arrend + " WHERE dono = ?", {dono_});
        } else if (!soltaNa_ || c_->scalar("SELECT 1 FROM " + arrend + " WHERE dono = ? LIMIT 1", {dono_}).isValid()) {
            // Given up in another connection's transaction: only its
            // rollback left the lease behind, and a read tells without a
            // commit.
            c_->exec("DELETE FROM " + arrend + " WHERE dono = ?", {dono_});
        }
    }
    chaves_.clear();
    soltaNa_ = false;
}

void Reserva::libera()
{
    linhas_.clear();
    if (!ativa_)
        return;
    ativa_ = false;
    soltaArrendamentos();
}

void Reserva::confirma() { libera(); }

} // namespace db
