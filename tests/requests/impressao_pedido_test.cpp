/*
 * Checks the printing of connection requests at three levels: functions that turn screen texts
 * into formula texts, the set-up of form and slip reports, and the window that decides what to ask
 * and print. The fixture saves a complete request; formulario() supplies the screen-side values
 * and geraPdf() renders a configured report to text and to a file. Expected strings are the seeded
 * values as they must look on paper, so a changed row usually needs a changed expectation. The
 * default locale is process-wide: it is set to Brazilian before amounts are formatted and put back
 * to C afterwards.
 */
#include "requests/janela_pedido.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "requests/connection/impressao_pedido.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

using namespace rq;
using namespace rqtest;

TEST(ImpressaoPedidoTextos, AmountsTypesAndInscriptionsBecomeFormulaTexts)
{
    // The amounts below use a comma for decimals and a dot for thousands. The default locale is
    // process-wide, hence the return to C after the loop; otherwise later tests would treat
    // numbers the Brazilian way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A filled amount becomes ten integer digits, a dot and two decimals: 1.234,56 gives
    // 0000001234.56. Empty or blank text gives a bare 0, without padding.
    const struct { const char *caixa, *esperado; } casos[] = {
        {"150,00", "Valor_a_pagar = 0000000150.00"},
        {"1.234,56", "Valor_a_pagar = 0000001234.56"},
        {" 0,5 ", "Valor_a_pagar = 0000000000.50"},
        {"", "Valor_a_pagar = 0"},
        {"   ", "Valor_a_pagar = 0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ligacao::FormulaValor("Valor_a_pagar", c.caixa), QString(c.esperado)) << c.caixa;
    QLocale::setDefault(QLocale::c());

    // Each entry is a description, forty spaces and a code. The result keeps the descriptions,
    // joined by a comma and a blank, and the apostrophe comes through undoubled.
    EXPECT_EQ(ligacao::NaturezaPedido({"A" + QString(40, ' ') + "001", u8("ÁGUA D'ÁVILA") + QString(40, ' ') + "002"}),
              u8("A, ÁGUA D'ÁVILA"));
    QVector<QStringList> tabela(1000, QStringList(11));
    // The row with 999999 in column 1 has to be skipped while reading goes on, which gives A, C
    // and not A, B, C. Row 3 of the table stays empty and so ends the data.
    const char *linhas[][2] = {{"1", "A"}, {"999999", "B"}, {"3", "C"}};
    for (int i = 0; i < 3; ++i) {
        tabela[i][1] = linhas[i][0];
        tabela[i][2] = linhas[i][1];
    }
    tabela[4][1] = "5"; // past the first empty row: never read
    tabela[4][2] = "E";
    EXPECT_EQ(ligacao::InscricoesPedido(tabela), "A, C");
}

namespace {

// A saved request 7/202403 of type 40 with an owner called D'ÁVILA, two
// connection types, two budget lines, cadastral rows and two open slips.
class ImpressaoPedido : public PedidoLigacaoJanela {
protected:
    // The base class is set up first because the helpers and connections used below come from it.
    // Rows are tied together by request 7 of 202403, or by order 12 of 2024 where no request
    // number is given, so these keys must agree across the inserts.
    void SetUp() override
    {
        PedidoLigacaoJanela::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        duasRuas();
        tipo(40, u8("LIGAÇÃO DE ÁGUA"), {{"emite_requerimento", "P"}});
        db::Connection &r = req();
        db::Connection &c = contas();
        // Number 7, month 202403 and check digit 4 are expected on paper as 007.032024-4. Street 1
        // with house 10 must print as SÃO JOÃO, 10 and street 2 with house 250 as BRASIL, 250.
        insere(r, "Requerimento",
               {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"dv_requerimento", 4},
                {"tipo_requerimento", 40}, {"nome_requerente", u8("MARIA D'ÁVILA")}, {"end_requerente", 1},
                {"end_num_requerente", 10}, {"end_servico", 2}, {"end_num_servico", 250}, {"situacao", 0},
                {"parcelas", 2}, {"id_operador", "OPERADOR01"},
                {"data_requerimento", QDateTime(QDate(2024, 3, 5), QTime(9, 30))}});
        insere(r, "Pedido_ligacao",
               {{"Num_requerimento", 7}, {"Data_ref_requerimento", "202403"}, {"num_pedido", 12}, {"ano_pedido", 2024},
                {"nome_usuario", u8("JOSÉ DA SILVA")}, {"nome_proprietario", u8("PEDRO D'ÁVILA")},
                {"Economias", "000100000000000000000000000000"}, {"hidrometro", "HX123"}});
        insere(r, "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", u8("ÁGUA 3/4")}});
        insere(r, "Tipo_ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "ESGOTO 100MM"}});
        for (int t : {1, 2})
            insere(r, "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", t}});
        insere(r, "Servico", {{"cod_servico", 31}, {"nome_servico", "LIGACAO DE AGUA"}});
        insere(r, "Servico", {{"cod_servico", 32}, {"nome_servico", "LIGACAO DE ESGOTO"}});
        for (int s : {31, 32})
            insere(r, "Orcamento",
                   {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"cod_servico_e_outros", s},
                    {"origem", 0}, {"num_os", 0}, {"ano_os", 0}, {"qtde", "1"}, {"valor", "75"}, {"Situacao", 1}});
        insere(r, "Pedido_LigacaoDadosAdic07",
               {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"Passeio", 2}, {"testada", "12.5"}});
        insere(r, "Pedido_LigacaoDadosAdic06",
               {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"InscricaoCad", "INSC-777"},
                {"Categoria", 1}});
        insere(c, "Convenio", {{"codconvenio", 3}, {"descricao", "CONVENIO SOCIAL"}});
        insere(r, "Pedido_LigacaoDadosAdic03",
               {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"codConvenio", 3}});
        // Both addresses hang on the request number, with connection code 0. The record of type 2
        // is expected on the first page of each variant tested, the one of type 0 only where
        // cadastral data is printed, so their street names must differ.
        insere(c, "DadosAdicionaisUsuario11",
               {{"Cod_ligacao", 0}, {"num_requerimento", 7}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 2}, {"Tipo", "RUA"},
                {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 5}});
        insere(c, "DadosAdicionaisUsuario11",
               {{"Cod_ligacao", 0}, {"num_requerimento", 7}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 0}, {"Tipo", "AV"},
                {"Logradouro", "DO CORREIO"}, {"Numero", 9}});
        // This row is tied to the order number and year, so 12 and 2024 must match the
        // Pedido_ligacao row above. Its 7.5 is expected on page two as 7,50.
        insere(c, "DADOSADICIONAISUSUARIO02",
               {{"cod_ligacao", 0}, {"num_pedido", 12}, {"ano_pedido", 2024}, {"extensao_rede_agua", "7.5"}});
        insere(c, "ControleTelas", {{"Sistema", estado().Sistema_Requerimento}, {"tela", "CadRequerimento"},
                                    {"Indice", 40}, {"valor", u8("CLÁUSULA PRIMEIRA: o contratante paga as contas.")}});
        // Slip 1: collection code, slip 2: bank codes, each numCodBarras without its general check digit.
        const QString bancoCompleto = "23791970000000150003381260000000000100000000";
        const QString linhas[][5] = {{"82650000000-0", "75000000000-6", "00007003202-1", "44000000000-8", ""},
                                     {"23793.38128", "60000.000003", "01000.000003", "1", "97000000015000"}};
        // Two instalments of 75, due on 10 and 11 April 2024 (9 + i). The FATURAMENTO row uses
        // service 30 + i, so slip 1 charges service 31 and slip 2 service 32, the codes of the
        // budget lines.
        for (int i = 1; i <= 2; ++i) {
            insere(r, "espelho_conta",
                   {{"Num_requerimento", 7}, {"Data_ref_requerimento", "202403"}, {"Tipo", 0}, {"Indice", i},
                    {"valor", "75"}, {"situacao", "0"}, {"dt_venc", QDateTime(QDate(2024, 4, 9 + i), QTime(0, 0))},
                    {"numCodBarras", i == 1 ? QString("8260000000750000000000000700320244000000000") : QString("2379197000000015000338126000000000010000000")},
                    {"numCodBarrasImpressao", i == 1 ? QString("826500000007 500000000000 007003202440 000000000000") : bancoCompleto},
                    {"linhaDigitavelBloco01", linhas[i - 1][0]}, {"linhaDigitavelBloco02", linhas[i - 1][1]},
                    {"linhaDigitavelBloco03", linhas[i - 1][2]}, {"linhaDigitavelBloco04", linhas[i - 1][3]},
                    {"linhaDigitavelBloco05", linhas[i - 1][4]}});
            insere(r, "FATURAMENTO",
                   {{"num_requerimento", 7}, {"data_ref_requerimento", "202403"}, {"cod_servico", 30 + i}, {"Tipo", 0},
                    {"Indice", i}, {"situacao", "1"}, {"valor", "75"}});
        }
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        PedidoLigacaoJanela::TearDown();
    }
    ligacao::FormularioPedido formulario(const QString &letra)
    {
        ligacao::FormularioPedido f;
        f.numero = 7;
        f.dataRef = "202403";
        f.emite = letra;
        f.codRequerimento = 40;
        f.sistema = estado().Sistema_Requerimento;
        f.valor = "150,00";
        f.valorAPagar = "150,00";
        f.vrParcelas = "75,00";
        f.tipoCobranca = u8("Cobrança imediata/parcelada");
        f.cidade = u8("CIDADE D'OESTE - SP"); // an operator restricted to municipalities
        return f;
    }
    // Renders the report twice: gera() gives the text returned for comparison, then PrintReport()
    // writes a PDF whose first four bytes must be %PDF. Warnings are read after both runs. Within
    // one dir, nome must differ between reports, or a later file would take the place of an
    // earlier one.
    static QString geraPdf(rpt::Relatorio &r, const QTemporaryDir &dir, const QString &nome)
    {
        const QString texto = r.gera().texto();
        r.setDestination(rpt::Relatorio::Arquivo);
        r.setPrintFileName(dir.filePath(nome + ".pdf"));
        r.PrintReport();
        QFile pdf(dir.filePath(nome + ".pdf"));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly) && pdf.read(4) == "%PDF") << nome.toStdString();
        EXPECT_TRUE(r.avisos().isEmpty()) << nome.toStdString() << ": " << r.avisos().join('\n').toStdString();
        return texto;
    }
};

