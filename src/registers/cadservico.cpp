/*
 * Reads and writes the priced items of Servico and their categorised accounting codes, leaving an
 * audit trail of the writes. An insert works straight on a connection and draws its own code,
 * while a change, rename or delete needs a db::Reserva already filled through seguraServico. Those
 * three share one path: refuse an empty reservation, copy the held row as the old values, open a
 * transaction, re-read the row, audit and write, commit, then confirm the reservation. Leaving
 * before the commit writes nothing and skips the confirmation. Table names come from the
 * connections in estado(), so these must be set before a call that reaches a table.
 */
#include "registers/cadservico.h"
#include "platform/db/retrato.h"

#include "registers/cadastro.h"

#include "common/controletelas.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "platform/db/trava.h"

namespace rq::registers {

namespace {

// Servico is qualified with the request database and Servico_contab_categ with the accounts
// database, yet both names are built for the same connection, which lets one transaction cover the
// two tables.
QString tabServico(db::Connection &c) { return c.tableName(estado().Conexao_Requerimento->ownDb(), "Servico"); }
QString tabCateg(db::Connection &c) { return c.tableName(estado().Conexao_Contas->ownDb(), "Servico_contab_categ"); }
// Pads to at least four digits and never cuts: 7 gives "0007" and 12345 stays "12345".
QString quatro(qint64 codigo) { return QString::number(codigo).rightJustified(4, '0'); }

void auditaServico(db::Connection &c, int operacao, const QString &campo, const QString &antigo, const QString &novo,
                   const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", QString::number(operacao), campo, antigo, novo, agoraAuditoria(), texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}

// Replaces the item's categorised codes (Tipo 1), one row per filled box.
void gravaCategorizados(db::Connection &c, qint64 codigo, const QStringList &codigos)
{
    // The old rows go first, so a box the user emptied loses its row and a refilled one does not
    // meet its former row.
    c.exec("DELETE FROM " + tabCateg(c) + " WHERE Cod_servico = ? AND Tipo = 1", {codigo});
    // The box position is stored as Indice, so gaps survive: {"11", "", "33", ""} writes Indice 0
    // and 2. A shorter list is accepted, and entries past the fourth are ignored.
    for (int i = 0; i < 4 && i < codigos.size(); ++i)
        if (!codigos[i].trimmed().isEmpty())
            c.exec("INSERT INTO " + tabCateg(c) + " (Cod_servico, Tipo, Indice, Cod_contabil) VALUES (?, 1, ?, ?)",
                   {codigo, i, codigos[i].trimmed()});
}

// The values bind by position, so their order must match kColunasServico exactly. A column added
// to one has to be added at the same place in the other, and the placeholders in insereServico
// need one more as well.
db::Binds valoresServico(const DadosServico &d)
{
    return {d.tipo,
            d.nome_servico,
            d.descricao_especificada,
            d.vl_fixo.paraBanco(),
            d.perc_agua.paraBanco(),
            d.perc_esgo.paraBanco(),
            d.unidade,
            d.converte_hora,
            d.multiplica_por_metragem,
            d.Cod_contabil,
            d.cod_servicoCC,
            d.Cod_ServicoDA,
            d.Situacao,
            d.tributado,
            d.sujeitoDivAtiva};
}
// Used both as the column list of the insert and, split at ", ", as the SET list of the update.
// Each separator must therefore stay exactly a comma and one space, also where the literals join.
const QString kColunasServico = "tipo, nome_servico, descricao_especificada, vl_fixo, perc_agua, perc_esgo, unidade, "
                                "converte_hora, multiplica_por_metragem, cod_contabil, cod_servicoCC, Cod_ServicoDA, "
                                "Situacao, tributado, sujeitoDivAtiva";

// `exceto` is the code left out of the count: a rename passes its own code so that the item does
// not collide with itself, an insert passes -1 because it has no code yet.
bool nomeNoTipo(db::Connection &c, const QString &tipo, const QString &nome, qint64 exceto)
{
    return c.scalar("SELECT COUNT(*) FROM " + tabServico(c) + " WHERE TRIM(nome_servico) = ? AND tipo = ? AND "
                    "cod_servico <> ?",
                    {nome.trimmed(), tipo, exceto}, 0)
               .toLongLong() > 0;
}

// Gives a stored amount the same text form as the new one, texto(4), so that alteraServico can
// compare the two as strings.
QString textoDinheiro(const QVariant &v) { return db::Dinheiro::deVariant(v).texto(4); }

} // namespace

QString textoTipoServico(const QString &tipo)
{
    if (tipo == "S")
        return QString::fromUtf8("CADASTRO DE SERVIÇOS");
    if (tipo == "M")
        return "CADASTRO DE MATERIAIS";
    // Also the answer for an unknown or empty kind, not only for "T"; tipoServicoDe falls back to
    // "T" in the same way, so the three kinds survive the trip to caption and back.
    return "CADASTRO DE TAXAS";
}

QString tipoServicoDe(const QString &texto)
{
    if (texto == QString::fromUtf8("CADASTRO DE SERVIÇOS"))
        return "S";
    if (texto == "CADASTRO DE MATERIAIS")
        return "M";
    return "T";
}

std::optional<db::Row> procuraServico(db::Connection &c, const QString &tipo, const QString &nome)
{
    // Should several rows match, the lowest code wins, which keeps the result the same from call
    // to call.
    const db::Rows r =
        c.query("SELECT * FROM " + tabServico(c) + " WHERE TRIM(nome_servico) = ? AND tipo = ? ORDER BY cod_servico",
                {nome.trimmed(), tipo});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

QStringList categorizadosServico(db::Connection &c, qint64 codigo)
{
    QStringList out{"", "", "", ""};
    // The range in the query is what keeps the index inside the four places of `out`; without it a
    // stray Indice would reach past the list. Places with no row stay "".
    for (const db::Row &r : c.query("SELECT Indice, Cod_contabil FROM " + tabCateg(c) +
                                        " WHERE Cod_servico = ? AND Tipo = 1 AND Indice BETWEEN 0 AND 3",
                                    {codigo}))
        out[int(r.integer("Indice"))] = r.text("Cod_contabil").trimmed();
    return out;
}

// Each pass of the loop is a complete attempt with its own transaction, which has already ended
// when the catch block decides whether to try again.
qint64 insereServico(db::Connection &c, const DadosServico &d, bool categorizado, const QString &janela)
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            db::Transaction t(c);
            // Held before the name is looked up: a workstation saving the
            // same name meanwhile waits and then finds it.
            db::lockTable(c, tabServico(c));
            if (nomeNoTipo(c, d.tipo, d.nome_servico, -1))
                return 0;
            // An empty table gives 0 + 1 = 1; with 41 as the highest code the new item gets 42.
            // Gaps lower down are not filled, but deleting the highest item makes its code
            // available again.
            const qint64 codigo =
                c.scalar("SELECT COALESCE(MAX(cod_servico), 0) + 1 FROM " + tabServico(c), {}, 1).toLongLong();
            c.exec("INSERT INTO " + tabServico(c) + " (cod_servico, " + kColunasServico +
                       ", incide_multa, incide_correcao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'N')",
                   db::Binds{codigo} + valoresServico(d));
            if (categorizado) {
                gravaCategorizados(c, codigo, d.categorizados);
                auditaServico(c, 275, " ", " ", " ",
                              QString::fromUtf8("Inserção nos dados de código contabil categorizado (Cod Serv.: ") +
                                  quatro(codigo) + ")",
                              janela);
            }
            auditaServico(c, 275, " ", " ", " ",
                          QString::number(codigo).rightJustified(3, '0') + " - " + d.nome_servico, janela);
            t.commit();
            return codigo;
        } catch (const db::Error &e) {
            // Another workstation took the same code first: draw again.
            if (e.kind() != db::ErrorKind::Duplicate || tentativa >= 20)
                throw;
        }
    }
}

