/*
 * Issues the orders that follow from a supervised one, inside a single transaction.
 * Emite_OSSupervisao holds the request, turns away scheduled or still open cases and locks the
 * number counter. Atualiza_Tabelas then derives the order's natureza from the request type, going
 * through Busca_Natureza for connection requests, and Atualiza_OS writes each order with data
 * copied from the supervised one. They share EstadoEmissaoSup, which carries the running number
 * and the result. The request's state and the counter are saved only after at least one order was
 * created.
 */
#include "orders/supervision/emissao_supervisao.h"

#include "common/codigobarras.h"
#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/gravacao_os.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/dialeto.h"

#include <QDateTime>

namespace rq::supervisao {

namespace {

// A refusal that rolls the issue back, with the text the supervisor reads.
struct RecusaEmissaoSup {
    QString texto;
};

// Lives for one issue and refers to the caller's connection, order form and result, so it must not
// outlast them. numero is the last number taken, not the next free one. Emite_OSSupervisao fills
// the members by position, so their order matters.
struct EstadoEmissaoSup {
    db::Connection &c;
    const PedidoEmissaoSup &p;
    db::Row tipo;
    SecoesOS secoes;
    int numVistorias = 0;
    qint32 codLigacao = 0;
    qint32 numero = 0;
    int ano = 0;
    QString natureza;
    SaidaEmissaoSup &saida;
};

// An order number may have been issued twice: the supervised order is the
// request's own.
const QString kOndeOSDoPedido =
    " WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?";

// The binds follow the placeholders of kOndeOSDoPedido; change both together.
db::Binds supervisionadaDoPedido(const PedidoEmissaoSup &p) { return {p.numOSSup, p.anoOSSup, p.numReq, p.ref}; }

// Escaping makes a "%" or "_" inside a description match only itself. It works only where the LIKE
// names the backslash as its ESCAPE character, as the queries below do.
QString contemSup(const QString &t) { return "%" + db::escapeLike(t) + "%"; }

void Atualiza_OS(EstadoEmissaoSup &e)
{
    db::Connection &c = e.c;
    const PedidoEmissaoSup &p = e.p;
    // The number moves on before the check, so a number already used by this request is passed
    // over, and the counter saved at the end includes it.
    ++e.numero;
    if (!ExisteOSRequerimento(c, p.numReq, p.ref, e.numero, qint16(e.ano))) {
        // The meter data comes from the supervised order of this very request, found by all four
        // keys, because number and year alone could hit another request's order.
        const db::Rows sup = c.query("SELECT num_hidrometro, leitura_hidrometro, leitura_hidrometro_antigo, "
                                     "Diametro_Hidr FROM OS" + kOndeOSDoPedido,
                                     supervisionadaDoPedido(p));
        InsereLinhaOS(c, p.numReq, p.ref, e.numero, qint16(e.ano), e.natureza, QDateTime::currentDateTime());
        const db::Binds nova{e.numero, e.ano};
        const db::Binds supervisionada{p.numOSSup, p.anoOSSup};
        if (!sup.isEmpty()) {
            const db::Row &s = sup.front();
            // The new order is addressed by the same four keys, in the order number, year,
            // request, reference. Should the supervised order not be found, the new one is kept
            // without meter data.
            c.exec("UPDATE OS SET num_hidrometro = ?, leitura_hidrometro = ?, leitura_hidrometro_antigo = ?, "
                   "Diametro_Hidr = ?" + kOndeOSDoPedido,
                   db::Binds{s.text("num_hidrometro"), s.integer("leitura_hidrometro"),
                             s.integer("leitura_hidrometro_antigo"), s.text("Diametro_Hidr")} +
                       nova + db::Binds{p.numReq, p.ref});
        }
        // A team already recorded under the new number is left alone, since copying on top would
        // add to it. The team tables are keyed by number and year only.
        if (c.scalar("SELECT COUNT(*) FROM os_equipe WHERE num_os = ? AND ano_os = ?", nova).toInt() == 0)
            c.exec("INSERT INTO os_equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) "
                   "SELECT ?, ?, cod_equipe, cod_membro, cod_membro_exec FROM os_equipe WHERE num_os = ? AND ano_os = ?",
                   nova + supervisionada);
        // Copies the inspection questions with their answers, so the supervision panel shows them
        // for the new order as well.
        c.exec("INSERT INTO os_adicional08 (num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, "
               "resp04, resp05, resp06, resp07, resp08, resp09, resp10) "
               "SELECT ?, ?, cod_CadVistoria, OrdemExibicao, resp01, resp02, resp03, resp04, resp05, resp06, resp07, "
               "resp08, resp09, resp10 FROM os_adicional08 WHERE num_os = ? AND ano_os = ?",
               nova + supervisionada);
        // Which additional tables are filled depends on the sections of the request type, so
        // Atualiza_Tabelas must have set secoes before any order is written.
        if (NaturezaComAdicionais(e.natureza))
            InsereAdicionaisOS(c, e.secoes, e.codLigacao, p.refRequerimento, e.numero, qint16(e.ano),
                               UltimaLeituraOS::LeituraEData);
        ++e.saida.criadas;
        // With several orders issued, criadas counts them all while number, year and check digit
        // keep those of the last one.
        e.saida.numOS = e.numero;
        e.saida.anoOS = e.ano;
        e.saida.dvOS = Calcula_DVOS(e.numero, e.ano);
        e.saida.textoOS = NumeroOSSupervisao(e.numero, e.ano, e.saida.dvOS);
    }
    // The customer's data names the request, in the transaction.
    if (e.secoes.s13 && NaturezaComAdicionais(e.natureza))
        CarimbaDadosAdicionaisOS(c, e.codLigacao, p.numReq, p.ref);
}

// An order of this connection kind that makes another one needless.
bool jaTemOSSup(EstadoEmissaoSup &e, const QString &descricao)
{
    // Three cases count: an open inspection of this kind, a finished order of this kind that is no
    // inspection (states 1, 3 and 5: done, granted, concluded), or an open order with the very
    // natureza about to be issued. The last one reads e.natureza, so the caller has to set it
    // first.
    const db::Binds req{e.p.numReq, e.p.ref};
    const QString base = "SELECT COUNT(*) FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? ";
    const QString tipoLike = " AND natureza LIKE ? ESCAPE '\\'";
    if (e.c.scalar(base + "AND situacao = '0' AND natureza LIKE '%VISTORIA%'" + tipoLike,
                   req + db::Binds{contemSup(descricao)}).toInt() > 0)
        return true;
    if (e.c.scalar(base + "AND situacao IN ('1', '3', '5') AND natureza NOT LIKE '%VISTORIA%'" + tipoLike,
                   req + db::Binds{contemSup(descricao)}).toInt() > 0)
        return true;
    return e.c.scalar(base + "AND situacao = '0'" + tipoLike, req + db::Binds{contemSup(e.natureza)}).toInt() > 0;
}

void Busca_Natureza(EstadoEmissaoSup &e)
{
    db::Connection &c = e.c;
    const PedidoEmissaoSup &p = e.p;
    const db::Binds req{p.numReq, p.ref};
    const db::Rows tipos = c.query("SELECT cod_tipo_ligacao FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? "
                                   "AND data_ref_requerimento = ? ORDER BY cod_tipo_ligacao",
                                   req);
    // Without connection kinds nothing is issued; criadas stays 0 and the caller answers SemOS.
    if (tipos.isEmpty())
        return;
    // "S" and "X" issue one order per matching kind inside the loop, while "N" collects the texts
    // and issues a single order after it.
    const bool divide = p.divideNatureza == "S" || p.divideNatureza == "X";
    QString inspecionada;
    for (const db::Row &t : tipos) {
        const db::Rows s = c.query("SELECT natureza FROM OS" + kOndeOSDoPedido, supervisionadaDoPedido(p));
        // Skips the 15 characters of a prefix such as "VISTORIA 01/02:", leaving the connection
        // kind that was inspected.
        if (!s.isEmpty())
            inspecionada = s.front().text("natureza").mid(15).trimmed();
        const qint64 cod = t.integer("cod_tipo_ligacao");
        const db::Rows tl = c.query("SELECT descricao FROM Tipo_Ligacao WHERE cod_tipo_ligacao = ?", {cod});
        if (tl.isEmpty())
            throw RecusaEmissaoSup{u("Tipo de pedido ligação ") + zeros(cod, 3) + u(" não encontrado. Verifique...!")};
        const QString descricao = tl.front().text("descricao").trimmed();
        // Only the kind the supervised order inspected is followed up; the request's other kinds
        // are passed over.
        if (descricao != inspecionada)
            continue;
        if (!e.natureza.isEmpty()) {
            // Reached only when texts are being collected, since the divided issue empties
            // natureza after each kind.
            e.natureza = e.natureza.trimmed() + ", " + descricao;
        } else if (e.numVistorias > 0) {
            e.natureza = descricao;
            // Looks for the latest order of this kind only, so the inspections of one kind do not
            // advance the numbering of another.
            const db::Rows ult = c.query("SELECT natureza, situacao FROM OS WHERE num_requerimento = ? "
                                         "AND data_ref_requerimento = ? AND natureza LIKE ? ESCAPE '\\' "
                                         "ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                                         req + db::Binds{contemSup(e.natureza)});
            // A refused inspection (state 4) calls for the next one. In every other case natureza
            // stays the plain description, which makes the new order the service itself.
            if (!ult.isEmpty() && ult.front().text("situacao").trimmed() == "4" &&
                ult.front().text("natureza").contains("VISTORIA")) {
                // Takes the two digits after "VISTORIA ". From "VISTORIA 01/03: X" n is 1, and as
                // 3 is at least 2 the new text is "VISTORIA 02/03: X". After "VISTORIA 03/03: X"
                // the test 3 >= 4 fails and no further inspection is named.
                const int n = ult.front().text("natureza").mid(9, 2).toInt();
                if (e.numVistorias >= n + 1) {
                    e.natureza = "VISTORIA " + zeros(n + 1, 2) + "/" + e.tipo.text("emite_vistoria").left(2) + ": " +
                                 descricao;
                } else {
                    e.natureza.clear();
                    continue;
                }
            }
        } else {
            e.natureza = descricao;
        }
        if (divide) {
            // The search for an order that makes this one needless applies only to request types
            // with inspections; the others are issued directly.
            if (!(e.numVistorias > 0 && jaTemOSSup(e, descricao)))
                Atualiza_OS(e);
            e.natureza.clear();
        }
    }
    if (p.divideNatureza == "N")
        Atualiza_OS(e);
}

void Atualiza_Tabelas(EstadoEmissaoSup &e, const db::Row &requerimento)
{
    db::Connection &c = e.c;
    const qint64 codTipo = requerimento.integer("Tipo_requerimento");
    const db::Rows tipo = c.query("SELECT * FROM Tipo_requerimento WHERE cod_requerimento = ?", {codTipo});
    if (tipo.isEmpty())
        throw RecusaEmissaoSup{"Tipo de requerimento " + zeros(codTipo, 3) + u(" não encontrado. Verifique...!")};
    // Type, sections and number of inspections are stored first because Busca_Natureza and
    // Atualiza_OS read them from the shared state.
    e.tipo = tipo.front();
    e.secoes = SecoesOS::de(e.tipo.text("tipo_os").trimmed());
    const QString confirmada = requerimento.text("OSconfirmada").trimmed();
    const QString emite = e.tipo.text("emite_os").trimmed();
    // Refuses with an empty text, so the supervisor gets no message: the request's orders are not
    // confirmed, or its type issues none.
    if ((confirmada != "Y" && confirmada != "S") || emite == "F" || emite == "N")
        throw RecusaEmissaoSup{};
    // The first two characters hold how many inspections the type allows. A text that is not a
    // number gives 0, which switches the inspection handling off.
    e.numVistorias = e.tipo.text("emite_vistoria").left(2).toInt();
    const int tipoReq = int(e.tipo.integer("Tipo"));
    QString vistoria;
    // For kind 3 the service is named after the latest inspection, with its "VISTORIA 01/02:"
    // prefix cut off as in Busca_Natureza.
    if (tipoReq == 3) {
        const db::Rows v = c.query("SELECT natureza FROM OS WHERE tipo = 0 AND num_requerimento = ? "
                                   "AND data_ref_requerimento = ? AND natureza LIKE 'VISTORIA%' "
                                   "ORDER BY ano_os DESC, num_os DESC LIMIT 1",
                                   {e.p.numReq, e.p.ref});
        if (!v.isEmpty())
            vistoria = v.front().text("natureza").mid(15).trimmed();
    }
    e.natureza.clear();
    // Kind 1 can lead to none, one or several orders, so Busca_Natureza calls Atualiza_OS itself.
    // The other kinds issue exactly one attempt here.
    if (tipoReq == 1) {
        Busca_Natureza(e);
    } else {
        e.natureza = tipoReq == 3 && e.numVistorias > 0 ? vistoria : e.tipo.text("Descricao").trimmed();
        Atualiza_OS(e);
    }
}

} // namespace

std::optional<db::Row> RequerimentoEmissaoSup(db::Connection &c, qint32 numReq, const QString &ref)
{
    const db::Rows r = c.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                               {numReq, ref});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

bool Verifica_Espelho_Conta(db::Connection &c, qint32 numReq, const QString &ref)
{
    // Only entries with a value other than zero count, in state 0 or D; credits with a negative
    // value are included.
    return c.scalar("SELECT COUNT(*) FROM espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                    "AND (situacao = '0' OR situacao = 'D') AND valor <> 0",
                    {numReq, ref})
               .toInt() > 0;
}

bool PerguntaContasEmissaoSup(const db::Row &requerimento)
{
    // Both must hold to spare the question: the remark has to begin with the release text, not
    // merely contain it, and the request has to be in state 1.
    return !(requerimento.text("observacaoReq").startsWith(u("* Liberação da OS")) &&
             requerimento.integer("Situacao") == 1);
}

SaidaEmissaoSup Emite_OSSupervisao(db::Connection &c, const PedidoEmissaoSup &p)
{
    SaidaEmissaoSup saida;
    // Without a closed month there is no year to number the orders in.
    if (p.refRequerimento.trimmed().size() < 6) {
        saida.resultado = ResultadoEmissaoSup::Recusada;
        saida.beep = true;
        saida.mensagem = u("Data do último fechamento não cadastrado. Verifique...!");
        return saida;
    }
    // Each return below leaves before the commit, so nothing written up to that point is kept, the
    // delivery mark included.
    db::Transaction t(c);
    const db::Binds req{p.numReq, p.ref};
    const estados::ChaveReq chave{p.numReq, p.ref};
    // Under its hold, still in a state an issue may move (never a request
    // cancelled meanwhile) and, given one, the state the supervisor saw.
    db::Row requerimento;
    try {
        requerimento = estados::seguraRequerimento(c, chave, estados::AcaoReq::EmitirSupervisao, p.situacaoVista);
    } catch (const estados::EstadoMudou &x) {
        // A request that was removed meanwhile returns the untouched default result, without a
        // message.
        if (!x.removido()) {
            saida.resultado = ResultadoEmissaoSup::Recusada;
            saida.mensagem = x.texto();
        }
        return saida;
    }
    // Only a date still to come is "scheduled for later"; none (NULL or the
    // zero date) lets the order be issued.
    const QDateTime agenda = ParaDataHora(requerimento.value("data_agendamentoOS"));
    if (agenda.isValid() && agenda > kDataZeroServidor && agenda > QDateTime::currentDateTime()) {
        saida.resultado = ResultadoEmissaoSup::Agendada;
        return saida;
    }
    const int situacao = int(requerimento.integer("Situacao"));
    // An order still open blocks a new one, except when the request is in state 3, 5 or 96.
    if (situacao != 3 && situacao != 5 && situacao != 96 &&
        c.scalar("SELECT COUNT(*) FROM OS WHERE tipo = 0 AND situacao = '0' AND num_requerimento = ? "
                 "AND data_ref_requerimento = ?",
                 req)
                .toInt() > 0) {
        saida.resultado = ResultadoEmissaoSup::OSAberta;
        return saida;
    }
    if (situacao == 5)
        estados::marcaEntrega(c, chave, "Y");
    // The counter row is read with a lock and stays locked until the commit, so two issues at the
    // same time cannot start from the same number.
    const db::Rows contador =
        c.query("SELECT Num_os FROM UltNum_OrdemServico WHERE indice = 1" + c.dialect().forUpdate());
    if (contador.isEmpty()) {
        saida.resultado = ResultadoEmissaoSup::Recusada;
        saida.beep = true;
        saida.mensagem = u("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!");
        return saida;
    }
    // The order year comes from the reference month of the last closing, not from today's date, so
    // the two can differ around the turn of a year.
    EstadoEmissaoSup e{c, p, {}, {}, 0, qint32(requerimento.integer("Cod_ligacao")), 0, p.refRequerimento.left(4).toInt(),
                       {}, saida};
    // This yields the last number in use; Atualiza_OS adds one before it writes.
    e.numero = Busca_UltimoNumOS(qint32(contador.front().integer("Num_os")), qint16(e.ano), &c);
    try {
        Atualiza_Tabelas(e, requerimento);
    } catch (const RecusaEmissaoSup &x) {
        // The shared state writes straight into saida, so an order created before the refusal may
        // have left its number there. The reset keeps the caller from seeing an order that is
        // rolled back.
        saida = SaidaEmissaoSup{};
        saida.resultado = ResultadoEmissaoSup::Recusada;
        saida.mensagem = x.texto;
        return saida;
    }
    // With no order created the request keeps its state and the counter its value.
    if (saida.criadas == 0) {
        saida.resultado = ResultadoEmissaoSup::SemOS;
        return saida;
    }
    estados::moveRequerimento(c, chave, estados::AcaoReq::EmitirSupervisao);
    // Saves the last number tried, in the same transaction as the orders, so counter and orders
    // become visible together or not at all.
    c.exec("UPDATE UltNum_OrdemServico SET Num_os = ? WHERE indice = 1", {e.numero});
    t.commit();
    saida.resultado = ResultadoEmissaoSup::Emitida;
    return saida;
}

} // namespace rq::supervisao
