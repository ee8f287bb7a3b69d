// The readings table's first filling (cc4001_CriaTabela_LEITURAS) over
// 100,000 connections with four reading slots each, the open month's
// 100,000 reading records and three month-closing copies of 100,000 records
// each, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). The
// yardstick is the same INSERT ... SELECT and UPDATE statements sent raw,
// the copies' tables reached from the accounts connection itself (attached
// files, other schemas) as the server of the old program reached them;
// the step reads each copy through a connection of its own into a work
// table. Leituras/Razao reports the ratio, which must stay within 1.5.

#include "common/estado/estado.h"
#include "upgrade/etapas_contas_40.h"
#include "etapa_bench.h"

#include <memory>

using namespace upgrade;

namespace {

// Sets up an accounts database for the open month and a copy database for each of the three months
// before it, then fills LEITURAS from them, by raw statements or by the upgrade step. Ambiente
// makes the data once and leaves the accounts connection in rq::estado(), where recomeca and bruto
// find it. The slots of USUARIO go in first; each month's records then find those rows by
// connection and date and complete them.
const int kLigacoes = tamanhoBench(100000);
// The open month and its three closed ones (the fourth copy is missing).
const QStringList kMeses{"201204", "201203", "201202", "201201"};

QString copiaDe(const QString &mes) { return nomeCopiaMes(mes); }

// Fills one month's source tables, alike in the accounts database and in each copy. Every
// connection lies on the single route A/1/2/3, so the join to ROTA_LEITURA gives one row per
// connection; a second route with that key would double them.
void tabelas(db::Connection &c, const QString &mes)
{
    for (const char *t : {"USUARIO", "leitura_e_outros", "ROTA_LEITURA"})
        c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
    db::Transaction t(c);
    // Slot k holds the reading of month k back, on the date its record has.
    QStringList fatias;
    // A slot is reading (6 characters), occurrence (2), day (2), month (2) and year (4). For k = 2
    // the pieces join to 0001020111022012: reading 102, occurrence 1, 11 February 2012.
    for (int k = 0; k < 4; ++k)
        fatias << QString("'00010%1' || '0111' || '%2' || '%3'").arg(k).arg(kMeses[k].mid(4, 2), kMeses[k].left(4));
    c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO USUARIO (cod_ligacao, hidrometro, cons_medio, quadrante_zona, sub_quadrante_rota, setor, quadra, "
                   "dt_ligacao_h, leitura1, leitura2, leitura3, leitura4) SELECT i, 'H' || i, 10, 'A', 1, 2, 3, "
                   "'2000-01-01 00:00:00', %2 FROM n")
               .arg(kLigacoes)
               .arg(fatias.join(", ")));
    // Day 11 is the slots' day too: 201204 gives 2012-04-11, the date in slot 1, so bruto meets
    // record and slot as the same reading.
    const QString data = "'" + mes.left(4) + "-" + mes.mid(4, 2) + "-11 00:00:00'";
    c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, data_leitura, leitura, ocorrencia, situacao) "
                   "SELECT i, 1, '%2', %3, i, 1, '1' FROM n")
               .arg(kLigacoes)
               .arg(mes, data));
    c.exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra, cod_leiturista) VALUES ('A', 1, 2, 3, 7)");
    t.commit();
    analisaBench(c);
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchleituras");
        schema::criaBancoVazio(p, "CONTAS");
        {
            db::Connection c(p, "CONTAS", QString());
            c.open();
            tabelas(c, kMeses[0]);
            for (const char *t : {"Controle", "leituristas"})
                c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
            c.exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '201203')");
            c.exec("INSERT INTO leituristas (cod_leiturista, nome) VALUES (7, 'LEITURISTA')");
        }
        for (int k = 1; k < 4; ++k) {
            schema::criaBancoVazio(p, copiaDe(kMeses[k]));
            db::Connection c(p, copiaDe(kMeses[k]), QString());
            c.open();
            tabelas(c, kMeses[k]);
        }
        rq::estado().Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", QString());
        rq::estado().Conexao_Contas->open();
    }

    // The plans are listed while the connection still exists, and it is released before its
    // database is dropped. dir is destroyed after this body, so its directory is still there for
    // the drops.
    ~Ambiente()
    {
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get()});
        rq::estado().Conexao_Contas.reset();
        schema::apagaBanco(p, "CONTAS");
        for (int k = 1; k < 4; ++k)
            schema::apagaBanco(p, copiaDe(kMeses[k]));
    }
};

Ambiente *gAmbiente = nullptr;

// The INSERTs fill these columns by position, so each SELECT in bruto must list its values in this
// order.
const QString kColunas = "Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, Leitura_orig, "
                         "Ocorrencia_orig, Hidrometro, Cons_medio";

// The CREATE TABLE in bruto would fail on a table left from the round before. The source tables
// stay, as bruto only reads them.
void recomeca()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    c.exec("DROP TABLE IF EXISTS LEITURAS");
}