TEST_F(ImpressaoPedido, EachFormVariantPrintsTheSavedRequestWithItsStubAndPages)
{
    QTemporaryDir dir;
    const struct { const char *letra, *modelo; bool canhoto; } casos[] = {
        {"S", "pedidoligPg01", false}, {"C", "pedidoligPg01", true}, {"P", "pedidolig", false},
        {"A", "pedidolig_contrato", true}, {"X", "pedidolig", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.letra);
        rpt::Relatorio r;
        ligacao::ConfiguraPedido(r, formulario(c.letra));
        // The name is matched from the backslash on. Without it, pedidolig would also be satisfied
        // by contratopedidolig, which ends in the same letters.
        EXPECT_TRUE(r.ReportFileName().endsWith(QString("\\") + c.modelo + ".rpt")) << r.ReportFileName().toStdString();
        const QString t = geraPdf(r, dir, c.letra);
        for (const QString &esperado :
             {u8("007.032024-4"), u8("CIDADE D'OESTE - SP"), u8("MARIA D'ÁVILA"), u8("JOSÉ DA SILVA"), u8("PEDRO D'ÁVILA"), u8("SÃO JOÃO, 10"),
              u8("BRASIL, 250"), u8("ÁGUA 3/4"), u8("ESGOTO 100MM"), u8("Valor a pagar: R$ 150,00"), u8("DAS PALMEIRAS")})
            EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(t.contains("Canhoto do requerente"), c.canhoto) << t.toStdString();
        const bool umaPagina = !ligacao::DuasPaginas(c.letra);
        // The one-page forms carry the cadastral data and budget; page one of two does not.
        for (const QString &s : {u8("DO CORREIO"), u8("INSC-777"), u8("CONVENIO SOCIAL"), u8("LIGACAO DE ESGOTO")})
            EXPECT_EQ(t.contains(s), umaPagina) << s.toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(t.contains(u8("CLÁUSULA PRIMEIRA")), QString(c.letra) == "A") << t.toStdString();
        if (umaPagina)
            continue;
        rpt::Relatorio p2;
        ligacao::ConfiguraPedidoPagina2(p2, formulario(c.letra));
        const QString t2 = geraPdf(p2, dir, QString(c.letra) + "2");
        for (const QString &esperado : {u8("Valor inicial: R$ 150,00"), u8("Valor final: R$ 150,00"),
                                        u8("Valor pago: R$ 75,00"), u8("DO CORREIO"), u8("INSC-777"),
                                        u8("CONVENIO SOCIAL"), u8("LIGACAO DE ESGOTO"), u8("HX123"), u8("7,50")})
            EXPECT_TRUE(t2.contains(esperado)) << esperado.toStdString() << "\n" << t2.toStdString();
    }

    // The paid amount: the instalment, else the amount to pay, never with the accounts' charging.
    const struct { const char *parcelas, *cobranca, *pago; } pagos[] = {
        {"75,00", "Cobrança imediata/parcelada", "Valor_Pago = 0000000075.00"},
        {"0,00", "Cobrança imediata/parcelada", "Valor_Pago = 0000000150.00"},
        {"", "Sem cobrança", "Valor_Pago = 0000000150.00"},
        {"75,00", "Cobrança efetuada no Ruvado v Eroriza", "Valor_Pago = 0"},
    };
    // Formula 3 holds the paid amount. An instalment of 75,00 is taken as it is; 0,00 and empty
    // text fall back to the 150,00 to pay; the last row gives 0 in spite of its 75,00, because its
    // kind of charging outranks the amounts.
    for (const auto &p : pagos) {
        ligacao::FormularioPedido f = formulario("S");
        f.vrParcelas = p.parcelas;
        f.tipoCobranca = u8(p.cobranca);
        rpt::Relatorio r;
        ligacao::ConfiguraPedidoPagina2(r, f);
        EXPECT_EQ(r.Formulas(3), QString(p.pago)) << p.cobranca;
    }
}

