/*
 * Builds the database errors the program words itself: each factory pairs a kind with a fixed
 * description and returns the Error for its caller to throw.
 */
#include "platform/db/erro.h"

#include <QThread>

namespace db {

// The first words are the ones the error translator recognises.
Error Error::lock(const QString &machine)
{
    if (machine.isEmpty())
        return Error(ErrorKind::Lock, "Could not update; currently locked by user of another workstation.");
    return Error(ErrorKind::Lock, "Could not update; currently locked by user on machine '" + machine + "'.");
}

// Blocks the calling thread for 200 ms, its event loop included.
void pausaImpasse() { QThread::msleep(200); }

Error Error::impasse()
{
    // Keeps the deadlock code, so deadlock() is true here too and an enclosing repeteImpasse would
    // run its own function again.
    return Error(ErrorKind::Lock,
                 QString::fromUtf8("Impasse (deadlock) com outra estação, repetido ao tentar de novo: a operação foi "
                                   "desfeita. Tente novamente."),
                 "40P01");
}

Error Error::duplicate(const QString &detail)
{
    QString d = "The changes you requested to the table were not successful because they would "
                "create duplicate values in the index, primary key, or relationship.";
    // Detail goes last, leaving the recognised opening words intact.
    if (!detail.isEmpty())
        d += " " + detail;
    return Error(ErrorKind::Duplicate, d);
}

Error Error::nulo(const QString &detail)
{
    QString d = "Invalid use of Null.";
    if (!detail.isEmpty())
        d += " " + detail;
    // Kind Other is shared, so only the text marks a null error.
    return Error(ErrorKind::Other, d);
}

Error Error::semColuna(const QString &coluna)
{
    Error e(ErrorKind::Column,
            QString::fromUtf8("Era esperada a coluna %1 nos dados lidos do banco de dados, que não a trazem. Verifique "
                              "se o banco de dados foi atualizado para esta versão do programa.")
                .arg(coluna));
    // The constructor takes no column, so it is set afterwards.
    e.column_ = coluna;
    return e;
}

} // namespace db
