/*
 * Checks the rows that the order-printing code writes into a work table, on a real database seeded
 * by each test. The column valor15 tells the row kinds apart: 1 is the order, 2 an additional-data
 * option or field, 3 the connection with its plot. A test seeds connection, request and layout,
 * sets options in the shared t, runs the writer and reads the rows back by kind. Outcomes also
 * come back through t: a box unticked, a flag raised, map errors collected. The additional-data
 * rows have their own call, made after the order row where a test wants both.
 */
#include "common/pontes_os.h"
#include "common/regras_test.h"
#include "orders/issue/tabela_impressao_os.h"
#include "harness/textos.h"

#include <QDir>
#include <QFile>

using namespace rq;
using namespace rqtest;

namespace {

// Together with the number it forms the key of a request, so requerimento() and dados() must use
// the same month. It is also the month of the newest reading in ligacaoCompleta().
const QString kRefImp = "202403";
// The queries below spell this table name out, so a change here has to be made there too.
const QString kTabImp = "TEMPORARIOREQ4";

} // namespace

class TabelaImpressao : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The installation's own layout, without the survey fields a fresh one lists.
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        controle("202005", "202402");
        t.nome = kTabImp;
        // Type 5 is the one requerimento() and dados() use. Its tipo_os holds the code 13, without
        // which Verifica_DadosAdicionaisOS writes no additional rows.
        insere(req(), "Tipo_requerimento", {{"Cod_requerimento", 5}, {"tipo", 2}, {"tipo_os", "1323"}});
    }
    void TearDown() override
    {
        // The installed function outlives the test body and captures its locals by reference, so
        // it has to be removed before another test prints an order.
        InstalaImagemMapa({});
        RegrasTeste::TearDown();
    }
    void requerimento(qint32 num, qint32 lig)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefImp}, {"tipo_requerimento", 5},
                {"cod_ligacao", lig}});
    }
    // Only fills the structure and stores nothing; a test that needs the request in the database
    // calls requerimento() with the same number. The time 16:05:09 comes back in campo01 and numOS
    // in valor06.
    DadosLinhaOS dados(qint32 num, qint32 lig, qint32 numOS = 200)
    {
        DadosLinhaOS d;
        d.numRequerimento = num;
        d.dataRef = kRefImp;
        d.tipoRequerimento = 5;
        d.codLigacao = lig;
        d.dataRequerimento = QDateTime(QDate(2024, 3, 4), QTime(16, 5, 9));
        d.numOS = numOS;
        d.anoOS = 2024;
        return d;
    }
    // Looks the grade up from the connection first and hands it over. Grava_LinhaOS can also be
    // called without it, as the test of orders without request does.
    void grava(const DadosLinhaOS &d) { Grava_LinhaOS(req(), t, d, Busca_GradeOS(req(), d.codLigacao)); }
    // Sorting by indice gives the writing order even as text, because the index is zero-filled to
    // ten digits.
    db::Rows linhas(int tipo)
    {
        return req().query("SELECT * FROM TEMPORARIOREQ4 WHERE valor15 = ? ORDER BY indice", {tipo});
    }
    // A connection with a route of grade 7, a plot, readings and an occurrence register.
    void ligacaoCompleta()
    {
        // The check digit 4 gives "00077-4", and the Cad fields 1, 23, B, 5, 0 give the plot
        // "01.023.B.005.0". The zone is stored padded here and unpadded in the route below, and
        // the two must still match.
        usuario(77, {{"dv_ligacao", 4}, {"quadrante_zona", "A1  "}, {"sub_quadrante_rota", 2}, {"setor", 3},
                     {"quadra", 4}, {"CadSetor", 1}, {"CadQuadra", 23}, {"CadSubQuadra", "B"}, {"CadLote", 5},
                     {"CadSubLote", "0"}});
        insere(contas(), "rota_leitura",
               {{"quadrante_zona", "A1"}, {"sub_quadrante_rota", 2}, {"setor", 3}, {"quadra", 4}, {"grade", 7}});
        insere(contas(), "ocorrencias", {{"cod_ocorrencia", 0}, {"Descricao", "NORMAL"}});
        // The leading space and the length are deliberate: the history line is expected to trim
        // the text and cut it to "LEITURA CONFIRMADA PE", 21 characters.
        insere(contas(), "ocorrencias", {{"cod_ocorrencia", 3}, {"Descricao", " LEITURA CONFIRMADA PELO CLIENTE "}});
        // Three months in a row: March is printed as the current reading, February and January as
        // the history in campo13 and campo14, and nothing is left for campo15.
        leitura("202401", 100, 0, 10, dia(5, 1, 2024));
        leitura("202402", 112, 3, 12, dia(5, 2, 2024));
        leitura("202403", 125, 0, 13, dia(5, 3, 2024));
        insere(contas(), "leitura_e_outros",
               {{"cod_ligacao", 77}, {"cod_servico", 1}, {"data_ref", kRefImp}, {"leitura", 125}, {"ocorrencia", 0},
                {"data_leitura", dia(5, 3, 2024)}, {"situacao", "1"}});
    }
    void leitura(const QString &ref, int valor, int ocorrencia, int consumo, const QDateTime &data)
    {
        insere(contas(), "leituras",
               {{"Cod_ligacao", 77}, {"Data_Ref", ref}, {"Tipo", 1}, {"Data_Leitura", data}, {"Leitura", valor},
                {"Ocorrencia", ocorrencia}, {"Consumo_medido", consumo}, {"Cod_leiturista", 0}, {"Leitura_orig", valor},
                {"Ocorrencia_orig", ocorrencia}, {"Hidrometro", ""}, {"Cons_medio", 0}});
    }
    TabelaImpressaoOS t;
};

