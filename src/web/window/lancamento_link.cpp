/*
 * Reads web solicitations from the database for the window's grids and moves them between states:
 * a claim takes a row to 'E', ending it writes 'B' or returns the row to 'A', and cancelling
 * writes 'C'. A claim spans two calls on the same db::Reserva, ReservaSolicitacaoLink to take the
 * row and ConcluiSolicitacaoLink to end it; DevolveReservasVencidas uses that second call for
 * claims nobody holds. Cancelling also closes the file once no row is left unfinished. The rest
 * formats cells and file entries, fills the listing table, finds or deletes attachments on disk
 * and checks a return file without storing its records.
 */
#include "web/window/lancamento_link.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/estados_solicitacao.h"
#include "common/externos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "web/catalogue/preco_tipo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <stdexcept>

namespace rq::web {

namespace {

// The join yields one line per open solicitation and DISTINCT folds them back to one per file.
// With DISTINCT, PostgreSQL sorts by selected columns only, so a new sort key in `ordem` has to
// join the SELECT list too. `filtro` and `ordem` are pasted into the SQL as they stand and must
// remain fixed texts from the code.
QVector<ArquivoAberto> arquivos(db::Connection &req, const QString &filtro, const QString &ordem)
{
    QVector<ArquivoAberto> l;
    for (const db::Row &r :
         req.query("SELECT DISTINCT A.Cod_Arquivo, A.Ano_Arquivo, A.Num_Arquivo, A.DataHoraLanc FROM " +
                   tabReq(req, "ReqLink_Arquivos") + " A INNER JOIN " + tabReq(req, "ReqLink_requerimentos") +
                   " R ON R.Cod_Arquivo = A.Cod_Arquivo AND R.Situacao = 'A' WHERE A.Situacao = 'A'" + filtro +
                   " ORDER BY " + ordem))
        l.push_back({qint32(r.integer("Cod_Arquivo")), qint32(r.integer("Num_Arquivo")),
                     qint32(r.integer("Ano_Arquivo")), r.wallClock("DataHoraLanc")});
    return l;
}

} // namespace

QVector<ArquivoAberto> ArquivosAbertos(db::Connection &req)
{
    return arquivos(req, {}, "A.DataHoraLanc DESC NULLS LAST, A.Cod_Arquivo DESC");
}

QVector<ArquivoAberto> ArquivosParcelamento(db::Connection &req)
{
    // One open 'P' row is enough to list a file, whatever other models it holds. Years run newest
    // first, but numbers rise within a year.
    return arquivos(req, " AND R.modelo = 'P'", "A.Ano_Arquivo DESC NULLS LAST, A.Num_Arquivo ASC NULLS LAST, A.Cod_Arquivo");
}

QString EntradaArquivo(const ArquivoAberto &a)
{
    // Number 12 and code 345 posted on 5 March 2024 give "REQLINK_00120000345_05-03-2024".
    return "REQLINK_" + zeros(a.num, 4) + zeros(a.cod, 7) + "_" + a.lanc.toString("dd-MM-yyyy");
}

QString EntradaParcelamento(const ArquivoAberto &a)
{
    // With a four-digit year the code starts at position 116, counted from 0: 8 for the prefix, 4
    // for the number, 4 for the year and 100 blanks. Changing any of these widths moves it.
    return "REQLINK_" + zeros(a.num, 4) + QString::number(a.ano) + QString(100, ' ') + zeros(a.cod, 7);
}

// The position of a cell is its meaning, and CelulasParcelamento follows the same order for its 15
// cells, so a cell inserted here has to be matched there.
QStringList CelulasSolicitacao(const LinhaSolicitacao &l)
{
    // A zero price puts "-" in both the price and the instalments cell.
    const bool preco = !l.preco.zero();
    const QString obs = l.observacao.toUpper();
    // Rows start ticked. Without a connection the third cell shows "-" for the date, yet the
    // thirteenth still carries the full date and time.
    return {u(kMarcado),
            "0",
            l.temLigacao ? l.dataHora.toString("dd/MM/yyyy") + "\n" + l.dataHora.toString("HH:mm") : "-",
            l.temLigacao ? zeros(l.codLigacao, 5) + "-" + QString::number(l.dvLigacao) : "-",
            l.codRequerimento ? QString::number(l.codRequerimento) : "-",
            QString::number(l.tipoLigacao),
            l.temLigacao ? l.nome : "-",
            l.descricao,
            obs,
            preco ? "R$" + FormataNumero(l.preco, 2, true) : "-",
            preco ? "001" : "-",
            QString::number(l.tipo),
            l.dataHora.toString("dd/MM/yyyy HH:mm"),
            obs,
            QString::number(l.codReqLink),
            l.upload ? "+" : "",
            QString::number(l.codSolicitacao)};
}

QVector<LinhaSolicitacao> SolicitacoesArquivo(db::Connection &req, qint32 codArquivo, CachePrecos *cache)
{
    CachePrecos local;
    // Without a caller's cache the prices last for this one call. With one they are kept as first
    // read for as long as the caller keeps the hash.
    CachePrecos &precos = cache ? *cache : local;
    QVector<LinhaSolicitacao> l;
    // The left joins keep unmatched rows, so the loop can tell a solicitation sent without a
    // connection, which stays, from one whose connection is not found, which is dropped. `achada`
    // is the joined table's own key and is null when no Usuario row matched.
    const db::Rows rows = req.query(
        "SELECT R.Cod_ReqLink, R.Cod_ligacao, R.Cod_requerimento, R.Tipo_ligacao, R.DataHora, R.Observacao, "
        "R.cod_solicitacao, R.upload, U.cod_ligacao AS achada, U.dv_ligacao, U.Nome, T.Descricao, T.Tipo FROM " +
            tabReq(req, "ReqLink_requerimentos") + " R LEFT JOIN " + tabContas(req, "Usuario") +
            " U ON U.cod_ligacao = R.Cod_ligacao LEFT JOIN " + tabReq(req, "Tipo_requerimento") +
            " T ON T.Cod_requerimento = R.Cod_requerimento WHERE R.Cod_Arquivo = ? AND R.Situacao = 'A' AND "
            "R.modelo = 'R' ORDER BY R.DataHora DESC NULLS LAST, R.Cod_ReqLink DESC",
        {codArquivo});
    for (const db::Row &r : rows) {
        LinhaSolicitacao s;
        s.codLigacao = qint32(r.integer("Cod_ligacao"));
        s.temLigacao = s.codLigacao != 0;
        // A connection that is not registered, or a request type removed, gives no row.
        if ((s.temLigacao && r.isNull("achada")) || r.isNull("Descricao"))
            continue;
        s.codReqLink = qint32(r.integer("Cod_ReqLink"));
        s.codRequerimento = qint32(r.integer("Cod_requerimento"));
        s.tipoLigacao = qint32(r.integer("Tipo_ligacao"));
        s.codSolicitacao = qint32(r.integer("cod_solicitacao"));
        s.dataHora = r.wallClock("DataHora");
        s.observacao = r.text("Observacao").trimmed();
        s.upload = r.text("upload").trimmed() == "S";
        s.dvLigacao = int(r.integer("dv_ligacao"));
        s.nome = r.text("Nome").trimmed();
        s.descricao = r.text("Descricao").trimmed();
        s.tipo = int(r.integer("Tipo"));
        const QPair<qint32, qint32> chave{s.codRequerimento, s.tipoLigacao};
        // The price depends on the pair alone, so 30 rows of one type and connection type cost a
        // single Atualiza_Orcamento call. Rows skipped above never ask for one.
        auto p = precos.constFind(chave);
        if (p == precos.cend())
            p = precos.insert(chave, Atualiza_Orcamento(req, s.codRequerimento, s.tipoLigacao).total());
        s.preco = *p;
        l.push_back(s);
    }
    return l;
}

// Works like SolicitacoesArquivo without the price. Tipo_requerimento is not joined, so a row
// whose request type was removed still comes out here.
QVector<LinhaCobranca> SolicitacoesCobranca(db::Connection &req, qint32 codArquivo, const QString &modelo)
{
    QVector<LinhaCobranca> l;
    const db::Rows rows = req.query(
        "SELECT R.Cod_ReqLink, R.Cod_ligacao, R.Cod_requerimento, R.DataHora, R.Observacao, R.email, "
        "U.cod_ligacao AS achada, U.dv_ligacao, U.Nome FROM " +
            tabReq(req, "ReqLink_requerimentos") + " R LEFT JOIN " + tabContas(req, "Usuario") +
            " U ON U.cod_ligacao = R.Cod_ligacao WHERE R.Cod_Arquivo = ? AND R.Situacao = 'A' AND R.modelo = ? "
            "ORDER BY R.DataHora DESC NULLS LAST, R.Cod_ReqLink DESC",
        {codArquivo, modelo});
    for (const db::Row &r : rows) {
        LinhaCobranca f;
        f.codLigacao = qint32(r.integer("Cod_ligacao"));
        f.temLigacao = f.codLigacao != 0;
        if (f.temLigacao && r.isNull("achada"))
            continue;
        f.codReqLink = qint32(r.integer("Cod_ReqLink"));
        f.codRequerimento = qint32(r.integer("Cod_requerimento"));
        f.dvLigacao = int(r.integer("dv_ligacao"));
        f.dataHora = r.wallClock("DataHora");
        f.observacao = r.text("Observacao").trimmed();
        f.email = r.text("email").trimmed();
        f.nome = r.text("Nome").trimmed();
        l.push_back(f);
    }
    return l;
}

// On Feita the hold stays on `posse`, which must live until ConcluiSolicitacaoLink ends the claim.
// Fechada means the row is gone or no longer in a claimable state, EmOutraEstacao that somebody
// else holds it.
ReservaLink ReservaSolicitacaoLink(db::Reserva &posse, qint32 codReqLink)
{
    try {
        // 'E' too: a claim nobody holds is a dead workstation's.
        if (!posse.segura("ReqLink_requerimentos", "Cod_ReqLink = ? AND Situacao IN ('A', 'E')", {codReqLink}))
            return ReservaLink::Fechada;
    } catch (const db::Error &e) {
        // Just a lock conflict means another holder; any other database error goes up to the
        // caller instead of passing for a busy row.
        if (e.kind() != db::ErrorKind::Lock)
            throw;
        return ReservaLink::EmOutraEstacao;
    }
    // Held now, so every writer that honours the hold keeps off; the mark
    // still goes only on a row in a state a claim moves from.
    if (!estados::moveSolicitacaoSeAinda(posse, codReqLink, estados::AcaoLink::Reservar)) {
        // The hold was obtained but the mark was not written, so it is given up here; otherwise
        // the row would stay blocked for other workstations.
        posse.libera();
        return ReservaLink::Fechada;
    }
    return ReservaLink::Feita;
}

// Expects `posse` to hold this row already, through ReservaSolicitacaoLink or
// DevolveReservasVencidas.
void ConcluiSolicitacaoLink(db::Reserva &posse, qint32 codReqLink, bool salvo)
{
    db::Connection &c = posse.conexao();
    db::Transaction t(c);
    // The state is read again inside the transaction because saving the request may have changed
    // it since the claim. Without this, a row already 'B' could be put back to 'A' and handled a
    // second time.
    const db::Rows r = db::Reserva::releParaGravar(c, "ReqLink_requerimentos", "Cod_ReqLink = ?", {codReqLink},
                                                   ConexaoRequerimento().ownDb(), &posse);
    // Marked done with its request already (estados::marcaSolicitacaoAtendida),
    // or no longer this claim's: nothing to end but the hold.
    if (!r.isEmpty() && estados::permite(estados::AcaoLink::Concluir, r.front().text("Situacao")))
        estados::moveSolicitacao(c, codReqLink, salvo ? estados::AcaoLink::Concluir : estados::AcaoLink::Devolver);
    // The new state is committed before the hold is given up. In the other order another
    // workstation could take the row while it still reads 'E'.
    t.commit();
    posse.confirma();
}

int DevolveReservasVencidas(db::Connection &req)
{
    // Read without holding anything, so these are candidates; each one is checked again when it is
    // held.
    const db::Rows presas = req.query("SELECT Cod_ReqLink FROM " + tabReq(req, "ReqLink_requerimentos") +
                                      " WHERE Situacao = 'E' ORDER BY Cod_ReqLink");
    if (presas.isEmpty())
        return 0;
    // One Reserva serves the rows in turn, as ConcluiSolicitacaoLink ends each hold before the
    // next is asked for.
    db::Reserva posse(req);
    int devolvidas = 0;
    for (const db::Row &r : presas) {
        const qint32 cod = qint32(r.integer("Cod_ReqLink"));
        try {
            // False means the row left 'E' after the list was read, so there is nothing to give
            // back.
            if (!posse.segura("ReqLink_requerimentos", "Cod_ReqLink = ? AND Situacao = 'E'", {cod}))
                continue;
        } catch (const db::Error &e) {
            // Held: its workstation is still handling it.
            if (e.kind() != db::ErrorKind::Lock)
                throw;
            continue;
        }
        ConcluiSolicitacaoLink(posse, cod, false);
        ++devolvidas;
    }
    return devolvidas;
}

bool FechaArquivoConcluido(db::Connection &req, qint32 codArquivo, const QString &situacoes)
{
    // Any text other than "B" selects both states, and the parameter itself does not enter the
    // SQL.
    const QString em = situacoes == "B" ? "('B')" : "('B', 'C')";
    db::Transaction t(req);
    // Held before counting: a workstation finishing the file's other row
    // counts after this one commits and sees it done.
    req.query("SELECT Situacao FROM " + tabReq(req, "ReqLink_Arquivos") + " WHERE Cod_Arquivo = ?" +
                  req.dialect().forUpdate(),
              {codArquivo});
    const db::Row n = req.query("SELECT COUNT(*) AS total, SUM(CASE WHEN Situacao IN " + em +
                                    " THEN 1 ELSE 0 END) AS feitos FROM " + tabReq(req, "ReqLink_requerimentos") +
                                    " WHERE Cod_Arquivo = ?",
                                {codArquivo})
                          .front();
    // With five rows, three 'B' and two 'C', "BC" counts 5 of 5 and closes the file, while "B"
    // counts 3 of 5 and leaves it. A row in 'A' or 'E' keeps it open either way.
    const bool fecha = n.integer("total") == n.integer("feitos");
    if (fecha)
        req.exec("UPDATE " + tabReq(req, "ReqLink_Arquivos") + " SET Situacao = 'B' WHERE Cod_Arquivo = ?",
                 {codArquivo});
    // Reached also when the file stays open, which ends the lock on its row.
    t.commit();
    return fecha;
}

// A refused row is skipped and the others go on. An error other than a state change or a lock
// leaves before the commit, so neither states nor audits of this call are committed.
QVector<qint32> CancelaSolicitacoes(db::Connection &req, qint32 codArquivo, const QVector<qint32> &codReqLinks,
                                    const QString &motivo, const QString &janela, QStringList *recusas,
                                    const db::Reserva *propria)
{
    QVector<qint32> feitos;
    // Taken once, so the audit entries of one cancellation share the same time.
    const QString agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
    db::Transaction t(req);
    for (qint32 cod : codReqLinks) {
        // Only a row still open as the grid showed it: another clerk may
        // have handled it meanwhile, or be handling it (its claim holds it).
        db::Row r;
        try {
            r = estados::seguraSolicitacao(req, cod, estados::AcaoLink::Cancelar, QString("A"), propria);
        } catch (const estados::EstadoMudou &e) {
            if (recusas)
                *recusas << e.texto();
            continue;
        } catch (const db::Error &e) {
            if (e.kind() != db::ErrorKind::Lock)
                throw;
            // The lock error brings no row to read a state from, so the message uses the text of
            // 'E'.
            if (recusas)
                *recusas << estados::solicitacaoMudou(cod, estados::descricaoSolicitacao("E")).texto();
            continue;
        }
        // State and audit are written in the same transaction, so neither is committed without the
        // other. The audit takes the connection from the row as it was when held.
        estados::moveSolicitacao(req, cod, estados::AcaoLink::Cancelar);
        Grava_AuditoriaEm(req, QString::number(r.integer("Cod_ligacao")), "511", " ", " ", " ", agora,
                          "MOTIVO: " + motivo.trimmed().toUpper(), "0", "N", operadorAuditoria(),
                          estado().NomeExecutavel, janela);
        feitos << cod;
    }
    // Runs inside the open transaction, so the count sees the rows just set to 'C';
    // db::Transaction therefore has to allow nesting.
    if (!feitos.isEmpty())
        FechaArquivoConcluido(req, codArquivo, "BC");
    t.commit();
    return feitos;
}

void MontaListagemLink(db::Connection &req, const QVector<LinhaListagem> &linhas)
{
    const QString temp = tabReq(req, "TEMPORARIOREQ");
    db::Transaction t(req);
    // Emptying and filling commit together, so a half-written listing is not committed. With no
    // rows the table ends up empty.
    req.exec("DELETE FROM " + temp);
    int indice = 0;
    // Indice is padded text so that it sorts in grid order: "00002" comes before "00010", where
    // "2" would come after "10". This holds up to 99999 rows.
    for (const LinhaListagem &l : linhas)
        req.exec("INSERT INTO " + temp +
                     " (Indice, Campo01, Campo02, campo03, Campo04, campo05, Campo06, memo01, valor06) VALUES "
                     "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {zeros(++indice, 5), l.dataHora.left(50), l.ligacao.left(50), l.tipo.left(50), l.valor.left(50),
                  l.parcelas.left(50), l.nome.left(255), l.observacao, l.codLigacao});
    t.commit();
}

