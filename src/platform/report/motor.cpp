/*
 * Turns a template and the window's settings into a paged Documento. The work runs in three steps:
 * prepara merges the template with the settings and has montaSql build the query, le reads and
 * sorts the rows, and pagina lays the bands out on pages. Formulas are evaluated through
 * AmbienteCtx, which reads fields, parameters and totals from a Contexto, the current row plus a
 * row range. Sub-reports are prepared with the main report but read while its bands are laid out,
 * once for each set of linked values. Texts that depend on page numbers are kept as closures and
 * filled in after the last page is closed.
 */
#include "platform/report/motor.h"
#include "platform/report/modelo.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>

namespace rpt {

namespace {

// Key for Parte::indice. Both names are lowered, so {Cli.Nome} and {cli.nome} meet in the same
// column.
QString chave(const QString &tabela, const QString &coluna) { return tabela.toLower() + "." + coluna.toLower(); }

// ---- a template with the window's settings, ready to read ----

struct TabelaPronta {
    QString alias;
    QString banco;   // suite database name
    QString tabela;
    QString sql;     // table name as the query's connection writes it
    NoPtr liga;
    bool interna = false;
    bool conduz = false;
    // Set by prepara when a field, a join or the driving role needs the table; montaSql leaves the
    // others out of the query.
    bool usada = false;
};

struct Parte;
using ParteP = std::shared_ptr<Parte>;

// Everything one report or sub-report needs before its rows are read. prepara fills it and
// montaSql completes conexao, campos, indice and sqlBase; after that the code just reads it.
struct Parte {
    QString nome; // sub-report name, empty for the main report
    std::shared_ptr<const Modelo> m;
    QVector<TabelaPronta> tabelas;
    // Keyed by lower-case name. The window's formulas replace the template's entries here, so an
    // evaluation sees the window's version.
    QHash<QString, NoPtr> formulas;
    NoPtr selecao;
    QVector<QPair<NoPtr, bool>> ordem; // expression, descending
    // Same order as the columns of the SELECT and as the values in each row of Dados; indice gives
    // the position for a key made by chave.
    QVector<QPair<QString, QString>> campos;
    QHash<QString, int> indice;
    // Chosen by montaSql and not owned; both sqlBase and the selection are written in this
    // connection's dialect.
    db::Connection *conexao = nullptr;
    // SELECT and joins without a WHERE; le appends the selection, whose values may differ on each
    // reading of a sub-report.
    QString sqlBase;
    QHash<QString, ParteP> subs; // by sub-report name, lower case
    QStringList parametros;      // of a sub-report, lower case
};

// Rows as read, one Valor per entry of Parte::campos. It is shared as const, so contexts and
// deferred texts can hold on to it without copying the rows.
struct Dados {
    QVector<QVector<Valor>> linhas;
};
using DadosP = std::shared_ptr<const Dados>;
using Params = std::shared_ptr<const QHash<QString, Valor>>;

// Where an evaluation stands: a row of a part and the rows totals run over.
struct Contexto {
    ParteP parte;
    DadosP dados;
    // Index into dados, or -1 for no row, in which case fields evaluate to an empty Valor.
    int linha = -1;
    // Half-open range for totals and charts: ini is included, fim is not.
    int ini = 0, fim = 0;
    Params params;
};

// Answers what a formula asks for while avalia runs. With constantes set it serves le, which has
// no row yet while it writes the WHERE clause, so a field read is an error there and totals give
// nothing.
class AmbienteCtx : public Ambiente {
public:
    explicit AmbienteCtx(const Contexto &c, bool constantes = false, int pagina = 0, int paginas = 0)
        : c_(c), constantes_(constantes), pagina_(pagina), paginas_(paginas) {}

