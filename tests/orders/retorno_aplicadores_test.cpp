// The appliers of a return's record lines, each in the file and the web
// variant, on the closing window's model and a small return.

#include "baixa_teste.h"
#include "orders/gravacao_os.h"
#include "orders/returns/aplicador_d12.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/critica.h"
#include "platform/db/reserva.h"
#include "registers/cadservico.h"
#include "harness/gemeas.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

using namespace rqtest;

namespace {

// Builds small returns as text lines, feeds them to the appliers and compares the stored rows with
// literal expectations. The base fixture prepares request 100 with orders 12 and 13 and fills the
// state e through the return's check, which has to succeed before an applier may use e. A source
// of lines is then made in the file or the web form and handed over with e and the connection.
// Later fixtures add technical data and a second order with the same number. The interleaved tests
// stop one station at a chosen statement while another runs.
const QString kChave = "00001220243";

// The type takes 3 columns and the key is padded to 15, so the rest starts at column 19. In
// 00001220243 the key reads as order 000012, year 2024 and a last digit 3. The column numbers in
// the expected failure messages count from this layout.
QString linhaRet(const QString &tipo, const QString &chave, const QString &resto)
{
    return tipo + chave.leftJustified(15, ' ') + resto;
}

class AplicadoresRetorno : public BaixaTeste {
public:
    // The hook runs before basico() so that a derived fixture can have its rows stored ahead of
    // the usual ones. Order 13 belongs to the same request 100, and its key 00001320241 serves as
    // the neighbour whose lines and rows must stay out of order 12's results. The check comes last
    // because it reads the stored order and fills e.
    void SetUp() override
    {
        BaixaTeste::SetUp();
        antesDasOrdens();
        basico();
        os(13, 100, {{"dv_os", 1}});
        e.vNumOS = kChave;
        ASSERT_TRUE(rq::retorno::Ve_Se_ExisteCriticaColetor(e));
    }
    // A line naming service 10 (a material line, an agent's reported
    // service) and its applier.
    struct LinhaDeServico {
        const char *nome;
        // Chooses the form fonte() gives the line; it has to match the applier, since
        // AtualizaD12_WebAPI is run on fetched rows here.
        bool web;
        QString linha;
        // Captures the fixture, so a case must not outlive the test that asked for it.
        std::function<void(const rq::retorno::FonteLinhas &)> aplica;
    };
    // Both lines name service 00010. The D50 line goes on with the quantity 00002,50, the D12 line
    // with the date 15/07/2024, the start 08:00:00, the end 09:05:00 and the time spent 01:05:00,
    // which agrees with the two hours.
    std::vector<LinhaDeServico> linhasDeServico()
    {
        return {{"D50", false, linhaRet("D50", kChave, "0001000002,50"),
                 [this](const rq::retorno::FonteLinhas &f) { rq::retorno::AtualizaD50(e, req(), f); }},
                {"D12", true, linhaRet("D12", kChave, "0001015/07/202408:00:0009:05:0001:05:00"),
                 [this](const rq::retorno::FonteLinhas &f) { rq::retorno::AtualizaD12_WebAPI(e, req(), f); }}};
    }
    // The lines as one return file, or as the rows of web fetch 5.
    rq::retorno::FonteLinhas fonte(bool web, const QStringList &linhas)
    {
        // Rows of an earlier call would otherwise join the next fetch, as these calls all use
        // fetch 5.
        contas().exec("DELETE FROM GET_WEBAPI_SERQUIA");
        if (!web) {
            // The returned source points at the member arquivo and holds no text of its own. It
            // stays usable while the fixture lives and until the next file call loads other lines
            // into the same object.
            arquivo.carregaTexto(linhas.join("\r\n") + "\r\n");
            return {&arquivo, 0, {}};
        }
        // The row's order, year and type are cut from the line itself: D15 with key 00001220243
        // gives numOS 000012, anoOS 2024 and D 15. A line built without the usual prefix would be
        // filed under the wrong order.
        for (const QString &l : linhas)
            insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", 5}, {"numOS", l.mid(3, 6)}, {"anoOS", l.mid(9, 4)},
                                                    {"D", l.mid(1, 2).toInt()}, {"linha", l}, {"Lote", 1},
                                                    {"situacao", 0}});
        // No file pointer, and the number 5 equals the CodBusca stored above; the two must change
        // together or the appliers find no rows.
        return {nullptr, 5, {}};
    }
    // Turns each row into one string with its columns joined by a bar, so that a whole result
    // compares with a literal list. A null column comes out as empty text, and the row order is
    // the query's, hence the ORDER BY where several rows are expected.
    QStringList consulta(const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : req().query(sql)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.at(i).toString();
            out << campos.join("|");
        }
        return out;
    }
    // Filled by SetUp and passed to the appliers; it carries the order key and the request they
    // work on.
    rq::EstadoBaixa e;
    // Kept in the fixture because file sources point to it.
    rq::retorno::ArquivoRetorno arquivo;

protected:
    // Rows a fixture stores before the return's request and orders.
    virtual void antesDasOrdens() {}
};

// The text mixes both line endings and ends with D9, shorter than a type and key, which must not
// upset the index. The two lines of order 12 come back as 00002 then 00001, showing file order and
// not sorted order.
TEST_F(AplicadoresRetorno, TheFileIsIndexedOnceByTypeAndKeyInItsOrder)
{
    arquivo.carregaTexto(linhaRet("D30", kChave, "00002") + "\r\n" + linhaRet("D30", "00001320241", "00009") + "\n" +
                         linhaRet("D30", kChave, "00001") + "\r\nD9\r\n");
    EXPECT_EQ(arquivo.linhas("D30", kChave),
              (QStringList{linhaRet("D30", kChave, "00002"), linhaRet("D30", kChave, "00001")}));
    // Without a key the count covers both orders: two lines of order 12 and one of order 13.
    EXPECT_EQ(arquivo.linhas("D30").size(), 3);
    EXPECT_TRUE(arquivo.linhas("D15", kChave).isEmpty());
}

// Starts each case from one old team row 1, 1, 1 and checks what replaces it. After the key a line
// holds team, member and executing member in five digits each, so 000020000300004 is team 2,
// member 3, executed by 4.
TEST_F(AplicadoresRetorno, TeamLinesReplaceTheOrdersTeamRowsOnce)
{
    // Belongs to order 13: alone it must leave order 12's old row in place, and beside a line of
    // order 12 it must add nothing.
    const QString outra = linhaRet("D15", "00001320241", "000090000900009");
    const struct {
        const char *nome;
        QStringList linhas;
        QStringList fileRows, webRows;
    } casos[] = {
        {"none", {outra}, {"12|1|1|1"}, {"12|1|1|1"}},
        {"one", {linhaRet("D15", kChave, "000020000300003"), outra}, {"12|2|3|3"}, {"12|2|3|3"}},
        {"a repeated line",
         {linhaRet("D15", kChave, "000020000300003"), linhaRet("D15", kChave, "000020000300003")},
         {"12|2|3|3"},
         {"12|2|3|3"}},
        {"same team and executing member, another member",
         {linhaRet("D15", kChave, "000020000300004"), linhaRet("D15", kChave, "000020000500004")},
         {"12|2|3|4", "12|2|5|4"},
         {"12|2|5|4"}},
    };
    for (bool web : {false, true})
        for (const auto &c : casos) {
            // Both the rows and the mark on the order are reset, since the previous case has
            // changed them and the "none" case expects them untouched.
            req().exec("DELETE FROM OS_EQUIPE");
            req().exec("UPDATE OS SET PorEquipeMembro = ''");
            insere(req(), "OS_EQUIPE", {{"num_os", 12}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 1},
                                        {"cod_membro_exec", 1}});
            rq::retorno::AtualizaD15(e, req(), fonte(web, c.linhas));
            EXPECT_EQ(consulta("SELECT num_os, cod_equipe, cod_membro, cod_membro_exec FROM OS_EQUIPE ORDER BY "
                               "num_os, cod_equipe, cod_membro"),
                      web ? c.webRows : c.fileRows)
                << c.nome << " web " << web;
            // The order is marked M when at least one of its lines was applied. With no line of
            // its own the mark stays blank, so the applier must leave before touching the order.
            EXPECT_EQ(req().scalar("SELECT PorEquipeMembro FROM OS WHERE num_os = 12").toString(),
                      QString(c.nome) == "none" ? "" : "M")
                << c.nome;
        }
}

