/*
 * Brings the NULL clause of existing columns to what the registry declares, without making up
 * values. Columns are read from the catalogue, compared with the registry and changed through the
 * same column operation the steps use, run directly so that no model is touched. Rows holding NULL
 * are counted before the change: they leave their column nullable and get a line in the log. A
 * `tipo` of 0 picks the Contas database, another value Requerim.
 */
#include "upgrade/nao_nulas.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"
#include "upgrade/validacao.h"

namespace upgrade {

// A column that is not found gives false, as does an identity column, whatever clause the
// catalogue reports for it.
bool aindaAnulavel(db::Connection &c, const QString &tabela, const QString &coluna)
{
    const auto a = colunaAtual(c, tabela, coluna);
    return a && !a->coluna.notNull && a->coluna.tipo.kind != schema::Kind::Identity;
}

namespace {

// Rows holding NULL in the column keep it nullable: no value is made up for
// them, and the upgrade log says so.
bool linhasSemValor(Contexto &ctx, std::uint8_t tipo, const QString &tabela, const QString &coluna)
{
    if (ctx.c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + coluna + " IS NULL").toLongLong() == 0)
        return false;
    Grava_LogConversao(tipo, std::int16_t(numeroConversao(schema::kVersaoAtual)), tabela,
                       QString::fromUtf8("COLUNA %1 MANTIDA SEM NOT NULL: HÁ LINHAS SEM VALOR NELA").arg(coluna));
    return true;
}

} // namespace

void tornaNaoNula(Contexto &ctx, std::uint8_t tipo, const QString &tabela, const QString &coluna)
{
    const auto a = colunaAtual(ctx.c, tabela, coluna);
    // A missing column or one already NOT NULL is left alone, so the call may be repeated.
    if (!a || a->coluna.notNull)
        return;
    // Must come before the change: with a NULL in the column, SET NOT NULL fails on PostgreSQL and
    // so does the row copy of the SQLite rebuild.
    if (linhasSemValor(ctx, tipo, tabela, a->coluna.nome))
        return;
    schema::Coluna nova = a->coluna;
    nova.notNull = true;
    const schema::Tabela *t = schema::registro().busca(tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim, tabela);
    if (const schema::Coluna *r = t ? t->coluna(coluna) : nullptr; r && !r->padrao.isEmpty())
        nova.padrao = r->padrao;
    // The column just read is passed as the former one, so the types are equal and PostgreSQL gets
    // no TYPE clause.
    alteraColuna(tabela, nova, a->coluna)->executa(ctx);
}

namespace {

const schema::Tabela &doRegistro(std::uint8_t tipo, const QString &tabela)
{
    // A table name the registry lacks is a mistake in the program, hence logic_error and not a
    // database error.
    const schema::Tabela *t = schema::registro().busca(tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim, tabela);
    if (!t)
        throw std::logic_error(("sem tabela no registro: " + tabela).toStdString());
    return *t;
}

// The columns whose NULL clause differs, each with the database's form (the
// catalogue read once for the table).
QVector<schema::Coluna> nulidadesDiferentes(db::Connection &c, std::uint8_t tipo, const QString &tabela)
{
    QVector<schema::Coluna> out;
    const std::optional<TabelaLida> lida = leTabela(c, tabela);
    if (!lida)
        return out;
    const schema::Tabela atual = lida->comoModelo();
    // Walks the registry's columns: a column found in the database alone is passed over, and so is
    // one the database lacks.
    for (const schema::Coluna &r : doRegistro(tipo, tabela).colunas) {
        const schema::Coluna *a = atual.coluna(r.nome);
        if (a && a->tipo.kind != schema::Kind::Identity && a->notNull != r.notNull)
            out << *a;
    }
    return out;
}

} // namespace

void alinhaNulidade(Contexto &ctx, std::uint8_t tipo, const QString &tabela)
{
    const schema::Tabela &reg = doRegistro(tipo, tabela);
    // Changes are gathered first, so SQLite rebuilds the table once and not once for each column.
    QVector<Mudanca> mudancas;
    for (const schema::Coluna &a : nulidadesDiferentes(ctx.c, tipo, tabela)) {
        const schema::Coluna &r = *reg.coluna(a.nome);
        // NULL rows matter in one direction only: a column being loosened needs no check.
        if (r.notNull && linhasSemValor(ctx, tipo, tabela, a.nome))
            continue;
        schema::Coluna nova = a;
        nova.notNull = r.notNull;
        if (r.notNull && !r.padrao.isEmpty())
            nova.padrao = r.padrao;
        mudancas << Mudanca{nova, a};
    }
    if (!mudancas.isEmpty())
        alteraColunas(tabela, mudancas)->executa(ctx);
}

bool nulidadeDifere(db::Connection &c, std::uint8_t tipo, const QString &tabela)
{
    return !nulidadesDiferentes(c, tipo, tabela).isEmpty();
}

QStringList nomesNaoNulas(schema::Banco banco, const QVector<ColunaNaoNula> &colunas)
{
    QStringList out;
    for (const ColunaNaoNula &n : colunas) {
        const schema::Tabela *t = schema::registro().busca(banco, n.tabela);
        const schema::Coluna *c = t ? t->coluna(n.coluna) : nullptr;
        // Stops when a listed column is unknown or nullable in the registry, so the list cannot
        // drift from it unnoticed.
        if (!c || !c->notNull)
            throw std::logic_error(QString("%1.%2 não é NOT NULL no registro").arg(n.tabela, n.coluna).toStdString());
        out << t->nome + "." + c->nome;
    }
    return out;
}

} // namespace upgrade
