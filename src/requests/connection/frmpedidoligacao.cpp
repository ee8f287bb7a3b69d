/*
 * Builds and drives the window in which a connection request is typed, saved, updated or
 * cancelled. The constructor creates the widgets, limits their lengths and installs the leaving
 * rules and save hooks; Carrega then reads the settings, fills the lists and has Limpar_Variaveis
 * set the starting values. Events pass through eventFilter, which reads the streets on first use,
 * restarts the edit time-out and queues the rule of a field being left. CmdDiversos_Click checks
 * the screen and calls the insert or update hook, chosen by the button's own caption. Form_Unload
 * gives back the hold and the shared state.
 */
#include "requests/connection/frmpedidoligacao.h"

#include <QFormLayout>
#include "common/faltas.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/consultas.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/grade_pares.h"
#include "common/mascaras.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/trabalho.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "consult/anexos.h"
#include "platform/db/reserva.h"
#include "requests/connection/insercao_pedido.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace rq {

namespace {

// One name serves as object name, as key of the kept window and as key of the release callback
// that pedeAutorizacao asks for. These uses have to stay equal, or an authorization would not find
// its way back to this window.
const char *kJanelaPedido = "FrmPedidoLigacao";
const char *kDadosPL = "Controle de Dados";

QString plTitulo(bool callCenter)
{
    return callCenter ? u("CALL CENTER - Pedido de ligação") : u("Pedido de ligação");
}

// Masks as the window's boxes describe them: "#" a digit, "A" a letter or
// a digit (upper case), "&" any character.
void plMascara(QLineEdit *caixa, const QString &mascara)
{
    QString qt;
    // "##/##/####" becomes "99/99/9999". The translation is needed because "#" in a Qt mask also
    // lets plus and minus signs through. For "A", the ">" and "!" turn upper case on and off
    // around one position and take no place on the screen themselves.
    for (QChar c : mascara)
        qt += c == '#' ? QString("9") : c == 'A' ? QString(">N!") : c == '&' ? QString("x") : QString(c);
    // The untranslated pattern is kept on the box because Digitado uses it to tell typed positions
    // from separators. A mask set directly with setInputMask would leave the two out of step, so
    // masks go through here or through PoeDigitado.
    caixa->setProperty("mascara", mascara);
    // The underscore is the blank character of an empty position. Digitado drops exactly this
    // character, so the two must change together.
    caixa->setInputMask(qt + ";_");
}

// A street list over the shared model. Its width is that of a whole street
// line, not measured over every street: measuring 20,000 texts in each of
// the five lists made the first showing take seconds.
void plListaRuas(QComboBox *c, QAbstractItemModel *modelo)
{
    c->setModel(modelo);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(95);
    // With uniform sizes the popup measures one row and applies it to the rest, which keeps
    // opening a list of thousands of streets quick.
    if (auto *v = qobject_cast<QListView *>(c->view()))
        v->setUniformItemSizes(true);
}

} // namespace

// Each macro creates the widget, stores it in the member named and yields it, so the creation can
// stand as a call's argument. The member's name also becomes the object name. They are dropped
// again after montaBotoes.
#define PL_TXT(n) (n = new QLineEdit(this), n->setObjectName(#n), n)
#define PL_CMB(n) (n = new QComboBox(this), n->setObjectName(#n), n)
#define PL_LST(n) (n = new QListWidget(this), n->setObjectName(#n), n)
#define PL_BTN(n, t) (n = new QPushButton(t, this), n->setObjectName(#n), n)

FrmPedidoLigacao *FrmPedidoLigacao::instancia()
{
    return janelaMantida<FrmPedidoLigacao>(kJanelaPedido, [] { return new FrmPedidoLigacao; });
}

FrmPedidoLigacao *FrmPedidoLigacao::aberta()
{
    // A look-up without the factory that instancia() passes, so nothing is created here. The
    // result is null when no window is open under the name or when it is of another class.
    return qobject_cast<FrmPedidoLigacao *>(janelaAberta(kJanelaPedido));
}

FrmPedidoLigacao::FrmPedidoLigacao()
{
    setObjectName(kJanelaPedido);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Pedido de ligação"));
    TimeOut = new QTimer(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &QTimer::timeout, this, &FrmPedidoLigacao::TimeOut_Timer);
    // The widgets must exist before the steps that follow: the schema limits reach into
    // txtdiametro_hidr for its line edit, and instalaRegras puts the event filter on the children
    // present at that moment. A widget created after instalaRegras gets neither filter nor mouse
    // tracking from it.
    monta();
    limitaPeloEsquema();
    instalaCliente();
    instalaRegras();
    montaOrcamento();
    // Runs when the authorization asked for by cmdCancelar_Click is given. The callback holds this
    // window's pointer, so the destructor has to take it off again.
    registraLiberacao(kJanelaPedido, [this](const QString &) { CancelarReq(); });
    // The hooks receive the window as an argument instead of capturing it. CmdDiversos_Click tests
    // them before the call and shows a status text when one is not set.
    Botao_Inserir = [](FrmPedidoLigacao &j) { j.InsereNovo(); };
    Botao_Atualizar = [](FrmPedidoLigacao &j) { j.AtualizaSalvo(); };
    Grava_Conta = [](FrmPedidoLigacao &j, db::Connection &c) {
        ligacao::ParametrosConta conta;
        conta.emiteConta = j.vEmite_Conta;
        conta.vencimento = Digitado(j.MskDt_venc);
        // The caption of CmdDiversos carries the window's mode. The comparison includes the
        // ampersand, so a change of caption here, in Limpar_Variaveis or in CmdDiversos_Click has
        // to be made in all of them.
        conta.atualizando = j.CmdDiversos->text() == "A&tualizar";
        ligacao::GravaContaPedido(c, j.DadosGravacao(), conta, j.vUltimaParcela, j.vGuiasGravadas);
    };
}

FrmPedidoLigacao::~FrmPedidoLigacao()
{
    // Covers a window destroyed without a close event. After a normal close the flags are already
    // down and the call returns at once. The body runs while the child widgets still exist, which
    // the cleanup needs.
    Form_Unload();
    fechaOrcamento();
    removeLiberacao(kJanelaPedido);
}

void FrmPedidoLigacao::monta()
{
    auto *raiz = new QVBoxLayout(this);
    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    raiz->addWidget(tabela);
    // Other methods address these tabs by position: 0 for the request, 4 for the tab Carrega may
    // hide, 5 for the technical data and 6 for the budget. Inserting or moving a tab means
    // changing those numbers too.
    const char *abas[] = {"Req", "Loc lig", "Dados cad I", "Dados cad II", "Dados cad III", "Dados téc", "Orç",
                          "Pagto", "Arquivos"};
    QWidget *paginas[9];
    for (int i = 0; i < 9; ++i) {
        paginas[i] = new QWidget(tabela);
        paginas[i]->setObjectName(QString("tabela_%1").arg(i));
        tabela->addTab(paginas[i], u(abas[i]));
    }
    // Created before the tabs, because montaAbaLocal and montaAbaCad2 hand this one model to the
    // street lists.
    logradouros_ = new ModeloEntradas(this);
    montaAbaReq(paginas[0]);
    montaAbaLocal(paginas[1]);
    montaAbaCad1(paginas[2]);
    montaAbaCad2(paginas[3]);
    montaAbaCad3(paginas[4]);
    montaAbaTecnica(paginas[5]);
    montaAbaOrcamento(paginas[6]);
    montaAbaPagamento(paginas[7]);
    montaAbaArquivos(paginas[8]);
    auto *faixa = new QWidget(this);
    raiz->addWidget(faixa);
    montaBotoes(faixa);
    // Fixed-width items: the codes sit at their places. Set while the lists
    // are empty: a new font lays out every item of a list again.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setFont(fixa);
    resize(760, 560);
}

void FrmPedidoLigacao::montaAbaReq(QWidget *p)
{
    GradePares g(p);
    g.par(u("Número:"), PL_TXT(TxtNum_Requerimento));
    TxtNum_Requerimento->setReadOnly(true);
    g.par(u("Pedido:"), PL_TXT(Txtnum_pedido));
    Txtnum_pedido->setReadOnly(true);
    g.par("Data:", PL_TXT(MskData_Requerimento));
    plMascara(MskData_Requerimento, "##/##/####");
    g.par(u("Tempo de execução:"), PL_TXT(TxtTempoExecucao));
    TxtTempoExecucao->setReadOnly(true);
    g.par("Requerente:", PL_TXT(TxtNome_requerente), 3);
    g.par(u("Endereço:"), PL_CMB(CmbEnd_requerente), 3);
    PL_LST(lstEndRequerente_Personalizado);
    // The list has no label, so it is placed by hand instead of through par(). The row counter has
    // to move on with it, or the next pair would land in the same row. It starts hidden, and
    // Limpar_Variaveis hides it again.
    g.g->addWidget(lstEndRequerente_Personalizado, g.linha++, 1, 1, 3);
    lstEndRequerente_Personalizado->hide();
    PL_TXT(txtArray_EndRequerente)->hide();
    Label_7 = g.par(u("Número:"), PL_TXT(MskEnd_num_requerente));
    Label_7->setObjectName("Label_7");
    plMascara(MskEnd_num_requerente, "#####");
    g.par("Compl.:", PL_TXT(Txtend_compl_requerente));
    g.par("Documentos:", PL_TXT(Txtdocumentos_apresentados), 3);
    g.par("Celular:", PL_TXT(mskCelRequerente));
    plMascara(mskCelRequerente, "(##)#########");
    g.par("Email:", PL_TXT(txtEmailRequerente));
    g.par("Protocolo:", PL_TXT(MskNum_Protocolo));
    plMascara(MskNum_Protocolo, "######");
    g.par(u("Possui cadastro no contas :"), PL_CMB(CmbPossuiLigacao));
    g.par(u("Ligação:"), PL_TXT(TxtCod_Ligacao));
    g.par(u("Deferimento:"), PL_CMB(CmbDeferimento));
    g.par("Data def.:", PL_TXT(Mskdeferimento_data));
    plMascara(Mskdeferimento_data, "##/##/####");
    g.par(u("Confirma emissão OS:"), PL_CMB(CmbOSConfirmada));
    LblDataAgendamentoOS = g.par("Agendamento OS:", PL_TXT(MskDataAgendamentoOS));
    LblDataAgendamentoOS->setObjectName("LblDataAgendamentoOS");
    plMascara(MskDataAgendamentoOS, "##/##/####");
    g.par(u("Observação:"), PL_TXT(TxtObservacaoReq), 3);
    g.quebra();

    TabUsuarioProp = new QTabWidget(p);
    TabUsuarioProp->setObjectName("TabUsuarioProp");
    g.g->addWidget(TabUsuarioProp, g.linha++, 0, 1, 4);
    auto *usuario = new QWidget(TabUsuarioProp), *prop = new QWidget(TabUsuarioProp);
    TabUsuarioProp->addTab(usuario, u("Usuário"));
    TabUsuarioProp->addTab(prop, u("Proprietário"));
    // Builds one person's page and is used for user and owner alike. The members come in by
    // reference because their widgets are created here. Boxes, labels and names run in parallel:
    // position 2 is cic, "CPF:" and "MskDoc_CIC". A new field needs an entry in the same place of
    // all three and a higher loop bound.
    auto pessoa = [this](QWidget *pg, QLineEdit *&nome, QLineEdit *&rg, QLineEdit *&cic, QLineEdit *&cnpj,
                         QLineEdit *&fone, QLineEdit *&cel, QLineEdit *&com, QLineEdit *&email, QLineEdit *&nasc,
                         QLineEdit *&mae, QLineEdit *&pai, const QStringList &nomes) {
        GradePares gp(pg);
        QLineEdit **caixas[] = {&nome, &rg, &cic, &cnpj, &fone, &cel, &com, &email, &nasc, &mae, &pai};
        const char *rotulos[] = {"Nome:", "RG:", "CPF:", "CNPJ:", "Telefone:", "Celular:", "Comercial:", "Email:",
                                 "Nascimento:", "Mãe:", "Pai:"};
        for (int i = 0; i < 11; ++i) {
            *caixas[i] = new QLineEdit(this);
            (*caixas[i])->setObjectName(nomes[i]);
            // The name takes the full width of the grid; the other fields stand two to a row.
            gp.par(u(rotulos[i]), *caixas[i], i == 0 ? 3 : 1);
        }
        plMascara(cic, "###.###.###-##");
        plMascara(cnpj, kMascaraCNPJ);
        plMascara(fone, "(##)####-####");
        plMascara(com, "(##)####-####");
        plMascara(cel, "(##)#########");
        plMascara(nasc, "##/##/####");
    };
    pessoa(usuario, TxtNome_Usuario, TxtDoc_RG, MskDoc_CIC, MskDoc_CNPJ, MskTelefone, MskTelefoneCelular,
           MskTelefoneComercial, txtEmail, mskDataNascimento, txtNomeMae, txtNomePai,
           {"TxtNome_Usuario", "TxtDoc_RG", "MskDoc_CIC", "MskDoc_CNPJ", "MskTelefone", "MskTelefoneCelular",
            "MskTelefoneComercial", "txtEmail", "mskDataNascimento", "txtNomeMae", "txtNomePai"});
    pessoa(prop, TxtNome_Proprietario, TxtDoc_RG_prop, MskDoc_CIC_prop, MskDoc_CNPJ_prop, MskTelefone_prop,
           MskTelefoneCelular_prop, MskTelefoneComercial_prop, txtEmail_prop, mskDataNascimento_prop,
           txtNomeMaePropr, txtNomePaiProp,
           {"TxtNome_Proprietario", "TxtDoc_RG_prop", "MskDoc_CIC_prop", "MskDoc_CNPJ_prop", "MskTelefone_prop",
            "MskTelefoneCelular_prop", "MskTelefoneComercial_prop", "txtEmail_prop", "mskDataNascimento_prop",
            "txtNomeMaePropr", "txtNomePaiProp"});
}