QStringList AnexosSolicitacao(const QString &pasta, qint32 codSolicitacao)
{
    QStringList l;
    // A blank path makes QDir mean the program's current directory, and ExcluiAnexos would then
    // delete from there.
    if (pasta.trimmed().isEmpty())
        return l;
    const QString numero = QString::number(codSolicitacao);
    static const QStringList extensoes{"jpg", "jpeg", "png", "pdf"};
    const QDir dir(pasta.trimmed());
    // Hidden and System widen what Qt lists by default; the isFile and isSymLink tests below
    // narrow it back to regular files.
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        // For solicitation 123, "123_rg.PDF" is taken, while "1234_rg.pdf" and "123.pdf" are not.
        // The test for "_" is needed because section gives the whole name when there is no
        // separator.
        const QString nome = f.fileName();
        if (!f.isFile() || f.isSymLink() || !nome.contains('_') || nome.section('_', 0, 0) != numero)
            continue;
        if (extensoes.contains(f.suffix().toLower()))
            l << f.absoluteFilePath();
    }
    // Plain text order, so "123_10.pdf" comes before "123_2.pdf".
    l.sort();
    return l;
}

// Touches files only: the rows and their upload mark stay as they are.
int ExcluiAnexos(db::Connection &req, const QString &pasta, const QVector<qint32> &codReqLinks)
{
    int n = 0;
    if (pasta.trimmed().isEmpty())
        return n;
    for (qint32 cod : codReqLinks) {
        const db::Rows r = req.query("SELECT cod_solicitacao FROM " + tabReq(req, "ReqLink_requerimentos") +
                                         " WHERE Cod_ReqLink = ? AND upload = 'S'",
                                     {cod});
        if (r.isEmpty())
            continue;
        // A file that cannot be removed is not counted and does not stop the rest, so the result
        // may be lower than the number found.
        for (const QString &f : AnexosSolicitacao(pasta, qint32(r.front().integer("cod_solicitacao"))))
            if (QFile::remove(f))
                ++n;
    }
    return n;
}