    Valor campo(const QString &tabela, const QString &coluna) const override
    {
        if (constantes_)
            throw Erro(QString::fromUtf8("A fórmula de seleção usa o campo {%1.%2} dentro de uma fórmula; "
                                         "escreva o campo na própria seleção.").arg(tabela, coluna));
        // montaSql enters each field that the bands, formulas, groups and sorting mention, so a
        // miss here means the expression was not among those collected by prepara.
        const int i = c_.parte->indice.value(chave(tabela, coluna), -1);
        if (i < 0)
            throw Erro(QString::fromUtf8("O campo {%1.%2} não foi lido pelo relatório %3.").arg(tabela, coluna, c_.parte->m->nome));
        // An empty report still prints headers and footers; their fields come out empty instead of
        // failing.
        if (!c_.dados || c_.linha < 0 || c_.linha >= c_.dados->linhas.size())
            return {};
        return c_.dados->linhas[c_.linha][i];
    }
    Valor formula(const QString &nome) const override
    {
        const NoPtr f = c_.parte->formulas.value(nome.toLower());
        if (!f)
            throw Erro(QString::fromUtf8("A fórmula {@%1} não existe no modelo %2.").arg(nome, c_.parte->m->nome));
        // Counts the formulas now nested inside one another, not the calls made. The 41st level is
        // taken as a formula that reaches itself, which stops the recursion before the stack runs
        // out.
        if (++profundidade_ > 40)
            throw Erro(QString::fromUtf8("A fórmula {@%1} se refere a si mesma.").arg(nome));
        Valor v = avalia(*f, *this);
        --profundidade_;
        return v;
    }
    Valor parametro(const QString &nome) const override
    {
        // A main report has no params, and an unknown name gives an empty Valor, so a missing
        // parameter raises no error here.
        return c_.params ? c_.params->value(nome.toLower()) : Valor();
    }
    // Evaluates the argument once for each row from ini up to fim and combines the results. Nulls
    // are skipped, so they count neither for count nor for the divisor of average: 10, null and 20
    // give count 2, sum 30 and average 15.
    Valor agrega(const QString &f, const No &arg) const override
    {
        if (constantes_ || !c_.dados)
            return f == "count" ? Valor::deInteiro(0) : Valor();
        db::Dinheiro soma;
        qint64 n = 0;
        Valor extremo;
        for (int r = c_.ini; r < c_.fim; ++r) {
            // The copy moves the row and keeps the range, so a total nested inside the argument
            // still runs over the same rows.
            Contexto c = c_;
            c.linha = r;
            AmbienteCtx a(c, false, pagina_, paginas_);
            const Valor v = avalia(arg, a);
            if (v.nulo())
                continue;
            ++n;
            if (v.tipo == Valor::Numero)
                soma += v.numero;
            if (f == "maximum" || f == "minimum") {
                if (extremo.nulo())
                    extremo = v;
                else {
                    // Texts compare here by their plain QString order, without the folding of
                    // accents and case that comparaOrdem uses for sorting.
                    const bool maior = v.tipo == Valor::Numero ? extremo.numero < v.numero
                                       : v.tipo == Valor::Data ? extremo.data < v.data
                                                               : extremo.texto < v.texto;
                    const bool menor = v.tipo == Valor::Numero ? v.numero < extremo.numero
                                       : v.tipo == Valor::Data ? v.data < extremo.data
                                                               : v.texto < extremo.texto;
                    if ((f == "maximum" && maior) || (f == "minimum" && menor))
                        extremo = v;
                }
            }
        }
        if (f == "count")
            return Valor::deInteiro(n);
        if (f == "sum")
            return Valor::deNumero(soma);
        // With no value to divide by, the average is empty; this also avoids a division by zero.
        if (f == "average")
            return n ? Valor::deNumero(soma.dividido(n)) : Valor();
        return extremo;
    }
    Valor especial(const QString &nome) const override
    {
        // Both page numbers are 0 in the first evaluation. The true ones come when pagina runs the
        // deferred texts, which is why monta asks usaPagina before it evaluates a field.
        if (nome == "pagenumber")
            return Valor::deInteiro(pagina_);
        if (nome == "totalpagecount")
            return Valor::deInteiro(paginas_);
        if (nome == "recordnumber")
            return Valor::deInteiro(c_.linha + 1);
        return Ambiente::especial(nome);
    }

private:
    // A reference, not a copy: the Contexto must outlive this object. Deferred texts therefore
    // capture their own copy and build the environment inside the closure.
    const Contexto &c_;
    bool constantes_;
    int pagina_, paginas_;
    mutable int profundidade_ = 0;
};

// ---- sorting ----

QString dobra(const QString &s)
{
    // Form D splits an accented letter into its base and its marks; dropping the marks and folding
    // case makes "É" and "e" equal for sorting.
    QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

// Order used both for sorting and for finding where a group ends, so the two agree on which values
// are equal. Returns below, equal to or above zero.
int comparaOrdem(const Valor &a, const Valor &b)
{
    // Nulls come before any value and equal each other; a descending sort reverses this and puts
    // them last.
    if (a.nulo() || b.nulo())
        return int(b.nulo()) - int(a.nulo()) == 0 ? 0 : (a.nulo() ? -1 : 1);
    // Mixed types have no natural order, so the type decides; this keeps the comparison
    // consistent, which std::stable_sort requires.
    if (a.tipo != b.tipo)
        return a.tipo < b.tipo ? -1 : 1;
    switch (a.tipo) {
    case Valor::Numero: return a.numero < b.numero ? -1 : (b.numero < a.numero ? 1 : 0);
    case Valor::Data: return a.data < b.data ? -1 : (b.data < a.data ? 1 : 0);
    case Valor::Logico: return int(a.logico) - int(b.logico);
    case Valor::Texto: {
        // Folded texts are compared first, and the exact text breaks the tie. "Jose" and "José"
        // therefore sort next to each other but remain different keys, and so form two groups.
        int c = dobra(a.texto).compare(dobra(b.texto));
        if (c == 0)
            c = a.texto.compare(b.texto);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return 0;
    }
}

// ---- layout pieces ----

using Adiado = std::function<QString(int, int)>;

// An item with its place and, when its text needs page numbers, the closure that makes the text.
// The closure takes the page and the page total and is run at the end of pagina.
struct ItemPronto {
    Item item;
    Adiado adiado;
};

// A band laid out for one row, with tops measured from the band's top and x already shifted. The
// default value, no items and zero height, stands for a band that is not shown, and coloca ignores
// it.
struct BandaPronta {
    QVector<ItemPronto> itens;
    qreal altura = 0;
    bool quebraAntes = false, quebraDepois = false;
};

QFont fonteDe(const Fonte &f)
{
    QFont q(f.familia);
    // A size that is still unset after inheritance becomes 9 points, and unset (-1) styles count
    // as off.
    q.setPointSizeF(f.tamanho > 0 ? f.tamanho : 9);
    q.setBold(f.negrito == 1);
    q.setItalic(f.italico == 1);
    q.setUnderline(f.sublinhado == 1);
    return q;
}

class Motor {
public:
    Motor(const Conexoes &c, QStringList *avisos) : con_(c), avisos_(avisos) {}

    // Sub-report names are lowered once here because prepara looks them up in lower case.
    Documento gera(const QString &nome, const Ajustes &principal, const QHash<QString, Ajustes> &subs)
    {
        QHash<QString, Ajustes> subsMin;
        for (auto i = subs.begin(); i != subs.end(); ++i)
            subsMin.insert(i.key().toLower(), i.value());
        ParteP p = prepara(nome, principal, {}, &subsMin);
        DadosP d = le(p, nullptr);
        return pagina(p, d);
    }

private:
    void aviso(const QString &t)
    {
        // Bands are laid out once per row, so the same warning can come up many times; it is kept
        // once. The caller may pass no list.
        if (avisos_ && !avisos_->contains(t))
            *avisos_ << t;
    }

    std::shared_ptr<const Modelo> modelo(const QString &nome)
    {
        // The cache goes by the resolved file, so two names that lead to the same file share one
        // parsed template.
        const QString arquivo = localizaModelo(nome);
        auto i = cache_.find(arquivo);
        if (i != cache_.end())
            return i.value();
        auto m = std::make_shared<const Modelo>(leModelo(arquivo));
        cache_.insert(arquivo, m);
        return m;
    }

    db::Connection *conexaoDoPapel(const QString &banco) const
    {
        // Any name other than "CONTAS" falls to the second connection. The result is null when
        // that connection is not given.
        return banco == "CONTAS" ? con_.contas : con_.requerim;
    }

    // The suite database a data file names, as the connections spell it.
    QString resolveBanco(const QString &texto) const
    {
        const QString t = texto.trimmed();
        for (db::Connection *c : {con_.contas, con_.requerim}) {
            if (!c)
                continue;
            for (const QString &n : {c->ownDb(), c->otherDb()}) {
                if (n.isEmpty())
                    continue;
                if (t.compare(n, Qt::CaseInsensitive) == 0)
                    return n;
                // Where databases are not files, a data file may name the schema instead; it is
                // turned back into the database name, because montaSql compares names with ownDb
                // and otherDb.
                if (!c->params().databasesAreFiles() && t.compare(c->params().pgSchema(n), Qt::CaseInsensitive) == 0)
                    return n;
            }
        }
        // An unknown name goes on unresolved; if the table is used, montaSql stops with the
        // message that the database is not open.
        return t.toUpper();
    }

    static void coleta(const NoPtr &n, Referencias &r)
    {
        if (n)
            referencias(*n, r);
    }
    static void coletaFaixa(const Faixa &f, Referencias &r)
    {
        coleta(f.se, r);
        for (const ItemModelo &i : f.itens) {
            coleta(i.se, r);
            coleta(i.expr, r);
            coleta(i.valor, r);
        }
    }

    // Merges a template with the window's settings into a Parte whose query is ready. It calls
    // itself for each sub-report with a null subs, and must do so before it collects its own
    // fields, since the links of a sub-report add fields to read here.
    ParteP prepara(const QString &nomeModelo, const Ajustes &a, const QString &nomeSub,
                   const QHash<QString, Ajustes> *subs)
    {
        auto p = std::make_shared<Parte>();
        p->nome = nomeSub;
        p->m = modelo(nomeModelo);
        const Modelo &m = *p->m;
        const QString rotulo = nomeSub.isEmpty() ? m.nome : m.nome + " (" + nomeSub + ")";

        // Data files take the template's tables in order.
        for (int i = 0; i < m.tabelas.size(); ++i) {
            const TabelaModelo &t = m.tabelas[i];
            TabelaPronta tp;
            tp.alias = t.alias;
            tp.liga = t.liga;
            tp.interna = t.interna;
            tp.conduz = t.conduz;
            db::Connection *padrao = conexaoDoPapel(t.banco);
            // Without the connection the template's own name stays, so that the message in
            // montaSql can name it.
            tp.banco = padrao ? padrao->ownDb() : t.banco;
            tp.tabela = t.tabela;
            // value(i) gives an empty text past the end of the list, so tables without a data file
            // keep what the template says.
            const ArquivoDados ad = leArquivoDados(a.dataFiles.value(i));
            if (!ad.tabela.isEmpty()) {
                tp.tabela = ad.tabela;
                // A data file that names just a table changes the table and leaves the default
                // database.
                if (!ad.banco.isEmpty())
                    tp.banco = resolveBanco(ad.banco);
            }
            p->tabelas << tp;
        }
        for (int i = int(m.tabelas.size()); i < a.dataFiles.size(); ++i)
            if (!a.dataFiles[i].trimmed().isEmpty())
                aviso(QString::fromUtf8("%1: o arquivo de dados %2 (%3) não tem tabela no modelo.").arg(rotulo).arg(i).arg(a.dataFiles[i]));

        for (const FormulaModelo &f : m.formulas)
            p->formulas.insert(f.nome.toLower(), f.expr);
        for (const QString &slot : a.formulas) {
            if (slot.trimmed().isEmpty())
                continue;
            auto [nome, expr] = leFormulaSlot(slot);
            // The window may replace a formula but not add one: an unknown name leaves a warning
            // and is dropped.
            if (!p->formulas.contains(nome.toLower())) {
                aviso(QString::fromUtf8("%1: a fórmula %2 não existe no modelo.").arg(rotulo, nome));
                continue;
            }
            p->formulas.insert(nome.toLower(), expr);
        }

        // selecaoDefinida lets the window set an empty selection, which drops the template's
        // filter; testing for an empty text could not tell that from leaving it alone.
        const QString sel = (a.selecaoDefinida ? a.selecao : m.selecao).trimmed();
        if (!sel.isEmpty())
            p->selecao = analisa(sel);

        // Window sort fields replace the template's by position, a blank one keeps what is there,
        // and extra ones go to the end. Template A, B with window "", "-C", "D" gives A, -C, D.
        QStringList ordem = m.ordem;
        for (int i = 0; i < a.sortFields.size(); ++i) {
            if (a.sortFields[i].trimmed().isEmpty())
                continue;
            if (i < ordem.size())
                ordem[i] = a.sortFields[i];
            else
                ordem << a.sortFields[i];
        }
        for (QString o : ordem) {
            o = o.trimmed();
            if (o.isEmpty())
                continue;
            bool desc = false;
            // A leading sign is the direction, not part of the expression, so it goes before
            // analisa sees the text; no sign means ascending.
            if (o.startsWith('+') || o.startsWith('-')) {
                desc = o.startsWith('-');
                o = o.mid(1);
            }
            p->ordem << qMakePair(analisa(o), desc);
        }

        // Sub-reports, and what they take from this part.
        Referencias extra;
        for (const ItemModelo *s : m.subs()) {
            // A non-empty nomeSub means this call is already for a sub-report, so nesting stops at
            // one level.
            if (!nomeSub.isEmpty())
                throw Erro(QString::fromUtf8("O modelo %1 tem um sub-relatório dentro de um sub-relatório.").arg(m.nome));
            const Ajustes as = subs ? subs->value(s->sub.toLower()) : Ajustes();
            // A sub-report's template is looked for beside its main template first.
            ParteP sp = prepara(m.pasta + "/" + s->subModelo, as, s->sub, nullptr);
            for (const QString &pn : sp->parametros) {
                // A parameter named "pm-" plus a reference is linked to the main report:
                // "pm-tab.col" becomes {tab.col}. Its fields are gathered in extra so that this
                // part's query reads them; montaSub evaluates the same reference for each row.
                if (!pn.startsWith("pm-"))
                    continue;
                NoPtr ref = analisa("{" + pn.mid(3) + "}");
                referencias(*ref, extra);
            }
            p->subs.insert(s->sub.toLower(), sp);
        }
        if (subs)
            for (auto i = subs->begin(); i != subs->end(); ++i)
                if (!p->subs.contains(i.key()))
                    aviso(QString::fromUtf8("%1: o sub-relatório %2 não existe no modelo.").arg(rotulo, i.key()));

        // What this part reads.
        Referencias lidos;
        coletaFaixa(m.cabecalhoRelatorio, lidos);
        coletaFaixa(m.cabecalhoPagina, lidos);
        coletaFaixa(m.detalhe, lidos);
        coletaFaixa(m.rodapeRelatorio, lidos);
        coletaFaixa(m.rodapePagina, lidos);
        for (const Grupo &g : m.grupos) {
            coleta(g.por, lidos);
            coletaFaixa(g.cabecalho, lidos);
            coletaFaixa(g.rodape, lidos);
        }
        // Every formula is scanned, used in a band or not. This covers fields that a band reaches
        // only through a formula, because the scan of the bands is not followed into formulas
        // here.
        for (const NoPtr &f : p->formulas)
            coleta(f, lidos);
        for (const auto &o : p->ordem)
            coleta(o.first, lidos);
        lidos.campos += extra.campos;
        // Kept apart from lidos: the selection's fields bring their tables into the joins but are
        // not added to the SELECT columns, as the server does the filtering.
        Referencias selecao;
        coleta(p->selecao, selecao);
        for (const QString &pn : lidos.parametros + selecao.parametros)
            if (!p->parametros.contains(pn))
                p->parametros << pn;

        auto marca = [&](const QString &alias) {
            const int i = m.indiceTabela(alias);
            if (i < 0)
                throw Erro(QString::fromUtf8("A tabela %1 não está no modelo %2.").arg(alias, rotulo));
            p->tabelas[i].usada = true;
        };
        for (const auto &c : lidos.campos + selecao.campos)
            marca(c.first);
        for (const QString &f : extra.formulas)
            if (!p->formulas.contains(f))
                throw Erro(QString::fromUtf8("A fórmula %1 não existe no modelo %2.").arg(f, rotulo));
        bool algum = false;
        for (TabelaPronta &t : p->tabelas) {
            // The driving table decides which rows exist, so it stays in even when no field of it
            // is printed.
            t.usada = t.usada || t.conduz;
            algum = algum || t.usada;
        }
        // A report of fixed texts and counts names no field, but it still needs a table to give it
        // rows.
        if (!algum)
            p->tabelas[0].usada = true;
        // A table in use brings the tables its join names.
        for (bool mudou = true; mudou;) {
            // Repeats until a pass marks nothing new, because a table just brought in may have a
            // join of its own. If C joins to B and B joins to A, using C marks B and then A, even
            // when A comes first in the list.
            mudou = false;
            for (TabelaPronta &t : p->tabelas) {
                if (!t.usada || !t.liga)
                    continue;
                Referencias r;
                referencias(*t.liga, r);
                for (const auto &c : r.campos) {
                    const int i = m.indiceTabela(c.first);
                    if (i < 0)
                        throw Erro(QString::fromUtf8("A ligação da tabela %1 cita a tabela %2, que não está no modelo %3.")
                                       .arg(t.alias, c.first, rotulo));
                    if (!p->tabelas[i].usada) {
                        p->tabelas[i].usada = true;
                        mudou = true;
                    }
                }
            }
        }

        montaSql(*p, lidos, rotulo);
        return p;
    }

    // Chooses the connection, numbers the columns and writes the joins. It needs the usada marks
    // to be final, since a table without the mark gets no alias and any field of it would throw.
    void montaSql(Parte &p, const Referencias &lidos, const QString &rotulo)
    {
        // A table marked conduz drives the query, otherwise the first one in use does. prepara has
        // marked at least one, so an index is found.
        int primeira = -1;
        for (int i = 0; i < p.tabelas.size(); ++i)
            if (p.tabelas[i].conduz)
                primeira = i;
        for (int i = 0; primeira < 0 && i < p.tabelas.size(); ++i)
            if (p.tabelas[i].usada)
                primeira = i;
        const TabelaPronta &t0 = p.tabelas[primeira];
        for (db::Connection *c : {con_.contas, con_.requerim})
            if (c && c->ownDb() == t0.banco)
                p.conexao = c;
        // A connection whose own database holds the driving table is preferred; one that reaches
        // it as its other database is the second choice.
        if (!p.conexao)
            for (db::Connection *c : {con_.contas, con_.requerim})
                if (c && c->otherDb() == t0.banco)
                    p.conexao = c;
        if (!p.conexao)
            throw Erro(QString::fromUtf8("O relatório %1 lê o banco de dados %2, que não está aberto.").arg(rotulo, t0.banco));
        const db::Dialect &dialeto = p.conexao->dialect();

        QHash<QString, QString> aliasSql;
        for (int i = 0; i < p.tabelas.size(); ++i) {
            TabelaPronta &t = p.tabelas[i];
            if (!t.usada)
                continue;
            // One connection runs the whole query, so each table in use must lie in a database
            // which that connection reaches.
            if (t.banco != p.conexao->ownDb() && t.banco != p.conexao->otherDb())
                throw Erro(QString::fromUtf8("O relatório %1 lê o banco de dados %2, que não está aberto.").arg(rotulo, t.banco));
            t.sql = p.conexao->tableName(t.banco, t.tabela);
            // Aliases are made from the table's position, as in t0 or t2, so the template's alias
            // need not be a valid SQL name, and the same table can be joined twice.
            aliasSql.insert(t.alias.toLower(), QString("t%1").arg(i));
        }
        ResolveCampo col = [&aliasSql, &rotulo](const QString &tabela, const QString &coluna) {
            const QString a = aliasSql.value(tabela.toLower());
            if (a.isEmpty())
                throw Erro(QString::fromUtf8("A tabela %1 não está no modelo %2.").arg(tabela, rotulo));
            return a + "." + coluna;
        };
        QStringList colunas;
        // A field mentioned several times is read once. The number after c is its position in
        // campos, the same one that indice stores and that le uses to read the row.
        for (const auto &c : lidos.campos) {
            const QString k = chave(c.first, c.second);
            if (p.indice.contains(k))
                continue;
            p.indice.insert(k, int(p.campos.size()));
            p.campos << c;
            colunas << col(c.first, c.second) + QString(" AS c%1").arg(p.campos.size() - 1);
        }
        // A SELECT needs a column even when no field is printed. campos stays empty, so le ignores
        // the 1, yet each row still counts.
        if (colunas.isEmpty())
            colunas << "1 AS c0";
        // The driving table first; each other one once the tables its join
        // names are in, in the template's order otherwise.
        QString de = p.tabelas[primeira].sql + QString(" t%1").arg(primeira);
        QSet<QString> juntas{p.tabelas[primeira].alias.toLower()};
        QVector<int> faltam;
        for (int i = 0; i < p.tabelas.size(); ++i)
            if (p.tabelas[i].usada && i != primeira)
                faltam << i;
        // A join's ON clause can name just tables that are already in the FROM clause, apart from
        // the table being joined.
        auto pronta = [&juntas](const TabelaPronta &t) {
            if (!t.liga)
                return true;
            Referencias r;
            referencias(*t.liga, r);
            for (const auto &c : r.campos)
                if (c.first.toLower() != t.alias.toLower() && !juntas.contains(c.first.toLower()))
                    return false;
            return true;
        };
        // Takes the first table that is ready and starts again from the front. With A driving, B
        // joined to C and C joined to A, B has to wait, C goes in, and then B.
        while (!faltam.isEmpty()) {
            int k = 0;
            while (k < faltam.size() && !pronta(p.tabelas[faltam[k]]))
                ++k;
            // A join that names a table never joined fails in the server's words.
            if (k == faltam.size())
                k = 0;
            const int i = faltam.takeAt(k);
            const TabelaPronta &t = p.tabelas[i];
            juntas.insert(t.alias.toLower());
            const QString nome = t.sql + QString(" t%1").arg(i);
            // Without a condition each row pairs with every row of this table, so the row count is
            // multiplied by its size.
            if (!t.liga) {
                de += " CROSS JOIN " + nome;
                continue;
            }
            // Joins hold no values from outside.
            struct SemValores : Ambiente {
                Valor campo(const QString &, const QString &) const override { return {}; }
                Valor formula(const QString &n) const override
                {
                    throw Erro(QString::fromUtf8("Uma ligação de tabelas não pode usar a fórmula {@%1}.").arg(n));
                }
                Valor parametro(const QString &) const override { return {}; }
            } semValores;
            Sql on = paraSql(*t.liga, dialeto, col, semValores);
            // le passes the selection's binds alone to the query, so a value bound in a join would
            // have no match; such a join is refused.
            if (!on.binds.isEmpty())
                throw Erro(QString::fromUtf8("A ligação da tabela %1 no modelo %2 deve comparar campos.").arg(t.alias, rotulo));
            // A left join keeps the rows that find no match, with nulls in this table's fields; an
            // inner join drops them.
            de += (t.interna ? " INNER JOIN " : " LEFT JOIN ") + nome + " ON " + on.texto;
        }
        p.sqlBase = "SELECT " + colunas.join(", ") + " FROM " + de;
        // le needs the same aliases to write the selection, which for a sub-report happens later
        // and perhaps many times.
        aliasSql_[&p] = aliasSql;
    }

    // Runs the part's query with its selection and returns sorted rows. params holds the linked
    // values of a sub-report and is null for the main report.
    DadosP le(const ParteP &p, const Params &params)
    {
        QString sql = p->sqlBase;
        db::Binds binds;
        if (p->selecao) {
            // No data and no row: parameters and formulas can be evaluated to values, while fields
            // go through col and become column names.
            Contexto c;
            c.parte = p;
            c.params = params;
            AmbienteCtx constantes(c, true);
            const QHash<QString, QString> aliasSql = aliasSql_.value(p.get());
            ResolveCampo col = [&](const QString &tabela, const QString &coluna) {
                const QString a = aliasSql.value(tabela.toLower());
                if (a.isEmpty())
                    throw Erro(QString::fromUtf8("A tabela %1 não está no modelo %2.").arg(tabela, p->m->nome));
                return a + "." + coluna;
            };
            Sql s = paraSql(*p->selecao, p->conexao->dialect(), col, constantes);
            sql += " WHERE " + s.texto;
            // Values travel as binds, not inside the SQL text, and must stay in the order in which
            // paraSql wrote their places.
            binds = s.binds;
        }
        const db::Rows rows = p->conexao->query(sql, binds);
        auto d = std::make_shared<Dados>();
        d->linhas.reserve(rows.size());
        for (const db::Row &r : rows) {
            // Sized by campos and not by the row, so the placeholder column of a query without
            // fields is left out.
            QVector<Valor> v(p->campos.size());
            for (int i = 0; i < p->campos.size(); ++i)
                v[i] = Valor::deBanco(r.at(i));
            d->linhas << v;
        }
        // Sorting is done here and not in the SQL, since groups and sort fields can be formulas;
        // it also gives one order whatever the server's collation.
        ordena(p, *d, params);
        return d;
    }

    void ordena(const ParteP &p, Dados &d, const Params &params)
    {
        QVector<NoPtr> chaves;
        QVector<bool> desc;
        // Group keys come first, outermost group first, so that the rows of a group are
        // contiguous; percorre would otherwise open the same group several times. Sort fields then
        // order the rows inside the groups.
        for (const Grupo &g : p->m->grupos) {
            chaves << g.por;
            desc << false;
        }
        for (const auto &o : p->ordem) {
            chaves << o.first;
            desc << o.second;
        }
        if (chaves.isEmpty() || d.linhas.size() < 2)
            return;
        // A Contexto wants shared data, so the keys are evaluated against a copy that still holds
        // the rows in the order read.
        auto dp = std::make_shared<Dados>(d);
        // Keys are worked out once per row, since the sort compares each row many times.
        QVector<QVector<Valor>> k(d.linhas.size());
        for (int r = 0; r < d.linhas.size(); ++r) {
            Contexto c{p, dp, r, 0, int(d.linhas.size()), params};
            AmbienteCtx a(c);
            for (const NoPtr &n : chaves)
                k[r] << avalia(*n, a);
        }
        QVector<int> ordem(d.linhas.size());
        for (int i = 0; i < ordem.size(); ++i)
            ordem[i] = i;
        // Stable, so rows with equal keys keep the order in which the query returned them.
        std::stable_sort(ordem.begin(), ordem.end(), [&](int x, int y) {
            for (int i = 0; i < chaves.size(); ++i) {
                int c = comparaOrdem(k[x][i], k[y][i]);
                if (c != 0)
                    return desc[i] ? c > 0 : c < 0;
            }
            return false;
        });
        QVector<QVector<Valor>> novas;
        novas.reserve(ordem.size());
        for (int i : ordem)
            novas << d.linhas[i];
        d.linhas = novas;
    }

    // Group boundaries: for each level, the first row of each group.
    static QVector<QVector<Valor>> chavesGrupo(const Contexto &base)
    {
        // One entry per row, holding its key at each group level from the outermost in. fimGrupo
        // compares these to find where a group ends.
        QVector<QVector<Valor>> out(base.dados->linhas.size());
        for (int r = 0; r < out.size(); ++r) {
            Contexto c = base;
            c.linha = r;
            AmbienteCtx a(c);
            for (const Grupo &g : base.parte->m->grupos)
                out[r] << avalia(*g.por, a);
        }
        return out;
    }
    // Returns the row just past the group that starts at ini. Outer levels are compared too, so an
    // inner group also ends when an outer key changes. For keys (A,1), (A,1), (A,2), (B,2) from
    // row 0, level 1 ends at 2 and level 0 at 3; from row 2, level 1 ends at 3 although its own
    // key stays 2.
    static int fimGrupo(const QVector<QVector<Valor>> &k, int ini, int nivel)
    {
        int r = ini + 1;
        for (; r < k.size(); ++r) {
            bool igual = true;
            for (int n = 0; n <= nivel && igual; ++n)
                igual = comparaOrdem(k[r][n], k[ini][n]) == 0;
            if (!igual)
                break;
        }
        return r;
    }

    // Remembers the answer per expression node, as monta asks again for each row that it lays out.
    bool usaPagina(const No &n, const Parte &p)
    {
        auto i = usaPagina_.find(&n);
        if (i != usaPagina_.end())
            return i.value();
        const bool r = usaPaginaEm(n, p, 0);
        usaPagina_.insert(&n, r);
        return r;
    }
    // Looks for page numbers in the expression and in the formulas it calls. The depth limit ends
    // the search when formulas refer to each other in a circle.
    static bool usaPaginaEm(const No &n, const Parte &p, int prof)
    {
        Referencias r;
        referencias(n, r);
        if (r.especiais.contains("pagenumber") || r.especiais.contains("totalpagecount"))
            return true;
        if (prof > 20)
            return false;
        for (const QString &f : r.formulas) {
            const NoPtr fn = p.formulas.value(f);
            if (fn && usaPaginaEm(*fn, p, prof + 1))
                return true;
        }
        return false;
    }

    // One band's items for a context, at x offset `x0`; heights grow with
    // growing fields and sub-reports.
    BandaPronta monta(const Faixa &f, const Contexto &c, qreal x0)
    {
        BandaPronta b;
        if (!f.existe)
            return b;
        AmbienteCtx a(c);
        // A hidden band returns empty, with no height, so what follows moves up and its page
        // breaks do not apply.
        if (f.se && !verdadeiro(*f.se, a))
            return b;
        const Modelo &m = *c.parte->m;
        const Fonte base = f.fonte.sobre(m.fonte);
        b.altura = f.altura;
        b.quebraAntes = f.quebraAntes;
        b.quebraDepois = f.quebraDepois;
        for (const ItemModelo &im : f.itens) {
            if (im.se && !verdadeiro(*im.se, a))
                continue;
            ItemPronto ip;
            Item &it = ip.item;
            // x0 is the left margin for the main report, or the left edge of the frame for a
            // sub-report.
            it.r = im.r.translated(x0, 0);
            it.cor = im.cor;
            it.fundo = im.fundo;
            it.borda = im.borda;
            it.espessura = im.espessura;
            switch (im.tipo) {
            case ItemModelo::Texto:
            case ItemModelo::Campo: {
                it.tipo = Item::Texto;
                it.fonte = fonteDe(im.fonte.sobre(base));
                it.alinha = int(im.alinha);
                // A growing field must wrap, or its text would stay on one line and have nothing
                // to grow for.
                it.quebra = im.quebra || im.cresce;
                if (im.tipo == ItemModelo::Texto)
                    it.texto = im.texto;
                else if (usaPagina(*im.expr, *c.parte)) {
                    // The closure runs after the rows have moved on, so it takes its own copy of
                    // the context; the rows are shared, not copied.
                    Contexto copia = c;
                    NoPtr e = im.expr;
                    QString formato = im.formato;
                    ip.adiado = [copia, e, formato](int pg, int pgs) {
                        AmbienteCtx ap(copia, false, pg, pgs);
                        return Valor::formata(avalia(*e, ap), formato);
                    };
                } else
                    it.texto = Valor::formata(avalia(*im.expr, a), im.formato);
                // The template's height is the least height; a field that needs less does not
                // shrink.
                if (im.cresce)
                    it.r.setHeight(qMax(it.r.height(), alturaTexto(it.texto, it.fonte, it.r.width(), it.alinha)));
                break;
            }
            case ItemModelo::Linha:
                it.tipo = Item::Linha;
                // The two ends are stored as the rectangle's corners, so its width or height can
                // be zero or negative.
                it.r = QRectF(im.p1, im.p2).translated(x0, 0);
                break;
            case ItemModelo::Caixa:
                it.tipo = Item::Caixa;
                break;
            case ItemModelo::Imagem: {
                it.tipo = Item::Imagem;
                if (im.expr) {
                    const Valor v = avalia(*im.expr, a);
                    if (v.tipo == Valor::Binario)
                        it.imagem = QImage::fromData(v.bytes);
                } else
                    it.imagem = QImage(m.pasta + "/" + im.arquivo);
                // A missing or unreadable picture is left out altogether, so it does not stretch
                // the band either.
                if (it.imagem.isNull())
                    continue;
                break;
            }
            case ItemModelo::Barras:
                it.tipo = Item::Barras;
                it.texto = avalia(*im.expr, a).exibe().trimmed();
                it.fino = im.fino;
                it.razao = im.razao;
                if (it.texto.isEmpty())
                    continue;
                break;
            case ItemModelo::Grafico:
                it.tipo = Item::Grafico;
                it.fonte = fonteDe(im.fonte.sobre(base));
                grafico(im, c, it);
                break;
            case ItemModelo::Sub: {
                // The sub-report is laid out as one block and its items join this band, so they
                // are paged together with it.
                BandaPronta s = montaSub(im, c, it.r.left());
                qreal h = im.r.height();
                for (ItemPronto &si : s.itens) {
                    si.item.r.translate(0, im.r.top());
                    // A frame that does not grow drops the items that start at or below its bottom
                    // edge. One that starts above the edge is kept whole, even if it reaches past
                    // it.
                    if (!im.cresce && si.item.r.top() >= im.r.top() + h)
                        continue;
                    b.itens << si;
                }
                if (im.cresce)
                    h = qMax(h, s.altura);
                // The frame's height counts even when the sub-report is empty. The continue that
                // follows skips the frame itself, because its pieces are already in the band.
                b.altura = qMax(b.altura, im.r.top() + h);
                continue;
            }
            }
            // A line drawn upward has its lower end at p1, so both ends are checked and not just
            // the rectangle's bottom.
            if (it.tipo == Item::Linha)
                b.altura = qMax(b.altura, qMax(im.p1.y(), im.p2.y()));
            else
                b.altura = qMax(b.altura, it.r.bottom());
            b.itens << ip;
        }
        return b;
    }

    // The bars of a chart: the value summed per category over the rows the
    // band sees, categories in the order they first come (a blank category
    // is no bar, so one table can feed several charts); with `maiores`,
    // the highest ones only, ties kept in that order.
    static void grafico(const ItemModelo &im, const Contexto &c, Item &it)
    {
        QStringList categorias;
        QHash<QString, db::Dinheiro> somas;
        if (c.dados)
            for (int r = c.ini; r < c.fim; ++r) {
                Contexto cr = c;
                cr.linha = r;
                AmbienteCtx a(cr);
                const QString cat = avalia(*im.expr, a).exibe();
                if (cat.trimmed().isEmpty())
                    continue;
                const Valor v = avalia(*im.valor, a);
                if (!somas.contains(cat))
                    categorias << cat;
                // A value that is not a number still creates the entry with a zero sum. Without it
                // the next row of the same category would find it absent and list it twice.
                if (v.tipo == Valor::Numero)
                    somas[cat] += v.numero;
                else
                    somas[cat];
            }
        // With sums A=5, B=9, C=5 and maiores 2, sorting gives B, A, C and the cut leaves B, A;
        // the bars are then drawn as A, B, in the order they first came.
        if (im.maiores > 0 && categorias.size() > im.maiores) {
            QStringList ordem = categorias;
            std::stable_sort(ordem.begin(), ordem.end(),
                             [&](const QString &a, const QString &b) { return somas[b] < somas[a]; });
            ordem = ordem.mid(0, im.maiores);
            QStringList ficam;
            for (const QString &cat : categorias)
                if (ordem.contains(cat))
                    ficam << cat;
            categorias = ficam;
        }
        // The three lists run in parallel: one index gives a bar's label, its printed value and
        // its height.
        for (const QString &cat : categorias) {
            const Valor v = Valor::deNumero(somas[cat]);
            it.rotulos << cat;
            it.textos << Valor::formata(v, im.formato);
            it.valores << somas[cat].texto(4).toDouble();
        }
    }

    // Reads and lays out a sub-report for the row in principal, stacking its bands from zero;
    // monta then moves the result into the frame. The page header, page footer and page breaks of
    // its template play no part here.
    BandaPronta montaSub(const ItemModelo &im, const Contexto &principal, qreal x0)
    {
        ParteP sp = principal.parte->subs.value(im.sub.toLower());
        auto params = std::make_shared<QHash<QString, Valor>>();
        QString chaveCache = im.sub.toLower();
        AmbienteCtx a(principal);
        for (const QString &pn : sp->parametros) {
            Valor v;
            if (pn.startsWith("pm-")) {
                // prepara has already added this reference's fields to the main query, so
                // evaluating it on the current row finds them.
                NoPtr ref = analisa("{" + pn.mid(3) + "}");
                v = avalia(*ref, a);
            } else
                aviso(QString::fromUtf8("%1: o parâmetro {?%2} não tem ligação com o relatório principal.").arg(im.sub, pn));
            params->insert(pn, v);
            // Rows are reused when the name and every linked value match, which saves a query for
            // each repeated value. The type goes into the key so that values of different types
            // that print alike stay apart.
            chaveCache += "|" + QString::number(v.tipo) + ":" + Valor::formata(v, "yyyy-MM-dd HH:mm:ss");
        }
        DadosP d = cacheSub_.value(chaveCache);
        if (!d) {
            d = le(sp, params);
            cacheSub_.insert(chaveCache, d);
        }
        Contexto c{sp, d, d->linhas.isEmpty() ? -1 : 0, 0, int(d->linhas.size()), params};
        BandaPronta out;
        // Puts each band under the previous one. Deferred closures move along with their items, so
        // a page number in a sub-report is the main document's.
        auto empilha = [&](const BandaPronta &b) {
            for (ItemPronto ip : b.itens) {
                ip.item.r.translate(0, out.altura);
                out.itens << ip;
            }
            out.altura += b.altura;
        };
        empilha(monta(sp->m->cabecalhoRelatorio, c, x0));
        percorre(c, [&](const BandaPronta &b) { empilha(b); }, x0);
        Contexto fim = c;
        // The footer shows the last row; with no rows this gives -1 and its fields are empty.
        fim.linha = int(d->linhas.size()) - 1;
        empilha(monta(sp->m->rodapeRelatorio, fim, x0));
        return out;
    }

    // Runs the group headers, details and group footers in order.
    void percorre(const Contexto &base, const std::function<void(const BandaPronta &)> &poe, qreal x0,
                  const std::function<void(int)> &linha = {})
    {
        // For keys (A,1), (A,1), (A,2), (B,2), row 0 opens both levels and row 1 closes the inner
        // one. Row 2 opens the inner level and closes both, and row 3 opens and closes both. Each
        // row prints its detail in between.
        const int n = int(base.dados->linhas.size());
        const QVector<Grupo> &grupos = base.parte->m->grupos;
        const QVector<QVector<Valor>> k = chavesGrupo(base);
        // Ends start at 0, so the first row opens every level without a special case.
        QVector<int> fimNivel(grupos.size(), 0), iniNivel(grupos.size(), 0);
        for (int r = 0; r < n; ++r) {
            // Called before any band of the row is laid out, so that a page opened by one of them
            // has the right row for its header.
            if (linha)
                linha(r);
            for (int g = 0; g < grupos.size(); ++g)
                if (r >= fimNivel[g]) {
                    fimNivel[g] = fimGrupo(k, r, g);
                    iniNivel[g] = r;
                    for (int h = g + 1; h < grupos.size(); ++h)
                        fimNivel[h] = r; // inner groups start again
                    Contexto c = base;
                    c.linha = r;
                    c.ini = r;
                    // The range already covers the whole group, so a total in the header includes
                    // rows that are not printed yet.
                    c.fim = fimNivel[g];
                    poe(monta(grupos[g].cabecalho, c, x0));
                }
            // The detail keeps the range of base, so a total in a detail band runs over all the
            // rows, not over its group.
            Contexto c = base;
            c.linha = r;
            poe(monta(base.parte->m->detalhe, c, x0));
            // Footers close from the innermost group outward, the reverse of the headers. The row
            // is the group's last one.
            for (int g = int(grupos.size()) - 1; g >= 0; --g)
                if (r + 1 == fimNivel[g]) {
                    Contexto cg = base;
                    cg.linha = r;
                    cg.fim = fimNivel[g];
                    cg.ini = iniNivel[g];
                    poe(monta(grupos[g].rodape, cg, x0));
                }
        }
    }

    // Places the main report's bands on pages. y is the next free position, limite the lowest one
    // a band may reach, and inicioConteudo the y just below the page's headers; y above
    // inicioConteudo means that the page already holds content.
    Documento pagina(const ParteP &p, const DadosP &d)
    {
        const Modelo &m = *p->m;
        Documento doc;
        doc.titulo = m.nome;
        doc.papel = m.papel;
        doc.orientacao = m.orientacao;
        const QSizeF tam = m.tamanhoPagina();
        const qreal x0 = m.margens.left();
        const qreal topo = m.margens.top();
        const int n = int(d->linhas.size());
        Contexto atual{p, d, n ? 0 : -1, 0, n, nullptr};
        // One list per page, each entry pairing an item's index in that page with the closure for
        // its text.
        QVector<QVector<QPair<int, Adiado>>> adiados;
        qreal y = 0, limite = 0, inicioConteudo = 0;
        // A break asked for after a band waits for the next band to be placed, so a break after
        // the last one leaves no blank page.
        bool quebraPendente = false;

        auto poeItens = [&](const QVector<ItemPronto> &itens, qreal dy) {
            for (const ItemPronto &ip : itens) {
                Item it = ip.item;
                it.r.translate(0, dy);
                // The index is taken before the item is appended, so the size of the list is the
                // position it is about to get.
                if (ip.adiado)
                    adiados.back() << qMakePair(int(doc.paginas.back().itens.size()), ip.adiado);
                doc.paginas.back().itens << it;
            }
        };
        // The row of the last band put on the page: its footer shows that row,
        // not the one whose band did not fit.
        int linhaPagina = atual.linha;
        std::function<void()> fechaPagina = [&]() {
            // The first abrePagina has no previous page to close.
            if (doc.paginas.isEmpty())
                return;
            Contexto c = atual;
            c.linha = linhaPagina;
            BandaPronta r = monta(m.rodapePagina, c, x0);
            // Anchored to the bottom margin by the height in the template, the same height that
            // abrePagina reserves, so body and footer do not overlap.
            poeItens(r.itens, tam.height() - m.margens.bottom() - m.rodapePagina.altura);
        };
        auto abrePagina = [&](bool comCabecalho) {
            // Must come before the new page is added, because poeItens writes to the last page.
            fechaPagina();
            doc.paginas << Pagina();
            adiados << QVector<QPair<int, Adiado>>();
            y = topo;
            // With a page 297 high, a bottom margin of 10 and a footer of 15, limite is 272; a
            // band of 20 at y 255 would end at 275 and goes to a new page.
            limite = tam.height() - m.margens.bottom() - (m.rodapePagina.existe ? m.rodapePagina.altura : 0);
            if (comCabecalho) {
                BandaPronta h = monta(m.cabecalhoPagina, atual, x0);
                poeItens(h.itens, y);
                y += h.altura;
            }
            inicioConteudo = y;
        };
        auto coloca = [&](const BandaPronta &b) {
            // Hidden bands return before the break checks, so they neither start a page nor use up
            // a pending break.
            if (b.altura <= 0 && b.itens.isEmpty())
                return;
            // On a page that holds just headers the break has already happened, and opening
            // another would leave that page without content.
            if ((quebraPendente || b.quebraAntes) && y > inicioConteudo)
                abrePagina(true);
            quebraPendente = false;
            // The small allowance absorbs rounding in the added heights, so a band that exactly
            // fills the page stays on it.
            if (y + b.altura > limite + 1e-6 && y > inicioConteudo)
                abrePagina(true);
            if (y + b.altura <= limite + 1e-6) {
                poeItens(b.itens, y);
                linhaPagina = atual.linha;
                y += b.altura;
            } else {
                // Taller than a page: split between rows of items.
                QVector<ItemPronto> itens = b.itens;
                std::stable_sort(itens.begin(), itens.end(),
                                 [](const ItemPronto &a1, const ItemPronto &a2) { return a1.item.r.top() < a2.item.r.top(); });
                qreal dy = y;
                for (int i = 0; i < itens.size();) {
                    int j = i;
                    qreal fundo = 0;
                    // Items with the same top form a row and stay together. The 1 is added because
                    // qFuzzyCompare does not work when one side is zero.
                    while (j < itens.size() && qFuzzyCompare(itens[j].item.r.top() + 1, itens[i].item.r.top() + 1)) {
                        fundo = qMax(fundo, itens[j].item.r.bottom());
                        ++j;
                    }
                    // A row already at the start of the content is placed even if it is too tall,
                    // since a new page would give it no more room.
                    if (itens[i].item.r.top() + dy > inicioConteudo && fundo + dy > limite + 1e-6) {
                        const qreal antes = itens[i].item.r.top();
                        abrePagina(true);
                        // Shifts the rest of the band so that this row lands at the new y. With y
                        // 40 and a row top of 200, dy is -160, and an item at 210 is drawn at 50.
                        dy = y - antes;
                    }
                    poeItens(itens.mid(i, j - i), dy);
                    linhaPagina = atual.linha;
                    i = j;
                }
                // After a split, y is where the band's bottom falls on the last page used, but not
                // beyond the limit.
                y = qMin(limite, dy + b.altura);
            }
            if (b.quebraDepois)
                quebraPendente = true;
        };

        // First page: report header above the page header.
        abrePagina(false);
        BandaPronta rh = monta(m.cabecalhoRelatorio, atual, x0);
        poeItens(rh.itens, y);
        y += rh.altura;
        // A report header that breaks after itself gets the first page alone, and the page header
        // starts on the second; otherwise the page header follows below it.
        if (rh.quebraDepois)
            abrePagina(true);
        else {
            BandaPronta h = monta(m.cabecalhoPagina, atual, x0);
            poeItens(h.itens, y);
            y += h.altura;
            // abrePagina set this before the two headers were placed; it must move below them, or
            // the first band would seem to find content on the page.
            inicioConteudo = y;
        }
        // The callback moves atual to the row about to be laid out, while linhaPagina stays on the
        // last row placed, so a new page's header and the old page's footer each show their own
        // row.
        percorre(atual, coloca, x0, [&](int r) { atual.linha = r; });
        if (n)
            atual.linha = n - 1;
        coloca(monta(m.rodapeRelatorio, atual, x0));
        // The other pages are closed when the next one opens; the last one has to be closed here,
        // while its footer can still add deferred texts.
        fechaPagina();

        // The page total is known only now, so the texts put aside are evaluated here, with pages
        // counted from 1.
        const int total = int(doc.paginas.size());
        for (int pg = 0; pg < total; ++pg)
            for (const auto &a : adiados[pg])
                doc.paginas[pg].itens[a.first].texto = a.second(pg + 1, total);
        return doc;
    }

    Conexoes con_;
    QStringList *avisos_;
    QHash<QString, std::shared_ptr<const Modelo>> cache_;
    // Keyed by the part's address, which stays valid because gera holds the main part, and that
    // part holds its sub-reports.
    QHash<const Parte *, QHash<QString, QString>> aliasSql_;
    QHash<QString, DadosP> cacheSub_;
    // Keyed by the address of an item's expression, which the template kept in cache_ owns.
    QHash<const No *, bool> usaPagina_;
};

} // namespace

// Splits a data file name into database and table. "Base.dbo.Tab" and "Base..Tab" both become
// "Base.Tab"; a bare "Tab" leaves the database empty, and prepara then keeps the default one.
ArquivoDados leArquivoDados(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    t.replace(QRegularExpression("\\.dbo\\.", QRegularExpression::CaseInsensitiveOption), ".");
    t.replace("..", ".");
    const QStringList partes = t.split('.', Qt::SkipEmptyParts);
    ArquivoDados a;
    // The last piece is the table and the first the database; pieces between them are ignored.
    a.tabela = partes.isEmpty() ? QString() : partes.back().trimmed();
    if (partes.size() >= 2)
        a.banco = partes.front().trimmed();
    return a;
}

// Reads one "name = value" setting from the window into a name and an expression tree. Throws Erro
// when the name is malformed or the value cannot be parsed.
QPair<QString, NoPtr> leFormulaSlot(const QString &texto)
{
    // The first sign splits the text, so a comparison in the value keeps its own "=". When there
    // is none, left(-1) returns the whole text, and the test on igual below rejects it.
    const int igual = int(texto.indexOf('='));
    const QString nome = texto.left(igual).trimmed();
    static const QRegularExpression reNome("^[A-Za-z_][A-Za-z0-9_]*$");
    if (igual < 0 || !reNome.match(nome).hasMatch())
        throw Erro(QString::fromUtf8("Fórmula mal escrita (esperado nome = valor): %1").arg(texto));
    const QString valor = texto.mid(igual + 1).trimmed();
    // A formula set to nothing gets a default node and does not go to analisa.
    if (valor.isEmpty())
        return {nome, std::make_shared<No>()};
    try {
        return {nome, analisa(valor)};
    } catch (const Erro &) {
        // A quoted text holding the quote itself (a name like D'Avila).
        if (valor.size() >= 2 && (valor.front() == '\'' || valor.front() == '"') && valor.back() == valor.front()) {
            auto n = std::make_shared<No>();
            // Strips just the outer quotes: 'D'Avila' has 9 characters, and the 7 from position 1
            // give D'Avila. The size test above keeps a lone quote from counting as both ends.
            n->valor = Valor::deTexto(valor.mid(1, valor.size() - 2));
            return {nome, n};
        }
        throw;
    }
}

Documento gera(const QString &modelo, const Ajustes &principal, const QHash<QString, Ajustes> &subs,
               const Conexoes &conexoes, QStringList *avisos)
{
    // One connection is enough to start; a report that needs the other one fails in montaSql with
    // the name of the database.
    if (!conexoes.contas && !conexoes.requerim)
        throw Erro(QString::fromUtf8("O relatório não está conectado ao banco de dados."));
    // The engine lives for one report, so its caches of templates and sub-report rows do not carry
    // old data into the next.
    return Motor(conexoes, avisos).gera(modelo, principal, subs);
}

} // namespace rpt
