// The address and category import over a small register: five connections,
// three streets, two reading routes and a tariff annex.

#include "registers/recad/importacao.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"
#include "registers/recad/recad_teste.h"
#include "harness/intercalacao.h"

using namespace rq;
using namespace rq::recad;

namespace {

// Checks the import of addresses, services, economies, sub-categories and map positions from one
// cycle of a survey file. A test lays out the fields with a mode and a target table, adds survey
// rows, runs the import and compares the tables, problem rows and audit lines. Mode S applies a
// value, B fills an empty one and reports a filled one, and N reports the value as deferred. The
// five map columns act as one position, whose taken sequence is moved to the next free number. The
// tests share the contas() database, so seeds and layouts must stand before the import runs.
constexpr int kArqEnd = 11, kAnoEnd = 2026, kCicloEnd = 2;

// SetUp leaves the five connections without a map position, meter or address, so a test sets just
// the columns it depends on. The seeded streets, routes and annex are the reference data that
// collected values are checked against.
class ImportacaoEndereco : public RecadTeste {
protected:
    void SetUp() override
    {
        RecadTeste::SetUp();
        for (int cod = 1; cod <= 5; ++cod)
            contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (?)", {cod});
        for (int rua : {10, 20, 30})
            contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro) VALUES (?, 'RUA')", {rua});
        // Routes A-1-2-3 and B-4-5-6 are the ones that exist; a position on another route, such as
        // Z-9-2-3, is reported.
        contas().exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra) "
                      "VALUES ('A', 1, 2, 3)");
        contas().exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra) "
                      "VALUES ('B', 4, 5, 6)");
        // Sub-category 7 exists for metered connections and 1 for those without a meter, so 7 is
        // accepted or refused according to the connection's meter.
        contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('H', 'A', 7)");
        contas().exec("INSERT INTO anexo (tipo, categ, sub_categ) VALUES ('E', 'A', 1)");
    }
    // A survey row of the connection with the given collected values.
    void levantamento(qint64 cod, const QStringList &colunas, const db::Binds &valores)
    {
        // One placeholder per extra column; with no extra columns both optional parts of the
        // statement drop out. The values must follow the order of colunas, after the four fixed
        // binds.
        QStringList marcas(colunas.size(), "?");
        db::Binds b{kArqEnd, kAnoEnd, kCicloEnd, cod};
        b << valores;
        contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao" +
                          (colunas.isEmpty() ? QString() : ", " + colunas.join(", ")) + ") VALUES (?, ?, ?, 2, ?" +
                          (colunas.isEmpty() ? QString() : ", " + marcas.join(", ")) + ")",
                      b);
    }
    bool importa() { return ImportaRecad_EnderecoCategoria(contas(), kArqEnd, kAnoEnd, kCicloEnd, nullptr); }
    // A missing row gives an invalid QVariant, while a row whose column is NULL gives a null one.
    // The failure test relies on this to tell an absent row from an empty field.
    QVariant valor(const QString &tabela, const QString &coluna, qint64 cod = 1)
    {
        return contas().scalar("SELECT " + coluna + " FROM " + tabela + " WHERE cod_ligacao = ?", {cod});
    }
    // 2, 3 and 4 hold sequences 15 to 17 of route A-1-2-3: 15 resolves to 18.
    void ocupaQuinzeADezessete()
    {
        // 13 + cod gives connection 2 sequence 15, connection 3 sequence 16 and connection 4
        // sequence 17.
        for (int cod : {2, 3, 4})
            contas().exec("UPDATE USUARIO SET quadrante_zona = 'A', sub_quadrante_rota = 1, setor = 2, quadra = 3, "
                          "sequencia = ? WHERE cod_ligacao = ?",
                          {13 + cod, cod});
    }
    void limpa()
    {
        // USUARIO is not in the list: positions taken by other connections survive, and a looping
        // test must set again the register columns it depends on. The layout is cleared so that a
        // field of one case is not imported in the next.
        for (const char *t : {"RECAD_DADOS", "RECAD_DADOS_LAYOUT", "RECAD_DADOS_PROBL", "auditoria",
                              "DADOSADICIONAISUSUARIO", "Alt_Mapa_Cadastral"})
            contas().exec(QString("DELETE FROM ") + t);
    }
};

