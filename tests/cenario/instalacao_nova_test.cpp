// A fresh embedded installation taken through its windows: every row a clerk
// needs is written by a window of ours, except what the accounts program
// keeps (its billing services), which the test writes as that program would.
// One test walks the road step by step; each step asserts what the clerk sees.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "consult/frmrequerimentoconsulta.h"
#include "finance/writeoff/frmcontabaixaatualizar.h"
#include "finance/writeoff/frmcontalcmanual.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/issue/frmos_impressao.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/modelo_painel.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmcadmembros.h"
#include "registers/frmcadequipeos.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmcadservtaxmat.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/janelacadastro.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/frmpedidoligacao_ligacao.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_usuario.h"
#include "shell/controle.h"
#include "shell/inicio_support.h"
#include "harness/textos.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace rq;
using namespace rqtest;

namespace {

// The first start of an empty embedded installation: the rows its first run
// writes, then the main window's start on them.
class InstalacaoNova : public EstacaoTeste {
protected:
    void SetUp() override
    {
        EstacaoTeste::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); // as the program sets it
        Cria_DadosInstalacao(contas(), QDate::currentDate());
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        ASSERT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        w->show();
        // The workstation's printer is a PDF file.
        estado().ImpressoraArquivo = dir.filePath("impressora.pdf");
        FrmOS_Impressao::definePdfTeste(estado().ImpressoraArquivo);
    }
    void TearDown() override
    {
        FrmOS_Impressao::definePdfTeste({});
        QLocale::setDefault(QLocale::c());
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EstacaoTeste::TearDown();
    }
    template <class T> T *abre(const char *acao)
    {
        EXPECT_TRUE(executaAcao(acao)) << acao;
        T *j = nullptr;
        for (QWidget *x : QApplication::allWidgets())
            if (auto *t = qobject_cast<T *>(x))
                j = t;
        EXPECT_NE(j, nullptr) << acao;
        return j;
    }
    // Types a name into a register's name box and leaves it.
    static void digita(registers::JanelaCadastro *j, const QString &nome)
    {
        j->focaNome();
        j->cmbNome->setEditText(nome);
        j->cmbNome_LostFocus();
    }
    QString contasTexto(const QString &sql, const db::Binds &b = {})
    {
        return contas().scalar(sql, b, QString()).toString().trimmed();
    }
    QString caixas() const { return roteiro.textos().join(" | "); }
    // What the clerk was told since the last step, then forgotten.
    QStringList vistas()
    {
        const QStringList t = roteiro.textos();
        roteiro.limpa();
        return t;
    }