TEST_F(ImpressaoPedido, SlipsShowTheTypedLineAndTheBarCodeOfTheirKind)
{
    QTemporaryDir dir;
    for (const bool banco : {false, true}) {
        SCOPED_TRACE(banco);
        ligacao::ContaPedido c;
        c.numero = 7;
        c.dataRef = "202403";
        c.natureza = u8("ÁGUA 3/4, ESGOTO 100MM");
        // The outer blanks of the name must be gone on paper: the expected text has a single blank
        // after the colon.
        c.proprietario = u8(" PEDRO D'ÁVILA ");
        c.inscricao = "A, C";
        if (banco) {
            c.modelo = "\\Conta_FichaComp.rpt";
            c.fichaComp = true;
        }
        rpt::Relatorio r;
        ligacao::ConfiguraContaPedido(r, c);
        const QString t = geraPdf(r, dir, banco ? "banco" : "arrecadacao");
        for (const QString &esperado : {u8("CONTA - ÁGUA 3/4, ESGOTO 100MM"), u8("Proprietário: PEDRO D'ÁVILA"),
                                        u8("Inscrição: A, C"), u8("Parcela: 01"), u8("Parcela: 02")})
            EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
        // Each kind draws its own code; the bank one the complete 44 digits.
        if (banco) {
            // The bars show up in the rendered text as digits in brackets. The 43 stored digits
            // are the beginning of the complete 44, so the closing bracket is what tells the two
            // codes apart in these checks.
            EXPECT_TRUE(t.contains("[barras 23791970000000150003381260000000000100000000]")) << t.toStdString();
            EXPECT_FALSE(t.contains("[barras 2379197000000015000338126000000000010000000]")) << t.toStdString();
        } else {
            // The bars carry the general check digit the stored code lacks (a reader wants all 44).
            EXPECT_TRUE(t.contains("[barras 82650000000750000000000000700320244000000000]")) << t.toStdString();
        }
        if (banco)
            EXPECT_TRUE(t.contains("23793.38128 60000.000003 01000.000003 1 97000000015000")) << t.toStdString();
        else
            EXPECT_TRUE(t.contains("826500000007 500000000000 007003202440 000000000000")) << t.toStdString();
    }
}

