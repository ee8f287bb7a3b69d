#pragma once
// The accounting codes (Cod_Contabil, request database) apart from their
// window: look-up, insert, change with audit rows, delete refused while a
// table names the code, and the rename that carries a code into every table
// of both databases that names it, in one transaction.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QStringList>
#include <optional>

namespace rq::registers {

struct DadosCodContabil {
    QString cod_contabil, descricao, CodCateg, cod_reduzido, CodFonteRecurso, dsBDA_Cod_Deducao;
    QString tipo_receita = "0"; // 'O', 'E' or '0'
};

// Trimmed codes, in code order.
QStringList codigosContabeis(db::Connection &c);
// Holds the row of `codigo` (compared trimmed) on the holder's connection;
// false when there is none.
bool seguraCodContabil(db::Reserva &r, const QString &codigo);
// Inserts the row with audit row 269; false (nothing written) when the code
// is registered already.
bool insereCodContabil(db::Connection &c, const DadosCodContabil &d, const QString &janela);
// Writes the held row's new values with audit rows 270 for description,
// category, funding source and deduction code; gives the row up.
void alteraCodContabil(db::Reserva &r, const DadosCodContabil &d, const QString &janela);
// The first table naming the code (request Servico, accounts servico,
// DA_servico, anexo), "" when none.
QString usoCodContabil(db::Connection &c, const QString &codigo);
// Deletes the held row with audit row 271 unless a table names it; false
// then (nothing written).
bool excluiCodContabil(db::Reserva &r, const QString &janela);

enum class Renomeio { Feito, NaoCadastrado, JaCadastrado };
// Renames `antigo` (the stored key) to `novo` in Cod_Contabil and in every
// table of both databases that names it, with audit row 270, in one
// transaction on `c` (the connection reaching both databases).
Renomeio renomeiaCodContabil(db::Connection &c, const QString &antigo, const QString &novo, const QString &janela);

} // namespace rq::registers
