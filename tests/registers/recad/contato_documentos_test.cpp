// The contact-and-property and owner-document imports: their field kinds,
// accepted targets and never-applied lists, and the owner-document import's
// generic branch over a related table.

#include "registers/recad/importacao.h"

#include "common/caixa.h"
#include "registers/recad/recad_teste.h"

using namespace rq;
using namespace rq::recad;

namespace {

// The survey rows and both import calls share these three values; a row inserted with others would
// fall outside the import being run.
constexpr int kArqCd = 21, kAnoCd = 2025, kCicloCd = 3;

// Two users exist but only user 1 has an additional-data row. Tests describe fields with layout
// rows, insert collected values, run an import and then compare the target column, the problem
// list and the audit.
class ImportacaoContatoDoc : public RecadTeste {
protected:
    void SetUp() override
    {
        RecadTeste::SetUp();
        for (int cod : {1, 2})
            contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (?)", {cod});
        contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, data_ref_requerimento) "
                      "VALUES (1, 0, '0')");
    }
    // Adds a survey row holding a single collected value. The column name is joined into the SQL
    // because an identifier cannot be bound, while the value itself is bound.
    void levantamento(qint64 cod, const QString &coluna, const QVariant &valor)
    {
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, " + coluna +
                          ") VALUES (?, ?, ?, 2, ?, ?)",
                      {kArqCd, kAnoCd, kCicloCd, cod, valor});
    }
    bool contato() { return ImportaRecad_ContatoImovel(contas(), kArqCd, kAnoCd, kCicloCd, nullptr); }
    bool documentos() { return ImportaRecad_DocProprietario(contas(), kArqCd, kAnoCd, kCicloCd, nullptr); }
    // Reads user 1 unless told otherwise, the user on whom most single-field checks are made.
    QVariant valor(const QString &tabela, const QString &coluna, qint64 cod = 1)
    {
        return contas().scalar("SELECT " + coluna + " FROM " + tabela + " WHERE cod_ligacao = ?", {cod});
    }
};

