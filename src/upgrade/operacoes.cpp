/*
 * Carries out the schema and data changes of the upgrade on SQLite and PostgreSQL, and mirrors
 * them in a model of the schema. Each change is an operation that can run on the database, repeat
 * itself on the model, tell whether the database already has its result, and build its inverse.
 * Operacao::aplica ties these together: it runs the change unless it is guarded and done, then
 * updates the model when the context has one. Table changes that SQLite cannot make in place go
 * through one shared rebuild, which copies the rows into a new table. The functions at the end
 * hand the operations out as shared pointers.
 */
#include "upgrade/operacoes.h"
#include "upgrade/catalogo.h"

#include <QRegularExpression>
#include <limits>

namespace upgrade {

namespace {

using schema::Coluna;
using schema::Indice;
using schema::Tabela;

db::Error falha(const QString &texto) { return db::Error(db::ErrorKind::Other, texto); }

bool lite(const Contexto &ctx) { return ctx.c.backend() == db::Backend::SQLite; }

// For descriptions and error messages. The SQL sent to a database comes from definicao, which
// writes the type for the backend.
QString texto(const Coluna &c)
{
    QString s = c.tipo.texto() + (c.notNull ? " NOT NULL" : "");
    if (!c.padrao.isEmpty())
        s += " DEFAULT " + c.padrao;
    return s;
}

// `notNull` is an argument and not read from the column, because AdicionaColuna may have to add a
// NOT NULL column as nullable first.
QString definicao(const Coluna &c, db::Backend b, bool notNull, bool comPadrao)
{
    QString s = c.nome + " " + schema::tipoSql(c.tipo, b);
    if (notNull)
        s += " NOT NULL";
    if (comPadrao && !c.padrao.isEmpty())
        s += " DEFAULT " + c.padrao;
    return s;
}

bool mesmaColuna(const Coluna &a, const Coluna &b)
{
    // Defaults are compared after padraoNormalizado, so a spelling it evens out does not count as
    // a difference.
    return mesmoNome(a.nome, b.nome) && a.tipo == b.tipo && a.notNull == b.notNull &&
           padraoNormalizado(a.padrao) == padraoNormalizado(b.padrao);
}

bool mesmoIndice(const Indice &a, const Indice &b)
{
    // Column order counts: an index on (A, B) is not the same as one on (B, A).
    return mesmoNome(a.nome, b.nome) && mesmosNomes(a.colunas, b.colunas) && a.unico == b.unico && a.prefixo == b.prefixo;
}

// Takes the named object out of a list of the model; throws when absent.
template <class T>
void tiraDoModelo(QVector<T> &lista, const QString &nome, const char *oQue)
{
    for (int i = 0; i < lista.size(); ++i)
        if (mesmoNome(lista[i].nome, nome)) {
            lista.remove(i);
            return;
        }
    throw falha(QString::fromUtf8("O modelo não tem %1 %2.").arg(QString::fromUtf8(oQue), nome));
}

// Adds the object to a list of the model; throws when one of its name is there.
template <class T>
void poeNoModelo(QVector<T> &lista, const T &objeto, const char *oQue)
{
    for (const T &x : lista)
        if (mesmoNome(x.nome, objeto.nome))
            throw falha(QString::fromUtf8("O modelo já tem %1 %2.").arg(QString::fromUtf8(oQue), objeto.nome));
    lista << objeto;
}

// The reference points into m.tabelas and holds until a table is added to or removed from the
// model.
Tabela &tabelaDoModelo(Modelo &m, const QString &nome)
{
    Tabela *t = m.tabela(nome);
    if (!t)
        throw falha(QString::fromUtf8("O modelo não tem a tabela %1.").arg(nome));
    return *t;
}

int posicaoColuna(const Tabela &t, const QString &nome)
{
    for (int i = 0; i < t.colunas.size(); ++i)
        if (mesmoNome(t.colunas[i].nome, nome))
            return i;
    return -1;
}

bool indiceUsa(const Indice &i, const QString &coluna) { return i.colunas.contains(coluna, Qt::CaseInsensitive); }

// ---- texts turned into numbers ----

bool ehTexto(schema::Kind k) { return k == schema::Kind::Char || k == schema::Kind::VarChar || k == schema::Kind::Text; }

bool ehNumero(schema::Kind k)
{
    using K = schema::Kind;
    // Identity is not in the list, so a text column turned into an identity does not take the
    // text-to-number path.
    return k == K::Int || k == K::SmallInt || k == K::TinyInt || k == K::BigInt || k == K::Numeric || k == K::Float;
}

bool textoParaNumero(const schema::Tipo &de, const schema::Tipo &para) { return ehTexto(de.kind) && ehNumero(para.kind); }

// The old server's reading of a text as a number: blanks around it are
// dropped and a blank text is 0 (NULL stays NULL), the same on both
// backends (PostgreSQL refuses '' and ' 12 ' in a cast; SQLite would keep
// them as text in the number column).
QString textoComoNumero(const QString &coluna, const schema::Tipo &para, db::Backend b)
{
    // ' 12 ' gives 12 and '   ' gives 0. For NULL the comparison with '' is not true, so the ELSE
    // branch casts NULL and it stays NULL.
    const QString t = "TRIM(" + coluna + ")";
    return "CASE WHEN " + t + " = '' THEN 0 ELSE CAST(" + t + " AS " + schema::tipoSql(para, b) + ") END";
}

// Expects a text without blanks around it; confereNumeros trims before calling.
bool cabeNoTipo(const QString &t, const schema::Tipo &para)
{
    // The decimal form takes "12", "-12.5", "12." and ".5", but not "." alone nor "1e3". The
    // integer form takes digits with an optional sign, so "12.5" does not pass for an integer
    // type.
    static const QRegularExpression inteiro("^[+-]?[0-9]+$"), decimal("^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$");
    using K = schema::Kind;
    if (para.kind == K::Numeric || para.kind == K::Float)
        return decimal.match(t).hasMatch();
    if (!inteiro.match(t).hasMatch())
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Digits alone do not prove a fit: "99999999999999999999" has the right form but overflows 64
    // bits, so it is refused even for BigInt.
    if (!ok)
        return false;
    // The range is that of the target type: 40000 fits Int but not SmallInt, which ends at 32767,
    // and -1 does not fit TinyInt, which runs from 0 to 255.
    switch (para.kind) {
    case K::Int: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case K::SmallInt: return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    case K::TinyInt: return v >= 0 && v <= 255;
    default: return true;
    }
}

// A value no number of the new type reads stops the change before anything
// is altered, naming the table, the column and the value.
void confereNumeros(db::Connection &c, const QString &tabela, const QString &coluna, const schema::Tipo &para)
{
    // DISTINCT has each stored value judged once, however many rows repeat it. NULL is left out
    // because the conversion keeps it.
    for (const db::Row &r : c.query("SELECT DISTINCT " + coluna + " FROM " + tabela + " WHERE " + coluna + " IS NOT NULL")) {
        const QString v = r.textAt(0);
        // Trims blanks as the TRIM in textoComoNumero does. For ' 12 ' i stops at 1 and f at 3, so
        // "12" is judged. A text of blanks alone ends with i == f and passes, since it will be
        // read as 0.
        qsizetype i = 0, f = v.size();
        while (i < f && v[i] == ' ')
            ++i;
        while (f > i && v[f - 1] == ' ')
            --f;
        if (i < f && !cabeNoTipo(v.mid(i, f - i), para))
            throw falha(QString::fromUtf8("O valor '%3' da coluna %1.%2 não é um número do tipo %4.").arg(tabela, coluna, v, para.texto()));
    }
}

// ---- the rebuild ----

struct Reconstrucao {
    // Changes the definition read from the database into the new one.
    std::function<void(Tabela &)> muda;
    // Each pair is the new column and what is selected for it from the old table, which may be a
    // column name or an expression.
    MapaCopia mapa;                 // empty: columns of the same name
    // Not owned: the table must outlive the rebuild. Reconstroi points it at its own member.
    const Tabela *indicesNovos = nullptr; // the indexes to make; null: the old ones whose columns remain
};

// Goes backwards through the list that apagaVisoes goes through forwards. The list must therefore
// hold a view before the views it reads: it is dropped before them and made again after them.
void recriaVisoes(db::Connection &c, const QVector<ObjetoLido> &visoes)
{
    for (int i = int(visoes.size()) - 1; i >= 0; --i)
        c.exec(visoes[i].sql);
}

void apagaVisoes(db::Connection &c, const QVector<ObjetoLido> &visoes)
{
    for (const ObjetoLido &v : visoes)
        c.exec("DROP VIEW " + v.nome);
}

// Rebuilds a table in a fixed order: read its definition, triggers and views; make the new table
// under a temporary name; copy and count the rows; drop the old table; rename; then put back
// indexes, triggers and views. The new definition starts from what the database holds, not from
// what the step assumes, so whatever `muda` leaves alone is kept.
void executaReconstrucao(Contexto &ctx, const QString &nome, const Reconstrucao &r)
{
    db::Connection &c = ctx.c;
    const auto lida = leTabela(c, nome);
    if (!lida)
        throw falha(QString::fromUtf8("A tabela %1 não existe.").arg(nome));
    const Tabela anterior = lida->comoModelo();
    Tabela nova = anterior;
    r.muda(nova);
    // With no indexes in `nova`, ddlTabela gives the table and, where needed, its identity
    // trigger. The indexes are put back at the end from one of two sources.
    nova.indices.clear();
    const QString tmp = "_tmp_" + nome + "_new";

    QVector<ObjetoLido> gatilhos;
    // Read before the table is dropped, since its triggers go with it. The "_ident" trigger of
    // SQLite is left out because ddlTabela writes it again, and making it twice would fail.
    for (const ObjetoLido &g : gatilhosDe(c))
        if (mesmoNome(g.tabela, nome) && !(lite(ctx) && mesmoNome(g.nome, nome + "_ident")))
            gatilhos << g;
    const QVector<ObjetoLido> visoes = visoesDependentes(c, nome);
    QStringList destino, origem;
    if (r.mapa.isEmpty()) {
        // Without a map, columns present on both sides are copied. A column that is only in the
        // new table is not named in the INSERT and takes its default.
        for (const Coluna &col : nova.colunas)
            if (anterior.coluna(col.nome)) {
                destino << col.nome;
                origem << col.nome;
            }
    } else {
        for (const auto &p : r.mapa) {
            destino << p.first;
            origem << p.second;
        }
    }
    // A column copied as it was into a number column from a text one.
    for (int i = 0; i < destino.size(); ++i) {
        // An expression from the map matches no old column, so `de` is null and the expression is
        // copied as written.
        const Coluna *de = anterior.coluna(origem[i]), *para = nova.coluna(destino[i]);
        if (de && para && textoParaNumero(de->tipo, para->tipo)) {
            // Checked before a view or table is touched, so a value that cannot be read leaves the
            // database as it was.
            confereNumeros(c, nome, de->nome, para->tipo);
            origem[i] = textoComoNumero(de->nome, para->tipo, c.backend());
        }
    }
    // Views must go before the table does: PostgreSQL refuses to drop a table that a view reads,
    // and SQLite can refuse a rename while a view names a missing table.
    apagaVisoes(c, visoes);
    // The first statement of the DDL is the CREATE TABLE. The others wait until the table has its
    // final name, so they are not tied to the temporary one.
    c.execScript({schema::ddlTabela(nova, c.backend(), tmp).front()});
    // With no column to copy nothing is inserted, and the count below then passes only for an old
    // table with no rows.
    const qint64 copiadas = destino.isEmpty() ? 0
        : c.exec("INSERT INTO " + tmp + " (" + destino.join(", ") + ") SELECT " + origem.join(", ") + " FROM " + nome);
    const qint64 linhas = c.scalar("SELECT COUNT(*) FROM " + nome).toLongLong();
    const qint64 novas = c.scalar("SELECT COUNT(*) FROM " + tmp).toLongLong();
    // The last check while the old rows still exist. Both the rows held by the new table and the
    // number the INSERT reported must equal the old count.
    if (novas != linhas || (!destino.isEmpty() && copiadas != linhas))
        throw falha(QString::fromUtf8("A cópia da tabela %1 não conferiu: %2 de %3 linhas.").arg(nome).arg(novas).arg(linhas));
    // Rows copied with their own identity values do not move the sequence of PostgreSQL. With a
    // highest value of 41 the sequence is set to 42, and the false makes 42 the next value given
    // out; an empty table starts at 1. The names are in lower case because PostgreSQL stores
    // unquoted names that way.
    if (!lite(ctx))
        for (const Coluna &col : nova.colunas)
            if (col.tipo.kind == schema::Kind::Identity)
                c.scalar("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(" + col.nome + ") FROM " + tmp +
                             "), 0) + 1, false)",
                         {esquemaDe(c) + "." + tmp.toLower(), col.nome.toLower()});
    c.exec("DROP TABLE " + nome);
    c.exec("ALTER TABLE " + tmp + " RENAME TO " + nome);

    QStringList refaz;
    if (r.indicesNovos) {
        // The caller's indexes replace the old ones: an old index missing from indicesNovos is not
        // made again.
        Tabela t = nova;
        t.indices = r.indicesNovos->indices;
        refaz = schema::ddlTabela(t, c.backend(), nome).mid(1);
    } else {
        refaz = schema::ddlTabela(nova, c.backend(), nome).mid(1); // the identity trigger
        // The old indexes come back with their own SQL, provided each of their columns is still
        // there. After column B is removed, an index on (A) returns and one on (A, B) does not.
        for (const IndiceLido &i : lida->indices) {
            bool restam = true;
            for (const QString &col : i.colunas)
                restam = restam && nova.coluna(col);
            if (restam)
                refaz << i.sql;
        }
    }
    c.execScript(refaz);
    // Triggers return after the rows are in place, so the copy does not fire them.
    for (const ObjetoLido &g : gatilhos)
        c.exec(g.sql);
    recriaVisoes(c, visoes);
}

// ---- operations ----

class CriaTabela final : public Operacao {
public:
    // Holds the whole definition, which both the DDL and the inverse need.
    explicit CriaTabela(Tabela t) : t_(std::move(t)) {}
    QString descricao() const override { return "cria tabela " + t_.nome; }
    // Goes by the name alone; the columns of an existing table are not compared.
    bool jaFeita(Contexto &ctx) const override { return ctx.c.tableExists(t_.nome); }
    void executa(Contexto &ctx) const override { ctx.c.execScript(schema::ddlTabela(t_, ctx.c.backend(), t_.nome)); }
    void noModelo(Modelo &m) const override
    {
        if (m.tabela(t_.nome))
            throw falha(QString::fromUtf8("O modelo já tem a tabela %1.").arg(t_.nome));
        Tabela t = t_;
        // The table takes the database of the model it enters, whatever the step's definition
        // carried.
        t.banco = m.banco;
        m.tabelas << t;
    }
    // Defined after ApagaTabela, because each of the two classes builds the other.
    Op inversa() const override;
    Tabela t_;
};

class ApagaTabela final : public Operacao {
public:
    // Takes the full former definition, not just the name, so that undoing can create the table
    // again. Its rows do not come back.
    explicit ApagaTabela(Tabela t) : t_(std::move(t)) {}
    QString descricao() const override { return "apaga tabela " + t_.nome; }
    bool jaFeita(Contexto &ctx) const override { return !ctx.c.tableExists(t_.nome); }
    void executa(Contexto &ctx) const override { ctx.c.exec("DROP TABLE " + t_.nome); }
    void noModelo(Modelo &m) const override
    {
        const Tabela &atual = tabelaDoModelo(m, t_.nome);
        // The model must hold exactly the table the step describes. Otherwise the inverse would
        // create a table different from the one dropped.
        const QString d = diferencaTabela(t_, atual, "o passo", "o modelo");
        if (!d.isEmpty())
            throw falha(t_.nome + ": " + d);
        for (int i = 0; i < m.tabelas.size(); ++i)
            if (mesmoNome(m.tabelas[i].nome, t_.nome))
                m.tabelas.remove(i--);
    }
    Op inversa() const override { return std::make_shared<CriaTabela>(t_); }
    Tabela t_;
};

Op CriaTabela::inversa() const { return std::make_shared<ApagaTabela>(t_); }

// The column's type as the database holds it (a step may only assume the
// former one); the assumed one when the catalogue does not say.
schema::Tipo tipoAtual(db::Connection &c, const QString &tabela, const Mudanca &m)
{
    const auto lida = leTabela(c, tabela);
    const ColunaLida *col = lida ? lida->coluna(m.nova.nome) : nullptr;
    return col && col->tipoModelo ? *col->tipoModelo : m.anterior.tipo;
}

class AlteraColunas final : public Operacao {
public:
    // Changes several columns of one table together: one rebuild on SQLite, one ALTER TABLE on
    // PostgreSQL. It gives no jaFeita of its own, so guarding it does not make it skip.
    AlteraColunas(QString t, QVector<Mudanca> m) : t_(std::move(t)), m_(std::move(m)) {}
    QString descricao() const override
    {
        QStringList s;
        for (const Mudanca &m : m_)
            s << QString("%1.%2 %3 -> %4%5").arg(t_, m.nova.nome, texto(m.anterior), texto(m.nova),
                                                 m.assumida ? QString::fromUtf8(" (tipo anterior assumido)") : QString());
        return "altera coluna " + s.join("; ");
    }
    void executa(Contexto &ctx) const override
    {
        if (lite(ctx)) {
            Reconstrucao r;
            // The column is replaced whole by the step's definition. A column missing from the
            // database throws here, before the rebuild has changed anything.
            r.muda = [this](Tabela &t) {
                for (const Mudanca &m : m_) {
                    const int i = posicaoColuna(t, m.nova.nome);
                    if (i < 0)
                        throw falha(QString::fromUtf8("A coluna %1.%2 não existe.").arg(t_, m.nova.nome));
                    t.colunas[i] = m.nova;
                }
            };
            executaReconstrucao(ctx, t_, r);
            return;
        }
        db::Connection &c = ctx.c;
        // PostgreSQL refuses to change the type of a column that a view reads, but accepts a new
        // default or NULL clause. The views are therefore looked up when a type differs and left
        // standing otherwise.
        bool tipo = false;
        for (const Mudanca &m : m_)
            tipo = tipo || !(m.nova.tipo == m.anterior.tipo);
        const QVector<ObjetoLido> visoes = tipo ? visoesDependentes(c, t_) : QVector<ObjetoLido>();
        // One statement, so the table is rewritten at most once; a type of
        // the same kind (a wider text) needs no USING and often no rewrite.
        QStringList clausulas;
        for (const Mudanca &m : m_) {
            const QString col = "ALTER COLUMN " + m.nova.nome;
            const bool outroTipo = !(m.nova.tipo == m.anterior.tipo);
            // The server casts the old default with the column and refuses
            // a text default on a number: it goes first, the new one after.
            const bool semPadraoAntes = outroTipo && m.nova.tipo.kind != m.anterior.tipo.kind && !m.anterior.padrao.isEmpty();
            // A text column with default '0' that becomes a number with default 0 gets three
            // clauses in this order: DROP DEFAULT, TYPE with USING, SET DEFAULT 0.
            if (semPadraoAntes)
                clausulas << col + " DROP DEFAULT";
            if (outroTipo) {
                const QString tipoSql = schema::tipoSql(m.nova.tipo, c.backend());
                QString usando;
                if (m.nova.tipo.kind != m.anterior.tipo.kind) {
                    // The type is asked of the database because the step's former type may be
                    // assumed. If the column is already a number there, TRIM would not work on it
                    // and the plain cast below is used.
                    if (ehNumero(m.nova.tipo.kind) && textoParaNumero(tipoAtual(c, t_, m), m.nova.tipo)) {
                        confereNumeros(c, t_, m.nova.nome, m.nova.tipo);
                        usando = " USING " + textoComoNumero(m.nova.nome, m.nova.tipo, c.backend());
                    } else {
                        usando = " USING CAST(" + m.nova.nome + " AS " + tipoSql + ")";
                    }
                }
                clausulas << col + " TYPE " + tipoSql + usando;
            }
            // Once the default is dropped there is nothing to compare with: a new default is set
            // if there is one. Otherwise a clause is written only when the two defaults differ
            // after normalizing.
            if (semPadraoAntes) {
                if (!m.nova.padrao.isEmpty())
                    clausulas << col + " SET DEFAULT " + m.nova.padrao;
            } else if (padraoNormalizado(m.nova.padrao) != padraoNormalizado(m.anterior.padrao))
                clausulas << col + (m.nova.padrao.isEmpty() ? QString(" DROP DEFAULT") : " SET DEFAULT " + m.nova.padrao);
            // Does not look for NULL rows: SET NOT NULL fails if there are some. Callers such as
            // tornaNaoNula check beforehand.
            if (m.nova.notNull != m.anterior.notNull)
                clausulas << col + (m.nova.notNull ? " SET NOT NULL" : " DROP NOT NULL");
        }
        // After the values were checked: a refusal leaves the views standing.
        apagaVisoes(c, visoes);
        // Equal definitions leave no clause, and an ALTER TABLE without one is not valid SQL.
        if (!clausulas.isEmpty())
            c.exec("ALTER TABLE " + t_ + " " + clausulas.join(", "));
        recriaVisoes(c, visoes);
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        for (const Mudanca &x : m_) {
            const int i = posicaoColuna(t, x.nova.nome);
            if (i < 0)
                throw falha(QString::fromUtf8("O modelo não tem a coluna %1.%2.").arg(t_, x.nova.nome));
            // The model must hold the former definition the step declares; this is how a wrong
            // assumption about the schema shows up, with both definitions in the message.
            if (!mesmaColuna(t.colunas[i], x.anterior))
                throw falha(QString::fromUtf8("%1.%2: o passo encontra %3, o modelo tem %4.")
                                .arg(t_, x.nova.nome, texto(x.anterior), texto(t.colunas[i])));
            t.colunas[i] = x.nova;
        }
    }
    Op inversa() const override
    {
        QVector<Mudanca> inv;
        // Former and new change places, and the mark of an assumed type stays on the pair. Undoing
        // restores the definition; the stored values go through the reverse conversion.
        for (const Mudanca &m : m_)
            inv.push_back({m.anterior, m.nova, m.assumida});
        return std::make_shared<AlteraColunas>(t_, inv);
    }
    QString t_;
    QVector<Mudanca> m_;
};

class RemoveColuna;

class AdicionaColuna final : public Operacao {
public:
    // Adds a column and fills the old rows as the Preenchimento says: with the default, with the
    // default in a main database alone, or from an expression.
    AdicionaColuna(QString t, Coluna c, Preenchimento p) : t_(std::move(t)), c_(std::move(c)), p_(std::move(p)) {}
    QString descricao() const override
    {
        // Chosen by position, so the order of these texts must follow the values of
        // Preenchimento::tipo.
        static const char *fills[] = {"", ", padrão em todos", ", padrão no banco principal", ", preenchida"};
        return QString("adiciona coluna %1.%2 %3%4").arg(t_, c_.nome, texto(c_), fills[p_.tipo]);
    }
    bool jaFeita(Contexto &ctx) const override { return ctx.c.columnExists(t_, c_.nome); }
    void executa(Contexto &ctx) const override
    {
        db::Connection &c = ctx.c;
        // NOT NULL without a default over old rows: add nullable, fill, tighten.
        const bool direto = c_.notNull && !c_.padrao.isEmpty() && p_.tipo != Preenchimento::Atualiza;
        // The default is part of the new column, so existing rows receive it at once. NOT NULL
        // goes along only for a column with a default and no expression to fill it; other NOT NULL
        // columns are tightened below.
        c.exec("ALTER TABLE " + t_ + " ADD " + (lite(ctx) ? "COLUMN " : "") +
               definicao(c_, c.backend(), direto, true));
        // Outside a main database the default that the ADD gave to the old rows is taken back. The
        // column has just been made, so no earlier data is lost, and a NOT NULL column is skipped
        // because it cannot hold NULL.
        if (p_.tipo == Preenchimento::PadraoPrincipal && !ctx.principal && !c_.notNull)
            c.exec("UPDATE " + t_ + " SET " + c_.nome + " = NULL");
        // The expression goes into the SQL as written, and p_.valores fills its ? marks in order.
        // It runs over every row of the table.
        if (p_.tipo == Preenchimento::Atualiza)
            c.exec("UPDATE " + t_ + " SET " + c_.nome + " = " + p_.expressao, p_.valores);
        // Tightening borrows AlteraColunas, with a nullable copy as the former definition: a
        // rebuild on SQLite, SET NOT NULL on PostgreSQL. A row the fill left at NULL makes this
        // step fail.
        if (c_.notNull && !direto) {
            Coluna frouxa = c_;
            frouxa.notNull = false;
            AlteraColunas(t_, {{c_, frouxa, false}}).executa(ctx);
        }
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        if (t.coluna(c_.nome))
            throw falha(QString::fromUtf8("O modelo já tem a coluna %1.%2.").arg(t_, c_.nome));
        // Goes to the end of the list, where ALTER TABLE ADD puts it in the table.
        t.colunas << c_;
    }
    Op inversa() const override;
    QString t_;
    Coluna c_;
    Preenchimento p_;
};

class RemoveColuna final : public Operacao {
public:
    // Carries the column's definition and the indexes that disappear with it, so that the inverse
    // can make both again.
    RemoveColuna(QString t, Coluna c, QVector<Indice> i) : t_(std::move(t)), c_(std::move(c)), i_(std::move(i)) {}
    QString descricao() const override
    {
        QStringList nomes;
        for (const Indice &i : i_)
            nomes << i.nome;
        return QString("remove coluna %1.%2 %3%4").arg(t_, c_.nome, texto(c_),
                                                      nomes.isEmpty() ? QString() : QString::fromUtf8(" e índices ") + nomes.join(", "));
    }
    bool jaFeita(Contexto &ctx) const override { return !ctx.c.columnExists(t_, c_.nome); }
    void executa(Contexto &ctx) const override
    {
        db::Connection &c = ctx.c;
        const auto lida = leTabela(c, t_);
        if (!lida)
            throw falha(QString::fromUtf8("A tabela %1 não existe.").arg(t_));
        const QVector<ObjetoLido> visoes = visoesDependentes(c, t_);
        // SQLite refuses DROP COLUMN for a column in the primary key or in an index, so these
        // cases are sent to the rebuild, as is a table that views depend on.
        bool indexada = lida->chave.contains(c_.nome, Qt::CaseInsensitive);
        for (const IndiceLido &i : lida->indices)
            indexada = indexada || i.colunas.contains(c_.nome, Qt::CaseInsensitive);
        if (lite(ctx) && (indexada || !visoes.isEmpty())) {
            Reconstrucao r;
            r.muda = [this](Tabela &t) {
                const int i = posicaoColuna(t, c_.nome);
                if (i >= 0)
                    t.colunas.remove(i);
                // The key must lose the column too, or the DDL of the new table would name a
                // column it does not have.
                t.chave.removeIf([this](const QString &k) { return mesmoNome(k, c_.nome); });
            };
            executaReconstrucao(ctx, t_, r);
            return;
        }
        // Reached by PostgreSQL, which drops the column's indexes along with it, and by SQLite for
        // a plain column without views.
        apagaVisoes(c, visoes);
        c.exec("ALTER TABLE " + t_ + " DROP COLUMN " + c_.nome);
        recriaVisoes(c, visoes);
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        const int i = posicaoColuna(t, c_.nome);
        if (i < 0)
            throw falha(QString::fromUtf8("O modelo não tem a coluna %1.%2.").arg(t_, c_.nome));
        if (!mesmaColuna(t.colunas[i], c_))
            throw falha(QString::fromUtf8("%1.%2: o passo remove %3, o modelo tem %4.")
                            .arg(t_, c_.nome, texto(c_), texto(t.colunas[i])));
        // A key column is refused in the model, so a step has to change the key with DefineChave
        // first.
        if (t.chave.contains(c_.nome, Qt::CaseInsensitive))
            throw falha(QString::fromUtf8("%1.%2 está na chave: remova a chave antes.").arg(t_, c_.nome));
        QVector<Indice> usam;
        for (const Indice &x : t.indices)
            if (indiceUsa(x, c_.nome))
                usam << x;
        // The declared indexes must be the ones the model has on this column, in the same order.
        // One left undeclared would vanish with the column and not return when the step is undone.
        bool iguais = usam.size() == i_.size();
        for (int k = 0; iguais && k < usam.size(); ++k)
            iguais = mesmoIndice(usam[k], i_[k]);
        if (!iguais)
            throw falha(QString::fromUtf8("%1.%2: o passo não declara os índices que a coluna leva.").arg(t_, c_.nome));
        t.colunas.remove(i);
        t.indices.removeIf([this](const Indice &x) { return indiceUsa(x, c_.nome); });
    }
    Op inversa() const override;
    QString t_;
    Coluna c_;
    QVector<Indice> i_;
};

class CriaIndice final : public Operacao {
public:
    CriaIndice(QString t, Indice i) : t_(std::move(t)), i_(std::move(i)) {}
    // The name used in the database is built from table and index, since index names there are
    // shared between tables. The model checks i_.nome within its own table.
    QString nomeSql() const { return schema::nomeIndiceSql(t_, i_); }
    QString descricao() const override
    {
        return QString::fromUtf8("cria índice %1%2 em %3 (%4)").arg(i_.unico ? "único " : "", i_.nome, t_, i_.colunas.join(", "));
    }
    bool jaFeita(Contexto &ctx) const override { return indiceExiste(ctx.c, nomeSql()); }
    void executa(Contexto &ctx) const override
    {
        QStringList colunas;
        for (const QString &c : i_.colunas) {
            // A column that expressaoIndice turns into an expression is put in parentheses, which
            // an index on an expression needs in PostgreSQL; a plain column name is left bare.
            const QString e = schema::expressaoIndice(i_, c);
            colunas << (e == c ? c : "(" + e + ")");
        }
        ctx.c.exec(QString("CREATE %1INDEX %2 ON %3 (%4)").arg(i_.unico ? "UNIQUE " : "", nomeSql(), t_, colunas.join(", ")));
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        // The same index name may appear under another table of the model; it may not appear twice
        // in one table.
        for (const Indice &x : t.indices)
            if (mesmoNome(x.nome, i_.nome))
                throw falha(QString::fromUtf8("O modelo já tem o índice %1 em %2.").arg(i_.nome, t_));
        t.indices << i_;
    }
    Op inversa() const override;
    QString t_;
    Indice i_;
};

class ApagaIndice final : public Operacao {
public:
    // Keeps the whole index, because undoing the drop has to know its columns and whether it is
    // unique.
    ApagaIndice(QString t, Indice i) : t_(std::move(t)), i_(std::move(i)) {}
    QString descricao() const override { return QString::fromUtf8("apaga índice %1 de %2").arg(i_.nome, t_); }
    bool jaFeita(Contexto &ctx) const override { return !indiceExiste(ctx.c, schema::nomeIndiceSql(t_, i_)); }
    void executa(Contexto &ctx) const override { ctx.c.exec("DROP INDEX " + schema::nomeIndiceSql(t_, i_)); }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        for (int k = 0; k < t.indices.size(); ++k)
            if (mesmoNome(t.indices[k].nome, i_.nome)) {
                // Same name is not enough: other columns, uniqueness or prefix mean that the
                // step's record of the index is wrong, and undoing it would create a different
                // one.
                if (!mesmoIndice(t.indices[k], i_))
                    throw falha(QString::fromUtf8("Índice %1 de %2: o passo apaga (%3), o modelo tem (%4).")
                                    .arg(i_.nome, t_, i_.colunas.join(","), t.indices[k].colunas.join(",")));
                t.indices.remove(k);
                return;
            }
        throw falha(QString::fromUtf8("O modelo não tem o índice %1 em %2.").arg(i_.nome, t_));
    }
    Op inversa() const override { return std::make_shared<CriaIndice>(t_, i_); }
    QString t_;
    Indice i_;
};

Op CriaIndice::inversa() const { return std::make_shared<ApagaIndice>(t_, i_); }

Op AdicionaColuna::inversa() const
{
    // No indexes are listed because a column just added has none. An index made on it by a later
    // step is undone before this one, as undoing goes newest first.
    return std::make_shared<RemoveColuna>(t_, c_, QVector<Indice>());
}

class Sequencia final : public Operacao {
public:
    // Runs several operations as one. It calls their executa directly, so a guard set on one of
    // the parts is not consulted; a guard on the whole finds no jaFeita and does not skip either.
    explicit Sequencia(QVector<Op> ops) : ops_(std::move(ops)) {}
    QString descricao() const override
    {
        QStringList s;
        for (const Op &o : ops_)
            s << o->descricao();
        return s.join("; ");
    }
    void executa(Contexto &ctx) const override
    {
        for (const Op &o : ops_)
            o->executa(ctx);
    }
    void noModelo(Modelo &m) const override
    {
        for (const Op &o : ops_)
            o->noModelo(m);
    }
    Op inversa() const override
    {
        QVector<Op> inv;
        // Undone from last to first: "add column, create index" becomes "drop index, remove
        // column". An operation without an inverse returns null and is left out.
        for (int i = int(ops_.size()) - 1; i >= 0; --i)
            if (Op o = ops_[i]->inversa())
                inv << o;
        return std::make_shared<Sequencia>(inv);
    }
    QVector<Op> ops_;
};

Op RemoveColuna::inversa() const
{
    // The column must exist before its indexes can be made. With no index the single operation is
    // returned without a sequence around it.
    QVector<Op> ops{std::make_shared<AdicionaColuna>(t_, c_, Preenchimento::nenhum())};
    for (const Indice &i : i_)
        ops << std::make_shared<CriaIndice>(t_, i);
    return ops.size() == 1 ? ops.front() : std::make_shared<Sequencia>(ops);
}

class RenomeiaColuna final : public Operacao {
public:
    RenomeiaColuna(QString t, QString de, QString para) : t_(std::move(t)), de_(std::move(de)), para_(std::move(para)) {}
    QString descricao() const override { return QString("renomeia coluna %1.%2 para %3").arg(t_, de_, para_); }
    // Done means the new name is there and the old one is gone. With both present it counts as not
    // done, and the rename then fails instead of passing unseen.
    bool jaFeita(Contexto &ctx) const override { return ctx.c.columnExists(t_, para_) && !ctx.c.columnExists(t_, de_); }
    void executa(Contexto &ctx) const override
    {
        ctx.c.exec("ALTER TABLE " + t_ + " RENAME COLUMN " + de_ + " TO " + para_);
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        const int i = posicaoColuna(t, de_);
        // The old name must exist and the new one must be free, otherwise the model would end with
        // two columns of one name.
        if (i < 0 || t.coluna(para_))
            throw falha(QString::fromUtf8("O modelo não permite renomear %1.%2 para %3.").arg(t_, de_, para_));
        t.colunas[i].nome = para_;
        // Key and indexes refer to columns by name, so each mention has to follow. The database
        // does this by itself in RENAME COLUMN.
        for (QString &k : t.chave)
            if (mesmoNome(k, de_))
                k = para_;
        for (Indice &x : t.indices)
            for (QString &k : x.colunas)
                if (mesmoNome(k, de_))
                    k = para_;
    }
    Op inversa() const override { return std::make_shared<RenomeiaColuna>(t_, para_, de_); }
    QString t_, de_, para_;
};

class DefineChave final : public Operacao {
public:
    // Sets, replaces or removes the primary key: an empty `nova` removes it, an empty `anterior`
    // means that there was none.
    DefineChave(QString t, QStringList nova, QStringList anterior)
        : t_(std::move(t)), nova_(std::move(nova)), anterior_(std::move(anterior)) {}
    QString descricao() const override
    {
        return nova_.isEmpty() ? QString("remove chave de %1 (%2)").arg(t_, anterior_.join(", "))
                               : QString("define chave de %1 (%2)%3").arg(t_, nova_.join(", "),
                                     anterior_.isEmpty() ? QString() : ", antes (" + anterior_.join(", ") + ")");
    }
    bool jaFeita(Contexto &ctx) const override
    {
        const auto lida = leTabela(ctx.c, t_);
        // A missing table counts as not done, so executa runs and reports it. Column order matters
        // in the comparison.
        return lida && mesmosNomes(lida->chave, nova_);
    }
    void executa(Contexto &ctx) const override
    {
        if (lite(ctx)) {
            Reconstrucao r;
            // SQLite cannot alter a primary key in place, so the table is rebuilt with the same
            // columns and another key.
            r.muda = [this](Tabela &t) { t.chave = nova_; };
            executaReconstrucao(ctx, t_, r);
            return;
        }
        db::Connection &c = ctx.c;
        // The constraint's name is looked up, since an existing key need not be called Pk_ plus
        // the table. A table without a key gives no name, and nothing is dropped.
        const QString atual = c.scalar("SELECT conname FROM pg_constraint WHERE conrelid = to_regclass(?) AND contype = 'p'",
                                       {esquemaDe(c) + "." + t_.toLower()}).toString();
        if (!atual.isEmpty())
            c.exec("ALTER TABLE " + t_ + " DROP CONSTRAINT " + atual);
        // Runs after the drop, because a table can have one primary key. PostgreSQL refuses it if
        // rows repeat the new key.
        if (!nova_.isEmpty())
            c.exec("ALTER TABLE " + t_ + " ADD CONSTRAINT Pk_" + t_ + " PRIMARY KEY (" + nova_.join(", ") + ")");
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, t_);
        if (!mesmosNomes(t.chave, anterior_))
            throw falha(QString::fromUtf8("Chave de %1: o passo encontra (%2), o modelo tem (%3).")
                            .arg(t_, anterior_.join(","), t.chave.join(",")));
        t.chave = nova_;
    }
    Op inversa() const override { return std::make_shared<DefineChave>(t_, anterior_, nova_); }
    QString t_;
    QStringList nova_, anterior_;
};

