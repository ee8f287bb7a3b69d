#pragma once
// The reading impediments (impedimento, request database): why a field
// team could not carry out an order. Tipo: 0 work orders, 1 cut-off
// orders, 2 both. The window (frmcadimpedimentosleituraos.h) calls these.

#include "platform/db/banco.h"

#include <QString>
#include <QVector>
#include <optional>

namespace rq::cadastros {

struct Impedimento {
    qint32 codigo = 0;
    QString descricao;
    int tipo = 0;
    db::Row linha; // as read
};

const int kLarguraImpedimento = 30;

QVector<Impedimento> Impedimentos(db::Connection &c);
std::optional<Impedimento> ImpedimentoPorCodigo(db::Connection &c, qint32 codigo);

// Each one transaction with its audit row (416); a description wider than
// its column is refused (TextoLongo) before anything is written.
qint32 InsereImpedimento(db::Connection &c, const QString &descricao, int tipo, const QString &janela);
// Writes what differs from `carregado` (the row as the window read it) and
// no other column. Throws db::Desatualizado when a column written was
// changed on another workstation since, or the row is gone.
void AlteraImpedimento(db::Connection &c, const Impedimento &carregado, const QString &descricao, int tipo,
                       const QString &janela);

enum class ExclusaoImpedimento { Feita, NaoEncontrado, EmUso };
// Deletes `carregado` (the row as the window read it) while the row is
// still that one, whole: else db::Desatualizado (another workstation
// changed it, or its freed code holds another one now). Refused while
// closed work orders record the impediment.
ExclusaoImpedimento ExcluiImpedimento(db::Connection &c, const Impedimento &carregado, const QString &descricao,
                                      const QString &janela);

} // namespace rq::cadastros
