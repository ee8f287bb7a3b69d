#pragma once
// The billing tab of the web-request window without its widgets: the open
// model F solicitations of a file, the last readings of a connection with
// the real consumption between them, the month an advance bill would take
// and the refusals of the billing rules, and the run of one row through the
// billing side's single-bill window.

#include "platform/db/banco.h"
#include "web/window/lancamento_link.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::web {

class JanelaGuiaAntecipada;

// The 15 cells of a row (see the tab's columns).
QStringList CelulasFaturamento(const LinhaCobranca &l);

// Occurrence and meter registers read once per fill.
struct CacheLeituras {
    QHash<int, std::optional<db::Row>> ocorrencias;
    QHash<QString, int> digitos; // a registered meter dial's digits (0: none)
};

// The real consumption between two reading strings (nine-digit reading and
// two-digit occurrence code; `atual` the newer). An unregistered occurrence
// is told and gives 0. `referencia` is not used.
qint64 RetornaConsRealUsuario(db::Connection &contas, const QString &atual, const QString &anterior,
                              const QString &referencia, const QString &hidrometro, CacheLeituras *cache = nullptr);
// The occurrence's description; told and empty when it is not registered.
QString RetornaOcorrencia_Descricao(db::Connection &contas, int codigo, CacheLeituras *cache = nullptr);

// One row of the last-readings grid.
struct UltimaLeitura {
    QDate data;
    QString consumoReal; // "-" or the number
    qint64 consMedio = 0, consFaturado = 0, leitura = 0;
    int ocorrencia = 0, ocorrenciaAux = 0;
    QString dataRef;
    QString textoOcorrencia, textoOcorrenciaAux; // "nn-Description"; "-" without aux
};
// The 14 newest ordinary readings of the connection's current meter,
// newest first, with the consumption of each against the next older one.
QVector<UltimaLeitura> UltimasLeituras(db::Connection &contas, qint32 codLigacao);

// "mm/yyyy" of a "yyyymm".
QString MesAno(const QString &anoMes);
// The month after a "yyyymm".
QString ProximoMes(const QString &anoMes);

// The month an advance bill of the connection takes, or the refusal that
// ends the run (its text, style and title).
struct MesFaturamento {
    QString processamento; // P: the current processing month
    QString mes;           // M: the month to bill
    QString recusa;
    int estilo = 0;
    QString titulo;
};
MesFaturamento MesAFaturar(db::Connection &contas, qint32 codLigacao);

// The delivery switch, the hand-over and the restore of one row, in one
// transaction on `contas`: a failing hand-over leaves the customer row as
// it was. The month is decided again (MesAFaturar) under the customer row's
// lock, which every advance of the customer takes first: another
// workstation's advance, or this row's sent twice, is seen then, and its
// refusal comes back with nothing handed over. The month used otherwise;
// nullopt when the customer is no longer registered.
struct EntregaFaturamento {
    qint32 codLigacao = 0;
    QString ligacao;      // the connection as shown ("00123-4")
    QString email;        // the solicitation's
    QString leitura;      // the informed reading
    QString dataLeitura;  // the solicitation's date "dd/MM/yyyy"
};
std::optional<MesFaturamento> FaturaSolicitacao(db::Connection &contas, JanelaGuiaAntecipada &j,
                                                const EntregaFaturamento &e);

} // namespace rq::web
