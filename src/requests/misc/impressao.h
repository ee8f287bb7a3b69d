#pragma once
// Printing a saved miscellaneous request: the request form
// (RequerimentosDiversos) and its payment slip (Conta, or the bank-slip
// variant), set up on the report control as the templates under reports/
// expect, and the row of the shared work table TemporarioReq5 that the
// form's plot sub-reports read. The caller holds the work table's lock.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "platform/db/dinheiro.h"
#include "platform/report/relatorio.h"

#include <QString>
#include <memory>

namespace rq::diversos {

// A text as a formula literal: quoted, a quote inside doubled.
QString LiteralFormula(const QString &texto);
// A money value as the report's number text: a leading blank when not
// negative, a point as decimal mark, no trailing zeros.
QString NumeroFormula(db::Dinheiro v);

// Holds the work table for one workstation's save and prints (a lease);
// another workstation's hold is waited for up to the
// lock time-out (then a lock error).
std::unique_ptr<db::Reserva> SeguraTemporarioReq5(const db::Connection &req);

// Writes the request's row of the work table: the cadastral plot of its
// connection order or connection and the reading grade of its route.
void PreencheCadLote(db::Connection &req, qint32 numero, qint32 codLigacao, const QString &dataRef, int seq);

struct FormularioReq {
    qint32 numero = 0;
    QString dataRef;
    QString emiteRequerimento; // "S": no stub
    db::Dinheiro valorAPagar;
    QString cidade;            // "MUNICIPIO - UF" for an operator restricted to municipalities
    QString pasta;             // report folder
};
// The budget total of the request still to pay (lines 0 to 2 above zero).
db::Dinheiro TotalOrcamento(db::Connection &req, qint32 numero, const QString &dataRef);
// "MUNICIPIO - UF" of the request's service street; empty when unknown.
QString CidadeServico(db::Connection &req, qint32 numero, const QString &dataRef);
void ConfiguraFormulario(rpt::Relatorio &r, const FormularioReq &f);

struct ContaReq {
    qint32 numero = 0;
    QString dataRef;
    QString natureza, inscricao;
    bool usaDados = false;
    QString nome, rg, cpf, cnpj;
    QString modelo = "\\Conta.rpt"; // or the bank-slip variant
    bool fichaComp = false;
    QString pasta;
};
// True when the request has an open slip with something to pay.
bool TemGuiaAberta(db::Connection &req, qint32 numero, const QString &dataRef);
void ConfiguraConta(rpt::Relatorio &r, const ContaReq &c);

} // namespace rq::diversos
