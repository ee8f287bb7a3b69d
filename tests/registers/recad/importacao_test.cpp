// The re-registration import frame over a small survey file: the walk, the
// layout's update modes, the audit and problem rows, one transaction per
// survey row.

#include "registers/recad/importacao.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"
#include "registers/recad/recad_teste.h"

using namespace rq;
using namespace rq::recad;

namespace {

// File number, year and cycle shared by the helpers that insert survey rows and by importa(), so
// what a test inserts is what the import selects. A test that wants an empty selection passes
// kCiclo + 1 instead.
constexpr int kArq = 7, kAno = 2026, kCiclo = 1;

// Turns each setter call into a line of text and keeps the order, so a test can compare the whole
// sequence of bar movements at once. valor() is not recorded; it returns the last value set, or -1
// before the first one.
class ProgressoTeste : public Progresso {
public:
    void defineMax(int m) override { chamadas << QString("Max %1").arg(m); }
    void defineValor(int v) override
    {
        valor_ = v;
        chamadas << QString("Value %1").arg(v);
    }
    int valor() const override { return valor_; }
    void defineVisivel(bool v) override { chamadas << QString("Visible %1").arg(v); }
    QStringList chamadas;

private:
    int valor_ = -1;
};

// A group of four fields, two targets, numbers and texts.
GrupoRecad grupoTeste()
{
    GrupoRecad g;
    // The arguments are the survey column, the label written to the audit, the target column in
    // USUARIO, the target column in DADOSADICIONAISUSUARIO and whether the value is a number. An
    // empty target means the field has none in that table.
    CampoRecad complemento = CampoSimples("complemento", "COMPLEMENTO", "compl_imo", {}, false);
    // Blanks are cut from the collected value before it is compared, so a surveyed "  FUNDOS  "
    // equals a stored "FUNDOS" and writes nothing.
    complemento.prepara = [](const QVariant &v) { return QVariant(v.toString().trimmed()); };
    CampoRecad numero = CampoSimples("num_imovel", QString::fromUtf8("NÚMERO DO IMÓVEL"), "num_imo", {}, false);
    // This form serves the comparison only: "12a" and "12A " both become "12A", so they count as
    // equal and the register keeps its own "12a".
    numero.forma = [](const QVariant &v) { return v.toString().trimmed().toUpper(); };
    g.campos << complemento << numero
             << CampoSimples("sequencia", QString::fromUtf8("SEQUÊNCIA"), "sequencia", {}, true)
             << CampoSimples("tipo_morador", "TIPO DE MORADOR", {}, "tipo_morador", false)
             << CampoSimples("bairro", "BAIRRO", "obs_leitura", {}, false);
    // Lets the import add a missing DADOSADICIONAISUSUARIO row. The audit test depends on it,
    // because it surveys tipo_morador for a connection that has no such row.
    g.criaAdicional = true;
    return g;
}

class ImportacaoRecad : public RecadTeste {
protected:
    // The defaults are typed nulls, so an argument left out stores NULL and not an empty text. The
    // policy cases tell the two apart.
    void usuario(qint64 cod, const QVariant &compl_ = QVariant(QMetaType(QMetaType::QString)),
                 const QVariant &num = QVariant(QMetaType(QMetaType::QString)),
                 const QVariant &seq = QVariant(QMetaType(QMetaType::Int)))
    {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, compl_imo, num_imo, sequencia) VALUES (?, ?, ?, ?)",
                      {cod, compl_, num, seq});
    }
    // The column name is joined into the SQL because a name cannot be bound; the value is bound.
    // Type 2 is the detail row the import reads, and the walk test passes 1 to get a row that must
    // be ignored.
    void levantamento(qint64 cod, const QString &coluna, const QVariant &valor, int tipo = 2)
    {
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, " + coluna +
                          ") VALUES (?, ?, ?, ?, ?, ?)",
                      {kArq, kAno, tipo, cod, kCiclo, valor});
    }
    bool importa(Progresso *p = nullptr) { return ImportaRecad(contas(), grupoTeste(), kArq, kAno, kCiclo, p); }
    QVariant valor(const QString &coluna, qint64 cod = 1, const QString &tabela = "USUARIO")
    {
        return contas().scalar("SELECT " + coluna + " FROM " + tabela + " WHERE cod_ligacao = ?", {cod});
    }
};