void FrmPedidoLigacao::montaAbaLocal(QWidget *p)
{
    GradePares g(p);
    g.par(u("Endereço:"), PL_CMB(Cmbend_servico), 3);
    g.par(u("Número:"), PL_TXT(Mskend_num_servico));
    plMascara(Mskend_num_servico, "#####");
    g.par("Compl.:", PL_TXT(Txtend_compl_servico));
    g.par("Lado direito:", PL_CMB(Cmbend_servico_lado_direito), 3);
    g.par("Lado esquerdo:", PL_CMB(Cmbend_servico_lado_esquerdo), 3);
    // CmbEnd_requerente belongs to the first tab, so montaAbaReq must have run before this. The
    // fifth street list, CmbEnd_Corr, gets the same model in montaAbaCad2.
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        plListaRuas(c, logradouros_);
    g.par("Zona:", PL_TXT(Txtquadrante_zona));
    Txtquadrante_zona->setMaxLength(2); // the map key keeps two characters of it
    g.par("Roteiro:", PL_TXT(Msksub_quadrante_rota));
    g.par("Setor:", PL_TXT(Msksetor));
    g.par("Quadra:", PL_TXT(Mskquadra));
    g.par("Sub-quadra:", PL_TXT(Txtsub_quadra));
    Txtsub_quadra->setMaxLength(1);
    g.par("Lote:", PL_TXT(Msklote));
    g.par("Sub-lote:", PL_TXT(Txtsub_lote));
    Txtsub_lote->setMaxLength(1);
    g.par("Unidade:", PL_TXT(MskUnidade));
    g.par(u("Sequência:"), PL_TXT(MskSequencia));
    for (QLineEdit *c : {Msksub_quadrante_rota, Msksetor, Mskquadra, Msklote})
        plMascara(c, "##");
    plMascara(MskUnidade, "####");
    plMascara(MskSequencia, "####");
    // Hidden until Carrega finds route type 2, which shows these boxes and hides MskSequencia in
    // exchange.
    for (QWidget *w : {static_cast<QWidget *>(Msksetor), static_cast<QWidget *>(Mskquadra),
                       static_cast<QWidget *>(Txtsub_quadra), static_cast<QWidget *>(Msklote),
                       static_cast<QWidget *>(Txtsub_lote), static_cast<QWidget *>(MskUnidade)})
        w->hide();
    g.par(u("Observação:"), PL_TXT(Txtobservacao), 3);
    g.par("", PL_BTN(cmdFuncoesPelvora, "Mapa"));
    cmdFuncoesPelvora->hide();
}

void FrmPedidoLigacao::montaAbaCad1(QWidget *p)
{
    GradePares g(p);
    const char *econ[] = {"dom", "com", "ind", "pub", "out"};
    QLineEdit **economias[] = {&Mskeconomia_dom, &Mskeconomia_com, &Mskeconomia_ind, &Mskeconomia_pub,
                               &Mskeconomia_out};
    QLineEdit **subcat[] = {&MskTipo_Dom, &MskTipo_Com, &MskTipo_Ind, &MskTipo_Pub, &MskTipo_Out};
    const char *tipos[] = {"Dom", "Com", "Ind", "Pub", "Out"};
    // The four arrays run in parallel, so each economy count stands beside the sub-category of the
    // same class. instalaRegras later ties each sub-category box to its category letter.
    for (int i = 0; i < 5; ++i) {
        *economias[i] = new QLineEdit(this);
        (*economias[i])->setObjectName(QString("Mskeconomia_") + econ[i]);
        plMascara(*economias[i], "###");
        g.par(QString("Econ. %1:").arg(econ[i]), *economias[i]);
        *subcat[i] = new QLineEdit(this);
        (*subcat[i])->setObjectName(QString("MskTipo_") + tipos[i]);
        plMascara(*subcat[i], "###");
        g.par("Sub-cat.:", *subcat[i]);
    }
    g.par(u("Cobrança:"), PL_CMB(CmbTipo_cobrancaCad), 3);
    g.par("Sai ordem corte:", PL_TXT(txtsai_ordem_corte));
    g.par("Sujeita multa:", PL_TXT(txtsujeita_multa));
    Lbl_ICMS = g.par("Suj. ICMS:", PL_TXT(TxtSujeita_ICMS));
    Lbl_ICMS->setObjectName("Lbl_ICMS");
    g.par(u("Suj. dívida ativa:"), PL_TXT(TxtSujeita_DivAtiva));
    // One character is enough because these boxes hold S or N; regraSN checks the value when the
    // field is left.
    for (QLineEdit *c : {txtsai_ordem_corte, txtsujeita_multa, TxtSujeita_ICMS, TxtSujeita_DivAtiva})
        c->setMaxLength(1);
    g.par("Vencimento:", PL_TXT(MskVencimento));
    plMascara(MskVencimento, "##");
    g.par(u("Referência do venc.:"), PL_CMB(CmbVencimento_Ref));
    g.par(u("Condomínio:"), PL_CMB(cmbCondominio));
    g.par("Rateio:", PL_CMB(cmbTipoRateio));
    g.par("Entrega:", PL_CMB(CmbTipoEntregaConta));
    g.par(u("Ligação Macro:"), PL_CMB(cmbLigacaoMacro));
    g.par("Macro:", PL_TXT(MskMacro));
    plMascara(MskMacro, "###");
    g.quebra();
    g.par(u("Ligações:"), PL_LST(LstLigacoesMacro), 3);
    g.par("", PL_BTN(cmdAddRemoveMacros_0, "Adicionar"));
    g.par("", PL_BTN(cmdAddRemoveMacros_1, "Remover"));
}

void FrmPedidoLigacao::montaAbaCad2(QWidget *p)
{
    GradePares g(p);
    g.par(u("End. corresp.:"), PL_CMB(CmbEnd_Corr), 3);
    plListaRuas(CmbEnd_Corr, logradouros_);
    PL_LST(lstEndCorresp_Personalizado);
    g.g->addWidget(lstEndCorresp_Personalizado, g.linha++, 1, 1, 3);
    lstEndCorresp_Personalizado->hide();
    PL_TXT(txtArray_EndCorresp)->hide();
    g.par(u("Número:"), PL_TXT(MskEnd_Num_Corr));
    plMascara(MskEnd_Num_Corr, "#####");
    Label_52 = g.par("Compl.:", PL_TXT(TxtEnd_Compl_corr));
    Label_52->setObjectName("Label_52");
    g.par("", PL_BTN(cmdLocEndCorr, "Localizar"));
    g.quebra();
    g.par("Obs. conta:", PL_TXT(txtobs_conta), 3);
    g.par("Obs. leitura:", PL_TXT(txtobs_leitura), 3);
    lblCadLote = g.par("Cadastro do lote:", PL_TXT(MskCadLote));
    lblCadLote->setObjectName("lblCadLote");
    plMascara(MskCadLote, "##.###.&&&.###.&&&");
    g.quebra();
    LblInscricaoCad = g.par(u("Inscrição:"), PL_CMB(CmbInscricaoCad));
    LblInscricaoCad->setObjectName("LblInscricaoCad");
    g.par("", PL_BTN(CmdAdicionaInscricaoCad, "..."));
    LblConvenio = g.par(u("Convênio:"), PL_CMB(CmbConvenio));
    LblConvenio->setObjectName("LblConvenio");
    g.par("", PL_BTN(CmdConvenioAdd, "..."));
    lblCadastroDco = g.par(u("Débito automático:"), PL_CMB(cmbbanco_agencia), 3);
    lblCadastroDco->setObjectName("lblCadastroDco");
    lblCc = g.par("C/C:", PL_TXT(txtContaCorrente));
    lblCc->setObjectName("lblCc");
    g.par("DV:", PL_TXT(txtDvContaCorrente));
    txtDvContaCorrente->setMaxLength(1);
    g.par("Terreno:", PL_TXT(TxtExtensao_terreno));
    g.par(u("Área construída:"), PL_TXT(Txtarea_construida));
    g.par(u("Reservatório:"), PL_TXT(Mskreservatorio));
    plMascara(Mskreservatorio, "#####");
    lblCobrarResiduo = g.par(u("Cobrar taxa de resíduo:"), PL_CMB(cmbCobrarResiduo));
    lblCobrarResiduo->setObjectName("lblCobrarResiduo");
}

// The whole tab is hidden by Carrega unless utilizaTabAdicional is 7, and Limpar_Variaveis resets
// its fields under the same condition.
void FrmPedidoLigacao::montaAbaCad3(QWidget *p)
{
    GradePares g(p);
    g.par("Passeio:", PL_CMB(CmbPasseio));
    g.par("Coleta de lixo:", PL_CMB(CmbColetaLixo));
    g.par(u("Limpeza pública:"), PL_CMB(CmbLimpezaPub));
    g.par("Terreno baldio:", PL_CMB(CmbTerrenoBaldio));
    g.par("Testada:", PL_TXT(TxtTestada));
}

void FrmPedidoLigacao::montaAbaTecnica(QWidget *p)
{
    GradePares g(p);
    g.par(u("Hidrômetro:"), PL_TXT(txtHidrometro));
    g.par(u("Diâmetro:"), PL_CMB(txtdiametro_hidr));
    // Editable, so a diameter outside the list can be typed. This also gives the combo the line
    // edit that limitaPeloEsquema limits and that Limpar_Variaveis empties through setEditText.
    txtdiametro_hidr->setEditable(true);
    g.par(u("Serviços aux.:"), PL_LST(lstservico_aux), 3);
    lstservico_aux->setSelectionMode(QAbstractItemView::MultiSelection);
    // One record describes a block of the technical tab. It holds the addresses of the members,
    // not their values, since the widgets do not exist yet. In nomes the first five entries belong
    // to the combos and the last three to the text boxes.
    struct Rede {
        const char *titulo;
        QComboBox **lado, **loc, **mat, **cons, **pav;
        QLineEdit **ext, **prof, **diam;
        const char *nomes[8];
        QPushButton **botaoMat, **botaoLoc;
        const char *nomesBotao[2];
    };
    // The two ramal blocks have no button for locations, shown by a null address and a null name.
    // The loop below tests the address before it creates the button.
    Rede redes[] = {
        {"Rede de água", &CmbLado_Rede_Agua, &CmbLoc_Rede_Agua, &CmbCod_RedeMat_agua, &CmbConservacao_rede_agua,
         &CmbPavimentacao_rede_agua, &TxtExtensao_Rede_Agua, &TxtProfundidade_Rede_Agua, &TxtDiametro_Rede_Agua,
         {"CmbLado_Rede_Agua", "CmbLoc_Rede_Agua", "CmbCod_RedeMat_agua", "CmbConservacao_rede_agua",
          "CmbPavimentacao_rede_agua", "TxtExtensao_Rede_Agua", "TxtProfundidade_Rede_Agua", "TxtDiametro_Rede_Agua"},
         &CmdAdicionarMatRedeAgua, &CmdAdicionarRefRedeAgua, {"CmdAdicionarMatRedeAgua", "CmdAdicionarRefRedeAgua"}},
        {"Ramal de água", &CmbLado_Ramal_Agua, &CmbRef_Ramal_Agua, &CmbCod_RamalMat_agua, &CmbConservacao_ramal_agua,
         &CmbPavimentacao_ramal_agua, &TxtExtensao_Ramal_Agua, &txtProfundidade_Ramal_Agua, &TxtDiametro_Ramal_Agua,
         {"CmbLado_Ramal_Agua", "CmbRef_Ramal_Agua", "CmbCod_RamalMat_agua", "CmbConservacao_ramal_agua",
          "CmbPavimentacao_ramal_agua", "TxtExtensao_Ramal_Agua", "txtProfundidade_Ramal_Agua",
          "TxtDiametro_Ramal_Agua"},
         &CmdAdicionarMatRamalAgua, nullptr, {"CmdAdicionarMatRamalAgua", nullptr}},
        {"Rede de esgoto", &CmbLado_Rede_Esgoto, &CmbLoc_Rede_Esgo, &CmbCod_RedeMat_esgo, &CmbConservacao_rede_esgoto,
         &CmbPavimentacao_rede_esgoto, &TxtExtensao_Rede_Esgoto, &TxtProfundidade_Rede_Esgoto,
         &TxtDiametro_Rede_Esgoto,
         {"CmbLado_Rede_Esgoto", "CmbLoc_Rede_Esgo", "CmbCod_RedeMat_esgo", "CmbConservacao_rede_esgoto",
          "CmbPavimentacao_rede_esgoto", "TxtExtensao_Rede_Esgoto", "TxtProfundidade_Rede_Esgoto",
          "TxtDiametro_Rede_Esgoto"},
         &CmdAdicionarMatRedeEsgo, &CmdAdicionarRefRedeEsgoto, {"CmdAdicionarMatRedeEsgo", "CmdAdicionarRefRedeEsgoto"}},
        {"Ramal de esgoto", &CmbLado_Ramal_Esgoto, &CmbRef_Ramal_Esgoto, &CmbCod_RamalMat_esgo,
         &CmbConservacao_ramal_esgoto, &CmbPavimentacao_ramal_esgoto, &TxtExtensao_Ramal_Esgoto,
         &TxtProfundidade_Ramal_Esgoto, &TxtDiametro_Ramal_Esgoto,
         {"CmbLado_Ramal_Esgoto", "CmbRef_Ramal_Esgoto", "CmbCod_RamalMat_esgo", "CmbConservacao_ramal_esgoto",
          "CmbPavimentacao_ramal_esgoto", "TxtExtensao_Ramal_Esgoto", "TxtProfundidade_Ramal_Esgoto",
          "TxtDiametro_Ramal_Esgoto"},
         &CmdAdicionarMatRamalEsgo, nullptr, {"CmdAdicionarMatRamalEsgo", nullptr}},
    };
    for (Rede &r : redes) {
        g.quebra();
        auto *t = new QLabel(u(r.titulo), p);
        g.g->addWidget(t, g.linha++, 0, 1, 4);
        QComboBox **combos[] = {r.lado, r.loc, r.mat, r.cons, r.pav};
        const char *rotulos[] = {"Lado:", "Local/ref.:", "Material:", "Conservação:", "Pavimentação:"};
        for (int i = 0; i < 5; ++i) {
            *combos[i] = new QComboBox(this);
            (*combos[i])->setObjectName(r.nomes[i]);
            g.par(u(rotulos[i]), *combos[i]);
        }
        QLineEdit **caixas[] = {r.ext, r.prof, r.diam};
        const char *rotulosCx[] = {"Extensão:", "Profundidade:", "Diâmetro:"};
        // The names continue after the five combos, so box 0 takes nomes[5], the extension, and
        // box 2 takes nomes[7], the diameter.
        for (int i = 0; i < 3; ++i) {
            *caixas[i] = new QLineEdit(this);
            (*caixas[i])->setObjectName(r.nomes[5 + i]);
            g.par(u(rotulosCx[i]), *caixas[i]);
        }
        *r.botaoMat = new QPushButton("Material...", this);
        (*r.botaoMat)->setObjectName(r.nomesBotao[0]);
        g.par("", *r.botaoMat);
        if (r.botaoLoc) {
            *r.botaoLoc = new QPushButton("Local...", this);
            (*r.botaoLoc)->setObjectName(r.nomesBotao[1]);
            g.par("", *r.botaoLoc);
        }
    }
}

