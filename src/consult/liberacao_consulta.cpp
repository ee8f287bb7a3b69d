/*
 * Decides whether a request's work orders may be released, and records the release. The two
 * Verifica functions only read: both load the request and its type through leRequerimentoLib, ask
 * Busca_Natureza what the next order would be and count the inspection orders already in OS.
 * RetratoLiberacao is taken when the screen loads the request, and the two Grava functions need
 * that snapshot to detect a row changed since. Each Grava function locks or checks the row,
 * writes, audits and commits in one transaction, then returns the updated row so the caller can go
 * on without reading it again.
 */
#include "consult/liberacao_consulta.h"

#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/estados_liberacao.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "consult/natureza.h"
#include "platform/db/dialeto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <optional>

namespace rq::consulta {

namespace {

struct RequerimentoLib {
    db::Row requerimento, tipo;
    int vistorias = 0; // the inspections the type issues
};

// Gives nullopt when the request or its type row is missing, so callers treat both cases as a
// refusal.
std::optional<RequerimentoLib> leRequerimentoLib(db::Connection &req, qint32 num, const QString &ref)
{
    const db::Rows q = req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {num, ref});
    if (q.isEmpty())
        return std::nullopt;
    const db::Rows t = req.query("SELECT * FROM Tipo_Requerimento WHERE Cod_requerimento = ?",
                                 {q.front().integer("Tipo_requerimento")});
    if (t.isEmpty())
        return std::nullopt;
    // Just the first two characters count: "03" gives 3, and blank or non-numeric text gives 0,
    // which both checks take as a type without inspections.
    return RequerimentoLib{q.front(), t.front(), t.front().text("emite_vistoria").left(2).trimmed().toInt()};
}

bool ehVistoriaLib(const QString &natureza) { return natureza.toUpper().contains("VISTORIA"); }

// Writes on the connection it is given, so the audit row belongs to the transaction the caller has
// open there and is rolled back with it.
void auditaLib(db::Connection &c, const QString &operacao, const QString &texto)
{
    Grava_AuditoriaEm(c, "0", operacao, " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      texto, "0", "N", estado().DadosOperador.left(10), QCoreApplication::applicationName(),
                      "FrmRequerimentoConsulta");
}

} // namespace

// Runs from cheap to costly: registered inspection types, the type's own settings, the nature of
// the next order, and last the orders already in OS.
bool Verifica_SomenteVistoria(db::Connection &req, qint32 num, const QString &ref, const QString &osDivideNatureza)
{
    if (!Existe_TipoVistoria())
        return false;
    const std::optional<RequerimentoLib> r = leRequerimentoLib(req, num, ref);
    if (!r || r->vistorias < 1 || r->tipo.integer("Tipo") != 1)
        return false;
    const QString natureza = Busca_Natureza(req, r->requerimento, r->tipo, osDivideNatureza).trimmed();
    if (natureza.isEmpty())
        return false;
    // An inspection as the next order settles the answer; the counts below serve a request whose
    // next order is something else.
    if (ehVistoriaLib(natureza))
        return true;
    // The backslash is escaped first, since doing it after % and _ would double the backslashes
    // those two add. A description "A_50%" becomes the pattern "%A\_50\%%" and matches literally.
    const db::Dialect &d = req.dialect();
    // An inspection order of one of the request's connection types.
    const QString descricao = "'%' || REPLACE(REPLACE(REPLACE(TRIM(t.descricao), '\\', '\\\\'), '%', '\\%'), "
                              "'_', '\\_') || '%'";
    // EXISTS counts an order once even when its nature names several of the request's connection
    // types.
    const qint64 vistorias =
        req.scalar("SELECT COUNT(*) FROM OS o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? AND "
                   "o.situacao NOT IN ('3', '5') AND " + d.ciLike("o.natureza", "?") +
                       " AND EXISTS (SELECT 1 FROM Pedido_Ligacao_Tipo p INNER JOIN Tipo_ligacao t ON "
                       "t.cod_tipo_ligacao = p.cod_tipo_ligacao WHERE p.num_requerimento = o.num_requerimento AND "
                       "p.data_ref_requerimento = o.data_ref_requerimento AND " +
                       d.ciLike("o.natureza", descricao) + ")",
                   {num, ref, "%VISTORIA%"}, 0)
            .toLongLong();
    if (vistorias <= 0)
        return false;
    // This count takes an order of any nature, not just inspections.
    return req.scalar("SELECT COUNT(*) FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                      "situacao IN ('0', '4')",
                      {num, ref}, 0)
               .toLongLong() > 0;
}

