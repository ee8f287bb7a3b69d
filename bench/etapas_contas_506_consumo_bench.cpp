// The billed and measured consumption of the readings
// (cc5006_AtualizaTabela_Leituras) over 200,000 readings of 20,000
// connections in ten months, each month with its water line and a sewage
// line, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). The
// yardstick is one raw UPDATE ... FROM the water lines of the same values.
// Consumo/Razao reports the ratio, which must stay within 2.

#include "etapa_bench.h"
#include "common/estado/estado.h"

using namespace upgrade;

namespace {

const int kLeituras = tamanhoBench(200000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchconsumo");
        rq::estado().NomePadrao_Contas = "CONTAS";
        schema::criaBancoVazio(p, "CONTAS");
        {
            db::Connection c(p, "CONTAS", QString());
            c.open();
            for (const char *t : {"LEITURAS", "FATURAMENTO", "Controle"})
                c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
            c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, "
                           "Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) SELECT (i - 1) / 10 + 1, "
                           "CAST(201901 + (i - 1) % 10 AS VARCHAR(6)), 1, '2019-01-05 00:00:00', 0, 0, 0, 0, 0, '', 0 FROM n")
                       .arg(kLeituras));
            for (int servico : {1, 2})
                c.exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, Vol_faturado, Vol_real) "
                       "SELECT Cod_ligacao, Data_Ref, ?, Cod_ligacao % 50 + 1, Cod_ligacao % 40 + 1 FROM LEITURAS",
                       {servico});
            c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech) VALUES (1, '201912')");
            analisaBench(c);
        }
        rq::estado().Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", QString());
        rq::estado().Conexao_Contas->open();
    }
    ~Ambiente()
    {
        rq::estado().Conexao_Contas.reset();
        schema::apagaBanco(p, "CONTAS");
    }
};

// Every reading back to 0 (outside the timings).
db::Connection &recomeca()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction t(c);
    c.exec("UPDATE LEITURAS SET Consumo_faturado = 0, Consumo_medido = 0");
    t.commit();
    return c;
}

void bruto(db::Connection &c)
{
    db::Transaction t(c);
    c.exec("UPDATE LEITURAS SET Consumo_faturado = f.Vol_faturado, Consumo_medido = f.Vol_real FROM FATURAMENTO f "
           "WHERE f.cod_servico = 1 AND f.cod_ligacao = LEITURAS.Cod_ligacao AND f.data_ref = LEITURAS.Data_Ref");
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    return rodaBenchEtapa(argc, argv, "Consumo", "cc5006_AtualizaTabela_Leituras", 2.0, recomeca, bruto);
}
