// The closing window's remote run: the rows of the remote work-order
// database it takes, the results it copies into the window, the closing it
// runs on each order, and what it leaves in both databases and in the
// critique report.

#include "baixa_commit_teste.h"
#include "common/digitos.h"
#include "common/fila_remota.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "orders/returns/execucao_remota.h"
#include "orders/returns/retorno_remoto.h"
#include "orders/supervision/situacao_os.h"
#include "platform/report/relatorio.h"
#include "schema/esquema.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

using namespace rq;
using namespace rqtest;

namespace {

const char *kCodRemoto100 = "1000320247"; // request 100, March 2024, check character 7

} // namespace

class RetornoRemoto : public CommitBaixa {
public:
    void SetUp() override
    {
        CommitBaixa::SetUp();
        schema::criaBancoAvulso(params, schema::Banco::Remoto, "REMOTO");
        remoto = outraConexao("REMOTO", {});
    }
    void TearDown() override
    {
        remoto.reset();
        CommitBaixa::TearDown();
    }
    // The remote database of the settings, and closings that need no hours.
    void configura()
    {
        r("CONTROLE", 1, "S");
        r("CONTROLE", 2, usaPostgres() ? params.pgHost : QString());
        r("CONTROLE", 3, "REMOTO");
        r("CONTROLE", 4, usaPostgres() ? params.pgUser : QString("clerk"));
        r("CONTROLE", 5, usaPostgres() ? params.pgPassword : QString("segredo"));
        r("CONTROLE", 7, "False");
        r("CONTROLE", 30, u8("NÃO"));
    }
    // A row the remote system finished.
    void linha(const QString &cod, const Campos &mais = {})
    {
        const Campos base{{"Cod_requerimento", cod},
                          {"dt_exportacao", dia(4, 3, 2024)},
                          {"dt_conclusao", dia(6, 3, 2024)},
                          {"dt_leitura_velq", kDataZeroServidor},
                          {"Dt_execucao", dia(6, 3, 2024)},
                          {"Observacao_os", "FEITO NO LOCAL"},
                          {"duracao", "02:00"}};
        // What `mais` names replaces the base value.
        Campos c = mais;
        std::copy_if(base.begin(), base.end(), std::back_inserter(c), [&](const auto &par) {
            return std::none_of(mais.begin(), mais.end(), [&](const auto &m) { return m.first == par.first; });
        });
        insere(*remoto, "ORDEM_SERVICO", c);
    }
    QStringList restantes()
    {
        QStringList l;
        for (const db::Row &x : remoto->query("SELECT Cod_requerimento FROM ORDEM_SERVICO ORDER BY Cod_requerimento"))
            l << x.text("Cod_requerimento");
        return l;
    }
    // Order 12 of request 100, scheduled for team 1, its request sent to the remote system.
    void ordemRemota(const Campos &maisTipo = {})
    {
        basico(maisTipo);
        cadastros();
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 1}, {"situacao", "A"}});
        insere(req(), "TempReqRemoto",
               {{"Num_requerimento", 100}, {"data_ref", kRef}, {"situacao", "E"}, {"Memo01", " "}, {"Memo02", " "}});
    }
    QString situacaoFila()
    {
        return req()
            .scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = 100 AND data_ref = ?", {kRef})
            .toString();
    }
    void botoesAtivos()
    {
        for (QPushButton *b : {janela->CmdAtualizar, janela->cmdReqRemoto, janela->cmdfinalizar, janela->cmdManual_1})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(janela->vBaixaReqRemoto);
    }
    QString relatorio() { return janela->RptReqRemoto().ultimoDocumento().texto(); }
    // A box answered Retry by default would loop for ever: a test that
    // shows more boxes than it should stops at once.
    static void limita(caixa::Roteiro &r)
    {
        r.aoMostrar([&r](const caixa::Registro &x) {
            if (r.quantas() > 20) {
                fprintf(stderr, "too many boxes, last: %s\n", qPrintable(x.texto));
                std::abort();
            }
        });
    }
    void material(int codigo, int tipo, const QString &descricao)
    {
        insere(contas(), "MaterialRedeRamal", {{"codigo", codigo}, {"Tipo", tipo}, {"Descricao", descricao}});
    }

    std::unique_ptr<db::Connection> remoto;
};

