#include "common/caixa.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "platform/db/reserva.h"
#include "harness/chave_os.h"
#include "harness/espera.h"
#include "harness/intercalacao.h"
#include "support/tools/cancela_periodo.h"
#include "harness/textos.h"
#include "transfer/frmdadosparacontaseconsumo.h"
#include "transfer/frmdadosparacontaseconsumotransf.h"
#include "transfer/registra.h"
#include "transfer/relatoriotransf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

const QString kRefR = "202403";

} // namespace

class RelatorioTransf : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
    }
    void TearDown() override
    {
        if (FrmDadosParaContaseConsumo *f = FrmDadosParaContaseConsumo::aberta())
            delete f;
        RegrasTeste::TearDown();
    }
    void controleR(int nivel)
    {
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", QString::number(nivel)},
                {"OS_divide_natureza", "N"}, {"Tipo_Rota_Leit", "1"}});
        contas().exec("UPDATE UltNum_ligacao SET num_ligacao = 100 WHERE indice = 1");
    }
    // A request type: kind, bill, orders, what the transfer does with it.
    void tipoR(int cod, int kind, const char *conta = "N", const char *os = "N", const char *informa = "T")
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", kind}, {"emite_Conta", conta}, {"emite_os", os},
                {"Informa_Contas_e_Consumo", informa}, {"Descricao", "TIPO " + QString::number(cod) + "  "},
                {"cod_servicoCC", 0}});
    }
    void pedidoR(qint32 num, int tipo, int situacao, qint32 cod = 0, const char *arq = "N", int cobranca = 0,
                 int parcelas = 1)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefR}, {"tipo_requerimento", tipo},
                {"Situacao", situacao}, {"Cod_ligacao", cod}, {"ArqGeradoContasConsumo", arq}, {"dv_requerimento", 7},
                {"observacaoReq", ""}, {"Tipo_Cobranca", cobranca}, {"parcelas", parcelas},
                {"data_requerimento", dia(5, 3, 2024)}, {"nome_requerente", "REQUERENTE " + QString::number(num)}});
    }
    void ordemR(qint32 num, qint32 numOS, const char *situacao, const char *natureza, const QVariant &termino = {},
                const char *hidr = "", int leitura = 0, const char *diam = "")
    {
        insere(req(), "OS",
               {{"num_os", numOS}, {"ano_os", 2024}, {"num_requerimento", num}, {"data_ref_requerimento", kRefR},
                {"situacao", situacao}, {"natureza", natureza}, {"data_os_termino", termino},
                {"num_hidrometro", hidr}, {"leitura_hidrometro", leitura}, {"Diametro_Hidr", diam}});
    }
    void orcamentoR(qint32 num, int serv, int origem, qint32 numOS, const char *valor)
    {
        insere(req(), "Orcamento",
               {{"num_requerimento", num}, {"data_ref_requerimento", kRefR}, {"cod_servico_e_outros", serv},
                {"origem", origem}, {"num_os", numOS}, {"ano_os", 2024}, {"valor_parcelado", valor}});
    }
    void servicoR(int cod, const char *contabil, const char *descricao = nullptr)
    {
        insere(req(), "Servico", {{"cod_servico", cod}, {"cod_contabil", contabil}, {"nome_servico", "S"}});
        if (descricao)
            insere(req(), "Cod_Contabil", {{"Cod_contabil", QString(contabil).trimmed()}, {"Descricao", descricao}});
    }
    void contaEmAberto(qint32 num)
    {
        insere(req(), "Espelho_conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", kRefR}, {"Tipo", 5}, {"Indice", 1},
                {"valor", "10"}, {"situacao", "0"}});
    }
    QString marcaR(qint32 num)
    {
        const db::Rows r = req().query("SELECT Situacao, ArqGeradoContasConsumo, Data_CadContasConsumo FROM "
                                       "Requerimento WHERE num_requerimento = ?",
                                       {num});
        return r.front().text("Situacao") + "|" + r.front().text("ArqGeradoContasConsumo") + "|" +
               (r.front().dateTime("Data_CadContasConsumo").date() == QDate::currentDate() ? "hoje" : "-");
    }
    QStringList linhasTemp()
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM TemporarioReq2 ORDER BY Indice"))
            out << QStringList{r.text("Indice"),  r.text("Campo01"), r.text("Campo02"),
                               r.text("campo03"), r.text("Campo04"), r.text("campo05"),
                               r.text("Campo06"), db::Dinheiro::deVariant(r.value("valor01")).texto(),
                               r.text("valor06"), r.text("valor11")}
                       .join("|");
        return out;
    }
    QStringList auditoriasR(const char *operacao)
    {
        QStringList out;
        for (const db::Row &r :
             contas().query("SELECT Auditoria FROM auditoria WHERE operacao = ?", {QString(operacao).toInt()}))
            out << r.text("Auditoria");
        return out;
    }
    // The report's lines below its page header.
    static QString corpo(const QString &dump)
    {
        const int i = int(dump.indexOf("Emitido em "));
        return i < 0 ? dump : dump.mid(dump.indexOf('\n', i) + 1);
    }
};

