#pragma once
// Printing a saved connection request: the request form (one page, two
// pages or the contract form), the installation contract and the payment
// slip, each set up on the window's report control as the templates under
// reports/ expect. No widgets: the window gathers its boxes into the
// records below, asks where to print and runs the report.

#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::ligacao {

// "Valor_a_pagar = 0000000150.00" from a box showing "150,00": ten integer
// digits, a point and two decimals whatever the locale; a blank box gives
// "Valor_a_pagar = 0".
QString FormulaValor(const QString &nome, const QString &caixa);
// The connection-type lines cut to 30 characters, trimmed, joined by ", ".
QString NaturezaPedido(const QStringList &linhas);
// Column 2 of the inscription table up to the first row without a
// sequence, removed rows ("999999") skipped, joined by ", ".
QString InscricoesPedido(const QVector<QStringList> &tabela);

struct FormularioPedido {
    qint32 numero = 0;
    QString dataRef;
    QString emite;            // the type's request-form letter
    qint16 codRequerimento = 0;
    QString sistema;          // the requests system's name in ControleTelas (contract form)
    QString valor, valorAPagar, vrParcelas; // the amount boxes as shown
    QString tipoCobranca;
    QString cidade;           // "MUNICIPIO - UF" for an operator restricted to municipalities
    QString pasta;            // report folder
};
// "S" and "C" print two pages.
bool DuasPaginas(const QString &emite);
// The first (or only) page, with its sub-reports.
void ConfiguraPedido(rpt::Relatorio &r, const FormularioPedido &f);
// The second page of the two-page form.
void ConfiguraPedidoPagina2(rpt::Relatorio &r, const FormularioPedido &f);
// The three cadastral sub-reports (lot services, inscriptions, agreements).
void Define_SubRelatorios(rpt::Relatorio &r);

// The city whose installation prints the connection contract (a setting
// of the requests system; empty: no installation does) and whether this
// one is it.
QString CidadeContrato();
bool ImprimeContrato(db::Connection &contas);
void ConfiguraContrato(rpt::Relatorio &r, qint32 numero, const QString &dataRef, const QString &pasta);

struct ContaPedido {
    qint32 numero = 0;
    QString dataRef;
    QString natureza, proprietario, inscricao;
    bool usaDados = false;
    QString nome, rg, cpf, cnpj;
    QString modelo = "\\Conta.rpt"; // or the bank-slip variant
    bool fichaComp = false;
    QString pasta;
};
// True when the slip question and print apply: an amount above 0 to pay
// and a charging type that charges now.
bool CobraConta(const QString &valorAPagar, const QString &tipoCobranca);
void ConfiguraContaPedido(rpt::Relatorio &r, const ContaPedido &c);

} // namespace rq::ligacao
