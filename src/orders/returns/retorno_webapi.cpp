/*
 * Carries the web-only steps of a collector batch between the fetched lines, the batch tables and
 * the run's state. The latest fetch of a batch gives its D10 lines, which are tested against the
 * batch rows and cut into fields by fixed character positions. Two marks record progress: situacao
 * 2 on the fetched lines and baixada 1 on the OS_COLETOR_OS rows, which the already-applied test
 * reads again in later fetches. Cancellations made on line are settled before the first order, and
 * the transfers, which take no connection, come after the commit.
 */
#include "orders/returns/retorno_webapi.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estados.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/critica.h"
#include "orders/returns/linhas_retorno.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QSet>

namespace rq::retorno {

namespace {

// A code of the line: its value, 0 when blank.
qint64 rwCodigo(const QString &campo) { return campo.trimmed().isEmpty() ? 0 : CodigoDaLinha(campo); }

// A kind-of-cut code as the list takes it: above 0, blanks dropped.
QString rwCorte(const QString &campo)
{
    bool ok = false;
    const QString t = campo.trimmed();
    // The conversion sets ok before it is tested. "00012" gives "00012#" with its zeros kept,
    // while "00000", a blank or a text that is no number gives nothing.
    return t.toLongLong(&ok) > 0 && ok ? t + "#" : QString();
}

} // namespace

qint64 BuscaDoLote(db::Connection &c, qint32 lote)
{
    // The highest CodBusca is taken as the latest fetch.
    return c
        .scalar("SELECT CodBusca FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") +
                    " WHERE Lote = ? ORDER BY CodBusca DESC LIMIT 1",
                {lote}, qint64(0))
        .toLongLong();
}

QVector<LinhaWeb> LinhasD10Web(db::Connection &c, qint64 codBusca, qint32 lote)
{
    QVector<LinhaWeb> out;
    // Sorted by reg so that the lines are applied in the order of their fetched rows.
    for (const db::Row &r : c.query("SELECT reg, linha, anoOS FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") +
                                        " WHERE CodBusca = ? AND Lote = ? AND D = 10 ORDER BY reg",
                                    {codBusca, lote}))
        out << LinhaWeb{r.text("linha"), r.text("anoOS").trimmed(), r.integer("reg")};
    return out;
}

bool LinhaJaAplicadaWeb(db::Connection &c, const LinhaWeb &l)
{
    // The order number is at characters 3 to 8 of the line and the execution code at 18 and 19,
    // counted from 0. The year comes from the column stored beside the line.
    return OSJaAplicadaWeb(c, CodigoDaLinha(l.linha.mid(3, 6)), CodigoDaLinha(l.anoOS), l.linha.mid(18, 2) == "04");
}

bool OSJaAplicadaWeb(db::Connection &c, qint64 num, qint64 ano, bool emExecucao)
{
    const QString tab = TabelaRequerimento(c, "OS_COLETOR_OS");
    if (c.scalar("SELECT 1 FROM " + tab + " WHERE baixada = 1 AND num_os = ? AND situacao <> 2 AND ano_os = ? LIMIT 1",
                 {num, ano})
            .isValid())
        return true;
    // State 6 stops only a line that again reports execution. A line with a final code for the
    // same order passes, so the order can still be finished.
    return emExecucao &&
           c.scalar("SELECT 1 FROM " + tab + " WHERE num_os = ? AND ano_os = ? AND situacao = 6 LIMIT 1", {num, ano})
               .isValid();
}