// The statements, raw: the table, the fourteen slots, then each month read
// straight from its database.
void bruto()
{
    db::Connection &c0 = *rq::estado().Conexao_Contas;
    const bool lite = c0.backend() == db::Backend::SQLite;
    auto data = [&](const QString &e) { return lite ? e : "CAST(" + e + " AS TIMESTAMP)"; };
    {
        db::Transaction t(c0);
        c0.exec(QString("CREATE TABLE LEITURAS (Cod_ligacao INTEGER NOT NULL, Data_Ref VARCHAR(6) NOT NULL, Tipo SMALLINT NOT NULL, "
                        "Data_Leitura %1 NOT NULL, Leitura INTEGER NOT NULL, Ocorrencia SMALLINT NOT NULL, Cod_leiturista "
                        "SMALLINT NOT NULL, Leitura_orig INTEGER NOT NULL, Ocorrencia_orig SMALLINT NOT NULL, Hidrometro "
                        "VARCHAR(15) NOT NULL, Cons_medio INTEGER NOT NULL, PRIMARY KEY (Cod_ligacao, Data_Ref, Tipo, "
                        "Data_Leitura))")
                    .arg(schema::tipoSql(schema::DateTime(), c0.backend())));
        // Goes from 14 down to 1, so when two slots of a connection hold the same date the
        // higher-numbered one is kept. A slot that is NULL or shorter than sixteen characters adds
        // nothing; the four filled ones leave 400,000 rows for 100,000 connections.
        for (int n = 14; n >= 1; --n) {
            const QString s = QString("trim(u.leitura%1)").arg(n);
            const QString d = data(QString("substr(%1, 13, 4) || '-' || substr(%1, 11, 2) || '-' || substr(%1, 9, 2) || ' 00:00:00'").arg(s));
            const QString l = c0.dialect().castInt("substr(" + s + ", 1, 6)"), o = c0.dialect().castInt("substr(" + s + ", 7, 2)");
            // Data_Ref '' and reader 0 stand until the UPDATE below finds the month's record. The
            // last eight characters are the date, so a slot dated 00000000 is left out.
            c0.exec(QString("INSERT INTO LEITURAS (%1) SELECT u.cod_ligacao, '', 0, %2, %3, %4, 0, %3, %4, COALESCE(u.hidrometro, ''), "
                            "COALESCE(u.cons_medio, 0) FROM USUARIO u WHERE length(%5) >= 16 AND substr(%5, length(%5) - 7) <> "
                            "'00000000' AND NOT EXISTS (SELECT 1 FROM LEITURAS l WHERE l.Cod_ligacao = u.cod_ligacao AND "
                            "l.Data_Leitura = %2)")
                        .arg(kColunas, d, l, o, s));
        }
        // Committed before the loop because the copies are read through other connections, which
        // could not see an uncommitted table.
        t.commit();
    }
    for (int k = 0; k < 4; ++k) {
        std::unique_ptr<db::Connection> outra;
        db::Connection *c = &c0;
        auto tn = [&](const QString &t) { return t; };
        std::function<QString(const QString &)> nome = tn;
        if (k > 0) {
            // Opens CONTAS with the copy beside it: plain LEITURAS is still the accounts table,
            // while nome qualifies the three tables read from the copy.
            outra = std::make_unique<db::Connection>(gAmbiente->p, "CONTAS", copiaDe(kMeses[k]));
            outra->open();
            c = outra.get();
            nome = [&, k](const QString &t) { return c->tableName(copiaDe(kMeses[k]), t); };
        }
        const QString de = " FROM " + nome("USUARIO") + " us, " + nome("leitura_e_outros") + " lei, " + nome("ROTA_LEITURA") +
                           " rot WHERE us.cod_ligacao = lei.cod_ligacao AND lei.cod_servico = 1 AND us.quadrante_zona = "
                           "rot.quadrante_zona AND us.sub_quadrante_rota = rot.sub_quadrante_rota AND us.setor = rot.setor AND "
                           "us.quadra = rot.quadra AND lei.data_ref = ? AND lei.situacao <> '0'";
        // Keeps out a reading whose connection and date are already in LEITURAS. Here the slots
        // cover all four dates, so the INSERTs below add no rows and the UPDATE does the filling
        // in.
        const QString livre = " AND NOT EXISTS (SELECT 1 FROM LEITURAS l WHERE l.Cod_ligacao = us.cod_ligacao AND "
                              "l.Data_Leitura = lei.data_leitura)";
        db::Transaction t(*c);
        c->exec("INSERT INTO LEITURAS (" + kColunas + ") SELECT us.cod_ligacao, lei.data_ref, 0, lei.data_leitura, lei.leitura, "
                "lei.ocorrencia, rot.cod_leiturista, lei.leitura, lei.ocorrencia, us.hidrometro, us.cons_medio" + de +
                " AND lei.data_leitura >= us.dt_ligacao_h" + livre, {kMeses[k]});
        c->exec("INSERT INTO LEITURAS (" + kColunas + ") SELECT us.cod_ligacao, lei.data_ref, 0, lei.data_leitura, lei.leitura, "
                "lei.ocorrencia, rot.cod_leiturista, lei.leitura, lei.ocorrencia, '', us.cons_medio" + de +
                " AND lei.data_leitura < us.dt_ligacao_h" + livre, {kMeses[k]});
        // The match to the target row is put in front of the join's conditions, which works
        // because de has a single WHERE. Leitura is not set: for 201204 connection 5 keeps the
        // slot's 100, not the record's 5, while Data_Ref goes from '' to 201204.
        c->exec("UPDATE LEITURAS SET Data_Ref = lei.data_ref, Cod_leiturista = rot.cod_leiturista, Hidrometro = us.hidrometro, "
                "Cons_medio = us.cons_medio" + QString(de).replace(" WHERE ", " WHERE lei.cod_ligacao = LEITURAS.Cod_ligacao AND "
                "lei.data_leitura = LEITURAS.Data_Leitura AND ") + " AND lei.data_leitura >= us.dt_ligacao_h", {kMeses[k]});
        t.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    gAmbiente = &a;
    // bruto can ignore the connection handed to it, since it takes the same one from rq::estado().
    return rodaBenchEtapa(argc, argv, "Leituras", "cc4001_CriaTabela_LEITURAS", 1.5,
                          []() -> db::Connection & {
                              recomeca();
                              return *rq::estado().Conexao_Contas;
                          },
                          [](db::Connection &) { bruto(); });
}
