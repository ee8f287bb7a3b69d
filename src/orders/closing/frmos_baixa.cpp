#include "orders/closing/frmos_baixa.h"
#include "orders/closing/baixa_listas.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "requests/common/valores.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kNomeBaixa = "FrmOS_Baixa";
const char *kMascaraOS = "000000.0000-0;_";
const char *kMascaraReq = "000000.000000-0;_";

// Twips of the old layout to pixels.
int bxPx(int twips) { return twips / 15; }

// Puts labelled controls on a tab, three to a row.
class BxGrade {
public:
    explicit BxGrade(QWidget *aba) : g_(new QGridLayout(aba)) {}
    template <class W> W *add(const char *nome, const QString &rotulo = {}, QLabel **lbl = nullptr)
    {
        auto *w = new W;
        w->setObjectName(nome);
        const int linha = n_ / 3, col = (n_ % 3) * 2;
        ++n_;
        auto *l = new QLabel(rotulo);
        g_->addWidget(l, linha, col);
        g_->addWidget(w, linha, col + 1);
        if (lbl)
            *lbl = l;
        return w;
    }
    // A control across the whole row.
    template <class W> W *largo(const char *nome)
    {
        auto *w = new W;
        w->setObjectName(nome);
        if (n_ % 3)
            n_ += 3 - n_ % 3;
        g_->addWidget(w, n_ / 3, 0, 1, 6);
        n_ += 3;
        return w;
    }
    // A caption or a control at a place of its own: a table of readings.
    void rotulo(const QString &texto, int linha, int coluna, int colunas = 1)
    {
        g_->addWidget(new QLabel(texto), linha, coluna, 1, colunas);
    }
    template <class W> W *em(const QString &nome, int linha, int coluna)
    {
        auto *w = new W;
        w->setObjectName(nome);
        g_->addWidget(w, linha, coluna);
        return w;
    }
    QGridLayout *layout() const { return g_; }

private:
    QGridLayout *g_;
    int n_ = 0;
};

void bxSimNao(QComboBox *c)
{
    c->clear();
    c->addItems({"SIM", u("NÃO")});
}

QPointer<FrmOS_Baixa> gBaixaAberta;

// The reset's steps skip a widget already as they would leave it: emptying
// an empty box still lays its text out again and signals, and so do a list
// and a selection.
// What text() answers for a box of `mascara` with nothing typed.
const QString &textoEmBranco(const QString &mascara)
{
    static QHash<QString, QString> vistos;
    auto i = vistos.find(mascara);
    if (i == vistos.end()) {
        QLineEdit l;
        l.setInputMask(mascara);
        i = vistos.insert(mascara, l.text());
    }
    return *i;
}

using baixa::desmarca;
using baixa::esvazia;

// The model's reset that empties the list drops its current row and
// selection without a word. Dropping them first, as clear() does, with the
// view told, lays out every item of a list filled since it was last
// painted only to repaint the old current row; the reset repaints the
// whole list anyway. Nothing of ours listens to the current row or the
// selection of the lists the reset empties.
void esvazia(QListWidget *w)
{
    if (w->count() == 0)
        return;
    const QSignalBlocker calado(w->selectionModel());
    w->clear();
}

// Unselected the same way: told, the view would lay every item out to
// repaint the old selection; nothing of ours listens to the team list's
// selection either. Repainted once after.
void desseleciona(QListWidget *w)
{
    if (!w->selectionModel()->hasSelection())
        return;
    {
        const QSignalBlocker calado(w->selectionModel());
        w->clearSelection();
    }
    w->viewport()->update();
}

void escondeAba(QTabWidget *t, int aba)
{
    if (t->isTabVisible(aba))
        t->setTabVisible(aba, false);
}

} // namespace

void baixa::esvazia(QLineEdit *w)
{
    // An empty text is blank under any mask too: a mask's blank keeps only
    // its separators.
    const QString texto = w->text();
    if (texto.isEmpty())
        return;
    const QString mascara = w->inputMask();
    if (mascara.isEmpty() || texto != textoEmBranco(mascara))
        w->clear();
}

void baixa::vigia(QAbstractItemModel *m, QObject *contexto, bool &mexida)
{
    const auto marca = [&mexida] { mexida = true; };
    QObject::connect(m, &QAbstractItemModel::dataChanged, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::modelReset, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::rowsMoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsRemoved, contexto, marca);
    QObject::connect(m, &QAbstractItemModel::columnsMoved, contexto, marca);
}

void baixa::desmarca(QComboBox *c)
{
    if (c->currentIndex() != -1 || (c->isEditable() && !c->currentText().isEmpty()))
        c->setCurrentIndex(-1);
}

// ---- opening ----

FrmOS_Baixa *FrmOS_Baixa::aberta() { return gBaixaAberta; }

FrmOS_Baixa *FrmOS_Baixa::Abre(bool eletronica)
{
    // The mode is set before the opening and lasts the window's life; an
    // open window is only brought forward.
    // The opening cannot go on without its lists and settings: a read that
    // fails is the translator's, and Retry opens the window again.
    FrmOS_Baixa *f = nullptr;
    Protecao p;
    if (!p([&] { f = janelaMantida<FrmOS_Baixa>(kNomeBaixa, [eletronica] { return new FrmOS_Baixa(eletronica); }); }))
        return nullptr;
    gBaixaAberta = f;
    mostraJanela(f);
    return f;
}