TEST_F(ImportacaoEndereco, EachFieldOfTheGroupFollowsItsOwnCompareCheckAndValue)
{
    const QString soVazio = kProblemaSoVazio;
    const QVariant nulo(QMetaType(QMetaType::QString));
    // campo names both the laid-out field and the survey column, while coluna is where it lands in
    // the target: num_imovel goes to num_imo in USUARIO. Here a case has no meter unless it gives
    // one.
    struct Caso {
        const char *nome, *campo, *modo, *tabela, *coluna;
        QVariant armazenado, coletado, esperado;
        QStringList problemas, auditoria;
        const char *hidrometro = "";
    };
    const QString usuario = "USUARIO", adicional = "DADOSADICIONAISUSUARIO";
    // What counts as equal or empty depends on the field and the target. "12A " equals a stored
    // "12a" in the register but is a change in the additional data. A house number of blanks is
    // empty, a complement of blanks is filled. Service "02" equals 2 in mode S and stays silent,
    // yet mode B reports it because the field is already filled.
    const QVector<Caso> casos{
        {"an unknown street is reported even when unchanged", "end_imo", "S", "USUARIO", "end_imo", 123, 123, 123,
         {QString::fromUtf8("Código de Logradouro '(123)' informado não existe na tabela LOGRADOURO")}, {}},
        {"a known street is applied", "end_imo", "S", "USUARIO", "end_imo", 10, 20, 20, {},
         {QString::fromUtf8("ENDEREÇO DO IMÓVEL: 10 -> 20")}},
        {"the complement is trimmed in the audit row and the register", "complemento", "S", "USUARIO", "compl_imo",
         " frente ", "  FUNDOS B  ", "FUNDOS B", {}, {QString::fromUtf8("COMPLEMENTO DO IMÓVEL: frente -> FUNDOS B")}},
        {"a complement of blanks counts as filled", "complemento", "B", "USUARIO", "compl_imo", "   ", "FUNDOS",
         "   ", {soVazio + "FUNDOS"}, {}},
        {"the complement compares without case", "complemento", "S", "USUARIO", "compl_imo", "Fundos", " FUNDOS",
         "Fundos", {}, {}},
        {"a house number differing by case and a blank is unchanged", "num_imovel", "S", "USUARIO", "num_imo",
         "12a", "12A ", "12a", {}, {}},
        {"the additional-data row compares the house number as it is", "num_imovel", "S",
         "DADOSADICIONAISUSUARIO", "num_imovel", "12a", "12A ", "12A ", {},
         {QString::fromUtf8("NÚMERO DO IMÓVEL: 12a -> 12A ")}},
        {"a blank house number counts as empty", "num_imovel", "B", "USUARIO", "num_imo", "  ", "15", "15", {},
         {QString::fromUtf8("NÚMERO DO IMÓVEL:    -> 15")}},
        {"service 00 writes nothing", "tipo_servico", "S", "USUARIO", "servico", 2, "00", 2, {}, {}},
        {"service 00 against an empty service in blank-only mode", "tipo_servico", "B", "USUARIO", "servico", 0,
         "00", 0, {}, {}},
        {"blank-only reports an equal service", "tipo_servico", "B", "USUARIO", "servico", 2, "02", 2,
         {soVazio + "02"}, {}},
        {"a changed service is written as its number", "tipo_servico", "S", "USUARIO", "servico", 1, "03", 3, {},
         {QString::fromUtf8("SERVIÇO DO USUÁRIO: 1 -> 3")}},
        {"an empty service is filled in blank-only mode", "tipo_servico", "B", "USUARIO", "servico", nulo, "1", 1,
         {}, {QString::fromUtf8("SERVIÇO DO USUÁRIO:  -> 1")}},
        {"the additional-data service compares as a number", "tipo_servico", "S", "DADOSADICIONAISUSUARIO",
         "tipo_servico", 2, "02", 2, {}, {}},
        {"an additional-data service of 0 counts as empty", "tipo_servico", "B", "DADOSADICIONAISUSUARIO",
         "tipo_servico", 0, "03", 3, {}, {QString::fromUtf8("SERVIÇO DO USUÁRIO: 0 -> 3")}},
        {"a collected 0 economies is a change", "num_econo_res", "S", "USUARIO", "economia_dom", 2, 0, 0, {},
         {"ECONOMIA DOMICILIAR: 2 -> 0"}},
        {"a sub-category missing for unmetered connections", "sub_categ_dom", "S", "USUARIO", "tipo_dom", 1, 7, 1,
         {QString::fromUtf8("A sub categoria domiciliar 7 não existe no anexo tarifário para usuários estimados.")},
         {}},
        {"a sub-category of the annex for metered connections", "sub_categ_dom", "S", "USUARIO", "tipo_dom", 1, 7,
         7, {}, {"SUB CATEGORIA DOMICILIAR: 1 -> 7"}, "A123"},
        {"the register's meter decides for the additional-data row too", "sub_categ_pub", "S",
         "DADOSADICIONAISUSUARIO", "sub_categ_pub", 1, 3, 1,
         {QString::fromUtf8("A sub categoria pública 3 não existe no anexo tarifário para usuários hidrometrados.")},
         {}, "A123"},
        {"an equal sub-category is not checked", "sub_categ_dom", "S", "USUARIO", "tipo_dom", 9, 9, 9, {}, {}},
        {"blank-only keeps a filled sub-category of the annex", "sub_categ_dom", "B", "USUARIO", "tipo_dom", 1, 7,
         1, {soVazio + "7"}, {}, "A123"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        limpa();
        // One field is laid out per case, so the problems and audit lines below can come from that
        // field alone.
        layout(k.campo, k.modo, k.tabela);
        // Set for each case, because USUARIO keeps the meter of the previous one. The sub-category
        // check reads it here even when the target is the additional-data row.
        contas().exec("UPDATE USUARIO SET hidrometro = ? WHERE cod_ligacao = 1", {QString(k.hidrometro)});
        const QString tabela = k.tabela == usuario ? usuario : adicional;
        // limpa() removed this row, and the UPDATE that follows can store the starting value only
        // in a row that exists.
        if (tabela == adicional)
            contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_requerimento, "
                          "data_ref_requerimento) VALUES (1, 5, '202601')");
        contas().exec("UPDATE " + tabela + " SET " + k.coluna + " = ? WHERE cod_ligacao = 1", {k.armazenado});
        levantamento(1, {k.campo}, {k.coletado});
        ASSERT_TRUE(importa());
        // Comparing as text lets a number match whatever type the column returns: 3 and "3" agree.
        // It also makes NULL and an empty text look the same.
        EXPECT_EQ(valor(tabela, k.coluna).toString(), k.esperado.toString());
        EXPECT_EQ(problemas(), k.problemas);
        EXPECT_EQ(auditorias(), k.auditoria);
    }
}