    // Parameters: integrated with the accounts database (unless the
    // utility works without), a paid slip releases its request's work
    // order from the consultation, and slips are read by a scanner, which
    // a fresh installation does not offer until the company code is given.
    void parametros(bool integrado = true)
    {
        auto *f = abre<FrmCadControle>("mnucontrole");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->mskdata_ult_fech_Requerimento->text(),
                  QDate::currentDate().addMonths(-1).toString("MM/yyyy"));
        EXPECT_EQ(f->txttipo_autarquia->text(), "2");
        EXPECT_EQ(f->TxtNivel_Integ_Sist->text(), "0");
        EXPECT_EQ(f->cmbImp_Cod_barra->currentText(), u8("Não"));
        if (integrado)
            f->TxtNivel_Integ_Sist->setText("1");
        f->lista("cmbLiberaOSContaPaga")->setCurrentText("SIM");
        f->cmbImp_Cod_barra->setCurrentText("Sim");
        f->txtident_empresa->setText("0123");
        f->CmdAtualizar->click();
        EXPECT_EQ(vistas(), QStringList{u8("Atualização realizada com sucesso.")});
        EXPECT_EQ(contasTexto("SELECT nivel_integ_sist FROM Controle"), integrado ? "1" : "0");
        EXPECT_EQ(contasTexto("SELECT imp_cod_barra FROM Controle"), "S");
        EXPECT_EQ(LeControle("CONTROLE", 8), "SIM");
        f->close();
    }

    // Municipality, locality, district and street, each in its register.
    void enderecos()
    {
        auto *m = abre<registers::frmcadmunicipio>("mnucadmunicipio");
        ASSERT_TRUE(m);
        digita(m, "CIDADE NOVA");
        m->txtuf->setText("SP");
        m->cmdinserir->click();
        EXPECT_EQ(contasTexto("SELECT nome_municipio FROM Municipio WHERE cod_municipio = 1"), "CIDADE NOVA");
        m->close();

        auto *l = abre<registers::frmcadlocalidade>("mnucadlocalidade");
        ASSERT_TRUE(l);
        digita(l, "SEDE");
        ASSERT_EQ(l->Lstmunicipio->count(), 1);
        l->Lstmunicipio->setCurrentRow(0);
        l->cmdinserir->click();
        EXPECT_EQ(contasTexto("SELECT nome_localidade FROM Localidade WHERE cod_municipio = 1"), "SEDE");
        l->close();

        auto *b = abre<registers::frmcadbairro>("mnucadbairro");
        ASSERT_TRUE(b);
        digita(b, "CENTRO");
        ASSERT_EQ(b->Lstlocalidade->count(), 1);
        b->Lstlocalidade->setCurrentRow(0);
        b->cmb_situacao->setCurrentText("ATIVO");
        b->cmdinserir->click();
        EXPECT_EQ(contasTexto("SELECT nome_bairro FROM Bairro WHERE cod_bairro = 1"), "CENTRO");
        b->close();

        auto *r = abre<registers::FrmCadLogradouro>("mnucadlogradouro");
        ASSERT_TRUE(r);
        r->cmbLogradouro_GotFocus();
        r->cmbLogradouro->setEditText("DAS FLORES");
        r->txttipo->setText("RUA");
        r->mskcep->setText("13000000");
        r->cmbBairro->setCurrentIndex(r->cmbBairro->findData(1));
        r->cmbSituacao->setCurrentText("ATIVO");
        r->cmdGravar->click();
        EXPECT_EQ(contasTexto("SELECT nome_logradouro FROM Logradouro WHERE cod_logradouro = 1"), "DAS FLORES");
        EXPECT_TRUE(vistas().contains(u8("Gravação realizada com sucesso!")));
        r->close();
    }

    // The accounts program's billing service, written as that program would:
    // no window of ours keeps that register.
    void servicoContas()
    {
        contas().exec("INSERT INTO Servico (cod_servico, nome_servico) VALUES (10, 'LIGACAO DE AGUA')");
    }

    // The service with its price, related to the billing service; before
    // the accounts program filled its register the window says why the list
    // is empty.
    void servico(bool integrado = true)
    {
        auto *s = abre<registers::frmCadServTaxMat>("MnuCadServTaxMat");
        ASSERT_TRUE(s);
        auto *porque = s->findChild<QLabel *>("lblServicoCC");
        ASSERT_TRUE(porque);
        EXPECT_FALSE(porque->isHidden());
        EXPECT_TRUE(porque->text().contains(integrado ? u8("Nenhum serviço cadastrado no banco de contas")
                                                      : u8("nível de integração")))
            << porque->text().toStdString();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        servicoContas();
        s = abre<registers::frmCadServTaxMat>("MnuCadServTaxMat");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->findChild<QLabel *>("lblServicoCC")->isHidden(), integrado);
        s->cmbTipo->setCurrentText(u8("CADASTRO DE SERVIÇOS"));
        s->cmbTipo_Click();
        s->Cmbdescricao_GotFocus();
        s->Cmbdescricao->setEditText("LIGACAO DE AGUA");
        s->Cmbdescricao_LostFocus();
        s->Txtvl_fixo->setText("150,00");
        s->CmbCod_ServicoCC->setCurrentIndex(s->CmbCod_ServicoCC->findData(10));
        s->cmdinserir->click();
        EXPECT_EQ(req().scalar(QString("SELECT COUNT(*) FROM Servico WHERE tipo = 'S' AND vl_fixo = 150") +
                               (integrado ? " AND cod_servicoCC = 10" : ""))
                      .toInt(),
                  1)
            << caixas().toStdString();
        s->close();
    }

    // The connection type that charges the service.
    void tipoLigacao()
    {
        auto *t = abre<registers::FrmCadTipoLigacao>("mnutipodeligacao");
        ASSERT_TRUE(t);
        digita(t, "LIGACAO DE AGUA");
        t->CmbTipo->setCurrentIndex(0);
        t->CmbCod_ServicoCC->setCurrentIndex(0);
        t->CmbSituacao->setCurrentIndex(0);
        t->CmbLigacao->setCurrentText("NORMAL");
        t->cmdinserir->click();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Tipo_ligacao").toInt(), 1) << caixas().toStdString();
        t->close();
    }

    // The connection-request type: protocol, request, slip and work order;
    // a new connection has no code yet, as the switch's help says.
    void tipoRequerimento()
    {
        auto *j = abre<registers::FrmCadTipoRequerimento>("mnutipodeRequerimento");
        ASSERT_TRUE(j);
        digita(j, "LIGACAO NOVA");
        j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
        j->cmbTipo_LostFocus();
        j->CmbEmite_protocolo->setCurrentText("SIM");
        j->CmbEmite_os->setCurrentText("SIM");
        j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO");
        j->CmbEmite_conta->setCurrentText("SIM");
        j->CmbEmite_Orcamento->setCurrentText(u8("NÃO"));
        EXPECT_EQ(j->CmbUsoObrigCodLig->currentText(), "SIM");
        j->cmdHelpUsoObrigCodLig->click();
        EXPECT_TRUE(vistas().join("").contains(u8("Um pedido de ligação nova ainda não tem código")));
        j->CmbUsoObrigCodLig->setCurrentText(u8("NÃO"));
        j->CmbCod_ServicoCC->setCurrentIndex(j->CmbCod_ServicoCC->findData(10));
        j->cmdinserir->click();
        EXPECT_EQ(req().scalar("SELECT UsoObrigCodLig FROM Tipo_Requerimento WHERE tipo = 1").toString(), "N")
            << caixas().toStdString();
        j->close();
    }

    // A member and the team that will close the order.
    void equipe()
    {
        auto *m = abre<FrmCadMembros>("mnuMembros");
        ASSERT_TRUE(m);
        m->CmbMembro_GotFocus();
        m->CmbMembro->setText(u8("JOSÉ ENCANADOR"));
        m->mskdatacontratacao->setText("01/02/2020");
        m->cmbSituacao->setCurrentIndex(0);
        m->cmdinserir->click();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM equipe_membro").toInt(), 1) << caixas().toStdString();
        m->close();

        auto *e = abre<FrmCadEquipeOS>("mnuEquipe");
        ASSERT_TRUE(e);
        e->Cmbnomequipe_GotFocus();
        e->Cmbnomequipe->setText("EQUIPE LIGACOES");
        e->Cmbliderequipe->setCurrentIndex(e->Cmbliderequipe->findData(1));
        for (int i = 0; i < e->Lstmembrosequipe->count(); ++i)
            e->Lstmembrosequipe->item(i)->setSelected(true);
        e->cmdinserir->click();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM equipe WHERE cod_equipe = 1").toInt(), 1) << caixas().toStdString();
        e->close();
    }

    static void processa()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the printer received last: a PDF written, and its text.
    QString impresso(const rpt::Relatorio &r)
    {
        const QString pdf = estado().ImpressoraArquivo;
        EXPECT_TRUE(QFile::exists(pdf) && QFile(pdf).size() > 0) << pdf.toStdString();
        const QString texto = r.ultimoDocumento().texto();
        QFile::remove(pdf);
        return texto;
    }

    // The connection request: requester, service address, one economy, the
    // charging kind of the installation, the connection type, the budget from
    // the service's price in two instalments with a slip; printed.
    void pedidoLigacao(QString &guiaImpressa)
    {
        EXPECT_TRUE(executaAcao("mnupedidodeligacao"));
        FrmPedidoLigacao *j = FrmPedidoLigacao::aberta();
        ASSERT_TRUE(j);
        EXPECT_EQ(vistas(), QStringList{});
        j->TxtNome_requerente->setText(u8("MARIA D'ÁVILA"));
        j->Busca_Logradouro(1, 1);
        j->MskEnd_num_requerente->setText("12");
        j->Busca_Logradouro(1, 2);
        j->Mskend_num_servico->setText("1234");
        j->Mskeconomia_dom->setText("1");
        const int normal = j->CmbTipo_cobrancaCad->findText("01 NORMAL");
        ASSERT_GE(normal, 0) << "the installation's charging kinds";
        j->CmbTipo_cobrancaCad->setCurrentIndex(normal);

        j->CmdAdicionar_Ligacao->click();
        auto *d = FrmPedidoLigacao_AdicionarLigacao::aberta();
        ASSERT_TRUE(d) << caixas().toStdString();
        ASSERT_EQ(d->LstTipo_ligacao->count(), 1);
        d->LstTipo_ligacao->setCurrentRow(0);
        if (FrmPedidoLigacao_AdicionarLigacao::aberta())
            d->CmdAdicionar->click();
        processa();
        ASSERT_EQ(j->LstTipo_de_ligacao->count(), 1) << caixas().toStdString();

        j->CmbTipo_cobranca->setCurrentText(u8("Cobrança imediata/parcelada"));
        j->TxtParcelas->setText("002");
        j->CmdAdicionar_Orcamento->click();
        FrmAdicionar_Valores *v = FrmAdicionar_Valores::aberta();
        ASSERT_TRUE(v);
        v->Tabela->setCurrentIndex(1);
        ASSERT_EQ(v->LstServico->count(), 1);
        v->LstServico->setCurrentRow(0);
        v->CmdAdicionar->click();
        v->CmdSair->click();
        processa();
        ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1) << caixas().toStdString();
        EXPECT_EQ(j->TxtValor->text(), "150,00") << j->LstServicos_e_Materiais->item(0)->text().toStdString();
        EXPECT_EQ(j->TxtValor_a_pagar->text(), "150,00");
        j->MskDt_venc->setText(QDate::currentDate().addDays(10).toString("ddMMyyyy"));
        roteiro.responde(caixa::Yes); // the slip straight to the printer
        j->CmdDiversos_Click();
        const QStringList vistas_ = vistas();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 1) << vistas_.join(" | ").toStdString();
        // A type whose slip is "SIM" issues the first instalment's slip.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta WHERE valor = 75 AND indice = 1").toInt(), 1)
            << vistas_.join(" | ").toStdString();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Espelho_conta WHERE COALESCE(numCodBarras, '') = ''").toInt(),
                  0)
            << "a bar code from the installation's segment";
        EXPECT_EQ(situacaoReq(), 1); // to pay
        const QString texto = impresso(j->RptPrint);
        EXPECT_TRUE(texto.contains(u8("MARIA D'ÁVILA")));
        // The bars a bank's reader reads: the 44 digits of the typed line.
        const QRegularExpressionMatch barras = QRegularExpression("\\[barras (\\d+)\\]").match(texto);
        ASSERT_TRUE(barras.hasMatch()) << texto.toStdString();
        guiaImpressa = barras.captured(1);
        QString linha;
        for (auto blocos = QRegularExpression("(\\d{11})-\\d").globalMatch(texto); blocos.hasNext();)
            linha += blocos.next().captured(1);
        EXPECT_EQ(guiaImpressa, linha) << texto.toStdString();
        EXPECT_EQ(guiaImpressa.size(), 44);
        j->close();
    }

    // The request as the clerk types it: "000001.MMYYYY-D".
    QString numero(int ordem = 0)
    {
        const db::Row r = req().query("SELECT num_requerimento, data_ref_requerimento, dv_requerimento FROM "
                                      "Requerimento ORDER BY num_requerimento")
                              .at(ordem);
        const QString ref = r.text("data_ref_requerimento");
        return QString("%1.%2%3-%4")
            .arg(r.integer("num_requerimento"), 6, 10, QChar('0'))
            .arg(ref.right(2), ref.left(4))
            .arg(r.integer("dv_requerimento"));
    }
    int situacaoReq() { return req().scalar("SELECT Situacao FROM Requerimento ORDER BY num_requerimento LIMIT 1").toInt(); }

    // The bank and agency the slip was paid at, written as the accounts
    // program keeps them: no window of ours keeps that register.
    void bancoContas()
    {
        contas().exec("INSERT INTO Banco (cod_banco, cod_agencia, nome_banco, nome_agencia) "
                      "VALUES (1, 123, 'BANCO UM', 'CENTRO')");
    }

    // The slip paid: the bank's batch of the day entered by hand, the
    // number typed as the slip prints it, then the day's batches updated,
    // which makes the request paid.
    void pagaGuia(const QString &guiaImpressa)
    {
        auto *l = abre<baixa::FrmContaLcManual>("mnulancamentoConta");
        ASSERT_TRUE(l);
        const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
        l->mskDt_Pagto->setText(hoje);
        l->MskDt_pagto_LostFocus();
        ASSERT_EQ(l->cmbCodBanco_Agencia->count(), 1);
        EXPECT_EQ(l->cmbCodBanco_Agencia->itemText(0), "001/0123  (BANCO UM - CENTRO)");
        l->cmbCodBanco_Agencia->setCurrentIndex(0);
        l->mskLote->setText("1");
        l->MskLote_LostFocus();
        l->mskqtde_guia->setText("1");
        l->mskqtde_guia_LostFocus();
        l->txtvalor_lote->setText("75,00");
        l->txtvalor_lote_LostFocus();
        // The reader: bar-code mode, the slip's bars read whole.
        ASSERT_FALSE(l->cmdCod_Barra->isHidden());
        l->cmdCod_Barra->click();
        l->txtCod_Barra->setText(guiaImpressa);
        l->Guia_LostFocus();
        EXPECT_EQ(l->lblnome_requerente->text().trimmed(), u8("MARIA D'ÁVILA")) << caixas().toStdString();
        l->cmdinserir_Click();
        EXPECT_EQ(l->lblQtde_guia->text(), "0001") << caixas().toStdString();
        EXPECT_EQ(req().scalar("SELECT situacao FROM Espelho_conta WHERE indice = 1").toString(), "D");
        EXPECT_EQ(vistas(), QStringList{});
        l->close();
        processa();

        auto *a = abre<baixa::FrmContaBaixaAtualizar>("mnuatualizacaoConta");
        ASSERT_TRUE(a);
        a->CmbDt_Pagto->setCurrentIndex(a->CmbDt_Pagto->findText(hoje));
        a->CmbDt_Pagto_Click();
        ASSERT_EQ(a->Grade->rowCount(), 1) << caixas().toStdString();
        EXPECT_EQ(a->TxtTot_Valor->text(), "75,00");
        a->CmdAtualizar_Click();
        EXPECT_EQ(vistas(), QStringList{u8("Final de atualização.")});
        EXPECT_EQ(req().scalar("SELECT situacao FROM Espelho_conta WHERE indice = 1").toString(), "B");
        EXPECT_EQ(situacaoReq(), 2); // paid
        a->close();
        processa();
    }

    // The first issue of the released request's work order, printed.
    void emiteOS()
    {
        FrmOS_Impressao *f = FrmOS_Impressao::Abre();
        ASSERT_TRUE(f);
        // The type was saved without a print group: the installation's group 1 offers it.
        EXPECT_FALSE(f->LstOrigem_OS->findItems("GERAL", Qt::MatchContains).isEmpty());
        roteiro.responde(caixa::Yes).responde(caixa::Yes); // go on; straight to the printer
        f->cmdImprimir_Click();
        const QStringList t = vistas();
        EXPECT_TRUE(t.contains(u8("Término da impressão."))) << t.join(" | ").toStdString();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS").toInt(), 1) << t.join(" | ").toStdString();
        EXPECT_EQ(situacaoReq(), 3);
        const QString texto = impresso(f->RptPrint);
        EXPECT_TRUE(texto.contains(u8("MARIA D'ÁVILA"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains("2.0")) << "years print without a thousands mark";
        f->close();
        processa();
    }

    // The issued order on the monitoring panel. The panel opens on the
    // monitored types only ("SIM - TELA DE MONITORAMENTO"), and its tip says
    // so; this type issues with "SIM", so the clerk asks for every order.
    void painel()
    {
        auto *p = abre<painel::FrmTelaMonitoramento>("mnumonitoramentoOS");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->MskCalendarioDtfinal->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        ASSERT_TRUE(p->OptSomenteOSmonitoradas->isChecked());
        EXPECT_TRUE(p->OptSomenteOSmonitoradas->toolTip().contains("SIM - TELA DE MONITORAMENTO"));
        p->CmdAtualizar->click();
        EXPECT_EQ(p->modeloGrade->celula(painel::kPrimeiraLinha, 11), "");
        p->OptTodasOS->click();
        ASSERT_EQ(p->modeloGrade->rowCount(), painel::kPrimeiraLinha + 1) << caixas().toStdString();
        const db::Row os = req().query("SELECT num_os, ano_os, dv_os FROM OS").front();
        auto celula = [&](int c) { return p->modeloGrade->celula(painel::kPrimeiraLinha, c); };
        EXPECT_EQ(celula(5), painel::TextoNumOS(os.integer("num_os"), os.integer("ano_os"), os.integer("dv_os")));
        EXPECT_EQ(celula(11), QString(numero()).remove('.').insert(6, '.'));
        EXPECT_EQ(celula(6), "RUA DAS FLORES, 1234 - CENTRO");
        EXPECT_EQ(celula(7), "LIGACAO DE AGUA"); // the order's nature
        EXPECT_EQ(celula(12), "") << "an issued order of an undecided request is not refused";
        EXPECT_EQ(p->lblOSliberadas->text(), "OS liberadas: 1");
        EXPECT_EQ(vistas(), QStringList{});
        p->close();
        processa();
    }

    // The reading route the map names, written as the accounts program keeps it.
    void rotaContas()
    {
        contas().exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota, setor, quadra) VALUES ('A', 1, 0, 0)");
    }

    // The map filled on the request's "Loc lig" tab: zone, route, sequence.
    void mapaNoPedido()
    {
        EXPECT_TRUE(executaAcao("mnupedidodeligacao"));
        FrmPedidoLigacao *j = FrmPedidoLigacao::aberta();
        ASSERT_TRUE(j);
        const db::Row p = req().query("SELECT num_pedido, ano_pedido, dv_pedido FROM Pedido_ligacao").front();
        j->Txtnum_pedido->setText(QString("%1.%2-%3")
                                      .arg(p.integer("num_pedido"), 7, 10, QChar('0'))
                                      .arg(p.integer("ano_pedido"))
                                      .arg(p.integer("dv_pedido")));
        j->Ve_se_existe();
        ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar") << caixas().toStdString();
        j->Txtquadrante_zona->setText("A");
        j->Msksub_quadrante_rota->setText("1");
        j->MskSequencia->setText("10");
        for (int i = 0; i < 4; ++i)
            roteiro.responde(caixa::No); // nothing printed again
        j->CmdDiversos_Click();
        const QStringList t = vistas();
        EXPECT_EQ(req().scalar("SELECT TRIM(mapa_cadastral) FROM Requerimento").toString().left(1), "A")
            << t.join(" | ").toStdString();
        j->close();
        processa();
    }

    // Closed as executed by the team: with integration the closing
    // transfers the request; without, it waits for the printed list.
    void baixa(bool integrado = true)
    {
        FrmOS_Baixa *b = FrmOS_Baixa::Abre(false);
        ASSERT_TRUE(b);
        const db::Row os = req().query("SELECT num_os, ano_os, dv_os FROM OS").front();
        if (!b->OptPorOS->isChecked())
            b->OptPorOS_Click();
        b->MskNum_OS->setText(QString("%1%2%3")
                                  .arg(os.integer("num_os"), 6, 10, QChar('0'))
                                  .arg(os.integer("ano_os"))
                                  .arg(os.integer("dv_os")));
        b->MskNum_OS_LostFocus();
        ASSERT_EQ(b->vNumOS.left(6).toInt(), os.integer("num_os")) << caixas().toStdString();
        const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
        b->MskData_OS_Executado->setText(hoje);
        b->MskData_OS_Termino->setText(hoje);
        b->mskHoraInicio->setText("08:00");
        b->mskHoraTermino->setText("10:00");
        b->OptPorEquipe->setChecked(true);
        b->OptPorEquipe_Click();
        for (int i = 0; i < b->LstEquipeExec->count(); ++i)
            b->LstEquipeExec->item(i)->setSelected(FrmOS_Baixa::codigoItem(b->LstEquipeExec->item(i)) == 1);
        b->CmbDeferimento->setCurrentText("SIM");
        b->CmbDeferimento_Click();
        for (int i = 0; i < 6; ++i)
            roteiro.responde(caixa::Yes);
        b->cmdAtualizar_Click();
        const QStringList t = vistas();
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS").toString(), "3") << t.join(" | ").toStdString();
        if (!integrado) {
            // Nothing reached the accounts database and nothing was said of it.
            EXPECT_EQ(situacaoReq(), 4) << t.join(" | ").toStdString();
            EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Usuario").toInt(), 0);
            EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM Movimento").toInt(), 0);
            for (const QString &v : t) {
                EXPECT_FALSE(v.contains(u8("ainda não foi transferido"))) << v.toStdString();
                EXPECT_FALSE(v.contains("constraint", Qt::CaseInsensitive)) << v.toStdString();
                EXPECT_FALSE(v.startsWith(u8("ATENÇÃO...!"))) << v.toStdString();
            }
            b->close();
            processa();
            return;
        }
        // A type that tells the accounts database at once: the closing transferred
        // the request, and the new connection is the customer of the accounts side.
        EXPECT_EQ(situacaoReq(), 5) << t.join(" | ").toStdString();
        const db::Rows u = contas().query("SELECT cod_ligacao, dv_ligacao, nome FROM Usuario");
        ASSERT_EQ(u.size(), 1) << t.join(" | ").toStdString();
        EXPECT_EQ(u.front().text("nome").trimmed(), u8("MARIA D'ÁVILA"));
        EXPECT_TRUE(t.contains(QString("O código da ligação é %1-%2.")
                                   .arg(u.front().integer("cod_ligacao"))
                                   .arg(u.front().integer("dv_ligacao"))))
            << t.join(" | ").toStdString();
        b->close();
        processa();
    }

    // A miscellaneous type, free of charge, that needs an existing connection
    // (the switch's default).
    void tipoDiversos()
    {
        auto *j = abre<registers::FrmCadTipoRequerimento>("mnutipodeRequerimento");
        ASSERT_TRUE(j);
        digita(j, "REVISAO DE LIGACAO");
        j->cmbTipo->setCurrentText("REQUERIMENTOS DIVERSOS");
        j->cmbTipo_LostFocus();
        j->CmbEmite_protocolo->setCurrentText("SIM");
        j->CmbEmite_os->setCurrentText("SIM");
        j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO");
        j->CmbEmite_conta->setCurrentText(u8("NÃO"));
        j->CmbEmite_Orcamento->setCurrentText(u8("NÃO"));
        j->cmdinserir->click();
        EXPECT_EQ(req().scalar("SELECT UsoObrigCodLig FROM Tipo_Requerimento WHERE tipo = 2").toString(), "S")
            << caixas().toStdString();
        j->close();
        processa();
    }

    // A miscellaneous request on the new connection, found by the customer
    // search; printed.
    void diversos()
    {
        const qint64 codigo = contas().scalar("SELECT cod_ligacao FROM Usuario").toLongLong();
        EXPECT_TRUE(executaAcao("mnuRequerimentosDiversos"));
        FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::aberta();
        ASSERT_TRUE(j);
        const int tipo = j->CmbTipo_Requerimento->findText("REVISAO DE LIGACAO", Qt::MatchStartsWith);
        QStringList itens;
        for (int i = 0; i < j->CmbTipo_Requerimento->count(); ++i)
            itens << j->CmbTipo_Requerimento->itemText(i);
        ASSERT_GE(tipo, 0) << itens.join(" | ").toStdString();
        j->CmbTipo_Requerimento->setCurrentIndex(tipo);
        j->CmbTipo_Requerimento_LostFocus();
        j->CmdLocalizarUsuario->click();
        frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
        ASSERT_TRUE(d);
        d->cmbcod_ligacao->caixa()->setFocus();
        QTest::keyClicks(d->cmbcod_ligacao->caixa(), QString::number(codigo));
        QTest::keyClick(d->cmbcod_ligacao->caixa(), Qt::Key_Return);
        EXPECT_EQ(j->TxtCod_Ligacao->text().toLongLong(), codigo) << caixas().toStdString();
        EXPECT_EQ(j->TxtNome_requerente->text(), u8("MARIA D'ÁVILA"));
        j->MskData_Requerimento->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        for (int i = 0; i < 6; ++i)
            roteiro.responde(caixa::Yes);
        j->CmdDiversos->click();
        const QStringList t = vistas();
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE cod_ligacao = ?", {codigo}).toInt(), 2)
            << t.join(" | ").toStdString();
        // The attendant by the whole name the workstation's operator has.
        const QString texto = j->RptPrint.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains("Atendente: " + nomeOperador(estado().DadosOperador))) << texto.toStdString();
        EXPECT_GT(nomeOperador(estado().DadosOperador).size(), 10);
        j->close();
        processa();
    }

    // The consultation shows each request in its state.
    void consulta()
    {
        auto *c = consulta::FrmRequerimentoConsulta::Consulta(numero(0));
        ASSERT_TRUE(c);
        // Sent to the accounts database; the released slip's instalments are still open.
        EXPECT_TRUE(c->TxtSituacao->text().startsWith("ENV. AO")) << c->TxtSituacao->text().toStdString();
        c->close();
        processa();
        c = consulta::FrmRequerimentoConsulta::Consulta(numero(1));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->TxtSituacao->text(), "APENAS REQUERIDO");
        EXPECT_EQ(c->TxtTipo_Requerimento->text(), "REVISAO DE LIGACAO");
        c->close();
        processa();
        vistas();
    }
};

} // namespace