TEST_F(TabelaImpressao, TheThreeRowKindsUnderLayoutThree)
{
    ligacaoCompleta();
    requerimento(1, 77);
    // Refused inspections long enough to be cut.
    for (int i = 0; i < 3; ++i)
        insere(req(), "OS",
               {{"num_os", 10 + i}, {"ano_os", 2024}, {"num_requerimento", 1}, {"data_ref_requerimento", kRefImp},
                {"natureza", "VISTORIA 0" + QString::number(i + 1) + "/03: CONSERTO"}, {"situacao", "4"},
                {"data_os_termino", dia(1 + i, 2, 2024)}, {"observacao", "IMOVEL FECHADO NO HORARIO DA VISITA"}});
    insere(contas(), "DadosAdicionaisUsuario", {{"cod_ligacao", 77}, {"finalidade_imo", "APTO"}, {"ligacao_clandestina", 1}});
    // The options are split at semicolons only and trimmed, so this list gives three rows and
    // "SITIO, CHACARA" stays one option.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", u8("Caixa Opção")}, {"ItensCaixaOpcao", "CASA; APTO;SITIO, CHACARA"}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"Campo", "ligacao_clandestina"}, {"TipoDados", u8("Sim/Não")}});
    // Pasted into a SELECT, this field name would read another table. The expected row 09 shows it
    // printed as plain text with an empty answer.
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 3}, {"Campo", "cod_ligacao FROM usuario --"}, {"TipoDados", "Texto"}});
    t.os_form_grande = "3";

    grava(dados(1, 77));
    Grava_DadosAdicionaisTemp(req(), t, 1, 1, 77);

    const db::Rows os = linhas(1);
    ASSERT_EQ(os.size(), 1);
    const db::Row &o = os[0];
    EXPECT_EQ(o.text("indice"), "0000000001");
    EXPECT_EQ(o.text("campo01"), "16:05:09");
    EXPECT_EQ(o.text("campo02"), "07");
    EXPECT_EQ(o.text("campo03"), "125 - 05/03/2024 - 13m³");
    EXPECT_EQ(o.text("campo06"), "00077-4");
    EXPECT_EQ(o.integer("valor06"), 200);
    EXPECT_EQ(o.integer("valor11"), 2024);
    EXPECT_EQ(o.text("campo11"), "S");
    // Three refusals together exceed 150 characters, so the note is cut, and the closing dots
    // count within the 150. The latest refusal, the one of 03/02/2024, comes first and so survives
    // the cut.
    EXPECT_EQ(o.text("campo10").size(), 150);
    EXPECT_TRUE(o.text("campo10").endsWith("...")) << o.text("campo10").toStdString();
    EXPECT_TRUE(o.text("campo10").startsWith("VISTORIA 03/03 INDEFERIDA EM 03/02/2024"));
    EXPECT_EQ(o.text("campo13"), "Dt: 05/02/2024 Oc: LEITURA CONFIRMADA PE     Leit: 112 Cons: 12 m³");
    // Occurrence 0 prints as a dash, although it has the description NORMAL in the table.
    EXPECT_EQ(o.text("campo14"), "Dt: 05/01/2024 Oc: -                         Leit: 100 Cons: 10 m³");
    EXPECT_EQ(o.text("campo15"), "");
    EXPECT_TRUE(o.isNull("Memo06"));

    const db::Rows lig = linhas(3);
    ASSERT_EQ(lig.size(), 1);
    EXPECT_EQ(lig[0].text("indice"), "0000000002");
    // The connection row carries the grade without the zero fill of the order row, 7 against 07.
    EXPECT_EQ(lig[0].text("campo02"), "7");
    EXPECT_EQ(lig[0].text("campo03"), "125 - 05/03/2024 - 13m³");
    EXPECT_EQ(lig[0].text("campo05"), "Cad. lote: 01.023.B.005.0");
    EXPECT_EQ(lig[0].integer("valor07"), 77);
    EXPECT_EQ(lig[0].text("campo13"), o.text("campo13"));

    QStringList adicionais;
    for (const db::Row &r : linhas(2))
        adicionais << r.text("indice").right(2) + "|" + r.text("campo01") + "|" + r.text("campo02") + "|" +
                          r.text("campo03") + "|" + r.text("valor06");
    // In these rows valor06 is the Indice of the layout field, not the order number. X marks the
    // stored answer; an option not chosen gets an empty campo02, while NÃO and the text field get
    // a single space.
    EXPECT_EQ(adicionais, (QStringList{"04|finalidade_imo||CASA|1", "05|finalidade_imo|X|APTO|1",
                                       "06|finalidade_imo||SITIO, CHACARA|1", "07|ligacao_clandestina|X|SIM|2",
                                       u8("08|ligacao_clandestina| |NÃO|2"), "09|cod_ligacao FROM usuario --| ||3"}));
    EXPECT_TRUE(t.vHaDadosAdicionais);
}

