// Holds on PostgreSQL: the held rows are locked one by one (FOR NO KEY
// UPDATE for a hold, FOR UPDATE for a writer, so each sees the leases the
// other committed), a lease's expiry is the server's clock (workstations'
// clocks may disagree, the server's is one), and the lease table is made
// once, in a transaction of its own.
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"

#include <QDateTime>
#include <QMutex>
#include <tuple>

namespace db {

namespace {

// The server's clock, in the leases' text form (milliseconds).
const QString kAgoraServidor =
    QStringLiteral("to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')");

QMutex gMutexChaves;
// The key's columns and all columns, by server, database, schema and table.
QHash<QString, std::pair<QStringList, QStringList>> gChavesTabelas;

QString idTabelaServidor(const Connection &c, const QString &banco, const QString &tabela)
{
    const Params &p = c.params();
    return p.pgHost + ":" + QString::number(p.pgPort) + "/" + p.pgDatabase + "/" + p.pgSchema(banco).toLower() + "." +
           tabela.toLower();
}

class MotorPostgres final : public Reserva::Motor {
public:
    QString tabela(const Connection &c, const QString &banco) const override
    {
        return c.tableName(banco, QStringLiteral("rq_reserva"));
    }

    QString expira(Binds &) const override
    {
        return QString("to_char((clock_timestamp() + interval '%1 seconds') AT TIME ZONE 'UTC', "
                       "'YYYY-MM-DD HH24:MI:SS.MS')")
            .arg(Reserva::duracao());
    }

    // The lease table of `banco` made once per connection (two workstations
    // making it at once: one fails and finds the other's).
    void antesDaTomada(Connection &c, const QString &banco, const QString &arrend) const override
    {
        if (vistas(c).contains(arrend))
            return;
        const QString nome = c.params().pgSchema(banco).toLower() + ".rq_reserva";
        if (!c.scalar("SELECT CAST(to_regclass(?) AS text)", {nome}).isNull()) {
            vistas(c).insert(arrend);
            return;
        }
        try {
            Transaction t(c);
            c.exec("CREATE TABLE IF NOT EXISTS " + arrend + " (chave TEXT COLLATE \"C\" PRIMARY KEY, dono TEXT NOT NULL, "
                   "estacao TEXT, pid BIGINT, expira TEXT NOT NULL, operador TEXT, janela TEXT)");
            t.commit();
        } catch (const Error &) {
            if (c.scalar("SELECT CAST(to_regclass(?) AS text)", {nome}).isNull())
                throw;
        }
        vistas(c).insert(arrend);
    }

    // The rows locked first: a writer's re-read and another hold take the
    // same lock, then read the leases committed by then.
    Rows tomaLinhas(Connection &c, const QString &banco, const QString &tabela, const QString &nome,
                    const QString &filtro, const Binds &binds, const QString &arrend, const QString &prefixo,
                    QHash<QString, Row> &leases) const override
    {
        Rows rows = c.query("SELECT " + chaveSql(c, banco, tabela) + " AS rq_rowid, * FROM " + nome + filtro +
                                " FOR NO KEY UPDATE",
                            binds);
        if (rows.isEmpty())
            return rows;
        const Read l = leituraArrendamentos(arrend, {prefixo});
        for (const Row &r : c.query(l.sql, l.binds))
            leases.insert(r.textAt(0), r);
        return rows;
    }

    void confere(Connection &c, const QString &, const QString &chave, const QString &dono,
                 const QHash<QString, Row> &leases) const override
    {
        if (const auto i = leases.constFind(chave); i != leases.constEnd())
            recusaOutroDono(c, *i, 1, dono, i->textAt(7));
    }

    void grava(Connection &c, const QString &arrend, const QString &fim, const Binds &b) const override
    {
        c.write("INSERT INTO " + arrend + " (chave, " + colunas() + ") VALUES (?, ?, ?, ?, " + fim +
                    ", ?, ?) ON CONFLICT (chave) DO UPDATE SET dono = EXCLUDED.dono, estacao = EXCLUDED.estacao, "
                    "pid = EXCLUDED.pid, expira = EXCLUDED.expira, operador = EXCLUDED.operador, janela = "
                    "EXCLUDED.janela",
                b);
    }

    void tomada(Connection &, const QString &) const override {}

    // Rows another connection's open transaction renews or gives up
    // (renovaPor, liberaNa) are left to it rather than waited for, and
    // still counted as the holder's.
    int renova(Connection &c, const QString &arrend, const QString &dono, int) const override
    {
        Binds b;
        const QString fim = expira(b);
        b << dono << dono;
        return int(c.scalar("WITH r AS (UPDATE " + arrend + " SET expira = " + fim + " WHERE chave IN (SELECT chave FROM " +
                                arrend + " WHERE dono = ? FOR UPDATE SKIP LOCKED) RETURNING 1) SELECT count(*) FROM " +
                                arrend + " WHERE dono = ?",
                            b)
                       .toLongLong());
    }

