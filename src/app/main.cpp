#include "common/regras.h"
#include "platform/db/memoria.h"
#include "shell/aplicacao.h"
#include "shell/arranque.h"

#include <cstdio>

int main(int argc, char **argv)
{
    db::fixaLimitesMemoria();
    rq::FixaFusoHorario();
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    // Qt would abort without a display; say what is missing instead. The
    // upgrade needs none: it runs unattended, its messages on standard error.
    if (argumentos.contains("--converte") && !rq::FaltaTela(argumentos).isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QString falta = rq::FaltaTela(argumentos); !falta.isEmpty()) {
        std::fprintf(stderr, "%s\n", falta.toLocal8Bit().constData());
        return 1;
    }
    rq::Aplicacao app(argc, argv);
    QApplication::setOrganizationName("Requerimento");
    QApplication::setApplicationName("requerimento");
    rq::CarregaTraducoes(app);
    return rq::Arranca(app);
}