void FrmPedidoLigacao::montaAbaOrcamento(QWidget *p)
{
    GradePares g(p);
    g.par(u("Tipos de ligação:"), PL_LST(LstTipo_de_ligacao), 3);
    g.par("", PL_BTN(CmdAdicionar_Ligacao, "Adicionar"));
    g.par("", PL_BTN(CmdRemover_ligacao, "Remover"));
    g.par(u("Serviços e materiais:"), PL_LST(LstServicos_e_Materiais), 3);
    g.par("", PL_BTN(CmdAdicionar_Orcamento, "Adicionar"));
    g.par("", PL_BTN(CmdRemover_orcamento, "Remover"));
    g.par("Valor:", PL_TXT(TxtValor));
    g.par("Desconto:", PL_TXT(Txtdesconto));
    g.par("A pagar:", PL_TXT(TxtValor_a_pagar));
    // monta gives the fixed-width font to combo boxes alone, so these two lists need it here for
    // their columns to line up.
    for (QListWidget *l : {LstTipo_de_ligacao, LstServicos_e_Materiais})
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void FrmPedidoLigacao::montaAbaPagamento(QWidget *p)
{
    // A form: label beside field, the free space below the last row.
    auto *raiz = new QVBoxLayout(p);
    auto *g = new QFormLayout;
    raiz->addLayout(g);
    g->addRow(u("Cobrança:"), PL_CMB(CmbTipo_cobranca));
    Frame_1 = new QGroupBox(p);
    Frame_1->setObjectName("Frame_1");
    g->addRow(Frame_1);
    auto *f = new QFormLayout(Frame_1);
    auto *venc = new QLabel("Vencto:", Frame_1);
    // The label has no member of its own. Carrega finds it by this name to change its text when
    // due dates are counted in working days.
    venc->setObjectName("LblDt_venc");
    f->addRow(venc, PL_TXT(MskDt_venc));
    plMascara(MskDt_venc, "##/##/####");
    auto *entrada = new QHBoxLayout;
    entrada->addWidget(PL_TXT(TxtValorEntrada));
    entrada->addWidget(PL_BTN(cmdPercentualEntrada, "%"));
    cmdPercentualEntrada->setToolTip(u("Informar a entrada como percentual do valor a pagar"));
    f->addRow("Entrada:", entrada);
    SpbParcelas = new QSpinBox(this);
    SpbParcelas->setObjectName("SpbParcelas");
    SpbParcelas->setToolTip(u("Uma parcela a mais ou a menos"));
    auto *parcelas = new QHBoxLayout;
    parcelas->addWidget(PL_TXT(TxtParcelas));
    parcelas->addWidget(SpbParcelas);
    f->addRow("Parcelas:", parcelas);
    f->addRow("Valor parcela:", PL_TXT(TxtVr_parcelas));
    g->addRow("Obs. conta:", PL_TXT(TxtObsConta));
    raiz->addStretch();
}

void FrmPedidoLigacao::montaBotoes(QWidget *faixa)
{
    auto *l = new QHBoxLayout(faixa);
    // "I&nserir" is more than a label: CmdDiversos_Click compares this exact text to choose
    // between inserting and updating.
    l->addWidget(PL_BTN(CmdDiversos, "I&nserir"));
    l->addWidget(PL_BTN(CmdLimparTela, "&Limpar"));
    l->addWidget(PL_BTN(CmdConsulta, "&Consulta"));
    l->addWidget(PL_BTN(CmdLocalizar, "Locali&zar"));
    l->addWidget(PL_BTN(CmdLocalizarUsuario, u("&Usuário")));
    l->addWidget(PL_BTN(cmdCancelar, "Cancelar req."));
    l->addWidget(PL_BTN(CmdListagem, "Lis&tagem"));
    l->addWidget(PL_BTN(CmdFinalizar, "&Finalizar"));
    ChkManterDados = new QCheckBox(u("Manter dados na tela"), this);
    ChkManterDados->setObjectName("ChkManterDados");
    l->addWidget(ChkManterDados);
    connect(cmdFuncoesPelvora, &QPushButton::clicked, this, &FrmPedidoLigacao::cmdFuncoesPelvora_Click);
    connect(CmdDiversos, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdDiversos_Click);
    connect(CmdLimparTela, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdLimparTela_Click);
    connect(CmdConsulta, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdConsulta_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdListagem_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdFinalizar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmPedidoLigacao::cmdCancelar_Click);
    connect(ChkManterDados, &QCheckBox::clicked, this, &FrmPedidoLigacao::ChkManterDados_Click);
    // The additional-data dialogs of other areas: each is told this window and what it edits here
    // (the inscription table 0, the agreement list 1, the material lists 0 to 5 of the request).
    struct Dialogo {
        QPushButton *botao;
        const char *janela;
        QStringList valores;
    };
    const Dialogo dialogos[] = {
        {CmdAdicionaInscricaoCad, "FrmcadusDadosAdicionais06", {"0"}},
        {CmdConvenioAdd, "FrmcadusDadosAdicionais03", {"1"}},
        {CmdAdicionarMatRamalAgua, "Frmcadusuario_AdicMat", {"0", "1"}},
        {CmdAdicionarMatRedeAgua, "Frmcadusuario_AdicMat", {"1", "1"}},
        {CmdAdicionarMatRamalEsgo, "Frmcadusuario_AdicMat", {"2", "1"}},
        {CmdAdicionarMatRedeEsgo, "Frmcadusuario_AdicMat", {"3", "1"}},
        {CmdAdicionarRefRedeAgua, "Frmcadusuario_AdicMat", {"4", "1"}},
        {CmdAdicionarRefRedeEsgoto, "Frmcadusuario_AdicMat", {"5", "1"}},
    };
    for (const Dialogo &d : dialogos) {
        // Copies for the lambda: the table of dialogs is local and is gone by the time a button is
        // pressed.
        QPushButton *botao = d.botao;
        const QString janela = d.janela;
        const QStringList valores = d.valores;
        connect(botao, &QPushButton::clicked, this, [this, botao, janela, valores] {
            // A false answer means nothing took the request, and the operator gets a status text
            // naming the button instead of a press without effect.
            if (!executaAcaoValores(janela, valores, this))
                mostraStatus(u("Esta opção ainda não está disponível: ") + botao->objectName());
        });
    }
}

#undef PL_TXT
#undef PL_CMB
#undef PL_LST
#undef PL_BTN

// PostgreSQL refuses a text longer than its column where SQLite keeps it:
// every box that is stored takes its column's length.
void FrmPedidoLigacao::limitaPeloEsquema()
{
    struct Destino {
        QLineEdit *caixa;
        const char *tabela, *coluna;
    };
    const Destino destinos[] = {
        {TxtNome_requerente, "REQUERIMENTO", "nome_requerente"},
        {Txtend_compl_requerente, "REQUERIMENTO", "end_compl_requerente"},
        {txtEmailRequerente, "REQUERIMENTO", "EmailRequerente"},
        {TxtDoc_RG, "REQUERIMENTO", "doc_Rg"},
        {TxtDoc_RG_prop, "REQUERIMENTO", "Doc_RG_prop"},
        {txtEmail, "REQUERIMENTO", "email"},
        {txtEmail_prop, "REQUERIMENTO", "email_prop"},
        {Txtdocumentos_apresentados, "REQUERIMENTO", "documentos_apresentados"},
        {Txtend_compl_servico, "REQUERIMENTO", "end_compl_servico"},
        {TxtNome_Usuario, "PEDIDO_LIGACAO", "nome_usuario"},
        {TxtNome_Proprietario, "PEDIDO_LIGACAO", "nome_proprietario"},
        {txtNomeMae, "PEDIDO_LIGACAO", "nome_mae"},
        {txtNomePai, "PEDIDO_LIGACAO", "nome_pai"},
        {txtNomeMaePropr, "PEDIDO_LIGACAO", "nome_mae_prop"},
        {txtNomePaiProp, "PEDIDO_LIGACAO", "nome_pai_prop"},
        {TxtEnd_Compl_corr, "PEDIDO_LIGACAO", "end_compl_corr"},
        {txtobs_conta, "PEDIDO_LIGACAO", "obs_conta"},
        {txtobs_leitura, "PEDIDO_LIGACAO", "obs_leitura"},
        {txtHidrometro, "PEDIDO_LIGACAO", "hidrometro"},
        {txtdiametro_hidr->lineEdit(), "PEDIDO_LIGACAO", "diametro_hidr"},
    };
    const schema::Registro &r = schema::registro();
    for (const Destino &d : destinos) {
        // A table or column the schema does not know leaves the box without a limit instead of
        // failing.
        const schema::Tabela *t = r.busca(schema::Banco::Requerim, d.tabela);
        const schema::Coluna *c = t ? t->coluna(d.coluna) : nullptr;
        // The limit applies to character columns with a declared length. Taking other types, or a
        // length of zero, would cut the box to a wrong size or block typing altogether.
        if (c && (c->tipo.kind == schema::Kind::VarChar || c->tipo.kind == schema::Kind::Char) && c->tipo.tamanho > 0)
            d.caixa->setMaxLength(c->tipo.tamanho);
    }
}

QString FrmPedidoLigacao::Digitado(const QLineEdit *caixa)
{
    const QString mascara = caixa->property("mascara").toString();
    // displayText keeps the blanks of a masked box, while text() removes them and would shift the
    // positions compared with the mask.
    const QString d = caixa->displayText();
    if (mascara.isEmpty())
        return caixa->text();
    QString out;
    // Keeps the characters at typed positions and drops separators, blanks and spaces.
    // "12/03/2024" under "##/##/####" gives "12032024", and an untouched "__/__/____" gives an
    // empty string, which is how the rules below recognise an empty field.
    for (int i = 0; i < mascara.size() && i < d.size(); ++i)
        if ((mascara[i] == '#' || mascara[i] == 'A' || mascara[i] == '&') && d[i] != '_' && d[i] != ' ')
            out += d[i];
    return out;
}

void FrmPedidoLigacao::PoeDigitado(QLineEdit *caixa, const QString &mascara, const QString &digitos)
{
    // The mask goes first, so the digits are laid out by the new one: "1133334444" under
    // "(##)####-####" shows as "(11)3333-4444". With empty digits just the mask is left.
    plMascara(caixa, mascara);
    caixa->setText(digitos);
}

// Takes over the switches of the request type. Carrega and Limpar_Variaveis read them to choose
// the button's caption, the charge type, the protocol box and the work-order default, so they have
// to be set before either runs.
void FrmPedidoLigacao::DefineTipo(const ChavesTipo &t, bool comVerificaReqLograd)
{
    vCod_Requerimento = qint16(t.Cod_Requerimento);
    vEmite_Protocolo = t.Emite_Protocolo;
    vEmite_Orcamento = t.Emite_Orcamento;
    vEmite_Requerimento = t.Emite_Requerimento;
    vEmite_Conta = t.Emite_Conta;
    vEmite_OS = t.Emite_OS;
    vEmite_Vistoria = t.Emite_Vistoria;
    vInforma_Contas_e_Consumo = t.Informa_Contas_e_Consumo;
    vUsoObrigDocRequerido = t.UsoObrigDocRequerido;
    vUsoObrigCodLig = t.UsoObrigCodLig;
    vTipoCobrPadrao = qint16(t.TipoCobrPadrao);
    // When the caller does not ask for it, the value from an earlier call stays.
    if (comVerificaReqLograd)
        vVerificaReqLograd = t.VerificaReqLograd;
}

void FrmPedidoLigacao::Carrega()
{
    if (carregada_)
        return;
    // Raised before the work, so a call arriving during the loading returns at once. Form_Unload
    // lowers it, which lets the same window be loaded again.
    carregada_ = true;
    Estado &e = estado();
    db::Connection &contas = ConexaoContas();
    OrcTipoLigAgua = OrcTipoLigEsgoto = false;
    vPastaArquivos = LeControle("ARQUIVO", 1);
    TimeOut->setInterval(e.TimeOut_Telas);
    Txtquadrante_zona->setToolTip("Zona");
    Msksub_quadrante_rota->setToolTip("Roteiro");
    vTipoMapa = "1";
    Lbl_ICMS->setText("Suj. ICMS:");
    vIcmsPadrao = vDivAtivaPadrao = "N";
    vManterDados = 0;
    vTelaAbertaPedido = true;
    vTipoLigacaoAguaEsgoto = false;
    vNumSolicitacaoLink = 0;
    vUploadSolicitacao = false;

    controle = ligacao::LeControlePedido(contas);
    if (controle.existe) {
        // A missing closing date is reported but does not stop the loading. The window opens with
        // an empty process date, the value later used when a drawn number is formatted for
        // display.
        if (controle.dataUltFech.isEmpty()) {
            caixa::Beep();
            caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kDadosPL);
            vDataProc.clear();
        } else {
            vDataProc = ligacao::DataProc(controle.dataUltFech);
        }
        // Route type 2 locates a property by sector, block and lot: the boxes hidden by
        // montaAbaLocal appear, the sequence goes away, and the hints and map type change with
        // them.
        if (controle.tipoRotaLeit == "2") {
            for (QWidget *w : std::initializer_list<QWidget *>{Msksetor, Mskquadra, Txtsub_quadra, Msklote,
                                                               Txtsub_lote, MskUnidade})
                w->show();
            MskSequencia->hide();
            Txtquadrante_zona->setToolTip("Quadrante");
            Msksub_quadrante_rota->setToolTip("Sub-Quadrante");
            vTipoMapa = "2";
        }
        Lbl_ICMS->setText("Suj. " + controle.icmsNomenclatura + ":");
        if (controle.dividaAtiva)
            vDivAtivaPadrao = "S";
        if (controle.utilizaTabAdicional != 7)
            tabela->setTabVisible(4, false);
    } else {
        // Without a control row the defaults of the structure are used, with route type 1 set
        // outright. The tests on controle further down then work without asking again whether the
        // row exists.
        controle = {};
        controle.tipoRotaLeit = "1";
    }
    // Has to be settled before Limpar_Variaveis runs below, because that is what writes
    // vIcmsPadrao into the field.
    if (controle.nivelInteg > 0 && ligacao::IcmsPadraoServico(contas))
        vIcmsPadrao = "S";
    const QString rateio = LeControle("CONTROLE", 43);
    cmbTipoRateio->setVisible(QStringList{"01", "03", "04", "05"}.contains(rateio));

    // Fills the lists and leaves them with nothing selected. The selections that follow depend on
    // the items being there.
    Enche_combo();
    if (vEmite_Orcamento != "S") {
        CmdDiversos->setText("I&nserir");
        CmbTipo_cobranca->setCurrentIndex(CmbTipo_cobranca->count() > 0 ? 0 : -1);
        CmbTipo_cobranca->setEnabled(true);
    } else {
        CmdDiversos->setText(u("&Orçamento"));
        CmbTipo_cobranca->setCurrentIndex(CmbTipo_cobranca->findText(u("Sem cobrança")));
        CmbTipo_cobranca->setEnabled(false);
    }
    Habilita_Opcoes(1);
    // The caption must be in place by now: the clearing reads it to choose between "Sem cobrança"
    // and the type's own charge. It also empties the fields and gives dates and amounts their
    // first values.
    Limpar_Variaveis(0, 0);
    CmdLocalizarUsuario->setVisible(controle.nivelInteg != 0);
    // An interval of 0 means no edit time-out. The timer is then stopped and the button that gives
    // up editing is not offered.
    if (e.TimeOut_Telas != 0) {
        CmdConsulta->setVisible(true);
    } else {
        TimeOut->stop();
        CmdConsulta->setVisible(false);
    }
    // Decides which check regraReservatorio makes: with two or more reservoirs registered the
    // number must exist in the register, otherwise just its size is limited.
    vUsaReservatorio = ligacao::ContaReservatorios(contas) >= 2;
    const bool convenios = e.ParamControle007, inscricoes = e.ParamControle006;
    for (QWidget *w : std::initializer_list<QWidget *>{LblConvenio, CmbConvenio, CmdConvenioAdd})
        w->setVisible(convenios);
    for (QWidget *w : std::initializer_list<QWidget *>{LblInscricaoCad, CmbInscricaoCad, CmdAdicionaInscricaoCad})
        w->setVisible(inscricoes);
    e.TelaPedidoLigacaoAberta = true;
    e.TelaAbertaPedidoLigacao = this;
    setWindowTitle(plTitulo(vCallCenter == "S"));
    if (controle.leituraComImpConta != 0) {
        const QString t = LeControle("CONTROLE", 75).trimmed();
        // An empty setting counts as 25. A text that is not a number gives 0 and leaves the box as
        // it was. The smaller of setting and column length wins: 40 against a column of 60 gives
        // 40, and 80 against it stays at 60.
        const int limite = t.isEmpty() ? 25 : t.toInt();
        if (limite > 0)
            txtobs_conta->setMaxLength(qMin(limite, txtobs_conta->maxLength()));
    }
    if (LeControle("CONTROLE", 101) != "S") {
        MskCadLote->hide();
        lblCadLote->hide();
    }
    if (LeControle("CONTROLE", 124) != "S")
        for (QWidget *w : std::initializer_list<QWidget *>{lblCadastroDco, cmbbanco_agencia, lblCc, txtContaCorrente,
                                                           txtDvContaCorrente})
            w->setEnabled(false);
    vEnviaSMS = LeControle(kTelaSMSEmail, 1) == "S";
    vEnviaEmail = LeControle(kTelaSMSEmail, 9) == "S";
    vExisteHidrometro = Existe_Hidrometro();
    // The scheduling date is offered for any type whose work-order switch is not N.
    const bool agenda = vEmite_OS.trimmed() != "N";
    MskDataAgendamentoOS->setVisible(agenda);
    LblDataAgendamentoOS->setVisible(agenda);
    cmdFuncoesPelvora->hide();
    vvExibirPelvora = false;
    // The map window clears the flag of the window it served when it unloads.
    registraAcao("vvExibirPelvora.FRMPEDIDOLIGACAO", [eu = QPointer<FrmPedidoLigacao>(this)] {
        // The pointer turns null when the window is destroyed, so a map window that outlives it
        // finds nothing to change.
        if (eu)
            eu->vvExibirPelvora = false;
    });
    if (LeControle("CONTROLE", 196).trimmed() == "SIM") {
        vUsaPelvora = true;
        cmdFuncoesPelvora->show();
    }
    if (LeControle("Controle", 206).trimmed() == "SIM") {
        vDiaUtil = true;
        // Just the wording changes here; the flag set above is what records that the due date is
        // counted in working days.
        if (auto *l = findChild<QLabel *>("LblDt_venc"))
            l->setText(u("Vencto (dia útil):"));
    }
    txtdiametro_hidr->clear();
    txtdiametro_hidr->addItems(ligacao::Diametros(contas));
    txtdiametro_hidr->setCurrentIndex(-1);
    // Turns on the copying of the requester's number and complement into the service address, done
    // by regraCopiaRequerente when those fields are left.
    vCopiaEndRequerente = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 15) == "SIM";
    vOrcamentoPorTipo = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 16).toUpper() == "SIM";
    lblCobrarResiduo->hide();
    cmbCobrarResiduo->hide();
    if (controle.tabelaLixo == 2) {
        lblCobrarResiduo->show();
        cmbCobrarResiduo->show();
        cmbCobrarResiduo->clear();
        cmbCobrarResiduo->addItems({"SIM", u("NÃO")});
        cmbCobrarResiduo->setCurrentIndex(0);
    }
    // Workstation and process after the time: two windows opened in the
    // same second never share (and delete) one staging folder.
    vPastaTemporaria =
        consulta::ChaveTemporaria(QDateTime::currentDateTime(), NumeroEstacao(), QCoreApplication::applicationPid());
}

