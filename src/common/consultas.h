#pragma once
// Small look-ups on a request and on the customer's connection that the
// request windows, the consultation and the monitoring panel share.

#include "platform/db/dinheiro.h"

#include <QString>

namespace rq {

// The requester data printed on a request.
struct DadosRequerente {
    qint32 CodLigacao = 0;
    QString Nome;
    QString RG;
    QString CPF;
    QString CNPJ;
    QString TextoReserva;
    qint32 NumRequerimento = 0; // input
    QString DataRef;            // input, "yyyymm"
    qint32 NumeroReserva = 0;
    qint16 NumeroReserva16 = 0;
};

DadosRequerente Limpa_DadosRequerente();
// True when the request's type asks for the connection's data and the
// request has a connection; the record is then filled ("-" for an empty
// document). Otherwise the record stays as it was.
bool Busca_DadosRequerente(DadosRequerente &dados);

// "NAME (ID:03): POR ECON. -  complement VR: 12,50" and the like.
QString Monta_DescricaoCobranca(int codServico, int indiceServico, const QString &nomeServico,
                                const QString &tipoCobranca, db::Dinheiro percAgua, db::Dinheiro percEsgoto,
                                db::Dinheiro valorFixo, const QString &categoria, const QString &complemento);

// Extends `texto` with up to five registration numbers of a request (lado
// not 0) or of a connection (lado 0), ", etc..." after them when there are
// more, or " - " when there is none.
void Busca_InscricaoCad(int lado, qint32 codLigacao, qint32 numRequerimento, const QString &dataRef, QString &texto);

// The connection's CPF; empty for code 0 or a connection that is not registered.
QString Busca_DocCIC(qint32 codLigacao);
// True when the fine ("MULTA") or interest (any other kind) rule exists.
bool Busca_MultaJuros(qint32 codMultaJuros, const QString &tipo);
// Length of the bank's current-account numbers; 14 when the bank is missing.
int Busca_MascaraConta(int codBanco);
// True when some request type issues inspections.
bool Existe_TipoVistoria();
// True when the connection is registered as a macro-meter connection.
bool Busca_UsuarioMacro(qint32 codLigacao);

// True when the connection has an open bill ('0' or 'D') of a billed month
// ('1' or 'I' in faturamento): the bills a cut-off term can be given to.
bool VerificaDebitos(qint32 codLigacao);

} // namespace rq
