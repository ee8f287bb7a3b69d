/*
 * Checks two steps of the accounts upgrade: one enters meters known only from customers into the
 * meter register, the other makes the logs folder. Each test prepares customers or folders, runs
 * the step by name with roda, and compares the register, the CONTROLE_INDEX 20 mark or the disk.
 * The steps are run again to pin down what a repeat may change.
 */
#include "etapas_contas_6018_apoio.h"

#include <QDir>
#include <QFileInfo>

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

class Bloco6019 : public Blocos6018 {
protected:
    void cliente(int ligacao, const QString &medidor, const QString &leitura = {})
    {
        // An empty reading goes in as a typed NULL, not as empty text.
        contas().exec("INSERT INTO USUARIO (cod_ligacao, hidrometro, Leitura14) VALUES (?, ?, ?)",
                      {ligacao, medidor, leitura.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(leitura)});
    }
    // Puts the whole register into one text, a line per meter sorted by its number, so a single
    // comparison catches missing, extra and altered rows.
    std::string medidores()
    {
        QStringList r;
        for (const db::Row &l : contas().query("SELECT Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, "
                                               "QtdeDigitos FROM HIDROMETRO ORDER BY Hidrometro NULLS FIRST"))
            r << QStringList{l.textAt(0), l.textAt(1), l.textAt(2), l.textAt(3), l.textAt(4), l.textAt(5)}.join(" | ");
        return r.join("\n").toStdString();
    }
};

} // namespace

TEST_F(Bloco6019, UnregisteredMetersAreRegisteredOnceWithWhatTheirCodesSay)
{
    contas().exec("INSERT INTO FabricanteHD (Sigla, Descricao) VALUES ('Q', 'Outro')");
    contas().exec("INSERT INTO FabricanteHD (Sigla, Descricao) VALUES ('K', 'Fabricante K')");
    // The codes are read back because the expected rows need the numbers the database gave.
    const QString k = contas().scalar("SELECT Cod_FabricanteHD FROM FabricanteHD WHERE Sigla = 'K'").toString();
    const QString q = contas().scalar("SELECT Cod_FabricanteHD FROM FabricanteHD WHERE Sigla = 'Q'").toString();
    // Already registered, and carried in lower case by customer 7: the expected row keeps its
    // empty flow and diameter, and no second row appears for a12k999.
    contas().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                  "VALUES ('A12K999', 0, 0, '', '', 4)");
    cliente(1, "A12K345");
    cliente(2, "Z98&001");
    cliente(3, "Q11B777", "0012345670000000000");
    cliente(4, "E1 2Q555");
    // Customers 5 and 6 share a meter, so one row is expected. It gets 7 digits, as in the second
    // reading's 1234567, not the 5 of the first reading's 12345.
    cliente(5, "P55M100", "0000123450000000000");
    cliente(6, "P55M100", "0012345670000000000");
    cliente(7, "a12k999");
    cliente(8, "   ");
    cliente(9, "F00Q001");
    ASSERT_EQ(roda("cc6019_IncluiHidrometrosNaoCadastrados"), 0);
    // Customer 8's blank meter gives no row, and E1 2Q555 is stored without its space. A12K345
    // gets manufacturer K from its fourth character.
    EXPECT_EQ(medidores(), ("A12K345 | " + k + " | 0 | 03 | 1/2 | 4\n"
                            "A12K999 | 0 | 0 |  |  | 4\n"
                            "E12Q555 | 0 | 0 | 10 | 1 1/2 | 4\n"
                            "F00Q001 | " + q + " | 0 | 15 | 2 | 5\n"
                            "P55M100 | 0 | 0 | 0 | - | 7\n"
                            "Q11B777 | 0 | 0 | 0 | - | 7\n"
                            "Z98&001 | 0 | 0 | 0 | - | 6")
                               .toStdString());
    EXPECT_EQ(le("CONTROLE_INDEX", 20), "S");
    // Done once: a new customer's meter waits for the register's own window.
    cliente(10, "B22C222");
    ASSERT_EQ(roda("cc6019_IncluiHidrometrosNaoCadastrados"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM HIDROMETRO WHERE Hidrometro = 'B22C222'"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Bloco6019, WithEveryMeterRegisteredTheMarkStaysEmpty)
{
    contas().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                  "VALUES ('A12K345', 0, 0, '', '', 4)");
    cliente(1, "A12K345");
    // An empty meter does not count as unregistered, so nothing is added and the mark is not set
    // to S.
    cliente(2, "");
    ASSERT_EQ(roda("cc6019_IncluiHidrometrosNaoCadastrados"), 0);
    EXPECT_EQ(le("CONTROLE_INDEX", 20), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM HIDROMETRO"), 1);
}

TEST_F(Bloco6019, TheLogsFolderIsMadeUnderTheSupportProgramsFolderOrPassedOverQuietly)
{
    QTemporaryDir raiz;
    rq::estado().DirExe_Contas = raiz.path();
    const QString logs = raiz.filePath("ProgSuporteVandrel/Logs");
    // Without its parent folder nothing is made and nothing is said.
    ASSERT_EQ(roda("cc6020_CriaDiretorioLogs"), 0);
    EXPECT_FALSE(QFileInfo::exists(logs));
    // The step does not make the parent itself: Logs appears once ProgSuporteVandrel is there.
    QDir(raiz.path()).mkdir("ProgSuporteVandrel");
    ASSERT_EQ(roda("cc6020_CriaDiretorioLogs"), 0);
    EXPECT_TRUE(QFileInfo(logs).isDir());
    ASSERT_EQ(roda("cc6020_CriaDiretorioLogs"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}