void FrmPedidoLigacao::Enche_combo()
{
    db::Connection &contas = ConexaoContas();
    for (QComboBox *c : {CmbDeferimento, CmbPossuiLigacao, CmbOSConfirmada, cmbCondominio, cmbTipoRateio,
                         CmbVencimento_Ref, cmbbanco_agencia, cmbLigacaoMacro})
        c->clear();
    // Emptying the shared model empties the five street lists together. With the flag lowered, the
    // next use of one of them reads the register again.
    logradouros_->clear();
    ruasLidas_ = false;
    lstservico_aux->clear();
    preencheOSConfirmada();
    CmbDeferimento->addItems({"SIM", u("NÃO")});
    CmbPossuiLigacao->addItems({"SIM", u("NÃO")});

    preencheTipoCobranca();
    for (QComboBox *c : {CmbLado_Rede_Agua, CmbLado_Rede_Esgoto})
        c->addItems({"LADO PAR", "LADO IMPAR", "DESCONHECIDO"});
    for (QComboBox *c : {CmbLado_Ramal_Agua, CmbLado_Ramal_Esgoto})
        c->addItems({"DIREITO", "ESQUERDO", "MEIO", "DESCONHECIDO"});
    for (QComboBox *c : {CmbRef_Ramal_Agua, CmbRef_Ramal_Esgoto})
        c->addItems({"DIREITO", "ESQUERDO", "DESCONHECIDO"});

    QComboBox *materiais[] = {CmbCod_RamalMat_agua, CmbCod_RedeMat_agua, CmbCod_RamalMat_esgo,
                              CmbCod_RedeMat_esgo,  CmbLoc_Rede_Agua,    CmbLoc_Rede_Esgo};
    const QVector<QVector<ligacao::Item>> porTipo = ligacao::Materiais(contas);
    // The order of this array is the order of the groups in porTipo and must stay so: 0 and 1 are
    // ramal and rede of water, 2 and 3 those of sewage, 4 and 5 the locations. The dialogs opened
    // by the "Material..." and "Local..." buttons use the same numbers.
    for (int i = 0; i < 6; ++i) {
        materiais[i]->clear();
        for (const ligacao::Item &m : porTipo[i])
            materiais[i]->addItem(m.texto, m.codigo);
    }
    for (QComboBox *c : {CmbConservacao_rede_agua, CmbConservacao_ramal_agua, CmbConservacao_rede_esgoto,
                         CmbConservacao_ramal_esgoto})
        c->addItems({"-", "BOM", "RUIM"});
    for (QComboBox *c : {CmbPavimentacao_rede_agua, CmbPavimentacao_ramal_agua, CmbPavimentacao_rede_esgoto,
                         CmbPavimentacao_ramal_esgoto})
        c->addItems({"-", "ASFALTO", "BLOQUETE", "TERRA", "PEDRA"});
    if (controle.nivelInteg > 0) {
        lstservico_aux->addItems(ligacao::ServicosAux(contas));
        lstservico_aux->clearSelection();
    }
    CmbTipoEntregaConta->clear();
    CmbTipoEntregaConta->addItems(
        {u("Normal (na própria rota)"), "Retida (em outra rota)", "via Correio", "via Internet"});
    CmbVencimento_Ref->addItems({u("Mês Anterior"), u("Mês Corrente"), u("Mês Posterior")});
    cmbCondominio->addItems(ligacao::kItensCondominio);
    // Adding the first item to an empty combo selects it and signals a change. The flag marks that
    // change as the window's own and not the operator's.
    vCarregandoMacro = true;
    cmbLigacaoMacro->addItems({"SIM", u("NÃO")});
    vCarregandoMacro = false;
    cmbTipoRateio->addItems(ligacao::ItensRateio(LeControle("CONTROLE", 43)));
    for (QComboBox *c : {CmbPasseio, CmbColetaLixo, CmbLimpezaPub, CmbTerrenoBaldio}) {
        c->clear();
        c->addItems({"Sim", u("Não")});
    }
    CmbTipo_cobrancaCad->clear();
    CmbTipo_cobrancaCad->addItems(ligacao::TiposCobrancaCad(contas, vTipoCobrancaCadPadrao));
    cmbbanco_agencia->addItems(ligacao::BancosAgencias(contas));
    // Filling a list leaves its first item selected. This loop takes that away everywhere, so a
    // field the operator did not touch stays empty and cannot be saved with a chance value. Fixed
    // defaults are chosen afterwards, by Carrega and Limpar_Variaveis.
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setCurrentIndex(-1);
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo,
                         CmbEnd_Corr})
        c->setCurrentIndex(-1);
}

