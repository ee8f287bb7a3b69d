/*
 * Stored requests are written to a test database, loaded into the request window or passed
 * straight to the update routine, changed and saved, and the tables are then read back to see what
 * was written, reversed or left alone. The fixture seeds types, services and a street, and its
 * helpers put rows in, fill the window and turn query results into comparable text. Loading a
 * request also takes a hold on it, which saving or clearing lets go, so a test loads again before
 * the next change. Message boxes are answered by a script object that has to exist, with its
 * replies queued, before the step that raises them.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "platform/db/reserva.h"
#include "requests/misc/atualizacao.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/misc/insercao.h"
#include "harness/tabela_travada.h"
#include "harness/relogio_manual.h"
#include "requests/common/releitura.h"
#include "requests/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/reserva_lapsa.h"
#include "harness/integracao_aberta.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace rq;
using namespace rqtest;

// Stored miscellaneous requests shown again and saved over: one street,
// type 70 priced 3 × 100,00 + 1 × 50,00 and charged on one slip, type 72
// charged in instalments, and types of the other kinds.
class AtualizacaoDiversos : public RegrasTeste {
protected:
    // The fixture's seed rows go in before a window is opened, since the tests pick the types by
    // description and the street by code straight after opening it.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The idle time-out on, driven by the test: a real 10 s timer fired
        // in the middle of a long test on a busy machine and cleared the
        // window under it.
        RelogioEdicao::defineFabrica([] { return std::make_unique<RelogioManual>(); });
        estado().TimeOut_Telas = 10000;
        // The name is longer than ten characters on purpose: reversal rows are later looked up
        // with id_operador 'OPERADOR01', the first ten of it.
        estado().DadosOperador = "OPERADOR01XYZ";
        // The area is registered before a test runs the menu action, so that the request window
        // has a place to open in.
        area = std::make_unique<QMdiArea>();
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        controle("202311", "202312");
        contas().exec("UPDATE Controle SET nivel_integ_sist = '0', Tipo_Rota_Leit = '1', dias_venc = 10, "
                      "tipo_autarquia = '2', ident_empresa = '0123'");
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                        {"cod_bairro", 1}, {"situacao", "A"}});
        // The second argument decides which window a request belongs to. Types with 2 load here,
        // while 0, 1 and 3 are turned away as a registration change, a connection request and an
        // order without request. The third is the billing mode, one slip for type 70 and
        // instalments for type 72.
        tipoAtu(70, 2, "S");
        tipoAtu(72, 2, "B");
        tipoAtu(60, 0, "S");
        tipoAtu(61, 1, "S");
        tipoAtu(62, 3, "S");
        servicoAtu(10, "100");
        servicoAtu(11, "50");
        // With the prices above, a new request of type 70 comes to 350,00 over two lines, and one
        // of type 72 to 3 × 100,00 = 300,00 on a single line. The amounts expected after an update
        // start from these.
        preAtu(70, 10, "3");
        preAtu(70, 11, "1");
        preAtu(72, 10, "3");
        // The counter stands at 40, so the first request saved through the window is number 41 and
        // the next one 42. The tests rely on those numbers and don't read them back.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 40");
    }
    void TearDown() override
    {
        // Closing a window may just schedule its deletion, and no event loop runs here to carry it
        // out. The deferred deletions are therefore delivered by hand while the area and the
        // registered actions still exist.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The registered pointer is taken back before the area is destroyed, so it doesn't dangle
        // in between or into the next test.
        defineAreaMdi(nullptr);
        area.reset();
        limpaAcoes();
        // The factory isn't owned by the fixture and would outlive it, so it is emptied here;
        // otherwise later tests in the same process would get the manual clock too.
        RelogioEdicao::defineFabrica({});
        RegrasTeste::TearDown();
    }
    // The description is built as "Servico 70" from the code, and novoAtu searches the combo box
    // for that same text. Changing one of them means changing the other.
    void tipoAtu(int cod, int tipo, const char *emiteConta)
    {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", tipo}, {"situacao", "A"}, {"Descricao", QString("Servico %1").arg(cod)},
                {"emite_Conta", emiteConta}, {"emite_os", "N"}, {"Informa_Contas_e_Consumo", "N"}, {"Tipo_OS", "00"},
                {"TempoExecucao", "D001"}, {"TipoCobrPadrao", 1}, {"emite_protocolo", "N"},
                {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"corte_relig", "N"},
                {"avisa_reqVizinho", 0}, {"intervaloViz", 0}, {"emite_requerimento", "N"}});
    }
    // The price is passed as text, and both percentages are zero, so a line's amount comes from
    // the fixed value times the quantity alone.
    void servicoAtu(int cod, const char *valor)
    {
        insere(req(), "Servico", {{"cod_servico", cod}, {"nome_servico", QString("SERVICO %1").arg(cod)}, {"tipo", "S"},
                                  {"converte_hora", "N"}, {"vl_fixo", valor}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    }
    // These rows are the standard budget of a type. A request saved without touching its budget
    // gets one line for each of them, which is why type 70 starts with services 10 and 11.
    void preAtu(int tipo, int servico, const char *qtde)
    {
        insere(req(), "Pre_Orcamento", {{"cod_Requerimento", tipo}, {"cod_tipo_ligacao", 0},
                                        {"cod_servico_e_outros", servico}, {"qtde", qtde}});
    }
    // A function that returns a value can't use the fatal assertions, so a failed action is
    // recorded and the function still returns. The window isn't the caller's to delete: it goes
    // when TearDown closes the area's windows.
    FrmRequerimentosDiversos *abreAtu()
    {
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        return FrmRequerimentosDiversos::aberta();
    }
    // A clerk's new request of `tipo`, saved; prints declined.
    void novoAtu(FrmRequerimentosDiversos *j, int tipo, const QString &parcelas = "001")
    {
        // findText gives -1 for a missing text, which would leave the combo box without a
        // selection. Setting a value from code doesn't move the focus either, so the handlers that
        // a clerk's typing would trigger are called by hand after each such field.
        j->CmbTipo_Requerimento->setCurrentIndex(j->CmbTipo_Requerimento->findText(QString("Servico %1").arg(tipo)));
        j->CmbTipo_Requerimento_LostFocus();
        j->TxtNome_requerente->setText("MARIA");
        // The street is looked up twice, with 1 for the requester's address and 2 for the address
        // of the service. The house number that follows goes with the lookup before it.
        j->Busca_Logradouro(8, 1);
        j->MskEnd_num_requerente->setText("120");
        j->Busca_Logradouro(8, 2);
        j->Mskend_num_servico->setText("120");
        j->txtEmailRequerente->setText("maria@exemplo.com.br");
        j->mskCelRequerente->setText("11987654321");
        j->CmbTipo_Cobranca->setCurrentIndex(j->CmbTipo_Cobranca->findText(u8("Cobrança imediata/parcelada")));
        j->CmbTipo_Cobranca_Click();
        j->TxtParcelas->setText(parcelas);
        j->Valida_Parcelas();
        // The due date is taken from today, so it stays in the future whenever the test runs.
        // Tests that need an exact date type their own after loading.
        j->MskDt_venc->setText(QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
        // The click saves, but the outcome isn't checked here. Callers confirm it by counting rows
        // or by the button's text after a load, and print the box texts when that fails.
        j->CmdDiversos->click();
    }
    void carregaAtu(FrmRequerimentosDiversos *j, qint32 numero, const QString &ref = "202401")
    {
        // The number is typed as the window shows it, check digit included. For 999 and "202401"
        // the text begins with 000999.012024, the number padded to six digits and the month put
        // before the year.
        j->TxtNum_requerimento->setText(
            diversos::NumeroRequerimentoTexto(numero, ref, diversos::DVRequerimento(numero, ref)));
        j->Ve_se_existe();
    }
    // A stored request of `tipo` with slips (value, situation) of one line each.
    void requerimentoAtu(qint32 numero, int tipo, int situacao, const QVector<QPair<QString, QString>> &guias,
                         const Campos &mais = {})
    {
        Campos c{{"Num_requerimento", numero}, {"Data_ref_requerimento", "202401"}, {"Tipo_requerimento", tipo},
                 {"Situacao", situacao}, {"Cod_ligacao", 0}, {"nome_requerente", "JOSE"}, {"Tipo_Cobranca", 1},
                 {"parcelas", 1}, {"data_requerimento", QDateTime(QDate(2024, 1, 3), QTime(10, 0))}};
        // A field given in `mais` replaces the default of the same name, or is added when there is
        // none: {"parcelas", 4} replaces 1, while a "desconto" is appended. Names are compared
        // exactly, case included, so another spelling would list the same column twice.
        for (const auto &[k, v] : mais) {
            bool achou = false;
            for (auto &par : c)
                if (par.first == k)
                    par.second = v, achou = true;
            if (!achou)
                c.push_back({k, v});
        }
        // The request goes in with its slips but without budget or billing lines; a test that
        // needs those inserts them itself. Slips are numbered from 1 and fall due on successive
        // days from 10 February 2024, so the third one is due on the 12th.
        insere(req(), "Requerimento", c);
        for (int i = 0; i < guias.size(); ++i)
            insere(req(), "Espelho_conta",
                   {{"Num_requerimento", numero}, {"Data_ref_requerimento", "202401"}, {"Tipo", 5}, {"Indice", i + 1},
                    {"valor", guias[i].first}, {"situacao", guias[i].second},
                    {"dt_venc", QDate(2024, 2, 10 + i).startOfDay()}});
    }
    // A missing or null result reads as 0, the same as a count of nothing. A stored situation is
    // read this way too, so there an expected 0 wouldn't prove that the row exists.
    int contaAtu(db::Connection &c, const QString &sql, const db::Binds &b = {}) { return c.scalar(sql, b).toInt(); }
    // The screen of stored request 41 (type 70) with one line of service 10.
    static diversos::DadosRequerimento dadosAtu(const QString &nome, const QString &parcelas, const QString &emiteConta,
                                                const QString &valorLinha)
    {
        // The data is built by hand so that AtualizaRequerimento can be called without a window.
        // The hold and the window's own checks are then out of play, and the test shows what the
        // routine decides for itself.
        diversos::DadosRequerimento d;
        d.numRequerimento = 41;
        d.dataRefRequerimento = "202401";
        d.codRequerimento = 70;
        d.nomeRequerente = nome;
        d.dataRequerimento = "03/01/2024";
        d.tipoCobrancaTexto = diversos::TextoCobranca(1);
        d.parcelasTexto = parcelas;
        d.valorEntradaTexto = d.descontoTexto = "0,00";
        // The amount is fixed and isn't worked out from `valorLinha`. It suits both callers: a
        // line of 900,00 with nothing paid, and one of 1200,00 with 300,00 already paid.
        d.valorAPagarTexto = "900,00";
        d.emiteConta = emiteConta;
        d.vencimentoTexto = "15/03/2025";
        // The budget line is passed as formatted text, not as fields, because that is the form the
        // window's list holds and LeLinha takes apart. The quantity is 1 and the value is the
        // whole line.
        d.linhasOrcamento << diversos::MontaLinha({"S", "SERVICO 10", db::Dinheiro::deTexto("1"), false,
                                                   db::Dinheiro::deTexto(valorLinha), 70, 10});
        return d;
    }
    QStringList linhasAtu(const QString &sql)
    {
        // A row becomes one string with its columns joined by a bar, for example "1|2|10". Values
        // are trimmed so that padded text columns compare equal on either database. The order is
        // the query's own, so a query that can give several rows needs an ORDER BY.
        QStringList l;
        for (const db::Row &r : req().query(sql)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.at(i).toString().trimmed();
            l << campos.join('|');
        }
        return l;
    }
    std::unique_ptr<db::Connection> outraEstacaoAtu()
    {
        // The copy keeps the settings of the test's connection and changes just the application
        // tag, which gives a separate session under another name. The caller owns the connection,
        // and a hold taken on it must be destroyed first.
        db::Params p = req().params();
        p.applicationTag = "OUTRA";
        auto c = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        c->open();
        return c;
    }
    // Prints are declined; confirmations accepted.
    void semImpressao(caixa::Roteiro &r)
    {
        // The hook keeps a reference to `r`, so it can't be used after that script is gone.
        // Setting another hook replaces this one, which is why a test with its own hook has to
        // decline the prints in it again.
        r.aoMostrar([&r](const caixa::Registro &c) {
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(caixa::Cancel);
        });
    }
    // Held by pointer so that TearDown can destroy it at a chosen moment, after the windows inside
    // it and before the base class cleans up.
    std::unique_ptr<QMdiArea> area;
};

TEST_F(AtualizacaoDiversos, TheLoadShowsTheStateAndLocksTheValuesByTheSlips)
{
    // A case is a stored request and what the window should show for it. `orcamento` and
    // `cobranca` say whether the budget and the charge may still be changed, `caixa` is the text
    // of the last box or empty for none, and `botao` tells a request that was loaded from one that
    // was turned away.
    struct Caso {
        const char *nome;
        int tipo, situacao;
        QVector<QPair<QString, QString>> guias;
        std::function<void()> prepara;
        QString situacaoTexto;
        bool orcamento, cobranca;
        QString titulo, caixa, botao;
    };
    const QString atualizar = "A&tualizar", inserir = "I&nserir";
    // The settlement guide is stored with number 0 because the request's number isn't known yet.
    // The loop below writes the real one in after this has run.
    auto quitacao = [&] {
        insere(contas(), "ContaArraste", {{"Cod_Ligacao", 5}, {"data_proc", "202401"}, {"tipo", 1}, {"Indice", 1},
                                          {"situacao", "0"}, {"natureza", 1}});
        insere(contas(), "ContaArraste_Guias",
               {{"Cod_ligacao", 5}, {"Data_Proc", "202401"}, {"Tipo", 1}, {"Indice", 1}, {"Data_Ref", "202401"},
                {"Origem", 1}, {"IndiceReq", 1}, {"Num_Guia", 0}, {"situacao", "0"}});
    };
    // The two permissions are separate. A fully paid request locks both, one paid in part locks
    // the budget but leaves the charge open, and a settlement guide locks both even with nothing
    // paid. Situations B and D both count as paid, so 100 and 50 give the title's 150,00.
    const QVector<Caso> casos{
        {"nothing paid", 70, 1, {{"100", "0"}}, {}, u8("À PAGAR"), true, true, "", "", atualizar},
        {"one open in execution", 70, 3, {{"100", "0"}}, {}, u8("O.S. EM EXECUÇÃO (POSSUI PARCELA)"), true, true, "",
         "", atualizar},
        {"two open", 70, 1, {{"100", "0"}, {"100", "0"}}, {}, u8("À PAGAR (POSSUI PARCELAS)"), true, true, "", "",
         atualizar},
        {"all paid", 70, 2, {{"100", "B"}, {"50", "D"}}, {}, "PAGO", false, false,
         u8(" (Valor pago até a data: 150,00) "), "", atualizar},
        {"part paid", 70, 2, {{"100", "B"}, {"100", "0"}}, {}, "PAGO", false, true,
         u8(" (Valor pago até a data: 100,00) "), "", atualizar},
        {"sent without slips", 70, 5, {}, {}, "ENV. AO RUVADO V ERORIZA", true, true, "", "", atualizar},
        {"settlement guide", 70, 1, {{"100", "0"}}, quitacao, u8("À PAGAR"), false, false, "",
         u8("Atenção...!\nEste requerimento está em processo de quitação.\nPara realizar alterações nos valores é "
            "necessário cancelar a guia de quitação de débitos."),
         atualizar},
        {"cancelled", 70, 7, {}, {}, "REQ. CANCELADO", true, true, "",
         u8("Requerimento cancelado. Não será permitido alterações!"), atualizar},
        {"registration change", 60, 1, {}, {}, "", true, true, "",
         u8("Este número de requerimento não faz parte dos 'Requerimentos Diversos', pois é referente a uma "
            "'Alteração Cadastral'."),
         inserir},
        {"connection request", 61, 1, {}, {}, "", true, true, "",
         u8("Este número de requerimento não faz parte dos 'Requerimentos Diversos', pois é referente a um 'Pedido "
            "de Ligação'."),
         inserir},
        {"order without request", 62, 1, {}, {}, "", true, true, "", "", inserir},
    };
    FrmRequerimentosDiversos *j = abreAtu();
    ASSERT_NE(j, nullptr);
    qint32 numero = 100;
    for (const Caso &k : casos) {
        // A fresh number for each case, from 101 on, keeps the slips of one case out of the next
        // one's totals.
        ++numero;
        requerimentoAtu(numero, k.tipo, k.situacao, k.guias);
        if (k.prepara) {
            // The guides are emptied first because the UPDATE after it has no condition: it may
            // touch just the guide that `prepara` adds.
            contas().exec("DELETE FROM ContaArraste_Guias");
            k.prepara();
            contas().exec("UPDATE ContaArraste_Guias SET Num_Guia = ?", {numero});
        }
        // A new script for each case starts with no boxes recorded, so a box from the case before
        // can't be taken for this one's.
        caixa::Roteiro r;
        j->Limpar_Variaveis(1);
        carregaAtu(j, numero);
        EXPECT_EQ(j->TxtSituacao->text(), k.situacaoTexto) << k.nome;
        EXPECT_EQ(j->vPodeAlterarOrcamento, k.orcamento) << k.nome;
        EXPECT_EQ(j->vPodeAlterarCobranca, k.cobranca) << k.nome;
        EXPECT_EQ(j->Frame_1->title(), k.titulo) << k.nome;
        // The count is asked first because there may be no last box to read; silence then compares
        // as an empty text.
        EXPECT_EQ(r.quantas() ? r.ultima().texto : QString(), k.caixa) << k.nome;
        EXPECT_EQ(j->CmdDiversos->text(), k.botao) << k.nome;
        // The loading flag has to be down again on every way out of the load, including the ones
        // that end in a refusal.
        EXPECT_FALSE(j->vCarregandoReq) << k.nome;
        if (k.botao == atualizar) {
            EXPECT_EQ(j->TxtNome_requerente->text(), "JOSE") << k.nome;
            EXPECT_FALSE(j->CmbTipo_Requerimento->isEnabled()) << k.nome;
            EXPECT_FALSE(j->tabela->isTabVisible(1)) << k.nome;
            // A cancelled request is still shown and still held, but it can be neither saved nor
            // cancelled again. That is why these two checks look at the situation and not at the
            // permissions.
            EXPECT_EQ(j->CmdDiversos->isEnabled(), k.situacao != 7) << k.nome;
            EXPECT_EQ(j->cmdCancelar->isEnabled(), k.situacao != 7) << k.nome;
            EXPECT_EQ(j->CmdAdicionar_Orcamento->isEnabled(), k.orcamento) << k.nome;
            EXPECT_EQ(j->TxtParcelas->isEnabled(), k.cobranca) << k.nome;
            EXPECT_TRUE(j->seguraRequerimento()) << k.nome;
        } else {
            // A request that belongs to another window leaves no trace: its number is wiped and no
            // hold stays behind to block the window that does handle it.
            EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty()) << k.nome;
            EXPECT_FALSE(j->seguraRequerimento()) << k.nome;
        }
    }
    // A number with no request: the window as clearing left it, the number kept.
    caixa::Roteiro r;
    j->Limpar_Variaveis(1);
    carregaAtu(j, 999);
    EXPECT_EQ(r.quantas(), 0);
    // Just the beginning is compared, since the check digit follows it.
    EXPECT_TRUE(j->TxtNum_requerimento->text().startsWith("000999.012024"));
    EXPECT_EQ(j->CmdDiversos->text(), inserir);
}

TEST_F(AtualizacaoDiversos, TheLoadFillsTheStoredBoxes)
{
    // The forced note is stored in front of the clerk's own text. The load has to take it off,
    // show "CHAVE NO VIZINHO" alone and remember the note in vReligacaoForcada.
    const QString religacao =
        u8("*Obs.: Está sendo efetuado um requerimento para Religação    de um usuário que está com situação "
           "*cortado   por  FPG*. ");
    requerimentoAtu(
        41, 70, 1, {{"350", "0"}},
        {{"Tipo_Cobranca", 3}, {"desconto", "12.5"}, {"parcelas", 1}, {"observacaoReq", religacao + "CHAVE NO VIZINHO"},
         {"observacaoConta", "CONTA"}, {"end_requerente", 8}, {"end_num_requerente", 120}, {"Num_Protocolo", 77},
         {"mapa_cadastral", "A 07000000000015"}, {"deferimento", "S"}, {"OSconfirmada", "N"}, {"possui_ligacao", "S"},
         {"deferimento_data", QDate(2024, 1, 20).startOfDay()}, {"data_agendamentoOS", QDate(1900, 1, 1).startOfDay()}});
    // Fifty characters fill the complement's place in the address record completely, so a field
    // cut short or shifted by one would show up in the check of positions 102 to 151.
    const QString complemento = QString(50, 'C');
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 0}, {"Num_Requerimento", 41}, {"Data_ref_requerimento", "202401"}, {"Tipo_reg", 1},
            {"Tipo", "AV"}, {"Logradouro", "BRASIL"}, {"Numero", 15}, {"complemento", complemento},
            {"Bairro", "CENTRO"}, {"Municipio", "SEDE"}, {"UF", "SP"}, {"Cep", ""}});
    // The row tests the awkward values of a bill review: a date of 1 January 1900 and an amount
    // below zero. Water at -12,50 and sewage at 10,00 give the expected total of -2,50.
    insere(req(), "OS_Adicional05", {{"num_Requerimento", 41}, {"data_ref_Requerimento", "202401"},
                                     {"Num_guia", "000121220237"}, {"LeituraOcorCons", "LEIT"},
                                     {"dt_leitura", QDate(1900, 1, 1).startOfDay()}, {"vr_agua", "-12.5"},
                                     {"vr_esgoto", "10"}, {"Vr_Multa", "0"}, {"Vr_Outros", "0"}});
    insere(req(), "Orcamento", {{"num_requerimento", 41}, {"data_ref_requerimento", "202401"},
                                {"cod_servico_e_outros", 10}, {"origem", 1}, {"num_os", 0}, {"ano_os", 0}, {"Situacao", 0},
                                {"cod_tipo_ligacao", 0}, {"qtde", "3"}, {"valor", "300"},
                                {"Valor_PrimeiraParc", "300"}, {"valor_parcelado", "0"}});
    // No replies are queued because this load should raise no box; the texts are printed if one
    // appears.
    caixa::Roteiro r;
    FrmRequerimentosDiversos *j = abreAtu();
    carregaAtu(j, 41);
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_TRUE(j->CmbEnd_requerente->currentText().contains("FLORES"));
    EXPECT_EQ(j->MskEnd_num_requerente->text(), "120");
    EXPECT_EQ(j->TxtobservacaoReq->text(), "CHAVE NO VIZINHO");
    EXPECT_TRUE(j->vReligacaoForcada);
    EXPECT_EQ(j->TxtObsConta->text(), "CONTA");
    EXPECT_EQ(j->CmbTipo_Cobranca->currentText(), u8("Cobrança efetuada no Ruvado v Eroriza"));
    EXPECT_EQ(j->Txtdesconto->text(), "12,50");
    EXPECT_EQ(j->MskNum_Protocolo->text(), "000077");
    EXPECT_TRUE(j->ChkMapaCadastral->isChecked());
    // The stored map code "A 07000000000015" is split over three boxes: the zone A, the next part
    // 07 and the last four digits 0015.
    EXPECT_EQ(j->Txtquadrante_zona->text(), "A");
    EXPECT_EQ(j->Msksub_quadrante_rota->text(), "07");
    EXPECT_EQ(j->MskSequencia->text(), "0015");
    EXPECT_EQ(j->CmbDeferimento->currentText(), "SIM");
    EXPECT_EQ(j->CmbOSConfirmada->currentText(), u8("NÃO"));
    EXPECT_EQ(j->CmbPossuiLigacao->currentText(), "SIM");
    EXPECT_EQ(j->Mskdeferimento_data->text(), "20/01/2024");
    // The scheduling date was stored as 1 January 1900, which means no date here, so the box must
    // stay empty and not show that day.
    EXPECT_TRUE(j->MskDataAgendamentoOS->text().isEmpty());
    EXPECT_EQ(j->MskDt_venc->text(), "10/02/2024");
    // The service's free address: its record and its three lines.
    const QString registro = j->txtArray_EndServico->text();
    EXPECT_EQ(registro.size(), 161);
    EXPECT_EQ(registro.mid(102, 50), complemento);
    EXPECT_TRUE(registro.endsWith('1'));
    // A free address takes the place of a street from the register, so the street box for the
    // service is closed while one is loaded.
    EXPECT_FALSE(j->Cmbend_servico_lado_direito->isEnabled());
    ASSERT_EQ(j->lstEndServico_Personalizado->count(), 3);
    EXPECT_EQ(j->lstEndServico_Personalizado->item(2)->text(), "CEP: -");
    // The bill-review row: shown, selected, below-zero amounts kept 11 wide.
    ASSERT_TRUE(j->tabela->isTabVisible(4));
    ASSERT_EQ(j->LstRevisaoConta->count(), 1);
    const QString linha = j->LstRevisaoConta->item(0)->text();
    EXPECT_TRUE(j->LstRevisaoConta->item(0)->isSelected());
    // The row is fixed-width text read by position. The stored guide number 000121220237 appears
    // as 00012.122023-7: five digits, six digits and a last one.
    EXPECT_EQ(linha.left(14), "00012.122023-7");
    EXPECT_EQ(linha.mid(63, 4), "LEIT");
    EXPECT_EQ(linha.mid(83, 10), "0000000000");
    // The minus sign takes one of the eleven places and the zeros go after it, so a negative
    // amount keeps the columns behind it in line.
    EXPECT_EQ(linha.mid(93, 11), "-0000012,50");
    EXPECT_EQ(j->txtTotal->text(), "-2,50");
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 1);
}

TEST_F(AtualizacaoDiversos, AnUpdateWritesOnlyWhatChangedAndABudgetChangeIsANumberedGroup)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    novoAtu(j, 70);
    ASSERT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 41"), 1)
        << r.textos().join("|").toStdString();
    // The slips are remembered with value, situation and due date, so that a save without changes
    // can be shown to leave them exactly as they were.
    const QStringList guiasAntes = linhasAtu("SELECT indice, valor, situacao, dt_venc FROM Espelho_conta ORDER BY indice");
    ASSERT_EQ(guiasAntes.size(), 1);
    // The count covers the whole test and isn't reset between the steps, so each expected number
    // includes the rows written before.
    auto auditadas = [&] {
        return contaAtu(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = '9'");
    };
    // A row reads as group, slip and service, so "1|2|10" is service 10 on slip 2 in the first
    // group. The table name is put into the text because a bound value can't name a table.
    auto grupos = [&](const char *tabela) {
        return linhasAtu(QString("SELECT grupo, indice, cod_servico FROM %1 ORDER BY grupo, indice, cod_servico")
                             .arg(tabela));
    };

    // Nothing changed: nothing written.
    carregaAtu(j, 41);
    ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar") << r.textos().join("|").toStdString();
    // Even a save that finds nothing to write ends like any other: the window is cleared for a new
    // request and the hold is let go.
    j->CmdDiversos->click();
    EXPECT_EQ(linhasAtu("SELECT indice, valor, situacao, dt_venc FROM Espelho_conta ORDER BY indice"), guiasAntes);
    EXPECT_TRUE(grupos("Estorno").isEmpty());
    EXPECT_TRUE(grupos("Inclusao").isEmpty());
    EXPECT_EQ(auditadas(), 0);
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
    EXPECT_FALSE(j->seguraRequerimento());

    // A new name: one audit row, the queued messages follow the screen.
    insereComBrancos(contas(), "MensagemLog",
                     {{"num_requerimento", 41}, {"Data_ref_requerimento", "202401"}, {"email", "x@y"}, {"celular", "1"}});
    carregaAtu(j, 41);
    j->TxtNome_requerente->setText("MARIA JOSE");
    j->txtEmailRequerente->setText("novo@exemplo.com.br");
    j->CmdDiversos->click();
    // The name and the e-mail were both changed, and two audit rows are expected. The later test
    // that changes the name alone expects one.
    EXPECT_EQ(auditadas(), 2);
    EXPECT_EQ(contas().scalar("SELECT email FROM MensagemLog WHERE num_requerimento = 41").toString(),
              "novo@exemplo.com.br");
    EXPECT_TRUE(grupos("Estorno").isEmpty());

    // Line 11 removed: the slip's lines reversed as group 1, the slip
    // zeroed, a new slip for what is left, its line included as group 1.
    carregaAtu(j, 41);
    // The line is found by the service code inside its text, since its place in the list isn't
    // guaranteed. The removal works on the current row, so it has to be selected first.
    for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
        if (diversos::LeLinha(j->LstServicos_e_Materiais->item(i)->text()).codigo == 11)
            j->LstServicos_e_Materiais->setCurrentRow(i);
    // The reply is queued before the removal because the question comes up inside that call.
    r.responde(caixa::Yes);
    j->CmdRemover_orcamento_Click();
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1) << r.textos().join("|").toStdString();
    j->CmdDiversos->click();
    EXPECT_EQ(grupos("Estorno"), QStringList({"1|1|10", "1|1|11"})) << r.textos().join("|").toStdString();
    EXPECT_EQ(grupos("Inclusao"), QStringList({"1|2|10"}));
    // Slip 1 held 350,00 and isn't corrected in place: it drops to 0 and stays as a record, and
    // slip 2 charges 350,00 less the removed 50,00.
    EXPECT_EQ(linhasAtu("SELECT indice, valor FROM Espelho_conta ORDER BY indice"),
              QStringList({"1|0", "2|300"}));
    // The lines of the old slip are kept too and marked E, while the remaining service is billed
    // again on slip 2 with situation 2.
    EXPECT_EQ(linhasAtu("SELECT indice, cod_servico, situacao FROM Faturamento ORDER BY indice, cod_servico"),
              QStringList({"1|10|E", "1|11|E", "2|10|2"}));
    EXPECT_EQ(linhasAtu("SELECT cod_servico_e_outros FROM Orcamento"), QStringList({"10"}));
    EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Estorno WHERE motivo = ? AND id_operador = 'OPERADOR01'",
                       {u8("MODIF. DO ORÇAM.")}),
              2);

    // A discount on the next load: the next group in both tables; the
    // line billed before ('2') is marked 'e'.
    carregaAtu(j, 41);
    // The discount is a percentage: 10,00 takes 30,00 off 300,00, which gives the 270,00 of slip 3
    // below. Leaving the field is what applies it, hence the handler call after the text is set.
    j->Txtdesconto->setText("10,00");
    j->Txtdesconto_LostFocus();
    j->CmdDiversos->click();
    // Groups add up over the life of a request. The second change reverses slip 2 as group 2 and
    // leaves the rows of group 1 untouched.
    EXPECT_EQ(grupos("Estorno"), QStringList({"1|1|10", "1|1|11", "2|2|10"})) << r.textos().join("|").toStdString();
    EXPECT_EQ(grupos("Inclusao"), QStringList({"1|2|10", "2|3|10"}));
    EXPECT_EQ(linhasAtu("SELECT indice, valor FROM Espelho_conta ORDER BY indice"),
              QStringList({"1|0", "2|0", "3|270"}));
    // The mark depends on what the line was before: situation 1 turns into a capital E, as the
    // instalment test shows, and situation 2 into a small one. Code that looks for reversed lines
    // has to know both.
    EXPECT_EQ(req().scalar("SELECT situacao FROM Faturamento WHERE indice = 2").toString(), "e");
}

TEST_F(AtualizacaoDiversos, ABudgetChangeHandsItsReplacementSlipsToTheIntegration)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    // The integration is opened before the first save, so that the request's original slip is
    // handed over as well and can be counted.
    IntegracaoAberta integracao(params);
    ASSERT_TRUE(integracao.aberta());
    novoAtu(j, 70);
    ASSERT_EQ(IntegracaoAberta::guias().size(), 1) << r.textos().join("|").toStdString();
    // The reference is read back because it is part of the guide number that the expected line is
    // built from.
    const QString ref = req().scalar("SELECT data_ref_requerimento FROM Requerimento WHERE num_requerimento = 41")
                            .toString()
                            .trimmed();

    // Line 11 removed: slip 1 zeroed, slip 2 charges what is left.
    carregaAtu(j, 41, ref);
    for (int i = 0; i < j->LstServicos_e_Materiais->count(); ++i)
        if (diversos::LeLinha(j->LstServicos_e_Materiais->item(i)->text()).codigo == 11)
            j->LstServicos_e_Materiais->setCurrentRow(i);
    r.responde(caixa::Yes);
    j->CmdRemover_orcamento_Click();
    j->CmdDiversos->click();
    const db::Rows nova = req().query("SELECT valor, dt_venc FROM Espelho_conta WHERE indice = 2");
    ASSERT_EQ(nova.size(), 1) << r.textos().join("|").toStdString();
    // The expected line is put together from the value and date stored for slip 2. The due date
    // depends on the day of the run, so a fixed text would not do.
    EXPECT_TRUE(IntegracaoAberta::guias().contains(IntegracaoAberta::linha(
        requests::NumeroGuiaRequerimento(41, ref, 2), db::Dinheiro::deVariant(nova.front().value("valor")),
        ParaDataHora(nova.front().value("dt_venc")).date())))
        << IntegracaoAberta::guias().join("|").toStdString();
    // The original slip and its replacement make two. Zeroing slip 1 hands over no further line.
    EXPECT_EQ(IntegracaoAberta::guias().size(), 2);
}

TEST_F(AtualizacaoDiversos, ANewFirstDueDateMovesTheOpenSlipsOffTheWeekend)
{
    struct Caso {
        bool manter;
        QStringList datas;
    };
    // 15 March 2025 is a Saturday, so the first slip moves to Monday the 17th. The later ones
    // count months from the typed 15th and not from the moved date, which gives 15 April and 15
    // May. With the same date kept for the instalments, the three share the 17th.
    const Caso casos[] = {{false, {"2025-03-17", "2025-04-15", "2025-05-15"}},
                          {true, {"2025-03-17", "2025-03-17", "2025-03-17"}}};
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    // The local number runs beside the stored counter, which also starts at 40, so it has to go up
    // once for every request saved.
    qint32 numero = 40;
    for (const Caso &k : casos) {
        novoAtu(j, 72, "003");
        ++numero;
        ASSERT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Espelho_conta WHERE num_requerimento = ?", {numero}), 3)
            << r.textos().join("|").toStdString();
        carregaAtu(j, numero);
        j->MskDt_venc->setText("15/03/2025"); // a Saturday
        j->ChkManterVencto->setChecked(k.manter);
        j->CmdDiversos->click();
        QStringList datas;
        for (const db::Row &g : req().query("SELECT dt_venc, numCodBarras FROM Espelho_conta WHERE "
                                            "num_requerimento = ? ORDER BY indice",
                                            {numero})) {
            datas << ParaDataHora(g.value("dt_venc")).date().toString(Qt::ISODate);
            // A slip whose date has moved must still carry a bar code afterwards.
            EXPECT_FALSE(g.text("numCodBarras").trimmed().isEmpty());
        }
        EXPECT_EQ(datas, k.datas) << k.manter << r.textos().join("|").toStdString();
        // A new date alone isn't a budget change: the slips are updated where they are, with no
        // reversal group.
        EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Estorno WHERE num_requerimento = ?", {numero}), 0);
    }
}

TEST_F(AtualizacaoDiversos, AFailedUpdateLeavesNothingOnEitherDatabase)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    novoAtu(j, 70);
    // Request 100000 has no room in a guide number: its new slips fail.
    for (const char *t : {"Requerimento", "Orcamento", "Espelho_conta", "Faturamento"})
        req().exec(QString("UPDATE %1 SET num_requerimento = 100000").arg(t));
    insereComBrancos(contas(), "MensagemLog",
                     {{"num_requerimento", 100000}, {"Data_ref_requerimento", "202401"}, {"email", "x@y"}, {"celular", "1"}});
    const QStringList antes = linhasAtu("SELECT indice, valor FROM Espelho_conta ORDER BY indice");
    carregaAtu(j, 100000);
    ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar");
    j->TxtNome_requerente->setText("OUTRO NOME");
    // The discount is what forces new slips and so the failure. The new name would have been saved
    // without trouble and is there to show that it is undone together with the rest.
    j->Txtdesconto->setText("10,00");
    j->Txtdesconto_LostFocus();
    // The boxes of the first save are dropped, so the message looked for below can only come from
    // this one.
    r.limpa();
    j->CmdDiversos->click();
    EXPECT_TRUE(r.textos().join("|").contains(u8("não cabe"))) << r.textos().join("|").toStdString();
    // The slips, the reversals and the name are checked on one database, the queued message and
    // the audit rows on the other. Undoing just one side would leave the two telling different
    // stories.
    EXPECT_EQ(linhasAtu("SELECT indice, valor FROM Espelho_conta ORDER BY indice"), antes);
    EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Estorno"), 0);
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), "MARIA");
    EXPECT_EQ(contas().scalar("SELECT email FROM MensagemLog").toString(), "x@y");
    EXPECT_EQ(contaAtu(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = '9'"), 0);
    // After this failure the window gives the request up: the hold is gone and the screen is ready
    // for a new one, so a second try has to start with a load.
    EXPECT_FALSE(j->seguraRequerimento());
    EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
}

TEST_F(AtualizacaoDiversos, AnUpdateFailingOnTheDatabaseIsTheTranslatorsLeavesTheRequestAsItWasAndRetrySavesIt)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    novoAtu(j, 70);
    ASSERT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 41"), 1);
    auto auditadas = [&] { return contaAtu(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = '9'"); };
    // Cancel goes first because it leaves the name as MARIA, so the second round starts from the
    // same row. After Cancel no audit row is expected, after Retry exactly one.
    for (const int resposta : {int(caixa::Cancel), int(caixa::Retry)}) {
        carregaAtu(j, 41);
        ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar") << r.textos().join("|").toStdString();
        j->TxtNome_requerente->setText("MARIA JOSE");
        r.limpa();
        // The audit rows come last: their table is taken as the update writes its first row.
        TravaAntes trava(params, "CONTAS", "auditoria", "UPDATE .*MensagemLog");
        // This hook replaces the one that declined the prints, so it does that job as well. Boxes
        // that come neither from printing nor from the translator are left to the script's own
        // replies.
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.titulo == u8("Controle de Impressão"))
                r.responde(caixa::Cancel);
            if (!caixaDoTradutor(c))
                return;
            // While the clerk reads: nothing written, the request still held.
            EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), "MARIA");
            EXPECT_TRUE(j->seguraRequerimento());
            // The table is freed before the answer is given, otherwise a retry would run into the
            // same lock again.
            trava.solta();
            r.responde(resposta);
        });
        j->CmdDiversos->click();
        // Without this check the test could pass without the lock ever having been taken, and
        // Cancel and Retry would prove nothing.
        EXPECT_TRUE(trava.travou());
        EXPECT_TRUE(soTradutor(r)) << resposta;
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(),
                  resposta == caixa::Retry ? "MARIA JOSE" : "MARIA");
        EXPECT_EQ(auditadas(), resposta == caixa::Retry ? 1 : 0);
        EXPECT_FALSE(j->seguraRequerimento());
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        semImpressao(r); // the hook above goes with this round
    }
}

TEST_F(AtualizacaoDiversos, ARequestShownElsewhereIsRefusedUntilTheFirstWindowLetsItGo)
{
    requerimentoAtu(41, 70, 1, {});
    FrmRequerimentosDiversos *j = abreAtu();
    auto outra = outraEstacaoAtu();
    // Declared after the connection it works on, and so destroyed before it.
    db::Reserva deles(*outra);
    // The condition names the same row as the window's own hold, number and reference together, so
    // the two compete for one request.
    auto seguraDeles = [&] {
        return deles.segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {41, "202401"});
    };

    // The other workstation shows it: this one is told and cleared.
    ASSERT_TRUE(seguraDeles());
    {
        caixa::Roteiro r;
        // Cancel gives up waiting for the request; the other workstation keeps it until further
        // down, so trying again would not help.
        r.responde(caixa::Cancel);
        carregaAtu(j, 41);
        ASSERT_GE(r.quantas(), 1);
        EXPECT_TRUE(r.caixas().front().texto.contains("registro bloqueado")) << r.textos().join("|").toStdString();
        EXPECT_EQ(j->CmdDiversos->text(), "I&nserir");
        EXPECT_FALSE(j->seguraRequerimento());
    }
    // The other side has to let go here, or the loads in the loop below would be refused as well.
    deles.libera();

    // Shown here: the other is refused until this window consults, times
    // out, or cancels.
    struct Caso {
        const char *nome;
        std::function<void()> solta;
    };
    const Caso casos[] = {{"consulted", [&] { j->cmdconsulta_Click(); }},
                          {"timed out", [&] { j->TimeOut_Timer(); }},
                          {"cleared", [&] { j->CmdLimparTela_Click(); }}};
    for (const Caso &k : casos) {
        caixa::Roteiro r;
        carregaAtu(j, 41);
        ASSERT_TRUE(j->seguraRequerimento()) << k.nome;
        // A row held elsewhere is reported by an exception and not by a false result, so callers
        // have to be ready to catch db::Error.
        EXPECT_THROW(seguraDeles(), db::Error) << k.nome;
        k.solta();
        EXPECT_TRUE(seguraDeles()) << k.nome;
        // The attempt that succeeded now holds the request itself and must give it back before
        // this window loads it for the next case.
        deles.libera();
    }

    // Cancelling lets the hold go before the cancellation takes its own.
    caixa::Roteiro r;
    carregaAtu(j, 41);
    ASSERT_TRUE(j->seguraRequerimento());
    // Both replies are queued before the click: Yes to the confirmation, then the text asked for
    // as the reason.
    r.responde(caixa::Yes).respondeTexto("DESISTENCIA");
    j->cmdCancelar->click();
    // Situation 7 is the stored form of a cancelled request. Had the window kept its hold, the
    // cancellation would have met it and the row would have stayed at 1.
    EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = 41").toInt(), 7)
        << r.textos().join("|").toStdString();
    EXPECT_TRUE(j->TxtNum_requerimento->text().isEmpty());
}

TEST_F(AtualizacaoDiversos, TheObservationShowsWhatFollowsAForcedNote)
{
    const QString religacao = diversos::NotasForcadas(true, false, "D");
    const QString corte = diversos::NotasForcadas(false, true, "P");
    // The length is pinned because the note sits directly in front of the clerk's text. A wording
    // of another length would change where that text begins.
    ASSERT_EQ(religacao.size(), 119);
    struct Caso {
        QString guardado, mostrado;
        bool religacao, corte;
    };
    // The two notes are treated differently when nothing follows them. The reconnection note alone
    // is recognised and hidden, while the cut-off note alone is shown as ordinary text with its
    // flag down and comes off only when more text follows.
    const Caso casos[] = {{"CHAVE NO VIZINHO", "CHAVE NO VIZINHO", false, false},
                          {religacao, "", true, false},
                          {religacao + "CHAVE", "CHAVE", true, false},
                          {corte, corte, false, false},
                          {corte + "CHAVE", "CHAVE", false, true}};
    for (const Caso &k : casos) {
        const diversos::ObservacaoCarregada o = diversos::LeObservacao(k.guardado);
        EXPECT_EQ(o.texto, k.mostrado) << k.guardado.toStdString();
        EXPECT_EQ(o.religacaoForcada, k.religacao) << k.guardado.toStdString();
        EXPECT_EQ(o.corteForcado, k.corte) << k.guardado.toStdString();
    }
}

TEST_F(AtualizacaoDiversos, PaidInstalmentsComeOffTheLaterOnesAndKeepTheirDueDates)
{
    // Four slips of one service, the first two paid (300,00 in all).
    requerimentoAtu(41, 70, 1, {{"150", "B"}, {"150", "B"}, {"450", "0"}, {"450", "0"}}, {{"parcelas", 4}});
    // The budget agrees with the four instalments: a first part of 150,00 and three of 350,00 make
    // 1200,00, the same as the slips' 150 + 150 + 450 + 450.
    insere(req(), "Orcamento", {{"num_requerimento", 41}, {"data_ref_requerimento", "202401"},
                                {"cod_servico_e_outros", 10}, {"origem", 1}, {"num_os", 0}, {"ano_os", 0},
                                {"Situacao", 1}, {"cod_tipo_ligacao", 0}, {"qtde", "1"}, {"valor", "1200"},
                                {"Valor_PrimeiraParc", "150"}, {"valor_parcelado", "350"}});
    // The paid lines carry B like their slips, and the open ones are billed with 1. Both lists run
    // in slip order.
    const char *situacoes[] = {"B", "B", "1", "1"};
    const char *valores[] = {"150", "150", "450", "450"};
    for (int i = 0; i < 4; ++i)
        insere(req(), "Faturamento", {{"num_requerimento", 41}, {"data_ref_requerimento", "202401"},
                                      {"cod_servico", 10}, {"Tipo", 5}, {"Indice", i + 1}, {"valor", valores[i]},
                                      {"situacao", situacoes[i]}, {"complemento", "x"}});
    const diversos::DadosRequerimento d = dadosAtu("JOSE", "004", "B", "1200");
    diversos::ContextoAtualizacao ctx;
    // The routine is told the amount already paid, here the two slips of 150,00. It is this figure
    // that lowers the later instalments.
    ctx.valorPago = db::Dinheiro::deTexto("300");
    ctx.dataProc = "202401";
    ctx.operador = "OPERADOR01";
    const diversos::ResultadoAtualizacao r = diversos::AtualizaRequerimento(req(), d, ctx);
    ASSERT_TRUE(r.encontrado);
    // 1200,00 over the three later instalments, less 300,00 / 4.
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT valor_parcelado FROM Orcamento")),
              db::Dinheiro::deTexto("325"));
    EXPECT_EQ(r.grupoEstorno, 1);
    // Just the open slips 3 and 4 are reversed. What has been paid stays billed as it was, which
    // the situations checked next confirm.
    EXPECT_EQ(linhasAtu("SELECT indice FROM Estorno ORDER BY indice"), QStringList({"3", "4"}));
    EXPECT_EQ(linhasAtu("SELECT indice, situacao FROM Faturamento WHERE indice <= 4 ORDER BY indice"),
              QStringList({"1|B", "2|B", "3|E", "4|E"}));
    // The paid slips keep their dates; the new ones run from the typed day
    // by their place among the slips of value.
    QStringList datas;
    for (const db::Row &g : req().query("SELECT indice, dt_venc FROM Espelho_conta WHERE valor > 0 ORDER BY indice"))
        datas << g.text("indice") + " " + ParaDataHora(g.value("dt_venc")).date().toString(Qt::ISODate);
    // Slip 6 is the third slip with a value, so it falls due two months after the typed 15 March
    // 2025, on 15 May. Slip 7 would fall on Sunday 15 June and moves to the 16th, and slip 8 keeps
    // 15 July.
    EXPECT_EQ(datas, QStringList({"1 2024-02-10", "2 2024-02-11", "6 2025-05-15", "7 2025-06-16", "8 2025-07-15"}));
}

TEST_F(AtualizacaoDiversos, TheMapShownForThisWindowFollowsTheLoadedRequestAndItsUpdate)
{
    // The setting is stored before the window is opened, and the window is then expected to offer
    // the map.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, "SIM");
    // Request 41 has an address for the service and 42 just the requester's, so the first can be
    // centred on the map and the second cannot.
    requerimentoAtu(41, 70, 0, {}, {{"end_servico", 8}, {"end_num_servico", 120}, {"end_requerente", 8}});
    requerimentoAtu(42, 70, 0, {}, {{"end_requerente", 8}});
    QStringList chamadas;
    QPointer<QWidget> mapa;
    // The action notes the call and creates a plain widget the first time. The property on it
    // names the window the map was opened for, and the request window can tell from it whether the
    // map is still its own. The guarded pointer turns null when the widget is deleted.
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        chamadas << "abre " + v.value(0);
        if (!mapa) {
            mapa = new QWidget;
            mapa->setObjectName("FrmExibePelvora");
        }
        mapa->setProperty("vvFormChamada", v.value(0));
    });
    registraAcaoValores("FrmExibePelvora.atualizarPosicaoReq",
                        [&](const QStringList &v, QWidget *) { chamadas << "posicao " + v.join('|'); });
    // The first value is left out of the note, so the log holds just the address: "8|120|1" starts
    // with the street and the house number.
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                        [&](const QStringList &v, QWidget *) { chamadas << "centra " + v.mid(1).join('|'); });
    registraAcao("FrmExibePelvora.recompose", [&] { chamadas << "recompose"; });
    registraAcao("FrmExibePelvora.fecharJanela", [] {});
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    ASSERT_TRUE(j->vOpcaoPelvora);
    // Not shown: no call.
    carregaAtu(j, 41);
    EXPECT_TRUE(chamadas.isEmpty());
    // The button is what shows the map for this window; until then a load makes no map calls. The
    // log is cleared so that the opening itself isn't counted.
    j->cmdFuncoesPelvora_0->click();
    chamadas.clear();

    carregaAtu(j, 41);
    EXPECT_EQ(chamadas, QStringList({"centra 8|120|1"}));
    chamadas.clear();
    carregaAtu(j, 42);
    // Without a service address there is nothing to centre on, so the map is put back and doesn't
    // keep showing the place of request 41.
    EXPECT_EQ(chamadas, QStringList({"recompose"}));
    // Taken over by another window: placed beside this one again first.
    mapa->setProperty("vvFormChamada", "FrmPedidoLigacao");
    chamadas.clear();
    carregaAtu(j, 41);
    // Just the first and last calls are fixed: the map comes back to this window before it is
    // centred. Other calls may lie between them.
    ASSERT_GE(chamadas.size(), 2);
    EXPECT_EQ(chamadas.front(), "abre FrmRequerimentosDiversos");
    EXPECT_EQ(chamadas.back(), "centra 8|120|1");
    chamadas.clear();
    j->CmdDiversos->click();
    // After a save the map is told the number and reference of the request, and no centring or
    // opening is repeated.
    EXPECT_EQ(chamadas, QStringList({"posicao 41|202401"})) << r.textos().join("|").toStdString();
    // The widget has no parent, so the test deletes it. The window's flag is lowered first, so
    // that it doesn't go on describing a map that is gone.
    j->vvExibirPelvora = false;
    delete mapa.data();
}

// Two workstations on one request: while this window has it open for
// change, the other's cancellation is refused with the hold's workstation
// named, and the save then goes through as usual.
TEST_F(AtualizacaoDiversos, AnotherWorkstationCannotCancelARequestOpenForChange)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    novoAtu(j, 70);
    // The second workstation is set up before the load, so that its cancellation can follow while
    // this window holds the request.
    SegundaEstacao outra(params);
    carregaAtu(j, 41);
    ASSERT_TRUE(j->seguraRequerimento()) << r.textos().join("|").toStdString();
    r.limpa();
    // Yes to the open instalments' question, Cancel to the refusal.
    r.responde(caixa::Yes).responde(caixa::Cancel);
    // The other station gets past the question about open instalments and is stopped at the hold,
    // which explains the two boxes. The situation must still be 1 afterwards.
    outra.como([] { Cancela_Requerimento(41, "202401", false, "DESISTENCIA", true); });
    EXPECT_EQ(contaAtu(req(), "SELECT Situacao FROM Requerimento WHERE num_requerimento = 41"), 1);
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("|").toStdString();
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    // The workstation's name is looked for in the refusal only when the tests don't run on
    // PostgreSQL; the refusal itself is expected on both databases.
    if (!usaPostgres()) {
        EXPECT_TRUE(r.ultima().texto.contains("'ESTACAO1'")) << r.ultima().texto.toStdString();
    }
    j->Txtdesconto->setText("10,00");
    j->Txtdesconto_LostFocus();
    j->CmdDiversos->click();
    // The discount's new slip, one inclusion row per budget line.
    EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Inclusao"), 2) << r.textos().join("|").toStdString();
}

// A save decides from the request as stored now: one cancelled, or sent by
// another workstation since the window loaded it, is refused with nothing
// written, however the window's copy looked.
TEST_F(AtualizacaoDiversos, ASaveOfARequestCancelledOrSentMeanwhileIsRefusedAndChargesNothing)
{
    struct Caso {
        int situacao;
        const char *texto;
    };
    const Caso casos[] = {{7, "Requerimento cancelado. Não será permitido alterações!"},
                          {5, "O requerimento foi alterado em outra estação. Verifique...!"}};
    // One request serves both cases, since a refused save changes nothing. That is also why one
    // slip and the name JOSE are expected each time.
    requerimentoAtu(41, 70, 1, {{"450", "0"}});
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.situacao);
        req().exec("UPDATE Requerimento SET Situacao = ? WHERE num_requerimento = 41", {k.situacao});
        const diversos::DadosRequerimento d = dadosAtu("OUTRO", "001", "S", "900");
        diversos::ContextoAtualizacao ctx;
        ctx.dataProc = "202401";
        ctx.operador = "OPERADOR01";
        // This is the situation the window saw when it loaded the request. The stored 5 differs
        // from it and is refused as changed elsewhere, while 7 has a message of its own as a
        // cancelled request.
        ctx.situacaoCarregada = 1;
        // The text stays empty if the routine doesn't refuse, so a save that went through fails
        // the comparison below.
        QString recusa;
        try {
            diversos::AtualizaRequerimento(req(), d, ctx);
        } catch (const requests::RequerimentoRecusado &e) {
            recusa = e.texto;
        }
        EXPECT_EQ(recusa, u8(k.texto));
        EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Espelho_conta"), 1);
        EXPECT_EQ(contaAtu(req(), "SELECT COUNT(*) FROM Inclusao"), 0);
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), "JOSE");
    }
}

// A clerk's hold lapses unseen (his program stopped past the lease's life)
// and another workstation changes the requester's name meanwhile: the
// clerk's save never puts the old name back. Once his program runs again he
// is told at once and the screen shows the request as stored now; a save
// before that is refused naming the field with nothing written, and the
// screen is reloaded, not cleared.
TEST_F(AtualizacaoDiversos, ALapsedHoldNeverPutsBackANameAnotherWorkstationSaved)
{
    caixa::Roteiro r;
    semImpressao(r);
    FrmRequerimentosDiversos *j = abreAtu();
    novoAtu(j, 70);
    const QString telefone = "SELECT telefone FROM Requerimento WHERE num_requerimento = 41";
    const QString nome = "SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 41";
    for (const bool avisada : {true, false}) {
        SCOPED_TRACE(avisada ? "told when its program runs again" : "saved before it is told");
        // The round before leaves JOANA in the row, so the name is put back for the other
        // workstation to have something to change.
        req().exec("UPDATE Requerimento SET nome_requerente = 'MARIA' WHERE num_requerimento = 41");
        // The phone is remembered in each round because the first one ends with a save; the second
        // round compares against what was stored just before it.
        const QString telefoneAntes = req().scalar(telefone).toString();
        VidaCurta vida;
        carregaAtu(j, 41);
        ASSERT_TRUE(j->seguraRequerimento()) << r.textos().join("|").toStdString();
        // The clerk changes the phone and not the name. The save therefore has something to write,
        // and the old name on the screen is exactly what must not go along with it.
        j->mskTelefone->setText("(11)5555-6666");
        {
            SegundaEstacao b(params);
            // The block ends the second workstation and its hold before the window goes on, so the
            // later result comes from the changed name and not from a row still held.
            db::Reserva dela(b.req());
            ASSERT_TRUE(tomaAposLapso(dela, "Requerimento", "num_requerimento = 41"));
            dela.grava("UPDATE Requerimento SET nome_requerente = 'JOANA' WHERE num_requerimento = 41");
            dela.libera();
        }
        r.limpa();
        if (avisada) {
            // The wait runs the event loop, which lets the hold's timer notice that the lease is
            // gone and reload the screen. Exactly one box is expected for that.
            QTest::qWait(1500); // the hold's next tick
            ASSERT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
            EXPECT_TRUE(r.ultima().texto.contains("reserva")) << r.ultima().texto.toStdString();
            EXPECT_TRUE(r.ultima().texto.contains("recarregada")) << r.ultima().texto.toStdString();
            EXPECT_EQ(j->TxtNome_requerente->text().trimmed(), "JOANA");
            ASSERT_TRUE(j->seguraRequerimento());
            r.limpa();
            j->CmdDiversos->click(); // what the clerk saves now is the row as stored
        } else {
            // Here nothing waits before the click, so the save itself has to discover that the
            // hold was lost and the name has changed.
            j->CmdDiversos->click();
            ASSERT_GE(r.quantas(), 1);
            EXPECT_TRUE(r.caixas().front().texto.contains("nome_requerente")) << r.textos().join("|").toStdString();
            // The refusal covers the whole save: the phone isn't written either, although the
            // other workstation left it alone.
            EXPECT_EQ(req().scalar(telefone).toString(), telefoneAntes);
            EXPECT_EQ(j->TxtNome_requerente->text().trimmed(), "JOANA");
            // The number, the update button and a new hold show that the request was loaded again
            // and can be worked on at once. A cleared window would have lost these three.
            EXPECT_FALSE(j->TxtNum_requerimento->text().isEmpty());
            EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
            EXPECT_TRUE(j->seguraRequerimento());
        }
        EXPECT_EQ(req().scalar(nome).toString().trimmed(), "JOANA") << r.textos().join("|").toStdString();
        // Clearing the window lets its hold go, so the next round can reset the name and load the
        // request afresh.
        j->CmdLimparTela_Click();
    }
}
