// A CNAB 240 remittance of 10,000 pending slips (8,000 bills, 2,000
// request slips): preparation, batch and file, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres), against the statements it issues
// written out directly plus one write of the same bytes.
// RemessaCNAB240/Razao reports the ratio, which must stay within 3. Before
// each run the slips go back to pending and the batches and files go.

#include "guias_registro.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace guiasbench;
using rq::tabContas;
using rq::tabReq;

namespace {

const int kLigacoes = tamanhoBench(8000);
const int kRequerimentos = tamanhoBench(2000);

struct Ambiente {
    QTemporaryDir dir, pasta;
    db::Params p;
    QByteArray bytes; // the file the writer makes of the batch

    Ambiente()
    {
        p = parametrosBench(dir.path(), "remessacnab240");
        abreBancosBench(p);
        criaCobranca(kLigacoes, kRequerimentos, false);
        enfileira(kLigacoes, kRequerimentos, 0);
        analisa();
    }
    ~Ambiente() { fechaBancosBench(p); }
};

Ambiente *gAmbiente = nullptr;

void devolve(bool)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    c.exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0, TipoEnvio = 0");
    c.exec("DELETE FROM ArqGuiasComRegistro");
    esvaziaPasta(gAmbiente->pasta.path());
}

int remessa()
{
    int numArq = 0;
    QString nome;
    if (!rq::banco::GeraRemessa_CNAB240(gAmbiente->pasta.path(), 0, numArq, nome, "FrmEnvioFichaComRegistro", 0))
        qFatal("remittance not written");
    return numArq;
}

// The statements of the run with the values at hand, then the bytes.
void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    const QString g = tabContas(c, "GuiasComRegistro");
    brutoCedente(c);
    brutoControle(c, "INSTALACAO", 3);
    brutoControle(c, "FrmEnvioFichaComRegistro", 3);
    brutoControle(c, "FrmEnvioFichaComRegistro", 4);
    const QString pendente = " WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)";
    c.exec("UPDATE " + g + " SET TipoEnvio = 4" + pendente + " AND TRIM(COALESCE(GuiaCodBarras, '')) = ''");
    c.scalar("SELECT COUNT(*) FROM " + g + pendente);
    const QString mesmo = "TRIM(COALESCE(s.GuiaCodBarras, '')) = TRIM(" + g + ".GuiaCodBarras)";
    for (const rq::banco::FonteGuia &f : rq::banco::FontesGuia(c, g))
        c.exec("UPDATE " + g + " SET TipoEnvio = 4" + pendente + " AND " + f.tipos + " AND NOT EXISTS (SELECT 1 FROM " +
               f.tabela + " s WHERE " + f.chave + " AND s.situacao = '0' AND " + f.valor + " <> 0 AND " + mesmo + ")");
    db::Transaction t(c);
    brutoControle(c, "FrmEnvioFichaComRegistro", 3);
    brutoControle(c, "FrmEnvioFichaComRegistro", 4);
    brutoArquivo(c, t, "NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)", {}, gAmbiente->pasta.path(), gAmbiente->bytes);
}

} // namespace

int main(int argc, char **argv)
{
    return mainRemessa(argc, argv, gAmbiente, {"RemessaCNAB240", devolve, bruto, remessa});
}
