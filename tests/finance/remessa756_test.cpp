/*
 * Covers the CNAB240 remittance written for bank 756, including its fine, interest and instruction
 * texts. Most tests adjust the account and charge tables, call gera to turn the queued slips into
 * a file, and then compare the file whole or read fixed positions in it. Refusals are checked
 * through the recorded messages and through the absence of files and batch rows. A few tests call
 * the helpers for charges, instructions and file names directly.
 */
#include "common/caixa.h"
#include "finance/bank/fila.h"
#include "remessa_teste.h"

namespace rb = rq::banco;

namespace {

class Remessa756 : public rqtest::RemessaTeste {
protected:
    void SetUp() override
    {
        RemessaTeste::SetUp();
        cedente(756);
        // The first instruction has 39 characters and fits a line of forty; the second has 53 and
        // runs past it.
        contas().exec("UPDATE Cedente SET Carteira = '1', Instrucoes_pagto = ?",
                      {QString("NAO RECEBER APOS 30 DIAS DO VENCIMENTO.\r\nMULTA DE 2% E JUROS DE 0,10% AO DIA APOS O VENCIMENTO")});
    }
    // Turns both charges on. The flags in Cedente ask for them and CadMultaJuros supplies the
    // amounts: Tipo 1 is interest, here 0.1 percent per day, and Tipo 0 is the fine, here 2
    // percent.
    void encargos()
    {
        controle("CONTROLE", 88, "S");
        contas().exec("UPDATE Cedente SET CobrMulta = 'S', CobrJuros = 'S'");
        contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Cobranca, PeriodoAplic1, ValorAplic1)"
                      " VALUES (1, 1, 'P', 1, 0.1), (2, 0, 'P', 1, 2)");
    }
    // A regerar of 0 forms a new batch from pending slips, while a batch number writes that batch
    // again. Callers may pass numArq for both arguments because regerar is taken by value.
    bool gera(int regerar, int &numArq, QString &nome, bool baixa = false)
    {
        return rb::GeraRemessa_CNAB240_756(pasta.path(), regerar, numArq, nome, "FrmEnvioFichaComRegistro", baixa,
                                           opcoes());
    }
};

} // namespace

// A write-off movement can only come with a batch written again: a new
// batch never holds a slip whose bill is settled (the preparation keeps it out).
TEST_F(Remessa756, ABatchWrittenAgainAfterAPaymentAsksForTheWriteOffWithFineAndInterest)
{
    encargos();
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome, true)) << r.textos().join("|").toStdString();
    EXPECT_EQ(nome, "CB150301.REM");
    for (const QByteArray &reg : registros(arquivo(nome))) {
        // Index 7 holds the record type, where '3' is a detail record, and the two characters from
        // index 15 are the movement code. Write-offs are allowed in this first run, but no bill is
        // settled yet, so the code stays "01".
        if (reg.size() > 16 && reg[7] == '3') {
            EXPECT_EQ(reg.mid(15, 2), "01");
        }
    }
    // The bills are settled only after the batch exists, so writing it again finds paid slips
    // inside it.
    contas().exec("UPDATE Espelho_conta SET situacao = 'B'");
    ASSERT_TRUE(gera(numArq, numArq, nome, true));
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_756_baixa.rem")), "");
    // Without leave to ask for write-offs, every segment says "01".
    ASSERT_TRUE(gera(numArq, numArq, nome, false));
    for (const QByteArray &reg : registros(arquivo(nome))) {
        if (reg[7] == '3') {
            EXPECT_EQ(reg.mid(15, 2), "01");
        }
    }
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Remessa756, AnUnknownBankWritesZerosAndInstructionsBreakAtFortyCharacters)
{
    cedente(341);
    // The text has 45 characters and no line break, so the forced break falls inside the last
    // word, after "VENCIM".
    contas().exec("UPDATE Cedente SET Carteira = '1', Instrucoes_pagto = ?",
                  {QString("PAGAVEL EM QUALQUER AGENCIA ATE O VENCIMENTOX")});
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome));
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_756_sem_banco.rem")), "");
}

TEST_F(Remessa756, ABatchWhoseSlipsAreGoneGivesHeadersAndTrailersOnly)
{
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(0, numArq, nome));
    // The batch row stays while its slips go, so the second run finds the batch but has no detail
    // to write.
    contas().exec("DELETE FROM GuiasComRegistro");
    ASSERT_TRUE(gera(numArq, numArq, nome));
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab240_756_vazio.rem")), "");
}

