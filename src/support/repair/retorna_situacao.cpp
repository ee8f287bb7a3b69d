/*
 * Turns a typed request number into a key, loads what the window shows for it, overrides its
 * stored situation and copies its transfer log for printing. The situation BuscaRequerimento
 * returns is meant to come back as `vista` when RetornaParaReenvio or AlteraSituacao runs. Both
 * writers follow one order inside a transaction: locked re-read, comparison with `vista`, update,
 * audit row, commit. Their refusals all come before the first write. The audit rows and the sent
 * mark take their time from one replaceable clock.
 */
#include "support/repair/retorna_situacao.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QRegularExpression>

namespace rq::suporte {

namespace {

// Kept as a function-local static, so it exists from the first call and does not depend on the
// initialisation order of other files. An empty function means the system clock.
std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> r;
    return r;
}

QDateTime agora() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

// Holds two placeholders, so k.num and k.ref must follow any SET values in the parameter list. The
// leading space lets it be joined straight after a table name or a SET list.
const QString kChave = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";

// Writes through the caller's connection, which puts the audit row in the transaction open there.
// On another connection the row could survive an update that was undone.
void audita(db::Connection &c, const QString &operacao, const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", operacao, " ", " ", " ", agora().toString("dd/MM/yyyy hh:mm:ss"), texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}

struct Relido {
    int situacao = 0, dv = 0;
};

// The request as stored now, inside the caller's transaction: locked on
// PostgreSQL, and a clerk's hold of another workstation refuses.
std::optional<Relido> releSobTrava(db::Connection &req, const ChaveRequerimento &k)
{
    const db::Rows r = db::Reserva::releParaGravar(req, "Requerimento",
                                                   "num_requerimento = ? AND data_ref_requerimento = ?",
                                                   {k.num, k.ref}, ConexaoRequerimento().ownDb());
    if (r.isEmpty())
        return std::nullopt;
    return Relido{int(r.front().integer("situacao")), int(r.front().integer("dv_requerimento"))};
}

} // namespace

namespace teste {
// Passing an empty function brings the system clock back, because agora() tests it before calling.
void defineAgora(std::function<QDateTime()> a) { relogio() = std::move(a); }
} // namespace teste

// A position in this list is not a code: "90 - Orçamento" stands at index 9, and 94 is missing.
// Each line must keep its two leading digits, since LinhaSituacao parses them to find it.
const QStringList &LinhasSituacao()
{
    static const QStringList l = {
        u("00 - Req. efetuado, sem fat. e  imp. conta"), u("01 - Faturado (imp conta)"), u("02 - Pago"),
        u("03 - Emitido OS"), u("04 - OS realizado"), u("05 - Enviado p/ o  C. C."), u("06 - Concluído"),
        u("07 - Cancelado"), u("08 - Inscrito em Divida Ativa"), u("90 - Orçamento"), u("91 - Orçamento Emitido"),
        u("92 - Orçamento Deferido"), u("93 - Orçamento Indeferido"), u("95 - Vistoria Emitida"),
        u("96 - Vistoria Deferida"), u("97 - Vistoria Indeferida")};
    return l;
}

QString LinhaSituacao(int codigo)
{
    for (const QString &l : LinhasSituacao())
        if (l.left(2).toInt() == codigo)
            return l;
    return {};
}

std::optional<ChaveRequerimento> ChaveDigitada(const QString &texto)
{
    const QString t = texto.trimmed();
    // At least one digit is required, so an empty or blank text gives no key, and more than twelve
    // digits are refused rather than cut.
    static const QRegularExpression digitos("^[0-9]{1,12}$");
    if (!digitos.match(t).hasMatch())
        return std::nullopt;
    const QString d = t.rightJustified(12, '0');
    // Example: "123062024" is padded to "000123062024", giving num 123 and ref "202406". The year
    // goes before the month to match the stored reference.
    return ChaveRequerimento{d.left(6).toInt(), d.right(4) + d.mid(6, 2)};
}

std::optional<DadosRequerimento> BuscaRequerimento(db::Connection &req, const ChaveRequerimento &k)
{
    // The inner join makes a request whose type has no row in Tipo_Requerimento come back as not
    // found.
    const db::Rows r = req.query("SELECT r.nome_requerente, r.data_requerimento, r.situacao, r.dv_requerimento, "
                                 "r.end_servico, r.end_num_requerente, t.descricao FROM " +
                                     tabReq(req, "Requerimento") + " r INNER JOIN " + tabReq(req, "Tipo_Requerimento") +
                                     " t ON r.tipo_requerimento = t.cod_requerimento WHERE r.num_requerimento = ? "
                                     "AND r.data_ref_requerimento = ?",
                                 {k.num, k.ref});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &q = r.front();
    DadosRequerimento d;
    d.requerente = q.text("nome_requerente").trimmed();
    d.data = q.value("data_requerimento").toDateTime().toString("dd/MM/yyyy");
    d.tipo = q.text("descricao").trimmed();
    d.situacao = int(q.integer("situacao"));
    d.dv = int(q.integer("dv_requerimento"));
    // The address is read apart from the request: if the street, district, locality or town is
    // missing, `endereco` stays empty but the request is still returned.
    const db::Rows e = req.query("SELECT l.tipo, l.nome_logradouro, b.nome_bairro, m.nome_municipio, m.uf FROM " +
                                     tabContas(req, "Logradouro") + " l INNER JOIN " + tabContas(req, "Bairro") +
                                     " b ON l.cod_bairro = b.cod_bairro INNER JOIN " + tabContas(req, "Localidade") +
                                     " loc ON b.cod_localidade = loc.cod_localidade INNER JOIN " +
                                     tabContas(req, "Municipio") +
                                     " m ON loc.cod_municipio = m.cod_municipio WHERE l.cod_logradouro = ?",
                                 {q.integer("end_servico")});
    if (!e.isEmpty()) {
        const db::Row &a = e.front();
        d.endereco = a.text("tipo") + " " + a.text("nome_logradouro") + ", " + q.text("end_num_requerente") + " - " +
                     a.text("nome_bairro") + " - " + a.text("nome_municipio") + "/" + a.text("uf");
    }
    // One row is enough to know that a log exists, so the search stops there.
    d.temLog = !req.query("SELECT 1 FROM " + tabReq(req, "LogTransfDados") + kChave + " LIMIT 1", {k.num, k.ref})
                    .isEmpty();
    return d;
}

QString TextoAuditoria(const QString &prefixo, const ChaveRequerimento &k, int dv, const QString &atual,
                       const QString &nova)
{
    // Example: num 123, ref "202406" and dv 7 give "000123.062024-7", with the month moved back in
    // front of the year.
    return prefixo + zeros(k.num, 6) + "." + k.ref.right(2) + k.ref.left(4) + "-" + QString::number(dv) + "\r\n" +
           u("Situação atual: ") + atual + "\r\n" + u("Situação nova: ") + nova;
}

// Takes no lock, so the answer may be out of date as soon as it is returned. The writers therefore
// do their own locked read.
std::optional<int> SituacaoAtual(db::Connection &req, const ChaveRequerimento &k)
{
    const db::Rows r = req.query("SELECT situacao FROM " + tabReq(req, "Requerimento") + kChave, {k.num, k.ref});
    if (r.isEmpty())
        return std::nullopt;
    return int(r.front().integerAt(0));
}

void ConfereVista(const ChaveRequerimento &k, int vista, int agora)
{
    if (agora != vista)
        throw estados::EstadoMudou::doRequerimento({k.num, k.ref}, estados::descricaoRequerimento(agora));
}

// Has no refusal for an unchanged situation: a request already at 4 still gets its mark and date
// reset, and an audit row.
Reparo RetornaParaReenvio(db::Connection &req, const ChaveRequerimento &k, int vista, const QString &janela)
{
    db::Transaction t(req);
    const std::optional<Relido> r = releSobTrava(req, k);
    if (!r)
        return Reparo::NaoEncontrado;
    ConfereVista(k, vista, r->situacao);
    req.exec("UPDATE " + tabReq(req, "Requerimento") +
                 " SET ArqGeradoContasConsumo = 'N', data_CadContasConsumo = ?, situacao = 4" + kChave,
             {kDataZeroServidor, k.num, k.ref});
    // `r` was read before the update, so it still holds the old situation. The new one is passed
    // empty, and the audit text ends right after its label.
    audita(req, "536",
           TextoAuditoria(u("Alteração na situação de envio no ruvado v eroriza o Requerimento: "), k, r->dv,
                          LinhaSituacao(r->situacao), QString()),
           janela);
    t.commit();
    return Reparo::Feito;
}

Reparo AlteraSituacao(db::Connection &req, const ChaveRequerimento &k, int vista, int codigo, bool enviado,
                      const QString &janela)
{
    db::Transaction t(req);
    const std::optional<Relido> r = releSobTrava(req, k);
    if (!r)
        return Reparo::NaoEncontrado;
    ConfereVista(k, vista, r->situacao);
    // Tested after ConfereVista, so a change made elsewhere is reported first: with `vista` 3,
    // `codigo` 6 and a stored 6, the caller gets the exception, not MesmaSituacao.
    if (r->situacao == codigo)
        return Reparo::MesmaSituacao;
    // With another code `enviado` has no effect, and the plain update leaves the transfer mark and
    // date as they were.
    if (enviado && codigo == 5)
        req.exec("UPDATE " + tabReq(req, "Requerimento") +
                     " SET situacao = ?, ArqGeradoContasConsumo = 'S', data_CadContasConsumo = ?" + kChave,
                 {codigo, agora(), k.num, k.ref});
    else
        req.exec("UPDATE " + tabReq(req, "Requerimento") + " SET situacao = ?" + kChave, {codigo, k.num, k.ref});
    audita(req, "537",
           TextoAuditoria(u("Alteração na situação do Requerimento: "), k, r->dv, LinhaSituacao(r->situacao),
                          LinhaSituacao(codigo)),
           janela);
    t.commit();
    return Reparo::Feito;
}

int PreencheLogTransf(db::Connection &req, const QString &tabela, const ChaveRequerimento &k)
{
    const db::Rows r = req.query("SELECT Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, Cod_ligacao, "
                                 "Data_transf, Posicao FROM " +
                                     tabReq(req, "LogTransfDados") + kChave + " ORDER BY Data_transf NULLS FIRST, Indice",
                                 {k.num, k.ref});
    db::Transaction t(req);
    // Deletes without a condition, so `tabela` must belong to this print job alone. It is emptied
    // even when the request has no log, and the result is then 0.
    req.exec("DELETE FROM " + tabela);
    int i = 0;
    for (const db::Row &q : r) {
        // Zero padding makes text order equal to numeric order: "0000000002" sorts before
        // "0000000010". The counter rises before use, so the first row is 1 and the last value is
        // the row count.
        req.exec("INSERT INTO " + tabela +
                     " (Indice, Valor07, Campo01, Valor08, Valor09, Valor06, Campo02, Valor10, Valor12) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                 {zeros(++i, 10), q.integer("Num_requerimento"), q.text("Data_ref_requerimento"), q.integer("Num_os"),
                  q.integer("Ano_os"), q.integer("Cod_ligacao"),
                  q.value("Data_transf").toDateTime().toString("dd/MM/yyyy hh:mm:ss"), q.integer("Posicao")});
    }
    t.commit();
    return i;
}

} // namespace rq::suporte
