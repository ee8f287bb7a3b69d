/*
 * Tests one upgrade database and writes each finding to the upgrade log. A check written as data
 * goes through executaVerificacao: a fresh Execucao walks its groups in order, turns most groups
 * into a single SELECT built from catalogue subqueries, and remembers whether a failing finding
 * was logged. verificaModelo instead compares the whole database with the model of the current
 * version. Both take their connection from the shared state at the moment of the call, so it must
 * be open by then, and both answer true for failure. The monta functions at the end fill in the
 * tests and groups that those checks are made of.
 */
#include "upgrade/verificacao.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/banco.h"
#include "schema/tabelas.h"
#include "upgrade/catalogo.h"
#include "upgrade/comparador.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/etapas_req.h"
#include "upgrade/linhabase.h"
#include "upgrade/sondas.h"
#include "upgrade/validacao.h"

#include <QRegularExpression>

namespace upgrade {

namespace {

// Both texts are appended directly to a column name, so the leading blank is part of the message.
const QString kColunaNaoExiste = QString::fromUtf8(" NÃO EXISTE NA TABELA");
const QString kColunaSemValor = QString::fromUtf8(" NÃO CONTÊM VALOR DEFAULT");

// Any kind other than 0 ends up on the request connection; the pointer is dereferenced at once, so
// the connection must already exist.
db::Connection &conexaoDoTipo(std::uint8_t tipo)
{
    return tipo == 0 ? *rq::estado().Conexao_Contas : *rq::estado().Conexao_Requerimento;
}

// Shared by all runs and empty by default; consulta calls it only when it is set.
std::function<void(const QString &, const db::Binds &)> gRegistroConsultas;

bool ehSqlite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

// Catalogue pieces. Names are compared upper case as bound values; only
// user tables count (SQLite: 'table' rows of the own file; PostgreSQL:
// ordinary and partitioned tables of the own schema).
struct Catalogo {
    db::Connection &c;
    // Stays empty on SQLite, where the queries name the main database instead.
    QString esquema; // PostgreSQL: the connection's own schema

    // 0 when the user table exists, 1 when not.
    QString tabela(db::Binds &b, const QString &t) const
    {
        // The answer is inverted, 1 meaning missing, so umaLinha logs when the value is above 0.
        // Each helper here appends its values to b in the order of its own question marks; the
        // caller must therefore join the returned texts in the order of the calls.
        if (ehSqlite(c)) {
            b << t;
            return "(SELECT CASE WHEN EXISTS (SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND upper(name) = ?) "
                   "THEN 0 ELSE 1 END)";
        }
        b << esquema << t;
        return "(SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
               "WHERE n.nspname = ? AND k.relkind IN ('r', 'p') AND upper(k.relname) = ?) THEN 0 ELSE 1 END)";
    }
    // FROM ... WHERE of the columns of one user table, by name.
    QString colunasDe(db::Binds &b, const QString &t, const QString &col) const
    {
        if (ehSqlite(c)) {
            b << t << col;
            return " FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p WHERE m.type = 'table' "
                   "AND upper(m.name) = ? AND upper(p.name) = ?";
        }
        // The schema is bound first because its question mark comes first in the text. The attnum
        // condition leaves out system columns, and attisdropped leaves out dropped columns, which
        // PostgreSQL keeps in pg_attribute.
        b << esquema << t << col;
        return " FROM pg_attribute a JOIN pg_class k ON k.oid = a.attrelid JOIN pg_namespace n ON n.oid = k.relnamespace "
               "WHERE n.nspname = ? AND k.relkind IN ('r', 'p') AND upper(k.relname) = ? AND upper(a.attname) = ? "
               "AND a.attnum > 0 AND NOT a.attisdropped";
    }
    QString contaColunas(db::Binds &b, const QString &t, const QString &col) const
    {
        // COUNT yields 0 for a missing column, and for a missing table too, never NULL; umaLinha
        // depends on that, since it skips NULL values.
        return "(SELECT COUNT(*)" + colunasDe(b, t, col) + ")";
    }
    // The declared type, upper case, as tipoSql writes it.
    QString tipoColuna(db::Binds &b, const QString &t, const QString &col) const
    {
        // With a NULL modifier format_type leaves the length out, so a varchar(30) reads as
        // CHARACTER VARYING on PostgreSQL. LIMIT 1 keeps the subquery to the single row a scalar
        // value allows; a missing column gives NULL.
        const QString tipo = ehSqlite(c) ? "upper(p.type)" : "upper(format_type(a.atttypid, NULL))";
        return "(SELECT " + tipo + colunasDe(b, t, col) + " LIMIT 1)";
    }
};

// What one test found.
struct Achado {
    QString tabela, mensagem;
    bool aviso = false;
};

// One run of one check. The failure flag is never reset, so each check needs an object of its own.
class Execucao {
public:
    Execucao(std::uint8_t tipo, std::int16_t versao)
        : tipo_(tipo), versao_(versao), c_(conexaoDoTipo(tipo)), cat_{c_, ehSqlite(c_) ? QString() : esquemaDe(c_)}
    {
    }

