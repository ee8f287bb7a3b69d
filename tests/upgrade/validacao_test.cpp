/*
 * Tests the conversion log and the dispatcher that fills it, from the layout of one line up to a
 * comparison of a whole database with the registered model. linhaLogConversao builds the text of a
 * line, and Grava_LogConversao reads the clock and appends such a line to the file.
 * Valida_Conversao takes a kind and a version, and its outcome is read in three places: the
 * answer, the lines in the log and the boxes counted by a Roteiro. The model tests first damage
 * the database, then run version 6031 and compare the findings with the expected text. The edition
 * and the log's folder come from the shared state, so they are set before the call.
 */
#include "upgrade/validacao.h"
#include "common/caixa.h"
#include "schema/tabelas.h"
#include "upgrade/comparador.h"
#include "upgrade/operacoes.h"
#include "harness/fixture.h"
#include "validacao_apoio.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace upgrade;

namespace {

// The label field is 30 characters wide; a kind without a label fills it with blanks, so the later
// fields keep their columns.
const QString kBranco30 = QString(30, ' ');

// The three classes add nothing to the fixture; they exist so that the tests are grouped and
// reported under three suite names.
class LogConversao : public rqtest::ValidacaoTeste {};
class Despacho : public rqtest::ValidacaoTeste {};
class ModeloAtual : public rqtest::ValidacaoTeste {};

} // namespace

// Each field at its width, upper case, the label chosen by kind and edition;
// a table name of exactly 50 characters is followed directly by " | ".
TEST_F(LogConversao, LinesHaveFixedWidthFieldsInUpperCaseWithTheLabelOfKindAndEdition)
{
    const QString t50 = QString("T").repeated(50);
    struct Caso {
        int tipo, vSis, versao;
        QString tabela, mensagem, esperada;
    };
    // The prefix can be constant because the test hands momento() to the function and does not use
    // the system's clock. The day comes before the month.
    const QString ini = "03/02/2026 14:05:09 | ";
    // The last two digits of the version are its third part and the digit before them its second,
    // so 2913 becomes 2.9.13. With no thousands digit a blank takes its place: 912 becomes "
    // .9.12". The name " cedente " loses its outer blanks before it is padded, giving 7 letters
    // and 43 blanks.
    const Caso casos[] = {
        {0, 0, 2913, " cedente ", u8"tabela não existe",
         ini + "RUVADO V ERORIZA" + QString(14, ' ') + " | 2.9.13 | CEDENTE" + QString(43, ' ') + u8" | TABELA NÃO EXISTE"},
        {1, 1, 6000, "TGR_X", "x", ini + "MOD REQUERIMENTOS" + QString(13, ' ') + " | 6.0.00 | TGR_X" + QString(45, ' ') + " | X"},
        {0, 1, 5003, "usuario", u8"contêm", ini + u8"MOD FATURAMENTO E COBRANÇA     | 5.0.03 | USUARIO" + QString(43, ' ') + u8" | CONTÊM"},
        {1, 0, 4011, "orcamento", "no_os", ini + "REQUERIMENTOS" + QString(17, ' ') + " | 4.0.11 | ORCAMENTO" + QString(41, ' ') + " | NO_OS"},
        {2, 0, 912, t50, "m", ini + kBranco30 + " |  .9.12 | " + t50 + " | M"},
    };
    for (const Caso &c : casos) {
        // The edition is not a parameter of linhaLogConversao, which takes it from the shared
        // state, so it has to be set anew before each call.
        rq::estado().vSis = c.vSis;
        SCOPED_TRACE(c.esperada.toStdString());
        EXPECT_EQ(linhaLogConversao(std::uint8_t(c.tipo), std::int16_t(c.versao), c.tabela, c.mensagem, momento()).toStdString(),
                  c.esperada.toStdString());
    }
}

// The date and time are read once per line, at the call; each call appends
// one Windows-1252 line ended by CR LF.
TEST_F(LogConversao, EachCallAppendsOneWindows1252LineWithItsOwnClockReading)
{
    QVector<QDateTime> horas{QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))};
    int chamadas = 0;
    // The remainder keeps the index within the two times even if the clock were read too often;
    // the count checked below then reports that, without a read past the end of the vector.
    teste::defineRelogioLog([&] { return horas[chamadas++ % 2]; });
    Grava_LogConversao(0, 2910, "CEDENTE", u8"TABELA NÃO EXISTE");
    Grava_LogConversao(1, 5004, "REQUERIMENTO", u8"DATA_AGENDAMENTOS NÃO CONTÊM VALOR DEFAULT");
    EXPECT_EQ(chamadas, 2);
    QFile f(caminhoLogConversao());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // In UTF-8 a second byte would stand between C3 and the letter O, so this sequence is found
    // only in the one-byte encoding. The hex escape ends at O, which is not a hex digit.
    EXPECT_TRUE(bytes.contains("N\xC3O EXISTE")) << "Ã as one Windows-1252 byte";
    // The decoder returns a deferred conversion and not a string, hence the explicit call of its
    // QString operator before toStdString.
    EXPECT_EQ(QStringDecoder("windows-1252").decode(bytes).operator QString().toStdString(),
              (QString("03/02/2026 14:05:09 | RUVADO V ERORIZA") + QString(14, ' ') + " | 2.9.10 | CEDENTE" + QString(43, ' ') +
               u8" | TABELA NÃO EXISTE\r\n31/12/2026 23:59:58 | REQUERIMENTOS" + QString(17, ' ') + " | 5.0.04 | REQUERIMENTO" +
               QString(38, ' ') + u8" | DATA_AGENDAMENTOS NÃO CONTÊM VALOR DEFAULT\r\n")
                  .toStdString());
}

