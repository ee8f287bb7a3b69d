/*
 * Issues work orders for customer requests and moves each request on to its next situacao.
 * TrataRequerimentoOS handles one request: it reads the type, applies the filters, has the nature
 * worked out, calls Atualiza_OS to write the order and its rows, then saves the new situacao.
 * ContextoEmissao carries the state between these steps: the last order number, the nature under
 * construction, the section flags, the warnings and the stop flag vInterrompido. Atualiza_Tabelas
 * wraps one request in its own transaction, while LeLoteEmissaoOS can first read the data of many
 * requests together, which Atualiza_OS then uses in place of single reads.
 */
#include "orders/issue/emissao_os.h"
#include "common/tiporequerimento.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estados.h"
#include "common/mensagens.h"
#include "common/pontes_os.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/gravacao_os.h"
#include "platform/db/dinheiro.h"
#include "platform/db/lote.h"
#include "requests/common/orcamento_requerimento.h"

#include <QDate>
#include <optional>
#include <utility>

namespace rq {

namespace {

// novaSituacaoEmissao looks for this prefix at the very start of the request's observation and
// swaps it for the "released" wording, so the text must match what is stored, accents included.
const QString kLiberacaoOSEmissao = u("* Liberação da OS");

// The request's values the issue reads, taken once from its row.
struct RequerimentoEmissao {
    qint32 num = 0;
    QString ref;
    int tipo = 0;
    int situacao = 0;
    // osConfirmada is "S" for a full release and "Y" when just the inspection is released; other
    // values issue nothing. bloqueia is kept untrimmed, so its readers trim it before comparing.
    QString osConfirmada, observacao, bloqueia;
    // Zero or less means the request has no connection.
    qint32 codLigacao = 0;

