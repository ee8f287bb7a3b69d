// The closing's checks, questions and save over its value (see the header).

#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_seguintes.h"
#include "orders/closing/baixa_textos.h"
#include "orders/closing/baixa_commit.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/returns/critica.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/lote.h"
#include "platform/db/trava.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>

namespace rq::baixa {

// Checks the closing of a service order, puts its questions to the operator and writes it to the
// database in one transaction. ValidaFechamento stops at the first refusal, and along the way it
// normalizes typed economies and records choices in Decisoes; PerguntasFechamento then adds the
// follow-up orders to create. GravaFechamento takes both results, locks the request and order
// rows, compares them with what was loaded, and passes a shared Gravacao through the writing
// steps. A step that refuses returns false, which ends the save before the commit. Because later
// steps read situations, keys and flags set by earlier ones, the order of calls matters.
const char *const kRespostasVistoria =
    "SELECT a.*, cv.TipoResp01, cv.TipoResp02, cv.TipoResp03, cv.TipoResp04, cv.TipoResp05, cv.TipoResp06, "
    "cv.TipoResp07, cv.TipoResp08, cv.TipoResp09, cv.TipoResp10, cv.Pergunta AS pergunta, cv.Resp01 AS R01, "
    "cv.Resp02 AS R02, cv.Resp03 AS R03, cv.Resp04 AS R04, cv.Resp05 AS R05, cv.Resp06 AS R06, cv.Resp07 AS R07, "
    "cv.Resp08 AS R08, cv.Resp09 AS R09, cv.Resp10 AS R10 FROM OS_Adicional08 a INNER JOIN OS_CadVistoria cv ON "
    "a.cod_CadVistoria = cv.cod_CadVistoria WHERE a.num_os = ? AND a.ano_os = ? ORDER BY a.OrdemExibicao NULLS FIRST, "
    "a.cod_CadVistoria";

namespace {

const char *kTitulo = "Controle de Dados";

// Both flags must be set. Besides being passed to the request's state step, the result decides in
// confereMapa whether a missing map position is refused with a critique line.
bool remoto(const EstadoBaixa &e) { return e.vUsaReqRemoto && e.vBaixaReqRemoto; }

// The usual refusal: the critique line in a remote run, else the message
// with " Verifique...!".
Recusa recusa(const QString &critica, int aba, const QString &caixa, bool beep = true)
{
    Recusa r;
    r.critica = critica;
    r.texto = critica + " Verifique...!";
    r.aba = aba;
    r.caixa = caixa;
    r.beep = beep;
    return r;
}

// A date box as stored: the server's zero date when empty or no date.
QVariant dataGravada(const Digitado &c)
{
    // An empty box and a text that DataDaCaixa cannot turn into a valid date end up as the same
    // stored value, so the column does not tell them apart. A valid date is stored as the start of
    // that day.
    if (c.vazio())
        return kDataZeroServidor;
    const QDate d = DataDaCaixa(c.texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// An hour box as stored: the time on the server's zero date.
QVariant horaGravada(const Digitado &c)
{
    // An hour that cannot be read is stored as 00:00, the same value as a typed midnight. The date
    // part is fixed, so the start and end hours can be compared with each other but do not say on
    // which day they fell.
    const QTime t = HoraDaCaixa(c.texto);
    return QDateTime(kDataZeroServidor.date(), t.isValid() ? t : QTime(0, 0));
}

// Asks for confirmation when the reading typed for the old meter lies further above the last known
// reading than the average consumption. It applies when a user row is loaded, the meter number
// differs from the registered one and the old reading was filled in; otherwise it passes without
// touching the database.
std::optional<Recusa> confereResiduo(db::Connection &contas, const EstadoBaixa &e, const Fechamento &f,
                                     const Conversa &conversa)
{
    const db::Row &u = e.rsUsuario;
    if (!temLinha(u) || f.hidrometro.trimmed() == u.text("hidrometro").trimmed() || f.leituraAnterior.vazio())
        return {};
    // Text that is not a number becomes 0 here. With 0 the lookup below is skipped, both terms
    // stay 0 and the residue is 0, so the question appears only if the average is negative.
    const qint64 final = f.leituraAnterior.texto.trimmed().toLongLong();
    qint64 ultima = 0;
    if (final != 0) {
        // The starting point is the reading kept in the user row, of which the first nine
        // characters count. The month's own reading, queried next, may replace it.
        ultima = u.text("leitura14").left(9).trimmed().toLongLong();
        const db::Rows l = contas.query(
            "SELECT leitura, data_leitura FROM leitura_e_outros WHERE cod_ligacao = ? AND data_ref = ? AND "
            "cod_servico = 1 AND situacao <> '0' LIMIT 1",
            {u.integer("cod_ligacao"), e.vData_RefProc});
        const QDate exec = DataDaCaixa(f.dataExecutado.texto);
        // The month's reading replaces the one in the user row only if it was taken before the
        // execution day. A reading dated on that day or later is ignored, since by then the meter
        // may already have been exchanged.
        if (!l.isEmpty() && l.front().dateTime("data_leitura").date() < exec)
            ultima = l.front().integer("leitura");
    }
    // With a typed reading of 150, a last reading of 120 and an average of 20, the residue is 30
    // and the question appears. A residue equal to the average passes, and so does a negative one
    // when the average is zero or more. Answering no returns a refusal with empty texts, because
    // the operator has just seen the reason.
    const qint64 residuo = final - ultima;
    if (residuo > u.integer("Cons_medio") &&
        !conversa.confirma({rq::u("Atenção...!\n\nO RESÍDUO gerado pelo lançamento da troca de hidrômetro foi \nMAIOR "
                                  "que a MÉDIA (") +
                                QString::number(residuo) + rq::u("m3)\n\nConfirma a leitura do hidrômetro ANTIGO: ") +
                                f.leituraAnterior.texto + "?",
                            kTitulo}))
        return Recusa{{}, {}, 16, kTitulo, -1, {}, false};
    return {};
}

std::optional<Recusa> confereSeguintesEMestre(const EstadoBaixa &e, const Fechamento &f, const Conversa &conversa)
{
    // One question covers the whole list and a no ends the closing. Agreeing does not yet create
    // anything: PerguntasFechamento asks again for each follow-up, and gravaSeguintes creates
    // those that were kept.
    if (!f.seguintes.isEmpty() && f.seguintesAtivos) {
        QStringList linhas;
        for (const Seguinte &s : f.seguintes)
            linhas << " - " + s.linha.left(34);
        if (!conversa.confirma({u("ATENÇÃO!\rA baixa dessa O.S está solicitando a emissão de uma O.S para o(s) "
                                  "serviço(s) abaixo.\r\r") +
                                    linhas.join("\r") + u("\r\rConfirma a emissão?"),
                                "Controle de emissão de O.S"}))
            return Recusa{{}, "Processo interrompido!", 64, "Controle de emissão de O.S", -1, {}, false};
    }
    // The remaining checks concern a connection that depends on a master connection. They demand
    // the master's code first and then, unless vControle043 is "03", a meter number for the
    // dependent connection.
    if (!f.comMestre)
        return {};
    if (f.ligacaoMestre.vazio())
        return Recusa{u("Código de ligação mestre em branco."),
                      u("É necessário informar o código da ligação mestre. Verifique...!"), 16, kTitulo, 0,
                      "CmdAddHidrom_Mestre"};
    if (e.vControle043.trimmed() != "03" && f.hidrometro.trimmed().isEmpty()) {
        const QString t = u("É necessário informar o número do hidrômetro por se tratar de uma ligação dependente de "
                            "uma ligação mestre.");
        // Outside an inspection order the missing meter number stops the closing and points at its
        // box. For an inspection order only the critique field is filled and passed to avisa, and
        // the check then returns no refusal.
        if (!e.vOSVistoria)
            return recusa(t, 0, "TxtNum_hidrometro");
        // An inspection order goes on: told in a remote run only.
        Recusa r;
        r.critica = t;
        conversa.avisa(r);
    }
    return {};
}

// Keeps the map position whole: either none of its parts is filled or all the required ones are.
// An empty position is refused only where it is demanded, and a filled one for a connection still
// to be created is also checked against the database. The parts required depend on the route type.
std::optional<Recusa> confereMapa(db::Connection &contas, const EstadoBaixa &e, const Fechamento &f,
                                  const Conversa &conversa)
{
    // The position is demanded for a connection request whose connection does not exist yet, when
    // integration is on and the request type informs "T" or "A". In other cases an empty position
    // passes.
    const bool exigido = e.vPossuiLigacao.trimmed() == "N" && e.vPedidoLigacao && e.vNivelIntegSist >= 1 &&
                         (e.vInformaContasConsumo.trimmed() == "T" || e.vInformaContasConsumo.trimmed() == "A");
    const QString zona = f.zona.trimmed();
    const QString incompleto = u("Mapa cadastral incompleto.");
    const QString semMapa = u("É necessário informar o mapa cadastral.");
    const bool rota1 = e.vTipoRotaLeit.trimmed() == "1";
    if (rota1) {
        // For this route type the position is zone, sub-route and sequence, and a number of zero
        // counts as missing. Zone "01" with sub-route 3 and sequence 0 is therefore incomplete,
        // while an empty zone with both numbers at zero counts as nothing typed.
        const bool algum = !zona.isEmpty() || f.subRota.valor() > 0 || f.sequencia.valor() > 0;
        if (algum) {
            if (zona.isEmpty() || f.subRota.valor() == 0 || f.sequencia.valor() == 0)
                return recusa(incompleto, 0, "Txtquadrante_zona");
        } else if (exigido) {
            if (remoto(e))
                return recusa(semMapa, 0, "Txtquadrante_zona");
            // Past the remote case, an inspection order may go on without a map position, and
            // other orders are refused. The other route type, further down, makes no such
            // exception and refuses an inspection order too.
            if (!e.vOSVistoria)
                return Recusa{{}, semMapa + " Verifique...!", 16, kTitulo};
            conversa.avisa(Recusa{});
        }
    } else {
        // Here the position is zone, block, lot, sub-route and sector. A sub-route or sector of
        // zero does not by itself count as something typed, but once another part is filled only
        // an empty box makes the position incomplete, so a typed zero is accepted there.
        const bool algum = !zona.isEmpty() || !f.quadra.vazio() || !f.lote.vazio() || f.subRota.valor() > 0 ||
                           f.setor.valor() > 0;
        if (algum) {
            if (zona.isEmpty() || f.quadra.vazio() || f.lote.vazio() || f.subRota.vazio() || f.setor.vazio())
                return recusa(incompleto, 0, "Txtquadrante_zona");
        } else if (exigido) {
            return recusa(semMapa, 0, "Txtquadrante_zona");
        }
    }
    if (!zona.isEmpty() && !e.vRequerimentoConcluido && e.vPedidoLigacao && e.vNivelIntegSist > 0 &&
        (e.vInformaContasConsumo.trimmed() == "A" || e.vInformaContasConsumo.trimmed() == "T") &&
        e.vPossuiLigacao.trimmed() == "N") {
        // An empty text means the route was accepted. With route type "1" the sector and block go
        // in as 0, because that type has no such parts and whatever is left in those boxes must
        // not affect the check.
        QString t = rota1 ? RecusaRotaLeitura(contas, zona, f.subRota.valor(), 0, 0)
                          : RecusaRotaLeitura(contas, zona, f.subRota.valor(), f.setor.valor(), f.quadra.valor());
        // Asked only once the route is accepted, so the operator sees the route problem first. As
        // above, the parts that route type "1" does not use are replaced with zeros instead of
        // being read from their boxes.
        if (t.isEmpty())
            t = rota1 ? RecusaLigacaoMapa(contas, zona, f.subRota.valor(), 0, 0, "0", 0, "0", f.sequencia.valor())
                      : RecusaLigacaoMapa(contas, zona, f.subRota.valor(), f.setor.valor(), f.quadra.valor(),
                                          f.subQuadra.trimmed(), f.lote.valor(), f.subLote.trimmed(),
                                          f.sequencia.valor());
        if (!t.isEmpty())
            return Recusa{{}, t, 16, kTitulo, 0, "Txtquadrante_zona"};
    }
    return {};
}

// Checks the requested registration changes and fills Decisoes for the save. The closing is taken
// by non-const reference because empty economy boxes are rewritten in place, and the later steps
// must see the rewritten values.
std::optional<Recusa> confereAlteracoes(const EstadoBaixa &e, Fechamento &f, const Conversa &conversa, Decisoes &d)
{
    if (f.altEconomias) {
        Economias &a = f.economiasAlt;
        // Pointers to the boxes, not copies, so the loop below changes the closing itself. Each
        // pair holds a category's number of economies and its type.
        const std::pair<Digitado *, Digitado *> categorias[] = {
            {&a.dom, &a.tipoDom}, {&a.com, &a.tipoCom}, {&a.ind, &a.tipoInd}, {&a.pub, &a.tipoPub}, {&a.out, &a.tipoOut}};
        int soma = 0;
        for (const auto &[eco, tipo] : categorias) {
            // Both the typed and the shown value are set, so they do not disagree afterwards. A
            // category left blank becomes "000" with type "000" and adds nothing to the sum.
            for (Digitado *b : {eco, tipo})
                if (b->vazio())
                    b->digitado = b->texto = "000";
            // A type has no meaning without economies. With a count of "000" and a type of "002",
            // the type is reset to "000"; with a count of "002" and a type of "001", both stay and
            // 2 is added to the sum.
            if (eco->texto.trimmed() == "000")
                tipo->digitado = tipo->texto = "000";
            soma += eco->valor();
        }
        // At least one category must have economies, otherwise the change would leave the
        // connection with none. The sum is enough to tell, since blank boxes were already turned
        // into zeros.
        if (soma == 0)
            return Recusa{u("É necessário informar alguma econômia."),
                          u("É necessário informar alguma economia. Verifique...!"), 16, kTitulo, 6, "MskEconomia_dom2",
                          false};
    }
    if (f.altServico && !f.servicoEscolhido)
        return recusa(u("É necessário informar o serviço."), 6, "CmbServico", false);
    if (f.altCobranca && !f.cobrancaEscolhida)
        return recusa(u("É necessário informar o tipo de cobrança."), 6, "Cmb_AltTipo_Cobranca", false);

    // Economies against a meter exchange (written in the transaction).
    const QString &hidrometro = f.hidrometro;
    // Runs when a meter number was typed that differs from the registered one and both settings
    // allow economies to change in a closing. The comparison uses the text as typed, without
    // trimming, unlike the one in confereResiduo.
    if (e.vAlteraEconomiaBaixa && e.vTipoAlteraEconomia && !hidrometro.trimmed().isEmpty() &&
        hidrometro != e.rsUsuario.text("Hidrometro")) {
        // Pads the stored number to three digits so that it can be compared with the text of the
        // box: a stored 2 becomes "002", which is the form EconomiaDaCaixa gives.
        const auto tres = [](qint64 v) { return QString::number(v).rightJustified(3, '0'); };
        // Only the residential count and type are compared. If both are still as registered, the
        // operator must confirm going on without a change, and a no leads back to that box.
        if (tres(e.rsUsuario.integer("economia_dom")) == EconomiaDaCaixa(f.economias.dom.texto) &&
            tres(e.rsUsuario.integer("tipo_dom")) == EconomiaDaCaixa(f.economias.tipoDom.texto)) {
            if (!conversa.confirma({u("Atenção...!\r\rNúmero do hidrômetro modificado.\nVerifique o tipo de "
                                      "economia/sub-categoria!\r\rDeseja continuar sem alteração?\n"),
                                    kTitulo}))
                return Recusa{{}, {}, 16, kTitulo, 0, "MskEconomia_domiciliar", false};
            // Nothing is written during the checks. The flag makes gravaEconomiasEHidrometro
            // record an audit entry inside the transaction, so the operator's confirmation is kept
            // only if the closing itself is.
            d.grava530 = true;
        }
        // Set whether or not the economies changed: once the meter differs and the settings allow
        // it, the save stores the order's economies in OS_ADICIONAL10.
        d.gravaAdicional10 = true;
    }
    return {};
}

} // namespace

// Splits a line of the follow-up list into its parts through LeLinhaSeguinte. The whole line is
// kept as well, because the confirmation in confereSeguintesEMestre shows its first 34 characters,
// while the parts are what a CriaRequerimento_OS hook receives.
Seguinte LeSeguinte(const QString &linha, int tipo)
{
    const LinhaSeguinte l = LeLinhaSeguinte(linha);
    Seguinte s;
    s.tipo = tipo;
    s.linha = linha;
    s.descricao = l.requerimento;
    s.solicitante = l.solicitante;
    s.observacao = l.observacao;
    return s;
}

// Builds the question without asking it. The save does not talk to the operator: when the answer
// is needed and Decisoes has none, estadoDoRequerimento throws PerguntaCancelamento, and a later
// attempt can carry the answer in cancelaPorVistoria.
Pergunta PerguntaCancelaPorVistoria()
{
    return {u("Atenção...! Última ORDEM DE SERVIÇO para VISTORIA baixada como indeferido. O sistema irá cancelar o "
              "requerimento. Confirma?"),
            kTitulo};
}

// Tests only that something other than spaces was typed. Whether the number exists is found out in
// the save, by seguraLinhas and confereLinhas.
std::optional<Recusa> ConfereChave(const QString &numOS)
{
    if (!numOS.trimmed().isEmpty())
        return {};
    Recusa r = recusa("Nenhuma OS informada.", 0, "MskNum_OS");
    r.osCritica = "-";
    return r;
}

// Runs the checks in a fixed order and returns the first refusal, or nothing when the closing may
// go on. It can change f, through the economy boxes, and d, so the same two objects have to be
// handed to GravaFechamento afterwards.
std::optional<Recusa> ValidaFechamento(db::Connection &contas, const EstadoBaixa &e, Fechamento &f,
                                       const Conversa &conversa, Decisoes &d)
{
    if (f.dataTermino.vazio()) {
        Recusa r({}, u("Informe uma data de término...!"), 64, kTitulo, -1, "MskData_OS_Termino", false);
        r.limpa = true;
        return r;
    }
    // A rejected order needs both an observation and an impediment. The impediment is checked here
    // only for having been chosen; gravaOrdem checks that it still exists when it locks its row.
    if (!f.executada) {
        if (f.observacao.vazio())
            return recusa(u("É necessário informar alguma observação quando a OS for indeferida."), 0, "TxtObservacao");
        if (!f.impedimento)
            return Recusa{{}, u("É necessário informar algum impedimento quando a OS for indeferida. Verifique...!"),
                          16, kTitulo, 0, "Cmbimpedimentos"};
    }
    // 6: the residue a meter exchange leaves; 7 and 8: follow-ups, master connection.
    if (auto r = confereResiduo(contas, e, f, conversa))
        return r;
    if (auto r = confereSeguintesEMestre(e, f, conversa))
        return r;
    // 9 and 10: who executed it, when, and the map position.
    if (f.executada) {
        // The map position is checked for executed orders only, after the date and the team, and
        // only when the closing carries a map. A rejected order skips this whole block.
        if (f.dataExecutado.vazio() || f.equipe.isEmpty())
            return recusa(u("É necessário informar a data da execução e quem a executou."), 0, "MskData_OS_Executado");
        if (f.comMapa)
            if (auto r = confereMapa(contas, e, f, conversa))
                return r;
    }
    // 11: economies are stored as "000", never empty (EconomiaDaCaixa).
    // 12 and 13: registration-change items, economies against a meter exchange.
    return confereAlteracoes(e, f, conversa, d);
}

// Collects the answers the save will need, before any transaction is open, so no row stays locked
// while the operator reads a question. A no here never refuses the closing; it only leaves
// something out of Decisoes.
void PerguntasFechamento(const EstadoBaixa &e, const Fechamento &f, const Conversa &conversa, Decisoes &d)
{
    if (f.executada && e.vReqControle050 &&
        conversa.confirma({u("Liberar próxima vistoria automáticamente caso exista?"), kTitulo})) {
        d.liberaVistoria = true;
        d.numeroVistoria = NumeroRequerimentoImpressao(qint32(e.rsRequerimento.integer("num_requerimento")),
                                                       e.rsRequerimento.text("data_ref_requerimento"));
    }
    if (!f.seguintesAtivos)
        return;
    for (const Seguinte &s : f.seguintes) {
        bool cria = conversa.confirma(
            {u("Atenção...! A baixa desta OS gera a criação de uma nova OS\rDeseja prosseguir?"), "Controle de OS"});
        // A first no is not enough to drop the follow-up: the operator must also type CONFIRMADO,
        // in upper or lower case. Any other answer, an empty one included, sets cria back to true.
        // Typing "confirmado" drops it; typing "sim" creates it.
        if (!cria)
            cria = conversa
                       .digita({u("Se Você realmente deseja NÂO criar uma nova OS na baixa desta, digite CONFIRMADO."),
                                {}, true})
                       .toUpper() != "CONFIRMADO";
        // Kept follow-ups are appended and the list is not cleared first. The caller must pass a
        // Decisoes whose list is empty, or a second round of questions would add the same
        // follow-ups again.
        if (cria)
            d.seguintes.push_back(s);
    }
}

// Serves a query from the results read together with the locked rows when its SQL text and binds
// match exactly, and otherwise runs it. A caller that builds the SQL or the binds differently
// still gets a correct result, but pays for another round trip.
db::Rows LidoComOS(EstadoBaixa &e, db::Connection &c, const QString &sql, const db::Binds &binds)
{
    for (auto i = e.vLidosComOS.begin(); i != e.vLidosComOS.end(); ++i)
        if (i->first.sql == sql && i->first.binds == binds) {
            // The result is moved out and its entry erased, so it is given out once and a second
            // request reads the database again, seeing whatever was written in between. The
            // function returns right after the erase because the iterator is no longer valid.
            const db::Rows r = std::move(i->second);
            e.vLidosComOS.erase(i);
            return r;
        }
    return c.query(sql, binds);
}

// Puts an order under supervision the first time it is closed, if its request type asks for that
// and names a supervisor. True means that the order and the request were already changed in the
// database, so situacaoDaOrdem must read their states again; false leaves the closing to its
// normal course.
bool VerificaSupervisaoOS(db::Connection &c, const EstadoBaixa &e, bool executada, const db::Row &ajustes)
{
    if (ajustes.names().isEmpty())
        return false;
    const qint64 supervisor = ajustes.integer("cod_supervisor_os");
    if (supervisor <= 0 || ajustes.text("supervisionar").trimmed() != "S")
        return false;
    // The loaded order's key: the number box holds a request number after a lookup by request.
    const db::Binds chave{e.numOS(), e.anoOS()};
    // An order that already has a supervision row is not sent again. Without this test, closing it
    // again after the supervision would start another one.
    if (c.scalar("SELECT 1 FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ? LIMIT 1", chave).isValid())
        return false;
    c.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, "
           "cod_supervisor_encaminhado, situacao) VALUES (0, ?, ?, ?, '', ?, 0, 0)",
           chave + db::Binds{QString::number(supervisor), QDate::currentDate().startOfDay()});
    // Both rows were taken under their holds by the closing (the request
    // first); their states move through the tables of states.
    const estados::ChaveReq pedido{qint32(e.rsRequerimento.integer("num_requerimento")),
                                   e.rsRequerimento.text("data_ref_requerimento")};
    // The order gets its final situation at once, "3" when executed and "4" when rejected,
    // together with the supervision mark "S". That mark is what makes situacaoDaOrdem look for a
    // finished supervision at the next closing.
    estados::moveOSPara(c, {e.numOS(), e.anoOS(), estados::ChaveReq{e.vNumRequerimentoOS, e.vDataRefRequerimentoOS}},
                        estados::AcaoOS::Baixar, executada ? "3" : "4", {{"supervisao", "S"}});
    // An executed order moves its request from 95 to 96, and from any other state to 3. A rejected
    // order does not ask for a state move here and goes through marcaEntrega instead.
    if (executada)
        estados::moveRequerimento(c, pedido, estados::AcaoReq::BaixaDaOS,
                                  e.rsRequerimento.integer("Situacao") == 95 ? 96 : 3,
                                  {{"ArqGeradoContasConsumo", "N"}});
    else
        estados::marcaEntrega(c, pedido, "N");
    return true;
}

// Tells whether rejecting this order also rejects its request. The request type must say so with
// "S", and the request must have no other order.
bool VerificaIndefereReqOS(db::Connection &c, qint64 tipo, qint32 num, const QString &ref)
{
    const QVariant indefere =
        c.scalar("SELECT IndefereReq_AoIndeferirOS FROM tipo_requerimento WHERE cod_requerimento = ?", {tipo});
    if (indefere.toString().trimmed() != "S")
        return false;
    // The count includes the order being closed, so exactly 1 means it is the only one. With two
    // orders the result is false and the request stays open for the other.
    return c.scalar("SELECT COUNT(*) FROM os WHERE num_requerimento = ? AND data_ref_requerimento = ?", {num, ref})
               .toLongLong() == 1;
}

namespace {

// One save's shared pieces, passed from step to step.
struct Gravacao {
    db::Connection &c;
    EstadoBaixa &e;
    const Fechamento &f;
    Decisoes &d;
    const GanchosFechamento &g;
    ApoioGravacao &a;
    ResultadoGravacao &r;
    // Number and year of the order, parsed once in GravaFechamento and used by every later key.
    qint32 nOS = 0, aOS = 0;
    // chaveOS is known from the start. The other two are filled by confereLinhas from the locked
    // row, so steps before it cannot use them. chaveOSReq is the order's key followed by the
    // request's, and queries that take it must list their placeholders in that sequence.
    db::Binds chaveOS, chaveReq, chaveOSReq;
    QString agora, operador;
    QString critica; // the reading critique's read, sent ahead
    // Results in the order of the reads listed in seguraLinhas: the first holds the request type's
    // settings, and the others are passed on to vLidosComOS.
    std::vector<db::Rows> ajustes;
    db::Rows rq;
    int tipoReq = 0;
    // Working copy of the request's state. The steps change it in memory, and estadoDoRequerimento
    // writes it near the end.
    EstadoPedido req;
    // situacaoOS is the situation the order should have, and situacaoOSGravada the one its row
    // holds now. gravaOrdem compares them to tell whether a state move is needed, so any step that
    // changes the row directly must update both.
    QString situacaoOS, supervisao, situacaoOSGravada;
    int situacaoReqGravada = 0;
    bool dividida = false;
    std::optional<db::Binds> lote;
    // Stays 0 unless gravaClassificacoesEOrcamento finds a connection type named like the order's
    // nature.
    qint64 tipoLigacao = 0;

