/*
 * Parses report formulas into a tree, then either evaluates the tree in memory or compiles it to
 * SQL text with bound values. The lexer produces a token list closed by an end marker, and a
 * recursive descent parser turns it into nodes. The evaluator gets fields, parameters and other
 * formulas from an environment supplied by the caller, and calculates with four-decimal numbers.
 * The SQL compiler walks the same tree, hands subtrees without fields to the evaluator and binds
 * their results. Syntax and type failures are thrown as Erro.
 */
#include "platform/report/formula.h"
#include "platform/db/dialeto.h"

#include <QRegularExpression>
#include <optional>

namespace rpt {

namespace {

// ---- values ----

const QRegularExpression &reDataBanco()
{
    // Anchored at both ends, so only text that is entirely a timestamp matches; deBanco uses it to
    // tell dates from ordinary text.
    static const QRegularExpression re("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$");
    return re;
}

QDateTime dataDeTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    // The first format that fits the whole text wins. Slashed dates starting with the day are read
    // day first, so "01/02/2024" is 1 February.
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss",
                          "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
        QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    // Last try, on the first 19 characters only: "2024-03-05 14:30:00.123" loses its fraction and
    // is read. If this fails too, the caller gets an invalid date and must test for it.
    QDateTime d = QDateTime::fromString(t.left(19), "yyyy-MM-dd HH:mm:ss");
    return d;
}

qint64 arredondaDivisao(__int128 num, __int128 den)
{
    bool neg = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    // Rounds halves away from zero, which is why the signs were taken off first: 7 / 2 is (14 + 2)
    // / 4 = 4, and -7 / 2 gives -4. `den` must not be zero.
    __int128 q = (2 * num + den) / (2 * den);
    return qint64(neg ? -q : q);
}

// "#,##0.00", "00000", "R$ #,##0.00": prefix, digits, suffix.
QString formataNumero(db::Dinheiro n, const QString &formato)
{
    // -1 means that the format gave no number of decimals; it is settled further down.
    int casas = -1, minInteiro = 1;
    bool agrupa = false;
    QString prefixo, sufixo;
    if (!formato.isEmpty()) {
        int ini = -1, fim = -1;
        // The span from the first to the last pattern character is the number's pattern, and what
        // lies outside is copied as it is. In "R$ #,##0.00" the span runs from 3 to 10, leaving
        // "R$ " as prefix and no suffix.
        for (int i = 0; i < formato.size(); ++i)
            if (QString("#0,.").contains(formato[i])) {
                if (ini < 0)
                    ini = i;
                fim = i;
            }
        if (ini >= 0) {
            prefixo = formato.left(ini);
            sufixo = formato.mid(fim + 1);
            const QString corpo = formato.mid(ini, fim - ini + 1);
            const int ponto = corpo.indexOf('.');
            const QString inteira = ponto >= 0 ? corpo.left(ponto) : corpo;
            agrupa = inteira.contains(',');
            // Each 0 before the point asks for a digit, while # asks for none: "00000" prints 42
            // as 00042.
            minInteiro = int(inteira.count('0'));
            casas = ponto >= 0 ? int(corpo.size() - ponto - 1) : 0;
        }
    }
    if (casas < 0) {
        // No format: whole numbers as they are, others with two decimals.
        casas = n.decimos4() % 10000 == 0 ? 0 : 2;
    }
    // Numbers hold four decimals, so a longer pattern can't show more.
    casas = qBound(0, casas, 4);
    const QString t = n.texto(casas); // "-1234.50"
    const bool neg = t.startsWith('-');
    QString inteira = t.mid(neg ? 1 : 0).section('.', 0, 0);
    const QString frac = t.section('.', 1, 1);
    while (inteira.size() < minInteiro)
        inteira.prepend('0');
    // A pattern without a 0 before the point drops a lone zero: 0.5 under "#.00" prints ",50".
    // Without decimals the zero stays, or nothing would be printed.
    if (minInteiro == 0 && inteira == "0" && casas > 0)
        inteira.clear();
    // Works from the right so that earlier insertions don't shift later ones: "1234567" becomes
    // "1234.567" and then "1.234.567". The dot groups and the comma separates decimals.
    if (agrupa)
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3)
            inteira.insert(i, '.');
    QString out = inteira;
    if (casas > 0)
        out += "," + frac;
    // The sign goes between prefix and digits: -1234.5 under "R$ #,##0.00" prints "R$ -1.234,50".
    return prefixo + (neg && n.decimos4() != 0 ? "-" : "") + out + sufixo;
}

// ---- lexer ----

struct Token {
    // `Chave` is the content of a pair of braces. `Fim` is the default, so a fresh token is
    // already an end marker.
    enum T { Fim, Numero, Texto, Chave, Nome, Op };
    T t = Fim;
    QString s;
    int pos = 0;
};

[[noreturn]] void falha(const QString &texto, int pos, const QString &motivo)
{
    // A pasted formula may be very long: the message shows its start.
    const QString mostra = texto.size() > 200 ? texto.left(200) + "..." : texto;
    // Positions are kept from 0 and shown from 1.
    throw Erro(QString::fromUtf8("Fórmula inválida (posição %1: %2): %3").arg(pos + 1).arg(motivo, mostra));
}

QVector<Token> tokens(const QString &s)
{
    QVector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token tk;
        tk.pos = i;
        if (c == '{') {
            // The first closing brace ends the token, so braces don't nest. The inside is trimmed,
            // and chave() later decides what kind of reference it is.
            int f = int(s.indexOf('}', i));
            if (f < 0)
                falha(s, i, QString::fromUtf8("chave sem fechamento"));
            tk.t = Token::Chave;
            tk.s = s.mid(i + 1, f - i - 1).trimmed();
            i = f + 1;
        } else if (c == '\'' || c == '"') {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    falha(s, i, QString::fromUtf8("texto sem aspas de fechamento"));
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the text: 'a''b' reads as a'b.
                    // The other kind of quote needs no doubling.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            tk.t = Token::Texto;
            tk.s = v;
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            // Takes all digits and dots together, so that "1.2.3" is refused as one bad number
            // instead of being split into two.
            while (j < n && (s[j].isDigit() || s[j] == '.'))
                ++j;
            tk.t = Token::Numero;
            tk.s = s.mid(i, j - i);
            if (tk.s.count('.') > 1)
                falha(s, i, QString::fromUtf8("número mal formado"));
            i = j;
        } else if (c.isLetter() || c == '_') {
            // Letters here are Unicode letters, so accented names pass the lexer; names inside
            // braces are held to the narrower pattern of reNome.
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_'))
                ++j;
            tk.t = Token::Nome;
            tk.s = s.mid(i, j - i);
            i = j;
        } else {
            // The two-character operators come first, since the first match wins: otherwise "<="
            // would be read as "<" followed by "=".
            static const QStringList ops = {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "&", "(", ")", "[", "]", ","};
            bool achou = false;
            for (const QString &op : ops)
                if (s.mid(i, op.size()) == op) {
                    tk.t = Token::Op;
                    tk.s = op;
                    i += int(op.size());
                    achou = true;
                    break;
                }
            if (!achou)
                falha(s, i, QString::fromUtf8("caractere não reconhecido '%1'").arg(c));
        }
        out << tk;
    }
    // The end marker lets the parser look at the current token without a bounds test, and places
    // an "unexpected end" just past the last character.
    Token fim;
    fim.pos = n;
    out << fim;
    return out;
}

