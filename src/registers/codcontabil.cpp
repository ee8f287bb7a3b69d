/*
 * Maintains the accounting codes of Cod_Contabil and keeps them in step with the tables that refer
 * to them. Changing or deleting a code starts with seguraCodContabil, whose reservation then goes
 * to alteraCodContabil or excluiCodContabil; inserting and renaming need no reservation and lock
 * the whole table instead. Look-ups compare codes trimmed, because stored codes may carry blanks
 * at the ends. Each writer puts its audit rows in the same transaction as the data, so a refusal
 * or an exception before the commit leaves neither.
 */
#include "registers/codcontabil.h"
#include "platform/db/retrato.h"

#include "registers/cadastro.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/trava.h"

namespace rq::registers {

namespace {
// The request and accounts helpers differ only in the owning database; the name is built for the
// connection passed in, so that connection must reach both.
QString tabReqCod(db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }
QString tabContasCod(db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Contas->ownDb(), t); }

void auditaCod(db::Connection &c, int op, const QString &campo, const QString &antigo, const QString &novo,
               const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", QString::number(op), campo, antigo, novo, agoraAuditoria(), texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}
} // namespace

QStringList codigosContabeis(db::Connection &c)
{
    QStringList out;
    for (const db::Row &r : c.query("SELECT cod_contabil FROM " + tabReqCod(c, "Cod_Contabil") + " ORDER BY cod_contabil"))
        out << r.text("cod_contabil").trimmed();
    return out;
}

bool seguraCodContabil(db::Reserva &r, const QString &codigo)
{
    // Trimming both sides finds a code stored with padding, and the row then held supplies the
    // exact stored key for the later update or delete.
    return r.segura("Cod_Contabil", "TRIM(cod_contabil) = ?", {codigo.trimmed()}, estado().Conexao_Requerimento->ownDb());
}

bool insereCodContabil(db::Connection &c, const DadosCodContabil &d, const QString &janela)
{
    db::Transaction t(c);
    // Held until the commit: a code another workstation saves meanwhile is
    // found here (the clerk's message), not refused by the key.
    db::lockTable(c, tabReqCod(c, "Cod_Contabil"));
    if (c.scalar("SELECT COUNT(*) FROM " + tabReqCod(c, "Cod_Contabil") + " WHERE TRIM(cod_contabil) = ?",
                 {d.cod_contabil.trimmed()}, 0)
            .toLongLong() > 0)
        return false;
    // A blank description is stored as one space, while a blank category or reduced code is stored
    // as an empty string. alteraCodContabil writes one space for all of these, which is why its
    // comparisons trim both sides.
    c.exec("INSERT INTO " + tabReqCod(c, "Cod_Contabil") +
               " (cod_contabil, descricao, CodCateg, cod_reduzido, CodFonteRecurso, dsBDA_Cod_Deducao, tipo_receita) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
           {d.cod_contabil, d.descricao.trimmed().isEmpty() ? " " : d.descricao.trimmed(),
            d.CodCateg.trimmed().isEmpty() ? QString("") : d.CodCateg,
            d.cod_reduzido.trimmed().isEmpty() ? QString("") : d.cod_reduzido, d.CodFonteRecurso,
            d.dsBDA_Cod_Deducao.trimmed(), d.tipo_receita});
    auditaCod(c, 269, " ", " ", " ", d.cod_contabil, janela);
    t.commit();
    return true;
}

void alteraCodContabil(db::Reserva &r, const DadosCodContabil &d, const QString &janela)
{
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const db::Row antes = r.linhas().front();
    // Blank input becomes a single space and other text is trimmed: "" gives " " and " 12 " gives
    // "12". The deduction code does not pass through here and may end up empty.
    auto branco = [](const QString &s) { return s.trimmed().isEmpty() ? QString(" ") : s.trimmed(); };
    const QString descricao = branco(d.descricao), categ = branco(d.CodCateg), reduzido = branco(d.cod_reduzido),
                  fonte = branco(d.CodFonteRecurso), deducao = d.dsBDA_Cod_Deducao.trimmed();
    {
        db::Transaction t(c);
        // The row was held before this transaction began, so it is read again here; if it has
        // gone, the save stops before an audit row or an update is written.
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // Blanks at the end never made a change (the old server ignored them).
        const QString antigoDesc = antes.text("descricao"), antigoCateg = antes.text("CodCateg"),
                      antigaFonte = antes.text("CodFonteRecurso"), antigaDed = antes.text("dsBDA_Cod_Deducao");
        if (antigoDesc.trimmed() != descricao.trimmed())
            auditaCod(c, 270, "descricao", antigoDesc, descricao, d.cod_contabil, janela);
        if (antigoCateg.trimmed() != categ.trimmed())
            auditaCod(c, 270, "CodCateg", antigoCateg, categ, d.cod_contabil, janela);
        if (antigaFonte.trimmed() != fonte.trimmed())
            auditaCod(c, 270, "CodFonteRecurso", antigaFonte, fonte, d.CodFonteRecurso, janela);
        if (antigaDed.trimmed() != deducao)
            auditaCod(c, 270, "dsBDA_Cod_Deducao", antigaDed, deducao, "dsBDA_Cod_Deducao=" + d.dsBDA_Cod_Deducao,
                      janela);
        // The key is the code as stored in the held row, blanks included, and not the one in `d`.
        // This statement never changes cod_contabil itself; that is the task of
        // renomeiaCodContabil.
        c.exec("UPDATE " + tabReqCod(c, "Cod_Contabil") +
                   " SET descricao = ?, CodCateg = ?, cod_reduzido = ?, CodFonteRecurso = ?, dsBDA_Cod_Deducao = ?, "
                   "tipo_receita = ? WHERE cod_contabil = ?",
               {descricao, categ, reduzido, fonte, deducao, d.tipo_receita, antes.value("cod_contabil")});
        t.commit();
    }
    r.confirma();
}

QString usoCodContabil(db::Connection &c, const QString &codigo)
{
    // Each pair holds the qualified name for the query and the bare name for the caller. "Servico"
    // is the request table and "servico" the accounts table, so the capital letter tells the two
    // apart in the result.
    const QVector<QPair<QString, QString>> tabelas{{tabReqCod(c, "Servico"), "Servico"},
                                                   {tabContasCod(c, "servico"), "servico"},
                                                   {tabContasCod(c, "DA_servico"), "DA_servico"},
                                                   {tabContasCod(c, "Anexo"), "Anexo"}};
    for (const auto &[sql, nome] : tabelas)
        if (c.scalar("SELECT COUNT(*) FROM " + sql + " WHERE TRIM(cod_contabil) = ?", {codigo.trimmed()}, 0)
                .toLongLong() > 0)
            return nome;
    return {};
}

bool excluiCodContabil(db::Reserva &r, const QString &janela)
{
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    // Kept as the stored value so that the DELETE matches the key exactly; only the usage check
    // and the audit text trim it.
    const QVariant codigo = r.linhas().front().value("cod_contabil");
    {
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // The check runs inside the transaction that would delete the row. A refusal skips
        // confirma(), so the caller still has the reservation to deal with.
        if (!usoCodContabil(c, codigo.toString()).isEmpty())
            return false;
        c.exec("DELETE FROM " + tabReqCod(c, "Cod_Contabil") + " WHERE cod_contabil = ?", {codigo});
        auditaCod(c, 271, " ", " ", " ", codigo.toString().trimmed(), janela);
        t.commit();
    }
    r.confirma();
    return true;
}

Renomeio renomeiaCodContabil(db::Connection &c, const QString &antigo, const QString &novo, const QString &janela)
{
    db::Transaction t(c);
    db::lockTable(c, tabReqCod(c, "Cod_Contabil")); // as insereCodContabil
    auto registrado = [&](const QString &codigo) {
        return c.scalar("SELECT COUNT(*) FROM " + tabReqCod(c, "Cod_Contabil") + " WHERE TRIM(cod_contabil) = ?",
                        {codigo.trimmed()}, 0)
                   .toLongLong() > 0;
    };
    // The old code is tested first, so a missing `antigo` gives NaoCadastrado even when `novo` is
    // registered too.
    if (!registrado(antigo))
        return Renomeio::NaoCadastrado;
    // When the two codes differ only in blanks at the ends, the search for `novo` would find the
    // very row being renamed, so it is skipped. Changing "41 " to "41" is therefore allowed and
    // rewrites the stored form.
    if (novo.trimmed() != antigo.trimmed() && registrado(novo))
        return Renomeio::JaCadastrado;
    const QStringList tabelas{tabReqCod(c, "Cod_Contabil"),     tabReqCod(c, "Servico"),
                              tabContasCod(c, "anexo"),         tabContasCod(c, "servico"),
                              tabContasCod(c, "DA_servico"),    tabContasCod(c, "servico_contab")};
    // Rows are matched trimmed but receive `novo` exactly as passed, so differently padded copies
    // of the old code end up identical in all six tables. Tables without the code are simply left
    // unchanged.
    for (const QString &tabela : tabelas)
        c.exec("UPDATE " + tabela + " SET cod_contabil = ? WHERE TRIM(cod_contabil) = ?", {novo, antigo.trimmed()});
    auditaCod(c, 270, "cod_contabil", antigo, novo, antigo, janela);
    t.commit();
    return Renomeio::Feito;
}

} // namespace rq::registers