TEST_F(AplicadoresRetorno, ACodeThatIsNotANumberFails)
{
    // The five team columns are blank while the member columns are good. The conversion has to
    // throw and not take the blanks for team 0.
    EXPECT_THROW(rq::retorno::AtualizaD15(e, req(), fonte(false, {linhaRet("D15", kChave, "     0000300003")})),
                 std::exception);
}

// The failure names the file (or fetch), the line and what was expected
// there, in the clerk's words, not the database's.
TEST_F(AplicadoresRetorno, ANumberALineLacksIsToldByFileLineAndColumns)
{
    // A case keeps its own applier call, because the failure is raised by the applier and
    // explained afterwards from the same source.
    struct Caso {
        const char *nome;
        bool web;
        QStringList linhas;
        std::function<void(const rq::retorno::FonteLinhas &)> aplica;
        QString esperado;
    };
    const std::vector<Caso> casos{
        {"team of a file line", false,
         {linhaRet("D30", kChave, "00002"), linhaRet("D15", kChave, "0X0020000300003")},
         [&](const rq::retorno::FonteLinhas &f) { rq::retorno::AtualizaD15(e, req(), f); },
         u8("Arquivo 24070012.SOS, linha 2 (registro D15): era esperado um número nas colunas 19 a 23, veio "
            "\"0X002\".")},
        {"date of a fetched line", true, {linhaRet("D12", kChave, "00010xx/07/202408:00:0009:05:0001:05:00")},
         [&](const rq::retorno::FonteLinhas &f) {
             // The service is stored here so that the date is the one thing wrong with the line.
             insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"},
                                       {"vl_fixo", "10"}, {"converte_hora", "S"}});
             rq::retorno::AtualizaD12_WebAPI(e, req(), f);
         },
         u8("Retorno da busca 5, linha da O.S ") + kChave +
             u8(" (registro D12): era esperada uma data (dd/mm/aaaa) nas colunas 24 a 33, veio \"xx/07/2024\".")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The source is kept in a variable because it is needed twice: by the applier that fails
        // and by OndeNaoNumerico, which goes back to it to tell the line and columns.
        const rq::retorno::FonteLinhas f = fonte(c.web, c.linhas);
        try {
            c.aplica(f);
            // Reached when the applier accepts the bad line; it records a failure without
            // throwing, so the remaining case still runs.
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &falha) {
            EXPECT_EQ(rq::retorno::OndeNaoNumerico(falha, f, "24070012.SOS"), c.esperado);
        }
    }
}

TEST_F(AplicadoresRetorno, ClassificationsAreExactlyTheReturnedOnes)
{
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Classif");
        insere(req(), "OS_Classif", {{"num_os", 12}, {"ano_os", 2024}, {"cod_classif", 7}});
        insere(req(), "OS_Classif", {{"num_os", 13}, {"ano_os", 2024}, {"cod_classif", 7}});
        rq::retorno::AtualizaD30(e, req(),
                                 fonte(web, {linhaRet("D30", kChave, "00002"), linhaRet("D30", kChave, " 0003"),
                                             linhaRet("D30", kChave, "00002")}));
        EXPECT_EQ(consulta("SELECT num_os, cod_classif FROM OS_Classif ORDER BY num_os, cod_classif"),
                  (QStringList{"12|2", "12|3", "13|7"}))
            << web;
    }
}

// Checks both the stored row and the result. The result says whether the order had lines of this
// type, not whether a row was added: the second call adds nothing and still returns true.
TEST_F(AplicadoresRetorno, FollowUpTypesAreAddedOncePerRequest)
{
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_RELACIONAMENTO");
        const auto f = fonte(web, {linhaRet("D90", kChave, "00004"), linhaRet("D90", kChave, "00004")});
        EXPECT_TRUE(rq::retorno::AtualizaD90(e, req(), f));
        EXPECT_TRUE(rq::retorno::AtualizaD90(e, req(), f)); // a second return
        EXPECT_EQ(consulta("SELECT num_requerimento, data_ref_requerimento, tipo_requerimento, situacao FROM "
                           "OS_RELACIONAMENTO"),
                  (QStringList{"100|202403|4|0"}))
            << web;
        // The one line belongs to order 13, so for order 12 there is nothing to apply and the
        // result is false.
        EXPECT_FALSE(rq::retorno::AtualizaD90(e, req(), fonte(web, {linhaRet("D90", "00001320241", "00004")})));
    }
}

// Budget rows of the order with origin 0 are replaced by the returned services, and the row with
// origin 1 survives. Each step starts from antigas(), so that the results do not build on one
// another.
TEST_F(AplicadoresRetorno, ServicesAndMaterialsBecomeTheOrdersBudgetRows)
{
    // Service 11 is converted by the hour and service 10 is not; the two let one return compare
    // both kinds with the same quantity.
    for (int s : {10, 11})
        insere(req(), "Servico", {{"cod_servico", s}, {"nome_servico", QString("SERV %1").arg(s)}, {"tipo", "S"},
                                  {"vl_fixo", "10"}, {"converte_hora", s == 11 ? "S" : "N"}, {"perc_agua", "0"},
                                  {"perc_esgo", "0"}});
    auto orcamento = [&] {
        return consulta("SELECT cod_servico_e_outros, origem, qtde, Situacao FROM Orcamento ORDER BY "
                        "cod_servico_e_outros, origem");
    };
    // Stores service 77 twice for the order, once per origin. After an applier has run, a
    // remaining 77|1 shows that the origin was part of the delete's condition.
    auto antigas = [&] {
        req().exec("DELETE FROM Orcamento");
        for (int origem : {0, 1})
            insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                        {"cod_servico_e_outros", 77}, {"origem", origem}, {"num_os", 12},
                                        {"ano_os", 2024}, {"qtde", "1"}, {"Situacao", 2}});
    };
    // The third column compared as a number, so that the count of decimals a database returns does
    // not matter.
    auto qtde = [](const QStringList &rows, int i) { return db::Dinheiro::deTexto(rows.at(i).section('|', 2, 2)); };

    // An unknown service adds nothing but the order's origin-0 rows still go.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", kChave, "0009900001,00")}));
    EXPECT_EQ(orcamento().size(), 1);
    EXPECT_EQ(orcamento().first().section('|', 0, 1), "77|1");

    // 00002 and 50 give 2.50, for a service priced by the hour as well.
    antigas();
    const rq::baixa::ListaServicos lista = rq::retorno::AtualizaD50(
        e, req(), fonte(false, {linhaRet("D50", kChave, "0001000002,50"), linhaRet("D50", kChave, "0001100002,50")}));
    QStringList rows = orcamento();
    ASSERT_EQ(rows.size(), 3) << rows.join("\n").toStdString();
    EXPECT_EQ(rows.at(0).section('|', 0, 1), "10|0");
    EXPECT_EQ(qtde(rows, 0), db::Dinheiro::deTexto("2.50"));
    EXPECT_EQ(rows.at(1).section('|', 0, 1), "11|0");
    EXPECT_EQ(qtde(rows, 1), db::Dinheiro::deTexto("2.50"));
    EXPECT_EQ(rows.at(2).section('|', 0, 1), "77|1");
    ASSERT_EQ(lista.linhas.size(), 2);
    // For the hourly service the list shows the digits as the time 02:50, while the stored
    // quantity is still 2.50 and not the 2.83 hours that two hours and fifty minutes would make.
    EXPECT_TRUE(lista.linhas.at(1).contains("02:50")) << lista.linhas.at(1).toStdString();

    // The web quantity is read where the file's is: 123.45, not 23.45.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(true, {linhaRet("D50", kChave, "00010 0123.45")}));
    rows = orcamento();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(qtde(rows, 0), db::Dinheiro::deTexto("123.45"));

    // Without lines of the order nothing is deleted.
    antigas();
    rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", "00001320241", "0001000002,50")}));
    EXPECT_EQ(orcamento().size(), 2);
}

