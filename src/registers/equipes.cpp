#include "registers/equipes.h"
#include "registers/cadastros.h"
#include "registers/gruposimpressao.h"

#include "platform/db/trava.h"

namespace rq::cadastros {

namespace {

const int kOperacaoEquipe = 414;

QVector<Item> itens(db::Connection &c, const QString &sql, const char *texto, const char *codigo)
{
    QVector<Item> out;
    for (const db::Row &r : c.query(sql))
        out.push_back({r.text(texto), qint32(r.integer(codigo))});
    return out;
}

QString descricao35(const QString &d) { return d.left(35).toUpper(); }

// A team is several rows, deleted and written again by a save: a writer
// that only locked the rows it saw would miss the ones such a save writes
// meanwhile (PostgreSQL), so every writer of a team holds the table first.
void seguraEquipes(db::Connection &c) { db::lockTable(c, c.tableName({}, "equipe")); }

// A team from its rows, by executing member.
Equipe equipeDe(qint32 codigo, const db::Rows &r)
{
    Equipe e;
    e.codigo = codigo;
    e.descricao = r.front().text("descricao");
    e.situacao = r.front().text("situacao");
    e.responsavel = qint32(r.front().integer("cod_membro"));
    for (const db::Row &x : r)
        e.membros << qint32(x.integer("cod_membro_exec"));
    return e;
}

// The team's rows as stored, what a writer compares with the team a window
// read (its responsible's member row aside).
std::optional<Equipe> linhasEquipe(db::Connection &c, qint32 codigo)
{
    const db::Rows r = c.query("SELECT * FROM equipe WHERE cod_equipe = ? ORDER BY cod_membro_exec", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return equipeDe(codigo, r);
}

} // namespace

QVector<Item> MembrosAtivos(db::Connection &c)
{
    return itens(c, "SELECT nome, cod_membro FROM equipe_membro WHERE situacao = 'A' ORDER BY cod_membro", "nome",
                 "cod_membro");
}

QVector<Item> SupervisoresAtivos(db::Connection &c)
{
    return itens(c,
                 "SELECT nome, cod_membro FROM equipe_membro WHERE situacao = 'A' AND supervisor_os = 'S' "
                 "ORDER BY cod_membro",
                 "nome", "cod_membro");
}

QVector<Item> Equipes(db::Connection &c)
{
    return itens(c, "SELECT DISTINCT descricao, cod_equipe FROM equipe ORDER BY cod_equipe, descricao", "descricao",
                 "cod_equipe");
}

std::optional<Equipe> LeEquipe(db::Connection &c, qint32 codigo)
{
    const db::Rows r = c.query("SELECT m.nome, m.situacao AS SitMembro, e.* FROM equipe e "
                               "INNER JOIN equipe_membro m ON m.cod_membro = e.cod_membro "
                               "WHERE e.cod_equipe = ? ORDER BY e.cod_membro_exec",
                               {codigo});
    if (r.isEmpty())
        return std::nullopt;
    Equipe e = equipeDe(codigo, r);
    e.nomeResponsavel = r.front().text("nome");
    e.situacaoResponsavel = r.front().text("SitMembro");
    return e;
}

bool operator==(const Equipe &a, const Equipe &b)
{
    return a.codigo == b.codigo && a.descricao == b.descricao && a.situacao == b.situacao &&
           a.responsavel == b.responsavel && a.membros == b.membros;
}

qint32 GravaEquipe(db::Connection &c, qint32 codigo, const QString &descricao, qint32 responsavel,
                   const QString &situacao, const QVector<qint32> &membros, const QString &janela, const Equipe *lida)
{
    const QString d = descricao35(descricao);
    confereLargura(d, 50, "descricao");
    db::Transaction t(c);
    seguraEquipes(c);
    const bool nova = codigo <= 0;
    if (nova) {
        codigo = proximoCodigo(c, "equipe", "cod_equipe");
    } else {
        // The rows are rewritten whole: a save over rows another workstation
        // changed since this one read them would drop that change.
        if (lida) {
            const std::optional<Equipe> agora = linhasEquipe(c, codigo);
            if (!agora || !(*agora == *lida))
                return -1;
        }
        c.exec("DELETE FROM equipe WHERE cod_equipe = ?", {codigo});
    }
    audita(c, kOperacaoEquipe, QString::fromUtf8(nova ? "Inclusão da equipe: " : "Alteração da equipe: ") + d, janela);
    for (qint32 m : membros)
        c.exec("INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) VALUES (?, ?, ?, ?, ?)",
               {codigo, d, responsavel, m, situacao == "C" ? "C" : "A"});
    t.commit();
    return codigo;
}

TrocaEquipe TrocaResponsavel(db::Connection &c, qint32 codigo, qint32 responsavelLido, qint32 responsavel,
                             const QString &descricao, const QString &janela)
{
    db::Transaction t(c);
    seguraEquipes(c);
    const db::Rows r = c.query("SELECT DISTINCT cod_membro FROM equipe WHERE cod_equipe = ?", {codigo});
    if (r.isEmpty())
        return TrocaEquipe::NaoCadastrada;
    // Another clerk who already replaced the responsible keeps his choice.
    if (r.size() != 1 || r.front().integer("cod_membro") != responsavelLido)
        return TrocaEquipe::Alterada;
    c.exec("UPDATE equipe SET cod_membro = ? WHERE cod_equipe = ?", {responsavel, codigo});
    audita(c, kOperacaoEquipe, QString::fromUtf8("Alteração da equipe: ") + descricao35(descricao), janela);
    t.commit();
    return TrocaEquipe::Feita;
}

ExclusaoEquipe ExcluiEquipe(db::Connection &c, const Equipe &lida, const QString &texto, const QString &janela)
{
    const qint32 codigo = lida.codigo;
    db::Transaction t(c);
    seguraEquipes(c);
    // Held before the look at the orders: a closing that holds the team
    // writes its rows first, or finds the team gone.
    if (!db::holdForDelete(c, c.tableName({}, "equipe"), "cod_equipe = ?", {codigo}))
        return ExclusaoEquipe::NaoCadastrada;
    // A code freed by a delete elsewhere may name another team by now.
    const std::optional<Equipe> agora = linhasEquipe(c, codigo);
    if (!agora || !(*agora == lida))
        return ExclusaoEquipe::Alterada;
    if (c.scalar("SELECT 1 FROM os_equipe WHERE cod_equipe = ? LIMIT 1", {codigo}).isValid())
        return ExclusaoEquipe::EmUso;
    c.exec("DELETE FROM equipe WHERE cod_equipe = ?", {codigo});
    registers::esqueceItemOperadores(c, registers::ItEquipe, codigo);
    audita(c, kOperacaoEquipe, QString::fromUtf8("Exclusão da equipe: ") + texto, janela);
    t.commit();
    return ExclusaoEquipe::Feita;
}

} // namespace rq::cadastros