// The 0x318 message is the bank-756 account's; another bank's longer number
// (104: 18 digits) went out as its last ten digits, another slip's number at
// the bank. It now refuses the run, naming the slip and the field.
TEST_F(Remessa756, AnotherBanksLongerNumberIsRefusedNotCut)
{
    cedente(104);
    contas().exec("UPDATE Cedente SET Carteira = '1'");
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    EXPECT_FALSE(gera(0, numArq, nome));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(QString::fromUtf8("O valor 240000000123403247 da guia 0000010324 não cabe no "
                                                              "campo nosso número (posições 38 a 47)")))
        << r.ultima().texto.toStdString();
    // A refused run leaves neither a file nor a batch row behind.
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
}

TEST_F(Remessa756, FineIsAOneOffPercentageAndInterestAMonthlyRate)
{
    const rq::DadosFichaComp g;
    // The second argument picks the result: 0 and 1 are the code and amount of the interest, 2 and
    // 3 those of the fine, and other values such as 4 give an empty text. Without register rows
    // the result is empty too.
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 0), "");
    contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Cobranca, PeriodoAplic1, ValorAplic1)"
                  " VALUES (1, 1, 'P', 30, 2), (2, 0, 'P', 1, 2)");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 0), "2");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 1), "000000000000200"); // 2,00 over 30 days
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 2), "2");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 3), "000000000000200"); // not 60,00
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 4), "");
    // With no WHERE, both rows change. As a fixed value the amount ignores the period of 7: 1.235
    // rounds to 1.24 and is written as 124 centavos.
    contas().exec("UPDATE CadMultaJuros SET Cobranca = 'V', ValorAplic1 = 1.235, PeriodoAplic1 = 7");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 0), "1");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 1), "000000000000124");
    // A percentage is brought to thirty days: 0.1 * 30 / 7 = 0.4286, which rounds to 0.43 and is
    // written as 43.
    contas().exec("UPDATE CadMultaJuros SET Cobranca = 'P', ValorAplic1 = 0.1, PeriodoAplic1 = 7 WHERE Tipo = 1");
    EXPECT_EQ(rb::Busca_MultaJurosRemessa(g, 1), "000000000000043"); // 0,4286
}

TEST_F(Remessa756, FineOrInterestWithoutItsRegisterRowIsToldBeforeAnythingIsWritten)
{
    controle("CONTROLE", 88, "S");
    contas().exec("UPDATE Cedente SET CobrJuros = 'S'");
    // The interest row exists, but its period of 0 cannot divide a percentage, so it counts as
    // missing.
    contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Cobranca, PeriodoAplic1, ValorAplic1) VALUES (1, 1, 'P', 0, 1)");
    caixa::Roteiro r;
    int numArq = -1;
    QString nome;
    EXPECT_FALSE(gera(0, numArq, nome));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("CADMULTAJUROS"));
    EXPECT_EQ(numArq, 0);
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
}

// The period divides a percentage interest only: a fine (as a value or a
// percentage) and interest as a value are written without one.
TEST_F(Remessa756, OnlyPercentageInterestNeedsAPeriod)
{
    struct Caso {
        const char *multa, *juros; // Cobranca of each row, both with period 0
        bool escreve;
        const char *codigoMulta, *valorMulta;
    };
    // A fine of 2.5 is written as 250 whether it is a value or a percentage; only its code
    // changes, "1" or "2". The last case is refused because of its interest, not its fine.
    const Caso casos[] = {
        {"V", "V", true, "1", "000000000000250"},
        {"P", "V", true, "2", "000000000000250"},
        {"V", "P", false, "", ""},
    };
    controle("CONTROLE", 88, "S");
    contas().exec("UPDATE Cedente SET CobrMulta = 'S', CobrJuros = 'S'");
    for (const Caso &x : casos) {
        SCOPED_TRACE(std::string(x.multa) + x.juros);
        contas().exec("DELETE FROM CadMultaJuros");
        contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Cobranca, PeriodoAplic1, ValorAplic1)"
                      " VALUES (1, 0, ?, 0, 2.5), (2, 1, ?, 0, 0.1)",
                      {x.multa, x.juros});
        caixa::Roteiro r;
        int numArq = 0;
        QString nome;
        EXPECT_EQ(gera(0, numArq, nome), x.escreve) << r.textos().join("|").toStdString();
        if (!x.escreve) {
            EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Cadastro de multa e juros (CADMULTAJUROS) sem a linha de "
                                                                "juros com período de aplicação. Operação cancelada!")});
            EXPECT_TRUE(arquivos().isEmpty());
            continue;
        }
        EXPECT_EQ(r.quantas(), 0);
        const auto recs = registros(arquivo(nome));
        // Two headers, two trailers and four segments for each of two slips make twelve. Index 4
        // is therefore the third segment of the first slip.
        ASSERT_EQ(recs.size(), 12);
        const QByteArray segR = recs[4];
        ASSERT_EQ(segR.mid(13, 1), "R");
        EXPECT_EQ(segR.mid(65, 1), x.codigoMulta);
        EXPECT_EQ(segR.mid(74, 15), x.valorMulta);
        // The cases share one folder and one queue. Removing the file lets the refused case expect
        // an empty folder, and setting the batch number back to 0 makes the slips pending again
        // for the next case.
        QFile::remove(QDir(pasta.path()).filePath(nome));
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
    }
}

