/*
 * Inserts the requests of a save, one for each service, and answers the questions asked around it:
 * whether a like request exists at the address or nearby, and whether a request is ready to be
 * passed on. InsereRequerimentos draws each number, inserts a bare row and has Atualiza_campos
 * fill it and its related tables, all in one transaction, so an exception before the commit gives
 * up every request of the save. The Gravacao record travels through the whole loop, carrying the
 * slip index and the slips written from one request to the next.
 */
#include "requests/misc/insercao.h"
#include "common/limites.h"

#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estados_solicitacao.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "consult/anexos.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace rq::diversos {

namespace {

// Thrown inside InsereRequerimentos, this leaves the function before its commit. The message goes
// out as UTF-8.
[[noreturn]] void recusaIns(const QString &mensagem) { throw std::runtime_error(mensagem.toStdString()); }

// A charge of its own is due now: an immediate charging type and something to pay.
bool cobraAgoraIns(const DadosRequerimento &d)
{
    // The type is compared by its shown text, so it must match TextoCobranca exactly once trimmed.
    // An amount that cannot be read counts as zero, and so as nothing due.
    const QString t = d.tipoCobrancaTexto.trimmed();
    return !d.valorAPagarTexto.isEmpty() && (t == TextoCobranca(1) || t == TextoCobranca(2)) &&
           LeValor(d.valorAPagarTexto).value_or(db::Dinheiro()) > db::Dinheiro();
}

} // namespace

// The digit is computed over number, month and year in that order: request 123 of "202405" uses
// "00123052024".
int DVRequerimento(qint32 numero, const QString &dataRef)
{
    const QString ref = dataRef.trimmed();
    return Calcula_DVGuia(zeros(numero, 5) + ref.mid(4, 2) + ref.left(4));
}

// Request 123 of "202405" with digit 7 reads "000123.052024-7". The number is padded to six digits
// here, but to five for computing the digit.
QString NumeroRequerimentoTexto(qint32 numero, const QString &dataRef, int dv)
{
    const QString ref = dataRef.trimmed();
    return zeros(numero, 6) + "." + ref.mid(4, 2) + ref.left(4) + "-" + QString::number(dv);
}

