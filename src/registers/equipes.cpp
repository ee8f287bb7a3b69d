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
    Equipe e;
    e.codigo = codigo;
    e.descricao = r.front().text("descricao");
    e.situacao = r.front().text("situacao");
    e.responsavel = qint32(r.front().integer("cod_membro"));
    e.nomeResponsavel = r.front().text("nome");
    e.situacaoResponsavel = r.front().text("SitMembro");
    for (const db::Row &x : r)
        e.membros << qint32(x.integer("cod_membro_exec"));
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
            const std::optional<Equipe> agora = LeEquipe(c, codigo);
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

void TrocaResponsavel(db::Connection &c, qint32 codigo, qint32 responsavel, const QString &descricao,
                      const QString &janela)
{
    db::Transaction t(c);
    seguraEquipes(c);
    c.exec("UPDATE equipe SET cod_membro = ? WHERE cod_equipe = ?", {responsavel, codigo});
    audita(c, kOperacaoEquipe, QString::fromUtf8("Alteração da equipe: ") + descricao35(descricao), janela);
    t.commit();
}

ExclusaoEquipe ExcluiEquipe(db::Connection &c, qint32 codigo, const QString &texto, const QString &janela)
{
    db::Transaction t(c);
    seguraEquipes(c);
    // Held before the look at the orders: a closing that holds the team
    // writes its rows first, or finds the team gone.
    if (!db::holdForDelete(c, c.tableName({}, "equipe"), "cod_equipe = ?", {codigo}))
        return ExclusaoEquipe::NaoCadastrada;
    if (c.scalar("SELECT 1 FROM os_equipe WHERE cod_equipe = ? LIMIT 1", {codigo}).isValid())
        return ExclusaoEquipe::EmUso;
    c.exec("DELETE FROM equipe WHERE cod_equipe = ?", {codigo});
    registers::esqueceItemOperadores(c, registers::ItEquipe, codigo);
    audita(c, kOperacaoEquipe, QString::fromUtf8("Exclusão da equipe: ") + texto, janela);
    t.commit();
    return ExclusaoEquipe::Feita;
}

} // namespace rq::cadastros