TEST(ChaveRemota, TheRequestKeyIsTheNumberThenTheMonthAndYear)
{
    struct Caso {
        const char *codigo;
        bool valida;
        qint32 num;
        const char *ref;
    };
    const Caso casos[] = {
        {"123052024X", true, 123, "202405"},
        {" 1000320247 ", true, 100, "202403"},
        {"40000122023A", true, 40000, "202312"}, // beyond 16 bits
        {"052024X", false, 0, ""},               // no number
        {"12313202407", false, 0, ""},           // month 13
        {"12A052024X", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Caso &c : casos) {
        const retorno::ChaveRemota k = retorno::ChaveCodRequerimento(c.codigo);
        EXPECT_EQ(k.valida, c.valida) << c.codigo;
        EXPECT_EQ(k.numRequerimento, c.num) << c.codigo;
        EXPECT_EQ(k.dataRef, c.ref) << c.codigo;
    }
    EXPECT_EQ(retorno::TextoNumericoRemoto(QVariant("2.5")), std::optional<QString>("2,5"));
    EXPECT_EQ(retorno::TextoNumericoRemoto(QVariant(" 12 ")), std::optional<QString>("12"));
    EXPECT_FALSE(retorno::TextoNumericoRemoto(QVariant("DOIS")));
    EXPECT_FALSE(retorno::TextoNumericoRemoto(QVariant()));
    EXPECT_EQ(retorno::LadoRemoto("LADO IMPAR"), "LADO IMPAR");
    EXPECT_EQ(retorno::LadoRemoto("DIREITA"), "DESCONHECIDO");
}

TEST_F(RetornoRemoto, WithoutConnectionSettingsTheRunStopsAtOnceWithTheWindowUsable)
{
    r("CONTROLE", 1, "S");
    r("CONTROLE", 7, "False");
    linha(kCodRemoto100);
    caixa::Roteiro roteiro;
    limita(roteiro);
    abre();
    janela->cmdReqRemoto_Click();
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.ultima().texto, u8("Conexão com servidor do requerimento remoto está inativa.\n"
                                          "Verifique os parâmetros da conexão.\nOperação cancelada."));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de Dados");
    botoesAtivos();
    EXPECT_EQ(restantes(), QStringList{kCodRemoto100});
    EXPECT_FALSE(janela->cmdReqRemoto->isHidden());

    // A database that cannot be opened: the translator tells, never with the password.
    r("CONTROLE", 3, "NAOEXISTE");
    r("CONTROLE", 5, "segredo123");
    roteiro.limpa();
    roteiro.responde(caixa::Cancel);
    janela->cmdReqRemoto_Click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_FALSE(roteiro.ultima().texto.contains("segredo123")) << roteiro.ultima().texto.toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("NAOEXISTE")) << roteiro.ultima().texto.toStdString();
    botoesAtivos();

    // Without the setting the window offers no remote run.
    fecha();
    r("CONTROLE", 1, "N");
    abre();
    EXPECT_TRUE(janela->cmdReqRemoto->isHidden());
}

TEST_F(RetornoRemoto, OnlyExportedConcludedAndUnreadRowsAreTaken)
{
    configura();
    ordemRemota();
    // Each one misses a condition: read already, read date missing, not concluded, not exported.
    linha("1000320241", {{"dt_leitura_velq", dia(7, 3, 2024)}});
    linha("1000320242", {{"dt_leitura_velq", QVariant()}});
    linha("1000320243", {{"dt_conclusao", QVariant()}});
    linha("1000320244", {{"dt_exportacao", QVariant()}});
    caixa::Roteiro roteiro;
    limita(roteiro);
    abre();
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Nenhum registro encontrado.")});
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Informacao);
    EXPECT_EQ(restantes().size(), 4);
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_EQ(situacaoFila(), "E");
    botoesAtivos();
}

