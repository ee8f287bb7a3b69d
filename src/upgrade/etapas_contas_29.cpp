/*
 * Builds upgrade steps out of pairs: an operation for the database and, for schema work, an undo
 * that touches a Modelo and not the database. The step rows come from the themed lists that defs()
 * joins once, while cadeiaContas, read through naOrdem, decides their order. From the same rows
 * come the steps that roda executes, the chain of schema operations with its seeded rows, and the
 * backward walk of antesContas29. Operation and undo share their arguments, so a definition passed
 * as the former one must match what really stood before, or the rebuilt model is wrong.
 */
#include "upgrade/etapas_contas_29_interna.h"
#include "common/estado/estado.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_603.h"

#include <QHash>

namespace upgrade {

namespace c29 {

namespace {

// Null when the model has no such table; the undos take that as nothing to put back, so a table a
// later block dropped does not stop the walk.
schema::Tabela *doModelo(Modelo &m, const QString &nome)
{
    return m.tabela(nome);
}

// Takes out the column together with the indexes that name it, which would otherwise point at a
// missing column. The key is left alone: a step that put the column in the key must have that
// undone first. Indexes are walked from the end so that a removal does not shift those still to be
// visited.
void tiraColuna(schema::Tabela &t, const QString &nome)
{
    // An index over the column came with a later block.
    for (int i = int(t.indices.size()) - 1; i >= 0; --i)
        for (const QString &k : t.indices[i].colunas)
            if (mesmoNome(k, nome)) {
                // k belongs to the index being removed, so the inner loop has to end here.
                t.indices.removeAt(i);
                break;
            }
    for (int i = 0; i < t.colunas.size(); ++i)
        if (mesmoNome(t.colunas[i].nome, nome)) {
            t.colunas.removeAt(i);
            return;
        }
}

void tiraIndice(schema::Tabela &t, const QString &nome)
{
    for (int i = 0; i < t.indices.size(); ++i)
        if (mesmoNome(t.indices[i].nome, nome)) {
            t.indices.removeAt(i);
            return;
        }
}

} // namespace

// The quotes are part of the text because it goes into the column definition as an SQL default. It
// must name the same moment as dataZero, the form for bound values.
QString padraoDataZero() { return "'1900-01-01 00:00:00'"; }
QVariant dataZero() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

// The undo keeps just the name, so it removes the table whatever columns later steps gave it.
Acao cria(const schema::Tabela &t)
{
    return {criaTabela(t), [nome = t.nome](Modelo &m) {
                for (int i = 0; i < m.tabelas.size(); ++i)
                    if (mesmoNome(m.tabelas[i].nome, nome)) {
                        m.tabelas.removeAt(i);
                        return;
                    }
            }};
}

Acao adiciona(const QString &tabela, const schema::Coluna &c, const Preenchimento &p)
{
    return {adicionaColuna(tabela, c, p), [tabela, nome = c.nome](Modelo &m) {
                if (schema::Tabela *t = doModelo(m, tabela))
                    tiraColuna(*t, nome);
            }};
}

// The undo puts the whole former definition back in the column's place, found by its former name.
// assumida matters to the operation alone.
Acao altera(const QString &tabela, const schema::Coluna &nova, const schema::Coluna &anterior, bool assumida)
{
    return {alteraColuna(tabela, nova, anterior, assumida), [tabela, anterior](Modelo &m) {
                schema::Tabela *t = doModelo(m, tabela);
                if (!t)
                    return;
                for (schema::Coluna &c : t->colunas)
                    if (mesmoNome(c.nome, anterior.nome)) {
                        c = anterior;
                        return;
                    }
                // The model no longer has the column, so it returns at the end of the table and
                // not in its old position.
                t->colunas << anterior;
            }};
}

// One operation for several columns of a table. Unlike altera, the undo does not add back a column
// the model lacks.
Acao alteraVarias(const QString &tabela, const QVector<Mudanca> &mudancas)
{
    return {alteraColunas(tabela, mudancas), [tabela, mudancas](Modelo &m) {
                schema::Tabela *t = doModelo(m, tabela);
                if (!t)
                    return;
                for (const Mudanca &x : mudancas)
                    for (schema::Coluna &c : t->colunas)
                        if (mesmoNome(c.nome, x.anterior.nome))
                            c = x.anterior;
            }};
}

Acao renomeia(const QString &tabela, const QString &de, const QString &para)
{
    return {renomeiaColuna(tabela, de, para), [tabela, de, para](Modelo &m) {
                schema::Tabela *t = doModelo(m, tabela);
                if (!t)
                    return;
                // Renaming here would leave two columns called de.
                if (t->coluna(de)) {
                    // The registry holds both names: the older one is what stood before.
                    tiraColuna(*t, para);
                    return;
                }
                // Column, key and index columns are renamed together; a key or index left with the
                // newer name would refer to a column that is gone.
                for (schema::Coluna &c : t->colunas)
                    if (mesmoNome(c.nome, para))
                        c.nome = de;
                for (QString &k : t->chave)
                    if (mesmoNome(k, para))
                        k = de;
                for (schema::Indice &i : t->indices)
                    for (QString &k : i.colunas)
                        if (mesmoNome(k, para))
                            k = de;
            }};
}

// The undo replaces the whole key, so anterior has to list every former key column in order.
Acao chave(const QString &tabela, const QStringList &nova, const QStringList &anterior)
{
    return {defineChave(tabela, nova, anterior), [tabela, anterior](Modelo &m) {
                if (schema::Tabela *t = doModelo(m, tabela))
                    t->chave = anterior;
            }};
}

Acao indice(const QString &tabela, const schema::Indice &i)
{
    return {criaIndice(tabela, i), [tabela, nome = i.nome](Modelo &m) {
                if (schema::Tabela *t = doModelo(m, tabela))
                    tiraIndice(*t, nome);
            }};
}

// The undo first removes whatever index bears the name, so an index made again with other columns
// does not end up twice. The upgrade:: prefix is needed because the plain name finds this very
// function.
Acao apagaIndice(const QString &tabela, const schema::Indice &anterior)
{
    return {upgrade::apagaIndice(tabela, anterior), [tabela, anterior](Modelo &m) {
                if (schema::Tabela *t = doModelo(m, tabela)) {
                    tiraIndice(*t, anterior.nome);
                    t->indices << anterior;
                }
            }};
}

// Has no undo, which also keeps it out of cadeiaContas29: row changes happen when the step runs
// and leave the model as it is.
Acao sql(const QString &texto, const db::Binds &valores)
{
    return {gancho(texto, [texto, valores](Contexto &ctx) { ctx.c.exec(texto, valores); }), {}};
}

Acao dados(const QString &nome, std::function<void(Contexto &)> faz) { return {gancho(nome, std::move(faz)), {}}; }

} // namespace c29

namespace c29 {

const QVector<DefEtapa> &defs()
{
    // Built once and never changed, since roda's callers and naOrdem keep pointers to its
    // elements.
    static const QVector<DefEtapa> d = etapasMenus() + etapasBancos() + etapasTabelas() + etapasImpressao() + etapasPagas() +
                                          etapasReparos() + etapasDivida() + etapasUsuario() + etapasConfig() + etapasLivros() +
                                          etapasJudicial() + etapasCadastro();
    return d;
}

const DefEtapa *def(const QString &nome)
{
    // A name defined twice resolves to the later definition, as insert replaces the earlier entry.
    static const QHash<QString, int> indice = [] {
        QHash<QString, int> h;
        for (int i = 0; i < defs().size(); ++i)
            h.insert(defs()[i].passo.nome, i);
        return h;
    }();
    const auto it = indice.constFind(nome);
    return it == indice.constEnd() ? nullptr : &defs()[*it];
}

// The accounts connection must exist before a step runs; it is dereferenced at once.
void roda(const DefEtapa &d, int &flag, int modo, const QString &banco)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    Contexto ctx{c, nullptr, banco, bancoPrincipal(banco)};
    // Without the frame the operations run directly: flag and modo are not used, and an exception
    // goes straight to the caller. Otherwise executaPasso receives them as instructions along with
    // the flag.
    if (d.semQuadro) {
        for (const Acao &a : d.acoes)
            a.op->aplica(ctx);
        return;
    }
    Corpo corpo;
    for (const Acao &a : d.acoes)
        corpo.instrucoes << instrucao(a.op, ctx);
    executaPasso(d.passo, corpo, flag, modo, banco, c);
}

// The steps of these blocks in the order the chain runs them, with their blocks.
QVector<QPair<QString, const DefEtapa *>> naOrdem()
{
    QVector<QPair<QString, const DefEtapa *>> out;
    for (const LinhaCadeia &l : cadeiaContas()) {
        // Stops at the first later block instead of skipping it, so the chain must list its
        // versions in ascending order; 3.5.17 itself is still taken.
        if (numeroConversao(l.versao) > 3517)
            break;
        for (const Item &i : l.passos)
            if (const DefEtapa *d = def(i.nome))
                out.push_back({l.versao, d});
    }
    return out;
}

} // namespace c29

