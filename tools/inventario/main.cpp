// Writes the schema inventory (src/schema/INVENTORY.md) from the table
// declarations: inventario [FILE]; without FILE it goes to standard output.

#include "schema/inventario.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray texto = schema::inventario().toUtf8();
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fwrite(texto.constData(), 1, size_t(texto.size()), stdout);
        return 0;
    }
    QFile f(args.at(1));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size() || !f.flush()) {
        fprintf(stderr, "inventario: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