TEST_F(TabelaImpressao, ARequestWithoutConnectionPrintsDashes)
{
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "ligacao_clandestina"}, {"TipoDados", u8("Sim/Não")}});
    requerimento(2, 0);
    grava(dados(2, 0));
    Grava_DadosAdicionaisTemp(req(), t, 1, 2, 0);
    const db::Row o = linhas(1).front();
    EXPECT_EQ(o.text("campo02"), "-");
    EXPECT_EQ(o.text("campo03"), "-");
    EXPECT_EQ(o.text("campo06"), "-");
    const db::Row l = linhas(3).front();
    EXPECT_EQ(l.integer("valor07"), 0);
    EXPECT_EQ(l.text("campo05"), "");
    const db::Rows a = linhas(2);
    // The yes/no field still gives its SIM and NÃO rows, but neither is marked: a missing answer
    // does not count as NÃO.
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].text("campo02"), "");
    EXPECT_EQ(a[1].text("campo02"), "");
}

TEST_F(TabelaImpressao, AConnectionRowIsWrittenOncePerOrder)
{
    ligacaoCompleta();
    PreencheCadLote(req(), t, 2, 3, 77, kRefImp, 300, 2024);
    // Spoils the row so that the second call can be told apart from one that merely skips: it must
    // leave a single row and fill campo05 again.
    req().exec("UPDATE TEMPORARIOREQ4 SET campo05 = 'VELHO'");
    PreencheCadLote(req(), t, 2, 3, 77, kRefImp, 300, 2024);
    const db::Rows l = linhas(3);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].text("campo05"), "Cad. lote: 01.023.B.005.0");
}

TEST_F(TabelaImpressao, TheMapImageComesFromTheMapWindowOrTheBoxIsUnticked)
{
    requerimento(4, 0);
    t.vImprimeGeo = true;
    t.chkImprimirGeo = true;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("ImgREQ_000004202403.JPG");
    InstalaImagemMapa([&](qint32 num, const QString &ref) {
        EXPECT_EQ(num, 4);
        EXPECT_EQ(ref, kRefImp);
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        // The length is given explicitly: two bytes from the escapes plus the four letters make 6.
        f.write(QByteArray("\xff\xd8JPEG", 6));
        return arquivo;
    });
    grava(dados(4, 0, 401));
    EXPECT_EQ(linhas(1).front().value("Memo06").toByteArray(), QByteArray("\xff\xd8JPEG", 6));
    // The writer takes over the file it is handed: once the bytes are in Memo06, the file is
    // deleted.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(t.chkImprimirGeo);

    // With no map function installed the order row is still written, but without a picture, and
    // the box is unticked.
    InstalaImagemMapa({});
    grava(dados(4, 0, 402));
    EXPECT_FALSE(t.chkImprimirGeo);
    EXPECT_TRUE(req().query("SELECT Memo06 FROM TEMPORARIOREQ4 WHERE valor06 = 402 AND valor15 = 1").front().isNull("Memo06"));
}

