// The debt steps of 2.9.16: debts in court execution collected through one
// type-4 guide, split items folded together, and the negotiations table
// rebuilt with one numbered row per open agreement and per cancellation.
// Each runs inside the block's one transaction: nothing reconnects.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/codigobarras.h"
#include "common/integracao.h"
#include "platform/db/dinheiro.h"

#include <QHash>

namespace upgrade::c29 {

namespace {

using namespace schema;

// Thrown by the data work below when the rows do not allow a conversion: no closed month for the
// guides, or a debt number without its debt.
db::Error falha(const QString &texto) { return db::Error(db::ErrorKind::Other, texto); }

// Brazilian format with two decimals: 1 of 3 gives "33,33%". The 100.0 keeps the division out of
// integers. The total must not be zero; the callers sit inside loops over the list they count, so
// it is at least 1.
QString percentual(int n, int total) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n * 100.0 / total, 'f', 2) + "%"; }

// A row of a table without key, as the statements of its phase find it again.
QString idLinha(db::Connection &c) { return c.backend() == db::Backend::SQLite ? "rowid" : "CAST(ctid AS TEXT)"; }
// The counterpart of idLinha(): the two must change together, since the ctid read as text has to
// be cast back to compare. An id holds only until its row is updated on PostgreSQL, where the new
// row version gets another ctid.
QString ondeLinha(db::Connection &c) { return c.backend() == db::Backend::SQLite ? "rowid = ?" : "ctid = CAST(? AS tid)"; }

// One debt in execution: type-4 instalments of its open items (less what
// was settled of each), one guide of their total, its type-3 guides cancelled.
void converteDivida(db::Connection &c, const db::Row &d, const QString &mes)
{
    // Positions follow the query in dividaJudicial(): debt number, connection, user name.
    const QVariant num = d.at(0), lig = d.at(1);
    // Items that were in state 'J' are included, because dividaJudicial() has already turned them
    // into '1'. NULLS FIRST is spelled out because SQLite and PostgreSQL place nulls differently
    // by default.
    const db::Rows itens = c.query("SELECT data_ref, Cod_ServicoDA, Origem, IndiceReq, Tipo, valor FROM da_Faturamento "
                                   "WHERE Num_DivAtiva = ? AND situacao IN ('1', 'I') ORDER BY data_ref NULLS FIRST, "
                                   "Cod_ServicoDA NULLS FIRST, Origem NULLS FIRST, IndiceReq NULLS FIRST, Tipo NULLS FIRST",
                                   {num});
    // A debt without open items gets no guide, and its type-3 guides and NumParcela stay
    // untouched.
    if (itens.isEmpty())
        return;
    // Numbering runs per connection and month. With no type-4 guide yet, MAX is null and reads as
    // 0, giving index 1. A second debt of the same connection sees the guide inserted by the first
    // and gets 2.
    const int indice =
        c.scalar("SELECT MAX(indice) FROM DA_Espelho_Conta WHERE cod_ligacao = ? AND data_proc = ? AND tipocta = 4", {lig, mes}).toInt() + 1;
    // Asked once per debt, so that a debt with nothing settled skips the sum query for each item.
    const bool quitadas = !c.query("SELECT 1 FROM da_parcela WHERE num_divativa = ? AND situacao IN ('B', 'X') LIMIT 1", {num}).isEmpty();
    db::Dinheiro total;
    for (const db::Row &i : itens) {
        db::Dinheiro pago;
        if (quitadas)
            pago = db::Dinheiro::deVariant(c.scalar("SELECT ROUND(SUM(valor), 4) FROM da_parcela WHERE num_divativa = ? AND data_ref = ? AND "
                                                    "cod_servicoDA = ? AND origem = ? AND indiceReq = ? AND tipo = ? AND "
                                                    "situacao IN ('B', 'X')",
                                                    {num, i.at(0), i.at(1), i.at(2), i.at(3), i.at(4)}));
        // An item of 100.00 with settled instalments of 30.00 ('B') and 20.00 ('X') leaves 50.00.
        // Cancelled instalments are not subtracted, including those dividaJudicial() has just
        // moved from 'J' to 'C'.
        const db::Dinheiro parcela = db::Dinheiro::deVariant(i.at(5)) - pago;
        c.exec("INSERT INTO DA_PARCELA (Num_DivAtiva, Cod_ligacao, data_proc, tipoCta, Indice, data_ref, Cod_ServicoDA, Origem, "
               "IndiceReq, Tipo, valor, Situacao) VALUES (?, ?, ?, 4, ?, ?, ?, ?, ?, ?, ?, '0')",
               {num, lig, mes, indice, i.at(0), i.at(1), i.at(2), i.at(3), i.at(4), parcela.paraBanco()});
        // Summed from the instalments as written, so that the guide's value equals what its rows
        // add up to.
        total += parcela;
    }
    // Built from the same type, index, connection and month that are stored on the guide; the
    // check digit and the integration record both start from this number.
    const QString guia = numeroGuia(4, indice, lig.toLongLong(), mes);
    const QDateTime hoje(agoraEtapas().date(), QTime(0, 0));
    c.exec("INSERT INTO DA_ESPELHO_CONTA (Num_DivAtiva, Cod_ligacao, data_proc, TipoCta, Indice, dv_guia, NumParcela, dt_emissao, "
           "Dt_Venc, valor, Dt_pagto, dt_credito, Cod_banco, Cod_agencia, lote, sequencia, Situacao) "
           "VALUES (?, ?, ?, 4, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, 0, 0, '0')",
           {num, lig, mes, indice, rq::Calcula_DVGuia(guia), hoje, hoje, total.paraBanco(), dataZero(), dataZero()});
    rq::Registra_GuiaIntegracao(lig.toInt(), d.textAt(2), guia, hoje.toString("dd/MM/yyyy"), total);
    c.exec("UPDATE da_espelho_conta SET situacao = 'C' WHERE num_divativa = ? AND tipoCTA = 3", {num});
    // The closing update of the negotiation step looks for this 1 together with state '060' to
    // clear the debt's negotiation number.
    c.exec("UPDATE DA_DIVIDAATIVA SET NumParcela = 1 WHERE Num_DivAtiva = ?", {num});
}

