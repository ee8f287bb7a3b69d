#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/carga_altcad.h"
#include "requests/registration/consultas_altcad.h"
#include "common/faltas.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "consult/anexos.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/larguras.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/registration/altcad.h"
#include "search/frmlocalizar_requerente.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kJanelaAC = "FrmAlteracaoCadastral_Integ";
const char *kDadosAC = "Controle de Dados";

// A typed street is a line of the list or none: the box's own Enter would
// add the text to the model the four boxes share, as a street of code 0.
// An unknown text stays for the clerk to mend, with no street behind it,
// and the save refuses it.
void ligaRuaDigitada(QComboBox *c)
{
    c->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, [c] {
        const QString texto = c->currentText().trimmed();
        const int i = texto.isEmpty() ? -1 : c->findText(texto, Qt::MatchFixedString);
        if (i >= 0) {
            c->setCurrentIndex(i);
            c->setEditText(c->itemText(i));
        } else if (c->currentIndex() >= 0) {
            c->setCurrentIndex(-1);
            c->setEditText(texto);
        }
    });
}

const QStringList &simNaoAC()
{
    static const QStringList l{"SIM", u("NÃO")};
    return l;
}

// Pairs of a label and a control, rows of a page.
struct LinhasAC {
    QGridLayout *g;
    int linha = 0;
    explicit LinhasAC(QWidget *pagina) : g(new QGridLayout(pagina)) {}
    // A row: its first widget, then the others side by side.
    int poe(std::initializer_list<QWidget *> ws)
    {
        int coluna = 0;
        for (QWidget *w : ws)
            g->addWidget(w, linha, coluna++);
        return linha++;
    }
    void fim() { g->setRowStretch(linha, 1); }
};

} // namespace

#define AC_TXT(n) (n = new QLineEdit(this), n->setObjectName(#n), n)
#define AC_CMB(n) (n = new QComboBox(this), n->setObjectName(#n), n)
#define AC_LST(n) (n = new QListWidget(this), n->setObjectName(#n), n)
#define AC_BTN(n, t) (n = new QPushButton(u(t), this), n->setObjectName(#n), n)
#define AC_CHK(n, t) (n = new QCheckBox(u(t), this), n->setObjectName(#n), n)
#define AC_LBL(n, t) (n = new QLabel(u(t), this), n->setObjectName(#n), n)

FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::instancia()
{
    return janelaMantida<FrmAlteracaoCadastral_Integ>(kJanelaAC, [] { return new FrmAlteracaoCadastral_Integ; });
}

FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::aberta()
{
    return qobject_cast<FrmAlteracaoCadastral_Integ *>(janelaAberta(kJanelaAC));
}

FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::AbreMenu()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FrmAlteracaoCadastral_Integ *j = instancia();
    j->vCallCenter = "N";
    j->vCallcenter_Concluido = false;
    j->Form_Load();
    mostraJanela(j);
    QApplication::restoreOverrideCursor();
    return j;
}

FrmAlteracaoCadastral_Integ::FrmAlteracaoCadastral_Integ()
{
    setObjectName(kJanelaAC);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Alteração cadastral"));
    TimeOut = RelogioEdicao::novo().release();
    TimeOut->setParent(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmAlteracaoCadastral_Integ::TimeOut_Timer);
    monta();
    montaPermissoes();
    // As designed: no item is available before a request type is chosen.
    desabilitaItens();
    registraLiberacao(kJanelaAC, [this](const QString &) { CancelarReq(); });
    gridRecad->setEnabled(false);
    cmdGerarDadosRecad->setEnabled(false);
    liga();
}

FrmAlteracaoCadastral_Integ::~FrmAlteracaoCadastral_Integ()
{
    Form_Unload();
    removeLiberacao(kJanelaAC);
}

void FrmAlteracaoCadastral_Integ::monta()
{
    auto *raiz = new QHBoxLayout(this);
    auto *esquerda = new QVBoxLayout;
    raiz->addLayout(esquerda, 1);
    auto *topo = new QWidget(this);
    auto *t = new QHBoxLayout(topo);
    t->addWidget(new QLabel(u("Número:"), topo));
    t->addWidget(AC_TXT(Txtnum_Requerimento));
    t->addWidget(new QLabel(u("Ligação:"), topo));
    t->addWidget(AC_TXT(TxtCod_Ligacao));
    t->addWidget(new QLabel(u("Situação:"), topo));
    t->addWidget(AC_TXT(TxtSituacao));
    t->addWidget(new QLabel(u("Tempo de execução:"), topo));
    t->addWidget(AC_TXT(TxtTempoExecucao));
    TxtSituacao->setReadOnly(true);
    TxtTempoExecucao->setReadOnly(true);
    esquerda->addWidget(topo);
    Frame_1 = new QGroupBox(this);
    Frame_1->setObjectName("Frame_1");
    auto *f = new QVBoxLayout(Frame_1);
    esquerda->addWidget(Frame_1, 1);

    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    f->addWidget(tabela);
    const char *abas[] = {"Requerente ", "Alt. cad. I", "Alt. cad. II", "Alt. cad. III", "Recadastr.",
                          "Loc.serviço", "Orçamento",   "Pagto",       "Arq."};
    QWidget *paginas[9];
    for (int i = 0; i < 9; ++i) {
        paginas[i] = new QWidget(tabela);
        paginas[i]->setObjectName(QString("tabela_%1").arg(i));
        tabela->addTab(paginas[i], u(abas[i]));
    }
    logradouros_ = new ModeloEntradas(this);
    montaRequerente(paginas[0]);
    montaIdentidade(paginas[1]);
    montaImovel(paginas[2]);
    montaServicos(paginas[3]);
    montaRecad(paginas[4]);
    montaLocal(paginas[5]);
    montaOrcamento(paginas[6]);
    montaPagamento(paginas[7]);
    montaArquivos(paginas[8]);
    auto *coluna = new QWidget(this);
    raiz->addWidget(coluna);
    montaBotoes(coluna);

    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico}) {
        c->setModel(logradouros_);
        c->setMinimumContentsLength(95);
    }
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico})
        ligaRuaDigitada(c);
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico,
                                                       lstservico_aux, cmbBanco_Agencia, LstServicos_e_Materiais})
        w->setFont(fixa);
    resize(1200, 680);
}

void FrmAlteracaoCadastral_Integ::montaRequerente(QWidget *p)
{
    LinhasAC l(p);
    l.poe({new QLabel(u("Tipo de alteração:"), p), AC_CMB(CmbTipo_Alteracao)});
    l.poe({new QLabel(u("Nome:"), p), AC_TXT(TxtNome_requerente)});
    l.poe({new QLabel(u("Endereço:"), p), AC_CMB(CmbEnd_requerente), AC_LST(lstEndRequerente_Personalizado),
           AC_BTN(cmdCadastraLogradouro, "...")});
    l.poe({new QLabel(u("Número:"), p), AC_TXT(MskEnd_num_requerente), new QLabel(u("Complemento:"), p),
           AC_TXT(Txtend_compl_requerente)});
    l.poe({new QLabel(u("Telefone:"), p), AC_TXT(mskTelefone), new QLabel(u("Celular:"), p), AC_TXT(mskCelRequerente)});
    l.poe({new QLabel(u("RG:"), p), AC_TXT(TxtDoc_RG), new QLabel(u("CPF:"), p), AC_TXT(MskDoc_CIC)});
    l.poe({new QLabel(u("CNPJ:"), p), AC_TXT(MskDoc_CNPJ), new QLabel(u("E-mail:"), p), AC_TXT(txtEmailRequerente)});
    l.poe({new QLabel(u("Doc. apresentados:"), p), AC_TXT(Txtdocumentos_apresentados)});
    lblDataAgendamentoOS = new QLabel(u("Agendamento OS:"), p);
    l.poe({new QLabel(u("OS confirmada:"), p), AC_CMB(CmbOSConfirmada), lblDataAgendamentoOS,
           AC_TXT(MskDataAgendamentoOS)});
    l.poe({new QLabel(u("Obs. requerimento:"), p), AC_TXT(TxtObservacaoReq)});
    AC_TXT(txtArray_EndRequerente)->hide();
    lstEndRequerente_Personalizado->hide();
    CmbEnd_requerente->setEditable(true);
    l.fim();
}

