// Debt repairs of 2.9.40 to 3.4.05 on the main accounts database: settled
// guides take the sum of their settled instalments, debts only inscribed go
// to amicable collection with a guide, books of a future year or numbered
// above 999 are renumbered, old open books closed, and future inscription
// dates put back to their processing month.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/codigobarras.h"
#include "platform/db/dinheiro.h"

namespace upgrade::c29 {

namespace {

db::Error falha(const QString &texto) { return db::Error(db::ErrorKind::Other, texto); }

void ajustaValores(Contexto &ctx)
{
    if (!contasPrincipal(ctx.banco))
        return;
    const QString soma = "SELECT ROUND(SUM(p.valor), 4) FROM DA_PARCELA p WHERE p.Cod_ligacao = DA_ESPELHO_CONTA.Cod_ligacao "
                         "AND p.Data_proc = DA_ESPELHO_CONTA.Data_proc AND p.TipoCta = DA_ESPELHO_CONTA.TipoCta "
                         "AND p.Indice = DA_ESPELHO_CONTA.Indice AND p.Situacao IN ('B', 'X')";
    ctx.c.exec("UPDATE DA_ESPELHO_CONTA SET valor = (" + soma + ") WHERE Situacao IN ('B', 'X') AND ROUND(valor, 4) <> (" +
               soma + ")");
}

// Debts only inscribed (020, 030, 040) go to amicable collection: their
// items open, one type-3 guide of their whole amount in the processing month.
void checaInscritos(Contexto &ctx)
{
    if (!contasPrincipal(ctx.banco))
        return;
    db::Connection &c = ctx.c;
    const QString mes = mesProcessamento(c);
    const db::Rows dividas = c.query("SELECT Num_DivAtiva, cod_ligacao, Dt_ult_atualizacao FROM DA_DividaAtiva "
                                     "WHERE situacao IN ('020', '030', '040') ORDER BY Num_DivAtiva NULLS FIRST");
    if (!dividas.isEmpty() && mes.isEmpty())
        throw falha(u("sem mês fechado (controle) para as guias da dívida ativa somente inscrita"));
    for (const db::Row &d : dividas) {
        // A debt without items gets a guide of nothing rather than one without value.
        const db::Dinheiro total =
            db::Dinheiro::deVariant(c.scalar("SELECT COALESCE(ROUND(SUM(valor), 4), 0) FROM da_Faturamento WHERE Num_DivAtiva = ?", {d.at(0)}));
        c.exec("UPDATE da_Faturamento SET situacao = '1' WHERE Num_DivAtiva = ?", {d.at(0)});
        c.exec("UPDATE DA_DividaAtiva SET situacao = '050', Dt_CobrancaAmigavel = Dt_ult_atualizacao WHERE Num_DivAtiva = ?", {d.at(0)});
        const int maior = c.scalar("SELECT MAX(Indice) FROM DA_Espelho_Conta WHERE cod_ligacao = ? AND tipoCta = 3 AND data_proc = ?",
                                   {d.at(1), mes}).toInt();
        const int indice = maior > 0 ? maior + 1 : 1;
        c.exec("INSERT INTO DA_ESPELHO_CONTA (Num_DivAtiva, Cod_ligacao, data_proc, TipoCta, Indice, dv_guia, NumParcela, dt_emissao, "
               "Dt_Venc, valor, Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote, sequencia, Situacao, tipo_negociacao) "
               "VALUES (?, ?, ?, 3, ?, ?, 0, ?, ?, ?, ?, ?, 0, 0, 0, 0, '0', 0)",
               {d.at(0), d.at(1), mes, indice, rq::Calcula_DVGuia(numeroGuia(3, indice, d.at(1).toLongLong(), mes)), d.at(2), d.at(2),
                total.paraBanco(), dataZero(), dataZero()});
    }
}

// The debts of a book, by number (kept as text) and year.
const QString kDoLivro = " WHERE TRIM(inscricao_livro) = ? AND inscricao_livroano = ?";

bool livroUsado(db::Connection &c, int livro, int ano)
{
    return !c.query("SELECT 1 FROM da_dividaativa" + kDoLivro + " LIMIT 1", {QString::number(livro), ano}).isEmpty();
}

// Each book of the rows given moves to `novoAno` (or stays in its year) with
// the number after the highest one `maior` finds; a book without debts goes.
void renumera(db::Connection &c, const db::Rows &livros, const std::function<QVariant(int ano)> &maior,
              const std::optional<int> &novoAno)
{
    for (const db::Row &l : livros) {
        const int livro = l.at(0).toInt(), ano = l.at(1).toInt();
        if (!livroUsado(c, livro, ano)) {
            c.exec("DELETE FROM da_livro WHERE num_livro = ? AND LivroAno = ?", {livro, ano});
            continue;
        }
        const int destino = novoAno.value_or(ano);
        const int n = maior(destino).toInt() + 1;
        c.exec("UPDATE da_dividaativa SET inscricao_livro = ?, inscricao_livroano = ?" + kDoLivro,
               {QString::number(n), destino, QString::number(livro), ano});
        c.exec("UPDATE da_livro SET num_livro = ?, LivroAno = ? WHERE num_livro = ? AND LivroAno = ?", {n, destino, livro, ano});
    }
}

void atualizaLivros(Contexto &ctx)
{
    if (!contasPrincipal(ctx.banco))
        return;
    db::Connection &c = ctx.c;
    const int y = agoraEtapas().date().year();
    renumera(c, c.query("SELECT num_livro, LivroAno FROM da_livro WHERE LivroAno > ? ORDER BY LivroAno, num_livro", {y}),
             [&](int ano) { return c.scalar("SELECT MAX(num_livro) FROM da_livro WHERE LivroAno = ?", {ano}); }, y - 1);
    renumera(c, c.query("SELECT num_livro, LivroAno FROM da_livro WHERE num_livro > 999 ORDER BY LivroAno, num_livro"),
             [&](int ano) { return c.scalar("SELECT MAX(num_livro) FROM da_livro WHERE LivroAno = ? AND num_livro < 999", {ano}); },
             std::nullopt);
    // Every book but the newest that is still open closes on its opening date.
    const db::Rows novo = c.query("SELECT num_livro, LivroAno FROM da_livro ORDER BY LivroAno DESC, num_livro DESC LIMIT 1");
    if (novo.isEmpty())
        return;
    c.exec("UPDATE da_livro SET data_fechamento = data_abertura WHERE data_fechamento <= ? AND NOT (num_livro = ? AND LivroAno = ?)",
           {dataZero(), novo.front().at(0), novo.front().at(1)});
}

void datasInscricao(Contexto &ctx)
{
    if (!contasPrincipal(ctx.banco))
        return;
    db::Connection &c = ctx.c;
    const db::Rows r = c.query("SELECT Num_DivAtiva, Inscr_data_proc FROM da_dividaativa WHERE Dt_Inscricao > ? "
                               "ORDER BY Num_DivAtiva NULLS FIRST",
                               {QDateTime(agoraEtapas().date(), QTime(0, 0))});
    for (const db::Row &d : r) {
        const QString m = d.textAt(1).trimmed();
        const QDate dia(m.left(4).toInt(), m.right(2).toInt(), 1);
        if (m.size() != 6 || !dia.isValid())
            throw falha(u("dívida %1: mês de inscrição \"%2\" inválido").arg(d.textAt(0), d.textAt(1)));
        c.exec("UPDATE da_dividaativa SET Dt_inscricao = ? WHERE Num_DivAtiva = ?", {QDateTime(dia, QTime(0, 0)), d.at(0)});
    }
}

} // namespace

QString numeroGuia(int tipo, int indice, qint64 ligacao, const QString &mes)
{
    return QString::number(tipo) + QString::number(indice).rightJustified(2, '0') + QString::number(ligacao).rightJustified(5, '0') +
           mes.mid(4, 2) + mes.left(4);
}

Defs etapasLivros()
{
    Defs d;
    d << DefEtapa{passo("cc2940_AjustaValores_DA_ESPELHO_CONTA", "2.9.40", " - Ajustando valores",
                        u("Erro no ajuste de valores. BD Contas (Versão 2.9.40). ")),
                  {dados("valores das guias pagas", ajustaValores)}};
    d << DefEtapa{passo("cc3000_ChecaDA_Inscritos", "3.0.00", " - Checa registros de DA somente inscritos",
                        u("Erro na atualização da DA somente inscrita. BD Contas (Versão 3.0.00). ")),
                  {dados("dívidas somente inscritas", checaInscritos)}};
    d << DefEtapa{passo("cc3404_AtualizaLivroDA", "3.4.04", u(" - Atualiza livro de dívida ativa"),
                        u("Erro na atualização do livro de dívida ativa (Versão 3.4.04). "),
                        u("Erro na atualização do livro de divida ativa (Versão 3.4.04). ")),
                  {dados("livros da dívida ativa", atualizaLivros)}};
    d << DefEtapa{passo("cc3405_AtualizaDataInscricaoDA", "3.4.05", u(" - Atualiza data da inscrição"),
                        u("Erro na atualização da data de inscrição (Versão 3.4.05). ")),
                  {dados("datas de inscrição futuras", datasInscricao)}};
    return d;
}

} // namespace upgrade::c29
