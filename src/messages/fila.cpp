/*
 * Loads, counts, marks and deletes the rows of MensagemLog (the queue) and TEMPORARIO (the work
 * table), and turns them into grid text. Both sources end up in LinhaFila, whose trabalho flag
 * decides which fields feed a column. Queue loads share one select list, which linhasDaFila reads
 * by position before sorting and numbering the rows in memory. State lives in the database alone:
 * a deletion re-checks each row under lock in its own transaction, and clearing the work table
 * expects the caller to hold the lock from BloqTemporario.
 */
#include "messages/fila.h"

#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace rq::mensagens {

namespace {

// Headings and widths use the same column numbers as LinhaFila::coluna, so adding or moving a
// column means changing all three. Columns 11 to 16 carry row data under blank headings, one twip
// wide.
const char *const kCabecalhos[kColunasGrid] = {"\"x\"", "", "Ligação", "Nome", "Data Proc.", "Requerimento",
                                               "Data ref. Requerimento", "Celular Usu\\Req.", "Celular Prop.",
                                               "Email Usu\\Req.", "Email Prop.", "", "", "", "", "", ""};
const int kLarguras[kColunasGrid] = {400, 300, 1000, 4000, 1200, 1500, 2300, 1600, 1500, 4500, 4500, 1, 1, 1, 1, 1, 1};

QString mesAno(const QString &anoMes)
{
    const QString t = anoMes.trimmed();
    return t.isEmpty() ? QString() : t.mid(4, 2) + "/" + t.left(4);
}

QString cincoDigitos(qint64 n) { return QString::number(n).rightJustified(5, '0'); }

qint32 inteiro(const db::Row &r, const QString &coluna) { return qint32(std::lround(r.value(coluna).toDouble())); }

// The queue's select list; the line number is set after the load.
QString listaFila(const QString &nome)
{
    // linhasDaFila reads these columns by index, from 0 for Cod_ligacao to 14 for
    // MensagemConteudoId, so a column inserted or moved here shifts the fields there. Positions 9
    // and 10 (Situacao and Linha) are selected but not read. The name argument is pasted in as an
    // SQL expression.
    return "SELECT MsLog.Cod_ligacao, " + nome +
           " AS Nome, MsLog.Data_proc, MsLog.num_requerimento, MsLog.Data_ref_requerimento, "
           "MsLog.Celular, MsLog.TipoLigacao, MsLog.Email, MsLog.TipoMensagem, MsLog.Situacao, "
           "0 AS Linha, "
           "CASE WHEN MsLog.Situacao = 0 THEN COALESCE(MENSAGEMCONTEUDO.Assunto, '') ELSE '' END AS Assunto, "
           "MsLog.ControleLogId, MsLog.TipoDestinatario, MsLog.MensagemConteudoId ";
}

void filtroTipo(Opcao op, QString &onde, db::Binds &b)
{
    // Indexed by Opcao, whose order differs from the kind codes: OpApp is 4 but its rows carry 3.
    // The -1 sits at OpGeral, which adds no condition and so never reads it. The condition starts
    // with AND, so the text passed in must already hold a WHERE.
    static const int tipos[] = {0, 1, 2, -1, 3};
    if (op != OpGeral) {
        onde += " AND MsLog.TipoMensagem = ?";
        b << tipos[op];
    }
}

QVector<LinhaFila> linhasDaFila(db::Connection &c, const QString &sql, const db::Binds &b)
{
    QVector<LinhaFila> v;
    const db::Rows rows = c.query(sql, b);
    v.reserve(rows.size());
    // By position, in the order of the select list: a queue of thousands
    // would spend its time looking names up.
    auto txt = [](const db::Row &r, int i) { return r.at(i).isNull() ? QString() : r.at(i).toString(); };
    auto num = [](const db::Row &r, int i) { return r.at(i).toLongLong(); };
    for (const db::Row &r : rows) {
        LinhaFila l;
        l.codLigacao = num(r, 0);
        l.nome = txt(r, 1);
        l.dataProc = txt(r, 2);
        l.numRequerimento = num(r, 3);
        l.dataRef = txt(r, 4);
        l.celular = txt(r, 5);
        l.tipoLigacao = int(num(r, 6));
        l.emailUsu = txt(r, 7);
        l.tipoMensagem = int(num(r, 8));
        l.assunto = txt(r, 11);
        l.controleLogId = num(r, 12);
        l.tipoDestinatario = int(num(r, 13));
        l.conteudoId = num(r, 14);
        v.push_back(std::move(l));
    }
    // Ordered here rather than by the database, whose sort of the wide
    // rows cost more than reading them: kind, processing month, request
    // month, key. The rows move in place, following the cycles of the order.
    // Months are "yyyymm" or blank, so as numbers they order as the texts.
    struct Chave { qint64 tipo, proc, ref, id; };
    // A blank month becomes -1 and so sorts ahead of the real ones.
    auto mes = [](const QString &t) { return t.isEmpty() ? qint64(-1) : t.toLongLong(); };
    QVector<Chave> chaves;
    chaves.reserve(v.size());
    for (const LinhaFila &l : v)
        chaves.push_back({l.tipoMensagem, mes(l.dataProc), mes(l.dataRef), l.controleLogId});
    // After the sort, pos[i] is the index of the row that belongs at place i. Sorting these small
    // indexes against the keys keeps the wide rows still during the comparisons.
    QVector<int> pos(v.size());
    std::iota(pos.begin(), pos.end(), 0);
    std::sort(pos.begin(), pos.end(), [&chaves](int a, int b) {
        const Chave &x = chaves[a], &y = chaves[b];
        return std::tie(x.tipo, x.proc, x.ref, x.id) < std::tie(y.tipo, y.proc, y.ref, y.id);
    });
    // Each cycle lifts row i out, moves in the row due at the freed place, and goes on to the
    // place that one left, until the chain returns to i and the lifted row fills the last gap.
    // With pos = {2, 0, 1}, row 2 goes to place 0, row 1 to place 2, and the saved row 0 to place
    // 1. Settled places are set to -1 so that the outer loop skips them.
    for (int i = 0; i < pos.size(); ++i) {
        if (pos[i] < 0)
            continue;
        LinhaFila guardada = std::move(v[i]);
        int j = i;
        while (pos[j] != i) {
            v[j] = std::move(v[pos[j]]);
            const int k = pos[j];
            pos[j] = -1;
            j = k;
        }
        v[j] = std::move(guardada);
        pos[j] = -1;
    }
    // Line numbers follow the text keys, as the old queue text table did,
    // the message key breaking ties.
    QVector<int> ordem(v.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::sort(ordem.begin(), ordem.end(), [&v](int a, int b) {
        return std::tie(v[a].conteudoId, v[a].controleLogId) < std::tie(v[b].conteudoId, v[b].controleLogId);
    });
    for (int i = 0; i < ordem.size(); ++i)
        v[ordem[i]].linha = i + 1;
    return v;
}

QVector<LinhaFila> comRequerimento(db::Connection &c, Opcao op, bool soSemLigacao)
{
    // The inner joins leave out a message whose request or content row is not found. A request is
    // matched by number and reference month together.
    QString onde = " WHERE MsLog.Situacao = 0";
    db::Binds b;
    filtroTipo(op, onde, b);
    if (soSemLigacao)
        onde += " AND MsLog.Cod_ligacao = 0";
    const QString sql = listaFila("TRIM(Req.nome_requerente)") + "FROM MensagemLog MsLog INNER JOIN " +
                        tabReq(c, "Requerimento") +
                        " Req ON Req.num_requerimento = MsLog.num_requerimento "
                        "AND Req.data_ref_requerimento = MsLog.Data_ref_requerimento "
                        "INNER JOIN MENSAGEMCONTEUDO ON MsLog.MensagemConteudoId = MENSAGEMCONTEUDO.MensagemConteudoId" +
                        onde;
    return linhasDaFila(c, sql, b);
}

} // namespace

QString LinhaFila::ligacao() const { return cincoDigitos(codLigacao); }

QString LinhaFila::celUsu() const
{
    // Work-table numbers were already formatted at load. A queue row has a single number, and
    // tipoLigacao picks its column: 0 shows it here, 1 in celProp, other values in neither.
    if (trabalho)
        return celUsuTrabalho;
    return tipoLigacao == 0 ? FormataCelular(celular) : QString();
}

QString LinhaFila::celProp() const
{
    if (trabalho)
        return celPropTrabalho;
    return tipoLigacao == 1 ? FormataCelular(celular) : QString();
}

QString LinhaFila::emailProp() const { return trabalho ? emailPropTrabalho : QString("-"); }

QString LinhaFila::coluna(int c) const
{
    // Column 1 has no case, so it comes out empty like a number outside the grid.
    switch (c) {
    case 0: return marcada ? "x" : QString();
    case 2: return ligacao();
    case 3: return nome;
    case 4: return trabalho ? "-" : mesAno(dataProc);
    case 5: return trabalho ? "-" : QString::number(numRequerimento);
    case 6: return trabalho ? "-" : mesAno(dataRef);
    case 7: return celUsu();
    case 8: return celProp();
    case 9: return emailUsu;
    case 10: return emailProp();
    case 11: return QString::number(tipoMensagem);
    case 12: return trabalho ? "-" : "0";
    case 13: return QString::number(linha);
    case 14: return assunto;
    case 15: return trabalho ? QString() : QString::number(controleLogId);
    case 16: return QString::number(tipoDestinatario);
    default: return {};
    }
}

qint32 Contagens::doTipo(int tipoMensagem) const
{
    switch (tipoMensagem) {
    case 0: return impressa;
    case 1: return sms;
    case 2: return email;
    case 3: return app;
    default: return aguardando;
    }
}

QString CabecalhoColuna(int c) { return c >= 0 && c < kColunasGrid ? QString::fromUtf8(kCabecalhos[c]) : QString(); }
int LarguraColunaTwips(int c) { return c >= 0 && c < kColunasGrid ? kLarguras[c] : 0; }

QString FormataCelular(const QString &digitos)
{
    const QString t = digitos.trimmed();
    // 11999998888 gives "(11) 99999-8888". Empty input still yields the punctuation, "() -", so a
    // caller cannot test the result for emptiness to find a missing number.
    const QString meio = t.size() == 10 ? t.mid(2, 4) : t.mid(2, 5);
    return "(" + t.left(2) + ") " + meio + "-" + t.right(4);
}

QString NumeroDestinatario(const QString &coluna)
{
    const QString t = coluna.trimmed();
    // Cuts by position from the right: in "(11) 99999-8888" the last ten characters are
    // "99999-8888", whose first five digits go between the area code and the last four, giving
    // 11999998888.
    const QString n = t.size() == 14 ? t.mid(1, 2) + t.right(9).left(4) + t.right(4)
                                     : t.mid(1, 2) + t.right(10).left(5) + t.right(4);
    // Only digits go out: an empty grid number ("() -") gives none.
    QString digitos;
    for (QChar c : n)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos;
}

QString MesProcessamento(db::Connection &contas)
{
    const db::Rows r = contas.query("SELECT data_ult_fech FROM Controle WHERE cod_controle = 1");
    if (r.isEmpty())
        return {};
    return MesSeguinte(r.front().text("data_ult_fech").trimmed(), 35);
}

Contagens ContaFila(db::Connection &contas)
{
    // A CASE without ELSE gives NULL, which COUNT ignores, so one query yields all the totals. An
    // aggregate without GROUP BY returns a row even for an empty table, so front() has one to
    // take. The last total also includes queued kinds outside 0 to 3.
    const db::Row r =
        contas.query("SELECT COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 0 THEN ControleLogId END) AS TotalImpressa, "
                     "COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 1 THEN ControleLogId END) AS TotalSMS, "
                     "COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 2 THEN ControleLogId END) AS TotalEmail, "
                     "COUNT(CASE WHEN Situacao = 0 AND TipoMensagem = 3 THEN ControleLogId END) AS TotalApp, "
                     "COUNT(CASE WHEN Situacao = 0 THEN ControleLogId END) AS TotalAguardandoEnvio FROM MensagemLog")
            .front();
    return {qint32(r.integer("TotalImpressa")), qint32(r.integer("TotalSMS")), qint32(r.integer("TotalEmail")),
            qint32(r.integer("TotalApp")), qint32(r.integer("TotalAguardandoEnvio"))};
}

Contagens ContaTrabalho(db::Connection &contas)
{
    // The last figure is COUNT(*), so a row whose valor25 is NULL or another code is in the total
    // but in none of the four kinds.
    const db::Row r = contas.query("SELECT COUNT(CASE WHEN valor25 = 0 THEN Indice END) AS TotalImpressa, "
                                   "COUNT(CASE WHEN valor25 = 1 THEN Indice END) AS TotalSMS, "
                                   "COUNT(CASE WHEN valor25 = 2 THEN Indice END) AS TotalEmail, "
                                   "COUNT(CASE WHEN valor25 = 3 THEN Indice END) AS TotalApp, "
                                   "COUNT(*) AS Todas FROM TEMPORARIO")
                          .front();
    return {qint32(r.integer("TotalImpressa")), qint32(r.integer("TotalSMS")), qint32(r.integer("TotalEmail")),
            qint32(r.integer("TotalApp")), qint32(r.integer("Todas"))};
}

QVector<LinhaFila> LinhasFilaRequerimento(db::Connection &contas, Opcao op)
{
    return comRequerimento(contas, op, false);
}

QVector<LinhaFila> LinhasFilaSimples(db::Connection &contas, Opcao op)
{
    QString onde = " WHERE MsLog.Situacao = 0";
    db::Binds b;
    filtroTipo(op, onde, b);
    const QString sql = listaFila("CASE WHEN MsLog.Cod_ligacao = 0 THEN '-' ELSE TRIM(Us.Nome) END") +
                        "FROM MensagemLog MsLog INNER JOIN Usuario Us ON Us.cod_ligacao = MsLog.Cod_ligacao "
                        "INNER JOIN MENSAGEMCONTEUDO ON MsLog.MensagemConteudoId = MENSAGEMCONTEUDO.MensagemConteudoId" +
                        onde;
    QVector<LinhaFila> v = linhasDaFila(contas, sql, b);
    // The request rows are appended as they were sorted; the joined list is not sorted again.
    if (op != OpImpressa)
        v += comRequerimento(contas, op, true);
    return v;
}

QVector<LinhaFila> LinhasTrabalho(db::Connection &contas, Opcao op, bool corte)
{
    static const int tipos[] = {0, 1, 2, -1, 3};
    QString onde;
    db::Binds b;
    // With a kind chosen, rows whose valor25 is NULL fail the comparison and stay out; under
    // OpGeral there is no condition and they are loaded.
    if (op != OpGeral) {
        onde = " WHERE valor25 = ?";
        b << tipos[op];
    }
    const db::Rows rows = contas.query("SELECT Indice, valor06, campo03, Campo01, Campo02, campo10, campo12, valor25, "
                                       "valor11, valor14 FROM TEMPORARIO" + onde +
                                           (corte ? " ORDER BY valor25 NULLS FIRST, valor11 NULLS FIRST, Indice" : " ORDER BY valor11, Indice"),
                                       b);
    QVector<LinhaFila> v;
    v.reserve(rows.size());
    auto celular = [](const db::Row &r, const QString &col) {
        return r.isNull(col) ? QString("-") : FormataCelular(r.text(col));
    };
    for (const db::Row &r : rows) {
        LinhaFila l;
        l.trabalho = true;
        l.indice = r.text("Indice");
        l.codLigacao = r.integer("valor06");
        l.nome = r.text("campo03");
        l.celUsuTrabalho = celular(r, "Campo01");
        l.celPropTrabalho = celular(r, "Campo02");
        l.emailUsu = r.isNull("campo10") ? QString("-") : r.text("campo10");
        l.emailPropTrabalho = r.isNull("campo12") ? QString("-") : r.text("campo12");
        l.tipoMensagem = inteiro(r, "valor25");
        // Numbers past the old 16-bit column are known by their key alone.
        l.linha = r.isNull("valor11") ? l.indice.trimmed().toLongLong() : r.integer("valor11");
        l.tipoDestinatario = inteiro(r, "valor14");
        v.push_back(std::move(l));
    }
    return v;
}

bool SemCelular(const LinhaFila &l, int minimo)
{
    // Measures the shown text, punctuation included: "() -" has 4 characters and "-" has 1, both
    // under 9, while a full ten-digit number has 14.
    return l.tipoMensagem == 1 && l.celUsu().trimmed().size() < minimo;
}
bool SemEmail(const LinhaFila &l)
{
    const QString e = l.emailUsu.trimmed();
    return l.tipoMensagem == 2 && (e.isEmpty() || e == "-");
}

int MarcaCarregadas(QVector<LinhaFila> &linhas, Modo modo)
{
    int marcadas = 0;
    for (LinhaFila &l : linhas) {
        // App rows (3) start unmarked in every mode. In cut-notice mode printed rows are marked
        // too but not counted: the count covers SMS and e-mail alone.
        const bool porTipo = l.tipoMensagem >= 0 && l.tipoMensagem <= 2;
        const bool recusada = modo == ModoCorte && (SemCelular(l) || SemEmail(l));
        l.marcada = porTipo && !recusada;
        if (l.marcada && l.tipoMensagem != 0)
            ++marcadas;
    }
    // Outside cut-notice mode every data row counts, app rows included.
    return modo == ModoCorte ? marcadas : int(linhas.size());
}

QString TextoTotais(Opcao op, const Contagens &fila, const Contagens &trab)
{
    const QString c5(5, ' '), c15(15, ' ');
    const QString aguardando = u("Aguardando envio/reenvio: ");
    // The first figure adds queue and work table, the second is the queue alone: 3 queued SMS and
    // 2 in the work table give "SMS: 5" and 3 awaiting.
    auto um = [&](const char *rotulo, int tipo) {
        return "Total: " + c5 + rotulo + QString::number(fila.doTipo(tipo) + trab.doTipo(tipo)) + c15 + aguardando +
               QString::number(fila.doTipo(tipo));
    };
    switch (op) {
    case OpImpressa: return um("Impressa: ", 0);
    case OpSMS: return um("SMS: ", 1);
    case OpEmail: return um("Email: ", 2);
    case OpApp: return um("Notif.App: ", 3);
    default:
        return "Total: " + c5 + "Impressa: " + QString::number(fila.impressa + trab.impressa) + c15 +
               "SMS: " + QString::number(fila.sms + trab.sms) + c15 + "Email: " +
               QString::number(fila.email + trab.email) + c15 + "Notif. App: " + QString::number(fila.app + trab.app) +
               c15 + aguardando + QString::number(fila.aguardando);
    }
}

db::Retrato RetratoFila(qint64 controleLogId)
{
    // The remembered state is a fixed 0, not a value read from the row, because the queue loads
    // select only rows in that state.
    db::Retrato r("MensagemLog", "ControleLogId = ?", {controleLogId});
    r.lembra(db::Row({"Situacao"}, {0}));
    return r;
}

bool AindaNaFila(db::Connection &c, qint64 controleLogId, const db::Reserva *propria)
{
    // A lock time-out undoes the check alone, not the caller's transaction.
    db::Transaction sp(c);
    try {
        RetratoFila(controleLogId).confere(c, {"Situacao"}, propria);
    } catch (const db::Desatualizado &) {
        return false;
    } catch (const db::Error &e) {
        // Only a lock held elsewhere counts as no longer queued. Other database errors go on to
        // the caller, which would otherwise report a failure as a changed row.
        if (e.kind() != db::ErrorKind::Lock)
            throw;
        return false;
    }
    sp.commit();
    return true;
}

QString TextoForaDaFila(int fora)
{
    if (fora == 1)
        return QString::fromUtf8("1 mensagem foi deixada de fora: foi enviada, excluída ou alterada em outra estação "
                                 "depois de carregada nesta tela. A lista foi recarregada.");
    return QString::fromUtf8("%1 mensagens foram deixadas de fora: foram enviadas, excluídas ou alteradas em outra "
                             "estação depois de carregadas nesta tela. A lista foi recarregada.")
        .arg(fora);
}

ExclusaoFila ExcluiFila(db::Connection &contas, const QList<qint64> &chaves)
{
    ExclusaoFila e;
    db::Transaction t(contas);
    // Check and update share one transaction, so the row cannot change between them. A row left
    // out is counted and does not stop the rest, but an error that AindaNaFila rethrows leaves
    // before the commit.
    for (qint64 id : chaves) {
        if (!AindaNaFila(contas, id)) {
            ++e.fora;
            continue;
        }
        e.excluidas += contas.exec("UPDATE MensagemLog SET Situacao = 3 WHERE ControleLogId = ?", {id});
    }
    t.commit();
    return e;
}

std::unique_ptr<db::Reserva> BloqTemporario(db::Connection &contas)
{
    return SeguraTabelaTrabalho(contas, "ctrl_temporario", true);
}

void Limpa_Temporario(db::Connection &contas, const QStringList &indices, bool todas)
{
    db::Transaction t(contas);
    // An empty key list without the all flag skips this delete rather than building an empty IN
    // list; the saved selection below is emptied all the same.
    if (todas) {
        contas.exec("DELETE FROM TEMPORARIO");
    } else if (!indices.isEmpty()) {
        db::Binds b;
        contas.exec("DELETE FROM TEMPORARIO WHERE Indice IN (" + MarcadoresIn(indices, b) + ")", b);
    }
    // Tested first because a DELETE on a table that does not exist would fail and keep the whole
    // transaction from being committed.
    if (contas.tableExists("TEMPORARIO_FILAENVIO"))
        contas.exec("DELETE FROM TEMPORARIO_FILAENVIO");
    t.commit();
}

} // namespace rq::mensagens
