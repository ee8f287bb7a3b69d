/*
 * Checks how a REFIS discount held in one line is divided into fine, interest and correction
 * lines. The arithmetic is tested alone through reparteDesconto; the step is then run on bills
 * (DA_Faturamento) and instalments (DA_Parcela) prepared by the fixture. A test writes a programme
 * row and the debts, calls divide, and reads the result back as text with descontos. The mark in
 * CONTROLE_INDEX 18 links the runs: once it is S, a later run leaves the lines alone.
 */
#include "etapas_contas_6018_apoio.h"
#include "blocos_contas_apoio.h"

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

// The codes ascend in the order fine, interest, correction. descontos sorts by code, so the
// expected texts list the shares in that same order.
constexpr int kF = 90, kJ = 91, kC = 92;

class DescontoRefis : public Blocos6018 {
protected:
    void SetUp() override
    {
        Blocos6018::SetUp();
        // This needs the database that the base set-up prepares, so it comes second. A test that
        // wants another programme calls programa again, which replaces this row.
        programa("V", "10", "10", "10");
    }
    void programa(const QString &tipo, const QString &multa, const QString &juros, const QString &correcao, int j = kJ,
                  int c = kC)
    {
        // Removing the old row first keeps a single programme in the table, whatever a test wrote
        // before. Passing 0 for j and c describes a programme without separate interest and
        // correction services.
        contas().exec("DELETE FROM DA_CONTROLEREFIS");
        rqtest::insereLinha(contas(), "DA_CONTROLEREFIS", {{"Cod_ControleRefis", 1}, {"ServDescontoMulta", kF}, {"ServDescontoJuros", j},
                                    {"ServDescontoCorrecao", c}, {"ServMulta", multa}, {"ServJuros", juros},
                                    {"ServCorrecao", correcao}, {"TipoDesconto", tipo}});
    }
    void fatura(int divida, int tipo, int servico, const char *valor)
    {
        contas().exec("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, data_ref, Cod_ServicoDA, Origem, IndiceReq, Tipo, "
                      "valor, situacao, Dt_venc) VALUES (?, ?, '202401', ?, 1, 0, ?, ?, '0', ?)",
                      {divida, divida * 10, servico, tipo, QString(valor), QDateTime(QDate(2024, 1, 20), QTime(0, 0))});
    }
    void parcela(int divida, int tipo, int servico, const char *valor)
    {
        contas().exec("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ligacao, Data_proc, TipoCta, Indice, data_ref, Cod_ServicoDA, "
                      "Origem, IndiceReq, Tipo, valor, Situacao, Cod_ServicoCC) "
                      "VALUES (?, ?, '202402', 0, 1, '202401', ?, 1, 0, ?, ?, '0', 7)",
                      {divida, divida * 10, servico, tipo, QString(valor)});
    }
    // A debt with fine, interest and correction lines and a discount line (kind 9) of service F.
    void divida(int n, const char *desconto, std::initializer_list<std::pair<int, const char *>> linhas, bool emParcela)
    {
        // Kinds 3, 4 and 5 are the fine, interest and correction amounts that set the proportions.
        // They carry service 1, so descontos, which looks for services 90 to 92, does not pick
        // them up.
        for (const auto &[tipo, valor] : linhas)
            emParcela ? parcela(n, tipo, 1, valor) : fatura(n, tipo, 1, valor);
        emParcela ? parcela(n, 9, kF, desconto) : fatura(n, 9, kF, desconto);
    }
    // The debt's discount lines: service and value, by service.
    std::string descontos(const char *tabela, int n)
    {
        // Values pass through Dinheiro with two decimals, so the comparison does not depend on how
        // the database driver returns a number.
        QStringList r;
        for (const db::Row &l : contas().query(QString("SELECT Cod_ServicoDA, valor FROM %1 WHERE Num_DivAtiva = ? AND "
                                                       "Cod_ServicoDA IN (?, ?, ?) ORDER BY Cod_ServicoDA NULLS FIRST")
                                                   .arg(tabela),
                                               {n, kF, kJ, kC}))
            r << l.textAt(0) + " " + db::Dinheiro::deVariant(l.at(1)).texto(2);
        return r.join(", ").toStdString();
    }
    // The step's three work tables must be gone after a run that ends well, one that has nothing
    // to split, and one that fails.
    bool trabalhoAusente()
    {
        for (const char *t : {"DA_Faturamento_TempRefis", "DA_Parcela_TempRefis", "TempRefis_NumDA"})
            if (contas().tableExists(t))
                return false;
        return true;
    }
    int divide(int modo = 0) { return roda("cc6018_AjustaServicoDescontoREFIS", modo); }
};

} // namespace

