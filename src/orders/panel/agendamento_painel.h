#pragma once
// Scheduling work orders for a field team on a day, free of widgets: the
// day the frame proposes, the day box's reading, the refusals read before
// the save, and the save itself. The save runs in one transaction on the
// requests connection with each work order's OS row held, and checks again
// there what the clerk's screen checked before (the team's open collector
// batch, an active schedule of the order from another workstation), so a
// work order never gets two active schedules.

#include "platform/db/banco.h"

#include <QDate>
#include <QList>
#include <QString>

namespace rq::painel {

// The latest recording day in OS_AGENDAMENTO, or `hoje` when it is empty.
QDate DiaPadraoAgendamento(db::Connection &c, const QDate &hoje);

// The day box's text: blank is accepted (a null date); "ddmmyyyy" or exactly
// "dd/mm/yyyy". False when it is neither or no such day exists.
bool LeDiaAgendamento(const QString &texto, QDate *dia);

// The team has a collector batch still open (OS_COLETOR situacao 0).
bool EquipeComLoteAberto(db::Connection &c, int equipe);
// The team has any schedule for that day, whatever its state.
bool EquipeComAgendaNoDia(db::Connection &c, int equipe, const QDate &dia);

struct OSAgendar {
    qint32 num = 0;
    qint16 ano = 0;
};

enum class FimAgendamento { Gravado, LoteAberto, JaAgendada };

// Writes one active schedule per work order (see the header comment); on a
// refusal nothing is written and `recusada` names the order refused.
FimAgendamento GravaAgendamento(db::Connection &c, const QList<OSAgendar> &ordens, int equipe, const QDate &dia,
                                const QString &operador, const QDate &hoje, OSAgendar *recusada = nullptr);

} // namespace rq::painel
