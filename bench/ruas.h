#pragma once
// The street register the request windows' benchmarks open over: one
// locality, 200 districts and `n` active streets, written in one
// transaction on the accounts connection.

#include "parametros.h"
#include "platform/db/banco.h"

#include <QString>

inline void preencheRuasBench(db::Connection &c, int n)
{
    db::Transaction t(c);
    c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202312')");
    c.exec("INSERT INTO localidade (cod_localidade, Nome_Localidade, cod_municipio) VALUES (1, 'SEDE', 1)");
    for (int i = 1; i <= 200; ++i)
        c.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (?, ?, 1)",
               {i, QString("BAIRRO %1").arg(i)});
    for (int i = 1; i <= n; ++i)
        c.exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) "
               "VALUES (?, ?, 'RUA', ?, 'A')",
               {i, QString::fromUtf8("RUA JOSÉ DE ALENCAR %1").arg(i), 1 + i % 200});
    t.commit();
    analisaBench(c);
}
