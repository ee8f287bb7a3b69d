/*
 * Keeps the batch rows of the orders in step with what happens to them outside the program. An
 * order is taken back by Cancela_OSColetor, in one transaction committed only after the outside
 * program and the file renames have succeeded. The two refreshes collect the keys of visited
 * orders, one from file names and one from the lines of a web search, and both hand them to
 * marcaVisitadas. Rows in situation 0 or 3 go to 4 when visited, and 0, 3 or 4 go to 2 when
 * cancelled.
 */
#include "orders/collector/monitoramento_coletor.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estados.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/busca_webapi.h"
#include "orders/collector/gerenciador_coletor.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace rq::coletor {

namespace {

const QString kTituloMonitoramento = "Controle de dados";

// Compared by year and then number. The sort, the removal of duplicates and the map of the web
// refresh all rest on this order.
struct Visitada {
    qint16 ano;
    qint32 num;
    auto operator<=>(const Visitada &) const = default;
};

// Marks the orders reported visited in one transaction on `c`: rows still
// open in a batch (0 or 3) become 4. The orders are taken by key, then
// their batch rows, as every writer of those rows takes them, so two
// refreshes or a batch's cancelling never wait for each other in a circle;
// each order is decided from its rows as read under that lock. `tambem`
// runs for each order in the same transaction. An order no longer in any
// batch, closed or cancelled on another workstation, is left out, and the
// clerk told once the transaction is over.
void marcaVisitadas(db::Connection &c, std::vector<Visitada> ordens,
                    const std::function<void(const Visitada &)> &tambem)
{
    // Sorted so that two refreshes lock shared orders in the same sequence; an order reported
    // twice is handled once.
    std::sort(ordens.begin(), ordens.end());
    ordens.erase(std::unique(ordens.begin(), ordens.end()), ordens.end());
    if (ordens.empty())
        return;
    const QString tabOSColetor = tabReq(c, "OS_COLETOR_OS");
    // Built as two lists so that all the orders are locked before the first batch row is.
    std::vector<db::Read> travaOrdens, travaLinhas;
    for (const Visitada &o : ordens) {
        travaOrdens.push_back({"SELECT num_os FROM " + tabReq(c, "OS") + " WHERE num_os = ? AND ano_os = ?" +
                                   c.dialect().forUpdate(),
                               {o.num, o.ano}});
        travaLinhas.push_back({"SELECT situacao FROM " + tabOSColetor +
                                   " WHERE num_os = ? AND ano_os = ? ORDER BY numarq, dataprocarq" +
                                   c.dialect().forUpdate(),
                               {o.num, o.ano}});
    }
    QStringList avisos;
    {
        db::Transaction t(c);
        // Run only for its locks; the rows it gives are not used.
        c.reads(travaOrdens);
        const std::vector<db::Rows> linhas = c.reads(travaLinhas);
        for (size_t i = 0; i < ordens.size(); ++i) {
            const Visitada &o = ordens[i];
            // Rows 2 and 3 together make the order open, and it is updated. A single row 4 or 6
            // makes it live but not open, so nothing changes and nothing is said. Only rows
            // outside 0, 3, 4 and 6, or no rows, lead to the warning.
            bool aberta = false, viva = false;
            for (const db::Row &r : linhas[i]) {
                const qint64 situacao = r.integer("situacao");
                aberta = aberta || situacao == 0 || situacao == 3;
                viva = viva || aberta || situacao == 4 || situacao == 6;
            }
            if (aberta)
                c.exec("UPDATE " + tabOSColetor + " SET situacao = 4 WHERE situacao IN (0, 3) AND num_os = ? AND "
                       "ano_os = ?",
                       {o.num, o.ano});
            else if (!viva)
                avisos << u("A O.S ") + zeros(o.num, 6) + "." + QString::number(o.ano) +
                              u(" não foi marcada como visitada: foi baixada ou cancelada em outra estação.");
            // Also runs for an order that was not marked, so the web refresh marks its lines read
            // all the same.
            if (tambem)
                tambem(o);
        }
        t.commit();
    }
    if (!avisos.isEmpty())
        caixa::MsgBox(avisos.join("\r\n"), caixa::Informacao, kTituloMonitoramento);
}

} // namespace