// Split rows of one key fold into one: into the first row already holding
// the key's plain form when there is one, else into the first split row,
// which takes the plain form. A key with a NULL part finds no other row.
struct Fase {
    QString tabela, texto;
    QStringList chave;     // columns a row and its target share
    QString condicao;      // the split rows
    QString alvo;          // what the target holds besides the shared columns
    QString coluna;        // the column a split row without target changes to 0
};

// Reads the split rows, adds them up per key in memory, and only then deletes and updates. With a
// plain row of 20 and split rows of 10 and 5, the plain row ends at 35 and both split rows go.
// Without the plain row, the first split row ends at 15 with its column set to 0, and the second
// goes.
void dobra(db::Connection &c, const Fase &f, const QString &banco)
{
    const QString id = idLinha(c), onde = ondeLinha(c);
    const QString colunas = f.chave.join(", ");
    // The id is at position 0, the key columns run from 1, and valor comes right after them;
    // chaveDe and the loops below count on this layout.
    const db::Rows partidas = c.query("SELECT " + id + ", " + colunas + ", valor FROM " + f.tabela + " WHERE " + f.condicao +
                                      " ORDER BY " + id);
    if (partidas.isEmpty())
        return;
    progresso("2.9.16 " + banco + f.texto);
    QStringList iguais;
    for (const QString &k : f.chave)
        iguais << k + " = ?";
    // The flag is true when the target is itself a split row, which must then also have its column
    // set to 0.
    struct Alvo {
        QString id;
        db::Dinheiro valor;
        bool novo = false;
    };
    QHash<QString, Alvo> alvos;
    // QHash has no dependable order, so the keys are kept in the order first seen and the updates
    // follow it.
    QVector<QString> ordem;
    QStringList apagadas;
    // The separator keeps "1", "12" apart from "11", "2". As the keys have several parts, a key
    // without nulls contains separators and cannot be empty, so the empty string is free to mean
    // that a part is NULL.
    auto chaveDe = [&](const db::Row &r) {
        QStringList k;
        for (int i = 1; i <= f.chave.size(); ++i) {
            if (r.at(i).isNull())
                return QString();
            k << r.textAt(i);
        }
        return k.join('\x1f');
    };
    for (const db::Row &r : partidas) {
        const QString k = chaveDe(r);
        const db::Dinheiro valor = db::Dinheiro::deVariant(r.at(f.chave.size() + 1));
        // Comparing with = does not match NULL, so such a row has no partner to look for. It takes
        // the plain form alone and keeps its value.
        if (k.isEmpty()) {
            c.exec("UPDATE " + f.tabela + " SET " + f.coluna + " = 0 WHERE " + onde, {r.at(0)});
            continue;
        }
        auto it = alvos.find(k);
        // The first split row of a key looks for a target. The alvo condition asks for 0 where the
        // split rows have another value, so the row found is not itself in the list being folded.
        if (it == alvos.end()) {
            db::Binds b;
            for (int i = 1; i <= f.chave.size(); ++i)
                b << r.at(i);
            const db::Rows t = c.query("SELECT " + id + ", valor FROM " + f.tabela + " WHERE " + iguais.join(" AND ") + " AND " + f.alvo +
                                       " ORDER BY " + id + " LIMIT 1", b);
            // With a target found, its value and this one are added and this row is marked for
            // deletion. Otherwise this row becomes the target and stays.
            it = alvos.insert(k, t.isEmpty() ? Alvo{r.textAt(0), valor, true}
                                             : Alvo{t.front().textAt(0), db::Dinheiro::deVariant(t.front().at(1)) + valor, false});
            ordem << k;
            if (!t.isEmpty())
                apagadas << r.textAt(0);
            continue;
        }
        it->valor += valor;
        apagadas << r.textAt(0);
    }
    // Deletes first: on PostgreSQL an updated row moves, the others stay where they were read.
    for (const QString &a : apagadas)
        c.exec("DELETE FROM " + f.tabela + " WHERE " + onde, {a});
    for (const QString &k : ordem) {
        const Alvo &a = alvos[k];
        c.exec("UPDATE " + f.tabela + " SET valor = ?" + (a.novo ? ", " + f.coluna + " = 0" : QString()) + " WHERE " + onde,
               {a.valor.paraBanco(), a.id});
    }
}

