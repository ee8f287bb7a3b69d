// The paid-guide conversion of the accounts upgrade
// (cc2925_ConverteUltimas12ContasPagas) over 20,000 rows of ult_12_cont_pag
// (three slots filled in each) and 20,000 paid debt guides, on the backend
// named by RQ_BENCH_BACKEND, against the same register rows written by raw
// INSERT ... SELECT. Each round starts from a fresh register and old table.
// ContasPagas/Razao reports the ratio, which must stay within 2.

#include "upgrade/etapas_contas_29.h"
#include "etapa_bench.h"


#include <benchmark/benchmark.h>

#include <memory>

using namespace upgrade;

namespace {

// Used twice in the set-up: the number of old-table rows and, again, the number of debt guides.
const int kLinhas = tamanhoBench(20000);
// Slots filled in each old row. The set-up and the raw statements both loop over this list, so a
// change here keeps the two in step.
const int kVagas[] = {1, 5, 12};

bool lite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

// Gives the slot suffix of the column names: 1 becomes 01 and 12 stays 12, so Num_guia01 and
// Num_guia12.
QString s2(int i) { return QString("%1").arg(i, 2, 10, QChar('0')); }

// An SQL expression over the series' i, not a value. It yields 300 distinct days from 2008-01-01
// (i = 300) to 2008-10-26 (i = 299), written in each backend's own date arithmetic.
QString data(db::Connection &c)
{
    return lite(c) ? "datetime('2008-01-01', '+' || (i % 300) || ' days')" : "TIMESTAMP '2008-01-01' + (i % 300) * INTERVAL '1 day'";
}

struct Ambiente : AmbienteEtapa {
    Ambiente() : AmbienteEtapa("benchcontaspagas") {}

    // Loads both source tables, then hands the connection over and creates the register on it.
    db::Connection &prepara()
    {
        auto c = novoBanco({"ult_12_cont_pag", "DA_ESPELHO_CONTA"});
        db::Transaction t(*c);
        const QString serie = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kLinhas);
        QStringList cols{"Cod_ligacao"}, vals{"i"};
        for (int v : kVagas) {
            cols << "Num_guia" + s2(v) << "Dt_venc" + s2(v) << "Dt_pagto" + s2(v) << "cod_banco" + s2(v) << "cod_agencia" + s2(v)
                 << "Vr_conta" + s2(v);
            // The 13 characters decode in bruto as number 00123, month 03, year 2008 and, in the
            // last place, check digit 7. The third decimal of 12.345 gives ROUND something to do.
            vals << "'0012303200807'" << data(*c) << data(*c) << "1" << "2" << "12.345";
        }
        c->exec(serie + "INSERT INTO ult_12_cont_pag (" + cols.join(", ") + ") SELECT " + vals.join(", ") + " FROM n");
        QStringList dcols, dvals;
        for (const schema::Coluna &col : base.tabela("DA_ESPELHO_CONTA")->colunas) {
            // Only NOT NULL columns are filled from the model. The four added after the loop must
            // be nullable there, or the INSERT would list them twice.
            if (!col.notNull)
                continue;
            dcols << col.nome;
            const schema::Kind k = col.tipo.kind;
            dvals << (k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text ? "'1'" : k == schema::Kind::DateTime ? data(*c) : k == schema::Kind::SmallInt ? "(i % 30000)" : "i");
        }
        dcols << "situacao" << "dv_guia" << "valor" << "dt_pagto";
        dvals << "'B'" << "4" << "5.125" << data(*c);
        c->exec(serie + "INSERT INTO DA_ESPELHO_CONTA (" + dcols.join(", ") + ") SELECT " + dvals.join(", ") + " FROM n");
        t.commit();
        // The move takes the connection out of c, so everything after this goes through r. The
        // load is already committed by then.
        db::Connection &r = entrega(std::move(c));
        // The conversion and the raw INSERTs both write into a register that must already exist,
        // so the step that creates it runs here, in its own committed transaction.
        int flag = 0;
        db::Transaction t2(r);
        (*procuraEtapa("cc2925_CriaTabela_ContasPagas"))(flag, 0, "CONTAS");
        t2.commit();
        return r;
    }
};

// The yardstick: the register rows by INSERT ... SELECT, slot after slot, then the debt guides.
void bruto(db::Connection &c)
{
    const QString cols = "cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, dt_pagto, cod_banco, cod_agencia, "
                         "valor, data_ref_pagto, guia_origem_pagto, tipo_reg";
    db::Transaction t(c);
    for (int v : kVagas) {
        const QString g = "Num_guia" + s2(v);
        const QString mes = lite(c) ? "strftime('%Y%m', Dt_pagto" + s2(v) + ")" : "to_char(Dt_pagto" + s2(v) + ", 'YYYYMM')";
        // Guide 0012303200807 gives num_guia 123, data_ref 200803 and dv_guia 7; the payment month
        // comes from Dt_pagto, so row 1, paid on 2008-01-02, gets 200801. The length test also
        // drops unfilled slots, since the length of NULL never equals 13.
        c.exec(QString("INSERT INTO CONTASPAGAS (%1) SELECT Cod_ligacao, CAST(SUBSTR(%2, 1, 5) AS INTEGER), "
                       "SUBSTR(%2, 8, 4) || SUBSTR(%2, 6, 2), 0, 0, CAST(SUBSTR(%2, 13, 1) AS INTEGER), Dt_venc%3, Dt_pagto%3, "
                       "cod_banco%3, cod_agencia%3, ROUND(Vr_conta%3, 2), %4, '', 0 FROM ult_12_cont_pag "
                       "WHERE LENGTH(TRIM(%2)) = 13")
                   .arg(cols, g, s2(v), mes));
    }
    c.exec("INSERT INTO CONTASPAGAS (" + cols + ") SELECT Cod_ligacao, Cod_ligacao, data_proc, tipoCta, Indice, dv_guia, Dt_venc, "
           "Dt_pagto, Cod_banco, Cod_agencia, ROUND(valor, 2), '', '', 0 FROM da_espelho_conta WHERE situacao = 'B'");
    // The old table can go only after the loop above has read every slot.
    c.exec("DROP TABLE ult_12_cont_pag");
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    // The lambda spells out its return type because a plain one would return the connection by
    // value.
    return rodaBenchEtapa(argc, argv, "ContasPagas", "cc2925_ConverteUltimas12ContasPagas", 2.0, [&a]() -> db::Connection & { return a.prepara(); },
                          [](db::Connection &c) { bruto(c); });
}