    bool roda(const Verificacao &v)
    {
        // Both gates leave the loop instead of skipping one group: once a group is not allowed to
        // run, the ones after it do not run either. A gated group thus runs after a finding only
        // when it directly follows the group that logged it, because an ungated group in between
        // would end the loop first.
        for (const Grupo &g : v.grupos) {
            if (g.portao == Portao::Controle152) {
                if (rq::LeControle("CONTROLE", 152) != "S")
                    break;
            } else if (falhou_) {
                break;
            }
            grupo(g);
        }
        return falhou_;
    }

private:
    db::Rows consulta(const QString &sql, const db::Binds &b = {})
    {
        // Called before the query is sent, so the recorder also sees a query that the database
        // then refuses.
        if (gRegistroConsultas)
            gRegistroConsultas(sql, b);
        return c_.query(sql, b);
    }

    void registra(const QString &tabela, const QString &mensagem, bool aviso)
    {
        // The line is written before the flag changes, and an exception from the log leaves the
        // whole check. A warning neither sets the flag nor clears an earlier failure.
        Grava_LogConversao(tipo_, versao_, tabela, mensagem);
        falhou_ = falhou_ || !aviso;
    }

    void grupo(const Grupo &g)
    {
        // An empty group tests nothing, and front() below needs at least one test.
        if (g.testes.isEmpty())
            return;
        // The first test chooses the routine for the whole group, so lengths, minimum lengths and
        // triggers must not share a group with other types. Comprimento and Gatilho read the first
        // test only, so each such test needs a group of its own.
        switch (g.testes.front().tipo) {
        case TipoTeste::Tamanho: tamanhos(g); break;
        case TipoTeste::Comprimento: comprimento(g.testes.front()); break;
        case TipoTeste::Gatilho: gatilho(g.testes.front()); break;
        default: umaLinha(g); break;
        }
    }

    // Tests answered by one value each, all in one row.
    void umaLinha(const Grupo &g)
    {
        // Each test adds one scalar subquery, so value i of the row belongs to test i: two tests
        // give "SELECT (...) AS v0, (...) AS v1". The binds grow in the same order as the texts.
        QStringList valores;
        db::Binds b;
        for (const TesteValidacao &t : g.testes) {
            switch (t.tipo) {
            case TipoTeste::Tabela: valores << cat_.tabela(b, t.tabela); break;
            case TipoTeste::Coluna:
            case TipoTeste::ColunaRemovida: valores << cat_.contaColunas(b, t.tabela, t.coluna); break;
            case TipoTeste::TipoColuna: valores << cat_.tipoColuna(b, t.tabela, t.coluna); break;
            default: throw std::logic_error("teste fora de um grupo de uma linha");
            }
            // The subquery is already in the list here, so its index is the size less one.
            valores.last() += QString(" AS v%1").arg(valores.size() - 1);
        }
        const db::Rows rows = consulta("SELECT " + valores.join(", "), b);
        if (rows.isEmpty())
            return;
        const db::Row &r = rows.front();
        for (int i = 0; i < g.testes.size(); ++i) {
            const TesteValidacao &t = g.testes[i];
            // Only the type subquery can be NULL, when the column is missing; that yields no
            // finding, so a group that must insist on the column needs a Coluna test as well.
            if (r.at(i).isNull())
                continue;
            switch (t.tipo) {
            case TipoTeste::Tabela:
                if (r.integerAt(i) > 0)
                    registra(t.tabela, t.mensagem.isEmpty() ? QString::fromUtf8("TABELA NÃO EXISTE") : t.mensagem, false);
                break;
            case TipoTeste::Coluna:
                // The values are looked for only after the column is known to exist, because
                // temValores names it directly in the SQL and the query would be refused
                // otherwise. A missing column fails the check, a column without values is just a
                // warning.
                if (r.integerAt(i) == 0)
                    registra(t.tabela, t.mensagem.isEmpty() ? t.coluna + kColunaNaoExiste : t.mensagem, false);
                else if (t.valores && !temValores(t))
                    registra(t.tabela, (t.nomeValores.isEmpty() ? t.coluna : t.nomeValores) + kColunaSemValor, true);
                break;
            case TipoTeste::ColunaRemovida:
                if (r.integerAt(i) > 0)
                    registra(t.tabela, t.mensagem, false);
                break;
            case TipoTeste::TipoColuna:
                // Both sides are upper case: the catalogue query applies upper() and the expected
                // type is converted here.
                if (r.textAt(i).trimmed() != schema::tipoSql(t.tipoEsperado, c_.backend()).toUpper())
                    registra(t.tabela, t.mensagem, t.aviso);
                break;
            default: break;
            }
        }
    }

