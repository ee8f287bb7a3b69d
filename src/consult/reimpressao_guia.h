#pragma once
// The consultation's slip reprint (a double click on the slip grid) and its
// request label. A slip is found by the key its grid row keeps, never by
// its number text; a new due date is written with the slip's payment codes
// rebuilt, in one transaction, so the bar code and typed line carry it.

#include "common/consultas.h"
#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rq::consulta {

struct ChaveGuiaConsulta {
    int tipo = 0, indice = 0;
    qint32 num = 0;
    QString ref; // yyyymm
};

// The due date of the slip while it is open (value above 0, state '0').
std::optional<QDate> VencimentoGuiaAberta(db::Connection &req, const ChaveGuiaConsulta &g);
// Writes the new due date and the codes built for it; false, with nothing
// changed, when the codes cannot be built or the slip is no longer open.
bool AlteraVencimentoGuia(db::Connection &req, const ChaveGuiaConsulta &g, const QDate &vencimento);

struct ReimpressaoGuia {
    QString pasta;          // the requests system's folder
    bool fichaComp = false; // registered bank slips (setting 27 "S")
    QString natureza;       // connection type, else request type
    std::optional<QString> proprietario; // only with a connection type
    bool usaDados = false;  // the holder's data replace the requester's
    DadosRequerente dados;
};
void ConfiguraReimpressaoGuia(rpt::Relatorio &RptPrint, const ChaveGuiaConsulta &g, const ReimpressaoGuia &r);

// The label rows in the window's work table of the accounts database:
// blank positions before `inicio`, then the label; `inicio` below 2 puts
// the label first.
void GravaEtiquetaRequerimento(db::Connection &contas, const QString &tabela, int inicio, const QString &numero,
                               const QString &nome, const QString &tipo);
void ConfiguraEtiquetaRequerimento(rpt::Relatorio &RptPrint, const QString &pasta, const QString &tabela);
// The start position typed: a whole number, or 0.
int PosicaoInicialEtiqueta(const QString &texto);

} // namespace rq::consulta