// The three state changes run on every database; the guides and the folds run on the main accounts
// database alone. The guides come before the folds, so the new type-4 instalments are folded too.
void dividaJudicial(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    // Items return to the open state '1', which is how converteDivida() finds them, while the old
    // instalments and guides in 'J' are cancelled.
    c.exec("update da_faturamento set situacao = '1' where situacao = 'J'");
    c.exec("update da_parcela set situacao = 'C' where situacao = 'J'");
    c.exec("update da_espelho_conta set situacao = 'C' where situacao = 'J'");
    if (!contasPrincipal(ctx.banco))
        return;
    const QString mes = mesProcessamento(c);
    // A debt that already has a type-4 instalment is left out, so a converted debt is not given a
    // second guide.
    const db::Rows dividas = c.query("SELECT d.Num_DivAtiva, d.Cod_ligacao, d.Usuario_nome FROM DA_DividaAtiva d WHERE d.situacao = '060' "
                                     "AND NOT EXISTS (SELECT 1 FROM da_parcela p WHERE p.num_divativa = d.num_divativa AND p.tipocta = 4) "
                                     "ORDER BY d.Num_DivAtiva NULLS FIRST");
    // A missing month stops the step only when there is a debt to convert, since the month is
    // needed just for the new guides.
    if (!dividas.isEmpty() && mes.isEmpty())
        throw falha(u("sem mês fechado (controle) para as guias da dívida em execução"));
    for (int n = 0; n < dividas.size(); ++n) {
        progresso("2.9.16 " + ctx.banco + u(" - Atualizando dívida judicial ") + percentual(n + 1, int(dividas.size())));
        converteDivida(c, dividas[n], mes);
    }
    const QString servicos = "cod_servicoDA <> 0 AND tipo IN (3, 4, 5)";
    dobra(c, {"da_faturamento", u(" - Atualizando dívida (da_faturamento) "), {"num_divativa", "data_ref", "cod_servicoDA", "tipo"},
              "origem = 0 AND indicereq <> 0", "origem = 0 AND indiceReq = 0", "IndiceReq"}, ctx.banco);
    dobra(c, {"da_parcela", u(" - Atualizando dívida (da_parcela) "), {"num_divativa", "data_ref", "cod_servicoDA", "tipo"},
              "origem = 0 AND indicereq <> 0", "origem = 0 AND indiceReq = 0", "IndiceReq"}, ctx.banco);
    // The second pass relies on the first, because its key contains indiceReq. Two type-3 rows
    // with origem 0, service 7 with indiceReq 1 and service 8 with indiceReq 2, first both get
    // indiceReq 0 and can then fold into one row of service 0.
    dobra(c, {"da_faturamento", u(" - Atualizando dívida 2 (da_faturamento) "), {"num_divativa", "data_ref", "tipo", "origem", "indiceReq"},
              servicos, "cod_servicoDA = 0", "Cod_ServicoDA"}, ctx.banco);
    dobra(c, {"da_parcela", u(" - Atualizando dívida 2 (da_parcela) "), {"num_divativa", "data_ref", "tipo", "origem", "indiceReq"},
              servicos, "cod_servicoDA = 0", "Cod_ServicoDA"}, ctx.banco);
}