// ---- parser ----

const QRegularExpression &reNome()
{
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re;
}

// Recursive descent with one method per level of precedence, from weakest to strongest: or, and,
// not, comparison and `in`, then + - &, then * /, then signs, then single values. Each method
// leaves `p_` on the first token it didn't use.
class Analisador {
public:
    explicit Analisador(const QString &texto) : texto_(texto), tk_(tokens(texto)) {}

    NoPtr tudo()
    {
        if (tk_.size() == 1)
            falha(texto_, 0, QString::fromUtf8("fórmula vazia"));
        NoPtr e = ou();
        // A complete expression may still leave tokens behind, as in "1 2"; these are refused
        // rather than ignored.
        if (atual().t != Token::Fim)
            falha(texto_, atual().pos, QString::fromUtf8("texto inesperado '%1'").arg(atual().s));
        return e;
    }

private:
    // Counts the nesting of the descent, so a deep formula is refused before
    // the stack runs out.
    struct Nivel {
        Analisador &a;
        explicit Nivel(Analisador &an) : a(an)
        {
            // If this throws, the destructor doesn't run and the counter stays raised, which is
            // harmless because the exception abandons the whole parse.
            if (++a.nivel_ > kProfundidadeMaxima)
                a.profundoDemais(a.atual().pos);
        }
        ~Nivel() { --a.nivel_; }
    };
    [[noreturn]] void profundoDemais(int pos) const
    {
        falha(texto_, pos, QString::fromUtf8("mais de %1 níveis de parênteses, funções ou operadores").arg(kProfundidadeMaxima));
    }
    // Sets the depth of a node from its children.
    NoPtr mede(const std::shared_ptr<No> &n) const
    {
        // Children must be measured before their parent. Nivel doesn't see long chains such as
        // 1+1+1+..., which are built in a loop yet make a tree as deep as the chain; checking the
        // depth here bounds the recursion of everything that walks the tree later.
        for (const NoPtr &f : n->filhos)
            n->prof = qMax(n->prof, f->prof + 1);
        if (n->prof > kProfundidadeMaxima)
            profundoDemais(n->pos);
        return n;
    }

