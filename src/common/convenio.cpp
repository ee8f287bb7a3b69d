/*
 * Checks an account against the SQL criteria stored for a convênio, works out a zone's month of
 * reference, tells whether open service orders hold a request, and writes transfer log rows.
 * Verifica_Convenio gets the stored text from Busca_InstrucaoSQL and runs each criterion through
 * criterioRetornaLinhas, which checks the text before running it under a read-only guard and a
 * time limit. Several functions come in pairs: one picks the connection and hands it to the other,
 * which does the work.
 */
#include "common/convenio.h"
#include "common/tiporequerimento.h"
#include "common/caixa.h"
#include "common/mensagens.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "platform/db/lote.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace rq {

namespace {

// While it lives, the accounts connection cannot write: on SQLite through
// the connection's query_only switch, on PostgreSQL through a read-only
// (sub)transaction that is always rolled back, so the caller's own
// transaction goes on unchanged.
class SomenteLeitura {
public:
    explicit SomenteLeitura(db::Connection &c) : c_(c)
    {
        const QString transacao = c_.dialect().readOnlyTransaction();
        if (transacao.isEmpty()) {
            c_.exec(c_.dialect().readOnlySession());
        } else {
            // Opened before the setting is sent, so that the setting belongs to this inner
            // transaction and ends with it; the other way round it would fall on the caller's.
            t_.emplace(c_);
            c_.exec(transacao);
        }
    }
    ~SomenteLeitura()
    {
        if (t_)
            return; // the rollback undoes both settings
        // A destructor that lets an exception out ends the program, so a failed switch back is
        // swallowed.
        try {
            c_.exec(c_.dialect().writableSession());
        } catch (const std::exception &) {
        }
    }
    SomenteLeitura(const SomenteLeitura &) = delete;
    SomenteLeitura &operator=(const SomenteLeitura &) = delete;

private:
    db::Connection &c_;
    std::optional<db::Transaction> t_; // never committed
};

const QString kRecusa = QString::fromUtf8("Critério de convênio recusado: %1. Verifique a instrução SQL cadastrada.");

// Functions a criterion may call: value functions without effects, and the
// words of the language that a parenthesis may follow. Anything else called
// (sleeping, locking, ending sessions, reading files) is refused.
const QSet<QString> &permitidas()
{
    static const QSet<QString> s = {
        // words
        "all", "and", "any", "as", "between", "by", "case", "else", "except", "exists", "from", "having", "in",
        "intersect", "is", "join", "like", "not", "on", "or", "over", "select", "some", "then", "union", "using",
        "values", "when", "where",
        // types of a CAST
        "char", "character", "decimal", "numeric", "varchar", "timestamp",
        // value functions
        "abs", "avg", "cast", "coalesce", "count", "date", "extract", "length", "lower", "ltrim", "max", "min",
        "nullif", "replace", "round", "rtrim", "substr", "substring", "sum", "trim", "upper"};
    return s;
}

// Refuses a criterion that calls anything outside permitidas(). Strings are
// skipped as both servers read them; the forms whose reading differs
// (comments, escape and dollar strings) are refused outright.
void verificaFuncoes(const QString &sql)
{
    // One walk, left to right: strings are skipped, and after each plain or quoted name an opening
    // parenthesis is looked for. In "SELECT upper (nome)", SELECT and nome have none after them
    // and pass, while upper has one and is looked up.
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar ch = sql.at(i);
        if (ch == '\'') {
            // A doubled quote needs no case of its own: 'a''b' is read as 'a' and then 'b', with
            // nothing between them.
            const int fim = sql.indexOf('\'', i + 1);
            if (fim < 0)
                throw db::Error(db::ErrorKind::Other, kRecusa.arg(QString::fromUtf8("texto sem fim")));
            i = fim + 1;
            continue;
        }
        // A lone "-" or "/" is an operator and passes. A "$" found here is a second one, as
        // criterioRetornaLinhas has already turned the first into a placeholder.
        if (ch == '$' || (ch == '-' && i + 1 < n && sql.at(i + 1) == '-') ||
            (ch == '/' && i + 1 < n && sql.at(i + 1) == '*') || ch == '\\')
            throw db::Error(db::ErrorKind::Other, kRecusa.arg(QString::fromUtf8("comentário ou caractere não aceito")));
        QString nome;
        if (ch == '"') {
            const int fim = sql.indexOf('"', i + 1);
            if (fim < 0)
                throw db::Error(db::ErrorKind::Other, kRecusa.arg(QString::fromUtf8("nome sem fim")));
            nome = sql.mid(i + 1, fim - i - 1);
            i = fim + 1;
        } else if (ch.isLetter() || ch == '_') {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == '_'))
                ++j;
            nome = sql.mid(i, j - i);
            i = j;
            // E'...' and U&'...' read escapes on PostgreSQL only.
            if (i < n && (sql.at(i) == '\'' || sql.at(i) == '&'))
                throw db::Error(db::ErrorKind::Other, kRecusa.arg(QString::fromUtf8("texto com escapes")));
        } else {
            ++i;
            continue;
        }
        // SQL allows blanks between a name and its parenthesis. The look ahead moves k and leaves
        // i, so the main loop still reads these characters itself.
        int k = i;
        while (k < n && sql.at(k).isSpace())
            ++k;
        if (k < n && sql.at(k) == '(' && !permitidas().contains(nome.toLower()))
            throw db::Error(db::ErrorKind::Other, kRecusa.arg(QString::fromUtf8("a função %1 não é permitida").arg(nome)));
    }
}