TEST_F(ImportacaoEndereco, AConnectionWithoutAdditionalDataGetsItsRowWithTheRequestKeyZeroed)
{
    // With no table given, the value goes to the register, as the checks below show.
    layout("num_imovel", "S");
    levantamento(2, {"num_imovel"}, {"40"});
    ASSERT_TRUE(importa());
    EXPECT_EQ(valor("USUARIO", "num_imo", 2).toString(), "40");
    // The row is created although the field's target is USUARIO. Its num_imovel stays null, so the
    // collected 40 is not copied into it.
    const db::Rows r = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 2");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().integer("num_requerimento"), 0);
    EXPECT_EQ(r.first().text("data_ref_requerimento"), "0");
    EXPECT_TRUE(r.first().isNull("num_imovel"));
}

// The order matters: the tests list their collected values in it, and position texts such as
// B-4-5-6-15 follow it. The first column is the zone, which mid(1) skips in a later test.
const QStringList kMapaColunas{"quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sequencia"};

TEST_F(ImportacaoEndereco, AMissingRouteIsReportedOncePerMapColumnAndARerunAddsNone)
{
    for (const QString &col : kMapaColunas)
        layout(col, "S");
    // The zone has a trailing blank, which the expected text 'Z-9-2-3' no longer shows. The
    // sequence is not part of the route and is left out of that text.
    levantamento(1, kMapaColunas, {"Z ", 9, 2, 3, 15});
    ASSERT_TRUE(importa());
    const QString texto = QString::fromUtf8("A Rota de leitura informada ('Z-9-2-3') não existe na tabela ROTA_LEITURA.");
    EXPECT_EQ(problemas(), QStringList(5, texto));
    // Marks the existing rows. Had the second run deleted and inserted them again, the count would
    // still be 5 but the marks would be gone.
    contas().exec("UPDATE RECAD_DADOS_PROBL SET observacao = 'conferir'");
    ASSERT_TRUE(importa());
    EXPECT_EQ(problemas(), QStringList(5, texto));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_DADOS_PROBL WHERE observacao = 'conferir'").toInt(), 5);
    EXPECT_TRUE(auditorias().isEmpty());
}

