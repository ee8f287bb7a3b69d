#pragma once
// The four boxes that name a bank batch in the batch tools' frames.

#include "support/convencoes.h"

class QGroupBox;
class QLineEdit;
class QWidget;

namespace rq::suporte {

struct LoteBanco;

struct CaixasLote {
    QLineEdit *data = nullptr, *banco = nullptr, *agencia = nullptr, *lote = nullptr;
};

// A frame titled `titulo` holding the boxes named `nomes` (date, bank,
// agency, number), each reformatted on leaving, behind the labels
// "Banco/ag.:", "-", "Lote:" and "Data pagto:".
QGroupBox *QuadroLote(QWidget *pai, const QString &titulo, const char *nomeQuadro, const char *const nomes[4],
                      CaixasLote &caixas);

// Any of the four boxes empty.
bool LoteIncompleto(const CaixasLote &c);
// The batch the boxes name; false when the date is not one.
bool LoteDasCaixas(const CaixasLote &c, LoteBanco &l);

} // namespace rq::suporte
