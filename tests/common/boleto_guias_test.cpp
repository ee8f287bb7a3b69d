/*
 * Checks how a guide is located in its table and how its payment codes are written back. The first
 * tests tie each kind and index to a table, a database and a filter, first as text and then
 * against stored rows. The GravaGuia tests run Grava_CodigosGuia, which builds a collection code
 * or a bank slip code and saves it with the typed line in the guide's row. A bank slip draws its
 * number from a counter in the accounts database while the row is in the request database, so the
 * failure tests look at both sides.
 */
#include "common/caixa.h"
#include "common/cedente.h"
#include "common/guias.h"
#include "guia_exemplo.h"
#include "harness/fixture.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

using namespace rq;

namespace {

// Guide 77 of 02/2024 of a kind and instalment.
DadosFichaComp guia77(int tipo, int indice)
{
    DadosFichaComp g;
    g.Tipo = tipo;
    g.Indice = indice;
    g.Num_guia = 77;
    g.Data_ref = "202402";
    return g;
}

} // namespace

// Kind 0 depends on the index: 0 is found in Espelho_conta, 2 in ContaArraste. Kinds 2 and 6 have
// no table.
TEST(Guias, TableOfEachKindOfGuide)
{
    struct Caso {
        int tipo, indice;
        // Both databases have an Espelho_conta, so the table name does not settle where to look;
        // this flag does.
        bool contas;
        QString tabela, filtro;
    };
    const Caso casos[] = {
        {0, 0, true, "Espelho_conta", "Cod_ligacao = ? AND Data_ref = ?"},
        {0, 2, true, "ContaArraste", "cod_ligacao = ? AND Data_proc = ? AND Tipo = ? AND Indice = ?"},
        {1, 0, true, "ContaArraste", "cod_ligacao = ? AND Data_proc = ? AND Tipo = ? AND Indice = ?"},
        {3, 1, true, "DA_Espelho_conta", "cod_ligacao = ? AND Data_proc = ? AND TipoCTA = ? AND Indice = ?"},
        {4, 1, true, "DA_Espelho_conta", "cod_ligacao = ? AND Data_proc = ? AND TipoCTA = ? AND Indice = ?"},
        {5, 3, false, "Espelho_conta",
         "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ?"},
        {2, 0, false, "", ""},
        {6, 0, false, "", ""},
    };
    for (const Caso &c : casos) {
        const TabelaGuia t = Busca_TabelaGuia(c.tipo, c.indice);
        EXPECT_EQ(t.tabela, c.tabela) << c.tipo << "/" << c.indice;
        // Without a table there is no filter to build.
        if (!t.valida())
            continue;
        EXPECT_EQ(t.contas, c.contas);
        db::Binds b;
        EXPECT_EQ(Monta_FiltroGuia(t, guia77(c.tipo, c.indice), b), c.filtro);
        // The guide number is bound first. There must be one value for each question mark: two for
        // kind 0 with index 0, four for the other kinds that have a table.
        EXPECT_EQ(b.first().toInt(), 77);
        EXPECT_EQ(b.size(), c.filtro.count('?'));
    }
}

// What each kind's filter finds: of the guide and its twins in each other
// column of its key (the other number, reference, kind and instalment,
// stored first), the guide alone.
class FiltroGuia : public rqtest::BancoTeste {};

TEST_F(FiltroGuia, EachKindsFilterFindsItsGuideAloneAmongItsTwins)
{
    using rqtest::Campos;
    const struct {
        int tipo, indice;
    } tipos[] = {{0, 0}, {0, 2}, {1, 0}, {3, 1}, {4, 1}, {5, 3}};
    for (const auto &k : tipos) {
        SCOPED_TRACE(QString("%1/%2").arg(k.tipo).arg(k.indice).toStdString());
        const TabelaGuia t = Busca_TabelaGuia(k.tipo, k.indice);
        db::Connection &c = t.contas ? contas() : req();
        // Kinds 0/2 and 1/0 share ContaArraste, and 3 and 4 share DA_Espelho_conta, so each round
        // starts from an empty table.
        c.exec("DELETE FROM " + t.tabela);
        // The value column serves as a mark: 1 for the guide, 2 and up for its twins.
        Campos guia{{t.colNumero, 77}, {t.colReferencia, "202402"}, {t.colValor, 1}};
        std::vector<Campos> trocas{{{t.colNumero, 78}}, {{t.colReferencia, "202401"}}};
        // Kind 0 with index 0 is keyed by number and reference alone and gets two twins; kinds
        // with a type and an index column get four.
        if (!t.colTipo.isEmpty()) {
            guia.emplace_back(t.colTipo, k.tipo);
            trocas.push_back({{t.colTipo, k.tipo + 1}});
        }
        if (!t.colIndice.isEmpty()) {
            guia.emplace_back(t.colIndice, k.indice);
            trocas.push_back({{t.colIndice, k.indice + 1}});
        }
        int valor = 1;
        // A twin differs from the guide in one key column, so a filter that lost that column would
        // return two rows. Storing the twins first also shows up a lookup that just takes the
        // first row.
        for (Campos &troca : trocas) {
            troca.emplace_back(t.colValor, ++valor);
            rqtest::gemeasAntes(c, t.tabela, guia, {troca});
        }
        rqtest::insere(c, t.tabela, guia);
        db::Binds b;
        const QString filtro = Monta_FiltroGuia(t, guia77(k.tipo, k.indice), b);
        const db::Rows r = c.query("SELECT " + t.colValor + " FROM " + t.tabela + " WHERE " + filtro, b);
        ASSERT_EQ(r.size(), 1) << filtro.toStdString();
        EXPECT_EQ(r.front().integerAt(0), 1);
    }
}