// The form of an order without request reads the same tables with its own
// rules; the rows stay as they were.
TEST_F(TabelaImpressao, TheOrderWithoutRequestRowsFollowTheirOwnForm)
{
    ligacaoCompleta();
    // Gives the route a municipality, so that the filter "10" below finds its grade and "20" does
    // not.
    contas().exec("UPDATE rota_leitura SET cod_municipio = 10");
    requerimento(6, 77);
    requerimento(7, 0);
    struct Caso {
        bool semRequerimento;
        qint32 lig;
        std::optional<QString> municipios;
        const char *grade, *leitura, *lote;
        qint64 ligacao;
    };
    // The form without request puts the date before the reading, and fills the plot and valor07 in
    // the order row itself. Without a connection it leaves the reading empty where the other form
    // prints a dash. The municipality filter affects the grade alone.
    const Caso casos[] = {
        {false, 77, std::nullopt, "07", "000000125 - 05/03/2024 - 13m³", "", 0},
        {true, 77, std::nullopt, "07", "05/03/2024 - 000000125 - 13m³", "Cad. lote: 01.023.B.005.0", 77},
        {true, 77, QString("10"), "07", "05/03/2024 - 000000125 - 13m³", "Cad. lote: 01.023.B.005.0", 77},
        {true, 77, QString("20"), "-", "05/03/2024 - 000000125 - 13m³", "Cad. lote: 01.023.B.005.0", 77},
        {false, 0, std::nullopt, "-", "-", "", 0},
        {true, 0, std::nullopt, "-", "", "", 0},
    };
    qint32 numOS = 600;
    for (const Caso &c : casos) {
        // The cases get the numbers 601 to 606, so each query below finds its own row although the
        // earlier ones stay in the table. Request 6 has the connection, request 7 has none.
        DadosLinhaOS d = dados(c.lig ? 6 : 7, c.lig, ++numOS);
        d.semRequerimento = c.semRequerimento;
        d.municipiosGrade = c.municipios;
        Grava_LinhaOS(req(), t, d);
        const db::Row o = req().query("SELECT * FROM TEMPORARIOREQ4 WHERE valor06 = ? AND valor15 = 1", {numOS}).front();
        const std::string caso = std::to_string(numOS);
        EXPECT_EQ(o.text("campo02"), c.grade) << caso;
        EXPECT_EQ(o.text("campo03"), u8(c.leitura)) << caso;
        EXPECT_EQ(o.text("campo05"), c.lote) << caso;
        EXPECT_EQ(o.integer("valor07"), c.ligacao) << caso;
    }
    // A connection request's plot comes first.
    insere(req(), "Pedido_ligacao", {{"num_pedido", 1}, {"ano_pedido", 2024}, {"num_requerimento", 6},
                                     {"data_ref_requerimento", kRefImp}, {"CadSetor", 9}, {"CadQuadra", 8},
                                     {"CadSubQuadra", "A"}, {"CadLote", 7}, {"CadSubLote", "1"}});
    // Request 6 now has both plots, and 09.008.A.007.1 from Pedido_ligacao must win over
    // 01.023.B.005.0 from the connection.
    DadosLinhaOS d = dados(6, 77, 700);
    d.semRequerimento = true;
    Grava_LinhaOS(req(), t, d);
    EXPECT_EQ(req().scalar("SELECT campo05 FROM TEMPORARIOREQ4 WHERE valor06 = 700 AND valor15 = 1").toString(),
              "Cad. lote: 09.008.A.007.1");
}