    // Whether any row holds a value in the column (an empty table holds none).
    bool temValores(const TesteValidacao &t)
    {
        // Table and column names cannot be bound, so they are pasted in as they stand in the test.
        // EXISTS stops at the first row found, and a SELECT without FROM returns one row, so
        // front() has something to read.
        return consulta("SELECT CASE WHEN EXISTS (SELECT 1 FROM " + t.tabela + " WHERE " + t.coluna +
                        " IS NOT NULL) THEN 0 ELSE 1 END")
                   .front()
                   .integerAt(0) == 0;
    }

    // The declared length of the matching columns of the listed tables, in
    // the order of the list and of the columns; the first one off is logged.
    void tamanhos(const Grupo &g)
    {
        // Two bind lists are kept because the WHERE placeholders come before those of the ORDER
        // BY; they are joined only when the query is sent.
        QStringList onde, ordem;
        db::Binds b, bOrdem;
        const bool sl = ehSqlite(c_);
        const QString tab = sl ? "upper(m.name)" : "upper(c.table_name)";
        const QString col = sl ? "upper(p.name)" : "upper(c.column_name)";
        for (const TesteValidacao &t : g.testes) {
            onde << "(" + tab + " = ? AND " + col + (t.prefixo ? " LIKE ?)" : " = ?)");
            // LIKE would treat an underscore in a prefix as a wildcard; the loop over the rows
            // compares again with startsWith, so such extra columns are dropped there.
            b << t.tabela << (t.prefixo ? t.coluna + "%" : t.coluna);
            // Each table gets its rank at its first appearance, read from the size before it is
            // added: ESTORNO then INCLUSAO gives "WHEN ? THEN 0 WHEN ? THEN 1".
            if (!bOrdem.contains(t.tabela)) {
                ordem << QString("WHEN ? THEN %1").arg(bOrdem.size());
                bOrdem << t.tabela;
            }
        }
        QString sql;
        if (sl) {
            sql = "SELECT upper(m.name), p.name, p.type FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p "
                  "WHERE m.type = 'table' AND (" + onde.join(" OR ") + ") ORDER BY CASE " + tab + " " + ordem.join(" ") +
                  " END, p.cid";
        } else {
            sql = "SELECT upper(c.table_name), c.column_name, COALESCE(c.character_maximum_length, c.numeric_precision) "
                  "FROM information_schema.columns c JOIN pg_namespace n ON n.nspname = c.table_schema "
                  "JOIN pg_class k ON k.relnamespace = n.oid AND k.relname = c.table_name "
                  "WHERE c.table_schema = ? AND k.relkind IN ('r', 'p') AND (" + onde.join(" OR ") + ") ORDER BY CASE " + tab +
                  " " + ordem.join(" ") + " END, c.ordinal_position";
            // The schema's placeholder precedes the table and column pairs.
            b.prepend(cat_.esquema);
        }
        // SQLite keeps the length only inside the declared type, so the first number after the
        // parenthesis is taken: varchar(30) gives 30, numeric(10,2) gives 10, and TEXT gives
        // nothing.
        static const QRegularExpression kTamanho("\\(\\s*(\\d+)");
        for (const db::Row &r : consulta(sql, b + bOrdem)) {
            QVariant tamanho = r.at(2);
            if (sl) {
                const auto m = kTamanho.match(r.textAt(2));
                tamanho = m.hasMatch() ? QVariant(m.captured(1).toInt()) : QVariant();
            }
            // A column declared without a length is passed over, and a missing column returns no
            // row at all; neither is a finding.
            if (tamanho.isNull())
                continue;
            const QString tabela = r.textAt(0);
            const QString nome = r.textAt(1).trimmed().toUpper();
            for (const TesteValidacao &t : g.testes) {
                if (t.tabela != tabela || !(t.prefixo ? nome.startsWith(t.coluna) : nome == t.coluna))
                    continue;
                if (tamanho.toInt() != t.limite) {
                    // arg() applies to the second piece only, so the column name is never searched
                    // for a placeholder. A limit of 40 on MOTIVO ends in "CONVERTIDO(40)".
                    registra(tabela, "TAMANHO DO CAMPO " + nome + QString::fromUtf8(" NÃO É O CONVERTIDO(%1)").arg(t.limite),
                             false);
                    return;
                }
                // The first test that matches a column settles it; later tests for the same column
                // are not tried.
                break;
            }
        }
    }