// Each case sets one stored and one collected value, runs the import that owns the field and
// checks three results: the value left in the table, the problems reported and the audit text.
// Modes are "S" to apply at once and "B" to fill only what is empty.
TEST_F(ImportacaoContatoDoc, EachKindComparesWritesAndAuditsItsOwnWay)
{
    const QString soVazio = kProblemaSoVazio;
    // A null that still carries the text type, so the column is set to NULL. The audit then shows
    // nothing before the arrow, as in "ÁREA CONSTRUÍDA:  -> 95".
    const QVariant nulo(QMetaType(QMetaType::QString));
    // Two times 29 characters plus 2 makes 60, longer than the 50 kept by the register's name
    // column.
    const QString nome60 = QString("JOAQUIM JOSE DA SILVA XAVIER ").repeated(2) + "AB";
    // campo is the collected column and coluna the one checked in tabela; they can differ, as with
    // cpf_prop, which goes to doc_cic_prop in the register.
    struct Caso {
        const char *nome;
        bool documentos;
        const char *campo, *modo, *tabela, *coluna;
        QVariant armazenado, coletado, esperado;
        QStringList problemas, auditoria;
    };
    // What counts as empty depends on the kind of field: a stored code "2" is filled and blocks
    // the "B" mode, while an area or a tank count of 0 is empty and gets replaced. Phones compare
    // without outer blanks, names also without case, but an e-mail that differs in case is a
    // change. Where the layout names a table the field may not go to, obs_leitura serves as a
    // witness: it must keep its "x", with no problem and no audit.
    const QVector<Caso> casos{
        {"a phone differing by blanks is unchanged", false, "telefone", "S", "USUARIO", "telefone", "3333-1111",
         " 3333-1111 ", "3333-1111", {}, {}},
        {"an e-mail differing in case is applied", false, "email", "S", "USUARIO", "email", "ana@x.com",
         " Ana@X.com", "Ana@X.com", {}, {"EMAIL: ana@x.com -> Ana@X.com"}},
        {"a stored code counts as filled", false, "possui_fossa", "B", "DADOSADICIONAISUSUARIO", "possui_fossa",
         "2", "1", "2", {soVazio + "1"}, {}},
        {"a zero area counts as empty", false, "area_terreno", "B", "DADOSADICIONAISUSUARIO", "area_terreno", 0,
         120, 120, {}, {QString::fromUtf8("ÁREA DO TERRENO: 0 -> 120")}},
        {"the register is no target of the resident type", false, "tipo_morador", "S", "USUARIO", "obs_leitura",
         "x", "1", "x", {}, {}},
        {"the built area reaches the register", false, "area_construida", "S", "USUARIO", "area_construida", 80,
         95, 95, {}, {QString::fromUtf8("ÁREA CONSTRUÍDA: 80 -> 95")}},
        {"the built area reaches the additional-data row", false, "area_construida", "S",
         "DADOSADICIONAISUSUARIO", "area_construida", nulo, 95, 95, {},
         {QString::fromUtf8("ÁREA CONSTRUÍDA:  -> 95")}},
        {"a text is written trimmed and audited as collected", false, "finalidade_imo", "S",
         "DADOSADICIONAISUSUARIO", "finalidade_imo", "LOJA", "CASA ", "CASA", {},
         {QString::fromUtf8("FINALIDADE IMÓVEL: LOJA -> CASA ")}},
        {"a name differing in case and blanks is unchanged", true, "nome_usuario", "S", "USUARIO", "nome",
         "JOSE DA SILVA", " jose da silva ", "JOSE DA SILVA", {}, {}},
        {"a long name is cut in the register and whole in its audit row", true, "nome_usuario", "S", "USUARIO",
         "nome", "X", nome60, nome60.left(50), {}, {QString::fromUtf8("NOME DO USUÁRIO: X -> ") + nome60}},
        {"a long name is whole in the additional-data row", true, "nome_usuario", "S", "DADOSADICIONAISUSUARIO",
         "nome_usuario", nulo, " " + nome60, nome60, {}, {QString::fromUtf8("NOME DO USUÁRIO:  -> ") + nome60}},
        {"an owner's CPF reaches the register's column", true, "cpf_prop", "S", "USUARIO", "doc_cic_prop",
         "111", " 123 ", "123", {}, {QString::fromUtf8("CPF PROPRIETÁRIO: 111 -> 123")}},
        {"an owner's CPF reaches the additional-data column", true, "cpf_prop", "S", "DADOSADICIONAISUSUARIO",
         "cpf_prop", "111", "123", "123", {}, {QString::fromUtf8("CPF PROPRIETÁRIO: 111 -> 123")}},
        {"a zero count of tanks is replaced", true, "qntd_caixaDagua", "B", "DADOSADICIONAISUSUARIO",
         "qntd_caixaDagua", 0, 3, 3, {}, {"QNTD. CAIXA DAGUA: 0 -> 3"}},
        {"a count of tanks is kept in blank-only mode", true, "qntd_caixaDagua", "B", "DADOSADICIONAISUSUARIO",
         "qntd_caixaDagua", 2, 3, 2, {soVazio + "3"}, {}},
        {"the register is no target of the dilution box", true, "possui_caixaDiluidora", "S", "USUARIO",
         "obs_leitura", "x", "1", "x", {}, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // Clearing the layout too leaves each case with just its own field. The user rows stay, so
        // the column under test is set again below.
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_LAYOUT", "RECAD_DADOS_PROBL", "auditoria"})
            contas().exec(QString("DELETE FROM ") + t);
        layout(k.campo, k.modo, k.tabela);
        const QString tabela = QString(k.coluna) == "obs_leitura" ? "USUARIO" : k.tabela;
        contas().exec("UPDATE " + tabela + " SET " + k.coluna + " = ? WHERE cod_ligacao = 1", {k.armazenado});
        levantamento(1, k.campo, k.coletado);
        ASSERT_TRUE(k.documentos ? documentos() : contato());
        // Both sides go through the same text conversion, because a case may give a number where
        // the database returns another type.
        EXPECT_EQ(TextoDoValor(valor(tabela, k.coluna), true), TextoDoValor(k.esperado, true));
        EXPECT_EQ(problemas(), k.problemas);
        EXPECT_EQ(auditorias(), k.auditoria);
        // Run again: everything is equal now.
        const int antes = int(auditorias().size());
        // In the blank-only cases the values still differ, 2 against 1, so the check is on the
        // audit count and not on the problems. For the long name the 50 stored characters must
        // compare equal to the 60 collected once cut, or every run would audit the same change
        // again.
        ASSERT_TRUE(k.documentos ? documentos() : contato());
        EXPECT_EQ(auditorias().size(), antes);
    }
}

// Mode "N" leaves a column for later, so it is reported instead of applied. Three such columns are
// collected for one user, and the test follows which import reports which of them.
TEST_F(ImportacaoContatoDoc, EachImportReportsTheDeferredColumnsOutsideTheGroupsBeforeIt)
{
    layout("rg_prop", "N");
    layout("telefone", "N");
    layout("end_imo", "N");
    contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, rg_prop, telefone, "
                  "end_imo) VALUES (?, ?, ?, 2, 1, '12', '3333', 10)",
                  {kArqCd, kAnoCd, kCicloCd});
    ASSERT_TRUE(contato());
    // The contact import reports its own column and the owner's RG, not the street.
    EXPECT_EQ(problemas(), QStringList(2, kProblemaAdiado));
    ASSERT_TRUE(documentos());
    // Both problems carry the same text, so the field can be told only by joining cod_campo to the
    // layout's Indice. There are still two rows after the second import: no column is listed
    // twice, and end_imo is in neither report.
    const db::Rows r = contas().query("SELECT l.Campo FROM RECAD_DADOS_PROBL p JOIN RECAD_DADOS_LAYOUT l ON "
                                      "l.Indice = p.cod_campo ORDER BY l.Indice");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).text("Campo"), "rg_prop");
    EXPECT_EQ(r.at(1).text("Campo"), "telefone");
}