// Takes an order out of its batch, and closes the batch when no live order is left in it. True
// means cancelled, or left alone because the clerk answered no; after false nothing has been
// committed.
bool Cancela_OSColetor(const QString &vNumos, bool coletorOnLine)
{
    // Cut by position: "001234/2024-5" gives 1234, 2024 and "5"; the characters at 6 and 11 are
    // separators and are not looked at.
    const qint32 numOS = vNumos.mid(0, 6).toInt();
    const qint16 anoOS = qint16(vNumos.mid(7, 4).toInt());
    const QString dvOS = vNumos.mid(12, 1);
    db::Connection &c = ConexaoContas();
    const QString tabOSColetor = tabReq(c, "OS_COLETOR_OS");
    const QString selecao = "SELECT numarq, dataprocarq, situacao FROM " + tabOSColetor +
                            " WHERE num_os = ? AND ano_os = ? AND situacao IN (0, 3, 4)";
    const db::Binds chaveOS{numOS, anoOS};
    auto naoEncontrada = [&] {
        caixa::MsgBox(u("Não foi encontrado nenhum registro de envio para o coletor para a O.S ") + vNumos + "." +
                          "\r\n\r\n" + u("Entre em contato com o suporte técnico!"),
                      caixa::Critico, kTituloMonitoramento);
        return false;
    };
    // The question about a visited order is asked before the batch row is
    // locked, so no box waits with the lock held.
    const db::Rows antes = c.query(selecao, chaveOS);
    if (antes.isEmpty())
        return naoEncontrada();
    if (antes.front().integer("situacao") == 4 &&
        caixa::MsgBox(u("A O.S ") + vNumos + u(" consta como retornada On-Line, ou seja, já foi visitada pelo agente.") +
                          "\r\n\r\n" + u("Deseja mesmo assim efetuar o cancelamento da execução?") + "\r\n" +
                          u("(ATENÇÃO, ESSE PROCESSO É IRREVERSÍVEL)"),
                      caixa::SimNao, kTituloMonitoramento) != caixa::Yes) {
        caixa::MsgBox(u("Processo interrompido!"), caixa::Informacao, kTituloMonitoramento);
        // Declining is no failure, so the caller gets true although nothing changed.
        return true;
    }

    // The order is the one tagged with the batch row found: of a number
    // issued twice, the other request's order is left alone.
    const qint64 numArq = antes.front().integer("numarq");
    const QString mes = antes.front().text("dataprocarq").trimmed();
    const OrdemDoNumero ordem = ordemDoNumero(c, numOS, anoOS, "numarq = ? AND dataprocarq = ?", {numArq, mes});

    // Held in an optional so that reset() can end it uncommitted before a message box opens; the
    // locks are then not kept while the clerk reads.
    std::optional<db::Transaction> t(std::in_place, c);
    // The request's row, then the order's, then the batch's: the program's
    // one lock order. A clerk's hold on the request or the order (its lease
    // on SQLite) refuses as "registro bloqueado", thrown with the
    // transaction rolled back.
    const QString requerim = ConexaoRequerimento().ownDb();
    // An order without a request has no request row to lock here, and no team to clear further
    // down.
    const bool temRequerimento = !ordem.numRequerimento.isNull() && !ordem.dataRefRequerimento.isNull();
    if (temRequerimento)
        db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                    {ordem.numRequerimento, ordem.dataRefRequerimento}, requerim);
    const db::Rows os = db::Reserva::releParaGravar(c, "OS", ordem.onde, ordem.chave, requerim);
    // The order as held: one sent into another batch elsewhere since the
    // batch row was read is not taken out of that batch.
    try {
        if (!os.isEmpty())
            estados::confereOutroLote(os.front(), numArq, mes);
    } catch (const estados::EstadoMudou &x) {
        t.reset();
        caixa::MsgBox(x.texto(), caixa::Informacao, kTituloMonitoramento);
        return false;
    }
    // Read again now that the order is held, and only for the batch chosen above. Another
    // workstation may have closed or cancelled the row since the first reading, and then there is
    // nothing left to cancel.
    const db::Rows linha = c.query(selecao + " AND numarq = ? AND dataprocarq = ?" + c.dialect().forUpdate(),
                                   chaveOS + db::Binds{numArq, mes});
    if (linha.isEmpty()) {
        t.reset();
        return naoEncontrada();
    }
    const int situacao = int(linha.front().integer("situacao"));
    // Taken from the row, unlike `coletorOnLine`, which comes from the caller. The parameter
    // decides whether the manager is asked to cancel; this one decides whether the order's own
    // file is renamed.
    const bool online = situacao == 3 || situacao == 4;
    // The batch held too: an order sent on-line to it meanwhile waits, so
    // the batch is closed below only if no live order is left in it.
    c.query("SELECT numarq FROM " + tabReq(c, "OS_COLETOR") + " WHERE numarq = ? AND dataprocarq = ?" +
                c.dialect().forUpdate(),
            {numArq, mes});
    // Bound to the batch and to the situation just read, so rows of the same order in other
    // batches keep theirs.
    c.exec("UPDATE " + tabOSColetor + " SET situacao = 2 WHERE num_os = ? AND ano_os = ? AND numarq = ? AND "
           "dataprocarq = ? AND situacao = ?",
           {numOS, anoOS, numArq, mes, situacao});
    estados::soltaDoLote(c, numArq, mes, ordem.onde, ordem.chave);
    if (temRequerimento)
        c.exec("UPDATE " + tabReq(c, "REQUERIMENTO") +
                   " SET cod_equipe = 0 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {ordem.numRequerimento, ordem.dataRefRequerimento});
    const QString nomeArquivo = NomeArquivoLote(mes, int(numArq));
    if (coletorOnLine) {
        // The batch must still be open, in situation 0; its num_coletor is passed to the manager
        // as the team.
        const db::Rows lote = c.query("SELECT num_coletor FROM " + tabReq(c, "OS_COLETOR") +
                                          " WHERE numarq = ? AND dataprocarq = ? AND situacao = 0",
                                      {numArq, mes});
        if (lote.isEmpty()) {
            t.reset();
            caixa::MsgBox(u("As informações do arquivo de número ") + QString::number(numArq).rightJustified(4, '0') +
                              u(" com data de processamento ") + mes.mid(4, 2) + "/" + mes.left(4) +
                              u(" não foram encontradas na base de dados.") + "\r\n\r\n" +
                              u("Entre em contato com o suporte!"),
                          caixa::Critico, kTituloMonitoramento);
            return false;
        }
        const ConfigOSEletronica cfg = Le_ConfigOSEletronica();
        // Order 1234 of 2024 with check digit 5 becomes "00123420245", the three parts without
        // separators.
        const QString os = QString::number(numOS).rightJustified(6, '0') + QString::number(anoOS).rightJustified(4, '0') +
                           dvOS;
        Executa_Gerenciador(MontaComandoGerenciador(
            cfg.ComandoOSEletronica.trimmed(), "C",
            ArgumentosCancelaOnLine(os, lote.front().text("num_coletor"), mes, int(numArq))));
        // The result of starting the program is not looked at; this check alone decides whether
        // the cancelling went through. On false the row changes made so far are rolled back.
        if (!Verifica_FimServico()) {
            t.reset();
            caixa::MsgBox(u("ATENÇÃO!") + "\r\n" + u("Ocorreu um erro inesperado na solicitação de cancelamento ON-LINE.") +
                              "\r\n" +
                              u("Repita a operação, se o erro persistir entre em contato com o suporte técnico."),
                          caixa::Critico, kTituloMonitoramento);
            return false;
        }
    }
    const Estado &e = estado();
    const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
    // Written through `c` while the transaction is still open, as part of the same cancelling.
    Grava_AuditoriaEm(c, "0", "463", " ", " ", " ", agora, "O.S: " + vNumos + " ARQUIVO: " + nomeArquivo, "0", "N",
                      operadorAuditoria(), e.NomeExecutavel, e.JanelaAtiva);
    // Renamed before the commit, so a file that cannot be renamed leaves the order in its batch.
    if (online && !RenomeiaArquivoCancelado(1, 1, int(numArq), mes, numOS, anoOS)) {
        t.reset();
        return false;
    }
    // This order's row is already 2 inside the transaction and no longer counts. In a batch of two
    // orders whose other one is in 3, a row is found and the batch stays open; once the other is 2
    // as well, the batch is closed.
    if (!c.scalar("SELECT 1 FROM " + tabOSColetor + " WHERE numarq = ? AND dataprocarq = ? AND situacao IN (0, 3, 4) "
                  "LIMIT 1",
                  {numArq, mes})
             .isValid()) {
        // No row changed means the batch was not there in situation 0, and the order's own
        // cancelling is then undone with it.
        if (c.exec("UPDATE " + tabReq(c, "OS_COLETOR") + " SET situacao = 2 WHERE numarq = ? AND dataprocarq = ? AND "
                   "situacao = 0",
                   {numArq, mes}) == 0) {
            t.reset();
            // Month "202403" and batch 7 are shown as "2403007".
            caixa::MsgBox(u("A grade ") + mes.mid(2, 2) + mes.mid(4, 2) + QString::number(numArq).rightJustified(3, '0') +
                              u(" não foi encontrada para cancelamento no banco de dados.") + "\r\n\r\n" +
                              u("Entre em contato com o suporte técnico!"),
                          caixa::Critico, kTituloMonitoramento);
            return false;
        }
        Grava_AuditoriaEm(c, "0", "464", " ", " ", " ", agora, "ARQUIVO: " + nomeArquivo, "0", "N",
                          operadorAuditoria(), e.NomeExecutavel, e.JanelaAtiva);
        if (!RenomeiaArquivoCancelado(0, 1, int(numArq), mes, numOS, anoOS)) {
            t.reset();
            return false;
        }
    }
    t->commit();
    return true;
}

