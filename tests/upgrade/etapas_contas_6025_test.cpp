/*
 * Checks block 6.0.25, which moves the single set of instalment programme settings, kept in
 * ControleTelas under CONTROLE_REFIS, into tables where it becomes programme 1. The tests write
 * numbered settings, run the step and read the resulting rows. They cover the conversion of each
 * value, bands and limits, other systems' settings, a missing required setting and repeated runs.
 * The last test covers the block's menu row and the programme column of the negotiations.
 */
#include "etapas_contas_6018_apoio.h"
#include "common/regras.h"

#include <map>

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

class Bloco6025 : public Blocos6018 {
protected:
    // Removes both the result and its source, so each run starts without programmes and without
    // settings.
    void semProgramas()
    {
        for (const char *t : {"DA_CONTROLEREFIS", "DA_CONTROLEREFIS_FaixaParcela", "DA_CONTROLEREFIS_LimiteParcela"})
            tiraTabela(t);
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_REFIS'");
    }
    // Stores each setting under its number; without a given system the rows belong to the accounts
    // system, the one the step must read.
    void configura(const std::map<int, QString> &c, const QString &sistema = {})
    {
        for (const auto &[i, v] : c)
            contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE_REFIS', ?, ?)",
                          {sistema.isEmpty() ? rq::estado().Sistema_Contas : sistema, i, v});
    }
    // The settings a programme cannot be without.
    static std::map<int, QString> minimas()
    {
        // Some of these can be traced to the result: 1 becomes the description and the decree, 6
        // the minimum instalment and 7 the maximum number of instalments.
        return {{1, "Decreto 12/2020"}, {3, "SIM"}, {6, "5000"}, {7, "12"}, {9, "S"}, {15, "V"}, {22, "N"}, {24, "0"}};
    }
    db::Row programa() { return contas().query("SELECT * FROM DA_CONTROLEREFIS WHERE Cod_ControleRefis = 1").value(0); }
};

QString data(const db::Row &r, const char *c) { return rq::ParaDataHora(r.value(c)).date().toString("dd/MM/yyyy"); }

} // namespace

TEST_F(Bloco6025, TheOldSettingsBecomeProgrammeOne)
{
    // Each case changes or adds a few settings over minimas() and lists what programme 1 must
    // hold. An empty fim stands for a NULL end date.
    struct Caso {
        const char *nome;
        std::map<int, QString> mudancas;
        const char *descricao, *decreto, *fim, *situacao, *servMulta;
    };
    // Dates come as ddMMyyyy, so 31122020 becomes 31/12/2020, and a validity already over gives
    // situation I. A present but empty end gives 31/12/1899 with situation A, while no setting 5
    // leaves the date NULL. Without a decree text the description falls back to Refis Tipo 1.
    const Caso casos[] = {
        {"ended validity", {{4, "01012020"}, {5, "31122020"}}, "Decreto 12/2020", "Decreto 12/2020", "31/12/2020", "I", ""},
        {"empty end", {{4, "01012020"}, {5, ""}}, "Decreto 12/2020", "Decreto 12/2020", "31/12/1899", "A", ""},
        {"empty decree", {{1, ""}}, "Refis Tipo 1", "", "", "A", ""},
        {"fine 100%", {{16, "100%"}}, "Decreto 12/2020", "Decreto 12/2020", "", "A", "10"},
        {"fine 50", {{16, "50"}}, "Decreto 12/2020", "Decreto 12/2020", "", "A", "50"},
    };
    for (const Caso &c : casos) {
        // The previous case's tables must go first, since the step leaves existing ones as they
        // are.
        semProgramas();
        std::map<int, QString> s = minimas();
        for (const auto &[i, v] : c.mudancas)
            s[i] = v;
        configura(s);
        ASSERT_EQ(roda("cc6025_CriaTabelas_DA_CONTROLEREFIS"), 0) << c.nome;
        const db::Row p = programa();
        EXPECT_EQ(p.text("Descricao"), c.descricao) << c.nome;
        EXPECT_EQ(p.text("Decreto"), c.decreto) << c.nome;
        EXPECT_EQ(p.value("DataFimVigencia").isNull() ? QString() : data(p, "DataFimVigencia"), c.fim) << c.nome;
        EXPECT_EQ(p.text("SituacaoRefis"), c.situacao) << c.nome;
        EXPECT_EQ(p.text("ServMulta"), c.servMulta) << c.nome;
        // The setting counts cents: 5000 becomes 50.00.
        EXPECT_EQ(db::Dinheiro::deVariant(p.value("ValorMinimoParc")).texto(2), "50.00") << c.nome;
        EXPECT_EQ(p.text("UtilizaFaixaLimite"), "N") << c.nome;
        EXPECT_EQ(p.text("RenegociarRefis"), "S") << c.nome;
    }
}