class GravaGuia : public rqtest::BancoTeste {
protected:
    // The counter stands at 122 for 202403, so the next number drawn is 123 and carries 0324,
    // whatever the reference of the guide. The slip is worth 150.75 and falls due on 10 March
    // 2024.
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().ModuloDVGuia = "MODULO 10";
        req().exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc, situacao)"
                   " VALUES (1234, '202402', 5, 1, 150.75, ?, '0')",
                   {QDate(2024, 3, 10)});
        contas().exec("UPDATE sequencial_contas SET sequencial = 122, data_ref = '202403'");
    }
    DadosFichaComp guia() { return guiaExemplo(); }
    void cedente(int banco, int agencia, const QString &codigo, const QString &carteira, int tipoCarteira, const QString &conta)
    {
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, conta)"
                      " VALUES (?, ?, ?, 'QUALQUER BANCO', ?, ?, ?)",
                      {banco, agencia, codigo, carteira, tipoCarteira, conta});
    }
    // Takes the first row with number 1234 and does not look at month or instalment, so it suits
    // tests that store a single slip.
    db::Row linha() { return req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = 1234").front(); }
};

// TriggerSeqConta is not set here and no Cedente row exists; the code is built with the data of
// Controle.
TEST_F(GravaGuia, CollectionCodeWhenBankSlipsAreOff)
{
    contas().exec("INSERT INTO Controle (cod_controle, tipo_autarquia, ident_empresa) VALUES (1, '2', '0123')");
    DadosFichaComp g = guia();
    ASSERT_TRUE(Grava_CodigosGuia(g));
    EXPECT_EQ(g.dv_guia, 2);
    const db::Row r = linha();
    EXPECT_EQ(r.integer("dv_guia"), 2);
    // 43 digits: 826, the amount 00000015075, the company 0123, the due date 20240310, and a tail
    // that holds the guide key.
    EXPECT_EQ(r.text("numCodBarras"), "8260000001507501232024031000501012340220241");
    // The general digit 8 goes in after 826. The 44 digits are then cut into four blocks of
    // eleven, each followed by its own digit.
    EXPECT_EQ(r.text("numCodBarrasImpressao"), "82680000001-8 50750123202-3 40310005010-9 12340220241-0");
    EXPECT_EQ(r.text("linhaDigitavelBloco01"), "82680000001-8");
    EXPECT_EQ(r.text("linhaDigitavelBloco04"), "12340220241-0");
    EXPECT_EQ(r.text("linhaDigitavelBloco05"), "");
    // The column is written as empty text and not left null.
    EXPECT_FALSE(r.isNull("nossoNumero"));
    EXPECT_EQ(r.text("nossoNumero"), "");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
}

// The codes go to the slip's own row: its other instalment and its number
// in another month keep none.
TEST_F(GravaGuia, TheCodesGoToTheSlipAloneNotItsOtherInstalmentOrMonth)
{
    req().exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc, situacao)"
               " VALUES (1234, '202402', 5, 2, 150.75, ?, '0'), (1234, '202401', 5, 1, 150.75, ?, '0')",
               {QDate(2024, 4, 10), QDate(2024, 2, 10)});
    contas().exec("INSERT INTO Controle (cod_controle, tipo_autarquia, ident_empresa) VALUES (1, '2', '0123')");
    DadosFichaComp g = guia();
    ASSERT_TRUE(Grava_CodigosGuia(g));
    // Three rows share number 1234 here, so the full key is spelled out instead of using linha().
    EXPECT_EQ(req().scalar("SELECT dv_guia FROM Espelho_conta WHERE num_requerimento = 1234 AND "
                           "data_ref_requerimento = '202402' AND indice = 1")
                  .toInt(),
              2);
    // A row that was not touched may hold null or a blank value, and both are accepted. The count
    // of 2 stands for instalment 2 and the January row.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = 1234 AND (indice = 2 OR "
                           "data_ref_requerimento = '202401') AND (dv_guia IS NULL OR dv_guia = 0) AND "
                           "COALESCE(numCodBarras, '') = ''")
                  .toInt(),
              2);
}