    // `p_` moves on only after a token other than the end marker was matched, so the index stays
    // in range.
    const Token &atual() const { return tk_[p_]; }
    bool palavra(const char *w) const
    {
        // The lexer has no keyword tokens: keywords arrive as names and are recognised here in any
        // letter case.
        return atual().t == Token::Nome && atual().s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool op(const char *o) const { return atual().t == Token::Op && atual().s == QLatin1String(o); }
    void espera(const char *o)
    {
        if (!op(o))
            falha(texto_, atual().pos, QString::fromUtf8("esperava '%1'").arg(QLatin1String(o)));
        ++p_;
    }

    NoPtr binario(const QString &op, NoPtr a, NoPtr b, int pos) const
    {
        auto n = std::make_shared<No>();
        n->tipo = No::Binario;
        n->nome = op;
        n->filhos = {a, b};
        n->pos = pos;
        return mede(n);
    }

    NoPtr ou()
    {
        // Counted at this level because parentheses, function arguments and the parts of an `if`
        // all come back through here.
        Nivel nivel(*this);
        NoPtr e = e_();
        while (palavra("or")) {
            int pos = atual().pos;
            ++p_;
            // Folding into `e` makes the operator group from the left; the other binary levels do
            // the same.
            e = binario("or", e, e_(), pos);
        }
        return e;
    }
    NoPtr e_()
    {
        NoPtr e = nao();
        while (palavra("and")) {
            int pos = atual().pos;
            ++p_;
            e = binario("and", e, nao(), pos);
        }
        return e;
    }
    NoPtr nao()
    {
        // Binds weaker than a comparison, so "not a = b" negates the whole comparison. The
        // recursion permits "not not a".
        if (palavra("not")) {
            Nivel nivel(*this);
            auto n = std::make_shared<No>();
            n->tipo = No::Unario;
            n->nome = "not";
            n->pos = atual().pos;
            ++p_;
            n->filhos = {nao()};
            return mede(n);
        }
        return comparacao();
    }
    NoPtr comparacao()
    {
        NoPtr a = soma();
        // Takes one comparison at most: in "a = b = c" the second "=" is left over and the caller
        // refuses it.
        for (const char *o : {"=", "<>", "<=", ">=", "<", ">"})
            if (op(o)) {
                int pos = atual().pos;
                ++p_;
                return binario(QLatin1String(o), a, soma(), pos);
            }
        if (palavra("in")) {
            int pos = atual().pos;
            ++p_;
            auto n = std::make_shared<No>();
            n->pos = pos;
            if (op("[") || op("(")) {
                // Picked before the opening token is passed, so a list must close with the same
                // kind of bracket it opened with.
                const char *fecha = op("[") ? "]" : ")";
                ++p_;
                n->tipo = No::Lista;
                // The tested value is child 0 and the list's members follow from 1, an order the
                // evaluator and the SQL compiler rely on.
                n->filhos << a;
                if (!op(fecha))
                    for (;;) {
                        n->filhos << soma();
                        if (!op(","))
                            break;
                        ++p_;
                    }
                espera(fecha);
                if (n->filhos.size() < 2)
                    falha(texto_, pos, QString::fromUtf8("lista vazia"));
            } else {
                n->tipo = No::Intervalo;
                NoPtr de = soma();
                if (!palavra("to"))
                    falha(texto_, atual().pos, QString::fromUtf8("esperava 'to' ou uma lista"));
                ++p_;
                // Children are value, lower bound, upper bound: "x in 1 to 5" gives x, 1, 5.
                n->filhos = {a, de, soma()};
            }
            return mede(n);
        }
        return a;
    }
    NoPtr soma()
    {
        NoPtr e = produto();
        // & shares the level of + and -, so a mix of them is applied strictly from left to right.
        while (op("+") || op("-") || op("&")) {
            QString o = atual().s;
            int pos = atual().pos;
            ++p_;
            e = binario(o, e, produto(), pos);
        }
        return e;
    }
    NoPtr produto()
    {
        NoPtr e = unario();
        // Groups from the left: 8 / 4 / 2 is (8 / 4) / 2 = 1.
        while (op("*") || op("/")) {
            QString o = atual().s;
            int pos = atual().pos;
            ++p_;
            e = binario(o, e, unario(), pos);
        }
        return e;
    }
    NoPtr unario()
    {
        // A sign binds tighter than * and /, so "-2 * 3" is (-2) * 3. Repeated signs recurse,
        // hence the guard.
        if (op("-")) {
            Nivel nivel(*this);
            auto n = std::make_shared<No>();
            n->tipo = No::Unario;
            n->nome = "-";
            n->pos = atual().pos;
            ++p_;
            n->filhos = {unario()};
            return mede(n);
        }
        if (op("+")) {
            // A plus sign leaves no node, so mede can't see it; the guard alone limits a long run
            // of them.
            Nivel nivel(*this);
            ++p_;
            return unario();
        }
        return primario();
    }
    NoPtr primario()
    {
        const Token t = atual();
        auto n = std::make_shared<No>();
        n->pos = t.pos;
        switch (t.t) {
        case Token::Numero: {
            ++p_;
            bool ok = false;
            db::Dinheiro d = db::Dinheiro::deTexto(t.s, &ok);
            if (!ok)
                falha(texto_, t.pos, QString::fromUtf8("número mal formado"));
            n->tipo = No::Literal;
            n->valor = Valor::deNumero(d);
            return n;
        }
        case Token::Texto:
            ++p_;
            n->tipo = No::Literal;
            n->valor = Valor::deTexto(t.s);
            return n;
        case Token::Chave:
            ++p_;
            return chave(t);
        case Token::Nome:
            return nome();
        case Token::Op:
            if (t.s == "(") {
                ++p_;
                // Parentheses return the inner node itself: grouping lives only in the shape of
                // the tree.
                NoPtr e = ou();
                espera(")");
                return e;
            }
            break;
        case Token::Fim:
            falha(texto_, t.pos, QString::fromUtf8("fim inesperado da fórmula"));
        }
        falha(texto_, t.pos, QString::fromUtf8("texto inesperado '%1'").arg(t.s));
    }
    NoPtr chave(const Token &t)
    {
        auto n = std::make_shared<No>();
        n->pos = t.pos;
        const QString s = t.s;
        // The first character decides: @ is another formula, ? a parameter, and anything else must
        // be a table and a column.
        if (s.startsWith('@')) {
            n->tipo = No::Formula;
            n->nome = s.mid(1).trimmed();
            if (!reNome().match(n->nome).hasMatch())
                falha(texto_, t.pos, QString::fromUtf8("nome de fórmula inválido"));
            return n;
        }
        if (s.startsWith('?')) {
            n->tipo = No::Parametro;
            n->nome = s.mid(1).trimmed();
            if (n->nome.isEmpty())
                falha(texto_, t.pos, QString::fromUtf8("parâmetro sem nome"));
            return n;
        }
        // Without a dot this is -1 and both halves below take the whole text; the test after them
        // refuses that case. Only the first dot splits, so "{A.b.c}" fails on the column "b.c".
        const int ponto = int(s.indexOf('.'));
        n->tipo = No::Campo;
        n->tabela = s.left(ponto).trimmed();
        n->coluna = s.mid(ponto + 1).trimmed();
        if (ponto < 0 || !reNome().match(n->tabela).hasMatch() || !reNome().match(n->coluna).hasMatch())
            falha(texto_, t.pos, QString::fromUtf8("campo deve ser escrito {Tabela.coluna}"));
        return n;
    }
    NoPtr nome()
    {
        const Token t = atual();
        ++p_;
        auto n = std::make_shared<No>();
        n->pos = t.pos;
        // Function names are stored in lower case, which lets the evaluator and the SQL compiler
        // compare them exactly.
        const QString w = t.s.toLower();
        if (w == "true" || w == "false") {
            n->tipo = No::Literal;
            n->valor = Valor::deLogico(w == "true");
            return n;
        }
        // if/then/else is stored as a call of iif with three children, so both spellings are
        // evaluated by the same code.
        if (w == "if") {
            n->tipo = No::Funcao;
            n->nome = "iif";
            NoPtr c = ou();
            if (!palavra("then"))
                falha(texto_, atual().pos, QString::fromUtf8("esperava 'then'"));
            ++p_;
            NoPtr a = ou();
            NoPtr b;
            if (palavra("else")) {
                ++p_;
                b = ou();
            } else {
                // A missing else becomes a literal with a default value, keeping the three
                // children that iif requires.
                auto vazio = std::make_shared<No>();
                vazio->tipo = No::Literal;
                b = vazio;
            }
            n->filhos = {c, a, b};
            return mede(n);
        }
        static const QStringList reservadas = {"and", "or", "not", "in", "to", "then", "else"};
        // Without this test a misplaced "then" or "and" would pass as the name of a function.
        if (reservadas.contains(w))
            falha(texto_, t.pos, QString::fromUtf8("palavra '%1' fora de lugar").arg(t.s));
        n->tipo = No::Funcao;
        n->nome = w;
        // Parentheses are optional: "PageNumber" and "PageNumber()" give the same node without
        // children.
        if (op("(")) {
            ++p_;
            if (!op(")"))
                for (;;) {
                    n->filhos << ou();
                    if (!op(","))
                        break;
                    ++p_;
                }
            espera(")");
        }
        return mede(n);
    }

    QString texto_;
    QVector<Token> tk_;
    int p_ = 0;
    int nivel_ = 0;
};

// ---- evaluation ----

[[noreturn]] void erroTipo(const No &n, const QString &oque)
{
    throw Erro(QString::fromUtf8("Fórmula: %1 (posição %2).").arg(oque).arg(n.pos + 1));
}

// Text passes unchanged; other types use their default format, so null becomes an empty string.
QString comoTexto(const Valor &v) { return v.tipo == Valor::Texto ? v.texto : Valor::formata(v, {}); }

db::Dinheiro comoNumero(const Valor &v, const No &n)
{
    // Null and text that isn't a number count as 0 instead of failing; dates and binary values
    // throw.
    switch (v.tipo) {
    case Valor::Nulo: return {};
    case Valor::Numero: return v.numero;
    case Valor::Logico: return db::Dinheiro::deInteiro(v.logico ? 1 : 0);
    case Valor::Texto: {
        bool ok = false;
        db::Dinheiro d = db::Dinheiro::deTexto(v.texto.trimmed(), &ok);
        return ok ? d : db::Dinheiro();
    }
    default: erroTipo(n, QString::fromUtf8("número esperado"));
    }
}

// Rounds before dropping the scale of 10000: 2.7 is held as 27000, becomes 30000 and gives 3. A
// plain division would give 2.
qint64 comoInteiro(const Valor &v, const No &n) { return comoNumero(v, n).arredondado(0).decimos4() / 10000; }

std::optional<int> compara(const Valor &a, const Valor &b, const No &n)
{
    // No result means that one side is null, and each caller decides what that is worth. Otherwise
    // the answer is -1, 0 or 1. Mixed types throw, apart from a date against text that reads as a
    // date.
    if (a.nulo() || b.nulo())
        return std::nullopt;
    auto sinal = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.tipo == Valor::Numero && b.tipo == Valor::Numero)
        return sinal(a.numero, b.numero);
    // Text is compared by character code, so letter case matters: "B" sorts before "a".
    if (a.tipo == Valor::Texto && b.tipo == Valor::Texto)
        return a.texto.compare(b.texto) < 0 ? -1 : (a.texto == b.texto ? 0 : 1);
    if (a.tipo == Valor::Data && b.tipo == Valor::Data)
        return sinal(a.data, b.data);
    if (a.tipo == Valor::Logico && b.tipo == Valor::Logico)
        return sinal(int(a.logico), int(b.logico));
    // A date typed as text against a date.
    if (a.tipo == Valor::Data && b.tipo == Valor::Texto && dataDeTexto(b.texto).isValid())
        return sinal(a.data, dataDeTexto(b.texto));
    if (a.tipo == Valor::Texto && b.tipo == Valor::Data && dataDeTexto(a.texto).isValid())
        return sinal(dataDeTexto(a.texto), b.data);
    erroTipo(n, QString::fromUtf8("comparação entre tipos diferentes"));
}