// One order closed, one refused by the closing, one request without order:
// only the closed one leaves the remote table, and the report lists all three.
TEST_F(RetornoRemoto, AClosedRowLeavesTheRemoteTableAndTheOthersWaitWithTheirCritique)
{
    configura();
    ordemRemota();
    requerimento(200, 1);
    os(13, 200, {{"data_ref_requerimento", kRef}});
    requerimento(300, 1); // no order
    linha(kCodRemoto100, {{"NUM_HD", "A12B345678"}, {"leitura", 321}});
    // Order 13 has no team scheduled: the closing refuses it.
    linha("2000320249");
    linha("3000320245");
    caixa::Roteiro roteiro;
    limita(roteiro);
    roteiro.responde(caixa::No); // the report to the preview
    abre();
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                             u8("OS de requerimento remoto atualizadas!")}))
        << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(restantes(), (QStringList{"2000320249", "3000320245"}));
    EXPECT_EQ(situacaoOS(12), "3");
    EXPECT_EQ(situacaoOS(13), "0");
    EXPECT_EQ(situacaoFila(), "F");
    const db::Row os = req().query("SELECT * FROM OS WHERE num_os = 12 AND ano_os = ?", {kAno}).front();
    EXPECT_EQ(os.dateTime("data_os_executado").date(), QDate(2024, 3, 6));
    EXPECT_EQ(os.text("observacao").trimmed(), "FEITO NO LOCAL");
    EXPECT_EQ(os.text("num_hidrometro").trimmed(), "A12B345678");
    EXPECT_EQ(os.integer("leitura_hidrometro"), 321);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12 AND cod_equipe = 1"), 1);
    const QString texto = relatorio();
    EXPECT_TRUE(texto.contains(u8("OUTRAS CRÍTICAS\n"
                                  "000012.2024-3 | O.S. baixada com sucesso.\n"
                                  "000013.2024-3 | É necessário informar a data da execução e quem a executou.\n"
                                  ".    - | OS não encontrada para o requerimento 000300.032024.\n"
                                  "Quantidade: 3")))
        << texto.toStdString();
    // The window's own table is emptied for the next return.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM " + janela->vTabelaTemporaria), 0);
    botoesAtivos();
}

// A row whose closing is refused keeps what the run copied in the window:
// paving pairs, inspection answers and network data as the tabs show them.
TEST_F(RetornoRemoto, TheResultsGoIntoTheTabsTheOrderShows)
{
    configura();
    ordemRemota();
    tipo(2, {{"Tipo_OS", "02"}});
    requerimento(200, 2, {{"Cod_ligacao", 55}});
    ligacao(55);
    os(13, 200); // no team scheduled: the closing stops on it
    insere(req(), "OS_Adicional03", {{"num_os", 13}, {"ano_os", kAno}, {"Indice", 1}, {"Local", 1},
                                     {"TipoPiso", "ASFALTO"}, {"Dimensao01", "1"}, {"Dimensao02", "1"}});
    const char *perguntas[] = {"ENCONTROU VAZAMENTO ?", "COBRAR DESENTUPIMENTO ?", "DADOS LIGAÇÃO",
                               "LOCAL POSSUI CAIXA DE ESGOTO ?"};
    for (int i = 0; i < 4; ++i) {
        insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", i + 1}, {"Pergunta", u8(perguntas[i])}, {"Resp01", "SIM"},
                                         {"Resp02", u8("NÃO")}, {"TipoResp01", 1}, {"TipoResp02", 1}});
        insere(req(), "OS_Adicional08",
               {{"num_os", 13}, {"ano_os", kAno}, {"cod_CadVistoria", i + 1}, {"OrdemExibicao", i + 1}});
    }
    material(1, 4, "CALCADA");
    material(2, 4, "RUA");
    material(3, 1, "PVC");
    linha("2000320249", {{"Rua_tipo_piso", "ASFALTO"},
                         {"rua_dimens_comp1", "2.5"},
                         {"rua_dimens_larg1", "4"},
                         {"rua_dimens_comp2", "3"},
                         {"rua_dimens_larg2", QVariant()},
                         {"cal_tipo_piso", "CIMENTO"},
                         {"cal_dimens_comp1", "1.5"},
                         {"cal_dimens_larg1", "2"},
                         {"ind_vazamento", 2},
                         {"ind_cob_desentup", 1},
                         {"diametro_ligacao", "3/4"},
                         {"Material_ligacao", "PVC"},
                         {"exec_rd_agua_lado", "LADO IMPAR"},
                         {"exec_rd_agua_local", ""},
                         {"exec_rd_agua_dist", "2.5"},
                         {"exec_rd_agua_profund", "FUNDO"},
                         {"exec_rd_agua_material", "tubo de ferro fundido cinzento"},
                         {"exec_rm_agua_lado", "LADO PAR"},
                         {"exec_rm_agua_local", "ESQUERDO"},
                         {"exec_rm_agua_diam", "20"}});
    caixa::Roteiro roteiro;
    limita(roteiro);
    roteiro.responde(caixa::No);
    abre();
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(restantes(), QStringList{"2000320249"});
    EXPECT_EQ(janela->vNumOS, "00001320243");

    // The pair without width adds nothing; 2.5 x 4 adds 10,00 to the 1,00 loaded.
    QStringList dimensoes;
    for (int i = 0; i < janela->LstDimensoes->count(); ++i)
        dimensoes << janela->LstDimensoes->item(i)->text();
    EXPECT_EQ(dimensoes.size(), 3) << dimensoes.join("|").toStdString();
    EXPECT_EQ(dimensoes.value(1), u8("RUA     - ASFALTO                   -       2,50 x       4,00"));
    EXPECT_EQ(janela->TxtTotalRua->text(), "11,00");
    EXPECT_EQ(janela->TxtTotalCalcada->text(), "3,00");

    auto celula = [&](int linha, int coluna) {
        const QTableWidgetItem *it = janela->GradeVistoria->item(linha, coluna);
        return it ? it->text() : QString();
    };
    // Answer 2 is "any other value": column 4.
    EXPECT_EQ(celula(1, 2), "");
    EXPECT_EQ(celula(1, 4), "x");
    EXPECT_EQ(celula(2, 2), "x");
    EXPECT_EQ(celula(3, 2), "3/4");
    EXPECT_EQ(celula(3, 4), "PVC");
    // A null answer leaves the row as it was.
    EXPECT_EQ(celula(4, 2) + celula(4, 4), "");

    EXPECT_EQ(janela->CmbLado_Rede_Agua->currentText(), "LADO IMPAR");
    EXPECT_EQ(janela->CmbLoc_Rede_Agua->currentIndex(), 1);
    EXPECT_EQ(janela->TxtExtensao_Rede_Agua->text(), "2,5");
    EXPECT_EQ(janela->TxtProfundidade_Rede_Agua->text(), "");
    EXPECT_EQ(janela->CmbCod_RedeMat_agua->currentText().left(30).trimmed(), "TUBO DE FERRO FUNDID");
    EXPECT_EQ(contas().scalar("SELECT codigo FROM MaterialRedeRamal WHERE tipo = 1 AND descricao = ?",
                              {"TUBO DE FERRO FUNDID"}).toInt(), 4);
    EXPECT_EQ(janela->CmbLado_Ramal_Agua->currentText(), "DESCONHECIDO");
    EXPECT_EQ(janela->CmbRef_Ramal_Agua->currentText(), "ESQUERDO");
    EXPECT_EQ(janela->TxtDiametro_Ramal_Agua->text(), "20");
    botoesAtivos();
}