// Every item of a registration change reads as the accounts staff
// register it; items that give nothing leave no separator behind.
TEST_F(RelatorioTransf, TheChangeDescriptionReadsEachItemAsTheAccountsStaffRegisterIt)
{
    insere(contas(), "Logradouro", {{"cod_logradouro", 12}, {"tipo", "RUA "}, {"nome_logradouro", "DAS FLORES "}});
    insere(contas(), "Servico", {{"cod_servico", 7}, {"nome_servico", "TAXA DE LIXO "}});
    insere(contas(), "Convenio", {{"codconvenio", 3}, {"descricao", "TARIFA SOCIAL"}});
    struct Caso {
        int tipo;
        const char *valor;
        const char *texto;
    };
    const Caso casos[] = {
        {1, "MARIA DA SILVA ", "NOME: MARIA DA SILVA "},
        {2, "0012001200AP 3", "END. DO IMÓVEL: RUA DAS FLORES, 00120 0AP 3"},
        {2, "9999001200AP 3", ""},
        {3, "0012000450", "END. DA CORRESP.: RUA DAS FLORES, 00045 0"},
        {3, "9999000450", "END. DA CORRESP.:  "},
        {4, " PAGA EM DIA ", "OBS. CONTA: PAGA EM DIA"},
        {5, "00101002000030000400005", "ECONOMIA: DOM. 001-01 COM. 002-00 IND. 003-00 PÚB. 004-00 OUT. 005-"},
        {6, "10-", "VENC.: DIA 10 MÊS ANTERIOR"},
        {6, "15+ ", "VENC.: DIA 15 MÊS POSTERIOR"},
        {6, "20", "VENC.: DIA 20 MÊS CORRENTE"},
        {7, " 3333-4444 ", "TELEFONE: 3333-4444"},
        {8, "12345", "RG: 12345"},
        {9, "A123", "HIDR.: A123"},
        {10, "1", "SERVIÇO: ÁGUA"},
        {10, "2", "SERVIÇO: ÁGUA E ESGOTO"},
        {10, "3", "SERVIÇO: ESGOTO"},
        {11, "2", "TIPO COBR.: 2"},
        {12, "CAO BRAVO", "OBS. LEIT.: CAO BRAVO"},
        {13, "00701099  002", "SERV. ADICONAL: TAXA DE LIXO - 701"},
        {14, "JOAO", "PROPRIETÁRIO: JOAO"},
        {15, "111", "CIC: 111"},
        {16, "222", "CNPJ: 222"},
        {17, "01/01/25003#02/02/26004#", "CONVÊNIO: 01/01/25 TARIFA SOCIAL, 02/02/26 "},
        {17, "", "CONVÊNIO: CANCELADO"},
        {18, "30", "PRAZO CORTE: 30"},
        {19, "0", "ENTREGA DA CONTA: Normal (na própria rota)"},
        {19, "1", "ENTREGA DA CONTA: Retida (em outra rota)"},
        {19, "2", "ENTREGA DA CONTA: via Correio"},
        {19, "3", "ENTREGA DA CONTA: via Internet"},
        {19, "4", ""},
        {39, " S ", "COBRAR TAXA DE RESÍDIO: S"},
        {20, "X", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DescricaoAlteracao({{c.tipo, u8(c.valor)}}), u8(c.texto)) << c.tipo << " " << c.valor;

    EXPECT_EQ(DescricaoAlteracao({{1, "ANA"}, {2, "9999"}, {7, "9999-0000"}}), "NOME: ANA - TELEFONE: 9999-0000");
    EXPECT_EQ(DescricaoAlteracao({{19, "2"}, {13, "007AB"}, {39, "N"}}),
              u8("ENTREGA DA CONTA: via Correio - SERV. ADICIONAL: TAXA DE LIXO - 7AB - COBRAR TAXA DE RESÍDIO: N"));
}

// The lines of a print: one per request and accounting code, budget items
// of one code added up, a request without billable items on one line of
// its own, and every column as the accounts staff read it.
TEST_F(RelatorioTransf, LinesAddUpPerAccountingCodeAndCarryTheRequestsWork)
{
    controleR(0);
    tipoR(20, 2, "N", "S");
    tipoR(21, 3);
    tipoR(22, 0);
    tipoR(23, 1);
    servicoR(5, "4.1.1", "LIGACAO DE AGUA E OUTRAS RECEITAS DE SERVICO");
    servicoR(6, "4.1.1");
    servicoR(8, "4.1.9");
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA "}});
    insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "ESGOTO"}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 1}, {"descricao", "RAMAL CURTO "}});
    insere(req(), "OS_CadClassif", {{"cod_classif", 2}, {"descricao", "PASSEIO"}});

    // 1: two done orders and an inspection; three items of one code, one
    // of another, one of an order not done.
    pedidoR(1, 20, 5, 77, "S", 1);
    ordemR(1, 10, "1", "VISTORIA DE LIGACAO", dia(9, 3, 2024), "INSP", 5, "9");
    ordemR(1, 11, "1", "TROCA DE HIDROMETRO", dia(10, 3, 2024), " Y123 ", 42, " 3/4 ");
    ordemR(1, 12, "3", "CORTE", dia(12, 3, 2024), "", 7);
    ordemR(1, 13, "0", "LIGACAO", {}, "NAOFEITA", 99, "1");
    insere(req(), "OS_Classif", {{"cod_classif", 2}, {"num_os", 11}, {"ano_os", 2024}});
    insere(req(), "OS_Classif", {{"cod_classif", 1}, {"num_os", 13}, {"ano_os", 2024}});
    insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefR}, {"cod_tipo_ligacao", 2}});
    insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 1}, {"data_ref_requerimento", kRefR}, {"cod_tipo_ligacao", 1}});
    orcamentoR(1, 5, 0, 11, "10.50");
    orcamentoR(1, 6, 0, 12, "2.25");
    orcamentoR(1, 8, 0, 12, "1");
    orcamentoR(1, 5, 0, 13, "100"); // order not done
    orcamentoR(1, 5, 1, 0, "0.25");  // charged in instalments: not here (1 instalment)
    // 2: nothing billable; 3: an order without request with nothing; 4: a
    // change whose text runs past 500 characters; 5: a connection request
    // charged at once.
    pedidoR(2, 20, 5, 77, "S", 1);
    orcamentoR(2, 5, 0, 99, "3");
    pedidoR(3, 21, 5);
    pedidoR(4, 22, 5, 78);
    QString longo;
    for (int i = 0; i < 60; ++i)
        longo += QString("N%1").arg(i, 9, 10, QChar('0'));
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 7}, {"num_requerimento", 4}, {"data_ref_requerimento", kRefR}, {"alteracao", "55"}});
    insere(req(), "Requerimento_AltCad", {{"Tipo_AltCad", 1}, {"num_requerimento", 4}, {"data_ref_requerimento", kRefR}, {"alteracao", longo}});
    pedidoR(5, 23, 5, 0, "S", 3);
    orcamentoR(5, 8, 2, 0, "7.5");

    ImpressaoTransf imp;
    ASSERT_TRUE(imp.BloqTemporario(true));
    const QVector<LinhaTransf> linhas =
        imp.Imprimir_PreparaArquivo(req().query("SELECT * FROM Requerimento ORDER BY num_requerimento"));
    ASSERT_FALSE(imp.vInterrompido);
    EXPECT_TRUE(imp.vArquivoPreparado);
    imp.Grava_TemporarioReq2(linhas);
    const QString tipos = "AGUA, ESGOTO - PASSEIO, RAMAL CURTO";
    const QString hidr = QString("Y123").leftJustified(15) + "000000007" + "3/4";
    const QString semHidr = QString(15, ' ') + "000000000";
    const QString semCodigo = QString("---").leftJustified(25);
    const QString naoAchado = QString("4.1.9").leftJustified(25) + u8("CÓD. NÃO ENCONTRADO");
    EXPECT_EQ(linhasTemp(),
              (QStringList{
                  "0000000001|0000012024034.1.1|202403|" + hidr + "|" + QString("4.1.1").leftJustified(25) +
                      "LIGACAO DE AGUA E OUTRAS |12/03/2024|" + tipos + "|12.75|1|2",
                  "0000000003|0000012024034.1.9|202403|" + hidr + "|" + naoAchado + "|12/03/2024|" + tipos + "|1.00|1|2",
                  "0000000004|000002202403---|202403|" + semHidr + "|" + semCodigo + "|05/03/2024|TIPO 20|0.00|2|2",
                  "0000000006|000004202403---|202403|" + semHidr + "|" + semCodigo + "|05/03/2024|TIPO 22|0.00|4|4",
                  "0000000007|0000052024034.1.9|202403|" + semHidr + "|" + naoAchado + "|05/03/2024|TIPO 23|7.50|5|1",
              }));
    // The change, cut into its four columns.
    const db::Row alt = req().query("SELECT * FROM TemporarioReq2 WHERE valor06 = 4").front();
    const QString texto = "NOME: " + longo;
    EXPECT_EQ(alt.text("Campo07"), texto.mid(0, 150));
    EXPECT_EQ(alt.text("campo08"), texto.mid(150, 100));
    EXPECT_EQ(alt.text("Campo09"), texto.mid(250, 150));
    EXPECT_EQ(alt.text("campo10"), texto.mid(400, 100));
    const db::Row um = req().query("SELECT * FROM TemporarioReq2 WHERE valor06 = 1").front();
    EXPECT_EQ(um.text("Campo07"), " ");
    EXPECT_EQ(um.text("campo10"), " ");

    // Kinds left out by the print's boxes give no line (their attempts
    // still count).
    imp.ChkReqDiversos = false;
    const QVector<LinhaTransf> sem =
        imp.Imprimir_PreparaArquivo(req().query("SELECT * FROM Requerimento ORDER BY num_requerimento"));
    ASSERT_EQ(sem.size(), 2);
    EXPECT_EQ(sem[0].Indice, "0000000006");
}