void FrmAlteracaoCadastral_Integ::montaIdentidade(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    TabUsuarioProp = new QTabWidget(p);
    TabUsuarioProp->setObjectName("TabUsuarioProp");
    v->addWidget(TabUsuarioProp);
    auto *usu = new QWidget(TabUsuarioProp);
    auto *prop = new QWidget(TabUsuarioProp);
    TabUsuarioProp->addTab(usu, u("Usuário"));
    TabUsuarioProp->addTab(prop, u("Proprietário"));
    LinhasAC a(usu);
    a.poe({AC_CHK(ChkAlt_Nome, "Nome:"), AC_TXT(TxtAlt_Nome)});
    a.poe({AC_CHK(ChkAlt_Telefone, "Tel. residencial:"), AC_TXT(MskTelefone_Alt)});
    a.poe({AC_CHK(ChkAlt_Telefone_Celular, "Tel. celular:"), AC_TXT(MskTelefoneCelular_Alt)});
    a.poe({AC_CHK(ChkAlt_Telefone_Comercial, "Tel. comercial:"), AC_TXT(MskTelefoneComercial_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_RG, "RG:"), AC_TXT(TxtDoc_RG_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_CIC, "CPF:"), AC_TXT(MskDoc_CIC_Alt)});
    a.poe({AC_CHK(ChkAlt_Doc_CNPJ, "CNPJ:"), AC_TXT(MskDoc_CNPJ_alt)});
    a.poe({AC_CHK(ChkAlt_Email, "E-mail:"), AC_TXT(txtEmail)});
    a.poe({AC_CHK(chkNomeMae, "Nome mãe:"), AC_TXT(txtNomeMae)});
    a.poe({AC_CHK(chkNomePai, "Nome pai:"), AC_TXT(txtNomePai)});
    a.fim();
    LinhasAC b(prop);
    b.poe({AC_CHK(ChkAlt_Nome_Proprietario, "Nome:"), AC_TXT(TxtAlt_Nome_Proprietario)});
    b.poe({AC_CHK(ChkAlt_Telefone_prop, "Tel. residencial:"), AC_TXT(MskTelefone_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Telefone_Celular_prop, "Tel. celular:"), AC_TXT(MskTelefoneCelular_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Telefone_Comercial_prop, "Tel. comercial:"), AC_TXT(MskTelefoneComercial_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_RG_prop, "RG:"), AC_TXT(TxtDoc_RG_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_CIC_prop, "CPF:"), AC_TXT(MskDoc_CIC_Alt_prop)});
    b.poe({AC_CHK(ChkAlt_Doc_CNPJ_prop, "CNPJ:"), AC_TXT(MskDoc_CNPJ_alt_prop)});
    b.poe({AC_CHK(ChkAlt_Email_prop, "E-mail:"), AC_TXT(txtEmail_prop)});
    b.poe({AC_CHK(chkNomeMaeProp, "Nome mãe:"), AC_TXT(txtNomeMaeProp)});
    b.poe({AC_CHK(chkNomePaiProp, "Nome pai:"), AC_TXT(txtNomePaiProp)});
    b.fim();
}

void FrmAlteracaoCadastral_Integ::montaImovel(QWidget *p)
{
    LinhasAC l(p);
    gradeImovel_ = l.g;
    l.poe({AC_CHK(ChkAlt_EndImo, "End. imóvel:"), AC_CMB(CmbEnd_imo), AC_BTN(cmdCadastraLogradouro_imo_0, "...")});
    l.poe({AC_LBL(Label_4, "Número:"), AC_TXT(MskNum_imo), AC_LBL(Label_3, "Complemento :"), AC_TXT(TxtCompl_imo)});
    l.poe({AC_CHK(ChkAlt_EndCorr, "End. corresp.:"), AC_CMB(CmbEnd_corr), AC_BTN(cmdCadastraLogradouro_corr_1, "..."),
           AC_BTN(cmdLocEndCorr, "Loc.")});
    l.poe({AC_LBL(Label_9, "Número:"), AC_TXT(MskNum_Corr), AC_LBL(Label_5, "Complemento :"), AC_TXT(TxtCompl_Corr)});
    l.poe({new QLabel(p), AC_LST(lstEndCorresp_Personalizado)});
    AC_TXT(txtArray_EndCorresp)->hide();
    lstEndCorresp_Personalizado->hide();
    l.poe({AC_CHK(ChkAlt_ObsConta, "Obs. conta:"), AC_TXT(TxtObs_Conta)});
    auto *economias = new QWidget(p);
    auto *e = new QHBoxLayout(economias);
    e->setContentsMargins(0, 0, 0, 0);
    e->addWidget(AC_LBL(Label_10, "A"));
    e->addWidget(AC_TXT(MskEconomia_dom));
    e->addWidget(AC_TXT(msktipo_dom));
    msktipo_dom->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_11, "B"));
    e->addWidget(AC_TXT(MskEconomia_Com));
    e->addWidget(AC_TXT(msktipo_com));
    msktipo_com->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_14, "C"));
    e->addWidget(AC_TXT(MskEconomia_Ind));
    e->addWidget(AC_TXT(msktipo_ind));
    msktipo_ind->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_15, "D"));
    e->addWidget(AC_TXT(MskEconomia_Pub));
    e->addWidget(AC_TXT(msktipo_pub));
    msktipo_pub->setToolTip("Subcategoria");
    e->addWidget(AC_LBL(Label_16, "O"));
    e->addWidget(AC_TXT(MskEconomia_Out));
    e->addWidget(AC_TXT(msktipo_out));
    msktipo_out->setToolTip("Subcategoria");
    l.poe({AC_CHK(ChkAlt_Economias, "Economias:"), economias});
    l.poe({AC_CHK(ChkAlt_Vencimento, "Vencimento:"), AC_TXT(MskVencimento_Dia), AC_LBL(Label_17, "(dia)"),
           AC_CMB(CmbVencimento_Ref), AC_BTN(cmdHelpVencimento_0, "?")});
    l.poe({AC_CHK(ChkAlt_Hidrometro, "Hidrômetro:"), AC_TXT(TxtHidrometro), new QLabel(u("Diâmetro:"), p),
           AC_TXT(TxtDiametro_Hidr)});
    l.poe({AC_CHK(ChkAlt_Servico, "Serviço:"), AC_CMB(CmbServico)});
    l.poe({AC_CHK(ChkAlt_TipoCobranca, "Tipo cobrança:"), AC_CMB(Cmb_AltTipo_Cobranca)});
    l.poe({AC_CHK(ChkAlt_ObsLeitura, "Obs. leitura:"), AC_TXT(TxtObs_Leitura)});
    linhaConvenio_ = l.poe({AC_CHK(ChkAlt_Convenio, "Convênio:"), AC_CMB(CmbAlt_Convenio), AC_BTN(CmdAlt_convenioADD, "...")});
    l.poe({AC_CHK(ChkAlt_PrazoCorte, "Prazo corte:"), AC_TXT(MskAlt_PrazoCorte), AC_BTN(CmdAltPrazoCorte, "..."),
           AC_TXT(TxtPrazoCorte)});
    CmdAltPrazoCorte->hide();
    TxtPrazoCorte->hide();
    TxtPrazoCorte->setReadOnly(true);
    l.poe({AC_CHK(ChkAlt_TipoEntregaConta, "Entrega da conta:"), AC_CMB(CmbTipoEntregaConta)});
    l.poe({AC_CHK(ChkAlt_InscricaoCad, "Inscrição:"), AC_CMB(CmbAlt_InscricaoCad),
           AC_BTN(CmdAlt_InscricaoCadADD, "...")});
    l.poe({AC_CHK(ChkConsumoFixo, "Consumo fixo:"), AC_TXT(txtConsumoFixo), AC_BTN(CmdConsumoFixo, "...")});
    txtConsumoFixo->setReadOnly(true);
    l.poe({AC_CHK(ChkAlt_AreaConstruida, "Área construída:"), AC_TXT(TxtAreaConstruida)});
    l.poe({AC_CHK(ChkCobrarResiduo, "Cobrar taxa de resíduo:"), AC_CMB(CmbCobrarResiduo)});
    l.poe({AC_CHK(ChkAlt_Ligacao, "Ligação:"), AC_LBL(lblTipoLigacao, "Tipo:"), AC_CMB(CmbLigacao),
           AC_LBL(lblDataExpiracao, "Expira em:"), AC_TXT(MskDataExpiracao)});
    l.fim();
}