TEST_F(RetornoRemoto, AMaterialIsChosenFoundAgainOrAddedInCapitalsCutToTwenty)
{
    material(5, 0, "COBRE");
    material(9, 3, "MANILHA");
    caixa::Roteiro roteiro;
    limita(roteiro);
    abre();
    struct Caso {
        const char *descricao;
        bool resposta;
        const char *escolhida; // "" none
        int linhas;           // rows of kind 0 afterwards
    };
    const Caso casos[] = {
        {"COBRE", true, "COBRE", 1},
        {"   ", false, "", 1},
        {"tubo de polietileno de alta densidade", true, "TUBO DE POLIETILENO", 2},
        {"Tubo de Polietileno de", true, "TUBO DE POLIETILENO", 2}, // the same 20 characters: found again
    };
    for (const Caso &c : casos) {
        janela->CmbCod_RamalMat_agua->setCurrentIndex(-1);
        EXPECT_EQ(janela->VerificaMaterialRedeRamal(0, u8(c.descricao)), c.resposta) << c.descricao;
        EXPECT_EQ(janela->CmbCod_RamalMat_agua->currentText().left(30).trimmed(), c.escolhida) << c.descricao;
        EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM MaterialRedeRamal WHERE tipo = 0"), c.linhas) << c.descricao;
    }
    // The next code of the whole table.
    EXPECT_EQ(contas().scalar("SELECT codigo FROM MaterialRedeRamal WHERE descricao = 'TUBO DE POLIETILENO'").toInt(), 10);
    EXPECT_EQ(roteiro.quantas(), 0);

    struct Pavimento {
        const char *tipo, *piso, *comprimento, *largura;
        const char *rua, *calcada;
    };
    const Pavimento pavimentos[] = {
        {"RUA", "ASFALTO", "2.5", "4", "10,00", ""},
        {"RUA", "ASFALTO", "0", "4", "10,00", ""},
        {" ", "ASFALTO", "1", "1", "10,00", ""},
        {"CALÇADA", " ", "1", "1", "10,00", ""},
        {"CALÇADA", "PEDRA", "1.5", "2", "10,00", "3,00"},
        {"rua", "ASFALTO", "1000", "1", "1.010,00", "3,00"},
    };
    for (const Pavimento &p : pavimentos) {
        janela->AdicionaDimensaoPavimento(u8(p.tipo), p.piso, db::Dinheiro::deTexto(p.comprimento),
                                          db::Dinheiro::deTexto(p.largura));
        EXPECT_EQ(janela->TxtTotalRua->text(), p.rua) << p.tipo << " " << p.comprimento;
        EXPECT_EQ(janela->TxtTotalCalcada->text(), p.calcada) << p.tipo << " " << p.comprimento;
    }
    EXPECT_EQ(janela->LstDimensoes->count(), 3);
}

