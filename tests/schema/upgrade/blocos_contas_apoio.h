#pragma once
// A fresh accounts database brought back to the fold of a version (every
// later block of the chain undone, newest first), and the steps of the
// accounts blocks run one by one in a block transaction.
#include "schema/upgrade/etapas_contas_60.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "schema/upgrade/catalogo.h"
#include "schema/upgrade/comparador.h"
#include "support/caixa_em_transacao.h"
#include "support/fixture.h"

namespace rqtest {

class BlocoContas : public BancoTeste {
    CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    // The database at the fold of `versao`.
    void volta(const QString &versao)
    {
        using namespace upgrade;
        Contexto ctx{contas(), nullptr, "CONTAS", true};
        // PostgreSQL keeps a "SELECT *" view's columns as they were: such views
        // are made again over the tables as the undoing leaves them.
        QVector<schema::Visao> todas;
        for (const schema::Visao &v : schema::registro().visoes())
            if (v.banco == schema::Banco::Contas && v.sql.startsWith("SELECT * FROM") && contas().viewExists(v.nome)) {
                contas().exec("DROP VIEW " + v.nome);
                todas << v;
            }
        const Cadeia &c = cadeia(schema::Banco::Contas);
        for (int b = int(c.size()) - 1; b >= 0 && numeroVersao(c[b].versao) > numeroVersao(versao); --b)
            for (int i = int(c[b].ops.size()) - 1; i >= 0; --i)
                if (const Op inv = c[b].ops[i]->inversa(); inv && !inv->jaFeita(ctx))
                    inv->executa(ctx);
        for (const schema::Visao &v : todas)
            criaVisao(schema::Banco::Contas, v.nome)->executa(ctx);
    }
    // What differs between the database and the fold of `versao` ("" when nothing).
    std::string difere(const QString &versao)
    {
        using namespace upgrade;
        static const Modelo base = linhaBase(schema::Banco::Contas);
        return diferencas(contas(), dobra(base, cadeia(schema::Banco::Contas), versao)).join("\n").toStdString();
    }
    QString le(const QString &tela, int indice)
    {
        return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
    }
    void grava(const QString &tela, int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    // One step in a block transaction, committed when it leaves the flag at 0.
    int roda(const QString &nome, int modo = 0, const QString &banco = "CONTAS")
    {
        const auto etapas = upgrade::etapasContas60();
        EXPECT_TRUE(etapas.contains(nome)) << nome.toStdString();
        if (!etapas.contains(nome))
            return -1;
        int flag = 0;
        db::Transaction bloco(contas());
        etapas.value(nome)(flag, modo, banco);
        if (flag == 0)
            bloco.commit();
        return flag;
    }
    // The steps in order; the first flag that is not 0 ends them.
    int roda(const QStringList &nomes, const QString &banco = "CONTAS")
    {
        for (const QString &n : nomes)
            if (const int f = roda(n, 0, banco))
                return f;
        return 0;
    }
    QString texto(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b).toString(); }
    // The rows of a query, their fields joined by "|", rows by "; ".
    QString linhas(const QString &sql, const db::Binds &b = {})
    {
        QStringList out;
        for (const db::Row &r : contas().query(sql, b)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.textAt(i);
            out << campos.join("|");
        }
        return out.join("; ");
    }
    // One row; NOT NULL columns without a default that the row does not
    // name get a blank of their kind.
    void insere(const QString &tabela, const QVector<QPair<QString, QVariant>> &valores)
    {
        const auto t = upgrade::leTabela(contas(), tabela);
        ASSERT_TRUE(t) << tabela.toStdString();
        QStringList nomes, marcas;
        db::Binds binds;
        for (const auto &[n, v] : valores) {
            nomes << n;
            marcas << "?";
            binds << v;
        }
        for (const upgrade::ColunaLida &c : t->colunas) {
            if (!c.notNull || !c.padrao.isEmpty() || c.identidade || nomes.contains(c.nome, Qt::CaseInsensitive))
                continue;
            nomes << c.nome;
            marcas << "?";
            const schema::Kind k = c.tipoModelo ? c.tipoModelo->kind : schema::Kind::Text;
            if (k == schema::Kind::Char || k == schema::Kind::VarChar || k == schema::Kind::Text)
                binds << QString("");
            else if (k == schema::Kind::DateTime)
                binds << QDateTime(QDate(2020, 1, 1), QTime(0, 0));
            else
                binds << 0;
        }
        contas().exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", binds);
    }
    caixa::Roteiro roteiro;
};

} // namespace rqtest
