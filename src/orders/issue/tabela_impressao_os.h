#pragma once
// The print work table of work orders: a per-window table of the layout of
// TEMPORARIOREQ4 that the work-order templates read. Three row kinds, told
// by valor15: 1 a work order, 2 a customer's additional field (or one option
// of a choice field), 3 the order's connection. Every writer takes the
// table's state, so the issue window, the monitoring panel and the
// supervision print a single order through the same rows. All run on the
// connection given (the one holding the caller's transaction) and throw
// db::Error on failures.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVector>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace rq {

class LigacaoLidaOS;
struct LigacoesLidasOS;

struct TabelaImpressaoOS {
    QString nome;                 // the table, in the request database
    qint32 vIndice = 0;           // number of the last row written
    QString os_form_grande = "N"; // "3": the last six readings are printed
    bool vImprimeGeo = false;     // map images may be printed
    bool chkImprimirGeo = false;  // and the clerk asked for them
    bool EconomiasNaOS = false;   // the customer's economies go on the order
    bool vImprimeCanhoto = false;
    bool vHaDadosAdicionais = false;
    // "ERROR: ..." of each map picture that could not be read; the caller
    // shows them once its transaction is over.
    QStringList errosMapa;
    // [item][reading]: item 0 reading, 1 date, 2 occurrence code, 3 its text,
    // 4 measured consumption, 5 the usuario reading column; reading 0 newest.
    std::array<std::array<QString, 6>, 6> vUltimasLeituras;

    // Kept while the table serves one run (OS_Impressao resets them when it
    // empties the table): the additional-data layout, read once, and the
    // orders whose connection row is written, known once the table was emptied.
    struct CampoAdicionalOS {
        QString campo, tipo, itens;
        int indice = 0;
        bool naTabela = false; // a plain name the customer table has as a column
    };
    std::optional<QVector<CampoAdicionalOS>> layoutAdicionais;
    bool lotesConhecidos = false;
    QSet<QPair<qint32, qint16>> lotesGravados;
    void reiniciaRun()
    {
        vIndice = 0;
        layoutAdicionais.reset();
        lotesConhecidos = true;
        lotesGravados.clear();
    }
};

// What the work-order row needs of its request and order.
struct DadosLinhaOS {
    qint32 numRequerimento = 0;
    QString dataRef;
    int tipoRequerimento = 0;
    qint32 codLigacao = 0;
    QVariant dataRequerimento;
    bool religacao = false; // the type's corte_relig is "R"
    // The panel's and the supervisor's forms put the last cut before the
    // notes; the issue's after them.
    bool corteAntes = false;
    qint32 numOS = 0;
    qint16 anoOS = 0;
    std::optional<QStringList> secoesTipo; // the type's data codes, when the caller has read them
    bool debitos = true; // the notes may list the connection's debts (the panel's never do)
    // The form of an order without request: the month's reading as "date -
    // reading - consumption" (empty without one), and the work-order row
    // carries the plot text and the connection code.
    bool semRequerimento = false;
    // Municipality codes the route grade is restricted to (the operator's
    // restriction, which only the orders without request apply to it).
    std::optional<QString> municipiosGrade;
    // The caller's reads of the connection, shared with the order's
    // additional rows; none: the rows read it themselves.
    LigacaoLidaOS *lida = nullptr;
    // The request's refused inspections (natureza, data_os_termino,
    // observacao, num_os, ano_os), latest first, when the caller read them
    // for many requests at once; none: the notes read them.
    const db::Rows *vistorias = nullptr;
};

// Reading grade of the connection's route for the work-order row: two
// digits, "-" for no connection, no route or grade 0.
QString Busca_GradeOS(db::Connection &c, qint32 codLigacao);

// Order of the month's reading text: the issue's "reading - date", or the
// orders without request's "date - reading", which is empty without a
// connection or a reading.
enum class TextoLeituraOS { LeituraData, DataLeitura };

// Adds the work-order row (valor15 1), then the connection row
// (PreencheCadLote). `grade` comes from Busca_GradeOS.
void Grava_LinhaOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, const QString &grade);
// The same, reading the grade itself (once for both rows).
void Grava_LinhaOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d);

// The work-order row of a reprint, without its connection row: no grade,
// and the month's reading and the readings lines only `comLeituras` (the
// orders without request go without them).
void Grava_LinhaReimpressaoOS(db::Connection &c, TabelaImpressaoOS &t, const DadosLinhaOS &d, bool comLeituras);

// The notes printed on a work order: at most 150 characters.
QString Monta_ObservacaoOS(const DadosLinhaOS &d);

// "reading - dd/mm/yyyy - consumption m³" of the connection's month; "-" parts when missing
// (DataLeitura: "dd/mm/yyyy - reading - consumption m³", empty without a reading).
QString Atualiza_LeituraAtual(db::Connection &c, const TabelaImpressaoOS &t, qint32 codLigacao,
                              const QString &dataRef, TextoLeituraOS ordem = TextoLeituraOS::LeituraData,
                              LigacaoLidaOS *lida = nullptr);
// Fills vUltimasLeituras with the six readings before the month.
void Atualiza_UltimasLeituras(db::Connection &c, TabelaImpressaoOS &t, qint32 codLigacao, const QString &dataRef);
// One printed line of a reading of vUltimasLeituras; empty when it has none.
QString TextoUltimaLeitura(const TabelaImpressaoOS &t, int leitura);

// Sets vImprimeCanhoto from the request type's code 23.
void Verifica_CanhotoOS(db::Connection &c, TabelaImpressaoOS &t, qint32 numRequerimento, const QString &dataRef);
// For a request whose type lists code 13, the additional-data rows.
void Verifica_DadosAdicionaisOS(db::Connection &c, TabelaImpressaoOS &t, qint32 numRequerimento,
                                const QString &dataRef);
// The additional-data rows of one work order (valor15 2); leitura 1 reads the
// customer's values (`lidos`: the row read beforehand, none when it has none).
void Grava_DadosAdicionaisTemp(db::Connection &c, TabelaImpressaoOS &t, int leitura, qint32 numRequerimento,
                               qint32 codLigacao, const std::optional<db::Rows> &lidos = std::nullopt);
// The customers' values of the layout's fields for many connections, by
// connection: what Grava_DadosAdicionaisTemp reads of each (cod_ligacao,
// then the columns given back in `colunas`), one row for each that has one.
QHash<qint32, db::Row> LeDadosAdicionaisOS(db::Connection &c, TabelaImpressaoOS &t, const QList<qint32> &ligacoes,
                                           QStringList &colunas);

// How many keys a read for many requests or connections binds: a shorter
// list is filled up with its last key, so every such read is one statement.
constexpr int kChavesLoteOS = 200;
// "IN (?, ..., ?)" of kChavesLoteOS values (at most that many given, one at least).
QString ListaChavesOS(const QList<qint32> &chaves, db::Binds &b);
// What the print rows read of the connections (see LigacoesLidasOS), for
// the months given, in place of what `l` held.
void LeLigacoesOS(db::Connection &c, LigacoesLidasOS &l, const QList<qint32> &ligacoes, const QStringList &meses);
// The connection row of an order (once per number and year; a second call
// replaces only its plot text) and, when asked, the economies of the
// work-order row written last.
void PreencheCadLote(db::Connection &c, TabelaImpressaoOS &t, int tipoRequerimento, qint32 numRequerimento,
                     qint32 codLigacao, const QString &dataRef, qint32 numOS, qint16 anoOS);

} // namespace rq