TEST_F(ImportacaoEndereco, ARegisterPositionWaitsInItsChangeRowAtTheFirstFreeSequence)
{
    // Connection 1 sits elsewhere; 2, 3 and 4 hold sequences 15 to 17 of the route.
    contas().exec("UPDATE USUARIO SET quadrante_zona = 'B', sub_quadrante_rota = 4, setor = 5, quadra = 6, "
                  "sequencia = 1 WHERE cod_ligacao = 1");
    for (int cod : {2, 3, 4})
        contas().exec("UPDATE USUARIO SET quadrante_zona = 'A', sub_quadrante_rota = 1, setor = 2, quadra = 3, "
                      "sequencia = ? WHERE cod_ligacao = ?",
                      {13 + cod, cod});
    // The zone alone is deferred, and its field code is kept to check which column the problem row
    // names.
    const int zona = layout("quadrante_zona", "N");
    for (const QString &col : kMapaColunas.mid(1))
        layout(col, "S");
    // The zone is collected in lower case. It must still match route A and the positions held
    // there, yet it is stored and audited as "a".
    levantamento(1, kMapaColunas, {"a", 1, 2, 3, 15});
    ASSERT_TRUE(importa());
    // The deferred zone is reported; the route column applies the unit once.
    EXPECT_EQ(problemas(), QStringList{kProblemaAdiado});
    EXPECT_EQ(contas().scalar("SELECT cod_campo FROM RECAD_DADOS_PROBL").toInt(), zona);
    // The audit line shows the collected sequence 15, not the 18 that is stored after 15, 16 and
    // 17 were found taken.
    EXPECT_EQ(auditorias(), QStringList{"MAPA CADASTRAL/ROTA DE LEITURA: B-4-5-6-1 -> a-1-2-3-15"});
    // The register keeps its old position B-4-5-6-1; the new one is found only in
    // Alt_Mapa_Cadastral.
    EXPECT_EQ(valor("USUARIO", "quadrante_zona").toString(), "B");
    EXPECT_EQ(valor("USUARIO", "sequencia").toInt(), 1);
    db::Rows m = contas().query("SELECT * FROM Alt_Mapa_Cadastral");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m.first().text("Quadrante_zona"), "a");
    EXPECT_EQ(m.first().text("sub_quadrante_rota"), "1");
    EXPECT_EQ(m.first().text("quadra"), "3");
    EXPECT_EQ(m.first().integer("sequencia"), 18);
    EXPECT_EQ(m.first().text("modo"), "R");
    EXPECT_EQ(m.first().integer("lote"), 0);
    EXPECT_EQ(m.first().text("sub_quadra"), "");
    EXPECT_EQ(m.first().text("sub_lote"), "");

    // A later import rewrites the one change row.
    contas().exec("UPDATE RECAD_DADOS SET quadrante_zona = 'B', sub_quadrante_rota = 4, setor = 5, quadra = 6, "
                  "sequencia = 2");
    // Sequence 2 of route B-4-5-6 is free, so it is stored as collected, with no move to a later
    // number.
    ASSERT_TRUE(importa());
    m = contas().query("SELECT * FROM Alt_Mapa_Cadastral");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m.first().text("Quadrante_zona"), "B");
    EXPECT_EQ(m.first().integer("sequencia"), 2);
}

