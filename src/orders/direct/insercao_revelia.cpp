/*
 * Saves an order written without a previous request, and supplies the texts shown around that
 * save. InsereOSRevelia checks the reference month and the date, then in one transaction draws the
 * numbers, inserts the request row, has Atualiza_campos fill it, and adds the order with its
 * dependent rows. The numbers drawn go into both the result and the caller's record, because the
 * later group writes and the notices read them from that record. MesmoEndereco only reads and
 * words a question about a similar request, while TextoConfirmacao words the result of a save.
 */
#include "orders/direct/insercao_revelia.h"
#include "common/limites.h"
#include "common/faltas.h"

#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/estados_solicitacao.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QDate>
#include <QDateTime>
#include <stdexcept>

namespace rq::revelia {

namespace {

// Carries the clerk's text as UTF-8 in the exception. Thrown before the commit, it also ends the
// save.
[[noreturn]] void recusaOSRevelia(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// Eight digits are needed once the separators are gone, read as day, month, year: "05/03/2024"
// becomes 05032024 and then 5 March 2024. Another length gives a null date, and an impossible day
// such as 31/02 an invalid one, so callers need only test isValid().
QDate dataTelaRevelia(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

// The count is the first two characters: "02N00" gives 2, and "00N00" gives 0, meaning a type
// without inspection.
int quantasVistoriasRevelia(const QString &emiteVistoria)
{
    return int(fixo::ValorNumerico(emiteVistoria.left(2)));
}

// Notices of one event, queued on the transaction's connection.
void avisosRevelia(int evento, const DadosOSRevelia &d, const ContextoOSRevelia &ctx, int decisaoSMS,
                   int decisaoEmail)
{
    if (!ctx.enviaSMS && !ctx.enviaEmail)
        return;
    // Only decision 2 queues a channel, and only with its switch on; 0 and 1 both leave it out.
    // The two channels are decided apart, so one may go without the other.
    const bool sms = decisaoSMS == 2 && ctx.enviaSMS, email = decisaoEmail == 2 && ctx.enviaEmail;
    if (sms || email)
        Gera_MensagemSMSEmail(evento, qint32(fixo::ValorNumerico(d.codLigacao.trimmed().left(5))), d.codRequerimento,
                              d.numRequerimento, d.dataRef, sms, email);
}

} // namespace

// With "02N00", type "Corte" and a blank nature the result is "VISTORIA 01/02: Corte". Passing
// "00" as the last argument drops the prefix, which is how the confirmation's wording is obtained.
QString NaturezaOS(const QString &descricaoTipo, const QString &natureza, const QString &emiteVistoria)
{
    const QString tipo = descricaoTipo.trimmed(), nat = natureza.trimmed();
    QString out = quantasVistoriasRevelia(emiteVistoria) != 0 ? "VISTORIA 01/" + emiteVistoria.left(2) + ": " + tipo
                                                                : tipo;
    if (!nat.isEmpty())
        out += ": " + nat;
    return out;
}

// Both checks run before the transaction opens, so a refusal there draws no number. `d` receives
// its numbers midway: after a later throw it can still hold numbers whose rows were not committed,
// and only a normal return makes them good.
OSRevelia InsereOSRevelia(db::Connection &c, DadosOSRevelia &d, const ContextoOSRevelia &ctx)
{
    OSRevelia o;
    const QString ref = ctx.dataRef.trimmed();
    // Year and month are cut from this text by position further down, so it must be exactly six
    // characters.
    if (ref.size() != 6)
        recusaOSRevelia(ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")));
    const QDate emissao = dataTelaRevelia(d.dataRequerimento);
    if (!emissao.isValid())
        recusaOSRevelia(u("Data inválida...!"));
    const QString ultReq = tabReq(c, "UltNum_requerimento"), ultOS = tabReq(c, "UltNum_OrdemServico"),
                  ultProt = tabReq(c, "UltNum_Protocolo");
    db::Transaction t(c);
    // The print table starts empty for the order written now; a failed save
    // leaves it as it was.
    if (!ctx.tabelaImpressao.isEmpty())
        c.exec("DELETE FROM " + tabReq(c, ctx.tabelaImpressao));
    // Counters in the order every save takes them: request, order, protocol.
    // A missing counter row refuses the save, which then writes nothing.
    auto conta = [&](const QString &tabela, const QString &coluna, const char *falta) {
        // The key is bound so the statement stays prepared from save to save.
        const db::Rows r = c.query("UPDATE " + tabela + " SET " + coluna + " = COALESCE(" + coluna +
                                       ", 0) + 1 WHERE indice = ? RETURNING " + coluna,
                                   {1});
        // RETURNING yields no row when the table has no line with indice 1. A null counter is not
        // that case: COALESCE makes it start at 1.
        if (r.isEmpty())
            recusaOSRevelia(u(falta));
        return r.front().integerAt(0);
    };
    o.numero = qint32(conta(ultReq, "Num_requerimento",
                            "Atenção...! Erro na busca do último número do requerimento. Verifique...!"));
    o.dataRef = ref;
    o.dv = Calcula_DVRequerimento(o.numero, ref);
    // The order's year comes from the reference month, not from the typed date or today's. It also
    // limits the search for the highest order below.
    o.anoOS = qint16(ref.left(4).toInt());
    // The order counter is held before the year's highest is read, so a
    // second workstation waits and then sees the orders written here.
    const db::Rows ultimaOS =
        c.query("UPDATE " + ultOS + " SET Num_os = Num_os WHERE indice = ? RETURNING COALESCE(Num_os, 0)", {1});
    if (ultimaOS.isEmpty())
        recusaOSRevelia(u("Atenção...! Erro na busca do último número da ordem de servico. Verifique...!"));
    const qint32 contador = qint32(ultimaOS.front().integerAt(0));
    // The counter plus one, or the year's highest plus two when it lags.
    const QVariant maior = c.scalar("SELECT MAX(Num_os) FROM " + tabReq(c, "OS") + " WHERE Ano_os = ?", {o.anoOS});
    // With the counter at 10, a highest order of 10 gives 11, while a highest of 11 gives 13.
    o.numOS = maior.isValid() && contador + 1 <= maior.toLongLong() ? qint32(maior.toLongLong() + 2) : contador + 1;
    // The number is stored outright rather than incremented, since it may have jumped past the
    // counter plus one.
    c.exec("UPDATE " + ultOS + " SET Num_os = ? WHERE indice = 1", {o.numOS});
    o.dvOS = Calcula_DVOS(o.numOS, o.anoOS);
    // Without "S" the protocol counter is not touched and numProtocolo stays as the caller gave
    // it. Group 3 is written further down under the same test.
    if (ctx.emiteProtocolo.trimmed() == "S") {
        o.protocolo = conta(ultProt, "Num_Protocolo",
                            "Atenção...! Erro na busca do último número do protocolo. Verifique...!");
        d.numProtocolo = zeros(o.protocolo, 6);
    }
    // These must be set before the first Atualiza_campos and the first notice, which take the
    // request's number and month from `d`.
    d.numRequerimento = o.numero;
    d.dataRef = ref;
    d.numOS = o.numOS;
    d.anoOS = o.anoOS;

    // Number 123 of "202403" with check digit 7 reads "000123.032024-7".
    const QString numeroTexto = zeros(o.numero, 6) + "." + ref.mid(4, 2) + ref.left(4) + "-" + QString::number(o.dv);
    Grava_AuditoriaEm(c, "0", "14", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      numeroTexto + ": " + ctx.descricaoTipo.trimmed(), "0", "N", ctx.operador.left(10), ctx.programa,
                      ctx.janela);
    const QString requerimento = tabReq(c, "Requerimento");
    // A type with inspections starts at 95, which is outside the situacao < 6 that MesmoEndereco
    // searches. The others start at 3, the state that MesmoEndereco words as having its order
    // issued.
    const int situacao = quantasVistoriasRevelia(ctx.emiteVistoria) != 0 ? 95 : 3;
    // The row goes in only if its number and month are not yet taken; zero rows inserted means a
    // duplicate and refuses the save. The number and month are bound twice, first as values and
    // last for the NOT EXISTS test, so the parameter order must follow the statement.
    if (c.exec("INSERT INTO " + requerimento +
                   " (num_requerimento, data_ref_requerimento, num_requerimento_orig, data_ref_requerimento_orig, "
                   "dv_requerimento, cod_ligacao, Data_CadContasConsumo, situacao, id_operador, "
                   "ArqGeradoContasConsumo, documentos_apresentados, deferimento, deferimento_data, OSconfirmada, "
                   "observacaoConta, data_agendamentoOS) SELECT ?, ?, 0, '0', ?, 0, ?, ?, ?, 'N', ' ', 'S', ?, 'S', ' ', ? "
                   "WHERE NOT EXISTS "
                   "(SELECT 1 FROM " +
                   requerimento + " WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
               {o.numero, ref, o.dv, kDataZeroServidor, situacao, OperadorRequerimento(ctx.operador), emissao.startOfDay(),
                kDataZeroServidor, o.numero, ref}) == 0)
        recusaOSRevelia(u("Número de requerimento já cadastrado. Verifique...!"));
    // Group 1 needs the request row to exist, so it follows the insert.
    Atualiza_campos(c, 1, d);
    avisosRevelia(3, d, ctx, ctx.decisaoSMS3, ctx.decisaoEmail3);

    o.natureza = NaturezaOS(ctx.descricaoTipo, d.natureza, ctx.emiteVistoria);
    o.textoNatureza = NaturezaOS(ctx.descricaoTipo, d.natureza, "00");
    ColunasLinhaOS colunasOS;
    // The printing screens print an order its type does not print here.
    colunasOS.observacao = ctx.emiteOS.trimmed() == "S" ? " " : "IMPRIMIR";
    // The issue base is today's date, whereas the typed date is passed to InsereLinhaOS as its own
    // argument.
    colunasOS.baseEmissao = QDate::currentDate().startOfDay();
    colunasOS.hidrometro = " ";
    colunasOS.soSeNova = true;
    // With soSeNova set, a false result is taken as the order not having been written, and it
    // gives up the whole save.
    if (!InsereLinhaOS(c, o.numero, ref, o.numOS, o.anoOS, o.natureza, emissao.startOfDay(), colunasOS))
        recusaOSRevelia(u("Erro na procura da OS. Verifique...!"));
    const qint32 codLigacao = qint32(fixo::ValorNumerico(d.codLigacao.trimmed().left(5)));
    Monta_DebitosOS(codLigacao, o.numOS, o.anoOS, ctx.secoes.s25);
    InsereRespostasVistoriaOS(c, d.codRequerimento, o.numOS, o.anoOS);
    if (NaturezaComAdicionais(o.natureza))
        InsereAdicionaisOS(c, ctx.secoes, codLigacao, ref, o.numOS, o.anoOS, UltimaLeituraOS::Inteira);
    // No deletion is asked for, as the request was created in this same transaction.
    Atualiza_campos(c, 2, d);
    if (ctx.emiteProtocolo.trimmed() == "S")
        Atualiza_campos(c, 3, d);
    avisosRevelia(4, d, ctx, ctx.decisaoSMS4, ctx.decisaoEmail4);
    // A web solicitation handed over is marked done with its request.
    estados::marcaSolicitacaoAtendida(c);
    // The commit comes last, so a throw from any step above leaves the transaction uncommitted.
    t.commit();
    return o;
}

// The search runs in two steps: first the same street and house number whatever the date, then the
// street alone from the start of the day two days ago. On the 10th the second step reaches back to
// the 8th at midnight. An empty result means there is nothing to ask.
QString MesmoEndereco(db::Connection &req, qint64 rua, const QString &numero, int tipo)
{
    // A house number of zero can't match the first query, which excludes zero, so such an address
    // goes straight to the street search.
    const qint64 num = fixo::ValorNumerico(numero);
    bool mesmaCasa = true;
    db::Rows r = req.query("SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                           "WHERE end_servico = ? AND end_num_servico = ? AND Tipo_Requerimento = ? AND situacao < 6 "
                           "AND end_num_servico <> 0 ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                           {rua, num, tipo});
    if (r.isEmpty()) {
        mesmaCasa = false;
        r = req.query("SELECT nome_requerente, data_requerimento, situacao FROM Requerimento "
                      "WHERE end_servico = ? AND Tipo_Requerimento = ? AND situacao < 6 AND end_num_servico <> 0 "
                      "AND data_requerimento >= ? ORDER BY data_requerimento DESC NULLS LAST LIMIT 1",
                      {rua, tipo, QDate::currentDate().addDays(-2).startOfDay()});
    }
    if (r.isEmpty())
        return {};
    // Indexed by situacao, 0 to 5. The queries only set the upper limit, so the range test below
    // keeps a negative value from indexing the table.
    static const char *meios[] = {"", " (à pagar)", " (pago)", " (com OS emitida)", " (com OS baixada)",
                                  " (enviado ao Ruvado v Eroriza)"};
    const qint64 s = r.front().integer("situacao");
    return u("Atenção...! Existe um mesmo requerimento efetuado") + (s >= 0 && s <= 5 ? u(meios[s]) : QString()) +
           " por " + r.front().text("nome_requerente").trimmed() + " no dia " +
           ParaDataHora(r.front().value("data_requerimento")).date().toString("dd/MM/yyyy") +
           (mesmaCasa ? QString(" ") : u(" para o mesmo endereço")) + ". Deseja prosseguir?";
}

// Request 123 of "202403" shows as "000123/032024", and order 45 of 2024 with check digit 6 as
// "000045/2024-6".
QString TextoConfirmacao(const OSRevelia &o, const QString &local, const QString &emiteOS)
{
    const QString ref = o.dataRef.trimmed();
    QString t = u("- NÚMERO REQUERIMENTO : ") + zeros(o.numero, 6) + "/" + ref.mid(4, 2) + ref.left(4) + "\r\n\r\n" +
                u("- NÚMERO OS : ") + zeros(o.numOS, 6) + "/" + QString::number(o.anoOS) + "-" +
                QString::number(o.dvOS) + "\r\n\r\n" + u("- NATUREZA : ") + o.textoNatureza + "\r\n\r\n" +
                u("- LOCAL : ") + local;
    const QString e = emiteOS.trimmed();
    if (e == "O" || e == "T")
        t += u("\r\r** A OS SERÁ IMPRESSA EM OUTRA TELA");
    return t;
}

} // namespace rq::revelia