// One definition for the work table, its removal and the final table, so that the copy between
// them fits column by column.
QVector<Coluna> colunasNegociacao()
{
    return {col("Num_DivAtiva", Int(), true), col("Num_Negociacao", Int(), true), col("Cod_ligacao", Int(), true),
            col("Tipo", TinyInt(), true), col("Dt_negociacao", DateTime()), col("Dt_cancelamento", DateTime()),
            col("Observacao", Text()), col("Operador", VarChar(10)), col("Qtde_parcela", SmallInt()), col("Inscricoes", Text()),
            col("Situacao", VarChar(1))};
}

// The order is binding: insereTemp() binds its values by position against this list, and the copy
// into the final table uses it on both sides.
const QString kColunasNegociacao = "Num_DivAtiva, Num_Negociacao, Cod_ligacao, Tipo, Dt_negociacao, Dt_cancelamento, Observacao, "
                                   "Operador, Qtde_parcela, Inscricoes, Situacao";

// The history before numbered negotiations: one row per debt and event (no step gives it; assumed).
Tabela negociacaoAntiga()
{
    return tabela("DA_NEGOCIACAO", {col("Num_DivAtiva", Int()), col("Dt_negociacao", DateTime()), col("Observacao", Text()),
                                    col("Operador", VarChar(10))},
                  {});
}

// Pads a number with zeros without cutting it: "7" to two digits gives "07", "123" stays "123".
// Text that is not a number comes back trimmed.
QString digitos(const QString &texto, int n)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? QString::number(v).rightJustified(n, '0') : texto.trimmed();
}

// Expects "yyyyMM": "201403" gives "03/2014".
QString mesAno(const QString &ref) { return ref.mid(4, 2) + "/" + ref.left(4); }