// Walks the tree recursively and keeps nothing but a reference to the environment, which must
// outlive it.
class Avaliador {
public:
    explicit Avaliador(const Ambiente &a) : amb_(a) {}

    Valor v(const No &n) const
    {
        switch (n.tipo) {
        case No::Literal: return n.valor;
        case No::Campo: return amb_.campo(n.tabela, n.coluna);
        case No::Formula: return amb_.formula(n.nome);
        case No::Parametro: return amb_.parametro(n.nome);
        case No::Unario: {
            Valor a = v(*n.filhos[0]);
            // Null stays null under "not" and under a minus sign, although a condition that
            // receives it counts it as false.
            if (n.nome == "not")
                return a.nulo() ? Valor() : Valor::deLogico(!logico(a, n));
            return a.nulo() ? Valor() : Valor::deNumero(-comoNumero(a, n));
        }
        case No::Binario: return binario(n);
        case No::Lista: {
            Valor a = v(*n.filhos[0]);
            // A null value is in no list. Null members are passed over, and the search stops at
            // the first match without evaluating the rest.
            if (a.nulo())
                return Valor::deLogico(false);
            for (int i = 1; i < n.filhos.size(); ++i) {
                auto c = compara(a, v(*n.filhos[i]), n);
                if (c && *c == 0)
                    return Valor::deLogico(true);
            }
            return Valor::deLogico(false);
        }
        case No::Intervalo: {
            Valor a = v(*n.filhos[0]);
            // Both bounds belong to the range and both are evaluated even if the first already
            // fails. A null in any of the three gives false.
            auto c1 = compara(a, v(*n.filhos[1]), n), c2 = compara(a, v(*n.filhos[2]), n);
            return Valor::deLogico(c1 && c2 && *c1 >= 0 && *c2 <= 0);
        }
        case No::Funcao: return funcao(n);
        }
        return {};
    }

private:
    bool logico(const Valor &a, const No &n) const
    {
        // Null counts as false and a number is true unless it is zero; text, dates and binary
        // values are refused.
        if (a.nulo())
            return false;
        if (a.tipo == Valor::Logico)
            return a.logico;
        if (a.tipo == Valor::Numero)
            return !a.numero.zero();
        erroTipo(n, QString::fromUtf8("condição esperada"));
    }