// How long a criterion may run: the workstation's command time-out.
int limiteCriterioMs()
{
    // Seconds turned into milliseconds: 45 gives 45000, while zero or a negative number gives
    // 30000.
    const int s = estado().TimeoutComando;
    return (s > 0 ? s : 30) * 1000;
}

// True when the stored criterion returns any row. The text must be a
// single SELECT; it runs as a sub-query, so nothing can follow it.
bool criterioRetornaLinhas(db::Connection &c, QString sql, qint32 codLigacao)
{
    // Trailing semicolons go, with the blanks between them: "SELECT 1 ; ;" becomes "SELECT 1". One
    // further in is refused below, even inside a string.
    sql = sql.trimmed();
    while (sql.endsWith(';'))
        sql = sql.chopped(1).trimmed();
    static const QRegularExpression select("^select\\b", QRegularExpression::CaseInsensitiveOption);
    if (!select.match(sql).hasMatch() || sql.contains(';'))
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("Critério de convênio recusado: só é aceita uma consulta (SELECT). "
                                          "Verifique a instrução SQL cadastrada."));
    db::Binds binds;
    // The first "$" stands for the account's code and becomes a bound value; a criterion without
    // one runs with no values. This has to come before verificaFuncoes, which refuses a "$".
    const int dolar = sql.indexOf('$');
    if (dolar >= 0) {
        sql.replace(dolar, 1, "?");
        binds << codLigacao;
    }
    verificaFuncoes(sql);
    // Taken after the checks, so a refused text leaves the connection's mode alone. The time limit
    // is built second and so ends first, before writing is allowed again.
    SomenteLeitura guarda(c);
    db::TimeLimit limite(c, limiteCriterioMs());
    return !c.query("SELECT 1 FROM (" + sql + ") criterio LIMIT 1", binds).isEmpty();
}

} // namespace

// Reads the clause as codes of two characters and joins their stored texts: "0112" gives codes 1
// and 12. Blank pairs are skipped, a code with no row adds nothing, and a pair that isn't a number
// throws. No separator is added, so a blank or "#" needed between texts must be in them.
QString Busca_InstrucaoSQL(const QString &clausula)
{
    QString texto;
    for (int i = 0; i < clausula.size(); i += 2) {
        const QString par = clausula.mid(i, 2).trimmed();
        if (par.isEmpty())
            continue;
        bool ok = false;
        const int codigo = par.toInt(&ok);
        if (!ok)
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
        const db::Rows r =
            ConexaoContas().query("SELECT InstrucaoSQL FROM Instrucao_SQL WHERE Cod_InstrucaoSQL = ?", {codigo});
        if (!r.isEmpty())
            texto += r.front().text("InstrucaoSQL");
    }
    return texto;
}

