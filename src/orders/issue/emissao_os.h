#pragma once
// The first issue of one request's work orders: the print-group tests, the
// release gate, the nature of each order (one per connection kind, or one
// for all), the OS row and its satellite rows, the inspection charge, the
// print rows and the request's next state.
//
// Everything runs inside the caller's open transaction on the connection
// given (the one holding it; the accounts-side rows, the customer stamp and
// the notice queue, go through it too) and under a savepoint of its own:
// a request that fails or is interrupted leaves nothing written, and the
// caller rolls the whole run back on `vInterrompido`. No message box is
// shown while the transaction holds the work-order counter: the messages
// wait in `avisos` for the caller to show once the transaction is over.

#include "orders/gravacao_os.h"
#include "orders/issue/tabela_impressao_os.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace rq {

// The items selected in the issue window's lists; an empty list does not filter.
struct FiltroListasOS {
    QList<int> grupos;       // print groups (origem_os)
    QList<int> subgrupos;    // print subgroups (origem_os_sub)
    QList<int> tipos;        // request type codes
    QList<int> gruposBairro; // district filter groups
};

struct AvisoEmissao {
    QString texto;
    int estilo = 64;
};

// The request type as the issue reads it.
struct TipoRequerimentoOS {
    int cod = 0;
    int tipo = 0;
    QString descricao, emite_os, emite_vistoria, tipo_os, corte_relig, bloqueia;
    int origem_os = 0, origem_os_sub = 0;
    qint32 cod_servicoVistoria = 0;
    QStringList secoes;     // the data codes of tipo_os
    db::Rows questoes;      // inspection questions (cod_CadVistoria, ordemexibicao)
    // Inspections the type foresees (first two characters of emite_vistoria).
    int vistorias() const;
};

// What a run reads for a set of its requests at once (see LeLoteEmissaoOS).
struct LoteEmissaoOS {
    LigacoesLidasOS ligacoes;
    QSet<QPair<qint32, QString>> requerimentos;               // the requests read
    QHash<QPair<qint32, QString>, QString> hidrometros;       // the connection request's meter
    QHash<QPair<qint32, QString>, db::Rows> vistorias;        // refused inspections, latest first
    // The customers' additional data the print rows read (the layout's
    // columns, after the connection), by connection; none without such columns.
    std::optional<QStringList> colunasAdicionais;
    QHash<qint32, db::Row> adicionais;
    // The connections whose additional-data row is known to be there: read
    // with the set (when its types stamp it) or stamped since.
    std::optional<QSet<qint32>> comAdicionais;
};

struct ContextoEmissao {
    // The request being issued (its Requerimento row) and the run's settings.
    db::Row requerimento;
    qint32 vNumOS = 0; // last number drawn; each order takes the next
    qint16 vAnoOS = 0;
    QString vRefAtual; // processing month, yyyymm
    QString OS_divide_natureza = "N";
    FiltroListasOS filtro;
    TabelaImpressaoOS impressao;
    bool vUsaSMS = false, vUsaEmail = false;
    bool vUsaReqRemoto = false, vImprimirOS_reqRemoto = false;

    // State of the run.
    bool vInterrompido = false;
    bool vHaImpressao = false;
    bool vReqRemotoNaFila = false;
    QList<AvisoEmissao> avisos;
    QString falha; // the failure that interrupted the run

    // State of the request being handled.
    bool vDadoOS04 = false, vDadoOS06 = false, vDadoOS07 = false, vDadoOS08 = false, vDadoOS10 = false,
         vDadoOS12 = false, vDadoOS13 = false, vDadoOS25 = false;
    QString vNatureza;
    int vNumVistoria = 0;
    QString vTextoVistoria;
    bool vNaturezaVistoria = false;
    int tipoLigacaoLido = -1; // connection kind handled last; -1 none
    int osCriadas = 0;        // orders handled for this request

    // Types read in this run, by code (nullopt: not registered). A type does
    // not change under the run's transaction, and a long run would otherwise
    // read the same row for every request.
    QHash<int, std::optional<TipoRequerimentoOS>> tiposLidos;

    // Kept by a run over a list of requests: what it read for the next ones,
    // and the numbers above its first order held when it began. Their new
    // orders' rows go through the connection's batch.
    std::optional<LoteEmissaoOS> lote;
    std::optional<NumerosOcupadosOS> ocupados;
};

// Reads for the requests `reqs[de]` on (as many as one read binds) what
// their orders read each (ctx.lote).
void LeLoteEmissaoOS(db::Connection &c, ContextoEmissao &ctx, const db::Rows &reqs, int de);

// Handles the request of `ctx` (see the header comment).
void Atualiza_Tabelas(db::Connection &c, ContextoEmissao &ctx);
// The same steps without a savepoint of their own, for a run that rolls
// back whole when one request fails; failures throw db::Error.
void TrataRequerimentoOS(db::Connection &c, ContextoEmissao &ctx);

// Creates the work orders of a connection request, by connection kind.
void Busca_Natureza(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo);
// Takes the next number and creates (or, when it exists, prints) the order
// of vNatureza.
void Atualiza_OS(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo);
// Adds the type's inspection service to the request's budget.
void Adiciona_Servico(db::Connection &c, ContextoEmissao &ctx, const TipoRequerimentoOS &tipo);

// The list tests, in order (group, subgroup, type, district group); an empty
// list does not filter.
bool PassaListasOS(db::Connection &c, const FiltroListasOS &f, int origem, int origemSub, int codTipo,
                   qint32 numRequerimento, const QString &dataRef);
// True when the request's service street lies in one of the district filter groups.
bool Verifica_FiltroBairro(db::Connection &c, const QList<int> &gruposBairro, qint32 numRequerimento,
                           const QString &dataRef);
// True when the request and its type both block a new inspection.
bool Verifica_BloqueioVistoria(db::Connection &c, int codTipo, const QString &bloqueiaRequerimento);

// Shows the waiting messages ("Controle de Dados") and empties the list.
void MostraAvisosEmissao(ContextoEmissao &ctx);

} // namespace rq