TEST_F(ImportacaoEndereco, ARerunOfAMovedPositionChangesAndAuditsNothingInEitherTarget)
{
    ocupaQuinzeADezessete();
    // The same data runs once per target. limpa() between them drops the first target's change
    // row, audit lines and layout, while the occupied sequences in USUARIO stay.
    for (const QString tabela : {"USUARIO", "DADOSADICIONAISUSUARIO"}) {
        SCOPED_TRACE(tabela.toStdString());
        limpa();
        for (const QString &col : kMapaColunas)
            layout(col, "S", tabela);
        levantamento(1, kMapaColunas, {"A", 1, 2, 3, 15});
        ASSERT_TRUE(importa());
        // The second run finds 18 stored and 15 collected. The difference comes from the first
        // run's own move, so it must not count as a new change or push the sequence on to 19.
        ASSERT_TRUE(importa());
        // An empty position is five empty parts joined by four hyphens, hence "----". A single
        // line after two runs shows that the second audited nothing.
        EXPECT_EQ(auditorias(), QStringList{"MAPA CADASTRAL/ROTA DE LEITURA: ---- -> A-1-2-3-15"});
        EXPECT_EQ(problemas(), QStringList());
        // A register position waits in its change row, while an additional-data position is
        // written straight to its own row.
        const QString onde = tabela == "USUARIO" ? "Alt_Mapa_Cadastral" : "DADOSADICIONAISUSUARIO";
        EXPECT_EQ(valor(onde, "sequencia").toInt(), 18);
    }
}

TEST_F(ImportacaoEndereco, TwoConnectionsAtOneTakenPositionGetTwoSequences)
{
    ocupaQuinzeADezessete();
    for (const QString &col : kMapaColunas)
        layout(col, "S");
    levantamento(1, kMapaColunas, {"A", 1, 2, 3, 15});
    levantamento(5, kMapaColunas, {"A", 1, 2, 3, 15});
    ASSERT_TRUE(importa());
    EXPECT_EQ(valor("Alt_Mapa_Cadastral", "sequencia", 1).toInt(), 18);
    // The register still shows 15 to 17 as the taken numbers; 18 is known only from connection 1's
    // change row. The search must count such pending rows, or connection 5 would get 18 too.
    EXPECT_EQ(valor("Alt_Mapa_Cadastral", "sequencia", 5).toInt(), 19);
}

// The position goes into the additional-data rows: the first connection's
// resolved sequence there takes the number for the second.
TEST_F(ImportacaoEndereco, TwoConnectionsAtOneTakenPositionGetTwoSequencesInTheAdditionalDataRows)
{
    ocupaQuinzeADezessete();
    for (const QString &col : kMapaColunas)
        layout(col, "S", "DADOSADICIONAISUSUARIO");
    levantamento(1, kMapaColunas, {"A", 1, 2, 3, 15});
    levantamento(5, kMapaColunas, {"A", 1, 2, 3, 15});
    ASSERT_TRUE(importa());
    // No change rows are involved here, so the search must also count sequences held in
    // DADOSADICIONAISUSUARIO to reach 19 for the second connection.
    EXPECT_EQ(valor("DADOSADICIONAISUSUARIO", "sequencia", 1).toInt(), 18);
    EXPECT_EQ(valor("DADOSADICIONAISUSUARIO", "sequencia", 5).toInt(), 19);
}

