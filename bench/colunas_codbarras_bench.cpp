// The eight bar-code columns added by the upgrade step to the four slip
// tables of 200,000 rows each on the live database (old rows read ''), on
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres), against the raw
// ALTER statements of the same work. CodBarras/Razao reports the ratio,
// which must stay within 1.3.

#include "upgrade/etapas_contas_60.h"
#include "upgrade/linhabase.h"
#include "etapa_bench.h"


using namespace upgrade;

namespace {

const int kLinhas = tamanhoBench(200000);
const char *const kTabelas[] = {"ESPELHO_CONTA", "DA_ESPELHO_CONTA", "ContaArraste", "CONTASPAGAS"};
const char *const kColunas[][2] = {{"numCodBarras", "60"},          {"numCodBarrasImpressao", "60"}, {"nossoNumero", "30"},
                                   {"linhaDigitavelBloco01", "15"}, {"linhaDigitavelBloco02", "15"}, {"linhaDigitavelBloco03", "15"},
                                   {"linhaDigitavelBloco04", "15"}, {"linhaDigitavelBloco05", "15"}};

// Rows numbered by their first key column; every other NOT NULL column
// without a default takes a blank of its kind.
void enche(db::Connection &c, const schema::Tabela &t)
{
    QStringList nomes, valores;
    for (const schema::Coluna &col : t.colunas) {
        const bool primeira = col.nome.compare(t.chave.front(), Qt::CaseInsensitive) == 0;
        if (!primeira && (!col.notNull || !col.padrao.isEmpty() || col.tipo.kind == schema::Kind::Identity))
            continue;
        nomes << col.nome;
        const schema::Kind k = col.tipo.kind;
        if (primeira)
            valores << "i";
        else if (k == schema::Kind::Char || k == schema::Kind::VarChar || k == schema::Kind::Text)
            valores << "'1'";
        else if (k == schema::Kind::DateTime)
            valores << (c.backend() == db::Backend::SQLite ? "'2024-01-20 00:00:00'" : "TIMESTAMP '2024-01-20 00:00:00'");
        else
            valores << "1";
    }
    c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO %2 (%3) SELECT %4 FROM n")
               .arg(kLinhas)
               .arg(t.nome, nomes.join(", "), valores.join(", ")));
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    QVector<Op> inversas; // the columns taken away again, outside the time

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchcodbarras");
        abreBancosBench(p);
        rq::estado().Sistema_Contas = "SysKVTContas";
        db::Connection &c = *rq::estado().Conexao_Contas;
        for (const Bloco &b : cadeia(schema::Banco::Contas))
            if (b.versao == "6.0.15")
                for (const Op &op : b.ops)
                    if (op->descricao().contains("numCodBarras") || op->descricao().contains("nossoNumero") ||
                        op->descricao().contains("linhaDigitavelBloco"))
                        if (!op->descricao().contains("_0"))
                            inversas.prepend(op->inversa());
        // A "SELECT *" view keeps the columns it was made with on PostgreSQL
        // and would hold the taken-away columns: the views go, on both sides.
        for (const schema::Visao &v : schema::registro().visoes())
            if (v.banco == schema::Banco::Contas && v.sql.startsWith("SELECT * FROM") && c.viewExists(v.nome))
                c.exec("DROP VIEW " + v.nome + (c.backend() == db::Backend::PostgreSQL ? " CASCADE" : ""));
        db::Transaction t(c);
        for (const char *n : kTabelas)
            enche(c, *schema::registro().busca(schema::Banco::Contas, n));
        t.commit();
        limpa();
        analisaBench(c);
    }
    ~Ambiente() { fechaBancosBench(p); }

    void limpa()
    {
        db::Connection &c = *rq::estado().Conexao_Contas;
        Contexto ctx{c, nullptr, "CONTAS", true};
        db::Transaction t(c);
        for (const Op &op : inversas)
            if (!op->jaFeita(ctx))
                op->executa(ctx);
        t.commit();
    }
};

void bruto(db::Connection &c)
{
    const bool lite = c.backend() == db::Backend::SQLite;
    db::Transaction t(c);
    for (const char *tabela : kTabelas)
        for (const auto &col : kColunas)
            c.exec(QString("ALTER TABLE %1 ADD %2%3 VARCHAR(%4) DEFAULT ''").arg(tabela, lite ? "COLUMN " : "", col[0], col[1]));
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    return rodaBenchEtapa(argc, argv, "CodBarras", "cc6015_CriaCamposCodBarras_Espelho_conta", 1.3,
                          [&a]() -> db::Connection & {
                              a.limpa();
                              return *rq::estado().Conexao_Contas;
                          },
                          bruto);
}