// Asks the manager for news and reads its answer from a marker file. An empty marker means the
// on-line folder can be searched for returned orders; text in it is shown to the clerk and no
// order is marked. Both cases give true, and only a marker that is missing or cannot be opened
// gives false.
bool AtualizaMonitoramentoGerenciador()
{
    const ConfigOSEletronica cfg = Le_ConfigOSEletronica();
    Executa_Gerenciador(MontaComandoGerenciador(cfg.ComandoOSEletronica.trimmed(), "M", {}));
    // Looked for in the same folder as the end marker of the service.
    const QString marcador = QFileInfo(ArquivoFimServico()).dir().filePath("MonitoramentoOnlineFim.txt");
    QFile f(marcador);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        caixa::MsgBox(u("O arquivo ") + QDir::toNativeSeparators(marcador) +
                          u(" não foi encontrado para verificação de comunicação. Entre em contato com o suporte técnico!"),
                      caixa::Critico, kTituloMonitoramento);
        return false;
    }
    const QString texto = QString::fromLocal8Bit(f.readAll());
    f.close();
    // Empty parts are skipped, so a marker holding nothing but line breaks counts as empty.
    const QStringList mensagens = texto.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    if (mensagens.isEmpty()) {
        struct Retornado {
            QString arquivo;
            qint32 num;
            qint16 ano;
        };
        QVector<Retornado> retornados;
        const QDir pasta(cfg.DirEnvioOnlineOS);
        for (const QFileInfo &i : pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString nome = i.fileName();
            if (!nome.endsWith(".SOS", Qt::CaseInsensitive))
                continue;
            // The number is at positions 9 to 14 and the year at 15 to 18:
            // "ABCDEFGHI00123420245.SOS" gives order 1234 of 2024.
            const QString num = nome.mid(9, 6), ano = nome.mid(15, 4);
            // Only names that carry an order are taken.
            if (!soDigitos(num) || !soDigitos(ano) || num.size() != 6 || ano.size() != 4)
                continue;
            retornados.push_back({i.absoluteFilePath(), num.toInt(), qint16(ano.toInt())});
        }
        std::vector<Visitada> visitadas;
        for (const Retornado &r : retornados)
            visitadas.push_back({r.ano, r.num});
        // Marked before the files are renamed: if this throws, they keep their names and the next
        // refresh finds them again.
        marcaVisitadas(ConexaoRequerimento(), std::move(visitadas), {});
        const QDateTime agora = QDateTime::currentDateTime();
        for (const Retornado &r : retornados) {
            const QFileInfo i(r.arquivo);
            // The first 20 characters stay, so the example above becomes
            // "ABCDEFGHI00123420245_ddMMyy_HHmm.AOS" with the time filled in. The new ending takes
            // the file out of the next search.
            QFile::rename(r.arquivo, i.dir().filePath(i.fileName().left(20) + "_" + agora.toString("ddMMyy") + "_" +
                                                          agora.toString("HHmm") + ".AOS"));
        }
    } else {
        for (const QString &m : mensagens)
            caixa::MsgBox(m, caixa::Critico, kTituloMonitoramento);
    }
    // Removed so that the next refresh cannot read this answer as its own.
    QFile::remove(marcador);
    return true;
}

