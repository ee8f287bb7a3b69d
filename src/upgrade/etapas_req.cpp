/*
 * Holds the upgrade steps of the request database as one table and uses it in two ways: to run
 * them, and to derive the chain of operations from which the model is built. The table is
 * assembled once, on first use; each entry becomes a callable that runs its own operations and
 * then its parts, while the model chain flattens the same operations by version. Small wrapper
 * operations change when or on which database another operation runs, yet pass on its description,
 * model effect and inverse. The schema helpers copy registry tables and set chosen columns back to
 * earlier types. The request connection in the shared state must be open before a step runs.
 */
#include "upgrade/etapas_req.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"

#include <QSet>

namespace upgrade {

namespace {

// The condition is asked at execution time, against the real database. The model applies the
// operation regardless, so it shows the end state whether or not the work was needed. jaFeita is
// not forwarded.
class SeNecessario final : public Operacao {
public:
    SeNecessario(Op op, std::function<bool(Contexto &)> precisa) : op_(std::move(op)), precisa_(std::move(precisa)) {}
    QString descricao() const override { return op_->descricao(); }
    void executa(Contexto &ctx) const override
    {
        if (precisa_(ctx))
            op_->executa(ctx);
    }
    void noModelo(Modelo &m) const override { op_->noModelo(m); }
    Op inversa() const override { return op_->inversa(); }
    Op op_;
    std::function<bool(Contexto &)> precisa_;
};

// Runs the data work after the operation, so it can use what the operation created. jaFeita is
// forwarded, so a caller that checks it skips both together; the data work does not show in the
// model.
class ComDados final : public Operacao {
public:
    ComDados(Op op, std::function<void(Contexto &)> dados) : op_(std::move(op)), dados_(std::move(dados)) {}
    QString descricao() const override { return op_->descricao(); }
    bool jaFeita(Contexto &ctx) const override { return op_->jaFeita(ctx); }
    void executa(Contexto &ctx) const override
    {
        op_->executa(ctx);
        dados_(ctx);
    }
    void noModelo(Modelo &m) const override { op_->noModelo(m); }
    Op inversa() const override { return op_->inversa(); }
    Op op_;
    std::function<void(Contexto &)> dados_;
};

// ctx.principal picks the operation at execution. Description, model and inverse follow the
// principal one, so what copia does differently appears in none of them.
class ConformeBanco final : public Operacao {
public:
    ConformeBanco(Op principal, Op copia) : principal_(std::move(principal)), copia_(std::move(copia)) {}
    QString descricao() const override { return principal_->descricao(); }
    void executa(Contexto &ctx) const override { (ctx.principal ? principal_ : copia_)->executa(ctx); }
    void noModelo(Modelo &m) const override { principal_->noModelo(m); }
    Op inversa() const override { return principal_->inversa(); }
    Op principal_, copia_;
};

// If antes throws, the operation is not run. The model sees the operation alone, not what antes
// did.
class DepoisDe final : public Operacao {
public:
    DepoisDe(std::function<void(Contexto &)> antes, Op op) : antes_(std::move(antes)), op_(std::move(op)) {}
    QString descricao() const override { return op_->descricao(); }
    void executa(Contexto &ctx) const override
    {
        antes_(ctx);
        op_->executa(ctx);
    }
    void noModelo(Modelo &m) const override { op_->noModelo(m); }
    Op inversa() const override { return op_->inversa(); }
    std::function<void(Contexto &)> antes_;
    Op op_;
};

EtapasReq montaEtapas()
{
    EtapasReq e;
    detalhe::etapasReq29(e);
    detalhe::etapasReq2925(e);
    detalhe::etapasReq40(e);
    detalhe::etapasReq50(e);
    detalhe::etapasReq60(e);
    detalhe::etapasReq614(e);
    detalhe::etapasReq618(e);
    detalhe::etapasReq625(e);
    detalhe::etapasReq630(e);
    return e;
}

// Runs the step's own operations through executaPasso, then its parts by recursion, each part with
// its own probe and messages. The connection is dereferenced unchecked, so it must exist by now.
void executaEtapaReq(const EtapaReq &e, int &flag, int modo, const QString &banco)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    Contexto ctx{c, nullptr, banco, bancoPrincipal(banco)};
    Corpo corpo;
    // The same probe goes into one of two slots, as sondaAntes says; without feita both stay
    // empty. The lambda refers to e and ctx, which outlive the executaPasso call below.
    if (e.feita)
        (e.sondaAntes ? corpo.sondaAntes : corpo.sondaDepois) = [&] { return e.feita(ctx); };
    for (const Op &op : e.ops)
        corpo.instrucoes << instrucao(op, ctx);
    executaPasso(e.passo, corpo, flag, modo, banco, c);
    for (const EtapaReq &parte : e.partes)
        if (flag == 0)
            executaEtapaReq(parte, flag, modo, banco);
}

// Own operations first, then each part depth-first: the order in which executaEtapaReq runs them,
// so model and database agree.
QVector<Op> todasOps(const EtapaReq &e)
{
    QVector<Op> ops = e.ops;
    for (const EtapaReq &p : e.partes)
        ops += todasOps(p);
    return ops;
}

} // namespace