TEST(RepartoDesconto, SharesFollowTheDebtsLinesInCentsWithTheDifferenceInTheFine)
{
    using D = db::Dinheiro;
    struct Caso {
        const char *v;
        // An empty optional means that the debt has no line of that kind, and the kind's share is
        // then 0.00.
        std::optional<const char *> multa, juros, correcao;
        const char *esperado;
    };
    // With -1.00 over 4, 3 and 2 the sum is 9: interest gets -0.33, correction -0.22, and the fine
    // takes what is left, -0.45 rather than the rounded -0.44, so the shares add up to the
    // discount. Lines of 5 and -5 sum to 0, which allows no proportion, and the whole discount
    // stays in the fine.
    const Caso casos[] = {
        {"-1.00", "4.00", "3.00", "2.00", "-0.45 -0.33 -0.22"},
        {"-17.00", "10.00", "5.00", "2.00", "-10.00 -5.00 -2.00"},
        {"-1.00", "4.00", "3.00", std::nullopt, "-0.57 -0.43 0.00"},
        {"-1.00", "5.00", "-5.00", std::nullopt, "-1.00 0.00 0.00"},
        {"-3.00", std::nullopt, "1.00", "2.00", "0.00 -1.00 -2.00"},
        {"0.00", "4.00", "3.00", "2.00", "0.00 0.00 0.00"},
    };
    for (const Caso &c : casos) {
        const auto d = [](std::optional<const char *> t) { return t ? std::optional<D>(D::deTexto(*t)) : std::nullopt; };
        const Cotas6018 s = reparteDesconto(D::deTexto(c.v), {d(c.multa), d(c.juros), d(c.correcao)});
        EXPECT_EQ((s.multa.texto() + " " + s.juros.texto() + " " + s.correcao.texto()).toStdString(), c.esperado) << c.v;
    }
}