// Order number 11 issued to request 2 (still open) and then to request 1
// (done): request 1's budget line of its order is charged by its own
// order's state.
TEST_F(RelatorioTransf, ABudgetLineOfAnOrderNumberIssuedTwiceGoesByItsOwnRequestsOrder)
{
    tiraChaveOS(req());
    controleR(0);
    tipoR(20, 2, "N", "S");
    servicoR(5, "4.1.1", "LIGACAO");
    pedidoR(2, 20, 5, 78, "S", 1);
    ordemR(2, 11, "0", "TROCA DE HIDROMETRO");
    pedidoR(1, 20, 5, 77, "S", 1);
    ordemR(1, 11, "1", "TROCA DE HIDROMETRO", dia(10, 3, 2024));
    orcamentoR(1, 5, 0, 11, "10.50");
    ImpressaoTransf imp;
    ASSERT_TRUE(imp.BloqTemporario(true));
    const QVector<LinhaTransf> linhas =
        imp.Imprimir_PreparaArquivo(req().query("SELECT * FROM Requerimento WHERE num_requerimento = 1"));
    ASSERT_FALSE(imp.vInterrompido);
    imp.Grava_TemporarioReq2(linhas);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TemporarioReq2"), 1);
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT valor01 FROM TemporarioReq2")).texto(), "10.50");
}

// Missing data stops the whole print with its message.
TEST_F(RelatorioTransf, AMissingTypeOrServiceStopsThePrint)
{
    tipoR(20, 2);
    pedidoR(1, 20, 5, 77, "S", 3);
    orcamentoR(1, 15, 1, 0, "5");
    pedidoR(2, 98, 5);
    ImpressaoTransf imp;
    {
        caixa::Roteiro r;
        EXPECT_TRUE(imp.Imprimir_PreparaArquivo(req().query("SELECT * FROM Requerimento WHERE num_requerimento = 1"))
                        .isEmpty());
        EXPECT_EQ(r.textos(), QStringList{u8("Serviço 015 não encontrado. Verifique...!")});
        EXPECT_TRUE(imp.vInterrompido);
    }
    imp.limpaEstado();
    caixa::Roteiro r;
    EXPECT_TRUE(imp.Imprimir_PreparaArquivo(req().query("SELECT * FROM Requerimento WHERE num_requerimento = 2")).isEmpty());
    EXPECT_EQ(r.textos(), QStringList{u8("Tipo de requerimento 98 não cadastrado. Verifique...!")});
    EXPECT_TRUE(imp.vInterrompido);
    // The work table is only written under its hold.
    EXPECT_ANY_THROW(imp.Limpar_TemporarioReq2());
}

namespace {

// The transfer screen open, its printer writing into a PDF file.
FrmDadosParaContaseConsumo *telaTransf(const QString &pdf = {})
{
    estado().ImpressoraArquivo = pdf;
    return FrmDadosParaContaseConsumo::Abre();
}

} // namespace