// Each case is one register row, one survey row and one layout mode. S applies a difference, B
// fills only a blank value and otherwise reports, and N leaves the value alone and reports even
// when both sides are equal. Every case checks the stored value, the problem row and the audit
// count together.
TEST_F(ImportacaoRecad, TheLayoutPolicyDecidesEachFieldOverNullsEmptinessAndModes)
{
    const QVariant nulo(QMetaType(QMetaType::QString));
    struct Caso {
        const char *nome, *campo, *modo;
        QVariant armazenado, coletado;
        QVariant esperado;
        QString problema;
    };
    // The problem text ends with the collected value, so a surveyed "15" gives this prefix plus
    // "15", and an empty collected text gives the prefix alone.
    const QString soVazio = kProblemaSoVazio;
    const QVector<Caso> casos{
        {"null collected never changes", "num_imovel", "S", "12", nulo, "12", {}},
        {"null stored differs", "num_imovel", "S", nulo, "12", "12", {}},
        {"equal values do nothing", "num_imovel", "S", "12", "12", "12", {}},
        {"the compare form hides case and blanks", "num_imovel", "S", "12a", "12A ", "12a", {}},
        {"blank-only fills an empty value", "num_imovel", "B", " ", "15", "15", {}},
        {"blank-only fills a null value", "num_imovel", "B", nulo, "15", "15", {}},
        {"blank-only keeps a filled value", "num_imovel", "B", "12", "15", "12", soVazio + "15"},
        {"an empty collected text empties the stored one", "num_imovel", "S", "12", "", "", {}},
        {"blank-only reports an empty collected text", "num_imovel", "B", "12", "", "12", soVazio},
        {"a deferred equal value is still reported", "num_imovel", "N", "12", "12", "12", kProblemaAdiado},
        {"a field not in use is ignored", "num_imovel", "S", "12", "15", "12", {}},
        {"the neighbourhood is never applied", "bairro", "S", "x", "CENTRO", "x", {}},
        {"a deferred neighbourhood gets no problem row", "bairro", "N", "x", "CENTRO", "x", {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // Every case reuses connection 1 and the same fields, so a layout, problem or audit row
        // left by the case before would change the policy or the counts of the next one.
        for (const char *t : {"USUARIO", "RECAD_DADOS", "RECAD_DADOS_LAYOUT", "RECAD_DADOS_PROBL", "auditoria"})
            contas().exec(QString("DELETE FROM ") + t);
        const bool bairro = QString(k.campo) == "bairro";
        // The last argument is the in-use flag, and it is taken from the case's name: only a name
        // containing "not in use" gets "N". Renaming that case changes what it tests.
        layout(k.campo, k.modo, "USUARIO", QString(k.nome).contains("not in use") ? "N" : "S");
        if (bairro)
            contas().exec("INSERT INTO USUARIO (cod_ligacao, obs_leitura) VALUES (1, ?)", {k.armazenado});
        else
            usuario(1, nulo, k.armazenado);
        levantamento(1, k.campo, k.coletado);
        ASSERT_TRUE(importa());
        EXPECT_EQ(valor(bairro ? "obs_leitura" : "num_imo").toString(), k.esperado.toString());
        // A case written with {} holds a null string, which stands for no problem row at all.
        EXPECT_EQ(problemas(), k.problema.isNull() ? QStringList() : QStringList{k.problema});
        // Derives from the outcome whether a write took place: "12" turned into "15" differs, so
        // one audit row is due, while "12a" left as "12a" is due none. The second half covers a
        // stored null, whose text looks the same as an empty value.
        const bool aplicado = valor(bairro ? "obs_leitura" : "num_imo").toString() != k.armazenado.toString() ||
                              (k.armazenado.isNull() && !k.coletado.isNull());
        EXPECT_EQ(auditorias().size(), aplicado ? 1 : 0);
    }
}

// The register holds the integer 18 and the survey gives the text "18", while the complement
// differs only in outer blanks. Neither may count as a change, so both the audit and the problem
// table stay empty.
TEST_F(ImportacaoRecad, NumbersCompareAsNumbersAndTextsAsTheGroupPreparesThem)
{
    layout("sequencia", "S");
    layout("complemento", "S");
    usuario(1, "FUNDOS", {}, 18);
    contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, sequencia, complemento) "
                  "VALUES (?, ?, 2, 1, ?, ?, ?)",
                  {kArq, kAno, kCiclo, "18", "  FUNDOS  "});
    ASSERT_TRUE(importa());
    EXPECT_EQ(auditorias().size(), 0);
    EXPECT_TRUE(problemas().isEmpty());
}