TEST_F(InstalacaoNova, AConnectionRequestTravelsFromTheRegistersToTheAccountsDatabaseThroughTheWindows)
{
    parametros();
    enderecos();
    servico();
    tipoLigacao();
    tipoRequerimento();
    equipe();
    EXPECT_EQ(vistas(), QStringList{});
    QString guiaImpressa;
    pedidoLigacao(guiaImpressa);
    bancoContas();
    pagaGuia(guiaImpressa);
    emiteOS();
    painel();
    rotaContas();
    mapaNoPedido();
    baixa();
    tipoDiversos();
    diversos();
    consulta();
}

// A fresh installation takes slips typed by hand: the write-off window
// offers no bar-code reader until the parameters turn it on.
TEST_F(InstalacaoNova, AFreshInstallationsWriteOffWindowOffersTypedSlipsOnly)
{
    auto *l = abre<baixa::FrmContaLcManual>("mnulancamentoConta");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->cmdCod_Barra->isHidden());
    EXPECT_FALSE(l->fraNum_Guia->isHidden());
    EXPECT_EQ(contasTexto("SELECT imp_cod_barra FROM Controle"), "N");
    EXPECT_EQ(vistas(), QStringList{});
}

// A utility without integration (level 0, the first run's) closes the order
// of a paid connection request: the request waits for the printed transfer
// list, with no driver text and no "not transferred" warning.
TEST_F(InstalacaoNova, WithoutIntegrationAClosingLeavesTheRequestForThePrintedList)
{
    parametros(false);
    enderecos();
    servico(false);
    tipoLigacao();
    tipoRequerimento();
    equipe();
    QString guiaImpressa;
    pedidoLigacao(guiaImpressa);
    bancoContas();
    pagaGuia(guiaImpressa);
    emiteOS();
    baixa(false);
}