// The two databases share no transaction: a remote row that could not be
// deleted after its closing stays, and the next run closes the order again
// with the same results and deletes it.
TEST_F(RetornoRemoto, ARowLeftByAFailedDeleteIsClosedAgainAndDeletedByTheNextRun)
{
    configura();
    ordemRemota();
    linha(kCodRemoto100);
    caixa::Roteiro roteiro;
    limita(roteiro);
    abre();
    // Once the closing committed, the remote table is out of reach.
    auto finaliza = janela->ganchosCommit.FinalizaFilaReqRemoto;
    janela->ganchosCommit.FinalizaFilaReqRemoto = [&](qint32 num, const QString &ref) {
        finaliza(num, ref);
        remoto->exec("ALTER TABLE ORDEM_SERVICO RENAME TO ORDEM_SERVICO_X");
    };
    roteiro.responde(caixa::Cancel);
    janela->cmdReqRemoto_Click();
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("ORDEM_SERVICO", Qt::CaseInsensitive)) << roteiro.ultima().texto.toStdString();
    remoto->exec("ALTER TABLE ORDEM_SERVICO_X RENAME TO ORDEM_SERVICO");
    EXPECT_EQ(restantes(), QStringList{kCodRemoto100});
    EXPECT_EQ(situacaoOS(), "3");
    EXPECT_EQ(situacaoFila(), "F");
    botoesAtivos();

    janela->ganchosCommit.FinalizaFilaReqRemoto = finaliza;
    roteiro.limpa();
    roteiro.responde(caixa::No);
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                             u8("OS de requerimento remoto atualizadas!")}))
        << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(restantes().isEmpty());
    EXPECT_EQ(situacaoOS(), "3");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), 1);
    EXPECT_EQ(situacaoFila(), "F");
    EXPECT_TRUE(relatorio().contains("000012.2024-3 | O.S. baixada com sucesso.")) << relatorio().toStdString();
}

// An order the window refuses to load is not closed from what the window
// happens to hold: the row waits, the critique says so.
TEST_F(RetornoRemoto, AnOrderTheWindowRefusesIsNotClosed)
{
    configura();
    ordemRemota();
    // Raised by the accounts module while electronic returns are off: the window does not take it.
    req().exec("UPDATE OS SET tipo = 1 WHERE num_os = 12");
    linha(kCodRemoto100);
    caixa::Roteiro roteiro;
    limita(roteiro);
    roteiro.responde(caixa::OK).responde(caixa::No);
    abre();
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Número de OS não encontrado. Verifique...!"),
                                             u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                             u8("OS de requerimento remoto atualizadas!")}))
        << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(restantes(), QStringList{kCodRemoto100});
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_EQ(situacaoFila(), "E");
    EXPECT_TRUE(relatorio().contains(u8("000012.2024-3 | OS não liberada para baixa.\nQuantidade: 1")))
        << relatorio().toStdString();
    botoesAtivos();
}