    Valor binario(const No &n) const
    {
        const QString &o = n.nome;
        if (o == "and") {
            Valor a = v(*n.filhos[0]);
            // When the left side is false the right side isn't evaluated, so a test on the left
            // can guard an expression on the right that would throw. "or" does the same when its
            // left side is true.
            if (!logico(a, n))
                return Valor::deLogico(false);
            return Valor::deLogico(logico(v(*n.filhos[1]), n));
        }
        if (o == "or") {
            if (logico(v(*n.filhos[0]), n))
                return Valor::deLogico(true);
            return Valor::deLogico(logico(v(*n.filhos[1]), n));
        }
        Valor a = v(*n.filhos[0]), b = v(*n.filhos[1]);
        if (o == "=" || o == "<>" || o == "<" || o == ">" || o == "<=" || o == ">=") {
            auto c = compara(a, b, n);
            // A comparison with null is false for every operator, "<>" included: a null field is
            // neither equal to nor different from 1.
            if (!c)
                return Valor::deLogico(false);
            const int r = *c;
            bool res = o == "=" ? r == 0 : o == "<>" ? r != 0 : o == "<" ? r < 0 : o == ">" ? r > 0 : o == "<=" ? r <= 0 : r >= 0;
            return Valor::deLogico(res);
        }
        if (o == "&")
            return Valor::deTexto(comoTexto(a) + comoTexto(b));
        if (o == "+") {
            // Text on either side turns + into a join, tested before dates and numbers: 'A' + 5 is
            // "A5".
            if (a.tipo == Valor::Texto || b.tipo == Valor::Texto)
                return Valor::deTexto(comoTexto(a) + comoTexto(b));
            if (a.tipo == Valor::Data)
                return Valor::deData(a.data.addDays(comoInteiro(b, n)));
            // Two nulls give null, but a single null counts as 0, so 5 + null is 5.
            if (a.nulo() && b.nulo())
                return {};
            return Valor::deNumero(comoNumero(a, n) + comoNumero(b, n));
        }
        if (o == "-") {
            // Counts calendar days and ignores the time of day: 5 March 01:00 minus 4 March 23:00
            // is 1. A later left side gives a positive number.
            if (a.tipo == Valor::Data && b.tipo == Valor::Data)
                return Valor::deInteiro(b.data.daysTo(a.data));
            if (a.tipo == Valor::Data)
                return Valor::deData(a.data.addDays(-comoInteiro(b, n)));
            if (a.nulo() && b.nulo())
                return {};
            return Valor::deNumero(comoNumero(a, n) - comoNumero(b, n));
        }
        // From here on both sides are integers scaled by 10000.
        const qint64 x = comoNumero(a, n).decimos4(), y = comoNumero(b, n).decimos4();
        // The product carries the scale twice, so one is divided out: 1.5 * 2.5 is 15000 * 25000 /
        // 10000 = 37500, that is 3.75. The 128-bit cast comes before the multiplication, which
        // could overflow 64 bits.
        if (o == "*")
            return Valor::deNumero(db::Dinheiro::deDecimos4(arredondaDivisao(__int128(x) * y, 10000)));
        if (y == 0)
            erroTipo(n, QString::fromUtf8("divisão por zero"));
        // The dividend is scaled once more to keep four decimals: 1 / 3 is 10000 * 10000 / 30000,
        // rounded to 3333, that is 0.3333.
        return Valor::deNumero(db::Dinheiro::deDecimos4(arredondaDivisao(__int128(x) * 10000, y)));
    }

    void aridade(const No &n, int minimo, int maximo) const
    {
        if (n.filhos.size() < minimo || n.filhos.size() > maximo)
            erroTipo(n, QString::fromUtf8("número de argumentos errado para %1").arg(n.nome));
    }

    QDateTime dataDe(const Valor &a, const No &n) const
    {
        if (a.tipo == Valor::Data)
            return a.data;
        if (a.tipo == Valor::Texto) {
            QDateTime d = dataDeTexto(a.texto);
            if (d.isValid())
                return d;
        }
        // Null gives an invalid date, which the callers turn into a null result; text that can't
        // be read as a date throws instead.
        if (a.nulo())
            return {};
        erroTipo(n, QString::fromUtf8("data esperada"));
    }

    Valor dataHora(const No &n, int partes) const
    {
        // With three parts the time stays at midnight. The caller must have checked that there are
        // at least `partes` arguments.
        qint64 p[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < partes; ++i)
            p[i] = comoInteiro(v(*n.filhos[i]), n);
        const QDate d{int(p[0]), int(p[1]), int(p[2])};
        const QTime t{int(p[3]), int(p[4]), int(p[5])};
        // Parts aren't carried over: 30 February throws instead of becoming a day in March.
        if (!d.isValid() || !t.isValid())
            erroTipo(n, QString::fromUtf8("data inválida"));
        return Valor::deData(QDateTime(d, t));
    }

