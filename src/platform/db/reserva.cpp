#include "platform/db/reserva.h"
#include "platform/db/backend.h"
#include "platform/db/guarda.h"
#include "platform/db/reserva_motor.h"
#include "platform/db/retrato.h"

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
std::function<void(const QString &)> gAvisoPerda;
// Holders whose lease was given up inside a transaction that may have
// rolled back since: the next lease transaction of the program gives them up.
QStringList gOrfaos;

const char *kPerdida = "A reserva deste registro foi perdida: outra estação o tomou depois que a reserva venceu.";
const char *kNaoRenovada =
    "A reserva deste registro venceu sem ser renovada (o programa ficou parado ou o banco ocupado além do prazo).";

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

Error Reserva::Motor::recusa(const QString &estacao, const Arrendamento &a, int resta)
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
    // Another machine's hold outlives its workstation by the lease's life.
    if (!daqui && resta >= 0)
        texto += QString(" Free in %1 s if that workstation is gone.").arg(resta);
    return Error(ErrorKind::Lock, texto);
}

bool Reserva::Motor::deOutroQuePodeViver(const Connection &c, const Row &o, int de, const QString &dono, bool &daqui)
{
    if (o.at(de).isNull() || (!dono.isEmpty() && o.textAt(de) == dono))
        return false;
    daqui = o.textAt(de + 1) == c.params().applicationTag;
    return !daqui || processoVivo(o.integerAt(de + 2));
}

void Reserva::Motor::recusaOutroDono(const Connection &c, const Row &o, int de, const QString &dono,
                                     const QString &agora) const
{
    int resta = -1;
    if (!outroVivo(c, o, de, dono, agora, &resta))
        return;
    throw recusa(c.params().applicationTag, Arrendamento::de(o, de), resta);
}

void Reserva::defineDuracao(int segundos) { gDuracao = qMax(1, segundos); }
int Reserva::duracao() { return gDuracao; }

void Reserva::defineOperador(const QString &operador)
{
    QMutexLocker l(&gMutex);
    gOperador = operador;
}

void Reserva::defineQualJanela(std::function<QString()> qual) { gQualJanela = std::move(qual); }

void Reserva::defineAvisoPerda(std::function<void(const QString &)> avisa) { gAvisoPerda = std::move(avisa); }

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
        QElapsedTimer antes;
        antes.start();
        t.commit();
        renovada_ = antes;
        motor_->tomada(c, arrend);
        chaves_ = chaves;
        linhas_ = semRowid(rows);
        for (int i = 0; i < rows.size(); ++i)
            tomadas_.insert(prefixo + rows.at(i).textAt(0), linhas_.at(i));
    }
    banco_ = db;
    tabela_ = tabela;
    onde_ = filtro.isEmpty() ? QString() : filtro.mid(7);
    binds_ = binds;
    bancoDado_ = banco;
    ativa_ = true;
    relogio_ = std::make_unique<QTimer>();
    relogio_->setSingleShot(true);
    QObject::connect(relogio_.get(), &QTimer::timeout, [this] { renova(); });
    relogio_->start(intervaloMs());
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
    // A hold lost still guards the save: it writes only over the rows as taken.
    if (!propria || (!propria->ativa_ && propria->perdida_.isEmpty()))
        return Motor::de(c).releParaGravar(c, tabela, onde, binds, banco, QString(), nullptr, nullptr, colunas);
    Reserva &r = const_cast<Reserva &>(*propria);
    Motor::Propria p;
    const Rows rows = Motor::de(c).releParaGravar(c, tabela, onde, binds, banco, r.ativa_ ? r.dono_ : QString(),
                                                  nullptr, nullptr, colunas, &p);
    // A lease not renewed within its life may have been taken and let go
    // since: the rows are what tells.
    if (r.ativa_ && r.renovada_.isValid() && r.renovada_.elapsed() >= r.vidaMs())
        r.perde(QString::fromUtf8(kNaoRenovada), true);
    const QString prefixo = chave(Motor::bancoDe(c, banco), tabela, QString());
    for (int i = 0; i < rows.size(); ++i) {
        // Only the rows this hold took: the others are no lapse of it.
        const auto t = r.tomadas_.constFind(prefixo + p.chaves.value(i));
        if (t == r.tomadas_.constEnd() || (r.ativa_ && p.comLease.value(i, true)))
            continue;
        if (r.ativa_)
            r.perde(QString::fromUtf8(kPerdida), true);
        const Row &agora = rows.at(i);
        for (int k = 0; k < agora.size(); ++k) {
            const int j = t->index(agora.names().at(k));
            if (j >= 0 && !mesmoValor(t->at(j), agora.at(k)))
                throw Desatualizado(Desatualizado::Motivo::Alterado, agora.names().at(k));
        }
    }
    return rows;
}

Rows Reserva::releTomadas(Connection &c) const
{
    if (tabela_.isEmpty() || (!ativa_ && perdida_.isEmpty()))
        return {};
    return releParaGravar(c, tabela_, onde_, binds_, bancoDado_, this);
}

Rows Reserva::releParaGravar(Connection &c, const QString &tabela, const QString &onde, const Binds &binds,
                             const QString &banco, const std::vector<Read> &junto, std::vector<Rows> &lidos,
                             const QString &colunas)
{
    return Motor::de(c).releParaGravar(c, tabela, onde, binds, banco, QString(), &junto, &lidos, colunas);
}

std::vector<Rows> Reserva::releParaGravar(Connection &c, const std::vector<Releitura> &tabelas, const QString &banco,
                                          const std::vector<Read> &junto, std::vector<Rows> &lidos)
{
    return Motor::de(c).releVarias(c, tabelas, banco, junto, lidos);
}

