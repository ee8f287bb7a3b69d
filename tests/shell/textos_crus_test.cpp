// A failure's own text (the driver's "no such table: …", "Could not update;
// currently locked …", a server's "ERROR: …") reaches the clerk only through
// the error translator (Trata_Erro, Protecao), which names the known cases in
// words and offers Retry. This check reads src/ and fails on a message box
// whose text takes a failure's description (DescricaoFalha, what(),
// lastError()) directly, other than the places listed below.

#include "harness/janelas_registradas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <iterator>

namespace {

struct Permitida {
    const char *arquivo; // under src/
    const char *trecho;  // a piece of the box's arguments, blanks collapsed
    const char *porque;
};

// Boxes whose text is prescribed with the failure's description in it (the
// window's own frame around it), and the one box of a rule's refusal, whose
// words are the program's own.
const Permitida kPermitidas[] = {
    {"common/bancos_servidor.cpp", "Erro ao conectar ao banco de dados.", "prescribed frame"},
    {"shell/servidor.cpp", "numero + \" - \" + DescricaoFalha(ex)", "prescribed frame"},
    {"upgrade/conversao.cpp", "\"Erro: \" + rq::DescricaoFalha(e)", "prescribed frame"},
    {"web/catalogue/frmsuportegerabdreqnet.cpp", "\"Erro: \" + numero", "prescribed frame"},
    {"web/window/frmlancamentoreqvialink.cpp", "Erro ao exibir a célula.", "prescribed frame"},
    {"requests/misc/frmrequerimentosdiversos.cpp", "Erro ao fechar tela!", "prescribed frame"},
    {"common/erros.cpp", "QString::fromUtf8(e.what()), estilo, titulo",
     "a rule's refusal, told from a failure by its type (EhRecusa)"},
};

// The arguments of every "MsgBox(" call of a source, blanks collapsed, with
// the line it starts on.
QVector<std::pair<int, QString>> chamadasMsgBox(const QString &src)
{
    QVector<std::pair<int, QString>> out;
    for (int i = src.indexOf("MsgBox("); i >= 0; i = src.indexOf("MsgBox(", i + 1)) {
        int j = i + 7, nivel = 1;
        bool literal = false;
        for (; j < src.size() && nivel > 0; ++j) {
            const QChar c = src[j];
            if (literal) {
                if (c == '\\')
                    ++j;
                else if (c == '"')
                    literal = false;
            } else if (c == '"') {
                literal = true;
            } else if (c == '(') {
                ++nivel;
            } else if (c == ')') {
                --nivel;
            }
        }
        out.push_back({int(src.left(i).count('\n')) + 1, src.mid(i + 7, j - i - 8).simplified()});
    }
    return out;
}

bool textoCru(const QString &argumentos)
{
    static const QRegularExpression cru(R"(DescricaoFalha\s*\(|\.what\s*\(\s*\)|lastError\s*\(\s*\))");
    return cru.match(argumentos).hasMatch();
}

} // namespace

TEST(TextosCrus, TheProbeSeesAFailuresTextInABox)
{
    const auto chamadas = chamadasMsgBox("caixa::MsgBox(u(\"Falha (1)\") + DescricaoFalha(e), caixa::Critico, \"X\");\n"
                                         "caixa::MsgBox(\"Sem falha\", 0, f(\"a)\"));");
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_TRUE(textoCru(chamadas[0].second));
    EXPECT_EQ(chamadas[1].first, 2);
    EXPECT_FALSE(textoCru(chamadas[1].second));
    EXPECT_TRUE(textoCru("QString::fromUtf8(ex.what()), 16"));
    EXPECT_TRUE(textoCru("q.lastError().text()"));
}

TEST(TextosCrus, NoBoxShowsAFailuresOwnTextOutsideTheTranslator)
{
    const QString raiz = rqtest::dirFontes() + "/src";
    ASSERT_TRUE(QDir(raiz).exists()) << "RQ_SOURCE_DIR names the source tree";
    QStringList faltas;
    QSet<int> usadas;
    int lidas = 0;
    QDirIterator arquivos(raiz, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString caminho = arquivos.next();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QString relativo = QDir(raiz).relativeFilePath(caminho);
        for (const auto &[linha, argumentos] : chamadasMsgBox(QString::fromUtf8(f.readAll()))) {
            ++lidas;
            if (!textoCru(argumentos))
                continue;
            bool permitida = false;
            for (int k = 0; k < int(std::size(kPermitidas)); ++k)
                if (relativo == QLatin1String(kPermitidas[k].arquivo) &&
                    argumentos.contains(QString::fromUtf8(kPermitidas[k].trecho))) {
                    permitida = true;
                    usadas << k;
                }
            if (!permitida)
                faltas << QString("src/%1:%2: %3").arg(relativo).arg(linha).arg(argumentos.left(120));
        }
    }
    EXPECT_GT(lidas, 1000);
    for (int k = 0; k < int(std::size(kPermitidas)); ++k)
        if (!usadas.contains(k))
            faltas << QString("listed but not found (remove it from the list): %1 %2")
                          .arg(kPermitidas[k].arquivo, QString::fromUtf8(kPermitidas[k].trecho));
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes:\n" << faltas.join("\n").toStdString();
}

// Qt's own texts of a file, an XML reader, an image or a web reply are
// English and name none of the clerk's things: no source takes them, but the
// one place that tells the XML reader's cases apart by them.
TEST(TextosCrus, NoSourceTakesQtsOwnErrorText)
{
    const QString raiz = rqtest::dirFontes() + "/src";
    ASSERT_TRUE(QDir(raiz).exists()) << "RQ_SOURCE_DIR names the source tree";
    static const QRegularExpression uso(R"(errorString\s*\()");
    QStringList faltas;
    QDirIterator arquivos(raiz, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString caminho = arquivos.next();
        const QString relativo = QDir(raiz).relativeFilePath(caminho);
        if (relativo == "platform/report/texto_xml.cpp")
            continue;
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto m = uso.globalMatch(texto); m.hasNext();)
            faltas << QString("src/%1:%2").arg(relativo).arg(texto.left(m.next().capturedStart()).count('\n') + 1);
    }
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join("\n").toStdString();
}