TEST_F(ImportacaoRecad, AnAppliedChangeWritesItsAuditRowAndAnImmediateAdditionalFieldReachesItsRow)
{
    layout("num_imovel", "S");
    // The third argument names the target table. Here it sends the field to the additional-data
    // row, while num_imovel above goes to USUARIO.
    layout("tipo_morador", "S", "DADOSADICIONAISUSUARIO");
    usuario(1, {}, "12");
    contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, num_imovel, tipo_morador) "
                  "VALUES (?, ?, 2, 1, ?, '14', '03')",
                  {kArq, kAno, kCiclo});
    ASSERT_TRUE(importa());
    EXPECT_EQ(valor("num_imo").toString(), "14");
    // The missing additional-data row is created with its request key zeroed.
    EXPECT_EQ(valor("tipo_morador", 1, "DADOSADICIONAISUSUARIO").toString(), "03");
    EXPECT_EQ(valor("num_requerimento", 1, "DADOSADICIONAISUSUARIO").toInt(), 0);
    // Sorting by label fixes which row is which: the house number label comes before "TIPO DE
    // MORADOR", so first() is the USUARIO change and last() the additional-data one.
    const db::Rows a = contas().query("SELECT * FROM auditoria WHERE cod_ligacao = 1 ORDER BY AltCad_CampoModif");
    ASSERT_EQ(a.size(), 2);
    const db::Row &r = a.last();
    EXPECT_EQ(r.text("AltCad_CampoModif"), "TIPO DE MORADOR");
    // The additional-data row did not exist before the import, so the old value is audited as
    // empty.
    EXPECT_EQ(r.text("AltCad_Antigo"), "");
    EXPECT_EQ(r.text("AltCad_Novo"), "03");
    EXPECT_EQ(a.first().text("AltCad_Antigo"), "12");
    EXPECT_EQ(r.integer("Operacao"), 428);
    EXPECT_EQ(r.text("Auditoria"), "RECADASTRAMENTO");
    EXPECT_EQ(r.text("Id_operador"), "JOAQUIM DA");
    EXPECT_EQ(r.text("Sistema"), "contas");
    EXPECT_EQ(r.text("NomeForm"), "FrmRecadastramento");
}

