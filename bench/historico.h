#pragma once
// The rows a utility gathers over the years and a busy path must not read:
// closed requests and their executed orders, billed months, paid bills and
// readings. At RQ_BENCH_TAMANHO=f each step s of f - 1 adds one year of them
// (1991 + s, before any year a benchmark uses), so a table that holds `n`
// rows of the program's own ends near f * n. At the default size it adds
// nothing.

#include "parametros.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// One of the years before: `serie` numbers the rows 1..n as `i`; `ligacao`
// is row `i`'s customer, of `ligacoes` (as sized); `ordens` as sized.
struct AnoHistoricoBench {
    int ano;
    int passo;
    int ligacoes;
    int ordens;
    QString serie;
    QString ligacao;
};

// `f` for each year the size adds: step s of f - 1 is year 1991 + s.
inline void cadaAnoHistoricoBench(int ligacoes, int ordens, const std::function<void(const AnoHistoricoBench &)> &f)
{
    ligacoes = tamanhoBench(ligacoes);
    ordens = tamanhoBench(ordens);
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    const QString ligacao = "1 + (i - 1) % " + QString::number(ligacoes);
    for (int s = 1; s < fatorBench(); ++s)
        f({1991 + s % 30, s, ligacoes, ordens, serie, ligacao});
}

// `ligacoes` customers (codes 1..ligacoes) carry the bills and readings;
// `ordens` closed requests with one order each per year. Call it before
// the program's ANALYZE.
inline void historicoBench(db::Connection &contas, db::Connection &requerim, int ligacoes, int ordens)
{
    cadaAnoHistoricoBench(ligacoes, ordens, [&](const AnoHistoricoBench &a) {
        const QString ref = QString::number(a.ano) + "12";
        const QDateTime dia(QDate(a.ano, 12, 10), QTime(0, 0));
        {
            db::Transaction t(requerim);
            requerim.exec(a.serie.arg(a.ordens) +
                              "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                              "tipo_requerimento, situacao, cod_ligacao, nome_requerente, data_requerimento) "
                              "SELECT i, ?, 5, 1, 4, " + a.ligacao + ", 'REQUERENTE ANTIGO', ? FROM n",
                          {ref, dia});
            requerim.exec(a.serie.arg(a.ordens) +
                              "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, "
                              "situacao, tipo, natureza, data_os_emissao, data_os_executado, cod_ligacao) "
                              "SELECT i, ?, 3, i, ?, '4', 0, 'SERVICO', ?, ?, " + a.ligacao + " FROM n",
                          {a.ano, ref, dia, dia});
            t.commit();
        }
        db::Transaction t(contas);
        contas.exec(a.serie.arg(a.ligacoes) +
                        "INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, tipo_conta, indice_conta, "
                        "situacao, vr_servico, dt_faturamento, dt_venc, num_guia) "
                        "SELECT i, ?, 1, 0, 0, 'P', 10, ?, ?, '' FROM n",
                    {ref, dia, dia});
        contas.exec(a.serie.arg(a.ligacoes) +
                        "INSERT INTO CONTASPAGAS (cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, "
                        "dt_pagto, cod_banco, cod_agencia, valor, data_ref_pagto) "
                        "SELECT i, i, ?, 0, 0, 1, ?, ?, 1, 1, 10, ? FROM n",
                    {ref, dia, dia, ref});
        contas.exec(a.serie.arg(a.ligacoes) +
                        "INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, "
                        "Cod_leiturista, Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) "
                        "SELECT i, ?, 0, ?, 10 * ?, 0, 1, 10 * ?, 0, 'H', 10 FROM n",
                    {ref, dia, a.passo, a.passo});
        t.commit();
    });
}

// The year's orders that `quais` keeps (SQL over `i`) went out to the
// collectors in the year's files and came back closed: their items stay,
// a utility's most.
inline void itensColetorFechadosBench(db::Connection &requerim, const AnoHistoricoBench &a, const QString &quais)
{
    requerim.exec(a.serie.arg(a.ordens) + "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, situacao) "
                                          "SELECT 1 + i % 40, ?, i, ?, 2 FROM n WHERE " + quais,
                  {QString::number(a.ano) + "12", a.ano});
}

// What the years leave beside those orders (historicoBench's, same `ligacoes`
// and `ordens`): a classification for each, the building data of every
// fourth, the meter exchange record of every tenth at its connection. The
// classification `classif` must be registered by the program. Call it with
// historicoBench, before the ANALYZE.
inline void historicoOrdensBench(db::Connection &contas, db::Connection &requerim, int ligacoes, int ordens,
                                 int classif)
{
    cadaAnoHistoricoBench(ligacoes, ordens, [&](const AnoHistoricoBench &a) {
        {
            db::Transaction t(requerim);
            requerim.exec(a.serie.arg(a.ordens) +
                              "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT ?, i, ? FROM n",
                          {classif, a.ano});
            requerim.exec(a.serie.arg(a.ordens) +
                              "INSERT INTO OS_Adicional07 (num_os, ano_os, Economias, Area_construida, testada, Passeio) "
                              "SELECT i, ?, '001001', 80, 10, 'S' FROM n WHERE i % 4 = 0",
                          {a.ano});
            t.commit();
        }
        db::Transaction t(contas);
        contas.exec(a.serie.arg(a.ordens) +
                        "INSERT INTO DadosAdicionaisUsuario13 (Cod_Ligacao, Num_OS, Ano_OS, HidrometroAnt, LeituraAnt, "
                        "HidrometroTroca, LeituraTroca, Data_Proc, Data_troca, Situacao) "
                        "SELECT " + a.ligacao + ", i, ?, 'H', 10, 'H', 12, ?, ?, 'C' FROM n WHERE i % 10 = 0",
                    {a.ano, QString::number(a.ano) + "12", QDateTime(QDate(a.ano, 12, 10), QTime(0, 0))});
        t.commit();
    });
}