// The supervisor changes the verdict of the order (and its request's state)
// on another workstation while the run closes it: before the closing holds
// the request, and while it holds it. One waits for the other (the request
// first on both sides), nothing is written twice, and the remote row and
// the queue row go exactly when the closing went through.
TEST_F(RetornoRemoto, AVerdictChangedElsewhereDuringTheRunIsNeitherDoubledNorLost)
{
    const char *antes[] = {"rq_rowid, \\* FROM Requerimento WHERE|FROM \\S*Requerimento WHERE .* FOR UPDATE",
                           "^INSERT INTO \\S*OS_EQUIPE"};
    for (const char *antesDe : antes) {
        SCOPED_TRACE(antesDe);
        recomeca();
        configura();
        ordemRemota();
        linha(kCodRemoto100);
        caixa::Roteiro roteiro;
        limita(roteiro);
        roteiro.responde(caixa::No);
        abre();
        SegundaEstacao b(params);
        auto mudou = supervisao::ResultadoSituacaoOS::OSNaoEncontrada;
        const Intercalado x = intercala(b, antesDe, [&] { janela->cmdReqRemoto_Click(); }, [&] {
            mudou = supervisao::MudaSituacaoOS(*estado().Conexao_Requerimento, 12, kAno,
                                               supervisao::OpcaoSituacaoOS::Indeferida, "x");
        });
        EXPECT_TRUE(x.parou);
        EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
        EXPECT_EQ(mudou, supervisao::ResultadoSituacaoOS::Alterada);
        // Once the closing holds the request, the change waits on either backend.
        if (antesDe == antes[1]) {
            EXPECT_TRUE(x.bEsperou);
        }
        EXPECT_EQ(roteiro.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                                 u8("OS de requerimento remoto atualizadas!")}))
            << roteiro.textos().join("|").toStdString();
        // The change came last either way; the closing went through only
        // when it did not find the change made since its load.
        EXPECT_EQ(situacaoOS(), "4");
        EXPECT_EQ(situacaoReq(), 4);
        const bool fechou = x.bEsperou;
        EXPECT_EQ(restantes(), fechou ? QStringList() : QStringList{kCodRemoto100});
        EXPECT_EQ(situacaoFila(), fechou ? "F" : "E");
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), fechou ? 1 : 0);
        EXPECT_TRUE(relatorio().contains(fechou ? u8("000012.2024-3 | O.S. baixada com sucesso.")
                                                : u8("000012.2024-3 | O.S baixada ou alterada em outra estação")))
            << relatorio().toStdString();
        EXPECT_EQ(req().transactionDepth(), 0);
        botoesAtivos();
    }
}

// A remote row holding a value of the wrong kind, or read from a table that
// lacks a column, closes nothing: the critique names the row, the column and
// what was expected; a column every row lacks stops the run in words.
TEST_F(RetornoRemoto, ARemoteRowThatCannotBeReadNamesItsColumnAndClosesNothing)
{
    struct Caso {
        const char *coluna;
        const char *valor; // nullptr: the column is dropped
        const char *critica;
    };
    const Caso casos[] = {
        {"Dt_execucao", "ontem", ", coluna Dt_execucao: era esperada uma data, veio \"ontem\"."},
        {"leitura", "doze", ", coluna leitura: era esperado um número inteiro, veio \"doze\"."},
        {"Observacao_os", nullptr, ": era esperada a coluna Observacao_os na tabela ORDEM_SERVICO, que não existe."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.coluna);
        recomeca();
        configura();
        ordemRemota();
        if (c.valor && usaPostgres())
            remoto->exec(QString("ALTER TABLE ORDEM_SERVICO ALTER COLUMN %1 TYPE varchar(40) USING %1::text").arg(c.coluna));
        linha(kCodRemoto100, c.valor ? Campos{{c.coluna, c.valor}} : Campos{});
        if (!c.valor)
            remoto->exec(QString("ALTER TABLE ORDEM_SERVICO DROP COLUMN %1").arg(c.coluna));
        caixa::Roteiro roteiro;
        limita(roteiro);
        roteiro.responde(caixa::No);
        abre();
        janela->cmdReqRemoto_Click();
        EXPECT_EQ(roteiro.textos(), (QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                                 u8("OS de requerimento remoto atualizadas!")}))
            << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(relatorio().contains(u8("000012.2024-3 | Requerimento remoto 1000320247") + u8(c.critica) +
                                         "\nQuantidade: 1"))
            << relatorio().toStdString();
        EXPECT_EQ(restantes(), QStringList{kCodRemoto100});
        EXPECT_EQ(situacaoOS(), "0");
        EXPECT_EQ(situacaoFila(), "E");
        botoesAtivos();
    }

    fecha();
    remoto->exec("ALTER TABLE ORDEM_SERVICO DROP COLUMN dt_conclusao");
    caixa::Roteiro roteiro;
    limita(roteiro);
    abre();
    janela->cmdReqRemoto_Click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Banco do requerimento remoto: era esperada a coluna dt_conclusao na "
                                               "tabela ORDEM_SERVICO, que não existe.\nOperação cancelada.")});
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(restantes(), QStringList{kCodRemoto100});
    EXPECT_EQ(situacaoOS(), "0");
    botoesAtivos();
}

