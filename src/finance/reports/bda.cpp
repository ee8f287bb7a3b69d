/*
 * Gathers the figures of the collection bulletin and lists the dates and the banks, agencies or
 * batches it can be asked for. The queries are built by adding conditions to the SQL text and
 * their values to a bind list; the `?` marks are matched by position, so both must grow together
 * and in the same order. Reune only reads: it sums in SQL, then regroups in memory. Its groups
 * reach the work table when the caller passes them to Grava.
 */
#include "finance/reports/bda.h"
#include "finance/reports/trabalho_req2.h"

#include "common/camposfixos.h"
#include "common/regras.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

namespace rq::bda {

namespace {

// The database name comes from the shared state and not from the connection passed in, so one
// query can join tables of both databases, as the bank list does.
QString tabReq(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }
QString tabContas(const db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Contas->ownDb(), t); }

// Whole days as a half-open range of date and time.
void intervalo(const Periodo &p, const QString &coluna, QString &sql, db::Binds &b)
{
    sql += " AND " + coluna + " >= ? AND " + coluna + " < ?";
    // The day after the end is excluded, so payments at any hour of the last day count: 01/03 to
    // 31/03 becomes from 01/03 00:00 to before 01/04 00:00.
    b << QDateTime(p.inicio, QTime(0, 0)) << QDateTime(p.fim.addDays(1), QTime(0, 0));
}

// The cover condition of a bulletin, on alias `a`.
void condicao(const Filtro &f, const QString &a, QString &sql, db::Binds &b)
{
    // The column names are fixed by this function, so alias `a` must stand for a table with
    // dt_pagto, cod_banco, cod_agencia and lote. A code left unset adds no condition and takes
    // every value.
    intervalo(f.periodo, a + ".dt_pagto", sql, b);
    if (f.banco) {
        sql += " AND " + a + ".cod_banco = ?";
        b << *f.banco;
    }
    if (f.agencia) {
        sql += " AND " + a + ".cod_agencia = ?";
        b << *f.agencia;
    }
    if (f.lote) {
        sql += " AND " + a + ".lote = ?";
        b << *f.lote;
    }
}

struct Servico {
    QString nome, codContabil;
};

Servico servico(db::Connection &req, qint64 cod)
{
    const db::Rows r =
        req.query("SELECT nome_servico, cod_contabil FROM " + tabReq(req, "Servico") + " WHERE cod_servico = ?", {cod});
    // An unregistered service gives empty texts, and its amount still enters the bulletin.
    if (r.isEmpty())
        return {};
    return {r.front().text("nome_servico").trimmed(), r.front().text("cod_contabil").trimmed()};
}

std::optional<QString> descricaoContabil(db::Connection &req, const QString &codigo)
{
    // Only the column is trimmed here, so the code passed in must come already trimmed, as servico
    // returns it.
    const db::Rows r = req.query(
        "SELECT Descricao FROM " + tabReq(req, "Cod_Contabil") + " WHERE TRIM(cod_contabil) = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().text("Descricao").trimmed();
}

} // namespace

QVector<QDate> DatasAtualizadas(db::Connection &req)
{
    QVector<QDate> out;
    for (const db::Row &r : req.query("SELECT DISTINCT dt_pagto FROM " + tabReq(req, "capa_lote") +
                                      " WHERE situacao = 1 ORDER BY dt_pagto DESC"))
        out << ParaDataHora(r.value("dt_pagto")).date();
    return out;
}

// The query returns one row per cover batch, and the loop folds rows that are equal at the chosen
// level. Batches 1 and 2 of agency 10 and batch 1 of agency 20, all in one bank, give one entry by
// bank, two by agency and three by batch.
QVector<Entrada> Enche_ListBancoAgencia(db::Connection &req, db::Connection &, const Periodo &p, Agrupamento g)
{
    QString sql = "SELECT DISTINCT c.cod_banco, c.cod_agencia, c.lote, b.nome_banco, b.nome_agencia FROM " +
                  tabReq(req, "capa_lote") + " c JOIN " + tabContas(req, "banco") +
                  " b ON b.cod_banco = c.cod_banco AND b.cod_agencia = c.cod_agencia WHERE 1 = 1";
    db::Binds b;
    intervalo(p, "c.dt_pagto", sql, b);
    sql += " ORDER BY c.cod_banco, c.cod_agencia, c.lote";
    QVector<Entrada> out;
    for (const db::Row &r : req.query(sql, b)) {
        // A folded entry keeps the codes of its first row. By bank, agencia and lote are just
        // those of the first batch met and must not be used as a filter.
        Entrada e{{}, int(r.integer("cod_banco")), int(r.integer("cod_agencia")), int(r.integer("lote"))};
        if (!out.isEmpty()) {
            // Comparing with the last entry is enough because the rows come sorted by bank, agency
            // and batch, so equal ones are adjacent.
            const Entrada &u = out.back();
            const bool igual = g == Agrupamento::Banco ? u.banco == e.banco
                               : g == Agrupamento::Lote
                                   ? u.banco == e.banco && u.agencia == e.agencia && u.lote == e.lote
                                   : u.banco == e.banco && u.agencia == e.agencia;
            if (igual)
                continue;
        }
        const QString banco = fixo::Zeros(e.banco, 3);
        const QString nomes = r.text("nome_banco").trimmed() + " - " + r.text("nome_agencia").trimmed();
        if (g == Agrupamento::Banco)
            e.texto = banco + " - " + r.text("nome_banco").trimmed();
        else if (g == Agrupamento::Lote)
            e.texto = banco + "/" + fixo::Zeros(e.agencia, 4) + " - " + fixo::Zeros(e.lote, 3) + "  (" + nomes + ")";
        else
            e.texto = banco + "/" + fixo::Zeros(e.agencia, 4) + "  (" + nomes + ")";
        out << e;
    }
    return out;
}

int LotesAbertos(db::Connection &req, const Periodo &p)
{
    QString sql = "SELECT COUNT(lote) FROM " + tabReq(req, "capa_lote") + " c WHERE situacao = 0";
    db::Binds b;
    intervalo(p, "c.dt_pagto", sql, b);
    return int(req.scalar(sql, b, 0).toLongLong());
}

qint64 TotalGuias(db::Connection &req, const Filtro &f)
{
    // SUM over no rows is NULL; COALESCE turns it into zero.
    QString sql = "SELECT COALESCE(SUM(qtde_guia), 0) FROM " + tabReq(req, "capa_lote") + " c WHERE 1 = 1";
    db::Binds b;
    condicao(f, "c", sql, b);
    return req.scalar(sql, b, 0).toLongLong();
}

Boletim Reune(db::Connection &req, const Filtro &f, bool porContabil,
              const std::function<bool(const QString &codigo)> &prossegue)
{
    const db::Dialect &d = req.dialect();
    // Compares the four-digit years as text: due in 2023 and paid in 2024 is taken, due and paid
    // within 2024 is not.
    const QString ano = "SUBSTR(" + d.dateText("e.dt_venc") + ", 1, 4) < SUBSTR(" + d.dateText("e.dt_pagto") + ", 1, 4)";
    // The test sits inside the CASE and not in the WHERE, so a service whose lines are all refused
    // still returns a row. That is how temLinhas can be true while no group is formed.
    const QString toma = "f.valor <> 0" + (f.anoAnterior ? " AND " + ano : QString());
    // The cover is tested with EXISTS and not joined, so several matching covers cannot multiply a
    // line's amount.
    QString sql = "SELECT f.cod_servico, ROUND(SUM(CASE WHEN " + toma + " THEN f.valor ELSE 0 END), 4) AS valor, SUM(CASE WHEN " +
                  toma + " THEN 1 ELSE 0 END) AS tomadas FROM " + tabReq(req, "espelho_conta") + " e JOIN " +
                  tabReq(req, "faturamento") +
                  " f ON f.num_requerimento = e.num_requerimento AND f.data_ref_requerimento = "
                  "e.data_ref_requerimento AND f.tipo = e.tipo AND f.indice = e.indice WHERE f.situacao <> 'E'"
                  " AND EXISTS (SELECT 1 FROM " +
                  tabReq(req, "capa_lote") +
                  " c WHERE c.cod_banco = e.cod_banco AND c.cod_agencia = e.cod_agencia AND c.lote = e.lote"
                  " AND c.dt_pagto = e.dt_pagto)";
    db::Binds b;
    condicao(f, "e", sql, b);
    sql += " GROUP BY f.cod_servico ORDER BY f.cod_servico";
    const db::Rows linhas = req.query(sql, b);
    Boletim out;
    out.temLinhas = !linhas.isEmpty();
    QMap<QString, Grupo> grupos;
    QSet<QString> aceitos;
    for (const db::Row &r : linhas) {
        // The count decides, not the sum: lines of 10 and -10 add up to zero but were taken, so
        // their service keeps its group.
        if (r.integer("tomadas") == 0)
            continue;
        const qint64 cod = r.integer("cod_servico");
        const Servico s = servico(req, cod);
        Grupo g;
        g.codContabil = s.codContabil;
        if (porContabil) {
            g.indice = s.codContabil;
            const std::optional<QString> desc = descricaoContabil(req, s.codContabil);
            if (desc) {
                g.descricao = *desc;
            } else {
                // Several services may share one missing code, so an accepted code is remembered
                // and not asked about again.
                if (!aceitos.contains(s.codContabil)) {
                    if (!prossegue(s.codContabil)) {
                        out.interrompido = true;
                        // A stopped gathering returns no partial groups; temLinhas keeps its
                        // value.
                        out.grupos.clear();
                        return out;
                    }
                    aceitos.insert(s.codContabil);
                }
                g.descricao = " ";
            }
        } else {
            g.indice = fixo::Zeros(cod, 10);
            g.descricao = s.nome;
        }
        // Services with the same accounting code meet in one group and add their amounts. By
        // service the key is the padded code, so each group holds a single service.
        auto it = grupos.find(g.indice);
        if (it == grupos.end())
            it = grupos.insert(g.indice, g);
        it->valor += db::Dinheiro::deVariant(r.value("valor"));
    }
    // QMap yields its values in ascending key order. Service codes are padded with zeros so that
    // text order is also number order: 9 comes before 10.
    out.grupos = grupos.values().toVector();
    // The work table's key holds ten characters: longer accounting codes
    // make every key a running number, in the same order.
    bool longa = false;
    for (const Grupo &g : out.grupos)
        longa = longa || g.indice.size() > 10;
    // Only the key is renumbered; codContabil still carries the full accounting code.
    if (longa)
        for (int i = 0; i < out.grupos.size(); ++i)
            out.grupos[i].indice = fixo::Zeros(i + 1, 10);
    return out;
}

void Grava(db::Connection &req, const QVector<Grupo> &grupos)
{
    QVector<financeiro::LinhaTrabalho> linhas;
    // The order of the fields must follow that of LinhaTrabalho, since they are filled by
    // position.
    for (const Grupo &g : grupos)
        linhas.push_back({g.indice, g.codContabil, g.descricao, g.valor});
    financeiro::GravaTemporarioReq2(req, linhas);
}

QString PerguntaCodigoNaoCadastrado(const QString &codigo)
{
    return QString::fromUtf8("Código contabil ") + codigo + QString::fromUtf8(" não cadastrado.\r\nCadastre-o em "
                                                                             "'Cadastro-Código contábil'.\r\n\r\n"
                                                                             "Deseja prosseguir ?");
}

} // namespace rq::bda