// A run reads a service once and holds it: another workstation's change
// counts from the next run; outside a run every line reads it.
TEST_F(AplicadoresRetorno, ARunReadsEachServiceOnce)
{
    insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                              {"converte_hora", "N"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    // Applies a line of 2 units and returns the amount written, or "none" when the service gave no
    // row. The old rows are deleted first, so a value can only come from this call.
    auto valor = [&] {
        req().exec("DELETE FROM Orcamento");
        rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", kChave, "0001000002,00")}));
        const db::Rows r = req().query("SELECT valor FROM Orcamento WHERE cod_servico_e_outros = 10 AND origem = 0");
        return r.isEmpty() ? QString("none") : db::Dinheiro::deVariant(r.first().value("valor")).texto(2);
    };
    auto preco = [&](const char *v) { req().exec("UPDATE Servico SET vl_fixo = ? WHERE cod_servico = 10", {v}); };
    // 2 units at 10 give 20.00. After the change to 15 the next call gives 30.00, because no run
    // is open and the price is read anew.
    EXPECT_EQ(valor(), "20.00");
    preco("15");
    EXPECT_EQ(valor(), "30.00");

    // An empty store opens a run. The next call fills it with the price 15, so after the change to
    // 20 the amount remains 2 x 15 = 30.00 and does not become 40.00.
    e.vRetorno.servicosDaCorrida.emplace();
    EXPECT_EQ(valor(), "30.00");
    preco("20");
    EXPECT_EQ(valor(), "30.00");
    // Priced from the run's read, then held for its line: gone, the order is
    // refused naming it and no line names it.
    req().exec("DELETE FROM Servico");
    try {
        valor();
        ADD_FAILURE() << "a line was written for a service no longer there";
    } catch (const std::runtime_error &x) {
        EXPECT_EQ(QString::fromUtf8(x.what()), u8("Serviço 10 não encontrado: foi excluído em outra estação durante o "
                                                  "retorno da O.S 000012.2024. Nada foi gravado."));
    }
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE cod_servico_e_outros = 10").toInt(), 0);

    // A fresh store forgets the service read before. It is now unknown from the start, so the line
    // is passed over without a failure, unlike the refusal above, where the run had already priced
    // it.
    e.vRetorno.servicosDaCorrida.emplace();
    EXPECT_EQ(valor(), "none");
}

// The line for order 13, which has no row in this table, comes first: it must neither add a row
// nor keep the following line from being applied.
TEST_F(AplicadoresRetorno, CalibrationValuesGoToAnExistingRowOnly)
{
    // One value takes 12 characters, nine digits with leading zeros and two decimals: "4" becomes
    // 000000004,00.
    auto valor = [](const char *v) { return QString(v).rightJustified(9, '0') + ",00"; };
    QString resto;
    for (const char *v : {"1", "2", "0", "3", "4", "0", "5", "6", "0", "7", "8", "9"})
        resto += valor(v);
    // Gives the first value real decimals, 000000001,25. With ,00 everywhere, a reader that
    // dropped the decimals would pass unnoticed.
    resto.replace(9, 3, ",25");
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Adicional06");
        insere(req(), "OS_Adicional06", {{"num_os", 12}, {"ano_os", 2024}});
        rq::retorno::AtualizaD61(req(), fonte(web, {linhaRet("D61", "00001320241", resto),
                                                    linhaRet("D61", kChave, resto)}));
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_Adicional06").toInt(), 1);
        const db::Row r = req().query("SELECT * FROM OS_Adicional06").first();
        // The three fields checked come from the first, fifth and twelfth values: 1.25, 4 and 9. A
        // slip of one position anywhere along the line would show in the last two.
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QminimoInic")), db::Dinheiro::deTexto("1.25")) << web;
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QtransicaoFinal")), db::Dinheiro::deTexto("4")) << web;
        EXPECT_EQ(db::Dinheiro::deVariant(r.value("QnominalPerc")), db::Dinheiro::deTexto("9")) << web;
    }
}

// A D70 line: kind, part, side, place or reference, the three measures (7
// digits, after 3 unused), material, state and paving.
QString linha70(int tipo, const char *parte, const char *lado, const char *local, const char *ext, const char *prof,
                const char *diam, const char *mat, const char *cons, const char *pav, const QString &chave = kChave)
{
    // Ten characters per measure, the value padded with zeros at the end: "12.50" becomes three
    // blanks and 0012.50. The audit later shows that same text.
    auto medida = [](const char *m) { return "   " + QString(m).rightJustified(7, '0'); };
    return linhaRet("D70", chave,
                    QString::number(tipo).rightJustified(2, '0') + parte + lado + local + medida(ext) + medida(prof) +
                        medida(diam) + mat + cons + pav);
}

class TecnicosRetorno : public AplicadoresRetorno {
public:
    // The supervisor is set on the request type before ligacaoDoPedido(7), since that call reloads
    // the type into e. In the other order e would still hold the type without supervisor 9.
    void SetUp() override
    {
        AplicadoresRetorno::SetUp();
        // Code, kind of entry and description. The tests use kind 4 for places, 6 for the
        // reference of a branch, 1 for water materials and 2 for sewer materials, so a code in a
        // D70 line is looked up within the kind its position asks for.
        const std::tuple<int, int, const char *> materiais[] = {
            {1, 4, "CALCADA"}, {2, 1, "PVC"}, {3, 6, "ESQUERDO"}, {4, 6, "DESCONHECIDO"}, {5, 2, "MANILHA"}};
        for (const auto &[cod, tipo, desc] : materiais)
            insere(contas(), "MaterialRedeRamal", {{"codigo", cod}, {"tipo", tipo}, {"descricao", desc}});
        req().exec("UPDATE Tipo_Requerimento SET cod_supervisor_os = 9");
        req().exec("UPDATE OS SET supervisao = 'N', Observacao = 'ANTES'");
        ligacaoDoPedido(7);
    }
    // Changes the table and then reloads the two rows kept in e, so that an applier working from
    // either finds the same connection. The update has no condition and reaches every stored
    // request.
    void ligacaoDoPedido(int lig)
    {
        req().exec("UPDATE Requerimento SET Cod_ligacao = ?", {lig});
        e.rsRequerimento = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 100").value(0);
        e.rsTipoRequerimento = req().query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = 1").value(0);
    }
    // The stored row of connection 7 before a case.
    void linhaAntiga()
    {
        contas().exec("DELETE FROM DadosAdicionaisUsuario02");
        insere(contas(), "DadosAdicionaisUsuario02", {{"cod_ligacao", 7}, {"lado_ramal_esgoto", "E"},
                                                      {"extensao_ramal_esgoto", "9.5"}, {"lado_rede_agua", "I"}});
        // The row just stored is the starting point, so audit entries of an earlier case must not
        // be taken for this one's.
        contas().exec("DELETE FROM auditoria");
    }
    // Columns of the row as text: measures with 2 decimals, null as "null".
    QString col(const QString &coluna, const QString &onde = "cod_ligacao = 7")
    {
        const db::Rows r = contas().query("SELECT " + coluna + " FROM DadosAdicionaisUsuario02 WHERE " + onde);
        if (r.isEmpty())
            return "no row";
        const QVariant v = r.first().at(0);
        if (v.isNull())
            return "null";
        // The search is case sensitive; leaving out the first letter of "iametro" lets it match
        // the column spelled with a capital or a small d.
        if (coluna.contains("extensao") || coluna.contains("profundidade") || coluna.contains("iametro"))
            return db::Dinheiro::deVariant(v).texto(2);
        return v.toString().trimmed();
    }
    // Returns the new value logged for a column under operation 450. "none" means that no entry
    // exists, while an empty text means an entry whose new value is blank, a difference the tests
    // rely on. Both names are lowered, so the spelling of the column does not matter.
    QString auditado(const QString &coluna)
    {
        const db::Rows r = contas().query("SELECT AltCad_Novo FROM auditoria WHERE operacao = 450 AND "
                                          "lower(AltCad_CampoModif) = lower(?)",
                                          {coluna});
        return r.isEmpty() ? "none" : r.first().text("AltCad_Novo").trimmed();
    }
    // Left at its defaults except where a test turns supervision on.
    rq::retorno::OpcoesD70 opcoes;
};