namespace {

// The lines of a return file one at a time, without their line ends,
// decoded from Windows-1252; stops at the size limit (`grande`).
class LinhasRetorno {
public:
    explicit LinhasRetorno(QFile &f) : f_(f) {}
    bool proxima(QString &linha)
    {
        if (f_.atEnd())
            return false;
        const QByteArray b = f_.readLine();
        // Raw bytes are counted, line ends included, so the limit also covers a file that grows
        // after its size was checked.
        lidos_ += b.size();
        if (lidos_ > kTamanhoMaximoRetorno) {
            grande = true;
            return false;
        }
        QByteArrayView v(b);
        // At most one "\n" and then one "\r" are cut, in that order, because the file is opened
        // without text mode and Windows line ends arrive whole.
        if (v.endsWith('\n'))
            v.chop(1);
        if (v.endsWith('\r'))
            v.chop(1);
        linha = dec_.decode(v);
        return true;
    }
    // The byte count restarts with the position; otherwise the second pass would add to the first
    // and a 9 MB file would break the 16 MB limit.
    void volta()
    {
        f_.seek(0);
        lidos_ = 0;
    }
    bool grande = false;

private:
    QFile &f_;
    QStringDecoder dec_{"windows-1252"};
    qint64 lidos_ = 0;
};

} // namespace

