#pragma once
// What the supervisor screen reads around its grid: the order chosen with
// its request's requester and connection, the text of its data panel (the
// verdict, executor, meter, inspection answers, technical data and building
// examination), the recorded steps, the follow-up types asked for, the
// supervisors and the pending-supervision counts.

#include "platform/db/banco.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace rq::supervisao {

// The order with its request's requester, connection and check digit (as
// requerente_req, ligacao_req and dv_req: the order has columns of those
// names); nullopt when missing. Of a number issued twice, the order the
// supervision means (kDonoDaOS).
std::optional<db::Row> CarregaOSSupervisao(db::Connection &c, qint32 numOS, int anoOS);

// The panel's text (lines broken by a carriage return), the frame's caption
// and colour. `semEquipe` when the executing team is not found (the screen
// tells the supervisor; the rest of the text is still built).
struct PainelOS {
    QString texto;
    QString legenda;
    QColor cor;
    bool semEquipe = false;
};
// `req` must reach the accounts database (technical data and materials).
PainelOS DadosOSSupervisao(db::Connection &req, const db::Row &os, int utilizaTabAdicional);

struct MembroSupervisor {
    int codigo = 0;
    QString nome;
};
struct TipoServico {
    int codigo = 0;
    QString descricao;
};
// Active request types of kinds 2 and 3 (services), by description.
QList<TipoServico> TiposServicoAtivos(db::Connection &c);
// Active supervisors by name, without `exceto` (-1: none left out).
QList<MembroSupervisor> SupervisoresAtivos(db::Connection &c, int exceto = -1);
// The member code of the team member of that name when he may supervise;
// nullopt otherwise. The name is compared as the old server did (case and
// trailing blanks ignored).
std::optional<int> SupervisorOperador(db::Connection &c, const QString &nome);
// The name of a member, "-" when there is none.
QString RetornaNome_Supervisor(db::Connection &c, int codigo);

struct PassoGravado {
    int indice = 0;
    QString nome;
    QDateTime data;
    int situacao = 0;
    int codEncaminhado = 0;
    QString observacoes;
    QString codSupervisor;
    db::Row linha; // as read, for a change of the step to be checked against
};
// The recorded steps (state above 0) of an order, by step number.
QList<PassoGravado> PassosGravados(db::Connection &c, qint32 numOS, int anoOS);
// One step, recorded or pending; nullopt when missing.
std::optional<PassoGravado> PassoSupervisao(db::Connection &c, qint32 numOS, int anoOS, int indice);
// The first pending step of an order, -1 when none.
int PassoPendente(db::Connection &c, qint32 numOS, int anoOS);

struct RelacionadoOS {
    int tipo = 0;
    QString descricao;
    QString supervisor; // "-" while not authorised
    bool pedidoCampo = true;
};
// The request types related to a request (OS_RELACIONAMENTO).
QList<RelacionadoOS> RelacionadosOS(db::Connection &c, qint32 numReq, const QString &ref);

struct PendentesSupervisor {
    QString nome;
    int quantidade = 0;
};
// Pending steps per supervisor.
QList<PendentesSupervisor> ResumoOS(db::Connection &c);

// The latest end of execution of all orders; invalid when there is none.
QDate UltimoTerminoOS(db::Connection &c);

} // namespace rq::supervisao