void FrmAlteracaoCadastral_Integ::montaServicos(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    tabelaAltCad = new QTabWidget(p);
    tabelaAltCad->setObjectName("tabelaAltCad");
    v->addWidget(tabelaAltCad);
    auto *servicos = new QWidget(tabelaAltCad);
    auto *dados = new QWidget(tabelaAltCad);
    tabelaAltCad->addTab(servicos, u("Serviços / DCO"));
    tabelaAltCad->addTab(dados, u("Dados adicionais"));
    LinhasAC l(servicos);
    l.poe({AC_CHK(ChkAlt_ServicoAux, "Serviço auxiliar:"), AC_LST(lstservico_aux)});
    lstservico_aux->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list is narrow: the chosen service's name, without its code.
    connect(lstservico_aux, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *it) {
        if (it)
            lstservico_aux->setToolTip(it->text().chopped(qMin<qsizetype>(5, it->text().size())));
    });
    l.poe({AC_CHK(ChkAlt_DCO, "Débito automático:"),
           (ChkCad_DCO = new QRadioButton(u("Cadastro"), this), ChkCad_DCO->setObjectName("ChkCad_DCO"), ChkCad_DCO),
           (ChkCancela_DCO = new QRadioButton(u("Cancelamento"), this), ChkCancela_DCO->setObjectName("ChkCancela_DCO"),
            ChkCancela_DCO)});
    l.poe({AC_LBL(lblBa, "Banco/agência:"), AC_CMB(cmbBanco_Agencia)});
    l.poe({AC_LBL(lblCc, "Conta corrente:"), AC_TXT(txtContaCorrente), AC_TXT(txtDvContaCorrente)});
    l.poe({AC_LBL(lblMotivo, "Motivo:"), AC_CMB(cmbMotivoCancelamentoDCO)});
    l.fim();
    auto *d = new QVBoxLayout(dados);
    gradeDadosAdicionais = new QTableWidget(dados);
    gradeDadosAdicionais->setObjectName("gradeDadosAdicionais");
    d->addWidget(gradeDadosAdicionais);
    // The editors lie over the grid's cells, hidden except while editing.
    QWidget *vp = gradeDadosAdicionais->viewport();
    Text1 = new QLineEdit(vp);
    Text1->setObjectName("Text1");
    Combo2 = new QComboBox(vp);
    Combo2->setObjectName("Combo2");
    txtMemorando = new QPlainTextEdit(vp);
    txtMemorando->setObjectName("txtMemorando");
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Combo2, txtMemorando})
        w->hide();
}

void FrmAlteracaoCadastral_Integ::montaRecad(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    gridRecad = new QTableWidget(p);
    gridRecad->setObjectName("gridRecad");
    v->addWidget(gridRecad);
    v->addWidget(AC_BTN(cmdGerarDadosRecad, "Gerar dados"));
    cmbRecad = new QComboBox(gridRecad->viewport());
    cmbRecad->setObjectName("cmbRecad");
    cmbRecad->hide();
}

void FrmAlteracaoCadastral_Integ::montaLocal(QWidget *p)
{
    LinhasAC l(p);
    auto *mapa = new QWidget(p);
    auto *m = new QHBoxLayout(mapa);
    m->setContentsMargins(0, 0, 0, 0);
    const char *nomes[] = {"Txtquadrante_zona", "Msksub_quadrante_rota", "Msksetor",   "Mskquadra",   "Txtsub_quadra",
                           "Msklote",           "Txtsub_lote",           "MskUnidade", "MskSequencia"};
    QLineEdit *caixas[9];
    for (int i = 0; i < 9; ++i) {
        caixas[i] = new QLineEdit(this);
        caixas[i]->setObjectName(nomes[i]);
        m->addWidget(caixas[i]);
    }
    Txtquadrante_zona = caixas[0];
    Msksub_quadrante_rota = caixas[1];
    Msksetor = caixas[2];
    Mskquadra = caixas[3];
    Txtsub_quadra = caixas[4];
    Msklote = caixas[5];
    Txtsub_lote = caixas[6];
    MskUnidade = caixas[7];
    MskSequencia = caixas[8];
    // Each box of the map position says which part of it it holds.
    const char *partesMapa[] = {"Zona", "Roteiro", "Setor", "Quadra", "Sub-quadra", "Lote", "Sub-lote", "Unidade", "Sequência"};
    for (int i = 0; i < 9; ++i)
        caixas[i]->setToolTip(u(partesMapa[i]));
    // The designed layout is the zone and route one.
    for (QLineEdit *c : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade})
        c->hide();
    Txtquadrante_zona->setToolTip("Zona");
    Msksub_quadrante_rota->setToolTip("Roteiro");
    l.poe({AC_CHK(ChkMapaCadastral, "Mapa cadastral:"), mapa});
    l.poe({new QLabel(u("Endereço do serviço:"), p), AC_CMB(Cmbend_servico),
           AC_BTN(cmdCadastraLogradouro_servico, "...")});
    Cmbend_servico->setEditable(true);
    l.poe({new QLabel(u("Número:"), p), AC_TXT(Mskend_num_servico), new QLabel(u("Complemento:"), p),
           AC_TXT(Txtend_compl_servico)});
    l.poe({new QLabel(u("Observação:"), p), AC_TXT(Txtobservacao)});
    l.poe({new QLabel(u("Núm. protocolo:"), p), AC_TXT(MskNum_Protocolo), new QLabel(u("Data requerimento:"), p),
           AC_TXT(MskData_Requerimento)});
    l.poe({new QLabel(u("Deferimento:"), p), AC_CMB(CmbDeferimento), new QLabel(u("Data deferimento :"), p),
           AC_TXT(Mskdeferimento_data)});
    l.fim();
    // Typed into their places, digits only; the readers take the digits, so
    // a box left with its separators alone is empty.
    const std::pair<QLineEdit *, const char *> mascaras[] = {
        {Msksub_quadrante_rota, "99"}, {Msksetor, "99"},         {Mskquadra, "99"},
        {Msklote, "99"},               {MskUnidade, "9999"},     {MskSequencia, "9999"},
        {MskNum_Protocolo, "999999"},  {MskData_Requerimento, "99/99/9999"}, {Mskdeferimento_data, "99/99/9999"}};
    for (const auto &[caixa, mascara] : mascaras)
        caixa->setInputMask(QString(mascara) + ";_");
}

void FrmAlteracaoCadastral_Integ::montaOrcamento(QWidget *p)
{
    LinhasAC l(p);
    l.poe({AC_LST(LstServicos_e_Materiais)});
    LstServicos_e_Materiais->setToolTip(u("Serviços e materiais do orçamento"));
    l.poe({AC_BTN(CmdAdicionar_Orcamento, "&Adicionar"), AC_BTN(CmdRemover_orcamento, "&Remover")});
    l.poe({new QLabel(u("Valor:"), p), AC_TXT(TxtValor), new QLabel(u("Desconto:"), p), AC_TXT(Txtdesconto)});
    l.poe({new QLabel(u("Valor a pagar:"), p), AC_TXT(TxtValor_a_pagar)});
    TxtValor->setReadOnly(true);
    TxtValor_a_pagar->setReadOnly(true);
}

void FrmAlteracaoCadastral_Integ::montaPagamento(QWidget *p)
{
    LinhasAC l(p);
    l.poe({new QLabel(u("Tipo de cobrança:"), p), AC_CMB(CmbTipo_Cobranca)});
    l.poe({new QLabel(u("1º vencimento:"), p), AC_TXT(MskDt_venc)});
    l.poe({new QLabel(u("Entrada:"), p), AC_TXT(TxtValorEntrada), AC_BTN(cmdPercentualEntrada, "%")});
    cmdPercentualEntrada->setToolTip(u("Informar a entrada como percentual do valor a pagar"));
    auto *spb = new QSpinBox(this);
    spb->setObjectName("SpbParcelas");
    spb->setToolTip("Uma parcela a mais ou a menos");
    spb->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SpbParcelas = spb;
    l.poe({new QLabel(u("Parcelas:"), p), AC_TXT(TxtParcelas), SpbParcelas});
    l.poe({new QLabel(u("Valor parcela:"), p), AC_TXT(TxtVr_parcelas)});
    l.poe({new QLabel(u("Obs. conta:"), p), AC_TXT(TxtObsConta)});
    TxtVr_parcelas->setReadOnly(true);
    l.fim();
}

