#pragma once
// The frame of the request consultation's lookup: the key read from the
// number as shown, the header texts, the state text with its suffix and
// work-order note, the requester's address and the lookup's audit row.
// Routines over a connection and values, so the window only places texts.

#include "platform/db/banco.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rq::consulta {

struct ChaveConsulta {
    qint32 num = 0;
    QString dataRef; // yyyymm
};
// "000123.032024-7" -> 123, "202403"; none for another text.
std::optional<ChaveConsulta> ChaveDoNumero(const QString &numeroTela);
// The number as shown: six digits, ".", month, year, "-", check digit.
QString NumeroTela(qint32 num, const QString &dataRef, int dv);

// The request's date alone at midnight, with its time otherwise.
QString TextoDataRequerimento(const QDateTime &data);
// The date of the sending to the accounts database; empty (box left as it
// was) up to 01/01/1900.
QString TextoDataCadContas(const QDateTime &data);
// The work-order scheduling is shown only for a day after `hoje`.
bool MostraAgendamento(const QDateTime &agendamento, const QDate &hoje);
// "D001" -> "1 dia", "H024" -> "24 horas", count "000" -> "-".
QString TextoTempoExecucao(const QString &tempo);
// The type's work-order codes (pairs from the first character) hold "13".
bool TemDadosAdicionais(const QString &tipoOS);

// The open-slip or active-debt suffix and the work-order note of a request.
struct EstadoConsulta {
    QString sufixo, nota;
};
EstadoConsulta LeEstadoConsulta(db::Connection &req, qint32 num, const QString &dataRef, int situacao);
// The state box's text; none where the box keeps what it shows.
std::optional<QString> TextoSituacao(int situacao, const EstadoConsulta &estado);

// The requester's address: the street register's, or the request's
// own free address; empty when neither is found (box left as it was).
QString TextoEnderecoRequerente(db::Connection &contas, const db::Row &requerimento);

// The parameter row's values the window keeps, defaults without the row.
struct ControleConsulta {
    QString vTipoRotaLeit = "1";
    int vNivelIntegSist = 0;
    QString vOSDivideNatureza = "N";
};
ControleConsulta LeControleConsulta(db::Connection &contas);

// The lookup's audit row (operation 239) with the number as shown.
void AuditaConsulta(db::Connection &contas, const QString &numeroTela, const QString &janela);

} // namespace rq::consulta
