/*
 * Checks the helpers that reach outside the program: running other programs, reading and writing
 * files, converting images, sending keys to widgets and writing the web log. Most tests work in a
 * temporary folder, and small shell scripts written there stand in for real programs. Message
 * boxes are captured by a caixa::Roteiro, which the checks then ask for the count, text and style
 * of what was shown. The plain tests need no database, while the ExternosBanco ones store settings
 * first and then call the helper that reads them. Environment variables belong to the whole
 * process, so a test that changes PGPASSWORD puts the earlier state back.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/externos.h"
#include "common/pix.h"
#include "harness/fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace rqtest;
using rq::estado;

namespace {

// Opening with WriteOnly empties a file that is already there, so a test can reuse one name for
// several contents. A failed ASSERT leaves only this helper, and the calling test goes on.
void escreve(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// Gives back the full path of a runnable script. Without the owner's execute bit the system would
// refuse to start it directly, and the exit code checks would fail.
QString script(const QTemporaryDir &d, const QString &nome, const QByteArray &corpo)
{
    const QString arq = d.filePath(nome);
    escreve(arq, "#!/bin/sh\n" + corpo + "\n");
    QFile::setPermissions(arq, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return arq;
}

} // namespace

TEST(Externos, ProgramsRunWithTheirArgumentsAsGivenAndGiveTheirExitCode)
{
    QTemporaryDir d;
    const QString saida = d.filePath("saida.txt");
    // For sh -c the argument after the script text is $0, so "x" fills that place, the string with
    // shell characters becomes $1 and the output path $2. If a shell read the arguments again, the
    // semicolon and $(id) would act instead of reaching the file.
    EXPECT_EQ(rq::Executa_Comando("sh", {"-c", "printf '%s' \"$1\" > \"$2\"; exit 3", "x", "a; rm -rf b $(id)", saida}), 3);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "a; rm -rf b $(id)");
    // A program that cannot be started gives -1 here, whereas Executa_Aguarda gives 0 for the same
    // case.
    EXPECT_EQ(rq::Executa_Comando(d.filePath("nao_existe")), -1);
    // In the form with one string, the quotes hold "exit 4" together as a single argument; split
    // at the blank, sh would run a bare exit and give 0.
    EXPECT_EQ(rq::Executa_Comando("sh -c \"exit 4\""), 4);
}

TEST(Externos, RunAndWaitExpandsVariablesOfThePathOnlyAndRunsOneProgramAtATime)
{
    QTemporaryDir d;
    script(d, "cinco.sh", "exit 5");
    qputenv("RQ_TESTE_PASTA", d.path().toLocal8Bit());
    bool terminou = false;
    // The flag tells the two meanings of the result apart: true means the number is an exit code,
    // false means it is the process number of a program still running.
    EXPECT_EQ(rq::Executa_Aguarda("%RQ_TESTE_PASTA%/./cinco.sh", 1, -1, &terminou), 5);
    EXPECT_TRUE(terminou);
    EXPECT_EQ(rq::Executa_Aguarda("   ", 1, -1), 0);
    EXPECT_EQ(rq::Executa_Aguarda(d.filePath("nao_existe"), 1, -1), 0);
    // An argument is handed over as written: no variable of this process
    // (a database password least of all) lands on a command line.
    const bool tinha = qEnvironmentVariableIsSet("PGPASSWORD");
    // qgetenv gives an empty value both for an unset and for an empty variable, so the value alone
    // is not enough to restore the earlier state.
    const QByteArray antes = qgetenv("PGPASSWORD");
    qputenv("PGPASSWORD", "segredo-pg");
    script(d, "eco.sh", "printf '%s|%s' \"$1\" \"$2\" > \"$3\"");
    // The same variable appears twice: in the program path it must be expanded for the script to
    // be found, and as the second argument it must arrive with its percent signs.
    EXPECT_EQ(rq::Executa_Aguarda("%RQ_TESTE_PASTA%/eco.sh %PGPASSWORD% %RQ_TESTE_PASTA% " + d.filePath("eco.txt"), 1, -1),
              0);
    tinha ? qputenv("PGPASSWORD", antes) : qunsetenv("PGPASSWORD");
    QFile eco(d.filePath("eco.txt"));
    ASSERT_TRUE(eco.open(QIODevice::ReadOnly));
    EXPECT_EQ(eco.readAll(), "%PGPASSWORD%|%RQ_TESTE_PASTA%");

    // A second call while the first waits starts nothing.
    const QString marca = d.filePath("marca");
    // Starting from -1 proves the timer really fired: the refused call gives 0, so a callback that
    // never ran would leave -1 and fail the check below.
    qint64 segunda = -1;
    // The timer fires only if the wait below keeps processing events, so this also depends on
    // Executa_Aguarda not blocking the event loop.
    QTimer::singleShot(100, [&] { segunda = rq::Executa_Aguarda("touch " + marca, 1, -1); });
    EXPECT_EQ(rq::Executa_Aguarda("sleep 0.5", 1, -1, &terminou), 0);
    EXPECT_TRUE(terminou);
    EXPECT_EQ(segunda, 0);
    EXPECT_FALSE(QFile::exists(marca));

    // Time-outs give the process number of a program still running.
    const qint64 pid = rq::Executa_Aguarda("sleep 5", 1, 100, &terminou);
    EXPECT_GT(pid, 0);
    EXPECT_FALSE(terminou);
    ::kill(pid_t(pid), SIGTERM);
    // A limit of 0 does not wait for the end: the call returns at once with the process number,
    // unlike -1, which waits until the program ends.
    const qint64 pid0 = rq::Executa_Aguarda("sleep 5", 1, 0, &terminou);
    EXPECT_GT(pid0, 0);
    EXPECT_FALSE(terminou);
    ::kill(pid_t(pid0), SIGTERM);
    QTest::qWait(300); // both end and clean up
}

TEST(Externos, ServiceManagerEndFile)
{
    QTemporaryDir d;
    // The last line decides: "001" then "000" gives true, the reverse gives false. A last line of
    // two digits is malformed and shows one box, while an empty file is just false with no box.
    // The line end after the last line may be missing.
    const struct { const char *conteudo; bool esperado; int caixas; } casos[] = {
        {"001\r\n000\r\n", true, 0}, {"000\r\n001\r\n", false, 0}, {"", false, 0},
        {"00\r\n", false, 1},        {"000\r\n00\r\n", false, 1},  {"000", true, 0}};
    for (const auto &c : casos) {
        // Made anew in each round, so the count of boxes starts at zero for every case.
        caixa::Roteiro roteiro;
        escreve(d.filePath("NurvexFim.txt"), c.conteudo);
        EXPECT_EQ(rq::Verifica_FimServico(d.path()), c.esperado) << c.conteudo;
        EXPECT_EQ(roteiro.quantas(), c.caixas) << c.conteudo;
        if (c.caixas) {
            EXPECT_EQ(roteiro.ultima().texto,
                      QString::fromUtf8("O arquivo NurvexFim.txt está fora do padrão.\n\nEntre em contato com o suporte técnico!"));
            EXPECT_EQ(roteiro.ultima().estilo, 16);
        }
        // The check removes the file whatever it found, malformed contents included. The call
        // after the loop therefore runs without a file and must give false.
        EXPECT_FALSE(QFile::exists(d.filePath("NurvexFim.txt")));
    }
    EXPECT_FALSE(rq::Verifica_FimServico(d.path()));
}

TEST(Externos, BinaryColumnsAndFilesRoundTripExactly)
{
    QTemporaryDir d;
    const QString arq = d.filePath("campo.bin");
    // Longer than any of the sizes written below, so a write that failed to cut the old contents
    // would leave a tail of "x" and break the comparison.
    escreve(arq, QByteArray(5000, 'x'));
    // The sizes lie around 1024: empty, one byte, one below, exactly one block, and 2500, which is
    // two blocks and 452 bytes.
    for (int tamanho : {0, 1, 1023, 1024, 2500}) {
        QByteArray dados(tamanho, '\0');
        // Since 7 and 256 share no factor, any 256 bytes in a row hold every byte value once,
        // among them zero, line feed and carriage return, which text handling would cut or change.
        for (int i = 0; i < tamanho; ++i)
            dados[i] = char(i * 7);
        ASSERT_TRUE(rq::Grava_CampoBinario(dados, arq));
        // The old contents must be replaced, not added to; for size 0 this shows that an empty
        // file clears the buffer.
        QByteArray lido = "antes";
        ASSERT_TRUE(rq::Le_ArquivoTexto(lido, arq));
        EXPECT_EQ(lido, dados) << tamanho;
    }
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Cancel);
    EXPECT_FALSE(rq::Grava_CampoBinario("abc", d.filePath("nao/existe/x.bin")));
    EXPECT_EQ(roteiro.quantas(), 1);
    const QString pasta = QDir::toNativeSeparators(d.path());
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("ATENÇÃO...! \r\n\r\nNão foi possível gravar o arquivo x.bin na "
                                                        "pasta %1: a pasta não existe. Verifique o caminho informado.")
                                          .arg(QDir::toNativeSeparators(d.filePath("nao/existe"))));
    // A failed read must leave the caller's buffer as it was, both for a missing file and for a
    // folder.
    QByteArray intacto = "antes";
    EXPECT_FALSE(rq::Le_ArquivoTexto(intacto, d.filePath("nada.bin")));
    EXPECT_EQ(intacto, "antes");
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("ERROR: Não foi possível ler o arquivo nada.bin na pasta %1: o "
                                                        "arquivo não existe. Verifique o nome e a pasta.")
                                          .arg(pasta));
    // A folder in the file's place cannot be read as one.
    QDir().mkpath(d.filePath("pasta.bin"));
    EXPECT_FALSE(rq::Le_ArquivoTexto(intacto, d.filePath("pasta.bin")));
    EXPECT_EQ(intacto, "antes");
    // The reason known for a missing file does not apply to a folder, so the message goes straight
    // from the path to the advice, with no English text from Qt or the system in between.
    EXPECT_FALSE(roteiro.ultima().texto.contains(QRegularExpression("[Ii]s a directory|[Uu]nknown|[Ee]rror opening")))
        << roteiro.ultima().texto.toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("ERROR: Não foi possível ler o arquivo pasta.bin na "
                                                                    "pasta ") + pasta + ". Verifique"))
        << roteiro.ultima().texto.toStdString();
}

TEST(Externos, ImagesBecomeJpeg)
{
    QTemporaryDir d;
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(d.filePath("mapa.bmp"), "BMP"));
    rq::Converte_Imagem(d.filePath("mapa.bmp"), d.filePath("mapa.jpg"), "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", 80);
    QImageReader r(d.filePath("mapa.jpg"));
    EXPECT_EQ(r.format(), "jpeg");
    EXPECT_EQ(r.size(), QSize(64, 32));
    EXPECT_THROW(rq::Converte_Imagem(d.filePath("nada.bmp"), d.filePath("x.jpg"), "JPEG"), std::runtime_error);
    EXPECT_THROW(rq::Converte_Imagem(d.filePath("mapa.bmp"), d.filePath("x.xyz"), "{0000}"), std::runtime_error);

    // Each failure names the image and its folder in Portuguese.
    QFile texto(d.filePath("nota.bmp"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    // The name ends in .bmp but the contents are plain text, which separates "not an image" from
    // "does not exist".
    texto.write("não é imagem");
    texto.close();
    const QString pasta = QDir::toNativeSeparators(d.path());
    struct Caso {
        QString origem, destino, texto;
    };
    // %1 is filled with the temporary folder when comparing. The third case reads a good image, so
    // the failure comes from the missing target folder and the message names the target instead of
    // the source.
    const Caso casos[] = {
        {"nada.bmp", "x.jpg", "Não foi possível ler a imagem nada.bmp na pasta %1: o arquivo não existe. Verifique o "
                              "nome e a pasta."},
        {"nota.bmp", "x.jpg", "Não foi possível ler a imagem nota.bmp na pasta %1: o arquivo não é uma imagem ou está "
                              "danificado."},
        {"mapa.bmp", "nao/x.jpg", "Não foi possível gravar a imagem x.jpg na pasta %1" +
                                      QString(QDir::separator()) + "nao: a pasta não existe. Verifique o caminho "
                                                                   "informado."},
    };
    for (const Caso &c : casos) {
        try {
            rq::Converte_Imagem(d.filePath(c.origem), d.filePath(c.destino), "JPEG");
            ADD_FAILURE() << c.origem.toStdString() << ": no failure";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.texto.arg(pasta)) << c.origem.toStdString();
        }
    }
}

TEST(Externos, KeyPressesAreDirectCalls)
{
    // The widgets are neither shown nor given focus, so the key must act on the widget passed in.
    // Code 35 moves the cursor from 0 to 3, 8 then removes the "c", 36 goes back to 0, and 13
    // clicks the button.
    QLineEdit e;
    e.setText("abc");
    e.setCursorPosition(0);
    rq::Envia_Tecla(35, true, &e);
    EXPECT_EQ(e.cursorPosition(), 3);
    rq::Envia_Tecla(8, true, &e);
    EXPECT_EQ(e.text(), "ab");
    rq::Envia_Tecla(8, false, &e); // a release does nothing
    EXPECT_EQ(e.text(), "ab");
    rq::Envia_Tecla(36, true, &e);
    EXPECT_EQ(e.cursorPosition(), 0);
    QPushButton b;
    int cliques = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++cliques; });
    rq::Envia_Tecla(13, true, &b);
    EXPECT_EQ(cliques, 1);
}

// GoogleTest wants one fixture class for all tests of a suite, so the tests that need the database
// cannot share the name Externos with the plain ones.
class ExternosBanco : public BancoTeste {};

TEST_F(ExternosBanco, ElectronicWorkOrderSettingsAreCheckedOneByOne)
{
    QTemporaryDir d;
    const QString s = estado().Sistema_Contas;
    {
        caixa::Roteiro roteiro;
        EXPECT_FALSE(rq::Verifica_ConfigOSEletronica());
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().estilo, 48);
        EXPECT_EQ(roteiro.ultima().titulo, "Controle de dados");
        EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("O sistema não encontrou as configurações")));
    }
    const QString comando = script(d, "gerenciador.sh", "exit 0");
    // Setting 1 is the command and 2 to 4 are folders. The command names a script that was never
    // written, so its own box comes first and the general one follows.
    rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 1, d.filePath("errado.sh"));
    for (int i = 2; i <= 4; ++i)
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", i, d.path());
    {
        caixa::Roteiro roteiro;
        EXPECT_FALSE(rq::Verifica_ConfigOSEletronica());
        ASSERT_EQ(roteiro.quantas(), 2);
        EXPECT_EQ(roteiro.caixas()[0].texto,
                  QString::fromUtf8("O comando '%1' para envio de O.S eletrônica está incorreto!").arg(d.filePath("errado.sh")));
        EXPECT_EQ(roteiro.caixas()[0].estilo, 64);
        EXPECT_EQ(roteiro.caixas()[1].estilo, 48);
    }
    rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 1, comando);
    // The folder for the images does not exist yet, so now that the command is right the check
    // stops at this setting; creating the folder below lets it pass.
    rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 4, d.filePath("imagens"));
    {
        caixa::Roteiro roteiro;
        EXPECT_FALSE(rq::Verifica_ConfigOSEletronica());
        EXPECT_TRUE(roteiro.caixas()[0].texto.contains("das imagens de O.S"));
    }
    QDir(d.path()).mkdir("imagens");
    caixa::Roteiro roteiro;
    rq::ConfigOSEletronica c;
    EXPECT_TRUE(rq::Verifica_ConfigOSEletronica(&c));
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(c.ComandoOSEletronica, comando);
    // The end file sits beside the service manager.
    EXPECT_EQ(rq::ArquivoFimServico(), d.filePath("NurvexFim.txt"));
}

TEST_F(ExternosBanco, WebImportLogAppendsOneLineAnEvent)
{
    QTemporaryDir d;
    estado().DirExe_Contas = d.path();
    ASSERT_TRUE(rq::Grava_LogWeb(5, "ABC"));
    ASSERT_TRUE(rq::Grava_LogWeb(12, QString::fromUtf8("Importação\nconcluída")));
    QFile f(d.filePath("LogWeb.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tudo = f.readAll();
    const QList<QByteArray> linhas = tudo.split('\n');
    // Two lines, each ending in a line feed, split into three parts, the last one empty.
    ASSERT_EQ(linhas.size(), 3);
    const QRegularExpression re("^5#ABC#(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\r$");
    const auto m = re.match(QString::fromLatin1(linhas[0]));
    ASSERT_TRUE(m.hasMatch()) << linhas[0].toStdString();
    const QDateTime quando = QDateTime::fromString(m.captured(1), "dd/MM/yyyy HH:mm:ss");
    EXPECT_LE(qAbs(quando.secsTo(QDateTime::currentDateTime())), 5);
    // The literal is broken after \xed because a hex escape takes every hex digit that follows,
    // and the "da" would be read as part of it.
    EXPECT_TRUE(linhas[1].startsWith("12#Importa\xe7\xe3o conclu\xed" "da#")); // Windows-1252, one line
}

TEST(Externos, ChildProgramsGetNoDatabaseSecrets)
{
    QTemporaryDir d;
    const QByteArray antes = qgetenv("PGPASSWORD");
    const bool tinha = qEnvironmentVariableIsSet("PGPASSWORD");
    qputenv("PGPASSWORD", "segredo-pg");
    qputenv(rq::kVariavelSenhaSuporte, "segredo-suporte");
    qputenv("RQ_TESTE_OUTRA", "fica");
    const QString corpo = "printf '[%s][%s][%s]' \"$PGPASSWORD\" \"$RQ_SENHA_BD\" \"$RQ_TESTE_OUTRA\" > \"$1\"";
    // A file that cannot be opened gives its own text, so a program that never ran is not mistaken
    // for one that saw empty variables.
    auto le = [](const QString &arq) {
        QFile f(arq);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("sem saida");
    };
    EXPECT_EQ(rq::Executa_Comando("sh", {"-c", corpo, "x", d.filePath("a.txt")}), 0);
    EXPECT_EQ(le(d.filePath("a.txt")), "[][][fica]");
    // The output path is written into the script in place of "$1", so the program runs without
    // arguments. The third variable, "fica", shows that the rest of the environment still reaches
    // the child.
    const QString prog = script(d, "b.sh", corpo.toUtf8().replace("\"$1\"", "\"" + d.filePath("b.txt").toUtf8() + "\""));
    EXPECT_EQ(rq::Executa_Aguarda(prog, 1, -1), 0);
    EXPECT_EQ(le(d.filePath("b.txt")), "[][][fica]");
    tinha ? qputenv("PGPASSWORD", antes) : qunsetenv("PGPASSWORD");
    qunsetenv(rq::kVariavelSenhaSuporte);
    qunsetenv("RQ_TESTE_OUTRA");
}