// Starts each case from the stored row with a sewer branch of 9.5 and water network side I, so a
// column the lines do not name can be seen keeping its value. Kind 1 is water and 2 sewer; part 01
// is the network and 02 the branch.
TEST_F(TecnicosRetorno, TheReturnedPartsAreDecodedIntoTheConnectionsTechnicalRow)
{
    using Esperado = std::vector<std::pair<QString, QString>>;
    // This line and the next describe the same part. The later one wins as a whole: 12.50 replaces
    // 5.00, side P replaces the earlier side, and even its zero diameter replaces 0.10.
    const QString redeAgua1 = linha70(1, "01", "02", "00001", "5.00", "1.00", "0.10", "00002", "01", "02");
    const QString redeAgua2 = linha70(1, "01", "01", "00001", "12.50", "1.20", "0.00", "00002", "01", "02");
    const QString ramalEsgoto = linha70(2, "02", "01", "00003", "1.00", "0.80", "0.10", "00005", "02", "03");
    const struct {
        const char *nome;
        QStringList linhas;
        Esperado arquivo, web; // web empty: as the file
    } casos[] = {
        {"only the water network, the later line winning",
         {redeAgua1, redeAgua2, linha70(1, "01", "02", "00001", "7", "7", "7", "00002", "01", "02", "00001320241")},
         {{"lado_rede_agua", "P"}, {"Loc_Rede_Agua", "1"}, {"extensao_rede_agua", "12.50"},
          {"profundidade_rede_agua", "1.20"}, {"Diametro_rede_agua", "0.00"}, {"Cod_RedeMat_Agua", "2"},
          {"conservacao_rede_agua", "1"}, {"pavimentacao_rede_agua", "2"}, {"lado_ramal_esgoto", "E"},
          {"extensao_ramal_esgoto", "9.50"}, {"Loc_Rede_Esgo", "null"}},
         {}},
        {"the file stops after the sewer branch",
         {ramalEsgoto, redeAgua2},
         {{"lado_ramal_esgoto", "E"}, {"ref_ramal_esgoto", "E"}, {"extensao_ramal_esgoto", "1.00"},
          {"Cod_RamalMat_Esgo", "5"}, {"conservacao_ramal_esgoto", "2"}, {"pavimentacao_ramal_esgoto", "3"},
          {"lado_rede_agua", "I"}, {"extensao_rede_agua", "null"}},
         {{"lado_ramal_esgoto", "E"}, {"extensao_ramal_esgoto", "1.00"}, {"lado_rede_agua", "P"},
          {"extensao_rede_agua", "12.50"}}},
        {"side 3 and a reference described DESCONHECIDO",
         {linha70(1, "02", "03", "00004", "2", "0", "0", "     ", "  ", "  ")},
         {{"lado_ramal_agua", "0"}, {"ref_ramal_agua", "0"}, {"extensao_ramal_agua", "2.00"},
          {"Cod_RamalMat_Agua", "0"}, {"conservacao_ramal_agua", "0"}},
         {}},
        {"a kind other than water or sewer", {linha70(3, "01", "01", "00001", "2", "0", "0", "00002", "01", "01")},
         {{"lado_rede_agua", "I"}, {"extensao_ramal_esgoto", "9.50"}},
         {}},
    };
    for (bool web : {false, true})
        for (const auto &k : casos) {
            SCOPED_TRACE(std::string(k.nome) + (web ? " web" : " file"));
            linhaAntiga();
            rq::retorno::AtualizaD70(e, req(), fonte(web, k.linhas), opcoes);
            for (const auto &[coluna, valor] : (web && !k.web.empty() ? k.web : k.arquivo))
                EXPECT_EQ(col(coluna), valor) << coluna.toStdString();
        }
    // The audit shows what was decoded.
    linhaAntiga();
    // Sides and codes are logged by their descriptions and the length with the line's own digits,
    // 0012.50. The sewer branch was not in the line, so it has no entry at all.
    rq::retorno::AtualizaD70(e, req(), fonte(false, {redeAgua2}), opcoes);
    EXPECT_EQ(auditado("lado_rede_agua"), "LADO PAR");
    EXPECT_EQ(auditado("loc_rede_agua"), "CALCADA");
    EXPECT_EQ(auditado("cod_redemat_agua"), "PVC");
    EXPECT_EQ(auditado("extensao_rede_agua"), "0012.50");
    EXPECT_EQ(auditado("lado_ramal_esgoto"), "none");
}

TEST_F(TecnicosRetorno, UnknownPlaceAndMaterialCodesAreRegisteredAndStoredUnderTheirNewCodes)
{
    for (bool web : {false, true}) {
        linhaAntiga();
        rq::retorno::AtualizaD70(e, req(), fonte(web, {linha70(1, "01", "01", "00077", "3", "1", "1", "00088", "01", "01")}),
                                 opcoes);
        // The highest code of a kind is the one just registered, places being kind 4 and water
        // materials kind 1. It must differ from the fixture's 1 and 2, and the connection's row
        // must point to it.
        const QString local = contas().scalar("SELECT MAX(codigo) FROM MaterialRedeRamal WHERE tipo = 4").toString();
        const QString mat = contas().scalar("SELECT MAX(codigo) FROM MaterialRedeRamal WHERE tipo = 1").toString();
        EXPECT_NE(local, "1");
        EXPECT_NE(mat, "2");
        EXPECT_EQ(col("Loc_Rede_Agua"), local) << web;
        EXPECT_EQ(col("Cod_RedeMat_Agua"), mat) << web;
        // An entry is there, but with a blank value: the new material came with no description to
        // show.
        EXPECT_EQ(auditado("cod_redemat_agua"), "") << web;
    }
    // The returned 77 and 88 must not become codes in the table themselves; the new entries take
    // numbers of their own.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MaterialRedeRamal WHERE codigo IN (77, 88)").toInt(), 0);
}