    int renovaNa(Connection &c, const QString &arrend, const QString &dono) const override
    {
        Binds b;
        const QString fim = expira(b);
        b << dono;
        return c.exec("UPDATE " + arrend + " SET expira = " + fim + " WHERE chave IN (SELECT chave FROM " + arrend +
                          " WHERE dono = ? FOR UPDATE SKIP LOCKED)",
                      b);
    }

    // The server's clock decides.
    bool outroVivo(const Connection &c, const Row &o, int de, const QString &dono, const QString &agora,
                   int *resta) const override
    {
        bool daqui = false;
        if (!deOutroQuePodeViver(c, o, de, dono, daqui))
            return false;
        const QString fim = o.textAt(de + 3);
        if (resta) {
            const QString formato = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
            const QDateTime f = QDateTime::fromString(fim, formato), a = QDateTime::fromString(agora, formato);
            *resta = daqui || !f.isValid() || !a.isValid() ? -1 : int(qMax<qint64>(0, (a.msecsTo(f) + 999) / 1000));
        }
        return fim >= agora;
    }

    // The rows locked, then the leases committed by then, in one round trip.
    // A lease table not seen yet is looked for instead: a hold that makes it
    // commits it before it locks the rows, so none of these rows is held
    // when it is not there.
    Rows releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                        const QString &banco, const QString &dono, const std::vector<Read> *junto,
                        std::vector<Rows> *lidos, const QString &colunasLidas, Propria *propria) const override
    {
        const QString db = bancoDe(c, banco);
        const QString arrend = this->tabela(c, db);
        const bool conhecida = vistas(c).contains(arrend);
        std::vector<Read> todas = leituras(c, banco, db, arrend, conhecida, tabela, onde, binds, colunasLidas);
        // The writes that follow act under the writer's own hold.
        const int declarada = dono.isEmpty() ? 0 : 1;
        if (declarada)
            todas.push_back(guarda::leituraDeclara(dono));
        if (junto)
            todas.insert(todas.end(), junto->begin(), junto->end());
        std::vector<Rows> r = c.reads(todas);
        if (lidos)
            lidos->assign(std::make_move_iterator(r.begin() + 2 + declarada), std::make_move_iterator(r.end()));
        return confere(c, db, arrend, conhecida, tabela, std::move(r[0]), std::move(r[1]), dono, propria);
    }

    // Every table's rows locked in the order given, then one read of the
    // leases of all of them (committed by then, so no older than a read
    // after each table's lock would find), or one look for the lease table.
    std::vector<Rows> releVarias(Connection &c, const std::vector<Reserva::Releitura> &tabelas, const QString &banco,
                                 const std::vector<Read> &junto, std::vector<Rows> &lidos) const override
    {
        const QString db = bancoDe(c, banco);
        const QString arrend = this->tabela(c, db);
        const bool conhecida = vistas(c).contains(arrend);
        std::vector<Read> todas;
        QStringList prefixos;
        for (const Reserva::Releitura &t : tabelas) {
            todas.push_back(leituraTravada(c, banco, db, t.tabela, t.onde, t.binds, QStringLiteral("*")));
            prefixos << chave(db, t.tabela, QString());
        }
        const size_t n = tabelas.size();
        todas.push_back(conhecida ? leituraArrendamentos(arrend, prefixos) : procuraTabela(c, db));
        todas.insert(todas.end(), junto.begin(), junto.end());
        std::vector<Rows> r = c.reads(todas);
        lidos.assign(std::make_move_iterator(r.begin() + qsizetype(n + 1)), std::make_move_iterator(r.end()));
        std::vector<Rows> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(confere(c, db, arrend, conhecida, tabelas[i].tabela, std::move(r[i]), r[n], QString(), nullptr));
        return out;
    }

    // As a writer's re-read: the rows locked and their leases read.
    void seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                          const Binds &binds, const QString &banco, const QString &colunasLidas) const override
    {
        releParaGravar(c, tabela, onde + ordem, binds, banco, QString(), nullptr, nullptr, colunasLidas, nullptr);
    }

private:
    // A writer's re-read of `tabela`: its rows locked, then the leases
    // committed by then (or the lease table looked for, not seen yet).
    static std::vector<Read> leituras(Connection &c, const QString &banco, const QString &db, const QString &arrend,
                                      bool conhecida, const QString &tabela, const QString &onde, const Binds &binds,
                                      const QString &colunasLidas)
    {
        return {leituraTravada(c, banco, db, tabela, onde, binds, colunasLidas),
                conhecida ? leituraArrendamentos(arrend, {chave(db, tabela, QString())}) : procuraTabela(c, db)};
    }

    static Read leituraTravada(Connection &c, const QString &banco, const QString &db, const QString &tabela,
                               const QString &onde, const Binds &binds, const QString &colunasLidas)
    {
        const QString filtro = onde.trimmed().isEmpty() ? QString() : " WHERE " + onde;
        return {"SELECT " + chaveSql(c, db, tabela) + " AS rq_rowid, " + colunasLidas + " FROM " +
                    c.tableName(banco, tabela) + filtro + " FOR UPDATE",
                binds};
    }