TEST_F(GravaGuia, RegisteredBankSlip)
{
    estado().TriggerSeqConta = "S";
    cedente(237, 1172, "", "06", 0, "0403005");
    DadosFichaComp g = guia();
    ASSERT_TRUE(Grava_CodigosGuia(g));
    // The counter goes from 122 to 123 and is padded to six digits, followed by month and year of
    // its own data_ref, 202403.
    EXPECT_EQ(g.GuiaCodBarras, "0001230324");
    const db::Row r = linha();
    EXPECT_EQ(r.text("GuiaCodBarras"), "0001230324");
    EXPECT_EQ(r.integer("dv_guia"), 2);
    // Carteira 06 and sequence 1. The digit comes from 6 x 7 + 1 x 2 = 44, which leaves remainder
    // 0 modulo 11.
    EXPECT_EQ(r.text("nossoNumero"), "06/00000000001-0");
    // 237 and 9, the due date factor 9651, the amount 0000015075, then agency 1172, carteira 06,
    // the number in eleven digits, account 0403005 and a 0.
    EXPECT_EQ(r.text("numCodBarras"), "2379965100000150751172060000000000104030050");
    // The same code with the general digit 9 put in fifth place; that digit is also the fourth
    // field of the typed line.
    EXPECT_EQ(r.text("numCodBarrasImpressao"), "23799965100000150751172060000000000104030050");
    EXPECT_EQ(r.text("linhaDigitavelBloco01"), "23791.17209");
    EXPECT_EQ(r.text("linhaDigitavelBloco02"), "60000.000004");
    EXPECT_EQ(r.text("linhaDigitavelBloco03"), "01040.300509");
    EXPECT_EQ(r.text("linhaDigitavelBloco04"), "9");
    EXPECT_EQ(r.text("linhaDigitavelBloco05"), "96510000015075");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE GuiaCodBarras = '0001230324'").toInt(), 1);

    // Written again unchanged: same number, nothing new registered.
    ASSERT_TRUE(Grava_CodigosGuia(g));
    // By now g and the row both hold 0001230324, so the counter stays at 123.
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 123);
}

TEST_F(GravaGuia, SicoobPrintedCodeTakesTheGeneralDigitInPlaceOfX)
{
    estado().TriggerSeqConta = "S";
    cedente(756, 3069, "225", "1", 101, "");
    DadosFichaComp g = guia();
    ASSERT_TRUE(Grava_CodigosGuia(g));
    const db::Row r = linha();
    // For this bank the code is built with an X in fifth place. It is stored without it, in 43
    // digits, and printed with the digit 8 there, in 44.
    EXPECT_EQ(r.text("numCodBarras"), "7569965100000150751306901000022500000010001");
    EXPECT_EQ(r.text("numCodBarrasImpressao"), "75698965100000150751306901000022500000010001");
    EXPECT_EQ(r.text("linhaDigitavelBloco04"), "8");
}

TEST_F(GravaGuia, NothingWrittenWhenTheCodeOrTheRowIsMissing)
{
    estado().TriggerSeqConta = "S";
    DadosFichaComp g = guia();
    EXPECT_FALSE(Grava_CodigosGuia(g)); // no cedente: no bank code
    EXPECT_EQ(linha().text("numCodBarras"), "");

    cedente(237, 1172, "", "06", 0, "0403005");
    // The bank row is there now, so a number can be drawn before the write finds no row to go to.
    g.Num_guia = 999; // no such slip
    EXPECT_FALSE(Grava_CodigosGuia(g));
    // The registration drawn for it went back with the transaction.
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 122);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);

    g = guia();
    // Kind 2 has no table, so there is nowhere to write the codes.
    g.Tipo = 2;
    EXPECT_FALSE(Grava_CodigosGuia(g));
}