// Goes through the ways to find the row: by the connection request's number and year, by the
// connection, or not at all. The result tells whether there was a row to write, so it is checked
// along with the contents.
TEST_F(TecnicosRetorno, TheTechnicalRowIsFoundOrAddedAsTheRequestDecides)
{
    // Side, place and state are given, but the measures and the material are zero. That is too
    // little to start a row for a connection request, yet enough for an existing connection.
    const QString soLados = linha70(1, "01", "01", "00001", "0", "0", "0", "00000", "01", "01");
    const QString comMedida = linha70(1, "01", "01", "00001", "4", "0", "0", "00000", "01", "01");
    for (bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "file");
        contas().exec("DELETE FROM DadosAdicionaisUsuario02");
        // A connection request: a row only when a measure or material came back.
        insere(req(), "Pedido_Ligacao", {{"Num_requerimento", 100}, {"Data_ref_requerimento", kRef},
                                         {"num_pedido", 55}, {"ano_pedido", 2024}});
        EXPECT_FALSE(rq::retorno::AtualizaD70(e, req(), fonte(web, {soLados}), opcoes));
        EXPECT_EQ(col("lado_rede_agua", "num_pedido = 55"), "no row");
        EXPECT_TRUE(rq::retorno::AtualizaD70(e, req(), fonte(web, {comMedida}), opcoes));
        EXPECT_EQ(col("cod_ligacao", "num_pedido = 55 AND ano_pedido = 2024"), "0");
        EXPECT_EQ(col("extensao_rede_agua", "num_pedido = 55"), "4.00");
        EXPECT_EQ(col("lado_ramal_esgoto", "num_pedido = 55"), "0"); // a new row starts from zeros
        // While this row exists the request is treated as a connection request, so it must go
        // before the cases that look for the row by connection.
        req().exec("DELETE FROM Pedido_Ligacao");

        // A connection without a row gets one whatever the values.
        ligacaoDoPedido(8);
        EXPECT_TRUE(rq::retorno::AtualizaD70(e, req(), fonte(web, {soLados}), opcoes));
        EXPECT_EQ(col("num_pedido", "cod_ligacao = 8"), "0");
        EXPECT_EQ(col("lado_rede_agua", "cod_ligacao = 8"), "P");
        // No connection: nothing.
        ligacaoDoPedido(0);
        contas().exec("DELETE FROM DadosAdicionaisUsuario02");
        EXPECT_FALSE(rq::retorno::AtualizaD70(e, req(), fonte(web, {comMedida}), opcoes));
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario02").toInt(), 0);
        // Puts the connection back both for the next step and for the second pass of the loop.
        ligacaoDoPedido(7);
        // No line of the order: nothing read or written.
        linhaAntiga();
        EXPECT_FALSE(rq::retorno::AtualizaD70(e, req(), fonte(web, {linhaRet("D30", kChave, "00001")}), opcoes));
        EXPECT_EQ(col("lado_rede_agua"), "I");
    }
}

// The starting step 3 with supervisor 4 shows what happened: it is replaced by step 0 with the
// request type's supervisor 9, or left alone. An order already supervised keeps its step but still
// gets the new note, and with setting 186 at N neither changes.
TEST_F(TecnicosRetorno, ChangedTechnicalDataIsSupervisedAsTheOrderAndSetting186Decide)
{
    const QString linha = linha70(1, "01", "01", "00001", "4", "0", "0", "00002", "01", "01");
    opcoes.vPermiteSupervisao = true;
    // The blanks around the text and its small letters are deliberate: the note must come out
    // trimmed, in capitals, accents included, and followed by the reason.
    opcoes.obsExecucao = u8("  cano à vista ");
    const struct {
        const char *supervisao, *c186;
        QStringList passos; // indice|cod_supervisor|situacao
        QString observacao, depois;
    } casos[] = {
        {"N", "", {"0|9|0"}, u8("CANO À VISTA (ATUALIZAÇÃO DE DADOS TÉCNICOS)"), "S"},
        {"S", "", {"3|4|1"}, u8("CANO À VISTA (ATUALIZAÇÃO DE DADOS TÉCNICOS)"), "S"},
        {"N", "N", {"3|4|1"}, "ANTES", "N"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(std::string(k.supervisao) + " 186 " + k.c186);
        c("CONTROLE", 186, k.c186);
        linhaAntiga();
        req().exec("DELETE FROM OS_SUPERVISAO");
        insere(req(), "OS_SUPERVISAO", {{"indice", 3}, {"num_os", 12}, {"ano_os", 2024}, {"cod_supervisor", "4"},
                                        {"situacao", 1}});
        req().exec("UPDATE OS SET supervisao = ?, Observacao = 'ANTES'", {k.supervisao});
        rq::retorno::AtualizaD70(e, req(), fonte(false, {linha}), opcoes);
        // The audit is expected in all three cases, so setting 186 holds back the supervision and
        // the note but not the record of the change.
        EXPECT_GT(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 450").toInt(), 0);
        EXPECT_EQ(consulta("SELECT indice, cod_supervisor, situacao FROM OS_SUPERVISAO"), k.passos);
        EXPECT_EQ(consulta("SELECT Observacao, supervisao FROM OS WHERE num_os = 12"),
                  QStringList{k.observacao + "|" + k.depois});
    }
    // Unchanged data: no audit, no step, the note untouched.
    c("CONTROLE", 186, "");
    contas().exec("DELETE FROM auditoria");
    req().exec("DELETE FROM OS_SUPERVISAO");
    req().exec("UPDATE OS SET supervisao = 'N', Observacao = 'ANTES'");
    // The same line again, without linhaAntiga() in between, so the row already holds these
    // values. Supervision is still permitted in opcoes; what holds it back is that nothing
    // changed.
    rq::retorno::AtualizaD70(e, req(), fonte(false, {linha}), opcoes);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), 0);
    EXPECT_EQ(consulta("SELECT Observacao, supervisao FROM OS WHERE num_os = 12"), QStringList{"ANTES|N"});
    EXPECT_TRUE(consulta("SELECT indice FROM OS_SUPERVISAO").isEmpty());
}

// A D80 line: question code, answers 1 to 10 and the free text.
QString linha80(const char *codigo, const QStringList &respostas, const QString &livre = {},
                const QString &chave = kChave)
{
    QString r;
    // A missing answer becomes 20 blanks, as value() returns empty text past the end of the list.
    // The free text therefore starts at the same column however few answers a test gives.
    for (int i = 0; i < 10; ++i)
        r += respostas.value(i).leftJustified(20, ' ');
    return linhaRet("D80", chave, codigo + r + livre.leftJustified(100, ' '));
}