void FrmPedidoLigacao::garanteRuas()
{
    // Before the window's load there is no list to fill.
    if (ruasLidas_ || !carregada_)
        return;
    // Raised before the query, so events arriving during the reading do not start a second one.
    ruasLidas_ = true;
    // One model for the five street lists: the streets are built once. A
    // street another window added meanwhile is in the register read.
    Estado &e = estado();
    logradouros_->defineEntradas(ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador));
    // Filling the shared model may select a row in the lists attached to it. Clearing the five of
    // them keeps the opening of one list from choosing a street in the other four.
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo,
                         CmbEnd_Corr})
        c->setCurrentIndex(-1);
}

// Climbs from the object that got the event towards the window, so an event on an inner part of a
// street list counts as one on the list itself.
bool FrmPedidoLigacao::ehListaRuas(const QObject *obj) const
{
    // An editable list's own line is a child of it.
    for (const QObject *o = obj; o && o != this; o = o->parent())
        for (const QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                                   Cmbend_servico_lado_esquerdo, CmbEnd_Corr})
            if (o == c)
                return true;
    return false;
}

void FrmPedidoLigacao::preencheOSConfirmada()
{
    // A look-up that fails keeps the choices the list had: the clearing goes on.
    bool vistoria = CmbOSConfirmada->findText("SIM - VISTORIA") >= 0;
    Protecao p;
    // The query runs before the list is cleared, and vistoria starts from what the list held.
    // Swapping the two steps would lose that fallback.
    p([&] { vistoria = Existe_TipoVistoria(); });
    CmbOSConfirmada->clear();
    CmbOSConfirmada->addItem("SIM");
    if (vistoria)
        CmbOSConfirmada->addItem("SIM - VISTORIA");
    CmbOSConfirmada->addItem(u("NÃO"));
}

void FrmPedidoLigacao::preencheTipoCobranca()
{
    // The items depend on two switches of the request type, so the list is rebuilt instead of
    // kept. The selection goes with it, and whoever calls this has to choose an item afterwards.
    CmbTipo_cobranca->clear();
    CmbTipo_cobranca->addItems(ligacao::ItensTipoCobranca(vEmite_Conta, vInforma_Contas_e_Consumo));
}

// Type 0 applies the three permission flags to the budget, instalment and connection-type
// controls. Type 1 sets up the protocol box. Other values do nothing.
void FrmPedidoLigacao::Habilita_Opcoes(int vTipo)
{
    if (vTipo == 0) {
        for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                           LstServicos_e_Materiais, Txtdesconto})
            w->setEnabled(vAlteraOrcamento);
        const std::initializer_list<QWidget *> parcelas = {cmdPercentualEntrada, TxtValorEntrada, MskDt_venc,
                                                           TxtParcelas, SpbParcelas};
        if (vAlteraParcelamento) {
            for (QWidget *w : parcelas)
                w->setEnabled(true);
            // For a loaded request the charge type can be changed up to state 1. Without a loaded
            // request the control is left as the clearing set it.
            if (rsRequerimento)
                CmbTipo_cobranca->setEnabled(vSituacaoCarregada <= 1);
        } else {
            for (QWidget *w : parcelas)
                w->setEnabled(false);
            CmbTipo_cobranca->setEnabled(false);
        }
        for (QWidget *w :
             std::initializer_list<QWidget *>{CmdAdicionar_Ligacao, CmdRemover_ligacao, LstTipo_de_ligacao})
            w->setEnabled(vAlteraTipoLigacao);
    } else if (vTipo == 1) {
        // A number the save draws is not typed.
        const bool sorteado = vEmite_Protocolo == "S";
        MskNum_Protocolo->setReadOnly(sorteado);
        // Without a focus policy the Tab key passes over the box, and the button colour shows that
        // nothing is typed there.
        MskNum_Protocolo->setFocusPolicy(sorteado ? Qt::NoFocus : Qt::StrongFocus);
        MskNum_Protocolo->setBackgroundRole(sorteado ? QPalette::Button : QPalette::Base);
        MskNum_Protocolo->setAutoFillBackground(sorteado);
    }
}

void FrmPedidoLigacao::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    // Stopping comes before starting, so a call with both flags restarts the full interval.
    // eventFilter relies on this to push the time-out back on each key or mouse move.
    if (vDesliga)
        TimeOut->stop();
    if (vLiga)
        TimeOut->start();
}

void FrmPedidoLigacao::Fecha_Tab()
{
    // Nothing here may stop a clearing or a closing.
    try {
        // The hold goes first and in a try of its own, so a failure in releasing it still lets the
        // loaded rows be dropped below.
        vTransacao.reset();
    } catch (...) {
    }
    try {
        rsRequerimento.reset();
        rsPedido_ligacao.reset();
    } catch (...) {
    }
}

void FrmPedidoLigacao::limpaCadastrais(bool datasVazias)
{
    // The user page comes to the front first, so it is the one shown after a clearing whichever
    // was open before.
    TabUsuarioProp->setCurrentIndex(0);
    for (QLineEdit *c : {TxtNome_Usuario, TxtDoc_RG, MskDoc_CIC, MskDoc_CNPJ, MskTelefone, MskTelefoneCelular,
                         MskTelefoneComercial, txtEmail, mskDataNascimento, TxtNome_Proprietario, TxtDoc_RG_prop,
                         MskDoc_CIC_prop, MskDoc_CNPJ_prop, MskTelefone_prop, MskTelefoneCelular_prop,
                         MskTelefoneComercial_prop, txtEmail_prop, mskDataNascimento_prop, txtNomeMae, txtNomePai,
                         txtNomeMaePropr, txtNomePaiProp})
        c->clear();
    // Cell boxes go back to their entry mask.
    for (QLineEdit *c : {MskTelefoneCelular, MskTelefoneCelular_prop})
        PoeDigitado(c, "(##)#########", {});
    (void)datasVazias; // a cleared masked date shows "__/__/____"
}

// Two parameters select how far the clearing goes. With vLimpaCampos 1 or 2 it stops early, after
// the inscriptions and, for 2, the personal data. Otherwise the whole screen is reset. vTipo 1
// additionally drops the request and order numbers and restores the button's caption and first
// tab; vTipo 0 leaves those to the caller, as CancelarReq and Carrega do.
void FrmPedidoLigacao::Limpar_Variaveis(int vTipo, int vLimpaCampos)
{
    QApplication::restoreOverrideCursor();
    // Runs on the short path too, so any call to this method gives up the hold and the loaded
    // rows. Nothing may count on rsRequerimento or rsPedido_ligacao after it.
    Fecha_Tab();
    OrcTipoLigAgua = OrcTipoLigEsgoto = false;
    // The limits belonged to the loaded request. With the request gone, a new one starts with
    // everything changeable.
    vAlteraOrcamento = vAlteraTipoLigacao = vAlteraParcelamento = true;
    if (vLimpaCampos == 1 || vLimpaCampos == 2) {
        if (vTipo == 1)
            ApagaArrayInscricao();
        CmbInscricaoCad->clear();
        if (vLimpaCampos == 2)
            limpaCadastrais(false);
        return;
    }
    if (vTipo == 1) {
        Frame_1->setTitle({});
        vValorPago = 0;
        Txtnum_pedido->clear();
        TxtNum_Requerimento->clear();
        if (vCallCenter == "S" && !vCallcenter_Concluido) {
            // The call centre tells the customer the number at once; it is
            // used up even when the request is never saved.
            Protecao p;
            // A failure to draw the number leaves the box empty and the clearing goes on.
            p([&] {
                const qint32 n = ligacao::Busca_Ultimo_Codigo(ConexaoRequerimento(), 2);
                if (n > 0)
                    TxtNum_Requerimento->setText(ligacao::NumeroMostrado(n, vDataProc));
            });
        }
        CmdDiversos->setEnabled(true);
        // Set here because the end of this method reads the caption to choose the charge type.
        CmdDiversos->setText(vEmite_Orcamento == "S" ? u("&Orçamento") : QString("I&nserir"));
        tabela->setCurrentIndex(0);
        TxtNome_requerente->setFocus();
        if (controle.nivelInteg > 0)
            CmdLocalizarUsuario->setEnabled(true);
        ApagaArrayInscricao();
    }
    // Undoes what Habilita_Opcoes(0) disabled for a loaded request. The charge type is decided
    // once more at the end, where a type that starts with a budget has it disabled again.
    for (QWidget *w : std::initializer_list<QWidget *>{
             MskDt_venc, CmdAdicionar_Ligacao, CmdRemover_ligacao, CmdAdicionar_Orcamento, CmdRemover_orcamento,
             LstTipo_de_ligacao, LstServicos_e_Materiais, CmbTipo_cobranca, Txtdesconto, TxtParcelas, SpbParcelas,
             CmbOSConfirmada})
        w->setEnabled(true);
    for (QLineEdit *c : {TxtNome_requerente, MskEnd_num_requerente, Txtend_compl_requerente,
                         Txtdocumentos_apresentados, txtEmailRequerente})
        c->clear();
    PoeDigitado(mskCelRequerente, "(##)#########", {});
    CmbEnd_requerente->setCurrentIndex(-1);
    limpaCadastrais(true);
    // The ordinary address boxes return and the personalised list is emptied and hidden, so an
    // address shown the other way does not stay behind for the next request. The correspondence
    // address is treated the same way below.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, Txtend_compl_requerente,
                                                       MskEnd_num_requerente, Label_7})
        w->show();
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->hide();
    txtArray_EndRequerente->clear();
    for (QComboBox *c : {Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setCurrentIndex(-1);
    for (QLineEdit *c : {Mskend_num_servico, Txtend_compl_servico, Txtquadrante_zona, Msksub_quadrante_rota, Msksetor,
                         Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade, MskSequencia, Txtobservacao,
                         Mskeconomia_dom, Mskeconomia_com, Mskeconomia_ind, Mskeconomia_pub, Mskeconomia_out,
                         MskTipo_Dom, MskTipo_Com, MskTipo_Ind, MskTipo_Pub, MskTipo_Out})
        c->clear();
    CmbTipo_cobrancaCad->setCurrentIndex(CmbTipo_cobrancaCad->findText(vTipoCobrancaCadPadrao));
    // An empty default could match an item without text, so the selection is taken away
    // explicitly.
    if (vTipoCobrancaCadPadrao.isEmpty())
        CmbTipo_cobrancaCad->setCurrentIndex(-1);
    txtsai_ordem_corte->setText("S");
    txtsujeita_multa->setText("S");
    TxtSujeita_ICMS->setText(vIcmsPadrao.trimmed());
    TxtSujeita_DivAtiva->setText(vDivAtivaPadrao.trimmed());
    MskVencimento->clear();
    CmbVencimento_Ref->setCurrentIndex(-1);
    cmbCondominio->setCurrentIndex(cmbCondominio->count() > 0 ? 0 : -1);
    cmbTipoRateio->setCurrentIndex(-1);
    // Set outright instead of relying on cmbCondominio_Change: no change is signalled when the
    // condominium list already stood at its first item.
    cmbTipoRateio->setEnabled(false);
    CmbTipoEntregaConta->setCurrentIndex(-1);
    CmbEnd_Corr->setCurrentIndex(-1);
    MskEnd_Num_Corr->clear();
    TxtEnd_Compl_corr->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{TxtEnd_Compl_corr, Label_52, CmbEnd_Corr})
        w->show();
    lstEndCorresp_Personalizado->clear();
    lstEndCorresp_Personalizado->hide();
    txtArray_EndCorresp->clear();
    txtobs_conta->clear();
    txtobs_leitura->clear();
    // Marks the selection below as made by the window, as Enche_combo does while it fills this
    // list.
    vCarregandoMacro = true;
    cmbLigacaoMacro->setCurrentIndex(cmbLigacaoMacro->findText(u("NÃO")));
    vCarregandoMacro = false;
    LstLigacoesMacro->clear();
    LstLigacoesMacro->setEnabled(true);
    cmdAddRemoveMacros_0->setEnabled(true);
    cmdAddRemoveMacros_1->setEnabled(true);
    // Rebuilds the choices, since the inspection type may have been registered meanwhile. It
    // clears the selection, so the default has to be chosen after it.
    preencheOSConfirmada();
    const QString os = vEmite_OS;
    // Types with work-order switch N or C start at "NÃO", others at "SIM".
    CmbOSConfirmada->setCurrentIndex(CmbOSConfirmada->findText(os == "N" || os == "C" ? u("NÃO") : QString("SIM")));
    CmbInscricaoCad->clear();
    CmbConvenio->clear();
    // The mask supplies the slashes, so the digits alone are given: 05032024 shows as 05/03/2024.
    // The same holds for the due date further down.
    MskData_Requerimento->setText(QDate::currentDate().toString("ddMMyyyy"));
    for (QLineEdit *c : {MskNum_Protocolo, MskCadLote, Mskdeferimento_data, MskDataAgendamentoOS})
        c->clear();
    CmbDeferimento->setCurrentIndex(-1);
    CmbPossuiLigacao->setCurrentIndex(CmbPossuiLigacao->findText(u("NÃO")));
    TxtCod_Ligacao->clear();
    lstservico_aux->clearSelection();
    lblCobrarResiduo->hide();
    cmbCobrarResiduo->hide();
    // The field returns to "SIM" for waste table 2 and stays hidden for the others, matching what
    // Carrega set up.
    if (controle.tabelaLixo == 2) {
        lblCobrarResiduo->show();
        cmbCobrarResiduo->show();
        cmbCobrarResiduo->clear();
        cmbCobrarResiduo->addItems({"SIM", u("NÃO")});
        cmbCobrarResiduo->setCurrentIndex(0);
    }
    TxtObservacaoReq->clear();
    TxtObsConta->clear();
    if (controle.utilizaTabAdicional == 7) {
        for (QComboBox *c : {CmbPasseio, CmbColetaLixo, CmbLimpezaPub, CmbTerrenoBaldio})
            c->setCurrentIndex(-1);
        TxtTestada->clear();
    }
    for (QLineEdit *c : {TxtExtensao_terreno, Txtarea_construida, Mskreservatorio, MskMacro, txtHidrometro})
        c->clear();
    txtdiametro_hidr->setEditText({});
    for (QComboBox *c : {CmbLado_Rede_Agua, CmbLoc_Rede_Agua, CmbCod_RedeMat_agua, CmbLado_Ramal_Agua,
                         CmbRef_Ramal_Agua, CmbCod_RamalMat_agua, CmbLado_Rede_Esgoto, CmbLoc_Rede_Esgo,
                         CmbCod_RedeMat_esgo, CmbLado_Ramal_Esgoto, CmbRef_Ramal_Esgoto, CmbCod_RamalMat_esgo,
                         CmbConservacao_rede_agua, CmbConservacao_ramal_agua, CmbConservacao_rede_esgoto,
                         CmbConservacao_ramal_esgoto, CmbPavimentacao_rede_agua, CmbPavimentacao_ramal_agua,
                         CmbPavimentacao_rede_esgoto, CmbPavimentacao_ramal_esgoto})
        c->setCurrentIndex(-1);
    for (QLineEdit *c : {TxtExtensao_Rede_Agua, TxtProfundidade_Rede_Agua, TxtDiametro_Rede_Agua,
                         TxtExtensao_Ramal_Agua, txtProfundidade_Ramal_Agua, TxtDiametro_Ramal_Agua,
                         TxtExtensao_Rede_Esgoto, TxtProfundidade_Rede_Esgoto, TxtDiametro_Rede_Esgoto,
                         TxtExtensao_Ramal_Esgoto, TxtProfundidade_Ramal_Esgoto, TxtDiametro_Ramal_Esgoto})
        c->clear();
    LstTipo_de_ligacao->clear();
    LstServicos_e_Materiais->clear();
    vTipoLigacaoAguaEsgoto = false;
    // The first due date proposed is today plus the days of the control row: with diasVenc at 10,
    // the 25th of January gives the 4th of February.
    MskDt_venc->setText(QDate::currentDate().addDays(controle.diasVenc).toString("ddMMyyyy"));
    for (QLineEdit *c : {TxtValor, TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas, TxtValorEntrada})
        c->setText("0,00");
    TxtParcelas->setText("001");
    preencheTipoCobranca();
    if (CmdDiversos->text() != u("&Orçamento")) {
        // The first item is the fallback. The type's own charge replaces it when the list contains
        // it, which depends on the switches the list was built from.
        CmbTipo_cobranca->setCurrentIndex(0);
        const int i = CmbTipo_cobranca->findText(ligacao::TextoTipoCobranca(vTipoCobrPadrao));
        if (i >= 0)
            CmbTipo_cobranca->setCurrentIndex(i);
        CmbTipo_cobranca->setEnabled(true);
    } else {
        CmbTipo_cobranca->setCurrentIndex(CmbTipo_cobranca->findText(u("Sem cobrança")));
        CmbTipo_cobranca->setEnabled(false);
    }
}

