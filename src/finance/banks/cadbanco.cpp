/*
 * Keeps the register of bank agencies: looks a row up, inserts, changes or deletes it with its
 * audit lines, and checks what is typed in some of its fields. Ve_se_existe comes first for an
 * existing agency, because Altera and Exclui take the key from the row held in the reservation,
 * read it again inside their own transaction and confirm the reservation only after the commit.
 * Insere needs no reservation. A transfer target is decided again during the save, so what gets
 * stored can differ from what was chosen. The Regra functions touch no database: they turn a typed
 * text into the text to keep or a message.
 */
#include "finance/banks/cadbanco.h"
#include "platform/db/retrato.h"

#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "platform/db/trava.h"

#include <QDateTime>

namespace rq::bancos {

namespace {

// The placeholders take bank first, then agency, as chaveBinds gives them. The clause names
// unqualified columns, so it serves each table here that has both, and in an UPDATE its two values
// must follow those of the SET list.
const QString kOnde = "cod_banco = ? AND cod_agencia = ?";

QString contasDb() { return estado().Conexao_Contas->ownDb(); }

// Names a table of the accounts database whatever connection is passed; UsoDaAgencia builds the
// name itself for the other database.
QString tabela(const db::Connection &c, const QString &nome) { return c.tableName(contasDb(), nome); }

db::Binds chaveBinds(const Agencia &a) { return {a.banco, a.agencia}; }

QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

// Writes through the caller's connection. Insere, Altera and Exclui call it before their commit,
// so the audit line belongs to the same transaction as the change. The operations used are 40
// insert, 41 change, 42 delete, and 43 for a print.
void audita(db::Connection &c, int op, const QString &campo, const QString &antigo, const QString &novo,
            const Agencia &a, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", QString::number(op), campo, antigo, novo, agora(), TextoAuditoria(a), "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}

// Trailing blanks never told two stored texts apart on the old server.
QString semBrancosFinais(QString t)
{
    // Only blanks at the end go; leading ones still count as a difference.
    while (!t.isEmpty() && t.back() == ' ')
        t.chop(1);
    return t;
}

// Bank 33, agency 12 reads "033/0012"; no target reads as a single blank.
QString textoAgencia(const std::optional<Agencia> &a)
{
    return a ? fixo::Zeros(a->banco, 3) + "/" + fixo::Zeros(a->agencia, 4) : QString(" ");
}

// Column, audit label and the value written, in the audit's order.
struct Coluna {
    // Serves as column name in the SQL and as field label in the audit.
    QString nome;
    QVariant valor;
    // Makes the audit compare and show the value as money with two decimals, not as the text the
    // database happens to return.
    bool dinheiro = false;
};

// The one list behind the INSERT, the UPDATE and the audit of changes: a column added here reaches
// all three. Names and values travel as pairs, so the order may change without upsetting the
// binds. The key is left out; Insere adds it in front and Altera uses it only in the WHERE.
QVector<Coluna> colunas(const DadosBanco &d)
{
    return {{"nome_banco", d.nome_banco},
            {"nome_agencia", d.nome_agencia},
            {"cod_logradouro", d.cod_logradouro},
            {"num_imovel", d.num_imovel},
            {"fone", d.fone},
            {"ramal_contacto", d.ramal_contacto},
            {"nome_contacto", d.nome_contacto},
            {"Drive", d.Drive},
            {"dia_venc1", d.dia_venc1},
            {"dia_venc2", d.dia_venc2},
            {"dia_venc3", d.dia_venc3},
            {"cod_convenio", d.cod_convenio},
            {"sequencial_febraban", d.sequencial_febraban},
            {"sequencial_dco", d.sequencial_dco},
            {"MascaraCodLigDCO", d.MascaraCodLigDCO},
            {"PreencheZerosContaCorrente", d.PreencheZerosContaCorrente},
            {"CodReduzido", d.CodReduzido},
            {"Mascara_ContaCorrente", d.Mascara_ContaCorrente},
            {"CodBancoBDA", d.CodBancoBDA},
            {"dsBDA_Agencia", d.dsBDA_Agencia},
            // Audited too: a fee or a transfer change left no trace before.
            {"layoutDCO", d.layoutDCO},
            {"Dia_RepasseDCO", d.Dia_RepasseDCO},
            {"VrTarifa", d.VrTarifa.paraBanco(), true},
            {"dsBDA_Convenio", d.dsBDA_Convenio},
            {"dsBDA_ContaBancaria", d.dsBDA_ContaBancaria}};
}

QString textoAudit(const QVariant &v, bool dinheiro)
{
    if (dinheiro)
        return db::Dinheiro::deVariant(v).texto(2);
    // NULL becomes an empty text, so a change between NULL, empty and blanks alone leaves no audit
    // line.
    if (v.isNull())
        return QString();
    return semBrancosFinais(v.toString());
}

// `existe` must tell whether the agency has a transfer row now, as it chooses between the
// statements: row and target update, row without target deletes, target without row inserts,
// neither does nothing.
void gravaRepasse(db::Connection &c, const Agencia &a, const std::optional<Agencia> &repasse, bool existe)
{
    const QString t = tabela(c, "Banco_Repasse");
    if (existe && repasse)
        c.exec("UPDATE " + t + " SET Cod_banco_repasse = ?, Cod_agencia_repasse = ? WHERE " + kOnde,
               {repasse->banco, repasse->agencia, a.banco, a.agencia});
    else if (existe)
        c.exec("DELETE FROM " + t + " WHERE " + kOnde, chaveBinds(a));
    else if (repasse)
        c.exec("INSERT INTO " + t + " (Cod_banco, Cod_agencia, Cod_banco_repasse, Cod_agencia_repasse) "
               "VALUES (?, ?, ?, ?)",
               {a.banco, a.agencia, repasse->banco, repasse->agencia});
}

// Another agency passes its money on to this one.
bool eAlvo(db::Connection &c, const Agencia &a)
{
    return c.scalar("SELECT COUNT(*) FROM " + tabela(c, "Banco_Repasse") +
                        " WHERE Cod_banco_repasse = ? AND Cod_agencia_repasse = ?",
                    chaveBinds(a), 0)
               .toLongLong() > 0;
}

// What a save names, held in its transaction: the street, so that its
// delete waits and finds the bank; the transfer target, chosen from a list
// filled earlier, decided again under the table's lock. A target that has
// since got one of its own, or an agency that has since become a target,
// gets none, as a look-up now would offer it.
std::optional<Agencia> seguraNomeados(db::Connection &c, const Agencia &a, const DadosBanco &d,
                                      const std::optional<Agencia> &repasse)
{
    // Zero or less means no street was chosen, so there is no parent row to hold.
    if (d.cod_logradouro > 0)
        db::holdParent(c, tabela(c, "logradouro"), "cod_logradouro = ?", {d.cod_logradouro});
    if (!repasse)
        return repasse;
    // The lock comes before the two checks. Otherwise two saves could both pass them, one storing
    // A to B and the other B to C, and leave a chain, which the rule of a single step forbids.
    db::lockTable(c, tabela(c, "Banco_Repasse"));
    // The save goes on without a transfer instead of failing. In Altera this also removes a
    // transfer row the agency already had, because gravaRepasse then gets no target.
    if (RepasseDe(c, *repasse) || eAlvo(c, a))
        return std::nullopt;
    return repasse;
}

// The whole trimmed text must be a number: "12a" and an empty text fail, leaving `n` at 0. Callers
// must look at the result before using `n`.
bool inteiro(const QString &texto, qint64 &n)
{
    bool ok = false;
    n = texto.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Joined by a dash, "033-0012", unlike the slash used in lists and messages.
QString TextoAuditoria(const Agencia &a) { return fixo::Zeros(a.banco, 3) + "-" + fixo::Zeros(a.agencia, 4); }

// The name is cut or padded to 20, while type and district are only padded, to 8 and 26. With
// those within their widths the code starts after 63 characters (20+3+8+3+26+3); a longer one
// pushes it to the right.
QString LinhaLogradouro(const QString &nome, const QString &tipo, const QString &bairro, qint64 codigo)
{
    return nome.left(20).leftJustified(20, ' ') + " - " + tipo.leftJustified(8, ' ') + " - " +
           bairro.leftJustified(26, ' ') + " - " + fixo::Zeros(codigo, 4);
}

QString LinhaRepasse(const db::Row &b)
{
    return fixo::Zeros(b.integer("cod_banco"), 3) + "/" + fixo::Zeros(b.integer("cod_agencia"), 4) + " - " +
           b.text("nome_banco").trimmed() + " - " + b.text("nome_agencia").trimmed();
}

// The inner join drops a street whose district has no row. Streets without a name come first, and
// the code settles the order among equal names.
QVector<ItemLista> Logradouros(db::Connection &contas)
{
    QVector<ItemLista> out;
    const db::Rows rows = contas.query(
        "SELECT l.cod_logradouro, l.nome_logradouro, l.tipo, b.nome_bairro FROM " + tabela(contas, "Logradouro") +
        " l JOIN " + tabela(contas, "Bairro") +
        " b ON b.cod_bairro = l.cod_bairro WHERE l.cod_logradouro > 0 ORDER BY l.nome_logradouro NULLS FIRST, l.cod_logradouro");
    for (const db::Row &r : rows) {
        const qint64 cod = r.integer("cod_logradouro");
        out.push_back({LinhaLogradouro(r.text("nome_logradouro"), r.text("tipo"), r.text("nome_bairro"), cod),
                       int(cod), {}});
    }
    return out;
}

// The SELECT's column order matters, as the values are read by position. Only the first row is
// used: an agency is taken to have one target at most.
std::optional<Agencia> RepasseDe(db::Connection &c, const Agencia &a)
{
    const db::Rows r = c.query("SELECT Cod_banco_repasse, Cod_agencia_repasse FROM " + tabela(c, "Banco_Repasse") +
                                   " WHERE " + kOnde,
                               chaveBinds(a));
    if (r.isEmpty())
        return std::nullopt;
    return Agencia{int(r.front().integerAt(0)), int(r.front().integerAt(1))};
}

Consulta Ve_se_existe(db::Reserva &r, const Agencia &a)
{
    Consulta out;
    db::Connection &c = *estado().Conexao_Contas;
    // The reservation keeps the row found; Altera and Exclui later read their key from it.
    out.achou = r.segura("banco", kOnde, chaveBinds(a), contasDb());
    if (out.achou)
        out.linha = r.linhas().front();
    // Asks whether the bank has its own row, stored under agency 0: for 33/12 it looks for 33/0.
    // When agency 0 itself is looked up the question is not asked.
    if (a.agencia != 0)
        out.linhaBanco = c.scalar("SELECT COUNT(*) FROM " + tabela(c, "banco") + " WHERE " + kOnde,
                                  {a.banco, 0}, 0).toLongLong() > 0;
    if (out.achou) {
        out.eAlvo = eAlvo(c, a);
        // An agency that receives transfers may not pass money on, so it gets no candidates and
        // its own transfer is not read.
        if (out.eAlvo)
            return out;
        out.repasse = RepasseDe(c, a);
    }
    // Banks and agencies that pass nothing on themselves.
    const db::Rows cands = c.query(
        "SELECT b.cod_banco, b.cod_agencia, b.nome_banco, b.nome_agencia FROM " + tabela(c, "banco") +
        " b WHERE NOT EXISTS (SELECT 1 FROM " + tabela(c, "Banco_Repasse") +
        " r WHERE r.Cod_banco = b.cod_banco AND r.Cod_agencia = b.cod_agencia) ORDER BY b.cod_banco, b.cod_agencia");
    for (const db::Row &b : cands) {
        const Agencia ag{int(b.integer("cod_banco")), int(b.integer("cod_agencia"))};
        // An existing agency is offered neither itself nor the agency 0 rows; for a new one the
        // whole list stands.
        if (out.achou && (ag.agencia == 0 || ag == a))
            continue;
        out.candidatos.push_back({LinhaRepasse(b), 0, ag});
    }
    return out;
}

void Insere(db::Connection &contas, const DadosBanco &d, const std::optional<Agencia> &repasse,
            const QString &janela)
{
    QStringList nomes{"cod_banco", "cod_agencia"};
    db::Binds b{d.chave.banco, d.chave.agencia};
    for (const Coluna &col : colunas(d)) {
        nomes << col.nome;
        b << col.valor;
    }
    // One mark for each name: the 2 key columns and the 25 of `colunas` give 26 times "?, " and a
    // last "?".
    const QString marcas = QString("?, ").repeated(nomes.size() - 1) + "?";
    db::Transaction t(contas);
    const std::optional<Agencia> alvo = seguraNomeados(contas, d.chave, d, repasse);
    contas.exec("INSERT INTO " + tabela(contas, "banco") + " (" + nomes.join(", ") + ") VALUES (" + marcas + ")", b);
    // A new agency is taken to have no transfer row yet, hence `false`; Exclui removes the row
    // along with the agency.
    gravaRepasse(contas, d.chave, alvo, false);
    audita(contas, 40, " ", " ", " ", d.chave, janela);
    t.commit();
}

bool SequencialMudou(const db::Row &lido, const DadosBanco &d)
{
    return lido.integer("sequencial_febraban") != d.sequencial_febraban ||
           lido.integer("sequencial_dco") != d.sequencial_dco;
}

void Altera(db::Reserva &r, const DadosBanco &d, const std::optional<Agencia> &repasse, const QString &janela)
{
    // Without a row held by a previous look-up there is no key to work with.
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    // The key comes from the reserved row, not from `d.chave`, so a save cannot move to another
    // agency.
    const Agencia a{int(r.linhas().front().integer("cod_banco")), int(r.linhas().front().integer("cod_agencia"))};
    {
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // The old values for the audit come from this read inside the transaction, not from the
        // row shown when the agency was looked up.
        const db::Rows atuais = db::Reserva::releParaGravar(c, "banco", kOnde, chaveBinds(a), contasDb(), &r);
        if (atuais.isEmpty())
            throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
        const db::Row &antes = atuais.front();
        const std::optional<Agencia> alvo = seguraNomeados(c, a, d, repasse);
        QStringList sets;
        db::Binds b;
        for (const Coluna &col : colunas(d)) {
            const QString velho = textoAudit(antes.value(col.nome), col.dinheiro);
            const QString novo = textoAudit(col.valor, col.dinheiro);
            // Only differing columns are audited, yet every column is written, so a difference in
            // trailing blanks is stored without a trace.
            if (velho != novo)
                audita(c, 41, col.nome, velho, novo, a, janela);
            sets << col.nome + " = ?";
            b << col.valor;
        }
        b << a.banco << a.agencia;
        c.exec("UPDATE " + tabela(c, "banco") + " SET " + sets.join(", ") + " WHERE " + kOnde, b);
        // Must be read before gravaRepasse: it is the audit's old value and also tells which
        // statement is needed.
        const std::optional<Agencia> antigo = RepasseDe(c, a);
        // Compares with the target decided under the lock, so the audit shows what is stored and
        // not what the clerk chose.
        if (antigo != alvo)
            audita(c, 41, "Banco_Repasse", textoAgencia(antigo), textoAgencia(alvo), a, janela);
        gravaRepasse(c, a, alvo, antigo.has_value());
        t.commit();
    }
    // Reached only after the commit; an exception above leaves the reservation unconfirmed.
    r.confirma();
}

// Empty means nothing found uses the agency; otherwise the message of the first use found,
// customers before write-off batches before the collection account.
QString UsoDaAgencia(db::Connection &contas, db::Connection &requerimento, const Agencia &a)
{
    if (contas.scalar("SELECT COUNT(*) FROM " + tabela(contas, "usuario") + " WHERE " + kOnde, chaveBinds(a), 0)
            .toLongLong() > 0)
        return QString::fromUtf8("Impossível excluir. Existem usuários que utilizam este banco...!");
    const QString agencia = zeros(a.banco, 3) + "/" + zeros(a.agencia, 4);
    // The write-off batches of both databases: the bulletin names theirs from this row.
    for (db::Connection *c : {&requerimento, &contas}) {
        const QString capa = c == &contas ? tabela(contas, "capa_lote")
                                          : requerimento.tableName(estado().NomeBancodeDados_Requerimento, "capa_lote");
        const db::Rows r = c->query("SELECT COUNT(*), MAX(dt_pagto) FROM " + capa + " WHERE " + kOnde, chaveBinds(a));
        // COUNT is column 0 and MAX column 1. The date is read only when there are batches, since
        // MAX over no rows is NULL.
        if (const qint64 n = r.isEmpty() ? 0 : r.front().integerAt(0); n > 0)
            return QString::fromUtf8("Impossível excluir. Existem lotes de baixa da agência %1 (%2, o último pago em "
                                     "%3)...!")
                .arg(agencia, n == 1 ? QString::fromUtf8("1 lote") : QString::fromUtf8("%1 lotes").arg(n),
                     r.front().wallClockAt(1).date().toString("dd/MM/yyyy"));
    }
    if (contas.scalar("SELECT COUNT(*) FROM " + tabela(contas, "Cedente") + " WHERE Cod_Banco = ? AND Cod_Agencia = ?",
                      chaveBinds(a), 0)
            .toLongLong() > 0)
        return QString::fromUtf8("Impossível excluir. A conta de cobrança (cadastro de cedente) utiliza a agência %1...!")
            .arg(agencia);
    return {};
}

QString Exclui(db::Reserva &r, const QString &janela)
{
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const Agencia a{int(r.linhas().front().integer("cod_banco")), int(r.linhas().front().integer("cod_agencia"))};
    {
        // Read inside the delete's transaction, so a customer or an account
        // given this agency meanwhile is seen.
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // Returns before anything is deleted, with neither commit nor confirmation.
        if (const QString uso = UsoDaAgencia(c, *estado().Conexao_Requerimento, a); !uso.isEmpty())
            return uso;
        c.exec("DELETE FROM " + tabela(c, "banco") + " WHERE " + kOnde, chaveBinds(a));
        c.exec("DELETE FROM " + tabela(c, "Banco_Repasse") + " WHERE " + kOnde, chaveBinds(a));
        audita(c, 42, " ", " ", " ", a, janela);
        t.commit();
    }
    r.confirma();
    return {};
}

// Concerns no single agency, so it bypasses `audita` and leaves the key text blank.
void AuditaImpressao(db::Connection &contas, const QString &janela)
{
    Grava_AuditoriaEm(contas, "0", "43", " ", " ", " ", agora(), " ", "0", "N", operadorAuditoria(),
                      estado().NomeExecutavel, janela);
}

// Working days go up to 23, calendar days up to 31: "5" gives "05", while 24 passes only as a
// calendar day. A text that is no number gives an empty result without a message. `caixa` changes
// only the wording of the refusal.
Regra RegraDiaVenc(const QString &texto, bool diasUteis, int caixa)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    qint64 n = 0;
    if (!inteiro(t, n))
        return {};
    const int limite = diasUteis ? 23 : 31;
    if (n >= 1 && n <= limite)
        return {fixo::Zeros(n, 2), {}};
    if (!diasUteis)
        return {{}, QString::fromUtf8("O vencimento tem que estar entre 1-31. Verifique...!")};
    return {{},
            caixa == 1 ? QString::fromUtf8("O vencimento (dia útil) tem que estar entre 1-23. Verifique...!")
                       : QString::fromUtf8("O vencimento tem que estar entre 1-23. Verifique...!")};
}

Regra RegraMascaraDCO(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    qint64 n = 0;
    if (!inteiro(t, n))
        return {{}, QString::fromUtf8("Campo numérico. Verifique...!")};
    // The sign is allowed, so "-10" passes like "10", and 101 is accepted besides the range; 0, 5
    // and 26 are refused. The text is kept as typed, not reformatted.
    if ((n >= 6 && n <= 25) || (n >= -25 && n <= -6) || n == 101)
        return {t, {}};
    return {{}, QString::fromUtf8("Limite de 6 a 25 caracteres. Verifique...!")};
}

// "7" gives "07" and 0 is valid; anything outside 0 to 99 or not a number empties the field
// without a message.
Regra RegraDiaRepasse(const QString &texto)
{
    qint64 n = 0;
    if (!inteiro(texto, n) || n < 0 || n > 99)
        return {};
    return {fixo::Zeros(n, 2), {}};
}

// Refuses nothing: 1 to 999 is padded, "7" to "007", and any other text, such as "1000", stays as
// typed without its outer blanks.
Regra RegraCodReduzido(const QString &texto)
{
    qint64 n = 0;
    if (inteiro(texto, n) && n > 0 && n <= 999)
        return {fixo::Zeros(n, 3), {}};
    return {texto.trimmed(), {}};
}

// An empty fee is accepted and stays empty; a valid one is rewritten with two decimals.
Regra RegraTarifa(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(t, &ok);
    if (ok)
        return {v.texto(2), {}};
    return {{}, QString::fromUtf8("Valor inválido. Verifique...!"), true};
}

Regra RegraMascaraCC(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    qint64 n = 0;
    if (!inteiro(t, n))
        return {{}, QString::fromUtf8("Campo numérico. Verifique...!"), true};
    // Unlike RegraMascaraDCO, negative numbers fail here.
    if (n >= 6 && n <= 14)
        return {t, {}};
    return {{}, QString::fromUtf8("Limite de 6 a 14 caracteres. Verifique...!"), true};
}

} // namespace rq::bancos