// Takes ten values in the order of the first ten columns; the eleventh, Situacao, is fixed as 'A'.
void insereTemp(db::Connection &c, const db::Binds &valores)
{
    c.exec("INSERT INTO DA_NEGOCIACAO_temp (" + kColunasNegociacao + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')", valores);
}

// Each open agreement (one open guide) becomes negotiation L + 1 of its
// debts, unless one of them already belongs to another.
void negociacoes(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    const db::Rows guias = c.query("SELECT DISTINCT cod_ligacao, data_proc, tipocta, indice FROM da_parcela WHERE situacao = '0' "
                                   "ORDER BY cod_ligacao NULLS FIRST, data_proc NULLS FIRST, tipocta NULLS FIRST, indice NULLS FIRST");
    // Moves on only when a row is written, so a guide that is passed over uses up no number.
    int ultimo = 0;
    for (int n = 0; n < guias.size(); ++n) {
        const db::Row &g = guias[n];
        progresso("2.9.16 " + ctx.banco + u(" - Atualizando negociação da dívida ") + percentual(n + 1, int(guias.size())));
        const int candidato = ultimo + 1;
        QString inscricoes;
        std::optional<db::Row> divida;
        bool abandonada = false;
        for (const db::Row &dn : c.query("SELECT DISTINCT num_divativa FROM da_parcela WHERE cod_ligacao = ? AND data_proc = ? AND "
                                         "tipocta = ? AND indice = ? AND situacao = '0' ORDER BY num_divativa NULLS FIRST",
                                         {g.at(0), g.at(1), g.at(2), g.at(3)})) {
            const db::Rows d = c.query("SELECT Num_DivAtiva, Cod_ligacao, NumParcela, Inscricao_livro, Inscricao_LivroAno, "
                                       "Inscricao_NumInsc, Num_negociacao FROM DA_Dividaativa WHERE num_divativa = ?",
                                       {dn.at(0)});
            if (d.isEmpty())
                throw falha(u("parcela aberta da dívida %1, que não existe").arg(dn.textAt(0)));
            // The step has set this column to 0 for all debts beforehand, so a value above 0 was
            // given by an earlier guide in this loop.
            if (d.front().at(6).toInt() > 0) {
                abandonada = true;
                break;
            }
            divida = d.front();
            c.exec("UPDATE DA_Dividaativa SET Num_negociacao = ? WHERE num_divativa = ?", {candidato, dn.at(0)});
            const db::Rows meses = c.query("SELECT DISTINCT data_ref FROM da_faturamento WHERE num_divAtiva = ? AND tipo = 1 AND "
                                           "situacao IN ('F', '1', 'I') ORDER BY data_ref NULLS FIRST",
                                           {dn.at(0)});
            // Without such months the debt still belongs to the agreement; it just adds nothing to
            // the inscriptions text.
            if (meses.isEmpty())
                continue;
            const QString primeiro = meses.front().textAt(0), ultimoMes = meses.back().textAt(0);
            inscricoes = inscricoes.trimmed();
            if (!inscricoes.isEmpty())
                inscricoes += ", ";
            // Book 3 of 2012, inscription 45, months 201101 to 201112 give "LIV: 03/2012 INSCR:
            // 00045 (01/2011 a 12/2011)". With a single month the bracket reads "(01/2011)".
            // Several debts are joined by commas.
            inscricoes += "LIV: " + digitos(divida->textAt(3), 2) + "/" + divida->textAt(4) + " INSCR: " + digitos(divida->textAt(5), 5) +
                          " (" + mesAno(primeiro) + (ultimoMes == primeiro ? ")" : " a " + mesAno(ultimoMes) + ")");
        }
        if (abandonada || !divida)
            continue;
        // The history comes from the last debt read for the guide. NULLS LAST keeps an undated row
        // from being taken as the newest.
        const db::Rows antiga = c.query("SELECT Observacao, Dt_negociacao, Operador FROM da_negociacao WHERE num_divativa = ? "
                                        "ORDER BY Dt_negociacao DESC NULLS LAST LIMIT 1",
                                        {divida->at(0)});
        // Without history the operator is one blank, which the DELETE at the end of the step
        // matches, so such an agreement does not remain in the final table.
        const db::Binds historia = antiga.isEmpty() ? db::Binds{" ", QDateTime(agoraEtapas().date(), QTime(0, 0)), " "}
                                                    : db::Binds{antiga.front().at(0), antiga.front().at(1), antiga.front().at(2)};
        // The debt number is 0 because the row stands for the whole agreement; its debts point to
        // it through Num_negociacao. A null QString is replaced by an empty one so that the column
        // does not receive NULL.
        insereTemp(c, {0, candidato, divida->at(1), 0, historia[1], dataZero(), historia[0], historia[2], divida->at(2),
                       inscricoes.isNull() ? QString("") : inscricoes});
        ultimo = candidato;
    }
    // Cancellations, numbered on their own.
    const db::Rows antigas = c.query("SELECT Num_DivAtiva, Dt_negociacao, Observacao, Operador FROM da_negociacao "
                                     "ORDER BY Dt_negociacao NULLS FIRST, Num_DivAtiva NULLS FIRST");
    // The numbers may equal those of agreements: Tipo is 1 here and 0 there, and it is part of the
    // final table's key.
    int cancelamento = 0;
    for (int n = 0; n < antigas.size(); ++n) {
        const db::Row &a = antigas[n];
        progresso("2.9.16 " + ctx.banco + u(" - Atualizando negociação da dívida (obs) ") + percentual(n + 1, int(antigas.size())));
        // Other history rows are not copied one by one; they survive only where an agreement took
        // its texts from them.
        if (!a.textAt(2).startsWith("CANCELAMENTO"))
            continue;
        const db::Rows d = c.query("SELECT Cod_ligacao FROM DA_Dividaativa WHERE num_divativa = ?", {a.at(0)});
        if (d.isEmpty())
            throw falha(u("cancelamento da dívida %1, que não existe").arg(a.textAt(0)));
        insereTemp(c, {a.at(0), ++cancelamento, d.front().at(0), 1, a.at(1), dataZero(), a.at(2), a.at(3), 0, " "});
    }
}

} // namespace