    explicit RequerimentoEmissao(const db::Row &r)
        : num(qint32(r.integer("num_requerimento"))), ref(r.text("data_ref_requerimento")),
          tipo(int(r.integer("tipo_requerimento"))), situacao(int(r.integer("situacao"))),
          osConfirmada(r.text("OSconfirmada").trimmed()), observacao(r.text("observacaoReq")),
          bloqueia(r.text("Bloqueia_NovaVistoria")), codLigacao(qint32(r.integer("cod_ligacao")))
    {
    }
};

bool contemVistoriaEmissao(const QString &natureza) { return natureza.toUpper().contains("VISTORIA"); }

// "VISTORIA nn/tt: subject"
QString naturezaVistoriaEmissao(const TipoRequerimentoOS &tipo, int numero, const QString &assunto)
{
    // Number 2 of a type whose emite_vistoria starts with "03" gives "VISTORIA 02/03: subject".
    // Other code here reads the number back with mid(9, 2) and the subject with mid(15), so the
    // prefix, its spacing and the two-digit width must not change.
    return "VISTORIA " + zeros(numero, 2) + "/" + tipo.emite_vistoria.left(2) + ": " + assunto;
}

// Gives nullopt when the type has no row, which the caller turns into a warning and a stop.
std::optional<TipoRequerimentoOS> leTipoBancoEmissao(db::Connection &c, int cod)
{
    const db::Rows r = c.query("SELECT * FROM " + tabReq(c, "Tipo_requerimento") + " WHERE cod_requerimento = ?", {cod});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &t = r.front();
    TipoRequerimentoOS o;
    o.cod = cod;
    o.tipo = int(t.integer("tipo"));
    o.descricao = t.text("Descricao");
    o.emite_os = t.text("emite_os");
    o.emite_vistoria = t.text("emite_vistoria");
    o.tipo_os = t.text("tipo_os");
    o.corte_relig = t.text("corte_relig");
    o.bloqueia = t.text("Bloqueia_NovaVistoria");
    o.origem_os = int(t.integer("origem_os"));
    o.origem_os_sub = int(t.integer("origem_os_sub"));
    o.cod_servicoVistoria = qint32(t.integer("cod_servicoVistoria"));
    o.secoes = tiporeq::leTipoOS(o.tipo_os).secoes;
    // Read with the type so that Atualiza_OS writes the answer rows of every order of this type
    // without asking again.
    o.questoes = QuestoesVistoriaOS(c, cod);
    return o;
}

// Reads each type once per context and keeps it in ctx.tiposLidos. A type that was not found is
// kept too, as nullopt, so it is not looked up again. The reference points into that container, so
// it must not be held across a change to it.
const std::optional<TipoRequerimentoOS> &leTipoEmissao(db::Connection &c, ContextoEmissao &ctx, int cod)
{
    auto it = ctx.tiposLidos.find(cod);
    if (it == ctx.tiposLidos.end())
        it = ctx.tiposLidos.insert(cod, leTipoBancoEmissao(c, cod));
    return *it;
}

// Both the request and its type block a new inspection.
bool bloqueiaVistoriaEmissao(const TipoRequerimentoOS &tipo, const QString &bloqueiaRequerimento)
{
    return bloqueiaRequerimento.trimmed() == "S" && tipo.bloqueia.trimmed() == "S";
}

// Work orders of the request matching a condition on situacao and natureza.
int contaOSEmissao(db::Connection &c, const RequerimentoEmissao &r, const QString &condicao, const db::Binds &mais = {})
{
    // The request's two keys are bound first, so the placeholders in `condicao` must take their
    // values from `mais` in the same order. The condition is pasted into the statement as SQL;
    // stored text belongs in `mais`.
    db::Binds b{r.num, r.ref};
    b << mais;
    return c.scalar("SELECT COUNT(*) FROM " + tabReq(c, "OS") +
                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + condicao,
                    b)
        .toInt();
}

// natureza LIKE '%text%', the text taken literally, compared as the old server did.
QString comNaturezaEmissao(db::Connection &c) { return c.dialect().ciLike("natureza", "?"); }
QString padraoNaturezaEmissao(const QString &t) { return "%" + db::escapeLike(t) + "%"; }
// Takes no bind, so it can stand anywhere in a condition without shifting the values of
// comNaturezaEmissao.
QString comVistoriaEmissao(db::Connection &c) { return c.dialect().ciLike("natureza", "'%VISTORIA%'"); }

// Sets the flags afresh from the type's codes, overwriting those of the previous request.
// Atualiza_OS reads 13 and 25 straight from the context and gets the set back through
// secoesEmissao.
void marcaCodigosEmissao(ContextoEmissao &ctx, const QString &tipoOS)
{
    const SecoesOS s = SecoesOS::de(tipoOS);
    ctx.vDadoOS04 = s.s04;
    ctx.vDadoOS06 = s.s06;
    ctx.vDadoOS07 = s.s07;
    ctx.vDadoOS08 = s.s08;
    ctx.vDadoOS10 = s.s10;
    ctx.vDadoOS12 = s.s12;
    ctx.vDadoOS13 = s.s13;
    ctx.vDadoOS25 = s.s25;
}

// The inverse of marcaCodigosEmissao: a section added to one must be added to the other, or it is
// lost on the way to InsereAdicionaisOS.
SecoesOS secoesEmissao(const ContextoEmissao &ctx)
{
    SecoesOS s;
    s.s04 = ctx.vDadoOS04;
    s.s06 = ctx.vDadoOS06;
    s.s07 = ctx.vDadoOS07;
    s.s08 = ctx.vDadoOS08;
    s.s10 = ctx.vDadoOS10;
    s.s12 = ctx.vDadoOS12;
    s.s13 = ctx.vDadoOS13;
    s.s25 = ctx.vDadoOS25;
    return s;
}

bool passaFiltrosEmissao(db::Connection &c, const ContextoEmissao &ctx, const TipoRequerimentoOS &tipo,
                  const RequerimentoEmissao &r)
{
    return PassaListasOS(c, ctx.filtro, tipo.origem_os, tipo.origem_os_sub, tipo.cod, r.num, r.ref);
}

// The nature of a request that is not a connection request.
QString naturezaServicoEmissao(const ContextoEmissao &ctx, const TipoRequerimentoOS &tipo, const RequerimentoEmissao &r)
{
    // A type with tipo 3 has its subject taken from the request's last inspection, which
    // TrataRequerimentoOS stored in vTextoVistoria; the others use the type's description.
    const QString assunto = tipo.tipo == 3 ? ctx.vTextoVistoria.trimmed() : tipo.descricao.trimmed();
    if (tipo.vistorias() <= 0)
        return tipo.descricao.trimmed();
    // At 96 the order is for the service itself, so the subject goes without the inspection
    // prefix; at other stages the nature is the next inspection, e.g. number 2 when vNumVistoria
    // is 1.
    if (r.situacao == 96)
        return assunto;
    return naturezaVistoriaEmissao(tipo, ctx.vNumVistoria + 1, assunto);
}

// Gives the situacao the request moves to once its orders are written. It may also rewrite
// `observacao`, which the caller saves with it.
int novaSituacaoEmissao(db::Connection &c, const ContextoEmissao &ctx, const TipoRequerimentoOS &tipo,
                 const RequerimentoEmissao &r, QString &observacao)
{
    const bool comVistorias = tipo.vistorias() > 0;
    switch (r.situacao) {
    case 0:
    case 2:
        return comVistorias ? 95 : 3;
    case 96: {
        if (!comVistorias)
            return 3;
        // The checks below run in order and the last one that applies wins. The request goes to 3,
        // unless a "Y" release has printed nothing (96), the last kind read still has an
        // inspection order at '0' (95), or the orders are divided by kind and some inspection is
        // at '0' (96).
        int s = 3;
        if (r.osConfirmada == "Y" && !ctx.vHaImpressao)
            s = 96;
        // tipoLigacaoLido is -1 until Busca_Natureza has read a kind, so without one there is no
        // description to look for.
        if (tipo.tipo == 1 && ctx.tipoLigacaoLido >= 0) {
            const db::Rows k = c.query("SELECT descricao FROM " + tabReq(c, "Tipo_ligacao") +
                                           " WHERE cod_tipo_ligacao = ?",
                                       {ctx.tipoLigacaoLido});
            if (!k.isEmpty() &&
                contaOSEmissao(c, r, "situacao = '0' AND " + comVistoriaEmissao(c) + " AND " + comNaturezaEmissao(c),
                               {padraoNaturezaEmissao(k.front().text("descricao"))}) > 0)
                s = 95;
        }
        if ((ctx.OS_divide_natureza == "X" || ctx.OS_divide_natureza == "S") && tipo.tipo == 1 &&
            contaOSEmissao(c, r, "situacao = '0' AND " + comVistoriaEmissao(c)) > 0)
            s = 96;
        return s;
    }
    case 97:
        // Uses the flag as stored on the request, not the "S" that TrataRequerimentoOS is about to
        // save for connection requests.
        return bloqueiaVistoriaEmissao(tipo, r.bloqueia) ? 97 : 95;
    default:
        // The prefix sits at position 0, so trimming can only shorten the end and cutting by the
        // prefix's length leaves exactly the text after it.
        if (r.situacao == 1 && observacao.startsWith(kLiberacaoOSEmissao))
            observacao = u("* OS liberada") + observacao.trimmed().mid(kLiberacaoOSEmissao.size());
        if (comVistorias)
            return 95;
        // This nature is built by Busca_Natureza for a request at 90, and with the orders divided
        // by kind it has been cleared again by this point.
        if (ctx.vNatureza.startsWith(u("ORÇAMENTO:")))
            return 91;
        return 3;
    }
}

// The customer's additional data as the print rows read it just after the
// stamp: the row read with the run's set, or a new one, with the stamp's values.
std::optional<db::Rows> adicionaisCarimbadosEmissao(const LoteEmissaoOS &l, const RequerimentoEmissao &r)
{
    // Nothing to offer when the run did not read the additional data or the request has no
    // connection.
    if (!l.colunasAdicionais || r.codLigacao <= 0)
        return std::nullopt;
    const QStringList &colunas = *l.colunasAdicionais;
    const auto lida = l.adicionais.constFind(r.codLigacao);
    QVector<QVariant> valores;
    for (int i = 0; i < colunas.size(); ++i) {
        const QString &col = colunas[i];
        if (col.compare("num_requerimento", Qt::CaseInsensitive) == 0)
            valores << r.num;
        else if (col.compare("data_ref_requerimento", Qt::CaseInsensitive) == 0)
            valores << r.ref;
        else if (col.compare("cod_ligacao", Qt::CaseInsensitive) == 0)
            valores << r.codLigacao;
        else
            valores << (lida == l.adicionais.cend() ? QVariant() : lida->at(i + 1));
    }
    return db::Rows{db::Row(colunas, valores)};
}

} // namespace

// The steps of one request; returns without saving wherever the request stays untouched.
void TrataRequerimentoOS(db::Connection &c, ContextoEmissao &ctx)
{
    const RequerimentoEmissao r(ctx.requerimento);
    const std::optional<TipoRequerimentoOS> &lido = leTipoEmissao(c, ctx, r.tipo);
    if (!lido) {
        // A missing type stops the run's work on the request: Atualiza_Tabelas does not commit
        // once vInterrompido is set.
        ctx.vInterrompido = true;
        ctx.avisos << AvisoEmissao{"Tipo de requerimento " + zeros(r.tipo, 3) + u(" não encontrado. Verifique...!"), 64};
        return;
    }
    const TipoRequerimentoOS &tipo = *lido;
    if (!passaFiltrosEmissao(c, ctx, tipo, r))
        return;
    marcaCodigosEmissao(ctx, tipo.tipo_os);
    // Checked after the flags are marked but before any row is written, so an unreleased request,
    // or one whose type issues no order, stays as it was.
    if ((r.osConfirmada != "S" && r.osConfirmada != "Y") || tipo.emite_os.trimmed() == "N")
        return;
    // The context outlives the request. A nature left from the previous one would make
    // Busca_Natureza append to it with a comma, and osCriadas must count this request's orders
    // alone.
    ctx.vNumVistoria = 0;
    ctx.vTextoVistoria.clear();
    ctx.vNatureza.clear();
    ctx.tipoLigacaoLido = -1;
    ctx.osCriadas = 0;

    // At 96 or 97 an inspection has already been issued, so its latest order gives what the new
    // one depends on: the number at 97, the subject for types with tipo 3.
    if (r.situacao == 96 || r.situacao == 97) {
        const db::Rows v = c.query("SELECT natureza FROM " + tabReq(c, "OS") +
                                       " WHERE tipo = 0 AND num_requerimento = ? AND data_ref_requerimento = ? AND " +
                                       c.dialect().ciEquals("SUBSTR(natureza, 1, 8)", "'VISTORIA'") +
                                       " AND situacao <> '0' ORDER BY ano_os DESC, num_os DESC LIMIT 1",
                                   {r.num, r.ref});
        if (!v.isEmpty()) {
            const QString nat = v.front().text("natureza");
            // From "VISTORIA 02/03: subject" this takes 2, so the next inspection is number 3. At
            // 96 the count stays 0 here and Busca_Natureza reads it per kind when needed.
            if (r.situacao == 97)
                ctx.vNumVistoria = nat.mid(9, 2).toInt();
            if (tipo.tipo == 3)
                ctx.vTextoVistoria = nat.mid(15).trimmed();
        }
        // With three inspections planned, a last number of 2 goes on (3 is not above 3) and a last
        // number of 3 stops. At 96 the count is 0, so this stops just the types that plan none.
        if (ctx.vNumVistoria + 1 > tipo.vistorias())
            return;
    }

    QString bloqueia = r.bloqueia;
    // A connection request has its nature built from its connection kinds, and Busca_Natureza
    // itself calls Atualiza_OS, once or once per kind.
    if (tipo.tipo == 1) {
        Busca_Natureza(c, ctx, tipo);
        if (ctx.vInterrompido)
            return;
        // Saved on the request below, so from here on its side of the blocking rule is met and the
        // type's flag decides.
        bloqueia = "S";
    } else {
        // The inspection of such a request is already out at 95, so a second run must not issue it
        // again.
        if (r.situacao == 95)
            return;
        ctx.vNatureza = naturezaServicoEmissao(ctx, tipo, r);
        // A "Y" release covers inspections, so a service nature gets no order here. The request
        // may still move on below, depending on its situacao.
        const bool soVistoriaLiberada = r.osConfirmada == "Y" && !contemVistoriaEmissao(ctx.vNatureza);
        if (!soVistoriaLiberada) {
            // The first inspection is never blocked; the rule applies from the second one on.
            if (ctx.vNumVistoria > 0 && bloqueiaVistoriaEmissao(tipo, r.bloqueia))
                return;
            Atualiza_OS(c, ctx, tipo);
            if (ctx.vInterrompido)
                return;
        }
    }
    // Only the inspection was released and none is due: moving the request
    // on would leave it waiting for a work order that does not exist.
    if (r.osConfirmada == "Y" && (r.situacao == 0 || r.situacao == 2) && ctx.osCriadas == 0)
        return;

    // A copy, because novaSituacaoEmissao may rewrite it and the original belongs to the row read.
    QString observacao = r.observacao;
    // Worked out after the orders are written: it counts the request's orders and depends on
    // vHaImpressao, both of which Atualiza_OS changes.
    const int situacao = novaSituacaoEmissao(c, ctx, tipo, r, observacao);
    // In a set with the run's other requests when the run keeps a batch
    // (a later read of the table writes them first). The row is the one
    // held: the run's locked selection, or Atualiza_Tabelas' hold.
    estados::moveRequerimentoNoLote(c, ctx.requerimento, estados::AcaoReq::EmitirOS, situacao,
                                    {{"observacaoReq", observacao}, {"Bloqueia_NovaVistoria", bloqueia}});
}


// The first two characters give the number of inspections planned. Empty or non-numeric text gives
// 0, which the rest of the code treats as a type without inspections.
int TipoRequerimentoOS::vistorias() const { return emite_vistoria.left(2).toInt(); }

// Reads one slice of the selection, at most kChavesLoteOS requests starting at `de`. The caller
// must load the next slice before going past it; a request outside the slice is still handled,
// with its own reads.
void LeLoteEmissaoOS(db::Connection &c, ContextoEmissao &ctx, const db::Rows &reqs, int de)
{
    // Drops the previous slice, so pointers into the old lote must not be kept.
    LoteEmissaoOS &l = ctx.lote.emplace();
    QList<qint32> nums, ligacoes;
    // `meses` also holds the current month, which the additional rows read; `refs` holds the
    // requests' own months alone and bounds the queries below.
    QStringList meses{ctx.vRefAtual}, refs;
    bool comAdicionais = false;
    for (int i = de; i < reqs.size() && i < de + kChavesLoteOS; ++i) {
        const RequerimentoEmissao r(reqs[i]);
        l.requerimentos.insert({r.num, r.ref});
        if (!nums.contains(r.num))
            nums << r.num;
        if (r.codLigacao > 0 && !ligacoes.contains(r.codLigacao))
            ligacoes << r.codLigacao;
        if (!meses.contains(r.ref))
            meses << r.ref;
        if (!refs.contains(r.ref))
            refs << r.ref;
        const std::optional<TipoRequerimentoOS> &tipo = leTipoEmissao(c, ctx, r.tipo);
        // The customers' additional data is read when at least one type in the slice has section
        // 13; otherwise no order of the slice stamps it.
        comAdicionais = comAdicionais || (tipo && tipo->secoes.contains("13"));
    }
    // Without requests the lists would be empty and the statements below would have nothing to
    // select by.
    if (nums.isEmpty())
        return;
    LeLigacoesOS(c, l.ligacoes, ligacoes, meses);
    if (comAdicionais && !ligacoes.isEmpty()) {
        QStringList colunas;
        l.adicionais = LeDadosAdicionaisOS(c, ctx.impressao, ligacoes, colunas);
        if (!colunas.isEmpty())
            l.colunasAdicionais = colunas;
        // The connections known to have a row. CarimbaDadosAdicionaisOS receives this set to tell
        // a row to update from one to add, so it is set even when it is empty.
        l.comAdicionais = QSet<qint32>(l.adicionais.keyBegin(), l.adicionais.keyEnd());
    }
    // A number comes back every month: the batch's months bound the reads
    // to its requests, not to the same numbers of every year before.
    db::Binds b;
    // Numbers are bound first and months after them, and both queries reuse this text with the
    // same binds. The two lists are matched separately, so number 5 of month A may also bring
    // number 5 of month B; that does no harm, as results are looked up by the pair.
    const QString em =
        ListaChavesOS(nums, b) + " AND data_ref_requerimento IN (" + QStringList(refs.size(), "?").join(", ") + ")";
    for (const QString &m : refs)
        b << m;
    for (const db::Row &p : c.query("SELECT num_requerimento, data_ref_requerimento, hidrometro FROM " +
                                        tabReq(c, "PEDIDO_LIGACAO") + " WHERE num_requerimento " + em,
                                    b)) {
        const QPair<qint32, QString> k{qint32(p.integerAt(0)), p.textAt(1)};
        // The first row read for a request is kept.
        if (!l.hidrometros.contains(k))
            l.hidrometros.insert(k, p.textAt(2));
    }
    // Appending keeps the query's order within each request, so the inspection finished last comes
    // first and those without an end date come at the end.
    for (const db::Row &v : c.query("SELECT num_requerimento, data_ref_requerimento, natureza, data_os_termino, "
                                    "observacao, num_os, ano_os FROM " +
                                        tabReq(c, "OS") + " WHERE num_requerimento " + em +
                                        " AND situacao = '4' AND " +
                                        c.dialect().ciEquals("SUBSTR(natureza, 1, 8)", "'VISTORIA'") +
                                        " ORDER BY data_os_termino DESC NULLS LAST",
                                    b))
        l.vistorias[{qint32(v.integerAt(0)), v.textAt(1)}] << v;
}

// Handles one request in a transaction of its own. Failures do not leave this method: they end up
// in ctx.falha with vInterrompido set.
void Atualiza_Tabelas(db::Connection &c, ContextoEmissao &ctx)
{
    try {
        db::Transaction tr(c);
        // The request before its execution-order row, as every writer
        // takes them (the other way round, two writers deadlock).
        // The request as stored now, refused when it moved since it was read.
        const RequerimentoEmissao r(ctx.requerimento);
        // The context now holds the row as locked, and TrataRequerimentoOS works from that, not
        // from the older copy.
        ctx.requerimento = estados::seguraRequerimento(c, {r.num, r.ref}, estados::AcaoReq::EmitirOS, r.situacao);
        TrataRequerimentoOS(c, ctx);
        // An interrupted request may already have written an order for an earlier kind; without
        // the commit none of it is kept.
        if (!ctx.vInterrompido)
            tr.commit();
    } catch (const std::exception &e) {
        ctx.vInterrompido = true;
        ctx.falha = DescricaoFalha(e);
    }
}

// Builds the nature from the request's connection kinds in code order. With "S" or "X" in
// OS_divide_natureza, a kind that passes the checks gets its own order; with "N" the kinds are
// joined into one nature and one order is written after the loop.
void Busca_Natureza(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo)
{
    const RequerimentoEmissao r(ctx.requerimento);
    const db::Rows kinds = c.query("SELECT cod_tipo_ligacao FROM " + tabReq(c, "Pedido_Ligacao_Tipo") +
                                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                       "ORDER BY cod_tipo_ligacao",
                                   {r.num, r.ref});
    const bool divide = ctx.OS_divide_natureza == "S" || ctx.OS_divide_natureza == "X";
    const int previstas = tipo.vistorias();
    for (const db::Row &kind : kinds) {
        const int cod = int(kind.integer("cod_tipo_ligacao"));
        const db::Rows tl =
            c.query("SELECT descricao FROM " + tabReq(c, "Tipo_ligacao") + " WHERE cod_tipo_ligacao = ?", {cod});
        if (tl.isEmpty()) {
            ctx.vInterrompido = true;
            ctx.avisos << AvisoEmissao{u("Tipo de pedido ligação ") + zeros(cod, 3) + u(" não encontrado. Verifique...!"),
                                       64};
            return;
        }
        ctx.tipoLigacaoLido = cod;
        // The untrimmed description is kept beside the trimmed one because the 97 branch further
        // down uses it as stored.
        const QString guardada = tl.front().text("descricao");
        const QString desc = guardada.trimmed();
        // A kind the re-inspection rule skips adds nothing to the nature.
        auto reinspecao = [&]() {
            // With two inspections planned and number 2 already done, 2 < 3 holds and the kind is
            // skipped. The nature is cleared so that nothing half-built reaches an order.
            if (bloqueiaVistoriaEmissao(tipo, r.bloqueia) || previstas < ctx.vNumVistoria + 1) {
                ctx.vNatureza.clear();
                return false;
            }
            ctx.vNatureza = naturezaVistoriaEmissao(tipo, ctx.vNumVistoria + 1, desc);
            return true;
        };
        // Reached from the second kind on when the orders are not divided: the kind just joins the
        // list, as in "VISTORIA 01/02: A, B", and the situacao branches below were decided by the
        // first kind. When divided, the nature is empty here.
        if (!ctx.vNatureza.trimmed().isEmpty()) {
            ctx.vNatureza = ctx.vNatureza.trimmed() + ", " + desc;
        } else if (r.situacao == 90) {
            ctx.vNatureza = u("ORÇAMENTO: ") + desc;
        } else if (r.situacao == 97) {
            if (!reinspecao())
                continue;
        } else if (previstas <= 0) {
            ctx.vNatureza = desc;
        } else if (r.situacao == 96) {
            // Starts from the service order. Only if this kind's latest order is an inspection at
            // situacao '4' does it become the next inspection, numbered from that order: after
            // "VISTORIA 01/03" comes 02, provided the re-inspection rule allows it.
            ctx.vNatureza = desc;
            const db::Rows ult = c.query(
                "SELECT situacao, natureza FROM " + tabReq(c, "OS") +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + comNaturezaEmissao(c) +
                    " ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                {r.num, r.ref, padraoNaturezaEmissao(ctx.vNatureza)});
            if (!ult.isEmpty() && ult.front().text("situacao") == "4" && contemVistoriaEmissao(ult.front().text("natureza"))) {
                ctx.vNumVistoria = ult.front().text("natureza").mid(9, 2).toInt();
                if (!reinspecao())
                    continue;
            }
        } else if (r.situacao == 95) {
            ctx.vNatureza = naturezaVistoriaEmissao(tipo, ctx.vNumVistoria + 1, desc);
            // The search uses the full inspection nature, number included: when that very
            // inspection exists at '1', the order is for the service instead.
            if (contaOSEmissao(c, r, "situacao = '1' AND " + comNaturezaEmissao(c), {padraoNaturezaEmissao(ctx.vNatureza)}) > 0)
                ctx.vNatureza = desc;
        } else {
            ctx.vNatureza = naturezaVistoriaEmissao(tipo, ctx.vNumVistoria + 1, desc);
        }
        ctx.vNaturezaVistoria = ctx.vNatureza.startsWith("VIST");
        // Undivided orders wait for the remaining kinds; the checks below concern orders of a
        // single kind.
        if (!divide)
            continue;

        // Kinds of one request advance at their own pace when divided. One with an inspection at
        // '0', or a service order at '1', '3' or '5', already has its order and is passed over, so
        // a repeated run does not issue it twice.
        if ((r.situacao == 95 || r.situacao == 96 || r.situacao == 97) && previstas > 0) {
            const db::Binds doKind{padraoNaturezaEmissao(desc)};
            if (contaOSEmissao(c, r, "situacao = '0' AND " + comVistoriaEmissao(c) + " AND " + comNaturezaEmissao(c), doKind) > 0 ||
                contaOSEmissao(c, r,
                               "situacao IN ('1', '3', '5') AND NOT " + comVistoriaEmissao(c) + " AND " + comNaturezaEmissao(c),
                               doKind) > 0) {
                ctx.vNatureza.clear();
                continue;
            }
            // Also catches a service order at '0', which the check above does not count.
            if (r.situacao == 96 &&
                contaOSEmissao(c, r, "situacao = '0' AND " + comNaturezaEmissao(c), {padraoNaturezaEmissao(ctx.vNatureza)}) > 0) {
                ctx.vNatureza.clear();
                continue;
            }
            // An inspection of this kind at '1', '3' or '5' turns the re-inspection into the
            // service order.
            if (r.situacao == 97 &&
                contaOSEmissao(c, r, "situacao IN ('1', '3', '5') AND " + comVistoriaEmissao(c) + " AND " + comNaturezaEmissao(c),
                               doKind) > 0)
                ctx.vNatureza = guardada;
        }
        // A "Y" release issues inspections alone, except at 96, where the service order goes out
        // as well.
        const bool cria = r.situacao == 96 || r.osConfirmada != "Y" || contemVistoriaEmissao(ctx.vNatureza);
        if (cria)
            Atualiza_OS(c, ctx, tipo);
        if (ctx.vInterrompido)
            return;
        // Without this the next kind would be appended to this one's nature instead of starting
        // its own.
        ctx.vNatureza.clear();
    }
    // The nature is empty here if the request has no kinds or the kinds read were all skipped, and
    // then no order is written.
    if (ctx.OS_divide_natureza == "N" && !ctx.vNatureza.trimmed().isEmpty())
        Atualiza_OS(c, ctx, tipo);
}

// Writes one order under the next number, with the nature held in the context, and then its print
// row. The rows of the order itself are skipped if the request already has that number; the stamp,
// the charge and the print row are still done.
void Atualiza_OS(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo)
{
    const RequerimentoEmissao r(ctx.requerimento);
    // vNumOS holds the last number used: 120 gives order 121. It advances before the existence
    // check, and Adiciona_Servico later reads it as the number of this order.
    const qint32 n = ++ctx.vNumOS;
    const qint16 a = ctx.vAnoOS;
    ++ctx.osCriadas;
    const QString natureza = ctx.vNatureza;
    const QString inicio = natureza.toUpper();
    const bool normal = NaturezaComAdicionais(natureza);
    const QPair<qint32, QString> chave{r.num, r.ref};
    // What the run read for this request with others, when it did.
    LoteEmissaoOS *lote = ctx.lote && ctx.lote->requerimentos.contains(chave) ? &*ctx.lote : nullptr;
    // The numbers known are for a single year, so for another year the database is asked instead.
    NumerosOcupadosOS *ocupados = ctx.ocupados && ctx.ocupados->ano == a ? &*ctx.ocupados : nullptr;
    // The customer's row and month's reading, read once for both kinds of rows.
    LigacaoLidaOS lida(c, r.codLigacao, lote ? &lote->ligacoes : nullptr);

    const bool existe = ocupados ? ocupados->os.contains(n, chave) : ExisteOSRequerimento(c, r.num, r.ref, n, a);
    if (!existe) {
        ColunasLinhaOS col;
        // A request without a meter in the slice gives an empty text, which is a value: it tells
        // InsereLinhaOS that the meter was looked for, whereas leaving the field unset makes it
        // use the connection request's.
        if (lote)
            col.hidrometro = lote->hidrometros.value(chave).trimmed();
        if (ocupados) {
            // Recorded before the write so a later check in this run finds the number. emLote
            // relies on the check just made, since the batch does not repeat it.
            ocupados->os.insert(n, chave);
            col.emLote = true;
        }
        InsereLinhaOS(c, r.num, r.ref, n, a, natureza, QDate::currentDate().startOfDay(), col);
        db::updateRow(c, tabReq(c, "OS_ORDEMEXEC"), {"situacao"}, {"num_requerimento", "data_ref_requerimento"},
                      {3, r.num, r.ref}, "(CAST(? AS INTEGER), CAST(? AS INTEGER), ?)");
        if (ctx.vUsaSMS || ctx.vUsaEmail)
            Gera_MensagemSMSEmail(EventoOSEmitida, r.codLigacao, r.tipo, r.num, r.ref, ctx.vUsaSMS, ctx.vUsaEmail);
        Monta_DebitosOS(r.codLigacao, n, a, ctx.vDadoOS25, ocupados ? &ocupados->adicional09 : nullptr);
        // Inspection answers are written for every nature; the additional rows that follow are for
        // orders that are neither inspection nor budget.
        InsereRespostasVistoriaOS(c, tipo.questoes, n, a);
        if (normal)
            InsereAdicionaisOS(c, secoesEmissao(ctx), r.codLigacao, ctx.vRefAtual, n, a, UltimaLeituraOS::Inteira,
                               &lida, ocupados);
    }
    // Outside the block above on purpose of order: the stamp must come before
    // Grava_DadosAdicionaisTemp, whose values from adicionaisCarimbadosEmissao are those the row
    // has after it.
    if (normal && ctx.vDadoOS13) {
        CarimbaDadosAdicionaisOS(c, r.codLigacao, r.num, r.ref,
                                 lote && lote->comAdicionais ? &*lote->comAdicionais : nullptr);
        Grava_DadosAdicionaisTemp(c, ctx.impressao, 1, r.num, r.codLigacao,
                                  lote ? adicionaisCarimbadosEmissao(*lote, r) : std::nullopt);
    }
    // The last two characters of emite_vistoria give the first inspection that is charged: with
    // 02, "VISTORIA 01/03" is free and "VISTORIA 02/03" adds a service line. Zero or non-numeric
    // text charges none.
    const int cobradaDesde = tipo.emite_vistoria.trimmed().right(2).toInt();
    if (cobradaDesde > 0 && inicio.startsWith("VISTORIA") && cobradaDesde <= natureza.mid(9, 2).toInt())
        Adiciona_Servico(c, ctx, tipo);

    // Types with origem_os from 90 up go to the remote queue. Returning here leaves out the print
    // row and leaves vHaImpressao as it was, which novaSituacaoEmissao looks at for a "Y" release
    // at 96.
    if (tipo.origem_os >= 90 && ctx.vUsaReqRemoto && FilaReqRemotoInstalada()) {
        ctx.vReqRemotoNaFila = InsereFilaReqRemoto(c, r.num, r.ref);
        if (!ctx.vImprimirOS_reqRemoto)
            return;
    }
    DadosLinhaOS d;
    d.numRequerimento = r.num;
    d.dataRef = r.ref;
    d.tipoRequerimento = r.tipo;
    d.codLigacao = r.codLigacao;
    d.dataRequerimento = ctx.requerimento.value("data_requerimento");
    d.religacao = tipo.corte_relig.trimmed() == "R";
    d.numOS = n;
    d.anoOS = a;
    d.secoesTipo = tipo.secoes;
    d.lida = &lida;
    // Held in a local because `d` keeps just a pointer, which must stay valid through
    // Grava_LinhaOS. The pointer is set even when the list is empty, which tells "read, none
    // found" apart from "not read".
    const db::Rows vistorias = lote ? lote->vistorias.value(chave) : db::Rows{};
    if (lote)
        d.vistorias = &vistorias;
    Grava_LinhaOS(c, ctx.impressao, d);
    ctx.vHaImpressao = true;
}

// Adds the charge for an inspection to the request's budget lines. There is one line per service
// with origem 0, so a further charged inspection adds to it instead of making another.
void Adiciona_Servico(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo)
{
    const RequerimentoEmissao r(ctx.requerimento);
    // Held before it is read: its delete waits for this order's line, or
    // is seen here.
    // The type names the service, no screen showed it: one gone is told as
    // missing, and the order goes without its charge line.
    const bool seguro = requests::SeguraServico(c, tipo.cod_servicoVistoria);
    const db::Rows s = seguro ? c.query("SELECT vl_fixo FROM " + tabReq(c, "servico") + " WHERE cod_servico = ?",
                                        {tipo.cod_servicoVistoria})
                              : db::Rows{};
    // A warning without vInterrompido: the order stays and the request moves on.
    if (s.isEmpty()) {
        ctx.avisos << AvisoEmissao{u("Cód. serviço ") + QString::number(tipo.cod_servicoVistoria) +
                                       u(" não encontrado...!"),
                                   16};
        return;
    }
    const db::Dinheiro preco = db::Dinheiro::deVariant(s.front().value("vl_fixo")).arredondado(2);
    db::Dinheiro parcelado = preco;
    const db::Dinheiro desconto = db::Dinheiro::deVariant(ctx.requerimento.value("desconto"));
    if (desconto > db::Dinheiro()) {
        // value × percent / 100, in ten-thousandths, rounded half away from zero
        const qint64 prod = parcelado.decimos4() * desconto.decimos4();
        // For 150.00 at 10 percent, 1500000 × 100000 / 1000000 gives 150000, that is 15.00 off and
        // 135.00 left. Adding half the divisor with the product's sign does the rounding, as
        // integer division cuts toward zero.
        const qint64 abat = (prod >= 0 ? prod + 500000 : prod - 500000) / 1000000;
        parcelado -= db::Dinheiro::deDecimos4(abat);
    }
    const int cobranca = int(ctx.requerimento.integer("Tipo_Cobranca"));
    const qint64 parcelas = ctx.requerimento.integer("parcelas");
    // Without instalments the value stays whole.
    if (parcelas > 0) {
        // Kind 1 divides by one instalment fewer: 135.00 in 4 gives 45.00, against 33.75 for kinds
        // 2 and 3. A single instalment divides by 1, as taking one off would divide by zero.
        if (cobranca == 1)
            parcelado = parcelado.dividido(parcelas == 1 ? 1 : parcelas - 1);
        else if (cobranca == 2 || cobranca == 3)
            parcelado = parcelado.dividido(parcelas);
    }
    const db::Binds chave{r.num, r.ref, tipo.cod_servicoVistoria};
    // Its three placeholders match `chave` in order; the UPDATE below appends `chave` after the
    // SET values for the same reason.
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? "
                         "AND origem = 0";
    const db::Rows linha = c.query("SELECT qtde, valor FROM " + tabReq(c, "Orcamento") + onde, chave);
    if (linha.isEmpty()) {
        c.exec("INSERT INTO " + tabReq(c, "Orcamento") +
                   " (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, qtde, num_os, ano_os, "
                   "valor, valor_parcelado, Situacao) VALUES (?, ?, ?, 0, 1, ?, ?, ?, ?, 2)",
               {r.num, r.ref, tipo.cod_servicoVistoria, ctx.vNumOS, ctx.vAnoOS, preco.paraBanco(),
                parcelado.paraBanco()});
        return;
    }
    // A second inspection at 150.00 leaves qtde 2 and valor 300.00, with the line now pointing at
    // the newest order. The undiscounted price is what adds up in valor.
    const db::Dinheiro qtde = db::Dinheiro::deVariant(linha.front().value("qtde")) + db::Dinheiro::deInteiro(1);
    const db::Dinheiro valor = db::Dinheiro::deVariant(linha.front().value("valor")) + preco;
    db::Binds b{qtde.paraBanco(), ctx.vNumOS, ctx.vAnoOS, valor.paraBanco(), parcelado.paraBanco()};
    b << chave;
    c.exec("UPDATE " + tabReq(c, "Orcamento") +
               " SET qtde = ?, num_os = ?, ano_os = ?, valor = ?, valor_parcelado = ?, Situacao = 2" + onde,
           b);
}

// An empty list filters nothing, and a request must pass every list that is filled. The district
// check comes last because it is the one that queries the database.
bool PassaListasOS(db::Connection &c, const FiltroListasOS &f, int origem, int origemSub, int codTipo,
                   qint32 numRequerimento, const QString &dataRef)
{
    if (!f.grupos.isEmpty() && !f.grupos.contains(origem))
        return false;
    if (!f.subgrupos.isEmpty() && !f.subgrupos.contains(origemSub))
        return false;
    if (!f.tipos.isEmpty() && !f.tipos.contains(codTipo))
        return false;
    if (!f.gruposBairro.isEmpty() && !Verifica_FiltroBairro(c, f.gruposBairro, numRequerimento, dataRef))
        return false;
    return true;
}

// One matching group is enough. An empty list gives false, so PassaListasOS tests for that before
// calling.
bool Verifica_FiltroBairro(db::Connection &c, const QList<int> &gruposBairro, qint32 numRequerimento,
                           const QString &dataRef)
{
    for (int grupo : gruposBairro) {
        // Follows the service address to its street, the street to its district and the district
        // to the group; a request whose address is not among the streets matches no group.
        const QVariant achou = c.scalar(
            "SELECT 1 FROM " + tabReq(c, "Requerimento") +
                " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND end_servico IN (SELECT cod_logradouro "
                "FROM " +
                tabContas(c, "logradouro") + " WHERE cod_bairro IN (SELECT codigo FROM " +
                tabReq(c, "GrupoImpressaoFiltro_OStipo") + " WHERE cod_grupoOsFiltro = ?)) LIMIT 1",
            {numRequerimento, dataRef, grupo});
        if (achou.isValid())
            return true;
    }
    return false;
}

// The same rule as bloqueiaVistoriaEmissao, for a caller that has just the type's code; the two
// must stay alike. A type that is not found does not block.
bool Verifica_BloqueioVistoria(db::Connection &c, int codTipo, const QString &bloqueiaRequerimento)
{
    const db::Rows t = c.query("SELECT Bloqueia_NovaVistoria FROM " + tabReq(c, "Tipo_Requerimento") +
                                   " WHERE cod_requerimento = ?",
                               {codTipo});
    if (t.isEmpty())
        return false;
    return bloqueiaRequerimento.trimmed() == "S" && t.front().text("Bloqueia_NovaVistoria").trimmed() == "S";
}

void MostraAvisosEmissao(ContextoEmissao &ctx)
{
    // The list is emptied before the first box opens, so a call made while a box is on screen does
    // not show the same warnings again.
    const QList<AvisoEmissao> avisos = std::exchange(ctx.avisos, {});
    for (const AvisoEmissao &a : avisos)
        caixa::MsgBox(a.texto, a.estilo, "Controle de Dados");
}

} // namespace rq
