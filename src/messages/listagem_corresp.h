#pragma once
// What became of the queued customer messages: the listing (one row per
// message) and the day or month summary that frmLstMonitoraCorresp prints
// from the shared work table TEMPORARIO2. The caller holds ctrl_temporario2
// for the whole run; these routines only build filters and fill the table.
// Every filter value is bound; dates are half-open ranges (first instant up
// to the instant after the last day), so fractions of a second are kept.

#include "platform/db/banco.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rq::mensagens {

// Last day of a month as text ("28" to "31"); empty for another number.
QString VerificaDiasDoMes(int mes, int ano);
bool Bissexto(int ano);

enum class TipoFiltroData { PorMes = 0, PorAno = 1, Periodo = 2, Nenhum = -1 };

// The date filter, the kinds and the titles of one print run.
struct FiltrosListagem {
    QDateTime inicio, fim; // [inicio, fim); a null end is open
    bool porAno = false;   // the summary groups by month
    bool impressa = false, sms = false, email = false;
    bool apenasReq = false;
    QString rotuloTipo;    // formula literal: 'Impressa/SMS/Email'
    QString titulo1, titulo2;
};

// Builds the run's filters from the boxes (month "mm/yyyy", year "yyyy",
// dates "dd/mm/yyyy"; a blank period date leaves its end open). The boxes
// were checked by the validation.
FiltrosListagem DefineFiltros(TipoFiltroData tipo, const QString &mesAno, const QString &ano,
                              const QString &dataInicial, const QString &dataFinal, bool impressa, bool sms,
                              bool email, bool apenasReq);

// One selection (one printout per status): a condition over the customer
// (alias Usu), its values and the title formula literal.
struct SelecaoListagem {
    QString condicao;
    db::Binds binds;
    QString titulo;
};
// Zones are the trimmed first two characters of a zone line.
SelecaoListagem SelecaoZonas(const QStringList &linhasZona, bool esquema1);
// A route line: zone at 1-2, route at 6-7, sector at 11-12, block at 16-17;
// the level ("QUADRA", "SETOR", "SUBQTDE") says how much of it counts.
SelecaoListagem SelecaoRota(const QString &linha, const QString &nivel, bool esquema1);
// "12345-6": the connection.
SelecaoListagem SelecaoLigacao(const QString &codigo);

// One pass of listing rows (sent: situacao 1 and 4; rejected: 2, with its
// problem texts, "-" when it has none). Rows are numbered from
// `contador` + 1; gives the rows written and advances the counter.
int PreencheListagem(db::Connection &contas, const SelecaoListagem &s, const FiltrosListagem &f, bool rejeitadas,
                     bool exibeConteudo, int &contador);
// One pass of summary rows, one per day (or month under the year filter),
// ordered by date; `Campo01` holds "dd/mm/yyyy" (or "mm").
int PreencheResumo(db::Connection &contas, const SelecaoListagem &s, const FiltrosListagem &f, bool rejeitadas,
                   int &contador);

} // namespace rq::mensagens
