// The combined additional-data import: each field's fixed target and
// compare, the reduced-survey switch, inscriptions under the setting,
// sub-categories against the annex and the cycles of one file.

#include "registers/recad/importacao.h"

#include "common/caixa.h"
#include "registers/recad/recad_teste.h"
#include "harness/textos.h"

using namespace rq;
using namespace rq::recad;

namespace {

// Runs the combined additional-data import against a small database and reads back what it left
// there. A test seeds connections, settings and survey rows, runs the import through the fixture,
// then compares stored values, problem rows and audit lines. An applied value is expected to leave
// an audit line, a refused one a problem row, and an unchanged one neither. The helpers share the
// contas() database, so the tests that loop over cases clear it first and create the connection
// before changing its stored values.
constexpr int kArqDa = 41, kAnoDa = 2025;

// The annex seeded in SetUp is not touched by limpa(), so it serves a whole looping test, while
// connections, settings and results are rebuilt for each case.
class ImportacaoCombinada : public RecadTeste {
protected:
    void SetUp() override
    {
        RecadTeste::SetUp();
        // Type E is expected to serve connections without a meter and H metered ones. Sub-category
        // 5 stands under E alone, 3 and 4 under H alone, so a lookup under the wrong type shows
        // up: 5 is refused with meter A123 and accepted with an empty meter.
        contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('E', 'A', 5)");
        contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('H', 'B', 3)");
        contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('H', 'D', 4)");
    }
    // A metered connection with sub-categories 0 and its additional-data row.
    void ligacao(qint64 cod, bool adicional = true)
    {
        // The sub-categories start at 0 and not at null because the import leaves a null stored
        // sub-category alone; with nulls the cases that expect a change from 0 could not work.
        contas().exec("INSERT INTO USUARIO (cod_ligacao, hidrometro, tipo_dom, tipo_com, tipo_ind, tipo_pub, "
                      "tipo_out) VALUES (?, 'A123', 0, 0, 0, 0, 0)",
                      {cod});
        // Without this row the import passes the connection over, even for fields whose target is
        // USUARIO.
        if (adicional)
            contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento) "
                          "VALUES (?, 0, '0')",
                          {cod});
    }
    void limpa()
    {
        // ControleTelas is in the list so that a setting made for one case cannot reach the next;
        // auditoria and RECAD_DADOS_PROBL are there because the tests compare their complete
        // contents.
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_PROBL", "auditoria", "USUARIO", "DADOSADICIONAISUSUARIO",
                              "DadosAdicionaisUsuario06", "ControleTelas"})
            contas().exec(QString("DELETE FROM ") + t);
    }
    // A survey row; the columns left out keep the survey's defaults.
    void levantamento(qint64 cod, int ciclo, const QStringList &colunas, const db::Binds &valores)
    {
        // The order of the binds must follow the statement: file, year, cycle and connection, then
        // one value per extra column. The record type is the literal 2 and takes no bind. Two
        // extra columns give six placeholders, so valores must have the same length as colunas.
        db::Binds b{kArqDa, kAnoDa, ciclo, cod};
        b << valores;
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao" +
                          (colunas.isEmpty() ? QString() : ", " + colunas.join(", ")) + ") VALUES (?, ?, ?, 2, ?" +
                          QString(", ?").repeated(int(colunas.size())) + ")",
                      b);
    }
    // The tests use two settings: INSTALACAO index 1 with "S" turns on the reduced survey, and
    // CONTROLE index 6 with "SIM" lets the import change inscriptions. The row is stored under the
    // current Sistema_Contas.
    void controle(const QString &tela, int indice, const QString &valor)
    {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, Valor) VALUES (?, ?, ?, ?)",
                      {estado().Sistema_Contas, tela, indice, valor});
    }
    // No cycle is passed, so one call covers the whole file; the address import takes the cycle as
    // an argument.
    bool importa() { return ImportaRecad_DadosAdicionais(contas(), kArqDa, kAnoDa, nullptr); }
    // "cycle/code: text" of each problem row.
    QStringList problemasComCiclo()
    {
        // An entry is built as connection, cycle and field code: "2/2/9: ..." is connection 2,
        // cycle 2, field 9. The ORDER BY keeps the list stable for comparison.
        QStringList r;
        for (const db::Row &l : contas().query("SELECT ciclo, cod_ligacao, cod_campo, descricao FROM RECAD_DADOS_PROBL "
                                               "ORDER BY cod_ligacao, cod_campo"))
            r << QString("%1/%2/%3: ").arg(l.integer("cod_ligacao")).arg(l.integer("ciclo")).arg(l.integer("cod_campo")) +
                     l.text("descricao");
        return r;
    }
};