// A criterion describes what rules the account out, so a returned row means failure. An unknown
// convênio fails, one without criteria passes, and a refused criterion throws. `aviso`, when
// given, takes the message in place of the box, and is left untouched unless a criterion of a "#"
// text fails.
bool Verifica_Convenio(qint32 codLigacao, int codConvenio, QString *aviso)
{
    db::Connection &c = ConexaoContas();
    const db::Rows conv =
        c.query("SELECT ClausulaSQL_VerifCadastro FROM Convenio WHERE codConvenio = ?", {codConvenio});
    if (conv.isEmpty())
        return false;
    const QString texto = Busca_InstrucaoSQL(conv.front().text("ClausulaSQL_VerifCadastro"));
    if (texto.trimmed().isEmpty())
        return true;
    // A text without "#" is one criterion that fails without a message.
    if (!texto.contains('#'))
        return !criterioRetornaLinhas(c, texto, codLigacao);
    // Each criterion ends with "#"; a last one without it is taken as well.
    const QStringList criterios = texto.split('#');
    for (const QString &criterio : criterios) {
        // "A#B#" splits into "A", "B" and ""; the empty end must not reach criterioRetornaLinhas,
        // which would throw for lack of a SELECT.
        if (criterio.trimmed().isEmpty())
            continue;
        if (criterioRetornaLinhas(c, criterio, codLigacao)) {
            const QString texto = QString::fromUtf8("O convênio informado não atende aos critérios para o seu "
                                                    "cadastramento. Verifique...!");
            if (aviso)
                *aviso = texto;
            else
                caixa::MsgBox(texto, caixa::Critico, "Controle de dados");
            return false;
        }
    }
    return true;
}

QString Busca_NomeConvenio(const QString &codConvenio)
{
    bool ok = false;
    const int codigo = codConvenio.trimmed().toInt(&ok);
    if (!ok)
        return {};
    const db::Rows r = ConexaoContas().query("SELECT Descricao FROM Convenio WHERE CodConvenio = ? LIMIT 1", {codigo});
    return r.isEmpty() ? QString() : r.front().text("Descricao");
}

QString Busca_MesReferencia(const QString &zona, qint32 codLigacao, bool leitura)
{
    return Busca_MesReferencia(ConexaoContas(), zona, codLigacao, leitura);
}

QString Busca_MesReferencia(db::Connection &c, const QString &zona, qint32 codLigacao, bool leitura)
{
    const db::Rows ctl = c.query("SELECT LeituraComImpConta, Data_ult_fech FROM " + TabelaContas(c, "controle") +
                                 " WHERE cod_controle = 1");
    return Busca_MesReferencia(c, ctl.isEmpty() ? db::Row() : ctl.front(), zona, codLigacao, leitura);
}