    Valor funcao(const No &n) const
    {
        const QString &f = n.nome;
        // An argument is evaluated when asked for, and again at each call, so the branches below
        // keep a value they need twice.
        auto arg = [&](int i) { return v(*n.filhos[i]); };
        auto txt = [&](int i) { return comoTexto(arg(i)); };
        auto inteiro = [&](int i) { return comoInteiro(arg(i), n); };
        static const QStringList especiais = {"pagenumber", "totalpagecount", "recordnumber", "printdate", "printtime",
                                              "currentdate", "currentdatetime", "currenttime"};
        if (especiais.contains(f)) {
            aridade(n, 0, 0);
            return amb_.especial(f);
        }
        if (f == "sum" || f == "count" || f == "maximum" || f == "minimum" || f == "average") {
            aridade(n, 1, 1);
            // The argument goes to the environment as a tree, not as a value, so that the
            // environment decides on which data it is evaluated.
            return amb_.agrega(f, *n.filhos[0]);
        }
        if (f == "iif") {
            aridade(n, 3, 3);
            // Only the chosen branch runs, so iif(x = 0, 0, 1 / x) doesn't divide by zero.
            return logico(arg(0), n) ? arg(1) : arg(2);
        }
        if (f == "isnull") {
            aridade(n, 1, 1);
            Valor a = arg(0);
            return Valor::deLogico(a.nulo());
        }
        if (f == "trim" || f == "ltrim" || f == "rtrim" || f == "uppercase" || f == "ucase" || f == "lowercase" ||
            f == "lcase" || f == "len" || f == "length") {
            aridade(n, 1, 1);
            Valor a = arg(0);
            // Null passes through these functions as null, except that its length is 0.
            if (a.nulo())
                return f == "len" || f == "length" ? Valor::deInteiro(0) : Valor();
            QString s = comoTexto(a);
            if (f == "trim")
                return Valor::deTexto(s.trimmed());
            if (f == "ltrim") {
                int i = 0;
                while (i < s.size() && s[i].isSpace())
                    ++i;
                return Valor::deTexto(s.mid(i));
            }
            if (f == "rtrim") {
                int i = int(s.size());
                while (i > 0 && s[i - 1].isSpace())
                    --i;
                return Valor::deTexto(s.left(i));
            }
            if (f == "uppercase" || f == "ucase")
                return Valor::deTexto(s.toUpper());
            if (f == "lowercase" || f == "lcase")
                return Valor::deTexto(s.toLower());
            return Valor::deInteiro(s.size());
        }
        if (f == "left" || f == "right") {
            aridade(n, 2, 2);
            // Raised to 0 because QString::left and right return the whole string for a negative
            // count.
            const qint64 k = qMax<qint64>(0, inteiro(1));
            const QString s = txt(0);
            return Valor::deTexto(f == "left" ? s.left(k) : s.right(k));
        }
        if (f == "mid") {
            aridade(n, 2, 3);
            const qint64 ini = qMax<qint64>(1, inteiro(1));
            const QString s = txt(0);
            // Formula positions count from 1 and Qt's from 0: mid('abcdef', 2, 3) takes s.mid(1,
            // 3), "bcd". The length is raised to 0 because Qt reads -1 as "up to the end".
            return Valor::deTexto(n.filhos.size() == 3 ? s.mid(ini - 1, qMax<qint64>(0, inteiro(2))) : s.mid(ini - 1));
        }
        if (f == "instr") {
            aridade(n, 2, 3);
            const bool tres = n.filhos.size() == 3;
            // With three arguments the start comes first and the two texts move up by one place.
            const qint64 ini = tres ? qMax<qint64>(1, inteiro(0)) : 1;
            const QString s = txt(tres ? 1 : 0), sub = txt(tres ? 2 : 1);
            // Adding 1 turns Qt's position into one counted from 1, and its -1 for "not found"
            // into 0: instr(3, 'abcabc', 'a') finds index 3 and returns 4.
            return Valor::deInteiro(s.indexOf(sub, ini - 1) + 1);
        }
        if (f == "replace") {
            aridade(n, 3, 3);
            return Valor::deTexto(txt(0).replace(txt(1), txt(2)));
        }
        if (f == "space" || f == "replicatestring") {
            const bool rep = f == "replicatestring";
            aridade(n, rep ? 2 : 1, rep ? 2 : 1);
            // A negative count gives empty text, and the upper limit bounds the memory that one
            // call can ask for.
            const qint64 k = qBound(qint64(0), inteiro(rep ? 1 : 0), qint64(10000));
            return Valor::deTexto((rep ? txt(0) : QString(" ")).repeated(k));
        }
        if (f == "totext" || f == "cstr") {
            aridade(n, 1, 2);
            Valor a = arg(0);
            if (n.filhos.size() == 1)
                return Valor::deTexto(comoTexto(a));
            Valor b = arg(1);
            // A number as second argument is a count of decimals: totext(1234.5, 2) builds
            // "#,##0.00" and gives "1.234,50". Any other second argument is taken as the format
            // itself.
            if (b.tipo == Valor::Numero && a.tipo == Valor::Numero) {
                const qint64 casas = comoInteiro(b, n);
                return Valor::deTexto(Valor::formata(a, casas > 0 ? "#,##0." + QString(int(casas), '0') : "#,##0"));
            }
            return Valor::deTexto(Valor::formata(a, comoTexto(b)));
        }
        if (f == "tonumber" || f == "val" || f == "cdbl") {
            aridade(n, 1, 1);
            Valor a = arg(0);
            if (a.tipo == Valor::Numero)
                return a;
            if (f == "val") {
                // The leading number of a text, as Val reads it.
                static const QRegularExpression re("^\\s*[-+]?\\d*(\\.\\d+)?");
                const QString m = re.match(comoTexto(a)).captured(0).trimmed();
                bool ok = false;
                db::Dinheiro d = db::Dinheiro::deTexto(m, &ok);
                return Valor::deNumero(ok ? d : db::Dinheiro());
            }
            bool ok = false;
            db::Dinheiro d = db::Dinheiro::deTexto(comoTexto(a).trimmed(), &ok);
            // Unlike val, which reads "12.5 kg" as 12.5, the other two throw on text that isn't
            // wholly a number. Null doesn't throw.
            if (!ok && !a.nulo())
                erroTipo(n, QString::fromUtf8("o texto '%1' não é um número").arg(comoTexto(a)));
            return Valor::deNumero(d);
        }
        if (f == "round" || f == "truncate" || f == "abs") {
            aridade(n, 1, f == "abs" ? 1 : 2);
            db::Dinheiro x = comoNumero(arg(0), n);
            if (f == "abs")
                return Valor::deNumero(x < db::Dinheiro() ? -x : x);
            const int casas = n.filhos.size() == 2 ? int(qBound(qint64(0), inteiro(1), qint64(4))) : 0;
            if (f == "round")
                return Valor::deNumero(x.arredondado(casas));
            qint64 passo = 1;
            for (int i = casas; i < 4; ++i)
                passo *= 10;
            // Integer division drops the unwanted digits towards zero: for two decimals `passo` is
            // 100, and 12.3456 goes from 123456 to 123400, that is 12.34. A negative number moves
            // towards zero too.
            return Valor::deNumero(db::Dinheiro::deDecimos4(x.decimos4() / passo * passo));
        }
        if (f == "year" || f == "month" || f == "day" || f == "hour" || f == "minute" || f == "second") {
            aridade(n, 1, 1);
            const QDateTime d = dataDe(arg(0), n);
            if (!d.isValid())
                return {};
            const int r = f == "year" ? d.date().year() : f == "month" ? d.date().month() : f == "day" ? d.date().day()
                        : f == "hour" ? d.time().hour() : f == "minute" ? d.time().minute() : d.time().second();
            return Valor::deInteiro(r);
        }
        if (f == "date" || f == "datetime" || f == "cdatetime" || f == "cdate") {
            if (n.filhos.size() == 1) {
                const QDateTime d = dataDe(arg(0), n);
                if (!d.isValid())
                    return {};
                // The short names cut the time of day and the others keep it; this differs only in
                // the form with one argument.
                return Valor::deData(f == "date" || f == "cdate" ? d.date().startOfDay() : d);
            }
            if (n.filhos.size() == 3)
                return dataHora(n, 3);
            // Neither one nor three arguments came, so only six are left as a valid count.
            aridade(n, 6, 6);
            return dataHora(n, 6);
        }
        if (f == "time" || f == "ctime") {
            // A time of day, as "HH:mm:ss" text (so it compares in order).
            if (n.filhos.size() == 3) {
                QTime t(int(inteiro(0)), int(inteiro(1)), int(inteiro(2)));
                if (!t.isValid())
                    erroTipo(n, QString::fromUtf8("hora inválida"));
                return Valor::deTexto(t.toString("HH:mm:ss"));
            }
            aridade(n, 1, 1);
            Valor a = arg(0);
            if (a.tipo == Valor::Texto) {
                static const QRegularExpression soHora("^\\d{1,2}:\\d{2}(:\\d{2})?$");
                if (soHora.match(a.texto.trimmed()).hasMatch()) {
                    // One-digit hours are accepted and padded on output: "8:05" becomes
                    // "08:05:00". Without the padding "8:05" would sort after "10:00" as text.
                    QTime t = QTime::fromString(a.texto.trimmed(), a.texto.count(':') == 2 ? "H:mm:ss" : "H:mm");
                    return Valor::deTexto(t.toString("HH:mm:ss"));
                }
            }
            // Anything else goes through the date reader, so a full date and time yields its time
            // part.
            const QDateTime d = dataDe(a, n);
            return d.isValid() ? Valor::deTexto(d.time().toString("HH:mm:ss")) : Valor();
        }
        erroTipo(n, QString::fromUtf8("função desconhecida '%1'").arg(f));
    }