class Reconstroi final : public Operacao {
public:
    // Replaces columns, key and indexes in one go, for changes where the data must be moved by a
    // map. It goes through the rebuild on both backends.
    Reconstroi(Tabela nova, Tabela anterior, MapaCopia mapa)
        : nova_(std::move(nova)), anterior_(std::move(anterior)), mapa_(std::move(mapa)) {}
    QString descricao() const override { return QString("reconstroi tabela %1").arg(nova_.nome); }
    void executa(Contexto &ctx) const override
    {
        Reconstrucao r;
        // Columns and key come from the step, so a column found in the database but missing from
        // nova_ is not carried over.
        r.muda = [this](Tabela &t) {
            t.colunas = nova_.colunas;
            t.chave = nova_.chave;
        };
        r.mapa = mapa_;
        // Points at a member of this operation, which lives until the rebuild returns.
        r.indicesNovos = &nova_;
        executaReconstrucao(ctx, nova_.nome, r);
    }
    void noModelo(Modelo &m) const override
    {
        Tabela &t = tabelaDoModelo(m, nova_.nome);
        const QString d = diferencaTabela(anterior_, t, "o passo", "o modelo");
        if (!d.isEmpty())
            throw falha(nova_.nome + ": " + d);
        // The database is saved first because the assignment overwrites it with whatever the
        // step's table carried.
        const schema::Banco banco = t.banco;
        t = nova_;
        t.banco = banco;
    }
    // The inverse copies columns of equal name, since the expressions of the map cannot be turned
    // round.
    Op inversa() const override { return std::make_shared<Reconstroi>(anterior_, nova_, MapaCopia()); }
    Tabela nova_, anterior_;
    MapaCopia mapa_;
};

