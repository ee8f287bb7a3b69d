#pragma once
// The rows a new work order is born with, written the same way by the issue
// window and the monitoring panel: the OS row, one empty answer row per
// inspection question of the request type, the empty additional rows its
// section codes ask for, and the request stamped on the customer's
// additional data. Every statement runs on the connection given, the one
// holding the caller's transaction; tables of the accounts database are
// reached through it too, so everything commits or rolls back together.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace rq {

// The section codes of a request type's tipo_os that create rows.
struct SecoesOS {
    bool s04 = false, s06 = false, s07 = false, s08 = false, s10 = false, s12 = false, s13 = false, s25 = false;
    static SecoesOS de(const QString &tipoOS);
};

// A nature that is neither an inspection nor a budget: such an order gets
// the additional rows and the customer stamp.
bool NaturezaComAdicionais(const QString &natureza);

// True when the request already has that work order.
bool ExisteOSRequerimento(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint32 numOS,
                          qint16 anoOS);

// What a save writes in the new OS row in place of the usual values.
struct ColunasLinhaOS {
    QString observacao = " ";
    QDateTime baseEmissao;             // invalid: the emission day
    std::optional<QString> hidrometro; // none: the connection request's meter
    bool soSeNova = false;             // only when the request has no such order yet
    bool emLote = false;               // through the connection's batch (the caller checked it is new)
};

// The open OS row (dv_os from Calcula_DVOS, execution dates the server's
// zero date, the connection request's meter). False when `soSeNova` found
// the order there already (nothing written).
bool InsereLinhaOS(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint32 numOS, qint16 anoOS,
                   const QString &natureza, const QDateTime &emissao, const ColunasLinhaOS &col = {});

// INSERT of one row unless a row of `tabela` meets `condicao`: the check and
// the write in one statement. Gives the rows written (0 or 1).
int InsereSeFalta(db::Connection &c, const QString &tabela, const QStringList &colunas, const db::Binds &valores,
                  const QString &condicao, const db::Binds &bindsCondicao);

// One OS_Adicional08 row per inspection question of the request type.
void InsereRespostasVistoriaOS(db::Connection &c, int codTipo, qint32 numOS, qint16 anoOS);
// The type's inspection questions (cod_CadVistoria, ordemexibicao), in order;
// a batch reads them once per type and writes every order from them.
db::Rows QuestoesVistoriaOS(db::Connection &c, int codTipo);
void InsereRespostasVistoriaOS(db::Connection &c, const db::Rows &questoes, qint32 numOS, qint16 anoOS);

// How leituraUltima of OS_Adicional01 keeps the connection's last reading:
// the whole nineteen characters, or the reading and the date only.
enum class UltimaLeituraOS { Inteira, LeituraEData };

// What a run of many orders reads of their connections, read for a set of
// them at once: an order finds its connection's rows here in place of a
// statement of its own. None of it is written by the run.
struct LigacoesLidasOS {
    QSet<qint32> ligacoes;                          // connections read
    QSet<QString> meses;                            // months read for them
    QHash<qint32, db::Rows> usuario;                // as LigacaoLidaOS::usuario
    QHash<QPair<qint32, QString>, db::Rows> leitura; // as LigacaoLidaOS::leituraMes
    QHash<QPair<qint32, QString>, db::Rows> consumo; // the month's consumo_medido
    QHash<qint32, QVariant> grade;                  // the route's grade; absent without a route
    bool temLigacao(qint32 cod) const { return ligacoes.contains(cod); }
    bool temMes(qint32 cod, const QString &ref) const { return ligacoes.contains(cod) && meses.contains(ref); }
};

// The numbers above a run's first order that rows of its tables held when
// it began (in a year): a new order's rows are then written without a check
// per row, the run being the one that takes new numbers from there on.
struct NumerosOcupadosOS {
    qint16 ano = 0;
    QMultiHash<qint32, QPair<qint32, QString>> os; // num_os -> its request
    QHash<QString, QSet<qint32>> adicionais; // table (upper case) -> num_os; OS_ADICIONAL03: indice 0
    QSet<QPair<qint32, int>> adicional09;     // (Num_os, Tipo)
    // Reads them for `ano` above `desde`, in one statement.
    static NumerosOcupadosOS le(db::Connection &c, qint16 ano, qint32 desde);
};

// What an order's rows read of its connection, each read once on first use:
// the additional rows and the print rows of one order share it. The
// customer's row carries every column either prints; the month's reading is
// the reading service's row of a month (one at most by key) that is not
// cancelled. Empty without a connection.
class LigacaoLidaOS {
public:
    LigacaoLidaOS(db::Connection &c, qint32 codLigacao, const LigacoesLidasOS *lote = nullptr)
        : c_(c), codLigacao_(codLigacao), lote_(lote)
    {
    }
    const db::Rows &usuario();
    // leitura, ocorrencia, data_leitura
    const db::Rows &leituraMes(const QString &ref);
    // The run's reads of many connections, when it keeps them.
    const LigacoesLidasOS *lote() const { return lote_; }

private:
    db::Connection &c_;
    qint32 codLigacao_;
    const LigacoesLidasOS *lote_;
    std::optional<db::Rows> usuario_;
    QString refLeitura_;
    std::optional<db::Rows> leitura_;
};

// The additional rows of sections 04, 06, 10, 07, 08 and 12 that the order
// does not have yet, filled from the connection where it has one (`lida`:
// the caller's reads of it, when it keeps them for the print rows).
// With `ocupados` the rows go through the connection's batch, checked
// against it (and the numbers written are added to it).
void InsereAdicionaisOS(db::Connection &c, const SecoesOS &s, qint32 codLigacao, const QString &refAtual,
                        qint32 numOS, qint16 anoOS, UltimaLeituraOS ultima, LigacaoLidaOS *lida = nullptr,
                        NumerosOcupadosOS *ocupados = nullptr);

// The conflict target of the one DadosAdicionaisUsuario row per connection
// (a unique index on positive codes), for an insert that may find it.
inline const QString kConflitoLigacao = QStringLiteral("ON CONFLICT (cod_ligacao) WHERE cod_ligacao > 0");

// The request stamped on the connection's DadosAdicionaisUsuario row (added
// when missing). A request without a connection stamps nothing.
// With `comLinha` (the connections known to have the row: read by the
// caller, or stamped since) a missing row goes through the connection's batch.
void CarimbaDadosAdicionaisOS(db::Connection &c, qint32 codLigacao, qint32 numRequerimento, const QString &dataRef,
                              QSet<qint32> *comLinha = nullptr);

} // namespace rq
