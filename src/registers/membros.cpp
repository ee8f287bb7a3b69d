/*
 * Reads and writes the team members of equipe_membro. Each read turns a row into a Membro that
 * also carries the raw row; the window hands that Membro back as `carregado` when it changes or
 * deletes him, and db::Retrato compares it with what is stored by then. Writes check first, then
 * change the row and add the audit row in one transaction, so neither is saved without the other.
 * A refusal returns before the commit. NomeDeOperador stands apart: it looks in the local settings
 * file, not in the connection given to the rest.
 */
#include "registers/membros.h"
#include "registers/cadastros.h"

#include "common/arquivolocal.h"
#include "common/utf8.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"

namespace rq::cadastros {

namespace {

// The operation number that the audit rows of insert, change and delete share.
const int kOperacaoMembros = 415;

// The flags are true only for exactly "S"; a blank or another letter reads as false. `linha` keeps
// the whole row because the later conflict checks need the values as read, not the converted ones.
Membro membroDaLinha(const db::Row &r)
{
    Membro m;
    m.codigo = qint32(r.integer("cod_membro"));
    m.nome = r.text("nome");
    m.contratacao = r.dateTime("data_contratacao").date();
    m.situacao = r.text("situacao");
    m.motivo = r.text("motivo_suspenso");
    m.supervisor = r.text("supervisor_os") == "S";
    m.espelhar = r.text("supervisor_espelhar") == "S";
    m.codEspelhar = qint32(r.integer("cod_supervisor_espelhar"));
    m.linha = r;
    return m;
}

// Only the column is trimmed here, so callers must bind a name already trimmed.
QString nomeIgual(db::Connection &c) { return c.dialect().ciEquals("TRIM(nome)", "?"); }

// Widths are measured on the upper-cased text because that is what valores stores. Both writers
// call this before opening their transaction.
void confere(const Membro &m)
{
    confereLargura(m.nome.toUpper(), 50, "nome");
    confereLargura(m.motivo.toUpper(), 50, "motivo_suspenso");
}

// The order must match the column list of the INSERT and `colunas` in AlteraMembro, which pair
// with these values by position. A missing date is stored as null, and the mirror code is dropped
// when mirroring is off: codEspelhar 7 with espelhar false gives 0.
db::Binds valores(const Membro &m)
{
    return {m.nome.toUpper(), m.contratacao.isValid() ? QVariant(m.contratacao.startOfDay()) : QVariant(),
            m.situacao.left(1), m.motivo.toUpper(), QString(m.supervisor ? "S" : "N"), QString(m.espelhar ? "S" : "N"),
            m.espelhar ? m.codEspelhar : 0};
}

} // namespace

QStringList NomesMembros(db::Connection &c)
{
    QStringList out;
    for (const db::Row &r : c.query("SELECT nome FROM equipe_membro ORDER BY cod_membro"))
        out << r.text("nome").trimmed();
    return out;
}

std::optional<Membro> MembroPorNome(db::Connection &c, const QString &nome)
{
    // Inserts allow repeated names, so the lowest code is taken to give the same member each time.
    const db::Rows r = c.query("SELECT * FROM equipe_membro WHERE " + nomeIgual(c) + " ORDER BY cod_membro LIMIT 1",
                               {nome.trimmed().toUpper()});
    if (r.isEmpty())
        return std::nullopt;
    return membroDaLinha(r.front());
}

std::optional<Membro> MembroPorCodigo(db::Connection &c, qint32 codigo)
{
    const db::Rows r = c.query("SELECT * FROM equipe_membro WHERE cod_membro = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return membroDaLinha(r.front());
}

QStringList EquipesDoMembro(db::Connection &c, qint32 codigo)
{
    QStringList out;
    // Grouping rather than DISTINCT lets a repeated description appear once, placed by its lowest
    // team code: teams 3 "A", 5 "B" and 9 "A" give A, B.
    for (const db::Row &r : c.query("SELECT TRIM(descricao) AS Descricao FROM equipe WHERE cod_membro_exec = ? "
                                    "GROUP BY TRIM(descricao) ORDER BY MIN(cod_equipe)",
                                    {codigo}))
        out << r.text("Descricao");
    return out;
}

QVector<Supervisor> Supervisores(db::Connection &c, const QString &excetoNome)
{
    QVector<Supervisor> out;
    // The exclusion goes by name, not code, so it drops each supervisor who bears `excetoNome`.
    // The code breaks ties between equal names.
    const QString sql = "SELECT nome, cod_membro FROM equipe_membro WHERE situacao = 'A' AND supervisor_os = 'S' AND NOT (" +
                        nomeIgual(c) + ") ORDER BY nome, cod_membro";
    for (const db::Row &r : c.query(sql, {excetoNome.trimmed().toUpper()}))
        out.push_back({r.text("nome"), qint32(r.integer("cod_membro"))});
    return out;
}

bool NomeDeOperador(const QString &nome)
{
    const QString n = nome.trimmed();
    const QString chave = n.toUpper();
    // A blank or reserved name is answered without opening the local file.
    if (n.isEmpty() || chave == "SUPORTE" || chave == "ADMVANDREL")
        return false;
    auto local = AbreArquivoLocal();
    // The reserved names are excluded again under the dialect's own folding, so a spelling that
    // toUpper keeps apart but the folding makes equal does not count either.
    return local->scalar("SELECT 1 FROM Operador WHERE " + local->dialect().ciEquals("TRIM(nomeoperador)", "?") +
                             " AND " + local->dialect().fold("TRIM(nomeoperador)") + " NOT IN (" +
                             local->dialect().fold("'SUPORTE'") + ", " + local->dialect().fold("'ADMVANDREL'") +
                             ") LIMIT 1",
                         {n})
        .isValid();
}

qint32 InsereMembro(db::Connection &c, const Membro &m, const QString &janela)
{
    confere(m);
    // The transaction must be open before proximoCodigo, whose hold on the table keeps another
    // insert from taking the same code until the commit.
    db::Transaction t(c);
    // Another member of this name does not stop an insert; a rename to it is refused (AlteraMembro).
    const qint32 codigo = proximoCodigo(c, "equipe_membro", "cod_membro");
    c.exec("INSERT INTO equipe_membro (cod_membro, nome, data_contratacao, situacao, motivo_suspenso, supervisor_os, "
           "supervisor_espelhar, cod_supervisor_espelhar) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           db::Binds{codigo} + valores(m));
    audita(c, kOperacaoMembros, QString::fromUtf8("Inclusão do cadastro de membro da equipe: ") + m.nome.toUpper(), janela);
    t.commit();
    return codigo;
}

Alteracao AlteraMembro(db::Connection &c, const Membro &carregado, const Membro &m, const QString &janela)
{
    confere(m);
    // `colunas`, `rotulos` and the list from valores run in parallel; a new column has to enter
    // all three at the same position. The last two columns share one label because they are one
    // choice on screen.
    static const QStringList colunas{"nome",           "data_contratacao",    "situacao",
                                     "motivo_suspenso", "supervisor_os",       "supervisor_espelhar",
                                     "cod_supervisor_espelhar"};
    static const QStringList rotulos{u("Nome"), u("Data contratação"), u("Situação"), u("Motivo suspenso"),
                                     u("Supervisor de Ordem de Serviço"), u("Espelhar supervisões para"),
                                     u("Espelhar supervisões para")};
    // Only what the clerk changed on screen is written: the rest stays as
    // another workstation may have left it.
    const db::Binds novos = valores(m), lidos = valores(carregado);
    QVector<db::Alteracao> mudou;
    // Both sides went through valores, so "Ana" against a loaded "ANA" is no change. Switching
    // mirroring off can yield two changes: the flag from S to N and the code from 7 to 0.
    for (int i = 0; i < colunas.size(); ++i)
        if (!db::mesmoValor(novos[i], lidos[i]))
            mudou.push_back({colunas[i], novos[i]});
    db::Retrato r("equipe_membro", "cod_membro = ?", {carregado.codigo});
    // Only the listed columns of the row are remembered, as read by the window and not as read
    // now; a fresh read would hide what others changed since.
    r.lembra(carregado.linha, colunas);
    for (int i = 0; i < colunas.size(); ++i)
        r.rotulo(colunas[i], rotulos[i]);
    db::Transaction t(c);
    // Held as an insert holds it (proximoCodigo): a name another workstation
    // saves meanwhile is seen, not saved twice.
    db::lockTable(c, c.tableName({}, "equipe_membro"));
    // His own code is left out, otherwise keeping the name would clash with himself. The test must
    // follow the lock, or a name saved in between would be missed.
    if (c.scalar("SELECT 1 FROM equipe_membro WHERE " + nomeIgual(c) + " AND cod_membro <> ? LIMIT 1",
                 {m.nome.trimmed().toUpper(), carregado.codigo})
            .isValid())
        return Alteracao::NomeEmUso;
    r.grava(c, mudou);
    audita(c, kOperacaoMembros, QString::fromUtf8("Alteração do cadastro de membro da equipe: ") + m.nome.toUpper(), janela);
    t.commit();
    return Alteracao::Feita;
}

Exclusao ExcluiMembro(db::Connection &c, const Membro &carregado, const QString &nome, const QString &janela)
{
    const qint32 codigo = carregado.codigo;
    db::Retrato r("equipe_membro", "cod_membro = ?", {codigo});
    // No column list here, unlike AlteraMembro: a delete concerns the entire row.
    r.lembra(carregado.linha);
    db::Transaction t(c);
    // The teams held as their writers hold them: a team saved with this
    // member meanwhile is seen, not left naming a deleted member.
    db::lockTable(c, c.tableName({}, "equipe"));
    // Tested before the comparison so that a member already gone gets his own result instead of a
    // conflict.
    if (!c.scalar("SELECT 1 FROM equipe_membro WHERE cod_membro = ?", {codigo}).isValid())
        return Exclusao::NaoEncontrado;
    r.confere(c);
    // The four placeholders all take the same code. The LIMIT applies to the whole union, as one
    // use in either table is enough to refuse.
    if (c.scalar("SELECT 1 FROM equipe WHERE cod_membro = ? OR cod_membro_exec = ? "
                 "UNION ALL SELECT 1 FROM os_equipe WHERE cod_membro = ? OR cod_membro_exec = ? LIMIT 1",
                 {codigo, codigo, codigo, codigo})
            .isValid())
        return Exclusao::EmUso;
    c.exec("DELETE FROM equipe_membro WHERE cod_membro = ?", {codigo});
    // The audit text takes the name given by the caller, not the one in `carregado`.
    audita(c, kOperacaoMembros, QString::fromUtf8("Exclusão do cadastro de membro da equipe: ") + nome.toUpper(), janela);
    t.commit();
    return Exclusao::Feita;
}

} // namespace rq::cadastros