FrmOS_Baixa::FrmOS_Baixa(bool eletronica)
{
    setObjectName(kNomeBaixa);
    setWindowTitle(u("Baixa da ordem de serviço"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    vBaixaOsEletronica = eletronica;
    montaJanela();
    Form_Load();
}

FrmOS_Baixa::~FrmOS_Baixa()
{
    if (!fechado_) {
        try {
            Form_Unload(false);
        } catch (...) {
            // The program is ending; nothing is left to tell.
        }
    }
}

void FrmOS_Baixa::montaJanela()
{
    auto *raiz = new QVBoxLayout(this);

    auto *topo = new QHBoxLayout;
    PnlOpcoes = new QFrame;
    PnlOpcoes->setObjectName("PnlOpcoes");
    auto *op = new QVBoxLayout(PnlOpcoes);
    OptPorOS = new QRadioButton(u("Por OS"));
    OptPorOS->setObjectName("OptPorOS");
    OptPorReq = new QRadioButton(u("Por requerimento"));
    OptPorReq->setObjectName("OptPorReq");
    OptPorOS_Antiga = new QRadioButton(u("Por OS antiga"));
    OptPorOS_Antiga->setObjectName("OptPorOS_Antiga");
    op->addWidget(OptPorOS);
    op->addWidget(OptPorReq);
    op->addWidget(OptPorOS_Antiga);
    topo->addWidget(PnlOpcoes);

    Label1_0 = new QLabel(u("Número OS:"));
    Label1_0->setObjectName("Label1_0");
    MskNum_OS = new QLineEdit;
    MskNum_OS->setObjectName("MskNum_OS");
    MskNum_OS->installEventFilter(this);
    topo->addWidget(Label1_0);
    topo->addWidget(MskNum_OS);
    CmdLacreHd = new QPushButton(u("Lacre"));
    CmdLacreHd->setObjectName("CmdLacreHd");
    topo->addWidget(CmdLacreHd);
    TxtTipo_Requerimento = new QLineEdit;
    TxtTipo_Requerimento->setObjectName("TxtTipo_Requerimento");
    TxtTipo_Requerimento->setReadOnly(true);
    topo->addWidget(TxtTipo_Requerimento, 1);
    CmdAlteraNat = new QPushButton(u("Alterar"));
    CmdAlteraNat->setObjectName("CmdAlteraNat");
    topo->addWidget(CmdAlteraNat);
    raiz->addLayout(topo);

    auto *cab = new QHBoxLayout;
    TxtNome = new QLineEdit;
    TxtNome->setObjectName("TxtNome");
    TxtNome->setReadOnly(true);
    TxtData_OS_Emissao = new QLineEdit;
    TxtData_OS_Emissao->setObjectName("TxtData_OS_Emissao");
    TxtData_OS_Emissao->setReadOnly(true);
    cab->addWidget(new QLabel(u("Requerente:")));
    cab->addWidget(TxtNome, 1);
    cab->addWidget(new QLabel(u("Emissão:")));
    cab->addWidget(TxtData_OS_Emissao);
    SSPanel1 = new QFrame;
    SSPanel1->setObjectName("SSPanel1");
    auto *p1 = new QHBoxLayout(SSPanel1);
    OptPorEquipe = new QRadioButton(u("Equipe"));
    OptPorEquipe->setObjectName("OptPorEquipe");
    OptPorEquipeMembro = new QRadioButton(u("Membro"));
    OptPorEquipeMembro->setObjectName("OptPorEquipeMembro");
    p1->addWidget(OptPorEquipe);
    p1->addWidget(OptPorEquipeMembro);
    SSPanel2 = new QFrame;
    SSPanel2->setObjectName("SSPanel2");
    auto *p2 = new QHBoxLayout(SSPanel2);
    ChkManterEquipeSel = new QCheckBox(u("Manter equipe selecionada"));
    ChkManterEquipeSel->setObjectName("ChkManterEquipeSel");
    chkManterData = new QCheckBox(u("Manter data preenchida"));
    chkManterData->setObjectName("chkManterData");
    p2->addWidget(ChkManterEquipeSel);
    p2->addWidget(chkManterData);
    cab->addWidget(SSPanel1);
    cab->addWidget(SSPanel2);
    raiz->addLayout(cab);

    Tabela = new QTabWidget;
    Tabela->setObjectName("Tabela");
    Tabela->addTab(montaAba0(), u("&Dados da OS"));
    montaAbasSatelites();
    montaAba12();
    raiz->addWidget(Tabela, 1);

    pnlAviso = new QLabel(u("Atenção!!! Esta Ordem de serviço está configurada como SEM COBRANÇA. Qualquer "
                            "material/serviço adicionado será para histórico."));
    pnlAviso->setObjectName("pnlAviso");
    pnlAviso->setWordWrap(true);
    pnlAviso->hide();
    raiz->addWidget(pnlAviso);

    auto *base = new QHBoxLayout;
    PainelStatus = new QLabel;
    PainelStatus->setObjectName("PainelStatus");
    PrgBaixaOSArq = new QProgressBar;
    PrgBaixaOSArq->setObjectName("PrgBaixaOSArq");
    base->addWidget(PainelStatus);
    base->addWidget(PrgBaixaOSArq, 1);
    CmdAtualizar = new QPushButton(u("A&tualizar"));
    CmdAtualizar->setObjectName("CmdAtualizar");
    cmdReqRemoto = new QPushButton(u("R&eq Remoto"));
    cmdReqRemoto->setObjectName("cmdReqRemoto");
    cmdManual_1 = new QPushButton(u("&Imprimir Req."));
    cmdManual_1->setObjectName("cmdManual_1");
    cmdfinalizar = new QPushButton(u("Sai&r"));
    cmdfinalizar->setObjectName("cmdfinalizar");
    for (QPushButton *b : {CmdAtualizar, cmdReqRemoto, cmdManual_1, cmdfinalizar})
        base->addWidget(b);
    raiz->addLayout(base);
    connect(cmdManual_1, &QPushButton::clicked, this, [this] { cmdManual_Click(1); }); // collector tab

    connect(OptPorOS, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorOS_Click);
    connect(OptPorReq, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorReq_Click);
    connect(OptPorOS_Antiga, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorOS_Antiga_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmOS_Baixa::CmdFinalizar_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdAtualizar_Click);
    connect(cmdMaximizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdMaximizar_Click);
    connect(cmdMinimizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdMinimizar_Click);
    connect(Tabela, &QTabWidget::currentChanged, this, &FrmOS_Baixa::Tabela_Click);
    montaEntrada();
    montaHidrometro();
    ligaVistoria();
    montaDadosTecnicos();
    montaDadosAdicionais();
    ligaTransferencia();
    ligaSeguintes();
    ligaReqRemoto();
    limitaCaixas();
    resize(bxPx(12000), bxPx(8400));
}

// What each box's column (or the line it goes into) holds: PostgreSQL
// refuses more, SQLite would keep it.
void FrmOS_Baixa::limitaCaixas()
{
    using schema::Banco;
    // Dates and hours are typed as dd/mm/aaaa and hh:mm and bound as values.
    for (QLineEdit *d : {MskData_OS_Executado, MskData_OS_Termino})
        limitaTextoLivre(d, 10);
    for (QLineEdit *h : {mskHoraInicio, mskHoraTermino})
        limitaTextoLivre(h, 5);
    limitaPelaColuna(MskLeitura_hidrometro, Banco::Requerim, "OS", "leitura_hidrometro", u("Leitura"));
    limitaPelaColuna(MskLeitura_hidrometroAnt, Banco::Requerim, "OS", "leitura_hidrometro_antigo",
                     u("Leitura anterior"));
    // The master meter's connection as shown: five digits, a dash and the check digit.
    limitaTextoLivre(mskCodLigacao_HidromMestre, 7);
    // The reservoir is refused above 32000 and shown with five digits.
    limitaDigitos(Mskreservatorio, 5, u("Reservatório"));
    // The cadastral map's zone, sub-block and sub-lot positions.
    limitaTextoLivre(Txtquadrante_zona, 2);
    limitaTextoLivre(Txtsub_quadra, 1);
    limitaTextoLivre(Txtsub_lote, 1);
    limitaPelaColuna(TxtObservacao, Banco::Requerim, "OS", "observacao", u("Observação"));
    limitaPelaColuna(txtObservacao_OS, Banco::Requerim, "Requerimento", "Observacao", u("Observação da OS"));

    const struct {
        QLineEdit *caixa;
        const char *tabela, *coluna, *campo;
    } numeros[] = {
        {TxtVLc_LeituraInicial, "OS_Adicional02", "VLc_LeituraInicial", "Leitura inicial (VLc)"},
        {TxtVLc_LeituraFinal, "OS_Adicional02", "VLc_LeituraFinal", "Leitura final (VLc)"},
        {TxtVLp_LeituraInicial, "OS_Adicional02", "VLp_LeituraInicial", "Leitura inicial (VLp)"},
        {TxtVLp_LeituraFinal, "OS_Adicional02", "VLp_LeituraFinal", "Leitura final (VLp)"},
        {MskSegundoVazao, "OS_Adicional02", "SegundoVazao", "Segundos para 10 litros"},
        {TxtDimensao01, "OS_Adicional03", "Dimensao01", "Dimensão"},
        {TxtDimensao02, "OS_Adicional03", "Dimensao02", "Dimensão"},
        {TxtQminimoInic, "OS_Adicional06", "QminimoInic", "Q. Mínimo - Leitura inicial"},
        {TxtQminimoFinal, "OS_Adicional06", "QminimoFinal", "Q. Mínimo - Leitura final"},
        {TxtQminimoPerc, "OS_Adicional06", "QminimoPerc", "Q. Mínimo - Perc. (%)"},
        {TxtQtransicaoInic, "OS_Adicional06", "QtransicaoInic", "Q. Transição - Leitura inicial"},
        {TxtQtransicaoFinal, "OS_Adicional06", "QtransicaoFinal", "Q. Transição - Leitura final"},
        {TxtQtransicaoPerc, "OS_Adicional06", "QtransicaoPerc", "Q. Transição - Perc. (%)"},
        {TxtQnominalInic, "OS_Adicional06", "QnominalInic", "Q. Nominal - Leitura inicial"},
        {TxtQnominalFinal, "OS_Adicional06", "QnominalFinal", "Q. Nominal - Leitura final"},
        {TxtQnominalPerc, "OS_Adicional06", "QnominalPerc", "Q. Nominal - Perc. (%)"},
        {TxtArea_construida, "OS_Adicional07", "Area_construida", "Área edificada"},
        {TxtTestada2, "OS_Adicional07", "testada", "Testada"},
        {TxtTestada, "Pedido_LigacaoDadosAdic07", "testada", "Testada do terreno"},
    };
    for (const auto &n : numeros) {
        limitaValorBr(n.caixa, Banco::Requerim, n.tabela, n.coluna, u(n.campo));
        caixasNumericas_ << n.caixa;
    }
    const struct {
        QLineEdit *caixa;
        const char *coluna, *campo;
    } tecnicos[] = {
        {TxtExtensao_Rede_Agua, "extensao_rede_agua", "Extensão da rede de água"},
        {TxtProfundidade_Rede_Agua, "profundidade_rede_agua", "Profundidade da rede de água"},
        {TxtDiametro_Rede_Agua, "Diametro_rede_agua", "Diâmetro da rede de água"},
        {TxtExtensao_Ramal_Agua, "extensao_ramal_agua", "Extensão do ramal de água"},
        {txtProfundidade_Ramal_Agua, "profundidade_ramal_agua", "Profundidade do ramal de água"},
        {TxtDiametro_Ramal_Agua, "Diametro_ramal_agua", "Diâmetro do ramal de água"},
        {TxtExtensao_Rede_Esgoto, "extensao_rede_esgoto", "Extensão da rede de esgoto"},
        {TxtProfundidade_Rede_Esgoto, "profundidade_rede_esgoto", "Profundidade da rede de esgoto"},
        {TxtDiametro_Rede_Esgoto, "Diametro_rede_esgoto", "Diâmetro da rede de esgoto"},
        {TxtExtensao_Ramal_Esgoto, "extensao_ramal_esgoto", "Extensão do ramal de esgoto"},
        {TxtProfundidade_Ramal_Esgoto, "profundidade_ramal_esgoto", "Profundidade do ramal de esgoto"},
        {TxtDiametro_Ramal_Esgoto, "Diametro_ramal_esgoto", "Diâmetro do ramal de esgoto"},
    };
    for (const auto &t : tecnicos) {
        limitaValorBr(t.caixa, Banco::Contas, "DADOSADICIONAISUSUARIO02", t.coluna, u(t.campo));
        caixasNumericas_ << t.caixa;
    }
    // Figures the window works out and shows (a meter test's result, the
    // paving totals).
    for (QLineEdit *r : {TxtResultado, TxtResultado2, TxtTotalRua, TxtTotalCalcada})
        limitaTextoLivre(r, 25);
    // The maker's name, the padding and its two-digit code.
    limitaTextoLivre(txtFabricante, limiteDaColuna(Banco::Contas, "FabricanteHD", "Descricao").largura + 202);
    limitaDigitos(Txt_OsEmExec, 6);
    // The grid editor takes the limit of the field it opens on.
    Text1->setMaxLength(0);
}

QWidget *FrmOS_Baixa::montaAba0()
{
    auto *aba = new QWidget;
    BxGrade g(aba);
    MskData_OS_Executado = g.add<QLineEdit>("MskData_OS_Executado", u("Inicio Exec:"));
    MskData_OS_Termino = g.add<QLineEdit>("MskData_OS_Termino", u("Término Exec:"));
    mskHoraInicio = g.add<QLineEdit>("mskHoraInicio", u("Hr. Ini.:"));
    mskHoraTermino = g.add<QLineEdit>("mskHoraTermino", u("Hr Term.:"));
    CmbVeiculo = g.add<QComboBox>("CmbVeiculo", u("Veículo:"));
    MskVeiculoKm = g.add<QLineEdit>("MskVeiculoKm", u("Km rodados:"));
    TxtLacreHD = g.add<QLineEdit>("txtLacreHD", u("Lacre:"));
    TxtDuracao = g.add<QLineEdit>("TxtDuracao", u("Duração:"));
    // What the order's columns hold: PostgreSQL refuses more.
    limitaPelaColuna(MskVeiculoKm, schema::Banco::Requerim, "OS", "VeiculoKm", u("Km rodados"));
    limitaPelaColuna(TxtLacreHD, schema::Banco::Requerim, "OS", "LacreHD", u("Lacre"));
    limitaPelaColuna(TxtDuracao, schema::Banco::Requerim, "OS", "duracao", u("Duração"));
    CmbDeferimento = g.add<QComboBox>("CmbDeferimento", u("Executada:"));
    Cmbimpedimentos = g.add<QComboBox>("Cmbimpedimentos", u("Impedimento:"));
    TxtNum_hidrometro = g.add<QLineEdit>("TxtNum_hidrometro", u("Hidrômetro:"));
    txtdiametro_hidr = g.add<QComboBox>("txtdiametro_hidr", u("Diâmetro:"));
    txtdiametro_hidr->setEditable(true);
    CmdLiberaAlteracaoHD = g.add<QPushButton>("CmdLiberaAlteracaoHD");
    CmdLiberaAlteracaoHD->setText(u("Liberar"));
    MskLeitura_hidrometro = g.add<QLineEdit>("MskLeitura_hidrometro", u("Leitura:"));
    MskLeitura_hidrometroAnt = g.add<QLineEdit>("MskLeitura_hidrometroAnt", u("Leitura anterior:"));
    mskCodLigacao_HidromMestre = g.add<QLineEdit>("mskCodLigacao_HidromMestre", u("Hidr. mestre:"), &Label1_50);
    Label1_50->setObjectName("Label1_50");
    CmdAddHidrom_Mestre = g.add<QPushButton>("CmdAddHidrom_Mestre");
    CmdAddHidrom_Mestre->setText("...");
    Mskreservatorio = g.add<QLineEdit>("Mskreservatorio", u("Reserv.:"), &Label_36);
    Label_36->setObjectName("Label_36");
    MskEconomia_domiciliar = g.add<QLineEdit>("MskEconomia_domiciliar", u("Econ. domiciliar:"), &Label_29);
    MskTipo_Domiciliar = g.add<QLineEdit>("MskTipo_Domiciliar", u("Tipo:"));
    MskEconomia_Comercial = g.add<QLineEdit>("MskEconomia_Comercial", u("Econ. comercial:"), &Label_30);
    MskTipo_Comercial = g.add<QLineEdit>("MskTipo_Comercial", u("Tipo:"));
    MskEconomia_Industria = g.add<QLineEdit>("MskEconomia_Industria", u("Econ. industrial:"), &Label_31);
    MskTipo_Industria = g.add<QLineEdit>("MskTipo_Industria", u("Tipo:"));
    MskEconomia_Publica = g.add<QLineEdit>("MskEconomia_Publica", u("Econ. pública:"), &Label_32);
    MskTipo_Publica = g.add<QLineEdit>("MskTipo_Publica", u("Tipo:"));
    MskEconomia_Outros = g.add<QLineEdit>("MskEconomia_Outros", u("Econ. outros:"), &Label_34);
    MskTipo_Outros = g.add<QLineEdit>("MskTipo_Outros", u("Tipo:"), &Label_35);
    Label_29->setObjectName("Label_29");
    Label_30->setObjectName("Label_30");
    Label_31->setObjectName("Label_31");
    Label_32->setObjectName("Label_32");
    Label_34->setObjectName("Label_34");
    Label_35->setObjectName("Label_35");
    Txtquadrante_zona = g.add<QLineEdit>("Txtquadrante_zona", {}, &LblMapaCad);
    LblMapaCad->setObjectName("LblMapaCad");
    LblMapaCad->setText(u("Mapa cadastral:"));
    Msksub_quadrante_rota = g.add<QLineEdit>("Msksub_quadrante_rota");
    Msksetor = g.add<QLineEdit>("Msksetor");
    Mskquadra = g.add<QLineEdit>("Mskquadra");
    Txtsub_quadra = g.add<QLineEdit>("Txtsub_quadra");
    Msklote = g.add<QLineEdit>("Msklote");
    Txtsub_lote = g.add<QLineEdit>("Txtsub_lote");
    MskSequencia = g.add<QLineEdit>("MskSequencia");
    PnlSituacao = g.largo<QLabel>("PnlSituacao");
    TxtObservacao = g.largo<QLineEdit>("txtObservacao");

    auto *listas = new QGridLayout;
    Label1_3 = new QLabel(u("Equipe:"));
    Label1_3->setObjectName("Label1_3");
    LstEquipeExec = new QListWidget;
    LstEquipeExec->setObjectName("LstEquipeExec");
    LstEquipeExec->setSelectionMode(QAbstractItemView::MultiSelection);
    LstOS_Classif = new QListWidget;
    LstOS_Classif->setObjectName("LstOS_Classif");
    LstOS_Classif->setSelectionMode(QAbstractItemView::MultiSelection);
    listas->addWidget(Label1_3, 0, 0);
    listas->addWidget(new QLabel(u("Classificação OS:")), 0, 1);
    listas->addWidget(LstEquipeExec, 1, 0);
    listas->addWidget(LstOS_Classif, 1, 1);

    FrameOS = new QFrame;
    FrameOS->setObjectName("FrameOS");
    auto *fo = new QGridLayout(FrameOS);
    Label1_48 = new QLabel(u("Tipo:"));
    Label1_48->setObjectName("Label1_48");
    Label1_55 = new QLabel(u("Solicitante:"));
    Label1_55->setObjectName("Label1_55");
    Label1_47 = new QLabel(u("Observação:"));
    Label1_47->setObjectName("Label1_47");
    cmbRequerimento = new QComboBox;
    cmbRequerimento->setObjectName("cmbRequerimento");
    CmbSolicitante = new QComboBox;
    CmbSolicitante->setObjectName("CmbSolicitante");
    txtObservacao_OS = new QLineEdit;
    txtObservacao_OS->setObjectName("txtObservacao_OS");
    cmdAdicionarRequerimento = new QPushButton("+");
    cmdAdicionarRequerimento->setObjectName("cmdAdicionarRequerimento");
    cmdAdicionarRequerimento->setToolTip(u("Adicionar o tipo de requerimento à lista"));
    cmdExcluirRequerimento = new QPushButton("-");
    cmdExcluirRequerimento->setObjectName("cmdExcluirRequerimento");
    cmdExcluirRequerimento->setToolTip("Retirar o tipo de requerimento da lista");
    lstTipo_RequerimentoOS = new QListWidget;
    lstTipo_RequerimentoOS->setObjectName("lstTipo_RequerimentoOS");
    lstTipo_RequerimentoOS->setToolTip("Tipos de requerimento da nova OS relacionada");
    ChkHabilitarOSrelacionada = new QCheckBox(u("Habilitar geração nova OS"));
    ChkHabilitarOSrelacionada->setObjectName("ChkHabilitarOSrelacionada");
    cmdMaximizar = new QPushButton(u("Expandir"));
    cmdMaximizar->setObjectName("cmdMaximizar");
    cmdMinimizar = new QPushButton(u("Recolher"));
    cmdMinimizar->setObjectName("cmdMinimizar");
    fo->addWidget(cmdMaximizar, 0, 2);
    fo->addWidget(cmdMinimizar, 0, 3);
    fo->addWidget(Label1_48, 1, 0);
    fo->addWidget(cmbRequerimento, 1, 1);
    fo->addWidget(Label1_55, 2, 0);
    fo->addWidget(CmbSolicitante, 2, 1);
    fo->addWidget(Label1_47, 3, 0);
    fo->addWidget(txtObservacao_OS, 3, 1);
    fo->addWidget(cmdAdicionarRequerimento, 3, 2);
    fo->addWidget(lstTipo_RequerimentoOS, 1, 3, 3, 1);
    fo->addWidget(cmdExcluirRequerimento, 3, 4);

    auto *v = new QVBoxLayout;
    v->addLayout(listas);
    // Outside the frame it shows and hides, so it can be ticked again.
    v->addWidget(ChkHabilitarOSrelacionada);
    v->addWidget(FrameOS);
    g.layout()->addLayout(v, 100, 0, 1, 6);
    return aba;
}

void FrmOS_Baixa::montaAbasSatelites()
{
    // 1
    auto *a1 = new QWidget;
    {
        BxGrade g(a1);
        LstServicos_e_Materiais = g.largo<QListWidget>("LstServicos_e_Materiais");
        LstServicos_e_Materiais->setToolTip(u("Serviços e materiais da OS"));
        PnlValorTotal = g.add<QLabel>("PnlValorTotal", u("Total:"));
        CmdAdicionar = g.add<QPushButton>("CmdAdicionar");
        CmdAdicionar->setText(u("Adicionar"));
        CmdRemover = g.add<QPushButton>("CmdRemover");
        CmdRemover->setText(u("Remover"));
    }
    Tabela->addTab(a1, u("Mat. &utilizados"));

    // 2
    auto *a2 = new QWidget;
    {
        BxGrade g(a2);
        CmbHidrLacrado = g.add<QComboBox>("CmbHidrLacrado", u("Hidrômetro lacrado:"));
        CmbHidrFunc = g.add<QComboBox>("CmbHidrFunc", u("Hidrômetro funcionando:"));
        CmbExisteFontProp = g.add<QComboBox>("CmbExisteFontProp", u("Fonte própria:"));
        CmbExisteRedeEsgo = g.add<QComboBox>("CmbExisteRedeEsgo", u("Rede de esgoto:"));
        CmbImovelLigRedeEsgo = g.add<QComboBox>("CmbImovelLigRedeEsgo", u("Imóvel ligado à rede:"));
        CmbExisteCaixaAgua = g.add<QComboBox>("CmbExisteCaixaAgua", u("Caixa d'água:"));
        CmbTesteUtilizado = g.add<QComboBox>("CmbTesteUtilizado", u("Teste utilizado:"));
        CmbExisteVestigioVazAnt = g.add<QComboBox>("CmbExisteVestigioVazAnt", u("Vestígio de vazamento:"));
        CmbUsuDeclConsertoVaz = g.add<QComboBox>("CmbUsuDeclConsertoVaz", u("Declarou conserto:"));
        CmbConseguiuContatarVaz = g.add<QComboBox>("CmbConseguiuContatarVaz", u("Vazamento:"));
        CmbHouveTrocaHidr = g.add<QComboBox>("CmbHouveTrocaHidr", u("Troca de hidrômetro:"));
        MskEconomia_dom = g.add<QLineEdit>("MskEconomia_dom", u("Econ. dom.:"));
        MskEconomia_Com = g.add<QLineEdit>("MskEconomia_Com", u("Econ. com.:"));
        MskEconomia_Ind = g.add<QLineEdit>("MskEconomia_Ind", u("Econ. ind.:"));
        MskEconomia_Pub = g.add<QLineEdit>("MskEconomia_Pub", u("Econ. púb.:"));
        MskEconomia_Out = g.add<QLineEdit>("MskEconomia_Out", u("Econ. outras:"));
        MskNumPessoas = g.add<QLineEdit>("MskNumPessoas", u("Pessoas:"));
        TxtTempoMoradia = g.add<QLineEdit>("TxtTempoMoradia", u("Tempo de moradia:"));
    }
    Tabela->addTab(a2, u("Exame predial"));

    // 3
    auto *a3 = new QWidget;
    {
        BxGrade g(a3);
        // Each meter on its row, its two readings side by side.
        g.rotulo(u("Hidrômetro a ser controlado (VLc):"), 0, 0);
        g.rotulo(u("Leitura inicial:"), 0, 1);
        TxtVLc_LeituraInicial = g.em<QLineEdit>("TxtVLc_LeituraInicial", 0, 2);
        g.rotulo(u("Leitura final:"), 0, 3);
        TxtVLc_LeituraFinal = g.em<QLineEdit>("TxtVLc_LeituraFinal", 0, 4);
        g.rotulo(u("Hidrômetro padrão (VLp):"), 1, 0);
        g.rotulo(u("Leitura inicial:"), 1, 1);
        TxtVLp_LeituraInicial = g.em<QLineEdit>("TxtVLp_LeituraInicial", 1, 2);
        g.rotulo(u("Leitura final:"), 1, 3);
        TxtVLp_LeituraFinal = g.em<QLineEdit>("TxtVLp_LeituraFinal", 1, 4);
        g.rotulo(u("Segundos para 10 litros:"), 2, 0, 2);
        MskSegundoVazao = g.em<QLineEdit>("MskSegundoVazao", 2, 2);
        g.rotulo(u("Resultado:"), 3, 0, 2);
        TxtResultado = g.em<QLineEdit>("TxtResultado", 3, 2);
    }
    Tabela->addTab(a3, u("Aferição hidr."));

    // 4
    auto *a4 = new QWidget;
    {
        BxGrade g(a4);
        CmbLocal = g.add<QComboBox>("CmbLocal", u("Local:"));
        TxtTipoPiso = g.add<QLineEdit>("TxtTipoPiso", u("Tipo de piso:"));
        TxtDimensao01 = g.add<QLineEdit>("TxtDimensao01", u("Dimensão:"));
        TxtDimensao02 = g.add<QLineEdit>("TxtDimensao02", u("x"));
        TxtTotalRua = g.add<QLineEdit>("TxtTotalRua", u("Total rua:"));
        TxtTotalCalcada = g.add<QLineEdit>("TxtTotalCalcada", u("Total calçada:"));
        LstDimensoes = g.largo<QListWidget>("LstDimensoes");
    }
    Tabela->addTab(a4, u("Reposição pav."));

    // 5
    tabDadosTecnicos = new QWidget;
    tabDadosTecnicos->setObjectName("tabDadosTecnicos");
    Tabela->addTab(tabDadosTecnicos, u("Dados técnicos"));
    montaAbasCadastro();
}

// Tabs 6 to 11: registration changes, accuracy test, property, inspection, additional data.
void FrmOS_Baixa::montaAbasCadastro()
{
    // 6
    auto *a6 = new QWidget;
    {
        BxGrade g(a6);
        ChkAlt_Economias = g.add<QCheckBox>("ChkAlt_Economias");
        ChkAlt_Economias->setText(u("Economias"));
        MskEconomia_dom2 = g.add<QLineEdit>("MskEconomia_dom2", u("Dom.:"));
        msktipo_dom = g.add<QLineEdit>("msktipo_dom", u("Tipo:"));
        MskEconomia_com2 = g.add<QLineEdit>("MskEconomia_com2", u("Com.:"));
        msktipo_com = g.add<QLineEdit>("msktipo_com", u("Tipo:"));
        MskEconomia_ind2 = g.add<QLineEdit>("MskEconomia_ind2", u("Ind.:"));
        msktipo_ind = g.add<QLineEdit>("msktipo_ind", u("Tipo:"));
        MskEconomia_pub2 = g.add<QLineEdit>("MskEconomia_pub2", u("Púb.:"));
        msktipo_pub = g.add<QLineEdit>("msktipo_pub", u("Tipo:"));
        MskEconomia_out2 = g.add<QLineEdit>("MskEconomia_out2", u("Outras:"));
        msktipo_out = g.add<QLineEdit>("msktipo_out", u("Tipo:"));
        ChkAlt_TipoCobranca = g.add<QCheckBox>("ChkAlt_TipoCobranca");
        ChkAlt_TipoCobranca->setText(u("Tipo de cobrança"));
        Cmb_AltTipo_Cobranca = g.add<QComboBox>("Cmb_AltTipo_Cobranca");
        ChkAlt_Servico = g.add<QCheckBox>("ChkAlt_Servico");
        ChkAlt_Servico->setText(u("Serviço"));
        CmbServico = g.add<QComboBox>("CmbServico");
        ChkAlt_Convenio = g.add<QCheckBox>("ChkAlt_Convenio");
        ChkAlt_Convenio->setText(u("Convênio"));
        CmbConvenio = g.add<QComboBox>("CmbConvenio");
        CmdAlt_convenioADD = g.add<QPushButton>("CmdAlt_convenioADD");
        CmdAlt_convenioADD->setText("...");
    }
    Tabela->addTab(a6, u("Alt. cad."));

    // 7
    auto *a7 = new QWidget;
    {
        BxGrade g(a7);
        // One row per flow under the three column captions.
        g.rotulo(u("Leitura inicial"), 0, 1);
        g.rotulo(u("Leitura final"), 0, 2);
        g.rotulo(u("Perc. (%)"), 0, 3);
        const struct {
            const char *rotulo, *nome;
            QLineEdit **caixas[3];
        } vazoes[] = {
            {"Q. Mínimo:", "TxtQminimo", {&TxtQminimoInic, &TxtQminimoFinal, &TxtQminimoPerc}},
            {"Q. Transição:", "TxtQtransicao", {&TxtQtransicaoInic, &TxtQtransicaoFinal, &TxtQtransicaoPerc}},
            {"Q. Nominal:", "TxtQnominal", {&TxtQnominalInic, &TxtQnominalFinal, &TxtQnominalPerc}},
        };
        for (int v = 0; v < 3; ++v) {
            g.rotulo(u(vazoes[v].rotulo), v + 1, 0);
            for (int k = 0; k < 3; ++k)
                *vazoes[v].caixas[k] =
                    g.em<QLineEdit>(QString(vazoes[v].nome) + QStringList{"Inic", "Final", "Perc"}[k], v + 1, k + 1);
        }
        g.rotulo(u("Resultado:"), 4, 0);
        TxtResultado2 = g.em<QLineEdit>("TxtResultado2", 4, 1);
    }
    Tabela->addTab(a7, u("Aferição hidr."));

    // 8
    auto *a8 = new QWidget;
    {
        BxGrade g(a8);
        TxtCapacidadeReserv = g.add<QLineEdit>("TxtCapacidadeReserv", u("Capacidade reserv.:"));
        MskEconomia_dom3 = g.add<QLineEdit>("MskEconomia_dom3", u("Dom.:"));
        MskTipo_dom3 = g.add<QLineEdit>("MskTipo_dom3", u("Tipo:"));
        MskEconomia_com3 = g.add<QLineEdit>("MskEconomia_com3", u("Com.:"));
        MskTipo_com3 = g.add<QLineEdit>("MskTipo_com3", u("Tipo:"));
        MskEconomia_ind3 = g.add<QLineEdit>("MskEconomia_ind3", u("Ind.:"));
        MskTipo_ind3 = g.add<QLineEdit>("MskTipo_ind3", u("Tipo:"));
        MskEconomia_pub3 = g.add<QLineEdit>("MskEconomia_pub3", u("Púb.:"));
        MskTipo_pub3 = g.add<QLineEdit>("MskTipo_pub3", u("Tipo:"));
        MskEconomia_out3 = g.add<QLineEdit>("MskEconomia_out3", u("Outras:"));
        MskTipo_out3 = g.add<QLineEdit>("MskTipo_out3", u("Tipo:"));
        TxtArea_construida = g.add<QLineEdit>("TxtArea_construida", u("Área edificada:"));
        TxtTestada2 = g.add<QLineEdit>("TxtTestada2", u("Testada:"));
        CmbPasseio2 = g.add<QComboBox>("CmbPasseio2", u("Passeio:"));
    }
    Tabela->addTab(a8, u("Vistoria"));

    // 9
    auto *a9 = new QWidget;
    {
        BxGrade g(a9);
        CmbPasseio = g.add<QComboBox>("CmbPasseio", u("Passeio:"));
        CmbColetaLixo = g.add<QComboBox>("CmbColetaLixo", u("Coleta de lixo:"));
        CmbLimpezaPub = g.add<QComboBox>("CmbLimpezaPub", u("Limpeza pública:"));
        CmbTerrenoBaldio = g.add<QComboBox>("CmbTerrenoBaldio", u("Terreno baldio:"));
        TxtTestada = g.add<QLineEdit>("TxtTestada", u("Testada do terreno:"));
    }
    Tabela->addTab(a9, u("Dados Adic"));

    // 10
    auto *a10 = new QWidget;
    {
        BxGrade g(a10);
        GradeVistoria = g.largo<QTableWidget>("GradeVistoria");
        GradeVistoria->setColumnCount(21);
        GradeVistoria->setRowCount(6);
    }
    Tabela->addTab(a10, u("Vistoria"));

    // 11
    tabDadosAdicionais = new QWidget;
    tabDadosAdicionais->setObjectName("tabDadosAdicionais");
    Tabela->addTab(tabDadosAdicionais, u("Dados Adicionais"));
}

void FrmOS_Baixa::montaAba12()
{
    auto *a12 = new QWidget;
    {
        BxGrade g(a12);
        cmbEquipe = g.add<QComboBox>("cmbEquipe", u("Equipe:"));
        chkEnvioCabo = g.add<QCheckBox>("chkEnvioCabo");
        chkEnvioCabo->setText(u("Cabo (USB)"));
        CmdRecebeGrade = g.add<QPushButton>("CmdRecebeGrade");
        CmdRecebeGrade->setText(u("Receber"));
        lstArquivosOS = g.largo<QListWidget>("lstArquivosOS");
    }
    montaColetor(a12); // collector tab
    Tabela->addTab(a12, u("Baixa de O.S eletrônica"));
    tabHidrometro = new QWidget;
    tabHidrometro->setObjectName("tabHidrometro");
    Tabela->addTab(tabHidrometro, u("Dados do Hidrômetro"));
}

void FrmOS_Baixa::Form_Load()
{
    Estado &es = estado();
    vInfoLacre.clear();
    vCarregandoTela = true;
    // What a return's checks ask of the window's tabs.
    vRetorno.BuscaDadosAdicionaisUsuario02 = [this] {
        if (ganchos.BuscaDadosAdicionaisUsuario02)
            ganchos.BuscaDadosAdicionaisUsuario02();
    };
    vRetorno.BuscaPrevMapaCad = [this] { BuscaPrevMapaCad(); };
    vRetorno.aoInterromper = [this] {
        Fecha_Tab();
        Limpar_Variaveis();
    };
    EncheCombo_list();
    if (ganchos.EncheList_TipoRequerimento)
        ganchos.EncheList_TipoRequerimento();

    baixa::Abertura a;
    baixa::LeParametrosAbertura(*this, a);
    vEscolhasLidas = baixa::EscolhasLidas(a);

    // R "CONTROLE" 14: the nature-change button.
    const bool alteraNat = a.controle14 == "S";
    CmdAlteraNat->setVisible(alteraNat);
    TxtTipo_Requerimento->setFixedWidth(bxPx(alteraNat ? 2895 : 3540));

    // Map boxes by the kind of reading route.
    const bool rota2 = vTipoRotaLeit == "2";
    for (QLineEdit *w : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote})
        w->setVisible(rota2);
    Txtquadrante_zona->setToolTip(rota2 ? u("Quadrante") : u("Zona"));
    Msksub_quadrante_rota->setToolTip(rota2 ? u("Sub-Quadrante") : u("Roteiro"));
    if (rota2)
        MskSequencia->setToolTip(u("Unidade"));

    // The operator's choices of the last closing; an unknown search mode
    // ends with the old-number search, as the first opening always did.
    if (a.osBaixa1 == "OS") {
        escolheModo(OptPorOS);
    } else if (a.osBaixa1 == "REQ") {
        escolheModo(OptPorReq);
    } else if (a.osBaixa1 == "OSA") {
        escolheModo(OptPorOS_Antiga);
    } else {
        escolheModo(OptPorOS);
        escolheModo(OptPorOS_Antiga);
    }
    (a.osBaixa2 == "S" ? OptPorEquipe : OptPorEquipeMembro)->setChecked(true);
    ChkManterEquipeSel->setChecked(a.osBaixa3 == "S");
    ChkHabilitarOSrelacionada->setChecked(a.osBaixa4 == "S");

    // Electronic returns offered.
    const int aba12 = 12;
    Tabela->setTabVisible(aba12, false);
    PainelStatus->hide();
    PrgBaixaOSArq->hide();
    if (a.controle138 == "SIM-OS" || a.controle138 == "SIM-TODOS") {
        Tabela->setTabVisible(aba12, true);
        PrgBaixaOSArq->show();
        chkEnvioCabo->setChecked(a.controle167 != "SIM");
        chkEnvioCabo->setVisible(a.controle167 == "SIM");
    }
    chkEnvioCabo->setVisible(a.webApi3 != "WEB");

    if (!vUsaReqRemoto) {
        cmdReqRemoto->hide();
        cmdManual_1->hide();
    }
    if (!es.ParamControle007) {
        ChkAlt_Convenio->hide();
        CmbConvenio->hide();
        CmdAlt_convenioADD->hide();
    }
    if (!a.existeNumOSConversao)
        OptPorOS_Antiga->hide();
    vCarregandoTela = false;
    if (es.OperadorCAB)
        setWindowTitle(windowTitle().trimmed() + " (CAB)");
    if (ganchos.CarregaArquivosOS_List)
        ganchos.CarregaArquivosOS_List();

    if (vBaixaOsEletronica) {
        for (int i = 0; i < Tabela->count(); ++i)
            Tabela->setTabVisible(i, i == aba12);
        for (QWidget *w : {static_cast<QWidget *>(PnlOpcoes), static_cast<QWidget *>(SSPanel1),
                           static_cast<QWidget *>(SSPanel2), static_cast<QWidget *>(CmdAtualizar)})
            w->hide();
        cmdManual_1->setText(u("Reimprime Crítica"));
        cmdManual_1->setToolTip(u("Imprime relatório de crítica de OS"));
        cmdManual_1->show();
        cmbEquipe->clear();
        for (const baixa::ItemLista &i : baixa::Equipes(*es.Conexao_Requerimento, true))
            cmbEquipe->addItem(zeros(i.codigo, 3) + " - " + i.descricao, i.codigo);
    } else {
        Tabela->setTabVisible(aba12, false);
    }

    txtdiametro_hidr->clear();
    txtdiametro_hidr->addItems(baixa::DiametrosHidrometro(*es.Conexao_Contas));

    vCarregandoOS = false;
    pnlAviso->hide();
    chkManterData->setChecked(baixa::MantemDatas(a.controle26));
    cmdMinimizar_Click();
    if (!vBaixaOsEletronica)
        Limpar_Variaveis();
    // The box as the settings left it acts as its click would (the old
    // program's assignment ran the click); after the reset, which enables
    // the frame's controls whatever the box says.
    aplicaOSrelacionada();
}

void FrmOS_Baixa::EncheCombo_list()
{
    for (QComboBox *c : {CmbDeferimento, CmbHidrLacrado, CmbHidrFunc, CmbExisteFontProp, CmbExisteRedeEsgo,
                         CmbImovelLigRedeEsgo, CmbExisteCaixaAgua, CmbExisteVestigioVazAnt, CmbUsuDeclConsertoVaz,
                         CmbHouveTrocaHidr, CmbPasseio2, CmbPasseio, CmbColetaLixo, CmbLimpezaPub, CmbTerrenoBaldio})
        bxSimNao(c);
    CmbConseguiuContatarVaz->clear();
    CmbConseguiuContatarVaz->addItems({"SIM", u("NÃO"), u("VISÍVEL"), u("INVISÍVEL")});
    CmbTesteUtilizado->clear();
    CmbTesteUtilizado->addItems(
        {u("SUCÇÃO"), u("BAIXA DO NÍVEL DO RESERV."), u("MOV. PONTEIRO"), u("CINZA NO VAZO SANITÁRIO"), u("REGISTRO")});
    CmbLocal->clear();
    CmbLocal->addItems({"RUA", u("CALÇADA")});
    CmbServico->clear();
    CmbServico->addItems({u("ÁGUA"), u("ÁGUA E ESGOTO"), u("ESGOTO")});

    db::Connection &k = *estado().Conexao_Contas;
    db::Connection &r = *estado().Conexao_Requerimento;
    for (qint64 t : baixa::TiposCobranca(k))
        Cmb_AltTipo_Cobranca->addItem(zeros(t, 2));
    // Each item keeps its code as data; the text shows it after the name.
    const auto enche = [](QComboBox *lista, const baixa::Lista &itens, bool aparar) {
        lista->clear();
        for (const baixa::ItemLista &i : itens)
            lista->addItem(baixa::TextoComCodigo(aparar ? i.descricao.trimmed() : i.descricao, 100, zeros(i.codigo, 3)),
                           i.codigo);
    };
    enche(CmbVeiculo, baixa::Veiculos(r), true);
    enche(CmbSolicitante, baixa::MembrosExecutores(r), false);
    enche(Cmbimpedimentos, baixa::Impedimentos(r), false);
    Cmbimpedimentos->setEnabled(false);
    EncheCombo_MaterialRedeRamal();
}

// ---- closing ----

void FrmOS_Baixa::closeEvent(QCloseEvent *ev)
{
    if (!fechado_)
        Form_Unload();
    QWidget::closeEvent(ev);
}

void FrmOS_Baixa::CmdFinalizar_Click()
{
    if (QWidget *p = parentWidget(); p && p->inherits("QMdiSubWindow"))
        p->close();
    else
        close();
}

void FrmOS_Baixa::Form_Unload(bool avisa)
{
    fechado_ = true;
    Fecha_Tab();
    QString modo;
    if (OptPorOS->isChecked())
        modo = "OS";
    else if (OptPorReq->isChecked())
        modo = "REQ";
    else if (OptPorOS_Antiga->isChecked())
        modo = "OSA";
    const baixa::EscolhasBaixa atuais{modo, OptPorEquipe->isChecked() ? "S" : "N",
                                      ChkManterEquipeSel->isChecked() ? "S" : "N",
                                      ChkHabilitarOSrelacionada->isChecked() ? "S" : "N"};
    // A refused write is the translator's box; Cancel closes without them.
    Protecao p;
    if (p([&] { baixa::GravaEscolhas(vEscolhasLidas, atuais); }))
        vEscolhasLidas = atuais;
    vBaixaOsEletronica = false;
    // The values pop-up opened for this window goes with it and hands
    // nothing to a closed window.
    executaAcaoValor("FrmAdicionar_Valores.fecharTela", QString::number(kValoresBaixa));
    requests::registraChamadorValores(kValoresBaixa, {});
    // A table that cannot be dropped (another workstation holding the
    // database) is the translator's box, Retry drops it again; the window
    // closes either way, and so do the others when the program is left.
    if (!vTabelaTemporaria.isEmpty()) {
        Protecao apaga;
        if (avisa)
            apaga([&] { ApagaTabelaTemp(false, vTabelaTemporaria); });
        else
            Trata_TabelaTemp(false, false, vTabelaTemporaria);
    }
    vTabelaTemporaria.clear();
    esqueceJanela(this);
}

void FrmOS_Baixa::criaTabelaCritica()
{
    if (vTabelaTemporaria.isEmpty())
        vTabelaTemporaria = Trata_TabelaTemp(false, true, {});
}

void FrmOS_Baixa::mouseMoveEvent(QMouseEvent *ev)
{
    estado().vvBaixaChamadaExterna = false;
    QWidget::mouseMoveEvent(ev);
}

// ---- reset ----

void FrmOS_Baixa::Fecha_Tab()
{
    // Only what this window opened: a transaction another window holds on
    // the shared connections is its own to end.
    vReservas.clear();
    vTransacao.reset();
    rsOS = rsRequerimento = rsTipoRequerimento = rsUsuario = rsPedidoLigacao = rsDadosAdicionais13 = db::Row();
    rsDadosAdicionais02 = db::Row();
}

void FrmOS_Baixa::Limpar_Variaveis()
{
    Fecha_Tab();
    limpaCarga();
    esqueceCarga();

    for (QLineEdit *w : {TxtNome, TxtData_OS_Emissao, TxtNum_hidrometro, MskVeiculoKm, TxtLacreHD, MskLeitura_hidrometro,
                         TxtDuracao, TxtObservacao, Txtquadrante_zona, Msksub_quadrante_rota, Msksetor, Mskquadra,
                         Txtsub_quadra, Msklote, Txtsub_lote, MskSequencia, mskHoraInicio, mskHoraTermino})
        esvazia(w);
    desmarca(txtdiametro_hidr);
    if (!txtdiametro_hidr->currentText().isEmpty())
        txtdiametro_hidr->setEditText({});
    txtdiametro_hidr->setEnabled(true);
    for (QComboBox *c : {CmbVeiculo, CmbDeferimento, Cmbimpedimentos})
        desmarca(c);
    esvazia(MskLeitura_hidrometroAnt);
    MskLeitura_hidrometroAnt->setReadOnly(false);
    MskLeitura_hidrometroAnt->setFocusPolicy(Qt::StrongFocus);
    MskLeitura_hidrometroAnt->setBackgroundRole(QPalette::Button);
    esvazia(mskCodLigacao_HidromMestre);
    for (QWidget *w : {static_cast<QWidget *>(mskCodLigacao_HidromMestre), static_cast<QWidget *>(CmdAddHidrom_Mestre),
                       static_cast<QWidget *>(Label1_50)})
        w->hide();
    esvazia(LstServicos_e_Materiais);
    esvazia(LstOS_Classif);
    PnlValorTotal->setText("0,00");
    PnlSituacao->setText("Desconto: 0,00%   -   Parcelas: 01");

    if (!ChkManterEquipeSel->isChecked())
        desseleciona(LstEquipeExec);

    CmbDeferimento->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(LblMapaCad), static_cast<QWidget *>(Txtquadrante_zona),
                       static_cast<QWidget *>(Msksub_quadrante_rota), static_cast<QWidget *>(MskSequencia)})
        w->hide();
    if (vTipoRotaLeit == "2")
        for (QLineEdit *w : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote})
            w->hide();

    // Tab 2 and the reservoir and economies of tab 0.
    for (QComboBox *c : {CmbHidrLacrado, CmbHidrFunc, CmbExisteFontProp, CmbExisteRedeEsgo, CmbImovelLigRedeEsgo,
                         CmbExisteCaixaAgua, CmbTesteUtilizado, CmbExisteVestigioVazAnt, CmbUsuDeclConsertoVaz,
                         CmbConseguiuContatarVaz, CmbHouveTrocaHidr})
        desmarca(c);
    for (QLineEdit *w : {MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out, MskNumPessoas,
                         TxtTempoMoradia, Mskreservatorio, MskEconomia_domiciliar, MskTipo_Domiciliar,
                         MskEconomia_Comercial, MskTipo_Comercial, MskEconomia_Industria, MskTipo_Industria,
                         MskEconomia_Publica, MskTipo_Publica, MskEconomia_Outros, MskTipo_Outros})
        esvazia(w);
    // Tab 3
    for (QLineEdit *w : {TxtVLc_LeituraInicial, TxtVLc_LeituraFinal, TxtVLp_LeituraInicial, TxtVLp_LeituraFinal,
                         MskSegundoVazao, TxtResultado})
        esvazia(w);
    // Tab 4
    desmarca(CmbLocal);
    for (QLineEdit *w : {TxtTipoPiso, TxtDimensao01, TxtDimensao02, TxtTotalRua, TxtTotalCalcada})
        esvazia(w);
    esvazia(LstDimensoes);
    // Tab 5
    if (ganchos.LimpaDadosTecnicos)
        ganchos.LimpaDadosTecnicos();
    // Tab 6
    for (QCheckBox *c : {ChkAlt_Economias, ChkAlt_TipoCobranca, ChkAlt_Servico, ChkAlt_Convenio})
        c->setChecked(false);
    for (QLineEdit *w : {MskEconomia_dom2, MskEconomia_com2, MskEconomia_ind2, MskEconomia_pub2, MskEconomia_out2,
                         msktipo_dom, msktipo_com, msktipo_ind, msktipo_pub, msktipo_out}) {
        w->setEnabled(false);
        esvazia(w);
    }
    for (QComboBox *c : {Cmb_AltTipo_Cobranca, CmbServico}) {
        desmarca(c);
        c->setEnabled(false);
    }
    CmbConvenio->clear();
    // Tab 7
    for (QLineEdit *w : {TxtQminimoInic, TxtQminimoFinal, TxtQminimoPerc, TxtQtransicaoInic, TxtQtransicaoFinal,
                         TxtQtransicaoPerc, TxtQnominalInic, TxtQnominalFinal, TxtQnominalPerc, TxtResultado2})
        esvazia(w);
    const QColor azul(0, 0, 128);
    for (QLineEdit *w : {TxtQminimoPerc, TxtQtransicaoPerc, TxtQnominalPerc}) {
        if (w->palette().color(QPalette::Text) == azul)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Text, azul);
        w->setPalette(p);
    }
    // Tab 8
    for (QLineEdit *w : {TxtCapacidadeReserv, MskEconomia_dom3, MskEconomia_com3, MskEconomia_ind3, MskEconomia_pub3,
                         MskEconomia_out3, MskTipo_dom3, MskTipo_com3, MskTipo_ind3, MskTipo_pub3, MskTipo_out3,
                         TxtArea_construida, TxtTestada2})
        esvazia(w);
    desmarca(CmbPasseio2);
    // Tab 9
    for (QComboBox *c : {CmbPasseio, CmbColetaLixo, CmbLimpezaPub, CmbTerrenoBaldio})
        desmarca(c);
    esvazia(TxtTestada);
    // Tab 10
    limpaGradeVistoria();
    for (int i = 2; i <= 11; ++i)
        escondeAba(Tabela, i);

    // Follow-up frame.
    vTiposSeguintesLidos = false;
    desmarca(cmbRequerimento);
    esvazia(txtObservacao_OS);
    desmarca(CmbSolicitante);
    lstTipo_RequerimentoOS->setEnabled(true);
    esvazia(lstTipo_RequerimentoOS);
    for (QWidget *w : {static_cast<QWidget *>(cmdAdicionarRequerimento), static_cast<QWidget *>(cmdExcluirRequerimento),
                       static_cast<QWidget *>(CmbSolicitante), static_cast<QWidget *>(txtObservacao_OS)})
        w->setEnabled(true);
    cmdMinimizar_Click();

    // Dates survive unless setting 26 says otherwise (not read when there
    // is no date to empty, nor when the closing just read it).
    if (!chkManterData->isChecked() &&
        (!MskData_OS_Termino->text().isEmpty() || !MskData_OS_Executado->text().isEmpty())) {
        QString c26 = vControle26Commit ? *vControle26Commit
                                        : LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 26);
        if (c26.isEmpty())
            c26 = u("NÃO");
        if (c26 == u("NÃO")) {
            esvazia(MskData_OS_Termino);
            esvazia(MskData_OS_Executado);
        }
    }
    if (ganchos.limparTab_DadosAdic)
        ganchos.limparTab_DadosAdic();
    if (!Tabela->isTabVisible(12))
        Tabela->setCurrentIndex(0);
    escondeAba(Tabela, 13);
    vOSVistoria = false;
    vSemCobranca = false;
    pnlAviso->hide();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FrmOS_Baixa::Tabela_Click(int aba)
{
    cmdManual_1->hide();
    if (!vCarregandoOS)
        pnlAviso->hide();
    auto foca = [](QWidget *w) {
        if (w && w->isEnabled())
            w->setFocus();
    };
    switch (aba) {
    case 2: foca(CmbHidrLacrado); return;
    case 3: foca(TxtVLc_LeituraInicial); return;
    case 4: foca(CmbLocal); return;
    case 5: foca(tabDadosTecnicos->findChild<QWidget *>("CmbLado_Rede_Agua")); return;
    case 6:
        for (QWidget *w : {static_cast<QWidget *>(MskEconomia_dom2), static_cast<QWidget *>(Cmb_AltTipo_Cobranca),
                           static_cast<QWidget *>(CmbServico)})
            if (w->isEnabled()) {
                w->setFocus();
                break;
            }
        return;
    case 7: foca(TxtQminimoInic); return;
    case 8: foca(TxtCapacidadeReserv); return;
    case 9: foca(CmbPasseio); return;
    case 11: Recarrega_DadosAdic(); return;
    case 12:
        for (QWidget *w : {static_cast<QWidget *>(PnlOpcoes), static_cast<QWidget *>(SSPanel1),
                           static_cast<QWidget *>(SSPanel2), static_cast<QWidget *>(CmdAtualizar)})
            w->hide();
        cmdManual_1->setText(u("Reimprime Crítica"));
        cmdManual_1->setToolTip(u("Imprime relatório de crítica de OS"));
        cmdManual_1->show();
        return;
    default: break;
    }
    for (QWidget *w : {static_cast<QWidget *>(PnlOpcoes), static_cast<QWidget *>(SSPanel1),
                       static_cast<QWidget *>(SSPanel2), static_cast<QWidget *>(CmdAtualizar)})
        w->show();
    if (aba == 1 && !vCarregandoOS && vSemCobranca)
        pnlAviso->show();
}