TEST_F(AplicadoresRetorno, TheFixedAnswersRebuildTheOrdersRowOnceFromAllItsLines)
{
    // The five counts from 99992 to 99996 are joined in three digits each: 01, 00, 03, 00 and 12
    // give 001000003000012. The S at the second answer of 99987 gives TesteUtilizado 2, and 012
    // people are stored as 12.
    const QStringList linhas{
        linha80("99981", {"S"}),
        linha80("99987", {"N", "S", "N", "S"}),
        linha80("99990", {}),
        linha80("99992", {"01"}),
        linha80("99993", {"00"}),
        linha80("99994", {"03"}),
        linha80("99995", {"00"}),
        linha80("99996", {"12"}),
        linha80("99997", {"012"}),
        linha80("99998", {u8("DEZ ANOS")}),
        linha80("99982", {"S"}),                     // after 99998: still this order's
        linha80("99983", {"S"}, {}, "00001320241"), // another order's
    };
    const char *colunas = "HidrLacrado, HidrFunc, ExisteFontProp, TesteUtilizado, ConseguiuContatarVaz, economias, "
                          "NumPessoas, tempoMoradia, LeituraUltima, HouveTrocaHidr";
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Adicional01");
        // These old values are not in the returned lines. They must fall back to N and zeros,
        // which shows that the row is rebuilt and not merely updated.
        insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", 2024}, {"HouveTrocaHidr", "S"},
                                         {"LeituraUltima", "123"}});
        insere(req(), "OS_Adicional01", {{"num_os", 13}, {"ano_os", 2024}, {"HouveTrocaHidr", "S"}});
        rq::retorno::AtualizaD80(e, req(), fonte(web, linhas), "RET.SOS ");
        EXPECT_EQ(consulta(QString("SELECT ") + colunas + " FROM OS_Adicional01 WHERE num_os = 12"),
                  QStringList{QString("S|S|N|2|N|001000003000012|12|") + (web ? "0DEZ ANOS" : "DEZ ANOS") +
                              "|0000000000000000000|N"})
            << web;
        EXPECT_EQ(consulta("SELECT HouveTrocaHidr FROM OS_Adicional01 WHERE num_os = 13"), QStringList{"S"});
    }
    // A blank count of units fails in the file and reads 000 on the web.
    EXPECT_THROW(rq::retorno::AtualizaD80(e, req(), fonte(false, {linha80("99992", {"  "})}), {}), std::exception);
    // The blank count takes its three digits as 000 and the next one, 07, becomes 007, together
    // 000007. Without them the second count would slide into the first one's place.
    rq::retorno::AtualizaD80(e, req(), fonte(true, {linha80("99992", {"  "}), linha80("99993", {"07"})}), {});
    EXPECT_EQ(consulta("SELECT economias FROM OS_Adicional01 WHERE num_os = 12"), QStringList{"000007"});
    // Without fixed lines the row stays.
    req().exec("UPDATE OS_Adicional01 SET HidrFunc = 'S'");
    rq::retorno::AtualizaD80(e, req(), fonte(false, {linha80("00012", {"S"})}), {});
    EXPECT_EQ(consulta("SELECT HidrFunc FROM OS_Adicional01 WHERE num_os = 12"), QStringList{"S"});
}

TEST_F(AplicadoresRetorno, AdditionalDataFieldsAreWrittenIntoRealColumnsAndAudited)
{
    // The last two digits of the question code pick the entry: 80012 goes to index 12. The names
    // at 14 and 15 are not columns of the table, so their lines must be passed over and
    // tipo_registro stay blank.
    const std::tuple<int, const char *, const char *> layout[] = {{12, "tipo_morador_outros", "Texto"},
                                                                  {13, "possui_fossa", "Sim/Não"},
                                                                  {14, "nao_existe", "Texto"},
                                                                  {15, "x = 'a', tipo_registro", "Texto"}};
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    for (const auto &[indice, campo, tipo] : layout)
        insere(contas(), "DadosAdicionaisUsuarioLayout",
               {{"Indice", indice}, {"Campo", campo}, {"TipoDados", QString::fromUtf8(tipo)}});
    auto campos = [&] {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT cod_ligacao, num_requerimento, data_ref_requerimento, "
                                               "tipo_morador_outros, possui_fossa, tipo_registro FROM "
                                               "DadosAdicionaisUsuario"))
            out << QStringList{r.text("cod_ligacao"), r.text("num_requerimento"), r.text("data_ref_requerimento"),
                               r.text("tipo_morador_outros"), r.text("possui_fossa"), r.text("tipo_registro")}
                       .join("|");
        return out;
    };
    // The free text counts before the first answer: 80012 stores CASA D'ÁGUA and not X, trimmed
    // and with its quote kept, and 80013 is a yes although its first answer is N. Code 80099 has
    // no entry in the layout.
    const QStringList linhas{linha80("80012", {"X"}, u8(" CASA D'ÁGUA ")), linha80("80013", {"N"}, "S"),
                             linha80("80014", {"A"}), linha80("80015", {"B"}), linha80("80099", {"C"})};
    for (bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "file");
        contas().exec("DELETE FROM DadosAdicionaisUsuario");
        contas().exec("DELETE FROM auditoria");
        // An order whose request has no connection: passed over.
        rq::retorno::AtualizaD80(e, req(), fonte(web, linhas), "RET.SOS ");
        EXPECT_TRUE(campos().isEmpty());
        req().exec("UPDATE Requerimento SET Cod_ligacao = 7");
        rq::retorno::AtualizaD80(e, req(), fonte(web, linhas), "RET.SOS ");
        EXPECT_EQ(campos(), QStringList{u8("7|100|202403|CASA D'ÁGUA|1|")});
        // The descending order puts tipo_morador_outros before possui_fossa, which the indexes
        // below depend on.
        const db::Rows a = contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria FROM "
                                          "auditoria WHERE operacao = 446 ORDER BY AltCad_CampoModif DESC");
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0].text("AltCad_CampoModif").trimmed(), "tipo_morador_outros");
        EXPECT_EQ(a[0].text("AltCad_Novo").trimmed(), u8("CASA D'ÁGUA"));
        // The audit keeps the S that was returned, while the column itself stores 1.
        EXPECT_EQ(a[1].text("AltCad_Novo").trimmed(), "S");
        EXPECT_EQ(a[1].text("Auditoria").trimmed(), "ARQUIVO: RET.SOS (BAIXA DE ARQUIVO DE OS AUTOMATICA)"); // the audit stores capitals
        // Any other yes/no answer stores 0.
        rq::retorno::AtualizaD80(e, req(), fonte(web, {linha80("80013", {"N"}, "")}), "RET.SOS ");
        EXPECT_EQ(campos().value(0).section('|', 4, 4), "0");
        // The web pass begins again with a request that has no connection, so the connection given
        // above must be taken away.
        req().exec("UPDATE Requerimento SET Cod_ligacao = 0");
    }
}

// Code 00012 finds question 12 of the order and overwrites its answers: blanks become N and the
// old X in resp03 gives way to D'OESTE. Question 13 is not among the order's rows, so its line
// must not add one.
TEST_F(AplicadoresRetorno, InspectionAnswersGoToTheOrdersExistingQuestionsOnly)
{
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 12}, {"Pergunta", "VAZAMENTO?"}});
    for (bool web : {false, true}) {
        req().exec("DELETE FROM OS_Adicional08");
        insere(req(), "OS_Adicional08", {{"num_os", 12}, {"ano_os", 2024}, {"cod_CadVistoria", 12}, {"resp03", "X"}});
        rq::retorno::AtualizaD80(e, req(),
                                 fonte(web, {linha80("00012", {" SIM ", "", u8("D'OESTE")}), linha80("00013", {"S"})}),
                                 {});
        EXPECT_EQ(consulta("SELECT cod_CadVistoria, resp01, resp02, resp03, resp10 FROM OS_Adicional08"),
                  QStringList{u8("12|SIM|N|D'OESTE|N")})
            << web;
    }
}

// A service deleted on another workstation while a return writes the
// order's budget line for it (a material line, an agent's reported
// service): the delete waits for the return and then finds the service in
// use (PostgreSQL deleted it under the new line).
TEST_F(AplicadoresRetorno, AServiceDeletedWhileAReturnPricesItWaitsAndIsInUse)
{
    insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                              {"converte_hora", "N"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    const std::vector<LinhaDeServico> casos = linhasDeServico();
    SegundaEstacao b(params);
    for (const LinhaDeServico &k : casos) {
        SCOPED_TRACE(k.nome);
        req().exec("DELETE FROM Orcamento");
        // Prepared before the two stations start, so that what runs between the stops is the
        // applier's work alone.
        const rq::retorno::FonteLinhas f = fonte(k.web, {k.linha});
        QString recusa;
        // The first station is stopped when it reaches a statement matching the pattern, and the
        // second then runs its part. The \S* leaves room for a prefix before the table name.
        const Intercalado r = intercala(
            b, "^INSERT INTO \\S*Orcamento",
            [&] {
                // The hold on the service lasts as long as this transaction. Committing inside the
                // step is what finally lets the waiting delete go on.
                db::Transaction t(req());
                k.aplica(f);
                t.commit();
            },
            [&] {
                db::Reserva s(*rq::estado().Conexao_Requerimento);
                // The delete asks for the service first and goes on only if it is still there. A
                // refusal comes back as the name of the table using it, here Orcamento.
                if (rq::registers::seguraServico(s, 10))
                    recusa = rq::registers::excluiServico(s, false, "t");
            });
        // If the pattern matched nothing, the stations would simply run one after the other and
        // the remaining checks would prove little.
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(recusa, "Orcamento");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Servico WHERE cod_servico = 10").toInt(), 1);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE cod_servico_e_outros = 10").toInt(), 1);
    }
}