std::vector<Rows> Reserva::Motor::releVarias(Connection &c, const std::vector<Releitura> &tabelas, const QString &banco,
                                             const std::vector<Read> &junto, std::vector<Rows> &lidos) const
{
    std::vector<Rows> out;
    for (size_t i = 0; i < tabelas.size(); ++i) {
        const Releitura &t = tabelas[i];
        out.push_back(releParaGravar(c, t.tabela, t.onde, t.binds, banco, QString(), i == 0 ? &junto : nullptr,
                                     i == 0 ? &lidos : nullptr, QStringLiteral("*")));
    }
    return out;
}

void Reserva::seguraParaGravar(Connection &c, const QString &tabela, const QString &onde, const QString &ordem,
                               const Binds &binds, const QString &banco, const QString &colunas)
{
    Motor::de(c).seguraParaGravar(c, tabela, onde, ordem, binds, banco, colunas);
}

int Reserva::vidaMs() const { return gDuracao * 1000; }

int Reserva::intervaloMs() { return qMax(1000, gDuracao * 1000 / 3); }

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
    if (!ativa_ || !vivo() || !c_->isOpen())
        return;
    if (c_->transactionDepth() > 0) {
        // The caller's transaction, maybe in the middle of its writes: the
        // lease is renewed within it just before it commits (a rollback
        // would undo it, and on PostgreSQL its lock would keep the lease
        // row until then), or at once after its rollback.
        c_->atTransactionEnd(this, [this](bool commit) {
            if (commit)
                renovaDentro(*c_);
            else
                renova();
        });
        relogio_->start(intervaloMs());
        return;
    }
    const qint64 resta = vidaMs() - renovada_.elapsed();
    if (resta <= 0) {
        perde(QString::fromUtf8(kNaoRenovada));
        return;
    }
    QElapsedTimer antes;
    antes.start();
    try {
        const int n = motor_->renova(*c_, arrendamentosEm(*c_), dono_, int(resta));
        if (n < chaves_.size() && !soltaNa_) {
            perde(QString::fromUtf8(kPerdida));
            return;
        }
        renovada_ = antes;
        relogio_->start(intervaloMs());
    } catch (const Error &) {
        // Busy past the wait: tried again shortly, lost once its life is over.
        if (vidaMs() - renovada_.elapsed() <= 0)
            perde(QString::fromUtf8(kNaoRenovada));
        else
            relogio_->start(qMin(1000, intervaloMs()));
    }
}

void Reserva::renovaDentro(Connection &c)
{
    if (!ativa_)
        return;
    QElapsedTimer antes;
    antes.start();
    if (motor_->renovaNa(c, arrendamentosEm(c), dono_) >= chaves_.size())
        renovada_ = antes;
    else if (!soltaNa_ && &c == c_)
        perde(QString::fromUtf8(kPerdida)); // told after the transaction
}

void Reserva::perde(const QString &motivo, bool emSave)
{
    if (!ativa_)
        return;
    ativa_ = false;
    perdida_ = motivo;
    // Maybe inside its own tick.
    if (relogio_) {
        relogio_->stop();
        relogio_.release()->deleteLater();
    }
    if (vivo())
        c_->dropTransactionEnd(this);
    // Outside a save, what is still this holder's is given up at once.
    if (vivo() && c_->isOpen() && c_->transactionDepth() == 0 && !emSave) {
        try {
            c_->exec("DELETE FROM " + arrendamentosEm(*c_) + " WHERE dono = ?", {dono_});
        } catch (const Error &) {
            // It lapses by itself.
        }
        // The window may reload, giving this hold up or destroying it: the
        // last thing done here.
        if (const auto avisa = aoPerder_ ? aoPerder_ : gAvisoPerda)
            avisa(motivo);
    } else if (vivo() && c_->isOpen()) {
        // Found inside a save (its re-read or its renewal at commit): the
        // save itself decides what it writes, and the window is told once it
        // is over, never in the middle of its writes.
        avisaDepois();
    }
}

void Reserva::avisaDepois()
{
    relogio_ = std::make_unique<QTimer>();
    relogio_->setSingleShot(true);
    QObject::connect(relogio_.get(), &QTimer::timeout, [this] {
        relogio_.release()->deleteLater();
        // Given up since (libera), or its connection gone: nothing to tell.
        if (perdida_.isEmpty() || !vivo() || !c_->isOpen())
            return;
        if (c_->transactionDepth() > 0) {
            // A box inside another save ran the event loop: after that one.
            c_->atTransactionEnd(this, [this](bool) { avisaDepois(); });
            return;
        }
        try {
            c_->exec("DELETE FROM " + arrendamentosEm(*c_) + " WHERE dono = ?", {dono_});
        } catch (const Error &) {
            // It lapses by itself.
        }
        // The window may reload, destroying this hold: nothing of it is
        // used past this call.
        const QString motivo = perdida_;
        if (const auto avisa = aoPerder_ ? aoPerder_ : gAvisoPerda)
            avisa(motivo);
    });
    relogio_->start(0);
}

QString Reserva::arrendamentosEm(const Connection &c) const { return motor_->tabela(c, banco_); }

void Reserva::renovaPor(Connection &c)
{
    renovaDentro(c);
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
    if (vivo())
        c_->dropTransactionEnd(this);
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
    tomadas_.clear();
    // A hold lost inside a save may have left its lease behind.
    const bool perdida = !std::exchange(perdida_, QString()).isEmpty();
    if (!ativa_ && !perdida)
        return;
    ativa_ = false;
    soltaArrendamentos();
}

void Reserva::confirma() { libera(); }

} // namespace db
