// Block 6.0.31 run again over a complete 6.0.31 pair (a fresh installation),
// as it runs at every upgrade of a database at that version: the steps of
// its chain row in one block transaction, each finding its work done,
// against the raw probes of that work (each operation's own catalogue or
// row probe, issued one after the other with no step frame), on the backend
// named by RQ_BENCH_BACKEND (sqlite|postgres). Bloco6031/Razao reports the
// ratio, which must stay within 1.5.

#include "upgrade/etapas_contas_603.h"
#include "etapa_bench.h"

using namespace upgrade;

namespace {

// The steps of the 6.0.31 row the program has (the driver's own items left out).
QStringList etapasBloco()
{
    for (const LinhaCadeia &l : cadeiaContas())
        if (l.versao == "6.0.31" && l.teste == TesteVersao::AteInclusive) {
            QStringList nomes;
            for (const Item &i : l.passos)
                if (!i.nome.isEmpty() && !i.nome.startsWith('@') && procuraEtapa(i.nome))
                    nomes << i.nome;
            return nomes;
        }
    throw std::runtime_error("sem a linha 6.0.31 na cadeia");
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    QStringList etapas;
    QVector<Op> ops; // what the steps would make, each with its probe

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchbloco6031");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.Sistema_Contas = "SysKVTContas";
        e.DirExe_Vandrel = dir.path();
        e.DirExe_Contas = dir.path();
        etapas = etapasBloco();
        for (const QString &n : etapas)
            ops << opsContas6030(n) << opsContas6031(n);
        // The block once, so whatever a fresh pair leaves for it is done.
        rodaEtapaBench(*e.Conexao_Contas, etapas);
        analisaBench(*e.Conexao_Contas);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

} // namespace

int main(int argc, char **argv)
{
    Ambiente a;
    const QVector<Op> ops = a.ops;
    return rodaBenchEtapa(
        argc, argv, "Bloco6031", a.etapas, 1.5, []() -> db::Connection & { return *rq::estado().Conexao_Contas; },
        [ops](db::Connection &c) {
            Contexto ctx{c, nullptr, "CONTAS", true};
            db::Transaction t(c);
            int feitas = 0;
            for (const Op &op : ops)
                feitas += op->jaFeita(ctx) ? 1 : 0;
            t.commit();
            benchmark::DoNotOptimize(feitas);
        });
}
