// The write-off remittance rebuilt from 10,000 sent copies (8,000 slips in
// batch 1, 2,000 of them sent again in batch 2; every 20th bill paid since)
// and written as one CNAB 240 file, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres), against the rebuild's statements
// written out directly plus one write of the same bytes.
// RemessaBaixa/Razao reports the ratio, which must stay within 3. Before
// each run the rebuilt rows, their batch and the files go.

#include "guias_registro.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace guiasbench;
using rq::tabContas;
using rq::tabReq;

namespace {

constexpr int kLigacoes = 6000;
constexpr int kRequerimentos = 2000;
constexpr int kReenviadas = 2000; // bills in both batches

struct Ambiente {
    QTemporaryDir dir, pasta;
    db::Params p;
    QByteArray bytes; // the file the writer makes of the rebuild
    qint64 ultima = 0; // the last sent copy
    int enviados = 0;  // the last batch sent

    Ambiente()
    {
        p = parametrosBench(dir.path(), "remessabaixa");
        abreBancosBench(p);
        criaCobranca(kLigacoes, kRequerimentos, true);
        db::Connection &c = *rq::estado().Conexao_Contas;
        int lotes[2] = {};
        for (int i = 0; i < 2; ++i)
            lotes[i] = c.scalar("INSERT INTO ArqGuiasComRegistro (DataGeracaoArq, QtdeGuias, SequencialLote, ValorTotal)"
                                " VALUES (?, 0, 1, 0) RETURNING NumArqGuiasComRegistro",
                                {QDateTime(QDate(2024, 3, 2 + 7 * i), QTime(9, 0))})
                            .toInt();
        enviados = lotes[1];
        enfileira(kLigacoes, kRequerimentos, lotes[0]);
        enfileira(kReenviadas, 0, lotes[1]);
        ultima = c.scalar("SELECT MAX(CodGuiasComRegistro) FROM GuiasComRegistro").toLongLong();
        analisa();
    }
    ~Ambiente() { fechaBancosBench(p); }
};

Ambiente *gAmbiente = nullptr;

void devolve(bool)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    c.exec("DELETE FROM GuiasComRegistro WHERE CodGuiasComRegistro > ?", {gAmbiente->ultima});
    c.exec("DELETE FROM ArqGuiasComRegistro WHERE NumArqGuiasComRegistro > ?", {gAmbiente->enviados});
    esvaziaPasta(gAmbiente->pasta.path());
}

int baixa()
{
    int numArq = 0;
    QString nome;
    if (!rq::banco::GeraRemessaBaixa_CNAB240(gAmbiente->pasta.path(), numArq, nome, "FrmEnvioFichaComRegistro", false, 0))
        qFatal("write-off not written");
    return numArq;
}

// A column of the slip's source row by its kind.
QString daFonte(db::Connection &c, const QStringList &col)
{
    const QString chave = " s.Indice = e.Indice AND s.Cod_ligacao = e.Num_guia AND s.data_proc = e.Data_ref";
    return "CASE WHEN e.Tipo = 0 AND e.Indice = 0 THEN (SELECT " + col[0] + " FROM " + tabContas(c, "Espelho_conta") +
           " s WHERE s.cod_ligacao = e.Num_guia AND s.data_ref = e.Data_ref LIMIT 1) WHEN e.Tipo IN (0, 1) THEN (SELECT " +
           col[1] + " FROM " + tabContas(c, "ContaArraste") + " s WHERE s.tipo = e.Tipo AND" + chave +
           " LIMIT 1) WHEN e.Tipo IN (3, 4) THEN (SELECT " + col[2] + " FROM " + tabContas(c, "DA_ESPELHO_CONTA") +
           " s WHERE s.TipoCta = e.Tipo AND" + chave + " LIMIT 1) WHEN e.Tipo = 5 THEN (SELECT " + col[3] + " FROM " +
           tabReq(c, "Espelho_conta") +
           " s WHERE s.Tipo = 5 AND s.Indice = e.Indice AND s.Num_requerimento = e.Num_guia AND"
           " s.Data_ref_requerimento = e.Data_ref LIMIT 1) END";
}

// The statements of the run with the values at hand, then the bytes.
void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    const QString g = tabContas(c, "GuiasComRegistro");
    brutoCedente(c);
    db::Transaction t(c);
    const qint64 antes = c.scalar("SELECT COALESCE(MAX(CodGuiasComRegistro), 0) FROM " + g).toLongLong();
    c.exec("INSERT INTO " + g +
           " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
           " GuiaCodBarras, ValorGuia) SELECT Tipo, Indice, Num_guia, Data_ref, 0, 0, DataEmissao, DataVencimento,"
           " GuiaCodBarras, vValorGuia FROM (SELECT e.Tipo, e.Indice, e.Num_guia, e.Data_ref, e.DataEmissao,"
           " e.DataVencimento, e.GuiaCodBarras, COALESCE(" +
           daFonte(c, QStringList(4, "s.situacao")) + ", '0') AS vSituacao, COALESCE(" +
           daFonte(c, {"s.valor_conta", "s.vr_contaarraste", "s.valor", "s.valor"}) + ", 0) AS vValorGuia FROM " + g +
           " e WHERE e.NumArqGuiasComRegistro <> 0 GROUP BY e.Tipo, e.Indice, e.Num_guia, e.Data_ref,"
           " e.DataEmissao, e.DataVencimento, e.GuiaCodBarras) x WHERE vSituacao NOT IN ('B', 'C') AND vValorGuia <> 0");
    c.exec("DELETE FROM " + g + " WHERE NumArqGuiasComRegistro = 0 AND CodGuiasComRegistro <= ? AND EXISTS (SELECT 1 FROM " +
               g + " n WHERE n.CodGuiasComRegistro > ? AND n.Tipo = " + g + ".Tipo AND n.Indice = " + g +
               ".Indice AND n.Num_guia = " + g + ".Num_guia AND n.Data_ref = " + g + ".Data_ref)",
           {antes, antes});
    const int numArq =
        brutoFormaLote(c, "NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1) AND CodGuiasComRegistro > ?", {antes});
    brutoLeituraLote(c, numArq);
    brutoControle(c, "CONTROLE", 48);
    brutoGrava(QDir(gAmbiente->pasta.path()).filePath("bruto.REM"), gAmbiente->bytes);
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    return mainRemessa(argc, argv, gAmbiente, {"RemessaBaixa", devolve, bruto, baixa});
}