    static Read procuraTabela(Connection &c, const QString &db)
    {
        return {"SELECT CAST(to_regclass(?) AS text)", {c.params().pgSchema(db).toLower() + ".rq_reserva"}};
    }

    // The rows read against the leases read with them: another holder's
    // refuses.
    Rows confere(Connection &c, const QString &db, const QString &arrend, bool conhecida, const QString &tabela,
                 Rows rows, Rows leases, const QString &dono, Propria *propria) const
    {
        const QString prefixo = chave(db, tabela, QString());
        if (!conhecida) {
            const bool existe = !leases.isEmpty() && !leases.front().at(0).isNull();
            leases.clear();
            if (existe) {
                vistas(c).insert(arrend);
                if (!rows.isEmpty()) {
                    const Read l = leituraArrendamentos(arrend, {prefixo});
                    leases = c.query(l.sql, l.binds);
                }
            }
        }
        QHash<QString, Row> porChave;
        for (const Row &l : leases)
            porChave.insert(l.textAt(0), l);
        QStringList passam;
        for (const Row &row : rows) {
            const auto i = porChave.constFind(prefixo + row.textAt(0));
            if (i != porChave.constEnd()) {
                recusaOutroDono(c, *i, 1, dono, i->textAt(7));
                // Let go by a dead process of this workstation before it
                // expires: the guard, by the server's clock alone, lets
                // these writes pass it too.
                if (i->textAt(1) != dono && i->textAt(4) >= i->textAt(7) && !passam.contains(i->textAt(1)))
                    passam << i->textAt(1);
            }
            if (propria) {
                propria->chaves << row.textAt(0);
                propria->comLease << (i != porChave.constEnd() && !dono.isEmpty() && i->textAt(1) == dono);
            }
        }
        for (const QString &p : passam)
            guarda::declara(c, p);
        return semRowid(rows);
    }

    // The tables' leases with the server's clock (its last column): the
    // ranges of keys their prefixes begin (a key is ordered byte by byte),
    // so the lease table's key index finds them among every table's leases.
    static Read leituraArrendamentos(const QString &arrend, const QStringList &prefixos)
    {
        QStringList faixas;
        Binds binds;
        for (const QString &prefixo : prefixos) {
            QString ate = prefixo;
            ate.back() = QChar(ate.back().unicode() + 1);
            faixas << QStringLiteral("(chave >= ? AND chave < ?)");
            binds << prefixo << ate;
        }
        return {"SELECT chave, " + colunas() + ", " + kAgoraServidor + " FROM " + arrend + " WHERE " +
                    faixas.join(" OR "),
                binds};
    }

    // The SQL that names a row of `tabela` in a plain read of it: the
    // table's key, or the whole row's text where the table has none (such
    // tables are lock rows, never changed while held).
    static QString chaveSql(Connection &c, const QString &banco, const QString &tabela)
    {
        return chaveNoPostgres(c, banco, tabela, QString());
    }
};

} // namespace

QString chaveNoPostgres(Connection &c, const QString &banco, const QString &tabela, const QString &linha)
{
    const QString id = idTabelaServidor(c, banco, tabela);
    QStringList chave, todas;
    {
        QMutexLocker l(&gMutexChaves);
        if (const auto i = gChavesTabelas.constFind(id); i != gChavesTabelas.constEnd())
            std::tie(chave, todas) = *i;
    }
    if (todas.isEmpty()) {
        const QString nome = c.params().pgSchema(banco).toLower() + "." + tabela.toLower();
        const Rows cols =
            c.query("SELECT quote_ident(a.attname), i.indisprimary FROM pg_attribute a LEFT JOIN pg_index i ON "
                    "i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY(i.indkey) WHERE a.attrelid = "
                    "to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                    "array_position(CAST(i.indkey AS int2[]), a.attnum), a.attnum",
                    {nome});
        for (const Row &r : cols) {
            todas << r.textAt(0);
            if (r.at(1).toBool())
                chave << r.textAt(0);
        }
        if (todas.isEmpty())
            throw Error(ErrorKind::Other, "relation \"" + nome + "\" does not exist");
        QMutexLocker l(&gMutexChaves);
        gChavesTabelas.insert(id, {chave, todas});
    }
    const auto em = [&](const QStringList &cols) {
        QStringList out;
        for (const QString &col : cols)
            out << linha + col;
        return out.join(", ");
    };
    return chave.size() == 1 ? "CAST(" + em(chave) + " AS text)"
           : !chave.isEmpty() ? "CAST(ROW(" + em(chave) + ") AS text)"
                              : "md5(CAST(ROW(" + em(todas) + ") AS text))";
}

const Reserva::Motor &motorPostgres()
{
    static const MotorPostgres m;
    return m;
}

} // namespace db
