#pragma once
// The manoeuvre listing, apart from its window: the checks of the filters,
// the bound condition and the readable description they make, the planned
// and executed durations, and the run that empties and fills the shared
// work table TEMPORARIOREQ6 (one transaction, while the caller holds its
// lock row) for the template Manobra_listagem.

#include "network/manoeuvres/locais.h"
#include "network/manoeuvres/manobras.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace db { class Reserva; }
namespace rpt { class Relatorio; }

namespace rq::manobras {

// The filters as the window's boxes hold them, with the selected rows of the
// four place lists.
struct FiltrosListagem {
    bool porPrevisto = false;
    QString previstoInicial, previstoFinal;
    bool porExecucao = false;
    QString execInicial, execFinal;
    bool porSituacao = false;
    QString situacao;
    ListasLocais locais;
    int tipoRotaLeit = 1;
    QString nivel = kNivelQuadra;
};

// The checks in the clerk's order; the first failing one.
std::optional<Recusa> Valida_FiltrosListagem(const FiltrosListagem &f);

// The condition over Manobra (empty: every manoeuvre) with its values, and
// the description ("Dt Previsto: ...; Situação: ...").
struct FiltroListagem {
    QString condicao;
    db::Binds binds;
    QString descricao;
};
// Periods are half-open (first day 00:00 up to the day after the last);
// every place list with a selection filters, joined with AND.
FiltroListagem Monta_FiltroListagem(const FiltrosListagem &f);

// The description as the work rows carry it: over 254 characters cut to 249
// and "...", apostrophes as "_".
QString DescricaoNaLinha(const QString &descricao);

// How many manoeuvres the filter chooses, read without the work table's
// lock (the printer question comes before the lock is taken).
int ContaListagem(db::Connection &req, const FiltroListagem &f);

// Empties TEMPORARIOREQ6 and writes one row per manoeuvre of the filter, in
// one transaction on `req`, the rows made by the database in steps of a
// thousand manoeuvres in number order. Durations are minute boundaries
// crossed between the stored moments (seconds ignored), as the old server
// counted them: executed below zero gives 0 in executed, variation and
// percentage; a planned time of 0 or less gives percentage 0. The caller
// holds the table's lock (`trava`, renewed before the commit). `progresso`
// is told after each step (done, total). Returns the number of rows.
int PreencheListagem(db::Connection &req, const FiltroListagem &f, db::Reserva *trava = nullptr,
                     const std::function<void(int, int)> &progresso = {});

// Points the report control at the template, the work table and the header.
void ConfiguraImpressaoListagem(rpt::Relatorio &RptPrint, const QString &pasta);

} // namespace rq::manobras