// The list is taken by value because the loop writes numbers, type data and protocol into each
// entry. The caller's copy stays as it was; the numbers drawn come back in the result.
ResultadoInsercao InsereRequerimentos(db::Connection &c, QVector<ServicoInsercao> servicos,
                                      const ContextoInsercao &ctx)
{
    ResultadoInsercao res;
    if (servicos.isEmpty())
        return res;
    // Tested before the transaction opens, so a missing counter row refuses the save before
    // anything is written.
    if (!c.scalar("SELECT 1 FROM UltNum_requerimento WHERE indice = 1").isValid())
        recusaIns(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    db::Transaction t(c);
    res.gravacao.requerimentoNovo = true;
    // The first service decides for the whole save, and a single service has no order to keep.
    const bool ordenado = servicos.front().dados.executarOrdem && servicos.size() > 1;
    qint32 numOrig = 0;
    QString refOrig;
    bool gerarSMS = false, gerarEmail = false, osNao = false;
    qint64 protocolo = servicos.front().dados.numProtocolo;
    for (int i = 0; i < servicos.size(); ++i) {
        DadosRequerimento &d = servicos[i].dados;
        const TipoDiversos &tipo = servicos[i].tipo;
        // The call centre told the customer the first number already.
        const qint32 numero =
            i == 0 && ctx.numeroCallCenter > 0
                ? ctx.numeroCallCenter
                : qint32(c.drawCounter(TabelaRequerimento(c, "UltNum_requerimento"), "Num_requerimento", "indice = 1"));
        if (numero <= 0)
            recusaIns(u("Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
        const QString ref = ctx.dataProc.trimmed();
        const int dv = DVRequerimento(numero, ref);
        // The first request becomes the origin that the later ones point to; its own row stores 0
        // and "0" as origin.
        if (i == 0) {
            numOrig = numero;
            refOrig = ref;
        }
        d.numRequerimento = numero;
        d.dataRefRequerimento = ref;
        d.indiceServico = i;
        d.servicosSolicitados = int(servicos.size());
        d.codRequerimento = tipo.codigo;
        d.emiteOS = tipo.emiteOS;
        d.emiteConta = tipo.emiteConta;
        // A type that issues a protocol draws a new number, and the others keep the latest one. If
        // the second of three services draws 500 and the third draws none, the first keeps the
        // number given by the screen and the other two share 500.
        if (tipo.emiteProtocolo.trimmed() == "S") {
            if (!c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid())
                recusaIns(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"));
            protocolo = c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1");
        }
        d.numProtocolo = protocolo;
        // The execution order is the service's place in the save, from 1. Types that issue no work
        // order get no row but still use up their place, so the stored orders may have gaps.
        if ((ordenado || ctx.autorizacaoSupervisor == "S") && tipo.emiteOS == "S") {
            c.exec("INSERT INTO OS_ORDEMEXEC (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                   "data_ref_requerimento_orig, ordem_execucao, situacao) VALUES (?, ?, ?, ?, ?, 0)",
                   {numero, ref, numOrig, refOrig, i + 1});
            osNao = true;
        }
        // The work order waits for its turn from here on, as the screen shows.
        if (osNao)
            d.osConfirmadaTexto = u("NÃO");
        Grava_AuditoriaEm(c, "0", "8", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                          NumeroRequerimentoTexto(numero, ref, dv) + ": " + servicos[i].linhaServico.left(30).trimmed(), "0",
                          "N", ctx.operador, ctx.programa, ctx.janela);
        // A follower is a secondary service whose charge goes on the main one. It gets neither
        // budget lines nor slips, and its row starts at situation 0.
        const bool seguidor = d.cobrancaNoPrincipal && !d.servicoPrincipal;
        // Situation 1 is the one DuplicidadeEndereco words as "à pagar"; it is given to a request
        // whose slips are written further down.
        const int situacao = !seguidor && cobraAgoraIns(d) ? 1 : 0;
        // A number taken already inserts nothing.
        if (c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                   "data_ref_requerimento_orig, dv_requerimento, cod_ligacao, Data_CadContasConsumo, id_operador, "
                   "ArqGeradoContasConsumo, executar_ordenado, orcamento_agrupado, situacao) "
                   "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 'N', ?, ?, ?) "
                   "ON CONFLICT (num_requerimento, data_ref_requerimento) DO NOTHING",
                   {numero, ref, i == 0 ? 0 : numOrig, i == 0 ? QString("0") : refOrig, dv, kDataZeroServidor,
                    OperadorRequerimento(ctx.atendente.isEmpty() ? ctx.operador : ctx.atendente),
                    d.executarOrdem ? "S" : "N", d.cobrancaNoPrincipal ? "S" : "N", situacao}) != 1)
            recusaIns(u("Número de requerimento já cadastrado. Verifique...!"));
        // The order matters: group 1 needs the row just inserted, and group 4 builds the slips
        // from the budget lines that group 2 stored.
        Atualiza_campos(c, 1, d, res.gravacao);
        if (!seguidor)
            Atualiza_campos(c, 2, d, res.gravacao);
        if (tipo.emiteProtocolo.trimmed() == "S")
            Atualiza_campos(c, 3, d, res.gravacao);
        if (ctx.abaRevisaoVisivel)
            Atualiza_campos(c, 5, d, res.gravacao);
        // The list grows over the whole save, so only its growth during this turn tells whether
        // this request got a slip.
        const int guiasAntes = int(res.gravacao.guias.size());
        if (!seguidor && cobraAgoraIns(d))
            Atualiza_campos(c, 4, d, res.gravacao);
        // Messages need a connection. Each channel is used when its situation is 2 and the save
        // asked for it.
        if (d.codLigacao > 0 && (ctx.enviaSMS || ctx.enviaEmail)) {
            gerarSMS = gerarSMS || (ctx.situacaoSMS == 2 && ctx.enviaSMS);
            gerarEmail = gerarEmail || (ctx.situacaoEmail == 2 && ctx.enviaEmail);
            if (gerarSMS || gerarEmail)
                Gera_MensagemSMSEmail(3, qint32(d.codLigacao), tipo.codigo, numero, ref, gerarSMS, gerarEmail);
        }
        res.requerimentos.push_back(
            {numero, ref, dv, tipo.codigo, protocolo, int(res.gravacao.guias.size()) > guiasAntes});
    }
    // A web solicitation handed over is marked done with its request.
    estados::marcaSolicitacaoAtendida(c);
    // Numbers, request rows, slips and the solicitation's mark become permanent together here.
    t.commit();
    res.osConfirmadaNao = osNao;
    return res;
}

// Looks first for an open request of the same type at the exact address, whatever its date, then
// for a recent one anywhere on the street. Returns the question to put to the clerk, or nothing
// when neither search finds a request.
std::optional<QString> DuplicidadeEndereco(db::Connection &req, qint64 rua, qint64 numero, const QString &complemento,
                                           int tipo)
{
    // A service number of 0 never matches, so places without a number are not taken for one
    // another. The latest request is the one named in the question.
    db::Rows r = req.query("SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                           "WHERE end_servico = ? AND end_num_servico = ? AND TRIM(end_compl_servico) = ? "
                           "AND Tipo_Requerimento = ? AND situacao < 6 AND end_num_servico <> 0 "
                           "ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                           {rua, numero, complemento.trimmed(), tipo});
    // The street search goes back two calendar days from midnight: on the 10th it starts at 00:00
    // on the 8th.
    if (r.isEmpty())
        r = req.query("SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                      "WHERE end_servico = ? AND Tipo_Requerimento = ? AND situacao < 6 AND end_num_servico <> 0 "
                      "AND data_requerimento >= ? ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                      {rua, tipo, QDate::currentDate().addDays(-2).startOfDay()});
    if (r.isEmpty())
        return std::nullopt;
    static const char *aberturas[] = {"", " (à pagar)", " (pago)", " (com OS emitida)", " (com OS baixada)",
                                      " (enviado ao Ruvado v Eroriza)"};
    // The situation is the index into the wordings, so their order must follow the codes. 0 adds
    // no words, and a value outside 0 to 5 adds none either instead of reading past the array.
    const qint64 s = r.front().integer("situacao");
    const QString meio = s >= 0 && s <= 5 ? u(aberturas[s]) : QString();
    return u("Atenção...! Existe um mesmo requerimento efetuado") + meio + " por " +
           r.front().text("nome_requerente").trimmed() + " no dia " +
           ParaDataHora(r.front().value("data_requerimento")).date().toString("dd/MM/yyyy") + ". Deseja prosseguir?";
}

// Finds an earlier request of the same type and month on the street, close in number, and returns
// its month and number, as in "202405 123", or an empty text.
QString Busca_ReqVizinho(db::Connection &req, int tipo, qint64 rua, const QString &numero, int distancia,
                         const QString &dataProc)
{
    bool ok = false;
    // A number that is not numeric, such as "S/N", has no neighbours to measure, so the search is
    // skipped.
    const qint64 n = numero.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    // No more than four calendar days before today.
    const QDateTime desde = QDate::currentDate().addDays(-4).startOfDay();
    // Both comparisons are strict: for number 100 and distance 50 the stored number must lie
    // between 51 and 149, and a distance of 0 finds nothing. The oldest match wins, and undated
    // ones come before it.
    const db::Rows r =
        req.query("SELECT num_requerimento, data_ref_requerimento FROM Requerimento WHERE tipo_requerimento = ? "
                  "AND end_servico = ? AND situacao NOT IN (5, 6, 7) AND end_num_requerente - ? < ? "
                  "AND end_num_requerente + ? > ? AND data_requerimento >= ? AND data_ref_requerimento = ? "
                  "ORDER BY data_requerimento NULLS FIRST, num_requerimento LIMIT 1",
                  {tipo, rua, distancia, n, distancia, n, desde, dataProc.trimmed()});
    if (r.isEmpty())
        return {};
    return r.front().text("data_ref_requerimento").trimmed() + " " + QString::number(r.front().integer("num_requerimento"));
}

// Decides whether a request may be passed on and changes nothing in the database. A request or
// type that is not found comes back with a message; one that merely has to wait comes back without
// one, and repassa is set only when every condition holds.
Repasse AtualizaContaseConsumo(db::Connection &req, qint32 numero, const QString &dataRef)
{
    Repasse rep;
    const db::Rows r = req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {numero, dataRef.trimmed()});
    if (r.isEmpty()) {
        rep.mensagem = u("Erro...! Requerimento não encontrado.");
        return rep;
    }
    const db::Row &q = r.front();
    const db::Rows t = req.query("SELECT tipo, emite_os, emite_conta, Informa_Contas_e_Consumo FROM Tipo_Requerimento "
                                 "WHERE cod_requerimento = ?",
                                 {q.integer("tipo_requerimento")});
    if (t.isEmpty()) {
        rep.mensagem = u("Tipo de requerimento (") + zeros(q.integer("tipo_requerimento"), 3) +
                       u(") não encontrado. Verifique...!");
        return rep;
    }
    const db::Row &tr = t.front();
    // Types with any other mark skip all the conditions and are not passed on here.
    if (tr.text("Informa_Contas_e_Consumo").trimmed() == "A") {
        const qint64 situacao = q.integer("situacao");
        // A type that issues a slip waits for situation 2, worded above as "pago", but only if a
        // slip was really stored; a request without one goes straight to the next test.
        if (tr.text("emite_conta").trimmed() != "N" && situacao < 2 &&
            req.scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                       {numero, dataRef.trimmed()})
                .isValid())
            return rep;
        // A type with a work order waits for situation 4, worded above as "com OS baixada". A paid
        // request at 2, or one at 3 with its order issued, is therefore held back.
        if (tr.text("emite_os").trimmed() != "N" && situacao < 4)
            return rep;
        // Only types of kind 1 may go on without a connection code.
        if (tr.integer("tipo") != 1 && q.integer("cod_ligacao") <= 0)
            return rep;
        rep.repassa = true;
    }
    return rep;
}

bool MovePastaAnexos(const QString &pastaArquivos, const QString &temporaria, const QString &destino, QString &erro)
{
    return consulta::MovePastaAnexos(pastaArquivos, temporaria, destino, erro);
}

} // namespace rq::diversos