// A save writes many slips in its own transaction, on either connection,
// with the bank row read once: the row comes out as written alone.
TEST_F(GravaGuia, InsideTheCallersTransactionTheCodesAreTheSameWithTheBankRowGiven)
{
    estado().TriggerSeqConta = "S";
    cedente(237, 1172, "", "06", 0, "0403005");
    // Read before a transaction is opened, and handed to half of the rounds below.
    const DadosCedente lido = Busca_Cedente(0, 0);
    // Two connections and two ways to get the bank row make four rounds. The cast gives both
    // pointers one type, which the braced list needs.
    for (db::Connection *c : {&contas(), &req()})
        for (const DadosCedente *ced : {static_cast<const DadosCedente *>(nullptr), &lido}) {
            SCOPED_TRACE(std::string(c == &req() ? "request" : "accounts") + (ced ? ", bank row given" : ""));
            {
                // The inner block ends the transaction before the row and the counter are read
                // back.
                db::Transaction t(*c);
                DadosFichaComp g = guia();
                ASSERT_TRUE(Grava_CodigosGuia(g, c, ced));
                t.commit();
            }
            const db::Row r = linha();
            EXPECT_EQ(r.text("GuiaCodBarras"), "0001230324");
            EXPECT_EQ(r.text("nossoNumero"), "06/00000000001-0");
            EXPECT_EQ(r.text("numCodBarras"), "2379965100000150751172060000000000104030050");
            EXPECT_EQ(r.text("linhaDigitavelBloco05"), "96510000015075");
            EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 123);
            // Back to the start for the next way.
            contas().exec("UPDATE sequencial_contas SET sequencial = 122");
            // The next round draws 0001230324 again, so its registration has to go from both
            // tables.
            contas().exec("DELETE FROM GuiasComRegistro");
            contas().exec("DELETE FROM GuiasComRegistro_Hist");
            req().exec("UPDATE Espelho_conta SET GuiaCodBarras = '', nossoNumero = '', numCodBarras = ''");
        }
}

TEST_F(GravaGuia, InsideTheCallersTransactionAFailureThrowsWithNoBoxAndTheRollbackTakesEverything)
{
    estado().TriggerSeqConta = "S";
    cedente(237, 1172, "", "06", 0, "0403005");
    // With the table under another name, a statement that uses it fails with db::Error.
    contas().exec("ALTER TABLE GuiasComRegistro_Hist RENAME TO fora_teste");
    caixa::Roteiro r;
    bool lancou = false;
    try {
        // The exception leaves this block without a commit, so t rolls back. It was opened on the
        // request connection, yet the counter in the accounts database has to come back as well.
        db::Transaction t(req());
        DadosFichaComp g = guia();
        Grava_CodigosGuia(g, &req());
        t.commit();
    } catch (const db::Error &) {
        lancou = true;
    }
    // Renamed back before the checks, so the schema is whole again whatever they find.
    contas().exec("ALTER TABLE fora_teste RENAME TO GuiasComRegistro_Hist");
    EXPECT_TRUE(lancou);
    EXPECT_EQ(r.quantas(), 0); // the caller tells it, once it has rolled back
    EXPECT_EQ(contas().scalar("SELECT sequencial FROM sequencial_contas").toInt(), 122);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
    EXPECT_EQ(linha().text("GuiaCodBarras"), "");
}

// Santander's digit for remainder 10 was once written "0"; the bank's rule
// gives "1". A slip printed then keeps its number, in the row and in the
// code, when its codes are written again; a new slip takes the bank's digit.
TEST_F(GravaGuia, ASlipIssuedUnderTheEarlierCheckDigitKeepsItsNumber)
{
    estado().TriggerSeqConta = "S";
    cedente(33, 1, "1899775", "101", 102, "");
    DadosFichaComp g = guia();
    ASSERT_TRUE(Grava_CodigosGuia(g));
    // The digits 501012340224 under weights 2 to 9 from the right add up to 120, remainder 10, so
    // the digit is 11 - 10 = 1.
    EXPECT_EQ(linha().text("nossoNumero"), "501012340224-1");
    // The first 18 digits are bank, currency, factor and amount. After them come 9, the code
    // 1899775, the number with its digit, a 0 and 102.
    EXPECT_EQ(linha().text("numCodBarras").mid(18), "9189977550101234022410102");

    // Puts the slip in the state of one issued with digit 0.
    req().exec("UPDATE Espelho_conta SET nossoNumero = '501012340224-0' WHERE num_requerimento = 1234");
    ASSERT_TRUE(Grava_CodigosGuia(g));
    EXPECT_EQ(linha().text("nossoNumero"), "501012340224-0");
    // The digit kept in the row has to reach the code too: 2241 becomes 2240 ahead of 0102.
    EXPECT_EQ(linha().text("numCodBarras").mid(18), "9189977550101234022400102");
}