TEST_F(TabelaImpressao, AnUnreadableMapPictureIsReportedAndTheOrderGoesWithoutIt)
{
    requerimento(8, 0);
    t.vImprimeGeo = true;
    t.chkImprimirGeo = true;
    QTemporaryDir pasta;
    // Returns a path where no file exists. Unlike a missing map function, this leaves the box
    // ticked and adds a message to errosMapa.
    InstalaImagemMapa([&](qint32, const QString &) { return pasta.filePath("sumiu.jpg"); });
    grava(dados(8, 0, 801));
    ASSERT_EQ(t.errosMapa.size(), 1);
    EXPECT_TRUE(t.errosMapa.front().startsWith("ERROR: ")) << t.errosMapa.front().toStdString();
    EXPECT_EQ(t.errosMapa.front(), QString::fromUtf8("ERROR: Não foi possível ler a imagem do mapa sumiu.jpg na pasta %1: "
                                                     "o arquivo não existe. Verifique o nome e a pasta.")
                                       .arg(QDir::toNativeSeparators(pasta.path())));
    EXPECT_TRUE(t.chkImprimirGeo);
    EXPECT_TRUE(req().query("SELECT Memo06 FROM TEMPORARIOREQ4 WHERE valor06 = 801").front().isNull("Memo06"));
}

TEST_F(TabelaImpressao, AReconnectionNoteEndsWithTheLastCut)
{
    usuario(78, {{"situacao", "D"}});
    insere(contas(), "tipo_corte", {{"cod_tipocorte", 2}, {"descricao", "CAVALETE"}});
    // The cut order has request number 0, so it is tied to the reconnection through cod_ligacao
    // alone.
    insere(req(), "OS",
           {{"num_os", 5}, {"ano_os", 2024}, {"num_requerimento", 0}, {"situacao", "3"}, {"tipo_corte", 2},
            {"cod_ligacao", 78}, {"data_os_executado", dia(1, 2, 2024)}});
    requerimento(5, 78);
    DadosLinhaOS d = dados(5, 78);
    d.religacao = true;
    EXPECT_EQ(Monta_ObservacaoOS(d), "TIPO DE CORTE: CAVALETE");
    // With no other notes the position makes no difference, and no separator is added.
    d.corteAntes = true;
    EXPECT_EQ(Monta_ObservacaoOS(d), "TIPO DE CORTE: CAVALETE");

    // With earlier notes: the issue appends the cut, the panel and the
    // supervisor put it first.
    insere(req(), "OS", {{"num_os", 6}, {"ano_os", 2024}, {"num_requerimento", 5}, {"data_ref_requerimento", kRefImp},
                         {"natureza", "VISTORIA 01/01: RELIGACAO"}, {"situacao", "4"},
                         {"data_os_termino", dia(2, 2, 2024)}, {"observacao", "SEM ACESSO"}});
    d.corteAntes = false;
    const QString notas = Monta_ObservacaoOS(d);
    EXPECT_TRUE(notas.startsWith("VISTORIA 01/01")) << notas.toStdString();
    EXPECT_TRUE(notas.endsWith(". TIPO DE CORTE: CAVALETE")) << notas.toStdString();
    d.corteAntes = true;
    // The 25 characters taken off are the ". " separator and the 23 of "TIPO DE CORTE: CAVALETE",
    // which leaves the earlier notes alone.
    EXPECT_EQ(Monta_ObservacaoOS(d), "TIPO DE CORTE: CAVALETE. " + notas.left(notas.size() - 25));
}

TEST_F(TabelaImpressao, AnOptionLongerThanItsColumnIsCutNotRefused)
{
    const QString longa = QString(60, 'A');
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", u8("Caixa Opção")}, {"ItensCaixaOpcao", longa}});
    // PostgreSQL rejects text longer than a length-limited column, so the writer has to shorten
    // the 60 characters to 50 itself.
    Grava_DadosAdicionaisTemp(req(), t, 1, 6, 0);
    const db::Rows a = linhas(2);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].text("campo03"), longa.left(50));
}

TEST_F(TabelaImpressao, AdditionalRowsAreWrittenOnlyForATypeWithCode13)
{
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", "finalidade_imo"}, {"TipoDados", "Texto"}});
    insere(req(), "Tipo_requerimento", {{"Cod_requerimento", 6}, {"tipo", 2}, {"tipo_os", "0423"}});
    requerimento(7, 0);
    insere(req(), "Requerimento",
           {{"num_requerimento", 8}, {"data_ref_requerimento", kRefImp}, {"tipo_requerimento", 6}, {"cod_ligacao", 0}});
    // The type is found from the request's number and month. Request 8, whose type has "0423",
    // goes first, while the table still has no additional rows; request 7 with "1323" then adds
    // the single row of a text field.
    Verifica_DadosAdicionaisOS(req(), t, 8, kRefImp);
    EXPECT_TRUE(linhas(2).isEmpty());
    Verifica_DadosAdicionaisOS(req(), t, 7, kRefImp);
    EXPECT_EQ(linhas(2).size(), 1);
}