TEST_F(Remessa756, InstructionsSplitIntoFiveLinesOfForty)
{
    const auto m = rb::Divide_InstrucoesBoleto(QString(45, 'A'));
    EXPECT_EQ(m[0], QString(40, 'A'));
    EXPECT_EQ(m[1], QString("AAAA").leftJustified(40));
    // Unused lines are forty blanks, not empty strings, so the width stays fixed.
    EXPECT_EQ(m[2], QString(40, ' '));
    // A carriage return with line feed counts as one break, and a lone carriage return also breaks
    // the line.
    const auto crlf = rb::Divide_InstrucoesBoleto("UM\r\nDOIS\rTRES");
    EXPECT_EQ(crlf[0].trimmed(), "UM");
    EXPECT_EQ(crlf[1].trimmed(), "DOIS");
    EXPECT_EQ(crlf[2].trimmed(), "TRES");
    // The name holds day, month and batch number. The number is padded to two digits, so 7 becomes
    // 07, but 123 is kept whole and lengthens the name.
    EXPECT_EQ(rb::NomeRemessaCB(QDate(2024, 3, 12), 7), "CB120307.REM");
    EXPECT_EQ(rb::NomeRemessaCB(QDate(2024, 3, 12), 123), "CB1203123.REM");
}

// Interest and fine past their fields are refused with the amount as money,
// as the slip's value is, not as the centavos the field would hold.
TEST_F(Remessa756, InterestOrFinePastItsFieldIsRefusedWithTheAmountAsMoney)
{
    controle("CONTROLE", 88, "S");
    // With two decimals, 10000000000000 becomes 1000000000000000 centavos, sixteen digits for a
    // field of fifteen. The negative case would fit by length, so it needs its own refusal.
    const struct {
        const char *cobra, *valor, *mensagem;
    } casos[] = {
        {"CobrJuros", "10000000000000", "O valor 10000000000000,00 da guia 0000010324 não cabe no campo juros "
                                        "(posições 127 a 141), de 15 dígitos."},
        {"CobrMulta", "10000000000000", "O valor 10000000000000,00 da guia 0000010324 não cabe no campo multa "
                                        "(posições 75 a 89), de 15 dígitos."},
        {"CobrJuros", "-0.05", "O valor -0,05 da guia 0000010324 é negativo e não pode ser enviado no campo juros "
                               "(posições 127 a 141)."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.cobra) + " " + c.valor);
        contas().exec("DELETE FROM CadMultaJuros");
        // Both flags are cleared first because the previous case left one on. Both register rows
        // get the bad amount, so the flag alone decides which field the message names.
        contas().exec("UPDATE Cedente SET CobrJuros = 'N', CobrMulta = 'N'");
        // A column name cannot be bound as a parameter, so it is joined into the statement from
        // the fixed list above.
        contas().exec(QString("UPDATE Cedente SET ") + c.cobra + " = 'S'");
        contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Cobranca, PeriodoAplic1, ValorAplic1)"
                      " VALUES (1, 1, 'V', 1, ?), (2, 0, 'V', 1, ?)",
                      {QString(c.valor), QString(c.valor)});
        caixa::Roteiro r;
        int numArq = -1;
        QString nome;
        EXPECT_FALSE(gera(0, numArq, nome));
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem) +
                                          QString::fromUtf8("\nNenhum arquivo foi gerado. Operação cancelada...")});
        EXPECT_TRUE(arquivos().isEmpty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
    }
}