QString textos(const QVector<Semente> &linhas)
{
    QStringList t;
    for (const Semente &s : linhas)
        t << s.texto();
    return t.join("; ");
}

// Appends the key values to `binds` in the order of their ? marks. A caller with other marks in
// the statement must join the lists in the order of the text. A key value must not be NULL,
// because "= ?" matches no row for it.
QString ondeChave(const Semente &s, db::Binds &binds)
{
    QStringList onde;
    for (const auto &k : s.chave) {
        onde << k.first + " = ?";
        binds << k.second;
    }
    return onde.join(" AND ");
}

class RemoveSementes;

class Semeia final : public Operacao {
public:
    // Adds the rows whose key is not in the table yet. A row already there keeps its values, so
    // the operation may run again without a guard.
    explicit Semeia(QVector<Semente> s) : s_(std::move(s)) {}
    QString descricao() const override { return "semeia " + textos(s_); }
    void executa(Contexto &ctx) const override
    {
        for (const Semente &s : s_) {
            db::Binds chave;
            const QString onde = ondeChave(s, chave);
            // An invalid result means that no row came back; the selected 1 has no other use.
            if (!ctx.c.scalar("SELECT 1 FROM " + s.tabela + " WHERE " + onde, chave).isValid())
                insereSemente(ctx.c, s);
        }
    }
    void noModelo(Modelo &m) const override
    {
        for (const Semente &s : s_)
            if (m.semente(s) < 0)
                m.sementes << s;
    }
    Op inversa() const override;
    QVector<Semente> s_;
};