class ImpressaoTela : public RelatorioTransf {
protected:
    // Requests not yet printed of every sort, and one printed yesterday.
    void pedidosParaImprimir()
    {
        tipoR(30, 2, "S", "N");
        tipoR(31, 2, "N", "S");
        tipoR(32, 0);
        tipoR(33, 2, "N", "N", "N");
        tipoR(34, 1, "N", "S");
        pedidoR(1, 30, 1);         // bill not paid
        contaEmAberto(1);
        pedidoR(2, 30, 1);         // no bill: due
        pedidoR(3, 31, 3);         // work not done
        pedidoR(4, 31, 4, 0, "X"); // held: keeps its mark
        pedidoR(5, 32, 4, 78);     // a kind the print leaves out
        pedidoR(6, 33, 4);         // a type the accounts are not told of
        pedidoR(7, 34, 4);         // a connection request
        insere(req(), "Pedido_Ligacao",
               {{"Num_requerimento", 7}, {"Data_ref_requerimento", kRefR}, {"num_pedido", 31}, {"ano_pedido", 2024},
                {"dv_pedido", 2}, {"nome_usuario", "JOSE"}, {"Economias", "001000003000000000000000000000"},
                {"hidrometro", "H77"}});
        pedidoR(8, 30, 5, 0, "S"); // printed yesterday
        insere(contas(), "Municipio", {{"cod_municipio", 1}, {"nome_municipio", "CIDADE"}});
        insere(contas(), "Localidade", {{"cod_localidade", 1}, {"cod_municipio", 1}});
        insere(contas(), "Bairro", {{"cod_bairro", 4}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "Logradouro",
               {{"cod_logradouro", 12}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"}, {"cod_bairro", 4}});
        req().exec("UPDATE Requerimento SET end_servico = 12, end_num_servico = 1030 WHERE num_requerimento = 2");
        req().exec("UPDATE Requerimento SET Tipo_Cobranca = 3, Cod_ligacao = 12345 WHERE num_requerimento = 4");
        servicoR(5, "4.1.1", "LIGACAO DE AGUA");
        orcamentoR(4, 5, 1, 0, "1234.5");
        req().exec("UPDATE Requerimento SET Data_CadContasConsumo = ? WHERE num_requerimento = 8", {hojeMais(-1)});
    }
    QString requerimentos()
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM Requerimento ORDER BY num_requerimento")) {
            QStringList v;
            for (int i = 0; i < r.size(); ++i)
                v << r.at(i).toString();
            out << v.join(",");
        }
        return out.join("\n");
    }
    QString imprime(FrmDadosParaContaseConsumo *f, QRadioButton *opcao, int resposta = caixa::Yes)
    {
        caixa::Roteiro r;
        r.responde(resposta);
        opcao->setChecked(true);
        f->CmdImprimir->click();
        caixas = r.textos();
        return corpo(f->impressao.RptPrint.ultimoDocumento().texto());
    }
    // The control the marking reads, and types 40 and 41 (the report lists
    // 40 first).
    void tiposParaCancelar()
    {
        controleR(0);
        contas().exec("UPDATE Controle SET OS_divide_natureza = 'X'");
        tipoR(40, 2);
        tipoR(41, 2);
    }
    // The print's marking stops before its look at a request's orders while
    // a period cancellation of `pedidos` runs on the second workstation.
    // Neither waits on the other's rows: on PostgreSQL the cancellation
    // goes first, on SQLite it waits for the print.
    void marcaDuranteCancelamento(const QList<int> &pedidos)
    {
        FrmDadosParaContaseConsumo *f = telaTransf(pasta.filePath("t.pdf"));
        rqtest::SegundaEstacao b(params);
        suporte::SelecaoCancelamento s;
        s.inicio = s.fim = QDate(2024, 3, 5);
        int cancelados = -1;
        const rqtest::Intercalado r = rqtest::intercala(
            b, "^SELECT tipo, emite_vistoria FROM", [&] { imprime(f, f->OptImpressao); },
            [&] { cancelados = suporte::CancelaRequerimentosPeriodo(ConexaoRequerimento(), s, "MOTIVO", "t", {}); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(caixas.last(), u8("Término da impressão.")) << caixas.join("|").toStdString();
        EXPECT_EQ(r.bEsperou, !rqtest::usaPostgres());
        EXPECT_EQ(cancelados, rqtest::usaPostgres() ? pedidos.size() : 0);
        const QString sit = rqtest::usaPostgres() ? "7" : "5";
        for (int p : pedidos)
            EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = ?", {p}).toString(), sit)
                << p;
    }
    QStringList caixas;
    QTemporaryDir pasta;
};

// The requests not yet printed that are due are marked as sent in the one
// print that shows them; the others stay as they were.
TEST_F(ImpressaoTela, APrintOfRequestsNotYetPrintedMarksTheDueOnesAndShowsThem)
{
    controleR(0);
    pedidosParaImprimir();
    const QString pdf = pasta.filePath("transf.pdf");
    FrmDadosParaContaseConsumo *f = telaTransf(pdf);
    f->ChkAltCadastral->setChecked(false);
    const QString dump = imprime(f, f->OptImpressao);
    EXPECT_EQ(caixas, (QStringList{u8("Deseja enviar o arquivo de impressão (registros à serem cadastrados no "
                                      "'Ruvado v Eroriza') direto para a impressora?"),
                                   u8("Término da impressão.")}));
    EXPECT_EQ(dump, u8("PEDIDO DE LIGAÇÃO\n"
                       "Req.: 000007.032024-7 | Data: 05/03/2024 | Ligação: 0 | Requerente: REQUERENTE 7\n"
                       "Imóvel:\n"
                       "End. do requerente:\n"
                       "Tipo de ligação / classificação: TIPO 34\n"
                       "Hidrômetro: | Leitura de instalação: 000000000 | Diâmetro:\n"
                       "Cód. contábil | Descrição | Valor\n"
                       "--- | 0,00\n"
                       "Pedido de ligação: 000031/2024-2 | Usuário: JOSE | Proprietário:\n"
                       "Economias: Resid. 1 Com. 3 | Cadastro: 0.0.0 | Hidrômetro: H77  Diâmetro:\n"
                       "End. de correspondência: | Vencimento:   Entrega:   Cobrança:\n"
                       "Obs. conta: | Obs. leitura:\n"
                       "REQUERIMENTOS DIVERSOS\n"
                       "Req.: 000002.032024-7 | Data: 05/03/2024 | Ligação: 0 | Requerente: REQUERENTE 2\n"
                       "Imóvel: RUA DAS FLORES, 1030 - CENTRO - CIDADE\n"
                       "End. do requerente:\n"
                       "Tipo de ligação / classificação: TIPO 30\n"
                       "Hidrômetro: | Leitura de instalação: 000000000 | Diâmetro:\n"
                       "Cód. contábil | Descrição | Valor\n"
                       "--- | 0,00\n"
                       "Req.: 000004.032024-7 | Data: 05/03/2024 | Ligação: 12345 | Requerente: REQUERENTE 4\n"
                       "Imóvel:\n"
                       "End. do requerente:\n"
                       "Tipo de ligação / classificação: TIPO 31\n"
                       "Hidrômetro: | Leitura de instalação: 000000000 | Diâmetro:\n"
                       "Cód. contábil | Descrição | Valor\n"
                       "4.1.1 | LIGACAO DE AGUA | 1.234,50\n"
                       "Linhas: 3 - total a cobrar | 1.234,50\n"
                       "Página 1 de 1\n"));
    const QStringList marcas{marcaR(1), marcaR(2), marcaR(3), marcaR(4), marcaR(5), marcaR(6), marcaR(7)};
    EXPECT_EQ(marcas, (QStringList{"1|N|-", "5|S|hoje", "3|N|-", "5|X|hoje", "4|N|-", "4|N|-", "5|S|hoje"}));
    EXPECT_EQ(auditoriasR("307"), QStringList{u8("APENAS OS NÃO IMPRESSOS (OU NÃO TRANSFERIDOS)")});
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivo.read(5).startsWith("%PDF"));

    // Reprints change nothing and show what each one selects.
    const QString antes = requerimentos();
    EXPECT_TRUE(imprime(f, f->OptReimpressaoGeral).contains("Req.: 000008.032024-7"));
    f->MskData_Reimpressao->setText(QDate::currentDate().toString("ddMMyyyy"));
    const QString hoje = imprime(f, f->OptReimpressaoPorData);
    EXPECT_TRUE(hoje.contains("Req.: 000004.032024-7") && !hoje.contains("Req.: 000008")) << hoje.toStdString();
    f->MskData_Reimpressao->setText(QDate::currentDate().addDays(-1).toString("ddMMyyyy"));
    const QString ontem = imprime(f, f->OptReimpressaoPorData);
    EXPECT_TRUE(ontem.contains("Req.: 000008.032024-7") && !ontem.contains("Req.: 000002")) << ontem.toStdString();
    f->MskData_ref_Reimpressao->setText("032024");
    EXPECT_EQ(imprime(f, f->OptReimpressaoPorDataRef).count("Req.: "), 4);
    f->MskData_ref_Reimpressao->setText("042024");
    imprime(f, f->OptReimpressaoPorDataRef);
    EXPECT_EQ(caixas, QStringList{"Nenhum registro encontrado...!"});
    EXPECT_EQ(requerimentos(), antes);
    EXPECT_EQ(auditoriasR("307").size(), 5);
    EXPECT_TRUE(auditoriasR("307").contains(u8("REIMPRESSÃO: 03/2024")));
    EXPECT_TRUE(auditoriasR("307").contains(u8("REIMPRESSÃO: ") + QDate::currentDate().toString("dd/MM/yyyy")));
}

// Cancel at the printer question leaves every request as it was and
// counts as no print; an empty print says so.
TEST_F(ImpressaoTela, CancelAtThePrinterQuestionChangesNothing)
{
    controleR(0);
    FrmDadosParaContaseConsumo *f = telaTransf();
    imprime(f, f->OptImpressao);
    EXPECT_EQ(caixas, QStringList{"Nenhum registro encontrado...!"});

    pedidosParaImprimir();
    const QString antes = requerimentos();
    imprime(f, f->OptImpressao, caixa::Cancel);
    EXPECT_EQ(caixas.size(), 1);
    EXPECT_EQ(requerimentos(), antes);
    imprime(f, f->OptReimpressaoGeral, caixa::Cancel);
    EXPECT_EQ(caixas.size(), 1);
    EXPECT_TRUE(auditoriasR("307").isEmpty());
    EXPECT_FALSE(f->impressao.bloqueado());
}

// With integration on, a request the transfer has yet to write into the
// accounts database is printed and dated but keeps its mark, so the next
// run still takes it; the others are handed over by the print.
TEST_F(ImpressaoTela, WithIntegrationARequestTheTransferStillWritesKeepsItsMark)
{
    controleR(1);
    tipoR(40, 2);
    tipoR(41, 1);
    tipoR(42, 2, "N", "N", "S");
    pedidoR(1, 40, 4, 77);   // written by the transfer
    pedidoR(2, 41, 4);       // a connection request
    pedidoR(3, 40, 4);       // no connection: nothing to write
    pedidoR(4, 42, 4, 77);   // a type the transfer does not write
    pedidoR(5, 40, 4, 77, "X");
    FrmDadosParaContaseConsumo *f = telaTransf(pasta.filePath("t.pdf"));
    imprime(f, f->OptImpressao);
    const QStringList marcas{marcaR(1), marcaR(2), marcaR(3), marcaR(4), marcaR(5)};
    EXPECT_EQ(marcas, (QStringList{"5|N|hoje", "5|N|hoje", "5|S|hoje", "5|S|hoje", "5|X|hoje"}));
}

// Another workstation printing holds the work table: this print stops
// before touching it.
TEST_F(ImpressaoTela, APrintWhileAnotherWorkstationPrintsIsRefused)
{
    controleR(0);
    pedidosParaImprimir();
    insere(req(), "TemporarioReq2", {{"Indice", "0000000001"}, {"Campo01", "DA OUTRA"}});
    auto outra = outraConexao("REQUERIM", "CONTAS");
    db::Reserva dela(*outra);
    ASSERT_TRUE(dela.segura("ctrl_temporarioreq2", "BloqReg = 1"));
    const QString antes = requerimentos();
    FrmDadosParaContaseConsumo *f = telaTransf();
    imprime(f, f->OptImpressao, caixa::Cancel);
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas.last(), "Processo interrompido...!");
    EXPECT_EQ(requerimentos(), antes);
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TemporarioReq2").toString(), "DA OUTRA");
    EXPECT_TRUE(auditoriasR("307").isEmpty());
}

// A print's marking while a period cancellation takes the same two requests
// in key order: the print marks in key order too, not in the report's, so
// the two never wait on each other's rows. The print stops before the
// look at its second request's orders (PostgreSQL, marking in the report's
// order: it held request 2, the cancellation held 1 and waited for 2, and
// the print's write of 1 closed the circle).
TEST_F(ImpressaoTela, APrintMarkingWhileAPeriodCancellationTakesItsRequestsNeverDeadlocks)
{
    tiposParaCancelar();
    pedidoR(1, 41, 1);           // second in the report, first by key
    pedidoR(2, 40, 1, 0, "X");   // first in the report: keeps its mark, no look at its orders
    marcaDuranteCancelamento({1, 2});
}

// The same, with two requests whose keys sort one way by number and the
// other by reference: (4, 202404) and (5, 202403), the report's order that
// of their numbers. The print marks by reference, then number, as the
// cancellation takes them (PostgreSQL, marking by number: it held 4, the
// cancellation held 5 and waited for 4, and the print's write of 5 closed
// the circle).
TEST_F(ImpressaoTela, APrintMarkingTakesItsRequestsByReferenceThenNumberAsACancellationDoes)
{
    tiposParaCancelar();
    pedidoR(4, 40, 1, 0, "X"); // first in the report and by number: keeps its mark, no look at its orders
    pedidoR(5, 41, 1);         // first by reference
    req().exec("UPDATE Requerimento SET data_ref_requerimento = '202404' WHERE num_requerimento = 4");
    marcaDuranteCancelamento({4, 5});
}

// What the window offers follows the integration and the database open; the
// state of "Desconsiderar pedido de ligação" outlives the window.
TEST_F(RelatorioTransf, TheWindowOffersWhatTheIntegrationAndTheOpenDatabaseAllow)
{
    controleR(0);
    FrmDadosParaContaseConsumo *f = telaTransf();
    EXPECT_FALSE(f->Tabela->isTabVisible(0));
    EXPECT_TRUE(f->CmdTransfDados->isHidden());
    // The hidden tab says why and where the level is set.
    EXPECT_FALSE(f->lblSemTransferencia->isHidden());
    EXPECT_TRUE(f->lblSemTransferencia->text().contains(u8("Nivel integração do sistema")));
    EXPECT_EQ(f->OptImpressao->text(), u8("Apenas os não impressos"));
    EXPECT_FALSE(f->CmdImprimir->isHidden());
    f->ChkDesconsiderarPedLigacao->setChecked(true);
    delete f;
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE tela = 'DADOSPARACONTASECONSUMO'").toString(), "SIM");

    contas().exec("UPDATE Controle SET nivel_integ_sist = '1'");
    f = telaTransf();
    EXPECT_TRUE(f->Tabela->isTabVisible(0));
    EXPECT_FALSE(f->CmdTransfDados->isHidden());
    EXPECT_TRUE(f->lblSemTransferencia->isHidden());
    EXPECT_EQ(f->OptImpressao->text(), u8("Apenas os não impressos (ou não transferidos)"));
    EXPECT_TRUE(f->CmdImprimir->isHidden());
    f->Tabela->setCurrentIndex(1);
    EXPECT_FALSE(f->CmdImprimir->isHidden());
    EXPECT_TRUE(f->ChkDesconsiderarPedLigacao->isChecked());
    f->ChkDesconsiderarPedLigacao->setChecked(false);
    f->CmdFinalizar->click();
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE tela = 'DADOSPARACONTASECONSUMO'").toString(),
              u8("NÃO"));