// The same service deleted on another workstation after the return priced
// its line and before it holds it for the line: on PostgreSQL the delete
// goes first and the order is refused naming the service, nothing of it
// written (before, the line was written for a service no longer there); on
// SQLite the return's writer lock keeps the delete waiting until the line
// is in, and the delete then finds the service in use.
TEST_F(AplicadoresRetorno, AServiceDeletedBeforeAReturnHoldsItRefusesTheOrderNamingIt)
{
    const std::vector<LinhaDeServico> casos = linhasDeServico();
    SegundaEstacao b(params);
    for (const LinhaDeServico &k : casos) {
        SCOPED_TRACE(k.nome);
        // On PostgreSQL the first case really loses the service, so each case stores it again.
        req().exec("DELETE FROM Servico");
        req().exec("DELETE FROM Orcamento");
        insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                                  {"converte_hora", "N"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
        const rq::retorno::FonteLinhas f = fonte(k.web, {k.linha});
        // The dash tells a delete that was never tried, because the service could not be held,
        // from one that succeeded and returned empty text.
        QString recusa = "-", falha;
        // The stop is earlier than in the test before: at the look into the budget, when the line
        // is priced but the service not yet held.
        const Intercalado r = intercala(
            b, "^SELECT 1 FROM \\S*Orcamento WHERE",
            [&] {
                try {
                    db::Transaction t(req());
                    k.aplica(f);
                    t.commit();
                } catch (const std::runtime_error &x) {
                    // Caught inside the first station's step, since on PostgreSQL this failure is
                    // the expected result. The transaction is left without a commit, which is why
                    // no budget row remains.
                    falha = QString::fromUtf8(x.what());
                }
            },
            [&] {
                db::Reserva s(*rq::estado().Conexao_Requerimento);
                if (rq::registers::seguraServico(s, 10))
                    recusa = rq::registers::excluiServico(s, false, "t");
            });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        const bool pg = usaPostgres();
        EXPECT_EQ(r.bEsperou, !pg);
        EXPECT_EQ(falha, pg ? u8("Serviço 10 não encontrado: foi excluído em outra estação durante o retorno da O.S "
                                 "000012.2024. Nada foi gravado.")
                            : QString());
        EXPECT_EQ(recusa, pg ? QString() : QString("Orcamento"));
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Servico WHERE cod_servico = 10").toInt(), pg ? 0 : 1);
        // The two counts go together: either service and budget row both exist, or neither does.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), pg ? 0 : 1);
    }
}

} // namespace

// Two returns of one connection's order imported at once (the file and the
// web, or two workstations): the second waits for the first's row and
// updates it (PostgreSQL: both found none and each added one).
TEST_F(TecnicosRetorno, TwoReturnsOfOneConnectionAtOnceLeaveItOneTechnicalRow)
{
    insere(contas(), "Usuario", {{"Cod_ligacao", 8}, {"dv_ligacao", 7}, {"nome", "MARIA"}});
    ligacaoDoPedido(8);
    contas().exec("DELETE FROM DadosAdicionaisUsuario02");
    const rq::retorno::FonteLinhas f =
        fonte(false, {linha70(1, "01", "01", "00001", "4", "0", "0", "00000", "01", "01")});
    // Copied before either import runs, so both stations start from the same view of the request
    // and neither sees what the other noted in its state.
    rq::EstadoBaixa e2 = e;
    bool gravouA = false, gravouB = false;
    // Each import has its own transaction, and the first keeps its new row to itself until the
    // commit. That is the moment the second has to wait for.
    auto importa = [&](rq::EstadoBaixa &x, bool &gravou) {
        db::Transaction t(req());
        gravou = rq::retorno::AtualizaD70(x, req(), f, opcoes);
        t.commit();
    };
    SegundaEstacao b(params);
    const Intercalado r = intercala(b, "INSERT INTO \\S*DadosAdicionaisUsuario02", [&] { importa(e, gravouA); },
                                    [&] { importa(e2, gravouB); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(gravouA);
    // The second import also reports a row written, since it found the first one's row and did not
    // give up.
    EXPECT_TRUE(gravouB);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = 8").toInt(), 1);
    EXPECT_EQ(col("extensao_rede_agua", "cod_ligacao = 8"), "4.00");
}

// A return's additional field written while another workstation's order
// issue stamps the connection's row (PostgreSQL: between the return's
// look-up and its insert, whose key then clashed): the connection keeps its
// one row, with the stamp and the field.
TEST_F(AplicadoresRetorno, AReturnsFieldAndAnotherWorkstationsStampShareTheConnectionsOneRow)
{
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 12}, {"Campo", "tipo_morador_outros"}, {"TipoDados", "Texto"}});
    contas().exec("DELETE FROM DadosAdicionaisUsuario");
    req().exec("UPDATE Requerimento SET Cod_ligacao = 7");
    const rq::retorno::FonteLinhas f = fonte(false, {linha80("80012", {"X"}, "CASA")});
    SegundaEstacao b(params);
    // The blank and bracket at the end of the pattern keep it to this table; without them it would
    // also match the tables whose names merely begin the same way.
    const Intercalado r = intercala(
        b, "INSERT INTO \\S*DadosAdicionaisUsuario \\(",
        [&] {
            db::Transaction t(req());
            rq::retorno::AtualizaD80(e, req(), f, "RET.SOS ");
            t.commit();
        },
        [&] { rq::CarimbaDadosAdicionaisOS(contas(), 7, 200, kRef); });
    EXPECT_TRUE(r.parou);
    // On SQLite the stamp waits for the return's writer lock. On PostgreSQL it goes through at
    // once, and the return must then cope with a row that appeared after its look-up.
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    QStringList linhas;
    for (const db::Row &l : contas().query(
             "SELECT cod_ligacao, num_requerimento, data_ref_requerimento, tipo_morador_outros FROM DadosAdicionaisUsuario"))
        linhas << QStringList{l.text("cod_ligacao"), l.text("num_requerimento"), l.text("data_ref_requerimento"),
                              l.text("tipo_morador_outros").trimmed()}
                      .join("|");
    // Request 200 comes from the stamp and CASA from the return, so neither write may replace the
    // row as a whole.
    EXPECT_EQ(linhas, QStringList{"7|200|202403|CASA"});
}

