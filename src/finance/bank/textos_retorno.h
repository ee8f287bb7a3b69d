#pragma once
// Texts of the codes a bank's return file carries: the motive field of a
// CNAB 240 return record (two-character codes in a row) and the occurrence
// and motive codes of a CNAB 400 return. Fixed tables; no database.

#include <QString>

namespace rq::cobranca {

// Each known code of the field as "[code] text", joined by " | ", in the
// order of the field; pairs the table lacks (blanks, "00", lower case) are
// skipped. Empty when no pair is known.
QString Texto_MotivosRejeicao240(const QString &Motivos);
// "Sem ocorrência" for a code the table lacks.
QString Texto_OcorrenciaRetorno(int Codigo);
// "Sem motivo" for a code the table lacks.
QString Texto_MotivoRetorno(int Codigo);

} // namespace rq::cobranca
