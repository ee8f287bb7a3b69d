/*
 * Checks the page of service orders a request shows, by storing rows in the request and accounts
 * databases and comparing what LePaginaOS builds from them. Rows have to be stored before the page
 * is read, since each reading returns a finished PaginaOS that the test then takes apart by
 * position: orders in display order, cells by column number. Most tests stop at that structure;
 * the last opens the real window on the same kind of rows and follows the page into its grid,
 * picture viewer and message boxes.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "consult/consulta_os.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <vector>
#include <utility>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

// Gives each test development mode, request type 1 and helpers that write a request or an order
// with its usual columns filled in. All helper rows are of month 202403 and year 2024; a test
// needing another period inserts its row directly.
class PaginaOSConsulta : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true;
        Registra();
        // reqOS writes tipo_requerimento 1 in every request, so this row has to exist before a
        // page is read.
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 2}, {"Descricao", "DIVERSOS"},
                                            {"TempoExecucao", "D001"}, {"emite_os", "S"}});
    }
    void TearDown() override
    {
        // Only a test that opened the window finds one here. It is closed before the base class
        // tears down, so it does not stay open into the next test.
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        RegrasTeste::TearDown();
    }
    // An orig of 0 means the request follows none, and the origin's month is then stored empty;
    // any other orig is taken to be of 202403 too. A ligacao of 0 leaves the request without a
    // connection.
    void reqOS(qint32 num, int situacao, qint32 orig = 0, qint32 ligacao = 0)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", 1},
                {"Situacao", situacao}, {"dv_requerimento", 1}, {"num_requerimento_orig", orig},
                {"data_ref_requerimento_orig", orig ? "202403" : ""}, {"Cod_ligacao", ligacao}});
    }
    // Year 2024 and check digit 5 are fixed, so order 201 is shown as 000201/2024-5. Columns in
    // mais are added to the fixed ones, and must not repeat them.
    void ordem(qint32 numOS, qint32 numReq, const Campos &mais = {})
    {
        Campos c{{"num_os", numOS}, {"ano_os", 2024}, {"dv_os", 5}, {"num_requerimento", numReq},
                 {"data_ref_requerimento", "202403"}};
        c.insert(c.end(), mais.begin(), mais.end());
        // The two defaults are added only when the caller gave no value of its own, otherwise the
        // insert would name the same column twice.
        for (const char *padrao : {"natureza", "situacao"})
            if (std::none_of(mais.begin(), mais.end(), [&](const auto &m) { return m.first == padrao; }))
                c.push_back({padrao, QString(padrao) == "natureza" ? QVariant("LIGACAO") : QVariant("3")});
        insere(req(), "OS", c);
    }
    // Keeps the page's order, so comparing with its result checks the sorting as well as the
    // selection.
    static QStringList numeros(const PaginaOS &p)
    {
        QStringList out;
        for (const OSConsulta &o : p.ordens)
            out << QString::number(o.num);
        return out;
    }
};

// Which orders a request lists: its own (newest first), or its whole group
// from the root, every follower gathered once; a cycle lists its own.
TEST_F(PaginaOSConsulta, ALoneRequestListsItsOwnAndAGroupListsEveryFollower)
{
    reqOS(1, 3);
    ordem(101, 1);
    ordem(102, 1);
    reqOS(10, 3);
    // The group is a tree: 11 and 12 follow 10, and 13 follows 11, so 13 is reached only by going
    // down two levels.
    reqOS(11, 3, 10);
    reqOS(12, 3, 10); // a second follower of the same request
    reqOS(13, 3, 11);
    ordem(110, 10);
    ordem(111, 11);
    ordem(112, 12);
    ordem(113, 13);
    // Written without ordem because the year differs. Order 90 has the lowest number, the latest
    // year and the deepest request, yet is expected first: neither ascending years nor the order
    // in which requests are reached would put it there.
    insere(req(), "OS", {{"num_os", 90}, {"ano_os", 2025}, {"num_requerimento", 13}, {"data_ref_requerimento", "202403"}});
    // 20 and 21 follow each other, so climbing from either never meets a root; the reading must
    // still end, and gives 20 only its own order 120.
    reqOS(20, 3, 21);
    reqOS(21, 3, 20);
    ordem(120, 20);
    ordem(121, 21);
    // Requests 10, 13 and 12 are the root, the deepest follower and a side branch; all must give
    // the same list wherever the reading starts.
    const struct {
        qint32 num;
        QStringList ordens;
    } casos[] = {{1, {"102", "101"}},
                 {10, {"90", "110", "111", "112", "113"}},
                 {13, {"90", "110", "111", "112", "113"}},
                 {12, {"90", "110", "111", "112", "113"}},
                 {20, {"120"}}};
    for (const auto &c : casos)
        EXPECT_EQ(numeros(LePaginaOS(req(), contas(), c.num, "202403", 3, false)), c.ordens) << c.num;
}

// A request no other follows, its page read again and again: past the
// fifth reading the server's kept plan for the look-up for followers still
// goes by the origin's index, not through every request (most follow none,
// a few roots share all the followers).
TEST_F(PaginaOSConsulta, TheLookUpForFollowersStaysOnItsIndexPageAfterPage)
{
    if (req().dialect().isSQLite())
        GTEST_SKIP() << "SQLite plans each run";
    const QString tab = TabelaRequerimento(req(), "Requerimento");
    // Fills the table with 5000 requests of another month: 1 to 4980 follow none, and the 20 from
    // 4981 to 5000 all follow request 1. This uneven spread is what could tempt the planner into a
    // full scan.
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO " + tab +
               " (num_requerimento, data_ref_requerimento, tipo_requerimento, Situacao, dv_requerimento, "
               "num_requerimento_orig, data_ref_requerimento_orig) SELECT i, '202301', 1, 4, 1, CASE WHEN i > 4980 "
               "THEN 1 ELSE 0 END, CASE WHEN i > 4980 THEN '202301' ELSE '' END FROM n");
    reqOS(7, 3);
    ordem(107, 7);
    // Without fresh statistics the planner would not know how the origins are spread, and the test
    // would not exercise the choice it is about.
    req().exec("ANALYZE " + tab);
    // The view queried below counts only the current transaction's scans, so all the readings and
    // the count must share this one; the filling and ANALYZE before it stay out of the count.
    db::Transaction t(req());
    // PostgreSQL plans a prepared statement's first five runs for their own values and may then
    // keep a generic plan, so eight readings leave three that can use it.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(numeros(LePaginaOS(req(), contas(), 7, "202403", 3, false)), QStringList{"107"}) << i;
    EXPECT_EQ(req().scalar("SELECT seq_scan FROM pg_stat_xact_user_tables WHERE relid = CAST(to_regclass(?) AS oid)",
                           {tab})
                  .toLongLong(),
              0);
}

// The cells of a row from the order and its satellite rows.
TEST_F(PaginaOSConsulta, EachOrderGivesItsRowCells)
{
    reqOS(1, 3, 0, 3); // connection 3, whose exchange row follows
    // The trailing blank here, like those in the team and classification texts, must be gone from
    // the cells.
    insere(req(), "veiculo", {{"cod_veiculo", 4}, {"placa", "ABC1234 "}});
    insere(req(), "equipe", {{"cod_equipe", 1}, {"cod_membro", 1}, {"cod_membro_exec", 7}, {"descricao", "CAMPO "}, {"situacao", "A"}});
    // Member 7 carried out the order and member 8 is its supervisor, so the two names show that
    // each is looked up by its own code.
    for (const auto &[cod, nome] : std::vector<std::pair<int, const char *>>{{7, "ZE"}, {8, "ANA"}})
        insere(req(), "equipe_membro", {{"cod_membro", cod}, {"nome", nome}});
    insere(req(), "OS_Equipe", {{"num_os", 201}, {"ano_os", 2024}, {"cod_equipe", 1}, {"cod_membro", 1}, {"cod_membro_exec", 7}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 1}, {"descricao", "URGENTE "}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 2}, {"descricao", "NOTURNO"}});
    for (int k : {1, 2})
        insere(req(), "OS_Classif", {{"cod_classif", k}, {"num_os", 201}, {"ano_os", 2024}});
    // The residue in the observation cell is the difference of the two readings: 130 - 100 = 30,
    // shown as 30M3.
    insere(contas(), "DadosAdicionaisUsuario13", {{"Cod_Ligacao", 3}, {"Num_OS", 201}, {"Ano_OS", 2024},
                                                  {"LeituraAnt", 100}, {"LeituraTroca", 130}, {"Situacao", "A"},
                                                  {"HidrometroAnt", ""}, {"HidrometroTroca", ""}, {"Data_Proc", ""}});
    insere(req(), "OS_SUPERVISAO", {{"indice", 1}, {"num_os", 201}, {"ano_os", 2024}, {"cod_supervisor", "8"},
                                    {"observacoes", "REFAZER"}, {"data", QDateTime(QDate(2024, 3, 9), QTime(8, 30))},
                                    {"situacao", 1}});
    // The nature is trimmed and its apostrophe becomes a blank. The two hours carry the date
    // 30/12/1899, which must not show: only 09:05 and 10:00 appear. With 0 km the vehicle cell
    // holds the plate alone.
    ordem(201, 1, {{"natureza", " VISTORIA D'AGUA "}, {"num_hidrometro", "A1"}, {"leitura_hidrometro", 0},
                   {"data_os_emissao", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                   {"data_os_termino", QDateTime(QDate(2024, 3, 8), QTime(0, 0))},
                   {"data_os_executado", QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
                   {"hora_inicio", QDateTime(QDate(1899, 12, 30), QTime(9, 5))},
                   {"hora_termino", QDateTime(QDate(1899, 12, 30), QTime(10, 0))}, {"Cod_veiculo", 4},
                   {"VeiculoKm", 0}, {"situacao", "4"}, {"observacao", "OK"}, {"duracao", " 01:00 "}});
    // The order of gaps: vehicle 9 is not stored and gives a dash, the end date 01/01/1900 counts
    // as none and leaves cell 3 empty, and with no team row the name in Executado_Por is shown.
    ordem(202, 1, {{"num_hidrometro", ""}, {"leitura_hidrometro", 0}, {"Diametro_Hidr", "20"}, {"Cod_veiculo", 9},
                   {"LacreHD", "L9"}, {"Executado_Por", "JOAO"}, {"situacao", "2"},
                   {"data_os_termino", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}});
    ordem(203, 1, {{"num_hidrometro", "B2"}, {"leitura_hidrometro", 1234}, {"Cod_veiculo", 4}, {"VeiculoKm", 12}});
    const PaginaOS p = LePaginaOS(req(), contas(), 1, "202403", 3, false);
    ASSERT_EQ(p.ordens.size(), 3);
    // Newest first, so the positions run against the order of insertion: 203 is at 0 and 201 at 2.
    const auto &c203 = p.ordens[0].celulas, &c202 = p.ordens[1].celulas, &c201 = p.ordens[2].celulas;
    EXPECT_EQ(QStringList(c201.begin(), c201.end()),
              (QStringList{"000201/2024-5", "VISTORIA D AGUA", "05/03/2024 ",
                           u8("Data Final de Execução: 08/03/2024  Início Execução: 07/03/2024 09:05h - Término "
                              "Execução: 10:00h"),
                           "EQUIPE: CAMPO, MEMBRO: ZE", "01:00", "A1 ", "000000", "-", "ABC1234", u8("NÃO"),
                           u8("OK (OBS: HOUVE RESÍDUO CONSUMO NA TROCA HIDR: 30M3)"), "URGENTE, NOTURNO",
                           u8("[se desejar exibir, clicar na opção abaixo]")}));
    EXPECT_EQ(c202[3], "");
    EXPECT_EQ(c202[4], "JOAO");
    EXPECT_EQ(c202[6], " - 20");
    EXPECT_EQ(c202[7], ""); // reading 0 without a meter
    EXPECT_EQ(c202[8], "L9");
    EXPECT_EQ(c202[9], "-");
    EXPECT_EQ(c202[10], "CANCELADA");
    // A reading of 1234 is padded to ten digits, while the zero reading of order 201, which has a
    // meter, gives six zeros.
    EXPECT_EQ(c203[7], "0000001234");
    EXPECT_EQ(c203[9], "ABC1234 12KM");
    EXPECT_TRUE(p.vistoria);
    EXPECT_EQ(p.ordens[2].supervisao, "09/03/2024 08:30 - " + QString("ANA").leftJustified(30) + "\rREFAZER\r");
    // The picture key is number, year and check digit written together: 201, 2024 and 5 give
    // 20120245.
    EXPECT_EQ(p.ordens[2].chaveImagem, 20120245LL);
}

// The services the closings used, by the request's state; the closing
// operators from the audit log.
TEST_F(PaginaOSConsulta, ServicesUsedAndClosingOperators)
{
    insere(req(), "Servico", {{"cod_servico", 1}, {"nome_servico", "MAO DE OBRA"}, {"tipo", "S"}, {"converte_hora", "S"}});
    insere(req(), "Servico", {{"cod_servico", 2}, {"nome_servico", "TUBO"}, {"tipo", "M"}, {"converte_hora", "N"}});
    for (qint32 n : {1, 2}) {
        reqOS(n, n == 1 ? 89 : 90);
        ordem(300 + n, n);
        auto linha = [&](int servico, int numOS, const char *qtde, const char *valor) {
            insere(req(), "Orcamento", {{"num_requerimento", n}, {"data_ref_requerimento", "202403"},
                                        {"cod_servico_e_outros", servico}, {"origem", 0}, {"num_os", numOS},
                                        {"ano_os", 2024}, {"qtde", qtde}, {"valor", valor}});
        };
        // Three lines for three cases: one of the request's own order, one of order 999, which is
        // not the request's, and one of service 3, which has no Servico row.
        linha(1, 300 + n, "1.5", "30");
        linha(2, 999, "3", "12.5");
        linha(3, 300 + n, "1", "7");
    }
    const PaginaOS a = LePaginaOS(req(), contas(), 1, "202403", 89, false);
    EXPECT_EQ(a.orcamento, QStringList{QString("S - MAO DE OBRA").leftJustified(30) + "    01:50" +
                                       QString("30,00").rightJustified(10)});
    // In state 89 the line of order 999 is left out, and service 3 is not listed but still counts:
    // 30 + 7 = 37.
    EXPECT_EQ(TextoTotalOS(a.total), "Vr. total : 37,00");
    const PaginaOS b = LePaginaOS(req(), contas(), 2, "202403", 90, false);
    EXPECT_EQ(b.orcamento.size(), 2);
    EXPECT_EQ(b.orcamento.value(1), QString("M - TUBO").leftJustified(30) + QString("3,00").rightJustified(9) +
                                        QString("12,50").rightJustified(10));
    // In state 90 the line of order 999 counts as well: 30 + 12.50 + 7 = 49.50, though only two
    // lines are listed.
    EXPECT_EQ(TextoTotalOS(b.total), "Vr. total : 49,50");

    // The audit row names the order in its text, 000301.2024-5. The operator is shown trimmed and
    // in capitals, the time without seconds; order 302 has no such row and gets a dash.
    insere(contas(), "auditoria", {{"operacao", 312}, {"Auditoria", "000301.2024-5"}, {"Id_operador", "maria "},
                                   {"Data_operacao", QDateTime(QDate(2024, 3, 9), QTime(14, 5, 30))}});
    const PaginaOS c = LePaginaOS(req(), contas(), 1, "202403", 89, true);
    EXPECT_EQ(c.ordens.front().celulas[13], "MARIA em 09/03/2024 14:05");
    EXPECT_EQ(LePaginaOS(req(), contas(), 2, "202403", 90, true).ordens.front().celulas[13], "-");
}

// Order 500 issued to requests 1, 2 and 5, on connections 3, 4 and 6; the
// exchange rows of connections 4 and 3 (written in that order): each
// request's page tells the residue of its own connection's exchange, none
// for connection 6.
TEST_F(PaginaOSConsulta, AnOrderNumberIssuedTwiceShowsItsOwnConnectionsMeterChange)
{
    // Has to come before the inserts: they store order 500 of 2024 three times, which a unique key
    // on number and year would refuse.
    tiraChaveOS(req());
    for (const auto &[numReq, ligacao] : {std::pair{1, 3}, std::pair{2, 4}, std::pair{5, 6}}) {
        reqOS(numReq, 3, 0, ligacao);
        ordem(500, numReq, {{"observacao", "OK"}});
    }
    // Connection 4 goes first so that taking whichever row matches the order number would give
    // request 1 a residue of 50 instead of its own 30.
    for (const auto &[ligacao, troca] : {std::pair{4, 150}, std::pair{3, 130}})
        insere(contas(), "DadosAdicionaisUsuario13",
               {{"Cod_Ligacao", ligacao}, {"Num_OS", 500}, {"Ano_OS", 2024}, {"LeituraAnt", 100},
                {"LeituraTroca", troca}, {"Situacao", "A"}, {"HidrometroAnt", ""}, {"HidrometroTroca", ""},
                {"Data_Proc", ""}});
    const auto residuo = [](int m3) { return u8("OK (OBS: HOUVE RESÍDUO CONSUMO NA TROCA HIDR: ") + QString::number(m3) + "M3)"; };
    const struct {
        qint32 numReq;
        QString observacao;
    } casos[] = {{1, residuo(30)}, {2, residuo(50)}, {5, "OK"}};
    for (const auto &c : casos) {
        const PaginaOS p = LePaginaOS(req(), contas(), c.numReq, "202403", 3, false);
        ASSERT_EQ(p.ordens.size(), 1) << c.numReq;
        EXPECT_EQ(p.ordens.front().celulas[11], c.observacao) << c.numReq;
    }
}

TEST_F(PaginaOSConsulta, PicturesBelongToTheirOrderByTheKeyInTheirName)
{
    // The key 12320245 is order 123, year 2024, digit 5, and must end at the 19th digit after
    // FOTO_. Whatever follows is ignored, as in the first and fourth names; in the second the key
    // sits one place too far left. The extension must be jpg in any case.
    const struct {
        const char *nome;
        bool pertence;
    } casos[] = {{"FOTO_00000001000123202451.JPG", true}, {"FOTO_00000000001232024511.jpg", false},
                 {"FOTO_0000000000012320245.jpg", true}, {"FOTO_0000000000012320245_1.Jpg", true},
                 {"FOTO_0000000000012320245.png", false}, {"FOTO_00000000ABCDEF20245.JPG", false},
                 {"FOTO_000000000001232024", false}};
    for (const auto &c : casos)
        EXPECT_EQ(ImagemDaOS(c.nome, 12320245LL), c.pertence) << c.nome;
}

// Through the window: the grid, the rejected first order, the pictures
// and their stepping, the refill with the closing operators.
TEST_F(PaginaOSConsulta, TheWindowShowsThePage)
{
    QTemporaryDir pasta;
    // Stores the temporary folder as the place of the pictures, so it must run before the window
    // opens.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_OS", 4, pasta.path());
    auto foto = [&](const QString &nome) {
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(Qt::red);
        ASSERT_TRUE(i.save(pasta.filePath(nome), "JPG"));
    };
    // Two pictures belong to order 402 and one to 401; the fourth has letters where the number
    // should be and belongs to none, hence the three expected below.
    foto("FOTO_0000000000040220245.jpg");
    foto("FOTO_0000000000040220245b.JPG");
    foto("FOTO_0000000000040120245.jpg");
    foto("FOTO_00000000000ABC20245.jpg");
    reqOS(4, 3);
    ordem(401, 4, {{"situacao", "4"}});
    ordem(402, 4, {{"situacao", "4"}, {"observacao", QString(40, 'X')}});
    insere(req(), "Servico", {{"cod_servico", 2}, {"nome_servico", "TUBO"}, {"tipo", "M"}});
    insere(req(), "Orcamento", {{"num_requerimento", 4}, {"data_ref_requerimento", "202403"}, {"cod_servico_e_outros", 2},
                                {"origem", 0}, {"num_os", 401}, {"ano_os", 2024}, {"qtde", "1"}, {"valor", "5"}});
    // Set up before the window opens, so that message boxes raised while it fills are counted too.
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000004.032024-1");
    // Orders 402 and 401, and an empty row below.
    EXPECT_EQ(j->Grade->item(0, 0)->text(), "000402/2024-5");
    EXPECT_EQ(j->Grade->item(1, 0)->text(), "000401/2024-5");
    EXPECT_EQ(j->Grade->item(2, 0)->text(), "");
    EXPECT_EQ(j->TxtSituacao->text(), "O.S. INDEFERIDA");
    EXPECT_EQ(j->LstOrcamento_OS->count(), 1);
    EXPECT_EQ(j->PnlValorTotal->text(), "Vr. total : 5,00");
    EXPECT_TRUE(j->SSTab1->isTabEnabled(2));
    EXPECT_EQ(j->quantidadeImagens(), 3);
    EXPECT_EQ(j->lblLegenda02->text(), "1 de 3");
    EXPECT_TRUE(j->imagemAtualCaminho().contains("40220245"));
    // An argument of 1 steps back and 0 steps forward. From the first of three, the three forward
    // steps below go to 2, to 3, and stay at 3.
    j->MostraImagem_OS(1); // before the first: kept
    EXPECT_EQ(j->imagemAtual(), 1);
    j->MostraImagem_OS(0);
    j->MostraImagem_OS(0);
    j->MostraImagem_OS(0); // past the last: kept
    EXPECT_EQ(j->imagemAtual(), 3);
    EXPECT_EQ(j->lblLegenda02->text(), "3 de 3");
    // The pictures follow the grid's order, so the last one is that of order 401, in the second
    // row.
    EXPECT_TRUE(j->imagemAtualCaminho().contains("40120245"));
    EXPECT_EQ(r.quantas(), 0);

    // A long observation is shown whole; a short cell of an order without
    // execution opens nothing.
    j->Grade_DblClick(0, 11);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString(40, 'X'));
    j->Grade_DblClick(0, 1);
    EXPECT_EQ(r.quantas(), 1);

    // Columns 0 to 12 only: column 13 holds the closing operator, the one cell the refill is meant
    // to change.
    const QStringList antes = [&] {
        QStringList t;
        for (int i = 0; i < j->Grade->rowCount(); ++i)
            for (int c = 0; c < 13; ++c)
                t << j->Grade->item(i, c)->text();
        return t;
    }();
    // Unchecking first makes each click turn the box on, so the page is refilled with operators
    // twice rather than switched on and off.
    for (int vez = 0; vez < 2; ++vez) {
        j->ck_exibeQuemBaixou->setChecked(false);
        j->ck_exibeQuemBaixou->click();
    }
    EXPECT_EQ(r.quantas(), 3); // the waiting message each time
    EXPECT_EQ(j->Grade->item(0, 13)->text(), "-");
    QStringList depois;
    for (int i = 0; i < j->Grade->rowCount(); ++i)
        for (int c = 0; c < 13; ++c)
            depois << j->Grade->item(i, c)->text();
    // Three rows of 13 cells: the two orders and the empty row below them, which would show an
    // order added twice by the refills.
    EXPECT_EQ(depois.mid(0, 3 * 13), antes.mid(0, 3 * 13));
    // Still one line after two refills: the list has to be emptied before it is filled again.
    EXPECT_EQ(j->LstOrcamento_OS->count(), 1);
    EXPECT_EQ(j->PnlValorTotal->text(), "Vr. total : 5,00");
}