    // Rolled back, with what the window tells after it.
    bool recusa(Recusa rec = Recusa({}, {}, 16, QStringLiteral("Controle de Dados"), -1, {}, false))
    {
        // Destroying the uncommitted transaction undoes all its writes and frees the locks before
        // the refusal is handed over. Nothing may be written through the connection for this save
        // afterwards, so callers return the false at once.
        a.transacao.reset();
        r.recusa = std::move(rec);
        return false;
    }
};

// 16: the order's request and then the order as they are now, held until
// the end (the request first, as every writer of both holds them); a row
// another workstation holds refuses as the translator's "registro
// bloqueado", told after the rollback. The request is the one the window
// loaded the order of; of an order number issued twice, without a load,
// the lowest (as the load takes it). The request type's settings and the
// reads keyed by the order (no step before them writes their tables) go in
// the same round trip.
db::Rows seguraLinhas(Gravacao &g)
{
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    // The loaded row is reused if it belongs to the number and year being closed, which saves a
    // query. It is used here just to learn the request's key; the values that count come from the
    // locked rows.
    const db::Rows dono =
        temLinha(e.rsOS) && e.rsOS.integer("num_os") == g.nOS && e.rsOS.integer("ano_os") == g.aOS
            ? db::Rows{e.rsOS}
            : c.query("SELECT num_requerimento, data_ref_requerimento FROM OS WHERE num_os = ? AND ano_os = ? ORDER BY "
                      "num_requerimento NULLS LAST, data_ref_requerimento NULLS LAST LIMIT 1",
                      g.chaveOS);
    // No such order: the empty result makes confereLinhas refuse with the message that the number
    // was not found.
    if (dono.isEmpty())
        return {};
    const estados::ChaveReq chaveDono{qint32(dono.front().integer("num_requerimento")),
                                      dono.front().text("data_ref_requerimento")};
    // The position in this list matters. The first entry must remain the type's settings, because
    // confereLinhas takes the first result as such; further reads belong after it. The SQL and
    // binds must equal those the later step uses, or LidoComOS will not find the result.
    const std::vector<db::Read> junto{
        {"SELECT resposta_vistoria, Resposta_Vistoria_ObsReq, cod_supervisor_os, supervisionar, TrataHD_Dif, "
         "Informa_Contas_e_Consumo FROM tipo_requerimento WHERE cod_requerimento = (SELECT tipo_requerimento FROM "
         "Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
         {dono.front().value("num_requerimento"), dono.front().value("data_ref_requerimento")}},
        {g.critica, g.chaveOS},
        {kExisteAdicional02, g.chaveOS},
        {kExisteAdicional07, g.chaveOS},
        {kRespostasVistoria, g.chaveOS},
        // Keyed as the satellites' step asks for it.
        {kPedidoLigacaoCommit, {chaveDono.num, chaveDono.ref}},
        // The request's orders for its next state: nothing before that step
        // changes them but this order's own row, whose situation it knows.
        LeituraOrdens(chaveDono.num, chaveDono.ref)};
    // The order restricted to the request held with it, so the order written
    // is the one whose request is held even where an order number was
    // issued twice; both in one round trip, the request's row locked first.
    // A row gone or moved on is refused as not found.
    const estados::RequerimentoEOS held =
        estados::seguraRequerimentoEOS(c, chaveDono, estados::AcaoReq::BaixaDaOS, {g.nOS, g.aOS, chaveDono},
                                       estados::AcaoOS::Baixar, junto, g.ajustes);
    if (held.req)
        g.rq = {*held.req};
    // Starts at 1 to leave out the settings, which confereLinhas takes directly. Each remaining
    // result is stored with the read that produced it, since that pair is the key LidoComOS
    // searches by.
    for (size_t i = 1; i < g.ajustes.size(); ++i)
        e.vLidosComOS.push_back({junto[i], g.ajustes[i]});
    return held.os ? db::Rows{*held.os} : db::Rows{};
}

// The rows held against what the window loaded; false refused.
bool confereLinhas(Gravacao &g, const db::Rows &os)
{
    EstadoBaixa &e = g.e;
    if (os.isEmpty())
        return g.recusa({u("Número de O.S. não encontrada."), u("Número de OS não encontrada. Verifique...!"), 16,
                         kTitulo, -1, "MskNum_OS", true, ""});
    // Another workstation committed a closing of this order after it was
    // loaded here: refused, so this clerk sees it before replacing it.
    if (!e.rsOS.names().isEmpty() && AlteradaDesdeACarga(e.rsOS, os.front()))
        return g.recusa({u("O.S baixada ou alterada em outra estação depois de carregada."),
                         u("Esta OS foi baixada ou alterada em outra estação depois de carregada nesta tela. Carregue-a "
                           "novamente e confira antes de gravar. Verifique...!"),
                         16, kTitulo, -1, "MskNum_OS"});
    // From here on the state object holds the locked row instead of the loaded one. This must come
    // after the comparison above, which needs the loaded values.
    e.rsOS = os.front();
    e.vNumRequerimentoOS = qint32(e.rsOS.integer("num_requerimento"));
    e.vDataRefRequerimentoOS = e.rsOS.text("data_ref_requerimento");
    g.chaveReq = {e.vNumRequerimentoOS, e.vDataRefRequerimentoOS};
    // The order's whole key: its number alone may name another request's.
    g.chaveOSReq = g.chaveOS + g.chaveReq;
    if (g.rq.isEmpty())
        return g.recusa({u("Número de requerimento não encontrado."),
                         u("Número de requerimento não encontrado. Verifique...!"), 16, kTitulo, -1, "MskNum_OS"});
    // Concluded, cancelled or transferred on another workstation since the
    // load: the clerk was never told that a correction would only be filed
    // with the request. Told now from the row held, nothing written.
    const int sitAgora = int(g.rq.front().integer("Situacao"));
    // The same three cases let situacaoDaOrdem leave the order's situation alone: 7, 6, or 5 with
    // the file mark "S". A window that already knew of the conclusion is allowed through, since
    // its operator could see it when the order was loaded.
    const bool concluido = sitAgora == 7 || sitAgora == 6 ||
                           (sitAgora == 5 && g.rq.front().text("ArqGeradoContasConsumo").trimmed() == "S");
    if (concluido && !e.vRequerimentoConcluido)
        return g.recusa({u("Requerimento concluído em outra estação depois de carregada."),
                         u("ATENÇÃO...! O requerimento desta OS foi concluído, cancelado ou transferido em outra "
                           "estação depois de carregada nesta tela: qualquer modificação ficará apenas arquivada no "
                           "requerimento. Carregue-a novamente e confira antes de gravar."),
                         16, kTitulo, -1, "MskNum_OS"});
    // Moved on elsewhere since the load (another order of it closed, its
    // orders issued): the closing rules decided from a state that is no
    // longer there.
    if (temLinha(e.rsRequerimento) && e.rsRequerimento.integer("num_requerimento") == e.vNumRequerimentoOS &&
        e.rsRequerimento.text("data_ref_requerimento") == e.vDataRefRequerimentoOS &&
        int(e.rsRequerimento.integer("Situacao")) != sitAgora) {
        const QString t = estados::EstadoMudou::doRequerimento({e.vNumRequerimentoOS, e.vDataRefRequerimentoOS},
                                                                estados::descricaoRequerimento(sitAgora))
                              .texto();
        return g.recusa({t, t, 16, kTitulo, -1, "MskNum_OS"});
    }
    // Replaced only after the loaded state was compared with the locked one. The later steps then
    // decide from a row that no other workstation can change before the transaction ends.
    e.rsRequerimento = g.rq.front();
    // Without a settings row this becomes an empty row. VerificaSupervisaoOS then returns false,
    // and GravaFechamento leaves informaContas as it was.
    e.vAjustesTipo = g.ajustes.empty() ? db::Row() : g.ajustes.front().value(0);
    g.tipoReq = int(e.rsRequerimento.integer("tipo_requerimento"));
    g.req.situacao = int(e.rsRequerimento.integer("Situacao"));
    g.req.arqGerado = e.rsRequerimento.text("ArqGeradoContasConsumo").trimmed();
    g.req.deferimento = e.rsRequerimento.text("deferimento");
    g.req.observacao = e.rsRequerimento.text("Observacao");
    return true;
}

// 13, 14, 17 and 18: what the checks decided, the additional fields, a
// meter already on another connection.
bool gravaEconomiasEHidrometro(Gravacao &g)
{
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    const Economias &x = g.f.economias;
    // Written when the operator confirmed keeping the residential economies despite a new meter.
    // It records the values of the boxes, under the connection of the loaded user row.
    if (g.d.grava530)
        Grava_AuditoriaEm(c, QString::number(e.rsUsuario.integer("cod_ligacao")), "530", " ", "", "", g.agora,
                          "Economia Dom: " + EconomiaDaCaixa(x.dom.texto) + " e Tipo Dom: " + EconomiaDaCaixa(x.tipoDom.texto),
                          "0", "N", g.operador, estado().NomeExecutavel, g.a.janela);
    if (g.d.gravaAdicional10)
        c.write("INSERT INTO OS_ADICIONAL10 (Num_os, Ano_os, Num_requerimento, Data_ref_requerimento, Cod_ligacao, "
                "Economia_dom, Tipo_dom, Economia_com, Tipo_com, Economia_ind, Tipo_ind, Economia_pub, Tipo_pub, "
                "Economia_out, Tipo_out) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {g.nOS, g.aOS, e.vNumRequerimentoOS, e.vDataRefRequerimentoOS.toInt(), e.rsUsuario.integer("cod_ligacao"),
                 x.dom.valor(), x.tipoDom.valor(), x.com.valor(), x.tipoCom.valor(), x.ind.valor(), x.tipoInd.valor(),
                 x.pub.valor(), x.tipoPub.valor(), x.out.valor(), x.tipoOut.valor()});
    if (e.vTemDadosAdicionais)
        if (const auto repetido = GravaAdicionais(c, {e.vNum_Requerimento, e.vData_Ref_Requerimento, e.vCod_Ligacao},
                                                  g.f.adicionais))
            return g.recusa({*repetido, *repetido, 16, kTitulo, 11, "MSFlexGrade"});
    const QString hidrometro = g.f.hidrometro.trimmed();
    const QString informa = e.vInformaContasConsumo.trimmed();
    if (!hidrometro.isEmpty() && !e.vRequerimentoConcluido && e.vNivelIntegSist > 0 && (informa == "T" || informa == "A")) {
        // The request's own connection is left out of the search, so keeping its meter is not
        // taken for a duplicate. A request without a connection has nothing to leave out and
        // passes 0.
        const qint64 excluir = e.vPossuiLigacao.trimmed() == "N" ? 0 : e.rsRequerimento.integer("cod_ligacao");
        // With vBaixaArq set the refusal carries no text. Otherwise the message names the request
        // with month before year: a reference of "202405" is shown as "052024".
        if (const QString outra = LigacaoComHidrometro(c, hidrometro, excluir); !outra.isEmpty())
            return g.recusa({{}, e.vBaixaArq ? QString()
                                             : u("Atenção...! O requerimento ") + zeros(e.vNumRequerimentoOS, 5) + "." +
                                                   e.vDataRefRequerimentoOS.right(2) + e.vDataRefRequerimentoOS.left(4) +
                                                   u(" está cadastrado com o número de hidrômetro já existente em outra "
                                                     "ligação (") +
                                                   outra + u("), verifique. Processo interrompido...!"),
                             16, kTitulo, -1, "TxtNum_hidrometro", false});
    }
    return true;
}

// 19: the executing team, rewritten (its rows in one statement).
bool gravaEquipe(Gravacao &g)
{
    // The old team rows are deleted first, so closing an order again replaces the team instead of
    // adding to it. A refusal further down rolls the deletion back too.
    db::Connection &c = g.c;
    c.write("DELETE FROM OS_EQUIPE WHERE num_os = ? AND ano_os = ?", g.chaveOS);
    db::Binds escolhidos;
    for (qint64 codigo : g.f.equipe)
        escolhidos << codigo;
    // Held so a delete of the team or member waits for this order (the
    // holds go in the round trip of the first members' read).
    db::holdParentsAhead(c, c.tableName({}, "equipe"), g.f.porEquipe ? "cod_equipe" : "cod_membro_exec", escolhidos);
    QVector<db::Binds> equipe;
    // Each code is expanded to rows of the equipe table. With porEquipe a single code can give
    // several rows, one for each member; otherwise the code is a member's and one row is taken,
    // even if that member belongs to more than one team.
    for (qint64 codigo : g.f.equipe) {
        const db::Rows membros =
            g.f.porEquipe
                ? c.query("SELECT cod_equipe, cod_membro, cod_membro_exec FROM equipe WHERE cod_equipe = ?", {codigo})
                : c.query("SELECT equipe.cod_equipe, equipe.cod_membro, equipe.cod_membro_exec FROM equipe_membro, "
                          "equipe WHERE equipe.cod_membro_exec = equipe_membro.cod_membro AND equipe.cod_membro_exec = ? "
                          "LIMIT 1",
                          {codigo});
        // A code without rows was removed or never existed. The whole closing is refused, so the
        // order is not stored with part of its team missing.
        if (membros.isEmpty())
            return g.recusa({{}, u("Erro ao identificar a equipe/membro. Verifique...!"), 16, kTitulo, -1, {}, false});
        for (const db::Row &m : membros)
            equipe << db::Binds{g.nOS, g.aOS, m.integer("cod_equipe"), m.integer("cod_membro"),
                                m.integer("cod_membro_exec")};
    }
    db::insertRows(c, "OS_EQUIPE", "num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec", {}, equipe);
    return true;
}

// 20: the order's fields.
QMap<QString, QVariant> camposDaOrdem(const Gravacao &g)
{
    // Builds the new column values without writing anything. gravaOrdem uses the same map for the
    // comparison with the locked row and for the update, so both see identical values.
    const Fechamento &f = g.f;
    QString observacao = f.observacao.texto.trimmed();
    // An empty observation is stored as a single space, the same rule that ouBranco applies to the
    // other texts below.
    if (observacao.isEmpty())
        observacao = " ";
    // Marks the observation of an order whose request is split: "troca feita" becomes "troca feita
    // [&]". This needs g.dividida, so GravaFechamento sets it before calling this method.
    if (g.dividida)
        observacao += " [&]";
    const auto ouBranco = [](const QString &t) { return t.trimmed().isEmpty() ? QString(" ") : t.trimmed(); };
    QMap<QString, QVariant> novos;
    novos["PorEquipeMembro"] = f.porEquipe ? "E" : "M";
    novos["data_os_executado"] = dataGravada(f.dataExecutado);
    novos["data_os_termino"] = dataGravada(f.dataTermino);
    novos["hora_inicio"] = horaGravada(f.horaInicio);
    novos["hora_termino"] = horaGravada(f.horaTermino);
    novos["num_hidrometro"] = ouBranco(f.hidrometro);
    novos["Diametro_Hidr"] = ouBranco(f.diametroHidr);
    novos["cod_veiculo"] = f.veiculo.value_or(0);
    // Text that is not a number is stored as 0, like an empty box. The meter reading below follows
    // the same rule.
    novos["veiculoKM"] = f.veiculoKm.vazio() ? 0 : f.veiculoKm.texto.trimmed().toLongLong();
    novos["lacreHD"] = f.lacreHD.texto.trimmed().isEmpty() ? QString("") : f.lacreHD.texto;
    novos["leitura_hidrometro"] = f.leitura.texto.trimmed().toLongLong();
    novos["duracao"] = ouBranco(f.duracao.texto);
    novos["observacao"] = observacao;
    return novos;
}

// 22: supervision gate, the order's situation, first request step; false
// refused (under supervision).
bool situacaoDaOrdem(Gravacao &g)
{
    // Decides the order's new situation and the first change of the request's state, both in
    // memory apart from what VerificaSupervisaoOS writes. gravaOrdem and estadoDoRequerimento save
    // the results later.
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    EstadoPedido &req = g.req;
    const int sit = req.situacao;
    // For a concluded request the situation stays as stored. The closing still goes on, so the
    // order's other fields are saved by gravaOrdem without a change of state.
    if (sit == 7 || sit == 6 || (sit == 5 && req.arqGerado == "S"))
        return true;
    if (g.supervisao == "N") {
        // If the order has just entered supervision, its row and possibly the request's were
        // changed by that call. Both are read again below so that the new states count as already
        // stored; otherwise the later steps would work from old values and could write them back.
        if (VerificaSupervisaoOS(c, e, g.f.executada, e.vAjustesTipo)) {
            const db::Row agoraOS = c.query("SELECT situacao, supervisao FROM OS WHERE num_os = ? AND ano_os = ? AND "
                                            "num_requerimento = ? AND data_ref_requerimento = ?",
                                            g.chaveOSReq)
                                        .value(0);
            g.situacaoOS = g.situacaoOSGravada = agoraOS.text("situacao").trimmed();
            g.supervisao = agoraOS.text("supervisao").trimmed();
            // Setting both values to the state just read means that, unless EstadoPrincipal
            // changes it afterwards, estadoDoRequerimento asks for no further move of the request.
            req.situacao = g.situacaoReqGravada =
                int(c.scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                             g.chaveReq)
                        .toLongLong());
            return true;
        }
    } else if (c.scalar("SELECT 1 FROM OS_SUPERVISAO WHERE situacao = 2 AND num_os = ? AND ano_os = ? LIMIT 1", g.chaveOS)
                   .isValid()) {
        // A supervision row with situation 2 lets the closing proceed, and the mark goes back to
        // "N". Any mark other than "N" reaches this test, an empty one included, and without such
        // a row the closing is refused.
        g.supervisao = "N";
    } else {
        Recusa r{{}, u("O.S EM PROCESSO DE SUPERVISÃO!\r\rEssa O.S não poderá ser baixada até que a sua supervisão "
                       "seja concluída, em caso de dúvidas procure o supervisor de ordens de serviço."),
                 48, "Controle de dados", -1, {}, false};
        r.erroRemoto = r.fechaTab = true;
        return g.recusa(r);
    }
    const bool executada = g.f.executada;
    // With the request in states 90 to 94 only the order gets its result, "3" or "4". The rules
    // below, which would change the request's state or acceptance, are skipped.
    if (sit >= 90 && sit <= 94) {
        g.situacaoOS = executada ? "3" : "4";
        return true;
    }
    if (executada) {
        g.situacaoOS = "3";
        if (g.dividida)
            e.vTransferirAposBaixa = true;
    } else {
        g.situacaoOS = "4";
        // Rejecting the only order of a request rejects the request as well when its type says so.
        // If the order was an inspection, the request also moves to 97; for other orders only
        // deferimento becomes "N" here.
        if (VerificaIndefereReqOS(c, g.tipoReq, e.vNumRequerimentoOS, e.vDataRefRequerimentoOS)) {
            req.deferimento = "N";
            if (NaturezaContem(e.rsOS.text("natureza"), "VISTORIA"))
                req.situacao = 97;
        }
    }
    // Applies to a request in state 5 whose file mark is "P". An inspection takes it to 96 when
    // executed and to 97 when rejected; another executed order takes it to 4. A rejected order
    // that is no inspection leaves it at 5.
    if (req.situacao == 5 && req.arqGerado == "P") {
        const bool feita = g.situacaoOS == "1" || g.situacaoOS == "3";
        if (NaturezaContem(e.rsOS.text("natureza"), "VISTORIA")) {
            if (feita)
                req.situacao = 96;
            else if (g.situacaoOS == "4")
                req.situacao = 97;
        } else if (feita) {
            req.situacao = 4;
        }
    }
    return true;
}

// 23 to 27: the customer's notice, the impediment, the audit, schedules,
// the reading critique and the order saved.
bool gravaOrdem(Gravacao &g, QMap<QString, QVariant> &novos)
{
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    // 23: the customer's notice, queued with the rest.
    if (e.vAvisaSMSEmail || e.vAvisaSMSEmail9) {
        // Event 1 tells of a rejection and 0 of an execution. Any other situation, possible when
        // the stored one was kept, gives -1 and no notice is generated.
        const int evento = g.situacaoOS == "4" ? 1 : (g.situacaoOS == "3" || g.situacaoOS == "1") ? 0 : -1;
        if (evento >= 0)
            Gera_MensagemSMSEmail(evento, qint32(e.rsRequerimento.integer("cod_ligacao")), g.tipoReq,
                                  e.vNumRequerimentoOS, e.vDataRefRequerimentoOS, e.vAvisaSMSEmail, e.vAvisaSMSEmail9);
    }
    // 24: the impediment; earlier ones stay.
    if (!g.f.executada) {
        const qint64 impedimento = g.f.impedimento.value_or(0);
        // Held so a delete of the impediment waits for this order; one
        // deleted since the list was filled is no impediment chosen.
        if (!db::holdParent(c, c.tableName({}, "impedimento"), "codimpedimento = ?", {impedimento}))
            return g.recusa({{}, u("É necessário informar algum impedimento quando a OS for indeferida. Verifique...!"),
                             16, kTitulo, 0, "Cmbimpedimentos"});
        // Closing the same order again with the same impediment must not add a second row, so it
        // is inserted only when missing.
        if (!c.scalar("SELECT 1 FROM OS_IMPEDIMENTO WHERE num_os = ? AND ano_os = ? AND cod_impedimento = ? LIMIT 1",
                      {g.nOS, g.aOS, impedimento})
                 .isValid())
            c.write("INSERT INTO OS_IMPEDIMENTO (num_os, ano_os, cod_impedimento) VALUES (?, ?, ?)",
                    {g.nOS, g.aOS, impedimento});
    }
    // 25
    Checa_Modificacoes(c, e.rsOS, novos, e.rsRequerimento.integer("Cod_ligacao"), e.vNumOS, g.a.janela);
    // 26: schedules and the reading critique.
    FechaAgendamento(c, "OS_AGENDAMENTO", "OS", g.chaveOSReq);
    // An order that ends as done also settles the reading critique that raised it, by setting the
    // critique to situation 2. A rejected order, "4", leaves the critique as it is. Only the
    // critique with the lowest code is updated, because the read is limited to one.
    if (g.situacaoOS == "1" || g.situacaoOS == "3" || g.situacaoOS == "5") {
        const db::Rows l = LidoComOS(e, c, g.critica, g.chaveOS);
        if (!l.isEmpty())
            c.write("UPDATE " + c.tableName("CONTAS", "Critica_leitura") + " SET Situacao = 2 WHERE Cod_critica = ?",
                    {l.front().value("Cod_critica")});
    }
    // 27: the order saved; its vehicle held so a delete of it waits.
    if (novos["cod_veiculo"].toLongLong() > 0)
        db::holdParentAhead(c, c.tableName({}, "veiculo"), "cod_veiculo = ?", {novos["cod_veiculo"]});
    // Its state through the table of order states (held above), the batch
    // tag cleared with it.
    const QString para = g.situacaoOS == g.situacaoOSGravada ? QString() : g.situacaoOS;
    // An unchanged situation is passed as an empty text, so the fields are saved without asking
    // for a new state. The batch number and date are cleared here, which is why GravaFechamento
    // copies them to g.lote beforehand.
    estados::moveOSPara(c, {g.nOS, g.aOS, estados::ChaveReq{e.vNumRequerimentoOS, e.vDataRefRequerimentoOS}},
                        estados::AcaoOS::Baixar, para,
                        {{"PorEquipeMembro", novos["PorEquipeMembro"]},
                         {"data_os_executado", novos["data_os_executado"]},
                         {"data_os_termino", novos["data_os_termino"]},
                         {"hora_inicio", novos["hora_inicio"]},
                         {"hora_termino", novos["hora_termino"]},
                         {"num_hidrometro", novos["num_hidrometro"]},
                         {"Diametro_Hidr", novos["Diametro_Hidr"]},
                         {"Cod_veiculo", novos["cod_veiculo"]},
                         {"VeiculoKm", novos["veiculoKM"]},
                         {"LacreHD", novos["lacreHD"]},
                         {"leitura_hidrometro", novos["leitura_hidrometro"]},
                         {"duracao", novos["duracao"]},
                         {"observacao", novos["observacao"]},
                         {"supervisao", g.supervisao},
                         {"numarq", 0},
                         {"dataprocarq", QString("")}});
    return true;
}

// 28 and 29: classifications (one row a code) and the budget lines.
void gravaClassificacoesEOrcamento(Gravacao &g)
{
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    c.write("DELETE FROM OS_Classif WHERE num_os = ? AND ano_os = ?", g.chaveOS);
    // The set drops codes chosen twice, so the rows inserted below are distinct for the order.
    QSet<qint64> classificacoes;
    for (qint64 cod : g.f.classificacoes)
        classificacoes.insert(cod);
    QVector<db::Binds> linhasClassif;
    db::Binds codigosClassif;
    for (qint64 cod : classificacoes) {
        linhasClassif << db::Binds{g.nOS, g.aOS, cod};
        codigosClassif << cod;
    }
    // Held so a delete of a classification waits for this order.
    db::holdParentsAhead(c, c.tableName({}, "OS_CadClassif"), "cod_classif", codigosClassif);
    db::insertRows(c, "OS_Classif", "num_os, ano_os, cod_classif", {}, linhasClassif);

    // Only lines of origin 0, the ones this method inserts, are removed before being written
    // again. Lines taken over from the request get origin 1 in the update below and therefore
    // survive a later closing.
    c.write("DELETE FROM Orcamento WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
            "data_ref_requerimento = ? AND origem = 0",
            g.chaveOSReq);
    const QString natureza = e.rsOS.text("natureza").trimmed();
    // For a split request, the order executes the part named by its nature. The lines of the
    // matching connection type are then tied to this order. Inspections have no such part, and
    // vReqControle016 turns the step off.
    if (g.dividida && !NaturezaContem(natureza, "VISTORIA") && !e.vReqControle016) {
        const QVariant t = c.scalar("SELECT cod_tipo_ligacao FROM Tipo_ligacao WHERE Situacao = 'A' AND Tipo <> '2' AND " +
                                        c.dialect().ciEquals("descricao", "?") + " LIMIT 1",
                                    {natureza});
        if (t.isValid()) {
            g.tipoLigacao = t.toLongLong();
            c.write("UPDATE Orcamento SET origem = 1, num_os = ?, ano_os = ?, situacao = 2 WHERE num_requerimento = ? AND "
                    "data_ref_requerimento = ? AND cod_tipo_ligacao = ? AND (situacao = 0 OR (situacao = 1 AND "
                    "EXISTS (SELECT 1 FROM Requerimento r WHERE r.num_requerimento = Orcamento.num_requerimento AND "
                    "r.data_ref_requerimento = Orcamento.data_ref_requerimento AND r.parcelas > 1)))",
                    {g.nOS, g.aOS, e.vNumRequerimentoOS, e.vDataRefRequerimentoOS, g.tipoLigacao});
        }
    }
    // With charge type 3 the instalment value is also stored as the first instalment. With other
    // types that column receives the default amount.
    const bool primeiraParcela = e.rsRequerimento.integer("Tipo_Cobranca") == 3;
    QSet<qint64> servicos;
    QVector<db::Binds> orcamento;
    for (const LinhaServico &l : g.f.servicos) {
        // A service listed twice is stored once, with the values of its first line; quantities are
        // not added up. Codes 10, 12, 10 give two lines.
        if (servicos.contains(l.codigo))
            continue;
        servicos.insert(l.codigo);
        orcamento << db::Binds{e.vNumRequerimentoOS, e.vDataRefRequerimentoOS, l.codigo, g.nOS, g.aOS, l.qtde.paraBanco(),
                               l.valor.paraBanco(), l.parcelado.paraBanco(),
                               (primeiraParcela ? l.parcelado : db::Dinheiro()).paraBanco(), g.tipoLigacao};
    }
    // Held so a delete of an item waits for this order; the lines in one
    // statement after it.
    db::holdParentsAhead(c, c.tableName({}, "Servico"), "cod_servico", db::Binds(servicos.cbegin(), servicos.cend()));
    // Ten placeholders take the ten binds of each line, in the sequence they were added above.
    // Origin 0 and situation 2 are fixed in the template; a new column needs changes in the column
    // list, the template and the binds together.
    db::insertRows(c, "Orcamento",
                   "num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, ano_os, qtde, valor, "
                   "valor_parcelado, Valor_PrimeiraParc, cod_tipo_ligacao, Situacao",
                   "(?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 2)", orcamento);
    g.r.servicosGravados = true;
}

// 30: the request's state and map text; false refused.
bool estadoDoRequerimento(Gravacao &g)
{
    // Gathers what EstadoPrincipal needs, lets it settle the request's state in g.req, and writes
    // that state with the map position. It runs after gravaOrdem because the order's new situation
    // enters into the decision.
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    ContextoEstado x;
    x.numReq = e.vNumRequerimentoOS;
    x.refReq = e.vDataRefRequerimentoOS;
    x.tipoReq = g.tipoReq;
    x.osSituacao = g.situacaoOS;
    x.osSupervisao = g.supervisao;
    x.natureza = e.rsOS.text("natureza").trimmed();
    x.executada = g.f.executada;
    x.dividida = g.dividida;
    // Wider than x.dividida: it accepts "S" as well as "X", in both cases for connection requests
    // only.
    x.divideXouS = (e.vOSDivideNatureza.trimmed() == "X" || e.vOSDivideNatureza.trimmed() == "S") && e.vPedidoLigacao;
    x.informaContas = e.vInformaContasConsumo;
    x.emiteVistoria = e.vEmiteVistoria;
    x.numUltimaVistoria = e.vNumUltimaVistoria;
    x.remoto = remoto(e);
    x.operador = g.operador;
    x.hoje = QDate::currentDate();
    const db::Read ordens = LeituraOrdens(x.numReq, x.refReq);
    // These rows were read when the locks were taken, before this order was saved. The order's
    // key, new situation and supervision mark are therefore passed beside them, so its outdated
    // row can be told from the others.
    x.ordens = LidoComOS(e, c, ordens.sql, ordens.binds);
    x.numOS = g.nOS;
    x.anoOS = g.aOS;
    ResultadoEstado r;
    const std::optional<bool> resposta = g.d.cancelaPorVistoria;
    const bool seguir = EstadoPrincipal(
        c, x, g.req, r,
        [resposta] {
            // The operator cannot be asked while rows are locked. With no answer yet, the
            // exception leaves the save before its commit; with an answer in Decisoes, this point
            // returns it and the closing continues.
            if (!resposta)
                throw PerguntaCancelamento{};
            return *resposta;
        },
        [&g](const QString &t) {
            if (g.a.critica)
                g.a.critica(t);
        });
    if (!seguir)
        return g.recusa({{}, {}, 16, kTitulo, -1, "CmbDeferimento", false});
    e.vNumVistoriaOrc = r.numVistoriaOrc;
    // situacaoDaOrdem may already have asked for the transfer. The flag is overwritten only when
    // EstadoPrincipal really decided on it, so that earlier request is not lost.
    if (r.transferirMexido)
        e.vTransferirAposBaixa = r.transferir;
    // The map position: written only when its boxes changed since the
    // load (a proposal shown counts as typed); a position changed elsewhere
    // meanwhile, to another text, refuses the closing naming it. The text
    // is indexed, so one equal to the held value is left out (its index
    // entry is not rewritten).
    const QVariant mapaLido = e.rsRequerimento.value("mapa_cadastral");
    QVector<db::Alteracao> junto{{"cod_equipe", 0}, {"deferimento", g.req.deferimento}, {"Observacao", g.req.observacao}};
    if (g.f.comMapa) {
        const QVariant &mapa = g.f.mapa;
        const auto &carga = g.a.mapaCarregado;
        // The map counts as changed when there is no record of the load, when that record has no
        // second value, or when the position differs from that value.
        const bool mexido = !carga || !carga->second || !db::mesmoValor(mapa, *carga->second);
        // Null and empty text are told apart on purpose: both give an empty string, so comparing
        // the texts alone would take a change from one to the other for no change.
        const bool igual = mapa.isNull() == mapaLido.isNull() && mapa.toString() == mapaLido.toString();
        if (mexido && !igual) {
            // A conflict needs three different values. If A was loaded, the row now holds B and C
            // was typed, the save stops; if the row still holds A, C is written. Had B been typed,
            // the test above would already have left the position out.
            if (carga && !db::mesmoValor(mapaLido, carga->first) && !db::mesmoValor(mapaLido, mapa))
                throw db::Desatualizado(db::Desatualizado::Motivo::Alterado, u("Mapa cadastral"));
            junto.push_back({"mapa_cadastral", mapa});
        }
    }
    // Its state through the table of request states (held above).
    estados::moveRequerimento(c, {e.vNumRequerimentoOS, e.vDataRefRequerimentoOS}, estados::AcaoReq::BaixaDaOS,
                              g.req.situacao == g.situacaoReqGravada ? -1 : g.req.situacao, junto);
    return true;
}

// 31 to 34: what the other tabs write, the next request of a chain, the
// collector lot, the follow-up requests; false refused.
bool gravaSeguintes(Gravacao &g)
{
    // Runs the writes that depend on the saved order and request. Lots and new request numbers
    // come last, which keeps the time their rows are locked short.
    db::Connection &c = g.c;
    EstadoBaixa &e = g.e;
    if (g.f.satelites) {
        const ResultadoSatelites s =
            GravaSatelites(c, e, *g.f.satelites, g.f.cargas, {g.g.RespostasVistoria, g.g.DadosHidrometro});
        // Called with the result even when it failed, before the method gives up. In that case
        // this step sets no refusal of its own and leaves the transaction in place, so the outcome
        // reaches the caller through this callback.
        if (g.a.satelitesGravados)
            g.a.satelitesGravados(s);
        if (!s.ok)
            return false;
    }
    // The exchanged meter, then a caller's own step after it.
    if (!GravaTrocaDaBaixa(c, e, DataDaCaixa(g.f.dataExecutado.texto), g.f.hidrometro,
                           g.f.leituraAnterior.texto.trimmed().toLongLong()))
        return g.recusa({{}, {}, 16, kTitulo, 0, "MskLeitura_hidrometroAnt", false});
    if (g.g.Gravar_DadosAdicionaisUsuario13 && !g.g.Gravar_DadosAdicionaisUsuario13(c))
        return g.recusa({{}, {}, 16, kTitulo, 0, {}, false});
    // 34: the next request of an execution-order chain is released.
    if (e.rsRequerimento.text("executar_ordenado").trimmed() == "S") {
        // An origin number of 0 means that this request is the head of the chain, so its own key
        // is the origin the next one must carry. Closing request 120 as head releases 121 if its
        // origin is 120; closing 121 then releases 122 with that same origin. The origin test
        // keeps an unrelated request with the next number untouched.
        const bool propria = e.rsRequerimento.integer("num_requerimento_orig") == 0;
        c.write("UPDATE Requerimento SET OSconfirmada = 'S' WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                "num_requerimento_orig = ? AND data_ref_requerimento_orig = ?",
                {e.vNumRequerimentoOS + 1, e.vDataRefRequerimentoOS,
                 propria ? qint64(e.vNumRequerimentoOS) : e.rsRequerimento.integer("num_requerimento_orig"),
                 propria ? e.vDataRefRequerimentoOS : e.rsRequerimento.text("data_ref_requerimento_orig")});
    }
    // 21, the lot: held after the order's rows and the next request, as a
    // return file's order takes them before it, and before the look, so of
    // two workstations ending its last orders the later sees the earlier's.
    if (g.lote) {
        c.query("SELECT situacao FROM os_coletor WHERE numarq = ? AND dataprocarq = ?" + c.dialect().forUpdate(), *g.lote);
        // This order's batch row was already set to 2 at the start of the save, so it does not
        // count as pending. If no order of the lot is left in 0, 3 or 4, the lot is closed,
        // provided it is still in situation 0 itself.
        if (!c.scalar("SELECT 1 FROM os_coletor_os WHERE situacao IN (0, 3, 4) AND numarq = ? AND dataprocarq = ? LIMIT 1",
                      *g.lote)
                 .isValid())
            c.write(u("UPDATE os_coletor SET situacao = 2, obs = 'O.S´s BAIXADAS MANUALMENTE' WHERE situacao = 0 AND "
                      "numarq = ? AND dataprocarq = ?"),
                    *g.lote);
    }
    // 33: the follow-up requests confirmed before (their numbers drawn last).
    for (const Seguinte &s : g.d.seguintes) {
        g.r.criouSeguinte = true;
        // No value means success, an empty text means a failure without a message, and any other
        // text is the message to show. A failed hook gives the empty text; CriaSeguinte returns
        // its own.
        std::optional<QString> recusa;
        if (g.g.CriaRequerimento_OS) {
            if (!g.g.CriaRequerimento_OS(c, s.tipo, s.descricao, s.solicitante, s.observacao))
                recusa = QString();
        } else if (!(recusa = CriaSeguinte(c, e, s, g.f.seguinteMarcado, g.a.janela)) && g.g.AtualizaContaseConsumo) {
            // Tells the code called by the hook that a transaction is already open. The guard
            // clears the flag again even if the hook throws.
            e.vEmTransacao = true;
            const auto fora = qScopeGuard([&e] { e.vEmTransacao = false; });
            g.g.AtualizaContaseConsumo(e.vNumReqNovo, e.vDataRefNovo);
        }
        if (recusa) {
            g.r.criouSeguinte = false;
            Recusa r{{}, *recusa, 16, kTitulo, 0, "MskNum_OS", !recusa->isEmpty()};
            // One failed follow-up undoes the complete closing, together with follow-ups created
            // earlier in this loop, because they share the transaction.
            r.recomeca = true;
            return g.recusa(r);
        }
    }
    return true;
}

} // namespace