// A remote row's results as a value, without a window: only the parts the
// order's tabs show are read, so a column that cannot be read in a part not
// shown stops nothing.
TEST_F(RetornoRemoto, ARowsResultsAreReadAsAValueOfThePartsTheOrderShows)
{
    linha(kCodRemoto100, {{"NUM_HD", "H77"},
                          {"leitura", 42},
                          {"Rua_tipo_piso", "ASFALTO"},
                          {"rua_dimens_comp1", "2.5"},
                          {"rua_dimens_larg1", "4"},
                          {"rua_dimens_comp2", "3"},
                          {"ind_vazamento", 0},
                          {"ind_caixa_esgoto", 0},
                          {"diametro_ligacao", "3/4"},
                          {"exec_rd_agua_lado", "LADO PAR"},
                          {"exec_rd_agua_dist", "2.5"},
                          {"exec_rm_esg_material", "PVC"}});
    const db::Rows linhas = retorno::LinhasRemotas(*remoto);
    ASSERT_EQ(linhas.size(), 1);
    struct Caso {
        const char *nome;
        retorno::PartesRemotas partes;
        int pavimentos, respostas;
        bool rede;
    };
    const Caso casos[] = {
        {"the general results only", {}, 0, 0, false},
        {"paving", {true, {}, false}, 1, 0, false},
        {"inspection, a question twice",
         {false, {"ENCONTROU VAZAMENTO ?", u8("DADOS LIGAÇÃO"), "LOCAL POSSUI CAIXA DE ESGOTO ?", "ENCONTROU VAZAMENTO ?"},
          false},
         0, 4, false},
        {"network", {false, {}, true}, 0, 0, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const retorno::ResultadosRemotos r = retorno::LeResultadosRemotos(linhas[0], c.partes);
        EXPECT_EQ(r.execucao.date(), QDate(2024, 3, 6));
        EXPECT_EQ(r.hidrometro, "H77");
        EXPECT_EQ(r.leitura, 42);
        EXPECT_EQ(r.observacao, "FEITO NO LOCAL");
        ASSERT_EQ(r.pavimentos.size(), c.pavimentos);
        if (c.pavimentos) {
            EXPECT_EQ(r.pavimentos[0].tipo, "RUA");
            EXPECT_EQ(r.pavimentos[0].comprimento, db::Dinheiro::deTexto("2.5"));
        }
        ASSERT_EQ(r.vistoria.size(), c.respostas);
        if (c.respostas) {
            // Answer 0 marks column 2 of the leak question, column 4 of the sewer box's.
            EXPECT_EQ(r.vistoria[0].coluna, 2);
            EXPECT_EQ(r.vistoria[1].texto, "3/4");
            EXPECT_EQ(r.vistoria[3].pergunta, "LOCAL POSSUI CAIXA DE ESGOTO ?");
            EXPECT_EQ(r.vistoria[3].coluna, 4);
        }
        EXPECT_EQ(r.blocos[0].lado.has_value(), c.rede);
        if (c.rede) {
            EXPECT_EQ(*r.blocos[0].lado, "LADO PAR");
            EXPECT_EQ(r.blocos[0].distancia, "2,5");
            EXPECT_FALSE(r.blocos[0].material);
            EXPECT_EQ(r.blocos[3].material, "PVC");
        }
    }
    // A width the row cannot give stops the read only where paving is shown.
    remoto->exec("DELETE FROM ORDEM_SERVICO");
    if (usaPostgres())
        remoto->exec("ALTER TABLE ORDEM_SERVICO ALTER COLUMN rua_dimens_larg1 TYPE varchar(40) USING "
                     "rua_dimens_larg1::text");
    linha(kCodRemoto100, {{"Rua_tipo_piso", "ASFALTO"}, {"rua_dimens_comp1", "2"}, {"rua_dimens_larg1", "largo"}});
    const db::Row l = retorno::LinhasRemotas(*remoto).value(0);
    EXPECT_NO_THROW(retorno::LeResultadosRemotos(l, {}));
    EXPECT_THROW(retorno::LeResultadosRemotos(l, {true, {}, false}), retorno::ValorRemotoInvalido);
}

// The run as a routine of the returns, without a window: the order's
// closing is its caller's, everything around it the run's. Three rows each
// time: a code that names no request, order 12's, a request without order.
TEST_F(RetornoRemoto, TheRunDecidesEachRowAroundItsCallersClosing)
{
    using R = retorno::ResultadoFechoRemoto;
    struct Caso {
        const char *nome;
        bool liberada;
        R fecho;
        Campos mais; // of order 12's row
        QStringList restantes;
        const char *fila;
        bool chegaAoFim; // the print and the end message
        const char *critica; // order 12's line
        int fechos;
    };
    const char *invalido = "052024X", *semOS = "3000320245";
    const Caso casos[] = {
        {"closed", true, R::Fechada, {}, {invalido, semOS}, "F", true, "", 1},
        {"left open", true, R::Pendente, {}, {invalido, kCodRemoto100, semOS}, "E", true, "", 1},
        {"not released", false, R::Fechada, {}, {invalido, kCodRemoto100, semOS}, "E", true,
         "000012.2024-3 | OS não liberada para baixa.", 0},
        {"a value that cannot be read", true, R::Fechada, {{"leitura", "doze"}}, {invalido, kCodRemoto100, semOS}, "E",
         true, "000012.2024-3 | Requerimento remoto 1000320247, coluna leitura: era esperado um número inteiro, veio "
               "\"doze\".",
         0},
        {"given up", true, R::Desiste, {}, {invalido, kCodRemoto100, semOS}, "E", false, "", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        configura();
        ordemRemota();
        requerimento(300, 1);
        if (usaPostgres() && !c.mais.empty())
            remoto->exec("ALTER TABLE ORDEM_SERVICO ALTER COLUMN leitura TYPE varchar(40) USING leitura::text");
        linha(invalido);
        linha(kCodRemoto100, c.mais);
        linha(semOS);
        caixa::Roteiro roteiro;
        limita(roteiro);
        roteiro.responde(caixa::No);
        EstadoBaixa e;
        e.vUsaReqRemoto = true;
        rpt::Relatorio relatorio;
        QStringList carregadas;
        int fechos = 0;
        retorno::FechoRemoto f;
        f.carrega = [&](const QString &chave) -> std::optional<retorno::PartesRemotas> {
            carregadas << chave;
            EXPECT_TRUE(e.vBaixaReqRemoto);
            if (!c.liberada)
                return std::nullopt;
            return retorno::PartesRemotas{};
        };
        f.fecha = [&](const retorno::ResultadosRemotos &r) {
            ++fechos;
            EXPECT_EQ(r.observacao, "FEITO NO LOCAL");
            EXPECT_EQ(r.execucao.date(), QDate(2024, 3, 6));
            return c.fecho;
        };
        retorno::ExecutaRetornoRemoto(e, req(), relatorio, f);
        EXPECT_FALSE(e.vBaixaReqRemoto);
        EXPECT_EQ(carregadas, QStringList{"00001220243"});
        EXPECT_EQ(fechos, c.fechos);
        EXPECT_EQ(restantes(), c.restantes);
        EXPECT_EQ(situacaoFila(), c.fila);
        const QStringList fim{u8("Deseja enviar o arquivo de impressão direto para a impressora?"),
                              u8("OS de requerimento remoto atualizadas!")};
        EXPECT_EQ(roteiro.textos(), c.chegaAoFim ? fim : QStringList()) << roteiro.textos().join("|").toStdString();
        if (c.chegaAoFim) {
            const QString texto = relatorio.ultimoDocumento().texto();
            for (const QString &l : {u8("- | Código de requerimento remoto inválido: 052024X"),
                                     u8(".    - | OS não encontrada para o requerimento 000300.032024."), u8(c.critica)})
                EXPECT_TRUE(texto.contains(l)) << l.toStdString() << "\n" << texto.toStdString();
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM " + e.vTabelaTemporaria), 0);
        }
        EXPECT_EQ(situacaoOS(), "0"); // the caller's closing wrote nothing here
        Trata_TabelaTemp(false, false, e.vTabelaTemporaria);
    }
}