// Gets a candidate month from the last closed one, then looks for a row showing that the zone
// already has it done. If there is one, the month is reckoned again from the closed month, with 64
// in place of 32. A given zone is used as it is, and codLigacao then plays no part; otherwise the
// zone comes from the account.
QString Busca_MesReferencia(db::Connection &c, const db::Row &controle, const QString &zona, qint32 codLigacao,
                            bool leitura)
{
    const bool ha = controle.has("Data_ult_fech");
    const QString fech = UltimoMesFechado(ha ? controle.text("Data_ult_fech") : QString());
    const QString candidato = MesSeguinte(fech, 32);
    const bool comImpressao = ha && controle.integer("LeituraComImpConta") != 0;

    QString zonaSql;
    db::Binds zonaBinds;
    if (!zona.trimmed().isEmpty()) {
        zonaSql = " quadrante_zona = ?";
        zonaBinds << zona.trimmed();
    } else {
        zonaSql = " quadrante_zona IN (SELECT u.quadrante_zona FROM " + TabelaContas(c, "usuario") +
                  " u WHERE u.cod_ligacao = ?";
        // The alias rl exists in the rota_leitura query alone, so these conditions are added just
        // when that query is built below.
        if (leitura && comImpressao)
            zonaSql += " AND u.sub_quadrante_rota = rl.sub_quadrante_rota AND u.setor = rl.setor "
                       "AND u.quadra = rl.quadra";
        zonaSql += " LIMIT 1)";
        zonaBinds << codLigacao;
    }
    QString sql;
    db::Binds binds;
    if (!comImpressao) {
        sql = leitura ? "SELECT cod_ligacao FROM " + TabelaContas(c, "Leitura_e_outros") +
                            " WHERE situacao <> 'F' AND cod_servico = 1 AND data_ref = ? AND"
                      : "SELECT cod_ligacao FROM " + TabelaContas(c, "faturamento") + " WHERE data_ref = ? AND";
        // The route query has no month condition, so the month is bound here only. Its "?" stands
        // before the zone's, hence binds + zonaBinds in that order.
        binds << candidato;
    } else {
        sql = "SELECT quadrante_zona FROM " + TabelaContas(c, "rota_leitura") + " rl WHERE " +
              (leitura ? "situacao = '3' AND" : "situacao <> '0' AND situacao <> '1' AND");
    }
    const bool jaFeito = !c.query(sql + zonaSql + " LIMIT 1", binds + zonaBinds).isEmpty();
    return jaFeito ? MesSeguinte(fech, 64) : candidato;
}

bool Verifica_OSAbertasReq(const db::Row &requerimento, const QString &osDivideNatureza)
{
    if (osDivideNatureza.trimmed() != "X")
        return false;
    Protecao p;
    bool retida = false;
    p([&] { retida = Verifica_OSAbertasReq(ConexaoRequerimento(), requerimento, osDivideNatureza); });
    return retida;
}

// Open orders (situacao '0') are counted in two groups, inspections and the rest, because
// inspections count only when the request's type issues them. A type that is unknown, or whose
// `tipo` isn't 1, holds nothing.
bool Verifica_OSAbertasReq(db::Connection &c, const db::Row &requerimento, const QString &osDivideNatureza)
{
    if (osDivideNatureza.trimmed() != "X")
        return false;
    const db::Rows tipo = c.query("SELECT tipo, emite_vistoria FROM " + TabelaRequerimento(c, "Tipo_Requerimento") +
                                      " WHERE cod_requerimento = ?",
                                  {requerimento.integer("Tipo_requerimento")});
    if (tipo.isEmpty() || tipo.front().integer("tipo") != 1)
        return false;
    const db::Binds req{requerimento.integer("Num_requerimento"), requerimento.text("Data_ref_requerimento")};
    const QString vistoria = c.dialect().ciLike("natureza", "'%VISTORIA%'");
    auto abertas = [&](const QString &cond) {
        return c.scalar("SELECT COUNT(*) FROM " + TabelaRequerimento(c, "os") +
                            " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " + cond +
                            " AND situacao = '0'",
                        req, 0)
                   .toLongLong() > 0;
    };
    const bool outras = abertas("NOT (" + vistoria + ")");
    const bool vistorias = tiporeq::leVistoria(tipo.front().text("emite_vistoria")).quantidade > 0 && abertas(vistoria);
    return !requerimento.text("observacaoReq").contains("%TRANSF") && (outras || vistorias);
}

RegLogTransf Limpa_LogTransf()
{
    RegLogTransf r;
    r.Operador = operadorAuditoria();
    return r;
}

RegLogTransf Monta_LogTransf(qint32 codLigacao, qint32 numRequerimento, const QString &dataRef, qint32 numOS,
                             qint16 anoOS, int posicao)
{
    RegLogTransf r = Limpa_LogTransf();
    r.CodLigacao = codLigacao;
    r.NumRequerimento = numRequerimento;
    r.DataRef = dataRef;
    r.NumOS = numOS;
    r.AnoOS = anoOS;
    r.Posicao = qint16(posicao);
    return r;
}