    // A month-closing copy: only reprints.
    estado().ModoDesenvolvimento = false;
    estado().NomeBancodeDados_Requerimento = "REQ022024";
    f = telaTransf();
    estado().NomeBancodeDados_Requerimento = estado().NomePadrao_Requerimento;
    for (QWidget *w : std::initializer_list<QWidget *>{f->CmdTransfDados, f->OptGeral, f->OptPorRequerimento,
                                                       f->MskNum_Requerimento, f->OptImpressao})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f->OptImpressao->text(), u8("Apenas os não impressos"));
    EXPECT_TRUE(f->OptReimpressaoGeral->isChecked());
    EXPECT_FALSE(f->ChkDesconsiderarPedLigacao->isChecked());
}

// Typed requests and dates are checked when the clerk leaves their box.
TEST_F(RelatorioTransf, TypedRequestsAndDatesAreCheckedOnLeavingTheirBox)
{
    controleR(1);
    tipoR(20, 2);
    pedidoR(12, 20, 4);
    pedidoR(13, 20, 6);
    FrmDadosParaContaseConsumo *f = telaTransf();
    QTest::keyClicks(f->MskNum_Requerimento, "1");
    EXPECT_TRUE(f->OptPorRequerimento->isChecked());
    struct Caso {
        QLineEdit *caixa;
        void (FrmDadosParaContaseConsumo::*sai)();
        const char *digitado, *fica, *mensagem;
    };
    const Caso casos[] = {
        {f->MskNum_Requerimento, &FrmDadosParaContaseConsumo::MskNum_Requerimento_LostFocus, "120320247",
         "000012.032024-7", ""},
        {f->MskNum_Requerimento, &FrmDadosParaContaseConsumo::MskNum_Requerimento_LostFocus, "0000120320248", "",
         "Dígito incorreto...!"},
        {f->MskNum_Requerimento, &FrmDadosParaContaseConsumo::MskNum_Requerimento_LostFocus, "0000130320247", "",
         "Requerimento não encontrado...!"},
        {f->MskData_Reimpressao, &FrmDadosParaContaseConsumo::MskData_Reimpressao_LostFocus, "1032024", "01/03/2024",
         ""},
        {f->MskData_Reimpressao, &FrmDadosParaContaseConsumo::MskData_Reimpressao_LostFocus, "30/02/2024", "",
         "Data inválida...!"},
        {f->MskData_ref_Reimpressao, &FrmDadosParaContaseConsumo::MskData_ref_Reimpressao_LostFocus, "032024",
         "03/2024", ""},
        {f->MskData_ref_Reimpressao, &FrmDadosParaContaseConsumo::MskData_ref_Reimpressao_LostFocus, "13/2024", "",
         "Data ref. inválida...!"},
        {f->MskData_ref_Reimpressao, &FrmDadosParaContaseConsumo::MskData_ref_Reimpressao_LostFocus, "0324", "",
         "Data ref. inválida...!"},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        c.caixa->setText(c.digitado);
        (f->*c.sai)();
        // A box emptied keeps only its mask's separators.
        EXPECT_EQ(*c.fica ? c.caixa->text() : c.caixa->text().remove(QRegularExpression("[^0-9]")), QString(c.fica))
            << c.digitado;
        EXPECT_EQ(r.textos(), *c.mensagem ? QStringList{u8(c.mensagem)} : QStringList{}) << c.digitado;
    }

    // Buttons pressed without what their option needs.
    struct Falta {
        QRadioButton *opcao;
        QPushButton *botao;
        const char *mensagem;
    };
    const Falta faltas[] = {
        {f->OptPorRequerimento, f->CmdTransfDados, "Requerimento não informado...!"},
        {f->OptReimpressaoPorData, f->CmdImprimir, "É necessário informar a data...!"},
        {f->OptReimpressaoPorDataRef, f->CmdImprimir, "É necessário informar a data de ref...!"},
    };
    for (const Falta &x : faltas) {
        caixa::Roteiro r;
        x.opcao->setChecked(true);
        f->MskNum_Requerimento->clear();
        f->MskData_Reimpressao->clear();
        f->MskData_ref_Reimpressao->clear();
        x.botao->click();
        EXPECT_EQ(r.textos(), QStringList{u8(x.mensagem)});
    }
    EXPECT_FALSE(f->janelaTransf());
}

