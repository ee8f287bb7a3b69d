/*
 * Builds the schema of one database in memory from the program's registry, searches it and writes
 * it out as text. The model is a plain copy, so changing it leaves the registry alone. The lookups
 * return pointers into the model's own lists, and a pointer goes stale once its list grows or
 * shrinks. Seed rows have no name, so they are matched by table and key instead. The text form
 * sorts objects by name, which lets two models built in a different order be compared line by
 * line.
 */
#include "upgrade/modelo.h"

namespace upgrade {

bool mesmoNome(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool mesmosNomes(const QStringList &a, const QStringList &b)
{
    // Sizes go first, so the loop may index `b` with the positions of `a`.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!mesmoNome(a[i], b[i]))
            return false;
    return true;
}

namespace {

// One template serves the const and the plain lookups: the return type follows the constness of
// the list. lista[0] is named for its type alone and not evaluated, so an empty list gives
// nullptr.
template <class T>
auto achaPorNome(T &lista, const QString &nome) -> decltype(&lista[0])
{
    for (auto &x : lista)
        if (mesmoNome(x.nome, nome))
            return &x;
    return nullptr;
}

// NULL is spelled out so that it does not read like an empty text: a null `valor` gives
// "valor=NULL", an empty one "valor=".
QString pares(const QVector<QPair<QString, QVariant>> &ps)
{
    QStringList out;
    for (const auto &p : ps)
        out << p.first + "=" + (p.second.isNull() ? QString("NULL") : p.second.toString());
    return out.join(", ");
}

} // namespace

QString Semente::texto() const
{
    return tabela + " (" + pares(chave) + ")";
}

Modelo Modelo::doRegistro(schema::Banco banco)
{
    Modelo m;
    m.banco = banco;
    for (const schema::Tabela &t : schema::registro().tabelas())
        if (t.banco == banco && !t.modelo)
            m.tabelas << t;
    for (const schema::Visao &v : schema::registro().visoes())
        if (v.banco == banco)
            m.visoes << v;
    // Goes through funcaoRegistrada, so a function has the same form here as when a step asks for
    // it by name.
    for (const schema::FuncaoServidor &f : schema::registro().funcoes())
        if (f.banco == banco)
            m.funcoes << funcaoRegistrada(f.nome);
    for (const schema::GatilhoServidor &g : schema::registro().gatilhos())
        if (g.banco == banco)
            m.gatilhos << gatilhoRegistrado(g.nome);
    m.indicesBusca = indicesBuscaRegistrados(banco);
    for (const schema::Linha &l : schema::registro().linhas())
        if (l.banco == banco)
            m.sementes << Semente{l.tabela, l.chave, l.valores};
    return m;
}

Funcao funcaoRegistrada(const QString &nome)
{
    // The SQLite list stays empty, since the registry gives a PostgreSQL text here. CriaFuncao
    // reads an empty list as a function the program itself must have registered.
    if (const schema::FuncaoServidor *f = schema::registro().buscaFuncao(nome))
        return {f->nome, PorBanco{{}, {f->postgres}}, f->noPrograma};
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A função %1 não está no esquema do programa.").arg(nome));
}

Gatilho gatilhoRegistrado(const QString &nome)
{
    for (const schema::GatilhoServidor &g : schema::registro().gatilhos())
        if (mesmoNome(g.nome, nome))
            return {g.nome, g.tabela, PorBanco{{g.sqlite}, {g.postgres}}};
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O gatilho %1 não está no esquema do programa.").arg(nome));
}

QVector<schema::IndiceBusca> indicesBuscaRegistrados(schema::Banco banco)
{
    QVector<schema::IndiceBusca> out;
    for (const schema::IndiceBusca &i : schema::registro().indicesBusca())
        if (i.banco == banco)
            out << i;
    return out;
}

schema::Tabela *Modelo::tabela(const QString &nome) { return achaPorNome(tabelas, nome); }
const schema::Tabela *Modelo::tabela(const QString &nome) const { return achaPorNome(tabelas, nome); }
const schema::Visao *Modelo::visao(const QString &nome) const { return achaPorNome(visoes, nome); }
const Funcao *Modelo::funcao(const QString &nome) const { return achaPorNome(funcoes, nome); }
const Gatilho *Modelo::gatilho(const QString &nome) const { return achaPorNome(gatilhos, nome); }
const schema::IndiceBusca *Modelo::indiceBusca(const QString &nome) const { return achaPorNome(indicesBusca, nome); }

// Values outside the key are not looked at: a row with the same key and another value counts as
// found. Key columns are compared pair by pair, so the same columns in another order do not match.
int Modelo::semente(const Semente &s) const
{
    for (int i = 0; i < sementes.size(); ++i) {
        const Semente &x = sementes[i];
        if (!mesmoNome(x.tabela, s.tabela) || x.chave.size() != s.chave.size())
            continue;
        bool igual = true;
        for (int k = 0; k < x.chave.size() && igual; ++k)
            igual = mesmoNome(x.chave[k].first, s.chave[k].first) && x.chave[k].second == s.chave[k].second;
        if (igual)
            return i;
    }
    return -1;
}

// The list is taken by value, so the caller's statements keep their mark.
QStringList comSistema(QStringList sql)
{
    for (QString &s : sql)
        s = schema::comSistema(s);
    return sql;
}

void insereSemente(db::Connection &c, const Semente &s)
{
    QStringList colunas, marcas;
    db::Binds valores;
    // Names, marks and values grow together, key first, so each ? meets its own value. Nothing
    // here looks for an existing row; Semeia does that before calling.
    for (const auto &p : s.chave + s.valores) {
        colunas << p.first;
        marcas << "?";
        valores << p.second;
    }
    c.exec("INSERT INTO " + s.tabela + " (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
}

QString descreve(const Modelo &m, bool colunasPorNome)
{
    QStringList out;
    // The list is taken by value and the copy sorted: the model keeps its own order, which for
    // columns is the order of the table.
    auto porNome = [](auto lista) {
        std::sort(lista.begin(), lista.end(), [](const auto &a, const auto &b) {
            return a.nome.compare(b.nome, Qt::CaseInsensitive) < 0;
        });
        return lista;
    };
    for (const schema::Tabela &t : porNome(m.tabelas)) {
        out << "tabela " + t.nome + (t.chave.isEmpty() ? QString() : " chave (" + t.chave.join(", ") + ")");
        for (const schema::Coluna &c : colunasPorNome ? porNome(t.colunas) : t.colunas)
            out << "  " + c.nome + " " + c.tipo.texto() + (c.notNull ? " NOT NULL" : "") +
                       (c.padrao.isEmpty() ? QString() : " DEFAULT " + c.padrao);
        for (const schema::Indice &i : porNome(t.indices))
            out << QString::fromUtf8("  índice ") + (i.unico ? "único " : "") + i.nome + " (" + i.colunas.join(", ") + ")" +
                       (i.prefixo > 0 ? QString(" %1 caracteres").arg(i.prefixo) : QString());
    }
    for (const schema::Visao &v : porNome(m.visoes))
        out << QString::fromUtf8("visão ") + v.nome;
    for (const Funcao &f : porNome(m.funcoes))
        out << QString::fromUtf8("função ") + f.nome;
    for (const Gatilho &g : porNome(m.gatilhos))
        out << "gatilho " + g.nome + " em " + g.tabela;
    for (const schema::IndiceBusca &i : porNome(m.indicesBusca))
        out << QString::fromUtf8("índice de busca ") + (i.unico ? QString::fromUtf8("único ") : QString()) + i.nome + " em " + i.tabela + " " +
                   i.sqlite;
    // Seed rows are sorted as finished lines, having no name to sort by.
    QStringList sementes;
    for (const Semente &s : m.sementes)
        sementes << "linha " + s.texto() + (s.valores.isEmpty() ? QString() : " " + pares(s.valores));
    sementes.sort(Qt::CaseInsensitive);
    out << sementes;
    return out.join("\n") + "\n";
}

} // namespace upgrade