// The order of the two steps matters: the negotiations are built from open instalments, among them
// the type-4 ones that the first step inserts.
Defs etapasJudicial()
{
    Defs d;
    d << DefEtapa{passo("cc2916_AtualizaDividaJudicial", "2.9.16", u(" - Atualizando dívida judicial"),
                        u("Erro na atualização da Dívida Ativa. BD Contas (Versão 2.9.16). ")),
                  {dados("dívida judicial", dividaJudicial)}};
    // The old table must stay until negociacoes() has read it, so the new rows wait in a work
    // table while the old one is dropped and the keyed one created under the same name. The debts'
    // column is added and zeroed first because the numbering tests it. The last update takes the
    // number back from debts in execution with one instalment, which the numbering had treated as
    // agreements.
    d << DefEtapa{passo("cc2916_CriaTabela_DA_Negociacao", "2.9.16", u(" - Atualizando tab. negociação DA"),
                        u("Erro na criação de campos na tabela DA_Negociacao. BD Contas (Versão 2.9.16). "),
                        u("Criação de campos na tabela DA_Negociacao. BD Contas (Versão 2.9.16). ")),
                  {adiciona("DA_DIVIDAATIVA", col("Num_Negociacao", Int())), sql("update da_dividaativa set num_negociacao = 0"),
                   cria(tabela("DA_NEGOCIACAO_temp", colunasNegociacao(), {})), dados("negociações numeradas", negociacoes),
                   apaga(negociacaoAntiga()),
                   cria(tabela("DA_NEGOCIACAO", colunasNegociacao(), {"Num_DivAtiva", "Num_Negociacao", "Cod_ligacao", "Tipo"})),
                   sql("INSERT INTO DA_NEGOCIACAO (" + kColunasNegociacao + ") SELECT " + kColunasNegociacao + " FROM DA_NEGOCIACAO_temp"),
                   apaga(tabela("DA_NEGOCIACAO_temp", colunasNegociacao(), {})),
                   sql("UPDATE DA_DIVIDAATIVA SET NUM_NEGOCIACAO = 0 WHERE SITUACAO = '060' AND NUMPARCELA = 1"),
                   // The server compares without trailing blanks: the one-blank operator goes too.
                   sql("DELETE FROM DA_NEGOCIACAO WHERE RTRIM(OPERADOR) = ''")}};
    return d;
}

} // namespace upgrade::c29
