/*
 * Loads what is stored around a request held by the caller, writes a change back with its audit,
 * and guards the remote-request queue. LeCargaOSRevelia reads in steps and stops early when the
 * order, its type or the expected family is missing, and RecusaFamiliaRevelia supplies the refusal
 * text. AtualizaOSRevelia later does the save in one transaction, comparing the row the caller
 * read with the row re-read after the update through Checa_Modificacoes. The queue functions form
 * a pair: the hold given by TravaFilaRemota must go back through LiberaFilaRemota, which clears
 * the flag in the table as well.
 */
#include "orders/direct/consulta_revelia.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/direct/orcamento_revelia.h"
#include "platform/db/dinheiro.h"
#include "platform/db/erro.h"
#include "platform/db/retrato.h"

#include <QDateTime>

namespace rq::revelia {

namespace {

// The kind selects which free address of the request is read, 1 for the service and 2 for the
// requester, and is kept as text in tipoEndereco. No row gives nullopt, which callers can tell
// from an address with blank fields. The number is padded, so 42 becomes "00042".
std::optional<EnderecoPersonalizado> enderecoLivreCR(db::Connection &req, const db::Row &r, int tipoReg)
{
    const db::Rows l = req.query("SELECT * FROM " + tabContas(req, "DadosAdicionaisUsuario11") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg = ? LIMIT 1",
                                 {r.integer("num_requerimento"), r.text("data_ref_requerimento").trimmed(), tipoReg});
    if (l.isEmpty())
        return std::nullopt;
    const db::Row &a = l.front();
    EnderecoPersonalizado e;
    e.tipo = a.text("Tipo").trimmed();
    e.logradouro = a.text("Logradouro").trimmed();
    e.numero = zeros(a.integer("Numero"), 5);
    e.complemento = a.text("complemento").trimmed();
    e.bairro = a.text("Bairro").trimmed();
    e.municipio = a.text("Municipio").trimmed();
    e.uf = a.text("UF").trimmed();
    e.cep = a.text("Cep").trimmed();
    e.tipoEndereco = QString::number(tipoReg);
    return e;
}

enum class TipoColunaCR { Texto, Inteiro, Dinheiro, Data };

// `coluna` is the name looked up in the row and `rotulo` the one written to the audit; they differ
// for Doc_CIC, for example, which is audited as doc_CPF.
struct ColunaAuditadaCR {
    const char *coluna, *rotulo;
    TipoColunaCR tipo;
};

// A change to a column not listed here leaves no audit row. The list order is also the order in
// which audit rows are written.
const ColunaAuditadaCR kAuditadasCR[] = {
    {"possui_ligacao", "possui_ligacao", TipoColunaCR::Texto},
    {"Tipo_requerimento", "Tipo_requerimento", TipoColunaCR::Inteiro},
    {"nome_requerente", "nome_requerente", TipoColunaCR::Texto},
    {"end_requerente", "end_requerente", TipoColunaCR::Inteiro},
    {"end_num_requerente", "end_num_requerente", TipoColunaCR::Inteiro},
    {"end_compl_requerente", "end_compl_requerente", TipoColunaCR::Texto},
    {"telefone", "telefone", TipoColunaCR::Texto},
    {"doc_RG", "doc_RG", TipoColunaCR::Texto},
    {"Doc_CIC", "doc_CPF", TipoColunaCR::Texto},
    {"Doc_CNPJ", "doc_CNPJ", TipoColunaCR::Texto},
    {"telefone_celular_requerente", "telefone_celular_requerente", TipoColunaCR::Texto},
    {"EmailRequerente", "EmailRequerente", TipoColunaCR::Texto},
    {"end_servico", "end_servico", TipoColunaCR::Inteiro},
    {"end_num_servico", "end_num_servico", TipoColunaCR::Inteiro},
    {"end_compl_servico", "end_compl_servico", TipoColunaCR::Texto},
    {"end_servico_lado_direito", "end_servico_lado_direito", TipoColunaCR::Inteiro},
    {"end_servico_lado_esquerdo", "end_servico_lado_esquerdo", TipoColunaCR::Inteiro},
    {"mapa_cadastral", "mapa_cadastral", TipoColunaCR::Texto},
    {"Observacao", "observacao", TipoColunaCR::Texto},
    {"Num_Protocolo", "Num_Protocolo", TipoColunaCR::Inteiro},
    {"data_requerimento", "data_requerimento", TipoColunaCR::Data},
    {"Cod_ligacao", "Cod_ligacao", TipoColunaCR::Inteiro},
    {"Tipo_Cobranca", "Tipo_Cobranca", TipoColunaCR::Inteiro},
    {"desconto", "desconto", TipoColunaCR::Dinheiro},
    {"parcelas", "parcelas", TipoColunaCR::Inteiro},
};

// The value as the audit shows it; equal texts mean an unchanged column.
QString valorAuditadoCR(const QVariant &v, TipoColunaCR tipo)
{
    // NULL reads as empty text, so a value changed to NULL is audited with an empty new value,
    // while a blank text changed to NULL counts as unchanged.
    if (v.isNull())
        return {};
    switch (tipo) {
    case TipoColunaCR::Inteiro:
        // Going through a number makes "007" and "7" equal; text that is not a whole number
        // becomes 0.
        return QString::number(v.toString().trimmed().toLongLong());
    case TipoColunaCR::Dinheiro:
        // Amounts are compared as formatted, so a difference the format does not show is not a
        // change.
        return FormataValor(db::Dinheiro::deVariant(v));
    case TipoColunaCR::Data: {
        // The format drops fractions of a second, so they do not count as a change. A value that
        // does not parse is compared as trimmed text.
        const QDateTime d = ParaDataHora(v);
        return d.isValid() ? d.toString("dd/MM/yyyy hh:mm:ss") : v.toString().trimmed();
    }
    case TipoColunaCR::Texto:
        break;
    }
    // Only trailing blanks go, so a change in leading blanks is still audited.
    QString t = v.toString();
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

} // namespace

// The result may be partly filled, and how far it got tells the caller why: temOS false means no
// order, an empty `familia` means the type is not registered, and a family other than 3 comes
// without budget, addresses or connection code.
CargaOSRevelia LeCargaOSRevelia(db::Connection &req, const db::Row &r)
{
    CargaOSRevelia c;
    const qint64 num = r.integer("num_requerimento");
    const QString ref = r.text("data_ref_requerimento").trimmed();
    // A request can have several orders; the year sorts before the number because a later year may
    // have lower numbers.
    const db::Rows os = req.query("SELECT num_os, ano_os, natureza FROM " + tabReq(req, "OS") +
                                      " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                      "ORDER BY ano_os DESC, num_os DESC LIMIT 1",
                                  {num, ref});
    if (os.isEmpty())
        return c;
    c.temOS = true;
    c.numOS = qint32(os.front().integer("num_os"));
    c.anoOS = qint16(os.front().integer("ano_os"));
    c.natureza = os.front().text("natureza").trimmed();
    const db::Rows t = req.query("SELECT tipo, Descricao FROM " + tabReq(req, "Tipo_Requerimento") +
                                     " WHERE cod_requerimento = ?",
                                 {r.integer("Tipo_requerimento")});
    if (t.isEmpty())
        return c;
    c.familia = int(t.front().integer("tipo"));
    c.descricaoTipo = t.front().text("Descricao").trimmed();
    // The remaining queries are skipped for the other families.
    if (*c.familia != 3)
        return c;
    c.orcamento = req.query("SELECT cod_servico_e_outros, qtde, valor, Valor_PrimeiraParc, valor_parcelado FROM " +
                                tabReq(req, "Orcamento") +
                                " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1 "
                                "ORDER BY cod_servico_e_outros",
                            {num, ref});
    c.endRequerente = enderecoLivreCR(req, r, 2);
    c.endServico = enderecoLivreCR(req, r, 1);
    const qint64 cod = r.integer("Cod_ligacao");
    // A code of zero or less is taken as no connection. Otherwise code 123 with check digit 4
    // gives "00123-4", and codLigRpt stays empty when the register has no such row.
    if (cod > 0) {
        const db::Rows u = req.query("SELECT dv_ligacao FROM " + tabContas(req, "usuario") + " WHERE cod_ligacao = ?",
                                     {cod});
        if (!u.isEmpty())
            c.codLigRpt = zeros(cod, 5) + "-" + u.front().text("dv_ligacao").trimmed();
    }
    return c;
}

// The states are not contiguous: 8 to 89 and 94, for instance, have no text and give nullopt. The
// literals pass through u() because they hold accented letters.
std::optional<QString> TextoSituacaoRevelia(qint64 situacao)
{
    static const std::pair<int, const char *> textos[] = {
        {0, "APENAS REQUERIDO"},
        {1, "À PAGAR"},
        {2, "PAGO"},
        {3, "O.S. EM EXECUÇÃO"},
        {4, "O.S. REALIZADA"},
        {5, "ENV. AO RUVADO V ERORIZA"},
        {6, "REQ. FINALIZADO"},
        {7, "REQ. CANCELADO"},
        {90, "O.S. EM ORÇAMENTO"},
        {91, "O.S. ORÇAMENTO EM EXECUÇÃO"},
        {92, "O.S. ORÇAMENTO - DEFERIDO"},
        {93, "O.S. ORÇAMENTO - INDEFERIDO"},
        {95, "O.S. VISTORIA EM EXECUÇÃO"},
        {96, "O.S. VISTORIA - DEFERID0"},
        {97, "O.S. VISTORIA - INDEFERIDO"},
    };
    for (const auto &[s, t] : textos)
        if (s == situacao)
            return u(t);
    return std::nullopt;
}

// An empty answer does not prove the family is 3, since unknown kinds give it too; a caller that
// needs family 3 has to test for it.
QString RecusaFamiliaRevelia(int familia)
{
    switch (familia) {
    case 0:
        return u("Este número de OS não faz parte das 'OS à Revelia', pois é referente a uma 'Alteração Cadastral'.");
    case 1:
        return u("Este número de OS não faz parte das 'OS à Revelia', pois é referente a um 'Pedido de Ligação'.");
    case 2:
        return u("Este número de OS não faz parte das 'OS à Revelia', pois é referente a 'Requerimentos Diversos'.");
    default:
        return {};
    }
}

// `lido` must be the row from before the update and `gravado` the row read after it. The audit
// rows go through `c`, so inside a caller's transaction they stand or fall with the change.
int Checa_Modificacoes(db::Connection &c, const db::Row &lido, const db::Row &gravado, const AuditoriaOSRevelia &a)
{
    // One time stamp and one text for every row of the change.
    const QString quando = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss");
    const QString ref = gravado.text("data_ref_requerimento").trimmed();
    // Identifies the request in each audit row. Number 123 with reference "202403" and check digit
    // 4 gives "000123.032024-4: " and then the type's text.
    const QString texto = zeros(gravado.integer("num_requerimento"), 6) + "." + ref.mid(4, 2) + ref.left(4) + "-" +
                          gravado.text("dv_requerimento").trimmed() + ": " + a.tipoTexto.trimmed();
    int escritas = 0;
    for (const ColunaAuditadaCR &col : kAuditadasCR) {
        // Skips columns absent from the row as read and those that were NULL, so filling in such a
        // field for the first time leaves no audit row.
        if (!lido.has(col.coluna) || lido.isNull(col.coluna))
            continue;
        const QString antes = valorAuditadoCR(lido.value(col.coluna), col.tipo);
        const QString depois = valorAuditadoCR(gravado.value(col.coluna), col.tipo);
        if (antes == depois)
            continue;
        Grava_AuditoriaEm(c, "0", "15", col.rotulo, antes, depois, quando, texto, "0", "N", a.operador.left(10),
                          a.programa, a.janela);
        ++escritas;
    }
    return escritas;
}

// The order of steps matters: the holds are checked before anything is written, and the audit runs
// once the request group is written, since it needs the new row. An exception at any step leaves
// before the commit, so the notices, request, audit, order and budget change together or not at
// all.
db::Row AtualizaOSRevelia(db::Connection &c, const DadosOSRevelia &d, const db::Row &lido,
                          const AtualizacaoOSRevelia &ctx)
{
    db::Transaction t(c);
    // An empty re-read means the held row is no longer there as taken, so the save stops before
    // its first write.
    for (const db::Reserva *r : ctx.reservas)
        if (r->releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
    // The request's queued and sent notices follow the screen's addresses
    // (cut to their columns, which a server refuses to overflow).
    c.exec("UPDATE " + tabContas(c, "MensagemLog") +
               " SET email = ?, celular = ? WHERE num_requerimento = ? AND Data_ref_requerimento = ?",
           {NaoNulo(ctx.email.trimmed().left(50)), NaoNulo(ctx.celular.trimmed().left(14)), d.numRequerimento, d.dataRef});
    // The number picks the group to write: 1 the request, 4 the order, 2 the budget lines.
    Atualiza_campos(c, 1, d);
    // Read on the same connection, so it sees the uncommitted update. The audit then compares what
    // the database stored, not what the screen sent.
    const db::Rows gravado = c.query("SELECT * FROM " + tabReq(c, "Requerimento") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                     {d.numRequerimento, d.dataRef});
    if (gravado.isEmpty())
        throw std::runtime_error(u("Número de OS não encontrado, verifique...!").toStdString());
    Checa_Modificacoes(c, lido, gravado.front(), ctx.auditoria);
    Atualiza_campos(c, 4, d);
    // When the budget may not change, its stored lines are left alone.
    if (ctx.podeOrcamento)
        Atualiza_campos(c, 2, d, true);
    t.commit();
    // This row was read before the order and budget groups were written.
    return gravado.front();
}

// Works in two phases: a short transaction makes sure the row exists with BloqReg 1, then the hold
// is taken on that committed row. Another workstation's lock can show up in either phase, as a
// Lock error or a refused hold, and both end as null so the caller has one case to test. Other
// database errors are passed on.
std::unique_ptr<db::Reserva> TravaFilaRemota(db::Connection &c)
{
    const QString tab = tabReq(c, "ctrl_tempreqremoto");
    // The row's key is BloqReg itself, and a hold is keyed by the row's
    // identity, which follows that key: the row reads 1 before it is held,
    // so every taker holds the same row. The first taker adds it.
    auto trava = std::make_unique<db::Reserva>(c);
    try {
        // Another's hold refuses the write of its row as it refuses a hold.
        {
            db::Transaction t(c);
            // An invalid scalar means the table is empty. The statements have no WHERE because the
            // table is used as a single row.
            if (!c.scalar("SELECT 1 FROM " + tab).isValid())
                c.exec("INSERT INTO " + tab + " (BloqReg) VALUES (1)");
            else
                c.exec("UPDATE " + tab + " SET BloqReg = 1");
            t.commit();
        }
        if (!trava->segura("ctrl_tempreqremoto", {}))
            return nullptr;
    } catch (const db::Error &e) {
        if (e.kind() == db::ErrorKind::Lock)
            return nullptr;
        throw;
    }
    return trava;
}

// Takes the pointer by reference and leaves it null, so a second call does nothing.
void LiberaFilaRemota(std::unique_ptr<db::Reserva> &trava)
{
    if (!trava)
        return;
    // The flag is cleared through the hold's own connection, since the hold refuses writes to its
    // row from others.
    db::Connection &h = trava->conexao();
    try {
        db::Transaction t(h);
        // Still this lock's, as it was taken: its own lease, or an unchanged row.
        if (!trava->releTomadas(h).isEmpty()) {
            // Written only while the row is still held as taken; otherwise the transaction ends
            // without a commit and the new holder's 1 stays.
            h.exec("UPDATE " + tabReq(h, "ctrl_tempreqremoto") + " SET BloqReg = 0");
            t.commit();
        }
    } catch (const db::Desatualizado &) {
        // Taken and written by another workstation since: its own now.
    } catch (const db::Error &e) {
        // A different database error leaves here with `trava` still set, so the hold is not given
        // up and the caller can call again.
        if (e.kind() != db::ErrorKind::Lock)
            throw;
        // Another workstation holds it now.
    }
    // Reached after a normal release and also when the lock had passed to another workstation, so
    // in both cases this side lets go of its hold.
    trava->confirma();
    trava.reset();
}

} // namespace rq::revelia
