#pragma once
// The appliers of a returned order's record lines: team (D15), follow-up
// request types (D90), classifications (D30), services and materials (D50),
// the meter calibration test (D61), the technical data (D70) and the
// answers to the order's questions (D80). Each is one routine over the
// closing window's model and a line source (the return file or one web-API
// fetch); the web variant's differences are options of the source. They
// write through `c`, the connection of the dispatcher's transaction, and
// leave failures to the dispatcher, which rolls the whole return back.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_estado.h"
#include "orders/returns/linhas_retorno.h"

namespace db {
class Connection;
}

namespace rq::retorno {

// An order's rows of one table (`colunas`, one value each) in one
// multi-row INSERT that waits for no answer (a write): a few rows of a
// returned order go with its other writes.
void InsereLinhas(db::Connection &c, const QString &tabela, const QString &colunas, const QVector<db::Binds> &linhas);

// The order being applied by its whole key, its request's (`e.rsRequerimento`):
// a number issued twice names an order of each request.
inline const QString kOndeOS =
    QStringLiteral("num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?");
db::Binds ChaveOS(const EstadoBaixa &e);

// The service a returned line names, held so a delete of it waits for the
// line; one deleted elsewhere during the run refuses the order's unit
// (std::runtime_error naming the service and the order): nothing of it is
// written under a code that names nothing.
void SeguraServicoRetornado(db::Connection &c, const EstadoBaixa &e, qint64 servico);

// Replaces the order's team rows with the returned ones and marks the order
// "M" (team member by member). A repeated line is kept once; on the web a
// line naming a team and executing member already written updates that row.
void AtualizaD15(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Adds the follow-up request types the agent asked for, once each; true when
// the order has any D90 line.
bool AtualizaD90(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Leaves the order with exactly the returned classifications.
void AtualizaD30(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Prices the returned services and materials and stores them as the order's
// budget rows of origin 0 (deleted first when the order has any D50 line).
// Returns the services list as the window shows it.
baixa::ListaServicos AtualizaD50(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Writes the calibration values of every D61 line into the existing
// OS_Adicional06 row of its order.
void AtualizaD61(db::Connection &c, const FonteLinhas &f);

// The side text of a side code: part 1 the network, any other the branch.
QString RetornaLado(int parte, int codigo);

struct OpcoesD70 {
    bool vPermiteSupervisao = false; // the order may be sent to supervision
    QString obsExecucao;             // the order's returned execution note
};

// Writes the technical data the return measured into the technical row of
// the order's connection request (or connection), audits each change (the
// decoded texts in e.vTextoDadosTecnicos) and, when changed data is
// supervised, opens a pending supervision step and marks the order's note.
// A part the return did not report keeps its stored columns. On a file the
// reading ends at the order's sewer-branch line. False when nothing was
// written.
bool AtualizaD70(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f, const OpcoesD70 &o);

// Routes each answer line by its question code: the fixed set (above 99980)
// rebuilds the order's OS_Adicional01 row once from all its fixed lines; a
// code "8" + index writes that additional-data field of the connection
// (audited as 446, `origem` naming the return in the audit text); any other
// code answers the order's existing inspection question.
// The value an additional-data answer line writes into its field of kind
// `tipoDados`, and in `resposta` the answer as audited.
QString ValorAdicionalD80(const QString &linha, const QString &tipoDados, QString &resposta);

void AtualizaD80(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f, const QString &origem);

} // namespace rq::retorno