using namespace c29;

const Etapa *etapaContas29(const QString &nome)
{
    // Each function holds a pointer into defs(), and the caller gets a pointer into this map; both
    // are static, so they stay valid.
    static const QHash<QString, Etapa> etapas = [] {
        QHash<QString, Etapa> h;
        for (const DefEtapa &d : defs()) {
            const DefEtapa *p = &d;
            h.insert(d.passo.nome, [p](int &flag, int modo, const QString &banco) { roda(*p, flag, modo, banco); });
        }
        return h;
    }();
    const auto it = etapas.constFind(nome);
    return it == etapas.constEnd() ? nullptr : &*it;
}

QStringList nomesEtapasContas29()
{
    QStringList out;
    for (const auto &p : naOrdem())
        out << p.second->passo.nome;
    return out;
}

const Cadeia &cadeiaContas29()
{
    static const Cadeia c = [] {
        Cadeia out;
        for (const auto &p : naOrdem()) {
            // Neighbouring steps of one version share a block. It is opened even when its steps
            // bring no schema operation, so a seed can still find it.
            if (out.isEmpty() || out.last().versao != p.first)
                out.push_back({p.first, {}});
            for (const Acao &a : p.second->acoes)
                if (a.desfaz)
                    out.last().ops << a.op;
        }
        // The declared rows these blocks write, seeded in the block of the
        // step (or the driver's own work) that last writes them (the
        // management reports' reading errors move in 4.0.02).
        const QHash<QString, Op> sementes{
            {"2.9.10", semeiaControle({33})},
            {"2.9.17", semeiaControle({52})},
            {"2.9.40", semeiaMenus({{"DividaAtiva", "mnuDivAtivaDivRecebida"}})},
            {"3.0.00", semeiaMenus({{"DividaAtiva", "mnuindex_diario"}})},
            {"3.1.00", semeiaMenus({{"DividaAtiva", "mnuDesmembrar"}, {"Contas", "mnuRelatoriosGerenciais"},
                                    {"Contas", "mnuMapaDeFaturamento"}, {"Contas", "mnumapadeestornos"},
                                    {"Contas", "mnumapadeinclusoes"}, {"Contas", "mnuContasAreceber"},
                                    {"Contas", "mnuContasRecebidas"}, {"Contas", "mnuRelatorioTecnico"},
                                    {"Contas", "mnuhistograma"}, {"Contas", "mnuBalanco"},
                                    {"Contas", "mnuRelatorio_OrdemCorteAnual"}, {"Contas", "mnuRelatorio_Contasrevisadas"},
                                    {"Contas", "mnuRelatorio_Faturamento"}, {"Contas", "mnuRelatorio_Req"},
                                    {"Contas", "Mnurelatorio_DA_avaliacao"}, {"Contas", "Mnurelatorio_DA_inscrita"},
                                    {"Contas", "Mnurelatorio_DA_aReceber"}, {"Contas", "Mnurelatorio_DA_recebida"}})},
            {"3.4.02", semeiaControle({102})},
            {"3.4.07", semeiaControle({82})},
            {"3.5.00", semeiaMenus({{"AtendimentoPub", "MnuRecolhimento"}, {"Contas", "MnuRecolhimento"}})},
            {"3.5.01", semeiaMenus({{"Contas", "MnuTitulacaoDebito"}, {"AtendimentoPub", "MnuTitulacaoDebito"}})},
            {"3.5.02", semeiaMenus({{"Contas", "mnuBaixaNotificacaoReaviso"}, {"Contas", "mnuTermoVerificacao"}})},
            {"3.5.09", semeiaControle({118})},
            {"3.5.13", semeiaDeclaradas({linhaDeclarada("leituristas", {{"cod_leiturista", 0}})})}};
        // Twelve seeds need twelve matching blocks. A version the chain lacks would otherwise lose
        // its rows silently; the throw leaves the static unset, so the next call tries and fails
        // again.
        int semeados = 0;
        for (Bloco &b : out)
            if (sementes.contains(b.versao)) {
                b.ops << sementes.value(b.versao);
                ++semeados;
            }
        if (semeados != sementes.size())
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Semente de um bloco que a cadeia não tem."));
        return out;
    }();
    return c;
}

namespace {
std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> r;
    return r;
}
} // namespace

// The clock is shared by the whole process: a test that sets one has to pass an empty function
// afterwards, or later steps keep the false time.
QDateTime agoraEtapas() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

void teste::defineRelogioEtapas(std::function<QDateTime()> r) { relogio() = std::move(r); }

Modelo antesContas29(const Modelo &m)
{
    Modelo out = m;
    const auto ordem = naOrdem();
    // Last change first, over steps and over the actions inside them. The key of NumGuia_Conversao
    // goes from five columns to four (2.9.14) and then to two (2.9.11), before Indice and Tipo are
    // removed. Walked forwards it would end at four columns, two of them already gone.
    for (int i = int(ordem.size()) - 1; i >= 0; --i) {
        const QVector<Acao> &acoes = ordem[i].second->acoes;
        for (int j = int(acoes.size()) - 1; j >= 0; --j)
            if (acoes[j].desfaz)
                acoes[j].desfaz(out);
    }
    return out;
}

} // namespace upgrade