TEST_F(ImportacaoEndereco, ASecondWorkstationDrawsItsSequenceAfterThePendingOneOfTheFirst)
{
    ocupaQuinzeADezessete();
    for (const QString &col : kMapaColunas)
        layout(col, "S");
    // Two files, one connection each, at the same taken position.
    levantamento(1, kMapaColunas, {"A", 1, 2, 3, 15});
    // levantamento() writes to kArqEnd only, so the second file's row is inserted by hand under
    // the next file number.
    contas().exec("INSERT INTO RECAD_DADOS (num_arq, ano_arq, ciclo, tipo_reg, cod_ligacao, quadrante_zona, "
                  "sub_quadrante_rota, setor, quadra, sequencia) VALUES (?, ?, ?, 2, 5, 'A', 1, 2, 3, 15)",
                  {kArqEnd + 1, kAnoEnd, kCicloEnd});
    // Each side imports through the process-wide connection, which is B's
    // while B runs.
    rqtest::SegundaEstacao estacao2(params);
    bool a = false, b = false;
    // The first import is to pause at its insert into Alt_Mapa_Cadastral, after it has chosen a
    // sequence, and the second one starts meanwhile. If both chose before either had written, both
    // would take 18.
    const rqtest::Intercalado r = rqtest::intercala(
        estacao2, "INSERT INTO .*Alt_Mapa_Cadastral", [&] { a = importa(); },
        [&] { b = ImportaRecad_EnderecoCategoria(contas(), kArqEnd + 1, kAnoEnd, kCicloEnd, nullptr); });
    // These two checks prove that the overlap took place: the first side paused and the second had
    // to wait. Without them the sequences could come out right from two runs in a row.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(valor("Alt_Mapa_Cadastral", "sequencia", 1).toInt(), 18);
    EXPECT_EQ(valor("Alt_Mapa_Cadastral", "sequencia", 5).toInt(), 19);
}

TEST_F(ImportacaoEndereco, AnAdditionalDataPositionIsWrittenToItsRowAndBlankOnlyKeepsAFilledOne)
{
    // Connections 2 and 3 take 15 and 16, so the first free sequence is 17.
    for (int cod : {2, 3})
        contas().exec("UPDATE USUARIO SET quadrante_zona = 'A', sub_quadrante_rota = 1, setor = 2, quadra = 3, "
                      "sequencia = ? WHERE cod_ligacao = ?",
                      {13 + cod, cod});
    for (const QString &col : kMapaColunas)
        layout(col, "S", "DADOSADICIONAISUSUARIO");
    levantamento(1, kMapaColunas, {"A", 1, 2, 3, 15});
    ASSERT_TRUE(importa());
    const db::Row d = contas().query("SELECT * FROM DADOSADICIONAISUSUARIO WHERE cod_ligacao = 1").first();
    EXPECT_EQ(d.text("Quadrante_zona"), "A");
    EXPECT_EQ(d.text("setor"), "2");
    EXPECT_EQ(d.integer("sequencia"), 17);
    // The old position is empty and the new one is shown with the collected 15, although the row
    // holds 17.
    EXPECT_EQ(auditorias(), QStringList{"MAPA CADASTRAL/ROTA DE LEITURA: ---- -> A-1-2-3-15"});
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Alt_Mapa_Cadastral").toInt(), 0);

    // Filled now: a blank-only layout reports the collected position per column.
    contas().exec("UPDATE RECAD_DADOS_LAYOUT SET AtualizacaoImediata = 'B'");
    // The sequence is not changed and stays 15, which is why the reported position ends in 15.
    // Route B-4-5-6 exists, so the reports come from the filled row and not from a missing route.
    contas().exec("UPDATE RECAD_DADOS SET quadrante_zona = 'B', sub_quadrante_rota = 4, setor = 5, quadra = 6");
    ASSERT_TRUE(importa());
    // The position is one unit, but the report is made for each of its five columns.
    EXPECT_EQ(problemas(), QStringList(5, kProblemaSoVazio + "B-4-5-6-15"));
    EXPECT_EQ(valor("DADOSADICIONAISUSUARIO", "Quadrante_zona").toString(), "A");
}