const EtapasReq &etapasRequerimento()
{
    // Built at the first call and constant from then on, so pointers to its entries stay valid.
    static const EtapasReq e = montaEtapas();
    return e;
}

QHash<QString, Etapa> etapasConstruidasRequerimento()
{
    QHash<QString, Etapa> h;
    for (auto it = etapasRequerimento().cbegin(); it != etapasRequerimento().cend(); ++it) {
        // The callable keeps this pointer after the loop ends; that works because the entry lives
        // in the static table and not in a temporary.
        const EtapaReq *e = &it.value();
        h.insert(it.key(), [e](int &flag, int modo, const QString &banco) { executaEtapaReq(*e, flag, modo, banco); });
    }
    return h;
}

// A step named on several lines counts at its first mention only, and names without an entry in
// the table are passed over.
Cadeia cadeiaModeloRequerimento()
{
    const EtapasReq &etapas = etapasRequerimento();
    Cadeia out;
    QSet<QString> vistos;
    for (const LinhaCadeia &l : cadeiaRequerimento()) {
        QVector<Op> ops;
        for (const QVector<Item> *itens : {&l.antes, &l.passos, &l.aposCommit})
            for (const Item &i : *itens) {
                const auto it = etapas.constFind(i.nome);
                if (it == etapas.cend() || vistos.contains(i.nome))
                    continue;
                vistos.insert(i.nome);
                ops += todasOps(*it);
            }
        // A line that adds nothing makes no block, so it does not separate two lines of the same
        // version either.
        if (ops.isEmpty())
            continue;
        if (!out.isEmpty() && out.back().versao == l.versao)
            out.back().ops += ops;
        else
            out.push_back({l.versao, ops});
    }
    return out;
}

// The types are the earlier ones. diferencasPropriasReq looks each column up in the registry, so
// an entry no longer registered makes it throw.
const QVector<ColunaAnterior> &ligacoesManobraAnteriores()
{
    static const QVector<ColunaAnterior> c = {{"Manobra_bairro", "Cod_bairro", schema::SmallInt()},
                                              {"Manobra_logradouro", "Cod_logradouro", schema::SmallInt()},
                                              {"Manobra_roteiro", "Quadrante_zona", schema::VarChar(2)}};
    return c;
}

// Read by tabelaReqAnterior, colunaSoPrincipal and diferencasPropriasReq; a new entry changes the
// table's earlier form, the type a column is added with, and the list of differences.
const QVector<ColunaAnterior> &codigosReqAnteriores()
{
    static const QVector<ColunaAnterior> c = {{"DetalhamentoReq_Guias", "cod_ligacao", schema::SmallInt()},
                                              {"DetalhamentoReq_Guias", "cod_servico", schema::SmallInt()},
                                              {"REQUERIMENTO_OS", "cod_requerimento", schema::SmallInt()},
                                              {"REQUERIMENTO_OS", "cod_requerimento_OS", schema::SmallInt()},
                                              {"TIPO_REQUERIMENTO_MATERIAL_OS", "cod_requerimento", schema::SmallInt()},
                                              {"OS", "tipo_requerimento", schema::SmallInt()},
                                              {"OS_RELACIONAMENTO", "tipo_requerimento", schema::SmallInt()}};
    return c;
}

// Gives the table without its key, with the key columns nullable except dataprocarq of
// OS_COLETOR_OS, and with obs of OS_COLETORBAIXA_PROBL at 100 characters.
schema::Tabela tabelaColetorAnterior(const QString &nome, const QStringList &sem)
{
    schema::Tabela t = tabelaReq(nome, sem);
    for (schema::Coluna &c : t.colunas) {
        const bool dataDasOrdens = mesmoNome(t.nome, "OS_COLETOR_OS") && mesmoNome(c.nome, "dataprocarq");
        if (t.chave.contains(c.nome, Qt::CaseInsensitive) && !dataDasOrdens)
            c.notNull = false;
        if (mesmoNome(t.nome, "OS_COLETORBAIXA_PROBL") && mesmoNome(c.nome, "obs"))
            c.tipo = schema::VarChar(100);
    }
    // Cleared after the loop, which still needs the key to tell which columns to make nullable.
    t.chave.clear();
    return t;
}