void FrmAlteracaoCadastral_Integ::montaArquivos(QWidget *p)
{
    LinhasAC l(p);
    l.poe({AC_CHK(chkImg, "Imagens"), new QLabel(u("Nome Imagem:"), p), AC_TXT(Txt_nomeImg), AC_TXT(TxtCamImg),
           AC_BTN(CmdBuscarImg, "Buscar"), AC_BTN(cmd_add_0, "Adicionar")});
    TxtCamImg->setToolTip("Arquivo da imagem");
    l.poe({new QLabel(u("IMAGENS"), p), AC_LST(ListImg_0), AC_BTN(cmdAddRemoveIMG, "Remover")});
    l.poe({AC_CHK(chk_doc, "Documentos"), new QLabel(u("Nome Documento:"), p), AC_TXT(TxtNomeDoc), AC_TXT(TxtCamDoc),
           AC_BTN(CmdBuscarArq, "Buscar"), AC_BTN(cmd_add_1, "Adicionar")});
    TxtCamDoc->setToolTip("Arquivo do documento");
    l.poe({new QLabel(u("DOCUMENTOS"), p), AC_LST(ListImg_1), AC_BTN(cmdAddRemoveDOC, "Remover")});
    l.poe({AC_LBL(Image1, "")});
    Image1->setMinimumSize(200, 150);
    Image1->setScaledContents(true);
}

void FrmAlteracaoCadastral_Integ::montaBotoes(QWidget *faixa)
{
    auto *l = new QVBoxLayout(faixa);
    // Top-down as designed: a hidden consultation button lets the ones
    // below move one place up.
    l->addWidget(AC_BTN(CmdConsulta, "&Consulta"));
    l->addWidget(AC_BTN(CmdLimparTela, "Li&mpar tela"));
    l->addWidget(AC_BTN(CmdLocalizar, "&Loc. req."));
    l->addWidget(AC_BTN(CmdLocalizarUsuario, "L&oc. usuário"));
    l->addWidget(AC_BTN(CmdDiversos, "I&nserir"));
    l->addWidget(AC_BTN(CmdListagem, "L&istagem"));
    l->addWidget(AC_BTN(cmdCancelar, "C&ancelar"));
    l->addWidget(AC_BTN(CmdFinalizar, "Sai&r"));
    l->addStretch();
}

#undef AC_TXT
#undef AC_CMB
#undef AC_LST
#undef AC_BTN
#undef AC_CHK
#undef AC_LBL

void FrmAlteracaoCadastral_Integ::montaPermissoes()
{
    auto &m = controlesItem_;
    m[1] = {ChkAlt_Nome, TxtAlt_Nome};
    m[2] = {ChkAlt_EndImo, CmbEnd_imo, MskNum_imo, TxtCompl_imo, Label_4, Label_3};
    m[3] = {ChkAlt_EndCorr, CmbEnd_corr, MskNum_Corr, TxtCompl_Corr, lstEndCorresp_Personalizado,
            cmdCadastraLogradouro_corr_1, cmdCadastraLogradouro_imo_0, cmdLocEndCorr, Label_9, Label_5};
    m[4] = {ChkAlt_ObsConta, TxtObs_Conta};
    m[5] = {ChkAlt_Economias, MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out,
            msktipo_dom, msktipo_com, msktipo_ind, msktipo_pub, msktipo_out, Label_10, Label_11, Label_14, Label_15,
            Label_16};
    m[6] = {ChkAlt_Vencimento, MskVencimento_Dia, CmbVencimento_Ref, Label_17, cmdHelpVencimento_0};
    m[7] = {ChkAlt_Telefone, MskTelefone_Alt};
    m[8] = {ChkAlt_Doc_RG, TxtDoc_RG_Alt};
    m[9] = {ChkAlt_Hidrometro, TxtHidrometro, TxtDiametro_Hidr};
    m[10] = {ChkAlt_Servico, CmbServico};
    m[11] = {ChkAlt_TipoCobranca, Cmb_AltTipo_Cobranca};
    m[12] = {ChkAlt_ObsLeitura, TxtObs_Leitura};
    m[13] = {ChkAlt_ServicoAux, lstservico_aux};
    m[14] = {ChkAlt_Nome_Proprietario, TxtAlt_Nome_Proprietario};
    m[15] = {ChkAlt_Doc_CIC, MskDoc_CIC_Alt};
    m[16] = {ChkAlt_Doc_CNPJ, MskDoc_CNPJ_alt};
    m[17] = {ChkAlt_Convenio, CmbAlt_Convenio, CmdAlt_convenioADD};
    m[18] = {ChkAlt_PrazoCorte, CmdAltPrazoCorte, TxtPrazoCorte, MskAlt_PrazoCorte};
    m[19] = {ChkAlt_TipoEntregaConta, CmbTipoEntregaConta};
    m[20] = {ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD};
    m[22] = {ChkAlt_Telefone_Celular, MskTelefoneCelular_Alt};
    m[23] = {ChkAlt_Telefone_Comercial, MskTelefoneComercial_Alt};
    m[24] = {ChkAlt_Email, txtEmail};
    m[25] = {ChkAlt_Telefone_prop, MskTelefone_Alt_prop};
    m[26] = {ChkAlt_Telefone_Celular_prop, MskTelefoneCelular_Alt_prop};
    m[27] = {ChkAlt_Telefone_Comercial_prop, MskTelefoneComercial_Alt_prop};
    m[28] = {ChkAlt_Doc_RG_prop, TxtDoc_RG_Alt_prop};
    m[29] = {ChkAlt_Doc_CIC_prop, MskDoc_CIC_Alt_prop};
    m[30] = {ChkAlt_Doc_CNPJ_prop, MskDoc_CNPJ_alt_prop};
    m[31] = {ChkAlt_Email_prop, txtEmail_prop};
    m[32] = {ChkAlt_DCO, ChkCad_DCO, ChkCancela_DCO, cmbBanco_Agencia, lblCc, txtContaCorrente, txtDvContaCorrente,
             cmbMotivoCancelamentoDCO};
    m[33] = {ChkConsumoFixo, CmdConsumoFixo};
    m[34] = {ChkAlt_AreaConstruida, TxtAreaConstruida};
    m[35] = {chkNomeMae, txtNomeMae};
    m[36] = {chkNomePai, txtNomePai};
    m[37] = {chkNomeMaeProp, txtNomeMaeProp};
    m[38] = {chkNomePaiProp, txtNomePaiProp};
    m[39] = {ChkCobrarResiduo, CmbCobrarResiduo};
    m[40] = {gridRecad, cmdGerarDadosRecad};
    m[41] = {ChkAlt_Ligacao, lblTipoLigacao, CmbLigacao, lblDataExpiracao, MskDataExpiracao};
    m[90] = {gradeDadosAdicionais};
}

QList<QCheckBox *> FrmAlteracaoCadastral_Integ::caixasDosItens() const
{
    // The boxes live as long as the window: found once.
    if (!caixasItens_.isEmpty())
        return caixasItens_;
    for (const altcad::Item &i : altcad::Catalogo())
        if (*i.caixa)
            if (auto *c = findChild<QCheckBox *>(i.caixa); c && !caixasItens_.contains(c))
                caixasItens_ << c;
    return caixasItens_;
}