void FrmPedidoLigacao::abreOutraArea(const QString &nome, const QString &controle)
{
    if (!executaAcao(nome))
        mostraStatus(u("Esta opção ainda não está disponível: ") + controle);
}

void FrmPedidoLigacao::CmdDiversos_Click()
{
    // Both decisions start at 2, which stands when the query answers neither 0 nor 1. In the loop
    // below, 1 records that the operator chose to go on without the contact, and 0 takes over an
    // answer of 0.
    vDecisaoSMS = vDecisaoEmail = 2;
    // Budget lines together with "no charge" contradict each other. Nothing is saved, and the
    // budget tab is opened so that the lines can be removed there.
    if (CmbTipo_cobranca->currentText().trimmed().toUpper() == u("SEM COBRANÇA") && LstServicos_e_Materiais->count() > 0) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento e a forma de cobrança "
                        "esta definida como 'SEM COBRANÇA'.") +
                          "\r\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento ou altere a forma "
                            "de cobrança."),
                      caixa::Exclamacao, kDadosPL);
        tabela->setCurrentIndex(6);
        return;
    }
    struct Aviso {
        int canal;
        QLineEdit *caixa;
        const char *nome, *campo, *registro;
        int *decisao;
    };
    const Aviso avisos[] = {
        {CanalSMS, mskCelRequerente, "SMS", "o campo celular do requerente", "registro de SMS", &vDecisaoSMS},
        {CanalEmail, txtEmailRequerente, "EMAIL", "o campo email do requerente", "registro de email", &vDecisaoEmail},
    };
    for (const Aviso &a : avisos) {
        // The cell number is judged by its typed digits, because a masked box keeps its
        // parentheses when nothing is typed and would not look empty. The email box has no mask.
        // The channel not being asked about goes in as an empty text.
        const QString valor = a.canal == CanalSMS ? Digitado(a.caixa).trimmed() : a.caixa->text().trimmed();
        const int r = Busca_ConfigSMSEmail(a.canal, 1, vCod_Requerimento, a.canal == CanalSMS ? valor : QString(),
                                           a.canal == CanalEmail ? valor : QString(), EventoRequerimentoSolicitado,
                                           vEnviaSMS, vEnviaEmail);
        if (r == 1) {
            caixa::Beep();
            const QString texto = u("Atenção!") + "\r" + u("O sistema está configurado para enviar ") + a.nome +
                                  u(" ao solicitar um pedido de ligação e ") + a.campo + u(" não está preenchido.") +
                                  "\r" + u("Continuar mesmo assim ?") + "\r\r" + u("Obs: Se continuar, não será gerado ") +
                                  a.registro + " para esse requerimento.";
            // Declining stops the save before the hook runs and puts the cursor in the missing
            // field. A decision already taken for the earlier channel is reset by the next press
            // of the button.
            if (caixa::MsgBox(texto, caixa::SimNao, kDadosPL) == caixa::No) {
                devolveFoco(a.caixa, 0);
                return;
            }
            *a.decisao = 1;
        } else if (r == 0) {
            *a.decisao = 0;
        }
    }
    // Read again just before saving, since a bank may have been put in the box without its leaving
    // rule having run. The bank code is the first three characters of the line, so one starting
    // with 001 gives bank 1. When no mask comes back, the earlier value stays.
    if (!cmbbanco_agencia->currentText().trimmed().isEmpty()) {
        if (const auto m =
                ligacao::MascaraContaBanco(ConexaoContas(), cmbbanco_agencia->currentText().left(3).toLongLong()))
            vMascaraConta = *m;
    }
    // "I&nserir" and "&Orçamento" both lead to the insert hook; another caption counts as an
    // update. The text is taken before the hook runs, because the hook may clear the screen and
    // change it.
    const QString modo = CmdDiversos->text();
    const bool novo = modo == "I&nserir" || modo == u("&Orçamento");
    auto &rotina = novo ? Botao_Inserir : Botao_Atualizar;
    if (rotina)
        rotina(*this);
    else
        mostraStatus(novo ? u("A gravação de um novo pedido de ligação ainda não está disponível.")
                          : u("A atualização de um pedido de ligação ainda não está disponível."));
    OrcTipoLigAgua = OrcTipoLigEsgoto = false;
    // vCallcenter_Concluido is looked at after the hook, so the number is announced once the hook
    // has marked the call as completed. The window then closes, which makes this the last step of
    // the method.
    if (vCallCenter == "S" && vCallcenter_Concluido) {
        caixa::MsgBox(u("Número do requerimento: ") + TxtNum_Requerimento->text(), caixa::Informacao,
                      "CallCenter - Controle de dados");
        fecharTela();
    }
}

void FrmPedidoLigacao::CmdLimparTela_Click()
{
    Limpar_Variaveis(1, 0);
}

void FrmPedidoLigacao::CmdConsulta_Click()
{
    // Pending changes of the loaded request and order are given up.
    rsRequerimento.reset();
    rsPedido_ligacao.reset();
    // What is on the screen stays readable but can no longer be saved from here. Limpar_Variaveis
    // with vTipo 1 brings the buttons back.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdLocalizarUsuario, CmdDiversos, CmdAdicionar_Ligacao,
                                                       CmdAdicionar_Orcamento, CmdRemover_ligacao,
                                                       CmdRemover_orcamento})
        w->setEnabled(false);
    TimeOut->stop();
    // Without this, the next mouse move would start the timer again through eventFilter.
    vRelogioAtivo = false;
}

void FrmPedidoLigacao::CmdListagem_Click()
{
    // Cleared first, so that a request loaded here is no longer held while the listing is open.
    Limpar_Variaveis(1, 0);
    abreOutraArea("FrmImpRequerimentos", CmdListagem->objectName());
}

void FrmPedidoLigacao::CmdFinalizar_Click()
{
    caixa::Beep();
    fecharTela();
}

void FrmPedidoLigacao::fecharTela()
{
    // Inside an MDI area the frame is what has to be closed, so that it goes away together with
    // its content. Standing alone, the window closes itself.
    if (QWidget *moldura = parentWidget(); moldura && moldura->inherits("QMdiSubWindow"))
        moldura->close();
    else
        close();
}

void FrmPedidoLigacao::ChkManterDados_Click()
{
    // Three outcomes are kept: 0 when unchecked, 1 when the user and owner data are to stay as
    // well, and 2 when the operator answers no to that question.
    if (ChkManterDados->isChecked())
        vManterDados = caixa::MsgBox(u("Deseja manter também os dados de usuário/proprietário?"), caixa::SimNao,
                                     "Controle de dados") == caixa::Yes
                           ? 1
                           : 2;
    else
        vManterDados = 0;
}

void FrmPedidoLigacao::TimeOut_Timer()
{
    // An interval below 1 means the time-out is off, and a stray signal must not end the editing.
    if (TimeOut->interval() < 1)
        return;
    caixa::Beep();
    // Ends the editing exactly as the button does. That also stops the timer, so the beep comes
    // once and not at each interval.
    CmdConsulta_Click();
    TxtNome_requerente->setFocus();
}

void FrmPedidoLigacao::cmdCancelar_Click()
{
    if (TxtNum_Requerimento->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Requerimento não informado...!"), caixa::Critico, "Controle de dados");
        return;
    }
    // When the setting is "S", the cancellation does not happen here: the method ends after asking
    // for authorization, and the callback registered in the constructor calls CancelarReq once it
    // is given.
    if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 11) != "S") {
        CancelarReq();
        return;
    }
    pedeAutorizacao(kJanelaPedido);
}

void FrmPedidoLigacao::CancelarReq()
{
    qint32 numero = 0;
    QString ref;
    // The cancellation reads the request again under a hold of its own.
    Fecha_Tab();
    // The box shows number and reference as one text, which is split again here. If it cannot be
    // read nothing is cancelled, but the screen is cleared all the same.
    if (ligacao::LeNumeroMostrado(TxtNum_Requerimento->text(), numero, ref))
        Cancela_Requerimento(numero, ref, false, {}, false);
    // A clearing with vTipo 0 leaves the caption and the request number alone, so both are reset
    // by hand afterwards.
    Limpar_Variaveis(0, 0);
    CmdDiversos->setText("I&nserir");
    TxtNum_Requerimento->clear();
    TxtTempoExecucao->clear();
    TxtCod_Ligacao->clear();
}

void FrmPedidoLigacao::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

// Reached from closeEvent and from the destructor. The two flags lowered at the end make the
// second call return at once, so the shared state is given back one time for each loading.
void FrmPedidoLigacao::Form_Unload()
{
    if (!vTelaAbertaPedido && !carregada_)
        return;
    Fecha_Tab();
    fechaOrcamento();
    // The map window closes with this window only while it serves it.
    if (vUsaPelvora && vvExibirPelvora && mapaServeEsta())
        executaAcao("FrmExibePelvora.fecharJanela");
    Estado &e = estado();
    e.TelaPedidoLigacaoAberta = false;
    // Another window may have put itself there meanwhile, so the shared pointer is cleared just
    // when it still means this one.
    if (e.TelaAbertaPedidoLigacao == this)
        e.TelaAbertaPedidoLigacao.clear();
    vCallCenter = "N";
    // A street search returns its result to this combo. If the combo lies in this window it is
    // about to disappear, so the reference has to go first.
    if (e.ComboLogradouroDestino && isAncestorOf(e.ComboLogradouroDestino))
        e.ComboLogradouroDestino.clear();
    // The staging folder of attachments of a request never saved.
    if (!vPastaArquivos.trimmed().isEmpty() && vPastaTemporaria.startsWith("temp_")) {
        // The "temp_" prefix is what separates a staging folder from the folder of a saved
        // request, which must stay. The DOC and IMG subfolders are deleted with their content;
        // rmdir then removes the parent if it is empty, so other files in it survive.
        QDir pasta(QDir(vPastaArquivos).filePath(vPastaTemporaria));
        if (pasta.exists()) {
            QDir(pasta.filePath("DOC")).removeRecursively();
            QDir(pasta.filePath("IMG")).removeRecursively();
            QDir(vPastaArquivos).rmdir(vPastaTemporaria);
        }
    }
    vTelaAbertaPedido = false;
    carregada_ = false;
}