namespace {

// Order 12 issued to request 200 too, that order and its budget rows stored
// before request 100's: the return's checks take request 100's order, and
// no applier reads or writes the other. Request 100 of February has a
// connection request; order 12 of 2023 has its classification, fixed
// answers and inspection answer: rows only a shortened condition reaches.
class GemeasRetorno : public TecnicosRetorno {
protected:
    // Runs before the usual orders because the storing order matters: a look-up by number alone
    // tends to meet the first row stored, and that has to be the wrong one.
    void antesDasOrdens() override
    {
        requerimento(200, 1);
        ordemGemeaAntes(req(), linhaOS(12, 100), {{{"num_requerimento", 200}}});
        gemeasAntes(req(), "Orcamento", orcamento(100), {orcamento(200)});
        gemeasAntes(req(), "Orcamento", orcamento(100, 10), {orcamento(200, 10)});
        // Differs from the return's request in the reference month alone. A look-up without the
        // month would take request 100 for a connection request.
        insere(req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", "202402"}});
        insere(req(), "OS_Classif", {{"num_os", 12}, {"ano_os", 2023}, {"cod_classif", 7}});
        insere(req(), "OS_Adicional01", {{"num_os", 12}, {"ano_os", 2023}, {"HidrLacrado", "N"}});
        insere(req(), "OS_Adicional08", {{"num_os", 12}, {"ano_os", 2023}, {"cod_CadVistoria", 12}, {"resp01", "X"}});
    }
    // Both requests get the same order number, year, service and origin, so the request number is
    // all that tells their rows apart.
    static Campos orcamento(int num, int servico = 77)
    {
        return {{"num_requerimento", num}, {"data_ref_requerimento", kRef}, {"cod_servico_e_outros", servico},
                {"origem", 0}, {"num_os", 12}, {"ano_os", 2024}, {"qtde", "1"}, {"Situacao", 2}};
    }
    // Every row of the other request's order and of the other year's.
    QStringList daGemea()
    {
        QStringList out = consulta("SELECT * FROM OS WHERE num_requerimento = 200") +
                          consulta("SELECT * FROM Orcamento WHERE num_requerimento = 200 ORDER BY origem, "
                                   "cod_servico_e_outros") +
                          consulta("SELECT * FROM OS_RELACIONAMENTO WHERE num_requerimento = 200");
        for (const char *t : {"OS_Classif", "OS_Adicional01", "OS_Adicional08"})
            out += consulta(QString("SELECT * FROM ") + t + " WHERE ano_os = 2023");
        // The return's connection is 7. A row for another one would mean that the answers followed
        // the wrong request, and it would lengthen the list and break the comparison.
        for (const db::Row &r : contas().query("SELECT cod_ligacao FROM DadosAdicionaisUsuario WHERE cod_ligacao <> 7"))
            out << "connection " + r.text("cod_ligacao");
        return out;
    }
};

TEST_F(GemeasRetorno, TheAppliersWriteTheReturnsOwnOrderOfANumberIssuedTwice)
{
    // Makes sure the trap is set: if request 100's order were stored first, an applier searching
    // by number alone could still hit the right one.
    ASSERT_EQ(primeiraGuardada(req(), "OS", "num_requerimento", "num_os = 12"), "200");
    ASSERT_EQ(e.vNum_Requerimento, 100);
    // The other request's connection is another one.
    req().exec("UPDATE Requerimento SET Cod_ligacao = 8 WHERE num_requerimento = 200");
    insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                              {"converte_hora", "N"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 5}, {"descricao", "SERVICO"}});
    // The return's order gets its own row of service 77, giving the service appliers something of
    // their own beside the other request's rows.
    insere(req(), "Orcamento", orcamento(100));
    insere(req(), "OS_Adicional08", {{"num_os", 12}, {"ano_os", 2024}, {"cod_CadVistoria", 12}});
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 12}, {"Campo", "tipo_morador_outros"}, {"TipoDados", "Texto"}});
    linhaAntiga();
    opcoes.vPermiteSupervisao = true;
    opcoes.obsExecucao = "CANO";
    // The order and budget tables are read by number and request, since number and year fit both
    // orders. The tables read through doAno are told apart by the year, 2024 against 2023.
    const QString propria = " WHERE num_os = 12 AND num_requerimento = 100";
    const QString doAno = " WHERE num_os = 12 AND ano_os = 2024";
    const struct {
        const char *nome;
        std::function<void()> aplica;
        std::function<QStringList()> le; // what the applier changes on the return's order
        QStringList depois;              // when told, what it must read after
    } casos[] = {
        {"team (D15)",
         [&] { rq::retorno::AtualizaD15(e, req(), fonte(false, {linhaRet("D15", kChave, "000020000300003")})); },
         [&] { return consulta("SELECT PorEquipeMembro FROM OS" + propria); },
         {}},
        {"reported services (D12)",
         [&] {
             rq::retorno::AtualizaD12_WebAPI(
                 e, req(), fonte(true, {linhaRet("D12", kChave, "00010" + QString(10, ' ') + "08:00:0009:00:0001:00:00")}));
         },
         [&] {
             // COALESCE shows a missing connection type as 0, so 10|0 also says that the row did
             // not pick up type 5 stored above.
             return consulta("SELECT cod_servico_e_outros, COALESCE(cod_tipo_ligacao, 0) FROM Orcamento" + propria +
                             " AND origem = 0 AND cod_servico_e_outros = 10");
         },
         {"10|0"}},
        {"services (D50)",
         [&] { rq::retorno::AtualizaD50(e, req(), fonte(false, {linhaRet("D50", kChave, "0001000002,50")})); },
         [&] { return consulta("SELECT cod_servico_e_outros FROM Orcamento" + propria + " AND origem = 0"); },
         {}},
        {"classifications (D30)",
         [&] { rq::retorno::AtualizaD30(e, req(), fonte(false, {linhaRet("D30", kChave, "00002")})); },
         [&] { return consulta("SELECT cod_classif FROM OS_Classif" + doAno); },
         {"2"}},
        {"answers (D80)",
         [&] {
             rq::retorno::AtualizaD80(
                 e, req(),
                 fonte(false, {linha80("99981", {"S"}), linha80("00012", {"SIM"}), linha80("80012", {"CASA"})}),
                 "RET.SOS ");
         },
         [&] {
             QStringList r = consulta("SELECT HidrLacrado FROM OS_Adicional01" + doAno) +
                             consulta("SELECT resp01 FROM OS_Adicional08" + doAno);
             for (const db::Row &l : contas().query("SELECT cod_ligacao, tipo_morador_outros FROM DadosAdicionaisUsuario"))
                 r << l.text("cod_ligacao") + "|" + l.text("tipo_morador_outros").trimmed();
             return r;
         },
         {"S", "SIM", "7|CASA"}},
        {"follow-up types (D90)",
         [&] { rq::retorno::AtualizaD90(e, req(), fonte(false, {linhaRet("D90", kChave, "00004")})); },
         [&] { return consulta("SELECT tipo_requerimento FROM OS_RELACIONAMENTO WHERE num_requerimento = 100"); },
         {}},
        {"technical data (D70)",
         [&] {
             rq::retorno::AtualizaD70(
                 e, req(), fonte(false, {linha70(1, "01", "01", "00001", "4", "0", "0", "00002", "01", "01")}), opcoes);
         },
         [&] { return consulta("SELECT Observacao, supervisao FROM OS" + propria); },
         {}},
    };
    const QStringList antes = daGemea();
    // One order, two budget rows and the three rows of 2023 make six. A smaller count would mean
    // that the comparison below watches less than it should.
    ASSERT_EQ(antes.size(), 6);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases run in turn on the same data, so the state before each one is read here and
        // not assumed.
        const QStringList proprio = c.le();
        c.aplica();
        // An applier that wrote nothing would leave the other order untouched as well, so a
        // visible change on its own order is required first.
        EXPECT_NE(c.le(), proprio) << "the applier changed nothing";
        if (!c.depois.isEmpty())
            EXPECT_EQ(c.le(), c.depois);
        EXPECT_EQ(daGemea(), antes);
    }
    // Request 100 without a connection: its additional answers go nowhere,
    // though request 200's order of the number has connection 8.
    req().exec("UPDATE Requerimento SET Cod_ligacao = 0 WHERE num_requerimento = 100");
    rq::retorno::AtualizaD80(e, req(), fonte(false, {linha80("80012", {"SALA"})}), "RET.SOS ");
    EXPECT_EQ(daGemea(), antes);
}

} // namespace