TEST_F(ImportacaoCombinada, EachFieldFollowsItsTargetsCompareAndTheReducedSurvey)
{
    // A typed null, so that a case can store NULL in a text column and expect it back, apart from
    // the empty text that other cases use.
    const QVariant nulo(QMetaType(QMetaType::QString));
    const QString usuario = "USUARIO", adicional = "DADOSADICIONAISUSUARIO";
    // coluna is the survey column and alvo the column it lands in, which may have another name:
    // cpf_prop goes to doc_cic_prop. The last two members have defaults, so a case names them only
    // to turn on the reduced survey or to take the meter away.
    struct Caso {
        const char *nome, *coluna;
        QVariant coletado;
        QString tabela;
        const char *alvo;
        QVariant armazenado, esperado;
        QStringList problemas, auditoria;
        bool reduzido = false;
        const char *hidrometro = "A123";
    };
    const QString semAnexo = QString::fromUtf8(" não existe no anexo tarifário para usuários ");
    // The cases come in contrasts. An empty additional-data value is filled, but a null register
    // phone stays null. " 5555 " reaches the register as "5555", while "CASA " keeps its blank in
    // the additional data. Audit texts read label, old value, arrow, new value, so an empty old
    // value leaves two blanks after the colon.
    const QVector<Caso> casos{
        {"an empty additional-data value is applied", "possui_fossa", "1", adicional, "possui_fossa", "", "1", {},
         {"POSSUI FOSSA:  -> 1"}},
        {"a trailing blank in an additional-data text is a change kept", "finalidade_imo", "CASA ", adicional,
         "finalidade_imo", "CASA", "CASA ", {}, {QString::fromUtf8("FINALIDADE IMÓVEL: CASA -> CASA ")}},
        {"an additional-data text keeps its case", "inscricao_estadual", "isento", adicional, "inscricao_estadual",
         "ISENTO", "isento", {}, {QString::fromUtf8("INSCRIÇÃO ESTADUAL: ISENTO -> isento")}},
        {"an area of 0 is a change", "area_terreno", 0, adicional, "area_terreno", 150, 0, {},
         {QString::fromUtf8("ÁREA DO TERRENO: 150 -> 0")}},
        {"a null register phone is not applied", "telefone", "5551234", usuario, "telefone", nulo, nulo, {}, {}},
        {"a phone differing by blanks is no change", "telefone_celular", " 9999 ", usuario, "telefone_celular",
         "9999", "9999", {}, {}},
        {"a register phone is written trimmed", "telefone", " 5555 ", usuario, "telefone", "4444", "5555", {},
         {"TELEFONE: 4444 -> 5555"}},
        {"the e-mail compares with its case", "email", "A@B.COM", usuario, "Email", "a@b.com", "A@B.COM", {},
         {"EMAIL: a@b.com -> A@B.COM"}},
        {"the owner's CPF goes to the register", "cpf_prop", " 123 ", usuario, "doc_cic_prop", "", "123", {},
         {QString::fromUtf8("CPF PROPRIETÁRIO:  -> 123")}},
        {"the built area goes to the register", "area_construida", 80, usuario, "Area_construida", 70, 80, {},
         {QString::fromUtf8("ÁREA CONSTRUÍDA: 70 -> 80")}},
        {"a null built area is not applied", "area_construida", 80, usuario, "Area_construida", nulo, nulo, {}, {}},
        {"the pool volume is applied", "vol_piscina", 20, adicional, "vol_piscina", 10, 20, {},
         {"VOLUME PISCINA: 10 -> 20"}},
        {"the reduced survey leaves the pool volume alone", "vol_piscina", 20, adicional, "vol_piscina", 10, 10, {},
         {}, true},
        {"the reduced survey still applies the pool flag", "possui_piscina", "1", adicional, "possui_piscina", "0",
         "1", {}, {"POSSUI PISCINA: 0 -> 1"}, true},
        {"a sub-category of the annex is applied", "sub_categ_com", 3, usuario, "tipo_com", 1, 3, {},
         {"SUB CATEGORIA COMERCIAL: 1 -> 3"}},
        {"the reduced survey leaves the sub-category alone", "sub_categ_com", 3, usuario, "tipo_com", 1, 1, {}, {},
         true},
        {"a metered connection's sub-category found only for estimated ones", "sub_categ_dom", 5, usuario, "tipo_dom",
         0, 0, {"9: A sub categoria domiciliar 5" + semAnexo + "hidrometrados."}, {}},
        {"the estimated annex for a connection without meter", "sub_categ_dom", 5, usuario, "tipo_dom", 0, 5, {},
         {"SUB CATEGORIA DOMICILIAR: 0 -> 5"}, false, ""},
        {"the public sub-category's text has no accent", "sub_categ_pub", 6, usuario, "tipo_pub", 0, 0,
         {"9: A sub categoria publica 6" + semAnexo + "estimados."}, {}, false, ""},
        {"the public sub-category's label has its accent", "sub_categ_pub", 4, usuario, "tipo_pub", 0, 4, {},
         {QString::fromUtf8("SUB CATEGORIA PÚBLICA: 0 -> 4")}},
        {"a null stored sub-category is no change", "sub_categ_ind", 3, usuario, "tipo_ind", nulo, nulo, {}, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        ligacao(1);
        // With no row in ControleTelas the full survey applies, so the other cases need no
        // setting.
        if (k.reduzido)
            controle("INSTALACAO", 1, "S");
        contas().exec("UPDATE USUARIO SET hidrometro = ? WHERE cod_ligacao = 1", {QString(k.hidrometro)});
        // Sets the value the import will find. It must come after ligacao(), since an UPDATE on a
        // missing row would change nothing and the case would start from the wrong value.
        contas().exec("UPDATE " + k.tabela + " SET " + k.alvo + " = ? WHERE cod_ligacao = 1", {k.armazenado});
        levantamento(1, 1, {k.coluna}, {k.coletado});
        ASSERT_TRUE(importa());
        // The second run also guards the lists below: a value written again would add a second
        // audit line, and a refused one must still show a single problem row.
        ASSERT_TRUE(importa()); // a rerun finds the values equal
        const QVariant v = contas().scalar("SELECT " + QString(k.alvo) + " FROM " + k.tabela + " WHERE cod_ligacao = 1");
        // Nullness is checked apart from the text, so a column left NULL cannot pass for one
        // holding an empty text.
        EXPECT_EQ(v.isNull(), k.esperado.isNull());
        EXPECT_EQ(TextoDoValor(v, true), TextoDoValor(k.esperado, true));
        QStringList problemas;
        // No ORDER BY is needed, as a case expects one problem row at most.
        for (const db::Row &l : contas().query("SELECT cod_campo, descricao FROM RECAD_DADOS_PROBL"))
            problemas << QString::number(l.integer("cod_campo")) + ": " + l.text("descricao");
        EXPECT_EQ(problemas, k.problemas);
        EXPECT_EQ(auditorias(), k.auditoria);
    }
}

TEST_F(ImportacaoCombinada, TheInscriptionIsTouchedOnlyUnderTheSettingAndTwoRowsWaitForAManualUpdate)
{
    // A null controle means that no setting row is written, which is a different case from a row
    // holding NÃO; both must leave the inscriptions alone.
    struct Caso {
        const char *nome, *controle;
        int linhas;
        QStringList inscricoes, problemas;
    };
    // Connection 1, cycle 1, field code 46. The text carries the collected 900 because that value
    // is not stored in the inscription rows.
    const QString varias = QString::fromUtf8(
        "1/1/46: Este usuário possui mais do que uma inscrição cadastral, a atualização deverá ser manual. "
        "(Inscrição cadastral vinda do recadastramento: 900)");
    const QVector<Caso> casos{
        {"no setting", nullptr, 2, {"100", "101"}, {}},
        {"the setting NÃO", "NÃO", 2, {"100", "101"}, {}},
        {"two rows under SIM", "SIM", 2, {"100", "101"}, {varias}},
        {"one row under SIM", "SIM", 1, {"900"}, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        ligacao(1);
        if (k.controle)
            controle("CONTROLE", 6, QString::fromUtf8(k.controle));
        // Stored inscriptions count up from 100: two rows give 100 and 101, one row gives 100.
        for (int i = 0; i < k.linhas; ++i)
            contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad) VALUES (1, ?)",
                          {QString::number(100 + i)});
        levantamento(1, 1, {"inscricao_cadastral"}, {"900"});
        ASSERT_TRUE(importa());
        ASSERT_TRUE(importa());
        QStringList r;
        for (const db::Row &l :
             contas().query("SELECT InscricaoCad FROM DadosAdicionaisUsuario06 ORDER BY InscricaoCad"))
            r << l.text("InscricaoCad");
        EXPECT_EQ(r, k.inscricoes);
        EXPECT_EQ(problemasComCiclo(), k.problemas);
        // The one-row case runs under SIM and is the single case that writes, so the row count
        // alone decides whether an audit line is expected. Two runs must still leave one line.
        EXPECT_EQ(auditorias(), k.linhas == 1 ? QStringList{QString::fromUtf8("INSCRIÇÃO CADASTRAL: 100 -> 900")}
                                              : QStringList());
    }
}

