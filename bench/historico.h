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

// `ligacoes` customers (codes 1..ligacoes) carry the bills and readings;
// `ordens` closed requests with one order each per year. Call it before
// the program's ANALYZE.
inline void historicoBench(db::Connection &contas, db::Connection &requerim, int ligacoes, int ordens)
{
    const int passos = fatorBench() - 1;
    if (passos < 1)
        return;
    ligacoes = tamanhoBench(ligacoes);
    ordens = tamanhoBench(ordens);
    const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    const QString ligacao = "1 + (i - 1) % " + QString::number(ligacoes);
    for (int s = 1; s <= passos; ++s) {
        const int ano = 1991 + s % 30;
        const QString ref = QString::number(ano) + "12";
        const QDateTime dia(QDate(ano, 12, 10), QTime(0, 0));
        {
            db::Transaction t(requerim);
            requerim.exec(serie.arg(ordens) +
                              "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                              "tipo_requerimento, situacao, cod_ligacao, nome_requerente, data_requerimento) "
                              "SELECT i, ?, 5, 1, 4, " + ligacao + ", 'REQUERENTE ANTIGO', ? FROM n",
                          {ref, dia});
            requerim.exec(serie.arg(ordens) +
                              "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, "
                              "situacao, tipo, natureza, data_os_emissao, data_os_executado, cod_ligacao) "
                              "SELECT i, ?, 3, i, ?, '4', 0, 'SERVICO', ?, ?, " + ligacao + " FROM n",
                          {ano, ref, dia, dia});
            t.commit();
        }
        db::Transaction t(contas);
        contas.exec(serie.arg(ligacoes) +
                        "INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, tipo_conta, indice_conta, "
                        "situacao, vr_servico, dt_faturamento, dt_venc, num_guia) "
                        "SELECT i, ?, 1, 0, 0, 'P', 10, ?, ?, '' FROM n",
                    {ref, dia, dia});
        contas.exec(serie.arg(ligacoes) +
                        "INSERT INTO CONTASPAGAS (cod_ligacao, num_guia, data_ref, tipo, indice, dv_guia, dt_venc, "
                        "dt_pagto, cod_banco, cod_agencia, valor, data_ref_pagto) "
                        "SELECT i, i, ?, 0, 0, 1, ?, ?, 1, 1, 10, ? FROM n",
                    {ref, dia, dia, ref});
        contas.exec(serie.arg(ligacoes) +
                        "INSERT INTO LEITURAS (Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, "
                        "Cod_leiturista, Leitura_orig, Ocorrencia_orig, Hidrometro, Cons_medio) "
                        "SELECT i, ?, 0, ?, 10 * ?, 0, 1, 10 * ?, 0, 'H', 10 FROM n",
                    {ref, dia, s, s});
        t.commit();
    }
}