// Two passes: the first finds header and trailer, the second checks the number fields of the
// records. A refusal comes back as nullopt through one of the lambdas below.
std::optional<ArquivoRetorno> VerificaArquivoRetorno(const QString &caminho, QString *motivo)
{
    const QString nome = QFileInfo(caminho).fileName();
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((u("Não foi possível abrir o arquivo de retorno ") + nome + ".").toStdString());
    // The clerk is told the file, the line and what was expected there.
    int n = 0;
    // `motivo` may be null, in which case the refusal carries no text.
    const auto recusa = [&](const QString &porque) -> std::optional<ArquivoRetorno> {
        if (motivo)
            *motivo = porque;
        return std::nullopt;
    };
    const auto naLinha = [&](const QString &esperado) {
        return recusa(u("Arquivo ") + nome + u(", linha ") + QString::number(n) + ": " + esperado + ".");
    };
    const auto grande = [&] {
        return recusa(u("O arquivo passa de ") + QString::number(kTamanhoMaximoRetorno / (1024 * 1024)) + " MB.");
    };
    if (f.size() > kTamanhoMaximoRetorno)
        return grande();
    struct NaoNumero {
        QString esperado;
    };
    // Columns count from 1 as in the messages: de 2 and tam 3 read l.mid(1, 3) and are reported as
    // columns 2 to 4. A blank, short or overflowing field fails toInt and is thrown, to be caught
    // below, where the line number is added.
    auto numero = [](const QString &l, int de, int tam, const char *campo) {
        bool ok = false;
        const QString t = l.mid(de - 1, tam);
        const int v = t.trimmed().toInt(&ok);
        if (!ok)
            throw NaoNumero{u("era esperado um número") + (*campo ? " " + u(campo) : QString()) + u(" nas colunas ") +
                            QString::number(de) +
                            u(" a ") + QString::number(de + tam - 1) + u(", veio \"") + t.trimmed().left(20) + "\""};
        return v;
    };
    ArquivoRetorno a;
    bool cabecalho = false, trailer = false;
    LinhasRetorno linhas(f);
    QString l;
    try {
        while (linhas.proxima(l)) {
            ++n;
            const QChar tipo = l.isEmpty() ? QChar() : l.front();
            if (!cabecalho) {
                // Notice text starts at column 26. Before the header an empty line is refused too,
                // since its type is the null character.
                if (tipo == '7') {
                    a.avisos << l.mid(25).trimmed();
                    continue;
                }
                if (tipo != '8')
                    return naLinha(u("era esperado o cabeçalho (linha do tipo 8) ou um aviso (tipo 7)"));
                // "80122024" gives number 12 from columns 2 to 4 and year 2024 from columns 5 to
                // 8.
                a.numero = numero(l, 2, 3, "(o do arquivo)");
                a.ano = numero(l, 5, 4, "(o ano)");
                cabecalho = true;
                // Only a file with a header logs its notices.
                Grava_LogWeb(5, a.avisos);
            } else if (tipo == '9') {
                trailer = true;
            }
        }
        if (linhas.grande)
            return grande();
        if (!trailer)
            return naLinha(u("o arquivo acaba aqui; era esperada a linha final (tipo 9)"));
        // The second pass reads every record; none becomes a row of the grid.
        linhas.volta();
        // The line number restarts with the pass, so that a refusal names the right line.
        n = 0;
        while (linhas.proxima(l)) {
            ++n;
            const QChar tipo = l.isEmpty() ? QChar() : l.front();
            if (tipo >= '0' && tipo <= '5') {
                // The values are dropped; reading them is the check. The five fields are adjacent
                // and cover columns 2 to 25.
                numero(l, 2, 6, "");
                numero(l, 8, 3, "");
                numero(l, 11, 3, "");
                numero(l, 14, 8, "");
                numero(l, 22, 4, "");
            }
        }
    } catch (const NaoNumero &e) {
        return naLinha(e.esperado);
    }
    return a;
}

} // namespace rq::web
