/*
 * Checks the identifiers built for a payment slip and the update that stores them and starts the
 * support program. The first tests call the builders directly; the rest go through
 * Atualiza_PIXGuia on rows of espelho_conta. Their fixture puts a shell script in place of the
 * support program, so what it received can be read back from a file. The switch and the code are
 * settings written before the call, and left out where their absence is the case under test.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/pix.h"
#include "harness/fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace rq;

namespace {

TEST(PixIdentificadores, WorkedExample)
{
    // The parts are REC, the code's digits padded to six (000012), their sum in two digits (1+2 =
    // 03), the type 5, the number padded to seven (0001234) and the reference month: 3+6+2+1+7+6 =
    // 25.
    EXPECT_EQ(TxIDEstaticoPIX("12", 5, 1234, "202402"), "REC0000120350001234202402");
    EXPECT_EQ(TxIDEstaticoPIX("12", 5, 1234, "202402").size(), 25);
    EXPECT_EQ(InfoAdicionalPIX(1234, "202402"), "01234202402");
    EXPECT_EQ(TxIDEstaticoPIX("98.765", 5, 7, "202312"), "REC0987653550000007202312"); // 9+8+7+6+5 = 35
}

// The identifier is 25 characters or none: a request number from
// 10,000,000 or a code of more than 6 digits gave 26, and a code of more
// than 18 digits overflowed to 000000.
TEST(PixIdentificadores, NeverLongerThanTwentyFiveCharactersNorReadAsZeros)
{
    struct Caso {
        const char *codigo;
        qint32 numero;
        const char *txid;
        QString motivo;
    };
    // The cases sit on both sides of the limits: 9999999 is the last number of seven digits,
    // 10000000 the first of eight. An identifier comes with an empty reason, an empty identifier
    // with a reason.
    const Caso casos[] = {
        {"123456", 9999999, "REC1234562159999999202402", {}},
        {"0000012", 1234, "REC0000120350001234202402", {}}, // leading zeros are the padding's
        {"1234567", 1234, "", QString::fromUtf8("O código PIX da empresa (1234567) tem 7 dígitos; o identificador da "
                                                "guia comporta 6.")},
        {"1234567890123456789", 1234, "",
         QString::fromUtf8("O código PIX da empresa (1234567890123456789) tem 19 dígitos; o identificador da guia "
                           "comporta 6.")},
        {"12", 10000000, "", QString::fromUtf8("O número do requerimento 10000000 tem mais de 7 dígitos.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + std::to_string(c.numero));
        const QString t = TxIDEstaticoPIX(c.codigo, 5, c.numero, "202402");
        EXPECT_EQ(t, QString(c.txid));
        EXPECT_LE(t.size(), kTamanhoTxIDEstatico);
        EXPECT_EQ(MotivoTxIDEstatico(c.codigo, 5, c.numero, "202402"), c.motivo);
    }
}

class Pix : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        Estado &e = estado();
        e.DirExe_Contas = pasta.path();
        e.NomeServidor = "servidor";
        e.UsuarioBD = "usuario";
        e.SenhaBD = "s3nh@Secreta "; // handed over as it is, blanks included
        e.ConexaoConfiavel = "N";
        QDir().mkpath(pasta.filePath("ProgSuporteVandrel"));
        // The identifier columns are not named, so both slips start with NULL there; the tests
        // tell NULL (not touched) from an empty string (written as blank).
        for (int indice : {1, 2})
            req().exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor) "
                       "VALUES (1234, '202402', 5, ?, 10)", {indice});
    }
    // A support program that records its arguments and the password it
    // finds in its environment, and ends with the given code.
    void programa(int codigo)
    {
        const QString arq = pasta.filePath("ProgSuporteVandrel/progSuporteVandrel");
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The brackets keep empty arguments and blanks visible. The first redirection empties the
        // file on each run and the second adds the password line; %2 is the variable's name, which
        // the shell expands after the $.
        f.write(QString("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1'\necho \"env=$%2\" >> '%1'\nexit %3\n")
                    .arg(pasta.filePath("saida.txt"), kVariavelSenhaSuporte)
                    .arg(codigo)
                    .toUtf8());
        // Closed before use so that the script is fully written, and because Linux refuses to
        // execute a file still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An absent file gives an empty list, which the tests read as the program not having run. An
    // empty argument survives the skipping of empty parts because it was written as [].
    QStringList saida()
    {
        QFile f(pasta.filePath("saida.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void pixLigado() { LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 304, "SIM"); }
    // Finds the slip by index alone and takes the first row, so the row must exist and the index
    // must belong to one request only.
    QStringList identificadores(int indice)
    {
        const db::Row r = req().query("SELECT TxIDEstatico, InfoAdicPIX FROM espelho_conta WHERE indice = ?", {indice})[0];
        return {r.isNull("TxIDEstatico") ? "NULL" : r.text("TxIDEstatico"), r.isNull("InfoAdicPIX") ? "NULL" : r.text("InfoAdicPIX")};
    }
    // A new fixture object per test means a new folder, so one test never sees the output of
    // another.
    QTemporaryDir pasta;
};

TEST_F(Pix, PixOffGivesEmptyIdentifiersOnlyToTheSlipWithout)
{
    req().exec("UPDATE espelho_conta SET TxIDEstatico = 'X', InfoAdicPIX = 'Y' WHERE indice = 1");
    int indice = 1;
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    EXPECT_EQ(identificadores(1), QStringList({"X", "Y"}));
    indice = 0; // the last slip
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    // The index found comes back through the argument. That slip's NULL columns become empty
    // strings, while slip 1 kept its X and Y.
    EXPECT_EQ(indice, 2);
    EXPECT_EQ(identificadores(2), QStringList({"", ""}));
}

TEST_F(Pix, PixOnSetsTheIdentifiersAndRunsOperation18WithoutThePassword)
{
    pixLigado();
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_PIX", 4, "12");
    programa(0);
    caixa::Roteiro r;
    int indice = 0;
    EXPECT_TRUE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(indice, 2);
    EXPECT_EQ(identificadores(2), QStringList({"REC0000120350001234202402", "01234202402"}));
    EXPECT_EQ(identificadores(1), QStringList({"NULL", "NULL"}));
    const QStringList s = saida();
    // The fourth argument is empty and the password shows up only in the environment line,
    // trailing blank kept. The last argument names the slip as number-month-type-index, with the
    // resolved index 2 and not the 0 passed in.
    EXPECT_EQ(s, QStringList({"[servidor]", "[1]", "[usuario]", "[]", "[N]", "[CONTAS]", "[REQUERIM]", "[1433]",
                              "[0000000001]", "[18]", "[1234-202402-5-2+REQUERIM.ESPELHO_CONTA]",
                              "env=s3nh@Secreta "}));
    // The variable is for the child process alone; the test's own environment must not keep it.
    EXPECT_FALSE(qEnvironmentVariableIsSet(kVariavelSenhaSuporte));
}

TEST_F(Pix, FailureOfTheSupportProgramIsReportedNotTakenAsSuccess)
{
    pixLigado();
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_PIX", 4, "12");
    caixa::Roteiro r;
    int indice = 1;
    // Not installed.
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    // Installed, but failing.
    programa(3);
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains(QString::fromUtf8("código 3"))) << r.ultima().texto.toStdString();
    for (const caixa::Registro &c : r.caixas())
        EXPECT_FALSE(c.texto.contains("s3nh@Secreta"));
}

// Issued with a code that gives no identifier of 25 characters, the slip is
// told and keeps no identifier: the column holds 25 and the bank refuses more.
TEST_F(Pix, ACodeOrNumberThatCannotFitIsToldAndNoIdentifierIsWritten)
{
    pixLigado();
    programa(0);
    for (const auto &[codigo, numero] : {std::pair{"1234567", 1234}, std::pair{"12", 12345678}}) {
        SCOPED_TRACE(codigo);
        if (numero != 1234)
            req().exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor) "
                       "VALUES (?, '202402', 5, 1, 10)", {numero});
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_PIX", 4, codigo);
        caixa::Roteiro r;
        int indice = 1;
        EXPECT_FALSE(Atualiza_PIXGuia(numero, "202402", 5, indice));
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Não foi possível gerar o PIX da guia %1-202402-5-1.\n%2\nO "
                                                      "identificador do PIX tem no máximo 25 posições. Verifique...!")
                                        .arg(numero)
                                        .arg(MotivoTxIDEstatico(codigo, 5, numero, "202402")));
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM espelho_conta WHERE num_requerimento = ? AND TxIDEstatico IS NULL",
                               {numero})
                      .toInt(),
                  numero == 1234 ? 2 : 1);
        EXPECT_TRUE(saida().isEmpty());
    }
}

TEST_F(Pix, NoCodeOrNoSlipGivesFalseWithoutRunningTheProgram)
{
    pixLigado();
    // A working program is installed, so an empty output means it was never started, not that it
    // was missing.
    programa(0);
    int indice = 1;
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice)); // no PIX code
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_PIX", 4, "12");
    indice = 7;
    EXPECT_FALSE(Atualiza_PIXGuia(1234, "202402", 5, indice));
    EXPECT_TRUE(saida().isEmpty());
}

} // namespace