void FrmPedidoLigacao::devolveFoco(QWidget *campo, int aba, int abaInterna)
{
    // The tabs are switched before the focus is set, so the field is visible when it receives it.
    // A negative number leaves that tab as it is, for callers whose field is already in view.
    if (aba >= 0)
        tabela->setCurrentIndex(aba);
    if (abaInterna >= 0)
        TabUsuarioProp->setCurrentIndex(abaInterna);
    // Remembers which field got the focus back during a rule; SaiDoCampo clears it before the next
    // rule.
    devolvido_ = campo;
    campo->setFocus();
}

void FrmPedidoLigacao::instalaRegras()
{
    // Registers what is to happen when a field is left. Rules run from SaiDoCampo, after the focus
    // has moved, so they may change the text, show a box or send the focus back.
    auto regra = [this](QWidget *w, std::function<void()> f) { regrasSaida_.insert(w, std::move(f)); };
    auto maiusculas = [](QLineEdit *c, bool apara) {
        c->setText(apara ? c->text().trimmed().toUpper() : c->text().toUpper());
    };
    for (QLineEdit *c : {TxtEnd_Compl_corr, Txtdocumentos_apresentados, Txtend_compl_servico})
        regra(c, [=] { maiusculas(c, false); });
    // Upper case comes first, so the service address receives the text in its final form.
    regra(Txtend_compl_requerente, [=, this] {
        maiusculas(Txtend_compl_requerente, false);
        regraCopiaRequerente(Txtend_compl_requerente, Txtend_compl_servico, true);
    });
    for (QLineEdit *c : {TxtNome_Usuario, TxtNome_requerente, TxtNome_Proprietario, txtNomeMae, txtNomePai,
                         txtNomeMaePropr, txtNomePaiProp, txtobs_conta, txtobs_leitura, Txtobservacao,
                         Txtquadrante_zona, Txtsub_quadra, Txtsub_lote})
        regra(c, [=] { maiusculas(c, true); });
    const std::pair<QLineEdit *, int> larguras[] = {
        {Msksub_quadrante_rota, 2}, {Msksetor, 2},        {Mskquadra, 2},       {Msklote, 2},
        {MskSequencia, 4},          {Mskeconomia_dom, 3}, {Mskeconomia_com, 3}, {Mskeconomia_ind, 3},
        {Mskeconomia_pub, 3},       {Mskeconomia_out, 3}, {MskMacro, 3},        {MskNum_Protocolo, 6}};
    // Pads a typed number with zeros to the width of the field, so 7 in a field of three shows as
    // 007. An empty field stays empty and does not become zeros. The lambda keeps its own copies
    // of box and width, since the table is gone when the rule runs.
    for (const auto &[c, n] : larguras)
        regra(c, [c = c, n = n] {
            const QString v = Digitado(c);
            if (!v.isEmpty())
                c->setText(fixo::Zeros(fixo::ValorNumerico(v), n));
        });
    for (QLineEdit *c : {TxtExtensao_terreno, Txtarea_construida, TxtExtensao_Rede_Agua, TxtExtensao_Rede_Esgoto,
                         TxtProfundidade_Rede_Agua, TxtProfundidade_Rede_Esgoto, txtProfundidade_Ramal_Agua,
                         TxtProfundidade_Ramal_Esgoto, TxtDiametro_Rede_Agua, TxtDiametro_Rede_Esgoto,
                         TxtDiametro_Ramal_Agua, TxtDiametro_Ramal_Esgoto})
        regra(c, [c] {
            if (c->text().trimmed().isEmpty())
                return;
            const auto m = ligacao::Medida(c->text());
            // A measure that cannot be read is erased without a message. TxtTestada below behaves
            // differently: it warns and keeps the text.
            c->setText(m ? *m : QString());
        });
    regra(TxtTestada, [this] {
        if (TxtTestada->text().trimmed().isEmpty())
            return;
        if (const auto m = ligacao::Medida(TxtTestada->text()))
            TxtTestada->setText(*m);
        else
            caixa::MsgBox(u("Valor inválido...!"), caixa::Critico, kDadosPL);
    });
    const std::pair<QLineEdit *, const char *> categorias[] = {
        {MskTipo_Dom, "A"}, {MskTipo_Com, "B"}, {MskTipo_Ind, "C"}, {MskTipo_Pub, "D"}, {MskTipo_Out, "O"}};
    // Passes the category letter that the sub-category is checked against. The box alone does not
    // tell it, so a new class needs its pair in this table.
    for (const auto &[c, cat] : categorias)
        regra(c, [this, c = c, cat = QString(cat)] { regraSubCategoria(c, cat); });
    for (QLineEdit *c : {txtsujeita_multa, txtsai_ordem_corte, TxtSujeita_ICMS, TxtSujeita_DivAtiva})
        regra(c, [this, c] { regraSN(c); });
    regra(MskTelefone, [this] {
        regraTelefone(MskTelefone, 0, u("Número de telefone residencial do usuário inválido. Verifique...!"));
    });
    regra(MskTelefoneComercial, [this] {
        regraTelefone(MskTelefoneComercial, 0, u("Número de telefone comercial do usuário inválido. Verifique...!"));
    });
    regra(MskTelefone_prop, [this] {
        regraTelefone(MskTelefone_prop, 1, u("Número de telefone residencial do proprietário inválido. Verifique...!"));
    });
    regra(MskTelefoneComercial_prop, [this] {
        regraTelefone(MskTelefoneComercial_prop, 1,
                      u("Número de telefone comercial do proprietário inválido. Verifique...!"));
    });
    const QString celUsuario = u("Número de telefone celular do usuário inválido. Verifique...!");
    regra(MskTelefoneCelular, [=, this] { regraCelular(MskTelefoneCelular, 0, celUsuario); });
    // The requester's number lies outside the inner tabs. With -1 neither the main tab nor the
    // inner one is switched when it is refused.
    regra(mskCelRequerente, [=, this] { regraCelular(mskCelRequerente, -1, celUsuario); });
    regra(MskTelefoneCelular_prop, [this] {
        regraCelular(MskTelefoneCelular_prop, 1, u("Número de telefone celular do proprietário inválido. Verifique...!"));
    });
    for (QLineEdit *c : {MskDoc_CIC, MskDoc_CIC_prop})
        regra(c, [c] { Valida_CPF(c); });
    for (QLineEdit *c : {MskDoc_CNPJ, MskDoc_CNPJ_prop})
        regra(c, [c] { Valida_CNPJ(c); });
    regra(txtEmail, [this] {
        // The check gets a trimmed copy, so the text in the box stays as the operator typed it.
        QString copia = txtEmail->text().trimmed();
        if (!copia.isEmpty() && !Valida_Email(copia)) {
            caixa::MsgBox(u("Email inválido! Verifique..."), caixa::Critico, kDadosPL);
            devolveFoco(txtEmail, 0);
        }
    });
    regra(txtEmailRequerente, [this] { regraEmailRequerente(); });
    regra(MskData_Requerimento, [this] {
        const QString d = Digitado(MskData_Requerimento);
        // Unlike the other dates, this one is required: leaving it empty brings the focus back
        // just as an invalid date does.
        if (d.isEmpty() || !ligacao::DataDigitada(d).isValid()) {
            caixa::MsgBox(d.isEmpty() ? u("A data do pedido não pode estar vazia...!") : u("Data inválida...!"),
                          caixa::Critico, kDadosPL);
            devolveFoco(MskData_Requerimento, 0);
        }
    });
    // Keeps decision and date together. Taking the decision away removes the date, and making one
    // fills in today unless a date is already there.
    regra(CmbDeferimento, [this] {
        if (CmbDeferimento->currentIndex() < 0)
            Mskdeferimento_data->clear();
        else if (Digitado(Mskdeferimento_data).isEmpty())
            Mskdeferimento_data->setText(QDate::currentDate().toString("ddMMyyyy"));
    });
    regra(Mskdeferimento_data, [this] {
        const QString d = Digitado(Mskdeferimento_data);
        if (d.isEmpty())
            return;
        // The other half of that pairing: a date without a decision is refused and erased, so it
        // cannot be stored alone.
        if (CmbDeferimento->currentIndex() < 0) {
            caixa::MsgBox(u("Não pode haver data antes de deferir ou não. Verifique...!"), caixa::Informacao, kDadosPL);
            Mskdeferimento_data->clear();
        } else if (!ligacao::DataDigitada(d).isValid()) {
            caixa::MsgBox(u("Data inválida...!"), caixa::Informacao, kDadosPL);
            Mskdeferimento_data->clear();
        }
    });
    regra(MskDataAgendamentoOS, [this] {
        const QString d = Digitado(MskDataAgendamentoOS);
        if (d.isEmpty())
            return;
        QString texto = MskDataAgendamentoOS->text();
        if (!Valida_Data(texto, true, false, true)) {
            MskDataAgendamentoOS->clear();
            devolveFoco(MskDataAgendamentoOS, 0);
        }
    });
    regra(MskEnd_num_requerente, [this] { regraCopiaRequerente(MskEnd_num_requerente, Mskend_num_servico, false); });
    regra(Mskreservatorio, [this] { regraReservatorio(); });
    regra(cmbbanco_agencia, [this] { regraBanco(false); });
    regra(txtContaCorrente, [this] { regraContaCorrente(); });
    regra(txtHidrometro, [this] { regraHidrometro(); });
    // This signal also comes when code changes the selection, so the apportionment follows during
    // a clearing too.
    connect(cmbCondominio, &QComboBox::currentIndexChanged, this, [this] { cmbCondominio_Change(); });
    // This one comes from the operator's choice alone. Selections made by code therefore do not
    // raise the message about a bank without direct debit.
    connect(cmbbanco_agencia, &QComboBox::activated, this, [this] { regraBanco(true); });

    // Every control reports mouse moves, so moving over any of them
    // restarts the edit time-out.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    setMouseTracking(true);
}

bool FrmPedidoLigacao::eventFilter(QObject *obj, QEvent *ev)
{
    auto *w = qobject_cast<QWidget *>(obj);
    // The streets are read at the first focus, click, key or wheel turn on one of the five lists,
    // not when the window opens. The event goes on afterwards, so the click that caused the
    // reading still opens a filled list.
    if (!ruasLidas_) {
        switch (ev->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            if (ehListaRuas(obj))
                garanteRuas();
            break;
        default:
            break;
        }
    }
    switch (ev->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        // Any key or mouse move over a control counts as activity. CmdConsulta_Click lowers the
        // flag, after which movements no longer start the timer.
        if (vRelogioAtivo)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        if (auto *c = qobject_cast<QComboBox *>(obj))
            teclaSolta(c, static_cast<QKeyEvent *>(ev)->key());
        break;
    case QEvent::FocusIn:
        entraNoCampo(w);
        break;
    case QEvent::FocusOut: {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        // A box or a popup taking the focus does not leave the field.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || emRegra_)
            break;
        QWidget *campo = w;
        if (campo && campo->parentWidget() && qobject_cast<QComboBox *>(campo->parentWidget()))
            campo = campo->parentWidget(); // an editable combo's line
        if (!regrasSaida_.contains(campo))
            break;
        // After the focus change, so a rule that gives the focus back is
        // not undone by it.
        QPointer<QWidget> alvo = campo;
        // The field is held by a guarded pointer, because it may be destroyed between the queuing
        // and the run.
        QTimer::singleShot(0, this, [this, alvo] {
            if (alvo)
                SaiDoCampo(alvo);
        });
        break;
    }
    default:
        break;
    }
    // The event is passed on in every case: the filter observes and does not swallow anything, so
    // the controls behave as usual.
    return QWidget::eventFilter(obj, ev);
}

void FrmPedidoLigacao::SaiDoCampo(QWidget *campo)
{
    const auto it = regrasSaida_.constFind(campo);
    if (it == regrasSaida_.constEnd() || emRegra_)
        return;
    // Stays up for the whole rule, including the message boxes it shows. Their event loop may
    // deliver the queued rule of another field, which then returns at the test above instead of
    // opening a second box.
    emRegra_ = true;
    devolvido_.clear();
    Protecao p;
    // Control has to come back here even when a rule fails, since emRegra_ is lowered just after
    // this call and no rule runs while it is up.
    ProtegeRecusa(p, *it, caixa::Critico, kDadosPL);
    // The field the focus was taken from while the rule ran (its focus-out
    // came during the rule) runs no rule of its own.
    emRegra_ = false;
}

void FrmPedidoLigacao::entraNoCampo(QWidget *campo)
{
    auto *c = qobject_cast<QLineEdit *>(campo);
    if (!c)
        return;
    // The selection is queued because a mouse press is handled after the focus arrives and would
    // undo one made now.
    if (c == MskTelefone || c == MskTelefoneComercial || c == MskDataAgendamentoOS) {
        QTimer::singleShot(0, c, [c] { c->selectAll(); });
    } else if (c == MskTelefoneCelular || c == MskTelefoneCelular_prop || c == mskCelRequerente) {
        // Leaving the field may have set the narrower ten-digit layout. The wide mask returns with
        // the digits already typed, so an eleventh can be added.
        const QString d = Digitado(c);
        PoeDigitado(c, "(##)#########", d);
        // The user's number is selected whole. For the requester's the selection ends with the
        // digits: the 2 stands for the parentheses, so 11 digits select 13 positions.
        if (c == MskTelefoneCelular)
            QTimer::singleShot(0, c, [c] { c->selectAll(); });
        else if (c == mskCelRequerente)
            QTimer::singleShot(0, c, [c, n = int(d.size()) + 2] { c->setSelection(0, n); });
    }
}

