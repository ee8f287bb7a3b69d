#pragma once
// The engine: reads a template's rows from the databases (data files,
// selection formula as bound SQL), sorts and groups them, evaluates the
// fields and lays the bands out on pages.

#include "platform/db/banco.h"
#include "platform/report/documento.h"
#include "platform/report/formula.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace rpt {

constexpr int kIndices = 51; // slots 0 to 50, as the printing windows number them

// The open databases a report reads.
struct Conexoes {
    db::Connection *contas = nullptr;
    db::Connection *requerim = nullptr;
};

// What a printing window set for the main report or for one sub-report.
struct Ajustes {
    QVector<QString> dataFiles = QVector<QString>(kIndices);
    QVector<QString> formulas = QVector<QString>(kIndices);
    QVector<QString> sortFields = QVector<QString>(kIndices);
    QVector<QString> logonInfo = QVector<QString>(kIndices);
    bool selecaoDefinida = false; // unset: the template's own selection applies
    QString selecao;
};

// A data file as the windows write it ("CONTAS.DBO.TEMPORARIO2",
// "CONTAS.TEMPORARIO2", a PostgreSQL schema, or a bare table).
struct ArquivoDados {
    QString banco;  // as written; empty when the text has no point
    QString tabela;
};
ArquivoDados leArquivoDados(const QString &texto);

// A formula slot "name = value": the name and the value's expression.
// A value that is not a formula but is wrapped in quotes is taken as the
// text between them, apostrophes included.
QPair<QString, NoPtr> leFormulaSlot(const QString &texto);

// Renders `modelo` with the window's settings. Sub-report settings are
// keyed by sub-report name. Settings the template cannot use (an unknown
// formula, a data file beyond its tables) are reported in `avisos`.
Documento gera(const QString &modelo, const Ajustes &principal, const QHash<QString, Ajustes> &subs,
               const Conexoes &conexoes, QStringList *avisos = nullptr);

} // namespace rpt