// A screen run prints its problem list, and then the requests it accepted
// without writing them, through the screen; connection requests stay out
// when the clerk asked so.
TEST_F(ImpressaoTela, AScreenRunPrintsItsProblemsAndThenTheRequestsItAcceptedWithoutWriting)
{
    controleR(1);
    tipoR(40, 2);
    tipoR(41, 1, "N", "S");
    pedidoR(1, 40, 4);         // accepted, nothing to write
    pedidoR(2, 99, 5);         // a type that does not exist: a problem
    pedidoR(3, 41, 3);         // a connection request, work not done
    FrmDadosParaContaseConsumo *f = telaTransf(pasta.filePath("t.pdf"));
    f->ChkDesconsiderarPedLigacao->setChecked(true);
    const QString problema = u8("Atenção...!\n\nForam encontrados problemas durante a transferência dos dados.\n"
                                "Deseja enviar o arquivo direto para a impressora?");
    const QString pergunta = u8("Deseja enviar o arquivo de impressão (registros à serem cadastrados no 'Ruvado v "
                                "Eroriza') direto para a impressora?");
    auto roda = [&](caixa::Roteiro &r) {
        f->CmdTransfDados->click();
        QPointer<FrmDadosParaContaseConsumoTransf> w = f->janelaTransf();
        ASSERT_TRUE(w);
        w->InicioAtualizacao();
        EXPECT_TRUE(esperaAte([&] { return w.isNull(); }));
        EXPECT_FALSE(f->vImprAtravesEnviaDados);
        (void)r;
    };

    // The kind is left out of the print: nothing printed, nothing said.
    f->ChkReqDiversos->setChecked(false);
    {
        caixa::Roteiro r;
        QString lista;
        r.responde(caixa::Yes).aoMostrar([&](const caixa::Registro &b) {
            if (b.texto == "Nenhum registro transferido...!")
                lista = f->impressao.RptPrint.ultimoDocumento().texto();
        });
        roda(r);
        EXPECT_EQ(r.textos(), (QStringList{problema, "Nenhum registro transferido...!"}));
        EXPECT_TRUE(lista.contains(u8("Problemas encontrados na transferência dos dados\nNº | Problema\n"
                                      "1 | Tipo de requerimento (099) não encontrado.\nProblemas: 1\n")))
            << lista.toStdString();
    }
    EXPECT_EQ(marcaR(1), "4|N|-");

    f->ChkReqDiversos->setChecked(true);
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel).responde(caixa::Yes);
        roda(r);
        EXPECT_EQ(r.textos(), (QStringList{problema, "Nenhum registro transferido...!", pergunta,
                                           u8("Término da impressão.")}));
    }
    EXPECT_EQ(marcaR(1), "5|S|hoje");
    EXPECT_TRUE(corpo(f->impressao.RptPrint.ultimoDocumento().texto()).contains("Req.: 000001.032024-7"));
    EXPECT_EQ(marcaR(3), "3|N|-");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM LogTransfDados WHERE Num_requerimento = 3").toInt(), 0);
    EXPECT_GT(req().scalar("SELECT COUNT(*) FROM LogTransfDados WHERE Num_requerimento = 1").toInt(), 0);
}

