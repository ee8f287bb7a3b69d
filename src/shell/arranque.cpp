/*
 * Brings the program up and returns its exit code. Arranca reads the command line, fills in the
 * names and connection parameters, then either converts the databases and returns, or shows the
 * splash and enters the event loop. The main window is built only when the splash signals
 * mostraPrincipal, and a failure to load it travels back through codigo. FaltaTela needs no
 * application object, so it can run first; SemTela asks for the platform already chosen, so it
 * needs one.
 */
#include "shell/arranque.h"
#include "common/caixa.h"
#include "common/integracao.h"
#include "shell/estacao.h"
#include "common/estado/estado.h"
#include "shell/frmsobre.h"
#include "shell/inicio.h"
#include "shell/mdirequerimento.h"
#include "shell/parametros.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace rq {

QString FaltaTela(const QStringList &argumentos)
{
    // One of these is enough: a platform named by variable or argument, or a display to connect
    // to. The argument must be exactly "-platform".
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || argumentos.contains("-platform") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QString::fromUtf8("O Requerimento precisa de uma sessão gráfica: abra-o numa área de trabalho "
                             "(DISPLAY ou WAYLAND_DISPLAY) ou defina QT_QPA_PLATFORM (por exemplo offscreen).");
}

bool SemTela()
{
    const QString plataforma = QGuiApplication::platformName();
    return plataforma == "offscreen" || plataforma == "minimal";
}

QTranslator *CarregaTraducoes(QCoreApplication &app)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The default locale is set before the load, so numbers and dates follow pt_BR even when no
    // translation file is found.
    QLocale::setDefault(brasil);
    auto *t = new QTranslator(&app);
    if (!t->load(brasil, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return nullptr;
    }
    QCoreApplication::installTranslator(t);
    return t;
}

namespace {

// The process-wide connections end before main returns, on every path: left
// to static destruction they would close after Qt's SQL drivers are gone.
struct FechaConexoesAoSair {
    ~FechaConexoesAoSair()
    {
        Estado &e = estado();
        e.Conexao_Requerimento.reset();
        e.Conexao_Contas.reset();
        Fecha_ConexaoIntegracao();
    }
};

} // namespace