// Runs the save from the first lock to the commit. Expected refusals come back in the result,
// while an unanswered cancellation question or a map conflict leaves as an exception. On such an
// exception the transaction stays in the caller's ApoioGravacao, which owns it.
ResultadoGravacao GravaFechamento(db::Connection &c, EstadoBaixa &e, const Fechamento &f, Decisoes &d,
                                  const GanchosFechamento &ganchos, ApoioGravacao &a)
{
    ResultadoGravacao r;
    // What the transaction read ahead goes with it, however it ends.
    e.vLidosComOS.clear();
    const auto esquece = qScopeGuard([&e] { e.vLidosComOS.clear(); });
    a.transacao = std::make_unique<db::Transaction>(c);
    Gravacao g{c, e, f, d, ganchos, a, r};
    // The first six characters are the number and the next four the year: "0012342024" gives 1234
    // and 2024. The text must keep its leading zeros, since a shorter number would shift the year.
    g.nOS = f.numOS.left(6).toInt();
    g.aOS = f.numOS.mid(6, 4).toInt();
    g.chaveOS = {g.nOS, g.aOS};
    g.agora = textoDataHora(QDateTime::currentDateTime());
    g.operador = estado().DadosOperador.left(10);
    g.critica = "SELECT Cod_critica FROM " + c.tableName("CONTAS", "Critica_leitura_OS") +
                " WHERE Num_OS = ? AND Ano_OS = ? ORDER BY Cod_critica LIMIT 1";
    // The order of the three calls is needed: the locks come first, then the comparison that also
    // fills the request keys, and only then the first writes. The && stops at the first refusal.
    if (!confereLinhas(g, seguraLinhas(g)) || !gravaEconomiasEHidrometro(g) || !gravaEquipe(g))
        return r;
    g.dividida = e.vOSDivideNatureza.trimmed() == "X" && e.vPedidoLigacao;
    QMap<QString, QVariant> novos = camposDaOrdem(g);
    // Starts from the stored situation, so a closing that does not change it ends with both values
    // equal.
    g.situacaoOS = g.situacaoOSGravada = e.rsOS.text("situacao").trimmed();
    g.supervisao = e.rsOS.text("supervisao").trimmed();
    g.situacaoReqGravada = g.req.situacao;
    // 21: collector lot (the lot itself near the end). The batch rows have
    // no request: one of a batch the other order of a number issued twice
    // is in is that order's.
    c.write("UPDATE os_coletor_os SET situacao = 2 WHERE num_os = ? AND ano_os = ? AND NOT EXISTS (SELECT 1 FROM OS o "
            "WHERE o.num_os = os_coletor_os.num_os AND o.ano_os = os_coletor_os.ano_os AND o.numarq = "
            "os_coletor_os.numarq AND o.dataprocarq = os_coletor_os.dataprocarq AND (COALESCE(o.num_requerimento, 0) <> ? "
            "OR COALESCE(o.data_ref_requerimento, '') <> ?))",
            g.chaveOSReq);
    // Remembered before gravaOrdem clears the batch number and date from the order. Orders outside
    // a batch leave it unset, and gravaSeguintes then skips the lot.
    if (e.rsOS.integer("numarq") > 0)
        g.lote = db::Binds{e.rsOS.integer("numarq"), e.rsOS.text("dataprocarq")};
    if (!situacaoDaOrdem(g))
        return r;
    // Added once situacaoDaOrdem has settled it, so that Checa_Modificacoes receives the new
    // situation with the other values. The state itself is written by moveOSPara from
    // g.situacaoOS.
    novos["Situacao"] = g.situacaoOS;
    if (!gravaOrdem(g, novos))
        return r;
    gravaClassificacoesEOrcamento(g);
    if (!estadoDoRequerimento(g) || !gravaSeguintes(g))
        return r;
    // 35
    a.transacao->commit();
    a.transacao.reset();
    if (!e.vAjustesTipo.names().isEmpty())
        r.informaContas = e.vAjustesTipo.text("Informa_Contas_e_Consumo");
    // Set after the commit has returned, so true means that the closing is stored. Each earlier
    // return leaves it untouched.
    r.gravado = true;
    return r;
}

} // namespace rq::baixa
