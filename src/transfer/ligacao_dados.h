#pragma once
// A request's additional data carried to the connection it is written to:
// network data, agreements, inscriptions, lot services, bank debit,
// macro-meter links, correspondence address, and the attached files.
//
// The rows are written on the engine's connection inside the request's
// savepoint, so a failure here fails the request and leaves nothing. Each
// copy finds the row it would write first, so running it again changes
// nothing. Files are copied only after the run has committed, since a code
// that was rolled back may be drawn again for another connection.

#include "transfer/transferencia.h"

#include <QString>

namespace rq::transf {

// Network and branch data of the connection request (pedido number, year)
// into the connection's own row; the branch diameter into usuario.
void Grava_DadosAdicionaisUsuario02(MotorTransf &m, qint32 numPedido, qint32 anoPedido, qint32 codLigacao);
// The request's agreements, renewed or added for the request's connection (trace 430).
void Grava_DadosAdicionaisUsuario03(MotorTransf &m);
// The request's cadastral inscriptions the connection lacks, audited 379 (trace 431).
void Grava_DadosAdicionaisUsuario06(MotorTransf &m);
// The property data of one inscription.
void Grava_DadosAdicionaisUsuario06b(MotorTransf &m, const QString &inscricao);
// The request's lot services, when the connection has none (trace 432).
void Grava_DadosAdicionaisUsuario07(MotorTransf &m);
// The request's pending bank debit gets the connection's code.
void AtualizaUsuarioEDadosAdicionais08(MotorTransf &m, qint32 codLigacao);
// The bank debit of a registration-change item: bank (1-3), agency (4-7),
// account (8-), or "C" to cancel.
void GravaDadosAdicionaisUsuario08(MotorTransf &m, const QString &alteracao);
// The connection's macro-meter links rewritten from the request.
void Grava_UsuarioMacro(MotorTransf &m, qint32 codLigacao);
// The same from the request's links as read (LeituraUsuarioMacro).
void Grava_UsuarioMacro(MotorTransf &m, qint32 codLigacao, const db::Rows &pedido);
Leitura LeituraUsuarioMacro(MotorTransf &m);
// The correspondence address of a registration-change item (fixed positions).
void GravaEndCorresp_Personalizado(MotorTransf &m, qint32 codLigacao, const QString &alteracao);
// The data type of a configurable field; empty when the field is unknown.
QString Busca_TipoDadosLayout(MotorTransf &m, const QString &campo);

// "000123.052024-7": the request's folder of attachments.
QString PastaRequerimento(qint32 num, const QString &dataRef, int dv);
// "00123": the connection's folder; longer codes keep every digit.
QString PastaLigacao(qint32 codLigacao);
// Copies the request folder's IMG and DOC files into the connection's
// folder under the attachments root, replacing earlier copies; true also
// when there is nothing to copy.
bool Copia_ArquivosRequerimento(const QString &pastaReq, const QString &pastaLig);
// The same under the attachments root `raiz` as read by the caller (empty: no copy).
bool Copia_ArquivosRequerimento(const QString &raiz, const QString &pastaReq, const QString &pastaLig);

} // namespace rq::transf