    const Ambiente &amb_;
};

// ---- SQL ----

bool temCampo(const No &n)
{
    // Only direct fields count. A reference to another formula is seen as having none, even if
    // that formula reads fields.
    if (n.tipo == No::Campo)
        return true;
    for (const NoPtr &f : n.filhos)
        if (temCampo(*f))
            return true;
    return false;
}

// Builds the SQL text while adding values to `binds`. Placeholders are matched by position, so
// values must be added in the order in which their "?" appear. The list grows with each call, so
// an object serves a single statement.
class CompiladorSql {
public:
    CompiladorSql(const db::Dialect &d, const ResolveCampo &col, const Ambiente &amb) : d_(d), col_(col), amb_(amb) {}

    QString gera(const No &n)
    {
        // A part without fields is worked out now: a field compared with 2 * 3 becomes "column >
        // ?" with 6 bound. Logical results become a condition that is valid in SQL, and null is
        // written out rather than bound.
        if (!temCampo(n)) {
            Valor v = avalia(n, amb_);
            if (v.tipo == Valor::Logico)
                return v.logico ? "(1=1)" : "(1=0)";
            if (v.nulo())
                return "NULL";
            binds << v.paraBanco();
            return "?";
        }
        switch (n.tipo) {
        case No::Campo: return col_(n.tabela, n.coluna);
        case No::Unario:
            return n.nome == "not" ? "(NOT " + gera(*n.filhos[0]) + ")" : "(-" + gera(*n.filhos[0]) + ")";
        case No::Binario: return binario(n);
        case No::Lista: {
            QStringList itens;
            QString a = gera(*n.filhos[0]);
            for (int i = 1; i < n.filhos.size(); ++i)
                itens << gera(*n.filhos[i]);
            return "(" + a + " IN (" + itens.join(", ") + "))";
        }
        case No::Intervalo: {
            // Each side goes into its own variable because C++ doesn't fix the order in which the
            // operands of + are evaluated, and the order of the calls decides the order of the
            // binds.
            QString a = gera(*n.filhos[0]);
            QString de = gera(*n.filhos[1]);
            return "(" + a + " BETWEEN " + de + " AND " + gera(*n.filhos[2]) + ")";
        }
        case No::Funcao: return funcao(n);
        default: break;
        }
        erroTipo(n, QString::fromUtf8("expressão que não pode ser usada na seleção"));
    }

    db::Binds binds;

private:
    static bool ehTexto(const No &n)
    {
        // Judges by the node alone, as the type of a column isn't known here. Two plain fields
        // joined with + therefore compile to an addition; & is the operator that always joins
        // text.
        if (n.tipo == No::Literal)
            return n.valor.tipo == Valor::Texto;
        static const QStringList textos = {"trim", "ltrim", "rtrim", "uppercase", "ucase", "lowercase", "lcase",
                                           "left", "right", "mid", "time", "totext", "cstr"};
        return n.tipo == No::Funcao && textos.contains(n.nome);
    }

    QString binario(const No &n)
    {
        const QString &o = n.nome;
        // Generated one after the other before any text is put together, which keeps the left
        // side's binds ahead of the right side's.
        QString a = gera(*n.filhos[0]);
        QString b = gera(*n.filhos[1]);
        if (o == "and" || o == "or")
            return "(" + a + " " + o.toUpper() + " " + b + ")";
        if (o == "=" || o == "<>" || o == "<" || o == ">" || o == "<=" || o == ">=")
            return "(" + a + " " + o + " " + b + ")";
        // Both sides are cast, so a number or a date can be joined to text.
        if (o == "&" || (o == "+" && (ehTexto(*n.filhos[0]) || ehTexto(*n.filhos[1]))))
            return "(CAST(" + a + " AS TEXT) || CAST(" + b + " AS TEXT))";
        if (o == "/") {
            // A divisor known here must not be zero; a row's zero divisor gives
            // no value (SQLite would give NULL, PostgreSQL an error). Both
            // backends divide with decimals, as the formula does in memory.
            if (!temCampo(*n.filhos[1]) && comoNumero(avalia(*n.filhos[1], amb_), n).zero())
                erroTipo(n, QString::fromUtf8("divisão por zero"));
            // The factor 1.0 keeps two whole-number columns from dividing as integers: 1 / 2 gives
            // 0.5, not 0.
            return "((" + a + ") * 1.0 / NULLIF(" + b + ", 0))";
        }
        return "(" + a + " " + o + " " + b + ")";
    }

    void aridade(const No &n, int minimo, int maximo)
    {
        if (n.filhos.size() < minimo || n.filhos.size() > maximo)
            erroTipo(n, QString::fromUtf8("número de argumentos errado para %1").arg(n.nome));
    }

    QString funcao(const No &n)
    {
        const QString &f = n.nome;
        // Each call also adds the argument's binds, so an argument must be generated once for each
        // time it appears in the text.
        auto a = [&](int i) { return gera(*n.filhos[i]); };
        if (f == "isnull") {
            aridade(n, 1, 1);
            return "(" + a(0) + " IS NULL)";
        }
        if (f == "year" || f == "month" || f == "day") {
            aridade(n, 1, 1);
            return d_.datePart(f, a(0));
        }
        if (f == "date" || f == "cdate" || f == "datetime" || f == "cdatetime") {
            if (n.filhos.size() == 1) {
                const bool soData = f == "date" || f == "cdate";
                if (!soData)
                    return a(0);
                return d_.dayStart(a(0));
            }
            if (n.filhos.size() != 3 && n.filhos.size() != 6)
                aridade(n, 6, 6);
            QStringList p;
            for (int i = 0; i < n.filhos.size(); ++i)
                p << a(i);
            while (p.size() < 6)
                p << "0";
            return d_.makeMoment(p);
        }
        if (f == "time" || f == "ctime") {
            aridade(n, 1, 1);
            return d_.timeText(a(0));
        }
        if (f == "trim") {
            aridade(n, 1, 1);
            return "TRIM(" + a(0) + ")";
        }
        if (f == "uppercase" || f == "ucase" || f == "lowercase" || f == "lcase") {
            aridade(n, 1, 1);
            // Accented letters change case too, on both backends.
            return f.startsWith('u') ? d_.upper(a(0)) : d_.lower(a(0));
        }
        if (f == "left") {
            aridade(n, 2, 2);
            return "SUBSTR(" + a(0) + ", 1, " + a(1) + ")";
        }
        // SUBSTR counts from 1 as the formula does, so the start goes through unchanged.
        if (f == "mid") {
            aridade(n, 2, 3);
            return "SUBSTR(" + a(0) + ", " + a(1) + (n.filhos.size() == 3 ? ", " + a(2) : QString()) + ")";
        }
        if (f == "len" || f == "length") {
            aridade(n, 1, 1);
            return "LENGTH(" + a(0) + ")";
        }
        // Reached only when an argument holds a field: round(2.5) was already evaluated in memory,
        // while round of a field is refused here.
        erroTipo(n, QString::fromUtf8("a função '%1' não pode ser usada na fórmula de seleção").arg(f));
    }