// Compares the registry with tabelaColetorAnterior instead of keeping a list, so it follows
// changes in either. A NOT NULL key column is listed as table.column, while dataprocarq is not,
// because its earlier form is the same.
QStringList diferencasColetor()
{
    QStringList out;
    for (const char *nome : {"Os_coletor", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL"}) {
        const schema::Tabela t = tabelaReq(nome), antes = tabelaColetorAnterior(nome);
        if (!t.chave.isEmpty())
            out << t.nome + ": chave";
        for (const schema::Coluna &c : t.colunas) {
            const schema::Coluna *a = antes.coluna(c.nome);
            if (!a || a->notNull != c.notNull || !(a->tipo == c.tipo))
                out << t.nome + "." + c.nome;
        }
    }
    return out;
}

const QVector<ColunaNaoNula> &naoNulasReq()
{
    static const QVector<ColunaNaoNula> c = {
        {"Manobra_roteiro", "Tipo"},
        {"GrupoImpressaoFiltro_OS", "Descricao"},
        {"REQUERIMENTO_RequerenteAdicional", "num_requerimento"},
        {"REQUERIMENTO_RequerenteAdicional", "data_ref_requerimento"},
        {"REQUERIMENTO_RequerenteAdicional", "cod_ligacao"},
        {"REQUERIMENTO_RequerenteAdicional", "nome_requerente"},
        {"REQUERIMENTO_RequerenteAdicional", "data_solicitacao"}};
    return c;
}

// A table without entries comes back as registered. REQUERIMENTO_OS, for one, gets SmallInt for
// both cod_requerimento and cod_requerimento_OS.
schema::Tabela tabelaReqAnterior(const char *nome)
{
    schema::Tabela t = tabelaReq(nome);
    for (const ColunaAnterior &a : codigosReqAnteriores())
        if (mesmoNome(a.tabela, nome))
            for (schema::Coluna &c : t.colunas)
                if (mesmoNome(c.nome, a.coluna))
                    c.tipo = a.tipo;
    return t;
}

QStringList diferencasPropriasReq()
{
    QStringList out;
    // Names are taken from the registry, so the output has its spelling even where the lists above
    // use another case.
    for (const QVector<ColunaAnterior> *l : {&ligacoesManobraAnteriores(), &codigosReqAnteriores()})
        for (const ColunaAnterior &a : *l)
            out << tabelaReq(a.tabela).nome + "." + colunaReq(a.tabela, a.coluna).nome;
    out << nomesNaoNulas(schema::Banco::Requerim, naoNulasReq()) << diferencasColetor();
    // A search index missing (one that differs, it cannot mend).
    for (const schema::IndiceBusca &i : indicesBuscaRegistrados(schema::Banco::Requerim))
        out << QString::fromUtf8("índice %1: índice").arg(i.nome);
    return out;
}

QStringList colunasTardiasTrabalho()
{
    QStringList out{"Memo06", "Memo07"};
    for (int i = 13; i <= 20; ++i)
        out << QString("campo%1").arg(i);
    return out;
}

// Returns a copy the caller may change. An unknown table throws, but a name in sem that matches no
// column is ignored.
schema::Tabela tabelaReq(const QString &nome, const QStringList &sem)
{
    const schema::Tabela *t = schema::registro().busca(schema::Banco::Requerim, nome);
    if (!t)
        throw std::logic_error(("sem tabela no registro: " + nome).toStdString());
    schema::Tabela out = *t;
    for (const QString &c : sem)
        for (int i = 0; i < out.colunas.size(); ++i)
            if (mesmoNome(out.colunas[i].nome, c))
                out.colunas.remove(i--);
    return out;
}

schema::Coluna colunaReq(const QString &tabela, const QString &coluna)
{
    const schema::Tabela t = tabelaReq(tabela);
    const schema::Coluna *c = t.coluna(coluna);
    if (!c)
        throw std::logic_error(("sem coluna no registro: " + tabela + "." + coluna).toStdString());
    return *c;
}

schema::Coluna colunaReq(const QString &tabela, const QString &coluna, const schema::Tipo &tipo)
{
    schema::Coluna c = colunaReq(tabela, coluna);
    c.tipo = tipo;
    return c;
}

Op seNecessario(Op op, std::function<bool(Contexto &)> precisa)
{
    return std::make_shared<SeNecessario>(std::move(op), std::move(precisa));
}

Op comDados(Op op, std::function<void(Contexto &)> dados) { return std::make_shared<ComDados>(std::move(op), std::move(dados)); }

// The principal database gets the column as registered, filled with its default; the others get it
// nullable and without a default.
Op colunaSoPrincipal(const QString &tabela, const QString &coluna)
{
    schema::Coluna c = colunaReq(tabela, coluna);
    // A column with an earlier type is added with that type: OS.tipo_requerimento goes in as
    // SmallInt. This precedes the copy into solta, so both databases get the same type.
    for (const ColunaAnterior &a : codigosReqAnteriores())
        if (mesmoNome(a.tabela, tabela) && mesmoNome(a.coluna, c.nome))
            c.tipo = a.tipo;
    schema::Coluna solta = c;
    solta.notNull = false;
    solta.padrao.clear();
    return std::make_shared<ConformeBanco>(adicionaColuna(tabela, c, Preenchimento::padrao()), adicionaColuna(tabela, solta));
}

QVector<Op> colunasSoPrincipal(const QString &tabela, const QStringList &colunas)
{
    QVector<Op> ops;
    for (const QString &c : colunas)
        ops << colunaSoPrincipal(tabela, c);
    return ops;
}

Op depoisDe(std::function<void(Contexto &)> antes, Op op) { return std::make_shared<DepoisDe>(std::move(antes), std::move(op)); }

// Existing rows are dropped with the table and not carried over. The model sees just the creation.
// The name is captured by value because the operation outlives t.
Op recriaTabela(const schema::Tabela &t)
{
    const QString nome = t.nome;
    return depoisDe([nome](Contexto &ctx) {
        if (ctx.c.tableExists(nome))
            ctx.c.exec("DROP TABLE " + nome);
    }, criaTabela(t));
}

Op adicionaReq(const QString &tabela, const QString &coluna, const Preenchimento &p)
{
    return adicionaColuna(tabelaReq(tabela).nome, colunaReq(tabela, coluna), p);
}

// An unknown index name throws as soon as the operation is asked for, before anything runs on the
// database.
Op indiceReq(const QString &tabela, const QString &indice)
{
    const schema::Tabela t = tabelaReq(tabela);
    for (const schema::Indice &i : t.indices)
        if (i.nome.compare(indice, Qt::CaseInsensitive) == 0)
            return guardada(criaIndice(t.nome, i));
    throw std::logic_error(("sem índice no registro: " + tabela + "." + indice).toStdString());
}

Op porBanco(Op principal, Op copia) { return std::make_shared<ConformeBanco>(std::move(principal), std::move(copia)); }

// The probe captures the bare char pointers, not copies of the text, so tabela and coluna must
// live as long as the step; string literals do.
EtapaReq etapaColuna(const char *nome, const char *versao, const char *rotulo, const char *erro, const char *tabela, const char *coluna,
                   const Preenchimento &p)
{
    return {passo(nome, versao, rotulo, erro), {adicionaReq(tabela, coluna, p)},
            [=](Contexto &ctx) { return ctx.c.columnExists(tabela, coluna); }, true};
}

// The first column is the step itself and the others become its parts. Each has its own probe, so
// a rerun after an interruption adds just the columns still missing. No columns gives an empty
// step.
EtapaReq etapaColunas(const char *nome, const char *versao, const QVector<const char *> &rotulos, const char *erro, const char *tabela,
                 const QVector<QPair<const char *, Preenchimento>> &cols)
{
    EtapaReq primeira;
    for (int i = 0; i < cols.size(); ++i) {
        // The last label serves the remaining columns: two labels and four columns use labels 0,
        // 1, 1, 1. At least one label is required, or the index would be -1.
        EtapaReq parte = etapaColuna(nome, versao, rotulos[qMin(i, int(rotulos.size()) - 1)], erro, tabela, cols[i].first, cols[i].second);
        if (i == 0)
            primeira = parte;
        else
            primeira.partes.push_back(parte);
    }
    return primeira;
}

// Gives -1 when the table or column is missing and 0 when its type has no model counterpart. A
// "narrower than n" test is therefore also true in those cases, for any positive n.
int larguraColuna(db::Connection &c, const QString &tabela, const QString &coluna)
{
    const auto t = leTabela(c, tabela);
    const ColunaLida *col = t ? t->coluna(coluna) : nullptr;
    if (!col)
        return -1;
    return col->tipoModelo ? col->tipoModelo->tamanho : 0;
}

} // namespace upgrade