TEST_F(ImportacaoContatoDoc, AColumnOfNoImportGoesToTheTableItsLayoutNamesOnceFoundInTheCatalogue)
{
    caixa::Roteiro rot; // a failure shows its message instead of waiting
    rot.responde(2);
    // These columns are added by the test and described only by their layout rows, which is what
    // sends them down the generic branch.
    contas().exec("ALTER TABLE RECAD_DADOS ADD COLUMN categoria VARCHAR(10)");
    contas().exec("ALTER TABLE RECAD_DADOS ADD COLUMN cons_medio INTEGER");
    contas().exec("ALTER TABLE RECAD_DADOS ADD COLUMN sem_tabela VARCHAR(10)");
    // Only user 1 gets a row in this table, so the same collected category is applied for user 1
    // and reported as a missing user for user 2.
    contas().exec("INSERT INTO DadosAdicionaisUsuario06 (Cod_ligacao, InscricaoCad, Categoria) VALUES (1, '9', 'A')");
    // The title is the field name in capitals, and it is the title that opens the audit text:
    // categoria is audited as "CATEGORIA: ...".
    const auto generico = [&](const QString &campo, const QString &tabela, const QString &tipo, const QString &modo) {
        contas().exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, AtualizacaoImediata, "
                      "TabelaRelacionada, Utilizacao) VALUES (?, ?, ?, ?, ?, 'S')",
                      {campo, campo.toUpper(), tipo, modo, tabela});
    };
    generico("categoria", "DadosAdicionaisUsuario06", "TEXTO", "S");
    generico("cons_medio", "USUARIO", QString::fromUtf8("NÚMERO"), "B");
    generico("sem_tabela", "Tabela_Inexistente", "TEXTO", "S");
    for (int cod : {1, 2})
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, categoria, "
                      "cons_medio, sem_tabela) VALUES (?, ?, ?, 2, ?, ' B ', 40, 'x')",
                      {kArqCd, kAnoCd, kCicloCd, cod});
    // The same 40 is collected for both users in blank-only mode: a stored 0 counts as empty and
    // becomes 40, while a stored 7 is kept and reported.
    contas().exec("UPDATE USUARIO SET cons_medio = 0 WHERE cod_ligacao = 1");
    contas().exec("UPDATE USUARIO SET cons_medio = 7 WHERE cod_ligacao = 2");
    // The result is kept first so that the text of an error box can be added to the test output
    // before ASSERT_TRUE ends the test.
    const bool feito = documentos();
    if (rot.quantas())
        ADD_FAILURE() << rot.ultima().texto.toStdString();
    ASSERT_TRUE(feito);
    // The collected " B " is stored trimmed, while the audit and the problem text keep its blanks.
    EXPECT_EQ(valor("DadosAdicionaisUsuario06", "Categoria").toString(), "B");
    EXPECT_EQ(valor("USUARIO", "cons_medio").toInt(), 40);
    EXPECT_EQ(auditorias(), (QStringList{"CATEGORIA: A ->  B ", "CONS_MEDIO: 0 -> 40"}));
    const QString semTabela =
        QString::fromUtf8("Tabela relacionada ou campo inexistente: Tabela_Inexistente.sem_tabela. Valor coletado: x");
    EXPECT_EQ(problemas(1), QStringList{semTabela});
    // One user can gather several problems in a single run, listed in the order of the layout
    // rows. None of them stops the fields that follow.
    EXPECT_EQ(problemas(2),
              (QStringList{QString::fromUtf8("Usuário não encontrado na tabela relacionada: DadosAdicionaisUsuario06. "
                                             "Valor coletado:  B "),
                           kProblemaSoVazio + "40", semTabela}));
    EXPECT_EQ(valor("USUARIO", "cons_medio", 2).toInt(), 7);

    // A column the table lacks is refused the same way, and nothing runs for it.
    contas().exec("DELETE FROM RECAD_DADOS_PROBL");
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET TabelaRelacionada = 'USUARIO' WHERE Campo = 'sem_tabela'");
    // The table now exists but has no such column. User 1's other two fields already match from
    // the first run, so this problem stands alone.
    ASSERT_TRUE(documentos());
    EXPECT_EQ(problemas(1), QStringList{QString::fromUtf8(
                                "Tabela relacionada ou campo inexistente: USUARIO.sem_tabela. Valor coletado: x")});
}

} // namespace
