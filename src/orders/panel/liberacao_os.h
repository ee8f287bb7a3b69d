#pragma once
// The liberation of one request from the monitoring panel: the panel's
// selections, the sections its work order carries, the nature of each work
// order (one per connection type, or one for all), the work orders with
// their rows, and the request's next state. Also the inspection counts the
// panel, the closing and the consultation windows ask for.
//
// The panel fills a `ContextoLiberacao` and calls `Atualiza_Tabelas` inside
// its own open transaction, on the connection that holds it; every write
// (accounts-side rows too) goes through that connection. No message box is
// shown there: the messages wait in `avisos`, and a database failure sets
// `vFalhaProcesso` with its text in `falha`, for the panel to roll back and
// then show.

#include "orders/issue/emissao_os.h"
#include "orders/gravacao_os.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace rq::painel {

// What a run of liberations reads once: the request types and their
// inspection questions (a run lasts seconds; the registers do not change
// under it).
struct LidosLiberacao {
    QHash<int, std::optional<db::Row>> tipos;
    QHash<int, db::Rows> questoes;
};

struct ContextoLiberacao {
    // Filled by the panel.
    db::Row requerimento;        // the Requerimento row being liberated
    QString textoLinhaGrade;     // column 5 of the grid's current row
    QList<int> gruposImpressao;  // selected items of LstOrigem_OS (their codes)
    QList<int> subgruposImpressao; // selected items of LstSubOrigem_OS
    bool porGrupoBairro = false; // ChkPorGrupoBairro
    int grupoBairro = 0;         // code at the start of CmbGrupoOSBairro
    QString vOS_divide_natureza = "N";
    bool vVistoriaPorGrupo = false;
    bool vEnviaSMS = false, vEnviaEmail = false;
    QString vDataRefAtual;       // processing month, yyyymm
    qint32 vNumeroOS = 0;        // last number drawn; each order takes the next
    qint16 vAnoDaOS = 0;
    // A number of vAnoDaOS proved free under the counter's hold (0: none).
    qint32 vNumeroLivre = 0;
    LidosLiberacao *lidos = nullptr; // the run's reads; none: read each time
    // The request's state the screen read before asking the clerk; the
    // release refuses a request moved since (none: the grid row alone).
    std::optional<int> situacaoVista;

    // Worked out here.
    int vDigitoOS = 0;
    QString vNatureza;
    int vNumVistoria = 0;
    SecoesOS secoes;
    QString vOSGeradas;          // one line per order created
    bool vFalhaProcesso = false;
    QString falha;               // the database failure, when there was one
    QList<AvisoEmissao> avisos;
};

// Liberates the request of `ctx` (see the header comment).
void Atualiza_Tabelas(db::Connection &c, ContextoLiberacao &ctx);
// True when the request's service street lies in a district of the group.
bool Verifica_GrupoBairro(db::Connection &c, int grupo, qint32 numRequerimento, const QString &dataRef);

// Creates the work orders of a connection request, per connection type or
// one for all; `tipo` is its Tipo_requerimento row.
void Busca_Natureza(db::Connection &c, ContextoLiberacao &ctx, const db::Row &tipo);
// The nature the next work order of the request would get; empty when none
// or in "N" mode. Creates nothing; may set ctx.vNumVistoria.
QString Busca_NaturezaVerificacao(db::Connection &c, ContextoLiberacao &ctx, const db::Row &requerimento,
                                  const db::Row &tipo);
// Creates the next work order of the request with ctx.vNatureza.
void Atualiza_OS(db::Connection &c, ContextoLiberacao &ctx, const db::Row &tipo);

// Whether the request still has an inspection work order to liberate.
bool Existe_VistoriaPendente(db::Connection &c, const QString &vOS_divide_natureza, qint32 numRequerimento,
                             const QString &dataRef);
// Whether an inspection-approved connection request has every inspection of
// each connection type executed.
bool Vistorias_Concluidas(db::Connection &c, const QString &vOS_divide_natureza, qint32 numRequerimento,
                          const QString &dataRef);
// The type's description, marked " (VISTORIA)" while an inspection-issuing
// request has no inspection work order yet.
QString Descricao_TipoVistoria(db::Connection &c, const QString &descricao, int tipoRequerimento,
                               qint32 numRequerimento, const QString &dataRef);

// Inspections per connection type of the request, counted over its work
// orders whose nature names the type: open ones (situacao not '3' nor '5'),
// or executed ones ('3'). One entry per connection type.
enum class ContagemVistoria { Abertas, Executadas };
QList<int> ContaVistoriasPorTipo(db::Connection &c, ContagemVistoria variante, qint32 numRequerimento,
                                 const QString &dataRef);

// Shows the waiting messages ("Controle de Dados") and empties the list.
void MostraAvisosLiberacao(ContextoLiberacao &ctx);

} // namespace rq::painel
