#pragma once
// What the field-resource registers (members, teams, vehicles, impediments,
// seals) share: code-carrying list lines, new codes drawn inside the insert's
// transaction, their audit rows, width checks and the listing set-up.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace rpt { class Relatorio; }

namespace rq::cadastros {

// A text too wide for its column: refused before any write, so both
// backends behave alike.
class TextoLongo : public std::runtime_error {
public:
    TextoLongo(const QString &coluna, int largura);
    QString coluna;
    int largura;
};
void confereLargura(const QString &texto, int largura, const QString &coluna);

// "text" + 100 blanks + the code with leading zeros: the code lies beyond
// the visible width of a fixed-width list.
QString linhaComCodigo(const QString &texto, qint64 codigo, int digitos);
// The code read back from the last `digitos` characters; -1 when they are
// not all digits.
qint64 codigoDaLinha(const QString &linha, int digitos);

// Highest code + 1 (1 for an empty table). Call it inside the transaction
// of the insert: on PostgreSQL the table is locked against a second drawer
// until that transaction ends; on SQLite the transaction's write lock does it.
qint32 proximoCodigo(db::Connection &c, const QString &tabela, const QString &coluna);

// One audit row of a register, in the insert-row shape: code 0, blanks in
// the change columns, now, the text, value 0, "N". Written through `c`, in
// its transaction: a failure reaches the caller and undoes the change.
void audita(db::Connection &c, int operacao, const QString &texto, const QString &janela);
// The audit row of a printed listing, on the program's connections.
void auditaListagem(int operacao, const QString &texto, const QString &janela);

// A listing of the request database: the print settings first, then the
// register's tables; the template from the request program's folder.
void preparaListagem(rpt::Relatorio &r, const QString &modelo, const QStringList &tabelasRequerim);
// A register's Imprimir: "nothing to print" when `tabela` (a fixed name) is
// empty, the destination question, the listing, its audit row and the end box.
void imprimeListagem(rpt::Relatorio &r, const QString &tabela, const QString &modelo,
                     const QStringList &tabelasRequerim, int operacao, const QString &texto, const QString &janela);

} // namespace rq::cadastros
