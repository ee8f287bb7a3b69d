// The frame of the 6.0.30 / 6.0.31 steps and what their files share.
#include "upgrade/etapas_contas_603.h"
#include "common/caixa.h"
#include "upgrade/conversao.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/frmstatus.h"

#include <QApplication>
#include <QSet>

namespace upgrade {

namespace {

// Shared by both message boxes in trata, so the fatal notice and the question carry the same
// title.
const QString kTitulo = "Controle de Bloqueio";

// The version in this text is versaoErro, whereas the status line in executa603 uses versao.
// semAcentos selects a second fixed wording; name, process and version stand in the same order in
// both.
QString erroProcesso(const Rotulos603 &r, const QString &processo)
{
    if (r.semAcentos)
        return "Erro na funo '" + r.nome + "' processo '" + processo + "' (Verso " + r.versaoErro + "). ";
    return QString::fromUtf8("Erro na função '") + r.nome + "' processo '" + processo + QString::fromUtf8("' (Versão ") +
           r.versaoErro + "). ";
}

// Segue treats the failed unit as dealt with and goes on, Repete runs the same unit again, Encerra
// ends the whole step. Of the three, Encerra is the one that comes with a changed flag.
enum class Resposta { Segue, Repete, Encerra };

// Turns a failure into a message and the decision unidade acts on. With modo 0 there is no choice:
// flag becomes 2 and the step ends. Otherwise Yes leaves flag alone, No sets it to 1 and any other
// answer sets it to 2.
Resposta trata(const Rotulos603 &r, const QString &processo, const std::exception &e, int &flag, int modo)
{
    Passo p{r.nome, r.versao, {}, r.L, r.L2};
    // Process steps have no fixed L and L2, since the process at fault is known only now; both get
    // the same text.
    if (r.processo)
        p.L = p.L2 = erroProcesso(r, processo);
    QString texto = textoFalha(p, modo, numeroFalha(e), rq::DescricaoFalha(e));
    // This matches textoFalha's wording letter for letter; if that wording changes there, the
    // replacement silently stops applying.
    if (r.semAcentos)
        texto.replace(QString::fromUtf8("NÃO :  Converter o próximo"), "NO :  Converter o prximo");
    if (modo == 0) {
        caixa::MsgBox(texto, caixa::Critico, kTitulo);
        flag = 2;
        return Resposta::Encerra;
    }
    const int resp = caixa::MsgBox(texto, 3, kTitulo);
    if (resp == caixa::Yes)
        return r.repete ? Resposta::Repete : Resposta::Segue;
    flag = resp == caixa::No ? 1 : 2;
    return Resposta::Encerra;
}

} // namespace

// Runs the parts in order, passing each probe and each instruction through unidade so that a
// failure in either is handled alike. The first Encerra returns at once, so later parts are not
// tried. Nothing here resets flag: if no failure ends the step, the caller's value stands.
void executa603(const Rotulos603 &r, const QVector<Parte603> &partes, int &flag, int modo, const QString &banco)
{
    db::Connection &c = cc();
    QString processo; // of the last part that found work
    // Runs one unit; false when the step ends.
    const auto unidade = [&](const std::function<void()> &f) {
        // Repete comes back here and calls f again from its start, so a unit must bear being run
        // twice. The `continue` inside the switch belongs to this loop.
        for (;;) {
            try {
                protegido(c, f);
                return true;
            } catch (const std::exception &e) {
                switch (trata(r, processo, e, flag, modo)) {
                case Resposta::Segue:
                    return true;
                case Resposta::Repete:
                    continue;
                case Resposta::Encerra:
                    return false;
                }
            }
        }
    };
    for (const Parte603 &p : partes) {
        bool feita = false;
        // Without a probe, or when a failed probe is answered with Segue, feita stays false and
        // the instructions run. The probe also runs before processo is updated, so its failure is
        // reported under the last working part's legend.
        if (p.feita && !unidade([&] { feita = p.feita(); }))
            return;
        if (feita)
            continue;
        // A part without a legend shows no status and leaves processo as the earlier part set it.
        if (!p.legenda.isEmpty()) {
            if (r.processo)
                processo = p.legenda;
            // Without r.processo the legend is joined directly to the bank name, so it has to
            // bring its own separator.
            mostraStatus(r.versao + banco + (r.processo ? " - " + p.legenda : p.legenda));
        }
        // After Segue the next instruction of the same part still runs, even though the one before
        // it failed.
        for (const auto &i : p.instrucoes)
            if (!unidade(i))
                return;
    }
}

// L2 may be null and then keeps its default; processo is not set, so trata uses these fixed texts
// as they are.
Rotulos603 rotulosFixos(const char *nome, const char *versao, const char *L, const char *L2)
{
    Rotulos603 r;
    r.nome = nome;
    r.versao = versao;
    r.L = QString::fromUtf8(L);
    if (L2)
        r.L2 = QString::fromUtf8(L2);
    return r;
}

// L and L2 are left unset because trata builds them from the process name at the moment of
// failure.
Rotulos603 rotulosProcesso(const char *nome, const char *versao, const char *versaoErro, bool repete)
{
    Rotulos603 r;
    r.nome = nome;
    r.versao = versao;
    r.processo = true;
    r.versaoErro = versaoErro;
    r.repete = repete;
    return r;
}

// A missing column counts as done, and the instruction relies on that when it dereferences
// colunaAtual. The column is read again there, so the change starts from its state at that moment.
// ctx is held by reference and must outlive the part.
Parte603 parteAlteraColuna(const QString &legenda, const QString &tabela, const QString &coluna,
                           std::function<bool(const schema::Coluna &)> feita, Contexto &ctx)
{
    return {[=] {
                const auto a = colunaAtual(cc(), tabela, coluna);
                return !a || feita(a->coluna);
            },
            legenda,
            {[=, &ctx] { alteraColuna(tabela, colunaRegistrada(tabela, coluna), colunaAtual(cc(), tabela, coluna)->coluna)->executa(ctx); }}};
}

// Only the type is swapped; nullability, default and the rest stay as the registry has them.
schema::Coluna colunaAntes(const QString &tabela, const QString &coluna, const schema::Tipo &tipo)
{
    schema::Coluna c = colunaRegistrada(tabela, coluna);
    c.tipo = tipo;
    return c;
}

// Has no failure handling of its own: an exception reaches the unit that called it.
void seFalta(const Op &op, Contexto &ctx)
{
    if (!op->jaFeita(ctx))
        op->executa(ctx);
}

// The lambdas share ownership of op, but hold ctx by reference, so the context must live until the
// part has run.
Parte603 parteOp(const QString &legenda, const Op &op, Contexto &ctx)
{
    return {[op, &ctx] { return op->jaFeita(ctx); }, legenda, {[op, &ctx] { op->executa(ctx); }}};
}

// Works on a copy of the registry's table. The key is not filtered by semColunas, so a caller that
// leaves out a key column must also pass chave; an empty chave keeps the registered key.
schema::Tabela tabelaInicial(const QString &nome, const QStringList &semColunas, const QStringList &chave)
{
    schema::Tabela t = registrada(nome);
    for (const QString &c : semColunas) {
        const auto n = std::remove_if(t.colunas.begin(), t.colunas.end(),
                                      [&](const schema::Coluna &x) { return x.nome.compare(c, Qt::CaseInsensitive) == 0; });
        // Nothing matched: throwing here shows that the list and the registry disagree, instead of
        // creating the table with a column too many.
        if (n == t.colunas.end())
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não está no esquema do programa.").arg(nome, c));
        t.colunas.erase(n, t.colunas.end());
    }
    if (!chave.isEmpty())
        t.chave = chave;
    return t;
}

schema::Coluna colunaRegistrada(const QString &tabela, const QString &coluna)
{
    const schema::Coluna *c = registrada(tabela).coluna(coluna);
    if (!c)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não está no esquema do programa.").arg(tabela, coluna));
    return *c;
}

Op novaColuna(const QString &tabela, const QString &coluna, const Preenchimento &p)
{
    return adicionaColuna(registrada(tabela).nome, colunaRegistrada(tabela, coluna), p);
}

QString sistemaContas() { return rq::estado().Sistema_Contas; }

namespace {

// The key of a declared row as this installation's database holds it: the
// accounts settings go under the running system's key (those of other
// systems and editions keep theirs).
schema::Pares chaveLocal(const schema::Linha &l)
{
    schema::Pares k = l.chave;
    if (l.tabela.compare("ControleTelas", Qt::CaseInsensitive) != 0)
        return k;
    for (auto &p : k) {
        // The column name is compared with exact case, unlike the table name above.
        if (p.first != "Sistema")
            continue;
        // The request system keeps some of its settings here, under its own
        // key; other systems' and editions' rows keep theirs.
        const QString s = p.second.toString();
        const QString local = s == "SysKVTRequerimento" ? rq::estado().Sistema_Requerimento
                              : s == "SysKVTContas"      ? sistemaContas()
                                                         : QString();
        // An empty result means another system's row or no key in the state; the declared value is
        // then kept.
        if (!local.isEmpty())
            p.second = local;
    }
    return k;
}

// Appends the values to b in the order of the placeholders: Sistema and NomeMenu give "Sistema = ?
// AND NomeMenu = ?". The key needs at least one pair, or nothing would follow WHERE.
QString onde(const schema::Pares &chave, db::Binds &b)
{
    QStringList w;
    for (const auto &p : chave) {
        w << p.first + " = ?";
        b << p.second;
    }
    return w.join(" AND ");
}

// Inserts declared rows that are absent. verificadas decides whether the model learns of them;
// what is written to the database is the same either way.
class SemeiaDeclaradas final : public Operacao {
public:
    SemeiaDeclaradas(QVector<schema::Linha> l, bool verificadas) : l_(std::move(l)), verificadas_(verificadas) {}
    QString descricao() const override
    {
        QStringList t;
        for (const schema::Linha &l : l_)
            t << Semente{l.tabela, l.chave, l.valores}.texto();
        return "semeia " + t.join("; ");
    }
    void executa(Contexto &ctx) const override
    {
        for (const schema::Linha &l : l_)
            escreveLinha(ctx.c, l);
    }
    void noModelo(Modelo &m) const override
    {
        if (!verificadas_)
            return;
        // The model takes the declared key, not the local one, and leaves out iniciais, which
        // count only at insertion. A seed already in the model is replaced, so the later block's
        // values win.
        for (const schema::Linha &l : l_) {
            const Semente s{l.tabela, l.chave, l.valores};
            if (const int i = m.semente(s); i < 0)
                m.sementes << s;
            else
                m.sementes[i] = s;
        }
    }
    Op inversa() const override
    {
        QVector<Semente> s;
        for (const schema::Linha &l : l_)
            s << Semente{l.tabela, l.chave, {}};
        return removeSementes(s);
    }
    QVector<schema::Linha> l_;
    bool verificadas_;
};

} // namespace

// Returns true when it inserted. A row found by its local key is left untouched, even if its
// values differ from the declared ones, which keeps settings changed by the installation.
bool escreveLinha(db::Connection &c, const schema::Linha &l)
{
    const schema::Pares chave = chaveLocal(l);
    db::Binds b;
    const QString w = onde(chave, b);
    if (c.scalar("SELECT 1 FROM " + l.tabela + " WHERE " + w, b).isValid())
        return false;
    QStringList colunas, marcas;
    db::Binds valores;
    // Columns, marks and values grow together, so their positions match. A column may stand in
    // just one of the three lists, or the INSERT would name it twice.
    for (const schema::Pares *p : {&chave, &l.valores, &l.iniciais})
        for (const auto &v : *p) {
            colunas << v.first;
            marcas << "?";
            valores << v.second;
        }
    c.exec("INSERT INTO " + l.tabela + " (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
    return true;
}

Op semeiaDeclaradas(const QVector<schema::Linha> &linhas) { return std::make_shared<SemeiaDeclaradas>(linhas, true); }
// Same rows written as with semeiaDeclaradas, but the model is not told of them.
Op semeiaMarcas(const QVector<schema::Linha> &linhas) { return std::make_shared<SemeiaDeclaradas>(linhas, false); }

QVector<schema::Linha> linhasDeclaradas(const QString &tabela)
{
    QVector<schema::Linha> out;
    for (const schema::Linha &l : schema::registro().linhas())
        if (l.banco == schema::Banco::Contas && l.tabela.compare(tabela, Qt::CaseInsensitive) == 0)
            out << l;
    return out;
}

const schema::Linha &linhaDeclarada(const QString &tabela, const schema::Pares &chave)
{
    return schema::registro().buscaLinha(schema::Banco::Contas, tabela, chave);
}

Op semeiaMenus(const QVector<QPair<QString, QString>> &menus)
{
    QVector<schema::Linha> l;
    for (const auto &[sistema, nome] : menus)
        l << linhaDeclarada("menus", {{"Sistema", sistema}, {"NomeMenu", nome}});
    return semeiaDeclaradas(l);
}

// The key uses the declared system name because the registry is searched with it; chaveLocal puts
// in the running system's key when the row is written.
Op semeiaControle(const QVector<int> &indices)
{
    QVector<schema::Linha> l;
    for (int i : indices)
        l << linhaDeclarada("ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("CONTROLE")}, {"Indice", i}});
    return semeiaDeclaradas(l);
}

// ------------------------------------------------------------ the blocks

namespace {

// Walks the chain from 6030 up to the wanted version. For 6.0.31, the 6.0.30 lines add no
// operations but do mark their steps as seen, so a step named in both belongs to 6.0.30 alone.
Bloco blocoDe(const QString &versao)
{
    // Each step's work once: the first block that names it does it.
    QSet<QString> vistas;
    Bloco b{versao, {}};
    for (const LinhaCadeia &l : cadeiaContas()) {
        if (numeroConversao(l.versao) > numeroConversao(versao) || numeroConversao(l.versao) < 6030)
            continue;
        for (const Item &i : l.passos) {
            if (vistas.contains(i.nome))
                continue;
            // Has to come before the version test, or steps of earlier lines would not be
            // remembered and would be added again.
            vistas.insert(i.nome);
            if (l.versao != versao)
                continue;
            b.ops << opsContas6030(i.nome) << opsContas6031(i.nome);
        }
    }
    return b;
}

} // namespace

Bloco blocoContas6030() { return blocoDe("6.0.30"); }
Bloco blocoContas6031() { return blocoDe("6.0.31"); }

} // namespace upgrade