// Every cycle of the file, in cycle order; a connection missing from the
// register or without additional data is passed over without a problem.
TEST_F(ImportacaoCombinada, EveryCycleOfTheFileIsAppliedAndItsProblemRowsCarryTheirOwnCycle)
{
    // Connections 1 and 2 are complete, 3 has no additional data, and 4 has a survey row below but
    // is not in the register.
    ligacao(1);
    ligacao(2);
    ligacao(3, false);
    const QStringList colunas{"telefone", "sub_categ_dom", "sub_categ_com", "sub_categ_ind"};
    // A phone must be stored first, because a null register phone is not filled by the import.
    contas().exec("UPDATE USUARIO SET telefone = '1'");
    // One row mixes outcomes: the phone and commercial 3 are applied, while domestic 5 and
    // industrial 7 are missing from the metered annex. A refused sub-category does not hold back
    // the other fields.
    levantamento(1, 1, colunas, {"11", 5, 3, 7});
    // The two zeros equal the stored sub-categories, so they add neither audit lines nor problems.
    levantamento(2, 2, colunas, {"22", 5, 0, 0});
    levantamento(3, 2, colunas, {"33", 0, 3, 0});
    levantamento(4, 1, colunas, {"44", 0, 3, 0});
    ASSERT_TRUE(importa());
    // One problem row per connection and field code: the industrial one
    // rewrote the domestic one.
    const QString semAnexo = QString::fromUtf8(" não existe no anexo tarifário para usuários hidrometrados.");
    EXPECT_EQ(problemasComCiclo(), (QStringList{"1/1/9: A sub categoria industrial 7" + semAnexo,
                                                "2/2/9: A sub categoria domiciliar 5" + semAnexo}));
    EXPECT_EQ(auditorias(1), (QStringList{"SUB CATEGORIA COMERCIAL: 0 -> 3", "TELEFONE: 1 -> 11"}));
    EXPECT_EQ(auditorias(2), QStringList{"TELEFONE: 1 -> 22"});
    EXPECT_TRUE(auditorias(3).isEmpty());
    EXPECT_EQ(contas().scalar("SELECT telefone FROM USUARIO WHERE cod_ligacao = 3").toString(), "1");
    // The rows of connections 1 and 2: the import creates none for 3 or 4.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIO").toInt(), 2);
}