class RemoveSementes final : public Operacao {
public:
    // Deletes by key whatever the other values are, and a row that is not there is no error. The
    // rows are kept with their values so that the inverse can add them again.
    explicit RemoveSementes(QVector<Semente> s) : s_(std::move(s)) {}
    QString descricao() const override { return "remove linhas " + textos(s_); }
    void executa(Contexto &ctx) const override
    {
        for (const Semente &s : s_) {
            db::Binds chave;
            const QString onde = ondeChave(s, chave);
            ctx.c.exec("DELETE FROM " + s.tabela + " WHERE " + onde, chave);
        }
    }
    void noModelo(Modelo &m) const override
    {
        // A row missing from the model is passed over, as the DELETE does in the database.
        for (const Semente &s : s_)
            if (const int i = m.semente(s); i >= 0)
                m.sementes.remove(i);
    }
    Op inversa() const override { return std::make_shared<Semeia>(s_); }
    QVector<Semente> s_;
};

Op Semeia::inversa() const { return std::make_shared<RemoveSementes>(s_); }

// A menu row is known by system and name. Its position is not part of the key because LinhaMenu
// may place it somewhere else.
Semente chaveMenu(const QString &sistema, const QString &nomeMenu)
{
    Semente s;
    s.tabela = "menus";
    s.chave = {{"Sistema", sistema}, {"NomeMenu", nomeMenu}};
    return s;
}

