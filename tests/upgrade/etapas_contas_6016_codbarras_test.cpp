#include "blocos_contas_apoio.h"
#include "upgrade/conversao.h"

using namespace upgrade;

namespace {

const QString kPreencheCodBarras = "cc6016_AtualizaDados_CodBarras";

// A fresh pair whose slips predate their codes: the request slip of the
// worked example (1234/202402, 150.75 due 10/03/2024, request of
// 20/02/2024) and the counter at 122 for March 2024, so the first number
// drawn is "0001230324".
class CodBarras6016 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        contas().exec("UPDATE sequencial_contas SET sequencial = 122, data_ref = '202403'");
        req().exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc, situacao)"
                   " VALUES (1234, '202402', 5, 1, 150.75, ?, '0')",
                   {QDate(2024, 3, 10)});
        req().exec("INSERT INTO REQUERIMENTO (num_requerimento, data_ref_requerimento, data_requerimento) VALUES (1234, '202402', ?)",
                   {QDateTime(QDate(2024, 2, 20), QTime(9, 30))});
        contas().exec("DELETE FROM Controle");
        insere("Controle", {{"cod_controle", 1}, {"tipo_autarquia", "2"}, {"ident_empresa", "0123"}});
    }
    void cedente(int banco, int agencia, const QString &codigo, const QString &carteira, int tipoCarteira, const QString &conta)
    {
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, conta)"
                      " VALUES (?, ?, ?, 'QUALQUER BANCO', ?, ?, ?)",
                      {banco, agencia, codigo, carteira, tipoCarteira, conta});
    }
    // An accounts bill of connection `ligacao`, March 2024.
    void conta(int ligacao, const char *valor, QDate venc, const char *situacao = "0")
    {
        insere("Espelho_conta", {{"cod_ligacao", ligacao}, {"data_ref", "202403"}, {"valor_conta", valor}, {"dt_venc", venc},
                                 {"dt_emissao", venc.addDays(-10)}, {"situacao", situacao}});
    }
    db::Row requisicao() { return req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = 1234").front(); }
    QString numero(const QString &tabela, int ligacao)
    {
        return texto("SELECT COALESCE(GuiaCodBarras, 'NULL') FROM " + tabela + " WHERE cod_ligacao = ?", {ligacao});
    }
    int registros(int tipo, int guia)
    {
        return contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE Tipo = ? AND Num_guia = ?", {tipo, guia}).toInt();
    }
};

} // namespace