int Arranca(QApplication &app)
{
    // Declared first and so destroyed last: the connections close after the other locals of this
    // function are gone.
    FechaConexoesAoSair fechaAoSair;
    QCommandLineParser linha;
    linha.setApplicationDescription(QString::fromUtf8("Requerimentos e ordens de serviço"));
    linha.addHelpOption();
    const QCommandLineOption operador("operador",
                                      QString::fromUtf8("Dados do operador (nome nas posições 1-34, identificador em 35-44, "
                                                        "menus permitidos em blocos de 50), em lugar da área de transferência."),
                                      "texto");
    const QCommandLineOption smoke("smoke", QString::fromUtf8("Abre a janela principal, captura-a e encerra."));
    const QCommandLineOption captura("captura", QString::fromUtf8("Arquivo PNG da captura (com --smoke)."), "arquivo");
    const QCommandLineOption converte("converte",
                                      QString::fromUtf8("Converte os bancos de dados desta estação para a versão do sistema "
                                                        "e encerra (código de saída 0 quando ambos foram convertidos)."));
    linha.addOptions({operador, smoke, captura, converte});
    // On --help or an unknown option process() ends the program itself, and nothing below runs.
    linha.process(app);
    if (linha.isSet(operador))
        defineEntregaOperador(linha.value(operador));

    // Boxes of an unattended start (the smoke run, or an upgrade with no
    // screen to show them on) are printed as they come and answered, never
    // waited for: the smoke run cancels, the upgrade takes each box's default.
    std::unique_ptr<caixa::Roteiro> roteiro;
    if (linha.isSet(smoke) || (linha.isSet(converte) && SemTela())) {
        roteiro = std::make_unique<caixa::Roteiro>();
        if (linha.isSet(smoke))
            for (int i = 0; i < 200; ++i)
                roteiro->responde(caixa::Cancel);
        roteiro->aoMostrar([](const caixa::Registro &c) {
            QString texto = c.texto;
            // The pair goes first: replacing "\r" alone beforehand would turn each "\r\n" into two
            // line breaks.
            texto.replace("\r\n", "\n").replace('\r', '\n');
            std::fprintf(stderr, "[%s] %s\n", qPrintable(c.titulo), qPrintable(texto));
            std::fflush(stderr);
        });
    }

    Define_NomesSistema();
    Estado &e = estado();
    e.NomeMaquina = Nome_Maquina();
    e.parametrosBanco.applicationTag = e.NomeMaquina;
    if (linha.isSet(converte))
        return ConverteBancosNoArranque();

    int codigo = 0;
    std::unique_ptr<MdiRequerimento> mdi;
    auto *sobre = new frmSobre;
    QElapsedTimer abertura;
    qint64 esperaAbertura = 0;
    // The lambda holds this function's locals by reference, which works because the event loop
    // runs inside this function. The timer is started before exec(), so a signal delivered by the
    // loop finds it running.
    QObject::connect(sobre, &frmSobre::mostraPrincipal, &app, [&] {
        esperaAbertura = abertura.elapsed();
        mdi = std::make_unique<MdiRequerimento>();
        if (!mdi->Carrega()) {
            // A slot cannot return the failure to Arranca, so it is kept in codigo and the loop is
            // told to end.
            codigo = 1;
            app.exit(1);
            return;
        }
        mdi->defineEncerraAoFechar(true);
        mdi->showMaximized(); // on its own screen
        if (linha.isSet(smoke)) {
            // RQ_PARTIDA_JANELAS (with --smoke; bench/partida_bench.cpp): once
            // the main window is up, "principal" and the milliseconds the
            // opening picture waited on standard output; then the
            // menu entries named (comma-separated) are clicked in turn, each
            // printed with its milliseconds, and the inner windows open and the
            // process's peak and resident memory (from /proc).
            if (qEnvironmentVariableIsSet("RQ_PARTIDA_JANELAS"))
                QTimer::singleShot(0, &app, [&] {
                    std::printf("principal %lld\n", esperaAbertura);
                    std::fflush(stdout);
                    for (const QString &m : qEnvironmentVariable("RQ_PARTIDA_JANELAS").split(',', Qt::SkipEmptyParts)) {
                        QElapsedTimer t;
                        t.start();
                        mdi->executaMenu(m.trimmed());
                        // Handles the events the click left pending, such as a new window's first
                        // paint, so their cost is in the time printed.
                        QCoreApplication::processEvents();
                        std::printf("%s %lld\n", qPrintable(m.trimmed()), t.elapsed());
                    }
                    std::printf("janelas %d\n", int(mdi->area()->subWindowList().size()));
                    QFile status("/proc/self/status");
                    if (status.open(QIODevice::ReadOnly))
                        for (const QByteArray &l : status.readAll().split('\n'))
                            if (l.startsWith("VmHWM:") || l.startsWith("VmRSS:"))
                                std::printf("%s\n", l.simplified().constData());
                    std::fflush(stdout);
                });
            // The delay gives the maximised window time to lay out and paint before it is grabbed.
            // The title goes to standard output even when no capture file was named.
            QTimer::singleShot(1500, &app, [&] {
                if (linha.isSet(captura))
                    mdi->grab().save(linha.value(captura));
                std::printf("%s\n", qPrintable(mdi->windowTitle()));
                mdi->close();
            });
        }
    });
    sobre->show();
    abertura.start();
    const int r = app.exec();
    // The main window is destroyed here, while the application object and the connections still
    // exist.
    mdi.reset();
    // A failed load gives 1; otherwise the loop's own status is returned.
    return codigo ? codigo : r;
}

} // namespace rq