class LinhaMenu final : public Operacao {
public:
    // Adds a menu row at its declared position, or after its siblings when that position is taken.
    LinhaMenu(QString sistema, QVector<int> pos, QString nome, QString form, QString desc)
        : sistema_(std::move(sistema)), pos_(std::move(pos)), nome_(std::move(nome)), form_(std::move(form)),
          desc_(std::move(desc))
    {
        // Missing levels become 0, so {20, 10} is stored as 20, 10, 0, 0, 0, 0, 0. The loops below
        // count on seven positions.
        pos_.resize(7);
    }
    QString descricao() const override { return QString("linha de menu %1 %2").arg(sistema_, nome_); }
    void executa(Contexto &ctx) const override
    {
        db::Connection &c = ctx.c;
        // A row of that name stays as it is, with the position, form and caption it has.
        if (c.scalar("SELECT 1 FROM menus WHERE Sistema = ? AND NomeMenu = ?", {sistema_, nome_}).isValid())
            return;
        static const QStringList niveis{"Item", "SubItem1", "SubItem2", "SubItem3", "SubItem4", "SubItem5", "SubItem6"};
        QVector<int> pos = pos_;
        // Builds the condition for the system and the first `ate` levels, adding the values to `b`
        // in the same order. With 7 it names one exact position.
        const auto onde = [&](int ate, db::Binds &b) {
            QStringList w{"Sistema = ?"};
            b << sistema_;
            for (int k = 0; k < ate; ++k) {
                w << niveis[k] + " = ?";
                b << pos[k];
            }
            return w.join(" AND ");
        };
        db::Binds b;
        if (c.scalar("SELECT 1 FROM menus WHERE " + onde(7, b), b).isValid()) {
            // Finds the entry's own level, the deepest one that is not 0. For 20, 10, 0, 0, 0, 0,
            // 0 it is 1; for an entry of the top level it is 0.
            int nivel = 6;
            while (nivel > 0 && pos[nivel] == 0)
                --nivel;
            // The siblings: same positions above the entry's level.
            db::Binds bs;
            QString w = onde(nivel, bs);
            // Levels below the entry must be 0, so the children of its siblings are not counted.
            for (int k = nivel + 1; k < 7; ++k)
                w += " AND " + niveis[k] + " = 0";
            // If 20, 10 is taken and the siblings under 20 go up to 30, the new entry gets 20, 40.
            // The row holding the wanted position is among the siblings, so MAX has a value.
            pos[nivel] = int(c.scalar("SELECT MAX(" + niveis[nivel] + ") FROM menus WHERE " + w, bs).toLongLong()) + 10;
        }
        // Follows the column list of the INSERT: system, seven levels, name, form, caption.
        db::Binds valores{sistema_};
        for (int p : pos)
            valores << p;
        valores << nome_ << form_ << desc_;
        c.exec("INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
               "NomeForm, DescricaoMenu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               valores);
    }
    void noModelo(Modelo &m) const override
    {
        // The positions are not recorded in the model, as the row may have been moved to a free
        // one in the database.
        Semente s = chaveMenu(sistema_, nome_);
        s.valores = {{"NomeForm", form_}, {"DescricaoMenu", desc_}};
        if (m.semente(s) < 0)
            m.sementes << s;
    }
    Op inversa() const override { return std::make_shared<RemoveSementes>(QVector<Semente>{chaveMenu(sistema_, nome_)}); }
    QString sistema_;
    QVector<int> pos_;
    QString nome_, form_, desc_;
};

Semente chaveControle(const QString &sistema, const QString &tela, int indice)
{
    Semente s;
    s.tabela = "ControleTelas";
    // The order of these three is fixed: Configuracao and MarcaUnica read them back by position 0,
    // 1 and 2.
    s.chave = {{"Sistema", sistema}, {"tela", tela}, {"Indice", indice}};
    return s;
}

class Configuracao final : public Operacao {
public:
    // Writes one setting of ControleTelas. With `vazio` a value that is already filled in is
    // respected; without it the step's value wins.
    Configuracao(QString sistema, QString tela, int indice, QString valor, bool vazio, std::optional<QString> anterior)
        : s_(chaveControle(sistema, tela, indice)), valor_(std::move(valor)), vazio_(vazio), anterior_(std::move(anterior)) {}
    QString descricao() const override
    {
        return QString::fromUtf8("configuração %1 = \"%2\"%3").arg(s_.texto(), valor_, vazio_ ? " quando vazia" : "");
    }
    void executa(Contexto &ctx) const override
    {
        db::Binds chave;
        const QString onde = ondeChave(s_, chave);
        const db::Rows r = ctx.c.query("SELECT valor FROM ControleTelas WHERE " + onde, chave);
        // Three cases: no row, the row is added; a row and `vazio` false, it is overwritten; a row
        // and `vazio` true, it is written only when the stored value is blank. In the UPDATE the
        // new value is bound before the key, as SET stands before WHERE.
        if (r.isEmpty())
            ctx.c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)", chave + db::Binds{valor_});
        else if (!vazio_ || r.front().textAt(0).trimmed().isEmpty())
            ctx.c.exec("UPDATE ControleTelas SET valor = ? WHERE " + onde, db::Binds{valor_} + chave);
    }
    void noModelo(Modelo &m) const override
    {
        Semente s = s_;
        // With `vazio` the database may rightly hold another value, so the model records the row
        // without one.
        if (!vazio_)
            s.valores = {{"valor", valor_}};
        if (const int i = m.semente(s); i < 0)
            m.sementes << s;
        else if (!vazio_)
            m.sementes[i] = s;
    }
    // The former value written back; without one the row was not there.
    Op inversa() const override
    {
        // The inverse writes unconditionally and takes valor_ as its own former value, so undoing
        // it in turn writes valor_ back.
        if (anterior_)
            return std::make_shared<Configuracao>(s_.chave[0].second.toString(), s_.chave[1].second.toString(),
                                                  s_.chave[2].second.toInt(), *anterior_, false, valor_);
        return std::make_shared<RemoveSementes>(QVector<Semente>{s_});
    }
    Semente s_;
    QString valor_;
    bool vazio_;
    std::optional<QString> anterior_;
};