// Unlike Verifica_SomenteVistoria, a type whose Tipo is not 1 is not refused here; it merely skips
// the nature test and depends on the inspections already issued.
NovaVistoria Verifica_NovaVistoria(db::Connection &req, qint32 num, const QString &ref, const QString &osDivideNatureza)
{
    if (!Existe_TipoVistoria())
        return NovaVistoria::SemTipo;
    const std::optional<RequerimentoLib> r = leRequerimentoLib(req, num, ref);
    if (!r || r->vistorias < 1)
        return NovaVistoria::Nao;
    bool resultado = false;
    if (r->tipo.integer("Tipo") == 1) {
        const QString natureza = Busca_Natureza(req, r->requerimento, r->tipo, osDivideNatureza).trimmed();
        resultado = !natureza.isEmpty() && ehVistoriaLib(natureza);
    }
    const db::Dialect &d = req.dialect();
    // Shared by the two queries below, so the latest order and the count come from the same set;
    // its four placeholders follow the order of `b`.
    const QString condicao = " FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                             d.ciLike("natureza", "?") + " AND " + d.ciLike("natureza", "?") +
                             " AND situacao NOT IN ('3', '5')";
    const db::Binds b{num, ref, "%VISTORIA%", "%" + db::escapeLike(r->tipo.text("Descricao").trimmed()) + "%"};
    const db::Rows ultima = req.query("SELECT situacao" + condicao + " ORDER BY num_os DESC LIMIT 1", b);
    if (!ultima.isEmpty()) {
        // An open latest inspection wins over the count, whatever number the type still allows.
        if (ultima.front().text("situacao").trimmed() == "0")
            return NovaVistoria::Aberta;
        resultado = true;
    }
    const qint64 emitidas = req.scalar("SELECT COUNT(*)" + condicao, b, 0).toLongLong();
    // Reached with no inspection issued yet, so `resultado` then holds just the outcome of the
    // nature test.
    if (emitidas <= 0)
        return resultado ? NovaVistoria::Liberavel : NovaVistoria::Nao;
    // With a type that issues 3 inspections, 2 counted orders still allow another and 3 do not.
    // Orders in '3' or '5' are left out of the count, so they use up none of the allowance.
    if (emitidas < r->vistorias)
        return NovaVistoria::Liberavel;
    return NovaVistoria::TodasEmitidas;
}

namespace {
// Placeholders in the order number, then reference date; binds must follow it, after any value of
// a SET clause.
const QString kChaveReq = "num_requerimento = ? AND data_ref_requerimento = ?";
} // namespace

db::Retrato RetratoLiberacao(const db::Row &requerimento, qint32 num, const QString &ref)
{
    db::Retrato r("Requerimento", kChaveReq, {num, ref}, ConexaoRequerimento().ownDb());
    r.lembra(requerimento, {"OSconfirmada", "Bloqueia_NovaVistoria", "observacaoReq", "Situacao"});
    return r;
}

db::Row GravaLiberacaoOS(db::Connection &req, qint32 num, const QString &ref, const db::Retrato &carregado, char marca,
                         bool novaVistoria, const QString &numeroTela)
{
    // `novaVistoria` takes precedence over `marca`; without it 'S' releases everything and any
    // other character releases the inspection.
    const estados::AcaoLiberacao acao = novaVistoria ? estados::AcaoLiberacao::NovaVistoria
                                        : marca == 'S' ? estados::AcaoLiberacao::Liberar
                                                       : estados::AcaoLiberacao::LiberarVistoria;
    const estados::ChaveReq k{num, ref};
    // Opened before the row is locked, so that the lock, the marks and the audit row end together;
    // an exception before commit leaves none of them written.
    db::Transaction t(req);
    // Decided from the row under lock (another clerk's hold honoured): a
    // release made elsewhere meanwhile is not turned into another one, nor
    // a request cancelled or transferred since the screen loaded released.
    const db::Row agora = estados::seguraLiberacao(req, k, carregado, acao);
    const QVector<db::Alteracao> marcas = estados::moveLiberacao(req, k, acao);
    auditaLib(req, "241", numeroTela);
    t.commit();
    // Lays the changed columns over the row read under lock, which is why no second SELECT is
    // needed.
    return db::comValores(agora, marcas);
}

db::Row GravaContaPagaApresentada(db::Connection &req, qint32 num, const QString &ref, const db::Retrato &carregado,
                                  const QString &numeroTela)
{
    db::Transaction t(req);
    const db::Row agora = carregado.confere(req, {"observacaoReq", "Situacao", "OSconfirmada"});
    // Taken from the row just checked, so the note is joined to the text that is in the database.
    const QString antiga = agora.text("observacaoReq");
    // An old observation "abc" gives the note, a carriage return and "abc"; a blank one is
    // dropped, leaving no trailing separator.
    const QString nota = u("* Liberação da OS com apresentação da conta paga.") +
                         (antiga.trimmed().isEmpty() ? QString() : "\r" + antiga);
    req.exec("UPDATE Requerimento SET observacaoReq = ? WHERE " + kChaveReq, {nota, num, ref});
    auditaLib(req, "377", numeroTela + ". CONTA PAGA APRESENTADA");
    t.commit();
    return db::comValores(agora, {{"observacaoReq", nota}});
}

} // namespace rq::consulta
