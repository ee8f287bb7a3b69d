/*
 * Keeps remittance guides, their request lines, their movements and the department register in the
 * database, and builds the text lines that show them. Queries are turned into plain structures,
 * while the writing functions open their own transaction and throw RecusaRemessa before the commit
 * when a step is refused. A change to an existing guide follows a fixed order: hold its header,
 * check what may happen, work out a moment later than its latest movement, insert the movement and
 * commit. The hold must come first, because the checks and the moment depend on a history that
 * another workstation could extend.
 */
#include "documents/routing/remessa.h"

#include "common/estados_guia.h"
#include "common/mensagens.h"
#include "common/utf8.h"

namespace rq::documentos {

// Spliced into the SQL as text inside IN (...), not bound as a parameter, so it must stay a
// non-empty comma-separated list of numbers.
const char *const kSituacoesEmAberto = "0,1,2,3,90,95,96,97";

namespace {

// The request with its type's description.
const QString kJuncao = "SELECT r.num_requerimento, r.data_ref_requerimento, r.dv_requerimento, r.nome_requerente, "
                        "tr.descricao FROM Requerimento r INNER JOIN tipo_requerimento tr "
                        "ON r.tipo_requerimento = tr.cod_requerimento ";

// Reads by column position: number, reference month, check digit, name, subject. A query handed to
// it must select in exactly that order, as kJuncao and LinhasDaGuia do; reordering a SELECT would
// mix up the fields without an error.
QVector<RequerimentoGuia> leRequerimentos(const db::Rows &rows)
{
    QVector<RequerimentoGuia> v;
    v.reserve(rows.size());
    for (const db::Row &r : rows)
        v.push_back({{qint32(r.integerAt(0)), r.textAt(1).trimmed()}, int(r.integerAt(2)), r.textAt(3).trimmed(),
                     r.textAt(4).trimmed()});
    return v;
}

// Movements are stamped and compared in whole seconds: 10:15:30.750 becomes 10:15:30.000.
QDateTime semMilissegundos(const QDateTime &d) { return d.addMSecs(-d.time().msec()); }

// The guide's header under its hold for the rest of the transaction,
// still in a state the action moves from (and the one shown): refused with
// the clerk's message.
void seguraRemessa(db::Connection &c, qint32 guia, estados::AcaoGuia acao, const std::optional<QString> &vista)
{
    try {
        estados::seguraGuia(c, guia, acao, vista);
    } catch (const estados::EstadoMudou &e) {
        // Without a state shown on the screen, a removed guide is simply one that was not found;
        // with one, the clerk had it open, so the exception's own text explains what changed.
        throw RecusaRemessa(e.removido() && !vista ? u("Nenhuma remessa localizada...!") : e.texto());
    }
}

struct Ultimo {
    QChar status;
    QDateTime momento;
};

// The movement with the greatest date, or nullopt for a guide without history. NULLS LAST keeps an
// undated movement from passing for the latest while a dated one exists.
std::optional<Ultimo> ultimoMovimento(db::Connection &c, qint32 guia)
{
    const db::Rows r = c.query("SELECT status, data_tramitacao FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? "
                               "ORDER BY data_tramitacao DESC NULLS LAST LIMIT 1",
                               {guia});
    if (r.isEmpty())
        return std::nullopt;
    const QString s = r.first().textAt(0).trimmed().toUpper();
    // A blank status becomes a null QChar, which equals neither 'E' nor 'R', so Tramita does not
    // take it for a repetition.
    return Ultimo{s.isEmpty() ? QChar() : s.at(0), r.first().wallClockAt(1)};
}

// Now, or a second after the latest movement when the clock has not passed
// it, so the latest is never a tie.
QDateTime momentoSeguinte(db::Connection &c, qint32 guia)
{
    // Cut to the second before comparing. With the latest movement at 10:15:30 and the clock at
    // 10:15:30.400, the cut value is equal, so the result is 10:15:31. A clock running behind gets
    // the same treatment.
    QDateTime agora = semMilissegundos(QDateTime::currentDateTime());
    if (const auto ult = ultimoMovimento(c, guia); ult && ult->momento.isValid()) {
        // Rebuilt from date and time alone, so it counts as local time like `agora` and the
        // comparison is between two wall clocks.
        const QDateTime ultimo = QDateTime(ult->momento.date(), ult->momento.time());
        if (agora <= ultimo)
            agora = ultimo.addSecs(1);
    }
    return agora;
}

// Runs inside the caller's transaction and does not commit. Departments are stored trimmed and in
// upper case, and the operator is cut to ten characters, whatever the caller passes.
void insereMovimento(db::Connection &c, const Movimento &m)
{
    c.exec("INSERT INTO Tramitacao_HistoricoRemessa (cod_remessa, data_tramitacao, depart_origem, depart_destino, "
           "operador, status) VALUES (?, ?, ?, ?, ?, ?)",
           {m.guia, m.momento, NaoNulo(m.origem.trimmed().toUpper()), NaoNulo(m.destino.trimmed().toUpper()),
            NaoNulo(m.operador.left(10)), QString(m.status)});
}

} // namespace

QString DozeDigitos(const ChaveRequerimento &k)
{
    // Number 123 of "202405" gives "000123" + "05" + "2024", that is "000123052024". Six is a
    // minimum width, so the result has twelve characters for numbers up to 999999. ChaveDeDigitos
    // undoes this order.
    return QString("%1").arg(k.numero, 6, 10, QChar('0')) + k.ref.right(2) + k.ref.left(4);
}

QString LinhaRequerimento(const RequerimentoGuia &r)
{
    // The name is cut to 25 and then padded back to 25, so with a one-digit check digit the first
    // 42 characters are fixed and the subjects line up below each other.
    return DozeDigitos(r.chave) + "-" + QString::number(r.dv) + " - " + r.nome.left(25).trimmed().leftJustified(25, ' ') +
           " - ASSUNTO: " + r.assunto.trimmed();
}

QString LinhaNome(const RequerimentoGuia &r)
{
    // Nothing follows the name here, so it is cut to 50 but not padded.
    return DozeDigitos(r.chave) + "-" + QString::number(r.dv) + " - " + r.nome.left(50).trimmed();
}

std::optional<ChaveRequerimento> ChaveDeDigitos(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    for (const QChar ch : t)
        if (!ch.isDigit())
            return std::nullopt;
    // "123052024", typed without its leading zeros, becomes "000123052024" and so number 123 with
    // reference "202405". The padding has to come before the cuts, which count from the left.
    const QString d = t.rightJustified(12, '0');
    return ChaveRequerimento{d.left(6).toInt(), d.mid(8, 4) + d.mid(6, 2)};
}

QVector<RequerimentoGuia> RequerimentosEmAberto(db::Connection &c)
{
    // Requests without a date go to the end, and those of the same date are listed by number,
    // highest first.
    return leRequerimentos(c.query(kJuncao + "WHERE r.situacao IN (" + kSituacoesEmAberto +
                                   ") ORDER BY r.data_requerimento DESC NULLS LAST, r.num_requerimento DESC"));
}

QVector<RequerimentoGuia> BuscaNomeRequerimento(db::Connection &c, const QString &texto)
{
    QString t = texto.trimmed();
    if (t.size() == 42)
        t = t.left(10);
    // The typed text is escaped before the "%" is added, so the search stays a "begins with" one.
    // An empty text leaves just "%" and lists the open requests that have a name.
    return leRequerimentos(c.query(kJuncao + "WHERE r.situacao IN (" + kSituacoesEmAberto + ") AND " +
                                       c.dialect().ciLike("r.nome_requerente", "?") +
                                       " ORDER BY r.nome_requerente, r.num_requerimento",
                                   {db::escapeLike(t) + "%"}));
}

QVector<RequerimentoGuia> BuscaRequerimento(db::Connection &c, const ChaveRequerimento &k)
{
    // Both parts of the key are needed, since the number alone does not name a request. The result
    // is empty when none matches.
    return leRequerimentos(c.query(kJuncao + "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? "
                                             "ORDER BY r.data_requerimento DESC NULLS LAST",
                                   {k.numero, k.ref}));
}

qint32 GravaGuiaRemessa(db::Connection &c, const NovaGuia &g, const QTime &agora)
{
    // A guide carries at least one chosen request.
    if (g.requerimentos.isEmpty())
        throw RecusaRemessa(u("É necessário informar um requerimento!"));
    // The day comes from the guide and the time from the saving, without milliseconds. The header
    // and the first movement share this moment.
    const QDateTime momento(g.data, QTime(agora.hour(), agora.minute(), agora.second()));
    db::Transaction t(c);
    // The header goes in first because the request lines and the first movement need the number it
    // returns.
    const qint32 guia = c.scalar("INSERT INTO Tramitacao_Remessa (data_emissao, depart_origem, operador, Movimento) "
                                 "VALUES (?, ?, ?, 'A') RETURNING cod_remessa",
                                 {momento, g.origem.trimmed().toUpper(), g.operador.left(10)})
                            .toInt();
    // Each line copied from its request as stored now, one statement each;
    // a request without name, digit or subject is carried with empty ones.
    const QString linha = "INSERT INTO Tramitacao_GuiaRemessa (Num_requerimento, data_ref_requerimento, "
                          "dv_requerimento, nome_requerente, cod_remessa, assunto) "
                          "SELECT r.num_requerimento, r.data_ref_requerimento, COALESCE(r.dv_requerimento, 0), "
                          "COALESCE(SUBSTR(" + c.dialect().upper("TRIM(r.nome_requerente)") +
                          ", 1, 50), ''), ?, COALESCE(SUBSTR(TRIM(tr.descricao), 1, 50), '') FROM Requerimento r "
                          "INNER JOIN tipo_requerimento tr ON r.tipo_requerimento = tr.cod_requerimento "
                          "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ?";
    // The line is an INSERT ... SELECT, so zero rows means the request, or the type it joins to,
    // was not found. The throw then leaves the transaction uncommitted, and the header and earlier
    // lines go with it.
    for (const ChaveRequerimento &k : g.requerimentos)
        if (c.exec(linha, {guia, k.numero, k.ref}) == 0)
            throw RecusaRemessa(u("Nenhum requerimento encontrado!!! "));
    insereMovimento(c, {guia, momento, g.origem, g.destino, g.operador, g.status});
    t.commit();
    return guia;
}

// Letters 'E' and 'R' come from Tramita or a new guide, 'B' from ArquivaGuia and 'D' from
// ReabreGuia. An unknown or null status gives an empty text, which LinhaMovimento shows as nine
// blanks.
QString TextoStatus(QChar status)
{
    switch (status.toUpper().unicode()) {
    case 'E': return "ENVIADO";
    case 'R': return "RECEBIDO";
    case 'B': return "BAIXADA";
    case 'D': return "REABERTA";
    default: return QString();
    }
}

QString LinhaMovimento(const Movimento &m)
{
    // An 'E' movement reads "* ENVIADO   - 03/05/2024 09:10:00 - OR.: ..."; the word is padded to
    // nine so the dates align. A blank department drops its whole section, label included.
    QString l = "* " + TextoStatus(m.status).leftJustified(9, ' ') + " - " + m.momento.toString("dd/MM/yyyy HH:mm:ss");
    if (!m.origem.trimmed().isEmpty())
        l += " - OR.: " + m.origem.left(15);
    if (!m.destino.trimmed().isEmpty())
        l += " - DEST.: " + m.destino.left(25);
    return l + " - OP: " + m.operador;
}

// Oldest first with undated ones at the top, the reverse of ultimoMovimento, so the last element
// is the movement that function treats as the latest when dates differ.
QVector<Movimento> Movimentos(db::Connection &c, qint32 guia)
{
    const db::Rows rows = c.query("SELECT data_tramitacao, depart_origem, depart_destino, operador, status "
                                  "FROM Tramitacao_HistoricoRemessa WHERE cod_remessa = ? "
                                  "ORDER BY data_tramitacao ASC NULLS FIRST",
                                  {guia});
    QVector<Movimento> v;
    for (const db::Row &r : rows) {
        const QDateTime w = r.wallClockAt(0);
        const QString s = r.textAt(4).trimmed();
        v.push_back({guia, QDateTime(w.date(), w.time()), r.textAt(1).trimmed(), r.textAt(2).trimmed(),
                     r.textAt(3).trimmed(), s.isEmpty() ? QChar() : s.at(0)});
    }
    return v;
}

Movimento Tramita(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, QChar status,
                  const QString &operador, std::optional<QString> vista)
{
    db::Transaction t(c);
    // Held before the history is read, so the movement checked below is still the latest when the
    // new one is inserted.
    seguraRemessa(c, guia, estados::AcaoGuia::Tramitar, vista);
    const auto ultimo = ultimoMovimento(c, guia);
    // Sending and receiving must alternate: 'E' after 'E' and 'R' after 'R' are refused. After a
    // 'B' or 'D', or with no movement yet, either is accepted.
    if (ultimo && ultimo->status == 'E' && status == 'E')
        throw RecusaRemessa(u("Remessa com status de ENVIADO!!!, é preciso receber primeiro para poder tramitar novamente."));
    if (ultimo && ultimo->status == 'R' && status == 'R')
        throw RecusaRemessa(u("Remessa com status de RECEBIDO!!! "));
    const Movimento m{guia, momentoSeguinte(c, guia), origem, destino, operador, status};
    insereMovimento(c, m);
    t.commit();
    // The returned movement keeps the texts as they were passed, while the stored row has them
    // trimmed, upper-cased and cut.
    return m;
}

namespace {

// Shared by archiving and reopening. The header's new state and the history row are committed
// together, so neither can exist without the other. `acao` drives the header and `status` goes to
// the history; the caller must pass a matching pair.
void mudaSituacao(db::Connection &c, qint32 guia, estados::AcaoGuia acao, QChar status, const QString &origem,
                  const QString &destino, const QString &operador, const std::optional<QString> &vista)
{
    db::Transaction t(c);
    seguraRemessa(c, guia, acao, vista);
    estados::moveGuia(c, guia, acao);
    insereMovimento(c, {guia, momentoSeguinte(c, guia), origem, destino, operador, status});
    t.commit();
}

} // namespace

void ArquivaGuia(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, const QString &operador,
                 std::optional<QString> vista)
{
    mudaSituacao(c, guia, estados::AcaoGuia::Arquivar, 'B', origem, destino, operador, vista);
}

void ReabreGuia(db::Connection &c, qint32 guia, const QString &origem, const QString &destino, const QString &operador,
                std::optional<QString> vista)
{
    mudaSituacao(c, guia, estados::AcaoGuia::Reabrir, 'D', origem, destino, operador, vista);
}

std::optional<QString> SituacaoGuia(db::Connection &c, qint32 guia)
{
    const db::Rows r = c.query("SELECT Movimento FROM Tramitacao_Remessa WHERE cod_remessa = ?", {guia});
    if (r.isEmpty())
        return std::nullopt;
    // An existing guide with a blank state returns an empty text, which is not the same as
    // nullopt.
    return r.first().textAt(0).trimmed().toUpper();
}

// Reads the copies taken when the guide was saved, not the requests themselves, so later changes
// to a request do not alter its guide.
QVector<RequerimentoGuia> LinhasDaGuia(db::Connection &c, qint32 guia)
{
    return leRequerimentos(c.query("SELECT Num_requerimento, data_ref_requerimento, dv_requerimento, nome_requerente, "
                                   "assunto FROM Tramitacao_GuiaRemessa WHERE cod_remessa = ? ORDER BY cod_guiaremessa",
                                   {guia}));
}

qint32 UltimaGuia(db::Connection &c)
{
    // MAX over an empty table is null, which comes out as 0, the value that stands for no guide.
    return qint32(c.scalar("SELECT MAX(cod_remessa) FROM Tramitacao_Remessa", {}, 0).toLongLong());
}

// Descriptions stored in mixed case are also returned in upper case; ExcluiDepartamento ignores
// case, so a description from this list still finds its row.
QVector<Departamento> Departamentos(db::Connection &c)
{
    QVector<Departamento> v;
    for (const db::Row &r : c.query("SELECT Cod_departamento, Descricao FROM Tramitacao_Departamento "
                                    "ORDER BY Cod_departamento"))
        v.push_back({qint32(r.integerAt(0)), r.textAt(1).trimmed().toUpper()});
    return v;
}

void InsereDepartamento(db::Connection &c, const QString &descricao)
{
    const QString d = descricao.trimmed().toUpper();
    db::Transaction t(c);
    // Two workstations cannot both find the description free.
    if (const QString trava = c.dialect().lockTable("Tramitacao_Departamento"); !trava.isEmpty())
        c.exec(trava);
    // The stored side is trimmed as well, so " Arquivo" in the table clashes with a new "ARQUIVO".
    // A valid scalar means a row was found.
    if (c.scalar("SELECT 1 FROM Tramitacao_Departamento WHERE " + c.dialect().ciEquals("TRIM(Descricao)", "?"), {d})
            .isValid())
        throw RecusaRemessa(u("Departamento já cadastrado!"));
    c.exec("INSERT INTO Tramitacao_Departamento (Descricao) VALUES (?)", {d.left(50)});
    t.commit();
}

// Deletes every row whose description matches apart from case and outer blanks, so the count can
// exceed one.
int ExcluiDepartamento(db::Connection &c, const QString &descricao)
{
    db::Transaction t(c);
    const int n = c.exec("DELETE FROM Tramitacao_Departamento WHERE " + c.dialect().ciEquals("TRIM(Descricao)", "?"),
                         {descricao.trimmed()});
    t.commit();
    return n;
}

} // namespace rq::documentos