class MarcaUnica final : public Operacao {
public:
    // Runs a piece of work once per database, using a setting with the value "S" as the record
    // that it was done.
    MarcaUnica(QString sistema, QString tela, int indice, QString nome, std::function<void(Contexto &)> obra)
        : s_(chaveControle(sistema, tela, indice)), nome_(std::move(nome)), obra_(std::move(obra))
    {
        guardada_ = true; // the mark is its own guard
    }
    QString descricao() const override { return QString::fromUtf8("obra única %1, marca %2").arg(nome_, s_.texto()); }
    bool jaFeita(Contexto &ctx) const override
    {
        db::Binds chave;
        const QString onde = ondeChave(s_, chave);
        return ctx.c.scalar("SELECT valor FROM ControleTelas WHERE " + onde, chave).toString().trimmed() == "S";
    }
    void executa(Contexto &ctx) const override
    {
        // The work comes before the mark. If it throws, the mark is not written and the work is
        // tried again at the next run.
        if (obra_)
            obra_(ctx);
        Configuracao(s_.chave[0].second.toString(), s_.chave[1].second.toString(), s_.chave[2].second.toInt(), "S", false,
                     std::nullopt)
            .executa(ctx);
    }
    void noModelo(Modelo &m) const override
    {
        Semente s = s_;
        s.valores = {{"valor", QString("S")}};
        if (m.semente(s) < 0)
            m.sementes << s;
    }
    // Takes away the mark alone; what the work did to the data is not reversed.
    Op inversa() const override { return std::make_shared<RemoveSementes>(QVector<Semente>{s_}); }
    Semente s_;
    QString nome_;
    std::function<void(Contexto &)> obra_;
};

// The text of a view: the registry's when it declares one; an older text
// (`anterior`) is the step's own.
QString textoVisao(const QString &nome, const QString &proprio, bool anterior = false)
{
    // An older text is returned as given, without comparing it to the registry, which holds the
    // current one.
    if (anterior && !proprio.isEmpty())
        return proprio;
    for (const schema::Visao &v : schema::registro().visoes())
        if (mesmoNome(v.nome, nome)) {
            // A step that repeats the registry's text exactly is accepted. A different one throws,
            // so the current text of a view has a single source.
            if (!proprio.isEmpty() && proprio != v.sql)
                throw falha(QString::fromUtf8("A visão %1 tem o texto do registro; o passo não o escreve de novo.").arg(nome));
            return v.sql;
        }
    // Reached for a view the registry does not declare, such as one that was later dropped: the
    // step itself must then bring the text.
    if (proprio.isEmpty())
        throw falha(QString::fromUtf8("A visão %1 não tem texto.").arg(nome));
    return proprio;
}

void criaVisaoNoBanco(Contexto &ctx, const QString &nome, const QString &sql)
{
    // The mark is replaced here, on the way to the database. The model keeps the text with its
    // mark.
    ctx.c.exec("CREATE VIEW " + nome + " AS " + schema::comSistema(sql));
}

class ApagaVisao;

class CriaVisao final : public Operacao {
public:
    // `anterior` tells that sql is an older text of the view, to be used even if the registry
    // declares another.
    CriaVisao(schema::Banco b, QString nome, QString sql, bool anterior = false)
        : b_(b), nome_(std::move(nome)), sql_(std::move(sql)), anterior_(anterior) {}
    QString descricao() const override { return QString::fromUtf8("cria visão ") + nome_; }
    bool jaFeita(Contexto &ctx) const override { return ctx.c.viewExists(nome_); }
    void executa(Contexto &ctx) const override { criaVisaoNoBanco(ctx, nome_, textoVisao(nome_, sql_, anterior_)); }
    void noModelo(Modelo &m) const override
    {
        poeNoModelo(m.visoes, schema::Visao{b_, nome_, textoVisao(nome_, sql_, anterior_)}, "a visão");
    }
    Op inversa() const override;
    schema::Banco b_;
    QString nome_, sql_;
    bool anterior_;
};

class ApagaVisao final : public Operacao {
public:
    // Keeps the text and the `anterior` mark only for the inverse; dropping the view needs just
    // its name.
    ApagaVisao(schema::Banco b, QString nome, QString sql, bool anterior = false)
        : b_(b), nome_(std::move(nome)), sql_(std::move(sql)), anterior_(anterior) {}
    QString descricao() const override { return QString::fromUtf8("apaga visão ") + nome_; }
    bool jaFeita(Contexto &ctx) const override { return !ctx.c.viewExists(nome_); }
    void executa(Contexto &ctx) const override { ctx.c.exec("DROP VIEW " + nome_); }
    void noModelo(Modelo &m) const override
    {
        tiraDoModelo(m.visoes, nome_, "a visão");
    }
    Op inversa() const override { return std::make_shared<CriaVisao>(b_, nome_, sql_, anterior_); }
    schema::Banco b_;
    QString nome_, sql_;
    bool anterior_;
};