bool seguraServico(db::Reserva &r, qint64 codigo)
{
    return r.segura("Servico", "cod_servico = ?", {codigo}, estado().Conexao_Requerimento->ownDb());
}

void alteraServico(db::Reserva &r, const DadosServico &d, bool categorizado, const QString &janela)
{
    // The caller must have held a row through seguraServico; an empty reservation stops here,
    // before front() is called on an empty list.
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    // Copied before the re-read inside the transaction, so the old values compared and audited
    // below are the ones the reservation carried on entry.
    const db::Row antes = r.linhas().front();
    const qint64 codigo = antes.integer("cod_servico");
    const QString texto = quatro(codigo) + " - " + d.nome_servico.trimmed();
    {
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        struct Mudanca {
            QString coluna, antigo, novo;
            int operacao;
        };
        // Each entry pairs a column with its old text, new text and audit operation. converte_hora
        // is listed twice on purpose of the data: one change of it yields two audit rows, under
        // 276 and 286.
        const QVector<Mudanca> colunas{
            {"nome_servico", antes.text("nome_servico").trimmed(), d.nome_servico, 276},
            {"unidade", antes.text("unidade"), d.unidade, 276},
            {"vl_fixo", textoDinheiro(antes.value("vl_fixo")), d.vl_fixo.texto(4), 276},
            {"Cod_Contabil", antes.text("cod_contabil"), d.Cod_contabil, 276},
            {"multiplica_por_metragem", antes.text("multiplica_por_metragem"), d.multiplica_por_metragem, 276},
            {"converte_hora", antes.text("converte_hora"), d.converte_hora, 276},
            {"converte_hora", antes.text("converte_hora"), d.converte_hora, 286},
            {"cod_servicoCC", QString::number(antes.integer("cod_servicoCC")), QString::number(d.cod_servicoCC), 276},
            {"Situacao", antes.text("Situacao"), d.Situacao, 276},
            {"descricao_especificada", antes.text("descricao_especificada"), d.descricao_especificada, 276},
            {"perc_agua", textoDinheiro(antes.value("perc_agua")), d.perc_agua.texto(4), 290},
            {"perc_esgo", textoDinheiro(antes.value("perc_esgo")), d.perc_esgo.texto(4), 290}};
        // Both sides are trimmed before comparing, so " " against "" counts as unchanged and
        // leaves no audit row; the row itself still records the untrimmed texts.
        for (const Mudanca &m : colunas)
            if (m.antigo.trimmed() != m.novo.trimmed())
                auditaServico(c, m.operacao, m.coluna, m.antigo, m.novo, texto, janela);
        QStringList sets;
        for (const QString &col : kColunasServico.split(", "))
            sets << col + " = ?";
        // The whole column list is written, changed or not, and incide_multa and incide_correcao
        // go back to 'N' on each save, as on insert. The code is bound last, after the column
        // values, to match the WHERE.
        c.exec("UPDATE " + tabServico(c) + " SET " + sets.join(", ") +
                   ", incide_multa = 'N', incide_correcao = 'N' WHERE cod_servico = ?",
               valoresServico(d) + db::Binds{codigo});
        // The categorised codes are rewritten without comparing them with the stored ones, so
        // these two audit rows appear on each save made with `categorizado` set.
        if (categorizado) {
            gravaCategorizados(c, codigo, d.categorizados);
            auditaServico(c, 275, " ", " ", " ",
                          QString::fromUtf8("Inserção nos dados de código contabil categorizado (Cod Serv.: ") +
                              quatro(codigo) + ")",
                          janela);
            auditaServico(c, 275, " ", " ", " ",
                          QString::fromUtf8("Alteração nos dados de código contabil categorizado (Cod Serv.: ") +
                              quatro(codigo) + ")",
                          janela);
        }
        auditaServico(c, 275, " ", " ", " ",
                      QString::number(codigo).rightJustified(3, '0') + " - " + d.nome_servico, janela);
        t.commit();
    }
    // Reached only after the commit and outside the transaction's scope: the row stays held until
    // the new values are in place, and an exception above skips this call.
    r.confirma();
}

