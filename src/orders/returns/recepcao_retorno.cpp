/*
 * Receives a team's return and hands it to an import callback, and holds the list lines, file
 * names and batch queries that reception screens need. The automatic route picks the team's batch,
 * sets aside an older file of the same name, runs the service manager until it succeeds or the
 * clerk stops, and then imports. The manual route reads batch, team and month back out of a list
 * line, so the fixed columns written by LinhaLoteManual and those read by LeLinhaManual must
 * change together. The web route fetches the batch's orders before it calls the import. Markers
 * and the audit are written only after the import callback returned true.
 */
#include "orders/returns/recepcao_retorno.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/busca_webapi.h"
#include "orders/collector/gerenciador_coletor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <stdexcept>

namespace rq::retorno {

namespace {

// "202403" is shown as "03/2024".
QString recMes(const QString &dataprocarq) { return dataprocarq.mid(4, 2) + "/" + dataprocarq.left(4); }

// The batch number starts at index 5, right after "ARQ: ", where LoteDaLinha looks for it.
QString recInicio(const LoteAberto &l)
{
    return "ARQ: " + zeros(l.numarq, 3) + "  PROC: " + recMes(l.dataprocarq) + "  QTDE: " + zeros(l.os_qtde, 3) + "  ";
}

} // namespace

QString LinhaLoteArquivo(const LoteAberto &l)
{
    // The team code stands twice: once for the reader and once, after 67 blanks, as the six last
    // characters that EquipeDaLinha takes back. Nothing may be added after it.
    return recInicio(l) + "EQUIPE: " + zeros(l.num_coletor, 3) + " - " + l.descricaoEquipe.trimmed() +
           QString(67, ' ') + zeros(l.num_coletor, 6);
}

// It carries no team code at its end, so EquipeDaLinha does not apply to these lines.
QString LinhaLoteEquipe(const LoteAberto &l) { return recInicio(l); }

// Takes the blank before the number, its digits and the blank after them: "ARQ: 012  PROC" gives
// "012".
QString LoteDaLinha(const QString &linha) { return linha.mid(4, 5).trimmed(); }

QString EquipeDaLinha(const QString &linha) { return linha.right(6); }

// `semEquipe` ends at 0 when each batch had its team, else at the team code that was not found.
QVector<LoteAberto> LotesAbertos(db::Connection &c, qint32 *semEquipe, bool soAbertos)
{
    if (semEquipe)
        *semEquipe = 0;
    QVector<LoteAberto> out;
    // The join keeps batches whose number has an order line of tipo 0, and DISTINCT brings them
    // back to one row per batch instead of one per order. With `soAbertos` the list becomes IN (0,
    // 0), that is situacao 0 alone.
    const db::Rows lotes = c.query(
        "SELECT DISTINCT a.numarq, a.dataprocarq, a.os_qtde, a.num_coletor FROM " + TabelaRequerimento(c, "os_coletor") +
        " a JOIN " + TabelaRequerimento(c, "os_coletor_os") +
        " b ON b.numarq = a.numarq WHERE a.situacao IN (0, " + QString(soAbertos ? "0" : "3") +
        ") AND b.tipo = 0 ORDER BY a.numarq, a.dataprocarq");
    for (const db::Row &r : lotes) {
        LoteAberto l;
        l.numarq = qint32(r.integer("numarq"));
        l.dataprocarq = r.text("dataprocarq").trimmed();
        l.os_qtde = qint32(r.integer("os_qtde"));
        l.num_coletor = qint32(r.integer("num_coletor"));
        // A team has a row per member; the one with the lowest cod_membro gives the description.
        const db::Rows eq = c.query("SELECT descricao FROM " + TabelaRequerimento(c, "EQUIPE") +
                                        " WHERE cod_equipe = ? ORDER BY cod_membro LIMIT 1",
                                    {l.num_coletor});
        if (eq.isEmpty()) {
            if (semEquipe)
                *semEquipe = l.num_coletor;
            // The listing stops at the first batch without a team: the batches before it are
            // returned, the later ones are not.
            break;
        }
        l.descricaoEquipe = eq.front().text("descricao");
        out << l;
    }
    return out;
}

// Columns from 0: batch number at 0, month "yyyymm" at 11, order count at 25, description at 36,
// and the team as the three last characters. The positions hold for numbers of up to three digits.
// Cutting and padding the description to 35 keeps its width fixed.
QString LinhaLoteManual(const LoteAberto &l)
{
    const QString oito(8, ' ');
    return zeros(l.numarq, 3) + oito + l.dataprocarq.left(6).leftJustified(6) + oito + zeros(l.os_qtde, 3) + oito +
           l.descricaoEquipe.left(35).leftJustified(35) + QString(100, ' ') + zeros(l.num_coletor, 3);
}

LinhaManual LeLinhaManual(const QString &linha)
{
    // A blank line gives an empty name, which LocalizaArquivoRetorno answers with no file, so
    // recebeManual ends with its message.
    if (linha.trimmed().isEmpty())
        return {};
    LinhaManual m;
    m.lote = zeros(linha.left(3).trimmed().toInt(), 4);
    m.equipe = zeros(linha.right(3).trimmed().toInt(), 4);
    // The month starts at index 11, so 13 and 15 are its short year and its month: batch 12 of
    // "202403" gives "24030012.SOS", the name NomeArquivoRetorno builds from the batch row.
    m.nome = linha.mid(13, 2) + linha.mid(15, 2) + m.lote + ".SOS";
    return m;
}

ContadoresLote ContadoresDoLote(const db::Row &r)
{
    ContadoresLote k;
    k.executadas = qint32(r.integer("os_exec"));
    k.canceladas = qint32(r.integer("os_indeferida"));
    k.emExecucao = qint32(r.integer("os_emexec"));
    // What remains of the batch: 50 orders with 30 executed, 5 refused and 2 being executed leave
    // 13.
    k.naoBaixadas = qint32(r.integer("os_qtde")) - k.executadas - k.canceladas - k.emExecucao;
    return k;
}

std::optional<ContadoresLote> ContadoresDaEquipe(db::Connection &c, qint32 equipe, std::optional<qint32> numarq)
{
    // A batch asked for by number may be in situacao 0 or 3; without a number, only the team's
    // first batch in situacao 0 counts.
    const db::Rows r =
        numarq ? c.query("SELECT * FROM os_coletor WHERE num_coletor = ? AND situacao IN (0, 3) AND numarq = ? LIMIT 1",
                         {equipe, *numarq})
               : c.query("SELECT * FROM os_coletor WHERE num_coletor = ? AND situacao = 0 ORDER BY numarq LIMIT 1",
                         {equipe});
    if (r.isEmpty())
        return std::nullopt;
    return ContadoresDoLote(r.front());
}

QVector<LoteAberto> LotesDaEquipe(db::Connection &c, qint32 equipe)
{
    QVector<LoteAberto> out;
    for (const db::Row &l : c.query("SELECT numarq, dataprocarq, os_qtde FROM os_coletor WHERE num_coletor = ? AND "
                                    "situacao IN (0, 3) ORDER BY numarq, dataprocarq",
                                    {equipe})) {
        // The description stays empty: LinhaLoteEquipe, the line for one team's list, does not
        // show it.
        LoteAberto lote;
        lote.numarq = qint32(l.integer("numarq"));
        lote.dataprocarq = l.text("dataprocarq").trimmed();
        lote.os_qtde = qint32(l.integer("os_qtde"));
        lote.num_coletor = equipe;
        out << lote;
    }
    return out;
}

QString TipoSemSupervisor(db::Connection &c)
{
    // Only the first such type is named, by lowest code; an empty result means that none was
    // found.
    const db::Rows r =
        c.query("SELECT Descricao FROM tipo_requerimento WHERE cod_supervisor_os = 0 ORDER BY cod_requerimento LIMIT 1");
    return r.isEmpty() ? QString() : r.front().text("Descricao").trimmed();
}

QString NomeArquivoRetorno(const QString &dataprocarq, qint32 numarq)
{
    // Batch 12 of "202403" gives "24030012.SOS". Two digits of year, two of month and four of
    // batch make the eight characters that other functions here cut off the front.
    return dataprocarq.mid(2, 2) + dataprocarq.mid(4, 2) + zeros(numarq, 4) + ".SOS";
}

QString NomeCopiaAntiga(const QString &nome, const QDateTime &quando)
{
    // "24030012.SOS" set aside on 5 March 2024 at 14:07:09 becomes
    // "24030012_050324_14h07m09s.SOS". The time keeps copies of different seconds apart.
    return nome.left(8) + "_" + quando.toString("ddMMyy") + "_" + quando.toString("HH") + "h" + quando.toString("mm") +
           "m" + quando.toString("ss") + "s.SOS";
}

bool GuardaCopiaAntiga(const QString &pasta, const QString &nome, const QDateTime &quando)
{
    const QDir d(pasta);
    // False means either that there was nothing to rename or that the rename failed.
    // recebeDaEquipe tests for the file beforehand, so there it means a failure. QFile::rename
    // does not overwrite an existing copy.
    if (!QFileInfo::exists(d.filePath(nome)))
        return false;
    return QFile::rename(d.filePath(nome), d.filePath(NomeCopiaAntiga(nome, quando)));
}

QStringList ArgumentosRecepcao(const QString &nomeArquivo, qint32 equipe, bool cabo)
{
    // The order matters: the caller passes the first item as the operation and the rest as its
    // arguments.
    return {"I", nomeArquivo, QString::number(equipe), cabo ? "L" : "O"};
}

void AtualizaSituacaoArqPalm(const QString &pastaContas, const QString &vvNumPalm, const QString &vvNomeArquivo)
{
    if (pastaContas.trimmed().isEmpty())
        return; // never a marker in the working folder
    // The marker is named by year, month and team, without the batch: "OS_2403" and the team code.
    // Only an existing marker is rewritten, and one that cannot be opened is passed over, so a
    // finished import is not reported as failed.
    QFile f(QDir(pastaContas).filePath("OS_" + vvNomeArquivo.left(4) + vvNumPalm.trimmed() + ".txt"));
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("ARQUIVO DE OS RECEBIDO\r\n");
}

void MarcaEnvioRecebido(const QString &vvNumPalm, const QString &vvNomeArquivo)
{
    // Without the accounts folder no marker is touched, as in AtualizaSituacaoArqPalm.
    if (estado().DirExe_Contas.trimmed().isEmpty())
        return;
    // This marker is found by the eight characters of year, month and batch, so it belongs to one
    // batch and not to the team's whole month.
    QFile f(coletor::ArquivoMarcaEnvio(vvNomeArquivo.left(8), vvNumPalm));
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("ARQUIVO DE OS RECEBIDO\r\n");
}

QString LocalizaArquivoRetorno(const QString &dirArquivosOS, const QString &pastaInterface, const QString &nome)
{
    if (nome.trimmed().isEmpty())
        return {};
    // The orders folder wins when both hold the file. A blank folder is skipped because QDir would
    // take it for the working folder.
    for (const QString &pasta : {dirArquivosOS, pastaInterface}) {
        if (pasta.trimmed().isEmpty())
            continue;
        const QString caminho = QDir(pasta).filePath(nome);
        if (QFileInfo(caminho).isFile())
            return caminho;
    }
    return {};
}

QString TextoAuditoriaRecepcao(const QString &nomeArquivo)
{
    return "ARQUIVO: " + nomeArquivo + "(Baixa de arquivo de OS Automatica)";
}

QString TextoAuditoriaManual(qint32 numarq) { return "ARQUIVO: " + zeros(numarq, 4) + "(Baixa de arquivo OS Manual)"; }

namespace {

const char *const kTituloRecepcao = "Controle de dados";

void auditaRecepcao(const QString &texto, const QString &janela)
{
    const Estado &e = estado();
    Grava_Auditoria("0", "446", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), texto,
                    "0", "N", operadorAuditoria(), e.NomeExecutavel, janela);
}

// The batch the tab receives: the one chosen, else the team's first open
// or processed batch.
std::optional<db::Row> loteDaEquipe(db::Connection &c, qint32 equipe, const QString &numArqEscolhido)
{
    // The number chosen is searched together with the team, so another team's batch of the same
    // number is not taken. Since numbers can repeat between months, the earliest month wins.
    const QString tabela = TabelaRequerimento(c, "os_coletor");
    const db::Rows r =
        numArqEscolhido.trimmed().isEmpty()
            ? c.query("SELECT * FROM " + tabela +
                          " WHERE num_coletor = ? AND situacao IN (0, 3) ORDER BY numarq, dataprocarq LIMIT 1",
                      {equipe})
            : c.query("SELECT * FROM " + tabela +
                          " WHERE numarq = ? AND num_coletor = ? AND situacao IN (0, 3) ORDER BY dataprocarq LIMIT 1",
                      {numArqEscolhido.trimmed().toInt(), equipe});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

// The manual line's batch, by number, team and the month the line shows.
std::optional<db::Row> loteManual(db::Connection &c, qint32 numarq, qint32 equipe, const QString &mes)
{
    // No filter on situacao: a batch already closed or cancelled must be found too, so that
    // recebeManual can say which it is.
    const db::Rows r = c.query("SELECT DISTINCT a.numarq, a.num_coletor, a.situacao, a.dataprocarq FROM " +
                                   TabelaRequerimento(c, "os_coletor") + " a JOIN " +
                                   TabelaRequerimento(c, "os_coletor_os") +
                                   " b ON b.numarq = a.numarq AND b.dataprocarq = a.dataprocarq WHERE b.numarq = ? AND "
                                   "a.num_coletor = ? AND a.dataprocarq = ? AND b.tipo = 0",
                               {numarq, equipe, mes});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

// The order of the steps counts: batch, command check, older file set aside, transfer, import, and
// only then markers and audit. Each early return before the import leaves the markers and the
// audit untouched.
ResultadoRecepcao recebeDaEquipe(db::Connection &c, const Recepcao &r, const ConfigOSEletronica &cfg)
{
    Protecao p;
    std::optional<db::Row> lote;
    if (!p([&] { lote = loteDaEquipe(c, r.equipe, r.numArqEscolhido); }))
        return ResultadoRecepcao::NaoImportado;
    if (!lote) {
        caixa::MsgBox(u("Esta equipe não possui O.S's a serem importadas!"), caixa::Informacao, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    const QString mes = lote->text("dataprocarq").trimmed();
    const QString nome = NomeArquivoRetorno(mes, qint32(lote->integer("numarq")));
    // Checked before the older file is renamed, so a wrong setting leaves the folder as it was.
    // Letter case is ignored.
    if (!cfg.ComandoOSEletronica.toUpper().contains("NURVEXMANAGER")) {
        caixa::MsgBox(u("O comando '") + cfg.ComandoOSEletronica +
                          u("' para transmissão de arquivos está incorreto!\r\rEntre em contato com o suporte!"),
                      caixa::Critico, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    // The service manager is given only the file's name; the import looks for the result under
    // this path.
    const QString arquivo = QDir(cfg.DirArquivosOS).filePath(nome);
    // A file of that name is kept under an older copy's name, once: a retry
    // finds the one the service manager has just brought.
    if (QFileInfo::exists(arquivo) &&
        !p([&] {
            if (!GuardaCopiaAntiga(cfg.DirArquivosOS, nome, r.agora.isValid() ? r.agora : QDateTime::currentDateTime()))
                throw std::runtime_error((u("Não foi possível renomear o arquivo ") + arquivo).toStdString());
        }))
        return ResultadoRecepcao::NaoImportado;
    const QString equipe = QString::number(r.equipe);
    const QStringList args = ArgumentosRecepcao(nome, r.equipe, r.cabo);
    const coletor::ComandoGerenciador comando =
        coletor::MontaComandoGerenciador(cfg.ComandoOSEletronica, args.front(), args.mid(1));
    // A failed transfer is repeated with the same command for as long as the clerk says yes. The
    // older file was set aside before the loop and is not renamed again.
    for (;;) {
        coletor::Executa_Gerenciador(comando);
        if (Verifica_FimServico())
            break;
        if (caixa::MsgBox(u("Ocorreu alguma falha no momento da transmissão dos dados.\rDeseja tentar novamente?"),
                          caixa::SimNao, "Controle de Dados") != caixa::Yes)
            return ResultadoRecepcao::NaoImportado;
    }
    // A missing callback counts as not imported. The month goes along because the batch number
    // alone does not identify the batch.
    if (!r.importa || !r.importa(arquivo, mes))
        return ResultadoRecepcao::NaoImportado;
    // Reached only after a successful import. These two write their markers if they exist and
    // report nothing back.
    AtualizaSituacaoArqPalm(estado().DirExe_Contas, equipe, nome);
    MarcaEnvioRecebido(equipe, nome);
    auditaRecepcao(TextoAuditoriaRecepcao(nome), r.janela);
    return ResultadoRecepcao::Importado;
}

ResultadoRecepcao recebeManual(db::Connection &c, const Recepcao &r, const ConfigOSEletronica &cfg)
{
    // Everything but the situacao comes from the text of the chosen line: name, batch, team and,
    // at index 11, the month.
    const LinhaManual linha = LeLinhaManual(r.linhaManual);
    // A file left only in the service manager's interface folder is applied
    // from there.
    const QString arquivo = LocalizaArquivoRetorno(cfg.DirArquivosOS, coletor::PastaInterfaceColetor(false), linha.nome);
    if (arquivo.isEmpty()) {
        caixa::MsgBox(u("Arquivo para baixa não encontrado. Verifique!"), caixa::Informacao, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    Protecao p;
    std::optional<db::Row> lote;
    // The numbers were padded to four digits for the file name and go back to integers for the
    // query: "0012" is searched as 12.
    if (!p([&] { lote = loteManual(c, linha.lote.toInt(), linha.equipe.toInt(), r.linhaManual.mid(11, 6)); }))
        return ResultadoRecepcao::NaoImportado;
    if (!lote) {
        caixa::MsgBox(u("Número de arquivo não encontrado.Verifique!"), caixa::Exclamacao, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    // Only situacao 0 is imported here, while the automatic route also takes 3.
    switch (lote->integer("situacao")) {
    case 0:
        if (!r.importa || !r.importa(arquivo, lote->text("dataprocarq").trimmed()))
            return ResultadoRecepcao::NaoImportado;
        // Runs only after a successful import and before the audit is written.
        if (r.aposImportar)
            r.aposImportar();
        auditaRecepcao(TextoAuditoriaManual(linha.lote.toInt()), r.janela);
        return ResultadoRecepcao::Importado;
    case 1:
        caixa::MsgBox("Arquivo BAIXADO.Verifique!", caixa::Critico, kTituloRecepcao);
        break;
    case 2:
        caixa::MsgBox("Arquivo CANCELADO.Verifique!", caixa::Critico, kTituloRecepcao);
        break;
    default:
        break;
    }
    return ResultadoRecepcao::NaoImportado;
}

} // namespace

// The clerk is asked nothing here: the first batch found, or the one chosen, is fetched and then
// imported by the callback. Unlike the file routes, this one writes neither markers nor an audit
// entry.
ResultadoRecepcao RecebeLoteWebApi(db::Connection &c, qint32 equipe, const QString &numArqEscolhido,
                                   const std::function<bool(const QString &lote, const QString &dataprocarq)> &importa)
{
    Protecao p;
    std::optional<db::Row> lote;
    if (!p([&] { lote = loteDaEquipe(c, equipe, numArqEscolhido); }))
        return ResultadoRecepcao::NaoImportado;
    if (!lote) {
        caixa::MsgBox(u("Esta equipe não possui O.S's a serem consultadas!"), caixa::Informacao, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    const QString mes = lote->text("dataprocarq").trimmed();
    // The same four-digit text goes to the fetch and to the callback, so both work on one batch.
    const QString numero = zeros(lote->integer("numarq"), 4);
    bool buscou = false;
    // Two ways to fail: a failure that the clerk gave up on ends quietly here, while a fetch that
    // returned false gets the message below, which covers both an empty answer and a failed
    // connection.
    if (!p([&] { buscou = coletor::buscaOSsNoWEBAPI(numero, mes); }))
        return ResultadoRecepcao::NaoImportado;
    if (!buscou) {
        caixa::MsgBox(u("-Não existe OS(s) executadas/canceladas deste Arquivo- OU -Falha na comunicação com o WebAPI!-"),
                      caixa::Informacao, kTituloRecepcao);
        return ResultadoRecepcao::NaoImportado;
    }
    return importa && importa(numero, mes) ? ResultadoRecepcao::Importado : ResultadoRecepcao::NaoImportado;
}

ResultadoRecepcao RecebeArquivoRetorno(db::Connection &c, const Recepcao &r)
{
    // The settings are read anew for each reception, so a changed folder or command takes effect
    // at the next one.
    const ConfigOSEletronica cfg = Le_ConfigOSEletronica();
    return r.manual ? recebeManual(c, r, cfg) : recebeDaEquipe(c, r, cfg);
}

} // namespace rq::retorno