void FrmOS_Baixa::Recarrega_DadosAdic()
{
    if (vNum_Requerimento >= 1 && ganchos.Ve_se_existe_DadosAdic)
        ganchos.Ve_se_existe_DadosAdic();
}

void FrmOS_Baixa::cmdMinimizar_Click()
{
    lstTipo_RequerimentoOS->setMinimumHeight(bxPx(1110));
    lstTipo_RequerimentoOS->setMaximumHeight(bxPx(1110));
    for (QWidget *w : {static_cast<QWidget *>(cmbRequerimento), static_cast<QWidget *>(CmbSolicitante)})
        w->setFixedWidth(bxPx(2940));
    txtObservacao_OS->setFixedWidth(bxPx(2580));
}

void FrmOS_Baixa::cmdMaximizar_Click()
{
    lstTipo_RequerimentoOS->setMinimumHeight(bxPx(1320));
    lstTipo_RequerimentoOS->setMaximumHeight(bxPx(1320));
    for (QWidget *w : {static_cast<QWidget *>(cmbRequerimento), static_cast<QWidget *>(CmbSolicitante)})
        w->setFixedWidth(bxPx(5940));
    txtObservacao_OS->setFixedWidth(bxPx(5500));
}

// ---- lookup ----

bool FrmOS_Baixa::eventFilter(QObject *obj, QEvent *ev)
{
    entradaEvento(obj, ev);
    hidrometroEvento(obj, ev);
    seguintesEvento(obj, ev);
    tecnicosEvento(obj, ev);
    if (dadosAdicEvento(obj, ev))
        return true;
    if (vistoriaEvento(obj, ev))
        return true;
    if (obj == MskNum_OS) {
        // Only the clerk entering or leaving the box counts: focus the
        // program moves (a box shown, a tab chosen by the load, the window
        // activated) neither clears the window nor runs a lookup.
        auto doOperador = [](QEvent *e) {
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::OtherFocusReason;
        };
        if (ev->type() == QEvent::FocusIn && doOperador(ev))
            MskNum_OS_GotFocus();
        else if (ev->type() == QEvent::FocusOut && doOperador(ev))
            MskNum_OS_LostFocus();
        else if (ev->type() == QEvent::KeyRelease)
            MskNum_OS_KeyUp(static_cast<QKeyEvent *>(ev)->key());
    }
    return QWidget::eventFilter(obj, ev);
}