CamposD10Web LeCamposD10Web(const QString &linha)
{
    CamposD10Web w;
    w.semServico = linha.mid(193, 5).trimmed().isEmpty();
    w.codimpedimento = rwCodigo(linha.mid(198, 5));
    w.codigoveiculo = rwCodigo(linha.mid(208, 5));
    const QString lacre = linha.mid(173, 15).trimmed();
    w.lacrehidrometro = lacre.isEmpty() ? "0" : lacre;
    // Only the last six characters of the ten are used, and the "0" in front makes a blank field
    // read as 0 and not as a missing number.
    w.kmveiculo = CodigoDaLinha("0" + Somente_Numeros(linha.mid(213, 10).right(6).trimmed()));
    // The two codes lie far apart in the line; 12 and 34 give "00012#00034#", and an unused one
    // adds nothing.
    w.tipo_corte = rwCorte(linha.mid(203, 5)) + rwCorte(linha.mid(542, 5));

    const QString atual = linha.mid(141, 12), novo = linha.mid(153, 12).trimmed();
    const QString achada = linha.mid(223, 8);
    // Passing through a number drops leading zeros: "00000012" becomes "12", and a blank becomes
    // "0".
    const QString novaLeitura = QString::number(rwCodigo(linha.mid(111, 8)));
    // A change needs a new meter number that differs from the current one; the same number
    // repeated is no change.
    const bool troca = !novo.isEmpty() && novo != atual.trimmed();
    auto zeroSeVazia = [](const QString &t) { return t.trimmed().isEmpty() ? QString("0") : t.trimmed(); };
    // The branches differ in how they treat blanks. With "S" both fields are kept uncut. With the
    // same number repeated, a blank reading stays blank. In the other two cases it becomes "0".
    if (linha.mid(231, 1) == "S") {
        w.numhidrometro = atual;
        w.leiturahidrometroanterior = achada;
    } else if (troca) {
        w.leiturahidrometroanterior = zeroSeVazia(achada);
    } else if (!novo.isEmpty()) {
        w.numhidrometro = atual.trimmed();
        w.leiturahidrometroanterior = achada.trimmed();
    } else {
        w.numhidrometro = atual.trimmed();
        w.leiturahidrometroanterior = zeroSeVazia(achada);
    }
    // Runs after the branches because a change overrides the meter number even in the "S" case.
    // With current "A100", new "B200", a blank found reading and new reading "00000012", the
    // result is "B200", previous "0", new "12" and troca_hd "S".
    if (troca) {
        w.numhidrometro = novo;
        w.leituraatualhidrnovo = novaLeitura;
        w.troca_hd = "S";
    }
    return w;
}

int TrataCanceladasOnLine(EstadoBaixa &e, db::Connection &c, const QStringList &chavesCarregadas)
{
    const qint32 lote = e.vRetorno.vNumArq;
    const QString mes = e.vRetorno.vDataProcArq;
    const QString tab = TabelaRequerimento(c, "OS_COLETOR_OS");
    QSet<QString> voltaram;
    // The check digit is dropped, since the batch rows are matched by number and year alone:
    // "00012320245" is kept as "0001232024".
    for (const QString &k : chavesCarregadas)
        voltaram.insert(k.trimmed().left(10));
    // Shared by the three statements below, so they select the same rows. Its two placeholders
    // come first, so lote and mes must lead each parameter list.
    const QString canceladas = " WHERE numarq = ? AND dataprocarq = ? AND situacao = 2 AND baixada <> 1";
    int n = 0;
    // Locked, so a run of the same batch at once counts none of them again.
    for (const db::Row &r : c.query("SELECT num_os, ano_os FROM " + tab + canceladas + " ORDER BY ano_os, num_os" +
                                        c.dialect().forUpdate(),
                                    {lote, mes})) {
        const QString chave = zeros(r.integer("num_os"), 6) + zeros(r.integer("ano_os"), 4);
        if (voltaram.contains(chave)) {
            // Back in state 0, the row no longer meets the condition of the closing update, so it
            // is not marked as seen and its returned line can be applied.
            c.write("UPDATE " + tab + " SET situacao = 0" + canceladas + " AND num_os = ? AND ano_os = ?",
                    {lote, mes, r.value("num_os"), r.value("ano_os")});
            continue;
        }
        ++n;
        inserirRelatorioCritica(e, chave, "O.S CANCELADA (ON-LINE)", CanceladaOnLine, " ");
    }
    // Must come after the loop: marking the rows earlier would leave the query nothing to count or
    // reopen. Once marked, they are not counted by a later run.
    c.write("UPDATE " + tab + " SET baixada = 1" + canceladas, {lote, mes});
    return n;
}

void MarcaLinhasAplicadasWeb(db::Connection &c, qint64 codBusca, const QString &chave, qint32 lote)
{
    // SUBSTR counts from 1, so this is characters 3 to 17 of the line counted from 0. The record
    // type is not tested: every line of the fetch with this key is marked, not just the D10.
    c.write("UPDATE " + TabelaContas(c, "GET_WEBAPI_SERQUIA") +
                " SET situacao = 2 WHERE CodBusca = ? AND TRIM(SUBSTR(linha, 4, 15)) = ? AND Lote = ?",
            {codBusca, chave.trimmed(), lote});
}

