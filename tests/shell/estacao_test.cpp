/*
 * Tests the workstation settings kept in an ini file and the reading of the ConfigMDI text file.
 * The fixture gives each of its tests a file and a data folder of its own. Acessa_Registro takes a
 * mode, an entry name and a string that goes both ways: in modes 2, 3, 5 and 7 a filled string is
 * stored and an empty one receives what is stored. Mode 0 loads the directories into the shared
 * state, which resetEstado clears while the file stays.
 */
#include "shell/estacao.h"
#include "common/estado/estado.h"
#include "shell/parametros.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rq;

class Estacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEstado();
        Define_NomesSistema("requerimento");
        defineArquivoEstacao(dir.filePath("estacao.ini"));
        qputenv("RQ_DADOS", dir.path().toUtf8());
    }
    void TearDown() override
    {
        // Both settings hold for the whole process; left in place they would point later tests at
        // a folder that goes away with dir.
        defineArquivoEstacao({});
        qunsetenv("RQ_DADOS");
    }
    QString exe() const { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }
    QTemporaryDir dir;
};

TEST_F(Estacao, LocalProcIsCreatedAsClienteThenReadBack)
{
    QString v;
    // The key does not exist yet, so the empty string creates it as Cliente and comes back with
    // that value.
    Acessa_Registro(3, {}, v);
    EXPECT_EQ(v, "Cliente");
    EXPECT_EQ(Le_ValorRegistro("SOFTWARE/KVT/Registro/LocalProc", "Local"), "Cliente");
    QString servidor = "Servidor";
    Acessa_Registro(3, {}, servidor);
    QString lido;
    Acessa_Registro(3, {}, lido);
    EXPECT_EQ(lido, "Servidor");
    // The file may hold a server password: owner only.
    EXPECT_EQ(QFile::permissions(ArquivoEstacao()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(Estacao, DirectoriesGetTheirDefaultsFromTheBaseFolder)
{
    QString v;
    // With nothing stored, the directories derive from the RQ_DADOS folder: 901 and 910 are the
    // folder itself, 903 its KVTContas subfolder.
    Acessa_Registro(0, {}, v);
    const Estado &e = estado();
    const QString base = dir.path();
    EXPECT_EQ(e.Diretorios_BD.value(903), base + "/KVTContas");
    EXPECT_EQ(e.Diretorios_Exe.value(901), base);
    EXPECT_EQ(e.Diretorios_BD.value(910), base);
    EXPECT_EQ(e.Diretorios_Exe.value(914), base + "/KVTRequerimento");
    EXPECT_EQ(e.Diretorios_BD.value(908), base + "/KVTAtendimentoPub");
    EXPECT_EQ(e.Diretorios_Exe.value(916), base + "/KVTDivAtiva");
    EXPECT_EQ(e.Diretorios_Rpt, base + "/KVTContas");
    EXPECT_EQ(Le_ValorRegistro("SOFTWARE/KVT/Atual/Diretorios", "KVTRede"), exe());

    // A named value is written as given, and only that entry is read back.
    resetEstado();
    Define_NomesSistema("requerimento");
    QString outro = "/opt/contas";
    // The state is empty again but the file still holds the defaults. This call changes one entry
    // and loads only that one, so 903 is absent from Diretorios_BD until the full read below.
    Acessa_Registro(0, "Exe KVTContas", outro);
    EXPECT_EQ(estado().Diretorios_Exe.value(903), "/opt/contas");
    EXPECT_FALSE(estado().Diretorios_BD.contains(903));
    // An existing key is only read: the defaults do not come back.
    QString vazio;
    Acessa_Registro(0, {}, vazio);
    EXPECT_EQ(estado().Diretorios_Exe.value(903), "/opt/contas");
    EXPECT_EQ(estado().Diretorios_BD.value(903), base + "/KVTContas");
}

TEST_F(Estacao, TheSuiteProgramNamedFirstKeepsItsDirectoryKey)
{
    {
        // The block ends the life of s, whose destructor writes the file, before Acessa_Registro
        // reads it.
        QSettings s(ArquivoEstacao(), QSettings::IniFormat);
        s.setValue("SOFTWARE/KVT/Atual/Diretorios/KVTRede", "contas.exe");
        s.setValue("SOFTWARE/KVT/contas.exe/Diretorios/BD KVTVandrel", "/srv/suite");
    }
    QString v;
    // The stored KVTRede picks the key to read: contas.exe leads to
    // SOFTWARE/KVT/contas.exe/Diretorios.
    Acessa_Registro(0, {}, v);
    EXPECT_EQ(estado().Diretorios_BD.value(901), "/srv/suite");
    // Mode 4 names this program and reads its own key, which does not exist.
    QString nome = "BD KVTVandrel";
    // In mode 4 the string carries the entry's name in and its value out, here empty.
    Acessa_Registro(4, {}, nome);
    EXPECT_EQ(nome, "");
    EXPECT_EQ(Le_ValorRegistro("SOFTWARE/KVT/Atual/Diretorios", "KVTRede"), exe());
}

TEST_F(Estacao, FreeTextModes)
{
    QString v;
    Acessa_Registro(1, {}, v); // no key, no value: nothing
    EXPECT_FALSE(QFile::exists(ArquivoEstacao()));
    QString dado = "xyz";
    Acessa_Registro(7, {}, dado);
    QString lido;
    Acessa_Registro(7, {}, lido);
    EXPECT_EQ(lido, "xyz");
    QString ident;
    Acessa_Registro(2, {}, ident); // created empty
    QString novo = "07";
    // Replaces the empty entry and is kept as text, so the leading zero survives.
    Acessa_Registro(2, {}, novo);
    QString lido2;
    Acessa_Registro(2, {}, lido2);
    EXPECT_EQ(lido2, "07");
    QString cfg = "A;B";
    Acessa_Registro(5, "004", cfg);
    QString cfgLido;
    Acessa_Registro(5, "004", cfgLido);
    EXPECT_EQ(cfgLido, "A;B");
}

TEST_F(Estacao, ValueWithOrWithoutTerminatingZeroReadsTheSame)
{
    {
        QSettings s(ArquivoEstacao(), QSettings::IniFormat);
        s.setValue("K/com", QString("abc") + QChar(0));
        s.setValue("K/sem", "abc");
    }
    EXPECT_EQ(Le_ValorRegistro("K", "com"), "abc");
    EXPECT_EQ(Le_ValorRegistro("K", "sem"), "abc");
}

TEST(SerialVolume, SameNumberForEveryDrive)
{
    EXPECT_EQ(Le_SerialVolume("C"), Le_SerialVolume("D"));
}

TEST(ConfigMDI, ReadsKeysAndIgnoresTheRest)
{
    QTemporaryDir d;
    const QString f = d.filePath("ConfigMDI_trabalho.txt");
    QFile arq(f);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    // Of the two 003 lines the last wins. The unknown 999 and 004x, which has no blank after its
    // number, are passed over, so 004 keeps requerim. The 120 characters of 006 are cut to 100.
    arq.write("** comment\n001 1\n002   servidor01  \n003 contas\n003 contas_teste\n004 requerim\n"
              "999 ignorada\n004x\n005 /dados\n006 " + QByteArray(120, 'p') + "\n");
    arq.close();
    const ConfigMDI c = LeConfigMDI(f);
    EXPECT_EQ(c.vSis, 1);
    EXPECT_EQ(c.NomeServidor, "servidor01");
    EXPECT_EQ(c.NomeBancodeDados_Contas, "contas_teste");
    EXPECT_EQ(c.NomeBancodeDados_Requerimento, "requerim");
    EXPECT_EQ(c.DirBD, "/dados");
    EXPECT_EQ(c.DirExe.size(), 100);

    // The model replaces the file written above: the name is contas again, not contas_teste, and
    // vSis drops from 1 to 0.
    ASSERT_TRUE(EscreveModeloConfigMDI(f));
    const ConfigMDI m = LeConfigMDI(f);
    EXPECT_EQ(m.vSis, 0);
    EXPECT_EQ(m.NomeBancodeDados_Contas, "contas");
    EXPECT_EQ(m.NomeBancodeDados_Requerimento, "requerim");
}