TEST_F(ImportacaoRecad, TheWalkTakesDetailRowsOfTheFileAndCycleAndMovesTheBar)
{
    layout("num_imovel", "S");
    for (int cod = 1; cod <= 5; ++cod)
        usuario(cod, {}, "1");
    // Inserted out of order on purpose. Connections 1, 3 and 6 have detail rows, which makes the
    // maximum 3; connection 6 has no register row but still counts and still moves the bar, or the
    // bar would stop short of its end.
    levantamento(3, "num_imovel", "30");
    levantamento(1, "num_imovel", "10");
    levantamento(2, "num_imovel", "20", 1); // a header row is never read
    levantamento(6, "num_imovel", "60");    // no register row: skipped
    ProgressoTeste p;
    ASSERT_TRUE(importa(&p));
    EXPECT_EQ(p.chamadas, (QStringList{"Value 0", "Visible 1", "Max 3", "Value 1", "Value 2", "Value 3"}));
    EXPECT_EQ(valor("num_imo", 1).toString(), "10");
    EXPECT_EQ(valor("num_imo", 2).toString(), "1");
    EXPECT_EQ(valor("num_imo", 3).toString(), "30");
    EXPECT_EQ(problemas(6), QStringList());

    // The next cycle has no survey rows. The import still succeeds, and it returns before touching
    // the bar, so not even "Value 0" is recorded.
    ProgressoTeste vazio;
    ASSERT_TRUE(ImportaRecad(contas(), grupoTeste(), kArq, kAno, kCiclo + 1, &vazio));
    EXPECT_TRUE(vazio.chamadas.isEmpty());
}

TEST_F(ImportacaoRecad, ARerunAddsNoProblemRowAndKeepsTheObservation)
{
    // The field's code is kept because the direct call to the problem writer below must address
    // the same row as the import did.
    const int campo = layout("num_imovel", "N");
    usuario(1, {}, "12");
    levantamento(1, "num_imovel", "15");
    ASSERT_TRUE(importa());
    // Marks both columns so the end can tell an update from the alternatives: a row deleted and
    // added again would lose 'visto', and a row left untouched would keep 'antiga'.
    contas().exec("UPDATE RECAD_DADOS_PROBL SET observacao = 'visto', descricao = 'antiga'");
    ASSERT_TRUE(importa());
    // A second import over the same file meets the same field.
    Grava_RecadProblema(contas(), kArq, kAno, kCiclo, 1, campo, kProblemaAdiado);
    const db::Rows r = contas().query("SELECT descricao, observacao FROM RECAD_DADOS_PROBL");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().text("descricao"), kProblemaAdiado);
    EXPECT_EQ(r.first().text("observacao"), "visto");
}

TEST_F(ImportacaoRecad, AFailedSaveLeavesNoneOfItsRowsAndCancelKeepsTheRowsBefore)
{
    layout("num_imovel", "S");
    // The complement is already filled with "A", so blank-only mode reports it while the house
    // number is applied. Each connection therefore has one update, one audit row and one problem
    // row at stake.
    layout("complemento", "B");
    usuario(1, "A", "1");
    usuario(2, "A", "2");
    for (int cod : {1, 2})
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, tipo_reg, cod_ligacao, ciclo, num_imovel, "
                      "complemento) VALUES (?, ?, 2, ?, ?, '9', 'B')",
                      {kArq, kAno, cod, kCiclo});
    falhaNaLigacao2("USUARIO", "UPDATE");
    caixa::Roteiro r;
    // Answer 2 gives up at the failed row, which makes the import return false. Connection 1 was
    // committed before the failure and keeps its three results; connection 2 must lose its audit
    // and problem rows along with the update.
    r.responde(2);
    EXPECT_FALSE(importa());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("falha de teste"));
    EXPECT_EQ(valor("num_imo", 1).toString(), "9");
    EXPECT_EQ(auditorias(1).size(), 1);
    EXPECT_EQ(problemas(1).size(), 1);
    EXPECT_EQ(valor("num_imo", 2).toString(), "2");
    EXPECT_EQ(auditorias(2).size(), 0);
    EXPECT_TRUE(problemas(2).isEmpty());
}

TEST_F(ImportacaoRecad, ARowHeldElsewhereIsReportedAndRetryAfterReleaseAppliesIt)
{
    layout("num_imovel", "S");
    usuario(1, {}, "1");
    levantamento(1, "num_imovel", "9");
    auto outra = outraConexao("CONTAS", "REQUERIM");
    // Declared after the connection it refers to, so it is destroyed first and never outlives it.
    auto reserva = std::make_unique<db::Reserva>(*outra);
    ASSERT_TRUE(reserva->segura("USUARIO", "cod_ligacao = ?", {1}));
    caixa::Roteiro r;
    // The row is released while the box is being shown, before answer 4 asks for a retry. Without
    // that the retry would meet the same held row again and need a second answer.
    r.aoMostrar([&](const caixa::Registro &) { reserva->libera(); }).responde(4);
    EXPECT_TRUE(importa());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado"));
    EXPECT_EQ(valor("num_imo").toString(), "9");
    EXPECT_EQ(auditorias().size(), 1);
}