void RetiraOSDoLote(db::Connection &c, qint32 numOS, qint32 anoOS, qint32 lote, const QString &mes)
{
    // By number and year: an order of another year with the same number
    // may be in the same batch.
    estados::soltaDoLoteSemContar(c, lote, mes, "num_os = ? AND ano_os = ?", {numOS, anoOS});
    // This mark makes OSJaAplicadaWeb skip the order in a later fetch. Cancelled rows are left to
    // TrataCanceladasOnLine.
    c.write("UPDATE " + TabelaRequerimento(c, "OS_COLETOR_OS") +
                " SET baixada = 1 WHERE num_os = ? AND ano_os = ? AND numarq = ? AND dataprocarq = ? AND situacao <> 2",
            {numOS, anoOS, lote, mes});
}

void AvisaClienteOSWeb(EstadoBaixa &e, db::Connection &c)
{
    if (!e.vAvisaSMSEmail && !e.vAvisaSMSEmail9)
        return;
    // The state is read from the database and not from the run's state, so the order's new
    // situacao must be written before this call.
    const QString situacao = c.scalar("SELECT situacao FROM " + TabelaRequerimento(c, "OS") + " WHERE " + kOndeOS,
                                      ChaveOS(e), QString())
                                 .toString()
                                 .trimmed();
    int evento = -1;
    if (situacao == "4")
        evento = EventoOSIndeferida;
    else if (situacao == "3" || situacao == "1")
        evento = EventoOSBaixada;
    // Orders in any other state, such as still open, send no message.
    if (evento < 0)
        return;
    const db::Row &r = e.rsRequerimento;
    Gera_MensagemSMSEmail(evento, qint32(r.integer("Cod_ligacao")), int(r.integer("Tipo_requerimento")),
                          qint32(r.integer("Num_requerimento")), r.text("Data_ref_requerimento"), e.vAvisaSMSEmail,
                          e.vAvisaSMSEmail9);
}

bool AtualizaContadoresLoteWeb(db::Connection &c, qint32 lote, const QString &mes, const ContadoresWeb &n)
{
    // The counts are added to those stored, with NULL taken as 0: 10 executed plus 3 gives 13. A
    // second call with the same counters would count the run twice. Orders cancelled on line share
    // the column of the refused ones, so 2 and 1 add 3 to os_indeferida.
    return c.exec("UPDATE " + TabelaRequerimento(c, "OS_COLETOR") +
                      " SET dataretorno = ?, os_exec = COALESCE(os_exec, 0) + ?, os_emexec = COALESCE(os_emexec, 0) "
                      "+ ?, os_nexec = COALESCE(os_nexec, 0) + ?, os_indeferida = COALESCE(os_indeferida, 0) + ? "
                      "WHERE numarq = ? AND dataprocarq = ?",
                  {QDateTime::currentDateTime(), n.executadas, n.emExecucao, n.naoExecutadas,
                   n.canceladasOnLine + n.indeferidas, lote, mes}) > 0;
}

QVector<RequerimentoEnvio> TransfereAposCommit(const QVector<RequerimentoEnvio> &pedidos,
                                               const std::function<void(qint32, const QString &)> &transfere)
{
    QVector<RequerimentoEnvio> falhas;
    for (const RequerimentoEnvio &p : pedidos) {
        // Reset for each request, so an answer given for one does not carry over to the next.
        int resposta = 0, contador = 0;
        for (;;) {
            try {
                // May run several times for one request, so the function passed in must bear being
                // repeated after a failure.
                transfere(p.first, p.second);
                break;
            } catch (const std::exception &ex) {
                Trata_Erro(resposta, contador,
                           "Requerimento " + QString::number(p.first) + "/" + p.second + ": " + DescricaoFalha(ex));
                // Any answer but Retry gives up this request only; it goes to the returned list
                // and the loop moves on.
                if (resposta != caixa::Retry) {
                    falhas << p;
                    break;
                }
                ++contador;
            }
        }
    }
    return falhas;
}

} // namespace rq::retorno
