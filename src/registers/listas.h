#pragma once
// Choice lists shared by the registers of request types and services: the
// billing services of the accounts database a register may charge, the
// request types, and the situation. Each line keeps the text the clerks
// know and carries its code as item data, so a choice is never read back
// from the text.

#include "platform/db/banco.h"

#include <QString>
#include <QVector>

class QComboBox;

namespace rq::registers {

struct Linha {
    QString texto;
    qint64 codigo = 0;
};

// Billing services a register may charge: every service above 4 but the
// fixed ones (92, 93, 94, 96), the one of setting 3 and the fines-and-
// interest ones. "001-NAME".
QVector<Linha> linhasServicoCC(db::Connection &c);

// Request types: the description padded to 30, 20 blanks, the code as "000".
QVector<Linha> linhasTipoRequerimento(db::Connection &c);
QString linhaTipoRequerimento(const QString &descricao, qint64 codigo);

// Fills a list with lines (nothing chosen afterwards).
void enche(QComboBox *cmb, const QVector<Linha> &linhas);
// The chosen line's code, or 0 when none is chosen.
qint64 codigoEscolhido(const QComboBox *cmb);
// Chooses the line of `codigo`; none when no line has it or it is 0 or less.
void escolheCodigo(QComboBox *cmb, qint64 codigo);

// Delete pressed in the list clears its choice.
void limpaComDelete(QComboBox *cmb);

// "ATIVO" 'A', "CANCELADO" 'C', anything else 'A'.
QString situacaoCodigo(const QString &texto);
// 'A' "ATIVO", anything else "CANCELADO".
QString situacaoTexto(const QString &codigo);
void encheSituacao(QComboBox *cmb);

} // namespace rq::registers