void FrmAlteracaoCadastral_Integ::liga()
{
    connect(CmdLimparTela, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdLimparTela_Click);
    connect(CmdConsulta, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdconsulta_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdListagem_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdFinalizar_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdLocalizar_Click);
    connect(cmdHelpVencimento_0, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdHelpVencimento_Click);
    connect(tabela, &QTabWidget::currentChanged, this, &FrmAlteracaoCadastral_Integ::Tabela_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdCancelar_Click);
    connect(CmdDiversos, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdDiversos_Click);
    // A customer with debts may not ask for a type that refuses them.
    connect(TxtCod_Ligacao, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!t.trimmed().isEmpty() && !mostrandoSalvo_)
            VerificaBloqDebUsuario();
    });
    ligaGrades();
    ligaUsuario();
    instalaEditores();
    ligaOrcamento();
    // Box lengths of the columns the save writes.
    const std::pair<QLineEdit *, int> digitos[] = {
        {MskEnd_num_requerente, 5}, {Mskend_num_servico, 5}, {MskVencimento_Dia, 2}};
    for (const auto &[caixa, n] : digitos)
        caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(n)), caixa));
    for (QLineEdit *d : {MskDt_venc, MskDataExpiracao, MskAlt_PrazoCorte, MskDataAgendamentoOS})
        limitaTextoLivre(d, requests::kLarguraData);
    limitaPelasColunas();
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    setMouseTracking(true);
}

void FrmAlteracaoCadastral_Integ::limitaPelasColunas()
{
    using schema::Banco;
    // The request's own columns.
    const std::pair<QLineEdit *, const char *> requerimento[] = {
        {TxtNome_requerente, "nome_requerente"},
        {Txtend_compl_requerente, "end_compl_requerente"},
        {Txtend_compl_servico, "end_compl_servico"},
        {TxtDoc_RG, "doc_Rg"},
        {txtEmailRequerente, "EmailRequerente"},
        {Txtdocumentos_apresentados, "documentos_apresentados"},
        {TxtCod_Ligacao, "cod_ligacao"},
        {TxtObservacaoReq, "observacaoReq"},
        {TxtObsConta, "ObservacaoConta"},
        {Txtobservacao, "Observacao"},
        {TxtParcelas, "parcelas"},
        {Txtdesconto, "desconto"}};
    for (const auto &[caixa, coluna] : requerimento)
        limitaPelaColuna(caixa, Banco::Requerim, "REQUERIMENTO", coluna);
    limitaPelaColuna(TxtValorEntrada, Banco::Requerim, "espelho_conta", "valor");
    // The numbers refused by name at save (no label is their buddy).
    const std::pair<QLineEdit *, const char *> numeros[] = {{TxtCod_Ligacao, "Ligação"},
                                                           {TxtParcelas, "Parcelas"},
                                                           {Txtdesconto, "Desconto"},
                                                           {TxtValorEntrada, "Valor sugerido na 1ª parcela"},
                                                           {TxtAreaConstruida, "Área construída"}};
    for (const auto &[caixa, campo] : numeros)
        nomeiaCampo(caixa, u(campo));
    // A change is kept as text and, on transfer, written into the customer's
    // column: the box takes that column's limit.
    const std::pair<QLineEdit *, const char *> usuario[] = {
        {TxtAlt_Nome, "nome"},
        {TxtAlt_Nome_Proprietario, "nome_proprietario"},
        {TxtDoc_RG_Alt, "Doc_RG"},
        {TxtDoc_RG_Alt_prop, "Doc_RG_prop"},
        {txtEmail, "email"},
        {txtEmail_prop, "email_prop"},
        {txtNomeMae, "nome_mae"},
        {txtNomePai, "nome_pai"},
        {txtNomeMaeProp, "nome_mae_prop"},
        {txtNomePaiProp, "nome_pai_prop"},
        {TxtObs_Conta, "obs_conta"},
        {TxtObs_Leitura, "obs_leitura"},
        {TxtHidrometro, "hidrometro"},
        {TxtDiametro_Hidr, "diametro_hidr"},
        {TxtAreaConstruida, "area_construida"}};
    for (const auto &[caixa, coluna] : usuario)
        limitaPelaColuna(caixa, Banco::Contas, "USUARIO", coluna);
    limitaPelaColuna(txtContaCorrente, Banco::Contas, "DadosAdicionaisUsuario08", "ContaCorrente");
    limitaPelaColuna(txtMemorando, Banco::Requerim, "Requerimento_AltCad", "alteracao");
    // Boxes read into a format before they are stored.
    const std::pair<QLineEdit *, int> livres[] = {
        {Txtnum_Requerimento, requests::kLarguraNumeroMostrado},
        {TxtCompl_imo, altcad::kLarguraComplemento},
        {TxtCompl_Corr, altcad::kLarguraComplemento},
        {txtDvContaCorrente, 1},
        {Txtquadrante_zona, requests::kLarguraZona},
        {Txtsub_quadra, requests::kLarguraSubQuadra},
        {Txtsub_lote, requests::kLarguraSubLote},
        {txtArray_EndRequerente, requests::kLarguraEnderecoLivre},
        {txtArray_EndCorresp, requests::kLarguraEnderecoLivre},
        {TxtCamImg, consulta::kLarguraCaminhoAnexo},
        {TxtCamDoc, consulta::kLarguraCaminhoAnexo},
        {Txt_nomeImg, consulta::kLarguraNomeAnexo},
        {TxtNomeDoc, consulta::kLarguraNomeAnexo},
        // The additional-data editor takes each field's length when it opens.
        {Text1, 100}};
    for (const auto &[caixa, largura] : livres)
        limitaTextoLivre(caixa, largura);
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        if (c->lineEdit()) // a street is typed to be found among the lines
            limitaTextoLivre(c->lineEdit(), ligacao::LarguraLinhaLogradouro());
}

void FrmAlteracaoCadastral_Integ::leControle()
{
    Protecao p;
    ligacao::ControlePedido c;
    p([&] { c = ligacao::LeControlePedido(ConexaoContas()); });
    vTipoRotaLeit = c.existe ? c.tipoRotaLeit : QString("1");
    vDiasVenc = c.diasVenc;
    vLeituraComImpConta = c.leituraComImpConta;
    vTabelaLixo = c.tabelaLixo;
    if (!c.existe)
        return;
    if (c.dataUltFech.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kDadosAC);
        vMesReferencia.clear();
    } else {
        p([&] { vMesReferencia = ligacao::DataProc(c.dataUltFech); });
    }
    if (vTipoRotaLeit.trimmed() == "2") {
        for (QLineEdit *w : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade})
            w->show();
        MskSequencia->hide();
        Txtquadrante_zona->setToolTip("Quadrante");
        Msksub_quadrante_rota->setToolTip("Sub-Quadrante");
    }
    vDataCorteDebito = QDate::currentDate();
    p([&] { vDataCorteDebito = altcadinteg::DataCorteDebito(ConexaoContas(), QDate::currentDate()); });
    CmbCobrarResiduo->hide();
    ChkCobrarResiduo->hide();
    if (vTabelaLixo == 2) {
        CmbCobrarResiduo->show();
        ChkCobrarResiduo->show();
        CmbCobrarResiduo->clear();
        CmbCobrarResiduo->addItems(simNaoAC());
    }
}

