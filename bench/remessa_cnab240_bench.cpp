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

constexpr int kLigacoes = 8000;
constexpr int kRequerimentos = 2000;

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
    const QString fontes[][4] = {
        {"Tipo = 0 AND Indice = 0", tabContas(c, "Espelho_conta"),
         "s.cod_ligacao = " + g + ".Num_guia AND s.data_ref = " + g + ".Data_ref", "s.valor_conta"},
        {"((Tipo = 0 AND Indice > 0) OR Tipo = 1)", tabContas(c, "ContaArraste"),
         "s.tipo = " + g + ".Tipo AND s.Indice = " + g + ".Indice AND s.Cod_Ligacao = " + g + ".Num_guia AND s.data_proc = " +
             g + ".Data_ref",
         "s.vr_contaarraste"},
        {"Tipo IN (3, 4)", tabContas(c, "DA_ESPELHO_CONTA"),
         "s.TipoCta = " + g + ".Tipo AND s.Indice = " + g + ".Indice AND s.Cod_ligacao = " + g + ".Num_guia AND s.data_proc = " +
             g + ".Data_ref",
         "s.valor"},
        {"Tipo = 5", tabReq(c, "Espelho_conta"),
         "s.Tipo = 5 AND s.Indice = " + g + ".Indice AND s.Num_requerimento = " + g + ".Num_guia AND s.Data_ref_requerimento = " +
             g + ".Data_ref",
         "s.valor"},
    };
    for (const auto &f : fontes)
        c.exec("UPDATE " + g + " SET TipoEnvio = 4" + pendente + " AND " + f[0] + " AND NOT EXISTS (SELECT 1 FROM " + f[1] +
               " s WHERE " + f[2] + " AND s.situacao = '0' AND " + f[3] + " <> 0 AND " + mesmo + ")");
    db::Transaction t(c);
    brutoControle(c, "FrmEnvioFichaComRegistro", 3);
    brutoControle(c, "FrmEnvioFichaComRegistro", 4);
    const int numArq = brutoFormaLote(c, "NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)", {});
    brutoLeituraLote(c, numArq);
    brutoControle(c, "CONTROLE", 48);
    brutoGrava(QDir(gAmbiente->pasta.path()).filePath("bruto.REM"), gAmbiente->bytes);
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    return mainRemessa(argc, argv, gAmbiente, {"RemessaCNAB240", devolve, bruto, remessa});
}