    const db::Dialect &d_;
    const ResolveCampo &col_;
    const Ambiente &amb_;
};

} // namespace

// ---- Valor ----

Valor Valor::deBanco(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    // Booleans become 0 or 1, so such a column is compared with numbers, not with true and false.
    case QMetaType::Bool:
        return deInteiro(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return deNumero(db::Dinheiro::deVariant(v));
    case QMetaType::QDateTime:
        return deData(v.toDateTime());
    case QMetaType::QDate:
        return deData(v.toDate().startOfDay());
    case QMetaType::QByteArray:
        return deBytes(v.toByteArray());
    default: {
        const QString s = v.toString();
        // A date can arrive from the database as text. Only a full timestamp is converted, without
        // its fraction; a date alone, such as "2024-03-05", stays text.
        if (reDataBanco().match(s).hasMatch())
            return deData(QDateTime::fromString(s.left(19), "yyyy-MM-dd HH:mm:ss"));
        return deTexto(s);
    }
    }
}

QVariant Valor::paraBanco() const
{
    switch (tipo) {
    case Texto: return texto;
    case Numero:
        // Whole numbers are bound as integers and others as doubles: 50000 becomes 5, and 25000
        // becomes 2.5.
        if (numero.decimos4() % 10000 == 0)
            return QVariant(qint64(numero.decimos4() / 10000));
        return QVariant(double(numero.decimos4()) / 10000.0);
    case Data: return data;
    // Bound as a number, matching how deBanco reads booleans.
    case Logico: return logico ? 1 : 0;
    case Binario: return bytes;
    case Nulo: break;
    }
    return {};
}

QString Valor::formata(const Valor &v, const QString &formato)
{
    switch (v.tipo) {
    case Nulo:
    case Binario: return {};
    // A format has no effect on text or on logical values.
    case Texto: return v.texto;
    case Logico: return v.logico ? QString::fromUtf8("Sim") : QString::fromUtf8("Não");
    case Numero: return formataNumero(v.numero, formato);
    case Data:
        if (!formato.isEmpty())
            return v.data.toString(formato);
        // Midnight is taken as "no time given", so the date is printed alone.
        return v.data.time() == QTime(0, 0) ? v.data.toString("dd/MM/yyyy") : v.data.toString("dd/MM/yyyy HH:mm:ss");
    }
    return {};
}

// ---- public ----

NoPtr analisa(const QString &texto) { return Analisador(texto).tudo(); }

QString textoFormula(const QString &texto)
{
    QString t = texto;
    // Doubles the quotes inside, the form the lexer reads back: a'b becomes 'a''b'.
    return "'" + t.replace('\'', "''") + "'";
}

void referencias(const No &no, Referencias &out)
{
    switch (no.tipo) {
    case No::Campo: out.campos << qMakePair(no.tabela, no.coluna); break;
    // Names of formulas and parameters are collected in lower case, while tables and columns stay
    // as written.
    case No::Formula: out.formulas << no.nome.toLower(); break;
    case No::Parametro: out.parametros << no.nome.toLower(); break;
    case No::Funcao:
        // Takes in any name without arguments, known or not; the name is checked only on
        // evaluation.
        if (no.filhos.isEmpty())
            out.especiais << no.nome;
        break;
    default: break;
    }
    // Adds to `out` without clearing it, and doesn't look inside the formulas referred to, so
    // following those is up to the caller.
    for (const NoPtr &f : no.filhos)
        referencias(*f, out);
}

Valor Ambiente::agrega(const QString &funcao, const No &) const
{
    throw Erro(QString::fromUtf8("Fórmula: %1 não pode ser usada aqui.").arg(funcao));
}

Valor Ambiente::especial(const QString &nome) const
{
    // Only the clock is answered here; page and record numbers fall through to the error.
    if (nome == "printdate" || nome == "currentdate")
        return Valor::deData(QDate::currentDate().startOfDay());
    if (nome == "currentdatetime")
        return Valor::deData(QDateTime::currentDateTime());
    if (nome == "printtime" || nome == "currenttime")
        return Valor::deTexto(QTime::currentTime().toString("HH:mm:ss"));
    throw Erro(QString::fromUtf8("Fórmula: %1 não pode ser usada aqui.").arg(nome));
}

Valor avalia(const No &no, const Ambiente &amb) { return Avaliador(amb).v(no); }

bool verdadeiro(const No &no, const Ambiente &amb)
{
    Valor v = avalia(no, amb);
    if (v.tipo == Valor::Logico)
        return v.logico;
    if (v.tipo == Valor::Numero)
        return !v.numero.zero();
    // Null, text and dates count as false here, where a condition inside a formula would throw on
    // text or a date. Errors raised while evaluating still reach the caller.
    return false;
}

Sql paraSql(const No &no, bool sqlite, const ResolveCampo &coluna, const Ambiente &constantes)
{
    return paraSql(no, sqlite ? db::sqliteDialect() : db::postgresDialect(), coluna, constantes);
}

Sql paraSql(const No &no, const db::Dialect &dialeto, const ResolveCampo &coluna, const Ambiente &constantes)
{
    CompiladorSql c(dialeto, coluna, constantes);
    Sql s;
    // Must come before the binds are copied, as generating the text is what fills them.
    s.texto = c.gera(no);
    s.binds = c.binds;
    return s;
}

} // namespace rpt