// Collection codes (CONTROLE 27 empty): every source is worked; the value-0
// bill is left alone, the slip with a number keeps it, the paid one is only
// registered, a copy's NULL row is never selected; then the flag stops
// every later run.
TEST_F(CodBarras6016, CollectionCodesFillOpenSlipsAndRegisterThoseWithoutANumber)
{
    conta(10, "0", QDate(2024, 3, 20));
    insere("DA_Espelho_conta", {{"Cod_ligacao", 20}, {"data_proc", "202403"}, {"TipoCta", 3}, {"Indice", 1}, {"valor", "80.00"},
                                {"Dt_Venc", QDate(2024, 3, 25)}, {"Situacao", "0"}, {"GuiaCodBarras", " 0000990324 "}});
    insere("ContaArraste", {{"Cod_Ligacao", 30}, {"data_proc", "202403"}, {"tipo", 1}, {"Indice", 2}, {"vr_contaarraste", "42.10"},
                            {"dt_venc", QDate(2024, 3, 28)}, {"situacao", "1"}});
    insere("Espelho_conta", {{"cod_ligacao", 40}, {"data_ref", "202403"}, {"valor_conta", "12.00"}, {"dt_venc", QDate(2024, 3, 20)},
                             {"situacao", "0"}, {"numCodBarras", QVariant()}});

    ASSERT_EQ(roda(kPreencheCodBarras), 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();

    // Value 0: neither registered nor coded.
    EXPECT_EQ(registros(0, 10), 0);
    EXPECT_EQ(linhas("SELECT COALESCE(GuiaCodBarras, ''), numCodBarras FROM Espelho_conta WHERE cod_ligacao = 10"), "|");
    // A number already there: kept, nothing registered, codes written.
    EXPECT_EQ(numero("DA_Espelho_conta", 20), " 0000990324 ");
    EXPECT_EQ(registros(3, 20), 0);
    EXPECT_EQ(texto("SELECT numCodBarras FROM DA_Espelho_conta WHERE Cod_ligacao = 20").left(3), "826");
    // Paid: registered (first number drawn), no codes.
    EXPECT_EQ(numero("ContaArraste", 30), "0001230324");
    EXPECT_EQ(registros(1, 30), 1);
    EXPECT_EQ(texto("SELECT numCodBarras FROM ContaArraste WHERE Cod_ligacao = 30"), "");
    // A copy's row without the columns' default is not selected.
    EXPECT_EQ(linhas("SELECT COALESCE(GuiaCodBarras, 'NULL'), COALESCE(numCodBarras, 'NULL') FROM Espelho_conta WHERE cod_ligacao = 40"),
              "NULL|NULL");

    // The request slip: registered on its request's date, the collection code
    // and its typed line; the bank's columns untouched.
    const db::Row r = requisicao();
    EXPECT_EQ(r.text("GuiaCodBarras"), "0001240324");
    EXPECT_EQ(r.text("numCodBarras"), "8260000001507501232024031000501012340220241");
    EXPECT_EQ(r.text("numCodBarrasImpressao"), "82680000001-8 50750123202-3 40310005010-9 12340220241-0");
    EXPECT_EQ(r.text("linhaDigitavelBloco01"), "82680000001-8");
    EXPECT_EQ(r.text("linhaDigitavelBloco02"), "50750123202-3");
    EXPECT_EQ(r.text("linhaDigitavelBloco03"), "40310005010-9");
    EXPECT_EQ(r.text("linhaDigitavelBloco04"), "12340220241-0");
    EXPECT_EQ(r.text("nossoNumero"), "");
    EXPECT_EQ(r.text("linhaDigitavelBloco05"), "");
    EXPECT_EQ(contas().scalar("SELECT DataEmissao FROM GuiasComRegistro WHERE Tipo = 5 AND Num_guia = 1234").toDateTime().date(),
              QDate(2024, 2, 20));
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 124);
    EXPECT_EQ(le("CONTROLE_INDEX", 16), "S");

    // Flag set: a slip written since is not looked at.
    conta(50, "9.90", QDate(2024, 3, 20));
    ASSERT_EQ(roda(kPreencheCodBarras), 0);
    EXPECT_EQ(numero("Espelho_conta", 50), "NULL");
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 124);

    // Let through again: only the new slip; the value-0 bill is still passed over.
    grava("CONTROLE_INDEX", 16, "");
    ASSERT_EQ(roda(kPreencheCodBarras), 0);
    EXPECT_EQ(numero("Espelho_conta", 50), "0001250324");
    EXPECT_EQ(registros(0, 10), 0);
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 125);
    EXPECT_EQ(requisicao().text("GuiaCodBarras"), "0001240324");
}