void FrmAlteracaoCadastral_Integ::Form_Load()
{
    if (carregada_)
        return;
    carregada_ = true;
    Estado &e = estado();
    vPastaArquivos = LeControle("ARQUIVO", 1);
    Abre_Comando();
    TimeOut->defineIntervalo(e.TimeOut_Telas);
    Enche_combo();
    CmbCobrarResiduo->hide();
    ChkCobrarResiduo->hide();
    leControle();
    Limpar_Variaveis(0);
    if (e.TimeOut_Telas == 0) {
        TimeOut->desliga();
        CmdConsulta->hide();
    }
    if (!e.ParamControle007)
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_Convenio, CmbAlt_Convenio, CmdAlt_convenioADD})
            w->hide();
    if (!e.ParamControle006) {
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD})
            w->hide();
    } else if (!e.ParamControle007) {
        // The inscription item takes the hidden agreement item's place.
        int col = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD})
            gradeImovel_->addWidget(w, linhaConvenio_, col++);
    }
    e.TelaAbertaAlteracaoCadastral = this;
    setWindowTitle(vCallCenter == "S" ? u("CALL CENTER - Alteração cadastral") : u("Alteração cadastral"));
    if (vLeituraComImpConta != 0) {
        const QString t = LeControle("CONTROLE", 75).trimmed();
        TxtObs_Conta->setMaxLength(qMin(TxtObs_Conta->maxLength(), t.isEmpty() ? 25 : qMax(1, t.toInt())));
    }
    Protecao p;
    p([&] { vExisteHidrometro = Existe_Hidrometro(); });
    vUsaDCO = LeControle("CONTROLE", 124) == "S";
    if (!vUsaDCO) {
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_DCO, ChkCad_DCO, ChkCancela_DCO, lblBa,
                                                           cmbBanco_Agencia, lblCc, txtContaCorrente, txtDvContaCorrente,
                                                           lblMotivo, cmbMotivoCancelamentoDCO})
            w->hide();
        lstservico_aux->setMinimumHeight(3420 / 15);
    }
    if (e.ParamControle148) {
        MskAlt_PrazoCorte->setEnabled(false);
        MskAlt_PrazoCorte->hide();
        ChkAlt_PrazoCorte->setToolTip(u("Clique no botão ao lado para cadastrar os prazos de corte por guias"));
        CmdAltPrazoCorte->setToolTip(u("Adicionar prazos de corte por guias"));
        CmdAltPrazoCorte->show();
        TxtPrazoCorte->show();
    }
    vSMSAtivo = LeControle("CONTROLE_SMSEMAIL", 1) == "S";
    vEmailAtivo = LeControle("CONTROLE_SMSEMAIL", 9) == "S";
    if (LeControle("Controle", 206).trimmed() == "SIM") {
        vVencDiaUtil = true;
        ChkAlt_Vencimento->setText(u("Vencto (dia útil):"));
    }
    const QString copia = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 15).trimmed();
    vCopiaEndServico = !copia.isEmpty() && copia == "SIM";
    if (LeControle("CONTROLE", 226) == "2") {
        tabela->setTabVisible(4, true);
        tabela->setTabEnabled(4, false);
        vCicloRecad = qint16(LeControle("Recadastramento", 1).trimmed().toInt());
        MontaGrid_Recad();
    } else {
        tabela->setTabVisible(4, false);
        tabela->setTabEnabled(4, false);
    }
    tabelaAltCad->setTabVisible(1, false);
    vUsaDadosAdicionais = false;
    if (LeControle("CONTROLE", 168).trimmed().toUpper() == "SIM") {
        vUsaDadosAdicionais = true;
        tabelaAltCad->setTabVisible(1, true);
        numericoDA_ = false;
        linhaEditadaDA_ = 0;
        PreencheGradeDadosAdicionais();
    }
    vHidrEconomias = LeControle("CONTROLE", 271) == "SIM";
}

void FrmAlteracaoCadastral_Integ::Abre_Comando()
{
    // Statements run through the shared connections; what a save holds
    // (its transaction, the print table's lock) is created by the save.
}

void FrmAlteracaoCadastral_Integ::Fecha_Tab()
{
    // Only this window's own transaction: another window's work on the
    // shared request connection stays.
    if (transacao) {
        try {
            transacao.reset();
        } catch (...) {
        }
    }
    // The loaded request's row is given up with it.
    reservaReq_.reset();
}

void FrmAlteracaoCadastral_Integ::Enche_combo()
{
    Estado &e = estado();
    Protecao p;
    CmbTipo_Alteracao->clear();
    p([&] { CmbTipo_Alteracao->addItems(altcadinteg::TiposAlteracao(ConexaoRequerimento())); });
    // One query and one model for the four street lists.
    logradouros_->clear();
    QVector<ligacao::Item> ruas;
    p([&] { ruas = ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador); });
    logradouros_->defineEntradas(std::move(ruas));
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        c->setCurrentIndex(-1);
    Cmb_AltTipo_Cobranca->clear();
    QString padrao;
    p([&] { Cmb_AltTipo_Cobranca->addItems(ligacao::TiposCobrancaCad(ConexaoContas(), padrao)); });
    lstservico_aux->clear();
    p([&] { lstservico_aux->addItems(ligacao::ServicosAux(ConexaoContas())); });
    lstservico_aux->clearSelection();
    cmbBanco_Agencia->clear();
    p([&] { cmbBanco_Agencia->addItems(ligacao::BancosAgencias(ConexaoContas())); });
    for (QComboBox *c : {CmbOSConfirmada, CmbDeferimento}) {
        c->clear();
        c->addItems(simNaoAC());
    }
    CmbVencimento_Ref->clear();
    CmbVencimento_Ref->addItems({u("MÊS ANTERIOR"), u("MÊS CORRENTE"), u("MÊS POSTERIOR")});
    CmbServico->clear();
    CmbServico->addItems({u("ÁGUA"), u("ÁGUA E ESGOTO"), "ESGOTO"});
    CmbTipoEntregaConta->clear();
    CmbTipoEntregaConta->addItems(
        {u("Normal (na própria rota)"), "Retida (em outra rota)", "via Correio", "via Internet"});
    CmbLigacao->clear();
    CmbLigacao->addItems({"NORMAL", u("PROVISÓRIA"), u("TEMPORÁRIA")});
}

void FrmAlteracaoCadastral_Integ::encheCobranca()
{
    const QSignalBlocker b(CmbTipo_Cobranca);
    CmbTipo_Cobranca->clear();
    if (vEmiteConta != "N")
        CmbTipo_Cobranca->addItems({ligacao::TextoTipoCobranca(1), ligacao::TextoTipoCobranca(2)});
    if (vInformaContasConsumo != "N")
        CmbTipo_Cobranca->addItem(ligacao::TextoTipoCobranca(3));
    CmbTipo_Cobranca->addItem(ligacao::TextoTipoCobranca(0));
    CmbTipo_Cobranca->setCurrentIndex(0);
}

void FrmAlteracaoCadastral_Integ::desabilitaItens()
{
    for (auto it = controlesItem_.cbegin(); it != controlesItem_.cend(); ++it)
        if (it.key() != 40 && it.key() != 90)
            for (QWidget *w : it.value())
                w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{lblBa, lblMotivo})
        w->setEnabled(false);
    {
        // Options of one group: neither may stay chosen.
        ChkCad_DCO->setAutoExclusive(false);
        ChkCancela_DCO->setAutoExclusive(false);
        ChkCad_DCO->setChecked(false);
        ChkCancela_DCO->setChecked(false);
        ChkCad_DCO->setAutoExclusive(true);
        ChkCancela_DCO->setAutoExclusive(true);
    }
    TxtPrazoCorte->clear();
    estado().vArrayConsumoFixo = {};
    if (vUsaDadosAdicionais)
        gradeDadosAdicionais->setEnabled(false);
}

void FrmAlteracaoCadastral_Integ::limpaItens()
{
    for (QCheckBox *c : caixasDosItens())
        c->setChecked(false);
    for (QLineEdit *t : {TxtAlt_Nome, MskTelefone_Alt, MskTelefoneCelular_Alt, MskTelefoneComercial_Alt, TxtDoc_RG_Alt,
                         MskDoc_CIC_Alt, MskDoc_CNPJ_alt, txtEmail, txtNomeMae, txtNomePai, TxtAlt_Nome_Proprietario,
                         MskTelefone_Alt_prop, MskTelefoneCelular_Alt_prop, MskTelefoneComercial_Alt_prop,
                         TxtDoc_RG_Alt_prop, MskDoc_CIC_Alt_prop, MskDoc_CNPJ_alt_prop, txtEmail_prop, txtNomeMaeProp,
                         txtNomePaiProp, MskNum_imo, TxtCompl_imo, MskNum_Corr, TxtCompl_Corr, txtArray_EndCorresp,
                         TxtObs_Conta, MskEconomia_dom, msktipo_dom, MskEconomia_Com, msktipo_com, MskEconomia_Ind,
                         msktipo_ind, MskEconomia_Pub, msktipo_pub, MskEconomia_Out, msktipo_out, MskVencimento_Dia,
                         TxtHidrometro, TxtDiametro_Hidr, TxtObs_Leitura, MskAlt_PrazoCorte, TxtAreaConstruida,
                         txtContaCorrente, txtDvContaCorrente})
        t->clear();
    for (QComboBox *c : {CmbEnd_imo, CmbEnd_corr, CmbVencimento_Ref, CmbServico, Cmb_AltTipo_Cobranca,
                         CmbTipoEntregaConta, cmbBanco_Agencia, cmbMotivoCancelamentoDCO})
        c->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_corr, MskNum_Corr, TxtCompl_Corr})
        w->show();
    lstEndCorresp_Personalizado->clear();
    lstEndCorresp_Personalizado->hide();
    CmbAlt_Convenio->clear();
    // This window's inscriptions only: the connection request keeps its own.
    for (QStringList &linha : estado().vArrayInscricaoAltCad)
        for (QString &t : linha)
            t.clear();
    CmbAlt_InscricaoCad->clear();
    estado().vArrayConsumoFixo = {};
    lstservico_aux->clearSelection();
    ChkCad_DCO->setAutoExclusive(false);
    ChkCancela_DCO->setAutoExclusive(false);
    ChkCad_DCO->setChecked(false);
    ChkCancela_DCO->setChecked(false);
    ChkCad_DCO->setAutoExclusive(true);
    ChkCancela_DCO->setAutoExclusive(true);
    if (vTabelaLixo == 2)
        CmbCobrarResiduo->setCurrentIndex(-1);
}