TEST_F(ImportacaoCombinada, AFailedRowLeavesNothingOfItsOwnRows)
{
    ligacao(1);
    ligacao(2);
    controle("CONTROLE", 6, "SIM");
    // Only connection 2 has an inscription row, so the unfiltered query at the end reads that
    // connection's value.
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad) VALUES (2, '100')");
    const QStringList colunas{"inscricao_cadastral", "possui_fossa", "telefone_celular", "sub_categ_dom"};
    levantamento(1, 1, colunas, {"900", "1", "1", 0});
    // This row would change three tables and report sub-category 5, so there is something to undo
    // in each place checked below.
    levantamento(2, 1, colunas, {"900", "1", "1", 5});
    falhaNaLigacao2("USUARIO", "UPDATE");
    caixa::Roteiro r;
    // The answer has to be queued before the import runs, because the message appears during it.
    // Answer 2 cancels.
    r.responde(2);
    EXPECT_FALSE(importa());
    ASSERT_EQ(r.quantas(), 1);
    // The first connection was finished before the failure and keeps its changes; its collected
    // inscription had no row to go to.
    EXPECT_EQ(auditorias(1), (QStringList{"POSSUI FOSSA:  -> 1", "TELEFONE CELULAR:  -> 1"}));
    EXPECT_TRUE(auditorias(2).isEmpty());
    // Sub-category 5 would have been reported, so an empty list shows that the problem row is
    // undone with the rest.
    EXPECT_TRUE(problemas(2).isEmpty());
    EXPECT_EQ(contas().scalar("SELECT InscricaoCad FROM DadosAdicionaisUsuario06").toString(), "100");
    EXPECT_EQ(contas().scalar("SELECT possui_fossa FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 2").toString(), "");
}

} // namespace