// A "Geral" click over years of transferred requests: the run holds and
// reads the requests it can move, whatever the case of their mark, and
// never the history's transferred ones; the box that leaves connection
// requests out the same.
TEST_F(ImpressaoTela, AGeneralClickHoldsTheRequestsItCanMoveNeverTheTransferredHistory)
{
    controleR(1);
    tipoR(40, 2);
    tipoR(41, 1, "N", "S");
    struct Caso {
        qint32 num;
        int tipo, situacao;
        const char *arq; // nullptr: NULL
        bool lido, segue;
    };
    const Caso casos[] = {
        {1, 40, 4, "N", true, true},     {2, 40, 5, "P", true, true},      {3, 40, 4, "X", true, true},
        {4, 40, 4, "Y", true, true},     {5, 40, 4, "n", true, true},      {6, 40, 5, "p", true, true},
        {7, 40, 5, "S", false, false},   {8, 40, 4, "S", false, false},    {9, 40, 4, nullptr, false, false},
        {10, 40, 6, "N", false, false},  {11, 40, 90, "N", false, false},  {12, 40, 5, "s", true, false},
        {13, 41, 4, "N", true, true},    {14, 41, 5, "S", false, false},
    };
    for (const Caso &k : casos) {
        pedidoR(k.num, k.tipo, k.situacao, 0, k.arq ? k.arq : "N");
        if (!k.arq)
            req().exec("UPDATE Requerimento SET ArqGeradoContasConsumo = NULL WHERE num_requerimento = ?", {k.num});
    }
    // Years of requests transferred with their marks.
    for (qint32 n = 100; n < 160; ++n)
        pedidoR(n, n % 2 ? 40 : 41, 5, 0, "S");
    req().exec("UPDATE Requerimento SET data_ref_requerimento = '202201' WHERE num_requerimento >= 100");

    FrmDadosParaContaseConsumo *f = telaTransf(pasta.filePath("t.pdf"));
    // Nothing printed, so nothing marked: both clicks find the same rows.
    for (QCheckBox *c : {f->ChkPedLigacao, f->ChkReqDiversos, f->ChkAltCadastral, f->ChkOSRevelia})
        c->setChecked(false);
    for (bool semLigacao : {true, false}) {
        SCOPED_TRACE(semLigacao);
        req().exec("DELETE FROM LogTransfDados");
        f->ChkDesconsiderarPedLigacao->setChecked(semLigacao);
        {
            caixa::Roteiro r;
            r.responde(caixa::Cancel).responde(caixa::Cancel).responde(caixa::Cancel);
            f->CmdTransfDados->click();
            QPointer<FrmDadosParaContaseConsumoTransf> w = f->janelaTransf();
            ASSERT_TRUE(w);
            w->InicioAtualizacao();
            EXPECT_TRUE(esperaAte([&] { return w.isNull(); }));
        }
        QStringList lidos, seguiram;
        for (const db::Row &l : req().query("SELECT Num_requerimento, MAX(CASE WHEN Posicao = 5 THEN 1 ELSE 0 END) "
                                            "AS segue FROM LogTransfDados GROUP BY Num_requerimento "
                                            "ORDER BY Num_requerimento")) {
            lidos << l.text("Num_requerimento");
            if (l.integer("segue"))
                seguiram << l.text("Num_requerimento");
        }
        QStringList esperaLidos, esperaSeguem;
        for (const Caso &k : casos) {
            if (semLigacao && k.tipo == 41)
                continue;
            if (k.lido)
                esperaLidos << QString::number(k.num);
            if (k.segue)
                esperaSeguem << QString::number(k.num);
        }
        EXPECT_EQ(lidos, esperaLidos);
        EXPECT_EQ(seguiram, esperaSeguem);
    }
}