void FrmAlteracaoCadastral_Integ::Limpar_Variaveis(int vTipo)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Fecha_Tab();
    vAlteraOrcamento = vAlteraParcelas = true;
    for (QWidget *w : std::initializer_list<QWidget *>{MskDt_venc, CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                       LstServicos_e_Materiais, CmbTipo_Cobranca, Txtdesconto,
                                                       TxtParcelas, SpbParcelas, CmbTipo_Alteracao, CmbOSConfirmada,
                                                       cmdCancelar})
        w->setEnabled(true);
    TabUsuarioProp->setCurrentIndex(0);

    if (vTipo > 0) {
        Frame_1->setTitle({});
        vValorPago = {};
        desabilitaItens();
        if (vCallCenter == "S" && !vCallcenter_Concluido) {
            Txtnum_Requerimento->clear();
            Protecao p;
            p([&] {
                const qint32 n = ligacao::Busca_Ultimo_Codigo(ConexaoRequerimento(), 2);
                if (n > 0)
                    Txtnum_Requerimento->setText(ligacao::NumeroMostrado(n, vMesReferencia));
            });
        } else {
            Txtnum_Requerimento->clear();
        }
        TxtTempoExecucao->clear();
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("I&nserir");
        tabela->setCurrentIndex(0);
        CmbTipo_Alteracao->setFocus();
        CmdLocalizarUsuario->setEnabled(true);
        CmbTipo_Alteracao->setCurrentIndex(-1);
    }

    for (QLineEdit *t : {TxtCod_Ligacao, TxtSituacao, TxtNome_requerente, MskEnd_num_requerente,
                         Txtend_compl_requerente, mskTelefone, mskCelRequerente, TxtDoc_RG, MskDoc_CIC, MskDoc_CNPJ,
                         txtEmailRequerente, Txtdocumentos_apresentados, txtArray_EndRequerente})
        t->clear();
    CmbEnd_requerente->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente})
        w->show();
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->hide();
    limpaItens();

    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1) {
        gridRecad->setRowCount(1);
        tabela->setTabEnabled(4, false);
    }
    vRecadAlterado = false;

    CmbOSConfirmada->setCurrentIndex(CmbOSConfirmada->findText("SIM"));
    ChkMapaCadastral->setChecked(false);
    for (QLineEdit *t : {Txtquadrante_zona, Msksub_quadrante_rota, Msksetor, Mskquadra, Txtsub_quadra, Msklote,
                         Txtsub_lote, MskUnidade, MskSequencia, Txtobservacao, Mskend_num_servico, Txtend_compl_servico,
                         MskNum_Protocolo, TxtObservacaoReq, TxtObsConta, MskDataAgendamentoOS})
        t->clear();
    Cmbend_servico->setCurrentIndex(-1);
    CmbDeferimento->setCurrentIndex(CmbDeferimento->findText("SIM"));
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    Mskdeferimento_data->setText(hoje);
    MskData_Requerimento->setText(hoje);

    LstServicos_e_Materiais->clear();
    MskDt_venc->setText(QDate::currentDate().addDays(vDiasVenc).toString("dd/MM/yyyy"));
    for (QLineEdit *t : {TxtValor, TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas})
        t->clear();
    TxtParcelas->setText("001");
    encheCobranca();

    txtConsumoFixo->clear();
    ChkAlt_Ligacao->setChecked(false);
    CmbLigacao->clear();
    CmbLigacao->addItems({"NORMAL", u("PROVISÓRIA"), u("TEMPORÁRIA")});
    MskDataExpiracao->clear();
}

void FrmAlteracaoCadastral_Integ::Habilita_Opcoes(int vTipo)
{
    switch (vTipo) {
    case 0: {
        for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                           LstServicos_e_Materiais, Txtdesconto})
            w->setEnabled(vAlteraOrcamento);
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPercentualEntrada, TxtValorEntrada, MskDt_venc,
                                                           TxtParcelas, SpbParcelas})
            w->setEnabled(vAlteraParcelas);
        CmbTipo_Cobranca->setEnabled(vAlteraParcelas && vSituacaoAberta <= 1);
        break;
    }
    case 1: {
        const bool sistema = vEmiteProtocolo == "S";
        QPalette pal = MskNum_Protocolo->palette();
        pal.setColor(QPalette::Base, sistema ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
        MskNum_Protocolo->setPalette(pal);
        MskNum_Protocolo->setReadOnly(sistema);
        MskNum_Protocolo->setFocusPolicy(sistema ? Qt::NoFocus : Qt::StrongFocus);
        break;
    }
    case 2:
        desabilitaItens();
        gridRecad->setEnabled(false);
        cmdGerarDadosRecad->setEnabled(false);
        break;
    default:
        break;
    }
}

void FrmAlteracaoCadastral_Integ::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    if (vDesliga)
        TimeOut->desliga();
    if (vLiga && TimeOut->intervalo() > 0)
        TimeOut->liga();
}

void FrmAlteracaoCadastral_Integ::Habilita_Permissoes(int vvTipo, const QString &vvAltCad_permissao)
{
    if (vvTipo == 1) {
        for (QCheckBox *c : caixasDosItens())
            if (c != ChkCobrarResiduo || vTabelaLixo == 2)
                c->setChecked(false);
        ChkCad_DCO->setAutoExclusive(false);
        ChkCancela_DCO->setAutoExclusive(false);
        ChkCad_DCO->setChecked(false);
        ChkCancela_DCO->setChecked(false);
        ChkCad_DCO->setAutoExclusive(true);
        ChkCancela_DCO->setAutoExclusive(true);
        for (QWidget *w : std::initializer_list<QWidget *>{cmbBanco_Agencia, txtContaCorrente, txtDvContaCorrente,
                                                           cmbMotivoCancelamentoDCO})
            w->setEnabled(false);
        estado().vArrayConsumoFixo = {};
    }
    for (auto it = controlesItem_.cbegin(); it != controlesItem_.cend(); ++it)
        if (it.key() != 33 && (it.key() != 90 || vUsaDadosAdicionais))
            for (QWidget *w : it.value())
                w->setEnabled(false);
    tabela->setTabEnabled(4, false);

    for (int codigo : altcad::CodigosPermissao(vvAltCad_permissao)) {
        const QList<QWidget *> ws = controlesItem_.value(codigo);
        switch (codigo) {
        case 9: {
            ChkAlt_Hidrometro->setEnabled(true);
            TxtHidrometro->setEnabled(true);
            bool livre = !vExisteHidrometro;
            if (!livre) {
                Protecao p;
                p([&] { livre = !altcadinteg::HidrometroCadastrado(ConexaoContas(), TxtHidrometro->text()); });
            }
            TxtDiametro_Hidr->setEnabled(livre);
            break;
        }
        case 18:
            for (QWidget *w : ws)
                w->setEnabled(w != MskAlt_PrazoCorte || !estado().ParamControle148);
            break;
        case 33: {
            const bool sim = LeControle("CONTROLE", 129) == "S";
            for (QWidget *w : ws)
                w->setEnabled(sim);
            break;
        }
        case 39:
            if (vTabelaLixo == 2)
                for (QWidget *w : ws)
                    w->setEnabled(true);
            break;
        case 40:
            tabela->setTabEnabled(4, true);
            for (QWidget *w : ws)
                w->setEnabled(true);
            if (!TxtCod_Ligacao->text().trimmed().isEmpty() && gridRecad->rowCount() < 2) {
                MontaGrid_Recad();
                PreencheGrid_Recad();
            }
            break;
        case 90:
            if (vUsaDadosAdicionais)
                gradeDadosAdicionais->setEnabled(true);
            break;
        default:
            for (QWidget *w : ws)
                w->setEnabled(true);
            break;
        }
    }
}

