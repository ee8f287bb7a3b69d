#pragma once
// The result print of the consultation's work orders (CmdOS_Imprimir):
// the scratch rows its sub-reports read and the report settings. Each
// executed order gets its own lot row (the window's work table) and its own
// picture rows (TempAdvanced, shared by every workstation and other
// programs, so a print touches only the rows of the orders it prints).

#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::consulta {

// A text as a formula literal, its quotes doubled.
QString LiteralFormulaConsulta(const QString &texto);

// Writes or updates the lot and reading-route row of one order in the
// work table `tabela` (request database); `contador` numbers the rows.
void PreencheCadLote(db::Connection &req, db::Connection &contas, const QString &tabela, int &contador,
                     int tipoRequerimento, qint32 numRequerimento, qint32 codLigacao, const QString &dataRef,
                     qint32 numOS, int anoOS);

// Who executed the order of that request (null: the order without one):
// its `executado_por`, else "EQUIPE: " team " - MEMBRO: " and its
// members; at most 250 characters.
QString ExecutadoPor(db::Connection &req, qint32 numOS, int anoOS, const QVariant &numRequerimento,
                     const QVariant &dataRef);

// A picture as the result prints it: stretched to 7314 x 4139 twips and
// made JPEG of quality 50, in memory. Empty (and `erro` set) when the file
// cannot be read.
QByteArray ImagemResultado(const QString &arquivo, QString *erro = nullptr);

struct ImagensResultado {
    qint32 numOS = 0;
    int anoOS = 0;
    QStringList arquivos; // full paths, in the folder's order
};
// Replaces the picture rows of these orders in one transaction; the rows of
// other orders stay. A file that cannot be read keeps its row without bytes
// and its "ERROR: ..." text goes to `erros`.
void GravaImagensResultado(db::Connection &contas, const QVector<ImagensResultado> &ordens,
                           QStringList *erros = nullptr);

struct ImagemTemp {
    QString observacao; // the file as the row names it
    QByteArray bytes;   // none: stored as NULL
};
// Replaces one order's TempAdvanced rows with `imagens`, in the transaction
// open on `contas`.
void TrocaImagensTempAdvanced(db::Connection &contas, qint32 numOS, int anoOS, const QVector<ImagemTemp> &imagens);

// The template (with or without inspection) and every setting of the main
// report and its twelve sub-reports; `codLigacaoDv` is formula 1's value.
void ConfiguraResultadoOS(rpt::Relatorio &RptPrint, const QString &pasta, bool vistoria, const QString &codLigacaoDv,
                          const QString &tabelaTemp);
// Points the main report at one order and who executed it.
void SelecionaResultadoOS(rpt::Relatorio &RptPrint, const QString &numeroGrade, const QString &executadoPor);

} // namespace rq::consulta