TEST_F(Bloco6025, BandsAndLimitsAreCopiedAndTheAccountsSystemsRowIsTakenOnce)
{
    semProgramas();
    std::map<int, QString> s = minimas();
    // Bands are numbered from 51 and limits from 101, each stored with its base taken off: 51
    // becomes band 1, and 120 becomes limit 20.
    s[51] = "faixa 1";
    s[52] = "faixa 2";
    s[53] = QString(); // a setting without text: an empty band, the column holds no NULL
    s[120] = "limite 20";
    s[121] = QString();
    configura(s);
    // Another system's settings under the same numbers must not mix in: the programme keeps its
    // own decree and 12 instalments, not 99.
    configura({{1, "Outro sistema"}, {7, "99"}}, "SysKVTOutro");
    ASSERT_EQ(roda("cc6025_CriaTabelas_DA_CONTROLEREFIS"), 0);
    EXPECT_EQ(programa().text("Decreto"), "Decreto 12/2020");
    EXPECT_EQ(programa().integer("QntdMaxParc"), 12);
    const auto linhas = [&](const char *t) {
        QStringList r;
        for (const db::Row &l : contas().query(QString("SELECT Cod_ControleRefis, Indice, Valor FROM %1 ORDER BY Indice NULLS FIRST").arg(t)))
            r << l.textAt(0) + " " + l.textAt(1) + " " + l.textAt(2);
        return r.join(", ").toStdString();
    };
    // The expected text ends in a blank because band 3 is stored with an empty value.
    EXPECT_EQ(linhas("DA_CONTROLEREFIS_FaixaParcela"), "1 1 faixa 1, 1 2 faixa 2, 1 3 ");
    EXPECT_EQ(linhas("DA_CONTROLEREFIS_LimiteParcela"), "1 20 limite 20, 1 21 ");
    // A second call (after the discount split made the tables) changes nothing.
    contas().exec("DELETE FROM DA_CONTROLEREFIS_FaixaParcela WHERE Indice = 2");
    // The deleted band 2 must stay away: a repeat that copied the settings again would bring it
    // back.
    ASSERT_EQ(roda("cc6025_CriaTabelas_DA_CONTROLEREFIS"), 0);
    EXPECT_EQ(linhas("DA_CONTROLEREFIS_FaixaParcela"), "1 1 faixa 1, 1 3 ");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DA_CONTROLEREFIS"), 1);
}

TEST_F(Bloco6025, WithoutSettingsTheTablesComeEmptyAndAMissingRequiredSettingStopsTheStep)
{
    semProgramas();
    ASSERT_EQ(roda("cc6025_CriaTabelas_DA_CONTROLEREFIS"), 0);
    EXPECT_EQ(diferencas({"DA_CONTROLEREFIS", "DA_CONTROLEREFIS_FaixaParcela", "DA_CONTROLEREFIS_LimiteParcela"}), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DA_CONTROLEREFIS"), 0);
    semProgramas();
    std::map<int, QString> s = minimas();
    // Setting 7 is one of the required ones; without it the step must fail, not make a programme
    // with a gap.
    s.erase(7);
    configura(s);
    // The answer to the error box is queued before the step that opens it.
    roteiro.responde(caixa::OK);
    EXPECT_EQ(roda("cc6025_CriaTabelas_DA_CONTROLEREFIS"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    // Compares just the fixed start of the message, leaving open what follows it.
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("Erro na criação da tab. DA_ControleRefis (Versão 6.0.25). ")));
}

TEST_F(Bloco6025, TheBlockAddsTheMenuAndTheNegotiationsProgrammeOnceAsAFreshInstallationHasThem)
{
    // Its place free: a database without the losses report of 5.0.04 there.
    contas().exec("DELETE FROM menus WHERE NomeMenu IN ('mnuCompFat', 'mnuRelatorioPerdas')");
    tiraColuna("DA_NEGOCIACAO", "Cod_Refis");
    // A negotiation from before the column, which must end up with programme 0 and not NULL.
    contas().exec("INSERT INTO DA_NEGOCIACAO (Num_DivAtiva, Num_Negociacao, Cod_ligacao, Tipo) VALUES (1, 1, 1, 1)");
    const QStringList bloco{"cc6025_CriaMenu_mnuCompFat", "cc6025_CriaTabelas_DA_CONTROLEREFIS", "cc6025_CriaCampo_DA_Negociacao_Cod_Refis"};
    // The second pass finds everything in place and must leave one menu row and the same value.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(rodaTodos(bloco), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 = 33 AND NomeMenu = 'mnuCompFat'"), 1);
        EXPECT_EQ(conta("SELECT Cod_Refis FROM DA_NEGOCIACAO"), 0);
        EXPECT_FALSE(contas().scalar("SELECT Cod_Refis FROM DA_NEGOCIACAO").isNull());
    }
    EXPECT_EQ(diferencas({"DA_NEGOCIACAO"}), "");
}