bool FrmAlteracaoCadastral_Integ::Atualiza_Requerimento_AltCad(db::Connection &c, int tipo, const QString &novo,
                                                               const QString &anterior)
{
    const bool ok = altcad::Atualiza_Requerimento_AltCad(c, vNumRequerimento, vRefRequerimento, tipo, novo, anterior);
    if (!ok) {
        falhas_.aviso(altcad::kErroLinhaAltCad, caixa::Critico, "Controle de Dados");
        vErroGravacao = true;
    }
    return ok;
}

void FrmAlteracaoCadastral_Integ::CmdLimparTela_Click()
{
    Limpar_Variaveis(1);
}

void FrmAlteracaoCadastral_Integ::CmdFinalizar_Click()
{
    estado().vArrayPrazoCorte.clear();
    executaAcao("FrmCadPrazoCorte.fecharTela");
    caixa::Beep();
    fecharTela();
}

void FrmAlteracaoCadastral_Integ::fecharTela()
{
    if (QWidget *moldura = parentWidget(); moldura && moldura->inherits("QMdiSubWindow"))
        moldura->close();
    else
        close();
}

void FrmAlteracaoCadastral_Integ::cmdListagem_Click()
{
    Limpar_Variaveis(1);
    if (!executaAcao("FrmImpRequerimentos"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + CmdListagem->objectName());
}

void FrmAlteracaoCadastral_Integ::cmdconsulta_Click()
{
    Fecha_Tab();
    for (QWidget *w : std::initializer_list<QWidget *>{CmdLocalizarUsuario, CmdDiversos, CmdAdicionar_Orcamento,
                                                       CmdRemover_orcamento})
        w->setEnabled(false);
    Liga_Desliga_Relogio(false, true);
    vRelogioArmado = false;
}

void FrmAlteracaoCadastral_Integ::cmdHelpVencimento_Click()
{
    caixa::Beep();
    caixa::MsgBox(u("Referência do vencimento."), caixa::Informacao, kDadosAC);
}

void FrmAlteracaoCadastral_Integ::CmdLocalizar_Click()
{
    vLocEndCorr = false;
    Limpar_Variaveis(1);
    // The search keeps its criteria per caller: a second opening only
    // takes the focus back.
    frmlocalizar_Requerente::Abre(kJanelaAC, vTipoRotaLeit);
    vBuscaPreparada = true;
}

void FrmAlteracaoCadastral_Integ::TimeOut_Timer()
{
    if (TimeOut->intervalo() < 1)
        return;
    caixa::Beep();
    cmdconsulta_Click();
}

void FrmAlteracaoCadastral_Integ::Tabela_Click()
{
    const int pagina = tabela->currentIndex();
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (pagina == 4 && !lig.isEmpty()) {
        Protecao p;
        bool pendente = false;
        p([&] { pendente = altcadinteg::RecadastroPendenteColetor(ConexaoContas(), lig.toLongLong()); });
        if (pendente) {
            const int resp = caixa::MsgBox(
                u("Este usuário está em processo de recadastramento via coletor!") + "\n" +
                    u("Na importação do arquivo os dados poderão ser sobrescritos. Deseja atualizar o dados de "
                      "recadastramento mesmo assim ?"),
                caixa::SimNao, kDadosAC);
            gridRecad->setEnabled(resp == caixa::Yes);
        }
    } else if (pagina == 8 && !lig.isEmpty()) {
        if (vPastaArquivos.isEmpty()) {
            caixa::MsgBox(u("Pasta para salvar Arquivos não esta configurada. Verifique...!"), caixa::Informacao,
                          kDadosAC);
            return;
        }
        Image1->clear();
        TxtCamDoc->clear();
        TxtCamImg->clear();
        Lista_Imagens();
        Lista_Documentos();
    }
}

void FrmAlteracaoCadastral_Integ::MskNum_Protocolo_LostFocus()
{
    const QString t = MskNum_Protocolo->text().trimmed();
    if (!t.isEmpty())
        MskNum_Protocolo->setText(QString("%1").arg(t.toLongLong(), 6, 10, QChar('0')));
}

void FrmAlteracaoCadastral_Integ::MskData_Requerimento_LostFocus()
{
    const QString t = Somente_Numeros(MskData_Requerimento->text());
    if (t.isEmpty()) {
        caixa::MsgBox(u("Atenção...! A data do requerimento não pode estar vazia...!"), caixa::Critico, kDadosAC);
        MskData_Requerimento->setFocus();
    } else if (!ligacao::DataDigitada(t).isValid()) {
        caixa::MsgBox(u("Atenção...! Data inválida...!"), caixa::Critico, kDadosAC);
        MskData_Requerimento->setFocus();
    }
}

void FrmAlteracaoCadastral_Integ::Mskdeferimento_data_LostFocus()
{
    const QString t = Somente_Numeros(Mskdeferimento_data->text());
    if (t.isEmpty())
        return;
    if (CmbDeferimento->currentIndex() < 0) {
        caixa::MsgBox(u("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!"),
                      caixa::Informacao, kDadosAC);
        Mskdeferimento_data->clear();
    } else if (!ligacao::DataDigitada(t).isValid()) {
        caixa::MsgBox(u("Data inválida...!"), caixa::Informacao, kDadosAC);
        Mskdeferimento_data->clear();
    }
}

void FrmAlteracaoCadastral_Integ::CmbDeferimento_LostFocus()
{
    if (CmbDeferimento->currentIndex() < 0)
        Mskdeferimento_data->clear();
    else if (Somente_Numeros(Mskdeferimento_data->text()).isEmpty())
        Mskdeferimento_data->setText(QDate::currentDate().toString("dd/MM/yyyy"));
}

void FrmAlteracaoCadastral_Integ::SaiDoCampo(QWidget *campo)
{
    if (campo == MskNum_Protocolo)
        MskNum_Protocolo_LostFocus();
    else if (campo == MskData_Requerimento)
        MskData_Requerimento_LostFocus();
    else if (campo == Mskdeferimento_data)
        Mskdeferimento_data_LostFocus();
    else if (campo == CmbDeferimento)
        CmbDeferimento_LostFocus();
    else if (const auto regra = saidas_.value(campo))
        regra();
}

bool FrmAlteracaoCadastral_Integ::eventFilter(QObject *obj, QEvent *ev)
{
    if (filtraGrades(obj, ev) || filtraEditores(obj, ev))
        return true;
    switch (ev->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        if (vRelogioArmado)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete)
            if (auto *c = qobject_cast<QComboBox *>(obj); c && (!c->isEditable() || c == CmbEnd_requerente || c == Cmbend_servico))
                c->setCurrentIndex(-1);
        break;
    case QEvent::FocusOut: {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            break;
        if (obj != MskNum_Protocolo && obj != MskData_Requerimento && obj != Mskdeferimento_data &&
            obj != CmbDeferimento && !saidas_.contains(qobject_cast<QWidget *>(obj)))
            break;
        // After the focus change, so a rule that gives the focus back is
        // not undone by it.
        QPointer<QWidget> alvo = qobject_cast<QWidget *>(obj);
        QTimer::singleShot(0, this, [this, alvo] {
            if (alvo)
                SaiDoCampo(alvo);
        });
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(obj, ev);
}

void FrmAlteracaoCadastral_Integ::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

void FrmAlteracaoCadastral_Integ::Form_Unload()
{
    if (fechada_ || !carregada_)
        return;
    fechada_ = true;
    Fecha_Tab();
    Estado &e = estado();
    if (e.TelaAbertaAlteracaoCadastral == this)
        e.TelaAbertaAlteracaoCadastral.clear();
    e.ComboLogradouroDestino.clear();
    FrmAdicionar_Valores::fechaDoChamador(8);
    requests::registraDestinoValores(8, {});
}

} // namespace rq