// From the menu inside the main window: one screen, shown again while
// open; a run's window leaves the area when its run ends; closing every
// inner window and opening again gives a fresh screen.
TEST_F(RelatorioTransf, TheMenuEntryOpensOneScreenAndARunsWindowLeavesWhenItEnds)
{
    controleR(1);
    QMdiArea area;
    area.show();
    defineAreaMdi(&area);
    Registra();
    caixa::Roteiro r;
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(executaAcao("mnuDadosParaContaseConsumo"));
        QPointer<FrmDadosParaContaseConsumo> f = FrmDadosParaContaseConsumo::aberta();
        ASSERT_TRUE(f);
        executaAcao("mnuDadosParaContaseConsumo");
        EXPECT_EQ(FrmDadosParaContaseConsumo::aberta(), f.data());
        EXPECT_EQ(area.subWindowList().size(), 1);
        f->CmdTransfDados->click();
        QPointer<FrmDadosParaContaseConsumoTransf> w = f->janelaTransf();
        ASSERT_TRUE(w);
        EXPECT_TRUE(esperaAte([&] { return w.isNull(); }));
        EXPECT_TRUE(esperaAte([&] { return area.subWindowList().size() == 1; }));
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(f);
    }
    defineAreaMdi(nullptr);
    EXPECT_EQ(r.textos(), (QStringList{u8("Nenhum registro encontrado."), u8("Nenhum registro encontrado.")}));
}

// A registration change without a connection code, transferred by its
// number: the run does not say it found nothing, and the print that follows
// lists and marks that request only, not another one waiting.
TEST_F(ImpressaoTela, ATransferForEntryByHandTellsWhatItDidAndListsOnlyItsRequest)
{
    controleR(1);
    tipoR(30, 2, "S", "N");
    tipoR(32, 0);
    pedidoR(1, 30, 1);       // another request not yet printed, due
    pedidoR(123, 32, 4, 0);  // the registration change, no connection code
    FrmDadosParaContaseConsumo *f = telaTransf(pasta.filePath("t.pdf"));
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    f->OptPorRequerimento->setChecked(true);
    f->MskNum_Requerimento->setText("000123032024-7");
    f->CmdTransfDados->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->janelaTransf(), 5000);
    EXPECT_FALSE(r.textos().contains("Nenhum registro encontrado.")) << r.textos().join("|").toStdString();
    EXPECT_EQ(r.textos().last(), u8("Término da impressão.")) << r.textos().join("|").toStdString();
    const QString impresso = corpo(f->impressao.RptPrint.ultimoDocumento().texto());
    EXPECT_TRUE(impresso.contains("REQUERENTE 123")) << impresso.toStdString();
    EXPECT_FALSE(impresso.contains("REQUERENTE 1\n")) << impresso.toStdString();
    EXPECT_EQ(marcaR(123), "5|S|hoje");
    EXPECT_EQ(marcaR(1), "1|N|-");
}