// Asks the web service about the open batches and marks the orders its lines report. False means
// that the base address is not set or no batch is open; a search table with nothing in it still
// gives true.
bool AtualizaMonitoramentoWebApi()
{
    if (LeGrava_ControleTelas(false, estado().Sistema_Contas, "WEBAPISERQUIA", 1).isEmpty()) {
        caixa::MsgBox(u("Url Base do WebApi não configurado! Verifique."));
        return false;
    }
    db::Connection &c = ConexaoContas();
    QString lotes;
    for (const db::Row &r : c.query("SELECT DISTINCT numarq, dataprocarq FROM " + tabReq(c, "os_coletor") +
                                    " WHERE situacao IN (0, 3) ORDER BY dataprocarq, numarq")) {
        const QString mes = r.text("dataprocarq").trimmed();
        // Month "202403" and batch 7 add "03/2024/7*"; the asterisk ends each batch, the last one
        // too.
        lotes += mes.mid(4, 2) + "/" + mes.left(4) + "/" + r.text("numarq") + "*";
    }
    if (lotes.isEmpty()) {
        caixa::MsgBox(u("Não existe Os a serem consultadas. Verifique."));
        return false;
    }
    ExecutaBuscaWebApi(lotes);
    const QString tabela = tabContas(c, "GET_WEBAPI_SERQUIA");
    // The highest CodBusca is taken as the search to read; lines under lower numbers are not
    // looked at.
    const QVariant ultima = c.scalar("SELECT MAX(CodBusca) FROM " + tabela);
    if (!ultima.isValid() || ultima.isNull())
        return true;
    std::vector<Visitada> visitadas;
    // The key as the lines spell it, which marks the order's lines read.
    std::multimap<Visitada, std::pair<QString, QString>> textos;
    for (const db::Row &r : c.query("SELECT linha FROM " + tabela + " WHERE CodBusca = ?", {ultima})) {
        const QString linha = r.text("linha");
        if (!linha.startsWith("D10") || linha.mid(18, 2) == "00")
            continue;
        // The number is trimmed only for the digit test and the key; the untrimmed text is kept
        // for the UPDATE, which compares it with the stored line.
        const QString num = linha.mid(3, 6).trimmed(), ano = linha.mid(9, 4);
        if (!soDigitos(num) || !soDigitos(ano))
            continue;
        visitadas.push_back({qint16(ano.toInt()), num.toInt()});
        textos.emplace(visitadas.back(), std::pair(linha.mid(3, 6), ano));
    }
    // The lines are marked read in the transaction that marks the orders, so an error undoes both.
    marcaVisitadas(c, std::move(visitadas), [&](const Visitada &o) {
        const auto [de, ate] = textos.equal_range(o);
        // SQL counts characters from 1, so substr(linha, 4, 6) is the mid(3, 6) above and
        // substr(linha, 10, 4) is mid(9, 4). A spelling that occurs twice only repeats the same
        // update.
        for (auto i = de; i != ate; ++i)
            c.exec("UPDATE " + tabela + " SET situacao = 1 WHERE CodBusca = ? AND substr(linha, 4, 6) = ? AND "
                   "substr(linha, 10, 4) = ?",
                   {ultima, i->second.first, i->second.second});
    });
    return true;
}

} // namespace rq::coletor