// Registered bank slips (CONTROLE 27 "S"): the bank's own number, the code
// stored without its general digit and printed with it (756 in place of the
// "X", 237 after the fourth character); a bill due before the factor's base
// date is registered with no code, one due on it takes factor 0000.
TEST_F(CodBarras6016, BankSlipCodesOfBanks756And237AndTheFactorsBaseDate)
{
    struct Caso {
        int banco, agencia;
        const char *codigoCedente, *carteira;
        int tipoCarteira;
        const char *conta, *nosso, *barras, *impressao, *blocos;
    };
    const Caso casos[] = {
        {756, 3069, "225", "1", 101, "", "0000001-0", "7569965100000150751306901000022500000010001",
         "75698965100000150751306901000022500000010001", "75691.30698|01000.022507|00000.100016|8|96510000015075"},
        {237, 1172, "", "06", 0, "0403005", "06/00000000001-0", "2379965100000150751172060000000000104030050",
         "23799965100000150751172060000000000104030050", "23791.17209|60000.000004|01040.300509|9|96510000015075"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.banco);
        // The pairings of registered numbers stay: each bank draws the same numbers.
        for (const char *t : {"Cedente", "GuiasComRegistro", "GuiasComRegistro_Hist", "Espelho_conta"})
            contas().exec(QString("DELETE FROM ") + t);
        contas().exec("UPDATE sequencial_contas SET sequencial = 122");
        req().exec("UPDATE Espelho_conta SET GuiaCodBarras = NULL, nossoNumero = '', numCodBarras = '', numCodBarrasImpressao = ''");
        grava("CONTROLE_INDEX", 16, "");
        grava("CONTROLE", 27, " S ");
        cedente(c.banco, c.agencia, c.codigoCedente, c.carteira, c.tipoCarteira, c.conta);

        ASSERT_EQ(roda(kPreencheCodBarras), 0);
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        const db::Row r = requisicao();
        EXPECT_EQ(r.text("GuiaCodBarras"), "0001230324");
        EXPECT_EQ(r.text("nossoNumero"), c.nosso);
        EXPECT_EQ(r.text("numCodBarras"), c.barras);
        EXPECT_EQ(r.text("numCodBarras").size(), 43);
        EXPECT_EQ(r.text("numCodBarrasImpressao"), c.impressao);
        EXPECT_EQ(QStringList({r.text("linhaDigitavelBloco01"), r.text("linhaDigitavelBloco02"), r.text("linhaDigitavelBloco03"),
                               r.text("linhaDigitavelBloco04"), r.text("linhaDigitavelBloco05")})
                      .join('|'),
                  c.blocos);

        // Bills written since, let through again: the request slip is done.
        conta(60, "10.00", QDate(1997, 10, 6));
        conta(61, "10.00", QDate(1997, 10, 7));
        grava("CONTROLE_INDEX", 16, "");
        ASSERT_EQ(roda(kPreencheCodBarras), 0);
        EXPECT_EQ(numero("Espelho_conta", 60), "0001240324");
        EXPECT_EQ(linhas("SELECT numCodBarras, nossoNumero, linhaDigitavelBloco05 FROM Espelho_conta WHERE cod_ligacao = 60"), "||");
        EXPECT_EQ(numero("Espelho_conta", 61), "0001250324");
        EXPECT_EQ(texto("SELECT linhaDigitavelBloco05 FROM Espelho_conta WHERE cod_ligacao = 61"), "00000000001000");
        EXPECT_EQ(texto("SELECT numCodBarras FROM Espelho_conta WHERE cod_ligacao = 61").size(), 43);
        EXPECT_EQ(requisicao().text("numCodBarras"), c.barras);
        EXPECT_EQ(le("CONTROLE_INDEX", 16), "S");
    }
}

// Without a counter row every slip would keep an empty number: the step
// refuses at its box, whatever the answer, and writes nothing.
TEST_F(CodBarras6016, AnEmptyCounterTableIsRefusedBeforeAnySlip)
{
    contas().exec("DELETE FROM sequencial_contas");
    conta(70, "10.00", QDate(2024, 3, 20));
    EXPECT_EQ(roda(kPreencheCodBarras), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("Sequencial_contas")) << roteiro.ultima().texto.toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains(QString::fromUtf8("Erro ao atualizar dados de Código de Barras (Versão 6.0.16).")));

    roteiro.responde(caixa::Yes);
    EXPECT_EQ(roda(kPreencheCodBarras, 1), 0);
    EXPECT_EQ(numero("Espelho_conta", 70), "NULL");
    EXPECT_EQ(requisicao().text("numCodBarras"), "");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
    EXPECT_EQ(le("CONTROLE_INDEX", 16), "");
}

TEST_F(CodBarras6016, NoRowOfEitherChainRunsTheFill)
{
    EXPECT_NE(procuraEtapa(kPreencheCodBarras), nullptr);
    EXPECT_FALSE(nomesEtapas(cadeiaContas()).contains(kPreencheCodBarras));
    EXPECT_FALSE(nomesEtapas(cadeiaRequerimento()).contains(kPreencheCodBarras));
}