TEST_F(ImportacaoRecad, TheAnnexCheckFindsTheTypeCategoryAndSubCategory)
{
    contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('H', 'A', 7)");
    EXPECT_TRUE(Existe_SubCategAnexo(contas(), "A", 7, "H"));
    EXPECT_FALSE(Existe_SubCategAnexo(contas(), "A", 7, "E"));
    EXPECT_FALSE(Existe_SubCategAnexo(contas(), "B", 7, "H"));
    // The whole text, quotes included, must be compared as a category. Joined into the SQL it
    // would make the condition true and find the row.
    EXPECT_FALSE(Existe_SubCategAnexo(contas(), "A' OR '1'='1", 7, "H"));
}

} // namespace

namespace {

TEST_F(ImportacaoRecad, TheProblemWriterWritesThroughTheConnectionHoldingTheCallersTransaction)
{
    {
        // Both writes run inside this open transaction, so the second must find "um" before it is
        // committed and replace its text instead of adding a row. The inner block ends the
        // transaction before the result is read.
        db::Transaction t(req());
        Grava_RecadProblema(req(), kArq, kAno, kCiclo, 1, 4, "um");
        Grava_RecadProblema(req(), kArq, kAno, kCiclo, 1, 4, "dois");
        t.commit();
    }
    EXPECT_EQ(problemas(), QStringList{"dois"});
}

} // namespace

// A field whose target column, or a column its rule reads, is missing from
// its row: the clerk reads the file, the survey row and the column expected,
// in Portuguese, and nothing of the row is written.
TEST_F(ImportacaoRecad, AColumnMissingFromTheRowNamesTheFileTheRowAndTheColumnExpected)
{
    struct Caso {
        const char *nome;
        CampoRecad campo;
        QString esperado;
    };
    CampoRecad lida = CampoSimples("complemento", "COMPLEMENTO", "compl_imo", {}, false);
    // The target column exists here, so only the rule's own read of the absent column can stop the
    // row. It comes before politica(), which means the policy has not been applied when the read
    // fails.
    lida.regra = [](CampoEmCurso &f) {
        f.usuario.value("coluna_ausente");
        f.politica();
    };
    // The two messages differ in one point: a missing target is reported with its table, while a
    // column missed by a rule is reported without one.
    const Caso casos[] = {
        {"alvo", CampoSimples("complemento", "COMPLEMENTO", "coluna_ausente", {}, false),
         QString::fromUtf8("Arquivo de recadastramento 7/2026, ciclo 1, ligação 1: era esperada a coluna "
                           "coluna_ausente na tabela USUARIO, que não existe.")},
        {"regra", lida,
         QString::fromUtf8("Arquivo de recadastramento 7/2026, ciclo 1, ligação 1: era esperada a coluna "
                           "coluna_ausente, que não existe.")},
    };
    layout("complemento", "S");
    usuario(1, "A");
    levantamento(1, "complemento", "B");
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        GrupoRecad g;
        g.campos << k.campo;
        caixa::Roteiro r;
        r.responde(2);
        EXPECT_FALSE(ImportaRecad(contas(), g, kArq, kAno, kCiclo, nullptr));
        ASSERT_EQ(r.quantas(), 1);
        // Only the end of the message is compared, so the box may put its own text in front of the
        // sentence.
        EXPECT_TRUE(r.ultima().texto.endsWith(k.esperado)) << r.ultima().texto.toStdString();
        EXPECT_FALSE(r.ultima().texto.contains("Item cannot"));
        EXPECT_EQ(valor("compl_imo").toString(), "A");
    }
}