bool renomeiaServico(db::Reserva &r, const QString &nome, const QString &janela)
{
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const db::Row antes = r.linhas().front();
    const qint64 codigo = antes.integer("cod_servico");
    {
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        db::lockTable(c, tabServico(c)); // as an insert holds it
        // The kind comes from the held row, since a rename cannot change it. Returning here leaves
        // the transaction uncommitted and the reservation unconfirmed, so the caller can ask for
        // another name.
        if (nomeNoTipo(c, antes.text("tipo").trimmed(), nome, codigo))
            return false;
        auditaServico(c, 276, "nome_servico", antes.text("nome_servico").trimmed(), nome, quatro(codigo) + " - " + nome,
                      janela);
        c.exec("UPDATE " + tabServico(c) + " SET nome_servico = ? WHERE cod_servico = ?", {nome, codigo});
        t.commit();
    }
    r.confirma();
    return true;
}

QString mensagemServicoEmUso(const QString &tabela)
{
    return QString::fromUtf8("Atenção...! A exclusão não poderá ser feita, pois está sendo utilizado pela tab. '") +
           tabela + "'. Verifique...!";
}

QString excluiServico(db::Reserva &r, bool categorizado, const QString &janela)
{
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const db::Row antes = r.linhas().front();
    const qint64 codigo = antes.integer("cod_servico");
    const QString req = estado().Conexao_Requerimento->ownDb();
    // Every table that names an item by its code: a code freed here is drawn
    // again by the next insert, which would inherit these rows.
    static const QVector<QPair<QString, QString>> usos{{"Orcamento", "cod_servico_e_outros"},
                                                       {"Faturamento", "cod_servico"},
                                                       {"Pre_Orcamento", "cod_servico_e_outros"},
                                                       {"Tipo_Requerimento_Material_OS", "cod_servico_e_outros"},
                                                       {"Tipo_Requerimento", "cod_servicoVistoria"}};
    {
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // Locked for its delete before the look: a writer that holds the
        // item for a row that names it writes first, or finds it gone.
        db::holdForDelete(c, tabServico(c), "cod_servico = ?", {codigo});
        // The first table with a matching row ends the search, in the order of `usos`: an item
        // named in both Orcamento and Faturamento returns "Orcamento". The name is the bare one,
        // ready for mensagemServicoEmUso.
        for (const auto &[tabela, coluna] : usos)
            if (c.scalar("SELECT COUNT(*) FROM " + c.tableName(req, tabela) + " WHERE " + coluna + " = ?", {codigo}, 0)
                    .toLongLong() > 0)
                return tabela;
        auditaServico(c, 277, " ", " ", " ", quatro(codigo) + " - " + antes.text("nome_servico").trimmed(), janela);
        if (categorizado) {
            c.exec("DELETE FROM " + tabCateg(c) + " WHERE Cod_servico = ? AND Tipo = 1", {codigo});
            auditaServico(c, 277, " ", " ", " ",
                          QString::fromUtf8("Exclusão nos dados de código contabil categorizado (Cod Serv: ") +
                              quatro(codigo) + ")",
                          janela);
        }
        c.exec("DELETE FROM " + tabServico(c) + " WHERE cod_servico = ?", {codigo});
        t.commit();
    }
    r.confirma();
    // The empty string is the success answer, so callers must test for emptiness and not treat a
    // returned text as a confirmation.
    return {};
}

} // namespace rq::registers