Op CriaVisao::inversa() const { return std::make_shared<ApagaVisao>(b_, nome_, sql_, anterior_); }

// A view's text replaced: `de` the text it holds, `para` the one it takes
// (empty: the registry's).
class TrocaVisao final : public Operacao {
public:
    TrocaVisao(QString nome, QString de, QString para) : nome_(std::move(nome)), de_(std::move(de)), para_(std::move(para)) {}
    QString descricao() const override { return QString::fromUtf8("troca o texto da visão ") + nome_; }
    void executa(Contexto &ctx) const override
    {
        ctx.c.exec("DROP VIEW " + nome_);
        criaVisaoNoBanco(ctx, nome_, destino());
    }
    void noModelo(Modelo &m) const override
    {
        for (schema::Visao &v : m.visoes)
            if (mesmoNome(v.nome, nome_)) {
                // Only the text changes; the view keeps its place in the list and its database.
                v.sql = destino();
                return;
            }
        throw falha(QString::fromUtf8("O modelo não tem a visão %1.").arg(nome_));
    }
    // destino() is resolved here, so the inverse holds the real text it starts from even when
    // para_ is empty and stands for the registry's.
    Op inversa() const override { return std::make_shared<TrocaVisao>(nome_, destino(), de_); }
    // A text given in para_ counts as an older one and is used as it is. An empty para_ takes the
    // registry's text.
    QString destino() const { return textoVisao(nome_, para_, !para_.isEmpty()); }
    QString nome_, de_, para_;
};

class ApagaFuncao;

class CriaFuncao final : public Operacao {
public:
    // A function may live in the database as SQL or in the program, which registers it with each
    // connection. The statements for the backend decide which: an empty list means the program.
    explicit CriaFuncao(Funcao f) : f_(std::move(f)) {}
    QString descricao() const override { return QString::fromUtf8("cria função ") + f_.nome; }
    // A function that SQLite does not have at all counts as done there, so a guarded step does not
    // run for it.
    bool jaFeita(Contexto &ctx) const override { return semSqlite(ctx) || ctx.c.functionExists(f_.nome); }
    void executa(Contexto &ctx) const override
    {
        if (semSqlite(ctx))
            return;
        const QStringList &sql = f_.criacao.para(ctx.c.backend());
        if (sql.isEmpty()) {
            // There is nothing to create, so the step confirms that the connection knows the
            // function. Failing here names the function, before a later statement stumbles over
            // it.
            if (!ctx.c.functionExists(f_.nome))
                throw falha(QString::fromUtf8("A função %1 não está registrada no programa.").arg(f_.nome));
            return;
        }
        ctx.c.execScript(comSistema(sql));
    }
    void noModelo(Modelo &m) const override
    {
        poeNoModelo(m.funcoes, f_, "a função");
    }
    Op inversa() const override;
    bool semSqlite(Contexto &ctx) const { return lite(ctx) && !f_.noPrograma; }
    Funcao f_;
};

class ApagaFuncao final : public Operacao {
public:
    explicit ApagaFuncao(Funcao f) : f_(std::move(f)) {}
    QString descricao() const override { return QString::fromUtf8("apaga função ") + f_.nome; }
    bool jaFeita(Contexto &ctx) const override { return (lite(ctx) && !f_.noPrograma) || !ctx.c.functionExists(f_.nome); }
    void executa(Contexto &ctx) const override
    {
        // A function registered by the program has no object in the database to drop, so nothing
        // is run for it.
        if (!f_.criacao.para(ctx.c.backend()).isEmpty())
            ctx.c.exec("DROP FUNCTION " + f_.nome);
    }
    void noModelo(Modelo &m) const override
    {
        tiraDoModelo(m.funcoes, f_.nome, "a função");
    }
    Op inversa() const override { return std::make_shared<CriaFuncao>(f_); }
    Funcao f_;
};

Op CriaFuncao::inversa() const { return std::make_shared<ApagaFuncao>(f_); }

class ApagaGatilho;

class CriaGatilho final : public Operacao {
public:
    // Carries the trigger's statements for both backends; the one in use is chosen at execution.
    explicit CriaGatilho(Gatilho g) : g_(std::move(g)) {}
    QString descricao() const override { return QString("cria gatilho %1 em %2").arg(g_.nome, g_.tabela); }
    bool jaFeita(Contexto &ctx) const override { return ctx.c.triggerExists(g_.nome); }
    void executa(Contexto &ctx) const override { ctx.c.execScript(g_.criacao.para(ctx.c.backend())); }
    void noModelo(Modelo &m) const override
    {
        poeNoModelo(m.gatilhos, g_, "o gatilho");
    }
    Op inversa() const override;
    Gatilho g_;
};

class ApagaGatilho final : public Operacao {
public:
    explicit ApagaGatilho(Gatilho g) : g_(std::move(g)) {}
    QString descricao() const override { return QString("apaga gatilho %1 de %2").arg(g_.nome, g_.tabela); }
    bool jaFeita(Contexto &ctx) const override { return !ctx.c.triggerExists(g_.nome); }
    void executa(Contexto &ctx) const override
    {
        // The dialect writes the statement because PostgreSQL wants the table in DROP TRIGGER and
        // SQLite does not take it.
        ctx.c.exec(ctx.c.dialect().dropTrigger(g_.nome, g_.tabela));
    }
    void noModelo(Modelo &m) const override
    {
        tiraDoModelo(m.gatilhos, g_.nome, "o gatilho");
    }
    Op inversa() const override { return std::make_shared<CriaGatilho>(g_); }
    Gatilho g_;
};

Op CriaGatilho::inversa() const { return std::make_shared<ApagaGatilho>(g_); }

class CriaIndiceBusca final : public Operacao {
public:
    // Creates an index that the plain index operations cannot describe, from SQL kept for each
    // backend.
    explicit CriaIndiceBusca(schema::IndiceBusca i) : i_(std::move(i)) {}
    QString descricao() const override { return QString::fromUtf8("cria índice de busca %1 em %2").arg(i_.nome, i_.tabela); }
    // An index of that name without its INCLUDE columns counts as not done, so a guarded step
    // still replaces it.
    bool jaFeita(Contexto &ctx) const override { return indiceExiste(ctx.c, i_.nome) && !semIncluidas(ctx); }
    void executa(Contexto &ctx) const override
    {
        // Runs before the transaction opens, so it is not rolled back with the index.
        if (!i_.preparo.isEmpty())
            ctx.c.exec(i_.preparo);
        // The old index stays until the new one is made.
        db::Transaction t(ctx.c);
        if (semIncluidas(ctx))
            ctx.c.exec("DROP INDEX " + i_.nome);
        ctx.c.exec(schema::sqlIndiceBusca(i_, ctx.c.backend()));
        t.commit();
    }
    void noModelo(Modelo &m) const override { poeNoModelo(m.indicesBusca, i_, "o índice"); }
    // An index made before it carried columns for index-only reads keeps
    // its rows and order but not its speed: PostgreSQL makes it again.
    bool semIncluidas(Contexto &ctx) const
    {
        // SQLite has no INCLUDE, and an index that does not ask for it has nothing to compare.
        if (lite(ctx) || !i_.postgres.contains(" INCLUDE (", Qt::CaseInsensitive))
            return false;
        const QVariant def = ctx.c.scalar("SELECT indexdef FROM pg_indexes WHERE schemaname = ? AND indexname = lower(?)",
                                          {esquemaDe(ctx.c), i_.nome});
        // With no index of that name the catalogue gives no row. The answer is then false, and
        // executa creates the index without trying to drop one.
        return def.isValid() && !def.toString().contains(" INCLUDE (", Qt::CaseInsensitive);
    }
    Op inversa() const override;
    schema::IndiceBusca i_;
};

class ApagaIndiceBusca final : public Operacao {
public:
    explicit ApagaIndiceBusca(schema::IndiceBusca i) : i_(std::move(i)) {}
    QString descricao() const override { return QString::fromUtf8("apaga índice de busca %1 de %2").arg(i_.nome, i_.tabela); }
    bool jaFeita(Contexto &ctx) const override { return !indiceExiste(ctx.c, i_.nome); }
    void executa(Contexto &ctx) const override { ctx.c.exec("DROP INDEX " + i_.nome); }
    void noModelo(Modelo &m) const override { tiraDoModelo(m.indicesBusca, i_.nome, "o índice"); }
    Op inversa() const override { return std::make_shared<CriaIndiceBusca>(i_); }
    schema::IndiceBusca i_;
};

Op CriaIndiceBusca::inversa() const { return std::make_shared<ApagaIndiceBusca>(i_); }

