#include "shell/arranque.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Requerimento");
    QApplication::setApplicationName("requerimento");
    return rq::Arranca(app);
}