void FrmOS_Baixa::limpaComoEntrada()
{
    MskNum_OS->clear();
    vNumOS.clear();
    TxtTipo_Requerimento->clear();
    Limpar_Variaveis();
    if (oculto(OptPorOS_Antiga) && !OptPorReq->isChecked() && !OptPorOS->isChecked())
        escolheModo(OptPorOS);
}

void FrmOS_Baixa::MskNum_OS_GotFocus()
{
    if (estado().vvBaixaChamadaExterna)
        return;
    limpaComoEntrada();
}

void FrmOS_Baixa::MskNum_OS_KeyUp(int tecla)
{
    if (vEnterAvanca && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter))
        MskData_OS_Executado->setFocus(Qt::TabFocusReason);
}

void FrmOS_Baixa::escolheModo(QRadioButton *opcao)
{
    opcao->setChecked(true);
    if (opcao == OptPorOS)
        OptPorOS_Click();
    else if (opcao == OptPorReq)
        OptPorReq_Click();
    else
        OptPorOS_Antiga_Click();
}

void FrmOS_Baixa::OptPorOS_Click()
{
    OptPorOS->setChecked(true);
    Label1_0->setText(u("Número OS:"));
    MskNum_OS->setInputMask(kMascaraOS);
    MskNum_OS_GotFocus();
    if (!vCarregandoTela)
        MskNum_OS->setFocus();
    CmdLacreHd->setEnabled(true);
    CmdLacreHd->show();
}

