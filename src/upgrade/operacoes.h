#pragma once
// Schema changes as typed operations. Each one renders its statements for
// the connection's backend, changes the model alongside, and knows its
// inverse: it carries what it removes (a dropped table's or column's
// definition, a column's former type, a former key), so a chain of them can
// be undone on the model (the baseline) or on a database.
//
// SQLite cannot change a column's type, nullability or default, nor a key,
// nor drop an indexed column: those rebuild the table (_tmp_<t>_new, copy,
// count, rename) and re-make its indexes, identity trigger, triggers and the
// views that read it, all inside the caller's transaction. PostgreSQL alters
// in place (ALTER COLUMN ... TYPE ... USING), dropping and re-making the
// views that read the column.
//
// SQL text comes only from declared names and fixed expressions; values are
// bound.

#include "upgrade/modelo.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace upgrade {

struct Contexto {
    db::Connection &c;
    Modelo *modelo = nullptr; // changed alongside when given
    QString banco;            // the database being upgraded
    bool principal = true;    // the default-name database (see bancoPrincipal)
};

// The default-name database of its kind: "CONTAS", or "REQUERIM" /
// "REQUERIM.MDB" (trimmed, any case). Month-closing copies are not.
bool bancoPrincipal(const QString &nome);

class Operacao;
using Op = std::shared_ptr<const Operacao>;

class Operacao {
public:
    virtual ~Operacao() = default;
    virtual QString descricao() const = 0;
    // The statements; the model is not touched.
    virtual void executa(Contexto &ctx) const = 0;
    // The model as the statements leave it. Throws db::Error when the model
    // does not hold what the operation says it finds (a dropped column's
    // definition, a former type).
    virtual void noModelo(Modelo &m) const = 0;
    // Null when nothing undoes it (a data hook without an inverse).
    virtual Op inversa() const = 0;
    // Whether the database already shows it done (the guard's probe).
    virtual bool jaFeita(Contexto &ctx) const;

    // Guarded operations pass over themselves when the probe finds them done.
    bool guardada() const { return guardada_; }
    void guarda() { guardada_ = true; }
    // Statements (unless guarded and done), then the model.
    void aplica(Contexto &ctx) const;

protected:
    bool guardada_ = false;
};

// Marks an operation as guarded by its probe.
Op guardada(std::shared_ptr<Operacao> op);

// How a new column's old rows are filled.
struct Preenchimento {
    enum Tipo { Nenhum, PadraoSempre, PadraoPrincipal, Atualiza };
    Tipo tipo = Nenhum;
    QString expressao; // Atualiza: fixed SQL expression; '?' marks take `valores`
    db::Binds valores;
    static Preenchimento nenhum() { return {}; }
    static Preenchimento padrao() { return {PadraoSempre, {}, {}}; }
    // Default in the default-name database's old rows only; elsewhere they stay NULL.
    static Preenchimento padraoSoPrincipal() { return {PadraoPrincipal, {}, {}}; }
    static Preenchimento atualiza(const QString &expressao, const db::Binds &valores = {}) { return {Atualiza, expressao, valores}; }
};

// A column's change: its new and its former definition (same name).
struct Mudanca {
    schema::Coluna nova;
    schema::Coluna anterior;
    bool assumida = false; // the former type is the narrowest the data allows, not a known one
};

// What one column of a rebuilt table is copied from: a fixed expression
// over the old table's columns.
using MapaCopia = QVector<QPair<QString, QString>>;

std::shared_ptr<Operacao> criaTabela(const schema::Tabela &t);
std::shared_ptr<Operacao> apagaTabela(const schema::Tabela &anterior);
std::shared_ptr<Operacao> adicionaColuna(const QString &tabela, const schema::Coluna &c,
                                         const Preenchimento &p = Preenchimento::nenhum());
// `indices`: the indexes over the column that go with it.
std::shared_ptr<Operacao> removeColuna(const QString &tabela, const schema::Coluna &anterior,
                                       const QVector<schema::Indice> &indices = {});