// The writer never cuts a name nor passes silently over a file it cannot write.
TEST_F(LogConversao, ALongTableNameOrAnUnwritableLogIsAnErrorAndWritesNothing)
{
    // One character more than the field holds. The check below that no file exists shows that the
    // length is tested before the log is created.
    EXPECT_THROW(Grava_LogConversao(0, 2910, QString("T").repeated(51), "X"), std::exception);
    EXPECT_FALSE(QFile::exists(caminhoLogConversao()));
    // From here on the log's folder does not exist, so each write must fail when it tries to reach
    // the file.
    rq::estado().DirExe_Vandrel = dir.path() + "/sem_pasta";
    EXPECT_THROW(Grava_LogConversao(0, 2910, "CEDENTE", "X"), std::exception);
    // EXPECT_THROW drops the exception it catches, so the call is made again to read the message.
    // The line above already demands that it throws, so the checks in the handler are not skipped
    // unnoticed.
    try {
        Grava_LogConversao(0, 2910, "CEDENTE", "X");
    } catch (const std::exception &e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.startsWith(QString(u8"Não foi possível gravar o registro de conversão ")) &&
                    texto.endsWith(QString(u8"sem_pasta: a pasta não existe. Verifique o caminho informado.")))
            << texto.toStdString();
    }
}

TEST_F(Despacho, OtherKindsAndVersionsWithoutACheckPassWithNoLineAndNoBox)
{
    caixa::Roteiro r;
    // Kinds 2 and 255 pass even with versions that do have a check for kind 0 or 1, such as 2910,
    // 4000 and 6031. The other pairs use a known kind with a version that has none, the last being
    // 6030, just before the model comparison.
    const QVector<QPair<int, int>> casos{{2, 2910}, {2, 6031}, {255, 4000}, {1, 2914}, {0, 2912}, {0, 4200}, {1, 6031 - 1}};
    for (const auto &c : casos)
        EXPECT_TRUE(Valida_Conversao(std::uint8_t(c.first), std::int16_t(c.second))) << c.first << "/" << c.second;
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_FALSE(QFile::exists(caminhoLogConversao()));
}

TEST_F(ModeloAtual, AFreshPairHoldsTheCurrentModelWithNoLine)
{
    caixa::Roteiro r;
    EXPECT_TRUE(Valida_Conversao(0, 6031));
    EXPECT_TRUE(Valida_Conversao(1, 6031));
    // The lines are joined into one string so that a failure prints what was found and not just a
    // count.
    EXPECT_EQ(linhasLog().join("\n").toStdString(), "");
    EXPECT_EQ(r.quantas(), 0);
}

