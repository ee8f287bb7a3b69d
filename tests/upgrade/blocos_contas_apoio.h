#pragma once
// A fresh accounts database brought back to the fold of a version (every
// later block of the chain undone, newest first), and the steps of the
// accounts blocks run one by one in a block transaction.
#include "upgrade/etapas_contas_60.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/comparador.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

namespace rqtest {

// Tables (columns, key, indexes), views and the rows of the declared
// tables, then those of `mais`, in a fixed order; the version and release
// rows left out.
inline QString dumpContas(db::Connection &c, const QStringList &mais = {})
{
    using namespace upgrade;
    QStringList out;
    QStringList tabelas = tabelasDe(c);
    tabelas.sort(Qt::CaseInsensitive);
    for (const QString &t : tabelas) {
        const auto l = leTabela(c, t);
        QStringList cols, idx;
        for (const ColunaLida &col : l->colunas)
            cols << QString("%1 %2 %3 %4").arg(col.nome.toLower(), col.tipo, col.notNull ? "nn" : "", col.padrao);
        cols.sort();
        for (const IndiceLido &i : l->indices)
            idx << i.nome.toLower() + "(" + i.colunas.join(",").toLower() + ")";
        idx.sort();
        out << t.toLower() + ": " + cols.join("; ") + " | " + l->chave.join(",").toLower() + " | " + idx.join(" ");
    }
    QStringList visoes;
    for (const ObjetoLido &v : visoesDe(c))
        visoes << v.nome.toLower();
    visoes.sort();
    out << visoes;
    const QStringList dados = QStringList{
        "SELECT Sistema, tela, Indice, valor FROM ControleTelas WHERE NOT (tela = 'CONTROLE' AND Indice = 22) "
        "AND tela <> 'RELEASE_SYS' ORDER BY Sistema, tela, Indice",
        "SELECT Sistema, NomeMenu, Item, SubItem1, SubItem2, NomeForm, DescricaoMenu FROM menus ORDER BY Sistema, NomeMenu",
        "SELECT cod_msg_febraban, mensagem FROM Msg_Febraban ORDER BY cod_msg_febraban",
        "SELECT * FROM Local_ArrecadPagto ORDER BY CodLocal_arrecadPagto"} + mais;
    for (const QString &q : dados)
        for (const db::Row &r : c.tableExists(q.section(" FROM ", 1).section(' ', 0, 0)) ? c.query(q) : db::Rows{}) {
            QStringList v;
            for (int i = 0; i < r.size(); ++i)
                v << r.textAt(i);
            out << v.join("|");
        }
    return out.join("\n");
}

// The lines of the two dumps that differ, each marked by its side.
inline std::string difereLinhas(const QString &a, const QString &b)
{
    const QStringList la = a.split('\n'), lb = b.split('\n');
    QStringList out;
    for (const QString &l : la)
        if (!lb.contains(l))
            out << "- " + l;
    for (const QString &l : lb)
        if (!la.contains(l))
            out << "+ " + l;
    return out.join('\n').toStdString();
}

// One database made afresh from the fold of its chain at `versao` (a
// physical undo cannot reach the baseline: some of its tables are known by
// no column but one a step adds).
inline void montaEm(db::Connection &c, schema::Banco banco, const QString &versao)
{
    using namespace upgrade;
    for (const ObjetoLido &v : visoesDe(c))
        c.exec("DROP VIEW IF EXISTS " + v.nome + (c.backend() == db::Backend::PostgreSQL ? " CASCADE" : ""));
    for (const QString &t : tabelasDe(c))
        c.exec("DROP TABLE " + t + (c.backend() == db::Backend::PostgreSQL ? " CASCADE" : ""));
    for (const QString &f : funcoesDe(c))
        c.exec("DROP FUNCTION IF EXISTS " + f + " CASCADE");
    montaBanco(c, dobra(linhaBase(banco), cadeia(banco), versao));
}

// The request database made afresh from the fold of its chain at `versao`,
// with the version row written.
inline void montaReqEm(db::Connection &c, const QString &versao)
{
    montaEm(c, schema::Banco::Requerim, versao);
    c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTRequerimento', 'CONTROLE', 22, ?)", {versao});
}

// Undoes one operation of the chain where the database still holds its work.
inline void desfaz(upgrade::Contexto &ctx, const upgrade::Op &op)
{
    const upgrade::Op inv = op->inversa();
    if (!inv)
        return;
    // An earlier pass undid it already: its table is gone, or a row's key of
    // the later type no longer fits the former column.
    const auto semTabela = [](const db::Error &e) {
        const QString &d = e.description();
        return (d.startsWith("A tabela ") && d.endsWith(QString::fromUtf8(" não existe."))) || d.contains("no such table") ||
               (d.contains("relation ") && d.contains(" does not exist")) || d.contains("invalid input syntax for type");
    };
    try {
        if (inv->jaFeita(ctx))
            return;
    } catch (const db::Error &e) {
        if (semTabela(e))
            return;
        throw;
    }
    // PostgreSQL will not copy text codes into the former small integers:
    // the code column goes back to its type first.
    static const QVector<QPair<QString, QString>> codigos{{"Msg_Febraban", "cod_msg_febraban"}, {"Contas_bancoDCO", "CodRetorno"}};
    for (const auto &[t, c] : codigos)
        if (ctx.c.backend() == db::Backend::PostgreSQL && op->descricao().compare("reconstroi tabela " + t, Qt::CaseInsensitive) == 0)
            ctx.c.exec(QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE SMALLINT USING %2::smallint").arg(t, c));
    try {
        inv->executa(ctx);
    } catch (const db::Error &e) {
        if (!semTabela(e))
            throw;
    }
}

// One row; NOT NULL columns without a default that the row does not name
// get a blank of their kind.
inline void insereLinha(db::Connection &banco, const QString &tabela, const QVector<QPair<QString, QVariant>> &valores)
{
    const auto t = upgrade::leTabela(banco, tabela);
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
    banco.exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", binds);
}

// The accounts chain undone: the baseline.
inline const upgrade::Modelo &baseContas()
{
    static const upgrade::Modelo b = upgrade::linhaBase(schema::Banco::Contas);
    return b;
}

// A fresh accounts database brought to the fold of `versao`: every later
// block undone, newest first.
inline void voltaContas(db::Connection &banco, const QString &versao)
{
    using namespace upgrade;
    Contexto ctx{banco, nullptr, "CONTAS", true};
    // PostgreSQL keeps a "SELECT *" view's columns as they were: such views
    // are made again over the tables as the undoing leaves them, those the
    // fold of the version holds (the undone blocks' own stay away).
    QVector<schema::Visao> todas;
    for (const schema::Visao &v : schema::registro().visoes())
        if (v.banco == schema::Banco::Contas && v.sql.startsWith("SELECT * FROM") && banco.viewExists(v.nome)) {
            banco.exec("DROP VIEW " + v.nome);
            todas << v;
        }
    const Cadeia &c = cadeia(schema::Banco::Contas);
    for (int b = int(c.size()) - 1; b >= 0 && numeroVersao(c[b].versao) > numeroVersao(versao); --b)
        for (int i = int(c[b].ops.size()) - 1; i >= 0; --i)
            desfaz(ctx, c[b].ops[i]);
    const Modelo alvo = dobra(baseContas(), c, versao);
    for (const schema::Visao &v : todas)
        if (alvo.visao(v.nome))
            criaVisao(schema::Banco::Contas, v.nome)->executa(ctx);
}

class BlocoContas : public BancoTeste {
    CaixaEmTransacaoPermitida permitida{"an upgrade block asks inside its own transaction"};

protected:
    // The database at the fold of `versao`.
    void volta(const QString &versao) { voltaContas(contas(), versao); }
    static const upgrade::Modelo &base() { return baseContas(); }
    // What differs between the database and the fold of `versao` ("" when nothing).
    std::string difere(const QString &versao)
    {
        using namespace upgrade;
        return diferencas(contas(), dobra(base(), cadeia(schema::Banco::Contas), versao)).join("\n").toStdString();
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
    void insere(const QString &tabela, const QVector<QPair<QString, QVariant>> &valores) { insereLinha(contas(), tabela, valores); }
    caixa::Roteiro roteiro;
};

} // namespace rqtest