void FrmOS_Baixa::OptPorReq_Click()
{
    OptPorReq->setChecked(true);
    Label1_0->setText(u("Requerimento:"));
    MskNum_OS->setInputMask(kMascaraReq);
    MskNum_OS_GotFocus();
    if (!vCarregandoTela)
        MskNum_OS->setFocus();
    CmdLacreHd->setEnabled(false);
    CmdLacreHd->hide();
}

void FrmOS_Baixa::OptPorOS_Antiga_Click()
{
    OptPorOS_Antiga->setChecked(true);
    Label1_0->setText(u("Número OS:"));
    MskNum_OS->setInputMask({});
    // An old number (the conversion table's) or the new one it is turned into.
    limitaTextoLivre(MskNum_OS, limiteDaColuna(schema::Banco::Requerim, "NUMOS_CONVERSAO", "numos_antigo").largura);
    MskNum_OS_GotFocus();
    if (!vCarregandoTela)
        MskNum_OS->setFocus();
}

void FrmOS_Baixa::mostra(const baixa::Aviso &a)
{
    if (a.beep)
        caixa::Beep();
    caixa::MsgBox(a.texto, a.estilo, a.titulo);
}

void FrmOS_Baixa::recusa(const baixa::Aviso &a)
{
    mostra(a);
    MskNum_OS->setFocus();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FrmOS_Baixa::MskNum_OS_LostFocus()
{
    if (buscando_)
        return;
    buscando_ = true;
    struct Fim {
        bool &b;
        ~Fim() { b = false; }
    } fim{buscando_};
    // A look-up that fails (a lock held past its time) is the translator's;
    // Retry looks the number up again.
    Protecao p;
    p([this] { buscaDigitada(); });
}

void FrmOS_Baixa::buscaDigitada()
{
    if (OptPorReq->isChecked()) {
        const QString d = baixa::Digitos(MskNum_OS->text());
        if (d.isEmpty())
            return;
        buscaPorRequerimento();
    } else if (OptPorOS->isChecked()) {
        const QString d = baixa::Digitos(MskNum_OS->text());
        if (d.isEmpty())
            return;
        const QString chave = d.rightJustified(11, '0');
        MskNum_OS->setText(chave);
        vNumOS = chave;
        Ve_se_existe();
    } else if (OptPorOS_Antiga->isChecked()) {
        if (MskNum_OS->text().trimmed().isEmpty())
            return;
        const QString nova = vBuscaNumOS_NOVA();
        if (nova.isEmpty())
            return;
        MskNum_OS->setText(nova);
        vNumOS = nova;
        Ve_se_existe();
    }
}

void FrmOS_Baixa::buscaPorRequerimento()
{
    baixa::BuscaRequerimento b;
    Protecao p;
    if (!p([&] { b = baixa::BuscaPorRequerimento(baixa::Digitos(MskNum_OS->text())); }))
        return;
    MskNum_OS->setText(b.caixaTexto);
    switch (b.resultado) {
    case baixa::BuscaRequerimento::Carrega:
        vNumOS = b.vNumOS;
        Ve_se_existe();
        return;
    case baixa::BuscaRequerimento::NaoEncontrado:
        mostra(b.aviso);
        MskNum_OS->clear();
        TxtTipo_Requerimento->clear();
        vOSVistoria = false;
        MskNum_OS->setFocus();
        return;
    case baixa::BuscaRequerimento::VariasOS:
        mostra(b.aviso);
        escolheModo(OptPorOS);
        MskNum_OS->setFocus();
        return;
    default:
        mostra(b.aviso);
        return;
    }
}

QString FrmOS_Baixa::vBuscaNumOS_NOVA()
{
    QString nova;
    Protecao p;
    if (!p([&] { nova = baixa::BuscaNumOSNova(MskNum_OS->text()); }))
        return {};
    if (nova.isEmpty())
        caixa::MsgBox(u("Número de OS não encontrado. Verifique...!"), caixa::Critico, "Controle de Dados");
    return nova;
}

// ---- hidden codes ----

qint64 FrmOS_Baixa::codigoItem(const QComboBox *lista, int indice, int largura)
{
    if (!lista || indice < 0 || indice >= lista->count())
        return 0;
    return baixa::CodigoDoItem(lista->itemData(indice), lista->itemText(indice), largura);
}

qint64 FrmOS_Baixa::codigoItem(const QListWidgetItem *item, int largura)
{
    if (!item)
        return 0;
    return baixa::CodigoDoItem(item->data(Qt::UserRole), item->text(), largura);
}

} // namespace rq
