#pragma once
// The request form of the integrated registration-change window
// (AlteracaoCadastral): the formula slots of the change text, the previous
// customer and meter, the city of a restricted operator, and the data files
// and sub-reports the template reads.

#include "platform/report/relatorio.h"

#include <QString>

namespace rq::altcad {

struct FormularioInteg {
    qint32 numero = 0;
    QString referencia;   // "yyyymm"
    QString valorAPagar;  // as typed
    QString emiteRequerimento;
    QString pasta;        // report folder
    QString descricao;    // the text of the ticked changes
    QString codLigacaoDv, nomeAnterior, hidrometroAnterior;
    QString cidade;       // "MUNICIPIO - UF"; empty leaves the slot alone
};
// A description longer than 250 characters (trimmed) is cut in two slots
// of 250 from its untrimmed text.
QStringList PartesDescricao(const QString &descricao);
void ConfiguraFormularioInteg(rpt::Relatorio &r, const FormularioInteg &f);

} // namespace rq::altcad
