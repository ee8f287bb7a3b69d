/*
 * Releases a request into work orders: it works out each order's nature, creates the orders and
 * moves the request to its next situation. ContextoLiberacao carries the running order number, the
 * inspection count, the nature, warnings and the failure flag between the steps. Types of family 1
 * go through percorreTiposLigacaoLib, which builds natures per connection type and calls
 * criaOSLib, while other families create one order directly. The creating entry points run under
 * protegeLib, which commits only while vFalhaProcesso is unset. The query functions reuse the walk
 * in its verifying mode, or count inspection orders, to tell what is pending or done.
 */
#include "orders/panel/liberacao_os.h"

#include "common/consultas_os.h"
#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/consultas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estados.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QDateTime>
#include <optional>
#include <utility>

namespace rq::painel {

namespace {

// The start of a release note that novaSituacaoLib replaces. It is cut off by its length, so
// changing this text changes which notes are recognised.
const QString kLiberacaoDaOSLib = u("* Liberação da OS");

// The request's values a liberation reads, taken once from its row.
struct RequerimentoLib {
    qint32 num = 0;
    QString ref;
    int tipo = 0;
    int situacao = 0;
    QString osConfirmada, observacao;
    qint32 codLigacao = 0;

    // osConfirmada is trimmed because it is compared with single letters, while observacao stays
    // untouched because it is written back to the request.
    explicit RequerimentoLib(const db::Row &r)
        : num(qint32(r.integer("num_requerimento"))), ref(r.text("data_ref_requerimento")),
          tipo(int(r.integer("tipo_requerimento"))), situacao(int(r.integer("situacao"))),
          osConfirmada(r.text("OSconfirmada").trimmed()), observacao(r.text("observacaoReq")),
          codLigacao(qint32(r.integer("cod_ligacao")))
    {
    }
};

// Inspections the type issues (first two characters of emite_vistoria).
int vistoriasLib(const db::Row &tipo) { return tipo.text("emite_vistoria").left(2).trimmed().toInt(); }

// Matches anywhere in the nature and in any letter case. This is the in-memory counterpart of
// eVistoriaLib, for natures already read.
bool temVistoriaLib(const QString &natureza) { return natureza.toUpper().contains("VISTORIA"); }

// natureza LIKE '%text%' with the text taken literally, compared the way the
// old server did (case- and accent-insensitive).
QString naturezaComoLib(db::Connection &c, const QString &coluna = "natureza")
{
    // Leaves one placeholder, which the caller fills with contendoLib at the matching place in its
    // bind list.
    return c.dialect().ciLike(coluna, "?");
}
QString contendoLib(const QString &t) { return "%" + db::escapeLike(t) + "%"; }
QString eVistoriaLib(db::Connection &c, const QString &coluna = "natureza")
{
    // The pattern is written into the SQL, so unlike naturezaComoLib it needs no bind value.
    return c.dialect().ciLike(coluna, "'%VISTORIA%'");
}

// Work orders of the request that meet a condition.
int contaOSLib(db::Connection &c, qint32 num, const QString &ref, const QString &condicao, const db::Binds &mais = {})
{
    // The request key binds first, so the placeholders in condicao take their values from mais, in
    // order.
    db::Binds b{num, ref};
    b << mais;
    return c.scalar("SELECT COUNT(*) FROM " + tabReq(c, "OS") +
                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + condicao,
                    b)
        .toInt();
}

std::optional<db::Row> leTipoRequerimentoLib(db::Connection &c, int cod, LidosLiberacao *lidos = nullptr)
{
    // With a cache, the call without one does the reading and its result is stored. A missing type
    // is stored too, as nullopt, so it is not queried again for the next request of that type.
    if (lidos) {
        auto i = lidos->tipos.constFind(cod);
        if (i != lidos->tipos.constEnd())
            return *i;
        const std::optional<db::Row> t = leTipoRequerimentoLib(c, cod);
        lidos->tipos.insert(cod, t);
        return t;
    }
    const db::Rows t =
        c.query("SELECT * FROM " + tabReq(c, "Tipo_requerimento") + " WHERE cod_requerimento = ?", {cod});
    if (t.isEmpty())
        return std::nullopt;
    return t.front();
}

std::optional<QString> descricaoTipoLigacaoLib(db::Connection &c, int cod)
{
    const db::Rows t =
        c.query("SELECT descricao FROM " + tabReq(c, "Tipo_ligacao") + " WHERE cod_tipo_ligacao = ?", {cod});
    // nullopt means there is no such type, which the walk treats as a failure. A type with a blank
    // description is a different case.
    if (t.isEmpty())
        return std::nullopt;
    return t.front().text("descricao");
}

void criaOSLib(db::Connection &c, ContextoLiberacao &ctx, const db::Row &tipo)
{
    const RequerimentoLib r(ctx.requerimento);
    // The number is consumed even when the order already exists: from 41 this call uses 42 and
    // leaves 42 in the context, whether or not a row is inserted.
    const qint32 n = ++ctx.vNumeroOS;
    const qint16 a = ctx.vAnoDaOS;
    const QString natureza = ctx.vNatureza;
    const bool comAdicionais = NaturezaComAdicionais(natureza);
    // A number proved free needs no second look.
    if ((n == ctx.vNumeroLivre && a == ctx.vAnoDaOS) || !ExisteOSRequerimento(c, r.num, r.ref, n, a)) {
        ctx.vDigitoOS = Calcula_DVOS(n, a);
        // The summary grows by one line per created order, separated by a carriage return. Order
        // 42 of 2024 starts its line with "000042.2024-" and the check digit, followed by the
        // nature and the grid text.
        if (!ctx.vOSGeradas.trimmed().isEmpty())
            ctx.vOSGeradas += QChar(13);
        ctx.vOSGeradas += zeros(n, 6) + "." + zeros(a, 4) + "-" + QString::number(ctx.vDigitoOS) + " - " + natureza +
                          " - " + ctx.textoLinhaGrade.trimmed();
        QDateTime agora = QDateTime::currentDateTime();
        // Drops the milliseconds, so 10:15:30.456 is stored as 10:15:30.
        agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
        InsereLinhaOS(c, r.num, r.ref, n, a, natureza, agora);
        if (ctx.vEnviaSMS || ctx.vEnviaEmail)
            Gera_MensagemSMSEmail(EventoOSEmitida, r.codLigacao, r.tipo, r.num, r.ref, ctx.vEnviaSMS,
                                  ctx.vEnviaEmail);
        Monta_DebitosOS(r.codLigacao, n, a, ctx.secoes.s25);
        const int codTipo = int(tipo.integer("cod_requerimento"));
        // The inspection questions depend on the type alone, so with a cache they are read once
        // per type and reused for later orders.
        if (ctx.lidos) {
            if (!ctx.lidos->questoes.contains(codTipo))
                ctx.lidos->questoes.insert(codTipo, QuestoesVistoriaOS(c, codTipo));
            InsereRespostasVistoriaOS(c, ctx.lidos->questoes.value(codTipo), n, a);
        } else {
            InsereRespostasVistoriaOS(c, codTipo, n, a);
        }
        if (comAdicionais)
            InsereAdicionaisOS(c, ctx.secoes, r.codLigacao, ctx.vDataRefAtual, n, a, UltimaLeituraOS::LeituraEData);
    }
    // Outside the block above on purpose of order: the request's additional data is stamped even
    // when the work order was already there.
    if (comAdicionais && ctx.secoes.s13)
        CarimbaDadosAdicionaisOS(c, r.codLigacao, r.num, r.ref);
}

// The latest work order of the request whose nature names the type.
std::optional<db::Row> ultimaOSDoTipoLib(db::Connection &c, const RequerimentoLib &r, const QString &desc)
{
    // The third placeholder belongs to naturezaComoLib, hence the description pattern after the
    // request key. OrdemUltimaOS puts the latest order first, and only that one is read.
    const db::Rows u = c.query("SELECT situacao, natureza FROM " + tabReq(c, "OS") +
                                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                                   naturezaComoLib(c) + " ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                               {r.num, r.ref, contendoLib(desc)});
    if (u.isEmpty())
        return std::nullopt;
    return u.front();
}

// The walk over the request's connection types. Creating: builds each
// nature in ctx.vNatureza and creates the work orders. Verifying: returns
// the nature the next work order would get, creating nothing.
QString percorreTiposLigacaoLib(db::Connection &c, ContextoLiberacao &ctx, const db::Row &req, const db::Row &tipo,
                                bool verifica)
{
    const RequerimentoLib r(req);
    const int tt = vistoriasLib(tipo);
    const QString ttTexto = tipo.text("emite_vistoria").left(2);
    // "S" and "X" give each connection type its own work order. Any other value gathers the
    // descriptions into one nature for a single order.
    const bool divide = ctx.vOS_divide_natureza == "S" || ctx.vOS_divide_natureza == "X";
    QString propria;
    // Verifying writes to a local text and leaves ctx.vNatureza alone. ctx.vNumVistoria can still
    // change in both modes, so a verifying caller should not pass a context whose count it needs
    // later.
    QString &nat = verifica ? propria : ctx.vNatureza;

    const db::Rows tipos = c.query("SELECT cod_tipo_ligacao FROM " + tabReq(c, "Pedido_Ligacao_Tipo") +
                                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                       "ORDER BY cod_tipo_ligacao",
                                   {r.num, r.ref});
    for (const db::Row &linha : tipos) {
        const int cod = int(linha.integer("cod_tipo_ligacao"));
        const std::optional<QString> guardada = descricaoTipoLigacaoLib(c, cod);
        // A connection type without a description stops the walk. When creating, the flag also
        // keeps protegeLib from committing orders already made for earlier types.
        if (!guardada) {
            if (verifica)
                return {};
            ctx.vFalhaProcesso = true;
            ctx.avisos << AvisoEmissao{u("Tipo de pedido ligação ") + zeros(cod, 3) + u(" não encontrado. Verifique...!"),
                                       64};
            return {};
        }
        const QString desc = guardada->trimmed();
        // Builds, for inspection 1 of "02" and type AGUA, "VISTORIA 01/02: AGUA". Other steps read
        // the number back from position 9, so the layout must not shift.
        auto vistoria = [&](int numero) { return "VISTORIA " + zeros(numero, 2) + "/" + ttTexto + ": " + desc; };

        // From the second gathered type on, only the description is appended, giving for example
        // "VISTORIA 01/02: AGUA, ESGOTO". The choices below apply to the first type that supplies
        // a nature.
        if (!nat.trimmed().isEmpty()) {
            nat = nat.trimmed() + ", " + desc;
        } else if (r.situacao == 90) {
            nat = u("ORÇAMENTO: ") + desc;
        } else if (r.situacao == 97) {
            // When creating, a type with no inspection left is passed over: with two issued and
            // two done, 2 < 3 holds.
            if (!verifica && tt < ctx.vNumVistoria + 1)
                continue;
            nat = vistoria(ctx.vNumVistoria + 1);
        } else if (tt <= 0) {
            nat = desc;
        } else if (r.situacao == 96) {
            nat = desc;
            const std::optional<db::Row> ult = ultimaOSDoTipoLib(c, r, desc);
            // If the type's latest order is an inspection in situation 4, the numbering goes on
            // from it: "VISTORIA 01/02: AGUA" gives 1, so the next nature is number 02. In other
            // cases the plain description stands.
            if (ult && ult->text("situacao").trimmed() == "4" && temVistoriaLib(ult->text("natureza"))) {
                ctx.vNumVistoria = ult->text("natureza").mid(9, 2).toInt();
                if (!verifica && tt < ctx.vNumVistoria + 1) {
                    // nat already holds the description here. Left in place, it would be joined to
                    // the next type's nature.
                    nat.clear();
                    continue;
                }
                nat = vistoria(ctx.vNumVistoria + 1);
            }
        } else if (r.situacao == 95) {
            nat = vistoria(ctx.vNumVistoria + 1);
            // An order in situation 1 for this very inspection means it has been dealt with, so
            // the type moves on to its plain nature.
            if (contaOSLib(c, r.num, r.ref, "situacao = '1' AND " + naturezaComoLib(c), {contendoLib(nat)}) > 0)
                nat = desc;
        } else {
            nat = vistoria(ctx.vNumVistoria + 1);
        }
        // A single order is wanted, so the nature stays in nat and the next type adds to it.
        if (!divide)
            continue;

        if ((r.situacao == 95 || r.situacao == 96 || r.situacao == 97) && tt > 0) {
            const std::optional<QString> deNovo = descricaoTipoLigacaoLib(c, cod);
            if (deNovo) {
                const db::Binds doTipo{contendoLib(deNovo->trimmed())};
                // The type is passed over when it has an inspection order in situation 0, or an
                // order that is no inspection in situation 1, 3 or 5. Either way it needs no new
                // order now.
                bool passa =
                    contaOSLib(c, r.num, r.ref, "situacao = '0' AND " + eVistoriaLib(c) + " AND " + naturezaComoLib(c),
                               doTipo) > 0 ||
                    contaOSLib(c, r.num, r.ref,
                               "situacao IN ('1', '3', '5') AND NOT " + eVistoriaLib(c) + " AND " + naturezaComoLib(c),
                               doTipo) > 0;
                // In situation 96 the nature may be a plain description, which the inspection test
                // above would not find, so an order in situation 0 with that same nature also
                // counts.
                if (!passa && r.situacao == 96)
                    passa = contaOSLib(c, r.num, r.ref, "situacao = '0' AND " + naturezaComoLib(c),
                                       {contendoLib(nat)}) > 0;
                if (passa) {
                    nat.clear();
                    continue;
                }
                // In situation 97, an inspection of this type in situation 1, 3 or 5 replaces the
                // inspection nature with the type's description.
                if (r.situacao == 97 &&
                    contaOSLib(c, r.num, r.ref,
                               "situacao IN ('1', '3', '5') AND " + eVistoriaLib(c) + " AND " + naturezaComoLib(c),
                               doTipo) > 0)
                    nat = *deNovo;
            }
        }
        // Verifying ends at the first type that yields a nature, so the answer follows the order
        // of the connection type codes.
        if (verifica) {
            if (!nat.trimmed().isEmpty())
                return nat;
            nat.clear();
            continue;
        }
        criaOSLib(c, ctx, tipo);
        // Emptied after each order, otherwise the next type would be appended to this nature
        // instead of starting its own.
        nat.clear();
    }
    // Every type passed over in "N" mode: no work order without a nature.
    if (!verifica && !divide && !nat.trimmed().isEmpty())
        criaOSLib(c, ctx, tipo);
    return {};
}

// The request's next state; the release note is rewritten on the way.
int novaSituacaoLib(const RequerimentoLib &r, int vistorias, const QString &natureza, QString &observacao)
{
    // Requests in 0 or 2 go to 95 when the type issues inspections and to 3 when it does not. 96
    // leads to 3 and 97 back to 95, whatever the nature is.
    switch (r.situacao) {
    case 0:
    case 2:
        return vistorias > 0 ? 95 : 3;
    case 96:
        return 3;
    case 97:
        return 95;
    default:
        // Only the known start of the note changes and the rest is kept: "* Liberação da OS 12/05"
        // becomes "* OS liberada 12/05".
        if (r.situacao == 1 && observacao.startsWith(kLiberacaoDaOSLib))
            observacao = u("* OS liberada") + observacao.trimmed().mid(kLiberacaoDaOSLib.size());
        if (vistorias > 0)
            return 95;
        // Reached only when the type issues no inspections, since that test comes first.
        if (natureza.startsWith(u("ORÇAMENTO:")))
            return 91;
        return 3;
    }
}

void liberaRequerimentoLib(db::Connection &c, ContextoLiberacao &ctx)
{
    const RequerimentoLib r(ctx.requerimento);
    const std::optional<db::Row> lido = leTipoRequerimentoLib(c, r.tipo, ctx.lidos);
    if (!lido) {
        ctx.vFalhaProcesso = true;
        ctx.avisos << AvisoEmissao{"Tipo de requerimento " + zeros(r.tipo, 3) + u(" não encontrado. Verifique...!"), 64};
        return;
    }
    const db::Row &tipo = *lido;
    // In situations 95 to 97 with inspection grouping on, the inspection group replaces the
    // ordinary one. A request outside the chosen groups returns without the failure flag, so it is
    // merely passed over.
    if (!ctx.gruposImpressao.isEmpty()) {
        const bool deVistoria = ctx.vVistoriaPorGrupo && r.situacao >= 95 && r.situacao <= 97;
        if (!ctx.gruposImpressao.contains(int(tipo.integer(deVistoria ? "origem_os_vist" : "origem_os"))))
            return;
    }
    if (!ctx.subgruposImpressao.isEmpty() && !ctx.subgruposImpressao.contains(int(tipo.integer("origem_os_sub"))))
        return;
    if (ctx.porGrupoBairro && !Verifica_GrupoBairro(c, ctx.grupoBairro, r.num, r.ref))
        return;
    // Set before any order is created, because criaOSLib reads the sections for debts and
    // additional data.
    ctx.secoes = SecoesOS::de(tipo.text("tipo_os"));
    const QString emiteOS = tipo.text("emite_os").trimmed();
    // An unconfirmed request, or a type whose emite_os is F or N, counts as a failure and not as a
    // silent skip.
    if ((r.osConfirmada != "Y" && r.osConfirmada != "S") || emiteOS == "F" || emiteOS == "N") {
        ctx.vFalhaProcesso = true;
        return;
    }

    const int familia = int(tipo.integer("tipo"));
    const int tt = vistoriasLib(tipo);
    // The context can serve several requests, so the count of a previous one must not number this
    // one's inspections.
    ctx.vNumVistoria = 0;
    QString assuntoAnterior;
    if (r.situacao == 96 || r.situacao == 97) {
        // Finds the request's highest-numbered inspection order of tipo 0, by year and then
        // number.
        const db::Rows v = c.query("SELECT natureza FROM " + tabReq(c, "OS") +
                                       " WHERE tipo = 0 AND num_requerimento = ? AND data_ref_requerimento = ? AND " +
                                       c.dialect().ciEquals("SUBSTR(natureza, 1, 8)", "'VISTORIA'") +
                                       " ORDER BY ano_os DESC, num_os DESC LIMIT 1",
                                   {r.num, r.ref});
        if (!v.isEmpty()) {
            const QString nat = v.front().text("natureza");
            // In "VISTORIA 01/02: AGUA" position 9 holds the inspection number and the text from
            // position 15 on is the subject, once trimmed. The number is taken only in situation
            // 97.
            if (r.situacao == 97)
                ctx.vNumVistoria = nat.mid(9, 2).toInt();
            if (familia == 3)
                assuntoAnterior = nat.mid(15).trimmed();
        }
        // All inspections have been issued: with two per type and "02" as the last, 3 > 2 ends the
        // release before an order is created or the situation moves.
        if (r.situacao == 97 && ctx.vNumVistoria + 1 > tt)
            return;
    }

    if (familia == 1) {
        // A leftover nature would be taken as the first part of this request's and extended.
        ctx.vNatureza.clear();
        percorreTiposLigacaoLib(c, ctx, ctx.requerimento, tipo, false);
        // A failed walk must not move the request to its next situation.
        if (ctx.vFalhaProcesso)
            return;
    } else {
        const QString assunto = familia == 3 ? assuntoAnterior : tipo.text("Descricao").trimmed();
        // A type without inspections uses its description. In situation 96 the inspections are
        // over, so the subject stands alone, and otherwise it follows a label such as "VISTORIA
        // 02/03: ".
        if (tt <= 0)
            ctx.vNatureza = tipo.text("Descricao").trimmed();
        else if (r.situacao == 96)
            ctx.vNatureza = assunto;
        else
            ctx.vNatureza = "VISTORIA " + zeros(ctx.vNumVistoria + 1, 2) + "/" + tipo.text("emite_vistoria").left(2) +
                            ": " + assunto;
        criaOSLib(c, ctx, tipo);
    }

    QString observacao = r.observacao;
    const int situacao = novaSituacaoLib(r, tt, ctx.vNatureza, observacao);
    // The situation and the rewritten note are handed over together, after the orders have been
    // created.
    estados::moveRequerimentoLido(c, ctx.requerimento, estados::AcaoReq::EmitirOS, situacao, {},
                                  {{"observacaoReq", observacao}});
}

// Runs a step under a savepoint: a failure leaves nothing and sets the flag.
template <class F>
void protegeLib(db::Connection &c, ContextoLiberacao &ctx, F &&passo)
{
    try {
        db::Transaction tr(c);
        passo();
        // A step can fail without throwing, by setting the flag, and then nothing is committed. A
        // flag still set from an earlier step blocks the commit as well, so the caller has to
        // clear it between requests.
        if (!ctx.vFalhaProcesso)
            tr.commit();
    } catch (const std::exception &e) {
        ctx.vFalhaProcesso = true;
        ctx.falha = DescricaoFalha(e);
    }
}

} // namespace

void Atualiza_Tabelas(db::Connection &c, ContextoLiberacao &ctx)
{
    // The savepoint covers the database only. The order number, summary and warnings in ctx keep
    // what the step put there.
    protegeLib(c, ctx, [&] { liberaRequerimentoLib(c, ctx); });
}

bool Verifica_GrupoBairro(db::Connection &c, int grupo, qint32 numRequerimento, const QString &dataRef)
{
    return Verifica_FiltroBairro(c, {grupo}, numRequerimento, dataRef);
}

void Busca_Natureza(db::Connection &c, ContextoLiberacao &ctx, const db::Row &tipo)
{
    // Runs the walk in creating mode, so it inserts work orders as well as building natures in
    // ctx.vNatureza.
    protegeLib(c, ctx, [&] { percorreTiposLigacaoLib(c, ctx, ctx.requerimento, tipo, false); });
}

QString Busca_NaturezaVerificacao(db::Connection &c, ContextoLiberacao &ctx, const db::Row &requerimento,
                                  const db::Row &tipo)
{
    Protecao p;
    QString nat;
    // A failure gives the same empty text as a request with no next order, so callers cannot tell
    // the two apart from the result.
    if (!p([&] { nat = percorreTiposLigacaoLib(c, ctx, requerimento, tipo, true); }))
        return {};
    return nat;
}

void Atualiza_OS(db::Connection &c, ContextoLiberacao &ctx, const db::Row &tipo)
{
    protegeLib(c, ctx, [&] { criaOSLib(c, ctx, tipo); });
}

QList<int> ContaVistoriasPorTipo(db::Connection &c, ContagemVistoria variante, qint32 numRequerimento,
                                 const QString &dataRef)
{
    // The type's description inside the pattern is taken literally.
    const QString descricao = "'%' || REPLACE(REPLACE(REPLACE(TRIM(t.descricao), '\\', '\\\\'), '%', '\\%'), "
                              "'_', '\\_') || '%'";
    // Open takes in every situation except 3 and 5. Executed is situation 3 alone.
    const QString situacao =
        variante == ContagemVistoria::Abertas ? "o.situacao NOT IN ('3', '5')" : "o.situacao = '3'";
    // The order conditions sit in the join and not in WHERE, so a type without matching orders
    // stays in the result with 0: two orders for the first of two types give {2, 0}. The request
    // key is bound twice, once for the join and once for the subquery. In the description pattern
    // backslashes are doubled first, so that those added for % and _ are not doubled again.
    const db::Rows r =
        c.query("SELECT t.cod_tipo_ligacao, COUNT(o.num_os) AS qte FROM " + tabReq(c, "TIPO_LIGACAO") + " t LEFT JOIN " +
                    tabReq(c, "OS") + " o ON o.num_requerimento = ? AND o.data_ref_requerimento = ? AND " + situacao +
                    " AND " + eVistoriaLib(c, "o.natureza") + " AND " + c.dialect().ciLike("o.natureza", descricao) +
                    " WHERE t.cod_tipo_ligacao IN (SELECT cod_tipo_ligacao FROM " +
                    tabReq(c, "PEDIDO_LIGACAO_TIPO") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ?) "
                    "GROUP BY t.cod_tipo_ligacao ORDER BY t.cod_tipo_ligacao",
                {numRequerimento, dataRef, numRequerimento, dataRef});
    QList<int> contagens;
    for (const db::Row &l : r)
        contagens << int(l.integer("qte"));
    return contagens;
}

bool Existe_VistoriaPendente(db::Connection &c, const QString &vOS_divide_natureza, qint32 numRequerimento,
                             const QString &dataRef)
{
    Protecao p;
    bool pendente = false;
    p([&] {
        pendente = false;
        if (!Existe_TipoVistoria())
            return;
        const db::Rows req = c.query("SELECT * FROM " + tabReq(c, "Requerimento") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                     {numRequerimento, dataRef});
        if (req.isEmpty())
            return;
        const std::optional<db::Row> tipo = leTipoRequerimentoLib(c, int(req.front().integer("tipo_requerimento")));
        // Only family 1 is released per connection type, so the walk below would say nothing about
        // the others.
        if (!tipo || vistoriasLib(*tipo) < 1 || tipo->integer("tipo") != 1)
            return;
        // Counted from no inspection: another request's count must not leak in.
        ContextoLiberacao ctx;
        ctx.vOS_divide_natureza = vOS_divide_natureza;
        const QString nat = Busca_NaturezaVerificacao(c, ctx, req.front(), *tipo);
        if (nat.trimmed().isEmpty())
            return;
        // The next order would itself be an inspection, so one is pending whatever has been issued
        // so far.
        if (temVistoriaLib(nat)) {
            pendente = true;
            return;
        }
        int abertas = 0;
        const QList<int> porTipo = ContaVistoriasPorTipo(c, ContagemVistoria::Abertas, numRequerimento, dataRef);
        for (int n : porTipo)
            abertas += n;
        // The next nature is a plain one. Something can then be pending only if an inspection is
        // still open for one of the types.
        if (porTipo.isEmpty() || abertas <= 0)
            return;
        pendente = contaOSLib(c, numRequerimento, dataRef, "situacao IN ('0', '4')") > 0;
    });
    return pendente;
}

bool Vistorias_Concluidas(db::Connection &c, const QString &vOS_divide_natureza, qint32 numRequerimento,
                          const QString &dataRef)
{
    // Inspections are judged per connection type, which makes sense only when each type has its
    // own orders.
    if (vOS_divide_natureza != "S" && vOS_divide_natureza != "X")
        return false;
    const db::Rows r = c.query("SELECT r.situacao, t.tipo, t.emite_vistoria FROM " + tabReq(c, "requerimento") +
                                   " r JOIN " + tabReq(c, "tipo_requerimento") +
                                   " t ON r.tipo_requerimento = t.cod_requerimento "
                                   "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ?",
                               {numRequerimento, dataRef});
    if (r.isEmpty())
        return false;
    const int q = vistoriasLib(r.front());
    // Only situation 96 qualifies, and a type that issues no inspections cannot have completed
    // them.
    if (q <= 0 || r.front().integer("situacao") != 96)
        return false;
    const QList<int> porTipo = ContaVistoriasPorTipo(c, ContagemVistoria::Executadas, numRequerimento, dataRef);
    if (porTipo.isEmpty())
        return false;
    int diferentes = 0;
    // Each type needs exactly the issued number of executed inspections: with q = 2, {2, 2} is
    // complete, while {2, 1} and {3, 2} are not.
    for (int n : porTipo)
        diferentes += n == q ? 0 : 1;
    return diferentes == 0;
}

QString Descricao_TipoVistoria(db::Connection &c, const QString &descricao, int tipoRequerimento,
                               qint32 numRequerimento, const QString &dataRef)
{
    const db::Rows t = c.query("SELECT emite_vistoria FROM " + tabReq(c, "Tipo_requerimento") +
                                   " WHERE cod_requerimento = ?",
                               {tipoRequerimento});
    if (t.isEmpty() || vistoriasLib(t.front()) <= 0)
        return descricao;
    // The suffix appears only until the request has its first inspection order, in whatever
    // situation that order is.
    if (contaOSLib(c, numRequerimento, dataRef, eVistoriaLib(c)) == 0)
        return descricao + " (VISTORIA)";
    return descricao;
}

void MostraAvisosLiberacao(ContextoLiberacao &ctx)
{
    // The list is emptied before the first box opens, so a warning is shown once even if this
    // function is called again while a box is up.
    const QList<AvisoEmissao> avisos = std::exchange(ctx.avisos, {});
    for (const AvisoEmissao &a : avisos)
        caixa::MsgBox(a.texto, a.estilo, "Controle de Dados");
}

} // namespace rq::painel