std::shared_ptr<Operacao> alteraColunas(const QString &tabela, const QVector<Mudanca> &mudancas);
std::shared_ptr<Operacao> alteraColuna(const QString &tabela, const schema::Coluna &nova, const schema::Coluna &anterior,
                                       bool assumida = false);
std::shared_ptr<Operacao> renomeiaColuna(const QString &tabela, const QString &de, const QString &para);
// An empty key removes it; `anterior` empty: the table had none.
std::shared_ptr<Operacao> defineChave(const QString &tabela, const QStringList &colunas, const QStringList &anterior);
std::shared_ptr<Operacao> criaIndice(const QString &tabela, const schema::Indice &i);
std::shared_ptr<Operacao> apagaIndice(const QString &tabela, const schema::Indice &anterior);
// The table made again as `nova` from `anterior`; `mapa` empty: columns of
// the same name are copied.
std::shared_ptr<Operacao> reconstroi(const schema::Tabela &nova, const schema::Tabela &anterior, const MapaCopia &mapa = {});
std::shared_ptr<Operacao> semeia(const QVector<Semente> &linhas);
std::shared_ptr<Operacao> removeSementes(const QVector<Semente> &linhas);
// A menu row (positions Item, SubItem1..6); when its place is taken, the
// entry goes after the last sibling on its own level (+10). A row of that
// system and name already there: nothing.
std::shared_ptr<Operacao> linhaMenu(const QString &sistema, const QVector<int> &posicoes, const QString &nomeMenu,
                                    const QString &nomeForm, const QString &descricao);
// A ControleTelas row of the database: always written, or only when empty.
// `anterior`: the value it replaces, written back by the inverse; without
// one the inverse removes the row.
std::shared_ptr<Operacao> configuracao(const QString &sistema, const QString &tela, int indice, const QString &valor,
                                       bool soQuandoVazio = false, const std::optional<QString> &anterior = std::nullopt);
// Work done once: `obra` runs unless the mark (ControleTelas row "S") is set, then the mark is set.
std::shared_ptr<Operacao> marcaUnica(const QString &sistema, const QString &tela, int indice, const QString &nome,
                                     std::function<void(Contexto &)> obra);
// A view: its text is the registry's when the registry declares the view
// (an own text then is refused), else `sql`. A text may hold the system
// key's mark (schema::kMarcaSistema).
std::shared_ptr<Operacao> criaVisao(schema::Banco banco, const QString &nome, const QString &sql = {});
std::shared_ptr<Operacao> apagaVisao(schema::Banco banco, const QString &nome, const QString &sql = {});
// A view of an older text than the registry's, which a later version
// replaces (trocaVisao).
std::shared_ptr<Operacao> criaVisaoAnterior(schema::Banco banco, const QString &nome, const QString &sql);
// The view made again with the registry's text over its older one.
std::shared_ptr<Operacao> trocaVisao(const QString &nome, const QString &anterior);
std::shared_ptr<Operacao> criaFuncao(const Funcao &f);
std::shared_ptr<Operacao> apagaFuncao(const Funcao &anterior);
std::shared_ptr<Operacao> criaGatilho(const Gatilho &g);
std::shared_ptr<Operacao> apagaGatilho(const Gatilho &anterior);
// A search index of the registry, where missing (its inverse drops it).
std::shared_ptr<Operacao> criaIndiceBusca(const schema::IndiceBusca &i);
// One an earlier installation made and nothing reads, where it is.
std::shared_ptr<Operacao> apagaIndiceBusca(const schema::IndiceBusca &i);
// Data work in C++ (conversions); `desfaz` may be empty.
std::shared_ptr<Operacao> gancho(const QString &nome, std::function<void(Contexto &)> faz,
                                 std::function<void(Contexto &)> desfaz = {});

// What differs between two definitions of a table ("" when none), `a`
// named first.
QString diferencaTabela(const schema::Tabela &a, const schema::Tabela &b, const QString &nomeA, const QString &nomeB);

} // namespace upgrade
