// The credit-date step of the accounts upgrade (cc2910_CriaCampos_dt_credito)
// over 200,000 bills, 5,000 batch covers and 20,000 debt guides (the
// carried-over bills and write-off problems 20,000 each as well), on the
// backend named by RQ_BENCH_BACKEND, against the raw statements of its work:
// the five ALTER TABLE, the five UPDATE, the two indexes and the covers' key
// (on SQLite a key is changed by making the table again). Each round starts
// from the tables as they stood before the step. Credito/Razao reports the
// ratio, which must stay within 1.5.

#include "upgrade/catalogo.h"
#include "upgrade/etapas_contas_29.h"
#include "etapa_bench.h"


#include <benchmark/benchmark.h>

#include <memory>

using namespace upgrade;

namespace {

struct Carga {
    const char *tabela;
    int linhas;
};
const Carga kCargas[] = {{"Espelho_conta", 200000}, {"capa_lote", 5000}, {"ContaArraste", 20000},
                         {"BaixaConta_Probl", 20000}, {"DA_ESPELHO_CONTA", 20000}};

bool lite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

// Every integer column takes the row's number (small ones what fits), every
// text '1', every date one of 300 days: keys stay distinct and every NOT
// NULL column is filled.
QString valor(db::Connection &c, const schema::Coluna &col)
{
    switch (col.tipo.kind) {
    case schema::Kind::Char:
    case schema::Kind::VarChar:
    case schema::Kind::Text:
        return "'1'";
    case schema::Kind::DateTime:
        return lite(c) ? "datetime('2009-01-01', '+' || (i % 300) || ' days')"
                       : "TIMESTAMP '2009-01-01' + (i % 300) * INTERVAL '1 day'";
    case schema::Kind::Numeric:
    case schema::Kind::Float:
        return "1";
    case schema::Kind::SmallInt:
        return "(i % 30000)";
    case schema::Kind::TinyInt:
    case schema::Kind::Bit:
        return "(i % 2)";
    default:
        return "i";
    }
}

struct Ambiente : AmbienteEtapa {
    Ambiente() : AmbienteEtapa("benchcredito") {}

    // The five tables as they stood before the step, filled.
    db::Connection &prepara()
    {
        auto c = novoBanco({"Espelho_conta", "capa_lote", "ContaArraste", "BaixaConta_Probl", "DA_ESPELHO_CONTA"});
        db::Transaction t(*c);
        for (const Carga &k : kCargas) {
            const schema::Tabela &tab = *base.tabela(k.tabela);
            QStringList colunas, valores;
            for (const schema::Coluna &col : tab.colunas) {
                const bool usada = col.notNull || col.nome.compare("dt_pagto", Qt::CaseInsensitive) == 0 ||
                                   col.nome.compare("cod_banco", Qt::CaseInsensitive) == 0 ||
                                   col.nome.compare("lote", Qt::CaseInsensitive) == 0;
                if (!usada || col.tipo.kind == schema::Kind::Identity)
                    continue;
                colunas << col.nome;
                valores << valor(*c, col);
            }
            c->exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO %2 (%3) SELECT %4 FROM n")
                        .arg(k.linhas)
                        .arg(tab.nome, colunas.join(", "), valores.join(", ")));
        }
        t.commit();
        return entrega(std::move(c));
    }
};

// The yardstick: the step's statements written out.
void bruto(db::Connection &c, const Modelo &base)
{
    const QString zero = "'1900-01-01 00:00:00'";
    db::Transaction t(c);
    const QString add = lite(c) ? " ADD COLUMN " : " ADD ";
    for (const char *tab : {"Espelho_conta", "ContaArraste", "BaixaConta_Probl", "DA_ESPELHO_CONTA"})
        c.exec(QString("ALTER TABLE %1%2dt_credito %3").arg(tab, add, schema::tipoSql(schema::DateTime(), c.backend())));
    c.exec("ALTER TABLE capa_lote" + add + "dt_credito " + schema::tipoSql(schema::DateTime(), c.backend()) +
           " NOT NULL DEFAULT " + zero);
    for (const char *tab : {"Espelho_conta", "ContaArraste", "BaixaConta_Probl", "DA_ESPELHO_CONTA"})
        c.exec(QString("UPDATE %1 SET dt_credito = dt_pagto").arg(tab));
    c.exec("UPDATE capa_lote SET dt_credito = dt_pagto WHERE dt_pagto IS NOT NULL");
    const QStringList depois{"dt_pagto", "dt_credito", "cod_banco", "cod_agencia", "lote"};
    const schema::Indice e02{"Idx_Index02", depois}, b01{"Idx_Index01", QStringList{"TipoReg"} + depois};
    c.exec("DROP INDEX " + schema::nomeIndiceSql("Espelho_conta", e02));
    c.exec("DROP INDEX " + schema::nomeIndiceSql("BaixaConta_Probl", b01));
    c.exec("CREATE INDEX " + schema::nomeIndiceSql("Espelho_conta", e02) + " ON Espelho_conta (" + depois.join(", ") + ")");
    if (lite(c)) {
        schema::Tabela capa = *base.tabela("capa_lote");
        capa.colunas << schema::Coluna{"dt_credito", schema::DateTime(), true, zero};
        capa.chave = depois;
        const QStringList ddl = schema::ddlTabela(capa, c.backend(), "_tmp_capa_lote_new");
        c.exec(ddl.front());
        QStringList cols;
        for (const schema::Coluna &col : capa.colunas)
            cols << col.nome;
        c.exec("INSERT INTO _tmp_capa_lote_new (" + cols.join(", ") + ") SELECT " + cols.join(", ") + " FROM capa_lote");
        c.exec("DROP TABLE capa_lote");
        c.exec("ALTER TABLE _tmp_capa_lote_new RENAME TO capa_lote");
    } else {
        const QString pk = c.scalar("SELECT conname FROM pg_constraint WHERE conrelid = to_regclass(?) AND contype = 'p'",
                                    {esquemaDe(c) + ".capa_lote"}).toString();
        c.exec("ALTER TABLE capa_lote DROP CONSTRAINT " + pk);
        c.exec("ALTER TABLE capa_lote ADD CONSTRAINT Pk_Capa_lote PRIMARY KEY (" + depois.join(", ") + ")");
    }
    c.exec("CREATE INDEX " + schema::nomeIndiceSql("BaixaConta_Probl", b01) + " ON BaixaConta_Probl (" + b01.colunas.join(", ") + ")");
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    return rodaBenchEtapa(argc, argv, "Credito", "cc2910_CriaCampos_dt_credito", 1.5, [&a]() -> db::Connection & { return a.prepara(); },
                          [&a](db::Connection &c) { bruto(c, a.base); });
}
