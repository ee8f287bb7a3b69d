// The write-off remittance rebuilt from 10,000 sent copies (8,000 slips in
// batch 1, 2,000 of them sent again in batch 2; every 20th bill paid since)
// and written as one CNAB 240 file, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres), against the rebuild's statements
// written out directly plus one write of the same bytes.
// RemessaBaixa/Razao reports the ratio, which must stay within 3. Before
// each run the rebuilt rows, their batch and the files go. At
// RQ_BENCH_TAMANHO=f each of f - 1 years before holds a December batch of
// every customer's bill and as many request slips as this month's, all of
// them paid since (with RQ_BENCH_PLANO the rebuild's plan and the writer's
// read of the requesters go to stderr; with RQ_BENCH_PLANO=analyze on
// PostgreSQL also every statement of the writer's first run, with the rows
// and pages it read). The yardstick's rebuild is the writer's statement
// text, the marks aside; it writes the bytes the writer made, so building
// the records is the writer's own work.

#include "guias_registro.h"
#include "historico.h"
#include "plano.h"
#include "finance/bank/remessa_comum.h"

#include <QTemporaryDir>

#include <optional>
#include <utility>

#include <benchmark/benchmark.h>

using namespace guiasbench;
using rq::tabContas;
using rq::tabReq;

namespace {

const int kLigacoes = tamanhoBench(6000);
const int kRequerimentos = tamanhoBench(2000);
const int kReenviadas = tamanhoBench(2000); // bills in both batches

// The years' sent batches (historicoBench's years), their bills paid.
void lotesAnteriores()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    cadaAnoHistoricoBench(kLigacoes, kLigacoes, [&](const AnoHistoricoBench &a) {
        const QString ref = QString::number(a.ano) + "12";
        const QDateTime emissao(QDate(a.ano, 12, 1), QTime(0, 0)), venc(QDate(a.ano, 12, 20), QTime(0, 0));
        db::Transaction t(c);
        const int lote = c.scalar("INSERT INTO ArqGuiasComRegistro (DataGeracaoArq, QtdeGuias, SequencialLote, "
                                  "ValorTotal) VALUES (?, ?, 1, 0) RETURNING NumArqGuiasComRegistro",
                                  {QDateTime(QDate(a.ano, 12, 2), QTime(9, 0)), kLigacoes + kRequerimentos})
                             .toInt();
        const QString codigo = "'1' || " + c.dialect().castText("i") + " || '" + ref + "'";
        c.exec(a.serie.arg(kLigacoes) +
                   "INSERT INTO Espelho_conta (cod_ligacao, data_ref, valor_conta, situacao, GuiaCodBarras, dt_venc, "
                   "dt_emissao, dt_pagto) SELECT i, ?, 100 + i % 90, 'B', " + codigo + ", ?, ?, ? FROM n",
               {ref, venc, emissao, venc});
        c.exec(a.serie.arg(kLigacoes) +
                   "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, "
                   "ValorGuia, DataEmissao, DataVencimento, GuiaCodBarras) SELECT 0, 0, i, ?, ?, 0, 100 + i % 90, ?, ?, " +
                   codigo + " FROM n",
               {ref, lote, emissao, venc});
        // The year's request slips went in the same batch, paid since.
        const QString codigoReq = "'2' || " + c.dialect().castText("i") + " || '" + ref + "'";
        c.exec(a.serie.arg(kRequerimentos) + "INSERT INTO " + tabReq(c, "Espelho_conta") +
                   " (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, dt_venc, "
                   "situacao, GuiaCodBarras, Dt_pagto) SELECT i, ?, 5, 1, 80, ?, 'B', " + codigoReq + ", ? FROM n",
               {ref, venc, venc});
        c.exec(a.serie.arg(kRequerimentos) +
                   "INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, "
                   "ValorGuia, DataEmissao, DataVencimento, GuiaCodBarras) SELECT 5, 1, i, ?, ?, 0, 80, ?, ?, " +
                   codigoReq + " FROM n",
               {ref, lote, emissao, venc});
        t.commit();
    });
}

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
        lotesAnteriores();
        enviados = c.scalar("SELECT MAX(NumArqGuiasComRegistro) FROM ArqGuiasComRegistro").toInt();
        ultima = c.scalar("SELECT MAX(CodGuiasComRegistro) FROM GuiasComRegistro").toLongLong();
        historicoBench(c, *rq::estado().Conexao_Requerimento, kLigacoes, kRequerimentos);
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
    // With RQ_BENCH_PLANO=analyze the first run (the one that makes the
    // bytes) prints each statement's plan with its rows and pages.
    static bool primeira = true;
    std::optional<PlanosDaSessaoBench> planos;
    if (std::exchange(primeira, false))
        planos.emplace(std::initializer_list<db::Connection *>{rq::estado().Conexao_Contas.get()});
    int numArq = 0;
    QString nome;
    if (!rq::banco::GeraRemessaBaixa_CNAB240(gAmbiente->pasta.path(), numArq, nome, "FrmEnvioFichaComRegistro", false, 0))
        qFatal("write-off not written");
    return numArq;
}

// The statements of the run with the values at hand, then the bytes.
void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    const QString g = tabContas(c, "GuiasComRegistro");
    brutoCedente(c);
    db::Transaction t(c);
    const qint64 antes = c.scalar("SELECT COALESCE(MAX(CodGuiasComRegistro), 0) FROM " + g).toLongLong();
    const QString reconstroi = rq::banco::ReconstrucaoDosEnviados(c, 0);
    imprimePlanoBench(c, "reconstrucao", reconstroi, {});
    c.exec("INSERT INTO " + g +
           " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
           " GuiaCodBarras, ValorGuia) " + reconstroi);
    c.exec("DELETE FROM " + g + " WHERE NumArqGuiasComRegistro = 0 AND CodGuiasComRegistro <= ? AND EXISTS (SELECT 1 FROM " +
               g + " n WHERE n.CodGuiasComRegistro > ? AND n.Tipo = " + g + ".Tipo AND n.Indice = " + g +
               ".Indice AND n.Num_guia = " + g + ".Num_guia AND n.Data_ref = " + g + ".Data_ref)",
           {antes, antes});
    brutoArquivo(c, t, "NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1) AND CodGuiasComRegistro > ?", {antes},
                 gAmbiente->pasta.path(), gAmbiente->bytes);
    if (qEnvironmentVariableIsSet("RQ_BENCH_PLANO")) { // the writer's read of the requesters, on the batch just made
        const int n = c.scalar("SELECT MAX(NumArqGuiasComRegistro) FROM ArqGuiasComRegistro").toInt();
        imprimePlanoBench(c, "requerentes", rq::banco::RequerentesDoLote(c), {n});
    }
}

} // namespace

int main(int argc, char **argv)
{
    return mainRemessa(argc, argv, gAmbiente, {"RemessaBaixa", devolve, bruto, baixa});
}