    // A row holding a value shorter than the limit, trailing blanks aside;
    // NULLs never count.
    void comprimento(const TesteValidacao &t)
    {
        QStringList curtos;
        db::Binds b;
        for (const QString &col : t.colunas) {
            // One condition per column, each with its own bind, joined by OR: a single short value
            // in one of them is enough, and one line is logged whichever column it was. An empty
            // string has length 0 and counts as short.
            curtos << "LENGTH(RTRIM(" + col + ")) < ?";
            b << t.limite;
        }
        if (!consulta("SELECT 1 FROM " + t.tabela + " WHERE " + curtos.join(" OR ") + " LIMIT 1", b).isEmpty())
            registra(t.tabela, t.mensagem, false);
    }

    // The trigger is asked for only when the accounts setting CONTROLE 27 is "S".
    void gatilho(const TesteValidacao &t)
    {
        const rq::Estado &e = rq::estado();
        // The setting belongs to the accounts database but is read through this check's
        // connection, hence the qualified table name. No row counts as not "S", and the trigger is
        // then not asked for.
        const db::Rows r = consulta("SELECT valor FROM " + c_.tableName(e.NomeBancodeDados_Contas.trimmed(), "ControleTelas") +
                                        " WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 27 LIMIT 1",
                                    {e.Sistema_Contas});
        if (r.isEmpty() || r.front().textAt(0).trimmed() != "S")
            return;
        if (!rq::Existe_TriggerReq(t.tabela, 1))
            registra(t.tabela, t.mensagem, false);
    }