// A dropped column, a narrowed one, a missing index and a missing view are
// one failing line each; a table the model lacks is a warning only.
TEST_F(ModeloAtual, EachDepartureFromTheModelIsOneLineAndExtrasOnlyWarn)
{
    caixa::Roteiro r;
    const schema::Registro &reg = schema::registro();
    const schema::Tabela *capa = reg.busca(schema::Banco::Contas, "BANCO");
    const schema::Tabela *guia = reg.busca(schema::Banco::Contas, "NUMGUIA_CONVERSAO");
    // Both pointers are followed just below, so a table missing from the registry has to end the
    // test here.
    ASSERT_TRUE(capa && guia);
    const schema::Coluna credito = *capa->coluna("MASCARACODLIGDCO");
    schema::Coluna antigo = *guia->coluna("NUM_GUIAANTIGO");
    // A copy is narrowed, so the registry keeps the true width and remains the model that the
    // database is compared with.
    schema::Coluna estreito = antigo;
    estreito.tipo = schema::VarChar(20);
    const schema::Indice indice = guia->indices.front();
    const schema::Visao *visao = nullptr;
    // The first view of this database is enough; the assertion after the loop stops the test if
    // the model has none.
    for (const schema::Visao &v : reg.visoes())
        if (v.banco == schema::Banco::Contas && !visao)
            visao = &v;
    ASSERT_TRUE(visao);

    removeColuna(0, capa->nome, credito.nome);
    mudaTipo(0, guia->nome, antigo.nome, estreito.tipo);
    // The index and the view are removed through the upgrade's own operations, which work on a
    // context and not on a bare connection.
    Contexto x = contexto(0);
    upgrade::apagaIndice(guia->nome, indice)->executa(x);
    upgrade::apagaVisao(schema::Banco::Contas, visao->nome)->executa(x);
    contas().exec("CREATE TABLE SOBRA_T (x INTEGER)");

    EXPECT_FALSE(Valida_Conversao(0, 6031));
    QStringList linhas = linhasLog();
    // Found and expected lines are both sorted, so the test fixes which lines appear but not the
    // order in which the comparison meets them.
    linhas.sort();
    const auto linha = [](const QString &tabela, const QString &msg) {
        return QString("03/02/2026 14:05:09 | RUVADO V ERORIZA") + QString(14, ' ') + " | 6.0.31 | " +
               tabela.toUpper().leftJustified(50) + " | " + msg.toUpper();
    };
    // The message shows the types as the backend in use writes them, so the expected text is built
    // with the same function and holds on each backend.
    const QString vc = schema::tipoSql(antigo.tipo, contas().backend());
    const QString ve = schema::tipoSql(estreito.tipo, contas().backend());
    QStringList esperadas{
        linha(capa->nome, "DIFERENTE DO MODELO: " + capa->nome + "." + credito.nome + ": coluna ausente"),
        linha(guia->nome, "DIFERENTE DO MODELO: " + guia->nome + "." + antigo.nome + ": tipo " + vc + ", no banco " + ve),
        linha(guia->nome, u8"DIFERENTE DO MODELO: índice " + schema::nomeIndiceSql(guia->nome, indice) +
                              u8": índice ausente em " + guia->nome),
        linha(visao->nome, u8"DIFERENTE DO MODELO: visão " + visao->nome + u8": visão ausente"),
        linha("SOBRA_T", "FORA DO MODELO: SOBRA_T: tabela fora do modelo"),
    };
    esperadas.sort();
    EXPECT_EQ(linhas.join("\n").toStdString(), esperadas.join("\n").toStdString());
    EXPECT_EQ(r.quantas(), 0);
}

// A search index of each database, folded and partial: dropped, the
// program's model reports it missing (the upgrade's own last block makes it
// right after its check, so that check passes over it); made again as a
// plain index of that name, both report it as differing; made again from
// the registry, neither reports anything.
TEST_F(ModeloAtual, AMissingOrDifferentSearchIndexIsReported)
{
    // The last field is the column list for an ordinary index, without the folding or the
    // condition of the registered one.
    struct Caso {
        int tipo;
        QString indice, tabela, plano;
    };
    const Caso casos[] = {
        {0, "usuario_nome_proprietario_dobrado", "Usuario", "(nome_proprietario)"},
        {0, "idx_dau_ligacao_unica", "DADOSADICIONAISUSUARIO", "(cod_ligacao)"},
        {1, "requerimento_nome_requerente_dobrado", "Requerimento", "(nome_requerente)"},
        {1, "pedido_ligacao_hidrometro_dobrado", "Pedido_Ligacao", "(hidrometro)"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.indice.toStdString());
        db::Connection &c = conexao(k.tipo);
        const Modelo m = Modelo::doRegistro(banco(k.tipo));
        ASSERT_TRUE(m.indiceBusca(k.indice) && m.tabela(k.tabela));
        caixa::Roteiro r;
        c.exec("DROP INDEX " + k.indice);
        // The direct comparison names the missing index, while the dispatcher below must answer
        // true and log nothing for the same database.
        EXPECT_EQ(diferencas(c, m).join("\n").toStdString(),
                  (QString::fromUtf8("índice ") + k.indice + QString::fromUtf8(": índice ausente em ") + m.tabela(k.tabela)->nome).toStdString());
        EXPECT_TRUE(Valida_Conversao(std::uint8_t(k.tipo), 6031));
        EXPECT_EQ(linhasLog().join("\n").toStdString(), "");

        // The name is the registered one and only the definition is different, so the finding must
        // come from comparing the definitions and not from looking up the name.
        c.exec("CREATE INDEX " + k.indice + " ON " + k.tabela + " " + k.plano);
        const QStringList lidas = diferencas(c, m);
        ASSERT_EQ(lidas.size(), 1);
        EXPECT_TRUE(lidas.front().startsWith(QString::fromUtf8("índice ") + k.indice + ": ")) << lidas.front().toStdString();
        EXPECT_FALSE(Valida_Conversao(std::uint8_t(k.tipo), 6031));
        const QStringList log = linhasLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.front().contains(QString::fromUtf8("DIFERENTE DO MODELO: ÍNDICE ") + k.indice.toUpper() + ": "))
            << log.front().toStdString();
        EXPECT_EQ(r.quantas(), 0);

        // The plain index has to go first, as its name must be free for the registered one to be
        // built.
        c.exec("DROP INDEX " + k.indice);
        schema::indicesBuscaDe(c, banco(k.tipo));
        EXPECT_EQ(diferencas(c, m).join("\n").toStdString(), "");
        // The log is appended to, so the line from this pass would break the next pass's check for
        // an empty log.
        QFile::remove(caminhoLogConversao());
    }
}
