#include "platform/db/reserva.h"
#include "platform/db/backend.h"
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"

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
// Holders whose lease was given up inside a transaction that may have
// rolled back since: the next lease transaction of the program gives them up.
QStringList gOrfaos;

bool processoVivo(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

} // namespace

// A server locks rows one by one and gives the leases its clock; files
// opened in the process are locked whole by a writer.
const Reserva::Motor &Reserva::Motor::de(const Connection &c)
{
    return backendFor(c.backend()).server ? motorPostgres() : motorSqlite();
}

Reserva::Motor::Arrendamento Reserva::Motor::Arrendamento::de(const Row &o, int de)
{
    return {o.textAt(de), o.textAt(de + 1), o.integerAt(de + 2), o.textAt(de + 3), o.textAt(de + 4), o.textAt(de + 5)};
}

bool Reserva::Motor::vivo(const QString &estacao, const Arrendamento &a, const QString &agora)
{
    const bool expirou = a.expira < agora;
    const bool daqui = a.estacao == estacao;
    return !(expirou || (daqui && !processoVivo(a.pid)));
}

Error Reserva::Motor::recusa(const QString &estacao, const Arrendamento &a)
{
    const bool daqui = a.estacao == estacao;
    const QString operador = a.operador.trimmed();
    const QString janela = a.janela.trimmed();
    // The driver's text the translator reads, then the holder.
    QString texto = "Could not update; currently locked by user on machine '" + a.estacao + "'";
    if (daqui && a.pid == qint64(::getpid()))
        texto += " in another window of this workstation";
    texto += ".";
    if (!operador.isEmpty() || !janela.isEmpty())
        texto += " Holder: operator '" + operador + "', window '" + janela + "'.";
    return Error(ErrorKind::Lock, texto);
}

void Reserva::Motor::recusaOutroDono(const Connection &c, const Row &o, int de, const QString &dono,
                                     const QString &agora)
{
    if (o.at(de).isNull() || o.textAt(de) == dono)
        return;
    const Arrendamento a = Arrendamento::de(o, de);
    if (vivo(c.params().applicationTag, a, agora))
        throw recusa(c.params().applicationTag, a);
}

void Reserva::defineDuracao(int segundos) { gDuracao = qMax(1, segundos); }
int Reserva::duracao() { return gDuracao; }

void Reserva::defineOperador(const QString &operador)
{
    QMutexLocker l(&gMutex);
    gOperador = operador;
}

void Reserva::defineQualJanela(std::function<QString()> qual) { gQualJanela = std::move(qual); }

Reserva::Reserva(const Connection &base)
    : c_(const_cast<Connection *>(&base)), motor_(&Motor::de(base)), conexaoViva_(base.self_),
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
    // The lease table lives in the database that holds the row.
    const QString db = Motor::bancoDe(c, banco);
    const QString arrend = motor_->tabela(c, db);
    motor_->antesDaTomada(c, db, arrend);
    guarda::instalaAntes(c, db, tabela);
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
        QHash<QString, Row> leases;
        const QString prefixo = chave(db, tabela, QString());
        const Rows rows = motor_->tomaLinhas(c, db, tabela, nome, filtro, binds, arrend, prefixo, leases);
        if (rows.isEmpty())
            return false;
        // No lease without the guard of its table's writers.
        guarda::instalaNaTomada(c, db, tabela);
        QStringList chaves;
        for (const Row &r : rows) {
            const QString k = prefixo + r.textAt(0);
            if (chaves.contains(k))
                continue;
            motor_->confere(c, arrend, k, dono_, leases);
            Binds b{k, dono_, c.params().applicationTag, qint64(::getpid())};
            const QString fim = motor_->expira(b);
            b << operador << janela;
            motor_->grava(c, arrend, fim, b);
            chaves << k;
        }
        t.commit();
        motor_->tomada(c, arrend);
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

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const Reserva *propria, const QString &colunas)
{
    const QString dono = propria && propria->ativa_ ? propria->dono_ : QString();
    return Motor::de(c).releParaGravar(c, tabela, onde, binds, banco, dono, nullptr, nullptr, colunas);
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const std::vector<Read> &junto, std::vector<Rows> &lidos,
                             const QString &colunas)
{
    return Motor::de(c).releParaGravar(c, tabela, onde, binds, banco, QString(), &junto, &lidos, colunas);
}

void Reserva::seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                               const Binds &binds, const QString &banco, const QString &colunas)
{
    Motor::de(c).seguraParaGravar(c, tabela, onde, ordem, binds, banco, colunas);
}

Connection &Reserva::conexao()
{
    if (ativa_ && vivo())
        guarda::pendente(*c_, dono_);
    return *c_;
}

int Reserva::grava(const QString &sql, const Binds &binds)
{
    Connection &c = conexao();
    if (c.transactionDepth() > 0 || c.locksWholeDatabase())
        return c.exec(sql, binds);
    Transaction t(c);
    const int n = c.exec(sql, binds);
    t.commit();
    return n;
}

void Reserva::gravaPor(Connection &c) const
{
    if (ativa_)
        guarda::declara(c, dono_);
}

void Reserva::renova()
{
    // A transaction open on the connection is the caller's, maybe in the
    // middle of its writes: the next tick renews (renovaPor for long runs).
    if (!ativa_ || !vivo() || !c_->isOpen() || c_->transactionDepth() > 0)
        return;
    motor_->renova(*c_, arrendamentosEm(*c_), dono_);
}

QString Reserva::arrendamentosEm(const Connection &c) const { return motor_->tabela(c, banco_); }

void Reserva::renovaPor(Connection &c)
{
    if (!ativa_)
        return;
    Binds b;
    const QString fim = motor_->expira(b);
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
