#pragma once
// Another workstation keeps one table from every other connection while
// this lives: a reader or writer (a writer only, with `soEscrita`) fails as
// locked once the lock time-out is out, a database failure a test can place
// under a window's step on both backends. PostgreSQL locks the table (ACCESS
// EXCLUSIVE, or SHARE ROW EXCLUSIVE for writers only). SQLite's locks are a
// whole file's: the exclusive lock of the table's file, or for writers only
// a read transaction on it, so a writer's commit cannot take the file and
// its whole transaction is refused.

#include "common/caixa.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <QRegularExpression>

#include <memory>
#include <thread>

namespace rqtest {

class TabelaTravada {
public:
    TabelaTravada(const db::Params &p, const QString &banco, const QString &tabela, bool soEscrita = false)
    {
        if (usaPostgres()) {
            outra_ = std::make_unique<SegundaEstacao>(p);
            bool travou = false;
            outra_->segura(banco, [&](db::Connection &c) {
                c.exec("LOCK TABLE " + c.tableName(banco, tabela) +
                       (soEscrita ? " IN SHARE ROW EXCLUSIVE MODE" : " IN ACCESS EXCLUSIVE MODE"));
                travou = true;
            });
            EXPECT_TRUE(travou) << tabela.toStdString();
            return;
        }
        travaArquivo(p.sqliteFile(banco), soEscrita ? "SELECT COUNT(*) FROM " + tabela : QString());
    }
    // A SQLite file of the workstation's own (the local settings file), on
    // either backend.
    explicit TabelaTravada(const QString &arquivo) { travaArquivo(arquivo, {}); }
    ~TabelaTravada()
    {
        if (outra_) {
            outra_->solta();
            return;
        }
        {
            QSqlDatabase d = QSqlDatabase::database(nome_, false);
            QSqlQuery(d).exec("ROLLBACK");
            d.close();
        }
        QSqlDatabase::removeDatabase(nome_);
    }
    TabelaTravada(const TabelaTravada &) = delete;
    TabelaTravada &operator=(const TabelaTravada &) = delete;

private:
    // `leitura` empty: the exclusive lock; else a read kept open.
    void travaArquivo(const QString &arquivo, const QString &leitura)
    {
        nome_ = "travada-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", nome_);
        d.setDatabaseName(arquivo);
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        QSqlQuery q(d);
        EXPECT_TRUE(q.exec(leitura.isEmpty() ? "BEGIN EXCLUSIVE" : "BEGIN")) << q.lastError().text().toStdString();
        if (!leitura.isEmpty()) {
            EXPECT_TRUE(q.exec(leitura) && q.next()) << q.lastError().text().toStdString();
        }
    }
    std::unique_ptr<SegundaEstacao> outra_;
    QString nome_;
};

// Takes the table from writers (TabelaTravada, soEscrita) the moment the
// test's thread first sends a statement matching `antesDe`: a window's save
// then fails on its own write, after the reads and holds that came before it.
class TravaAntes final : public db::Observer {
public:
    TravaAntes(const db::Params &p, const QString &banco, const QString &tabela, const QString &antesDe)
        : p_(p), banco_(banco), tabela_(tabela), padrao_(antesDe, QRegularExpression::CaseInsensitiveOption),
          fio_(std::this_thread::get_id())
    {
        db::setObserver(this);
    }
    ~TravaAntes() override { db::setObserver(nullptr); }
    TravaAntes(const TravaAntes &) = delete;
    TravaAntes &operator=(const TravaAntes &) = delete;
    bool travou() const { return travou_; }
    // The other workstation lets go (a clerk's Retry then goes through).
    void solta() { travada_.reset(); }

    void before(db::Connection &, const QString &sql) override
    {
        if (travou_ || std::this_thread::get_id() != fio_ || !padrao_.match(sql).hasMatch())
            return;
        travou_ = true; // before the other workstation's own statements
        travada_ = std::make_unique<TabelaTravada>(p_, banco_, tabela_, true);
    }
    void after(db::Connection &) override {}
    void waiting(db::Connection &) override {}

private:
    db::Params p_;
    QString banco_, tabela_;
    QRegularExpression padrao_;
    std::thread::id fio_;
    bool travou_ = false;
    std::unique_ptr<TabelaTravada> travada_;
};

// The translator's box for a lock: its title and Retry, its words for the
// clerk, none of the driver's. A write refused names the held record; a
// read outside a transaction that never got in says so instead.
inline ::testing::AssertionResult caixaDoTradutor(const caixa::Registro &r)
{
    const bool crua = r.texto.contains("Could not update") || r.texto.contains("locked") ||
                      r.texto.contains("ERROR") || r.texto.contains("lock timeout");
    const bool trava = r.texto.contains(QString::fromUtf8("registro bloqueado")) ||
                       r.texto.contains(QString::fromUtf8("a leitura não pôde ser feita"));
    if (r.titulo == "Controle de Dados" && r.estilo == int(caixa::RepetirCancelar) && trava && !crua)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box \"" << r.titulo.toStdString() << "\" style " << r.estilo << ": "
                                         << r.texto.toStdString();
}

// Every box of the translator's is answered Cancel (several steps of one
// action may each fail on the same lock).
inline void cancelaNoTradutor(caixa::Roteiro &r)
{
    r.aoMostrar([&r](const caixa::Registro &c) {
        if (c.estilo == int(caixa::RepetirCancelar))
            r.responde(caixa::Cancel);
    });
}

// Among the boxes a step showed: the translator's for a lock, and none with
// the driver's text.
inline ::testing::AssertionResult soTradutor(const caixa::Roteiro &r)
{
    bool viu = false;
    for (const caixa::Registro &c : r.caixas()) {
        const auto uma = caixaDoTradutor(c);
        if (uma)
            viu = true;
        else if (c.texto.contains("Could not update") || c.texto.contains("locked") || c.texto.contains("ERROR"))
            return uma;
    }
    if (viu)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no box of the translator among: " << r.textos().join(" | ").toStdString();
}

} // namespace rqtest