// Tells the caller nothing of a failed write; one that must know uses an overload taking a
// connection, which lets the exception through.
void Grava_LogTransf(const RegLogTransf &reg)
{
    Protecao p;
    p([&] { Grava_LogTransf(EscritaRequerimento(), reg); });
}

// Through the connection's batch when it has one (a transfer run's request).
void Grava_LogTransf(db::Connection &c, const RegLogTransf &reg)
{
    Grava_LogTransf(c, FormatoLogTransfEm(c), reg);
}

// The statement's parts that are alike for each row, so a run can build them once. Table name and
// clock expression come from `c`, so use them with that connection. Eight columns meet seven bound
// values, as the database fills in Data_transf.
FormatoLogTransf FormatoLogTransfEm(db::Connection &c)
{
    return {TabelaRequerimento(c, "LogTransfDados"),
            "Cod_ligacao, Num_requerimento, Data_ref_requerimento, Num_os, Ano_os, Data_transf, Operador, Posicao",
            "(?, ?, ?, ?, ?, " + c.dialect().now() + ", ?, ?)"};
}

void Grava_LogTransf(db::Connection &c, const FormatoLogTransf &f, const RegLogTransf &reg)
{
    // These values follow the "?" of f.linha. A change to f.colunas must be carried over here, to
    // f.linha and to the SELECT of the batch overload.
    db::insertRow(c, f.tabela, f.colunas,
                  {reg.CodLigacao, reg.NumRequerimento, NaoNulo(reg.DataRef), reg.NumOS, reg.AnoOS, NaoNulo(reg.Operador),
                   reg.Posicao},
                  f.linha);
}

void Grava_LogTransf(db::Connection &c, const FormatoLogTransf &f, const QVector<RegLogTransf> &regs)
{
    // Rows written one by one ride in one round trip; in process, one
    // statement takes a hundred.
    if (c.serverRoundTrips()) {
        for (const RegLogTransf &r : regs)
            Grava_LogTransf(c, f, r);
        return;
    }
    constexpr qsizetype kPorInstrucao = 100;
    // These three values are bound once per statement, so a statement takes a run of neighbours
    // that share them. Keys A, A, B, A make three statements, which keeps the order; 250 rows of
    // one key go as 100, 100 and 50.
    const auto mesmaChave = [](const RegLogTransf &a, const RegLogTransf &b) {
        return a.NumRequerimento == b.NumRequerimento && a.DataRef == b.DataRef && a.Operador == b.Operador;
    };
    for (qsizetype i = 0; i < regs.size();) {
        const RegLogTransf &p = regs[i];
        // The shared values go first because their "?" stand in the SELECT list, ahead of those in
        // VALUES.
        db::Binds b{p.NumRequerimento, NaoNulo(p.DataRef), NaoNulo(p.Operador)};
        b.reserve(3 + 4 * qMin(kPorInstrucao, regs.size() - i));
        qsizetype n = 0;
        // The first row matches itself, so n ends at 1 or more and the outer loop moves on.
        for (; n < kPorInstrucao && i + n < regs.size() && mesmaChave(regs[i + n], p); ++n) {
            const RegLogTransf &r = regs[i + n];
            b << r.CodLigacao << r.NumOS << r.AnoOS << r.Posicao;
        }
        // The values' rows come in the order written, and the row number
        // (Indice) follows it.
        QString sql = "INSERT INTO " + f.tabela + " (" + f.colunas + ") SELECT v.column1, ?, ?, v.column2, v.column3, " +
                      c.dialect().now() + ", ?, v.column4 FROM (VALUES (?, ?, ?, ?)";
        sql.reserve(sql.size() + 14 * n + 8);
        for (qsizetype k = 1; k < n; ++k)
            sql += u", (?, ?, ?, ?)";
        sql += u") AS v";
        c.write(sql, b);
        i += n;
    }
}

} // namespace rq