    std::uint8_t tipo_;
    std::int16_t versao_;
    // Must stay declared before cat_, whose initialiser uses it; members are initialised in order
    // of declaration.
    db::Connection &c_;
    Catalogo cat_;
    bool falhou_ = false;
};

} // namespace

bool executaVerificacao(const Verificacao &v, std::uint8_t tipo)
{
    return Execucao(tipo, v.versao).roda(v);
}

bool verificaModelo(std::uint8_t tipo, std::int16_t versao)
{
    const schema::Banco banco = tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim;
    // The model always goes up to kVersaoAtual; versao only labels the log lines, so this check
    // suits the current version alone.
    Modelo m = dobra(linhaBase(banco), cadeia(banco), schema::kVersaoAtual);
    // The diagnostics view is made over the processing-month function only.
    if (banco == schema::Banco::Contas && !conexaoDoTipo(tipo).functionExists("func_RetornaDataProc"))
        m.visoes.removeIf([](const schema::Visao &v) { return mesmoNome(v.nome, "VW_DIAGNOSTICOSYS"); });
    // The report trigger is the outside firm's, not the model's.
    const QStringList proprios{"gatilho " + kGatilhoFirma, QString::fromUtf8("função ") + kGatilhoFirma};
    // What our own last block mends after this check is no failure here
    // (a key named "table: chave").
    const QStringList doBlocoProprio = tipo == 0 ? diferencasProprias() : diferencasPropriasReq();
    // An index that differs from the model only by lacking its INCLUDE columns.
    static const QRegularExpression semIncluidas(R"(^(.*) INCLUDE \([^()]*\), no banco \1$)",
                                                 QRegularExpression::CaseInsensitiveOption);
    bool falhou = false;
    // Unlike the groups, this loop does not stop at a failure: every difference that is not
    // excepted gets its line.
    for (const Diferenca &d : compara(conexaoDoTipo(tipo), m)) {
        // The firm's trigger and its function are excused only as warnings. The own block's
        // exceptions match the object, or the object plus the first word of the text. An index
        // text such as "(A, B) INCLUDE (C), no banco (A, B)" matches the pattern because the part
        // before INCLUDE must repeat exactly; it is excused only when the list holds that object
        // with kSemIncluidas.
        if ((d.aviso && proprios.contains(d.objeto, Qt::CaseInsensitive)) || doBlocoProprio.contains(d.objeto, Qt::CaseInsensitive) ||
            doBlocoProprio.contains(d.objeto + ": " + d.texto.section(' ', 0, 0), Qt::CaseInsensitive) ||
            (semIncluidas.match(d.texto).hasMatch() && doBlocoProprio.contains(d.objeto + ": " + kSemIncluidas, Qt::CaseInsensitive)))
            continue;
        Grava_LogConversao(tipo, versao, d.tabela, (d.aviso ? "FORA DO MODELO: " : "DIFERENTE DO MODELO: ") + d.objeto + ": " + d.texto);
        falhou = falhou || !d.aviso;
    }
    return falhou;
}

namespace teste {
void defineRegistroConsultas(std::function<void(const QString &, const db::Binds &)> registro)
{
    // An empty function switches the recording off again.
    gRegistroConsultas = std::move(registro);
}
} // namespace teste

namespace monta {

namespace {
TesteValidacao teste(TipoTeste tipo, const QString &t, const QString &c = {})
{
    TesteValidacao x;
    x.tipo = tipo;
    x.tabela = t;
    x.coluna = c;
    return x;
}
} // namespace

TesteValidacao tabela(const QString &t) { return teste(TipoTeste::Tabela, t); }

TesteValidacao coluna(const QString &t, const QString &c, const QString &mensagem)
{
    TesteValidacao x = teste(TipoTeste::Coluna, t, c);
    x.mensagem = mensagem;
    return x;
}

TesteValidacao valores(const QString &t, const QString &c, const QString &nomeValores, const QString &mensagem)
{
    // Uses the same type as coluna, so both kinds can share one group and one query. mensagem
    // replaces only the text for a missing column, nomeValores only the name in the text about
    // values.
    TesteValidacao x = teste(TipoTeste::Coluna, t, c);
    x.valores = true;
    x.nomeValores = nomeValores;
    x.mensagem = mensagem;
    return x;
}

TesteValidacao removida(const QString &t, const QString &c, const QString &mensagem)
{
    // The message is required in practice: this type has no standard text to fall back on when it
    // is empty.
    TesteValidacao x = teste(TipoTeste::ColunaRemovida, t, c);
    x.mensagem = mensagem;
    return x;
}

TesteValidacao tipo(const QString &t, const QString &c, schema::Tipo esperado, const QString &mensagem, bool aviso)
{
    TesteValidacao x = teste(TipoTeste::TipoColuna, t, c);
    x.tipoEsperado = esperado;
    x.mensagem = mensagem;
    x.aviso = aviso;
    return x;
}

TesteValidacao tamanho(const QString &t, const QString &c, int n)
{
    TesteValidacao x = teste(TipoTeste::Tamanho, t, c);
    // Compared for equality, so a longer column is a finding just as a shorter one is.
    x.limite = n;
    return x;
}

TesteValidacao tamanhoPrefixo(const QString &t, const QString &prefixo, int n)
{
    TesteValidacao x = tamanho(t, prefixo, n);
    x.prefixo = true;
    return x;
}

TesteValidacao comprimento(const QString &t, const QStringList &colunas, int limite, const QString &mensagem)
{
    TesteValidacao x = teste(TipoTeste::Comprimento, t);
    x.colunas = colunas;
    x.limite = limite;
    x.mensagem = mensagem;
    return x;
}

TesteValidacao gatilho(const QString &nome)
{
    // The trigger's name travels in the table field and therefore also appears as the table in the
    // log line.
    TesteValidacao x = teste(TipoTeste::Gatilho, nome);
    x.mensagem = QString::fromUtf8("TRIGGER NÃO EXISTE NO BANCO DE DADOS");
    return x;
}

Grupo grupo(const QVector<TesteValidacao> &testes, Portao portao)
{
    Grupo g;
    g.testes = testes;
    g.portao = portao;
    return g;
}

Grupo tabelas(const QStringList &ts)
{
    // All the tables are asked for in one query and each missing one is logged; in separate groups
    // the first missing one would stop the rest.
    Grupo g;
    for (const QString &t : ts)
        g.testes << tabela(t);
    return g;
}

Grupo colunas(const QString &t, const QStringList &cs)
{
    Grupo g;
    for (const QString &c : cs)
        g.testes << coluna(t, c);
    return g;
}

Grupo comValores(const QString &t, const QStringList &cs)
{
    Grupo g;
    for (const QString &c : cs)
        g.testes << valores(t, c);
    return g;
}

QStringList serie(const QString &prefixo, int de, int ate, int digitos, const QString &sufixo)
{
    QStringList out;
    // Both ends are included, and de above ate gives an empty list. The width is a minimum filled
    // with zeros: 9 to 15 with width 2 and suffix "_01" runs from 09_01 to 15_01 after the prefix.
    for (int i = de; i <= ate; ++i)
        out << prefixo + QString("%1").arg(i, digitos, 10, QChar('0')) + sufixo;
    return out;
}

} // namespace monta

} // namespace upgrade