class Gancho final : public Operacao {
public:
    // Wraps work on data given as two functions. `faz` must be set; `desfaz` may be empty when
    // there is no way back.
    Gancho(QString nome, std::function<void(Contexto &)> faz, std::function<void(Contexto &)> desfaz)
        : nome_(std::move(nome)), faz_(std::move(faz)), desfaz_(std::move(desfaz)) {}
    QString descricao() const override { return "dados: " + nome_; }
    void executa(Contexto &ctx) const override { faz_(ctx); }
    // Data work leaves the schema as it is, so the model has nothing to record.
    void noModelo(Modelo &) const override {}
    Op inversa() const override
    {
        // Null says that there is nothing to undo with, and a caller of inversa has to test for
        // it, as Sequencia does.
        if (!desfaz_)
            return nullptr;
        return std::make_shared<Gancho>(nome_ + " (desfeito)", desfaz_, faz_);
    }
    QString nome_;
    std::function<void(Contexto &)> faz_, desfaz_;
};

} // namespace

// Blanks around the name and letter case are ignored: " contas " is a main database.
bool bancoPrincipal(const QString &nome)
{
    const QString n = nome.trimmed().toUpper();
    return n == "CONTAS" || n == "REQUERIM" || n == "REQUERIM.MDB";
}

// The default for operations with no test of their own: guarded or not, they run.
bool Operacao::jaFeita(Contexto &) const { return false; }

// The entry point that honours the guard. The model is updated even when the database already had
// the result, since both must end in the same state. It is changed after executa, so a failure
// there leaves the model as it was.
void Operacao::aplica(Contexto &ctx) const
{
    if (!(guardada_ && jaFeita(ctx)))
        executa(ctx);
    if (ctx.modelo)
        noModelo(*ctx.modelo);
}

// Sets the flag on the operation it was given and returns the same object, not a copy.
Op guardada(std::shared_ptr<Operacao> op)
{
    op->guarda();
    return op;
}

// Lists the differences of two tables in both directions; an empty text means that they are equal.
// The order of the columns is not compared, but the order within the key is. The two names tell
// the reader which side holds what.
QString diferencaTabela(const Tabela &a, const Tabela &b, const QString &nomeA, const QString &nomeB)
{
    QStringList d;
    for (const Coluna &c : a.colunas) {
        const Coluna *o = b.coluna(c.nome);
        if (!o)
            d << QString::fromUtf8("%1 tem %2 %3, %4 não").arg(nomeA, c.nome, texto(c), nomeB);
        else if (!mesmaColuna(c, *o))
            d << QString("%1 tem %2 %3, %4 %5").arg(nomeA, c.nome, texto(c), nomeB, texto(*o));
    }
    for (const Coluna &c : b.colunas)
        if (!a.coluna(c.nome))
            d << QString::fromUtf8("%1 tem %2 %3, %4 não").arg(nomeB, c.nome, texto(c), nomeA);
    if (!mesmosNomes(a.chave, b.chave))
        d << QString("chave (%1) em %2, (%3) em %4").arg(a.chave.join(","), nomeA, b.chave.join(","), nomeB);
    // Indexes are compared whole, not by name first. One that has the same name but other columns
    // is therefore listed twice, once for each side.
    for (const Indice &i : a.indices) {
        bool achou = false;
        for (const Indice &j : b.indices)
            achou = achou || mesmoIndice(i, j);
        if (!achou)
            d << QString::fromUtf8("índice %1 (%2) em %3, não em %4").arg(i.nome, i.colunas.join(","), nomeA, nomeB);
    }
    for (const Indice &i : b.indices) {
        bool achou = false;
        for (const Indice &j : a.indices)
            achou = achou || mesmoIndice(i, j);
        if (!achou)
            d << QString::fromUtf8("índice %1 (%2) em %3, não em %4").arg(i.nome, i.colunas.join(","), nomeB, nomeA);
    }
    return d.join("; ");
}

// The functions from here on return the pointer type that guardada takes, so a step can wrap a
// call to have the change skipped when it is already there.
std::shared_ptr<Operacao> criaTabela(const Tabela &t) { return std::make_shared<CriaTabela>(t); }
std::shared_ptr<Operacao> apagaTabela(const Tabela &anterior) { return std::make_shared<ApagaTabela>(anterior); }
std::shared_ptr<Operacao> adicionaColuna(const QString &tabela, const Coluna &c, const Preenchimento &p)
{
    return std::make_shared<AdicionaColuna>(tabela, c, p);
}
std::shared_ptr<Operacao> removeColuna(const QString &tabela, const Coluna &anterior, const QVector<Indice> &indices)
{
    return std::make_shared<RemoveColuna>(tabela, anterior, indices);
}
std::shared_ptr<Operacao> alteraColunas(const QString &tabela, const QVector<Mudanca> &mudancas)
{
    return std::make_shared<AlteraColunas>(tabela, mudancas);
}
std::shared_ptr<Operacao> alteraColuna(const QString &tabela, const Coluna &nova, const Coluna &anterior, bool assumida)
{
    // A single column is a list of one, so both forms share the same code.
    return std::make_shared<AlteraColunas>(tabela, QVector<Mudanca>{{nova, anterior, assumida}});
}
std::shared_ptr<Operacao> renomeiaColuna(const QString &tabela, const QString &de, const QString &para)
{
    return std::make_shared<RenomeiaColuna>(tabela, de, para);
}
std::shared_ptr<Operacao> defineChave(const QString &tabela, const QStringList &colunas, const QStringList &anterior)
{
    return std::make_shared<DefineChave>(tabela, colunas, anterior);
}
std::shared_ptr<Operacao> criaIndice(const QString &tabela, const Indice &i) { return std::make_shared<CriaIndice>(tabela, i); }
std::shared_ptr<Operacao> apagaIndice(const QString &tabela, const Indice &anterior)
{
    return std::make_shared<ApagaIndice>(tabela, anterior);
}
std::shared_ptr<Operacao> reconstroi(const Tabela &nova, const Tabela &anterior, const MapaCopia &mapa)
{
    return std::make_shared<Reconstroi>(nova, anterior, mapa);
}
std::shared_ptr<Operacao> semeia(const QVector<Semente> &linhas) { return std::make_shared<Semeia>(linhas); }
std::shared_ptr<Operacao> removeSementes(const QVector<Semente> &linhas) { return std::make_shared<RemoveSementes>(linhas); }
std::shared_ptr<Operacao> linhaMenu(const QString &sistema, const QVector<int> &posicoes, const QString &nomeMenu,
                                    const QString &nomeForm, const QString &descricao)
{
    return std::make_shared<LinhaMenu>(sistema, posicoes, nomeMenu, nomeForm, descricao);
}
std::shared_ptr<Operacao> configuracao(const QString &sistema, const QString &tela, int indice, const QString &valor,
                                       bool soQuandoVazio, const std::optional<QString> &anterior)
{
    return std::make_shared<Configuracao>(sistema, tela, indice, valor, soQuandoVazio, anterior);
}
std::shared_ptr<Operacao> marcaUnica(const QString &sistema, const QString &tela, int indice, const QString &nome,
                                     std::function<void(Contexto &)> obra)
{
    return std::make_shared<MarcaUnica>(sistema, tela, indice, nome, std::move(obra));
}
std::shared_ptr<Operacao> criaVisao(schema::Banco banco, const QString &nome, const QString &sql)
{
    return std::make_shared<CriaVisao>(banco, nome, sql);
}
std::shared_ptr<Operacao> apagaVisao(schema::Banco banco, const QString &nome, const QString &sql)
{
    return std::make_shared<ApagaVisao>(banco, nome, sql);
}
std::shared_ptr<Operacao> criaVisaoAnterior(schema::Banco banco, const QString &nome, const QString &sql)
{
    // The final true marks the text as an older one, which keeps textoVisao from replacing it with
    // the registry's or refusing it.
    return std::make_shared<CriaVisao>(banco, nome, sql, true);
}
std::shared_ptr<Operacao> trocaVisao(const QString &nome, const QString &anterior)
{
    // The empty last argument makes the view take the registry's text.
    return std::make_shared<TrocaVisao>(nome, anterior, QString());
}
std::shared_ptr<Operacao> criaFuncao(const Funcao &f) { return std::make_shared<CriaFuncao>(f); }
std::shared_ptr<Operacao> apagaFuncao(const Funcao &anterior) { return std::make_shared<ApagaFuncao>(anterior); }
std::shared_ptr<Operacao> criaGatilho(const Gatilho &g) { return std::make_shared<CriaGatilho>(g); }
std::shared_ptr<Operacao> apagaGatilho(const Gatilho &anterior) { return std::make_shared<ApagaGatilho>(anterior); }
std::shared_ptr<Operacao> criaIndiceBusca(const schema::IndiceBusca &i) { return std::make_shared<CriaIndiceBusca>(i); }
std::shared_ptr<Operacao> apagaIndiceBusca(const schema::IndiceBusca &i) { return std::make_shared<ApagaIndiceBusca>(i); }
std::shared_ptr<Operacao> gancho(const QString &nome, std::function<void(Contexto &)> faz,
                                 std::function<void(Contexto &)> desfaz)
{
    return std::make_shared<Gancho>(nome, std::move(faz), std::move(desfaz));
}

} // namespace upgrade
