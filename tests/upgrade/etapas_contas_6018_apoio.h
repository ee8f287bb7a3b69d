#pragma once
// The fixture of the accounts blocks 6.0.18 to 6.0.29: a fresh pair at the
// current version, from which each test takes away what a step makes.

#include "upgrade/etapas_contas_60.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/comparador.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

namespace rqtest {

class Blocos6018 : public BancoTeste {
    CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    upgrade::Contexto ctx() { return {contas(), nullptr, "CONTAS", true}; }
    QString le(const QString &tela, int indice)
    {
        return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
    }
    void grava(const QString &tela, int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    // One step in a transaction of its own, committed when it leaves the flag at 0.
    int roda(const QString &nome, int modo = 0, const QString &banco = "CONTAS")
    {
        const auto etapas = upgrade::etapasContas60();
        EXPECT_TRUE(etapas.contains(nome)) << nome.toStdString();
        int flag = 0;
        db::Transaction t(contas());
        etapas.value(nome)(flag, modo, banco);
        if (flag == 0)
            t.commit();
        return flag;
    }
    int rodaTodos(const QStringList &nomes, const QString &banco = "CONTAS")
    {
        for (const QString &n : nomes)
            if (const int f = roda(n, 0, banco))
                return f;
        return 0;
    }
    const schema::Tabela &tabela(const QString &nome)
    {
        return *schema::registro().busca(schema::Banco::Contas, nome);
    }
    // PostgreSQL keeps a "SELECT *" view's columns as they were: such views
    // are made again over the table as it is left.
    void tiraColuna(const QString &t, const QString &c)
    {
        upgrade::Contexto x = ctx();
        QVector<schema::Visao> refeitas;
        for (const schema::Visao &v : schema::registro().visoes())
            if (v.banco == schema::Banco::Contas && v.sql.startsWith("SELECT * FROM") && contas().viewExists(v.nome)) {
                contas().exec("DROP VIEW " + v.nome);
                refeitas << v;
            }
        upgrade::removeColuna(t, *tabela(t).coluna(c))->executa(x);
        for (const schema::Visao &v : refeitas)
            upgrade::criaVisao(schema::Banco::Contas, v.nome)->executa(x);
    }
    void tiraTabela(const QString &t) { contas().exec("DROP TABLE " + t); }
    // The tables as the registry has them (what a fresh installation makes).
    std::string diferencas(const QStringList &tabelas)
    {
        upgrade::Modelo m;
        for (const QString &t : tabelas)
            m.tabelas << tabela(t);
        return upgrade::diferencas(contas(), m).join("\n").toStdString();
    }
    int conta(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b).toInt(); }
    caixa::Roteiro roteiro;
};

} // namespace rqtest