// The window after a save or an update: every question answered by the
// script, every run recorded.
TEST_F(ImpressaoPedido, TheWindowAsksAndPrintsAsTheRequestTypeAndTheModeSay)
{
    const QString qReq = u8("Deseja enviar o REQUERIMENTO direto para a impressora?");
    const QString qConta = u8("Deseja enviar a CONTA direto para a impressora?");
    // The municipality is stored in mixed case with a blank at the end, while the contract setting
    // below is in capitals. The contract is still expected to print, so the comparison must ignore
    // case and outer blanks.
    contas().exec("UPDATE Controle SET Cidade = ?", {u8("Cidade D'Oeste ")});
    // resposta answers the form question; the slip question gets No. On Cancel a new request stops
    // there, whereas an update goes on to contract and slip. Letter N has no form, so that
    // question is skipped, and with 0,00 to pay no slip is due either.
    const struct {
        const char *nome, *letra, *botao, *valor;
        int resposta;
        bool contrato;
        QStringList perguntas, modelos;
    } casos[] = {
        {"new, Cancel prints nothing", "P", "I&nserir", "150,00", caixa::Cancel, true, {qReq}, {}},
        {"new, form and slip to one destination", "P", "I&nserir", "150,00", caixa::No, false, {qReq},
         {"pedidolig", "Conta"}},
        {"update, Cancel still asks for the slip and the contract", "P", "A&tualizar", "150,00", caixa::Cancel, true,
         {qReq, qConta}, {"contratopedidolig", "Conta"}},
        {"update, both asked", "C", "A&tualizar", "150,00", caixa::No, true, {qReq, qConta},
         {"pedidoligPg01", "pedidoligPg02", "contratopedidolig", "Conta"}},
        {"type N asks only for the slip", "N", "I&nserir", "150,00", caixa::No, true, {qConta}, {"Conta"}},
        {"nothing to print asks nothing", "N", "I&nserir", "0,00", caixa::No, true, {}, {}},
        {"two pages", "S", "&Orçamento", "150,00", caixa::No, false, {qReq},
         {"pedidoligPg01", "pedidoligPg02", "Conta"}},
    };
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    QStringList modelos;
    // The signal carries the model's path; what follows the last backslash, minus four characters,
    // is recorded, so pedidolig.rpt becomes pedidolig. Warnings and pages are examined here
    // because RptPrint is reused and the next report would replace them.
    QObject::connect(j, &FrmPedidoLigacao::relatorioImpresso, j, [&](const QString &m) {
        modelos << m.mid(m.lastIndexOf('\\') + 1).chopped(4);
        EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << m.toStdString() << j->RptPrint.avisos().join('\n').toStdString();
        EXPECT_FALSE(j->RptPrint.ultimoDocumento().paginas.isEmpty()) << m.toStdString();
    });
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        configura("CONTRATOPEDIDOLIG", 1, c.contrato ? u8("CIDADE D'OESTE") : QString(), true);
        caixa::Roteiro r;
        r.aoMostrar([&](const caixa::Registro &b) {
            if (b.titulo == u8("Controle de Impressão"))
                r.responde(b.texto == qReq ? c.resposta : caixa::No);
        });
        modelos.clear();
        // The button's caption tells the window its mode: A&tualizar makes it ask for form and
        // slip separately, while the other captions lead to one question at most, with the slip
        // following the form's destination.
        j->CmdDiversos->setText(u8(c.botao));
        j->vEmite_Requerimento = c.letra;
        j->vCod_Requerimento = 40;
        j->vNum_Requerimento = 7;
        j->vData_ref_Requerimento = "202403";
        j->TxtValor->setText("150,00");
        j->TxtValor_a_pagar->setText(c.valor);
        j->TxtVr_parcelas->setText("75,00");
        j->TxtNome_Proprietario->setText(u8("PEDRO D'ÁVILA"));
        // findText() returns -1 for a text missing from the list, and setCurrentIndex(-1) would
        // silently clear the choice. The assertion below stops the test then.
        j->CmbTipo_cobranca->setCurrentIndex(j->CmbTipo_cobranca->findText(u8("Cobrança imediata/parcelada")));
        ASSERT_GE(j->CmbTipo_cobranca->currentIndex(), 0);
        j->Imprime_Req_Conta();
        QStringList perguntas;
        for (const QString &t : r.textos())
            perguntas << t;
        EXPECT_EQ(perguntas, c.perguntas);
        EXPECT_EQ(modelos, c.modelos);
    }
    // The slip as printed names the owner with his apostrophe.
    EXPECT_TRUE(j->RptPrint.ultimoDocumento().texto().contains(u8("Proprietário: PEDRO D'ÁVILA")));

    // Driven by the link launcher, which chose the destination: no question at all.
    configura("CONTRATOPEDIDOLIG", 1, QString(), true);
    caixa::Roteiro r;
    modelos.clear();
    j->CmdDiversos->setText("I&nserir");
    j->vEmite_Requerimento = "P";
    // vDestinoDefinido says that vDestinoImpressao has been chosen already, so the window has
    // nothing to ask. Form and slip must still be printed, in that order.
    j->vViaLink = true;
    j->vDestinoDefinido = true;
    j->vDestinoImpressao = rpt::Relatorio::Janela;
    j->Imprime_Req_Conta();
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(modelos, (QStringList{"pedidolig", "Conta"}));
    j->vViaLink = false;
}

} // namespace
