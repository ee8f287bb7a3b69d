#pragma once
// The request database's upgrade steps as data: each step is its row of
// texts and its operations, run in the step frame on the request
// connection. The same operations, taken once each in the order the
// request chain first runs them, are that database's chain of the model,
// so the baseline, the fold at any version and the physical upgrade come
// from one source.

#include "upgrade/linhabase.h"
#include "upgrade/atalhos_etapa.h"
#include "upgrade/nao_nulas.h"
#include "upgrade/passo.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

namespace upgrade {

struct EtapaReq {
    Passo passo;
    QVector<Op> ops;
    // After the status text: true when the step finds its work done.
    std::function<bool(Contexto &)> feita = {};
    bool sondaAntes = false; // `feita` asked before the status text: nothing shown
    // Further parts of the step, each with its own texts and probe, run
    // in order while the flag stays 0.
    std::vector<EtapaReq> partes = {};
};
using EtapasReq = QHash<QString, EtapaReq>;

// The outside firm's report trigger (on PostgreSQL also its function): the
// 6.0.28 block rewrites it where the firm made it; no installation makes it,
// so the model check passes over it.
inline const QString kGatilhoFirma = "baixa_os_integrada";

// Every request step built, by name.
const EtapasReq &etapasRequerimento();
// The built steps as the driver calls them, by name (looked up beside the
// accounts steps; a step registered under the same name wins).
QHash<QString, Etapa> etapasConstruidasRequerimento();
// The operations of the built steps in the order the request chain first
// runs them, one block per version.
Cadeia cadeiaModeloRequerimento();

// The columns the later blocks add to every request work table.
QStringList colunasTardiasTrabalho();
// The request database's definition of a table or column in the registry
// (the installation's shape); `sem`: columns later blocks add.
schema::Tabela tabelaReq(const QString &nome, const QStringList &sem = {});
schema::Coluna colunaReq(const QString &tabela, const QString &coluna);
// The registry's column with another type (a width a later block changes).
schema::Coluna colunaReq(const QString &tabela, const QString &coluna, const schema::Tipo &tipo);

// The manoeuvre place links as 6.0.00 made them, narrower than the keys
// they hold; our own last block widens them to the registry's types.
struct ColunaAnterior {
    const char *tabela, *coluna;
    schema::Tipo tipo;
};
const QVector<ColunaAnterior> &ligacoesManobraAnteriores();
// The request-type, service and connection codes some request tables hold
// narrower than their keys, as the steps made them; widened by that block too.
const QVector<ColunaAnterior> &codigosReqAnteriores();
// A request table as its step makes it: those codes with their former types.
schema::Tabela tabelaReqAnterior(const char *nome);
// A collector table as 4.0.07 makes it, without `sem` (columns later blocks
// add): no key, its key columns nullable (the batch date of the orders
// excepted), the problem remark 100 long. Our own last block brings it to
// the registry's shape.
schema::Tabela tabelaColetorAnterior(const QString &nome, const QStringList &sem = {});
// The collector tables' columns and keys that block mends.
QStringList diferencasColetor();
// Columns the registry has NOT NULL that older installations of ours made
// nullable; that block makes them NOT NULL where no row holds NULL there.
const QVector<ColunaNaoNula> &naoNulasReq();
// What that block mends after the last version's check ("table.column").
QStringList diferencasPropriasReq();

// An operation that runs only when `precisa` answers true on the database
// (a width or data guard); the model changes either way.
Op seNecessario(Op op, std::function<bool(Contexto &)> precisa);
// An operation followed, in the same run, by data work (a conversion tied
// to a widening runs only when the widening does).
Op comDados(Op op, std::function<void(Contexto &)> dados);
// A column the default-name database gets as the registry declares it and
// filled with its default; any other database (a month-closing copy) gets it
// nullable, without default, left NULL.
Op colunaSoPrincipal(const QString &tabela, const QString &coluna);
QVector<Op> colunasSoPrincipal(const QString &tabela, const QStringList &colunas);
// `principal` on the default-name database, `copia` elsewhere; the model follows `principal`.
Op porBanco(Op principal, Op copia);
// `antes` then the operation, in the same run.
Op depoisDe(std::function<void(Contexto &)> antes, Op op);
// A work table dropped (rows and all) when there, then created.
Op recriaTabela(const schema::Tabela &t);
// The registry's column added to a request table.
Op adicionaReq(const QString &tabela, const QString &coluna, const Preenchimento &p = Preenchimento::nenhum());
// The registry's index of a request table, made where missing.
Op indiceReq(const QString &tabela, const QString &indice);
// The declared width of a text column; -1 when the column is missing.
int larguraColuna(db::Connection &c, const QString &tabela, const QString &coluna);

// A step that adds one registry column where missing (asked before the
// caption), filled as `p` says.
EtapaReq etapaColuna(const char *nome, const char *versao, const char *rotulo, const char *erro, const char *tabela,
                     const char *coluna, const Preenchimento &p);
// Several columns of one step, each guarded and captioned on its own.
EtapaReq etapaColunas(const char *nome, const char *versao, const QVector<const char *> &rotulos, const char *erro,
                      const char *tabela, const QVector<QPair<const char *, Preenchimento>> &cols);
// A step's row of texts.
using atalhos::passo;

namespace detalhe {
// One file of steps adds its own.
void etapasReq29(EtapasReq &e);
void etapasReq40(EtapasReq &e);
void etapasReq2925(EtapasReq &e);
void etapasReq50(EtapasReq &e);
void etapasReq60(EtapasReq &e);
void etapasReq614(EtapasReq &e);
void etapasReq618(EtapasReq &e);
void etapasReq625(EtapasReq &e);
void etapasReq630(EtapasReq &e);
} // namespace detalhe

} // namespace upgrade