void FrmPedidoLigacao::teclaSolta(QComboBox *combo, int tecla)
{
    const bool apaga = tecla == Qt::Key_Delete, outras = tecla == Qt::Key_Backspace || tecla == Qt::Key_Escape;
    if (!apaga && !outras)
        return;
    if (combo == cmbbanco_agencia) {
        // The question comes up when both account and check digit are filled. Answering anything
        // but yes leaves bank and account untouched. With one of the two empty, the bank is
        // removed without asking and that part stays.
        if (!txtContaCorrente->text().trimmed().isEmpty() && !txtDvContaCorrente->text().trimmed().isEmpty() &&
            caixa::MsgBox(u("Atenção!!! Se o banco for removido, automaticamente a conta corrente será removida. "
                            "Confirma ?"),
                          caixa::SimNao, kDadosPL) != caixa::Yes)
            return;
        if (!txtContaCorrente->text().trimmed().isEmpty() && !txtDvContaCorrente->text().trimmed().isEmpty()) {
            txtContaCorrente->clear();
            txtDvContaCorrente->clear();
        }
        combo->setCurrentIndex(-1);
        return;
    }
    // These lists are emptied by Delete alone. Those in the second group also react to Backspace
    // and Escape.
    const std::initializer_list<QComboBox *> soDelete = {Cmbend_servico,       CmbDeferimento,
                                                         Cmbend_servico_lado_esquerdo, Cmbend_servico_lado_direito,
                                                         CmbEnd_requerente,    CmbEnd_Corr,
                                                         CmbLado_Rede_Agua,    CmbLado_Ramal_Agua,
                                                         CmbLado_Rede_Esgoto,  CmbLado_Ramal_Esgoto};
    const std::initializer_list<QComboBox *> tres = {
        CmbRef_Ramal_Agua,         CmbRef_Ramal_Esgoto,          CmbLoc_Rede_Agua,           CmbLoc_Rede_Esgo,
        CmbCod_RedeMat_agua,       CmbCod_RedeMat_esgo,          CmbCod_RamalMat_agua,       CmbCod_RamalMat_esgo,
        CmbVencimento_Ref,         CmbPavimentacao_rede_agua, CmbPavimentacao_ramal_agua,   CmbPavimentacao_rede_esgoto,
        CmbPavimentacao_ramal_esgoto, CmbConservacao_rede_agua,  CmbConservacao_ramal_agua,
        CmbConservacao_rede_esgoto, CmbConservacao_ramal_esgoto};
    if ((apaga && std::find(soDelete.begin(), soDelete.end(), combo) != soDelete.end()) ||
        std::find(tres.begin(), tres.end(), combo) != tres.end())
        combo->setCurrentIndex(-1);
}

void FrmPedidoLigacao::regraTelefone(QLineEdit *caixa, int abaInterna, const QString &mensagem)
{
    // An empty field is not treated apart here, so TelefoneValido decides about it too.
    // regraCelular, by contrast, accepts an empty field by itself.
    if (ligacao::TelefoneValido(Digitado(caixa)))
        return;
    caixa::MsgBox(mensagem, caixa::Exclamacao, "Controle de dados");
    devolveFoco(caixa, 0, abaInterna);
}

void FrmPedidoLigacao::regraCelular(QLineEdit *caixa, int abaInterna, const QString &mensagem)
{
    const QString d = Digitado(caixa);
    if (d.isEmpty())
        return;
    if (ligacao::CelularValido(d)) {
        // The layout follows the number of digits: 1199998888 shows as (11)9999-8888 and
        // 11999998888 as (11)99999-8888. entraNoCampo puts the wide mask back when the field is
        // entered again.
        PoeDigitado(caixa, d.size() == 10 ? "(##)####-####" : "(##)#####-####", d);
        return;
    }
    caixa::MsgBox(mensagem, caixa::Exclamacao, "Controle de dados");
    devolveFoco(caixa, abaInterna < 0 ? -1 : 0, abaInterna);
}

// An empty field is accepted as it is. For a wrong letter, Retry empties the box and returns the
// cursor, while Cancel puts a default in: the ones found by Carrega for ICMS and active debt, S
// for the other two.
void FrmPedidoLigacao::regraSN(QLineEdit *caixa)
{
    if (caixa->text().trimmed().isEmpty())
        return;
    caixa->setText(caixa->text().toUpper());
    const QString v = caixa->text();
    if (v == "S" || v == "N")
        return;
    if (caixa::MsgBox(u("Deve-se digitar S ou N para este campo!"), caixa::RepetirCancelar, "Controle de Cadastro") ==
        caixa::Retry) {
        caixa->clear();
        devolveFoco(caixa, -1);
        return;
    }
    if (caixa == TxtSujeita_ICMS)
        caixa->setText(vIcmsPadrao);
    else if (caixa == TxtSujeita_DivAtiva)
        caixa->setText(vDivAtivaPadrao);
    else
        caixa->setText("S");
}

void FrmPedidoLigacao::regraEmailRequerente()
{
    QString copia = txtEmailRequerente->text().trimmed();
    if (copia.isEmpty())
        return;
    if (!Valida_Email(copia)) {
        caixa::MsgBox(u("Email inválido! Verifique..."), caixa::Critico, kDadosPL);
        devolveFoco(txtEmailRequerente, 0);
        return;
    }
    // Asks until the second typing equals the first; upper and lower case count as different. An
    // empty or cancelled answer ends the loop and goes back to the field, leaving the address in
    // it.
    for (;;) {
        caixa::Beep();
        const QString de_novo = caixa::InputBox(u("Digite o email novamente: "), u("Confirmação de email"), {});
        if (de_novo.trimmed().isEmpty()) {
            devolveFoco(txtEmailRequerente, 0);
            return;
        }
        if (de_novo.trimmed() == txtEmailRequerente->text().trimmed())
            return;
        caixa::Beep();
        caixa::MsgBox(u("Atenção!") + "\n" + u("Confirmação de email não confere. Verifique!"), caixa::Critico,
                      kDadosPL);
    }
}

void FrmPedidoLigacao::regraCopiaRequerente(QLineEdit *origem, QLineEdit *destino, bool complemento)
{
    if (!vCopiaEndRequerente)
        return;
    const QString valor = complemento ? origem->text() : Digitado(origem);
    const QString atual = complemento ? destino->text().trimmed().toUpper() : Digitado(destino).trimmed();
    // An empty service field is filled without asking and an equal value needs nothing. With 120
    // there and 121 typed for the requester, the operator is asked, and a no keeps 120.
    if (!atual.isEmpty()) {
        if (atual == (complemento ? valor.trimmed().toUpper() : valor.trimmed()))
            return;
        const QString pergunta = complemento ? u("Endereço de serviço já preenchido.") + "\n" +
                                                   u("Deseja alterá-lo para a nova seleção?")
                                             : u("Número do endereço de serviço já preenchido.") + "\n" +
                                                   u("Deseja alterá-lo para a novo número digitado?");
        if (caixa::MsgBox(pergunta, caixa::SimNao, kDadosPL) != caixa::Yes)
            return;
    }
    destino->setText(valor);
}

void FrmPedidoLigacao::regraReservatorio()
{
    const QString v = Digitado(Mskreservatorio);
    if (v.isEmpty())
        return;
    const qint64 n = fixo::ValorNumerico(v);
    QString erro;
    // Which check applies was settled in Carrega from the number of registered reservoirs. A
    // refused number is erased and the cursor returns; an accepted one is shown with five digits,
    // the width of the mask.
    if (vUsaReservatorio) {
        if (!ligacao::ExisteReservatorio(ConexaoContas(), n))
            erro = u("Reservatório não cadastrado. Verifique...!");
    } else if (n > 32000) {
        erro = u("O valor máximo permitido é 32000.");
    }
    if (!erro.isEmpty()) {
        caixa::MsgBox(erro, caixa::Critico, kDadosPL);
        Mskreservatorio->clear();
        devolveFoco(Mskreservatorio, -1);
        return;
    }
    Mskreservatorio->setText(fixo::Zeros(n, 5));
}

void FrmPedidoLigacao::regraSubCategoria(QLineEdit *caixa, const QString &categoria)
{
    QString sub = Digitado(caixa);
    if (sub.isEmpty())
        return;
    // A code accepted for the category is shown with three digits. Otherwise the box is emptied
    // and gets the cursor back, with no message from this method.
    if (ligacao::ChecaAnexo(categoria, sub)) {
        caixa->setText(fixo::Zeros(fixo::ValorNumerico(sub), 3));
        return;
    }
    caixa->clear();
    devolveFoco(caixa, -1);
}

// Serves two events. On leaving the field it just stores the bank's mask for the account rule. On
// a choice from the list it checks whether the bank is set up for direct debit. When no mask is
// found for the bank, neither path changes anything.
void FrmPedidoLigacao::regraBanco(bool clique)
{
    const QString linha = cmbbanco_agencia->currentText();
    if (linha.trimmed().isEmpty())
        return;
    const qint64 banco = linha.left(3).toLongLong();
    const std::optional<qint64> mascara = ligacao::MascaraContaBanco(ConexaoContas(), banco);
    if (!clique) {
        if (mascara)
            vMascaraConta = *mascara;
        return;
    }
    // The bank's own row without a positive mask is not set up for debit.
    if (mascara && *mascara <= 0) {
        caixa::MsgBox(u("O banco escolhido ainda não está configurado para débito automático. Antes de prosseguir, "
                        "realize as configurações necessárias no cadastro de bancos."),
                      caixa::Critico, kDadosPL);
        cmbbanco_agencia->setCurrentIndex(-1);
        txtContaCorrente->clear();
        txtDvContaCorrente->clear();
    }
}

void FrmPedidoLigacao::regraContaCorrente()
{
    const QString conta = txtContaCorrente->text().trimmed();
    if (vMascaraConta <= 0 || conta.isEmpty())
        return;
    // The account takes one position less than the mask: a mask of 9 gives 8 digits, so 12345
    // becomes 00012345. setMaxLength also cuts a text that is already longer, and the lower bound
    // of 1 keeps the box usable for a mask of 1.
    const int largura = int(vMascaraConta - 1);
    if (conta.size() < largura)
        txtContaCorrente->setText(conta.rightJustified(largura, '0'));
    txtContaCorrente->setMaxLength(qMax(1, largura));
}

void FrmPedidoLigacao::regraHidrometro()
{
    const QString texto = txtHidrometro->text();
    if (!texto.isEmpty()) {
        // The number goes back into the box in the form the check returns, and the steps below
        // work on that form.
        const ligacao::ConferenciaHidrometro c = ligacao::ConfereHidrometro(texto, LeControle("CONTROLE", 163));
        txtHidrometro->setText(c.numero);
        using F = ligacao::FormatoHidrometro;
        if (c.formato == F::L10 || c.formato == F::L12 || c.formato == F::P1 || c.formato == F::Ano ||
            c.formato == F::Serie) {
            caixa::MsgBox(ligacao::MensagemHidrometro(c.formato), caixa::Exclamacao, "Controle de Cadastro");
            devolveFoco(txtHidrometro, 5);
            // The two length complaints still go on to the check for a number in use at the end,
            // whereas the other format errors stop here.
            if (c.formato != F::L10 && c.formato != F::L12)
                return;
        } else if (c.consultaCadastro && vExisteHidrometro) {
            // The connection's own code accompanies the query when the requester is marked as
            // having one, taken from the first five characters of the field. In other cases 0 is
            // passed.
            const QString lig = TxtCod_Ligacao->text().trimmed();
            const qint32 cod = !lig.isEmpty() && CmbPossuiLigacao->currentText().trimmed() == "SIM"
                                   ? qint32(fixo::ValorNumerico(lig.left(5)))
                                   : 0;
            QString diametro;
            if (!Verifica_Hidrometro(c.numero, diametro, cod)) {
                devolveFoco(txtHidrometro, -1);
                return;
            }
            // A diameter known for this meter is filled in and locked, so it cannot be typed
            // differently. Without one the field is opened again, which also undoes the lock left
            // by an earlier meter.
            if (!diametro.trimmed().isEmpty()) {
                txtdiametro_hidr->setEditText(diametro);
                txtdiametro_hidr->setEnabled(false);
            } else {
                txtdiametro_hidr->setEnabled(true);
            }
        }
    }
    // Reached with an empty number too, and after the register check has accepted one. The text is
    // read from the box again because it may have been rewritten above.
    if (ligacao::Verifica_ult_Hidrometro(txtHidrometro->text())) {
        caixa::MsgBox(u("Num. Hidrômetro: ") + txtHidrometro->text() + u(",  ja está sendo ultilizado. Verifique.! "),
                      caixa::Informacao, kDadosPL);
        devolveFoco(txtHidrometro, -1);
    }
}

void FrmPedidoLigacao::cmbCondominio_Change()
{
    // Just the second item enables the apportionment. Its selection is dropped at each change, so
    // a value chosen earlier does not remain behind a disabled field.
    const bool mestre = cmbCondominio->currentIndex() == 1;
    cmbTipoRateio->setEnabled(mestre);
    cmbTipoRateio->setCurrentIndex(-1);
}

} // namespace rq
