/*
 * Compares text, check-digit, URL and toolbar helpers with fixed results, without a database. The
 * SqlBanco tests run the SQL that the helpers build on the test databases, so most date
 * expressions are judged by the value they yield, as their spelling may differ between backends.
 */
#include "common/sqltexto.h"
#include "common/validacao.h"
#include "harness/fixture.h"

#include <QToolBar>

using namespace rq;

TEST(SqlTexto, QuotingForms)
{
    // Apostrophes are doubled even at the end of the text, and outer blanks stay. Formata_TextoSQL
    // is the one that also trims and adds the enclosing quotes.
    EXPECT_EQ(Trata_Aspas(QString::fromUtf8("D'Ávila")), QString::fromUtf8("D''Ávila"));
    EXPECT_EQ(Trata_Aspas("fim'"), "fim''");
    EXPECT_EQ(Trata_Aspas("  a'b "), "  a''b ");
    EXPECT_EQ(Trata_Aspas("   "), "   ");
    EXPECT_EQ(Formata_TextoSQL("  O'Neil "), "'O''Neil'");
}

TEST(SqlTexto, CheckDigits)
{
    EXPECT_EQ(Calcula_DigitoModulo11("12a"), "");
    EXPECT_EQ(Calcula_DigitoModulo11("0"), "0");    // 11 - 0 = 11 -> 0
    // Weights 2 to 7 from the right: 6 + 9 + 20 + 5 + 36 + 14 = 90, 90 mod 11 = 2, and 11 - 2 = 9.
    EXPECT_EQ(Calcula_DigitoModulo11("261533"), "9");
    EXPECT_TRUE(Confere_DigitosCNPJ("11222333000181"));
    EXPECT_FALSE(Confere_DigitosCNPJ("11222333000182"));
    // The same valid number fails with its separators: the routine takes bare digits, so a caller
    // must strip them first.
    EXPECT_FALSE(Confere_DigitosCNPJ("11.222.333/0001-81"));
    EXPECT_TRUE(Confere_DigitosCPF("52998224725"));
    EXPECT_FALSE(Confere_DigitosCPF("52998224715"));
    EXPECT_FALSE(Confere_DigitosCPF("5299822x725"));
    EXPECT_EQ(Soma_Digitos(7), "07");
    EXPECT_EQ(Soma_Digitos(987654), "39");
}

TEST(SqlTexto, UrlEncodingUsesWindows1252)
{
    EXPECT_EQ(Codifica_URL(QString::fromUtf8("Olá, 5")), "Ol%E1%2C+5");
    // The euro sign is the single byte 80 in Windows-1252, where UTF-8 would give three. The four
    // marks that URLs usually leave bare are escaped too.
    EXPECT_EQ(Codifica_URL(QString::fromUtf8("€-_.~")), "%80%2D%5F%2E%7E");
}

TEST(SqlTexto, EmptyBarCodeRecord)
{
    DadosCodigoBarras d = Limpa_CodigoBarras();
    EXPECT_EQ(d.CodigoBarras, "0");
    EXPECT_EQ(d.LinhaDigitavel, "0");
    EXPECT_TRUE(d.Bloco01.isEmpty() && d.Bloco04.isEmpty());
}

TEST(SqlTexto, ToolbarCaptionsOnlyOnSmallScreens)
{
    struct Caso { int w, h; bool soIcones; };
    // The third size has the narrow width of the first but more height, so width alone must not
    // hide the captions.
    for (Caso c : {Caso{800, 600, true}, Caso{1024, 768, false}, Caso{800, 768, false}}) {
        QToolBar t;
        t.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        Ajusta_BarraFerramentas(&t, c.w, c.h);
        EXPECT_EQ(t.toolButtonStyle() == Qt::ToolButtonIconOnly, c.soIcones) << c.w << "x" << c.h;
    }
}

class SqlBanco : public rqtest::BancoTeste {
protected:
    // The dialect turns the date into text on the server, so both backends can be held to one
    // expected string.
    QString avalia(const QString &expr) { return contas().scalar("SELECT " + contas().dialect().dateText(expr)).toString(); }
    QVariant valor(const QString &expr) { return contas().scalar("SELECT " + expr); }
};

TEST_F(SqlBanco, DateExpressionsMeanTheSameOnBothBackends)
{
    EXPECT_EQ(Formata_DataSQL(1, ""), "NULL");
    EXPECT_EQ(Formata_DataSQL(7, "qualquer"), contas().dialect().isSQLite() ? "INTEGER" : "SMALLINT");
    EXPECT_EQ(Formata_DataSQL(9, "x"), "");
    EXPECT_EQ(avalia(Formata_DataSQL(1, "05/03/2024 14:10:09")), "2024-03-05 14:10:09");
    EXPECT_EQ(avalia(Formata_DataSQL(2, "'202402'")), "2024-02-01 00:00:00");
    EXPECT_EQ(avalia(Formata_DataSQL(3, Formata_DataSQL(1, "29/02/2024 10:00:00"))), "2024-02-01 00:00:00");
    EXPECT_EQ(avalia(Formata_DataSQL(8, "05/03/2024")), "2024-03-05 23:59:59");
    EXPECT_EQ(valor(Formata_DataSQL(5, "'42'")).toInt(), 42);
    EXPECT_EQ(valor(Formata_DataSQL(6, Formata_DataSQL(1, "05/03/2024"))).toString(), "05/03/2024");
    // The impossible date is refused while the text is being built, before a statement exists to
    // run.
    EXPECT_THROW(Formata_DataSQL(8, "31/02/2024"), db::Error);
}

TEST_F(SqlBanco, ValueLookupsAndObjectProbes)
{
    EXPECT_EQ(Busca_ValorSQL("SELECT valor FROM ControleTelas WHERE Indice = 22", "x").toString(), "6.0.31");
    EXPECT_EQ(Busca_ValorSQL("SELECT valor FROM ControleTelas WHERE Indice = -1", QString::fromUtf8("padrão")).toString(), QString::fromUtf8("padrão"));
    // A failed query gives the default just as a missing row does, unless the fourth argument asks
    // for the error.
    EXPECT_EQ(Busca_ValorSQL("SELECT nada FROM tabela_inexistente", "d").toString(), "d");
    EXPECT_THROW(Busca_ValorSQL("SELECT nada FROM tabela_inexistente", "d", nullptr, true), db::Error);
    EXPECT_TRUE(Existe_ObjetoBD("ULTNUM_PROTOCOLO", false, "U"));
    EXPECT_FALSE(Existe_ObjetoBD("ULTNUM_PROTOCOLO", false, "V"));
    req().exec("CREATE VIEW vw_x AS SELECT indice FROM UltNum_Protocolo");
    EXPECT_TRUE(Existe_ObjetoBD("vw_x", true, ""));
    EXPECT_TRUE(Existe_ObjetoBD_NoLock("controletelas", "U"));
    EXPECT_FALSE(Existe_ObjetoBD_NoLock("UltNum_OrdemServico", "U"));
}

TEST_F(SqlBanco, TableOfTheOtherDatabase)
{
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM " + Monta_NomeTabela("REQUERIM", "UltNum_Pedido")).toInt(), 1);
    // The third argument names the connection that will run the statement; without it the name
    // must resolve from contas().
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + Monta_NomeTabela("REQUERIM", "UltNum_Pedido", &req())).toInt(), 1);
}