TEST_F(DescontoRefis, FullAndPartialDiscountsAreSplitOnceAndTheFlagIsSet)
{
    divida(1, "-17.00", {{3, "10.00"}, {4, "5.00"}, {5, "2.00"}}, false);
    // Debt 1 has a discount in both tables. Each is divided by the lines of its own table: 10, 5
    // and 2 for the bill, 4, 3 and 2 for the instalment.
    divida(1, "-1.00", {{3, "4.00"}, {4, "3.00"}, {5, "2.00"}}, true);
    divida(2, "-1.00", {{3, "4.00"}, {4, "3.00"}, {5, "2.00"}}, false);
    ASSERT_EQ(divide(), 0);
    EXPECT_EQ(descontos("DA_Faturamento", 1), "90 -10.00, 91 -5.00, 92 -2.00");
    EXPECT_EQ(descontos("DA_Parcela", 1), "90 -0.45, 91 -0.33, 92 -0.22");
    EXPECT_EQ(descontos("DA_Faturamento", 2), "90 -0.45, 91 -0.33, 92 -0.22");
    EXPECT_EQ(le("CONTROLE_INDEX", 18), "S");
    EXPECT_TRUE(trabalhoAusente());
    // Without the mark this run would take the -10.00 now under service 90 for a whole discount
    // and divide it again, leaving about -5.88 there.
    ASSERT_EQ(divide(), 0);
    EXPECT_EQ(descontos("DA_Faturamento", 1), "90 -10.00, 91 -5.00, 92 -2.00");
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(DescontoRefis, ProgrammesAndDebtsThatGiveNothingToSplitLeaveTheLinesAsTheyWere)
{
    struct Caso {
        const char *nome;
        // Called after the common rows, programme and blank mark are in place, so it changes just
        // the one condition that the case is about.
        std::function<void()> prepara;
        std::string fatura, parcela, marca;
    };
    // Without a programme, or without services J and C, the mark stays blank, so a later run can
    // still do the split. In the last case the correction rate is blank and its line is left out:
    // -17.00 over 10 and 5 gives -11.33 and -5.67.
    const std::vector<Caso> casos{
        {"flag set", [&] { grava("CONTROLE_INDEX", 18, "S"); }, "90 -17.00", "90 -1.00", "S"},
        {"no J and C", [&] { programa("V", "10", "10", "10", 0, 0); }, "90 -17.00", "90 -1.00", ""},
        {"no programme", [&] { contas().exec("DELETE FROM DA_CONTROLEREFIS"); }, "90 -17.00", "90 -1.00", ""},
        {"no correction kind", [&] { programa("P", "10", "10", " "); }, "90 -11.33, 91 -5.67", "90 -0.57, 91 -0.43", "S"},
    };
    for (const Caso &c : casos) {
        contas().exec("DELETE FROM DA_Faturamento");
        contas().exec("DELETE FROM DA_Parcela");
        grava("CONTROLE_INDEX", 18, "");
        programa("V", "10", "10", "10");
        divida(1, "-17.00", {{3, "10.00"}, {4, "5.00"}, {5, "2.00"}}, false);
        divida(1, "-1.00", {{3, "4.00"}, {4, "3.00"}, {5, "2.00"}}, true);
        c.prepara();
        ASSERT_EQ(divide(), 0) << c.nome;
        EXPECT_EQ(descontos("DA_Faturamento", 1), c.fatura) << c.nome;
        EXPECT_EQ(descontos("DA_Parcela", 1), c.parcela) << c.nome;
        EXPECT_EQ(le("CONTROLE_INDEX", 18), c.marca.c_str()) << c.nome;
        EXPECT_TRUE(trabalhoAusente()) << c.nome;
    }
}

// S = 0 keeps the line; a full discount without a fine line keeps a fine share
// of 0 (not the whole discount beside its interest and correction lines); a
// debt without a line of a listed kind is passed over.
TEST_F(DescontoRefis, EdgeDebtsAreSplitWithoutCountingTheDiscountTwice)
{
    divida(1, "-1.00", {{3, "5.00"}, {4, "-5.00"}}, false);
    divida(2, "-7.00", {{4, "5.00"}, {5, "2.00"}}, false);
    // Kind 1 is not among the kinds that set proportions, so this debt offers nothing to divide by
    // and its line stays whole.
    divida(3, "-2.00", {{1, "50.00"}}, false);
    // This debt has a line under service J but no discount line under F; the step must still
    // finish with such a row present.
    parcela(9, 1, kJ, "-1.00");
    ASSERT_EQ(divide(), 0);
    EXPECT_EQ(descontos("DA_Faturamento", 1), "90 -1.00");
    EXPECT_EQ(descontos("DA_Faturamento", 2), "90 0.00, 91 -5.00, 92 -2.00");
    EXPECT_EQ(descontos("DA_Faturamento", 3), "90 -2.00");
    EXPECT_EQ(le("CONTROLE_INDEX", 18), "S");
}

TEST_F(DescontoRefis, AFailureAnsweredNoLeavesTheLinesAndTheFlagUntouched)
{
    divida(1, "-17.00", {{3, "10.00"}, {4, "5.00"}, {5, "2.00"}}, false);
    divida(1, "-1.00", {{3, "4.00"}, {4, "3.00"}, {5, "2.00"}}, true);
    // An instalment line of service J cannot be written.
    if (contas().backend() == db::Backend::PostgreSQL) {
        contas().exec("CREATE FUNCTION recusa_j() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "RAISE EXCEPTION 'recusada'; END $$");
        // The 91 is kJ written out, here and in the SQLite trigger; if the constant changes, both
        // must follow or the failure will no longer happen.
        contas().exec("CREATE TRIGGER recusa_j BEFORE INSERT ON DA_Parcela FOR EACH ROW WHEN (NEW.Cod_ServicoDA = 91) "
                      "EXECUTE FUNCTION recusa_j()");
    } else {
        contas().exec("CREATE TRIGGER recusa_j BEFORE INSERT ON DA_Parcela WHEN NEW.Cod_ServicoDA = 91 "
                      "BEGIN SELECT RAISE(ABORT, 'recusada'); END");
    }
    roteiro.responde(caixa::No);
    // A flag other than 0 makes roda leave its transaction without a commit, which undoes the
    // step's work.
    EXPECT_EQ(divide(1), 1);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains(QString::fromUtf8("Erro ao ajustar serviços de desconto REFIS")));
    // The trigger guards DA_Parcela alone, so the bill lines could be split without an error.
    // Finding them whole shows that both tables are taken back together.
    EXPECT_EQ(descontos("DA_Faturamento", 1), "90 -17.00");
    EXPECT_EQ(descontos("DA_Parcela", 1), "90 -1.00");
    EXPECT_EQ(le("CONTROLE_INDEX", 18), "");
    EXPECT_TRUE(trabalhoAusente());
}