// Connection 2's change row fails: nothing of its survey row stays, and the
// rows before it are kept when the clerk cancels.
TEST_F(ImportacaoEndereco, AFailedChangeRowLeavesNothingOfItsSurveyRow)
{
    for (const QString &col : kMapaColunas)
        layout(col, "S");
    layout("num_imovel", "S");
    // A deferred field gives each row a problem entry of its own, so the test can see whether that
    // entry is undone as well.
    layout("complemento", "N");
    // Sequences 31, 32 and 33 are free and different, so no connection depends on the number given
    // to another.
    for (int cod : {1, 2, 3})
        levantamento(cod, kMapaColunas + QStringList{"num_imovel", "complemento"}, {"B", 4, 5, 6, 30 + cod, "9", "X"});
    falhaNaLigacao2("Alt_Mapa_Cadastral", "INSERT");
    // The answer is queued before the import; 2 cancels, so the run ends at connection 2 and does
    // not go on to 3.
    caixa::Roteiro r;
    r.responde(2);
    EXPECT_FALSE(importa());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("falha de teste"));
    // One audit line for the house number and one for the map position. The deferred complement
    // accounts for the single problem row.
    EXPECT_EQ(auditorias(1).size(), 2);
    EXPECT_EQ(problemas(1).size(), 1);
    EXPECT_EQ(valor("USUARIO", "num_imo", 1).toString(), "9");
    // Both must look untouched for different reasons: connection 2 was undone, connection 3 was
    // not reached.
    for (int cod : {2, 3}) {
        SCOPED_TRACE(cod);
        EXPECT_TRUE(auditorias(cod).isEmpty());
        EXPECT_TRUE(problemas(cod).isEmpty());
        EXPECT_TRUE(valor("USUARIO", "num_imo", cod).isNull());
        // Invalid means that there is no row at all: the additional-data row that the import
        // creates for a connection without one is undone too.
        EXPECT_FALSE(valor("DADOSADICIONAISUSUARIO", "cod_ligacao", cod).isValid());
    }
    // The one change row left is that of connection 1.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Alt_Mapa_Cadastral").toInt(), 1);
}

TEST_F(ImportacaoEndereco, AnAdditionalDataRowHeldElsewhereIsReportedAndRetryAppliesIt)
{
    layout("num_imovel", "S", "DADOSADICIONAISUSUARIO");
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIO (cod_ligacao, num_imovel) VALUES (1, '1')");
    levantamento(1, {"num_imovel"}, {"9"});
    // The reservation must belong to another connection, since the import has to meet the row as
    // held by someone else.
    auto outra = outraConexao("CONTAS", "REQUERIM");
    auto reserva = std::make_unique<db::Reserva>(*outra);
    ASSERT_TRUE(reserva->segura("DADOSADICIONAISUSUARIO", "cod_ligacao = ?", {1}));
    caixa::Roteiro r;
    // The reservation is released while the message is on screen, before answer 4 asks for a
    // retry. Without the release the retry would meet the same held row again.
    r.aoMostrar([&](const caixa::Registro &) { reserva->libera(); }).responde(4);
    EXPECT_TRUE(importa());
    // One message means that the first attempt failed and the retry went through.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado"));
    EXPECT_EQ(valor("DADOSADICIONAISUSUARIO", "num_imovel").toString(), "9");
    // A single audit line shows that the failed attempt left none behind.
    EXPECT_EQ(auditorias().size(), 1);
}

} // namespace
